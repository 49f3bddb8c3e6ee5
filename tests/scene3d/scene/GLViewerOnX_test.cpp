// The viewer control in a real window on a virtual X server: the test starts
// the server, runs itself again there with the window system's platform, and
// the second run looks at the screen itself, so the frames are seen where the
// user would see them.
#include <gtest/gtest.h>

#include "support/VirtualX.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "classlib/Forms.h"
#include "platform/Window.h"
#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageObjects.h"
#include "scene3d/scene/GLStageViewer.h"
#include "scene3d/scene/XScreenPixels.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kInsideX = "KESTRANE_VIEWER_ON_X";

// Handles the window system's messages until `done` or `ms` have passed.
bool PumpUntil(const std::function<bool()>& done, int ms = kestrane_test::kEventBoundMs) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    Application->ProcessMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

constexpr unsigned long kRed = 0xFF0000;
constexpr unsigned long kBlue = 0x0000FF;

// The part run on the virtual X server: a viewer on a form showing a red
// square in front of a blue background.
void RunInWindow() {
  void* d = xscreen::Open();
  ASSERT_NE(d, nullptr);
  Application->Initialize();
  TComponent* owner = CreateObject<TComponent>(nullptr);
  auto* scene = CreateObject<TGLStage>(owner);
  auto* cam = CreateObject<TGLCamera>(owner);
  scene->Objects()->AddChild(cam);
  cam->Position()->SetPoint(0, 0, 10);
  auto* square = CreateObject<TGLDirectOpenGL>(owner);
  scene->Objects()->AddChild(square);
  square->OnRender = [](TObject*, TRenderContextInfo& rci) {
    rci.GLStates->Disable(stLighting);
    TGLExtensionsAndEntryPoints* gl = CurrentGL();
    gl->Color3f(1, 0, 0);
    gl->Begin_(GL_QUADS);
    gl->Vertex3f(-0.3f, -0.3f, 0);
    gl->Vertex3f(0.3f, -0.3f, 0);
    gl->Vertex3f(0.3f, 0.3f, 0);
    gl->Vertex3f(-0.3f, 0.3f, 0);
    gl->End_();
  };
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(40, 40, 240, 200);
  auto* viewer = CreateObject<TGLStageViewer>(form);
  viewer->SetBounds(0, 0, 80, 60);
  viewer->Buffer()->SetBackgroundColor(0xFF0000);  // 0x00BBGGRR: blue
  viewer->Buffer()->SetFaceCulling(false);
  viewer->SetParent(form);
  viewer->SetCamera(cam);
  int frames = 0;
  viewer->AfterRender() = [&](TObject*) { ++frames; };
  form->Show();
  auto screenAt = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(viewer->Handle(), &p);
    return xscreen::Pixel(d, p.x, p.y);
  };

  ASSERT_TRUE(viewer->IsRenderingContextAvailable());
  EXPECT_TRUE(PumpUntil([&] { return frames > 0 && screenAt(40, 30) == kRed; }))
      << "the first frame did not reach the screen; it shows " << std::hex << screenAt(40, 30);
  EXPECT_EQ(screenAt(3, 3), kBlue);
  EXPECT_EQ(viewer->Buffer()->ViewPort().Width, 80);
  EXPECT_EQ(viewer->Buffer()->ViewPort().Height, 60);

  // A paint draws exactly one frame.
  PumpUntil([] { return false; }, 200);
  int before = frames;
  InvalidateRect(viewer->Handle(), nullptr, false);
  UpdateWindow(viewer->Handle());
  EXPECT_EQ(frames, before + 1);
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(frames, before + 1);  // and nothing more while nothing changes

  // A resize changes the viewport; the frame fills the new area.
  viewer->SetBounds(0, 0, 160, 120);
  EXPECT_TRUE(PumpUntil([&] {
    return viewer->Buffer()->ViewPort().Width == 160 && screenAt(80, 60) == kRed && screenAt(40, 30) == kBlue;
  })) << "after the resize the screen shows " << std::hex << screenAt(80, 60) << " and " << screenAt(40, 30);
  EXPECT_EQ(viewer->Buffer()->ViewPort().Height, 120);
  EXPECT_EQ(screenAt(155, 115), kBlue);

  FreeObject(form);
  Application->ProcessMessages();
  FreeObject(owner);
  xscreen::Close(d);
}

TEST(ViewerOnX, AResizeChangesTheViewportAndAPaintRendersOneFrame) {
  if (!std::getenv(kInsideX) && !GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  kestrane_test::TestOnVirtualX(kInsideX, RunInWindow, "640x480x24", kestrane_test::kRunOnXBound, false);
}

}  // namespace
