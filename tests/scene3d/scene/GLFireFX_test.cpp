// The fire manager's simulation driven tick by tick, its effect item's
// streaming, and the glows it draws on a recording GL.
#include <gtest/gtest.h>

#include <cmath>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLCadencer.h"
#include "scene3d/scene/GLFireFX.h"
#include "scene3d/scene/GLStageObjects.h"

namespace {

class TCountingObject : public TGLStageObject {
  KESTRANE_CLASS(TCountingObject, TGLStageObject)
public:
  using TGLStageObject::TGLStageObject;
  // Counts the notice first and then hands it on, so the object behaves as it would without the
  // counter.
  void NotifyChange(TObject* Sender) override {
    ++Notices;
    TGLStageObject::NotifyChange(Sender);
  }
  int Notices = 0;
};

struct FireFixture : ::testing::Test {
  void SetUp() override {
    owner = CreateObject<TComponent>(nullptr);
    mgr = CreateObject<TGLFireFXManager>(owner);
    // A stored effect finds its manager by this name, so the streaming test depends on it.
    mgr->SetName(u"Fire1");
    obj = CreateObject<TCountingObject>(owner);
    fx = static_cast<TGLBFireFX*>(obj->AddNewEffect(XCollectionItemClassOf<TGLBFireFX>()));
    fx->SetManager(mgr);
  }
  void TearDown() override { FreeObject(owner); }
  // The new time is passed as 0 throughout; these tests steer the simulation by the delta alone.
  void Tick(Double dt) { mgr->DoProgress({dt, 0}); }
  TComponent* owner;
  TGLFireFXManager* mgr;
  TCountingObject* obj;
  TGLBFireFX* fx;
};

TEST_F(FireFixture, Defaults) {
  EXPECT_EQ(mgr->MaxParticles(), 256);
  EXPECT_EQ(mgr->ParticleLife(), 3);
  EXPECT_EQ(mgr->ParticleCount(), 0);
  EXPECT_TRUE(mgr->UseInterval());
  EXPECT_TRUE(mgr->NoZWrite());
  EXPECT_FLOAT_EQ(mgr->ParticleInterval(), 0.1f);
  EXPECT_FLOAT_EQ(mgr->FireEvaporation(), 0.86f);
  EXPECT_TRUE(Vec4fEquals(mgr->FireDir()->AsVector(), TVector4f{0, 0.5f, 0, 0}));
  EXPECT_TRUE(Vec4fEquals(mgr->InitialDir()->AsVector(), TVector4f{0, 1, 0, 0}));
  EXPECT_TRUE(Vec4fEquals(mgr->InnerColor()->Color(), ColorVecYellow));
  EXPECT_TRUE(Vec4fEquals(mgr->OuterColor()->Color(), ColorVecOrange));
  EXPECT_EQ(fx->ItemClass()->FriendlyName, u"FireFX");
  EXPECT_EQ(FindXCollectionItemClass(u"TGLBFireFX"), XCollectionItemClassOf<TGLBFireFX>());
  // The one client is the effect that SetUp tied to the manager.
  EXPECT_EQ(mgr->ClientCount(), 1);
}

TEST_F(FireFixture, WithAnIntervalOneParticleComesOnEverySecondTick) {
  std::vector<Integer> counts;
  for (int i = 0; i < 6; ++i) {
    // Each tick adds 0.05 / 0.1 = 0.5. The second tick reaches just 1, which is not enough; the
    // third has 1.5, makes a particle and keeps 0.5, so the next one comes on the fifth tick.
    Tick(0.05);
    counts.push_back(mgr->ParticleCount());
  }
  // The accumulator must exceed 1 before a particle comes.
  EXPECT_EQ(counts, (std::vector<Integer>{0, 0, 1, 1, 2, 2}));
  // The object is told on each of the six ticks, also on those that make no particle.
  EXPECT_EQ(obj->Notices, 6);
  const TFireParticle& p = mgr->Particles()[0];
  EXPECT_TRUE(Vec4fEquals(p.Speed, TVector4f{0, 1, 0, 0}) || p.Speed.Y > 1);  // aged by one tick since
  EXPECT_GE(p.LifeLength, 1.5f);
  EXPECT_LE(p.LifeLength, 3.0f);
  EXPECT_EQ(p.Alpha, 1.0f);
  // Inside the emission cube around the origin (radius 1, rotated about Y).
  EXPECT_LE(std::fabs(p.Position.Y - 0.05f * p.Speed.Y), 1.0f + 1e-5f);
  // The root of 2 is the distance from the axis to a corner of the cube's ground square, which a
  // turn about Y keeps. The extra 0.05 leaves room for drift.
  EXPECT_LE(std::hypot(p.Position.X, p.Position.Z), std::sqrt(2.0f) + 0.05f);
}

TEST_F(FireFixture, WithoutAnIntervalTheFirstTickFillsThePool) {
  mgr->SetUseInterval(false);
  mgr->SetMaxParticles(40);
  // The length of the tick does not matter here: even 0.01 s brings all 40 particles at once.
  Tick(0.01);
  EXPECT_EQ(mgr->ParticleCount(), 40);
  // Lowering the pool size drops the excess.
  mgr->SetMaxParticles(10);
  EXPECT_EQ(mgr->ParticleCount(), 10);
  // A new inner colour empties the pool.
  TGLColor red;
  red.SetColorVector({1, 0, 0, 1});
  mgr->SetInnerColor(&red);
  EXPECT_EQ(mgr->ParticleCount(), 0);
  EXPECT_TRUE(Vec4fEquals(mgr->InnerColor()->Color(), TVector4f{1, 0, 0, 1}));
}

TEST_F(FireFixture, ParticlesAgeMoveAndDie) {
  mgr->SetUseInterval(false);
  mgr->SetMaxParticles(1);
  Tick(0.01);
  ASSERT_EQ(mgr->ParticleCount(), 1);
  // A reference into the manager's own pool, so the values written below are the ones the next
  // tick works on.
  TFireParticle& p = mgr->Particles()[0];
  p.Position = {0, 0, 0, 1};
  p.Speed = {0, 1, 0, 0};
  p.TimeToLive = 1;
  // A disabled manager makes no new particles but goes on moving the ones it has, which keeps the
  // pool to this one particle.
  mgr->SetDisabled(true);
  Tick(0.5);
  // Speed takes the fire direction first, then moves the particle.
  EXPECT_NEAR(p.Speed.Y, 1.25f, 1e-6);
  EXPECT_NEAR(p.Position.Y, 0.625f, 1e-6);
  EXPECT_NEAR(p.TimeToLive, 0.5f, 1e-6);
  mgr->SetFireBurst(-1);  // time runs twice as fast
  // At double speed 0.25 s count as 0.5, which uses up the 0.5 left. A particle with exactly 0
  // left is already removed.
  Tick(0.25);
  EXPECT_EQ(mgr->ParticleCount(), 0);
}

TEST_F(FireFixture, PausedOrWithoutIntervalNothingMovesButClientsRedraw) {
  mgr->SetUseInterval(false);
  mgr->SetPaused(true);
  Tick(1);
  EXPECT_EQ(mgr->ParticleCount(), 0);
  EXPECT_EQ(obj->Notices, 1);
  mgr->SetPaused(false);
  // An interval of 0 stops the making of particles even when the interval is otherwise not used.
  mgr->SetParticleInterval(0);
  Tick(1);
  EXPECT_EQ(mgr->ParticleCount(), 0);
  EXPECT_EQ(obj->Notices, 2);
}

TEST_F(FireFixture, ExplosionsAddBurstsUpToThePoolSize) {
  mgr->SetMaxParticles(30);
  // The burst asks for speeds from 1 to 2, a life factor of 2 and 10 particles. The factor
  // stretches the usual life of 1.5 to 3 into the 3 to 6 checked below.
  mgr->IsotropicExplosion(1, 2, 2, 10);
  ASSERT_EQ(mgr->ParticleCount(), 10);
  for (Integer i = 0; i < 10; ++i) {
    const TFireParticle& p = mgr->Particles()[i];
    const Single speed = Vec4fLength3(p.Speed);
    EXPECT_GE(speed, 1 - 1e-5f);
    EXPECT_LE(speed, 2 + 1e-5f);
    EXPECT_GE(p.TimeToLive, 3.0f);
    EXPECT_LE(p.TimeToLive, 6.0f);
  }
  // The ring would add more than the 20 free places, so it stops when the pool holds 30. Its two
  // vectors span the XZ plane.
  mgr->RingExplosion(1, 1, 1, {1, 0, 0}, {0, 0, 1});
  EXPECT_EQ(mgr->ParticleCount(), 30);
  // The first 10 places belong to the isotropic burst, so number 20 surely comes from the ring.
  const TFireParticle& r = mgr->Particles()[20];
  EXPECT_NEAR(r.Speed.Y, 0, 1e-6);  // in the ring's plane
  EXPECT_NEAR(std::hypot(r.Speed.X, r.Speed.Z), 1, 1e-5);
  EXPECT_EQ(r.Speed.W, 1);
}

TEST_F(FireFixture, CadencerTicksDriveTheManager) {
  TGLCadencer* cad = CreateObject<TGLCadencer>(owner);
  cad->SetMode(cmManual);
  mgr->SetCadencer(cad);
  // Setting the cadencer subscribes the manager to it. When the cadencer is freed, the manager
  // drops its reference instead of keeping a dead pointer.
  EXPECT_EQ(cad->SubscriberCount(), 1);
  FreeObject(cad);
  EXPECT_EQ(mgr->Cadencer(), nullptr);
}

TEST_F(FireFixture, EffectFindsItsManagerByNameAfterStreaming) {
  TMemoryStream stream;
  {
    TBinaryWriter w(&stream);
    obj->Effects()->WriteToFiler(&w);
  }
  // A second manager makes sure that the effect goes by the name and does not simply take
  // whichever manager exists.
  TGLFireFXManager* other = CreateObject<TGLFireFXManager>(owner);
  other->SetName(u"Other");
  // Found by name among the managers that exist; an unknown name leaves the
  // effect without manager.
  for (bool known : {true, false}) {
    // The stream keeps the name "Fire1" in both rounds. In the second round the manager no longer
    // bears it, so the search finds nobody.
    mgr->SetName(known ? u"Fire1" : u"Renamed");
    TCountingObject* o2 = CreateObject<TCountingObject>(owner);
    stream.SetPosition(0);
    TBinaryReader r(&stream);
    o2->Effects()->ReadFromFiler(&r);
    ASSERT_EQ(o2->Effects()->Count(), 1);
    auto* fx2 = dynamic_cast<TGLBFireFX*>(o2->Effects()->Items(0));
    ASSERT_NE(fx2, nullptr);
    // Reading does not yet look for the manager; the link is made in Loaded, and before that call
    // it is null.
    EXPECT_EQ(fx2->Manager(), nullptr);
    o2->Effects()->Loaded();
    EXPECT_EQ(fx2->Manager(), known ? mgr : nullptr);
  }
  // A version above 1 is refused.
  TMemoryStream bad;
  {
    TBinaryWriter w(&bad);
    // The version is the first number the effect reads, so a single 2 is enough to make it refuse.
    w.WriteInteger(2);
  }
  bad.SetPosition(0);
  TBinaryReader r(&bad);
  EXPECT_THROW(fx->ReadFromFiler(&r), EAssertionFailed);
}

TEST_F(FireFixture, FreeingTheManagerClearsItsEffects) {
  // The effect outlives its manager here, so the manager must clear the pointer in each effect it
  // serves.
  FreeObject(mgr);
  EXPECT_EQ(fx->Manager(), nullptr);
  mgr = nullptr;
}

// ---- Drawing -------------------------------------------------------------

std::vector<std::vector<float>>& Fans() {
  static std::vector<std::vector<float>> f;
  return f;
}
// GL keeps the current colour between calls, so the last alpha sent is held here until a vertex
// uses it.
float gAlpha = 0;
void GLAPIENTRY RecBegin(GLenum m) {
  // Only a fan opens a new record; other kinds of primitives are not told apart.
  if (m == GL_TRIANGLE_FAN) Fans().push_back({});
}
void GLAPIENTRY RecEnd() {}
void GLAPIENTRY RecColor4f(GLfloat, GLfloat, GLfloat, GLfloat a) { gAlpha = a; }
void GLAPIENTRY RecVertex3f(GLfloat x, GLfloat y, GLfloat z) {
  // The alpha is taken once, at the centre, before the rim colours follow. It tells the tests
  // which particle the fan belongs to.
  if (Fans().back().empty()) Fans().back().push_back(gAlpha);
  Fans().back().push_back(x);
}
void GLAPIENTRY RecUseProgram(GLuint) {}

struct FireDrawFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    gl().Begin_ = RecBegin;
    gl().End_ = RecEnd;
    gl().Color4f = RecColor4f;
    gl().Vertex3f = RecVertex3f;
    gl().UseProgram = RecUseProgram;
    Fans().clear();
    owner = CreateObject<TComponent>(nullptr);
    mgr = CreateObject<TGLFireFXManager>(owner);
    obj = CreateObject<TGLStageObject>(owner);
    fx = static_cast<TGLBFireFX*>(obj->AddNewEffect(XCollectionItemClassOf<TGLBFireFX>()));
    fx->SetManager(mgr);
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    // The direction of view decides the drawing order of the glows, so it is fixed here for every
    // drawing test.
    rci.cameraDirection = {0, 0, -1, 0};
  }
  void TearDown() override {
    FreeObject(owner);
    fakegl::FakeGLTest::TearDown();
  }
  void Put(Integer count) {
    mgr->SetUseInterval(false);
    mgr->SetMaxParticles(count);
    // Without an interval one tiny tick fills the pool to count; the random values it brings are
    // then overwritten with known ones.
    mgr->DoProgress({0.001, 0});
    for (Integer i = 0; i < count; ++i) {
      TFireParticle& p = mgr->Particles()[i];
      p.Position = {0, 0, Single(i), 1};  // particle i at z = i
      p.Alpha = 1;
      p.LifeLength = 1;
      // With a life length of 1 the share of life left is 0.1, 0.2, 0.3 and so on, and it
      // reappears as the alpha of the glow, so each glow can be recognised.
      p.TimeToLive = 0.1f * (i + 1);
    }
  }
  TComponent* owner;
  TGLFireFXManager* mgr;
  TGLStageObject* obj;
  TGLBFireFX* fx;
  TRenderContextInfo rci;
};

TEST_F(FireDrawFixture, GlowsAreDrawnFarthestFirst) {
  Put(4);
  fx->Render(rci);
  // The four fans are indexed below, so the test stops here if one is missing.
  ASSERT_EQ(Fans().size(), 4u);
  // Seen along -Z the particle at z = 0 is the farthest; its alpha is 0.1.
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(Fans()[i][0], expected[i], 1e-6) << i;
    EXPECT_EQ(Fans()[i].size(), 1u + 8u);  // centre and seven rim vertices
  }
  // The glows are added to the picture behind them and leave the depth buffer as it is, which is
  // the manager's default.
  EXPECT_EQ(ctx->GLStates()->BlendDstRGB(), bfOne);
  EXPECT_FALSE(ctx->GLStates()->DepthWriteMask());
  // Each matrix pushed while drawing has been popped again; a leftover would shift whatever is
  // drawn next.
  EXPECT_EQ(rci.PipelineTransformation->StackPos(), 0);
}

TEST_F(FireDrawFixture, OneParticleOrNoManagerDrawNothing) {
  // A single particle is not enough for anything to be drawn.
  Put(1);
  fx->Render(rci);
  EXPECT_TRUE(Fans().empty());
  Put(3);
  fx->SetManager(nullptr);
  fx->Render(rci);
  EXPECT_TRUE(Fans().empty());
}

}  // namespace
