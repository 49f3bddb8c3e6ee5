/*
 * Turns one style value into a full set of colours for the menu's buttons, its item rows and its
 * frame. SetStyle does the work: it first resets what the styles share, then picks a branch that
 * fills the three appearances through the helpers above it and adjusts single colours afterwards.
 * SetComponentStyle and ChangeStyle only translate their own arguments into a style and pass it
 * on. Colours are written as 0x00BBGGRR, with red in the lowest byte. Because the helpers
 * overwrite whole groups of colours, a branch's own adjustments have to come after the helper
 * calls.
 */
#include "ui/ribbon/AdvPreviewMenuStylers.h"

namespace {

// Sets the hot, down and checked looks that several styles share, leaving the normal and disabled
// ones alone. Only the checked border varies between callers. Since all of these colours are
// overwritten, a style that wants another hot or down colour must set it after this call.
void ButtonHotDownChecked2007(TGlowButtonAppearance* b, TColor CheckedBorder) {
  b->SetColorHot(TColor(0x00EBFDFF));
  b->SetColorHotTo(TColor(0x00ACECFF));
  b->SetColorMirrorHot(TColor(0x0059DAFF));
  b->SetColorMirrorHotTo(TColor(0x00A4E9FF));
  b->SetBorderColorHot(TColor(0x0099CEDB));
  b->SetColorDown(TColor(0x0076AFF1));
  b->SetColorDownTo(TColor(0x004190F3));
  b->SetColorMirrorDown(TColor(0x000E72F1));
  b->SetColorMirrorDownTo(TColor(0x004C9FFD));
  b->SetBorderColorDown(TColor(0x0045667B));
  b->SetColorChecked(TColor(0x00B5DBFB));
  b->SetColorCheckedTo(TColor(0x0078C7FE));
  b->SetColorMirrorChecked(TColor(0x009FEBFD));
  b->SetColorMirrorCheckedTo(TColor(0x0056B4FE));
  b->SetBorderColorChecked(CheckedBorder);
  // These setters share one signature, so a list of member pointers can apply the same gradient to
  // each state, both for the main part and for the mirror part.
  for (auto set : {&TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                   &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                   &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked})
    (b->*set)(ggVertical);
}

// Each state gets the same colour at both ends of both gradients, so a row looks flat although its
// gradients are set to vertical. One border colour serves all three states. Passing clNone for a
// state removes its colour, as done for checked rows in the classic and XP styles.
void ItemHotDownChecked(TSelectionAppearance* m, TColor Hot, TColor Down, TColor Checked, TColor Border) {
  m->SetColorHot(Hot);
  m->SetColorHotTo(Hot);
  m->SetColorMirrorHot(Hot);
  m->SetColorMirrorHotTo(Hot);
  m->SetBorderColorHot(Border);
  m->SetColorDown(Down);
  m->SetColorDownTo(Down);
  m->SetColorMirrorDown(Down);
  m->SetColorMirrorDownTo(Down);
  m->SetBorderColorDown(Border);
  m->SetColorChecked(Checked);
  m->SetColorCheckedTo(Checked);
  m->SetColorMirrorChecked(Checked);
  m->SetColorMirrorCheckedTo(Checked);
  m->SetBorderColorChecked(Border);
  for (auto set : {&TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                   &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                   &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked})
    (m->*set)(ggVertical);
}

// C to CT is the main gradient and CM to CMT the mirror one, matching the upper and lower halves
// that PaintGlowButtonFace paints. Passing one colour four times gives a flat button.
void ButtonNormal(TGlowButtonAppearance* b, TColor C, TColor CT, TColor CM, TColor CMT, TColor Border) {
  b->SetColor(C);
  b->SetColorTo(CT);
  b->SetColorMirror(CM);
  b->SetColorMirrorTo(CMT);
  b->SetBorderColor(Border);
  b->SetGradient(ggVertical);
  b->SetGradientMirror(ggVertical);
}

// The border comes first here but last in ButtonNormal, and since all arguments are TColor the
// compiler will not notice a mix-up. The frame's gradient directions are set once in SetStyle, not
// here.
void Frame(AdvPreviewMenu::TVistaBackground* f, TColor Border, TColor C, TColor CT, TColor CM, TColor CMT) {
  f->SetBorderColor(Border);
  f->SetColor(C);
  f->SetColorTo(CT);
  f->SetColorMirror(CM);
  f->SetColorMirrorTo(CMT);
}

}  // namespace

// Each call starts from a common base, so that a branch needs to state only its differences and
// little carries over from the style before. The button's disabled colours are not touched by any
// branch.
void TAdvPreviewMenuOfficeStyler::SetStyle(TPreviewMenuStyle Value) {
  FStyle = Value;
  // Set before the custom check, so choosing psCustom also returns to rounded buttons. Otherwise
  // the square buttons of the 2013 looks would survive a change to another style.
  RoundedButtons = true;
  // A custom style keeps the colours as they are, so that the user's own values or the last preset
  // can serve as a starting point.
  if (Value == psCustom) return;
  auto* b = ButtonAppearance();
  auto* m = MenuItemAppearance();
  auto* f = FrameAppearance();
  // Rows have no face or border of their own in the normal and disabled states, and no branch
  // below sets these colours again. clNone is the value for which PaintGlowButtonFace skips a fill
  // or an outline.
  for (auto set : {&TGlowButtonAppearance::SetColor, &TGlowButtonAppearance::SetColorTo,
                   &TGlowButtonAppearance::SetColorMirror, &TGlowButtonAppearance::SetColorMirrorTo,
                   &TGlowButtonAppearance::SetBorderColor, &TGlowButtonAppearance::SetColorDisabled,
                   &TGlowButtonAppearance::SetColorDisabledTo, &TGlowButtonAppearance::SetColorMirrorDisabled,
                   &TGlowButtonAppearance::SetColorMirrorDisabledTo, &TGlowButtonAppearance::SetBorderColorDisabled})
    (m->*set)(clNone);
  for (auto set : {&TGlowButtonAppearance::SetGradient, &TGlowButtonAppearance::SetGradientMirror,
                   &TGlowButtonAppearance::SetGradientDisabled, &TGlowButtonAppearance::SetGradientMirrorDisabled})
    (m->*set)(ggVertical);
  // The left colour holds for all presets. The right one is a default that only the three Office
  // 2007 styles keep; the other branches replace it.
  LeftFrameColor = clWhite;
  RightFrameColor = TColor(0x00EEEAE9);
  f->SetGradient(ggVertical);
  f->SetGradientMirror(ggVertical);
  // Black is restored for all three states because some branches change them. Without this, the
  // white hot text of psWindowsXP would remain on the pale hot rows of the next style.
  m->SetTextColor(clBlack);
  m->SetTextColorHot(clBlack);
  m->SetTextColorDown(clBlack);
  m->SetRounded(true);
  switch (Value) {
    case psOffice2003Blue:
    case psOffice2003Silver:
    case psOffice2003Olive:
    case psWhidbeyStyle:
      ButtonHotDownChecked2007(b, TColor(0x0045667B));
      ItemHotDownChecked(m, TColor(0x00C2EEFF), TColor(0x003E80FE), TColor(0x006FC0FF), TColor(0x00385D3F));
      SubItemTitleFont()->SetStyle(TFontStyles{fsBold});
      // The outer labels let only four styles in here, so the default branch is psWhidbeyStyle.
      // The states set above are common to all four; only the normal button, the frame and the
      // right colour differ.
      switch (Value) {
        case psOffice2003Blue:
          ButtonNormal(b, TColor(0x00EEDBC8), TColor(0x00F6DDC9), TColor(0x00EDD4C0), TColor(0x00F7E1D0),
                       TColor(0x00E0B99B));
          Frame(f, TColor(0x00385D3F), TColor(0x00E7B38F), TColor(0x00E7B38F), TColor(0x00E7B38F),
                TColor(0x00F6F6F6));
          RightFrameColor = TColor(0x00FDE9DB);
          break;
        case psOffice2003Silver:
          ButtonNormal(b, TColor(0x00E6E9E2), TColor(0x00EDEEEA), TColor(0x00DADCD4), TColor(0x00F0F0EC),
                       TColor(0x00927476));
          Frame(f, TColor(0x00947C7C), TColor(0x00E6D8D8), TColor(0x00E6D8D8), TColor(0x00E6D8D8),
                TColor(0x00F6F6F6));
          RightFrameColor = TColor(0x00F3EDED);
          break;
        case psOffice2003Olive:
          ButtonNormal(b, TColor(0x00CFF0EA), TColor(0x00CFF0EA), TColor(0x00B8E4DB), TColor(0x00D8F2EE),
                       TColor(0x008CC0B1));
          Frame(f, TColor(0x00588060), TColor(0x0082C0AF), TColor(0x0082C0AF), TColor(0x0082C0AF),
                TColor(0x00F6F6F6));
          RightFrameColor = TColor(0x00E3F1EE);
          break;
        default:
          ButtonNormal(b, TColor(0x00F5F9FA), TColor(0x00F5F9FA), TColor(0x00E8EEF0), TColor(0x00F5F9FA),
                       TColor(0x00C0C0C0));
          Frame(f, TColor(0x00808080), TColor(0x00D8D5D4), TColor(0x00D8D5D4), TColor(0x00D8D5D4),
                TColor(0x00F6F6F6));
          RightFrameColor = TColor(0x00F5F3F2);
          break;
      }
      break;
    case psOffice2007Luna:
    case psOffice2007Obsidian:
    case psOffice2007Silver:
      ButtonHotDownChecked2007(b, TColor(0x0045667B));
      ItemHotDownChecked(m, TColor(0x00EBFDFF), TColor(0x0076AFF1), TColor(0x00B5DBFB), TColor(0x0045667B));
      SubItemTitleFont()->SetStyle(TFontStyles{fsBold});
      ButtonNormal(b, TColor(0x00F3F3F1), TColor(0x00F5F5F3), TColor(0x00EEEAE7), TColor(0x00D6D0CB),
                   TColor(0x00C1BEBD));
      // The three 2007 styles differ only in their frame colours. The last branch is
      // psOffice2007Luna.
      if (Value == psOffice2007Obsidian)
        Frame(f, TColor(0x00535353), TColor(0x00686868), TColor(0x00535353), TColor(0x00535353), TColor(0x00474747));
      else if (Value == psOffice2007Silver)
        Frame(f, TColor(0x00A09C9A), TColor(0x00E8E3E0), TColor(0x00DCD7D4), TColor(0x00DCD7D4), TColor(0x00D1CDCA));
      else
        Frame(f, TColor(0x00A0816A), TColor(0x00F6E8DB), TColor(0x00F0DCC6), TColor(0x00F0DCC6), TColor(0x00E8CDB3));
      // Read as blue 8B, green 42, red 15, this is a dark blue. It replaces the black for normal
      // rows only, so hot and pressed rows stay black.
      m->SetTextColor(TColor(0x008B4215));
      break;
    case psOffice2003Classic:
    case psWindowsXP:
      ButtonNormal(b, clWhite, TColor(0x00DCD8B9), clWhite, TColor(0x00DCD8B9), clBtnShadow);
      b->SetColorHot(TColor(0x00EFD3C6));
      b->SetColorHotTo(TColor(0x00EFD3C6));
      b->SetBorderColorHot(clHighlight);
      b->SetColorDown(TColor(0x00B59284));
      b->SetColorDownTo(TColor(0x00B59284));
      b->SetBorderColorDown(clHighlight);
      b->SetColorChecked(TColor(0x00B9D8DC));
      b->SetBorderColorChecked(clBlack);
      // Hot and pressed rows share one strong blue (red 31, green 6A, blue C5), which is why their
      // text is turned white just below. Checked rows get neither colour nor border.
      ItemHotDownChecked(m, TColor(0x00C56A31), TColor(0x00C56A31), clNone, clNone);
      m->SetTextColorHot(clWhite);
      m->SetTextColorDown(clWhite);
      Frame(f, TColor(0x00808080), TColor(0x00D8D5D4), TColor(0x00D8D5D4), TColor(0x00D8D5D4), TColor(0x00F0F0F0));
      RightFrameColor = TColor(0x00F5F3F2);
      break;
    case psOfficeXP:
      ButtonNormal(b, clWhite, TColor(0x00C9D1D5), clWhite, TColor(0x00C9D1D5), clBlack);
      ButtonHotDownChecked2007(b, TColor(0x0045667B));
      ItemHotDownChecked(m, TColor(0x00EFD3C6), TColor(0x00EFD3C6), clHighlight, clHighlight);
      Frame(f, TColor(0x007A868A), clBtnFace, clBtnFace, clBtnFace, clBtnFace);
      RightFrameColor = clBtnFace;
      break;
    case psWindows7:
    case psWindows8:
      // The scenic flag and the style together choose between three sets. psWindows7 with the flag
      // on takes this one, and either style with the flag off takes the next. psWindows8 with the
      // flag on is the one case left, and it falls through to the 2013 looks.
      if (GetScenicRibbonFlag() && Value == psWindows7) {
        ButtonNormal(b, TColor(0x00FCF9F6), TColor(0x00F6EDE3), TColor(0x00F6EDE3), TColor(0x00FBF5EE),
                     TColor(0x00C5B5A6));
        ButtonHotDownChecked2007(b, TColor(0x0045667B));
        ItemHotDownChecked(m, TColor(0x00FCEBDC), TColor(0x00FCDBC1), TColor(0x00FCE8D7), TColor(0x00CEA27D));
        Frame(f, TColor(0x00A69284), TColor(0x00FBEFE4), TColor(0x00F7E6D6), TColor(0x00F7E6D6),
              TColor(0x00FBEFE4));
        RightFrameColor = TColor(0x00FAF5EF);
        m->SetTextColor(TColor(0x00644225));
        break;
      }
      if (Value == psWindows7 || !GetScenicRibbonFlag()) {
        ButtonNormal(b, TColor(0x00FDFBFA), TColor(0x00F4EEE9), TColor(0x00EDE4DC), TColor(0x00F6F1EC),
                     TColor(0x00B9A898));
        ButtonHotDownChecked2007(b, TColor(0x0045667B));
        ItemHotDownChecked(m, TColor(0x00FDF4E8), TColor(0x00F9E2C6), TColor(0x00FBEBD7), TColor(0x00E5C29A));
        Frame(f, TColor(0x00B9A898), TColor(0x00F7EFE8), TColor(0x00EFE3D7), TColor(0x00EFE3D7),
              TColor(0x00F7EFE8));
        RightFrameColor = TColor(0x00F7F2ED);
        break;
      }
      [[fallthrough]];
    case psOffice2013White:
    case psOffice2013Lightgray:
    case psOffice2013Gray: {
      // For the three 2013 styles both values are equal, for example DEDEDE twice for
      // psOffice2013Gray. They differ only for psWindows8 arriving from above, which has white
      // buttons but F1F1F1 as its right frame colour.
      const TColor shade = Value == psOffice2013Lightgray ? TColor(0x00F8F7F6)
                           : Value == psOffice2013Gray    ? TColor(0x00DEDEDE)
                                                          : clWhite;
      const TColor frame = Value == psOffice2013White      ? clWhite
                           : Value == psOffice2013Lightgray ? TColor(0x00F8F7F6)
                           : Value == psOffice2013Gray      ? TColor(0x00DEDEDE)
                                                            : TColor(0x00F1F1F1);
      ButtonNormal(b, shade, shade, shade, shade, TColor(0x00ABABAB));
      ButtonHotDownChecked2007(b, TColor(0x00E3BD91));
      // These blue tones replace the shared hot and down colours, so they must stay below the
      // ButtonHotDownChecked2007 call, which would otherwise overwrite them.
      b->SetColorHot(TColor(0x00F7E6CD));
      b->SetColorHotTo(TColor(0x00F7E6CD));
      b->SetColorDown(TColor(0x00F1D19F));
      b->SetColorDownTo(TColor(0x00F1D19F));
      ItemHotDownChecked(m, TColor(0x00F7E6CD), TColor(0x00F1D19F), TColor(0x00F1D19F), TColor(0x00E3BD91));
      // Square corners apply to buttons and rows alike. Both flags were set to true near the top,
      // so this has to come later.
      RoundedButtons = false;
      m->SetRounded(false);
      Frame(f, clBlack, TColor(0x00F8F7F6), clWhite, TColor(0x00DEDEDE), TColor(0x00F1F1F1));
      RightFrameColor = frame;
      m->SetTextColor(TColor(0x00644225));
      break;
    }
    default:  // Vista, Office 2010 and terminal looks share one set here.
      ButtonNormal(b, TColor(0x00FDFDFD), TColor(0x00F0F0F0), TColor(0x00E8E8E8), TColor(0x00F4F4F4),
                   TColor(0x00B0B0B0));
      ButtonHotDownChecked2007(b, TColor(0x0045667B));
      ItemHotDownChecked(m, TColor(0x00FDF4E8), TColor(0x00F9E2C6), TColor(0x00FBEBD7), TColor(0x00E5C29A));
      Frame(f, TColor(0x00A0A0A0), TColor(0x00F5F5F5), TColor(0x00ECECEC), TColor(0x00ECECEC), TColor(0x00F5F5F5));
      RightFrameColor = TColor(0x00F7F7F7);
      // Only the pressed text differs for psTerminal; its other colours are those of the shared
      // set.
      if (Value == psTerminal) m->SetTextColorDown(clWhite);
      break;
  }
}

// Maps the application-wide style to the menu's by position. Ordinals below tsCustom are equal in
// both enums, and those above it are one higher in the menu's: with tsCustom at n, n - 1 stays n -
// 1 while n + 1 becomes n + 2. The cast checks nothing, so a value added to either enum must keep
// this alignment. Unlike SetStyle with psCustom, tsCustom changes nothing at all, not even the
// stored style.
void TAdvPreviewMenuOfficeStyler::SetComponentStyle(TKSStyle AStyle) {
  if (AStyle == tsCustom) return;
  const Integer ordinal = static_cast<Integer>(AStyle);
  SetStyle(static_cast<TPreviewMenuStyle>(AStyle < tsCustom ? ordinal : ordinal + 1));
}

void TAdvPreviewMenuOfficeStyler::ChangeStyle(bool AWin7, Integer /*AStyle*/) {
  // While the form is being loaded, properties are still being read from its stream, and applying
  // a preset now could overwrite colours already read.
  if (ComponentState().Contains(csLoading)) return;
  // The second argument plays no part, so anything but Windows 7 becomes Luna. For psWindows7 the
  // scenic flag still decides between two sets in SetStyle.
  SetStyle(AWin7 ? psWindows7 : psOffice2007Luna);
}
