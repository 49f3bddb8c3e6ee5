/*
 * Turns the structured reasons for which a compiled program or a planned way is refused into the
 * sentences the user reads. Three overloads of Word are the way in: a Fault goes through TWords,
 * which joins what happened, where it happened and what to change; a WayFault goes through
 * TWayWords; a JobFault is visited by TJobWords. Nothing is decided or changed here: the kind
 * stored in the value picks the sentence, and the variant stored beside it must hold the numbers
 * of that same kind. X values arrive as radii unless their name says diameter, and are mostly
 * doubled on the way into the text.
 */
#include "cam/Refusals.h"

#include <cmath>

#include "cam/CamData.h"
#include "cam/Compilation.h"
#include "cam/ItmCatalogue.h"
#include "cam/WayPlan.h"
#include "core/Language.h"
#include "core/TextNum.h"

// A coordinate in a refusal of a way: as the listing's digits would say
// it, without trailing zeros. A value the user is told to go to or beyond
// is rounded outward, the way that keeps its clearance: up (`outward` 1)
// where it says "above" or "at least", down (-1) where it says "or deeper"
// or "at most"; a place only shown, to the nearest (0). The nearest fourth
// decimal may lie a hair short of the clearance it keeps (in an inch
// drawing half a ten-thousandth of an inch); a hair of arithmetic past a
// digit is that digit.
String RefusalCoordinate(Extended v, int outward) {
  // The rounding to a chosen side has to come before the formatting, which would otherwise round
  // to the nearest digit. Traced with 1.23456: scaled is 12345.6, so outward 1 gives 1.2346 and
  // outward -1 gives 1.2345. With 0 the value goes to the formatting as it is.
  if (outward != 0) {
    const Extended scaled = v * 10000;
    // The 1e-6 is counted in fourth decimals, so it forgives a ten-billionth of a unit. A 2.5 that
    // arithmetic left as 2.50000000000001 scales to just over 25000, and without the allowance the
    // ceiling would make it 2.5001.
    v = (outward > 0 ? std::ceil(scaled - 1e-6L) : std::floor(scaled + 1e-6L)) / 10000;
  }
  String text = FloatToStrF(v, ffFixed, 15, 4);
  // Zeros are stripped only behind a decimal point; without this test a text such as 100 would
  // lose the zeros that carry its size. The loop needs no check for an empty text, because the
  // point stops it at the latest.
  if (text.find(u'.') != String::npos) {
    while (text.back() == u'0') text.pop_back();
    // A whole number has lost its decimals by now and ends in the bare point: 3.0000 became "3."
    // and leaves as 3.
    if (text.back() == u'.') text.pop_back();
  }
  // A small negative value can round to zero and keep its sign, for instance -0.3 of a fourth
  // decimal whose ceiling is a negative zero. It is shown as plain 0.
  return text == u"-0" ? String(u"0") : text;
}

namespace machining {

namespace {

// A value that rounds to nothing is written without a sign: a point found
// a rounding error behind Z0 stands at Z0.0000, not Z-0.0000.
String Number(double v) { return FloatToStrF(std::fabs(v) < 0.00005 ? 0.0 : v, ffFixed, 15, 4); }

// A value the user is told to enter: as Number without its trailing zeros.
String Value(double v) {
  // Number has already rounded to the nearest fourth decimal, so a caller that needs a certain
  // side passes the value through RoundedUp or RoundedDown first. Without that, 24.69134 would be
  // told as 24.6913 even where only more than that will do.
  String text = Number(v);
  // Strips from the right and stops once the point itself is gone: 12.5000 becomes 12.5, and
  // 10.0000 becomes 10 rather than 1.
  while (text.find(u'.') != String::npos && (text.back() == u'0' || text.back() == u'.')) {
    const bool point = text.back() == u'.';
    text.pop_back();
    if (point) break;
  }
  return text == u"-0" ? String(u"0") : text;
}

// A value the user is told to enter, written with four decimals, rounded
// down or up: towards the side where it works.
double RoundedDown(double v) { return std::floor(v * 1e4 + 1e-6) / 1e4; }
// Up and down mean towards larger and smaller numbers, not away from zero: -3.00001 rounds down to
// -3.0001, which along Z is the deeper cut, and up to -3. The 1e-6 keeps a value that is a
// four-decimal number but for arithmetic noise at that number.
double RoundedUp(double v) { return std::ceil(v * 1e4 - 1e-6) / 1e4; }

// Words a Fault in two halves that Word joins: What says what happened, Change says what to do
// about it. The two are chosen by separate Says values and read separate variants (N and A), so
// one kind of event can carry different advice.
class TWords {
public:
  // Only a reference to the wording is kept, so the Wording must outlive this object. Word
  // satisfies that by building the object on its own stack from its parameter.
  explicit TWords(const Wording& w) : W(w) {}

  // A length: the number and the listing's unit.
  String Length(double v) const {
    // Only the unit's name is chosen here; the number is not converted. The length must therefore
    // already be in the drawing's unit, inches for an inch drawing.
    return Number(v) + u" " + (W.Inch ? MessageOr(286, u"in") : MessageOr(285, u"mm"));
  }

  // The chuck and the tailstock are called by the name in the wording when it has one, and by the
  // general word when it is empty. A surface outside the listed ones gives an empty text, which
  // would leave a gap in the sentence around it.
  String Name(Surface s) const {
    switch (s) {
      case Surface::Part:
        return MessageOr(701, u"the finished part");
      case Surface::Material:
        return MessageOr(415, u"the material");
      case Surface::Chuck:
        return W.SpindleName.empty() ? MessageOr(287, u"the chuck")
                                     : FormatMessageOr(412, u"the chuck \"%s\"", {W.SpindleName});
      case Surface::Bar:
        return MessageOr(288, u"the bar held in the spindle");
      case Surface::Tailstock:
        return W.TailstockName.empty() ? MessageOr(289, u"the tailstock")
                                       : FormatMessageOr(413, u"the tailstock's centre \"%s\"", {W.TailstockName});
    }
    return String();
  }

  // What moved, as a fault that met something says it.
  static String Moved(Mover who) {
    // Whatever is neither Rapid nor Feed is worded as tool A, so a new Mover value would be called
    // tool A here until it gets a branch of its own.
    return who == Mover::Rapid  ? MessageOr(293, u"a rapid move")
           : who == Mover::Feed ? MessageOr(294, u"a feed move")
                                : MessageOr(295, u"tool A");
  }
  // What cut: a feed move of the first tool, or tool A.
  static String Cutter(Mover who) { return who == Mover::ToolA ? MessageOr(295, u"tool A") : MessageOr(294, u"a feed move"); }

  // Where a move was: its ends and its line.
  static String Where(const Fault& f) {
    // The text begins with a space so that it can be put directly behind a sentence or a %s. The
    // ends are stored with X as a radius and doubled here: a move from x 12.5 is told as X25.0000,
    // as the listing writes it.
    return u" " + FormatMessageOr(297, u"(from Z%s X%s to Z%s X%s, X as a diameter), in the line \"%s\"",
                                  {Number(f.From.z), Number(2 * f.From.x), Number(f.To.z), Number(2 * f.To.x), f.Line});
  }

  // Words a line that the control would refuse or that cannot be followed. Only the reason and the
  // line's text are used, so neither variant of the Fault needs to be filled for this kind.
  static String Reading(const Fault& f) {
    const String& line = f.Line;
    switch (f.Reason) {
      case Refusal::Elsewhere:
        return FormatMessageOr(298, u"the line \"%s\" sends the tool to a place the control keeps (a home position, machine coordinates, another work offset or a shifted zero) that the listing does not give: move to points of the drawing instead",
                               {line});
      case Refusal::Compensation:
        return FormatMessageOr(430, u"the line \"%s\" turns on the tool nose's radius compensation (G41 or G42), which the check does not model: let the post-processor write the path the tool's point follows, without G41 or G42",
                               {line});
      case Refusal::SpindleStopped:
        return FormatMessageOr(550, u"the line \"%s\" cuts a thread (G76) while the spindle is not turning, which the control refuses: start the spindle with M03 or M04 before the cycle",
                               {line});
      // Feed per revolution is multiplied by the spindle speed to give the tool's speed, so with a
      // speed of zero the tool would not move at all; hence the advice names both the S word and
      // G94.
      case Refusal::NoSpeed:
        return FormatMessageOr(590, u"the line \"%s\" feeds per revolution (G95) while the spindle speed is zero, which the control refuses: give a speed above zero with an S word before it, or feed per minute (G94)",
                               {line});
      case Refusal::NoFeed:
        return FormatMessageOr(591, u"the line \"%s\" feeds at a feed of zero, which the control refuses: give a feed above zero with an F word before it or on the line (the control sets the feed to zero at every G94 and G95)",
                               {line});
      // The limit on R in the text is geometry: no circle with a radius below half the chord
      // passes through both ends. For ends 10 apart R has to be at least 5.
      case Refusal::Arc:
        return FormatMessageOr(594, u"the line \"%s\" moves on an arc the control refuses: give its radius R (at least half the distance between its ends) or its centre's offsets I and K from its start (as far from both ends), one of them, not both",
                               {line});
      // With both ends at one point, circles of radius R in any direction pass through it, so R
      // leaves the centre open. That is why this case has advice of its own instead of the general
      // one for arcs, which offers R.
      case Refusal::ArcWholeByR:
        return FormatMessageOr(953, u"the line \"%s\" moves on an arc that ends where it begins, a whole circle, which the control refuses with a radius R (R cannot tell where its centre lies): give its centre's offsets I and K from its start, or cut it in two arcs",
                               {line});
      case Refusal::ArcJWord:
        return FormatMessageOr(954, u"the line \"%s\" moves on an arc with a J word, which the control refuses: J is the centre's offset along Y, no axis of the ZX plane; give the centre's offsets as I (along X) and K (along Z), or its radius R",
                               {line});
      case Refusal::ArcAcross:
        return FormatMessageOr(928, u"the line \"%s\" moves on an arc in the G17 plane, across X and Y, which a lathe turning in Z and X cannot cut: give G18 before it",
                               {line});
      // Leaves the switch for the general sentence below it, which also catches a reason that has
      // no case.
      case Refusal::Unreadable:
        break;
    }
    return FormatMessageOr(299, u"the line \"%s\" cannot be read as the control reads it", {line});
  }

  // Words the kinds of a tool change too near to something. It reads N as Fault::ToolChange, so it
  // may be called only for the kinds What sends here; with another alternative std::get throws
  // std::bad_variant_access.
  String ToolChange(const Fault& f) const {
    const auto& n = std::get<Fault::ToolChange>(f.N);
    // The suggested clearance below is the distance that is really there, turned into millimetres
    // by W.Unit and rounded down. A distance of 3.81237 mm is offered as 3.8123; rounding to the
    // nearest could offer a bound slightly larger than the distance, and the same change would be
    // refused again.
    const String z = Number(n.At.z), x = Number(2 * n.At.x), away = Length(n.Away), bound = Length(n.Clearance),
                 what = Name(f.On);
    // The clearance that would do, in millimetres as the post's header
    // states it.
    const String clearance = Value(RoundedDown(n.Away * W.Unit));
    switch (f.What) {
      // The tool stands within the surface, so there is no distance to report: the sentence names
      // the required clearance and leaves out the measured one.
      case Says::ToolChangeInside:
        return FormatMessageOr(643, u"the tool is changed at Z%s X%s, inside %s, in the line \"%s\": take the tool out of it, at least the post-processor's tool-change clearance of %s (ToolChangeClearance in its header) away, before the change; where it stands at the reference point, move that point (the Points window) clear of it",
                               {z, x, what, f.Line, bound});
      case Says::ToolChangeAtHome:
        return FormatMessageOr(722, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s, in the line \"%s\": move the reference point in the Points window farther from it, or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's definition file %s",
                               {z, x, away, what, bound, f.Line, clearance, W.PostFile});
      // The Z that would do is rounded up because larger Z lies further in front: 2.00001 is told
      // as 2.0001, so entering the shown digits does not fall short of the clearance.
      case Says::ToolChangeAtHomeFront:
        return FormatMessageOr(721, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s, in the line \"%s\": move the reference point in the Points window to Z%s or further in front, or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's definition file %s",
                               {z, x, away, what, bound, f.Line, Value(RoundedUp(n.WouldDo.z)), clearance, W.PostFile});
      // WouldDo.x may be negative and is told by its size. Radius and diameter are rounded up
      // separately, so the second need not be exactly twice the first: 20.00003 gives a radius of
      // 20.0001 and a diameter of 40.0001, both at or beyond the needed place.
      case Says::ToolChangeAtHomeAbove:
        return FormatMessageOr(720, u"the tool is changed at the reference point Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s, in the line \"%s\": move the reference point in the Points window to X %s or above, a radius (diameter %s), or state a ToolChangeClearance of %s or less (in millimetres) in the post-processor's definition file %s",
                               {z, x, away, what, bound, f.Line, Value(RoundedUp(std::fabs(n.WouldDo.x))),
                                Value(RoundedUp(2 * std::fabs(n.WouldDo.x))), clearance, W.PostFile});
      // The same measurement away from the reference point. Moving that point would not help, so
      // the advice is to travel further before the change, and no other ToolChangeClearance is
      // suggested.
      case Says::ToolChangeTooClose:
        return FormatMessageOr(416, u"the tool is changed at Z%s X%s, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": take the tool to the reference point or further away first",
                               {z, x, away, what, bound, f.Line});
      // What passes six kinds to this method and five have a case; the sixth, ToolAAtToolChange,
      // comes through here to the sentence about tool A below.
      default:
        break;
    }
    return FormatMessageOr(540, u"tool A stands at Z%s X%s when the tool is changed, %s from %s, closer than the post-processor's tool-change clearance of %s (ToolChangeClearance in its header), in the line \"%s\": take both tools to the reference point or further away first",
                           {z, x, away, what, bound, f.Line});
  }

  // Gives the first half of the text. Each case takes from N the alternative that belongs to its
  // kind, and a Fault whose What and N do not match ends in std::bad_variant_access, so whoever
  // fills one must set both together.
  String What(const Fault& f) const {
    switch (f.What) {
      case Says::Nothing:
        return String();
      // The stock's measure is stored as a diameter and the collet's face as a radius, so only the
      // second is doubled.
      case Says::NotHeld:
        return FormatMessageOr(411, u"the stock, %s across, cannot be held in %s: its face is drawn closed to the axis (a collet's nose, its collet inside) and is only %s across; choose a chuck whose jaws grip the stock in the application button's Preferences (Editor Preferences page), or a thinner stock",
                               {Length(std::get<Fault::NotHeldBy>(f.N).StockDiameter), Name(Surface::Chuck),
                                Length(2 * std::get<Fault::NotHeldBy>(f.N).ColletFaceRadius)});
      case Says::DrillTooWide:
        return FormatMessageOr(541, u"the drill's diameter of %s is not smaller than the stock's diameter of %s: it would leave no wall around its hole; give the item a narrower drill (Drill diameter) or the drawing a thicker stock",
                               {Length(std::get<Fault::Widths>(f.N).DrillDiameter),
                                Length(std::get<Fault::Widths>(f.N).StockDiameter)});
      // Names the mover, the surface and the point of contact, with X doubled to a diameter. The
      // ends of the move are not told here; Word adds them when the Fault is marked as Placed.
      case Says::MeetsFixture: {
        const ZX& at = std::get<Fault::Met>(f.N).At;
        return FormatMessageOr(296, u"%s meets %s at Z%s X%s", {Moved(f.Who), Name(f.On), Number(at.z), Number(2 * at.x)});
      }
      case Says::LineRefused:
        return Reading(f);
      case Says::RapidThrough: {
        const double depth = std::get<Fault::Depth>(f.N).Depth;
        return f.Who == Mover::ToolA
                   ? FormatMessageOr(306, u"a rapid move of tool A runs %s deep through the material", {Length(depth)})
                   : FormatMessageOr(302, u"a rapid move runs %s deep through the material", {Length(depth)});
      }
      case Says::IntoPart: {
        const double depth = std::get<Fault::Depth>(f.N).Depth;
        return f.Who == Mover::ToolA
                   ? FormatMessageOr(307, u"the second tool's feed move cuts %s into the finished part", {Length(depth)})
                   : FormatMessageOr(303, u"a feed move cuts %s into the finished part", {Length(depth)});
      }
      // Tool A has no sentence of its own: the whole sentence about the depth is built first and
      // set behind "tool A:", so a change of its wording reaches both tools. The file's name is
      // told because MaxDepth is stated there.
      case Says::TooDeep: {
        const auto& n = std::get<Fault::DepthOfCut>(f.N);
        String deeper = FormatMessageOr(304, u"a feed move cuts %s deep in one pass, deeper than the post-processor's maximum depth of cut of %s (MaxDepth in its definition file %s)",
                                        {Length(n.Depth), Length(n.Bound), W.PostFile});
        return f.Who == Mover::ToolA ? FormatMessageOr(308, u"tool A: %s", {deeper}) : deeper;
      }
      // This kind and InsideCrest share PastCrest, whose Past is a plain length. Which side of the
      // crest it lies on is told by the kind alone, and with it whether to turn down or to bore
      // out.
      case Says::AboveCrest:
        return FormatMessageOr(300, u"a threading pass meets material %s above the thread's crest: turn the stock down to the crest first",
                               {Length(std::get<Fault::PastCrest>(f.N).Past)});
      case Says::InsideCrest:
        return FormatMessageOr(301, u"a threading pass meets material %s inside the thread's crest: bore the stock out to the crest first",
                               {Length(std::get<Fault::PastCrest>(f.N).Past)});
      case Says::ToolAUnplaced:
        return MessageOr(305, u"tool A moves along the profile before the listing has placed it");
      case Says::ToolAPlacedAlong:
        return MessageOr(1104, u"the line that gives tool A its first A word also moves along the profile, so tool A would "
                               u"go along from wherever it stood: give tool A its A word on a line that moves it across alone first");
      // X keeps its sign here, because being below zero is the point of the message: a place at x
      // -0.5 is told as X-1.0000.
      case Says::PastAxis: {
        const auto& n = std::get<Fault::PastAxis>(f.N);
        const String z = Number(n.At.z), x = Number(2 * n.At.x);
        if (f.Who == Mover::ToolA)
          return FormatMessageOr(1077, u"the move takes tool A past the axis, to Z%s X%s (X as a diameter), where it would cut the far side of the part",
                                 {z, x});
        return FormatMessageOr(1076, u"%s takes tool X past the axis, to Z%s X%s (X as a diameter), where it would cut the far side of the part",
                               {Moved(f.Who), z, x});
      }
      // The mover is worded as a rapid in both branches, only with or without tool A, because
      // running along a surface is reported of rapids; Moved would call tool A's move just "tool
      // A".
      case Says::RunsAlong: {
        const auto& n = std::get<Fault::Along>(f.N);
        const String mover =
            f.Who == Mover::ToolA ? MessageOr(704, u"a rapid move of tool A") : MessageOr(293, u"a rapid move");
        return FormatMessageOr(700, u"%s runs %s along %s, closer than %s, from Z%s X%s on",
                               {mover, Length(n.Length), Name(f.On), Length(n.Clearance), Number(n.From.z), Number(2 * n.From.x)});
      }
      // The surface is always the tailstock, whatever On holds, since a part cut through comes
      // free between two holders only when the centre holds its end.
      case Says::CutsThroughHeld:
        return FormatMessageOr(414, u"%s cuts the stock through at Z%s while %s holds its end: the part would come free between the chuck and the centre; stop the cut above the axis (a part-off diameter above 0), or part off without the tailstock",
                               {Cutter(f.Who), Number(std::get<Fault::Through>(f.N).Z), Name(Surface::Tailstock)});
      // The kinds of a tool change share one alternative of N and several prepared texts, so they
      // are worded together in ToolChange.
      case Says::ToolChangeInside:
      case Says::ToolChangeAtHome:
      case Says::ToolChangeAtHomeFront:
      case Says::ToolChangeAtHomeAbove:
      case Says::ToolChangeTooClose:
      case Says::ToolAAtToolChange:
        return ToolChange(f);
      // Both kinds compare a cut with a layer that a later item finishes; for an outside layer the
      // cut went too low, for a bore's wall too high. X is told by its size, so a place on the far
      // side of the axis reads as a diameter. Caption is the later item's name here.
      case Says::BelowLaterRun:
      case Says::AboveLaterBore: {
        const auto& n = std::get<Fault::LaterCut>(f.N);
        const String depth = Length(n.Depth), layer = IntToStr(n.Layer), z = Number(n.At.z),
                     x = Number(2 * std::fabs(n.At.x)), item = IntToStr(n.Item);
        if (f.What == Says::AboveLaterBore)
          return FormatMessageOr(551, u"%s cuts %s above layer %s, a bore's wall, at Z%s X%s, which item %s, %s, finishes later",
                                 {Cutter(f.Who), depth, layer, z, x, item, f.Caption});
        return FormatMessageOr(431, u"%s cuts %s below layer %s at Z%s X%s, which item %s, %s, finishes later",
                               {Cutter(f.Who), depth, layer, z, x, item, f.Caption});
      }
      // The part is the layers the runs finish, which need not be the
      // layer the user drew the part on: the notice names them.
      case Says::BelowDrawnPart: {
        // Caption holds the layer or layers here, not an item's name, and Layers decides between
        // the singular and the plural sentence. The place of the move stands in the middle of the
        // sentence through Where, which is why Word leaves it out for this kind.
        const auto& n = std::get<Fault::PartCut>(f.N);
        if (n.Layers > 1)
          return FormatMessageOr(986, u"a feed move cuts %s into the part as layers %s draw it, the deepest of the layers the program's runs finish%s: the item leaves the part smaller than those layers there; check its positions and diameters against them",
                                 {Length(n.Depth), f.Caption, Where(f)});
        return FormatMessageOr(985, u"a feed move cuts %s into the part as layer %s draws it, the layer the program's runs finish%s: the item leaves the part smaller than that layer there; check its positions and diameters against it",
                               {Length(n.Depth), f.Caption, Where(f)});
      }
      // The tool ends the run on a face: the program steps off it rather
      // than follow the lead-out the user drew, which the listing lacks.
      case Says::LeadOutReplaced: {
        // Both points are told to the nearest fourth decimal, as places shown and not as limits to
        // keep. Their X is doubled, which the text says.
        const auto& n = std::get<Fault::LeadOut>(f.N);
        return FormatMessageOr(987, u"the run leaves the end of layer %s by a step off the surface it ends on, to Z%s X%s (X as a diameter), instead of along the lead-out drawn in the layer to Z%s X%s: its way leaves from there",
                               {IntToStr(n.Layer), Value(n.StepOff.z), Value(2 * n.StepOff.x), Value(n.Drawn.z),
                                Value(2 * n.Drawn.x)});
      }
      case Says::NoMaterial:
        return MessageOr(433, u"its feed moves meet no material: it cuts nothing where it stands; check its positions and diameters against the stock");
      // Kinds that are only advice end here with an empty text, as they belong to Change.
      default:
        break;
    }
    return String();
  }

  // What to change.
  String Change(Says says, const decltype(Fault::A)& a, Surface on, bool across) const {
    // Picks the advice by kind and reads the alternative of A that belongs to it. The surface is
    // used only by RapidsAwayFrom. The flag across means face turning, where the profile runs
    // along X: it turns positions that are otherwise a Z into radii, told as diameters.
    switch (says) {
      case Says::ClearOfChuck:
        return MessageOr(290, u"keep the item's moves clear of the chuck chosen in the application button's Preferences, whose jaws stand where they grip the stock (closed or opened to its diameter), not always where the drawing shows them");
      case Says::ClearOfBar:
        return FormatMessageOr(291, u"behind the stock's face at Z0 the bar runs on into the spindle at the stock's diameter of %s; keep the item's moves in front of that face or outside that diameter",
                               {Length(std::get<Fault::Bar>(a).Diameter)});
      case Says::ClearOfTailstock:
        return MessageOr(292, u"keep the item's moves clear of the tailstock the drawing shows (the tailstock chosen in the application button's Preferences)");
      case Says::StepOffSurface:
        return FormatMessageOr(702, u"with the insert that close an offset error makes the rapid a cut: let the tool step off the surface by at least %s before it runs along it (a lead-out drawn in the layer, a retract in the post-processor's macro), or feed there",
                               {Length(std::get<Fault::Keep>(a).Clearance)});
      case Says::RapidsAwayFrom:
        return FormatMessageOr(703, u"keep rapid moves at least %s away from %s (a way over it, or the reference point moved clear of it), or feed there",
                               {Length(std::get<Fault::Keep>(a).Clearance), Name(on)});
      // This kind and the next two share RapidTo, but Bound changes its meaning: a Z for the first
      // two, a radius for RapidAbove. The point is only shown and goes to the nearest digit; the
      // bound is a limit to pass and is rounded up.
      case Says::RapidInFront: {
        const auto& r = std::get<Fault::RapidTo>(a);
        return FormatMessageOr(386, u"move the point Z%s X%s the rapid goes to, and the tool before it, in front of Z%s, clear of the material the rapid passes, or feed there",
                               {Value(r.Point.z), Value(2 * r.Point.x), Value(RoundedUp(r.Bound))});
      }
      case Says::RapidOnAxis: {
        const auto& r = std::get<Fault::RapidTo>(a);
        return FormatMessageOr(396, u"move the point Z%s X%s the rapid goes to, on the axis, to Z%s or beyond, clear of the stock's end, or feed there",
                               {Value(r.Point.z), Value(2 * r.Point.x), Value(RoundedUp(r.Bound))});
      }
      // Bound is a radius here and is doubled before it is rounded, not after: 12.34567 gives
      // 24.69134 and is told as 24.6914. Rounding first and doubling then would ask for 24.6914
      // only by chance and often for more.
      case Says::RapidAbove: {
        const auto& r = std::get<Fault::RapidTo>(a);
        return FormatMessageOr(385, u"move the point Z%s X%s the rapid goes to, and the tool before it, above diameter %s, clear of the material the rapid passes, or feed there",
                               {Value(r.Point.z), Value(2 * r.Point.x), Value(RoundedUp(2 * r.Bound))});
      }
      // These three share the part's end and its height and differ in the remedy. End is a Z, or a
      // radius when across is set: 15 is told as Z15 in the one case and as diameter 30 in the
      // other.
      case Says::RoughEndCorner:
      case Says::FromOtherEnd:
      case Says::FaceStubFirst: {
        const auto& e = std::get<Fault::PartEnd>(a);
        const String end = across ? MessageOr(383, u"diameter") + u" " + Value(2 * e.End) : u"Z" + Value(e.End);
        if (says == Says::RoughEndCorner)
          return FormatMessageOr(645, u"the move cuts the corner the part's profile leaves at its end at %s, %s high there, which nothing has roughed: rough the part down to its profile first (roughing or facing passes, each no deeper than MaxDepth), or raise MaxDepth in the post-processor's definition file %s",
                                 {end, Length(e.Height), W.PostFile});
        if (says == Says::FaceStubFirst)
          return FormatMessageOr(1055, u"the move runs into the stock left beyond the part's end at %s, %s high there: face the stock off to the part's end first, each pass no deeper than MaxDepth, or raise MaxDepth in the post-processor's definition file %s",
                                 {end, Length(e.Height), W.PostFile});
        return FormatMessageOr(384, u"the move runs into the stock left beyond the part's end at %s, %s high there; run the item from the other end (left to right), which leaves the part down that face, or face the stock off to the part's end first",
                               {end, Length(e.Height)});
      }
      // The limits of the drill are rounded to the side that still works: the depth down, as
      // deeper is a smaller Z (-42.00003 becomes -42.0001), and the least diameter up. The upper
      // limit is told to the nearest digit and worded as "below". A HoleRadius of 0 stands for a
      // stock without a hole.
      case Says::DrillBoreFirst: {
        const auto& d = std::get<Fault::BoreToDrill>(a);
        // A hole drilled already, not as deep as the bore, is named: the
        // user sees it in the drawing and is told why it does not do.
        if (d.HoleRadius > 0)
          return FormatMessageOr(1072, u"the part has a bore there, Ø%s at Z%s, and the stock's hole, Ø%s, ends at Z%s: drill it deeper (the Drill item, to Z%s or deeper, its Drill diameter at least Ø%s and below Ø%s), or raise MaxDepth in the post-processor's definition file %s",
                                 {Value(2 * d.BoreRadius), Value(d.BoreZ), Value(2 * d.HoleRadius), Value(d.HoleEnd),
                                  Value(RoundedDown(d.DrillTo)), Value(RoundedUp(2 * d.LeastRadius)), Value(2 * d.GreatestRadius), W.PostFile});
        return FormatMessageOr(644, u"the part has a bore there, Ø%s at Z%s, and the stock none yet: drill it first (the Drill item, to Z%s or deeper, its Drill diameter at least Ø%s and below Ø%s), or raise MaxDepth in the post-processor's definition file %s",
                               {Value(2 * d.BoreRadius), Value(d.BoreZ), Value(RoundedDown(d.DrillTo)), Value(RoundedUp(2 * d.LeastRadius)),
                                Value(2 * d.GreatestRadius), W.PostFile});
      }
      // The values are written with four decimals, rounded towards the
      // material (a hair more taken first), so that the cut after it keeps
      // within the bound in inches too, where a rounded diameter is a
      // larger step.
      case Says::BoreOutFirst:
        // Level is a radius and the bore grows outward, so the diameter is rounded up: what
        // remains for the next cut can only get thinner.
        return FormatMessageOr(382, u"bore the material out to Ø%s first (a wider drill or a boring pass), or raise MaxDepth in the post-processor's definition file %s",
                               {Value(RoundedUp(2 * std::get<Fault::Level>(a).Level)), W.PostFile});
      // Level is a Z in this kind and is not doubled. Rounding down puts the pass slightly deeper
      // into the face, so -1.23456 is told as -1.2346.
      case Says::FacingPassFirst:
        return FormatMessageOr(381, u"add a facing pass to Z%s first, or raise MaxDepth in the post-processor's definition file %s", {Value(RoundedDown(std::get<Fault::Level>(a).Level)), W.PostFile});
      // Outside turning goes inward, so the diameter is rounded down: a radius of 9.99996 gives
      // 19.99992 and is told as 19.9999, leaving the next cut a hair less.
      case Says::RoughingPassFirst:
        return FormatMessageOr(380, u"add a roughing pass to Ø%s first, or raise MaxDepth in the post-processor's definition file %s", {Value(RoundedDown(2 * std::get<Fault::Level>(a).Level)), W.PostFile});
      case Says::ThinnerFaceAllowance:
      case Says::FeedDownFaceFirst:
      case Says::ThinnerFaceAllowanceAndFeedDown: {
        // The limits as the fields take them: a Z, or in face turning a
        // radius (the drawing's and the selection's), named with its
        // diameter too.
        const auto& f = std::get<Fault::FaceAllowance>(a);
        // The face is a Z, or in face turning a radius told as a diameter: 20 becomes "diameter
        // 40". The kind of passes that left the allowance follows from the same flag, since passes
        // along one direction leave what stands across it.
        const String face = across ? MessageOr(383, u"diameter") + u" " + Value(2 * f.Face) : u"Z" + Value(f.Face);
        const String passes = across ? MessageOr(1048, u"facing passes along the faces")
                                     : MessageOr(1047, u"roughing passes along the diameters");
        const String limit = across ? FormatMessageOr(1049, u"diameter %s (a radius of %s in the layer's drawing)",
                                                      {Value(2 * f.Limit), Value(f.Limit)})
                                    : u"Z" + Value(f.Limit);
        // Only this kind needs no layer, so it returns before the layer's name is built. The other
        // two tell the user to add an item and must say which layer it follows; a Layer of 0 or
        // less is worded as the one this item follows.
        if (says == Says::ThinnerFaceAllowance)
          return FormatMessageOr(1045, u"the feed takes at once the allowance left in front of the part's face at %s, which %s leave standing: draw the roughing outline's face no further from it than MaxDepth, at %s or nearer, or raise MaxDepth in the post-processor's definition file %s",
                                 {face, passes, limit, W.PostFile});
        // The selection's layer as the program window numbers it.
        const String layer = f.Layer > 0 ? FormatMessageOr(1073, u"layer %s", {IntToStr(f.Layer)})
                                         : MessageOr(1069, u"the layer this item follows");
        // The limits for the added item differ between the two remaining kinds. Here the selection
        // runs from Face to End and Limit is only where the outline's face should be drawn; in the
        // sentence below, Limit itself is the selection's end. All are told undoubled, as the
        // Start and End fields take them.
        if (says == Says::ThinnerFaceAllowanceAndFeedDown)
          return FormatMessageOr(1068, u"the feed runs into the allowance left in front of the part's face at %s, which %s leave standing, thicker than MaxDepth there, and no move of this item comes down that face: draw the roughing outline's face no further from it than MaxDepth, at %s or nearer, and add a Contour between Z limits on %s, Start %s and End %s, before this item, whose lead-in comes down that face and takes it, or raise MaxDepth in the post-processor's definition file %s",
                                 {face, passes, limit, layer, Value(f.Face), Value(f.End), W.PostFile});
        return FormatMessageOr(1046, u"the move runs into the allowance left in front of the part's face at %s, which %s leave standing: add a Contour between Z limits on %s, Start %s and End %s, before this item, whose lead-in comes down that face and takes it, or raise MaxDepth in the post-processor's definition file %s",
                               {face, passes, layer, Value(f.Face), Value(f.Limit), W.PostFile});
      }
      // The three numbers swap axes with the flag. Along Z, From and To are Z values and Level is
      // a radius: Level 12 is told as Ø24 with a radius of 12 for the drawing. Across, From and To
      // are radii told as diameters and Level is a Z.
      case Says::OutlineIntoGroove: {
        const auto& g = std::get<Fault::Groove>(a);
        if (across)
          return FormatMessageOr(1051, u"the feed goes down into the groove between diameter %s and %s, which the roughing outline passes over and facing passes along it leave standing: draw the roughing outline down into it, at Z%s or lower, and face down to it (each pass no deeper than MaxDepth), or raise MaxDepth in the post-processor's definition file %s",
                                 {Value(2 * g.From), Value(2 * g.To), Value(g.Level), W.PostFile});
        return FormatMessageOr(1050, u"the feed goes down into the groove between Z%s and Z%s, which the roughing outline passes over and roughing passes along it leave standing: draw the roughing outline down into it, at Ø%s or lower (a radius of %s in the layer's drawing), and rough down to it (each pass no deeper than MaxDepth), or raise MaxDepth in the post-processor's definition file %s",
                               {Value(g.From), Value(g.To), Value(2 * g.Level), Value(g.Level), W.PostFile});
      }
      // The words "that item" point back to the later item that What named in the first half, so
      // this advice makes sense only behind BelowLaterRun or AboveLaterBore.
      case Says::LaterItemFinishes:
        return MessageOr(432, u"that item would find nothing to finish there: check the layer this item follows (a copy shifted the wrong way, say), or let the later item come first");
      // A kind without advice gives an empty text, and Word then adds no colon.
      default:
        break;
    }
    return String();
  }

private:
  const Wording& W;
};

// Words a WayFault: a point or a way the generator cannot use. Most sentences end in a place to
// move the point to, which Where, and for a lead-in also Past, build from a direction and a value
// stored in the fault. All X values are radii inside and diameters in the text.
class TWayWords {
public:
  // Keeps references to both arguments, so an object of this class is for use within one
  // expression, as in Word.
  TWayWords(const WayFault& f, const Wording& w) : F(f), W(w) {}

  String Text() const {
    // The point in question, rounded to the nearest digit because it only shows where something
    // lies. The limits to keep are rounded outward in the cases themselves or in To.
    const String at = Shown(F.At);
    switch (F.What) {
      // Here the trouble is the height at which the way runs and not a point on it, so the
      // sentence names the reference point's diameter and the Z the way leads to.
      case Says::AlongAtHomeLevel:
        return FormatMessageOr(375, u"the run comes along Z at the reference point's diameter %s to the %s at Z%s through the stock or the part: move the reference point %s",
                               {RefusalCoordinate(2 * std::get<WayFault::HomeLevel>(F.N).HomeRadius), Name(F.To),
                                RefusalCoordinate(std::get<WayFault::HomeLevel>(F.N).Z), Where()});
      // Points on a surface and points inside are told apart: on the surface the post's clearance
      // is what is missing, so it is named, while inside it would explain nothing. StartOnSurface
      // and StartInside, and LeadInOnSurface and LeadInInside, follow the same pattern.
      case Says::HomeOnSurface:
        return FormatMessageOr(936, u"the reference point at %s (X as a diameter) lies on the surface of the stock or the part, closer to it than the post's clearance of %s: move it %s",
                               {at, Clearance(), Where()});
      case Says::HomeInside:
        return FormatMessageOr(376, u"the reference point at %s (X as a diameter) lies inside the stock or the part: move it %s",
                               {at, Where()});
      case Says::StartOnSurface:
        return FormatMessageOr(938, u"the %s %s (X as a diameter) lies on the surface of the stock or the part, closer to it than the post's clearance of %s: move it %s",
                               {Name(F.To), at, Clearance(), Where()});
      case Says::StartInside:
        return FormatMessageOr(762, u"the %s %s (X as a diameter) lies inside the stock or the part: move it %s",
                               {Name(F.To), at, Where()});
      // Along is a Z and Height a radius. The least drill leaves the clearance around the point on
      // both sides: a height of 8 with a clearance of 1 gives 2 * (8 + 1), told as Ø18. The depth
      // is rounded down and the diameter up, so the hole made from the shown digits is large
      // enough.
      case Says::BoreNotOpen: {
        const auto& n = std::get<WayFault::InBore>(F.N);
        return FormatMessageOr(806, u"the %s Z%s X%s (X as a diameter) lies in a bore the stock is not yet open to along the axis: drill it first (the Drill item, to Z%s or deeper, its Drill diameter at least Ø%s)",
                               {Name(F.To), RefusalCoordinate(n.Along), RefusalCoordinate(2 * n.Height), RefusalCoordinate(n.Along, -1),
                                RefusalCoordinate(2 * (n.Height + F.Clearance), 1)});
      }
      // Uses the same message as the case above, number included, so the two texts have to stay
      // alike. The difference is in the numbers: the drill's depth and least diameter come ready
      // in the fault, and LeastDiameter must not be doubled.
      case Says::SelectionNotDrilled: {
        const auto& n = std::get<WayFault::DrillTo>(F.N);
        return FormatMessageOr(806, u"the %s Z%s X%s (X as a diameter) lies in a bore the stock is not yet open to along the axis: drill it first (the Drill item, to Z%s or deeper, its Drill diameter at least Ø%s)",
                               {Name(F.To), RefusalCoordinate(F.At.Z), RefusalCoordinate(2 * F.At.X), RefusalCoordinate(n.Z, -1),
                                RefusalCoordinate(n.LeastDiameter, 1)});
      }
      // For an inside contour the way in is along the axis, so the place to start from is given as
      // a Z and not as a diameter. It is a limit to go beyond and is rounded up.
      case Says::InsideLeadIn:
        return FormatMessageOr(361, u"the %s %s (X as a diameter) lies inside the stock or the part: for an inside contour let the lead-in start in the bore, beyond Z%s, and come in along the axis",
                               {Name(F.To), at, RefusalCoordinate(std::get<WayFault::OpenAt>(F.N).Z, 1)});
      // Where gives the first place that would do and Past a second one. They stand side by side
      // without a space between them, because the phrases beginning with "or" bring their own;
      // with no second place Past is empty and the sentence simply ends.
      case Says::LeadInOnSurface:
        return FormatMessageOr(937, u"the %s %s (X as a diameter) lies on the surface of the stock or the part, closer to it than the post's clearance of %s: let the lead-in start %s%s",
                               {Name(F.To), at, Clearance(), Where(), Past()});
      case Says::LeadInInside:
        return FormatMessageOr(377, u"the %s %s (X as a diameter) lies inside the stock or the part: let the lead-in start %s%s",
                               {Name(F.To), at, Where(), Past()});
      // The point to move is Move, which need not be the point the way leads to: Way names the
      // destination through To.
      case Says::WayThrough:
        return FormatMessageOr(921, u"the way from %s (X as a diameter) runs through the stock or the part: move the %s %s",
                               {Way(), Name(F.Move), Where()});
      case Says::WayThroughHome:
        return FormatMessageOr(378, u"the way from %s (X as a diameter) runs through the stock or the part: move the reference point %s",
                               {Way(), Where()});
      // The first part of the sentence's end is prepared apart, since it depends on the surface,
      // and the rest depends on whether the way leads to the reference point. For the bar the way
      // runs into it and no clearance is named; for the chuck and the tailstock coming closer than
      // the clearance is enough.
      case Says::WayMeetsFixture: {
        const String meets = F.On == Surface::Bar
                                 ? MessageOr(357, u"runs into the bar held in the spindle")
                                 : FormatMessageOr(358, u"comes closer than %s to %s", {Clearance(), Fixture()});
        if (F.Home)
          return FormatMessageOr(359, u"the way from the tool at %s to the reference point at %s (X as a diameter) %s: move the reference point clear of it",
                                 {Shown(F.From), at, meets});
        return FormatMessageOr(360, u"the way from the tool at %s to the %s %s (X as a diameter) %s: move the reference point or that point clear of it",
                               {Shown(F.From), Name(F.To), at, meets});
      }
      // The description of the lead-in becomes the beginning of both final sentences.
      case Says::LeadInMeets: {
        const String name = Name(F.Move);
        const String what = F.On == Surface::Bar
                                ? FormatMessageOr(353, u"the lead-in from the %s %s (X as a diameter) runs into %s",
                                                  {name, at, Fixture()})
                                : FormatMessageOr(354, u"the %s %s (X as a diameter) or its lead-in comes closer than %s to %s",
                                                  {name, at, Clearance(), Fixture()});
        // Without a direction To would return an empty text and leave a hole in the sentence, so
        // the user is then told to move the point clear without a figure.
        if (F.Where == Toward::Nowhere)
          return FormatMessageOr(355, u"%s: move the %s in the Points window clear of it", {what, name});
        return FormatMessageOr(356, u"%s: move the %s to %s in the Points window", {what, name, Where()});
      }
      default:
        break;
    }
    return String();
  }

private:
  // Takes the place with X as a radius and doubles it: X 12.5 at Z 2 reads Z2 X25. The sentences
  // using it say "X as a diameter" themselves.
  static String Shown(const WayPlace& p) {
    return u"Z" + RefusalCoordinate(p.Z) + u" X" + RefusalCoordinate(2 * p.X);
  }
  // The phrases carry no article, as the sentences put "the" before them. Nothing gives an empty
  // text, so a fault whose sentence uses To or Move has to set it.
  static String Name(Named n) {
    switch (n) {
      case Named::CycleStart:
        return MessageOr(760, u"start of the cycle");
      case Named::SelectionStart:
        return MessageOr(387, u"start of the selection");
      case Named::ToolXFirstStep:
        return MessageOr(388, u"first step of tool X");
      case Named::ApproachPoint:
        return MessageOr(389, u"approach point");
      case Named::LeftApproachPoint:
        return MessageOr(351, u"left approach point");
      case Named::RightApproachPoint:
        return MessageOr(352, u"right approach point");
      case Named::Nothing:
        break;
    }
    return String();
  }
  // The fixture met, by what it is (not the name the drawing gives it).
  String Fixture() const {
    // Anything but the bar and the tailstock is worded as the chuck, so a fault about a fixture
    // must have On set to the one it met.
    return F.On == Surface::Bar         ? MessageOr(288, u"the bar held in the spindle")
           : F.On == Surface::Tailstock ? MessageOr(289, u"the tailstock")
                                        : MessageOr(287, u"the chuck");
  }
  String Clearance() const {
    return RefusalCoordinate(F.Clearance) + u" " + (W.Inch ? MessageOr(286, u"in") : MessageOr(285, u"mm"));
  }
  // The way: from the tool to the point it goes to.
  String Way() const {
    // Home decides the destination: the reference point has its own wording and no entry in Named,
    // every other point is named through To.
    if (F.Home)
      return FormatMessageOr(394, u"the tool at %s to the reference point at %s", {Shown(F.From), Shown(F.At)});
    return FormatMessageOr(395, u"the tool at %s to the %s %s", {Shown(F.From), Name(F.To), Shown(F.At)});
  }
  // Builds the phrase for where a point should go. v is a Z or a radius depending on the
  // direction, and is rounded to the side on which the clearance is kept: up for beyond, above and
  // at least, down for at most.
  static String To(Toward toward, Extended v) {
    switch (toward) {
      case Toward::BeyondZ:
        return FormatMessageOr(390, u"beyond Z%s", {RefusalCoordinate(v, 1)});
      case Toward::AboveDiameter:
        return FormatMessageOr(391, u"above diameter %s", {RefusalCoordinate(2 * v, 1)});
      // Tells the value twice because the Points window takes a radius while the listing shows
      // diameters. Both are rounded up on their own: 25.00001 reads as diameter 50.0001 and X
      // 25.0001.
      case Toward::AboveInPoints:
        return FormatMessageOr(939, u"at or above diameter %s (X %s in the Points window, a radius)",
                               {RefusalCoordinate(2 * v, 1), RefusalCoordinate(v, 1)});
      case Toward::AboveInDrawing:
        return FormatMessageOr(940, u"at or above diameter %s (a height of %s in the layer's drawing, a radius)",
                               {RefusalCoordinate(2 * v, 1), RefusalCoordinate(v, 1)});
      // The leading space belongs to the phrase, here and in OrBeyondZ: it follows another place
      // directly. As the only place in a sentence it would show a double space.
      case Toward::OrOutsideDiameter:
        return u" " + FormatMessageOr(392, u"or outside diameter %s (%s in the layer's drawing, a radius)",
                                      {RefusalCoordinate(2 * v, 1), RefusalCoordinate(v, 1)});
      case Toward::OrBeyondZ:
        return u" " + FormatMessageOr(393, u"or beyond Z%s", {RefusalCoordinate(v, 1)});
      // In face turning the profile runs along X: the point moves along X,
      // told as a diameter.
      case Toward::AtMostZ:
        // The rounding side matters most with negative values: -3.00004 becomes -3.0001 under "at
        // most" and -3 under "at least", so the shown number fulfils the true limit in both cases.
        return u"Z \u2264 " + RefusalCoordinate(v, -1);
      case Toward::AtLeastZ:
        return u"Z \u2265 " + RefusalCoordinate(v, 1);
      case Toward::AtMostDiameter:
        return u"X \u2264 " + RefusalCoordinate(2 * v, -1);
      case Toward::AtLeastDiameter:
        return u"X \u2265 " + RefusalCoordinate(2 * v, 1);
      case Toward::Nowhere:
        break;
    }
    return String();
  }
  // Where and Past read two independent pairs of direction and value from the fault through the
  // same phrases; a direction of Nowhere makes either of them empty.
  String Where() const { return To(F.Where, F.WhereAt); }
  String Past() const { return To(F.Past, F.PastAt); }

  const WayFault& F;
  const Wording& W;
};

// A length of the drawing as a job's refusal writes it: four decimals at
// most.
String ShortNumber(Extended x) { return NumberText(std::round(x * 10000) / 10000); }

// The words of a job the generator or a run refuses, one kind at a time.
struct TJobWords {
  // The flag true means tool A. The sentences about two tools call it once with Backward and once
  // with its negation, so the two names in a sentence are never the same.
  static String Tool(bool a) { return a ? u"A" : u"X"; }
  // ShortNumber rounds to the nearest fourth decimal, so this suits places that are shown; it does
  // not lean to the side of a limit as RefusalCoordinate can.
  static String Point(const WayPlace& p) { return u"Z" + ShortNumber(p.Z) + u" X" + ShortNumber(2 * p.X); }

  // One overload for each kind of JobFault. std::visit needs one that accepts every alternative,
  // so a kind added to the variant does not compile until it has its sentence here. The arguments
  // stand in the order of the %s and %d in the text.
  String operator()(const job::VariableMissing& f) const {
    return FormatMessageOr(520, u"The variable %s is missing.", {f.Name});
  }
  String operator()(const job::OciStepNotPositive&) const {
    return MessageOr(523, u"The OCI step must be greater than 0.");
  }
  String operator()(const job::ArcsTooLarge& f) const {
    return FormatMessageOr(524, u"The arcs of layer %d are too large for a listing of %d lines.",
                           {f.Layer, cMaxGeneratedLines});
  }
  String operator()(const job::NoOciTemplate& f) const {
    return FormatMessageOr(525, u"The macro \"%s\" has no <OCI> template.", {f.Macro});
  }
  String operator()(const job::PastTheAxis& f) const {
    // The tool that follows its layer (sampled), and the one that walks.
    const String sampled = Tool(!f.Backward), walked = Tool(f.Backward);
    // When the layer begins at the axis a shorter tool distance cannot help, so the advice is a
    // new beginning for the layer, BeginAt. Otherwise both remedies are offered. With Backward
    // false the sampled tool is A and the walking one X.
    if (f.AtAxis)
      return FormatMessageOr(533, u"Tool %s would leave layer %d unfinished: to let it reach its start, tool %s would have to run on from X%s past the axis to X%s. Layer %d begins at the axis, where no tool distance lets it: let it begin at X%s or further out.",
                             {sampled, f.SampledLayer, walked, ShortNumber(2 * f.Near), ShortNumber(2 * f.Far),
                              f.SampledLayer, ShortNumber(2 * f.BeginAt)});
    return FormatMessageOr(526, u"Tool %s would leave layer %d unfinished: to let it reach its start, tool %s would have to run on from X%s past the axis to X%s. Make the tool distance shorter, or let layer %d begin further out.",
                           {sampled, f.SampledLayer, walked, ShortNumber(2 * f.Near), ShortNumber(2 * f.Far),
                            f.SampledLayer});
  }
  // The roles are the reverse of PastTheAxis: here the walking tool leaves its own layer
  // unfinished, because the other one would pass the axis. Distance is a length between the tools
  // and is not doubled, unlike the four X values.
  String operator()(const job::AxisLeftUnfinished& f) const {
    const String walked = Tool(f.Backward), other = Tool(!f.Backward);
    return FormatMessageOr(1078, u"Tool %s would leave layer %d unfinished between X%s and X%s: there tool %s, the tool distance nearer the axis, would run past the axis, to X%s, and cut the far side of the part. Make the tool distance %s or shorter, or take that part of the layer away with an item before this one.",
                           {walked, f.WalkedLayer, ShortNumber(2 * f.From), ShortNumber(2 * f.To), other,
                            ShortNumber(2 * f.Past), ShortNumber(f.Distance)});
  }
  String operator()(const job::OciStepTooSmall& f) const {
    return FormatMessageOr(527, u"The OCI step %s is too small for this contour: the program would exceed %d lines.",
                           {FloatToText(250, static_cast<double>(f.Step)), cMaxGeneratedLines});
  }
  String operator()(const job::ThroughTheStock& f) const {
    const String sampled = Tool(!f.Backward), walked = Tool(f.Backward);
    // StockAway is a Z in front of the stock in face turning and a radius above it otherwise, so
    // the two sentences must not be exchanged. A radius of 26 is told as diameter 52 and as a
    // height of 26, since the layer's drawing takes radii.
    if (f.Face)
      return FormatMessageOr(528, u"Tool %s would leave layer %d unfinished: to let it reach its end, tool %s would have to run on beyond the end of layer %d from %s to %s, through the stock. Put the approach point of layer %d clear of the stock (in front of Z%s), or make the tool distance shorter.",
                             {sampled, f.SampledLayer, walked, f.WalkedLayer, Point(f.Near), Point(f.Far),
                              f.WalkedLayer, ShortNumber(f.StockAway)});
    return FormatMessageOr(529, u"Tool %s would leave layer %d unfinished: to let it reach its end, tool %s would have to run on beyond the end of layer %d from %s to %s, through the stock. Put the approach point of layer %d clear of the stock (above diameter %s, a height above %s in the layer's drawing, a radius), or make the tool distance shorter.",
                           {sampled, f.SampledLayer, walked, f.WalkedLayer, Point(f.Near), Point(f.Far), f.WalkedLayer,
                            ShortNumber(2 * f.StockAway), ShortNumber(f.StockAway)});
  }
  String operator()(const job::StartIsEnd& f) const {
    return FormatMessageOr(379, u"%s and %s must not be the same.", {f.Start, f.End});
  }
  // The limits and the range go to NumberText unrounded, unlike the values passed through
  // ShortNumber. In face turning they stay radii and the sentence says so, matching what the Start
  // and End fields take.
  String operator()(const job::SelectionOutside& f) const {
    // In face turning the limits are radii.
    if (f.Face)
      return FormatMessageOr(530, u"Selection exceeds drawing: Start %s and End %s must lie within the radius %s..%s.",
                             {NumberText(f.Start), NumberText(f.End), NumberText(f.First), NumberText(f.Last)});
    return FormatMessageOr(531, u"Selection exceeds drawing: Start %s and End %s must lie within Z %s..%s.",
                           {NumberText(f.Start), NumberText(f.End), NumberText(f.First), NumberText(f.Last)});
  }
  String operator()(const job::NoLimitElement& f) const {
    return FormatMessageOr(532, u"No element of layer %d holds the selection limit %s.",
                           {f.Layer, FloatToText(250, static_cast<double>(f.Limit))});
  }
  String operator()(const job::ScrewTooFew&) const { return MessageOr(521, u"Screw must be at least 1."); }
  String operator()(const job::ScrewTooLong& f) const {
    return FormatMessageOr(522, u"Screw %s makes the program longer than %d lines.",
                           {FloatToStrF(f.Screw, ffGeneral, 15, 0), cMaxGeneratedLines});
  }
  // Any fixture other than the tailstock is worded as the chuck. The name in quotes is used only
  // when there is one, so that the sentence never shows an empty pair of quotes.
  String operator()(const job::FixtureUnread& f) const {
    const String which = f.Which == Surface::Tailstock ? MessageOr(289, u"the tailstock") : MessageOr(287, u"the chuck");
    // One chosen that the file does not hold has no name here: the fault names it.
    if (f.Name.empty()) return FormatMessageOr(971, u"%s chosen in the application button's Preferences cannot be used: %s", {which, f.Fault});
    return FormatMessageOr(899, u"%s \"%s\" chosen in the application button's Preferences cannot be used, its "
                                u"outline could not be read: %s",
                           {which, f.Name, f.Fault});
  }
  String operator()(const job::NoWayMacro& f) const {
    return FormatMessageOr(362, u"The post-processor has no macro \"%s\" to write the way of \"%s\" with.",
                           {f.Macro, f.Item});
  }
  String operator()(const job::WayPointUnnamed& f) const {
    return FormatMessageOr(761, u"The line \"%s\" of the macro \"%s\" names no point for the way to go to: it needs a Z word and an X word, each with a number.",
                           {f.Line, f.Macro});
  }
  String operator()(const job::ApproachOutsideRun& f) const {
    return FormatMessageOr(363, u"The macro \"%s\" has an approach, which only a run can have.", {f.Macro});
  }
  String operator()(const job::TooManyLines&) const {
    return FormatMessageOr(364, u"The program exceeds %d lines.", {cMaxGeneratedLines});
  }
  String operator()(const job::UnknownVariable& f) const {
    return FormatMessageOr(365, u"The macro \"%s\" of the definition file names the variable <%s>, which nothing publishes, in the line \"%s\".",
                           {f.Macro, f.Variable, f.Line});
  }
  // Value may be missing, and it is read only after that test. A variable without a value is shown
  // as "none", one that has a value with that value, so the user can tell the two apart.
  String operator()(const job::NotAboveZero& f) const {
    return FormatMessageOr(366, u"%s of the macro \"%s\" has no value greater than 0 (%s).",
                           {f.Name, f.Macro, f.Value ? FormatVariable(*f.Value) : MessageOr(795, u"none")});
  }
  String operator()(const job::NoMoveTemplate& f) const {
    return FormatMessageOr(367, u"The macro \"%s\" has no %s template.", {f.Macro, f.Kind});
  }
  // The range 1 to 10 is written into the sentence and not taken from a constant, so it has to be
  // changed here, too, if the number of layers changes.
  String operator()(const job::NoSuchLayer& f) const {
    return FormatMessageOr(368, u"%s %d is no layer: choose one of the layers 1 to 10.", {f.Parameter, f.Layer});
  }
  String operator()(const job::EmptyLayer& f) const {
    return FormatMessageOr(369, u"Layer %d (%s) holds no contour: draw one on it, or choose another layer.",
                           {f.Layer, f.Variable});
  }
  String operator()(const job::NoStartCode&) const {
    return MessageOr(730, u"The postprocessor has no StartCode macro.");
  }
  // Only the first error is quoted; the remark that there are more follows it with a space of its
  // own, or nothing does.
  String operator()(const job::PostErrors& f) const {
    return FormatMessageOr(370, u"The post-processor has errors and cannot compile: %s%s",
                           {f.First, f.More ? u" " + MessageOr(726, u"(and more)") : String()});
  }
  String operator()(const job::SequenceNumbers& f) const {
    return FormatMessageOr(371, u"The sequence numbers must start at 0 or more and grow by 1 or more (start %d, step %d).",
                           {f.Start, f.Step});
  }
  // The parameter is 1 for inches and 0 for millimetres. The branch is chosen by the drawing's
  // unit, and the parameter asked for the opposite, so an inch drawing leads to the advice to set
  // 1.
  String operator()(const job::UnitAsked& f) const {
    if (f.DrawingInInches)
      return FormatMessageOr(372, u"%s asks for millimetres, but the drawing is in inches: set it to 1.", {f.Parameter});
    return FormatMessageOr(373, u"%s asks for inches, but the drawing is in millimetres: set it to 0.", {f.Parameter});
  }
  String operator()(const job::GrooveInBore& f) const {
    return FormatMessageOr(641, u"the item \"%s\" cuts outside grooves only, coming in from above the stock (see its help), and its clear diameter %s lies inside the bore at Z%s: cut an inside groove with a contour run (\"Contour left to right\" or \"Contour right to left\") along a layer that draws the groove in the bore's wall",
                           {f.Item, FloatToStrF(f.ClearDiameter, ffGeneral, 15, 0),
                            FloatToStrF(f.Z, ffGeneral, 15, 0)});
  }
  String operator()(const job::ThreadInBore& f) const {
    return FormatMessageOr(642, u"the item \"%s\" cuts outside threads only, coming in from above the stock (see its help), and its crest diameter %s lies inside the bore between Z%s and Z%s: cut an inside thread with a \"Screw\" run along a layer drawn in the bore whose elements carry the thread's pitch as their screw travel",
                           {f.Item, FloatToStrF(f.CrestDiameter, ffGeneral, 15, 0), FloatToStrF(f.Z1, ffGeneral, 15, 0),
                            FloatToStrF(f.Z2, ffGeneral, 15, 0)});
  }
  // The sentence begins with "It", so it reads properly only behind a text that has already named
  // the item.
  String operator()(const job::NoScrewTravel& f) const {
    return FormatMessageOr(374, u"It turns the C axis along the screw travel of layer %d, which has none: its moves would feed through the stock with the spindle stopped. Give the layer's elements a screw travel, or choose a layer that has one.",
                           {f.Layer});
  }
};

}  // namespace

// The temporary lives until the end of the full expression, so the references it keeps to both
// parameters stay valid while Text runs.
String Word(const WayFault& fault, const Wording& wording) { return TWayWords(fault, wording).Text(); }

// Needs no wording, as the sentences about jobs name no unit and no fixture beyond what the fault
// itself carries.
String Word(const JobFault& fault) { return std::visit(TJobWords{}, fault); }

// Joins the parts in a fixed order: what happened, the move's ends and line when Placed is set,
// then a colon and the advice. A cut that is too deep reads "a feed move cuts ... deep in one pass
// ... (from Z... to Z...), in the line ...: add a roughing pass to Ø44 first, or ...".
String Word(const Fault& fault, const Wording& wording) {
  const TWords words(wording);
  String text = words.What(fault);
  // The item's notice names the move's place inside its own words.
  if (fault.Placed && fault.What != Says::BelowDrawnPart) text += TWords::Where(fault);
  // Two tests are needed: Advice may be absent, and a kind that Change has no sentence for gives
  // an empty text. In both cases the colon is left out, so the message does not end in a loose
  // one.
  if (fault.Advice != Says::Nothing) {
    const String advice = words.Change(fault.Advice, fault.A, fault.AdviceOn, fault.Across);
    if (!advice.empty()) text += u": " + advice;
  }
  return text;
}

}  // namespace machining
