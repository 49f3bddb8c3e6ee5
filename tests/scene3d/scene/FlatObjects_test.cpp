// Plane, sprite and points: writers, hit tests, and what they draw on a
// recording GL.
#include <gtest/gtest.h>

#include <algorithm>

#include "scene3d/foundation/FakeGL.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLPlane.h"
#include "scene3d/scene/GLPoints.h"
#include "scene3d/scene/GLSprite.h"

namespace {

using fakegl::Rec;

// One emitted vertex together with the texture coordinate that was current when it was sent.
struct V {
  float x, y, z, s, t;
};
// Shared by all tests in the process, so SetUp empties it and a test that builds twice clears it
// in between.
std::vector<V>& Verts() {
  static std::vector<V> v;
  return v;
}
// Hold the last texture coordinate, as GL does, until another is sent; each vertex copies them.
// The -1 start lies outside the 0 to 1 range expected below, so a vertex sent with no coordinate
// before it stands out.
float gS = -1, gT = -1;
void GLAPIENTRY RecBegin(GLenum m) { Rec("Begin", m); }
void GLAPIENTRY RecEnd() { Rec("End"); }
void GLAPIENTRY RecTex2f(GLfloat s, GLfloat t) { gS = s, gT = t; }
void GLAPIENTRY RecTex2fv(const GLfloat* v) { gS = v[0], gT = v[1]; }
void GLAPIENTRY RecVertex2f(GLfloat x, GLfloat y) { Verts().push_back({x, y, 0, gS, gT}); }
void GLAPIENTRY RecVertex3f(GLfloat x, GLfloat y, GLfloat z) { Verts().push_back({x, y, z, gS, gT}); }
void GLAPIENTRY RecVertex3fv(const GLfloat* v) { Verts().push_back({v[0], v[1], v[2], gS, gT}); }
void GLAPIENTRY RecNormal3fv(const GLfloat* v) { Rec("Normal3fv", v[0], v[1], v[2]); }
void GLAPIENTRY RecDrawArrays(GLenum m, GLint first, GLsizei n) { Rec("DrawArrays", m, first, n); }
void GLAPIENTRY RecLock(GLint first, GLsizei n) { Rec("LockArrays", first, n); }
void GLAPIENTRY RecUnlock() { Rec("UnlockArrays"); }
void GLAPIENTRY RecColorPointer(GLint, GLenum, GLsizei, const void*) { Rec("ColorPointer"); }
void GLAPIENTRY RecVertexPointer(GLint, GLenum, GLsizei, const void*) { Rec("VertexPointer"); }
void GLAPIENTRY RecEnableCS(GLenum a) { Rec("EnableClientState", a); }
void GLAPIENTRY RecDisableCS(GLenum a) { Rec("DisableClientState", a); }
void GLAPIENTRY RecColor4f(GLfloat, GLfloat, GLfloat, GLfloat) { Rec("Color4f"); }
void GLAPIENTRY RecColor4fv(const GLfloat*) { Rec("Color4fv"); }
void GLAPIENTRY RecPointParameterf(GLenum p, GLfloat v) { Rec("PointParameterf", p, v); }
// Only the first element is recorded, so tests can count these calls but not check the other
// elements.
void GLAPIENTRY RecPointParameterfv(GLenum p, const GLfloat* v) { Rec("PointParameterfv", p, v[0]); }
void GLAPIENTRY RecPush() { Rec("PushMatrix"); }
void GLAPIENTRY RecPop() { Rec("PopMatrix"); }
void GLAPIENTRY RecRotatef(GLfloat a, GLfloat, GLfloat, GLfloat) { Rec("Rotatef", a); }

// Replaces entry points of the recording GL with ones that also capture vertices and arguments.
// The base SetUp must run first, since it provides the context whose table is overwritten here.
struct FlatFixture : fakegl::FakeGLTest {
  void SetUp() override {
    fakegl::FakeGLTest::SetUp();
    auto& g = gl();
    g.Begin_ = RecBegin;
    g.End_ = RecEnd;
    g.TexCoord2f = RecTex2f;
    g.TexCoord2fv = RecTex2fv;
    g.Vertex2f = RecVertex2f;
    g.Vertex3f = RecVertex3f;
    g.Vertex3fv = RecVertex3fv;
    g.Normal3fv = RecNormal3fv;
    g.DrawArrays = RecDrawArrays;
    g.LockArrays = RecLock;
    g.UnlockArrays = RecUnlock;
    g.ColorPointer = RecColorPointer;
    g.VertexPointer = RecVertexPointer;
    g.EnableClientState = RecEnableCS;
    g.DisableClientState = RecDisableCS;
    g.Color4f = RecColor4f;
    g.Color4fv = RecColor4fv;
    g.PointParameterf = RecPointParameterf;
    g.PointParameterfv = RecPointParameterfv;
    g.PushMatrix = RecPush;
    g.PopMatrix = RecPop;
    g.Rotatef = RecRotatef;
    g.AlphaFunc = [](GLenum, GLfloat) {};
    // A new coordinator ignores texture coordinates; without this, coordinates sent through it
    // would never reach gS and gT.
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
    Verts().clear();
    // Cleared last, so the calls made by the set-up itself do not enter the counts of a test.
    fakegl::Calls().clear();
    // The objects draw through the same state cache that ctx hands out, which lets a test read
    // back from ctx what BuildList has set.
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
    owner = CreateObject<TComponent>(nullptr);
  }
  void TearDown() override {
    // The objects under test are created with this owner and go with it, while the context of the
    // base fixture is still there.
    FreeObject(owner);
    fakegl::FakeGLTest::TearDown();
  }
  // Counts recorded calls that start with the prefix. \"PointParameterf\" therefore also counts
  // the fv form, while \"Color4f(\" with its bracket leaves out Color4fv, and \"LockArrays\" does
  // not match UnlockArrays.
  size_t CountOf(const std::string& prefix) {
    return std::count_if(fakegl::Calls().begin(), fakegl::Calls().end(),
                         [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
  }
  TRenderContextInfo rci;
  TComponent* owner = nullptr;
};

// ---- Plane --------------------------------------------------------------------

TEST_F(FlatFixture, NewPlaneDrawsTwoTrianglesOverTheUnitTexture) {
  TGLPlane* p = CreateObject<TGLPlane>(owner);
  EXPECT_EQ(p->Width(), 1);
  EXPECT_EQ(p->XTiles(), 1u);
  EXPECT_EQ(p->Style(), (TPlaneStyles{psSingleQuad, psTileTexture}));
  EXPECT_TRUE(p->ObjectStyle().Contains(osDirectDraw));
  p->BuildList(rci);
  ASSERT_EQ(Verts().size(), 6u);
  // A plane of size 1 spans -0.5 to 0.5 and maps the texture from 0 to 1 across it. The two
  // triangles share the diagonal from the upper right to the lower left corner, and both run
  // counter-clockwise seen from +Z, matching the normal.
  const V expected[] = {{0.5f, 0.5f, 0, 1, 1},  {-0.5f, 0.5f, 0, 0, 1}, {-0.5f, -0.5f, 0, 0, 0},
                        {-0.5f, -0.5f, 0, 0, 0}, {0.5f, -0.5f, 0, 1, 0}, {0.5f, 0.5f, 0, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Verts()[i].x, expected[i].x) << i;
    EXPECT_EQ(Verts()[i].y, expected[i].y) << i;
    EXPECT_EQ(Verts()[i].s, expected[i].s) << i;
    EXPECT_EQ(Verts()[i].t, expected[i].t) << i;
  }
  // One normal serves all six vertices.
  EXPECT_EQ(CountOf("Normal3fv(0,0,1)"), 1u);
}

TEST_F(FlatFixture, PlaneWritersClampScopeAndDropTheGrid) {
  TGLPlane* p = CreateObject<TGLPlane>(owner);
  p->SetXScope(3);
  EXPECT_EQ(p->XScope(), 1);
  p->SetYScope(0.5f);
  EXPECT_EQ(p->YScope(), 0.5f);
  // Leaving out psSingleQuad switches BuildList from the two-triangle quad to the tiled grid.
  p->SetStyle({psTileTexture});
  p->SetXTiles(2);
  p->SetYTiles(3);
  p->SetXOffset(0.25f);
  p->BuildList(rci);
  // A 3 x 4 grid of records, 12 triangles.
  ASSERT_EQ(p->Mesh().size(), 4u);
  // Rows come first, then columns: 2 tiles across need 3 points and 3 tiles up need 4. The 2 * 3
  // tiles give two triangles each, so 12 * 3 = 36 vertices are sent.
  ASSERT_EQ(p->Mesh()[0].size(), 3u);
  EXPECT_EQ(Verts().size(), 36u);
  // Row 0, column 2 is the lower right corner. Its u is 2 tiles * scope 1 = 2, without the 0.25
  // offset.
  const TVertexRec& r = p->Mesh()[0][2];
  EXPECT_EQ(r.Position.X, 0.5f);
  EXPECT_EQ(r.Position.Y, -0.5f);
  // The grid's coordinates start at 0 whatever the offset.
  EXPECT_EQ(r.TexCoord.X, 2 * p->XScope());
  EXPECT_EQ(r.TexCoord.Y, 0);
  // The top row has v = 3 tiles * scope 0.5 = 1.5.
  EXPECT_FLOAT_EQ(p->Mesh()[3][0].TexCoord.Y, 3 * 0.5f);
  // A new width makes the stored grid stale, so the writer empties it. The dimensions are half
  // sizes: width 2 gives 1 and height 1 gives 0.5.
  p->SetWidth(2);
  EXPECT_TRUE(p->Mesh().empty());
  EXPECT_TRUE(Vec4fEquals(p->AxisAlignedDimensionsUnscaled(), TVector4f{1, 0.5f, 0, 0}));
}

TEST_F(FlatFixture, PlaneRaysHitFromBothSidesAndMissWhenParallel) {
  TGLPlane* p = CreateObject<TGLPlane>(owner);
  TVector4f point, normal;
  ASSERT_TRUE(p->RayCastIntersect({0, 0, 5, 1}, {0, 0, -1, 0}, &point, &normal));
  EXPECT_TRUE(Vec4fEquals(point, TVector4f{0, 0, 0, 1}));
  EXPECT_TRUE(Vec4fEquals(normal, p->AbsoluteDirection()));
  // Coming from behind, the ray gets the negated direction as its normal, so the normal faces the
  // side the ray started from.
  ASSERT_TRUE(p->RayCastIntersect({0.2f, 0.1f, -5, 1}, {0, 0, 1, 0}, &point, &normal));
  EXPECT_TRUE(Vec4fEquals(normal, Vec4fNegated(p->AbsoluteDirection())));
  EXPECT_NEAR(point.X, 0.2f, 1e-6);
  EXPECT_FALSE(p->RayCastIntersect({0, 0, 5, 1}, {1, 0, 0, 0}));
  // This ray meets the plane at x = 2, beyond the half width of 0.5.
  EXPECT_FALSE(p->RayCastIntersect({2, 0, 5, 1}, {0, 0, -1, 0}));  // outside the rectangle
  EXPECT_FALSE(p->RayCastIntersect({0, 0, 5, 1}, {0, 0, 1, 0}));   // pointing away
  EXPECT_NEAR(p->PointDistance({0, 0, 3, 1}), 3, 1e-6);
  const TRect r = p->ScreenRect(nullptr);
  EXPECT_EQ(r.Left + r.Top + r.Right + r.Bottom, 0);
  TGLSilhouetteParameters sp{};
  sp.CappingRequired = true;
  // The four corners give four edges of two indices each, 8 in all, and the cap adds two
  // triangles, 6 indices. The caller owns the result and frees it below.
  TGLSilhouette* s = p->GenerateSilhouette(sp);
  EXPECT_EQ(s->Vertices()->Count(), 4);
  EXPECT_EQ(s->Indices()->Count(), 8);
  EXPECT_EQ(s->CapIndices()->Count(), 6);
  FreeObject(s);
}

// ---- Sprite -------------------------------------------------------------------

struct CountingOwner : TGLUpdateAbleComponent {
  using TGLUpdateAbleComponent::TGLUpdateAbleComponent;
};

TEST_F(FlatFixture, SpriteWritersAndTheFacingQuad) {
  TGLSprite* s = CreateObject<TGLSprite>(owner);
  s->SetAlphaChannel(-0.5f);
  EXPECT_EQ(s->AlphaChannel(), 0);
  s->SetAlphaChannel(1);
  EXPECT_TRUE(s->ObjectStyle().Contains(osNoVisibilityCulling));
  s->SetSize(2, 4);
  // Half sizes again: 2 by 4 gives 1 and 2.
  EXPECT_TRUE(Vec4fEquals(s->AxisAlignedDimensionsUnscaled(), TVector4f{1, 2, 1, 0}));
  s->SetMirrorU(true);
  // The model-view matrix turns the camera's axes: identity keeps X right, Y up.
  rci.PipelineTransformation->SetModelMatrix(IdentityHmgMatrix);
  s->BuildList(rci);
  ASSERT_EQ(Verts().size(), 4u);
  // Vertex 0 is the upper right corner and vertex 2 the lower left. Mirroring swaps only u between
  // them; v still grows upwards.
  EXPECT_EQ(Verts()[0].x, 1);
  EXPECT_EQ(Verts()[0].y, 2);
  EXPECT_EQ(Verts()[0].s, 0);  // mirrored: the right edge takes u = 0
  EXPECT_EQ(Verts()[0].t, 1);
  EXPECT_EQ(Verts()[2].x, -1);
  EXPECT_EQ(Verts()[2].y, -2);
  EXPECT_EQ(Verts()[2].s, 1);
  // Without a rotation the matrix stack is left alone; the push and pop appear only once an angle
  // is set.
  EXPECT_EQ(CountOf("PushMatrix"), 0u);
  s->SetRotation(30);
  Verts().clear();
  s->BuildList(rci);
  EXPECT_EQ(CountOf("Rotatef(30)"), 1u);
  EXPECT_EQ(CountOf("PopMatrix"), 1u);
}

// ---- Points -------------------------------------------------------------------

TEST_F(FlatFixture, PointsDrawWithTheSmallerOfPositionAndColourCounts) {
  TGLPoints* p = CreateObject<TGLPoints>(owner);
  // A new object starts with one point, so the loop below clears the list before filling it.
  EXPECT_EQ(p->Positions()->Count(), 1);
  struct Case {
    int positions, colors;
    // Per-point colours limit the count: 3 positions with 5 colours and 5 with 3 both draw 3. A
    // single colour applies to every point and does not limit it, so 4 positions with 1 colour
    // draw 4. With no colours a default one is sent and all positions are drawn.
    const char* draw;
  } cases[] = {{3, 5, "DrawArrays(0x0,0,3)"}, {5, 3, "DrawArrays(0x0,0,3)"}, {4, 1, "DrawArrays(0x0,0,4)"},
               {2, 0, "DrawArrays(0x0,0,2)"}};
  for (const Case& c : cases) {
    fakegl::Calls().clear();
    p->Positions()->Clear();
    p->Colors()->Clear();
    for (int i = 0; i < c.positions; ++i) p->Positions()->Add(Single(i), 0.0f, 0.0f);
    for (int i = 0; i < c.colors; ++i) p->Colors()->Add(TVector4f{1, 0, 0, 1});
    p->BuildList(rci);
    EXPECT_EQ(CountOf(c.draw), 1u) << c.positions << "/" << c.colors;
    EXPECT_EQ(CountOf("ColorPointer"), c.colors >= 2 ? 1u : 0u);
    EXPECT_EQ(CountOf("Color4fv"), c.colors == 1 ? 1u : 0u);
    EXPECT_EQ(CountOf("Color4f("), c.colors == 0 ? 1u : 0u);
    EXPECT_EQ(CountOf("DisableClientState(0x8076)"), 1u);  // colour array off before or after
  }
  p->Positions()->Clear();
  fakegl::Calls().clear();
  // With no positions the draw call is left out altogether, not sent with a count of zero.
  p->BuildList(rci);
  EXPECT_EQ(CountOf("DrawArrays"), 0u);
}

TEST_F(FlatFixture, PointsLockLargeArraysWhenOffered) {
  TGLPoints* p = CreateObject<TGLPoints>(owner);
  gl().EXT_compiled_vertex_array = true;
  // These counts sit on both sides of the limit: 64 points are drawn unlocked, 65 are locked and
  // later unlocked.
  for (int n : {64, 65}) {
    fakegl::Calls().clear();
    p->Positions()->Clear();
    for (int i = 0; i < n; ++i) p->Positions()->Add(0.0f, 0.0f, 0.0f);
    p->BuildList(rci);
    EXPECT_EQ(CountOf("LockArrays"), n > 64 ? 1u : 0u) << n;
    EXPECT_EQ(CountOf("UnlockArrays"), n > 64 ? 1u : 0u) << n;
  }
}

TEST_F(FlatFixture, PointStylesSetTheirStates) {
  TGLPoints* p = CreateObject<TGLPoints>(owner);
  TGLStateCache* st = ctx->GLStates();
  p->SetStyle(psSmoothAdditive);
  p->SetNoZWrite(true);
  p->SetSize(4);
  p->BuildList(rci);
  EXPECT_TRUE(st->States().Contains(stPointSmooth));
  EXPECT_TRUE(st->States().Contains(stBlend));
  // Additive blending adds onto the full destination colour, hence the factor of one.
  EXPECT_EQ(st->BlendDstRGB(), bfOne);
  EXPECT_EQ(st->AlphaFunc(), cfNotEqual);
  EXPECT_FALSE(st->DepthWriteMask());
  EXPECT_EQ(st->PointSize(), 4);
  p->SetStyle(psRound);
  p->BuildList(rci);
  EXPECT_EQ(st->AlphaFunc(), cfGreater);
  // The state cache carries over from the first build, so the round style has to switch blending
  // off itself.
  EXPECT_FALSE(st->States().Contains(stBlend));
  p->SetStatic(true);
  // Static points give up direct drawing, and clearing the flag brings it back.
  EXPECT_FALSE(p->ObjectStyle().Contains(osDirectDraw));
  p->SetStatic(false);
  EXPECT_TRUE(p->ObjectStyle().Contains(osDirectDraw));
}

TEST_F(FlatFixture, PointParametersOnlyWhenEnabledAndOffered) {
  TGLPoints* p = CreateObject<TGLPoints>(owner);
  gl().ARB_point_parameters = true;
  // The extension is offered here but the parameters are not enabled yet, so nothing may be sent.
  p->BuildList(rci);
  EXPECT_EQ(CountOf("PointParameter"), 0u);
  p->PointParameters()->SetEnabled(true);
  p->PointParameters()->SetMinSize(-3);
  // A negative size is clamped to 0.
  EXPECT_EQ(p->PointParameters()->MinSize(), 0);
  p->PointParameters()->SetMaxSize(64);
  p->BuildList(rci);
  // The chosen 64 is in force only around this object's drawing; 128 is sent again afterwards so
  // that later objects do not inherit it. The fv form is likewise sent twice.
  EXPECT_EQ(CountOf("PointParameterf(0x8127,64)"), 1u);  // applied
  EXPECT_EQ(CountOf("PointParameterf(0x8127,128)"), 1u);  // restored
  EXPECT_EQ(CountOf("PointParameterfv"), 2u);
  // The stream form: 12 bytes, stored only away from the defaults.
  EXPECT_TRUE(p->PointParameters()->PointParamsStored());
  TMemoryStream m;
  p->PointParameters()->WriteData(&m);
  EXPECT_EQ(m.Size(), 12);
  // Created without an owner, so the test has to free it.
  TGLPointParameters* q = CreateObject<TGLPointParameters>(nullptr);
  EXPECT_FALSE(q->PointParamsStored());
  // Writing left the position at the end of the stream; it must go back to the start for the 12
  // bytes to be read.
  m.SetPosition(0);
  q->ReadData(&m);
  EXPECT_EQ(q->MaxSize(), 64);
  // Assign copies sizes and attenuation, not Enabled.
  q->Assign(p->PointParameters());
  // The source is enabled, so false here shows that the flag was left out of the copy.
  EXPECT_FALSE(q->Enabled());
  FreeObject(q);
}

}  // namespace
