/*
 * Builds the starting fonts, copies looks from one appearance object to another, and lists each
 * class's properties for component streams. The Assign methods share one pattern: a dynamic_cast
 * picks out a matching source, most values are written straight into the fields, and in several
 * classes the last few go through setters, so that a listener hears of the copy once the earlier
 * values are in place. OnChange itself is not copied, so a target keeps its own listener.
 * Composite objects pass reports from owned parts upwards through handlers wired in their
 * constructors. The tables at the end tie property names to the same getters and setters.
 */
#include "ui/styles/AdvToolBarAppearance.h"

#include "ui/foundation/style/AdvStyleIF.h"

using namespace AdvToolBar;

// Writes only the face and the size into the caller's font object; whatever else that font carries
// is left as it was.
void SetToolBarDefaultFont(TFont* Font, bool Flag) {
  if (Flag) {
    Font->SetName(u"Segoe UI");
    Font->SetSize(9);
  } else {
    Font->SetName(u"Tahoma");
    Font->SetSize(8);
  }
}

namespace {
// The default toolbar font's face at 8 pt, as tabs and the pager caption start.
std::unique_ptr<TFont> SmallToolBarFont() {
  // The caller receives ownership; the appearance constructors move the font into their own
  // unique_ptr.
  auto f = std::make_unique<TFont>();
  SetToolBarDefaultFont(f.get(), IsVistaOrLater());
  // Must follow the call above, which sets a size of its own. On Vista or later the font goes from
  // Segoe UI 9 to Segoe UI 8; on older systems it is Tahoma 8 already and stays so.
  f->SetSize(8);
  return f;
}
// Keeps the size that belongs to the face: 9 for Segoe UI, 8 for Tahoma. Toolbar buttons and tab
// groups start with this one.
std::unique_ptr<TFont> DefaultToolBarFont() {
  auto f = std::make_unique<TFont>();
  SetToolBarDefaultFont(f.get(), IsVistaOrLater());
  return f;
}
}  // namespace

// ---- TButtonAppearance ------------------------------------------------------------
TButtonAppearance::TButtonAppearance() : FCaptionFont(DefaultToolBarFont()) {}

void TButtonAppearance::SetCaptionFont(const TFont* Value) {
  // The copy comes before the report, so a listener already reads the new font. The TFont object
  // stays the same one, and pointers taken from CaptionFont() remain valid.
  FCaptionFont->Assign(Value);
  Changed();
}

void TButtonAppearance::SetSystemFont(bool Value) {
  // The flag starts as true, so passing true to a new object ends here and leaves its font alone.
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // Switching on overwrites the face and size in the existing font; switching off changes only the
  // flag and keeps the font as it stands. Neither way calls Changed().
  if (Value) SetToolBarDefaultFont(FCaptionFont.get(), IsVistaOrLater());
}

void TButtonAppearance::Assign(const TPersistent* Source) {
  // A null source gives a null cast result and is ignored in the same way as one of another class.
  auto* s = dynamic_cast<const TButtonAppearance*>(Source);
  if (!s) return;  // a foreign source is ignored
  // The fields are written directly, not through setters, so the copy does not raise OnChange; a
  // caller that needs a repaint has to ask for it.
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorDown = s->FColorDown;
  FColorDownTo = s->FColorDownTo;
  FColorChecked = s->FColorChecked;
  FColorCheckedTo = s->FColorCheckedTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionTextColorHot = s->FCaptionTextColorHot;
  FCaptionTextColorDown = s->FCaptionTextColorDown;
  FCaptionTextColorChecked = s->FCaptionTextColorChecked;
  FGradientDirection = s->FGradientDirection;
  FBorderColor = s->FBorderColor;
  FBorderHotColor = s->FBorderHotColor;
  FBorderDownColor = s->FBorderDownColor;
  FBorderCheckedColor = s->FBorderCheckedColor;
}

// ---- Gradients --------------------------------------------------------------------
TGradientBackground::TGradientBackground() {
  // These setters report every write, but OnChange is still empty while the object is being built,
  // so nobody is called. The values equal the member initialisers in the class.
  SetColor(clWhite);
  SetColorTo(clBtnFace);
  SetDirection(gdHorizontal);
  SetSteps(64);
}

void TGradientBackground::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGradientBackground*>(Source);
  if (!s) return;
  // Direct writes keep the copy silent, although each setter of this class reports. Owners that
  // pass a gradient on through SetColor or SetBackGround rely on this method and therefore hear
  // nothing either.
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FDirection = s->FDirection;
  FSteps = s->FSteps;
}

void TVistaGradientBackground::Assign(const TPersistent* Source) {
  // The base copies the two colours, direction and steps from any gradient. A plain
  // TGradientBackground source then fails the cast below, and the target keeps its own mirror.
  TGradientBackground::Assign(Source);
  if (auto* s = dynamic_cast<const TVistaGradientBackground*>(Source)) FMirror->Assign(s->FMirror.get());
}

void TMirrorGradient::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TMirrorGradient*>(Source);
  if (!s) {
    // A source of another class is left to the base class here, where TGradientBackground simply
    // returns. Null takes this path as well, because the cast yields null for it.
    TPersistent::Assign(Source);
    return;
  }
  // Copied silently, so a listener on the mirror is not told, whereas the setters do report a
  // differing value.
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
}

void TContainerAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TContainerAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Both values go through reporting setters, so one call raises OnChange from zero to two times.
  // If only Line3D differs, SetLineColor returns early and a single report follows.
  SetLineColor(s->FLineColor);
  SetLine3D(s->FLine3D);
}

// ---- Tabs -------------------------------------------------------------------------
TCustomTabAppearance::TCustomTabAppearance()
    : FFont(SmallToolBarFont()), FBackGround(std::make_unique<TGradientBackground>()) {
  // The tab appearance owns the gradient, so the captured this outlives the handler's use.
  // Replacing this OnChange from outside would cut background changes off from the tab's listener.
  FBackGround->OnChange = [this](TObject*) { Changed(); };
}

void TCustomTabAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // Loads the full default size, not the 8 pt the constructor starts with. On Vista or later,
  // going from true to false and back to true therefore leaves Segoe UI at 9 pt.
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TCustomTabAppearance::ClearValues() {
  // Pointers to the 32 colour fields let one loop clear them while bypassing the setters. A new
  // colour field has to be added to this list by hand, as well as to Assign and to tabProps. After
  // clearing, SetTextColor(clNone) finds an equal value and reports nothing.
  for (TColor* c : {&FBorderColor, &FBorderColorHot, &FBorderColorSelected, &FBorderColorSelectedHot,
                    &FBorderColorDisabled, &FBorderColorDown, &FColor, &FColorTo, &FColorSelected,
                    &FColorSelectedTo, &FColorDisabled, &FColorDisabledTo, &FColorHot, &FColorHotTo,
                    &FColorMirror, &FColorMirrorTo, &FColorMirrorHot, &FColorMirrorHotTo, &FColorMirrorSelected,
                    &FColorMirrorSelectedTo, &FColorMirrorDisabled, &FColorMirrorDisabledTo, &FTextColor,
                    &FTextColorHot, &FTextColorSelected, &FTextColorDisabled, &FShadowColor, &FHighLightColor,
                    &FHighLightColorHot, &FHighLightColorSelected, &FHighLightColorSelectedHot,
                    &FHighLightColorDown})
    *c = clNone;
}

void TCustomTabAppearance::Assign(const TPersistent* Source) {
  // The cast is to the common base, so a TTabAppearance and a TCustomTabAppearance can be copied
  // into each other.
  auto* s = dynamic_cast<const TCustomTabAppearance*>(Source);
  if (!s) return;  // a foreign source is ignored
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
  FBorderColorSelectedHot = s->FBorderColorSelectedHot;
  FBorderColorDown = s->FBorderColorDown;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorHot = s->FColorHot;
  FColorHotTo = s->FColorHotTo;
  FColorSelectedTo = s->FColorSelectedTo;
  FBorderColorDisabled = s->FBorderColorDisabled;
  FBorderColorSelected = s->FBorderColorSelected;
  FColorDisabled = s->FColorDisabled;
  FColorDisabledTo = s->FColorDisabledTo;
  FColorSelected = s->FColorSelected;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FColorMirrorHot = s->FColorMirrorHot;
  FColorMirrorHotTo = s->FColorMirrorHotTo;
  FGradient = s->FGradient;
  FGradientMirror = s->FGradientMirror;
  FGradientHot = s->FGradientHot;
  FGradientMirrorHot = s->FGradientMirrorHot;
  FGradientSelected = s->FGradientSelected;
  FGradientMirrorSelected = s->FGradientMirrorSelected;
  FGradientDisabled = s->FGradientDisabled;
  FGradientMirrorDisabled = s->FGradientMirrorDisabled;
  FColorMirrorDisabledTo = s->FColorMirrorDisabledTo;
  FColorMirrorDisabled = s->FColorMirrorDisabled;
  FColorMirrorSelectedTo = s->FColorMirrorSelectedTo;
  FColorMirrorSelected = s->FColorMirrorSelected;
  FTextColorDisabled = s->FTextColorDisabled;
  FTextColorSelected = s->FTextColorSelected;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  FHighLightColorHot = s->FHighLightColorHot;
  FHighLightColorSelected = s->FHighLightColorSelected;
  FHighLightColorSelectedHot = s->FHighLightColorSelectedHot;
  FHighLightColorDown = s->FHighLightColorDown;
  // Copies into the existing font, so pointers from Font() stay valid.
  FFont->Assign(s->FFont.get());
  // Only this setter and the next can report, each when its colour differs. A source that differs
  // in FColor alone is copied without any OnChange. All values above are already stored when a
  // listener is called from here; the background gradient follows afterwards.
  SetTextColor(s->FTextColor);
  SetTextColorHot(s->FTextColorHot);
  // TGradientBackground::Assign writes its fields directly, so the handler wired in the
  // constructor does not fire.
  FBackGround->Assign(s->FBackGround.get());
}

// ---- Vista backgrounds ------------------------------------------------------------
void TVistaBackground::Assign(const TPersistent* Source) {
  // Serves TVistaPageBackground unchanged, since that class adds nothing; any descendant of
  // TVistaBackground is accepted as a source.
  auto* s = dynamic_cast<const TVistaBackground*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FShadowColor = s->FShadowColor;
  FHighLightColor = s->FHighLightColor;
  // The gradients come last and through their setters, so a listener finds the colours already
  // copied. At most two reports follow, and none when both gradients are equal.
  SetGradient(s->FGradient);
  SetGradientMirror(s->FGradientMirror);
}

TVistaTextBackground::TVistaTextBackground() : FFont(SmallToolBarFont()) {}

void TVistaTextBackground::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // As with tabs, this brings the default size back, 9 pt on Vista or later, where the constructor
  // starts at 8 pt.
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TVistaTextBackground::Assign(const TPersistent* Source) {
  // Handles the shared background part, including handing a foreign source to TPersistent. A plain
  // TVistaBackground source ends there, and the target keeps its own text colours and font.
  TVistaBackground::Assign(Source);
  if (auto* s = dynamic_cast<const TVistaTextBackground*>(Source)) {
    SetTextColor(s->FTextColor);
    SetTextColorExtended(s->FTextColorExtended);
    FFont->Assign(s->FFont.get());
  }
}

// ---- Captions, toolbars, groups ---------------------------------------------------
void TCaptionAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TCaptionAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FCaptionColor = s->FCaptionColor;
  FCaptionColorTo = s->FCaptionColorTo;
  FCaptionTextColor = s->FCaptionTextColor;
  FCaptionBorderColor = s->FCaptionBorderColor;
  FCaptionBorderColorHot = s->FCaptionBorderColorHot;
  FCaptionColorHot = s->FCaptionColorHot;
  // The last two values use setters, so a changed hot end colour or hot text colour reports after
  // the six direct writes. Differences in those six alone stay silent.
  SetCaptionColorHotTo(s->FCaptionColorHotTo);
  SetCaptionTextColorHot(s->FCaptionTextColorHot);
}

TToolBarAppearance::TToolBarAppearance()
    : FColor(std::make_unique<TGradientBackground>()), FColorHot(std::make_unique<TGradientBackground>()) {
  // The hot gradient would otherwise start from clWhite to clBtnFace like the normal one. No
  // listener is attached yet, so both writes go unheard.
  FColorHot->SetColor(clNone);
  FColorHot->SetColorTo(clNone);
}

void TToolBarAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TToolBarAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Both gradients copy silently and the borders are direct writes, so no part of this method
  // raises OnChange.
  FColor->Assign(s->FColor.get());
  FColorHot->Assign(s->FColorHot.get());
  FBorderColor = s->FBorderColor;
  FBorderColorHot = s->FBorderColorHot;
}

TGroupAppearance::TGroupAppearance()
    : FCaptionAppearance(std::make_unique<TCaptionAppearance>()),
      FPageAppearance(std::make_unique<TVistaPageBackground>()),
      FToolBarAppearance(std::make_unique<TToolBarAppearance>()),
      FTabAppearance(std::make_unique<TCustomTabAppearance>()),
      FFont(DefaultToolBarFont()) {
  // One handler serves all four parts and turns their reports into the group's own, with the group
  // as sender. It holds this, which is valid because the group owns the parts and they are
  // destroyed with it. The group's font is not wired to it.
  auto report = [this](TObject*) { Changed(); };
  FCaptionAppearance->OnChange = report;
  FPageAppearance->OnChange = report;
  FToolBarAppearance->OnChange = report;
  FTabAppearance->OnChange = report;
}

void TGroupAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // The group's font starts at the full default size, so switching back on restores the face and
  // size the constructor gave.
  if (Value) SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
}

void TGroupAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TGroupAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FBackground = s->FBackground;
  // The parts report through the group while the copy is still running: a caption report arrives
  // when FColor and the fields after it hold their old values. Caption, page and tab can each
  // report twice, the toolbar part not at all, and the two gradients below once each, so one
  // Assign raises OnChange at most eight times.
  FCaptionAppearance->Assign(s->FCaptionAppearance.get());
  FPageAppearance->Assign(s->FPageAppearance.get());
  FTabAppearance->Assign(s->FTabAppearance.get());
  FToolBarAppearance->Assign(s->FToolBarAppearance.get());
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FTextColor = s->FTextColor;
  FFont->Assign(s->FFont.get());
  // The group's own reports come last, after the parts, colours and font are in place.
  SetGradient(s->FGradient);
  SetGradientMirror(s->FGradientMirror);
}

void TQATAppearance::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TQATAppearance*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FBorderColor = s->FBorderColor;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FFullSizeBorderColor = s->FFullSizeBorderColor;
  FFullSizeColor = s->FFullSizeColor;
  // The one setter in this method, so there is at most one report, and only when this colour
  // differs. A source that differs in FColor alone is copied silently.
  SetFullSizeColorTo(s->FFullSizeColorTo);
}

void TAppColor::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TAppColor*>(Source);
  if (!s) return;  // a foreign source is ignored
  // Direct writes do not pass through the virtual Changed(), so a descendant that overrides it is
  // not called for a copy.
  FAppButtonColor = s->FAppButtonColor;
  FAppButtonHoverColor = s->FAppButtonHoverColor;
  FTextColor = s->FTextColor;
  FHoverColor = s->FHoverColor;
  FHoverTextColor = s->FHoverTextColor;
  FSelectedColor = s->FSelectedColor;
  FSelectedTextColor = s->FSelectedTextColor;
  FSelectedBorderColor = s->FSelectedBorderColor;
}

// ---- Published properties ----------------------------------------------------------------------
// A stored window carries its stylers' looks through these (component
// streams), besides the theme files.

namespace {

// The accessor name is also the stored property name: KS_COLOR(TAppColor, TextColor) gives the
// name "TextColor" with the getter TextColor and the setter SetTextColor. Renaming an accessor
// therefore changes the name used in streams.
#define KS_COLOR(Class, Name) .Color(u## #Name, &Class::Name, &Class::Set##Name)
#define KS_INT(Class, Name) .Int(u## #Name, &Class::Name, &Class::Set##Name)
#define KS_BOOL(Class, Name) .Bool(u## #Name, &Class::Name, &Class::Set##Name)
#define KS_GDIP(Class, Name) \
  .Enum(u## #Name, &Class::Name, &Class::Set##Name, {u"ggRadial", u"ggVertical", u"ggDiagonalForward", u"ggDiagonalBackward"})
// The names stand in the order of the toolbar unit's enum, gdHorizontal = 0 and gdVertical = 1.
// The menu unit's namesake has the other order and must not be used with this list.
#define KS_DIRECTION(Class, Name) .Enum(u## #Name, &Class::Name, &Class::Set##Name, {u"gdHorizontal", u"gdVertical"})
// The setters named here copy the given object into the owned one, so the part and any handler
// wired to it stay in place.
#define KS_OBJECT(Class, Name) .Object(u## #Name, &Class::Name, &Class::Set##Name)

using AdvToolBar::TButtonAppearance;

// GlyphPosition is spelled out because no macro carries its value names; they follow
// TGlyphPosition from gpLeft = 0 to gpBottom = 3.
const auto buttonAppearanceProps =
    TPublished<TButtonAppearance>()
    KS_COLOR(TButtonAppearance, Color) KS_COLOR(TButtonAppearance, ColorTo) KS_COLOR(TButtonAppearance, ColorChecked)
    KS_COLOR(TButtonAppearance, ColorCheckedTo) KS_COLOR(TButtonAppearance, ColorDown)
    KS_COLOR(TButtonAppearance, ColorDownTo) KS_COLOR(TButtonAppearance, ColorHot)
    KS_COLOR(TButtonAppearance, ColorHotTo) KS_COLOR(TButtonAppearance, CaptionTextColor)
    KS_COLOR(TButtonAppearance, CaptionTextColorHot) KS_COLOR(TButtonAppearance, CaptionTextColorDown)
    KS_COLOR(TButtonAppearance, CaptionTextColorChecked) KS_DIRECTION(TButtonAppearance, GradientDirection)
    KS_DIRECTION(TButtonAppearance, GradientDirectionHot) KS_DIRECTION(TButtonAppearance, GradientDirectionDown)
    KS_DIRECTION(TButtonAppearance, GradientDirectionChecked) KS_COLOR(TButtonAppearance, BorderColor)
    KS_COLOR(TButtonAppearance, BorderDownColor) KS_COLOR(TButtonAppearance, BorderHotColor)
    KS_COLOR(TButtonAppearance, BorderCheckedColor)
    .Enum(u"GlyphPosition", &TButtonAppearance::GlyphPosition, &TButtonAppearance::SetGlyphPosition,
          {u"gpLeft", u"gpTop", u"gpRight", u"gpBottom"})
    KS_BOOL(TButtonAppearance, SystemFont);

const auto gradientProps = TPublished<TGradientBackground>()
    KS_COLOR(TGradientBackground, Color) KS_COLOR(TGradientBackground, ColorTo)
    KS_DIRECTION(TGradientBackground, Direction) KS_INT(TGradientBackground, Steps);

const auto mirrorProps = TPublished<TMirrorGradient>()
    KS_COLOR(TMirrorGradient, Color) KS_COLOR(TMirrorGradient, ColorTo) KS_COLOR(TMirrorGradient, ColorMirror)
    KS_COLOR(TMirrorGradient, ColorMirrorTo);

// Lists only what the class adds; colours, direction and steps are listed for its base in
// gradientProps.
const auto vistaGradientProps = TPublished<TVistaGradientBackground>() KS_OBJECT(TVistaGradientBackground, Mirror);

const auto containerProps =
    TPublished<TContainerAppearance>() KS_COLOR(TContainerAppearance, LineColor) KS_BOOL(TContainerAppearance, Line3D);

// Covers the 32 colours and the eight gradients. BackGround is given with a getter only, because
// the public setter for it exists in TTabAppearance and not in this class; its values are reached
// through the returned object.
const auto tabProps =
    TPublished<TCustomTabAppearance>()
    KS_COLOR(TCustomTabAppearance, BorderColor) KS_COLOR(TCustomTabAppearance, BorderColorHot)
    KS_COLOR(TCustomTabAppearance, BorderColorSelected) KS_COLOR(TCustomTabAppearance, BorderColorSelectedHot)
    KS_COLOR(TCustomTabAppearance, BorderColorDisabled) KS_COLOR(TCustomTabAppearance, BorderColorDown)
    KS_COLOR(TCustomTabAppearance, Color) KS_COLOR(TCustomTabAppearance, ColorTo)
    KS_COLOR(TCustomTabAppearance, ColorSelected) KS_COLOR(TCustomTabAppearance, ColorSelectedTo)
    KS_COLOR(TCustomTabAppearance, ColorDisabled) KS_COLOR(TCustomTabAppearance, ColorDisabledTo)
    KS_COLOR(TCustomTabAppearance, ColorHot) KS_COLOR(TCustomTabAppearance, ColorHotTo)
    KS_COLOR(TCustomTabAppearance, ColorMirror) KS_COLOR(TCustomTabAppearance, ColorMirrorTo)
    KS_COLOR(TCustomTabAppearance, ColorMirrorHot) KS_COLOR(TCustomTabAppearance, ColorMirrorHotTo)
    KS_COLOR(TCustomTabAppearance, ColorMirrorSelected) KS_COLOR(TCustomTabAppearance, ColorMirrorSelectedTo)
    KS_COLOR(TCustomTabAppearance, ColorMirrorDisabled) KS_COLOR(TCustomTabAppearance, ColorMirrorDisabledTo)
    KS_GDIP(TCustomTabAppearance, Gradient) KS_GDIP(TCustomTabAppearance, GradientMirror)
    KS_GDIP(TCustomTabAppearance, GradientHot) KS_GDIP(TCustomTabAppearance, GradientMirrorHot)
    KS_GDIP(TCustomTabAppearance, GradientSelected) KS_GDIP(TCustomTabAppearance, GradientMirrorSelected)
    KS_GDIP(TCustomTabAppearance, GradientDisabled) KS_GDIP(TCustomTabAppearance, GradientMirrorDisabled)
    KS_COLOR(TCustomTabAppearance, TextColor) KS_COLOR(TCustomTabAppearance, TextColorHot)
    KS_COLOR(TCustomTabAppearance, TextColorSelected) KS_COLOR(TCustomTabAppearance, TextColorDisabled)
    KS_COLOR(TCustomTabAppearance, ShadowColor) KS_COLOR(TCustomTabAppearance, HighLightColor)
    KS_COLOR(TCustomTabAppearance, HighLightColorHot) KS_COLOR(TCustomTabAppearance, HighLightColorSelected)
    KS_COLOR(TCustomTabAppearance, HighLightColorSelectedHot) KS_COLOR(TCustomTabAppearance, HighLightColorDown)
    KS_BOOL(TCustomTabAppearance, SystemFont)
    .Object(u"BackGround", &TCustomTabAppearance::BackGround);

// TVistaPageBackground declares no properties of its own, so these ten are all it has.
const auto vistaProps = TPublished<TVistaBackground>()
    KS_COLOR(TVistaBackground, BorderColor) KS_COLOR(TVistaBackground, Color) KS_COLOR(TVistaBackground, ColorTo)
    KS_COLOR(TVistaBackground, ColorMirror) KS_COLOR(TVistaBackground, ColorMirrorTo)
    KS_GDIP(TVistaBackground, Gradient) KS_GDIP(TVistaBackground, GradientMirror) KS_INT(TVistaBackground, Steps)
    KS_COLOR(TVistaBackground, ShadowColor) KS_COLOR(TVistaBackground, HighLightColor);

// Adds the text part to the background properties listed for the base in vistaProps.
const auto vistaTextProps = TPublished<TVistaTextBackground>()
    KS_COLOR(TVistaTextBackground, TextColor) KS_COLOR(TVistaTextBackground, TextColorExtended)
    KS_BOOL(TVistaTextBackground, SystemFont);

const auto captionProps = TPublished<TCaptionAppearance>()
    KS_COLOR(TCaptionAppearance, CaptionColor) KS_COLOR(TCaptionAppearance, CaptionColorTo)
    KS_COLOR(TCaptionAppearance, CaptionTextColor) KS_COLOR(TCaptionAppearance, CaptionBorderColor)
    KS_COLOR(TCaptionAppearance, CaptionColorHot) KS_COLOR(TCaptionAppearance, CaptionColorHotTo)
    KS_COLOR(TCaptionAppearance, CaptionTextColorHot) KS_COLOR(TCaptionAppearance, CaptionBorderColorHot);

// Color and ColorHot are gradient objects in this class, not single colours, hence KS_OBJECT; only
// the two borders are plain colours.
const auto toolBarProps = TPublished<TToolBarAppearance>()
    KS_COLOR(TToolBarAppearance, BorderColor) KS_COLOR(TToolBarAppearance, BorderColorHot)
    KS_OBJECT(TToolBarAppearance, Color) KS_OBJECT(TToolBarAppearance, ColorHot);

// The last four entries are whole objects with tables of their own, so a group's look nests:
// group, then TabAppearance, then its BackGround.
const auto groupProps = TPublished<TGroupAppearance>()
    KS_COLOR(TGroupAppearance, Background) KS_COLOR(TGroupAppearance, BorderColor) KS_COLOR(TGroupAppearance, Color)
    KS_COLOR(TGroupAppearance, ColorTo) KS_COLOR(TGroupAppearance, ColorMirror)
    KS_COLOR(TGroupAppearance, ColorMirrorTo) KS_GDIP(TGroupAppearance, Gradient)
    KS_GDIP(TGroupAppearance, GradientMirror) KS_COLOR(TGroupAppearance, TextColor) KS_INT(TGroupAppearance, Steps)
    KS_BOOL(TGroupAppearance, SystemFont) KS_OBJECT(TGroupAppearance, CaptionAppearance)
    KS_OBJECT(TGroupAppearance, PageAppearance) KS_OBJECT(TGroupAppearance, TabAppearance)
    KS_OBJECT(TGroupAppearance, ToolBarAppearance);

const auto qatProps = TPublished<TQATAppearance>()
    KS_COLOR(TQATAppearance, BorderColor) KS_COLOR(TQATAppearance, Color) KS_COLOR(TQATAppearance, ColorTo)
    KS_COLOR(TQATAppearance, FullSizeBorderColor) KS_COLOR(TQATAppearance, FullSizeColor)
    KS_COLOR(TQATAppearance, FullSizeColorTo) KS_INT(TQATAppearance, Steps);

const auto appColorProps = TPublished<TAppColor>()
    KS_COLOR(TAppColor, AppButtonColor) KS_COLOR(TAppColor, AppButtonHoverColor) KS_COLOR(TAppColor, TextColor)
    KS_COLOR(TAppColor, HoverColor) KS_COLOR(TAppColor, HoverTextColor) KS_COLOR(TAppColor, HoverBorderColor)
    KS_COLOR(TAppColor, SelectedColor) KS_COLOR(TAppColor, SelectedTextColor)
    KS_COLOR(TAppColor, SelectedBorderColor);

#undef KS_COLOR
#undef KS_INT
#undef KS_BOOL
#undef KS_GDIP
#undef KS_DIRECTION
#undef KS_OBJECT

}  // namespace
