#include "platform/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "platform/internal/FrameHints.h"
#include "platform/internal/MessageBoxQt.h"
#include "platform/TopmostWindows.h"
#include "platform/internal/WindowQt.h"
#include "platform/Window.h"

namespace platform {

namespace {
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}
TMessageBoxScript& Script() {
  static TMessageBoxScript script;
  return script;
}
}  // namespace

namespace {
int gModalDialogDepth = 0;

// A box keeps the size that fits its text (Qt fixes it): the window manager
// offers neither resizing nor maximising it, which the box says each time
// it is shown, before the window manager frames it.
class NoResizingOnShow : public QObject {
public:
  explicit NoResizingOnShow(QWidget& box) { box.installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType()) internal::OfferNoResizing(static_cast<QWidget*>(o));
    return false;
  }
};
}  // namespace

static QuietMessageBoxes* gQuiet = nullptr;

struct QuietMessageBoxesAccess {
  // Answers for the innermost scope; false when none lives.
  static bool Counted() {
    if (!gQuiet) return false;
    ++gQuiet->FCount;
    return true;
  }
};

QuietMessageBoxes::QuietMessageBoxes() : FOuter(gQuiet) { gQuiet = this; }
QuietMessageBoxes::~QuietMessageBoxes() { gQuiet = FOuter; }

namespace {

// Gives the activation back to the window, and the focus to the control,
// when both are still there to take it and the activation went to the box's
// owner (or nowhere), not to a window the user or the program chose since.
void GiveKeyboardBack(HWND active, HWND focus, HWND owner) {
  if (!active || !IsWindow(active) || !IsWindowVisible(active) || !IsWindowEnabled(active)) return;
  const HWND now = GetActiveWindow();
  if (now && now != active && now != owner) return;
  if (now != active) SetActiveWindow(active);
  const HWND has = GetFocus();
  if (focus && focus != has && !(has && IsChild(active, has) && now == active) && IsWindow(focus) &&
      (focus == active || IsChild(active, focus)) && IsWindowVisible(focus) && IsWindowEnabled(focus))
    SetFocus(focus);
}

}  // namespace

KeyboardGoesBack::KeyboardGoesBack(HWND Owner)
    : FActive(GetActiveWindow()), FFocus(GetFocus()), FOwner(Owner ? GetAncestor(Owner, GA_ROOT) : nullptr) {
  // A box over the window the user is in gives the keyboard back by itself.
  if (FActive == FOwner) FActive = nullptr;
}

KeyboardGoesBack::~KeyboardGoesBack() {
  if (!FActive) return;
  GiveKeyboardBack(FActive, FFocus, FOwner);
  // The window manager may hand the activation to the box's owner a little
  // after the box has gone, over the request made now: asked again once
  // the events of the closing are through.
  const HWND active = FActive, focus = FFocus, owner = FOwner;
  QTimer::singleShot(0, qApp, [active, focus, owner] {
    if (ModalDialogDepth() == 0) GiveKeyboardBack(active, focus, owner);
  });
}

int ModalDialogDepth() { return gModalDialogDepth; }
ModalDialogScope::ModalDialogScope() { ++gModalDialogDepth; }
ModalDialogScope::~ModalDialogScope() { --gModalDialogDepth; }

bool InteractiveDialogs() {
  internal::EnsureApplication();
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxKind kind) {
  if (QuietMessageBoxesAccess::Counted()) return kind == mbkQuestionYesNo ? mbaNo : mbaOk;
  ModalDialogScope modal;
  if (Handler()) {
    MessageBoxHandler h = Handler();
    return h(text, caption, kind);
  }
  UINT type = kind == mbkQuestionYesNo ? (MB_YESNO | MB_ICONQUESTION)
              : kind == mbkWarning     ? (MB_OK | MB_ICONWARNING)
                                       : (MB_OK | MB_ICONINFORMATION);
  int id = ::MessageBox(nullptr, QString::fromUtf8(text.c_str()).toStdU16String(),
                        QString::fromUtf8(caption.c_str()).toStdU16String(), type);
  if (kind == mbkQuestionYesNo) return id == IDYES ? mbaYes : mbaNo;
  return mbaOk;
}

void internal::LeaveRoomForTheCaption(QMessageBox& box) {
  // The box sizes itself to its text and leaves a caption only a little
  // room of its own; the frame of the window manager draws the caption in
  // bold beside its icon and three buttons and elides what does not fit
  // ("Ke... ne" over a short text).
  constexpr int kFrameRoom = 130;
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont bold = box.font();
  bold.setBold(true);
  const int need = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + kFrameRoom;
  grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

TMessageBoxScript SetMessageBoxScript(TMessageBoxScript script) {
  TMessageBoxScript old = std::move(Script());
  Script() = std::move(script);
  return old;
}

}  // namespace platform

namespace {
// The answer nobody is asked for: the one that changes nothing.
int QuietAnswer(UINT buttons) {
  switch (buttons) {
    case MB_OKCANCEL: case MB_RETRYCANCEL: case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDOK;
  }
}
}  // namespace

POINT platform::BoxBesideWindow(const RECT& owner, int boxWidth, int boxHeight, int screenWidth, int screenHeight) {
  const auto clamp = [](long v, long most) { return std::max(0L, std::min(v, std::max(0L, most))); };
  const long centredX = clamp((owner.left + owner.right - boxWidth) / 2, screenWidth - boxWidth);
  const long centredY = clamp((owner.top + owner.bottom - boxHeight) / 2, screenHeight - boxHeight);
  long x = centredX, y = screenHeight - boxHeight;
  if (owner.bottom + boxHeight <= screenHeight) {
    y = owner.bottom;
  } else if (owner.top - boxHeight >= 0) {
    y = owner.top - boxHeight;
  } else if (owner.right + boxWidth <= screenWidth) {
    x = owner.right;
    y = centredY;
  } else if (owner.left - boxWidth >= 0) {
    x = owner.left - boxWidth;
    y = centredY;
  }
  return POINT{{static_cast<LONG>(x)}, {static_cast<LONG>(clamp(y, screenHeight - boxHeight))}};
}

QPoint platform::internal::BoxBesideFrame(QRect frame, const QSize& window, const QSize& box, const QRect& screen) {
  frame.setSize(frame.size().expandedTo(window));
  const POINT at = platform::BoxBesideWindow(
      RECT{{frame.left() - screen.left()}, {frame.top() - screen.top()}, {frame.right() + 1 - screen.left()},
           {frame.bottom() + 1 - screen.top()}},
      box.width(), box.height(), screen.width(), screen.height());
  return QPoint(screen.left() + at.x, screen.top() + at.y);
}

platform::internal::BesideParent::BesideParent(QWidget& box, QWidget* parent) : FBox(box), FParent(parent) {
  if (!FParent) return;
  FBox.adjustSize();
  Place(FBox.sizeHint().expandedTo(FBox.size()));
  FBox.installEventFilter(this);
}

platform::internal::BesideParent::~BesideParent() {
  if (FParent) FBox.removeEventFilter(this);
}

bool platform::internal::BesideParent::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &FBox && event->type() == QEvent::Resize && FBox.size() != FPlaced) Place(FBox.size());
  return false;
}

void platform::internal::BesideParent::Place(const QSize& size) {
  FPlaced = size;
  const QWidget* owner = FParent->window();
  const QScreen* screen = owner->screen();
  FBox.move(BoxBesideFrame(owner->frameGeometry(), owner->size(), size,
                           screen ? screen->geometry() : QRect(0, 0, 1024, 768)));
}

namespace {

int ShowBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type, bool beside) {
  UINT buttons = type & 0xF;
  if (platform::QuietMessageBoxesAccess::Counted()) return QuietAnswer(buttons);
  platform::ModalDialogScope modal;
  if (platform::Script()) {
    TMessageBoxScript s = platform::Script();
    return s(text, caption, type);
  }
  if (platform::Handler()) {
    // The simple handler answers in the simple kinds.
    platform::MessageBoxKind kind = (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? platform::mbkQuestionYesNo
                                    : (type & 0xF0) == MB_ICONWARNING || (type & 0xF0) == MB_ICONERROR
                                        ? platform::mbkWarning
                                        : platform::mbkInformation;
    platform::MessageBoxHandler h = platform::Handler();
    auto a = h(QString::fromStdU16String(text).toStdString(), QString::fromStdU16String(caption).toStdString(), kind);
    if (buttons == MB_OKCANCEL || buttons == MB_RETRYCANCEL) return a == platform::mbaOk ? (buttons == MB_OKCANCEL ? IDOK : IDRETRY) : IDCANCEL;
    return static_cast<int>(a);
  }
  if (!platform::InteractiveDialogs()) {
    std::fprintf(stderr, "[%s] %s\n", QString::fromStdU16String(caption).toUtf8().constData(),
                 QString::fromStdU16String(text).toUtf8().constData());
    return QuietAnswer(buttons);
  }
  QWidget* parent = owner ? platform::internal::WidgetOf(owner) : nullptr;
  QMessageBox box(parent ? parent->window() : nullptr);
  box.setWindowTitle(QString::fromStdU16String(caption));
  // Texts break lines with CR LF or a lone CR, as the boxes of the original
  // platform do.
  QString body = QString::fromStdU16String(text);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QChar(u'\r'), QChar(u'\n'));
  box.setTextFormat(Qt::PlainText);
  box.setText(body);
  switch (type & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct B {
    QMessageBox::StandardButton qt;
    int id;
  };
  std::vector<B> list;
  switch (buttons) {
    case MB_OKCANCEL: list = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      list = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL: list = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: list = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: list = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: list = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (auto& b : list) all |= b.qt;
  box.setStandardButtons(all);
  std::size_t def = (type & 0xF00) >> 8;
  if (def < list.size()) box.setDefaultButton(list[def].qt);
  if (list.size() > 1) {
    // Escape or closing the box: Cancel where there is one, else the last button.
    box.setEscapeButton(list.back().qt == QMessageBox::Ignore ? QMessageBox::Abort : list.back().qt);
  }
  platform::internal::LeaveRoomForTheCaption(box);
  // Placed beside the parent's window, never over its fields, for the size
  // the box shows at: the box lays its text out again as it shows, and may
  // then be wider and lower than it measured before, so it is placed again
  // whenever its size changes, before it is drawn.
  platform::internal::BesideParent placed(box, beside ? parent : nullptr);
  // The windows that stay on top (the tool windows) would hide the box and
  // its buttons.
  TopmostWindowsGiveWay giveWay;
  platform::NoResizingOnShow fixed(box);
  platform::KeyboardGoesBack back(owner);
  auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
  for (auto& b : list)
    if (b.qt == clicked) return b.id;
  return QuietAnswer(buttons);
}

}  // namespace

int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  return ShowBox(owner, text, caption, type, false);
}

int MessageBoxBeside(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  return ShowBox(owner, text, caption, type, true);
}

// ---- The default sound --------------------------------------------------------
namespace {
platform::BeepHandler& CurrentBeepHandler() {
  static platform::BeepHandler handler;
  return handler;
}
}  // namespace

platform::BeepHandler platform::SetBeepHandler(BeepHandler handler) {
  BeepHandler previous = std::move(CurrentBeepHandler());
  CurrentBeepHandler() = std::move(handler);
  return previous;
}

bool platform::SoundBeep(UINT type) {
  if (CurrentBeepHandler()) {
    CurrentBeepHandler()(type);
    return true;
  }
  if (qApp && platform::InteractiveDialogs()) QApplication::beep();
  return true;
}
