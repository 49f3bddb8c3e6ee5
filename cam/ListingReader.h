#pragma once
// The one reader of an NC listing, which reads it as a lathe control does:
// X words are radii until G07 makes them diameters and G08 radii again,
// G20/G21 name the unit, G02/G03 with R or I and K move in the ZX plane (G18: Z right and X
// up, G02 clockwise; an arc in G17 is refused), and the peck drilling (G83) and threading (G76)
// cycles are expanded into the moves the control makes of them. It keeps
// the control's modal state from line to line and turns each line into the
// moves of both tools; a line it cannot read as the control would is
// refused and reported, never skipped. The generator's check, the backplot
// and the tests all read through it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cam/Door.h"
#include "classlib/SysUtils.h"

namespace machining {

struct Move {
  // Each member starts from its own initializer below, and only there: a
  // move added to a reading (one a line) is not cleared whole first.
  Move() {}
  int motion = 0;        // 0 rapid, 1 line, 2 clockwise arc, 3 counter-clockwise arc
  ZX from, to;
  double r = 0;          // arc radius
  std::string line;      // the listing's line (left empty when the reader keeps no text)
  size_t index = 0;      // the number of that line in the listing, from 0
  // Tool A, the second tool: where it stands from and to, in machine
  // coordinates as from and to. It stands the reader's tool distance
  // further along the profile than the first tool (see SetToolADistance),
  // at the height of its last A word, and moves straight beside every move
  // of the first tool, a cycle's too. Before the listing's first A word it
  // stands at the height it stood at the start, as on the control, which
  // moves it from there to that word.
  ZX aFrom, aTo;
  // The line has an A word (a line with an A word alone moves tool A only:
  // from and to are the same); `aFirst`: the listing's first.
  bool second = false;
  bool aFirst = false;
  // The feed of a feed move is per minute (G94), else per revolution.
  bool perMinute = false;
  // The move is one of a canned cycle's (G76, G83).
  bool cycle = false;
  // A threading pass of G76 (its feed along the thread): the radius of the
  // thread's crest, on the side the cycle cuts from.
  bool thread = false;
  double crest = 0;
  // A rapid of a way the generator planned between the post's own lines:
  // held to the post's clearance, where those lines are held to less.
  bool way = false;
};

// Why the reader refused a line. Most lines it refuses because it cannot
// read them as the control does; of those, some it can say more of, and
// the check tells the user what to change.
enum class Refusal : unsigned char {
  Unreadable,       // an unknown G or M code or address, a word without its number, ...
  // The line sends the tool to a place the control keeps and the listing
  // does not say (G28, G30, G53, G92, a work offset other than G54).
  Elsewhere,
  Compensation,     // it turns on the nose-radius compensation (G41, G42)
  // A threading cycle while the spindle stands (no M3 or M4 yet, or an M5
  // or M19 since, this line's own words included): the control cuts no
  // thread on a spindle that does not turn and stops there.
  SpindleStopped,
  // A feed move per revolution (G95) while the spindle's speed is zero (no
  // S word yet, or an S0 since, this line's own S included): the control
  // has nothing to feed by and stops there, whether or not the spindle
  // turns.
  NoSpeed,
  NoFeed,           // a feed move at a feed of zero
  // An arc (G02, G03) the control cannot cut: its radius R too short for
  // its ends, its centre (I, K) not as far from both ends, its centre at
  // its start, its ends one point with R, neither R nor I and K given or
  // both.
  Arc,
  // An arc given by R whose ends are one point: a whole circle, which R
  // cannot give (its centre could lie anywhere on a circle round the
  // point); the control refuses it.
  ArcWholeByR,
  // An arc with a J word: the offset along Y, no axis of the ZX plane; the
  // control refuses it whatever else the line gives.
  ArcJWord,
  // An arc while the G17 plane holds: the control turns it across X and Y,
  // an axis a two-axis lathe has not.
  ArcAcross,
};

// A line the reader refused: its number in the listing, its text and why.
struct RefusedLine {
  size_t index = 0;
  std::string line;
  Refusal reason = Refusal::Unreadable;
  bool operator==(const RefusedLine&) const = default;
};

// The moves of a listing in its own unit. The lines it cannot read as the
// control does (an unknown G or M code or address, a word without its number,
// an expression, a word twice, a comment left open) are reported in
// `refused`, in their order, and their words are not followed: the reading
// cannot say what the control would make of them.
struct Program {
  std::vector<Move> moves;
  bool inch = false, metric = false;
  std::vector<RefusedLine> refused;
  // The lines with a T word: where the tool stood when the line came (the
  // control changes the tool before it moves on), and tool A beside it,
  // and whether the line also holds an M06.
  struct ToolWord {
    size_t index = 0;
    ZX at;
    bool m6 = false;
    ZX aAt;
  };
  std::vector<ToolWord> toolWords;
};

// Reads a listing line by line, keeping the control's modal state between
// lines, so that a listing can be read as it grows.
//
// The peck drilling cycle (G83, in the G17 plane) moves in rapid to its X
// word and its plane R, pecks Q deep at feed down to its Z word, each peck
// back to R and in rapid down again to just short of the depth reached, and
// ends at the height it began at (G98) or at R (G99). The cycle holds
// until a G00 to G03 or a G80: a line of coordinates alone drills again,
// its plane R, peck and depth those of the cycle before where it does not
// give them. After a G80 coordinates alone move nothing the control would
// accept. The threading cycle
// (G76) cuts its passes as the control does (I, J and K diameters in
// diameter mode like X; each pass in rapid, along at feed, out in rapid,
// shifted along the flank by the infeed angle Q) along the drive line
// from where the tool stands to its Z word, and leaves the tool at its X
// and Z words (either one may be missing: the tool keeps that coordinate).
// The control refuses it while the spindle stands, as the reading does.
// It starts feeding per minute (G94) with a speed of zero, and refuses a
// feed per revolution (G95) until an S word gives a speed above zero
// (G96 one of its own line): so does the reading.
// In face turning the A word is the second tool's Z, else its cross
// position like X.
class ListingReader {
public:
  // Tool A starts at the start's height (its Z in face turning), the tool
  // distance 0.
  ListingReader(ZX start, const Door& door);
  // Tool A stands `distance` further along the profile than the first tool
  // in the moves of the lines read from now on (each two-tool run has its
  // own). Along Z, or along X as a radius in face turning.
  void SetToolADistance(double distance) { FADistance = distance; }
  // Where tool A stands before the listing's first A word, if not at the
  // start's height: its height (its Z in face turning).
  void SetToolAHeight(double height) { FAHeight = height; }
  // Where the lines read so far leave tool A: its distance along the
  // profile from the first tool, its height, and whether an A word of
  // the listing has placed it yet.
  double ToolADistance() const { return FADistance; }
  double ToolAHeight() const { return FAHeight; }
  bool ToolAPlaced() const { return FAGiven; }
  // Keep each move's line text (the tests print it; the generator names
  // the line by its number).
  bool KeepText = true;
  // Appends the moves of one line (its number `index`) to p.
  void Read(const String& line, size_t index, Program& p);
  // The same for a line its writer began with a sequence number: an N, its
  // digits and a blank, `numberLength` characters in all. The moves and
  // the state are those Read gives; the number's digits are only checked.
  void ReadNumbered(const String& line, size_t numberLength, size_t index, Program& p);
  const ZX& Position() const { return FCur; }
  // Whether the spindle turns as the lines read so far have left it.
  bool SpindleTurns() const { return FModal.spindle; }
  // Whether the motion the lines read so far hold is the rapid (G00), or
  // the straight feed (G01), and the feed it moves at (0: none given since
  // the start, G94 or G95).
  bool Rapid() const { return FModal.motion == 0; }
  bool StraightFeed() const { return FModal.motion == 1; }
  double Feed() const { return FModal.feed; }
  // Whether the last line was read as it would have been without the
  // sequence number it began with (an N and its digits): what follows the
  // number is a word of another letter, or nothing, or the tape's end, and
  // no other N word follows.
  bool SameWithoutNumber() const;
  // A control that reads X words as diameters without a G07 (told so by
  // the program, not by the listing).
  void AssumeDiameters() { FModal.diameters = true; }
  // Takes back the last line read: the reading as that line found it
  // (the moves it appended to its program stay there, the caller's to
  // drop). Once only: a second call finds the same state again.
  void TakeBackLine();
  // Appends the moves of `line` to p as the control would read it from
  // here, and leaves the reading as it was: what a line would do, asked
  // before it is written. Keeps no text.
  void ReadAhead(const String& line, Program& p);

private:
  // The words of one line, as read: the letters given (bit 0 for A) and
  // the number of each; a letter not given has none.
  struct TWords {
    uint32_t given = 0;
    double value[26];
    bool Has(char letter) const { return (given >> (letter - 'A') & 1) != 0; }
    double Value(char letter) const { return Has(letter) ? value[letter - 'A'] : 0; }
    bool surfaceSpeed = false;   // G96: the speed follows the radius, nothing moves
    bool feedMotion = false;     // a G01, G02 or G03: a feed even without coordinates
    bool m6 = false;
    Refusal reason = Refusal::Unreadable;   // why the control refuses the line, where it does
    // A G20 or G21 was read, and whether the program had named each unit
    // before the line (left unset without one).
    bool unitNamed = false;
    bool inchBefore, metricBefore;
    int cycle = 0;
  };
  // Reads the words of a line into w and the control's modal state: 1 when
  // all were read, 0 when the control refuses the line. Plain: from the
  // line as it stands, answering -1 where only its compacted text tells.
  // The text ends in a NUL, as a string's does: the scans stop at it.
  // Numbered: a sequence number of digits alone came before `from`.
  template <bool Plain, class C>
  int ReadWords(const C* from, const C* end, TWords& w, Program& p, bool numbered);
  // A G or M code of the line into w and the modal state; `groups` holds
  // the modal groups the line's codes named before it. False where the
  // control refuses the line.
  bool ReadG(double v, TWords& w, Program& p, uint32_t& groups);
  bool ReadOtherG(double v, TWords& w, Program& p, uint32_t& groups);
  bool ReadM(double v, TWords& w, uint32_t& groups);
  // Read, the line's first `numberLength` characters a sequence number of
  // digits alone and a blank (0: none such).
  void ReadLine(const String& line, size_t numberLength, size_t index, Program& p);
  struct TModal;
  // The words of a line the reading as it stands left to its compacted
  // text, into w from the state the line found: 1 when the control takes
  // them, 0 when it refuses the line, -1 for the tape's end, which says
  // nothing more.
  int ReadCompacted(const String& line, const TModal& before, TWords& w, Program& p);
  // The state back as the line found it.
  void Undo(const TModal& before, const TWords& w, Program& p);
  // Where the line's words send the tool, and the cycle they make it run
  // (0: none), the words a drilling cycle repeats taken from the cycle
  // before.
  struct TLineMotion {
    int cycle = 0;
    ZX target;          // its X set once the line is taken
    double r = 0, qWord = 0;
    bool hasZ = false, hasR = false, hasQ = false, hasC = false;
    bool hasMove = false;   // an X, Z or A word
  };
  TLineMotion MotionOf(const TWords& w, const TModal& before) const;
  // The arc of a G02 or G03 from the tool's place to `to`: its radius, and
  // where one longer than a half circle is split in two at its middle
  // (every reader of the moves takes an arc as at most a half circle).
  struct TArc {
    double r = 0;
    bool split = false;
    ZX middle;
  };
  // False where the control refuses the arc, `why` then saying why. R
  // words: a negative R the longer way round; I and K: the centre's offset
  // from the start, radii along X even in diameter mode, and Z.
  bool ArcOf(const TWords& w, const ZX& to, TArc& arc, Refusal& why) const;
  // Whether the control stops on the line's words, w.reason set to why
  // where more can be said than that it cannot read them.
  bool Refuses(const TLineMotion& m, TWords& w) const;
  // The moves of a drilling or threading cycle: false where the control
  // stops on it after all.
  bool FollowCycle(const String& line, size_t index, const TLineMotion& m, const TWords& w, double across,
                   Program& p);
  // The line without its comments and blanks, into FLine: false when a
  // comment is left open or closes none (the control refuses the line).
  bool Compact(const String& line);
  // The canned cycles' moves, each passed to add(motion, from, to, radius)
  // in turn; the tool ends where the cycle leaves it.
  template <class Add>
  bool PeckDrilling(const ZX& target, double r, double qWord, bool hasZ, bool hasR, bool hasQ, Add add);
  template <class Add>
  void Threading(const ZX& target, double r, double qWord, double i76, double j76, double k76, double hWord, Add add,
                 Program& p);
  ZX FCur;
  Door FDoor;
  // The modal state a line's words set as they are read, kept together: a
  // line the control refuses leaves it as the line found it, which takes
  // one copy of it a line.
  struct TModal {
    double speed = 0;          // the last S word: none at the start
    double feed = 0;           // the feed: none at the start, nor after G94 or G95
    // 0 to 3, 76 or 83 (the cycles hold), 80 (none): the control starts
    // with none, and refuses coordinates before a line names their motion.
    int motion = 80;
    int plane = 17;            // G17 until a G18
    bool spindle = false;
    bool diameters = false;
    bool perMinute = true;     // G94 until a G95, as the control starts
    bool inch = false;         // G21 until a G20
    bool backToStart = false;  // a cycle ends at its plane R (G99) until a G98
  } FModal;
  // The peck drilling cycle's words, kept while the cycle holds (set only
  // by a cycle the control takes).
  double FCycleR = 0, FCycleQ = 0, FCycleZ = 0;
  // Tool A: its height, its distance along the profile from the first
  // tool, and whether an A word has placed it yet.
  double FAHeight;
  double FADistance = 0;
  bool FAGiven = false;
  // Tool A's place beside the first tool's point p, at height h.
  ZX ToolAAt(const ZX& p, double h) const;
  // SameWithoutNumber of the last line where its words told (-1: they did
  // not, and the text is looked at again).
  signed char FNumberOnly = -1;
  // What a line read changes of the reading, as the last line found it:
  // kept from line to line so that the line can be taken back, never the
  // whole reader.
  struct TLineStart {
    ZX cur;
    TModal modal;
    double cycleR = 0, cycleQ = 0, cycleZ = 0;
    double aHeight = 0;
    bool aGiven = false;
    signed char numberOnly = -1;
  } FBefore;
  // The line being read, its comments left out. A buffer, no state: a
  // copy of the reader starts with its own.
  struct TLineBuffer {
    std::string Text;
    TLineBuffer() = default;
    TLineBuffer(const TLineBuffer&) {}
    TLineBuffer& operator=(const TLineBuffer&) { return *this; }
  } FLine;
};

// The whole listing, tool A `toolADistance` further along the profile.
Program ReadListing(const std::vector<String>& lines, ZX start, const Door& door = Door(), double toolADistance = 0);

// The centre of an arc move of radius r (the shorter arc, at most a half
// circle: the reader splits any longer one),
// clockwise for G02 with Z right and X up.
ZX ArcCentre(const Move& m);

}  // namespace machining
