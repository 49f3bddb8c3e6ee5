#include "ui/ribbon/AdvToolBarForm.h"

#include <algorithm>

#include "platform/Metrics.h"
#include "platform/Window.h"
#include "ui/toolbars/ToolBarModule.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"

// ---- Hint texts --------------------------------------------------------------------

void TPagerHints::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TPagerHints*>(Source);
  if (!s) return;  // anything else is ignored
  FMDICloseBtnHint = s->FMDICloseBtnHint;
  FMDIMinimizeBtnHint = s->FMDIMinimizeBtnHint;
  FMDIMaximizeBtnHint = s->FMDIMaximizeBtnHint;
  FHelpBtnHint = s->FHelpBtnHint;
}

// ---- Form --------------------------------------------------------------------------

namespace {
bool TonesEmpty(const TColorTones& T) {
  return T.Background.BrushColor == clNone && T.Background.BorderColor == clNone &&
         T.Background.TextColor == clNone;
}
}  // namespace

TAdvToolBarForm::TAdvToolBarForm(TComponent* AOwner) : TForm(AOwner) {
  // Glass needs desktop composition, which this profile never has.
  FIsAeroVista = IsCompositionEnabled() && !ComponentState().Contains(csDesigning);
  if (FIsAeroVista) SetDoubleBuffered(true);
  // Flat tones in force for the program are taken by every new ribbon form.
  if (!TonesEmpty(MetroTones()) && !FOffice2013) SetColorTones(MetroTones());
}

TAdvToolBarForm::TAdvToolBarForm(TComponent* AOwner, Integer) : TAdvToolBarForm(AOwner) { FBorderWidth = 0; }

void TAdvToolBarForm::Loaded() {
  TForm::Loaded();
  // An activation while loading came before the form was complete: its
  // OnActivate is given now.
  if (FActivated) Fire(OnActivate, this);
  FActivated = false;
  // Tones asked for while loading are applied once the form is complete,
  // by a message to its window, made now when it does not exist yet: until
  // that message has come, every later SetColorTones only keeps the tones.
  if (FDoSetMetro) PostMessage(Handle(), ToolBarMessages().WM_TBSETMETRO, 1, 0);
}

void TAdvToolBarForm::WndProc(TMessage& Message) {
  const auto& msgs = ToolBarMessages();
  if (FSubclassAsRibbon && Message.Msg != 0) {
    if (Message.Msg == msgs.WM_TBSETMETRO) {
      FDoSetMetro = false;
      SetColorTones(MetroTones());
    } else if (Message.Msg == msgs.WM_TBSETOFFICE2013) {
      FDoSetMetro = false;
      SetColorTones(Office2013Tones());
    }
  }
  TForm::WndProc(Message);
}

void TAdvToolBarForm::SetColorTones(TColorTones ATones) {
  if (FItonesBeingSet) return;
  FOffice2013 = false;
  MetroTones() = ATones;
  FBorderClr = FSizeGripColor = ATones.Selected.BrushColor;
  if (ComponentState().Contains(csLoading) || FDoSetMetro) {
    FDoSetMetro = true;
    return;
  }
  FItonesBeingSet = true;
  EnterTonesMode();
  if (TAdvToolBarPager* pager = RibbonChild()) pager->SetColorTones(ATones);
  FItonesBeingSet = false;
  Invalidate();
  // Entering the tones may have minimised and restored the application;
  // a form the user has worked in comes back on top.
  if (FActivated && HandleAllocated() && Visible()) BringWindowToTop(Handle());
}

void TAdvToolBarForm::SetOffice2013Tones(const TColorTones& ATones, TColor BorderColor) {
  if (FItonesBeingSet) return;
  MetroTones() = ATones;
  FItonesBeingSet = true;
  EnterTonesMode();
  FItonesBeingSet = false;
  FThickBorder = false;
  FBorderClr = BorderColor;
  FBorderWidth = 1;
  FOffice2013 = true;
  Invalidate();
}

void TAdvToolBarForm::EnterTonesMode() {
  if (FItones) return;
  FItones = true;
  // The new border recreates the window, which comes back in its normal
  // size: the states are taken first and given back at the end.
  const TWindowState ownState = WindowState();
  TCustomForm* main = Visible() ? Application->MainForm() : nullptr;
  const TWindowState mainState = main ? main->WindowState() : wsNormal;
  FOldAeroVista = FIsAeroVista;
  FIsAeroVista = false;
  FOldBorderWidth = BorderWidth();
  SetBorderWidth(0);
  FOldBorderStyle = BorderStyle();
  SetBorderStyle(bsNone);
  FOldCtl3D = Ctl3D();
  SetCtl3D(false);
  // A shown window takes its new frame once the application has been
  // minimised and restored; an application the user has minimised is not
  // brought back by this.
  if (main && mainState != wsMinimized) {
    Application->Minimize();
    Application->Restore();
    KeepMaximized(main, mainState);
  }
  KeepMaximized(this, ownState);
  Realign();
  Invalidate();
}

void TAdvToolBarForm::KeepMaximized(TCustomForm* Form, TWindowState Before) {
  if (Before == wsMaximized && Form->WindowState() != wsMaximized) Form->SetWindowState(wsMaximized);
}

void TAdvToolBarForm::LeaveTonesMode() {
  if (!FItones) return;
  const TWindowState ownState = WindowState();
  FItones = false;
  FOffice2013 = false;
  FIsAeroVista = FOldAeroVista;
  SetBorderWidth(FOldBorderWidth);
  SetBorderStyle(FOldBorderStyle);
  SetCtl3D(FOldCtl3D);
  ApplyBorderStyle();
  KeepMaximized(this, ownState);
  Realign();
  Resize();
  Invalidate();
  // The new frame is drawn in the active look once the window has seen
  // itself deactivated and activated again. Only the active form does so:
  // activating another would take the focus from the window the user is in.
  if (HandleAllocated() && Active()) {
    PostMessage(Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessage(Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  }
}

void TAdvToolBarForm::UpdateShadowZOrder() {
  if (!FItones || FNoDropShadow || ComponentState().Contains(csDesigning) || !Visible() || !HandleAllocated()) return;
  // The platform draws window shadows itself and has no shadow window of
  // its own to keep in order: none is ever found.
  if (!FSysShadowHandle) return;
  SetWindowPos(FSysShadowHandle, Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TAdvToolBarForm::ApplyBorderStyle() {
  if (FIsAeroVista) SetBorderStyle(bsSizeable);
  else if (FSingleBorder) SetBorderStyle(bsNone);
}

void TAdvToolBarForm::SetSingleBorder(bool Value) {
  FSingleBorder = Value;
  ApplyBorderStyle();
}

void TAdvToolBarForm::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  Invalidate();
  SetWidth(Width() - 1);
  SetWidth(Width() + 1);
  Realign();
}

void TAdvToolBarForm::SetSizeGripColor(TColor Value) {
  if (FSizeGripColor == Value) return;
  FSizeGripColor = Value;
  Invalidate();
}

void TAdvToolBarForm::SetAutoScale(bool Value) {
  if (FAutoScale == Value) return;
  FAutoScale = Value;
  const TComponentState state = ComponentState();
  if (!Value || state.Contains(csDesigning) || state.Contains(csLoading) || state.Contains(csReading)) return;
  SetScaled(false);
  // Forms are defined at 96 pixels per inch.
  const Integer screen = Screen ? Screen->PixelsPerInch() : 96, own = 96;
  if (screen != own) ChangeScale(screen, own);
}

void TAdvToolBarForm::InitDockPanelAndRibbon(TWinControl* ADockPanel, TWinControl* ARibbon) {
  SwitchFromDockPanelToRibbon(ADockPanel, ARibbon);
  Application->ProcessMessages();
  SwitchFromRibbonToDockPanel(ARibbon, ADockPanel);
}

void TAdvToolBarForm::InitRibbonAndDockPanel(TWinControl* ARibbon, TWinControl* ADockPanel) {
  SwitchFromDockPanelToRibbon(ADockPanel, ARibbon);
  Application->ProcessMessages();
}

void TAdvToolBarForm::AdjustClientRect(TRect& Rect) {
  TForm::AdjustClientRect(Rect);
  if (!FSubclassAsRibbon) return;
  if (FItones) {
    // The tones border and the size grip below the client.
    Rect.Left += 2;
    Rect.Right -= 2;
    Rect.Bottom -= 2;
    if (FSizeGrip) Rect.Bottom -= 14;
  } else if (UsesSingleBorder()) {
    // Children stand inside the border the form draws itself.
    const Integer inset = FThickBorder && WindowState() != wsMaximized ? 6 : 1;
    Rect.Left += inset;
    Rect.Top += inset;
    Rect.Right -= inset;
    Rect.Bottom -= inset;
  }
}

void TAdvToolBarForm::WMNCLButtonDown(TMessage& Message) {
  // A maximised window is dragged off its place by its caption.
  if (WindowState() == wsMaximized && BorderIcons().Contains(biSystemMenu) && Message.WParam == HTCAPTION) {
    ReleaseCapture();
    Perform(WM_SYSCOMMAND, 0xF012, 0);
  }
  TForm::WMNCLButtonDown(Message);
}

void TAdvToolBarForm::WMActivate(TMessage& Message) {
  if (LOWORD(Message.WParam) != WA_INACTIVE) FActivated = true;
  TForm::WMActivate(Message);
  if (FItones) {
    UpdateShadowZOrder();
    Invalidate();
  }
}

void TAdvToolBarForm::WMWindowPosChanged(TMessage& Message) {
  TForm::WMWindowPosChanged(Message);
  UpdateShadowZOrder();
}

void TAdvToolBarForm::WMNCActivate(TMessage& Message) {
  TForm::WMNCActivate(Message);
  UpdateShadowZOrder();
}

void TAdvToolBarForm::Activate() {
  FActivated = true;
  // While loading the handler may not be in place yet: Loaded gives the
  // OnActivate of such an activation.
  if (!ComponentState().Contains(csLoading)) TForm::Activate();
  UpdateShadowZOrder();
}

void TAdvToolBarForm::SetSubclassAsRibbon(bool Value) {
  FSubclassAsRibbon = Value;
  if (!Value) FIsAeroVista = false;
  if (HandleAllocated()) RecreateWnd();
  SetWidth(Width() + 1);
  SetWidth(Width() - 1);
}

void TAdvToolBarForm::SetThickBorder(bool Value) {
  if (FThickBorder == Value) return;
  FThickBorder = Value;
  Invalidate();
}

TAdvToolBarPager* TAdvToolBarForm::RibbonChild() const {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Controls(i))) return pager;
  return nullptr;
}

void TAdvToolBarForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // A single border is drawn by the form on a window without a frame.
  if (!FSubclassAsRibbon || FIsAeroVista || Parent() || UsesSingleBorder()) return;
  // The ribbon draws the caption: the window keeps its system menu but
  // loses the system caption and frame.
  Params.Style &= ~(WS_CAPTION | WS_THICKFRAME);
  Params.Style |= WS_POPUP | WS_SYSMENU;
  if (BorderIcons().Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
  if (BorderIcons().Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
  if (!FNoDropShadow && !ComponentState().Contains(csDesigning)) Params.WindowClassStyle |= CS_DROPSHADOW;
}

LRESULT TAdvToolBarForm::BorderHitTest(Integer X, Integer Y, LRESULT Inherited) const {
  if (!FSubclassAsRibbon || ComponentState().Contains(csDesigning) || WindowState() != wsNormal) return Inherited;
  const Integer w = Width(), h = Height();
  LRESULT hit = Inherited;
  // Later tests override earlier ones: edges, then the corner squares.
  if (Y < 3) hit = HTTOP;
  if (X < 3) hit = HTLEFT;
  if (X > w - 12) hit = HTRIGHT;
  if (Y > h - 12) hit = HTBOTTOM;
  if (X > w - 20 && Y > h - 20) hit = HTBOTTOMRIGHT;
  if (X < 20 && Y < 20) hit = HTTOPLEFT;
  if (X > w - 20 && Y < 20) hit = HTTOPRIGHT;
  if (X < 20 && Y > h - 20) hit = HTBOTTOMLEFT;
  return hit;
}

void TAdvToolBarForm::WMNCHitTest(TMessage& Message) {
  TForm::WMNCHitTest(Message);
  const TPoint p = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  Message.Result = BorderHitTest(p.X, p.Y, Message.Result);
}

void TAdvToolBarForm::WMGetMinMaxInfo(TMessage& Message) {
  TForm::WMGetMinMaxInfo(Message);
  if (!FSubclassAsRibbon || ComponentState().Contains(csDesigning) || FIsAeroVista || !HandleAllocated()) return;
  auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
  if (!info) return;
  MONITORINFO mi;
  if (!GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), &mi)) return;
  // Maximised, the frameless window covers the work area of its monitor,
  // never the task bar.
  const RECT& w = mi.rcWork;
  info->ptMaxPosition = POINT{w.left - mi.rcMonitor.left, w.top - mi.rcMonitor.top};
  info->ptMaxSize = POINT{w.right - w.left, w.bottom - w.top};
  if (info->ptMaxTrackSize.x < info->ptMaxSize.x) info->ptMaxTrackSize.x = info->ptMaxSize.x;
  if (info->ptMaxTrackSize.y < info->ptMaxSize.y) info->ptMaxTrackSize.y = info->ptMaxSize.y;
}

void TAdvToolBarForm::WMSize(TMessage& Message) {
  if (!ComponentState().Contains(csDesigning)) {
    if (TAdvToolBarPager* pager = RibbonChild()) {
      // Below 300 pixels only the caption of the ribbon stays; exactly 300
      // keeps the current state. Sized by the window system, the form
      // learns its new width from this message: taken before, the width it
      // had decided, one resize late.
      UpdateBounds();
      if (Width() < 300) pager->SetHideState(true);
      else if (Width() > 300) pager->SetHideState(false);
    }
  }
  UpdateShadowZOrder();
  if (UsesSingleBorder() || FItones) Invalidate();
  TForm::WMSize(Message);
}

void TAdvToolBarForm::Paint() {
  TForm::Paint();
  if (!FSubclassAsRibbon || ComponentState().Contains(csDesigning)) return;
  TAdvToolBarPager* pager = RibbonChild();
  TColor border = clGray;
  if (pager && pager->CurrentToolBarStyler()) border = pager->CurrentToolBarStyler()->FormBorderColor();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  const bool maximized = WindowState() == wsMaximized;
  if (BorderStyle() != bsNone && maximized) {
    // A maximised window filling its work area is outlined just inside
    // the part of the frame that lies off the screen.
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(border);
    c->Rectangle(0, 0, Width() - 6, Height() - 6);
  }
  if (UsesSingleBorder() || FItones) {
    c->Pen()->SetColor(FItones ? FBorderClr : border);
    if (FThickBorder && !maximized) {
      c->Pen()->SetWidth(6);
      c->Rectangle(3, 3, Width() - 2, Height() - 2);
    } else if (FItones) {
      c->Pen()->SetWidth(std::max<Integer>(1, FBorderWidth));
      c->Rectangle(1, 0, Width(), Height());
    } else {
      c->Pen()->SetWidth(1);
      c->Rectangle(0, 0, ClientWidth(), ClientHeight());
    }
    c->Pen()->SetWidth(1);
  }
  DrawSizeGrip();
}

void TAdvToolBarForm::DrawSizeGrip() {
  if (!FItones || !FSizeGrip || WindowState() == wsMaximized || ComponentState().Contains(csDesigning)) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(FSizeGripColor);
  // Rows of 2 x 2 squares, 3 pixels apart: 4 at the bottom ending 3 pixels
  // inside the corner, then 3, 2 and 1 above, right-aligned.
  const Integer right = ClientWidth() - 3, bottom = ClientHeight() - 3;
  for (Integer row = 0; row < 4; ++row)
    for (Integer k = 0; k < 4 - row; ++k) {
      const Integer x = right - 2 - 3 * k, y = bottom - 2 - 3 * row;
      c->FillRect(Rect(x, y, x + 2, y + 2));
    }
}

void TAdvToolBarForm::SwitchFromDockPanelToRibbon(TWinControl* ADockPanel, TWinControl* ARibbon) {
  if (ADockPanel) ADockPanel->SetParent(dynamic_cast<TWinControl*>(ADockPanel->Owner()));
  FDoNotSizeWindow = false;
  if (ARibbon) ARibbon->SetParent(this);
  SetSubclassAsRibbon(true);
  if (ARibbon) ARibbon->Update();
}

void TAdvToolBarForm::SwitchFromRibbonToDockPanel(TWinControl* ARibbon, TWinControl* ADockPanel) {
  if (ARibbon) ARibbon->SetParent(dynamic_cast<TWinControl*>(ARibbon->Owner()));
  FDoNotSizeWindow = true;
  SetSubclassAsRibbon(false);
  if (ADockPanel) ADockPanel->SetParent(this);
}
