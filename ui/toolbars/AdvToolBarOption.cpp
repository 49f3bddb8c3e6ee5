// The toolbar's side of its option popup: filling it with the hidden
// controls, placing and showing it, and the option indicator and menu.
#include <algorithm>

#include "classlib/Menus.h"
#include "platform/Metrics.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/OptionSelector.h"

namespace {

// UpdateOptionWindow returns early on this state, so no popup window is created while a form is
// being edited in the designer.
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
// The cast is unchecked, so the list passed in may hold nothing but controls.
TControl* At(const TDbgList* L, Integer i) { return static_cast<TControl*>(L->GetItemsEx(i)); }

// The right edge of the monitor nearest to a screen point (the screen's
// width when there is none).
Integer MonitorRightOf(const TPoint& P) {
  POINT pt{};
  pt.x = P.X;
  pt.y = P.Y;
  if (HMONITOR m = MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST)) {
    MONITORINFO info{};
    // GetMonitorInfo fails unless the structure's size is filled in first, and the screen's width
    // would then be returned instead.
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(m, &info)) return info.rcMonitor.right;
  }
  return Screen->Width();
}

}  // namespace

// The free notification moves along with the pointer: the old menu stops reporting to this toolbar
// before the new one starts. Null is accepted and simply detaches the old menu.
void TAdvCustomToolBar::SetOptionMenu(TPopupMenu* Value) {
  if (FOptionMenu == Value) return;
  if (FOptionMenu) FOptionMenu->RemoveFreeNotification(this);
  FOptionMenu = Value;
  if (FOptionMenu) FOptionMenu->FreeNotification(this);
}

// Builds the window and its panel on first use, then pushes the current menu, texts and colours
// into the panel on each call, so a changed styler or menu takes effect the next time the popup
// opens. At design time FOptionWindow can stay null, which callers must allow for.
void TAdvCustomToolBar::UpdateOptionWindow() {
  if (BeingDesigned(this)) return;
  if (!FOptionWindow) {
    FOptionWindow = CreateObject<TOptionSelectorWindow>(this, 0);
    FOptionWindow->SetPopupParent(this);
    FOptionWindow->SetBorderIcons(TBorderIcons{});
    FOptionWindow->SetBorderStyle(bsNone);
    FOptionWindow->SetFormStyle(fsStayOnTop);
    FOptionWindow->SetVisible(false);
    FOptionWindow->SetBounds(FOptionWindow->Left(), FOptionWindow->Top(), 10, 10);
    FOptionWindow->SetAutoScroll(false);
    // This is the way back from the popup: however the window gets hidden, the toolbar recomputes
    // its hidden controls through OptionWindowHidden.
    FOptionWindow->OnHide = [this](TObject*) { OptionWindowHidden(); };
    FOptionWindow->SetAdvToolBar(this);
    FOptionWindow->FreeNotification(this);
  }
  auto* panel = dynamic_cast<TControlSelectorPanel*>(FOptionWindowPanel);
  if (!panel) {
    panel = CreateObject<TControlSelectorPanel>(FOptionWindow);
    panel->SetParent(FOptionWindow);
    FOptionWindowPanel = panel;
  }
  panel->SetShowAddAndRemoveBtn(FAutoOptionMenu);
  TCustomAdvToolBarStyler* styler = FCurrentToolBarStyler;
  if (auto* advMenu = dynamic_cast<TAdvPopupMenu*>(FOptionMenu); advMenu && styler)
    advMenu->SetMenuStyler(styler->CurrentAdvMenuStyler());
  panel->SetOptionsMenu(FOptionMenu);
  panel->SetCustomizer(FCustomizer);
  panel->SetTextAutoOptionMenu(FTextAutoOptionMenu);
  panel->SetTextOptionMenu(FTextOptionMenu);
  panel->SetAdvToolBar(this);
  TCustomAdvMenuStyler* menuStyler = styler ? styler->CurrentAdvMenuStyler() : nullptr;
  if (FMenu && menuStyler) {
    // A menu bar's hidden items look like its bar items.
    TRootItem* root = menuStyler->RootItem();
    panel->SetItemColorHot(root->GetHoverColor(0));
    panel->SetItemColorHotTo(root->GetHoverColor(1));
    panel->SetItemColorDown(root->GetSelectedColor(0));
    panel->SetItemColorDownTo(root->GetSelectedColor(1));
    panel->SetItemTextColor(root->Font()->Color());
    panel->SetItemTextColorHot(root->HoverTextColor());
    panel->SetItemTextColorDown(root->SelectedTextColor());
  } else if (styler) {
    AdvToolBar::TButtonAppearance* a = styler->ButtonAppearance();
    panel->SetItemColorHot(a->ColorHot());
    panel->SetItemColorHotTo(a->ColorHotTo());
    panel->SetItemColorDown(a->ColorDown());
    panel->SetItemColorDownTo(a->ColorDownTo());
    panel->SetItemTextColor(a->CaptionTextColor());
    panel->SetItemTextColorHot(a->CaptionTextColorHot());
    panel->SetItemTextColorDown(a->CaptionTextColorDown());
  }
  FOptionWindow->SetOptionsPanel(panel);
  // The list is emptied before refilling, so entries from an earlier opening do not mix with the
  // present set.
  panel->ClearControls();
  // The hidden controls move into the panel and stay registered here; a
  // separator between two hidden groups becomes a break of the panel's own.
  const Integer hiddenCount = FLUHidedControls->Count();
  TAdvToolBarSeparator* pending = nullptr;
  Integer n = 1;
  // Walking by index relies on ReparentKeepingRegistration leaving FATBControls unchanged. With A
  // and B hidden and a visible separator between them, A moves and n becomes 2, the separator
  // waits in pending, and B then gets a copy of it in front.
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    TControl* c = At(FATBControls.get(), i);
    auto* separator = dynamic_cast<TAdvToolBarSeparator*>(c);
    if (separator) pending = separator;
    if (!IsHidden(c)) continue;
    // A hidden separator met before a control has moved would open the panel with a break, so it
    // stays out.
    if (separator && (n == 1 || n == hiddenCount)) continue;
    if (!separator) {
      if (pending && n > 1) panel->AddSeparatorCopy(pending);
      pending = nullptr;
    }
    ReparentKeepingRegistration(c, panel);
    panel->AddControl(c);
    ++n;
    if (separator) pending = nullptr;
  }
  // The order matters: the panel takes its size from the flowed controls, and the window then
  // takes its size from the panel.
  panel->ArrangeControls();
  FOptionWindow->SetWindowSize();
}

// The docked point lies in the parent's coordinates, 12 pixels in from the right edge and one
// below the toolbar.
TPoint TAdvCustomToolBar::OptionPopupPoint(bool& Floating) const {
  Floating = FToolBarState == tsFloating;
  if (Floating) return Point(Left() + Width() - (FShowClose ? 40 : 20), Top() + FCaptionHeight - 2);
  return Point(Left() + Width() - 12, Top() + Height() + 1);
}

// With AtPosition the caller's X and Y are taken as screen coordinates without any clamping;
// otherwise both are replaced by a point derived from the toolbar. The content is refreshed first
// because the placement needs the window's final width and height.
void TAdvCustomToolBar::ShowOptionWindow(Integer X, Integer Y, bool AtPosition) {
  UpdateOptionWindow();
  if (!FOptionWindow) return;
  auto* panel = dynamic_cast<TControlSelectorPanel*>(FOptionWindowPanel);
  const Integer w = FOptionWindow->Width(), h = FOptionWindow->Height();
  if (!AtPosition) {
    bool floating = false;
    const TPoint p = OptionPopupPoint(floating);
    TPoint s;
    if (floating)
      s = ClientToScreen(p);
    else if (Parent())
      s = Parent()->ClientToScreen(p);
    else
      s = p;
    if (!floating) {
      const TRect work = Screen->WorkAreaRect();
      // With the work area ending at 1040, a height of 200 and Y at 900, 1102 is too far down, so
      // Y becomes 838 and two pixels stay free.
      if (s.Y + h + 2 > work.Bottom) s.Y = work.Bottom - h - 2;
      const Integer right = MonitorRightOf(s);
      if (s.X + w > right) {
        if (FPosition == daRight)
          s.X = ClientToScreen(Point(Left() - w, Top() + Height() + 1)).X;
        else
          s.X = right - w;
      }
    }
    X = s.X;
    Y = s.Y;
  }
  // An empty popup is not shown, yet the refresh above has already taken place.
  if (!panel || panel->IsEmpty()) return;
  FOptionWindow->SetBounds(X, Y, w, h);
  FOptionWindow->Show();
}

// Hiding fires OnHide, so OptionWindowHidden runs as part of this call.
void TAdvCustomToolBar::HideOptionWindow() {
  if (FOptionWindow && FOptionWindow->Visible()) FOptionWindow->Hide();
}

void TAdvCustomToolBar::OptionWindowHidden() {
  UpdateHiddenControls();
  Invalidate();
}

void TAdvCustomToolBar::OptionIndicatorClick() {
  if (!Parent()) return;
  if (OnOptionClick || FOptionMenu || FCustomizer) {
    bool floating = false;
    const TPoint p = OptionPopupPoint(floating);
    const TPoint s = floating ? ClientToScreen(p) : Parent()->ClientToScreen(p);
    // The handler runs before the window is filled, so changes it makes to the menu or the
    // controls are picked up by ShowOptionWindow.
    if (OnOptionClick) OnOptionClick(this, p, s);
    ShowOptionWindow(0, 0, false);
    // PaintRightHandle reads these flags; left set, the handle would go on looking hot or pressed.
    if (FHotPopupIndicator || FDownPopupIndicator) {
      FHotPopupIndicator = FDownPopupIndicator = false;
      Invalidate();
    }
    return;
  }
  ShowOptionWindow(0, 0, false);
}

// Opens just the menu, without the window of hidden controls. An OnOptionClick handler takes
// precedence, and FOptionMenu is then left for it to deal with.
void TAdvCustomToolBar::PopupOptionMenu() {
  if (!Parent() || FToolBarState == tsFloating) return;
  const TPoint p = Point(Left() + Width() - 12, Top() + Height() + 1);
  const TPoint s = Parent()->ClientToScreen(p);
  if (OnOptionClick)
    OnOptionClick(this, p, s);
  else if (FOptionMenu)
    FOptionMenu->Popup(s.X, s.Y);
}
