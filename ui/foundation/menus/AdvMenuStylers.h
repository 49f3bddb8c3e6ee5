#pragma once
// The menu styler: a passive holder of the whole look of the owner-drawn
// menus (background, icon bar, selected item, the items on a main menu's
// bar, separator, side bar, glyphs, fonts). It serves one menu at a time,
// the one that took it last, and asks that menu to repaint or re-measure
// after the changes that need it. The toolbars read its colours directly.
#include <memory>

#include "classlib/Components.h"
#include "classlib/Graphics.h"
#include "classlib/Menus.h"
#include "classlib/StdCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/menus/AdvMenuUtil.h"
#include "ui/foundation/style/AdvStyleIF.h"

// The menu unit's namesakes of toolbar-unit types live in their own
// namespace, as the toolbar unit's do, so a file may use either set.
namespace AdvMenu {
// The menu unit's own order (the toolbar unit's namesake runs the other way).
enum TGradientDirection : Byte { gdVertical, gdHorizontal };
class TButtonAppearance;
}  // namespace AdvMenu
enum TGradientType : Byte { gtLeft, gtRight, gtBoth };
enum TBackgroundPosition : Byte {
  bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTopCenter, bpBottomCenter, bpTiled, bpStretched, bpCenter, bpXY
};
enum TSideBarPosition : Byte { spLeft, spRight };
enum TSideBarVisibleIn : Byte { viFirstVisible, viFirstLevel, viAnyLevel };
enum TDirection : Byte { dDownToUp, dUpToDown };

// How a styler part reaches the advanced menu it serves without knowing its
// class. The advanced popup and main menus implement it; any other menu is
// left alone by the refresh requests.
class TCustomAdvMenuStyler;
class IAdvMenu {
public:
  virtual ~IAdvMenu() = default;
  // Measures the items again.
  virtual void UpdateItems() = 0;
  // Repaints what is showing of the menu.
  virtual void RefreshMenu() = 0;
  // The menu itself.
  virtual TMenu* GetMenuObject() = 0;
  // The styler the menu paints with now (its own one when none is given).
  virtual TCustomAdvMenuStyler* GetCurrentMenuStyler() = 0;
  // Captions may hold "\n"-separated notes lines.
  virtual bool GetShowNotes() = 0;
  // Shortcut texts in the keyboard layout's words.
  virtual bool GetIntlKeybShortCuts() = 0;
  virtual void SetIntlKeybShortCuts(bool Value) = 0;
  virtual void SetShowNotes(bool Value) = 0;
  // The styler given to the menu (nullptr while it uses its own one).
  virtual TCustomAdvMenuStyler* GetMenuStyler() = 0;
  virtual void SetMenuStyler(TCustomAdvMenuStyler* Value) = 0;
  // Kept for the menu's users; the painting does not use it.
  virtual Byte GetOpacity() = 0;
  virtual void SetOpacity(Byte Value) = 0;
};

// The advanced-menu interface of a menu, or nullptr.
IAdvMenu* GetAdvMenu(TMenu* Menu);
// Refreshes the menu, measuring its items first when either flag is set.
void UpdateAdvMenu(IAdvMenu* Menu, bool UpdateItems1, bool UpdateItems2);

// Base of the coloured parts: a two-colour gradient and the served menu.
class TGradientBar : public TPersistent {
  KESTRANE_CLASS(TGradientBar, TPersistent)
public:
  explicit TGradientBar(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;

  // Index 0 Color, 1 ColorTo; any other raises EInvalidPropertyIndex.
  TColor GetColor(Integer Index) const;
  void SetColor(Integer Index, TColor Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value) { FColorTo = Value; }
  AdvMenu::TGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(AdvMenu::TGradientDirection Value) { FGradientDirection = Value; }
  TMenu* Menu() const { return FMenu; }
  void SetMenu(TMenu* Value) { FMenu = Value; }

protected:
  // Asks the served advanced menu to repaint (Measure: re-measure first).
  void Refresh(bool Measure1, bool Measure2 = false) const;

  TColor FColor = 0xD8BDAF, FColorTo = clNone;
  AdvMenu::TGradientDirection FGradientDirection = AdvMenu::gdVertical;
  TMenu* FMenu = nullptr;
};

class TIconBar : public TGradientBar {
  KESTRANE_CLASS(TIconBar, TGradientBar)
public:
  explicit TIconBar(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;

  TColor GetCheckColor(Integer Index) const;
  void SetCheckColor(Integer Index, TColor Value);
  TColor GetRadioColor(Integer Index) const;
  void SetRadioColor(Integer Index, TColor Value);
  TColor CheckColor() const { return FCheckColor; }
  void SetCheckColor(TColor Value) { SetCheckColor(0, Value); }
  TColor CheckColorTo() const { return FCheckColorTo; }
  void SetCheckColorTo(TColor Value) { SetCheckColor(1, Value); }
  TColor RadioColor() const { return FRadioColor; }
  void SetRadioColor(TColor Value) { SetRadioColor(0, Value); }
  TColor RadioColorTo() const { return FRadioColorTo; }
  void SetRadioColorTo(TColor Value) { SetRadioColor(1, Value); }
  TColor CheckBorder() const { return FCheckBorder; }
  void SetCheckBorder(TColor Value) { FCheckBorder = Value; }
  AdvMenu::TGradientDirection CheckGradientDirection() const { return FCheckGradientDirection; }
  void SetCheckGradientDirection(AdvMenu::TGradientDirection Value) { FCheckGradientDirection = Value; }
  TColor RadioBorder() const { return FRadioBorder; }
  void SetRadioBorder(TColor Value) { FRadioBorder = Value; }
  AdvMenu::TGradientDirection RadioGradientDirection() const { return FRadioGradientDirection; }
  void SetRadioGradientDirection(AdvMenu::TGradientDirection Value) { FRadioGradientDirection = Value; }
  TColor SeparatorColor() const { return FSeparatorColor; }
  void SetSeparatorColor(TColor Value) { FSeparatorColor = Value; }
  Integer Size() const { return FSize; }
  // Stores at least 16 and re-measures.
  void SetSize(Integer Value);

private:
  TColor FCheckColor = 0x6FC0FF, FCheckColorTo = clNone, FCheckBorder = 0x6F4B4B;
  TColor FRadioColor = 0x6FC0FF, FRadioColorTo = clNone, FRadioBorder = 0x6F4B4B;
  AdvMenu::TGradientDirection FCheckGradientDirection = AdvMenu::gdVertical, FRadioGradientDirection = AdvMenu::gdVertical;
  TColor FSeparatorColor = clNone;
  Integer FSize = 24;
};

class TSelectedItem : public TGradientBar {
  KESTRANE_CLASS(TSelectedItem, TGradientBar)
public:
  explicit TSelectedItem(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;

  TColor GetCheckColor(Integer Index) const;
  void SetCheckColor(Integer Index, TColor Value);
  TColor GetRadioColor(Integer Index) const;
  void SetRadioColor(Integer Index, TColor Value);
  TColor CheckColor() const { return FCheckColor; }
  void SetCheckColor(TColor Value) { SetCheckColor(0, Value); }
  TColor CheckColorTo() const { return FCheckColorTo; }
  void SetCheckColorTo(TColor Value) { SetCheckColor(1, Value); }
  TColor RadioColor() const { return FRadioColor; }
  void SetRadioColor(TColor Value) { SetRadioColor(0, Value); }
  TColor RadioColorTo() const { return FRadioColorTo; }
  void SetRadioColorTo(TColor Value) { SetRadioColor(1, Value); }
  TColor ColorMirror() const { return FColorMirror; }
  void SetColorMirror(TColor Value) { FColorMirror = Value; }
  TColor ColorMirrorTo() const { return FColorMirrorTo; }
  void SetColorMirrorTo(TColor Value) { FColorMirrorTo = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);
  TFont* NotesFont() const { return FNotesFont.get(); }
  void SetNotesFont(const TFont* Value);
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  TColor CheckBorder() const { return FCheckBorder; }
  void SetCheckBorder(TColor Value) { FCheckBorder = Value; }
  AdvMenu::TGradientDirection CheckGradientDirection() const { return FCheckGradientDirection; }
  void SetCheckGradientDirection(AdvMenu::TGradientDirection Value) { FCheckGradientDirection = Value; }
  TColor RadioBorder() const { return FRadioBorder; }
  void SetRadioBorder(TColor Value) { FRadioBorder = Value; }
  AdvMenu::TGradientDirection RadioGradientDirection() const { return FRadioGradientDirection; }
  void SetRadioGradientDirection(AdvMenu::TGradientDirection Value) { FRadioGradientDirection = Value; }

private:
  TColor FColorMirror = clNone, FColorMirrorTo = clNone, FBorderColor = 0x6F4B4B;
  std::unique_ptr<TFont> FFont, FNotesFont;
  bool FUseSystemFont = true;
  TColor FCheckColor = 0x3E80FE, FCheckColorTo = clNone, FCheckBorder = 0x6F4B4B;
  TColor FRadioColor = 0x3E80FE, FRadioColorTo = clNone, FRadioBorder = 0x6F4B4B;
  AdvMenu::TGradientDirection FCheckGradientDirection = AdvMenu::gdVertical, FRadioGradientDirection = AdvMenu::gdVertical;
};

// The look of the items on a main menu's bar.
class TRootItem : public TGradientBar {
  KESTRANE_CLASS(TRootItem, TGradientBar)
public:
  explicit TRootItem(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;

  // Index 0 colour, 1 colour to, 2 mirror, 3 mirror to.
  TColor GetHoverColor(Integer Index) const;
  void SetHoverColor(Integer Index, TColor Value);
  TColor GetSelectedColor(Integer Index) const;
  void SetSelectedColor(Integer Index, TColor Value);
  TColor HoverColor() const { return FHover[0]; }
  TColor HoverColorTo() const { return FHover[1]; }
  TColor HoverColorMirror() const { return FHover[2]; }
  TColor HoverColorMirrorTo() const { return FHover[3]; }
  TColor SelectedColor() const { return FSelected[0]; }
  TColor SelectedColorTo() const { return FSelected[1]; }
  TColor SelectedColorMirror() const { return FSelected[2]; }
  TColor SelectedColorMirrorTo() const { return FSelected[3]; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  AdvMenu::TGradientDirection SelectedGradientDirection() const { return FSelectedGradientDirection; }
  void SetSelectedGradientDirection(AdvMenu::TGradientDirection Value) { FSelectedGradientDirection = Value; }
  TColor SelectedBorderColor() const { return FSelectedBorderColor; }
  void SetSelectedBorderColor(TColor Value) { FSelectedBorderColor = Value; }
  TColor SelectedTextColor() const { return FSelectedTextColor; }
  void SetSelectedTextColor(TColor Value) { FSelectedTextColor = Value; }
  AdvMenu::TGradientDirection HoverGradientDirection() const { return FHoverGradientDirection; }
  void SetHoverGradientDirection(AdvMenu::TGradientDirection Value) { FHoverGradientDirection = Value; }
  TColor HoverBorderColor() const { return FHoverBorderColor; }
  void SetHoverBorderColor(TColor Value) { FHoverBorderColor = Value; }
  TColor HoverTextColor() const { return FHoverTextColor; }
  void SetHoverTextColor(TColor Value) { FHoverTextColor = Value; }
  // Takes the screen's menu font again while the system font is in use.
  void UpdateFont();

private:
  std::unique_ptr<TFont> FFont;
  bool FUseSystemFont = true;
  TColor FSelected[4] = {0xF2E8E8, 0xCDB8B9, clNone, clNone};
  TColor FHover[4] = {0xCFF6FF, 0x9DD8FF, clNone, clNone};
  AdvMenu::TGradientDirection FSelectedGradientDirection = AdvMenu::gdVertical, FHoverGradientDirection = AdvMenu::gdVertical;
  TColor FSelectedBorderColor = 0x947C7C, FSelectedTextColor = clWindowText;
  TColor FHoverBorderColor = 0x6F4B4B, FHoverTextColor = clWindowText;
};

// A gradient with an optional picture.
class TBackground : public TGradientBar {
  KESTRANE_CLASS(TBackground, TGradientBar)
public:
  explicit TBackground(TMenu* AMenu = nullptr);
  ~TBackground() override;
  void Assign(const TPersistent* Source) override;

  // Always a picture (made on demand); a bitmap in it is made transparent.
  TPicture* Image();
  // Copies Value in; nullptr frees the picture. Repaints.
  void SetImage(const TPicture* Value);
  // The work bitmap the background painter composes in.
  TBitmap* Bitmap();
  // Where the picture's top-left goes inside Rect for the anchored positions.
  void CalcPicturePosition(const TRect& Rect, Integer& X, Integer& Y);

  TBackgroundPosition Position() const { return FPosition; }
  void SetPosition(TBackgroundPosition Value) { FPosition = Value; }
  Integer OffsetX() const { return FOffsetX; }
  void SetOffsetX(Integer Value) { FOffsetX = Value; }
  Integer OffsetY() const { return FOffsetY; }
  void SetOffsetY(Integer Value) { FOffsetY = Value; }
  Integer MarginX() const { return FMarginX; }
  void SetMarginX(Integer Value) { FMarginX = Value; }
  Integer MarginY() const { return FMarginY; }
  void SetMarginY(Integer Value) { FMarginY = Value; }

private:
  std::unique_ptr<TPicture> FImage;
  std::unique_ptr<TBitmap> FBitmap;
  TBackgroundPosition FPosition = bpCenter;
  Integer FOffsetX = 0, FOffsetY = 0, FMarginX = 0, FMarginY = 0;
};

class TSeparator : public TGradientBar {
  KESTRANE_CLASS(TSeparator, TGradientBar)
public:
  explicit TSeparator(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  TGradientType GradientType() const { return FGradientType; }
  void SetGradientType(TGradientType Value) { FGradientType = Value; }
  Integer GradientWidth() const { return FGradientWidth; }
  void SetGradientWidth(Integer Value) { FGradientWidth = Value; }
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value) { FMargin = Value; }

private:
  Integer FWidth = 1;
  TGradientType FGradientType = gtBoth;
  Integer FGradientWidth = 0, FMargin = 2;
};

// The rotated caption of a side bar.
class TBarCaption : public TPersistent {
  KESTRANE_CLASS(TBarCaption, TPersistent)
public:
  explicit TBarCaption(TMenu* AMenu = nullptr);
  void Assign(const TPersistent* Source) override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  TFont* Font() const { return FFont.get(); }
  // Copies the font in and re-measures the caption's own menu (which only
  // the constructor sets).
  void SetFont(const TFont* Value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value) { FShadowColor = Value; }
  Integer Depth() const { return FDepth; }
  void SetDepth(Integer Value) { FDepth = Value; }
  TDirection Direction() const { return FDirection; }
  void SetDirection(TDirection Value) { FDirection = Value; }
  Integer OffsetY() const { return FOffsetY; }
  void SetOffsetY(Integer Value) { FOffsetY = Value; }
  TColor HighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value) { FHighlightColor = Value; }

protected:
  TMenu* FCaptionMenu = nullptr;

private:
  TAlignment FAlignment = taLeftJustify;
  String FCaption;
  std::unique_ptr<TFont> FFont;
  TColor FShadowColor = clNone, FHighlightColor = clNone;
  Integer FDepth = 1, FOffsetY = 6;
  TDirection FDirection = dDownToUp;
};

class TSideBar : public TBarCaption {
  KESTRANE_CLASS(TSideBar, TBarCaption)
public:
  explicit TSideBar(TMenu* AMenu = nullptr);
  ~TSideBar() override;
  void Assign(const TPersistent* Source) override;

  TMenu* Menu() const { return FMenu; }
  void SetMenu(TMenu* Value) { FMenu = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TSideBarVisibleIn VisibleIn() const { return FVisibleIn; }
  void SetVisibleIn(TSideBarVisibleIn Value) { FVisibleIn = Value; }
  TBackground* Image() const { return FImage.get(); }
  void SetImage(const TBackground* Value);
  TBackground* Background() const { return FBackground.get(); }
  void SetBackground(const TBackground* Value);
  TSideBarPosition Position() const { return FPosition; }
  void SetPosition(TSideBarPosition Value) { FPosition = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  TColor SplitterColor() const { return FSplitterColor; }
  void SetSplitterColor(TColor Value) { FSplitterColor = Value; }
  TColor SplitterColorTo() const { return FSplitterColorTo; }
  void SetSplitterColorTo(TColor Value) { FSplitterColorTo = Value; }
  Integer SplitterWidth() const { return FSplitterWidth; }
  void SetSplitterWidth(Integer Value) { FSplitterWidth = Value; }
  Integer SplitterMargin() const { return FSplitterMargin; }
  void SetSplitterMargin(Integer Value) { FSplitterMargin = Value; }
  Integer SplitterGradientWidth() const { return FSplitterGradientWidth; }
  void SetSplitterGradientWidth(Integer Value) { FSplitterGradientWidth = Value; }
  TGradientType SplitterGradientType() const { return FSplitterGradientType; }
  void SetSplitterGradientType(TGradientType Value) { FSplitterGradientType = Value; }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value) { FBorderColor = Value; }

private:
  TMenu* FMenu = nullptr;
  bool FVisible = false;
  TSideBarVisibleIn FVisibleIn = viFirstVisible;
  std::unique_ptr<TBackground> FImage, FBackground;
  TSideBarPosition FPosition = spLeft;
  Integer FSize = 24;
  TColor FSplitterColor = 0x808080, FSplitterColorTo = 0x000000;
  Integer FSplitterWidth = 1, FSplitterMargin = 0, FSplitterGradientWidth = 0;
  TGradientType FSplitterGradientType = gtBoth;
  TColor FBorderColor = 0xA19D9D;
};

// The sub-menu arrow, check mark and radio dot.
class TMenuGlyphs : public TPersistent {
  KESTRANE_CLASS(TMenuGlyphs, TPersistent)
public:
  explicit TMenuGlyphs(TMenu* AMenu = nullptr);
  ~TMenuGlyphs() override;
  void Assign(const TPersistent* Source) override;
  TMenu* Menu() const { return FMenu; }
  void SetMenu(TMenu* Value) { FMenu = Value; }
  TBitmap* SubMenu() const { return FSubMenu.get(); }
  void SetSubMenu(const TBitmap* Value);
  TBitmap* Check() const { return FCheck.get(); }
  void SetCheck(const TBitmap* Value);
  TBitmap* Radio() const { return FRadio.get(); }
  void SetRadio(const TBitmap* Value);

private:
  void Take(TBitmap* Target, const TBitmap* Value);
  TMenu* FMenu = nullptr;
  std::unique_ptr<TBitmap> FSubMenu, FCheck, FRadio;
};

namespace AdvMenu {
// The menu unit's button colours (a namesake of the toolbar unit's class).
class TButtonAppearance : public TPersistent {
  KESTRANE_CLASS(TButtonAppearance, TPersistent)
public:
  TButtonAppearance();
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

#define ADVMENU_PROP_CHANGED(Type, Name)  \
  Type Name() const { return F##Name; }   \
  void Set##Name(Type Value) {            \
    if (F##Name == Value) return;         \
    F##Name = Value;                      \
    Changed();                            \
  }
  ADVMENU_PROP_CHANGED(TColor, Color)
  ADVMENU_PROP_CHANGED(TColor, ColorTo)
  ADVMENU_PROP_CHANGED(TColor, DownColor)
  ADVMENU_PROP_CHANGED(TColor, DownColorTo)
  ADVMENU_PROP_CHANGED(TColor, HoverColor)
  ADVMENU_PROP_CHANGED(TColor, HoverColorTo)
  ADVMENU_PROP_CHANGED(AdvMenu::TGradientDirection, GradientDirection)
  ADVMENU_PROP_CHANGED(TColor, BorderColor)
#undef ADVMENU_PROP_CHANGED
  TColor DownBorderColor() const { return FDownBorderColor; }
  void SetDownBorderColor(TColor Value) { FDownBorderColor = Value; }
  TColor HoverBorderColor() const { return FHoverBorderColor; }
  void SetHoverBorderColor(TColor Value) { FHoverBorderColor = Value; }
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  // Copies the font in and reports, even an equal one.
  void SetCaptionFont(const TFont* Value);
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TColor FColor = clNone, FColorTo = clNone, FDownColor = 0xB59285, FDownColorTo = clNone;
  TColor FHoverColor = 0xD2BDB6, FHoverColorTo = clNone;
  AdvMenu::TGradientDirection FGradientDirection = AdvMenu::gdVertical;
  TColor FBorderColor = clNone, FDownBorderColor, FHoverBorderColor;
  std::unique_ptr<TFont> FCaptionFont;
  bool FUseSystemFont = true;
};
}  // namespace AdvMenu

class TCustomAdvMenuStyler : public TComponent {
  KESTRANE_CLASS(TCustomAdvMenuStyler, TComponent)
public:
  explicit TCustomAdvMenuStyler(TComponent* AOwner);
  ~TCustomAdvMenuStyler() override;
  // Copies the parts and fonts of another menu styler; anything else is ignored.
  void Assign(const TPersistent* Source) override;

  // The served menu (nullptr: none). The menus call it when they take the
  // styler, so a shared styler serves the menu that took it last.
  TMenu* Menu() const { return FMenu; }
  void SetMenu(TMenu* Value);

  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  TBackground* Background() const { return FBackground.get(); }
  void SetBackground(const TBackground* Value);
  TIconBar* IconBar() const { return FIconBar.get(); }
  void SetIconBar(const TIconBar* Value);
  TSelectedItem* SelectedItem() const { return FSelectedItem.get(); }
  void SetSelectedItem(const TSelectedItem* Value);
  TRootItem* RootItem() const { return FRootItem.get(); }
  void SetRootItem(const TRootItem* Value);
  TMenuGlyphs* Glyphs() const { return FGlyphs.get(); }
  void SetGlyphs(const TMenuGlyphs* Value);
  TSideBar* SideBar() const { return FSideBar.get(); }
  void SetSideBar(const TSideBar* Value);
  TSeparator* Separator() const { return FSeparator.get(); }
  void SetSeparator(const TSeparator* Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);
  TFont* NotesFont() const { return FNotesFont.get(); }
  void SetNotesFont(const TFont* Value);
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  TColor MenuBorderColor() const { return FMenuBorderColor; }
  void SetMenuBorderColor(TColor Value) { FMenuBorderColor = Value; }
  AdvMenu::TButtonAppearance* ButtonAppearance() const { return FButtonAppearance.get(); }
  void SetButtonAppearance(const AdvMenu::TButtonAppearance* Value) { FButtonAppearance->Assign(Value); }
  // A work bitmap for the menu painters.
  TBitmap* BackgroundBitmap() const { return FBackgroundBitmap.get(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void Refresh(bool Measure1, bool Measure2) const;

  std::unique_ptr<TSideBar> FSideBar;
  std::unique_ptr<TBackground> FBackground;
  std::unique_ptr<TIconBar> FIconBar;
  std::unique_ptr<TSelectedItem> FSelectedItem;
  std::unique_ptr<TRootItem> FRootItem;
  std::unique_ptr<TMenuGlyphs> FGlyphs;
  std::unique_ptr<TSeparator> FSeparator;
  std::unique_ptr<TFont> FFont;
  bool FUseSystemFont = true;
  TColor FMenuBorderColor = 0x7C7C94;
  TMenu* FMenu = nullptr;
  std::unique_ptr<TBitmap> FBackgroundBitmap;
  std::unique_ptr<TFont> FNotesFont;
  std::unique_ptr<AdvMenu::TButtonAppearance> FButtonAppearance;
  TAntiAlias FAntiAlias = aaNone;
};

class TAdvMenuStyler : public TCustomAdvMenuStyler {
  KESTRANE_CLASS(TAdvMenuStyler, TCustomAdvMenuStyler)
public:
  using TCustomAdvMenuStyler::TCustomAdvMenuStyler;
};

// ---- The Office menu styler ------------------------------------------------------
// The named colour schemes, in their stored order.
enum TOfficeStyle : Byte {
  osOffice2003Blue, osOffice2003Silver, osOffice2003Olive, osOfficeXP, osOffice2007Luna, osOffice2007Obsidian,
  osCustom, osOffice2007Silver, osVista, osWhidbey, osWindows7, osTerminal, osOffice2010Blue, osOffice2010Silver,
  osOffice2010Black, osWindows8, osOffice2013White, osOffice2013LightGray, osOffice2013Gray
};

// The colour scheme of the system's visual style: 1 "NormalColor",
// 2 "HomeStead", 3 "Metallic" (the whole name, case counts); 0 for any
// other, no active visual style or no visual-style library.
Integer CurrentXPColorScheme();

namespace AdvMenu {
// A window without size that hears of system theme changes for its styler.
class TNotifierWindow : public TWinControl {
  KESTRANE_CLASS(TNotifierWindow, TWinControl)
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};
}  // namespace AdvMenu

// A menu styler that fills its parts from a named colour scheme and may
// follow the system's colour scheme.
class TAdvMenuOfficeStyler : public TCustomAdvMenuStyler, public IKSStyle {
  KESTRANE_CLASS(TAdvMenuOfficeStyler, TCustomAdvMenuStyler)
public:
  // Starts with the osOffice2003Blue scheme.
  explicit TAdvMenuOfficeStyler(TComponent* AOwner);
  void Loaded() override;

  TOfficeStyle Style() const { return FStyle; }
  // Writes the scheme into the parts, even for the style already set;
  // osCustom only stores the style.
  void SetStyle(TOfficeStyle Value);
  // Follow the system's colour scheme at the next theme change or Loaded.
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  // With AutoThemeAdapt: the style of the system's colour scheme.
  void ThemeChanged(TObject* Sender);
  // IKSStyle: the matching scheme; tsCustom changes nothing.
  void SetComponentStyle(TKSStyle AStyle) override;
  AdvMenu::TNotifierWindow* NotifierWindow() const { return FNotifierWnd; }

private:
  AdvMenu::TNotifierWindow* FNotifierWnd = nullptr;
  TOfficeStyle FStyle = osOffice2003Blue;
  bool FAutoThemeAdapt = false;
};
