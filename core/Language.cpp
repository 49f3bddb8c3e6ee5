#include "core/Language.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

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

String LanguageFileToRead(const String& Path) {
  const size_t slash = Path.rfind(u'/');
  if (Path.empty() || slash == String::npos || slash + 1 == Path.size()) return String();
  // Neither name is followed: a link at the file's name or at its folder's
  // is no file of the language's.
  const auto is = [](const String& name, bool folder) {
    struct stat st {};
    if (::lstat(ToUtf8(name).c_str(), &st) != 0) return false;
    return folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
  };
  return is(Path.substr(0, slash), true) && is(Path, false) ? Path : String();
}

// ---- The main menu ------------------------------------------------------

namespace language_detail {

bool MenuFileFits(const String& Path) {
  return TIniFile(LanguageFileToRead(Path)).ReadString(u"Info", u"VerStr", String()) == LanguageVersionText;
}

String ReadMenuText(const String& Path, const String& Section, const String& Key) {
  if (Section.empty() || Key.empty()) return String();
  return TIniFile(LanguageFileToRead(Path)).ReadString(Section, Key, String());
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
  return TIniFile(LanguageFileToRead(gMessagesFile)).ReadString(u"Messages", u"Message" + IntToStr(N), String());
}

String MessageOr(Integer N, const String& Fallback) {
  String text = GetMessageText(N);
  return text.empty() ? Fallback : text;
}

namespace {

// Whether the text's placeholders take every part and no part beyond them,
// walked as Format walks them ("%%" is none, "%1:s" takes the second part,
// a '*' width or precision takes one of its own). A translated text that
// leaves a part out would drop what the message is about: a file's name, a
// reason.
bool TakesEveryPart(const String& text, size_t parts) {
  std::vector<bool> taken(parts, false);
  size_t next = 0;
  bool beyond = false;
  const auto take = [&] {
    if (next < parts)
      taken[next] = true;
    else
      beyond = true;
    ++next;
  };
  for (size_t i = 0; i < text.size() && !beyond; ++i) {
    if (text[i] != u'%') continue;
    if (++i >= text.size()) break;
    if (text[i] == u'%') continue;
    // A number, or a '*' that takes a part.
    const auto count = [&](size_t& n) {
      n = 0;
      if (i < text.size() && text[i] == u'*') {
        take();
        ++i;
        return true;
      }
      bool any = false;
      while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        n = std::min<size_t>(n * 10 + static_cast<size_t>(text[i] - u'0'), 4096);
        ++i;
        any = true;
      }
      return any;
    };
    size_t n = 0;
    const size_t start = i;
    if (count(n) && i < text.size() && text[i] == u':') {
      next = n;
      ++i;
    } else {
      i = start;
    }
    if (i < text.size() && text[i] == u'-') ++i;
    count(n);
    if (i < text.size() && text[i] == u'.') {
      ++i;
      count(n);
    }
    if (i >= text.size()) break;
    take();
  }
  return !beyond && std::find(taken.begin(), taken.end(), false) == taken.end();
}

}  // namespace

String FormatMessageOr(Integer N, const String& Fallback, std::initializer_list<FormatArg> Args) {
  const String text = GetMessageText(N);
  if (!text.empty() && TakesEveryPart(text, Args.size())) {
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
