#pragma once
// The generator reads its listing back as the control will, item by item
// while it grows, against a model of the material: the drawing's stock,
// less what each feed move removes, and the finished part. The lines are
// read once, by the generator's reader as it writes them; the check takes
// the moves read since it last looked. Both
// tools are followed: tool A from the listing's first A word on, beside
// tool X wherever it goes along the profile. A rapid move of either tool
// that runs through material, a feed move of a run that enters the
// finished part, a line the control would read otherwise than the check
// (or not at all), and a move along the profile before tool A has been
// placed in a two-tool run refuse the listing, naming the item. Neither
// tool may enter the chuck or the tailstock the drawing shows, nor, without
// a chuck, the bar left of the stock, where it runs on into the spindle. The
// chuck's jaws stand where they grip the stock; a collet holds no stock as
// thick as its face. While a centre holds the part's end no cut goes
// through to the axis, and the tool is changed no closer to the material,
// the chuck or the tailstock than the post's clearance. What the
// model holds is also what later items learn about the stock before them
// (the highest radius a thread's passes meet).
#include <memory>
#include <vector>

#include "cam/MachiningModel.h"
#include "cam/NCGenerator.h"

class TStrings;

class TListingCheck {
public:
  // Without a stock (a caller that gives none) nothing is checked.
  // The finished part is the deepest profile of `partLayers`.
  TListingCheck(const TDrawingMode& mode, const std::vector<const oLCObject*>& partLayers);
  bool Active() const { return FStock != nullptr; }

  // Takes the moves read from the lines the output gained since the last
  // call, and the lines read as unknown (`read`, emptied; the lines are
  // those of `output`, by number). `run`: the lines come from a run, which
  // follows its layer and may not enter the finished part; other macros
  // cut where their parameters say (a groove, a part-off, a drilled hole).
  // Answers what is wrong with the first faulty move, or an empty text.
  // The second tool of a two-tool run stands `secondOffset` further along
  // the profile than the first.
  String Read(const TStrings& output, machining::Program& read, bool run, Extended secondOffset = 0);

  // The highest the material reaches between two positions along the
  // profile (Z, or the radius in face turning) as the listing so far leaves
  // it; 0 where there is none.
  Extended HighestBetween(Extended a, Extended b) const;

private:
  // Applies moves in order; answers the first fault.
  // The tool changes are those of `tools` before the line `upTo`, each
  // judged where it comes among the moves.
  String Check(const TStrings& output, const machining::Move* first, const machining::Move* last, bool run,
               Extended secondOffset, double tolerance, double digits,
               const std::vector<machining::Program::ToolWord>& tools, size_t upTo);
  String DeeperThanAllowed(double depth) const;
  // Without a stock: only where tool A stands is kept.
  void FollowToolA(const machining::Program& read, Extended secondOffset);
  bool FFace;
  double FUnit;                            // millimetres per listing unit
  double FMaxDepth;                        // the deepest a run's feed may cut, in the listing's unit
  double FDigit;                           // the listing's last digit of a run's coordinates
  bool FInch;                              // the refusals name lengths in the listing's unit
  // A length as a refusal writes it: the number and the listing's unit.
  String Length(double v) const;
  // Tool A: placed once the listing has given an A word; it stands at the
  // height of its last one, the offset of its run further along the profile.
  bool FAPlaced = false;
  double FAHeight = 0, FAOffset = 0;
  // Whether a move of either tool enters the chuck, the tailstock or the
  // bar held in the spindle: the refusal, or an empty text; `advice`
  // receives what to change. `who` is what the refusal says moved: a rapid
  // or a feed move of the first tool, or tool A.
  enum class Mover { Rapid, Feed, ToolA };
  String MeetsFixture(const machining::Move& m, Mover who, String& advice) const;
  // Whether a feed move cuts the stock through, down to the axis or its
  // bore, while the tailstock's centre holds the part's end: the refusal,
  // or an empty text.
  String PartsThroughBetweenCentres(const machining::Move& m, Mover who, double tolerance) const;
  // Whether the line `tool` changes the tool closer to the material, the
  // chuck or the tailstock than the post allows: the refusal, or an empty
  // text.
  String ToolChangeTooClose(const TStrings& output, const machining::Program::ToolWord& tool) const;
  // What a fixture is called in a refusal.
  String FixtureName(int kind) const;
  machining::Move FToolAMove;              // tool A's move beside the first tool's
  machining::Part FPart;
  std::unique_ptr<machining::Stock> FStock;
  // What no move may enter. The refusal's texts, what it is called and
  // what to change, are built only when a move meets it.
  enum class FixtureKind { Chuck, Bar, Tailstock };
  struct Fixture {
    machining::Solid Solid;
    FixtureKind Kind;
    double Diameter = 0;                   // the bar's, in the listing's unit
  };
  std::vector<Fixture> FFixtures;
  // The chuck and the centre the drawing shows, by name (empty: none given).
  String FSpindleName, FTailstockName;
  bool FCentre = false;                    // a tailstock holds the part's end
  double FLength = 0;                      // the stock's, along the profile
  // Where the chuck cannot hold the stock, why: the first read refuses it.
  String FNotHeld;
  // The post's tool-change clearance, in the listing's unit, and whether
  // its tool change writes a T word without an M06 (the control changes
  // the tool on the T word alone).
  double FToolChangeClearance;
  bool FToolChangeByT = false;
};
