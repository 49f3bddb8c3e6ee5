/*
 * Checks the vertex list, the mesh built on it and the cube objects, first as plain data and then
 * as the OpenGL calls they make. A mesh owns its list; a structure change in the list makes the
 * mesh drop its cached half-extents. The drawing tests call BuildList or DoRender on a fake GL
 * whose recorders turn calls into text, and compare that text. Because those records add up, a
 * test clears them before it checks another frame. The remaining tests cover properties set by
 * name, streaming and ray casts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "classlib/Streams.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLMesh.h"
#include "scene3d/scene/GLObjects.h"
#include "tests/scene3d/foundation/FakeGL.h"

namespace {

void ExpectVec(const TVector3f& v, Single x, Single y, Single z) {
  EXPECT_NEAR(v.X, x, 1e-5);
  EXPECT_NEAR(v.Y, y, 1e-5);
  EXPECT_NEAR(v.Z, z, 1e-5);
}

// The unit normal of (b - a) x (c - a), which points to the side from which a, b, c run
// counter-clockwise. For (0,0,0), (1,0,0), (0,1,0) it is (0,0,1), and swapping two corners flips
// it.
TVector3f Normal(const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  TVector3f n = Vec3fCross(Vec3fSub(b, a), Vec3fSub(c, a));
  Vec3fNormalizeInPlace(n);
  return n;
}

TEST(VertexListTest, GrowthCountsAndRecords) {
  std::unique_ptr<TGLMesh> mesh(CreateObject<TGLMesh>(nullptr));
  TVertexList* list = mesh->Vertices();
  // A new mesh is not empty: it starts with a triangle of three records, so tests that need their
  // own data call Clear first.
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(mesh->Mode(), mmTriangleStrip);
  EXPECT_EQ(mesh->VertexMode(), vmVNCT);
  ExpectVec(list->VertexCoord(2), 0, 0, 1);
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->Capacity(), 0);
  EXPECT_EQ(list->Growth(), 256);
  // The first record makes the empty list grow by a whole step of 256. The colour left out becomes
  // black with alpha 1.
  list->AddVertex(TVector3f{1, 2, 3}, TVector3f{0, 0, 1});
  EXPECT_EQ(list->Capacity(), 256);
  EXPECT_EQ(list->VertexColor(0).W, 1.0f);
  EXPECT_EQ(list->VertexColor(0).X, 0.0f);
  list->AddVertex(TVector3f{1, 2, 3}, TVector3f{0, 0, 1}, TVector4f{1, 1, 1, 1});
  EXPECT_EQ(list->VertexTexCoord(1).S, 0.0f);
  list->DuplicateVertex(0);
  EXPECT_EQ(list->Count(), 3);
  // Valid indexes run from 0 to Count - 1, so with three records both 3 and -1 are refused.
  EXPECT_THROW(list->DuplicateVertex(3), EAssertionFailed);
  EXPECT_THROW(list->Vertices(-1), EAssertionFailed);
  EXPECT_THROW(list->Vertices(3), EAssertionFailed);
  // The growth step has a lower limit of 16.
  list->SetGrowth(5);
  EXPECT_EQ(list->Growth(), 16);

  TVertexList other(nullptr);
  other.Assign(list);
  EXPECT_EQ(other.Count(), 3);
  // Assign reserves just what it needs and leaves the growth step alone: the next record takes the
  // capacity from 3 to 259, although the source list now grows by 16.
  EXPECT_EQ(other.Capacity(), 3);
  other.AddVertex3(list->Vertices(0), list->Vertices(1), list->Vertices(2));
  EXPECT_EQ(other.Count(), 6);
  EXPECT_EQ(other.Capacity(), 3 + 256);
}

TEST(VertexListTest, GeometryHelpers) {
  TVertexList list(nullptr);
  TVector3f mn, mx;
  // An empty list gives a minimum of plus infinity and a maximum of minus infinity, so a first
  // point would replace both.
  list.GetExtents(mn, mx);
  EXPECT_TRUE(std::isinf(mn.X) && mn.X > 0);
  EXPECT_TRUE(std::isinf(mx.Z) && mx.Z < 0);

  list.AddVertex(TVector3f{0, 0, 0}, TVector3f{0, 1, 0}, TVector4f{1, 0, 0, 1}, TTexPoint{0.5f, 0.25f});
  TVertexList other(nullptr);
  other.AddVertex(TVector3f{2, 4, 6}, TVector3f{1, 0, 0});
  // Positions alone are blended: halfway from (0,0,0) to (2,4,6) is (1,2,3). The normal and the
  // texture point come from the first list unchanged.
  std::unique_ptr<TVertexList> mid(list.CreateInterpolatedCoords(&other, 0.5f));
  ExpectVec(mid->VertexCoord(0), 1, 2, 3);
  ExpectVec(mid->VertexNormal(0), 0, 1, 0);
  EXPECT_EQ(mid->VertexTexCoord(0).S, 0.5f);
  other.AddVertex(TVector3f{0, 0, 0}, TVector3f{1, 0, 0});
  // The lists now hold one and two records, and lists of unequal length cannot be paired.
  EXPECT_THROW(list.CreateInterpolatedCoords(&other, 0.5f), EAssertionFailed);

  // Normals become unit length, a zero normal stays zero, positions stay.
  TVertexList n(nullptr);
  n.AddVertex(TVector3f{3, 0, 4}, TVector3f{0, 0, 7});
  n.AddVertex(TVector3f{1, 2, 2}, TVector3f{0, 0, 0});
  n.AddVertex(TVector3f{0, 0, 0}, TVector3f{3, 0, -4});
  n.NormalizeNormals();
  ExpectVec(n.VertexNormal(0), 0, 0, 1);
  ExpectVec(n.VertexNormal(1), 0, 0, 0);
  // The length of (3,0,-4) is 5, so the unit normal is (0.6, 0, -0.8).
  ExpectVec(n.VertexNormal(2), 0.6f, 0, -0.8f);
  ExpectVec(n.VertexCoord(0), 3, 0, 4);
  ExpectVec(n.VertexCoord(1), 1, 2, 2);
  n.Translate(TVector3f{1, 1, 1});
  // The positions add up to (4,2,6), and moving three records by 1 adds 3 on each axis.
  ExpectVec(n.SumVertexCoords(), 7, 5, 9);
}

// OpenGL reads the block as GL_T2F_C4F_N3F_V3F: twelve floats per record,
// the texture point at byte 0, the colour at 8, the normal at 24, the
// position at 36, and the next record 48 bytes on.
TEST(VertexListTest, RecordsAreTheInterleavedLayout) {
  TVertexList list(nullptr);
  // All the components differ, so a swapped field or a wrong offset shows up as a wrong number in
  // the flat comparison below.
  list.AddVertex(TVector3f{1, 2, 3}, TVector3f{4, 5, 6}, TVector4f{7, 8, 9, 10}, TTexPoint{11, 12});
  list.AddVertex(TVector3f{21, 22, 23}, TVector3f{24, 25, 26}, TVector4f{27, 28, 29, 30}, TTexPoint{31, 32});
  const Byte* base = reinterpret_cast<const Byte*>(list.FirstEntry());
  EXPECT_EQ(reinterpret_cast<const Byte*>(list.FirstTexPoint()) - base, 0);
  EXPECT_EQ(reinterpret_cast<const Byte*>(list.FirstColor()) - base, 8);
  EXPECT_EQ(reinterpret_cast<const Byte*>(list.FirstNormal()) - base, 24);
  EXPECT_EQ(reinterpret_cast<const Byte*>(list.FirstVertex()) - base, 36);
  float floats[24];
  std::memcpy(floats, base, sizeof floats);
  const float expected[24] = {11, 12, 7,  8,  9,  10, 4,  5,  6,  1,  2,  3,
                              31, 32, 27, 28, 29, 30, 24, 25, 26, 21, 22, 23};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(floats[i], expected[i]) << i;
}

TEST(MeshTest, HalfExtentsFollowStructureChanges) {
  std::unique_ptr<TGLMesh> mesh(CreateObject<TGLMesh>(nullptr));
  mesh->Vertices()->Clear();
  TVector4f empty = mesh->AxisAlignedDimensionsUnscaled();
  // With no records the infinite extents come through, so callers must expect infinity and not
  // zero.
  EXPECT_TRUE(std::isinf(empty.X));
  mesh->Vertices()->AddVertex(TVector3f{-3, 1, 0}, TVector3f{0, 0, 1});
  mesh->Vertices()->AddVertex(TVector3f{2, -5, 4}, TVector3f{0, 0, 1});
  TVector4f d = mesh->AxisAlignedDimensionsUnscaled();
  // Half-extents are the largest distances from the origin on each axis, not half the width: x
  // runs from -3 to 2 and gives 3, y from 1 to -5 gives 5.
  EXPECT_EQ(d.X, 3);
  EXPECT_EQ(d.Y, 5);
  EXPECT_EQ(d.Z, 4);
  EXPECT_EQ(d.W, 0);
  // A change through the setter drops the cached value, so the new -9 is seen at once.
  mesh->Vertices()->SetVertexCoord(0, TVector3f{-9, 0, 0});
  EXPECT_EQ(mesh->AxisAlignedDimensionsUnscaled().X, 9);
}

TEST(MeshTest, NormalsFromTheWinding) {
  std::unique_ptr<TGLMesh> mesh(CreateObject<TGLMesh>(nullptr));
  TVertexList* list = mesh->Vertices();
  list->Clear();
  const TVector3f p[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {0, 2, 0}};
  const TVector3f keep{9, 9, 9};
  // The marker normal (9,9,9) shows which records CalcNormals leaves alone.
  for (const TVector3f& v : p) list->AddVertex(v, keep);
  mesh->CalcNormals(fwClockWise);
  ExpectVec(list->VertexNormal(0), 0, 0, 1);  // N(v0, v1, v2)
  // The winding of a strip alternates, so the second triangle takes its corners in the reverse
  // order, v3, v2, v1, to face the same way as the first.
  const TVector3f n1 = Normal(p[3], p[2], p[1]);
  ExpectVec(list->VertexNormal(1), n1.X, n1.Y, n1.Z);
  // Five records make three faces, starting at records 0, 1 and 2; no face starts at the last two,
  // so they keep their normals.
  ExpectVec(list->VertexNormal(3), 9, 9, 9);
  ExpectVec(list->VertexNormal(4), 9, 9, 9);

  // Triangles: whole triangles only, clockwise takes (c, b, a).
  mesh->SetMode(mmTriangles);
  list->Clear();
  // Seven records make two whole triangles and one left over, which must keep its marker.
  for (int i = 0; i < 7; ++i) list->AddVertex(p[i % 3], keep);
  mesh->CalcNormals(fwClockWise);
  ExpectVec(list->VertexNormal(4), 0, 0, -1);
  ExpectVec(list->VertexNormal(6), 9, 9, 9);

  mesh->SetMode(mmTriangleFan);
  // Modes that it cannot handle are refused before anything is written, as the untouched marker
  // shows.
  EXPECT_THROW(mesh->CalcNormals(fwClockWise), EAssertionFailed);
  ExpectVec(list->VertexNormal(6), 9, 9, 9);

  mesh->SetMode(mmQuadStrip);
  EXPECT_THROW(mesh->CalcNormals(fwClockWise), EAssertionFailed);
  ExpectVec(list->VertexNormal(6), 9, 9, 9);

  mesh->SetMode(mmPolygon);
  mesh->CalcNormals(fwCounterClockWise);
  // A polygon is one face, so even record 6, which the triangles left alone, now gets the normal
  // of the first three corners.
  ExpectVec(list->VertexNormal(6), 0, 0, 1);

  // Quads: each whole quad from its first three corners, written into all
  // four; the ninth record keeps its normal.
  mesh->SetMode(mmQuads);
  list->Clear();
  const TVector3f quad[4] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}};
  for (int i = 0; i < 9; ++i) list->AddVertex(quad[i % 4], keep);
  mesh->CalcNormals(fwCounterClockWise);
  // The edges (0,0,1) and (0,1,1) from the first corner have the cross product (-1,0,0).
  ExpectVec(list->VertexNormal(3), -1, 0, 0);
  ExpectVec(list->VertexNormal(7), -1, 0, 0);
  ExpectVec(list->VertexNormal(8), 9, 9, 9);

  // Too few records for a face: nothing is computed, but the cached
  // half-extents are still dropped.
  mesh->SetMode(mmTriangles);
  list->Clear();
  list->AddVertex(TVector3f{1, 1, 1}, keep);
  // This read fills the cache with 1. The 5 below can then appear only if CalcNormals dropped it,
  // since the write in between tells nobody.
  EXPECT_EQ(mesh->AxisAlignedDimensionsUnscaled().X, 1);
  list->Values()[0].coord.X = 5;  // in place, without a notice
  mesh->CalcNormals(fwClockWise);
  ExpectVec(list->VertexNormal(0), 9, 9, 9);
  EXPECT_EQ(mesh->AxisAlignedDimensionsUnscaled().X, 5);
}

// ---- Drawing -----------------------------------------------------------------------------

void GLAPIENTRY InterleavedArrays(GLenum f, GLsizei s, const void*) { fakegl::Rec("InterleavedArrays", f, s); }
// These recorders draw nothing and just note their arguments. The expected strings show how they
// are written, with enums in hexadecimal.
void GLAPIENTRY DrawArrays(GLenum m, GLint f, GLsizei n) { fakegl::Rec("DrawArrays", m, f, n); }
void GLAPIENTRY ColorMaterial(GLenum f, GLenum m) { fakegl::Rec("ColorMaterial", f, m); }
void GLAPIENTRY Begin(GLenum m) { fakegl::Rec("Begin", m); }
void GLAPIENTRY End() { fakegl::Rec("End"); }
void GLAPIENTRY Vertex3f(GLfloat x, GLfloat y, GLfloat z) { fakegl::Rec("Vertex3f", x, y, z); }
void GLAPIENTRY Normal3f(GLfloat x, GLfloat y, GLfloat z) { fakegl::Rec("Normal3f", x, y, z); }
// Keeps the first component alone, so these tests cannot tell colours apart by green, blue or
// alpha.
void GLAPIENTRY Color4fv(const GLfloat* v) { fakegl::Rec("Color4fv", v[0]); }
void GLAPIENTRY LineStipple(GLint f, GLushort p) { fakegl::Rec("LineStipple", f, p); }

class DrawTest : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    FakeGLTest::SetUp();
    gl().InterleavedArrays = InterleavedArrays;
    gl().DrawArrays = DrawArrays;
    gl().ColorMaterial = ColorMaterial;
    gl().Begin_ = Begin;
    gl().End_ = End;
    gl().Vertex3f = Vertex3f;
    gl().Normal3f = Normal3f;
    gl().Color4fv = Color4fv;
    gl().LineStipple = LineStipple;
    // Set up before the record is cleared, so that the calls made by the fixture itself do not
    // count in a test. Texture coordinates then reach the record as TexCoord2f.
    CurrentMultitextureCoordinator()->MapTexCoordToMain();
    fakegl::Calls().clear();
    rci.GLStates = ctx->GLStates();
  }
  // Picks the calls that begin with the prefix, in the order they were made. A prefix without its
  // bracket would also match longer names that start the same way.
  std::vector<std::string> Only(const char* prefix) {
    std::vector<std::string> out;
    for (const std::string& c : fakegl::Calls())
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  TRenderContextInfo rci;
};

TEST_F(DrawTest, MeshDrawsOneInterleavedPrimitive) {
  std::unique_ptr<TGLMesh> mesh(CreateObject<TGLMesh>(nullptr));
  mesh->BuildList(rci);
  // A stride of 0 tells OpenGL that the records are packed without gaps, as they are when the
  // format uses all the fields.
  EXPECT_EQ(Only("InterleavedArrays"), std::vector<std::string>{"InterleavedArrays(0x2A2C,0)"});
  EXPECT_EQ(Only("DrawArrays"), std::vector<std::string>{"DrawArrays(0x5,0,3)"});
  EXPECT_TRUE(ctx->GLStates()->States().Contains(stColorMaterial));
  EXPECT_EQ(Only("ColorMaterial").size(), 1u);

  // The first draw left colour material on. It is switched off by hand, so that finding it off
  // after the next draw proves that vmVNT does not enable it.
  ctx->GLStates()->Disable(stColorMaterial);
  fakegl::Calls().clear();
  mesh->SetVertexMode(vmVNT);
  mesh->SetMode(mmQuads);
  mesh->BuildList(rci);
  EXPECT_EQ(Only("InterleavedArrays"), std::vector<std::string>{"InterleavedArrays(0x2A2C,0)"});
  EXPECT_FALSE(ctx->GLStates()->States().Contains(stColorMaterial));
  // The record count is passed on as it is, even though three records do not make a whole quad.
  EXPECT_EQ(Only("DrawArrays"), std::vector<std::string>{"DrawArrays(0x7,0,3)"});

  fakegl::Calls().clear();
  mesh->SetVertexMode(vmVN);
  mesh->BuildList(rci);
  // This format reads fewer fields than a record holds, so the stride must be the full 48 bytes to
  // reach the next one.
  EXPECT_EQ(Only("InterleavedArrays"), std::vector<std::string>{"InterleavedArrays(0x2A25,48)"});
}

TEST_F(DrawTest, CubeFacesAndDirections) {
  std::unique_ptr<TGLCube> cube(CreateObject<TGLCube>(nullptr));
  cube->SetParts({});
  cube->BuildList(rci);
  // With no faces chosen the Begin and End pair is still made, just with nothing between.
  EXPECT_EQ(fakegl::Calls(), (std::vector<std::string>{"Begin(0x4)", "End()"}));

  fakegl::Calls().clear();
  cube->SetParts({cpFront});
  cube->SetCubeWidth(2);
  // Turning the cube inside out negates the normal, which is why the text has -0 for the zero
  // components. A width of 2 puts the corners at x = 1 and -1, while the other sizes stay at 0.5.
  cube->SetNormalDirection(ndInside);
  cube->BuildList(rci);
  EXPECT_EQ(Only("Normal3f"), std::vector<std::string>{"Normal3f(-0,-0,-1)"});
  EXPECT_EQ(Only("Vertex3f"), (std::vector<std::string>{"Vertex3f(1,0.5,0.5)", "Vertex3f(1,-0.5,0.5)",
                                                        "Vertex3f(-1,-0.5,0.5)", "Vertex3f(-1,-0.5,0.5)",
                                                        "Vertex3f(-1,0.5,0.5)", "Vertex3f(1,0.5,0.5)"}));
  // Six vertices but five texture points: the third and fourth vertex are the same corner, and
  // OpenGL keeps the current texture point between them.
  EXPECT_EQ(Only("TexCoord2f"), (std::vector<std::string>{"TexCoord2f(1,1)", "TexCoord2f(0,1)", "TexCoord2f(0,0)",
                                                          "TexCoord2f(1,0)", "TexCoord2f(1,1)"}));
}

TEST_F(DrawTest, DummyCubeDrawsItsWireframeOnlyWhenAsked) {
  std::unique_ptr<TGLDummyCube> dummy(CreateObject<TGLDummyCube>(nullptr));
  dummy->SetCubeSize(10);
  dummy->BuildList(rci);
  EXPECT_TRUE(fakegl::Calls().empty());
  dummy->SetVisibleAtRunTime(true);
  dummy->BuildList(rci);
  // The wireframe takes two primitives with 16 vertices in all. A size of 10 places the corners at
  // 5 and -5.
  EXPECT_EQ(Only("Begin"), (std::vector<std::string>{"Begin(0x3)", "Begin(0x1)"}));
  EXPECT_EQ(Only("Vertex3f").size(), 16u);
  EXPECT_EQ(Only("Vertex3f")[0], "Vertex3f(5,-5,-5)");
  EXPECT_EQ(ctx->GLStates()->LineStipplePattern(), 0xCCCC);

  // A veto hides the cube and everything below it.
  fakegl::Calls().clear();
  bool asked = false;
  dummy->OnVisibilityDetermination = [&](TObject*, TRenderContextInfo&) {
    asked = true;
    return false;
  };
  dummy->DoRender(rci, true, true);
  // The flag proves that the handler was asked; otherwise the empty record could have another
  // cause.
  EXPECT_TRUE(asked);
  EXPECT_TRUE(fakegl::Calls().empty());
}

TEST_F(DrawTest, AmalgamationCompilesTheSubtreeOnce) {
  std::unique_ptr<TGLDummyCube> dummy(CreateObject<TGLDummyCube>(nullptr));
  dummy->SetVisibleAtRunTime(true);
  dummy->SetAmalgamate(true);
  // The first frame compiles the wireframe into one list and then calls it. Afterwards the
  // amalgamating flag must be off again, or objects drawn later would behave as if they were still
  // inside the compilation.
  dummy->DoRender(rci, true, false);
  EXPECT_EQ(Only("NewList").size(), 1u);
  EXPECT_EQ(Only("Begin").size(), 2u);
  EXPECT_EQ(Only("CallList").size(), 1u);
  EXPECT_FALSE(rci.amalgamating);
  fakegl::Calls().clear();
  // The second frame replays the finished list and issues no geometry of its own.
  dummy->DoRender(rci, true, false);
  EXPECT_TRUE(Only("NewList").empty());
  EXPECT_TRUE(Only("Begin").empty());
  EXPECT_EQ(Only("CallList").size(), 1u);
  // A structure change drops the list; the next frame compiles again.
  dummy->SetCubeSize(3);
  EXPECT_EQ(dummy->GroupList()->Handle(), 0u);
  fakegl::Calls().clear();
  dummy->DoRender(rci, true, false);
  EXPECT_EQ(Only("NewList").size(), 1u);
}

TEST(PublishedTest, ThePreviewSetUpByPropertyName) {
  std::unique_ptr<TGLMesh> mesh(CreateObject<TGLMesh>(nullptr));
  SetPropValue(mesh.get(), u"Mode", u"mmTriangles");
  EXPECT_EQ(mesh->Mode(), mmTriangles);
  EXPECT_EQ(GetPropValue(mesh.get(), u"VertexMode"), u"vmVNCT");

  TGLMaterial material(nullptr);
  SetPropValue(&material, u"MaterialOptions", u"[moIgnoreFog]");
  // The image class must be set before the dotted paths below, because they reach into the image
  // object that exists at that moment.
  SetPropValue(&material, u"Texture.ImageClassName", u"TGLBlankImage");
  SetPropValue(&material, u"Texture.Image.Width", u"64");
  SetPropValue(&material, u"Texture.Image.ColorFormat", u"6408");
  SetPropValue(&material, u"Texture.MagFilter", u"maNearest");
  SetPropValue(&material, u"Texture.Compression", u"tcNone");
  EXPECT_TRUE(material.MaterialOptions().Contains(moIgnoreFog));
  EXPECT_EQ(material.Texture()->Image()->Width(), 64);
  EXPECT_EQ(material.Texture()->MagFilter(), maNearest);
  // None of the texture settings above switches it on; that needs its own property.
  EXPECT_EQ(GetPropValue(&material, u"Texture.Disabled"), u"True");
  // A name outside the enumeration raises an error and is not ignored.
  EXPECT_THROW(SetPropValue(&material, u"PolygonMode", u"pmNothing"), EConvertError);

  std::unique_ptr<TGLDummyCube> dummy(CreateObject<TGLDummyCube>(nullptr));
  SetPropValue(dummy.get(), u"CubeSize", u"10");
  EXPECT_EQ(dummy->CubeSize(), 10.0f);
  std::unique_ptr<TGLCube> cube(CreateObject<TGLCube>(nullptr));
  SetPropValue(cube.get(), u"Parts", u"[cpTop,cpFront]");
  EXPECT_EQ(cube->Parts(), (TCubeParts{cpTop, cpFront}));
}

TEST(CubeTest, SizesStreamsAndRays) {
  std::unique_ptr<TGLDummyCube> dummy(CreateObject<TGLDummyCube>(nullptr));
  // The dummy cube drops the sign, so -4 gives half-extents of 2.
  dummy->SetCubeSize(-4);
  TVector4f d = dummy->AxisAlignedDimensionsUnscaled();
  EXPECT_EQ(d.X, 2);
  EXPECT_EQ(d.Z, 2);
  // The ray runs straight through the middle, yet a dummy cube is never reported as hit here.
  EXPECT_FALSE(dummy->RayCastIntersect({0, 0, -5, 1}, {0, 0, 1, 0}));

  std::unique_ptr<TGLCube> cube(CreateObject<TGLCube>(nullptr));
  EXPECT_FALSE(cube->CubeSizeStored());
  TVector4f h = cube->AxisAlignedDimensionsUnscaled();
  EXPECT_EQ(h.X, 0.5f);

  TVector4f point, normal;
  ASSERT_TRUE(cube->RayCastIntersect({0, 0, -5, 1}, {0, 0, 1, 0}, &point, &normal));
  // Coming from z = -5, the ray meets the near face at -0.5, and the normal points back towards
  // its start.
  EXPECT_NEAR(point.Z, -0.5f, 1e-5);
  EXPECT_NEAR(point.X, 0, 1e-5);
  EXPECT_NEAR(normal.Z, -1, 1e-5);
  // A ray that starts inside the cube reports no hit, and neither does one with a zero direction.
  EXPECT_FALSE(cube->RayCastIntersect({0, 0, 0, 1}, {0, 0, 1, 0}));
  EXPECT_FALSE(cube->RayCastIntersect({0, 0, -5, 1}, {0, 0, 0, 0}));

  cube->SetCubeHeight(2);
  EXPECT_TRUE(cube->CubeSizeStored());
  TMemoryStream stream;
  cube->WriteData(&stream);
  // Three sizes of four bytes each. The stream must then be rewound, or ReadData would begin at
  // its end.
  EXPECT_EQ(stream.Size(), 12);
  stream.SetPosition(0);
  std::unique_ptr<TGLCube> back(CreateObject<TGLCube>(nullptr));
  back->ReadData(&stream);
  EXPECT_EQ(back->CubeHeight(), 2.0f);

  cube->SetCubeWidth(-4);
  h = cube->AxisAlignedDimensionsUnscaled();
  // Unlike the dummy cube, this one keeps the sign of a negative width: -4 gives -2. The height of
  // 2 set earlier gives 1.
  EXPECT_EQ(h.X, -2);
  EXPECT_EQ(h.Y, 1);
}

}  // namespace
