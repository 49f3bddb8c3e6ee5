/*
 * Drives the multitexture coordinator of the current context and compares the calls that reach a
 * recording GL. The mapping mode decides which texture units receive each texture call, from none
 * up to a chosen set. Mode changes can be held back between BeginUpdate and EndUpdate, or saved
 * and restored as a stack.
 */
#include <gtest/gtest.h>

#include "scene3d/foundation/XOpenGL.h"
#include "tests/scene3d/foundation/FakeGL.h"

using fakegl::Calls;
using Strings = std::vector<std::string>;

namespace {

class CoordinatorTest : public fakegl::FakeGLTest {
protected:
  TGLMultitextureCoordinator& x() { return *CurrentMultitextureCoordinator(); }
};

TEST_F(CoordinatorTest, NewCoordinatorIgnoresTextureCoordinates) {
  EXPECT_EQ(x().MapTexCoordMode, mtcmNull);
  x().TexCoord2f(1, 2);
  x().Enable(GL_TEXTURE_2D);
  EXPECT_EQ(Calls(), Strings{});
  x().MapTexCoordToMain();
  x().TexCoord2f(1, 2);
  EXPECT_EQ(Calls(), Strings{"TexCoord2f(1,2)"});
  EXPECT_THROW([] {
    TGLMultitextureCoordinator n(nullptr);
    n.GetBitWiseMapping();
  }(), EAssertionFailed);
}

TEST_F(CoordinatorTest, ArbitraryUnitsReceiveEveryCall) {
  // Bits 0 and 2 select units 0x84C0 and 0x84C2. Unit 0 is already active, so only the second
  // Enable needs an ActiveTexture before it.
  x().MapTexCoordToArbitrary(Cardinal(0b101));
  x().TexCoord2f(0.5f, 1);
  x().Enable(GL_TEXTURE_2D);
  EXPECT_EQ(Calls(), (Strings{"MultiTexCoord2f(0x84C0,0.5,1)", "MultiTexCoord2f(0x84C2,0.5,1)",
                              "Enable(0xDE1)", "ActiveTexture(0x84C2)", "Enable(0xDE1)"}));
  EXPECT_EQ(x().GetBitWiseMapping(), 5u);
}

TEST_F(CoordinatorTest, ForbiddenSecondUnitAndAddingUnits) {
  x().ForbidSecondTextureUnit();
  x().MapTexCoordToDual();
  EXPECT_EQ(x().MapTexCoordMode, mtcmMain);
  x().MapTexCoordToArbitrary(std::vector<Cardinal>{GL_TEXTURE0, GL_TEXTURE1});
  EXPECT_EQ(x().ArbitraryUnits(), std::vector<Cardinal>{GL_TEXTURE0});
  x().AllowSecondTextureUnit();
  x().MapTexCoordToDual();
  // The argument is a bit mask: 4 is bit 2, which adds GL_TEXTURE2 to the two units of the dual
  // mode.
  x().MapTexCoordToArbitraryAdd(4);
  EXPECT_EQ(x().ArbitraryUnits(), (std::vector<Cardinal>{GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}));
}

TEST_F(CoordinatorTest, UpdatesApplyOnlyTheLastRequest) {
  x().MapTexCoordToMain();
  auto mainTexCoord = x().TexCoord2f;
  x().BeginUpdate();
  x().MapTexCoordToSecond();
  // The entry points are function pointers swapped by the mapping, so an unchanged pointer shows
  // that the request is still pending.
  EXPECT_EQ(x().TexCoord2f, mainTexCoord);
  x().MapTexCoordToMain();
  x().EndUpdate();
  EXPECT_EQ(x().MapTexCoordMode, mtcmMain);
  EXPECT_EQ(x().TexCoord2f, mainTexCoord);

  x().PushState();
  x().MapTexCoordToSecond();
  x().PopState();
  EXPECT_EQ(x().MapTexCoordMode, mtcmMain);
  EXPECT_THROW(x().PopState(), EAssertionFailed);
  x().BeginUpdate();
  EXPECT_THROW(x().PushState(), EAssertionFailed);
  x().EndUpdate();
}

TEST_F(CoordinatorTest, MultitexturingModesNeedTheExtension) {
  gl().ARB_multitexture = false;
  EXPECT_THROW(x().MapTexCoordToSecond(), EAssertionFailed);
  x().MapTexCoordToMain();
  EXPECT_EQ(x().MapTexCoordMode, mtcmMain);
}

}  // namespace
