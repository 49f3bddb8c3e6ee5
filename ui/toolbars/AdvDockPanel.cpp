// The dock panel and its rows: adding, arranging and laying out rows, and
// the correction of a docked toolbar's requested bounds (row changes, pushing
// and shrinking neighbours, swapping with the left neighbour).
#include "ui/toolbars/AdvDockPanel.h"

#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvFloatingWindow.h"

namespace {
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
// Accepts null, unlike the two helpers above, which dereference their argument at once.
bool BeingDestroyed(const TComponent* C) { return C && C->ComponentState().Contains(csDestroying); }

// A change made by the rows themselves: it must not come back to them.
class TRowChange {
public:
  // The old flag is saved and put back rather than cleared, so guards can nest: when Place ends
  // inside InsertToolBar's own guard, the flag goes back to true and the outer change goes on
  // undisturbed.
  explicit TRowChange(TAdvCustomToolBar* T) : FT(T), FSaved(T->AllowBoundChange()) { T->SetAllowBoundChange(true); }
  ~TRowChange() { FT->SetAllowBoundChange(FSaved); }

private:
  TAdvCustomToolBar* FT;
  bool FSaved;
};
}  // namespace

// ==== Row ========================================================================

TRowCollectionItem::TRowCollectionItem(TRowCollection* Collection) : FCollection(Collection) {}

TRowCollectionItem::~TRowCollectionItem() {
  if (FCollection->OnDeleteItem) FCollection->OnDeleteItem(FCollection, Index());
}

Integer TRowCollectionItem::Index() const { return FCollection->IndexOf(this); }

TAdvCustomToolBar* TRowCollectionItem::ToolBar(Integer Index) const {
  if (Index < 0 || Index >= ToolBarCount()) throw Exception(u"Index out of bounds in list read access");
  return FToolBarList[size_t(Index)];
}

Integer TRowCollectionItem::IndexOf(const TAdvCustomToolBar* T) const {
  auto it = std::find(FToolBarList.begin(), FToolBarList.end(), T);
  return it == FToolBarList.end() ? -1 : Integer(it - FToolBarList.begin());
}

bool TRowCollectionItem::Horz() const { return FCollection->Owner()->Horizontal(); }
Integer TRowCollectionItem::Off() const { return FCollection->FOffSetX; }
Integer TRowCollectionItem::RowStart() const { return Horz() ? FRowRect.Left : FRowRect.Top; }
Integer TRowCollectionItem::RowEnd() const { return Horz() ? FRowRect.Right : FRowRect.Bottom; }
// Pos, Len, RowStart and RowEnd measure along the row: left and width in a horizontal dock, top
// and height in a vertical one. Pos and Len do not check the index, so callers must keep it in
// range.
Integer TRowCollectionItem::Pos(Integer i) const {
  auto* t = FToolBarList[size_t(i)];
  return Horz() ? t->Left() : t->Top();
}
Integer TRowCollectionItem::Len(Integer i) const {
  auto* t = FToolBarList[size_t(i)];
  return Horz() ? t->Width() : t->Height();
}

// Free room between two neighbours after one spacing is taken off; a negative result is the
// overlap. An index outside the list stands for the row's edge: -1 for the start, ToolBarCount()
// for the end. With a spacing of 2, a at 10 with length 50 and b at 70, the gap is 70 - (10 + 50 +
// 2) = 8.
Integer TRowCollectionItem::Gap(Integer a, Integer b) const {
  const Integer n = ToolBarCount();
  const bool hasA = a >= 0 && a < n, hasB = b >= 0 && b < n;
  if (hasA && hasB) return Pos(b) - (Pos(a) + Len(a) + Off());
  if (hasA) return RowEnd() - (Pos(a) + Len(a) + Off());
  if (hasB) return Pos(b) - (RowStart() + Off());
  return 0;
}

Integer TRowCollectionItem::Grow(Integer i) const { return FToolBarList[size_t(i)]->GrowableLength(); }
Integer TRowCollectionItem::Shrink(Integer i) const { return FToolBarList[size_t(i)]->ShrinkableLength(); }

// Changes position and length along the row and keeps the other axis. The guard marks the move as
// the row's own, so it is not sent back for correction.
void TRowCollectionItem::Place(Integer i, Integer NewPos, Integer NewLen) {
  auto* t = FToolBarList[size_t(i)];
  TRowChange change(t);
  if (Horz())
    t->SetBounds(NewPos, t->Top(), NewLen, t->Height());
  else
    t->SetBounds(t->Left(), NewPos, t->Width(), NewLen);
}

// Shifts a run of toolbars and keeps their lengths. From is raised to 0 and the run stops at the
// last toolbar; a run with From above To does nothing, which callers use when there is nothing
// between two places.
void TRowCollectionItem::MoveBy(Integer From, Integer To, Integer Delta) {
  if (Delta == 0) return;
  for (Integer k = std::max<Integer>(From, 0); k <= To && k < ToolBarCount(); ++k) Place(k, Pos(k) + Delta, Len(k));
}

// Stretches the toolbar over the whole row, less one spacing at each end, and fixes that length
// through its constraints.
void TRowCollectionItem::SetFullSize(TAdvCustomToolBar* T) {
  const Integer W = RowEnd() - RowStart() - 2 * Off();
  TRowChange change(T);
  TToolBarConstraints& c = T->Constraints();
  if (Horz()) {
    // The minimum is dropped to 0 before the maximum changes, so the minimum never exceeds the
    // maximum on the way to the new width.
    c.MinWidth = 0;
    c.MaxWidth = W;
    c.MinWidth = W;
    T->SetBounds(RowStart() + Off(), T->Top(), W, T->Height());
  } else {
    c.MinHeight = 0;
    c.MaxHeight = W;
    c.MinHeight = W;
    T->SetBounds(T->Left(), RowStart() + Off(), T->Width(), W);
  }
  T->PositionControls(false);
  T->UpdateHiddenControls();
}

// A full-size toolbar stands alone: it may enter only an empty row, and a row it heads takes no
// other. Only the front toolbar needs testing because of this rule.
bool TRowCollectionItem::IsAllowed(TAdvCustomToolBar* T) const {
  if (FToolBarList.empty()) return true;
  if (FToolBarList.front()->FullSize()) return false;
  return !(T && T->FullSize());
}

// Appends the toolbar and returns its index, or -1 if it is null, already listed here or not
// allowed. The layout run at the end may still move or resize it.
Integer TRowCollectionItem::AddToolBar(TAdvCustomToolBar* T) {
  if (!T || IndexOf(T) >= 0 || !IsAllowed(T)) return -1;
  FToolBarList.push_back(T);
  const Integer i = ToolBarCount() - 1;
  if (T->FullSize()) {
    SetFullSize(T);
  } else {
    TRowChange change(T);
    if (Horz()) {
      const Integer x = i == 0 ? RowStart() + Off() : Pos(i - 1) + Len(i - 1) + Off();
      T->SetBounds(x, T->Top(), T->Width(), T->Height());
    } else {
      // The first toolbar of a vertical row goes to the far end. A second one then starts beyond
      // the row's end, and ArrangeToolBars slides both back into the free room before them.
      const Integer y = i == 0 ? FRowRect.Bottom - Off() - T->Height() : Pos(i - 1) + Len(i - 1) + Off();
      T->SetBounds(T->Left(), y, T->Width(), T->Height());
    }
  }
  T->SetRow(Index());
  FCollection->UpdateRowsLayout();
  return i;
}

// Puts the toolbar where its current position belongs among the others; on equal positions it goes
// after. True means it was placed in front of another toolbar. False means either refused or
// appended at the end, so a caller must check the list to tell these apart. The second argument is
// not used.
bool TRowCollectionItem::InsertToolBar(TAdvCustomToolBar* T, Integer) {
  if (!T || IndexOf(T) >= 0 || T->FullSize() || !IsAllowed(T)) return false;
  const Integer p = Horz() ? T->Left() : T->Top();
  bool before = false;
  {
    // The guard stays on through the layout run, which moves the new toolbar as well.
    TRowChange change(T);
    auto it = std::find_if(FToolBarList.begin(), FToolBarList.end(),
                           [&](TAdvCustomToolBar* o) { return (Horz() ? o->Left() : o->Top()) > p; });
    before = it != FToolBarList.end();
    FToolBarList.insert(it, T);
    T->SetRow(Index());
    FCollection->UpdateRowsLayout();
  }
  return before;
}

// The remaining toolbars are arranged at once, so growable ones can take the freed room. The
// removed toolbar keeps its old row number, which TRowCollection::ToolBarVisibilityChanged uses to
// bring it back to that row.
void TRowCollectionItem::RemoveToolBar(TAdvCustomToolBar* T, bool DeleteIfEmpty) {
  const Integer i = IndexOf(T);
  if (i < 0) return;
  FToolBarList.erase(FToolBarList.begin() + i);
  ArrangeToolBars();
  // This can destroy the row itself, so nothing may touch its members afterwards.
  if (DeleteIfEmpty) FCollection->DeleteRowIfEmpty(this);
}

// Thickness of the row across its direction, at least 26, so an empty row still takes up space.
Integer TRowCollectionItem::GetHeight() const {
  Integer h = 26;
  for (auto* t : FToolBarList) h = std::max(h, Horz() ? t->Height() : t->Width());
  return h;
}

// Toolbars that overflow move into gaps, then shrink from the overflowing
// one backwards.
void TRowCollectionItem::ShrinkBackwards(Integer c, Integer& e) {
  // c is the last toolbar to move and e the overflow as a negative number, raised towards 0 as
  // room is found. Gaps are used first, nearest to c first, because they cost no toolbar any
  // length. With e = -30, a gap of 10 before c and 15 that c can shrink by, e goes to -20 here and
  // to -5 in the next loop, which then turns to the toolbar before c. What cannot be found stays
  // in e.
  for (Integer f = c; f >= 0 && e < 0; --f) {
    const Integer g = std::min(Gap(f - 1, f), -e);
    if (g > 0) {
      MoveBy(f, c, -g);
      e += g;
    }
  }
  for (Integer f = c; f >= 0 && e < 0; --f) {
    const Integer g = std::min(Shrink(f), -e);
    if (g > 0) {
      Place(f, Pos(f), Len(f) - g);
      // Everything after the shortened toolbar, up to c, closes up, so the gained length arrives
      // at the far end of c.
      MoveBy(f + 1, c, -g);
      e += g;
    }
  }
}

// Works from left to right, or top to bottom: each toolbar is pinned to the row's edge, given the
// current row number, and then fitted to the gap or overlap behind it. A second pass removes the
// overlaps that remain. It does not change the order of the list, which rules over the toolbars'
// present positions.
void TRowCollectionItem::ArrangeToolBars() {
  const Integer n = ToolBarCount();
  const Integer index = Index();
  for (Integer c = 0; c < n; ++c) {
    auto* t = FToolBarList[size_t(c)];
    {
      TRowChange change(t);
      if (Horz())
        t->SetBounds(t->Left(), FRowRect.Top, t->Width(), t->Height());
      else
        t->SetBounds(FRowRect.Left, t->Top(), t->Width(), t->Height());
    }
    // Rows get new numbers when a row is inserted or deleted before them; this is where their
    // toolbars learn of it.
    if (t->Row() != index) t->SetRow(index);
    if (c == 0 && t->FullSize()) {
      SetFullSize(t);
      break;
    }
    Integer e = Gap(c, c + 1);
    if (e > 0) {
      // Free room goes to c first and then to the toolbars before it. With e = 30, c able to grow
      // by 10 and the one before by 50, c takes 10, the other takes 20, and c moves on by 20.
      for (Integer f = c; f >= 0 && e >= 1; --f) {
        const Integer g = std::min(Grow(f), e);
        if (g > 0) {
          Place(f, Pos(f), Len(f) + g);
          MoveBy(f + 1, c, g);
          e -= g;
        }
      }
      // Later toolbars get longer at their far end without moving. An overlap this makes with the
      // next one is removed when the outer loop reaches them and ShrinkBackwards slides them back
      // into the gap.
      for (Integer g = c + 1; g < n && e >= 1; ++g) {
        const Integer h = std::min(Grow(g), e);
        if (h > 0) {
          Place(g, Pos(g), Len(g) + h);
          e -= h;
        }
      }
    } else if (e < 0) {
      ShrinkBackwards(c, e);
    }
    // A toolbar below its maximum length takes up free room on its left.
    Integer b = Grow(c);
    for (Integer g = c; g >= 0 && b > 0; --g) {
      const Integer h = std::min(Gap(g - 1, g), b);
      if (h > 0) {
        // Moving c back by h and making it longer by h leaves its far end where it was, so the gap
        // after it, just settled, does not change.
        MoveBy(g, c, -h);
        Place(c, Pos(c), Len(c) + h);
        b -= h;
      }
    }
  }
  if (n > 0 && FToolBarList.front()->FullSize()) return;
  for (Integer d = 0; d < n; ++d) {
    // The first toolbar must not start before the row's spacing.
    if (d == 0 && Gap(-1, 0) < 0) MoveBy(0, 0, -Gap(-1, 0));
    if (d == n - 1) {
      Integer e = Gap(d, n);
      if (e < 0) ShrinkBackwards(d, e);
    } else {
      const Integer o = Gap(d, d + 1);
      // Only the next toolbar is pushed on; the overlap it may cause with the one after it is seen
      // in the next turn. The last turn then pulls back what runs over the row's end.
      if (o < 0) MoveBy(d + 1, d + 1, -o);
    }
  }
}

// Tests without moving anything: an overlap, or free room together with a toolbar that can still
// grow. Room before the first toolbar is not counted. A full-size toolbar is instead compared with
// the exact place and length that SetFullSize gives it.
bool TRowCollectionItem::NeedsArrange() const {
  const Integer n = ToolBarCount();
  Integer room = 0;
  bool growable = false;
  for (Integer i = 0; i < n; ++i) {
    if (i == 0 && FToolBarList[0]->FullSize())
      return Len(0) != RowEnd() - RowStart() - 2 * Off() || Pos(0) != RowStart() + Off();
    const Integer g = Gap(i, i + 1);
    if (g < 0) return true;
    if (g > 0) room += g;
    if (Grow(i) > 0) growable = true;
  }
  return room >= 1 && growable;
}

// Corrects the request only when the width runs along the row; in a vertical dock the row
// collection handles this axis. The toolbar must be listed in this row, otherwise it throws.
void TRowCollectionItem::SetToolBarLeftAndWidth(TAdvCustomToolBar* T, Integer& ALeft, Integer& AWidth) {
  if (IndexOf(T) < 0) throw Exception(u"Invalid ToolBar Index");
  if (Horz()) AlongRow(T, ALeft, AWidth, true);
}

void TRowCollectionItem::SetToolBarTopAndHeight(TAdvCustomToolBar* T, Integer& ATop, Integer& AHeight) {
  if (IndexOf(T) < 0) throw Exception(u"Invalid ToolBar Index");
  if (!Horz()) AlongRow(T, ATop, AHeight, false);
}

// Fits a requested position and length into the row by moving the neighbours at once, then writes
// back what was reached. A changed position counts as a drag and the requested length is then
// mostly overruled by the real one; only at an unchanged position is the request taken as a
// resize.
void TRowCollectionItem::AlongRow(TAdvCustomToolBar* T, Integer& APos, Integer& ALen, bool Horizontal) {
  Integer i = IndexOf(T);
  const Integer n = ToolBarCount();
  const Integer cur = Pos(i);
  auto sumGrow = [&](Integer from, Integer to) {
    Integer s = 0;
    for (Integer k = from; k <= to; ++k) s += std::max<Integer>(0, Grow(k));
    return s;
  };
  auto gapsBehind = [&](Integer upTo) {
    Integer s = 0;
    for (Integer k = 0; k <= upTo; ++k) s += Gap(k - 1, k);
    return s;
  };
  if (APos < cur) {
    APos = std::max(APos, RowStart() + Off());
    Integer need = cur - APos;
    // Nothing lies before the first toolbar, so the request, already held to the row's start, is
    // accepted and the toolbar is left for the caller to move.
    if (i == 0) return;
    for (Integer p = i; p >= 0 && need > 0; --p) {
      const Integer g = Gap(p - 1, p);
      if (g > 0) {
        const Integer m = std::min(g, need);
        // The toolbars between the gap and the dragged one move along with it, as if pushed.
        MoveBy(p, i, -m);
        need -= m;
      }
    }
    // With no gap left before it and no free room at the row's end, the drag trades length:
    // toolbars before it shrink and those from it onwards grow by the same amount, so the row's
    // far end stays put. With need = 20, a neighbour that can lose 12 and a dragged toolbar that
    // can gain 30, the dragged one starts 12 earlier, is 12 longer, and need is 8.
    if (need > 0 && Gap(n - 1, n) < 1) {
      for (Integer p = i - 1; p >= 0 && need > 0; --p) {
        // Capped by what the toolbars from i onwards can take up, or the trade would open a gap.
        const Integer s = std::min({Shrink(p), need, sumGrow(i, n - 1)});
        need -= std::max<Integer>(s, 0);
        if (s <= 0) continue;
        Place(p, Pos(p), Len(p) - s);
        MoveBy(p + 1, i - 1, -s);
        Integer room = s;
        for (Integer q = i; q < n && room > 0; ++q) {
          const Integer m = std::min(Grow(q), room);
          if (m <= 0) continue;
          MoveBy(i, q - 1, -m);
          Place(q, Pos(q) - m, Len(q) + m);
          room -= m;
        }
      }
    }
    // Pos(i) - need is still the requested position, since need fell by exactly the distance
    // moved. With the neighbour at 100, a request for 105 swaps the two and one for 106 does not.
    if (need > 0 && !BeingLoaded(T) && Pos(i - 1) + 5 >= Pos(i) - need) {
      // Dragged onto its left neighbour: the two change places.
      std::swap(FToolBarList[size_t(i - 1)], FToolBarList[size_t(i)]);
      TRowChange change(T);
      // The swap changes only the list; this brings the bounds in line with the new order.
      ArrangeToolBars();
      // The toolbar has a new index, and the lines at the end read its bounds by that index.
      i = IndexOf(T);
    }
  } else if (APos > cur) {
    Integer need = APos - cur;
    for (Integer p = i; p < n && need > 0; ++p) {
      const Integer g = Gap(p, p + 1);
      if (g > 0) {
        const Integer m = std::min(g, need);
        MoveBy(i, p, m);
        need -= m;
      }
    }
    // Reached with need left over only when the gaps ahead are used up. If the drag has already
    // opened room before the toolbar it stops here; otherwise length is traded as in a drag to the
    // left, mirrored.
    if (need > 0 && gapsBehind(i) < 1) {
      // The toolbars before must be able to absorb the shift. For the first toolbar this sum is 0,
      // so it cannot be pushed on by shrinking others.
      need = std::min(need, sumGrow(0, i - 1));
      for (Integer p = n - 1; p >= i && need > 0; --p) {
        const Integer s = std::min(Shrink(p), need);
        if (s <= 0) continue;
        need -= s;
        // The length is taken from the near edge, so the far end of p, and with it the row's end,
        // stays in place.
        Place(p, Pos(p) + s, Len(p) - s);
        MoveBy(i, p - 1, s);
        Integer room = s;
        for (Integer q = i - 1; q >= 0 && room > 0; --q) {
          const Integer m = std::min(Grow(q), room);
          if (m <= 0) continue;
          Place(q, Pos(q), Len(q) + m);
          MoveBy(q + 1, i - 1, m);
          room -= m;
        }
      }
    }
  } else {
    // Getting shorter needs no room, so the request stands. A lone toolbar in a horizontal dock is
    // arranged again and its resulting width is reported instead of the request.
    if (ALen < Len(i)) {
      if (Horizontal && n == 1) {
        ArrangeToolBars();
        ALen = Len(i);
      }
      return;
    }
    if (ALen == Len(i)) return;
    Integer need = ALen - Len(i);
    // Growth uses the gaps after the toolbar first, pushing the neighbours on.
    for (Integer p = i; p < n && need > 0; ++p) {
      const Integer g = Gap(p, p + 1);
      if (g > 0) {
        const Integer m = std::min(g, need);
        MoveBy(i + 1, p, m);
        Place(i, Pos(i), Len(i) + m);
        need -= m;
      }
    }
    // If that was not enough, it grows into the gaps before it, with its far end held in place.
    // What still does not fit is refused by the real bounds returned below.
    if (need > 0 && gapsBehind(i) >= 1) {
      for (Integer p = i; p >= 0 && need > 0; --p) {
        const Integer g = Gap(p - 1, p);
        if (g > 0) {
          const Integer m = std::min(g, need);
          MoveBy(p, i, -m);
          Place(i, Pos(i), Len(i) + m);
          need -= m;
        }
      }
    }
  }
  APos = Pos(i);
  ALen = Len(i);
}

// ==== Row collection =============================================================

TRowCollection::TRowCollection(TAdvDockPanel* AOwner) : FOwner(AOwner) {}

TRowCollection::~TRowCollection() {
  // Each row's destructor calls this handler if it is set; clearing it keeps the handler from
  // running while the collection is being taken down.
  OnDeleteItem = nullptr;
  FItems.clear();
}

TRowCollectionItem* TRowCollection::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FItems[size_t(Index)].get();
}

Integer TRowCollection::IndexOf(const TRowCollectionItem* Row) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == Row) return Integer(i);
  return -1;
}

TRowCollectionItem* TRowCollection::Add() { return Insert(Count()); }

// The index is held to 0..Count(), so an index past the end appends. The layout run gives the
// toolbars in the rows moved down their new row numbers.
TRowCollectionItem* TRowCollection::Insert(Integer Index) {
  Index = std::clamp<Integer>(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, std::make_unique<TRowCollectionItem>(this));
  auto* row = FItems[size_t(Index)].get();
  UpdateRowsLayout();
  return row;
}

void TRowCollection::Delete(Integer Index) {
  // Called for its range check alone: it throws before anything has changed.
  GetItem(Index);
  std::unique_ptr<TRowCollectionItem> row = std::move(FItems[size_t(Index)]);
  row.reset();  // tells OnDeleteItem while it still has its index
  FItems.erase(FItems.begin() + Index);
}

void TRowCollection::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

Integer TRowCollection::IsToolBarAlreadyAdded(const TAdvCustomToolBar* T) const {
  for (Integer i = 0; i < Count(); ++i)
    if (FItems[size_t(i)]->IndexOf(T) >= 0) return i;
  return -1;
}

bool TRowCollection::Locked() const { return FOwner->Locked(); }

// Permission is checked before the toolbar leaves its old row, so a refusal leaves it where it
// was.
void TRowCollection::MoveToolBarToRow(TAdvCustomToolBar* T, Integer ARowIndex) {
  if (ARowIndex < 0 || ARowIndex >= Count()) throw Exception(u"Invalid Row Index");
  if (!T || ARowIndex == T->Row()) return;
  TRowCollectionItem* target = GetItem(ARowIndex);
  if (!target->IsAllowed(T)) return;
  TRowCollectionItem* old = T->Row() >= 0 && T->Row() < Count() ? GetItem(T->Row()) : nullptr;
  // The old row is kept even if empty until the toolbar is in its new one; deleting it is the last
  // step.
  if (old) old->RemoveToolBar(T, false);
  target->AddToolBar(T);
  if (old) DeleteRowIfEmpty(old);
}

// A locked panel keeps its empty rows, since its depth must not change.
void TRowCollection::DeleteRowIfEmpty(TRowCollectionItem* Row) {
  const Integer i = IndexOf(Row);
  if (i < 0 || Row->ToolBarCount() > 0 || Locked()) return;
  Delete(i);
  UpdateRowsLayout();
}

// Stacks the rows from the panel's top or left edge and arranges each in its new rectangle. With
// an offset of 2 and a first row 26 thick, that row spans 2 to 29 and the next starts at 29.
void TRowCollection::UpdateRowsLayout() {
  // Adding, arranging and resizing can all lead back here, for instance through the panel's
  // Resize; the flag ends such nested calls.
  if (FUpdating) return;
  FUpdating = true;
  try {
    const bool horz = FOwner->Horizontal();
    Integer a = FOffSetY;
    const Integer px = FOwner->FOffSetX;
    for (auto& row : FItems) {
      const Integer h = row->GetHeight();
      row->FRowRect = horz ? TRect{px, a, FOwner->Width() - px, a + h + 1} : TRect{a, px, a + h + 1, FOwner->Height() - px};
      row->ArrangeToolBars();
      // The thickness is read again because arranging may have changed it.
      a += row->GetHeight() + 1;
    }
    UpdatePanelSize();
  } catch (...) {
    // Without this reset, one exception would block every later layout run.
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

// Fits the panel's depth to its last row. At design time an extra 13 is left free, unless
// UseRunTimeHeight is set. A locked panel keeps its size.
void TRowCollection::UpdatePanelSize() {
  if (Locked()) return;
  TAdvDockPanel* p = FOwner;
  const bool design = BeingDesigned(p) && !p->UseRunTimeHeight();
  const bool horz = p->Horizontal();
  const Integer off = horz ? p->FOffSetY : p->FOffSetX;
  Integer depth;
  if (Count() == 0)
    depth = design ? 2 * off + 13 : p->MinimumSize();
  else {
    const TRect last = FItems.back()->FRowRect;
    depth = (horz ? last.Bottom : last.Right) + off + (design ? 13 : 0);
  }
  switch (p->GetAlign()) {
    case daTop:
      p->SetHeight(depth);
      break;
    case daLeft:
      p->SetWidth(depth);
      break;
    case daBottom:
      // Growing must move the top up by the same amount so that the bottom edge stays: a panel at
      // 500 with height 40 that needs 60 goes to 480. The right-hand case below does the same with
      // its left edge.
      if (depth > p->Height())
        p->SetBounds(p->Left(), p->Top() - (depth - p->Height()), p->Width(), depth);
      else
        p->SetHeight(depth);
      break;
    case daRight:
      if (depth > p->Width())
        p->SetBounds(p->Left() - (depth - p->Width()), p->Top(), depth, p->Height());
      else
        p->SetWidth(depth);
      break;
  }
}

// Unlike ArrangeToolBars alone, this also closes the gaps between visible toolbars, starting at
// the row's beginning.
void TRowCollection::ArrangeAndPack() {
  const bool horz = FOwner->Horizontal();
  for (Integer r = 0; r < Count(); ++r) {
    TRowCollectionItem* row = GetItem(r);
    row->ArrangeToolBars();
    Integer at = row->RowStart() + FOffSetX;
    for (Integer k = 0; k < row->ToolBarCount(); ++k) {
      TAdvCustomToolBar* t = row->ToolBar(k);
      if (!t->Visible()) continue;
      if (horz)
        t->SetLeft(at);
      else
        t->SetTop(at);
      // Read back from the toolbar, so the next one follows the place really taken.
      at = (horz ? t->Left() + t->Width() : t->Top() + t->Height()) + FOffSetX;
    }
  }
}

void TRowCollection::MoveToOwnRow(TAdvCustomToolBar* T) {
  if (!T || T->Row() < 0 || T->Row() >= Count()) return;
  const Integer r = T->Row();
  GetItem(r)->RemoveToolBar(T, true);
  // Removing the toolbar may have deleted its row, which can leave r one past the end. If the old
  // row survives, the new one goes in before it.
  TRowCollectionItem* row = Insert(std::min(r, Count()));
  row->AddToolBar(T);
  row->ArrangeToolBars();
}

// Hiding takes the toolbar out of its row. Showing tries its former row first, at the position it
// still has, and then falls back to the last row when the height is locked, or to a new row.
void TRowCollection::ToolBarVisibilityChanged(TAdvCustomToolBar* T) {
  if (!T) return;
  const bool validRow = T->Row() >= 0 && T->Row() < Count();
  if (!T->Visible()) {
    if (validRow && GetItem(T->Row())->IndexOf(T) >= 0) GetItem(T->Row())->RemoveToolBar(T, true);
    return;
  }
  if (IsToolBarAlreadyAdded(T) >= 0) return;
  if (FOwner->LockHeight() && Count() == 0) {
    Add()->AddToolBar(T);
    return;
  }
  if (validRow && GetItem(T->Row())->IsAllowed(T) && !BeingDesigned(T) && GetItem(T->Row())->InsertToolBar(T, 0))
    return;
  if (IsToolBarAlreadyAdded(T) >= 0) return;  // appended by the insertion
  if (FOwner->LockHeight())
    GetItem(Count() - 1)->AddToolBar(T);
  else
    Add()->AddToolBar(T);
}

void TRowCollection::SetToolBarTopAndHeight(TAdvCustomToolBar* T, Integer& ATop, Integer& AHeight) {
  if (FOwner->Horizontal()) AcrossRows(T, ATop, AHeight, true);
}

void TRowCollection::SetToolBarLeftAndWidth(TAdvCustomToolBar* T, Integer& ALeft, Integer& AWidth) {
  if (!FOwner->Horizontal()) AcrossRows(T, ALeft, AWidth, false);
}

// Decides the row from the requested position across the rows. With the row's start at 100: 95 to
// 97 splits the toolbar off into a new row before, 103 to 105 into one after, below 94 and above
// 105 look for an existing row, and the rest snaps back to 100. Splitting needs a second toolbar
// in the row.
void TRowCollection::AcrossRows(TAdvCustomToolBar* T, Integer& APos, Integer& ALen, bool Horizontal) {
  const Integer r = T->Row();
  if (r < 0 || r >= Count() || GetItem(r)->IndexOf(T) < 0) return;
  TRowCollectionItem* row = GetItem(r);
  const TRect R = row->FRowRect;
  const Integer top = Horizontal ? R.Top : R.Left;
  auto cross = [&](const TAdvCustomToolBar* t) { return Horizontal ? t->Top() : t->Left(); };
  auto bottomOf = [&](const TRowCollectionItem* x) { return Horizontal ? x->FRowRect.Bottom : x->FRowRect.Right; };
  auto topOf = [&](const TRowCollectionItem* x) { return Horizontal ? x->FRowRect.Top : x->FRowRect.Left; };
  const bool locked = Locked();
  const bool shared = row->ToolBarCount() >= 2;
  if (APos >= top - 5 && APos <= top - 3 && shared) {
    // A locked panel allows no new rows, but moves into existing ones go on.
    if (!locked) {
      row->RemoveToolBar(T, false);
      Insert(IndexOf(row))->AddToolBar(T);
    }
    APos = cross(T);
  } else if (APos < top - 6 && r > 0) {
    TRowCollectionItem* target = nullptr;
    for (Integer k = 0; k < (Horizontal ? Count() : r); ++k) {
      TRowCollectionItem* x = GetItem(k);
      if (k != r && topOf(x) <= APos && APos < bottomOf(x)) {
        target = x;
        break;
      }
    }
    if (target) {
      if (target->IsAllowed(T))
        MoveToolBarToRow(T, IndexOf(target));
      else if (!locked) {
        row->RemoveToolBar(T, true);
        // The index is looked up after the removal, which may have deleted the source row and
        // shifted the target. The new row goes before the target here and after it in the downward
        // case, in line with the drag.
        Insert(IndexOf(target))->AddToolBar(T);
      }
    }
    APos = cross(T);
  } else if (APos >= top + 3 && APos <= top + 5 && shared) {
    if (!locked) {
      row->RemoveToolBar(T, false);
      Insert(IndexOf(row) + 1)->AddToolBar(T);
    }
    APos = cross(T);
  } else if (APos > top + 5 && r < Count() - 1) {
    TRowCollectionItem* target = nullptr;
    // Rows are tested by their end only, so the first later row that reaches past the position is
    // taken.
    for (Integer k = r + 1; k < Count(); ++k)
      if (bottomOf(GetItem(k)) > APos) {
        target = GetItem(k);
        break;
      }
    if (target) {
      if (target->IsAllowed(T))
        MoveToolBarToRow(T, IndexOf(target));
      else if (!locked) {
        row->RemoveToolBar(T, true);
        Insert(IndexOf(target) + 1)->AddToolBar(T);
      }
    }
    APos = cross(T);
  } else {
    // At design time, dragging below the last row of a horizontal panel opens a new row there.
    if (Horizontal && BeingDesigned(T) && APos > top + 5 && r == Count() - 1 && shared) {
      row->RemoveToolBar(T, false);
      Add()->AddToolBar(T);
    }
    // Read again, since the toolbar may just have changed rows.
    const Integer now = T->Row();
    if (now >= 0 && now < Count()) APos = topOf(GetItem(now));
  }
  const Integer depth = Horizontal ? T->Height() : T->Width();
  // The new thickness is applied now because the layout run measures the toolbars to place the
  // rows after this one.
  if (ALen != depth) {
    {
      TRowChange change(T);
      if (Horizontal)
        T->SetBounds(T->Left(), T->Top(), T->Width(), ALen);
      else
        T->SetBounds(T->Left(), T->Top(), ALen, T->Height());
    }
    UpdateRowsLayout();
  }
}

// ==== Dock panel =================================================================

TAdvDockPanel::TAdvDockPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Exclude(csCaptureMouse);
  FControlStyle.Exclude(csClickEvents);
  FControlStyle.Exclude(csOpaque);
  FControlStyle.Include(csAcceptsControls);
  FMyImage = std::make_unique<TBitmap>();
  FRows = std::make_unique<TRowCollection>(this);
  // Toolbars tear off from panels into the floating window; naming its maker
  // here also keeps that unit in every program that has dock panels.
  if (!FloatingWindowMaker) InstallFloatingWindowMaker();
  FPersistence = std::make_unique<TPersistence>(this);
  FPersistence->OnChange = [this](TObject* Sender) { PersistenceChanged(Sender); };
}

void TAdvDockPanel::AfterConstruction() {
  TCustomControl::AfterConstruction();
  // The base method is called directly and the field set by hand, so the panel's own SetAlign,
  // with its layout run, is not entered.
  TCustomControl::SetAlign(alTop);
  FDockAlign = daTop;
  FInternalToolBarStyler = CreateObject<TCustomAdvToolBarStyler>(this);
  FInternalToolBarStyler->SetName(u"InternalStyler");
  FInternalToolBarStyler->SetSubComponent(true);
  FInternalToolBarStyler->AddControl(this);
  FCurrentToolBarStyler = FInternalToolBarStyler;
  SetDoubleBuffered(true);
}

void TAdvDockPanel::BeforeDestruction() {
  // A store error must not leave the destruction: the layout is lost, the
  // program is not.
  if (FPersistence->Enabled() && !BeingDesigned(this)) try {
      // Done first, while the rows and toolbars still exist.
      SaveToolBarsPosition();
    } catch (...) {
    }
  if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
    FToolBarStyler->RemoveControl(this);
    FToolBarStyler = nullptr;
  }
  FCurrentToolBarStyler = FInternalToolBarStyler;
  TCustomControl::BeforeDestruction();
}

TAdvDockPanel::~TAdvDockPanel() = default;

// The lock counts only at run time and after loading, so that Loaded can still build rows.
bool TAdvDockPanel::Locked() const { return FLockHeight && !BeingDesigned(this) && FPropertiesLoaded; }

TAdvCustomToolBar* TAdvDockPanel::GetAdvToolBars(Integer Index) const {
  return static_cast<TAdvCustomToolBar*>(FToolBars.GetItemsEx(Index));
}

TAdvCustomToolBar* TAdvDockPanel::HiddenToolBar(Integer Index) const {
  return static_cast<TAdvCustomToolBar*>(FHiddenToolBars.GetItemsEx(Index));
}

void TAdvDockPanel::SetAlign(TDockAlign Value) {
  if (Value == FDockAlign) return;
  FDockAlign = Value;
  // Indexed by TDockAlign, so the order must match that enumeration.
  static const TAlign aligns[] = {alLeft, alTop, alRight, alBottom};
  TCustomControl::SetAlign(aligns[Value]);
  for (Integer i = 0; i < FToolBars.Count(); ++i) GetAdvToolBars(i)->SetPosition(Value);
  FRows->UpdateRowsLayout();
}

void TAdvDockPanel::SetMinimumSize(Integer Value) {
  if (Value <= 0 || Value == FMinimumSize) return;
  FMinimumSize = Value;
  if (!BeingDesigned(this)) FRows->UpdatePanelSize();
}

void TAdvDockPanel::SetUseRunTimeHeight(bool Value) {
  if (Value == FUseRunTimeHeight) return;
  FUseRunTimeHeight = Value;
  FRows->UpdateRowsLayout();
}

void TAdvDockPanel::SetParent(TWinControl* AParent) {
  // Dock panels cannot be nested in each other or in toolbars. Null passes, so the panel can be
  // taken off its parent.
  if (AParent && (AParent->InheritsFrom(u"TAdvDockPanel") || dynamic_cast<TAdvCustomToolBar*>(AParent)))
    throw Exception(u"Invalid Parent");
  TCustomControl::SetParent(AParent);
}

void TAdvDockPanel::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  if (!ChooseToolBarStyler(this, FToolBarStyler, FCurrentToolBarStyler, FInternalToolBarStyler, Value)) return;
  if (!BeingDestroyed(this) && !BeingLoaded(this))
    for (Integer i = 0; i < FToolBars.Count(); ++i) {
      TAdvCustomToolBar* t = GetAdvToolBars(i);
      t->SetParentStyler(t->ParentStyler());
      t->Invalidate();
    }
  // Setting the same menu again hands it the menu styler of the newly current styler.
  SetPopupMenu(PopupMenu());
  Invalidate();
}

void TAdvDockPanel::StylerChanged(Integer Kind) {
  // The current styler is not set until near the end of AfterConstruction.
  if (!FCurrentToolBarStyler) return;
  SetColor(FCurrentToolBarStyler->DockColor()->Color());
  if (Kind == 6) SetPopupMenu(PopupMenu());
  Invalidate();
}

void TAdvDockPanel::SetPopupMenu(TPopupMenu* Value) {
  TCustomControl::SetPopupMenu(Value);
  if (auto* m = dynamic_cast<TAdvPopupMenu*>(Value))
    if (FCurrentToolBarStyler) m->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
}

// The panel's settings overwrite those of the toolbars in its rows; AcceptToolBar does the same
// for newcomers.
void TAdvDockPanel::PersistenceChanged(TObject*) {
  for (Integer r = 0; r < FRows->Count(); ++r)
    for (Integer k = 0; k < FRows->GetItem(r)->ToolBarCount(); ++k) {
      TPersistence* p = FRows->GetItem(r)->ToolBar(k)->Persistence();
      p->SetEnabled(FPersistence->Enabled());
      p->SetKey(FPersistence->Key());
      p->SetLocation(FPersistence->Location());
    }
}

Integer TAdvDockPanel::FindAllowedRow(TAdvCustomToolBar* T) const {
  const Integer n = FRows->Count();
  // Rows are stacked from the top or left, so for these two sides the last row is the innermost
  // and for the others the first is. Either way the search starts farthest from the docked edge.
  const bool fromLast = FDockAlign == daLeft || FDockAlign == daTop;
  for (Integer k = 0; k < n; ++k) {
    const Integer r = fromLast ? n - 1 - k : k;
    if (FRows->GetItem(r)->IsAllowed(T)) return r;
  }
  return -1;
}

// Returns the toolbar's index in its row, or -1 when a locked panel has no row that allows it;
// this is settled before anything is changed. While the panel is loading no row is given and 0 is
// returned, since Loaded builds the rows later.
Integer TAdvDockPanel::AcceptToolBar(TAdvCustomToolBar* T) {
  Integer row = -1;
  if (Locked()) {
    row = FindAllowedRow(T);
    if (row < 0) return -1;
  }
  T->SetPosition(FDockAlign);
  if (FToolBars.IndexOf(T) < 0) FToolBars.Add(T);
  // Each asks to be told when the other is destroyed; Notification then releases a toolbar that
  // goes first.
  T->FreeNotification(this);
  FreeNotification(T);
  Integer result = 0;
  if (row >= 0)
    result = FRows->GetItem(row)->AddToolBar(T);
  else if (!BeingLoaded(this))
    result = FRows->Add()->AddToolBar(T);
  TPersistence* p = T->Persistence();
  p->SetEnabled(FPersistence->Enabled());
  p->SetKey(FPersistence->Key());
  p->SetLocation(FPersistence->Location());
  return result;
}

void TAdvDockPanel::ReleaseToolBar(TAdvCustomToolBar* T) {
  if (!BeingLoaded(this) && T->Row() >= 0 && T->Row() < FRows->Count())
    FRows->GetItem(T->Row())->RemoveToolBar(T, true);
  // A toolbar that had no valid row may still be listed in one.
  const Integer r = FRows->IsToolBarAlreadyAdded(T);
  if (r >= 0) FRows->GetItem(r)->RemoveToolBar(T, true);
  FToolBars.Remove(T);
  FHiddenToolBars.Remove(T);
}

void TAdvDockPanel::CorrectToolBarBounds(TAdvCustomToolBar* T, Integer& ALeft, Integer& ATop, Integer& AWidth,
                                        Integer& AHeight) {
  if (BeingLoaded(this) || !T->Visible()) return;
  if (Horizontal()) {
    // The row is settled first, because this call can move the toolbar to another one. The row is
    // then looked up again for the correction along it.
    FRows->SetToolBarTopAndHeight(T, ATop, AHeight);
    if (T->Row() >= 0 && T->Row() < FRows->Count() && FRows->GetItem(T->Row())->IndexOf(T) >= 0)
      FRows->GetItem(T->Row())->SetToolBarLeftAndWidth(T, ALeft, AWidth);
  } else {
    FRows->SetToolBarLeftAndWidth(T, ALeft, AWidth);
    if (T->Row() >= 0 && T->Row() < FRows->Count() && FRows->GetItem(T->Row())->IndexOf(T) >= 0)
      FRows->GetItem(T->Row())->SetToolBarTopAndHeight(T, ATop, AHeight);
  }
}

void TAdvDockPanel::ToolBarVisibilityChanged(TAdvCustomToolBar* T) {
  if (T->Visible())
    FHiddenToolBars.Remove(T);
  else if (FHiddenToolBars.IndexOf(T) < 0)
    FHiddenToolBars.Add(T);
  FRows->ToolBarVisibilityChanged(T);
}

void TAdvDockPanel::ToolBarFullSizeChanged(TAdvCustomToolBar* T) { FRows->MoveToOwnRow(T); }

void TAdvDockPanel::ArrangeToolBars() { FRows->ArrangeAndPack(); }

void TAdvDockPanel::ArrangeChangedRows() {
  for (Integer r = 0; r < FRows->Count(); ++r)
    if (FRows->GetItem(r)->NeedsArrange()) FRows->GetItem(r)->ArrangeToolBars();
}

void TAdvDockPanel::Loaded() {
  // The inherited call ends the loading state, without which the bounds set below would pass
  // uncorrected.
  TCustomControl::Loaded();
  // Rebuild the designed rows: each toolbar gets a row in position order,
  // then its stored place moves it into an earlier row where it lies there.
  std::vector<TAdvCustomToolBar*> order;
  const bool horz = Horizontal();
  for (Integer i = 0; i < FToolBars.Count(); ++i) {
    TAdvCustomToolBar* t = GetAdvToolBars(i);
    // Orders by the position across the rows and then along them; toolbars at the same place keep
    // their order in the list.
    auto before = [&](TAdvCustomToolBar* a, TAdvCustomToolBar* b) {
      const Integer a1 = horz ? a->Top() : a->Left(), b1 = horz ? b->Top() : b->Left();
      if (a1 != b1) return a1 < b1;
      return (horz ? a->Left() : a->Top()) < (horz ? b->Left() : b->Top());
    };
    auto it = std::find_if(order.begin(), order.end(), [&](TAdvCustomToolBar* o) { return before(t, o); });
    order.insert(it, t);
  }
  for (TAdvCustomToolBar* t : order) {
    // AddToolBar overwrites the position, so it is kept to be set again. That call has no
    // TRowChange guard, because here the correction is wanted.
    const Integer l = t->Left(), tp = t->Top();
    FRows->Add()->AddToolBar(t);
    t->SetBounds(l, tp, t->Width(), t->Height());
  }
  if (FPersistence->Enabled() && !BeingDesigned(this)) LoadToolBarsPosition();
  // Set last, because from here on LockHeight can forbid new rows.
  FPropertiesLoaded = true;
}

void TAdvDockPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // During the panel's own destruction only the styler pointers are mended; no rows are arranged
  // any more.
  if (BeingDestroyed(this)) {
    if (AComponent == FToolBarStyler) {
      FToolBarStyler = nullptr;
      FCurrentToolBarStyler = FInternalToolBarStyler;
    }
    return;
  }
  if (AComponent == FToolBarStyler) SetToolBarStyler(nullptr);
  if (auto* t = dynamic_cast<TAdvCustomToolBar*>(AComponent)) ReleaseToolBar(t);
}

void TAdvDockPanel::Resize() {
  TCustomControl::Resize();
  FRows->UpdateRowsLayout();
}

void TAdvDockPanel::Paint() {
  TCustomControl::Paint();
  const Integer W = Width(), H = Height();
  if (W <= 0 || H <= 0) return;
  // All drawing goes to this bitmap, which is copied to the screen in one step, so no half-painted
  // state shows.
  FMyImage->SetSize(W, H);
  TCanvas* c = FMyImage->Canvas();
  const TRect R{0, 0, W, H};
  TGradientBackground* dock = FCurrentToolBarStyler->DockColor();
  if (dock->ColorTo() == clNone) {
    c->Pen()->SetColor(dock->Color());
    c->Brush()->SetColor(dock->Color());
    c->Rectangle(R);
  } else {
    FillStepGradient(c, dock->Color(), dock->ColorTo(), dock->Steps(), R,
                     dock->Direction() == AdvToolBar::gdHorizontal);
  }
  TBitmap* bg = FCurrentToolBarStyler->BackGround();
  // An empty bitmap has no width or height, so the tile loops would never advance.
  if (bg && !bg->Empty()) {
    switch (FCurrentToolBarStyler->BackGroundDisplay()) {
      case bdTile:
        for (Integer y = 1; y < H - 2; y += bg->Height())
          for (Integer x = 1; x < W - 2; x += bg->Width()) c->Draw(x, y, bg);
        break;
      case bdCenter:
        c->Draw((W - bg->Width()) / 2, (H - bg->Height()) / 2, bg);
        break;
      case bdStretch:
        c->StretchDraw(TRect{2, 2, W - 2, H - 2}, bg);
        break;
    }
  }
  Canvas()->Draw(0, 0, FMyImage.get());
}

