#pragma once
// Message boxes of the platform layer. For now the box is written to the
// standard error stream and answered without a user: OK, or No for a
// question (the answer that changes nothing). A test or a window layer can
// install its own handler.
#include <functional>
#include <string>

namespace platform {

enum MessageBoxKind { mbkInformation, mbkWarning, mbkQuestionYesNo };
enum MessageBoxAnswer { mbaOk = 1, mbaYes = 6, mbaNo = 7 };

// text and caption are UTF-8.
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxKind kind);

using MessageBoxHandler =
    std::function<MessageBoxAnswer(const std::string& text, const std::string& caption, MessageBoxKind kind)>;
// Replaces the handler; an empty handler restores the default. Returns the
// previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
