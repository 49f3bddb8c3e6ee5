#include "core/Language.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/FileCheck.h"
#include "core/TextNum.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace {

// The language file at Path opened once, as a regular file of a folder of
// its own: the folder and then the file are each opened without following a
// link at its name, and the file checked is the file opened, so a link or
// another file put at the name after the check is never read. The open
// descriptor, with the file's status in `st`; -1 when there is no such file.
int OpenLanguageFile(const String& Path, struct stat& st) {
  const size_t slash = Path.rfind(u'/');
  if (Path.empty() || slash == String::npos || slash + 1 == Path.size()) return -1;
  const std::string folder = ToUtf8(Path.substr(0, slash));
  const std::string name = ToUtf8(Path.substr(slash + 1));
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  // Told before it is opened: opening a pipe or a device may wait or do
  // something. What is opened must then be that very file.
  struct stat named {};
  int fd = -1;
  if (::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(named.st_mode))
    fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != named.st_dev || st.st_ino != named.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The bytes of the open language file, at most `most` of them; false, with
// the reason, when it cannot be read or is larger. The descriptor is closed.
bool ReadLanguageFile(int fd, const struct stat& st, size_t most, std::string& bytes, std::string& error) {
  int err = 0;
  const bool read = platform::ReadOpenFile(fd, static_cast<size_t>(st.st_size) + 1, most + 1, bytes, err);
  ::close(fd);
  if (!read) {
    error = std::strerror(err);
    return false;
  }
  if (bytes.size() > most) {
    bytes.clear();
    error = "it is larger than " + platform::FileSizeText(most);
    return false;
  }
  return true;
}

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
  String ReadFault;  // why the system could not open or read it, or empty
};
std::mutex gMessagesMutex;
TMessagesRead gMessages;

String CountText(size_t n) { return IntToStr(static_cast<Int64>(n)); }

// The line (from 1) of the byte at `at`: one more than the LFs before it,
// as every text file's lines are counted (a CR alone ends no line).
size_t LineOfByte(const std::string& bytes, size_t at) {
  return static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
}

// Whether the bytes are text in UTF-16 without its mark: the first
// characters each a byte of ASCII beside a NUL.
bool LooksLikeUtf16(const std::string& bytes) {
  const size_t pairs = std::min<size_t>(bytes.size() / 2, 16);
  if (pairs < 2) return false;
  bool little = true, big = true;
  for (size_t k = 0; k < pairs; ++k) {
    little = little && bytes[2 * k + 1] == 0 && bytes[2 * k] != 0;
    big = big && bytes[2 * k] == 0 && bytes[2 * k + 1] != 0;
  }
  return little || big;
}

// Whether the bytes are text in UTF-32 without its mark: the first
// characters each a byte of ASCII beside three NULs.
bool LooksLikeUtf32(const std::string& bytes) {
  const size_t fours = std::min<size_t>(bytes.size() / 4, 8);
  if (fours < 2) return false;
  bool little = true, big = true;
  for (size_t k = 0; k < fours; ++k) {
    const std::string_view four = std::string_view(bytes).substr(4 * k, 4);
    little = little && four[0] != 0 && four.substr(1) == std::string_view("\0\0\0", 3);
    big = big && four[3] != 0 && four.substr(0, 3) == std::string_view("\0\0\0", 3);
  }
  return little || big;
}

// The line (from 1) of the first byte that is no UTF-8 (a byte no UTF-8
// text holds, a sequence cut short, an overlong form, a surrogate), or 0.
// Lines are looked at one by one: no UTF-8 sequence holds an LF.
size_t FirstLineNotUtf8(const std::string& bytes) {
  size_t line = 1;
  for (size_t start = 0; start < bytes.size(); ++line) {
    const size_t lf = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view text = std::string_view(bytes).substr(start, lf - start);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && !IsValidUtf8(std::string(text))) return line;
    start = lf + 1;
  }
  return 0;
}

// Why the bytes cannot be read as a messages file is written (text of
// lines in UTF-8), or empty: read otherwise, every message of a UTF-16 file
// would be empty, a NUL would cut a message short, and one byte that is no
// UTF-8 would have the whole file read in an 8-bit code page, garbling
// every character beyond ASCII of every message, without a word.
String MessagesTextFault(const std::string& bytes) {
  // A UTF-32 file begins with the mark UTF-16 begins with, and two NULs.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) ||
      LooksLikeUtf32(bytes))
    return u"it is written in UTF-32; a messages file is text in UTF-8";
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || LooksLikeUtf16(bytes))
    return u"it is written in UTF-16; a messages file is text in UTF-8";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (!IsControlCharacter(c)) continue;
    return Format(u"line %s holds %s, a character no text holds",
                  {CountText(LineOfByte(bytes, i)), c == 0 ? String(u"a NUL") : u"the control character 0x" + IntToHex(c, 2)});
  }
  // Lines end as in every text file the program reads. A CR alone is no
  // line end to guess at: taken for one it would cut a message in two, or
  // join the file's lines into one. Said in these words, not the shared
  // messages': the file that would translate them is the one refused.
  size_t crLine = 0;
  switch (FirstLineFault(bytes, crLine)) {
    case TLineFault::CrAlone:
      return u"its lines end with CR alone; a line must end with CR LF or LF";
    case TLineFault::CrInside:
      return Format(u"line %s holds a CR that ends no line: a line must end with CR LF or LF", {CountText(crLine)});
    case TLineFault::None:
    case TLineFault::Nul:  // told above, with the other control characters
      break;
  }
  if (const size_t line = FirstLineNotUtf8(bytes))
    return Format(u"line %s holds bytes that are no UTF-8; a messages file is text in UTF-8", {CountText(line)});
  return String();
}

// True when the key names a message: "Message" in any letter case and the
// number in decimal, without a sign or a leading zero, as the texts are
// looked up.
bool NamesAMessage(const std::string& key) {
  constexpr std::string_view prefix = "message";
  if (key.size() <= prefix.size() || key.size() > prefix.size() + 9) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if ((key[i] | 0x20) != prefix[i]) return false;
  const std::string_view number = std::string_view(key).substr(prefix.size());
  if (number.size() > 1 && number[0] == '0') return false;
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A key of the file's [Messages] that names no message ("Message03",
// "Mesage5"), whose text no lookup would ever find, or a message given
// twice (in one section or in two of that name), of which the reader would
// take the first and lose the second, likely the one meant: either without
// a word. The first such, or empty.
String MessageKeyFault(const platform::ProfileFile& profile) {
  std::map<std::string, size_t> first;
  bool messages = false;
  const std::vector<std::string>& lines = profile.Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, key, value;
    if (platform::ProfileFile::ParseSection(lines[i], name)) {
      messages = platform::ProfileFile::SameAscii(name, "Messages");
      continue;
    }
    if (!messages || !platform::ProfileFile::ParseKey(lines[i], key, value)) continue;
    if (!NamesAMessage(key))
      return Format(u"line %s gives the key %s, which names no message: a message's key is Message and its "
                    u"number, written without leading zeros",
                    {CountText(i + 1), FromUtf8(key)});
    std::string folded = key;
    for (char& c : folded) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    const auto [at, added] = first.emplace(folded, i + 1);
    if (!added)
      return Format(u"line %s gives %s a second time; it is given first at line %s",
                    {CountText(i + 1), FromUtf8(key), CountText(at->second)});
  }
  return String();
}

// Why the text of a messages file is none to show, or empty. In the
// built-in words: the file that would translate them is the one refused.
String MessagesFault(const platform::ProfileFile& profile) {
  // The file begins with its section: lines before it would be no
  // message's, and a file that does not would show every message empty.
  const std::vector<std::string>& lines = profile.Lines();
  if (lines.empty()) return u"it is empty; a messages file begins with the line [Messages]";
  std::string_view first = lines[0];
  while (!first.empty() && (first.front() == ' ' || first.front() == '\t')) first.remove_prefix(1);
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
  if (!platform::ProfileFile::SameAscii(std::string(first), "[Messages]"))
    return Format(u"its first line is \"%s\", not [Messages]: a messages file begins with its [Messages] section",
                  {ShownInput(FromUtf8(lines[0]))});
  const std::vector<std::string> keys = profile.Keys("Messages");
  if (keys.size() > MostMessages)
    return Format(u"it holds %s messages, more than the %s a messages file can hold",
                  {CountText(keys.size()), CountText(MostMessages)});
  if (String keyFault = MessageKeyFault(profile); !keyFault.empty()) return keyFault;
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

// Why something that is no file of its own stands at the messages file's
// name, or empty when nothing does: a folder or a link there would leave
// the built-in texts standing without a word.
String NoMessagesFileFault(const String& path) {
  struct stat st {};
  if (::lstat(ToUtf8(path).c_str(), &st) != 0) return String();
  if (S_ISDIR(st.st_mode)) return u"it is a folder, not a file";
  if (S_ISLNK(st.st_mode)) return u"it is a link, which is not followed: the messages file must be a file of the language's folder";
  if (!S_ISREG(st.st_mode)) return u"it is no regular file";
  const size_t slash = path.rfind(u'/');
  struct stat folder {};
  if (slash != String::npos && ::lstat(ToUtf8(path.substr(0, slash)).c_str(), &folder) == 0 && S_ISLNK(folder.st_mode))
    return u"its folder is a link, which is not followed: a language's folder must be a folder of its own";
  if (::access(ToUtf8(path).c_str(), R_OK) != 0) return FromUtf8(std::strerror(errno));
  return String();
}

// Brings gMessages up to the file; under gMessagesMutex.
void RefreshMessages() {
  struct stat st {};
  const int fd = OpenLanguageFile(gMessagesFile, st);
  const String file = fd >= 0 ? gMessagesFile : String();
  std::string bytes, error;
  String fault = fd >= 0 ? String() : NoMessagesFileFault(gMessagesFile);
  if (fd >= 0 && !ReadLanguageFile(fd, st, MostMessagesFileBytes, bytes, error)) {
    bytes.clear();
    fault = FromUtf8(error);
  }
  if (gMessages.Read && gMessages.Path == file && gMessages.Bytes == bytes && gMessages.ReadFault == fault) return;
  gMessages.Path = file;
  gMessages.Read = true;
  gMessages.ReadFault = fault;
  // No file at all is an old language's: the built-in texts stand unsaid.
  const bool none = fd < 0 && fault.empty();
  if (fault.empty() && !none) fault = MessagesTextFault(bytes);
  gMessages.Profile.SetText(fault.empty() && !none ? ToUtf8(DecodeText(bytes)) : std::string());
  if (fault.empty() && !none) fault = MessagesFault(gMessages.Profile);
  if (!fault.empty()) gMessages.Profile.SetText(std::string());
  gMessages.Fault = fault;
  gMessages.Bytes = std::move(bytes);
}

}  // namespace

String LanguageFolder(const oEnviroment& Env) {
  return IncludeTrailingPathDelimiter(Env.SystemFolder) + u"Localization/" + Env.Language + u"/";
}

String LanguageFileToRead(const String& Path) {
  // Neither name is followed: a link at the file's name or at its folder's
  // is no file of the language's.
  struct stat st {};
  const int fd = OpenLanguageFile(Path, st);
  if (fd < 0) return String();
  ::close(fd);
  return Path;
}

// ---- Window and menu files ----------------------------------------------

namespace language_detail {

std::function<Int64()> LanguageClock = [] {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<Int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
};

}  // namespace language_detail

namespace {

// What a language file looked like when it was read.
struct TLanguageFileLook {
  unsigned long long Device = 0, Inode = 0, Size = 0;
  Int64 Modified = 0, Changed = 0;  // nanoseconds
  bool operator==(const TLanguageFileLook&) const = default;
};

// A write stamps the file with the file system's clock, which runs in ticks
// (of a few milliseconds, or of seconds on some file systems): a file read
// within the tick of its last change may change again unseen in its status.
// Its status is trusted only once this much longer has passed.
constexpr Int64 SettleNanoseconds = Int64(3) * 1000000000;

struct TLanguageTexts {
  TLanguageFileLook Look;
  bool Settled = false;
  std::string Bytes;
  std::shared_ptr<const platform::ProfileFile> Texts;
};
std::mutex gLanguageMutex;
std::map<String, TLanguageTexts> gLanguageTexts;
size_t gLanguageReads = 0;

std::shared_ptr<const platform::ProfileFile> NoTexts() {
  static const std::shared_ptr<const platform::ProfileFile> none = [] {
    auto texts = std::make_shared<platform::ProfileFile>();
    texts->HasSection(std::string());
    return texts;
  }();
  return none;
}

// The texts of the language file at Path, read and parsed again only when
// it changed.
std::shared_ptr<const platform::ProfileFile> LanguageTexts(const String& Path) {
  std::lock_guard<std::mutex> lock(gLanguageMutex);
  // The clock is asked before the status is taken: whatever changes the
  // file after that is stamped later still.
  const Int64 now = language_detail::LanguageClock();
  // Opened once; the status and the bytes are those of the file opened.
  struct stat st {};
  const int fd = OpenLanguageFile(Path, st);
  if (fd < 0) return NoTexts();
  const String& file = Path;
  TLanguageFileLook look;
  look.Device = st.st_dev;
  look.Inode = st.st_ino;
  look.Size = static_cast<unsigned long long>(st.st_size);
  look.Modified = static_cast<Int64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  look.Changed = static_cast<Int64>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  TLanguageTexts& cached = gLanguageTexts[file];
  if (cached.Texts && cached.Settled && cached.Look == look) {
    ::close(fd);
    return cached.Texts;
  }
  std::string bytes, error;
  ++gLanguageReads;
  // A file that cannot be read reads as empty, as the ini files do.
  if (!ReadLanguageFile(fd, st, platform::MostFileBytes, bytes, error)) bytes.clear();
  // A CR that ends no line is no line end to guess at: taken for one it
  // would split or join the file's lines into other texts. The windows keep
  // their own (WindowFileFaults tells it).
  size_t crLine = 0;
  if (const TLineFault fault = FirstLineFault(bytes, crLine); fault == TLineFault::CrAlone || fault == TLineFault::CrInside)
    bytes.clear();
  cached.Look = look;
  cached.Settled = look.Modified < now - SettleNanoseconds && look.Changed < now - SettleNanoseconds;
  if (!cached.Texts || bytes != cached.Bytes) {
    auto texts = std::make_shared<platform::ProfileFile>();
    texts->SetText(ToUtf8(DecodeText(bytes)));
    // Its index is built here, under the lock: the texts are shared, and
    // a first lookup would build it in place.
    texts->HasSection(std::string());
    cached.Texts = std::move(texts);
    cached.Bytes = std::move(bytes);
  }
  return cached.Texts;
}

[[noreturn]] void ReadOnly(const String& file) {
  throw EIniFileException(u"Unable to write to \"" + file + u"\": a language file is read only");
}

}  // namespace

TLanguageFile::TLanguageFile(const String& Path) : TCustomIniFile(Path), FTexts(LanguageTexts(Path)) {}

TLanguageFile::~TLanguageFile() = default;

String TLanguageFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  std::string v;
  return FTexts->Read(ToUtf8(Section), ToUtf8(Ident), v) ? FromUtf8(v) : Default;
}

void TLanguageFile::ReadSection(const String& Section, TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const auto& k : FTexts->Keys(ToUtf8(Section))) Strings->Add(FromUtf8(k));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TLanguageFile::ReadSections(TStrings* Strings) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const auto& s : FTexts->Sections()) Strings->Add(FromUtf8(s));
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}

void TLanguageFile::WriteString(const String&, const String&, const String&) { ReadOnly(FileName()); }
void TLanguageFile::EraseSection(const String&) { ReadOnly(FileName()); }
void TLanguageFile::DeleteKey(const String&, const String&) { ReadOnly(FileName()); }

namespace language_detail {

String LineEndFault(const String& Path, bool OnlyOfThisVersion) {
  struct stat st {};
  const int fd = OpenLanguageFile(Path, st);
  if (fd < 0) return String();
  std::string bytes, error;
  const bool read = ReadLanguageFile(fd, st, platform::MostFileBytes, bytes, error);
  ::close(fd);
  if (!read) return String();
  size_t crLine = 0;
  const TLineFault fault = FirstLineFault(bytes, crLine);
  if (fault != TLineFault::CrAlone && fault != TLineFault::CrInside) return String();
  // Which version a file is for cannot be read from lines that cannot be
  // told apart: its version line is looked for between any line ends.
  if (OnlyOfThisVersion) {
    const std::string version = "VerStr=" + ToUtf8(LanguageVersionText);
    bool found = false;
    for (size_t at = bytes.find(version); at != std::string::npos && !found; at = bytes.find(version, at + 1)) {
      const size_t end = at + version.size();
      found = (at == 0 || bytes[at - 1] == '\r' || bytes[at - 1] == '\n') &&
              (end == bytes.size() || bytes[end] == '\r' || bytes[end] == '\n');
    }
    if (!found) return String();
  }
  // Told as every text file's line ends are, after the file's name.
  const String why = fault == TLineFault::CrAlone
                         ? LineFaultText(fault)
                         : FormatMessageOr(981, u"line %d: %s", {static_cast<Integer>(crLine), LineFaultText(fault)});
  return ExtractFileName(Path) + u": " + why;
}

size_t LanguageFileReads() {
  std::lock_guard<std::mutex> lock(gLanguageMutex);
  return gLanguageReads;
}

// ---- The main menu ------------------------------------------------------

bool MenuFileFits(TLanguageFile& Menu) {
  return Menu.ReadString(u"Info", u"VerStr", String()) == LanguageVersionText;
}

String ReadMenuText(TLanguageFile& Menu, const String& Section, const String& Key) {
  if (Section.empty() || Key.empty()) return String();
  return Menu.ReadString(Section, Key, String());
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
