// Pick lists, and the selection technique on the software rasteriser: quads
// drawn in selection mode come back as hit records with their depths.
#include <gtest/gtest.h>

#include <memory>

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLSelection.h"

namespace {

// Adds nothing to its base; the tests need objects with an identity and, for sorting, a name.
class TNamed : public TGLUpdateAbleComponent {
  KESTRANE_CLASS(TNamed, TGLUpdateAbleComponent)
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
};

struct PickListFixture : ::testing::Test {
  void SetUp() override {
    owner = CreateObject<TComponent>(nullptr);
    // The order added matches neither the order by name nor that by far depth, so a list that
    // failed to sort would show.
    const char16_t* names[] = {u"delta", u"Alpha", u"charlie", u"BRAVO"};
    for (auto n : names) {
      objs.push_back(CreateObject<TNamed>(owner));
      objs.back()->SetName(n);
    }
  }
  // The objects belong to owner and are freed with it; objs holds plain pointers.
  void TearDown() override { FreeObject(owner); }
  TComponent* owner;
  std::vector<TNamed*> objs;
};

TEST_F(PickListFixture, EachListSortsByItsOwnType) {
  auto byName = std::unique_ptr<TGLPickList, void (*)(TObject*)>(CreateObject<TGLPickList>(psName), FreeObject);
  // A list made later with another type does not change how the first sorts.
  auto byMax = std::unique_ptr<TGLPickList, void (*)(TObject*)>(CreateObject<TGLPickList>(psMaxDepth), FreeObject);
  auto plain = std::unique_ptr<TGLPickList, void (*)(TObject*)>(CreateObject<TGLPickList>(psDefault), FreeObject);
  // The far depths sort to 0.35, 0.5, 0.6, 0.9, that is charlie, delta, BRAVO, Alpha, which
  // differs from both the name order and the order added.
  const Single zmin[] = {0.4f, 0.1f, 0.3f, 0.2f};
  const Single zmax[] = {0.5f, 0.9f, 0.35f, 0.6f};
  for (size_t i = 0; i < objs.size(); ++i) {
    byName->AddHit(objs[i], {Integer(i)}, zmin[i], zmax[i]);
    byMax->AddHit(objs[i], {}, zmin[i], zmax[i]);
    plain->AddHit(objs[i], {}, zmin[i], zmax[i]);
  }
  const char16_t* expectName[] = {u"Alpha", u"BRAVO", u"charlie", u"delta"};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(byName->Hit(i)->Name(), expectName[i]);
  const Single expectMax[] = {0.35f, 0.5f, 0.6f, 0.9f};
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(byMax->FarDistance(i), expectMax[i]);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(plain->Hit(i), objs[i]);
  // Sorting moves the whole record: Alpha was added as index 1 with near depth 0.1, and both
  // values come along to position 0.
  EXPECT_EQ(byName->SubObjects(0), TPickSubObjects{1});
  EXPECT_EQ(byName->NearDistance(0), 0.1f);
  EXPECT_EQ(byName->FindObject(objs[2]), 2);
  // Null and an object that was never hit both give -1.
  EXPECT_EQ(byName->FindObject(nullptr), -1);
  EXPECT_EQ(byName->FindObject(owner), -1);
  byName->Clear();
  EXPECT_EQ(byName->Count(), 0);
}

class SelectTechniqueTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Skipping returns from SetUp with ctx still null. TearDown runs all the same, which is why it
    // tests ctx first.
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    ctx = std::make_unique<TGLEGLContext>();
    ctx->SetOptions({rcoDoubleBuffered});
    ctx->SetDepthBits(24);
    ctx->SetOutputSize(64, 64);
    ctx->CreateContext(nullptr);
    // CurrentGL, used by the drawing below, depends on a current context, so it stays active until
    // TearDown.
    ctx->Activate();
    owner = CreateObject<TComponent>(nullptr);
  }
  void TearDown() override {
    if (!ctx) return;
    FreeObject(owner);
    ctx->Deactivate();
    ctx.reset();
  }
  // Draws straight in clip space, as no matrices are set: z must stay within -1 to 1, and a
  // smaller z is nearer.
  void Quad(Single z) {
    TGLExtensionsAndEntryPoints* gl = CurrentGL();
    gl->Begin_(GL_QUADS);
    gl->Vertex3f(-0.5f, -0.5f, z);
    gl->Vertex3f(0.5f, -0.5f, z);
    gl->Vertex3f(0.5f, 0.5f, z);
    gl->Vertex3f(-0.5f, 0.5f, z);
    gl->End_();
  }
  std::unique_ptr<TGLEGLContext> ctx;
  TComponent* owner = nullptr;
};

TEST_F(SelectTechniqueTest, OverflowRepeatsUntilEveryHitFitsNearestFirst) {
  std::unique_ptr<TGLBaseSelectTechnique, void (*)(TObject*)> sel(CreateSelectTechnique(), FreeObject);
  ASSERT_TRUE(TGLSelectRenderModeTechnique::IsSupported());
  // A guess of 3 is raised to 8, still too small for the 20 hits below, so the first pass has to
  // overflow.
  sel->SetObjectCountGuess(3);
  EXPECT_EQ(sel->ObjectCountGuess(), 8);
  std::vector<TNamed*> objs;
  for (int i = 0; i < 20; ++i) objs.push_back(CreateObject<TNamed>(owner));
  int passes = 0;
  // Stop returns false when the records did not fit. The pass is then lost and the whole scene
  // must be drawn again between a new Start and Stop.
  do {
    ++passes;
    sel->Start();
    EXPECT_EQ(sel->CurrentObject(), nullptr);
    // Drawn far to near: object i at depth 0.9 - 0.09 i.
    for (int i = 0; i < 20; ++i) {
      sel->SetCurrentObject(objs[i]);
      // Runs from 0.9 down to 0.9 - 1.71 = -0.81, inside the clip range throughout.
      Quad(0.9f - 0.09f * i);
    }
    EXPECT_EQ(sel->CurrentObject(), objs[19]);
  } while (!sel->Stop());
  EXPECT_GT(passes, 1);
  EXPECT_EQ(sel->Hits(), 20);
  TGLPickList* list = CreateObject<TGLPickList>(psMinDepth);
  sel->FillPickingList(list);
  ASSERT_EQ(list->Count(), 20);
  for (Integer i = 0; i < 20; ++i) {
    // The last object drawn is the nearest, so sorting by near depth reverses the drawing order.
    EXPECT_EQ(list->Hit(i), objs[19 - i]) << i;
    EXPECT_LE(list->NearDistance(i), list->FarDistance(i));
  }
  EXPECT_LT(list->NearDistance(0), list->NearDistance(19));
  FreeObject(list);
}

TEST_F(SelectTechniqueTest, UnknownNamesGiveRecordsWithoutObject) {
  std::unique_ptr<TGLBaseSelectTechnique, void (*)(TObject*)> sel(CreateSelectTechnique(), FreeObject);
  TNamed* obj = CreateObject<TNamed>(owner);
  sel->Start();
  sel->SetCurrentObject(obj);
  Quad(0);
  CurrentGL()->LoadName(100000);  // a name this pass never handed out
  Quad(0.5f);
  CurrentGL()->LoadName(3);  // below the stack's size, but not handed out either
  Quad(0.25f);
  ASSERT_TRUE(sel->Stop());
  // Given a null list, FillPickingList creates one and hands it back through the reference. The
  // caller then has to free it.
  TGLPickList* list = nullptr;
  sel->FillPickingList(list);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 3);
  // The default type keeps the records as they were drawn, so the known object is first and the
  // two unknown names follow.
  EXPECT_EQ(list->SortType(), psDefault);
  EXPECT_EQ(list->Hit(0), obj);
  EXPECT_EQ(list->Hit(1), nullptr);
  EXPECT_EQ(list->Hit(2), nullptr);
  // After Stop no pass is running, and pushing an object outside a pass raises.
  EXPECT_THROW(sel->PushObject(obj), Exception);
  FreeObject(list);
}

}  // namespace

// ---- Picking a real scene ------------------------------------------------------

#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {

// Small squares facing a camera on the Z axis, each centred at (x, 0, z); the
// camera's lens makes 0.5 across at the origin about 19 pixels.
class PickSceneTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    cam = CreateObject<TGLCamera>(owner);
    scene->Objects()->AddChild(cam);
    cam->Position()->SetPoint(0, 0, 10);
    // Created without an owner, so TearDown must free it itself; it does so before the camera it
    // points to goes with owner.
    buffer = CreateObject<TGLStageBuffer>(nullptr);
    buffer->Resize(0, 0, 64, 48);
    buffer->SetCamera(cam);
    buffer->CreateRC(nullptr, true);
  }
  void TearDown() override {
    // A skipped SetUp leaves owner null, and then there is nothing to free.
    if (!owner) return;
    FreeObject(buffer);
    FreeObject(owner);
  }
  TGLDirectOpenGL* Square(Single x, Single z, const String& name) {
    auto* sq = CreateObject<TGLDirectOpenGL>(owner);
    sq->SetName(name);
    scene->Objects()->AddChild(sq);
    sq->Position()->SetPoint(x, 0, z);
    // The corners are given around the object's own origin; its Position places the square in the
    // scene. The entry points are looked up at draw time, when the buffer's context is current.
    sq->OnRender = [](TObject*, TRenderContextInfo&) {
      TGLExtensionsAndEntryPoints* gl = CurrentGL();
      gl->Begin_(GL_QUADS);
      gl->Vertex3f(-0.1f, -0.1f, 0);
      gl->Vertex3f(0.1f, -0.1f, 0);
      gl->Vertex3f(0.1f, 0.1f, 0);
      gl->Vertex3f(-0.1f, 0.1f, 0);
      gl->End_();
    };
    return sq;
  }
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLCamera* cam = nullptr;
  TGLStageBuffer* buffer = nullptr;
};

// A small rectangle reaching one pixel to each side of the point.
TRect Around(Integer x, Integer y) {
  TRect r{};
  r.Left = x - 1;
  r.Top = y - 1;
  r.Right = x + 1;
  r.Bottom = y + 1;
  return r;
}

// The camera is at z = 10, so the distances are near 8, hidden 9, mid 10 and far 12. They are
// created out of that order, so the result has to come from sorting by depth.
TEST_F(PickSceneTest, OverlappingObjectsNearestFirstWithoutTheUnpickable) {
  TGLDirectOpenGL* far = Square(0, -2, u"far");
  TGLDirectOpenGL* hidden = Square(0, 1, u"hidden");
  TGLDirectOpenGL* near = Square(0, 2, u"near");
  TGLDirectOpenGL* mid = Square(0, 0, u"mid");
  TGLDirectOpenGL* aside = Square(0.5f, 0, u"aside");  // beside the pick
  hidden->SetPickable(false);
  std::vector<TObject*> picked;
  // Each callback writes to the local vector, which shows both who was told and in which order:
  // nearest first, with hidden and aside left out.
  for (auto* o : {far, hidden, near, mid, aside}) o->OnPicked = [&](TObject* s) { picked.push_back(s); };
  TGLPickList* list = GetPickedObjects(buffer, Around(32, 24));
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Hit(0), near);
  EXPECT_EQ(list->Hit(1), mid);
  EXPECT_EQ(list->Hit(2), far);
  EXPECT_LT(list->NearDistance(0), list->NearDistance(1));
  EXPECT_EQ(picked, (std::vector<TObject*>{near, mid, far}));
  // The list returned by GetPickedObjects belongs to the caller.
  FreeObject(list);
  EXPECT_EQ(GetPickedObject(buffer, 32, 24), near);
  // Background: nothing.
  EXPECT_EQ(GetPickedObject(buffer, 1, 1), nullptr);
  // Picking makes the buffer's context current for its own use and must leave none current
  // afterwards.
  EXPECT_EQ(CurrentGLContext(), nullptr);
}

TEST_F(PickSceneTest, ThePickRectangleSelectsBySide) {
  TGLDirectOpenGL* left = Square(-0.5f, 0, u"left");
  TGLDirectOpenGL* right = Square(0.5f, 0, u"right");
  // The window's centre is x = 32 and 0.5 units are about 19 pixels, so the squares are centred
  // near 32 - 19 = 13 and 32 + 19 = 51.
  TGLBaseSceneObject* a = GetPickedObject(buffer, 13, 24);
  TGLBaseSceneObject* b = GetPickedObject(buffer, 51, 24);
  EXPECT_EQ(a, left);
  EXPECT_EQ(b, right);
}

TEST_F(PickSceneTest, ManyOverlappingObjectsAllComeBackAfterTheBufferGrows) {
  std::vector<TGLDirectOpenGL*> squares;
  // The squares stand from z = -1 to 0.9 in steps of 0.1, all behind the same pixel; the last one
  // is nearest to the camera.
  for (int i = 0; i < 20; ++i) squares.push_back(Square(0, -1 + 0.1f * i, u"s" + IntToStr(i)));
  TGLPickList* list = CreateObject<TGLPickList>(psMinDepth);
  // A guess of 8 cannot hold 20 hits, so the picking has to repeat with more room by itself.
  PickObjects(buffer, Around(32, 24), list, 8);
  ASSERT_EQ(list->Count(), 20);
  for (Integer i = 0; i < 20; ++i) EXPECT_EQ(list->Hit(i), squares[19 - i]) << i;
  // The enlarged guess stays with the selector after the pick.
  EXPECT_GE(buffer->Selector()->ObjectCountGuess(), 20);
  FreeObject(list);
  // Unlike FillPickingList, PickObjects does not create a missing list but raises an assertion.
  EXPECT_THROW(PickObjects(buffer, Around(32, 24), nullptr, 8), EAssertionFailed);
}

}  // namespace
