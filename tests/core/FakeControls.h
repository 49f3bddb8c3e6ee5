/*
 * Gives the tests components whose texts can be set by property name. A component made through the
 * template at the end gets its name and owner, the code under test writes texts through the
 * published properties, and the tests read them back through the plain getters. The single
 * registration near the end ties property names to these accessors, so a renamed or added property
 * must be changed in both places. Texts start from a known value, so an untouched one can be told
 * from one that was written.
 */
#pragma once
// Small components that stand in for the controls the language files dress:
// each carries the class name of the real control and publishes the
// property names the language routines set, nothing more.
#include "classlib/Components.h"
#include "classlib/Lists.h"

namespace fake {

class TTextComponent : public TComponent {
  KESTRANE_CLASS(TTextComponent, TComponent)
public:
  explicit TTextComponent(TComponent* AOwner) : TComponent(AOwner) {}
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& v) { FHint = v; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; }

private:
  // Tests compare against this exact text to show that an import left a caption alone.
  String FCaption = u"built-in";
  String FHint;
  bool FShowHint = false;
};

// The expansion already ends in a semicolon, so the uses below take none. The classes add no
// properties; they differ only in class identity, which decides the section whose rows reach them.
#define KESTRANE_FAKE_CONTROL(Name)                                \
  class Name : public TTextComponent {                             \
    KESTRANE_CLASS(Name, TTextComponent)                           \
  public:                                                          \
    explicit Name(TComponent* AOwner) : TTextComponent(AOwner) {} \
  };

KESTRANE_FAKE_CONTROL(TLabel)
KESTRANE_FAKE_CONTROL(TSpeedButton)
KESTRANE_FAKE_CONTROL(TToolButton)
KESTRANE_FAKE_CONTROL(TTabSheet)
KESTRANE_FAKE_CONTROL(TRadioButton)
KESTRANE_FAKE_CONTROL(TCheckBox)
KESTRANE_FAKE_CONTROL(TGroupBox)
KESTRANE_FAKE_CONTROL(TAdvPage)
KESTRANE_FAKE_CONTROL(TAdvGlowButton)
KESTRANE_FAKE_CONTROL(TAdvToolBarButton)
KESTRANE_FAKE_CONTROL(TAdvToolBar)
KESTRANE_FAKE_CONTROL(TAdvOfficePage)
#undef KESTRANE_FAKE_CONTROL

// A label of the program's own, derived from the label class.
class TMyLabel : public TLabel {
  // Its own class name keeps rows for TLabel away: a MyLabel1 row under [TLabel] leaves this
  // caption as it was.
  KESTRANE_CLASS(TMyLabel, TLabel)
public:
  explicit TMyLabel(TComponent* AOwner) : TLabel(AOwner) {}
};

class TComboBox : public TComponent {
  KESTRANE_CLASS(TComboBox, TComponent)
public:
  explicit TComboBox(TComponent* AOwner) : TComponent(AOwner) {}
  // The getter is const, yet callers fill and clear the list through the result, hence the cast.
  // Such changes do not touch FItemIndex.
  TStrings* Items() const { return const_cast<TStringList*>(&FItems); }
  Integer ItemIndex() const { return FItemIndex; }
  // An index past the end becomes -1, no selection: with two entries, 1 is kept and 2 gives -1. On
  // an empty list 0 gives -1 too. Negative values pass through unchanged.
  void SetItemIndex(Integer v) { FItemIndex = v < FItems.Count() ? v : -1; }
  const String& Text() const { return FText; }
  void SetText(const String& v) { FText = v; }

private:
  TStringList FItems;
  Integer FItemIndex = -1;
  String FText;
};

class TCaptionItem : public TCollectionItem {
  KESTRANE_CLASS(TCaptionItem, TCollectionItem)
public:
  explicit TCaptionItem(TCollection* C) : TCollectionItem(C) {}
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }

private:
  String FCaption = u"built-in";
};

// Differs from TCaptionItem in publishing Title instead of Caption, so a writer must pick the
// property name by collection.
class TTitleItem : public TCollectionItem {
  KESTRANE_CLASS(TTitleItem, TCollectionItem)
public:
  explicit TTitleItem(TCollection* C) : TCollectionItem(C) {}
  const String& Title() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }

private:
  String FTitle = u"built-in";
};

class TListView : public TComponent {
  KESTRANE_CLASS(TListView, TComponent)
public:
  // The item class given here is what Add() creates; tests cast the items to TCaptionItem on the
  // strength of it.
  explicit TListView(TComponent* AOwner) : TComponent(AOwner), FItems(this, ItemClassOf<TCaptionItem>()) {}
  TCollection* Items() const { return const_cast<TOwnedCollection*>(&FItems); }

private:
  TOwnedCollection FItems;
};

class TAdvPreviewMenu : public TComponent {
  KESTRANE_CLASS(TAdvPreviewMenu, TComponent)
public:
  // Buttons and menu items carry a Caption, submenu items a Title.
  explicit TAdvPreviewMenu(TComponent* AOwner)
      : TComponent(AOwner),
        FButtons(this, ItemClassOf<TCaptionItem>()),
        FMenuItems(this, ItemClassOf<TCaptionItem>()),
        FSubMenuItems(this, ItemClassOf<TTitleItem>()) {}
  TCollection* Buttons() const { return const_cast<TOwnedCollection*>(&FButtons); }
  TCollection* MenuItems() const { return const_cast<TOwnedCollection*>(&FMenuItems); }
  TCollection* SubMenuItems() const { return const_cast<TOwnedCollection*>(&FSubMenuItems); }
  const String& SubMenuCaption() const { return FSubMenuCaption; }
  void SetSubMenuCaption(const String& v) { FSubMenuCaption = v; }

private:
  TOwnedCollection FButtons, FMenuItems, FSubMenuItems;
  String FSubMenuCaption = u"built-in";
};

// The initializer runs the registration as a side effect; the value itself means nothing. Being
// inline, it is one variable however many sources include the header.
inline const bool kPublished = [] {
  // Registered once on the base class; the controls derived from it have no entries of their own.
  TPublished<TTextComponent>()
      .Str(u"Caption", &TTextComponent::Caption, &TTextComponent::SetCaption)
      .Str(u"Hint", &TTextComponent::Hint, &TTextComponent::SetHint)
      .Bool(u"ShowHint", &TTextComponent::ShowHint, &TTextComponent::SetShowHint);
  // Items has no setter: the list is edited in place through the returned pointer.
  TPublished<TComboBox>()
      .Object(u"Items", &TComboBox::Items)
      .Int(u"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex)
      .Str(u"Text", &TComboBox::Text, &TComboBox::SetText);
  TPublished<TCaptionItem>().Str(u"Caption", &TCaptionItem::Caption, &TCaptionItem::SetCaption);
  TPublished<TTitleItem>().Str(u"Title", &TTitleItem::Title, &TTitleItem::SetTitle);
  TPublished<TListView>().Object(u"Items", &TListView::Items);
  TPublished<TAdvPreviewMenu>()
      .Object(u"Buttons", &TAdvPreviewMenu::Buttons)
      .Object(u"MenuItems", &TAdvPreviewMenu::MenuItems)
      .Object(u"SubMenuItems", &TAdvPreviewMenu::SubMenuItems)
      .Str(u"SubMenuCaption", &TAdvPreviewMenu::SubMenuCaption, &TAdvPreviewMenu::SetSubMenuCaption);
  return true;
}();

// Creates a component of class T named Name, owned by Owner.
template <class T>
T* Make(TComponent* Owner, const String& Name) {
  // With a null Owner nothing else frees the component, so the caller must, as the tests do with
  // FreeObject.
  T* c = CreateObject<T>(Owner);
  c->SetName(Name);
  return c;
}

}  // namespace fake
