#include "core/Language.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/TextNum.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace {

String gMessagesFile;

// The messages file as last read: its bytes, and the messages taken from
// them, or why they were refused. Read again on every lookup, within its
// bound, and parsed only when the bytes differ: a messages file changed
// while the program runs is shown at once, and a long one costs no parse per
// message.
struct TMessagesRead {
  String Path;
  std::string Bytes;
  platform::ProfileFile Profile;
  String Fault;
  bool Read = false;
};
std::mutex gMessagesMutex;
TMessagesRead gMessages;

String CountText(size_t n) { return IntToStr(static_cast<Int64>(n)); }

// Why the text of a messages file is none to show, or empty. In the
// built-in words: the file that would translate them is the one refused.
String MessagesFault(const platform::ProfileFile& profile) {
  const std::vector<std::string> keys = profile.Keys("Messages");
  if (keys.size() > MostMessages)
    return Format(u"it holds %s messages, more than the %s a messages file can hold",
                  {CountText(keys.size()), CountText(MostMessages)});
  std::string text;
  for (const std::string& key : keys) {
    if (!profile.Read("Messages", key, text)) continue;
    const size_t length = FromUtf8(text).size();
    if (length > MostMessageLength)
      return Format(u"its %s is %s characters long, longer than the %s a message can be",
                    {FromUtf8(key), CountText(length), CountText(MostMessageLength)});
  }
  return String();
}

// Brings gMessages up to the file; under gMessagesMutex.
void RefreshMessages() {
  const String file = LanguageFileToRead(gMessagesFile);
  std::string bytes, error;
  String fault;
  if (!file.empty() && !platform::ReadWholeFile(ToUtf8(file), bytes, error, MostMessagesFileBytes)) {
    bytes.clear();
    fault = FromUtf8(error);
  }
  if (gMessages.Read && gMessages.Path == file && gMessages.Bytes == bytes && fault.empty() == gMessages.Fault.empty())
    return;
  gMessages.Path = file;
  gMessages.Read = true;
  gMessages.Profile.SetText(ToUtf8(DecodeText(bytes)));
  if (fault.empty()) fault = MessagesFault(gMessages.Profile);
  if (!fault.empty()) gMessages.Profile.SetText(std::string());
  gMessages.Fault = fault;
  gMessages.Bytes = std::move(bytes);
}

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

void SetMessagesFile(const String& Path) {
  std::lock_guard<std::mutex> lock(gMessagesMutex);
  gMessagesFile = Path;
}

const String& MessagesFile() { return gMessagesFile; }

String GetMessageText(Integer N) {
  std::lock_guard<std::mutex> lock(gMessagesMutex);
  if (gMessagesFile.empty()) return String();
  RefreshMessages();
  std::string text;
  return gMessages.Profile.Read("Messages", "Message" + std::to_string(N), text) ? FromUtf8(text) : String();
}

String MessagesFileFault() {
  std::lock_guard<std::mutex> lock(gMessagesMutex);
  if (gMessagesFile.empty()) return String();
  RefreshMessages();
  return gMessages.Fault;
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
