#include "cam/PosFile.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "cam/CamData.h"
#include "cam/Compilation.h"
#include "cam/Template.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/TextNum.h"

namespace {

String LinePrefix(Integer lineNo) {
  return lineNo > 0 ? FormatMessageOr(311, u"Line %d:", {lineNo}) + u" " : String();
}

// A count read from the file as text, rounded (halves to even) and checked:
// the line and the number as written say which count it is.
Int64 RoundChecked(std::u16string_view text, Int64 low, Int64 high, Integer lineNo, const String& line) {
  const double v = TextSpanToFloat(text);
  if (!std::isfinite(v) || v < double(low) - 0.5 || v > double(high) + 0.5 || Round(v) < low || Round(v) > high)
    throw ECamFileError(LinePrefix(lineNo) + FormatMessageOr(312, u"\"%s\" in \"%s\" is out of range (%d..%d)",
                                                    {ShownInput(Trim(String(text))), ShownInput(line), low, high}));
  return Round(v);
}

// The tables one parse builds; they replace the module tables only when the
// whole file has been read.
// A macro line with a term that may be a number written some other way:
// told once the whole file has declared its variables.
struct TNumberTermLine {
  Integer LineNo = 0;
  const String* Line = nullptr;
  const String* Macro = nullptr;
};

struct TPosParse {
  oPOSSetup Setup;
  oVariables Variables;
  PosMacros Macros;
  std::vector<String> Warnings;
  std::vector<String> Errors;
  std::vector<TNumberTermLine> NumberTerms;
};

void AddError(std::vector<String>* errors, Integer lineNo, const String& what) {
  if (errors) errors->push_back(CamLineError(CamData.PosFileName, lineNo, what));
}

// A NAME>P.Q line: a name, then two counts of plain digits.
String VariableFormatFault(const String& line) {
  const size_t gt = line.find(u'>');
  if (gt == String::npos)
    return FormatMessageOr(313, u"\"%s\" is no variable format NAME>digits.decimals", {ShownInput(line)});
  const std::u16string_view all(line);
  bool named = false;
  for (Char c : all.substr(0, gt)) named = named || c > u' ';
  if (!named) return FormatMessageOr(314, u"the variable format \"%s\" names no variable", {ShownInput(line)});
  const std::u16string_view f = all.substr(gt + 1);
  const size_t dot = f.find(u'.');
  auto digits = [](std::u16string_view t) {
    if (t.empty()) return false;
    for (Char c : t)
      if (c < u'0' || c > u'9') return false;
    return true;
  };
  if (dot == String::npos || !digits(f.substr(0, dot)) || !digits(f.substr(dot + 1)))
    return FormatMessageOr(315, u"the format \"%s\" of \"%s\" is not digits.decimals",
                  {ShownInput(String(f)), ShownInput(line.substr(0, gt))});
  return String();
}

void AddVariableFormatTo(oVariables& table, const String& line, Integer lineNo) {
  const size_t gt = line.find(u'>');
  const size_t dot = line.find(u'.');
  oVariable v;
  v.Name = gt == String::npos ? String() : line.substr(0, gt);
  // P between the '>' and the first '.', Q behind the '.' (the whole line
  // without a point): 'Feed>4' declares 0 digits before and 4 after.
  const std::u16string_view all(line);
  std::u16string_view p;
  if (gt != String::npos && dot != String::npos && dot > gt) p = all.substr(gt + 1, dot - gt - 1);
  const std::u16string_view q = dot == String::npos ? all : all.substr(dot + 1);
  v.SizePred = static_cast<Byte>(RoundChecked(p, 0, 255, lineNo, line));
  v.SizeZa = static_cast<Byte>(RoundChecked(q, 0, 255, lineNo, line));
  table.push_back(std::move(v));
}

// Every marker begins with its '<'. The line is upper-cased already, so it
// is compared as it stands with the marker's upper-case spelling.
template <size_t N>
bool IsMarker(const String& upper, const char16_t (&marker)[N]) {
  return upper.size() == N - 1 && upper[0] == u'<' && std::u16string_view(upper) == std::u16string_view(marker, N - 1);
}

// Whether a template writes an address word A (a value of the second tool):
// an 'A' standing alone before a variable, a number or a sign.
bool WritesAWord(const String& t) {
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != u'A' && t[i] != u'a') continue;
    const bool alone = i == 0 || t[i - 1] == u' ' || t[i - 1] == u'{' || t[i - 1] == u'}';
    const Char next = t[i + 1];
    if (alone && (next == u'<' || next == u'-' || next == u'+' || next == u'.' || (next >= u'0' && next <= u'9')))
      return true;
  }
  return false;
}

// The lines of one macro block, where the file holds them.
class TBlockLines {
public:
  void Add(const String& line) { FLines.push_back(&line); }
  void Clear() { FLines.clear(); }
  bool empty() const { return FLines.empty(); }
  size_t size() const { return FLines.size(); }
  const String& operator[](size_t i) const { return *FLines[i]; }

private:
  std::vector<const String*> FLines;
};

// The file line of entry i of a block, where the numbers are given.
Integer FileLineOf(const std::vector<Integer>* lineNumbers, size_t i) {
  return lineNumbers && i < lineNumbers->size() ? (*lineNumbers)[i] : 0;
}

// A character that shows as a blank or as nothing and is none: the line
// would not be what it shows (an "M09" that is no M09 to the control).
String InvisibleCharacterFault(const String& line) {
  for (const Char c : line)
    if (LooksLikeNothingItIs(c))
      return FormatMessageOr(1083, u"\"%s\" holds the character %s, which shows as a blank or as nothing and is "
                                   u"none: the line is not what it shows",
                             {ShownInput(line), ShownInput(String(1, c))});
  return String();
}

// A macro with what its header line says of it: a run (RUN), walking
// backwards (LEFT), OCI, 3-D (3D, ONLY), a selection (SELECT).
PosMacro MacroOfHeader(const String& headerLine) {
  PosMacro m;
  m.name = headerLine;
  const String header = UpperCase(headerLine);
  if (header.find(u"RUN") != String::npos) {
    m.mtype = 1;
    if (header.find(u"LEFT") != String::npos) m.mrunway = 1;
  }
  m.oci = header.find(u"OCI") != String::npos;
  if (header.find(u"3D") != String::npos) {
    if (header.find(u"ONLY") != String::npos)
      m.Type3DOnly = true;
    else
      m.Type3D = true;
  }
  m.Select = header.find(u"SELECT") != String::npos;
  return m;
}

// A plain macro's lines are its body; a marker of a run macro among them
// is an error.
void ReadPlainMacroBody(PosMacro& m, const TBlockLines& lines, const std::vector<Integer>* lineNumbers,
                        std::vector<String>* errors) {
  for (size_t i = 1; i < lines.size(); ++i) {
    String upper = UpperCase(lines[i]);
    // A marker or keyword of a run macro would go into the listing as text.
    bool marker = false;
    if (upper.size() >= 4 && upper[0] == u'<' && upper.back() == u'>')
      for (std::u16string_view k : {u"<STARTSECTION>", u"<ENDOFSTARTSECTION>", u"<FINALIZESECTION>",
                                    u"<ENDOFFINALIZE>", u"<TURNINGFINISH>", u"<ENDOFTURNINGFINISH>", u"<TURNINGBEGIN>",
                                    u"<ENDOFTURNINGBEGIN>", u"<LINE>", u"<CW>", u"<CCW>", u"<OCI>"})
        marker = marker || upper == k;
    if (marker)
      AddError(errors, FileLineOf(lineNumbers, i),
               FormatMessageOr(317, u"\"%s\" in the plain macro \"%s\" (a section marker belongs to a RUN macro)",
                      {ShownInput(lines[i]), lines[0]}));
    if (WayLineOf(upper) == TWayLine::Approach)
      AddError(errors, FileLineOf(lineNumbers, i),
               FormatMessageOr(318, u"\"%s\" in the plain macro \"%s\" (an approach leads to a run: it belongs in a RUN macro's start section)",
                      {ShownInput(lines[i]), lines[0]}));
    m.body.push_back(std::move(upper));
  }
}

// Line i of a run macro outside its sections: a move keyword (<LINE>,
// <CW>, <CCW>, <OCI>) whose template is the next line as written, the
// template line a keyword took, or stray text.
void ReadRunTemplate(PosMacro& m, const TBlockLines& lines, size_t i, const String& upper,
                     const std::vector<Integer>* lineNumbers, std::vector<String>* warnings,
                     std::vector<String>* errors) {
  String* target = nullptr;
  if (upper == u"<LINE>") target = &m.LineStr;
  else if (upper == u"<CW>") target = &m.CwStr;
  else if (upper == u"<CCW>") target = &m.CcwStr;
  else if (upper == u"<OCI>") target = &m.OCIStr;
  if (!target) {
    // The template line a keyword took is examined in its turn; any
    // other line here is a misspelt marker or stray text.
    const bool taken = i >= 2 && (SameText(lines[i - 1], u"<LINE>") || SameText(lines[i - 1], u"<CW>") ||
                                  SameText(lines[i - 1], u"<CCW>") || SameText(lines[i - 1], u"<OCI>"));
    if (!taken)
      AddError(errors, FileLineOf(lineNumbers, i),
               FormatMessageOr(320, u"\"%s\" in the macro \"%s\" is no section marker and stands outside every section",
                      {ShownInput(lines[i]), m.name}));
    return;
  }
  // The template is the next line as written; the next line is then
  // examined in its own turn.
  if (i + 1 < lines.size()) {
    *target = lines[i + 1];
    return;
  }
  target->clear();
  if (warnings)
    warnings->push_back(
        LinePrefix(FileLineOf(lineNumbers, i)) +
        FormatMessageOr(321, u"\"%s\" ends the macro \"%s\" without a template line; its template is left empty",
               {ShownInput(lines[i]), m.name}));
}

// A run macro's lines: its sections between their markers, its move
// templates after their keywords.
void ReadRunMacroBody(PosMacro& m, const TBlockLines& lines, const std::vector<Integer>* lineNumbers,
                      std::vector<String>* warnings, std::vector<String>* errors) {
  bool openStart = false, openFinalize = false, openFinish = false, openBegin = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    String upper = UpperCase(lines[i]);
    if (IsMarker(upper, u"<STARTSECTION>")) {
      m.StartSection.emplace();
      openStart = true;
    } else if (IsMarker(upper, u"<ENDOFSTARTSECTION>")) {
      openStart = false;
    } else if (IsMarker(upper, u"<FINALIZESECTION>")) {
      m.FinalizeSection.emplace();
      openFinalize = true;
    } else if (IsMarker(upper, u"<ENDOFFINALIZE>")) {
      openFinalize = false;
    } else if (IsMarker(upper, u"<TURNINGFINISH>")) {
      m.TurningStr.emplace();
      openFinish = true;
    } else if (IsMarker(upper, u"<ENDOFTURNINGFINISH>")) {
      openFinish = false;
    } else if (IsMarker(upper, u"<TURNINGBEGIN>")) {
      m.TurningStr2.emplace();
      openBegin = true;
    } else if (IsMarker(upper, u"<ENDOFTURNINGBEGIN>")) {
      openBegin = false;
    } else if (WayLineOf(upper) == TWayLine::Approach && !openStart) {
      AddError(errors, FileLineOf(lineNumbers, i),
               FormatMessageOr(319, u"\"%s\" in the macro \"%s\" stands outside its start section, where the run's approach belongs",
                      {ShownInput(lines[i]), m.name}));
    } else if (openStart) {
      m.StartSection->push_back(std::move(upper));
    } else if (openFinalize) {
      m.FinalizeSection->push_back(std::move(upper));
    } else if (openFinish) {
      m.TurningStr->push_back(std::move(upper));
    } else if (openBegin) {
      m.TurningStr2->push_back(std::move(upper));
    } else {
      ReadRunTemplate(m, lines, i, upper, lineNumbers, warnings, errors);
    }
  }
  m.TwoTools = m.oci && WritesAWord(m.OCIStr);
}

// lineNumbers, when given, holds the file line of each entry of `lines`.
void ParsePosMacroTo(PosMacros& table, const TBlockLines& lines, const std::vector<Integer>* lineNumbers,
                     std::vector<String>* warnings, std::vector<String>* errors = nullptr,
                     std::vector<TNumberTermLine>* numberTerms = nullptr) {
  if (lines.empty()) return;
  // A character that shows as nothing is the first fault of a line: what
  // else the line holds is not what it shows.
  if (const String fault = InvisibleCharacterFault(lines[0]); !fault.empty())
    AddError(errors, FileLineOf(lineNumbers, 0), fault);
  // Every line of the block after its header is template text or a marker.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (const String fault = InvisibleCharacterFault(lines[i]); !fault.empty()) {
      AddError(errors, FileLineOf(lineNumbers, i), fault);
      continue;
    }
    const String fault = TemplateLineFault(lines[i]);
    if (!fault.empty())
      AddError(errors, FileLineOf(lineNumbers, i),
               FormatMessageOr(316, u"%s in \"%s\" of the macro \"%s\"", {fault, ShownInput(lines[i]), lines[0]}));
    else if (numberTerms && !TemplateNumberTermFault(lines[i], nullptr).empty())
      numberTerms->push_back({FileLineOf(lineNumbers, i), &lines[i], &lines[0]});
  }
  PosMacro m = MacroOfHeader(lines[0]);
  if (m.mtype == 0)
    ReadPlainMacroBody(m, lines, lineNumbers, errors);
  else
    ReadRunMacroBody(m, lines, lineNumbers, warnings, errors);
  table.push_back(std::move(m));
}

// A term such as "<1.2.3>" is a number written wrongly, unless the file
// declares a variable of that name (before the macro or after it, or
// through a format declared before the parse).
void CheckNumberTerms(TPosParse& p, const oVariables& before) {
  const auto declared = [&](std::u16string_view name) {
    for (const oVariables* table : {&before, static_cast<const oVariables*>(&p.Variables)})
      for (const oVariable& v : *table)
        if (SameText(v.Name, String(name))) return true;
    return false;
  };
  for (const TNumberTermLine& t : p.NumberTerms) {
    const String fault = TemplateNumberTermFault(*t.Line, declared);
    if (!fault.empty())
      AddError(&p.Errors, t.LineNo,
               FormatMessageOr(316, u"%s in \"%s\" of the macro \"%s\"", {fault, ShownInput(*t.Line), *t.Macro}));
  }
}

// A file whose macros say where a way goes writes its legs through its
// rapid macros: each must be there, and be one plain line.
void CheckWayFormats(const PosMacros& macros, std::vector<String>& errors) {
  bool ways = false, twoToolWays = false;
  for (const PosMacro& m : macros) {
    bool uses = false;
    for (const auto* lines : {&m.body, m.StartSection ? &*m.StartSection : nullptr,
                              m.FinalizeSection ? &*m.FinalizeSection : nullptr,
                              m.TurningStr ? &*m.TurningStr : nullptr, m.TurningStr2 ? &*m.TurningStr2 : nullptr})
      if (lines)
        for (const String& l : *lines) uses = uses || WayLineOf(l) != TWayLine::None;
    ways = ways || uses;
    twoToolWays = twoToolWays || (uses && m.TwoTools);
  }
  if (!ways) return;
  std::vector<const char16_t*> needed = {u"RapidX", u"RapidZ"};
  if (twoToolWays) needed.insert(needed.end(), {u"RapidXA", u"RapidZA"});
  for (const char16_t* name : needed) {
    const PosMacro* found = nullptr;
    for (const PosMacro& m : macros)
      if (!found && SameText(m.name, name)) found = &m;
    String fault;
    if (!found)
      fault = FormatMessageOr(780, u"defines no macro \"%s\", the rapid move its ways are written with",
                              {String(name)});
    else if (found->mtype != 0 || found->body.size() != 1 || Trim(found->body[0]).empty() ||
             WayLineOf(found->body[0]) != TWayLine::None)
      fault = FormatMessageOr(781, u"the macro \"%s\" must be one line, the rapid move its ways are written with",
                              {String(name)});
    if (!fault.empty())
      errors.push_back(CamData.PosFileName + u": " + fault +
                       (String(name).ends_with(u"A") ? u" " + MessageOr(782, u"(tool A with tool X)") : String()));
  }
}

// TextBeforeFirstSpace() in place: the blank is looked for in the line
// without the blanks around it, the cut made in the line as it stands. A
// tab parts words as a blank does (the values are read so too), and a
// word alone keeps no blank behind it: "MaxDepth" and a tab is the key
// with its value missing, not a word that is no key.
std::u16string_view FirstWordOf(const String& line) {
  const auto blank = [](Char c) { return c == u' ' || c == u'\t'; };
  size_t b = 0, e = line.size();
  while (b < e && blank(line[b])) ++b;
  while (e > b && blank(line[e - 1])) --e;
  const std::u16string_view all(line);
  for (size_t q = b; q < e; ++q)
    if (blank(line[q])) return all.substr(0, q - b);
  return all.substr(0, e);
}

// The blank-separated words of a header line, the key first.
std::vector<std::u16string_view> HeaderWords(const String& line) {
  std::vector<std::u16string_view> words;
  const std::u16string_view all(line);
  size_t at = 0;
  while (at < all.size()) {
    if (all[at] == u' ' || all[at] == u'\t') {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < all.size() && all[end] != u' ' && all[end] != u'\t') ++end;
    words.push_back(all.substr(at, end - at));
    at = end;
  }
  return words;
}

// A header line holds its key and as many values as the key takes: a value
// missing, or words left over ("MaxDepth 5 6"), is damage, never a value
// taken and the rest dropped.
void RequireValues(const std::vector<std::u16string_view>& words, size_t values, const String& line, Integer lineNo) {
  if (words.size() == values + 1) return;
  throw ECamFileError(LinePrefix(lineNo) + FormatMessageOr(883, u"\"%s\" must hold its key and %d value(s), no more "
                                                                u"and no fewer",
                                                           {ShownInput(line), static_cast<Integer>(values)}));
}

// A yes-or-no key reads Y or N; "y" or "Yes" is no answer the program may guess.
bool HeaderFlag(const std::vector<std::u16string_view>& words, const String& line, Integer lineNo) {
  RequireValues(words, 1, line, lineNo);
  if (words[1] == u"Y") return true;
  if (words[1] == u"N") return false;
  throw ECamFileError(LinePrefix(lineNo) +
                      FormatMessageOr(884, u"the value of \"%s\" must be Y or N", {ShownInput(line)}));
}

// A header key's number: its one value read strictly (digits with at most
// one decimal point, as a listing and a condition write their numbers; no
// exponent, no comma), refused
// with the reason `why` gives where it is none or `fits` rejects it. The
// reasons name the form and the range.
template <class Fits, class Why>
double HeaderNumber(std::u16string_view value, Integer lineNo, Fits fits, Why why) {
  double v = 0;
  const std::string text = ToUtf8(String(value));
  // Written as a condition's numbers are: "5,5" or "1,000" is no number.
  if (!IsPlainTermNumber(value) || ReadFileNumber(text, std::numeric_limits<double>::max(), v, 64) != TNumberFault::None ||
      !fits(v))
    throw ECamFileError(LinePrefix(lineNo) + why());
  return v;
}

// The most a depth or a clearance of the header may be, in millimetres: a
// metre is beyond any lathe's cut or clearance, and every value within it
// stays an exact, small number in the planner's and the check's sums.
constexpr double kMostHeaderDistance = 1000;
// The largest line number: eight digits, more than any listing has lines.
constexpr double kMostSequenceNumber = 99999999;

// False when the line's first word is no header key.
bool ApplyHeaderKey(oPOSSetup& s, const String& line, Integer lineNo) {
  const std::u16string_view key = FirstWordOf(line);
  const std::vector<std::u16string_view> words = HeaderWords(line);
  const auto number = [&](double most, bool zero, Integer message, const char16_t* text) {
    RequireValues(words, 1, line, lineNo);
    return HeaderNumber(words[1], lineNo, [&](double v) { return (zero ? v >= 0 : v > 0) && v <= most; },
                        [&] { return FormatMessageOr(message, text, {ShownInput(line)}); });
  };
  if (SameText(key, u"NUMBER")) {
    s.Number = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"LETTER")) {
    RequireValues(words, 1, line, lineNo);
    // The control reads a line's number as its N word: "NN10" or "O10"
    // would be a line it cannot read, or a word of another meaning.
    if (words[1] != u"N" && words[1] != u"n")
      throw ECamFileError(LinePrefix(lineNo) +
                          FormatMessageOr(1082, u"the letter of the line numbers must be N, the word a control reads "
                                                u"as a line's number, in \"%s\"",
                                          {ShownInput(line)}));
    s.Letter = String(words[1]);
  } else if (SameText(key, u"SEQUENCE_N")) {
    RequireValues(words, 2, line, lineNo);
    // Line numbers are whole: "2.5" numbers no line.
    const auto whole = [&](std::u16string_view word) {
      return static_cast<Integer>(HeaderNumber(
          word, lineNo, [](double v) { return v >= 0 && v <= kMostSequenceNumber && v == std::trunc(v); }, [&] {
            return FormatMessageOr(885, u"the first line number and the step must be whole numbers from 0 up to "
                                        u"99999999, written as digits (such as 10 10), in \"%s\"",
                                   {ShownInput(line)});
          }));
    };
    const Integer start = whole(words[1]);
    const Integer step = whole(words[2]);
    s.SequenceStart = start;
    s.SequenceStep = step;
  } else if (SameText(key, u"FIRST#?")) {
    s.First = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"LAST#?")) {
    s.Last = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"INCREMENTAL?")) {
    s.Incremental = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"CTRINCREMENTAL?")) {
    s.CtrIncremental = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"SUPPLEMENTZERO?")) {
    s.SupplementZero = HeaderFlag(words, line, lineNo);
  } else if (SameText(key, u"DEFOCI")) {
    // An OCI run advances by this step; zero or less would never arrive.
    s.OCIStep = number(kMostHeaderDistance, false, 322,
                       u"the OCI step must be a positive number of millimetres up to 1000, written as digits with "
                       u"at most one decimal point (such as 0.5), in \"%s\"");
  } else if (SameText(key, u"THREADINFEED")) {
    // A flank at 90 degrees or more has no tangent a pass could follow.
    RequireValues(words, 1, line, lineNo);
    s.ThreadInfeed = HeaderNumber(words[1], lineNo, [](double v) { return v >= 0 && v < 90; }, [&] {
      return FormatMessageOr(323, u"the thread infeed angle must be 0 or more and below 90 degrees, written as digits "
                                  u"with at most one decimal point (such as 29.5), in \"%s\"",
                             {ShownInput(line)});
    });
  } else if (SameText(key, u"MAXDEPTH")) {
    // No feed could cut at all with a depth of nothing.
    s.MaxDepth = number(kMostHeaderDistance, false, 324,
                        u"the maximum depth of cut must be a positive number of millimetres up to 1000, "
                        u"written as digits with at most one decimal point (such as 2.5), in \"%s\"");
  } else if (SameText(key, u"FIXTURECLEARANCE")) {
    s.FixtureClearance = number(kMostHeaderDistance, true, 350,
                                u"the clearance the ways keep from the part, the material, the chuck and the "
                                u"tailstock must be a number of 0 or more, up to 1000 millimetres, written as digits "
                                u"with at most one decimal point (such as 2.5), in \"%s\"");
  } else if (SameText(key, u"TOOLCHANGECLEARANCE")) {
    // 0 lets the tool be changed anywhere it does not touch them.
    s.ToolChangeClearance = number(kMostHeaderDistance, true, 410,
                                   u"the tool-change clearance must be a number of 0 or more, up to 1000 millimetres, "
                                   u"written as digits with at most one decimal point (such as 2.5), in \"%s\"");
  } else {
    return false;
  }
  return true;
}

bool IsSkipped(const String& line) {
  if (line.empty() || line[0] == u';') return true;
  if (SameText(line, u"ENDPOSTPROCESOR")) return true;
  return SameText(FirstWordOf(line), u"NAME");
}

}  // namespace

void InitPosSetup(oPOSSetup& setup) { setup = oPOSSetup(); }

TWayLine WayLineOf(const String& line) {
  // Stored upper-cased; a line a test or a caller gives may not be.
  if (line.size() > 8 && line[0] == u'<' && SameText(line.substr(0, 8), u"<WAYTO> ")) return TWayLine::To;
  if (line.size() != 9 && line.size() != 10) return TWayLine::None;
  if (SameText(line, u"<WAYHOME>")) return TWayLine::Home;
  if (SameText(line, u"<APPROACH>")) return TWayLine::Approach;
  return TWayLine::None;
}

void AddVariableFormat(const String& line) { AddVariableFormatTo(CamData.Variables, line, 0); }

void ParsePosMacro(const TPosLines& lines) {
  TBlockLines block;
  for (const String& line : lines) block.Add(line);
  ParsePosMacroTo(CamData.Macros, block, nullptr, nullptr);
  CompileMacroTemplates();
}

void LoadPostProcessorFile(const String& path) {
  CamData.PosLines.emplace();
  CamData.Variables.clear();
  CamData.Macros.clear();
  CamData.PosWarnings.clear();
  CamData.PosErrors.clear();
  CamData.PosFileName = CamFileName(path);
  std::vector<String> lines = ReadCamTextFile(path, &CamData.PosLinesNotUtf8);
  // The variables a definition declares, counted as the parse will find
  // them (the lines of its variable blocks): far more than any control has
  // words is damage.
  size_t variables = 0;
  bool inVar = false;
  for (const String& line : lines) {
    if (SameText(line, u"BEGINVAR")) {
      inVar = true;
    } else if (SameText(line, u"END") || SameText(line, u"BEGINMACRO")) {
      inVar = false;
    } else if (inVar && !IsSkipped(line) && ++variables > MaxPosVariables) {
      throw EInOutError(FormatMessageOr(907, u"Cannot read \"%s\": it declares more than the %d variables a "
                                             u"post-processor can have",
                                        {path, static_cast<Integer>(MaxPosVariables)}));
    }
  }
  *CamData.PosLines = std::move(lines);
}

void ParsePostProcessor() {
  if (!CamData.PosLines) return;
  InitPosSetup(CamData.Setup);
  CamData.PosWarnings.clear();
  CamData.PosErrors.clear();

  TPosParse p;
  // Where each header key, variable and macro was first given: a second
  // one is refused naming it, never taken in place of the first or beside it.
  TFirstGiven keys, variables, macros;
  bool inVar = false, inMacro = false;
  TBlockLines block;
  std::vector<Integer> blockLines;
  Integer blockStart = 0;
  const std::vector<String>& lines = *CamData.PosLines;
  const String notText = TextFileError(CamData.PosFileName, lines);
  if (!notText.empty()) {
    CamData.PosErrors.push_back(notText);
    return;
  }
  // A line damaged so is refused by its line, before a macro writes it.
  p.Errors = NotUtf8LineErrors(CamData.PosFileName, CamData.PosLinesNotUtf8, 20);
  try {
    for (size_t n = 0; n < lines.size(); ++n) {
      const String& line = lines[n];
      const Integer lineNo = static_cast<Integer>(n + 1);
      // A macro's lines are told so with their macro, each its one fault.
      if (!inMacro && !line.empty() && line[0] != u';')
        if (const String fault = InvisibleCharacterFault(line); !fault.empty()) {
          AddError(&p.Errors, lineNo, fault);
          continue;
        }
      // The definition's name, as its other header keys, is given once.
      if (!inVar && !inMacro && SameText(FirstWordOf(line), u"NAME"))
        if (const Integer first = keys.Give(u"NAME", lineNo))
          AddError(&p.Errors, lineNo,
                   FormatMessageOr(949, u"\"%s\" is given a second time: line %d gives it already",
                                   {ShownInput(String(FirstWordOf(line))), first}));
      if (IsSkipped(line)) continue;
      if (SameText(line, u"END")) {
        if (inVar) {
          inVar = false;
        } else if (inMacro) {
          if (const Integer first = block.empty() ? 0 : macros.Give(block[0], blockLines[0]))
            AddError(&p.Errors, blockLines[0],
                     FormatMessageOr(951, u"the macro \"%s\" is defined a second time: line %d defines it already",
                                     {ShownInput(block[0]), first}));
          ParsePosMacroTo(p.Macros, block, &blockLines, &p.Warnings, &p.Errors, &p.NumberTerms);
          block.Clear();
          blockLines.clear();
          inMacro = false;
        } else {
          AddError(&p.Errors, lineNo, MessageOr(1084, u"\"End\" outside every block (BeginVar or BeginMacro)"));
        }
      } else if (inVar && (SameText(line, u"BEGINMACRO") || SameText(line, u"BEGINVAR"))) {
        // The variable block lost its "End": said of the block, and the
        // block begun here is read as what it is. Read on as formats, its
        // lines would each be refused as a number out of range.
        AddError(&p.Errors, lineNo,
                 FormatMessageOr(325, u"\"%s\" inside the block begun at line %d: its \"End\" is missing",
                                 {ShownInput(line), blockStart}));
        inVar = SameText(line, u"BEGINVAR");
        inMacro = !inVar;
        blockStart = lineNo;
      } else if (inVar) {
        const String fault = VariableFormatFault(line);
        if (!fault.empty()) AddError(&p.Errors, lineNo, fault);
        const size_t gt = line.find(u'>');
        if (const Integer first = fault.empty() ? variables.Give(std::u16string_view(line).substr(0, gt), lineNo) : 0)
          AddError(&p.Errors, lineNo,
                   FormatMessageOr(950, u"the variable \"%s\" is declared a second time: line %d declares it already",
                                   {ShownInput(line.substr(0, gt)), first}));
        // A line without the '>' of a format is told as such and declares
        // nothing: read as one, its digits would make a number of their own.
        if (gt != String::npos) AddVariableFormatTo(p.Variables, line, lineNo);
      } else if (inMacro) {
        if (SameText(line, u"BEGINMACRO") || SameText(line, u"BEGINVAR"))
          AddError(&p.Errors, lineNo,
                   FormatMessageOr(325, u"\"%s\" inside the block begun at line %d: its \"End\" is missing",
                          {ShownInput(line), blockStart}));
        block.Add(line);
        blockLines.push_back(lineNo);
      } else if (SameText(line, u"BEGINVAR")) {
        inVar = true;
        blockStart = lineNo;
      } else if (SameText(line, u"BEGINMACRO")) {
        inMacro = true;
        blockStart = lineNo;
      } else {
        // Read into a copy: a key given twice keeps its first value.
        oPOSSetup read = p.Setup;
        if (!ApplyHeaderKey(read, line, lineNo))
          AddError(&p.Errors, lineNo,
                   FormatMessageOr(326, u"\"%s\" is no keyword of the definition file", {ShownInput(line)}));
        else if (const Integer first = keys.Give(FirstWordOf(line), lineNo))
          AddError(&p.Errors, lineNo,
                   FormatMessageOr(949, u"\"%s\" is given a second time: line %d gives it already",
                                   {ShownInput(String(FirstWordOf(line))), first}));
        else
          p.Setup = read;
      }
    }
  } catch (const ECamFileError&) {
    // Nothing half-way: the tables stay as the load left them, empty.
    CamData.Variables.clear();
    CamData.Macros.clear();
    throw;
  }
  // Said once, as the error it is: the file compiles nothing until mended.
  if (inMacro) AddError(&p.Errors, blockStart, MessageOr(327, u"the macro block opened here has no \"End\""));
  if (inVar) AddError(&p.Errors, blockStart, MessageOr(328, u"the variable block has no \"End\""));
  // An empty file is no definition either: said at load, not only when a
  // compilation misses its first macro.
  if (p.Macros.empty())
    p.Errors.push_back(CamData.PosFileName + u": " +
                       (lines.empty() ? MessageOr(783, u"the file is empty")
                                      : MessageOr(784, u"the file defines no macro")));
  CheckWayFormats(p.Macros, p.Errors);
  CheckNumberTerms(p, CamData.Variables);

  CamData.Setup = p.Setup;
  // Formats declared before this parse (AddVariableFormat) stay in front.
  CamData.Variables.insert(CamData.Variables.end(), std::make_move_iterator(p.Variables.begin()),
                           std::make_move_iterator(p.Variables.end()));
  CamData.Macros.insert(CamData.Macros.end(), std::make_move_iterator(p.Macros.begin()),
                        std::make_move_iterator(p.Macros.end()));
  CamData.PosWarnings = std::move(p.Warnings);
  CamData.PosErrors = std::move(p.Errors);
  CompileMacroTemplates();
}

namespace {

// Nothing of any post-processor: the state a failed load leaves, so that
// nothing compiles with what was loaded before.
void ForgetPostProcessor() {
  CamData.ItmLines.clear();
  CamData.Catalogue.clear();
  CamData.Breaks.clear();
  CamData.ItemLines.clear();
  CamData.ItmLinesNotUtf8.clear();
  CamData.PosLines.emplace();
  CamData.PosLinesNotUtf8.clear();
  InitPosSetup(CamData.Setup);
  CamData.Variables.clear();
  CamData.Macros.clear();
  CamData.PosWarnings.clear();
  CamData.PosErrors.clear();
  CamData.ItmErrors.clear();
}

// The catalogue's macros the definition file does not define, as one error
// naming them (a definition file cut short loses its last macros silently).
void CheckCatalogueMacros() {
  if (CamData.Macros.empty()) return;  // already said: the file defines no macro
  std::vector<String> missing;
  for (const oITMItem& item : CamData.Catalogue) {
    // Looked up as the generator looks it up.
    const String& name = item.Name;
    if (Trim(name).empty() || FindPosMacro(name) >= 0) continue;
    bool listed = false;
    for (const String& m : missing) listed = listed || SameText(m, name);
    if (!listed) missing.push_back(name);
  }
  if (missing.empty()) return;
  constexpr size_t kNamed = 12;
  String names;
  for (size_t i = 0; i < missing.size() && i < kNamed; ++i) names += (i ? u", " : u"") + ShownInput(missing[i]);
  if (missing.size() > kNamed)
    names = FormatMessageOr(785, u"%s and %d more", {names, static_cast<Integer>(missing.size() - kNamed)});
  const String said = missing.size() == 1
                          ? FormatMessageOr(786, u"the catalogue %s names a macro this file does not define: %s",
                                            {CamData.ItmFileName, names})
                          : FormatMessageOr(787, u"the catalogue %s names macros this file does not define: %s",
                                            {CamData.ItmFileName, names});
  CamData.PosErrors.push_back(CamData.PosFileName + u": " + said);
}

}  // namespace

void LoadPostProcessor(const String& itmPath, const String& posPath) {
  const String itmName = CamFileName(itmPath), posName = CamFileName(posPath);
  String file = itmName;
  try {
    LoadItmFile(itmPath);
    ParseItmFile(CamData.Catalogue);
    // A catalogue that gives no item at all (it holds no text, nothing, or
    // is missing) is one that cannot be read: nothing of the post-processor
    // loads, so no macro of its definition file is left to be run.
    if (CamData.Catalogue.empty() && !CamData.ItmErrors.empty()) {
      std::vector<String> errors = std::move(CamData.ItmErrors);
      ForgetPostProcessor();
      CamData.ItmFileName = itmName;
      CamData.PosFileName = posName;
      CamData.ItmErrors = std::move(errors);
      return;
    }
    file = posName;
    LoadPostProcessorFile(posPath);
    ParsePostProcessor();
  } catch (const Exception& e) {
    ForgetPostProcessor();
    CamData.ItmFileName = itmName;
    CamData.PosFileName = posName;
    const String& message = e.Message();
    const bool named = message.find(file) != String::npos;
    (file == itmName ? CamData.ItmErrors : CamData.PosErrors).push_back(named ? message : file + u": " + message);
    return;
  }
  if (CamData.ItmErrors.empty()) CheckCatalogueMacros();
}
