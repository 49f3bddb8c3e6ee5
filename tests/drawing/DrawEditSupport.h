#pragma once
// Helpers of the editing tests: the steps the tool commands and the drawing
// window take around the model (pick a tool, confirm it, press and drag at a
// drawing point), and the contour invariants every edit must keep.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DrawTestSupport.h"

namespace drawing_test {

constexpr TMouseButton LeftButton = static_cast<TMouseButton>(0);
constexpr TMouseButton RightButton = static_cast<TMouseButton>(1);

inline Extended Dist(const oMyPoint& a, const oMyPoint& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Picks a tool as its command does: tool number, point count, a pending
// construction, the layout, and for the move tool the move buffer.
inline void StartTool(TDrawCurve& dc, Integer tool) {
  static const Integer counts[] = {0, 2, 4, 6, 8, 11, 8, 2};
  dc.DrawWhich = tool;
  dc.HowManyPoints = counts[tool];
  dc.drawtest = true;
  dc.SetPoints();
  if (tool == 7) {
    dc.ClipBoard_Init(dc.Copy.LCObject, false);
    dc.MPointsReal[0].y = dc.Copy.LCObject.front().StartPoint.y;
    dc.MPointsReal[1].y = dc.Copy.LCObject.back().EndPoint.y;
    for (int k = 0; k < 2; ++k)
      dc.MPoints[k].y = static_cast<Integer>(Round(dc.CenterLiney - dc.MPointsReal[k].y * dc.Scale));
    dc.LeftPointReal.y = dc.MPointsReal[0].y;
    dc.RightPointReal.y = dc.MPointsReal[1].y;
  }
}

// Confirms the pending construction as the Confirm command does.
inline void Confirm(TDrawCurve& dc) {
  if (dc.DrawWhich == 7)
    dc.ClipBoard_SetUpArray(dc.Copy.LCObject, false);
  else
    dc.SetUpArray();
  dc.drawtest = false;
  dc.DrawWhich = 0;
}

inline oMousePoint PixelOf(const TDrawCurve& dc, Extended x, Extended y) {
  return dc.SizeToPixel(oMyPoint{x, y});
}

// Places the marked points with presses at Z lx and rx (left button for the
// left point while the left border is the main one).
inline void MarkSpan(TDrawCurve& dc, Extended lx, Extended rx) {
  const bool leftMain = dc.MainBorder == 0;
  // Move the right point first when the new span lies right of the old one.
  auto press = [&](Extended z, bool leftPoint) {
    const oMousePoint p = PixelOf(dc, z, 0);
    const Integer y = static_cast<Integer>(dc.CenterLiney) - 20;
    dc.OnMouseDown(p.x, y);
    dc.OnMouseDownBorder(p.x, y, (leftPoint == leftMain) ? LeftButton : RightButton);
  };
  if (lx >= dc.RightReal.x) {
    press(rx, false);
    press(lx, true);
  } else {
    press(lx, true);
    press(rx, false);
  }
}

// Presses on construction point k (0-based) and drags it to the drawing point.
inline void DragPoint(TDrawCurve& dc, Integer k, Extended x, Extended y) {
  const oMousePoint at = dc.MPoints[k];
  dc.OnMouseDown(at.x, at.y);
  ASSERT_TRUE(dc.PointPress);
  ASSERT_EQ(dc.WhichPoint, k + 1);
  const oMousePoint to = PixelOf(dc, x, y);
  dc.OnMouseMove(TShiftState{}, to.x, to.y);
  dc.PointPress = false;
}

inline bool FinitePoint(const oMyPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The invariants of every layer: finite values, a continuous chain whose
// elements run left to right, arcs whose ends lie on their circle, and the
// same approach points in all ten layers.
inline ::testing::AssertionResult ContourInvariants(const TDrawCurve& dc, Extended tol = 1e-9L) {
  const oLCObject& first = dc.LCObjects[0];
  for (size_t n = 0; n < dc.LCObjects.size(); ++n) {
    const oLCObject& o = dc.LCObjects[n];
    if (o.size() < 3) return ::testing::AssertionFailure() << "layer " << n + 1 << " too short";
    if (!(o.front().StartPoint == first.front().StartPoint) ||
        !(o.back().EndPoint == first.back().EndPoint))
      return ::testing::AssertionFailure() << "approach points differ in layer " << n + 1;
    for (size_t k = 0; k < o.size(); ++k) {
      const oLCObjectR& e = o[k];
      if (!FinitePoint(e.StartPoint) || !FinitePoint(e.EndPoint) ||
          (e.ObjType == 1 && (!FinitePoint(e.Center) || !std::isfinite(e.Radius))))
        return ::testing::AssertionFailure() << "layer " << n + 1 << " element " << k << " not finite";
      if (k > 0 && k + 1 < o.size() && e.StartPoint.x > e.EndPoint.x + tol)
        return ::testing::AssertionFailure() << "layer " << n + 1 << " element " << k << " runs back";
      if (k + 1 < o.size() && Dist(e.EndPoint, o[k + 1].StartPoint) > tol)
        return ::testing::AssertionFailure()
               << "layer " << n + 1 << " breaks after element " << k << " at ("
               << double(e.EndPoint.x) << ", " << double(e.EndPoint.y) << ") -> ("
               << double(o[k + 1].StartPoint.x) << ", " << double(o[k + 1].StartPoint.y) << ")";
      if (e.ObjType == 1 &&
          std::fabs(Dist(e.StartPoint, e.Center) - Dist(e.EndPoint, e.Center)) > 1e-6L)
        return ::testing::AssertionFailure() << "layer " << n + 1 << " arc " << k << " off its circle";
    }
  }
  return ::testing::AssertionSuccess();
}

inline std::string Describe(const oLCObject& o) {
  std::string s;
  for (const oLCObjectR& e : o) {
    s += (e.ObjType == 0 ? "L (" : "A (") + std::to_string(double(e.StartPoint.x)) + "," +
         std::to_string(double(e.StartPoint.y)) + ")->(" + std::to_string(double(e.EndPoint.x)) +
         "," + std::to_string(double(e.EndPoint.y)) + ")";
    if (e.ObjType == 1)
      s += " c(" + std::to_string(double(e.Center.x)) + "," + std::to_string(double(e.Center.y)) +
           ") r " + std::to_string(double(e.Radius));
    s += "\n";
  }
  return s;
}

}  // namespace drawing_test
