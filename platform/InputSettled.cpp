// Answers the question whether the program has dealt with the input sent to
// it so far (see the header).
#include "platform/internal/InputSettled.h"

#include <xcb/xcb.h>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kAtomName = "_KESTRANE_SETTLED";
constexpr int kMarkerType = QEvent::User + 0x4C;

xcb_connection_t* Connection() {
  auto* x = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x ? x->connection() : nullptr;
}

struct TQuestion {
  xcb_window_t answerTo;
  std::uint32_t serial;
};

// The program has settled when a marker posted as it was about to wait comes
// back with nothing else delivered meanwhile: nothing was queued before it
// (input, posted messages, repaints), and nothing came in while it travelled.
class TSettledAnswerer : public QObject, public QAbstractNativeEventFilter {
public:
  explicit TSettledAnswerer(xcb_atom_t atom) : FAtom(atom) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (m->type != FAtom || m->format != 32) return false;
    // The input sent before the question is delivered in this same turn of
    // the loop, after the window system's events are read.
    if (FAsked.empty()) qApp->installEventFilter(this);
    FAsked.push_back({m->data.data32[1], m->data.data32[0]});
    FQuiet = false;
    return true;
  }

  // The loop is about to wait for more.
  void AboutToBlock() {
    if (FAsked.empty() || FMarkerOut) return;
    if (FQuiet) {
      Answer();
      return;
    }
    FMarkerOut = true;
    FQuiet = true;
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kMarkerType)), Qt::LowEventPriority);
  }

protected:
  bool event(QEvent* e) override {
    if (e->type() != kMarkerType) return QObject::event(e);
    FMarkerOut = false;
    return true;
  }
  // Anything delivered while the marker travels: not settled yet.
  bool eventFilter(QObject*, QEvent* e) override {
    if (FMarkerOut && e->type() != kMarkerType) FQuiet = false;
    return false;
  }

private:
  void Answer() {
    qApp->removeEventFilter(this);
    xcb_connection_t* c = Connection();
    for (const TQuestion& q : FAsked) {
      xcb_client_message_event_t answer{};
      answer.response_type = XCB_CLIENT_MESSAGE;
      answer.format = 32;
      answer.window = q.answerTo;
      answer.type = FAtom;
      answer.data.data32[0] = q.serial;
      // With no event mask the message goes to the window's own client.
      if (c) xcb_send_event(c, 0, q.answerTo, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    }
    if (c) xcb_flush(c);
    FAsked.clear();
    FQuiet = false;
  }

  xcb_atom_t FAtom;
  std::vector<TQuestion> FAsked;
  bool FMarkerOut = false;
  bool FQuiet = false;
};

}  // namespace

namespace platform::internal {

void AnswerSettledQuestions() {
  static TSettledAnswerer* answerer = nullptr;
  if (answerer || !QCoreApplication::instance()) return;
  xcb_connection_t* c = Connection();
  if (!c) return;
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(
          c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kAtomName)), kAtomName), nullptr),
      &std::free);
  if (!reply) return;
  answerer = new TSettledAnswerer(reply->atom);
  QCoreApplication::instance()->installNativeEventFilter(answerer);
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, answerer,
                   [] { answerer->AboutToBlock(); });
}

}  // namespace platform::internal
