/*
 * Drives TGLTransformation and checks two things: the derived matrices it computes on demand, and
 * the GL calls it makes. Setters mark derived values as stale in FStates, and the next read
 * recomputes them and clears the mark. Tests that look at GL traffic use the context's own object
 * through t() and compare the text log in Calls(), which they clear first so that earlier calls
 * don't count.
 */
#include <gtest/gtest.h>

#include "scene3d/foundation/GLPipelineTransformation.h"
#include "tests/scene3d/foundation/FakeGL.h"

using fakegl::Calls;
using Strings = std::vector<std::string>;

namespace {

class TransformationTest : public fakegl::FakeGLTest {
protected:
  TGLTransformation& t() { return *ctx->PipelineTransformation(); }
};

// The offset lands in W.X, and the fake log prints the same number, so LoadMatrixf(7) means
// Translation(7).
TMatrix4f Translation(Single x) { return Mat4fFromTranslation({x, 0, 0}); }

TEST_F(TransformationTest, DerivedMatricesAreComputedWhenReadAfterAChange) {
  TGLTransformation fresh;
  EXPECT_EQ(fresh.StackTop().FStates.Bits(), 0x3Fu);
  EXPECT_TRUE(Mat4fEquals(fresh.ModelViewMatrix(), IdentityHmgMatrix));
  // Reading the model-view clears its own bit alone: 0x3F becomes 0x3E, and the other five values
  // stay stale.
  EXPECT_EQ(fresh.StackTop().FStates.Bits(), 0x3Eu);

  fresh.SetModelMatrix(Translation(2));
  fresh.SetViewMatrix(Translation(3));
  EXPECT_FLOAT_EQ(fresh.ModelViewMatrix().W.X, 5.0f);
  EXPECT_FLOAT_EQ(fresh.InvModelViewMatrix().W.X, -5.0f);
  EXPECT_FLOAT_EQ(fresh.InvModelMatrix().W.X, -2.0f);
  // A new projection leaves the model-view alone but not the frustum.
  fresh.Frustum();
  fresh.SetProjectionMatrix(Mat4fOrtho(-1, 1, -1, 1, 1, 10));
  EXPECT_FALSE(fresh.StackTop().FStates.Contains(trsModelViewChanged));
  EXPECT_TRUE(fresh.StackTop().FStates.Contains(trsFrustum));
  fresh.SetViewMatrix(IdentityHmgMatrix);
  EXPECT_TRUE(fresh.StackTop().FStates.Contains(trsModelViewChanged));
  EXPECT_FLOAT_EQ(fresh.ModelViewMatrix().W.X, 2.0f);
}

TEST_F(TransformationTest, PushAndPopLoadOnlyWhatGLDoesNotHold) {
  t().SetModelMatrix(Translation(1));
  Calls().clear();
  t().Push();
  EXPECT_EQ(Calls(), Strings{});
  t().SetModelMatrix(Translation(7));
  EXPECT_EQ(Calls(), Strings{"LoadMatrixf(7)"});
  Calls().clear();
  t().Pop();
  // Pop sends the projection again although it never changed here, then returns to matrix mode
  // 0x1700, the mode the bare model loads rely on.
  EXPECT_EQ(Calls(), (Strings{"LoadMatrixf(1)", "MatrixMode(0x1701)", "LoadMatrixf(0)", "MatrixMode(0x1700)"}));
  EXPECT_FLOAT_EQ(t().ModelMatrix().W.X, 1.0f);

  int pushed = 0;
  t().OnPush = [&] { ++pushed; };
  // A copy of the top, so the pointer given to Push does not refer into the stack itself.
  TTransformationRec rec = t().StackTop();
  t().Push(&rec);
  EXPECT_EQ(pushed, 1);
  t().Pop();
}

TEST_F(TransformationTest, UnderflowChangesNothingAndDeepStacksKeepGoing) {
  Calls().clear();
  t().Pop();
  // At position 0 there is no entry below to return to or copy from, so both calls must leave the
  // position and GL alone.
  t().ReplaceFromStack();
  EXPECT_EQ(t().StackPos(), 0);
  EXPECT_EQ(Calls(), Strings{});
  t().SetLoadMatricesEnabled(false);
  for (int i = 0; i < 140; ++i) t().Push();
  EXPECT_EQ(t().StackPos(), 140);
  for (int i = 0; i < 140; ++i) t().Pop();
  EXPECT_EQ(Calls(), Strings{});
}

TEST_F(TransformationTest, WithoutLoadingNoCallIsMade) {
  t().SetLoadMatricesEnabled(false);
  Calls().clear();
  t().IdentityAll();
  t().SetModelMatrix(Translation(1));
  t().SetProjectionMatrix(Translation(1));
  t().Push();
  t().Pop();
  EXPECT_EQ(Calls(), Strings{});
}

}  // namespace
