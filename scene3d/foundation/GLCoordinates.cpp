/*
 * Stores a four-component vector whose style decides how W, and for 2-D points Z, is filled, and
 * reports changes to the owner. The checked setters and the arithmetic methods write FCoords and
 * then call Changed, which runs NotifyChange; Initialize, Assign and the two read methods write
 * without that call. A remembered default, kept when KeepDefaultCoordinates is on, lets the stream
 * code leave out a vector that has not moved from its start. Code run at program start-up
 * registers the concrete classes and their published components.
 */
#include "scene3d/foundation/GLCoordinates.h"

#include <cstring>

#include "classlib/ComponentStreams.h"
#include "scene3d/foundation/GLAssert.h"

// Read in Initialize alone, so switching it affects later initialisations; an object that already
// holds a default keeps it.
bool KeepDefaultCoordinates = false;

namespace {
// Each text names the setter to use instead, which is why the SetVector family passes kUseSetPoint
// and the SetPoint family kUseSetVector.
const String kUseSetPoint = u"If you are getting assertions here, consider using the SetPoint procedure";
const String kUseSetVector = u"If you are getting assertions here, consider using the SetVector procedure";
const String kUseSetVectorOrPoint =
    u"If you are getting assertions here, consider using one of the SetVector or SetPoint procedures";

void Require(bool ok, const String& text, int line) { glassert::Check(ok, text, "GLCoordinates", line); }
}  // namespace

// Takes W as given, without looking at the style, because CreateInitialized sets the style only
// afterwards. The owner is not told.
void TGLCustomCoordinates::Initialize(const TVector4f& Value) {
  FCoords = Value;
  if (KeepDefaultCoordinates) {
    // Allocated once and overwritten by later calls, so the default is the value of the latest
    // Initialize made with the flag on.
    if (!FPDefaultCoords) FPDefaultCoords = std::make_unique<TVector4f>();
    *FPDefaultCoords = Value;
  }
}

void TGLCustomCoordinates::Assign(const TPersistent* Source) {
  if (auto* c = dynamic_cast<const TGLCustomCoordinates*>(Source)) {
    FCoords = c->FCoords;
    return;
  }
  // A source of another class is left to the base class.
  TGLUpdateAbleObject::Assign(Source);
}

void TGLCustomCoordinates::NotifyChange(TObject* Sender) {
  // The owner receives this object, not Sender, so it can tell which of its coordinates moved. An
  // owner without the interface is skipped and only the base propagation runs.
  if (auto* o = dynamic_cast<IGLCoordinatesUpdateAble*>(Owner())) o->CoordinateChanged(this);
  TGLUpdateAbleObject::NotifyChange(Sender);
}

void TGLCustomCoordinates::SetVector(Single X, Single Y, Single Z) {
  Require(FStyle == CsVector, kUseSetPoint, 470);
  FCoords = {X, Y, Z, 0};
  Changed();
}
void TGLCustomCoordinates::SetVector(const TVector3f& V) {
  Require(FStyle == CsVector, kUseSetPoint, 479);
  FCoords = {V.X, V.Y, V.Z, 0};
  Changed();
}
void TGLCustomCoordinates::SetVector(const TVector4f& V) {
  Require(FStyle == CsVector, kUseSetPoint, 488);
  FCoords = V;
  Changed();
}
void TGLCustomCoordinates::SetVector(Single X, Single Y, Single Z, Single W) {
  Require(FStyle == CsVector, kUseSetPoint, 497);
  FCoords = {X, Y, Z, W};
  Changed();
}
void TGLCustomCoordinates::SetPoint(Single X, Single Y, Single Z) {
  Require(FStyle == CsPoint, kUseSetVector, 536);
  FCoords = {X, Y, Z, 1};
  Changed();
}
void TGLCustomCoordinates::SetPoint(const TVector3f& V) {
  Require(FStyle == CsPoint, kUseSetVector, 545);
  FCoords = {V.X, V.Y, V.Z, 1};
  Changed();
}
void TGLCustomCoordinates::SetPoint(const TVector4f& V) {
  Require(FStyle == CsPoint, kUseSetVector, 554);
  // The W of V is dropped: (1, 2, 3, 5) is stored as (1, 2, 3, 1).
  FCoords = {V.X, V.Y, V.Z, 1};
  Changed();
}
void TGLCustomCoordinates::SetPoint2D(Single X, Single Y) {
  Require(FStyle == CsPoint2D, kUseSetVectorOrPoint, 563);
  FCoords = {X, Y, 0, 0};
  Changed();
}
void TGLCustomCoordinates::SetPoint2D(const TVector3f& V) {
  Require(FStyle == CsPoint2D, kUseSetVectorOrPoint, 572);
  FCoords = {V.X, V.Y, V.Z, 0};
  Changed();
}
void TGLCustomCoordinates::SetPoint2D(const TVector4f& V) {
  Require(FStyle == CsPoint2D, kUseSetVectorOrPoint, 581);
  FCoords = {V.X, V.Y, V.Z, 0};
  Changed();
}
void TGLCustomCoordinates::SetPoint2D(const TVector2f& V) {
  Require(FStyle == CsPoint2D, kUseSetVectorOrPoint, 590);
  FCoords = {V.X, V.Y, 0, 0};
  Changed();
}

void TGLCustomCoordinates::SetToZero() {
  // A point keeps W = 1 even at the origin; with W = 0 a homogeneous matrix would no longer
  // translate it.
  FCoords = FStyle == CsPoint ? TVector4f{0, 0, 0, 1} : TVector4f{0, 0, 0, 0};
  Changed();
}

void TGLCustomCoordinates::SetAsVector(const TVector4f& V) {
  Require(FStyle != CsUnknown, String(), 618);
  FCoords = V;
  // Brings the copied vector into line with the style. (1, 2, 3, 9) becomes (1, 2, 0, 0) as
  // CsPoint2D, (1, 2, 3, 1) as CsPoint and (1, 2, 3, 0) as CsVector.
  switch (FStyle) {
    case CsPoint2D: FCoords.Z = 0; FCoords.W = 0; break;
    case CsPoint: FCoords.W = 1; break;
    case CsVector: FCoords.W = 0; break;
    default: break;
  }
  Changed();
}

void TGLCustomCoordinates::SetAsAffineVector(const TVector3f& V) {
  Require(FStyle != CsUnknown, String(), 635);
  FCoords = {V.X, V.Y, V.Z, FStyle == CsPoint ? 1.0f : 0.0f};
  Changed();
}

void TGLCustomCoordinates::SetAsPoint2D(const TVector2f& V) {
  Require(FStyle != CsUnknown, String(), 653);
  FCoords = {V.X, V.Y, 0, 0};
  Changed();
}

void TGLCustomCoordinates::SetCoordinate(Integer Index, Single Value) {
  // Index runs from 0 to 3 for X to W, as SetX to SetW pass it. The style is not consulted, so W
  // can be given a value other than the style's usual one.
  FCoords[Index] = Value;
  Changed();
}

// The style decides how many components appear: (1, 2, 0, 0) as CsPoint2D gives "(1; 2)", while a
// CsVector also shows Z and W. CsUnknown has no text form and fails.
String TGLCustomCoordinates::AsString() const {
  switch (FStyle) {
    case CsPoint2D: return Format(u"(%g; %g)", {FCoords.X, FCoords.Y});
    case CsPoint: return Format(u"(%g; %g; %g)", {FCoords.X, FCoords.Y, FCoords.Z});
    case CsVector: return Format(u"(%g; %g; %g; %g)", {FCoords.X, FCoords.Y, FCoords.Z, FCoords.W});
    default: glassert::Fail(String(), "GLCoordinates", 708);
  }
}

void TGLCustomCoordinates::Translate(const TVector4f& V) {
  Vec3fAddInPlace(FCoords, V);
  Changed();
}
void TGLCustomCoordinates::Translate(const TVector3f& V) {
  Vec3fAddInPlace(FCoords, Vec4fFromVec3f(V, 0));
  Changed();
}
void TGLCustomCoordinates::AddScaledVector(Single Factor, const TVector4f& V) {
  Vec4fAddScaledInPlace(FCoords, V, Factor);
  Changed();
}
void TGLCustomCoordinates::AddScaledVector(Single Factor, const TVector3f& V) {
  Vec3fAddScaledInPlace(FCoords, Vec4fFromVec3f(V, 0), Factor);
  Changed();
}
void TGLCustomCoordinates::Rotate(const TVector4f& AnAxis, Single AnAngle) {
  Vec4fRotateInPlace(FCoords, AnAxis, AnAngle);
  Changed();
}
void TGLCustomCoordinates::Rotate(const TVector3f& AnAxis, Single AnAngle) {
  Vec4fRotateAboutAxisInPlace(FCoords, AnAxis, AnAngle);
  Changed();
}
void TGLCustomCoordinates::Normalize() {
  Dir4fNormalizeInPlace(FCoords);
  Changed();
}
void TGLCustomCoordinates::Invert() {
  Vec4fNegateInPlace(FCoords);
  Changed();
}
void TGLCustomCoordinates::Scale(Single Factor) {
  Vec3fScaleInPlace(FCoords, Factor);
  Changed();
}

bool TGLCustomCoordinates::CoordinatesStored() const {
  // Without a remembered default the answer is true. With default (1, 2, 3, 0), SetX(5) makes it
  // true and SetX(1) makes it false again.
  return !FPDefaultCoords || !Vec4fEquals(*FPDefaultCoords, FCoords);
}

namespace {
// Shifting the bits out makes the byte order independent of the host: 1.0 is 0x3F800000 and is
// written as 00 00 80 3F. memcpy gets at the bits without breaking the aliasing rules.
void PackSingles(const TVector4f& v, Byte* buf) {
  for (int i = 0; i < 4; ++i) {
    std::uint32_t u;
    std::memcpy(&u, &v[i], 4);
    for (int k = 0; k < 4; ++k) buf[4 * i + k] = static_cast<Byte>(u >> (8 * k));
  }
}
void UnpackSingles(const Byte* buf, TVector4f& v) {
  for (int i = 0; i < 4; ++i) {
    std::uint32_t u = 0;
    // The byte is widened before the shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would reach the sign bit.
    for (int k = 0; k < 4; ++k) u |= std::uint32_t(buf[4 * i + k]) << (8 * k);
    std::memcpy(&v[i], &u, 4);
  }
}
}  // namespace

void TGLCustomCoordinates::WriteData(TStream* Stream) const {
  Byte buf[16];
  PackSingles(FCoords, buf);
  Stream->WriteBuffer(buf, 16);
}

void TGLCustomCoordinates::ReadData(TStream* Stream) {
  Byte buf[16];
  Stream->ReadBuffer(buf, 16);
  UnpackSingles(buf, FCoords);
}

void TGLCustomCoordinates::WriteToFiler(TVirtualWriter* Writer) const {
  // ReadFromFiler takes the integer, the Boolean and the optional 16 bytes in this same order, so
  // a change here needs the same change there.
  Writer->WriteInteger(0);
  bool stored = CoordinatesStored();
  Writer->WriteBoolean(stored);
  if (stored) {
    Byte buf[16];
    PackSingles(FCoords, buf);
    Writer->Write(buf, 16);
  }
}

void TGLCustomCoordinates::ReadFromFiler(TVirtualReader* Reader) {
  Reader->ReadInteger();  // archive version, not checked
  if (Reader->ReadBoolean()) {
    Byte buf[16];
    Reader->Read(buf, 16);
    UnpackSingles(buf, FCoords);
  } else if (FPDefaultCoords) {
    // No bytes means the writer's vector equalled its own default, so this object's default is put
    // back. If it has none, FCoords stays as it is.
    FCoords = *FPDefaultCoords;
  }
}

namespace {
const bool kRegistered = [] {
  // In component streams the vector travels as the binary "Coordinates".
  RegisterDefineProperties<TGLCustomCoordinates>(+[](TGLCustomCoordinates& c, TFiler& f) {
    // The last argument is worked out when the properties are defined, so an unchanged vector is
    // left out of the stream.
    f.DefineBinaryProperty(
        u"Coordinates", [&c](TStream* s) { c.ReadData(s); }, [&c](TStream* s) { c.WriteData(s); },
        c.CoordinatesStored());
  });
  // The components are marked as unstored because the binary property already carries the four
  // values.
  for (const char16_t* n : {u"X", u"Y", u"Z", u"W"})
    RegisterUnstoredProperty(TGLCustomCoordinates::StaticClassLink(), n);
  RegisterClass<TGLCoordinates2>();
  RegisterClass<TGLCoordinates3>();
  RegisterClass<TGLCoordinates4>();
  // The published setters go through SetCoordinate, so a value set by property name also notifies
  // the owner.
  TPublished<TGLCoordinates2>().Real(u"X", &TGLCustomCoordinates::X, &TGLCustomCoordinates::SetX)
      .Real(u"Y", &TGLCustomCoordinates::Y, &TGLCustomCoordinates::SetY);
  TPublished<TGLCoordinates3>().Real(u"X", &TGLCustomCoordinates::X, &TGLCustomCoordinates::SetX)
      .Real(u"Y", &TGLCustomCoordinates::Y, &TGLCustomCoordinates::SetY)
      .Real(u"Z", &TGLCustomCoordinates::Z, &TGLCustomCoordinates::SetZ);
  TPublished<TGLCoordinates4>().Real(u"X", &TGLCustomCoordinates::X, &TGLCustomCoordinates::SetX)
      .Real(u"Y", &TGLCustomCoordinates::Y, &TGLCustomCoordinates::SetY)
      .Real(u"Z", &TGLCustomCoordinates::Z, &TGLCustomCoordinates::SetZ)
      .Real(u"W", &TGLCustomCoordinates::W, &TGLCustomCoordinates::SetW);
  return true;
}();
}  // namespace
