// Whole frames of a scene built in code the way the preview window builds its
// own: a dummy cube holding the object (here a solid cube), a camera aimed at
// it from afar carrying a light, the preview's background colour. Drawn
// headless on the software rasteriser; the decisive pixels are worked out
// from the geometry (each face lit by the cosine between its normal and the
// light).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLScreenConversions.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"

namespace {

TVector3f Unit(TVector3f v) {
  Vec3fNormalizeInPlace(v);
  return v;
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

constexpr TColor kPreviewBackground = 12223341;  // $00BA836D
constexpr Rgb kBackground{0x6D, 0x83, 0xBA};
constexpr Single kHalf = 20;                      // half the cube's edge

class SceneFrames : public ::testing::Test {
protected:
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    RegisterGLMaterialClasses();  // another test may have put its own material class in place
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    dummy = CreateObject<TGLDummyCube>(owner);
    dummy->SetCubeSize(10);
    scene->Objects()->AddChild(dummy);
    cube = CreateObject<TGLCube>(owner);
    for (int i = 0; i < 3; ++i) cube->SetCubeDimension(i, 2 * kHalf);
    dummy->AddChild(cube);

    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    cam->SetDepthOfView(100000);
    cam->SetFocalLength(100);
    cam->SetTargetObject(cube);
    cam->Position()->SetPoint(50, 30, 20);
    cam->AdjustDistanceToTarget(25);  // as the preview does when it is made
    light = CreateObject<TGLLightSource>(owner);
    cam->AddChild(light);  // at the camera's eye
    light->SetConstAttenuation(1);
    light->SetSpotCutOff(180);
    light->Ambient()->SetColor(0, 0, 0);

    buffer.reset(CreateObject<TGLStageBuffer>(nullptr));
    buffer->SetBackgroundColor(kPreviewBackground);
    buffer->SetShadeModel(smSmooth);
    buffer->Resize(0, 0, 96, 72);
    buffer->CreateRC(nullptr, true);
    auto* egl = dynamic_cast<TGLEGLContext*>(buffer->RenderingContext());
    ASSERT_NE(egl, nullptr);
    egl->OnFramePresented = [this](const TGLFrame& f) {
      frame = f;
      ++frames;
    };
    buffer->SetCamera(cam);
  }
  void TearDown() override {
    buffer.reset();
    if (owner) FreeObject(owner);
  }

  Rgb At(int x, int y) const {
    const Byte* p = frame.PixelAt(x, y);
    return {p[0], p[1], p[2]};
  }
  // The pixel showing a point of the scene in the last frame.
  Rgb AtPoint(const TVector3f& p) {
    TVector3f s = WorldToScreen(buffer.get(), p);
    return At(int(std::floor(s.X)), frame.Height - 1 - int(std::floor(s.Y)));
  }
  // What a face with normal n shows, its centre at c: the scene's ambient
  // (0.2) on the material's (0.2), plus the material's diffuse (0.8) times
  // the light's, by the cosine towards the light.
  Rgb Expected(const TVector3f& n, const TVector3f& c, const TVector4f& diffuse) {
    TVector3f toLight = Unit(Vec3fSub(Vec3fFromVec4f(light->AbsolutePosition()), c));
    Single cosine = std::max<Single>(0, Vec3fDot(n, toLight));
    auto channel = [&](Single d) { return int(std::lround(255 * std::min<Single>(1, 0.04f + 0.8f * d * cosine))); };
    return {channel(diffuse.X), channel(diffuse.Y), channel(diffuse.Z)};
  }
  static void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what << ": " << got << " for " << want;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << ": " << got << " for " << want;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << ": " << got << " for " << want;
  }

  struct TFree {
    void operator()(TGLStageBuffer* b) const { FreeObject(b); }
  };
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLDummyCube* dummy = nullptr;
  TGLCube* cube = nullptr;
  TGLCamera* cam = nullptr;
  TGLLightSource* light = nullptr;
  std::unique_ptr<TGLStageBuffer, TFree> buffer;
  TGLFrame frame;
  int frames = 0;
};

TEST_F(SceneFrames, ThePreviewsSceneShowsTheCubeLitFaceByFaceOnItsBackground) {
  light->Diffuse()->SetColor(0.2f, 0.6f, 1.0f);
  buffer->Render();
  ASSERT_EQ(frames, 1);
  ASSERT_EQ(frame.Width, 96);
  ASSERT_EQ(frame.Height, 72);
  // The background exactly, in every corner; the cube in the middle.
  for (auto [x, y] : {std::pair{0, 0}, {95, 0}, {0, 71}, {95, 71}}) EXPECT_EQ(At(x, y), kBackground);
  EXPECT_NE(At(48, 36), kBackground);
  // The camera stands most along +X, then +Y, then +Z: three faces, each
  // by its own cosine to the light at the camera, in the light's colour.
  const TVector4f colour = light->Diffuse()->Color();
  Rgb px = AtPoint({kHalf, 0, 0}), py = AtPoint({0, kHalf, 0}), pz = AtPoint({0, 0, kHalf});
  ExpectNear(px, Expected({1, 0, 0}, {kHalf, 0, 0}, colour), 3, "+X");
  ExpectNear(py, Expected({0, 1, 0}, {0, kHalf, 0}, colour), 3, "+Y");
  ExpectNear(pz, Expected({0, 0, 1}, {0, 0, kHalf}, colour), 3, "+Z");
  EXPECT_GT(px.b, py.b + 20);
  EXPECT_GT(py.b, pz.b + 20);
  EXPECT_LT(px.r, px.g);  // the light's colour: little red, more green, most blue
  EXPECT_LT(px.g, px.b);
  // Just past the silhouette, beside the +X face, lies the background.
  EXPECT_EQ(AtPoint({kHalf + 1, 0, -3 * kHalf}), kBackground);
  // The dummy cube turns its object the way the preview turns its own: the
  // faces follow, each still lit by its own cosine.
  dummy->Turn(30);
  buffer->Render();
  EXPECT_EQ(frames, 2);
  int checked = 0;
  const TVector3f eye = Vec3fFromVec4f(cam->AbsolutePosition());
  for (TVector3f local : {TVector3f{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}) {
    TVector3f n = Unit(Vec3fFromVec4f(cube->LocalToAbsolute(TVector4f{local.X, local.Y, local.Z, 0})));
    TVector3f c = Vec3fFromVec4f(cube->LocalToAbsolute(TVector4f{local.X * kHalf, local.Y * kHalf, local.Z * kHalf, 1}));
    if (Vec3fDot(n, Unit(Vec3fSub(eye, c))) < 0.2f) continue;  // hidden or seen edge-on
    ExpectNear(AtPoint(c), Expected(n, c, colour), 3, "turned");
    ++checked;
  }
  EXPECT_GE(checked, 2);  // the top and at least one side
}

TEST_F(SceneFrames, ALightBeyondTheEighthSlotLightsNothing) {
  // Eight dark lights take every slot; the ninth, red and at the camera, is
  // left out.
  light->MoveTo(nullptr);  // out of its slot while the others take theirs
  std::vector<TGLLightSource*> dark;
  for (int i = 0; i < 8; ++i) {
    auto* l = CreateObject<TGLLightSource>(owner);
    l->Diffuse()->SetColor(0, 0, 0);
    l->Ambient()->SetColor(0, 0, 0);
    scene->Objects()->AddChild(l);
    dark.push_back(l);
  }
  cam->AddChild(light);
  light->Diffuse()->SetColor(1, 0, 0);
  ASSERT_EQ(scene->LightSlot(7), dark[7]);
  buffer->Render();
  TVector3f xCentre{kHalf, 0, 0};
  Rgb unlit = AtPoint(xCentre);
  ExpectNear(unlit, Expected({1, 0, 0}, xCentre, {0, 0, 0, 1}), 2, "ninth light");
  EXPECT_EQ(unlit.r, unlit.g);
  // The same red in a slot below the limit lights the face.
  dark[0]->Diffuse()->SetColor(1, 0, 0);
  dark[0]->MoveTo(cam);
  dark[0]->Position()->SetPoint(0, 0, 0);
  buffer->Render();
  Rgb lit = AtPoint(xCentre);
  ExpectNear(lit, Expected({1, 0, 0}, xCentre, {1, 0, 0, 1}), 3, "first light");
  EXPECT_GT(lit.r, unlit.r + 100);
}

}  // namespace
