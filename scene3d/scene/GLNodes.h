#pragma once
// Node lists: ordered, streamable collections of 3-D points owned by a scene
// object, with their geometry, their cubic spline and their drawing as a
// filled polygon through the GLU tessellator.
#include "classlib/Components.h"
#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/foundation/GLVectorGeometry.h"
#include "scene3d/scene/GLSpline.h"

class TGLNodes;

class TGLNode : public TCollectionItem {
  KESTRANE_CLASS(TGLNode, TCollectionItem)
public:
  explicit TGLNode(TCollection* Collection) : TCollectionItem(Collection) {}

  // From another node: the four coordinates; anything else fails as the
  // class library's assignment does.
  void Assign(const TPersistent* Source) override;
  // "x; y; z" with four decimals.
  String DisplayName() const override;

  const TVector4f& AsVector() const { return FCoords; }
  void SetAsVector(const TVector4f& Value);
  TVector3f AsAffineVector() const { return Vec3fFromVec4f(FCoords); }
  // W stays as it is.
  void SetAsAffineVector(const TVector3f& Value);
  const Single* AsAddress() const { return &FCoords.X; }
  Single* AsAddress() { return &FCoords.X; }
  Single X() const { return FCoords.X; }
  void SetX(Single Value) { SetCoordinate(0, Value); }
  Single Y() const { return FCoords.Y; }
  void SetY(Single Value) { SetCoordinate(1, Value); }
  Single Z() const { return FCoords.Z; }
  void SetZ(Single Value) { SetCoordinate(2, Value); }
  // Direct access without notification (for readers and subclasses).
  void SetDirectVector(const TVector4f& Value) { FCoords = Value; }

  // Free for the application: neither copied nor streamed.
  TObject* TagObject = nullptr;

protected:
  void SetCoordinate(Integer Index, Single Value);
  TGLNodes* Nodes() const;

private:
  TVector4f FCoords{0, 0, 0, 0};
};

class TGLNodes : public TOwnedCollection {
  KESTRANE_CLASS(TGLNodes, TOwnedCollection)
public:
  // Without an item class the items are TGLNode.
  TGLNodes(TPersistent* AOwner, TCollectionItemClass AItemClass = {});
  // nullptr for nullptr; else a list of the same item class with owner
  // AOwner holding copies of the nodes.
  static TGLNodes* CreateCopy(const TGLNodes* Source, TPersistent* AOwner);

  TGLNode* Items(Integer Index) const { return static_cast<TGLNode*>(TOwnedCollection::Items(Index)); }
  TGLNode* Add() { return static_cast<TGLNode*>(TOwnedCollection::Add()); }
  TGLNode* FindItemID(Integer ID) const { return static_cast<TGLNode*>(TOwnedCollection::FindItemID(ID)); }
  // nullptr when empty.
  TGLNode* First() const { return Count() ? Items(0) : nullptr; }
  TGLNode* Last() const { return Count() ? Items(Count() - 1) : nullptr; }

  // Each adds one node and notifies once.
  void AddNode(const TGLCustomCoordinates* Coords);  // its four components
  void AddNode(Single X, Single Y, Single Z);         // W = 1
  void AddNode(const TVector4f& Value);               // all four components
  void AddNode(const TVector3f& Value);               // W = 0
  // NbSegments + 1 nodes on the arc (angles in degrees) around Center in
  // the plane Z = Center.Z, notified once at the end.
  void AddXYArc(Single XRadius, Single YRadius, Single StartAngle, Single StopAngle, Integer NbSegments,
                const TVector3f& Center);

  TVector3f Barycenter() const;
  // Unit normal of the first three nodes; zero with fewer.
  TVector3f Normal() const;
  // Unit tangent at node I (fails an assertion outside 0..Count-1).
  TVector3f Vector(Integer I) const;
  void GetExtents(TVector3f& Min, TVector3f& Max) const;
  void Translate(const TVector3f& Tv);
  void Scale(const TVector3f& Fv);
  void Scale(Single F);
  void RotateAroundX(Single Angle);
  void RotateAroundY(Single Angle);
  void RotateAroundZ(Single Angle);

  // The owner hears of the change unless an update is open.
  virtual void NotifyChange();
  void EndUpdate() override;

  // A spline through X, Y and Z of the nodes; the caller owns it.
  TCubicSpline* CreateNewCubicSpline() const;
  // Draws the nodes (or, with ASplineDivisions > 1, their spline) as one
  // filled polygon through the GLU tessellator.
  void RenderTesselatedPolygon(bool ATextured, const TVector3f* ANormal = nullptr, Integer ASplineDivisions = 1,
                               bool AInvertNormals = false);

protected:
  void Update(TCollectionItem* Item) override;

private:
  bool FQuietUpdate = false;
};
