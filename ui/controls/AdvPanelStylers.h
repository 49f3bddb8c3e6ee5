/*
 * Declares the two halves of a shared panel look: a settings object that holds the values, and a
 * component that owns one such object. Values enter the settings through setters of three kinds,
 * which differ in whether Changed runs after the store, so the choice of macro decides which
 * writes a listener hears about. A caller that changes several values can bracket them with
 * BeginUpdate and EndUpdate, which share one counter. The component can be given its look by its
 * own style enumeration, by the library-wide style or by colour tones, and ApplyToPanels carries
 * the result to the panels.
 */
#pragma once
// Presets for panels: a bundle of everything a panel's look and behaviour
// can be preset with, and the styler component that fills it from a named
// style, the library-wide style or colour tones and pushes it into every
// panel of its owner that names it.
#include "ui/controls/APXPVS.h"
#include "ui/controls/AdvPanel.h"

// Font, caption and status bar are owned parts, handed out by plain pointer for editing in place.
// A caller must not delete them or keep them longer than this object.
class TAdvPanelSettings : public TPersistent {
  KESTRANE_CLASS(TAdvPanelSettings, TPersistent)
public:
  TAdvPanelSettings();
  ~TAdvPanelSettings() override;
  // Copies every setting of another settings object (no notice of its own).
  void Assign(const TPersistent* Source) override;
  // A counter rather than a flag, so brackets can nest. Two calls need two EndUpdate calls before
  // the count is back at zero.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

// Writers that store and notify, also when the value is unchanged.
#define KS_SET_NOTIFY(Type, Name)                  \
  Type Name() const { return F##Name; }            \
  void Set##Name(Type Value) {                     \
    F##Name = Value;                               \
    Changed();                                     \
  }
// Writers that notify only a different value.
#define KS_SET_CHANGED(Type, Name)                 \
  Type Name() const { return F##Name; }            \
  void Set##Name(Type Value) {                     \
    if (F##Name == Value) return;                  \
    F##Name = Value;                               \
    Changed();                                     \
  }
// Writers that only store.
#define KS_SET_STORE(Type, Name)                   \
  Type Name() const { return F##Name; }            \
  void Set##Name(Type Value) { F##Name = Value; }
  // A listener that writes one of these values back into the same object reaches Changed again,
  // since no equality test stops it. Compare first when writing from inside a handler.
  KS_SET_NOTIFY(bool, AnchorHint)
  KS_SET_NOTIFY(bool, AutoHideChildren)
  KS_SET_NOTIFY(TBevelCut, BevelInner)
  KS_SET_NOTIFY(TBevelCut, BevelOuter)
  KS_SET_NOTIFY(Integer, BevelWidth)
  KS_SET_NOTIFY(TColor, BorderColor)
  KS_SET_NOTIFY(bool, BorderShadow)
  KS_SET_NOTIFY(TBorderStyle, BorderStyle)
  KS_SET_NOTIFY(Integer, BorderWidth)
  KS_SET_NOTIFY(bool, CanMove)
  KS_SET_NOTIFY(bool, CanSize)
  KS_SET_NOTIFY(bool, Collaps)
  KS_SET_NOTIFY(TColor, CollapsColor)
  KS_SET_NOTIFY(Integer, CollapsDelay)
  KS_SET_NOTIFY(Integer, CollapsSteps)
  KS_SET_NOTIFY(TCursor, Cursor)
  KS_SET_NOTIFY(bool, Hover)
  KS_SET_NOTIFY(TColor, HoverColor)
  KS_SET_NOTIFY(TColor, HoverFontColor)
  KS_SET_NOTIFY(Integer, Indent)
  KS_SET_NOTIFY(String, Text)
  KS_SET_NOTIFY(TTextVAlignment, TextVAlign)
  KS_SET_NOTIFY(Integer, TopIndent)
  KS_SET_NOTIFY(TColor, URLColor)
  KS_SET_CHANGED(TColor, Color)
  KS_SET_CHANGED(TColor, ColorTo)
  KS_SET_CHANGED(TColor, ColorMirror)
  KS_SET_CHANGED(TColor, ColorMirrorTo)
  KS_SET_STORE(bool, FixedTop)
  KS_SET_STORE(bool, FixedLeft)
  KS_SET_STORE(bool, FixedHeight)
  KS_SET_STORE(bool, FixedWidth)
  KS_SET_STORE(Integer, Height)
  KS_SET_STORE(String, Hint)
  KS_SET_STORE(TPanelPosition*, Position)
  KS_SET_STORE(TColor, ShadowColor)
  KS_SET_STORE(Integer, ShadowOffset)
  KS_SET_STORE(bool, ShowHint)
  KS_SET_STORE(bool, ShowMoveCursor)
  KS_SET_STORE(Integer, Width)
#undef KS_SET_NOTIFY
#undef KS_SET_CHANGED
#undef KS_SET_STORE
  TFont* Font() const { return FFont.get(); }
  // Takes a const source, so the caller keeps its font. Editing the object returned by Font() does
  // not pass through this setter.
  void SetFont(const TFont* Value);
  TPanelCaption* Caption() const { return FCaption.get(); }
  void SetCaption(const TPanelCaption* Value);
  TPanelStatusBar* StatusBar() const { return FStatusBar.get(); }
  void SetStatusBar(const TPanelStatusBar* Value);

  // Holds a single handler; assigning a second one replaces the first.
  TNotifyEvent OnChange;

protected:
  // Called by the notifying setters after the field is written, so code reached from here already
  // reads the new value.
  void Changed();

private:
  // AutoHideChildren is the one flag that starts switched on.
  bool FFixedHeight = false, FCanMove = false, FFixedWidth = false, FHover = false, FAutoHideChildren = true;
  bool FAnchorHint = false, FFixedLeft = false, FCanSize = false, FShowHint = false, FFixedTop = false;
  bool FCollaps = false, FShowMoveCursor = false;
  // Height starts at 120 while Width, further down, starts at 0.
  Integer FCollapsDelay = 0, FBevelWidth = 1, FCollapsSteps = 0, FHeight = 120, FShadowOffset = 0;
  String FText, FHint;
  TBevelCut FBevelOuter = bvNone, FBevelInner = bvNone;
  TColor FHoverColor = clNone, FCollapsColor = clBtnFace, FBorderColor = clBlack, FHoverFontColor = clNone;
  // TColor keeps red in the lowest byte, so the URL colour 0xFF0000 is pure blue, not red.
  TColor FShadowColor = clBlack, FColor = clBtnFace, FColorTo = clNone, FColorMirror = clNone,
         FColorMirrorTo = clNone, FURLColor = TColor(0xFF0000);
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPanelCaption> FCaption;
  // Not owned, unlike the font, caption and status bar: the setter stores the bare pointer, so the
  // object behind it must outlive its use here.
  TPanelPosition* FPosition = nullptr;
  TTextVAlignment FTextVAlign = tvaTop;
  TBorderStyle FBorderStyle = bsSingle;
  TCursor FCursor = crDefault;
  bool FBorderShadow = false;
  Integer FIndent = 0, FTopIndent = 0;
  Integer FWidth = 0, FUpdateCount = 0, FBorderWidth = 0;
  std::unique_ptr<TPanelStatusBar> FStatusBar;
};

// The numbers follow the order of the names, from psXP = 0 through psCustom = 12 to
// psOffice2013Gray = 23. A name added in the middle would shift all later ones and change the
// meaning of any stored number, so add new ones at the end.
enum TAdvPanelStyle : Byte {
  psXP, psFlat, psVUZ, psClassic, psOffice2003Blue, psOffice2003Olive, psOffice2003Silver, psOffice2003Classic,
  psOffice2007Luna, psOffice2007Obsidian, psWhidbey, psWindowsXP, psCustom, psOffice2007Silver, psWindowsVista,
  psWindows7, psTerminal, psOffice2010Blue, psOffice2010Silver, psOffice2010Black, psWindows8,
  psOffice2013White, psOffice2013LightGray, psOffice2013Gray
};

class TAdvPanelStyler : public TComponent, public IKSStyle, public IKSTones {
  KESTRANE_CLASS(TAdvPanelStyler, TComponent)
public:
  explicit TAdvPanelStyler(TComponent* AOwner);
  ~TAdvPanelStyler() override;
  void AfterConstruction() override;
  // Copies another styler's settings, then lays its style's preset over them.
  void Assign(const TPersistent* Source) override;
  // TKSStyle is a separate enumeration from TAdvPanelStyle, so a value has to be translated by
  // name and not by number.
  void SetComponentStyle(TKSStyle AStyle) override;
  void SetColorTones(TColorTones ATones) override;

  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  // Stores the flag and does nothing else; switching it on does not by itself alter the settings.
  void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  TAdvPanelSettings* Settings() const { return FSettings.get(); }
  // Copies into the owned object instead of replacing it, so a pointer obtained from Settings()
  // stays valid.
  void SetSettings(const TAdvPanelSettings* Value) { FSettings->Assign(Value); }
  const String& Comments() const { return FComments; }
  void SetComments(const String& Value) { FComments = Value; }
  TAdvPanelStyle Style() const { return FStyle; }
  void SetStyle(TAdvPanelStyle Value);
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }

  // Pushes the settings into every panel of the owner that names this styler.
  void ApplyToPanels(TObject* Sender = nullptr);
  // The defaulted Sender lets the method serve both as an event handler and as a plain call.
  void ThemeChanged(TObject* Sender = nullptr);

protected:
  void Loaded() override;

private:
  std::unique_ptr<TAdvPanelSettings> FSettings;
  String FComments;
  Integer FTag = 0;
  // A bare pointer: unlike FSettings, it is not released by the destruction of the member.
  apxpvs::TThemeNotifierWindow* FNotifierWnd = nullptr;
  TAdvPanelStyle FStyle = psXP;
  bool FAutoThemeAdapt = false;
};
