/*
 * Holds the look of buttons, gradients, tabs, captions, groups and the application button as plain
 * values with change reports. Macros generate each getter and setter over a field of the same name
 * with an F in front, and the macro chosen decides whether a write calls Changed(), which calls
 * OnChange if one is set. Compound looks own their parts through unique_ptr, hand out raw pointers
 * to them, and take new values by copying into the existing part. A change inside a part reaches
 * the outer listener only where the outer constructor wires the part's OnChange; tabs do so for
 * their background and groups for their four parts.
 */
#pragma once
// The appearance objects of the docking toolbars and the ribbon: small value
// objects that describe a gradient or a set of state colours and tell their
// owner (a styler, a toolbar button, a ribbon part) through OnChange. Most
// setters report only a real change; the exceptions are kept on purpose:
// some setters store silently, some report even an equal value.
#include <memory>

#include "classlib/Graphics.h"
#include "ui/controls/AdvGlowButton.h"

// The default toolbar font: "Segoe UI" 9 pt (Flag) or "Tahoma" 8 pt.
void SetToolBarDefaultFont(TFont* Font, bool Flag);

namespace AdvToolBar {
// The toolbar unit's own gradient direction (the menu unit has its namesake
// with the other order).
enum TGradientDirection : Byte { gdHorizontal, gdVertical };
}  // namespace AdvToolBar

// The order is matched by the name list for GlyphPosition in the published button properties, so a
// value added or moved here must be changed there too.
enum TGlyphPosition : Byte { gpLeft, gpTop, gpRight, gpBottom };

// Property helpers: "if changed" reports only a differing value, "always"
// reports every write, "store" reports nothing.
#define KS_PROP_CHANGED(Type, Name)     \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    if (F##Name == Value) return;       \
    F##Name = Value;                    \
    Changed();                          \
  }
// Leaves out the comparison, so writing the same colour twice gives two reports. A listener that
// writes back to the same property would call itself again without end.
#define KS_PROP_ALWAYS(Type, Name)      \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    F##Name = Value;                    \
    Changed();                          \
  }
// Needs only the field, not Changed(). A caller that wants the new value shown has to trigger the
// refresh itself.
#define KS_PROP_STORE(Type, Name)       \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) { F##Name = Value; }
// Belongs in the topmost class of a branch only. Repeating it in a descendant would add a second
// OnChange that hides the first, while inherited setters went on reporting to the first. It ends
// in public, so the members after it are public unless marked otherwise.
#define KS_CHANGE_EVENT                 \
public:                                 \
  TNotifyEvent OnChange;                \
                                        \
protected:                              \
  void Changed() {                      \
    if (OnChange) OnChange(this);       \
  }                                     \
                                        \
public:

namespace AdvToolBar {

// The colours of a toolbar button per state.
class TButtonAppearance : public TPersistent {
  // A toolbar button look stands alone: it has no owned parts besides its font, so its reports
  // come only from its own setters and SetCaptionFont.
  KESTRANE_CLASS(TButtonAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Only the font needs building here; the other values come from the member initialisers.
  TButtonAppearance();
  // Silent, and a source of another class or null leaves the object unchanged.
  void Assign(const TPersistent* Source) override;

  // Not all of these report: the hot, down and checked gradient directions, the down and hot
  // border colours and the glyph position are stored silently, while the checked border colour
  // does report.
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, ColorChecked)
  KS_PROP_CHANGED(TColor, ColorCheckedTo)
  KS_PROP_CHANGED(TColor, ColorDown)
  KS_PROP_CHANGED(TColor, ColorDownTo)
  KS_PROP_CHANGED(TColor, ColorHot)
  KS_PROP_CHANGED(TColor, ColorHotTo)
  KS_PROP_CHANGED(TColor, CaptionTextColor)
  KS_PROP_CHANGED(TColor, CaptionTextColorHot)
  KS_PROP_CHANGED(TColor, CaptionTextColorDown)
  KS_PROP_CHANGED(TColor, CaptionTextColorChecked)
  KS_PROP_CHANGED(TGradientDirection, GradientDirection)
  KS_PROP_STORE(TGradientDirection, GradientDirectionHot)
  KS_PROP_STORE(TGradientDirection, GradientDirectionDown)
  KS_PROP_STORE(TGradientDirection, GradientDirectionChecked)
  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_STORE(TColor, BorderDownColor)
  KS_PROP_STORE(TColor, BorderHotColor)
  KS_PROP_CHANGED(TColor, BorderCheckedColor)
  KS_PROP_STORE(TGlyphPosition, GlyphPosition)
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  // Copies the font and reports, even an equal one.
  void SetCaptionFont(const TFont* Value);
  bool SystemFont() const { return FSystemFont; }
  // Acts only when the flag changes. Turning it on replaces the caption font's face and size with
  // the platform default; turning it off keeps the current font.
  void SetSystemFont(bool Value);

private:
  // The initialisers write the fields directly, so a new object starts with its colours without
  // any report.
  TColor FColor = clNone, FColorTo = clNone, FColorChecked = 0xD8D5D4, FColorCheckedTo = clNone;
  TColor FColorDown = 0xB59285, FColorDownTo = clNone, FColorHot = 0xD2BDB6, FColorHotTo = clNone;
  TColor FCaptionTextColor = clBlack, FCaptionTextColorHot = clBlack, FCaptionTextColorDown = clBlack;
  TColor FCaptionTextColorChecked = clBlack;
  // All four directions start vertical, whereas TGradientBackground starts horizontal.
  TGradientDirection FGradientDirection = gdVertical, FGradientDirectionHot = gdVertical;
  TGradientDirection FGradientDirectionDown = gdVertical, FGradientDirectionChecked = gdVertical;
  TColor FBorderColor = clNone, FBorderDownColor = 0x6A240A, FBorderHotColor = 0x6A240A;
  TColor FBorderCheckedColor = 0x6A240A;
  TGlyphPosition FGlyphPosition = gpLeft;
  // Created once in the constructor and afterwards only written into, so CaptionFont() keeps
  // returning the same object.
  std::unique_ptr<TFont> FCaptionFont;
  // True matches the default font built by the constructor, so the flag and the font agree from
  // the start.
  bool FSystemFont = true;
};

}  // namespace AdvToolBar

// A two-colour gradient. Every write reports, even an equal value.
class TGradientBackground : public TPersistent {
  // Used on its own and as a part of tab and toolbar looks. An owner that wants to pass changes on
  // sets OnChange on the gradient; one that does not leaves it empty.
  KESTRANE_CLASS(TGradientBackground, TPersistent)
  KS_CHANGE_EVENT
public:
  // Runs through the setters before a listener can be attached, so it reports nothing.
  TGradientBackground();
  // Unlike the setters, copying a whole gradient is silent, even when values differ.
  void Assign(const TPersistent* Source) override;
  KS_PROP_ALWAYS(TColor, Color)
  KS_PROP_ALWAYS(TColor, ColorTo)
  KS_PROP_ALWAYS(AdvToolBar::TGradientDirection, Direction)
  KS_PROP_ALWAYS(Integer, Steps)

private:
  // The same starting values are written again by the constructor, so a changed default has to be
  // changed in both places.
  TColor FColor = clWhite, FColorTo = clBtnFace;
  AdvToolBar::TGradientDirection FDirection = AdvToolBar::gdHorizontal;
  Integer FSteps = 64;
};

// The colours of a gradient with a mirrored lower half.
class TMirrorGradient : public TPersistent {
  // Reports only differing values, unlike TGradientBackground, whose setters report each write.
  KESTRANE_CLASS(TMirrorGradient, TPersistent)
  KS_CHANGE_EVENT
public:
  // Copies silently; a source of another class goes to TPersistent::Assign.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, ColorMirror)
  KS_PROP_CHANGED(TColor, ColorMirrorTo)

private:
  // Each half has its own pair of colours: FColor to FColorTo, and FColorMirror to FColorMirrorTo.
  TColor FColor = clWhite, FColorTo = clBtnFace, FColorMirror = 0xEDD9C8, FColorMirrorTo = 0xFFF4E3;
};

// A gradient with a mirror; changes inside the mirror are not reported.
class TVistaGradientBackground : public TGradientBackground {
  // Inherits OnChange and Changed() from the gradient, so the event macro is not repeated here.
  KESTRANE_CLASS(TVistaGradientBackground, TGradientBackground)
public:
  // The mirror's OnChange is left empty. Mirror()->SetColor(x) therefore reaches only a listener
  // set on the mirror itself, while SetColor(x) on this object reaches its own listener.
  TVistaGradientBackground() : FMirror(std::make_unique<TMirrorGradient>()) {}
  // Accepts a plain gradient as well, in which case the mirror keeps its colours.
  void Assign(const TPersistent* Source) override;
  TMirrorGradient* Mirror() const { return FMirror.get(); }
  // Copies the values into the owned mirror and reports nothing; the caller keeps ownership of
  // Value.
  void SetMirror(const TMirrorGradient* Value) { FMirror->Assign(Value); }

private:
  std::unique_ptr<TMirrorGradient> FMirror;
};

// The separator line of a toolbar container.
class TContainerAppearance : public TPersistent {
  KESTRANE_CLASS(TContainerAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Goes through the setters, so it reports once for each of the two values that differs.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, LineColor)
  KS_PROP_CHANGED(bool, Line3D)

private:
  TColor FLineColor = clBtnShadow;
  bool FLine3D = true;
};

// The colours of ribbon tabs per state.
class TCustomTabAppearance : public TPersistent {
  // One object holds all tab states side by side: normal, hot, selected, disabled and, for border
  // and highlight, down. The setter kinds are mixed: BorderColorHot, the shadow colour and the
  // highlight colours are stored silently, the other colours and the gradients report a change.
  KESTRANE_CLASS(TCustomTabAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Starts with the default face at 8 pt and wires the background gradient, so that
  // BackGround()->SetColor(x) raises this object's OnChange even if x is the colour already set.
  TCustomTabAppearance();
  // Reports at most twice, for the text colour and the hot text colour; other differences are
  // copied silently.
  void Assign(const TPersistent* Source) override;
  // Every colour to clNone, silently; gradients, background and font stay.
  void ClearValues();

  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_STORE(TColor, BorderColorHot)
  KS_PROP_CHANGED(TColor, BorderColorSelected)
  KS_PROP_CHANGED(TColor, BorderColorSelectedHot)
  KS_PROP_CHANGED(TColor, BorderColorDisabled)
  KS_PROP_CHANGED(TColor, BorderColorDown)
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, ColorSelected)
  KS_PROP_CHANGED(TColor, ColorSelectedTo)
  KS_PROP_CHANGED(TColor, ColorDisabled)
  KS_PROP_CHANGED(TColor, ColorDisabledTo)
  KS_PROP_CHANGED(TColor, ColorHot)
  KS_PROP_CHANGED(TColor, ColorHotTo)
  KS_PROP_CHANGED(TColor, ColorMirror)
  KS_PROP_CHANGED(TColor, ColorMirrorTo)
  KS_PROP_CHANGED(TColor, ColorMirrorHot)
  KS_PROP_CHANGED(TColor, ColorMirrorHotTo)
  KS_PROP_CHANGED(TColor, ColorMirrorSelected)
  KS_PROP_CHANGED(TColor, ColorMirrorSelectedTo)
  KS_PROP_CHANGED(TColor, ColorMirrorDisabled)
  KS_PROP_CHANGED(TColor, ColorMirrorDisabledTo)
  KS_PROP_CHANGED(TGDIPGradient, Gradient)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirror)
  KS_PROP_CHANGED(TGDIPGradient, GradientHot)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirrorHot)
  KS_PROP_CHANGED(TGDIPGradient, GradientSelected)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirrorSelected)
  KS_PROP_CHANGED(TGDIPGradient, GradientDisabled)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirrorDisabled)
  KS_PROP_CHANGED(TColor, TextColor)
  KS_PROP_CHANGED(TColor, TextColorHot)
  KS_PROP_CHANGED(TColor, TextColorSelected)
  KS_PROP_CHANGED(TColor, TextColorDisabled)
  KS_PROP_STORE(TColor, ShadowColor)
  KS_PROP_STORE(TColor, HighLightColor)
  KS_PROP_STORE(TColor, HighLightColorHot)
  KS_PROP_STORE(TColor, HighLightColorSelected)
  KS_PROP_STORE(TColor, HighLightColorSelectedHot)
  KS_PROP_STORE(TColor, HighLightColorDown)
  TFont* Font() const { return FFont.get(); }
  // Copies into the owned font without calling Changed() and leaves the SystemFont flag as it is.
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool SystemFont() const { return FSystemFont; }
  // Turning the flag on after it was off sets the platform default at its full size, 9 pt on Vista
  // or later, not the 8 pt a new object has.
  void SetSystemFont(bool Value);
  // Its changes are reported as this object's, also equal writes.
  TGradientBackground* BackGround() const { return FBackGround.get(); }

protected:
  // Protected, so that each descendant decides whether to offer a public setter. It is silent
  // because the gradient's Assign writes its fields directly and never reaches the wired handler.
  void SetBackGroundCopy(const TGradientBackground* Value) { FBackGround->Assign(Value); }

private:
  // A new object has a visible look of its own; only ClearValues turns every colour into clNone.
  TColor FBorderColor = clBtnFace, FBorderColorHot = clBlue, FBorderColorSelected = clBtnFace;
  TColor FBorderColorSelectedHot = clNone, FBorderColorDisabled = clNone, FBorderColorDown = clNone;
  TColor FColor = clBtnFace, FColorTo = clWhite, FColorSelected = clWhite, FColorSelectedTo = clBtnFace;
  TColor FColorDisabled = clNone, FColorDisabledTo = clNone, FColorHot = clYellow, FColorHotTo = clNone;
  TColor FColorMirror = clWhite, FColorMirrorTo = clWhite, FColorMirrorHot = clNone, FColorMirrorHotTo = clNone;
  TColor FColorMirrorSelected = clWhite, FColorMirrorSelectedTo = clWhite;
  TColor FColorMirrorDisabled = clNone, FColorMirrorDisabledTo = clNone;
  // All eight gradients start vertical and are not touched by ClearValues.
  TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical, FGradientHot = ggVertical;
  TGDIPGradient FGradientMirrorHot = ggVertical, FGradientSelected = ggVertical;
  TGDIPGradient FGradientMirrorSelected = ggVertical, FGradientDisabled = ggVertical;
  TGDIPGradient FGradientMirrorDisabled = ggVertical;
  TColor FTextColor = clBlue, FTextColorHot = clBlue, FTextColorSelected = clBlue, FTextColorDisabled = clWhite;
  TColor FShadowColor = 0xE8C7AE, FHighLightColor = 0xFFFABF, FHighLightColorHot = 0xFDF4ED;
  TColor FHighLightColorSelected = 0x63CCF8, FHighLightColorSelectedHot = 0xBDFFFF;
  TColor FHighLightColorDown = 0xFFFBD0;
  std::unique_ptr<TFont> FFont;
  bool FSystemFont = true;
  // Its OnChange is taken by the constructor and holds a pointer back to this object, so the
  // gradient has to stay owned here and its handler must not be replaced.
  std::unique_ptr<TGradientBackground> FBackGround;
};

// Adds a public way to replace the background gradient to the tab look, and inherits everything
// else, including copying from any TCustomTabAppearance.
class TTabAppearance : public TCustomTabAppearance {
  KESTRANE_CLASS(TTabAppearance, TCustomTabAppearance)
public:
  // Copies the gradient; the copy reports nothing.
  void SetBackGround(const TGradientBackground* Value) { SetBackGroundCopy(Value); }
};

// A ribbon background with a mirrored lower half.
class TVistaBackground : public TPersistent {
  // Base of both the pager caption and the page background, which share its event, setters and
  // Assign.
  KESTRANE_CLASS(TVistaBackground, TPersistent)
  KS_CHANGE_EVENT
public:
  // Colours and steps are copied silently first; then the two gradients go through their setters
  // and report if they differ.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, ColorMirror)
  KS_PROP_CHANGED(TColor, ColorMirrorTo)
  KS_PROP_CHANGED(TGDIPGradient, Gradient)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirror)
  KS_PROP_CHANGED(Integer, Steps)
  KS_PROP_STORE(TColor, ShadowColor)
  KS_PROP_STORE(TColor, HighLightColor)

private:
  // The main half starts as flat white, while the mirrored half runs from clSilver to clWhite.
  TColor FBorderColor = clGray, FColor = clWhite, FColorTo = clWhite, FColorMirror = clSilver;
  TColor FColorMirrorTo = clWhite;
  TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical;
  Integer FSteps = 64;
  TColor FShadowColor = 0xC4AA96, FHighLightColor = 0xFDF9CE;
};

// The pager caption: a background with text colours and a font.
class TVistaTextBackground : public TVistaBackground {
  // Text changes are reported through the event inherited from the background, so one listener
  // hears of both.
  KESTRANE_CLASS(TVistaTextBackground, TVistaBackground)
public:
  // The font starts at 8 pt, with Segoe UI on Vista or later and Tahoma before.
  TVistaTextBackground();
  // From a plain background only the background part is taken; text colours and font need a source
  // of this class.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, TextColor)
  KS_PROP_CHANGED(TColor, TextColorExtended)
  TFont* Font() const { return FFont.get(); }
  // Copies silently; an owner that must redraw after a font change has to be told separately.
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool SystemFont() const { return FSystemFont; }
  void SetSystemFont(bool Value);

private:
  TColor FTextColor = clBlue, FTextColorExtended = clGray;
  std::unique_ptr<TFont> FFont;
  // Starts as true, so SetSystemFont(true) on a new object returns at once and the font stays at 8
  // pt.
  bool FSystemFont = true;
};

// A page background; its shadow and highlight colours are stored silently.
class TVistaPageBackground : public TVistaBackground {
  // Adds no state; the separate type keeps a caption background from being passed to
  // TGroupAppearance::SetPageAppearance.
  KESTRANE_CLASS(TVistaPageBackground, TVistaBackground)
};

// Caption bar colours, normal and hot.
class TCaptionAppearance : public TPersistent {
  KESTRANE_CLASS(TCaptionAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Copies six colours silently and then the hot end colour and the hot text colour through
  // setters, which gives at most two reports.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, CaptionColor)
  KS_PROP_CHANGED(TColor, CaptionColorTo)
  KS_PROP_CHANGED(TColor, CaptionTextColor)
  KS_PROP_CHANGED(TColor, CaptionBorderColor)
  KS_PROP_CHANGED(TColor, CaptionColorHot)
  KS_PROP_CHANGED(TColor, CaptionColorHotTo)
  KS_PROP_CHANGED(TColor, CaptionTextColorHot)
  KS_PROP_CHANGED(TColor, CaptionBorderColorHot)

private:
  // The hot background and border colours start as clNone, while the hot text colour starts as
  // white like the normal one.
  TColor FCaptionColor = clGray, FCaptionColorTo = clNone, FCaptionTextColor = clWhite;
  TColor FCaptionBorderColor = clNone, FCaptionColorHot = clNone, FCaptionColorHotTo = clNone;
  TColor FCaptionTextColorHot = clWhite, FCaptionBorderColorHot = clNone;
};

// The colours of a toolbar inside a tab group; changes inside its two
// gradients are not reported.
class TToolBarAppearance : public TPersistent {
  KESTRANE_CLASS(TToolBarAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Sets both hot gradient colours to clNone, so a new toolbar look has a normal gradient but no
  // hot one.
  TToolBarAppearance();
  // Raises no OnChange, whatever differs.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_CHANGED(TColor, BorderColorHot)
  TGradientBackground* Color() const { return FColor.get(); }
  // Takes a whole gradient, not a single colour as the other classes' SetColor does. It copies the
  // values silently, and Color() keeps returning the same object.
  void SetColor(const TGradientBackground* Value) { FColor->Assign(Value); }
  TGradientBackground* ColorHot() const { return FColorHot.get(); }
  void SetColorHot(const TGradientBackground* Value) { FColorHot->Assign(Value); }

private:
  TColor FBorderColor = clNone, FBorderColorHot = clNone;
  // Neither gradient's OnChange is set by this class, so Color()->SetColor(x) is heard only by a
  // listener attached to that gradient.
  std::unique_ptr<TGradientBackground> FColor, FColorHot;
};

// A ribbon tab group: its own colours and the caption, page, toolbar and tab
// appearances inside it, whose changes it reports as its own.
class TGroupAppearance : public TPersistent {
  // The outermost look of the header, and the object each TTabGroupItem owns.
  KESTRANE_CLASS(TGroupAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Creates the four parts and the font, then routes the parts' OnChange to this object's.
  TGroupAppearance();
  // Can raise OnChange several times, at most eight, because the parts report through the group
  // while they are being copied. A listener should expect some fields to hold old values until the
  // last report.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, Background)
  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, ColorMirror)
  KS_PROP_CHANGED(TColor, ColorMirrorTo)
  KS_PROP_CHANGED(TGDIPGradient, Gradient)
  KS_PROP_CHANGED(TGDIPGradient, GradientMirror)
  KS_PROP_CHANGED(TColor, TextColor)
  KS_PROP_STORE(Integer, Steps)
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  bool SystemFont() const { return FSystemFont; }
  void SetSystemFont(bool Value);
  TCaptionAppearance* CaptionAppearance() const { return FCaptionAppearance.get(); }
  // The copy may raise the group's OnChange up to twice, through the two setters in
  // TCaptionAppearance::Assign.
  void SetCaptionAppearance(const TCaptionAppearance* Value) { FCaptionAppearance->Assign(Value); }
  TVistaPageBackground* PageAppearance() const { return FPageAppearance.get(); }
  void SetPageAppearance(const TVistaPageBackground* Value) { FPageAppearance->Assign(Value); }
  // A write deep inside climbs the whole chain: TabAppearance()->BackGround()->SetColor(x) makes
  // the gradient report to the tab look, which reports to the group, which calls the group's
  // OnChange.
  TCustomTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
  void SetTabAppearance(const TCustomTabAppearance* Value) { FTabAppearance->Assign(Value); }
  TToolBarAppearance* ToolBarAppearance() const { return FToolBarAppearance.get(); }
  // Silent, because TToolBarAppearance::Assign uses no setter. A border colour set through
  // ToolBarAppearance() does reach the group's listener.
  void SetToolBarAppearance(const TToolBarAppearance* Value) { FToolBarAppearance->Assign(Value); }

private:
  TColor FBackground = clInfoBk, FBorderColor = 0xA3B8AC, FColor = clWhite, FColorTo = clWhite;
  TColor FColorMirror = clSilver, FColorMirrorTo = clWhite;
  TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical;
  TColor FTextColor = clBlue;
  Integer FSteps = 64;
  // These four parts hold handlers that point back to the group, so they must not be moved to
  // another owner.
  std::unique_ptr<TCaptionAppearance> FCaptionAppearance;
  std::unique_ptr<TVistaPageBackground> FPageAppearance;
  std::unique_ptr<TToolBarAppearance> FToolBarAppearance;
  std::unique_ptr<TCustomTabAppearance> FTabAppearance;
  // Changes made through Font() do not reach OnChange, since nothing here listens to the font.
  std::unique_ptr<TFont> FFont;
  bool FSystemFont = true;
};

// The quick access toolbar, in its place and shown full size.
class TQATAppearance : public TPersistent {
  KESTRANE_CLASS(TQATAppearance, TPersistent)
  KS_CHANGE_EVENT
public:
  // Only a differing FullSizeColorTo raises OnChange, once; the other copied colours are written
  // silently.
  void Assign(const TPersistent* Source) override;
  KS_PROP_CHANGED(TColor, BorderColor)
  KS_PROP_CHANGED(TColor, Color)
  KS_PROP_CHANGED(TColor, ColorTo)
  KS_PROP_CHANGED(TColor, FullSizeBorderColor)
  KS_PROP_CHANGED(TColor, FullSizeColor)
  KS_PROP_CHANGED(TColor, FullSizeColorTo)
  KS_PROP_CHANGED(Integer, Steps)

private:
  TColor FBorderColor = clGray, FColor = clWhite, FColorTo = clSilver, FFullSizeBorderColor = 0xC59F81;
  // Both ends are equal, so the full size background starts as one flat colour, while the in-place
  // one runs from white to silver.
  TColor FFullSizeColor = 0xE3B28D, FFullSizeColorTo = 0xE3B28D;
  Integer FSteps = 64;
};

// The colours of the application button and its menu.
class TAppColor : public TPersistent {
  // Declares its event by hand instead of through the macro, because Changed() is virtual here and
  // the macro's is not.
  KESTRANE_CLASS(TAppColor, TPersistent)
public:
  // Bypasses Changed(), so neither OnChange nor a descendant's override runs; a source of another
  // class is ignored.
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;
  KS_PROP_CHANGED(TColor, AppButtonColor)
  KS_PROP_CHANGED(TColor, AppButtonHoverColor)
  KS_PROP_CHANGED(TColor, TextColor)
  KS_PROP_CHANGED(TColor, HoverColor)
  KS_PROP_CHANGED(TColor, HoverTextColor)
  KS_PROP_CHANGED(TColor, HoverBorderColor)
  KS_PROP_CHANGED(TColor, SelectedColor)
  KS_PROP_CHANGED(TColor, SelectedTextColor)
  KS_PROP_CHANGED(TColor, SelectedBorderColor)

protected:
  // The setters end here after storing a differing value, so a descendant can react to each change
  // by overriding it. An override that does not call this version stops OnChange from being
  // raised.
  virtual void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  TColor FAppButtonColor = 0xC67200, FAppButtonHoverColor = 0xFFAC3C, FTextColor = clWhite;
  TColor FHoverColor = 0xF7E6CD, FHoverTextColor = clBlack, FHoverBorderColor = 0xE7BE7A;
  // The selected fill and its border start with the same colour, which is also the hover border's,
  // so a selected item shows no separate frame until one of them is changed.
  TColor FSelectedColor = 0xE7BE7A, FSelectedTextColor = clBlack, FSelectedBorderColor = 0xE7BE7A;
};

#undef KS_PROP_CHANGED
#undef KS_PROP_ALWAYS
#undef KS_PROP_STORE
#undef KS_CHANGE_EVENT
