// Behaviours and effects: which collection takes which class, ticks, and
// the binary form they are stored in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Streams.h"
#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLBehaviours.h"
#include "scene3d/scene/GLStage.h"

namespace {

// The log is a static that outlives the single test, so SetUp must empty it; otherwise entries of
// an earlier test would stand in front of the ones compared.
std::vector<std::string>& Ticks() {
  static std::vector<std::string> t;
  return t;
}

class TSpin : public TGLBehaviour {
  KESTRANE_XCOLLECTION_ITEM(TSpin, TGLBehaviour)
public:
  using TGLBehaviour::TGLBehaviour;
  // The step is cut to a whole number for the log, so a delta of 2 is noted as "spin:2".
  void DoProgress(const TProgressTimes& t) override { Ticks().push_back("spin:" + std::to_string(int(t.deltaTime))); }
};
class TGlow : public TGLObjectPostEffect {
  KESTRANE_XCOLLECTION_ITEM(TGlow, TGLObjectPostEffect)
public:
  using TGLObjectPostEffect::TGLObjectPostEffect;
  void DoProgress(const TProgressTimes&) override { Ticks().push_back("glow"); }
};

class BehavioursTest : public ::testing::Test {
protected:
  void SetUp() override {
    Ticks().clear();
    // Stored data names its items by class name, so the classes must be registered before a test
    // reads a collection back.
    RegisterXCollectionItemClass(XCollectionItemClassOf<TSpin>());
    RegisterXCollectionItemClass(XCollectionItemClassOf<TGlow>());
    obj = CreateObject<TGLBaseSceneObject>(nullptr);
  }
  void TearDown() override {
    // The object goes first, so that its behaviours and effects are gone before their classes are
    // unregistered.
    FreeObject(obj);
    UnregisterXCollectionItemClass(XCollectionItemClassOf<TSpin>());
    UnregisterXCollectionItemClass(XCollectionItemClassOf<TGlow>());
  }
  TGLBaseSceneObject* obj = nullptr;
};

TEST_F(BehavioursTest, EachCollectionTakesOnlyItsKind) {
  // Each collection checks the class it is given: TGlow descends from the effect class and TSpin
  // from the behaviour class, so both calls here are crossed over and throw.
  EXPECT_THROW(obj->AddNewBehaviour(XCollectionItemClassOf<TGlow>()), EAssertionFailed);
  EXPECT_THROW(obj->AddNewEffect(XCollectionItemClassOf<TSpin>()), EAssertionFailed);
  TGLBaseBehaviour* a = obj->GetOrCreateBehaviour(XCollectionItemClassOf<TSpin>());
  // A second request for the same class gives back the item already there. AddNewBehaviour below
  // does not look for one and makes another, hence the count of 2.
  EXPECT_EQ(obj->GetOrCreateBehaviour(XCollectionItemClassOf<TSpin>()), a);
  obj->AddNewBehaviour(XCollectionItemClassOf<TSpin>());
  EXPECT_EQ(obj->Behaviours()->Count(), 2);
  EXPECT_EQ(a->OwnerBaseSceneObject(), obj);
  // A collection cannot exist without an owner object.
  EXPECT_THROW(TGLBehaviours(nullptr), EAssertionFailed);
}

TEST_F(BehavioursTest, TicksReachChildrenLastFirstThenBehavioursThenEffects) {
  // The children have no owner component, so the test frees them itself, before TearDown frees
  // their parent.
  auto* c1 = CreateObject<TGLBaseSceneObject>(nullptr);
  auto* c2 = CreateObject<TGLBaseSceneObject>(nullptr);
  obj->AddChild(c1);
  obj->AddChild(c2);
  c1->OnProgress = [](TObject*, Double, Double) { Ticks().push_back("c1"); };
  c2->OnProgress = [](TObject*, Double, Double) { Ticks().push_back("c2"); };
  // The effect is added before the behaviour on purpose: the tick order below comes from the kind
  // of collection, not from the order of adding.
  obj->AddNewEffect(XCollectionItemClassOf<TGlow>());
  obj->AddNewBehaviour(XCollectionItemClassOf<TSpin>());
  obj->OnProgress = [](TObject*, Double, Double) { Ticks().push_back("self"); };
  // The delta is 2 and the new time 10. The child added last, c2, ticks first, then c1, then the
  // behaviour with its delta of 2, then the effect, and the object's own event closes the round.
  obj->DoProgress({2, 10});
  EXPECT_EQ(Ticks(), (std::vector<std::string>{"c2", "c1", "spin:2", "glow", "self"}));
  FreeObject(c1);
  FreeObject(c2);
}

TEST_F(BehavioursTest, TheScenesProgressWrapsTheTreesTick) {
  auto* scene = CreateObject<TGLStage>(nullptr);
  scene->Objects()->AddChild(obj);
  obj->OnProgress = [](TObject*, Double, Double) { Ticks().push_back("object"); };
  scene->OnBeforeProgress = [](TObject*, Double, Double) { Ticks().push_back("before"); };
  scene->OnProgress = [](TObject*, Double d, Double) { Ticks().push_back("after:" + std::to_string(int(d))); };
  // OnBeforeProgress fires before the tree is walked and OnProgress after it, so the object's
  // entry stands between the two. The delta of 3 also stays readable as CurrentDeltaTime.
  scene->Progress(3, 7);
  EXPECT_EQ(Ticks(), (std::vector<std::string>{"before", "object", "after:3"}));
  EXPECT_EQ(scene->CurrentDeltaTime(), 3);
  FreeObject(scene);  // frees the tree, obj included
  // TearDown frees obj, so it needs a new object here; the old pointer would be freed a second
  // time.
  obj = CreateObject<TGLBaseSceneObject>(nullptr);
}

TEST_F(BehavioursTest, StoredDataRoundTripsAndEmptyCollectionsAreNotStored) {
  EXPECT_FALSE(obj->BehavioursDataStored());
  // Asking for the collection adds no item to it, and a collection without items still counts as
  // nothing to store.
  obj->Behaviours();
  EXPECT_FALSE(obj->BehavioursDataStored());
  obj->AddNewBehaviour(XCollectionItemClassOf<TSpin>())->SetName(u"first");
  obj->AddNewEffect(XCollectionItemClassOf<TGlow>())->SetName(u"fx");
  EXPECT_TRUE(obj->BehavioursDataStored());
  EXPECT_TRUE(obj->EffectsDataStored());
  TMemoryStream behaviours, effects;
  obj->WriteBehaviours(&behaviours);
  obj->WriteEffects(&effects);
  auto* copy = CreateObject<TGLBaseSceneObject>(nullptr);
  // Writing left both streams at their end, so they are set back to the start before the copy
  // reads them.
  behaviours.SetPosition(0);
  effects.SetPosition(0);
  copy->ReadBehaviours(&behaviours);
  copy->ReadEffects(&effects);
  // The count is asserted, not just expected, because the next lines would otherwise index an item
  // that is not there.
  ASSERT_EQ(copy->Behaviours()->Count(), 1);
  EXPECT_EQ(copy->Behaviours()->Items(0)->Name(), u"first");
  EXPECT_EQ(copy->Behaviours()->Items(0)->ClassName(), u"TSpin");
  ASSERT_EQ(copy->Effects()->Count(), 1);
  EXPECT_EQ(copy->Effects()->Items(0)->Name(), u"fx");
  // A stored version other than 0 stops the reading.
  TMemoryStream bad;
  {
    // The inner block ends the writer's life before the stream is rewound and read.
    TBinaryWriter w(&bad);
    w.WriteInteger(1);  // the old form: a count, no header
    w.WriteAnsiString("TSpin");
    w.WriteInteger(3);  // behaviour version
  }
  bad.SetPosition(0);
  EXPECT_THROW(copy->ReadBehaviours(&bad), EAssertionFailed);
  FreeObject(copy);
}

TEST_F(BehavioursTest, OldDataWithoutHeaderCarriesOnlyTheVersionPerItem) {
  TMemoryStream old;
  {
    TBinaryWriter w(&old);
    // The count of one item is followed by its class name and its version, and by no name for the
    // item. The reader has to build a whole TGlow from these three values.
    w.WriteInteger(1);
    w.WriteAnsiString("TGlow");
    w.WriteInteger(0);  // the effect's version, nothing else
  }
  old.SetPosition(0);
  obj->ReadEffects(&old);
  ASSERT_EQ(obj->Effects()->Count(), 1);
  EXPECT_EQ(obj->Effects()->Items(0)->ClassName(), u"TGlow");
}

}  // namespace
