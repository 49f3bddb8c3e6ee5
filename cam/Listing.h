#pragma once
// The listing one compilation writes, as an object of its own. It numbers
// each line, writes it and reads it once, as the control will, by one
// reader that follows where the tool stands; it holds the feeds a run has
// not written yet; and it owns the compilation's model and the check that
// reads the lines into it, before anything asks the model about the stock.
// The generator's runs and its ways talk to it.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cam/ListingCheck.h"
#include "cam/ListingReader.h"
#include "cam/Model.h"
#include "cam/Setup.h"
#include "cam/Variables.h"
#include "classlib/SysUtils.h"

class TStrings;

// Ends a generation where the listing refuses to go on: its check found a
// faulty move (the item's lines taken out again), or it grew too long.
// `Text` is the reason as a refusal gives it (" - ..."); the generator
// names the item.
class EListingRefusal {
public:
  explicit EListingRefusal(String text) : Text(std::move(text)) {}
  String Text;
};

// The generator's hold on its compilation's model: what the model is (its
// door, grid, unit and stock length) and what the generator gives it. What
// the model knows of the stock is asked only of the planner, once the lines
// written so far are read into it.
class TGeneratorModel {
public:
  void Make(const machining::Setup& setup, const std::vector<const oLCObject*>& partLayers) {
    F = std::make_unique<machining::Model>(setup, partLayers);
  }
  explicit operator bool() const { return F != nullptr; }
  // Asked as the model itself is: Model()->Active().
  const TGeneratorModel* operator->() const { return this; }
  TGeneratorModel* operator->() { return this; }
  bool Active() const { return F->Active(); }
  const machining::Door& Door() const { return F->Door(); }
  machining::UH InProfile(const machining::ZX& p) const { return F->InProfile(p); }
  machining::ZX Machine(const machining::UH& p) const { return F->Machine(p); }
  double Unit() const { return F->Unit(); }
  double Grid() const { return F->Grid(); }
  double Length() const { return F->Length(); }
  void SetLayers(const std::vector<const oLCObject*>& layers) { F->SetLayers(layers); }
  void AddRun(size_t item, const oLCObject& layer, Integer layerNumber, double from, double to, const String& caption) {
    F->AddRun(item, layer, layerNumber, from, to, caption);
  }
  // The model whole, for the check that reads the listing into it and the
  // planner that answers from it.
  machining::Model& Whole() { return *F; }

private:
  std::unique_ptr<machining::Model> F;
};

class TListing {
public:
  // Writes into `output`; `setup` (the post's numbering, the reference
  // point, the listing's last digit) must outlive the listing.
  TListing(TStrings& output, const machining::Setup& setup);

  // ---- the lines ---------------------------------------------------------
  // A new listing: no line, the tool at the reference point, nothing held.
  void Begin();
  Integer Count() const;
  // Whether the next line written takes a number (a post may leave its
  // first line without one); every later one does where the post numbers.
  void NumberNext(bool numbered) { FNumbering = numbered; }
  // Writes the line, its blanks at the end dropped, after its sequence
  // number, and reads it. Left out, taking no number: a line of blanks; a
  // line the machine would read twice over (the same as the last, or a
  // spindle start the same as the last line it acts on with nothing but
  // comments since); a rapid along X or Z alone, the rapid the motion
  // already, that takes the tool nowhere; a straight feed that changes
  // nothing but where the tool stands and takes it nowhere (nearer than
  // half the listing's last digit).
  void Write(std::u16string_view line);
  // Whether the lines written from now on are the legs of a way the
  // generator planned (marked so for the check), not the post's own.
  void WritingWay(bool way) { FWritingWay = way; }
  // Counts a line expanded for the listing: more than cMaxGeneratedLines
  // refuse it.
  void CountLine();
  Integer CountedLines() const { return FCounted; }
  // Takes the lines from `first` on out of the listing.
  void DropFrom(Integer first);
  // A line no control reads, at the listing's end: the compilation's
  // error. It takes no number and is not read.
  void AddUnread(const String& line);
  // The listing replaced by lines no control reads.
  void ReplaceUnread(const std::vector<String>& lines);
  // The last line's sequence number taken off it (the post keeps none on
  // its last line).
  void DropLastNumber();
  // The last line written kept back: it stands in the listing and the
  // tool stands where it leaves it, but the check does not read it yet,
  // so that it can still be taken back as if it had never been written (a
  // way's last leg that the next leg carries on along the same line). The
  // next line written, or the check told to read the part's lines whole,
  // hands it on. Nothing is kept where the line is not the last one read
  // or its number is read apart.
  void KeepLastBack();
  // Whether a line is kept back, nothing written after it.
  bool KeepsBack() const { return FKept.Has; }
  // The axis letter (X or Z) of a line that says a rapid (G00 or G0) and
  // one word moving that axis alone, nothing else; else 0.
  static Char RapidAxisAlone(std::u16string_view line);
  // The same for the kept line, without its number; 0 where none is kept.
  Char KeptRapidAxis() const;
  // The kept line taken out: its number, the reading, where the tool
  // stands and the last line as the listing had them before it. False
  // where no line is kept.
  bool TakeBackKept();

  // ---- where the tool stands ----------------------------------------------
  // Where the lines written so far leave the tool (machine terms, X a
  // radius).
  Extended ToolZ() const { return FTool.Z; }
  Extended ToolX() const { return FTool.X; }
  // The reading that follows where the tools stand: tool A's height and
  // distance too.
  const machining::ListingReader& Reader() const { return FReader; }
  double ToolADistance() const { return FReader.ToolADistance(); }
  // Tool A's height as the reading holds it, and the same set: a way
  // planned from where a step would leave tool A supposes it there for
  // as long as it is planned, then sets it back.
  double ToolAHeight() const { return FReader.ToolAHeight(); }
  void SetToolAHeight(double height) { FReader.SetToolAHeight(height); }
  // Tool A's distance along the profile in the lines read from now on.
  void SetToolADistance(Extended distance);
  // The control reads X words as diameters without a G07.
  void AssumeDiameters();
  // How the control would read `text` from where the listing leaves the
  // tools, the listing left as it is: where it reads one straight feed,
  // its ends (tool A's too) into `feed`; else false.
  struct TFeed {
    machining::ZX From, To, AFrom, ATo;
  };
  bool ReadsAsFeed(const String& text, TFeed& feed);

  // ---- the feeds not written yet -----------------------------------------
  // Feeds of a run held back in their order, as written; where the last of
  // them leaves the path (the profile's terms); how far they run; whether
  // they were held on the run's way in.
  struct THeldFeeds {
    std::vector<String> Lines;
    // Where each of them ends, in their order.
    std::vector<machining::UH> Ends;
    machining::UH To;
    double Length = 0;
    bool Entry = false;
    bool Empty() const { return Lines.empty(); }
  };
  const THeldFeeds& Held() const { return FHeld; }
  // Holds back the feed `text`, `length` long, to `to`.
  void Hold(const String& text, const machining::UH& to, double length, bool entry);
  // The held feeds forgotten: left out of the listing.
  void DropHeld();
  // The held feeds, in their order, no longer held.
  std::vector<String> TakeHeld();
  // The held feeds written as they came; whether there were any.
  bool WriteHeld();

  // ---- the model and the check -------------------------------------------
  // The model of the part the runs follow (`partLayers`, their numbers
  // `partNumbers`), kept clear of every layer in `layers`, and the check
  // that reads the listing into it.
  void StartCheck(const std::vector<const oLCObject*>& partLayers, std::vector<Integer> partNumbers,
                  const std::vector<const oLCObject*>& layers);
  const TGeneratorModel& Model() const { return FModel; }
  TGeneratorModel& Model() { return FModel; }
  bool Checking() const { return FCheck != nullptr; }
  TListingCheck& Check() { return *FCheck; }
  // The part of the listing written from here on: a run's lines or not.
  // A refused move takes its lines out.
  void BeginPart(bool run);
  Integer PartFirstLine() const { return FPartFirst; }
  // Whether the lines read from now on are a two-tool run's.
  void SetTwoTools(bool twoTools) { FTwoTools = twoTools; }
  // Reads the lines written since the check last took them into the
  // model, judging them; a faulty move takes the part's lines out of the
  // listing and refuses it (EListingRefusal). `more`: the part's lines go
  // on (a long run's batch).
  void CheckLines(bool more = false);
  // The same, where any lines wait or the check refuses whatever comes:
  // before anything asks the model about the stock.
  void ReadWaitingLines();

private:
  // The next sequence number with its letter and blank ("N30 "); the
  // counter moves on by a step.
  const String& NextSequenceNumber();
  // Reads the line just numbered (FNumbered); false where it takes the
  // line back (a straight feed that moves nothing).
  bool ReadLine();
  // The check reads the lines written since it last took them, bar a line
  // kept back (CheckLines).
  void CheckRead(bool more);
  // The kept line's moves handed on to the check's reading, in their
  // place: after every line before it, before any line after it.
  void HandOnKept();
  // The last line as the listing holds it, with the length of its number,
  // after the line after it was taken back; and the counter of the
  // sequence numbers set back by the step the taken line had.
  void RestoreLastLine();
  // Takes back the line just read, number `index`, where it is a straight
  // feed and nothing else, at the feed the one before held (`feedBefore`,
  // the motion the straight feed already): true where it did.
  bool TakeBackStandingFeed(size_t index, double feedBefore);
  // Whether the line (its body) is a rapid along X or Z alone, the rapid
  // the motion already, that takes the tool nowhere.
  bool MovesNothing(std::u16string_view body);

  TStrings& FOutput;
  const machining::Setup& FSetup;
  Integer FCounted = 0;
  bool FNumbering = false;          // the next line written is numbered
  String FNumbered;                 // the last line as the listing holds it
  size_t FLastNumberLength = 0;     // length of the last line's number, 0 when none
  String FBody;                     // the line without its number, where read apart
  String FActedOn;                  // the last line before a comment, while only comments follow it
  bool FAfterComment = false;       // the last line written is a comment
  // The last sequence number's text, and the counter's value after it:
  // while the counter holds that value, the next number is this one plus
  // the step, counted on in its digits.
  struct {
    String Text;                    // letter, digits, blank
    bool CountsOn = false;          // the digits are a whole number's, the counter exact
    double Next = 0, Before = 0;    // and the counter's value before the last number
    Integer Step = 0;
    // The step as its digits add: the zeros it ends with leave those of
    // the number as they are; the rest is added in front of them.
    size_t StepZeros = 0;
    UInt64 StepRest = 0;
  } FSequence;
  TVariableRef FActLineNo{u"ActLineNo"};
  // The reading of the listing: where the tool stands follows the lines
  // without their sequence numbers, which is the same reading unless a
  // number runs into what follows it or is no N word; from such a line on
  // the check's moves come from a reading of its own, with the numbers
  // (FControl). Until then FReader's moves are the check's.
  bool FNumberLetterN = true;
  struct {
    Extended Z = 0, X = 0;
  } FTool;
  machining::ListingReader FReader;
  std::optional<machining::ListingReader> FControl;
  machining::Program FLinesRead;    // what the check's reading read since the check last took it
  machining::Program FBodyMoves;    // what FReader reads apart, dropped
  machining::Program FAhead;        // what a line read ahead reads, kept from line to line
  // The most moves held for the check before it takes them: a long run is
  // judged in batches while it is written.
  static constexpr size_t kMostHeldMoves = 1024;
  THeldFeeds FHeld;
  // The line kept back (KeepLastBack): its index and the moves the check
  // has not read.
  struct {
    bool Has = false;
    size_t Index = 0;
    std::vector<machining::Move> Moves;
  } FKept;
  // The compilation's model, and the listing read back against it from
  // the start code on (the check refers to the model: it goes first).
  TGeneratorModel FModel;
  std::unique_ptr<TListingCheck> FCheck;
  bool FPartRun = false;
  Integer FPartFirst = 0;
  bool FTwoTools = false;
  bool FWritingWay = false;
  // The moves of the line just read marked as a planned way's: apart from
  // Write, which mostly writes none.
  void MarkWayLine();
};
