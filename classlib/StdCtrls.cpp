// Standard controls over Qt widgets.
#include "classlib/StdCtrls.h"
#include "platform/OwnerDraw.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTextBlock>

#include <algorithm>
#include <utility>

#include "classlib/Forms.h"
#include "classlib/internal/NativeQt.h"
#include "platform/Gdi.h"
#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

using namespace nativeqt;

// ==== Qt helpers ======================================================================================
namespace nativeqt {

// ColorToRGB comes first, so that a system colour such as clWindow is a real RGB value before Qt
// sees it.
QColor QtColor(TColor c) { return QColor::fromRgb(gdiqt::ToQRgb(ColorToRGB(c))); }
QFont QtFont(TFont* f) { return gdiqt::FontOf(f->Handle()); }

namespace {
// One virtual-key code and its Qt key. The table is scanned in both directions, so a code or a key
// entered twice would be found at its first row only and the two lookups would no longer invert
// each other.
struct KeyPair {
  Word vk;
  int key;
};
const KeyPair kKeys[] = {
    {VK_BACK, Qt::Key_Backspace}, {VK_TAB, Qt::Key_Tab},     {VK_RETURN, Qt::Key_Return}, {VK_ESCAPE, Qt::Key_Escape},
    {VK_SPACE, Qt::Key_Space},    {VK_PRIOR, Qt::Key_PageUp}, {VK_NEXT, Qt::Key_PageDown}, {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},      {VK_LEFT, Qt::Key_Left},   {VK_UP, Qt::Key_Up},         {VK_RIGHT, Qt::Key_Right},
    {VK_DOWN, Qt::Key_Down},      {VK_INSERT, Qt::Key_Insert}, {VK_DELETE, Qt::Key_Delete}, {VK_SHIFT, Qt::Key_Shift},
    {VK_CONTROL, Qt::Key_Control}, {VK_MENU, Qt::Key_Alt},
};
}  // namespace

// Digits and capital letters have the same codes on both sides and pass through. Function keys
// keep their distance from F1: VK_F1 + 4 becomes Qt::Key_F1 + 4, which is F5. 0 means no
// counterpart, and DefaultHandler then sends the widget nothing.
int QtKeyOfVK(Word vk) {
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.key;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + (vk - VK_F1);
  return 0;
}
// The inverse of QtKeyOfVK, with the same ranges. Lower-case codes need no entry, because Qt
// reports a letter key by its capital whether or not Shift is down.
Word VKOfQtKey(int key) {
  for (const auto& k : kKeys)
    if (k.key == key) return k.vk;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return static_cast<Word>(key);
  if (key >= Qt::Key_F1 && key < Qt::Key_F1 + 24) return static_cast<Word>(VK_F1 + (key - Qt::Key_F1));
  return 0;
}
// GetKeyState has its high bit set while a key is held, which makes the result negative; the sign
// test therefore reads "down" and ignores the toggle bit.
Qt::KeyboardModifiers CurrentModifiers() {
  Qt::KeyboardModifiers m;
  if (GetKeyState(VK_SHIFT) < 0) m |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) m |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) m |= Qt::AltModifier;
  return m;
}

// An empty icon answers a null list, an index out of range and an image that can't be fetched, so
// callers need no test of their own.
QIcon IconOf(TCustomImageList* images, Integer index) {
  if (!images || index < 0 || index >= images->Count()) return QIcon();
  TBitmap bmp;
  if (!images->GetBitmap(index, &bmp)) return QIcon();
  QImage* img = gdiqt::ImageOfBitmap(bmp.Handle());
  // The image is reached through the handle of the local bitmap, which is gone when this function
  // returns, so the icon is built from a deep copy.
  return img ? QIcon(QPixmap::fromImage(img->copy())) : QIcon();
}

// Lets a control's canvas draw through a Qt painter: a device context is made over Painter, lent
// to Canvas while Draw runs and taken back at the end. Font and brush are set beforehand, in the
// highlight colours for a selected item, so Draw can fill and write without choosing colours
// itself.
void DrawOwnerItem(TCanvas* Canvas, TFont* Font, TColor Color, QPainter* Painter, const TRect& Rect,
                   TOwnerDrawState State, const std::function<void()>& Draw) {
  gdiqt::PainterSurface surface;
  QPaintDevice* dev = Painter->device();
  // The surface has the size of the whole device, not of the item, since Rect is given in the
  // device's coordinates. Without a device the item's right and bottom edges serve, the smallest
  // size that still holds it.
  surface.width = surface.physicalWidth = dev ? dev->width() : Rect.Right;
  surface.height = surface.physicalHeight = dev ? dev->height() : Rect.Bottom;
  HDC dc = gdiqt::CreatePainterDC(Painter, surface);
  if (!dc) return;
  Canvas->SetHandle(dc);
  Canvas->SetFont(Font);
  if (State.Contains(odSelected)) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
  } else {
    Canvas->Brush()->SetColor(Color);
  }
  // A guard object, so that an exception out of Draw releases the context too. The canvas has to
  // let go of the handle before DeleteDC destroys it.
  struct Release {
    TCanvas* c;
    HDC dc;
    ~Release() {
      c->SetHandle(nullptr);
      DeleteDC(dc);
    }
  } release{Canvas, dc};
  Draw();
  // The focus frame comes last, or the fill done by Draw would cover it.
  if (State.Contains(odFocused) && !State.Contains(odNoFocusRect)) Canvas->DrawFocusRect(Rect);
}

// Translates Qt's state flags into the owner-draw set and hands the row to the FPaint callback. A
// selected item with the focus arrives as {odSelected, odFocused}; a missing enabled flag becomes
// odDisabled.
void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TOwnerDrawState st;
  if (option.state & QStyle::State_Selected) st.Include(odSelected);
  if (option.state & QStyle::State_HasFocus) st.Include(odFocused);
  if (!(option.state & QStyle::State_Enabled)) st.Include(odDisabled);
  // Saving and restoring keeps the font, brush or clip that one item sets away from the next item
  // and from the view's own painting.
  painter->save();
  FPaint(painter, index.row(), option.rect, st);
  painter->restore();
}
// The width is taken from the view; the height alone is asked of the control, by row.
QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return QSize(option.rect.width(), FSize(index.row()));
}

}  // namespace nativeqt

// ==== The filter between the widget and the control =====================================================
// Keys the user types into the widget go to the control's window first
// (which hands them on to the widget as its default handling); mouse input
// becomes the control's mouse messages, whose default handling is the
// widget's own; the focus the widget takes is the window's focus.
class TNativeFilter : public QObject {
public:
  // The flag is shared with the control, whose destructor sets it to false. Code that still holds
  // a copy can thus find out that C is gone without touching C.
  explicit TNativeFilter(TNativeControl* c) : C(c), Alive(c->AliveToken()) {}
  TNativeControl* C;
  std::shared_ptr<bool> Alive;
  // True while an event is sent to the widget as the control's default handling. The filter then
  // lets the event through; otherwise it would turn it into a message again and the two would go
  // round in circles.
  bool PassKey = false;
  // The Qt mouse event now being handled and the object it was meant for, parked while the control
  // works on the message made from it. Qt owns the event and it lives only as long as the
  // eventFilter call, so the pair must not be kept beyond that.
  QObject* PendingTarget = nullptr;
  QEvent* PendingEvent = nullptr;
  // Dragging.
  bool DragArmed = false;
  // True when the drag was asked for at once, so that no distance has to be covered first.
  bool DragImmediate = false;
  bool Dragging = false;
  QPoint DragStart;
  // The control the drag is over at the moment, remembered so that it can be sent dsDragLeave when
  // the pointer moves on.
  TControl* DragTarget = nullptr;
  // The latest answer of DragTarget; a release of the button drops only when it is true.
  bool DragAccepted = false;

  // The step at which the widget at last sees the mouse event, called by DefaultHandler. A control
  // that swallows its message never gets here, and the widget then doesn't react. The pair is
  // cleared before the event is sent, so a second default call for the same message delivers
  // nothing.
  void DeliverPending() {
    if (!PendingEvent) return;
    QObject* t = PendingTarget;
    QEvent* e = PendingEvent;
    PendingTarget = nullptr;
    PendingEvent = nullptr;
    PassKey = true;
    QPointer<QObject> guard(t);
    QApplication::sendEvent(t, e);
    if (*Alive) PassKey = false;
  }
  // The popup window of the widget (a combo box's dropped list) that O is
  // in, or null.
  QWidget* InOwnPopup(QObject* O) const {
    // The parents are followed upward from the popup until this control's widget turns up. The
    // popup of another control leads elsewhere and gives null, and so does a null O, as the cast
    // passes null on.
    auto* w = qobject_cast<QWidget*>(O);
    QWidget* popup = w ? w->window() : nullptr;
    if (!popup || popup->windowType() != Qt::Popup) return nullptr;
    for (QWidget* p = popup->parentWidget(); p; p = p->parentWidget())
      if (p == C->NativeWidget()) return popup;
    return nullptr;
  }
  // The key last announced by ShortcutOverride inside the control's own popup, or 0. The next key
  // press takes it and resets it.
  int ListKey = 0;
  // A scroll area shows its contents in a viewport that lies inside the frame and the scroll bars.
  // Mouse positions are counted from there, so that they match the item positions a list reports.
  QWidget* ClientWidget() const {
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(C->NativeWidget())) return sa->viewport();
    return C->NativeWidget();
  }
  // Returning true keeps an event from its receiver, false lets it go on. The filter sits on the
  // host window, on the widget and on the widget's inner children, and o tells which of them is
  // meant. Keys are passed to the host, mouse events become messages to the control, and focus
  // changes are merely followed.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!*Alive || !C->HandleAllocated() || !C->NativeWidget()) return false;
    if (o == platform::internal::WidgetOf(C->Handle())) {
      // What the widget did not take and handed up to the window was the
      // window's already.
      switch (e->type()) {
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: case QEvent::MouseMove:
        case QEvent::Wheel:
          // With PassKey set, the widget has just been offered this event as default handling and
          // has passed it up unused. Swallowing it here stops the host from making a second
          // message of it.
          return PassKey;
        default:
          return false;
      }
    }
    switch (e->type()) {
      case QEvent::FocusIn:
        // The comparison avoids a needless SetFocus when the window already has the focus, as it
        // does when the focus reached the widget through the window.
        if (::GetFocus() != C->Handle()) ::SetFocus(C->Handle());
        return false;
      case QEvent::ShortcutOverride:
        // A dropped list picks its item on Return before the key itself
        // arrives; remember it, so that the key does not go on to the
        // dialog and press its default button.
        ListKey = InOwnPopup(o) ? static_cast<QKeyEvent*>(e)->key() : 0;
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        if (PassKey) return false;
        if (e->type() == QEvent::KeyPress) {
          // The exchange clears the mark at the first press, so it can swallow one press at most.
          // Return in a dropped list runs so: ShortcutOverride stores Key_Return, the list picks
          // its item and closes, and the press then finds the same key and a hidden popup and is
          // dropped.
          const int listKey = std::exchange(ListKey, 0);
          auto* popup = InOwnPopup(o);
          if (popup && listKey == static_cast<QKeyEvent*>(e)->key() && !popup->isVisible()) return true;
        }
        QWidget* win = platform::internal::WidgetOf(C->Handle());
        if (!win) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // A copy goes to the host, since e is still in delivery to the widget; returning true ends
        // that delivery. The widget gets its key later, from DefaultHandler with PassKey set, and
        // only if the control has left the key unhandled.
        QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        QApplication::sendEvent(win, &copy);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        if (PassKey) return false;
        auto* m = static_cast<QMouseEvent*>(e);
        QWidget* client = ClientWidget();
        QPoint global = m->globalPosition().toPoint();
        // The event's own position is relative to o, which may be some inner child, so the point
        // goes through screen coordinates into the client widget.
        QPoint p = client ? client->mapFromGlobal(global) : m->position().toPoint();
        UINT msg = WM_MOUSEMOVE;
        Qt::MouseButton b = m->button();
        if (e->type() != QEvent::MouseMove) {
          bool down = e->type() != QEvent::MouseButtonRelease;
          bool dbl = e->type() == QEvent::MouseButtonDblClick;
          // The button picks the family of messages, the event type the member of it. Other
          // buttons, such as back and forward, have no message here and go to the widget
          // unchanged.
          if (b == Qt::LeftButton) msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          else if (b == Qt::RightButton) msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          else if (b == Qt::MiddleButton) msg = dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          else return false;
        }
        // Qt's buttons() includes the button just pressed and leaves out the one just released,
        // which is also how the MK_ flags of a mouse message count. A plain left press thus gives
        // MK_LBUTTON and its release 0.
        WPARAM keys = 0;
        if (m->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
        if (m->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
        if (m->buttons() & Qt::MiddleButton) keys |= MK_MBUTTON;
        if (m->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
        if (m->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
        LPARAM lp = MAKELPARAM(p.x(), p.y());
        // A local copy of the shared flag. Once a handler has destroyed the control, this filter
        // is deleted with it, and its members can't be read to find that out.
        auto alive = Alive;
        // During a drag the mouse belongs to the drag: the control gets no mouse message and the
        // widget no event, so a list's selection doesn't run after the pointer.
        if (Dragging) {
          DragMouse(e->type(), global, p);
          return true;
        }
        MSG mm{C->Handle(), msg, keys, lp, 0, POINT{global.x(), global.y()}};
        // The application sees the message before the control does, as it would in a message loop;
        // when it takes the message, neither the control nor the widget hears of it.
        if (Application && Application->ProcessMessage(mm)) return true;
        if (!*alive) return true;
        // The event has to be parked before Perform, because DeliverPending is reached from inside
        // it, through DefaultHandler.
        PendingTarget = o;
        PendingEvent = e;
        C->Perform(msg, keys, lp);
        if (!*alive) return true;
        // If the control handled the message without its default handling, the event is still
        // parked here and is dropped.
        PendingTarget = nullptr;
        PendingEvent = nullptr;
        // Automatic dragging starts after a few pixels with the left button down.
        if (msg == WM_LBUTTONDOWN && C->DragMode() == dmAutomatic) {
          DragArmed = true;
          DragImmediate = false;
          DragStart = global;
        } else if (msg == WM_MOUSEMOVE && DragArmed && (m->buttons() & Qt::LeftButton)) {
          // The distance is the sum of both directions: 3 pixels across and 2 down make 5 and
          // start the drag, 2 and 2 make 4 and don't.
          if (DragImmediate || (global - DragStart).manhattanLength() >= 5) StartDrag(global, p);
        } else if (msg == WM_LBUTTONUP) {
          DragArmed = false;
        }
        return true;
      }
      default:
        return false;
    }
  }

  // Dragging is set before the control is told, so its Dragging() already answers true inside the
  // start handler.
  void StartDrag(const QPoint& global, const QPoint& p) {
    DragArmed = false;
    Dragging = true;
    DragTarget = nullptr;
    DragAccepted = false;
    auto alive = Alive;
    TDragObject* ignored = nullptr;
    C->DoStartDragFor(ignored);
    if (!*alive) return;
    // A first move at the starting point, so that the control beneath gets its dsDragEnter now and
    // not at the next motion of the mouse.
    DragMouse(QEvent::MouseMove, global, p);
  }
  static TControl* DropTargetAt(const QPoint& global) {
    return FindDragTarget(Point(global.x(), global.y()), false);
  }
  // A point in the target's terms: a scrolled list's viewport for native
  // controls, the client area for the others.
  static TPoint TargetPoint(TControl* target, const QPoint& global) {
    TPoint cp = target->ScreenToClient(Point(global.x(), global.y()));
    // A native control that has no widget keeps the ScreenToClient result.
    if (auto* n = dynamic_cast<TNativeControl*>(target)) {
      QWidget* client = n->NativeWidget();
      if (auto* sa = qobject_cast<QAbstractScrollArea*>(client)) client = sa->viewport();
      if (client) {
        QPoint v = client->mapFromGlobal(global);
        cp = Point(v.x(), v.y());
      }
    }
    return cp;
  }
  // The answer is reset before each question, so a target has to agree again at every step; one
  // that says nothing refuses, and so does a null target.
  void DragOver(TControl* target, const QPoint& global, TDragState state, bool& accept) {
    accept = false;
    if (!target) return;
    TPoint cp = TargetPoint(target, global);
    target->DragOver(C, cp.X, cp.Y, state, accept);
  }
  // One step of the drag. Going from one control to another sends dsDragLeave to the old one and
  // then dsDragEnter to the new; staying on the same one sends dsDragMove. Each of these calls can
  // run a handler that destroys the dragged control, so the local flag is tested after each before
  // a member is used again.
  void DragMouse(QEvent::Type type, const QPoint& global, const QPoint&) {
    auto alive = Alive;
    TControl* t = DropTargetAt(global);
    if (t != DragTarget) {
      bool dummy = false;
      if (DragTarget) DragOver(DragTarget, global, dsDragLeave, dummy);
      if (!*alive) return;
      DragTarget = t;
      DragAccepted = false;
      if (t) DragOver(t, global, dsDragEnter, DragAccepted);
      if (!*alive) return;
    } else if (t) {
      DragOver(t, global, dsDragMove, DragAccepted);
      if (!*alive) return;
    }
    if (type == QEvent::MouseButtonRelease) {
      // The drag is marked as over before the drop is reported, so a drop handler that opens a
      // window or asks Dragging() finds it ended, and the mouse events that follow are ordinary
      // ones.
      Dragging = false;
      TControl* target = DragAccepted ? DragTarget : nullptr;
      DragTarget = nullptr;
      TPoint cp{};
      if (target) {
        cp = TargetPoint(target, global);
        // The target has a flag of its own, because a drop handler may delete it. The end of the
        // drag is then reported with a null target instead of a dangling one; a refused drop is
        // also reported with null, at 0, 0.
        auto targetAlive = target->AliveToken();
        target->DragDrop(C, cp.X, cp.Y);
        if (!*alive) return;
        if (!*targetAlive) target = nullptr;
      }
      C->DoEndDragFor(target, cp.X, cp.Y);
    }
  }
};

// ==== TNativeControl ====================================================================================
TNativeControl::TNativeControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csDoubleClicks, csSetCaption, csClickEvents};
  FTabStop = true;
}
TNativeControl::~TNativeControl() {
  *FAlive = false;
  // Callbacks that the widget still makes find the flag false and return at once. The filter is
  // taken off the widget before it is deleted.
  if (FWidget) FWidget->removeEventFilter(FFilter);
  delete FFilter;
  FFilter = nullptr;
}

namespace {
// Disabled, a control writes its text in the grey of disabled text (GDI's
// COLOR_GRAYTEXT), as the platform's own controls do. The style's own
// disabled colour can all but match the face behind it: a window that waits
// for a modal one (every control disabled) would show its check and radio
// buttons without their captions.
void ReadableWhenDisabled(QWidget* W) {
  // The disabled group alone is changed, and in three roles, because plain captions, entry text
  // and button captions are each drawn in a different one.
  QPalette pal = W->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    pal.setColor(QPalette::Disabled, role, QColor(128, 128, 128));
  W->setPalette(pal);
}
}  // namespace

// Puts the Qt widget into the host window that the inherited call has made. Without a host there
// is no widget, and the control works on its fields alone. FUpdating is set during the whole
// build, so that signals raised by loading the stored state aren't taken for input of the user.
void TNativeControl::CreateWnd() {
  TWinControl::CreateWnd();
  QWidget* host = platform::internal::WidgetOf(FHandle);
  if (!host) return;
  FUpdating = true;
  FWidget = CreateNativeWidget();
  // CreateNativeWidget returns the widget without a parent. From here on the host owns it and
  // deletes it along with itself.
  FWidget->setParent(host);
  FWidget->setGeometry(0, 0, host->width(), host->height());
  // The widget covers the whole host, so it goes beneath the host's other children; controls
  // placed inside this one, as in a group box, would be hidden otherwise.
  FWidget->lower();
  FWidget->setFont(QtFont(FFont));
  ReadableWhenDisabled(FWidget);
  // The filter outlives the window: when the window is made anew, the same object is put on the
  // new widget.
  if (!FFilter) FFilter = new TNativeFilter(this);
  host->installEventFilter(FFilter);
  FWidget->installEventFilter(FFilter);
  // Qt delivers mouse and key events to inner widgets first, such as a list's viewport or a combo
  // box's line edit, so these need the filter as well. A child has to exist by now to be covered.
  for (QWidget* child : FWidget->findChildren<QWidget*>()) child->installEventFilter(FFilter);
  if (NativeTakesFocus()) {
    FWidget->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the host goes on to the widget through the proxy; the FocusIn case of the
    // filter then brings the window's focus into line.
    host->setFocusProxy(FWidget);
  } else {
    FWidget->setFocusPolicy(Qt::NoFocus);
  }
  FWidget->show();
  // Called while FUpdating is still set, so that the lists can fill in their items without
  // reporting a selection.
  NativeCreated();
  FUpdating = false;
}

// Nothing is deleted here, since the host deletes its child widget. The pointer is cleared before
// the window goes, so that property setters called during the teardown work on the fields only.
void TNativeControl::DestroyWnd() {
  if (FWidget) FWidget->removeEventFilter(FFilter);
  FWidget = nullptr;
  TWinControl::DestroyWnd();
}

void TNativeControl::WMDestroy(TMessage& Message) {
  // The widget goes with the window.
  if (FWidget) FWidget->removeEventFilter(FFilter);
  FWidget = nullptr;
  TWinControl::WMDestroy(Message);
}

void TNativeControl::WMSize(TMessage& Message) {
  if (FWidget) {
    // The widget is sized to the host itself, so the two always cover the same area.
    if (QWidget* host = platform::internal::WidgetOf(FHandle)) FWidget->setGeometry(0, 0, host->width(), host->height());
  }
  TWinControl::WMSize(Message);
}

void TNativeControl::CMFontChanged(TMessage& Message) {
  if (FWidget) {
    FWidget->setFont(QtFont(FFont));
    QPalette pal = FWidget->palette();
    pal.setColor(QPalette::Text, QtColor(FFont->Color()));
    pal.setColor(QPalette::WindowText, QtColor(FFont->Color()));
    pal.setColor(QPalette::ButtonText, QtColor(FFont->Color()));
    FWidget->setPalette(pal);
    // setColor without a colour group has just written the font's colour into the disabled group
    // too, so the grey has to be put back after it.
    ReadableWhenDisabled(FWidget);
  }
  TWinControl::CMFontChanged(Message);
}
void TNativeControl::CMColorChanged(TMessage& Message) {
  if (FWidget) {
    QPalette pal = FWidget->palette();
    // Base is the background that Qt uses for entry fields and lists.
    pal.setColor(QPalette::Base, QtColor(FColor));
    FWidget->setPalette(pal);
  }
  TWinControl::CMColorChanged(Message);
}
void TNativeControl::CMEnabledChanged(TMessage& Message) {
  if (FWidget) FWidget->setEnabled(FEnabled);
  TWinControl::CMEnabledChanged(Message);
}

// While the widget has a popup of its own open (a combo box's dropped list),
// the keys the window hands on belong to that popup, as the list of a
// dropped combo box takes the arrows and Return.
static QWidget* KeyTargetOf(QWidget* Widget, const TNativeFilter& Filter) {
  // The popup of another control gives null here, and the keys go to Widget as usual. In the
  // control's own popup the focused child takes them, or the popup itself when no child has the
  // focus.
  QWidget* popup = Filter.InOwnPopup(QApplication::activePopupWidget());
  if (!popup) return Widget;
  QWidget* f = popup->focusWidget();
  return f ? f : popup;
}

// The far end of the way that begins in eventFilter: what the control left unhandled reaches the
// widget here. Keys are built anew from the message, mouse events are replayed from the parked
// original. Keys and characters go on to the inherited handler afterwards, while mouse messages
// end here.
void TNativeControl::DefaultHandler(TMessage& Message) {
  if (FWidget && FFilter) {
    switch (Message.Msg) {
      case WM_KEYDOWN:
      case WM_KEYUP: {
        int key = QtKeyOfVK(Message.CharCode());
        if (!key) break;
        // The event carries no text. The widget moves its cursor or deletes on it, but inserts
        // nothing until WM_CHAR brings the character.
        QKeyEvent ev(Message.Msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key, CurrentModifiers());
        auto alive = FAlive;
        FFilter->PassKey = true;
        QApplication::sendEvent(KeyTargetOf(FWidget, *FFilter), &ev);
        if (*alive) FFilter->PassKey = false;
        if (!*alive) return;
        break;
      }
      case WM_CHAR: {
        Char c = static_cast<Char>(Message.CharCode());
        // Backspace (0x08), Return (0x0D) and the other control characters have already acted as
        // key-down events; sent again as text they would act twice.
        if (c < 0x20 || c == 0x7F) break;
        QChar qc(c);
        // Characters of the Latin-1 range go with their capital as the key, so "a" is sent as key
        // 0x41 with the text "a". Where the capital lies beyond 0xFF the key is 0 and the text
        // alone counts.
        int key = qc.toUpper().unicode() < 0x100 ? qc.toUpper().unicode() : 0;
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, QString(qc));
        auto alive = FAlive;
        FFilter->PassKey = true;
        QApplication::sendEvent(KeyTargetOf(FWidget, *FFilter), &ev);
        if (*alive) FFilter->PassKey = false;
        if (!*alive) return;
        break;
      }
      case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
        // A mouse message that code sent by itself has no Qt event parked, so the widget doesn't
        // notice it.
        FFilter->DeliverPending();
        return;
      default:
        break;
    }
  }
  TWinControl::DefaultHandler(Message);
}

// Without a widget there is nothing to drag, and the call is ignored. When not immediate, it only
// arms the drag; the filter starts it once the pointer is 5 pixels from the place remembered here.
void TNativeControl::BeginDrag(bool Immediate, Integer) {
  if (!FFilter || !FWidget) return;
  FFilter->DragArmed = true;
  FFilter->DragImmediate = Immediate;
  FFilter->DragStart = QCursor::pos();
  if (Immediate) FFilter->StartDrag(QCursor::pos(), QPoint());
}
bool TNativeControl::Dragging() const { return FFilter && FFilter->Dragging; }

// ==== TLabel ===========================================================================================
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csOpaque, csReplicatable, csClickEvents, csDoubleClicks};
  FWidth = 65;
  FHeight = 17;
}
void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}
// Switching it on resizes the label at once. Switching it off keeps the present bounds, as
// AdjustBounds returns early.
void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}
void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}
// FreeNotification makes the control report its own destruction, and Notification then clears the
// pointer. The old control is unsubscribed first, since this label no longer refers to it.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}
// Used by both AdjustBounds and Paint, so that the text is measured with the same wrapping,
// alignment and accelerator rules with which it is drawn.
UINT TCustomLabel::TextFlags() const {
  UINT f = DT_EXPANDTABS;
  if (FWordWrap) f |= DT_WORDBREAK;
  if (!FShowAccelChar) f |= DT_NOPREFIX;
  if (FAlignment == taRightJustify) f |= DT_RIGHT;
  else if (FAlignment == taCenter) f |= DT_CENTER;
  return f;
}
void TCustomLabel::AdjustBounds() {
  // While a form loads, caption, font and width arrive one at a time, and measuring between them
  // would overwrite the stored bounds.
  if (!FAutoSize || ComponentState().Contains(csLoading)) return;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  // Without wrapping the rectangle starts at width 0 and DT_CALCRECT widens it to the text. With
  // wrapping FWidth is the limit at which lines break, and the height grows instead.
  RECT r{0, 0, FWordWrap ? FWidth : 0, 0};
  String text = GetText();
  // Empty text would measure as nothing, so a space stands in and the label keeps the height of
  // one line. A lone "&" is a mere accelerator prefix and shows nothing either.
  if (text.empty() || (FShowAccelChar && text.size() == 1 && text[0] == u'&')) text = u" ";
  DrawText(dc, text.c_str(), -1, &r, TextFlags() | DT_CALCRECT);
  SelectObject(dc, old);
  DeleteDC(dc);
  Integer x = FLeft;
  // Right-aligned text keeps its right edge: FLeft 10, FWidth 50 and a measured width of 30 give x
  // = 30, and the edge stays at 60.
  if (FAlignment == taRightJustify) x = FLeft + FWidth - r.right;
  SetBounds(x, FTop, r.right, r.bottom);
}
void TCustomLabel::CMTextChanged(TMessage& Message) {
  // A new caption of the same size leaves the bounds as they are, and so does a label without
  // AutoSize, so the repaint is asked for separately.
  Invalidate();
  AdjustBounds();
  TGraphicControl::CMTextChanged(Message);
}
void TCustomLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::CMFontChanged(Message);
  AdjustBounds();
}
// A label can't take the focus, so its accelerator passes it to FFocusControl. Result 1 marks the
// character as used. Where a condition fails, Result is left as it came and the character remains
// free for another control.
void TCustomLabel::CMDialogChar(TMessage& Message) {
  if (FFocusControl && FEnabled && FShowAccelChar && IsAccel(Message.CharCode(), GetText()) &&
      FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
  }
}
void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // With a clear brush the text output doesn't fill the cells behind the letters, which a
  // transparent label depends on.
  c->Brush()->SetStyle(bsClear);
  c->SetFont(FFont);
  String text = GetText();
  UINT flags = TextFlags();
  // Other layouts than the top one need the text's height first. In a client area 40 high, text of
  // 16 starts at 24 for the bottom and at 12 for the centre.
  if (FLayout != tlTop) {
    RECT calc = r;
    HDC dc = c->Handle();
    c->RequireState(false, false, true);
    DrawText(dc, text.c_str(), -1, &calc, flags | DT_CALCRECT);
    Integer h = calc.bottom - calc.top;
    if (FLayout == tlBottom) r.Top = r.Bottom - h;
    else r.Top = (r.Bottom - h) / 2;
  }
  if (!FEnabled) c->Font()->SetColor(clGrayText);
  // DrawText goes to the raw handle, past the canvas, so the canvas has to bring its brush and
  // font into the context before it.
  c->RequireState(false, true, true);
  RECT rr = r;
  DrawText(c->Handle(), text.c_str(), -1, &rr, flags);
}

// ==== TEdit ============================================================================================
namespace {
QString CaseOf(const QString& s, TEditCharCase cc) {
  if (cc == ecUpperCase) return s.toUpper();
  if (cc == ecLowerCase) return s.toLower();
  return s;
}
}  // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TNativeControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
}
QWidget* TCustomEdit::CreateNativeWidget() {
  auto* e = new QLineEdit;
  e->setFrame(true);
  // QLineEdit always has a limit; 32767 is its own default and stands for "none" here. The limit
  // is set before the text because Qt cuts the text to it.
  e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
  e->setReadOnly(FReadOnly);
  if (FPasswordChar) e->setEchoMode(QLineEdit::Password);
  e->setText(Q(FText));
  e->setSelection(FSelStart, FSelLength);
  auto alive = FAlive;
  // Qt emits textEdited for input of the user but not for setText, which makes it the way from
  // typing to FText. The test of FWidget turns away a widget that has since been replaced.
  QObject::connect(e, &QLineEdit::textEdited, e, [this, alive, e](const QString& t) {
    if (!*alive || FWidget != e || FUpdating) return;
    QString cased = CaseOf(t, FCharCase);
    if (cased != t) {
      // setText leaves the cursor at the end, so the place is kept and put back. When "b" is typed
      // between A and C under ecUpperCase, the cursor belongs at 2, after the B.
      int pos = e->cursorPosition();
      FUpdating = true;
      e->setText(cased);
      e->setCursorPosition(pos);
      FUpdating = false;
    }
    TextEdited(S(cased));
  });
  QObject::connect(e, &QLineEdit::selectionChanged, e, [this, alive, e] {
    if (!*alive || FWidget != e) return;
    // The two fields mirror the widget, so that the selection can still be read when the window is
    // gone. Without a selection Qt gives -1 as its start, so the cursor position is taken instead.
    FSelStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    FSelLength = e->hasSelectedText() ? e->selectionLength() : 0;
  });
  QObject::connect(e, &QLineEdit::cursorPositionChanged, e, [this, alive, e](int, int pos) {
    // Moving the cursor with nothing selected changes no selection and raises no selectionChanged,
    // hence this second handler. While something is selected, the other one keeps both fields.
    if (!*alive || FWidget != e || e->hasSelectedText()) return;
    FSelStart = pos;
    FSelLength = 0;
  });
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, QtColor(FColor));
  pal.setColor(QPalette::Text, QtColor(FFont->Color()));
  e->setPalette(pal);
  return e;
}
// The end of the way for typed text. The text is stored before anything is told, so handlers read
// the new value. The message or the OnChange event may free the control, so the flag is tested
// between the two.
void TCustomEdit::TextEdited(const String& Value) {
  FText = Value;
  FModified = true;
  auto alive = FAlive;
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!*alive) return;
  Change();
}
// The way for text set by code. The value is put into the required case, cut to FMaxLength (with
// 3, "abcd" becomes "abc"), stored, and shown with FUpdating set. It ends in the same message and
// OnChange as typing does, but leaves FModified alone.
void TCustomEdit::SetTextBuf(const String& Value) {
  String v = Value;
  if (FCharCase != ecNormal) v = S(CaseOf(Q(v), FCharCase));
  if (FMaxLength > 0 && static_cast<Integer>(v.size()) > FMaxLength) v.resize(FMaxLength);
  FText = v;
  // The caret goes behind the last character, where the widget's setText puts its own.
  FSelStart = static_cast<Integer>(v.size());
  FSelLength = 0;
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) {
    FUpdating = true;
    e->setText(Q(v));
    FUpdating = false;
  }
  auto alive = FAlive;
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!*alive) return;
  Change();
}
void TCustomEdit::Change() { Fire(OnChange, this); }
void TCustomEdit::SetMaxLength(Integer Value) {
  FMaxLength = std::max<Integer>(Value, 0);
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) e->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}
void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // A memo inherits this setter but has a QPlainTextEdit as its widget, so both types are tried;
  // the cast that doesn't fit gives null.
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) e->setReadOnly(Value);
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget)) m->setReadOnly(Value);
}
void TCustomEdit::SetPasswordChar(Char Value) {
  FPasswordChar = Value;
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) e->setEchoMode(Value ? QLineEdit::Password : QLineEdit::Normal);
}
// Going back to ecNormal leaves the text as it stands, since the case it was typed in isn't kept.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  if (Value != ecNormal) SetTextBuf(FText);
}
Integer TCustomEdit::SelStart() const { return FSelStart; }
Integer TCustomEdit::SelLength() const { return FSelLength; }
void TCustomEdit::SetSelStart(Integer Value) {
  Integer n = static_cast<Integer>(GetText().size());
  // The value is held within the text: 9 in a text of 5 becomes 5. The selection collapses here,
  // so the start has to be set before the length.
  FSelStart = std::clamp<Integer>(Value, 0, n);
  FSelLength = 0;
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) e->setCursorPosition(FSelStart);
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget)) {
    QTextCursor c = m->textCursor();
    c.setPosition(FSelStart);
    m->setTextCursor(c);
  }
}
void TCustomEdit::SetSelLength(Integer Value) {
  Integer n = static_cast<Integer>(GetText().size());
  // A negative length selects backwards from FSelStart. At 4 in a text of 10 the range is -4 to 6,
  // which reaches exactly from the first character to the last.
  FSelLength = std::clamp<Integer>(Value, -FSelStart, n - FSelStart);
  if (auto* e = qobject_cast<QLineEdit*>(FWidget)) e->setSelection(FSelStart, FSelLength);
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget)) {
    QTextCursor c = m->textCursor();
    c.setPosition(FSelStart);
    c.setPosition(FSelStart + FSelLength, QTextCursor::KeepAnchor);
    m->setTextCursor(c);
  }
}
String TCustomEdit::SelText() const {
  String t = GetText();
  // A start of 4 with length -2 becomes the range 2 to 4. The clamps that follow matter when the
  // text has become shorter than the stored selection; substr would throw for a start beyond its
  // end.
  Integer a = std::min(FSelStart, FSelStart + FSelLength), b = std::max(FSelStart, FSelStart + FSelLength);
  a = std::clamp<Integer>(a, 0, static_cast<Integer>(t.size()));
  b = std::clamp<Integer>(b, a, static_cast<Integer>(t.size()));
  return t.substr(a, b - a);
}
// Replaces the selection, or inserts at the caret when nothing is selected. In "abcdef" with start
// 1 and length 2, "X" gives "aXdef" with the caret at 2. The caret is placed last, because
// SetTextBuf sets a position of its own.
void TCustomEdit::SetSelText(const String& Value) {
  String t = GetText();
  Integer a = std::min(FSelStart, FSelStart + FSelLength), b = std::max(FSelStart, FSelStart + FSelLength);
  a = std::clamp<Integer>(a, 0, static_cast<Integer>(t.size()));
  b = std::clamp<Integer>(b, a, static_cast<Integer>(t.size()));
  String n = t.substr(0, a) + Value + t.substr(b);
  SetTextBuf(n);
  SetSelStart(a + static_cast<Integer>(Value.size()));
}
void TCustomEdit::SelectAll() {
  // The start goes first, since SetSelStart clears the length.
  SetSelStart(0);
  SetSelLength(static_cast<Integer>(GetText().size()));
}
// Claims characters and arrow keys, which a dialog would otherwise use for navigation; Tab and
// Return stay with the dialog.
void TCustomEdit::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS; }

// ==== TMemo ============================================================================================
std::vector<String> TMemoStrings::Split() const {
  // The lines are kept nowhere but in FText: each access splits it anew and each change joins it
  // again, so the two can't drift apart. CR LF counts as one break, and a lone CR or LF counts
  // too. "a", CR LF, CR LF, "b" gives three lines, the middle one empty.
  std::vector<String> out;
  const String& t = FMemo->FText;
  if (t.empty()) return out;
  String cur;
  for (std::size_t i = 0; i < t.size(); ++i) {
    Char c = t[i];
    if (c == u'\r' || c == u'\n') {
      out.push_back(cur);
      cur.clear();
      if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') ++i;
    } else {
      cur += c;
    }
  }
  // A final line break ends the last line without starting another.
  if (!cur.empty() || (t.back() != u'\n' && t.back() != u'\r')) out.push_back(cur);
  return out;
}
// Breaks go between lines only, so three lines hold two of them. Going through SetTextBuf updates
// the widget and reports the change, once for each edit of the list.
void TMemoStrings::Join(const std::vector<String>& Lines) {
  String t;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    if (i) t += u"\r\n";
    t += Lines[i];
  }
  FMemo->SetTextBuf(t);
}
Integer TMemoStrings::Count() const { return static_cast<Integer>(Split().size()); }
String TMemoStrings::Get(Integer Index) const {
  auto l = Split();
  if (Index < 0 || Index >= static_cast<Integer>(l.size())) Error(u"List index out of bounds (%d)", Index);
  return l[Index];
}
void TMemoStrings::Put(Integer Index, const String& S) {
  auto l = Split();
  if (Index < 0 || Index >= static_cast<Integer>(l.size())) Error(u"List index out of bounds (%d)", Index);
  l[Index] = S;
  Join(l);
}
void TMemoStrings::Clear() { FMemo->SetTextBuf(String()); }
void TMemoStrings::Delete(Integer Index) {
  auto l = Split();
  if (Index < 0 || Index >= static_cast<Integer>(l.size())) Error(u"List index out of bounds (%d)", Index);
  l.erase(l.begin() + Index);
  Join(l);
}
void TMemoStrings::Insert(Integer Index, const String& S) {
  auto l = Split();
  // An index equal to the count is allowed here, unlike in Put and Delete, and appends.
  if (Index < 0 || Index > static_cast<Integer>(l.size())) Error(u"List index out of bounds (%d)", Index);
  // A line holding breaks becomes several lines.
  TStringList parts;
  parts.SetText(S);
  if (parts.Count() == 0) l.insert(l.begin() + Index, String());
  // Adding i keeps the pieces in order: "x", CR LF, "y" inserted at 1 puts x at 1 and y at 2. An
  // empty string gives no pieces, which is why it gets its own insertion of one empty line.
  for (Integer i = 0; i < parts.Count(); ++i) l.insert(l.begin() + Index + i, parts.Strings(i));
  Join(l);
}
void TMemoStrings::SetText(const String& Value) {
  // One break at most is removed, so "a" followed by two breaks keeps the first of them.
  String t = Value;
  // One trailing break belongs to the last line, as Text() writes it.
  if (t.size() >= 2 && t[t.size() - 2] == u'\r' && t.back() == u'\n') t.resize(t.size() - 2);
  else if (!t.empty() && (t.back() == u'\n' || t.back() == u'\r')) t.pop_back();
  FMemo->SetTextBuf(t);
}
// While the counter is above zero, TMemo::SetTextBuf stores the text and does no more. When it is
// back at zero, the gathered text is set once more, which fills the widget and raises a single
// OnChange for the whole batch.
void TMemoStrings::SetUpdateState(bool Updating) {
  if (Updating) ++FMemo->FLinesUpdate;
  else if (--FMemo->FLinesUpdate == 0) FMemo->SetTextBuf(FMemo->FText);
}

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
  FWidth = 185;
  FHeight = 89;
}
TMemo::~TMemo() = default;
QWidget* TMemo::CreateNativeWidget() {
  auto* m = new QPlainTextEdit;
  m->setPlainText(Q(FText));
  m->setReadOnly(FReadOnly);
  m->setLineWrapMode(FWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  m->setVerticalScrollBarPolicy(FScrollBars == ssVertical || FScrollBars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                   : Qt::ScrollBarAsNeeded);
  m->setHorizontalScrollBarPolicy(FScrollBars == ssHorizontal || FScrollBars == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                                       : Qt::ScrollBarAsNeeded);
  // Qt's setting is the opposite of FWantTabs: when Tab changes the focus it is not typed.
  m->setTabChangesFocus(!FWantTabs);
  auto alive = FAlive;
  QObject::connect(m, &QPlainTextEdit::textChanged, m, [this, alive, m] {
    // Unlike textEdited of a line edit, textChanged also fires for changes made by code, so
    // FUpdating alone tells the two apart. Qt separates lines with a bare LF, the class library's
    // text uses CR LF, hence the replacement.
    if (!*alive || FWidget != m || FUpdating) return;
    QString t = m->toPlainText();
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    TextEdited(S(t));
  });
  QPalette pal = m->palette();
  pal.setColor(QPalette::Base, QtColor(FColor));
  pal.setColor(QPalette::Text, QtColor(FFont->Color()));
  m->setPalette(pal);
  return m;
}
void TMemo::SetTextBuf(const String& Value) {
  FText = Value;
  // During an update of Lines the stored text is enough; SetUpdateState calls again with it at the
  // end.
  if (FLinesUpdate > 0) return;
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget)) {
    FUpdating = true;
    QString t = Q(Value);
    // CR LF has to be replaced before the lone CR. The other way round, each CR LF would turn into
    // two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar(u'\r'), QChar(u'\n'));
    m->setPlainText(t);
    FUpdating = false;
  }
  auto alive = FAlive;
  Perform(CM_TEXTCHANGED, 0, 0);
  if (!*alive) return;
  Change();
}
void TMemo::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget)) {
    m->setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    m->setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAsNeeded);
  }
}
void TMemo::SetWordWrap(bool Value) {
  FWordWrap = Value;
  if (auto* m = qobject_cast<QPlainTextEdit*>(FWidget))
    m->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}
void TMemo::SetAlignment(TAlignment Value) { FAlignment = Value; }
// Tab and Return belong to the dialog unless the memo claims them. DLGC_WANTALLKEYS asks for every
// key, not for Return alone, so it is added only with FWantReturns.
void TMemo::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
}

// ==== Buttons ==========================================================================================
namespace {
// Qt would make the caption's accelerator a shortcut of its own; the form's
// dialog characters handle accelerators here, as they do for every control.
template <class B>
B* Captioned(B* b, const String& text) {
  // The order counts: setText derives a shortcut from the "&" in the caption, so the shortcut is
  // cleared after it. Each new caption has to come through here, or Qt's shortcut would be back.
  b->setText(Q(text));
  b->setShortcut(QKeySequence());
  return b;
}
}  // namespace

// csClickEvents is left out because the click comes from the Qt button's own signal; made from the
// mouse messages as well, it would arrive twice.
TButtonControl::TButtonControl(TComponent* AOwner) : TNativeControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
}
void TButtonControl::UpdateNativeText() {
  if (auto* b = qobject_cast<QAbstractButton*>(FWidget)) Captioned(b, FText);
}
void TButtonControl::CMTextChanged(TMessage& Message) {
  UpdateNativeText();
  TNativeControl::CMTextChanged(Message);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
}
QWidget* TButton::CreateNativeWidget() {
  auto* b = Captioned(new QPushButton, FText);
  // With autoDefault on, Qt would let a focused button take Return on its own account; CMDialogKey
  // makes that choice instead.
  b->setAutoDefault(false);
  b->setDefault(FDefault);
  auto alive = FAlive;
  QObject::connect(b, &QPushButton::clicked, b, [this, alive, b] {
    if (!*alive || FWidget != b) return;
    Click();
  });
  return b;
}
// FDefault is the property, FActive says whether Return would press this button now. Either of
// them gives the button the default frame.
void TButton::UpdateDefaultLook() {
  if (auto* b = qobject_cast<QPushButton*>(FWidget)) b->setDefault(FActive || FDefault);
}
void TButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  FActive = Value;
  UpdateDefaultLook();
}
void TButton::Click() {
  // The modal result is stored before the inherited Click, so it is already in place when a click
  // handler runs, and the handler can still replace it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}
// Return presses the active button and Escape the one marked as Cancel, but neither with Alt held.
// CanFocus keeps a hidden or disabled button out. After Click only Message is written and no
// member is read, since a click handler may have freed the button.
void TButton::CMDialogKey(TMessage& Message) {
  Word key = Message.CharCode();
  if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
      !KeyDataToShiftState(Message.KeyData()).Contains(ssAlt) && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(Message);
}
void TButton::CMDialogChar(TMessage& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(Message);
}
void TButton::CMFocusChanged(TMessage& Message) {
  auto* focused = reinterpret_cast<TWinControl*>(Message.LParam);
  // The focused button takes over Return, and any other button gives it up. With OK as the default
  // and Cancel focused, Cancel is active and OK is not; when the focus moves on to an edit, each
  // button falls back to its Default property and OK is active again.
  if (dynamic_cast<TButton*>(focused)) FActive = focused == this;
  else FActive = FDefault;
  UpdateDefaultLook();
  TButtonControl::CMFocusChanged(Message);
}
void TButton::WMGetDlgCode(TMessage& Message) {
  Message.Result = FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
}
QWidget* TCustomCheckBox::CreateNativeWidget() {
  auto* b = Captioned(new QCheckBox, FText);
  b->setTristate(FAllowGrayed);
  b->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
  // Qt has no setting for a caption to the left of the box; a right-to-left layout gives the same
  // picture.
  b->setLayoutDirection(FAlignment == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
  auto alive = FAlive;
  // The box follows the State property; a click of the user is a toggle.
  QObject::connect(b, &QCheckBox::clicked, b, [this, alive, b] {
    if (!*alive || FWidget != b || FUpdating) return;
    // Qt has already moved its own state on when the signal arrives. Toggle works out the next
    // state from FState and SetState writes it into the widget, so the control's order of states
    // applies and not Qt's.
    Toggle();
  });
  return b;
}
// With grey allowed the round is unchecked, grayed, checked and back to unchecked; without it the
// box just changes between two states. A grayed box goes to checked in both cases.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  // The widget is set before the comparison below, because after a click it may show something
  // else than FState even where FState doesn't change.
  if (auto* b = qobject_cast<QCheckBox*>(FWidget)) {
    FUpdating = true;
    b->setCheckState(Value == cbChecked ? Qt::Checked : Value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    FUpdating = false;
  }
  if (FState == Value) return;
  FState = Value;
  // A real change counts as a click whether the user or code made it. Loading a form is the
  // exception, so that a stored state runs no handlers.
  if (!ComponentState().Contains(csLoading)) Click();
}
void TCustomCheckBox::CMDialogChar(TMessage& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    SetFocus();
    // Handlers run by SetFocus may move the focus elsewhere, so it is checked again before the box
    // changes. The character counts as used in either case.
    if (Focused()) Toggle();
    Message.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(Message);
}
void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  FAlignment = Value;
  if (FWidget) FWidget->setLayoutDirection(Value == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 113;
  FHeight = 17;
}
QWidget* TRadioButton::CreateNativeWidget() {
  auto* b = Captioned(new QRadioButton, FText);
  // Qt would group radio buttons by their parent widget, but here each sits in a host window of
  // its own. The grouping is therefore done in SetChecked.
  b->setAutoExclusive(false);
  b->setChecked(FChecked);
  b->setLayoutDirection(FAlignment == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
  auto alive = FAlive;
  QObject::connect(b, &QRadioButton::clicked, b, [this, alive, b] {
    if (!*alive || FWidget != b || FUpdating) return;
    // A click on a checked button leaves it checked.
    if (FChecked) {
      // Without Qt's grouping a click takes the mark off a checked button, so it is put back, and
      // nothing is reported.
      FUpdating = true;
      b->setChecked(true);
      FUpdating = false;
      return;
    }
    SetChecked(true);
  });
  return b;
}
// Makes the radio buttons of one parent a group: checking one unchecks the others. The nested
// calls end soon, since SetChecked(false) returns before it reaches the loop. Click is raised for
// the newly checked button alone, not for the one that lost its mark.
void TRadioButton::SetChecked(bool Value) {
  if (auto* b = qobject_cast<QRadioButton*>(FWidget)) {
    FUpdating = true;
    b->setChecked(Value);
    FUpdating = false;
  }
  if (FChecked == Value) return;
  FChecked = Value;
  if (!Value) return;
  // Unchecking another button or changing the widget can run code of the form, so the flag decides
  // whether this control may still be asked for its state.
  auto alive = FAlive;
  if (FParent) {
    for (Integer i = 0; i < FParent->ControlCount(); ++i) {  // graphic and windowed children
      auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i));
      if (other && other != this) other->SetChecked(false);
    }
  }
  if (*alive && !ComponentState().Contains(csLoading)) Click();
}
void TRadioButton::CMDialogChar(TMessage& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    SetFocus();
    // The accelerator checks the button only once it really has the focus.
    if (Focused()) SetChecked(true);
    Message.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(Message);
}
void TRadioButton::SetAlignment(TLeftRight Value) {
  FAlignment = Value;
  if (FWidget) FWidget->setLayoutDirection(Value == taLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

// ==== TGroupBox ========================================================================================
TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TNativeControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csSetCaption, csDoubleClicks, csParentBackground};
  FTabStop = false;
  FWidth = 185;
  FHeight = 105;
}
QWidget* TCustomGroupBox::CreateNativeWidget() { return new QGroupBox(Q(FText)); }
// The area inside the frame, in which children are placed. The font is measured in a memory
// context, so this works without a window too. For a client area of 185 by 105 and a text height
// of 13 the result runs from 1, 14 to 184, 104.
TRect TCustomGroupBox::ClientRect() const {
  TRect r = TNativeControl::ClientRect();
  // The frame and the caption line: the caption is one font height tall.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  TEXTMETRICW tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  r.Top += tm.tmHeight;
  InflateRect(r, -1, -1);
  // A box smaller than its caption and frame would come out with its edges crossed over.
  KeepRectUpright(r);
  return r;
}
// The rectangle passed in is replaced, so that aligned children fill the inside of the frame and
// don't cover the caption.
void TCustomGroupBox::AlignControls(TControl* AControl, TRect& Rect) {
  Rect = ClientRect();
  TNativeControl::AlignControls(AControl, Rect);
}
void TCustomGroupBox::CMTextChanged(TMessage& Message) {
  if (auto* g = qobject_cast<QGroupBox*>(FWidget)) g->setTitle(Q(FText));
  TNativeControl::CMTextChanged(Message);
}

// ==== Item lists =========================================================================================
namespace {
// Raises a counter for as long as it lives, also when an exception ends the block. While the
// counter is above zero Changed reports nothing, so an insertion or deletion is told once, with
// its index, and not a second time as icAny.
struct Quiet {
  Integer& n;
  explicit Quiet(Integer& q) : n(q) { ++n; }
  ~Quiet() { --n; }
};
}  // namespace
Integer TItemStrings::Add(const String& S) {
  // A sorted list finds the place itself, so it goes through the base class. Otherwise the string
  // is appended through Insert, which tells the owner where it went.
  if (Sorted()) return TStringList::Add(S);
  Integer i = Count();
  Insert(i, S);
  return i;
}
Integer TItemStrings::AddObject(const String& S, TObject* AObject) {
  if (Sorted()) return TStringList::AddObject(S, AObject);
  Integer i = Count();
  Insert(i, S);
  // Attaching the object changes no text, so the owner is spared a rebuild right after it has been
  // told of the insertion.
  Quiet q(FQuiet);
  PutObject(i, AObject);
  return i;
}
void TItemStrings::Clear() {
  bool had = Count() > 0;
  {
    Quiet q(FQuiet);
    TStringList::Clear();
  }
  // The notice follows the change, so the owner already finds the list empty. A list that was
  // empty before sends none, and during an update it is left to SetUpdateState.
  if (had && FOnItems && UpdateCount() == 0) FOnItems(icClear, -1);
}
void TItemStrings::Delete(Integer Index) {
  {
    Quiet q(FQuiet);
    TStringList::Delete(Index);
  }
  if (FOnItems && UpdateCount() == 0) FOnItems(icDelete, Index);
}
void TItemStrings::Insert(Integer Index, const String& S) {
  {
    Quiet q(FQuiet);
    TStringList::Insert(Index, S);
  }
  // The owner gets the position while the string is already in place, because ItemsChanged reads
  // it back from the list.
  if (FOnItems && UpdateCount() == 0) FOnItems(icInsert, Index);
}
void TItemStrings::Changed() {
  TStringList::Changed();
  // Reached for changes without a notice of their own, such as a replaced string. icAny with index
  // -1 names no item and makes the owner rebuild its rows.
  if (UpdateCount() == 0 && FQuiet == 0 && FOnItems) FOnItems(icAny, -1);
}
void TItemStrings::SetUpdateState(bool Updating) {
  TStringList::SetUpdateState(Updating);
  // Nothing was reported during the update, so the owner can't follow the changes one by one and
  // is asked to start over from the finished list.
  if (!Updating && FOnItems) FOnItems(icAny, -1);
}

// ==== TListBox ===========================================================================================
namespace {
// A list widget that measures with the item height of its control.
class KListWidget : public QListWidget {
public:
  using QListWidget::QListWidget;
  using QListWidget::indexFromItem;
  // Items of one height are measured by one of them (the last), which may
  // be narrower than another: the width the control gives is scrolled
  // over all the same.
  int scrollWidth = 0;
  void SetScrollWidth(int width) {
    if (scrollWidth == width) return;
    scrollWidth = width;
    // The layout is done again so that the contents are resized with the new width; the viewport
    // is then repainted.
    doItemsLayout();
    viewport()->update();
  }

protected:
  void updateGeometries() override {
    // The contents are widened when needed but not narrowed. This comes before the inherited call,
    // which works out the scroll bars' ranges from the contents' size.
    if (scrollWidth > contentsSize().width()) resizeContents(scrollWidth, contentsSize().height());
    QListWidget::updateGeometries();
  }
};

// A Qt rectangle as the class library counts it (right and bottom exclusive).
TRect RectOf(const QRect& r) { return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }

// The owner-draw delegate of a list box's or combo box's list: the control
// draws and measures the items while it lives.
template <class C>
OwnerDrawDelegate* OwnerDrawDelegateOf(C* Control, QObject* Parent, const std::shared_ptr<bool>& Alive) {
  // The delegate belongs to Parent, not to the control, so its callbacks may run after the control
  // is gone. Both hold the flag: drawing then does nothing, and measuring answers a fixed 16 so
  // that Qt still gets a usable height.
  return new OwnerDrawDelegate(
      Parent,
      [Control, Alive](QPainter* p, int i, const QRect& r, TOwnerDrawState st) {
        if (*Alive) Control->NativeDrawItem(p, i, RectOf(r), st);
      },
      [Control, Alive](int i) { return *Alive ? Control->NativeMeasureItem(i) : 16; });
}

// Draws item Index of a list box's or combo box's list: OnDrawItem, else the
// item's text on the filled rectangle.
void DrawListItem(TWinControl* Control, TCanvas* Canvas, const TDrawItemEvent& OnDrawItem, const TStrings* Items,
                  void* Painter, Integer Index, const TRect& R, TOwnerDrawState State) {
  if (!Control->Enabled()) State.Include(odDisabled);
  DrawOwnerItem(Canvas, Control->Font(), Control->Color(), static_cast<QPainter*>(Painter), R, State, [&] {
    if (OnDrawItem) {
      Fire(OnDrawItem, Control, Index, R, State);
    } else {
      // Without an event handler the item is filled and its text written 2 pixels in. An index
      // outside the list, such as -1 for a box with nothing chosen, is filled and left blank.
      Canvas->FillRect(R);
      if (Index >= 0 && Index < Items->Count()) Canvas->TextOut(R.Left + 2, R.Top, Items->Strings(Index));
    }
  });
}
}  // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TNativeControl(AOwner), FItems(std::make_unique<TItemStrings>([this](Integer k, Integer i) { ItemsChanged(k, i); })) {
  // A list clicks when the user changes its selection, not at every press.
  FControlStyle.Exclude(csClickEvents);
  FWidth = 121;
  FHeight = 97;
  FColor = clWindow;
  FParentColor = false;
  FCanvas = new TCanvas;
}
TCustomListBox::~TCustomListBox() {
  *FAlive = false;
  // The items go while the rest of the object still stands, because their callback leads back into
  // this control.
  FItems.reset();
  delete FCanvas;
}
QWidget* TCustomListBox::CreateNativeWidget() {
  auto* l = new KListWidget;
  l->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  // With uniform sizes Qt measures one row and uses the result for all; in the variable style each
  // row has a height of its own and has to be asked.
  l->setUniformItemSizes(FStyle != lbOwnerDrawVariable);
  l->setSpacing(0);
  // The system's list clips an item wider than itself at its edge: a row
  // of dashes that separates groups runs across, with no ellipsis.
  l->setTextElideMode(Qt::ElideNone);
  auto alive = FAlive;
  if (FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable) {
    l->setItemDelegate(OwnerDrawDelegateOf(this, l, alive));
  }
  QObject::connect(l, &QListWidget::currentRowChanged, l, [this, alive, l](int row) {
    // Every change that this class makes in the widget is wrapped in FUpdating, so what passes
    // this test comes from the user.
    if (!*alive || FWidget != l || FUpdating) return;
    NativeSelectionChanged(row);
  });
  QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, alive, l] {
    if (!*alive || FWidget != l || FUpdating) return;
    // Copies the widget's selection into the flags. The loop is bounded by both counts, since rows
    // and flags are not changed in one step.
    for (int i = 0; i < l->count() && i < static_cast<int>(FSelected.size()); ++i) FSelected[i] = l->item(i)->isSelected();
  });
  QPalette pal = l->palette();
  pal.setColor(QPalette::Base, QtColor(FColor));
  l->setPalette(pal);
  return l;
}
void TCustomListBox::NativeCreated() {
  // The width is given first, so the rows added by Rebuild are laid out with it.
  if (auto* l = dynamic_cast<KListWidget*>(FWidget)) l->SetScrollWidth(FScrollWidth);
  Rebuild();
}
void TCustomListBox::SetScrollWidth(Integer Value) {
  Value = std::max<Integer>(Value, 0);
  if (FScrollWidth == Value) return;
  FScrollWidth = Value;
  if (auto* l = dynamic_cast<KListWidget*>(FWidget)) l->SetScrollWidth(Value);
}
// Brings the flags, the index and the rows into line with FItems. FSelected holds one flag for
// each item; it is cut or filled up with false, and an index beyond the end becomes -1. Without a
// widget the work ends there, and NativeCreated calls again once there is one.
void TCustomListBox::Rebuild() {
  FSelected.resize(FItems->Count(), false);
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l) return;
  // The old value is kept instead of writing false at the end, because this also runs inside
  // CreateWnd, where FUpdating has to stay set.
  bool saved = FUpdating;
  FUpdating = true;
  l->clear();
  for (Integer i = 0; i < FItems->Count(); ++i) {
    auto* item = new QListWidgetItem(Q(FItems->Strings(i)), l);
    if (FStyle == lbOwnerDrawFixed) item->setSizeHint(QSize(0, FItemHeight));
    ConfigureItem(item, i);
  }
  FUpdating = saved;
  PushSelection();
}
// Carries the selection from the fields to the widget, never back. In a single-selection list
// FItemIndex alone decides, in a multiple one the flags do.
void TCustomListBox::PushSelection() {
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l) return;
  bool saved = FUpdating;
  FUpdating = true;
  // NoUpdate moves the current row without selecting it; the loop below then sets the selection
  // row by row.
  l->setCurrentRow(FItemIndex, QItemSelectionModel::NoUpdate);
  for (int i = 0; i < l->count(); ++i) {
    bool sel = FMultiSelect ? (i < static_cast<int>(FSelected.size()) && FSelected[i]) : i == FItemIndex;
    l->item(i)->setSelected(sel);
  }
  if (FItemIndex < 0) l->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  else l->scrollToItem(l->item(FItemIndex));
  FUpdating = saved;
}
// Adjusts the index and flags first, so that the same item stays chosen. With index 3, an
// insertion at 2 makes it 4, a deletion at 1 makes it 2, and a deletion at 3 itself leaves -1. The
// single row of the widget is changed after that, and PushSelection settles the rest.
void TCustomListBox::ItemsChanged(Integer Kind, Integer Index) {
  switch (Kind) {
    case TItemStrings::icInsert:
      if (FItemIndex >= Index && FItemIndex >= 0) ++FItemIndex;
      if (Index >= 0 && Index <= static_cast<Integer>(FSelected.size())) FSelected.insert(FSelected.begin() + Index, false);
      break;
    case TItemStrings::icDelete:
      if (FItemIndex == Index) FItemIndex = -1;
      else if (FItemIndex > Index) --FItemIndex;
      if (Index >= 0 && Index < static_cast<Integer>(FSelected.size())) FSelected.erase(FSelected.begin() + Index);
      break;
    case TItemStrings::icClear:
      FItemIndex = -1;
      FSelected.clear();
      break;
    default:
      Rebuild();
      return;
  }
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l) return;
  bool saved = FUpdating;
  // Qt picks a new current row by itself when rows come or go. Those signals are dropped here, and
  // PushSelection then restores the control's own choice.
  FUpdating = true;
  if (Kind == TItemStrings::icInsert) {
    auto* item = new QListWidgetItem(Q(FItems->Strings(Index)));
    if (FStyle == lbOwnerDrawFixed) item->setSizeHint(QSize(0, FItemHeight));
    l->insertItem(Index, item);
    ConfigureItem(item, Index);
  } else if (Kind == TItemStrings::icDelete) {
    // takeItem hands the row's ownership back to the caller, so it has to be deleted.
    delete l->takeItem(Index);
  } else {
    l->clear();
  }
  FUpdating = saved;
  PushSelection();
}
void TCustomListBox::NativeSelectionChanged(Integer Current) {
  // In a multiple-selection list this is just the focused row; which rows are selected arrives
  // through the other signal.
  FItemIndex = Current;
  if (!FMultiSelect) {
    for (std::size_t i = 0; i < FSelected.size(); ++i) FSelected[i] = static_cast<Integer>(i) == Current;
  }
  // A press of the mouse clicks when the button comes up again.
  if (FMousePressed) FClickPending = true;
  else Click();
}
// Answers the list box messages from the same fields and geometry as the properties, so code that
// talks to the window by messages gets matching results. What is not listed goes to the inherited
// handler, framed by the bookkeeping for clicks.
void TCustomListBox::DefaultHandler(TMessage& Message) {
  // The list's geometry, as the list box window answers it.
  switch (Message.Msg) {
    case LB_GETCOUNT:
      Message.Result = FItems->Count();
      return;
    case LB_GETCURSEL:
      Message.Result = FItemIndex;
      return;
    case LB_GETTOPINDEX:
      Message.Result = TopIndex();
      return;
    case LB_SETTOPINDEX:
      if (static_cast<Integer>(Message.WParam) >= FItems->Count()) {
        Message.Result = LB_ERR;
        return;
      }
      SetTopIndex(static_cast<Integer>(Message.WParam));
      Message.Result = 0;
      return;
    case LB_GETITEMHEIGHT: {
      Integer i = static_cast<Integer>(Message.WParam);
      TRect r = ItemRect(i);
      // An index without a rectangle, be it out of range or asked before there is a widget, is
      // answered with the set item height.
      Message.Result = r.Height() > 0 ? r.Height() : FItemHeight;
      return;
    }
    case LB_GETITEMRECT: {
      Integer i = static_cast<Integer>(Message.WParam);
      auto* out = reinterpret_cast<RECT*>(Message.LParam);
      if (!out || i < 0 || i >= FItems->Count()) {
        Message.Result = LB_ERR;
        return;
      }
      *out = ItemRect(i);
      Message.Result = 1;
      return;
    }
    case LB_ITEMFROMPOINT: {
      TPoint p = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      Integer count = FItems->Count();
      TRect client = ClientRect();
      // The answer holds the item in its low word and 1 in its high word for a point outside. With
      // three rows of 16 in view, a point at y = 100 hits nothing, passes every bottom edge and
      // ends as item 2 with the high word 1. An empty list answers item 0, outside.
      Integer hit = ItemAtPos(p, true);
      bool outside = hit < 0 || !PtInRect(client, p);
      if (hit < 0) {
        // The nearest item: the last one below the list, else the top one.
        hit = count == 0 ? 0 : (p.y < 0 ? TopIndex() : count - 1);
        if (count > 0 && p.y >= 0) {
          // A point beside the items but level with one of them finds its row here by height
          // alone.
          for (Integer i = TopIndex(); i < count; ++i) {
            TRect r = ItemRect(i);
            if (r.Height() > 0 && p.y < r.Bottom) {
              hit = i;
              break;
            }
          }
        }
      }
      Message.Result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(hit), outside ? 1 : 0));
      return;
    }
    default:
      break;
  }
  // Set before the inherited handler, because that is where the widget sees the press and changes
  // its selection; NativeSelectionChanged then finds the flag and puts the click off.
  if (Message.Msg == WM_LBUTTONDOWN) FMousePressed = true;
  auto alive = FAlive;
  TNativeControl::DefaultHandler(Message);
  if (!*alive || Message.Msg != WM_LBUTTONUP) return;
  // The button is up and the widget has finished with it, so a click that was put off is due now.
  // A press that changed no selection raises none.
  FMousePressed = false;
  if (FClickPending) {
    // Cleared before Click, whose handler may free the control or let further mouse messages
    // through.
    FClickPending = false;
    Click();
  }
}
void TCustomListBox::WMLButtonDblClk(TMessage& Message) {
  auto alive = FAlive;
  TNativeControl::WMLButtonDblClk(Message);
  if (*alive) DblClick();
}
// An index out of range means no selection. The other flags are cleared in a multiple-selection
// list too. Because PushSelection works under FUpdating, a choice made by code raises no Click.
void TCustomListBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  FSelected.assign(FItems->Count(), false);
  if (Value >= 0) FSelected[Value] = true;
  PushSelection();
}
void TCustomListBox::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  if (auto* l = qobject_cast<QListWidget*>(FWidget))
    l->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}
bool TCustomListBox::Selected(Integer Index) const {
  if (Index < 0 || Index >= FItems->Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  // During an update of Items the flags are not resized, so an item can exist without one; it then
  // counts as not selected.
  return Index < static_cast<Integer>(FSelected.size()) && FSelected[Index];
}
void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (Index < 0 || Index >= FItems->Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FSelected.resize(FItems->Count(), false);
  if (!FMultiSelect) {
    // In a single-selection list, unselecting the chosen item leaves none; unselecting any other
    // keeps the present choice.
    SetItemIndex(Value ? Index : (FItemIndex == Index ? -1 : FItemIndex));
    return;
  }
  FSelected[Index] = Value;
  PushSelection();
}
Integer TCustomListBox::SelCount() const {
  // A number of selected items has a meaning only with multiple selection, so -1 is given
  // otherwise.
  if (!FMultiSelect) return -1;
  return static_cast<Integer>(std::count(FSelected.begin(), FSelected.end(), true));
}
void TCustomListBox::ClearSelection() {
  FSelected.assign(FItems->Count(), false);
  // With multiple selection the index marks the focused row and not a selected one, so it survives
  // the clearing.
  FItemIndex = FMultiSelect ? FItemIndex : -1;
  PushSelection();
}
void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  FSelected.assign(FItems->Count(), true);
  PushSelection();
}
void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The delegate and the way of measuring are fixed when the widget is created, so a new style
  // needs a new widget.
  RecreateWnd();
}
void TCustomListBox::SetItemHeight(Integer Value) {
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  // Only the fixed style stores the height in its rows, so only there do they have to be made
  // again.
  if (FStyle == lbOwnerDrawFixed) Rebuild();
}
Integer TCustomListBox::TopIndex() const {
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l) return 0;
  // The top item is the one under a point just inside the viewport. Where nothing lies there, as
  // in an empty list, the answer is 0.
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}
void TCustomListBox::SetTopIndex(Integer Value) {
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (l && Value >= 0 && Value < l->count()) l->scrollToItem(l->item(Value), QAbstractItemView::PositionAtTop);
}
Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) const {
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l) return -1;
  QListWidgetItem* it = l->itemAt(Pos.X, Pos.Y);
  if (it) return l->row(it);
  if (Existing) return -1;
  // With Existing false, the space below the items counts as the place after the last one: four
  // items give 4. A point left, right or above is still -1.
  return Pos.Y >= 0 && Pos.X >= 0 && Pos.X < l->viewport()->width() ? l->count() : -1;
}
TRect TCustomListBox::ItemRect(Integer Index) const {
  auto* l = qobject_cast<QListWidget*>(FWidget);
  if (!l || Index < 0 || Index >= l->count()) return TRect{};
  return RectOf(l->visualItemRect(l->item(Index)));
}
// The widget asks for an item: the control hears it as the reflected
// owner-draw notification, with a context over the widget's painter.
void TCustomListBox::NativeDrawItem(void* Painter, Integer Index, const TRect& R, TOwnerDrawState State) {
  auto* painter = static_cast<QPainter*>(Painter);
  gdiqt::PainterSurface surface;
  QPaintDevice* dev = painter->device();
  surface.width = surface.physicalWidth = dev ? dev->width() : R.Right;
  surface.height = surface.physicalHeight = dev ? dev->height() : R.Bottom;
  HDC dc = gdiqt::CreatePainterDC(painter, surface);
  if (!dc) return;
  if (!Enabled()) State.Include(odDisabled);
  // The first half of a round trip: the state is packed into a DRAWITEMSTRUCT, CN_DRAWITEM carries
  // it through the control's message handling, and CNDrawItem unpacks it again. A descendant can
  // therefore step in at the message or at DrawItem.
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_LISTBOX;
  dis.itemID = static_cast<UINT>(Index);
  dis.itemAction = ODA_DRAWENTIRE;
  if (State.Contains(odSelected)) dis.itemState |= ODS_SELECTED;
  if (State.Contains(odFocused)) dis.itemState |= ODS_FOCUS;
  if (State.Contains(odDisabled)) dis.itemState |= ODS_DISABLED;
  dis.hwndItem = FHandle;
  dis.hDC = dc;
  dis.rcItem = R;
  auto alive = FAlive;
  Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
  // The context is destroyed only after the message has been handled; CNDrawItem has by then taken
  // it off the canvas.
  DeleteDC(dc);
}
// The structure goes out with FItemHeight and comes back with whatever the handlers made of it, so
// a message nobody handles leaves the default height.
Integer TCustomListBox::NativeMeasureItem(Integer Index) {
  MEASUREITEMSTRUCT mis{};
  mis.CtlType = ODT_LISTBOX;
  mis.itemID = static_cast<UINT>(Index);
  mis.itemHeight = static_cast<UINT>(FItemHeight);
  Perform(CN_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
  return static_cast<Integer>(mis.itemHeight);
}
void TCustomListBox::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis) return;
  TOwnerDrawState state;
  if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
  if (dis->itemState & ODS_FOCUS) state.Include(odFocused);
  if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
  FCanvas->SetHandle(dis->hDC);
  FCanvas->SetFont(FFont);
  if (state.Contains(odSelected)) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  } else {
    FCanvas->Brush()->SetColor(FColor);
  }
  struct Release {
    TCanvas* c;
    ~Release() { c->SetHandle(nullptr); }
  } release{FCanvas};
  TRect r = dis->rcItem;
  auto alive = FAlive;
  DrawItem(static_cast<Integer>(dis->itemID), r, state);
  if (!*alive) return;
  if (state.Contains(odFocused)) FCanvas->DrawFocusRect(r);
  Message.Result = 1;
}
void TCustomListBox::CNMeasureItem(TMessage& Message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  if (!mis) return;
  Integer h = static_cast<Integer>(mis->itemHeight);
  // The event is asked in the variable style alone. A negative answer becomes 0 below, since
  // itemHeight is unsigned and -1 would turn into a huge height.
  if (FStyle == lbOwnerDrawVariable) MeasureItem(static_cast<Integer>(mis->itemID), h);
  mis->itemHeight = static_cast<UINT>(std::max(h, 0));
  Message.Result = 1;
}
void TCustomListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    Fire(OnDrawItem, this, Index, Rect, State);
    return;
  }
  // The brush was given its colour in CNDrawItem, so this fill already shows whether the item is
  // selected.
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
}
void TCustomListBox::MeasureItem(Integer Index, Integer& Height) { Fire(OnMeasureItem, this, Index, Height); }
void TCustomListBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ==== TComboBox ==========================================================================================
namespace {
// A combo box whose owner-drawn styles paint the shown item through the control.
class KComboBox : public QComboBox {
public:
  // Set for the owner-drawn styles only; while it is empty, Qt draws the closed box itself.
  std::function<void(QPainter*, const QRect&)> PaintEdit;
  std::function<void(bool)> Popup;
  void showPopup() override {
    // Called before the list opens, so that an OnDropDown handler can still fill in the items that
    // are about to be shown.
    if (Popup) Popup(true);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // Called after the list has closed, so OnCloseUp doesn't run with it still on the screen.
    if (Popup) Popup(false);
  }

protected:
  void paintEvent(QPaintEvent* e) override {
    if (!PaintEdit || isEditable()) {
      QComboBox::paintEvent(e);
      return;
    }
    QStylePainter p(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are taken out of the style option, so that Qt draws the frame and the arrow
    // only. The item itself is then painted into the edit field's rectangle.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    QRect r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    PaintEdit(&p, r);
  }
};
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TNativeControl(AOwner), FItems(std::make_unique<TItemStrings>([this](Integer k, Integer i) { ItemsChanged(k, i); })) {
  FControlStyle.Exclude(csClickEvents);
  FWidth = 145;
  FHeight = 21;
  FColor = clWindow;
  FParentColor = false;
  FCanvas = new TCanvas;
}
TCustomComboBox::~TCustomComboBox() {
  *FAlive = false;
  // Released early for the same reason as in the list box: the callback of the items points to
  // this object.
  FItems.reset();
  delete FCanvas;
}
QWidget* TCustomComboBox::CreateNativeWidget() {
  auto* c = new KComboBox;
  c->setEditable(Editable());
  // Otherwise Return in the edit part would add the typed text to Qt's list, and its rows would no
  // longer match FItems.
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setMaxVisibleItems(std::max<Integer>(FDropDownCount, 1));
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto alive = FAlive;
  bool owner = FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
  if (owner) {
    c->setItemDelegate(OwnerDrawDelegateOf(this, c, alive));
    c->PaintEdit = [this, alive, c](QPainter* p, const QRect& r) {
      if (!*alive) return;
      TOwnerDrawState st{odComboBoxEdit};
      // The closed box shows its item highlighted while it has the focus. odComboBoxEdit tells a
      // drawing handler that this is the box and not a row of the list.
      if (c->hasFocus()) st.Include(odSelected), st.Include(odFocused);
      NativeDrawItem(p, FItemIndex, RectOf(r), st);
    };
  }
  c->Popup = [this, alive, c](bool down) {
    if (*alive && FWidget == c) NativeDroppedDown(down);
  };
  QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [this, alive, c](int i) {
    // activated is emitted when the user picks an item, even the same one again, and not for
    // setCurrentIndex.
    if (!*alive || FWidget != c || FUpdating) return;
    NativeActivated(i);
  });
  if (QLineEdit* le = c->lineEdit()) {
    if (FMaxLength > 0) le->setMaxLength(FMaxLength);
    QObject::connect(le, &QLineEdit::textEdited, c, [this, alive, c](const QString& t) {
      if (!*alive || FWidget != c || FUpdating) return;
      NativeEdited(S(t));
    });
  }
  return c;
}
void TCustomComboBox::NativeCreated() { Rebuild(); }
// Refills the widget from FItems. While rows are added, Qt may make the first one current and
// overwrite the edit text, so the index and the text are set from the fields afterwards.
void TCustomComboBox::Rebuild() {
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  auto* c = qobject_cast<QComboBox*>(FWidget);
  if (!c) return;
  bool saved = FUpdating;
  FUpdating = true;
  c->clear();
  for (Integer i = 0; i < FItems->Count(); ++i) c->addItem(Q(FItems->Strings(i)));
  c->setCurrentIndex(FItemIndex);
  if (Editable()) c->setEditText(Q(FText));
  FUpdating = saved;
}
void TCustomComboBox::ItemsChanged(Integer Kind, Integer Index) {
  switch (Kind) {
    case TItemStrings::icInsert:
      if (FItemIndex >= Index && FItemIndex >= 0) ++FItemIndex;
      break;
    case TItemStrings::icDelete:
      // When the chosen item goes, a list-only box has nothing left to show and its text goes too.
      // An editable box keeps its text, which may stand without a matching item.
      if (FItemIndex == Index) {
        FItemIndex = -1;
        if (!Editable()) FText.clear();
      } else if (FItemIndex > Index) {
        --FItemIndex;
      }
      break;
    case TItemStrings::icClear:
      FItemIndex = -1;
      if (!Editable()) FText.clear();
      break;
    default:
      Rebuild();
      return;
  }
  auto* c = qobject_cast<QComboBox*>(FWidget);
  if (!c) return;
  bool saved = FUpdating;
  FUpdating = true;
  if (Kind == TItemStrings::icInsert) c->insertItem(Index, Q(FItems->Strings(Index)));
  else if (Kind == TItemStrings::icDelete) c->removeItem(Index);
  else c->clear();
  // Inserting or removing a row can move Qt's current index and change the edit text, so both are
  // written again from the fields.
  c->setCurrentIndex(FItemIndex);
  if (Editable()) c->setEditText(Q(FText));
  FUpdating = saved;
}
// Sets index and text together. With -1 an editable box keeps its text and a list-only one is
// emptied. No event is raised.
void TCustomComboBox::SetItemIndex(Integer Value) {
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  if (Value >= 0) FText = FItems->Strings(Value);
  else if (!Editable()) FText.clear();
  if (auto* c = qobject_cast<QComboBox*>(FWidget)) {
    FUpdating = true;
    c->setCurrentIndex(Value);
    if (Editable()) c->setEditText(Q(FText));
    // An owner-drawn box paints from FItemIndex and not from Qt's text, so the repaint is asked
    // for explicitly.
    c->update();
    FUpdating = false;
  }
}
void TCustomComboBox::SetTextBuf(const String& Value) {
  Integer i = FItems->IndexOf(Value);
  if (!Editable()) {
    // A list-only box shows only its items.
    if (i >= 0) SetItemIndex(i);
    return;
  }
  FText = Value;
  // The index is kept only when the item equals the text exactly, whatever IndexOf accepts as a
  // match; the box would otherwise show the item's spelling as its own choice.
  FItemIndex = i >= 0 && FItems->Strings(i) == Value ? i : -1;
  if (auto* c = qobject_cast<QComboBox*>(FWidget)) {
    FUpdating = true;
    c->setCurrentIndex(FItemIndex);
    c->setEditText(Q(Value));
    FUpdating = false;
  }
  // The text message goes out, but OnChange does not: here that event is left to typing and
  // picking.
  Perform(CM_TEXTCHANGED, 0, 0);
}
// Index and text are stored first, so both handlers see the new choice. Click comes before Select,
// and the flag is tested between them because a click handler may free the box.
void TCustomComboBox::NativeActivated(Integer Index) {
  auto alive = FAlive;
  FItemIndex = Index;
  FText = Index >= 0 && Index < FItems->Count() ? FItems->Strings(Index) : String();
  Click();
  if (!*alive) return;
  Select();
}
// Typing the full text of an item chooses it: with the items "red" and "blue", "blue" gives index
// 1 and "blu" gives -1. The widget already shows the text, so nothing is written back to it.
void TCustomComboBox::NativeEdited(const String& Text) {
  FText = Text;
  Integer i = FItems->IndexOf(Text);
  FItemIndex = i >= 0 && FItems->Strings(i) == Text ? i : -1;
  Change();
}
void TCustomComboBox::NativeDroppedDown(bool Down) {
  if (Down) Fire(OnDropDown, this);
  else Fire(OnCloseUp, this);
}
void TCustomComboBox::Change() { Fire(OnChange, this); }
void TCustomComboBox::Select() {
  // OnSelect takes the place of OnChange; a pick raises one of them, not both.
  if (OnSelect) Fire(OnSelect, this);
  else Change();
}
void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // Free text without an item can't be shown by a list-only box, so it is dropped before the new
  // widget is made.
  if (!Editable() && FItemIndex < 0) FText.clear();
  RecreateWnd();
}
void TCustomComboBox::SetDropDownCount(Integer Value) {
  FDropDownCount = Value;
  // At least one row is shown, while the property keeps the value it was given.
  if (auto* c = qobject_cast<QComboBox*>(FWidget)) c->setMaxVisibleItems(std::max<Integer>(Value, 1));
}
void TCustomComboBox::SetMaxLength(Integer Value) {
  FMaxLength = std::max<Integer>(Value, 0);
  if (auto* c = qobject_cast<QComboBox*>(FWidget); c && c->lineEdit())
    c->lineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}
void TCustomComboBox::SetItemHeight(Integer Value) {
  if (Value > 0) FItemHeight = Value;
}
bool TCustomComboBox::DroppedDown() const {
  auto* c = qobject_cast<QComboBox*>(FWidget);
  return c && c->view() && c->view()->isVisible();
}
void TCustomComboBox::SetDroppedDown(bool Value) {
  auto* c = qobject_cast<QComboBox*>(FWidget);
  if (!c) return;
  if (Value) c->showPopup();
  else c->hidePopup();
}
// Clearing the items resets the index, and in a list-only box the text too, through ItemsChanged.
// SetTextBuf then empties an editable box; in a list-only one it finds no item and returns.
void TCustomComboBox::Clear() {
  FItems->Clear();
  SetTextBuf(String());
}
void TCustomComboBox::NativeDrawItem(void* Painter, Integer Index, const TRect& R, TOwnerDrawState State) {
  // Draws directly, without the reflected message that the list box uses.
  DrawListItem(this, FCanvas, OnDrawItem, FItems.get(), Painter, Index, R, State);
}
Integer TCustomComboBox::NativeMeasureItem(Integer Index) {
  Integer h = FItemHeight;
  // The height goes in as the default, so a handler that leaves it alone, or no handler at all,
  // gives FItemHeight.
  if (FStyle == csOwnerDrawVariable) Fire(OnMeasureItem, this, Index, h);
  return h;
}
void TCustomComboBox::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | (Editable() ? DLGC_WANTCHARS : 0);
  // A dropped list takes Return and Escape itself: they close it, and press
  // no button of the dialog.
  if (DroppedDown()) Message.Result |= DLGC_WANTALLKEYS;
}

// ==== Published properties ================================================================================
namespace {
// These tables are built during static initialization. Each entry ties a property name to its
// getter and setter; Lines and Items have a getter only, because their contents are changed in
// place and the object itself is not replaced.
const auto labelProps = TPublished<TCustomLabel>()
                            .Str(u"Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption)
                            .Str(u"Hint", &TCustomLabel::Hint, &TCustomLabel::SetHint)
                            .Bool(u"ShowHint", &TCustomLabel::ShowHint, &TCustomLabel::SetShowHint);
const auto nativeProps = TPublished<TNativeControl>()
                             .Str(u"Hint", &TNativeControl::Hint, &TNativeControl::SetHint)
                             .Bool(u"ShowHint", &TNativeControl::ShowHint, &TNativeControl::SetShowHint)
                             .Bool(u"Enabled", &TNativeControl::Enabled, &TNativeControl::SetEnabled)
                             .Bool(u"Visible", &TNativeControl::Visible, &TNativeControl::SetVisible);
const auto editProps = TPublished<TCustomEdit>().Str(u"Text", &TCustomEdit::Text, &TCustomEdit::SetText);
const auto memoProps = TPublished<TMemo>().Object(u"Lines", &TMemo::Lines);
const auto buttonProps = TPublished<TButtonControl>().Str(u"Caption", &TButtonControl::Caption,
                                                          &TButtonControl::SetCaption);
const auto groupProps = TPublished<TCustomGroupBox>().Str(u"Caption", &TCustomGroupBox::Caption,
                                                          &TCustomGroupBox::SetCaption);
const auto listProps = TPublished<TCustomListBox>()
                           .Object(u"Items", &TCustomListBox::Items)
                           .Int(u"ItemIndex", &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex);
const auto comboProps = TPublished<TCustomComboBox>()
                            .Object(u"Items", &TCustomComboBox::Items)
                            .Int(u"ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
                            .Str(u"Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
}  // namespace
