// The ribbon pager's tab layout (measuring, fitting the tab area, scrolling),
// its painting, the tab clicks and the collapsed ribbon.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Streams.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"

// ---- Page side ---------------------------------------------------------------------

void TAdvPage::SetImageIndex(Integer Value) {
  // The same index returns at once, so repeating an assignment does not set off the work behind
  // TabTextChanged.
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // An image takes room in the tab (MeasureTab adds its width when the index is 0 or more), so a
  // new index is handled like a changed caption.
  TabTextChanged();
}

// A page without a pager counts as ungrouped. The pointer test has to come first, because the
// lookup itself goes through the pager.
bool TAdvPage::InTabGroup() const {
  return FAdvToolBarPager && FAdvToolBarPager->TabGroupIndexOfPage(FAdvToolBarPager->IndexOfPage(this)) >= 0;
}

// The full tab width is put together on each call from the page's own client width and the pager's
// current margins. Nothing is cached, so when the fitting lowers one shared margin by a pixel,
// every tab that uses it is narrower in the next TotalTabWidth. Example: a client width of 40 with
// margins of 8 and 8 gives 56.
Integer TAdvPage::GetTabWidth() const {
  TAdvToolBarPager* p = FAdvToolBarPager;
  if (!p) return FTabClientWidth;
  const Integer g = p->TabGroupIndexOfPage(p->IndexOfPage(this));
  // The group's extra margin counts twice, once for each side of the tab. PaintTab moves the
  // caption right by it once, which leaves the other half behind the text.
  if (g >= 0)
    return FTabClientWidth + 2 * p->TabGroups()->Items(g)->FTabCurrentExtraXMargin + p->CurrentGroupTabLeftMargin() +
           p->CurrentGroupTabRightMargin();
  return FTabClientWidth + p->CurrentTabLeftMargin() + p->CurrentTabRightMargin();
}

// ---- Rectangles --------------------------------------------------------------------

Integer TAdvToolBarPager::GetPageBorderInset() const { return FItones || GetScenicRibbonFlag() ? 0 : 4; }

// The tab area starts 4 pixels below the caption band, or below the client top when the caption is
// hidden. Right is not held to at least Left, so in a very narrow pager the width can come out
// zero or negative, and the fitting then treats the tabs as too wide.
TRect TAdvToolBarPager::GetTabsRect() const {
  TRect r = ClientRect();
  const Integer top = r.Top + (FCaption->Visible() ? FCaption->Height() : 0) + 4;
  const Integer inset = GetPageBorderInset();
  Integer right = r.Right - FTabSettings->EndMargin() - FPageRightMargin - inset;
  // Room for the MDI buttons at the end of the row.
  if (FAutoMDIButtons && !ComponentState().Contains(csDesigning)) right -= 3 * (FMDIButtonsWidth + FMDIButtonsSpace) + 5;
  return Rect(r.Left + inset + FTabSettings->StartMargin() + FPageLeftMargin, top, right, top + FTabSettings->Height());
}

// A hidden page or a bad index gives the rectangle with -1 on all sides, which callers recognise
// by its negative edges. For a visible tab the left edge is the stored FTabLeft, so it includes
// the scrolling and may lie outside the tab area. The width is worked out afresh.
TRect TAdvToolBarPager::GetTabRect(Integer Index) const {
  if (!IsTabVisible(Index)) return Rect(-1, -1, -1, -1);
  const TAdvPage* page = FAdvPages[size_t(Index)];
  const TRect area = GetTabsRect();
  return Rect(page->FTabLeft, area.Top, page->FTabLeft + page->GetTabWidth(), area.Bottom);
}

// Hidden tabs need no test here: their -1 rectangle is empty, and PtInRect finds no point in an
// empty rectangle. As PtInRect leaves out the right and bottom edges, a point in the spacing
// between two tabs belongs to neither.
Integer TAdvToolBarPager::TabIndexAt(Integer X, Integer Y) const {
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (PtInRect(GetTabRect(i), Point(X, Y))) return i;
  return -1;
}

bool TAdvToolBarPager::IsTabVisible(Integer Index) const {
  return Index >= 0 && Index < AdvPageCount() && FAdvPages[size_t(Index)]->TabVisible();
}

Integer TAdvToolBarPager::VisibleTabCount() const {
  Integer n = 0;
  for (TAdvPage* p : FAdvPages) n += p->TabVisible() ? 1 : 0;
  return n;
}

// Returns -1 when no page has a visible tab.
Integer TAdvToolBarPager::LastVisibleTabIndex() const {
  for (Integer i = AdvPageCount() - 1; i >= 0; --i)
    if (FAdvPages[size_t(i)]->TabVisible()) return i;
  return -1;
}

// Both ends of a group's range are inclusive. If ranges overlap, the group with the lower index
// wins, and a range whose end lies before its start contains no page. The result is -1 for a page
// outside the groups and for a bad page index.
Integer TAdvToolBarPager::TabGroupIndexOfPage(Integer PageIndex) const {
  if (PageIndex < 0 || PageIndex >= AdvPageCount()) return -1;
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    if (item->TabIndexStart() <= PageIndex && PageIndex <= item->TabIndexEnd()) return g;
  }
  return -1;
}

// The pager's own appearance under colour tones comes before the styler's. The result stays owned
// by the pager or the styler, and it is null when there is neither, so callers test it before use.
TCustomTabAppearance* TAdvToolBarPager::CurrentTabAppearance() const {
  if (FItones && FTabAppearance) return FTabAppearance.get();
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->TabAppearance() : nullptr;
}

// ---- Measuring ---------------------------------------------------------------------

Integer TAdvToolBarPager::MeasureTab(Integer Index) {
  // Measures the natural size of one tab and stores it in the page. The stored widths leave out
  // the margins, which GetTabWidth adds from the current values; the returned width includes the
  // configured margins, not the squeezed ones.
  if (Index < 0 || Index >= AdvPageCount()) return 0;
  TAdvPage* page = FAdvPages[size_t(Index)];
  TFont* font = nullptr;
  const Integer g = TabGroupIndexOfPage(Index);
  if (g >= 0) {
    TTabGroupItem* item = FTabGroups->Items(g);
    TGroupAppearance* ga = item->DefaultAppearance() && FCurrentToolBarStyler
                               ? FCurrentToolBarStyler->GroupAppearance()
                               : item->GroupAppearance();
    font = ga->TabAppearance()->Font();
  } else if (TCustomTabAppearance* ta = CurrentTabAppearance()) {
    font = ta->Font();
  }
  // The text is measured on the canvas of a throwaway bitmap, so the result does not depend on the
  // pager being in the middle of a paint.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  Integer text = 0;
  if (!page->Caption().empty()) {
    text = MeasureRibbonTextWidth(scratch.Canvas(), page->Caption(), String(), font, FAntiAlias);
  } else if (!page->WideCaption().empty() && font) {
    // The wide caption counts only when the plain one is empty. It is measured here directly, so
    // the canvas must be given the tab's font first.
    scratch.Canvas()->Font()->Assign(font);
    RECT r{0, 0, 1000, 100};
    // With DT_CALCRECT nothing is drawn; DrawTextW sets the right edge of the rectangle to the
    // width of the single line.
    DrawTextW(scratch.Canvas()->Handle(), page->WideCaption().c_str(), Integer(page->WideCaption().size()), &r,
              DT_CALCRECT | DT_SINGLELINE);
    text = r.right - r.left;
  }
  // The padding grows with the font size: 2 pixels up to size 8, then one more for each size, so
  // size 9 gives 3 and size 12 gives 6. Without a font, size 8 is assumed. A 50 pixel caption in
  // size 9 makes a client width of 53, and with a 16 pixel image 53 + 16 + 2 = 71.
  const Integer size = font ? font->Size() : 8;
  Integer client = text + (size < 8 ? 2 : size - 6);
  if ((FImages || FDisabledImages) && page->ImageIndex() >= 0) {
    // A disabled tab takes the width of the disabled image list if there is one. The list can
    // still be null, when only disabled images are set and the tab is enabled. PaintTab picks its
    // list and steps past the image in the same way; if the two differ, the caption no longer fits
    // its measured room.
    TCustomImageList* list = !page->TabEnabled() && FDisabledImages ? FDisabledImages : FImages;
    if (list) client += list->Width() + 2;
  }
  // FTabRealClientWidth keeps the uncut width while the fitting lowers FTabClientWidth, so the
  // difference between them tells how much of the caption is cut. Measuring sets both and so takes
  // back any cut.
  page->FTabClientWidth = page->FTabRealClientWidth = client;
  return client + FTabSettings->LeftMargin() + FTabSettings->RightMargin();
}

// ---- Fitting -----------------------------------------------------------------------

Integer TAdvToolBarPager::TotalTabWidth() const {
  // Adds up the widths as they stand now, without regard to the tab positions. Three visible tabs
  // of 50 pixels with a spacing of 4 give 158.
  Integer total = 0;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (!p->TabVisible()) continue;
    total += p->GetTabWidth();
    if (i < AdvPageCount() - 1) total += FCurrentTabSpacing;
  }
  return total;
}

// Goes back to the unsqueezed layout with the configured spacing and margins. The order matters:
// the group margins are worked out from tab rectangles, which need the current margins and
// measured widths. The tabs may be too wide afterwards; FitTabs is what squeezes them.
void TAdvToolBarPager::ResetTabLayout() {
  FCurrentTabSpacing = FTabSettings->Spacing();
  FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
  FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
  for (Integer i = 0; i < AdvPageCount(); ++i) MeasureTab(i);
  ComputeGroupExtraMargins();
  ResetTabScroller();
}

// Lays the visible tabs out from the left edge of the tab area, which drops any scroll offset.
// Hidden pages keep their old FTabLeft; GetTabRect does not use it while they are hidden.
void TAdvToolBarPager::ArrangeTabs() {
  Integer x = GetTabsRect().Left;
  for (TAdvPage* p : FAdvPages) {
    if (!p->TabVisible()) continue;
    p->FTabLeft = x;
    x += p->GetTabWidth() + FCurrentTabSpacing;
  }
}

void TAdvToolBarPager::ArrangeTabRange(Integer From, Integer To) {
  // A range that is reversed or goes beyond the pages changes nothing. Tabs after To are not
  // moved, even when the range has become wider or narrower.
  if (From < 0 || To >= AdvPageCount() || From > To) return;
  Integer x = 0;
  bool first = true;
  for (Integer i = From; i <= To; ++i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (!p->TabVisible()) continue;
    if (first) x = p->FTabLeft;  // the first visible tab keeps its place
    else p->FTabLeft = x;
    first = false;
    x += p->GetTabWidth() + FCurrentTabSpacing;
  }
}

namespace {
// Shortens or lengthens the tab at Index by Delta, moving the later tabs.
void ShiftTab(std::vector<TAdvPage*>& Pages, size_t Index, Integer Delta, Integer& ClientWidth) {
  // ClientWidth is a reference to the page's own field, so the cut or growth is stored directly.
  // Moving the later tabs by the same amount keeps the gaps and the scroll offset: with a Delta of
  // -5, a following tab at 164 goes to 159.
  ClientWidth += Delta;
  for (size_t j = Index + 1; j < Pages.size(); ++j)
    if (Pages[j]->TabVisible()) Pages[j]->SetTabLeft(Pages[j]->TabLeft() + Delta);
}
}  // namespace

// The steps that make too wide tabs fit; true when they were too wide.
Integer TAdvToolBarPager::TabFitWidth() const {
  // Gives the width the tabs may take. Normally this is the width of the tab area; the one
  // exception needs the total to match it exactly.
  const TRect area = GetTabsRect();
  Integer avail = area.Right - area.Left;
  // Tabs that fill the area exactly while grouped tabs are cut get a few
  // pixels back, so the cut captions do not stay cut for nothing.
  if (TotalTabWidth() == avail) {
    // Example: the area and the tabs are both 400 wide. Grouped tabs cut by 3 pixels in all give
    // 403, and tabs cut by 12 give 405. FitTooWide then finds nothing over, and FitRoomLeft can
    // hand the extra pixels back to the captions. The limit of 5 equals the excess FitTooWide
    // tolerates before it cuts grouped tabs.
    Integer cut = 0;
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* p = FAdvPages[size_t(i)];
      if (p->TabVisible() && TabGroupIndexOfPage(i) >= 0) cut += p->FTabRealClientWidth - p->FTabClientWidth;
    }
    if (cut > 0) avail += std::min<Integer>(5, cut);
  }
  return avail;
}

// Squeezes in stages, and a later stage starts only if the tabs are still too wide: spacing,
// margins of ordinary tabs, margins of grouped tabs, extra group margins, and last the captions.
// The result true means that the tabs were too wide on entry, not that they fit now; with the tabs
// at their minimum width some excess can remain.
bool TAdvToolBarPager::FitTooWide() {
  const Integer avail = TabFitWidth();
  // The total is worked out again on each call, so the loops below see the effect of every single
  // pixel they take. The available width is read once and stays fixed.
  auto over = [&] { return std::max(0, TotalTabWidth() - avail); };
  if (over() <= 0) return false;
  while (FCurrentTabSpacing > FTabSettings->MinSpacing() && over() > 0) --FCurrentTabSpacing;
  PlaceTabs();
  const Integer minMargin = FTabSettings->MinMargin();
  // Takes one pixel from the left and the right margin in turn, and each step narrows all tabs
  // that share the margin. Example: six ordinary tabs that are 20 pixels over need four steps (14,
  // 8, 2, then 4 to spare), so the stage can end with a little room left.
  auto shrinkMargins = [&](Integer& left, Integer& right) {
    while (over() > 0) {
      // Without this exit the loop would not end once both margins are at the minimum and the tabs
      // are still too wide.
      if (left <= minMargin && right <= minMargin) break;
      if (left > minMargin) --left;
      if (over() > 0 && right > minMargin) --right;
    }
    PlaceTabs();
  };
  if (over() > 0) shrinkMargins(FCurrentTabLeftMargin, FCurrentTabRightMargin);
  if (over() > 0) shrinkMargins(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
  // The groups lose their extra margin one pixel at a time in rounds, so that none is used up
  // while another keeps all of its own. A round that changes nothing means that all are at zero
  // and ends the loop.
  if (over() > 0 && FTabGroups->Count() > 0) {
    for (bool changed = true; changed && over() > 0;) {
      changed = false;
      for (Integer g = 0; g < FTabGroups->Count() && over() > 0; ++g) {
        TTabGroupItem* item = FTabGroups->Items(g);
        if (item->FTabCurrentExtraXMargin > 0) {
          --item->FTabCurrentExtraXMargin;
          changed = true;
        }
      }
    }
    PlaceTabs();
  }
  // Last, the widest captions are cut, never below the minimum tab width.
  Integer rest = over();
  // Called with false, it looks at tabs outside groups; called with true, it looks at all visible
  // tabs and not just grouped ones. On equal widths the lowest index wins, and -1 means that there
  // was no candidate.
  auto widest = [&](bool grouped) -> Integer {
    Integer best = -1;
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* p = FAdvPages[size_t(i)];
      if (!p->TabVisible() || (!grouped && p->InTabGroup())) continue;
      if (best < 0 || p->GetTabWidth() > FAdvPages[size_t(best)]->GetTabWidth()) best = i;
    }
    return best;
  };
  // Cuts at most 5 pixels before the widest tab is looked up again, so the widest tabs level out.
  // With 12 pixels to lose and tabs of 90 and 84, the first goes to 85 and then 80, and the second
  // to 82, provided the minimum is lower. Callers must make sure that the tab is wider than
  // MinTabWidth, or the step would not be positive.
  auto cut = [&](Integer i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    const Integer d = std::min({rest, 5, p->GetTabWidth() - MinTabWidth});
    ShiftTab(FAdvPages, size_t(i), -d, p->FTabClientWidth);
    rest -= d;
  };
  // As long as one ungrouped tab is above the minimum width, this call cuts ungrouped tabs alone,
  // even if that does not remove the whole excess. Grouped tabs come into play when the ungrouped
  // ones were at the minimum from the start.
  const Integer plain = widest(false);
  if (plain >= 0 && FAdvPages[size_t(plain)]->GetTabWidth() > MinTabWidth) {
    while (rest > 0) {
      const Integer i = widest(false);
      if (i < 0 || FAdvPages[size_t(i)]->GetTabWidth() <= MinTabWidth) break;
      cut(i);
    }
  } else {
    rest -= 5;  // grouped tabs are cut only beyond a small tolerance
    // An excess of 7 leaves 2 pixels to cut here, and an excess of 5 or less leaves the grouped
    // captions whole.
    while (rest > 0) {
      const Integer i = widest(true);
      if (i < 0 || FAdvPages[size_t(i)]->GetTabWidth() <= MinTabWidth || !FAdvPages[size_t(i)]->InTabGroup()) break;
      cut(i);
    }
  }
  return true;
}

// Gives room back after the tabs were squeezed. Cut captions come first, then the spacing, the
// margins of grouped tabs, the extra group margins and last the margins of ordinary tabs. No value
// grows beyond its configured or measured size.
void TAdvToolBarPager::FitRoomLeft() {
  const Integer avail = TabFitWidth();
  auto room = [&] { return avail - TotalTabWidth(); };
  if (room() <= 0) return;
  auto shortened = [&] {
    for (TAdvPage* p : FAdvPages)
      if (p->TabVisible() && p->FTabClientWidth < p->FTabRealClientWidth) return true;
    return false;
  };
  if (shortened()) {
    // The room is counted down locally, because each step below uses exactly the pixels it gives
    // to a caption.
    Integer left = room();
    while (left > 0) {
      Integer best = -1;
      for (Integer i = 0; i < AdvPageCount(); ++i) {
        TAdvPage* p = FAdvPages[size_t(i)];
        if (!p->TabVisible() || p->FTabClientWidth >= p->FTabRealClientWidth) continue;
        if (best < 0) { best = i; continue; }
        TAdvPage* b = FAdvPages[size_t(best)];
        // Grouped tabs get their captions back before ungrouped ones. Among tabs of the same kind
        // the one with the smallest client width is served first, again by at most 5 pixels a
        // turn, so the room is spread.
        const bool pg = p->InTabGroup(), bg = b->InTabGroup();
        if ((pg && !bg) || (pg == bg && p->FTabClientWidth < b->FTabClientWidth)) best = i;
      }
      if (best < 0) break;
      TAdvPage* p = FAdvPages[size_t(best)];
      // The third limit stops at the measured width, so a caption gets back what was cut from it
      // and no more.
      const Integer d = std::min({left, 5, p->FTabRealClientWidth - p->FTabClientWidth});
      ShiftTab(FAdvPages, size_t(best), d, p->FTabClientWidth);
      left -= d;
    }
    // While a caption is still cut, spacing and margins stay squeezed; the remaining room must not
    // go to empty space first.
    if (shortened()) return;
  }
  // Each growth step is undone when it made the tabs too wide.
  auto grow = [&](Integer& value, Integer max) {
    while (value < max) {
      ++value;
      if (room() < 0) {
        --value;
        break;
      }
    }
  };
  // One step of spacing costs a pixel for each counted gap, so a few pixels of room can be too
  // little for it and stay unused.
  grow(FCurrentTabSpacing, FTabSettings->Spacing());
  PlaceTabs();
  // Grows left and right in turn until both reach their configured values. One refused step ends
  // the growth of both: a pixel on the other side would cost the same width and not fit either.
  auto growPair = [&](Integer& l, Integer& r) {
    for (bool changed = true; changed;) {
      changed = false;
      if (l < FTabSettings->LeftMargin()) {
        ++l;
        if (room() < 0) { --l; break; }
        changed = true;
      }
      if (r < FTabSettings->RightMargin()) {
        ++r;
        if (room() < 0) { --r; break; }
        changed = true;
      }
    }
    PlaceTabs();
  };
  growPair(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
  // The goal for each group is FTabExtraXMargin, which ComputeGroupExtraMargins set; the current
  // value lies below it after a squeeze.
  for (bool changed = true; changed && room() > 0;) {
    changed = false;
    for (Integer g = 0; g < FTabGroups->Count(); ++g) {
      TTabGroupItem* item = FTabGroups->Items(g);
      if (item->FTabCurrentExtraXMargin < item->FTabExtraXMargin) {
        ++item->FTabCurrentExtraXMargin;
        // Clearing changed ends the outer loop as well. The break alone would leave only the inner
        // loop, and a group that grew earlier in the round would start another one.
        if (room() < 0) { --item->FTabCurrentExtraXMargin; changed = false; break; }
        changed = true;
      }
    }
  }
  PlaceTabs();
  growPair(FCurrentTabLeftMargin, FCurrentTabRightMargin);
}

// One call goes in one direction: room is handed out only if the tabs were not too wide on entry.
// Without pages, or before the properties are loaded, nothing happens.
void TAdvToolBarPager::FitTabs() {
  if (FAdvPages.empty() || !FPropertiesLoaded) return;
  if (!FitTooWide()) FitRoomLeft();
  Invalidate();
}

// ---- Scrolling ---------------------------------------------------------------------

Integer TAdvToolBarPager::CountFittingTabs(Integer Index, bool Forward, Integer& Last) const {
  // Counts how many visible tabs fit side by side if the tab at Index stood at the left edge of
  // the area. The positions in FTabLeft are not used, so the scroll state has no influence. Last
  // is written only when a tab fits, so callers must give it a starting value.
  if (Index < 0 || Index >= AdvPageCount()) return 0;
  const TRect area = GetTabsRect();
  Integer x = area.Left, count = 0;
  for (Integer i = Index; Forward ? i < AdvPageCount() : i >= 0; i += Forward ? 1 : -1) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (!p->TabVisible()) continue;
    // A tab whose right edge lands exactly on the area's edge does not count. With an area from 0
    // to 200, tabs of 60 and a spacing of 4, the right edges are 60, 124 and 188, so three fit;
    // with an area that ends at 188 it is two.
    if (x + p->GetTabWidth() >= area.Right) break;
    ++count;
    Last = i;
    x += p->GetTabWidth() + FCurrentTabSpacing;
  }
  return count;
}

// Returns to the first tab. The range is set to zero before UpdateTabScroller works out the new
// maximum from the tabs.
void TAdvToolBarPager::ResetTabScroller() {
  FStartTabIndex = 0;
  FTabScroller->SetPosition(0);
  FTabScroller->SetMin(0);
  FTabScroller->SetMax(0);
  ArrangeTabs();
  UpdateTabScroller();
}

// The scroller counts windows of tabs, not pixels or single tabs: its maximum is the number of
// window steps needed to reach the last visible tab.
void TAdvToolBarPager::UpdateTabScroller() {
  if (FAdvPages.empty() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
  Integer max = 0;
  const TRect area = GetTabsRect();
  if (area.Right - area.Left < TotalTabWidth()) {
    Integer start = 0, sum = 0;
    // Example: ten visible tabs, four to a window. The sum goes 4, 8, 10, with a step counted
    // after the first two, so the maximum is 2. The limit on passes ends the loop whatever the
    // counts are.
    for (Integer pass = 0; pass < AdvPageCount() && start < AdvPageCount(); ++pass) {
      // If no tab fits, last stays at start and the count is taken as 1, so a tab wider than the
      // whole area is still passed over instead of being tried again.
      Integer last = start;
      sum += std::max<Integer>(1, CountFittingTabs(start, true, last));
      if (sum >= VisibleTabCount()) break;
      ++max;
      start = last + 1;
    }
  }
  FTabScroller->SetMax(max);
  // The position is brought back into the new range before the arrow buttons ask whether there is
  // anything to scroll to.
  if (FTabScroller->Position() > max) FTabScroller->SetPosition(max);
  // A pager that is being destroyed must not create child buttons.
  if (ComponentState().Contains(csDestroying)) return;
  const TGlowButtonAppearance* look = CurrentGlowButtonAppearance();
  // The arrow buttons are created when first needed and afterwards just hidden and shown. The
  // parameter b refers to the pager's field, so the new button is stored there.
  auto show = [&](TAdvPageScrollButton*& b, bool want, bool left) {
    if (!want) {
      if (b) b->SetVisible(false);
      return;
    }
    if (!b) {
      b = CreateObject<TAdvPageScrollButton>(this);
      b->SetParent(this);
      b->SetButtonPosition(left ? bpLeft : bpRight);
      b->SetScrollArrow(left ? saLeft : saRight);
      // The click handler outlives this call, so it captures left by value.
      b->OnClick = [this, left](TObject* s) {
        if (left) TabScrollLeftClick(s);
        else TabScrollRightClick(s);
      };
    }
    // The arrows lie inside the tab area, over its first and last 12 pixels, and cover the tabs
    // there. That is why they are brought to the front.
    b->SetBounds(left ? area.Left : area.Right - 12, area.Top, 12, area.Height() - 5);
    if (look) b->SetAppearance(look);
    b->SetVisible(true);
    b->BringToFront();
  };
  show(FLeftScrollBtn, FTabScroller->CanGoBack(), true);
  show(FRightScrollBtn, FTabScroller->CanGoForward(), false);
}

// Moves by whole windows and returns the number of steps really allowed by the range, negative for
// a move to the left.
Integer TAdvToolBarPager::ScrollTabs(Integer Delta) {
  if (Delta == 0) return 0;
  if (Delta < 0) {
    // With the position at 2 and a minimum of 0, a Delta of -5 becomes -2.
    Delta = -std::min(-Delta, FTabScroller->Position() - FTabScroller->Min());
    if (FTabScroller->CanGoBack() && FStartTabIndex > 0) {
      Integer start = FStartTabIndex;
      for (Integer s = 0; s < -Delta; ++s) {
        // The position is changed before ScrollToTab runs, because that ends in UpdateTabScroller,
        // which shows or hides the arrows by the position.
        FTabScroller->SetPosition(FTabScroller->Position() - 1);
        Integer last = start - 1;
        // Counts to the left from the tab before the window, so last becomes the leftmost tab that
        // still fits with it. That tab starts the previous window.
        CountFittingTabs(start - 1, false, last);
        // A window that would start at tab 1 starts at tab 0 instead, so the first tab is not left
        // alone outside the row.
        start = last - 1 < 1 ? 0 : last;
      }
      ScrollToTab(start);
    }
  } else {
    Delta = std::min(Delta, FTabScroller->Max() - FTabScroller->Position());
    if (FTabScroller->CanGoForward()) {
      Integer start = FStartTabIndex, last = start;
      for (Integer s = 0; s < Delta && start < AdvPageCount(); ++s) {
        FTabScroller->SetPosition(FTabScroller->Position() + 1);
        CountFittingTabs(start, true, last);
        start = last + 1;
      }
      // The next window starts after the last tab of the one before, but not beyond the last page.
      ScrollToTab(std::min(last + 1, AdvPageCount() - 1));
    }
  }
  InvalidatePageTop();
  return Delta;
}

// Moves the row so that the tab at Index starts the window, as far as the right end of the row
// allows. It changes the FTabLeft values and leaves widths and spacing alone. If Index is already
// the start, only the arrows and the display are refreshed.
void TAdvToolBarPager::ScrollToTab(Integer Index) {
  if (Index < 0 || Index >= AdvPageCount()) return;
  const TRect area = GetTabsRect();
  if (Index > FStartTabIndex) {
    // Near the end the last window is filled: the start moves left while
    // the window from one tab earlier still reaches the last tab. (Counting
    // alone would walk every window back to the first tab, as equal-width
    // tabs always fit in equal numbers.)
    const Integer lastTab = LastVisibleTabIndex();
    for (Integer n = 0; n < AdvPageCount() && Index > 0; ++n) {
      Integer l1 = -1, l2 = -1;
      const Integer before = CountFittingTabs(Index - 1, true, l1);
      const Integer here = CountFittingTabs(Index, true, l2);
      // The window from one tab earlier must hold at least as many tabs and also end at the last
      // visible tab. If either fails, moving the start further left would push the last tab out of
      // view.
      if (before >= here && l1 == lastTab) --Index;
      else break;
    }
    // Filling the last window may have brought Index back to the present start or before it; then
    // there is nothing left to move to the left.
    if (Index > FStartTabIndex) {
      const Integer lastVisible = LastVisibleTabIndex();
      for (bool done = false; !done;) {
        // The loop works in steps of 5, but nothing is painted in between; the last step takes the
        // exact rest. With the area starting at 10 and the tab at 52, the tab goes down to 12 and
        // then by 2 to 10, unless the row's right end stops it earlier.
        Integer s = 5;
        const TRect lastRect = GetTabRect(lastVisible);
        if (lastRect.Right - s <= area.Right) {
          s = lastRect.Right - area.Right;
          done = true;
        }
        // This test comes second, so when both ends are reached in the same step, the target tab's
        // position at the left edge decides.
        if (area.Left >= FAdvPages[size_t(Index)]->FTabLeft - s) {
          s = FAdvPages[size_t(Index)]->FTabLeft - area.Left;
          done = true;
        }
        // Hidden pages are moved too, which keeps the offsets between all pages the same.
        for (TAdvPage* p : FAdvPages) p->FTabLeft -= s;
      }
    }
  } else if (Index < FStartTabIndex) {
    for (bool done = false; !done;) {
      Integer s = 5;
      // Going back, the last step is shortened so that the target tab lands exactly on the left
      // edge of the area.
      if (FAdvPages[size_t(Index)]->FTabLeft + s >= area.Left) {
        s = area.Left - FAdvPages[size_t(Index)]->FTabLeft;
        done = true;
      }
      for (TAdvPage* p : FAdvPages) p->FTabLeft += s;
    }
  }
  FStartTabIndex = Index;
  UpdateTabScroller();
  Invalidate();
}

// ---- Collapsed ribbon --------------------------------------------------------------

void TAdvToolBarPager::Collaps() {
  if (!FExpanded) {
    UpdateExpandCollapsPicture();
    return;
  }
  // The expanded height is remembered for Expand. The collapsed height ends where the page would
  // begin, so the caption and the tabs stay visible.
  FExpandedHeight = Height();
  Integer h = GetPageRect().Top;
  // The quick access toolbar's row below the ribbon stays under the tabs.
  if (ShowQATBelow() && FQuickAccessToolBar->Visible()) {
    // The toolbar's row is left out of the remembered height, and Expand adds it by the setting
    // valid then, so the toolbar may be moved or hidden in between. Example: height 170, row 26
    // and page top 50 store 144 and collapse to 76; Expand goes back to 144 + 26 = 170.
    FExpandedHeight -= GetQATRowHeight();
    h += GetQATRowHeight();
  }
  FExpanded = false;
  // The page is hidden but stays the active one, so Expand can show the same page again.
  if (TAdvPage* page = ActivePage()) page->SetVisible(false);
  SetHeight(h);
  UpdateExpandCollapsPicture();
  if (OnCollaps) OnCollaps(this);
}

void TAdvToolBarPager::Expand() {
  if (FExpanded) {
    UpdateExpandCollapsPicture();
    return;
  }
  // The floating ribbon may be showing the page, so it is closed before the page is shown in the
  // pager again.
  HideFloatingRibbon();
  FExpanded = true;
  SetHeight(FExpandedHeight + (ShowQATBelow() && FQuickAccessToolBar->Visible() ? GetQATRowHeight() : 0));
  if (TAdvPage* page = ActivePage()) page->SetVisible(true);
  UpdateExpandCollapsPicture();
  if (OnExpand) OnExpand(this);
}

// ---- Painting ----------------------------------------------------------------------

void TAdvToolBarPager::Paint() {
  // Runs before the early return, so the MDI buttons are kept up to date even while painting is
  // held back by the update count.
  UpdateMDIButtonsVisibility();
  // The methods called below use the styler without testing it, so this test protects them too.
  if (FUpdateCount > 0 || !FCurrentToolBarStyler) return;
  TCustomControl::Paint();
  // The styler's background picture: tiled, centred or stretched.
  if (TBitmap* bg = FCurrentToolBarStyler->BackGround(); bg && !bg->Empty() && bg->Width() > 0 && bg->Height() > 0) {
    const Integer w = bg->Width(), h = bg->Height();
    switch (FCurrentToolBarStyler->BackGroundDisplay()) {
      case bdTile:
        // These loops advance by the picture's size, so a width or height of zero would keep them
        // from ending; the condition above rules that out.
        for (Integer y = 1; y < Height() - 2; y += h)
          for (Integer x = 1; x < Width() - 2; x += w) Canvas()->Draw(x, y, bg);
        break;
      case bdCenter:
        Canvas()->Draw((Width() - w) / 2, (Height() - h) / 2, bg);
        break;
      case bdStretch:
        Canvas()->StretchDraw(Rect(2, 2, Width() - 2, Height() - 2), bg);
        break;
    }
  }
  // The order counts: the tones caption fills the whole client area, the tab row goes over it, and
  // the shadow reads back a pixel that must already be painted.
  PaintCaption();
  PaintTabRow();
  PaintPageShadow();
  // The maximise button shows restore while the form is not restored.
  if (TCustomForm* form = ParentForm(); form && form->WindowState() != FFormWindowState && FCaptionCloseBtn)
    UpdateCaptionButtons(true);
}

void TAdvToolBarPager::PaintTonesCaption() {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FTonesCaptionColor);
  // The whole client area is filled and not just the band, so anything that should stay visible
  // has to be painted after this.
  Canvas()->FillRect(ClientRect());
  const TRect r = GetCaptionRect();
  // The window's top edge: a band in the tab row's colour, or under the
  // Office 2013 tones a line in the selected tab's text colour.
  if (FOffice2013 && !GetScenicRibbonFlag()) {
    Canvas()->Brush()->SetColor(FTabAppearance->TextColorSelected());
    Canvas()->FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
  } else if (FTabAppearance && FTabAppearance->BackGround()->Color() != clNone) {
    Canvas()->Brush()->SetColor(FTabAppearance->BackGround()->Color());
    Canvas()->FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 3));
  }
  const String& text = FCaption->Caption();
  // The fill and the top edge are painted even when there is no text or the caption is hidden.
  if (text.empty() || !FCaption->Visible()) return;
  TRect tr = r;
  tr.Left += FHideState ? 5 : FCaption->Indent();
  if (!FHideState) tr.Right -= FCaption->RightIndent();
  else tr.Right = std::min(tr.Right, CaptionButtonsLeft());
  if (!FHideState && FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !ShowQATBelow())
    tr.Left = GetQATRect().Left + FQuickAccessToolBar->Width() + 8;
  tr.Top += 3;
  TFont font;
  font.Assign(FCurrentToolBarStyler->PagerCaption()->Font());
  // The value clNone means that no caption colour was set; the text then takes the colour of the
  // tab captions.
  font.SetColor(FTonesCaptionTextColor != clNone ? FTonesCaptionTextColor : FTabAppearance->TextColor());
  Canvas()->Brush()->SetStyle(bsClear);
  DrawRibbonTextLine(Canvas(), 0, tr, text, &font, FAntiAlias, false);
}

// Hidden, the ribbon keeps its caption buttons in the band, though not the
// caption's indent kept for them: the text stops short of them all the same.
Integer TAdvToolBarPager::CaptionButtonsLeft() const {
  // Without a visible button the client width is returned, so the callers' std::min leaves the
  // text's right edge as it is. The buttons may not have been created yet, hence the null tests.
  Integer left = ClientWidth();
  for (TAdvGlowButton* b : {FCaptionMinBtn, FCaptionMaxBtn, FCaptionCloseBtn})
    if (b && b->Visible()) left = std::min(left, b->Left());
  return left;
}

void TAdvToolBarPager::PaintCaption() {
  // Under colour tones the caption has its own painting, which must run even if the caption is
  // hidden because it also fills the background.
  if (FItones) {
    PaintTonesCaption();
    return;
  }
  if (!FCaption->Visible()) return;
  TVistaTextBackground* pc = FCurrentToolBarStyler->PagerCaption();
  TRect r = GetCaptionRect();
  DrawVistaGradient(Canvas(), Rect(r.Left, r.Top, r.Right, r.Bottom + 1), pc->Color(), pc->ColorTo(),
                    pc->ColorMirror(), pc->ColorMirrorTo(), pc->BorderColor(), pc->Gradient(), pc->GradientMirror(),
                    String(), nullptr, true, false, FAntiAlias, false);
  const String& text = FCaption->Caption();
  if (text.empty()) return;
  TRect tr = r;
  tr.Left += FHideState ? 5 : FCaption->Indent();
  if (!FHideState) tr.Right -= FCaption->RightIndent();
  else tr.Right = std::min(tr.Right, CaptionButtonsLeft());
  // The text starts right of the quick access toolbar and of the tab group
  // headers in the caption band.
  if (!FHideState && FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !ShowQATBelow())
    tr.Left = GetQATRect().Left + FQuickAccessToolBar->Width();
  // The value -1 stands for no header at all. GetTabGroupRect returns a right edge of -1 for a
  // group without a header, so such groups do not change the maximum.
  Integer groupsRight = -1;
  if (!FHideState)
    for (Integer g = 0; g < FTabGroups->Count(); ++g) groupsRight = std::max(groupsRight, GetTabGroupRect(g).Right);
  // The headers take precedence over the start worked out from the toolbar.
  if (groupsRight >= 0) tr.Left = groupsRight;
  TFont font;
  font.Assign(pc->Font());
  font.SetColor(pc->TextColor());
  // The caption is written with every "&" as a character of it (a file's
  // path may hold one): it is measured so too, each "&" doubled for the
  // measure, which reads a single one as an access-key marker.
  const auto measure = [this](const String& Text, TFont* Font) {
    String literal;
    for (Char c : Text) {
      literal.push_back(c);
      if (c == u'&') literal.push_back(u'&');
    }
    return MeasureRibbonTextWidth(Canvas(), literal, String(), Font, FAntiAlias);
  };
  // The band holds one line: a caption too long for a narrow window is cut
  // with an ellipsis, never wrapped onto a second line the band would clip.
  const size_t dash = text.find(u" - ");
  if (dash != String::npos) {
    // "Document - Program": the document's part in the extended colour, the
    // rest from the hyphen on in the caption colour right after it.
    // The measured width of the first part holds the blank's room, so the
    // rest starts from the hyphen where the first part ends.
    const String first = text.substr(0, dash), rest = text.substr(dash + 1);
    const Integer whole = measure(text, &font);
    // Beside group headers the text is centred in the space that is left. Otherwise it is centred
    // in the whole band, unless that would start left of the space already taken. In a band of
    // 800, a text of 300 starts at 250. A hidden ribbon keeps the text at the left.
    if (groupsRight >= 0) {
      if (tr.Width() > whole) tr.Left += (tr.Width() - whole) / 2;
    } else if (!FHideState && tr.Left < (r.Width() - whole) / 2) {
      tr.Left = (r.Width() - whole) / 2;
    }
    TFont ext;
    ext.Assign(pc->Font());
    ext.SetColor(pc->TextColorExtended());
    // Room for one wide letter and an ellipsis is kept for the second part, so a long first part
    // cannot push it out of the band. With space from 100 to 500, a reserve of 30 and a first part
    // of 450, the first part ends at 470.
    const Integer reserve = MeasureRibbonTextWidth(Canvas(), u"W...", String(), &ext, FAntiAlias);
    const Integer firstWidth = measure(first, &ext);
    TRect fr = tr;
    fr.Right = std::min(tr.Left + firstWidth, tr.Right - reserve);
    Canvas()->Brush()->SetStyle(bsClear);
    DrawRibbonTextLine(Canvas(), 0, fr, first, &ext, FAntiAlias, true);
    TRect rr = tr;
    rr.Left = fr.Right;
    DrawRibbonTextLine(Canvas(), 0, rr, rest, &font, FAntiAlias, false);
    return;
  }
  if (groupsRight >= 0) {
    Canvas()->Brush()->SetStyle(bsClear);
    DrawRibbonTextLine(Canvas(), 2, tr, text, &font, FAntiAlias, false);
    return;
  }
  if (!FHideState) {
    const Integer w = measure(text, &font);
    if (tr.Left < (r.Width() - w) / 2) tr.Left = (r.Width() - w) / 2;
  }
  Canvas()->Brush()->SetStyle(bsClear);
  DrawRibbonTextLine(Canvas(), 0, tr, text, &font, FAntiAlias, false);
}

void TAdvToolBarPager::PaintTabRow() {
  TCustomTabAppearance* ta = CurrentTabAppearance();
  if (!ta) return;
  TRect r = GetTabRowRect();
  // The background goes down to the bottom of the pager, so it also lies behind the page and at
  // its edges. PaintPageShadow takes its colour below the page from there.
  r.Bottom = ClientHeight();
  TGradientBackground* bg = ta->BackGround();
  // Two colours give a gradient, the first alone a plain fill, and without a first colour the row
  // keeps what was painted before.
  if (bg->Color() != clNone && bg->ColorTo() != clNone) {
    FillStepGradient(Canvas(), bg->Color(), bg->ColorTo(), std::max<Integer>(1, bg->Steps()), r,
                     bg->Direction() == AdvToolBar::gdHorizontal);
  } else if (bg->Color() != clNone) {
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(bg->Color());
    Canvas()->FillRect(r);
  }
  if (FCaption->Visible()) {
    Canvas()->Pen()->SetWidth(1);
    Canvas()->Pen()->SetColor(BlendColors(clWhite, bg->Color(), 70));
    Canvas()->MoveTo(r.Left, r.Top + 1);
    Canvas()->LineTo(r.Right, r.Top + 1);
  }
  // The group headers reach down into the tab row: they come after its
  // background, before the tabs.
  PaintTabGroups();
  // PaintTab itself leaves out hidden tabs and those scrolled out of the area.
  for (Integer i = 0; i < AdvPageCount(); ++i) PaintTab(i);
}

void TAdvToolBarPager::InvalidatePageTop() {
  // The page is a window of its own, so invalidating the pager does not repaint it. Its top 3
  // pixels, which touch the tabs, are invalidated separately, and only if its window exists.
  if (TAdvPage* page = ActivePage(); page && page->HandleAllocated()) {
    RECT r{0, 0, page->Width(), 3};
    InvalidateRect(page->Handle(), &r, false);
  }
  Invalidate();
}

TRect TAdvToolBarPager::GetCaptionButtonsRect() {
  if (!FCaption->Visible() || FCaptionButtons.Empty()) return Rect(-1, -1, -1, -1);
  // Missing buttons are created on demand. The second test is still needed, because
  // UpdateCaptionButtons creates nothing while the pager is being destroyed.
  if (!FCaptionMinBtn || !FCaptionMaxBtn || !FCaptionCloseBtn) UpdateCaptionButtons(false);
  if (!FCaptionMinBtn || !FCaptionMaxBtn || !FCaptionCloseBtn) return Rect(-1, -1, -1, -1);
  return Rect(FCaptionMinBtn->Left(), FCaptionMaxBtn->Top(), FCaptionCloseBtn->Left() + FCaptionCloseBtn->Width(),
              FCaptionMaxBtn->Top() + FCaptionMaxBtn->Height());
}

// A separator is due once the spacing is down to its minimum and the margins are not above their
// configured values. It is drawn to the left of the tab, so the first visible tab has none.
bool TAdvToolBarPager::IsTabSeparatorNeeded(Integer Index) const {
  if (FCurrentTabSpacing != FTabSettings->MinSpacing() || FCurrentTabLeftMargin > FTabSettings->LeftMargin() ||
      FCurrentTabRightMargin > FTabSettings->RightMargin())
    return false;
  for (Integer i = 0; i < Index; ++i)
    if (IsTabVisible(i)) return true;
  return false;
}

void TAdvToolBarPager::PaintPageShadow() {
  TVistaBackground* pa = CurrentPageAppearance();
  const TColor S = pa ? pa->ShadowColor() : clNone;
  if (S == clNone || FItones || !FCurrentToolBarStyler->ShowShadow() || !ActivePage() || !FExpanded) return;
  const TRect p = GetPageRect();
  // Reads the colour already on the canvas just below the page, so the right-hand shadow lines are
  // tinted from the real background. This works only after the tab row has been painted.
  const TColor below = Canvas()->Pixels(p.Left, p.Bottom + 1);
  auto line = [this](TColor col, Integer x1, Integer y1, Integer x2, Integer y2) {
    Canvas()->Pen()->SetColor(col);
    Canvas()->MoveTo(x1, y1);
    Canvas()->LineTo(x2, y2);
  };
  line(ShiftColorPercent(S, -15), p.Left + 4, p.Bottom, p.Right, p.Bottom);
  line(ShiftColorPercent(below, 10), p.Right, p.Bottom, p.Right, p.Top + 3);
  line(ShiftColorPercent(S, -20), p.Left + 5, p.Bottom + 1, p.Right + 1, p.Bottom + 1);
  line(ShiftColorPercent(below, 5), p.Right + 1, p.Bottom + 1, p.Right + 1, p.Top + 4);
}

// Chooses the colours by state, then draws the face, the edge lines, the image and the caption in
// this order. A colour left at clNone means that part is not drawn, so with FShowNonSelectedTabs
// off an idle tab is just its caption.
void TAdvToolBarPager::PaintTab(Integer Index) {
  TCustomTabAppearance* ta = CurrentTabAppearance();
  if (!ta || FTabSettings->Height() <= 0 || !IsTabVisible(Index)) return;
  const TRect area = GetTabsRect();
  TRect r = GetTabRect(Index);
  if (r.Right <= area.Left || r.Left >= area.Right) return;
  TAdvPage* page = FAdvPages[size_t(Index)];
  // While the menu frame is shown, no tab counts as selected: -1 matches no index.
  const Integer selected = FMenuFrameShown ? -1 : FActivePageIndex;
  const bool hot = Index == FHotPageIndex;
  TColor c = clNone, cTo = clNone, m = clNone, mTo = clNone, border = clNone, text = ta->TextColor();
  TGDIPGradient g = ta->Gradient(), gm = ta->GradientMirror();
  // A collapsed ribbon shows its page in the floating ribbon: the tab of
  // that page is drawn selected meanwhile.
  const bool shownSelected = Index == selected && (FExpanded || IsFloatingRibbonShowing());
  const bool focusedSelected = shownSelected && Focused();
  // The first matching state wins: focused and selected, selected, hot or still glowing, disabled,
  // and last the idle face.
  if (focusedSelected) {
    // The focused ribbon shows its selected tab lit.
    c = ta->ColorHot(), cTo = ta->ColorHotTo(), m = ta->ColorMirrorHot(), mTo = ta->ColorMirrorHotTo();
    border = ta->BorderColorSelectedHot(), g = ta->GradientHot(), gm = ta->GradientMirrorHot();
    text = ta->TextColorHot();
  } else if (shownSelected) {
    c = ta->ColorSelected(), cTo = ta->ColorSelectedTo(), m = ta->ColorMirrorSelected(),
    mTo = ta->ColorMirrorSelectedTo(), border = hot ? ta->BorderColorSelectedHot() : ta->BorderColorSelected();
    g = ta->GradientSelected(), gm = ta->GradientMirrorSelected(), text = ta->TextColorSelected();
    if (page->GlowTimerRunning() && page->GlowState() == gsPush) {
      // A press flashes the tab towards its hot colours and back.
      const Integer pct = std::clamp<Integer>(page->StepPush(), 0, 100);
      const TColor hotSet[] = {ta->ColorHot(), ta->ColorHotTo(), ta->ColorMirrorHot(), ta->ColorMirrorHotTo()};
      TColor* own[] = {&c, &cTo, &m, &mTo};
      // A colour of clNone is left alone, because blending it would turn "not drawn" into a real
      // colour.
      for (int k = 0; k < 4; ++k)
        if (*own[k] != clNone && hotSet[k] != clNone) *own[k] = BlendColors(hotSet[k], *own[k], pct);
    } else if (page->GlowTimerRunning() && page->GlowState() == gsHover && ta->BorderColorSelectedHot() != clNone &&
               ta->BorderColorSelected() != clNone) {
      border = BlendColors(ta->BorderColorSelectedHot(), ta->BorderColorSelected(),
                           std::clamp<Integer>(page->StepHover(), 0, 100));
    }
    // A pressed tab's border overrides the hover border chosen just before.
    if (Index == FDownPageIndex) border = ta->BorderColorDown();
  } else if ((hot || (page->GlowState() == gsHover && page->StepHover() > 0)) && page->TabEnabled()) {
    // A tab also gets here after the pointer has left it, as long as its hover step is above zero;
    // that is how the glow can fade out instead of vanishing.
    c = ta->ColorHot(), cTo = ta->ColorHotTo(), m = ta->ColorMirrorHot(), mTo = ta->ColorMirrorHotTo(),
    border = ta->BorderColorHot(), g = ta->GradientHot(), gm = ta->GradientMirrorHot(), text = ta->TextColorHot();
    // While the glow fades in or out the hot face is mixed with the row.
    // With the other tabs shown it fades toward their normal colours.
    if (page->GlowTimerRunning() && page->GlowState() == gsHover && page->StepHover() < 100) {
      const Integer pct = std::max<Integer>(0, page->StepHover());
      if (FShowNonSelectedTabs) {
        const TColor normal[] = {ta->Color(), ta->ColorTo(), ta->ColorMirror(), ta->ColorMirrorTo(), ta->BorderColor()};
        TColor* own[] = {&c, &cTo, &m, &mTo, &border};
        for (int k = 0; k < 5; ++k)
          if (*own[k] != clNone && normal[k] != clNone) *own[k] = BlendColors(*own[k], normal[k], pct);
      } else {
        const TColor base = ta->BackGround()->Color();
        for (TColor* col : {&c, &cTo, &m, &mTo, &border})
          if (*col != clNone && base != clNone) *col = BlendColors(*col, base, pct);
      }
    }
  } else if (!page->TabEnabled()) {
    // The caption takes the disabled colour in any case, the face only when unselected tabs are
    // drawn at all.
    text = ta->TextColorDisabled();
    if (FShowNonSelectedTabs)
      c = ta->ColorDisabled(), cTo = ta->ColorDisabledTo(), m = ta->ColorMirrorDisabled(),
      mTo = ta->ColorMirrorDisabledTo(), border = ta->BorderColorDisabled();
  } else if (FShowNonSelectedTabs) {
    c = ta->Color(), cTo = ta->ColorTo(), m = ta->ColorMirror(), mTo = ta->ColorMirrorTo(), border = ta->BorderColor();
  }
  TColor highlight = clNone;
  if (focusedSelected) highlight = ta->HighLightColorSelected();
  else if (shownSelected) highlight = Index == FDownPageIndex ? ta->HighLightColorDown() : ta->HighLightColor();
  else if (hot && page->TabEnabled()) highlight = ta->HighLightColorHot();
  // Only the part inside the tab area is drawn.
  HRGN clip = CreateRectRgn(area.Left, area.Top, area.Right, area.Bottom);
  // A tab at the edge of a scrolled row may lie partly outside the area; without the clip it would
  // be painted over what lies beside it.
  SelectClipRgn(Canvas()->Handle(), clip);
  // Squeezed tabs, at their least spacing, are told apart by a soft line.
  if (IsTabSeparatorNeeded(Index)) {
    const TColor sep = ta->BorderColorSelected(), bgc = ta->BackGround()->Color();
    FillStepGradient(Canvas(), bgc != clNone ? BlendColors(bgc, sep, 60) : sep, sep, 40,
                     Rect(r.Left - 2, r.Top, r.Left - 1, r.Bottom), false);
  }
  if (c != clNone || border != clNone)
    DrawVistaGradient(Canvas(), r, c, cTo, m, mTo, border, g, gm, String(), nullptr, true, false, FAntiAlias,
                      FTabRoundEdges);
  // The fine lines for depth and shadow need a filled face and are left out under colour tones.
  if (c != clNone && !FItones) {
    auto line = [this](TColor col, Integer x1, Integer y1, Integer x2, Integer y2) {
      Canvas()->Pen()->SetColor(col);
      Canvas()->MoveTo(x1, y1);
      Canvas()->LineTo(x2, y2);
    };
    const bool show3D = FCurrentToolBarStyler->Show3D();
    if (show3D) {
      const bool strong = Focused() || page->GlowState() == gsPush;
      line(BlendColors(clWhite, c, strong ? 20 : 50), r.Left + 3, r.Top + 3, r.Right - 3, r.Top + 3);
    }
    if (ta->ShadowColor() != clNone && FCurrentToolBarStyler->ShowShadow()) {
      line(ta->ShadowColor(), r.Right, r.Top + 3, r.Right, r.Bottom - 4);
      const Integer g2 = TabGroupIndexOfPage(Index);
      // The last tab of a group gets no second, softer shadow line.
      const bool lastOfGroup = g2 >= 0 && FTabGroups->Items(g2)->TabIndexEnd() == Index;
      if (!lastOfGroup && ta->BackGround()->Color() != clNone)
        line(BlendColors(ta->ShadowColor(), ta->BackGround()->Color(), 40), r.Right + 1, r.Top + 4, r.Right + 1,
             r.Bottom - 4);
    }
    if (show3D && highlight != clNone) {
      line(BlendColors(c, border != clNone ? border : c, 80), r.Left + 3, r.Top + 1, r.Right - 3, r.Top + 1);
      line(highlight, r.Left + 1, r.Top + 3, r.Left + 1, r.Bottom - 5);
      line(highlight, r.Right - 2, r.Top + 3, r.Right - 2, r.Bottom - 5);
    }
  }
  TFont font;
  font.Assign(ta->Font());
  font.SetColor(text);
  TRect tr = r;
  // The caption starts after the margin and the group's extra margin, the same parts GetTabWidth
  // adds up. A grouped tab at 100 with margins of 8 and 3 starts its caption at 111, and a client
  // width of 50 ends it at 161.
  tr.Left += page->InTabGroup() ? FCurrentGroupTabLeftMargin : FCurrentTabLeftMargin;
  if (const Integer g = TabGroupIndexOfPage(Index); g >= 0) tr.Left += FTabGroups->Items(g)->FTabCurrentExtraXMargin;
  tr.Right = tr.Left + page->FTabClientWidth;
  if ((FImages || FDisabledImages) && page->ImageIndex() >= 0) {
    // A disabled tab shows its disabled image, or its image drawn disabled.
    const bool useDisabled = !page->TabEnabled() && FDisabledImages;
    TCustomImageList* list = useDisabled ? FDisabledImages : FImages;
    if (list) {
      list->Draw(Canvas(), tr.Left, r.Top + (r.Height() - list->Height()) / 2, page->ImageIndex(),
                 page->TabEnabled() || useDisabled);
      // The image and its 2 pixel gap come out of the client width, as MeasureTab counted them.
      tr.Left += list->Width() + 2;
    }
  }
  // A tab the fitting shortened cuts its caption at the tab's edge: the
  // caption is laid out in its measured width, where it fits on one line,
  // and only the part inside the tab shows. Laid out in the shortened width
  // it would wrap onto a second line.
  tr.Right += std::max<Integer>(0, page->FTabRealClientWidth - page->FTabClientWidth);
  // Narrows the clip to the overlap of tab area and tab. It is needed since the text rectangle may
  // now reach beyond the tab's right edge.
  IntersectClipRect(Canvas()->Handle(), r.Left, r.Top, r.Right, r.Bottom);
  TRect box{};
  Canvas()->Brush()->SetStyle(bsClear);
  DrawRibbonText(Canvas(), 2, tr, page->Caption(), page->WideCaption(), &font, page->TabEnabled(), true, FAntiAlias, false,
                 clNone, Index == selected, box);
  // The clip belongs to the device context and would cut off whatever is painted next. Windows
  // copied the region when it was selected, so the handle is still ours to delete.
  SelectClipRgn(Canvas()->Handle(), nullptr);
  DeleteObject(clip);
}

// ---- Caption buttons ---------------------------------------------------------------

// A 14 x 14 glyph on fuchsia (the transparent colour), as a picture.
void LoadGlyphPicture(TGDIPPicture* Picture, const std::function<void(TCanvas*, const TRect&)>& Draw) {
  TBitmap bmp;
  bmp.SetSize(14, 14);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect(Rect(0, 0, 14, 14));
  Draw(bmp.Canvas(), Rect(0, 0, 14, 14));
  TMemoryStream ms;
  bmp.SaveToStream(&ms);
  // After saving, the stream stands at its end; without going back to the start, the picture would
  // find nothing to read.
  ms.SetPosition(0);
  Picture->LoadFromStream(&ms);
}

// Creates, styles, places and shows the caption buttons, and frees them when the caption is hidden
// or no button is wanted. Redraw controls just the glyphs; the rest is brought up to date on each
// call.
void TAdvToolBarPager::UpdateCaptionButtons(bool Redraw) {
  if (ComponentState().Contains(csDestroying)) return;
  TAdvGlowButton** buttons[] = {&FCaptionCloseBtn, &FCaptionMaxBtn, &FCaptionMinBtn};
  if (!FCaption->Visible() || FCaptionButtons.Empty()) {
    // The old indent was saved when the buttons were created, so it is put back only if there are
    // buttons to remove.
    if (FCaptionCloseBtn || FCaptionMaxBtn || FCaptionMinBtn) FCaption->SetRightIndent(FOldCapRightIndent);
    for (TAdvGlowButton** b : buttons) {
      // The pointers must be cleared after the buttons are freed, because other methods take a
      // pointer that is not null as a live button.
      FreeObject(*b);
      *b = nullptr;
    }
    return;
  }
  // The handlers stand in the same order as the buttons array, since the loop below uses one index
  // for both.
  const TNotifyEvent clicks[] = {[this](TObject* s) { CaptionCloseClick(s); },
                                 [this](TObject* s) { CaptionMaxClick(s); },
                                 [this](TObject* s) { CaptionMinClick(s); }};
  for (int i = 0; i < 3; ++i) {
    if (*buttons[i]) continue;
    // The caption's own indent is saved before the buttons raise it further down. Doing this for
    // the close button alone is enough, as the buttons are created and freed together.
    if (i == 0) FOldCapRightIndent = FCaption->RightIndent();
    auto* b = CreateObject<TAdvGlowButton>(this);
    b->SetShowCaption(false);
    b->SetTransparent(true);
    b->SetBounds(0, 0, 16, 16);
    b->OnClick = clicks[i];
    b->SetParent(this);
    *buttons[i] = b;
  }
  for (TAdvGlowButton** b : buttons) StyleSmallButton(*b);
  // The close button glows red, as the system's own does, off glass.
  if (!(FItones && FGlowButtonAppearance) && !FIsAeroVista) ApplyWin7CloseButtonColors(FCaptionCloseBtn);
  const Integer inset = GetPageBorderInset();
  const Integer top = GetCaptionRect().Top + inset;
  // The buttons are placed from right to left, each from the left edge of the one before, so the
  // order of these lines matters. With a width of 800, an inset of 4 and buttons 16 wide, they
  // stand at 778, 760 and 742.
  FCaptionCloseBtn->SetBounds(Width() - inset - FCaptionCloseBtn->Width() - 2, top, 16, 16);
  FCaptionMaxBtn->SetBounds(FCaptionCloseBtn->Left() - FCaptionMaxBtn->Width() - 2, top, 16, 16);
  FCaptionMinBtn->SetBounds(FCaptionMaxBtn->Left() - FCaptionMinBtn->Width() - 2, top, 16, 16);
  // The indent is raised so that the caption stops before the buttons, but a larger one is kept.
  // For buttons that start at 742 in a width of 800 it is at least 58.
  FCaption->SetRightIndent(std::max(FCaption->RightIndent(), Width() - FCaptionMinBtn->Left()));
  TCustomForm* form = ParentForm();
  if (Redraw && FCurrentToolBarStyler) {
    const TColor text = FCurrentToolBarStyler->SysButtonColor();
    const TColor hot = FCaptionCloseBtn->Appearance()->TextColorHot();
    // Without a parent form the window counts as restored, and the maximise glyph is drawn.
    const bool restored = !form || form->WindowState() == wsNormal;
    for (bool isHot : {false, true}) {
      const TColor c = isHot ? hot : text;
      LoadGlyphPicture(isHot ? FCaptionCloseBtn->HotPicture() : FCaptionCloseBtn->Picture(),
                [&](TCanvas* cv, const TRect& r) { DrawCloseGlyph(cv, r, c, 7, 1); });
      LoadGlyphPicture(isHot ? FCaptionMaxBtn->HotPicture() : FCaptionMaxBtn->Picture(), [&](TCanvas* cv, const TRect& r) {
        if (restored) DrawMaximizeGlyph(cv, r, c);
        else DrawRestoreGlyph(cv, r, c);
      });
      LoadGlyphPicture(isHot ? FCaptionMinBtn->HotPicture() : FCaptionMinBtn->Picture(),
                [&](TCanvas* cv, const TRect& r) { DrawMinimizeGlyph(cv, r, c); });
    }
  }
  // Paint compares this state with the form's and redraws the glyphs when they differ. Were it not
  // stored here, the buttons would be updated again on each paint.
  FFormWindowState = form ? form->WindowState() : wsNormal;
  const bool glass = FIsAeroVista;
  FCaptionCloseBtn->SetVisible(!glass && FCaptionButtons.Contains(cbClose));
  FCaptionMinBtn->SetVisible(!glass && FCaptionButtons.Contains(cbMinimize));
  // The maximise button also appears when only minimising is wanted, and is then disabled below.
  // It reads the minimise button's visibility, so that has to be set first.
  FCaptionMaxBtn->SetVisible(!glass && (FCaptionButtons.Contains(cbMaximize) || FCaptionMinBtn->Visible()));
  FCaptionCloseBtn->SetEnabled(FCaptionButtons.Contains(cbClose));
  FCaptionMinBtn->SetEnabled(FCaptionButtons.Contains(cbMinimize));
  FCaptionMaxBtn->SetEnabled(FCaptionButtons.Contains(cbMaximize));
  for (TAdvGlowButton** b : buttons) (*b)->BringToFront();
}

void TAdvToolBarPager::CaptionCloseClick(TObject*) {
  if (OnCloseButtonClick) {
    // A handler replaces the default action; the form is then not closed from here. The other two
    // buttons follow the same rule.
    OnCloseButtonClick(FCaptionCloseBtn);
    return;
  }
  // Closing the form runs its close query (modified drawings are asked about).
  if (TCustomForm* form = ParentForm()) form->Close();
}

void TAdvToolBarPager::CaptionMinClick(TObject*) {
  if (OnMinButtonClick) {
    OnMinButtonClick(FCaptionMinBtn);
    return;
  }
  if (FMinimizeApp && Application) Application->Minimize();
  else if (TCustomForm* form = ParentForm()) form->SetWindowState(wsMinimized);
}

void TAdvToolBarPager::CaptionMaxClick(TObject*) {
  if (OnMaxButtonClick) {
    OnMaxButtonClick(FCaptionMaxBtn);
    return;
  }
  if (TCustomForm* form = ParentForm()) {
    // Any state other than normal goes back to normal, so the button switches between maximised
    // and restored.
    form->SetWindowState(form->WindowState() == wsNormal ? wsMaximized : wsNormal);
    UpdateCaptionButtons(true);
  }
}

// ---- Tab group headers -------------------------------------------------------------

Integer TAdvToolBarPager::TabGroupTabCount(Integer Index) const {
  if (Index < 0 || Index >= FTabGroups->Count()) return 0;
  const TTabGroupItem* g = FTabGroups->Items(Index);
  // Both ends belong to the group, so 2 to 4 makes 3. Hidden pages are counted as well.
  return std::abs(g->TabIndexEnd() - g->TabIndexStart()) + 1;
}

TGroupAppearance* TAdvToolBarPager::TabGroupAppearance(Integer Index) const {
  // The index must be valid, as it is not checked here.
  const TTabGroupItem* g = FTabGroups->Items(Index);
  if (!g->DefaultAppearance() || !FCurrentToolBarStyler) return g->GroupAppearance();
  return FCurrentToolBarStyler->GroupAppearance();
}

TGroupAppearance* TAdvToolBarPager::ActiveTabGroupAppearance(const TWinControl* Page) const {
  const TAdvPage* active = ActivePage();
  // Only the active page can have a group appearance, and under the Office 2013 look not even that
  // one. The result is also null if the page belongs to no group.
  if (!active || active != Page || FOffice2013) return nullptr;
  const Integer g = TabGroupIndexOfPage(IndexOfPage(active));
  return g >= 0 ? TabGroupAppearance(g) : nullptr;
}

// Joins the tabs of a group that are in view into one rectangle and extends it up into the
// caption. With no header to show, the rectangle is -1 on all sides and both flags are false.
TRect TAdvToolBarPager::GetTabGroupRect(Integer Index, bool& FirstWhole, bool& LastWhole) const {
  FirstWhole = LastWhole = false;
  const TRect none = Rect(-1, -1, -1, -1);
  if (Index < 0 || Index >= FTabGroups->Count()) return none;
  const TTabGroupItem* g = FTabGroups->Items(Index);
  // The end must not lie before the start nor beyond the last page, so a group left over after
  // pages were removed has no header.
  if (g->TabIndexStart() < 0 || g->TabIndexEnd() < 0 || g->TabIndexEnd() < g->TabIndexStart() ||
      g->TabIndexEnd() >= AdvPageCount())
    return none;
  const bool qatInCaption = FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !ShowQATBelow();
  // A group that begins with the first tab would have its header where the toolbar stands in the
  // caption.
  if (g->TabIndexStart() == 0 && qatInCaption) return none;
  TRect r = none;
  const TRect area = GetTabsRect();
  for (Integer i = g->TabIndexStart(); i <= g->TabIndexEnd(); ++i) {
    const TRect t = GetTabRect(i);
    if (t.Left < 0 && t.Right < 0) continue;
    if (t.Right <= area.Left || t.Left >= area.Right) continue;  // scrolled out
    // A negative right edge means that no tab has been found so far. The first one sets the
    // rectangle, later ones only move its right edge.
    if (r.Right < 0) {
      r = t;
      FirstWhole = LastWhole = true;
    } else {
      r.Right = t.Right;
    }
  }
  if (r.Right < 0) return none;
  r.Top = FCaption->Visible() ? GetCaptionRect().Top : r.Top;
  // The header reaches over half the configured spacing on both sides: a spacing of 5 gives 2
  // pixels, and one of 2 or less gives none.
  const Integer half = FTabSettings->Spacing() > 2 ? FTabSettings->Spacing() / 2 : 0;
  r.Left -= half;
  r.Right += half;
  TAdvGlowButton* leftmost = nullptr;
  for (TAdvGlowButton* b : {FCaptionMinBtn, FCaptionMaxBtn, FCaptionCloseBtn})
    if (b && b->Visible() && (!leftmost || b->Left() < leftmost->Left())) leftmost = b;
  if (FCaption->Visible() && leftmost) {
    const Integer cb = leftmost->Left();
    // The caption buttons begin left of the header, so there is no room for it at all.
    if (cb < r.Left && cb < r.Right) {
      FirstWhole = LastWhole = false;
      return none;
    }
    // A header that runs into the buttons ends one pixel before them: from 300 to 520 with the
    // buttons at 500, the right edge becomes 499. Clearing LastWhole tells callers that its right
    // side is cut.
    if (cb < r.Right && r.Left < cb - half) {
      r.Right = cb - 1;
      LastWhole = false;
    }
  }
  // Groups starting at tab 0 have already returned, so this concerns a group that begins with tab
  // 1 and lies partly under the toolbar.
  if (qatInCaption && g->TabIndexStart() <= 1 &&
      r.Left < FQuickAccessToolBar->Left() + FQuickAccessToolBar->Width()) {
    FirstWhole = LastWhole = false;
    return none;
  }
  return r;
}

Integer TAdvToolBarPager::TabGroupIndexAt(Integer X, Integer Y) const {
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    TRect r = GetTabGroupRect(g);
    // The group has no header, so there is nothing to hit.
    if (r.Right < 0) continue;
    // The header is the band above the tabs.
    r.Bottom = GetTabsRect().Top;
    if (PtInRect(r, Point(X, Y))) return g;
  }
  return -1;
}

// Widens the tabs of a group when its header is too narrow for the group's caption. The margins go
// to zero first, because GetTabWidth includes them and the headers must be measured at their
// natural width.
void TAdvToolBarPager::ComputeGroupExtraMargins() {
  for (Integer g = 0; g < FTabGroups->Count(); ++g)
    FTabGroups->Items(g)->FTabExtraXMargin = FTabGroups->Items(g)->FTabCurrentExtraXMargin = 0;
  if (ComponentState().Contains(csDesigning) || !FCurrentToolBarStyler) return;
  // The header rectangles are built from FTabLeft, so the tabs have to be in place before they are
  // read.
  ArrangeTabs();
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    bool firstWhole = false, lastWhole = false;
    const TRect r = GetTabGroupRect(g, firstWhole, lastWhole);
    // A header that is cut or absent says nothing about the natural width of the group, so it gets
    // no extra margin.
    if (!firstWhole || !lastWhole) continue;
    TTabGroupItem* item = FTabGroups->Items(g);
    TFont font;
    font.Assign(TabGroupAppearance(g)->Font());
    TBitmap probe;
    const Integer w = MeasureRibbonTextWidth(probe.Canvas(), item->Caption(), item->WideCaption(), &font, FAntiAlias);
    // The caption needs 26 pixels more than its text. A header of 100 with a caption of 110 is
    // short by 36; spread over two tabs that is 18 each, so 9 pixels on either side. An odd
    // shortage is rounded up first, while the divisions round down.
    const Integer d = r.Width() - w - 26;
    if (d >= 0) continue;
    Integer need = -d;
    if (need % 2) ++need;
    const Integer share = need / std::max<Integer>(1, TabGroupTabCount(g));
    // The first value stays as the goal for FitRoomLeft, the second is the one FitTooWide may
    // lower.
    item->FTabExtraXMargin = item->FTabCurrentExtraXMargin = share / 2;
  }
  // The wider tabs push the later ones to the right, so the positions are worked out again.
  ArrangeTabs();
}

void TAdvToolBarPager::PaintTabGroups() {
  if (FHideState || !FCurrentToolBarStyler) return;
  const TRect row = GetTabsRect();
  // Once the row is scrolled, the headers lose their face, edges and caption. The strip and
  // background of the Office 2013 style are still drawn.
  const bool scrolled = FTabScroller->Position() >= 1;
  auto line = [this](TColor col, Integer x1, Integer y1, Integer x2, Integer y2) {
    Canvas()->Pen()->SetColor(col);
    Canvas()->MoveTo(x1, y1);
    Canvas()->LineTo(x2, y2);
  };
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    bool firstWhole = false, lastWhole = false;
    TRect r = GetTabGroupRect(g, firstWhole, lastWhole);
    if (r.Right < 0) continue;
    if (FGroupStyle == gsWindows8) --r.Left;
    TTabGroupItem* item = FTabGroups->Items(g);
    // Under colour tones a default-looking group takes the pager's own flat
    // appearance; the Office 2013 groups stay with the styler's, flattened.
    TGroupAppearance* a = TabGroupAppearance(g);
    if (item->DefaultAppearance() && FItones && FGroupStyle != gsOffice2013 && FGroupAppearance)
      a = FGroupAppearance.get();
    TColor colorTo = a->ColorTo(), mirror = a->ColorMirror(), mirrorTo = a->ColorMirrorTo(), text = a->TextColor();
    if (FGroupStyle == gsOffice2013) {
      // With the other gradient colours set to clNone, the header has a single colour. A group
      // with the default look then writes its caption in the group's own colour.
      colorTo = mirror = mirrorTo = clNone;
      if (item->DefaultAppearance()) text = a->Color();
    } else if (FGroupStyle == gsWindows8) {
      text = clBlack;
    }
    TRect box = Rect(r.Left, r.Top + 8, r.Right, row.Top);
    if (FGroupStyle == gsWindows8) box = Rect(r.Left, r.Top + 4, r.Right, row.Top + 2);
    if (FGroupStyle == gsOffice2013) {
      // A coloured strip along the window's top edge, then the header in the
      // group's background colour down to the tabs.
      box = Rect(r.Left, 4, r.Right, row.Top + 2);
      DrawVistaGradient(Canvas(), Rect(r.Left, 1, r.Right, 4), a->Color(), colorTo, mirror, mirrorTo, clNone,
                        a->Gradient(), a->GradientMirror(), String(), nullptr, true, false, FAntiAlias, false);
      DrawVistaGradient(Canvas(), Rect(r.Left, 4, r.Right, r.Bottom), a->Background(), colorTo, mirror, mirrorTo,
                        clNone, a->Gradient(), a->GradientMirror(), String(), nullptr, true, false, FAntiAlias,
                        false);
    }
    // With the caption hidden, the header starts at the top of the tabs, so outside the Office
    // 2013 style the box has no height and nothing more is drawn for the group.
    if (box.Bottom <= box.Top) continue;
    if (FGroupStyle != gsOffice2013 && !scrolled)
      DrawVistaGradient(Canvas(), box, a->Color(), colorTo, mirror, mirrorTo, clNone, a->Gradient(),
                        a->GradientMirror(), String(), nullptr, true, false, FAntiAlias, false);
    if (!scrolled && FGroupStyle == gsWindows8) {
      // Thin edges that fade in from the tabs' top: a light outer column
      // and the border colour inside it, on both sides.
      const TColor outer = BlendColors(mirrorTo == clNone ? a->Color() : mirrorTo, clWhite, 20);
      const Integer bottom = r.Bottom - 8;
      // Tabs too low for the fading edges get none, as the rectangles would be empty or upside
      // down.
      if (bottom > row.Top) {
        FillAlphaFadeRect(Canvas()->Handle(), Rect(r.Left, row.Top, r.Left + 1, bottom), outer, 1, 255);
        FillAlphaFadeRect(Canvas()->Handle(), Rect(r.Right, row.Top, r.Right + 1, bottom), outer, 1, 255);
        FillAlphaFadeRect(Canvas()->Handle(), Rect(r.Left + 1, row.Top, r.Left + 2, bottom), a->BorderColor(), 50,
                          255);
        FillAlphaFadeRect(Canvas()->Handle(), Rect(r.Right - 1, row.Top, r.Right, bottom), a->BorderColor(), 50,
                          255);
      }
    } else if (!scrolled) {
      // The header's edges: under the classic style a line along the tabs'
      // top and soft columns from the caption band down to it; then the
      // border fading into the tab row down the sides.
      if (FGroupStyle == gsClassic) {
        line(BlendColors(mirrorTo == clNone ? a->Color() : mirrorTo, clBlack, 80), r.Left, row.Top, r.Right, row.Top);
        const TColor from = FCurrentToolBarStyler->PagerCaption()->Color();
        FillStepGradient(Canvas(), from, a->BorderColor(), 40, Rect(r.Left, r.Top + 6, r.Left + 1, row.Top), false);
        FillStepGradient(Canvas(), from, a->BorderColor(), 40, Rect(r.Right - 1, r.Top + 6, r.Right, row.Top),
                         false);
      }
      const bool scenicScrolling = GetScenicRibbonFlag() && FTabScroller->Max() >= 1;
      if (!scenicScrolling && !FOffice2013) {
        const TColor bg = CurrentTabAppearance() ? CurrentTabAppearance()->BackGround()->Color() : clNone;
        if (bg != clNone) {
          FillStepGradient(Canvas(), a->BorderColor(), bg, 40, Rect(r.Left, row.Top, r.Left + 1, r.Bottom), false);
          // The right edge is left out when the caption buttons cut the header, since the group
          // does not really end there.
          if (lastWhole)
            FillStepGradient(Canvas(), a->BorderColor(), bg, 40, Rect(r.Right - 1, row.Top, r.Right, r.Bottom),
                             false);
        }
      }
    }
    if (scrolled) continue;
    TFont font;
    font.Assign(a->Font());
    font.SetColor(text);
    TRect tr = box;
    tr.Left += 3;
    // The drawing call takes 2 for centred, 1 for right-aligned and 0 for left-aligned text.
    Integer align = item->CaptionAlignment() == taCenter ? 2 : item->CaptionAlignment() == taRightJustify ? 1 : 0;
    // The group's image before its caption.
    TCustomImageList* list = Enabled() ? FImages : (FDisabledImages ? FDisabledImages : FImages);
    if (list && item->ImageIndex() >= 0) {
      // The caption is measured first, because image and text are aligned together as one block.
      TRect measured{};
      DrawAntiAliasText(Canvas(), 0, DT_SINGLELINE, tr, item->Caption(), item->WideCaption(), &font, true, false,
                        FAntiAlias, false, false, measured);
      const Integer tw = measured.Right - measured.Left, iw = list->Width();
      Integer x = tr.Left;
      if (align == 1) x = r.Right - iw - tw - 6;
      else if (align == 2) x = tr.Left + (tr.Width() - (iw + 3 + tw)) / 2;
      // A block wider than the header starts at its left edge, so the image stays visible and the
      // caption is what gets shortened. Example for centred text: a space of 97 from 103, an image
      // of 16 and a text of 50 make a block of 69, so the image stands at 117 and the caption
      // starts at 136.
      x = std::max(x, tr.Left);
      list->Draw(Canvas(), x, tr.Top + (tr.Height() - list->Height()) / 2, item->ImageIndex(),
                 Enabled() || list == FDisabledImages);
      tr.Left = x + iw + 3;
      // The image has fixed where the block starts, so the text must follow it directly and is no
      // longer aligned by itself.
      align = 0;
    }
    Canvas()->Brush()->SetStyle(bsClear);
    TRect out{};
    // A caption too long for its header is shortened with an ellipsis.
    DrawAntiAliasText(Canvas(), align, DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS, tr, item->Caption(),
                      item->WideCaption(), &font, Enabled(), true, FAntiAlias, true, false, out);
  }
}
