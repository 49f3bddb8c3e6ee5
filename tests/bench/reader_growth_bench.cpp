// How reading a drawing grows with its size: a drawing of N elements per
// layer in today's format, and an old ini-style drawing of N sections. Each
// size is read a few times and the best time printed, with the time per
// element, which stays flat when reading grows linearly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "classlib/TextFiles.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

namespace {

// Returns the shortest of the timed loads, since other work on the machine can only lengthen a
// run. Each run loads into a new TDrawCurve, built before the clock starts, so construction is not
// counted. With runs at 0 the result stays 1e9.
double BestSeconds(const String& file, int runs) {
  TDrawSetup setup;
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
    bool inch = false;
    const auto start = std::chrono::steady_clock::now();
    dc.LoadFromFile(file, inch);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

String CurrentDrawing(const std::string& folder, int perLayer) {
  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
  for (oLCObject& layer : dc.LCObjects) {
    // main divides by 10 * n, so its time per element holds only while LCObjects has ten layers.
    layer.assign(static_cast<size_t>(perLayer), oLCObjectR{});
    for (int i = 0; i < perLayer; ++i) {
      // Segments join end to end at one height: i = 3 runs from 1.5 to 2.0.
      layer[static_cast<size_t>(i)].StartPoint = {i * 0.5L, 20.125L};
      layer[static_cast<size_t>(i)].EndPoint = {i * 0.5L + 0.5L, 20.125L};
    }
  }
  const String file = FromUtf8(folder + "/current-" + std::to_string(perLayer) + ".dw1");
  dc.SaveToFile2(file);
  return file;
}

String OldDrawing(const std::string& folder, int sections) {
  std::string s = "[Common]\r\nver=05beta\r\nProfHeight=40\r\nProfWidth=100\r\nCelniSoustruzeni=0\r\n"
                  "RefPointZ=120\r\nRefPointX=28\r\nCelniMezera=0\r\nInch=0\r\n";
  // Integer division drops a remainder, so sections should be a multiple of ten: 505 would write
  // only 500.
  const int perLayer = sections / 10;
  // The value is the last object's index, not the count: 500 sections give 50 per layer and
  // "Layer1=49", matching objects 0 to 49 below.
  for (int l = 1; l <= 10; ++l) s += "Layer" + std::to_string(l) + "=" + std::to_string(perLayer - 1) + "\r\n";
  for (int l = 1; l <= 10; ++l)
    for (int u = 0; u < perLayer; ++u) {
      s += "[Layer" + std::to_string(l) + "Object" + std::to_string(u) + "]\r\n";
      s += "StartPointX=" + std::to_string(u) + ".5\r\nStartPointY=20.125\r\nEndPointX=" + std::to_string(u + 1) +
           ".5\r\nEndPointY=20.125\r\nObjType=0\r\nCenterX=0\r\nCenterY=0\r\nRadius=0\r\nFeed=-1\r\nSpeed=-1\r\n"
           "ThreeD=0\r\n";
    }
  const String file = FromUtf8(folder + "/old-" + std::to_string(sections) + ".dw1");
  SaveFileAtomically(file, s);
  return file;
}

}  // namespace

int main() {
  const std::string folder = std::filesystem::temp_directory_path().string() + "/kestrane-growth-bench";
  std::filesystem::create_directories(folder);
  std::printf("today's format, 10 layers\n%12s %12s %16s\n", "per layer", "seconds", "us per element");
  for (int n : {250, 500, 1000, 2000, 4000}) {
    // The drawing is written while the argument is evaluated, before any timing starts.
    const double t = BestSeconds(CurrentDrawing(folder, n), 3);
    std::printf("%12d %12.4f %16.3f\n", n, t, t * 1e6 / (10.0 * n));
  }
  std::printf("old ini format\n%12s %12s %16s\n", "sections", "seconds", "us per section");
  for (int n : {500, 1000, 2000, 4000, 8000}) {
    const double t = BestSeconds(OldDrawing(folder, n), 3);
    // Here n already counts the sections of all ten layers, so there is no factor of ten.
    std::printf("%12d %12.4f %16.3f\n", n, t, t * 1e6 / n);
  }
  // Deletes the folder with everything in it, so keep nothing else there.
  std::filesystem::remove_all(folder);
  return 0;
}
