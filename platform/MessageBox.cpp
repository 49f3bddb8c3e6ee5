#include "platform/MessageBox.h"

#include <cstdio>

namespace platform {

namespace {
MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}
}  // namespace

MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxKind kind) {
  if (Handler()) return Handler()(text, caption, kind);
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return kind == mbkQuestionYesNo ? mbaNo : mbaOk;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

}  // namespace platform
