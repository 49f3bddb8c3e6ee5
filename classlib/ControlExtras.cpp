// Members of the control classes beyond painting and messages: size
// constraints and automatic sizing, the reading order, the context menu,
// the action-link class and the tab-order list.
#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "classlib/Menus.h"

// ==== TSizeConstraints ========================================================================
void TSizeConstraints::Assign(const TPersistent* Source) {
  if (auto* c = dynamic_cast<const TSizeConstraints*>(Source)) {
    FMinHeight = c->FMinHeight;
    FMaxHeight = c->FMaxHeight;
    FMinWidth = c->FMinWidth;
    FMaxWidth = c->FMaxWidth;
    Change();
    return;
  }
  TPersistent::Assign(Source);
}
void TSizeConstraints::SetMaxHeight(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
void TSizeConstraints::SetMinHeight(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}
void TSizeConstraints::Change() {
  // The control takes the new limits at once.
  if (FControl) FControl->SetBounds(FControl->Left(), FControl->Top(), FControl->Width(), FControl->Height());
  Fire(OnChange, this);
}

// ==== TControl: size ===============================================================================
void TControl::SetConstraints(const TSizeConstraints* Value) { FConstraints->Assign(Value); }

bool TControl::CanResize(Integer&, Integer&) { return true; }

bool TControl::CanAutoSize(Integer&, Integer&) { return true; }

// The size SetBounds really gives: the automatic size while AutoSize is
// on, then within the constraints.
void TControl::ConstrainedResize(Integer& NewWidth, Integer& NewHeight) {
  Integer w = NewWidth, h = NewHeight;
  if (!CanResize(w, h)) {
    w = FWidth;
    h = FHeight;
  }
  if (FAutoSize && !ComponentState().Contains(csLoading)) {
    Integer aw = w, ah = h;
    if (CanAutoSize(aw, ah)) {
      w = aw;
      h = ah;
    }
  }
  if (FConstraints) {
    if (FConstraints->MinWidth() > 0 && w < FConstraints->MinWidth()) w = FConstraints->MinWidth();
    if (FConstraints->MaxWidth() > 0 && w > FConstraints->MaxWidth()) w = FConstraints->MaxWidth();
    if (FConstraints->MinHeight() > 0 && h < FConstraints->MinHeight()) h = FConstraints->MinHeight();
    if (FConstraints->MaxHeight() > 0 && h > FConstraints->MaxHeight()) h = FConstraints->MaxHeight();
  }
  NewWidth = w;
  NewHeight = h;
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

void TControl::AdjustSize() {
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  // SetBounds asks CanAutoSize for the size.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

// A windowed control fits its visible children, keeping its frame.
bool TWinControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  bool any = false;
  Integer right = 0, bottom = 0;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    any = true;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  if (!any) return false;
  TRect client = ClientRect();
  NewWidth = right + FBorderWidth + (FWidth - client.Width());
  NewHeight = bottom + FBorderWidth + (FHeight - client.Height());
  return true;
}

// ==== TControl: reading order =========================================================================
void TControl::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}
void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (Value && FParent) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

// ==== TControl: context menu ============================================================================
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(this);
}

bool TControl::DoContextPopup(const TPoint& MousePos) {
  bool handled = false;
  Fire(OnContextPopup, this, MousePos, handled);
  return handled;
}

// The context menu: OnContextPopup may take it; otherwise the control's
// popup menu opens at the point (from the keyboard, at the control's
// top-left corner) and the message counts as handled.
void TControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  TPoint pt = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  bool fromKeys = pt.x == -1 && pt.y == -1;
  TPoint local = fromKeys ? Point(-1, -1) : ScreenToClient(pt);
  auto alive = FAlive;
  if (DoContextPopup(local)) {
    Message.Result = 1;
    return;
  }
  if (!*alive) return;
  if (FPopupMenu && FPopupMenu->AutoPopup()) {
    SendCancelMode(nullptr);
    FPopupMenu->SetPopupComponent(this);
    if (fromKeys) pt = ClientToScreen(Point(0, 0));
    FPopupMenu->Popup(pt.x, pt.y);
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
}

// A graphic child under the point hears the context menu first.
void TWinControl::WMContextMenu(TMessage& Message) {
  if (Message.Result != 0) return;
  TPoint pt = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (!(pt.x == -1 && pt.y == -1)) {
    TControl* c = ControlAtPos(ScreenToClient(pt), false);
    if (c && !dynamic_cast<TWinControl*>(c)) {
      Message.Result = c->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
      if (Message.Result != 0) return;
    }
  }
  TControl::WMContextMenu(Message);
}

// ==== TControl: actions ===================================================================================
TControl::TControlActionLinkClass TControl::GetActionLinkClass() const {
  return [](TControl* Client) { return std::make_unique<TControlActionLink>(Client); };
}

// ==== TWinControl: tab order and docking ======================================================================
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  for (TWinControl* c : FTabList) {
    List.push_back(c);
    c->GetTabOrderList(List);
  }
}

TControl* TWinControl::DockClients(Integer Index) const {
  if (Index < 0 || Index >= DockClientCount()) return nullptr;
  return FDockClients[static_cast<std::size_t>(Index)];
}
