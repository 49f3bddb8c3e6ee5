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
