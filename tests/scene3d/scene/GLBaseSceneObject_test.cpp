// The scene tree without drawing: tree operations, lazy matrices and their
// change flags, movement and orbits, bounds and hit tests, light slots.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {

// Default tolerance for single-precision results. Checks that go through arccos, degrees or long
// orbits pass a wider one of their own.
constexpr Single kEps = 1e-4f;

// Compares W as well, so a point (W = 1) and a direction (W = 0) with equal X, Y and Z do not pass
// for each other.
void ExpectVec(const TVector4f& v, Single x, Single y, Single z, Single w, Single eps = kEps) {
  EXPECT_NEAR(v.X, x, eps);
  EXPECT_NEAR(v.Y, y, eps);
  EXPECT_NEAR(v.Z, z, eps);
  EXPECT_NEAR(v.W, w, eps);
}

// A scene owned by a plain component, with a buffer that counts the change
// notices the scene passes on.
class SceneTest : public ::testing::Test {
protected:
  // The scene belongs to `owner`, while the buffer has no owner and must be freed by hand. The
  // handler captures the fixture, so the buffer must not outlive it.
  void SetUp() override {
    owner = CreateObject<TComponent>(nullptr);
    scene = CreateObject<TGLStage>(owner);
    buffer = CreateObject<TGLStageBuffer>(nullptr);
    buffer->OnChange = [this](TObject*) { ++changes; };
    scene->AddBuffer(buffer);
  }
  // The buffer leaves the scene while both still exist; freeing `owner` then takes the scene and
  // whatever `Add` created. `scene` must be a live object here, so a test that frees it has to put
  // another in its place.
  void TearDown() override {
    scene->RemoveBuffer(buffer);
    FreeObject(buffer);
    FreeObject(owner);
  }
  // Ownership and tree position are separate: `owner` frees the object, while `parent` (the root
  // if null) only places it. An object taken out of the tree by a test is therefore still freed in
  // TearDown.
  template <class T = TGLBaseSceneObject>
  T* Add(TGLBaseSceneObject* parent = nullptr, const char16_t* name = nullptr) {
    T* obj = CreateObject<T>(owner);
    if (name) obj->SetName(name);
    (parent ? parent : scene->Objects())->AddChild(obj);
    return obj;
  }
  TComponent* owner = nullptr;
  TGLStage* scene = nullptr;
  TGLStageBuffer* buffer = nullptr;
  int changes = 0;
};

// The object is never put in a scene, so this also covers absolute matrices without a parent.
// Position carries W = 1; the other three vectors carry 0.
TEST_F(SceneTest, NewObjectHasIdentityMatricesAndDefaultVectors) {
  auto* obj = CreateObject<TGLBaseSceneObject>(owner);
  ExpectVec(obj->Position()->AsVector(), 0, 0, 0, 1);
  ExpectVec(obj->Direction()->AsVector(), 0, 0, 1, 0);
  ExpectVec(obj->Up()->AsVector(), 0, 1, 0, 0);
  ExpectVec(obj->Scale()->AsVector(), 1, 1, 1, 0);
  EXPECT_TRUE(Mat4fEquals(obj->Matrix(), IdentityHmgMatrix));
  EXPECT_TRUE(Mat4fEquals(obj->AbsoluteMatrix(), IdentityHmgMatrix));
  EXPECT_TRUE(Mat4fEquals(obj->InvAbsoluteMatrix(), IdentityHmgMatrix));
}

TEST_F(SceneTest, MovingAParentMovesEveryDescendantAndChildOfRootUsesItsLocalMatrix) {
  auto* parent = Add();
  auto* child = Add(parent);
  auto* grandChild = Add(child);
  child->Position()->SetPoint(1, 0, 0);
  // This read makes the grandchild compute its absolute matrix, so the next check passes only if
  // moving the topmost object invalidates a result that is already there.
  EXPECT_NEAR(grandChild->AbsolutePosition().X, 1, kEps);
  parent->Position()->SetPoint(0, 5, 0);
  ExpectVec(grandChild->AbsolutePosition(), 1, 5, 0, 1);
  // The inverse undoes the whole chain, scaled parents included.
  parent->Scale()->SetVector(2, 2, 2);
  // With the parent scaled by 2 the grandchild stands at (2, 5, 0). Its own place in its own frame
  // is the origin, whatever the chain above it does.
  TVector4f local = grandChild->AbsoluteToLocal(grandChild->AbsolutePosition());
  ExpectVec(local, 0, 0, 0, 1);
  EXPECT_TRUE(Mat4fEquals(parent->AbsoluteMatrix(), parent->Matrix()));
}

TEST_F(SceneTest, ABurstOfMovesNotifiesOnceUntilTheMatrixIsReadAgain) {
  auto* obj = Add();
  // Reading the matrix clears the pending transformation flag, so the first Move below counts as a
  // fresh change.
  obj->Matrix();
  changes = 0;
  obj->Move(1);
  int afterFirst = changes;
  obj->Move(1);
  obj->Slide(2);
  EXPECT_GE(afterFirst, 1);
  // The holders report each change; the transformation flag only once.
  EXPECT_TRUE(obj->Changes().Contains(ocTransformation));
  // Two moves of 1 along the direction give Z = 2, and Slide(2) gives X = -2 with direction +Z and
  // up +Y. The read rebuilds the matrix and clears the flag, as the next line checks.
  ExpectVec(obj->Matrix().W, -2, 0, 2, 1);
  EXPECT_FALSE(obj->Changes().Contains(ocTransformation));
  // Without the holders: a burst of transformation changes is one notice,
  // and the next one comes only after the matrix was read again; the
  // descendants' absolute matrices are flagged with it.
  auto* child = Add(obj);
  // Clears the child's own flag first; otherwise the flag seen below might date from its creation
  // and not from the parent's change.
  child->AbsoluteMatrix();
  changes = 0;
  for (int i = 0; i < 3; ++i) obj->TransformationChanged();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(child->Changes().Contains(ocAbsoluteMatrix));
  EXPECT_FALSE(child->Changes().Contains(ocTransformation));
  // The read re-arms the notice: the following change raises the count from 1 to 2.
  obj->Matrix();
  obj->TransformationChanged();
  EXPECT_EQ(changes, 2);
  // Between BeginUpdate and EndUpdate notices are held back: two property changes give none at
  // first, then a single one when the block closes.
  obj->BeginUpdate();
  changes = 0;
  obj->SetVisible(false);
  obj->SetShowAxes(true);
  EXPECT_EQ(changes, 0);
  obj->EndUpdate();
  EXPECT_EQ(changes, 1);
  try {
    // The block above is already closed, so this call has no partner. FAIL is reached only if
    // nothing is thrown.
    obj->EndUpdate();
    FAIL() << "an unbalanced EndUpdate must fail";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"Unbalanced Begin/EndUpdate"), String::npos);
  }
}

// Children A, B of the removed node arrive in its parent as B, A. Code that depends on sibling
// order must allow for this.
TEST_F(SceneTest, RemoveKeepingChildrenHandsThemToTheParentInReverseOrder) {
  auto* parent = Add(nullptr, u"P");
  auto* middle = Add(parent, u"M");
  auto* a = Add(middle, u"A");
  auto* b = Add(middle, u"B");
  parent->Remove(middle, true);
  EXPECT_EQ(middle->Parent(), nullptr);
  ASSERT_EQ(parent->Count(), 2);
  EXPECT_EQ(parent->Children(0), b);
  EXPECT_EQ(parent->Children(1), a);
  EXPECT_EQ(a->Parent(), parent);
  // The children have been handed on by now, so only the detached node itself goes.
  FreeObject(middle);
}

// The tree below the root as names, children in brackets: "A(a1 a2) B".
std::string TreeText(TGLBaseSceneObject* node) {
  // Depth-first walk that leaves out the name of `node` itself. Each recursive call starts with an
  // empty string, so the separating blank appears between siblings but not after an opening
  // bracket; a node without children gets no brackets.
  std::string s;
  for (Integer i = 0; i < node->Count(); ++i) {
    TGLBaseSceneObject* c = node->Children(i);
    if (!s.empty()) s += ' ';
    s += ToUtf8(c->Name());
    if (c->Count() > 0) s += "(" + TreeText(c) + ")";
  }
  return s;
}

// Every child names its parent and the scene of the root.
void ExpectLinked(TGLBaseSceneObject* node, TGLStage* scene) {
  // Checks both directions of the link: the parent's list must hold the child at the position the
  // child reports as its Index. The starting node's own parent and scene are not examined.
  for (Integer i = 0; i < node->Count(); ++i) {
    TGLBaseSceneObject* c = node->Children(i);
    EXPECT_EQ(c->Parent(), node) << ToUtf8(c->Name());
    EXPECT_EQ(c->Scene(), scene) << ToUtf8(c->Name());
    EXPECT_EQ(c->Index(), i);
    ExpectLinked(c, scene);
  }
}

// Each case gets a fresh tree "A(a1 a2) B C" under the scene's root plus a loose object X, applies
// one operation, and compares the resulting text and links.
TEST_F(SceneTest, TreeOperations) {
  // The operation finds its objects by name in the map, where "root" stands for the scene's own
  // root; `expected` is in the notation of TreeText.
  struct Case {
    const char* name;
    std::function<void(std::map<std::string, TGLBaseSceneObject*>&)> op;
    const char* expected;
  } cases[] = {
      {"add", [](auto& o) { o["A"]->AddChild(o["X"]); }, "A(a1 a2 X) B C"},
      {"insert", [](auto& o) { o["root"]->Insert(1, o["X"]); }, "A(a1 a2) X B C"},
      {"insert beyond the end",
       [](auto& o) { o["A"]->Insert(o["A"]->Count(), o["X"]); }, "A(a1 a2 X) B C"},
      {"remove keeping children", [](auto& o) { o["root"]->Remove(o["A"], true); }, "B C a2 a1"},
      {"remove with children", [](auto& o) { o["root"]->Remove(o["A"], false); }, "B C"},
      {"remove a stranger", [](auto& o) { o["B"]->Remove(o["a1"], true); }, "A(a1 a2) B C"},
      {"move to another parent", [](auto& o) { o["a1"]->MoveTo(o["B"]); }, "A(a2) B(a1) C"},
      {"move a subtree", [](auto& o) { o["A"]->MoveTo(o["C"]); }, "B C(A(a1 a2))"},
      {"move out of the tree", [](auto& o) { o["a2"]->MoveTo(nullptr); }, "A(a1) B C"},
      {"delete children", [](auto& o) { o["A"]->DeleteChildren(); }, "A B C"},
      {"index", [](auto& o) { o["C"]->SetIndex(0); }, "C A(a1 a2) B"},
      {"exchange", [](auto& o) { o["root"]->ExchangeChildren(0, 2); }, "C B A(a1 a2)"},
      {"child up", [](auto& o) { o["root"]->MoveChildUp(1); }, "B A(a1 a2) C"},
      {"last", [](auto& o) { o["a1"]->MoveLast(); }, "A(a2 a1) B C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate owner per case lets the same names be used again, and freeing it also disposes of
    // objects the operation took out of the tree.
    auto* caseOwner = CreateObject<TComponent>(nullptr);
    std::map<std::string, TGLBaseSceneObject*> o;
    // The root belongs to the scene and not to the case owner, so it is shared by the cases and
    // must be empty again after each.
    o["root"] = scene->Objects();
    auto make = [&](const char* name, TGLBaseSceneObject* parent) {
      auto* obj = CreateObject<TGLBaseSceneObject>(caseOwner);
      obj->SetName(FromUtf8(name));
      // X is made with a null parent and stays outside the tree until an operation brings it in.
      if (parent) parent->AddChild(obj);
      o[name] = obj;
    };
    make("A", o["root"]);
    make("a1", o["A"]);
    make("a2", o["A"]);
    make("B", o["root"]);
    make("C", o["root"]);
    make("X", nullptr);
    ASSERT_EQ(TreeText(o["root"]), "A(a1 a2) B C");
    // The map is not updated by the operation. After "delete children" its entries for a1 and a2
    // refer to destroyed objects, so the checks below walk from the root and do not look names up
    // again.
    c.op(o);
    EXPECT_EQ(TreeText(o["root"]), c.expected);
    ExpectLinked(o["root"], scene);
    FreeObject(caseOwner);
    // Destroyed objects must take themselves out of the root's list; a leftover entry would also
    // spoil the starting tree of the next case.
    EXPECT_EQ(scene->Objects()->Count(), 0);
  }
}

// Refuses new children while `refuse` is set.
class TRefusingObject : public TGLBaseSceneObject {
public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  // Off at first, so that the test can build its tree before turning it on.
  bool refuse = false;
  void AddChild(TGLBaseSceneObject* AChild) override {
    // Throws before the inherited call, so the refused child is not linked by this class.
    if (refuse) throw EAbort(u"refused");
    TGLBaseSceneObject::AddChild(AChild);
  }
};

// Remove with the keep flag passes the children to the parent's AddChild, which throws here
// halfway through. The exception must reach the caller, and the parent must not be left in its
// updating state.
TEST_F(SceneTest, AFailedRemovalKeepingChildrenLeavesTheParentAudible) {
  auto* parent = Add<TRefusingObject>();
  auto* middle = Add(parent);
  Add(middle);
  parent->refuse = true;
  EXPECT_THROW(parent->Remove(middle, true), EAbort);
  EXPECT_FALSE(parent->IsUpdating());
  changes = 0;
  // A parent still counted as updating would swallow this notice and leave `changes` at 0.
  parent->SetShowAxes(true);
  EXPECT_EQ(changes, 1);
  // An unbalanced EndUpdate fails and leaves the count where it was.
  EXPECT_THROW(parent->EndUpdate(), EAssertionFailed);
  EXPECT_FALSE(parent->IsUpdating());
  EXPECT_THROW(scene->EndUpdate(), EAssertionFailed);
  // Repeats the notice check after the failed EndUpdate calls on both the object and the scene:
  // changes must still come through, exactly once.
  changes = 0;
  parent->SetShowAxes(false);
  EXPECT_EQ(changes, 1);
  FreeObject(middle);
}

TEST_F(SceneTest, FindChildPrefersADeeperMatchAndIndexClampsToTheList) {
  auto* parent = Add(nullptr, u"P");
  auto* direct = Add(parent, u"Target");
  auto* other = Add(parent, u"Other");
  // Names are unique per owner: the deeper namesake has another owner.
  auto* otherOwner = CreateObject<TComponent>(nullptr);
  auto* deep = CreateObject<TGLBaseSceneObject>(otherOwner);
  deep->SetName(u"TARGET");
  other->AddChild(deep);
  // With `true` only the direct children are searched, with `false` the whole subtree, where the
  // deeper match wins over the direct one. Letter case is ignored: "target" finds both "Target"
  // and "TARGET".
  EXPECT_EQ(parent->FindChild(u"target", true), direct);
  EXPECT_EQ(parent->FindChild(u"target", false), deep);
  EXPECT_EQ(parent->FindChild(u"nothing", false), nullptr);
  auto* third = Add(parent, u"Third");
  // An index outside the list is clamped, not refused: -5 becomes the first place and 100 the
  // last.
  third->SetIndex(-5);
  EXPECT_EQ(parent->Children(0), third);
  third->SetIndex(100);
  EXPECT_EQ(parent->Children(parent->Count() - 1), third);
  // Frees `deep` through its owner while it still sits in the tree; it must vanish from the list
  // of `other`, which has a different owner.
  FreeObject(otherOwner);
  EXPECT_EQ(other->Count(), 0);
}

TEST_F(SceneTest, ExchangeWithoutChildrenFailsAndTreeCyclesAreRefused) {
  auto* obj = Add();
  // With no children there is no valid index, so both calls must assert and not touch the empty
  // list.
  EXPECT_THROW(obj->ExchangeChildren(0, 1), EAssertionFailed);
  EXPECT_THROW(obj->MoveChildUp(1), EAssertionFailed);
  auto* child = Add(obj);
  // `obj` already contains `child`, so this would close a loop that walks down the tree could not
  // leave. The refusal must come before any link changes, which the Parent check below confirms.
  EXPECT_THROW(child->AddChild(obj), EAssertionFailed);
  EXPECT_THROW(child->AddChild(child), EAssertionFailed);
  EXPECT_EQ(child->Parent(), obj);
  // Adding an object that has a parent moves it: it is listed once.
  auto* other = Add();
  other->AddChild(child);
  EXPECT_EQ(obj->Count(), 0);
  EXPECT_EQ(other->Count(), 1);
  EXPECT_EQ(child->Parent(), other);
}

// Records its own destruction in a shared log.
class TLoggedCamera : public TGLCamera {
public:
  using TGLCamera::TGLCamera;
  // May stay null for no logging. The vector is not owned and has to live until the object is
  // destroyed.
  std::vector<std::string>* log = nullptr;
  // The entry is written before the inherited work, so objects freed during that work appear later
  // in the log.
  void BeforeDestruction() override {
    if (log) log->push_back("camera");
    TGLCamera::BeforeDestruction();
  }
};
class TLoggedObject : public TGLBaseSceneObject {
public:
  using TGLBaseSceneObject::TGLBaseSceneObject;
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void BeforeDestruction() override {
    if (log) log->push_back(tag);
    TGLBaseSceneObject::BeforeDestruction();
  }
};

// The chain is parent, child, camera, light. The camera goes first although it lies deeper than
// `child`; its light moves up to `child` and is then destroyed along with it.
TEST_F(SceneTest, DeleteChildrenFreesCamerasFirstAndKeepsTheirChildren) {
  std::vector<std::string> log;
  auto* parent = Add();
  auto* child = Add<TLoggedObject>(parent);
  child->log = &log;
  child->tag = "child";
  auto* cam = Add<TLoggedCamera>(child);
  cam->log = &log;
  auto* light = Add<TGLLightSource>(cam);
  ASSERT_EQ(scene->LightSlot(0), light);
  parent->DeleteChildren();
  // An ASSERT, because the lines below index the log and would read past its end if entries were
  // missing.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "camera");
  EXPECT_EQ(log[1], "child");
  EXPECT_EQ(parent->Count(), 0);
  // The light went with the child that inherited it; its slot is free.
  EXPECT_EQ(scene->LightSlot(0), nullptr);
}

TEST_F(SceneTest, LightSlotsFillInOrderAndEmptyWhenLightsLeaveOrDie) {
  std::vector<TGLLightSource*> lights;
  // One light more than the eight slots checked below, so the last finds no place.
  for (int i = 0; i < 9; ++i) lights.push_back(Add<TGLLightSource>());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(scene->LightSlot(i), lights[i]);
    EXPECT_EQ(lights[i]->LightID(), Cardinal(i));
  }
  // A light without a slot reports 0, the same value as the light in slot 0. LightID alone cannot
  // tell them apart; LightSlot can.
  EXPECT_EQ(lights[8]->LightID(), 0u);  // left out
  FreeObject(lights[3]);
  // A freed slot stays empty: the ninth light does not move up into it by itself.
  EXPECT_EQ(scene->LightSlot(3), nullptr);
  // Leaving the tree is enough to give up the slot. The light still exists afterwards and is freed
  // separately.
  scene->Objects()->Remove(lights[4], false);
  EXPECT_EQ(scene->LightSlot(4), nullptr);
  FreeObject(lights[4]);
  // A light that loses its children keeps its own slot; a light met twice
  // still takes one slot.
  Add(lights[0]);
  lights[0]->DeleteChildren();
  EXPECT_EQ(scene->LightSlot(0), lights[0]);
  // Slots 3 and 4 are free at this point, so a second registration of the same light would show up
  // in slot 3.
  scene->AddLights(lights[0]);
  EXPECT_EQ(scene->LightSlot(3), nullptr);  // no second slot for it
  scene->ShutdownAllLights();
  EXPECT_FALSE(lights[0]->Shining());
}

TEST_F(SceneTest, MatrixWriterKeepsTheOrthogonalDecomposition) {
  auto* obj = Add();
  TMatrix4f sheared = IdentityHmgMatrix;
  // X has length 2, which is where the expected scale comes from. The dot product of X with the Y
  // row below is 2 * 0.5 = 1, so the matrix written is not orthogonal.
  sheared.X = {2, 0, 0, 0};
  sheared.Y = {0.5f, 1, 0, 0};  // shear of Y towards X
  sheared.W = {1, 2, 3, 1};
  obj->SetMatrix(sheared);
  ExpectVec(obj->Position()->AsVector(), 1, 2, 3, 1);
  EXPECT_NEAR(obj->Scale()->X(), 2, kEps);
  // The matrix is rebuilt from position, direction, up and scale, so it does not return the
  // sheared input: the three axes come out perpendicular again.
  const TMatrix4f& m = obj->Matrix();
  EXPECT_NEAR(Vec4fDot3(m.X, m.Y), 0, kEps);
  EXPECT_NEAR(Vec4fDot3(m.Y, m.Z), 0, kEps);
  EXPECT_NEAR(Vec4fDot3(m.X, m.Z), 0, kEps);
}

// Checks the two results of a rotation together: the direction and up vectors, and the angle
// recorded for later reading.
TEST_F(SceneTest, TurnBackAndForthRestoresTheVectorsAndRecordsTheFinalAngle) {
  auto* obj = Add();
  obj->Turn(30);
  obj->Turn(-30);
  ExpectVec(obj->Direction()->AsVector(), 0, 0, 1, 0);
  ExpectVec(obj->Up()->AsVector(), 0, 1, 0, 0);
  EXPECT_NEAR(obj->TurnAngle(), 0, 1e-3);
  // One step from rest reads back as the angle turned, beyond a quarter
  // turn too; each kind records its own angle.
  struct Case {
    int kind;  // 0 turn, 1 pitch, 2 roll
    Single angle;
  } cases[] = {{0, 30}, {0, -30}, {0, 150}, {0, -150}, {1, 30}, {1, -60}, {1, 120},
               {2, 30}, {2, -45}, {2, 170}};
  for (const Case& c : cases) {
    auto* o = Add();
    Single recorded = 0;
    if (c.kind == 0) {
      o->Turn(c.angle);
      recorded = o->TurnAngle();
    } else if (c.kind == 1) {
      o->Pitch(c.angle);
      recorded = o->PitchAngle();
    } else {
      o->Roll(c.angle);
      recorded = o->RollAngle();
    }
    // Only the size is compared here; the sign is covered by the pair at the end. 150 is the
    // telling value: its sine equals that of 30, so an angle derived from the sine alone would
    // read back as 30.
    EXPECT_NEAR(std::fabs(recorded), std::fabs(c.angle), 1e-2) << c.kind << " " << c.angle;
    EXPECT_NEAR(Vec4fDot3(o->Direction()->AsVector(), o->Up()->AsVector()), 0, kEps);
  }
  // Rotations in the same sense record angles of the same sign.
  auto* a = Add();
  auto* b = Add();
  a->Turn(30);
  b->Turn(150);
  // A positive product means equal signs, without fixing which sense of rotation counts as
  // positive.
  EXPECT_GT(a->TurnAngle() * b->TurnAngle(), 0);
}

TEST_F(SceneTest, AngleWritersTurnTheObjectExceptWhileLoading) {
  auto* obj = Add();
  obj->SetTurnAngle(90);
  EXPECT_NEAR(obj->TurnAngle(), 90, kEps);
  // A quarter turn swings the direction from Z onto the X axis; fabs leaves open which end it
  // points to.
  EXPECT_NEAR(std::fabs(obj->Direction()->X()), 1, kEps);
  auto* loading = CreateObject<TGLBaseSceneObject>(nullptr);
  // While loading, the writer only stores the angle: 270 becomes 270 - 360 = -90 and the direction
  // stays at its default. Turning as well would rotate the object in addition to the vectors being
  // loaded.
  loading->BeginLoading();
  loading->SetTurnAngle(270);
  EXPECT_NEAR(loading->TurnAngle(), -90, kEps);  // mapped into [-180, 180]
  ExpectVec(loading->Direction()->AsVector(), 0, 0, 1, 0);
  loading->Loaded();
  FreeObject(loading);
}

TEST_F(SceneTest, MoveFollowsTheDirectionInTheParentsFrame) {
  auto* parent = Add();
  parent->Turn(90);
  auto* child = Add(parent);
  child->Move(2);
  // Position is kept in the parent's frame, so the move reads as (0, 0, 2) there, while the
  // parent's quarter turn makes it a shift along X in the scene.
  ExpectVec(child->Position()->AsVector(), 0, 0, 2, 1);
  TVector4f abs = child->AbsolutePosition();
  EXPECT_NEAR(std::fabs(abs.X), 2, kEps);
  EXPECT_NEAR(abs.Z, 0, kEps);
}

TEST_F(SceneTest, OrbitKeepsDistanceAndOrientationAndStopsShortOfThePoles) {
  auto* target = Add();
  auto* obj = Add();
  obj->Position()->SetPoint(0, 0, 10);
  TVector4f dir = obj->Direction()->AsVector();
  TVector4f up = obj->Up()->AsVector();
  // The first angle is the pitch, the second the turn. A quarter turn carries the object from Z =
  // 10 to the X axis at the same distance, and leaves its own direction and up untouched.
  obj->MoveObjectAround(target, 0, 90);
  EXPECT_NEAR(obj->DistanceTo(target), 10, 1e-3);
  EXPECT_NEAR(std::fabs(obj->AbsolutePosition().X), 10, 1e-3);
  EXPECT_TRUE(Vec4fEquals(obj->Direction()->AsVector(), dir));
  EXPECT_TRUE(Vec4fEquals(obj->Up()->AsVector(), up));
  // A pitch of 500 degrees would run over the pole; it has to stop 0.025 radians, about 1.4
  // degrees, short of it.
  obj->MoveObjectAround(target, 500, 0);
  TVector4f offset = Dir4fNormalized(Vec4fSub(obj->AbsolutePosition(), target->AbsolutePosition()));
  Single pole = std::acos(Vec4fDot3(offset, obj->AbsoluteUp()));
  // Takes the distance to the nearer pole, so the check holds whichever one the object was driven
  // towards.
  EXPECT_NEAR(std::min<Single>(pole, 3.14159265f - pole), 0.025f, 1e-3);
  // A target at the object's own place leaves it where it is.
  auto* same = Add();
  same->Position()->SetPoint(0, 0, 10);
  auto* atSame = Add();
  atSame->Position()->SetPoint(0, 0, 10);
  // The offset to the target has zero length and cannot be normalized, so the orbit must do
  // nothing.
  atSame->MoveObjectAround(same, 10, 10);
  ExpectVec(atSame->AbsolutePosition(), 0, 0, 10, 1);
  // The free orbit turns Up with the object.
  auto* free = Add();
  free->Position()->SetPoint(0, 0, 10);
  // A pitch of 90 tips Up from Y onto the Z axis, which the orbit used above would not allow.
  free->MoveObjectAllAround(target, 90, 0);
  EXPECT_NEAR(free->DistanceTo(target), 10, 1e-3);
  EXPECT_GT(std::fabs(free->AbsoluteUp().Z), 0.9f);
}

TEST_F(SceneTest, OrbitsStartingStraightAboveOrBelowTheTargetStayFinite) {
  // A camera exactly on the line of its own Up through the target: the
  // cosine of Up and the offset is 1 up to rounding, now and then a hair
  // past it, whose arccos would make the position NaN for good.
  auto* target = Add();
  target->Position()->SetPoint(1.5f, -2.25f, 0.75f);
  auto* cam = Add<TGLCamera>();
  cam->SetTargetObject(target);
  const TVector4f t = target->AbsolutePosition();
  // Counts the starts whose cosine really exceeds 1 in size, as evidence that the rounding case
  // occurs in this run.
  int pastOne = 0;
  // 24 * 24 up vectors, five distances and two sides make 5760 starts. `a` runs to 6.21 and `b` to
  // 2.99 radians, nearly the full circle and nearly pole to pole.
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 24; ++j) {
      const Single a = 0.27f * Single(i), b = 0.13f * Single(j);
      cam->Up()->SetAsVector(TVector4f{std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b), 0});
      // Read back from the camera, so the start lies on the axis the orbit will really use,
      // including any rounding from setting it.
      const TVector4f up = cam->AbsoluteUp();
      for (Single d : {0.37f, 7.3f, 123.456f, 1437.03638f, 4000.5f}) {
        for (Single side : {1.0f, -1.0f}) {
          cam->Position()->SetPoint(t.X + side * d * up.X, t.Y + side * d * up.Y, t.Z + side * d * up.Z);
          TVector4f n = Dir4fNormalized(Vec4fSub(cam->AbsolutePosition(), t));
          if (std::fabs(Vec4fDot(cam->AbsoluteUp(), n)) > 1) ++pastOne;
          for (int step = 0; step < 3; ++step) {
            cam->MoveAroundTarget(0, 7.5f);
            TVector4f p = cam->AbsolutePosition();
            // Stops at the first bad position: once a coordinate is NaN, further steps from it
            // stay NaN and would only repeat the failure.
            ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z))
                << "up " << up.X << "," << up.Y << "," << up.Z << " d=" << d << " side=" << side;
          }
          // The tolerance grows with the distance: about 0.0004 at 0.37 and about 4 at 4000.5.
          EXPECT_NEAR(cam->DistanceToTarget(), d, d * 1e-3f);
        }
      }
    }
  }
  // Without such a start the loops would pass even if the cosine were not limited, so the test
  // fails instead of proving nothing.
  EXPECT_GT(pastOne, 0) << "no start put the cosine past 1: the case is not exercised";
  // Many orbits on from a pole, pushed past it each time, stay finite too.
  cam->Up()->SetAsVector(TVector4f{0, 1, 0, 0});
  cam->Position()->SetPoint(t.X, t.Y + 10, t.Z);
  // The pitch alternates between 1000 and -1000, driving the camera at opposite poles in turn,
  // while the free orbit in between also tilts Up. Errors could add up over the 200 rounds, hence
  // the final distance check.
  for (int i = 0; i < 200; ++i) {
    cam->MoveAroundTarget(i % 2 ? -1000 : 1000, 13);
    cam->MoveAllAroundTarget(7, 3);
  }
  TVector4f p = cam->AbsolutePosition();
  EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z));
  EXPECT_NEAR(cam->DistanceToTarget(), 10, 1e-2);
}

TEST_F(SceneTest, RotateAbsoluteTurnsAboutTheSceneAxisWhereverTheObjectStands) {
  auto* obj = Add();
  obj->Position()->SetPoint(10, 0, 0);
  obj->RotateAbsolute(0, 90, 0);
  // Only the orientation turns. A rotation about the scene's origin would have carried the object
  // from X = 10 to the Z axis.
  ExpectVec(obj->Position()->AsVector(), 10, 0, 0, 1);
  EXPECT_NEAR(std::fabs(obj->Direction()->X()), 1, kEps);
  EXPECT_NEAR(obj->Direction()->Y(), 0, kEps);
  EXPECT_NEAR(obj->Up()->Y(), 1, kEps);
}

TEST_F(SceneTest, BoundsAndHitTests) {
  auto* obj = Add();
  obj->Scale()->SetVector(2, 1, 1);
  TAABB box = obj->AxisAlignedBoundingBox(false);
  // The unscaled object reaches 0.5 to each side, so a scale of 2 along X gives -1 to 1 while Y
  // and Z keep their 0.5.
  EXPECT_NEAR(box.Min.X, -1, kEps);
  EXPECT_NEAR(box.Max.X, 1, kEps);
  EXPECT_NEAR(box.Min.Y, -0.5f, kEps);
  EXPECT_NEAR(box.Max.Z, 0.5f, kEps);
  auto* unit = Add();
  EXPECT_TRUE(unit->PointInObject({0, 0, 0, 1}));
  // 0.6 lies just beyond the half extent of 0.5.
  EXPECT_FALSE(unit->PointInObject({0.6f, 0, 0, 1}));
  // A ray through the centre hits the nearer side of the bounding sphere.
  TVector4f hit, normal;
  ASSERT_TRUE(unit->RayCastIntersect({-10, 0, 0, 1}, {1, 0, 0, 0}, &hit, &normal));
  // The radius is asked of the object, so the expected hit at X = -r follows whatever bounding
  // sphere it reports.
  Single r = unit->BoundingSphereRadius();
  ExpectVec(hit, -r, 0, 0, 1, 1e-3f);
  ExpectVec(normal, -1, 0, 0, 0, 1e-3f);
  // The ray passes 5 units beside the object. The outputs for hit and normal are optional and left
  // out here.
  EXPECT_FALSE(unit->RayCastIntersect({-10, 5, 0, 1}, {1, 0, 0, 0}));
  // A child widens the box that includes children.
  auto* child = Add(unit);
  child->Position()->SetPoint(3, 0, 0);
  // The child's centre at 3 plus its half extent of 0.5 gives 3.5.
  EXPECT_NEAR(unit->AxisAlignedBoundingBox(true).Max.X, 3.5f, kEps);
  EXPECT_NEAR(unit->AxisAlignedBoundingBoxEx().Max.X, 3.5f, kEps);
}

TEST_F(SceneTest, SilhouetteHasTwentyOneEdgesAndCapsOnlyWhenAsked) {
  auto* obj = Add();
  for (bool capping : {true, false}) {
    TGLSilhouetteParameters p{{0, 0, 10}, {0, 0, 1}, ssOmni, capping};
    // The caller takes ownership of the returned silhouette.
    std::unique_ptr<TGLSilhouette> s(obj->GenerateSilhouette(p));
    EXPECT_EQ(s->Vertices()->Count(), capping ? 22 : 21);
    // Two indices for each of the 21 edges give 42. With capping, 21 triangles of three indices
    // give 63, and there is one vertex more.
    EXPECT_EQ(s->Indices()->Count(), 42);
    EXPECT_EQ(s->CapIndices()->Count(), capping ? 63 : 0);
  }
}

TEST_F(SceneTest, SceneDefaultsAndRayCastPicksTheNearestVisibleObject) {
  // The scene has nothing above it to inherit from, so its writers replace the inherited value
  // with a concrete default.
  scene->SetObjectsSorting(osInherited);
  EXPECT_EQ(scene->ObjectsSorting(), osRenderBlendedLast);
  scene->SetVisibilityCulling(vcInherited);
  EXPECT_EQ(scene->VisibilityCulling(), vcNone);
  // Arbitrary start values that show whether a miss leaves the caller's point untouched.
  TVector4f point{7, 7, 7, 7};
  EXPECT_EQ(scene->RayCastIntersect({-20, 0, 0, 1}, {1, 0, 0, 0}, &point), nullptr);
  ExpectVec(point, 7, 7, 7, 7);
  auto* far = Add();
  far->Position()->SetPoint(5, 0, 0);
  auto* nearer = Add();
  nearer->Position()->SetPoint(-5, 0, 0);
  // From X = -20 the two objects are 15 and 25 units away. The nearer one was added last, so the
  // choice cannot rest on tree order.
  EXPECT_EQ(scene->RayCastIntersect({-20, 0, 0, 1}, {1, 0, 0, 0}, &point), nearer);
  nearer->SetVisible(false);
  EXPECT_EQ(scene->RayCastIntersect({-20, 0, 0, 1}, {1, 0, 0, 0}), far);
}

TEST_F(SceneTest, FreeingTheSceneFreesItsTreeAndLeavesBuffersWithoutACamera) {
  auto* cam = Add<TGLCamera>();
  buffer->SetCamera(cam);
  EXPECT_EQ(buffer->Camera(), cam);
  auto* obj = Add();
  (void)obj;
  // The camera and the object were created with `owner`, yet they go with the scene's tree and
  // must also leave the owner's list, as the final count shows.
  FreeObject(scene);
  scene = CreateObject<TGLStage>(owner);  // TearDown's scene
  scene->AddBuffer(buffer);
  // The buffer outlives its camera, so the camera's destruction has to clear the reference held
  // here.
  EXPECT_EQ(buffer->Camera(), nullptr);
  EXPECT_EQ(owner->ComponentCount(), 1);  // only the new scene
}

TEST_F(SceneTest, AFogEnvironmentIsStoredOnceAnythingDiffersFromItsDefaults) {
  TGLFogEnvironment* fog = buffer->FogEnvironment();
  EXPECT_TRUE(fog->IsAtDefaultValues());
  changes = 0;
  fog->FogColor()->SetRed(0.5f);
  EXPECT_FALSE(fog->IsAtDefaultValues());
  EXPECT_GE(changes, 1);  // the buffer hears of it
  // Putting the old value back restores the default state: the answer comes from comparing values,
  // not from remembering that something was written.
  fog->FogColor()->SetRed(0);
  EXPECT_TRUE(fog->IsAtDefaultValues());
  fog->SetFogEnd(500);
  EXPECT_FALSE(fog->IsAtDefaultValues());
}

TEST_F(SceneTest, ABufferLeavesItsSceneWhenFreedEvenAfterItsCameraLeft) {
  auto* cam = Add<TGLCamera>();
  auto* other = CreateObject<TGLStageBuffer>(nullptr);
  other->SetCamera(cam);
  scene->AddBuffer(other);
  EXPECT_EQ(other->RegisteredScene(), scene);
  // From here on the camera no longer leads to the scene, so the buffer has to leave by the scene
  // it was registered with.
  cam->MoveTo(nullptr);  // the camera leaves the scene
  FreeObject(other);
  EXPECT_FALSE(scene->HasBuffer(other));
  changes = 0;
  Add()->Move(1);  // a notice reaches only the buffers that remain
  EXPECT_GE(changes, 1);
  FreeObject(cam);
}

TEST_F(SceneTest, PropertiesAreSetByNameAndGoThroughTheirWriters) {
  auto* cam = Add<TGLCamera>(nullptr, u"cam1");
  auto* mesh = Add<TGLStageObject>(nullptr, u"m");
  auto* light = Add<TGLLightSource>(cam, u"GLLightSource1");
  // The text goes through the same writer as code would use: -3 is not accepted and the focal
  // length becomes 1.
  SetPropValue(cam, u"FocalLength", u"-3");
  EXPECT_EQ(cam->FocalLength(), 1);
  SetPropValue(cam, u"DepthOfView", u"100000");
  // A reference is given by component name and resolved to the object; a name that matches nothing
  // raises an error, as tried below.
  SetPropValue(cam, u"TargetObject", u"m");
  EXPECT_EQ(cam->TargetObject(), mesh);
  EXPECT_THROW(SetPropValue(cam, u"TargetObject", u"nothing"), EPropertyError);
  // 120 is refused, so the light keeps the 180 it had.
  SetPropValue(light, u"SpotCutOff", u"120");
  EXPECT_EQ(light->SpotCutOff(), 180);
  SetPropValue(light, u"ConstAttenuation", u"1");
  SetPropValue(mesh, u"Visible", u"False");
  EXPECT_FALSE(mesh->Visible());
  // An object may keep osInherited because it has something above it; the scene below turns the
  // same text into a concrete value.
  EXPECT_EQ(GetPropValue(mesh, u"ObjectsSorting"), u"osInherited");
  SetPropValue(scene, u"ObjectsSorting", u"osInherited");
  EXPECT_EQ(GetPropValue(scene, u"ObjectsSorting"), u"osRenderBlendedLast");
  // Hexadecimal text is accepted: BA836D is 186 * 65536 + 131 * 256 + 109 = 12223341.
  SetPropValue(buffer, u"BackgroundColor", u"$00BA836D");
  EXPECT_EQ(buffer->BackgroundColor(), 12223341);
  SetPropValue(buffer, u"ShadeModel", u"smSmooth");
  EXPECT_EQ(buffer->ShadeModel(), smSmooth);
  // A light publishes its position but no direction.
  EXPECT_TRUE(IsPublishedProp(light, u"Position"));
  EXPECT_FALSE(IsPublishedProp(light, u"Direction"));
}

TEST_F(SceneTest, SceneClassesAreMadeByName) {
  for (const char16_t* name : {u"TGLLightSource", u"TGLCamera", u"TGLProxyObject", u"TGLStage", u"TGLDirectOpenGL",
                               u"TGLRenderPoint", u"TGLMemoryViewer", u"TGLStageViewer"}) {
    SCOPED_TRACE(ToUtf8(name));
    // Lookup depends on the class being registered under this exact name. The ASSERT ends the test
    // before an unknown class is created.
    ASSERT_NE(FindClass(name), nullptr);
    TPersistent* made = CreateByClassName(name, owner);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), String(name));
    FreeObject(made);
  }
}

TEST_F(SceneTest, LightWritersAndAttenuation) {
  auto* light = Add<TGLLightSource>();
  struct Case {
    Single value;
    // The value read back after the write. The cases share one light and must run in this order:
    // 120 is refused and leaves the 45 of the case before, and -1 likewise leaves 180.
    Single expected;
  } cases[] = {{45, 45}, {120, 45}, {180, 180}, {-1, 180}, {90, 90}};
  for (const Case& c : cases) {
    light->SetSpotCutOff(c.value);
    EXPECT_EQ(light->SpotCutOff(), c.expected) << c.value;
  }
  EXPECT_FALSE(light->Attenuated());
  light->SetLinearAttenuation(0.1f);
  EXPECT_TRUE(light->Attenuated());
  light->SetLightStyle(lsParallel);
  // The linear factor is still set, but a parallel light does not count as attenuated.
  EXPECT_FALSE(light->Attenuated());
  ExpectVec(light->Diffuse()->Color(), 1, 1, 1, 1);
  ExpectVec(light->Ambient()->Color(), 0, 0, 0, 1);
  // Given as a point with W = 1; read back as the spot direction it must have W = 0. The test
  // still owns this object and frees it below.
  auto* dir = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(nullptr, {0, 1, 0, 1}, CsPoint);
  light->SetSpotDirection(dir);
  ExpectVec(light->SpotDirection()->AsVector(), 0, 1, 0, 0);
  FreeObject(dir);
  // The ray runs straight through the light's position, yet lights are not to be hit by ray casts.
  EXPECT_FALSE(light->RayCastIntersect({-5, 0, 0, 1}, {1, 0, 0, 0}));
}

}  // namespace
