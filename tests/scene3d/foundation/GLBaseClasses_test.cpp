#include <gtest/gtest.h>

#include <vector>

#include "scene3d/foundation/GLBaseClasses.h"

namespace {

// Records every NotifyChange it receives with its Sender.
class TRecordingObject : public TGLUpdateAbleObject {
public:
  using TGLUpdateAbleObject::TGLUpdateAbleObject;
  std::vector<TObject*> senders;
  void NotifyChange(TObject* Sender) override {
    senders.push_back(Sender);
    TGLUpdateAbleObject::NotifyChange(Sender);
  }
};

class TRecordingComponent : public TGLUpdateAbleComponent {
public:
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
  std::vector<TObject*> senders;
  void NotifyChange(TObject* Sender) override {
    senders.push_back(Sender);
    TGLUpdateAbleComponent::NotifyChange(Sender);
  }
};

}  // namespace

TEST(GLBaseClasses, ChangesClimbOneLevelAtATime) {
  TRecordingObject top(nullptr);
  TRecordingObject middle(&top);
  TGLUpdateAbleObject leaf(&middle);
  int events = 0;
  TObject* eventSender = nullptr;
  leaf.OnNotifyChange = [&](TObject* s) {
    ++events;
    eventSender = s;
  };
  leaf.NotifyChange(nullptr);
  ASSERT_EQ(middle.senders.size(), 1u);
  EXPECT_EQ(middle.senders[0], &leaf);  // each level reports itself
  ASSERT_EQ(top.senders.size(), 1u);
  EXPECT_EQ(top.senders[0], &middle);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(eventSender, &leaf);

  // A plain persistent owner is not told, but the event still fires.
  TPersistent plain;
  TGLUpdateAbleObject orphan(&plain);
  int fired = 0;
  orphan.OnNotifyChange = [&](TObject*) { ++fired; };
  orphan.NotifyChange(nullptr);
  EXPECT_EQ(fired, 1);
}

TEST(GLBaseClasses, UpdatesBatchAndStayBalanced) {
  TRecordingObject owner(nullptr);
  TGLUpdateAbleObject o(&owner);
  int fired = 0;
  o.OnNotifyChange = [&](TObject*) { ++fired; };
  o.BeginUpdate();
  o.BeginUpdate();
  o.NotifyChange(&o);
  o.EndUpdate();
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(owner.senders.empty());
  o.EndUpdate();
  EXPECT_EQ(fired, 1);
  ASSERT_EQ(owner.senders.size(), 1u);
  EXPECT_EQ(owner.senders[0], &o);
  // An unbalanced EndUpdate fails without announcing and does not leave the
  // object silenced.
  try {
    o.EndUpdate();
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"GLBaseClasses"), String::npos);
  }
  EXPECT_EQ(o.Updating(), 0);
  EXPECT_EQ(fired, 1);
  o.NotifyChange(&o);
  EXPECT_EQ(fired, 2);
}

TEST(GLBaseClasses, ComponentsPassChangesToUpdateAbleOwners) {
  TComponent* form = CreateObject<TComponent>(nullptr);
  auto* outer = CreateObject<TRecordingComponent>(form);
  auto* inner = CreateObject<TRecordingComponent>(outer);
  TGLUpdateAbleObject sub(inner);
  sub.NotifyChange(&sub);
  ASSERT_EQ(inner->senders.size(), 1u);
  EXPECT_EQ(inner->senders[0], &sub);
  ASSERT_EQ(outer->senders.size(), 1u);
  EXPECT_EQ(outer->senders[0], inner);
  // The form is no update-able component: the walk stops there quietly.
  EXPECT_NO_THROW(outer->NotifyChange(outer));
  // Interfaces are found by query; an unsupported one answers nullptr.
  EXPECT_EQ(GLQueryInterface<IGLNotifyAble>(inner), static_cast<IGLNotifyAble*>(inner));
  EXPECT_NE(GLQueryInterface<IGLProgessAble>(inner), nullptr);
  EXPECT_EQ(GLQueryInterface<IGLNotifyAble>(form), nullptr);
  EXPECT_EQ(GLQueryInterface<IGLProgessAble>(&sub), nullptr);
  FreeObject(form);
}
