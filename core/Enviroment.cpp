#include "core/Enviroment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "classlib/FileSys.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "classlib/TextFiles.h"
#include "core/TextNum.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace {

const String kSettingsFile = u"Kestrane.ini";

// True for a path that only the older Windows versions of the program could
// use: a drive letter ("D:", "D:\Cfg") or a network share ("\\server").
bool IsWindowsOnlyPath(const String& p) {
  if (p.size() >= 2 && p[1] == u':' &&
      ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z')))
    return true;
  return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\';
}

String ForwardSlashes(String p) {
  for (Char& c : p)
    if (c == u'\\') c = u'/';
  return p;
}

String EnvFolder(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || v[0] != '/') return String();
  return IncludeTrailingPathDelimiter(FromUtf8(v));
}

// ---- Reading ------------------------------------------------------------

String ReadPath(TCustomIniFile& ini, const String& section, const String& key, const String& def) {
  String raw = ini.ReadString(section, key, def);
  String path = SettingsPath(raw);
  return path.empty() && !Trim(raw).empty() ? def : path;
}

String ReadFolder(TCustomIniFile& ini, const String& section, const String& key, const String& def) {
  String folder = SettingsFolder(ini.ReadString(section, key, String()));
  return folder.empty() ? def : folder;
}

// The number a real key holds, read as the writer writes it and as every
// number of the program's own files is read: an optional '-', digits and at
// most one '.'. "1,000" is no 1, "12,5" no 12.5 and "+2.5" no number the
// writer wrote: anything else gives the default, which the callers tell.
Extended ReadFloat(TCustomIniFile& ini, const String& section, const String& key, Extended def) {
  String s = Trim(ini.ReadString(section, key, String()));
  // Longer than any number the writer writes: damage.
  if (s.empty() || s.size() > 400 || !IsPlainTermNumber(s)) return def;
  // Read to the nearest double, as FloatSettingText wrote it from one.
  const std::string text = ToUtf8(s);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return def;
  return v;
}

// A value of the file that is not what its key holds, told in the words
// of a grid step: the key, what it holds, and the default used instead.
void TellDefault(std::vector<TSettingsFault>& faults, const String& file, const String& key, const String& text,
                 const String& what, const String& def) {
  faults.push_back(
      TSettingsFault{file, key + u"=" + ShownInput(text) + u" is " + what + u"; " + def + u" is used instead", String(),
                     true});
}

// The text of a key, trimmed; empty for a missing key.
String KeyText(TCustomIniFile& ini, const String& section, const String& key) {
  return Trim(ini.ReadString(section, key, String()));
}

// A real of the file read as ReadFloat reads it; one that is no number is
// told and gives the default.
Extended ReadToldFloat(TCustomIniFile& ini, const String& section, const String& key, Extended def, const String& file,
                       std::vector<TSettingsFault>& faults) {
  const String text = KeyText(ini, section, key);
  if (text.empty()) return def;
  const Extended v = ReadFloat(ini, section, key, std::numeric_limits<Extended>::quiet_NaN());
  if (!std::isnan(static_cast<double>(v))) return v;
  TellDefault(faults, file, key, text, u"no number", FloatToText(250, def));
  return def;
}

// A flag the writer writes as 0 or 1; anything else is told and gives the
// default.
bool ReadFlag(TCustomIniFile& ini, const String& section, const String& key, bool def, const String& file,
              std::vector<TSettingsFault>& faults) {
  const String text = KeyText(ini, section, key);
  if (text.empty()) return def;
  if (text == u"0" || text == u"1") return text == u"1";
  TellDefault(faults, file, key, text, u"not 0 or 1", def ? u"1" : u"0");
  return def;
}

// A whole number within least..most, as the writer writes it ("$1F",
// "10 min" or "1.0" is none); anything else is told and gives the default.
bool ReadWholeIn(TCustomIniFile& ini, const String& section, const String& key, Integer least, Integer most,
                 Integer& value, const String& file, std::vector<TSettingsFault>& faults, bool tell = true) {
  const String text = KeyText(ini, section, key);
  if (text.empty()) return true;
  Int64 v = 0;
  if (ReadFileWhole(ToUtf8(text), least, most, v)) {
    value = static_cast<Integer>(v);
    return true;
  }
  if (tell)
    TellDefault(faults, file, key, text,
                u"no whole number from " + IntToStr(least) + u" to " + IntToStr(most), IntToStr(value));
  return false;
}

// A real the settings keep as FloatToText writes it: one number and nothing
// else, read as written. Damage ("1x5", "1O") is no number and leaves the
// default, as an unreadable float does, never a value read out of it.
Extended ReadTextNumber(TCustomIniFile& ini, const String& section, const String& key, Extended def) {
  return ReadFloat(ini, section, key, def);
}

// A grid step of the file, held to what the preferences take: a value
// outside it, or one that is no number to be read (not finite, beyond the
// range of a number or lost below it), gives the default, and the answer
// says so. Only a key that is missing or empty takes the default silently.
Extended ReadGridStep(TCustomIniFile& ini, const String& key, Extended def, const String& file,
                      std::vector<TSettingsFault>& faults) {
  const String text = Trim(ini.ReadString(u"Editor", key, String()));
  if (text.empty()) return def;
  const Extended v = ReadFloat(ini, u"Editor", key, std::numeric_limits<Extended>::quiet_NaN());
  // A step below the smallest full-precision double is no step the file
  // holds as written (1e-320 reads as 9.99989e-321).
  if (IsGridStep(v) && (v == 0 || v >= std::numeric_limits<double>::min())) return v;
  faults.push_back(TSettingsFault{file,
                                  key + u"=" + ShownInput(text) + u" is no grid step (0 to " +
                                      FloatToText(0, MostGridStep) + u"); " + FloatToText(250, def) +
                                      u" is used instead",
                                  String(), true});
  return def;
}

TColor ReadColor(TCustomIniFile& ini, const String& section, const String& key, TColor def, const String& file,
                 std::vector<TSettingsFault>& faults) {
  String s = Trim(ini.ReadString(section, key, String()));
  if (s.empty()) return def;
  try {
    return StringToColor(s);
  } catch (const EConvertError&) {
    TellDefault(faults, file, key, s, u"no colour", ColorToString(def));
    return def;
  }
}

// The place of a pen style in the preferences' list (0 to 6).
TPenStyle ReadStyle(TCustomIniFile& ini, const String& section, const String& key, Integer defIndex, const String& file,
                    std::vector<TSettingsFault>& faults) {
  Integer index = defIndex;
  ReadWholeIn(ini, section, key, 0, 6, index, file, faults);
  return PenStyleFromListIndex(index);
}

// A language is the name of one folder below "Localization".
String ReadLanguage(TCustomIniFile& ini, const String& file, std::vector<TSettingsFault>& faults) {
  String s = Trim(ini.ReadString(u"General", u"Language", u"English"));
  if (s.empty()) return u"English";
  if (s == u"." || s == u".." || Pos(u"/", s) > 0 || Pos(u"\\", s) > 0) {
    TellDefault(faults, file, u"Language", s, u"no language's folder name", u"English");
    return u"English";
  }
  return s;
}

// ---- Writing ------------------------------------------------------------

// The shortest text of digits and at most one '.' that reads back to the
// same double: the one form the reader takes, never an exponent.
String FloatSettingText(Extended value) {
  const double d = static_cast<double>(value);
  if (!std::isfinite(d)) return FloatToText(250, d);
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  if (ec != std::errc()) return FloatToText(250, d);
  return FromUtf8(std::string(buf, end));
}

String FolderText(const String& folder) {
  String f = SettingsFolder(folder);
  return f.empty() ? folder : f;
}

// Names compare as the ini files compare them: ASCII letters folded.
std::string FoldedName(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return name;
}

// The lines of a settings file with each section given once: the lines
// below a later header of a name already given move up to the end of the
// first section of that name (before the blank lines that end it), where
// the readers read them, and the later header goes.
std::vector<std::string> JoinedSections(const std::vector<std::string>& lines) {
  struct Block {
    std::vector<std::string> own, joined;  // the first's lines, the later ones'
  };
  std::vector<std::string> out;           // before the first section
  std::vector<Block> blocks;              // in the order of their first headers
  std::unordered_map<std::string, size_t> byName;
  // Where the lines that end a section's text begin: its blank lines after.
  const auto textEnd = [](const std::vector<std::string>& v) {
    size_t n = v.size();
    while (n > 0 && platform::ProfileFile::TrimBlanks(v[n - 1]).empty()) --n;
    return static_cast<std::ptrdiff_t>(n);
  };
  size_t at = SIZE_MAX;
  bool own = true;
  std::string name;
  for (const std::string& line : lines) {
    if (platform::ProfileFile::ParseSection(line, name)) {
      const auto [it, added] = byName.try_emplace(FoldedName(name), blocks.size());
      if (added) blocks.push_back(Block{{line}, {}});
      at = it->second;
      own = added;
      continue;
    }
    if (at == SIZE_MAX)
      out.push_back(line);
    else
      (own ? blocks[at].own : blocks[at].joined).push_back(line);
  }
  for (const Block& b : blocks) {
    out.insert(out.end(), b.own.begin(), b.own.begin() + textEnd(b.own));
    out.insert(out.end(), b.joined.begin(), b.joined.begin() + textEnd(b.joined));
    out.insert(out.end(), b.own.begin() + textEnd(b.own), b.own.end());
  }
  return out;
}

// The settings file changed key by key in memory and written once, with the
// same rules for keeping the file's other lines as the ini files.
//
// A key the file gives more than once is read as neither and told at each
// start; the save leaves it given once, so the next start is quiet. A key
// the save writes takes the value in use on its first line; every other
// line of it (and its first, when the save does not write it: its value in
// use was its default) stays in the file as a comment, so that nothing the
// user wrote is lost. A section given twice is told too: its lines join the
// first section of its name.
class TSettingsWriter {
public:
  explicit TSettingsWriter(const String& fileName) : FName(ToUtf8(fileName)) {
    std::string bytes, error;
    struct stat link {};
    // A link at the name (planted in a shared program folder) is replaced,
    // and what it points to is neither written nor copied into the settings.
    if (::lstat(FName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      FProfile.SetText(std::string());
      return;
    }
    if (!platform::ReadWholeFile(FName, bytes, error)) {
      struct stat st {};
      // A file that is there but cannot be read is not replaced by a few keys.
      if (::stat(FName.c_str(), &st) == 0)
        throw EIniFileException(u"Unable to read \"" + fileName + u"\": " + FromUtf8(error));
      bytes.clear();
    }
    FProfile.SetText(TextAsUtf8(bytes));
    SettleRepeats();
  }
  void WriteString(const String& section, const String& key, const String& value) {
    FProfile.Write(ToUtf8(section), ToUtf8(key), ToUtf8(value));
    FRepeated.erase(FoldedName(ToUtf8(section) + '\n' + ToUtf8(key)));
  }
  void WriteInteger(const String& section, const String& key, Integer value) {
    WriteString(section, key, IntToStr(value));
  }
  void WriteBool(const String& section, const String& key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
  }
  void Save() {
    // A key given more than once that was not written keeps no line that
    // would be read.
    if (!FRepeated.empty()) CommentOut([this](const std::string& key, bool) { return FRepeated.count(key) > 0; });
    std::string error;
    if (!platform::WriteFileAtomically(FName, FProfile.Text(), error, platform::TLinkAtTarget::ReplaceLink))
      throw EIniFileException(u"Unable to write to \"" + FromUtf8(FName) + u"\": " + FromUtf8(error));
  }

private:
  // Sections joined, and every line of a key after its first made a
  // comment; the keys found so are kept until written.
  void SettleRepeats() {
    bool repeats = false;
    std::unordered_set<std::string> names, keys;
    std::string name, section, key, value;
    for (const std::string& line : FProfile.Lines()) {
      if (platform::ProfileFile::ParseSection(line, name)) {
        section = name;
        repeats = !names.insert(FoldedName(name)).second || repeats;
      } else if (!names.empty() && platform::ProfileFile::ParseKey(line, key, value) &&
                 !keys.insert(FoldedName(section + '\n' + key)).second) {
        repeats = true;
      }
    }
    if (!repeats) return;
    std::string text;
    for (const std::string& line : JoinedSections(FProfile.Lines())) text += line + '\n';
    FProfile.SetText(text);
    CommentOut([this](const std::string& key, bool later) {
      if (later) FRepeated.insert(key);
      return later;
    });
  }
  // Makes a comment of each key line within a section for which `which`
  // (its folded section and key, and whether an earlier line gave it)
  // holds.
  template <class Which>
  void CommentOut(Which which) {
    std::unordered_set<std::string> seen;
    std::string name, section, key, value, text;
    bool inSection = false;
    for (const std::string& line : FProfile.Lines()) {
      if (platform::ProfileFile::ParseSection(line, name)) {
        section = name;
        inSection = true;
      } else if (inSection && platform::ProfileFile::ParseKey(line, key, value)) {
        const std::string folded = FoldedName(section + '\n' + key);
        if (which(folded, !seen.insert(folded).second)) {
          text += "; not read, its key given more than once: " + platform::ProfileFile::TrimBlanks(line) + '\n';
          continue;
        }
      }
      text += line + '\n';
    }
    FProfile.SetText(text);
  }

  std::string FName;
  platform::ProfileFile FProfile;
  std::unordered_set<std::string> FRepeated;  // folded section and key
};

// Two names of one file: the same path once "." and ".." and links are
// resolved (the file itself need not exist yet).
bool SameFilePath(const String& a, const String& b) {
  std::error_code ea, eb;
  const auto pa = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(a)), ea);
  const auto pb = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(b)), eb);
  if (ea || eb) return a == b;
  return pa == pb;
}

// Why a folder could not be made: the first of its levels that is missing,
// made again for the system's reason. Empty when that level can be made now.
String FolderFault(const String& dir) {
  std::string level = ToUtf8(ExcludeTrailingPathDelimiter(dir));
  for (size_t slash = level.rfind('/'); slash != std::string::npos && slash > 0; slash = level.rfind('/')) {
    struct stat st {};
    if (::stat(level.substr(0, slash).c_str(), &st) == 0) break;
    level.resize(slash);
  }
  if (::mkdir(level.c_str(), 0777) == 0) return String();
  return FromUtf8(std::strerror(errno));
}

// The folder of a file to be written, made where it is missing. One that
// cannot be made is said with the reason it could not: the write into it
// would tell only that it is not there (on a read-only file system, "No
// such file or directory").
void PrepareFolderOf(const String& file) {
  const String dir = ExtractFileDir(file);
  if (dir.empty() || DirectoryExists(dir) || ForceDirectories(dir)) return;
  const String why = FolderFault(dir);
  if (!why.empty()) throw EIniFileException(u"Unable to write to \"" + file + u"\": " + why);
}

// Far more than the settings file of any use holds (the keys of the record
// and the window placements come to a few kilobytes).
constexpr size_t MostSettingsBytes = size_t(1) << 20;

// Why the bytes of a settings file cannot be its settings; empty when they
// can. Text lines that are no key are kept as they stand, but a file with
// control characters, or one without a single section or key, is not a
// settings file any more.
String SettingsDamage(const std::string& bytes) {
  bool anyKey = false, anyText = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + start, end - start);
    for (unsigned char c : line)
      if (IsControlCharacter(c)) return u"it holds bytes that are not text";
    size_t b = line.find_first_not_of(" \t\r");
    if (b != std::string_view::npos) {
      anyText = true;
      if (line[b] == '[' || line.find('=') != std::string_view::npos) anyKey = true;
    }
    start = end + 1;
  }
  if (anyText && !anyKey) return u"it holds no section and no setting";
  return String();
}

// Checks one settings file before it is read. A damaged regular file is
// renamed aside, so that a clean one can take its place; anything else
// stays as it is (a folder or a pipe by that name, a file this user may not
// read). False when the file could not be taken.
bool CheckSettingsFile(const String& file, std::vector<TSettingsFault>& faults) {
  const std::string name = ToUtf8(file);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return true;  // none yet: the defaults
  std::string bytes, error;
  String why;
  const bool read = platform::ReadWholeFile(name, bytes, error, MostSettingsBytes);
  if (!read) {
    why = FromUtf8(error);
    if (!S_ISREG(st.st_mode) || st.st_size <= static_cast<off_t>(MostSettingsBytes)) {
      faults.push_back(TSettingsFault{file, why, String()});
      return false;
    }
  } else {
    why = SettingsDamage(bytes);
    if (why.empty()) return true;
  }
  // RenameFile never replaces what stands under the new name: an older
  // damaged file stays.
  String kept = file + u".damaged";
  for (Integer n = 2; !RenameFile(file, kept); ++n) {
    if (n > 99 || (!FileExists(kept) && !DirectoryExists(kept))) {
      kept.clear();
      break;
    }
    kept = file + u".damaged-" + IntToStr(n);
  }
  faults.push_back(TSettingsFault{file, why, kept});
  return false;
}

// The settings as the readers take them. A key given twice in a section,
// or in two sections of one name, is two values for one setting, of which
// the file cannot say which holds: it reads as missing, its default, and
// each line that gives it again is told with its line. A second section
// of one name is told too; its keys are read as the first's, as every ini
// file reads them.
class TSettingsRead : public TCustomIniFile {
public:
  TSettingsRead(const String& file, std::vector<TSettingsFault>& faults) : TCustomIniFile(file), FIni(file) {
    if (!file.empty()) Scan(faults);
  }
  String ReadString(const String& section, const String& key, const String& def) override {
    if (!FTwice.empty() && FTwice.count(ScanKey(ToUtf8(section), ToUtf8(key)))) return def;
    return FIni.ReadString(section, key, def);
  }
  void WriteString(const String& section, const String& key, const String& value) override {
    FIni.WriteString(section, key, value);
  }
  void ReadSection(const String& section, TStrings* strings) override { FIni.ReadSection(section, strings); }
  void ReadSections(TStrings* strings) override { FIni.ReadSections(strings); }
  void EraseSection(const String& section) override { FIni.EraseSection(section); }
  void DeleteKey(const String& section, const String& key) override { FIni.DeleteKey(section, key); }
  void UpdateFile() override {}

private:
  // Names compare as the ini files compare them: ASCII letters folded.
  static std::string ScanKey(const std::string& section, const std::string& key) {
    std::string k = section + '\n' + key;
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return k;
  }
  void Scan(std::vector<TSettingsFault>& faults) {
    std::string bytes, error;
    if (!platform::ReadWholeFile(ToUtf8(FileName()), bytes, error, MostSettingsBytes)) return;
    platform::ProfileFile profile;
    profile.SetText(ToUtf8(DecodeText(bytes)));
    // A file of many such lines is told by its first few.
    constexpr size_t kMostTold = 10;
    std::vector<String> told;
    size_t more = 0;
    const auto tell = [&](const String& what) {
      if (told.size() < kMostTold)
        told.push_back(what);
      else
        ++more;
    };
    std::unordered_map<std::string, Integer> first;
    std::string name, section, key, value;
    bool inSection = false;
    const std::vector<std::string>& lines = profile.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
      const Integer lineNo = static_cast<Integer>(i + 1);
      if (platform::ProfileFile::ParseSection(lines[i], name)) {
        section = name;
        inSection = true;
        const auto [at, added] = first.try_emplace(ScanKey(name, std::string()), lineNo);
        if (!added)
          tell(Format(u"line %d gives the section [%s] a second time (first at line %d); its keys are read as "
                      u"the first's",
                      {lineNo, ShownInput(std::string_view(name)), at->second}));
      } else if (inSection && platform::ProfileFile::ParseKey(lines[i], key, value)) {
        const std::string k = ScanKey(section, key);
        const auto [at, added] = first.try_emplace(k, lineNo);
        if (added) continue;
        // Told at the first line that gives it again; the key reads as
        // missing from then on.
        if (FTwice.insert(k).second)
          tell(Format(u"line %d gives the key %s of the section [%s] a second time (first at line %d); neither "
                      u"is read, the key takes its default",
                      {lineNo, ShownInput(std::string_view(key)), ShownInput(std::string_view(section)), at->second}));
      }
    }
    for (const String& what : told) faults.push_back(TSettingsFault{FileName(), what, String(), true});
    if (more > 0)
      faults.push_back(TSettingsFault{
          FileName(), Format(u"%d more lines give a section or a key a second time", {static_cast<Integer>(more)}),
          String(), true});
  }

  TIniFile FIni;
  std::unordered_set<std::string> FTwice;
};

// A whole-number key within what its dialog offers; anything else is told
// and gives the default.
Integer ReadIntegerIn(TCustomIniFile& ini, const String& section, const String& key, Integer def, Integer least,
                      Integer most, const String& file, std::vector<TSettingsFault>& faults) {
  Integer value = def;
  ReadWholeIn(ini, section, key, least, most, value, file, faults);
  return value;
}

// The place of the chosen outline in its file, or -1 for none. One that
// cannot be read is no choice to replace by another, or by none: the
// answer says why, and the choice stays a fault until the user chooses.
SmallInt ReadOutlineChoice(TCustomIniFile& ini, const String& key, const String& file, String& fault, String& written) {
  fault.clear();
  written.clear();
  Integer value = -1;
  std::vector<TSettingsFault> unused;
  const String text = KeyText(ini, u"Editor", key);
  if (ReadWholeIn(ini, u"Editor", key, -1, 32767, value, file, unused, false)) {
    if (!text.empty()) written = key + u"=" + ShownInput(text);
    return static_cast<SmallInt>(value);
  }
  fault = Format(u"The settings file \"%s\" holds %s=%s, which is no outline number (-1 for none, or 0 to "
                 u"32767); choose one in the application button's Preferences (Editor Preferences page)",
                 {file, key, ShownInput(text)});
  return -1;
}

}  // namespace

bool SettingsLinkAt(const String& File) {
  struct stat st {};
  return !File.empty() && ::lstat(ToUtf8(File).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// ---- Folders ------------------------------------------------------------

String SettingsPath(const String& Path) {
  String p = Trim(Path);
  if (p.empty() || IsWindowsOnlyPath(p)) return String();
  return ForwardSlashes(p);
}

String SettingsFolder(const String& Folder) {
  String p = SettingsPath(Folder);
  return p.empty() ? p : IncludeTrailingPathDelimiter(p);
}

String UserSettingsFolder() {
  String base = EnvFolder("XDG_CONFIG_HOME");
  if (base.empty()) {
    String home = EnvFolder("HOME");
    if (home.empty()) return String();
    base = home + u".config/";
  }
  return base + u"kestrane/";
}

String LocalSettingsFolder(const String& ProgramFolder) {
  String folder = IncludeTrailingPathDelimiter(ProgramFolder);
  if (access(ToUtf8(folder).c_str(), W_OK) == 0) return folder;
  String user = UserSettingsFolder();
  return user.empty() ? folder : user;
}

String UserPlacementFile() {
  String user = UserSettingsFolder();
  return (user.empty() ? ProgramFolder() : user) + u"Kestraneu.ini";
}

// ---- Pen styles ---------------------------------------------------------

TPenStyle PenStyleFromListIndex(Integer Index) {
  switch (Index) {
    case 0: return psClear;
    case 1: return psDash;
    case 2: return psDashDot;
    case 3: return psDashDotDot;
    case 4: return psDot;
    case 5: return psInsideFrame;
    default: return psSolid;
  }
}

Integer ListIndexFromPenStyle(TPenStyle Style) {
  switch (Style) {
    case psClear: return 0;
    case psDash: return 1;
    case psDashDot: return 2;
    case psDashDotDot: return 3;
    case psDot: return 4;
    case psInsideFrame: return 5;
    default: return 6;
  }
}

// ---- The record ---------------------------------------------------------

bool IsGridStep(Extended Step) { return Step >= 0 && Step <= MostGridStep; }

std::vector<TSettingsFault> LoadEnvironment(oEnviroment& Env, const String& IniName, const String& ProgramFile) {
  std::vector<TSettingsFault> faults;
  bool setAside = false;
  String programFolder = ExtractFilePath(ProgramFile);
  if (programFolder.empty()) programFolder = IncludeTrailingPathDelimiter(GetCurrentDir());
  String localFolder = LocalSettingsFolder(programFolder);

  Env.ProgPath = localFolder;
  String name = IniName.empty() ? localFolder + kSettingsFile : IniName;
  Env.IniFileName = name;

  // A settings file with no name reads as none: a link planted at a
  // settings name stands for that.
  const auto readable = [&faults](const String& file) {
    if (!SettingsLinkAt(file)) return file;
    faults.push_back(TSettingsFault{file, String(), String(), false, true});
    return String();
  };
  const String localRead = readable(name);
  if (!localRead.empty() && !CheckSettingsFile(name, faults) && !faults.back().KeptAs.empty()) setAside = true;
  // What the local file gives twice is told once it is known whether it is
  // the settings file as well, read again below.
  std::vector<TSettingsFault> localFaults;
  TSettingsRead local(localRead, localFaults);
  String progPath = SettingsFolder(local.ReadString(u"Folders", u"ProgPath", String()));
  if (!progPath.empty()) Env.ProgPath = progPath;

  // The program's own folder answers itself; another settings folder has a
  // file of its own, whose ProgPath key is not followed further.
  String settingsName = Env.ProgPath != localFolder ? Env.ProgPath + kSettingsFile : name;
  Env.RootFolder = Env.ProgPath;
  // The default folders are those shipped with the program, also when the
  // settings live in the user's folder because the program's cannot be written.
  String base = Env.ProgPath == localFolder ? programFolder : Env.ProgPath;

  const String settingsRead = settingsName != name ? readable(settingsName) : localRead;
  if (settingsName != name && !settingsRead.empty() && !CheckSettingsFile(settingsName, faults) &&
      !faults.back().KeptAs.empty())
    setAside = true;
  if (settingsRead != localRead) faults.insert(faults.end(), localFaults.begin(), localFaults.end());
  TSettingsRead ini(settingsRead, faults);
  Env.LastModiFilePath = ReadPath(ini, u"Common", u"LastModiFilePath", String());
  Env.File0 = ReadPath(ini, u"Files", u"File0", String());
  for (Integer i = 1; i <= 10; ++i) Env.Files[i - 1] = ReadPath(ini, u"Files", u"File" + IntToStr(i), String());
  const String& f = settingsName;
  Env.SaveStateOnExit = ReadFlag(ini, u"Common", u"SaveStateOnExit", true, f, faults);

  Env.Language = ReadLanguage(ini, f, faults);
  Env.AskWhenOverwritting = ReadFlag(ini, u"General", u"AskWhenOverwritting", false, f, faults);
  Env.AutoSaveYesNo = ReadFlag(ini, u"General", u"AutoSaveYesNo", false, f, faults);
  constexpr Integer least = std::numeric_limits<Integer>::min(), most = std::numeric_limits<Integer>::max();
  Env.AutoSaveTime = ReadIntegerIn(ini, u"General", u"AutoSaveTime", 10, least, most, f, faults);

  Env.ToolW = ReadIntegerIn(ini, u"ToolPanel", u"ToolW", 29, least, most, f, faults);
  Env.ToolH = ReadIntegerIn(ini, u"ToolPanel", u"ToolH", 452, least, most, f, faults);
  Env.ToolL = ReadIntegerIn(ini, u"ToolPanel", u"ToolL", 0, least, most, f, faults);
  Env.ToolT = ReadIntegerIn(ini, u"ToolPanel", u"ToolT", 0, least, most, f, faults);
  Env.Par = ReadIntegerIn(ini, u"ToolPanel", u"Par", 2, least, most, f, faults);

  Env.Units = ReadFlag(ini, u"Editor", u"Units", false, f, faults);
  // Each value within what its dialog offers: the snap ranges of its list,
  // and the point sizes of the list (2 to 5 pixels); a point size of
  // millions would overflow the pixel arithmetic of drawing.
  Env.snap = static_cast<Byte>(ReadIntegerIn(ini, u"Editor", u"snap", 0, 0, 255, f, faults));
  Env.DeliPoint = ReadIntegerIn(ini, u"Editor", u"DeliPoint", 3, 2, 5, f, faults);
  Env.HorizStep = ReadGridStep(ini, u"HorizStep", 0.5, settingsName, faults);
  Env.VertStep = ReadGridStep(ini, u"VertStep", 0.5, settingsName, faults);
  Env.HorizStepIn = ReadGridStep(ini, u"HorizStepIn", 0.03125, settingsName, faults);
  Env.VertStepIn = ReadGridStep(ini, u"VertStepIn", 0.03125, settingsName, faults);
  Env.HorizStepmm = ReadGridStep(ini, u"HorizStepmm", 0.5, settingsName, faults);
  Env.VertStepmm = ReadGridStep(ini, u"VertStepmm", 0.5, settingsName, faults);
  Env.SettingsFile = f;
  Env.ActSpindle = ReadOutlineChoice(ini, u"ActSpindle", f, Env.ActSpindleFault, Env.ActSpindleAsWritten);
  Env.ActTail = ReadOutlineChoice(ini, u"ActTail", f, Env.ActTailFault, Env.ActTailAsWritten);
  const oEnviroment defaults;
  const std::pair<const char16_t*, TColor oEnviroment::*> colours[] = {
      {u"ColorPoint", &oEnviroment::ColorPoint},         {u"ColorCross", &oEnviroment::ColorCross},
      {u"ColorLine", &oEnviroment::ColorLine},           {u"ColorBackground", &oEnviroment::ColorBackground},
      {u"ColorLeftBorder", &oEnviroment::ColorLeftBorder}, {u"ColorRightBorder", &oEnviroment::ColorRightBorder},
      {u"ColorCenterLine", &oEnviroment::ColorCenterLine}, {u"ColorKnife", &oEnviroment::ColorKnife},
      {u"ColorPointKnife", &oEnviroment::ColorPointKnife}, {u"ColorSpindlePen", &oEnviroment::ColorSpindlePen},
  };
  for (const auto& [key, field] : colours) Env.*field = ReadColor(ini, u"Editor", key, defaults.*field, f, faults);
  Env.StyleCenterLine = ReadStyle(ini, u"Editor", u"StyleCenterLine", 2, f, faults);
  Env.StyleKnife = ReadStyle(ini, u"Editor", u"StyleKnife", 6, f, faults);
  Env.StyleLine = ReadStyle(ini, u"Editor", u"StyleLine", 6, f, faults);
  for (Integer i = 1; i <= 10; ++i)
    Env.ColorLayer[i - 1] =
        ReadColor(ini, u"Editor", u"ColorLayer" + IntToStr(i), defaults.ColorLayer[i - 1], f, faults);

  Env.SystemFolder = ReadFolder(ini, u"Folders", u"SystemFolder", base + u"System/");
  Env.DebugFolder = ReadFolder(ini, u"Folders", u"DebugFolder", base + u"Debug/");
  Env.DrawingsFolder = ReadFolder(ini, u"Folders", u"DrawingsFolder", base + u"Drawing/");
  Env.RecycledFolder = ReadFolder(ini, u"Folders", u"RecycledFolder", base + u"Recycled/");
  Env.PostProcessorsName = ini.ReadString(u"Folders", u"PostProcessorsName", String());
  Env.POSFilePath = ReadPath(ini, u"Debug", u"POSFilePath", String());
  Env.ITMFilePath = ReadPath(ini, u"Debug", u"ITMFilePath", String());
  Env.SaveAsProg = ReadPath(ini, u"Folders", u"SaveAsProg", u"program.cnc");
  Env.RunFileProg = ReadPath(ini, u"Folders", u"RunFileProg", u"run.sh");

  Env.simKnifeTurning = ReadTextNumber(ini, u"Simulation", u"simKnifeTurning", 0);
  if (const String text = KeyText(ini, u"Simulation", u"simKnifeTurning");
      !text.empty() && std::isnan(static_cast<double>(ReadTextNumber(ini, u"Simulation", u"simKnifeTurning",
                                                                      std::numeric_limits<Extended>::quiet_NaN()))))
    TellDefault(faults, f, u"simKnifeTurning", text, u"no number", u"0.0");
  Env.simStartZ = ReadToldFloat(ini, u"Simulation", u"simStartZ", 0, f, faults);
  Env.simStartX = ReadToldFloat(ini, u"Simulation", u"simStartX", 0, f, faults);
  Env.simXADist = ReadToldFloat(ini, u"Simulation", u"simXADist", 104, f, faults);
  Env.simdisplX = ReadFlag(ini, u"Simulation", u"simdisplX", true, f, faults);
  Env.simdisplA = ReadFlag(ini, u"Simulation", u"simdisplA", false, f, faults);
  Env.userefpoint = ReadFlag(ini, u"Simulation", u"userefpoint", false, f, faults);
  Env.krok = ReadIntegerIn(ini, u"Simulation", u"krok", 10, 1, 30, f, faults);  // the step slider's range
  Env.ColorFirstKnife = ReadIntegerIn(ini, u"Simulation", u"ColorFirstKnife", 255, least, most, f, faults);
  Env.ColorSecondKnife = ReadIntegerIn(ini, u"Simulation", u"ColorSecondKnife", 16711680, least, most, f, faults);
  // A damaged file set aside is replaced at once by a clean one: the next
  // start finds sound settings and says nothing.
  if (setAside) SaveEnvironment(Env);
  return faults;
}

bool SaveEnvironment(const oEnviroment& Env, String* Why) {
  try {
    String localName = Env.IniFileName;
    if (localName.empty()) localName = LocalSettingsFolder(ProgramFolder()) + kSettingsFile;
    // A record that was never loaded keeps its settings beside the program.
    String progPath = FolderText(Env.ProgPath);
    if (progPath.empty()) progPath = ExtractFilePath(localName);
    PrepareFolderOf(localName);
    String settingsName = IncludeTrailingPathDelimiter(progPath) + kSettingsFile;
    // When the settings folder is the local one, the folder and the settings
    // go into that file in one write: a crash between two writes would leave
    // the old settings with the new folder.
    const bool oneFile = SameFilePath(localName, settingsName);
    if (!oneFile) {
      TSettingsWriter local(localName);
      local.WriteString(u"Folders", u"ProgPath", progPath);
      local.Save();
    }

    PrepareFolderOf(settingsName);
    TSettingsWriter ini(settingsName);
    if (oneFile) ini.WriteString(u"Folders", u"ProgPath", progPath);
    ini.WriteBool(u"Common", u"SaveStateOnExit", Env.SaveStateOnExit);
    if (!Env.SaveStateOnExit) {
      ini.Save();
      return true;
    }

    ini.WriteString(u"General", u"Language", Env.Language);
    ini.WriteBool(u"General", u"AskWhenOverwritting", Env.AskWhenOverwritting);
    ini.WriteBool(u"General", u"AutoSaveYesNo", Env.AutoSaveYesNo);
    ini.WriteInteger(u"General", u"AutoSaveTime", Env.AutoSaveTime);

    ini.WriteInteger(u"ToolPanel", u"ToolW", Env.ToolW);
    ini.WriteInteger(u"ToolPanel", u"ToolH", Env.ToolH);
    ini.WriteInteger(u"ToolPanel", u"ToolL", Env.ToolL);
    ini.WriteInteger(u"ToolPanel", u"ToolT", Env.ToolT);
    ini.WriteInteger(u"ToolPanel", u"Par", Env.Par);

    ini.WriteBool(u"Editor", u"Units", Env.Units);
    ini.WriteInteger(u"Editor", u"snap", Env.snap);
    ini.WriteInteger(u"Editor", u"DeliPoint", Env.DeliPoint);
    ini.WriteString(u"Editor", u"HorizStep", FloatSettingText(Env.HorizStep));
    ini.WriteString(u"Editor", u"VertStep", FloatSettingText(Env.VertStep));
    ini.WriteString(u"Editor", u"HorizStepIn", FloatSettingText(Env.HorizStepIn));
    ini.WriteString(u"Editor", u"VertStepIn", FloatSettingText(Env.VertStepIn));
    ini.WriteString(u"Editor", u"HorizStepmm", FloatSettingText(Env.HorizStepmm));
    ini.WriteString(u"Editor", u"VertStepmm", FloatSettingText(Env.VertStepmm));
    // A choice that could not be read keeps the file's text until the user
    // chooses: -1 written in its place would be a choice of none.
    if (Env.ActSpindleFault.empty()) ini.WriteInteger(u"Editor", u"ActSpindle", Env.ActSpindle);
    if (Env.ActTailFault.empty()) ini.WriteInteger(u"Editor", u"ActTail", Env.ActTail);
    ini.WriteString(u"Editor", u"ColorPoint", ColorToString(Env.ColorPoint));
    ini.WriteString(u"Editor", u"ColorCross", ColorToString(Env.ColorCross));
    ini.WriteString(u"Editor", u"ColorLine", ColorToString(Env.ColorLine));
    ini.WriteString(u"Editor", u"ColorBackground", ColorToString(Env.ColorBackground));
    ini.WriteString(u"Editor", u"ColorLeftBorder", ColorToString(Env.ColorLeftBorder));
    ini.WriteString(u"Editor", u"ColorRightBorder", ColorToString(Env.ColorRightBorder));
    ini.WriteString(u"Editor", u"ColorCenterLine", ColorToString(Env.ColorCenterLine));
    ini.WriteString(u"Editor", u"ColorKnife", ColorToString(Env.ColorKnife));
    ini.WriteString(u"Editor", u"ColorPointKnife", ColorToString(Env.ColorPointKnife));
    ini.WriteString(u"Editor", u"ColorSpindlePen", ColorToString(Env.ColorSpindlePen));
    ini.WriteInteger(u"Editor", u"StyleCenterLine", ListIndexFromPenStyle(Env.StyleCenterLine));
    ini.WriteInteger(u"Editor", u"StyleKnife", ListIndexFromPenStyle(Env.StyleKnife));
    ini.WriteInteger(u"Editor", u"StyleLine", ListIndexFromPenStyle(Env.StyleLine));
    for (Integer i = 1; i <= 10; ++i)
      ini.WriteString(u"Editor", u"ColorLayer" + IntToStr(i), ColorToString(Env.ColorLayer[i - 1]));

    ini.WriteString(u"Common", u"LastModiFilePath", Env.LastModiFilePath);
    ini.WriteString(u"Files", u"File0", Env.File0);
    for (Integer i = 1; i <= 10; ++i) ini.WriteString(u"Files", u"File" + IntToStr(i), Env.Files[i - 1]);

    ini.WriteString(u"Folders", u"ProgPath", progPath);
    ini.WriteString(u"Folders", u"SystemFolder", FolderText(Env.SystemFolder));
    ini.WriteString(u"Folders", u"DebugFolder", FolderText(Env.DebugFolder));
    ini.WriteString(u"Folders", u"DrawingsFolder", FolderText(Env.DrawingsFolder));
    ini.WriteString(u"Folders", u"RecycledFolder", FolderText(Env.RecycledFolder));
    ini.WriteString(u"Folders", u"PostProcessorsName", Env.PostProcessorsName);
    ini.WriteString(u"Debug", u"POSFilePath", Env.POSFilePath);
    ini.WriteString(u"Debug", u"ITMFilePath", Env.ITMFilePath);
    ini.WriteString(u"Folders", u"SaveAsProg", Env.SaveAsProg);
    ini.WriteString(u"Folders", u"RunFileProg", Env.RunFileProg);

    ini.WriteString(u"Simulation", u"simKnifeTurning", FloatToText(4, static_cast<double>(Env.simKnifeTurning)));
    ini.WriteString(u"Simulation", u"simStartZ", FloatSettingText(Env.simStartZ));
    ini.WriteString(u"Simulation", u"simStartX", FloatSettingText(Env.simStartX));
    ini.WriteString(u"Simulation", u"simXADist", FloatSettingText(Env.simXADist));
    ini.WriteBool(u"Simulation", u"simdisplX", Env.simdisplX);
    ini.WriteBool(u"Simulation", u"simdisplA", Env.simdisplA);
    ini.WriteBool(u"Simulation", u"userefpoint", Env.userefpoint);
    ini.WriteInteger(u"Simulation", u"krok", Env.krok);
    ini.WriteInteger(u"Simulation", u"ColorFirstKnife", Env.ColorFirstKnife);
    ini.WriteInteger(u"Simulation", u"ColorSecondKnife", Env.ColorSecondKnife);
    ini.Save();
    return true;
  } catch (const Exception& e) {
    if (Why) *Why = e.Message();
    return false;
  }
}
