#pragma once
// A way as the planner plans it and the generator writes it: a list of
// legs in the profile's terms (u along the profile, h its height away from
// it: Z and the radius in longitudinal turning, the radius and Z in face
// turning), the same for both turning modes. What a way keeps clear of,
// the lines written for it and the refusal that says what blocks it all
// read the same legs.
#include <vector>

#include "classlib/Types.h"

// A point in the profile's terms.
struct TWayPoint {
  Extended U = 0, H = 0;
  bool operator==(const TWayPoint&) const = default;
};

// One leg of a way. Off: a step along the profile off what the tool stands
// at (a face, a jaw, the inside of a bore) before the way climbs; Aside:
// across the profile short of the level, in a bore down towards the axis
// into the drill's hole before the step out along it, in a corner the
// lift along the face before the step off it (and the last leg down to
// a point in one); Up: away
// from the material to the way's level; Over: along the profile at the
// level; Down: back to the end's own height; In: along the profile into a
// bore. A leg may come as close to a fixture as an end the listing left
// there (FromMayBeClose, ToMayBeClose); tool A of a two-tool run rides
// along on the legs at the level, its distance further on (CarriesA).
struct TWayLeg {
  enum class Kind { Off, Aside, Up, Over, Down, In } Kind;
  TWayPoint From, To;
  bool FromMayBeClose = false, ToMayBeClose = false;
  bool CarriesA = false;
  bool AlongProfile() const { return Kind == Kind::Off || Kind == Kind::Over || Kind == Kind::In; }
};

struct TWayPlan {
  TWayPoint From, To;
  Extended Level = 0;
  // The way proper: between the ends of the steps off and in.
  TWayPoint Start, End;
  std::vector<TWayLeg> Legs;
  // How far it passes clear of the material and the fixtures (0 or less:
  // it touches or runs through them).
  Extended Clearance = 0;
};

// A coordinate in a refusal: as the listing's digits would say it, without
// trailing zeros. A value the refusal tells the user to type is rounded
// outward, the way that keeps its clearance: up (`outward` 1) where it
// says "above" or "at least", down (-1) where it says "or deeper" or "at
// most"; a place only shown, to the nearest (0).
String RefusalCoordinate(Extended v, int outward = 0);
