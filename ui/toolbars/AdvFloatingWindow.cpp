// The floating window: frames a torn-off toolbar and changes its rows when an
// edge is dragged; the toolbar itself runs the drag loop.
#include "ui/toolbars/AdvFloatingWindow.h"

#include <algorithm>

#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "ui/toolbars/AdvDockPanel.h"

// Frames a floating toolbar with a painted border and turns drags on the window's edges into
// changes of the toolbar's row count. The window takes its size from the toolbar, never the other
// way round: SetWindowSize reads the toolbar's width and height and adds the border. A drag runs
// from MouseDown, which notes the edge and a reference coordinate, through MouseMove, which asks
// the toolbar for one row more or less, to MouseUp, which clears the drag state. The toolbar is
// linked, not owned, so a free notification clears the pointer. Static initialisation puts the
// window's maker into FloatingWindowMaker.
TFloatingWindow::TFloatingWindow(TComponent* AOwner) : TCustomForm(AOwner), FOwner(AOwner) {}

void TFloatingWindow::SetAdvCustomToolBar(TAdvCustomToolBar* Value) {
  if (Value == FAdvCustomToolBar) return;
  // The free notification moves from the old toolbar to the new one, so that Notification hears
  // when the linked toolbar is freed.
  if (FAdvCustomToolBar) FAdvCustomToolBar->RemoveFreeNotification(this);
  FAdvCustomToolBar = Value;
  if (Value) Value->FreeNotification(this);
}

void TFloatingWindow::SetBorderWidth(Integer Value) {
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  // Without a toolbar this returns at once, so the maker can set the width before one is attached.
  SetWindowSize();
}

void TFloatingWindow::SetWindowSize() {
  if (!FAdvCustomToolBar) return;
  const Integer b = FBorderWidth;
  // With a border of 2, a toolbar of 100 by 26 gives a window of 106 by 32 and sits at 3, 3.
  SetBounds(Left(), Top(), FAdvCustomToolBar->Width() + 2 * b + 2, FAdvCustomToolBar->Height() + 2 * b + 2);
  FAdvCustomToolBar->SetBounds(b + 1, b + 1, FAdvCustomToolBar->Width(), FAdvCustomToolBar->Height());
  Invalidate();
}

void TFloatingWindow::Paint() {
  TCustomForm::Paint();
  // clNone switches the frame off; the base painting has already run.
  if (FBorderColor == clNone) return;
  TCanvas* c = Canvas();
  c->Pen()->SetColor(FBorderColor);
  c->Pen()->SetWidth(FBorderWidth);
  c->Rectangle(1, 1, Width(), Height());
  const Integer b = FBorderWidth, W = Width(), H = Height();
  // These four pixels are the corners just inside the border: with a width of 2 the first is 2, 2,
  // while the toolbar starts at 3, 3 and leaves it uncovered.
  c->SetPixels(b, b, FBorderColor);
  c->SetPixels(W - b - 1, b, FBorderColor);
  c->SetPixels(b, H - b - 1, FBorderColor);
  c->SetPixels(W - b - 1, H - b - 1, FBorderColor);
}

void TFloatingWindow::WMClose(TMessage& Message) {
  TCustomForm::WMClose(Message);
  // Closing hides the toolbar as well, so its Visible property agrees with what the user sees.
  if (FAdvCustomToolBar) FAdvCustomToolBar->SetVisible(false);
}

void TFloatingWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomForm::Notification(AComponent, Operation);
  // Without this, a later SetWindowSize or mouse move would use a freed toolbar.
  if (Operation == opRemove && AComponent == FAdvCustomToolBar) FAdvCustomToolBar = nullptr;
}

// ==== The toolbar's floating window maker =======================================

namespace {
// The toolbar tears off into this window: borderless, stay-on-top, framed
// with the styler's border.
TWinControl* MakeFloatingWindow(TAdvCustomToolBar* ToolBar, TComponent* Owner) {
  auto* w = CreateObject<TFloatingWindow>(Owner);
  w->SetBorderIcons(TBorderIcons{});
  w->SetBorderStyle(bsNone);
  w->SetFormStyle(fsStayOnTop);
  w->SetPosition(poDesigned);
  // Without a toolbar or a styler the window keeps the border width and colour its fields start
  // with.
  if (TCustomAdvToolBarStyler* styler = ToolBar ? ToolBar->CurrentToolBarStyler() : nullptr) {
    w->SetBorderWidth(styler->FloatingWindowBorderWidth());
    w->SetBorderColor(styler->FloatingWindowBorderColor());
  }
  // The window goes back hidden and still without its toolbar, which SetToolBar attaches.
  w->SetVisible(false);
  return w;
}
// The constant exists for its initialiser, which gives the call a place to run; its value is not
// read.
const bool floatingWindowMakerInstalled = [] {
  InstallFloatingWindowMaker();
  return true;
}();
}  // namespace

void InstallFloatingWindowMaker() { FloatingWindowMaker = MakeFloatingWindow; }

// ==== Floating window: dragging an edge ==========================================

void TFloatingWindow::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomForm::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const Integer W = Width(), H = Height();
  // The right edge is tested first, so it wins the lower right corner: in a window of 200 by 60, a
  // press at 198, 58 drags the right edge.
  if (X >= W - 5 && X <= W) {
    FResizingClip = rcRight;
    // The reference is the edge, not the pointer. A press 5 pixels inside starts with a distance
    // of -5, which still changes nothing.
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
  // The cursor above also follows plain hovering; from here on a drag started on an edge is
  // needed.
  if (!Shift.Contains(ssLeft) || !FResizing || !FAdvCustomToolBar) return;
  TAdvCustomToolBar* t = FAdvCustomToolBar;
  const Integer rows = t->FloatingRows(), b = FBorderWidth;
  Integer qh = 0, qw = 0;
  // Fills qh and qw with the size at k rows. The conditions below call it before they compare,
  // since the sizes are valid only after it succeeds.
  auto query = [&](Integer k) { return t->FloatingSizeForRows(k, qh, qw); };
  auto repaintWhenChanged = [&] {
    // The toolbar may keep its row count, and then nothing is repainted.
    if (t->FloatingRows() != rows) Invalidate();
  };
  // The left and top edges keep the opposite edge in place.
  auto setRowsKeepingRight = [&](Integer k) {
    const Integer oldW = Width();
    t->SetFloatingRows(k);
    // Relies on SetFloatingRows having resized this window. If 200 shrinks to 160 at Left 300,
    // Left becomes 340 and the right edge stays at 500.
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
      // The first step needs more than 5 pixels, further steps the same way 3. Pulling outward
      // widens the window, so 3 rows become 2.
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
      // Pulling the top edge outward makes the window taller, so here a row is added where the
      // left edge takes one away.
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
        // The right edge has moved with the new width, so the next distance is measured from
        // there; the left edge is at 0 again after each step.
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
  // Ends the drag whichever button is released; the cleared direction makes the next drag start
  // with the larger threshold.
  FResizing = false;
  FResizingDir = 0;
  FMouseX = FMouseY = 0;
}
