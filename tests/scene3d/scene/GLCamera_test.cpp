// The camera's writers, projections, view and navigation; the matrices go to
// the transformation stack of a recording context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLStage.h"

namespace {

// Takes the matrix and drops it. The tests read their matrices from the transformation stack, so
// nothing needs to be recorded here.
void GLAPIENTRY NoLoad(const GLfloat*) {}

class CameraTest : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    // The base class sets up the context and the GL table, so it has to run before an entry of
    // that table is replaced.
    FakeGLTest::SetUp();
    gl().LoadMatrixf = NoLoad;
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    target = CreateObject<TGLBaseSceneObject>(owner);
    scene->Objects()->AddChild(target);
  }
  void TearDown() override {
    // The scene objects go while the context still exists; the base class takes the context down
    // afterwards.
    FreeObject(owner);
    FakeGLTest::TearDown();
  }
  // The stack of the current context, where ApplyPerspective and Apply leave their matrices.
  TGLTransformation* T() { return ctx->PipelineTransformation(); }
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLCamera* cam = nullptr;
  TGLBaseSceneObject* target = nullptr;
};

TEST_F(CameraTest, WritersCorrectOutOfRangeValues) {
  struct Case {
    Single value, expected;
  } focal[] = {{0, 1}, {-3, 1}, {std::numeric_limits<Single>::quiet_NaN(), 1}, {80, 80}};
  // Zero, negative numbers and NaN all end as 1, while a usable length is kept. NaN has its own
  // row because every ordered comparison with it is false, so a plain test for "0 or less" would
  // let it through.
  for (const Case& c : focal) {
    cam->SetFocalLength(c.value);
    EXPECT_EQ(cam->FocalLength(), c.expected);
  }
  // Only a scale of 0 is replaced by 1; a negative scale is a legal value and stays.
  cam->SetSceneScale(0);
  EXPECT_EQ(cam->SceneScale(), 1);
  cam->SetSceneScale(-1);
  EXPECT_EQ(cam->SceneScale(), -1);
  cam->SetNearPlaneBias(-2);
  EXPECT_EQ(cam->NearPlaneBias(), 1);
  EXPECT_NEAR(cam->Direction()->Z(), -1, 1e-6);
  cam->SetFocalLength(100);
  // The angle is 2 x atan(640 / (2 x 100)) = 2 x 72.65 degrees, about 145.29. The writer below
  // turns the same angle back into a focal length, with a little rounding from the two decimals.
  EXPECT_NEAR(cam->GetFieldOfView(640), 145.29, 0.01);
  cam->SetFieldOfView(145.29f, 640);
  EXPECT_NEAR(cam->FocalLength(), 100, 0.05);
}

TEST_F(CameraTest, PerspectiveNearPlaneFollowsFocalLengthAndResolution) {
  cam->ApplyPerspective({0, 0, 800, 600}, 800, 600, 96);
  // With the default lens: 50 x 2 x 96 / (25.4 x 800) = 9600 / 20320 = 0.47244.
  EXPECT_NEAR(cam->NearPlane(), 0.47244f, 1e-5);
  TMatrix4f p = T()->ProjectionMatrix();
  // The far plane lies the depth of view behind the near plane.
  Single n = cam->NearPlane(), f = n + 100;
  // The usual perspective entry, here -(100.94488 + 0.47244 - 0.47244 + 0.47244) / 100, about
  // -1.0094.
  EXPECT_NEAR(p.Z.Z, -(f + n) / (f - n), 1e-4);
  // A viewport without area leaves the projection alone.
  T()->SetProjectionMatrix(IdentityHmgMatrix);
  cam->ApplyPerspective({0, 0, 0, 600}, 0, 600, 96);
  EXPECT_TRUE(Mat4fEquals(T()->ProjectionMatrix(), IdentityHmgMatrix));
}

TEST_F(CameraTest, ProjectionNumbersOfEachStyle) {
  // 96 DPI; the near plane is FocalLength x 2 x 96 / (25.4 x the larger
  // side) x NearPlaneBias and the far plane lies DepthOfView (100) behind it.
  struct Case {
    const char* name;
    TGLCameraStyle style;
    TRectangle viewport;
    Integer width, height;
    Single focal, bias;
    // The 2-D style has no such plane in front of the eye; its row expects -1 whatever the focal
    // length.
    Single nearPlane;
    // Matrix entries named by row and column, so zx is compared with p.Z.X. In the first row the
    // near window is 1 wide and 0.75 high: xx = 2 x 0.472441 / 1 and yy = 2 x 0.472441 / 0.75. A
    // bias of 2 doubles the near plane and its window together, so xx and yy stay the same. In the
    // 2-D row they are 2 / 800 and 2 / 600.
    Single xx, yy, zx, zz, zw, wx, wz, ww;
    // In the perspective rows it is half the diagonal of the near window divided by the near
    // plane: 0.625 / 0.472441 = 1.322917. In the 2-D row it is half the diagonal of the viewport,
    // 500 pixels.
    Single radius;
  } cases[] = {
      {"perspective", csPerspective, {0, 0, 800, 600}, 800, 600, 50, 1, 0.472441f,
       0.944882f, 1.259843f, 0, -1.009449f, -1, 0, -0.949346f, 0, 1.322917f},
      {"longer lens", csPerspective, {0, 0, 800, 600}, 800, 600, 100, 1, 0.944882f,
       1.889764f, 2.519685f, 0, -1.018898f, -1, 0, -1.907620f, 0, 0.661458f},
      {"near-plane bias", csPerspective, {0, 0, 800, 600}, 800, 600, 50, 2, 0.944882f,
       0.944882f, 1.259843f, 0, -1.018898f, -1, 0, -1.907620f, 0, 1.322917f},
      {"viewport moved right", csPerspective, {100, 0, 800, 600}, 800, 600, 50, 1, 0.472441f,
       0.944882f, 1.259843f, 0.25f, -1.009449f, -1, 0, -0.949346f, 0, 1.542773f},
      {"portrait", csPerspective, {0, 0, 600, 800}, 600, 800, 50, 1, 0.472441f,
       1.259843f, 0.944882f, 0, -1.009449f, -1, 0, -0.949346f, 0, 1.322917f},
      {"infinite", csInfinitePerspective, {0, 0, 800, 600}, 800, 600, 50, 1, 0.472441f,
       0.944882f, 1.259843f, 0, -0.9999f, -1, 0, -0.944835f, 0, 1.322917f},
      {"orthogonal", csOrthogonal, {0, 0, 800, 600}, 800, 600, 50, 1, 0.472441f,
       1, 1.333333f, 0, -0.02f, 0, 0, -1.009449f, 1, 2.645833f},
      {"2-D", csOrtho2D, {0, 0, 800, 600}, 800, 600, 50, 1, -1,
       0.0025f, 0.0033333f, 0, -1, 0, -1, 0, 1, 500},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(c.name);
    cam->SetCameraStyle(c.style);
    cam->SetFocalLength(c.focal);
    cam->SetNearPlaneBias(c.bias);
    // Each row starts from the identity, so its numbers come from its own projection and not from
    // the row before.
    T()->SetProjectionMatrix(IdentityHmgMatrix);
    cam->ApplyPerspective(c.viewport, c.width, c.height, 96);
    const TMatrix4f p = T()->ProjectionMatrix();
    EXPECT_NEAR(cam->NearPlane(), c.nearPlane, 1e-5);
    EXPECT_NEAR(p.X.X, c.xx, 1e-5);
    EXPECT_NEAR(p.Y.Y, c.yy, 1e-5);
    EXPECT_NEAR(p.Z.X, c.zx, 1e-5);
    EXPECT_NEAR(p.Z.Z, c.zz, 1e-5);
    EXPECT_NEAR(p.Z.W, c.zw, 1e-6);
    EXPECT_NEAR(p.W.X, c.wx, 1e-5);
    EXPECT_NEAR(p.W.Z, c.wz, 1e-5);
    EXPECT_NEAR(p.W.W, c.ww, 1e-6);
    EXPECT_NEAR(cam->ViewPortRadius(), c.radius, 1e-4);
  }
}

TEST_F(CameraTest, KeepingTheHorizontalFieldOfViewSurvivesAResize) {
  cam->SetCameraStyle(csPerspectiveKeepFOV);
  cam->ApplyPerspective({0, 0, 800, 600}, 800, 600, 96);
  TMatrix4f first = T()->ProjectionMatrix();
  T()->SetProjectionMatrix(IdentityHmgMatrix);
  // The width stays at 800 and the height is halved, so the horizontal scale is unchanged and the
  // vertical one doubles.
  cam->ApplyPerspective({0, 0, 800, 300}, 800, 300, 96);
  TMatrix4f second = T()->ProjectionMatrix();
  EXPECT_NEAR(second.X.X, first.X.X, 1e-4);       // same horizontal extent
  EXPECT_NEAR(second.Y.Y, 2 * first.Y.Y, 1e-3);   // half the vertical one
}

TEST_F(CameraTest, WithATargetTheViewLooksAtItWhateverTheDirection) {
  cam->Position()->SetPoint(10, 5, 0);
  target->Position()->SetPoint(0, 0, 3);
  cam->SetTargetObject(target);
  // Neither direction points at the target, so a view built from the camera's direction would fail
  // the checks below.
  for (TVector3f d : {TVector3f{0, 0, -1}, TVector3f{1, 0, 0}}) {
    cam->Direction()->SetVector(d);
    T()->IdentityAll();
    cam->Apply();
    // In view space the camera sits at the origin and looks along -Z, so a target in the middle of
    // the picture has x and y of 0 and a negative z.
    TVector4f eye = Vec4fTransform(target->AbsolutePosition(), T()->ViewMatrix());
    EXPECT_NEAR(eye.X, 0, 1e-4);
    EXPECT_NEAR(eye.Y, 0, 1e-4);
    EXPECT_LT(eye.Z, 0);
  }
  // The offset from camera to target is (-10, -5, 3), so the distance is the root of 134, about
  // 11.58.
  EXPECT_NEAR(cam->DistanceToTarget(), std::sqrt(100 + 25 + 9.0), 1e-4);
}

TEST_F(CameraTest, ZoomStepsAreUndoneByTheirInverseAndNeedATarget) {
  cam->Position()->SetPoint(50, 30, 20);
  cam->AdjustDistanceToTarget(2);  // no target yet
  EXPECT_NEAR(cam->Position()->X(), 50, 1e-5);
  // Without a target the distance reads as 1, and the zoom step before it leaves the position
  // alone.
  EXPECT_EQ(cam->DistanceToTarget(), 1);
  cam->SetTargetObject(target);
  Single d = cam->DistanceToTarget();
  // The factor is 1 / 1.1, the inverse of the step that follows, so the pair must end at the
  // distance it started from.
  cam->AdjustDistanceToTarget(0.90909094f);
  EXPECT_NEAR(cam->DistanceToTarget(), d / 1.1f, 1e-3);
  cam->AdjustDistanceToTarget(1.1f);
  EXPECT_NEAR(cam->DistanceToTarget(), d, 1e-3);
  // Turning about the target changes the angles only. The wider tolerance leaves room for the
  // rounding of the rotation.
  cam->MoveAroundTarget(10, 20);
  EXPECT_NEAR(cam->DistanceToTarget(), d, 1e-2);
  // The target's end leaves the camera without one.
  FreeObject(target);
  target = nullptr;
  EXPECT_EQ(cam->TargetObject(), nullptr);
}

TEST_F(CameraTest, ScreenDeltasAndPointsInFront) {
  // Looking straight down Z: the ratio is used as it is.
  TVector4f v = cam->ScreenDeltaToVectorXY(2, 3, 0.5f);
  EXPECT_FLOAT_EQ(v.X, 0);
  EXPECT_FLOAT_EQ(v.Y, 0);
  cam->Direction()->SetVector(0, -1, -1);
  v = cam->ScreenDeltaToVectorXY(0, 2, 1);
  EXPECT_NEAR(v.Y, -2, 1e-4);
  // The point lies at a right angle to the view direction, neither before nor behind the camera,
  // and that does not count as in front. The next one lies on the direction itself.
  EXPECT_FALSE(cam->PointInFront({5, 0, 0, 1}));
  EXPECT_TRUE(cam->PointInFront({0, -1, -1, 1}));
}

}  // namespace
