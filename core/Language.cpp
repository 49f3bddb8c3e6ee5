#include "core/Language.h"

#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/TextNum.h"

namespace {

String gMessagesFile;

}  // namespace

String LanguageFolder(const oEnviroment& Env) {
  return IncludeTrailingPathDelimiter(Env.SystemFolder) + u"Localization/" + Env.Language + u"/";
}

// ---- The main menu ------------------------------------------------------

namespace language_detail {

bool MenuFileFits(const String& Path) {
  return TIniFile(Path).ReadString(u"Info", u"VerStr", String()) == LanguageVersionText;
}

String ReadMenuText(const String& Path, const String& Section, const String& Key) {
  if (Section.empty() || Key.empty()) return String();
  return TIniFile(Path).ReadString(Section, Key, String());
}

String MenuName(const String& Name, bool DropBlanks) {
  String r;
  for (Char ch : Name)
    if (ch != u'&' && !(DropBlanks && ch == u' ')) r.push_back(ch);
  return r;
}

}  // namespace language_detail

// ---- Numbered messages --------------------------------------------------

void SetMessagesFile(const String& Path) { gMessagesFile = Path; }

const String& MessagesFile() { return gMessagesFile; }

String GetMessageText(Integer N) {
  if (gMessagesFile.empty()) return String();
  return TIniFile(gMessagesFile).ReadString(u"Messages", u"Message" + IntToStr(N), String());
}

String MessageOr(Integer N, const String& Fallback) {
  String text = GetMessageText(N);
  return text.empty() ? Fallback : text;
}

String FormatMessageOr(Integer N, const String& Fallback, std::initializer_list<FormatArg> Args) {
  const String text = GetMessageText(N);
  if (!text.empty()) {
    try {
      return Format(text, Args);
    } catch (const EConvertError&) {
    }
  }
  return Format(Fallback, Args);
}

String RefusedValueMessage(const String& Field, const String& Typed, const String& Why) {
  String field = Trim(Field);
  while (!field.empty() && (field.back() == u':' || field.back() == u' ')) field.pop_back();
  return field + u": \"" + ShownInput(Typed) + u"\" " + Why;
}

String NotANumberMessage(const String& Field, const String& Typed) {
  return RefusedValueMessage(Field, Typed, MessageOr(250, u"is not a number."));
}
