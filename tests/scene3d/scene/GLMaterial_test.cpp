#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "scene3d/scene/GLMaterial.h"
#include "tests/scene3d/foundation/FakeGL.h"

namespace {

// Hooks recorders into the fake GL and points rci at the same state cache that st() reads, so a
// test sees the effect of Apply both as calls and as cached state. The Color4fv recorder keeps
// just the first and fourth components: the default diffuse colour reads "Color4fv(0.8,1)".
class MaterialTest : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    FakeGLTest::SetUp();
    gl().Color4fv = [](const GLfloat* v) { fakegl::Rec("Color4fv", v[0], v[3]); };
    gl().AlphaFunc = [](GLenum f, GLclampf r) { fakegl::Rec("AlphaFunc", f, r); };
    gl().DepthRange = [](GLclampd n, GLclampd f) { fakegl::Rec("DepthRange", n, f); };
    rci.GLStates = ctx->GLStates();
    rci.bufferLighting = true;
    rci.bufferDepthTest = true;
  }
  TGLStateCache& st() { return *ctx->GLStates(); }
  // Looks for the exact text of one call anywhere in the record, so a test that repeats a check
  // has to clear the record first.
  bool Called(const std::string& call) {
    return std::find(fakegl::Calls().begin(), fakegl::Calls().end(), call) != fakegl::Calls().end();
  }
  TRenderContextInfo rci;
};

TEST_F(MaterialTest, DefaultsAndRegistration) {
  TGLMaterial m(nullptr);
  EXPECT_EQ(m.FrontProperties()->Ambient()->Color().X, 0.2f);
  EXPECT_EQ(m.FrontProperties()->Diffuse()->Color().W, 1.0f);
  EXPECT_EQ(m.FrontProperties()->Diffuse()->Color().Y, 0.8f);
  EXPECT_EQ(m.BlendingMode(), bmOpaque);
  EXPECT_TRUE(m.DepthProperties()->DepthTest());
  EXPECT_EQ(m.DepthProperties()->DepthCompareFunction(), cfLEqual);
  EXPECT_EQ(m.DepthProperties()->ZNear(), 0.0f);
  EXPECT_EQ(m.DepthProperties()->ZFar(), 1.0f);
  // The order matters here: asking for Texture() creates it, so HasTexture() must be read once
  // before that and once after.
  EXPECT_FALSE(m.HasTexture());
  EXPECT_NE(m.Texture(), nullptr);
  EXPECT_TRUE(m.HasTexture());
  EXPECT_FALSE(m.HasBackProperties());

  // Scene objects get this class as their material.
  std::unique_ptr<TGLAbstractObjectMaterial> made(CreateObjectMaterial(nullptr));
  EXPECT_NE(dynamic_cast<TGLMaterial*>(made.get()), nullptr);
}

TEST_F(MaterialTest, LightingBlendingAndCulling) {
  TGLMaterial m(nullptr);
  m.SetMaterialOptions({moNoLighting});
  m.Apply(rci);
  EXPECT_FALSE(st().States().Contains(stLighting));
  EXPECT_TRUE(Called("Color4fv(0.8,1)"));
  EXPECT_FALSE(m.UnApply(rci));

  // The option is cleared and the buffer's own lighting is switched off instead. The same plain
  // colour has to come out, and the cleared record ensures that it comes from this Apply.
  m.SetMaterialOptions({});
  rci.bufferLighting = false;
  fakegl::Calls().clear();
  m.Apply(rci);
  EXPECT_TRUE(Called("Color4fv(0.8,1)"));
  rci.bufferLighting = true;
  m.Apply(rci);
  EXPECT_TRUE(st().States().Contains(stLighting));
  EXPECT_EQ(st().MaterialDiffuse(cmFront).X, 0.8f);

  // The mode replaces blending with an alpha test: fragments with alpha of at least 0.5 pass, and
  // stBlend stays off.
  m.SetBlendingMode(bmAlphaTest50);
  m.Apply(rci);
  EXPECT_FALSE(st().States().Contains(stBlend));
  EXPECT_TRUE(st().States().Contains(stAlphaTest));
  EXPECT_EQ(st().AlphaFunc(), cfGEqual);
  EXPECT_EQ(st().AlphaRef(), 0.5f);
  m.SetBlendingMode(bmAdditive);
  m.Apply(rci);
  EXPECT_TRUE(st().States().Contains(stBlend));
  EXPECT_EQ(st().BlendDstRGB(), bfOne);
  EXPECT_TRUE(m.Blended());
  // Custom mode does not count as blended here, although the additive mode just before it did.
  m.SetBlendingMode(bmCustom);
  EXPECT_FALSE(m.Blended());

  TGLMaterial cull(nullptr);
  cull.SetFaceCulling(fcCull);
  cull.Apply(rci);
  EXPECT_FALSE(cull.HasBackProperties());
  EXPECT_TRUE(st().States().Contains(stCullFace));
  // Without culling the back faces can be seen, so Apply needs back properties and creates them.
  // With fcCull it left them uncreated.
  cull.SetFaceCulling(fcNoCull);
  cull.Apply(rci);
  EXPECT_TRUE(cull.HasBackProperties());
  EXPECT_FALSE(st().States().Contains(stCullFace));

  cull.SetPolygonMode(pmLines);
  cull.SetMaterialOptions({moIgnoreFog});
  // The buffer asks for fog, so stFog staying off is the work of moIgnoreFog.
  rci.bufferFog = true;
  cull.Apply(rci);
  EXPECT_EQ(st().PolygonMode(), pmLines);
  EXPECT_FALSE(st().States().Contains(stFog));
}

TEST(MaterialPartsTest, DepthAndBlendingWriters) {
  TGLDepthProperties depth(nullptr);
  // Both depths are held within 0 to 1: 1.5 becomes 1 and -2 becomes 0.
  depth.SetZNear(1.5f);
  EXPECT_EQ(depth.ZNear(), 1.0f);
  depth.SetZFar(-2);
  EXPECT_EQ(depth.ZFar(), 0.0f);

  TGLBlendingParameters blend(nullptr);
  // While the separate function is off, the alpha factor mirrors the colour factor and a write to
  // it is ignored. Switching it on lets bfZero through, and switching it off brings back bfOne.
  blend.SetBlendFuncSFactor(bfOne);
  EXPECT_EQ(blend.AlphaBlendFuncSFactor(), bfOne);
  blend.SetAlphaBlendFuncSFactor(bfZero);
  EXPECT_EQ(blend.AlphaBlendFuncSFactor(), bfOne);
  blend.SetSeparateBlendFunc(true);
  blend.SetAlphaBlendFuncSFactor(bfZero);
  EXPECT_EQ(blend.AlphaBlendFuncSFactor(), bfZero);
  blend.SetSeparateBlendFunc(false);
  EXPECT_EQ(blend.AlphaBlendFuncSFactor(), bfOne);
}

TEST(MaterialPartsTest, AssignCopiesTheBlendingParameters) {
  // Objects made by CreateObject are released by FreeObject, hence the custom deleter in place of
  // plain delete.
  std::unique_ptr<TGLMaterial, void (*)(TGLMaterial*)> a(CreateObject<TGLMaterial>(nullptr),
                                                         [](TGLMaterial* m) { FreeObject(m); });
  std::unique_ptr<TGLMaterial, void (*)(TGLMaterial*)> b(CreateObject<TGLMaterial>(nullptr),
                                                         [](TGLMaterial* m) { FreeObject(m); });
  a->SetBlendingMode(bmCustom);
  a->BlendingParams()->SetUseBlendFunc(false);
  a->BlendingParams()->SetAlphaFuncRef(0.25f);
  a->BlendingParams()->SetBlendFuncSFactor(bfDstColor);
  b->Assign(a.get());
  EXPECT_EQ(b->BlendingMode(), bmCustom);
  EXPECT_FALSE(b->BlendingParams()->UseBlendFunc());
  EXPECT_EQ(b->BlendingParams()->AlphaFuncRef(), 0.25f);
  EXPECT_EQ(b->BlendingParams()->BlendFuncSFactor(), bfDstColor);
  // The values were copied into b's own parameter object; sharing a's object would tie the two
  // materials together.
  EXPECT_NE(b->BlendingParams(), a->BlendingParams());
}

// A notification owner that counts what reaches it.
class TCountingOwner : public TGLUpdateAbleObject, public IGLTextureNotifyAble {
  KESTRANE_CLASS(TCountingOwner, TGLUpdateAbleObject)
public:
  TCountingOwner() : TGLUpdateAbleObject(nullptr) {}
  void NotifyChange(TObject*) override { ++changes; }
  void NotifyTexMapChange(TObject*) override { ++texMaps; }
  int changes = 0, texMaps = 0;
};

TEST(MaterialPartsTest, ChangesReachTheOwner) {
  TCountingOwner owner;
  TGLMaterial m(&owner);
  m.SetPolygonMode(pmLines);
  EXPECT_EQ(owner.changes, 1);
  // Setting the value it already has sends no notice, so the count stays at 1.
  m.SetPolygonMode(pmLines);
  EXPECT_EQ(owner.changes, 1);
  m.FrontProperties()->Diffuse()->SetRed(0.1f);
  EXPECT_GE(owner.changes, 2);
  // Switching the texture on is a texture-map change of the owner.
  m.Texture()->SetDisabled(false);
  EXPECT_EQ(owner.texMaps, 1);

  // Assign carries the texture along as well, so the switched-on state arrives in the copy. A
  // source of an unrelated class is refused with EConvertError.
  TGLMaterial copy(nullptr);
  copy.Assign(&m);
  EXPECT_EQ(copy.PolygonMode(), pmLines);
  EXPECT_FALSE(copy.Texture()->Disabled());
  TGLColor notMaterial(nullptr);
  EXPECT_THROW(copy.Assign(&notMaterial), EConvertError);
}

// A library whose materials each name another by LibMaterialName.
class TChainLibMaterial : public TGLAbstractLibMaterial {
  KESTRANE_CLASS(TChainLibMaterial, TGLAbstractLibMaterial)
public:
  explicit TChainLibMaterial(const String& n) : TGLAbstractLibMaterial(nullptr), name(n), material(nullptr) {}
  const String& Name() const override { return name; }
  void Apply(TRenderContextInfo&) override { ++applied; }
  bool UnApply(TRenderContextInfo&) override { return false; }
  bool Blended() override { return true; }
  // Hands out the inner material, whose own LibMaterialName forms the next step of a chain.
  TGLMaterial* LibMaterial() override { return &material; }
  // The count shows whether a material that changes its link signs off from the old entry.
  void RegisterUser(TObject*) override { ++users; }
  void UnregisterUser(TObject*) override { --users; }
  String name;
  TGLMaterial material;
  int users = 0, applied = 0;
};

class TChainLibrary : public TGLAbstractMaterialLibrary {
  KESTRANE_CLASS(TChainLibrary, TGLAbstractMaterialLibrary)
public:
  TChainLibrary() : TGLAbstractMaterialLibrary(nullptr) {}
  TGLAbstractLibMaterial* FindMaterial(const String& n) override {
    for (auto& m : items)
      if (m->name == n) return m.get();
    // An unknown name gives null, which the last step of the link test relies on.
    return nullptr;
  }
  std::vector<std::unique_ptr<TChainLibMaterial>> items;
};

TEST_F(MaterialTest, LibraryLinksAndCycles) {
  TChainLibrary lib;
  for (int i = 1; i <= 16; ++i) lib.items.push_back(std::make_unique<TChainLibMaterial>(u"M" + IntToStr(i)));
  // Links M1 to M2 and so on up to M15 to M16; M16 names nothing. Starting at M2 therefore visits
  // 15 entries and starting at M1 visits 16, one on either side of the limit.
  for (int i = 0; i + 1 < 16; ++i) {
    lib.items[size_t(i)]->material.SetLibMaterialName(lib.items[size_t(i) + 1]->name);
  }
  TGLMaterial m(nullptr);
  m.SetMaterialLibrary(&lib);
  m.SetLibMaterialName(u"M2");  // 15 steps: accepted
  EXPECT_TRUE(m.MaterialIsLinkedToLib());
  EXPECT_EQ(lib.items[1]->users, 1);
  m.SetLibMaterialName(u"M1");  // 16 steps: refused, link kept
  EXPECT_EQ(m.LibMaterialName(), u"M2");
  EXPECT_EQ(m.GetLibMaterial(), lib.items[1].get());

  // A linked material passes its work on: the entry's own Apply is counted, and Blended() gives
  // the entry's answer.
  m.Apply(rci);
  EXPECT_EQ(lib.items[1]->applied, 1);
  EXPECT_TRUE(m.Blended());
  EXPECT_EQ(m.GetActualPrimaryMaterial(), &lib.items[1]->material);

  // A name that the library lacks ends the link and unregisters from M2, so its user count returns
  // to 0.
  m.SetLibMaterialName(u"nothing");
  EXPECT_FALSE(m.MaterialIsLinkedToLib());
  EXPECT_EQ(lib.items[1]->users, 0);
}

TEST(ShaderTest, ProtocolErrors) {
  TGLShader shader(nullptr);
  TRenderContextInfo rci;
  EXPECT_THROW(shader.UnApply(rci), EAssertionFailed);
  // A disabled shader still follows the pairing: a second Apply without UnApply fails, and Enabled
  // cannot change while the shader is active.
  shader.SetEnabled(false);
  shader.Apply(rci, nullptr);
  EXPECT_THROW(shader.Apply(rci, nullptr), EAssertionFailed);
  EXPECT_THROW(shader.SetEnabled(true), EAssertionFailed);
  EXPECT_FALSE(shader.UnApply(rci));
  EXPECT_FALSE(shader.ShaderActive());

  EXPECT_EQ(shader.NotSupportedMessage(), u"Your hardware/driver doesn't support shader \"TGLShader\"!");
  EXPECT_THROW(shader.ReportFailedInitialization(u""), EGLShaderException);
  // With this action no exception leaves the call, while fiaReRaiseException below lets it out
  // with the given text.
  shader.SetFailedInitAction(fiaRaiseHandledException);
  EXPECT_NO_THROW(shader.ReportFailedInitialization(u""));
  shader.SetFailedInitAction(fiaReRaiseException);
  try {
    shader.ReportFailedInitialization(u"no program");
    ADD_FAILURE();
  } catch (const EGLShaderException& e) {
    EXPECT_EQ(e.Message(), u"no program");
  }
}

}  // namespace
