/*
 * Lays out a set of controls in rows on a panel and shows that panel in a borderless popup window.
 * Controls are added to the panel first, then arranged, which sizes the panel; the window copies
 * that size afterwards. Losing activation hides the window, and the visibility change in turn
 * fires OnHide for whoever opened it. The panel lists its controls without owning them and relies
 * on free notifications to forget destroyed ones.
 */
#include "ui/toolbars/AdvToolBarOptionSelector.h"

#include <algorithm>

TControlSelectorPanel::TControlSelectorPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  SetControlStyle(style);
  SetBounds(0, 0, 20, 20);
}

void TControlSelectorPanel::AddControl(TControl* AControl) {
  if (!AControl) return;
  if (AControl->Parent() != this) AControl->SetParent(this);
  if (std::find(FControlList.begin(), FControlList.end(), AControl) == FControlList.end()) {
    FControlList.push_back(AControl);
    AControl->FreeNotification(this);
  }
}

// The control keeps the panel as its parent; only the listing ends.
void TControlSelectorPanel::RemoveControl(TControl* AControl) {
  auto it = std::find(FControlList.begin(), FControlList.end(), AControl);
  if (it == FControlList.end()) return;
  FControlList.erase(it);
  ArrangeControls();
}

void TControlSelectorPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove)
    FControlList.erase(std::remove(FControlList.begin(), FControlList.end(), static_cast<TControl*>(
                                                                                 dynamic_cast<TControl*>(AComponent))),
                       FControlList.end());
}

// With a limit of 300 and three controls 100 wide and 22 high, the third would reach 306, so it
// starts a second row at y 25 and the panel becomes 206 by 50. An empty list gives 6 by 6.
void TControlSelectorPanel::ArrangeControls() {
  const Integer margin = 3;
  Integer x = margin, y = margin, rowHeight = 0, width = 2 * margin;
  for (TControl* c : FControlList) {
    if (!c->Visible()) continue;
    // The first test keeps a control wider than the limit from leaving an empty row above it.
    if (x > margin && x + c->Width() + margin > FMaxRowWidth) {
      x = margin;
      y += rowHeight;
      rowHeight = 0;
    }
    c->SetBounds(x, y, c->Width(), c->Height());
    x += c->Width();
    rowHeight = std::max(rowHeight, c->Height());
    width = std::max(width, x + margin);
  }
  SetBounds(Left(), Top(), width, y + rowHeight + margin);
}

void TControlSelectorPanel::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(Color());
  c->FillRect(ClientRect());
  // A clear brush lets Rectangle draw the frame without covering the fill.
  c->Brush()->SetStyle(bsClear);
  c->Pen()->SetColor(FWindowBorderColor);
  c->Rectangle(0, 0, Width(), Height());
}

TOptionSelectorWindow::TOptionSelectorWindow(TComponent* AOwner, Integer) : TCustomForm(AOwner) {
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{});
  SetFormStyle(fsStayOnTop);
  SetAutoScroll(false);
  SetVisible(false);
  SetBounds(0, 0, 10, 10);
}

void TOptionSelectorWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  // A popup of its own even when a control parents it.
  Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
}

void TOptionSelectorWindow::SetWindowSize() {
  if (!FOptionsPanel) return;
  FOptionsPanel->SetBounds(0, 0, FOptionsPanel->Width(), FOptionsPanel->Height());
  SetBounds(Left(), Top(), FOptionsPanel->Width(), FOptionsPanel->Height());
}

void TOptionSelectorWindow::WMActivate(TMessage& Message) {
  TCustomForm::WMActivate(Message);
  // The low word carries the activation state; the high word tells whether the window is
  // minimized.
  if (LOWORD(Message.WParam) == WA_INACTIVE && FHideOnDeActivate && Visible()) Hide();
}

void TOptionSelectorWindow::CMVisibleChanged(TMessage& Message) {
  // A form with a parent control does not run the form's hide step.
  TCustomForm::CMVisibleChanged(Message);
  if (!Visible() && OnHide) OnHide(this);
}
