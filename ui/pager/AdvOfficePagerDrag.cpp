// Dragging tabs: the arrow that marks where a reordered tab lands, and
// dragging a page out of its pager into a floating window and back.
#include <algorithm>

#include "classlib/Forms.h"
#include "platform/Gdi.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "ui/pager/AdvOfficePager.h"

// ---- TArrowWindow -----------------------------------------------------------------------

TArrowWindow::TArrowWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  // The outlines in ArrowPoints use coordinates from 0 to 10, so 11 by 11 pixels hold each of them
  // in full.
  SetBounds(0, 0, 11, 11);
  SetVisible(false);
}

// Copies one of four fixed seven-point outlines into the caller's array; a direction other than
// up, down or left falls through to Right. The Left outline has its tip at (8, 5), so it points
// rightward, at a tab that the arrow stands to the left of.
void TArrowWindow::ArrowPoints(TArrowDirection Dir, POINT (&P)[7]) {
  static const POINT Up[7] = {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}};
  static const POINT Down[7] = {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}};
  static const POINT Left[7] = {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}};
  static const POINT Right[7] = {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}};
  const POINT* From = Dir == arrUp ? Up : Dir == arrDown ? Down : Dir == arrLeft ? Left : Right;
  std::copy(From, From + 7, P);
}

void TArrowWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The style is replaced, not extended. As a popup the arrow is placed in screen coordinates,
  // which is what DragOver passes to SetBounds, and it can lie outside the pager.
  Params.Style = WS_POPUP;
}

void TArrowWindow::CreateWnd() {
  TCustomControl::CreateWnd();
  POINT P[7];
  ArrowPoints(FDir, P);
  // The system owns the region after SetWindowRgn, so it must not be deleted here. The shape is
  // taken from FDir when the handle is created.
  SetWindowRgn(Handle(), CreatePolygonRgn(P, 7, WINDING), true);
}

void TArrowWindow::Paint() {
  // The whole rectangle is filled with one colour; the window region cuts it down to the arrow.
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Pen()->SetColor(Color());
  Canvas()->Rectangle(0, 0, Width(), Height());
}

// ---- The reorder arrow --------------------------------------------------------------------

void TAdvOfficePager::CreateReorderArrow() {
  // The arrow is made once and then reused, and never in the designer, so other methods have to
  // accept a null FArrow.
  if (Designing() || FArrow) return;
  FArrow = CreateObject<TArrowWindow>(this);
  FArrow->SetDir(FTabPosition == tpTop || FTabPosition == tpBottom ? arrDown : arrLeft);
  FArrow->SetColor(FTabReorderIndicatorColor);
}

void TAdvOfficePager::HideArrow() {
  if (FArrow && FArrow->Visible()) FArrow->SetVisible(false);
}

void TAdvOfficePager::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomControl::DragOver(Source, X, Y, State, Accept);
  // For a drag that starts in this pager, only a spot over a tab accepts the drop. For other
  // sources the answer of the base class stands.
  if (FTabReorder && Source == this) Accept = IndexOfTabAt(X, Y) >= 0;
  if (!Accept) {
    HideArrow();
    return;
  }
  if (!FArrow) return;
  const TRect T = GetTabRect(IndexOfTabAt(X, Y));
  TPoint P;
  // Beside side tabs the arrow stands to the left at half height; otherwise it stands above the
  // tab's middle. A tab at left 100, 80 wide, puts the arrow's left edge at client x 140.
  if (FTabPosition == tpLeft || FTabPosition == tpRight)
    P = ClientToScreen(Point(T.Left - FArrow->Width(), T.Top + T.Height() / 2));
  else
    P = ClientToScreen(Point(T.Left + T.Width() / 2, T.Top - FArrow->Height()));
  FArrow->SetColor(FTabReorderIndicatorColor);
  FArrow->SetBounds(P.X, P.Y, FArrow->Width(), FArrow->Height());
  FArrow->SetVisible(true);
}

void TAdvOfficePager::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomControl::DragDrop(Source, X, Y);
  // The page that moves is the active one, because a tab drag starts only on the active tab.
  // Target is negative when the drop misses the tabs, and then only the arrow is hidden.
  const Integer Target = IndexOfTabAt(X, Y);
  if (FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount() && Target >= 0 && Target < AdvPageCount() &&
      Target != FActivePageIndex) {
    MoveAdvPage(FActivePageIndex, Target);
    Invalidate();
    if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
  }
  HideArrow();
}

void TAdvOfficePager::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  TCustomControl::DoEndDrag(Target, X, Y);
  HideArrow();  // a cancelled drag leaves no arrow behind
}

// ---- Dragging a page out and back -----------------------------------------------------------

void TAdvOfficePager::BeginPageDrag(TAdvOfficePage* Page, const TPoint& S) {
  // Returning here leaves FDraging false, which is how RunPageDrag learns that no drag began.
  if (Designing() || !Page || !Page->AdvOfficePager()) return;
  // Where the page can dock: this pager's tab row.
  const TPoint Origin = ClientToScreen(Point(0, 0));
  // Starts as the whole pager in screen coordinates and is then cut to the tab strip. With top
  // 200, height 300 and a tab height of 26, bottom tabs give 474 to 500.
  TRect W = Rect(Origin.X, Origin.Y, Origin.X + Width(), Origin.Y + Height());
  const Integer D = FTabSettings->Height();
  switch (FTabPosition) {
    case tpTop: W.Bottom = W.Top + D; break;
    case tpBottom: W.Top = W.Bottom - D; break;
    case tpLeft: W.Right = W.Left + D; break;
    case tpRight: W.Left = W.Right - D; break;
  }
  FDockList.clear();
  FDockList.push_back({this, W});
  FOldMouseX = S.X;
  FOldMouseY = S.Y;
  FDragingPage = Page;
  FDraging = true;
  // Home is the pager that holds the page now. It differs from this one when the page sits in a
  // floating window.
  TAdvOfficePager* Home = Page->AdvOfficePager();
  const TPoint P = Home->ScreenToClient(S);
  const TRect T = Home->GetTabRect(Page);
  // The distance from the cursor to the floating window's corner. A tab at left 40, gripped at 55
  // with a start margin of 4, gives 19, so the window's left edge stays 19 pixels left of the
  // cursor.
  FDragTabX = P.X + Home->TabSettings()->StartMargin() - T.Left;
  FDragTabY = P.Y - T.Top + 28;
  Page->FDraggingAccept = false;
}

void TAdvOfficePager::PageDragMove(const TPoint& S) {
  TAdvOfficePage* Page = FDragingPage;
  if (!FDraging || !Page) return;
  // Cleared on each move and set again only by a valid reorder position, so EndPageDrag acts on
  // the last move alone.
  Page->FDraggingAccept = false;
  TAdvOfficePager* Home = Page->AdvOfficePager();
  if (!Home) return;
  if (!Page->Floating()) {
    const TPoint P = Home->ScreenToClient(S);
    const TRect R = Home->GetTabLayoutRect();
    const bool Horz = Home->TabPosition() == tpTop || Home->TabPosition() == tpBottom;
    // The page leaves the row after more than 10 pixels across it or 100 along it. With horizontal
    // tabs whose row ends at 30, y 41 floats the page while y 40 does not.
    const bool Away = Horz ? (P.Y > R.Bottom + 10 || P.Y < R.Top - 10 || P.X < R.Left - 100 || P.X > R.Right + 100)
                           : (P.X > R.Right + 10 || P.X < R.Left - 10 || P.Y < R.Top - 100 || P.Y > R.Bottom + 100);
    if (Away) {
      Home->HideArrow();
      Home->FloatPage(Page, S.X, S.Y, -1, -1);
      FFloatingWindow = Page->GetFloatingWindow();
    } else if (Home->TabReorder() && P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom &&
               std::abs(Horz ? S.X - FOldMouseX : S.Y - FOldMouseY) > 5) {
      Home->CreateReorderArrow();
      Page->FDraggingAccept = true;
      bool Accept = true;
      // Calling DragOver directly with the pager as its own source lets this loop share the arrow
      // code of the class library's drag.
      Home->DragOver(Home, P.X, P.Y, dsDragMove, Accept);
    }
    return;
  }
  // A floating page's window follows the cursor and docks into a tab row it reaches.
  if (TFloatingPagerWindow* Window = Page->GetFloatingWindow())
    Window->SetBounds(S.X - FDragTabX, S.Y - FDragTabY, Window->Width(), Window->Height());
  for (const TDockEntry& E : FDockList) {
    if (E.Pager == Home) continue;
    if (S.X >= E.TabRow.Left && S.X < E.TabRow.Right && S.Y >= E.TabRow.Top && S.Y < E.TabRow.Bottom) {
      TAdvOfficePager* Target = E.Pager;
      Target->AddAdvPage(Page);  // the emptied window is released after the drag
      Target->SetActivePage(Page);
      // With the flag cleared, further moves in the same drag take the tab row branch above, so
      // the page can be reordered or pulled out again.
      Page->FFloating = false;
      FFloatingWindow = nullptr;
      if (Target->OnTabDock) Target->OnTabDock(Target, Page);
      break;
    }
  }
}

void TAdvOfficePager::EndPageDrag(const TPoint& S) {
  if (!FDraging) return;
  // The drag state is cleared before DragDrop and the other calls below, so a nested call to this
  // method returns at once.
  FDraging = false;
  if (GetCapture() == Handle()) ReleaseCapture();
  TAdvOfficePage* Page = FDragingPage;
  FDragingPage = nullptr;
  FDockList.clear();
  if (Page) {
    if (TAdvOfficePager* Home = Page->AdvOfficePager()) {
      Home->HideArrow();
      if (Home->TabReorder() && Page->FDraggingAccept) {
        const TPoint P = Home->ScreenToClient(S);
        Home->DragDrop(Home, P.X, P.Y);
      }
    }
    Page->FDraggingAccept = false;
    // A page that stays in a floating window is still floating.
    if (!Page->GetFloatingWindow()) Page->FFloating = false;
  }
  FFloatingWindow = nullptr;
  std::vector<TCustomForm*> Release;
  // The list is swapped into a local one, so the loop is not disturbed if FPendingRelease changes
  // while forms are released.
  Release.swap(FPendingRelease);
  for (TCustomForm* F : Release) F->Release();
}

// Runs the drag as a nested message loop and returns when the button is released, the capture is
// lost, the application quits or the pager is destroyed.
void TAdvOfficePager::RunPageDrag(TAdvOfficePage* Page, const TPoint& ScreenPoint) {
  if (FDraging) return;
  BeginPageDrag(Page, ScreenPoint);
  if (!FDraging) return;
  const auto Alive = AliveToken();
  SetCapture(Handle());
  TPoint Last = ScreenPoint;
  // Dispatched messages can destroy this pager, so the token has to be tested before a member is
  // read.
  while (*Alive && FDraging && GetCapture() == Handle()) {
    MSG Msg{};
    if (!GetMessage(&Msg, nullptr, 0, 0)) {
      PostQuitMessage(int(Msg.wParam));  // the application loop must still see it
      break;
    }
    if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_LBUTTONUP) {
      POINT P{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
      // Mouse messages carry coordinates relative to their own window, while the drag works in
      // screen coordinates throughout.
      if (Msg.hwnd) ::ClientToScreen(Msg.hwnd, &P);
      Last = Point(P.x, P.y);
      // The release is consumed here and not dispatched, so MouseDown has to clear the pressed tab
      // itself.
      if (Msg.message == WM_LBUTTONUP) break;
      PageDragMove(Last);
      continue;
    }
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  // Runs for a lost capture and for quit too, with the last known cursor position, so the capture
  // and the drag state are cleaned up.
  if (*Alive) EndPageDrag(Last);
}
