// Moving a toolbar by its grip: the drag loop within and between dock panels,
// tearing off into a floating window and docking again, the orientation a
// dock panel gives, and the floating window's hide-with-the-form timer.
#include <algorithm>

#include "classlib/Forms.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {
// Drags a toolbar with a message loop of its own and works out the sizes it needs when docked or
// floating. BeginDrag collects the dock panels that would take the toolbar, then passes mouse
// moves to DragStep, which shifts the toolbar in its panel, hands it to another panel through
// SetParent or has FloatToolBar put it in a window; EndDrag drops the list. Row wrapping and
// FSizeAtDock give the floating window its size. FLastDock ties a floating toolbar to its form,
// for the timer that hides the window with the form, and to the panel it returns to on closing.
bool IsSeparatorControl(const TComponent* C) { return dynamic_cast<const TAdvToolBarSeparator*>(C) != nullptr; }
// The right and bottom edges lie outside: with Left 0 and Right 10, X = 9 is inside and X = 10 is
// not.
bool Inside(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
constexpr UINT_PTR FloatingTimerId = 500;

// The form edge a dock panel stands against.
TDockAlign SideOf(const TWinControl* Panel) {
  switch (Panel->Align()) {
    case alLeft: return daLeft;
    case alRight: return daRight;
    case alBottom: return daBottom;
    // alTop and every remaining alignment, alNone included, count as the top edge.
    default: return daTop;
  }
}

TPoint CursorPoint() {
  POINT c{};
  GetCursorPos(&c);
  return Point(c.x, c.y);
}
}  // namespace

// ---- Lengths and orientation -----------------------------------------------------

Integer TAdvCustomToolBar::FullLength() const {
  // A floating toolbar lays its controls out in rows, so their widths count even when Horizontal()
  // is false.
  const bool alongWidth = Horizontal() || FToolBarState == tsFloating;
  Integer n = GripOffset();
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (c->Visible()) n += alongWidth ? c->Width() : c->Height();
  }
  return std::max(n + HandleLength(), FMinLength);
}

// ---- Floating rows ---------------------------------------------------------------

Integer TAdvCustomToolBar::MaxFloatingRows() const {
  // Wraps all controls, hidden ones too, at the narrowest usable width and counts the rows. Three
  // controls of width 23 with a small FMinLength give L = 25; each fills its row exactly, so rows
  // runs up to 4 and the clamp at the end brings it back to 3.
  const Integer n = FATBControls->Count();
  Integer longest = 0;
  for (Integer i = 0; i < n; ++i) longest = std::max(longest, static_cast<TControl*>(FATBControls->GetItemsEx(i))->Width());
  const Integer L = std::max(FMinLength, longest + 2);
  Integer x = 2, rows = 1;
  for (Integer i = 0; i < n; ++i) {
    const Integer len = static_cast<TControl*>(FATBControls->GetItemsEx(i))->Width();
    if (L - x < len) {
      ++rows;
      x = 2;
    }
    x += len;
    if (x == L) {
      // A row filled exactly counts one more row.
      ++rows;
      x = 2;
    }
  }
  // There are no more rows than controls, and an empty toolbar still has one.
  return std::max<Integer>(1, std::min(rows, n));
}

// Finds a width at which the controls fit into at most Rows rows by widening in steps of 10 and
// wrapping afresh each time. Rows must be at least 1, since the count starts at 1 and the loop
// would not end otherwise; the public setters and FloatingSizeForRows refuse smaller values.
void TAdvCustomToolBar::WrapFloating(bool VisibleOnly, Integer Rows, Integer& Height, Integer& Width) const {
  std::vector<Integer> lengths;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (!VisibleOnly || c->Visible()) lengths.push_back(c->Width());
  }
  Integer longest = 0;
  for (Integer l : lengths) longest = std::max(longest, l);
  // Two pixels of margin on either side of the longest control, so the first control of a row fits
  // at any width tried.
  Width = std::max(FMinLength, longest + 4);
  Integer rows = 1, x = 2, smallestLeft = 0;
  for (;;) {
    rows = 1;
    x = 2;
    // -1 means that no row has been closed yet; 0 is a real value, a row without any space left.
    smallestLeft = -1;
    for (Integer l : lengths) {
      if (Width - x - 2 < l) {
        const Integer left = Width - x - 2;
        smallestLeft = smallestLeft < 0 ? left : std::min(smallestLeft, left);
        ++rows;
        x = 2;
      }
      x += l;
    }
    if (rows <= Rows) break;
    Width += 10;
  }
  Height = rows * FSizeAtDock + FCaptionHeight;
  // Takes back what the steps of 10 gave too much, limited by the fullest row, the last one
  // included. Three widths of 23 for 2 rows go through 27, 37 and 47 to 57; the first row leaves 7
  // and the last 30, so the width becomes 50, which is 2 + 46 + 2.
  if (rows >= 2) Width -= std::min(std::max<Integer>(0, smallestLeft), Width - x - 2);
}

void TAdvCustomToolBar::FloatingSize(Integer& Height, Integer& Width) const {
  WrapFloating(true, FFloatingRows, Height, Width);
}

bool TAdvCustomToolBar::FloatingSizeForRows(Integer Rows, Integer& Height, Integer& Width) const {
  // On false, Height and Width are left untouched. Unlike FloatingSize, this measures hidden
  // controls as well, in line with MaxFloatingRows.
  if (Rows <= 0 || MaxFloatingRows() < Rows) return false;
  WrapFloating(false, Rows, Height, Width);
  return true;
}

void TAdvCustomToolBar::SetFloatingRows(Integer Rows) {
  if (Rows <= 0 || Rows > MaxFloatingRows() || Rows == FFloatingRows) return;
  FFloatingRows = Rows;
  // While loading, the value is just stored; neither the controls nor the window are laid out yet.
  if (ComponentState().Contains(csLoading)) return;
  PositionControls(true);
  if (FToolBarState == tsFloating)
    if (auto* w = dynamic_cast<IToolBarFloatingWindow*>(FFloatingWindow)) w->SetWindowSize();
}

Integer TAdvCustomToolBar::GetDockedThickness(bool ForFloating) const {
  Integer sepFreeW = 0, sepFreeH = 0, otherW = 0, otherH = 0, buttonLength = 0;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    // Separators are left out because they take their own size from the toolbar's thickness;
    // counting them would keep the toolbar from getting thinner again.
    if (!IsSeparatorControl(c)) {
      sepFreeW = std::max(sepFreeW, c->Width());
      sepFreeH = std::max(sepFreeH, c->Height());
    }
    if (!dynamic_cast<TAdvCustomToolBarControl*>(c)) {
      otherW = std::max(otherW, c->Width());
      otherH = std::max(otherH, c->Height());
    }
    if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(c))
      buttonLength = std::max(buttonLength, (b->CanRotate() || Horizontal()) ? b->Width() : b->Height());
  }
  Integer t;
  if (ForFloating || FToolBarState == tsFloating)
    t = Horizontal() ? sepFreeH : std::max(buttonLength, otherH);
  else
    t = Horizontal() ? sepFreeH : sepFreeW;
  // Two pixels on each side of the thickest control, with 26 as the least: a control of 22 gives
  // 26, one of 30 gives 34.
  return std::max(t + 4, 26);
}

void TAdvCustomToolBar::SetPosition(TDockAlign Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  const bool saved = FAllowBoundChange;
  // FAllowBoundChange is raised for the whole turn and put back before the final layout, so a
  // caller that had already raised it keeps it raised.
  FAllowBoundChange = true;
  const bool vertical = !IsHorizontalAlign(Value);
  auto lengthLimits = [&]() {
    if (vertical) {
      FConstraints.MinWidth = FConstraints.MaxWidth = 0;
      FConstraints.MinHeight = FMinLength;
      FConstraints.MaxHeight = FMaxLength;
    } else {
      FConstraints.MinHeight = FConstraints.MaxHeight = 0;
      FConstraints.MinWidth = FMinLength;
      FConstraints.MaxWidth = FMaxLength;
    }
  };
  // The limits have to change axis before SetBounds, or the old ones would still bind the side
  // that is now the length. Zero leaves the thickness unlimited.
  lengthLimits();
  if (vertical)
    SetBounds(Left(), Top(), FSizeAtDock, FMaxLength);
  else
    SetBounds(Left(), Top(), FMaxLength, FSizeAtDock);
  const bool positioning = FInternalControlPositioning;
  // The items resize themselves as they take the new position; the flag marks these changes as the
  // toolbar's own, and its former value returns afterwards.
  FInternalControlPositioning = true;
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    if (auto* item = dynamic_cast<TAdvCustomToolBarControl*>(FATBControls->GetItemsEx(i))) item->SetPosition(Value);
  FInternalControlPositioning = positioning;
  // The items may have new sizes now, so the length is measured again and both the limits and the
  // bounds follow it.
  FMaxLength = FullLength();
  lengthLimits();
  if (vertical)
    SetBounds(Left(), Top(), Width(), FMaxLength);
  else
    SetBounds(Left(), Top(), FMaxLength, Height());
  FAllowBoundChange = saved;
  PositionControls(false);
  UpdateHiddenControls();
}

// ---- The dock list ---------------------------------------------------------------

TRect TAdvCustomToolBar::DropRectOf(TWinControl* Panel) const {
  // Screen coordinates, because the drop test compares them with the cursor's position.
  const TPoint o = Panel->Parent() ? Panel->Parent()->ClientToScreen(Point(Panel->Left(), Panel->Top()))
                                   : Point(Panel->Left(), Panel->Top());
  TRect r = Rect(o.X, o.Y, o.X + Panel->Width(), o.Y + Panel->Height());
  switch (SideOf(Panel)) {
    // The area reaches 15 pixels from the panel towards the middle of the form, so even an empty
    // panel of no thickness can be hit.
    case daLeft: r.Right += 15; break;
    case daTop: r.Bottom += 15; break;
    case daRight: r.Left -= 15; break;
    case daBottom: r.Top -= 15; break;
  }
  return r;
}

void TAdvCustomToolBar::AddDockTargets(TWinControl* From, bool PanelsOnly) {
  if (!From || !From->Showing()) return;
  // Neither the toolbar itself nor anything standing on it may become its dock.
  for (const TControl* c = From; c; c = c->Parent())
    if (c == this) return;
  if (IsDockPanel(From)) {
    auto* dock = dynamic_cast<IToolBarDockPanel*>(From);
    if (dock && FDockableTo.Contains(SideOf(From)) && dock->HasRoomFor(this))
      FDockList.push_back({From, DropRectOf(From)});
    // The search does not go into a dock panel, whether or not the panel qualified.
    return;
  }
  for (Integer i = 0; i < From->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(From->Controls(i)); w && (!PanelsOnly || IsDockPanel(w)))
      AddDockTargets(w, PanelsOnly);
}

void TAdvCustomToolBar::BuildDockList() {
  FDockList.clear();
  // A toolbar that was never docked has no panel to start from.
  if (!FLastDock) return;
  // Here the list holds the last dock alone, provided it passes the tests of AddDockTargets.
  if (FDockMode == dmParentDockPanelOnly) {
    AddDockTargets(FLastDock, false);
    return;
  }
  TWinControl* start = nullptr;
  if (FDockMode == dmAllParentDockPanels)
    start = FLastDock->Parent() ? FLastDock->Parent() : GetParentForm(FLastDock);
  else
    start = GetParentForm(FLastDock);
  // Without a form the search falls back to the dock's parent; if that is null too, AddDockTargets
  // returns and the list stays empty.
  if (!start) start = FLastDock->Parent();
  AddDockTargets(start, FDockMode == dmAllParentDockPanels);
}

// ---- The drag loop ---------------------------------------------------------------

void TAdvCustomToolBar::BeginDrag(Integer X, Integer Y) {
  // A second call during a drag returns here, so the loops cannot nest.
  if (FDraging || !HandleAllocated()) return;
  BuildDockList();
  FOldMouseX = X;
  FOldMouseY = Y;
  const HWND h = Handle();
  SetCapture(h);
  FDraging = true;
  // Dispatched messages and event handlers may free the toolbar, so the token is checked before
  // any member is touched again.
  auto alive = AliveToken();
  // The toolbar keeps its window while it changes parent, so the capture
  // and the loop go on in the new parent.
  while (*alive && GetCapture() == Handle()) {
    MSG m{};
    // GetMessage returns zero for WM_QUIT. Posting it again lets the outer message loop end too.
    if (!GetMessage(&m, nullptr, 0, 0)) {
      PostQuitMessage(int(m.wParam));
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      // The live cursor position is used, not the message's coordinates, which refer to where the
      // toolbar stood when the message was made.
      const TPoint p = ScreenToClient(CursorPoint());
      DragStep(p.X, p.Y);
    } else if (m.message == WM_LBUTTONUP) {
      break;
    } else {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  if (*alive) EndDrag();
}

void TAdvCustomToolBar::EndDrag() {
  if (Screen && Screen->Cursor() == crSizeAll) Screen->SetCursor(crDefault);
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once, so code run by that
  // message finds the drag ended.
  FDraging = false;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  FDockList.clear();
}

// X and Y are client coordinates of the toolbar. When docked, it first asks for the new place
// through SetBounds and then compares the result with the request: a toolbar held back by its
// panel, with the mouse well beyond, is torn off.
void TAdvCustomToolBar::DragStep(Integer X, Integer Y) {
  bool tearOff = false;
  if (FToolBarState == tsDocked && FCurrentDock) {
    TWinControl* panel = FCurrentDock;
    const Integer row = FRow;
    if (Horizontal()) {
      const Integer l0 = Left();
      const Integer wanted = l0 + X - FOldMouseX;
      SetBounds(wanted, Top(), Width(), Height());
      if (Y > Height())
        SetBounds(Left(), Top() + Y - Height(), Width(), Height());
      else if (Y < 0)
        SetBounds(Left(), Top() + Y, Width(), Height());
      if (Y != Top()) {
        // An unchanged FRow means the panel had no other row to give. With a panel height of 30
        // and Top staying at 2, Y = 60 gives 62, which is past 30 + 26, so the toolbar comes off.
        if (Y > Height() && FRow == row && Top() + Y > panel->Height() + 26) tearOff = true;
        if (Y < 0 && FRow == row && Top() + Y < -26) tearOff = true;
      }
      // Tests the movement along the panel. With a panel 400 wide and a toolbar 100 wide, a wanted
      // Left of 435 is past 426 and tears off, if SetBounds did not grant it.
      if (Left() != wanted && !tearOff) {
        if (wanted > Width() && panel->Width() + 26 < wanted)
          tearOff = true;
        else if (X < 0 && l0 + X < -26)
          tearOff = true;
      }
      InvalidateRect(Handle(), nullptr, false);
    } else {
      const Integer t0 = Top();
      const Integer wanted = t0 + Y - FOldMouseY;
      SetBounds(Left(), wanted, Width(), Height());
      if (X > Width())
        SetBounds(Left() + X - Width(), Top(), Width(), Height());
      else if (X < 0)
        SetBounds(Left() + X, Top(), Width(), Height());
      if (X != Left()) {
        if (X > Width() && FRow == row && Left() + X > panel->Width() + 26) tearOff = true;
        if (X < 0 && FRow == row && Left() + X < -26) tearOff = true;
      }
      if (Top() != wanted && !tearOff) {
        if (wanted > Height() && panel->Height() + 26 < wanted)
          tearOff = true;
        else if (wanted < -26)
          tearOff = true;
      }
      InvalidateRect(Handle(), nullptr, false);
    }
  } else if (FToolBarState == tsFloating && FFloatingWindow) {
    const TPoint p = FFloatingWindow->ClientToScreen(Point(Left() + X - FOldMouseX, Top() + Y - FOldMouseY));
    FFloatingWindow->SetBounds(p.X, p.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
  }
  // Dropped before the dock list is searched, so a docked toolbar that may not float goes no
  // further in this step.
  if (!FAllowFloating) tearOff = false;
  if (!tearOff && FToolBarState != tsFloating) return;
  const TPoint c = CursorPoint();
  // The first panel under the cursor wins. A docked toolbar pulled off over another panel goes
  // straight there without floating in between.
  for (const TDockListEntry& e : FDockList) {
    if (!Inside(e.DropRect, c.X, c.Y) || e.Panel == Parent()) continue;
    SetParent(e.Panel);
    // The toolbar lies elsewhere now, so later sideways steps measure from its left edge.
    FOldMouseX = 1;
    return;
  }
  if (FToolBarState == tsFloating) return;
  bool allow = true;
  if (OnCanFloat) OnCanFloat(this, allow);
  if (!allow) return;
  FloatToolBar(0, 0, false);
  // Losing the toolbar can change the size or place of the panels, so the drop areas are measured
  // again for the rest of the drag.
  for (TDockListEntry& e : FDockList) e.DropRect = DropRectOf(e.Panel);
}

// ---- Floating --------------------------------------------------------------------

void TAdvCustomToolBar::FloatToolBar(Integer X, Integer Y, bool UsePoint) {
  if (IsRibbonPage(Parent()) || IsCompactWindow(Parent()) || FFloatingWindow || FToolBarState == tsFloating) return;
  // The floating window is its own unit's; without one the toolbar stays.
  if (!FloatingWindowMaker) return;
  TWinControl* window = FloatingWindowMaker(this, FOwner);
  if (!window) return;
  if (FCurrentToolBarStyler) {
    const TColor to = FCurrentToolBarStyler->Color()->ColorTo();
    window->SetColor(to != clNone ? to : FCurrentToolBarStyler->Color()->Color());
  }
  const TPoint at = UsePoint ? Point(X, Y) : CursorPoint();
  // Set before SetWindowSize, since the floating height is the row count times this thickness plus
  // the caption.
  FSizeAtDock = GetDockedThickness(true);
  // FloatingSize measures visible controls, so the hidden ones must be back before the window is
  // sized.
  RestoreAllHiddenControls();
  // Set before SetParent so that code run by the change of parent already finds the window.
  FFloatingWindow = window;
  window->FreeNotification(this);
  SetParent(window);
  if (auto* w = dynamic_cast<IToolBarFloatingWindow*>(window)) {
    w->SetToolBar(this);
    w->SetWindowSize();
  }
  window->SetBounds(at.X, at.Y, window->Width(), window->Height());
  TCustomForm* form = FloatingParentForm();
  // FAutoHiding leaves the showing to FloatingTimerTick, which does it once the form is visible.
  if (!form || !form->Visible() || window->Visible()) {
    window->SetVisible(false);
    FAutoHiding = true;
  } else {
    window->SetVisible(true);
  }
  if (HandleAllocated() && !FTimerID) FTimerID = SetTimer(Handle(), FloatingTimerId, 40);
}

void TAdvCustomToolBar::SetToolBarFloating(TPoint P) {
  if (FFloatingWindow || FToolBarState == tsFloating) {
    if (FFloatingWindow) FFloatingWindow->SetBounds(P.X, P.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
    return;
  }
  FloatToolBar(P.X, P.Y, true);
}

void TAdvCustomToolBar::CloseFloating() {
  if (FToolBarState != tsFloating) return;
  // Docking again counts as neither hiding nor closing: the toolbar stays visible and OnClose is
  // not called.
  if (FAutoDockOnClose && FLastDock) {
    SetParent(FLastDock);
    return;
  }
  if (FFloatingWindow) FFloatingWindow->SetVisible(false);
  SetVisible(false);
  if (OnClose) OnClose(this);
}

void TAdvCustomToolBar::ReleaseFloatingWindow() {
  // The window must not go while the toolbar is still its child, as a parent takes its children
  // with it.
  if (!FFloatingWindow || Parent() == FFloatingWindow) return;
  FreeFloatingWindow();
}

void TAdvCustomToolBar::FreeFloatingWindow() {
  TWinControl* window = FFloatingWindow;
  if (!window) return;
  if (FTimerID) {
    if (HandleAllocated()) KillTimer(Handle(), FTimerID);
    FTimerID = 0;
  }
  // Cleared before the window is hidden and freed, so a call that comes back here returns at once.
  FFloatingWindow = nullptr;
  FAutoHiding = false;
  window->RemoveFreeNotification(this);
  window->SetVisible(false);
  // Being freed along with the window (its child), the toolbar leaves the
  // freeing to whoever started it.
  if (!window->ComponentState().Contains(csDestroying)) FreeObject(window);
}

// The form comes from the last dock because the toolbar's present parent is the floating window. A
// toolbar that was never docked gives null, and the timer then does nothing.
TCustomForm* TAdvCustomToolBar::FloatingParentForm() const { return FLastDock ? GetParentForm(FLastDock) : nullptr; }

void TAdvCustomToolBar::FloatingTimerTick() {
  TCustomForm* form = FloatingParentForm();
  if (!form || !FFloatingWindow) return;
  // Just a window hidden here is marked to return with the form; one that was closed earlier stays
  // closed.
  if (!form->Visible() && FFloatingWindow->Visible()) {
    FFloatingWindow->SetVisible(false);
    FAutoHiding = true;
  } else if (form->Visible() && FAutoHiding) {
    FFloatingWindow->SetVisible(true);
    FAutoHiding = false;
  }
}
