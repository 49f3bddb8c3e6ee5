#include "cam/UserPrograms.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/TextFiles.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawFile.h"
#include "platform/ProfileFile.h"

namespace {

// The drawing file's ini sections held in memory for the length of one
// routine and written back in a single atomic save. Writing through key by
// key would rewrite the whole file for each of the hundreds of keys of a
// program, and a failure part-way would leave half a program behind.
class TBufferedIni : public TCustomIniFile {
  KESTRANE_CLASS(TBufferedIni, TCustomIniFile)
public:
  // A missing file reads as empty; one that cannot be read is an error, so
  // that it is never overwritten with only the keys written here.
  explicit TBufferedIni(const String& path) : TCustomIniFile(path) {
    // A line that is no UTF-8 in a file that holds UTF-8 is kept as it
    // stands: told as damage (SectionFaults), and written back as it was
    // by a save of other sections, never as the characters it read as.
    FProfile.SetText(FileExists(path) ? TextAsUtf8(LoadFileBytes(path)) : std::string());
  }
  String ReadString(const String& Section, const String& Ident, const String& Default) override {
    std::string v;
    return FProfile.Read(ToUtf8(Section), ToUtf8(Ident), v) ? FromUtf8(v) : Default;
  }
  void WriteString(const String& Section, const String& Ident, const String& Value) override {
    FProfile.Write(ToUtf8(Section), ToUtf8(Ident), ToUtf8(Value));
    FDirty = true;
    FScan.reset();
  }
  void ReadSection(const String& Section, TStrings* Strings) override {
    Strings->Clear();
    for (const std::string& k : FProfile.Keys(ToUtf8(Section))) Strings->Add(FromUtf8(k));
  }
  void ReadSections(TStrings* Strings) override {
    Strings->Clear();
    for (const std::string& k : FProfile.Sections()) Strings->Add(FromUtf8(k));
  }
  void EraseSection(const String& Section) override {
    FDirty |= FProfile.EraseSection(ToUtf8(Section));
    FScan.reset();
  }
  void DeleteKey(const String& Section, const String& Ident) override {
    FDirty |= FProfile.DeleteKey(ToUtf8(Section), ToUtf8(Ident));
    FScan.reset();
  }
  // Writes the changes, if any, at once; the old file stays on failure.
  void UpdateFile() override {
    if (!FDirty) return;
    SaveFileAtomically(FileName(), FProfile.Text());
    FDirty = false;
  }
  // Renames sections in place (keys and their order unchanged); `renames`
  // maps upper-cased old names to new names, since every ini access
  // compares section names without regard to case.
  void RenameSections(const std::map<String, String>& renames) {
    std::vector<std::string> lines = FProfile.Lines();
    std::string name;
    bool changed = false;
    for (std::string& line : lines) {
      if (!platform::ProfileFile::ParseSection(line, name)) continue;
      auto it = renames.find(UpperCase(FromUtf8(name)));
      if (it == renames.end()) continue;
      line = "[" + ToUtf8(it->second) + "]";
      changed = true;
    }
    if (!changed) return;
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    FProfile.SetText(text);
    FDirty = true;
    FScan.reset();
  }

  bool Has(const String& Section, const String& Ident) const {
    std::string v;
    return FProfile.Read(ToUtf8(Section), ToUtf8(Ident), v);
  }
  bool HasSection(const String& Section) const { return FProfile.HasSection(ToUtf8(Section)); }
  // The line (from 1) of the section's header; 0 when it is not there.
  Integer SectionLine(const String& Section) const {
    const std::string section = ToUtf8(Section);
    const std::vector<std::string>& lines = FProfile.Lines();
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i)
      if (platform::ProfileFile::ParseSection(lines[i], name) && platform::ProfileFile::SameAscii(name, section))
        return static_cast<Integer>(i + 1);
    return 0;
  }

  // The line (from 1) of the key in the section; 0 when it is not there.
  Integer LineOf(const String& Section, const String& Ident) const {
    const TScan& scan = Scanned();
    const auto at = scan.First.find(ScanKey(ToUtf8(Section), ToUtf8(Ident)));
    return at == scan.First.end() ? 0 : at->second;
  }

  // What the file holds that no writer writes, in the section: a key or a
  // section header given again, a control character in a line, a line that
  // is no UTF-8 in a file that is. Each is told once, by the line that
  // holds it.
  std::vector<String> SectionFaults(const String& Section) const {
    const TScan& scan = Scanned();
    const std::string section = ScanKey(ToUtf8(Section), std::string());
    const auto at = scan.Faults.find(section);
    std::vector<String> faults = at == scan.Faults.end() ? std::vector<String>() : at->second;
    if (const auto more = scan.More.find(section); more != scan.More.end())
      faults.push_back(FormatMessageOr(1024, u"Drawing file \"%s\": %d more such lines in the section [%s]",
                                       {FileName(), more->second, ShownInput(Section)}));
    return faults;
  }
  // Whether a key's line is one SectionFaults tells: its value is not what
  // was written, whatever it reads as.
  bool Flawed(const String& Section, const String& Ident) const {
    const TScan& scan = Scanned();
    return scan.Flawed.count(ScanKey(ToUtf8(Section), ToUtf8(Ident))) > 0;
  }
  // Whether a key's line is flawed only for bytes that are no UTF-8: its
  // value reads as written but for those, each a U+FFFD.
  bool FlawedOnlyAsText(const String& Section, const String& Ident) const {
    const TScan& scan = Scanned();
    return scan.NotUtf8.count(ScanKey(ToUtf8(Section), ToUtf8(Ident))) > 0;
  }

private:
  struct TScan {
    std::unordered_map<std::string, Integer> First;  // section and key -> the line of the first
    std::unordered_map<std::string, std::vector<String>> Faults;  // section -> what SectionFaults tells
    std::set<std::string> Flawed;                                 // section and key
    std::set<std::string> NotUtf8;  // section and key flawed by bytes that are no UTF-8 alone
    std::unordered_map<std::string, Integer> More;  // section -> faults beyond those worded
  };
  // A hostile file may give a fault on every line: the first few are
  // worded, the rest counted.
  static constexpr size_t kMostWorded = 20;
  static bool Worded(TScan& scan, const std::string& section) {
    if (scan.Faults[section].size() < kMostWorded) return true;
    ++scan.More[section];
    return false;
  }
  static std::string ScanKey(const std::string& section, const std::string& key) {
    std::string k = section + '\n' + key;
    for (char& c : k)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return k;
  }
  // One pass over the lines, taken again after a change: the profile
  // itself keeps the first of a key and trims what stands around a value,
  // control characters too, so neither shows once a value is read.
  const TScan& Scanned() const {
    if (FScan) return *FScan;
    FScan = std::make_unique<TScan>();
    TScan& scan = *FScan;
    const std::vector<std::string>& lines = FProfile.Lines();
    std::string name, section, key, value;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Integer lineNo = static_cast<Integer>(i + 1);
      const std::string& line = lines[i];
      if (platform::ProfileFile::ParseSection(line, name)) {
        section = name;
        key.clear();
        const auto [at, added] = scan.First.emplace(ScanKey(name, std::string()), lineNo);
        if (!added && Worded(scan, ScanKey(name, std::string())))
          scan.Faults[ScanKey(name, std::string())].push_back(
              FormatMessageOr(1020, u"Drawing file \"%s\", line %d gives the section [%s] again (first at line %d)",
                              {FileName(), lineNo, ShownInput(std::string_view(name)), at->second}));
      } else if (!platform::ProfileFile::ParseKey(line, key, value)) {
        key.clear();
      } else if (const auto [at, added] = scan.First.emplace(ScanKey(section, key), lineNo); !added) {
        scan.Flawed.insert(ScanKey(section, key));
        scan.NotUtf8.erase(ScanKey(section, key));
        if (Worded(scan, ScanKey(section, std::string())))
          scan.Faults[ScanKey(section, std::string())].push_back(
              FormatMessageOr(1019, u"Drawing file \"%s\", line %d gives the key %s of the section [%s] again "
                                    u"(first at line %d)",
                              {FileName(), lineNo, ShownInput(std::string_view(key)),
                               ShownInput(std::string_view(section)), at->second}));
      }
      bool control = false, beyondAscii = false;
      for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        beyondAscii = beyondAscii || byte >= 0x80;
        if (!IsControlCharacter(byte)) continue;
        control = true;
        if (!key.empty()) {
          scan.Flawed.insert(ScanKey(section, key));
          scan.NotUtf8.erase(ScanKey(section, key));
        }
        if (!Worded(scan, ScanKey(section, std::string()))) break;
        scan.Faults[ScanKey(section, std::string())].push_back(
            FormatMessageOr(1021, u"Drawing file \"%s\", line %d (\"%s\"): %s",
                            {FileName(), lineNo, ShownInput(std::string_view(line)),
                             FormatMessageOr(982, u"the control character 0x%s, which no text file holds: the file "
                                                  u"is damaged",
                                             {IntToHex(byte, 2)})}));
        break;
      }
      // The file holds UTF-8 (one written in Windows-1250 was converted as
      // it was read): a line that is not was damaged, and what it reads as
      // is not what was written.
      if (control || !beyondAscii || IsValidUtf8(line)) continue;
      if (!key.empty() && scan.Flawed.insert(ScanKey(section, key)).second) scan.NotUtf8.insert(ScanKey(section, key));
      if (!Worded(scan, ScanKey(section, std::string()))) continue;
      scan.Faults[ScanKey(section, std::string())].push_back(
          FormatMessageOr(1021, u"Drawing file \"%s\", line %d (\"%s\"): %s",
                          {FileName(), lineNo, ShownInput(FromUtf8(line)),
                           MessageOr(1070, u"it holds bytes that are no UTF-8 while the file is UTF-8: the line is "
                                           u"damaged")}));
    }
    return scan;
  }

  platform::ProfileFile FProfile;
  bool FDirty = false;
  mutable std::unique_ptr<TScan> FScan;
};

// No drawing holds more programs, macros, parameters or text lines than this;
// a larger count in a file is damage, not data.
constexpr Integer kMaxCount = 10000;
// Renumbering looks for macro sections up to this index.
constexpr Integer kMaxMacroIndex = 999999;

const String kUserProgs = u"UserProgs";

String ProgSection(Integer k) { return u"PrgNo" + IntToStr(k); }
String MacroSection(Integer k, Integer i) { return ProgSection(k) + u"Macro" + IntToStr(i); }

// A value's key told with its line: "Drawing file "f", line n, section [s],
// key k=v: why".
String KeyFault(TBufferedIni& ini, const String& section, const String& key, const String& value, const String& why) {
  return FormatMessageOr(878, u"Drawing file \"%s\", line %d, section [%s], key %s=%s: %s",
                         {ini.FileName(), ini.LineOf(section, key), ShownInput(section), ShownInput(key),
                          ShownInput(value), why});
}

// A key the writer always writes that is not there: told with the line of
// its section.
String MissingKeyFault(TBufferedIni& ini, const String& section, const String& key) {
  return FormatMessageOr(958, u"Drawing file \"%s\", line %d, section [%s]: the key %s is missing",
                         {ini.FileName(), ini.SectionLine(section), ShownInput(section), ShownInput(key)});
}

// The text of a value's key, or why it holds none: missing or empty. The
// writer writes every value, so neither is a value of 0.
String ValueText(TBufferedIni& ini, const String& section, const String& key, String& text) {
  if (!ini.Has(section, key)) return MissingKeyFault(ini, section, key);
  text = Trim(ini.ReadString(section, key, String()));
  if (text.empty()) return KeyFault(ini, section, key, text, MessageOr(959, u"it holds no value"));
  return String();
}

// A real key, read as strictly as the drawing's own numbers: digits with
// at most one decimal point, as RealText writes them ("2.5e1", "0.5abc" or
// "4O" is damage, not 2.5, 0.5 or 4); an empty text, or none, is damage
// too, not 0. Why it is not, naming the file's line, or an empty text.
String RealFault(TBufferedIni& ini, const String& section, const String& key, Extended& value) {
  String s;
  if (String why = ValueText(ini, section, key, s); !why.empty()) return why;
  const std::string text = ToUtf8(s);
  double v = 0;
  const TNumberFault fault = ReadFileNumber(text, std::numeric_limits<double>::max(), v, 400);
  if (fault == TNumberFault::None) {
    value = v;
    return String();
  }
  const String why = fault == TNumberFault::Beyond ? MessageOr(798, u"not a finite number") : NumberFormFault(fault);
  return KeyFault(ini, section, key, s, why);
}

// Ten decimals where they hold the value; else as many digits as a double
// carries, so that a value converted to inches (0.0590551181102362 for
// 1.5 mm) is read back whole and converts back to what was typed.
String RealText(Extended v) {
  const double d = static_cast<double>(v);
  String t = FloatToText(250, d);
  if (std::isfinite(d) && TextToFloat(t) != d) t = SignificantText(d, 15);
  return t;
}

void WriteList(TCustomIniFile& ini, const std::vector<String>& list, const String& section, const String& prefix) {
  if (list.empty()) return;
  ini.WriteInteger(section, prefix + u"count", static_cast<Integer>(list.size()));
  for (size_t j = 0; j < list.size(); ++j) ini.WriteString(section, prefix + IntToStr(Int64(j)), list[j]);
}

// How many keys a section really holds: no count read from it can be larger.
Integer KeysIn(TCustomIniFile& ini, const String& section) {
  TStringList keys;
  ini.ReadSection(section, &keys);
  return keys.Count();
}

// A count read from a section. Missing gives the default (the writer
// writes no count for an empty list). One that is empty, is no whole number
// in low..high - offset, or counts more entries than the
// section holds keys (`offset` turns the count into entries: a "last index"
// count is one less), is told in `faults` with its line, and false is
// returned: the caller counts what the file holds instead.
bool ReadCountOr(TBufferedIni& ini, const String& section, const String& key, Integer def, Integer low,
                 Integer high, Integer offset, bool bounded, Integer& count, std::vector<String>& faults) {
  count = def;
  if (!ini.Has(section, key)) return true;
  const String s = Trim(ini.ReadString(section, key, String()));
  if (s.empty()) {
    faults.push_back(KeyFault(ini, section, key, s, MessageOr(959, u"it holds no value")));
    return false;
  }
  Int64 v = 0;
  if (!ReadFileWhole(ToUtf8(s), low, high - offset, v)) {
    faults.push_back(KeyFault(ini, section, key, s, FormatMessageOr(797, u"not a count in %d..%d", {low, high - offset})));
    return false;
  }
  if (bounded && v + offset > KeysIn(ini, section)) {
    faults.push_back(KeyFault(ini, section, key, s, MessageOr(799, u"more entries than the section holds")));
    return false;
  }
  count = static_cast<Integer>(v);
  return true;
}

// The entries a list holds when its count cannot be read: "<prefix>0" on,
// up to the first missing one.
Integer PresentEntries(TBufferedIni& ini, const String& section, const String& prefix) {
  Integer n = 0;
  while (n < kMaxCount && ini.Has(section, prefix + IntToStr(n))) ++n;
  return n;
}

// A count that reads as a sound number and still is not how many entries
// the file holds (`entries` of them, `present` there): told with its line,
// and false; the caller then reads what is there, so that a count too small
// drops nothing and one too large adds nothing.
bool CountHolds(TBufferedIni& ini, const String& section, const String& key, Integer entries, Integer present,
                std::vector<String>& faults) {
  if (entries == present) return true;
  faults.push_back(KeyFault(ini, section, key, Trim(ini.ReadString(section, key, String())),
                            FormatMessageOr(1023, u"it counts %d, and the file holds %d", {entries, present})));
  return false;
}

std::vector<String> ReadList(TBufferedIni& ini, const String& section, const String& prefix,
                             std::vector<String>& faults) {
  std::vector<String> list;
  Integer count = 0;
  const Integer present = PresentEntries(ini, section, prefix);
  if (!ReadCountOr(ini, section, prefix + u"count", 0, 0, kMaxCount, 0, true, count, faults) ||
      !CountHolds(ini, section, prefix + u"count", count, present, faults))
    count = present;
  for (Integer j = 0; j < count; ++j) {
    String s = ini.ReadString(section, prefix + IntToStr(j), String());
    if (!s.empty()) list.push_back(s);
  }
  return list;
}

void WriteCLine(TCustomIniFile& ini, const oCLine& c, const String& section, const String& prefix) {
  ini.WriteString(section, prefix + u"Caption", c.Caption);
  ini.WriteString(section, prefix + u"Name", c.Name);
  ini.WriteString(section, prefix + u"ValueStr", c.ValueStr);
  ini.WriteString(section, prefix + u"NumberType", c.NumberType);
  ini.WriteString(section, prefix + u"Value", RealText(c.Value));
  ini.WriteString(section, prefix + u"Min", RealText(c.Min));
  ini.WriteString(section, prefix + u"Max", RealText(c.Max));
  ini.WriteInteger(section, prefix + u"ValueLongint", c.ValueLongint);
  ini.WriteBool(section, prefix + u"MustBe", c.MustBe);
  ini.WriteBool(section, prefix + u"IsEmpty", c.IsEmpty);
  // Written only when set: a program without such keys reads as before.
  if (c.Unconverted) ini.WriteBool(section, prefix + u"Unconverted", true);
}

// A flag the writer writes as 0 or 1. Anything else ("", "I", "true") says
// nothing of what was set: why, naming the line, or an empty text.
String FlagFault(TBufferedIni& ini, const String& section, const String& key, bool& value) {
  String s;
  if (String why = ValueText(ini, section, key, s); !why.empty()) return why;
  if (s != u"0" && s != u"1") return KeyFault(ini, section, key, s, MessageOr(1022, u"not 0 or 1"));
  value = s == u"1";
  return String();
}

// The keys of one parameter line, as the writer writes them.
constexpr const char16_t* kParameterKeys[] = {u"Caption", u"Name",         u"ValueStr", u"NumberType",
                                              u"Value",   u"Min",          u"Max",      u"ValueLongint",
                                              u"MustBe",  u"IsEmpty",      u"Unconverted"};

// Reads one parameter line. A value that is no number, is empty or is
// missing (Value, Min, Max, ValueLongint), a flag that is not 0 or 1 or is
// missing (MustBe and IsEmpty, which the writer always writes), and a key
// given twice or holding a control character (told with its section) leave
// the parameter damaged: its value, and the bound that could not be read,
// no number, which the compilation refuses until a value is typed.
void ReadCLine(TBufferedIni& ini, const String& section, const String& prefix, oCLine& c,
               std::vector<String>& faults) {
  c.Caption = ini.ReadString(section, prefix + u"Caption", String());
  c.Name = ini.ReadString(section, prefix + u"Name", String());
  c.ValueStr = ini.ReadString(section, prefix + u"ValueStr", String());
  c.NumberType = ini.ReadString(section, prefix + u"NumberType", u"N");
  bool damaged = false;
  const auto fault = [&](const String& why) {
    faults.push_back(why);
    damaged = true;
  };
  // Told already with the section; what it reads as is no value written.
  for (const char16_t* key : kParameterKeys) damaged = damaged || ini.Flawed(section, prefix + key);
  for (const auto& [key, real] : {std::pair(u"Value", &c.Value), std::pair(u"Min", &c.Min), std::pair(u"Max", &c.Max)}) {
    String why = RealFault(ini, section, prefix + key, *real);
    if (why.empty() && !ini.Flawed(section, prefix + key)) continue;
    if (!why.empty()) fault(why);
    *real = std::numeric_limits<Extended>::quiet_NaN();
  }
  const String key = prefix + u"ValueLongint";
  String s;
  c.ValueLongint = 0;
  if (String why = ValueText(ini, section, key, s); !why.empty()) {
    fault(why);
  } else {
    Int64 v = 0;
    if (ReadFileWhole(ToUtf8(s), std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), v))
      c.ValueLongint = static_cast<Integer>(v);
    else
      fault(KeyFault(ini, section, key, s, MessageOr(738, u"not a 32-bit integer")));
  }
  c.MustBe = false;
  c.IsEmpty = false;
  for (const auto& [flag, value] : {std::pair(u"MustBe", &c.MustBe), std::pair(u"IsEmpty", &c.IsEmpty)})
    if (String why = FlagFault(ini, section, prefix + flag, *value); !why.empty()) fault(why);
  // Written only when set: a program without the key reads as before.
  c.Unconverted = false;
  if (ini.Has(section, prefix + u"Unconverted"))
    if (String why = FlagFault(ini, section, prefix + u"Unconverted", c.Unconverted); !why.empty()) fault(why);
  if (damaged) {
    c.IsEmpty = false;
    c.Value = std::numeric_limits<Extended>::quiet_NaN();
  }
}

// The faults of a program's values, each on a line of its own, as one error.
[[noreturn]] void RaiseFaults(const std::vector<String>& faults) {
  String text;
  for (const String& f : faults) text += (text.empty() ? u"" : u"\n") + f;
  throw ECamFileError(text);
}

std::set<String> UpperSectionNames(TCustomIniFile& ini) {
  TStringList sections;
  ini.ReadSections(&sections);
  std::set<String> names;
  for (Integer i = 0; i < sections.Count(); ++i) names.insert(UpperCase(sections.Strings(i)));
  return names;
}

bool AllDigits(const String& s) {
  if (s.empty()) return false;
  for (Char c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

void WriteCLineToIni(const oCLine& line, const String& section, const String& prefix, const String& path) {
  TBufferedIni ini(path);
  WriteCLine(ini, line, section, prefix);
  ini.UpdateFile();
}

void ReadCLineFromIni(const String& section, const String& prefix, const String& path, oCLine& line) {
  TBufferedIni ini(path);
  std::vector<String> faults;
  ReadCLine(ini, section, prefix, line, faults);
  if (!faults.empty()) RaiseFaults(faults);
}

namespace {

// The names of the list, each in its slot, and the current one.
std::vector<String> ReadProgList(TBufferedIni& ini, String& current, std::vector<String>& faults) {
  Integer count = 0;
  // A damaged count is told; the names the list holds are kept.
  if (!ReadCountOr(ini, kUserProgs, u"count", 0, 0, kMaxCount, 0, false, count, faults))
    count = PresentEntries(ini, kUserProgs, u"Prog");
  // One above the names there counts names that are not there. One below
  // them is how earlier versions left the list when a program was deleted:
  // the last name's key stayed behind, its program's sections gone. A name
  // beyond the count whose program's section is there names a program all
  // the same, which is not lost for a count that says otherwise.
  else if (const Integer present = PresentEntries(ini, kUserProgs, u"Prog"); count > present) {
    if (!CountHolds(ini, kUserProgs, u"count", count, present, faults)) count = present;
  } else {
    Integer programs = count;
    for (Integer i = count; i < present; ++i)
      if (ini.HasSection(ProgSection(i))) programs = i + 1;
    if (!CountHolds(ini, kUserProgs, u"count", count, programs, faults)) count = programs;
  }
  for (const String& why : ini.SectionFaults(kUserProgs)) faults.push_back(why);
  std::vector<String> names;
  // Empty names keep their slot: the position is the program's number. A
  // name given twice or holding a control character is told and names no
  // program: the slot stays, and the other programs keep theirs.
  // A name whose bytes are no UTF-8 alone still names its program, told,
  // and read with a U+FFFD for each byte lost: left out, the program would
  // be lost at the list's next save.
  for (Integer i = 0; i < count; ++i) {
    const String key = u"Prog" + IntToStr(i);
    const bool named = !ini.Flawed(kUserProgs, key) || ini.FlawedOnlyAsText(kUserProgs, key);
    names.push_back(named ? ini.ReadString(kUserProgs, key, String()) : String());
  }
  current = ini.ReadString(kUserProgs, u"current", String());
  return names;
}

}  // namespace

void LoadUserProgList(const String& path) {
  CamData.ProgNames.emplace();
  TBufferedIni ini(path);
  std::vector<String> faults;
  std::vector<String> names = ReadProgList(ini, CamData.UserProgBoxText, faults);
  *CamData.ProgNames = std::move(names);
  if (!faults.empty()) RaiseFaults(faults);
}

namespace {

void WriteProgList(TBufferedIni& ini) {
  const std::vector<String> names = CamData.ProgNames.value_or(std::vector<String>());
  ini.WriteInteger(kUserProgs, u"count", static_cast<Integer>(names.size()));
  ini.WriteString(kUserProgs, u"current", CamData.UserProgBoxText);
  for (size_t i = 0; i < names.size(); ++i) ini.WriteString(kUserProgs, u"Prog" + IntToStr(Int64(i)), names[i]);
  // A shorter list (a program deleted) leaves no name behind beyond its
  // count: the file holds the list as it now is, in the same one save.
  TStringList keys;
  ini.ReadSection(kUserProgs, &keys);
  for (Integer i = 0; i < keys.Count(); ++i) {
    const String key = keys.Strings(i);
    const String digits = key.size() > 4 ? key.substr(4) : String();
    if (UpperCase(key.substr(0, 4)) != u"PROG" || !AllDigits(digits)) continue;
    if (digits.size() > 9 || StrToInt(digits) >= static_cast<Integer>(names.size())) ini.DeleteKey(kUserProgs, key);
  }
}

void EraseProgSections(TBufferedIni& ini, Integer k) {
  TStringList sections;
  ini.ReadSections(&sections);
  const String prog = UpperCase(ProgSection(k));
  const String macro = prog + u"MACRO";
  for (Integer i = 0; i < sections.Count(); ++i) {
    const String name = UpperCase(sections.Strings(i));
    if (name == prog || (name.rfind(macro, 0) == 0 && AllDigits(name.substr(macro.size()))))
      ini.EraseSection(sections.Strings(i));
  }
}

}  // namespace

void SaveUserProgList(const String& path) {
  TBufferedIni ini(path);
  WriteProgList(ini);
  ini.UpdateFile();
}

Integer FindUserProg(const String& name) {
  if (!CamData.ProgNames) return -1;
  const std::vector<String>& names = *CamData.ProgNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<Integer>(i);
  return -1;
}

void SaveUserProg(Integer k, const String& path) {
  TBufferedIni ini(path);
  const oITMItems& program = CamData.UserProgram;
  // Written whole: keys of a longer program saved there before would stay
  // behind its counts, and read as damage.
  EraseProgSections(ini, k);
  ini.WriteInteger(ProgSection(k), u"MacroCount", static_cast<Integer>(program.size()) - 1);
  if (CamData.UserProgramUnit >= 0) ini.WriteInteger(ProgSection(k), u"Inch", CamData.UserProgramUnit);
  for (size_t i = 0; i < program.size(); ++i) {
    const oITMItem& item = program[i];
    const String section = MacroSection(k, static_cast<Integer>(i));
    ini.WriteString(section, u"Caption", item.Caption);
    ini.WriteString(section, u"Name", item.Name);
    ini.WriteInteger(section, u"Prim_Idx", item.Primary_Index);
    WriteList(ini, item.CLine, section, u"CLine");
    WriteList(ini, item.Help, section, u"Help");
    ini.WriteInteger(section, u"CLcount", static_cast<Integer>(item.CL.size()) - 1);
    for (size_t c = 0; c < item.CL.size(); ++c) WriteCLine(ini, item.CL[c], section, u"CL" + IntToStr(Int64(c)));
  }
  ini.UpdateFile();
}

namespace {

// The macros a program holds when its count cannot be read: its macro
// sections from "Macro0" on, up to the first missing one.
Integer PresentMacros(TBufferedIni& ini, Integer k) {
  Integer n = 0;
  while (n < kMaxCount && ini.HasSection(MacroSection(k, n))) ++n;
  return n;
}

// The parameters a macro holds when its count cannot be read: "CL0" on, up
// to the first of which the section holds no key of the ten.
Integer PresentParameters(TBufferedIni& ini, const String& section) {
  Integer n = 0;
  while (n < kMaxCount) {
    const String prefix = u"CL" + IntToStr(n);
    bool any = false;
    for (const char16_t* key : {u"Caption", u"Name", u"Value", u"IsEmpty"}) any = any || ini.Has(section, prefix + key);
    if (!any) break;
    ++n;
  }
  return n;
}

oITMItem ReadMacro(TBufferedIni& ini, Integer k, Integer i, std::vector<String>& faults) {
  const String section = MacroSection(k, i);
  oITMItem item;
  if (!ini.HasSection(section)) {
    faults.push_back(FormatMessageOr(960, u"Drawing file \"%s\": the section [%s] is missing",
                                     {ini.FileName(), section}));
    // Held as no macro: one that reads as a macro of defaults would compile.
    item.CL.resize(1);
    item.CL[0].Value = std::numeric_limits<Extended>::quiet_NaN();
    return item;
  }
  for (const String& why : ini.SectionFaults(section)) faults.push_back(why);
  item.Caption = ini.ReadString(section, u"Caption", String());
  item.Name = ini.ReadString(section, u"Name", String());
  // The macro's place in its program, as the writer writes it.
  Integer index = i;
  if (!ReadCountOr(ini, section, u"Prim_Idx", i, INT32_MIN, INT32_MAX, 0, false, index, faults)) index = i;
  item.Primary_Index = index;
  item.CLine = ReadList(ini, section, u"CLine", faults);
  item.Help = ReadList(ini, section, u"Help", faults);
  // Each parameter line is written as ten keys; at least one of them must be there.
  Integer clCount = 0;
  const Integer parameters = PresentParameters(ini, section);
  // Fewer counted than there are would drop parameters; more are read,
  // each lacking its keys.
  if (!ReadCountOr(ini, section, u"CLcount", 0, -1, kMaxCount, 1, true, clCount, faults) ||
      (clCount + 1 < parameters && !CountHolds(ini, section, u"CLcount", clCount + 1, parameters, faults)))
    clCount = parameters - 1;
  item.CL.resize(static_cast<size_t>(clCount + 1));
  for (Integer c = 0; c <= clCount; ++c) ReadCLine(ini, section, u"CL" + IntToStr(c), item.CL[c], faults);
  AssignParameterUnits(item);
  return item;
}

}  // namespace

namespace {

// Program number k as the file holds it, each fault told in `faults`; the
// unit of its values only when asked (`unit` not null).
oITMItems ReadProgram(TBufferedIni& ini, Integer k, Integer* unit, std::vector<String>& faults) {
  oITMItems program;
  // A program without its head section is none: not one macro of defaults.
  if (!ini.HasSection(ProgSection(k))) {
    faults.push_back(
        FormatMessageOr(960, u"Drawing file \"%s\": the section [%s] is missing", {ini.FileName(), ProgSection(k)}));
    return program;
  }
  // Every macro has a section of its own. A count that cannot be read, or
  // that the file's sections cannot hold, is told; the macros the file
  // holds are read.
  Integer macroCount = 0;
  if (!ReadCountOr(ini, ProgSection(k), u"MacroCount", 0, -1, kMaxCount, 1, false, macroCount, faults)) {
    macroCount = PresentMacros(ini, k) - 1;
  } else if (macroCount > 0) {
    TStringList sections;
    ini.ReadSections(&sections);
    if (macroCount + 1 > sections.Count()) {
      faults.push_back(KeyFault(ini, ProgSection(k), u"MacroCount", IntToStr(macroCount),
                                MessageOr(739, u"more macros than the file has sections")));
      macroCount = PresentMacros(ini, k) - 1;
    }
  }
  // Fewer counted than there are would drop macros; more are read, each
  // missing one told.
  if (const Integer present = PresentMacros(ini, k);
      macroCount + 1 < present && !CountHolds(ini, ProgSection(k), u"MacroCount", macroCount + 1, present, faults))
    macroCount = present - 1;
  for (const String& why : ini.SectionFaults(ProgSection(k))) faults.push_back(why);
  for (Integer i = 0; i <= macroCount; ++i) program.push_back(ReadMacro(ini, k, i, faults));
  // The unit the values were typed in. A program stored before programs
  // recorded it is in the unit its drawing file was saved in (a drawing is
  // converted to the unit setting only after it is read, and saving it marks
  // the programs it carries); unknown for a file that is no drawing.
  bool inch = false;
  String why;
  if (ini.Has(ProgSection(k), u"Inch") && (why = FlagFault(ini, ProgSection(k), u"Inch", inch)).empty()) {
    if (unit) *unit = inch ? 1 : 0;
    return program;
  }
  if (!why.empty()) faults.push_back(why);
  if (unit) {
    *unit = -1;
    bool fileInch = false;
    if (ReadDrawingFileUnit(ini.FileName(), fileInch)) *unit = fileInch ? 1 : 0;
  }
  return program;
}

}  // namespace

void LoadUserProg(Integer k, const String& path) {
  CamData.UserProgram.clear();
  TBufferedIni ini(path);
  std::vector<String> faults;
  Integer unit = -1;
  oITMItems program = ReadProgram(ini, k, &unit, faults);
  CamData.UserProgram = std::move(program);
  CamData.UserProgramUnit = unit;
  // The program is damaged, and what could be read of it is kept: the
  // user is told each value that was not, by its line.
  if (!faults.empty()) RaiseFaults(faults);
}

std::vector<TProgramDamage> UserProgFaults(const String& path) {
  TBufferedIni ini(path);
  std::vector<TProgramDamage> found;
  std::vector<String> faults;
  String current;
  const std::vector<String> names = ReadProgList(ini, current, faults);
  const auto join = [](const std::vector<String>& list) {
    String text;
    for (const String& f : list) text += (text.empty() ? u"" : u"\n") + f;
    return text;
  };
  if (!faults.empty()) found.push_back({String(), join(faults)});
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].empty()) continue;  // a slot kept free
    faults.clear();
    ReadProgram(ini, static_cast<Integer>(k), nullptr, faults);
    if (!faults.empty()) found.push_back({names[k], join(faults)});
  }
  return found;
}

void EraseUserProgSections(Integer k, const String& path) {
  TBufferedIni ini(path);
  EraseProgSections(ini, k);
  ini.UpdateFile();
}

void DeleteUserProg(const String& name, const String& path) {
  const Integer k = FindUserProg(name);
  if (k < 0) return;
  std::vector<String>& names = *CamData.ProgNames;
  const Integer before = static_cast<Integer>(names.size());

  // Erasing, renumbering and the new name list reach the file in one save,
  // so a failure leaves the old programs and their numbering whole.
  TBufferedIni ini(path);
  EraseProgSections(ini, k);
  const std::set<String> present = UpperSectionNames(ini);
  std::map<String, String> renames;
  for (Integer b = k + 1; b < before; ++b) {
    if (present.count(UpperCase(ProgSection(b)))) renames[UpperCase(ProgSection(b))] = ProgSection(b - 1);
    for (Integer i = 0; i <= kMaxMacroIndex; ++i) {
      if (!present.count(UpperCase(MacroSection(b, i)))) break;
      renames[UpperCase(MacroSection(b, i))] = MacroSection(b - 1, i);
    }
  }
  ini.RenameSections(renames);
  names.erase(names.begin() + k);
  WriteProgList(ini);
  ini.UpdateFile();
}

void FillUserProgCombo(TStrings* items) {
  if (!items) return;
  items->BeginUpdate();
  items->Clear();
  if (CamData.ProgNames)
    for (const String& n : *CamData.ProgNames)
      if (!n.empty()) items->Add(n);
  items->EndUpdate();
}

void RenameIniSection(const String& oldName, const String& newName, const String& path) {
  if (!FileExists(path)) return;
  TBufferedIni ini(path);
  ini.RenameSections({{UpperCase(oldName), newName}});
  ini.UpdateFile();
}
