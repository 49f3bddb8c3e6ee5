// The spinning preview's solid drawn for real: a turned profile revolved into
// one triangle strip the way the preview window builds it, normals from the
// mesh, a light carried by the camera, rendered headless on the software
// rasteriser.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLMesh.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"

namespace {

struct Rgb {
  int r, g, b;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << c.r << "," << c.g << "," << c.b; }

Rgb At(const TGLFrame& f, int x, int y) {
  const Byte* p = f.PixelAt(x, y);
  return {p[0], p[1], p[2]};
}

struct ProfilePoint {
  double z, x;  // along the axis, height above it
};
using Ring = std::vector<TVector3f>;

// 37 points of a circle of radius r at axial position z, the angles in 10
// degree steps rounded to four decimals.
Ring Circle(double r, double z) {
  Ring ring;
  for (int n = 0; n <= 36; ++n) {
    const Single a = Single(std::nearbyint(Single(n * 10 * M_PI / 180) * 10000.0f) / 10000.0);
    ring.push_back({Single(std::sin(a) * r), Single(std::cos(a) * r), Single(z)});
  }
  return ring;
}

// The rings joined sector by sector into one strip, each sector opened and
// closed by a repeated vertex without texture coordinates. The list is
// rebuilt inside one update, so the scene hears of it once rather than once
// per vertex.
void RingsToMesh(TGLMesh* mesh, const std::vector<Ring>& rings) {
  TVertexList* v = mesh->Vertices();
  mesh->SetMode(mmTriangleStrip);
  v->BeginUpdate();
  struct EndUpdate {
    TVertexList* list;
    ~EndUpdate() {
      if (list) list->EndUpdate();
    }
  } end{v};
  v->Clear();
  const TVector3f zero{0, 0, 0};
  const TVector4f white{1, 1, 1, 1};
  const Single s = 0.01f, t = 0.01f;
  for (int c = 0; c < 36; ++c) {
    v->AddVertex(rings[0][size_t(c)], zero, white);
    for (const Ring& ring : rings) {
      const TVector3f& p = ring[size_t(c)];
      const TVector3f& q = ring[size_t(c) + 1];
      v->AddVertex(p, zero, white, TTexPoint{s * p.X, t * p.Z});
      v->AddVertex(q, zero, white, TTexPoint{s * q.X, t * q.Z});
    }
    v->AddVertex(rings.back()[size_t(c) + 1], zero, white);
  }
  v->EndUpdate();
  end.list = nullptr;
  mesh->CalcNormals(fwClockWise);
}

class PreviewMeshTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    RegisterGLMaterialClasses();  // another test may have put its own material class in place
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    dummy = CreateObject<TGLDummyCube>(owner);
    dummy->SetCubeSize(10);
    scene->Objects()->AddChild(dummy);
    mesh = CreateObject<TGLMesh>(owner);
    dummy->AddChild(mesh);
    auto* material = dynamic_cast<TGLMaterial*>(mesh->Material());
    ASSERT_NE(material, nullptr);
    material->SetMaterialOptions({moIgnoreFog});
    TGLTexture* tex = material->Texture();
    tex->SetImageClassName(u"TGLBlankImage");
    static_cast<TGLBlankImage*>(tex->Image())->SetWidth(64);
    static_cast<TGLBlankImage*>(tex->Image())->SetHeight(64);
    tex->SetMagFilter(maNearest);
    tex->SetMinFilter(miNearest);
    tex->SetCompression(tcNone);
    tex->SetTextureMode(tmModulate);

    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    cam->SetDepthOfView(100000);
    cam->SetFocalLength(100);
    cam->SetTargetObject(mesh);
    cam->Position()->SetPoint(50, 30, 20);
    cam->AdjustDistanceToTarget(25);  // as the preview does when it is made
    light = CreateObject<TGLLightSource>(owner);
    cam->AddChild(light);
    light->Position()->SetPoint(7, 5, 3);
    light->SetConstAttenuation(1);
    light->SetSpotCutOff(180);
    light->Ambient()->SetColor(0, 0, 0);
    light->Diffuse()->SetColor(0.2f, 0.6f, 1.0f);

    buffer.reset(CreateObject<TGLStageBuffer>(nullptr));
    buffer->SetBackgroundColor(12223341);
    buffer->SetShadeModel(smSmooth);
    buffer->Resize(0, 0, 64, 48);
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
    FreeObject(owner);
  }

  // The profile of a turned part (a shoulder, a collar and a neck) swept
  // around the axis, centred on the origin as the preview centres it.
  void BuildSolid() {
    const std::vector<ProfilePoint> profile = {{0, 10}, {20, 10}, {20, 15}, {50, 15}, {50, 8}, {80, 8}};
    const double o = -40;
    std::vector<Ring> rings;
    rings.push_back(Circle(0, o));
    for (const ProfilePoint& p : profile) rings.push_back(Circle(p.x, o + p.z));
    rings.push_back(Circle(0.00001, o + profile.back().z));
    RingsToMesh(mesh, rings);
  }

  struct TFree {
    void operator()(TGLStageBuffer* b) const { FreeObject(b); }
  };
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLDummyCube* dummy = nullptr;
  TGLMesh* mesh = nullptr;
  TGLCamera* cam = nullptr;
  TGLLightSource* light = nullptr;
  std::unique_ptr<TGLStageBuffer, TFree> buffer;
  TGLFrame frame;
  int frames = 0;
};

TEST_F(PreviewMeshTest, RevolvedProfileRendersLitAgainstTheBackground) {
  BuildSolid();
  EXPECT_EQ(mesh->Vertices()->Count(), 36 * (2 + 2 * 8));
  const TVector4f extent = mesh->AxisAlignedDimensionsUnscaled();
  EXPECT_NEAR(extent.Z, 40, 1e-4);
  EXPECT_NEAR(extent.Y, 15, 1e-4);

  buffer->Render();
  ASSERT_EQ(frames, 1);
  // The corner shows the preview's background (red 109, green 132, blue 186).
  const Rgb corner = At(frame, 1, 1);
  EXPECT_NEAR(corner.r, 109, 1) << corner;
  EXPECT_NEAR(corner.g, 132, 1) << corner;
  EXPECT_NEAR(corner.b, 186, 1) << corner;
  // The middle of the frame is the solid, lit by the blue-white light the
  // camera carries: the face turned to the light is bright and bluish.
  const Rgb middle = At(frame, 32, 24);
  EXPECT_GT(middle.b, 150) << middle;
  EXPECT_GT(middle.b, middle.r + 60) << middle;

  // Without the light's diffuse part only the ambient grey remains: the
  // shading comes from the normals, not from the vertex colours.
  light->Diffuse()->SetColor(0, 0, 0);
  buffer->Render();
  const Rgb dark = At(frame, 32, 24);
  EXPECT_LT(dark.b, middle.b - 60) << dark;
  EXPECT_NEAR(dark.r, dark.b, 2) << dark;
}

TEST_F(PreviewMeshTest, ARebuildInsideOneUpdateReachesTheViewerOnce) {
  BuildSolid();
  buffer->Render();
  int changes = 0;
  buffer->OnChange = [&changes](TObject*) { ++changes; };
  BuildSolid();
  EXPECT_GE(changes, 1);
  EXPECT_LE(changes, 2);  // the batch and the normals, not one per vertex
  // Without the update every vertex is announced.
  changes = 0;
  mesh->Vertices()->AddVertex(TVector3f{0, 0, 0}, TVector3f{0, 0, 1});
  mesh->Vertices()->AddVertex(TVector3f{0, 0, 0}, TVector3f{0, 0, 1});
  EXPECT_GE(changes, 2);
}

TEST_F(PreviewMeshTest, WireframeAndTextureSwitches) {
  BuildSolid();
  cam->AdjustDistanceToTarget(0.25f);  // close enough for the strips to be wider than their lines
  auto covered = [this] {
    int n = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const Rgb c = At(frame, x, y);
        if (std::abs(c.r - 109) > 1 || std::abs(c.g - 132) > 1 || std::abs(c.b - 186) > 1) ++n;
      }
    return n;
  };
  buffer->Render();
  const int filled = covered();
  EXPECT_GT(filled, 100);

  // Lines leave the background visible between them.
  auto* material = static_cast<TGLMaterial*>(mesh->Material());
  material->SetPolygonMode(pmLines);
  buffer->Render();
  const int lines = covered();
  EXPECT_GT(lines, 0);
  EXPECT_LT(lines, filled);

  // Switching the blank texture on creates it once, 64 x 64, without pixels.
  material->SetPolygonMode(pmFill);
  material->Texture()->SetDisabled(false);
  buffer->Render();
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(material->Texture()->TexWidth(), 64);
  EXPECT_EQ(material->Texture()->TexHeight(), 64);
  EXPECT_GT(covered(), 100);
}

}  // namespace
