// Dragging controls onto other controls, and docking them into dock sites.
//
// A drag holds the mouse through a hidden window of its own that takes the
// capture: the mouse moves it (the control under the cursor hears
// DragOver), releasing the left button drops it, the right button, Esc or
// a lost capture cancel it.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "classlib/Controls.h"
#include "classlib/Forms.h"

// Carries a mouse drag from BeginDrag to its drop or cancel, and moves controls between dock sites
// and floating windows. One drag exists at a time, held in gDrag. Messages to the capture window
// feed DragTo, which finds the target and asks whether it accepts, and DragDone, which takes the
// state down and reports the end. Source and target are raw pointers paired with alive tokens,
// because handlers run in between and may free either control. A dock drag ends in ManualDock or
// ManualFloat, which update the host site, its client list and the floating window together.
struct DragState {
  TControl* source = nullptr;
  std::shared_ptr<bool> sourceAlive;
  TDragObject* object = nullptr;
  bool ownsObject = true;
  bool started = false;
  bool ending = false;
  Integer threshold = DragThreshold;
  TPoint start{};
  TControl* target = nullptr;  // the control under the cursor
  std::shared_ptr<bool> targetAlive;
  bool accepted = false;
  HWND capture = nullptr;
};

namespace {

// Null while no drag is in progress. BeginDrag sets it, and DragDone clears it before the drop
// handlers run.
DragState* gDrag = nullptr;

void DragTo(const TPoint& P);
void DragDone(bool Drop);

// The dock site for a point: the nearest windowed control with DockSite on.
TWinControl* DockSiteAt(TControl* Control) {
  // The climb starts at the control itself, so a site nested inside another site wins over the
  // outer one.
  for (TControl* c = Control; c; c = c->Parent())
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->DockSite()) return w;
  return nullptr;
}

HWND MakeCaptureWindow() {
  static const std::u16string kClass = u"TDragCapture";
  WNDCLASS wc;
  // The class is registered on the first drag; later calls find it here and only create a window.
  if (!GetClassInfo(kClass, wc)) {
    static WNDPROC proc = MakeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      // Until BeginDrag has stored the handle, and again once DragDone has begun, messages get the
      // default handling. Destroying the window therefore cannot cancel the drag a second time.
      if (!gDrag || gDrag->capture != h || gDrag->ending) return DefWindowProc(h, m, w, l);
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      switch (m) {
        case WM_MOUSEMOVE:
          ClientToScreen(h, &p);
          DragTo(Point(p.x, p.y));
          return 0;
        case WM_LBUTTONUP:
          ClientToScreen(h, &p);
          // One more move at the release point, so that the drop uses the target and the answer
          // for exactly that place.
          DragTo(Point(p.x, p.y));
          DragDone(true);
          return 0;
        case WM_RBUTTONDOWN:
          DragDone(false);
          return 0;
        case WM_KEYDOWN:
          if (w == VK_ESCAPE) DragDone(false);
          return 0;
        case WM_CAPTURECHANGED:
          // The message names the window that gains the capture; only a different window means
          // that the drag has lost it.
          if (reinterpret_cast<HWND>(l) != h) DragDone(false);
          return 0;
        default:
          return DefWindowProc(h, m, w, l);
      }
    });
    wc.lpfnWndProc = proc;
    wc.lpszClassName = kClass;
    RegisterClass(wc);
  }
  return CreateWindowEx(0, kClass, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// The drag begins for real: the drag object is made and the start told.
void StartDrag() {
  DragState& d = *gDrag;
  d.started = true;
  TDragObject* obj = nullptr;
  d.source->DoStartDragFor(obj);
  // A source freed by its own start handler leaves d.object null, which DragTo and DragDone test
  // for through the alive token.
  if (!*d.sourceAlive) return;
  if (obj) {
    // An object supplied by the start handler stays the handler's to free; DragDone deletes only
    // those made here.
    d.ownsObject = false;
  } else {
    obj = d.source->DragKind() == dkDock ? static_cast<TDragObject*>(new TDragDockObject)
                                         : static_cast<TDragObject*>(new TDragControlObject);
    d.ownsObject = true;
  }
  obj->FControl = d.source;
  obj->FDragPos = d.start;
  d.object = obj;
}

// What DragOver and DragDrop hand the target: the control for a plain
// control drag, else the drag object.
TObject* SourceOf(const DragState& d) {
  // The comparison is by exact class name, so an object with any other class name reaches the
  // target as itself.
  if (d.object && d.object->ClassName() == u"TDragControlObject") return d.object->Control();
  return d.object;
}

void TellTarget(TControl* Target, const TPoint& P, TDragState State, bool& Accept) {
  DragState& d = *gDrag;
  TPoint local = Target->ScreenToClient(P);
  if (d.object->IsDock()) {
    // The cast holds because DragTo passes the target of a dock drag through DockSiteAt, which
    // yields only windowed controls.
    auto* site = static_cast<TWinControl*>(Target);
    auto* dock = static_cast<TDragDockObject*>(d.object);
    dock->SetDockRect(Bounds(site->ClientOrigin().x, site->ClientOrigin().y, site->ClientWidth(), site->ClientHeight()));
    site->DockOver(dock, local.x, local.y, State, Accept);
  } else {
    Target->DragOver(SourceOf(d), local.x, local.y, State, Accept);
  }
}

void DragTo(const TPoint& P) {
  if (!gDrag) return;
  DragState& d = *gDrag;
  if (!d.started) {
    // The drag waits while both distances are below the threshold. With a threshold of 5, a move
    // of (4, 4) waits and (5, 0) starts; with 0 the first move starts it.
    if (std::abs(P.x - d.start.x) < d.threshold && std::abs(P.y - d.start.y) < d.threshold) return;
    StartDrag();
    if (!gDrag || !*d.sourceAlive) return;
  }
  d.object->FDragPos = P;
  TControl* under = FindDragTarget(P, false);
  if (d.object->IsDock()) under = DockSiteAt(under);
  // A dead target counts as changed even if a new control now has the same address. It gets no
  // dsDragLeave, only the new target's dsDragEnter follows.
  if (under != d.target || (d.target && !*d.targetAlive)) {
    if (d.target && *d.targetAlive) {
      bool ignored = false;
      TellTarget(d.target, P, dsDragLeave, ignored);
    }
    d.target = under;
    d.targetAlive = under ? under->AliveToken() : nullptr;
    d.accepted = false;
    if (under) {
      bool accept = true;
      TellTarget(under, P, dsDragEnter, accept);
      d.accepted = accept;
    }
  } else if (under) {
    // The question is put again on each move, so a target can accept in some parts of its area and
    // refuse in others.
    bool accept = true;
    TellTarget(under, P, dsDragMove, accept);
    d.accepted = accept;
  }
  d.object->FDragTarget = d.accepted ? d.target : nullptr;
}

void DragDone(bool Drop) {
  if (!gDrag || gDrag->ending) return;
  DragState& d = *gDrag;
  // Must come before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise enter DragDone again.
  d.ending = true;
  HWND capture = d.capture;
  d.capture = nullptr;
  // Another window may already hold the capture, which is then left alone.
  if (GetCapture() == capture) ReleaseCapture();
  DestroyWindow(capture);
  // The local owner keeps d valid to the end of the function, while the null gDrag lets a drop
  // handler begin a new drag.
  std::unique_ptr<DragState> owned(gDrag);
  gDrag = nullptr;
  // A press that never passed the threshold ends here without an end event, as does a drag whose
  // source is gone.
  if (!d.started || !d.object || !*d.sourceAlive) {
    if (d.ownsObject) delete d.object;
    return;
  }
  TPoint pos = d.object->FDragPos;
  TControl* target = d.target && *d.targetAlive && d.accepted ? d.target : nullptr;
  d.object->FCancelling = !Drop;
  d.object->FDropped = Drop && target;
  TPoint local = target ? target->ScreenToClient(pos) : Point(0, 0);
  if (d.object->IsDock()) {
    if (Drop) {
      if (target) {
        auto* site = static_cast<TWinControl*>(target);
        auto* dock = static_cast<TDragDockObject*>(d.object);
        // The old site can refuse through OnUnDock, and handlers may free either control, so
        // DockDrop is told only after a completed docking.
        if (d.source->ManualDock(site, nullptr, alNone) && *d.sourceAlive && *d.targetAlive)
          site->DockDrop(dock, local.x, local.y);
      } else {
        // Dropped where no site takes it: the control floats there.
        d.source->ManualFloat(Bounds(pos.x, pos.y, d.source->Width(), d.source->Height()));
      }
    }
  } else if (target && Drop) {
    auto alive = d.sourceAlive;
    target->DragDrop(SourceOf(d), local.x, local.y);
    if (!*alive) {
      if (d.ownsObject) delete d.object;
      return;
    }
  }
  // The source hears of the end after a cancel too; a null target tells it that no control took
  // the drop.
  if (*d.sourceAlive) d.source->DoEndDragFor(Drop ? target : nullptr, local.x, local.y);
  if (d.ownsObject) delete d.object;
}

}  // namespace

// Null before the drag has really started, and also inside the drop and end handlers, as gDrag is
// cleared by then.
TDragObject* CurrentDragObject() { return gDrag ? gDrag->object : nullptr; }

// ==== TControl: dragging ===========================================================================================
void TControl::BeginDrag(bool Immediate, Integer Threshold) {
  if (gDrag) return;
  auto* d = new DragState;
  d->source = this;
  d->sourceAlive = FAlive;
  // A negative threshold selects the default, DragThreshold.
  d->threshold = Threshold < 0 ? DragThreshold : Threshold;
  POINT p;
  GetCursorPos(&p);
  d->start = Point(p.x, p.y);
  gDrag = d;
  d->capture = MakeCaptureWindow();
  SetCapture(d->capture);
  // Skips the threshold: the start event fires before BeginDrag returns, without any mouse move.
  if (Immediate) StartDrag();
}

void TControl::EndDrag(bool Drop) {
  if (gDrag && gDrag->source == this) DragDone(Drop);
}

// Already true between BeginDrag and the first move past the threshold.
bool TControl::Dragging() const { return gDrag && gDrag->source == this; }

void TControl::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Without a handler nothing is accepted.
  Accept = static_cast<bool>(OnDragOver);
  // Accept goes in as true, so a handler that leaves it untouched accepts.
  if (Accept) Fire(OnDragOver, this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, Integer X, Integer Y) { Fire(OnDragDrop, this, Source, X, Y); }

void TControl::DoStartDrag(TDragObject*& DragObject) {
  Fire(FDragKind == dkDock ? OnStartDock : OnStartDrag, this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  Fire(FDragKind == dkDock ? OnEndDock : OnEndDrag, this, Target, X, Y);
}

void TControl::DoStartDragFor(TDragObject*& DragObject) { DoStartDrag(DragObject); }
void TControl::DoEndDragFor(TObject* Target, Integer X, Integer Y) { DoEndDrag(Target, X, Y); }

// ==== Docking ==================================================================================================
void TWinControl::DockOver(TDragObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // Unlike DragOver, a dock site accepts when it has no handler.
  Accept = true;
  Fire(OnDockOver, this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragObject* Source, Integer X, Integer Y) { Fire(OnDockDrop, this, Source, X, Y); }

bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  // Without a site the control is floated at its present place on the screen.
  if (!NewDockSite) return ManualFloat(Bounds(ClientOrigin().x, ClientOrigin().y, FWidth, FHeight));
  if (NewDockSite == FHostDockSite) return true;
  if (FHostDockSite) {
    bool allow = true;
    // The old site is asked before anything changes, so a refusal leaves the control docked as it
    // was.
    Fire(FHostDockSite->OnUnDock, FHostDockSite, this, NewDockSite, allow);
    if (!allow) return false;
    auto& list = FHostDockSite->FDockClients;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // The floating window is remembered here and freed only after SetParent has moved the control
  // out of it.
  TWinControl* floatHost = FFloatHost;
  FFloatHost = nullptr;
  FFloating = false;
  if (ControlSide != alNone) SetAlign(ControlSide);
  SetParent(NewDockSite);
  // With no side given, the control takes the position of the sibling it was dropped on but keeps
  // its own size.
  if (DropControl && DropControl->Parent() == NewDockSite && ControlSide == alNone)
    SetBounds(DropControl->Left(), DropControl->Top(), FWidth, FHeight);
  NewDockSite->FDockClients.push_back(this);
  FHostDockSite = NewDockSite;
  if (floatHost) FreeObject(floatHost);
  return true;
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
  // A control already floating only moves its window; the size in ScreenPos is not used.
  if (FFloating && FFloatHost) {
    FFloatHost->SetBounds(ScreenPos.Left, ScreenPos.Top, FFloatHost->Width(), FFloatHost->Height());
    return true;
  }
  if (FHostDockSite) {
    bool allow = true;
    Fire(FHostDockSite->OnUnDock, FHostDockSite, this, nullptr, allow);
    if (!allow) return false;
    auto& list = FHostDockSite->FDockClients;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    FHostDockSite = nullptr;
  }
  // A small tool window of its own holds the floating control.
  auto* host = CreateObject<TForm>(Application);
  host->SetBorderStyle(bsSizeToolWin);
  host->SetCaption(Caption());
  // Sizing the client area first lets the host's Width and Height include its frame when SetBounds
  // reads them next.
  host->SetClientSize(FWidth, FHeight);
  host->SetBounds(ScreenPos.Left, ScreenPos.Top, host->Width(), host->Height());
  SetParent(host);
  SetBounds(0, 0, FWidth, FHeight);
  FFloatHost = host;
  FFloating = true;
  host->Show();
  return true;
}
