#include "drawing/Outlines.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "classlib/TextFiles.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"

namespace {

// Why one field of a point line is no coordinate, or an empty text; the
// value read goes to `v`. The outlines are held in whole millimetres: a
// fraction is refused, not rounded, or the jaws would be measured elsewhere
// than written.
String CoordinateFault(std::u16string_view field, Integer& v) {
  std::string text;
  for (const Char c : field) {
    // A sound number is ASCII; anything else only has to be told apart.
    if (c >= 0x80 || text.size() > 64) return NumberFormFault(TNumberFault::NotNumber);
    text.push_back(static_cast<char>(c));
  }
  double read = 0;
  const TNumberFault fault = ReadFileNumber(text, MaxOutlineCoordinate, read, 64);
  if (fault == TNumberFault::Beyond)
    return FormatMessageOr(888, u"lies beyond %d millimetres, the farthest an outline reaches",
                           {MaxOutlineCoordinate});
  if (fault != TNumberFault::None) return NumberFormFault(fault);
  if (read != std::trunc(read))
    return MessageOr(965, u"has a fraction; an outline's points are whole millimetres");
  v = static_cast<Integer>(read);
  return String();
}

// A point line reads 'x|y' or 'x,y', and nothing else. Why it does not, or
// an empty text.
String PointFault(const String& line, TPoint& p) {
  const std::u16string_view all(line);
  const size_t bar = all.find_first_of(u"|,");
  if (bar == std::u16string_view::npos || all.find_first_of(u"|,", bar + 1) != std::u16string_view::npos)
    return FormatMessageOr(886, u"\"%s\" is no point x|y", {ShownInput(line)});
  Integer xy[2] = {0, 0};
  const std::u16string_view fields[2] = {all.substr(0, bar), all.substr(bar + 1)};
  for (int k = 0; k < 2; ++k) {
    const String why = CoordinateFault(fields[k], xy[k]);
    if (!why.empty())
      return FormatMessageOr(887, u"in the point \"%s\", \"%s\" %s",
                             {ShownInput(line), ShownInput(String(fields[k])), why});
  }
  p = Point(xy[0], xy[1]);
  return String();
}

// The file holds the upper half from the axis and back; the lower half is
// its mirror image without doubling the two points on the axis.
void Mirror(oObject& o) {
  const size_t n = o.vertices.size();
  for (size_t k = n - 2; n >= 3 && k >= 1; --k) {
    const TPoint p = o.vertices[k];
    o.vertices.push_back(Point(p.x, -p.y));
  }
}

// The lines of the text at CR LF or LF. A CR alone was refused before: it
// would cut a line in two, or join a file's lines into one.
std::vector<std::u16string_view> OutlineLines(const String& text) {
  std::vector<std::u16string_view> lines;
  const std::u16string_view all(text);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find(u'\n', at);
    if (end == std::u16string_view::npos) end = all.size();
    std::u16string_view line = all.substr(at, end - at);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// The reader of one file: the outlines in file order and what to tell.
class TOutlineReader {
public:
  explicit TOutlineReader(const String& path) : FPath(path) {}

  // `notUtf8`: the lines of a file that holds UTF-8 that are not.
  void Read(const String& text, const std::vector<size_t>& notUtf8) {
    const std::vector<std::u16string_view> lines = OutlineLines(text);
    size_t damaged = 0;  // the next of notUtf8
    for (size_t i = 0; i < lines.size(); ++i) {
      const String line(lines[i]);
      const Integer lineNo = static_cast<Integer>(i + 1);
      // A damaged line is told, and leaves out the outline it belongs to:
      // its name or a point would read as other characters.
      if (damaged < notUtf8.size() && notUtf8[damaged] == i + 1) {
        ++damaged;
        const String why = MessageOr(1071, u"the line holds bytes that are no UTF-8 while the file is UTF-8: the "
                                           u"line is damaged");
        if (!FOpen || line.empty() || line[0] == u';') {
          Tell(lineNo, why);
          continue;
        }
        if (FExpectName) FOutlines.back().Name = TextAfterFirstSpace(line);
        Leave(lineNo, why);
        FOpen = true;  // its lines up to its EndDriver are its own
        continue;
      }
      if (line.empty() || line[0] == u';') continue;
      if (FOpen && FExpectName) {
        FExpectName = false;
        // A block whose Name line was left out would take its first point,
        // or its end, for a name.
        const bool marker = SameText(line, u"BeginDriver") || SameText(line, u"EndDriver");
        TPoint p;
        if (!marker && !PointFault(line, p).empty()) {
          FOutlines.back().Name = TextAfterFirstSpace(line);
          // An outline of no name would be listed as an empty line, which
          // no one can choose knowing what it is; so would one named by
          // characters that show nothing. "Name" alone is the keyword of a
          // name left out, not a name.
          if (ShowsNothing(FOutlines.back().Name) || SameText(Trim(line), u"Name")) {
            FOutlines.back().Name.clear();
            Leave(lineNo, FormatMessageOr(1040, u"its name line \"%s\" gives no name", {ShownInput(line)}));
            FOpen = true;  // its points up to its EndDriver are its own
          } else if (const Integer first = FNames.Give(FOutlines.back().Name, lineNo)) {
            // The list would show two outlines no one can tell apart; the
            // second is no choice of its own.
            Leave(lineNo, FormatMessageOr(1081, u"the name is given a second time: line %d names an outline so "
                                                u"already",
                                          {first}));
            FOpen = true;
          }
          continue;
        }
        Leave(lineNo, FormatMessageOr(966, u"it has no Name line: its BeginDriver is followed by \"%s\"",
                                      {ShownInput(line)}));
        // The points that follow are the nameless outline's, up to its end.
        FOpen = !marker;
        if (!SameText(line, u"BeginDriver")) continue;
      }
      const bool begin = SameText(line, u"BeginDriver");
      if (FOpen && begin) Leave(lineNo, FormatMessageOr(891, u"it has no EndDriver before the next BeginDriver", {}));
      if (FOpen && SameText(line, u"EndDriver")) {
        Close(lineNo);
      } else if (begin) {
        if (FOutlines.size() == MaxOutlines) {
          Tell(lineNo, FormatMessageOr(893, u"the file holds more than %d outlines, the most the list holds; this "
                                            u"one and those after it are left out",
                                       {static_cast<Integer>(MaxOutlines)}));
          return;
        }
        FOutlines.emplace_back();
        FOpen = FExpectName = true;
      } else if (FOpen) {
        AddPoint(line, lineNo);
      } else {
        Tell(lineNo, FormatMessageOr(892, u"\"%s\" stands outside every outline (BeginDriver ... EndDriver)",
                                     {ShownInput(line)}));
      }
    }
    if (FOpen) Leave(static_cast<Integer>(lines.size()), MessageOr(894, u"the file ends before its EndDriver"));
  }

  std::vector<oObject>& Outlines() { return FOutlines; }
  std::vector<String>& Faults() { return FFaults; }

private:
  void Tell(Integer lineNo, const String& what) {
    FFaults.push_back(FormatMessageOr(310, u"%s, line %d: %s", {FPath, lineNo, what}));
  }
  // The open outline is left out: it keeps its name and place, no vertices.
  void Leave(Integer lineNo, const String& why) {
    oObject& o = FOutlines.back();
    if (o.Fault.empty()) {
      o.Fault = FormatMessageOr(310, u"%s, line %d: %s", {FPath, lineNo, why});
      FFaults.push_back(o.Name.empty()
                            ? FormatMessageOr(967, u"An outline without a name is left out: %s", {o.Fault})
                            : FormatMessageOr(897, u"The outline \"%s\" is left out: %s", {o.Name, o.Fault}));
    }
    o.vertices.clear();
    o.vertices.shrink_to_fit();
    FOpen = FExpectName = false;
  }
  void AddPoint(const String& line, Integer lineNo) {
    oObject& o = FOutlines.back();
    if (!o.Fault.empty()) return;
    if (o.vertices.size() == MaxOutlinePoints) {
      Leave(lineNo, FormatMessageOr(889, u"it has more than %d points, the most an outline holds",
                                    {static_cast<Integer>(MaxOutlinePoints)}));
      FOpen = true;  // its lines up to its EndDriver are its own
      return;
    }
    TPoint p;
    const String why = PointFault(line, p);
    if (!why.empty()) {
      Leave(lineNo, why);
      FOpen = true;
      return;
    }
    o.vertices.push_back(p);
  }
  void Close(Integer lineNo) {
    oObject& o = FOutlines.back();
    FOpen = FExpectName = false;
    if (!o.Fault.empty()) return;
    // Fewer points draw no shape: such a chuck would keep nothing clear.
    if (o.vertices.size() < 3)
      Leave(lineNo, FormatMessageOr(890, u"it has %d point(s); an outline needs at least three",
                                    {static_cast<Integer>(o.vertices.size())}));
    // The lower half is mirrored without its two points on the axis: an
    // outline that begins or ends off the axis would lose a corner there
    // and keep the jaws narrower than drawn.
    else if (o.vertices.front().y != 0 || o.vertices.back().y != 0)
      Leave(lineNo, MessageOr(908, u"it does not begin and end on the axis (a point x|0)"));
    else
      Mirror(o);
  }

  // The line of each name given so far, by the name in capitals: names
  // that differ only in letter case are one to whoever chooses from the list
  // (letter case folded as every name of the program is compared).
  class TNames {
  public:
    Integer Give(const String& name, Integer lineNo) {
      const auto [at, added] = FLines.try_emplace(UpperCase(Trim(name)), lineNo);
      return added ? 0 : at->second;
    }

  private:
    std::unordered_map<String, Integer> FLines;
  };

  static bool ShowsNothing(const String& name) {
    return std::all_of(name.begin(), name.end(), [](Char c) { return c <= u' ' || LooksLikeNothingItIs(c); });
  }

  String FPath;
  TNames FNames;
  std::vector<oObject> FOutlines;
  std::vector<String> FFaults;
  bool FOpen = false, FExpectName = false;
};

// Bytes no text file holds (a program, a picture, a text in UTF-16): the
// file is no outline file, and none of its lines is an outline's.
bool HoldsNoText(const std::string& bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return IsControlCharacter(static_cast<unsigned char>(c)); });
}

}  // namespace

std::vector<String> LoadOutlineFile(oSpindle& set, const String& path) {
  String why = WhyNoFile(path);
  set.File = path;
  if (why == MessageOr(61, u"does not exist.")) {
    // Nothing to tell unless an outline of it is chosen.
    set.FileFault = FormatMessageOr(969, u"The outline file \"%s\" does not exist", {path});
    return {};
  }
  std::string bytes;
  // A larger file is refused while it is read ("it is larger than 4 MB").
  if (why.empty()) ReadRegularFile(path, MaxOutlineFileSize, bytes, why);
  if (why.empty() && HoldsNoText(bytes))
    why = MessageOr(896, u"it holds bytes no text file holds, so it is no outline file");
  // Lines end as in every text file the program reads; a CR alone is no
  // line end to guess at.
  size_t crLine = 0;
  if (const TLineFault fault = why.empty() ? FirstLineFault(bytes, crLine) : TLineFault::None;
      fault == TLineFault::CrAlone)
    why = LineFaultText(fault);
  else if (fault != TLineFault::None)
    why = FormatMessageOr(981, u"line %d: %s", {static_cast<Integer>(crLine), LineFaultText(fault)});
  set.Objects.clear();
  set.FileFault.clear();
  if (!why.empty()) {
    set.FileFault = FormatMessageOr(898, u"The outline file \"%s\" cannot be read: %s", {path, why});
    return {set.FileFault};
  }
  TOutlineReader reader(path);
  reader.Read(DecodeText(bytes), LinesNotUtf8(bytes));
  set.Objects = std::move(reader.Outlines());
  std::vector<String> faults = std::move(reader.Faults());
  // An empty file, or one of comments only, would leave the chuck out
  // without a word.
  if (set.Objects.empty()) {
    set.FileFault = FormatMessageOr(968, u"The outline file \"%s\" holds no outline (no BeginDriver ... EndDriver block)",
                                    {path});
    faults.insert(faults.begin(), set.FileFault);
  }
  return faults;
}

void ListOutlineNames(const oSpindle& set, TStrings* list) {
  if (!list) return;
  list->BeginUpdate();
  list->Clear();
  for (const oObject& o : set.Objects) list->Add(o.Name);
  list->EndUpdate();
}

void SelectOutline(oSpindle& set, Integer index, const String& Chosen) {
  if (index == -1) {
    ClearSelectedOutline(set);
    return;
  }
  // The settings name the outline by its place: one the file no longer
  // holds is no outline to measure, nor is the first one in its place.
  if (index < 0 || static_cast<size_t>(index) >= set.Objects.size()) {
    ClearSelectedOutline(set);
    const String chosen =
        !Chosen.empty() ? Chosen : FormatMessageOr(1100, u"The outline number %d (counted from 0) was chosen", {index});
    set.Fault = !set.FileFault.empty()
                    ? set.FileFault
                    : FormatMessageOr(970, u"%s, but the outline file \"%s\" holds %d outline(s), numbered from 0; "
                                           u"choose one in the application button's Preferences (Editor Preferences page)",
                                      {chosen, set.File, static_cast<Integer>(set.Objects.size())});
    return;
  }
  const oObject& o = set.Objects[static_cast<size_t>(index)];
  set.Name = o.Name;
  set.Count = o.count;
  set.Vertices = o.vertices;
  set.Fault = o.Fault;
}

void ClearSelectedOutline(oSpindle& set) {
  set.Name.clear();
  set.Count = 0;
  set.Vertices.clear();
  set.Fault.clear();
}
