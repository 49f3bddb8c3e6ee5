// Where the tabs of an Office pager lie: the tab row, the button block at its
// end, the layout area, each tab's rectangle, and the tab scroller.
#include <algorithm>

#include "classlib/Dialogs.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerPainting.h"

namespace OP = AdvOfficePager;

namespace {
// Marks a tab that has no place, because it is hidden, scrolled off or does not fit.
// LayoutTabContent tests Left == -1 and UpdateTabScroller tests Right == -1, so both edges must
// stay -1. Its area is zero, so Inside is false for it at any point and hit tests pass it by.
constexpr TRect Absent{-1, -1, -1, -1};
// The right and bottom edges do not belong to the rectangle, so two tabs that touch with no
// spacing cannot both claim the same pixel.
bool Inside(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }
}  // namespace

// ---- Shape queries -------------------------------------------------------------------

bool TAdvOfficePager::IsFlatTabShape() const {
  // An unrotated side tab with Rounding 1 counts as flat whatever its shape, while in other cases
  // the shape must also be tsRectangle. The ramp margins depend on this answer.
  const bool SideTabs = FTabPosition == tpLeft || FTabPosition == tpRight;
  return (FTabSettings->Shape() == tsRectangle && FTabSettings->Rounding() == 1) ||
         (SideTabs && !FRotateTabLeftRight && FTabSettings->Rounding() == 1);
}

Integer TAdvOfficePager::GetLeftRampMargin() const {
  const bool SideUnrotated = (FTabPosition == tpLeft || FTabPosition == tpRight) && !FRotateTabLeftRight;
  const TAdvTabShape S = FTabSettings->Shape();
  // The slanted edge needs length in addition to the caption. With Rounding 4 the margin is 4 * 2
  // + 5 = 13, and MeasureTabLength adds it to the tab.
  if (!IsFlatTabShape() && !SideUnrotated && (S == tsLeftRamp || S == tsLeftRightRamp))
    return FTabSettings->Rounding() * 2 + 5;
  return 0;
}

Integer TAdvOfficePager::GetRightRampMargin() const {
  const bool SideUnrotated = (FTabPosition == tpLeft || FTabPosition == tpRight) && !FRotateTabLeftRight;
  const TAdvTabShape S = FTabSettings->Shape();
  if (!IsFlatTabShape() && !SideUnrotated && (S == tsRightRamp || S == tsLeftRightRamp))
    return FTabSettings->Rounding() * 2 + 5;
  return 0;
}

// ---- Rectangles ----------------------------------------------------------------------

TCanvas* TAdvOfficePager::MeasureCanvas() {
  // Measuring needs no window: a small bitmap has the same fonts and 96 dpi.
  if (!FMeasureBitmap) {
    // Made at the first measurement and kept. The measuring methods share this one canvas, so each
    // must assign its own font before it measures.
    FMeasureBitmap = std::make_unique<TBitmap>();
    FMeasureBitmap->SetSize(1, 1);
  }
  return FMeasureBitmap->Canvas();
}

TRect TAdvOfficePager::GetTabRowRect() {
  TRect R = ClientRect();
  // With several rows the depth is FTabRowSize, which BuildTabRows computes, so this rectangle is
  // current only after the rows were built. The tab offset is not part of it.
  const Integer D = FMultiLine ? FTabRowSize : FTabSettings->Height();
  switch (FTabPosition) {
    case tpTop: R.Bottom = R.Top + D; break;
    case tpBottom: R.Top = R.Bottom - D; break;
    case tpLeft: R.Right = R.Left + D; break;
    case tpRight: R.Left = R.Right - D; break;
  }
  return R;
}

// The block grows from the end of the tab row towards the tabs, and GetTabLayoutRect ends the tabs
// where it begins. Anything that shows or hides a button here therefore changes the room for tabs.
TRect TAdvOfficePager::GetButtonBlockRect() {
  const TPageButtonSettings* BS = FButtonSettings.get();
  const Integer Size = BS->ButtonSize();
  // The number of scroll buttons: two in any case, plus the optional first and last ones.
  const Integer S = 2 + (BS->FirstButton() ? 1 : 0) + (BS->LastButton() ? 1 : 0);
  const Integer Height = FTabSettings->Height();
  TRect R = ClientRect();
  // Takes the near edge by reference so that one sum serves the left edge of a horizontal row and
  // the top edge of a vertical one. Example with E = 400, Size 16 and two scroll buttons: 394 - (4
  // + 32) = 358, and a close button moves it on to 339.
  auto Shorten = [&](Integer& Near) {
    if (FTabScroller->Visible()) Near -= 2 * S + S * Size;  // from E - 6 to E - 2S - S*Size - 6
    if (BS->PageListButton()) Near -= Size + 3;
    if (BS->CloseButton() && !FCloseOnTab) Near -= Size + 3;
    // An empty list of closed pages takes no room, so the block widens when the first page enters
    // the list.
    if (BS->ClosedListButton() && FClosedPageList->Count() > 0) Near -= Size + 3;
  };
  if (FTabPosition == tpTop || FTabPosition == tpBottom) {
    if (FTabPosition == tpTop) {
      // The block shares with the tabs the edge that faces the pages. With offset 4, height 26 and
      // button size 16 the bottom is 30 and the top 30 - 24 = 6. The bottom must be set first
      // because it is computed from the old top.
      R.Bottom = R.Top + FTabOffSet + Height;
      R.Top = R.Bottom - Size - 8;
    } else {
      R.Top = R.Bottom - Height - FTabOffSet;
      R.Bottom = R.Top + Size + 8;
    }
    const Integer E = R.Right - FTabSettings->EndMargin() - FPageMargin;
    R.Right = E - 3;
    R.Left = E - 6;
    Shorten(R.Left);
  } else {
    const Integer E = R.Bottom - FTabSettings->EndMargin() - FPageMargin;
    R.Bottom = E - 3;
    R.Top = E - 6;
    Shorten(R.Top);
    if (FTabPosition == tpLeft) {
      R.Right = R.Left + FTabOffSet + Height;
      R.Left = R.Right - Size - 8;
    } else {
      R.Left = R.Right - Height - FTabOffSet;
      R.Right = R.Left + Size + 8;
    }
  }
  return R;
}

TRect TAdvOfficePager::GetTabLayoutRect() {
  TRect R = ClientRect();
  const Integer Height = FTabSettings->Height();
  // Room for the insert button, which lies between the last tab and the button block and is not
  // counted in the block.
  const Integer Insert = FButtonSettings->ShowInsertButton() ? FButtonSettings->ButtonSize() + 6 : 0;
  const Integer Start = FTabSettings->StartMargin() + FPageMargin;
  const TRect Block = GetButtonBlockRect();
  switch (FTabPosition) {
    case tpTop:
    case tpBottom:
      if (FTabPosition == tpTop) {
        R.Top += FTabOffSet;
        R.Bottom = R.Top + Height;
      } else {
        // The top is derived from the client's bottom edge, so it must be computed before the next
        // line moves that edge.
        R.Top = R.Bottom - Height - FTabOffSet;
        R.Bottom -= FTabOffSet;
      }
      R.Left += Start;
      R.Right = Block.Left - Insert;
      break;
    case tpLeft:
    case tpRight:
      R.Top += Start;
      R.Bottom = Block.Top - Insert;
      if (FTabPosition == tpLeft) {
        R.Left += FTabOffSet;
        R.Right = R.Left + Height;
      } else {
        R.Left = R.Right - Height - FTabOffSet;
        R.Right -= FTabOffSet;
      }
      break;
  }
  return R;
}

Integer TAdvOfficePager::TabLength(TAdvOfficePage* Page, Integer Size) const {
  // Only pages that show a close button are lengthened for it. Example: Size 80 with button size
  // 16 becomes 100, and a check box makes it 120.
  if (FButtonSettings->CloseButton() && FCloseOnTab && Page->ShowClose()) Size += FButtonSettings->ButtonSize() + 4;
  // A fixed tab width replaces the measured size completely, including the room just added for the
  // close button.
  if (FTabSettings->Width() >= 1) return FTabSettings->Width();
  // 20 covers the 15 pixel box and its 5 pixel distance from the tab's edge, as GetTabCheckBoxRect
  // places it.
  return Size + (Page->ShowCheckBox() ? 20 : 0);
}

// A size of 0 x 0 means that the tab has no image. The page's own picture goes before the image
// lists, and a disabled page falls back to the normal picture or list when it has no disabled one.
TSize TAdvOfficePager::MeasureTabImage(Integer PageIndex) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount()) return TSize{0, 0};
  TAdvOfficePage* Page = AdvPages(PageIndex);
  const bool Disabled = !Page->Enabled();
  TGDIPPicture* Pic = Page->Picture();
  if (Disabled && !Page->DisabledPicture()->Empty()) Pic = Page->DisabledPicture();
  if (!Pic->Empty()) {
    Pic->GetImageSizes();
    return TSize{Pic->Width(), Pic->Height()};
  }
  // The size is that of the list, and the image index is not compared with the number of images in
  // it.
  if ((FImages || FDisabledImages) && Page->ImageIndex() >= 0) {
    if (Disabled && FDisabledImages) return TSize{FDisabledImages->Width(), FDisabledImages->Height()};
    if (FImages) return TSize{FImages->Width(), FImages->Height()};
  }
  return TSize{0, 0};
}

// Places the parts of a tab of fixed width along its reading direction. Only the two edges in that
// direction are written, and only for parts that are present, so the caller must set the other
// edges and give all three rectangles defined values beforehand. On an early return they stay as
// they were.
void TAdvOfficePager::LayoutTabContent(Integer PageIndex, TRect& CloseR, TRect& ImgR, TRect& TxtR) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || FTabSettings->Height() < 1 || FTabSettings->Width() < 1)
    return;
  TRect T = GetTabRect(PageIndex);
  if (T.Left == -1) return;
  const TRect U = T;  // unadjusted
  const bool Selected = PageIndex == FActivePageIndex;
  const TSize Img = MeasureTabImage(PageIndex);
  Integer IW = Img.cx;
  const Integer IH = Img.cy;
  const Integer TW = MeasureTabCaption(PageIndex).cx;
  const Integer BS = FButtonSettings->ButtonSize();
  const Integer B = FCloseOnTab ? BS : 0;
  auto CloseHere = [&](TCloseOnTabPos Pos) { return Selected && FCloseOnTab && FCloseOnTabPosition == Pos; };
  const TImagePosition IP = FTabSettings->ImagePosition();
  const TAdvTabShape Shape = FTabSettings->Shape();
  const Integer Rounding = FTabSettings->Rounding();
  const TAlignment Align = FTabSettings->Alignment();
  // An image above or below the caption takes no length from it, so it drops out of the sums
  // below.
  if (IP == ipTop || IP == ipBottom) IW = 0;
  // Side tabs that are not rotated carry horizontal text and are laid out like tabs at the top.
  const bool Horz = FTabPosition == tpTop || FTabPosition == tpBottom || !FRotateTabLeftRight;
  if (Horz) {
    if (Shape == tsRightRamp || Shape == tsLeftRightRamp) T.Right -= Rounding;
    if (Align != taCenter) return;
    // What is left after the parts and their gaps, halved to centre the group. Example: width 120,
    // selected with a close button of 16, image 16, text 40 gives 120 - 20 - 18 - 40 = 42. The
    // group starts 21 from the left: close 21 to 37, image 41 to 57, text 59 to 99, which leaves
    // 21 at the right.
    const Integer Free = U.Width() - (Selected && B > 0 ? B + 4 : 0) - (IW > 0 ? IW + 2 : 0) - TW;
    Integer X = T.Left + (Free > 0 ? Free / 2 : 0);
    if (CloseHere(cpLeft)) {
      CloseR.Left = X;
      CloseR.Right = X + BS;
      X = CloseR.Right + 4;
    }
    if (IP == ipLeft && IW > 0) {
      ImgR.Left = X;
      ImgR.Right = X + IW;
      X += IW + 2;
    }
    if (TW > 0) {
      TxtR.Left = X;
      TxtR.Right = X + TW;
      // The text rectangle keeps its full width, but the cursor stops at the tab's edge so that a
      // long caption does not push the following parts further out.
      X = std::min(X + TW, T.Right);
    }
    if (IP == ipRight && IW > 0) {
      ImgR.Left = X + 2;
      ImgR.Right = ImgR.Left + IW;
      X += IW + 2;
    }
    if (CloseHere(cpRight)) {
      // When the button would run over the tab's edge it is pulled back over the end of the
      // caption. Example without a ramp: right edge 100, X = 95 and BS = 16 gives 80 to 96.
      CloseR.Left = U.Right < X + BS ? T.Right - BS - 4 : X + 4;
      CloseR.Right = CloseR.Left + BS;
    }
    return;
  }
  // On a rotated tab the ramps lie at the lower and upper ends, so they shorten the height.
  if (Shape == tsLeftRamp || Shape == tsLeftRightRamp) T.Bottom -= Rounding;
  if (Shape == tsRightRamp || Shape == tsLeftRightRamp) T.Top += Rounding;
  // The free-space sum counts the image by its width, the cursor by its height.
  const Integer Free = U.Height() - (Selected && B > 0 ? B + 4 : 0) - (IW > 0 ? IW + 2 : 0) - TW;
  const Integer Half = Free / 2;
  const bool HasImage = IW > 0;
  // Walks from the top downwards with Y as the cursor, placing close button, image, text, image,
  // close button. The arguments say which close position and image position belong to the start
  // and which to the end, so each part is placed at one end at most.
  auto Down = [&](Integer Y, TCloseOnTabPos FirstClose, TImagePosition FirstImage, TImagePosition LastImage,
                  TCloseOnTabPos LastClose, bool CentredEnd) {
    if (CloseHere(FirstClose)) {
      CloseR.Top = Y;
      CloseR.Bottom = Y + BS;
      Y = CloseR.Bottom + 4;
    }
    if (IP == FirstImage && HasImage) {
      ImgR.Top = Y;
      ImgR.Bottom = Y + IH;
      Y += IH + 2;
    }
    TxtR.Top = Y;
    // The text is rotated, so its measured width runs along the tab's height.
    TxtR.Bottom = Y + TW;
    Y = std::min(Y + TW, T.Bottom);
    if (IP == LastImage && HasImage) {
      ImgR.Top = Y + 2;
      ImgR.Bottom = ImgR.Top + IH;
      Y += IH + 2;
    }
    if (CloseHere(LastClose)) {
      // A centred group that leaves no room at its end gets its button pulled back inside the
      // tab's lower edge.
      if (CentredEnd)
        CloseR.Top = U.Bottom < Y + BS ? U.Bottom - BS - 4 : Y + 4;
      else
        CloseR.Top = Y + 4;
      CloseR.Bottom = CloseR.Top + BS;
    }
  };
  // The mirror of Down: Y is the lower edge of the next part and shrinks, and the clamp is against
  // the top of the tab.
  auto Up = [&](Integer Y, TCloseOnTabPos FirstClose, TImagePosition FirstImage, TImagePosition LastImage,
                TCloseOnTabPos LastClose, bool CentredEnd) {
    if (CloseHere(FirstClose)) {
      CloseR.Top = Y - BS;
      CloseR.Bottom = CloseR.Top + BS;
      Y = CloseR.Top - 4;
    }
    if (IP == FirstImage && HasImage) {
      ImgR.Top = Y - IH;
      ImgR.Bottom = Y;
      Y = Y - IH - 2;
    }
    TxtR.Bottom = Y;
    TxtR.Top = Y - TW;
    Y = std::max(Y - TW, T.Top);
    if (IP == LastImage && HasImage) {
      ImgR.Top = Y - IH - 2;
      ImgR.Bottom = ImgR.Top + IH;
      // The gap of 2 was already taken off when the image was placed, so the cursor goes to the
      // image's top edge.
      Y = ImgR.Top;
    }
    if (CloseHere(LastClose)) {
      if (CentredEnd)
        CloseR.Bottom = Y - BS < U.Top ? U.Top + BS + 4 : Y - 4;
      else
        CloseR.Bottom = Y - 4;
      CloseR.Top = CloseR.Bottom - BS;
    }
  };
  if (FTabPosition == tpLeft) {
    // Up starts at T.Bottom, so taking half the free space off that edge centres the group. With
    // 42 free pixels the walk begins 21 above the end of the tab.
    if (Half > 0) T.Bottom -= Half;
    // On the left side text reads upwards, so its right end is the top. Right justification starts
    // there and takes the parts in reverse order; centring starts at the bottom with the left-hand
    // parts. Left justification leaves the rectangles untouched.
    if (Align == taRightJustify)
      Down(T.Top, cpRight, ipRight, ipLeft, cpLeft, false);
    else if (Align == taCenter)
      Up(T.Bottom, cpLeft, ipLeft, ipRight, cpRight, true);
  } else {
    if (Align == taRightJustify) {
      // On the right side text reads downwards, so the directions are exchanged: right
      // justification walks up from the bottom and centring walks down.
      Up(T.Bottom, cpRight, ipRight, ipLeft, cpLeft, false);
    } else if (Align == taCenter) {
      Down(std::min(T.Top + Half, T.Bottom), cpLeft, ipLeft, ipRight, cpRight, true);
    }
  }
}

TSize TAdvOfficePager::MeasureTabCaption(Integer PageIndex) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount()) return TSize{0, 0};
  TAdvOfficePage* Page = AdvPages(PageIndex);
  TCanvas* C = MeasureCanvas();
  C->Font()->Assign(FCurrentOfficePagerStyler->TabAppearance()->Font());
  C->RequireState(false, false, true);
  const String& Text = Page->Caption().empty() ? Page->WideCaption() : Page->Caption();
  if (Text.empty()) return TSize{0, 0};
  RECT Box{0, 0, 1000, 100};
  // DT_CALCRECT draws nothing and sets Box to the extent of the text. With DT_SINGLELINE the right
  // edge grows as needed, so 1000 is no limit on the caption.
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &Box,
           DT_CALCRECT | DT_SINGLELINE);
  TSize S{Box.right - Box.left, Box.bottom - Box.top};
  // Adds slack for these two antialiasing modes: a 12 character Caption gets 4 more pixels, a
  // WideCaption of the same length gets 12.
  if (FAntiAlias == aaNone || FAntiAlias == aaClearType)
    S.cx += Page->Caption().empty() ? Integer(Text.size()) : Integer(Text.size()) / 3;
  return S;
}

// Gives the length of a tab along its row: the width at the top or bottom, the height at the
// sides. The index is not checked here, so callers must pass an existing page.
Integer TAdvOfficePager::MeasureTabLength(Integer i, bool CaptionAligned) {
  TAdvOfficePage* Page = AdvPages(i);
  TCanvas* C = MeasureCanvas();
  TFont* Font = TabAppearanceOf(Page)->Font();
  C->Font()->Assign(Font);
  C->RequireState(false, false, true);
  const TSize Image = MeasureTabImage(i);
  if (FTabPosition == tpTop || FTabPosition == tpBottom) {
    TRect Text = Rect(0, 0, 0, 0);
    const bool UseCaption = !Page->Caption().empty();
    OP::DrawTabText(C, UseCaption && CaptionAligned ? FTabSettings->Alignment() : taLeftJustify,
                    Rect(0, 0, 1000, 100), Page->Caption(), Page->WideCaption(), Font, Page->Enabled(), false,
                    FAntiAlias, tpTop, false, FTabSettings->WordWrap(), Text);
    // The caption was laid out from 0, so its right edge serves as its width. Example without
    // ramps: margins of 4, text 50 gives 4 + 50 + 4 + 3 = 61, and an image 16 wide beside the text
    // makes it 79.
    Integer Size = GetLeftRampMargin() + FTabSettings->LeftMargin() + Text.Right + FTabSettings->RightMargin() +
                   GetRightRampMargin() + 3;
    if (FTabSettings->ImagePosition() == ipLeft || FTabSettings->ImagePosition() == ipRight)
      Size += Image.cx + (Image.cx > 0 ? 2 : 0);
    return TabLength(Page, Size);
  }
  const String& Text = Page->Caption().empty() ? Page->WideCaption() : Page->Caption();
  RECT Box{0, 0, 1000, 100};
  // An empty caption must clear the box, or the starting width of 1000 would be counted as text.
  if (!Text.empty())
    DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &Box,
             DT_CALCRECT | DT_SINGLELINE);
  else
    Box = RECT{0, 0, 0, 0};
  // Two candidates are built up together: Size runs along the text and Depth across its lines.
  // Rotation decides at the end which of them is the length along the row.
  Integer Size = FTabSettings->LeftMargin() + (Box.right - Box.left) + 5 + FTabSettings->RightMargin();
  Integer Depth = Box.bottom - Box.top;
  if (FTabSettings->ImagePosition() == ipTop || FTabSettings->ImagePosition() == ipBottom) {
    Depth += Image.cy + 2;
  } else {
    Depth = std::max(Depth, Integer(Image.cy));
    Size += Image.cx + 2;
  }
  Depth += 12;
  if (FRotateTabLeftRight) return TabLength(Page, Size + GetLeftRampMargin() + GetRightRampMargin());
  // An unrotated side tab is stacked by its height. Text 13 high beside an image 16 high gives
  // max(13, 16) + 12 = 28, unless a fixed width is set, which then serves as the height.
  return FTabSettings->Width() > 0 ? FTabSettings->Width() : Depth;
}

// Lays out the tabs one after another up to PageIndex, moving the near edge of R past each, and
// returns the last one or Absent. StartIndex skips earlier tabs that are not fixed, which is how
// ScrollNeed tries out positions; UseScroll applies the scroller's real position instead.
TRect TAdvOfficePager::ComputeTabRect(Integer StartIndex, Integer PageIndex, bool UseScroll) {
  TRect Result = Absent;
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || !AdvPages(PageIndex)->TabVisible()) return Result;
  // Rows are not recomputed here; the rectangle is the one that BuildTabRows or LayOutRows stored
  // in the page.
  if (FMultiLine) return AdvPages(PageIndex)->FTabRect;
  TRect R = GetTabLayoutRect();
  const Integer Fixed = Designing() ? 0 : FFixedTabs;
  const bool Across = FTabPosition == tpTop || FTabPosition == tpBottom;
  const TRect Row = GetTabRowRect();
  Integer Count = 0;
  for (Integer i = 0; i <= PageIndex; ++i) {
    TAdvOfficePage* Page = AdvPages(i);
    if (!Page->TabVisible() || (i < StartIndex && i >= Fixed)) continue;
    // In this mode the tabs may run to the end margin of the whole row instead of stopping at the
    // button block.
    if (FUseMaxSpace) {
      if (Across)
        R.Right = Row.Right - FTabSettings->EndMargin() - FPageMargin - 3;
      else
        R.Bottom = Row.Bottom - FTabSettings->EndMargin() - FPageMargin - 3;
    }
    const Integer Length = MeasureTabLength(i, true);
    const TRect Tab = Across ? Rect(R.Left, R.Top, R.Left + Length, R.Bottom) : Rect(R.Left, R.Top, R.Right, R.Top + Length);
    const bool Overflows = Across ? Tab.Right > R.Right - FPageMargin : Tab.Bottom > R.Bottom - FPageMargin;
    const bool FixedAtStart = i < Fixed && StartIndex == 0;
    // Without scrolling, the first tab that does not fit ends the search. With a visible scroller
    // only the requested tab is refused, and not when its index equals the position, so that a tab
    // too long for the row can still be shown. Fixed tabs are exempt when the layout starts at 0.
    if (Overflows && (!UseScroll || (FTabScroller->Visible() && i == PageIndex && FTabScroller->Position() != PageIndex)) &&
        !FixedAtStart)
      break;
    bool Place = !UseScroll || !FTabScroller->Visible();
    if (!Place) {
      // Tabs scrolled past take no space. Fixed tabs are placed anyway, and the decrement cancels
      // the increment below so that they do not use up the position. Example: one fixed tab and
      // position 2 place tab 0, skip tabs 1 and 2, and go on with tab 3.
      if (Count >= FTabScroller->Position()) {
        Place = true;
      } else if (FixedAtStart) {
        Place = true;
        --Count;
      }
    }
    if (Place) {
      if (Across)
        R.Left += Length + FTabSettings->Spacing();
      else
        R.Top += Length + FTabSettings->Spacing();
      if (i == PageIndex) Result = Tab;
    }
    ++Count;
  }
  return Result;
}

// ---- Multi-line rows -------------------------------------------------------------------

void TAdvOfficePager::LayOutRows() {
  const TRect R = GetTabLayoutRect();
  const bool Across = FTabPosition == tpTop || FTabPosition == tpBottom;
  const Integer Gap = FShowNonSelectedTabs ? 2 : 0;
  const Integer Depth = Across ? R.Bottom - R.Top : R.Right - R.Left;
  Integer Offset = 0;
  for (const TPoint& Row : FTabRows) {
    Integer Pos = Across ? R.Left : R.Top;
    // The test for i >= 0 covers the row (-1, -1), which BuildTabRows stores when no tab is
    // visible.
    for (Integer i = Row.X; i <= Row.Y && i >= 0; ++i) {
      TAdvOfficePage* Page = AdvPages(i);
      if (!Page->TabVisible()) continue;
      const TRect Old = Page->FTabRect;
      // Lengths are read back from the stored rectangles, so BuildTabRows must have measured the
      // tabs before. This lets the rows be reordered without measuring again.
      const Integer Length = Across ? Old.Right - Old.Left : Old.Bottom - Old.Top;
      if (Across)
        Page->FTabRect = Rect(Pos, R.Top + Offset, Pos + Length, R.Top + Offset + Depth);
      else
        Page->FTabRect = Rect(R.Left + Offset, Pos, R.Left + Offset + Depth, Pos + Length);
      Pos += Length + FTabSettings->Spacing();
    }
    Offset += Depth + Gap;
  }
}

void TAdvOfficePager::BuildTabRows() {
  if (!FMultiLine || Loading() || ComponentState().Contains(csReading) || Destroying()) return;
  // Must come before the layout rectangle is read, because a visible scroller widens the button
  // block and takes room from the tabs.
  FTabScroller->SetVisible(false);
  const TRect R = GetTabLayoutRect();
  const bool Across = FTabPosition == tpTop || FTabPosition == tpBottom;
  const Integer Avail = Across ? R.Right - R.Left : R.Bottom - R.Top;
  const Integer Spacing = FTabSettings->Spacing();
  const Integer Gap = FShowNonSelectedTabs ? 2 : 0;
  // All tabs in one line first.
  Integer Pos = Across ? R.Left : R.Top, First = -1, Last = -1;
  bool Overflow = false;
  // Kept from the first pass so that breaking into rows needs no second measurement. Hidden tabs
  // stay 0 and are skipped there.
  std::vector<Integer> Lengths(size_t(AdvPageCount()), 0);
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    TAdvOfficePage* Page = AdvPages(i);
    if (!Page->TabVisible()) {
      Page->FTabRect = Absent;
      continue;
    }
    const Integer Length = MeasureTabLength(i, false);
    Lengths[size_t(i)] = Length;
    Page->FTabRect = Across ? Rect(Pos, R.Top, Pos + Length, R.Bottom) : Rect(R.Left, Pos, R.Right, Pos + Length);
    // A tab that ends exactly on the edge already counts as overflow.
    if (Pos + Length >= (Across ? R.Right : R.Bottom)) Overflow = true;
    Pos += Length + Spacing;
    if (First < 0) First = i;
    Last = i;
  }
  FTabRows.clear();
  if (!Overflow) {
    FTabRowSize = FTabSettings->Height();
    // The rectangles of the first pass are final here, so LayOutRows is not needed.
    FTabRows.push_back(Point(First, Last));
    FMultiLineRowCount = 1;
  } else {
    std::vector<TPoint> Rows;
    Integer Used = 0, RowFirst = -1, Prev = -1;
    size_t ActiveRow = 0;
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      if (!AdvPages(i)->TabVisible()) continue;
      const Integer Length = Lengths[size_t(i)];
      if (RowFirst < 0) {
        RowFirst = i;
        // Rows are filled greedily. Example: Avail 200, spacing 2, lengths 80, 70, 60: 80 + 2 + 70
        // = 152 fits, 152 + 2 + 60 = 214 does not, so the third tab opens a row. The first tab of
        // a row is taken without a test, so one longer than Avail still gets a row.
        Used = Length;
      } else if (Used + Spacing + Length >= Avail && i > 0) {
        Rows.push_back(Point(RowFirst, Prev));
        RowFirst = i;
        Used = Length;
      } else {
        Used += Spacing + Length;
      }
      // Rows.size() is the index the open row will get when it is pushed, so this must follow the
      // break above.
      if (i == FActivePageIndex) ActiveRow = Rows.size();
      Prev = i;
    }
    if (RowFirst >= 0) Rows.push_back(Point(RowFirst, Prev));
    // The row of the active page lies next to the pages.
    for (size_t k = 0; k < Rows.size(); ++k)
      if (k != ActiveRow) FTabRows.push_back(Rows[k]);
    if (ActiveRow < Rows.size()) FTabRows.push_back(Rows[ActiveRow]);
    FMultiLineRowCount = Integer(FTabRows.size());
    LayOutRows();
    Integer Depth = Across ? R.Bottom - R.Top : R.Right - R.Left;
    if (Depth == 0) Depth = FTabSettings->Height();
    // Gaps lie only between rows: depth 26, three rows and a gap of 2 give 78 + 4 = 82.
    FTabRowSize = Depth * FMultiLineRowCount + (FMultiLineRowCount - 1) * Gap;
  }
  PlaceAllPages();
  UpdateButtons();
}

// Makes the active page's row the last one without measuring again, and the other rows keep their
// order. With page 5 active, (0,3), (4,6), (7,9) becomes (0,3), (7,9), (4,6).
void TAdvOfficePager::MoveActiveRowToPage() {
  if (!FMultiLine || FTabRows.size() < 2 || FActivePageIndex < 0 || AdvPageCount() == 0) return;
  for (size_t k = 0; k < FTabRows.size(); ++k) {
    if (FActivePageIndex < FTabRows[k].X || FActivePageIndex > FTabRows[k].Y) continue;
    // Copied before the erase, which would invalidate a reference. The loop must also end once the
    // vector has changed.
    const TPoint Row = FTabRows[k];
    FTabRows.erase(FTabRows.begin() + long(k));
    FTabRows.push_back(Row);
    LayOutRows();
    return;
  }
}

void TAdvOfficePager::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  // Fixed tabs and several rows exclude each other; SetFixedTabs refuses the opposite combination.
  // A refusal leaves the setting as it was.
  if (Value && FFixedTabs > 0) {
    ShowMessage(u"Can not have multiline with Fixed tabs.");
    return;
  }
  if (Value && !FRotateTabLeftRight) {
    ShowMessage(u"RotateTabLeftRight must be True with MultiLine.");
    return;
  }
  // Must be set before the calls below: BuildTabRows returns at once when it is false,
  // UpdateTabScroller when it is true.
  FMultiLine = Value;
  if (Value)
    BuildTabRows();
  else {
    UpdateTabScroller();
    PlaceAllPages();
  }
  UpdateButtons();
  Invalidate();
}

Integer TAdvOfficePager::IndexOfTabAt(Integer X, Integer Y) {
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (Inside(GetTabRect(i), X, Y)) return i;
  return -1;
}

TRect TAdvOfficePager::GetTabCheckBoxRect(Integer PageIndex) {
  const TRect T = GetTabRect(PageIndex);
  // Close buttons on tabs do not exist yet, so nothing shifts the box.
  const Integer X0 = 0, Y0 = 0;
  // The box is 15 x 15 and is kept 5 from the start of the text: the left edge, the bottom of a
  // rotated left tab, or the top of a rotated right one. Example at the top: a tab at left 10, top
  // 4, height 25 gives a box from (15, 9) to (30, 24).
  TPoint P;
  switch (FTabPosition) {
    case tpTop:
    case tpBottom: P = Point(X0 + T.Left + 5, T.Top + (T.Height() - 15) / 2); break;
    case tpLeft:
      P = FRotateTabLeftRight ? Point(T.Left + (T.Width() - 15) / 2, T.Bottom - Y0 - 20) : Point(T.Left + 5, T.Top + 5);
      break;
    case tpRight:
      P = FRotateTabLeftRight ? Point(T.Left + (T.Width() - 15) / 2, Y0 + T.Top + 5) : Point(T.Right - 20, T.Top + 5);
      break;
  }
  return Rect(P.X, P.Y, P.X + 15, P.Y + 15);
}

bool TAdvOfficePager::IsOnTabCheckBox(Integer PageIndex, Integer X, Integer Y) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || !AdvPages(PageIndex)->ShowCheckBox()) return false;
  return Inside(GetTabCheckBoxRect(PageIndex), X, Y);
}

// ---- Tab scroller --------------------------------------------------------------------

Integer TAdvOfficePager::ScrollNeed(bool& Found) {
  Found = false;
  Integer Last = -1;
  for (Integer i = AdvPageCount() - 1; i >= 0; --i)
    if (AdvPages(i)->TabVisible()) {
      Last = i;
      break;
    }
  if (Last <= 0) return 0;
  Integer VisibleBefore = 0;
  for (Integer s = 0; s < AdvPageCount(); ++s) {
    const TRect R = ComputeTabRect(s, Last, false);
    if (R.Left >= 0 && R.Right >= 0) {
      Found = true;
      Integer Need = VisibleBefore;
      // Fixed tabs do not scroll, so they are taken out of the count: 5 visible tabs before the
      // start with one of them fixed need a position of 4.
      if (FFixedTabs > 0 && !Designing() && Need > 0) Need -= FFixedTabs;
      return Need;
    }
    if (AdvPages(s)->TabVisible()) ++VisibleBefore;
    // Further starts are laid out with room for the scroll buttons.
    FTabScroller->SetVisible(true);
  }
  return 0;
}

void TAdvOfficePager::UpdateTabScroller() {
  if (FMultiLine) return;
  // Both are reset so that the first attempt measures the row without scroll buttons, unless these
  // are to show at all times.
  FUseMaxSpace = false;
  if (!FButtonSettings->ScrollButtonsAlways()) FTabScroller->SetVisible(false);
  FTabScroller->SetMin(0);
  bool Found = false;
  FTabScroller->SetMax(ScrollNeed(Found));
  const Integer Fixed = Designing() ? 0 : FFixedTabs;
  if (Found) {
    if (FTabScroller->Position() > FTabScroller->Max()) FTabScroller->SetPosition(FTabScroller->Max());
    // The first tab shown at the position.
    Integer First = -1, Seen = 0;
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      if (!AdvPages(i)->TabVisible()) continue;
      if (Fixed == 0) {
        if (Seen >= std::max(FTabScroller->Position(), 1)) break;
        First = i;
      } else if (i >= Fixed && Seen - Fixed == FTabScroller->Position()) {
        First = i;
        break;
      }
      ++Seen;
    }
    if (First >= 0 && GetTabRect(First).Right == -1 && FTabScroller->Position() > 0 &&
        FTabSettings->EndMargin() == 0) {
      // The need is measured again with the larger space, and the mode is withdrawn if nothing is
      // left to scroll.
      FUseMaxSpace = true;
      FTabScroller->SetMax(ScrollNeed(Found));
      if (FTabScroller->Max() == 0) FUseMaxSpace = false;
    }
  } else if (Fixed == 0) {
    // No start made the last tab fit, so the larger space is tried. If that gives no range either,
    // scrolling is allowed up to the last visible tab: 5 tabs give a maximum of 4.
    FUseMaxSpace = true;
    FTabScroller->SetMax(ScrollNeed(Found));
    if (FTabScroller->Max() == 0) FTabScroller->SetMax(std::max(VisibleTabCount() - 1, 0));
  } else {
    FTabScroller->SetMax(std::max(VisibleTabCount() - FFixedTabs, 0));
  }
  // Replaces whatever visibility ScrollNeed left behind. The position is then clamped once more
  // because the branches above may have lowered the maximum.
  FTabScroller->SetVisible(FTabScroller->Min() < FTabScroller->Max() || FButtonSettings->ScrollButtonsAlways());
  if (FTabScroller->Position() > FTabScroller->Max()) FTabScroller->SetPosition(FTabScroller->Max());
  UpdateButtons();
}

void TAdvOfficePager::ScrollFirst() {
  if (!FTabScroller->Visible() || !FTabScroller->CanGoBack()) return;
  // Only the position changes. ComputeTabRect reads it on each call, so no tab rectangles need to
  // be updated here.
  FTabScroller->SetPosition(FTabScroller->Min());
  InvalidateTab(-1);
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::ScrollLast() {
  if (!FTabScroller->Visible() || !FTabScroller->CanGoForward()) return;
  FTabScroller->SetPosition(FTabScroller->Max());
  InvalidateTab(-1);
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::ScrollPrev() {
  if (!FTabScroller->Visible() || !FTabScroller->CanGoBack()) return;
  // One step is one visible tab that is not fixed, as ComputeTabRect counts them, and not one page
  // index.
  FTabScroller->SetPosition(FTabScroller->Position() - 1);
  InvalidateTab(-1);
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::ScrollNext() {
  if (!FTabScroller->Visible() || !FTabScroller->CanGoForward()) return;
  FTabScroller->SetPosition(FTabScroller->Position() + 1);
  InvalidateTab(-1);
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::SetFixedTabs(Integer Value) {
  if (FFixedTabs == Value) return;
  if (Value < 0) Value = 0;
  // At least one tab must remain to scroll, so a value that covers all pages turns the feature
  // off. During loading the pages may not exist yet, so the value is kept.
  if (Value >= AdvPageCount() && !Loading()) Value = 0;
  if (Value > 0 && FMultiLine) {
    ShowMessage(u"Can not have Fixed tabs with multiline.");
    return;
  }
  FFixedTabs = Value;
  // The fixed tabs change what a position means, so scrolling starts again at 0 before the range
  // is computed.
  if (!Designing() && Value > 0) FTabScroller->SetPosition(0);
  UpdateTabScroller();
  Invalidate();
}
