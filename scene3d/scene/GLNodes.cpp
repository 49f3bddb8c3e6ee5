/*
 * Builds and edits ordered lists of 3-D points, derives geometry from them and draws them as a
 * filled polygon. A node's notifying setters and the list's own edits end in the list's
 * NotifyChange, which reaches the owner unless an update is open. Bulk edits write the nodes
 * silently through SetDirectVector and report once when they finish. Drawing feeds node or spline
 * points to the GLU tessellator, whose callbacks share one TTessState and issue immediate-mode
 * OpenGL calls, so a GL context must be current.
 */
#include "scene3d/scene/GLNodes.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLUEntryPoints.h"

namespace {

constexpr const char* Unit = "GLNodes";

// W is not among the published properties. Values set by name go through the notifying setters.
const auto kPublished = TPublished<TGLNode>()
                            .Real(u"X", &TGLNode::X, &TGLNode::SetX)
                            .Real(u"Y", &TGLNode::Y, &TGLNode::SetY)
                            .Real(u"Z", &TGLNode::Z, &TGLNode::SetZ);

}  // namespace

// ---- TGLNode -----------------------------------------------------------------

void TGLNode::Assign(const TPersistent* Source) {
  // Copies W too, and silently: unlike the setters, this path does not call the list's
  // NotifyChange.
  if (auto* n = dynamic_cast<const TGLNode*>(Source)) {
    FCoords = n->FCoords;
    return;
  }
  TCollectionItem::Assign(Source);
}

String TGLNode::DisplayName() const {
  // (1, -2.5, 0) gives "1.0000; -2.5000; 0.0000". Three huge values can need more than 128
  // characters; snprintf then cuts the text instead of overrunning the buffer.
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.4f; %.4f; %.4f", double(FCoords.X), double(FCoords.Y), double(FCoords.Z));
  return FromUtf8(buf);
}

// Null when the node sits in no collection or in one that is not a TGLNodes, which is why the
// setters test the result before notifying.
TGLNodes* TGLNode::Nodes() const { return dynamic_cast<TGLNodes*>(Collection()); }

void TGLNode::SetAsVector(const TVector4f& Value) {
  FCoords = Value;
  if (auto* n = Nodes()) n->NotifyChange();
}

void TGLNode::SetAsAffineVector(const TVector3f& Value) {
  FCoords.X = Value.X;
  FCoords.Y = Value.Y;
  FCoords.Z = Value.Z;
  if (auto* n = Nodes()) n->NotifyChange();
}

// Callers pass 0, 1 or 2 for X, Y or Z. It notifies even when the value is unchanged.
void TGLNode::SetCoordinate(Integer Index, Single Value) {
  FCoords[Index] = Value;
  if (auto* n = Nodes()) n->NotifyChange();
}

// ---- TGLNodes ----------------------------------------------------------------

TGLNodes::TGLNodes(TPersistent* AOwner, TCollectionItemClass AItemClass)
    : TOwnedCollection(AOwner, AItemClass.Create ? std::move(AItemClass) : ItemClassOf<TGLNode>()) {}

TGLNodes* TGLNodes::CreateCopy(const TGLNodes* Source, TPersistent* AOwner) {
  if (!Source) return nullptr;
  auto* copy = CreateObject<TGLNodes>(AOwner, Source->ItemClass());
  copy->Assign(Source);
  return copy;
}

// Silent while an update is open, because EndUpdate reports the whole batch. An owner that is not
// a TGLUpdateAbleComponent is simply not told.
void TGLNodes::NotifyChange() {
  if (UpdateCount() != 0) return;
  if (auto* owner = dynamic_cast<TGLUpdateAbleComponent*>(GetOwner())) owner->NotifyChange(this);
}

void TGLNodes::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  if (!FQuietUpdate) NotifyChange();
}

// The class library's EndUpdate reports the batch through Update; the owner
// is told once, here.
void TGLNodes::EndUpdate() {
  // The flag mutes the Update override during the inherited call, so the NotifyChange below is the
  // only report. It must be cleared on the exception path too, or later single changes would stay
  // silent.
  FQuietUpdate = true;
  try {
    TOwnedCollection::EndUpdate();
  } catch (...) {
    FQuietUpdate = false;
    throw;
  }
  FQuietUpdate = false;
  // After an inner EndUpdate of nested updates the count is still above zero, so only the
  // outermost one notifies.
  if (UpdateCount() == 0) NotifyChange();
}

void TGLNodes::AddNode(const TGLCustomCoordinates* Coords) {
  // The open update holds the notification back until the coordinates are in; otherwise the owner
  // could see the new node still at zero. The update is closed on the exception path as well, to
  // keep the count balanced. Null Coords add a node with all four components zero.
  BeginUpdate();
  try {
    Add()->SetDirectVector(Coords ? Coords->AsVector() : TVector4f{0, 0, 0, 0});
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TGLNodes::AddNode(Single X, Single Y, Single Z) { AddNode(TVector4f{X, Y, Z, 1}); }

void TGLNodes::AddNode(const TVector4f& Value) {
  BeginUpdate();
  try {
    Add()->SetDirectVector(Value);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TGLNodes::AddNode(const TVector3f& Value) { AddNode(TVector4f{Value.X, Value.Y, Value.Z, 0}); }

void TGLNodes::AddXYArc(Single XRadius, Single YRadius, Single StartAngle, Single StopAngle, Integer NbSegments,
                        const TVector3f& Center) {
  BeginUpdate();
  try {
    const Single a0 = FloatDegreesToRadians(StartAngle);
    // Both ends are included: 0 to 90 degrees in 2 segments gives nodes at 0, 45 and 90. Radii 2
    // and 1 around the origin place them at (2, 0), (1.414, 0.707) and (0, 1). Each angle is
    // computed from a0, so rounding errors do not add up along the arc.
    const Single step = FloatDegreesToRadians(StopAngle - StartAngle) / NbSegments;
    for (Integer i = 0; i <= NbSegments; ++i) {
      Single s, c;
      FloatSinCos(a0 + i * step, s, c);
      Add()->SetDirectVector({XRadius * c + Center.X, YRadius * s + Center.Y, Center.Z, 1});
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The plain mean of the nodes, ignoring W. An empty list returns zero before the division by n.
TVector3f TGLNodes::Barycenter() const {
  TVector3f r{0, 0, 0};
  const Integer n = Count();
  if (n == 0) return r;
  for (Integer i = 0; i < n; ++i) Vec3fAddInPlace(r, Items(i)->AsAffineVector());
  Vec3fScaleInPlace(r, 1.0f / n);
  return r;
}

TVector3f TGLNodes::Normal() const {
  if (Count() < 3) return {0, 0, 0};
  return Vec3fTriangleNormal(Items(0)->AsAffineVector(), Items(1)->AsAffineVector(), Items(2)->AsAffineVector());
}

// End nodes use their single neighbour, inner nodes the chord between both neighbours. For
// (0,0,0), (1,0,0), (1,1,0) the tangent at node 1 is (1,1,0) scaled to unit length, about (0.707,
// 0.707, 0). A single node gives zero.
TVector3f TGLNodes::Vector(Integer I) const {
  glassert::Check(I >= 0 && I < Count(), String(), Unit, __LINE__);
  const Integer n = Count();
  auto P = [this](Integer k) { return Items(k)->AsAffineVector(); };
  TVector3f v;
  if (I == 0)
    v = n > 1 ? Vec3fSub(P(1), P(0)) : TVector3f{0, 0, 0};
  else if (I == n - 1)
    v = Vec3fSub(P(I), P(I - 1));
  else
    v = Vec3fSub(P(I + 1), P(I - 1));
  // The limit is on the squared length, so chords shorter than about 0.003 count as having no
  // direction.
  if (Vec3fLengthSq(v) >= 1e-5f) {
    Vec3fNormalizeInPlace(v);
    return v;
  }
  bool found = false;
  for (Integer b = 1; I + b < n && !found; ++b) {
    v = Vec3fSub(P(I + b), P(I));
    found = Vec3fLengthSq(v) > 1e-5f;
  }
  for (Integer d = 1; I - d > 0 && !found; ++d) {
    v = Vec3fSub(P(I), P(I - d));
    found = Vec3fLengthSq(v) > 1e-5f;
  }
  if (!found) return {0, 0, 0};
  Vec3fNormalizeInPlace(v);
  return v;
}

// An empty list leaves Min at plus infinity and Max at minus infinity, so callers must check Count
// before using the box.
void TGLNodes::GetExtents(TVector3f& Min, TVector3f& Max) const {
  const Single inf = std::numeric_limits<Single>::infinity();
  Min = {inf, inf, inf};
  Max = {-inf, -inf, -inf};
  for (Integer i = 0; i < Count(); ++i) {
    const TVector4f& v = Items(i)->AsVector();
    for (int k = 0; k < 3; ++k) {
      if (v[k] < Min[k]) Min[k] = v[k];
      if (v[k] > Max[k]) Max[k] = v[k];
    }
  }
}

// SetDirectVector keeps the loop quiet, so moving a thousand nodes costs one notification. W is
// left alone.
void TGLNodes::Translate(const TVector3f& Tv) {
  for (Integer i = 0; i < Count(); ++i) {
    TVector4f v = Items(i)->AsVector();
    v.X += Tv.X;
    v.Y += Tv.Y;
    v.Z += Tv.Z;
    Items(i)->SetDirectVector(v);
  }
  NotifyChange();
}

void TGLNodes::Scale(const TVector3f& Fv) {
  for (Integer i = 0; i < Count(); ++i) {
    TVector4f v = Items(i)->AsVector();
    v.X *= Fv.X;
    v.Y *= Fv.Y;
    v.Z *= Fv.Z;
    Items(i)->SetDirectVector(v);
  }
  NotifyChange();
}

void TGLNodes::Scale(Single F) { Scale(TVector3f{F, F, F}); }

namespace {

// Each coordinate on the right-hand side is the value before the turn.
template <int A, int B>
void RotatePairs(TGLNodes* nodes, Single Angle, bool plusOnA) {
  // Angle is in degrees. Turning (0,1,0) by 90 about X gives Z = -1, while turning (1,0,0) by 90
  // about Z gives Y = 1; plusOnA selects between these two sign patterns.
  Single s, c;
  FloatSinCos(Angle * cPIdiv180, s, c);
  for (Integer i = 0; i < nodes->Count(); ++i) {
    TVector4f v = nodes->Items(i)->AsVector();
    const Single a = v[A], b = v[B];
    if (plusOnA) {
      v[A] = c * a + s * b;
      v[B] = c * b - s * a;
    } else {
      v[A] = c * a - s * b;
      v[B] = c * b + s * a;
    }
    nodes->Items(i)->SetDirectVector(v);
  }
  nodes->NotifyChange();
}

}  // namespace

// About X: Y' = cY + sZ, Z' = cZ - sY.
void TGLNodes::RotateAroundX(Single Angle) { RotatePairs<1, 2>(this, Angle, true); }
// About Y: X' = cX + sZ, Z' = cZ - sX.
void TGLNodes::RotateAroundY(Single Angle) { RotatePairs<0, 2>(this, Angle, true); }
// About Z: X' = cX - sY, Y' = cY + sX.
void TGLNodes::RotateAroundZ(Single Angle) { RotatePairs<0, 1>(this, Angle, false); }

// The arrays are temporary and die on return, so the spline must not depend on them after
// construction. The fourth coordinate array is passed as null: W is not interpolated.
TCubicSpline* TGLNodes::CreateNewCubicSpline() const {
  const Integer n = Count();
  std::vector<Single> x(n), y(n), z(n);
  for (Integer i = 0; i < n; ++i) {
    const TVector4f& v = Items(i)->AsVector();
    x[i] = v.X;
    y[i] = v.Y;
    z[i] = v.Z;
  }
  return CreateObject<TCubicSpline>(x.data(), y.data(), z.data(), nullptr, n);
}

// ---- Tessellation ----------------------------------------------------------------

namespace {

// What the tessellator's callbacks work on during one polygon. The vertex
// records live in a deque, which never moves what it already holds: the
// tessellator keeps pointers to the records it was given and to the ones
// its combine callback made, however many of them there are.
struct TTessState {
  bool textured = false;
  std::deque<std::array<Single, 3>> scratch;
  // First exception thrown inside a guarded callback, kept until the tessellator has returned.
  std::exception_ptr failure;
  GLenum error = 0;
};

// Exceptions must not unwind through the GLU library's own frames, so they are stored here and
// rethrown by RenderTesselatedPolygon. After a first failure or GLU error the remaining drawing
// callbacks do nothing.
template <class F>
void Guarded(TTessState* st, F&& f) {
  if (st->failure || st->error) return;
  try {
    f();
  } catch (...) {
    st->failure = std::current_exception();
  }
}

void GLAPIENTRY TessBegin(GLenum type, void* data) {
  auto* st = static_cast<TTessState*>(data);
  Guarded(st, [&] { CurrentGL()->Begin_(type); });
}

void GLAPIENTRY TessEnd(void* data) {
  auto* st = static_cast<TTessState*>(data);
  Guarded(st, [&] { CurrentGL()->End_(); });
}

void GLAPIENTRY TessVertex(void* vertex, void* data) {
  auto* st = static_cast<TTessState*>(data);
  Guarded(st, [&] {
    // The record is just three Singles; its X and Y double as the texture coordinates.
    const Single* v = static_cast<const Single*>(vertex);
    if (st->textured) CurrentMultitextureCoordinator()->TexCoord2f(v[0], v[1]);
    CurrentGL()->Vertex3fv(v);
  });
}

void GLAPIENTRY TessError(GLenum error, void* data) {
  auto* st = static_cast<TTessState*>(data);
  // Later errors are usually consequences of the first, so the first one is kept.
  if (!st->error) st->error = error;
}

// Called where contour edges cross or points merge. Position alone is enough for the new record,
// since TessVertex takes the texture coordinates from it; weights and source vertices are
// therefore ignored.
void GLAPIENTRY TessCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData,
                            void* data) {
  auto* st = static_cast<TTessState*>(data);
  st->scratch.push_back({Single(coords[0]), Single(coords[1]), Single(coords[2])});
  *outData = st->scratch.back().data();
}

}  // namespace

void TGLNodes::RenderTesselatedPolygon(bool ATextured, const TVector3f* ANormal, Integer ASplineDivisions,
                                       bool AInvertNormals) {
  const Integer n = Count();
  // Fewer than three points enclose no area.
  if (n < 3) return;
  const TGLUEntryPoints& glu = GLU();
  TTessState st;
  st.textured = ATextured;

  GLUtesselator* tess = glu.NewTess();
  if (!tess) throw EOutOfMemory(u"Out of memory");
  // Deletes the tessellator on every way out, including the throws below.
  struct TessGuard {
    const TGLUEntryPoints& glu;
    GLUtesselator* tess;
    ~TessGuard() { glu.DeleteTess(tess); }
  } guard{glu, tess};

  glu.TessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&TessBegin));
  glu.TessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&TessEnd));
  glu.TessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessVertex));
  glu.TessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&TessError));
  glu.TessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCombine));

  // Without ANormal, GLU works out the projection plane from the points, and no normal is sent to
  // OpenGL.
  if (ANormal) {
    CurrentGL()->Normal3fv(&ANormal->X);
    glu.TessNormal(tess, ANormal->X, ANormal->Y, ANormal->Z);
  }
  glu.TessBeginPolygon(tess, &st);
  glu.TessBeginContour(tess);

  // Coordinates as doubles for the tessellator, one triple per vertex,
  // sized before the first one is handed over.
  std::vector<std::array<GLdouble, 3>> coords;
  // GLU keeps both pointers until TessEndPolygon. Without the reserve calls below, push_back could
  // reallocate coords and leave it reading freed memory. Nodes fed directly must likewise stay
  // unchanged until then.
  auto feed = [&](Single* data) {
    coords.push_back({data[0], data[1], data[2]});
    glu.TessVertex(tess, coords.back().data(), data);
  };
  if (ASplineDivisions > 1) {
    std::unique_ptr<TCubicSpline, void (*)(TCubicSpline*)> spline(CreateNewCubicSpline(),
                                                                   [](TCubicSpline* s) { FreeObject(s); });
    // Three nodes with 4 divisions give last = 8, so nine points at parameters 0, 0.25, up to 2.
    // AInvertNormals walks them backwards, which reverses the contour's direction.
    const Integer last = ASplineDivisions * (n - 1);
    coords.reserve(last + 1);
    for (Integer k = 0; k <= last; ++k) {
      const Integer i = AInvertNormals ? last - k : k;
      const TVector3f p = spline->SplineAffineVector(Single(i) / ASplineDivisions);
      st.scratch.push_back({p.X, p.Y, p.Z});
      feed(st.scratch.back().data());
    }
  } else {
    coords.reserve(n);
    for (Integer k = 0; k < n; ++k) feed(Items(AInvertNormals ? n - 1 - k : k)->AsAddress());
  }
  glu.TessEndContour(tess);
  glu.TessEndPolygon(tess);

  // A stored exception takes precedence over a GLU error code, and both wait until GLU has
  // finished with the polygon.
  if (st.failure) std::rethrow_exception(st.failure);
  if (st.error) {
    const GLubyte* text = glu.ErrorString(st.error);
    throw EAssertionFailed(IntToStr(Integer(st.error)) + u": " +
                           FromUtf8(text ? reinterpret_cast<const char*>(text) : ""));
  }
}
