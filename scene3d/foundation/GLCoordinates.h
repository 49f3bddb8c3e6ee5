#pragma once
// Coordinates holders: one homogeneous vector with a style (2-D point, point,
// direction) that reports its changes to its owner, and the component base of
// all scene objects that receives those reports.
#include <memory>

#include "classlib/Streams.h"
#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLPersistentClasses.h"
#include "scene3d/foundation/GLVectorGeometry.h"

enum TGLCoordinatesStyle : Byte { CsPoint2D, CsPoint, CsVector, CsUnknown };

// When on, coordinates remember their initial value and their stored form is
// left out while they equal it. Off unless an embedding environment sets it.
extern bool KeepDefaultCoordinates;

class TGLCustomCoordinates;

class IGLCoordinatesUpdateAble {
public:
  static constexpr const char* IID = "{ACB98D20-8905-43A7-AFA5-225CF5FA6FF5}";
  virtual void CoordinateChanged(TGLCustomCoordinates* Sender) = 0;

protected:
  ~IGLCoordinatesUpdateAble() = default;
};

class TGLCustomCoordinates : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLCustomCoordinates, TGLUpdateAbleObject)
public:
  // Starts at (0, 0, 0, 0) with style CsPoint2D.
  explicit TGLCustomCoordinates(TPersistent* AOwner = nullptr) : TGLUpdateAbleObject(AOwner) {}
  template <class T = TGLCustomCoordinates>
  static T* CreateInitialized(TPersistent* AOwner, const TVector4f& AValue, TGLCoordinatesStyle AStyle) {
    T* c = CreateObject<T>(AOwner);
    c->Initialize(AValue);
    c->SetStyle(AStyle);
    return c;
  }

  void Initialize(const TVector4f& Value);
  // Copies the vector only (not the style or default), without notice.
  void Assign(const TPersistent* Source) override;
  // Tells an owner that takes coordinate reports (even inside an update),
  // then the usual propagation.
  void NotifyChange(TObject* Sender) override;

  TGLCoordinatesStyle Style() const { return FStyle; }
  void SetStyle(TGLCoordinatesStyle Value) { FStyle = Value; }

  // Style-checked setters: a wrong style fails an assertion and changes nothing.
  void SetVector(Single X, Single Y, Single Z);
  void SetVector(const TVector3f& V);
  void SetVector(const TVector4f& V);
  void SetVector(Single X, Single Y, Single Z, Single W);
  void SetPoint(Single X, Single Y, Single Z);
  void SetPoint(const TVector3f& V);
  void SetPoint(const TVector4f& V);
  void SetPoint2D(Single X, Single Y);
  void SetPoint2D(const TVector3f& V);
  void SetPoint2D(const TVector4f& V);
  void SetPoint2D(const TVector2f& V);
  void SetToZero();

  const TVector4f& AsVector() const { return FCoords; }
  void SetAsVector(const TVector4f& V);
  TVector3f AsAffineVector() const { return Vec3fFromVec4f(FCoords); }
  void SetAsAffineVector(const TVector3f& V);
  TVector2f AsPoint2D() const { return {FCoords.X, FCoords.Y}; }
  void SetAsPoint2D(const TVector2f& V);
  Single Coordinate(Integer Index) const { return FCoords[Index]; }
  void SetCoordinate(Integer Index, Single Value);
  Single X() const { return FCoords.X; }
  void SetX(Single v) { SetCoordinate(0, v); }
  Single Y() const { return FCoords.Y; }
  void SetY(Single v) { SetCoordinate(1, v); }
  Single Z() const { return FCoords.Z; }
  void SetZ(Single v) { SetCoordinate(2, v); }
  Single W() const { return FCoords.W; }
  void SetW(Single v) { SetCoordinate(3, v); }
  const TVector4f& DirectVector() const { return FCoords; }
  void SetDirectVector(const TVector4f& V) { FCoords = V; }
  void SetDirectCoordinate(Integer Index, Single Value) { FCoords[Index] = Value; }
  void SetDirectX(Single v) { FCoords.X = v; }
  void SetDirectY(Single v) { FCoords.Y = v; }
  void SetDirectZ(Single v) { FCoords.Z = v; }
  void SetDirectW(Single v) { FCoords.W = v; }
  String AsString() const;

  void Translate(const TVector4f& V);
  void Translate(const TVector3f& V);
  void AddScaledVector(Single Factor, const TVector4f& V);
  void AddScaledVector(Single Factor, const TVector3f& V);
  void Rotate(const TVector4f& AnAxis, Single AnAngle);
  void Rotate(const TVector3f& AnAxis, Single AnAngle);
  void Normalize();
  void Invert();
  void Scale(Single Factor);

  Single VectorLength() const { return Vec4fLength3(FCoords); }
  Single VectorNorm() const { return Vec4fLengthSq3(FCoords); }
  Single MaxXYZ() const { return FloatMax3(FCoords.X, FCoords.Y, FCoords.Z); }
  bool Equals(const TVector4f& AVector) const { return Vec4fEquals(FCoords, AVector); }
  const Single* AsAddress() const { return &FCoords.X; }

  // The 16-byte binary property "Coordinates": X, Y, Z, W as little-endian
  // singles. Reading does not notify.
  static constexpr const char16_t* DataPropertyName = u"Coordinates";
  bool CoordinatesStored() const;
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);
  // The form embedded in other objects' data: version 0, a Boolean telling
  // whether the 16 bytes follow, then the bytes.
  void WriteToFiler(TVirtualWriter* Writer) const;
  void ReadFromFiler(TVirtualReader* Reader);

private:
  void Changed() { NotifyChange(this); }
  TVector4f FCoords{0, 0, 0, 0};
  TGLCoordinatesStyle FStyle = CsPoint2D;
  std::unique_ptr<TVector4f> FPDefaultCoords;
};

// They differ only in which components they publish.
class TGLCoordinates2 : public TGLCustomCoordinates {
  KESTRANE_CLASS(TGLCoordinates2, TGLCustomCoordinates)
public:
  using TGLCustomCoordinates::TGLCustomCoordinates;
};
class TGLCoordinates3 : public TGLCustomCoordinates {
  KESTRANE_CLASS(TGLCoordinates3, TGLCustomCoordinates)
public:
  using TGLCustomCoordinates::TGLCustomCoordinates;
};
class TGLCoordinates4 : public TGLCustomCoordinates {
  KESTRANE_CLASS(TGLCoordinates4, TGLCustomCoordinates)
public:
  using TGLCustomCoordinates::TGLCustomCoordinates;
};
using TGLCoordinates = TGLCoordinates3;

// The component base of all scene objects: told when one of its
// coordinates changes.
class TGLCoordinatesUpdateAbleComponent : public TGLUpdateAbleComponent, public IGLCoordinatesUpdateAble {
  KESTRANE_CLASS(TGLCoordinatesUpdateAbleComponent, TGLUpdateAbleComponent)
public:
  explicit TGLCoordinatesUpdateAbleComponent(TComponent* AOwner) : TGLUpdateAbleComponent(AOwner) {}
  void CoordinateChanged(TGLCustomCoordinates* Sender) override = 0;
};
