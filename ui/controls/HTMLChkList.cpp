/*
 * Implements an owner-drawn list box whose items are HTML text with a check box, an indent and an
 * enabled flag, and whose comment lines act as headings between groups. The per-item flags live in
 * FRecords, a vector that runs parallel to Items: ItemsChanged keeps the two in step, and
 * FKeepRecords suspends that while a method rearranges the records itself. Painting goes from
 * CNDrawItem through DrawItem to DrawCheck, and the mouse and hint code repeats the same column
 * arithmetic to find boxes and anchors, so the two sides must change together. Input methods call
 * out to application handlers that may destroy the list, and therefore test an alive token before
 * touching members again.
 */
#include "ui/controls/HTMLChkList.h"

#include <algorithm>

#include "classlib/Forms.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/OwnerDraw.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "ui/controls/AdvPanel.h"
#include "ui/controls/HTMLXPVS.h"
#include "ui/foundation/html/MiniHtml.h"

// ==== The system check box ===================================================================

namespace {
// Derives the size of one box from the system's bitmap of check boxes: a strip of 52 by 39 pixels
// gives 13 by 13. If the bitmap cannot be loaded or is too small to divide, the preset 13 by 13
// stays.
TSize MeasureCheckBox() {
  // The check-box strip holds four boxes across and three down.
  TSize s{13, 13};
  if (HBITMAP b = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES))) {
    BITMAP info{};
    if (GetObject(b, sizeof(info), &info) && info.bmWidth >= 4 && info.bmHeight >= 3)
      s = TSize{info.bmWidth / 4, info.bmHeight / 3};
    // LoadBitmap hands over a bitmap that the caller has to delete.
    DeleteObject(b);
  }
  return s;
}
const TSize& CheckBoxSize() {
  // Measured at the first call and kept until the program ends; painting asks for it for each
  // item.
  static const TSize size = MeasureCheckBox();
  return size;
}

// Changes a to z and nothing else, one character for one. The length stays the same, so a position
// found in the upper-case copy is valid in the original; TagInItem depends on that.
char16_t Upper(char16_t c) { return c >= 'a' && c <= 'z' ? char16_t(c - 32) : c; }
String UpperAscii(String s) {
  for (auto& c : s) c = Upper(c);
  return s;
}
bool SameTextAscii(const String& a, const String& b) { return UpperAscii(a) == UpperAscii(b); }

// The text without tags, and for each visible character its index in the
// text.
String VisibleText(const String& s, std::vector<size_t>* Where = nullptr) {
  // For "a<b>c" the result is "ac" and Where holds 0 and 4. Entities are not decoded: "&amp;"
  // counts as five visible characters.
  String v;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'<') {
      size_t close = s.find(u'>', i);
      if (close == String::npos) {
        // An unclosed tag keeps the rest of the text.
        for (; i < s.size(); ++i) {
          v.push_back(s[i]);
          if (Where) Where->push_back(i);
        }
        break;
      }
      i = close + 1;
    } else {
      v.push_back(s[i]);
      if (Where) Where->push_back(i);
      ++i;
    }
  }
  return v;
}

// Tag is the complete tag with its brackets and must not be empty, since an empty one would match
// everywhere without moving on. After an erase i stays where it is, so a second tag directly
// behind the first is found as well.
void RemoveTagNoCase(String& s, const String& Tag) {
  const String up = UpperAscii(Tag);
  for (size_t i = 0; i + Tag.size() <= s.size();) {
    if (UpperAscii(s.substr(i, Tag.size())) == up)
      s.erase(i, Tag.size());
    else
      ++i;
  }
}
}  // namespace

Integer CheckBoxWidth() { return CheckBoxSize().cx; }
Integer CheckBoxHeight() { return CheckBoxSize().cy; }

// ==== Construction =============================================================================

THTMLCheckList::THTMLCheckList(TComponent* AOwner)
    : TCustomListBox(AOwner),
      FDuplicateList(std::make_unique<TStringList>()),
      FImageCache(std::make_unique<THTMLPictureCache>()),
      FSelectionColors(std::make_unique<TGradientStyle>()),
      FCommentFont(std::make_unique<TFont>()) {
  // All rows have the same height, and the control paints them itself through CNDrawItem.
  SetStyle(lbOwnerDrawFixed);
  SetDoubleBuffered(true);
  FIsWinXP = IsWinXPOrLater();
  // The font and the colour set are owned by the control, so the captured pointer lives as long as
  // they do.
  FCommentFont->OnChange = [this](TObject*) { Invalidate(); };
  FSelectionColors->OnChange = [this](TObject*) { Invalidate(); };
}

THTMLCheckList::~THTMLCheckList() {
  // Releases the TSaveObject wrappers that SetDuplicates created for the items it took out.
  for (Integer i = 0; i < FDuplicateList->Count(); ++i) delete FDuplicateList->Objects(i);
}

void THTMLCheckList::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomListBox::Notification(AComponent, Operation);
  // The image list and the picture container belong to others. When one is destroyed its pointer
  // must be cleared, or the next paint would use a dead object.
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FContainer) FContainer = nullptr;
}

// The records follow the items: an insertion gets a fresh record, a deletion
// takes its record along.
void THTMLCheckList::ItemsChanged(Integer Kind, Integer Index) {
  // While the flag is set, the calling method has already put the records in their final order;
  // reacting here would shift them a second time.
  if (!FKeepRecords) {
    switch (Kind) {
      case TItemStrings::icInsert:
        // An index equal to the size is allowed: that is an item appended at the end.
        if (Index >= 0 && Index <= Integer(FRecords.size())) FRecords.insert(FRecords.begin() + Index, TItemRecord{});
        break;
      case TItemStrings::icDelete:
        if (Index >= 0 && Index < Integer(FRecords.size())) FRecords.erase(FRecords.begin() + Index);
        break;
      case TItemStrings::icClear: FRecords.clear(); break;
      default: break;
    }
    // Whatever the kind of change, there is one record per item afterwards. Records added by this
    // step have default flags.
    FRecords.resize(size_t(Items()->Count()));
  }
  // The base class is told last, so whatever it sets off finds the records already matching the
  // items.
  TCustomListBox::ItemsChanged(Kind, Index);
}

const THTMLCheckList::TItemRecord* THTMLCheckList::Record(Integer Index) const {
  // A missing record is not an error for readers: the getters answer with unchecked, enabled, no
  // indent and no comment.
  if (Index < 0 || Index >= Integer(FRecords.size())) return nullptr;
  return &FRecords[Index];
}
THTMLCheckList::TItemRecord* THTMLCheckList::NeedRecord(Integer Index) {
  if (Index < 0 || Index >= Items()->Count()) return nullptr;
  // Fills up missing records before handing one out for writing. The pointer refers into the
  // vector, so it must not be kept across an insertion or deletion of items.
  if (Integer(FRecords.size()) < Items()->Count()) FRecords.resize(size_t(Items()->Count()));
  return &FRecords[Index];
}

// Update paints at once instead of waiting for the message queue, so a new check mark is visible
// before a click handler starts its work.
void THTMLCheckList::InvalidateCheck() {
  Invalidate();
  Update();
}
void THTMLCheckList::InvalidateItem(Integer Index) {
  (void)Index;
  Invalidate();
}

// ==== Item flags ===================================================================================

bool THTMLCheckList::GetChecked(Integer Index) const {
  const TItemRecord* r = Record(Index);
  // A comment line never counts as checked, whatever state is stored for it. Grayed counts as not
  // checked.
  return r && r->State == cbChecked && !r->Comment;
}
void THTMLCheckList::SetChecked(Integer Index, bool Checked) {
  if (GetChecked(Index) == Checked) return;
  if (TItemRecord* r = NeedRecord(Index)) {
    r->State = Checked ? cbChecked : cbUnchecked;
    InvalidateCheck();
  }
}
TCheckBoxState THTMLCheckList::GetState(Integer Index) const {
  const TItemRecord* r = Record(Index);
  return r ? r->State : cbUnchecked;
}
void THTMLCheckList::SetState(Integer Index, TCheckBoxState AState) {
  if (GetState(Index) == AState) return;
  if (TItemRecord* r = NeedRecord(Index)) {
    r->State = AState;
    InvalidateCheck();
  }
}
bool THTMLCheckList::GetItemEnabled(Integer Index) const {
  const TItemRecord* r = Record(Index);
  return r ? r->Enabled : true;
}
void THTMLCheckList::SetItemEnabled(Integer Index, bool Value) {
  // An item without a record reads as enabled, so enabling it ends here and creates nothing.
  if (GetItemEnabled(Index) == Value) return;
  if (TItemRecord* r = NeedRecord(Index)) {
    r->Enabled = Value;
    InvalidateCheck();
  }
}
Integer THTMLCheckList::GetIndent(Integer Index) const {
  const TItemRecord* r = Record(Index);
  return r ? r->Indent : 0;
}
void THTMLCheckList::SetIndent(Integer Index, Integer AIndent) {
  if (GetIndent(Index) == AIndent) return;
  if (TItemRecord* r = NeedRecord(Index)) {
    r->Indent = AIndent;
    InvalidateItem(Index);
  }
}
bool THTMLCheckList::GetComment(Integer Index) const {
  const TItemRecord* r = Record(Index);
  return r ? r->Comment : false;
}
void THTMLCheckList::SetComment(Integer Index, bool AComment) {
  if (GetComment(Index) == AComment) return;
  if (TItemRecord* r = NeedRecord(Index)) {
    r->Comment = AComment;
    InvalidateItem(Index);
  }
}

void THTMLCheckList::CheckAll() {
  for (Integer i = 0; i < Items()->Count(); ++i) SetChecked(i, true);
}
void THTMLCheckList::UnCheckAll() {
  for (Integer i = 0; i < Items()->Count(); ++i) SetChecked(i, false);
}
void THTMLCheckList::GrayAll() {
  for (Integer i = 0; i < Items()->Count(); ++i) SetState(i, cbGrayed);
}

// Index counts checked items, not rows, and the highlighted selection is not involved. With items
// 1 and 4 checked, GetSelected(1) returns the text of item 4. An Index beyond the last checked
// item gives an empty string.
String THTMLCheckList::GetSelected(Integer Index) const {
  Integer n = 0;
  for (Integer i = 0; i < Items()->Count(); ++i)
    if (GetChecked(i)) {
      if (n == Index) return Items()->Strings(i);
      ++n;
    }
  return String();
}
Integer THTMLCheckList::GetCheckedCount() const {
  Integer n = 0;
  for (Integer i = 0; i < Items()->Count(); ++i)
    if (GetChecked(i)) ++n;
  return n;
}

// ToIndex is the position the item has afterwards, counted without the gap it leaves. Moving 1 to
// 3 in A B C D gives A C D B.
void THTMLCheckList::MoveItem(Integer FromIndex, Integer ToIndex) {
  const Integer n = Items()->Count();
  if (FromIndex < 0 || FromIndex >= n || ToIndex < 0 || ToIndex >= n || FromIndex == ToIndex) return;
  // A copy, because the erase on the next line destroys the original record.
  const TItemRecord moved = FRecords[FromIndex];
  FRecords.erase(FRecords.begin() + FromIndex);
  FRecords.insert(FRecords.begin() + ToIndex, moved);
  // The records are in place already. Without this flag a deletion reported by the move would drop
  // a record, and an insertion would add a blank one.
  FKeepRecords = true;
  try {
    Items()->Move(FromIndex, ToIndex);
  } catch (...) {
    // The flag has to fall on failure as well; left set, later insertions and deletions would no
    // longer reach the records.
    FKeepRecords = false;
    throw;
  }
  FKeepRecords = false;
}

void THTMLCheckList::ExchangeItems(Integer A, Integer B) {
  // Swaps the flags along with the text, so a check mark stays with its item during a sort. Both
  // indexes must be valid; they are not tested here.
  std::swap(FRecords[A], FRecords[B]);
  FKeepRecords = true;
  try {
    Items()->Exchange(A, B);
  } catch (...) {
    FKeepRecords = false;
    throw;
  }
  FKeepRecords = false;
}

void THTMLCheckList::SetTextKeepingFlags(Integer Index, const String& Text) {
  // Setting a text may be reported as a deletion and an insertion, which would reset the check
  // state, indent and other flags of the line.
  FKeepRecords = true;
  try {
    Items()->SetStrings(Index, Text);
  } catch (...) {
    FKeepRecords = false;
    throw;
  }
  FKeepRecords = false;
}

String THTMLCheckList::GetTextItem(Integer Index) const {
  // Unlike the flag getters, which fall back to defaults, a bad index is an exception here.
  if (Index < 0 || Index >= Items()->Count()) throw Exception(u"Item index out of range");
  return StripHtmlTags(Items()->Strings(Index));
}

// ==== Sorting under comment lines ==================================================================

void THTMLCheckList::QuickSortItems(Integer Lo, Integer Hi) {
  // Sorts Lo to Hi in place by partitioning around the middle item; Lo must not exceed Hi. The
  // comparison is on the raw text, tags and letter case included, so "<b>z" comes before "a".
  Integer i = Lo, j = Hi;
  // Held as a copy, because the exchanges below may move the pivot item to another row.
  const String pivot = Items()->Strings((Lo + Hi) / 2);
  do {
    while (Items()->Strings(i) < pivot) ++i;
    while (pivot < Items()->Strings(j)) --j;
    if (i <= j) {
      if (i != j) ExchangeItems(i, j);
      // Both indexes step on even after equal texts; otherwise two items equal to the pivot would
      // be exchanged for ever.
      ++i;
      --j;
    }
  } while (i <= j);
  if (Lo < j) QuickSortItems(Lo, j);
  if (i < Hi) QuickSortItems(i, Hi);
}

void THTMLCheckList::SortComment(Integer Index) {
  const Integer n = Items()->Count();
  if (n == 0) return;
  // Finds the end of the group below the line at Index. With comment lines at 0 and 4,
  // SortComment(0) stops at 4 and sorts rows 1 to 3.
  Integer last = Index + 1;
  while (last < n && !GetComment(last)) ++last;
  // A group of one line or none needs no sorting.
  if (last - 1 > Index + 1) QuickSortItems(Index + 1, last - 1);
}

void THTMLCheckList::SortAllComments() {
  const Integer n = Items()->Count();
  BeginUpdate();
  try {
    Integer start = 0;
    // Each pass skips comment lines, then takes the run of ordinary lines up to the next comment.
    // Lines above the first comment form a group too. Sorting only exchanges rows, so n and the
    // positions of the comment lines hold throughout.
    while (start < n) {
      while (start < n && GetComment(start)) ++start;
      Integer end = start;
      while (end < n && !GetComment(end)) ++end;
      if (end - 1 > start) QuickSortItems(start, end - 1);
      start = end;
    }
  } catch (...) {
    // Every BeginUpdate must be undone on failure too, or the list would stay frozen.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ==== Highlight and mark ===============================================================================

void THTMLCheckList::TagInItem(Integer Index, const String& HiText, bool DoCase, const String& Tag) {
  if (Index < 0 || Index >= Items()->Count()) return;
  // Nothing to find in an empty text.
  if (HiText.empty()) return;
  String s = Items()->Strings(Index);
  // A match is looked for in the visible characters, so it may run across tags already in the
  // text, and the new pair is simply placed around them.
  const String open = u"<" + Tag + u">", close = u"</" + Tag + u">";
  const String needle = DoCase ? HiText : UpperAscii(HiText);
  size_t skip = 0;
  // The positions are worked out afresh in each round, because the inserted tags shift the raw
  // text. The added tags are not visible characters, so skip carries over. Searching "abab" for
  // "ab" with the tag hi gives "<hi>ab</hi>ab" with skip at 2, then "<hi>ab</hi><hi>ab</hi>".
  for (;;) {
    std::vector<size_t> where;
    const String v = VisibleText(s, &where);
    const String hay = DoCase ? v : UpperAscii(v);
    const size_t at = hay.find(needle, skip);
    if (at == String::npos) break;
    const size_t end = at + needle.size();  // one past the match, in visible characters
    // The closing tag goes right after the match's last character, the
    // opening tag right before its first.
    s.insert(where[end - 1] + 1, close);
    // This insertion must come second: the closing tag went in further right, so the index of the
    // match's first character still holds.
    s.insert(where[at], open);
    // The search goes on right after the match, so that an occurrence that
    // follows at once is found too.
    skip = end;
  }
  SetTextKeepingFlags(Index, s);
}

void THTMLCheckList::UntagItem(Integer Index, const String& Tag) {
  if (Index < 0 || Index >= Items()->Count()) return;
  String s = Items()->Strings(Index);
  // Removes all tags of this name in either letter case, including ones that were part of the text
  // before any highlighting.
  RemoveTagNoCase(s, u"<" + Tag + u">");
  RemoveTagNoCase(s, u"</" + Tag + u">");
  SetTextKeepingFlags(Index, s);
}

void THTMLCheckList::HilightInItem(Integer Index, const String& HiText, bool DoCase) {
  TagInItem(Index, HiText, DoCase, u"hi");
}
void THTMLCheckList::MarkInItem(Integer Index, const String& HiText, bool DoCase) {
  TagInItem(Index, HiText, DoCase, u"e");
}
void THTMLCheckList::UnHilightInItem(Integer Index) { UntagItem(Index, u"hi"); }
void THTMLCheckList::UnMarkInItem(Integer Index) { UntagItem(Index, u"e"); }

void THTMLCheckList::HilightInList(const String& HiText, bool DoCase) {
  // One bracket around the whole loop, so the list is repainted once and not after each item.
  BeginUpdate();
  try {
    for (Integer i = 0; i < Items()->Count(); ++i) HilightInItem(i, HiText, DoCase);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
void THTMLCheckList::MarkInList(const String& HiText, bool DoCase) {
  BeginUpdate();
  try {
    for (Integer i = 0; i < Items()->Count(); ++i) MarkInItem(i, HiText, DoCase);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
void THTMLCheckList::UnHilightInList() {
  BeginUpdate();
  try {
    for (Integer i = 0; i < Items()->Count(); ++i) UnHilightInItem(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}
void THTMLCheckList::UnMarkInList() {
  BeginUpdate();
  try {
    for (Integer i = 0; i < Items()->Count(); ++i) UnMarkInItem(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void THTMLCheckList::BeginUpdate() {
  // Only the outermost call stops the window from redrawing; inner ones just raise the count.
  if (FUpdateCount == 0 && HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
  ++FUpdateCount;
}
void THTMLCheckList::EndUpdate() {
  // A surplus call is ignored, so the count cannot go below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 1, 0);
  // Switching redraw back on does not repaint what changed meanwhile, so the whole list is
  // invalidated.
  Invalidate();
}

// ==== Duplicates ==================================================================================

void THTMLCheckList::SetDuplicates(bool Value) {
  if (FDuplicates == Value) return;
  FDuplicates = Value;
  if (!Value) {
    // Wrappers from an earlier round are still in the list after their items were put back; they
    // are released before new ones are collected.
    for (Integer i = 0; i < FDuplicateList->Count(); ++i) delete FDuplicateList->Objects(i);
    FDuplicateList->Clear();
    std::vector<String> kept;
    Integer i = 0;
    // The index moves on only past a kept item, because a deletion pulls the next one into the
    // same row. From "One", "one", "Two" the second is taken out, and row 1 is looked at again,
    // now holding "Two".
    while (i < Items()->Count()) {
      const String t = Items()->Strings(i);
      // Compares the whole text with its tags, ignoring the case of A to Z. The first occurrence
      // is the one that stays.
      const bool seen = std::any_of(kept.begin(), kept.end(), [&](const String& k) { return SameTextAscii(k, t); });
      if (!seen) {
        kept.push_back(t);
        ++i;
        continue;
      }
      // The wrapper carries the indent and the attached object, so that both can be given back
      // later.
      auto* save = new TSaveObject;
      save->Indent = GetIndent(i);
      save->Obj = Items()->Objects(i);
      FDuplicateList->AddObject(t, save);
      Items()->Delete(i);
    }
  } else {
    for (Integer i = 0; i < FDuplicateList->Count(); ++i) {
      auto* save = static_cast<TSaveObject*>(FDuplicateList->Objects(i));
      // The item comes back at the row AddObject reports, which need not be its former one; the
      // indent is therefore set through that result.
      const Integer at = Items()->AddObject(FDuplicateList->Strings(i), save ? save->Obj : nullptr);
      if (save) SetIndent(at, save->Indent);
    }
  }
}

// ==== Property writers ===============================================================================

void THTMLCheckList::SetCommentColor(TColor Value) {
  // With clNone, DrawItem paints comment lines like ordinary rows, and the comment font is not
  // used either.
  FCommentColor = Value;
  Invalidate();
}
void THTMLCheckList::SetEnableCommentSelection(bool Value) {
  if (FEnableCommentSelection == Value) return;
  FEnableCommentSelection = Value;
  Invalidate();
}
void THTMLCheckList::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}
void THTMLCheckList::SetImages(TCustomImageList* Value) {
  FImages = Value;
  // Asks the image list to report its destruction; Notification then clears the pointer.
  if (Value) Value->FreeNotification(this);
  Invalidate();
}
void THTMLCheckList::SetLineSpacing(Integer Value) {
  FLineSpacing = Value;
  Invalidate();
}
void THTMLCheckList::SetPictureContainer(TPictureContainer* Value) {
  FContainer = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}
void THTMLCheckList::SetSelectionColors(const TGradientStyle* Value) {
  FSelectionColors->Assign(Value);
  Invalidate();
}
void THTMLCheckList::SetSelectionFontColor(TColor Value) {
  FSelectionFontColor = Value;
  Invalidate();
}
void THTMLCheckList::SetShadowColor(TColor Value) {
  FShadowColor = Value;
  Invalidate();
}
void THTMLCheckList::SetShadowOffset(Integer Value) {
  FShadowOffset = Value;
  Invalidate();
}
void THTMLCheckList::SetURLColor(TColor Value) {
  if (FURLColor == Value) return;
  FURLColor = Value;
  Invalidate();
}

void THTMLCheckList::SetComponentStyle(TKSStyle AStyle) {
  FSelectionColors->SetStyle(AStyle);
  // The highlight text colour stays for tsWindowsXP, whose preset fills with the system highlight
  // colour, and for tsCustom. The other styles get black text.
  SetSelectionFontColor(clHighlightText);
  if (AStyle != tsWindowsXP && AStyle != tsCustom) SetSelectionFontColor(TColor(0));
}

// ==== Painting ======================================================================================

Integer THTMLCheckList::TextOffset(Integer Index) const {
  // One column holds the box and each indent level adds another: with a column of 20 pixels,
  // indent 0 starts the text at 20 and indent 2 at 60. Comment lines have no box and start at 0.
  // Painting, anchor search and hints all rely on this one formula.
  return GetComment(Index) ? 0 : (GetIndent(Index) + 1) * CheckColumn();
}

void THTMLCheckList::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  if (!dis) return;
  TOwnerDrawState state;
  if (dis->itemState & ODS_SELECTED) state.Include(odSelected);
  if (dis->itemState & ODS_FOCUS) state.Include(odFocused);
  if (dis->itemState & ODS_DISABLED) state.Include(odDisabled);
  // An item number of all ones, used by Windows for an empty list, becomes -1 here; DrawItem then
  // paints the background without any item.
  const Integer index = static_cast<Integer>(dis->itemID);
  TRect r = dis->rcItem;
  // The rectangle passed on is the text area; the box is later placed relative to its edge.
  if (!GetComment(index)) {
    if (BiDiRightToLeft())
      r.Right -= TextOffset(index);
    else
      r.Left += TextOffset(index);
  }
  // The device context belongs to Windows and is valid for this message only. The small guard
  // detaches it again even if drawing throws.
  Canvas()->SetHandle(dis->hDC);
  struct TRelease {
    TCanvas* C;
    ~TRelease() { C->SetHandle(nullptr); }
  } release{Canvas()};
  // Set anew for each item, since a comment line may have left its own font on the canvas.
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetColor(Color());
  DrawItem(index, r, state);
  Message.Result = 1;
}

void THTMLCheckList::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  // Between BeginUpdate and EndUpdate rows and records may be in the middle of a change; EndUpdate
  // repaints everything.
  if (FUpdateCount > 0) return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  TColor url = FURLColor;
  TRect back = Rect;
  // Stretches the background back to the left edge, so that the fill and the selection also cover
  // the box column.
  back.Left = 0;
  const bool selected = State.Contains(odSelected) && FShowSelection;
  const bool comment = GetComment(Index);
  // Takes precedence over the selection: a coloured comment line looks the same whether it is
  // selected or not.
  if (comment && FCommentColor != clNone) {
    C->Brush()->SetColor(FCommentColor);
    C->Pen()->SetColor(FCommentColor);
    C->Font()->Assign(FCommentFont.get());
    C->Rectangle(back);
  } else if (selected) {
    C->Brush()->SetColor(FSelectionColors->ColorFrom());
    C->Pen()->SetColor(FSelectionColors->BorderColor());
    C->Font()->SetColor(FSelectionFontColor);
    // Links take the selection's text colour, because their usual colour may not be readable on
    // the selected background.
    url = FSelectionFontColor;
    FSelectionColors->Draw(C, back);
  } else {
    C->Brush()->SetColor(Color());
    C->Pen()->SetColor(Color());
    C->Font()->SetColor(Font()->Color());
    C->FillRect(back);
  }
  if (Index >= 0 && Index < Items()->Count()) {
    // Shifts the box towards the text by 2 pixels unless flat, and by 1 more for a rounded
    // selection.
    Integer o = 0;
    if (!FFlat) o = 2;
    if (FSelectionColors->Rounded()) ++o;
    const Integer c = CheckColumn();
    TRect box = Rect;
    if (BiDiRightToLeft()) {
      box.Left = Rect.Right - o;
      box.Right = box.Left + c;
    } else {
      // The box takes the column just before the text. With a column of 20, indent 1 and a shift
      // of 2, the text area starts at 40 and the box column runs from 22 to 42.
      box.Right = Rect.Left + o;
      box.Left = box.Right - c;
    }
    const bool enabled = Enabled() && GetItemEnabled(Index);
    DrawCheck(box, GetState(Index), enabled);
    // Placed after the selection colours on purpose of order: a disabled item stays gray even when
    // selected.
    if (!enabled) C->Font()->SetColor(clGrayText);

    TPoint mouse{};
    GetCursorPos(&mouse);
    mouse = ScreenToClient(mouse);
    TRect tr = Rect;
    tr.Left += FFlat ? 2 : 4;
    String a, s, f;
    Integer xs = 0, ys = 0, hl = 0, ml = 0;
    TRect hr{};
    const String text = Items()->Strings(Index);
    // The first of two calls only measures and leaves the text height in ys; the second draws at
    // the corrected position. Apart from the measuring flag the arguments must match, or the
    // height would not fit the text drawn.
    DrawHtmlText(C, text, tr, FImages, mouse.X, mouse.Y, -1, -1, FShadowOffset, false, true, false, selected, false,
                 false, !FEllipsis, 1.0, url, clNone, clNone, FShadowColor, a, s, f, xs, ys, hl, ml, hr,
                 FImageCache.get(), FContainer, FLineSpacing);
    // Centres the text: a height of 14 in a row of 20 moves it down by 3. Text taller than the row
    // starts 2 pixels below the top, so its beginning stays visible.
    if (ys < tr.Height())
      tr.Top += (tr.Height() - ys) / 2;
    else
      tr.Top += 2;
    // With a solid brush the text would paint its own background over the selection gradient.
    C->Brush()->SetStyle(bsClear);
    DrawHtmlText(C, text, tr, FImages, mouse.X, mouse.Y, -1, -1, FShadowOffset, false, false, false, selected, false,
                 false, !FEllipsis, 1.0, url, clNone, clNone, FShadowColor, a, s, f, xs, ys, hl, ml, hr,
                 FImageCache.get(), FContainer, FLineSpacing);
    C->Brush()->SetStyle(bsSolid);
  }
  if (State.Contains(odFocused) && FShowFocus && FShowSelection) {
    TRect fr = back;
    // Pulled in by one pixel so that the dotted frame lies inside the rounded border.
    if (FSelectionColors->Rounded()) InflateRect(fr, -1, -1);
    C->DrawFocusRect(fr);
  }
  // No item covers the space below the last row, so the last one clears it down to the bottom of
  // the window.
  if (Index == Items()->Count() - 1 && Rect.Bottom < ClientHeight()) {
    C->Brush()->SetColor(Color());
    C->Pen()->SetColor(Color());
    C->FillRect(::Rect(0, Rect.Bottom, Rect.Right, ClientHeight()));
  }
}

void THTMLCheckList::DrawCheck(const TRect& R, TCheckBoxState AState, bool AEnabled) {
  const Integer w = CheckBoxWidth(), h = CheckBoxHeight();
  TRect box;
  // Centres the box in its column: 13 pixels in a column of 20 leave 3 on the left.
  box.Left = R.Left + (R.Width() - w) / 2;
  box.Top = R.Top + (R.Height() - w) / 2;
  box.Right = box.Left + w;
  box.Bottom = box.Top + h;
  // The themed check box needs the visual-style library; without an active
  // theme the classic frame control is drawn.
  UINT state = DFCS_BUTTONCHECK;
  // DFCS_BUTTONCHECK is zero, so replacing it still draws a check box. Grayed is a checked box
  // with the three-state flag added.
  if (AState == cbChecked) state = DFCS_CHECKED;
  if (AState == cbGrayed) state = DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (!AEnabled) state |= DFCS_INACTIVE;
  DrawFrameControl(Canvas()->Handle(), &box, DFC_BUTTON, state);
}

// ==== Behaviour ==========================================================================================

void THTMLCheckList::ToggleClickCheck(Integer Index) {
  if (Index < 0 || Index >= Items()->Count() || !GetItemEnabled(Index)) return;
  // With AllowGrayed a click goes from unchecked to grayed to checked and back to unchecked.
  // Without it unchecked goes straight to checked, and an item grayed by code becomes checked.
  TCheckBoxState s = GetState(Index);
  switch (s) {
    case cbUnchecked: s = FAllowGrayed ? cbGrayed : cbChecked; break;
    case cbChecked: s = cbUnchecked; break;
    case cbGrayed: s = cbChecked; break;
  }
  SetState(Index, s);
  // Must stay last: the state is stored and painted by now, and the handler may destroy the list.
  ClickCheck(Index);
}

void THTMLCheckList::DoAnchorClick(Integer Index, const String& Anchor) {
  // Web and mail addresses only reach the desktop; anything else is the
  // application's to decide.
  if (platform::IsWebAddress(ToUtf8(Anchor)))
    platform::ShellExecuteOpen(ToUtf8(Anchor), std::string(), std::string(), platform::SW_SHOWNORMAL);
  else
    Fire(OnAnchorClick, this, Index, Anchor);
}

String THTMLCheckList::GetAnchorAt(Integer X, Integer Y, Integer& Index) {
  // Index tells the caller which row was tested; it stays -1 when no row could be determined. It
  // can be set although the result is empty, namely when the point is not on a link.
  Index = -1;
  if (!HandleAllocated()) return String();
  // Windows answers with the nearest item, not necessarily one under the point; whether a link is
  // really hit is settled by the text test below.
  const Integer item = LOWORD(static_cast<DWORD>(Perform(LB_ITEMFROMPOINT, 0, MAKELPARAM(X, Y))));
  if (item >= Items()->Count()) return String();
  TRect r{};
  if (Perform(LB_GETITEMRECT, WPARAM(item), LPARAM(&r)) == LB_ERR) return String();
  Index = item;
  // Repeats the left start used in DrawItem, 2 pixels when flat and 4 otherwise, after the check
  // column. A change there has to be made here too.
  r.Left += TextOffset(item) + 2 + (FFlat ? 0 : 2);
  r.Top += 2;
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = 0;
  TRect hr{};
  // Outside painting the list's canvas has no context: the hit test measures
  // on a bitmap of its own with the list's font.
  TBitmap scratch;
  scratch.SetSize(1, 1);
  TCanvas* C = Canvas()->HandleAllocated() ? Canvas() : scratch.Canvas();
  C->Font()->Assign(Font());
  // Nothing is painted: this call tests the point against the laid-out text and leaves the link's
  // address in a when it hits one.
  if (DrawHtmlText(C, Items()->Strings(item), r, FImages, X, Y, -1, -1, FShadowOffset, true, false, false, true,
                   false, false, !FEllipsis, 1.0, clNone, clNone, clNone, FShadowColor, a, s, f, xs, ys, hl, ml, hr,
                   FImageCache.get(), FContainer, FLineSpacing))
    return a;
  return String();
}

void THTMLCheckList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The inherited call, the check event and the anchor event run application code that may free
  // this control. The token outlives it and tells whether members may still be used.
  auto alive = AliveToken();
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  if (Button == mbLeft) {
    FMouseDownOnItemX = X;
    FMouseDownOnItemY = Y;
    const Integer index = ItemAtPos(Point(X, Y), true);
    // Remembers the row for a later drag. A comment line gives -1, which prevents the drag, unless
    // comment lines may be moved.
    FItemDragIdx = FReorderComments ? index : (index >= 0 && GetComment(index) ? -1 : index);
    FMouseDown = true;
    SetItemIndex(index);
    // Comment lines and disabled items have no box to click.
    if (index != -1 && GetItemEnabled(index) && !GetComment(index)) {
      const TRect r = ItemRect(index);
      const Integer c = CheckColumn();
      const Integer indent = GetIndent(index);
      bool hit;
      if (BiDiRightToLeft()) {
        const Integer d = X - (r.Right - c);
        hit = 0 < d && d < c;
      } else {
        // Only the item's own box column counts, without its border pixels: with a column of 20
        // and indent 1, a click from 21 to 39 toggles.
        const Integer d = X - r.Left;
        hit = indent * c < d && d < (indent + 1) * c;
      }
      if (hit) ToggleClickCheck(index);
      if (!*alive) return;
    }
  }
  Integer item = -1;
  const String anchor = GetAnchorAt(X, Y, item);
  if (!anchor.empty()) DoAnchorClick(item, anchor);
}

void THTMLCheckList::WMLButtonDown(TMessage& Message) {
  const Integer index = ItemAtPos(Message.Pos(), true);
  const TShiftState shift = KeysToShiftState(Message.WParam);
  // Pressing on one of several selected items must not reach the base class, which would reduce
  // the selection before the drag starts. Shift without Ctrl is left to the base class, as it
  // extends the selection.
  if (DragMode() == dmAutomatic && MultiSelect() && (!shift.Contains(ssShift) || shift.Contains(ssCtrl)) &&
      index >= 0 && Selected(index)) {
    BeginDrag(false);
    return;
  }
  // Below the last item, or on a comment line that may not be selected, the
  // press selects nothing, toggles nothing and clicks no anchor.
  if (index != -1 && (!GetComment(index) || FEnableCommentSelection)) TCustomListBox::WMLButtonDown(Message);
}

void THTMLCheckList::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomListBox::DragOver(Source, X, Y, State, Accept);
  // Without reordering, the answer of the base class stands as it is.
  if (!FReorder) return;
  const Integer target = ItemAtPos(Point(X, Y), true);
  if (target < 0) return;
  bool crosses = false;
  if (!FReorderComments && FItemDragIdx >= 0) {
    // Checks each row from the dragged one to the target. With a comment line at row 4, dragging 2
    // to 3 is allowed and 2 to 6 is refused, so an item stays under its heading.
    const Integer lo = std::min(FItemDragIdx, target), hi = std::max(FItemDragIdx, target);
    for (Integer i = lo; i <= hi; ++i)
      if (GetComment(i)) crosses = true;
  }
  // The list accepts its own items without help from a handler, while other sources need the
  // inherited answer. A comment line is refused as a target in both cases.
  Accept = (Accept || Source == this) && !GetComment(target) && !crosses;
}

void THTMLCheckList::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomListBox::DragDrop(Source, X, Y);
  if (!FReorder) return;
  const Integer target = ItemAtPos(Point(X, Y), true);
  if (target >= 0 && FItemDragIdx >= 0 && target != FItemDragIdx) MoveItem(FItemDragIdx, target);
  // Cleared so that a later drop from another control does not move the row remembered from this
  // drag.
  FItemDragIdx = -1;
}

void THTMLCheckList::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomListBox::MouseMove(Shift, X, Y);
  if (!*alive) return;
  // The pointer has to travel at least 6 pixels in one direction, so a slightly shaky click does
  // not become a drag.
  if ((std::abs(X - FMouseDownOnItemX) > 5 || std::abs(Y - FMouseDownOnItemY) > 5) && FItemDragIdx >= 0 &&
      FMouseDown && FReorder) {
    FDragging = true;
    // Cleared first, so that further moves cannot start the same drag again.
    FMouseDown = false;
    BeginDrag(true);
    return;
  }
  if (FItemHint) {
    const Integer item = ItemAtPos(Point(X, Y), true);
    if (item >= 0 && PtInRect(ItemRect(item), Point(X, Y))) {
      // Reacts only when the pointer reaches another row; the old hint is withdrawn so that it
      // does not describe the wrong item.
      if (item != FLastHintPos) {
        if (Application) Application->CancelHint();
        FLastHintPos = item;
      }
    } else if (FLastHintPos >= 0) {
      if (Application) Application->CancelHint();
      FLastHintPos = -1;
    }
  }
  Integer item = -1;
  const String anchor = GetAnchorAt(X, Y, item);
  if (!anchor.empty()) {
    // The pointer went straight from one link to another: the old one gets its exit event before
    // the new one gets its enter event.
    if (!FOldAnchor.empty() && anchor != FOldAnchor) {
      if (Application) Application->CancelHint();
      Fire(OnAnchorExit, this, item, FOldAnchor);
      if (!*alive) return;
    }
    // The cursor is saved only while it is not yet the hand; otherwise the hand would be saved as
    // the cursor to go back to.
    if (Cursor() != crHandPoint) {
      FOldCursor = Cursor();
      SetCursor(crHandPoint);
    }
    if (anchor != FOldAnchor) {
      Fire(OnAnchorEnter, this, item, anchor);
      if (!*alive) return;
    }
    FOldAnchor = anchor;
  } else if (Cursor() == crHandPoint && !FOldAnchor.empty()) {
    if (Application) Application->CancelHint();
    SetCursor(FOldCursor);
    // The member is cleared before the event and the handler gets a copy, so nothing has to be
    // touched after a handler that may free the list.
    const String old = FOldAnchor;
    FOldAnchor.clear();
    Fire(OnAnchorExit, this, item, old);
  }
}

void THTMLCheckList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomListBox::MouseUp(Button, Shift, X, Y);
  if (!*alive) return;
  // The press is over; without this the next move with no button down could start a drag.
  FMouseDown = false;
  FDragging = false;
}

void THTMLCheckList::WMKillFocus(TMessage& Message) {
  TCustomListBox::WMKillFocus(Message);
  // Puts the former cursor back if the list loses the focus while the hand is showing.
  if (FOldCursor != Cursor() && Cursor() == crHandPoint) SetCursor(FOldCursor);
}

void THTMLCheckList::CMMouseEnter(TMessage& Message) {
  TCustomListBox::CMMouseEnter(Message);
  // Moving the pointer over the list is enough to take the focus when AutoFocus is set.
  if (FAutoFocus && CanFocus()) SetFocus();
}

void THTMLCheckList::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    // Disabled items and comment lines have no usable box: they neither
    // decide the new value nor take it.
    std::vector<Integer> targets;
    // Collected before any handler runs, so a handler that changes the selection does not change
    // which items are toggled.
    for (Integer i = 0; i < Items()->Count(); ++i) {
      const bool sel = MultiSelect() ? Selected(i) : i == ItemIndex();
      if (sel && GetItemEnabled(i) && !GetComment(i)) targets.push_back(i);
    }
    if (!targets.empty()) {
      auto alive = AliveToken();
      // The first target decides for all: if it is checked and the second is not, both end up
      // unchecked. The click event is raised for each target, even one that already had the value.
      const bool value = !GetChecked(targets.front());
      for (Integer i : targets) {
        SetChecked(i, value);
        ClickCheck(i);
        if (!*alive) return;
      }
    }
    // Marks the key as handled; the inherited method is not called for the space bar.
    Key = 0;
    return;
  }
  // Read before the inherited call, whose handlers may change the current row.
  const Integer cur = ItemIndex();
  TCustomListBox::KeyDown(Key, Shift);
  if (FReorder && cur >= 0 && cur < Items()->Count() && !GetComment(cur) && Shift.Contains(ssCtrl)) {
    // With Ctrl held, the item changes places with its neighbour. It stops at either end of the
    // list and does not pass a comment line, so it stays in its group.
    if (Key == VK_DOWN && cur < Items()->Count() - 1 && !GetComment(cur + 1)) {
      MoveItem(cur, cur + 1);
      SetItemIndex(cur);
    } else if (Key == VK_UP && cur > 0 && !GetComment(cur - 1)) {
      MoveItem(cur, cur - 1);
      SetItemIndex(cur);
    }
  }
}

void THTMLCheckList::KeyUp(Word& Key, TShiftState Shift) {
  TCustomListBox::KeyUp(Key, Shift);
  if (Key == 'A' && Shift.Contains(ssCtrl)) SelectAll();
}

void THTMLCheckList::CMHintShow(TMessage& Message) {
  auto* hi = reinterpret_cast<THintInfo*>(Message.LParam);
  Message.Result = 0;
  if (!hi) return;
  // A link's hint comes before the item's hint; the latter is used when the pointer is not on a
  // link.
  if (FAnchorHint) {
    Integer item = -1;
    String anchor = GetAnchorAt(hi->CursorPos.X, hi->CursorPos.Y, item);
    if (!anchor.empty()) {
      Fire(OnAnchorHint, this, item, anchor);
      hi->HintStr = anchor;
      // Converted to screen coordinates, then placed 10 pixels to the right of the pointer and 10
      // above it.
      hi->HintPos = ClientToScreen(hi->CursorPos);
      hi->HintPos.X += 10;
      hi->HintPos.Y -= 10;
      return;
    }
  }
  if (FItemHint) {
    const Integer item = ItemAtPos(hi->CursorPos, true);
    if (item >= 0 && PtInRect(ItemRect(item), hi->CursorPos)) {
      // With HTMLHint set the tags are passed on with the text; otherwise they are stripped.
      hi->HintStr = FHTMLHint ? Items()->Strings(item) : StripHtmlTags(Items()->Strings(item));
      // Places the hint over the item's own text, at its check column offset and the top of its
      // row.
      hi->HintPos = ClientToScreen(Point(TextOffset(item), ItemRect(item).Top));
    }
  }
}
