#pragma once
// The component model: owned components with names and removal notices,
// collections of owned items, the registry of classes by name and the
// published properties that text files set by name.
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "classlib/Object.h"
#include "classlib/Set.h"

using NativeInt = std::intptr_t;

class TComponent;
class TCollection;
class TCollectionItem;

// ---- TComponent ---------------------------------------------------------

enum TOperation : Byte { opInsert, opRemove };

enum TComponentStateItem : Byte {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating, csFixups
};
using TComponentState = TSet<TComponentStateItem>;

enum TComponentStyleItem : Byte { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem>;

// A component belongs to its owner, which frees it. Create components with
// CreateObject<T>(Owner) and free them with FreeObject:
// - the constructor puts the component into its owner's list at once (so the
//   owner frees it whatever happens next); AfterConstruction then tells the
//   owner and its components (Notification with opInsert);
// - BeforeDestruction marks the component and everything it owns as
//   destroying, tells every component that asked for it (FreeNotification)
//   and leaves the owner's list (Notification with opRemove through the
//   owner); this runs while the object is still whole, so receivers can look
//   at the class of the component that goes;
// - the components it owns are freed last (in reverse order) by
//   ~TComponent, after the destructors of derived classes: a derived
//   destructor may still free an owned component itself. Notices that reach
//   the owner meanwhile find only TComponent's own handling, which passes
//   them on to the components that remain.
// Overrides of AfterConstruction, BeforeDestruction and Loaded call the
// inherited member.
class TComponent : public TPersistent {
  KESTRANE_CLASS(TComponent, TPersistent)
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  TPersistent* GetOwner() const override { return FOwner; }
  String GetNamePath() const override { return FName; }

  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  TComponent* Components(Integer Index) const;
  // The position in the owner's list; -1 without owner.
  Integer ComponentIndex() const;
  // Moves the component within its owner's list (clamped to the list).
  void SetComponentIndex(Integer Value);
  // Takes AComponent into this component's list (out of its former owner's
  // list first). Raises EComponentError for a duplicate name and for a
  // component that would come to own itself.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // The owned component of this name (ASCII case-insensitive), or nullptr.
  TComponent* FindComponent(const String& AName) const;

  const String& Name() const { return FName; }
  // An identifier or empty; raises EComponentError for an invalid name and
  // for a name another component of the same owner already has.
  virtual void SetName(const String& NewName);
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }

  // AComponent is told (Notification with opRemove) when this component is
  // freed, and this component when AComponent is freed.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Inserting and removing an owned component and freeing a component that
  // asked for it reach here. The base drops AComponent from the notification
  // list and passes the notice on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  void SetSubComponent(bool IsSubComponent);

  // Windows build their components in code between BeginLoading and Loaded:
  // the component and everything it owns, or comes to own meanwhile, is in
  // csLoading. Loaded ends the loading of this component and then calls
  // Loaded of every owned component that is still loading.
  void BeginLoading();
  virtual void Loaded();

  // Marks this component and everything it owns as destroying.
  void Destroying();

  // Component streams (classlib/ComponentStreams.h): the components written
  // inside this one, handed to Proc in order (none by default); whether the
  // component has a parent of its own besides its owner; the parent a
  // reader hands it to, and the place of a child among its siblings.
  using TGetChildProc = std::function<void(TComponent* Child)>;
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) {}
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}
  virtual void SetChildOrder(TComponent* Child, Integer Order) {}

protected:
  void SetDesigning(bool Value, bool SetChildren = true);
  // Raises EComponentError when NewName may not replace CurName for
  // AComponent among this component's own components.
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) const;

private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void SendFreeNotifications();
  void DestroyComponents();
  void RemoveNotifyLink(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  String FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};
  bool FNotifiedAway = false;  // free notices sent and owner left
};

// True for a component name: a letter or '_' followed by letters, digits
// and '_' (ASCII).
bool IsValidIdent(const String& Ident);

// ---- TCollection --------------------------------------------------------

enum TCollectionNotification : Byte { cnAdded, cnExtracting, cnDeleting };

// The class of a collection's items: how to make one for a collection.
struct TCollectionItemClass {
  const TClassLink* Link = nullptr;
  std::function<TCollectionItem*(TCollection*)> Create;
};
template <class T>
TCollectionItemClass ItemClassOf();

// An item of a collection. Like a component it is built in two steps: the
// constructor links it into its collection; AfterConstruction sends the
// collection's notice (Notify cnAdded, then Changed).
class TCollectionItem : public TPersistent {
  KESTRANE_CLASS(TCollectionItem, TPersistent)
public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TCollection* Collection() const { return FCollection; }
  // Moves the item to another collection (nullptr: out of any).
  virtual void SetCollection(TCollection* Value);
  TPersistent* GetOwner() const override;
  String GetNamePath() const override;
  // A number unique within the collection, never reused.
  Integer ID() const { return FID; }
  // The position in the collection; -1 outside one.
  Integer Index() const;
  // Moves the item to position Value; raises EListError outside 0..Count-1.
  virtual void SetIndex(Integer Value);
  // The class name unless a derived class says more.
  virtual String DisplayName() const { return ClassName(); }
  virtual void SetDisplayName(const String& Value) { Changed(false); }

protected:
  // Tells the collection (Update with this item, or nullptr for all items),
  // unless it is inside BeginUpdate.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  void Unlink(bool Notify);
  TCollection* FCollection = nullptr;
  Integer FID = 0;
};

class TCollection : public TPersistent {
  KESTRANE_CLASS(TCollection, TPersistent)
public:
  explicit TCollection(TCollectionItemClass ItemClass);
  ~TCollection() override;

  const TCollectionItemClass& ItemClass() const { return FItemClass; }
  TPersistent* Owner() const { return GetOwner(); }
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..Count-1.
  TCollectionItem* Items(Integer Index) const;
  // Copies Value into the item at Index (its Assign).
  void SetItems(Integer Index, const TCollectionItem* Value);
  TCollectionItem* Add();
  // A new item at Index (0..Count); raises EListError before creating
  // anything when Index is outside.
  TCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  TCollectionItem* FindItemID(Integer ID) const;

  // While BeginUpdate is in force changes are not reported; the last
  // EndUpdate reports them once (Update with nullptr). An EndUpdate without
  // BeginUpdate does nothing, so the count never goes below zero.
  virtual void BeginUpdate();
  virtual void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // Replaces the items by copies of Source's items (each through the new
  // item's Assign), reported once.
  void Assign(const TPersistent* Source) override;

protected:
  // The change hook: one item changed, or all (Item nullptr).
  virtual void Update(TCollectionItem* Item) {}
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {}
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  TCollectionItemClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
};

// A collection that belongs to an object (a control, a component).
class TOwnedCollection : public TCollection {
  KESTRANE_CLASS(TOwnedCollection, TCollection)
public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
      : TCollection(std::move(ItemClass)), FOwner(AOwner) {}
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner;
};

template <class T>
TCollectionItemClass ItemClassOf() {
  static_assert(std::is_base_of_v<TCollectionItem, T>);
  return {T::StaticClassLink(), [](TCollection* c) -> TCollectionItem* { return CreateObject<T>(c); }};
}

// Exception-safe BeginUpdate/EndUpdate pair.
class TCollectionUpdate {
public:
  explicit TCollectionUpdate(TCollection* C) : FC(C) { FC->BeginUpdate(); }
  ~TCollectionUpdate() { FC->EndUpdate(); }
  TCollectionUpdate(const TCollectionUpdate&) = delete;
  TCollectionUpdate& operator=(const TCollectionUpdate&) = delete;

private:
  TCollection* FC;
};

// ---- Class registry -----------------------------------------------------
// Classes registered by name (ASCII case-insensitive) can be created from a
// name found in a file.

using TComponentFactory = std::function<TComponent*(TComponent* AOwner)>;
using TPersistentFactory = std::function<TPersistent*()>;

class TRegisteredClass {
public:
  const String& ClassName() const { return FName; }
  // The class's link when it was registered by type, else nullptr.
  const TClassLink* Link() const { return FLink; }
  bool IsComponent() const { return bool(FComponentFactory); }
  // A new object of the class, built in both steps. AOwner is the owner of
  // a component and ignored for other classes.
  TPersistent* Create(TComponent* AOwner = nullptr) const;

private:
  friend void RegisterClassEntry(const String&, const TClassLink*, TComponentFactory, TPersistentFactory);
  String FName;
  const TClassLink* FLink = nullptr;
  TComponentFactory FComponentFactory;
  TPersistentFactory FPersistentFactory;
};
using TPersistentClass = const TRegisteredClass*;

// Registers under ClassName; registering a name again raises EComponentError
// "A class named %s already exists" unless it is the same class by type.
void RegisterClassEntry(const String& ClassName, const TClassLink* Link, TComponentFactory ComponentFactory,
                        TPersistentFactory PersistentFactory);
inline void RegisterClass(const String& ClassName, TComponentFactory Factory) {
  RegisterClassEntry(ClassName, nullptr, std::move(Factory), nullptr);
}
inline void RegisterClass(const String& ClassName, TPersistentFactory Factory) {
  RegisterClassEntry(ClassName, nullptr, nullptr, std::move(Factory));
}
// Registers T under its class name: a component class is made with its
// owner, any other class with its default constructor. Call it from code
// that runs (a unit's start-up routine), for the reason given with
// TPublished below.
template <class T>
void RegisterClass() {
  static_assert(std::is_same_v<typename T::KestraneSelf, T>, "T must declare KESTRANE_CLASS");
  if constexpr (std::is_base_of_v<TComponent, T>)
    RegisterClassEntry(T::StaticClassLink()->Name, T::StaticClassLink(),
                       [](TComponent* AOwner) -> TComponent* { return CreateObject<T>(AOwner); }, nullptr);
  else
    RegisterClassEntry(T::StaticClassLink()->Name, T::StaticClassLink(), nullptr,
                       []() -> TPersistent* { return CreateObject<T>(); });
}
void UnRegisterClass(const String& ClassName);
// nullptr when the name is not registered.
TPersistentClass GetClass(const String& ClassName);
// Raises EClassNotFound "Class %s not found".
TPersistentClass FindClass(const String& ClassName);
TPersistent* CreateByClassName(const String& ClassName, TComponent* AOwner = nullptr);

// ---- Published properties -----------------------------------------------
// Each class publishes its properties once, in its .cpp, with TPublished:
//
//   namespace {
//   const auto published = TPublished<TMyButton>()
//       .Str(u"Caption", &TMyButton::Caption, &TMyButton::SetCaption)
//       .Int(u"Width", &TMyButton::Width, &TMyButton::SetWidth)
//       .Enum(u"Layout", &TMyButton::Layout, &TMyButton::SetLayout, {u"blGlyphLeft", u"blGlyphTop"})
//       .Object(u"Font", &TMyButton::Font);
//   }
//
// Put the declaration in the .cpp that holds the class's constructor or
// virtual members: the program links static libraries, and a .cpp nothing
// else refers to would be left out together with its tables.
// Getters and setters are member functions or callables taking the object.
// A derived class inherits its bases' properties and may publish a name
// again to replace one. Names compare ASCII case-insensitively.
//
// Text forms: integers in decimal ("$" hexadecimal is read too), reals with
// '.', Booleans "True"/"False", enumerations by value name, sets as value
// names joined by ',' (read with or without brackets), colours by name
// ("clBtnFace") or "$" and 8 hexadecimal digits, object references by the
// component's name (set by name from the owner's components).

enum TPropKind : Byte { pkInteger, pkReal, pkString, pkBoolean, pkEnumeration, pkSet, pkColor, pkClass };

class TPropInfo {
public:
  String Name;
  TPropKind Kind = pkInteger;
  std::vector<String> ValueNames;          // enumerations and sets, by ordinal
  const TClassLink* PropClass = nullptr;   // pkClass: the declared class, when it has a link

  bool ReadOnly() const { return !FSetText && !FSetObject; }
  String GetValue(const TObject* Instance) const;
  void SetValue(TObject* Instance, const String& Value) const;
  // pkClass only (EPropertyError otherwise).
  TObject* GetObject(const TObject* Instance) const;
  void SetObject(TObject* Instance, TObject* Value) const;

  std::function<String(const TObject*)> FGetText;
  std::function<void(TObject*, const String&)> FSetText;
  std::function<TObject*(const TObject*)> FGetObject;
  std::function<void(TObject*, TObject*)> FSetObject;
};

// Adds a property to the table of the class with this link (replacing an
// earlier one of the same name of that class).
void AddPublishedProperty(const TClassLink* Class, TPropInfo Info);

// Colours by name, from the graphics unit (classlib/Graphics.h).
String ColorToString(TColor Color);
TColor StringToColor(const String& S);   // raises EConvertError

// The property named PropName of Instance's class or its bases; a dotted
// path ("Items.Text") walks through object properties. nullptr when absent.
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
// Every property of the class, the bases' first, each in declaration order.
std::vector<const TPropInfo*> GetPropList(const TObject* Instance);
// Raise EPropertyError "Property %s does not exist" for an unknown name and
// "Property %s is read-only" for a property without setter; a value that
// does not convert raises EConvertError.
String GetPropValue(const TObject* Instance, const String& PropName);
void SetPropValue(TObject* Instance, const String& PropName, const String& Value);
TObject* GetObjectProp(const TObject* Instance, const String& PropName);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);

namespace published_detail {

template <class T>
struct IsTSet : std::false_type {};
template <class E>
struct IsTSet<TSet<E>> : std::true_type {};

template <class T, class G>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;

String IntText(Int64 v);
Int64 TextInt(const String& s, Int64 lo, Int64 hi);
String RealText(Extended v);
Extended TextReal(const String& s);
String BoolText(bool v);
bool TextBool(const String& s);
String EnumText(Int64 ordinal, const std::vector<String>& names);
Int64 TextEnum(const String& s, const std::vector<String>& names);
String SetText(UInt64 bits, const std::vector<String>& names);
UInt64 TextSet(const String& s, const std::vector<String>& names);
TObject* ResolveReference(const TObject* Instance, const String& Name);
[[noreturn]] void RaiseInvalidObject(const String& PropName);

}  // namespace published_detail

template <class T>
class TPublished {
  static_assert(std::is_same_v<typename T::KestraneSelf, T>, "T must declare KESTRANE_CLASS");

public:
  template <class G, class S = std::nullptr_t>
  TPublished& Int(const String& Name, G Get, S Set = nullptr) {
    using V = published_detail::ValueOf<T, G>;
    static_assert(std::is_integral_v<V>);
    constexpr Int64 lo = std::is_signed_v<V> ? Int64(std::numeric_limits<V>::min()) : 0;
    constexpr Int64 hi = sizeof(V) < sizeof(Int64) || std::is_signed_v<V> ? Int64(std::numeric_limits<V>::max())
                                                                          : std::numeric_limits<Int64>::max();
    return Add(Name, pkInteger, {}, [Get](const T& o) { return published_detail::IntText(Int64(std::invoke(Get, o))); },
               Setter<S>(Set, [](const String& s) { return static_cast<V>(published_detail::TextInt(s, lo, hi)); }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Real(const String& Name, G Get, S Set = nullptr) {
    using V = published_detail::ValueOf<T, G>;
    return Add(Name, pkReal, {}, [Get](const T& o) { return published_detail::RealText(Extended(std::invoke(Get, o))); },
               Setter<S>(Set, [](const String& s) { return static_cast<V>(published_detail::TextReal(s)); }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Str(const String& Name, G Get, S Set = nullptr) {
    return Add(Name, pkString, {}, [Get](const T& o) { return String(std::invoke(Get, o)); },
               Setter<S>(Set, [](const String& s) { return s; }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Bool(const String& Name, G Get, S Set = nullptr) {
    return Add(Name, pkBoolean, {}, [Get](const T& o) { return published_detail::BoolText(bool(std::invoke(Get, o))); },
               Setter<S>(Set, [](const String& s) { return published_detail::TextBool(s); }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Enum(const String& Name, G Get, S Set, std::initializer_list<const char16_t*> ValueNames) {
    using V = published_detail::ValueOf<T, G>;
    std::vector<String> names(ValueNames.begin(), ValueNames.end());
    return Add(Name, pkEnumeration, names,
               [Get, names](const T& o) { return published_detail::EnumText(Int64(std::invoke(Get, o)), names); },
               Setter<S>(Set, [names](const String& s) { return static_cast<V>(published_detail::TextEnum(s, names)); }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Set(const String& Name, G Get, S Setr, std::initializer_list<const char16_t*> ValueNames) {
    using V = published_detail::ValueOf<T, G>;
    std::vector<String> names(ValueNames.begin(), ValueNames.end());
    return Add(Name, pkSet, names,
               [Get, names](const T& o) { return published_detail::SetText(Bits(std::invoke(Get, o)), names); },
               Setter<S>(Setr, [names](const String& s) { return FromBits<V>(published_detail::TextSet(s, names)); }));
  }
  template <class G, class S = std::nullptr_t>
  TPublished& Color(const String& Name, G Get, S Set = nullptr) {
    return Add(Name, pkColor, {}, [Get](const T& o) { return ColorToString(TColor(std::invoke(Get, o))); },
               Setter<S>(Set, [](const String& s) { return StringToColor(Trim(s)); }));
  }
  // An object property: an owned part (Font, Items) reached by dotted paths,
  // or a reference to another component. The setter, when given, takes a
  // pointer of the getter's type.
  template <class G, class S = std::nullptr_t>
  TPublished& Object(const String& Name, G Get, S Set = nullptr) {
    using P = published_detail::ValueOf<T, G>;
    static_assert(std::is_pointer_v<P>);
    using C = std::remove_cv_t<std::remove_pointer_t<P>>;
    static_assert(std::is_base_of_v<TObject, C>);
    TPropInfo info;
    info.Name = Name;
    info.Kind = pkClass;
    if constexpr (requires { C::StaticClassLink(); }) info.PropClass = C::StaticClassLink();
    info.FGetObject = [Get](const TObject* o) -> TObject* {
      return const_cast<C*>(std::invoke(Get, *static_cast<const T*>(o)));
    };
    info.FGetText = [Get](const TObject* o) -> String {
      const TObject* v = std::invoke(Get, *static_cast<const T*>(o));
      if (auto c = dynamic_cast<const TComponent*>(v)) return c->Name();
      return String();
    };
    if constexpr (!std::is_null_pointer_v<S>) {
      auto setObj = [Set, Name](TObject* o, TObject* v) {
        C* typed = nullptr;
        if (v) {
          typed = dynamic_cast<C*>(v);
          if (!typed) published_detail::RaiseInvalidObject(Name);
        }
        std::invoke(Set, *static_cast<T*>(o), typed);
      };
      info.FSetObject = setObj;
      info.FSetText = [setObj](TObject* o, const String& s) {
        setObj(o, s.empty() ? nullptr : published_detail::ResolveReference(o, s));
      };
    }
    AddPublishedProperty(T::StaticClassLink(), std::move(info));
    return *this;
  }

private:
  template <class V>
  static UInt64 Bits(const V& v) {
    if constexpr (published_detail::IsTSet<V>::value) return v.Bits();
    else return UInt64(v);
  }
  template <class V>
  static V FromBits(UInt64 b) {
    if constexpr (published_detail::IsTSet<V>::value) return V::FromBits(b);
    else return static_cast<V>(b);
  }
  template <class S, class Conv>
  static std::function<void(TObject*, const String&)> Setter(S Set, Conv conv) {
    if constexpr (std::is_null_pointer_v<S>) return nullptr;
    else return [Set, conv](TObject* o, const String& s) { std::invoke(Set, *static_cast<T*>(o), conv(s)); };
  }
  template <class GetText>
  TPublished& Add(const String& Name, TPropKind Kind, std::vector<String> Names, GetText get,
                  std::function<void(TObject*, const String&)> set) {
    TPropInfo info;
    info.Name = Name;
    info.Kind = Kind;
    info.ValueNames = std::move(Names);
    info.FGetText = [get](const TObject* o) { return get(*static_cast<const T*>(o)); };
    info.FSetText = std::move(set);
    AddPublishedProperty(T::StaticClassLink(), std::move(info));
    return *this;
  }
};
