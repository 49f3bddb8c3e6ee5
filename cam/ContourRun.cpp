// Contour runs: one move per element of the macro's layer, forward or
// backward; 3-D runs, repeated traversals with a C-axis angle that grows with
// the Z travel; screw runs, the same angle rule with every pass in one
// direction.
#include <cmath>

#include "cam/CamData.h"
#include "cam/NCGeneration.h"
#include "cam/Variables.h"

namespace {

// The C-axis turn of one element: its Z travel over the travel per turn.
Extended TurnAngle(const oLCObjectR& e) {
  if (e.ThreeD == 0) return 0;
  return std::fabs(e.EndPoint.x - e.StartPoint.x) / e.ThreeD * 360;
}

const TPosLines& SectionLines(const std::optional<TPosLines>& section) {
  static const TPosLines none;
  return section ? *section : none;
}

}  // namespace

bool IsClockwise(Extended radius) { return radius <= 0; }

Extended PointDistance(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

void CopyContourElement(oLCObjectR& target, const oLCObjectR& source) { target = source; }

const String& TNCGenerator::MoveTemplate(const PosMacro& macro, const oLCObjectR& e, bool forward) const {
  if (e.ObjType == 0) return macro.LineStr;
  // Walking an arc backwards turns it the other way.
  return IsClockwise(e.Radius) == forward ? macro.CwStr : macro.CcwStr;
}

void TNCGenerator::PublishMove(const oLCObjectR& e, bool forward, Extended cAngle, Extended feed, Extended speed) {
  const oMyPoint& target = forward ? e.EndPoint : e.StartPoint;
  PublishVariable(u"EndZ", 4, 3, target.x);
  PublishVariable(u"EndX", 4, 3, target.y);
  PublishVariable(u"CtrI", 4, 3, e.Center.x);
  PublishVariable(u"CtrJ", 4, 3, e.Center.y);
  PublishVariable(u"EndC", 4, 3, cAngle);
  PublishVariable(u"Rad", 4, 3, PointDistance(e.StartPoint, e.Center));
  PublishVariable(u"Speed", 4, 0, speed);
  PublishVariable(u"Feed", 4, 0, feed);
}

void TNCGenerator::SetMoveVarsForward(const oLCObjectR& e) {
  PublishMove(e, true, FCAccumulator, ElementFeed(e), ElementSpeed(e));
}

void TNCGenerator::SetMoveVarsReverse(const oLCObjectR& e) {
  PublishMove(e, false, FCAccumulator, ElementFeed(e), ElementSpeed(e));
}

void TNCGenerator::RunContour(const PosMacro& macro, bool forward) {
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  const size_t count = layer.size();
  // The approach element at the far end is left out.
  if (forward) {
    for (size_t k = 0; k + 1 < count; ++k) {
      SetMoveVarsForward(layer[k]);
      ExpandAndEmit(MoveTemplate(macro, layer[k], true));
    }
  } else {
    for (size_t k = count - 1; k >= 1; --k) {
      SetMoveVarsReverse(layer[k]);
      ExpandAndEmit(MoveTemplate(macro, layer[k], false));
    }
  }
}

Integer TNCGenerator::ScrewCount() {
  if (!VariableExists(u"Screw")) Fail(u" - The variable Screw is missing.");
  const Extended v = GetVariable(u"Screw");
  if (!(v >= 0.5)) Fail(u" - Screw must be at least 1.");
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  // Every pass walks the whole layer: refuse before walking what no
  // listing can hold.
  if (v * Extended(layer.size()) > cMaxGeneratedLines)
    Fail(u" - Screw " + FloatToStrF(v, ffGeneral, 15, 0) + u" makes the program longer than " +
         IntToStr(cMaxGeneratedLines) + u" lines.");
  return static_cast<Integer>(Round(v));
}

void TNCGenerator::Run3D(const PosMacro& macro, bool left) {
  const Integer passes = ScrewCount();
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  const size_t count = layer.size();
  const Extended step = Extended(360) / passes;
  FCAccumulator = 0;
  for (Integer k = 0; k < passes; ++k) {
    if (k > 0) FCAccumulator += step;
    PublishVariable(u"EndC", 4, 3, FCAccumulator);
    const bool even = k % 2 == 0;
    const bool forward = left ? !even : even;
    ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr2 : macro.TurningStr));
    if (forward) {
      for (size_t i = 0; i + 1 < count; ++i) {
        FCAccumulator += TurnAngle(layer[i]);
        SetMoveVarsForward(layer[i]);
        ExpandAndEmit(MoveTemplate(macro, layer[i], true));
      }
    } else {
      for (size_t i = count - 1; i >= 1; --i) {
        FCAccumulator -= TurnAngle(layer[i]);
        SetMoveVarsReverse(layer[i]);
        ExpandAndEmit(MoveTemplate(macro, layer[i], false));
      }
    }
  }
}

void TNCGenerator::RunScrew(const PosMacro& macro, bool left) {
  const Integer passes = ScrewCount();
  const oLCObject& layer = FLayers[static_cast<size_t>(FMacroLayer - 1)];
  const size_t count = layer.size();
  const oLCObjectR& first = layer.front();
  const Extended step = Extended(360) / passes;
  const bool forward = !left;
  ReadDefaultFeedAndSpeed();
  PublishVariable(u"Feed", 4, 0, first.Feed);
  PublishVariable(u"Speed", 4, 0, first.Speed);

  Extended angle = 0;
  for (Integer s = 0; s < passes; ++s) {
    angle = s * step;
    PublishVariable(u"EndC", 4, 3, angle);
    ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr2 : macro.TurningStr));
    if (forward) {
      for (size_t i = 0; i + 1 < count; ++i) {
        angle += TurnAngle(layer[i]);
        PublishMove(layer[i], true, angle, ElementFeed(layer[i]), ElementSpeed(layer[i]));
        ExpandAndEmit(MoveTemplate(macro, layer[i], true));
      }
    } else {
      for (size_t i = count - 1; i >= 1; --i) {
        angle -= TurnAngle(layer[i]);
        PublishMove(layer[i], false, angle, ElementFeed(first), ElementSpeed(first));
        ExpandAndEmit(MoveTemplate(macro, layer[i], false));
      }
    }
    if (s + 1 < passes) {
      if (s > 0) angle += step;
      PublishVariable(u"EndC", 4, 3, angle);
      ExpandAndEmitLines(SectionLines(forward ? macro.TurningStr : macro.TurningStr2));
    }
  }
}
