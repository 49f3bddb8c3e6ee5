/*
 * Tessellates spheres and superellipsoids into immediate-mode fans and strips, and answers ray and
 * silhouette queries for them. Both BuildList methods hand a point function and small vertex, cap
 * and texture callbacks to BuildSphereShape, which walks caps and stacks with angles derived from
 * the shared fields. The setters store a changed value and then call StructureChanged. Ray casts
 * and silhouettes take a full sphere of FRadius, whatever the zone, sector or exponents. During
 * static initialisation the property tables are built first, then the two drawable classes are
 * registered.
 */
#include "scene3d/scene/GLQuadricObject.h"

#include <algorithm>
#include <cmath>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"

namespace {

constexpr const char* Unit = "GLObjects";

const auto kPublishedQuadric =
    TPublished<TGLQuadricObject>()
        .Enum(u"Normals", &TGLQuadricObject::Normals, &TGLQuadricObject::SetNormals, {u"nsFlat", u"nsSmooth", u"nsNone"})
        .Enum(u"NormalDirection", &TGLQuadricObject::NormalDirection, &TGLQuadricObject::SetNormalDirection,
              {u"ndInside", u"ndOutside"});

// The four angle getters return narrow integer types, so lambdas widen them to Integer; their
// setters already take an Integer and clamp it.
const auto kPublishedSphere =
    TPublished<TGLSphereBase>()
        .Real(u"Radius", &TGLSphereBase::Radius, &TGLSphereBase::SetRadius)
        .Int(u"Slices", &TGLSphereBase::Slices, &TGLSphereBase::SetSlices)
        .Int(u"Stacks", &TGLSphereBase::Stacks, &TGLSphereBase::SetStacks)
        .Int(u"Top", [](const TGLSphereBase& s) { return Integer(s.Top()); }, &TGLSphereBase::SetTop)
        .Int(u"Bottom", [](const TGLSphereBase& s) { return Integer(s.Bottom()); }, &TGLSphereBase::SetBottom)
        .Int(u"Start", [](const TGLSphereBase& s) { return Integer(s.Start()); }, &TGLSphereBase::SetStart)
        .Int(u"Stop", [](const TGLSphereBase& s) { return Integer(s.Stop()); }, &TGLSphereBase::SetStop)
        .Enum(u"TopCap", &TGLSphereBase::TopCap, &TGLSphereBase::SetTopCap, {u"ctNone", u"ctCenter", u"ctFlat"})
        .Enum(u"BottomCap", &TGLSphereBase::BottomCap, &TGLSphereBase::SetBottomCap,
              {u"ctNone", u"ctCenter", u"ctFlat"});

const auto kPublishedSuper = TPublished<TGLSuperellipsoid>()
                                 .Real(u"xyCurve", &TGLSuperellipsoid::xyCurve, &TGLSuperellipsoid::SetxyCurve)
                                 .Real(u"zCurve", &TGLSuperellipsoid::zCurve, &TGLSuperellipsoid::SetzCurve);

Double Rad(Integer degrees) { return Double(ExtDegreesToRadians(Extended(degrees))); }

// Zone and sector limits in radians, plus the azimuth step dH and the elevation step dV. With the
// default angles and 16 slices and stacks, dH is 360 / 16 = 22.5 degrees and dV is 180 / 16 =
// 11.25 degrees.
struct Angles {
  Double t0, b0, s0, s1, dH, dV;
  // Members initialise in declaration order, so dH and dV must stay declared after the four angles
  // they read. The divisions rely on SetSlices and SetStacks keeping both counts at 1 or more.
  Angles(const TGLSphereBase& s)
      : t0(Rad(s.Top())), b0(Rad(s.Bottom())), s0(Rad(s.Start())), s1(Rad(s.Stop())),
        dH((s1 - s0) / s.Slices()), dV((t0 - b0) / s.Stacks()) {}
};

// Takes n by value: the negation must not reach the caller's point, which is sent as a vertex
// right afterwards.
void Normal(TGLExtensionsAndEntryPoints* gl, TVector3f n, bool inv) {
  if (inv) Vec3fNegateInPlace(n);
  gl->Normal3fv(&n.X);
}

// Sends the faces of a sphere-like shape between its Top and Bottom and from
// its Start to its Stop: the top cap as a fan, the stacks as strips, the
// bottom cap as a fan. Point(p, a) is the point of the unit shape at
// elevation p and azimuth a, also its normal; Vertex sends such a point as
// a vertex; CapY(p) is the height of a flat cap's centre at elevation p;
// CapTex(a) sends the texture coordinate of a cap point at azimuth a. The
// bottom fan of a flat cap sends its normals only with flatBottomNormals.
template <class TPoint, class TVertex, class TCapY, class TCapTex>
void BuildSphereShape(const TGLSphereBase& s, TGLExtensionsAndEntryPoints* gl, TGLMultitextureCoordinator* xgl,
                      bool inv, bool flatBottomNormals, TPoint Point, TVertex Vertex, TCapY CapY, TCapTex CapTex) {
  const Angles A(s);
  const Integer slices = s.Slices(), stacks = s.Stacks();
  // At Top 90 the upper ring shrinks to the pole and leaves no opening, so the cap is skipped even
  // when a cap type is set.
  if (s.Top() < 90 && (s.TopCap() == ctCenter || s.TopCap() == ctFlat)) {
    gl->Begin_(GL_TRIANGLE_FAN);
    xgl->TexCoord2f(0.5f, 0.5f);
    Normal(gl, YVector, inv);
    if (s.TopCap() == ctCenter)
      gl->Vertex3f(0, 0, 0);
    else
      gl->Vertex3f(0, CapY(A.t0), 0);
    // Runs to slices inclusive, because n slices need n + 1 rim points; on a full turn the last
    // one falls on the first.
    for (Integer j = 0; j <= slices; ++j) {
      const Double a = A.s0 + j * A.dH;
      const TVector3f p = Point(A.t0, a);
      TVector3f n = YVector;
      // Removes from the Y axis its part along p, which leaves a normal perpendicular to the line
      // from the centre to the rim. At elevation 30 and azimuth 0, p is (0, 0.5, 0.866) and n
      // becomes (0, 0.75, -0.433), whose dot product with p is 0.
      if (s.TopCap() == ctCenter) Vec3fAddScaledInPlace(n, p, -p.Y);
      if (inv) Vec3fNegateInPlace(n);
      CapTex(a);
      gl->Normal3fv(&n.X);
      Vertex(p);
    }
    gl->End_();
  }
  for (Integer i = 0; i < stacks; ++i) {
    // Elevation falls from Top as i grows. Each stack recomputes p1 from t0 instead of
    // accumulating steps, so rounding errors do not add up over many stacks.
    const Double p1 = A.t0 - i * A.dV, p2 = p1 - A.dV;
    // The vertical texture coordinate runs from 1 at Top to 0 at Bottom, whatever zone is drawn:
    // with 4 stacks, the first strip spans 1 to 0.75.
    const Single r1 = 1 - Single(i) / stacks, r2 = 1 - Single(i + 1) / stacks;
    gl->Begin_(GL_TRIANGLE_STRIP);
    for (Integer j = 0; j <= slices; ++j) {
      const Double a = A.s0 + j * A.dH;
      const Single u = Single(j) / slices;
      // Sending the upper point before the lower one while the azimuth grows makes the triangles
      // counter-clockwise seen from outside. Swapping the two would turn the faces inward.
      const TVector3f q1 = Point(p1, a), q2 = Point(p2, a);
      xgl->TexCoord2f(u, r1);
      Normal(gl, q1, inv);
      Vertex(q1);
      xgl->TexCoord2f(u, r2);
      Normal(gl, q2, inv);
      Vertex(q2);
    }
    gl->End_();
  }
  if (s.Bottom() > -90 && (s.BottomCap() == ctCenter || s.BottomCap() == ctFlat)) {
    const TVector3f down{0, -1, 0};
    gl->Begin_(GL_TRIANGLE_FAN);
    xgl->TexCoord2f(0.5f, 0.5f);
    Normal(gl, down, inv);
    if (s.BottomCap() == ctCenter)
      gl->Vertex3f(0, 0, 0);
    else
      gl->Vertex3f(0, CapY(A.b0), 0);
    for (Integer j = 0; j <= slices; ++j) {
      // Walks the azimuth backwards from Stop to Start, so this fan winds counter-clockwise seen
      // from below, opposite to the top cap.
      const Double a = A.s1 - j * A.dH;
      const TVector3f p = Point(A.b0, a);
      CapTex(a);
      // When this is skipped, the rim vertices keep the downward normal set before the centre
      // vertex, since the current normal in OpenGL persists until it is replaced.
      if (s.BottomCap() == ctCenter || flatBottomNormals) {
        TVector3f n = down;
        // Mirror of the top cap's formula. The sign is plus because the axis here points down: at
        // elevation -30, p is (0, -0.5, 0.866) and n becomes (0, -0.75, -0.433), again
        // perpendicular to p.
        if (s.BottomCap() == ctCenter) Vec3fAddScaledInPlace(n, p, p.Y);
        if (inv) Vec3fNegateInPlace(n);
        gl->Normal3fv(&n.X);
      }
      Vertex(p);
    }
    gl->End_();
  }
}

}  // namespace

// The GetClass tests let this be called again after the static initialiser below has run, without
// registering a class twice.
void RegisterQuadricClasses() {
  if (!GetClass(u"TGLSphere")) RegisterClass<TGLSphere>();
  if (!GetClass(u"TGLSuperellipsoid")) RegisterClass<TGLSuperellipsoid>();
}

namespace {
const bool kQuadricsRegistered = (RegisterQuadricClasses(), true);
}  // namespace

// ---- TGLQuadricObject ------------------------------------------------------------------

void TGLQuadricObject::SetNormals(TNormalSmoothing Value) {
  if (FNormals == Value) return;
  FNormals = Value;
  StructureChanged();
}

void TGLQuadricObject::SetNormalDirection(TNormalDirection Value) {
  if (FNormalDirection == Value) return;
  FNormalDirection = Value;
  StructureChanged();
}

void TGLQuadricObject::Assign(const TPersistent* Source) {
  // The cast yields null for a null source or another kind of object; the two fields then stay as
  // they are and the base class deals with the source.
  if (auto* q = dynamic_cast<const TGLQuadricObject*>(Source)) {
    FNormals = q->FNormals;
    FNormalDirection = q->FNormalDirection;
  }
  TGLStageObject::Assign(Source);
}

// ---- TGLSphereBase ----------------------------------------------------------------------

void TGLSphereBase::SetRadius(Single Value) {
  if (FRadius == Value) return;
  FRadius = Value;
  StructureChanged();
}

void TGLSphereBase::SetSlices(Integer Value) {
  if (FSlices == Value) return;
  // A count of 0 would divide by zero in the angle steps of the next build, so anything lower is
  // stored as 1.
  FSlices = Value < 1 ? 1 : Value;
  StructureChanged();
}

void TGLSphereBase::SetStacks(Integer Value) {
  if (FStacks == Value) return;
  FStacks = Value < 1 ? 1 : Value;
  StructureChanged();
}

void TGLSphereBase::SetTop(Integer Value) {
  // Clamps before narrowing to 8 bits; otherwise 200 would wrap to -56 instead of becoming 90.
  // Comparing the clamped value also means that 120 on a Top of 90 triggers no rebuild.
  const auto v = TAngleLimit1(std::clamp(Value, -90, 90));
  if (FTop == v) return;
  FTop = v;
  StructureChanged();
}

void TGLSphereBase::SetBottom(Integer Value) {
  const auto v = TAngleLimit1(std::clamp(Value, -90, 90));
  if (FBottom == v) return;
  FBottom = v;
  StructureChanged();
}

void TGLSphereBase::SetStart(Integer Value) {
  const auto v = TAngleLimit2(std::clamp(Value, 0, 360));
  if (FStart == v) return;
  // Checked against the current Stop, so the order of calls matters: to move a sector from 0..90
  // to 180..270, set Stop to 270 first, then Start to 180.
  glassert::Check(v <= FStop, String(), Unit, __LINE__);
  FStart = v;
  StructureChanged();
}

void TGLSphereBase::SetStop(Integer Value) {
  const auto v = TAngleLimit2(std::clamp(Value, 0, 360));
  if (FStop == v) return;
  glassert::Check(v >= FStart, String(), Unit, __LINE__);
  FStop = v;
  StructureChanged();
}

void TGLSphereBase::SetTopCap(TCapType Value) {
  if (FTopCap == Value) return;
  FTopCap = Value;
  StructureChanged();
}

void TGLSphereBase::SetBottomCap(TCapType Value) {
  if (FBottomCap == Value) return;
  FBottomCap = Value;
  StructureChanged();
}

void TGLSphereBase::Assign(const TPersistent* Source) {
  // Demands exactly the same class, not just a common base: a sphere assigned from a
  // superellipsoid takes over the quadric's part but keeps its own radius, divisions and angles.
  if (Source && Source->ClassLink() == ClassLink()) {
    auto* s = static_cast<const TGLSphereBase*>(Source);
    FRadius = s->FRadius;
    FSlices = s->FSlices;
    FStacks = s->FStacks;
    FBottom = s->FBottom;
    FTop = s->FTop;
    FStart = s->FStart;
    FStop = s->FStop;
  }
  TGLQuadricObject::Assign(Source);
}

TVector4f TGLSphereBase::AxisAlignedDimensionsUnscaled() {
  // SetRadius accepts negative values, while an extent has to be positive.
  const Single r = std::fabs(FRadius);
  return {r, r, r, 0};
}

bool TGLSphereBase::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint,
                                     TVector4f* intersectNormal) {
  const TVector4f s = AbsoluteToLocal(rayStart);
  // W of 0 makes this a direction, so the object's translation leaves it alone. It is normalised
  // after the transform because the object's scale can change its length.
  TVector4f d = AbsoluteToLocal(Vec4fFromVec3f(Vec3fFromVec4f(rayVector), 0));
  Dir4fNormalizeInPlace(d);
  TVector4f i1, i2;
  if (RayHitsSphere(s, d, NullHmgPoint, FRadius, &i1, &i2) <= 0) return false;
  if (intersectPoint) *intersectPoint = LocalToAbsolute(i1);
  // The sphere is centred on the local origin, so the hit point also gives the normal's direction;
  // W of 0 again keeps the translation out.
  if (intersectNormal) *intersectNormal = LocalToAbsolute(Vec4fFromVec3f(Vec3fFromVec4f(i1), 0));
  return true;
}

TGLSilhouette* TGLSphereBase::GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) {
  const Integer n = std::max(FStacks, FSlices);
  TVector3f u = Vec3fCross(silhouetteParameters.SeenFrom, XVector);
  // The cross product vanishes when SeenFrom is parallel to X, and Y then serves as the helper
  // axis. Either way u and w span the plane perpendicular to SeenFrom, where the outline circle
  // lies.
  if (Vec3fLength(u) < 0.001f) u = Vec3fCross(silhouetteParameters.SeenFrom, YVector);
  TVector3f w = Vec3fCross(silhouetteParameters.SeenFrom, u);
  Vec3fNormalizeInPlace(u);
  Vec3fNormalizeInPlace(w);
  auto* s = CreateObject<TGLSilhouette>();
  for (Integer i = 0; i < n; ++i) {
    Single sn, cs;
    FloatSinCos(Single(i * 2 * M_PI / n), sn, cs);
    TVector3f p = Vec3fWeightedSum(u, w, FRadius * cs, FRadius * sn);
    s->Vertices()->AddPoint(p);
    // The modulo closes the loop: with n = 16 the last edge joins points 15 and 0.
    s->Indices()->Add(i, (i + 1) % n);
  }
  if (silhouetteParameters.CappingRequired) {
    // Index n is the centre point, which is added after this loop and so lands just behind the n
    // outline points 0 to n - 1. Adding it earlier would shift all the edge indices.
    for (Integer i = 0; i < n; ++i) s->CapIndices()->Add(n, i, (i + 1) % n);
    s->Vertices()->Add(NullHmgPoint);
  }
  return s;
}

// ---- TGLSphere ----------------------------------------------------------------------------

void TGLSphere::BuildList(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  TGLStateCache* st = rci.GLStates;
  const bool inv = NormalDirection() == ndInside;
  st->PushAttrib({sttPolygon});
  // Inward normals need the opposite winding to count as front faces. The call toggles the state,
  // so the matching one after the build restores it.
  if (inv) st->InvertGLFrontFace();
  gl->PushMatrix();
  // The matrix applies the radius here, so the callbacks below send unit-sphere coordinates,
  // including the height of a flat cap.
  gl->Scalef(FRadius, FRadius, FRadius);

  BuildSphereShape(
      *this, gl, xgl, inv, true,
      [](Double p, Double a) {
        return TVector3f{Single(std::cos(p) * std::sin(a)), Single(std::sin(p)), Single(std::cos(p) * std::cos(a))};
      },
      [gl](const TVector3f& p) { gl->Vertex3fv(&p.X); }, [](Double p) { return Single(std::sin(p)); },
      [xgl](Double a) { xgl->TexCoord2f(Single(0.5 + 0.5 * std::sin(a)), Single(0.5 + 0.5 * std::cos(a))); });

  if (inv) st->InvertGLFrontFace();
  gl->PopMatrix();
  st->PopAttrib();
}

// ---- TGLSuperellipsoid ---------------------------------------------------------------------

void TGLSuperellipsoid::SetxyCurve(Single Value) {
  if (FxyCurve == Value) return;
  FxyCurve = Value;
  StructureChanged();
}

void TGLSuperellipsoid::SetzCurve(Single Value) {
  if (FzCurve == Value) return;
  FzCurve = Value;
  StructureChanged();
}

void TGLSuperellipsoid::BuildList(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  TGLStateCache* st = rci.GLStates;
  const bool inv = NormalDirection() == ndInside;
  if (inv) st->InvertGLFrontFace();

  // An even integer part would make the signed powers below meet at a
  // crease; the exponents used are nudged off it, the published ones stay.
  const Integer kxy = FloatTrunc(FxyCurve), kz = FloatTrunc(FzCurve);
  const Single exy = kxy % 2 == 0 ? FxyCurve + 0.000001f : FxyCurve;
  const Single ez = kz % 2 == 0 ? FzCurve - 0.000001f : FzCurve;
  // Power that keeps the sign of x. With an exponent of 2, k is 2 but e is about 2.000001, so x =
  // -0.5 takes the second branch and gives about -0.25, not 0.25. With an exponent of 1, e equals
  // k and the odd power keeps the sign by itself.
  auto SP = [](Double x, Single e, Integer k) -> Single {
    if (x > 0 || e == Single(k)) return FloatPower(Single(x), e);
    return -FloatPower(Single(-x), e);
  };
  // exy shapes the elevation terms and ez the azimuth terms. With both exponents at 1 this is the
  // same point as in TGLSphere.
  auto P = [&](Double p, Double a) {
    const Single cp = SP(std::cos(p), exy, kxy);
    return TVector3f{cp * SP(std::sin(a), ez, kz), SP(std::sin(p), exy, kxy), cp * SP(std::cos(a), ez, kz)};
  };
  auto capTex = [&](Double a) {
    xgl->TexCoord2f(0.5f + 0.5f * SP(std::sin(a), ez, kz), 0.5f + 0.5f * SP(std::cos(a), ez, kz));
  };

  BuildSphereShape(
      *this, gl, xgl, inv, false, P,
      [&](TVector3f v) {
        // No matrix scale is set here, so the radius is applied to this by-value copy; the normal
        // has already been sent from the unscaled point. The cap height below needs the same
        // factor.
        Vec3fScaleInPlace(v, FRadius);
        gl->Vertex3fv(&v.X);
      },
      [&](Double p) { return SP(std::sin(p), exy, kxy) * FRadius; }, capTex);
  if (inv) st->InvertGLFrontFace();
}
