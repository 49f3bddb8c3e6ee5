#pragma once
// Small helpers of the drawing tests: drawings with a chosen profile and
// element shorthands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>

#include "drawing/DrawCurve.h"
#include "support/TestEnvironment.h"

namespace drawing_test {

inline oLCObjectR Line(Extended x1, Extended y1, Extended x2, Extended y2) {
  oLCObjectR e;
  e.StartPoint = {x1, y1};
  e.EndPoint = {x2, y2};
  e.ObjType = 0;
  e.Speed = -1;
  e.Feed = -1;
  return e;
}

inline oLCObjectR Arc(Extended x1, Extended y1, Extended x2, Extended y2, Extended cx, Extended cy,
                      Extended r) {
  oLCObjectR e = Line(x1, y1, x2, y2);
  e.ObjType = 1;
  e.Center = {cx, cy};
  e.Radius = r;
  return e;
}

// A fresh longitudinal drawing of the usual size in a 600 x 400 area.
inline std::unique_ptr<TDrawCurve> NewDrawing(TDrawSetup& setup, Extended length = 100,
                                              Extended diameter = 40, bool face = false,
                                              Extended gap = 0) {
  return std::make_unique<TDrawCurve>(&setup, nullptr, length, diameter, 600, 400, face, gap);
}

// A temporary folder removed with the object.
class TempDir {
public:
  TempDir() : FPath(kestrane_test::MakeTempDir("kestrane-drawing")) {}
  ~TempDir() { std::filesystem::remove_all(FPath); }
  String File(const std::string& name) const { return FromUtf8(FPath + "/" + name); }
  std::string Path(const std::string& name) const { return FPath + "/" + name; }

private:
  std::string FPath;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The values a drawing file carries, to check that a failed load left them alone.
struct FileState {
  oLCObjects LCObjects;
  Extended width, height, gap;
  oMyPoint ref;
  bool face;
  oLayers layers;
  explicit FileState(const TDrawCurve& dc)
      : LCObjects(dc.LCObjects), width(dc.WHCad.width), height(dc.WHCad.height),
        gap(dc.CelniMezera), ref(dc.ReferencniBod), face(dc.CelniSoustruzeni), layers(dc.Layers) {}
  bool operator==(const FileState& o) const {
    return LCObjects == o.LCObjects && width == o.width && height == o.height && gap == o.gap &&
           ref == o.ref && face == o.face && layers == o.layers;
  }
};

// Makes a pipe at `path`, runs `read` on it and tells whether `read` came
// back at once. A read that waits for the pipe's writer is released by
// opening the pipe for writing, so a fault fails the test instead of
// hanging it.
inline bool ReturnsAtOnceOnAPipe(const std::string& path, const std::function<void()>& read) {
  if (::mkfifo(path.c_str(), 0600) != 0) return false;
  auto done = std::async(std::launch::async, read);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  done.wait();
  return false;
}

}  // namespace drawing_test
