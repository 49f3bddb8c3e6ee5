#include "ui/ribbon/AdvToolBarForm.h"

#include "platform/Metrics.h"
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

TAdvToolBarForm::TAdvToolBarForm(TComponent* AOwner) : TForm(AOwner) {
  // Glass needs desktop composition, which this profile never has.
  FIsAeroVista = IsCompositionEnabled() && !ComponentState().Contains(csDesigning);
  if (FIsAeroVista) SetDoubleBuffered(true);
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
  if (!FSubclassAsRibbon || FIsAeroVista || Parent()) return;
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
      // keeps the current state.
      if (Width() < 300) pager->SetHideState(true);
      else if (Width() > 300) pager->SetHideState(false);
    }
  }
  if (FSingleBorder) Invalidate();
  TForm::WMSize(Message);
}

void TAdvToolBarForm::Paint() {
  TForm::Paint();
  if (!FSubclassAsRibbon || !FSingleBorder || ComponentState().Contains(csDesigning)) return;
  TAdvToolBarPager* pager = RibbonChild();
  TColor border = clGray;
  if (pager && pager->CurrentToolBarStyler()) border = pager->CurrentToolBarStyler()->FormBorderColor();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(border);
  if (FThickBorder && WindowState() != wsMaximized) {
    c->Pen()->SetWidth(6);
    c->Rectangle(3, 3, Width() - 2, Height() - 2);
  } else {
    c->Pen()->SetWidth(1);
    c->Rectangle(0, 0, ClientWidth(), ClientHeight());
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
