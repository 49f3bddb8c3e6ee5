#pragma once
// The machining model of one compilation: the stock as the listing so far
// has cut it, the finished part, the drawing's layers, the chuck, the bar
// and the tailstock as they grip the stock, and the layers the program's
// runs finish. Built once per compilation from the drawing, its mode and
// the post's limits, and owned by the compilation: the listing check
// applies every move read back to it and judges it, the way planner and
// the generator ask it.
//
// It is asked in the profile's terms (U along the profile, H its height:
// Z and the radius in longitudinal turning, the radius and Z in face
// turning). Machine coordinates (what a listing's moves and the fixtures'
// outlines are given in) are turned into those terms at the setup's door
// (Door.h), which the model holds and hands out: here, where the model is
// asked of a machine point (the check asks so of a move's points), or by
// the door itself where the check asks it of a move's span; never by hand.
//
// An answer about the stock is the stock as the moves applied to it so far
// leave it: the generator has the check read the lines it has written into
// the model before it (or its planner) asks. No question changes the model
// or judges a line.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cam/Door.h"
#include "cam/DrawingMode.h"
#include "cam/ModelParts.h"
#include "cam/Setup.h"

namespace machining {

class Model {
public:
  // The finished part is the deepest profile of `partLayers`; without a
  // stock in the setup nothing is modelled but the part and the layers
  // (Active is false). The setup must outlive the model.
  Model(const machining::Setup& setup, const std::vector<const oLCObject*>& partLayers);
  Model(machining::Setup&&, const std::vector<const oLCObject*>&) = delete;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  bool Active() const { return FStock.has_value(); }

  // ---- the door between machine coordinates and the profile's terms ----
  // The setup's: the model holds it, it is not one.
  const machining::Door& Door() const { return FSetup.Turning; }
  UH InProfile(const ZX& p) const { return FSetup.Turning.InProfile(p); }
  ZX Machine(const UH& p) const { return FSetup.Turning.Machine(p); }

  // ---- the drawing and the post ----
  const machining::Setup& Setup() const { return FSetup; }
  double Unit() const { return FSetup.Unit; }           // millimetres per listing unit
  double Digit() const { return FSetup.Digit; }         // the listing's last digit of a run's coordinates
  double MaxDepth() const { return FSetup.MaxDepth; }   // the post's depth of cut (infinite: none)
  double Grid() const { return FGrid; }                 // the stock's positions' step
  double Length() const { return FSetup.StockLength; }  // the stock's, along the profile
  double StockTop() const { return FSetup.StockTop; }   // its height as given
  double StockDiameter() const { return FSetup.StockDiameter; }
  double ToolChangeClearance() const { return FSetup.ToolChangeClearance; }
  // The rule a rapid move is held to: how close to a surface it may come
  // only for how long, in the listing's unit.
  double RubClearance() const { return FSetup.RubClearance; }
  double RubLength() const { return FSetup.RubLength; }

  // ---- what the model holds ----
  // The finished part the feeds keep out of (empty without a stock).
  const Part& FinishedPart() const { return FPart; }
  // The chuck, the bar held in the spindle and the tailstock, as they hold
  // the stock (none without a stock).
  const Fixtures& HeldBy() const { return FFixtures; }
  // How close the straight path from a to b comes to the chuck or the
  // tailstock, and whether it enters the bar.
  Fixtures::Room RoomAlong(const UH& a, const UH& b) const { return FFixtures.RoomAlong(Machine(a), Machine(b)); }
  // The drawing's layers, all of them whether a run follows them or not
  // (each profile built once, shared with the part's and the runs'), and
  // the highest they reach over [lo, hi] along the profile, at least
  // `none`: what a way keeps clear of besides the stock; `skin`: with the
  // layers that run along the bar's skin alone (see AlongTheBarsSkin). The
  // layers must stay as they are while the model is asked.
  void SetLayers(const std::vector<const oLCObject*>& layers);
  Extended LayersHighest(Extended lo, Extended hi, Extended none, bool skin = true) const;
  // Whether a layer's profile runs straight along the stock's top within
  // its ends, and nowhere else: the bar as it came.
  bool AlongTheBarsSkin(const Part& profile) const;

  // The program's runs, a layer each call (its number; the span of it the
  // run walks: all of it unless a selection says less), with the item's
  // place and caption; the layers of one item come one after the other.
  struct Run {
    size_t Item;
    std::vector<Integer> Layers;
    // Of those layers; runs along the same layer share its profile.
    std::vector<std::shared_ptr<const Part>> Profiles;
    double From, To;                       // the span of the layers it walks
    String Caption;
  };
  void AddRun(size_t item, const oLCObject& layer, Integer layerNumber, double from, double to, const String& caption);
  const std::vector<Run>& Runs() const { return FRuns; }

  // ---- the moves applied: the only entries that change the model ----
  // The listing check's, move by move as it reads the listing back; the
  // stock must be there (Active). Applies one move of the listing (in
  // machine coordinates, turned at the stock's door): answers the
  // thickness a feed cut, or how deep a rapid ran into the material (0:
  // clear); `into` how deep it entered the finished part, measured where
  // it comes within `tolerance` of it (infinite: not measured).
  double Apply(const Move& m, double tolerance, double& into) { return FStock->Apply(m, tolerance, into); }
  // A drilling cycle's feed of a drill of `radius` along the axis: its hole
  // is as wide as the drill. Answers the thickness the drill's widening
  // took (0: it ran in its hole, or in air).
  double ApplyDrill(const Move& m, double radius) { return FStock->Drill(m, radius); }

  // ---- the last feed applied, in the profile's terms ----
  // How thick a layer it took across its path, and where that was
  // thickest; how far it ran through material standing on both sides of
  // its plunge for `width` along the profile, and the plunge's lower end.
  using CutPlace = Stock::CutPlace;
  double CutAcross() const { return FStock->CutAcross(); }
  const CutPlace& DeepestCut() const { return FStock->DeepestCut(); }
  double CutAlong(double width) const { return FStock->CutAlong(width); }
  // Its depth of cut, where its layer across its path was thicker than
  // the post allows: how far the material it took lies from the surface
  // the run leaves, `path` (machine moves: the feed and the feeds of the
  // run on either side of it). A wall the run goes down beside is as thick
  // as it stands from that face, not as tall as it stands. DeepestCut is
  // then where that is deepest.
  double CutFromPath(const std::vector<Move>& path) { return FStock->DepthFromPath(path); }
  // How far from a face the layer it took thicker than the bound reaches
  // (see Stock::ThickReach).
  double ThickReach(double face, double toward, double gap) const { return FStock->ThickReach(face, toward, gap); }
  double PlungeBottom() const { return FStock->PlungeBottom(); }
  void PlungePlace(double& u, double& top, double& inner) const { FStock->PlungePlace(u, top, inner); }

  // ---- the stock as the lines written so far leave it ----
  // The highest the material reaches between two positions along the
  // profile; 0 where there is none.
  Extended HighestBetween(Extended a, Extended b) const;
  // The same, kNone where there is none (the check's, asked of every
  // rapid that comes near the material).
  double Highest(double a, double b) const { return FStock->Highest(a, b); }
  // The material's top at a position along the profile and the bore below
  // it (kNone: none).
  void MaterialAt(double u, double& top, double& inner) const { FStock->Bounds(u, top, inner); }
  // The same at the stock's position nearest u (the nearer of the two it
  // lies between): false where u lies beyond the stock's ends.
  bool NearestMaterial(double u, double& top, double& inner) const {
    const Stock& stock = *FStock;
    const size_t count = stock.Count();
    if (count == 0 || u < stock.Position(0) || u > stock.Position(count - 1)) return false;
    size_t n = stock.FirstFrom(u);
    if (n == count || (n > 0 && u - stock.Position(n - 1) < stock.Position(n) - u)) --n;
    top = stock.Top(n);
    inner = stock.Inner(n);
    return true;
  }
  // How far a point stands from the material, as far as `within`: that
  // where none lies nearer.
  double Clearance(const UH& p, double within) const { return FStock->Clearance(Machine(p), within); }
  // How far the material along a threading pass from a to b reaches past
  // the thread's crest, a radius (a height in longitudinal turning, a
  // position along the profile in face turning): beyond it (`outward`) or
  // inside it towards the axis; 0 where none does. In face turning a
  // position counts where its material rises above `clear` past the
  // pass's lower end.
  double PastCrest(const UH& a, const UH& b, double crest, bool outward, double clear) const {
    return FStock->PastRadius(Door().MachineZ(a), Door().MachineZ(b), crest, outward, clear);
  }
  // How deep the straight path from a to b runs through the stock (0:
  // clear; a bore's wall it runs along does not count). Past `enough` it
  // stops looking: the depth answered is then deeper than that, not
  // necessarily the deepest (for a caller that asks only whether it is).
  double DepthAlong(const UH& a, const UH& b,
                    double enough = std::numeric_limits<double>::infinity()) const;
  // Whether the straight path from a to b comes closer than `near` to the
  // stock, or to the chuck, the bar or the tailstock, anywhere along it.
  bool PassesWithin(const UH& a, const UH& b, double near) const;
  // Along the straight path from a to b, the position nearest to b behind
  // which the path runs through the stock (a's when the path meets none):
  // from there on it is open.
  double OpenFrom(const UH& a, const UH& b) const;
  // ---- the same asked of machine points, turned here ----
  // The material's highest between the positions along the profile of two
  // machine points, kNone where there is none; its top and bore at a
  // point's position; how far a point stands from it, as far as `within`.
  double Highest(const ZX& a, const ZX& b) const { return FStock->Highest(InProfile(a).U, InProfile(b).U); }
  void MaterialAt(const ZX& p, double& top, double& inner) const { FStock->Bounds(InProfile(p).U, top, inner); }
  double ClearanceOf(const ZX& p, double within) const { return FStock->Clearance(p, within); }
  // PastCrest of a threading pass, from its crest.
  double PastCrest(const Move& m, bool outward, double clear) const {
    return FStock->PastRadius(m.from.z, m.to.z, m.crest, outward, clear);
  }
  double ToolChangeRoom(const ZX& p, const Fixture*& nearest) const { return ToolChangeRoom(InProfile(p), nearest); }

  // Whether a radius lies inside a bore of the stock somewhere between two
  // Z (longitudinal turning only): below its top, nearer the bore's wall
  // than the outside.
  bool InsideABore(double a, double b, double radius) const;
  // How far a point stands from the nearest of the material, as the moves
  // applied so far leave it, and the fixtures (as far as the tool-change
  // clearance), and which that is: the fixture, or none for the material.
  // The check asks it while it applies the moves.
  double ToolChangeRoom(const UH& p, const Fixture*& nearest) const;
  // The point straight away from the material (up, or in front of a disc)
  // from p, `d` from the nearest, until it keeps the tool-change
  // clearance: its distance grows no faster than it moves, so no step goes
  // farther than needed. `d` comes back as the distance there.
  UH ToolChangeClear(UH p, double& d) const;
  ZX ToolChangeClear(const ZX& p, double& d) const { return Machine(ToolChangeClear(InProfile(p), d)); }
  // How far from the axis (in face turning, how far in front) a point at
  // `at`'s place along the profile must stand for a tool changed there to
  // keep the post's tool-change clearance; NaN where the post asks for no
  // clearance or none is found.
  double ToolChangeHeight(const UH& at) const;

private:
  std::shared_ptr<const Part> Profile(const oLCObject& layer);
  // Held in place, not behind a pointer, and first: the check applies
  // every move of the listing to it through the model, which then stands
  // where the stock does.
  std::optional<Stock> FStock;
  const machining::Setup& FSetup;
  double FGrid = 0;
  Part FPart;
  Fixtures FFixtures;
  std::vector<Run> FRuns;                  // in the program's order
  // The profiles the runs and the finished part follow, by the layer they
  // are read from, and the one of a layer, built when first asked.
  std::vector<std::pair<const oLCObject*, std::shared_ptr<const Part>>> FLayerProfiles;
  // SetLayers', each with whether it runs along the bar's skin alone.
  std::vector<std::pair<std::shared_ptr<const Part>, bool>> FLayers;
};

}  // namespace machining
