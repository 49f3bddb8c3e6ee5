// The language files: the numbered messages and the menu file read any
// content without a fault.
#include "fuzz/FuzzTargets.h"
#include "core/Language.h"

void fuzz::CheckLanguage(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.msg", data, size);
  SetMessagesFile(file);
  for (Integer n : {0, 1, 7, 100, 1000}) (void)GetMessageText(n);
  SetMessagesFile(String());
  TLanguageFile menu(file);
  (void)language_detail::MenuFileFits(menu);
  (void)language_detail::ReadMenuText(menu, u"File", u"mnu");
  (void)language_detail::ReadMenuText(menu, u"Info", u"VerStr");
}
