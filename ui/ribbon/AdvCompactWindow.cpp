/*
 * Runs a small arrow button that repeats its click while held, and a borderless popup that shows a
 * toolbar and hides after losing activation. The button's mouse handlers set hover and press
 * flags, and Paint picks its colours from them; a timer started in MouseDown and stopped in
 * MouseUp clicks in between. In the popup, WMActivate starts a timer on deactivation, whose tick
 * hides the window, and CMVisibleChanged then leads to Hidden. The toolbar must be set before
 * SetWindowSize has an effect. A maker function for the popup is installed during static
 * initialisation.
 */
#include "ui/ribbon/AdvCompactWindow.h"

#include "classlib/ExtCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"

// ---- Scroll button -------------------------------------------------------------

TAdvPageScrollButton::TAdvPageScrollButton(TComponent* AOwner)
    : TCustomControl(AOwner), FAppearance(std::make_unique<TGlowButtonAppearance>()) {
  SetBounds(0, 0, 23, 22);
  TControlStyle style = ControlStyle();
  style.Include(csCaptureMouse);
  style.Include(csDoubleClicks);
  SetControlStyle(style);
  SetParentFont(true);
  Font()->SetName(u"Tahoma");
  SetShowHint(false);
  // The callback captures this, so any change to a colour in the appearance repaints the button;
  // the destructor clears it again.
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
}

TAdvPageScrollButton::~TAdvPageScrollButton() { FAppearance->OnChange = nullptr; }

void TAdvPageScrollButton::SetScrollArrow(TScrollArrow Value) {
  FScrollArrow = Value;
  Invalidate();
}

void TAdvPageScrollButton::CMMouseEnter(TMessage& Message) {
  TCustomControl::CMMouseEnter(Message);
  // The flag drops repeated enter messages, so OnMouseEnter fires once per visit until
  // CMMouseLeave clears it.
  if (ComponentState().Contains(csDesigning) || FMouseEnter) return;
  FMouseEnter = true;
  if (Enabled()) Invalidate();
  if (OnMouseEnter) OnMouseEnter(this);
}

void TAdvPageScrollButton::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  if (ComponentState().Contains(csDesigning) || !FMouseEnter) return;
  FMouseEnter = false;
  if (Enabled()) Invalidate();
  if (OnMouseLeave) OnMouseLeave(this);
}

void TAdvPageScrollButton::WMEraseBkgnd(TMessage& Message) {
  Message.Result = 1;
  TCustomControl::WMEraseBkgnd(Message);
}

void TAdvPageScrollButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || ComponentState().Contains(csDesigning)) return;
  if (FRepeatClick) {
    // The timer is made on the first press, owned by the button and reused for later presses.
    if (!FRepeatTimer) FRepeatTimer = CreateObject<TTimer>(this);
    FRepeatTimer->SetOnTimer([this](TObject* s) { RepeatTimerTick(s); });
    // Needed on each press, because the first tick of the previous hold left the interval at the
    // shorter repeat pause.
    FRepeatTimer->SetInterval(FInitRepeatPause);
    FRepeatTimer->SetEnabled(true);
  }
  FMouseDown = true;
  Invalidate();
}

void TAdvPageScrollButton::RepeatTimerTick(TObject*) {
  if (!FRepeatTimer) return;
  // The first tick switches from the initial pause to the repeat pause. With 400 and 100, a hold
  // of 650 ms clicks at about 400, 500 and 600 ms, and MouseUp adds a fourth click.
  FRepeatTimer->SetInterval(FRepeatPause);
  if (FMouseDown && MouseCapture()) {
    try {
      Click();
    } catch (...) {
      // Stops the timer before passing the exception on, so a failing click handler does not raise
      // its error again at every tick.
      FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

void TAdvPageScrollButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (ComponentState().Contains(csDesigning)) return;
  Invalidate();
  FMouseDown = false;
  // The press flag and the timer are cleared before the final click, so a handler that runs its
  // own message loop gets no repeat ticks meanwhile.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  if (Enabled()) Click();
}

void TAdvPageScrollButton::Paint() {
  TCanvas* c = Canvas();
  const TGlowButtonAppearance* a = FAppearance.get();
  TColor border, col, colTo, mir, mirTo;
  TGDIPGradient grad, gradMirror;
  // The states are tested by priority: disabled wins over pressed, pressed over hot, and hot over
  // normal.
  if (!Enabled()) {
    border = a->BorderColorDisabled();
    col = a->ColorDisabled();
    colTo = a->ColorDisabledTo();
    mir = a->ColorMirrorDisabled();
    mirTo = a->ColorMirrorDisabledTo();
    grad = a->GradientDisabled();
    gradMirror = a->GradientMirrorDisabled();
  } else if (FMouseDown) {
    border = FButtonPosition == bpStandalone ? a->BorderColorDown() : a->BorderColor();
    col = a->ColorDown();
    colTo = a->ColorDownTo();
    mir = a->ColorMirrorDown();
    mirTo = a->ColorMirrorDownTo();
    grad = a->GradientDown();
    gradMirror = a->GradientMirrorDown();
  } else if (FMouseEnter) {
    border = a->BorderColorHot();
    col = a->ColorHot();
    colTo = a->ColorHotTo();
    mir = a->ColorMirrorHot();
    mirTo = a->ColorMirrorHotTo();
    grad = a->GradientHot();
    gradMirror = a->GradientMirrorHot();
  } else {
    border = a->BorderColor();
    col = a->Color();
    colTo = a->ColorTo();
    mir = a->ColorMirror();
    mirTo = a->ColorMirrorTo();
    grad = a->Gradient();
    gradMirror = a->GradientMirror();
  }
  const bool transparent = FTransparent && !FMouseEnter && !FMouseDown;
  // A transparent button shows its parent's face wherever it is not hot.
  if (FTransparent && !FMouseEnter && Parent()) {
    if (!PaintParentBackground(this, c->Handle(), ClientRect())) return;
    // The parent was painted through the raw handle, so the canvas must select its own pen, brush
    // and font afresh before drawing on.
    c->Refresh();
  }
  Integer shape = Integer(FButtonPosition);
  bool rounded = true;
  if (GetGlassFlag()) {
    shape = Integer(bpStandalone);
    rounded = false;
  }
  DrawVistaButtonFace(c, ClientRect(), col, colTo, mir, mirTo, border, grad, gradMirror, transparent, true, shape,
                      FMouseEnter, rounded);

  // The arrow, in a colour halfway between black and the border.
  c->Pen()->SetColor(BlendColors(clBlack, border == clNone ? clBlack : border, 50));
  // The arrow is built from columns of 1, 3 and 5 pixels. At 23 by 22 the centre is (11, 11), so a
  // left arrow has its tip at (10, 11), then y 10 to 12 at x 11 and y 9 to 13 at x 12. LineTo
  // leaves out its end point, hence the extra 1 in the lower ends.
  const Integer cx = Width() / 2, cy = Height() / 2;
  auto line = [c](Integer x1, Integer y1, Integer x2, Integer y2) {
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
  };
  if (FScrollArrow == saLeft) {
    c->SetPixels(cx - 1, cy, c->Pen()->Color());
    line(cx, cy - 1, cx, cy + 2);
    line(cx + 1, cy - 2, cx + 1, cy + 3);
  } else if (FScrollArrow == saRight) {
    line(cx - 1, cy - 2, cx - 1, cy + 3);
    line(cx, cy - 1, cx, cy + 2);
    c->SetPixels(cx + 1, cy, c->Pen()->Color());
  }
  // The outer corners of a row show the parent behind them.
  if (Parent() && !(FTransparent && !FMouseEnter) && FButtonPosition != bpMiddle) {
    const Integer w = Width(), h = Height();
    const bool left = FButtonPosition == bpStandalone || FButtonPosition == bpLeft;
    const bool right = FButtonPosition == bpStandalone || FButtonPosition == bpRight;
    for (const TPoint& p : {Point(0, 0), Point(w - 1, 0), Point(0, h - 1), Point(w - 1, h - 1)}) {
      // Only corners on an outer side are restored: a bpLeft button of 23 by 22 repaints (0, 0)
      // and (0, 21) and skips the two at x 22.
      if ((p.X == 0 && !left) || (p.X != 0 && !right)) continue;
      if (!PaintParentBackground(this, c->Handle(), Rect(p.X, p.Y, p.X + 1, p.Y + 1))) return;
    }
    c->Refresh();
  }
}

// ---- Compact popup -------------------------------------------------------------

TCompactWindow::TCompactWindow(TComponent* AOwner, Integer) : TCustomForm(AOwner), FOwner(AOwner) {
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{});
  SetFormStyle(fsStayOnTop);
  SetVisible(false);
  FHideTimer = CreateObject<TTimer>(this);
  FHideTimer->SetEnabled(false);
  // The timer puts off hiding until the activation message has been handled, rather than hiding
  // the window from inside it.
  FHideTimer->SetInterval(1);
  FHideTimer->SetOnTimer([this](TObject* s) { HideTimerTick(s); });
}

TCompactWindow::~TCompactWindow() = default;

void TCompactWindow::CMVisibleChanged(TMessage& Message) {
  // A form with a parent control does not run the form's hide step; the
  // popup's own runs here.
  TCustomForm::CMVisibleChanged(Message);
  // Runs for every way of hiding the popup, not just the timer, but not during destruction, when
  // the linked controls may be going away too.
  if (!Visible() && !ComponentState().Contains(csDestroying)) Hidden();
}

void TCompactWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  // A top-level popup even though the compact toolbar parents it.
  Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
  // The shadow is a window class style, not a window style, so it goes into a different field.
  Params.WindowClassStyle |= CS_DROPSHADOW;
}

void TCompactWindow::SetWindowSize() {
  if (!FAdvToolBar) return;
  // Keeps the position and leaves a one-pixel frame in the window's colour: a toolbar of 200 by 90
  // gives a window of 202 by 92.
  SetBounds(Left(), Top(), FAdvToolBar->Width() + 2, FAdvToolBar->Height() + 2);
  FAdvToolBar->SetBounds(1, 1, FAdvToolBar->Width(), FAdvToolBar->Height());
  if (TCustomAdvToolBarStyler* s = FAdvToolBar->CurrentToolBarStyler()) SetColor(s->Color()->Color());
}

void TCompactWindow::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  // The system owns the region after this call, so it must not be deleted here. It does not follow
  // the window's size, so call this again after a resize.
  SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, ClientWidth(), ClientHeight(), 4, 4), true);
}

void TCompactWindow::Paint() {
  TCustomForm::Paint();
  TCanvas* c = Canvas();
  if (!c) return;
  c->Brush()->SetColor(Color());
  c->Pen()->SetColor(Color());
  const TRect r = ClientRect();
  // Drawn 4 pixels beyond each edge, so the outline falls outside and only the fill shows.
  c->Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
}

void TCompactWindow::Hidden() {
  if (FDropDownButton) FDropDownButton->SetDown(false);
  if (FAdvToolBar) FAdvToolBar->PostCompactWindowHide();
}

void TCompactWindow::WMActivate(TMessage& Message) {
  TCustomForm::WMActivate(Message);
  if (!Visible()) {
    if (FAdvToolBar && FAdvToolBar->SelfClone() && FAdvToolBar->SelfClone()->Visible() && FAdvToolBar->CanFocus())
      FAdvToolBar->SetFocus();
    return;
  }
  // The low word holds the activation state; the high word tells whether the window is minimised.
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (!FAdvToolBar) return;
    if (FAdvToolBar->Visible() && FAdvToolBar->CanFocus()) FAdvToolBar->SetFocus();
    // The popup and the key tips of its buttons are all stay-on-top windows,
    // and the window manager raises the popup it activates over the others
    // of that layer: shown before the activation came through, the key tips
    // would stand hidden behind the popup. They go back on top of it.
    if (FAdvToolBar->CompactShortCutHintShowing()) FAdvToolBar->ShowShortCutHints();
    // The main window keeps its active caption while the popup is up.
    if (auto* owner = dynamic_cast<TWinControl*>(FOwner); owner && owner->HandleAllocated()) {
      HWND top = owner->Handle();
      while (::GetParent(top)) top = ::GetParent(top);
      // This only draws the caption as active; activation itself stays with the popup.
      SendMessage(top, WM_NCACTIVATE, 1, 0);
    }
    return;
  }
  // CloseQuery is asked first, so it runs even when FHideOnDeActivate is off.
  if (!CloseQuery() || !FHideOnDeActivate) return;
  // A dropped-down button of the toolbar keeps the popup open although activation has moved away.
  if (FAdvToolBar && FAdvToolBar->Visible() && FAdvToolBar->HasDroppedDownButton()) return;
  FHideTimer->SetEnabled(true);
}

void TCompactWindow::HideTimerTick(TObject*) {
  // Hidden has already run when this returns, through CMVisibleChanged; disabling the timer next
  // makes it fire once per deactivation.
  Hide();
  FHideTimer->SetEnabled(false);
  if (!FAdvToolBar) return;
  FAdvToolBar->HideShortCutHints();
  FAdvToolBar->CompactWindowHidden();
}

void TCompactWindow::WMNCHitTest(TMessage& Message) {
  TCustomForm::WMNCHitTest(Message);
  // The message carries signed screen coordinates, which can be negative on a monitor left of or
  // above the primary one.
  const TPoint p = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  // The last 9 pixels both ways act as a sizing corner: at a width of 200, x from 191 to 199
  // counts.
  if (p.X > Width() - 10 && p.Y > Height() - 10) Message.Result = HTBOTTOMRIGHT;
}

namespace {
TWinControl* MakeCompactWindow(TAdvCustomToolBar* ToolBar) {
  auto* w = CreateObject<TCompactWindow>(ToolBar, 0);
  // The toolbar is both owner, which frees the window, and parent; CreateParams still makes it a
  // top-level popup.
  w->SetParent(ToolBar);
  w->SetVisible(false);
  return w;
}
// The constant exists only so that its initialiser installs the maker before any toolbar asks for
// a popup at run time.
const bool compactWindowMakerInstalled = [] {
  InstallCompactWindowMaker();
  return true;
}();
}  // namespace

void InstallCompactWindowMaker() { CompactWindowMaker = MakeCompactWindow; }
