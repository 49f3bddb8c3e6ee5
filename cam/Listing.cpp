#include "cam/Listing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cam/CamData.h"
#include "cam/Compilation.h"
#include "cam/Variables.h"
#include "classlib/Lists.h"

TListing::TListing(TStrings& output, const machining::Setup& setup)
    : FOutput(output), FSetup(setup), FReader({}, setup.Turning) {}

Integer TListing::Count() const { return FOutput.Count(); }

void TListing::Begin() {
  FOutput.Clear();
  FActedOn.clear();
  FAfterComment = false;
  // The tool starts at the reference point.
  FTool.Z = FSetup.HomeZ;
  FTool.X = FSetup.HomeX;
  FReader = machining::ListingReader({static_cast<double>(FTool.Z), static_cast<double>(FTool.X)}, FSetup.Turning);
  FReader.KeepText = false;
  FControl.reset();
  FNumberLetterN = FSetup.NumberLetter == u"N" || FSetup.NumberLetter == u"n";
  FLinesRead = machining::Program();
  FHeld = THeldFeeds();
  FKept.Has = false;
  FKept.Moves.clear();
  FCounted = 0;
  FPartRun = false;
  FPartFirst = 0;
  FTwoTools = false;
  FWritingWay = false;
}

const String& TListing::NextSequenceNumber() {
  // A parameter named like the counter may have deleted it.
  Integer i = FActLineNo.Index();
  if (i < 0) {
    AddVariable(u"ActLineNo", 4, 0, FSetup.NumberStart);
    i = static_cast<Integer>(CamData.Variables.size()) - 1;
  }
  // Looked up once for the line: every written line takes a number.
  double& counter = CamData.Variables[static_cast<size_t>(i)].Value;
  const double before = counter;
  const Extended n = before;
  const Integer step = FSetup.NumberStep;
  counter = static_cast<double>(n + step);
  String& text = FSequence.Text;
  const String& letter = FSetup.NumberLetter;
  // Below 2^52 the counter moves on exactly.
  const bool countOn = FSequence.CountsOn && std::memcmp(&before, &FSequence.Next, sizeof before) == 0 &&
                       before < 4503599627370496.0 && FSequence.Step == step &&
                       text.size() > letter.size() + 1 + FSequence.StepZeros &&
                       std::u16string_view(text).starts_with(letter);
  if (countOn) {
    // The counter holds what the last line left: the number it writes is
    // the last one plus the step, added to the digits in place, in front
    // of as many as the step ends with zeros.
    Char* const digits = text.data() + letter.size();
    size_t k = text.size() - letter.size() - 1 - FSequence.StepZeros;
    UInt64 carry = FSequence.StepRest;
    while (carry != 0 && k > 0) {
      --k;
      const UInt64 sum = static_cast<UInt64>(digits[k] - u'0') + carry;
      if (sum < 10) {
        digits[k] = static_cast<Char>(u'0' + sum);
        carry = 0;
        break;
      }
      digits[k] = static_cast<Char>(u'0' + sum % 10);
      carry = sum / 10;
    }
    if (carry != 0) {
      Char front[24];
      size_t m = std::size(front);
      for (; carry != 0; carry /= 10) front[--m] = static_cast<Char>(u'0' + carry % 10);
      text.insert(letter.size(), front + m, std::size(front) - m);
    }
  } else {
    const Int64 number = Round(n);
    // The digits written backwards into a buffer: no text is built and joined.
    const bool negative = number < 0;
    UInt64 magnitude = negative ? UInt64(0) - static_cast<UInt64>(number) : static_cast<UInt64>(number);
    Char digits[24];
    size_t k = std::size(digits);
    do {
      digits[--k] = static_cast<Char>(u'0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[--k] = u'-';
    text.assign(letter);
    text.append(digits + k, std::size(digits) - k);
    text += u' ';
    // Counted on from here while the counter is a whole number that the
    // step moves on exactly.
    FSequence.CountsOn = !negative && Extended(number) == n;
    FSequence.Step = step;
    FSequence.StepZeros = 0;
    FSequence.StepRest = static_cast<UInt64>(step);
    while (step > 0 && FSequence.StepRest % 10 == 0) {
      FSequence.StepRest /= 10;
      ++FSequence.StepZeros;
    }
  }
  FSequence.Next = counter;
  FSequence.Before = before;
  return text;
}

namespace {

// Whether the line holds an M03 or M04 word (M3, M4 as well): a spindle
// start, either way round.
bool StartsTheSpindle(std::u16string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != u'M' && line[i] != u'm') continue;
    if (i > 0 && ((line[i - 1] >= u'A' && line[i - 1] <= u'Z') || (line[i - 1] >= u'a' && line[i - 1] <= u'z')))
      continue;
    size_t j = i + 1;
    while (j < line.size() && line[j] == u'0') ++j;
    if (j < line.size() && (line[j] == u'3' || line[j] == u'4') &&
        (j + 1 == line.size() || line[j + 1] < u'0' || line[j + 1] > u'9'))
      return true;
  }
  return false;
}

}  // namespace


void TListing::Write(std::u16string_view text) {
  // A condition's branch may leave a blank at the line's end; a line of
  // blanks is no line.
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  if (end == 0) return;
  const std::u16string_view body(text.data(), end);
  // A line the machine would read twice over is left out: the same as the
  // last line, or a spindle start the same as the last line the machine
  // acts on with nothing but comments since (a tool change's, then a
  // cycle's own at the same speed). Only a repetition of the whole line:
  // 'G01 X5' after 'G00 X5' is a different move. A left-out line takes no
  // number, so the written lines are numbered in even steps. FNumbered
  // still holds the last line. Compared as bytes: lines of one run are
  // mostly of one length and alike up to their coordinates' digits.
  const bool comment = body.front() == u'(';
  if (FOutput.Count() > 0) {
    const std::u16string_view last = std::u16string_view(FNumbered).substr(FLastNumberLength);
    const bool overComments = !comment && FAfterComment;
    const std::u16string_view acted = overComments ? std::u16string_view(FActedOn) : last;
    if (acted.size() == body.size() && std::memcmp(acted.data(), body.data(), body.size() * sizeof(Char)) == 0 &&
        (!overComments || StartsTheSpindle(body)))
      return;
    // Comments are few: the line before the first of them is kept aside.
    if (comment && !FAfterComment) FActedOn.assign(last);
  }
  // Only a rapid can move nothing: most lines' first three characters
  // (G01, G02, ...) say they are none, without a call.
  if (!comment && body.size() >= 4 && body[0] == u'G' && body[1] == u'0' && (body[2] == u' ' || body[2] == u'0') &&
      MovesNothing(body))
    return;
  // A line kept back is the check's to read before this one.
  if (FKept.Has) HandOnKept();
  FAfterComment = comment;
  // The line is built once, number and body, into a buffer that keeps its
  // room from line to line, and copied into the list.
  std::u16string_view number;
  if (FSetup.Numbered && FNumbering)
    number = NextSequenceNumber();
  else
    FNumbering = true;
  FLastNumberLength = number.size();
  FNumbered.clear();
  FNumbered.append(number).append(body);
  if (!ReadLine()) return;
  if (FWritingWay) [[unlikely]]
    MarkWayLine();
  FOutput.Add(FNumbered);
  // A long run's moves are judged as they come, a batch at a time, not
  // held to its end: the model takes them in the same order either way.
  if (FCheck && FLinesRead.moves.size() >= kMostHeldMoves) CheckRead(true);
}

void TListing::MarkWayLine() {
  const size_t index = static_cast<size_t>(FOutput.Count());
  for (auto m = FLinesRead.moves.rbegin(); m != FLinesRead.moves.rend() && m->index == index; ++m) m->way = true;
}

bool TListing::MovesNothing(std::u16string_view body) {
  // A G00 and X and Z words, each after a blank: most lines are none, and
  // their first two characters say so.
  if (body.size() < 4 || body[0] != u'G' || body[1] != u'0') return false;
  const size_t word = body[2] == u' ' ? 3 : body[2] == u'0' && body[3] == u' ' ? 4 : 0;
  if (word == 0 || body.size() == word) return false;
  for (size_t k = word - 1; k < body.size(); ++k)
    if (body[k] == u' ' && (k + 1 >= body.size() || (body[k + 1] != u'X' && body[k + 1] != u'Z'))) return false;
  // Read as the control reads it, from where the listing leaves the tool:
  // a line that drops out leaves the motion as it was, the rapid.
  if (!FReader.Rapid()) return false;
  FAhead.moves.clear();
  FAhead.refused.clear();
  FAhead.toolWords.clear();
  FBody.assign(body);
  FReader.ReadAhead(FBody, FAhead);
  if (!FAhead.refused.empty() || FAhead.moves.size() != 1) return false;
  // Nearer than half the listing's last digit: no move its words could
  // write (a reference point in inches stands between two of them).
  const machining::Move& m = FAhead.moves.front();
  const double hair = FSetup.Digit / 2;
  return std::fabs(m.from.z - m.to.z) < hair && std::fabs(m.from.x - m.to.x) < hair && !m.second;
}

bool TListing::ReadLine() {
  // The line is read once, as the control reads it; where the tool ends
  // up is kept.
  const size_t index = static_cast<size_t>(FOutput.Count());
  const bool numbered = FLastNumberLength != 0;
  if (FControl) {
    // Read apart: the check's moves with the number, where the tool
    // stands without it.
    if (numbered && FNumberLetterN)
      FControl->ReadNumbered(FNumbered, FLastNumberLength, index, FLinesRead);
    else
      FControl->Read(FNumbered, index, FLinesRead);
  } else {
    // What a standing feed is judged by, as the line finds it.
    const machining::ZX stood = FReader.Position();
    const bool straightBefore = FReader.StraightFeed();
    const double feedBefore = FReader.Feed();
    // The number is the one NextSequenceNumber gave: its digits need no
    // reading where its letter is N.
    if (numbered && FNumberLetterN)
      FReader.ReadNumbered(FNumbered, FLastNumberLength, index, FLinesRead);
    else
      FReader.Read(FNumbered, index, FLinesRead);
    if (!numbered || (FNumberLetterN && FReader.SameWithoutNumber())) {
      // Decided from the reading the line has had anyway: most lines move
      // the tool, and where it stands says so. Nearer than half the
      // listing's last digit, no move its words could write.
      const machining::ZX& at = FReader.Position();
      if (std::fabs(at.z - stood.z) * 2 < FSetup.Digit && std::fabs(at.x - stood.x) * 2 < FSetup.Digit) [[unlikely]]
        if (straightBefore && TakeBackStandingFeed(index, feedBefore)) return false;
      FTool.Z = at.z;
      FTool.X = at.x;
      return true;
    }
    // From this line on the two are read apart: the check's reading goes
    // on from the line as numbered, the tool's place reads it again
    // without its number.
    FControl.emplace(FReader);
    FReader.TakeBackLine();
  }
  FBody.assign(FNumbered, FLastNumberLength);
  FReader.Read(FBody, index, FBodyMoves);
  FBodyMoves.moves.clear();
  FBodyMoves.refused.clear();
  FBodyMoves.toolWords.clear();
  FTool.Z = FReader.Position().z;
  FTool.X = FReader.Position().x;
  return true;
}

bool TListing::TakeBackStandingFeed(size_t index, double feedBefore) {
  // One straight feed read from the line, which moves tool A neither.
  const std::vector<machining::Move>& moves = FLinesRead.moves;
  if (moves.empty() || moves.back().index != index || (moves.size() > 1 && moves[moves.size() - 2].index == index))
    return false;
  const machining::Move& m = moves.back();
  if (m.motion != 1 || m.second || m.cycle) return false;
  // Only a G01 (G1) with X, Z and F words, the feed the one already held:
  // any other word (a speed, a coolant's M) the control would act on.
  const std::u16string_view body = std::u16string_view(FNumbered).substr(FLastNumberLength);
  size_t k = 0;
  if (body.starts_with(u"G01 ")) k = 4;
  else if (body.starts_with(u"G1 ")) k = 3;
  else return false;
  for (; k < body.size(); ++k) {
    if (body[k] == u' ') continue;
    if (body[k] != u'X' && body[k] != u'Z' && body[k] != u'F') return false;
    while (k + 1 < body.size() && body[k + 1] != u' ') ++k;
  }
  if (FReader.Feed() != feedBefore || FOutput.Count() == 0) return false;
  // Back as the line found everything: the reading, the moves read, the
  // counter of the sequence numbers and the last line written.
  FReader.TakeBackLine();
  FLinesRead.moves.pop_back();
  RestoreLastLine();
  return true;
}

void TListing::RestoreLastLine() {
  if (FLastNumberLength != 0) {
    if (const Integer i = FActLineNo.Index(); i >= 0) CamData.Variables[static_cast<size_t>(i)].Value = FSequence.Before;
    FSequence.CountsOn = false;
  }
  FNumbered = FOutput.Strings(FOutput.Count() - 1);
  // The last line's number: its letter, its digits and a blank, as every
  // numbered line after the first has one.
  size_t number = 0;
  if (FLastNumberLength != 0 && FNumbered.starts_with(FSetup.NumberLetter)) {
    number = FSetup.NumberLetter.size();
    while (number < FNumbered.size() && FNumbered[number] >= u'0' && FNumbered[number] <= u'9') ++number;
    if (number < FNumbered.size() && FNumbered[number] == u' ') ++number;
  }
  FLastNumberLength = number;
  FAfterComment = FNumbered.size() > number && FNumbered[number] == u'(';
}

void TListing::KeepLastBack() {
  if (FKept.Has || FControl || FOutput.Count() < 2) return;
  const size_t index = static_cast<size_t>(FOutput.Count() - 1);
  // The line's moves are the last the reading read, and the check has not
  // taken them yet; a line it could not read, or one that changes the
  // tool, the check reads as it comes.
  std::vector<machining::Move>& moves = FLinesRead.moves;
  size_t first = moves.size();
  while (first > 0 && moves[first - 1].index == index) --first;
  if (first == moves.size() || (first > 0 && moves[first - 1].index > index)) return;
  if (!FLinesRead.refused.empty() && FLinesRead.refused.back().index >= index) return;
  if (!FLinesRead.toolWords.empty() && FLinesRead.toolWords.back().index >= index) return;
  FKept.Moves.assign(moves.begin() + static_cast<std::ptrdiff_t>(first), moves.end());
  moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(first), moves.end());
  FKept.Index = index;
  FKept.Has = true;
}

void TListing::HandOnKept() {
  FLinesRead.moves.insert(FLinesRead.moves.end(), FKept.Moves.begin(), FKept.Moves.end());
  FKept.Moves.clear();
  FKept.Has = false;
}

Char TListing::RapidAxisAlone(std::u16string_view line) {
  // The words, blank apart: G00 or G0 first, then one X or Z word whose
  // number is all the rest.
  auto word = [&line](size_t& at) {
    while (at < line.size() && line[at] == u' ') ++at;
    const size_t start = at;
    while (at < line.size() && line[at] != u' ') ++at;
    return line.substr(start, at - start);
  };
  size_t at = 0;
  const std::u16string_view motion = word(at), move = word(at);
  if (!word(at).empty() || (motion != u"G00" && motion != u"G0") || move.size() < 2) return 0;
  if (move[0] != u'X' && move[0] != u'Z') return 0;
  // A plain number: a sign, digits and one point at most.
  bool digit = false, point = false;
  for (size_t k = 1; k < move.size(); ++k) {
    const Char c = move[k];
    if (c >= u'0' && c <= u'9') digit = true;
    else if (c == u'.' && !point) point = true;
    else if (!(c == u'-' && k == 1)) return 0;
  }
  return digit ? move[0] : 0;
}

Char TListing::KeptRapidAxis() const {
  if (!FKept.Has || FOutput.Count() == 0) return 0;
  return RapidAxisAlone(std::u16string_view(FNumbered).substr(FLastNumberLength));
}

bool TListing::TakeBackKept() {
  if (!FKept.Has) return false;
  FKept.Moves.clear();
  FKept.Has = false;
  // Nothing was read after it: the reading goes back to where the line
  // found it, and the line leaves the listing with its number.
  FReader.TakeBackLine();
  FOutput.Delete(FOutput.Count() - 1);
  RestoreLastLine();
  FTool.Z = FReader.Position().z;
  FTool.X = FReader.Position().x;
  return true;
}

void TListing::CountLine() {
  if (++FCounted > (FSetup.MostLines > 0 ? FSetup.MostLines : cMaxGeneratedLines))
    throw EListingRefusal(u" - " + machining::Word(machining::job::TooManyLines{}));
}

void TListing::DropFrom(Integer first) {
  if (FKept.Has && FKept.Index < static_cast<size_t>(std::max<Integer>(first, 0))) HandOnKept();
  FKept.Has = false;
  FKept.Moves.clear();
  while (FOutput.Count() > first) FOutput.Delete(FOutput.Count() - 1);
}

void TListing::AddUnread(const String& line) {
  if (FKept.Has) HandOnKept();
  FOutput.Add(line);
}

void TListing::ReplaceUnread(const std::vector<String>& lines) {
  FKept.Has = false;
  FKept.Moves.clear();
  FOutput.Clear();
  FActedOn.clear();
  FAfterComment = false;
  for (const String& line : lines) FOutput.Add(line);
}

void TListing::DropLastNumber() {
  if (FOutput.Count() == 0 || FLastNumberLength == 0) return;
  const Integer last = FOutput.Count() - 1;
  FOutput.SetStrings(last, FOutput.Strings(last).substr(FLastNumberLength));
}

void TListing::SetToolADistance(Extended distance) {
  FReader.SetToolADistance(double(distance));
  if (FControl) FControl->SetToolADistance(double(distance));
}

void TListing::AssumeDiameters() {
  FReader.AssumeDiameters();
  if (FControl) FControl->AssumeDiameters();
}

bool TListing::ReadsAsFeed(const String& text, TFeed& feed) {
  FAhead.moves.clear();
  FAhead.refused.clear();
  FAhead.toolWords.clear();
  FReader.ReadAhead(text, FAhead);
  if (!FAhead.refused.empty() || FAhead.moves.size() != 1 || FAhead.moves.front().motion != 1) return false;
  const machining::Move& m = FAhead.moves.front();
  feed = {m.from, m.to, m.aFrom, m.aTo};
  return true;
}

void TListing::Hold(const String& text, const machining::UH& to, double length, bool entry) {
  if (FHeld.Empty()) FHeld.Length = 0;
  FHeld.Lines.push_back(text);
  FHeld.Ends.push_back(to);
  FHeld.To = to;
  FHeld.Length += length;
  FHeld.Entry = entry;
}

void TListing::DropHeld() {
  FHeld.Lines.clear();
  FHeld.Ends.clear();
  FHeld.Length = 0;
}

std::vector<String> TListing::TakeHeld() {
  std::vector<String> held;
  held.swap(FHeld.Lines);
  FHeld.Ends.clear();
  FHeld.Length = 0;
  return held;
}

bool TListing::WriteHeld() {
  const std::vector<String> held = TakeHeld();
  for (const String& line : held) Write(line);
  return !held.empty();
}

void TListing::StartCheck(const std::vector<const oLCObject*>& partLayers, std::vector<Integer> partNumbers,
                          const std::vector<const oLCObject*>& layers) {
  FCheck.reset();
  FModel.Make(FSetup, partLayers);
  FCheck = std::make_unique<TListingCheck>(FModel.Whole());
  std::sort(partNumbers.begin(), partNumbers.end());
  FCheck->SetPartLayers(std::move(partNumbers));
  // A way keeps clear of every layer, whether a run follows it or not.
  FModel->SetLayers(layers);
}

void TListing::BeginPart(bool run) {
  FPartRun = run;
  FPartFirst = FOutput.Count();
}

void TListing::ReadWaitingLines() {
  if (!FCheck) return;
  const machining::Program& read = FLinesRead;
  if (read.moves.empty() && read.refused.empty() && read.toolWords.empty() && !FCheck->Refusing()) return;
  // A line kept back stays out of it: it may yet be taken back.
  CheckRead(false);
}

void TListing::CheckLines(bool more) {
  if (FKept.Has) HandOnKept();
  CheckRead(more);
}

void TListing::CheckRead(bool more) {
  const String fault = FCheck->Read(FOutput, FLinesRead, FPartRun, FTwoTools, more);
  if (fault.empty()) return;
  DropFrom(FPartFirst);
  throw EListingRefusal(u" - " + fault + u".");
}
