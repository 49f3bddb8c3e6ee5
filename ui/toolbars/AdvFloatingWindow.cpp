// The floating window and the toolbar's side of dragging: the drag loop,
// tearing off, docking back and the dock list.
#include "ui/toolbars/AdvFloatingWindow.h"

#include <algorithm>

#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "ui/toolbars/AdvDockPanel.h"

TFloatingWindow::TFloatingWindow(TComponent* AOwner) : TCustomForm(AOwner), FOwner(AOwner) {}

void TFloatingWindow::SetBorderWidth(Integer Value) {
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  SetWindowSize();
}

void TFloatingWindow::SetWindowSize() {
  if (!FAdvCustomToolBar) return;
  const Integer b = FBorderWidth;
  SetBounds(Left(), Top(), FAdvCustomToolBar->Width() + 2 * b + 2, FAdvCustomToolBar->Height() + 2 * b + 2);
  FAdvCustomToolBar->SetBounds(b + 1, b + 1, FAdvCustomToolBar->Width(), FAdvCustomToolBar->Height());
  Invalidate();
}

void TFloatingWindow::Paint() {
  TCustomForm::Paint();
  if (FBorderColor == clNone) return;
  TCanvas* c = Canvas();
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetWidth(FBorderWidth);
  c->Rectangle(1, 1, Width(), Height());
  const Integer b = FBorderWidth, W = Width(), H = Height();
  c->SetPixels(b, b, FBorderColor);
  c->SetPixels(W - b - 1, b, FBorderColor);
  c->SetPixels(b, H - b - 1, FBorderColor);
  c->SetPixels(W - b - 1, H - b - 1, FBorderColor);
}

void TFloatingWindow::WMClose(TMessage& Message) {
  TCustomForm::WMClose(Message);
  if (FAdvCustomToolBar) FAdvCustomToolBar->SetVisible(false);
}

void TFloatingWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAdvCustomToolBar) FAdvCustomToolBar = nullptr;
}

// ==== Toolbar: floating and dragging =============================================

void TAdvCustomToolBar::FloatToolBar(Integer X, Integer Y, bool UsePoint) {
  if (IsRibbonPage(Parent()) || IsCompactWindow(Parent()) || FFloatingWindow || FToolBarState == tsFloating) return;
  auto* w = CreateObject<TFloatingWindow>(FOwner);
  w->SetBorderIcons(TBorderIcons{});
  w->SetBorderStyle(bsNone);
  w->SetFormStyle(fsStayOnTop);
  w->SetPosition(poDesigned);
  if (FCurrentToolBarStyler) {
    w->SetBorderWidth(FCurrentToolBarStyler->FloatingWindowBorderWidth());
    w->SetBorderColor(FCurrentToolBarStyler->FloatingWindowBorderColor());
    const TColor to = FCurrentToolBarStyler->Color()->ColorTo();
    w->SetColor(to != clNone ? to : FCurrentToolBarStyler->Color()->Color());
  }
  TPoint at{X, Y};
  if (!UsePoint) {
    POINT p;
    GetCursorPos(&p);
    at = TPoint{p.x, p.y};
  }
  FFloatingWindow = w;
  w->FreeNotification(this);
  RestoreAllHiddenControls();
  SetParent(w);
  w->SetAdvCustomToolBar(this);
  w->FreeNotification(this);
  FreeNotification(w);
  w->SetWindowSize();
  w->SetBounds(at.X, at.Y, w->Width(), w->Height());
  w->Show();
}

void TAdvCustomToolBar::SetToolBarFloating(TPoint P) {
  if (FFloatingWindow || FToolBarState == tsFloating) {
    if (FFloatingWindow) FFloatingWindow->SetBounds(P.X, P.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
  } else {
    FloatToolBar(P.X, P.Y, true);
  }
}

void TAdvCustomToolBar::FreeFloatingWindow() {
  TWinControl* w = FFloatingWindow;
  FFloatingWindow = nullptr;
  if (w) FreeObject(w);
}

bool TAdvCustomToolBar::OnDragGrip(Integer X, Integer Y) const {
  if (FToolBarState == tsFloating || DragGripStyle() == dsNone || IsRibbonPage(Parent()) || IsCompactWindow(Parent()))
    return false;
  const TRect r = Horizontal() ? Rect(0, 0, FDragGripWidth, Height()) : Rect(0, 0, Width(), FDragGripWidth);
  return PtInRect(r, POINT{X, Y});
}

bool TAdvCustomToolBar::OnFloatingCaption(Integer X, Integer Y) const {
  if (FToolBarState != tsFloating) return false;
  TRect r = GetCaptionRect();
  if (FShowClose) r.Right -= 18;  // the close button keeps its own press
  return PtInRect(r, POINT{X, Y});
}

void TAdvCustomToolBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (FDraging || Button != mbLeft) return;
  if ((FToolBarState == tsDocked && FCurrentDock && !FLocked && OnDragGrip(X, Y)) || OnFloatingCaption(X, Y))
    DragLoop(X, Y);
}

void TAdvCustomToolBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (FDraging || Shift.Contains(ssLeft) || FLocked) return;
  if (OnDragGrip(X, Y)) {
    if (Cursor() != crSizeAll) {
      FOldCursor = Cursor();
      SetCursor(crSizeAll);
    }
  } else if (Cursor() == crSizeAll) {
    SetCursor(FOldCursor);
  }
}

void TAdvCustomToolBar::BuildDockList() {
  FDockList.clear();
  auto* last = dynamic_cast<TAdvDockPanel*>(FLastDock);
  if (!last) return;
  if (FDockMode == dmParentDockPanelOnly) {
    FDockList.push_back({last, {}});
  } else {
    TWinControl* start = nullptr;
    if (FDockMode == dmAllParentDockPanels) start = last->Parent();
    if (!start) {
      start = GetParentForm(last);
      if (!start)
        for (start = last; start->Parent(); start = start->Parent()) {
        }
    }
    const bool panelsOnly = FDockMode == dmAllParentDockPanels;
    std::function<void(TWinControl*)> visit = [&](TWinControl* c) {
      if (!c->Showing() || c == this) return;
      if (auto* d = dynamic_cast<TAdvDockPanel*>(c)) {
        const bool room = !d->Locked() || d->FindAllowedRow(this) >= 0;
        if (FDockableTo.Contains(d->GetAlign()) && room) FDockList.push_back({d, {}});
        return;
      }
      for (Integer i = 0; i < c->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(c->Controls(i)))
          if (!panelsOnly || dynamic_cast<TAdvDockPanel*>(w)) visit(w);
    };
    visit(start);
  }
  MeasureDockList();
}

void TAdvCustomToolBar::MeasureDockList() {
  for (auto& e : FDockList) {
    auto* d = static_cast<TAdvDockPanel*>(e.Panel);
    const TPoint o = d->ClientToScreen(TPoint{0, 0});
    TRect r = Bounds(o.X, o.Y, d->Width(), d->Height());
    switch (d->GetAlign()) {
      case daLeft: r.Right += 15; break;
      case daTop: r.Bottom += 15; break;
      case daRight: r.Left -= 15; break;
      case daBottom: r.Top -= 15; break;
    }
    e.Rect = r;
  }
}

void TAdvCustomToolBar::DragLoop(Integer X, Integer Y) {
  BuildDockList();
  FOldMouseX = X;
  FOldMouseY = Y;
  SetCapture(Handle());
  FDraging = true;
  try {
    MSG msg;
    while (HandleAllocated() && GetCapture() == Handle()) {
      if (!GetMessage(&msg, nullptr, 0, 0)) {
        PostQuitMessage(int(msg.wParam));
        break;
      }
      if (msg.message == WM_MOUSEMOVE) {
        POINT p;
        GetCursorPos(&p);
        const TPoint c = ScreenToClient(TPoint{p.x, p.y});
        DragStep(c.X, c.Y);
        // Re-parenting may take the window system's grab with it.
        if (HandleAllocated() && GetCapture() != Handle()) SetCapture(Handle());
      } else if (msg.message == WM_LBUTTONUP) {
        break;
      } else {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
  } catch (...) {
    FDraging = false;
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    FDockList.clear();
    throw;
  }
  FDraging = false;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  FDockList.clear();
}

void TAdvCustomToolBar::DragStep(Integer X, Integer Y) {
  bool U = false;
  if (FToolBarState == tsDocked && FCurrentDock) {
    TWinControl* dock = FCurrentDock;
    const Integer R = FRow;
    if (Horizontal()) {
      const Integer L0 = Left(), req = L0 + X - FOldMouseX;
      SetLeft(req);
      if (Y > Height())
        SetTop(Top() + Y - Height());
      else if (Y < 0)
        SetTop(Top() + Y);
      if (Y != Top()) {
        if (Y > Height() && FRow == R && Top() + Y > dock->Height() + 26) U = true;
        if (Y < 0 && FRow == R && Top() + Y < -26) U = true;
      }
      if (Left() != req && !U) {
        if (req > Width() && dock->Width() + 26 < req)
          U = true;
        else if (X < 0 && L0 + X < -26)
          U = true;
      }
    } else {
      const Integer T0 = Top(), req = T0 + Y - FOldMouseY;
      SetTop(req);
      if (X > Width())
        SetLeft(Left() + X - Width());
      else if (X < 0)
        SetLeft(Left() + X);
      if (X != Left()) {
        if (X > Width() && FRow == R && Left() + X > dock->Width() + 26) U = true;
        if (X < 0 && FRow == R && Left() + X < -26) U = true;
      }
      if (Top() != req && !U) {
        if (req > Height() && dock->Height() + 26 < req)
          U = true;
        else if (req < -26)
          U = true;
      }
    }
    Invalidate();
  } else if (FToolBarState == tsFloating && FFloatingWindow) {
    const TPoint s = FFloatingWindow->ClientToScreen(TPoint{Left() + X - FOldMouseX, Top() + Y - FOldMouseY});
    FFloatingWindow->SetBounds(s.X, s.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
  }
  if (!FAllowFloating) U = false;
  if (U || FToolBarState == tsFloating) {
    POINT p;
    GetCursorPos(&p);
    for (const auto& e : FDockList)
      if (PtInRect(e.Rect, p) && e.Panel != Parent()) {
        SetParent(e.Panel);
        FOldMouseX = 1;
        FreeFloatingWindow();
        return;
      }
  }
  if (U && FToolBarState != tsFloating) {
    bool allow = true;
    if (OnCanFloat) OnCanFloat(this, allow);
    if (allow) {
      FloatToolBar(0, 0, false);
      MeasureDockList();
    }
  }
}

// ==== Floating rows ==============================================================

Integer TAdvCustomToolBar::MaxFloatingRows() const {
  const Integer n = FATBControls->Count();
  Integer largest = 0;
  for (Integer i = 0; i < n; ++i) largest = std::max(largest, static_cast<TControl*>(FATBControls->GetItemsEx(i))->Width());
  const Integer L = std::max(FMinLength, largest + 2);
  Integer rows = 1, x = 2;
  for (Integer i = 0; i < n; ++i) {
    const Integer len = static_cast<TControl*>(FATBControls->GetItemsEx(i))->Width();
    if (L - x < len) {
      ++rows;
      x = 2;
    }
    x += len;
    if (x == L) {  // a row filled exactly counts one more
      ++rows;
      x = 2;
    }
  }
  return std::max<Integer>(1, std::min(rows, n));
}

namespace {
// Wraps the controls at Width into rows starting at 2 as the floating layout
// does; Gap is the smallest room left in a closed row, Last the room left in
// the last one.
Integer WrapRows(const std::vector<Integer>& Lengths, Integer Width, Integer& Gap, Integer& Last) {
  Integer rows = 1, x = 2;
  Gap = Width;
  for (Integer len : Lengths) {
    if (Width - x - 2 < len) {
      Gap = std::min(Gap, Width - x - 2);
      ++rows;
      x = 2;
    }
    x += len;
  }
  Last = Width - x - 2;
  return rows;
}

void SizeForRows(const std::vector<Integer>& Lengths, Integer Rows, Integer MinLength, Integer Thickness,
                 Integer Caption, Integer& Height, Integer& Width) {
  Integer largest = 0;
  for (Integer len : Lengths) largest = std::max(largest, len);
  Width = std::max(MinLength, largest + 4);
  Integer gap = 0, last = 0, rows = WrapRows(Lengths, Width, gap, last);
  while (rows > Rows) {
    Width += 10;
    rows = WrapRows(Lengths, Width, gap, last);
  }
  Height = rows * Thickness + Caption;
  if (rows >= 2) Width -= std::max<Integer>(0, std::min(gap, last));
}
}  // namespace

void TAdvCustomToolBar::FloatingSize(Integer& Height, Integer& Width) const {
  std::vector<Integer> lengths;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (c->Visible()) lengths.push_back(c->Width());
  }
  SizeForRows(lengths, FFloatingRows, FMinLength, FSizeAtDock, FCaptionHeight, Height, Width);
}

bool TAdvCustomToolBar::FloatingSizeForRows(Integer Rows, Integer& Height, Integer& Width) const {
  if (Rows <= 0 || MaxFloatingRows() < Rows) return false;
  std::vector<Integer> lengths;
  for (Integer i = 0; i < FATBControls->Count(); ++i)
    lengths.push_back(static_cast<TControl*>(FATBControls->GetItemsEx(i))->Width());
  SizeForRows(lengths, Rows, FMinLength, FSizeAtDock, FCaptionHeight, Height, Width);
  return true;
}

void TAdvCustomToolBar::SetFloatingRows(Integer Rows) {
  if (Rows <= 0 || Rows > MaxFloatingRows() || Rows == FFloatingRows) return;
  FFloatingRows = Rows;
  if (ComponentState().Contains(csLoading)) return;
  PositionControls(true);
  if (auto* w = dynamic_cast<TFloatingWindow*>(FFloatingWindow)) w->SetWindowSize();
}

// ==== Floating window: dragging an edge ==========================================

void TFloatingWindow::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomForm::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const Integer W = Width(), H = Height();
  if (X >= W - 5 && X <= W) {
    FResizingClip = rcRight;
    FMouseX = W;
    FMouseY = Y;
  } else if (Y >= H - 5 && Y <= H) {
    FResizingClip = rcBottom;
    FMouseY = H;
    FMouseX = X;
  } else if (X >= 0 && X <= 5) {
    FResizingClip = rcLeft;
    FMouseX = 0;
    FMouseY = Y;
  } else if (Y >= 0 && Y <= 5) {
    FResizingClip = rcTop;
    FMouseY = 0;
    FMouseX = X;
  } else {
    return;
  }
  FResizing = true;
  FResizingDir = 0;
}

void TFloatingWindow::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomForm::MouseMove(Shift, X, Y);
  const Integer W = Width(), H = Height();
  TCursor want = FOldCursor;
  if ((X >= 0 && X <= 5) || (X >= W - 5 && X <= W))
    want = crSizeWE;
  else if ((Y >= 0 && Y <= 5) || (Y >= H - 5 && Y <= H))
    want = crSizeNS;
  if (Cursor() != want) SetCursor(want);
  if (!Shift.Contains(ssLeft) || !FResizing || !FAdvCustomToolBar) return;
  TAdvCustomToolBar* t = FAdvCustomToolBar;
  const Integer rows = t->FloatingRows(), b = FBorderWidth;
  Integer qh = 0, qw = 0;
  auto query = [&](Integer k) { return t->FloatingSizeForRows(k, qh, qw); };
  auto repaintWhenChanged = [&] {
    if (t->FloatingRows() != rows) Invalidate();
  };
  // The left and top edges keep the opposite edge in place.
  auto setRowsKeepingRight = [&](Integer k) {
    const Integer oldW = Width();
    t->SetFloatingRows(k);
    SetBounds(Left() + oldW - Width(), Top(), Width(), Height());
  };
  auto setRowsKeepingBottom = [&](Integer k) {
    const Integer oldH = Height();
    t->SetFloatingRows(k);
    SetBounds(Left(), Top() + oldH - Height(), Width(), Height());
  };
  switch (FResizingClip) {
    case rcLeft: {
      const Integer d = X - FMouseX;
      if ((FResizingDir == 0 && d < -5) || (FResizingDir == 1 && d <= -3)) {
        setRowsKeepingRight(rows - 1);
        FMouseX = 0;
        FResizingDir = 1;
        repaintWhenChanged();
      } else if ((FResizingDir == 0 && d > 5) || (FResizingDir == 2 && d >= 3)) {
        setRowsKeepingRight(rows + 1);
        FMouseX = 0;
        FResizingDir = 2;
        repaintWhenChanged();
      } else if (FResizingDir == 1 && query(rows + 1) && X >= W - 2 * b - qw) {
        setRowsKeepingRight(rows + 1);
        FMouseX = 0;
        Invalidate();
      } else if (FResizingDir == 2 && query(rows - 1) && X <= W - 2 * b - qw) {
        setRowsKeepingRight(rows - 1);
        FMouseX = 0;
        Invalidate();
      }
      break;
    }
    case rcTop: {
      const Integer d = Y - FMouseY;
      if ((FResizingDir == 0 && d < -5) || (FResizingDir == 1 && d <= -3)) {
        setRowsKeepingBottom(rows + 1);
        FMouseY = 0;
        FResizingDir = 1;
        repaintWhenChanged();
      } else if ((FResizingDir == 0 && d > 5) || (FResizingDir == 2 && d >= 3)) {
        setRowsKeepingBottom(rows - 1);
        FMouseY = 0;
        FResizingDir = 2;
        repaintWhenChanged();
      } else if (FResizingDir == 1 && query(rows - 1) && Y >= H - 2 * b - qh - 2) {
        setRowsKeepingBottom(rows - 1);
        FMouseY = 0;
        repaintWhenChanged();
      } else if (FResizingDir == 2 && query(rows + 1) && Y <= H - 2 * b - qh) {
        setRowsKeepingBottom(rows + 1);
        FMouseY = 0;
        repaintWhenChanged();
      }
      break;
    }
    case rcRight: {
      const Integer d = X - FMouseX;
      if ((FResizingDir == 0 && d > 5) || (FResizingDir == 1 && d >= 3)) {
        t->SetFloatingRows(rows - 1);
        FMouseX = Width();
        FResizingDir = 1;
        repaintWhenChanged();
      } else if ((FResizingDir == 0 && d < -5) || (FResizingDir == 2 && d <= -3)) {
        t->SetFloatingRows(rows + 1);
        FMouseX = Width();
        FResizingDir = 2;
        repaintWhenChanged();
      } else if (FResizingDir == 1 && query(rows + 1) && X <= 2 * b + qw) {
        t->SetFloatingRows(rows + 1);
        FMouseX = Width();
        Invalidate();
      } else if (FResizingDir == 2 && query(rows - 1) && X >= 2 * b + qw) {
        t->SetFloatingRows(rows - 1);
        FMouseX = Width();
        Invalidate();
      }
      break;
    }
    case rcBottom: {
      const Integer d = Y - FMouseY;
      if ((FResizingDir == 0 && d > 5) || (FResizingDir == 1 && d >= 3)) {
        t->SetFloatingRows(rows + 1);
        FMouseY = Height();
        FResizingDir = 1;
        repaintWhenChanged();
      } else if ((FResizingDir == 0 && d < -5) || (FResizingDir == 2 && d <= -3)) {
        t->SetFloatingRows(rows - 1);
        FMouseY = Height();
        FResizingDir = 2;
        repaintWhenChanged();
      } else if (FResizingDir == 1 && query(rows - 1) && Y <= 2 * b + qh + 2) {
        t->SetFloatingRows(rows - 1);
        FMouseY = Height();
        repaintWhenChanged();
      } else if (FResizingDir == 2 && query(rows + 1) && Y >= 2 * b + qh) {
        t->SetFloatingRows(rows + 1);
        FMouseY = Height();
        repaintWhenChanged();
      }
      break;
    }
  }
}

void TFloatingWindow::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomForm::MouseUp(Button, Shift, X, Y);
  FResizing = false;
  FResizingDir = 0;
  FMouseX = FMouseY = 0;
}
