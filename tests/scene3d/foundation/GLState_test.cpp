/*
 * Exercises TGLStateCache against a fake GL that records calls as text, to show when a setter
 * reaches GL and when the cached value makes the call needless. Run clears the log, performs an
 * action and returns what it recorded, so each check sees just its own calls. The fixture supplies
 * the context and its cache, and state set in one step carries over to the next within a test.
 * Display lists, limits and queries follow rules of their own, tested in separate groups.
 */
#include <gtest/gtest.h>

#include <functional>

#include "scene3d/foundation/GLState.h"
#include "tests/scene3d/foundation/FakeGL.h"

using fakegl::Calls;
using Strings = std::vector<std::string>;

namespace {

class StateCacheTest : public fakegl::FakeGLTest {
protected:
  TGLStateCache& cache() { return *ctx->GLStates(); }
  // Runs the action and returns the calls it made.
  Strings Run(const std::function<void()>& f) {
    // Clearing first keeps setup calls and earlier actions out of the result.
    Calls().clear();
    f();
    return Calls();
  }
};

// One change makes one call, the same value again none; for writers of
// every group.
TEST_F(StateCacheTest, ChangeCallsOnceRepeatCallsNothing) {
  struct Case {
    const char* name;
    std::function<void(TGLStateCache&)> set;
    std::string call;
  } cases[] = {
      {"DepthFunc", [](TGLStateCache& c) { c.SetDepthFunc(cfLEqual); }, "DepthFunc(0x203)"},
      {"DepthWriteMask", [](TGLStateCache& c) { c.SetDepthWriteMask(false); }, "DepthMask(0)"},
      {"LineWidth", [](TGLStateCache& c) { c.SetLineWidth(2.5f); }, "LineWidth(2.5)"},
      {"PointSize", [](TGLStateCache& c) { c.SetPointSize(3); }, "PointSize(3)"},
      {"ViewPort", [](TGLStateCache& c) { c.SetViewPort({0, 0, 64, 32}); }, "Viewport(0,0,64,32)"},
      {"CullFaceMode", [](TGLStateCache& c) { c.SetCullFaceMode(cmFront); }, "CullFace(0x404)"},
      {"FrontFace", [](TGLStateCache& c) { c.SetFrontFace(fwClockWise); }, "FrontFace(0x900)"},
      {"PolygonMode", [](TGLStateCache& c) { c.SetPolygonMode(pmLines); }, "PolygonMode(0x408,0x1B01)"},
      {"ColorClearValue", [](TGLStateCache& c) { c.SetColorClearValue({0.5f, 0, 0, 1}); },
       "ClearColor(0.5,0,0,1)"},
      {"LineSmoothHint", [](TGLStateCache& c) { c.SetLineSmoothHint(hintNicest); }, "Hint(0xC52,0x1102)"},
      {"Enable", [](TGLStateCache& c) { c.Enable(stDepthTest); }, "Enable(0xB71)"},
  };
  // The cases share one cache, so each must set a value that differs from the starting state and
  // that no earlier case has set.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Run([&] { k.set(cache()); }), Strings{k.call});
    EXPECT_EQ(Run([&] { k.set(cache()); }), Strings{});
  }
}

// A fresh context dithers and writes colour: switching either off must
// reach GL, not be taken for "no change".
TEST_F(StateCacheTest, StartsFromTheDefaultsOfAFreshContext) {
  EXPECT_TRUE(cache().States().Contains(stDither));
  // If the cache wrongly started with dithering off, this call would be swallowed and GL would go
  // on dithering.
  EXPECT_EQ(Run([&] { cache().Disable(stDither); }), Strings{"Disable(0xBD0)"});
  EXPECT_TRUE(cache().ColorWriting());
  EXPECT_EQ(Run([&] { cache().SetGLColorWriting(false); }), Strings{"ColorMask(0,0,0,0)"});
  EXPECT_EQ(Run([&] { cache().SetGLColorWriting(true); }), Strings{"ColorMask(1,1,1,1)"});
  EXPECT_FLOAT_EQ(cache().LightConstantAtten(0), 1.0f);
}

TEST_F(StateCacheTest, ListRecordingCallsEveryTimeAndPushesTheTouchedGroups) {
  // While a list is being recorded the cache can't skip repeats, because the commands are stored
  // for later and not carried out now. It notes which state groups they touch.
  cache().NewList(5, GL_COMPILE);
  EXPECT_TRUE(cache().InsideList());
  Strings inside = Run([&] {
    cache().Enable(stLighting);
    cache().Enable(stLighting);
  });
  EXPECT_EQ(inside, (Strings{"Enable(0xB50)", "Enable(0xB50)"}));
  cache().EndList();
  // GL_COMPILE stores the enable without running it, so the cached state must not show lighting as
  // on.
  EXPECT_FALSE(cache().States().Contains(stLighting));
  // The list would change GL behind the cache's back. Saving the touched group before the call and
  // restoring it afterwards keeps the two in step.
  EXPECT_EQ(Run([&] { cache().CallList(5); }), (Strings{"PushAttrib(0x2000)", "CallList(0x5)", "PopAttrib()"}));
  // The cache stayed true: a real enable after the list still goes out.
  EXPECT_EQ(Run([&] { cache().Enable(stLighting); }), Strings{"Enable(0xB50)"});
}

TEST_F(StateCacheTest, ListCallsPushExactlyTheirGroups) {
  struct Case {
    const char* name;
    std::function<void(TGLStateCache&)> record;
    std::string push;
  } cases[] = {
      {"nothing", [](TGLStateCache&) {}, ""},
      {"sample coverage", [](TGLStateCache& c) { c.SetSampleCoverage(0.5f, true); }, "PushAttrib(0x20000000)"},
      {"depth and line",
       [](TGLStateCache& c) {
         c.SetDepthFunc(cfAlways);
         c.SetLineWidth(4);
       },
       "PushAttrib(0x104)"},
      {"material colours",
       [](TGLStateCache& c) { c.SetGLMaterialColors(cmFront, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}, 0); },
       "PushAttrib(0x40)"},
  };
  // The log prints list names in hex. These names stay below 10, where the decimal text built by
  // to_string is the same.
  Cardinal list = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    cache().NewList(list, GL_COMPILE);
    k.record(cache());
    cache().EndList();
    Strings call = Run([&] { cache().CallList(list); });
    // A list that touched no group is called bare, so the log holds one entry. Otherwise the push
    // must come first, and the check looks at that entry alone.
    if (k.push.empty())
      EXPECT_EQ(call, Strings{"CallList(0x" + std::to_string(list) + ")"});
    else
      EXPECT_EQ(call.front(), k.push);
    ++list;
  }
}

TEST_F(StateCacheTest, ListNumbersGrowTheTableByDoublingAndZeroIsRefused) {
  // List 300 doesn't fit in 128 or 256 entries, so the table doubles twice to 512. The log shows
  // the same name as 0x12C.
  EXPECT_EQ(cache().ListStatesCapacity(), 128u);
  EXPECT_EQ(Run([&] { cache().CallList(300); }), Strings{"CallList(0x12C)"});
  EXPECT_EQ(cache().ListStatesCapacity(), 512u);
  // Growing the table must leave new entries with no groups recorded, or calling an unrecorded
  // list would push attributes for nothing.
  EXPECT_TRUE(cache().ListStates(300).Empty());
  // Name 0 is what a list handle has without a context: refused, table untouched.
  EXPECT_THROW(cache().NewList(0, GL_COMPILE), EAssertionFailed);
  EXPECT_THROW(cache().CallList(0), EAssertionFailed);
  EXPECT_FALSE(cache().InsideList());
  EXPECT_EQ(cache().ListStatesCapacity(), 512u);
  // GL_COMPILE_AND_EXECUTE would change GL while recording, when the cache holds back its own
  // updates, so it is refused.
  EXPECT_THROW(cache().NewList(1, GL_COMPILE_AND_EXECUTE), EAssertionFailed);
}

TEST_F(StateCacheTest, BlendFunctionsShareTheirCache) {
  // The two-factor call sets the alpha factors as well as the colour ones. The separate call with
  // the same four values then finds nothing to change.
  EXPECT_EQ(Run([&] { cache().SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha); }), Strings{"BlendFunc(0x302,0x303)"});
  EXPECT_EQ(cache().BlendSrcAlpha(), bfSrcAlpha);
  EXPECT_EQ(cache().BlendDstAlpha(), bfOneMinusSrcAlpha);
  EXPECT_EQ(Run([&] { cache().SetBlendFuncSeparate(bfSrcAlpha, bfOneMinusSrcAlpha, bfSrcAlpha, bfOneMinusSrcAlpha); }),
            Strings{});
  // The colour mask has no change test.
  EXPECT_EQ(Run([&] { cache().SetColorMask(cAllColorComponents); }), Strings{"ColorMask(1,1,1,1)"});
}

TEST_F(StateCacheTest, ForwardContextIgnoresLegacyCapabilities) {
  cache().SetForwardContext(true);
  EXPECT_FALSE(cache().FixedFunctionPipeLight());
  // The request is dropped without a GL call, since lighting belongs to the fixed-function
  // pipeline. Blending does not, so it still goes out.
  EXPECT_EQ(Run([&] { cache().Enable(stLighting); }), Strings{});
  EXPECT_EQ(Run([&] { cache().Enable(stBlend); }), Strings{"Enable(0xBE2)"});
}

TEST_F(StateCacheTest, ColorMaterialOffSendsTheCachedMaterialBack) {
  cache().Enable(stColorMaterial);
  Strings calls = Run([&] { cache().Disable(stColorMaterial); });
  // One disable, then four colours and the shininess for each of two faces: 1 + 2 * 5 = 11. The
  // front face fills entries 1 to 5 and the back face starts at 6.
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[0], "Disable(0xB57)");
  EXPECT_EQ(calls[1], "Materialfv(0x404,0x1600,0,1)");
  EXPECT_EQ(calls[5], "Materiali(0x404,0x1601,0)");
  EXPECT_EQ(calls[6], "Materialfv(0x405,0x1600,0,1)");
}

TEST_F(StateCacheTest, MaterialColorsCompareAlphaOnlyForDiffuse) {
  // These match the cached starting material, so a call made below comes from the altered alpha
  // and not from a first-time send.
  const TVector4f black{0, 0, 0, 1}, grey{0.2f, 0.2f, 0.2f, 1}, light{0.8f, 0.8f, 0.8f, 1};
  // Ambient differing only in alpha: not sent. Diffuse differing only in alpha: sent.
  Strings calls = Run([&] { cache().SetGLMaterialColors(cmFront, black, {0.2f, 0.2f, 0.2f, 0.5f}, light, black, 0); });
  EXPECT_EQ(calls, Strings{});
  calls = Run([&] { cache().SetGLMaterialColors(cmFront, black, grey, {0.8f, 0.8f, 0.8f, 0.5f}, black, 0); });
  EXPECT_EQ(calls, Strings{"Materialfv(0x404,0x1201,0.8,0.5)"});
  // After a reset every colour goes out again.
  cache().ResetGLMaterialColors();
  calls = Run([&] { cache().SetGLMaterialColors(cmFront, black, grey, light, black, 0); });
  // The four colours go out again, but the unchanged shininess does not, which is why the count is
  // 4 and not 5.
  EXPECT_EQ(calls.size(), 4u);
  // The material is cached per face, so the caller must name one face at a time.
  EXPECT_THROW(cache().SetGLMaterialColors(cmFrontAndBack, black, grey, light, black, 0), EAssertionFailed);
}

TEST_F(StateCacheTest, LightIndicesAndPackedShaderData) {
  // Enabled in the order 3, 1 on purpose: the index list must come out in ascending order whatever
  // the order of enabling.
  cache().SetLightEnabling(3, true);
  cache().SetLightEnabling(1, true);
  EXPECT_EQ(cache().LightNumber(), 2);
  EXPECT_EQ(cache().GetLightIndicesAsAddress()[0], 1);
  EXPECT_EQ(cache().GetLightIndicesAsAddress()[1], 3);
  // GL light names are consecutive, so light 3 is 0x4000 + 3.
  EXPECT_EQ(Run([&] { cache().SetLightDiffuse(3, {0.25f, 0.5f, 0.75f, 1}); }), Strings{"Lightfv(0x4003,0x1201,0.25)"});
  cache().SetLightDiffuse(1, {0.5f, 0.5f, 0.5f, 1});
  // Below GL 3.0 the enabled lights are packed in front.
  const TShaderLightSourceState* s = cache().GetLightStateAsAddress();
  // Packed slots follow the index list, not the light numbers: slot 0 holds light 1 with 0.5 and
  // slot 1 holds light 3 with 0.25.
  EXPECT_FLOAT_EQ(s->Diffuse[0].X, 0.5f);
  EXPECT_FLOAT_EQ(s->Diffuse[1].X, 0.25f);
}

TEST_F(StateCacheTest, TextureBindingSwitchesUnitsAndBack) {
  EXPECT_EQ(Run([&] { cache().SetTextureBinding(0, ttTexture2D, 7); }), Strings{"BindTexture(0xDE1,0x7)"});
  // Kept to show that a repeated bind, though it makes no GL call, still moves the binding time
  // forward.
  double t1 = cache().TextureBindingTime(0, ttTexture2D);
  EXPECT_EQ(Run([&] { cache().SetTextureBinding(0, ttTexture2D, 7); }), Strings{});
  EXPECT_GT(cache().TextureBindingTime(0, ttTexture2D), t1);
  // Binding acts on the active unit, so the cache switches to unit 2 (0x84C0 + 2), binds, and
  // switches back to unit 0 for code that relies on it.
  EXPECT_EQ(Run([&] { cache().SetTextureBinding(2, ttTexture2D, 9); }),
            (Strings{"ActiveTexture(0x84C2)", "BindTexture(0xDE1,0x9)", "ActiveTexture(0x84C0)"}));
  EXPECT_EQ(cache().ActiveTexture(), 0);
  // ttNoShape has no GL target to bind to, so the request produces no call.
  EXPECT_EQ(Run([&] { cache().SetTextureBinding(2, ttNoShape, 9); }), Strings{});
}

TEST_F(StateCacheTest, LimitsAreQueriedOnlyWhereTheyAreDefined) {
  // The fake now answers integer queries with 8, so a result of 0 below shows that the cache did
  // not ask.
  fakegl::IntegerAnswer() = 8;
  // Without anisotropic filtering nothing is asked.
  EXPECT_EQ(Run([&] { EXPECT_EQ(cache().MaxTextureAnisotropy(), 0u); }), Strings{});
  // The sample limit belongs to GL 3.0 and the framebuffer extensions, not
  // to the old multisample one.
  EXPECT_EQ(Run([&] { EXPECT_EQ(cache().MaxSamples(), 0u); }), Strings{});
  // The earlier 0 must not have been stored as the answer: once GL 3.0 is reported, the same cache
  // asks once and then keeps the 8.
  gl().VERSION_3_0 = true;
  EXPECT_EQ(Run([&] { EXPECT_EQ(cache().MaxSamples(), 8u); }), Strings{"GetIntegerv(0x8D57)"});
  EXPECT_EQ(Run([&] { EXPECT_EQ(cache().MaxSamples(), 8u); }), Strings{});
}

// Begin and end must pair up for a query type. A second begin is refused even with a different
// query object, and so is an end with nothing running.
TEST_F(StateCacheTest, QueriesRunOneAtATimePerType) {
  cache().BeginQuery(qrySamplesPassed, 4);
  EXPECT_THROW(cache().BeginQuery(qrySamplesPassed, 5), EAssertionFailed);
  cache().EndQuery(qrySamplesPassed);
  EXPECT_THROW(cache().EndQuery(qrySamplesPassed), EAssertionFailed);
}

}  // namespace
