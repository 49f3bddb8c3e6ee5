// The drawing file: the drawing part ("[Common]", "ver=rel10UNDO", the stock,
// the shown layers, "[RAWdata]" and the ten layer contours, one value a line)
// followed by the user-program sections, which every save carries over. The
// old ini-style drawings of version "05beta" are read as well.
//
// A file is read whole into a separate image of the drawing and taken over
// only when every value read well; a save builds the whole file first and
// replaces the old one in one step.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <map>
#include <unordered_map>

#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawFile.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileFile.h"

namespace {

const String VersionLine = u"ver=rel10UNDO";
const String OldVersionLine = u"ver=05beta";

[[noreturn]] void Malformed(const String& file, const String& why) {
  throw EDrawingFileError(FormatMessageOr(272, u"The drawing file \"%s\" cannot be read: %s", {file, why}));
}

String MagnitudeText() { return FloatToText(0, static_cast<double>(MaxDrawingMagnitude)); }

String StableNumberText(double v);

// Why a stock cannot be a drawing's, or an empty text: the height and the
// length are sizes above 0 and the face gap is never below 0. A size must
// stay above 0 in the ten decimals it is written with, or the file saved
// from it would never open again (1e-11 writes as "0.0").
String StockFault(const oWHCad& stock, Extended gap) {
  const auto writtenAboveZero = [](Extended v) {
    return v > 0 && TextToFloat(StableNumberText(static_cast<double>(v))) > 0;
  };
  if (!writtenAboveZero(stock.height) || !writtenAboveZero(stock.width))
    return Format(u"the stock has no size (height %s, length %s); both must be above 0",
                  {FloatToText(250, static_cast<double>(stock.height)), FloatToText(250, static_cast<double>(stock.width))});
  if (gap < 0) return Format(u"the face gap %s lies below 0", {FloatToText(250, static_cast<double>(gap))});
  return String();
}

// A number line: one number and nothing else (see IsNumberText; "2x5" or
// "1e308" is damage, not 25 or 1308), and no larger than any drawing value
// may be. FloatToText writes a value that is no number as "Nan", "+Inf" or
// "-Inf", other programs as "1.#QNAN" or "INF": none of them passes. The
// answer is an empty text for a sound line, else why it is not.
String ReadNumberText(std::string_view text, Extended& value) {
  double v = 0;
  const TNumberFault fault = ReadFileNumber(text, static_cast<double>(MaxDrawingMagnitude), v, MaxDrawingNumberLine);
  if (fault == TNumberFault::Beyond)
    return u"lies beyond " + MagnitudeText() + u", the largest value a drawing holds";
  if (fault != TNumberFault::None) return NumberFormFault(fault);
  value = v;
  return String();
}

// The lines of the file's bytes, cut one at a time as the reader asks for
// them (CR LF or LF; a lone CR was refused before) and handed out as views, so a long line costs no
// copy and a file of millions of empty lines is refused at its first bad
// line without first being split whole. The drawing part is ASCII; the
// bytes are not decoded.
class TLineSource {
public:
  TLineSource(const String& file, const std::string& text) : FFile(file), FText(text) {}

  std::string_view Next() {
    if (FPos >= FText.size())
      Malformed(FFile, Format(u"the file ends at line %d before the drawing is complete", {LineNo()}));
    // Two searches for one byte each run at memory speed on a long line.
    const std::string_view rest = std::string_view(FText).substr(FPos);
    size_t end = std::min(rest.find('\n'), rest.size());
    end = FPos + std::min(rest.substr(0, end).find('\r'), end);
    const std::string_view line(FText.data() + FPos, end - FPos);
    if (end < FText.size() && FText[end] == '\r' && end + 1 < FText.size() && FText[end + 1] == '\n') ++end;
    FPos = end < FText.size() ? end + 1 : end;
    ++FLineNo;
    return line;
  }
  Extended Number() { return Read(false); }
  // A count or a type, stored as a real with no fraction: "0.6" is damage,
  // not the arc 1 it would round to.
  Int64 Whole() { return static_cast<Int64>(Read(true)); }
  Integer LineNo() const { return FLineNo; }
  bool AtEnd() const { return FPos >= FText.size(); }
  // The most number lines the rest of the text can hold: each needs a digit
  // and a line end (the last one none).
  size_t MostNumberLines() const { return (FText.size() - FPos + 1) / 2; }
  const String& File() const { return FFile; }

private:
  Extended Read(bool whole) {
    const std::string_view line = Next();
    Extended v = 0;
    String why = ReadNumberText(line, v);
    if (why.empty() && whole && v != std::trunc(v)) why = u"is not a whole number";
    if (!why.empty()) Malformed(FFile, Format(u"line %d (\"%s\") %s", {LineNo(), ShownInput(line), why}));
    return v;
  }

  String FFile;
  const std::string& FText;
  size_t FPos = 0;
  Integer FLineNo = 0;
};

// The whole file, refused before it is opened when it is no regular file
// (a pipe would wait for a writer for good, a device feed bytes for ever)
// and while it is read when it passes the limit.
// A UTF-8 mark an editor put in front is no part of the drawing.
std::string ReadDrawingBytes(const String& file) {
  std::string bytes;
  String why;
  if (!ReadRegularFile(file, MaxDrawingFileSize, bytes, why)) Malformed(file, why);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

// Every text file is read by one rule (FirstLineFault): a CR inside a line
// is told at its own line, not taken for a line end that puts the blame on
// the next one, a file of CR-ended lines is told as such, and a NUL is
// named for what it is.
void RefuseBrokenLines(const String& file, std::string_view bytes) {
  size_t line = 0;
  const TLineFault fault = FirstLineFault(bytes, line);
  if (fault == TLineFault::None) return;
  if (fault == TLineFault::CrAlone) Malformed(file, LineFaultText(fault));
  Malformed(file, Format(u"line %d: %s", {static_cast<Integer>(line), LineFaultText(fault)}));
}

constexpr size_t LinesPerElement = 11;

[[noreturn]] void TooManyElements(const String& file, const String& where) {
  Malformed(file, Format(u"%s more than %d elements, the most a drawing holds",
                         {where, static_cast<Integer>(MaxDrawingElements)}));
}

void ReadElement(TLineSource& src, oLCObjectR& e) {
  e.StartPoint.x = src.Number();
  e.StartPoint.y = src.Number();
  e.EndPoint.x = src.Number();
  e.EndPoint.y = src.Number();
  const Int64 type = src.Whole();
  if (type != 0 && type != 1)
    Malformed(src.File(), Format(u"line %d holds the element type %d; only 0 and 1 exist",
                                 {src.LineNo(), static_cast<Integer>(std::clamp<Int64>(type, -99999, 99999))}));
  e.ObjType = static_cast<Byte>(type);
  e.Center.x = src.Number();
  e.Center.y = src.Number();
  e.Radius = src.Number();
  e.Feed = src.Number();
  e.Speed = src.Number();
  e.ThreeD = src.Number();
}

// The shown-layer line: ' 1 3 4'. An empty line means no layer is shown.
// What stands before the first blank is not a layer (the writer puts a blank
// there); after it, every blank-separated word is one, extra blanks are
// ignored, and the first ten are kept.
void ParseShownLayers(TLineSource& src, std::string_view line, oLayers& layers) {
  layers.fill(0);
  if (line.empty()) return;
  const size_t blank = line.find(' ');
  size_t at = blank == std::string_view::npos ? 0 : blank + 1;
  size_t stored = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (stored < layers.size()) {
      const std::string_view word = line.substr(at, end - at);
      double v = 0;
      // Only a value that can be a layer is turned into a whole number: a
      // long run of digits is beyond what one holds.
      const bool layer = word.size() <= MaxDrawingNumberLine && FileTextToFloat(word, v) && v == std::trunc(v) &&
                         v >= 1 && v <= 10;
      const Int64 n = layer ? static_cast<Int64>(v) : 0;
      if (n < 1 || n > 10)
        Malformed(src.File(), Format(u"line %d names the layer \"%s\"; layers are 1 to 10",
                                     {src.LineNo(), ShownInput(word)}));
      layers[stored++] = static_cast<Integer>(n);
    }
    at = end;
  }
}

// A flag line is "0" or "1" as the writer writes it; "1O" or "x" is damage,
// not a drawing in the other unit or the other turning mode.
bool ReadFlag(TLineSource& src, const char16_t* what) {
  const std::string_view line = src.Next();
  if (line == "0") return false;
  if (line == "1") return true;
  Malformed(src.File(), Format(u"line %d (\"%s\") should read 0 or 1 for the %s",
                               {src.LineNo(), ShownInput(line), String(what)}));
}

void ReadCurrent(TLineSource& src, TDrawingFileImage& d) {
  d.WHCad.height = src.Number();
  d.WHCad.width = src.Number();
  d.CelniSoustruzeni = ReadFlag(src, u"turning mode");
  d.ReferencniBod.x = src.Number();
  d.ReferencniBod.y = src.Number();
  d.CelniMezera = src.Number();
  const String stock = StockFault(d.WHCad, d.CelniMezera);
  if (!stock.empty()) Malformed(src.File(), stock);
  d.Inch = ReadFlag(src, u"unit");
  const std::string_view line = src.Next();
  if (line != "[RAWdata]") {
    ParseShownLayers(src, line, d.Layers);
    d.HasLayers = true;
    if (src.Next() != "[RAWdata]")
      Malformed(src.File(), Format(u"line %d should read [RAWdata]", {src.LineNo()}));
  }
  size_t total = 0;
  for (size_t n = 0; n < d.LCObjects.size(); ++n) {
    const Int64 last = src.Whole();
    // The line holds the layer's last index: -1 for a layer without
    // elements, never less.
    if (last < -1)
      Malformed(src.File(), Format(u"line %d holds %s as the count of layer %d; a layer's count is -1 (no elements) "
                                   u"or more",
                                   {src.LineNo(), IntToStr(last), static_cast<Integer>(n + 1)}));
    if (last < 0) continue;  // a layer without elements
    // Each element takes eleven lines; a count the rest of the file cannot
    // hold is damage, found before anything is allocated for it.
    if (static_cast<UInt64>(last) + 1 > src.MostNumberLines() / LinesPerElement)
      Malformed(src.File(), Format(u"line %d announces more elements in layer %d than the file holds",
                                   {src.LineNo(), static_cast<Integer>(n + 1)}));
    total += static_cast<size_t>(last) + 1;
    if (total > MaxDrawingElements) TooManyElements(src.File(), Format(u"line %d brings it to", {src.LineNo()}));
    d.LCObjects[n].resize(static_cast<size_t>(last) + 1);
    for (oLCObjectR& e : d.LCObjects[n]) ReadElement(src, e);
  }
}

// ---- the old ini-style drawing ---------------------------------------------

const char* const OldHeaderKeys[] = {"ver",         "ProfHeight", "ProfWidth", "CelniSoustruzeni", "RefPointZ",
                                     "RefPointX",   "CelniMezera", "Inch",     "Layer1",           "Layer2",
                                     "Layer3",      "Layer4",     "Layer5",    "Layer6",           "Layer7",
                                     "Layer8",      "Layer9",     "Layer10"};
const char* const OldElementKeys[] = {"StartPointX", "StartPointY", "EndPointX", "EndPointY", "ObjType", "CenterX",
                                      "CenterY",     "Radius",      "Feed",      "Speed",     "ThreeD"};

// The layer and element of a section "Layer<i>Object<u>" (i 1..10), or false.
bool OldElementSection(const std::string& name, Integer& layer, Int64& element) {
  if (name.size() < 13 || !platform::ProfileFile::SameAscii(name.substr(0, 5), "Layer")) return false;
  size_t at = 5, digits = 0;
  Int64 i = 0;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 3) i = i * 10 + (name[at++] - '0'), ++digits;
  if (digits == 0 || i < 1 || i > 10 || name.size() < at + 7 ||
      !platform::ProfileFile::SameAscii(name.substr(at, 6), "Object"))
    return false;
  at += 6;
  const std::string u = name.substr(at);
  Int64 v = 0;
  if (u.empty() || u.size() > 9 || u.find_first_not_of("0123456789") != std::string::npos ||
      !ReadFileWhole(u, 0, INT32_MAX, v))
    return false;
  layer = static_cast<Integer>(i);
  element = v;
  return true;
}

std::string UpperKey(const std::string& section, const std::string& key) {
  std::string k = section + '\n' + key;
  for (char& c : k)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return k;
}

// What the old program wrote: the header and one section per element, each
// key once. Every line is a section, a key, a comment or blank; a key of
// the header or of an element section that is no key of theirs (a garbled
// name) or one given twice, and such a section given twice, are damage:
// read past, they would leave a default in place of what was written.
// `lines` gets the line (from 1) of each key of those sections and of their
// headers (key empty).
void ScanOld(const String& file, const platform::ProfileFile& ini, std::unordered_map<std::string, Integer>& lines,
             bool& anyValue) {
  std::string name, key, value;
  const std::vector<std::string>& text = ini.Lines();
  bool ours = false;  // within the header or an element's section
  bool header = false;
  anyValue = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const Integer lineNo = static_cast<Integer>(i + 1);
    const std::string trimmed = platform::ProfileFile::TrimBlanks(text[i]);
    if (trimmed.empty() || trimmed[0] == ';') continue;
    if (platform::ProfileFile::ParseSection(text[i], name)) {
      Integer layer = 0;
      Int64 element = 0;
      header = platform::ProfileFile::SameAscii(name, "Common");
      ours = header || OldElementSection(name, layer, element);
      if (!header && name.size() > 5 && platform::ProfileFile::SameAscii(name.substr(0, 5), "Layer")) anyValue = true;
      if (!ours) continue;
      const auto [at, added] = lines.emplace(UpperKey(name, ""), lineNo);
      if (!added)
        Malformed(file, Format(u"line %d gives the section [%s] again (first at line %d)",
                               {lineNo, ShownInput(std::string_view(name)), at->second}));
      continue;
    }
    if (!platform::ProfileFile::ParseKey(text[i], key, value))
      Malformed(file, Format(u"line %d (\"%s\") is neither a section nor a key",
                             {lineNo, ShownInput(std::string_view(text[i]))}));
    if (!ours) continue;
    bool known = false;
    if (header) {
      for (const char* k : OldHeaderKeys) known = known || platform::ProfileFile::SameAscii(key, k);
      anyValue = anyValue || (known && !platform::ProfileFile::SameAscii(key, "ver"));
    } else {
      for (const char* k : OldElementKeys) known = known || platform::ProfileFile::SameAscii(key, k);
    }
    if (!known)
      Malformed(file, Format(u"line %d: \"%s\" is no key of the section [%s]",
                             {lineNo, ShownInput(std::string_view(key)), ShownInput(std::string_view(name))}));
    const auto [at, added] = lines.emplace(UpperKey(name, key), lineNo);
    if (!added)
      Malformed(file, Format(u"line %d gives the key %s of the section [%s] again (first at line %d)",
                             {lineNo, FromUtf8(key), ShownInput(std::string_view(name)), at->second}));
  }
}

// The old ini-style drawing, from the bytes already read. Every key the
// header and each element need is there as a plain number; a file cut
// short, a value left empty or a key garbled is refused naming the section
// and the key, never read as a default.
void ReadOld(const String& file, const std::string& bytes, TDrawingFileImage& d) {
  platform::ProfileFile ini;
  ini.SetText(ToUtf8(DecodeText(bytes)));
  std::unordered_map<std::string, Integer> lines;
  bool anyValue = false;
  ScanOld(file, ini, lines, anyValue);
  std::string version;
  if (!ini.Read("Common", "ver", version) || version.empty()) Malformed(file, u"the version is missing");
  if (!anyValue) Malformed(file, u"it holds no drawing");

  // The value of a key that must be there, with its line.
  const auto text = [&](const std::string& section, const char* key, Integer& line) {
    std::string v;
    if (!ini.Read(section, key, v)) {
      const auto head = lines.find(UpperKey(section, ""));
      Malformed(file, Format(u"the section [%s] (line %d) lacks the key %s",
                             {FromUtf8(section), head == lines.end() ? 0 : head->second, FromUtf8(key)}));
    }
    line = lines.at(UpperKey(section, key));
    if (v.empty())
      Malformed(file, Format(u"line %d: the key %s of the section [%s] is empty",
                             {line, FromUtf8(key), FromUtf8(section)}));
    return v;
  };
  const auto number = [&](const std::string& section, const char* key) {
    Integer line = 0;
    const std::string t = text(section, key, line);
    Extended v = 0;
    const String why = ReadNumberText(t, v);
    if (!why.empty())
      Malformed(file, Format(u"line %d: [%s] %s=%s %s", {line, FromUtf8(section), FromUtf8(key),
                                                         ShownInput(std::string_view(t)), why}));
    return v;
  };
  const auto integer = [&](const std::string& section, const char* key) {
    Integer line = 0;
    const std::string t = text(section, key, line);
    Int64 v = 0;
    if (t.size() > MaxDrawingNumberLine || !ReadFileWhole(t, INT32_MIN, INT32_MAX, v))
      Malformed(file, Format(u"line %d: [%s] %s=%s is not a whole number",
                             {line, FromUtf8(section), FromUtf8(key), ShownInput(std::string_view(t))}));
    return static_cast<Integer>(v);
  };
  if (!ini.HasSection("Common")) Malformed(file, u"the section [Common] is missing");
  d.WHCad.height = number("Common", "ProfHeight");
  d.WHCad.width = number("Common", "ProfWidth");
  // A stock without a size is told as such before what else the header lacks.
  if (const String size = StockFault(d.WHCad, 0); !size.empty()) Malformed(file, size);
  d.CelniSoustruzeni = integer("Common", "CelniSoustruzeni") != 0;
  d.ReferencniBod.x = number("Common", "RefPointZ");
  d.ReferencniBod.y = number("Common", "RefPointX");
  d.CelniMezera = number("Common", "CelniMezera");
  const String stock = StockFault(d.WHCad, d.CelniMezera);
  if (!stock.empty()) Malformed(file, stock);
  d.Inch = integer("Common", "Inch") != 0;

  // Every element has a section of its own, so all layers together hold no
  // more elements than the file has sections (the counts are checked before
  // anything is allocated for them).
  const Int64 sections = static_cast<Int64>(ini.Sections().size());
  Int64 total = 0;
  Int64 lasts[10];
  for (Integer i = 1; i <= 10; ++i) {
    const std::string key = "Layer" + std::to_string(i);
    const Int64 last = integer("Common", key.c_str());
    if (last < -1)
      Malformed(file, Format(u"[Common] Layer%d=%s: a layer's count is -1 (no elements) or more",
                             {i, IntToStr(last)}));
    lasts[i - 1] = last;
    total += last + 1;
    if (last >= 0 && total > sections)
      Malformed(file, Format(u"layer %d announces %s elements, more than the file holds", {i, IntToStr(last + 1)}));
    if (total > static_cast<Int64>(MaxDrawingElements)) TooManyElements(file, Format(u"layer %d brings it to", {i}));
  }
  // A section of an element the counts leave out tells a count that is
  // wrong, not an element to drop.
  for (const std::string& name : ini.Sections()) {
    Integer layer = 0;
    Int64 element = 0;
    if (OldElementSection(name, layer, element) && element > lasts[layer - 1])
      Malformed(file, Format(u"the section [%s] (line %d) lies beyond the %s elements of layer %d",
                             {ShownInput(std::string_view(name)), lines.at(UpperKey(name, "")),
                              IntToStr(lasts[layer - 1] + 1), layer}));
  }
  for (Integer i = 1; i <= 10; ++i) {
    const Int64 last = lasts[i - 1];
    if (last < 0) continue;
    oLCObject& layer = d.LCObjects[static_cast<size_t>(i - 1)];
    layer.resize(static_cast<size_t>(last) + 1);
    for (Int64 u = 0; u <= last; ++u) {
      const std::string s = "Layer" + std::to_string(i) + "Object" + std::to_string(u);
      if (!ini.HasSection(s))
        Malformed(file, Format(u"layer %d holds %s elements, but the section [%s] of element %s is missing",
                               {i, IntToStr(last + 1), FromUtf8(s), IntToStr(u + 1)}));
      oLCObjectR& e = layer[static_cast<size_t>(u)];
      e.StartPoint.x = number(s, "StartPointX");
      e.StartPoint.y = number(s, "StartPointY");
      e.EndPoint.x = number(s, "EndPointX");
      e.EndPoint.y = number(s, "EndPointY");
      const Integer type = integer(s, "ObjType");
      if (type != 0 && type != 1)
        Malformed(file, Format(u"[%s] holds the element type %d; only 0 and 1 exist", {FromUtf8(s), type}));
      e.ObjType = static_cast<Byte>(type);
      e.Center.x = number(s, "CenterX");
      e.Center.y = number(s, "CenterY");
      e.Radius = number(s, "Radius");
      e.Feed = number(s, "Feed");
      e.Speed = number(s, "Speed");
      e.ThreeD = number(s, "ThreeD");
    }
  }
}

// ---- writing -------------------------------------------------------------

// The text a value is written as. FloatToText's text, unless reading that
// text gives a value whose text is another: near the ten decimals' last
// digit the reader's sum of digits may land on the neighbouring double, and
// "-0.0" reads as a zero that writes as "0.0". The text of what is read back
// is then written, which reads back to itself, so a drawing saved, opened
// and saved again gives the same file.
String StableNumberText(double v) {
  String text = FloatToText(250, v);
  // Most texts read back to the value itself, which writes as the same text.
  double back = TextToFloat(text);
  for (int step = 0; step < 4 && back != v; ++step) {
    String again = FloatToText(250, back);
    if (again == text) break;
    text = std::move(again);
    v = back;
    back = TextToFloat(text);
  }
  return text;
}

class TLineSink {
public:
  explicit TLineSink(const String& file) : FFile(file) {}
  void Line(const String& s) {
    FText += ToUtf8(s);
    FText += "\r\n";
  }
  // A value that is no number must never reach a file: it would read back
  // as 0 and change the drawing without a word; nor one beyond what the
  // reader takes back.
  void Number(Extended v) {
    if (!std::isfinite(v))
      throw EDrawingFileError(Format(
          u"The drawing cannot be saved to \"%s\": it holds a value that is not a finite number", {FFile}));
    if (std::fabs(v) > MaxDrawingMagnitude)
      throw EDrawingFileError(Format(u"The drawing cannot be saved to \"%s\": it holds the value %s, beyond %s, "
                                     u"the largest value a drawing holds",
                                     {FFile, FloatToText(0, static_cast<double>(v)), MagnitudeText()}));
    // A drawing's values repeat (every line element has Feed and Speed -1
    // and no centre; an element starts where the one before ends): the
    // texts of recent values are kept, so each is formatted once.
    const double d = static_cast<double>(v);
    const auto bits = std::bit_cast<std::uint64_t>(d);
    TRecent& slot = FRecent[(bits ^ (bits >> 29) ^ (bits >> 47)) % FRecent.size()];
    if (!slot.Used || slot.Bits != bits) {
      slot.Text = ToUtf8(StableNumberText(d));
      slot.Bits = bits;
      slot.Used = true;
    }
    FText += slot.Text;
    FText += "\r\n";
  }
  std::string& Text() { return FText; }

private:
  struct TRecent {
    bool Used = false;
    std::uint64_t Bits = 0;
    std::string Text;
  };
  String FFile;
  std::string FText;
  std::array<TRecent, 64> FRecent;
};

std::string UpperAscii(std::string_view text) {
  std::string up(text);
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return up;
}

bool StartsUserBlock(std::string_view line) {
  if (line.size() < 5) return false;
  const std::string head = UpperAscii(line.substr(0, 5));
  return head == "[PRGN" || head == "[USER";
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The head section of a user program, "[PrgNo" and its number.
bool IsProgramHead(std::string_view line) {
  const std::string up = UpperAscii(TrimBlanks(line));
  if (up.size() < 8 || up.compare(0, 6, "[PRGNO") != 0 || up.back() != ']') return false;
  for (size_t i = 6; i + 1 < up.size(); ++i)
    if (up[i] < '0' || up[i] > '9') return false;
  return true;
}

bool IsUnitKey(std::string_view line) {
  const size_t eq = line.find('=');
  return eq != std::string_view::npos && UpperAscii(TrimBlanks(line.substr(0, eq))) == "INCH";
}

// The user programs of the file that stands there now: every block from a
// "[PrgN..." or "[User..." line up to and including the next empty line,
// as UTF-8 lines each ended by CR LF. The file is taken as UTF-8 when it
// holds UTF-8, else as Windows-1250, as every text file is read; only the
// lines of the blocks are converted, and a line that is no UTF-8 in a file
// that is stays as it was written: damage told when the drawing opens, not
// made permanent by a save. A file that cannot be read raises, so that the
// save stops and no program is lost.
//
// A program written before programs recorded their unit holds its values
// in the unit the file was saved in. The drawing may now be saved in the
// other one, so such a program takes that unit as its "Inch" key here, and
// stays what it was.
std::string CarriedUserBlocks(const String& file, bool* cutShort = nullptr) {
  const std::string bytes = ReadDrawingBytes(file);
  if (cutShort) *cutShort = false;
  const std::string_view all(bytes);
  const bool utf8 = HoldsUtf8(bytes);
  std::string out;
  std::vector<std::string> block;
  Integer fileUnit = -2;  // not looked up yet
  // Emits the block, each head section of a program without its unit
  // followed by the file's unit.
  auto flush = [&] {
    for (size_t i = 0; i < block.size(); ++i) {
      out += block[i];
      out += "\r\n";
      if (!IsProgramHead(block[i])) continue;
      bool marked = false;
      for (size_t j = i + 1; j < block.size() && !marked && TrimBlanks(block[j]).substr(0, 1) != "["; ++j)
        marked = IsUnitKey(block[j]);
      if (marked) continue;
      if (fileUnit == -2) {
        bool inch = false;
        fileUnit = ReadDrawingFileUnit(file, inch) ? (inch ? 1 : 0) : -1;
      }
      if (fileUnit >= 0) out += fileUnit ? "Inch=1\r\n" : "Inch=0\r\n";
    }
    block.clear();
  };
  bool inBlock = false;
  size_t at = 0;
  while (at < all.size()) {
    size_t lf = all.find('\n', at);
    const size_t next = lf == std::string_view::npos ? all.size() : lf + 1;
    if (lf == std::string_view::npos) lf = all.size();
    const size_t end = lf > at && lf < all.size() && all[lf - 1] == '\r' ? lf - 1 : lf;
    const std::string_view line = all.substr(at, end - at);
    at = next;
    if (!inBlock && StartsUserBlock(line)) inBlock = true;
    if (!inBlock) continue;
    // Every line the writers write ends; one that does not was cut off.
    if (cutShort && next == all.size() && all.back() != '\n' && all.back() != '\r') *cutShort = true;
    block.push_back(utf8 ? std::string(line) : ToUtf8(FromCp1250(std::string(line))));
    if (line.empty()) {
      inBlock = false;
      flush();
    }
  }
  flush();
  return out;
}

bool ReadWhole(const platform::ProfileFile& ini, const std::string& section, const std::string& key, Int64 low,
               Int64 high, Int64& value) {
  std::string text;
  if (!ini.Read(section, key, text)) return false;
  return text.size() <= 12 && ReadFileWhole(text, low, high, value);
}

std::string UpperSection(const std::string& name) {
  std::string up = name;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return up;
}

// Why program k, named in the list, is not whole; empty when it is.
String ProgramDamage(const platform::ProfileFile& ini, const std::map<std::string, String>& lineFaults, Int64 k) {
  constexpr Int64 kMostPrograms = 10000;
  const std::string head = "PrgNo" + std::to_string(k);
  Int64 macros = 0;
  if (!ini.HasSection(head)) return Format(u"its section [%s] is missing", {FromUtf8(head)});
  if (const auto at = lineFaults.find(UpperSection(head)); at != lineFaults.end()) return at->second;
  std::string text;
  if (ini.Read(head, "MacroCount", text) && !ReadWhole(ini, head, "MacroCount", -1, kMostPrograms - 1, macros))
    return Format(u"its section [%s] holds no sound MacroCount", {FromUtf8(head)});
  for (Int64 i = 0; i <= macros; ++i) {
    const std::string section = head + "Macro" + std::to_string(i);
    if (!ini.HasSection(section)) return Format(u"its section [%s] is missing", {FromUtf8(section)});
    if (const auto at = lineFaults.find(UpperSection(section)); at != lineFaults.end()) return at->second;
    Int64 last = -1;
    if (!ini.Read(section, "CLcount", text)) continue;
    if (!ReadWhole(ini, section, "CLcount", -1, kMostPrograms - 1, last))
      return Format(u"its section [%s] holds no sound CLcount", {FromUtf8(section)});
    if (last >= 0 && !ini.Read(section, "CL" + std::to_string(last) + "IsEmpty", text))
      return Format(u"its section [%s] ends before its last parameter", {FromUtf8(section)});
  }
  return String();
}

// Why the program sections carried from a file are not whole, program by
// program; none when they are. The CAM centre writes the list of names, for
// each named program its head section with the number of its macros, a
// section for each macro, and in a macro section its parameters up to the
// last one's IsEmpty key. A file cut short, or overwritten in part, lacks
// some of it: the programs it leaves whole stay whole.
std::vector<TProgramDamage> ListProgramDamages(const std::string& blocks) {
  platform::ProfileFile ini;
  ini.SetText(blocks);
  std::vector<TProgramDamage> found;
  // A line that is neither a section nor a key belongs to the program whose
  // section holds it.
  std::map<std::string, String> lineFaults;  // upper-case section -> the first such line
  std::string name, key, value, section;
  for (const std::string& line : ini.Lines()) {
    const std::string trimmed = platform::ProfileFile::TrimBlanks(line);
    if (platform::ProfileFile::ParseSection(line, name)) {
      section = UpperSection(name);
      continue;
    }
    if (trimmed.empty() || trimmed[0] == ';' || platform::ProfileFile::ParseKey(line, key, value)) continue;
    const String why = Format(u"the line \"%s\" is neither a section nor a key", {ShownInput(std::string_view(line))});
    if (section.rfind("PRGNO", 0) != 0) {
      found.push_back({String(), why});
      return found;
    }
    lineFaults.emplace(section, why);
  }
  constexpr Int64 kMostPrograms = 10000;
  Int64 count = 0;
  if (!ini.HasSection("UserProgs")) {
    for (const std::string& s : ini.Sections())
      if (s.size() > 5 && platform::ProfileFile::SameAscii(s.substr(0, 5), "PrgNo"))
        found.push_back({String(), u"the list of the programs, [UserProgs], is missing"});
    if (found.size() > 1) found.resize(1);
    return found;
  }
  if (!ReadWhole(ini, "UserProgs", "count", 0, kMostPrograms, count)) {
    found.push_back({String(), u"the list of the programs, [UserProgs], holds no sound count"});
    return found;
  }
  // A name beyond the count whose program's section is there names a
  // program all the same (the CAM centre's reader lists it, up to the last
  // such name of the unbroken run of names), which is checked as the others.
  std::string program;
  Int64 present = 0;
  while (present < kMostPrograms && ini.Read("UserProgs", "Prog" + std::to_string(present), program)) ++present;
  Int64 programs = count;
  for (Int64 k = count; k < present; ++k)
    if (ini.HasSection("PrgNo" + std::to_string(k))) programs = k + 1;
  for (Int64 k = 0; k < programs; ++k) {
    if (!ini.Read("UserProgs", "Prog" + std::to_string(k), program)) {
      found.push_back({String(), Format(u"the list of the programs names no program %d", {static_cast<Integer>(k)})});
      continue;
    }
    if (program.empty()) continue;  // a slot kept free
    const String why = ProgramDamage(ini, lineFaults, k);
    if (!why.empty()) found.push_back({FromUtf8(program), why});
  }
  return found;
}

}  // namespace

std::vector<TProgramDamage> ProgramDamages(const std::string& blocks) { return ListProgramDamages(blocks); }

namespace {

String ProgramsDamage(const std::string& blocks) {
  const std::vector<TProgramDamage> found = ListProgramDamages(blocks);
  if (found.empty()) return String();
  if (found[0].Program.empty()) return found[0].Why;
  return Format(u"the program \"%s\": %s", {ShownInput(found[0].Program), found[0].Why});
}

}  // namespace

std::string TDrawCurve::DrawingPartBytes(const String& FileName) const {
  size_t total = 0;
  for (const oLCObject& layer : LCObjects) total += layer.size();
  if (total > MaxDrawingElements)
    throw EDrawingFileError(Format(u"The drawing cannot be saved to \"%s\": it holds %s elements, more than the "
                                   u"%d a drawing holds",
                                   {FileName, IntToStr(static_cast<Int64>(total)),
                                    static_cast<Integer>(MaxDrawingElements)}));
  // A stock the reader refuses is not written: the file would never open.
  const String stock = StockFault(WHCad, CelniMezera);
  if (!stock.empty())
    throw EDrawingFileError(Format(u"The drawing cannot be saved to \"%s\": %s", {FileName, stock}));
  TLineSink out(FileName);
  out.Line(u"[Common]");
  out.Line(VersionLine);
  out.Number(WHCad.height);
  out.Number(WHCad.width);
  out.Line(CelniSoustruzeni ? u"1" : u"0");
  out.Number(ReferencniBod.x);
  out.Number(ReferencniBod.y);
  out.Number(CelniMezera);
  out.Line(Setup->Inch ? u"1" : u"0");
  // The shown layers end at the first 0, as everything else reads them.
  String shown;
  for (Integer n : Layers) {
    if (n == 0) break;
    shown += u" " + IntToStr(n);
  }
  out.Line(shown);
  out.Line(u"[RAWdata]");
  for (const oLCObject& layer : LCObjects) {
    out.Number(static_cast<Extended>(static_cast<Int64>(layer.size()) - 1));
    for (const oLCObjectR& e : layer) {
      out.Number(e.StartPoint.x);
      out.Number(e.StartPoint.y);
      out.Number(e.EndPoint.x);
      out.Number(e.EndPoint.y);
      out.Line(FloatToText(0, e.ObjType));
      out.Number(e.Center.x);
      out.Number(e.Center.y);
      out.Number(e.Radius);
      out.Number(e.Feed);  // Feed before Speed, as the files have it
      out.Number(e.Speed);
      out.Number(e.ThreeD);
    }
  }
  return std::move(out.Text());
}

namespace {

// Only a file that stands as a plain file, not a link, and as this process
// left it: a snapshot is never written through a link, so one there was
// planted.
bool IsOwnFile(const String& FileName) {
  struct stat st {};
  const std::string path = ToUtf8(FileName);
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && platform::IsAsThisProcessLeftIt(path);
}

}  // namespace

void TDrawCurve::SaveToFile2(const String& FileName) {
  SaveFileAtomically(FileName, DrawingPartBytes(FileName));
  RemoveStaleTemporaries(ExtractFileDir(FileName));
}

void TDrawCurve::SaveOwnFile(const String& FileName) {
  // Whatever stands under the name is not read: the name is known before
  // the copy is written, and in a folder others may write to a file put
  // there would bring its programs into this drawing's copy.
  std::string bytes = DrawingPartBytes(FileName);
  bytes += "\r\n";
  SaveFileAtomically(FileName, bytes, platform::TLinkAtTarget::ReplaceLinkPrivate);
  RemoveStaleTemporaries(ExtractFileDir(FileName));
}

void TDrawCurve::SaveToFile(const String& FileName) {
  // The drawing part is built first: a drawing that cannot be written
  // leaves the old file alone.
  std::string bytes = DrawingPartBytes(FileName);
  bytes += "\r\n";
  struct stat st {};
  if (::lstat(ToUtf8(FileName).c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && FileExists(FileName))
    bytes += CarriedUserBlocks(FileName);
  SaveFileAtomically(FileName, bytes, platform::TLinkAtTarget::ReplaceLinkPrivate);
  // What killed saves left in the folder goes as the folder is written.
  RemoveStaleTemporaries(ExtractFileDir(FileName));
}

namespace {

// The file's bytes, to tell whether a file whose status changed (touched,
// copied back, its owner set) still holds what the drawing read or wrote;
// false when it cannot be read whole.
bool FileBytesOf(const String& FileName, std::string& bytes) {
  String why;
  return ReadRegularFile(FileName, MaxDrawingFileSize, bytes, why);
}

}  // namespace

String TDrawCurve::SaveDocument(const String& FileName, const String& CarryFrom, bool Replacing) {
  // A device, a pipe or a folder under the name, or a link to one, is no
  // document to replace: as root, Save as onto /dev/null would replace it.
  if (IsNoFileToSaveOver(FileName))
    throw EDrawingFileError(FormatMessageOr(457, u"\"%s\" is not a regular file", {FileName}));
  std::string bytes = DrawingPartBytes(FileName);
  bytes += "\r\n";
  // Only the few programs are read from the old file, within the bound of
  // a drawing file; a file that went bad (a pipe, a device, a file far too
  // large or one that may no longer be read) costs the drawing nothing.
  String warning;
  std::string programs;
  // Why the old file could not give its programs up; empty when it did.
  String cause;
  if (Replacing) {
    // What another program left there is what the user chose to replace:
    // not carried over, and not missed.
    programs = HeldPrograms;
  } else if (DirectoryExists(CarryFrom)) {
    cause = FormatMessageOr(266, u"\"%s\" is a folder, not a file", {CarryFrom});
  } else if (IsLinkLoop(CarryFrom)) {
    cause = FormatMessageOr(451, u"\"%s\" is a loop of links, not a file", {CarryFrom});
  } else if (!FileExists(CarryFrom) && LookUpFault(CarryFrom).empty()) {
    // A drawing that never had a file has nothing to lose; one whose file
    // was deleted since it was read still holds that file's programs.
    if (!HeldPrograms.empty()) cause = FormatMessageOr(267, u"\"%s\" no longer exists", {CarryFrom});
  } else {
    // A file that may not be looked up (a folder on the way the user may
    // not search) is read all the same, so that the reason is the system's.
    bool cutShort = false;
    try {
      programs = CarriedUserBlocks(CarryFrom, &cutShort);
    } catch (const Exception& e) {
      cause = e.Message();
    }
    // The file may stand there and no longer hold the programs: emptied,
    // cut short, overwritten with other bytes or with another drawing. A
    // file that holds any program block, be it only the list the CAM
    // centre leaves when its last program is deleted, holds the drawing's
    // programs as they now are.
    const String none = FormatMessageOr(450, u"\"%s\" no longer holds any CAM program", {CarryFrom});
    if (cause.empty() && programs.empty() && !HeldPrograms.empty()) cause = none;
    // What the file holds is the drawing's own while the file is as this
    // drawing read or saved it, or as the CAM centre of this program wrote
    // it since. Once another program has changed it, its programs count
    // only where they are the drawing's own and whole: programs cut short
    // are no programs, and another drawing's programs are not this one's.
    if (cause.empty() && !programs.empty() && programs != HeldPrograms && !IsFileAsLeft(CarryFrom)) {
      const String damage = cutShort ? String(u"its last line is cut short") : ProgramsDamage(programs);
      if (!damage.empty())
        cause = none + u" (" + damage + u")";
      else
        cause = FormatMessageOr(454, u"\"%s\" holds CAM programs that this drawing did not read or write: "
                                     u"another program has changed the file",
                                {CarryFrom});
    }
  }
  if (!cause.empty()) {
    programs = HeldPrograms;
    warning = FormatMessageOr(230, u"The drawing was saved to \"%s\", but the CAM programs could not be carried "
                                    u"over from its old file: %s",
                     {FileName, cause});
    warning += u"\n" + (programs.empty() ? MessageOr(231, u"The drawing holds no CAM programs of its own.")
                                         : MessageOr(232, u"The CAM programs the drawing held when its file was "
                                                          u"last read were saved with it."));
  }
  bytes += programs;
  SaveFileAtomically(FileName, bytes);
  HeldPrograms = std::move(programs);
  FileStamp = FileStampOf(FileName);
  FileBytes = std::move(bytes);
  RemoveStaleTemporaries(ExtractFileDir(FileName));
  return warning;
}


bool TDrawCurve::IsFileAsLeft(const String& FileName) const {
  const TFileStamp now = FileStampOf(FileName);
  if (now.Exists && now == FileStamp) return true;
  if (platform::IsAsThisProcessLeftIt(ToUtf8(FileName))) return true;
  // Its status changed: a file that still holds the very bytes this drawing
  // read or wrote has lost nothing anyone made.
  std::string bytes;
  return now.Exists && FileStamp.Exists && FileBytesOf(FileName, bytes) && bytes == FileBytes;
}

bool TDrawCurve::FileChangedBehindBack(const String& FileName) const {
  // A file deleted since is no one's work to write over; a folder, a pipe
  // or a device standing there now is refused by the save itself.
  return IsRegularFile(FileName) && !IsFileAsLeft(FileName);
}

void TDrawCurve::ProgramsWritten(const String& FileName) {
  try {
    HeldPrograms = CarriedUserBlocks(FileName);
  } catch (const Exception&) {
    // The programs held before stay: they are the last sound ones.
  }
}

void TDrawCurve::HoldProgramsOf(const String& FileName) {
  // Taken before the programs are read: a change made meanwhile shows.
  FileStamp = FileStampOf(FileName);
  if (!FileBytesOf(FileName, FileBytes)) {
    FileStamp = TFileStamp();
    FileBytes.clear();
  }
  try {
    HeldPrograms = FileExists(FileName) ? CarriedUserBlocks(FileName) : std::string();
  } catch (const Exception&) {
    // The file was read a moment ago; one that cannot be read again has
    // nothing to hold.
    HeldPrograms.clear();
  }
}

void TDrawCurve::TakeOver(const TDrawingFileImage& d, bool& inch) {
  WHCad = d.WHCad;
  CelniSoustruzeni = d.CelniSoustruzeni;
  ReferencniBod = d.ReferencniBod;
  CelniMezera = d.CelniMezera;
  if (d.HasLayers) Layers = d.Layers;
  LCObjects = d.LCObjects;
  // A selection in the old contour means nothing in the new one.
  SelectedPart = -1;
  inch = d.Inch;
  NumbersInInch = d.Inch;
}

namespace {

// A path that names no file to read: a folder, a loop of links, nothing.
void RefuseNoFile(const String& FileName) {
  if (DirectoryExists(FileName)) Malformed(FileName, MessageOr(274, u"it is a folder, not a file"));
  if (IsLinkLoop(FileName)) Malformed(FileName, MessageOr(275, u"it is a loop of links, not a file"));
  // A file the user may not reach is no missing file.
  if (const String fault = LookUpFault(FileName); !fault.empty()) Malformed(FileName, fault);
  if (!FileExists(FileName))
    throw EDrawingFileError(FormatMessageOr(273, u"The drawing file \"%s\" does not exist", {FileName}));
}

}  // namespace

TDrawingFileImage ReadDrawingFile(const String& FileName) {
  RefuseNoFile(FileName);
  const std::string bytes = ReadDrawingBytes(FileName);
  RefuseBrokenLines(FileName, bytes);
  TLineSource src(FileName, bytes);
  if (src.AtEnd() || src.Next() != "[Common]") Malformed(FileName, u"it is not a drawing file");
  const std::string_view version = src.AtEnd() ? std::string_view() : src.Next();
  TDrawingFileImage d;
  if (version == ToUtf8(OldVersionLine)) {
    ReadOld(FileName, bytes, d);
    return d;
  }
  if (version != ToUtf8(VersionLine))
    Malformed(FileName, Format(u"the version line \"%s\" is not known", {ShownInput(version)}));
  ReadCurrent(src, d);
  return d;
}

bool ReadDrawingFileUnit(const String& FileName, bool& Inch) {
  try {
    Inch = ReadDrawingFile(FileName).Inch;
    return true;
  } catch (Exception&) {
    return false;
  }
}

void TDrawCurve::LoadFromFile(const String& FileName, bool& inch) { TakeOver(ReadDrawingFile(FileName), inch); }

bool TDrawCurve::LoadOwnFile(const String& FileName, bool& inch) {
  if (!IsOwnFile(FileName)) return false;
  const TDrawingFileImage d = ReadDrawingFile(FileName);
  // Asked again once read: a file put in its place meanwhile, or ours put
  // back after, shows in the status change time.
  if (!IsOwnFile(FileName)) return false;
  TakeOver(d, inch);
  return true;
}

void TDrawCurve::LoadFromFile2(const String& FileName, bool& inch) {
  RefuseNoFile(FileName);
  TDrawingFileImage d;
  const std::string bytes = ReadDrawingBytes(FileName);
  RefuseBrokenLines(FileName, bytes);
  ReadOld(FileName, bytes, d);
  TakeOver(d, inch);
}
