// The cadencer driven by a clock the test sets, in manual mode unless a
// test is about the other modes.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Forms.h"
#include "scene3d/scene/GLCadencer.h"

namespace {

// Time the cadencer sees, in seconds. Tests move it by hand, so that each elapsed time is known
// exactly; it starts away from 0 to show that cadencer time counts from its own origin.
Double gNow = 1000;

class TTicks : public TGLCadenceAbleComponent {
  KESTRANE_CLASS(TTicks, TGLCadenceAbleComponent)
public:
  using TGLCadenceAbleComponent::TGLCadenceAbleComponent;
  void DoProgress(const TProgressTimes& t) override {
    // The tick is noted before the hook runs, so a subscriber that leaves from inside its hook
    // still has that tick counted.
    Ticks.push_back(t);
    if (OnTick) OnTick();
  }
  std::vector<TProgressTimes> Ticks;
  // Runs inside the tick when a test sets it; it is empty otherwise and then skipped.
  std::function<void()> OnTick;
};

struct CadencerFixture : ::testing::Test {
  void SetUp() override {
    gNow = 1000;
    // The clock is replaced before the cadencer is created, so that its time starts at gNow and
    // not at the real clock.
    SetCadencerClock([](TGLCadencerTimeReference) { return gNow; });
    owner = CreateObject<TComponent>(nullptr);
    cad = CreateObject<TGLCadencer>(owner);
    cad->SetMode(cmManual);
    ticks = CreateObject<TTicks>(owner);
    cad->Subscribe(ticks);
  }
  void TearDown() override {
    // The owner frees the cadencer and the subscribers with it. Only then is the test clock taken
    // away, so they live on one clock from start to end.
    FreeObject(owner);
    SetCadencerClock(nullptr);
  }
  TComponent* owner;
  TGLCadencer* cad;
  TTicks* ticks;
};

TEST_F(CadencerFixture, NewCadencerDefaults) {
  TGLCadencer* c = CreateObject<TGLCadencer>(owner);
  EXPECT_EQ(c->Mode(), cmASAP);
  EXPECT_TRUE(c->Enabled());
  EXPECT_EQ(c->TimeReference(), cmPerformanceCounter);
  EXPECT_EQ(c->TimeMultiplier(), 1);
  EXPECT_EQ(c->SleepLength(), -1);
  EXPECT_EQ(c->GetCurrentTime(), 0);
  // Without a scene an ASAP cadencer is not registered and never ticks.
  EXPECT_FALSE(GLCadencerASAPActive());
  // The subscriber now listens to a second cadencer as well. Even with a full second passed, a
  // direct call to Progress brings no tick, since this one is in ASAP mode without a scene.
  c->Subscribe(ticks);
  gNow += 1;
  c->Progress();
  EXPECT_TRUE(ticks->Ticks.empty());
}

TEST_F(CadencerFixture, OneTickPerCallWithTheElapsedTime) {
  std::vector<std::pair<Double, Double>> total, each;
  cad->OnTotalProgress = [&](TObject*, Double d, Double t) { total.push_back({d, t}); };
  cad->OnProgress = [&](TObject*, Double d, Double t) { each.push_back({d, t}); };
  // The first call sees 0.25 s and the second 0.5 s, so the new times are 0.25 and 0.75: each tick
  // gets the time since the tick before it and the sum so far.
  gNow += 0.25;
  cad->Progress();
  gNow += 0.5;
  cad->Progress();
  ASSERT_EQ(ticks->Ticks.size(), 2u);
  EXPECT_DOUBLE_EQ(ticks->Ticks[0].deltaTime, 0.25);
  EXPECT_DOUBLE_EQ(ticks->Ticks[0].newTime, 0.25);
  EXPECT_DOUBLE_EQ(ticks->Ticks[1].deltaTime, 0.5);
  EXPECT_DOUBLE_EQ(ticks->Ticks[1].newTime, 0.75);
  ASSERT_EQ(total.size(), 2u);
  // The total event gets the time before the steps.
  EXPECT_DOUBLE_EQ(total[1].first, 0.5);
  EXPECT_DOUBLE_EQ(total[1].second, 0.25);
  // The event of the single step, unlike the total event, gets the time after the step: 0.25 + 0.5
  // = 0.75.
  EXPECT_DOUBLE_EQ(each[1].second, 0.75);
}

TEST_F(CadencerFixture, MinDeltaTimeWaitsForEnoughTime) {
  cad->SetMinDeltaTime(0.1);
  // After three calls 0.09 s have gathered, still below 0.1, so nothing ticks. The fourth call
  // reaches 0.12, and the tick gets all of it, so the calls that were held back lose no time.
  for (int i = 0; i < 4; ++i) {
    gNow += 0.03;
    cad->Progress();
    EXPECT_EQ(ticks->Ticks.size(), i < 3 ? 0u : 1u) << i;
  }
  EXPECT_NEAR(ticks->Ticks[0].deltaTime, 0.12, 1e-9);
}

TEST_F(CadencerFixture, FixedStepsCarryTheRemainderOver) {
  cad->SetFixedDeltaTime(0.01);
  std::vector<Double> totals;
  cad->OnTotalProgress = [&](TObject*, Double d, Double) { totals.push_back(d); };
  // 0.035 holds three steps of 0.01. LastTime stops at 0.03, the end of the last full step, which
  // leaves 0.005 for the next call.
  gNow += 0.035;
  cad->Progress();
  ASSERT_EQ(ticks->Ticks.size(), 3u);
  for (auto& t : ticks->Ticks) EXPECT_NEAR(t.deltaTime, 0.01, 1e-12);
  EXPECT_NEAR(cad->LastTime(), 0.03, 1e-9);
  gNow += 0.006;  // 0.005 carried over plus this: one more step
  cad->Progress();
  EXPECT_EQ(ticks->Ticks.size(), 4u);
  EXPECT_NEAR(cad->LastTime(), 0.04, 1e-9);
  // The step before left about 0.001, so only 0.002 are waiting now.
  gNow += 0.001;  // below one step: no tick at all
  cad->Progress();
  EXPECT_EQ(ticks->Ticks.size(), 4u);
  // Two calls made steps and the third made none, so the total event also stays silent when no
  // step is due.
  EXPECT_EQ(totals.size(), 2u);
}

TEST_F(CadencerFixture, MaxDeltaTimeDropsTheExcessForGood) {
  cad->SetMaxDeltaTime(0.1);
  // Two seconds pass but the tick may cover only 0.1, and the other 1.9 are dropped. The next tick
  // therefore gets its own 0.05 and a new time of 0.15, not 2.05.
  gNow += 2;
  cad->Progress();
  ASSERT_EQ(ticks->Ticks.size(), 1u);
  EXPECT_NEAR(ticks->Ticks[0].deltaTime, 0.1, 1e-9);
  gNow += 0.05;
  cad->Progress();
  ASSERT_EQ(ticks->Ticks.size(), 2u);
  EXPECT_NEAR(ticks->Ticks[1].deltaTime, 0.05, 1e-9);
  EXPECT_NEAR(ticks->Ticks[1].newTime, 0.15, 1e-9);
}

TEST_F(CadencerFixture, MultiplierZeroPausesAndLaterResumesWithoutAJump) {
  gNow += 10;
  EXPECT_DOUBLE_EQ(cad->GetCurrentTime(), 10);
  // A multiplier of 0 also switches the cadencer off, which freezes its time at 10; the 5 seconds
  // that follow do not count.
  cad->SetTimeMultiplier(0);
  EXPECT_FALSE(cad->Enabled());
  gNow += 5;
  cad->Progress();
  EXPECT_TRUE(ticks->Ticks.empty());
  // A multiplier other than 0 switches it on again. The time reached is kept at each change and
  // only later seconds are scaled: 10 + 1 x 2 = 12, then 12 + 1 x 1 = 13.
  cad->SetTimeMultiplier(2);
  EXPECT_TRUE(cad->Enabled());
  EXPECT_NEAR(cad->GetCurrentTime(), 10, 1e-9);
  gNow += 1;
  EXPECT_NEAR(cad->GetCurrentTime(), 12, 1e-9);
  cad->SetTimeMultiplier(1);
  gNow += 1;
  EXPECT_NEAR(cad->GetCurrentTime(), 13, 1e-9);
}

TEST_F(CadencerFixture, DisablingFreezesTheClock) {
  gNow += 1;
  cad->SetEnabled(false);
  gNow += 100;
  cad->SetEnabled(true);
  gNow += 0.5;
  // One second before the pause and half a second after it make 1.5; the 100 seconds in between
  // are left out.
  EXPECT_NEAR(cad->GetCurrentTime(), 1.5, 1e-9);
  cad->Reset();
  EXPECT_NEAR(cad->GetCurrentTime(), 0, 1e-9);
  EXPECT_EQ(cad->LastTime(), 0);
}

TEST_F(CadencerFixture, SettingTheCurrentTimeMovesTheClock) {
  gNow += 2;
  cad->Progress();
  // LastTime moves along with the current time. If it stayed at 2, the next tick would cover the
  // jump as well and get a delta of 9 instead of 1.
  cad->SetCurrentTime(10);
  EXPECT_DOUBLE_EQ(cad->CurrentTime(), 10);
  EXPECT_DOUBLE_EQ(cad->LastTime(), 10);
  gNow += 1;
  cad->Progress();
  ASSERT_EQ(ticks->Ticks.size(), 2u);
  EXPECT_NEAR(ticks->Ticks[1].deltaTime, 1, 1e-9);
  EXPECT_NEAR(ticks->Ticks[1].newTime, 11, 1e-9);
}

TEST_F(CadencerFixture, SubscribersMayLeaveDuringATickAndAreForgottenWhenFreed) {
  TTicks* second = CreateObject<TTicks>(owner);
  cad->Subscribe(second);
  // Subscribing again changes nothing: the count is 2, one for each of the two components.
  cad->Subscribe(second);
  EXPECT_EQ(cad->SubscriberCount(), 2);
  // The list shrinks while Progress is going through it; both subscribers must still get this
  // tick.
  second->OnTick = [&] { cad->UnSubscribe(second); };
  gNow += 1;
  cad->Progress();
  EXPECT_EQ(ticks->Ticks.size(), 1u);
  EXPECT_EQ(second->Ticks.size(), 1u);
  EXPECT_EQ(cad->SubscriberCount(), 1);
  // A freed subscriber takes itself off the list, so the next Progress does not reach a dead
  // object.
  FreeObject(ticks);
  EXPECT_EQ(cad->SubscriberCount(), 0);
  gNow += 1;
  cad->Progress();  // nobody left to tell
}

TEST_F(CadencerFixture, FreeingWhileProgressingFailsAndProgressDoesNotNest) {
  int nested = 0;
  ticks->OnTick = [&] {
    EXPECT_TRUE(cad->IsBusy());
    // Freeing the cadencer inside its own tick would pull it away under the running Progress, so
    // it refuses with an assertion.
    EXPECT_THROW(FreeObject(cad), EAssertionFailed);
    ++nested;
  };
  gNow += 1;
  cad->Progress();
  // The count proves that the hook ran; without it the checks inside the hook could be skipped
  // unnoticed.
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(cad->IsBusy());
}

TEST_F(CadencerFixture, IdleModeTakesTheApplicationsIdleEventAndManualGivesItBack) {
  // The handlers below are set on the global Application, so the test stops here if there is none.
  ASSERT_NE(Application, nullptr);
  // Registration needs a scene; without one the idle event stays untouched.
  cad->SetMode(cmApplicationIdle);
  EXPECT_FALSE(bool(Application->OnIdle));
  Application->OnIdle = [](TObject*, bool&) {};
  cad->SetMode(cmManual);  // leaving idle mode clears the event, whoever set it
  EXPECT_FALSE(bool(Application->OnIdle));
}

}  // namespace

#include "scene3d/scene/GLStage.h"

namespace {

TEST_F(CadencerFixture, SceneGetsEveryStepButNoTickStartsInsideIt) {
  TGLStage* scene = CreateObject<TGLStage>(owner);
  cad->SetScene(scene);
  std::vector<std::pair<Double, Double>> seen;
  scene->OnProgress = [&](TObject*, Double d, Double t) {
    seen.push_back({d, t});
    // The handler adds 5 seconds inside each of the two steps. They do not lengthen the running
    // call: one second at 0.5 per step gives two steps, with new times 0.5 and 1.0.
    gNow += 5;
    cad->Progress();  // ignored: the scene is inside its tick
  };
  cad->SetFixedDeltaTime(0.5);
  gNow += 1;
  cad->Progress();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[0].second, 0.5);
  EXPECT_DOUBLE_EQ(seen[1].second, 1.0);
  EXPECT_EQ(ticks->Ticks.size(), 2u);
  FreeObject(scene);
  // Freeing the scene clears the cadencer's reference to it, so no dangling pointer stays behind.
  EXPECT_EQ(cad->Scene(), nullptr);
}

TEST_F(CadencerFixture, ASAPModeTicksOncePerPassOfTheMessageLoop) {
  TGLStage* scene = CreateObject<TGLStage>(owner);
  cad->SetScene(scene);
  // The scene is set before the mode, because registration for ASAP ticks needs one.
  cad->SetMode(cmASAP);
  EXPECT_TRUE(GLCadencerASAPActive());
  for (int i = 0; i < 5; ++i) {
    gNow += 0.01;
    Application->ProcessMessages();
  }
  const size_t ticked = ticks->Ticks.size();
  // Only one tick is demanded for five passes, so the test does not depend on how many passes the
  // loop needs before a tick arrives.
  EXPECT_GE(ticked, 1u);
  // Disabled: the cadencer leaves the stream, which stops with it.
  cad->SetEnabled(false);
  // A few passes let whatever is still waiting in the message loop run out before the state is
  // checked.
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_FALSE(GLCadencerASAPActive());
  gNow += 1;
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(ticks->Ticks.size(), ticked);
  // Enabled again, the stream starts again.
  cad->SetEnabled(true);
  EXPECT_TRUE(GLCadencerASAPActive());
  gNow += 1;
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_GT(ticks->Ticks.size(), ticked);
  // Manual mode takes the cadencer out of the ASAP ticking, which is shared by the whole program,
  // before the next test starts.
  cad->SetMode(cmManual);
}

TEST_F(CadencerFixture, IdleModeWithASceneTicksFromTheIdleEvent) {
  TGLStage* scene = CreateObject<TGLStage>(owner);
  cad->SetScene(scene);
  cad->SetMode(cmApplicationIdle);
  ASSERT_TRUE(bool(Application->OnIdle));
  bool done = true;
  gNow += 0.2;
  // The test plays the message loop and fires the idle event itself. The handler sets done to
  // false, which asks for further idle events, so that ticking goes on while no messages come.
  Application->OnIdle(Application, done);
  EXPECT_FALSE(done);
  ASSERT_EQ(ticks->Ticks.size(), 1u);
  EXPECT_NEAR(ticks->Ticks[0].deltaTime, 0.2, 1e-9);
  cad->SetMode(cmManual);
  EXPECT_FALSE(bool(Application->OnIdle));
}

}  // namespace
