#include "cam/ItmCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "cam/CamData.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "core/Units.h"

String NumberText(Extended x) {
  String t = FloatToText(250, static_cast<double>(x));
  if (t.size() >= 2 && t.compare(t.size() - 2, 2, u".0") == 0) t.resize(t.size() - 2);
  return t;
}

String SignificantText(Extended x, int digits) {
  const double v = static_cast<double>(x);
  if (v == 0 || !std::isfinite(v)) return FloatToText(250, v);
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(v))));
  // A number too large for the digits keeps its whole part.
  const int decimals = std::clamp(digits - 1 - exponent, 0, 60);
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string t(buf);
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t += '0';
  }
  return FromUtf8(t);
}

namespace {

bool IsWhole(Extended x) { return std::isfinite(static_cast<double>(x)) && x == std::floor(x); }

// The file line of each entry of CamData.ItemLines, for error messages.
std::vector<Integer> ItemLineNumbers;

using TextView = std::u16string_view;
constexpr size_t kNone = TextView::npos;

// A line without the blanks and control characters around it, in place.
TextView Trimmed(TextView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return s.substr(b, e - b);
}

// The words of a trimmed line: the first runs to its first blank (the whole
// line without one), the rest follows that blank (the whole line without one).
TextView FirstWord(TextView trimmed) { return trimmed.substr(0, trimmed.find(u' ')); }
TextView AfterFirstBlank(TextView trimmed) {
  const size_t q = trimmed.find(u' ');
  return q == kNone ? trimmed : trimmed.substr(q + 1);
}

bool Is(TextView line, const char16_t* keyword) { return SameText(line, keyword); }

bool IsComment(TextView trimmed) { return trimmed.empty() || trimmed[0] == u';'; }

// Position of the first c in s, 1-based; 0 when none.
Integer PosOf(Char c, TextView s) {
  size_t p = s.find(c);
  return p == kNone ? 0 : static_cast<Integer>(p + 1);
}

// Copy() of a text in place: `count` characters from the 1-based `index`,
// as many as there are.
TextView CopyOf(TextView s, Integer index, Integer count) {
  if (index < 1) index = 1;
  if (count <= 0 || index > static_cast<Integer>(s.size())) return TextView();
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

// Fills items[index]; parameterLines receives the file line of each CLine entry.
void FillItem(oITMItems& items, Integer index, std::vector<Integer>* parameterLines) {
  oITMItem& item = items[index];
  const std::vector<String>& lines = CamData.ItemLines;
  const bool numbered = ItemLineNumbers.size() == lines.size();
  bool inHelp = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextView line = Trimmed(lines[i]);
    if (Is(line, u"EndHelp")) {
      inHelp = false;
      continue;
    }
    if (inHelp) {
      item.Help.emplace_back(line);
      continue;
    }
    if (IsComment(line)) continue;
    const TextView word = FirstWord(line);
    if (SameText(word, u"CAPTION")) {
      item.Caption = AfterFirstBlank(line);
    } else if (SameText(word, u"MACRO") || SameText(word, u"MAKRO")) {
      item.Name = AfterFirstBlank(line);
    } else if (Is(line, u"Help")) {
      inHelp = true;
    } else if (line[0] == u'#') {
      item.CLine.emplace_back(line);
      if (parameterLines) parameterLines->push_back(numbered ? ItemLineNumbers[i] : 0);
    }
  }
}

void ItmError(Integer lineNo, const String& what) {
  CamData.ItmErrors.push_back(CamLineError(CamData.ItmFileName, lineNo, what));
}

TParamUnit UnitOf(TextView line) {
  const size_t at = line.find(u'@');
  if (at == kNone) return puUnknown;
  size_t from = line.find(u'>', at);
  if (from == kNone) from = at;
  const size_t q = line.find(u'?', from);
  const size_t amp = line.find(u'&', from);
  if (amp != kNone && (q == kNone || amp < q)) {
    from = line.find(u')', amp);
    if (from == kNone) return puUnknown;
  }
  const size_t open = line.find(u'[', from);
  if (open == kNone || (q != kNone && open > q)) return puUnknown;
  if (!Trimmed(line.substr(from + 1, open - from - 1)).empty()) return puUnknown;
  const size_t close = line.find(u']', open);
  if (close == kNone) return puUnknown;
  const TextView word = Trimmed(line.substr(open + 1, close - open - 1));
  if (SameText(word, u"LENGTH")) return puLength;
  if (SameText(word, u"DIAMETER")) return puDiameter;
  if (SameText(word, u"FEED")) return puFeed;
  if (SameText(word, u"NONE")) return puNone;
  return puUnknown;
}

// What is wrong with a parameter line "#Caption@<Name>&MT(>min<max)?default";
// empty when it is well formed.
String ParameterLineFault(TextView line) {
  const size_t at = line.find(u'@');
  if (at == kNone) return MessageOr(329, u"the parameter line has no '@' after its caption");
  if (Trimmed(line.substr(1, at - 1)).empty()) return MessageOr(330, u"the parameter line has no caption");
  const size_t lt = line.find(u'<', at), gt = line.find(u'>', at);
  if (lt == kNone || !Trimmed(line.substr(at + 1, lt - at - 1)).empty() || gt == kNone || gt < lt ||
      Trimmed(line.substr(lt + 1, gt - lt - 1)).empty())
    return MessageOr(331, u"the parameter line names no variable as @<Name>");
  TextView rest = Trimmed(line.substr(gt + 1));
  if (!rest.empty() && rest[0] == u'&') {
    // &MT(>min<max)
    auto notType = [] { return MessageOr(332, u"the type part is not &MT(>min<max)"); };
    if (rest.size() < 4 || rest[3] != u'(') return notType();
    // The flags are letters the reader compares as written: "&yN" or "&QQ"
    // would read as an optional real, a mandatory whole number lost without
    // a word.
    if ((rest[1] != u'Y' && rest[1] != u'N') || (rest[2] != u'N' && rest[2] != u'R'))
      return FormatMessageOr(1080, u"the flags \"%s\" of the type part are not M (Y: a value is required, N: none "
                                   u"is) and T (N: a whole number, R: a real)",
                             {ShownInput(String(rest.substr(1, 2)))});
    const size_t close = rest.find(u')');
    const TextView limits = close == kNone ? TextView() : rest.substr(4, close - 4);
    const size_t l = limits.find(u'<');
    if (close == kNone || limits.empty() || limits[0] != u'>' || l == kNone) return notType();
    const TextView lo = limits.substr(1, l - 1), hi = limits.substr(l + 1);
    if (!IsPlainNumber(lo) || !IsPlainNumber(hi))
      return FormatMessageOr(333, u"the limits \"%s\" are not two numbers", {ShownInput(String(limits))});
    if (TextSpanToFloat(lo) > TextSpanToFloat(hi))
      return FormatMessageOr(334, u"the lower limit %s lies above the upper one %s",
                    {String(Trimmed(lo)), String(Trimmed(hi))});
    rest = Trimmed(rest.substr(close + 1));
  }
  if (!rest.empty() && rest[0] == u'[') {
    // [unit]
    const size_t close = rest.find(u']');
    if (close == kNone) return FormatMessageOr(335, u"the unit \"%s\" has no ']'", {ShownInput(String(rest))});
    if (UnitOf(String(u"#x@") + String(rest)) == puUnknown)
      return FormatMessageOr(336, u"the unit \"%s\" is none of [length], [diameter], [feed], [none]",
                    {ShownInput(String(rest.substr(0, close + 1)))});
    rest = Trimmed(rest.substr(close + 1));
  }
  if (rest.empty()) return String();
  if (rest[0] != u'?')
    return FormatMessageOr(337, u"\"%s\" stands where the default (?value) belongs", {ShownInput(String(rest))});
  const TextView def = rest.substr(1);
  if (!Trimmed(def).empty() && !IsPlainNumber(def))
    return FormatMessageOr(338, u"the default \"%s\" is not a number", {ShownInput(String(def))});
  return String();
}

// A line that gives what an earlier line of the item gave already: the
// later one would be taken without a word in place of the first, or
// beside it.
void GivenTwice(Integer lineNo, TextView what, Integer first) {
  ItmError(lineNo, FormatMessageOr(949, u"\"%s\" is given a second time: line %d gives it already",
                                   {ShownInput(String(what)), first}));
}

// Checks the collected lines of one item; the line of its caption, 0
// where it has none.
Integer CheckItemLines(const std::vector<String>& lines, const std::vector<Integer>& numbers, Integer startLine) {
  const bool numbered = numbers.size() == lines.size();
  bool inHelp = false, caption = false, macro = false;
  Integer captionLine = 0, macroLine = 0;
  // The variables of the parameters so far (compared as they are looked
  // up), with their lines: two parameters of one variable would publish one
  // value over the other.
  TFirstGiven variables;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextView line = Trimmed(lines[i]);
    const Integer n = numbered ? numbers[i] : 0;
    if (Is(line, u"EndHelp")) {
      if (!inHelp) ItmError(n, MessageOr(339, u"\"EndHelp\" without \"Help\""));
      inHelp = false;
      continue;
    }
    if (inHelp || IsComment(line)) continue;
    const TextView word = FirstWord(line);
    if (SameText(word, u"CAPTION")) {
      if (captionLine) GivenTwice(n, word, captionLine);
      captionLine = n;
      caption = !Trimmed(AfterFirstBlank(line)).empty() && line.find(u' ') != kNone;
    } else if (SameText(word, u"MACRO") || SameText(word, u"MAKRO")) {
      if (macroLine) GivenTwice(n, word, macroLine);
      macroLine = n;
      macro = line.find(u' ') != kNone && !Trimmed(AfterFirstBlank(line)).empty();
    } else if (Is(line, u"Help")) {
      inHelp = true;
    } else if (line[0] == u'#') {
      const String fault = ParameterLineFault(line);
      if (!fault.empty()) {
        ItmError(n, fault + u": \"" + ShownInput(String(line)) + u"\"");
        continue;
      }
      // The variable: between the '<' and '>' behind the '@'.
      const size_t at = line.find(u'@'), lt = line.find(u'<', at), gt = line.find(u'>', at);
      const TextView name = Trimmed(line.substr(lt + 1, gt - lt - 1));
      if (const Integer first = variables.Give(name, n)) GivenTwice(n, u"<" + String(name) + u">", first);
    } else if (Is(line, u"BeginItem")) {
      ItmError(n, FormatMessageOr(325, u"\"%s\" inside the block begun at line %d: its \"End\" is missing",
                         {ShownInput(String(line)), startLine}));
    } else {
      ItmError(n, FormatMessageOr(340, u"\"%s\" is no line of an item (Caption, Macro, Help or #parameter)",
                         {ShownInput(String(line))}));
    }
  }
  if (inHelp) ItmError(startLine, MessageOr(341, u"the help text of this item has no \"EndHelp\""));
  if (!caption) ItmError(startLine, MessageOr(342, u"the item begun here has no caption"));
  if (!macro) ItmError(startLine, MessageOr(343, u"the item begun here names no macro"));
  return caption ? captionLine : 0;
}

void ParseCLineAt(oCLines& lines, const String& text, Integer lineNo) {
  const TextView line = text;
  if (line.empty() || line[0] != u'#') return;
  const Integer at = PosOf(u'@', line);
  if (at == 0) return;
  oCLine c;
  c.Caption = Trimmed(CopyOf(line, 2, at - 2));
  const Integer lt = PosOf(u'<', line);
  const Integer gt = PosOf(u'>', line);
  if (lt > gt) return;
  c.Name = Trimmed(CopyOf(line, lt + 1, gt - lt - 1));

  TextView rest;
  const Integer length = static_cast<Integer>(line.size());
  const Integer amp = PosOf(u'&', line);
  if (amp > 0) {
    // '&', M, T, '(' and then ">min<max)?default".
    c.MustBe = CopyOf(line, amp + 1, 1) == u"Y";
    c.NumberType = CopyOf(line, amp + 2, 1);
    rest = CopyOf(line, amp + 4, length);
    const Integer rgt = PosOf(u'>', rest);
    const Integer rlt = PosOf(u'<', rest);
    const Integer rpar = PosOf(u')', rest);
    c.Min = TextSpanToFloat(CopyOf(rest, rgt + 1, rlt - rgt - 1));
    c.Max = TextSpanToFloat(CopyOf(rest, rlt + 1, rpar - rlt - 1));
  } else {
    const Integer q = PosOf(u'?', line);
    rest = q > 0 ? CopyOf(line, q, length) : line;
  }
  const Integer restLength = static_cast<Integer>(rest.size());
  c.IsEmpty = restLength == 1;
  const Integer q = PosOf(u'?', rest);
  c.Value = TextSpanToFloat(q > 0 ? CopyOf(rest, q + 1, restLength) : rest);

  // ValueLongint holds the rounded value: a default beyond its range (or a
  // limit that is no finite number) cannot be carried.
  const Extended lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  if (!std::isfinite(static_cast<double>(c.Value)) || std::nearbyint(c.Value) < lo || std::nearbyint(c.Value) > hi ||
      !std::isfinite(static_cast<double>(c.Min)) || !std::isfinite(static_cast<double>(c.Max)))
    throw ECamFileError((lineNo > 0 ? FormatMessageOr(311, u"Line %d:", {lineNo}) + u" " : String()) +
                        FormatMessageOr(344, u"the parameter value or a limit is out of range in \"%s\"",
                               {ShownInput(text)}));
  c.ValueLongint = static_cast<Integer>(Round(c.Value));
  c.Unit = UnitOf(line);
  if (c.Unit == puUnknown && c.NumberType == u"N") c.Unit = puNone;
  if (c.NumberType == u"N") {
    c.ValueStr = IntToStr(Round(c.Value));
  } else {
    c.ValueStr = FloatToText(250, static_cast<double>(c.Value));
    if (c.ValueStr.size() >= 2 && c.ValueStr.compare(c.ValueStr.size() - 2, 2, u".0") == 0)
      c.ValueStr.resize(c.ValueStr.size() - 2);
  }
  lines.push_back(std::move(c));
}

}  // namespace

void LoadItmFile(const String& path) {
  // Everything of the catalogue before goes first: a file that cannot be
  // read must not leave the last one's macros behind under the new name.
  CamData.ItmLines.clear();
  CamData.ItmLinesNotUtf8.clear();
  CamData.Catalogue.clear();
  CamData.ItmFileName = CamFileName(path);
  CamData.ItmErrors.clear();
  CamData.Breaks.clear();
  CamData.ItemLines.clear();
  ItemLineNumbers.clear();
  CamData.ItmLines = ReadCamTextFile(path, &CamData.ItmLinesNotUtf8);
}

void AddItmItem(oITMItems& items) {
  oITMItem item;
  item.CL.resize(1);
  items.push_back(std::move(item));
}

void ParseItmItem(oITMItems& items, Integer index) { FillItem(items, index, nullptr); }

void ParseCLine(oCLines& lines, const String& line) { ParseCLineAt(lines, line, 0); }

void ParseItmFile(oITMItems& items) {
  items.clear();
  CamData.Breaks.clear();
  CamData.ItmErrors.clear();
  // A program or a picture chosen by mistake is one error, not one for
  // every garbled line.
  const String notText = TextFileError(CamData.ItmFileName, CamData.ItmLines);
  if (!notText.empty()) {
    CamData.ItmErrors.push_back(notText);
    return;
  }
  // A line damaged so is refused by its line; the others read as written.
  CamData.ItmErrors = NotUtf8LineErrors(CamData.ItmFileName, CamData.ItmLinesNotUtf8, 20);
  oITMItems built;
  // The line of each caption: an item given twice would hide the second
  // (lookups find the first, by the caption as written), so it is refused
  // naming the first. Captions that differ only in letter case are one to
  // the user, who could not tell which of the two a program was made of.
  std::unordered_map<String, Integer> captionLines;
  std::vector<String> breaks;
  bool inBreaks = false, inItem = false;
  Integer itemStart = 0, breaksStart = 0;
  try {
    for (size_t n = 0; n < CamData.ItmLines.size(); ++n) {
      const TextView line = Trimmed(CamData.ItmLines[n]);
      const Integer lineNo = static_cast<Integer>(n + 1);
      if (!IsComment(line)) {
        if (Is(line, u"End")) {
          Integer captionLine = 0;
          if (inItem)
            captionLine = CheckItemLines(CamData.ItemLines, ItemLineNumbers, itemStart);
          else
            ItmError(lineNo, MessageOr(345, u"\"End\" outside an item"));
          // Also outside an item: the lines of the last item are still there.
          AddItmItem(built);
          const Integer index = static_cast<Integer>(built.size() - 1);
          std::vector<Integer> parameterLines;
          FillItem(built, index, &parameterLines);
          oITMItem& item = built[index];
          item.CL.clear();
          item.CL.reserve(item.CLine.size());
          for (size_t j = 0; j < item.CLine.size(); ++j)
            ParseCLineAt(item.CL, item.CLine[j], j < parameterLines.size() ? parameterLines[j] : 0);
          if (captionLine) {
            const auto [first, added] = captionLines.try_emplace(UpperCase(item.Caption), captionLine);
            if (!added)
              ItmError(captionLine, FormatMessageOr(952, u"the item \"%s\" is given a second time: line %d gives it "
                                                         u"already",
                                                    {ShownInput(item.Caption), first->second}));
          }
          inItem = false;
        } else if (Is(line, u"EndBreaks")) {
          inBreaks = false;
        } else if (inBreaks) {
          bool digits = true;
          for (Char c : line) digits = digits && c >= u'0' && c <= u'9';
          if (!digits || line.size() > 9)
            ItmError(lineNo,
                     FormatMessageOr(346, u"the separator position \"%s\" is not a whole number", {ShownInput(String(line))}));
          breaks.emplace_back(line);
        } else if (inItem) {
          CamData.ItemLines.emplace_back(line);
          ItemLineNumbers.push_back(lineNo);
        } else if (Is(line, u"BeginItem")) {
          inItem = true;
          itemStart = lineNo;
          CamData.ItemLines.clear();
          ItemLineNumbers.clear();
        } else if (!Is(line, u"BeginBreaks")) {
          ItmError(lineNo, FormatMessageOr(347, u"\"%s\" stands outside every item", {ShownInput(String(line))}));
        }
      }
      if (Is(line, u"BeginBreaks")) {
        inBreaks = true;
        breaksStart = lineNo;
        breaks.clear();
      }
    }
  } catch (const ECamFileError&) {
    CamData.ItemLines.clear();
    ItemLineNumbers.clear();
    throw;
  }
  if (inItem) ItmError(itemStart, MessageOr(348, u"the item begun here has no \"End\""));
  if (inBreaks) ItmError(breaksStart, MessageOr(349, u"the separator list begun here has no \"EndBreaks\""));
  if (built.empty() && CamData.ItmErrors.empty())
    CamData.ItmErrors.push_back(CamData.ItmFileName + u": " + MessageOr(793, u"the catalogue holds no item"));
  items = std::move(built);
  CamData.Breaks = std::move(breaks);
}

Integer FindItmItem(const oITMItems& items, const String& caption) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Caption == caption) return static_cast<Integer>(i);
  return -1;
}

Integer FindItmItemAt(const oITMItems& items, Integer position, const String& caption) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Caption == caption && (items[i].Primary_Index == -1 || items[i].Primary_Index == position))
      return static_cast<Integer>(i);
  return -1;
}

Integer FindCLine(const oCLines& lines, const String& caption) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].Caption == caption) return static_cast<Integer>(i);
  return -1;
}


String ParameterRangeText(const oCLine& p) {
  if (p.Min == 0 && p.Max == 0) return String();
  return NumberText(p.Min) + u".." + NumberText(p.Max);
}

namespace {

// A limit as the range text shows it may lie a little inside the limit
// itself (a converted limit has more decimals than are shown): a value
// typed as shown is inside.
bool OutsideRange(const oCLine& p, Extended v) {
  const Extended shownMin = TextToFloat(NumberText(p.Min)), shownMax = TextToFloat(NumberText(p.Max));
  return v < std::min(p.Min, shownMin) || v > std::max(p.Max, shownMax);
}

}  // namespace

String ParameterFault(const oCLine& p) {
  if (p.IsEmpty) return p.MustBe ? MessageOr(731, u"a value is required") : String();
  if (!std::isfinite(static_cast<double>(p.Value))) return MessageOr(732, u"the value is no number");
  if (p.NumberType == u"N" && !IsWhole(p.Value))
    return FormatMessageOr(733, u"%s is not a whole number", {NumberText(p.Value)});
  const String range = ParameterRangeText(p);
  if (!range.empty() && OutsideRange(p, p.Value))
    return FormatMessageOr(734, u"%s is outside %s", {NumberText(p.Value), range});
  return String();
}

String ParameterTextFault(const oCLine& p, const String& text, Extended& value) {
  value = 0;
  const String range = ParameterRangeText(p);
  const String allowed = range.empty() ? String() : u" (" + range + u")";
  String t = Trim(text);
  if (t.empty()) return p.MustBe ? MessageOr(731, u"a value is required") + allowed : String();
  const String shown = ShownInput(t, 20);
  if (t.find(u'.') == String::npos)
    for (Char& ch : t)
      if (ch == u',') ch = u'.';
  double v = 0;
  if (!PlainTextToFloat(ToUtf8(t), v)) return FormatMessageOr(735, u"\"%s\" is not a number", {shown}) + allowed;
  // An integer parameter would be cut to its whole part by the listing.
  if (p.NumberType == u"N" && !IsWhole(v))
    return FormatMessageOr(733, u"%s is not a whole number", {shown}) + allowed;
  if (!range.empty() && OutsideRange(p, v)) return FormatMessageOr(734, u"%s is outside %s", {shown, range});
  value = v;
  return String();
}

TParamUnit ParameterLineUnit(const String& line) { return UnitOf(line); }

void AssignParameterUnits(oITMItem& item) {
  oCLines lines;
  for (const String& line : item.CLine) ParseCLine(lines, line);
  for (oCLine& p : item.CL) {
    p.Unit = p.NumberType == u"N" ? puNone : puUnknown;
    for (const oCLine& c : lines)
      if (c.Name == p.Name && c.Caption == p.Caption) {
        p.Unit = c.Unit;
        break;
      }
  }
}

void ConvertParameterUnits(oITMItems& items, bool fromInch, bool toInch) {
  if (fromInch == toInch) return;
  // Each result is held as typing its digits gives it. Inches take 15
  // significant digits (a quotient by 25.4 does not end; 15 are what a
  // double carries), millimetres 12: a product by 25.4 ends within three
  // digits more than the inches typed, so 12 take only the binary noise
  // away. Millimetres there and back so read as typed, and so do inches.
  auto conv = [toInch](Extended& x) {
    if (x == 0 || !std::isfinite(static_cast<double>(x))) return;
    const Extended y = toInch ? x / MillimetresPerInch : x * MillimetresPerInch;
    double typed = 0;
    const bool plain = std::fabs(y) > 1e-20L && std::fabs(y) < 1e20L;
    x = plain && PlainTextToFloat(ToUtf8(SignificantText(y, toInch ? 15 : 12)), typed) ? Extended(typed) : y;
  };
  for (oITMItem& item : items)
    for (oCLine& p : item.CL) {
      if (p.Unit == puNone) continue;
      if (p.Unit == puUnknown) {
        // Only a real value can be a length; an empty one has nothing to
        // keep. The value stays in the unit it was typed in, which is the
        // other unit while it is marked: back there, it is right again.
        if (p.NumberType != u"N" && !p.IsEmpty) p.Unconverted = !p.Unconverted;
        continue;
      }
      conv(p.Min);
      conv(p.Max);
      if (p.IsEmpty) continue;
      conv(p.Value);
      p.ValueLongint = static_cast<Integer>(Round(p.Value));
      p.ValueStr = NumberText(p.Value);
    }
}

std::vector<String> UnconvertedParameters(const oITMItems& items) {
  std::vector<String> names;
  for (const oITMItem& item : items)
    for (const oCLine& p : item.CL)
      if (p.Unconverted) names.push_back(FormatMessageOr(794, u"%s of %s", {p.Caption, item.Caption}));
  return names;
}
