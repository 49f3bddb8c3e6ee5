// The sample drawings of the program folder are written by the program
// itself. Run this test once with KESTRANE_WRITE_SAMPLES set to the
// program's Drawing folder to write them anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DrawTestSupport.h"

using namespace drawing_test;

namespace {

const std::string SampleDir = KESTRANE_SOURCE_DIR "/program/Drawing/";

// The roughing outline of a profile: the same contour raised by the
// finishing allowance (in X for a shaft, in Z for a faced disc), so that
// roughing along it leaves the allowance everywhere, in grooves too.
oLCObject Raised(const oLCObject& layer, Extended by) {
  oLCObject raised = layer;
  for (oLCObjectR& e : raised) {
    e.StartPoint.y += by;
    e.EndPoint.y += by;
    if (e.ObjType == 1) e.Center.y += by;
  }
  return raised;
}

// A shaft 120 long from 130 mm of 50 mm stock, the first 10 mm kept for the
// chuck: chamfers, a plain groove, a fillet into a shoulder with a rounded
// edge, and a groove with rounded corners. The tool comes in and leaves
// above the stock, clear of the chuck's jaws (which end at Z 0) and of a
// centre in the stock's right face. Layer 2 holds the roughing outline.
std::unique_ptr<TDrawCurve> Shaft(TDrawSetup& setup) {
  auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 130, 50, 800, 600, false, 0);
  dc->LCObjects[0] = {
      Line(10, 30, 10, 13),     Line(10, 13, 12, 15),      Line(12, 15, 35, 15),
      Line(35, 15, 35, 12),     Line(35, 12, 39, 12),      Line(39, 12, 39, 15),
      Line(39, 15, 55, 15),     Arc(55, 15, 58, 18, 55, 18, -3), Line(58, 18, 58, 22),
      Arc(58, 22, 60, 24, 60, 22, 2), Line(60, 24, 95, 24), Line(95, 24, 95, 21),
      Arc(95, 21, 96, 20, 96, 21, -1), Line(96, 20, 101, 20), Arc(101, 20, 102, 21, 101, 21, -1),
      Line(102, 21, 102, 24),   Line(102, 24, 128, 24),    Line(128, 24, 130, 22),
      Line(130, 22, 135, 30)};
  for (int k = 11; k <= 15; ++k) {
    dc->LCObjects[0][k].Feed = 0.05L;
    dc->LCObjects[0][k].Speed = 600;
  }
  dc->LCObjects[1] = Raised(dc->LCObjects[0], 0.5L);
  dc->Layers = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  return dc;
}

// A disc 160 in diameter and 30 thick with a bore of 20, faced: a chamfer at
// the bore, a recess with a fillet and a rounded outer edge. The reference
// point lies beyond the stock's face and the approach points, so every move
// between them stays in front of the face. Layer 2 holds the roughing
// outline.
std::unique_ptr<TDrawCurve> FaceDisc(TDrawSetup& setup) {
  auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 30, 160, 800, 600, true, 20);
  dc->LCObjects[0] = {Line(5, 35, 10, 26),  Line(10, 26, 12, 28), Line(12, 28, 40, 28),
                      Line(40, 28, 40, 25), Arc(40, 25, 42, 23, 42, 25, -2), Line(42, 23, 60, 23),
                      Line(60, 23, 60, 28), Line(60, 28, 76, 28), Arc(76, 28, 78, 26, 76, 26, 2),
                      Line(78, 26, 80, 26), Line(80, 26, 85, 35)};
  dc->LCObjects[1] = Raised(dc->LCObjects[0], 0.5L);
  dc->Layers = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  dc->ReferencniBod = {100, 50};
  return dc;
}

struct Sample {
  const char* file;
  std::unique_ptr<TDrawCurve> (*build)(TDrawSetup&);
};
const Sample Samples[] = {{"shaft.dw1", Shaft}, {"face_disc.dw1", FaceDisc}};

}  // namespace

TEST(Samples, ProfilesAreContinuousChainsFromLeftToRight) {
  TDrawSetup setup;
  for (const Sample& s : Samples) {
    auto dc = s.build(setup);
    for (const oLCObject& layer : dc->LCObjects) {
      for (size_t k = 0; k < layer.size(); ++k) {
        EXPECT_LE(layer[k].StartPoint.x, layer[k].EndPoint.x) << s.file << " " << k;
        if (k > 0) {
          EXPECT_EQ(layer[k].StartPoint, layer[k - 1].EndPoint) << s.file << " " << k;
        }
        if (layer[k].ObjType == 1) {
          // Both ends on the circle, and the signed radius picks the part of
          // the circle the ends lie on.
          const oLCObjectR& e = layer[k];
          const Extended y = TDrawCurve::GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y,
                                                   e.Center.x, e.Center.y, e.EndPoint.x, e.Radius);
          EXPECT_NEAR(static_cast<double>(y), static_cast<double>(e.EndPoint.y), 1e-12) << s.file << " " << k;
        }
      }
    }
  }
}

TEST(Samples, FilesAreWhatTheProgramWritesAndSurviveLoadAndSave) {
  TDrawSetup setup;
  TempDir dir;
  const char* target = std::getenv("KESTRANE_WRITE_SAMPLES");
  for (const Sample& s : Samples) {
    SCOPED_TRACE(s.file);
    auto dc = s.build(setup);
    if (target && *target) dc->SaveToFile(FromUtf8(std::string(target) + "/" + s.file));
    dc->SaveToFile(dir.File(s.file));
    const std::string committed = ReadBytes(SampleDir + s.file);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(ReadBytes(dir.Path(s.file)), committed);

    // Opened as the program opens a drawing: created 300 x 100, then loaded.
    TDrawCurve loaded(&setup, nullptr, 300, 100, 800, 600, false, 0);
    bool inch = true;
    loaded.LoadFromFile(FromUtf8(SampleDir + s.file), inch);
    EXPECT_FALSE(inch);
    EXPECT_EQ(loaded.CelniSoustruzeni, dc->CelniSoustruzeni);
    loaded.SaveToFile(dir.File(std::string("again_") + s.file));
    EXPECT_EQ(ReadBytes(dir.Path(std::string("again_") + s.file)), committed);
  }
}
