// The queue of objects waiting for a context to initialise in.
#include <gtest/gtest.h>

#include <vector>

#include "scene3d/scene/GLInitializableObjectList.h"

namespace {

struct TWaiting : IGLInitializable {
  explicit TWaiting(std::vector<TObject*>* s) : seen(s) {}
  std::vector<TObject*>* seen;
  TGLInitializableObjectList* requeue = nullptr;
  TWaiting* next = nullptr;
  void InitializeObject(TObject* ASender, TRenderContextInfo&) override {
    seen->push_back(ASender);
    if (requeue && next) requeue->Add(next);
  }
};

TEST(InitializableObjects, EachQueuedObjectOnceThenTheQueueIsEmpty) {
  std::vector<TObject*> seen;
  TGLInitializableObjectList list;
  TWaiting a(&seen), b(&seen), late(&seen);
  a.requeue = &list;
  a.next = &late;  // queued while the queue is drained: waits for the next walk
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.Items(1), &b);
  TRenderContextInfo rci;
  TObject sender;
  list.InitializeAll(&sender, rci);
  EXPECT_EQ(seen.size(), 2u);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Items(0), &late);
  list.InitializeAll(&sender, rci);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
