/*
 * Draws a flat rectangle centred on the local origin and facing +Z, and answers ray, bounds,
 * silhouette and screen queries about it. Setters go through Change, which drops the cached vertex
 * grid and reports a structure change. BuildList then emits either one quad straight from the
 * fields or the grid, which it rebuilds when it finds it empty. Code that changes a value the grid
 * is built from must therefore clear the grid too.
 */
#include "scene3d/scene/GLPlane.h"

#include <cmath>

#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLScreenConversions.h"

namespace {
// The names given for Style must stay in the order of the TPlaneStyle enumerators, since nothing
// else ties a name to its value.
const auto kPublished =
    TPublished<TGLPlane>()
        .Real(u"Height", &TGLPlane::Height, &TGLPlane::SetHeight)
        .Real(u"Width", &TGLPlane::Width, &TGLPlane::SetWidth)
        .Real(u"XOffset", &TGLPlane::XOffset, &TGLPlane::SetXOffset)
        .Real(u"XScope", &TGLPlane::XScope, &TGLPlane::SetXScope)
        .Int(u"XTiles", &TGLPlane::XTiles, &TGLPlane::SetXTiles)
        .Real(u"YOffset", &TGLPlane::YOffset, &TGLPlane::SetYOffset)
        .Real(u"YScope", &TGLPlane::YScope, &TGLPlane::SetYScope)
        .Int(u"YTiles", &TGLPlane::YTiles, &TGLPlane::SetYTiles)
        .Set(u"Style", &TGLPlane::Style, &TGLPlane::SetStyle, {u"psSingleQuad", u"psTileTexture"});
}  // namespace

TGLPlane::TGLPlane(TComponent* AOwner) : TGLStageObject(AOwner) { FObjectStyle.Include(osDirectDraw); }

template <class T>
void TGLPlane::Change(T& field, T value) {
  // An equal value returns early, so setting a property to what it already holds keeps the grid
  // and triggers no rebuild.
  if (field == value) return;
  field = value;
  FMesh.clear();
  StructureChanged();
}

void TGLPlane::SetWidth(Single Value) { Change(FWidth, Value); }
void TGLPlane::SetHeight(Single Value) { Change(FHeight, Value); }
void TGLPlane::SetXOffset(Single Value) { Change(FXOffset, Value); }
void TGLPlane::SetYOffset(Single Value) { Change(FYOffset, Value); }
// The limit is applied before Change compares, so setting 2 on a scope of 1 counts as no change.
// Only the upper end is limited; negative values pass through.
void TGLPlane::SetXScope(Single Value) { Change(FXScope, Value > 1 ? 1.0f : Value); }
void TGLPlane::SetYScope(Single Value) { Change(FYScope, Value > 1 ? 1.0f : Value); }
void TGLPlane::SetXTiles(Cardinal Value) { Change(FXTiles, Value); }
void TGLPlane::SetYTiles(Cardinal Value) { Change(FYTiles, Value); }
void TGLPlane::SetStyle(TPlaneStyles Value) { Change(FStyle, Value); }

void TGLPlane::Assign(const TPersistent* Source) {
  // The fields are written directly rather than through the setters, so the grid is cleared and
  // the change reported once for the whole copy.
  if (auto* p = dynamic_cast<const TGLPlane*>(Source)) {
    FWidth = p->FWidth;
    FHeight = p->FHeight;
    FXOffset = p->FXOffset;
    FYOffset = p->FYOffset;
    FXScope = p->FXScope;
    FYScope = p->FYScope;
    FXTiles = p->FXTiles;
    FYTiles = p->FYTiles;
    FStyle = p->FStyle;
    FMesh.clear();
    StructureChanged();
  }
  TGLStageObject::Assign(Source);
}

TVector4f TGLPlane::AxisAlignedDimensionsUnscaled() {
  // These are half extents: a plane of width 4 and height 2 gives (2, 1, 0).
  return {std::fabs(FWidth) * 0.5f, std::fabs(FHeight) * 0.5f, 0, 0};
}

TRect TGLPlane::ScreenRect(TGLStageBuffer* aBuffer) {
  TRect r{0, 0, 0, 0};
  if (!aBuffer) return r;
  const Single hw = FWidth * 0.5f, hh = FHeight * 0.5f;
  TVector4f v[4] = {LocalToAbsolute(TVector4f{hw, hh, 0, 1}), LocalToAbsolute(TVector4f{hw, -hh, 0, 1}),
                    LocalToAbsolute(TVector4f{-hw, -hh, 0, 1}), LocalToAbsolute(TVector4f{-hw, hh, 0, 1})};
  // The corners are converted in place, so from here on v holds screen coordinates.
  WorldToScreen(aBuffer, v, 4);
  // Rotation and projection can put any corner at any extreme, so all four are scanned. Top
  // receives the smallest Y.
  Single minX = v[0].X, maxX = v[0].X, minY = v[0].Y, maxY = v[0].Y;
  for (const TVector4f& p : v) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  r.Left = FloatRound(minX);
  r.Right = FloatRound(maxX);
  r.Top = FloatRound(minY);
  r.Bottom = FloatRound(maxY);
  return r;
}

Single TGLPlane::PointDistance(const TVector4f& aPoint) {
  return Vec4fDot3(Vec4fSub(aPoint, AbsolutePosition()), AbsoluteDirection());
}

bool TGLPlane::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint,
                                TVector4f* intersectNormal) {
  const TVector4f s = AbsoluteToLocal(rayStart);
  // A w of 0 makes this a direction, so the translation of the plane does not affect it.
  const TVector4f d = AbsoluteToLocal(Vec4fFromVec3f(Vec3fFromVec4f(rayVector), 0));
  // The ray must start on one side and head towards the plane. A parallel ray has d.Z = 0 and
  // fails both tests, which also protects the division below.
  if (!((s.Z >= 0 && d.Z < 0) || (s.Z < 0 && d.Z > 0))) return false;
  // With opposite signs t comes out zero or negative, hence the subtraction: s.Z = 4 and d.Z = -2
  // give t = -2, so the hit is s + 2d.
  const Single t = s.Z / d.Z;
  const TVector4f p{s.X - t * d.X, s.Y - t * d.Y, 0, 1};
  if (std::fabs(p.X) > FWidth * 0.5f || std::fabs(p.Y) > FHeight * 0.5f) return false;
  if (intersectNormal) {
    TVector4f n = AbsoluteDirection();
    // The normal is turned to the side the ray came from, so a hit from behind reports the
    // reversed direction.
    if (s.Z < 0) Vec4fNegateInPlace(n);
    *intersectNormal = n;
  }
  if (intersectPoint) *intersectPoint = LocalToAbsolute(p);
  return true;
}

TGLSilhouette* TGLPlane::GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) {
  const Single hw = FWidth * 0.5f, hh = FHeight * 0.5f;
  auto* s = CreateObject<TGLSilhouette>();
  s->Vertices()->AddPoint(hw, hh, 0);
  s->Vertices()->AddPoint(hw, -hh, 0);
  s->Vertices()->AddPoint(-hw, -hh, 0);
  s->Vertices()->AddPoint(-hw, hh, 0);
  // Each pair is one edge by vertex index; the last one closes the loop back to corner 0.
  s->Indices()->Add(0, 1);
  s->Indices()->Add(1, 2);
  s->Indices()->Add(2, 3);
  s->Indices()->Add(3, 0);
  if (silhouetteParameters.CappingRequired) {
    s->CapIndices()->Add(0, 1, 2);
    s->CapIndices()->Add(2, 3, 0);
  }
  return s;
}

void TGLPlane::BuildList(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  const Single hw = FWidth * 0.5f, hh = FHeight * 0.5f;
  const TVector3f normal{0, 0, 1};
  gl->Normal3fv(&normal.X);
  // The surface is flat, so one constant tangent (X) and binormal (Y) serve for every vertex. A
  // location below 0 means the program has no such attribute.
  if (gl->ARB_shader_objects && rci.GLStates->CurrentProgram() != 0) {
    const GLuint program = rci.GLStates->CurrentProgram();
    const GLint tangent = gl->GetAttribLocation(program, "Tangent");
    const GLint binormal = gl->GetAttribLocation(program, "Binormal");
    const TVector3f x{1, 0, 0}, y{0, 1, 0};
    if (tangent >= 0) gl->VertexAttrib3fv(tangent, &x.X);
    if (binormal >= 0) gl->VertexAttrib3fv(binormal, &y.X);
  }
  Single s0, s1, t0, t1;
  if (FStyle.Contains(psTileTexture)) {
    // With an offset of 0.25, 4 tiles and a scope of 0.5, s runs from 0.25 to 2.25.
    s0 = FXOffset;
    s1 = FXOffset + FXTiles * FXScope;
    t0 = FYOffset;
    t1 = FYOffset + FYTiles * FYScope;
  } else {
    s0 = 0;
    s1 = FXScope;
    t0 = 0;
    t1 = FYScope;
  }
  if (FStyle.Contains(psSingleQuad)) {
    gl->Begin_(GL_TRIANGLES);
    xgl->TexCoord2f(s1, t1);
    gl->Vertex2f(hw, hh);
    xgl->TexCoord2f(s0, t1);
    gl->Vertex2f(-hw, hh);
    xgl->TexCoord2f(s0, t0);
    gl->Vertex2f(-hw, -hh);
    // This corner repeats the previous vertex, so the texture coordinate set just before still
    // applies.
    gl->Vertex2f(-hw, -hh);
    xgl->TexCoord2f(s1, t0);
    gl->Vertex2f(hw, -hh);
    xgl->TexCoord2f(s1, t1);
    gl->Vertex2f(hw, hh);
    gl->End_();
    return;
  }
  if (FMesh.empty()) {
    // One more row and column than tiles, because neighbouring tiles share their border vertices.
    // A width of 2 with 4 tiles gives X = -1, -0.5, 0, 0.5, 1.
    FMesh.assign(size_t(FYTiles) + 1, std::vector<TVertexRec>(size_t(FXTiles) + 1, TVertexRec{}));
    for (Cardinal y = 0; y <= FYTiles; ++y)
      for (Cardinal x = 0; x <= FXTiles; ++x) {
        TVertexRec& r = FMesh[y][x];
        r.Position = {x * FWidth / FXTiles - hw, y * FHeight / FYTiles - hh, 0};
        r.TexCoord = {x * (s1 - s0) / FXTiles, y * (t1 - t0) / FYTiles};
      }
  }
  gl->Begin_(GL_TRIANGLES);
  auto emit = [&](const TVertexRec& r) {
    xgl->TexCoord2fv(&r.TexCoord.X);
    gl->Vertex3fv(&r.Position.X);
  };
  for (Cardinal y = 0; y < FYTiles; ++y)
    for (Cardinal x = 0; x < FXTiles; ++x) {
      // Both triangles of a tile run counter-clockwise seen from +Z, matching the normal set above
      // and the winding of the single quad.
      emit(FMesh[y][x]);
      emit(FMesh[y][x + 1]);
      emit(FMesh[y + 1][x]);
      emit(FMesh[y + 1][x + 1]);
      emit(FMesh[y + 1][x]);
      emit(FMesh[y][x + 1]);
    }
  gl->End_();
}

namespace {
// The class can be made by name from a window stream.
const bool kRegistered = [] {
  if (!GetClass(u"TGLPlane")) RegisterClass<TGLPlane>();
  return true;
}();
}  // namespace
