/*
 * Ties one scene buffer to a window and keeps its rendering context in step with that window's
 * life. CreateWnd takes the window's device context and makes the rendering context on it;
 * painting renders, and an EGL context hands the finished frame to PresentFrame, which copies it
 * to the window. When a context cannot be made or made current, FContextFailure holds the reason:
 * while it is not empty, painting draws a notice and a timer calls RetryContext. On the way down
 * the rendering context goes first, then the device context, then the window.
 */
#include "scene3d/scene/GLStageViewer.h"

#include <algorithm>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Touch.h"
#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/scene/GLCamera.h"

namespace {
// The window class keeps one private device context for its life.
constexpr UINT kClassOwnDC = 0x0020;
// The timer that tries again to make a context the viewer lacks.
constexpr UINT_PTR kRetryTimer = 0x4743;
}  // namespace

namespace {
const bool cPublished = [] {
  TPublished<TGLStageViewer>()
      .Object(u"Camera", &TGLStageViewer::Camera, &TGLStageViewer::SetCamera)
      .Enum(u"VSync", &TGLStageViewer::VSync, &TGLStageViewer::SetVSync, {u"vsmSync", u"vsmNoSync"})
      .Object(u"Buffer", &TGLStageViewer::Buffer, &TGLStageViewer::SetBuffer)
      .Real(u"FieldOfView", &TGLStageViewer::FieldOfView, &TGLStageViewer::SetFieldOfView);
  return true;
}();
}  // namespace

TGLStageViewer::TGLStageViewer(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  FWidth = 100;
  FHeight = 100;
  FBuffer = CreateObject<TGLStageBuffer>(this);
  // ViewerBeforeRender is a slot apart from the BeforeRender event that the viewer passes on to
  // its users, so a user's handler does not push out the vertical sync setup.
  FBuffer->ViewerBeforeRender = [this](TObject* Sender) { DoBeforeRender(Sender); };
  FBuffer->OnChange = [this](TObject* Sender) { DoBufferChange(Sender); };
  FBuffer->OnStructuralChange = [this](TObject* Sender) { DoBufferStructuralChange(Sender); };
  // The drawing surface is made with the window's size.
  FBuffer->OnPrepareGLContext = [this](TObject*) { SizeOutput(); };
}

TGLStageViewer::~TGLStageViewer() {
  // The window outlives this destructor (the windowed control's own one
  // destroys it), so its context and device context go now.
  if (FBuffer) FBuffer->DestroyRC();
  ReleaseOwnDC();
  // The member is cleared before the buffer is freed, so a notification that arrives meanwhile
  // finds null and leaves the buffer alone.
  TGLStageBuffer* b = FBuffer;
  FBuffer = nullptr;
  FreeObject(b);
}

void TGLStageViewer::Loaded() {
  TWinControl::Loaded();
  // Under a parent that has no window yet, the handle is left to be made later, together with the
  // parent's.
  if (!FParent || FParent->HandleAllocated()) HandleNeeded();
}

void TGLStageViewer::Notification(TComponent* AComponent, TOperation Operation) {
  // A camera that is going away is dropped here, or the buffer would keep a dangling pointer to
  // it.
  if (Operation == opRemove && FBuffer && AComponent == FBuffer->Camera()) FBuffer->SetCamera(nullptr);
  TWinControl::Notification(AComponent, Operation);
}

void TGLStageViewer::SetCamera(TGLCamera* Value) {
  TGLCamera* old = FBuffer->Camera();
  if (old == Value) return;
  if (old) old->RemoveFreeNotification(this);
  FBuffer->SetCamera(Value);
  // A camera with another owner still tells this viewer when it goes.
  if (FBuffer->Camera()) FBuffer->Camera()->FreeNotification(this);
}

Single TGLStageViewer::FieldOfView() const {
  if (!Camera()) return 0;
  // The angle is taken over the shorter side: a 640 by 480 viewer passes 480. SetFieldOfView
  // passes the same side, so a value that is set and read back refers to one measure.
  return Camera()->GetFieldOfView(Single(std::min(Width(), Height())));
}

void TGLStageViewer::SetFieldOfView(Single Value) {
  if (Camera()) Camera()->SetFieldOfView(Value, Single(std::min(Width(), Height())));
}

bool TGLStageViewer::IsRenderingContextAvailable() const {
  // The order of the tests matters: the context is asked for its validity only once the buffer
  // says that it has one.
  return FBuffer && FBuffer->RCInstantiated() && FBuffer->RenderingContext()->IsValid();
}

String TGLStageViewer::FramesPerSecondText(Integer decimals) const {
  return FloatToStrF(FramesPerSecond(), ffFixed, 15, decimals) + u" FPS";
}

// Renders nothing: the pixels come from the window's device context, so the picture is what the
// window shows at the moment of the call.
TBitmap* TGLStageViewer::CreateSnapShotBitmap() {
  auto* bmp = CreateObject<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(Width(), Height());
  HDC dc = GetDC(Handle());
  BitBlt(bmp->Canvas()->Handle(), 0, 0, Width(), Height(), dc, 0, 0, SRCCOPY);
  ReleaseDC(Handle(), dc);
  return bmp;
}

// ---- Window ---------------------------------------------------------------------------------

void TGLStageViewer::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  // With a private device context per window, FOwnDC can be held from CreateWnd until the window
  // goes instead of being fetched for every frame.
  Params.WindowClassStyle |= kClassOwnDC;
}

void TGLStageViewer::CreateWnd() {
  TWinControl::CreateWnd();
  // The buffer learns its size before the context is made, because making the context runs
  // SizeOutput, which reads that size.
  FBuffer->Resize(0, 0, Width(), Height());
  FOwnDC = GetDC(FHandle);
  CreateContextForWindow();
}

void TGLStageViewer::CreateContextForWindow() {
  try {
    FBuffer->CreateRC(FOwnDC, false, 1);
  } catch (const Exception& e) {
    // Without a context the viewer says so in its window instead of
    // staying blank, and tries again later.
    ContextFailed(e.Message());
    return;
  }
  // For a context of another type the cast gives null and no frame callback is set.
  if (auto* egl = dynamic_cast<TGLEGLContext*>(FBuffer->RenderingContext()))
    egl->OnFramePresented = [this](const TGLFrame& f) { PresentFrame(f); };
  // An earlier failure is over: clearing the reason lets WMPaint render again, and without
  // stopping the timer the retries would go on.
  if (!FContextFailure.empty()) {
    FContextFailure.clear();
    KillTimer(FHandle, kRetryTimer);
    Invalidate();
  }
}

void TGLStageViewer::ContextFailed(const String& Reason) {
  const bool first = FContextFailure.empty();
  // An empty reason is replaced, since an empty FContextFailure means that there is no failure.
  FContextFailure = Reason.empty() ? String(u"?") : Reason;
  // Said once, not at every frame the cadencer asks for.
  if (first) SharedLogSession()->LogError(u"3-D view: " + FContextFailure);
  FBuffer->DestroyRC();
  if (HandleAllocated()) {
    // Setting a timer with the same identifier replaces the running one, so repeated failures keep
    // a single timer. An interval of 0 is raised to 1 millisecond.
    SetTimer(FHandle, kRetryTimer, std::max<Cardinal>(RetryInterval, 1));
    Invalidate();
  }
}

bool TGLStageViewer::RetryContext() {
  // With no failure on record there is nothing to retry, and the answer is whether the present
  // context can be used.
  if (FContextFailure.empty()) return IsRenderingContextAvailable();
  if (!HandleAllocated() || !FOwnDC) return false;
  CreateContextForWindow();
  return FContextFailure.empty();
}

void TGLStageViewer::SetFailureText(const String& Value) {
  if (FFailureText == Value) return;
  FFailureText = Value;
  if (!FContextFailure.empty()) Invalidate();
}

void TGLStageViewer::PaintFailure(HDC DC) {
  RECT r{0, 0, Width(), Height()};
  HBRUSH face = CreateSolidBrush(ColorToRGB(FBuffer->BackgroundColor()));
  FillRect(DC, &r, face);
  DeleteObject(face);
  String text = FFailureText;
  const Integer at = Pos(u"%s", text);
  // Positions count from 1. In "No view: %s!" the mark is at 10, so the first 9 characters, the
  // reason and the rest from position 12 are joined. A text without the mark is shown as it is,
  // without the reason.
  if (at > 0) text = Copy(text, 1, at - 1) + FContextFailure + Copy(text, at + 2, Integer(text.size()));
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(clWhite));
  // Vertical centring of the window system's text drawing holds for a single
  // line only: the wrapped notice is measured and its block centred here.
  const RECT area{8, 8, std::max<Integer>(Width() - 8, 9), std::max<Integer>(Height() - 8, 9)};
  RECT measured = area;
  const UINT flags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  DrawTextW(DC, text.c_str(), Integer(text.size()), &measured, flags | DT_CALCRECT);
  const Integer textHeight = measured.bottom - measured.top;
  r = area;
  // In a window 300 high the area runs from 8 to 292; a block 40 high starts at 8 + (284 - 40) / 2
  // = 130. A block taller than the area starts at its top, so the beginning stays readable.
  if (textHeight < area.bottom - area.top) r.top = area.top + (area.bottom - area.top - textHeight) / 2;
  DrawTextW(DC, text.c_str(), Integer(text.size()), &r, flags);
}

void TGLStageViewer::ReleaseOwnDC() {
  // The destructor, WMDestroy and DestroyWnd may all come here for one window; the null test makes
  // the later calls do nothing.
  if (!FOwnDC) return;
  ReleaseDC(FHandle, FOwnDC);
  FOwnDC = nullptr;
}

void TGLStageViewer::DestroyWnd() {
  if (FBuffer) FBuffer->DestroyRC();
  // The reason itself is kept: if the window is made again and the context fails again,
  // ContextFailed does not log it a second time.
  if (!FContextFailure.empty()) KillTimer(FHandle, kRetryTimer);
  ReleaseOwnDC();
  TWinControl::DestroyWnd();
}

void TGLStageViewer::SizeOutput() {
  // Reads the buffer's size, so after a resize it has to run once the buffer has the new one.
  if (auto* egl = dynamic_cast<TGLEGLContext*>(FBuffer->RenderingContext()))
    egl->SetOutputSize(FBuffer->Width(), FBuffer->Height());
}

void TGLStageViewer::PresentFrame(const TGLFrame& AFrame) {
  // During WM_PAINT the frame goes to the device context of that paint; a frame rendered at
  // another time goes to the window's own one.
  HDC dc = FPaintDC ? FPaintDC : FOwnDC;
  if (!dc || AFrame.Width <= 0 || AFrame.Height <= 0) return;
  // The frame's R, G, B, A bytes as the B, G, R, unused of a top-down DIB.
  std::vector<Byte> bgra(AFrame.Pixels.size());
  // A pixel of 10, 20, 30, 255 becomes 30, 20, 10, 0. The bound i + 3 leaves out an incomplete
  // pixel at the end.
  for (size_t i = 0; i + 3 < AFrame.Pixels.size(); i += 4) {
    bgra[i] = AFrame.Pixels[i + 2];
    bgra[i + 1] = AFrame.Pixels[i + 1];
    bgra[i + 2] = AFrame.Pixels[i];
    bgra[i + 3] = 0;
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = AFrame.Width;
  bi.bmiHeader.biHeight = -AFrame.Height;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, 0, 0, AFrame.Width, AFrame.Height, 0, 0, AFrame.Width, AFrame.Height, bgra.data(), &bi,
                DIB_RGB_COLORS, SRCCOPY);
}

// ---- Messages -------------------------------------------------------------------------------

void TGLStageViewer::WMEraseBkgnd(TMessage& Message) {
  // Erasing before a frame that is about to be drawn over it would only make the window flicker.
  if (IsRenderingContextAvailable())
    Message.Result = 1;
  else
    TWinControl::WMEraseBkgnd(Message);
}

void TGLStageViewer::WMSize(TMessage& Message) {
  // The inherited handling may run code that frees this viewer. The flag is held in a local copy,
  // which can still be read then, while the members cannot.
  auto alive = FAlive;
  TWinControl::WMSize(Message);
  if (!*alive || !FBuffer) return;
  try {
    FBuffer->Resize(0, 0, Message.LParamLo(), Message.LParamHi());
    SizeOutput();
  } catch (const EGLContextActivation& e) {
    // Only a failed activation becomes the notice; other exceptions go on to the caller.
    ContextFailed(e.Message());
  }
}

void TGLStageViewer::WMPaint(TMessage& Message) {
  POINT origin{0, 0};
  ::ClientToScreen(FHandle, &origin);
  // After a move on the screen the present size is sent once more as WM_SIZE, with the width in
  // the low and the height in the high word: 640 by 480 gives 0x01E00280. It is posted, so it is
  // handled after this paint.
  if (origin.x != FLastScreenPos.X || origin.y != FLastScreenPos.Y) {
    if (FBuffer->RCInstantiated())
      PostMessage(FHandle, WM_SIZE, 0, LPARAM(Width() + Height() * 65536));
    FLastScreenPos = {origin.x, origin.y};
  }
  PAINTSTRUCT ps{};
  FPaintDC = BeginPaint(FHandle, &ps);
  // Ends the paint on each way out, early returns and exceptions included. A window whose paint is
  // not ended would be asked to paint again and again.
  struct TEnd {
    TGLStageViewer* v;
    PAINTSTRUCT& ps;
    TMessage& m;
    ~TEnd() {
      v->FPaintDC = nullptr;
      EndPaint(v->FHandle, &ps);
      m.Result = 0;
    }
  } end{this, ps, Message};
  if (!FContextFailure.empty()) {
    PaintFailure(FPaintDC);
    return;
  }
  if (!IsRenderingContextAvailable() || Width() <= 0 || Height() <= 0) return;
  try {
    FBuffer->Render();
  } catch (const EGLContextActivation& e) {
    // A context that can no longer be made current (lost with its device,
    // among others) would fail again at every frame.
    ContextFailed(e.Message());
    PaintFailure(FPaintDC);
  }
}

void TGLStageViewer::WMGetDlgCode(TMessage& Message) {
  TWinControl::WMGetDlgCode(Message);
  Message.Result |= DLGC_WANTARROWS;
}

void TGLStageViewer::WMDestroy(TMessage& Message) {
  if (FBuffer) {
    // The system can destroy the window without DestroyWnd, for instance along with its parent, so
    // the contexts are given up here too while the handle still exists.
    FBuffer->DestroyRC();
    ReleaseOwnDC();
  }
  TWinControl::WMDestroy(Message);
}

// The flag is set before the control's handling fires OnMouseEnter and
// OnMouseLeave, so their handlers read the new state.
void TGLStageViewer::CMMouseEnter(TMessage& Message) {
  FMouseInControl = true;
  TWinControl::CMMouseEnter(Message);
}

void TGLStageViewer::CMMouseLeave(TMessage& Message) {
  FMouseInControl = false;
  TWinControl::CMMouseLeave(Message);
}

void TGLStageViewer::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TWinControl::MouseMove(Shift, X, Y);
  if (ControlStyle().Contains(csDesignInteractive) && FBuffer) FBuffer->NotifyMouseMove(Shift, X, Y);
}

void TGLStageViewer::WndProc(TMessage& Message) {
  // The timer is told by its identifier, so other timers of the window reach the control's own
  // handling.
  if (Message.Msg == WM_TOUCH) WMTouch(Message);
  else if (Message.Msg == WM_TIMER && Message.WParam == kRetryTimer) RetryContext();
  else TWinControl::WndProc(Message);
}

// ---- Touch ------------------------------------------------------------------------------------

void TGLStageViewer::WMTouch(TMessage& Message) {
  const UINT count = LOWORD(static_cast<std::uintptr_t>(Message.WParam));
  auto input = reinterpret_cast<platform::HTOUCHINPUT>(Message.LParam);
  std::vector<platform::TOUCHINPUT> inputs(count);
  // With no points, or when they cannot be read, the message goes to the control's handling with
  // its input handle still open.
  if (count == 0 || !platform::GetTouchInputInfo(input, count, inputs.data(), sizeof(platform::TOUCHINPUT))) {
    TWinControl::WndProc(Message);
    return;
  }
  const bool multiTouch = count > 1;
  try {
    for (const platform::TOUCHINPUT& t : inputs) {
      // Touch coordinates are hundredths of a screen pixel.
      POINT p{t.x / 100, t.y / 100};
      platform::PhysicalToLogicalPoint(Handle(), &p);
      ::ScreenToClient(Handle(), &p);
      const Integer cx = Integer(t.cxContact), cy = Integer(t.cyContact);
      if ((t.dwFlags & platform::TOUCHEVENTF_MOVE) && OnTouchMove) {
        // The handler is called through a copy, so it may replace or clear the event without
        // destroying the function that is running.
        TTouchEvent handler = OnTouchMove;
        handler(p.x, p.y, cx, cy, t.dwID, multiTouch);
      }
      if ((t.dwFlags & platform::TOUCHEVENTF_DOWN) && OnTouchDown) {
        TTouchEvent handler = OnTouchDown;
        handler(p.x, p.y, cx, cy, t.dwID, multiTouch);
      }
      if ((t.dwFlags & platform::TOUCHEVENTF_UP) && OnTouchUp) {
        TTouchEvent handler = OnTouchUp;
        handler(p.x, p.y, cx, cy, t.dwID, multiTouch);
      }
    }
  } catch (...) {
    // A failing handler leaves the message to the control's own handling.
    TWinControl::WndProc(Message);
    throw;
  }
  Message.Result = 0;
  // The handle is closed here only when the message was handled; on the other paths it is left to
  // the control's handling.
  platform::CloseTouchInputHandle(input);
}

bool TGLStageViewer::RegisterTouch() { return platform::RegisterTouchWindow(Handle(), 0); }

bool TGLStageViewer::UnregisterTouch() { return HandleAllocated() && platform::UnregisterTouchWindow(Handle()); }

// ---- Buffer callbacks -----------------------------------------------------------------------

void TGLStageViewer::DoBufferChange(TObject* Sender) {
  // A change raised by rendering itself would otherwise ask for the next paint from within each
  // paint.
  if (!FBuffer->Rendering() && !FBuffer->Freezed()) Invalidate();
}

// The mode is applied before each frame, which is why SetVSync merely stores it.
void TGLStageViewer::DoBeforeRender(TObject* Sender) { SetupVSync(FVSync); }

// Making the window anew runs DestroyWnd and CreateWnd, and so replaces the rendering context as
// well.
void TGLStageViewer::DoBufferStructuralChange(TObject* Sender) { RecreateWnd(); }

extern const bool GLStageViewerRegistered = [] {
  RegisterClass<TGLStageViewer>();
  return true;
}();
