// The sample drawings of the program folder are written by the program
// itself. Run this test once with KESTRANE_WRITE_SAMPLES set to the
// program's Drawing folder to write them anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DrawTestSupport.h"

using namespace drawing_test;

namespace {

const std::string SampleDir = KESTRANE_SOURCE_DIR "/program/Drawing/";

// A shaft 120 long from 50 mm stock: chamfers, a plain groove, a fillet into
// a shoulder with a rounded edge, and a groove with rounded corners. Layer 2
// holds the roughing outline.
std::unique_ptr<TDrawCurve> Shaft(TDrawSetup& setup) {
  auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 120, 50, 800, 600, false, 0);
  dc->LCObjects[0] = {
      Line(-5, 50, 0, 13),      Line(0, 13, 2, 15),        Line(2, 15, 25, 15),
      Line(25, 15, 25, 12),     Line(25, 12, 29, 12),      Line(29, 12, 29, 15),
      Line(29, 15, 45, 15),     Arc(45, 15, 48, 18, 45, 18, -3), Line(48, 18, 48, 22),
      Arc(48, 22, 50, 24, 50, 22, 2), Line(50, 24, 85, 24), Line(85, 24, 85, 21),
      Arc(85, 21, 86, 20, 86, 21, -1), Line(86, 20, 91, 20), Arc(91, 20, 92, 21, 91, 21, -1),
      Line(92, 21, 92, 24),     Line(92, 24, 118, 24),     Line(118, 24, 120, 22),
      Line(120, 22, 125, 50)};
  for (int k = 11; k <= 15; ++k) {
    dc->LCObjects[0][k].Feed = 0.05L;
    dc->LCObjects[0][k].Speed = 600;
  }
  dc->LCObjects[1] = {Line(-5, 50, 0, 15.5L), Line(0, 15.5L, 47.5L, 15.5L), Line(47.5L, 15.5L, 47.5L, 24.5L),
                      Line(47.5L, 24.5L, 120, 24.5L), Line(120, 24.5L, 125, 50)};
  dc->Layers = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  return dc;
}

// A disc 160 in diameter and 30 thick with a bore of 20, faced: a chamfer at
// the bore, a recess with a fillet and a rounded outer edge.
std::unique_ptr<TDrawCurve> FaceDisc(TDrawSetup& setup) {
  auto dc = std::make_unique<TDrawCurve>(&setup, nullptr, 30, 160, 800, 600, true, 20);
  dc->LCObjects[0] = {Line(5, 35, 10, 26),  Line(10, 26, 12, 28), Line(12, 28, 40, 28),
                      Line(40, 28, 40, 25), Arc(40, 25, 42, 23, 42, 25, -2), Line(42, 23, 60, 23),
                      Line(60, 23, 60, 28), Line(60, 28, 76, 28), Arc(76, 28, 78, 26, 76, 26, 2),
                      Line(78, 26, 80, 26), Line(80, 26, 85, 35)};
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
