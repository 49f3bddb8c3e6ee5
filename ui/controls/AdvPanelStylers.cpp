/*
 * Keeps one set of look settings and pushes it to the panels that use it. Picking a style writes a
 * table row into TAdvPanelSettings between BeginUpdate() and EndUpdate(); the closing EndUpdate()
 * fires the settings' OnChange, on which the styler calls ApplySettings() on the panels of its
 * owner that name it as their styler. Theme changes, component styles and Assign() go through
 * SetStyle() and so take the same path. Nothing is pushed while the styler is loading; Loaded()
 * makes up for that.
 */
#include "ui/controls/AdvPanelStylers.h"

// ==== TAdvPanelSettings ====================================================================

TAdvPanelSettings::TAdvPanelSettings()
    : FFont(std::make_unique<TFont>()),
      FCaption(std::make_unique<TPanelCaption>()),
      FStatusBar(std::make_unique<TPanelStatusBar>()) {
  // Only the caption is hooked here, so an edit it reports through OnChange counts as an edit of
  // the settings. Capturing this is sound because the settings own the caption, which cannot
  // outlive them.
  FCaption->OnChange = [this](TObject*) { Changed(); };
}
TAdvPanelSettings::~TAdvPanelSettings() = default;

// Inside an update block the notice is dropped, not queued. Nothing is lost by that, since the
// last EndUpdate() fires one in any case.
void TAdvPanelSettings::Changed() {
  if (FUpdateCount > 0) return;
  Fire(OnChange, this);
}

// Leaving the outermost block fires OnChange once, even if nothing was edited. With two nested
// BeginUpdate() calls the count goes 2, 1, 0 and only the second EndUpdate() fires. A surplus call
// returns at once, so the count cannot go negative and upset later blocks.
void TAdvPanelSettings::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TAdvPanelSettings::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  Changed();
}
// Reports the change itself, whatever the caption fired during the copy. Outside an update block
// OnChange may thus run more than once for one call; wrap the call in BeginUpdate() and
// EndUpdate() where that costs too much.
void TAdvPanelSettings::SetCaption(const TPanelCaption* Value) {
  FCaption->Assign(Value);
  Changed();
}
void TAdvPanelSettings::SetStatusBar(const TPanelStatusBar* Value) {
  FStatusBar->Assign(Value);
  Changed();
}

// A null source or one of another type leaves everything as it was. Plain fields are copied
// directly, past their setters, and no Changed() follows, so the caller has to announce the
// result; TAdvPanelStyler::Assign() does so through SetStyle(). Caption, font and status strip are
// copied by content, so pointers handed out earlier stay valid. OnChange and the update count
// belong to the target and are not copied. A new setting needs its line here.
void TAdvPanelSettings::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TAdvPanelSettings*>(Source);
  if (!s) return;
  FAnchorHint = s->FAnchorHint;
  FAutoHideChildren = s->FAutoHideChildren;
  FBevelInner = s->FBevelInner;
  FBevelOuter = s->FBevelOuter;
  FBevelWidth = s->FBevelWidth;
  FBorderColor = s->FBorderColor;
  FBorderShadow = s->FBorderShadow;
  FBorderStyle = s->FBorderStyle;
  FBorderWidth = s->FBorderWidth;
  FCanMove = s->FCanMove;
  FCanSize = s->FCanSize;
  FCaption->Assign(s->FCaption.get());
  FCollaps = s->FCollaps;
  FCollapsColor = s->FCollapsColor;
  FCollapsDelay = s->FCollapsDelay;
  FCollapsSteps = s->FCollapsSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FCursor = s->FCursor;
  FFont->Assign(s->FFont.get());
  FFixedTop = s->FFixedTop;
  FFixedLeft = s->FFixedLeft;
  FFixedHeight = s->FFixedHeight;
  FFixedWidth = s->FFixedWidth;
  FHeight = s->FHeight;
  FHint = s->FHint;
  FHover = s->FHover;
  FHoverColor = s->FHoverColor;
  FHoverFontColor = s->FHoverFontColor;
  FIndent = s->FIndent;
  FPosition = s->FPosition;
  FShadowColor = s->FShadowColor;
  FShadowOffset = s->FShadowOffset;
  FShowHint = s->FShowHint;
  FShowMoveCursor = s->FShowMoveCursor;
  FStatusBar->Assign(s->FStatusBar.get());
  FText = s->FText;
  FTextVAlign = s->FTextVAlign;
  FTopIndent = s->FTopIndent;
  FURLColor = s->FURLColor;
  FWidth = s->FWidth;
}

// ==== Presets =====================================================================================

namespace {

constexpr TColor none = clNone;
// A marker, never a color to paint with. ApplyPreset() looks for it only in
// TBodyPreset::FontColor, so putting it in any other column would store the marker itself as a
// color.
constexpr TColor keep = TColor(0x7FFFFFFE);  // the style leaves the value as it was

struct TBodyPreset {
  TColor Color, ColorTo, ColorMirror, ColorMirrorTo, FontColor, BorderColor;
  bool BorderShadow;
  TBevelCut BevelOuter;
  TColor CollapsColor;
};
struct TCaptionPreset {
  TColor Color, ColorTo, FontColor;
  TPanelGradientDirection Direction;
  TColor StripColor, StripColorTo, StripBorderColor;
  TBorderStyle StripBorderStyle;
  bool StripBevelInner;
  TColor StripFontColor;
  // Held as int so that -1 fits beside the enum values. gdVertical is 0 and counts as a real
  // choice, which is why the test in ApplyPreset() is >= 0.
  int StripDirection;  // -1: left as it was
};

// Indexed directly by TAdvPanelStyle, so the rows must stand in the order of that enum. The empty
// row only keeps the later rows at their index; ApplyPreset() returns before it could be read. The
// first, eighth and eleventh rows use keep and so leave the font color alone.
const TBodyPreset Bodies[] = {
    {TColor(0xFFFFFF), TColor(0xE3F0F2), none, none, keep, TColor(0x808080), true, bvNone, clBtnFace},
    {clBtnFace, none, none, none, clWindowText, TColor(0x808080), false, bvNone, clBtnFace},
    {TColor(0xFFFFFF), TColor(0xE4E4E4), none, none, clWindowText, TColor(0x808080), true, bvNone, clBtnFace},
    {clBtnFace, none, none, none, clWindowText, TColor(0x808080), false, bvRaised, clBtnFace},
    {TColor(0xFDEADA), TColor(0xE4AE88), none, none, clWindowText, TColor(0x808080), false, bvNone, none},
    {TColor(0xCFF0EA), TColor(0x8CC0B1), none, none, clWindowText, TColor(0x808080), false, bvNone, none},
    {TColor(0xECE2E1), TColor(0xB39698), none, none, clWindowText, TColor(0x808080), false, bvNone, none},
    {TColor(0xFFFFFF), TColor(0xC9D1D5), none, none, keep, TColor(0x808080), true, bvNone, clBtnFace},
    {TColor(0xFAF1E9), TColor(0xEDD8C7), TColor(0xEDD8C7), TColor(0xFFF2E7), TColor(0x723708), TColor(0xFFD2AF),
     false, bvNone, none},
    {TColor(0xCFC6C1), TColor(0xC5BBB4), TColor(0xC5BBB4), TColor(0xECECE5), TColor(0x723708), TColor(0xFFD2AF),
     false, bvNone, none},
    {TColor(0xFFFFFF), TColor(0xE3F0F2), none, none, keep, TColor(0x808080), true, bvNone, clBtnFace},
    {clBtnFace, none, none, none, clWindowText, TColor(0x808080), false, bvRaised, clBtnFace},
    {},  // psCustom: no preset
    {TColor(0xF9F5F3), TColor(0xE7DCD5), TColor(0xE7DCD5), TColor(0xFBFAF0), TColor(0x723708), TColor(0xFFD2AF),
     false, bvNone, none},
    {TColor(0xFDF8F1), TColor(0xFCEFD5), none, none, TColor(0x723708), TColor(0xFDDE99), false, bvNone, none},
    {TColor(0xFDFBFA), TColor(0xFDF3EB), none, none, TColor(0x723708), TColor(0xFFD2AF), false, bvNone, none},
    {clBtnFace, none, none, none, TColor(0x000000), TColor(0x808080), false, bvNone, clHighlight},
    {TColor(0xFDF6EF), TColor(0xF0DAC7), none, none, TColor(0x000000), TColor(0xC7B29F), false, bvNone, none},
    {TColor(0xFFFFFF), TColor(0xEDE5E0), none, none, TColor(0x000000), TColor(0xD2CDC8), false, bvNone, none},
    {TColor(0xBFBFBF), TColor(0x919191), none, none, TColor(0x000000), TColor(0x6D6D6D), false, bvNone, none},
    {TColor(0xFFFFFF), none, none, none, TColor(0x000000), none, false, bvNone, none},
    {TColor(0xFFFFFF), none, none, none, TColor(0x000000), none, false, bvNone, none},
    {TColor(0xFFFFFF), none, none, none, TColor(0x000000), none, false, bvNone, none},
    {TColor(0xFFFFFF), none, none, none, TColor(0x000000), none, false, bvNone, none},
};

// Same indexing and the same empty row as Bodies: a style takes the row with its number from both
// tables, so a row inserted in one needs its partner at the same place in the other.
const TCaptionPreset Captions[] = {
    {clHighlight, TColor(0xFF0000), clHighlightText, gdHorizontal, TColor(0xE3F0F2), TColor(0xFFFFFF),
     TColor(0xC0C0C0), bsSingle, false, TColor(0x000000), -1},
    {clHighlight, none, clHighlightText, gdHorizontal, clBtnFace, none, TColor(0xC0C0C0), bsSingle, false,
     TColor(0x000000), -1},
    {TColor(0xFFFFFF), none, TColor(0x000000), gdHorizontal, TColor(0xDEDEDE), TColor(0xA9A9A9), TColor(0xFFFFFF),
     bsSingle, false, TColor(0x000000), -1},
    {TColor(0xFFFFFF), none, TColor(0x000000), gdHorizontal, clBtnFace, none, none, bsNone, true, TColor(0x000000),
     -1},
    {TColor(0xD68759), TColor(0x933803), TColor(0xFFFFFF), gdVertical, TColor(0xE08F65), TColor(0xF9DBC4), none,
     bsSingle, false, TColor(0xFFFFFF), -1},
    {TColor(0xC6EFE7), TColor(0x94BDB5), TColor(0x000000), gdVertical, TColor(0x80B0A1), TColor(0xD3E4E3), none,
     bsSingle, false, TColor(0x000000), -1},
    {TColor(0xEFE7E7), TColor(0xAA8888), TColor(0x000000), gdVertical, TColor(0xBFA8A9), TColor(0xDECFCF), none,
     bsSingle, false, TColor(0x000000), -1},
    {clHighlight, TColor(0xFF0000), clHighlightText, gdHorizontal, TColor(0xE3F0F2), TColor(0xFFFFFF),
     TColor(0xC0C0C0), bsSingle, false, TColor(0x000000), -1},
    {TColor(0xFFEFE3), TColor(0xFFD2AF), TColor(0x000000), gdVertical, TColor(0xF7E3D3), TColor(0xF5D0B3),
     TColor(0xFFD2AF), bsSingle, false, TColor(0x723708), gdVertical},
    {TColor(0xB8B8B6), TColor(0xA0A09E), TColor(0xFFFFFF), gdVertical, TColor(0xA19F9E), TColor(0x534D4B),
     TColor(0x000000), bsSingle, false, TColor(0xFFFFFF), gdVertical},
    {TColor(0xF3F7F8), TColor(0xACC3C3), TColor(0x000000), gdVertical, TColor(0xE3F0F2), TColor(0xFFFFFF),
     TColor(0xC0C0C0), bsSingle, false, TColor(0x000000), -1},
    {clHighlight, none, clHighlightText, gdHorizontal, clBtnFace, none, none, bsNone, true, TColor(0x000000), -1},
    {},  // psCustom
    {TColor(0xF8F7F6), TColor(0xE8E0DB), TColor(0x000000), gdVertical, TColor(0xFAEEEB), TColor(0xE5DBD7),
     TColor(0x000000), bsSingle, false, TColor(0x723708), gdVertical},
    {TColor(0xFDF8F1), TColor(0xFCEFD5), TColor(0x000000), gdVertical, TColor(0xFDF8F1), TColor(0xFCEFD5),
     TColor(0xFDDE99), bsSingle, false, TColor(0x723708), gdVertical},
    {TColor(0xFCEBDC), TColor(0xFCDBC1), TColor(0x000000), gdVertical, TColor(0xFCEBDC), TColor(0xFCDBC1),
     TColor(0xCEA27D), bsSingle, false, TColor(0x723708), gdVertical},
    {TColor(0xC0C0C0), none, TColor(0x000000), gdVertical, TColor(0xC0C0C0), none, TColor(0x000000), bsSingle, false,
     TColor(0x000000), gdVertical},
    {TColor(0xFDF6EF), TColor(0xF0DAC7), TColor(0x5B391E), gdVertical, TColor(0xFDF6EF), TColor(0xF0DAC7),
     TColor(0xFDF6EF), bsSingle, false, TColor(0x5B391E), gdVertical},
    {TColor(0xFFFFFF), TColor(0xEDE5E0), TColor(0x5B391E), gdVertical, TColor(0xFFFFFF), TColor(0xEDE5E0),
     TColor(0xF7F3F0), bsSingle, false, TColor(0x5B391E), gdVertical},
    {TColor(0xBFBFBF), TColor(0x919191), TColor(0xD7D7D6), gdVertical, TColor(0xBFBFBF), TColor(0x919191),
     TColor(0xBFBFBF), bsSingle, false, TColor(0xD7D7D6), gdVertical},
    {TColor(0xEEEEEE), none, TColor(0x000000), gdVertical, TColor(0xEEEEEE), none, none, bsSingle, false,
     TColor(0x000000), gdVertical},
    {TColor(0xEEEEEE), none, TColor(0x000000), gdVertical, TColor(0xEEEEEE), none, none, bsSingle, false,
     TColor(0x000000), gdVertical},
    {TColor(0xF6F6F6), none, TColor(0x000000), gdVertical, TColor(0xF6F6F6), none, none, bsSingle, false,
     TColor(0x000000), gdVertical},
    {TColor(0xE5E5E5), none, TColor(0x000000), gdVertical, TColor(0xE5E5E5), none, none, bsSingle, false,
     TColor(0x000000), gdVertical},
};

// Checks the number of rows, not their order: two swapped rows still compile. The tables have 24
// rows, so psOffice2013Gray has to be 23. A style added behind it goes unnoticed until the name in
// both asserts is changed along with the tables.
static_assert(sizeof(Bodies) / sizeof(Bodies[0]) == psOffice2013Gray + 1);
static_assert(sizeof(Captions) / sizeof(Captions[0]) == psOffice2013Gray + 1);

// Writes one preset through the setters, which may each report a change, so the caller brackets it
// with BeginUpdate() and EndUpdate(). Settings not named here, such as the panel's text and size
// or the font names, keep their values. psCustom returns before the table lookup and so leaves all
// settings as they are.
void ApplyPreset(TAdvPanelSettings* S, TAdvPanelStyle Style) {
  if (Style == psCustom) return;
  const TBodyPreset& b = Bodies[Style];
  const TCaptionPreset& c = Captions[Style];
  S->SetColor(b.Color);
  S->SetColorTo(b.ColorTo);
  S->SetColorMirror(b.ColorMirror);
  S->SetColorMirrorTo(b.ColorMirrorTo);
  if (b.FontColor != keep) S->Font()->SetColor(b.FontColor);
  S->SetBevelInner(bvNone);
  S->SetBevelOuter(b.BevelOuter);
  S->SetBorderStyle(bsNone);
  S->SetBorderColor(b.BorderColor);
  S->SetBorderShadow(b.BorderShadow);
  S->SetCollapsColor(b.CollapsColor);
  TPanelCaption* cap = S->Caption();
  cap->SetColor(c.Color);
  cap->SetColorTo(c.ColorTo);
  cap->Font()->SetColor(c.FontColor);
  cap->SetGradientDirection(c.Direction);
  cap->SetShadeType(Style == psVUZ ? stRMetal : stNormal);
  // Each case writes only the values it names and the others stay as the previous style left them.
  // For example, going from psVUZ to psOffice2010Blue runs the default case, which sets grain and
  // light, so the caption keeps Indent 4 and Height 20 and stays visible.
  switch (Style) {
    case psXP:
    case psOffice2003Classic:
    case psWhidbey:
      cap->SetHeight(20);
      cap->SetIndent(2);
      break;
    case psFlat:
      cap->SetHeight(20);
      cap->SetIndent(0);
      break;
    case psVUZ:
      cap->SetShadeGrain(32);
      cap->SetShadeLight(255);
      cap->SetShadeType(stRMetal);
      cap->SetIndent(4);
      cap->SetVisible(true);
      cap->SetHeight(20);
      break;
    case psClassic:
    case psWindowsXP:
      cap->SetShadeGrain(32);
      cap->SetShadeLight(255);
      cap->SetVisible(false);
      break;
    default:
      cap->SetShadeGrain(32);
      cap->SetShadeLight(255);
      break;
  }
  TPanelStatusBar* st = S->StatusBar();
  st->SetBorderColor(c.StripBorderColor);
  st->SetBorderStyle(c.StripBorderStyle);
  st->SetBevelInner(c.StripBevelInner);
  st->SetColor(c.StripColor);
  st->SetColorTo(c.StripColorTo);
  // Rows with -1 skip this, so the strip's direction carries over from the style before.
  if (c.StripDirection >= 0) st->SetGradientDirection(TPanelGradientDirection(c.StripDirection));
  st->Font()->SetColor(c.StripFontColor);
}

}  // namespace

// ==== TAdvPanelStyler ===================================================================================

TAdvPanelStyler::TAdvPanelStyler(TComponent* AOwner)
    : TComponent(AOwner), FSettings(std::make_unique<TAdvPanelSettings>()) {
  // From here on each change the settings report goes straight to the panels. While the styler is
  // still loading, ApplyToPanels() ignores the call.
  FSettings->OnChange = [this](TObject*) { ApplyToPanels(); };
}

TAdvPanelStyler::~TAdvPanelStyler() {
  // Changes made while the styler goes reach no panel.
  FSettings->OnChange = nullptr;
}

void TAdvPanelStyler::AfterConstruction() {
  TComponent::AfterConstruction();
  FNotifierWnd = CreateObject<apxpvs::TThemeNotifierWindow>(this);
  // Walks up the owners and takes the nearest one that is a window control as parent of the
  // notifier. A styler placed on a form finds the form in the first step; without any such owner
  // the notifier gets no parent here.
  for (TComponent* o = Owner(); o; o = o->Owner())
    if (auto* wc = dynamic_cast<TWinControl*>(o)) {
      FNotifierWnd->SetParent(wc);
      break;
    }
  // The notifier is created with this styler as its owner, so the captured pointer refers to the
  // object that is responsible for it.
  FNotifierWnd->OnThemeChange = [this](TObject* s) { ThemeChanged(s); };
  // Gives the settings a full preset from the start. It also passes through ApplyToPanels(), so
  // panels that already use this styler are restyled.
  SetStyle(psXP);
}

// There is no early exit for an unchanged style: setting it again writes the preset anew, over
// single values edited since. With psCustom no setting changes, yet EndUpdate() still fires, so
// the panels get the current settings once more. FStyle is stored first, so handlers reading it
// already see the new style.
void TAdvPanelStyler::SetStyle(TAdvPanelStyle Value) {
  FStyle = Value;
  FSettings->BeginUpdate();
  try {
    ApplyPreset(FSettings.get(), Value);
  } catch (...) {
    // The count has to go back even when a setter throws. If it stayed above zero, Changed() would
    // drop each later notice and the panels would stop following the settings.
    FSettings->EndUpdate();
    throw;
  }
  FSettings->EndUpdate();
}

// Translates the style shared by different components into the panel's own enum, value by value,
// since the two need not have the same numbering. A style without a case here leaves the current
// look untouched. psXP, psFlat, psVUZ and psClassic cannot be reached this way, only through
// SetStyle().
void TAdvPanelStyler::SetComponentStyle(TKSStyle AStyle) {
  switch (AStyle) {
    case tsOffice2003Blue: SetStyle(psOffice2003Blue); break;
    case tsOffice2003Silver: SetStyle(psOffice2003Silver); break;
    case tsOffice2003Olive: SetStyle(psOffice2003Olive); break;
    case tsOffice2003Classic: SetStyle(psOffice2003Classic); break;
    case tsOffice2007Luna: SetStyle(psOffice2007Luna); break;
    case tsOffice2007Obsidian: SetStyle(psOffice2007Obsidian); break;
    case tsWindowsXP: SetStyle(psWindowsXP); break;
    case tsWhidbey: SetStyle(psWhidbey); break;
    case tsOffice2007Silver: SetStyle(psOffice2007Silver); break;
    case tsWindowsVista: SetStyle(psWindowsVista); break;
    case tsWindows7: SetStyle(psWindows7); break;
    case tsTerminal: SetStyle(psTerminal); break;
    case tsOffice2010Blue: SetStyle(psOffice2010Blue); break;
    case tsOffice2010Silver: SetStyle(psOffice2010Silver); break;
    case tsOffice2010Black: SetStyle(psOffice2010Black); break;
    case tsWindows8: SetStyle(psWindows8); break;
    case tsOffice2013White: SetStyle(psOffice2013White); break;
    case tsOffice2013LightGray: SetStyle(psOffice2013LightGray); break;
    case tsOffice2013Gray: SetStyle(psOffice2013Gray); break;
    default: break;
  }
}

// Maps three tones to three areas: Selected to the caption, Background to the body and Foreground
// to the status strip. psCustom is set first, so that no preset is recorded as the style and a
// later Assign() from this styler does not write one over these colors. A preset chosen afterwards
// replaces the colors but not the font names, the caption's Flat or its CloseColor, because
// ApplyPreset() does not write those.
void TAdvPanelStyler::SetColorTones(TColorTones T) {
  SetStyle(psCustom);
  TAdvPanelSettings* S = FSettings.get();
  S->Caption()->SetColor(T.Selected.BrushColor);
  S->Caption()->SetColorTo(clNone);
  S->Caption()->Font()->SetName(DefaultUIFontName());
  S->Caption()->Font()->SetColor(T.Selected.TextColor);
  S->Caption()->SetFlat(true);
  S->Caption()->SetShadeType(stNormal);
  S->Caption()->SetCloseColor(T.Selected.BrushColor);
  S->SetColor(T.Background.BrushColor);
  S->SetColorTo(clNone);
  S->Font()->SetName(DefaultUIFontName());
  S->Font()->SetColor(T.Background.TextColor);
  S->SetBevelInner(bvNone);
  S->SetBevelOuter(bvNone);
  S->SetBorderStyle(bsNone);
  S->StatusBar()->Font()->SetName(DefaultUIFontName());
  S->StatusBar()->Font()->SetColor(T.Foreground.TextColor);
  S->StatusBar()->SetColor(T.Foreground.BrushColor);
  S->StatusBar()->SetColorTo(clNone);
}

// A null source or one that is not a panel styler changes nothing.
void TAdvPanelStyler::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TAdvPanelStyler*>(Source);
  if (!s) return;
  FAutoThemeAdapt = s->FAutoThemeAdapt;
  FSettings->Assign(s->FSettings.get());
  FComments = s->FComments;
  // Comes last because it also announces the copied settings. With psCustom they stand as copied;
  // with any other style the preset is written over them, and only values no preset touches, such
  // as the panel's text, remain from the copy.
  SetStyle(s->FStyle);
}

// Panels could not be reached while csLoading was set, so the settings are pushed here in any
// case. ThemeChanged() alone would not do, since it returns at once when FAutoThemeAdapt is off.
void TAdvPanelStyler::Loaded() {
  TComponent::Loaded();
  // Left out at design time, so that the style chosen in the designer is not replaced by one that
  // depends on the color scheme of that machine.
  if (!ComponentState().Contains(csDesigning)) ThemeChanged();
  ApplyToPanels();
}

// Looks only at components owned directly by the styler's own owner. A panel that has another
// owner is passed over even if its Styler() is this one, and a styler without an owner reaches no
// panel. ApplySettings() is virtual, so panel groups can add their own part.
void TAdvPanelStyler::ApplyToPanels(TObject*) {
  if (ComponentState().Contains(csLoading) || !Owner()) return;
  TComponent* o = Owner();
  for (Integer i = 0; i < o->ComponentCount(); ++i)
    if (auto* p = dynamic_cast<TCustomAdvPanel*>(o->Components(i)); p && p->Styler() == this)
      p->ApplySettings(FSettings.get());
}

// Replaces the current style, psCustom included, so with FAutoThemeAdapt on a style chosen by hand
// lasts only until the next theme change. Schemes 1, 2 and 3 select blue, olive and silver; any
// other answer falls back to the classic look, so one of the four is chosen whatever the query
// returns.
void TAdvPanelStyler::ThemeChanged(TObject*) {
  if (!FAutoThemeAdapt) return;
  switch (apxpvs::QueryXPColorScheme()) {
    case 1: SetStyle(psOffice2003Blue); break;
    case 2: SetStyle(psOffice2003Olive); break;
    case 3: SetStyle(psOffice2003Silver); break;
    default: SetStyle(psOffice2003Classic); break;
  }
}
