#pragma once
// Answers the next modal window from a timer once it is up.
#include <functional>

#include "platform/Window.h"

namespace app_test {

inline void AnswerNextModal(std::function<void()> Script) {
  auto* script = new std::function<void()>(std::move(Script));
  SetTimer(nullptr, 0, 20, [script](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    (*script)();
    delete script;
  });
}

}  // namespace app_test

#include "app/FMain.h"
#include "core/Language.h"

namespace app_test {

// The main window reads the language files shipped with the program while
// one of these lives, and its own afterwards.
struct TShippedLanguage {
  TFMain* Main;
  String Saved, SavedMessages;
  explicit TShippedLanguage(TFMain* main)
      : Main(main), Saved(main->Enviroment.SystemFolder), SavedMessages(MessagesFile()) {
    Main->Enviroment.SystemFolder = FromUtf8(KESTRANE_SOURCE_DIR "/program/System/");
    Main->Enviroment.Language = u"English";
    SetMessagesFile(LanguageFolder(Main->Enviroment) + u"messages.msg");
  }
  ~TShippedLanguage() {
    Main->Enviroment.SystemFolder = Saved;
    SetMessagesFile(SavedMessages);
  }
};

}  // namespace app_test
