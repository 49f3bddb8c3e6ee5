/*
 * Draws two scene objects: a dummy cube that groups children, optionally with a wireframe, and a
 * solid cube with selectable faces, ray picking and silhouettes. Property setters ignore equal
 * values and otherwise call StructureChanged. An amalgamated dummy cube records itself and its
 * children into one display list, replays it on later renders and drops it when its structure
 * changes. The solid cube's drawing and silhouette share one face table. Both classes are
 * registered for streaming while static objects are initialised.
 */
#include "scene3d/scene/GLObjects.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLSilhouette.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"

namespace {

constexpr const char* cUnit = "GLObjects";

const bool cRegistered = (RegisterGLObjectsClasses(), true);

}  // namespace

void RegisterGLObjectsClasses() {
  // The static initialiser above and outside callers may both get here; the flag turns repeat
  // calls into no-ops.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterClass<TGLDummyCube>();
  RegisterClass<TGLCube>();
  // The cube's size travels as the binary "CubeSize".
  RegisterDefineProperties<TGLCube>(+[](TGLCube& c, TFiler& f) {
    f.DefineBinaryProperty(
        TGLCube::CubeSizePropertyName, [&c](TStream* s) { c.ReadData(s); }, [&c](TStream* s) { c.WriteData(s); },
        c.CubeSizeStored());
  });
  // The three sizes can still be set by name, but they are marked unstored because the binary
  // property already carries them.
  for (const char16_t* n : {u"CubeWidth", u"CubeHeight", u"CubeDepth"})
    RegisterUnstoredProperty(TGLCube::StaticClassLink(), n);
}

// The strip's ten points draw nine edges and the three separate lines add the rest, so each of the
// twelve edges is drawn once. Drawing an edge twice would thicken its blended pixels and fill gaps
// in the stipple. Size 2 puts the corners at plus and minus 1.
void CubeWireframeBuildList(TRenderContextInfo& rci, Single size, bool stipple, const TVector4f& color) {
  TGLStateCache* st = rci.GLStates;
  // With lighting on, the plain colour set below would be ignored. Changes go through the state
  // cache so that its record matches OpenGL; they are not undone here.
  st->Disable(stLighting);
  st->Enable(stLineSmooth);
  if (stipple) {
    st->Enable(stLineStipple);
    st->Enable(stBlend);
    st->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
    st->SetLineStippleFactor(1);
    // At factor 1 this pattern alternates two pixels off and two on.
    st->SetLineStipplePattern(0xCCCC);
  }
  st->SetLineWidth(1);
  const Single h = size * 0.5f;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->Color4fv(&color.X);
  gl->Begin_(GL_LINE_STRIP);
  gl->Vertex3f(h, -h, -h);
  gl->Vertex3f(h, h, -h);
  gl->Vertex3f(h, h, h);
  gl->Vertex3f(h, -h, h);
  gl->Vertex3f(h, -h, -h);
  gl->Vertex3f(-h, -h, -h);
  gl->Vertex3f(-h, -h, h);
  gl->Vertex3f(-h, h, h);
  gl->Vertex3f(-h, h, -h);
  gl->Vertex3f(h, h, -h);
  gl->End_();
  gl->Begin_(GL_LINES);
  gl->Vertex3f(h, h, h);
  gl->Vertex3f(-h, h, h);
  gl->Vertex3f(-h, -h, -h);
  gl->Vertex3f(-h, h, -h);
  gl->Vertex3f(h, -h, h);
  gl->Vertex3f(-h, -h, h);
  gl->End_();
}

// ---- TGLDummyCube --------------------------------------------------------------------------

TGLDummyCube::TGLDummyCube(TComponent* AOwner)
    : TGLCameraInvariantObject(AOwner), FGroupList(std::make_unique<TGLListHandle>()) {
  SetCamInvarianceMode(cimNone);
  SetObjectStyle(ObjectStyle() + TGLObjectStyles{osDirectDraw});
  FEdgeColor.reset(TGLColor::CreateInitialized(this, ColorVecWhite));
}

TGLDummyCube::~TGLDummyCube() {
  FGroupList.reset();
  FEdgeColor.reset();
}

void TGLDummyCube::SetCubeSize(Single v) {
  if (v == FCubeSize) return;
  FCubeSize = v;
  StructureChanged();
}

void TGLDummyCube::SetEdgeColor(const TGLColor* v) {
  // Only the same object is skipped; another colour object with equal values still triggers a
  // structure change.
  if (v == FEdgeColor.get()) return;
  FEdgeColor->Assign(v);
  StructureChanged();
}

void TGLDummyCube::SetVisibleAtRunTime(bool v) {
  if (v == FVisibleAtRunTime) return;
  FVisibleAtRunTime = v;
  StructureChanged();
}

void TGLDummyCube::SetAmalgamate(bool v) {
  if (v == FAmalgamate) return;
  FAmalgamate = v;
  // Switching on needs no cleanup, since DoRender creates the list only while the option is set
  // and switching off destroys it here.
  if (!v) FGroupList->DestroyHandle();
  TGLCameraInvariantObject::StructureChanged();
}

void TGLDummyCube::StructureChanged() {
  // The recorded list holds the old geometry; destroying it makes the next DoRender compile a
  // fresh one.
  if (FAmalgamate) FGroupList->DestroyHandle();
  TGLCameraInvariantObject::StructureChanged();
}

TVector4f TGLDummyCube::AxisAlignedDimensionsUnscaled() {
  // Half-extents must not be negative, so a size of -4 gives 2 on each axis.
  const Single h = std::fabs(FCubeSize) * 0.5f;
  return {h, h, h, 0};
}

// Children count equally whatever their size: two at X = 0 and X = 6 give 3. Without children the
// object's own position is used, which also avoids dividing by zero.
TVector4f TGLDummyCube::BarycenterAbsolutePosition() {
  if (Count() == 0) return AbsolutePosition();
  TVector4f sum{0, 0, 0, 0};
  for (Integer i = 0; i < Count(); ++i) {
    const TVector4f c = Children(i)->BarycenterAbsolutePosition();
    sum = {sum.X + c.X, sum.Y + c.Y, sum.Z + c.Z, sum.W + c.W};
  }
  const Single n = Single(Count());
  return {sum.X / n, sum.Y / n, sum.Z / n, sum.W / n};
}

void TGLDummyCube::BuildList(TRenderContextInfo& rci) {
  // Otherwise nothing is drawn for the cube itself, and it serves purely as a group.
  if (ComponentState().Contains(csDesigning) || FVisibleAtRunTime)
    CubeWireframeBuildList(rci, FCubeSize, true, FEdgeColor->Color());
}

void TGLDummyCube::DoRender(TRenderContextInfo& rci, bool renderSelf, bool renderChildren) {
  if (OnVisibilityDetermination) {
    // Calling a copy lets the handler replace or clear the event while it runs. A false result
    // skips the children as well as the cube. Inside an amalgamated parent this is asked only
    // while the parent's list is being compiled.
    auto handler = OnVisibilityDetermination;
    if (!handler(this, rci)) return;
  }
  // OpenGL does not allow one display list to be opened inside another, so a cube nested in an
  // amalgamating one draws straight into the outer list.
  if (!FAmalgamate || rci.amalgamating) {
    TGLCameraInvariantObject::DoRender(rci, renderSelf, renderChildren);
    return;
  }
  if (FGroupList->Handle() == 0) {
    FGroupList->AllocateHandle();
    glassert::Check(FGroupList->Handle() != 0, u"Handle=0 for " + ClassName(), cUnit, 1);
    // GL_COMPILE records without drawing, so the CallList at the end is needed on the first pass
    // too.
    rci.GLStates->NewList(FGroupList->Handle(), GL_COMPILE);
    rci.amalgamating = true;
    try {
      TGLCameraInvariantObject::DoRender(rci, renderSelf, renderChildren);
    } catch (...) {
      // If the flag stayed set, later amalgamated cubes using this rci would bypass their own
      // lists; if the list stayed open, unrelated drawing would be recorded into it.
      rci.amalgamating = false;
      rci.GLStates->EndList();
      throw;
    }
    rci.amalgamating = false;
    rci.GLStates->EndList();
  }
  rci.GLStates->CallList(FGroupList->Handle());
}

void TGLDummyCube::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLDummyCube*>(Source)) {
    // Fields are written directly instead of through the setters, so the three of them cost one
    // notification. The inherited Assign runs for any source and deals with the rest.
    FCubeSize = src->FCubeSize;
    FEdgeColor->Assign(src->FEdgeColor.get());
    FVisibleAtRunTime = src->FVisibleAtRunTime;
    NotifyChange(this);
  }
  TGLCameraInvariantObject::Assign(Source);
}

// ---- TGLCube -------------------------------------------------------------------------------

TGLCube::TGLCube(TComponent* AOwner) : TGLStageObject(AOwner) {
  SetObjectStyle(ObjectStyle() + TGLObjectStyles{osDirectDraw});
}

void TGLCube::SetCubeDimension(Integer index, Single v) {
  // Treats X, Y and Z as three consecutive Singles, so index must be 0, 1 or 2.
  Single& field = (&FCubeSize.X)[index];
  if (v == field) return;
  field = v;
  StructureChanged();
}

void TGLCube::SetParts(TCubeParts v) {
  if (v == FParts) return;
  FParts = v;
  StructureChanged();
}

void TGLCube::SetNormalDirection(TNormalDirection v) {
  if (v == FNormalDirection) return;
  FNormalDirection = v;
  StructureChanged();
}

TVector4f TGLCube::AxisAlignedDimensionsUnscaled() {
  return {FCubeSize.X * 0.5f, FCubeSize.Y * 0.5f, FCubeSize.Z * 0.5f, 0};
}

void TGLCube::Assign(const TPersistent* Source) {
  if (auto* src = dynamic_cast<const TGLCube*>(Source)) {
    FCubeSize = src->FCubeSize;
    FParts = src->FParts;
    FNormalDirection = src->FNormalDirection;
  }
  TGLCustomSceneObject::Assign(Source);
}

// A unit cube is the default and writes nothing to the stream.
bool TGLCube::CubeSizeStored() const { return FCubeSize.X != 1 || FCubeSize.Y != 1 || FCubeSize.Z != 1; }

// Twelve bytes: the Singles X, Y and Z as they lie in memory. ReadData must mirror this exactly,
// and changing the layout would break stored scenes.
void TGLCube::WriteData(TStream* Stream) const { Stream->WriteBuffer(&FCubeSize.X, 12); }

// Writes past the setters, so loading a size does not call StructureChanged.
void TGLCube::ReadData(TStream* Stream) { Stream->ReadBuffer(&FCubeSize.X, 12); }

namespace {

struct TCubeFace {
  TCubePart part;
  TVector3f normal, tangent, binormal;
  // Corners A, B, C, D as multiples of (hw, hh, hd) and their texture points.
  TVector3f corner[4];
  TTexPoint tex[4];
};

// Corners run counter-clockwise seen from outside, which OpenGL treats as front-facing by default.
// The front face, for example, goes top right, top left, bottom left, bottom right when viewed
// from positive Z. BuildList and GenerateSilhouette both rely on this order, so reordering a row
// changes both.
const TCubeFace cCubeFaces[6] = {
    {cpFront, {0, 0, 1}, {1, 0, 0}, {0, 1, 0},
     {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
    {cpBack, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0},
     {{1, 1, -1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {cpLeft, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0},
     {{-1, 1, 1}, {-1, 1, -1}, {-1, -1, -1}, {-1, -1, 1}}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
    {cpRight, {1, 0, 0}, {0, 0, -1}, {0, 1, 0},
     {{1, 1, 1}, {1, -1, 1}, {1, -1, -1}, {1, 1, -1}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {cpTop, {0, 1, 0}, {1, 0, 0}, {0, 0, -1},
     {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}}, {{0, 1}, {0, 0}, {1, 0}, {1, 1}}},
    {cpBottom, {0, -1, 0}, {-1, 0, 0}, {0, 0, 1},
     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
};

TVector3f Scaled(const TVector3f& c, const TVector3f& half) { return {c.X * half.X, c.Y * half.Y, c.Z * half.Z}; }

}  // namespace

void TGLCube::BuildList(TRenderContextInfo& rci) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // The locations are looked up before Begin_, because such queries are not allowed between
  // glBegin and glEnd. They stay -1 when no program is bound or the program lacks the attribute,
  // and that attribute is then not sent.
  GLint tangentLoc = -1, binormalLoc = -1;
  if (gl->ARB_shader_objects && rci.GLStates->CurrentProgram() != 0) {
    tangentLoc = gl->GetAttribLocation(rci.GLStates->CurrentProgram(), TangentAttributeName);
    binormalLoc = gl->GetAttribLocation(rci.GLStates->CurrentProgram(), BinormalAttributeName);
  }
  const TVector3f half{FCubeSize.X * 0.5f, FCubeSize.Y * 0.5f, FCubeSize.Z * 0.5f};
  const Single nd = FNormalDirection == ndOutside ? 1.0f : -1.0f;
  const bool inside = FNormalDirection == ndInside;
  TGLMultitextureCoordinator* xgl = CurrentMultitextureCoordinator();
  gl->Begin_(GL_TRIANGLES);
  for (const TCubeFace& f : cCubeFaces) {
    if (!FParts.Contains(f.part)) continue;
    // Normal, tangent and binormal are current state in OpenGL, so setting them once covers all
    // six vertices of the face.
    gl->Normal3f(f.normal.X * nd, f.normal.Y * nd, f.normal.Z * nd);
    if (tangentLoc >= 0) gl->VertexAttrib3f(GLuint(tangentLoc), f.tangent.X * nd, f.tangent.Y * nd, f.tangent.Z * nd);
    if (binormalLoc >= 0)
      gl->VertexAttrib3f(GLuint(binormalLoc), f.binormal.X * nd, f.binormal.Y * nd, f.binormal.Z * nd);
    // Inward faces swap the positions of B and D (not their texture points),
    // which reverses the winding.
    TVector3f pos[4];
    for (int k = 0; k < 4; ++k) pos[k] = Scaled(f.corner[k], half);
    if (inside) std::swap(pos[1], pos[3]);
    auto emit = [&](int k, bool withTex) {
      if (withTex) xgl->TexCoord2f(f.tex[k].S, f.tex[k].T);
      gl->Vertex3f(pos[k].X, pos[k].Y, pos[k].Z);
    };
    // The quad becomes triangles A-B-C and C-D-A. The second C sends no texture point because the
    // one just set for C is still current.
    emit(0, true);
    emit(1, true);
    emit(2, true);
    emit(2, false);
    emit(3, true);
    emit(0, true);
  }
  gl->End_();
}

// Works in local space, where the box is aligned to the axes. It tests only faces turned towards
// the ray, so a ray starting inside the cube reports no hit. Either output pointer may be null.
bool TGLCube::RayCastIntersect(const TVector4f& rayStart, const TVector4f& rayVector, TVector4f* intersectPoint,
                               TVector4f* intersectNormal) {
  // W = 1 makes the start point follow the object's translation; W = 0 keeps the direction free of
  // it.
  TVector4f start = AbsoluteToLocal(TVector4f{rayStart.X, rayStart.Y, rayStart.Z, 1});
  TVector4f dir = AbsoluteToLocal(TVector4f{rayVector.X, rayVector.Y, rayVector.Z, 0});
  dir.W = 0;
  Vec3fNormalizeInPlace(dir);
  static const TVector3f normals[6] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
  const Single size[3] = {FCubeSize.X, FCubeSize.Y, FCubeSize.Z};
  for (int i = 0; i < 6; ++i) {
    const TVector3f& n = normals[i];
    const Single nd = n.X * dir.X + n.Y * dir.Y + n.Z * dir.Z;
    // Skips faces turned away and faces parallel to the ray, for which the division by nd would
    // fail.
    if (!(nd > 0)) continue;
    const Single ns = n.X * start.X + n.Y * start.Y + n.Z * start.Z;
    // The plane tested is the one opposite n. With size 2, start (5,0,0) and direction (-1,0,0),
    // the match is n = (-1,0,0): ns = -5, t = -(-5 + 1) / 1 = 4, the point is (1,0,0) and the
    // reported normal is -n = (1,0,0).
    const Single t = -(ns + 0.5f * size[i % 3]) / nd;
    const TVector4f p{start.X + t * dir.X, start.Y + t * dir.Y, start.Z + t * dir.Z, 1};
    // The slightly enlarged limit, 1.0002 for size 2, keeps rounding from rejecting points that
    // lie on the face or its edges. The last condition drops hits behind the start.
    if (std::fabs(p.X) <= 0.5001f * FCubeSize.X && std::fabs(p.Y) <= 0.5001f * FCubeSize.Y &&
        std::fabs(p.Z) <= 0.5001f * FCubeSize.Z &&
        (p.X - start.X) * dir.X + (p.Y - start.Y) * dir.Y + (p.Z - start.Z) * dir.Z > 0) {
      if (intersectPoint) *intersectPoint = LocalToAbsolute(p);
      if (intersectNormal) *intersectNormal = LocalToAbsolute(TVector4f{-n.X, -n.Y, -n.Z, 0});
      // A ray enters a convex box through one face, so the first hit is the answer and no
      // nearest-hit search is needed.
      return true;
    }
  }
  return false;
}

// Only the faces enabled in FParts are added, so removing a part opens the outline there.
// CreateSilhouette receives the null pointer by name and its result is handed back.
TGLSilhouette* TGLCube::GenerateSilhouette(const TGLSilhouetteParameters& silhouetteParameters) {
  TConnectivity connectivity(true);
  const TVector3f half{FCubeSize.X * 0.5f, FCubeSize.Y * 0.5f, FCubeSize.Z * 0.5f};
  for (const TCubeFace& f : cCubeFaces) {
    if (!FParts.Contains(f.part)) continue;
    connectivity.AddQuad(Scaled(f.corner[0], half), Scaled(f.corner[1], half), Scaled(f.corner[2], half),
                         Scaled(f.corner[3], half));
  }
  TGLSilhouette* silhouette = nullptr;
  connectivity.CreateSilhouette(silhouetteParameters, silhouette, false);
  return silhouette;
}

namespace {

// These setters compare before acting, so for the four properties defined in this class a loaded
// value equal to the current one causes no structure change.
const auto publishedDummyCube =
    TPublished<TGLDummyCube>()
        .Enum(u"CamInvarianceMode", &TGLDummyCube::CamInvarianceMode, &TGLDummyCube::SetCamInvarianceMode,
              {u"cimNone", u"cimPosition", u"cimOrientation"})
        .Real(u"CubeSize", &TGLDummyCube::CubeSize, &TGLDummyCube::SetCubeSize)
        .Object(u"EdgeColor", &TGLDummyCube::EdgeColor, &TGLDummyCube::SetEdgeColor)
        .Bool(u"VisibleAtRunTime", &TGLDummyCube::VisibleAtRunTime, &TGLDummyCube::SetVisibleAtRunTime)
        .Bool(u"Amalgamate", &TGLDummyCube::Amalgamate, &TGLDummyCube::SetAmalgamate);

// Width, height and depth stay reachable by name here, while their stored form is the binary
// property registered above.
const auto publishedCube =
    TPublished<TGLCube>()
        .Real(u"CubeWidth", &TGLCube::CubeWidth, &TGLCube::SetCubeWidth)
        .Real(u"CubeHeight", &TGLCube::CubeHeight, &TGLCube::SetCubeHeight)
        .Real(u"CubeDepth", &TGLCube::CubeDepth, &TGLCube::SetCubeDepth)
        .Set(u"Parts", &TGLCube::Parts, &TGLCube::SetParts,
             {u"cpTop", u"cpBottom", u"cpFront", u"cpBack", u"cpLeft", u"cpRight"})
        .Enum(u"NormalDirection", &TGLCube::NormalDirection, &TGLCube::SetNormalDirection,
              {u"ndInside", u"ndOutside"});

}  // namespace
