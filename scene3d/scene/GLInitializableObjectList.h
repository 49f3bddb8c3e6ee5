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
  // Every object queued so far is initialised once, in order, and the
  // queue is emptied (also when one of them fails).
  void InitializeAll(TObject* ASender, TRenderContextInfo& rci);
};
