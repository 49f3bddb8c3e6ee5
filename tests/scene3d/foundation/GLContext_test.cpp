#include <gtest/gtest.h>

#include "scene3d/foundation/GLState.h"
#include "tests/scene3d/foundation/FakeGL.h"

using fakegl::Calls;
using fakegl::TFakeContext;

namespace {

std::unique_ptr<TFakeContext> MakeCreated() {
  auto c = std::make_unique<TFakeContext>();
  c->CreateContext(nullptr);
  return c;
}

class ContextTest : public ::testing::Test {
protected:
  void SetUp() override { Calls().clear(); }
};

TEST_F(ContextTest, ActivationNestsOnTheSameContext) {
  auto a = MakeCreated();
  a->Activate();
  a->Activate();
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_EQ(CurrentGL(), a->GL());
  a->Deactivate();
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_EQ(a->Deactivations, 0);
  a->Deactivate();
  EXPECT_EQ(CurrentGLContext(), nullptr);
  EXPECT_EQ(a->Activations, 1);
  EXPECT_EQ(a->Deactivations, 1);
  // Without a context every GL call ends silently.
  EXPECT_THROW(CurrentGL()->Enable(GL_BLEND), EAbort);
  // An extra deactivation is a broken contract.
  EXPECT_THROW(a->Deactivate(), EAssertionFailed);
}

TEST_F(ContextTest, WritingActiveFalseUndoesEveryActivation) {
  auto a = MakeCreated();
  a->Activate();
  a->Activate();
  a->Activate();
  EXPECT_THROW(a->SetDepthBits(24), EGLContext);
  a->SetActive(false);
  EXPECT_EQ(a->ActivationCount(), 0);
  EXPECT_EQ(a->Deactivations, 1);
  a->SetDepthBits(24);
  EXPECT_EQ(a->DepthBits(), 24);
}

TEST_F(ContextTest, ActivationRules) {
  auto a = MakeCreated();
  auto b = MakeCreated();
  TFakeContext uncreated;
  EXPECT_THROW(uncreated.Activate(), EGLContext);
  a->Activate();
  b->Activate();  // first activation of another context makes it current
  EXPECT_EQ(CurrentGLContext(), b.get());
  EXPECT_THROW(a->Activate(), EAssertionFailed);  // nested activation of a context that is not current
  b->Deactivate();
  EXPECT_THROW(b->CreateContext(nullptr), EGLContext);
}

// A context the platform could not make current is not drawn with.
TEST_F(ContextTest, FailedActivationIsReportedAndLeavesNothingCurrent) {
  auto a = MakeCreated();
  a->FailActivation = true;
  try {
    a->Activate();
    FAIL() << "activation succeeded";
  } catch (const EGLContext& e) {
    EXPECT_NE(Pos(u"Context activation failed", e.Message()), 0);
  }
  EXPECT_FALSE(a->Active());
  EXPECT_EQ(CurrentGLContext(), nullptr);
  a->FailActivation = false;
  a->Activate();
  EXPECT_TRUE(a->Active());
  a->Deactivate();
}

TEST_F(ContextTest, HandlesBorrowNamesInsideASharingGroup) {
  auto a = MakeCreated();
  auto b = MakeCreated();
  b->ShareLists(a.get());
  EXPECT_EQ(a->SharedContexts().size(), 2u);
  EXPECT_EQ(a->FindCompatibleContext(), b.get());

  TGLListHandle list;
  TGLVirtualHandle virt;
  Cardinal virtualNames = 100;
  virt.OnAllocate = [&](TGLContextHandle*, Cardinal& h) { h = virtualNames++; };
  a->Activate();
  Cardinal name = list.AllocateHandle();
  EXPECT_NE(name, 0u);
  EXPECT_EQ(virt.AllocateHandle(), 100u);
  EXPECT_TRUE(list.IsDataNeedUpdate());
  list.NotifyDataUpdated();
  EXPECT_FALSE(list.IsDataNeedUpdate());
  a->Deactivate();

  Calls().clear();
  b->Activate();
  EXPECT_EQ(list.AllocateHandle(), name);  // borrowed, no new list made
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  EXPECT_TRUE(list.IsShared());
  EXPECT_EQ(virt.AllocateHandle(), 101u);  // a virtual handle never borrows
  b->Deactivate();

  list.DestroyHandle();
  EXPECT_EQ(list.RecordCount(), 1);
  a->Activate();
  EXPECT_EQ(list.Handle(), 0u);
  a->Deactivate();
}

TEST_F(ContextTest, AllocationWithoutContextGivesNoName) {
  TGLListHandle list;
  EXPECT_EQ(list.AllocateHandle(), 0u);
  EXPECT_THROW(list.CreateAndAllocate(true), EGLContext);
}

TEST_F(ContextTest, ListHandleWithoutNameRefusesToRecord) {
  auto a = MakeCreated();
  a->Activate();
  TGLListHandle list;
  EXPECT_THROW(list.NewList(GL_COMPILE), EGLContext);
  EXPECT_FALSE(a->GLStates()->InsideList());
  list.AllocateHandle();
  Calls().clear();
  list.NewList(GL_COMPILE);
  list.EndList();
  list.CallList();
  EXPECT_EQ(Calls().back(), "CallList(0x" + std::to_string(list.Handle()) + ")");
  a->Deactivate();
}

TEST_F(ContextTest, DestroyingAnotherContextKeepsTheCurrentOne) {
  auto a = MakeCreated();
  auto b = MakeCreated();
  TGLListHandle list;
  b->Activate();
  list.AllocateHandle();
  b->Deactivate();
  a->Activate();
  Calls().clear();
  b->DestroyContext();
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_FALSE(b->IsValid());
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back().rfind("DeleteLists", 0), 0u);  // the list of b deleted
  a->Deactivate();
}

// A nested activation of the current context survives the destruction of
// another context and of a handle's names.
TEST_F(ContextTest, NestedActivationSurvivesDestroyingOthers) {
  auto a = MakeCreated();
  auto b = MakeCreated();
  TGLListHandle list;
  b->Activate();
  list.AllocateHandle();
  b->Deactivate();
  a->Activate();
  a->Activate();
  list.DestroyHandle();
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_EQ(a->ActivationCount(), 2);
  b->DestroyContext();
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_EQ(a->ActivationCount(), 2);
  a->SetActive(false);
}

// A context that can no longer be made current is still freed, and the
// context that was current keeps every activation it had.
TEST_F(ContextTest, DestroyingAContextThatCannotActivateKeepsTheCurrentOne) {
  auto a = MakeCreated();
  auto b = MakeCreated();
  TGLListHandle list;
  b->Activate();
  list.AllocateHandle();
  b->Deactivate();
  EXPECT_EQ(b->OwnedHandlesCount(), 1);
  a->Activate();
  a->Activate();
  b->FailActivation = true;
  Calls().clear();
  EXPECT_THROW(b->DestroyContext(), EGLContext);
  EXPECT_FALSE(b->IsValid());  // the OS context is freed all the same
  EXPECT_EQ(b->OwnedHandlesCount(), 0);
  EXPECT_FALSE(list.IsAllocatedForContext(b.get()));
  for (const std::string& c : Calls()) EXPECT_NE(c.rfind("DeleteLists", 0), 0u) << "no GL call without b current";
  EXPECT_EQ(CurrentGLContext(), a.get());
  EXPECT_EQ(CurrentGL(), a->GL());
  EXPECT_EQ(a->ActivationCount(), 2);
  a->SetActive(false);
  // The freed context can be made again and used.
  b->FailActivation = false;
  b->CreateContext(nullptr);
  b->Activate();
  EXPECT_EQ(list.Handle(), 0u);
  b->Deactivate();
}

TEST_F(ContextTest, LastDestroyedContextFiresNotificationsNewestFirst) {
  TGLContextManager m;
  std::vector<int> order;
  TObject first, second, stray;
  m.ContextCreatedBy(nullptr);
  m.ContextCreatedBy(nullptr);
  m.LastContextDestroyNotification(&first, [&](TObject* s) { order.push_back(s == &first ? 1 : -1); });
  m.LastContextDestroyNotification(&second, [&](TObject* s) {
    order.push_back(s == &second ? 2 : -2);
    m.RemoveNotification(&first);  // still registered: the entry is taken off before its event runs
    m.LastContextDestroyNotification(&first, [&](TObject*) { order.push_back(1); });
  });
  EXPECT_THROW(m.RemoveNotification(&stray), EGLContext);
  m.DestroyingContextBy(nullptr);
  EXPECT_TRUE(order.empty());  // one context is left
  m.DestroyingContextBy(nullptr);
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(ContextTest, RegistrationIsChecked) {
  TGLContextManager* m = GLContextManager();
  auto a = MakeCreated();
  EXPECT_THROW(m->RegisterContext(a.get()), EGLContext);
  Integer n = m->ContextCount();
  a.reset();
  EXPECT_EQ(m->ContextCount(), n - 1);
}

}  // namespace
