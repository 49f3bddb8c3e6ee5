// Frames drawn for real on the software rasteriser through EGL: the buffer's
// render loop, freezing, failures inside a frame, and the viewer control that
// shows each frame in its window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "platform/Gdi.h"
#include "platform/Touch.h"
#include "platform/Window.h"
#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageObjects.h"
#include "scene3d/scene/GLStageViewer.h"
#include "scene3d/scene/GLViewer.h"

namespace {

// Renders small scenes and judges them by single pixels, by counters raised in callbacks and by
// which context is current. The off-screen fixture sets up a scene with a camera and a red square,
// and a helper then makes a buffer whose presented frames land in a member that the tests read
// after Render. The viewer fixture builds on it with a viewer in a shown form, so its tests read
// the window and have to let paints run first. The swap interval and window tracking tests make
// contexts of their own. Without an EGL display the tests are skipped.
struct Rgb {
  int r, g, b;
  // The match is exact on all three channels, so the tests use it for pure colours and check
  // shaded ones by ranges.
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

Rgb At(const TGLFrame& f, int x, int y) {
  const Byte* p = f.PixelAt(x, y);
  return {p[0], p[1], p[2]};
}

// Red sits in the low byte, so a frame cleared to kBlue reads back as Rgb{0, 0, 255} and one
// cleared to kGreen as Rgb{0, 255, 0}.
constexpr TColor kBlue = 0xFF0000;   // 0x00BBGGRR
constexpr TColor kGreen = 0x00FF00;

// A scene with a camera on the Z axis and a small red square at the origin.
class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The skip returns from this method only: a derived SetUp has to ask IsSkipped itself, and
    // TearDown still runs.
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    // From 10 units away the square, 0.6 wide, covers just the middle of the picture, so the
    // centre pixel shows it and pixels near a corner show the background.
    cam->Position()->SetPoint(0, 0, 10);
    square = CreateObject<TGLDirectOpenGL>(owner);
    scene->Objects()->AddChild(square);
    square->OnRender = [this](TObject*, TRenderContextInfo& rci) {
      // Counted before the failure below, so `drawn` is the number of times the object was asked
      // to draw, not of successful draws.
      ++drawn;
      if (fail) throw EAbort(u"broken object");
      // With lighting off the colour given below reaches the pixel unshaded, which lets the tests
      // expect exactly 255, 0, 0.
      rci.GLStates->Disable(stLighting);
      TGLExtensionsAndEntryPoints* gl = CurrentGL();
      gl->Color3f(1, 0, 0);
      gl->Begin_(GL_QUADS);
      gl->Vertex3f(-0.3f, -0.3f, 0);
      gl->Vertex3f(0.3f, -0.3f, 0);
      gl->Vertex3f(0.3f, 0.3f, 0);
      gl->Vertex3f(-0.3f, 0.3f, 0);
      gl->End_();
    };
  }
  void TearDown() override {
    // The buffer goes first, while the camera and scene it refers to still exist.
    buffer.reset();
    FreeObject(owner);
  }
  // A buffer on an off-screen context of 64 x 48 whose frames land in `frame`.
  void MakeBuffer(TContextOptions options = cDefaultContextOptions) {
    // Made without an owner component; the unique_ptr and its deleter end its life.
    buffer.reset(CreateObject<TGLStageBuffer>(nullptr));
    buffer->SetContextOptions(options);
    // With culling off the square shows whichever way its vertices wind.
    buffer->SetFaceCulling(false);
    buffer->SetBackgroundColor(kBlue);
    buffer->Resize(0, 0, 64, 48);
    buffer->CreateRC(nullptr, true);
    // OnFramePresented is a member of the EGL context class, so the buffer's context has to be one
    // for the tests to receive any picture.
    auto* egl = dynamic_cast<TGLEGLContext*>(buffer->RenderingContext());
    ASSERT_NE(egl, nullptr);
    egl->OnFramePresented = [this](const TGLFrame& f) {
      frame = f;
      ++frames;
    };
  }
  // Objects made by CreateObject are released with FreeObject, so the default deleter would not
  // do.
  struct TFree {
    void operator()(TGLStageBuffer* b) const { FreeObject(b); }
  };
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLCamera* cam = nullptr;
  TGLDirectOpenGL* square = nullptr;
  std::unique_ptr<TGLStageBuffer, TFree> buffer;
  // Keeps the last presented picture; a Render that presents nothing leaves the earlier one here,
  // and `frames` tells the two apart.
  TGLFrame frame;
  int frames = 0;
  int drawn = 0;
  bool fail = false;
};

TEST_F(FrameTest, WithoutACameraAFrameIsTheBackgroundAndStillCounts) {
  MakeBuffer();
  buffer->Render();
  ASSERT_EQ(frames, 1);
  EXPECT_EQ(At(frame, 32, 24), (Rgb{0, 0, 255}));
  EXPECT_EQ(buffer->FrameCount(), 1);
  // The scene exists, but without a camera the buffer has no way to it, so the square is never
  // asked to draw.
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(CurrentGLContext(), nullptr);  // deactivated after the frame
}

TEST_F(FrameTest, TheCameraSeesTheSceneAndOnlyACameraInASceneIsTaken) {
  MakeBuffer();
  auto* loose = CreateObject<TGLCamera>(owner);
  // This camera has an owner but was not added to a scene's tree, so the buffer refuses it and its
  // camera stays null.
  buffer->SetCamera(loose);
  EXPECT_EQ(buffer->Camera(), nullptr);
  buffer->SetCamera(cam);
  ASSERT_EQ(buffer->Camera(), cam);
  buffer->Render();
  EXPECT_EQ(At(frame, 32, 24), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(frame, 2, 2), (Rgb{0, 0, 255}));
  // Taking the camera also made the buffer known to the camera's scene.
  EXPECT_TRUE(scene->HasBuffer(buffer.get()));
  // Aimed at a target off to the side, the square leaves the centre.
  auto* aside = CreateObject<TGLBaseSceneObject>(owner);
  scene->Objects()->AddChild(aside);
  // Seen from (0, 0, 10), a target at (5, 0, 0) turns the view by about 27 degrees (tangent 5/10),
  // enough to clear the centre of the small square.
  aside->Position()->SetPoint(5, 0, 0);
  cam->SetTargetObject(aside);
  buffer->Render();
  EXPECT_EQ(At(frame, 32, 24), (Rgb{0, 0, 255}));
}

TEST_F(FrameTest, AFrozenBufferShowsItsStoredPictureUntilMelted) {
  MakeBuffer();
  buffer->SetCamera(cam);
  // No Render came before, so Freeze has to draw the picture it stores. The counter is read after
  // it for that reason.
  buffer->Freeze();
  ASSERT_TRUE(buffer->Freezed());
  int before = drawn;
  // Both the background and the square change while frozen, so a frame drawn anew would show green
  // at the centre instead of the stored red.
  buffer->SetBackgroundColor(kGreen);
  square->SetVisible(false);
  buffer->Render();
  EXPECT_EQ(drawn, before);
  EXPECT_EQ(At(frame, 32, 24), (Rgb{255, 0, 0}));
  buffer->Melt();
  buffer->Render();
  // The changes made while frozen were not lost: the square is hidden and the new background shows
  // through.
  EXPECT_EQ(At(frame, 32, 24), (Rgb{0, 255, 0}));
}

TEST_F(FrameTest, NoSwapDrawsWithoutPresenting) {
  MakeBuffer(cDefaultContextOptions + TContextOptions{roNoSwapBuffers});
  buffer->Render();
  // The two counters part here: FrameCount counts frames rendered, `frames` those handed to the
  // presentation callback.
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(buffer->FrameCount(), 1);
}

TEST_F(FrameTest, AFailureInsideAFrameLeavesTheBufferReadyForTheNext) {
  MakeBuffer();
  buffer->SetCamera(cam);
  int after = 0;
  buffer->AfterRender = [&](TObject*) { ++after; };
  fail = true;
  // The exception of the drawing handler passes through Render to the caller, after the buffer has
  // put its own state in order.
  EXPECT_THROW(buffer->Render(), EAbort);
  EXPECT_FALSE(buffer->Rendering());
  EXPECT_EQ(CurrentGLContext(), nullptr);
  // The broken frame is not counted, not presented and not announced to AfterRender, although
  // drawing had begun.
  EXPECT_EQ(buffer->FrameCount(), 0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(after, 0);
  fail = false;
  // The same buffer and context are used again without any reset by the caller.
  buffer->Render();
  EXPECT_EQ(At(frame, 32, 24), (Rgb{255, 0, 0}));
  EXPECT_EQ(after, 1);
}

TEST_F(FrameTest, ResizeKeepsAtLeastOnePixelAndChangesReachTheOwner) {
  MakeBuffer();
  // An empty size is raised to 1 x 1 rather than refused.
  buffer->Resize(0, 0, 0, 0);
  EXPECT_EQ(buffer->Width(), 1);
  EXPECT_EQ(buffer->Height(), 1);
  int changes = 0, structural = 0;
  // The handlers are set only now, so the changes made by MakeBuffer and Resize are not counted.
  buffer->OnChange = [&](TObject*) { ++changes; };
  buffer->OnStructuralChange = [&](TObject*) { ++structural; };
  buffer->SetBackgroundColor(kGreen);
  // Setting the colour it already has raises no event, which is why one change is expected from
  // two calls.
  buffer->SetBackgroundColor(kGreen);
  // The depth precision is reported as a structural change alone; the plain change counter stays
  // at 1.
  buffer->SetDepthPrecision(dp16bits);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(structural, 1);
}

// A lit square facing +Z, drawn through its display list and its material.
class TLitSquare : public TGLStageObject {
public:
  using TGLStageObject::TGLStageObject;
  // No colour is given here: it comes from the material under the light. The normal points at the
  // camera on the positive Z axis, and without it the shading would not be determined by this
  // object.
  void BuildList(TRenderContextInfo&) override {
    TGLExtensionsAndEntryPoints* gl = CurrentGL();
    gl->Begin_(GL_QUADS);
    gl->Normal3f(0, 0, 1);
    gl->Vertex3f(-0.3f, -0.3f, 0);
    gl->Vertex3f(0.3f, -0.3f, 0);
    gl->Vertex3f(0.3f, 0.3f, 0);
    gl->Vertex3f(-0.3f, 0.3f, 0);
    gl->End_();
  }
};

TEST_F(FrameTest, ALightCarriedByTheCameraShadesAnObjectWithItsColour) {
  MakeBuffer();
  buffer->SetCamera(cam);
  // The red square lies in the same place and would hide or mix with the lit one.
  square->SetVisible(false);
  auto* lit = CreateObject<TLitSquare>(owner);
  scene->Objects()->AddChild(lit);
  auto* light = CreateObject<TGLLightSource>(owner);
  // As a child of the camera at offset (0, 0, 0) the light shines from the eye, straight along the
  // square's normal.
  cam->AddChild(light);
  light->Position()->SetPoint(0, 0, 0);
  buffer->Render();
  Rgb white = At(frame, 32, 24);
  EXPECT_GT(white.r, 150);
  // A light with its first settings on an untouched material gives grey, so the channels agree;
  // only the brightness is left to a range.
  EXPECT_EQ(white.r, white.g);
  EXPECT_EQ(white.g, white.b);
  light->Diffuse()->SetColor(1, 0, 0);
  buffer->Render();
  Rgb red = At(frame, 32, 24);
  EXPECT_GT(red.r, 150);
  // Only the diffuse part was turned red, so a small equal rest may remain in green and blue.
  EXPECT_LT(red.g, 80);
  EXPECT_EQ(red.g, red.b);
  light->SetShining(false);
  buffer->Render();
  Rgb dark = At(frame, 32, 24);
  // Without its light the square is still drawn, only dark, while the background does not depend
  // on lights at all.
  EXPECT_LT(dark.r, 80);
  EXPECT_EQ(At(frame, 2, 2), (Rgb{0, 0, 255}));
}

// An object waiting for its first set-up with a current context.
struct TWaitingObject : IGLInitializable {
  // One entry for each call, so the size counts the set-ups and the entries tell who asked for
  // them.
  std::vector<TObject*> senders;
  bool hadContext = false;
  std::function<void()> during;
  void InitializeObject(TObject* ASender, TRenderContextInfo& rci) override {
    senders.push_back(ASender);
    hadContext = CurrentGLContext() != nullptr && rci.GLStates != nullptr;
    // Runs after the call was recorded, so a set-up that throws here still shows in `senders`.
    if (during) during();
  }
};

TEST_F(FrameTest, AQueuedObjectIsSetUpInTheNextFrameOnce) {
  MakeBuffer();
  buffer->SetCamera(cam);
  TWaitingObject first, second, late;
  std::vector<TWaitingObject*> order;
  first.during = [&] { order.push_back(&first); };
  second.during = [&] {
    order.push_back(&second);
    scene->InitializableObjects()->Add(&late);  // queued during the walk: the next frame
  };
  scene->InitializableObjects()->Add(&first);
  scene->InitializableObjects()->Add(&second);
  buffer->Render();
  ASSERT_EQ(first.senders.size(), 1u);
  // The scene passes itself as the sender, not the buffer that is drawing.
  EXPECT_EQ(first.senders[0], scene);
  EXPECT_TRUE(first.hadContext);
  EXPECT_EQ(order, (std::vector<TWaitingObject*>{&second, &first}));  // from the last queued
  EXPECT_TRUE(late.senders.empty());
  // The two objects set up left the queue, and only the one added during the walk is still in it.
  ASSERT_EQ(scene->InitializableObjects()->Count(), 1);
  buffer->Render();
  EXPECT_EQ(first.senders.size(), 1u);
  EXPECT_EQ(late.senders.size(), 1u);
  EXPECT_EQ(scene->InitializableObjects()->Count(), 0);
}

TEST_F(FrameTest, AFailingSetUpLeavesTheOthersQueued) {
  MakeBuffer();
  buffer->SetCamera(cam);
  TWaitingObject a, b;
  // This object is queued last and so comes first; its failure ends the walk before the other is
  // reached.
  b.during = [] { throw EAbort(u"no set-up"); };
  scene->InitializableObjects()->Add(&a);
  scene->InitializableObjects()->Add(&b);
  EXPECT_THROW(buffer->Render(), EAbort);
  EXPECT_TRUE(a.senders.empty());
  // The failing object was taken off the queue all the same, so the next frame does not meet it
  // again and can finish.
  ASSERT_EQ(scene->InitializableObjects()->Count(), 1);
  buffer->Render();
  EXPECT_EQ(a.senders.size(), 1u);
}

// A context that offers a swap interval, as a window surface would.
class TSwapIntervalContext : public TGLEGLContext {
public:
  // Stands for the driver's setting: reported by GetSwapInterval and changed by SetSwapInterval.
  Integer interval = 0;
  // Lets the test tell a write of an equal value from no write at all, which `interval` alone
  // cannot show.
  int writes = 0;
  bool GetSwapInterval(Integer& Interval) override {
    Interval = interval;
    return true;
  }
  bool SetSwapInterval(Integer Interval) override {
    interval = Interval;
    ++writes;
    return true;
  }
};

TEST(VerticalSync, TheIntervalIsWrittenOnlyWhereOfferedAndWhenItDiffers) {
  if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  EXPECT_FALSE(SetupVSync(vsmSync));  // no current context
  {
    std::unique_ptr<TGLEGLContext> plain(new TGLEGLContext());
    plain->SetColorBits(24);
    plain->CreateMemoryContext(nullptr, 8, 8, 1);
    plain->Activate();
    EXPECT_FALSE(SetupVSync(vsmSync));  // a pbuffer has no swap interval
    // The context is released from the thread before the unique_ptr destroys it.
    plain->Deactivate();
  }
  std::unique_ptr<TSwapIntervalContext> ctx(new TSwapIntervalContext());
  ctx->SetColorBits(24);
  ctx->CreateMemoryContext(nullptr, 8, 8, 1);
  ctx->Activate();
  // The interval starts at 0, so asking for synchronisation writes 1.
  EXPECT_TRUE(SetupVSync(vsmSync));
  EXPECT_EQ(ctx->interval, 1);
  // The interval is already 1: the call still reports success, but the write counter stays at 1.
  EXPECT_TRUE(SetupVSync(vsmSync));
  EXPECT_EQ(ctx->writes, 1);
  // Going from 1 back to 0 is a difference again and makes the second write.
  EXPECT_TRUE(SetupVSync(vsmNoSync));
  EXPECT_EQ(ctx->interval, 0);
  EXPECT_EQ(ctx->writes, 2);
  ctx->Deactivate();
}

// A window context goes as soon as a window that holds its window is being
// destroyed, before that window itself hears of it; a memory context follows
// no window.
TEST(WindowContexts, AContextGoesWithAWindowThatHoldsItsWindow) {
  if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  Application->Initialize();
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetBounds(40, 40, 200, 160);
  TPanel* outer = CreateObject<TPanel>(form);
  outer->SetParent(form);
  TPanel* inner = CreateObject<TPanel>(form);
  // The form holds outer and outer holds inner. The context is made on inner, and the test
  // destroys outer.
  inner->SetParent(outer);
  form->Show();
  Application->ProcessMessages();
  HDC dc = GetDC(inner->Handle());
  std::unique_ptr<TGLEGLContext> ctx(new TGLEGLContext());
  ctx->SetColorBits(24);
  ctx->CreateContext(dc);
  EXPECT_EQ(ctx->TrackedWindow(), static_cast<void*>(inner->Handle()));
  std::unique_ptr<TGLEGLContext> memory(new TGLEGLContext());
  memory->SetColorBits(24);
  memory->CreateMemoryContext(nullptr, 8, 8, 1);
  EXPECT_EQ(memory->TrackedWindow(), nullptr);
  // Starts as true so that the check below also fails if the hook never sees the inner window go.
  bool validWhenInnerWent = true;
  // Read beforehand, so the hook compares plain handles and does not ask the control for one in
  // the middle of its destruction.
  const HWND innerHandle = inner->Handle();
  // Declared ahead of the call because the lambda refers to it when passing the message on.
  HHOOK watch = nullptr;
  // This kind of hook sees a sent message before the window procedure does, so the context's state
  // is sampled before the inner window handles WM_DESTROY.
  watch = SetWindowsHookEx(WH_CALLWNDPROC, [&](int code, WPARAM w, LPARAM l) -> LRESULT {
    auto* c = reinterpret_cast<CWPSTRUCT*>(l);
    if (c->message == WM_DESTROY && c->hwnd == innerHandle) validWhenInnerWent = ctx->IsValid();
    return CallNextHookEx(watch, code, w, l);
  }, nullptr, 0);
  ReleaseDC(inner->Handle(), dc);
  // Destroying outer takes inner along as its child window; the context has to be gone by the time
  // inner is told.
  DestroyWindow(outer->Handle());
  UnhookWindowsHookEx(watch);
  EXPECT_FALSE(ctx->IsValid());
  EXPECT_FALSE(validWhenInnerWent);
  EXPECT_EQ(ctx->TrackedWindow(), nullptr);
  // Made without a window, the memory context is untouched by the destruction.
  EXPECT_TRUE(memory->IsValid());
  FreeObject(form);
}

// ---- The viewer -------------------------------------------------------------------------------

class ViewerTest : public FrameTest {
protected:
  void SetUp() override {
    FrameTest::SetUp();
    // A skip in the base method returns only to here; going on would build windows for a test that
    // will not run.
    if (IsSkipped()) return;
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(40, 40, 200, 160);
    viewer = CreateObject<TGLStageViewer>(form);
    // At 80 x 60 the centre pixel the tests read is (40, 30).
    viewer->SetBounds(0, 0, 80, 60);
    viewer->Buffer()->SetBackgroundColor(kBlue);
    viewer->Buffer()->SetFaceCulling(false);
    // The parent comes after the buffer's settings, so these are in place before the form is shown
    // and the first frame is drawn.
    viewer->SetParent(form);
    form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override {
    // The form takes the viewer with it, before the base method frees the scene and camera the
    // viewer shows.
    if (form) FreeObject(form);
    Application->ProcessMessages();
    FrameTest::TearDown();
  }
  // The colour on the viewer's window after a paint.
  Rgb WindowPixel(int x, int y) {
    // Paints at once, but only if part of the window is invalid. A change that fails to invalidate
    // the viewer therefore leaves the old pixel, which is what several tests look for.
    UpdateWindow(viewer->Handle());
    HDC dc = GetDC(viewer->Handle());
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(viewer->Handle(), dc);
    return {int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))};
  }
  TForm* form = nullptr;
  TGLStageViewer* viewer = nullptr;
};

TEST_F(ViewerTest, EachFrameAppearsOnTheWindowAndChangesRepaint) {
  ASSERT_TRUE(viewer->IsRenderingContextAvailable());
  viewer->SetCamera(cam);
  InvalidateRect(viewer->Handle(), nullptr, false);
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));
  EXPECT_EQ(WindowPixel(3, 3), (Rgb{0, 0, 255}));
  // At 100 units to the side the square is far outside the view.
  square->Position()->SetPoint(100, 0, 0);  // the change invalidates the viewer
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{0, 0, 255}));
  // Asking for the arrow keys keeps a dialog from using them to move the focus.
  EXPECT_NE(viewer->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, 0);
  // A snapshot copies what the window shows.
  square->Position()->SetPoint(0, 0, 0);
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));
  // The caller owns the bitmap and frees it below.
  TBitmap* shot = viewer->CreateSnapShotBitmap();
  EXPECT_EQ(shot->Width(), 80);
  COLORREF c = GetPixel(shot->Canvas()->Handle(), 40, 30);
  EXPECT_EQ((Rgb{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))}), (Rgb{255, 0, 0}));
  FreeObject(shot);
}

TEST_F(ViewerTest, AResizeChangesTheViewportAndAPaintRendersOneFrame) {
  viewer->SetCamera(cam);
  // Lets the paint caused by the new camera happen first, so that it is not counted.
  Application->ProcessMessages();
  int after = 0;
  viewer->AfterRender() = [&](TObject*) { ++after; };
  // FrameCount has been running since the window was shown, so only its difference is checked.
  Integer counted = viewer->Buffer()->FrameCount();
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  EXPECT_EQ(after, 1);
  EXPECT_EQ(viewer->Buffer()->FrameCount(), counted + 1);
  UpdateWindow(viewer->Handle());  // nothing left to paint: no frame
  EXPECT_EQ(after, 1);
  // Resized, the buffer draws on the whole new area, the scene centred in it.
  viewer->SetBounds(0, 0, 120, 90);
  Application->ProcessMessages();
  const TRectangle& vp = viewer->Buffer()->ViewPort();
  EXPECT_EQ(vp.Width, 120);
  EXPECT_EQ(vp.Height, 90);
  EXPECT_EQ(WindowPixel(60, 45), (Rgb{255, 0, 0}));
  EXPECT_EQ(WindowPixel(115, 85), (Rgb{0, 0, 255}));
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{0, 0, 255}));  // the old centre is background now
  // Holds the AfterRender count before the second resize; inside this test it hides the fixture's
  // member of the same name.
  int drawn = after;
  viewer->SetBounds(0, 0, 40, 30);
  Application->ProcessMessages();
  EXPECT_EQ(viewer->Buffer()->ViewPort().Width, 40);
  EXPECT_EQ(viewer->Buffer()->ViewPort().Height, 30);
  EXPECT_EQ(WindowPixel(20, 15), (Rgb{255, 0, 0}));
  EXPECT_GT(after, drawn);
}

TEST_F(ViewerTest, AFrozenViewerIgnoresSceneChangesUntilMelted) {
  viewer->SetCamera(cam);
  // Draws the live picture first, so the window holds the red square when the buffer freezes.
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));
  viewer->Buffer()->Freeze();
  Application->ProcessMessages();
  // Read after the messages have run, so that drawing done by the freeze itself is not taken for a
  // reaction to the change.
  int before = drawn;
  square->Position()->SetPoint(100, 0, 0);  // no repaint asked for
  Application->ProcessMessages();
  EXPECT_EQ(drawn, before);
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));
  viewer->Buffer()->Melt();
  // The square reaches 0.3 to each side of its middle, so raised by 0.5 it spans 0.2 to 0.8 and
  // uncovers the centre.
  square->Position()->SetPoint(0, 0.5f, 0);
  Application->ProcessMessages();
  EXPECT_GT(drawn, before);
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{0, 0, 255}));  // the square moved up, off the centre
}

TEST_F(ViewerTest, AViewerWithoutAreaNeverRendersAndFieldOfViewNeedsACamera) {
  int after = 0;
  viewer->AfterRender() = [&](TObject*) { ++after; };
  // The angle belongs to the camera; without one the call has no effect and the reading is 0.
  viewer->SetFieldOfView(90);
  EXPECT_EQ(viewer->FieldOfView(), 0);
  viewer->SetCamera(cam);
  viewer->SetFieldOfView(90);
  EXPECT_NEAR(viewer->FieldOfView(), 90, 0.01);
  // With no width even a forced paint draws nothing. The count of 0 also shows that setting the
  // camera and the angle did not render on the spot.
  viewer->SetBounds(0, 0, 0, 60);
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  EXPECT_EQ(after, 0);
  viewer->SetBounds(0, 0, 80, 60);
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  EXPECT_EQ(after, 1);
}

TEST_F(ViewerTest, TheCamerasEndAndAStructuralChangeAreSurvived) {
  viewer->SetCamera(cam);
  // The viewer is not told by the test; it has to drop the pointer by itself when the camera dies.
  FreeObject(cam);
  cam = nullptr;
  EXPECT_EQ(viewer->Camera(), nullptr);
  // Sets a nested property by its path, with the colour written as hexadecimal text as a stream
  // would hold it.
  SetPropValue(viewer, u"Buffer.BackgroundColor", u"$0000FF00");
  EXPECT_EQ(viewer->Buffer()->BackgroundColor(), kGreen);
  viewer->Buffer()->SetBackgroundColor(kBlue);
  viewer->Buffer()->SetDepthPrecision(dp16bits);  // a new context
  EXPECT_TRUE(viewer->IsRenderingContextAvailable());
  // The camera is gone, so a correct frame of the new context is background only.
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{0, 0, 255}));
  EXPECT_EQ(viewer->FramesPerSecondText(1).substr(viewer->FramesPerSecondText(1).size() - 4), u" FPS");
}

// A context that refuses to be made, or is lost, when the test says so, as a
// driver may; otherwise the platform's own.
struct Fragile {
  // Static because the viewer makes its contexts itself, and the test has no instance to set
  // beforehand.
  static inline bool refuseCreation = false;
  static inline bool lost = false;
};
class TFragileContext : public TGLEGLContext {
protected:
  void DoCreateContext(void* ADeviceHandle) override {
    // The text is looked for later in the viewer's ContextFailure, which tells this failure from a
    // lost device.
    if (Fragile::refuseCreation) throw EGLContext(u"no configuration today");
    TGLEGLContext::DoCreateContext(ADeviceHandle);
  }
  void DoActivate() override {
    if (Fragile::lost) throw EGLContext(u"the device was lost");
    TGLEGLContext::DoActivate();
  }
};
void UseFragileContexts() {
  // The static runs the registration once per process, however often this is called. The class
  // stays registered for later tests, where the cleared flags make it act like its base.
  static const bool registered = [] {
    RegisterGLContextClass([] { return new TFragileContext(); });
    return true;
  }();
  (void)registered;
}

// A context that cannot be made or is lost is said once in the viewer's
// window (no error at every frame), and the viewer draws again once a
// context can be made.
TEST_F(ViewerTest, ALostOrMissingContextIsShownOnceAndRecovered) {
  UseFragileContexts();
  struct Reset {
    // Clears the flags also when an ASSERT leaves the test early.
    ~Reset() { Fragile::refuseCreation = Fragile::lost = false; }
  } reset;
  int errors = 0;
  // Counts what reaches the application's handler; the viewer is expected to keep context failures
  // to itself.
  Application->OnException = [&errors](TObject*, Exception&) { ++errors; };
  viewer->SetCamera(cam);
  // Kept short so the waiting loop below soon meets a retry.
  viewer->RetryInterval = 10;
  viewer->Buffer()->SetDepthPrecision(dp16bits);  // a new context, of the fragile kind
  ASSERT_NE(dynamic_cast<TFragileContext*>(viewer->Buffer()->RenderingContext()), nullptr);
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));

  // Lost while shown: a resize meets it first, then frames keep being asked for.
  Fragile::lost = true;
  // Differs by one pixel only to force a real resize, which needs the lost context; the old size
  // is restored after the check.
  viewer->SetBounds(0, 0, 80, 61);
  EXPECT_EQ(errors, 0);
  EXPECT_NE(Pos(u"the device was lost", viewer->ContextFailure()), 0);
  viewer->SetBounds(0, 0, 80, 60);
  // Repeated paints stand for a window that keeps asking for frames; none of them may raise an
  // error.
  for (int i = 0; i < 5; ++i) {
    InvalidateRect(viewer->Handle(), nullptr, false);
    UpdateWindow(viewer->Handle());
  }
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(viewer->IsRenderingContextAvailable());
  EXPECT_NE(Pos(u"the device was lost", viewer->ContextFailure()), 0);
  EXPECT_EQ(WindowPixel(3, 3), (Rgb{0, 0, 255}));  // the background and a notice, not a stale frame
  TBitmap* shot = viewer->CreateSnapShotBitmap();
  bool notice = false;
  // White occurs neither in the background nor in the red square, so one white pixel is enough to
  // prove the notice.
  for (int x = 0; x < 80 && !notice; ++x)
    for (int y = 0; y < 60 && !notice; ++y) notice = shot->Canvas()->Pixels(x, y) == clWhite;
  FreeObject(shot);
  EXPECT_TRUE(notice);
  // While no context can be made, the retries change nothing.
  Fragile::refuseCreation = true;
  Fragile::lost = false;
  // The failure text changes to the creation error, which shows that the call did try to make a
  // context.
  EXPECT_FALSE(viewer->RetryContext());
  EXPECT_NE(Pos(u"no configuration today", viewer->ContextFailure()), 0);
  // Then the timer brings the view back.
  Fragile::refuseCreation = false;
  // A limit of five seconds, so a retry that never succeeds fails the check below instead of
  // hanging the test.
  const Cardinal until = GetTickCount() + 5000;
  while (!viewer->IsRenderingContextAvailable() && GetTickCount() < until) Application->ProcessMessages();
  EXPECT_TRUE(viewer->IsRenderingContextAvailable());
  EXPECT_TRUE(viewer->ContextFailure().empty());
  EXPECT_EQ(WindowPixel(40, 30), (Rgb{255, 0, 0}));

  // A viewer whose window gets no context at all says so too.
  Fragile::refuseCreation = true;
  auto* second = CreateObject<TGLStageViewer>(form);
  second->SetBounds(90, 0, 80, 60);
  second->Buffer()->SetBackgroundColor(kBlue);
  second->SetParent(form);
  Application->ProcessMessages();
  EXPECT_FALSE(second->IsRenderingContextAvailable());
  EXPECT_NE(Pos(u"no configuration today", second->ContextFailure()), 0);
  EXPECT_EQ(errors, 0);
  // The handler refers to a local counter and is taken off before that goes out of scope.
  Application->OnException = nullptr;

  // The notice, wrapped over lines or not, stands in the middle of the window.
  for (const char16_t* notice : {u"Off", u"No 3-D view here: the context could not be made at all"}) {
    SCOPED_TRACE(ToUtf8(notice));
    second->SetFailureText(notice);
    second->SetBounds(90, 0, 120, 200);
    Application->ProcessMessages();
    TBitmap* view = second->CreateSnapShotBitmap();
    // Stays -1 while no white pixel is found, which the check below reports as a missing notice.
    Integer top = -1, bottom = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 120; ++x)
        if (view->Canvas()->Pixels(x, y) == clWhite) {
          // Rows are scanned downwards, so the first hit fixes the top and the last one leaves the
          // bottom.
          if (top < 0) top = y;
          bottom = y;
        }
    FreeObject(view);
    ASSERT_GE(top, 0) << "no notice";
    // The window is 200 high, so the middle of the text should lie near row 100; 8 rows are
    // allowed for the shape of the letters.
    EXPECT_NEAR((top + bottom) / 2, 100, 8) << "from " << top << " to " << bottom;
  }
}

TEST_F(ViewerTest, TouchPointsArriveInClientCoordinates) {
  struct Touch {
    char kind;
    Integer x, y, w, h;
    Cardinal id;
    bool multi;
  };
  std::vector<Touch> seen;
  // Makes one handler for each kind of event, all writing to the same list, so their order can be
  // checked too.
  auto record = [&seen](char kind) {
    return [&seen, kind](Integer x, Integer y, Integer w, Integer h, Cardinal id, bool multi) {
      seen.push_back({kind, x, y, w, h, id, multi});
    };
  };
  viewer->OnTouchDown = record('d');
  viewer->OnTouchMove = record('m');
  viewer->OnTouchUp = record('u');
  POINT origin{0, 0};
  // Touch records hold screen positions, so the expected client points are shifted by the window's
  // origin.
  ClientToScreen(viewer->Handle(), &origin);
  platform::TOUCHINPUT down;
  // The extra 99 hundredths must be cut off, not rounded: the event reports x = 10, not 11.
  down.x = (origin.x + 10) * 100 + 99;  // hundredths of a pixel
  down.y = (origin.y + 20) * 100;
  down.dwID = 7;
  down.dwFlags = platform::TOUCHEVENTF_DOWN;
  // The contact size arrives as given, 300 by 400, without the division applied to the position.
  down.cxContact = 300;
  down.cyContact = 400;
  // Not registered for touch: nothing arrives.
  EXPECT_EQ(platform::SendTouchInput(viewer->Handle(), {down}), 0);
  EXPECT_TRUE(seen.empty());

  ASSERT_TRUE(viewer->RegisterTouch());
  platform::TOUCHINPUT move = down;
  move.dwID = 8;
  move.x = (origin.x + 30) * 100;
  move.dwFlags = platform::TOUCHEVENTF_MOVE | platform::TOUCHEVENTF_UP;
  // Two records in one message make the multi flag true; the single record sent later gives false.
  platform::SendTouchInput(viewer->Handle(), {down, move});
  // The first record fires one event and the second, with both flags, two.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, 'd');
  EXPECT_EQ(seen[0].x, 10);
  EXPECT_EQ(seen[0].y, 20);
  EXPECT_EQ(seen[0].w, 300);
  EXPECT_EQ(seen[0].h, 400);
  EXPECT_EQ(seen[0].id, 7u);
  EXPECT_TRUE(seen[0].multi);
  // One record can fire several events: move before up.
  EXPECT_EQ(seen[1].kind, 'm');
  EXPECT_EQ(seen[2].kind, 'u');
  EXPECT_EQ(seen[2].x, 30);
  EXPECT_EQ(seen[2].id, 8u);

  seen.clear();
  platform::SendTouchInput(viewer->Handle(), {down});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].multi);

  // A failing handler: the message goes to the default handling and the
  // failure reaches the application's handler; the next touch still arrives.
  int failures = 0;
  Application->OnException = [&failures](TObject*, Exception& e) {
    // Only the failure thrown by this test is counted.
    if (e.Message() == u"touch") ++failures;
  };
  viewer->OnTouchDown = [](Integer, Integer, Integer, Integer, Cardinal, bool) { throw EInvalidOperation(u"touch"); };
  platform::SendTouchInput(viewer->Handle(), {down});
  Application->OnException = nullptr;
  EXPECT_EQ(failures, 1);
  viewer->OnTouchDown = record('d');
  seen.clear();
  platform::SendTouchInput(viewer->Handle(), {down});
  EXPECT_EQ(seen.size(), 1u);

  // After this the same message is dropped again, as before the registration.
  ASSERT_TRUE(viewer->UnregisterTouch());
  seen.clear();
  platform::SendTouchInput(viewer->Handle(), {down});
  EXPECT_TRUE(seen.empty());
}

TEST_F(ViewerTest, AMouseMoveFiresOnMouseMoveAlsoWhileDesigning) {
  std::vector<std::pair<Integer, Integer>> moves;
  viewer->OnMouseMove = [&moves](TObject*, TShiftState, Integer x, Integer y) { moves.emplace_back(x, y); };
  SendMessage(viewer->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
  TControlStyle style = viewer->ControlStyle();
  // The style is read, extended and set back whole, so the viewer's other style flags stay.
  style.Include(csDesignInteractive);
  viewer->SetControlStyle(style);
  SendMessage(viewer->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(13, 35));
  // One entry from each mode: the design flag neither swallows the second move nor doubles it.
  EXPECT_EQ(moves, (std::vector<std::pair<Integer, Integer>>{{12, 34}, {13, 35}}));
}

}  // namespace
