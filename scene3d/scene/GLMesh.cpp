/*
 * Keeps a growable array of interleaved vertices and draws it as one GL primitive. TVertexList
 * owns the memory and reports edits through Changed; TGLMesh listens to that, marks its cached
 * dimensions stale and passes the change on to its base class. BuildList hands GL pointers
 * straight into the array, so the field order of TVertexData is tied to the GL formats chosen
 * there. CalcNormals writes into the same array and announces the change once at the end.
 */
#include "scene3d/scene/GLMesh.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/XOpenGL.h"

namespace {

constexpr const char* cUnit = "GLMesh";

// The line argument is a small fixed number that tells the checks of this unit apart, not a source
// line.
void Require(bool condition, const char16_t* text, int line) {
  glassert::Check(condition, text, cUnit, line);
}

TVertexData MakeVertex(const TVector3f& v, const TVector3f& n, const TVector4f& c, const TTexPoint& t) {
  TVertexData d;
  d.textCoord = t;
  d.color = c;
  d.normal = n;
  d.coord = v;
  return d;
}

// The unit vector of (b - a) x (c - a); zero for a degenerate triangle.
TVector3f FaceNormal(const TVector3f& a, const TVector3f& b, const TVector3f& c) {
  // Counter-clockwise corners give a normal towards the viewer: a = (0, 0, 0), b = (1, 0, 0), c =
  // (0, 1, 0) yields (0, 0, 1). Swapping a and c flips the sign, which CalcNormals uses for
  // clockwise faces.
  TVector3f n = Vec3fCross(Vec3fSub(b, a), Vec3fSub(c, a));
  Vec3fNormalizeInPlace(n);
  return n;
}

// The comma expression runs the registration during static initialisation; the constant exists
// only for that effect. An explicit call later does nothing because of the done flag.
const bool cRegistered = (RegisterGLMeshClasses(), true);

}  // namespace

void RegisterGLMeshClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TGLMesh>();
}

// ---- TVertexList -------------------------------------------------------------------------

TVertexList::TVertexList(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {}

TVertexList::~TVertexList() {
  // Unlocking comes first because it points FValues back at the kept block, which is the one free
  // must receive.
  SetLocked(false);
  std::free(FValues);
}

void TVertexList::SetCapacity(Integer v) {
  Require(!Locked(), u"Cannot change locked list capacity !", 1);
  // A request below the vertex count is raised to it, so vertices are never cut off here. The
  // block is therefore released only when the list is empty.
  if (v < FCount) v = FCount;
  if (v == FCapacity) return;
  if (v == 0) {
    std::free(FValues);
    FValues = nullptr;
  } else {
    // The result goes to a separate pointer, because a failed realloc leaves the old block valid
    // and FValues must still refer to it. On success the block may have moved, so pointers taken
    // earlier are stale.
    void* p = std::realloc(FValues, size_t(v) * sizeof(TVertexData));
    if (!p) throw EOutOfMemory(u"Out of memory");
    FValues = static_cast<TVertexData*>(p);
  }
  FCapacity = v;
}

void TVertexList::Grow() {
  Require(!Locked(), u"Cannot add to a locked list !", 2);
  SetCapacity(FCapacity + FGrowth);
}

void TVertexList::AddVertex(const TVertexData& vertexData) {
  if (FCount == FCapacity) Grow();
  FValues[FCount] = vertexData;
  ++FCount;
  Changed();
}

void TVertexList::AddVertex3(const TVertexData& vd1, const TVertexData& vd2, const TVertexData& vd3) {
  // Grows once at most, so FGrowth has to be at least 3 for a full list to take all three
  // vertices. Changed is raised once for the whole triangle.
  if (FCount + 3 > FCapacity) Grow();
  FValues[FCount] = vd1;
  FValues[FCount + 1] = vd2;
  FValues[FCount + 2] = vd3;
  FCount += 3;
  Changed();
}

void TVertexList::AddVertex(const TVector3f& aVertex, const TVector3f& aNormal, const TVector4f& aColor,
                            const TTexPoint& aTexPoint) {
  AddVertex(MakeVertex(aVertex, aNormal, aColor, aTexPoint));
}

void TVertexList::AddVertex(const TVector3f& vertex, const TVector3f& normal, const TVector4f& color) {
  AddVertex(MakeVertex(vertex, normal, color, TTexPoint{0, 0}));
}

void TVertexList::AddVertex(const TVector3f& vertex, const TVector3f& normal) {
  // Without a colour the vertex becomes opaque black, and without texture coordinates it gets (0,
  // 0).
  AddVertex(MakeVertex(vertex, normal, TVector4f{0, 0, 0, 1}, TTexPoint{0, 0}));
}

void TVertexList::DuplicateVertex(Integer index) {
  Require(index >= 0 && index < FCount, u"Assertion failure", 3);
  if (FCount == FCapacity) Grow();
  // The source is read by index after Grow, since growing may have moved the block.
  FValues[FCount] = FValues[index];
  ++FCount;
  Changed();
}

// Gives the memory back as well, so the next added vertex allocates afresh.
void TVertexList::Clear() {
  Require(!Locked(), u"Cannot clear a locked list !", 4);
  std::free(FValues);
  FValues = nullptr;
  FCount = 0;
  FCapacity = 0;
  Changed();
}

TVertexData TVertexList::Vertices(Integer index) const {
  // The unsigned comparison covers both ends: -1 turns into 4294967295 and fails just like an
  // index past the last vertex.
  Require(Cardinal(index) < Cardinal(FCount), u"Assertion failure", 5);
  return FValues[index];
}

void TVertexList::SetVertices(Integer index, const TVertexData& v) {
  Require(Cardinal(index) < Cardinal(FCount), u"Assertion failure", 6);
  FValues[index] = v;
  Changed();
}

void TVertexList::SetVertexCoord(Integer i, const TVector3f& v) {
  // The four field setters use the index unchecked, unlike SetVertices, so the caller must keep it
  // between 0 and the count less one.
  FValues[i].coord = v;
  Changed();
}
void TVertexList::SetVertexNormal(Integer i, const TVector3f& v) {
  FValues[i].normal = v;
  Changed();
}
void TVertexList::SetVertexTexCoord(Integer i, const TTexPoint& v) {
  FValues[i].textCoord = v;
  Changed();
}
void TVertexList::SetVertexColor(Integer i, const TVector4f& v) {
  FValues[i].color = v;
  Changed();
}

TVector3f TVertexList::SumVertexCoords() const {
  TVector3f s{0, 0, 0};
  for (Integer i = 0; i < FCount; ++i) Vec3fAddInPlace(s, FValues[i].coord);
  return s;
}

void TVertexList::GetExtents(TVector3f& min, TVector3f& max) const {
  const Single inf = std::numeric_limits<Single>::infinity();
  // Starting from inverted infinities lets the first vertex set both ends. An empty list returns
  // them unchanged, with min above max.
  min = {inf, inf, inf};
  max = {-inf, -inf, -inf};
  for (Integer i = 0; i < FCount; ++i) {
    const TVector3f& c = FValues[i].coord;
    const Single v[3] = {c.X, c.Y, c.Z};
    Single* mn[3] = {&min.X, &min.Y, &min.Z};
    Single* mx[3] = {&max.X, &max.Y, &max.Z};
    for (int k = 0; k < 3; ++k) {
      if (v[k] < *mn[k]) *mn[k] = v[k];
      if (v[k] > *mx[k]) *mx[k] = v[k];
    }
  }
}

void TVertexList::NormalizeNormals() {
  for (Integer i = 0; i < FCount; ++i) Vec3fNormalizeInPlace(FValues[i].normal);
}

void TVertexList::Translate(const TVector3f& v) {
  for (Integer i = 0; i < FCount; ++i) Vec3fAddInPlace(FValues[i].coord, v);
}

// Only the positions are blended; normals, colours and texture coordinates come from this list.
// With 2 and 6 on one axis and a factor of 0.25 the result is 3. The factor is not limited, so
// values outside 0 to 1 extrapolate. The caller owns the new list.
TVertexList* TVertexList::CreateInterpolatedCoords(const TVertexList* list2, Single lerpFactor) const {
  Require(list2 && list2->FCount == FCount, u"Assertion failure", 7);
  auto* result = CreateObject<TVertexList>(nullptr);
  result->SetCapacity(FCount);
  if (FCount) std::memcpy(result->FValues, FValues, size_t(FCount) * sizeof(TVertexData));
  result->FCount = FCount;
  for (Integer i = 0; i < FCount; ++i) {
    const TVector3f& a = FValues[i].coord;
    const TVector3f& b = list2->FValues[i].coord;
    TVector3f p = a;
    Vec3fAddScaledInPlace(p, Vec3fSub(b, a), lerpFactor);
    result->FValues[i].coord = p;
  }
  return result;
}

// All three arrays step by the size of a whole vertex, so GL skips the other fields. GL keeps the
// addresses, not the data, so adding vertices or clearing the list before drawing can leave it
// with stale pointers. Colours are not set up here.
void TVertexList::DefineOpenGLArrays() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->EnableClientState(GL_VERTEX_ARRAY);
  gl->VertexPointer(3, GL_FLOAT, sizeof(TVertexData), FirstVertex());
  gl->EnableClientState(GL_NORMAL_ARRAY);
  gl->NormalPointer(GL_FLOAT, sizeof(TVertexData), FirstNormal());
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  xgl->EnableClientState(GL_TEXTURE_COORD_ARRAY);
  xgl->TexCoordPointer(2, GL_FLOAT, sizeof(TVertexData), FirstTexPoint());
}

void TVertexList::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TVertexList*>(Source)) {
    if (src == this) return;
    const Integer n = src->FCount;
    if (n == 0) {
      std::free(FValues);
      FValues = nullptr;
    } else {
      void* p = std::realloc(FValues, size_t(n) * sizeof(TVertexData));
      if (!p) throw EOutOfMemory(u"Out of memory");
      FValues = static_cast<TVertexData*>(p);
      std::memcpy(FValues, src->FValues, size_t(n) * sizeof(TVertexData));
    }
    // The block now fits exactly, so the next added vertex has to grow it.
    FCount = FCapacity = n;
    return;
  }
  TGLUpdateAbleObject::Assign(Source);
}

// Driver memory for vertex arrays comes from a window-system call this
// binding does not carry, so a lock request always keeps the ordinary block.
void TVertexList::SetLocked(bool v) {
  if (v == Locked()) return;
  if (!CurrentGLContext() || !CurrentGL()->NV_vertex_array_range) return;
  if (!v) {
    // Only a driver block could have been taken; return to the kept one.
    FValues = FLockedOldValues;
    FLockedOldValues = nullptr;
  }
}

// Pairs with LeaveLockSection around a draw; both do nothing on an unlocked list. The range given
// to the driver is in bytes and covers the used vertices only.
void TVertexList::EnterLockSection() {
  if (!Locked()) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->VertexArrayRangeNV(FCount * Integer(sizeof(TVertexData)), FValues);
  gl->EnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
}

void TVertexList::LeaveLockSection() {
  if (!Locked()) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->DisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  gl->FlushVertexArrayRangeNV();
}

// ---- TGLMesh -------------------------------------------------------------------------------

TGLMesh::TGLMesh(TComponent* AOwner) : TGLStageObject(AOwner) {
  FVertices = std::make_unique<TVertexList>(this);
  const TVector3f up{0, 0, 1};
  const TVector4f none{0, 0, 0, 0};
  FVertices->AddVertex(TVector3f{1, 0, 0}, up, none, TTexPoint{0, 0});
  FVertices->AddVertex(TVector3f{0, 1, 0}, up, none, TTexPoint{0, 0});
  FVertices->AddVertex(TVector3f{0, 0, 1}, up, none, TTexPoint{0, 0});
  // Connected after the three default vertices are in, so adding them does not call
  // StructureChanged on a mesh still being built.
  FVertices->OnNotifyChange = [this](TObject*) { StructureChanged(); };
  // A negative X marks the cache as stale. Real values are absolute and cannot be negative, so no
  // separate flag is needed.
  FAxisAlignedDimensionsCache.X = -1;
  FVertexMode = vmVNCT;
}

TGLMesh::~TGLMesh() { FVertices.reset(); }

void TGLMesh::SetMode(TMeshMode v) {
  if (v == FMode) return;
  FMode = v;
  StructureChanged();
}

void TGLMesh::SetVertexMode(TVertexMode v) {
  if (v == FVertexMode) return;
  FVertexMode = v;
  StructureChanged();
}

void TGLMesh::SetVertices(const TVertexList* v) {
  if (v == FVertices.get()) return;
  FVertices->Assign(v);
  // TVertexList::Assign replaces the data without raising Changed, so the change is announced
  // here.
  StructureChanged();
}

void TGLMesh::StructureChanged() {
  FAxisAlignedDimensionsCache.X = -1;
  TGLStageObject::StructureChanged();
}

TVector4f TGLMesh::AxisAlignedDimensionsUnscaled() {
  if (FAxisAlignedDimensionsCache.X >= 0) return FAxisAlignedDimensionsCache;
  TVector3f mn, mx;
  FVertices->GetExtents(mn, mx);
  // Half sizes are measured from the origin, not from the middle of the mesh: X running from -3 to
  // 2 gives 3.
  FAxisAlignedDimensionsCache.X = std::max(std::fabs(mn.X), std::fabs(mx.X));
  FAxisAlignedDimensionsCache.Y = std::max(std::fabs(mn.Y), std::fabs(mx.Y));
  FAxisAlignedDimensionsCache.Z = std::max(std::fabs(mn.Z), std::fabs(mx.Z));
  return FAxisAlignedDimensionsCache;
}

void TGLMesh::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLMesh*>(Source)) {
    FVertices->Assign(src->FVertices.get());
    FMode = src->FMode;
    FVertexMode = src->FVertexMode;
    return;
  }
  TGLCustomSceneObject::Assign(Source);
}

void TGLMesh::BuildList(TRenderContextInfo& rci) {
  const bool direct = ObjectStyle().Contains(osDirectDraw);
  // The lock section must be left again on each way out, which is why the error branches below
  // leave it before throwing or failing.
  if (direct) FVertices->EnterLockSection();
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  const GLsizei stride = sizeof(TVertexData);
  switch (FVertexMode) {
    case vmV: gl->InterleavedArrays(GL_V3F, stride, FVertices->FirstVertex()); break;
    // The GL formats fix the order of neighbouring fields, so each call starts at the first field
    // its format contains and the stride skips the rest.
    case vmVN: gl->InterleavedArrays(GL_N3F_V3F, stride, FVertices->FirstNormal()); break;
    case vmVNC: gl->InterleavedArrays(GL_C4F_N3F_V3F, stride, FVertices->FirstColor()); break;
    case vmVNCT:
    // Stride 0 means tightly packed: 2 + 4 + 3 + 3 floats, 48 bytes per vertex. TVertexData must
    // have exactly that layout, with no padding and no added field. vmVNT sends its colours too,
    // but does not switch on colour material below.
    case vmVNT: gl->InterleavedArrays(GL_T2F_C4F_N3F_V3F, 0, FVertices->FirstEntry()); break;
    case vmVT: {
      // GL's interleaved format for texture and position wants the two side by side, while colour
      // and normal lie between them here, so the pointers are set one by one. InterleavedArrays
      // would switch unused arrays off itself; here it is done by hand.
      gl->DisableClientState(GL_NORMAL_ARRAY);
      gl->DisableClientState(GL_COLOR_ARRAY);
      TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
      xgl->EnableClientState(GL_TEXTURE_COORD_ARRAY);
      xgl->TexCoordPointer(2, GL_FLOAT, stride, FVertices->FirstTexPoint());
      gl->EnableClientState(GL_VERTEX_ARRAY);
      gl->VertexPointer(3, GL_FLOAT, stride, FVertices->FirstVertex());
      break;
    }
    default:
      if (direct) FVertices->LeaveLockSection();
      throw Exception(u"Interleaved Array format not supported yet. Sorry.");
  }
  if (FVertexMode == vmVNC || FVertexMode == vmVNCT) {
    TGLStateCache* st = rci.GLStates;
    st->Enable(stColorMaterial);
    // Makes the vertex colours drive the ambient and diffuse material, which lighting would
    // otherwise take from the material alone.
    gl->ColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const TVector4f black{0, 0, 0, 1}, ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1};
    st->SetGLMaterialColors(cmFront, black, ambient, diffuse, black, 0);
    st->SetGLMaterialColors(cmBack, black, ambient, diffuse, black, 0);
  }
  // Indexed by FMode, so the order must follow TMeshMode; the check below keeps the index inside
  // the table.
  static const GLenum primitives[] = {GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_TRIANGLES,
                                      GL_QUAD_STRIP,     GL_QUADS,        GL_POLYGON};
  if (FMode > mmPolygon) {
    if (direct) FVertices->LeaveLockSection();
    glassert::Fail(u"Assertion failure", cUnit, 20);
  }
  gl->DrawArrays(primitives[FMode], 0, FVertices->Count());
  if (direct) FVertices->LeaveLockSection();
}

void TGLMesh::CalcNormals(TFaceWinding Frontface) {
  TVertexData* v = FVertices->Values();
  const Integer n = FVertices->Count();
  const bool cw = Frontface == fwClockWise;
  switch (FMode) {
    case mmTriangleStrip:
      for (Integer i = 0; i + 2 < n; ++i) {
        if (cw == (i % 2 == 0))
          v[i].normal = FaceNormal(v[i].coord, v[i + 1].coord, v[i + 2].coord);
        else
          v[i].normal = FaceNormal(v[i + 2].coord, v[i + 1].coord, v[i].coord);
      }
      break;
    case mmTriangles:
    case mmQuads: {
      const Integer size = FMode == mmTriangles ? 3 : 4;
      // The integer division ignores an incomplete last face: 8 vertices as triangles make 2
      // faces, and the last two vertices keep their normals.
      for (Integer k = 0; k < n / size; ++k) {
        const TVertexData* f = v + k * size;
        // A quad's normal comes from its first three corners, so the fourth is taken to lie in the
        // same plane. All corners share it, which gives flat faces.
        const TVector3f normal = cw ? FaceNormal(f[2].coord, f[1].coord, f[0].coord)
                                    : FaceNormal(f[0].coord, f[1].coord, f[2].coord);
        for (Integer j = 0; j < size; ++j) v[k * size + j].normal = normal;
      }
      break;
    }
    case mmPolygon:
      // Fewer than three vertices span no plane, so their normals stay as they are. Otherwise the
      // first three decide for the whole polygon.
      if (n > 2) {
        const TVector3f normal =
            cw ? FaceNormal(v[2].coord, v[1].coord, v[0].coord) : FaceNormal(v[0].coord, v[1].coord, v[2].coord);
        for (Integer j = 0; j < n; ++j) v[j].normal = normal;
      }
      break;
    default:
      // Triangle fans and quad strips end here; no normals are worked out for them.
      glassert::Fail(u"Assertion failure", cUnit, 30);
  }
  // The normals were written directly through Values, which raises no event, so the change is
  // reported here.
  StructureChanged();
}

namespace {

// Values set by name go through the same setters as code does, so they announce the change too.
// The mode names stand in the same order as the primitives table in BuildList.
const auto publishedMesh =
    TPublished<TGLMesh>()
        .Enum(u"Mode", &TGLMesh::Mode, &TGLMesh::SetMode,
              {u"mmTriangleStrip", u"mmTriangleFan", u"mmTriangles", u"mmQuadStrip", u"mmQuads", u"mmPolygon"})
        .Enum(u"VertexMode", &TGLMesh::VertexMode, &TGLMesh::SetVertexMode,
              {u"vmV", u"vmVN", u"vmVNC", u"vmVNCT", u"vmVNT", u"vmVT"});

}  // namespace
