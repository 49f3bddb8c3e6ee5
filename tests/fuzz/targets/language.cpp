// The language files: the numbered messages and the menu file read any
// content without a fault.
#include "fuzz/FuzzTargets.h"
#include "core/Language.h"

void fuzz::CheckLanguage(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.msg", data, size);
  SetMessagesFile(file);
  // A file read is read as written: no message holds what no text holds.
  const bool read = MessagesFileFault().empty();
  for (Integer n : {0, 1, 7, 100, 1000}) {
    const String text = GetMessageText(n);
    fuzz::Check(!read || text.find(u'\0') == String::npos, "a message read with a NUL in it");
    fuzz::Check(!read || text.find(u'\r') == String::npos, "a message read with a CR in it");
    fuzz::Check(read || text.empty(), "a message read from a file refused");
  }
  SetMessagesFile(String());
  TLanguageFile menu(file);
  (void)language_detail::MenuFileFits(menu);
  (void)language_detail::ReadMenuText(menu, u"File", u"mnu");
  (void)language_detail::ReadMenuText(menu, u"Info", u"VerStr");
}
