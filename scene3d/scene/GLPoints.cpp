/*
 * Draws a list of positions as OpenGL points, with the blending and alpha test chosen by style and
 * optional size limits and distance attenuation. TGLPoints owns the position and colour lists and
 * a TGLPointParameters object. Its BuildList hands the lists to OpenGL as client arrays and
 * brackets the draw call with Apply and UnApply of the parameters. The three point sizes are
 * streamed as one 12-byte binary block instead of as separate properties.
 */
#include "scene3d/scene/GLPoints.h"

#include <algorithm>
#include <cstring>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLState.h"

namespace {

constexpr const char* Unit = "GLObjects";

const auto kPublishedParams =
    TPublished<TGLPointParameters>()
        .Bool(u"Enabled", &TGLPointParameters::Enabled, &TGLPointParameters::SetEnabled)
        .Real(u"MinSize", &TGLPointParameters::MinSize, &TGLPointParameters::SetMinSize)
        .Real(u"MaxSize", &TGLPointParameters::MaxSize, &TGLPointParameters::SetMaxSize)
        .Real(u"FadeTresholdSize", &TGLPointParameters::FadeTresholdSize, &TGLPointParameters::SetFadeTresholdSize)
        .Object(u"DistanceAttenuation", &TGLPointParameters::DistanceAttenuation,
                &TGLPointParameters::SetDistanceAttenuation);

// The style names must keep the order of the TGLPointStyle enumerators, since they are matched to
// values by position.
const auto kPublishedPoints =
    TPublished<TGLPoints>()
        .Bool(u"NoZWrite", &TGLPoints::NoZWrite, &TGLPoints::SetNoZWrite)
        .Bool(u"Static", &TGLPoints::Static, &TGLPoints::SetStatic)
        .Real(u"Size", &TGLPoints::Size, &TGLPoints::SetSize)
        .Enum(u"Style", &TGLPoints::Style, &TGLPoints::SetStyle,
              {u"psSquare", u"psRound", u"psSmooth", u"psSmoothAdditive", u"psSquareAdditive"})
        .Object(u"PointParameters", &TGLPoints::PointParameters, &TGLPoints::SetPointParameters);

// Shifting the bits out one byte at a time fixes the stored order as lowest byte first, whatever
// the byte order of the machine. 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
void PutSingle(Byte* p, Single v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  for (int k = 0; k < 4; ++k) p[k] = Byte(u >> (8 * k));
}

Single GetSingle(const Byte* p) {
  std::uint32_t u = 0;
  for (int k = 0; k < 4; ++k) u |= std::uint32_t(p[k]) << (8 * k);
  Single v;
  std::memcpy(&v, &u, 4);
  return v;
}

}  // namespace

// ---- TGLPointParameters ------------------------------------------------------------

TGLPointParameters::TGLPointParameters(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner) {
  // The attenuation (1, 0, 0) has only the constant term, so point size does not change with
  // distance until it is edited.
  FDistanceAttenuation = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {1, 0, 0, 0}, CsVector);
}

TGLPointParameters::~TGLPointParameters() { FreeObject(FDistanceAttenuation); }

void TGLPointParameters::Assign(const TPersistent* Source) {
  auto* p = dynamic_cast<const TGLPointParameters*>(Source);
  if (!p) return;
  FMinSize = p->FMinSize;
  FMaxSize = p->FMaxSize;
  FFadeTresholdSize = p->FFadeTresholdSize;
  // Copies the values into this object's own coordinates, so the two parameter objects never share
  // one.
  FDistanceAttenuation->Assign(p->FDistanceAttenuation);
}

void TGLPointParameters::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  NotifyChange(this);
}

void TGLPointParameters::SetMinSize(Single Value) {
  if (FMinSize == Value) return;
  FMinSize = Value < 0 ? 0 : Value;
  NotifyChange(this);
}

void TGLPointParameters::SetMaxSize(Single Value) {
  if (FMaxSize == Value) return;
  FMaxSize = Value < 0 ? 0 : Value;
  NotifyChange(this);
}

void TGLPointParameters::SetFadeTresholdSize(Single Value) {
  if (FFadeTresholdSize == Value) return;
  FFadeTresholdSize = Value < 0 ? 0 : Value;
  NotifyChange(this);
}

void TGLPointParameters::Apply() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // UnApply repeats this test. FEnabled must not change between the two calls, or the settings
  // made here would stay in the context.
  if (!FEnabled || !gl->ARB_point_parameters) return;
  gl->PointParameterf(GL_POINT_SIZE_MIN_ARB, FMinSize);
  gl->PointParameterf(GL_POINT_SIZE_MAX_ARB, FMaxSize);
  gl->PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, FFadeTresholdSize);
  gl->PointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, FDistanceAttenuation->AsAddress());
}

void TGLPointParameters::UnApply() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  if (!FEnabled || !gl->ARB_point_parameters) return;
  // Puts back fixed values, not those in force before Apply. They equal the initial values of the
  // fields, so later points are drawn without this object's limits.
  const Single attenuation[3] = {1, 0, 0};
  gl->PointParameterf(GL_POINT_SIZE_MIN_ARB, 0);
  gl->PointParameterf(GL_POINT_SIZE_MAX_ARB, 128);
  gl->PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1);
  gl->PointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
}

bool TGLPointParameters::PointParamsStored() const {
  // Compares with the field initialisers in the header; a changed default has to be changed here
  // and in UnApply as well.
  return FMinSize != 0 || FMaxSize != 128 || FFadeTresholdSize != 1;
}

void TGLPointParameters::WriteData(TStream* Stream) const {
  Byte buf[12];
  PutSingle(buf, FMinSize);
  PutSingle(buf + 4, FMaxSize);
  PutSingle(buf + 8, FFadeTresholdSize);
  Stream->WriteBuffer(buf, 12);
}

void TGLPointParameters::ReadData(TStream* Stream) {
  Byte buf[12];
  Stream->ReadBuffer(buf, 12);
  // The block is read in full before a field is touched, and in the order WriteData used. The
  // fields are set directly, so no change notification is sent.
  FMinSize = GetSingle(buf);
  FMaxSize = GetSingle(buf + 4);
  FFadeTresholdSize = GetSingle(buf + 8);
}

// ---- TGLPoints -------------------------------------------------------------------------

TGLPoints::TGLPoints(TComponent* AOwner) : TGLImmaterialSceneObject(AOwner) {
  FObjectStyle.Include(osDirectDraw);
  FObjectStyle.Include(osNoVisibilityCulling);
  FPositions = CreateObject<TAffineVectorList>();
  // A new object starts with one point at the origin, so it draws something before positions are
  // assigned.
  FPositions->Add(0.0f, 0.0f, 0.0f);
  FColors = CreateObject<TVectorList>();
  FPointParameters = CreateObject<TGLPointParameters>(this);
}

TGLPoints::~TGLPoints() {
  FreeObject(FPointParameters);
  FreeObject(FColors);
  FreeObject(FPositions);
}

void TGLPoints::SetPositions(const TAffineVectorList* Value) {
  // The list is copied and remains owned by this object; the caller keeps its own. No comparison
  // is made, so each call reports a change.
  FPositions->Assign(Value);
  StructureChanged();
}

void TGLPoints::SetColors(const TVectorList* Value) {
  FColors->Assign(Value);
  StructureChanged();
}

void TGLPoints::SetSize(Single Value) {
  if (FSize == Value) return;
  FSize = Value;
  StructureChanged();
}

void TGLPoints::SetStyle(TGLPointStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  StructureChanged();
}

void TGLPoints::SetNoZWrite(bool Value) {
  if (FNoZWrite == Value) return;
  FNoZWrite = Value;
  StructureChanged();
}

void TGLPoints::SetStatic(bool Value) {
  if (FStatic == Value) return;
  FStatic = Value;
  // Direct drawing is the opposite of compiling into a list, so the style flag is kept as the
  // inverse of FStatic.
  if (FStatic)
    FObjectStyle.Exclude(osDirectDraw);
  else
    FObjectStyle.Include(osDirectDraw);
  StructureChanged();
}

void TGLPoints::Assign(const TPersistent* Source) {
  if (auto* p = dynamic_cast<const TGLPoints*>(Source)) {
    FSize = p->FSize;
    FStyle = p->FStyle;
    FPositions->Assign(p->FPositions);
    FColors->Assign(p->FColors);
    StructureChanged();
  }
  TGLImmaterialSceneObject::Assign(Source);
}

void TGLPoints::BuildList(TRenderContextInfo& rci) {
  Integer n = FPositions->Count();
  // Without positions nothing is drawn and no OpenGL state is touched.
  if (n == 0) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLStateCache* st = rci.GLStates;
  const Integer nColors = FColors->Count();
  if (nColors == 0) {
    gl->Color4f(1, 1, 1, 1);
  } else if (nColors == 1) {
    gl->Color4fv(&FColors->List()[0].X);
  } else {
    // With one colour per point, the shorter list decides: 10 positions and 6 colours draw 6
    // points, which keeps the draw call from reading past the end of the colours.
    n = std::min(n, nColors);
    gl->ColorPointer(4, GL_FLOAT, 0, FColors->List());
    gl->EnableClientState(GL_COLOR_ARRAY);
  }
  // A colour array left enabled by earlier drawing would override the single colour set above.
  if (nColors < 2) gl->DisableClientState(GL_COLOR_ARRAY);
  st->Disable(stLighting);
  gl->VertexPointer(3, GL_FLOAT, 0, FPositions->List());
  gl->EnableClientState(GL_VERTEX_ARRAY);
  if (FNoZWrite) st->SetDepthWriteMask(false);
  st->SetPointSize(FSize);
  FPointParameters->Apply();
  // Locking lets the driver process the vertices once, and is used only above 64 points. The
  // result is kept so that the unlock below matches exactly. The array pointers must be set before
  // the lock.
  const bool locked = gl->EXT_compiled_vertex_array && n > 64;
  if (locked) gl->LockArrays(0, n);
  switch (FStyle) {
    case psSquare:
      st->Disable(stBlend);
      break;
    case psRound:
      st->Enable(stPointSmooth);
      st->Enable(stAlphaTest);
      // Smoothed points fade out at the rim. Keeping only alpha above 0.5 cuts that rim into a
      // hard round edge, so blending can stay off.
      st->SetGLAlphaFunction(cfGreater, 0.5f);
      st->Disable(stBlend);
      break;
    case psSmooth:
      st->Enable(stPointSmooth);
      st->Enable(stAlphaTest);
      // Fully transparent fragments are dropped, so the corners around a smooth point leave no
      // trace in the depth buffer.
      st->SetGLAlphaFunction(cfNotEqual, 0);
      st->Enable(stBlend);
      st->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
      break;
    case psSmoothAdditive:
      st->Enable(stPointSmooth);
      st->Enable(stAlphaTest);
      st->SetGLAlphaFunction(cfNotEqual, 0);
      st->Enable(stBlend);
      // The source is added to what is already there: a colour of 0.4 with alpha 0.5 adds 0.2.
      // Overlapping points therefore get brighter.
      st->SetBlendFunc(bfSrcAlpha, bfOne);
      break;
    case psSquareAdditive:
      st->Enable(stBlend);
      st->SetBlendFunc(bfSrcAlpha, bfOne);
      break;
    default:
      // Reached only when FStyle holds a value outside the enumeration.
      glassert::Fail(String(), Unit, __LINE__);
  }
  gl->DrawArrays(GL_POINTS, 0, n);
  if (locked) gl->UnlockArrays();
  FPointParameters->UnApply();
  // The client arrays are switched off again, so later drawing does not read through pointers into
  // these lists.
  gl->DisableClientState(GL_VERTEX_ARRAY);
  if (nColors >= 2) gl->DisableClientState(GL_COLOR_ARRAY);
}

namespace {
// The class can be made by name from a window stream.
const bool kRegistered = [] {
  // The lookup keeps the class from being registered again when the name is already known.
  if (!GetClass(u"TGLPoints")) RegisterClass<TGLPoints>();
  // The point sizes travel as the binary "PointParams" of the parameters.
  RegisterDefineProperties<TGLPointParameters>(+[](TGLPointParameters& p, TFiler& f) {
    f.DefineBinaryProperty(
        TGLPointParameters::DataPropertyName, [&p](TStream* s) { p.ReadData(s); },
        [&p](TStream* s) { p.WriteData(s); }, p.PointParamsStored());
  });
  // These three values already travel in the binary block, so they are marked as not stored to
  // keep them from being written twice.
  for (const char16_t* n : {u"MinSize", u"MaxSize", u"FadeTresholdSize"})
    RegisterUnstoredProperty(TGLPointParameters::StaticClassLink(), n);
  return true;
}();
}  // namespace
