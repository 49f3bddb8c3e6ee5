#pragma once
// The application menu: a popup with a column of menu items, a column of
// sub-menu items and a row of buttons, opened by the application button. The
// menu component holds the data; a frameless top-level window with one panel
// shows it, and the panel does the layout, painting and input.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "ui/foundation/style/AdvHintInfo.h"

class TAdvPreviewMenu;
class TAdvPreviewMenuItem;
class TAdvPreviewSubMenuItem;
class TButtonCollectionItem;
class TAdvPreviewMenuPanel;
class TPreviewMenuWindow;
class TItemActionLink;
class TSubItemActionLink;
class TButtonItemActionLink;

using TButtonClickEvent = std::function<void(TObject* Sender, Integer ButtonIndex)>;
using TMenuItemClickEvent = std::function<void(TObject* Sender, Integer ItemIndex)>;
using TSubMenuItemClickEvent = std::function<void(TObject* Sender, Integer ItemIndex, Integer SubMenuItemIndex)>;
using TMenuItemChangeEvent = std::function<void(TObject* Sender, TAdvPreviewMenuItem* AMenuItem)>;
using TSubMenuItemChangeEvent = std::function<void(TObject* Sender, TAdvPreviewSubMenuItem* ASubMenuItem)>;
// The class library's menus have an event type of the same name.
namespace AdvPreviewMenu {
using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* Canvas, Integer ItemIndex, const TRect& R)>;
}
using TSubMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, Integer ItemIndex, Integer SubMenuItemIndex, const TRect& R)>;
using TDrawButtonFrameTopEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& R)>;
using TButtonItemClickEvent = std::function<void(TObject* Sender, TButtonCollectionItem* Button)>;

// ---- Items ------------------------------------------------------------------------------------------

class TAdvPreviewSubMenuItems;

// An entry of the sub-menu column: a title with note lines under it.
class TAdvPreviewSubMenuItem : public TCollectionItem {
  KESTRANE_CLASS(TAdvPreviewSubMenuItem, TCollectionItem)
public:
  explicit TAdvPreviewSubMenuItem(TCollection* Collection);
  ~TAdvPreviewSubMenuItem() override;
  void Assign(const TPersistent* Source) override;
  // To a custom action: its Enabled, ImageIndex, Caption (the title),
  // Visible and OnExecute; anything else fails as the class library does.
  void AssignTo(TPersistent* Dest) const override;

  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& LinkCaption() const { return FTitle; }
  void SetLinkCaption(const String& Value) { SetTitle(Value); }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Separator() const { return FSeparator; }
  void SetSeparator(bool Value) { FSeparator = Value; }
  const std::vector<String>& Notes() const { return FNotes; }
  void SetNotes(std::vector<String> Value) { FNotes = std::move(Value); }
  const String& ShortCutHint() const { return FShortCutHint; }
  void SetShortCutHint(const String& Value) { FShortCutHint = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  const String& WideTitle() const { return FWideTitle; }
  void SetWideTitle(const String& Value) { FWideTitle = Value; }
  const String& WideNotes() const { return FWideNotes; }
  void SetWideNotes(const String& Value) { FWideNotes = Value; }
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value) { FIPicture->Assign(Value); }
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  void SetDisabledPicture(const TGDIPPicture* Value) { FIDisabledPicture->Assign(Value); }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  // A popup menu opened beside the sub-item when it becomes hot or is clicked.
  TPopupMenu* SubMenu() const { return FSubMenu; }
  void SetSubMenu(TPopupMenu* Value) { FSubMenu = Value; }
  // The title shown: Title, else WideTitle.
  const String& ShownTitle() const { return FTitle.empty() ? FWideTitle : FTitle; }
  // The key tip: ShortCutHint, else the access key of the title.
  String KeyTipText() const;
  bool FShortCutHintShowing = false;

  // The linked action (nullptr for none); it supplies title, enabled state,
  // image, visibility and the click while the sub-item keeps their defaults.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  void ReapplyAction();
  void InitiateAction();
  void ApplyAction(TBasicAction* Action, bool CheckDefaults);
  void ActionLinkChanged(TBasicAction* Sender);

  void Click();
  TNotifyEvent OnClick;
  // OnClick was taken from the linked action (the class library cannot
  // compare handlers, so the link remembers that it copied it).
  bool FClickFromAction = false;

private:
  friend class TSubItemActionLink;
  TAdvPreviewMenu* Menu() const;
  String FTitle;
  Integer FImageIndex = -1;
  bool FEnabled = true;
  std::vector<String> FNotes;
  String FShortCutHint;
  bool FVisible = true;
  Integer FTag = 0;
  bool FSeparator = false;
  std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  TPopupMenu* FSubMenu = nullptr;
  std::unique_ptr<TSubItemActionLink> FActionLink;
  String FWideTitle, FWideNotes;
};

class TAdvPreviewSubMenuItems : public TCollection {
  KESTRANE_CLASS(TAdvPreviewSubMenuItems, TCollection)
public:
  TAdvPreviewSubMenuItems(TPersistent* AOwner, TAdvPreviewMenu* Menu);
  TAdvPreviewSubMenuItem* Add() { return static_cast<TAdvPreviewSubMenuItem*>(TCollection::Add()); }
  TAdvPreviewSubMenuItem* GetItem(Integer Index) const {
    return static_cast<TAdvPreviewSubMenuItem*>(Items(Index));
  }
  TPersistent* GetOwner() const override { return FOwner; }
  TAdvPreviewMenu* PreviewMenu() const { return FPreviewMenu; }
  void InitiateActions();

private:
  TPersistent* FOwner;
  TAdvPreviewMenu* FPreviewMenu;
};

// An entry of the item column.
class TAdvPreviewMenuItem : public TCollectionItem {
  KESTRANE_CLASS(TAdvPreviewMenuItem, TCollectionItem)
public:
  explicit TAdvPreviewMenuItem(TCollection* Collection);
  ~TAdvPreviewMenuItem() override;
  void Assign(const TPersistent* Source) override;
  // To a custom action: its Enabled, ImageIndex, Caption, Visible and
  // OnExecute; anything else fails as the class library does.
  void AssignTo(TPersistent* Dest) const override;

  const String& Caption() const { return FCaption; }
  // A new value is stored and, while the menu shows, the row redrawn at once.
  void SetCaption(const String& Value);
  const String& LinkCaption() const { return FCaption; }
  void SetLinkCaption(const String& Value) { SetCaption(Value); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Separator() const { return FSeparator; }
  void SetSeparator(bool Value) { FSeparator = Value; }
  bool CanSelect() const { return FCanSelect; }
  void SetCanSelect(bool Value) { FCanSelect = Value; }
  TAdvPreviewSubMenuItems* SubItems() const { return FSubItems.get(); }
  const String& SubMenuCaption() const { return FSubMenuCaption; }
  void SetSubMenuCaption(const String& Value) { FSubMenuCaption = Value; }
  Integer SubMenuItemSpacing() const { return FSubMenuItemSpacing; }
  void SetSubMenuItemSpacing(Integer Value) { FSubMenuItemSpacing = Value; }
  Integer SubMenuItemHeight() const { return FSubMenuItemHeight; }
  void SetSubMenuItemHeight(Integer Value) {
    if (Value >= 0) FSubMenuItemHeight = Value;
  }
  const String& ShortCutHint() const { return FShortCutHint; }
  void SetShortCutHint(const String& Value) { FShortCutHint = Value; }
  const String& ShortCutSubItemsHint() const { return FShortCutSubItemsHint; }
  void SetShortCutSubItemsHint(const String& Value) { FShortCutSubItemsHint = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value) { FWideCaption = Value; }
  const String& WideSubMenuCaption() const { return FWideSubMenuCaption; }
  void SetWideSubMenuCaption(const String& Value) { FWideSubMenuCaption = Value; }
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value) { FIPicture->Assign(Value); }
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  void SetDisabledPicture(const TGDIPPicture* Value) { FIDisabledPicture->Assign(Value); }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  void SetSubItems(const TAdvPreviewSubMenuItems* Value);
  // The caption shown: Caption, else WideCaption.
  const String& ShownCaption() const { return FCaption.empty() ? FWideCaption : FCaption; }
  // The key tip: ShortCutHint, else the access key of the caption.
  String KeyTipText() const;
  bool HasSubItems() const { return FSubItems->Count() > 0; }
  bool FShortCutHintShowing = false;
  bool FShortCutSubItemHintShowing = false;
  // The sub-item painted as the selected one (only Assign sets it).
  Integer FSubMenuItemIndex = -1;

  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  // Re-applies the linked action with defaults checked, then the sub-items'.
  void ReapplyAction();
  // Lets the linked action update itself, then the sub-items' actions.
  void InitiateAction();
  void ApplyAction(TBasicAction* Action, bool CheckDefaults);
  void ActionLinkChanged(TBasicAction* Sender);

  void Click();
  TNotifyEvent OnClick;
  bool FClickFromAction = false;

private:
  friend class TItemActionLink;
  TAdvPreviewMenu* Menu() const;
  String FCaption;
  Integer FTag = 0;
  Integer FImageIndex = -1;
  bool FEnabled = true;
  std::unique_ptr<TAdvPreviewSubMenuItems> FSubItems;
  String FSubMenuCaption;
  bool FSeparator = false;
  Integer FSubMenuItemSpacing = 4;
  bool FCanSelect = false;
  String FShortCutSubItemsHint;
  String FShortCutHint;
  bool FVisible = true;
  Integer FSubMenuItemHeight = 0;
  std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  std::unique_ptr<TItemActionLink> FActionLink;
  String FWideCaption, FWideSubMenuCaption;
};

class TAdvPreviewMenuItems : public TCollection {
  KESTRANE_CLASS(TAdvPreviewMenuItems, TCollection)
public:
  explicit TAdvPreviewMenuItems(TAdvPreviewMenu* AOwner);
  TAdvPreviewMenuItem* Add() { return static_cast<TAdvPreviewMenuItem*>(TCollection::Add()); }
  TAdvPreviewMenuItem* GetItem(Integer Index) const { return static_cast<TAdvPreviewMenuItem*>(Items(Index)); }
  TPersistent* GetOwner() const override;
  TAdvPreviewMenu* Menu() const { return FOwner; }
  // InitiateAction on every item in order.
  void InitiateActions();

private:
  TAdvPreviewMenu* FOwner;
};

// A button of the bottom row.
class TButtonCollectionItem : public TCollectionItem {
  KESTRANE_CLASS(TButtonCollectionItem, TCollectionItem)
public:
  explicit TButtonCollectionItem(TCollection* Collection);
  ~TButtonCollectionItem() override;
  void Assign(const TPersistent* Source) override;
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  const String& LinkCaption() const { return FCaption; }
  void SetLinkCaption(const String& Value) { SetCaption(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value) { FIPicture->Assign(Value); }
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  void SetDisabledPicture(const TGDIPPicture* Value) { FIDisabledPicture->Assign(Value); }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  void ApplyAction(TBasicAction* Action, bool CheckDefaults);
  void ActionLinkChanged(TBasicAction* Sender);
  TButtonItemClickEvent OnClick;

private:
  friend class TButtonItemActionLink;
  TAdvPreviewMenu* Menu() const;
  String FCaption;
  bool FVisible = true;
  Integer FTag = 0;
  Integer FImageIndex = -1;
  bool FEnabled = true;
  Integer FWidth = 75;
  std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TButtonItemActionLink> FActionLink;
};

class TButtonCollection : public TCollection {
  KESTRANE_CLASS(TButtonCollection, TCollection)
public:
  explicit TButtonCollection(TAdvPreviewMenu* AOwner);
  TButtonCollectionItem* Add() { return static_cast<TButtonCollectionItem*>(TCollection::Add()); }
  TButtonCollectionItem* GetItem(Integer Index) const { return static_cast<TButtonCollectionItem*>(Items(Index)); }
  TPersistent* GetOwner() const override;
  TAdvPreviewMenu* PreviewMenu() const { return FOwner; }

private:
  TAdvPreviewMenu* FOwner;
};

// ---- Styler -----------------------------------------------------------------------------------------

namespace AdvPreviewMenu {
// The look of the menu's frame: the two halves of the top and bottom bands,
// the border and the caption band of an item's sub-menu. The toolbar module
// and the Office pager have namesakes with other fields.
class TVistaBackground : public TPersistent {
  KESTRANE_CLASS(TVistaBackground, TPersistent)
public:
  TVistaBackground() = default;
  // From another of its kind; anything else is refused as the class library does.
  void Assign(const TPersistent* Source) override;
#define KS_PM_PROP(Type, Name)          \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    if (F##Name == Value) return;       \
    F##Name = Value;                    \
    Fire(OnChange, this);               \
  }
  KS_PM_PROP(Integer, Steps)
  KS_PM_PROP(TColor, Color)
  KS_PM_PROP(TColor, ColorTo)
  KS_PM_PROP(TColor, ColorMirror)
  KS_PM_PROP(TColor, ColorMirrorTo)
  KS_PM_PROP(TColor, BorderColor)
  KS_PM_PROP(TGDIPGradient, GradientMirror)
  KS_PM_PROP(TGDIPGradient, Gradient)
#undef KS_PM_PROP
  TColor CaptionBackground() const { return FCaptionBackground; }
  void SetCaptionBackground(TColor Value) { FCaptionBackground = Value; }
  TNotifyEvent OnChange;

private:
  Integer FSteps = 64;
  TColor FColor = TColor(0x00FFFFFF);
  TColor FColorTo = TColor(0x00FFFFFF);
  TColor FColorMirror = TColor(0x00C0C0C0);
  TColor FColorMirrorTo = TColor(0x00FFFFFF);
  TColor FBorderColor = TColor(0x00808080);
  TGDIPGradient FGradientMirror = ggVertical;
  TGDIPGradient FGradient = ggVertical;
  TColor FCaptionBackground = TColor(0x00EEE7DD);
};
}  // namespace AdvPreviewMenu

// The look of item and sub-item rows: the glow button's colour sets per
// state, with the menu's own text colours and four fonts (item captions,
// sub-item notes, sub-item titles, sub-menu captions).
class TSelectionAppearance : public TGlowButtonAppearance {
  KESTRANE_CLASS(TSelectionAppearance, TGlowButtonAppearance)
public:
  TSelectionAppearance();
  ~TSelectionAppearance() override;
  void Assign(const TPersistent* Source) override;
#define KS_SEL_TEXT(Name)                 \
  TColor Name() const { return F##Name; } \
  void Set##Name(TColor Value) {          \
    if (F##Name == Value) return;         \
    F##Name = Value;                      \
    Changed();                            \
  }
  KS_SEL_TEXT(TextColor)
  KS_SEL_TEXT(TextColorDisabled)
  KS_SEL_TEXT(TextColorDown)
  KS_SEL_TEXT(TextColorHot)
  KS_SEL_TEXT(TextColorChecked)
#undef KS_SEL_TEXT
  bool Rounded() const { return FRounded; }
  void SetRounded(bool Value) { FRounded = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  TFont* SubItemFont() const { return FSubItemFont.get(); }
  void SetSubItemFont(const TFont* Value) { FSubItemFont->Assign(Value); }
  TFont* SubItemTitleFont() const { return FSubItemTitleFont.get(); }
  void SetSubItemTitleFont(const TFont* Value) { FSubItemTitleFont->Assign(Value); }
  TFont* SubMenuCaptionFont() const { return FSubMenuCaptionFont.get(); }
  void SetSubMenuCaptionFont(const TFont* Value) { FSubMenuCaptionFont->Assign(Value); }
  bool SystemFont() const { return FSystemFont; }
  // Turning it on names the four fonts after the system's user-interface font.
  void SetSystemFont(bool Value);

private:
  void NameFonts();
  TColor FTextColor = clBlack;
  TColor FTextColorDisabled = TColor(0x00808080);
  TColor FTextColorDown = clWhite;
  TColor FTextColorHot = clWhite;
  TColor FTextColorChecked = clBlack;
  bool FRounded = true;
  std::unique_ptr<TFont> FFont, FSubItemFont, FSubItemTitleFont;
  bool FSystemFont = true;
  std::unique_ptr<TFont> FSubMenuCaptionFont;
};

class TAdvCustomPreviewMenuStyler : public TComponent {
  KESTRANE_CLASS(TAdvCustomPreviewMenuStyler, TComponent)
public:
  explicit TAdvCustomPreviewMenuStyler(TComponent* AOwner);
  ~TAdvCustomPreviewMenuStyler() override;
  void Assign(const TPersistent* Source) override;

  TGlowButtonAppearance* ButtonAppearance() const { return FButtonAppearance.get(); }
  TSelectionAppearance* MenuItemAppearance() const { return FMenuItemAppearance.get(); }
  AdvPreviewMenu::TVistaBackground* FrameAppearance() const { return FFrameAppearance.get(); }
  // The setters copy the given look into the styler's own.
  void SetButtonAppearance(const TGlowButtonAppearance* Value) { FButtonAppearance->Assign(Value); }
  void SetMenuItemAppearance(const TSelectionAppearance* Value) { FMenuItemAppearance->Assign(Value); }
  void SetFrameAppearance(const AdvPreviewMenu::TVistaBackground* Value) { FFrameAppearance->Assign(Value); }
  // The fonts of the item appearance, under the names the panel uses.
  TFont* ItemFont() const { return FMenuItemAppearance->Font(); }
  TFont* SubMenuCaptionFont() const { return FMenuItemAppearance->SubMenuCaptionFont(); }
  TFont* SubItemTitleFont() const { return FMenuItemAppearance->SubItemTitleFont(); }
  TFont* SubItemFont() const { return FMenuItemAppearance->SubItemFont(); }
  TColor RightFrameColor = TColor(0x00EEEAE9);
  TColor LeftFrameColor = clWhite;
  TColor RightFrameBorderColor = TColor(0x00808080);
  bool RoundedButtons = true;

private:
  std::unique_ptr<TGlowButtonAppearance> FButtonAppearance;
  std::unique_ptr<TSelectionAppearance> FMenuItemAppearance;
  std::unique_ptr<AdvPreviewMenu::TVistaBackground> FFrameAppearance;
};

// ---- The menu ---------------------------------------------------------------------------------------

class TAdvPreviewMenu : public TComponent {
  KESTRANE_CLASS(TAdvPreviewMenu, TComponent)
public:
  explicit TAdvPreviewMenu(TComponent* AOwner);
  ~TAdvPreviewMenu() override;
  void Assign(const TPersistent*) override {}

  TAdvPreviewMenuItems* MenuItems() const { return FMenuItems.get(); }
  TAdvPreviewSubMenuItems* SubMenuItems() const { return FSubMenuItems.get(); }
  TButtonCollection* Buttons() const { return FButtons.get(); }
  // The collection setters copy the given entries into the menu's own.
  void SetMenuItems(const TAdvPreviewMenuItems* Value) { FMenuItems->Assign(Value); }
  void SetSubMenuItems(const TAdvPreviewSubMenuItems* Value) { FSubMenuItems->Assign(Value); }
  void SetButtons(const TButtonCollection* Value) { FButtons->Assign(Value); }
  Integer MenuSpacing() const { return FMenuSpacing; }
  void SetMenuSpacing(Integer Value) { FMenuSpacing = Value; }
  Integer ButtonSpacing() const { return FButtonSpacing; }
  void SetButtonSpacing(Integer Value) { FButtonSpacing = Value; }
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer Value) { FButtonHeight = Value; }
  Integer MenuWidth() const { return FMenuWidth; }
  void SetMenuWidth(Integer Value) { FMenuWidth = Value; }
  Integer SubMenuWidth() const { return FSubMenuWidth; }
  void SetSubMenuWidth(Integer Value) { FSubMenuWidth = Value; }
  const String& SubMenuCaption() const { return FSubMenuCaption; }
  void SetSubMenuCaption(const String& Value) { FSubMenuCaption = Value; }
  Integer SubMenuItemSpacing() const { return FSubMenuItemSpacing; }
  void SetSubMenuItemSpacing(Integer Value) { FSubMenuItemSpacing = Value; }
  Integer SubMenuItemHeight() const { return FSubMenuItemHeight; }
  void SetSubMenuItemHeight(Integer Value) {
    if (Value >= 0) FSubMenuItemHeight = Value;
  }
  TCustomImageList* MenuImages() const { return FMenuImages; }
  void SetMenuImages(TCustomImageList* Value);
  TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* Value);
  TCustomImageList* ButtonImages() const { return FButtonImages; }
  void SetButtonImages(TCustomImageList* Value);
  TCustomImageList* MenuDisabledImages() const { return FMenuDisabledImages; }
  void SetMenuDisabledImages(TCustomImageList* Value);
  TCustomImageList* SubMenuDisabledImages() const { return FSubMenuDisabledImages; }
  void SetSubMenuDisabledImages(TCustomImageList* Value);
  TCustomImageList* ButtonDisabledImages() const { return FButtonDisabledImages; }
  void SetButtonDisabledImages(TCustomImageList* Value);
  const String& WideSubMenuCaption() const { return FWideSubMenuCaption; }
  void SetWideSubMenuCaption(const String& Value) { FWideSubMenuCaption = Value; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value) { FAntiAlias = Value; }
  String Version() const { return u"6.0.0.2"; }
  Integer GetVersionNr() const { return 0x06000002; }

  // The linked styler, or nullptr; the menu paints with CurrentStyler().
  TAdvCustomPreviewMenuStyler* Styler() const { return FStyler; }
  void SetStyler(TAdvCustomPreviewMenuStyler* Value);
  TAdvCustomPreviewMenuStyler* CurrentStyler() const { return FCurrentStyler; }
  TAdvCustomPreviewMenuStyler* InternalStyler() const { return FInternalStyler; }

  // Shows the menu with its top-left corner at the screen point (X, Y).
  void ShowMenu(Integer X, Integer Y);
  void HideMenu();
  void ShowShortCutHints();
  void HideShortCutHints();
  // The application button's look for the scenic top band.
  void SetMenuButtonAppearance(TColor BorderColor, TColor InnerBorderColor, TColor Color, TColor ColorTo,
                               TColor ColorMirror, TColor ColorMirrorTo, TColor ShapeColor, bool DefaultShape,
                               TGDIPPicture* Picture, const String& AText, TFont* AFont);
  TColor FMenuShapeColor = 0, FMenuButtonColor = 0, FMenuButtonColorTo = 0, FMenuButtonColorMirror = 0;
  TColor FMenuButtonColorMirrorTo = 0, FMenuButtonInnerBorderColor = 0, FMenuButtonBorderColor = 0;
  bool FMenuDefaultShape = false;
  TGDIPPicture* FMenuPicture = nullptr;
  const String& MenuText() const { return FMenuText; }
  void SetMenuText(const String& Value) { FMenuText = Value; }
  TFont* MenuFont() const { return FMenuFont.get(); }
  void SetMenuFont(const TFont* Value) {
    if (Value && Value != FMenuFont.get()) FMenuFont->Assign(Value);
  }
  // Asks a linked styler that understands look changes to follow one.
  void ChangeStyle(bool AWin7, Integer AStyle);
  // Lays the menu out and gives its size; the arguments stay as they were
  // when there is no window.
  void GetMenuSize(Integer& Width, Integer& Height);
  bool IsMenuVisible() const;
  bool MenuShowing() const { return FMenuShowing; }
  Integer GetOffSetX() const;
  Integer GetTopFrameHeight() const;
  Integer GetButtonFrameHeight() const { return FButtonHeight + 8; }
  virtual void DoMenuItemChange(Integer Index);
  virtual void DoSubMenuItemChange(TAdvPreviewSubMenuItem* ASubMenuItem);
  // Redraws the item at Index at once while the menu shows.
  void MenuItemChanged(Integer Index);
  // Re-applies every linked action of the items and sub-items (defaults
  // checked); buttons are left as they are.
  void UpdateActions();
  void Loaded() override;

  TPreviewMenuWindow* PreviewMenuWindow() const { return FPreviewMenuWindow; }
  TAdvPreviewMenuPanel* Panel() const { return FAdvPreviewMenuPanel; }

  TButtonClickEvent OnButtonClick;
  TMenuItemClickEvent OnMenuItemClick;
  TSubMenuItemClickEvent OnSubMenuItemClick;
  TMenuItemChangeEvent OnMenuItemChange;
  TSubMenuItemChangeEvent OnSubMenuItemChange;
  AdvPreviewMenu::TMenuDrawItemEvent OnMenuDrawItem;
  TSubMenuDrawItemEvent OnSubMenuDrawItem;
  TDrawButtonFrameTopEvent OnDrawButtonFrameTop;
  TNotifyEvent OnPreviewHide;

  Integer FTopFrameHeight = 16;
  Integer FOffSetX = 10;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void InitializeMenu();
  void PreviewWindowHidden();
  Integer FMenuSpacing = 8;
  TPreviewMenuWindow* FPreviewMenuWindow = nullptr;
  TAdvPreviewMenuPanel* FAdvPreviewMenuPanel = nullptr;
  std::unique_ptr<TAdvPreviewMenuItems> FMenuItems;
  std::unique_ptr<TButtonCollection> FButtons;
  std::unique_ptr<TAdvPreviewSubMenuItems> FSubMenuItems;
  TAdvCustomPreviewMenuStyler* FStyler = nullptr;
  TAdvCustomPreviewMenuStyler* FInternalStyler = nullptr;
  TAdvCustomPreviewMenuStyler* FCurrentStyler = nullptr;
  Integer FButtonSpacing = 4;
  Integer FButtonHeight = 25;
  TCustomImageList* FMenuImages = nullptr;
  TCustomImageList* FSubMenuImages = nullptr;
  TCustomImageList* FButtonImages = nullptr;
  TCustomImageList* FMenuDisabledImages = nullptr;
  TCustomImageList* FSubMenuDisabledImages = nullptr;
  TCustomImageList* FButtonDisabledImages = nullptr;
  String FWideSubMenuCaption;
  bool FShowHint = false;
  Integer FSubMenuItemSpacing = 0;
  String FSubMenuCaption;
  Integer FSubMenuWidth = 0;
  Integer FMenuWidth = 0;
  bool FMenuShowing = false;
  Integer FSubMenuItemHeight = 0;
  TAntiAlias FAntiAlias = aaClearType;
  bool FRoundedButtons = true;
  bool FWindowMade = false;
  String FMenuText;
  std::unique_ptr<TFont> FMenuFont;
};

// ---- Painting routines ------------------------------------------------------------------------------
// The menu's own faces, text and glyphs. Every routine makes and frees its
// drawing objects; none keeps state.

// A two-half face: the lower half from ColorMirror to ColorMirrorTo, the
// upper from Color to ColorTo, outlined (unless BorderColor is clNone) by the
// button's place in a row. Enabled and Font change nothing on a face.
void PaintGlowButtonFace(TCanvas* Canvas, const TRect& R, TColor Color, TButtonPosition Position, bool Rounded,
                         bool Enabled, TFont* Font, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                         TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror);
// The panel's entry point for row faces.
void PaintMenuFace(TCanvas* Canvas, const TRect& R, TColor Color, TButtonPosition Position, bool Rounded,
                   bool Enabled, TFont* Font, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                   TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror);
// Outlines of the faces (x, y, width, height, radius as given).
void DrawMenuRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single W, Single H, Single R);
void DrawMenuRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single W, Single H);
void DrawMenuFrameLeft(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single R);
void DrawMenuFrameMiddle(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H);
void DrawMenuFrameRight(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single R);
// Draws (Draw) or measures a text in Font: HAlign 0 near, 1 far, 2 centre;
// VAlign 1 centre, else top. Anti-aliased through GDI+ unless AntiAlias is
// aaNone, which uses DrawText with Format. Disabled text is grey. Bounds gets
// the measured box; with both texts empty nothing happens at all.
void DrawMenuText(TCanvas* Canvas, Integer HAlign, Integer VAlign, TRect& Bounds, TAntiAlias AntiAlias, bool Draw,
                  bool Enabled, TFont* Font, const String& WideText, const String& Text, const TRect& Layout,
                  UINT Format);
// As DrawMenuText, always centred vertically; the caption of the
// application-button tab on the menu's top band.
void DrawMenuButtonCaption(TCanvas* Canvas, TGPGraphics* Graphics, Integer HAlign, TRect& Bounds,
                           TAntiAlias AntiAlias, bool Draw, bool Enabled, TFont* Font, const String& WideText,
                           const String& Text, const TRect& Layout);
// A right-pointing arrow Size pixels high with its flat side at X.
void DrawMenuArrow(TCanvas* Canvas, Integer X, Integer Y, TColor Color, Integer Size);
// Bands of solid colour from Color1 to Color2, each one pixel into the next.
void FillStepGradientRect(TCanvas* Canvas, TColor Color1, TColor Color2, bool Horizontal, const TRect& R,
                          Integer Steps);

// ---- Window and panel -------------------------------------------------------------------------------

// The borderless top-level popup that carries the panel. It hides itself when
// it loses activation and, while it shows, when the mouse is pressed on any
// other window of the program.
class TPreviewMenuWindow : public TCustomForm {
  KESTRANE_CLASS(TPreviewMenuWindow, TCustomForm)
public:
  TPreviewMenuWindow(TComponent* AOwner, Integer Dummy);
  ~TPreviewMenuWindow() override;
  void SizeToPanel();
  TAdvPreviewMenuPanel* FPreviewMenuPanel = nullptr;
  bool FHideOnDeActivate = true;
  bool FShowBorder = false;
  TColor FBorderColor = clNone;
  void WndProc(TMessage& Message) override;
  // Watches presses elsewhere while shown (installed by the menu).
  void StartOutsideWatch();
  void StopOutsideWatch();

private:
  bool OwnsWindow(HWND Wnd);
  HHOOK FMouseHook = nullptr;
};

// The page scroller of the sub-menu column: Position counts pages.
class TMenuItemScroller {
public:
  Integer Min() const { return FMin; }
  Integer Max() const { return FMax; }
  Integer Position() const { return FPosition; }
  // A Min above Max and a Max below Min are ignored; Position is not checked.
  void SetMin(Integer Value) {
    if (Value <= FMax) FMin = Value;
  }
  void SetMax(Integer Value) {
    if (Value >= FMin) FMax = Value;
  }
  void SetPosition(Integer Value) { FPosition = Value; }
  bool CanGoBack() const { return FMin < FPosition; }
  bool CanGoForward() const { return FPosition < FMax; }
  bool Visible() const { return CanGoBack() || CanGoForward(); }

private:
  Integer FMin = 0, FMax = 0, FPosition = 0;
};

class TAdvPreviewMenuPanel : public TCustomControl {
  KESTRANE_CLASS(TAdvPreviewMenuPanel, TCustomControl)
public:
  explicit TAdvPreviewMenuPanel(TComponent* AOwner);
  ~TAdvPreviewMenuPanel() override;

  TAdvPreviewMenu* AdvPreviewMenu() const { return FAdvPreviewMenu; }
  void SetAdvPreviewMenu(TAdvPreviewMenu* Value) { FAdvPreviewMenu = Value; }
  bool FRoundedButtons = true;
  // The Office hint of the hovered item or sub-item (a copy).
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }

  // Layout.
  void InitializeAndUpdate();
  TRect GetLeftFrameRect() const { return FLeftFrameRect; }
  TRect GetRightFrameRect() const { return FRightFrameRect; }
  Integer ItemHeight() const { return FItemHeight; }
  Integer SubMenuItemHeightNow() const { return FSubMenuItemHeight; }
  Integer SubMenuCaptionHeight() const { return FSubMenuCaptionHeight; }
  Integer GetVisibleItemCount() const;
  Integer GetVisibleItemPosition(Integer Index) const;
  TRect GetItemRect(Integer Index) const;
  TRect GetItemDropDownRect(Integer Index) const;
  Integer ItemAtPos(Integer X, Integer Y) const;
  TAdvPreviewSubMenuItems* GetSubItems() const;
  Integer GetVisibleSubItemCount(Integer ItemIndex) const;
  Integer GetVisibleSubItemPosition(Integer SubIndex) const;
  Integer SubItemAtVisiblePosition(Integer Row) const;
  TRect GetSubMenuCaptionRect() const;
  TRect GetSubItemRect(Integer Index) const;
  Integer SubItemAtPos(Integer X, Integer Y) const;
  void SetSubMenuItem(Integer Index);
  Integer SubMenuItem() const { return FSubMenuItem; }
  // Invalidates the item's row.
  void InvalidateItem(Integer Index);
  const std::vector<TAdvGlowButton*>& ButtonList() const { return FButtonList; }

  // Paging of the sub-menu column.
  const TMenuItemScroller& SubMenuScroller() const { return FSubMenuScroller; }
  Integer SubMenuVisibleItemCount() const { return FSubMenuVisibleItemCount; }
  Integer TopSubMenuItem() const { return FTopSubMenuItem; }
  void UpdateSubMenuScroller();
  void ResetSubMenuScroller();
  TRect GetScrollUpRect() const;
  TRect GetScrollDownRect() const;
  Integer ScrollSubMenu(Integer Pages);
  void ScrollSubMenuUp() { ScrollSubMenu(-1); }
  void ScrollSubMenuDown() { ScrollSubMenu(1); }
  void ScrollSubMenuTo(Integer Row);
  void EnsureSubItemVisible(Integer SubIndex);

  // Selection and commands.
  Integer ItemHot() const { return FItemHot; }
  Integer ItemIndex() const { return FItemIndex; }
  Integer SubItemHot() const { return FSubMenuItemHot; }
  Integer ButtonHot() const { return FButtonHot; }
  void SetItemHot(Integer Index, bool FromMouse = false);
  void SetSubItemHot(Integer Index);
  void SetButtonHot(Integer Index);
  void SelectNextItem();
  void SelectPreviousItem();
  void SelectLastItem();
  void SelectNextSubItem();
  void SelectPreviousSubItem();
  void FocusNextButton();
  void FocusFirstButton();
  void ClickItem(Integer Index);
  void ClickSubItem(Integer Index);
  void CloseMenu();
  void MouseTimerTick();

  // Popup sub-menus of sub-items: opened beside the sub-item, watched by a
  // message-filter hook while their loop runs.
  void ShowSubMenuPopup(Integer Index);
  void CloseSubMenuPopup();
  // Where an open popup covers the panel (client coordinates; (-1, -1, -1, -1)
  // when it does not); P moves left when the popup would pass the monitor.
  TRect GetPopupOverlapRect(TPopupMenu* Popup, TPoint& P);
  void PopupMouseMove(Integer X, Integer Y);
  void PopupKeyDown(Word Key);
  void ClickAtCursor();
  bool ShowingPopupMenu() const { return FShowingPopupMenu; }
  static bool MenuHookInstalled();

  // Key tips.
  void ShowItemKeyTips();
  void HideItemKeyTips();
  void ShowSubItemKeyTips();
  void HideSubItemKeyTips();
  bool ItemKeyTipsShowing() const { return FShortCutItemHintShowing; }
  bool SubItemKeyTipsShowing() const { return FShortCutSubMenuItemHintShowing; }
  // Access keys: the character of an item's or sub-item's caption after '&'.
  bool DialogChar(Char C);

  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;

private:
  void MeasureItems(Integer& RowHeight, Integer& Width);
  void MeasureSubMenu(Integer ItemIndex, TAdvPreviewSubMenuItems* Items, Integer& RowHeight, Integer& Width);
  void UpdateSubItemHeight();
  void BuildButtons(Integer Margin);
  void DrawItem(Integer Index);
  void DrawSubItem(Integer Index);
  void DrawSubMenu(TCanvas* C);
  void DrawKeyTip(TCanvas* C, const String& Text, Integer X, Integer Y);
  void MeasureKeyTip(TCanvas* C, const String& Text, Integer& Height, Integer& Width);
  void DrawItemKeyTip(TCanvas* C, const String& Text, const TRect& R, bool SubItems);
  void PaintItem(TCanvas* C, Integer Index);
  void PaintSubItem(TCanvas* C, Integer Index, Integer Spacing);
  void DrawScenicMenuButton(TCanvas* C, TAdvPreviewMenu* M);
  void InvalidateRect(const TRect& R);
  void TypeKeyTipChar(Char C);
  bool InSubMenuColumn() const { return FSubMenuItemHot >= 0; }
  Integer ButtonIndexOf(TObject* Sender) const;
  Integer VisibleEnabledButton(bool First) const;

  TAdvPreviewMenu* FAdvPreviewMenu = nullptr;
  TRect FLeftFrameRect{}, FRightFrameRect{};
  Integer FItemIndex = -1, FItemHot = -1, FItemDown = -1;
  Integer FItemHeight = 12, FImageSpace = 4, FLineSpace = 2;
  std::vector<TAdvGlowButton*> FButtonList;
  Integer FSubMenuItem = -1, FSubMenuItemHeight = 12, FSubMenuItemHot = -1, FSubMenuItemDown = -1;
  Integer FSubMenuCaptionHeight = 0;
  bool FIgnoreMouseDown = false;
  bool FShortCutItemHintShowing = false, FShortCutSubMenuItemHintShowing = false;
  String FShortCutChars;
  bool FButtonPartHot = false;
  bool FDropDownPartHot = false;
  TTimer* FMouseTimer = nullptr;
  bool FMouseSetHot = false;
  Integer FMouseItemHot = -1;
  Integer FButtonHot = -1;
  TMenuItemScroller FSubMenuScroller;
  Integer FSubMenuVisibleItemCount = 0;
  Integer FTopSubMenuItem = 0;
  bool FSubMenuScrolling = false;
  bool FScrollUpDown = false, FScrollDownDown = false;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  TPopupMenu* FSubMenuPopup = nullptr;
  bool FShowingPopupMenu = false;
  bool FInternalHideSubMenuPopup = false;
  bool FInternalClick = false;
  Integer FPendingPopupItem = -1;
  TRect FPopupOverlapRect{-1, -1, -1, -1};
  static LRESULT MenuMessageFilterHook(int Code, WPARAM WParam, LPARAM LParam);
  void InstallMenuHook();
  void RemoveMenuHook();
  void DrawScrollButton(TCanvas* C, const TRect& R, bool Up, bool Pressed);
};
