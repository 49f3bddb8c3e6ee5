// The buttons at the end of an Office pager's tab row (scroll, closed pages,
// page list, close), the close buttons on the tabs, the insert button behind
// the last tab, and the page-list and closed-pages menus.
#include <algorithm>
#include <cmath>

#include "classlib/ComponentStreams.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "classlib/SysUtils.h"
#include "platform/Metrics.h"
#include "platform/Resources.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/pager/AdvOfficePagerPainting.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {
// The value for "no place". The rectangle functions return it when a button is switched off or its
// tab is scrolled out, and callers must test for it before deriving another rectangle from it.
constexpr TRect Absent{-1, -1, -1, -1};
// Each byte is widened to ARGB before the shift, because a Byte would otherwise promote to a
// signed int and an alpha of 128 or more would overflow it at 24 bits. Alpha comes first: 220,
// 165, 165, 165 gives 0xDCA5A5A5.
ARGB MakeColor(Byte A, Byte R, Byte G, Byte B) { return (ARGB(A) << 24) | (ARGB(R) << 16) | (ARGB(G) << 8) | ARGB(B); }
// All four sides are compared, so a real rectangle that merely starts at -1 on one axis still
// counts as present.
bool IsAbsent(const TRect& R) { return R.Left == -1 && R.Top == -1 && R.Right == -1 && R.Bottom == -1; }
// Right and bottom are exclusive, so neighbouring rectangles that share an edge do not both claim
// a point on it.
bool Inside(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// The caller owns the picture. No OnChange handler is attached yet, so this load notifies nobody.
std::unique_ptr<TGDIPPicture> ResourcePicture(const char16_t* Name) {
  auto P = std::make_unique<TGDIPPicture>();
  P->LoadFromResourceName(HInstance, Name);
  return P;
}
}  // namespace

// The message ReleaseControl posts to a pager's window to put off freeing a button. WPARAM carries
// the control as a TObject pointer.
UINT DestroyCloseButtonMessage();

// ---- TPageButtonSettings -------------------------------------------------------------

TPageButtonSettings::TPageButtonSettings()
    : FScrollButtonNextPicture(ResourcePicture(u"KSAONEXT")),
      FScrollButtonPrevPicture(ResourcePicture(u"KSAOPREV")),
      FPageListButtonPicture(ResourcePicture(u"KSAOLIST")),
      FCloseButtonPicture(ResourcePicture(u"KSAOCLOSE")),
      FScrollButtonFirstPicture(ResourcePicture(u"KSAOFIRST")),
      FScrollButtonLastPicture(ResourcePicture(u"KSAOLAST")),
      FClosedListButtonPicture(ResourcePicture(u"KSAOLIST")),
      FScrollButtonDownPicture(ResourcePicture(u"KSAODOWN")),
      FScrollButtonDownLastPicture(ResourcePicture(u"KSAODOWNLAST")),
      FScrollButtonUpPicture(ResourcePicture(u"KSAOUP")),
      FScrollButtonUpFirstPicture(ResourcePicture(u"KSAOUPFIRST")) {
  // Handlers only after loading, so the defaults do not count as replaced.
  for (TGDIPPicture* P : {FScrollButtonNextPicture.get(), FScrollButtonPrevPicture.get(), FScrollButtonFirstPicture.get(),
                          FScrollButtonLastPicture.get(), FPageListButtonPicture.get(), FCloseButtonPicture.get(),
                          FClosedListButtonPicture.get()})
    P->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
  // These flags decide the artwork of side rows: while one is false, UpdateButtons shows the up or
  // down picture there in place of the next or previous one.
  FPrevPictureChanged = FNextPictureChanged = FFirstPictureChanged = FLastPictureChanged = false;
}

// The handlers capture this, so they are unhooked before the members go. The up and down pictures
// are not in the list because the constructor gave them no handler.
TPageButtonSettings::~TPageButtonSettings() {
  for (auto* P : {&FScrollButtonNextPicture, &FScrollButtonPrevPicture, &FPageListButtonPicture, &FCloseButtonPicture,
                  &FScrollButtonFirstPicture, &FScrollButtonLastPicture, &FClosedListButtonPicture})
    (*P)->OnChange = nullptr;
}

// Pictures are copied by content into the picture objects this instance already owns, so the two
// settings objects share nothing and picture pointers handed out earlier stay valid. A source of
// another type is left to the base class.
void TPageButtonSettings::Assign(const TPersistent* Source) {
  auto* S = dynamic_cast<const TPageButtonSettings*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FPageListButton = S->FPageListButton;
  FCloseButton = S->FCloseButton;
  FClosedListButton = S->FClosedListButton;
  FScrollButtonNextPicture->Assign(S->FScrollButtonNextPicture.get());
  FScrollButtonPrevPicture->Assign(S->FScrollButtonPrevPicture.get());
  FPageListButtonPicture->Assign(S->FPageListButtonPicture.get());
  FCloseButtonPicture->Assign(S->FCloseButtonPicture.get());
  FClosedListButtonPicture->Assign(S->FClosedListButtonPicture.get());
  FScrollButtonsAlways = S->FScrollButtonsAlways;
  FFirstButton = S->FFirstButton;
  FLastButton = S->FLastButton;
  FScrollButtonFirstPicture->Assign(S->FScrollButtonFirstPicture.get());
  FScrollButtonLastPicture->Assign(S->FScrollButtonLastPicture.get());
  ScrollButtonPrevHint = S->ScrollButtonPrevHint;
  ScrollButtonNextHint = S->ScrollButtonNextHint;
  CloseButtonHint = S->CloseButtonHint;
  PageListButtonHint = S->PageListButtonHint;
  ScrollButtonFirstHint = S->ScrollButtonFirstHint;
  ScrollButtonLastHint = S->ScrollButtonLastHint;
  ClosedListButtonHint = S->ClosedListButtonHint;
  InsertButtonHint = S->InsertButtonHint;
  SetCloseButtonLook(S->FCloseButtonLook);
  SetShowInsertButton(S->FShowInsertButton);
  SetButtonSize(S->FButtonSize);
}

// Copies the content of Value, which stays the caller's. Changed is called directly, so the change
// is announced even for a picture that has no OnChange handler.
void TPageButtonSettings::SetPicture(std::unique_ptr<TGDIPPicture>& Picture, const TGDIPPicture* Value) {
  Picture->Assign(Value);
  Changed();
}

// Compares the sender with the four scroll pictures that can be replaced and marks the match.
// Page-list, close and closed-list pictures match none of them and only pass the change on.
// Nothing here clears a flag again.
void TPageButtonSettings::PictureChanged(TObject* Sender) {
  if (Sender == FScrollButtonNextPicture.get()) FNextPictureChanged = true;
  if (Sender == FScrollButtonPrevPicture.get()) FPrevPictureChanged = true;
  if (Sender == FScrollButtonLastPicture.get()) FLastPictureChanged = true;
  if (Sender == FScrollButtonFirstPicture.get()) FFirstPictureChanged = true;
  Changed();
}

// ---- TAdvPagerButton -----------------------------------------------------------------

TAdvPagerButton::TAdvPagerButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIHotPicture(std::make_unique<TGDIPPicture>()),
      FIDownPicture(std::make_unique<TGDIPPicture>()),
      FIDisabledPicture(std::make_unique<TGDIPPicture>()) {
  SetBounds(0, 0, 23, 22);
  // With mouse capture the button still gets moves and the release after the pointer has left it
  // during a press. The mouse methods below rely on that to drop the pressed state.
  SetControlStyle(TControlStyle{csCaptureMouse, csDoubleClicks});
  SetParentFont(true);
  Font()->SetName(u"Tahoma");
  SetShowHint(false);
}

TAdvPagerButton::~TAdvPagerButton() = default;

void TAdvPagerButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Only an enabled button at run time takes the pressed state. In the designer a click has to
  // leave it alone.
  if (Button == mbLeft && Enabled() && !Designing()) {
    FMouseDown = true;
    Invalidate();
  }
}

void TAdvPagerButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (Designing()) return;
  // Under capture, moves arrive from outside the button too, so hovering is worked out from the
  // position rather than assumed. It repaints only when the answer changes.
  const bool In = Inside(ClientRect(), X, Y);
  if (In != FMouseEnter) {
    FMouseEnter = In;
    Invalidate();
  }
}

void TAdvPagerButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (Designing()) return;
  Invalidate();
  const bool WasDown = FMouseDown;
  // Cleared before Click, so whatever the click handler triggers already finds the button
  // released.
  FMouseDown = false;
  (void)WasDown;
  // Dragging off the button before letting go cancels the click, because MouseMove has by then
  // cleared FMouseEnter.
  if (Button == mbLeft && Enabled() && FMouseEnter) Click();  // may free nothing of ours: the pager defers
}

void TAdvPagerButton::CMMouseEnter(TMessage& Message) {
  TGraphicControl::CMMouseEnter(Message);
  // MouseMove may have set the flag already, in which case there is nothing to repaint. The
  // designer shows no hover state.
  if (Designing() || FMouseEnter) return;
  FMouseEnter = true;
  if (Enabled()) Invalidate();
}

void TAdvPagerButton::CMMouseLeave(TMessage& Message) {
  TGraphicControl::CMMouseLeave(Message);
  if (Designing() || !FMouseEnter) return;
  FMouseEnter = false;
  // The flag is kept up to date on a disabled button as well, so hovering is right when it is
  // enabled again; only the repaint is skipped.
  if (Enabled()) Invalidate();
}

// A nonzero result tells Windows that the background is done, which avoids an erase before each
// paint and the flicker it brings.
void TAdvPagerButton::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TAdvPagerButton::Paint() { PaintOn(Canvas()); }

void TAdvPagerButton::PaintOn(TCanvas* C) {
  const Integer W = ClientWidth(), H = ClientHeight();
  if (!FDrawClose) {
    TGDIPPicture* Pic = FIPicture.get();
    // The order of the tests is disabled, pressed, hot, normal, and a state with an empty picture
    // falls through to the next test. A disabled button without its own picture can therefore
    // still show the pressed or hot one.
    if (!Enabled() && !FIDisabledPicture->Empty())
      Pic = FIDisabledPicture.get();
    else if (FMouseDown && FMouseEnter && !FIDownPicture->Empty())
      Pic = FIDownPicture.get();
    else if (FMouseEnter && !FIHotPicture->Empty())
      Pic = FIHotPicture.get();
    if (!Pic->Empty()) Pic->Draw(C, ClientRect());
    return;
  }
  TGPGraphics G(C->Handle());
  G.SetSmoothingMode(SmoothingModeAntiAlias);
  // The pressed look needs the pointer over the button, so dragging off shows that a release would
  // do nothing. TColor keeps red in its low byte, so both discs are reds, the pressed one darker.
  if (FMouseDown && FMouseEnter) {
    TGPSolidBrush B(ColorToARGB(0x00201E43));
    G.FillEllipse(&B, 2, 1, W - 3, H - 3);
  } else if (FMouseEnter) {
    TGPSolidBrush B(ColorToARGB(0x003535C0));
    G.FillEllipse(&B, 2, 1, W - 3, H - 3);
  }
  // The cross stays bright while the button is held, even with the pointer dragged off, although
  // the disc behind it is gone by then.
  const Byte Grey = (FMouseEnter || FMouseDown) ? 235 : 165;
  TGPPen Pen(MakeColor(220, Grey, Grey, Grey), 1.6f);
  // The cross keeps about a third of the width clear on each side. At 23 by 22, D is 7 and the
  // strokes run from (7, 6) to (17, 15) and from (17, 6) to (7, 15).
  const Integer D = Width() / 3;
  G.DrawLine(&Pen, Single(D), Single(D - 1), Single(W - D + 1), Single(H - D));
  G.DrawLine(&Pen, Single(W - D + 1), Single(D - 1), Single(D), Single(H - D));
}

// ---- Rectangles ----------------------------------------------------------------------

bool TAdvOfficePager::ClosedListShown() const {
  // Both conditions matter to the layout: with the setting on but no closed page, the buttons that
  // follow move up into the free place.
  return FButtonSettings->ClosedListButton() && FClosedPageList->Count() > 0;
}

// The block for the scroll buttons, at the start of the button area and 5 pixels from the edge
// facing the pages. Previous and next are always counted, first and last only when switched on.
// With size 15 and neither of those, K is 2 and the block is 2 * 15 + 8 = 38 long.
TRect TAdvOfficePager::GetScrollButtonsRect() {
  if (!FTabScroller->Visible()) return Absent;
  const TPageButtonSettings* BS = FButtonSettings.get();
  const Integer Size = BS->ButtonSize();
  const Integer K = 2 + (BS->FirstButton() ? 1 : 0) + (BS->LastButton() ? 1 : 0);
  TRect R = GetButtonBlockRect();
  switch (FTabPosition) {
    case tpTop:
      R.Right = R.Left + K * Size + 8;
      R.Bottom -= 5;
      R.Top = R.Bottom - Size;
      break;
    case tpBottom:
      R.Right = R.Left + K * Size + 8;
      R.Top += 5;
      R.Bottom = R.Top + Size;
      break;
    case tpLeft:
      R.Bottom = R.Top + K * Size + 8;
      R.Right -= 5;
      R.Left = R.Right - Size;
      break;
    case tpRight:
      R.Bottom = R.Top + K * Size + 8;
      R.Left += 5;
      R.Right = R.Left + Size;
      break;
  }
  return R;
}

namespace {
// A rectangle of length Size along the row at Start, across the band of Band.
TRect AlongAt(const TRect& Band, bool Horizontal, Integer Start, Integer Size) {
  if (Horizontal) return TRect{Start, Band.Top, Start + Size, Band.Bottom};
  return TRect{Band.Left, Start, Band.Right, Start + Size};
}
}  // namespace

// Steps from one button to the next: same band, Gap pixels behind the end of Prev, one button
// long. Prev must be a real rectangle. From Absent, a gap of 2 would yield a start of 1, which no
// longer looks absent.
TRect TAdvOfficePager::NextAlong(const TRect& Prev, Integer Gap) {
  const bool Horz = FTabPosition == tpTop || FTabPosition == tpBottom;
  return AlongAt(Prev, Horz, (Horz ? Prev.Right : Prev.Bottom) + Gap, FButtonSettings->ButtonSize());
}

// The place of the first button when no scroll buttons stand before it: 3 pixels into the area
// along the row and, as with the scroll block, 5 pixels from the edge facing the pages.
TRect TAdvOfficePager::AtAreaStart() {
  const Integer Size = FButtonSettings->ButtonSize();
  TRect A = GetButtonBlockRect();
  switch (FTabPosition) {
    case tpTop:
      A.Bottom -= 5;
      A.Top = A.Bottom - Size;
      return AlongAt(A, true, A.Left + 3, Size);
    case tpBottom:
      A.Top += 5;
      A.Bottom = A.Top + Size;
      return AlongAt(A, true, A.Left + 3, Size);
    case tpLeft:
      A.Right -= 5;
      A.Left = A.Right - Size;
      return AlongAt(A, false, A.Top + 3, Size);
    case tpRight:
      A.Left += 5;
      A.Right = A.Left + Size;
      return AlongAt(A, false, A.Top + 3, Size);
  }
  return Absent;
}

// Head of a chain in which each rectangle is computed from the one before it: first, previous,
// next, last, closed pages, page list, close. A change to a gap here moves all the buttons behind
// it.
TRect TAdvOfficePager::GetFirstButtonRect() {
  if (!FButtonSettings->FirstButton()) return Absent;
  const TRect SB = GetScrollButtonsRect();
  if (IsAbsent(SB)) return Absent;
  const bool Horz = FTabPosition == tpTop || FTabPosition == tpBottom;
  return AlongAt(SB, Horz, (Horz ? SB.Left : SB.Top) + 3, FButtonSettings->ButtonSize());
}

TRect TAdvOfficePager::GetPrevButtonRect() {
  const TRect SB = GetScrollButtonsRect();
  if (IsAbsent(SB)) return Absent;
  const bool Horz = FTabPosition == tpTop || FTabPosition == tpBottom;
  // The first button's rectangle is real at this point, because its setting is on and the scroll
  // block was just found to exist.
  if (FButtonSettings->FirstButton()) return NextAlong(GetFirstButtonRect(), Horz ? 2 : 3);
  // Without a first button, the previous button opens the block. In a horizontal row with size 15
  // it covers 2 to 17 from the block's left and the next button 19 to 34, inside the block length
  // of 38.
  return AlongAt(SB, Horz, (Horz ? SB.Left + 2 : SB.Top + 3), FButtonSettings->ButtonSize());
}

TRect TAdvOfficePager::GetNextButtonRect() {
  const TRect Prev = GetPrevButtonRect();
  return IsAbsent(Prev) ? Absent : NextAlong(Prev, 2);
}

TRect TAdvOfficePager::GetLastButtonRect() {
  if (!FButtonSettings->LastButton()) return Absent;
  const TRect Next = GetNextButtonRect();
  return IsAbsent(Next) ? Absent : NextAlong(Next, 2);
}

// Where the scroll group ends. Call it only while the scroller is visible, since otherwise it
// returns Absent and NextAlong would build on that.
TRect TAdvOfficePager::LastScrollRect() {
  return FButtonSettings->LastButton() ? GetLastButtonRect() : GetNextButtonRect();
}

// Comes directly behind the scroll buttons, or takes the start of the area when there are none.
TRect TAdvOfficePager::GetClosedListButtonRect() {
  if (!ClosedListShown()) return Absent;
  if (FTabScroller->Visible()) return NextAlong(LastScrollRect(), 3);
  return AtAreaStart();
}

// Asks for the nearest neighbour that is really shown: the closed-pages button, then the scroll
// buttons, then the bare start of the area.
TRect TAdvOfficePager::GetPageListButtonRect() {
  if (!FButtonSettings->PageListButton()) return Absent;
  if (ClosedListShown()) return NextAlong(GetClosedListButtonRect(), 3);
  if (FTabScroller->Visible()) return NextAlong(LastScrollRect(), 3);
  return AtAreaStart();
}

TRect TAdvOfficePager::GetCloseButtonRect(Integer PageIndex) {
  const TPageButtonSettings* BS = FButtonSettings.get();
  if (!BS->CloseButton()) return Absent;
  const Integer Size = BS->ButtonSize();
  // Two different answers come from here. A valid index gives a place on that tab, but only if the
  // tab is active or inactive tabs show the button too. Otherwise, -1 included, the result is the
  // place at the end of the row.
  if (FCloseOnTab && PageIndex >= 0 && PageIndex < AdvPageCount() &&
      (PageIndex == FActivePageIndex || FShowCloseOnNonSelectedTabs)) {
    const TRect T = GetTabRect(PageIndex);
    // The tab itself has no place, for instance because it is scrolled out, so neither has its
    // button.
    if (IsAbsent(T)) return Absent;
    const bool OnLeft = FCloseOnTabPosition == cpLeft;
    const Integer LRM = GetLeftRampMargin(), RRM = GetRightRampMargin();
    TRect R;
    switch (FTabPosition) {
      case tpTop:
      case tpBottom:
        // The ramp margin keeps the button off a slanted tab edge. With a tab from 100 to 200,
        // size 15, no ramp and the button on the right, Left is 200 - 15 - 0 - 4 = 181 and the
        // button ends at 196.
        R.Left = OnLeft ? T.Left + LRM + 4 : T.Right - Size - RRM - 4;
        if (FTabPosition == tpTop) {
          R.Bottom = T.Bottom - 5;
          R.Top = R.Bottom - Size;
        } else {
          R.Top = T.Top + 5;
          R.Bottom = R.Top + Size;
        }
        R.Right = R.Left + Size;
        break;
      case tpLeft:
        if (FRotateTabLeftRight) {
          R.Right = T.Right - 5;
          R.Left = R.Right - Size;
          // A rotated tab on the left side has its left end at the bottom, so the left position
          // and the left ramp margin count up from T.Bottom.
          R.Top = OnLeft ? T.Bottom - Size - LRM - 4 : T.Top + RRM + 4;
        } else {
          R.Top = T.Top + (T.Height() - Size) / 2;
          R.Left = OnLeft ? T.Left + 4 : T.Right - Size - 5;
          R.Right = R.Left + Size;
        }
        R.Bottom = R.Top + Size;
        break;
      case tpRight:
        if (FRotateTabLeftRight) {
          R.Left = T.Left + 5;
          R.Right = R.Left + Size;
          // On the right side the rotation is the other way round: the left end is at the top, so
          // here the left position counts down from T.Top.
          R.Bottom = OnLeft ? T.Top + LRM + Size + 4 : T.Bottom - RRM - 4;
          R.Top = R.Bottom - Size;
        } else {
          R.Top = T.Top + (T.Height() - Size) / 2;
          R.Bottom = R.Top + Size;
          R.Left = OnLeft ? T.Left + 5 : T.Right - Size - 3;
          R.Right = R.Left + Size;
        }
        break;
    }
    if (FTabSettings->Width() > 0 && FTabSettings->Alignment() == taCenter) {
      // A centred fixed-width tab puts the button where its content leaves room.
      TRect CloseR{-1, -1, -1, -1}, ImgR{-1, -1, -1, -1}, TxtR{-1, -1, -1, -1};
      // The layout gives the button's place along the text, which replaces the one worked out
      // above. The position across the tab is kept. A value of -1 means the layout set none, and
      // the first result stands.
      LayoutTabContent(PageIndex, CloseR, ImgR, TxtR);
      const bool Along = FTabPosition == tpTop || FTabPosition == tpBottom || !FRotateTabLeftRight;
      if (Along && CloseR.Left != -1) {
        R.Left = CloseR.Left;
        R.Right = CloseR.Right;
      } else if (!Along && CloseR.Top != -1) {
        R.Top = CloseR.Top;
        R.Bottom = CloseR.Bottom;
      }
    }
    return R;
  }
  // The last link of the chain: behind the page list, else the closed-pages button, else the
  // scroll buttons, else at the start of the area.
  if (BS->PageListButton()) return NextAlong(GetPageListButtonRect(), 2);
  if (ClosedListShown()) return NextAlong(GetClosedListButtonRect(), 2);
  if (FTabScroller->Visible()) return NextAlong(LastScrollRect(), 3);
  return AtAreaStart();
}

// Searches from the end for a visible page whose tab has a place. Tabs that are scrolled out have
// negative coordinates and are passed over, so the result can be lower than the last visible page.
// It is -1 when no tab is showing.
Integer TAdvOfficePager::GetLastVisibleTabIndex() {
  for (Integer i = AdvPageCount() - 1; i >= 0; --i) {
    if (!AdvPages(i)->TabVisible()) continue;
    const TRect T = GetTabRect(i);
    if (T.Left >= 0 && T.Right >= 0) return i;
  }
  return -1;
}

TRect TAdvOfficePager::GetInsertButtonRect() {
  if (!FButtonSettings->ShowInsertButton()) return Absent;
  const Integer Size = FButtonSettings->ButtonSize();
  const Integer Last = GetLastVisibleTabIndex();
  TRect R;
  if (Last >= 0) {
    R = GetTabRect(Last);
  } else {
    R = GetTabLayoutRect();
    // With no tab to follow, the layout area is shrunk to zero length at its start, so the code
    // below puts the button where the first tab would be.
    if (FTabPosition == tpTop || FTabPosition == tpBottom)
      R.Right = R.Left;
    else
      R.Bottom = R.Top;
  }
  TRect B;
  switch (FTabPosition) {
    case tpTop:
    case tpBottom: {
      // The button is 13 pixels less deep than the tab, with the larger share on the outer side.
      // On top it leaves 5 above and 8 below, at the bottom 8 above and 5 below. Its length is
      // Size + 6, so 21 for a size of 15.
      const Integer D = FTabPosition == tpTop ? 5 : 8;
      B = TRect{R.Right, R.Top + D, R.Right + Size + 6, R.Bottom + D - 13};
      break;
    }
    case tpLeft:
      B.Top = R.Bottom;
      B.Bottom = R.Bottom + Size + 6;
      if (FRotateTabLeftRight) {
        B.Left = R.Left + 5;
        B.Right = R.Right - 8;
      } else {
        B.Right = R.Right - 8;
        // Text on an unrotated side tab is horizontal and the tab can be wide, so the button takes
        // its width from the button size, Size + 1, rather than from the tab.
        B.Left = R.Right - Size - 9;
      }
      break;
    case tpRight:
      B.Top = R.Bottom;
      B.Bottom = R.Bottom + Size + 6;
      B.Left = R.Left + 8;
      B.Right = FRotateTabLeftRight ? R.Right - 5 : R.Left + Size + 9;
      break;
  }
  return B;
}

bool TAdvOfficePager::PtOnInsertButton(Integer X, Integer Y) {
  return FButtonSettings->ShowInsertButton() && Inside(GetInsertButtonRect(), X, Y);
}

void TAdvOfficePager::InvalidateInsertButton() {
  // Asking for Handle would create the window if there is none yet, just to invalidate it.
  if (!HandleAllocated()) return;
  const TRect R = GetInsertButtonRect();
  if (IsAbsent(R)) return;
  RECT W{R.Left, R.Top, R.Right, R.Bottom};
  InvalidateRect(Handle(), &W, TRUE);
}

void TAdvOfficePager::InsertNewPage() {
  const Integer Before = AdvPageCount();
  // The page count before the insertion becomes the number in the name, so with three pages the
  // new one is AdvOfficePage3.
  const Integer Index = AddAdvPage(String(u"AdvOfficePage") + IntToStr(Before));
  if (Index < 0) return;
  TAdvOfficePage* Page = AdvPages(Index);
  // The page is activated before the event is raised, so the handler runs after the pager has been
  // asked to switch to it. A negative index from AddAdvPage ends the method before either step.
  SetActivePageIndex(Index);
  if (OnInsertPage) OnInsertPage(this, Page);
}

// ---- Creating, placing and styling the buttons ---------------------------------------------

bool TAdvOfficePager::IsCloseEnabled() const {
  // Answers for the shared close button at the end of the row. The active page can forbid closing
  // through ShowClose, but when inactive tabs show close buttons, having any page at all is
  // enough.
  bool Result = false;
  if (FButtonSettings->CloseButton()) {
    const TAdvOfficePage* A = ActivePage();
    Result = !A || A->ShowClose();
  }
  if (FShowCloseOnNonSelectedTabs && AdvPageCount() > 0) Result = true;
  return Result;
}

void TAdvOfficePager::ApplyTonesToButton(TAdvGlowButton* Button) {
  if (!Button || !FGlowButtonAppearance) return;
  Button->Appearance()->Assign(FGlowButtonAppearance.get());
  Button->SetRounded(false);
  Button->Font()->SetName(DefaultUIFontName());
}

// Every glow button of the row passes through here except the closed-pages one, which
// UpdateClosedListButton styles from the styler directly. Tones apply only when their appearance
// object exists; without a styler the button keeps its look.
void TAdvOfficePager::StyleRowButton(TAdvGlowButton* Button) {
  if (!FCurrentOfficePagerStyler) return;
  if (FItones && FGlowButtonAppearance)
    ApplyTonesToButton(Button);
  else
    Button->Appearance()->Assign(FCurrentOfficePagerStyler->GlowButtonAppearance());
}

TAdvGlowButton* TAdvOfficePager::MakeRowButton(TNotifyEvent OnClick) {
  // The pager is both owner and parent. Ownership is what later makes ReleaseControl take the
  // posted route instead of freeing the button on the spot.
  auto* B = CreateObject<TAdvGlowButton>(this);
  B->SetParent(this);
  B->OnClick = std::move(OnClick);
  return B;
}

void TAdvOfficePager::ReleaseControl(TControl* B) {
  if (!B) return;
  TComponent* Owner = B->Owner();
  // The owner frees its components during its own destruction, so freeing or posting here as well
  // would touch the control twice.
  if (Owner && Owner->ComponentState().Contains(csDestroying)) return;  // it goes with its owner
  // Hidden at once, because the control goes on existing until the posted message is handled.
  B->SetVisible(false);
  // The pointer is converted to TObject before it becomes a number, so the receiver has to cast it
  // back to exactly that type. A control with any other owner is freed immediately.
  if (auto* P = dynamic_cast<TAdvOfficePager*>(Owner))
    PostMessage(P->Handle(), DestroyCloseButtonMessage(), reinterpret_cast<WPARAM>(static_cast<TObject*>(B)), 0);
  else
    FreeObject(B);
}

void TAdvOfficePager::ReleaseRowButton(TAdvGlowButton*& Button) {
  // Cleared at once, freed after the current event: the button may be the
  // one whose click brought us here.
  TAdvGlowButton* B = Button;
  // Callers see null from here on, so the next UpdateButtons can create a fresh button while the
  // old one still waits to be freed.
  Button = nullptr;
  ReleaseControl(B);
}

namespace {
// Width zero goes together with hiding, so the button takes no room along a horizontal row. Top,
// left and height stay as they were. Testing Left alone is enough to recognise Absent here.
void PlaceButton(TControl* B, const TRect& R, bool Shown) {
  if (!Shown || R.Left == -1) {
    B->SetBounds(B->Left(), B->Top(), 0, B->Height());
    B->SetVisible(false);
    return;
  }
  B->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  B->SetVisible(true);
}
}  // namespace

// Brings all buttons in line with the settings, the pages and the scroll state. It creates what is
// missing, moves and restyles what exists and releases what is switched off. It can be called
// repeatedly, and anything that changes one of those inputs has to call it afterwards.
void TAdvOfficePager::UpdateButtons() {
  if ((!FPropertiesLoaded && !Designing()) || Destroying()) return;
  TPageButtonSettings* BS = FButtonSettings.get();
  const bool AnyTab = VisibleTabCount() > 0;

  // 1. Close buttons.
  if (!BS->CloseButton()) {
    for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->ReleaseCloseButton();
    ReleaseRowButton(FCloseButtonGlobal);
  } else if (FCloseOnTab) {
    // Switching between the close button on tabs and the shared one only hides the other kind, so
    // it can be used again. Turning the close button off altogether, above, releases both.
    if (FCloseButtonGlobal) PlaceButton(FCloseButtonGlobal, Absent, false);
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvOfficePage* P = AdvPages(i);
      if (!P->ShowClose()) {
        if (P->FCloseButton) PlaceButton(P->FCloseButton, Absent, false);
        if (P->FCloseButtonChrome) PlaceButton(P->FCloseButtonChrome, Absent, false);
        continue;
      }
      // For an inactive tab without its own close button this returns the place at the end of the
      // row. Shown, below, keeps that from being used.
      const TRect R = GetCloseButtonRect(i);
      TControl* B = nullptr;
      if (BS->CloseButtonLook() == cblChrome) {
        P->ReleaseCloseButton(true, false);
        if (!P->FCloseButtonChrome) {
          auto* C = CreateObject<TAdvPagerButton>(this);
          C->SetParent(this);
          C->OnClick = [this](TObject* Sender) { ClosePage(Sender); };
          P->FCloseButtonChrome = C;
        }
        B = P->FCloseButtonChrome;
      } else {
        P->ReleaseCloseButton(false, true);
        if (!P->FCloseButton) {
          auto* G = CreateObject<TAdvGlowButton>(this);
          G->SetParent(this);
          // The glow button closes on mouse up and CloseButtonMouseUp filters for the left button,
          // while the chrome-look button above uses OnClick, which it raises only for the left
          // button anyway.
          G->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
            CloseButtonMouseUp(Sender, Button, Shift, X, Y);
          };
          P->FCloseButton = G;
        }
        P->FCloseButton->SetPicture(BS->CloseButtonPicture());
        StyleRowButton(P->FCloseButton);
        B = P->FCloseButton;
      }
      // Rewritten on each pass, because inserting, removing or moving pages changes the index that
      // belongs to an existing button.
      B->SetTag(i);
      B->SetHint(BS->CloseButtonHint);
      B->SetShowHint(true);
      B->SetEnabled(AnyTab);
      // A tab that is hidden or scrolled out has no place for its button.
      const bool Shown = P->TabVisible() && (FShowCloseOnNonSelectedTabs || i == FActivePageIndex);
      PlaceButton(B, R, Shown);
    }
  } else {
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvOfficePage* P = AdvPages(i);
      if (P->FCloseButton) PlaceButton(P->FCloseButton, Absent, false);
      if (P->FCloseButtonChrome) PlaceButton(P->FCloseButtonChrome, Absent, false);
    }
    if (!FCloseButtonGlobal) FCloseButtonGlobal = MakeRowButton([this](TObject* Sender) { ClosePage(Sender); });
    // Index -1 matches no page and so selects the place at the end of the row.
    PlaceButton(FCloseButtonGlobal, GetCloseButtonRect(-1), true);
    StyleRowButton(FCloseButtonGlobal);
    FCloseButtonGlobal->SetPicture(BS->CloseButtonPicture());
    FCloseButtonGlobal->SetHint(BS->CloseButtonHint);
    FCloseButtonGlobal->SetShowHint(true);
    FCloseButtonGlobal->SetEnabled(AnyTab && IsCloseEnabled());
  }

  // 2. The closed-pages button.
  UpdateClosedListButton();

  // 3. The page-list button.
  if (BS->PageListButton()) {
    if (!FPageListButton) FPageListButton = MakeRowButton([this](TObject* Sender) { PageListButtonClick(Sender); });
    PlaceButton(FPageListButton, GetPageListButtonRect(), true);
    StyleRowButton(FPageListButton);
    FPageListButton->SetPicture(BS->PageListButtonPicture());
    FPageListButton->SetHint(BS->PageListButtonHint);
    FPageListButton->SetShowHint(true);
    FPageListButton->SetEnabled(AnyTab);
  } else {
    ReleaseRowButton(FPageListButton);
  }

  // 4. Scroll buttons.
  if (!FTabScroller->Visible()) {
    ReleaseRowButton(FScrollFirstButton);
    ReleaseRowButton(FScrollPrevButton);
    ReleaseRowButton(FScrollNextButton);
    ReleaseRowButton(FScrollLastButton);
    return;
  }
  const bool Side = FTabPosition == tpLeft || FTabPosition == tpRight;
  struct Scroll {
    // A reference to the pager's own member, so creating a button in the loop below stores it in
    // the pager.
    TAdvGlowButton*& Button;
    TRect Rect;
    const String& Hint;
    TGDIPPicture* Picture;
    bool Enabled;
    bool Shown;
    void (TAdvOfficePager::*Click)(TObject*);
  };
  // On side rows the horizontal arrows would point the wrong way, so the up and down pictures
  // stand in until the user replaces the matching picture. A replaced picture is used in every
  // position.
  Scroll Buttons[] = {
      {FScrollFirstButton, GetFirstButtonRect(), BS->ScrollButtonFirstHint,
       Side && !BS->FirstPictureChanged() ? BS->ScrollButtonUpFirstPicture() : BS->ScrollButtonFirstPicture(),
       FTabScroller->CanGoBack(), BS->FirstButton(), &TAdvOfficePager::FirstButtonClick},
      {FScrollPrevButton, GetPrevButtonRect(), BS->ScrollButtonPrevHint,
       Side && !BS->PrevPictureChanged() ? BS->ScrollButtonUpPicture() : BS->ScrollButtonPrevPicture(),
       FTabScroller->CanGoBack(), true, &TAdvOfficePager::PrevButtonClick},
      {FScrollNextButton, GetNextButtonRect(), BS->ScrollButtonNextHint,
       Side && !BS->NextPictureChanged() ? BS->ScrollButtonDownPicture() : BS->ScrollButtonNextPicture(),
       FTabScroller->CanGoForward(), true, &TAdvOfficePager::NextButtonClick},
      {FScrollLastButton, GetLastButtonRect(), BS->ScrollButtonLastHint,
       Side && !BS->LastPictureChanged() ? BS->ScrollButtonDownLastPicture() : BS->ScrollButtonLastPicture(),
       FTabScroller->CanGoForward(), BS->LastButton(), &TAdvOfficePager::LastButtonClick},
  };
  for (Scroll& S : Buttons) {
    if (!S.Button) {
      // The member pointer is copied out because the handler outlives this local array. Buttons
      // that are switched off, first or last, are created too but stay hidden.
      auto Click = S.Click;
      S.Button = MakeRowButton([this, Click](TObject* Sender) { (this->*Click)(Sender); });
    }
    TAdvGlowButton* B = S.Button;
    PlaceButton(B, S.Rect, S.Shown);
    StyleRowButton(B);
    B->SetHint(S.Hint);
    B->SetShowHint(true);
    B->SetRepeatClick(true);
    // Back and forward states change with each scroll step, which is why the click handlers below
    // call UpdateButtons after scrolling.
    B->SetEnabled(S.Enabled);
    B->SetPicture(S.Picture);
  }
}

void TAdvOfficePager::CreateClosedListButton() {
  // UpdateClosedListButton does nothing until this has run. The button starts hidden and is shown
  // by that method once there is a closed page.
  if (FClosedListButton) return;
  FClosedListButton = MakeRowButton([this](TObject* Sender) { ClosedListButtonClick(Sender); });
  FClosedListButton->SetVisible(false);
}

void TAdvOfficePager::UpdateClosedListButton() {
  if (!FClosedListButton || Destroying()) return;
  TPageButtonSettings* BS = FButtonSettings.get();
  TAdvGlowButton* B = FClosedListButton;
  B->SetBounds(B->Left(), B->Top(), BS->ButtonSize(), BS->ButtonSize());
  const bool Shown = FClosedPageList->Count() > 0;
  B->SetVisible(Shown);
  if (!Shown) return;
  if (FCurrentOfficePagerStyler) B->Appearance()->Assign(FCurrentOfficePagerStyler->GlowButtonAppearance());
  B->SetPicture(BS->ClosedListButtonPicture());
  B->SetHint(BS->ClosedListButtonHint);
  B->SetShowHint(true);
  const TRect R = GetClosedListButtonRect();
  // Only the position is taken from the rectangle, as the size was set above. With no place
  // available the button stays where it was.
  if (!IsAbsent(R)) B->SetBounds(R.Left, R.Top, B->Width(), B->Height());
}

// ---- Clicks ---------------------------------------------------------------------------------

void TAdvOfficePager::FirstButtonClick(TObject* Sender) {
  // First and last raise their event before scrolling, so the handler still sees the old position.
  if (OnFirstClick) OnFirstClick(Sender);
  ScrollFirst();
  UpdateButtons();
}

void TAdvOfficePager::LastButtonClick(TObject* Sender) {
  if (OnLastClick) OnLastClick(Sender);
  ScrollLast();
  UpdateButtons();
}

void TAdvOfficePager::PrevButtonClick(TObject* Sender) {
  ScrollPrev();
  UpdateButtons();
  // Previous and next raise their event after scrolling and updating, the reverse of first and
  // last, so the handler sees the new position.
  if (OnPrevClick) OnPrevClick(Sender);
}

void TAdvOfficePager::NextButtonClick(TObject* Sender) {
  ScrollNext();
  UpdateButtons();
  if (OnNextClick) OnNextClick(Sender);
}

void TAdvOfficePager::CloseButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState, Integer, Integer) {
  if (Button == mbLeft) ClosePage(Sender);
}

void TAdvOfficePager::SetCloseOnTabPosition(TCloseOnTabPos Value) {
  if (FCloseOnTabPosition == Value) return;
  FCloseOnTabPosition = Value;
  // The tab buttons are separate controls and have to be moved before the repaint, which then lays
  // out caption and image around the new place.
  UpdateButtons();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

// ---- Page-list and closed-pages menus ------------------------------------------------------

void TAdvOfficePager::SetPageListMenu(TPopupMenu* Value) {
  // The old menu is unregistered before the new one is stored, and registration asks for a notice
  // when the menu is destroyed elsewhere. Setting the same menu again drops and renews the
  // registration, so it stays valid.
  if (FPageListMenu) FPageListMenu->RemoveFreeNotification(this);
  FPageListMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvOfficePager::SetClosedListMenu(TPopupMenu* Value) {
  if (FClosedListMenu) FClosedListMenu->RemoveFreeNotification(this);
  FClosedListMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvOfficePager::SetImages(TCustomImageList* Value) {
  // Works like the menu setters, but the images appear on the tabs, so the pager and the active
  // page are repainted as well.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

namespace {
// A menu below a button on a bottom row moves above it when the monitor
// holding the point has no room for it below.
void LiftAboveWhenNoRoom(POINT& P, Integer ItemCount, Integer ButtonHeight) {
  MONITORINFO Info{};
  Info.cbSize = sizeof(Info);
  // If the monitor cannot be queried, the menu stays below the button.
  if (!GetMonitorInfo(MonitorFromPoint(P, MONITOR_DEFAULTTONEAREST), &Info)) return;
  const Integer MonitorHeight = Info.rcMonitor.bottom - Info.rcMonitor.top;
  const Integer Need = GetSystemMetrics(SM_CYMENU) * ItemCount;
  // P is the button's lower left corner on screen. With 5 items of 20 pixels, Need is 100; at y =
  // 1000 on a 1080 high monitor, 1110 does not fit. A button 22 high then gives y = 1000 - 100 -
  // 22 - 4 = 874, so the menu ends 4 pixels above the button.
  if (MonitorHeight < Need + P.y + 10) P.y -= Need + ButtonHeight + 4;
}
}  // namespace

void TAdvOfficePager::ClosedListButtonClick(TObject*) {
  if (FClosedPageList->Count() == 0 || Designing()) return;
  TPopupMenu* Menu = FClosedListMenu;
  if (!Menu) {
    // Without an assigned menu the pager makes its own on first use, keeps it for later clicks and
    // owns it.
    if (!FInternalClosedListMenu) FInternalClosedListMenu = CreateObject<TPopupMenu>(this);
    Menu = FInternalClosedListMenu;
  }
  // The menu is rebuilt for each click, so entries the application put into an assigned menu are
  // lost.
  Menu->Items()->Clear();
  Menu->SetImages(FImages);
  for (Integer i = 0; i < FClosedPageList->Count(); ++i) {
    auto* Page = dynamic_cast<TAdvOfficePage*>(FClosedPageList->Objects(i));
    auto* Item = CreateObject<TMenuItem>(Menu);
    // An entry without a page object shows the text stored in the list and no image.
    Item->SetCaption(Page ? Page->Caption() : FClosedPageList->Strings(i));
    // The tag is the position in the closed-page list, which ClosedListItemClick uses to find the
    // page again.
    Item->SetTag(i);
    Item->SetImageIndex(Page ? Page->ImageIndex() : -1);
    Item->OnClick = [this](TObject* Sender) { ClosedListItemClick(Sender); };
    Menu->Items()->Add(Item);
  }
  const TRect R = FClosedListButton ? FClosedListButton->BoundsRect() : GetClosedListButtonRect();
  TPoint P;
  switch (FTabPosition) {
    case tpTop:
    case tpBottom:
      P = ClientToScreen(Point(R.Left, R.Bottom));
      if (FTabPosition == tpBottom) {
        POINT Q{P.X, P.Y};
        // Runs after the items were added, since the height needed depends on their number.
        LiftAboveWhenNoRoom(Q, Menu->Items()->Count(), R.Bottom - R.Top);
        P = Point(Q.x, Q.y);
      }
      break;
    case tpLeft: P = ClientToScreen(Point(R.Right, R.Bottom)); break;
    case tpRight:
      P = Parent() ? Parent()->ClientToScreen(Point(Left() + Width(), Top() + R.Bottom))
                   : ClientToScreen(Point(Width(), R.Bottom));
      break;
  }
  // A handler replaces the popup and gets the screen position. The menu has been filled by then,
  // so the handler can show it itself.
  if (OnClosedListClick)
    OnClosedListClick(this, P.X, P.Y);
  else
    Menu->Popup(P.X, P.Y);
}

void TAdvOfficePager::ClosedListItemClick(TObject* Sender) {
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item) return;
  const auto Index = Item->Tag();
  // The list may have become shorter since the menu was built, so the stored position is checked
  // again.
  if (Index < 0 || Index >= FClosedPageList->Count()) return;
  OpenClosedPage(dynamic_cast<TAdvOfficePage*>(FClosedPageList->Objects(Integer(Index))));
}

void TAdvOfficePager::PageListButtonClick(TObject*) {
  if (!FButtonSettings->PageListButton()) return;
  Integer Count = 0;
  // There is no internal menu here, unlike for closed pages. Without an assigned one the click
  // only raises OnPageListClick, and Count stays 0.
  if (FPageListMenu) {
    FPageListMenu->Items()->Clear();
    FPageListMenu->SetImages(FImages);
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvOfficePage* Page = AdvPages(i);
      // Hidden pages are left out, so an item's position in the menu can differ from its page
      // index. The tag carries the real index.
      if (!Page->TabVisible()) continue;
      auto* Item = CreateObject<TMenuItem>(FPageListMenu);
      Item->SetCaption(Page->Caption().empty() ? Page->WideCaption() : Page->Caption());
      Item->SetRadioItem(true);
      Item->SetChecked(i == FActivePageIndex);
      Item->SetTag(i);
      Item->SetImageIndex(Page->ImageIndex());
      Item->OnClick = [this](TObject* Sender) { PageListItemClick(Sender); };
      FPageListMenu->Items()->Add(Item);
    }
    Count = FPageListMenu->Items()->Count();
  }
  // Screen origin, passed on when the click arrives without a page-list button to measure from.
  TPoint P{0, 0};
  if (FPageListButton) {
    const TRect R = GetPageListButtonRect();
    if (FTabPosition == tpTop || FTabPosition == tpBottom) {
      P = ClientToScreen(Point(R.Left, R.Bottom));
      if (FTabPosition == tpBottom) {
        POINT Q{P.X, P.Y};
        LiftAboveWhenNoRoom(Q, Count, R.Bottom - R.Top);
        P = Point(Q.x, Q.y);
      }
    } else {
      // On side rows the menu opens from the button's upper right corner, where the closed-pages
      // menu uses the lower edge.
      P = ClientToScreen(Point(R.Right, R.Top));
    }
  }
  if (OnPageListClick)
    OnPageListClick(this, P.X, P.Y);
  else if (FPageListMenu)
    FPageListMenu->Popup(P.X, P.Y);
}

void TAdvOfficePager::PageListItemClick(TObject* Sender) {
  auto* Item = dynamic_cast<TMenuItem*>(Sender);
  if (!Item) return;
  const auto Index = Item->Tag();
  // Pages may have gone since the menu was filled, so an index out of range is ignored.
  if (Index >= 0 && Index < AdvPageCount()) SetActivePageIndex(Integer(Index));
}

// ---- Painting: button area border and the insert button ------------------------------------

void TAdvOfficePager::DrawButtonAreaBorder(TCanvas* C) {
  const bool Any = FTabScroller->Visible() || (FButtonSettings->CloseButton() && !FCloseOnTab) ||
                   FButtonSettings->PageListButton();
  if (!Any || !FTabSettings->ButtonBorder()) return;
  // Tones take the border colour from the pager's own page appearance if there is one, otherwise
  // the styler supplies it.
  const TColor Border = (FItones && FPageAppearance) ? FPageAppearance->BorderColor()
                                                     : FCurrentOfficePagerStyler->PageAppearance()->BorderColor();
  const TRect R = GetButtonBlockRect();
  // On glass the border is drawn with GDI+, since plain GDI drawing leaves no usable alpha there.
  // GDI+ draws on the far edge itself while GDI's Rectangle stops one short of it, hence the 1
  // taken off width and height.
  if (UsesGlass()) {
    TGPGraphics G(C->Handle());
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    TGPPen Pen(ColorToARGB(Border), 1);
    const Integer Radius = FTabSettings->Rounding() == 0 ? 0 : (FItones ? 1 : 3);
    DrawRoundRectPath(&G, &Pen, Single(R.Left), Single(R.Top), Single(R.Right - R.Left - 1),
                      Single(R.Bottom - R.Top - 1), Single(Radius));
    return;
  }
  C->Pen()->SetColor(Border);
  C->Brush()->SetStyle(bsClear);
  if (FItones || FTabSettings->Rounding() == 0)
    C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  else
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 5, 5);
}

void TAdvOfficePager::PaintInsertButton(TCanvas* C) {
  if (!FButtonSettings->ShowInsertButton()) return;
  const TRect R = GetInsertButtonRect();
  if (!IsAbsent(R)) DrawInsertButton(C, R);
}

void TAdvOfficePager::DrawInsertButton(TCanvas* C, const TRect& R) {
  // Face, border, plus outline and plus colours by state.
  ARGB Face, Border, Outer, Inner;
  if (FInsertButtonDown) {
    Face = MakeColor(25, 10, 10, 10);
    Border = MakeColor(170, 50, 79, 83);
    Outer = MakeColor(180, 52, 87, 120);
    Inner = MakeColor(130, 255, 255, 255);
  } else if (FInsertButtonHot) {
    Face = MakeColor(70, 255, 255, 255);
    Border = MakeColor(130, 41, 69, 77);
    Outer = MakeColor(240, 37, 70, 112);
    Inner = MakeColor(230, 217, 226, 231);
  } else {
    Face = MakeColor(40, 255, 255, 255);
    Border = MakeColor(130, 41, 69, 77);
    Outer = MakeColor(200, 52, 83, 121);
    Inner = MakeColor(180, 255, 255, 255);
  }
  const TAdvTabShape Shape = FTabSettings->Shape();
  // The insert button touches the end of the last tab, and its edge slants to match if that end is
  // a ramp. On the left side the tab's left end is at the bottom, next to the button, so there the
  // left ramp counts.
  const bool Ramp = FTabPosition == tpLeft ? (Shape == tsLeftRamp || Shape == tsLeftRightRamp)
                                           : (Shape == tsRightRamp || Shape == tsLeftRightRamp);
  {
    TGPGraphics G(C->Handle());
    G.SetSmoothingMode(SmoothingModeAntiAlias);
    // The returned path belongs to the caller, so it is held in a unique_ptr. The rounding passed
    // is at least 1, even for square tabs.
    std::unique_ptr<TGPGraphicsPath> Path(AdvOfficePager::CreateInsertButtonPath(
        R, Ramp ? 3 : 0, std::max<Integer>(FTabSettings->Rounding(), 1), FTabPosition));
    TGPSolidBrush Brush(Face);
    G.FillPath(&Brush, Path.get());
    TGPPen Pen(Border, 1.5f);
    G.DrawPath(&Pen, Path.get());
  }
  // The plus sign, without anti-aliasing.
  TGPGraphics G(C->Handle());
  G.SetSmoothingMode(SmoothingModeNone);
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top, M = std::min(W, H);
  // The arms get an even length so that their middle falls on a whole pixel. For a button of 21 by
  // 17, M is 17 and A goes from 11 to 12; the horizontal arm runs from 5 to 17 and crosses the
  // vertical one at 11, its exact middle.
  Integer A = M - 6;
  if (A % 2 != 0) ++A;
  // At least 4 wide, so that the inner pen, 2 narrower, still has a width of 2.
  const Integer PW = std::max(M / 4, 4);
  const Integer HX = R.Left + (W - A) / 2 + 1, HY = R.Top + H / 2 + 1;
  const Integer VX = R.Left + W / 2 + 1, VY = R.Top + (H - A) / 2 + 1;
  TGPPen OuterPen(Outer, Single(PW));
  G.DrawLine(&OuterPen, Single(HX), Single(HY), Single(HX + A), Single(HY));
  G.DrawLine(&OuterPen, Single(VX), Single(VY), Single(VX), Single(VY + A));
  // Drawn over the outer strokes, 2 pixels thinner and 1 shorter at each end, which leaves a
  // one-pixel outline all round the plus.
  TGPPen InnerPen(Inner, Single(PW - 2));
  G.DrawLine(&InnerPen, Single(HX + 1), Single(HY), Single(HX + A - 1), Single(HY));
  G.DrawLine(&InnerPen, Single(VX), Single(VY + 1), Single(VX), Single(VY + A - 1));
}

// ---- Stored values ------------------------------------------------------------------------
// Whether the next and previous scroll pictures were replaced: read after the
// pictures themselves (whose loading marks them), so the stored flags win.
namespace {
// The initialiser runs at program start and is there for its side effect, registering the two
// properties with the streaming code. The constant itself carries no information.
const bool kPagerPictureFlags = [] {
  RegisterDefineProperties<TAdvOfficePager>(+[](TAdvOfficePager& P, TFiler& F) {
    TPageButtonSettings* BS = P.ButtonSettings();
    // The final true says there is a value to write even when the flag is false. A stored false is
    // needed to undo the mark that loading the picture leaves behind.
    F.DefineProperty(
        u"NextPictureChanged", [BS](TReader& R) { BS->SetNextPictureChanged(R.ReadBoolean()); },
        [BS](TWriter& W) { W.WriteBoolean(BS->NextPictureChanged()); }, true);
    F.DefineProperty(
        u"PrevPictureChanged", [BS](TReader& R) { BS->SetPrevPictureChanged(R.ReadBoolean()); },
        [BS](TWriter& W) { W.WriteBoolean(BS->PrevPictureChanged()); }, true);
  });
  return true;
}();
}  // namespace
