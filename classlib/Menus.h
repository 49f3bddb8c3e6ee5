#pragma once
// Menus: items with captions, shortcuts, checks, radio groups, images and
// sub-menus; the main menu of a form and pop-up menus; owner-drawn items
// measured and painted by events.
//
// The items are the model; the platform's menu handles show them. A menu's
// handle is filled from its visible items when the menu opens (after the
// OnClick of the item whose sub-menu opens), so a change shows the next time
// a menu opens. A main menu is the menu bar of its form's window (it takes
// the top of the client area); a pop-up menu runs the platform's menu loop.
// Commands, sub-menu openings and owner-drawn items come back as
// WM_COMMAND, WM_INITMENUPOPUP, WM_MEASUREITEM and WM_DRAWITEM to the form
// (main menus) or to the pop-up list's window (pop-up menus).
#include <functional>
#include <memory>
#include <vector>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "classlib/StdCtrls.h"

class TMenu;
class TMainMenu;
class TCustomImageList;
class TCustomForm;

KESTRANE_EXCEPTION(EMenuError, Exception)

// Shortcuts (TShortCut, ShortCut, ShortCutToKey) come with the actions.
// "Ctrl+N", "Alt+BkSp", "Shift+F5", "Ctrl+Alt+S"; empty for none.
String ShortCutToText(TShortCut ShortCut);
// The reverse; 0 when the text names no shortcut.
TShortCut TextToShortCut(const String& Text);
// The caption without its accelerator marks ("&&" keeps one '&').
String StripHotkey(const String& Text);

using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height)>;
using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

// Where an item starts a new column of its menu: mbBreak a plain column,
// mbBarBreak a column divided from the previous one by a line.
enum TMenuBreak : Byte { mbNone, mbBreak, mbBarBreak };

class TMenuItem;
// An item's bond with its action: the item shows the action's caption,
// state, shortcut and image and runs the action when clicked.
class TMenuActionLink : public TActionLink {
  KESTRANE_CLASS(TMenuActionLink, TActionLink)
public:
  explicit TMenuActionLink(TMenuItem* AClient) : FClient(AClient) {}
  TMenuItem* Client() const { return FClient; }
  void SetCaption(const String& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetVisible(bool Value) override;
  void SetImageIndex(Integer Value) override;
  void SetShortCut(TShortCut Value) override;
  void ActionFreed() override;

private:
  TMenuItem* FClient;
};

// ==== TMenuItem ====================================================================================
class TMenuItem : public TComponent {
  KESTRANE_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  void BeforeDestruction() override;
  // The item is still alive while the token holds true.
  std::shared_ptr<bool> AliveToken() const { return FAlive; }

  // "-" makes a separator.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool IsLine() const { return FCaption == u"-"; }
  bool Checked() const { return FChecked; }
  // Checking a radio item unchecks the others of its group in the same menu.
  void SetChecked(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value) { FRadioItem = Value; Changed(); }
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value) { FGroupIndex = Value; }
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; Changed(); }
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value) { FShortCut = Value; Changed(); }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; Changed(); }
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value) { FHint = Value; }
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  // The item's own picture, shown where it has no image of a list (made on
  // first use; an empty bitmap shows nothing).
  TBitmap* Bitmap();
  void SetBitmap(const TBitmap* Value);
  bool HasBitmap() const;
  // The list the sub-items take their images from instead of the menu's.
  TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* Value);
  // The action the item shows and runs (nullptr: none). Its caption,
  // checked, enabled, hint, visible, shortcut and image index come over.
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TMenuActionLink* ActionLink() const { return FActionLink.get(); }

  // Sub-items.
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TMenuItem* Items(Integer Index) const;
  void Add(TMenuItem* Item);
  void Insert(Integer Index, TMenuItem* Item);
  // Takes the item out (it is not freed).
  void Remove(TMenuItem* Item);
  // Frees the sub-item at Index.
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(const TMenuItem* Item) const;
  // The sub-item whose caption (accelerators removed) is ACaption.
  TMenuItem* Find(const String& ACaption) const;
  TMenuItem* Parent() const { return FParent; }
  Integer MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }
  void SetMenuIndex(Integer Value);
  // The menu the item belongs to (through its parents).
  TMenu* GetParentMenu() const;
  // The menu for its top-level items, else the parent item.
  TComponent* GetParentComponent() const;

  // Runs the item as a click of the user: a disabled item does nothing; an
  // auto-check item toggles its check; then OnClick.
  virtual void Click();
  // Called by the menu when a sub-menu opens (OnClick of a parent item).
  void InitiateAction();

  TNotifyEvent OnClick;
  TMenuMeasureItemEvent OnMeasureItem;
  TMenuDrawItemEvent OnDrawItem;
  TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

  // Painting owner-drawn items (called on WM_MEASUREITEM / WM_DRAWITEM):
  // the size the item asks for, and the item drawn on Canvas within ARect.
  void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);
  void DrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State);
  // Without draw events: the background, the image, the caption and the
  // shortcut, as the platform draws its own items.
  void DrawImageItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State);
  bool HasOwnerDraw() const;
  // The list of the item's images, whatever its ImageIndex: the nearest
  // parent's SubMenuImages, else the menu's Images (nullptr: none).
  TCustomImageList* GetImageList() const;
  // That list when the item shows one of its images, else nullptr.
  TCustomImageList* ImageList() const;

  // The command number the item's menu entry carries (unique while the item
  // lives).
  Word Command() const { return FCommand; }
  // The menu handle of the sub-items (made on first use; a main menu's root
  // item has a menu bar handle).
  HMENU Handle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Fills the handle again from the visible sub-items; with Deep, the
  // handles of the sub-menus too.
  void RebuildHandle(bool Deep);
  // The sub-items the handle shows, in order: a main menu's bar takes in
  // the items of the menu merged into it.
  std::vector<TMenuItem*> ShownItems() const;

protected:
  void Changed();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  String FCaption;
  bool FChecked = false;
  bool FRadioItem = false;
  Byte FGroupIndex = 0;
  bool FAutoCheck = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  String FHint;
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  Word FCommand = 0;
  HMENU FHandle = nullptr;
  TMenuBreak FBreak = mbNone;
  std::unique_ptr<TBitmap> FBitmap;
  TCustomImageList* FSubMenuImages = nullptr;
  std::unique_ptr<TMenuActionLink> FActionLink;

private:
  friend class TMenu;
};

enum TFindItemKind : Byte { fkCommand, fkHandle, fkShortCut };

// ==== TMenu ========================================================================================
class TMenu : public TComponent {
  KESTRANE_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  void BeforeDestruction() override;
  // The root item, whose sub-items are the menu's items.
  TMenuItem* Items() const { return FItems; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // Items with measure or draw events are painted by them.
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  // The enabled item with the shortcut of a key message is clicked.
  bool IsShortCut(TMessage& Message);
  // The item (anywhere in the menu) with this shortcut.
  TMenuItem* FindShortCut(TShortCut ShortCut) const;
  // Something of the menu changed.
  virtual void MenuChanged(TMenuItem* Source) {}
  // The menu handle of the items.
  HMENU Handle() const { return FItems->Handle(); }
  // The window that gets the menu's messages.
  HWND WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(HWND Value) { FWindowHandle = Value; }
  // The item with a command, a sub-menu handle or a shortcut.
  TMenuItem* FindItem(UINT_PTR Value, TFindItemKind Kind) const;
  // The item with this command is clicked; false when there is none.
  bool DispatchCommand(Word ACommand);
  // The sub-menu with this handle opens: its item's OnClick, then the handle
  // is filled again. False when no item has it.
  bool DispatchPopup(HMENU AMenu);
  // The menu messages a window of the menu receives (WM_COMMAND,
  // WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM for menu items); true
  // when the message was the menu's.
  bool MenuMessage(TMessage& Message);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TMenuItem* FItems = nullptr;
  TCustomImageList* FImages = nullptr;
  bool FOwnerDraw = false;
  HWND FWindowHandle = nullptr;
};

class TMainMenu : public TMenu {
  KESTRANE_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* AOwner);
  ~TMainMenu() override;
  void MenuChanged(TMenuItem* Source) override;
  // The form that shows the menu (set by the form).
  TCustomForm* Form() const { return FForm; }
  // Shows the menu bar on the form (nullptr: nowhere).
  void AttachToForm(TCustomForm* Form);
  // The height the bar takes from the top of the form's client area.
  Integer BarHeight() const;
  // The window of the bar on the form (nullptr: not shown).
  HWND BarWindow() const;
  // Shows the items of Menu in this menu's bar: each takes the place of
  // this menu's items of its GroupIndex, or else goes after the last item of
  // a lower group. One menu at a time; nullptr undoes the merge.
  void Merge(TMainMenu* Menu);
  void Unmerge(TMainMenu* Menu);
  TMainMenu* Merged() const { return FMerged; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void RebuildBar();
  TCustomForm* FForm = nullptr;
  TMainMenu* FMerged = nullptr;
  bool FRebuildPending = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

enum TPopupAlignment : Byte { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
  KESTRANE_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  // Shows the menu at a screen point after OnPopup and returns when it has
  // closed; the item chosen is clicked as the command it posted arrives.
  virtual void Popup(Integer X, Integer Y);
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  // True while the menu shows.
  bool Showing() const { return FShowing; }
  TNotifyEvent OnPopup;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TComponent* FPopupComponent = nullptr;
  TPopupAlignment FAlignment = paLeft;
  bool FAutoPopup = true;
  bool FShowing = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The pop-up menus that exist and the window that receives their messages
// (the owner of every pop-up menu the class library tracks).
class TPopupList {
public:
  HWND Window();
  void Add(TMenu* Menu);
  void Remove(TMenu* Menu);
  const std::vector<TMenu*>& Menus() const { return FMenus; }

private:
  HWND FWindow = nullptr;
  std::vector<TMenu*> FMenus;
};
extern TPopupList PopupList;

// A new item (owned by AOwner) for building menus in code.
TMenuItem* NewItem(TComponent* AOwner, const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, const String& AName);
TMenuItem* NewLine(TComponent* AOwner);
