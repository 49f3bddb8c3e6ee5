#pragma once
// Objects that need a current rendering context for their first set-up
// queue themselves here; the scene walk initialises them at its start.
#include "classlib/Lists.h"
#include "scene3d/scene/GLRenderContextInfo.h"

class IGLInitializable {
public:
  virtual void InitializeObject(TObject* ASender, TRenderContextInfo& rci) = 0;

protected:
  ~IGLInitializable() = default;
};

class TGLInitializableObjectList : public TList {
  KESTRANE_CLASS(TGLInitializableObjectList, TList)
public:
  Integer Add(IGLInitializable* Item) { return TList::Add(Item); }
  IGLInitializable* Items(Integer Index) const { return static_cast<IGLInitializable*>(TList::Items(Index)); }
  void SetItems(Integer Index, IGLInitializable* Item) { TList::SetItems(Index, Item); }
  // Every object queued so far is initialised once, from the last queued to
  // the first, and leaves the queue. When one fails, the objects not reached
  // stay queued and the failure propagates.
  void InitializeAll(TObject* ASender, TRenderContextInfo& rci);
};
