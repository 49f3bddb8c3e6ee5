/*
 * Declares the classes behind the list view, page control, up-down, progress bar, track bar and
 * status bar. State is kept in the objects' own fields. Where a control wraps a Qt widget,
 * Push-style methods lead towards the widget and Native-prefixed methods bring the user's actions
 * back. Items, columns, sheets and panels hold a raw pointer to their control or collection, so a
 * setter on a part can reach the whole. Parts held by unique_ptr die with their holder, while
 * pointers to image lists, associates and pages are plain links.
 */
#pragma once
// The common controls: list views, page controls with tab sheets, up-down
// buttons, progress bars, track bars and status bars.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Controls.h"
#include "classlib/Lists.h"
#include "classlib/StdCtrls.h"

class TCustomImageList;
class TCustomListView;
class TListItems;

// ==== List views ===================================================================================
enum TViewStyle : Byte { vsIcon, vsSmallIcon, vsList, vsReport };
// The enums are unscoped, so their values land in the enclosing scope and the short prefixes keep
// them apart. The Byte base fixes each one at a single byte.
enum TItemChange : Byte { ctText, ctImage, ctState };
enum TSortType : Byte { stNone, stData, stText, stBoth };
enum TIconArrangement : Byte { iaTop, iaLeft };

// One row or icon of a list view. Text, image index and the selected flag are stored here, but
// focus and position are not: those belong to the view and to the list.
class TListItem : public TPersistent {
  // The two names repeat the class and its direct base, so they have to change together with the
  // declaration above.
  KESTRANE_CLASS(TListItem, TPersistent)
public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // The texts of the report view's further columns.
  TStrings* SubItems() const { return FSubItems.get(); }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  void* Data() const { return FData; }
  // Stores the pointer and does nothing else: no event fires and no repaint is asked for. The type
  // is lost, so the caller must cast back to exactly what was stored.
  void SetData(void* Value) { FData = Value; }
  // Changing the selection fires OnChange and OnSelectItem of the view.
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  // No focus flag exists in the item. The view has a single FFocused pointer, which is why at most
  // one item can have the focus while many can be selected.
  bool Focused() const;
  void SetFocused(bool Value);
  // The item does not store its index, so do not keep the number across changes to the list. An
  // item at 2 sits at 3 once another is inserted at 0.
  Integer Index() const;
  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  // Starts editing the caption (after OnEditing allows it); false when the
  // view is read-only or the edit was refused.
  bool EditCaption();
  // Frees the item.
  void Delete();
  void MakeVisible(bool PartialOK);

private:
  friend class TListItems;
  friend class TCustomListView;
  // Back link to the list, not ownership. ListView() has no pointer of its own to use, since the
  // view is known to the list.
  TListItems* FOwner;
  String FCaption;
  // Owned by the item, so a pointer taken from SubItems() dies with it.
  std::unique_ptr<TStringList> FSubItems;
  Integer FImageIndex = -1;
  void* FData = nullptr;
  // Kept per item, which lets several be selected at once when the view allows it.
  bool FSelected = false;
};

// The ordered items of one view. The vector holds pointers, so when it grows the items themselves
// stay where they are, and a TListItem* remains good until that item is freed.
class TListItems : public TPersistent {
  KESTRANE_CLASS(TListItems, TPersistent)
public:
  // Just stores the view and calls nothing on it, so the list can be made while the view is still
  // being constructed.
  explicit TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}
  ~TListItems() override;
  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TListItem* Item(Integer Index) const;
  // Goes through Item, so both spellings treat an index in the same way.
  TListItem* operator[](Integer Index) const { return Item(Index); }
  TListItem* Add();
  TListItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(const TListItem* Value) const;
  // Calls must be paired with EndUpdate, also on early exits and exceptions, because the state is
  // a counter and not a flag.
  void BeginUpdate();
  void EndUpdate();
  TCustomListView* Owner() const { return FOwner; }

private:
  friend class TListItem;
  friend class TCustomListView;
  TCustomListView* FOwner;
  // A vector of raw pointers does not free what they point to, so removing an entry and freeing
  // the item are two separate steps.
  std::vector<TListItem*> FItems;
  // Counts open BeginUpdate calls so that they can nest: after two begins and one end it stands at
  // 1, and the update is still open.
  Integer FUpdateCount = 0;
};

// One column of the report view. It has no pointer to the view; a change travels through the
// collection, whose Update knows the view.
class TListColumn : public TCollectionItem {
  KESTRANE_CLASS(TListColumn, TCollectionItem)
public:
  explicit TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

private:
  String FCaption;
  Integer FWidth = 50;
  Integer FMinWidth = 0;
  TAlignment FAlignment = taLeftJustify;
};

// A change to the columns rebuilds the view.
class TListColumns : public TOwnedCollection {
  KESTRANE_CLASS(TListColumns, TOwnedCollection)
public:
  explicit TListColumns(TCustomListView* View);
  // The qualified name is needed: a plain Items(Index) would call this method again without end.
  // The cast is unchecked and relies on the collection holding nothing but TListColumn objects.
  TListColumn* Items(Integer Index) const { return static_cast<TListColumn*>(TOwnedCollection::Items(Index)); }
  TListColumn* Add() { return static_cast<TListColumn*>(TOwnedCollection::Add()); }

protected:
  void Update(TCollectionItem* Item) override;

private:
  // A typed link to the view, not owned. The columns are themselves owned by that view.
  TCustomListView* FView;
};

// Settings for the icon layouts. The object belongs to the view and points back to it, so that a
// setter can pass the change on.
class TIconOptions : public TPersistent {
  KESTRANE_CLASS(TIconOptions, TPersistent)
public:
  explicit TIconOptions(TCustomListView* View) : FView(View) {}
  TIconArrangement Arrangement() const { return FArrangement; }
  void SetArrangement(TIconArrangement Value);
  bool AutoArrange() const { return FAutoArrange; }
  void SetAutoArrange(bool Value);
  bool WrapText() const { return FWrapText; }
  void SetWrapText(bool Value);

private:
  TCustomListView* FView;
  TIconArrangement FArrangement = iaTop;
  bool FAutoArrange = false;
  bool FWrapText = true;
};

using TLVChangeEvent = std::function<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVEditingEvent = std::function<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = std::function<void(TObject* Sender, TListItem* Item, String& S)>;
using TLVCompareEvent =
    std::function<void(TObject* Sender, TListItem* Item1, TListItem* Item2, Integer Data, Integer& Compare)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
using TLVCompare = std::function<Integer(TListItem* Item1, TListItem* Item2, Integer Data)>;

// The list view proper. It owns the items, columns and icon options, and keeps the selection both
// in the items' flags and in the native widget, so changes have to be carried in both directions.
class TCustomListView : public TNativeControl {
  KESTRANE_CLASS(TCustomListView, TNativeControl)
public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  // This pointer and the next two stay the property of the view; callers must not delete them.
  TListItems* Items() const { return FItems.get(); }
  TListColumns* Columns() const { return FColumns.get(); }
  TIconOptions* IconOptions() const { return FIconOptions.get(); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool ColumnClick() const { return FColumnClick; }
  void SetColumnClick(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool HideSelection() const { return FHideSelection; }
  // Only the flag is stored, unlike the neighbouring setters, which have bodies elsewhere.
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  TCustomImageList* LargeImages() const { return FLargeImages; }
  // The view keeps a plain pointer and does not own the image list, so one list can serve several
  // views.
  void SetLargeImages(TCustomImageList* Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);

  // The first selected item (nullptr: none); setting it selects that item alone.
  TListItem* Selected() const;
  void SetSelected(TListItem* Value);
  TListItem* ItemFocused() const { return FFocused; }
  void SetItemFocused(TListItem* Value);
  Integer SelCount() const;
  void ClearSelection();
  // The item at a client point (nullptr: none).
  TListItem* GetItemAt(Integer X, Integer Y) const;
  // Sorts with OnCompare, else by caption (case-insensitively).
  bool AlphaSort();
  bool CustomSort(TLVCompare SortProc, Integer Data);
  void Arrange();
  bool IsEditing() const;

  // These are std::function objects and start out empty. Calling an empty one throws
  // std::bad_function_call, so each must be tested before it is fired.
  TLVChangeEvent OnChange;
  TLVSelectItemEvent OnSelectItem;
  // The handler answers by writing AllowEdit, so the variable needs its value before the call; a
  // handler that leaves it alone keeps that value.
  TLVEditingEvent OnEditing;
  // S is passed by reference, so the handler can replace the text the user typed.
  TLVEditedEvent OnEdited;
  TLVCompareEvent OnCompare;
  TLVColumnClickEvent OnColumnClick;

  // Handles the query by which a dialog learns which keys a control wants for itself.
  void WMGetDlgCode(TMessage& Message) override;

  // Called by the items, the columns and the widget.
  void ItemsChanged();
  void ItemAdded(TListItem* Item);
  void ItemRemoved(TListItem* Item);
  void ItemChanged(TListItem* Item, TItemChange Change);
  void SelectionChanging(TListItem* Item, bool Selected);
  // Comes without arguments, so what is now selected has to be read from the widget and compared
  // with the items' FSelected flags.
  void NativeSelectionChanged();
  void NativeEdited(TListItem* Item, const String& Text);
  bool NativeEditing(TListItem* Item);
  // The widget reports a column number, while OnColumnClick expects a TListColumn, so the number
  // has to be looked up in Columns first.
  void NativeColumnClicked(Integer Column);
  void NativeCurrentChanged(TListItem* Item);
  bool StartEdit(TListItem* Item);

protected:
  QWidget* CreateNativeWidget() override;
  void NativeCreated() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Rebuild();
  void PushSelection();
  // The comparison takes two items and no Data, so a TLVCompare needs its Data bound in before it
  // can be used here.
  void Sort(const std::function<Integer(TListItem*, TListItem*)>& Compare);
  // Members are destroyed in reverse order: icon options, then columns, then items. Items still
  // present at that stage would be freed when the columns are already gone, so their cleanup must
  // not rely on them.
  std::unique_ptr<TListItems> FItems;
  std::unique_ptr<TListColumns> FColumns;
  std::unique_ptr<TIconOptions> FIconOptions;
  TViewStyle FViewStyle = vsIcon;
  bool FReadOnly = false;
  bool FRowSelect = false;
  bool FColumnClick = true;
  bool FMultiSelect = false;
  bool FHideSelection = true;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FSmallImages = nullptr;
  TSortType FSortType = stNone;
  // Points at one of the items without owning it. It must be reset when that item goes, or
  // ItemFocused() would return a dangling pointer.
  TListItem* FFocused = nullptr;
  bool FSyncing = false;
};
// Adds no behaviour; it gives the custom class a concrete name.
class TListView : public TCustomListView {
  KESTRANE_CLASS(TListView, TCustomListView)
public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};

// ==== Page controls =================================================================================
class TPageControl;

// One page of a page control. The owner passed to the constructor and the page control are
// separate links: a new sheet belongs to no page control until SetPageControl is called.
class TTabSheet : public TCustomControl {
  KESTRANE_CLASS(TTabSheet, TCustomControl)
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  // Puts the sheet into a page control (nullptr: out of it).
  void SetPageControl(TPageControl* Value);
  Integer PageIndex() const;
  // PageIndex counts hidden sheets and TabIndex does not. With sheets A, B and C and B hidden, C
  // has PageIndex 2 but TabIndex 1.
  void SetPageIndex(Integer Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  // The index among the visible tabs (-1 when hidden).
  Integer TabIndex() const;
  void CMTextChanged(TMessage& Message) override;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

protected:
  void Paint() override;

private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Holds the sheets in page order and shows one of them. There are two ways to switch:
// SetActivePage is silent, while a step by SelectNextPage asks OnChanging first and reports
// through OnChange.
class TPageControl : public TNativeControl {
  KESTRANE_CLASS(TPageControl, TNativeControl)
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;
  Integer PageCount() const { return static_cast<Integer>(FPages.size()); }
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // Shows the page; fires no events.
  void SetActivePage(TTabSheet* Value);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  // The next (or previous) visible page, as a click on its tab does:
  // OnChanging may refuse, OnChange follows.
  void SelectNextPage(bool GoForward);
  // Only looks for a page and changes nothing. With CheckTabVisible false, pages whose tab is
  // hidden count as well.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const;
  // The area the sheets fill.
  TRect DisplayRect() const;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WMSize(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;

  // Called by the sheets and the tab bar.
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTabs();
  // TabIndex counts visible tabs only, so it must be translated before it is used on FPages, which
  // also holds the hidden sheets.
  void NativeTabClicked(Integer TabIndex);

protected:
  QWidget* CreateNativeWidget() override;
  void NativeCreated() override;
  bool NativeTakesFocus() const override { return true; }
  bool ChangeActivePage(TTabSheet* Page);
  // Gives the sheets access to FPages and FActivePage; a sheet stores no index of its own. Its
  // place under protected has no effect on a friend declaration.
  friend class TTabSheet;
  std::vector<TTabSheet*> FPages;
  // May be nullptr, as it is before a page is shown, so code that uses the active page has to test
  // it.
  TTabSheet* FActivePage = nullptr;
};

// ==== Up-down buttons ================================================================================
enum TUDOrientation : Byte { udHorizontal, udVertical };
enum TUDAlignButton : Byte { udLeft, udRight };
enum TUDBtnType : Byte { btNext, btPrev };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// A pair of arrow buttons that step a number. It paints itself and handles the mouse directly
// instead of wrapping a native widget.
class TUpDown : public TCustomControl {
  KESTRANE_CLASS(TUpDown, TCustomControl)
public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  // The control (an edit) that shows the position; the buttons sit beside it.
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  SmallInt Min() const { return FMin; }
  void SetMin(SmallInt Value);
  SmallInt Max() const { return FMax; }
  void SetMax(SmallInt Value);
  // Not const, unlike Min and Max, so it cannot be called through a const TUpDown; do not treat it
  // as a plain read of FPosition.
  SmallInt Position();
  void SetPosition(SmallInt Value);
  Integer Increment() const { return FIncrement; }
  // The step is an Integer but the position a SmallInt. 32760 + 10 = 32770 fits the first and not
  // the second, so the limits have to be applied before the sum is narrowed.
  void SetIncrement(Integer Value) { FIncrement = Value; }
  bool Wrap() const { return FWrap; }
  // Takes effect at the next step. With the default range, a step up from 100 stays at 100 when
  // this is off and goes round to the low end when it is on.
  void SetWrap(bool Value) { FWrap = Value; }
  // Thousands separators in the associate's text.
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  // Kept for the windows that set it; the arrow keys of the associate are
  // the associate's own.
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value) { FArrowKeys = Value; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  // One step as a click on the button: OnChanging may refuse, then the
  // position moves (wrapping or stopping at the ends) and OnClick fires.
  void ClickButton(TUDBtnType Button);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void UpdateAssociate();
  void PlaceBesideAssociate();
  SmallInt FMin = 0, FMax = 100, FPosition = 0;
  Integer FIncrement = 1;
  bool FWrap = false;
  bool FThousands = true;
  bool FArrowKeys = true;
  TUDOrientation FOrientation = udVertical;
  TUDAlignButton FAlignButton = udRight;
  // A link to a control that lives independently of the buttons; it must be cleared when that
  // control is destroyed.
  TWinControl* FAssociate = nullptr;
};

// ==== Progress and track bars ===========================================================================
enum TProgressBarOrientation : Byte { pbHorizontal, pbVertical };

class TProgressBar : public TNativeControl {
  KESTRANE_CLASS(TProgressBar, TNativeControl)
public:
  explicit TProgressBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  // Kept within Min..Max.
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Step() const { return FStep; }
  // Changes only later StepIt calls; the position stays as it is.
  void SetStep(Integer Value) { FStep = Value; }
  void StepIt() { StepBy(FStep); }
  // SetPosition keeps the result in range: with the default limits, 95 + 10 = 105 ends at 100, and
  // 5 - 10 = -5 ends at 0. The sum is formed first, so it must itself fit in an Integer.
  void StepBy(Integer Delta) { SetPosition(FPosition + Delta); }
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value) { FSmooth = Value; }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);

protected:
  QWidget* CreateNativeWidget() override;
  // A progress bar only displays, so it stays out of the focus order.
  bool NativeTakesFocus() const override { return false; }
  // Takes no arguments and so works from the fields, which must be up to date before the call.
  void Push();
  // With these defaults ten StepIt calls go from empty to full.
  Integer FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
};

enum TTrackBarOrientation : Byte { trHorizontal, trVertical };
enum TTickMark : Byte { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle : Byte { tsNone, tsAuto, tsManual };

// A slider over a range of integers. The position can change from two sides, SetPosition in code
// and NativeMoved from the widget, and both lead to OnChange.
class TTrackBar : public TNativeControl {
  KESTRANE_CLASS(TTrackBar, TNativeControl)
public:
  explicit TTrackBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  // Kept within Min..Max; a change, by code or by the user, fires OnChange.
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer Value);
  Integer LineSize() const { return FLineSize; }
  void SetLineSize(Integer Value);
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  TNotifyEvent OnChange;

  void NativeMoved(Integer Value);

protected:
  QWidget* CreateNativeWidget() override;
  void Push();
  Integer FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
};

// ==== Status bars ======================================================================================
class TStatusBar;

// One section of a status bar. Like a list column it knows only its collection, which passes
// changes on to the bar.
class TStatusPanel : public TCollectionItem {
  KESTRANE_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  Integer Width() const { return FWidth; }
  // The last panel takes what is left, so its own width does not decide its size. With three
  // panels of 50 on a bar 300 wide, the last gets about 200.
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

private:
  String FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
};

// A change to the panels repaints the bar.
class TStatusPanels : public TOwnedCollection {
  KESTRANE_CLASS(TStatusPanels, TOwnedCollection)
public:
  explicit TStatusPanels(TStatusBar* Bar);
  // Qualified and cast for the same reasons as TListColumns::Items: it avoids calling itself and
  // relies on the collection holding only TStatusPanel objects.
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(TOwnedCollection::Items(Index)); }
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TOwnedCollection::Add()); }

protected:
  void Update(TCollectionItem* Item) override;

private:
  TStatusBar* FBar;
};

// Draws either its panels or one simple text, as FSimplePanel decides. The two are stored
// separately, so one can be filled while the other is on show.
class TStatusBar : public TCustomControl {
  KESTRANE_CLASS(TStatusBar, TCustomControl)
public:
  explicit TStatusBar(TComponent* AOwner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return FPanels.get(); }
  // One text across the whole bar instead of the panels.
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  // The rectangle of panel Index (the last panel takes what is left).
  TRect PanelRect(Integer Index) const;

protected:
  void Paint() override;
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
};
