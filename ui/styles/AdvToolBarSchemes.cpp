// The named colour schemes of the Office toolbar styler: the part every
// named style runs first, the gradient schemes and the flat schemes.
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/styles/AdvToolBarStylers.h"

using namespace AdvToolBar;

namespace {

// Applies a named colour scheme to the toolbar styler by writing colours, gradients and flags into
// its appearance objects. The common part has to run first, because it resets state that the later
// passes override selectively and supplies glow button states that some gradient styles rely on. A
// gradient style then combines one shared set of values with a per-style signature, and the Office
// 2010 styles finish with the orange group block, which copies ribbon values already in place. A
// flat style picks a colour table instead and either hands tones to the first pager or, when there
// is none, recolours the toolbars itself. Setters skipped for a style leave the earlier value
// standing, so the order of the passes affects the result.
bool IsOffice2007(TToolBarStyle s) {
  return s == bsOffice2007Luna || s == bsOffice2007Obsidian || s == bsOffice2007Silver;
}
bool IsOffice2010(TToolBarStyle s) {
  return s == bsOffice2010Blue || s == bsOffice2010Silver || s == bsOffice2010Black;
}
bool IsOffice2013(TToolBarStyle s) {
  return s == bsOffice2013White || s == bsOffice2013LightGray || s == bsOffice2013Gray;
}
// The styles whose glow buttons take the orange states of the common part.
bool HasCommonGlowStates(TToolBarStyle s) {
  // The common part and the gradient scheme both ask this question, so the two must agree. Adding
  // a style here gives it the orange states up front and makes the gradient scheme skip its
  // GlowHot colour and its checked border.
  return s == bsOffice2003Blue || s == bsOffice2003Silver || s == bsOffice2003Olive || s == bsWhidbeyStyle;
}

// The colours that tell the gradient schemes apart.
struct TSignature {
  // The initialisers in SignatureOf are positional, so a field added or moved here shifts the
  // meaning of the values in each row there.
  TColor Color, ColorTo;          // the styler's Color
  TColor DockColor, DockColorTo;  // DockColor
  TColor ButtonHot, ButtonHotTo;  // ButtonAppearance ColorHot, ColorHotTo
  TColor GlowHot;                 // GlowButtonAppearance.ColorHot
  TColor TabText;                 // TabAppearance.TextColor
  TColor GroupColor;              // GroupAppearance.Color
  // clDefault works as a marker and is not itself written: the border setter is skipped, and a
  // caption border derived from it becomes clNone.
  TColor BorderColor;             // the styler's BorderColor; clDefault leaves it
};

TSignature SignatureOf(TToolBarStyle s) {
  // Returns a complete row by value. The rows hold just the differences between styles; colours
  // that the gradient styles share are written directly in ApplyGradientScheme.
  switch (s) {
    case bsOffice2003Blue:
      // Read in field order: Color runs from 0xFDEADA to 0xE4AE88, DockColor from 0xF5BFA0 to
      // 0xFADAC4, the hot button from 0xCCF4FF to 0x91D0FF, and the border is 0xE0C7AD.
      return {0xFDEADA, 0xE4AE88, 0xF5BFA0, 0xFADAC4, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xFDEADA, 0xE0C7AD};
    case bsOffice2003Silver:
      return {0xECE2E1, 0xB39698, 0xE6D8D8, 0xF7F3F3, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xC8B2B3, 0xF7F3F3};
    case bsOffice2003Olive:
      return {0xCFF0EA, 0x8CC0B1, 0xAADADA, 0xE4F1F2, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x000000, 0xCFF0EA, 0x8CC0B1};
    case bsOffice2003Classic:
      // The dock colour has equal ends and so shows no gradient, the hot button has no second
      // colour, and clDefault keeps the styler's present border.
      return {0xFFFFFF, 0xC9D1D5, 0xD2BDB6, 0xD2BDB6, 0xD2BDB6, clNone, 0xEBFDFF, 0x000000, 0xB59285, clDefault};
    case bsOffice2007Luna:
      return {0xEDD8C7, 0xF6E9D9, 0xEDD8C7, 0xFAF1E9, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x8B4215, 0xF1DECC, 0xD7C8B7};
    case bsOffice2007Obsidian:
      return {0xC5BBB4, 0xECECE5, 0xCFC6C1, 0xC5BBB4, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0xFFFFFF, 0x43575F, 0xB4B0AE};
    case bsWindowsXP:
    case bsOfficeXP:
      // Both XP styles share this row. The system colour clBtnFace at both ends gives flat
      // toolbars and docks that follow the user's Windows colours.
      return {clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0xEFD3C6, clNone, 0xEFD3C6, 0x000000, 0xEFD3C6, 0x808080};
    case bsWhidbeyStyle:
      return {0xF5F9FA, 0xA8C0C0, 0xD7E5E5, 0xE7F2F3, 0xEED2C1, clNone, 0xEBFDFF, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0};
    case bsOffice2007Silver:
      return {0xE7DCD5, 0xF4F4EE, 0xE5D7D7, 0xF7F3F3, 0xCCF4FF, 0x91D0FF, 0xEBFDFF, 0x5C534C, 0xD1CDCA, 0x939291};
    case bsWindowsVista:
      return {0xFDF8F1, 0xFCEFD5, 0xFCEFD5, 0xFCEFD5, 0xFFFDF9, 0xFFFAF0, 0xFFFDF9, 0x000000, 0xF7DAA2, 0xFCF2DA};
    case bsWindows7:
      return {0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xDBC9BA, 0xFDFBFA, 0xFDF3EB, 0xE1F0FD, 0x5B391E, 0x00B7FF, 0xDBC9BA};
    case bsTerminal:
      return {clBtnFace, clBtnFace, clBtnFace, clBtnFace, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x000000, 0xC0C0C0, 0x808080};
    case bsOffice2010Blue:
      return {0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xFDF6EF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0x5B391E, 0x46C0FF, 0xC7B29F};
    case bsOffice2010Silver:
      return {0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xFFFFFF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0x615F5E, 0x46C0FF, clDefault};
    case bsOffice2010Black:
      return {0xBFBFBF, 0x919191, 0x919191, 0xBFBFBF, 0x8AE3FD, 0xD9F9FD, 0x8AE3FD, 0xFFFFFF, 0x46C0FF, 0x6D6D6D};
    default:
      // An unlisted style borrows the Luna row. The recursion stops after one step because Luna
      // has its own case. The caller still tests the original value, so such a style gets Luna's
      // signature colours but not the settings guarded by the Office 2007 checks.
      return SignatureOf(bsOffice2007Luna);
  }
}

// The hot, down and checked faces of a glow appearance in one call.
void SetGlowStates(TGlowButtonAppearance* g, const TColor (&hot)[5], const TColor (&down)[5],
                   const TColor (&checked)[4]) {
  // The hot and down arrays hold colour, second colour, mirror colour, mirror second colour and
  // border, in that order. The checked array has no border entry, so a caller that wants a checked
  // border sets it separately. Because the arrays are taken by reference with a fixed size, one of
  // the wrong length does not compile.
  g->SetColorHot(hot[0]);
  g->SetColorHotTo(hot[1]);
  g->SetColorMirrorHot(hot[2]);
  g->SetColorMirrorHotTo(hot[3]);
  g->SetBorderColorHot(hot[4]);
  g->SetGradientHot(ggVertical);
  g->SetGradientMirrorHot(ggVertical);
  g->SetColorDown(down[0]);
  g->SetColorDownTo(down[1]);
  g->SetColorMirrorDown(down[2]);
  g->SetColorMirrorDownTo(down[3]);
  g->SetBorderColorDown(down[4]);
  g->SetGradientDown(ggVertical);
  g->SetGradientMirrorDown(ggVertical);
  g->SetColorChecked(checked[0]);
  g->SetColorCheckedTo(checked[1]);
  g->SetColorMirrorChecked(checked[2]);
  g->SetColorMirrorCheckedTo(checked[3]);
  g->SetGradientChecked(ggVertical);
  g->SetGradientMirrorChecked(ggVertical);
}

// These tables follow the element order SetGlowStates expects. Colours are stored as blue, green,
// red from the high byte down, so 0x59DAFF is red FF, green DA, blue 59.
constexpr TColor kOrangeHot[5] = {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB};
constexpr TColor kOrangeDown[5] = {0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B};
constexpr TColor kOrangeChecked[4] = {0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE};

}  // namespace

// ---- The part every named style runs first ----------------------------------------
void TAdvToolBarOfficeStyler::ApplyCommonScheme(TToolBarStyle Value) {
  // A starting value for the styles that set no system button colour of their own; the Office 2007
  // styles replace it in the gradient scheme.
  SetSysButtonColor(0x000000);
  PagerCaption()->SetTextColor(0x808080);
  PagerCaption()->SetTextColorExtended(0xFF0000);
  PagerCaption()->Font()->SetSize(10);
  // Cleared here because the gradient scheme sets it to true for Obsidian and has no branch that
  // sets it back. Without this reset a switch from Obsidian to another style would keep the sharp
  // curve.
  FQatSharpCurve = false;
  ApplyDefaultFontName(TabAppearance()->Font(), TabAppearance()->SystemFont());
  ApplyDefaultFontName(PagerCaption()->Font(), PagerCaption()->SystemFont());
  ApplyDefaultFontName(GroupAppearance()->Font(), GroupAppearance()->SystemFont());
  ApplyDefaultFontName(ButtonAppearance()->CaptionFont(), ButtonAppearance()->SystemFont());
  ApplyDefaultFontName(Font(), SystemFont());
  ApplyDefaultFontName(CaptionFont(), SystemFont());
  // Both flags are assigned for every style, not just switched on, so leaving an Office 2010 or
  // 2013 style clears them again.
  GlowButtonAppearance()->TranspHover = IsOffice2010(Value) || IsOffice2013(Value);
  GlowButtonAppearance()->NoBorderDefault = IsOffice2013(Value);
  // FirstPager can return null, hence the test. The tones are cleared before a flat scheme
  // supplies new ones; run in the reverse order, this call would discard the tones just set.
  if (IAdvStylerPager* pager = FirstPager()) pager->ClearOfficeTones();
  if (HasCommonGlowStates(Value)) {
    SetGlowStates(GlowButtonAppearance(), kOrangeHot, kOrangeDown, kOrangeChecked);
    // Copied after the states are set so that compact buttons get the same orange faces. The
    // gradient scheme copies again once the normal face is known.
    CompactGlowButtonAppearance()->Assign(GlowButtonAppearance());
  }
}

// ---- Gradient schemes -------------------------------------------------------------
// Every gradient scheme sets the properties of the Office 2007 Luna scheme;
// the others differ in their signature colours and in what they leave.
void TAdvToolBarOfficeStyler::ApplyGradientScheme(TToolBarStyle Value) {
  // The signature and these flags drive the branches below. The flags are not exhaustive: the
  // Office 2003, Vista, Whidbey and Terminal styles match none of them and take the general path
  // or are compared by name.
  const TSignature sig = SignatureOf(Value);
  const bool is2007 = IsOffice2007(Value);
  const bool is2010 = IsOffice2010(Value);
  const bool isXP = Value == bsWindowsXP || Value == bsOfficeXP;
  const bool isWin7 = Value == bsWindows7;
  const bool isObsidian = Value == bsOffice2007Obsidian;

  // The styler.
  SetRightHandleColor(0xDFD2C5);
  SetRightHandleColorTo(0xE0C7AD);
  SetRightHandleColorHot(0xD3F8FF);
  SetRightHandleColorHotTo(0x76C1FF);
  // Silver and Olive leave the pressed handle colours as they are, so these two values come from
  // whatever was applied earlier.
  if (Value != bsOffice2003Silver && Value != bsOffice2003Olive) {
    SetRightHandleColorDown(0x087FE8);
    SetRightHandleColorDownTo(0x7CDAF7);
  }
  SetDragGripStyle(is2007 ? dsNone : isXP ? dsSingleLine : dsDots);
  SetRoundEdges(!isXP);
  // The XP styles pair square edges with a raised bevel. For the other styles both bevel settings
  // are reset, which undoes an earlier XP choice.
  SetBevel(isXP ? bvRaised : bvNone);
  SetUseBevel(isXP);
  // Skipped for Office 2003 Classic and Office 2010 Silver, whose rows carry clDefault.
  if (sig.BorderColor != clDefault) SetBorderColor(sig.BorderColor);
  SetBorderColorHot(0xE0C7AD);
  SetFloatingWindowBorderColor(0xE3B28D);
  SetFloatingWindowBorderWidth(is2007 ? 1 : 2);
  // Overrides the black from the common part, so it has to run after it. The last alternative is
  // Office 2007 Silver, the one style left once Luna and Obsidian are ruled out.
  if (is2007) SetSysButtonColor(Value == bsOffice2007Luna ? 0xB99A82 : isObsidian ? 0xB3A69C : 0xA59180);
  if (isObsidian) FQatSharpCurve = true;

  // The toolbar gradients.
  Color()->SetColor(sig.Color);
  Color()->SetColorTo(sig.ColorTo);
  Color()->SetDirection(gdVertical);
  // The Office 2007 styles keep the step count already in place, while the dock gradient below
  // gets 128 steps for every style.
  if (!is2007) Color()->SetSteps(64);
  Color()->Mirror()->SetColor(0xF3E5DA);
  Color()->Mirror()->SetColorTo(0xF0DED0);
  Color()->Mirror()->SetColorMirror(0xEDD9C8);
  Color()->Mirror()->SetColorMirrorTo(0xFBEDDC);
  ColorHot()->SetColor(0xFFF1E6);
  ColorHot()->SetColorTo(0xFAEADE);
  ColorHot()->SetDirection(gdVertical);
  ColorHot()->Mirror()->SetColor(0xFDEFE5);
  ColorHot()->Mirror()->SetColorTo(0xFCF0E7);
  ColorHot()->Mirror()->SetColorMirror(0xFBE9DB);
  ColorHot()->Mirror()->SetColorMirrorTo(0xFBEDDC);
  DockColor()->SetColor(sig.DockColor);
  DockColor()->SetColorTo(sig.DockColorTo);
  DockColor()->SetDirection(gdHorizontal);
  DockColor()->SetSteps(128);

  // Toolbar buttons.
  TButtonAppearance* b = ButtonAppearance();
  b->SetColor(0xCFF0EA);
  b->SetColorTo(0x8CC0B1);
  b->SetColorDown(0x4E91FE);
  b->SetColorDownTo(0x91D3FF);
  // The hot face is the one button state that varies by style. With clNone as its second colour,
  // as in the XP rows, there is no end colour for a gradient.
  b->SetColorHot(sig.ButtonHot);
  b->SetColorHotTo(sig.ButtonHotTo);
  b->SetColorChecked(0x8CD5FF);
  b->SetColorCheckedTo(0x58AFFF);
  if (!isXP) {
    b->SetBorderDownColor(0x385D3F);
    b->SetBorderHotColor(0x385D3F);
  }
  // Narrower than the test above: Classic and Whidbey take the shared hot and down borders but
  // keep their present checked border.
  if (!isXP && Value != bsOffice2003Classic && Value != bsWhidbeyStyle) b->SetBorderCheckedColor(0x385D3F);
  b->SetCaptionTextColor(0x000000);
  b->SetCaptionTextColorChecked(0x000000);
  b->SetCaptionTextColorDown(0x000000);
  b->SetCaptionTextColorHot(0x000000);

  // Glow buttons.
  TGlowButtonAppearance* g = GlowButtonAppearance();
  g->SetColor(0xEEDBC8);
  g->SetColorTo(0xF6DDC9);
  g->SetColorMirror(0xEDD4C0);
  g->SetColorMirrorTo(0xF7E1D0);
  g->SetBorderColor(0xE0B99B);
  g->SetGradient(ggVertical);
  g->SetGradientMirror(ggVertical);
  // The styles excluded here already have their orange states from the common part. For the rest,
  // sig.GlowHot replaces just the first of the five hot colours; Office 2010 Blue, for example,
  // starts at 0x8AE3FD and continues with 0xACECFF. Windows 7 also gets its own hot border,
  // 0x00B7FF.
  if (!HasCommonGlowStates(Value)) {
    TColor hot[5] = {sig.GlowHot, 0xACECFF, 0x59DAFF, 0xA4E9FF, isWin7 ? TColor(0x00B7FF) : TColor(0x99CEDB)};
    SetGlowStates(g, hot, kOrangeDown, kOrangeChecked);
    // SetGlowStates sets no checked border, so it is added here; Classic and Vista keep the one
    // they have.
    if (Value != bsOffice2003Classic && Value != bsWindowsVista) g->SetBorderColorChecked(0x45667B);
  }
  if (isWin7) {
    g->SetColorDisabled(clNone);
    g->SetColorDisabledTo(clNone);
    g->SetColorMirrorDisabled(clNone);
    g->SetColorMirrorDisabledTo(clNone);
    g->SetBorderColorDisabled(0x808080);
  }
  // Has to follow the normal, hot, down, checked and disabled settings above, since this copy
  // passes them on to the compact buttons. Anything set on g after this point would not be part of
  // it.
  CompactGlowButtonAppearance()->Assign(g);
  // Luna and Silver keep the copied normal face but replace the orange states of the compact
  // buttons. Obsidian is not included and stays orange. Swapping this block with the copy above
  // would lose these colours.
  if (Value == bsOffice2007Luna || Value == bsOffice2007Silver) {
    const TColor hot[5] = {0xF7F7EF, 0xF7E7D6, 0xF7EAC3, 0xF7E7D6, 0xE7D6B5};
    const TColor down[5] = {0xDEC6AD, 0xCEAD8C, 0xFFD6B5, 0xC69473, 0xB7A38E};
    const TColor checked[4] = {0xDEC6AD, 0xCEAD8C, 0xFFD6B5, 0xC69473};
    SetGlowStates(CompactGlowButtonAppearance(), hot, down, checked);
    CompactGlowButtonAppearance()->SetBorderColorChecked(0xB7A38E);
  }

  // Toolbar captions.
  TCaptionAppearance* c = CaptionAppearance();
  c->SetCaptionColor(0xF2DAC2);
  c->SetCaptionColorTo(0xF0D9C1);
  c->SetCaptionColorHot(0xFFE0C8);
  c->SetCaptionColorHotTo(0xFFEDD6);
  c->SetCaptionTextColor(0xAA6A3E);
  c->SetCaptionTextColorHot(0xAA6A3E);
  // Luna and Obsidian keep their present caption border. For the others clDefault is turned into
  // clNone, so Office 2010 Silver gets no border colour while Office 2010 Blue gets 0xC7B29F.
  if (Value != bsOffice2007Luna && !isObsidian) c->SetCaptionBorderColor(sig.BorderColor == clDefault ? clNone : sig.BorderColor);
  if (is2010) c->SetCaptionBorderColorHot(0x1475FF);

  // Ribbon tabs.
  TTabAppearance* t = TabAppearance();
  t->SetBorderColor(clNone);
  t->SetBorderColorDisabled(clNone);
  t->SetBorderColorHot(0xEABC99);
  t->SetBorderColorSelected(0xE3B28D);
  t->SetBorderColorSelectedHot(0x60CCF9);
  t->SetTextColor(sig.TabText);
  t->SetTextColorHot(sig.TabText);
  t->SetTextColorSelected(sig.TabText);
  // The Windows 8 flag matters for the Office 2010 styles alone: they use the lighter 0xC0C0C0
  // when it is set. In every other case disabled text is 0x808080.
  t->SetTextColorDisabled(is2010 ? (GetWin8Flag() ? TColor(0xC0C0C0) : TColor(0x808080)) : TColor(0x808080));
  t->SetColorSelected(0xFEF6F0);
  t->SetColorSelectedTo(0xFAF1E9);
  t->SetColorMirrorSelected(0xFAF1E9);
  t->SetColorMirrorSelectedTo(0xF6EAE0);
  t->SetColorDisabled(0xFFFFFF);
  t->SetColorDisabledTo(0xC0C0C0);
  t->SetColorMirrorDisabled(0xFFFFFF);
  t->SetColorMirrorDisabledTo(0xC0C0C0);
  t->SetColorHot(0xDDE5E4);
  t->SetColorHotTo(0xFFDEC5);
  t->SetColorMirrorHot(0xD5DFDD);
  t->SetColorMirrorHotTo(0xA3D3E1);
  t->SetGradient(ggVertical);
  t->SetGradientDisabled(ggVertical);
  t->SetGradientHot(is2007 ? ggRadial : ggVertical);
  t->SetGradientMirrorDisabled(ggVertical);
  t->SetGradientMirrorHot(ggVertical);
  t->SetGradientMirrorSelected(ggVertical);
  t->SetGradientSelected(ggVertical);
  t->SetShadowColor(0xE8C7AE);
  // Vista, Terminal and the Office 2010 styles keep their present highlight colour; the selected,
  // down and hot highlights below are set for every style.
  if (Value != bsWindowsVista && Value != bsTerminal && !is2010) t->SetHighLightColor(0xFFFABF);
  t->SetHighLightColorSelected(0x63CCF8);
  t->SetHighLightColorSelectedHot(0xBDFFFF);
  t->SetHighLightColorDown(0xFFFBD0);
  t->SetHighLightColorHot(0xFDF4ED);
  if (isWin7) {
    t->SetColor(0xFFFFFF);
    t->SetColorTo(0xFFFFFF);
    t->SetColorMirror(0xFFFFFF);
    t->SetColorMirrorTo(0xFFFFFF);
    t->SetBorderColorDown(0xDBC9BA);
  }
  t->BackGround()->SetColor(0xFFDBBF);
  t->BackGround()->SetColorTo(clNone);
  if (isObsidian) t->BackGround()->SetDirection(gdVertical);

  // Ribbon pages and the pager caption.
  TVistaPageBackground* p = PageAppearance();
  p->SetBorderColor(0xE3B28D);
  p->SetColor(0xF3E5DA);
  p->SetColorTo(0xF0DED0);
  p->SetColorMirror(0xEDD9C8);
  p->SetColorMirrorTo(0xFFF4E3);
  p->SetGradient(ggVertical);
  p->SetGradientMirror(ggVertical);
  p->SetShadowColor(0xC4AA96);
  p->SetHighLightColor(0xFDF9CE);
  TVistaTextBackground* pc = PagerCaption();
  pc->SetColor(0xECE7E2);
  pc->SetColorTo(0xEDE5DE);
  pc->SetColorMirror(0xECE1D8);
  pc->SetColorMirrorTo(0xEFEBDF);
  pc->SetBorderColor(0xF0CAAE);
  pc->SetGradient(ggVertical);
  pc->SetGradientMirror(ggVertical);
  // Replaces the caption text colours from the common part. Other gradient styles keep 0x808080
  // and 0xFF0000 from there. Obsidian gets white extended text, the same white as its tab text.
  if (is2007) {
    pc->SetTextColor(0xAA6A3E);
    pc->SetTextColorExtended(isObsidian ? 0xFFFFFF : 0x797069);
    pc->Font()->SetSize(10);
  }

  // The quick access toolbar.
  TQATAppearance* q = QATAppearance();
  q->SetColor(0xF4E7DE);
  q->SetColorTo(0xEED8C9);
  q->SetBorderColor(0xD5B39A);
  q->SetFullSizeColor(0xEDCDB2);
  q->SetFullSizeColorTo(0xEAC5AA);
  q->SetFullSizeBorderColor(0xCDA17E);

  // Tab groups.
  TGroupAppearance* ga = GroupAppearance();
  // These outer group colours are also written for the Office 2010 styles, where the orange group
  // block later replaces them: the border, for instance, goes from 0xC2C2C2 to 0x1475FF.
  ga->SetTextColor(sig.TabText);
  ga->SetColor(sig.GroupColor);
  ga->SetColorTo(0xD8E2E1);
  ga->SetColorMirror(0xD8E2E1);
  ga->SetColorMirrorTo(0xA5E1E9);
  ga->SetGradient(ggVertical);
  ga->SetGradientMirror(ggVertical);
  ga->SetBorderColor(0xC2C2C2);
  if (is2010) return;  // the orange group block fills the group's inner objects

  TCustomTabAppearance* gt = ga->TabAppearance();
  gt->SetColorHot(0xDDE5E4);
  gt->SetColorHotTo(0xFFDEC5);
  gt->SetColorMirrorHot(0xD5DFDD);
  gt->SetColorMirrorHotTo(0xA3D3E1);
  // The Office 2007 styles use radial gradients on group tabs as they do on hot ribbon tabs.
  // Windows 7 gets a vertical main gradient and keeps its present mirror gradient.
  gt->SetGradient(is2007 ? ggRadial : ggVertical);
  if (!isWin7) gt->SetGradientMirror(is2007 ? ggRadial : ggVertical);
  gt->SetColorSelected(0x9EDFFB);
  gt->SetColorSelectedTo(0xBAE8FC);
  gt->SetColorMirrorSelected(0xBAE8FC);
  gt->SetColorMirrorSelectedTo(0xD4F1FD);
  gt->SetTextColorSelected(sig.TabText);
  gt->SetBorderColorSelected(0xA0BFCC);
  gt->SetBorderColorSelectedHot(0xA0BFCC);
  gt->SetBorderColorHot(0xA0BFCC);
  gt->SetBorderColor(0xA0BFCC);
  gt->SetTextColor(sig.TabText);
  gt->SetTextColorHot(sig.TabText);
  // The group tab effects cover fewer styles than the ribbon tab effects: Office 2003 styles, for
  // example, set the ribbon highlights but leave these alone.
  if (Value == bsOffice2007Luna || isObsidian || isXP || isWin7) {
    gt->SetShadowColor(0xE8C7AE);
    gt->SetHighLightColor(0xFFFABF);
    gt->SetHighLightColorSelected(0x63CCF8);
    gt->SetHighLightColorSelectedHot(0xBDFFFF);
    gt->SetHighLightColorDown(0xFFFBD0);
    gt->SetHighLightColorHot(0xFDF4ED);
  }
  if (isWin7) {
    gt->SetColor(0xFFFFFF);
    gt->SetColorTo(0xFFFFFF);
    gt->SetColorMirror(0xFFFFFF);
    gt->SetColorMirrorTo(0xFFFFFF);
    gt->SetColorDisabled(clNone);
    gt->SetColorDisabledTo(clNone);
    gt->SetColorMirrorDisabled(clNone);
    gt->SetColorMirrorDisabledTo(clNone);
    gt->SetBorderColorDown(0x00B7FF);
    gt->SetGradientHot(ggVertical);
    gt->SetGradientMirrorHot(ggVertical);
    gt->SetGradientSelected(ggVertical);
    gt->SetGradientMirrorSelected(ggVertical);
    gt->SetGradientDisabled(ggVertical);
    gt->SetGradientMirrorDisabled(ggVertical);
  }

  TVistaPageBackground* gp = ga->PageAppearance();
  gp->SetColor(0xD6F2FE);
  gp->SetColorTo(0xF9F9F9);
  gp->SetColorMirror(0xF9F9F9);
  gp->SetColorMirrorTo(0xF9F9F9);
  gp->SetBorderColor(0xC2C2C2);
  gp->SetGradient(ggVertical);
  gp->SetGradientMirror(ggVertical);
  // A shorter list than for the group tabs above, as the XP styles are left out here.
  if (Value == bsOffice2007Luna || isObsidian || isWin7) {
    gp->SetShadowColor(0xC4AA96);
    gp->SetHighLightColor(0xFDF9CE);
  }

  TToolBarAppearance* gb = ga->ToolBarAppearance();
  gb->SetBorderColor(0xCCD1D3);
  gb->SetBorderColorHot(0xC7C7C7);
  gb->Color()->SetColor(0xECF8FD);
  gb->Color()->SetColorTo(0xF9F9F9);
  gb->ColorHot()->SetColor(0xEEF4F5);
  gb->ColorHot()->SetColorTo(0xFDFBFA);

  TCaptionAppearance* gc = ga->CaptionAppearance();
  gc->SetCaptionColor(0xF2DAC2);
  gc->SetCaptionColorTo(0xF0D9C1);
  gc->SetCaptionColorHot(0xFFE0C8);
  gc->SetCaptionColorHotTo(0xFFEDD6);
  gc->SetCaptionTextColor(0xAA6A3E);
  gc->SetCaptionTextColorHot(0xAA6A3E);
  // Windows 7 group captions share the border colour 0x00B7FF with its hot glow buttons and its
  // group colour.
  if (isWin7) {
    gc->SetCaptionBorderColor(0x00B7FF);
    gc->SetCaptionBorderColorHot(0x00B7FF);
  }
}

// The orange tab groups of the Office 2010 styles.
void TAdvToolBarOfficeStyler::ApplyOrangeGroupBlock() {
  // Reads the ribbon's tab, page and caption appearances and the styler's ColorHot, so it must run
  // after those have their final values; run earlier, it would spread the previous style's colours
  // into the groups.
  TGroupAppearance* ga = GroupAppearance();
  ga->SetTextColor(0xFFFFFF);
  ga->SetColor(0x46C0FF);
  ga->SetColorTo(0x46C0FF);
  ga->SetColorMirror(0x46C0FF);
  ga->SetColorMirrorTo(0x46C0FF);
  ga->SetGradient(ggVertical);
  ga->SetGradientMirror(ggVertical);
  ga->SetBorderColor(0x1475FF);
  ga->TabAppearance()->Assign(TabAppearance());
  ga->PageAppearance()->Assign(PageAppearance());
  ga->CaptionAppearance()->Assign(CaptionAppearance());
  TToolBarAppearance* gb = ga->ToolBarAppearance();
  // The toolbar fill is built from the page's first and last colours. After the gradient scheme
  // that means 0xF3E5DA to 0xFFF4E3 with border 0xE3B28D, and the hot fill ends at 0xFBEDDC from
  // the styler's ColorHot mirror.
  gb->Color()->SetColor(PageAppearance()->Color());
  gb->Color()->SetColorTo(PageAppearance()->ColorMirrorTo());
  gb->SetBorderColor(PageAppearance()->BorderColor());
  gb->ColorHot()->SetColor(PageAppearance()->Color());
  gb->ColorHot()->SetColorTo(ColorHot()->Mirror()->ColorMirrorTo());
  // These borders come after the Assign of the tab appearance, which would otherwise overwrite
  // them with the ribbon's own border colours.
  ga->TabAppearance()->SetBorderColorHot(0x1475FF);
  ga->TabAppearance()->SetBorderColorSelected(0x1475FF);
  ga->TabAppearance()->SetBorderColorSelectedHot(0x1475FF);
}

// ---- Flat schemes -----------------------------------------------------------------
void TAdvToolBarOfficeStyler::ApplyFlatScheme(TToolBarStyle Value) {
  // Holds two sets of toolbar colours. Base and the first three handle colours are applied at
  // once; Base2, the Handle2 colours and Border2 replace them when an Office 2013 style has no
  // pager. The tones and PagerBackground are read just when there is a pager.
  struct TFlat {
    TColor Base, HandleNormal, HandleHot, HandleDown;
    TColorTone TabBackground, TabSelected, TabHover;
    TColor PagerBackground, Base2, Handle2Normal, Handle2Hot, Handle2Down, Border2;
  };
  // The trailing zeros fill the second set, which is never read for Windows 8 because the branch
  // without a pager excludes it.
  static const TFlat kWindows8{0xF7F6F5, 0xECECEB, 0xF7EFE8, 0xF7E0C9,
                               {0xF7F6F5, 0xDCDBDA, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0x000000},
                               {0xFFFDFD, 0xECECEB, 0x000000}, 0xFFFFFF, 0, 0, 0, 0, 0};
  static const TFlat kWhite{0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0,
                            {0xFFFFFF, 0xC0C0C0, 0x666666}, {0xC0C0C0, 0xC0C0C0, 0xFF0000},
                            {0xFFFFFF, 0xFFFFFF, 0x000000}, 0xFFFFFF, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080, 0xC0C0C0};
  static const TFlat kLightGray{0xFAFAFA, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0,
                                {0xFAFAFA, 0xC0C0C0, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0xFF0000},
                                {0xFAFAFA, 0xFAFAFA, 0xFF0000}, 0xF1F1F1, 0xFAFAFA, 0x808080, 0x707070, 0x808080,
                                0x808080};
  static const TFlat kGray{0xF3F3F3, 0xC0C0C0, 0xC0C0C0, 0xA0A0A0,
                           {0xF3F3F3, 0xC0C0C0, 0x000000}, {0xC0C0C0, 0xC0C0C0, 0xFF0000},
                           {0xF3F3F3, 0xF3F3F3, 0xFF0000}, 0xDEDEDE, 0xC0C0C0, 0x808080, 0x707070, 0x808080,
                           0x808080};
  const bool win8 = Value == bsWindows8;
  // Anything other than Windows 8, White and Light Gray falls through to the Gray table. The
  // reference stays valid because the tables are static.
  const TFlat& f = win8 ? kWindows8 : Value == bsOffice2013White ? kWhite : Value == bsOffice2013LightGray ? kLightGray : kGray;

  IAdvStylerPager* pager = FirstPager();
  // Kept as a lambda because it runs a second time when there is no pager. Both ends of each
  // gradient get the same colour, which gives a flat fill whatever the direction and step count.
  auto backgrounds = [this](TColor base) {
    DockColor()->SetColor(base);
    DockColor()->SetColorTo(base);
    DockColor()->SetDirection(gdHorizontal);
    DockColor()->SetSteps(128);
    Color()->SetColor(base);
    Color()->SetColorTo(base);
    Color()->SetDirection(gdVertical);
    Color()->SetSteps(64);
  };
  auto handles = [this](TColor normal, TColor hot, TColor down) {
    SetRightHandleColor(normal);
    SetRightHandleColorTo(normal);
    SetRightHandleColorHot(hot);
    SetRightHandleColorHotTo(hot);
    SetRightHandleColorDown(down);
    SetRightHandleColorDownTo(down);
  };
  backgrounds(f.Base);
  handles(f.HandleNormal, f.HandleHot, f.HandleDown);
  // Windows 8 keeps its present toolbar button borders; the Office 2013 styles remove the normal,
  // hot and down ones.
  if (!win8) {
    ButtonAppearance()->SetBorderColor(clNone);
    ButtonAppearance()->SetBorderHotColor(clNone);
    ButtonAppearance()->SetBorderDownColor(clNone);
  }
  SetRoundEdges(false);

  // Windows 8 uses fixed accents, the Office 2013 styles take theirs from AppColor. They are read
  // before the pager branch below rewrites the AppColor borders, so the glow buttons get the
  // border colours as they stood on entry. Moving these lines below that branch would make the hot
  // border equal to the hover fill.
  const TColor H = win8 ? TColor(0xF7EFE8) : AppColor()->HoverColor();
  const TColor HB = win8 ? TColor(0xF9CEA4) : AppColor()->HoverBorderColor();
  const TColor S = win8 ? TColor(0xF7E0C9) : AppColor()->SelectedColor();
  const TColor SB = win8 ? TColor(0xE4A262) : AppColor()->SelectedBorderColor();
  TGlowButtonAppearance* g = GlowButtonAppearance();
  // One solid colour with the second and mirror colours set to clNone, and a border in the same
  // colour, so a resting button shows no outline against a toolbar of that base colour.
  g->SetColor(f.Base);
  g->SetColorTo(clNone);
  g->SetColorMirror(clNone);
  g->SetColorMirrorTo(clNone);
  g->SetBorderColor(f.Base);
  g->SetGradient(ggVertical);
  g->SetGradientMirror(ggVertical);
  const TColor hot[5] = {H, clNone, clNone, clNone, HB};
  const TColor down[5] = {S, clNone, clNone, clNone, SB};
  const TColor checked[4] = {S, clNone, clNone, clNone};
  SetGlowStates(g, hot, down, checked);
  // Set separately because the checked array has no border entry; a checked button ends up with
  // the same fill and border as a pressed one.
  g->SetBorderColorChecked(SB);
  if (win8) {
    // Disabled buttons look like resting ones. The values are read back from g, so this must
    // follow the normal face settings; the fill becomes 0xF7F6F5 with clNone for the rest.
    g->SetColorDisabled(g->Color());
    g->SetColorDisabledTo(g->ColorTo());
    g->SetColorMirrorDisabled(g->ColorMirror());
    g->SetColorMirrorDisabledTo(g->ColorMirrorTo());
    g->SetBorderColorDisabled(g->BorderColor());
  }

  if (pager) {
    // One set of tones seeds the buttons, pager and tabs. The pager then differs in its background
    // brush alone, and the tabs in their background, selected and hover tones; their other states
    // keep the seed.
    const TColorTones tones = CreateMetroTones(true, 0xFFFFFF, 0x000000);
    TOfficeTones office;
    office.Buttons = tones;
    office.Pager = tones;
    office.Pager.Background.BrushColor = f.PagerBackground;
    office.Tab = tones;
    office.Tab.Background = f.TabBackground;
    office.Tab.Selected = f.TabSelected;
    office.Tab.Hover = f.TabHover;
    office.App = AppColor();
    if (win8) {
      // Writes the same four accents used for the glow buttons above into AppColor, so a change to
      // one place needs the same change in the other.
      AppColor()->SetHoverColor(0xF7EFE8);
      AppColor()->SetHoverBorderColor(0xF9CEA4);
      AppColor()->SetSelectedColor(0xF7E0C9);
      AppColor()->SetSelectedBorderColor(0xE4A262);
    } else {
      // For the Office 2013 styles the borders take the colour of their fill, so AppColor no
      // longer has distinct outlines once the pager receives the tones.
      AppColor()->SetHoverBorderColor(AppColor()->HoverColor());
      AppColor()->SetSelectedBorderColor(AppColor()->SelectedColor());
    }
    pager->SetOfficeTones(office, win8 ? gsWindows8 : gsOffice2013);
  } else if (!win8) {
    // Without a pager the Office 2013 styles overwrite the first set of colours. Gray, for
    // example, moves its toolbars from 0xF3F3F3 to 0xC0C0C0 and its normal handle from 0xC0C0C0 to
    // 0x808080. The glow buttons keep the first base colour, and the styler's border is set in
    // this branch alone.
    backgrounds(f.Base2);
    handles(f.Handle2Normal, f.Handle2Hot, f.Handle2Down);
    SetBorderColor(f.Border2);
  }
}
