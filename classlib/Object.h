#pragma once
// The root of every class of the class library.
#include "classlib/SysUtils.h"

class TObject {
public:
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

// Declares ClassName/InheritsFrom for a class in one line.
#define KESTRANE_CLASS(Name, Base)                                                       \
public:                                                                                  \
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
