// The render walk against the recording driver: what is drawn, in which
// order, through which display list, with which material passes and effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLBehaviours.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLSelection.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {

using fakegl::Rec;

// The recording entries log their name and arguments as text, so a call reads back as, say,
// Color3f(0.5,0,0), and tests can compare or count calls as plain strings.
void GLAPIENTRY Begin(GLenum m) { Rec("Begin", m); }
void GLAPIENTRY End() { Rec("End"); }
void GLAPIENTRY Color3f(GLfloat r, GLfloat g, GLfloat b) { Rec("Color3f", r, g, b); }
void GLAPIENTRY Vertex3f(GLfloat x, GLfloat y, GLfloat z) { Rec("Vertex3f", x, y, z); }
void GLAPIENTRY LineStipple(GLint f, GLushort p) { Rec("LineStipple", f, p); }
// Accepts matrix loads without logging them, which keeps them out of the calls a test reads.
void GLAPIENTRY LoadMatrixf(const GLfloat*) {}
void GLAPIENTRY LoadName(GLuint n) { Rec("LoadName", n); }

// Records the name of every object it draws.
std::vector<std::string>& Drawn() {
  // One list for the whole process, because the materials, effects and callbacks that write to it
  // hold no pointer to the fixture. It outlives a test, so SetUp and Walk both empty it.
  static std::vector<std::string> d;
  return d;
}

// A material that asks for a number of passes.
class TPassMaterial : public TGLAbstractObjectMaterial {
public:
  using TGLAbstractObjectMaterial::TGLAbstractObjectMaterial;
  // Shared by all instances, so a test can set the count without reaching for the material. The
  // value stays until it is set again.
  static int& Passes() {
    static int p = 1;
    return p;
  }
  // Loads the pass counter afresh for each application; UnApply then counts it down.
  void Apply(TRenderContextInfo&) override {
    left = Passes();
    Drawn().push_back("apply");
  }
  // Decrements first, then asks for another pass while any are left. With two passes the first
  // call leaves 1 and returns true, the second leaves 0 and returns false, so the object is drawn
  // twice.
  bool UnApply(TRenderContextInfo&) override { return --left > 0; }
  int left = 0;
};

// Differs from TPlainEffect in its base class and the word it records, so the walk's result shows
// that the base decides whether an effect draws after its object.
class TPostEffect : public TGLObjectPostEffect {
  KESTRANE_XCOLLECTION_ITEM(TPostEffect, TGLObjectPostEffect)
public:
  using TGLObjectPostEffect::TGLObjectPostEffect;
  void Render(TRenderContextInfo&) override { Drawn().push_back("post"); }
};
class TPlainEffect : public TGLObjectEffect {
  KESTRANE_XCOLLECTION_ITEM(TPlainEffect, TGLObjectEffect)
public:
  using TGLObjectEffect::TGLObjectEffect;
  void Render(TRenderContextInfo&) override { Drawn().push_back("plain"); }
};

class RenderWalk : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    FakeGLTest::SetUp();
    // The entries are replaced after the base SetUp and before anything is rendered, so every walk
    // reaches the recording versions.
    gl().Begin_ = Begin;
    gl().End_ = End;
    gl().Color3f = Color3f;
    gl().Vertex3f = Vertex3f;
    gl().LineStipple = LineStipple;
    gl().LoadMatrixf = LoadMatrixf;
    gl().LoadName = LoadName;
    Drawn().clear();
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    // With sorting and culling off, objects draw in the order they were added; a test that wants
    // either one sets it itself.
    rci.objectsSorting = osNone;
    rci.visibilityCulling = vcNone;
    rci.cameraPosition = {0, 0, 0, 1};
    // The visible volume is a box from -10 to 10 on each axis, so an object at x = 100 is outside
    // and one at x = 5 is inside.
    rci.rcci.frustum = FrustumFromMatrix(Mat4fOrtho(-10, 10, -10, 10, -10, 10));
  }
  void TearDown() override {
    // Frees the scene and everything created with this owner, before the base fixture is torn
    // down.
    FreeObject(owner);
    FakeGLTest::TearDown();
  }
  // An object drawn every frame that records its name.
  TGLDirectOpenGL* Obj(const std::string& name, TGLBaseSceneObject* parent = nullptr, Single z = 0) {
    auto* o = CreateObject<TGLDirectOpenGL>(owner);
    // The name is captured by value, since the callback runs long after this helper has returned.
    o->OnRender = [name](TObject*, TRenderContextInfo&) { Drawn().push_back(name); };
    o->Position()->SetPoint(0, 0, z);
    (parent ? parent : scene->Objects())->AddChild(o);
    return o;
  }
  // Renders from the root with the current rci and returns the recorded words joined by single
  // spaces. An empty string means that nothing recorded a draw.
  std::string Walk() {
    Drawn().clear();
    scene->Objects()->Render(rci);
    std::string s;
    for (const std::string& d : Drawn()) s += (s.empty() ? "" : " ") + d;
    return s;
  }
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  // Kept between walks of one test, so a mode set for one walk also holds for the next until it is
  // changed.
  TRenderContextInfo rci;
};

TEST_F(RenderWalk, ChildrenFollowTheSortingModeOfTheirLevel) {
  TGLDirectOpenGL* a = Obj("a", nullptr, 1);
  TGLDirectOpenGL* b = Obj("b", nullptr, 3);
  TGLDirectOpenGL* c = Obj("c", nullptr, 2);
  a->SetBlend(true);
  c->SetBlend(true);
  // From the camera at the origin the distances are a 1, b 3 and c 2. For osRenderBlendedLast the
  // opaque b comes first, then the blended ones from far to near: c, then a.
  struct Case {
    TGLObjectsSorting mode;
    const char* order;
  } cases[] = {{osNone, "a b c"},
               {osRenderFarthestFirst, "b c a"},
               {osRenderNearestFirst, "a c b"},
               {osRenderBlendedLast, "b c a"}};
  for (const Case& k : cases) {
    rci.objectsSorting = k.mode;
    EXPECT_EQ(Walk(), k.order) << int(k.mode);
    EXPECT_EQ(rci.objectsSorting, k.mode);  // restored after the level
  }
  // A level's own mode wins over the inherited one, for its subtree only.
  b->SetBlend(true);
  scene->Objects()->SetObjectsSorting(osRenderNearestFirst);
  // The inherited mode would give b c a; the expected a c b can only come from the root's own
  // mode.
  rci.objectsSorting = osRenderFarthestFirst;
  EXPECT_EQ(Walk(), "a c b");
  EXPECT_EQ(rci.objectsSorting, osRenderFarthestFirst);
}

TEST_F(RenderWalk, InvisibleObjectsHideTheirSubtreeAndUnpickableOnesAreSkippedWhilePicking) {
  TGLDirectOpenGL* p = Obj("p");
  Obj("child", p);
  Obj("q");
  p->SetVisible(false);
  EXPECT_EQ(Walk(), "q");
  p->SetVisible(true);
  // Being unpickable has no effect on normal drawing. Once the state is dsPicking, it drops p
  // together with its child.
  p->SetPickable(false);
  EXPECT_EQ(Walk(), "p child q");
  rci.drawState = dsPicking;
  EXPECT_EQ(Walk(), "q");
}

TEST_F(RenderWalk, WhilePickingEachDrawnObjectIsNamedForTheSelection) {
  Obj("a");
  TGLDirectOpenGL* b = Obj("b");
  TGLDirectOpenGL* c = Obj("c");
  b->SetPickable(false);
  TGLStageBuffer* buffer = CreateObject<TGLStageBuffer>(nullptr);
  rci.buffer = buffer;
  rci.drawState = dsPicking;
  // Emptied after the set-up so that the count below covers this walk alone.
  fakegl::Calls().clear();
  EXPECT_EQ(Walk(), "a c");
  int names = 0;
  for (const std::string& call : fakegl::Calls())
    if (call.rfind("LoadName", 0) == 0) ++names;
  EXPECT_EQ(names, 3);  // the root, a and c
  // The selector is left holding the last object that was named, here c.
  EXPECT_EQ(buffer->Selector()->CurrentObject(), c);
  FreeObject(buffer);
}

TEST_F(RenderWalk, ObjectCullingVisitsChildrenHierarchicalCullingDoesNot) {
  TGLDirectOpenGL* outside = Obj("out");
  outside->Position()->SetPoint(100, 0, 0);
  TGLDirectOpenGL* back = Obj("back", outside);  // at the origin again
  // The child's position is relative to its parent: 100 - 100 puts it back at 0, in view, although
  // the parent is not. Object culling tests each one separately, so the child still draws.
  back->Position()->SetPoint(-100, 0, 0);
  rci.visibilityCulling = vcObjectBased;
  EXPECT_EQ(Walk(), "back");
  // The child now stands at 100 + 5 = 105, so parent and child are both out of view and
  // hierarchical culling drops them together.
  back->Position()->SetPoint(5, 0, 0);  // the whole subtree outside
  rci.visibilityCulling = vcHierarchical;
  EXPECT_EQ(Walk(), "");
  // The box is tested where the object stands: moved into view, it draws.
  outside->Position()->SetPoint(-2, 0, 0);
  EXPECT_EQ(Walk(), "out back");
  // No culling style exempts an object.
  outside->Position()->SetPoint(100, 0, 0);
  outside->SetObjectStyle(outside->ObjectStyle() + TGLObjectStyles{osNoVisibilityCulling});
  // The style exempts the object that carries it but not its child, which is still at 105 and
  // stays culled.
  EXPECT_EQ(Walk(), "out");
}

TEST_F(RenderWalk, DisplayListsAreCompiledOnceUntilTheStructureChanges) {
  TGLDirectOpenGL* listed = Obj("listed");
  // OnRender now runs only while the list is compiled, so the word listed appears in a walk
  // exactly when the list was rebuilt.
  listed->SetUseBuildList(true);
  Obj("direct");
  EXPECT_EQ(Walk(), "listed direct");
  EXPECT_EQ(Walk(), "direct");  // the list is replayed, not rebuilt
  listed->Move(1);
  EXPECT_EQ(Walk(), "direct");  // a move changes only the matrix
  listed->StructureChanged();
  EXPECT_EQ(Walk(), "listed direct");
  // A list whose building raises is still closed.
  listed->OnRender = [](TObject*, TRenderContextInfo&) { throw EAbort(u"broken"); };
  // Without this the old list would be replayed and the throwing callback would not run.
  listed->StructureChanged();
  EXPECT_THROW(Walk(), EAbort);
  EXPECT_FALSE(ctx->GLStates()->InsideList());
  EXPECT_EQ(ctx->PipelineTransformation()->StackPos(), 0);  // every level popped
}

TEST_F(RenderWalk, AMaterialThatAsksForAnotherPassDrawsTheObjectAgain) {
  // Registering returns the previous factory, which is kept so that it can be put back.
  TGLObjectMaterialFactory previous =
      RegisterObjectMaterialClass([](TPersistent* o) -> TGLAbstractObjectMaterial* {
        return CreateObject<TPassMaterial>(o);
      });
  auto* obj = CreateObject<TGLStageObject>(owner);
  // Restored as soon as obj exists, so later objects get their usual material. The assertion below
  // confirms that obj received the test's one.
  RegisterObjectMaterialClass(previous);
  scene->Objects()->AddChild(obj);
  ASSERT_NE(dynamic_cast<TPassMaterial*>(obj->Material()), nullptr);
  auto listCalls = [] {
    int n = 0;
    for (const std::string& c : fakegl::Calls())
      if (c.rfind("CallList", 0) == 0) ++n;
    return n;
  };
  TPassMaterial::Passes() = 2;
  fakegl::Calls().clear();
  EXPECT_EQ(Walk(), "apply");
  // Apply ran once, but the list was called once for each of the two passes.
  EXPECT_EQ(listCalls(), 2);
  // Ignoring materials draws once, without applying.
  rci.ignoreMaterials = true;
  fakegl::Calls().clear();
  EXPECT_EQ(Walk(), "");
  EXPECT_EQ(listCalls(), 1);
}

TEST_F(RenderWalk, OnlyPostEffectsDrawAfterTheirObject) {
  TGLDirectOpenGL* obj = Obj("obj");
  // Added before the post effect, yet its word must not appear in the result.
  obj->AddNewEffect(XCollectionItemClassOf<TPlainEffect>());
  obj->AddNewEffect(XCollectionItemClassOf<TPostEffect>());
  EXPECT_EQ(Walk(), "obj post");
}

TEST_F(RenderWalk, AxesAreSixSegmentsWithDimmedNegativeHalves) {
  TGLDirectOpenGL* obj = Obj("obj");
  obj->SetShowAxes(true);
  // With the planes at 1 and 11, the axes are expected to reach 11 - 1 = 10 each way from the
  // origin.
  rci.rcci.nearClippingDistance = 1;
  rci.rcci.farClippingDistance = 11;
  fakegl::Calls().clear();
  Walk();
  std::vector<std::string> colours, ends;
  for (const std::string& c : fakegl::Calls()) {
    if (c.rfind("Color3f", 0) == 0) colours.push_back(c);
    // Each segment has one end at the origin; skipping those leaves the six outer ends in drawing
    // order.
    if (c.rfind("Vertex3f", 0) == 0 && c != "Vertex3f(0,0,0)") ends.push_back(c);
  }
  EXPECT_EQ(colours, (std::vector<std::string>{"Color3f(0.5,0,0)", "Color3f(1,0,0)", "Color3f(0,0.5,0)",
                                               "Color3f(0,1,0)", "Color3f(0,0,0.5)", "Color3f(0,0,1)"}));
  EXPECT_EQ(ends, (std::vector<std::string>{"Vertex3f(-10,0,0)", "Vertex3f(10,0,0)", "Vertex3f(0,-10,0)",
                                            "Vertex3f(0,10,0)", "Vertex3f(0,0,-10)", "Vertex3f(0,0,10)"}));
}

TEST_F(RenderWalk, RenderPointCallsItsRegistrantsAndTellsThemLastFirstWhenCleared) {
  auto* point = CreateObject<TGLRenderPoint>(owner);
  scene->Objects()->AddChild(point);
  std::vector<std::string> freed;
  // Only the addresses matter: they serve as the keys by which a registration is found again.
  int keys[3];
  for (int i = 0; i < 3; ++i)
    point->RegisterCallBack(
        &keys[i], [i](TObject*, TRenderContextInfo&) { Drawn().push_back("cb" + std::to_string(i)); },
        [&freed, i](TObject*) { freed.push_back("free" + std::to_string(i)); });
  // Unregistering does not notify: free1 appears just once below, from the later registration.
  point->UnRegisterCallBack(&keys[1]);
  EXPECT_EQ(Walk(), "cb0 cb2");
  // Registers again at the end, without a render callback, so the order is now 0, 2, 1. Clear goes
  // through it backwards, giving free1, free2, free0.
  point->RegisterCallBack(&keys[1], nullptr, [&freed](TObject*) { freed.push_back("free1"); });
  point->Clear();
  EXPECT_EQ(freed, (std::vector<std::string>{"free1", "free2", "free0"}));
  EXPECT_EQ(point->CallBackCount(), 0);
}

TEST_F(RenderWalk, ProxiesDrawTheirMasterOnceAndOnlyTheirChildrenWithoutOne) {
  auto* proxy = CreateObject<TGLProxyObject>(owner);
  scene->Objects()->AddChild(proxy);
  Obj("own", proxy);
  EXPECT_EQ(Walk(), "own");
  TGLDirectOpenGL* master = Obj("master");
  proxy->SetMasterObject(master);
  // The proxy was added first, so the master is drawn through it, then the proxy's own child, and
  // last the master in its own place.
  EXPECT_EQ(Walk(), "master own master");
  // A master that holds the proxy in its subtree draws the cycle once.
  auto* inner = CreateObject<TGLProxyObject>(owner);
  master->AddChild(inner);
  inner->SetMasterObject(master);
  EXPECT_NO_THROW(Walk());
  FreeObject(master);
  // Freeing the master resets the proxy's reference, so the next walk draws just its child again.
  EXPECT_EQ(proxy->MasterObject(), nullptr);
  EXPECT_EQ(Walk(), "own");
}

// Keeps the view and model matrices it is drawn with.
class TInvariant : public TGLCameraInvariantObject {
public:
  using TGLCameraInvariantObject::TGLCameraInvariantObject;
  TMatrix4f view{}, model{};
  void BuildList(TRenderContextInfo& rci) override {
    view = rci.PipelineTransformation->ViewMatrix();
    model = rci.PipelineTransformation->ModelMatrix();
  }
};

TEST_F(RenderWalk, CameraInvariantObjectsDrawWithTheirOwnViewAndLocalMatrix) {
  auto* parent = Obj("parent");
  parent->Position()->SetPoint(5, 0, 0);
  auto* inv = CreateObject<TInvariant>(owner);
  // Drawn directly, BuildList runs on every walk; a replayed list would leave the matrices of the
  // first walk in place.
  inv->SetObjectStyle(inv->ObjectStyle() + TGLObjectStyles{osDirectDraw});
  parent->AddChild(inv);
  inv->Position()->SetPoint(1, 2, 3);
  TMatrix4f view = Mat4fFromTranslation({0, 0, -10});
  ctx->PipelineTransformation()->SetViewMatrix(view);
  inv->SetCamInvarianceMode(cimOrientation);
  Walk();
  EXPECT_TRUE(Mat4fEquals(inv->view, Mat4fFromScale({1, -1, -1})));
  EXPECT_TRUE(Mat4fEquals(inv->model, inv->Matrix()));  // not moved with the parent
  // The object's own view is temporary: the shared one is back after the walk.
  EXPECT_TRUE(Mat4fEquals(ctx->PipelineTransformation()->ViewMatrix(), view));
  rci.cameraPosition = {0, 0, 10, 1};
  inv->SetCamInvarianceMode(cimPosition);
  Walk();
  // The camera's translation of +10 cancels the view's -10, so the object sees the identity.
  EXPECT_TRUE(Mat4fEquals(inv->view, Mat4fMultiply(Mat4fFromTranslation({0, 0, 10}), view)));
  inv->SetCamInvarianceMode(cimNone);
  Walk();
  EXPECT_FLOAT_EQ(inv->model.W.X, 5 + 1);  // the absolute place again
}

TEST_F(RenderWalk, LightSetUpUsesTheSlotsBelowTheLimitAndDisablesTheRest) {
  // Set before any light exists or is set up, so that all eight slots count as available.
  fakegl::IntegerAnswer() = 8;  // the driver's light count
  std::vector<TGLLightSource*> lights;
  for (int i = 0; i < 6; ++i) {
    auto* l = CreateObject<TGLLightSource>(owner);
    scene->Objects()->AddChild(l);
    lights.push_back(l);
  }
  // The survivors keep their slots: the last light stays in 5 and does not move down.
  for (int i = 1; i < 5; ++i) FreeObject(lights[i]);  // slots 0 and 5 remain
  TGLStateCache* s = ctx->GLStates();
  // Everything starts enabled, so a slot found off afterwards was switched off by SetupLights.
  // With a limit of 2, slot 5 is out of range and only slot 0 stays on.
  for (int i = 0; i < 8; ++i) s->SetLightEnabling(i, true);
  scene->SetupLights(2);
  EXPECT_TRUE(s->LightEnabling(0));
  for (int i = 1; i < 8; ++i) EXPECT_FALSE(s->LightEnabling(i)) << i;
  lights[0]->Position()->SetPoint(1, 2, 3);
  lights[0]->SetLightStyle(lsOmni);
  lights[0]->SetShining(false);
  scene->SetupLights(8);
  EXPECT_FALSE(s->LightEnabling(0));
  EXPECT_TRUE(s->LightEnabling(5));
  lights[0]->SetShining(true);
  scene->SetupLights(8);
  TVector4f p = s->LightPosition(0);
  EXPECT_FLOAT_EQ(p.X, 1);
  EXPECT_FLOAT_EQ(p.Z, 3);
  // A W of 1 marks a positional light in OpenGL, as opposed to a direction with W 0.
  EXPECT_FLOAT_EQ(p.W, 1);
}

}  // namespace
