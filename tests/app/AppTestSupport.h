#pragma once
// A main window stand-in for the drawing windows under test.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "app/FCADMain.h"
#include "app/FMain.h"
#include "classlib/Forms.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "platform/AtomicFile.h"
#include "support/TestEnvironment.h"

namespace app_test {

inline std::string Read(const std::string& path);
inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// A never-saved drawing's placeholder as the CAM centre writes it: through
// the program's own writer, so that the program knows the file for its own.
inline void WritePlaceholder(const std::string& path, const std::string& bytes) {
  std::string error;
  if (!platform::WriteFileAtomically(path, bytes, error)) throw std::runtime_error(error);
}

// The main window every drawing window of the test process lives in.
inline TFMain* Frame() {
  static TFMain* frame = nullptr;
  Application->Initialize();
  if (!frame) {
    Application->CreateForm(frame);
    frame->Show();
  }
  return frame;
}

struct THost : TDrawingHost {
  TDrawSetup setup;
  std::string dir = kestrane_test::MakeTempDir("kestrane-app");
  int saves = 0;
  bool saveSucceeds = true;
  int stateChanges = 0;
  ~THost() override { std::filesystem::remove_all(dir); }
  TDrawSetup* Setup() override { return &setup; }
  String PlacementIni() override { return FromUtf8(dir) + u"/Kestrane.ini"; }
  String CursorFolder() override { return FromUtf8(dir) + u"/"; }
  String UndoFolder() override { return FromUtf8(dir) + u"/"; }
  bool SaveDrawing(TFCADMain*) override {
    ++saves;
    return saveSucceeds;
  }
  void DrawingStateChanged(TFCADMain*) override { ++stateChanges; }
  void DrawingClosed(TFCADMain*, Integer) override {}
};

inline TFCADMain* NewWindow(THost& host) {
  Frame();
  auto* w = CreateObject<TFCADMain>(Application, &host);
  w->SetDrawing(std::make_unique<TDrawCurve>(&host.setup, nullptr, 100, 40, 600, 400, false, 0));
  return w;
}

}  // namespace app_test

namespace app_test {
inline std::string Read(const std::string& path) { return ReadBytes(path); }
}  // namespace app_test
