#pragma once
// The toolbar stylers: the base class that holds the whole look of the
// docking toolbars and the ribbon and hands every change to the controls
// registered with it, and the Office toolbar styler that fills that look from
// named colour schemes, follows the Office theme on request and keeps it in
// theme files.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Graphics.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/styles/AdvToolBarAppearance.h"

class TCustomAdvToolBarStyler;

// The toolbar unit's pointer list: reads are checked against the length.
class TDbgList {
public:
  Integer Count() const { return Integer(FItems.size()); }
  // Raises "Index out of bounds in list read access" past the end.
  TComponent* GetItemsEx(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw Exception(u"Index out of bounds in list read access");
    return FItems[size_t(Index)];
  }
  // Raises "Index out of bounds in list write access" past the end.
  void SetItemsEx(Integer Index, TComponent* Item) {
    if (Index < 0 || Index >= Count()) throw Exception(u"Index out of bounds in list write access");
    FItems[size_t(Index)] = Item;
  }
  void Add(TComponent* Item) { FItems.push_back(Item); }  // no duplicate check
  // Index may equal the count (append).
  void Insert(Integer Index, TComponent* Item) {
    if (Index < 0 || Index > Count()) throw Exception(u"Index out of bounds in list write access");
    FItems.insert(FItems.begin() + Index, Item);
  }
  void Move(Integer FromIndex, Integer ToIndex) {
    TComponent* item = GetItemsEx(FromIndex);
    FItems.erase(FItems.begin() + FromIndex);
    Insert(ToIndex, item);
  }
  void Clear() { FItems.clear(); }
  void Assign(const TDbgList& Source) { FItems = Source.FItems; }
  Integer IndexOf(const TComponent* Item) const {
    for (size_t i = 0; i < FItems.size(); ++i)
      if (FItems[i] == Item) return Integer(i);
    return -1;
  }
  void Delete(Integer Index) {
    GetItemsEx(Index);
    FItems.erase(FItems.begin() + Index);
  }
  // Removes the first entry equal to Item; nothing when absent.
  void Remove(const TComponent* Item) {
    Integer i = IndexOf(Item);
    if (i >= 0) Delete(i);
  }

private:
  std::vector<TComponent*> FItems;
};

// ---- What the styler reaches of the controls registered with it -------------------
// The docking toolbars and the ribbon pager live in layers above this one;
// they implement these interfaces, and the styler finds them on its list.

// A dock panel.
class IAdvStylerDockPanel {
public:
  virtual void StylerChanged(Integer Code) = 0;
  // The explicitly assigned styler, or nullptr.
  virtual TCustomAdvToolBarStyler* ToolBarStyler() const = 0;
  virtual void SetToolBarStyler(TCustomAdvToolBarStyler* Value) = 0;

protected:
  virtual ~IAdvStylerDockPanel() = default;
};

// A toolbar.
class IAdvStylerToolBar {
public:
  virtual void StylerChanged(Integer Code) = 0;
  // In compact mode the toolbar shown inside the compact window, else nullptr.
  virtual IAdvStylerToolBar* CompactModeToolBar() const = 0;

protected:
  virtual ~IAdvStylerToolBar() = default;
};

enum TGroupStyle : Byte { gsClassic, gsOffice2013, gsWindows8 };

// The flat colour set a flat scheme hands to a ribbon pager; App is the
// styler's own object, not a copy.
struct TOfficeTones {
  TColorTones Buttons;
  TColorTones Tab;
  TColorTones Pager;
  TAppColor* App = nullptr;
};

// A ribbon pager.
class IAdvStylerPager {
public:
  virtual void StylerChanged(Integer Code) = 0;
  virtual TCustomAdvToolBarStyler* ToolBarStyler() const = 0;
  virtual void SetToolBarStyler(TCustomAdvToolBarStyler* Value) = 0;
  // Glass of the pager's tab settings.
  virtual bool TabSettingsGlass() const = 0;
  virtual void SetTabSettingsGlass(bool Value) = 0;
  virtual void SetWin7ScenicRibbon(bool Value) = 0;
  // True while desktop composition is active for the pager.
  virtual bool AeroEnabled() const = 0;
  virtual void SetShadedTabBackground(bool Value) = 0;
  // Makes the help button load its picture again on its next update.
  virtual void SetReloadHelpPicture(bool Value) = 0;
  virtual void UpdateHelpButton() = 0;
  virtual void ClearOfficeTones() = 0;
  virtual void SetOfficeTones(const TOfficeTones& ATones, TGroupStyle AGroupStyle) = 0;

protected:
  virtual ~IAdvStylerPager() = default;
};

enum TBackGroundDisplay : Byte { bdTile, bdCenter, bdStretch };
enum TDragGripStyle : Byte { dsDots, dsSingleLine, dsDoubleLine, dsFlatDots, dsNone };
// TBevelCut is the class library's (classlib/ExtCtrls.h).

#define KS_STYLER_PROP(Type, Name, Code)  \
  void Set##Name(Type Value) {            \
    if (F##Name == Value) return;         \
    F##Name = Value;                      \
    NotifyControls(Code);                 \
  }

// The toolbar styler base class. Change codes broadcast to the controls:
// 1 background and font, 2 general look, 4 containers, 5 drag grip, 6 menu
// styler, 7 glow buttons, 10 tabs, pages and groups, 11 pager caption, 12
// quick access toolbar.
class TCustomAdvToolBarStyler : public TComponent {
  KESTRANE_CLASS(TCustomAdvToolBarStyler, TComponent)
public:
  explicit TCustomAdvToolBarStyler(TComponent* AOwner);
  ~TCustomAdvToolBarStyler() override;
  void BeforeDestruction() override;
  void Assign(const TPersistent* Source) override;
  void Loaded() override { TComponent::Loaded(); }

  // A control may register more than once; every registration is a list entry.
  void AddControl(TComponent* AControl);
  // Drops one registration; the notice of the control's freeing goes with the last.
  void RemoveControl(TComponent* AControl);
  void NotifyControls(Integer Code);
  void UpdateStyle() { NotifyControls(2); }
  IAdvStylerPager* FirstPager() const;
  void ApplyPagerStyle(TKSStyle Style);
  const TDbgList* ControlList() const { return FControlList.get(); }

  TCustomAdvMenuStyler* AdvMenuStyler() const { return FAdvMenuStyler; }
  void SetAdvMenuStyler(TCustomAdvMenuStyler* Value);
  // The menu styler in force: the one set, else the internal one.
  TCustomAdvMenuStyler* CurrentAdvMenuStyler() const { return FCurrentAdvMenuStyler; }
  TAdvMenuStyler* InternalMenuStyler() const { return FInternalMenuStyler; }

  TGlowButtonAppearance* GlowButtonAppearance() const { return FGlowButtonAppearance.get(); }
  void SetGlowButtonAppearance(const TGlowButtonAppearance* Value) { FGlowButtonAppearance->Assign(Value); }
  TGlowButtonAppearance* CompactGlowButtonAppearance() const { return FCompactGlowButtonAppearance.get(); }
  void SetCompactGlowButtonAppearance(const TGlowButtonAppearance* Value) {
    FCompactGlowButtonAppearance->Assign(Value);
  }
  TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance.get(); }
  void SetCaptionAppearance(const TCaptionAppearance* Value) { FCaptionAppearance->Assign(Value); }
  bool SystemFont() const { return FSystemFont; }
  void SetSystemFont(bool Value);
  TColor SysButtonColor() const { return FSysButtonColor; }
  KS_STYLER_PROP(TColor, SysButtonColor, 11)

  // Read by the controls; written by the Office toolbar styler, its schemes
  // and theme files.
  TAppColor* AppColor() const { return FAppColor.get(); }
  bool BackGroundTransparent() const { return FBackGroundTransparent; }
  TBackGroundDisplay BackGroundDisplay() const { return FBackGroundDisplay; }
  TBitmap* BackGround() const { return FBackGround.get(); }
  TVistaGradientBackground* Color() const { return FColor.get(); }
  TGradientBackground* DockColor() const { return FDockColor.get(); }
  TDragGripStyle DragGripStyle() const { return FDragGripStyle; }
  TBitmap* DragGripImage() const { return FDragGripImage.get(); }
  TBitmap* RightHandleImage() const { return FRightHandleImage.get(); }
  TFont* Font() const { return FFont.get(); }
  bool Transparent() const { return FTransparent; }
  bool RoundEdges() const { return FRoundEdges; }
  TColor RightHandleColor() const { return FRightHandleColor; }
  TColor RightHandleColorHot() const { return FRightHandleColorHot; }
  TColor RightHandleColorTo() const { return FRightHandleColorTo; }
  TColor RightHandleColorHotTo() const { return FRightHandleColorHotTo; }
  TColor RightHandleColorDown() const { return FRightHandleColorDown; }
  TColor RightHandleColorDownTo() const { return FRightHandleColorDownTo; }
  Integer FloatingWindowBorderWidth() const { return FFloatingWindowBorderWidth; }
  TColor FloatingWindowBorderColor() const { return FFloatingWindowBorderColor; }
  AdvToolBar::TButtonAppearance* ButtonAppearance() const { return FButtonAppearance.get(); }
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  TBevelCut Bevel() const { return FBevel; }
  bool UseBevel() const { return FUseBevel; }
  TColor BorderColorHot() const { return FBorderColorHot; }
  TColor BorderColor() const { return FBorderColor; }
  TVistaGradientBackground* ColorHot() const { return FColorHot.get(); }
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  TKSStyle VUZStyle() const { return FVUZStyle; }
  TContainerAppearance* ContainerAppearance() const { return FContainerAppearance.get(); }
  TVistaTextBackground* PagerCaption() const { return FPagerCaption.get(); }
  TTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
  TVistaPageBackground* PageAppearance() const { return FPageAppearance.get(); }
  TGroupAppearance* GroupAppearance() const { return FGroupAppearance.get(); }
  TQATAppearance* QATAppearance() const { return FQATAppearance.get(); }
  bool QatSharpCurve() const { return FQatSharpCurve; }
  TColor FormBorderColor() const { return FFormBorderColor; }
  TKSStyle NewVUZStyle() const { return FNewVUZStyle; }
  bool ShowShadow() const { return FShowShadow; }
  bool Show3D() const { return FShow3D; }
  // Public: a toolbar sets it for every control of its styler.
  KS_STYLER_PROP(TDragGripStyle, DragGripStyle, 5)

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  void DetachControls();

  void SetAppColor(const TAppColor* Value) { FAppColor->Assign(Value); }
  KS_STYLER_PROP(bool, BackGroundTransparent, 1)
  KS_STYLER_PROP(TBackGroundDisplay, BackGroundDisplay, 1)
  void SetBackGround(const TBitmap* Value);
  void SetColor(const TVistaGradientBackground* Value) { FColor->Assign(Value); }
  void SetDockColor(const TGradientBackground* Value) { FDockColor->Assign(Value); }
  void SetDragGripImage(const TBitmap* Value) { FDragGripImage->Assign(Value); }
  void SetRightHandleImage(const TBitmap* Value);
  void SetFont(const TFont* Value);
  void SetRoundEdges(bool Value) {
    FRoundEdges = Value;
    NotifyControls(2);
  }
  KS_STYLER_PROP(TColor, RightHandleColor, 2)
  KS_STYLER_PROP(TColor, RightHandleColorHot, 2)
  KS_STYLER_PROP(TColor, RightHandleColorTo, 2)
  KS_STYLER_PROP(TColor, RightHandleColorHotTo, 2)
  KS_STYLER_PROP(TColor, RightHandleColorDown, 2)
  KS_STYLER_PROP(TColor, RightHandleColorDownTo, 2)
  KS_STYLER_PROP(Integer, FloatingWindowBorderWidth, 2)
  KS_STYLER_PROP(TColor, FloatingWindowBorderColor, 2)
  void SetButtonAppearance(const AdvToolBar::TButtonAppearance* Value) { FButtonAppearance->Assign(Value); }
  KS_STYLER_PROP(TBevelCut, Bevel, 2)
  KS_STYLER_PROP(bool, UseBevel, 2)
  KS_STYLER_PROP(TColor, BorderColorHot, 2)
  KS_STYLER_PROP(TColor, BorderColor, 2)
  void SetColorHot(const TVistaGradientBackground* Value) { FColorHot->Assign(Value); }
  void SetCaptionFont(const TFont* Value);
  void SetContainerAppearance(const TContainerAppearance* Value) { FContainerAppearance->Assign(Value); }
  void SetPagerCaption(const TVistaTextBackground* Value) { FPagerCaption->Assign(Value); }
  void SetTabAppearance(const TTabAppearance* Value) { FTabAppearance->Assign(Value); }
  void SetPageAppearance(const TVistaPageBackground* Value) { FPageAppearance->Assign(Value); }
  void SetGroupAppearance(const TGroupAppearance* Value) { FGroupAppearance->Assign(Value); }
  void SetQATAppearance(const TQATAppearance* Value) { FQATAppearance->Assign(Value); }
  void SetFormBorderColor(TColor Value) {
    if (FFormBorderColor != Value) FFormBorderColor = Value;
  }
  KS_STYLER_PROP(bool, ShowShadow, 2)
  KS_STYLER_PROP(bool, Show3D, 2)

  // Members without a writer of their own, set by the Office toolbar styler.
  TKSStyle FVUZStyle = tsOffice2003Blue;
  TKSStyle FNewVUZStyle = tsOffice2003Blue;
  bool FQatSharpCurve = false;

  // The theme file's lines 2 to 304: written from the current values, and
  // read as a whole before anything is applied (AdvToolBarThemeFile.cpp).
  void WriteThemeFile(std::vector<String>& Lines) const;
  // Checks every line first; raises "Corrupt file" and changes nothing when
  // one is wrong. Apply, when given, runs after the check and before the
  // values are assigned (the caller's style of line 1).
  void ReadThemeFile(const std::vector<String>& Lines, size_t First, const std::function<void()>& Apply);

public:
  // One value line of a theme file: its key, its kind and the property.
  struct TThemeEntry;

protected:
  std::vector<TThemeEntry> ThemeEntries();

private:
  std::unique_ptr<TAppColor> FAppColor;
  std::unique_ptr<TDbgList> FControlList;
  std::unique_ptr<TBitmap> FBackGround;
  bool FBackGroundTransparent = true;
  TBackGroundDisplay FBackGroundDisplay = bdTile;
  std::unique_ptr<TFont> FFont;
  TDragGripStyle FDragGripStyle = dsDots;
  std::unique_ptr<TBitmap> FDragGripImage, FRightHandleImage;
  bool FTransparent = false;
  bool FRoundEdges = true;
  TColor FRightHandleColor = 0x9E9E9E, FRightHandleColorHot = 0xD2BDB6;
  TColor FRightHandleColorTo = clBlack, FRightHandleColorHotTo = clBlack;
  TColor FRightHandleColorDown = 0x76C1FF, FRightHandleColorDownTo = 0x2DA0FF;
  TColor FFloatingWindowBorderColor = 0x6D6D6D;
  Integer FFloatingWindowBorderWidth = 2;
  std::unique_ptr<TCaptionAppearance> FCaptionAppearance;
  TBevelCut FBevel = bvNone;
  std::unique_ptr<TVistaGradientBackground> FColor;
  std::unique_ptr<TGradientBackground> FDockColor;
  std::unique_ptr<AdvToolBar::TButtonAppearance> FButtonAppearance;
  TAdvMenuStyler* FInternalMenuStyler = nullptr;
  TCustomAdvMenuStyler* FAdvMenuStyler = nullptr;
  TCustomAdvMenuStyler* FCurrentAdvMenuStyler = nullptr;
  TColor FBorderColor = clNone, FBorderColorHot = clNone;
  std::unique_ptr<TVistaGradientBackground> FColorHot;
  std::unique_ptr<TFont> FCaptionFont;
  std::unique_ptr<TContainerAppearance> FContainerAppearance;
  std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance, FCompactGlowButtonAppearance;
  std::unique_ptr<TVistaTextBackground> FPagerCaption;
  std::unique_ptr<TTabAppearance> FTabAppearance;
  std::unique_ptr<TVistaPageBackground> FPageAppearance;
  std::unique_ptr<TGroupAppearance> FGroupAppearance;
  std::unique_ptr<TQATAppearance> FQATAppearance;
  TColor FFormBorderColor = clGray;
  bool FShowShadow = true, FShow3D = true, FSystemFont = true;
  TColor FSysButtonColor = clBlack;
  bool FAutoThemeAdapt = false;
  bool FUseBevel = false;
};

// A dock panel's or pager's styler changes to Value: the control leaves the
// styler it had chosen (never its internal one) and registers with Value,
// whose styling is then in force; without Value the internal styler is.
// False when Value is already the chosen styler and nothing changed.
bool ChooseToolBarStyler(TComponent* Client, TCustomAdvToolBarStyler*& Chosen, TCustomAdvToolBarStyler*& Current,
                         TCustomAdvToolBarStyler* Internal, TCustomAdvToolBarStyler* Value);

#undef KS_STYLER_PROP

// The named styles of the Office toolbar styler, in their stored order.
enum TToolBarStyle : Byte {
  bsOffice2003Blue, bsOffice2003Silver, bsOffice2003Olive, bsOffice2003Classic, bsOffice2007Luna,
  bsOffice2007Obsidian, bsWindowsXP, bsWhidbeyStyle, bsCustom, bsOffice2007Silver, bsOfficeXP,
  bsWindowsVista, bsWindows7, bsTerminal, bsOffice2010Blue, bsOffice2010Silver, bsOffice2010Black,
  bsWindows8, bsOffice2013White, bsOffice2013LightGray, bsOffice2013Gray
};

// The library-wide style a toolbar style stands for.
TKSStyle ToolBarStyleToKSStyle(TToolBarStyle Style);
// Sets the font's name to the default interface face when UseSystemFont.
void ApplyDefaultFontName(TFont* Font, bool UseSystemFont);
// The text after the first "=" of Line, or an empty text.
String ThemeLineValue(const String& Line);

namespace AdvToolBarStylers {
// A window without size that hears of theme changes for its styler.
class TNotifierWindow : public TWinControl {
  KESTRANE_CLASS(TNotifierWindow, TWinControl)
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};
}  // namespace AdvToolBarStylers

class TAdvToolBarOfficeStyler : public TCustomAdvToolBarStyler, public IKSStyle {
  KESTRANE_CLASS(TAdvToolBarOfficeStyler, TCustomAdvToolBarStyler)
public:
  explicit TAdvToolBarOfficeStyler(TComponent* AOwner);
  ~TAdvToolBarOfficeStyler() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Loaded() override;

  TToolBarStyle Style() const { return FStyle; }
  virtual void SetStyle(TToolBarStyle Value);
  void SetAutoThemeAdapt(bool Value) override;
  void AdaptToOfficeTheme(TObject* Sender);
  void UpdateAppColors();
  void SetComponentStyle(TKSStyle AStyle) override;
  // Theme files: saving replaces the file only when everything was written;
  // loading checks the whole file before it changes anything.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);

  AdvToolBarStylers::TNotifierWindow* NotifierWindow() const { return FNotifierWindow; }
  TOfficeTheme OfficeTheme() const { return FOfficeTheme; }

  // The published look (the base class keeps these writers protected).
  using TCustomAdvToolBarStyler::SetAppColor;
  using TCustomAdvToolBarStyler::SetBackGround;
  using TCustomAdvToolBarStyler::SetBackGroundDisplay;
  using TCustomAdvToolBarStyler::SetBackGroundTransparent;
  using TCustomAdvToolBarStyler::SetBorderColor;
  using TCustomAdvToolBarStyler::SetBorderColorHot;
  using TCustomAdvToolBarStyler::SetButtonAppearance;
  using TCustomAdvToolBarStyler::SetCaptionFont;
  using TCustomAdvToolBarStyler::SetColor;
  using TCustomAdvToolBarStyler::SetColorHot;
  using TCustomAdvToolBarStyler::SetContainerAppearance;
  using TCustomAdvToolBarStyler::SetDockColor;
  using TCustomAdvToolBarStyler::SetDragGripImage;
  using TCustomAdvToolBarStyler::SetDragGripStyle;
  using TCustomAdvToolBarStyler::SetFloatingWindowBorderColor;
  using TCustomAdvToolBarStyler::SetFloatingWindowBorderWidth;
  using TCustomAdvToolBarStyler::SetFont;
  using TCustomAdvToolBarStyler::SetFormBorderColor;
  using TCustomAdvToolBarStyler::SetGroupAppearance;
  using TCustomAdvToolBarStyler::SetPageAppearance;
  using TCustomAdvToolBarStyler::SetPagerCaption;
  using TCustomAdvToolBarStyler::SetQATAppearance;
  using TCustomAdvToolBarStyler::SetRightHandleColor;
  using TCustomAdvToolBarStyler::SetRightHandleColorDown;
  using TCustomAdvToolBarStyler::SetRightHandleColorDownTo;
  using TCustomAdvToolBarStyler::SetRightHandleColorHot;
  using TCustomAdvToolBarStyler::SetRightHandleColorHotTo;
  using TCustomAdvToolBarStyler::SetRightHandleColorTo;
  using TCustomAdvToolBarStyler::SetRightHandleImage;
  using TCustomAdvToolBarStyler::SetTabAppearance;
  using TCustomAdvToolBarStyler::SetUseBevel;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyCommonScheme(TToolBarStyle Value);
  void ApplyGradientScheme(TToolBarStyle Value);
  void ApplyOrangeGroupBlock();
  void ApplyFlatScheme(TToolBarStyle Value);
  void RegisterWithThemeNotifier();
  void UnregisterFromThemeNotifier();
  TWinControl* WindowedOwner() const;

  TOfficeTheme FOfficeTheme = otUnknown;
  AdvToolBarStylers::TNotifierWindow* FNotifierWindow = nullptr;
  TToolBarStyle FStyle = bsCustom;
  // The theme notifier the notifier window is registered with, and the
  // handle it was registered under; cleared when either goes.
  TThemeNotifier* FThemeNotifier = nullptr;
  HWND FRegisteredHandle = nullptr;
};
