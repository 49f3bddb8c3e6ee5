#pragma once
// The standard controls: labels, edits, memos, buttons, check boxes, radio
// buttons, group boxes, list boxes and combo boxes.
//
// The windowed ones are TNativeControl: their window holds a Qt widget that
// does the real editing and listing. The control keeps its own copy of what
// the widget shows (text, items, selection), so properties read and write
// alike before and after the window exists. Keys reach the control's
// window first (OnKeyDown, OnKeyPress, the form's key preview and dialog
// keys); what the control lets through goes on to the widget.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Lists.h"

class QWidget;
class TNativeFilter;

enum TAlignment : Byte { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : Byte { tlTop, tlCenter, tlBottom };
enum TScrollStyle : Byte { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TEditCharCase : Byte { ecNormal, ecUpperCase, ecLowerCase };

enum TOwnerDrawStateItem : Byte {
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, Integer Index, Integer& Height)>;

// ==== TNativeControl ======================================================================
class TNativeControl : public TWinControl {
  KESTRANE_CLASS(TNativeControl, TWinControl)
public:
  explicit TNativeControl(TComponent* AOwner);
  ~TNativeControl() override;

  // The Qt widget inside the window (nullptr while there is no window).
  QWidget* NativeWidget() const { return FWidget; }

  // Dragging: the widget holds the mouse while a button is down, so a
  // native control drags through its own event filter: with dmAutomatic a
  // drag starts when the mouse moves a few pixels with the left button
  // down; BeginDrag starts one from code (Immediate: at once, else after
  // the same few pixels). Targets hear DragOver and DragDrop as usual.
  void BeginDrag(bool Immediate, Integer Threshold = -1) override;
  bool Dragging() const override;

protected:
  bool AutoDragOnMouseDown() const override { return false; }

public:

  void DefaultHandler(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMDestroy(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;

protected:
  // Makes the widget (parented by the caller) and fills it from the fields.
  virtual QWidget* CreateNativeWidget() = 0;
  virtual void NativeCreated() {}
  void CreateWnd() override;
  void DestroyWnd() override;
  // Whether the widget may take focus with the mouse.
  virtual bool NativeTakesFocus() const { return true; }
  // True while the control itself changes the widget: signals that come
  // from such a change are not the user's.
  bool FUpdating = false;
  QWidget* FWidget = nullptr;

private:
  friend class TNativeFilter;
  TNativeFilter* FFilter = nullptr;
};

// ==== TLabel ====================================================================================
class TCustomLabel : public TGraphicControl {
  KESTRANE_CLASS(TCustomLabel, TGraphicControl)
public:
  explicit TCustomLabel(TComponent* AOwner);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  // The control an accelerator of the caption focuses.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMDialogChar(TMessage& Message) override;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AdjustBounds();
  UINT TextFlags() const;

  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};
class TLabel : public TCustomLabel {
  KESTRANE_CLASS(TLabel, TCustomLabel)
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ==== TEdit =====================================================================================
class TCustomEdit : public TNativeControl {
  KESTRANE_CLASS(TCustomEdit, TNativeControl)
public:
  explicit TCustomEdit(TComponent* AOwner);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  // Selection in characters from 0.
  Integer SelStart() const;
  void SetSelStart(Integer Value);
  Integer SelLength() const;
  void SetSelLength(Integer Value);
  String SelText() const;
  void SetSelText(const String& Value);
  void SelectAll();
  void Clear() { SetText(String()); }

  TNotifyEvent OnChange;
  void WMGetDlgCode(TMessage& Message) override;

protected:
  virtual void Change();
  QWidget* CreateNativeWidget() override;
  void SetTextBuf(const String& Value) override;
  // The user changed the text in the widget.
  void TextEdited(const String& Value);
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  Char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FModified = false;
  Integer FSelStart = 0, FSelLength = 0;
};
class TEdit : public TCustomEdit {
  KESTRANE_CLASS(TEdit, TCustomEdit)
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// ==== TMemo =====================================================================================
class TMemo;
// The lines of a memo: a view of its text split at line breaks.
class TMemoStrings : public TStrings {
  KESTRANE_CLASS(TMemoStrings, TStrings)
public:
  explicit TMemoStrings(TMemo* Memo) : FMemo(Memo) {}
  Integer Count() const override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  void SetText(const String& Value) override;

protected:
  String Get(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void SetUpdateState(bool Updating) override;

private:
  std::vector<String> Split() const;
  void Join(const std::vector<String>& Lines);
  TMemo* FMemo;
};

class TMemo : public TCustomEdit {
  KESTRANE_CLASS(TMemo, TCustomEdit)
public:
  explicit TMemo(TComponent* AOwner);
  ~TMemo() override;
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(const TStrings* Value) { FLines->Assign(Value); }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  // Kept for the windows that set it; the lines show left-aligned.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  void WMGetDlgCode(TMessage& Message) override;

protected:
  QWidget* CreateNativeWidget() override;
  void SetTextBuf(const String& Value) override;

private:
  friend class TMemoStrings;
  std::unique_ptr<TMemoStrings> FLines;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
  TAlignment FAlignment = taLeftJustify;
  Integer FLinesUpdate = 0;
};

// ==== Buttons ===================================================================================
class TButtonControl : public TNativeControl {
  KESTRANE_CLASS(TButtonControl, TNativeControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  void CMTextChanged(TMessage& Message) override;

protected:
  void UpdateNativeText();
};

class TButton : public TButtonControl {
  KESTRANE_CLASS(TButton, TButtonControl)
public:
  explicit TButton(TComponent* AOwner);
  // Return clicks the default button (unless another button has the focus),
  // Escape the cancel button.
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // A click hands this to the form (a modal form then closes with it).
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  void Click() override;

  void CMDialogKey(TMessage& Message) override;
  void CMDialogChar(TMessage& Message) override;
  void CMFocusChanged(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;

protected:
  QWidget* CreateNativeWidget() override;
  void UpdateDefaultLook();
  bool FDefault = false;
  bool FCancel = false;
  bool FActive = false;
  Integer FModalResult = 0;
};

enum TCheckBoxState : Byte { cbUnchecked, cbChecked, cbGrayed };
enum TLeftRight : Byte { taLeft, taRight };

class TCustomCheckBox : public TButtonControl {
  KESTRANE_CLASS(TCustomCheckBox, TButtonControl)
public:
  explicit TCustomCheckBox(TComponent* AOwner);
  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  // A change of state, by the user or by code, fires OnClick.
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  // The caption's accelerator focuses the box and toggles it.
  void CMDialogChar(TMessage& Message) override;

protected:
  QWidget* CreateNativeWidget() override;
  void Toggle();
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TLeftRight FAlignment = taRight;
};
class TCheckBox : public TCustomCheckBox {
  KESTRANE_CLASS(TCheckBox, TCustomCheckBox)
public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

class TRadioButton : public TButtonControl {
  KESTRANE_CLASS(TRadioButton, TButtonControl)
public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() const { return FChecked; }
  // Checking one unchecks the other radio buttons of the same parent and
  // fires OnClick.
  void SetChecked(bool Value);
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  // The caption's accelerator focuses and checks the button.
  void CMDialogChar(TMessage& Message) override;

protected:
  QWidget* CreateNativeWidget() override;
  bool FChecked = false;
  TLeftRight FAlignment = taRight;
};

// ==== TGroupBox ===================================================================================
class TCustomGroupBox : public TNativeControl {
  KESTRANE_CLASS(TCustomGroupBox, TNativeControl)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  TRect ClientRect() const override;
  void CMTextChanged(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

protected:
  QWidget* CreateNativeWidget() override;
  bool NativeTakesFocus() const override { return false; }
};
class TGroupBox : public TCustomGroupBox {
  KESTRANE_CLASS(TGroupBox, TCustomGroupBox)
public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// ==== Lists =======================================================================================
// The item list of a list or combo box: a string list that tells its box of
// every change.
class TItemStrings : public TStringList {
  KESTRANE_CLASS(TItemStrings, TStringList)
public:
  // What changed: an insertion or deletion at Index, or anything (-1).
  using TItemsChange = std::function<void(Integer Kind, Integer Index)>;
  enum : Integer { icInsert, icDelete, icClear, icAny };
  explicit TItemStrings(TItemsChange OnItems) : FOnItems(std::move(OnItems)) {}
  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;

protected:
  // A text given up is added as any other, so that the box is told of an
  // insertion rather than of a change to every item.
  Integer AddTaken(String& S) override { return Add(static_cast<const String&>(S)); }
  void Changed() override;
  void SetUpdateState(bool Updating) override;
  TItemsChange FOnItems;
  Integer FQuiet = 0;  // changes told of one by one
};

enum TListBoxStyle : Byte { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

class TCustomListBox : public TNativeControl {
  KESTRANE_CLASS(TCustomListBox, TNativeControl)
public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value) { FItems->Assign(Value); }
  Integer Count() const { return FItems->Count(); }
  // The item with the focus (-1: none); setting it selects that item alone.
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool Selected(Integer Index) const;
  void SetSelected(Integer Index, bool Value);
  Integer SelCount() const;
  void ClearSelection();
  void SelectAll();
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value) { FItems->SetSorted(Value); }
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  Integer TopIndex() const;
  void SetTopIndex(Integer Value);
  // The item under a client point (-1 when none; with Existing false the
  // count when below the last item).
  Integer ItemAtPos(const TPoint& Pos, bool Existing) const;
  TRect ItemRect(Integer Index) const;
  void Clear() { FItems->Clear(); }
  // The width the items take, in pixels: wider than the list, the list
  // scrolls sideways over it (0: as wide as the list's widest item measures).
  Integer ScrollWidth() const { return FScrollWidth; }
  void SetScrollWidth(Integer Value);
  // Owner drawing paints on this canvas.
  TCanvas* Canvas() const { return FCanvas; }

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void WMGetDlgCode(TMessage& Message) override;
  void WMLButtonDblClk(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  // An owner-drawn item is drawn and measured through the reflected
  // notifications (LParam: DRAWITEMSTRUCT* / MEASUREITEMSTRUCT*): the
  // canvas is bound to the record's context, then DrawItem / MeasureItem run.
  void CNDrawItem(TMessage& Message) override;
  void CNMeasureItem(TMessage& Message) override;

  // Called by the widget: the user moved the selection (OnClick follows).
  void NativeSelectionChanged(Integer Current);
  void NativeDrawItem(void* Painter, Integer Index, const TRect& Rect, TOwnerDrawState State);
  Integer NativeMeasureItem(Integer Index);

protected:
  QWidget* CreateNativeWidget() override;
  void NativeCreated() override;
  virtual void ItemsChanged(Integer Kind, Integer Index);
  void Rebuild();
  void PushSelection();
  virtual void ConfigureItem(void* Item, Integer Index) {}
  // Owner drawing: OnDrawItem, else the item's text on the filled rectangle.
  virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  // Variable-height items: OnMeasureItem.
  virtual void MeasureItem(Integer Index, Integer& Height);
  std::unique_ptr<TItemStrings> FItems;
  std::vector<bool> FSelected;
  Integer FItemIndex = -1;
  bool FMultiSelect = false;
  TListBoxStyle FStyle = lbStandard;
  Integer FItemHeight = 16;
  Integer FScrollWidth = 0;
  TCanvas* FCanvas = nullptr;
  bool FMousePressed = false;
  bool FClickPending = false;
};
class TListBox : public TCustomListBox {
  KESTRANE_CLASS(TListBox, TCustomListBox)
public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

enum TComboBoxStyle : Byte { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TNativeControl {
  KESTRANE_CLASS(TCustomComboBox, TNativeControl)
public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;
  TStrings* Items() const { return FItems.get(); }
  void SetItems(const TStrings* Value) { FItems->Assign(Value); }
  // Setting the index shows that item's text; it fires no event.
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  bool Sorted() const { return FItems->Sorted(); }
  void SetSorted(bool Value) { FItems->SetSorted(Value); }
  Integer DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  void Clear();
  TCanvas* Canvas() const { return FCanvas; }
  // Whether the text is typed (drop-down and simple styles).
  bool Editable() const { return FStyle == csDropDown || FStyle == csSimple; }

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  void WMGetDlgCode(TMessage& Message) override;

  // Called by the widget.
  void NativeActivated(Integer Index);
  void NativeEdited(const String& Text);
  void NativeDrawItem(void* Painter, Integer Index, const TRect& Rect, TOwnerDrawState State);
  Integer NativeMeasureItem(Integer Index);
  void NativeDroppedDown(bool Down);

protected:
  virtual void Change();
  virtual void Select();
  QWidget* CreateNativeWidget() override;
  void NativeCreated() override;
  void SetTextBuf(const String& Value) override;
  void ItemsChanged(Integer Kind, Integer Index);
  void Rebuild();
  std::unique_ptr<TItemStrings> FItems;
  Integer FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  Integer FDropDownCount = 8;
  Integer FMaxLength = 0;
  Integer FItemHeight = 16;
  TCanvas* FCanvas = nullptr;
};
class TComboBox : public TCustomComboBox {
  KESTRANE_CLASS(TComboBox, TCustomComboBox)
public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};
