#pragma once
// The root of every class of the class library.
#include "classlib/SysUtils.h"

// A class's own record of its name and its base, reachable without any
// registration: the published-property tables and the class registry hang
// off it, and it tells namesakes of different namespaces apart.
struct TClassLink {
  const char16_t* Name;
  const TClassLink* (*Parent)();  // nullptr for TObject
  // True when this class is Other or derives from it.
  bool InheritsFrom(const TClassLink* Other) const {
    for (const TClassLink* c = this; c; c = c->Parent ? c->Parent() : nullptr)
      if (c == Other) return true;
    return false;
  }
};

class TObject {
public:
  static const TClassLink* StaticClassLink() {
    static const TClassLink link{u"TObject", nullptr};
    return &link;
  }
  // The record of the object's most derived class declared with KESTRANE_CLASS.
  virtual const TClassLink* ClassLink() const { return StaticClassLink(); }

  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name the rules compare (language files, hints, registries).
  virtual String ClassName() const { return u"TObject"; }
  // True when the object's class or one of its ancestors has this name
  // (ASCII case-insensitive). Each class that overrides ClassName answers for
  // its own name and defers to its base.
  virtual bool InheritsFrom(const String& className) const { return SameText(className, u"TObject"); }

  // The second construction step: runs after the C++ constructor, where
  // virtual calls reach the most derived class.
  virtual void AfterConstruction() {}
  // The first destruction step: runs before the C++ destructor.
  virtual void BeforeDestruction() {}
};

// Declares ClassName/InheritsFrom and the class's link for a class in one line.
#define KESTRANE_CLASS(Name, Base)                                                       \
public:                                                                                  \
  using KestraneSelf = Name;                                                             \
  static const TClassLink* StaticClassLink() {                                           \
    static const TClassLink link{u## #Name, &Base::StaticClassLink};                     \
    return &link;                                                                        \
  }                                                                                      \
  const TClassLink* ClassLink() const override { return StaticClassLink(); }             \
  String ClassName() const override { return u## #Name; }                                \
  bool InheritsFrom(const String& n) const override {                                    \
    return SameText(n, u## #Name) || Base::InheritsFrom(n);                              \
  }

class TPersistent : public TObject {
  KESTRANE_CLASS(TPersistent, TObject)
public:
  // Copies Source into this object; raises EConvertError when the classes do
  // not know each other (after giving Source the chance through AssignTo).
  virtual void Assign(const TPersistent* Source);
  virtual String GetNamePath() const { return ClassName(); }
  // The object this one belongs to (a component's owner, an item's
  // collection, an owned collection's owner); nullptr by default.
  virtual TPersistent* GetOwner() const { return nullptr; }

protected:
  virtual void AssignTo(TPersistent* Dest) const;
};

// Creates an object in the two steps of the class library.
template <class T, class... A>
T* CreateObject(A&&... args) {
  T* obj = new T(std::forward<A>(args)...);
  try {
    obj->AfterConstruction();
  } catch (...) {
    delete obj;
    throw;
  }
  return obj;
}

// Destroys an object made by CreateObject (nullptr is fine).
inline void FreeObject(TObject* obj) {
  if (!obj) return;
  obj->BeforeDestruction();
  delete obj;
}

template <class T>
void FreeAndNil(T*& obj) {
  T* o = obj;
  obj = nullptr;
  FreeObject(o);
}
