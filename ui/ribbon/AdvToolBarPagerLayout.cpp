// The ribbon pager's tab layout (measuring, fitting the tab area, scrolling),
// its painting, the tab clicks and the collapsed ribbon.
#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Streams.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"

// ---- Page side ---------------------------------------------------------------------

void TAdvPage::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  RemeasureTabs();
}

void TAdvPage::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  RemeasureTabs();
}

void TAdvPage::RemeasureTabs() {
  if (!FAdvToolBarPager) return;
  FAdvToolBarPager->ResetTabLayout();
  FAdvToolBarPager->FitTabs();
  FAdvToolBarPager->Invalidate();
}

bool TAdvPage::InTabGroup() const {
  return FAdvToolBarPager && FAdvToolBarPager->TabGroupIndexOfPage(FAdvToolBarPager->IndexOfPage(this)) >= 0;
}

Integer TAdvPage::GetTabWidth() const {
  TAdvToolBarPager* p = FAdvToolBarPager;
  if (!p) return FTabClientWidth;
  const Integer g = p->TabGroupIndexOfPage(p->IndexOfPage(this));
  if (g >= 0)
    return FTabClientWidth + 2 * p->TabGroups()->Items(g)->FTabCurrentExtraXMargin + p->CurrentGroupTabLeftMargin() +
           p->CurrentGroupTabRightMargin();
  return FTabClientWidth + p->CurrentTabLeftMargin() + p->CurrentTabRightMargin();
}

// ---- Rectangles --------------------------------------------------------------------

Integer TAdvToolBarPager::GetPageBorderInset() const { return GetScenicRibbonFlag() ? 0 : 4; }

TRect TAdvToolBarPager::GetTabsRect() const {
  TRect r = ClientRect();
  const Integer top = r.Top + (FCaption->Visible() ? FCaption->Height() : 0) + 4;
  const Integer inset = GetPageBorderInset();
  Integer right = r.Right - FTabSettings->EndMargin() - FPageRightMargin - inset;
  // Room for the MDI buttons at the end of the row.
  if (FAutoMDIButtons && !ComponentState().Contains(csDesigning)) right -= 3 * (FMDIButtonsWidth + FMDIButtonsSpace) + 5;
  return Rect(r.Left + inset + FTabSettings->StartMargin() + FPageLeftMargin, top, right, top + FTabSettings->Height());
}

TRect TAdvToolBarPager::GetTabRect(Integer Index) const {
  if (!IsTabVisible(Index)) return Rect(-1, -1, -1, -1);
  const TAdvPage* page = FAdvPages[size_t(Index)];
  const TRect area = GetTabsRect();
  return Rect(page->FTabLeft, area.Top, page->FTabLeft + page->GetTabWidth(), area.Bottom);
}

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

Integer TAdvToolBarPager::LastVisibleTabIndex() const {
  for (Integer i = AdvPageCount() - 1; i >= 0; --i)
    if (FAdvPages[size_t(i)]->TabVisible()) return i;
  return -1;
}

Integer TAdvToolBarPager::TabGroupIndexOfPage(Integer PageIndex) const {
  if (PageIndex < 0 || PageIndex >= AdvPageCount()) return -1;
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    TTabGroupItem* item = FTabGroups->Items(g);
    if (item->TabIndexStart() <= PageIndex && PageIndex <= item->TabIndexEnd()) return g;
  }
  return -1;
}

TCustomTabAppearance* TAdvToolBarPager::CurrentTabAppearance() const {
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->TabAppearance() : nullptr;
}

// ---- Measuring ---------------------------------------------------------------------

Integer TAdvToolBarPager::MeasureTab(Integer Index) {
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
  TBitmap scratch;
  scratch.SetSize(1, 1);
  Integer text = 0;
  if (!page->Caption().empty()) text = MeasureRibbonTextWidth(scratch.Canvas(), page->Caption(), String(), font, FAntiAlias);
  const Integer size = font ? font->Size() : 8;
  Integer client = text + (size < 8 ? 2 : size - 6);
  // The pager keeps no image lists yet: tabs show text only.
  page->FTabClientWidth = page->FTabRealClientWidth = client;
  return client + FTabSettings->LeftMargin() + FTabSettings->RightMargin();
}

// ---- Fitting -----------------------------------------------------------------------

Integer TAdvToolBarPager::TotalTabWidth() const {
  Integer total = 0;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (!p->TabVisible()) continue;
    total += p->GetTabWidth();
    if (i < AdvPageCount() - 1) total += FCurrentTabSpacing;
  }
  return total;
}

void TAdvToolBarPager::ResetTabLayout() {
  FCurrentTabSpacing = FTabSettings->Spacing();
  FCurrentTabLeftMargin = FCurrentGroupTabLeftMargin = FTabSettings->LeftMargin();
  FCurrentTabRightMargin = FCurrentGroupTabRightMargin = FTabSettings->RightMargin();
  for (Integer i = 0; i < AdvPageCount(); ++i) MeasureTab(i);
  ComputeGroupExtraMargins();
  ResetTabScroller();
}

void TAdvToolBarPager::ArrangeTabs() {
  Integer x = GetTabsRect().Left;
  for (TAdvPage* p : FAdvPages) {
    if (!p->TabVisible()) continue;
    p->FTabLeft = x;
    x += p->GetTabWidth() + FCurrentTabSpacing;
  }
}

void TAdvToolBarPager::ArrangeTabRange(Integer From, Integer To) {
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
  ClientWidth += Delta;
  for (size_t j = Index + 1; j < Pages.size(); ++j)
    if (Pages[j]->TabVisible()) Pages[j]->SetTabLeft(Pages[j]->TabLeft() + Delta);
}
}  // namespace

// The steps that make too wide tabs fit; true when they were too wide.
bool TAdvToolBarPager::FitTooWide() {
  const TRect area = GetTabsRect();
  const Integer avail = area.Right - area.Left;
  auto over = [&] { return std::max(0, TotalTabWidth() - avail); };
  if (over() <= 0) return false;
  while (FCurrentTabSpacing > FTabSettings->MinSpacing() && over() > 0) --FCurrentTabSpacing;
  PlaceTabs();
  const Integer minMargin = FTabSettings->MinMargin();
  auto shrinkMargins = [&](Integer& left, Integer& right) {
    while (over() > 0) {
      if (left <= minMargin && right <= minMargin) break;
      if (left > minMargin) --left;
      if (over() > 0 && right > minMargin) --right;
    }
    PlaceTabs();
  };
  if (over() > 0) shrinkMargins(FCurrentTabLeftMargin, FCurrentTabRightMargin);
  if (over() > 0) shrinkMargins(FCurrentGroupTabLeftMargin, FCurrentGroupTabRightMargin);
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
  auto widest = [&](bool grouped) -> Integer {
    Integer best = -1;
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvPage* p = FAdvPages[size_t(i)];
      if (!p->TabVisible() || (!grouped && p->InTabGroup())) continue;
      if (best < 0 || p->GetTabWidth() > FAdvPages[size_t(best)]->GetTabWidth()) best = i;
    }
    return best;
  };
  auto cut = [&](Integer i) {
    TAdvPage* p = FAdvPages[size_t(i)];
    const Integer d = std::min({rest, 5, p->GetTabWidth() - MinTabWidth});
    ShiftTab(FAdvPages, size_t(i), -d, p->FTabClientWidth);
    rest -= d;
  };
  const Integer plain = widest(false);
  if (plain >= 0 && FAdvPages[size_t(plain)]->GetTabWidth() > MinTabWidth) {
    while (rest > 0) {
      const Integer i = widest(false);
      if (i < 0 || FAdvPages[size_t(i)]->GetTabWidth() <= MinTabWidth) break;
      cut(i);
    }
  } else {
    rest -= 5;  // grouped tabs are cut only beyond a small tolerance
    while (rest > 0) {
      const Integer i = widest(true);
      if (i < 0 || FAdvPages[size_t(i)]->GetTabWidth() <= MinTabWidth || !FAdvPages[size_t(i)]->InTabGroup()) break;
      cut(i);
    }
  }
  return true;
}

void TAdvToolBarPager::FitRoomLeft() {
  const TRect area = GetTabsRect();
  const Integer avail = area.Right - area.Left;
  auto room = [&] { return avail - TotalTabWidth(); };
  if (room() <= 0) return;
  auto shortened = [&] {
    for (TAdvPage* p : FAdvPages)
      if (p->TabVisible() && p->FTabClientWidth < p->FTabRealClientWidth) return true;
    return false;
  };
  if (shortened()) {
    Integer left = room();
    while (left > 0) {
      Integer best = -1;
      for (Integer i = 0; i < AdvPageCount(); ++i) {
        TAdvPage* p = FAdvPages[size_t(i)];
        if (!p->TabVisible() || p->FTabClientWidth >= p->FTabRealClientWidth) continue;
        if (best < 0) { best = i; continue; }
        TAdvPage* b = FAdvPages[size_t(best)];
        const bool pg = p->InTabGroup(), bg = b->InTabGroup();
        if ((pg && !bg) || (pg == bg && p->FTabClientWidth < b->FTabClientWidth)) best = i;
      }
      if (best < 0) break;
      TAdvPage* p = FAdvPages[size_t(best)];
      const Integer d = std::min({left, 5, p->FTabRealClientWidth - p->FTabClientWidth});
      ShiftTab(FAdvPages, size_t(best), d, p->FTabClientWidth);
      left -= d;
    }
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
  grow(FCurrentTabSpacing, FTabSettings->Spacing());
  PlaceTabs();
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
  for (bool changed = true; changed && room() > 0;) {
    changed = false;
    for (Integer g = 0; g < FTabGroups->Count(); ++g) {
      TTabGroupItem* item = FTabGroups->Items(g);
      if (item->FTabCurrentExtraXMargin < item->FTabExtraXMargin) {
        ++item->FTabCurrentExtraXMargin;
        if (room() < 0) { --item->FTabCurrentExtraXMargin; changed = false; break; }
        changed = true;
      }
    }
  }
  PlaceTabs();
  growPair(FCurrentTabLeftMargin, FCurrentTabRightMargin);
}

void TAdvToolBarPager::FitTabs() {
  if (FAdvPages.empty() || !FPropertiesLoaded) return;
  if (!FitTooWide()) FitRoomLeft();
  Invalidate();
}

// ---- Scrolling ---------------------------------------------------------------------

Integer TAdvToolBarPager::CountFittingTabs(Integer Index, bool Forward, Integer& Last) const {
  if (Index < 0 || Index >= AdvPageCount()) return 0;
  const TRect area = GetTabsRect();
  Integer x = area.Left, count = 0;
  for (Integer i = Index; Forward ? i < AdvPageCount() : i >= 0; i += Forward ? 1 : -1) {
    TAdvPage* p = FAdvPages[size_t(i)];
    if (!p->TabVisible()) continue;
    if (x + p->GetTabWidth() >= area.Right) break;
    ++count;
    Last = i;
    x += p->GetTabWidth() + FCurrentTabSpacing;
  }
  return count;
}

void TAdvToolBarPager::ResetTabScroller() {
  FStartTabIndex = 0;
  FTabScroller->SetPosition(0);
  FTabScroller->SetMin(0);
  FTabScroller->SetMax(0);
  ArrangeTabs();
  UpdateTabScroller();
}

void TAdvToolBarPager::UpdateTabScroller() {
  if (FAdvPages.empty() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
  Integer max = 0;
  const TRect area = GetTabsRect();
  if (area.Right - area.Left < TotalTabWidth()) {
    Integer start = 0, sum = 0;
    for (Integer pass = 0; pass < AdvPageCount() && start < AdvPageCount(); ++pass) {
      Integer last = start;
      sum += std::max<Integer>(1, CountFittingTabs(start, true, last));
      if (sum >= VisibleTabCount()) break;
      ++max;
      start = last + 1;
    }
  }
  FTabScroller->SetMax(max);
  if (FTabScroller->Position() > max) FTabScroller->SetPosition(max);
}

Integer TAdvToolBarPager::ScrollTabs(Integer Delta) {
  if (Delta == 0) return 0;
  if (Delta < 0) {
    Delta = -std::min(-Delta, FTabScroller->Position() - FTabScroller->Min());
    if (FTabScroller->CanGoBack() && FStartTabIndex > 0) {
      Integer start = FStartTabIndex;
      for (Integer s = 0; s < -Delta; ++s) {
        FTabScroller->SetPosition(FTabScroller->Position() - 1);
        Integer last = start - 1;
        CountFittingTabs(start - 1, false, last);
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
      ScrollToTab(std::min(last + 1, AdvPageCount() - 1));
    }
  }
  Invalidate();
  return Delta;
}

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
      if (before >= here && l1 == lastTab) --Index;
      else break;
    }
    if (Index > FStartTabIndex) {
      const Integer lastVisible = LastVisibleTabIndex();
      for (bool done = false; !done;) {
        Integer s = 5;
        const TRect lastRect = GetTabRect(lastVisible);
        if (lastRect.Right - s <= area.Right) {
          s = lastRect.Right - area.Right;
          done = true;
        }
        if (area.Left >= FAdvPages[size_t(Index)]->FTabLeft - s) {
          s = FAdvPages[size_t(Index)]->FTabLeft - area.Left;
          done = true;
        }
        for (TAdvPage* p : FAdvPages) p->FTabLeft -= s;
      }
    }
  } else if (Index < FStartTabIndex) {
    for (bool done = false; !done;) {
      Integer s = 5;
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
  FExpandedHeight = Height();
  const Integer h = GetPageRect().Top;
  FExpanded = false;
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
  HideFloatingRibbon();
  FExpanded = true;
  SetHeight(FExpandedHeight);
  if (TAdvPage* page = ActivePage()) page->SetVisible(true);
  UpdateExpandCollapsPicture();
  if (OnExpand) OnExpand(this);
}

// ---- Painting ----------------------------------------------------------------------

void TAdvToolBarPager::Paint() {
  UpdateMDIButtonsVisibility();
  if (FUpdateCount > 0 || !FCurrentToolBarStyler) return;
  TCustomControl::Paint();
  PaintCaption();
  PaintTabGroups();
  PaintTabRow();
  // The maximise button shows restore while the form is not restored.
  if (TCustomForm* form = ParentForm(); form && form->WindowState() != FFormWindowState && FCaptionCloseBtn)
    UpdateCaptionButtons(true);
}

void TAdvToolBarPager::PaintCaption() {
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
  // The text starts right of the quick access toolbar and of the tab group
  // headers in the caption band.
  if (!FHideState && FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !ShowQATBelow())
    tr.Left = GetQATRect().Left + FQuickAccessToolBar->Width();
  Integer groupsRight = -1;
  if (!FHideState)
    for (Integer g = 0; g < FTabGroups->Count(); ++g) groupsRight = std::max(groupsRight, GetTabGroupRect(g).Right);
  if (groupsRight >= 0) tr.Left = groupsRight;
  TFont font;
  font.Assign(pc->Font());
  font.SetColor(pc->TextColor());
  TRect box{};
  if (groupsRight >= 0) {
    Canvas()->Brush()->SetStyle(bsClear);
    DrawRibbonText(Canvas(), 2, tr, text, String(), &font, true, true, FAntiAlias, false, clNone, false, box);
    return;
  }
  if (!FHideState) {
    const Integer w = MeasureRibbonTextWidth(Canvas(), text, String(), &font, FAntiAlias);
    if (tr.Left < (r.Width() - w) / 2) tr.Left = (r.Width() - w) / 2;
  }
  Canvas()->Brush()->SetStyle(bsClear);
  DrawRibbonText(Canvas(), 0, tr, text, String(), &font, true, true, FAntiAlias, false, clNone, false, box);
}

void TAdvToolBarPager::PaintTabRow() {
  TCustomTabAppearance* ta = CurrentTabAppearance();
  if (!ta) return;
  TRect r = GetTabRowRect();
  r.Bottom = ClientHeight();
  TGradientBackground* bg = ta->BackGround();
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
  for (Integer i = 0; i < AdvPageCount(); ++i) PaintTab(i);
}

void TAdvToolBarPager::PaintTab(Integer Index) {
  TCustomTabAppearance* ta = CurrentTabAppearance();
  if (!ta || FTabSettings->Height() <= 0 || !IsTabVisible(Index)) return;
  const TRect area = GetTabsRect();
  TRect r = GetTabRect(Index);
  if (r.Right <= area.Left || r.Left >= area.Right) return;
  TAdvPage* page = FAdvPages[size_t(Index)];
  const Integer selected = FMenuFrameShown ? -1 : FActivePageIndex;
  const bool hot = Index == FHotPageIndex;
  TColor c = clNone, cTo = clNone, m = clNone, mTo = clNone, border = clNone, text = ta->TextColor();
  TGDIPGradient g = ta->Gradient(), gm = ta->GradientMirror();
  if (Index == selected && FExpanded) {
    c = ta->ColorSelected(), cTo = ta->ColorSelectedTo(), m = ta->ColorMirrorSelected(),
    mTo = ta->ColorMirrorSelectedTo(), border = hot ? ta->BorderColorSelectedHot() : ta->BorderColorSelected();
    g = ta->GradientSelected(), gm = ta->GradientMirrorSelected(), text = ta->TextColorSelected();
    if (Index == FDownPageIndex) border = ta->BorderColorDown();
  } else if ((hot || (page->GlowState() == gsHover && page->StepHover() > 0)) && page->TabEnabled()) {
    c = ta->ColorHot(), cTo = ta->ColorHotTo(), m = ta->ColorMirrorHot(), mTo = ta->ColorMirrorHotTo(),
    border = ta->BorderColorHot(), g = ta->GradientHot(), gm = ta->GradientMirrorHot(), text = ta->TextColorHot();
    // While the glow fades in or out the hot face is mixed with the row.
    if (page->GlowTimerRunning() && page->GlowState() == gsHover && page->StepHover() < 100) {
      const TColor base = ta->BackGround()->Color();
      const Integer pct = std::max<Integer>(0, page->StepHover());
      for (TColor* col : {&c, &cTo, &m, &mTo, &border})
        if (*col != clNone && base != clNone) *col = BlendColors(*col, base, pct);
    }
  } else if (!page->TabEnabled()) {
    text = ta->TextColorDisabled();
    if (FShowNonSelectedTabs)
      c = ta->ColorDisabled(), cTo = ta->ColorDisabledTo(), m = ta->ColorMirrorDisabled(),
      mTo = ta->ColorMirrorDisabledTo(), border = ta->BorderColorDisabled();
  } else if (FShowNonSelectedTabs) {
    c = ta->Color(), cTo = ta->ColorTo(), m = ta->ColorMirror(), mTo = ta->ColorMirrorTo(), border = ta->BorderColor();
  }
  // Only the part inside the tab area is drawn.
  HRGN clip = CreateRectRgn(area.Left, area.Top, area.Right, area.Bottom);
  SelectClipRgn(Canvas()->Handle(), clip);
  if (c != clNone || border != clNone)
    DrawVistaGradient(Canvas(), r, c, cTo, m, mTo, border, g, gm, String(), nullptr, true, false, FAntiAlias, true);
  TFont font;
  font.Assign(ta->Font());
  font.SetColor(text);
  TRect tr = r;
  tr.Left += page->InTabGroup() ? FCurrentGroupTabLeftMargin : FCurrentTabLeftMargin;
  tr.Right = tr.Left + page->FTabClientWidth;
  TRect box{};
  Canvas()->Brush()->SetStyle(bsClear);
  DrawRibbonText(Canvas(), 2, tr, page->Caption(), String(), &font, page->TabEnabled(), true, FAntiAlias, false,
                 clNone, Index == selected, box);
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
  ms.SetPosition(0);
  Picture->LoadFromStream(&ms);
}

void TAdvToolBarPager::UpdateCaptionButtons(bool Redraw) {
  if (ComponentState().Contains(csDestroying)) return;
  TAdvGlowButton** buttons[] = {&FCaptionCloseBtn, &FCaptionMaxBtn, &FCaptionMinBtn};
  if (!FCaption->Visible() || FCaptionButtons.Empty()) {
    if (FCaptionCloseBtn || FCaptionMaxBtn || FCaptionMinBtn) FCaption->SetRightIndent(FOldCapRightIndent);
    for (TAdvGlowButton** b : buttons) {
      FreeObject(*b);
      *b = nullptr;
    }
    return;
  }
  const TNotifyEvent clicks[] = {[this](TObject* s) { CaptionCloseClick(s); },
                                 [this](TObject* s) { CaptionMaxClick(s); },
                                 [this](TObject* s) { CaptionMinClick(s); }};
  for (int i = 0; i < 3; ++i) {
    if (*buttons[i]) continue;
    if (i == 0) FOldCapRightIndent = FCaption->RightIndent();
    auto* b = CreateObject<TAdvGlowButton>(this);
    b->SetShowCaption(false);
    b->SetTransparent(true);
    b->SetBounds(0, 0, 16, 16);
    b->OnClick = clicks[i];
    b->SetParent(this);
    *buttons[i] = b;
  }
  if (FCurrentToolBarStyler)
    for (TAdvGlowButton** b : buttons) (*b)->Appearance()->Assign(FCurrentToolBarStyler->GlowButtonAppearance());
  const Integer inset = GetPageBorderInset();
  const Integer top = GetCaptionRect().Top + inset;
  FCaptionCloseBtn->SetBounds(Width() - inset - FCaptionCloseBtn->Width() - 2, top, 16, 16);
  FCaptionMaxBtn->SetBounds(FCaptionCloseBtn->Left() - FCaptionMaxBtn->Width() - 2, top, 16, 16);
  FCaptionMinBtn->SetBounds(FCaptionMaxBtn->Left() - FCaptionMinBtn->Width() - 2, top, 16, 16);
  FCaption->SetRightIndent(std::max(FCaption->RightIndent(), Width() - FCaptionMinBtn->Left()));
  TCustomForm* form = ParentForm();
  if (Redraw && FCurrentToolBarStyler) {
    const TColor text = FCurrentToolBarStyler->SysButtonColor();
    const TColor hot = FCaptionCloseBtn->Appearance()->TextColorHot();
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
  FFormWindowState = form ? form->WindowState() : wsNormal;
  const bool glass = FIsAeroVista;
  FCaptionCloseBtn->SetVisible(!glass && FCaptionButtons.Contains(cbClose));
  FCaptionMinBtn->SetVisible(!glass && FCaptionButtons.Contains(cbMinimize));
  FCaptionMaxBtn->SetVisible(!glass && (FCaptionButtons.Contains(cbMaximize) || FCaptionMinBtn->Visible()));
  FCaptionCloseBtn->SetEnabled(FCaptionButtons.Contains(cbClose));
  FCaptionMinBtn->SetEnabled(FCaptionButtons.Contains(cbMinimize));
  FCaptionMaxBtn->SetEnabled(FCaptionButtons.Contains(cbMaximize));
  for (TAdvGlowButton** b : buttons) (*b)->BringToFront();
}

void TAdvToolBarPager::CaptionCloseClick(TObject*) {
  if (OnCloseButtonClick) {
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
    form->SetWindowState(form->WindowState() == wsNormal ? wsMaximized : wsNormal);
    UpdateCaptionButtons(true);
  }
}

// ---- Tab group headers -------------------------------------------------------------

Integer TAdvToolBarPager::TabGroupTabCount(Integer Index) const {
  if (Index < 0 || Index >= FTabGroups->Count()) return 0;
  const TTabGroupItem* g = FTabGroups->Items(Index);
  return std::abs(g->TabIndexEnd() - g->TabIndexStart()) + 1;
}

TGroupAppearance* TAdvToolBarPager::TabGroupAppearance(Integer Index) const {
  const TTabGroupItem* g = FTabGroups->Items(Index);
  if (!g->DefaultAppearance() || !FCurrentToolBarStyler) return g->GroupAppearance();
  return FCurrentToolBarStyler->GroupAppearance();
}

TRect TAdvToolBarPager::GetTabGroupRect(Integer Index, bool& FirstWhole, bool& LastWhole) const {
  FirstWhole = LastWhole = false;
  const TRect none = Rect(-1, -1, -1, -1);
  if (Index < 0 || Index >= FTabGroups->Count()) return none;
  const TTabGroupItem* g = FTabGroups->Items(Index);
  if (g->TabIndexStart() < 0 || g->TabIndexEnd() < 0 || g->TabIndexEnd() < g->TabIndexStart() ||
      g->TabIndexEnd() >= AdvPageCount())
    return none;
  const bool qatInCaption = FQuickAccessToolBar && FQuickAccessToolBar->Visible() && !ShowQATBelow();
  if (g->TabIndexStart() == 0 && qatInCaption) return none;
  TRect r = none;
  const TRect area = GetTabsRect();
  for (Integer i = g->TabIndexStart(); i <= g->TabIndexEnd(); ++i) {
    const TRect t = GetTabRect(i);
    if (t.Left < 0 && t.Right < 0) continue;
    if (t.Right <= area.Left || t.Left >= area.Right) continue;  // scrolled out
    if (r.Right < 0) {
      r = t;
      FirstWhole = LastWhole = true;
    } else {
      r.Right = t.Right;
    }
  }
  if (r.Right < 0) return none;
  r.Top = FCaption->Visible() ? GetCaptionRect().Top : r.Top;
  const Integer half = FTabSettings->Spacing() > 2 ? FTabSettings->Spacing() / 2 : 0;
  r.Left -= half;
  r.Right += half;
  TAdvGlowButton* leftmost = nullptr;
  for (TAdvGlowButton* b : {FCaptionMinBtn, FCaptionMaxBtn, FCaptionCloseBtn})
    if (b && b->Visible() && (!leftmost || b->Left() < leftmost->Left())) leftmost = b;
  if (FCaption->Visible() && leftmost) {
    const Integer cb = leftmost->Left();
    if (cb < r.Left && cb < r.Right) {
      FirstWhole = LastWhole = false;
      return none;
    }
    if (cb < r.Right && r.Left < cb - half) {
      r.Right = cb - 1;
      LastWhole = false;
    }
  }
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
    if (r.Right < 0) continue;
    // The header is the band above the tabs.
    r.Bottom = GetTabsRect().Top;
    if (PtInRect(r, Point(X, Y))) return g;
  }
  return -1;
}

void TAdvToolBarPager::ComputeGroupExtraMargins() {
  for (Integer g = 0; g < FTabGroups->Count(); ++g)
    FTabGroups->Items(g)->FTabExtraXMargin = FTabGroups->Items(g)->FTabCurrentExtraXMargin = 0;
  if (ComponentState().Contains(csDesigning) || !FCurrentToolBarStyler) return;
  ArrangeTabs();
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    bool firstWhole = false, lastWhole = false;
    const TRect r = GetTabGroupRect(g, firstWhole, lastWhole);
    if (!firstWhole || !lastWhole) continue;
    TTabGroupItem* item = FTabGroups->Items(g);
    TFont font;
    font.Assign(TabGroupAppearance(g)->Font());
    TBitmap probe;
    const Integer w = MeasureRibbonTextWidth(probe.Canvas(), item->Caption(), item->WideCaption(), &font, FAntiAlias);
    const Integer d = r.Width() - w - 26;
    if (d >= 0) continue;
    Integer need = -d;
    if (need % 2) ++need;
    const Integer share = need / std::max<Integer>(1, TabGroupTabCount(g));
    item->FTabExtraXMargin = item->FTabCurrentExtraXMargin = share / 2;
  }
  ArrangeTabs();
}

void TAdvToolBarPager::PaintTabGroups() {
  if (FHideState || !FCurrentToolBarStyler) return;
  const TRect row = GetTabsRect();
  for (Integer g = 0; g < FTabGroups->Count(); ++g) {
    const TRect r = GetTabGroupRect(g);
    if (r.Right < 0) continue;
    TTabGroupItem* item = FTabGroups->Items(g);
    TGroupAppearance* a = TabGroupAppearance(g);
    const TRect box = Rect(r.Left, r.Top + 8, r.Right, row.Top);
    if (box.Bottom <= box.Top) continue;
    if (FTabScroller->Position() < 1)
      DrawVistaGradient(Canvas(), box, a->Color(), a->ColorTo(), a->ColorMirror(), a->ColorMirrorTo(), clNone,
                        a->Gradient(), a->GradientMirror(), String(), nullptr, true, false, FAntiAlias, false);
    if (FTabScroller->Position() >= 1) continue;
    TFont font;
    font.Assign(a->Font());
    font.SetColor(a->TextColor());
    TRect tr = box;
    tr.Left += 3;
    Canvas()->Brush()->SetStyle(bsClear);
    TRect out{};
    const Integer align = item->CaptionAlignment() == taCenter ? 2 : item->CaptionAlignment() == taRightJustify ? 1 : 0;
    DrawRibbonText(Canvas(), align, tr, item->Caption(), item->WideCaption(), &font, Enabled(), true, FAntiAlias,
                   false, clNone, false, out);
  }
}
