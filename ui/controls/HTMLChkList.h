#pragma once
// A list box of mini-HTML items, each with a check box (unchecked, checked,
// grayed), an enabled flag, an indent level and a comment flag; anchors in
// the items can be hovered and clicked. Services: checking all, sorting the
// items under each comment line, highlighting or marking found words,
// removing duplicate texts and the plain text of an item.
#include <memory>
#include <vector>

#include "classlib/CheckLst.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/GradientStyle.h"
#include "ui/foundation/pictures/PictureContainer.h"
#include "ui/foundation/style/AdvStyleIF.h"

using TCheckBoxClickEvent = std::function<void(TObject* Sender, Integer Index)>;
// The check list's events carry the item index (namesakes elsewhere do not).
namespace htmlchklist {
using TAnchorClick = std::function<void(TObject* Sender, Integer Index, const String& Anchor)>;
using TAnchorHintEvent = std::function<void(TObject* Sender, Integer Index, String& Anchor)>;
}  // namespace htmlchklist

// The size of the system check box, measured once.
Integer CheckBoxWidth();
Integer CheckBoxHeight();

// What the check list keeps of a text removed as a duplicate.
class TSaveObject : public TObject {
  KESTRANE_CLASS(TSaveObject, TObject)
public:
  Integer Indent = 0;
  TObject* Obj = nullptr;
};

class THTMLCheckList : public TCustomListBox, public IKSStyle {
  KESTRANE_CLASS(THTMLCheckList, TCustomListBox)
public:
  explicit THTMLCheckList(TComponent* AOwner);
  ~THTMLCheckList() override;

  // Item flags (defaults for an item without a record or a bad index).
  bool GetChecked(Integer Index) const;
  void SetChecked(Integer Index, bool Checked);
  TCheckBoxState GetState(Integer Index) const;
  void SetState(Integer Index, TCheckBoxState AState);
  bool GetItemEnabled(Integer Index) const;
  void SetItemEnabled(Integer Index, bool Value);
  Integer GetIndent(Integer Index) const;
  void SetIndent(Integer Index, Integer AIndent);
  bool GetComment(Integer Index) const;
  void SetComment(Integer Index, bool AComment);
  void CheckAll();
  void UnCheckAll();
  void GrayAll();
  String GetSelected(Integer Index) const;
  Integer GetCheckedCount() const;
  void MoveItem(Integer FromIndex, Integer ToIndex);
  // The item's text without tags; "Item index out of range" for a bad index.
  String GetTextItem(Integer Index) const;
  void SortComment(Integer Index);
  void SortAllComments();
  void HilightInItem(Integer Index, const String& HiText, bool DoCase);
  void HilightInList(const String& HiText, bool DoCase);
  void MarkInItem(Integer Index, const String& HiText, bool DoCase);
  void MarkInList(const String& HiText, bool DoCase);
  void UnHilightInItem(Integer Index);
  void UnHilightInList();
  void UnMarkInItem(Integer Index);
  void UnMarkInList();
  void BeginUpdate();
  void EndUpdate();
  void ToggleClickCheck(Integer Index);
  void SetComponentStyle(TKSStyle AStyle) override;
  // The anchor under a client point (empty when none) and the item there.
  String GetAnchorAt(Integer X, Integer Y, Integer& Index);

  // Binds the canvas to the item's context and paints the item, its
  // rectangle first shifted right by the item's text offset.
  void CNDrawItem(TMessage& Message) override;
  // Draws a check box centred in Rect.
  void DrawCheck(const TRect& Rect, TCheckBoxState AState, bool AEnabled);

  // Properties.
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  bool AnchorHint() const { return FAnchorHint; }
  void SetAnchorHint(bool Value) { FAnchorHint = Value; }
  bool AutoFocus() const { return FAutoFocus; }
  void SetAutoFocus(bool Value) { FAutoFocus = Value; }
  TColor CommentColor() const { return FCommentColor; }
  void SetCommentColor(TColor Value);
  TFont* CommentFont() const { return FCommentFont.get(); }
  void SetCommentFont(const TFont* Value) { FCommentFont->Assign(Value); }
  bool Duplicates() const { return FDuplicates; }
  void SetDuplicates(bool Value);
  bool Ellipsis() const { return FEllipsis; }
  void SetEllipsis(bool Value) { FEllipsis = Value; }
  bool EnableCommentSelection() const { return FEnableCommentSelection; }
  void SetEnableCommentSelection(bool Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool HTMLHint() const { return FHTMLHint; }
  void SetHTMLHint(bool Value) { FHTMLHint = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ItemHint() const { return FItemHint; }
  void SetItemHint(bool Value) { FItemHint = Value; }
  Integer LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(Integer Value);
  TPictureContainer* PictureContainer() const { return FContainer; }
  void SetPictureContainer(TPictureContainer* Value);
  bool Reorder() const { return FReorder; }
  void SetReorder(bool Value) { FReorder = Value; }
  bool ReorderComments() const { return FReorderComments; }
  void SetReorderComments(bool Value) { FReorderComments = Value; }
  TGradientStyle* SelectionColors() const { return FSelectionColors.get(); }
  void SetSelectionColors(const TGradientStyle* Value);
  TColor SelectionFontColor() const { return FSelectionFontColor; }
  void SetSelectionFontColor(TColor Value);
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value);
  Integer ShadowOffset() const { return FShadowOffset; }
  void SetShadowOffset(Integer Value);
  bool ShowFocus() const { return FShowFocus; }
  void SetShowFocus(bool Value) { FShowFocus = Value; }
  bool ShowSelection() const { return FShowSelection; }
  void SetShowSelection(bool Value) { FShowSelection = Value; }
  TColor URLColor() const { return FURLColor; }
  void SetURLColor(TColor Value);
  String Version() const { return u"2.3.1.0"; }
  void SetVersion(const String&) {}
  TStringList* DuplicateList() const { return FDuplicateList.get(); }

  TCheckBoxClickEvent OnCheckClick;
  htmlchklist::TAnchorClick OnAnchorClick, OnAnchorEnter, OnAnchorExit;
  htmlchklist::TAnchorHintEvent OnAnchorHint;

  // Reordering by dragging: a target that is no comment line and, unless
  // comment lines may be dragged, no comment line on the way.
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;

  void WMLButtonDown(TMessage& Message) override;
  void CMHintShow(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ItemsChanged(Integer Kind, Integer Index) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void ClickCheck(Integer Index) { Fire(OnCheckClick, this, Index); }
  // Paints one item into its (already shifted) rectangle on Canvas().
  void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;

private:
  struct TItemRecord {
    TCheckBoxState State = cbUnchecked;
    bool Enabled = true;
    Integer Indent = 0;
    bool Comment = false;
  };
  const TItemRecord* Record(Integer Index) const;
  TItemRecord* NeedRecord(Integer Index);
  void InvalidateCheck();
  void InvalidateItem(Integer Index);
  // The class library has no right-to-left reading order yet: every list
  // reads left to right.
  bool BiDiRightToLeft() const { return false; }
  Integer CheckColumn() const { return CheckBoxWidth() + 2; }
  Integer TextOffset(Integer Index) const;
  void ExchangeItems(Integer A, Integer B);
  void QuickSortItems(Integer Lo, Integer Hi);
  void TagInItem(Integer Index, const String& HiText, bool DoCase, const String& Tag);
  void UntagItem(Integer Index, const String& Tag);
  void SetTextKeepingFlags(Integer Index, const String& Text);
  void DoAnchorClick(Integer Index, const String& Anchor);

  std::vector<TItemRecord> FRecords;
  Integer FMouseDownOnItemX = 0, FMouseDownOnItemY = 0;
  bool FDragging = false;
  Integer FItemDragIdx = -1;
  bool FAutoFocus = false;
  TCursor FOldCursor = crDefault;
  bool FAllowGrayed = false;
  bool FDuplicates = true;
  bool FFlat = true;
  bool FShowSelection = true;
  std::unique_ptr<TStringList> FDuplicateList;
  TCustomImageList* FImages = nullptr;
  TColor FShadowColor = TColor(0x808080);
  Integer FShadowOffset = 1;
  Integer FUpdateCount = 0;
  TPictureContainer* FContainer = nullptr;
  std::unique_ptr<THTMLPictureCache> FImageCache;
  bool FMouseDown = false;
  Integer FLineSpacing = 0;
  String FOldAnchor;
  TColor FSelectionFontColor = clHighlightText;
  std::unique_ptr<TGradientStyle> FSelectionColors;
  bool FEllipsis = false;
  TColor FURLColor = TColor(0xFF0000);
  bool FIsWinXP = false;
  bool FAnchorHint = false, FItemHint = false, FHTMLHint = false;
  Integer FLastHintPos = -1;
  bool FShowFocus = true;
  bool FEnableCommentSelection = true;
  bool FReorder = false, FReorderComments = false;
  TColor FCommentColor = clNone;
  std::unique_ptr<TFont> FCommentFont;
  // Records moved aside while the list renumbers items itself.
  bool FKeepRecords = false;
};
