// The drawing file: the drawing part ("[Common]", "ver=rel10UNDO", the stock,
// the shown layers, "[RAWdata]" and the ten layer contours, one value a line)
// followed by the user-program sections, which every save carries over. The
// old ini-style drawings of version "05beta" are read as well.
//
// A file is read whole into a separate image of the drawing and taken over
// only when every value read well; a save builds the whole file first and
// replaces the old one in one step.
#include <cmath>
#include <filesystem>

#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/TextFiles.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawFile.h"

namespace {

const String VersionLine = u"ver=rel10UNDO";
const String OldVersionLine = u"ver=05beta";

[[noreturn]] void Malformed(const String& file, const String& why) {
  throw EDrawingFileError(Format(u"The drawing file \"%s\" cannot be read: %s", {file, why}));
}

// FloatToText writes a value that is no number as "Nan", "+Inf" or "-Inf",
// other programs as "1.#QNAN" or "INF"; such a text (or any other without a
// digit) is damage, not a 0 or a 1.
bool ReadNumberText(const String& text, Extended& value) {
  if (SpellsNoNumber(text)) return false;
  const double v = TextToFloat(text);
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

// The lines of the decoded file, cut one at a time as the reader asks for
// them (CR LF, LF or CR), so a file of millions of empty lines is refused at
// its first bad line without first being split whole.
class TLineSource {
public:
  TLineSource(const String& file, String text) : FFile(file), FText(std::move(text)) {}

  String Next() {
    if (FPos >= FText.size())
      Malformed(FFile, Format(u"the file ends at line %d before the drawing is complete", {LineNo()}));
    size_t end = FPos;
    while (end < FText.size() && FText[end] != u'\r' && FText[end] != u'\n') ++end;
    String line = FText.substr(FPos, end - FPos);
    if (end < FText.size() && FText[end] == u'\r' && end + 1 < FText.size() && FText[end + 1] == u'\n') ++end;
    FPos = end < FText.size() ? end + 1 : end;
    ++FLineNo;
    return line;
  }
  Extended Number() {
    const String line = Next();
    Extended v = 0;
    if (!ReadNumberText(line, v))
      Malformed(FFile, Format(u"line %d (\"%s\") is not a number", {LineNo(), ShownInput(line)}));
    return v;
  }
  // A count or index stored as a real, rounded to even.
  Int64 Whole() { return Round(Number()); }
  Integer LineNo() const { return FLineNo; }
  bool AtEnd() const { return FPos >= FText.size(); }
  // The most number lines the rest of the text can hold: each needs a digit
  // and a line end (the last one none).
  size_t MostNumberLines() const { return (FText.size() - FPos + 1) / 2; }
  const String& File() const { return FFile; }

private:
  String FFile;
  String FText;
  size_t FPos = 0;
  Integer FLineNo = 0;
};

// A drawing is a few megabytes at most; a larger file is refused before it is
// read, as the DXF reader refuses its own giants.
constexpr Int64 MaxDrawingFileSize = Int64(64) * 1024 * 1024;

String ReadDrawingText(const String& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(ToUtf8(file)), ec);
  if (!ec && size > static_cast<std::uintmax_t>(MaxDrawingFileSize))
    Malformed(file, Format(u"it is larger than %d MB", {static_cast<Integer>(MaxDrawingFileSize >> 20)}));
  const std::string bytes = LoadFileBytes(file);
  if (bytes.size() > static_cast<size_t>(MaxDrawingFileSize))
    Malformed(file, Format(u"it is larger than %d MB", {static_cast<Integer>(MaxDrawingFileSize >> 20)}));
  return DecodeText(bytes);
}

std::vector<String> ReadLines(const String& file) { return SplitTextLines(ReadDrawingText(file)); }

constexpr size_t LinesPerElement = 11;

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
void ParseShownLayers(TLineSource& src, const String& line, oLayers& layers) {
  layers.fill(0);
  if (line.empty()) return;
  const size_t blank = line.find(u' ');
  size_t at = blank == String::npos ? 0 : blank + 1;
  size_t stored = 0;
  while (at < line.size()) {
    if (line[at] == u' ') {
      ++at;
      continue;
    }
    size_t end = line.find(u' ', at);
    if (end == String::npos) end = line.size();
    if (stored < layers.size()) {
      const String word = line.substr(at, end - at);
      const Int64 n = Round(TextToFloat(word));
      if (n < 1 || n > 10)
        Malformed(src.File(), Format(u"line %d names the layer \"%s\"; layers are 1 to 10",
                                     {src.LineNo(), ShownInput(word)}));
      layers[stored++] = static_cast<Integer>(n);
    }
    at = end;
  }
}

void ReadCurrent(TLineSource& src, TDrawingFileImage& d) {
  d.WHCad.height = src.Number();
  d.WHCad.width = src.Number();
  if (d.WHCad.height == 0 || d.WHCad.width == 0) Malformed(src.File(), u"the stock has no size");
  d.CelniSoustruzeni = src.Next() != u"0";
  d.ReferencniBod.x = src.Number();
  d.ReferencniBod.y = src.Number();
  d.CelniMezera = src.Number();
  d.Inch = src.Next() == u"1";
  String line = src.Next();
  if (line != u"[RAWdata]") {
    ParseShownLayers(src, line, d.Layers);
    d.HasLayers = true;
    if (src.Next() != u"[RAWdata]")
      Malformed(src.File(), Format(u"line %d should read [RAWdata]", {src.LineNo()}));
  }
  for (size_t n = 0; n < d.LCObjects.size(); ++n) {
    const Int64 last = src.Whole();
    if (last < 0) continue;  // a layer without elements
    // Each element takes eleven lines; a count the rest of the file cannot
    // hold is damage, found before anything is allocated for it.
    if (static_cast<UInt64>(last) + 1 > src.MostNumberLines() / LinesPerElement)
      Malformed(src.File(), Format(u"line %d announces more elements in layer %d than the file holds",
                                   {src.LineNo(), static_cast<Integer>(n + 1)}));
    d.LCObjects[n].resize(static_cast<size_t>(last) + 1);
    for (oLCObjectR& e : d.LCObjects[n]) ReadElement(src, e);
  }
}

// The old ini-style drawing.
void ReadOld(const String& file, TDrawingFileImage& d) {
  TIniFile ini(file);
  if (ini.ReadString(u"Common", u"ver", String()).empty()) Malformed(file, u"the version is missing");
  auto number = [&](const String& section, const String& key, const String& def) {
    const String text = ini.ReadString(section, key, def);
    Extended v = 0;
    if (text.empty()) return v;
    if (!ReadNumberText(text, v))
      Malformed(file, Format(u"[%s] %s=%s is not a number", {ShownInput(section), key, ShownInput(text)}));
    return v;
  };
  const String heightText = ini.ReadString(u"Common", u"ProfHeight", u"100");
  const String widthText = ini.ReadString(u"Common", u"ProfWidth", u"100");
  d.WHCad.height = number(u"Common", u"ProfHeight", u"100");
  d.WHCad.width = number(u"Common", u"ProfWidth", u"100");
  if (d.WHCad.height == 0 || d.WHCad.width == 0) Malformed(file, u"the stock has no size");
  d.CelniSoustruzeni = ini.ReadInteger(u"Common", u"CelniSoustruzeni", 0) != 0;
  d.ReferencniBod.x = number(u"Common", u"RefPointZ", widthText);
  d.ReferencniBod.y = number(u"Common", u"RefPointX", heightText);
  d.CelniMezera = number(u"Common", u"CelniMezera", u"0");
  d.Inch = ini.ReadBool(u"Common", u"Inch", false);

  // A layer without its count has four elements; beyond those, every
  // element needs a section of its own, so all layers together hold no more
  // elements than the file has sections (the counts are checked before
  // anything is allocated for them).
  TStringList sections;
  ini.ReadSections(&sections);
  Int64 beyondDefaults = 0;
  Int64 lasts[10];
  for (Integer i = 1; i <= 10; ++i) {
    const Int64 last = ini.ReadInteger(u"Common", u"Layer" + IntToStr(i), 3);
    lasts[i - 1] = last;
    if (last < 0) continue;
    beyondDefaults += std::max<Int64>(0, last + 1 - 4);
    if (beyondDefaults > sections.Count())
      Malformed(file, Format(u"layer %d announces %s elements, more than the file holds",
                             {i, IntToStr(last + 1)}));
  }
  for (Integer i = 1; i <= 10; ++i) {
    const Int64 last = lasts[i - 1];
    if (last < 0) continue;
    oLCObject& layer = d.LCObjects[static_cast<size_t>(i - 1)];
    layer.resize(static_cast<size_t>(last) + 1);
    for (Int64 u = 0; u <= last; ++u) {
      const String s = u"Layer" + IntToStr(i) + u"Object" + IntToStr(u);
      oLCObjectR& e = layer[static_cast<size_t>(u)];
      e.StartPoint.x = number(s, u"StartPointX", u"0");
      e.StartPoint.y = number(s, u"StartPointY", u"0");
      e.EndPoint.x = number(s, u"EndPointX", u"0");
      e.EndPoint.y = number(s, u"EndPointY", u"0");
      const Integer type = ini.ReadInteger(s, u"ObjType", 0);
      if (type != 0 && type != 1)
        Malformed(file, Format(u"[%s] holds the element type %d; only 0 and 1 exist", {ShownInput(s), type}));
      e.ObjType = static_cast<Byte>(type);
      e.Center.x = number(s, u"CenterX", u"0");
      e.Center.y = number(s, u"CenterY", u"0");
      e.Radius = number(s, u"Radius", u"0");
      e.Feed = number(s, u"Feed", u"-1");
      e.Speed = number(s, u"Speed", u"-1");
      e.ThreeD = number(s, u"ThreeD", u"0");
    }
  }
}

// ---- writing -------------------------------------------------------------

class TLineSink {
public:
  explicit TLineSink(const String& file) : FFile(file) {}
  void Line(const String& s) {
    FText += ToUtf8(s);
    FText += "\r\n";
  }
  // A value that is no number must never reach a file: it would read back
  // as 0 and change the drawing without a word.
  void Number(Extended v, Byte decimals = 250) {
    const double d = static_cast<double>(v);
    if (!std::isfinite(d))
      throw EDrawingFileError(Format(
          u"The drawing cannot be saved to \"%s\": it holds a value that is not a finite number", {FFile}));
    Line(FloatToText(decimals, d));
  }
  std::string& Text() { return FText; }

private:
  String FFile;
  std::string FText;
};

bool StartsUserBlock(const String& line) {
  const String head = UpperCase(Copy(line, 1, 5));
  return head == u"[PRGN" || head == u"[USER";
}

}  // namespace

std::string TDrawCurve::DrawingPartBytes(const String& FileName) const {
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
      out.Number(e.ObjType, 0);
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

void TDrawCurve::SaveToFile2(const String& FileName) {
  SaveFileAtomically(FileName, DrawingPartBytes(FileName));
}

void TDrawCurve::SaveToFile(const String& FileName) {
  // The drawing part is built first: a drawing that cannot be written
  // leaves the old file alone.
  std::string bytes = DrawingPartBytes(FileName);
  // The user programs of the file that stands there now: every block from a
  // "[PrgN..." or "[User..." line up to and including the next empty line.
  // A file that cannot be read stops the save, so no program is lost.
  std::vector<String> carried;
  if (FileExists(FileName)) {
    bool inBlock = false;
    for (const String& line : ReadLines(FileName)) {
      if (!inBlock && StartsUserBlock(line)) inBlock = true;
      if (inBlock) {
        carried.push_back(line);
        if (line.empty()) inBlock = false;
      }
    }
  }
  bytes += "\r\n";
  for (const String& line : carried) {
    bytes += ToUtf8(line);
    bytes += "\r\n";
  }
  SaveFileAtomically(FileName, bytes);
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
}

TDrawingFileImage ReadDrawingFile(const String& FileName) {
  if (!FileExists(FileName))
    throw EDrawingFileError(Format(u"The drawing file \"%s\" does not exist", {FileName}));
  TLineSource src(FileName, ReadDrawingText(FileName));
  if (src.AtEnd() || src.Next() != u"[Common]") Malformed(FileName, u"it is not a drawing file");
  const String version = src.AtEnd() ? String() : src.Next();
  TDrawingFileImage d;
  if (version == OldVersionLine) {
    ReadOld(FileName, d);
    return d;
  }
  if (version != VersionLine)
    Malformed(FileName, Format(u"the version line \"%s\" is not known", {ShownInput(version)}));
  ReadCurrent(src, d);
  return d;
}

void TDrawCurve::LoadFromFile(const String& FileName, bool& inch) { TakeOver(ReadDrawingFile(FileName), inch); }

void TDrawCurve::LoadFromFile2(const String& FileName, bool& inch) {
  if (!FileExists(FileName))
    throw EDrawingFileError(Format(u"The drawing file \"%s\" does not exist", {FileName}));
  ReadDrawingText(FileName);  // refuses a giant before the ini layer reads it
  TDrawingFileImage d;
  ReadOld(FileName, d);
  TakeOver(d, inch);
}
