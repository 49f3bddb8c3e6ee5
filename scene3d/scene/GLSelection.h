#pragma once
// Picking: the objects under a screen rectangle. The scene is drawn once more
// in OpenGL's selection mode; every object drawn registers itself under a new
// selection name, and the hit records OpenGL returns become a list of
// objects with their depth range.
#include <vector>

#include "scene3d/foundation/GLBaseClasses.h"
#include "classlib/GraphicsTypes.h"
#include "scene3d/foundation/GLPersistentClasses.h"

using TPickSubObjects = std::vector<Integer>;
enum TPickSortType : Byte { psDefault, psName, psMinDepth, psMaxDepth };

class TPickRecord : public TObject {
  KESTRANE_CLASS(TPickRecord, TObject)
public:
  TGLUpdateAbleComponent* AObject = nullptr;
  TPickSubObjects SubObjects;
  Single ZMin = 0;
  Single ZMax = 0;
};

// Owns its records. Each list keeps the sort order it was made with.
class TGLPickList : public TPersistentObjectList {
  KESTRANE_CLASS(TGLPickList, TPersistentObjectList)
public:
  explicit TGLPickList(TPickSortType aSortType);
  ~TGLPickList() override;

  // Appends a record (a copy of subObj); unless the list's sort type is
  // psDefault the list is sorted again.
  void AddHit(TGLUpdateAbleComponent* obj, const TPickSubObjects& subObj, Single zMin, Single zMax);
  // Frees every record, then empties the list.
  void Clear() override;
  // The index of the first record of AObject; -1 for nullptr or when absent.
  Integer FindObject(const TObject* AObject) const;
  TPickSortType SortType() const { return FSortType; }

  TPickRecord* Record(Integer i) const { return static_cast<TPickRecord*>(Items(i)); }
  TGLUpdateAbleComponent* Hit(Integer i) const { return Record(i)->AObject; }
  Single NearDistance(Integer i) const { return Record(i)->ZMin; }
  Single FarDistance(Integer i) const { return Record(i)->ZMax; }
  TPickSubObjects SubObjects(Integer i) const { return Record(i)->SubObjects; }

private:
  TPickSortType FSortType;
};

class TGLBaseSelectTechnique : public TObject {
  KESTRANE_CLASS(TGLBaseSelectTechnique, TObject)
public:
  virtual TGLUpdateAbleComponent* GetCurrentObject() const = 0;
  virtual void SetCurrentObject(TGLUpdateAbleComponent* Value) = 0;
  virtual Integer GetHits() const = 0;
  virtual void SetHits(Integer Value) = 0;
  virtual void SetObjectCountGuess(Integer Value) = 0;
  virtual void PushObject(TGLUpdateAbleComponent* obj) = 0;
  virtual void PopObject() = 0;
  virtual void LoadObject(TGLUpdateAbleComponent* obj) = 0;
  virtual void Start() = 0;
  virtual bool Stop() = 0;
  // Fills AList (made with psDefault when nullptr; the caller owns it).
  virtual void FillPickingList(TGLPickList*& AList) = 0;

  TGLUpdateAbleComponent* CurrentObject() const { return GetCurrentObject(); }
  Integer Hits() const { return GetHits(); }
  Integer ObjectCountGuess() const { return FObjectCountGuess; }

protected:
  std::vector<TGLUpdateAbleComponent*> FObjectStack;
  Cardinal FCurrentName = 0;
  Integer FStackPosition = 0;
  Integer FObjectCountGuess = 8;
  Integer FHits = -1;
};

class TGLSelectRenderModeTechnique : public TGLBaseSelectTechnique {
  KESTRANE_CLASS(TGLSelectRenderModeTechnique, TGLBaseSelectTechnique)
public:
  // The context reports OpenGL 1.1.
  static bool IsSupported();

  TGLUpdateAbleComponent* GetCurrentObject() const override;
  // Gives the object a new selection name (also when it has one already).
  void SetCurrentObject(TGLUpdateAbleComponent* Value) override;
  Integer GetHits() const override { return FHits; }
  void SetHits(Integer Value) override { FHits = Value; }
  // Values below 8 become 8.
  void SetObjectCountGuess(Integer Value) override;
  // Not offered by this technique: they raise the abstract-method error.
  void PushObject(TGLUpdateAbleComponent* obj) override;
  void PopObject() override;
  void LoadObject(TGLUpdateAbleComponent* obj) override;
  void Start() override;
  // Back to render mode; false when the selection buffer overflowed (the
  // guess grows by one for the next pass).
  bool Stop() override;
  // A record whose first name is not one this pass handed out gets no
  // object (nullptr).
  void FillPickingList(TGLPickList*& AList) override;

  // The selection buffer (for inspection).
  const std::vector<Cardinal>& Buffer() const { return FBuffer; }

private:
  std::vector<Cardinal> FBuffer;
};

// The technique class used for picking.
inline TGLBaseSelectTechnique* CreateSelectTechnique() { return CreateObject<TGLSelectRenderModeTechnique>(); }

// ---- Picking through a scene buffer ------------------------------------------------

class TGLStageBuffer;
class TGLBaseSceneObject;

// Draws the buffer's scene once more in selection mode, narrowed to the
// rectangle (pixel coordinates), repeating the pass until every hit fits,
// fills pickList and fires OnPicked of every object hit, in list order.
// Nothing without a camera; fails an assertion while a frame renders or
// without a list.
void PickObjects(TGLStageBuffer* buffer, const TRect& rect, TGLPickList* pickList, Integer objectCountGuess);
// A new list sorted nearest first (the caller owns it).
TGLPickList* GetPickedObjects(TGLStageBuffer* buffer, const TRect& rect, Integer objectCountGuess = 64);
// The nearest object under the pixel, or nullptr.
TGLBaseSceneObject* GetPickedObject(TGLStageBuffer* buffer, Integer x, Integer y);
