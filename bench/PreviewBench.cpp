// How long the spinning preview takes from its command to its first frame on
// the window, against a bare program that makes a context and draws the same
// triangle strip once onto a window of the same size.
//
// Built with the release preset and run by hand (not a test):
//   cmake --preset release && cmake --build --preset release --target preview_bench
//   build/release/bin/preview_bench preview program/Drawing/shaft.dw1
//   build/release/bin/preview_bench bare program/Drawing/shaft.dw1
//
// Each run prints the milliseconds from the command (or, bare, from before
// the context is made) to the frame shown, and exits; time the whole
// processes side by side to see what the program adds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "app/FPreview.h"
#include "bench/BareStrip.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawRender.h"
#include "drawing/DrawSetup.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLStageViewer.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The program folder beside the drawing (program/Drawing/x.dw1 -> program/).
String ProgramFolder(const char* drawing) {
  std::filesystem::path p = std::filesystem::absolute(drawing).parent_path().parent_path();
  return FromUtf8(p.string() + "/");
}

// The preview command as the main window runs it: made, told where its
// files are, shown modal; the first frame on the window ends the modal loop.
int RunPreview(TDrawCurve* dc, const String& folder) {
  double ms = -1;
  Integer w = 0, h = 0;
  const Clock::time_point t0 = Clock::now();
  FPreview = CreateObject<TFPreview>(nullptr);
  FPreview->DC = dc;
  FPreview->LanguagePath = folder + u"System/Localization/English/";
  // The settings the window writes on closing go to a scratch file.
  const String settings = FromUtf8((std::filesystem::temp_directory_path() / "preview_bench.ini").string());
  FPreview->SettingsIni = settings;
  FPreview->PlacementIni = settings;
  FPreview->SystemFolder = folder + u"System/";
  FPreview->DrawingsFolder = folder + u"Drawing/";
  FPreview->GLStageViewer1->AfterRender() = [&](TObject*) {
    if (ms >= 0) return;
    ms = MsSince(t0);
    w = FPreview->GLStageViewer1->Width();
    h = FPreview->GLStageViewer1->Height();
    FPreview->SetModalResult(mrOk);
  };
  FPreview->ShowModal();
  std::printf("preview: first frame %.1f ms, viewport %dx%d\n", ms, w, h);
  FreeObject(FPreview);
  return 0;
}

// The same strip, drawn once with plain OpenGL on a context made with EGL
// directly, and shown on a window of the viewport's size.
int RunBare(TDrawCurve* dc, Integer width, Integer height) {
  const Clock::time_point t0 = Clock::now();
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetClientWidth(width);
  form->SetClientHeight(height);
  form->Show();
  const Extended o = -dc->WHCad.width / 2;
  std::vector<oMyPoint> pts = TFPreview::ProfilePoints(dc->LCObjects, 1, 50);
  TFPreview::os2 s;
  s.push_back(TFPreview::os(37, TFPreview::souradnice{0, 0, o}));
  for (const oMyPoint& p : pts) s.push_back(TFPreview::Ring(p.y, o + p.x));
  s.push_back(TFPreview::Ring(0.00001L, o + pts.back().x));
  std::vector<float> strip;
  auto vertex = [&](const TFPreview::souradnice& p) {
    strip.insert(strip.end(), {float(p.x), float(p.y), float(p.z)});
  };
  for (size_t c = 0; c < 36; ++c) {
    vertex(s.front()[c]);
    for (const TFPreview::os& ring : s) {
      vertex(ring[c]);
      vertex(ring[c + 1]);
    }
    vertex(s.back()[c + 1]);
  }
  std::vector<unsigned char> rgba;
  if (!DrawBareStrip(strip, width, height, rgba)) {
    std::fprintf(stderr, "no context\n");
    return 1;
  }
  std::vector<Byte> bgra(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    bgra[i] = rgba[i + 2];
    bgra[i + 1] = rgba[i + 1];
    bgra[i + 2] = rgba[i];
  }
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;  // rows from the bottom, as GL reads them
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc0 = GetDC(form->Handle());
  StretchDIBits(dc0, 0, 0, width, height, 0, 0, width, height, bgra.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
  ReleaseDC(form->Handle(), dc0);
  Application->ProcessMessages();
  std::printf("bare: first frame %.1f ms, viewport %dx%d\n", MsSince(t0), width, height);
  FreeObject(form);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "preview") != 0 && std::strcmp(argv[1], "bare") != 0)) {
    std::fprintf(stderr, "usage: preview_bench preview|bare DRAWING [WIDTH HEIGHT]\n");
    return 2;
  }
  InstallDrawRender();
  Application->Initialize();
  TDrawSetup setup;
  TDrawCurve dc(&setup, nullptr, 100, 40, 600, 400, false, 0);
  bool inch = false;
  dc.LoadFromFile(FromUtf8(argv[2]), inch);
  if (std::strcmp(argv[1], "preview") == 0) return RunPreview(&dc, ProgramFolder(argv[2]));
  const Integer w = argc > 4 ? std::atoi(argv[3]) : 984, h = argc > 4 ? std::atoi(argv[4]) : 642;
  return RunBare(&dc, w, h);
}
