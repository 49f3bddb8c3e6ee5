// Common controls: list views and progress and track bars over Qt widgets;
// page controls with a Qt tab bar; up-down buttons and status bars painted
// by the class library.
#include "classlib/ComCtrls.h"

#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QSlider>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/internal/NativeQt.h"

using namespace nativeqt;

// ==== List items ====================================================================================
TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(std::make_unique<TStringList>()) {
  // Sub-items are edited directly in their string list, so its change event is what brings the row
  // up to date, as a text change of the whole item.
  FSubItems->OnChange = [this](TObject*) {
    if (TCustomListView* v = ListView()) v->ItemChanged(this, ctText);
  };
}
TListItem::~TListItem() = default;
TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }
void TListItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  if (TCustomListView* v = ListView()) v->ItemChanged(this, ctText);
}
void TListItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (TCustomListView* v = ListView()) v->ItemChanged(this, ctImage);
}
void TListItem::SetSelected(bool Value) {
  if (FSelected == Value) return;
  // With a view, FSelected is left for SelectionChanging to write, since that also deselects other
  // items in single-select mode, updates the widget and fires the events. An item without a view
  // just keeps the flag.
  if (TCustomListView* v = ListView()) v->SelectionChanging(this, Value);
  else FSelected = Value;
}
bool TListItem::Focused() const { return ListView() && ListView()->ItemFocused() == this; }
void TListItem::SetFocused(bool Value) {
  // Clearing the focus of an item that does not have it passes the present focus back unchanged,
  // so another item does not lose it.
  if (TCustomListView* v = ListView()) v->SetItemFocused(Value ? this : (Focused() ? nullptr : v->ItemFocused()));
}
Integer TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }
bool TListItem::EditCaption() { return ListView() && ListView()->StartEdit(this); }
void TListItem::Delete() {
  if (FOwner) FOwner->Delete(Index());
}
void TListItem::MakeVisible(bool) {
  TCustomListView* v = ListView();
  if (!v) return;
  Integer i = Index();
  // The widget can have fewer rows than the item list while an update is open, so the row is
  // checked against the widget's own count.
  if (auto* t = qobject_cast<QTreeWidget*>(v->NativeWidget()); t && i < t->topLevelItemCount())
    t->scrollToItem(t->topLevelItem(i));
  if (auto* l = qobject_cast<QListWidget*>(v->NativeWidget()); l && i < l->count()) l->scrollToItem(l->item(i));
}

// Frees the items directly instead of through Delete, so the view gets no ItemRemoved calls and
// fires no events for them.
TListItems::~TListItems() {
  for (TListItem* i : FItems) delete i;
}
TListItem* TListItems::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[Index];
}
TListItem* TListItems::Add() { return Insert(Count()); }
TListItem* TListItems::Insert(Integer Index) {
  if (Index < 0 || Index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  auto* item = new TListItem(this);
  FItems.insert(FItems.begin() + Index, item);
  // The item is already in the list, so the rebuild started here includes it. In a sorted view
  // that rebuild may move it, and its Index can then differ from the one asked for.
  FOwner->ItemAdded(item);
  return item;
}
void TListItems::Delete(Integer Index) {
  TListItem* item = Item(Index);
  // The view is told while the item is still in the list, because it finds the widget row by
  // IndexOf. Erasing first would leave that row behind.
  FOwner->ItemRemoved(item);
  FItems.erase(FItems.begin() + Index);
  delete item;
}
void TListItems::Clear() {
  if (FItems.empty()) return;
  // The open update keeps OnChange from firing for selected items as they go, and the closing
  // EndUpdate brings the view up to date once. Items go from the back, so the remaining ones need
  // not shift.
  BeginUpdate();
  while (!FItems.empty()) Delete(Count() - 1);
  EndUpdate();
}
Integer TListItems::IndexOf(const TListItem* Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}
void TListItems::BeginUpdate() { ++FUpdateCount; }
void TListItems::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go below zero. With nested updates, the
  // outermost EndUpdate refreshes the view.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) FOwner->ItemsChanged();
}

// ==== Columns and icon options =====================================================================
void TListColumn::SetCaption(const String& Value) {
  FCaption = Value;
  Changed(false);
}
void TListColumn::SetWidth(Integer Value) {
  // The minimum wins over the requested width: with a minimum of 50, asking for 30 gives 50.
  FWidth = std::max(Value, FMinWidth);
  Changed(false);
}
void TListColumn::SetMinWidth(Integer Value) {
  FMinWidth = std::max<Integer>(Value, 0);
  // Raising the minimum above the present width widens the column; lowering it leaves the width
  // alone.
  if (FWidth < FMinWidth) SetWidth(FMinWidth);
}
void TListColumn::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed(false);
}
TListColumns::TListColumns(TCustomListView* View) : TOwnedCollection(View, ItemClassOf<TListColumn>()), FView(View) {}
// Which column changed makes no difference: headers, widths and cell alignment are all redone by
// the view's rebuild.
void TListColumns::Update(TCollectionItem*) { FView->ItemsChanged(); }
void TIconOptions::SetArrangement(TIconArrangement Value) {
  FArrangement = Value;
  FView->ItemsChanged();
}
void TIconOptions::SetAutoArrange(bool Value) { FAutoArrange = Value; }
void TIconOptions::SetWrapText(bool Value) {
  FWrapText = Value;
  if (auto* l = qobject_cast<QListWidget*>(FView->NativeWidget())) l->setWordWrap(Value);
}

// ==== The list view's widgets =======================================================================
namespace {
// Item views whose editing asks the control first.
template <class Base>
class KEditView : public Base {
public:
  // Asked with the row number before an editor opens; returning false stops the edit. When it is
  // not set, editing is not held back.
  std::function<bool(int row)> CanEdit;
  // Set while code that has already asked for permission starts an edit, so CanEdit is not asked a
  // second time.
  bool Approved = false;
  bool Editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
  bool edit(const QModelIndex& index, QAbstractItemView::EditTrigger trigger, QEvent* event) override {
    // Qt's editItem comes in with AllEditTriggers, so an edit started by code counts as wanted
    // even if the view's own triggers do not include it.
    bool wanted = trigger == QAbstractItemView::AllEditTriggers || (this->editTriggers() & trigger);
    // Unwanted triggers and columns other than the first still go to the base class, so the
    // delegate sees the event, but NoEditTriggers keeps an editor from opening.
    if (!wanted || index.column() != 0) return Base::edit(index, QAbstractItemView::NoEditTriggers, event);
    if (!Approved && CanEdit && !CanEdit(index.row())) return false;
    return Base::edit(index, trigger, event);
  }
};
using KTree = KEditView<QTreeWidget>;
using KList = KEditView<QListWidget>;
}  // namespace

TCustomListView::TCustomListView(TComponent* AOwner)
    : TNativeControl(AOwner),
      FItems(std::make_unique<TListItems>(this)),
      FColumns(std::make_unique<TListColumns>(this)),
      FIconOptions(std::make_unique<TIconOptions>(this)) {
  FWidth = 250;
  FHeight = 150;
  FColor = clWindow;
  FParentColor = false;
}
TCustomListView::~TCustomListView() {
  *FAlive = false;
  FItems.reset();
}

// Report style needs columns and a header, so it uses a tree without branches; the other styles
// share a list widget. The signal handlers turn widget rows into items by index, which relies on
// Rebuild keeping both in the same order.
QWidget* TCustomListView::CreateNativeWidget() {
  auto alive = FAlive;
  QAbstractItemView* view;
  if (FViewStyle == vsReport) {
    auto* t = new KTree;
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(FRowSelect);
    t->header()->setSectionsClickable(FColumnClick);
    t->header()->setStretchLastSection(false);
    t->CanEdit = [this, alive](int row) {
      return *alive && row >= 0 && row < FItems->Count() && NativeEditing(FItems->Item(row));
    };
    QObject::connect(t, &QTreeWidget::itemChanged, t, [this, alive, t](QTreeWidgetItem* it, int col) {
      // Signals are dropped after the view is destroyed, when they come from a widget that has
      // been replaced, or while the view itself is writing to the widget. Column 0 holds the
      // caption, the one text a user can edit.
      if (!*alive || FWidget != t || FSyncing || col != 0) return;
      int row = t->indexOfTopLevelItem(it);
      if (row >= 0 && row < FItems->Count()) NativeEdited(FItems->Item(row), S(it->text(0)));
    });
    QObject::connect(t->header(), &QHeaderView::sectionClicked, t, [this, alive, t](int col) {
      if (*alive && FWidget == t) NativeColumnClicked(col);
    });
    QObject::connect(t, &QTreeWidget::currentItemChanged, t, [this, alive, t](QTreeWidgetItem* cur, QTreeWidgetItem*) {
      if (!*alive || FWidget != t || FSyncing) return;
      int row = cur ? t->indexOfTopLevelItem(cur) : -1;
      NativeCurrentChanged(row >= 0 && row < FItems->Count() ? FItems->Item(row) : nullptr);
    });
    QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [this, alive, t] {
      if (*alive && FWidget == t && !FSyncing) NativeSelectionChanged();
    });
    view = t;
  } else {
    auto* l = new KList;
    l->setViewMode(FViewStyle == vsIcon ? QListView::IconMode : QListView::ListMode);
    // List style fills a column downwards and then wraps to the next; the icon styles fill a row
    // across first.
    l->setFlow(FViewStyle == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    l->setWrapping(true);
    l->setResizeMode(QListView::Adjust);
    l->setMovement(QListView::Static);
    l->setWordWrap(FViewStyle == vsIcon && FIconOptions->WrapText());
    TCustomImageList* images = FViewStyle == vsIcon ? FLargeImages : FSmallImages;
    // The icon size is set when the widget is made, which is why a change of the image list in use
    // recreates the widget.
    if (images) l->setIconSize(QSize(images->Width(), images->Height()));
    l->CanEdit = [this, alive](int row) {
      return *alive && row >= 0 && row < FItems->Count() && NativeEditing(FItems->Item(row));
    };
    QObject::connect(l, &QListWidget::itemChanged, l, [this, alive, l](QListWidgetItem* it) {
      if (!*alive || FWidget != l || FSyncing) return;
      int row = l->row(it);
      if (row >= 0 && row < FItems->Count()) NativeEdited(FItems->Item(row), S(it->text()));
    });
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this, alive, l](int row) {
      if (!*alive || FWidget != l || FSyncing) return;
      NativeCurrentChanged(row >= 0 && row < FItems->Count() ? FItems->Item(row) : nullptr);
    });
    QObject::connect(l, &QListWidget::itemSelectionChanged, l, [this, alive, l] {
      if (*alive && FWidget == l && !FSyncing) NativeSelectionChanged();
    });
    view = l;
  }
  view->setSelectionMode(FMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  // SelectedClicked opens the editor on a click on an item that is already selected, so the first
  // click just selects.
  view->setEditTriggers(FReadOnly ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
  QPalette pal = view->palette();
  pal.setColor(QPalette::Base, QtColor(FColor));
  view->setPalette(pal);
  return view;
}
// A new widget starts empty; the items, columns and selection kept by the view are copied into it
// here.
void TCustomListView::NativeCreated() { Rebuild(); }

// Throws away the widget's rows and builds them again from FItems and FColumns, which hold the
// real data. FSyncing covers the work, so the signals raised by clearing and filling are not taken
// for user actions.
void TCustomListView::Rebuild() {
  // With an update open nothing is built; the last EndUpdate comes back here.
  if (!FWidget || FItems->FUpdateCount > 0) return;
  bool saved = FSyncing;
  FSyncing = true;
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) {
    t->clear();
    // At least one column is kept, so captions can still be seen when no columns are defined; the
    // header is hidden in that case.
    Integer cols = std::max<Integer>(FColumns->Count(), 1);
    t->setColumnCount(cols);
    QStringList labels;
    for (Integer c = 0; c < FColumns->Count(); ++c) labels << Q(FColumns->Items(c)->Caption());
    if (labels.isEmpty()) labels << QString();
    t->setHeaderLabels(labels);
    t->setHeaderHidden(FColumns->Count() == 0);
    for (Integer c = 0; c < FColumns->Count(); ++c) t->setColumnWidth(c, FColumns->Items(c)->Width());
    QList<QTreeWidgetItem*> rows;
    for (Integer i = 0; i < FItems->Count(); ++i) {
      TListItem* item = FItems->Item(i);
      auto* row = new QTreeWidgetItem;
      row->setText(0, Q(item->Caption()));
      // Sub-item s belongs in column s + 1, after the caption. With three columns, sub-items 0 and
      // 1 are shown; a third stays in the item but has no cell.
      for (Integer s = 0; s < item->SubItems()->Count() && s + 1 < cols; ++s) row->setText(s + 1, Q(item->SubItems()->Strings(s)));
      for (Integer c = 0; c < FColumns->Count(); ++c) {
        TAlignment a = FColumns->Items(c)->Alignment();
        row->setTextAlignment(c, (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) |
                                     Qt::AlignVCenter);
      }
      QIcon icon = IconOf(FSmallImages, item->ImageIndex());
      if (!icon.isNull()) row->setIcon(0, icon);
      Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      // The row flag and the view's edit triggers both have to allow editing, so SetReadOnly
      // changes the triggers and then rebuilds the rows.
      if (!FReadOnly) f |= Qt::ItemIsEditable;
      row->setFlags(f);
      rows << row;
    }
    t->addTopLevelItems(rows);
  } else if (auto* l = qobject_cast<QListWidget*>(FWidget)) {
    l->clear();
    TCustomImageList* images = FViewStyle == vsIcon ? FLargeImages : FSmallImages;
    for (Integer i = 0; i < FItems->Count(); ++i) {
      TListItem* item = FItems->Item(i);
      auto* it = new QListWidgetItem(Q(item->Caption()), l);
      QIcon icon = IconOf(images, item->ImageIndex());
      if (!icon.isNull()) it->setIcon(icon);
      Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      if (!FReadOnly) f |= Qt::ItemIsEditable;
      it->setFlags(f);
    }
  }
  FSyncing = saved;
  // Clearing the widget also dropped its selection and current row; both are restored from the
  // items.
  PushSelection();
}

// Copies focus and selection from the items to the widget. The bounds checks allow for a widget
// that holds fewer rows than the list during an update.
void TCustomListView::PushSelection() {
  if (!FWidget) return;
  bool saved = FSyncing;
  FSyncing = true;
  Integer focus = FFocused ? FItems->IndexOf(FFocused) : -1;
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) {
    // NoUpdate moves the current row without selecting it, so the selection depends on the items'
    // own flags alone.
    if (focus >= 0 && focus < t->topLevelItemCount())
      t->setCurrentItem(t->topLevelItem(focus), 0, QItemSelectionModel::NoUpdate);
    for (Integer i = 0; i < FItems->Count() && i < t->topLevelItemCount(); ++i)
      t->topLevelItem(i)->setSelected(FItems->Item(i)->Selected());
  } else if (auto* l = qobject_cast<QListWidget*>(FWidget)) {
    if (focus >= 0 && focus < l->count()) l->setCurrentRow(focus, QItemSelectionModel::NoUpdate);
    for (Integer i = 0; i < FItems->Count() && i < l->count(); ++i) l->item(i)->setSelected(FItems->Item(i)->Selected());
  }
  FSyncing = saved;
}

void TCustomListView::ItemsChanged() {
  // Sorting ends in a rebuild, so the sorted case returns without doing a second one.
  if (FItems && FItems->FUpdateCount == 0 && FSortType != stNone && !FSyncing) {
    AlphaSort();
    return;
  }
  Rebuild();
}
void TCustomListView::ItemAdded(TListItem*) {
  // Additions inside an update are left for the final EndUpdate, which sorts and builds once for
  // the whole batch.
  if (FItems->FUpdateCount > 0) return;
  ItemsChanged();
}
void TCustomListView::ItemRemoved(TListItem* Item) {
  // The item is about to be freed, so the focus pointer must not keep its address.
  if (FFocused == Item) FFocused = nullptr;
  if (Item->FSelected) {
    // Cleared before the event, so a handler that looks at Selected or SelCount no longer counts
    // the item that is leaving.
    Item->FSelected = false;
    if (FItems->FUpdateCount == 0) {
      Fire(OnChange, this, Item, ctState);
    }
  }
  if (!FWidget) return;
  Integer i = FItems->IndexOf(Item);
  bool saved = FSyncing;
  // Qt may choose another current row when one is taken out; the flag keeps that from being
  // reported as a user's choice.
  FSyncing = true;
  // Taking a row out of the widget passes its ownership to the caller, so it is deleted here.
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget); t && i < t->topLevelItemCount()) delete t->takeTopLevelItem(i);
  if (auto* l = qobject_cast<QListWidget*>(FWidget); l && i < l->count()) delete l->takeItem(i);
  FSyncing = saved;
}
void TCustomListView::ItemChanged(TListItem* Item, TItemChange Change) {
  // Changes made during an update fire no OnChange; the widget catches up in the rebuild at the
  // end.
  if (FItems->FUpdateCount > 0) return;
  Integer i = FItems->IndexOf(Item);
  if (i < 0) return;
  // A new caption may belong elsewhere in the order, so the view is sorted again. With stData the
  // order does not follow the text, and the row is updated in place.
  if (Change == ctText && FSortType != stNone && FSortType != stData) {
    AlphaSort();
  } else if (FWidget) {
    bool saved = FSyncing;
    // Writing text or an icon raises itemChanged, which would otherwise come back as a finished
    // user edit.
    FSyncing = true;
    if (auto* t = qobject_cast<QTreeWidget*>(FWidget); t && i < t->topLevelItemCount()) {
      QTreeWidgetItem* row = t->topLevelItem(i);
      row->setText(0, Q(Item->Caption()));
      for (Integer s = 0; s < Item->SubItems()->Count() && s + 1 < t->columnCount(); ++s)
        row->setText(s + 1, Q(Item->SubItems()->Strings(s)));
      row->setIcon(0, IconOf(FSmallImages, Item->ImageIndex()));
    }
    if (auto* l = qobject_cast<QListWidget*>(FWidget); l && i < l->count()) {
      l->item(i)->setText(Q(Item->Caption()));
      l->item(i)->setIcon(IconOf(FViewStyle == vsIcon ? FLargeImages : FSmallImages, Item->ImageIndex()));
    }
    FSyncing = saved;
  }
  Fire(OnChange, this, Item, Change);
}

// Carries out a selection change made by code. In single-select mode the old item is cleared and
// reported before the new one is set, so handlers do not see two items selected. A handler may
// destroy the view, hence the test of the alive flag before members are used again.
void TCustomListView::SelectionChanging(TListItem* Item, bool Selected) {
  auto alive = FAlive;
  if (Selected && !FMultiSelect) {
    for (Integer i = 0; i < FItems->Count(); ++i) {
      TListItem* o = FItems->Item(i);
      if (o != Item && o->FSelected) {
        o->FSelected = false;
        PushSelection();
        Fire(OnChange, this, o, ctState);
        if (!*alive) return;
        Fire(OnSelectItem, this, o, false);
        if (!*alive) return;
      }
    }
  }
  Item->FSelected = Selected;
  // The first selected item also takes the focus if there is none; an existing focus stays where
  // it is.
  if (Selected && !FFocused) FFocused = Item;
  PushSelection();
  Fire(OnChange, this, Item, ctState);
  if (!*alive) return;
  Fire(OnSelectItem, this, Item, Selected);
}

void TCustomListView::NativeSelectionChanged() {
  // The widget's state is copied before handlers run, so what they do to the widget does not alter
  // the comparison halfway.
  std::vector<bool> now(FItems->Count(), false);
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget))
    for (Integer i = 0; i < FItems->Count() && i < t->topLevelItemCount(); ++i) now[i] = t->topLevelItem(i)->isSelected();
  if (auto* l = qobject_cast<QListWidget*>(FWidget))
    for (Integer i = 0; i < FItems->Count() && i < l->count(); ++i) now[i] = l->item(i)->isSelected();
  auto alive = FAlive;
  // What lost the selection is told first, then what gained it.
  for (int pass = 0; pass < 2; ++pass) {
    // When the user goes from row 0 to row 2, pass 0 reports row 0 as deselected and pass 1
    // reports row 2 as selected. Rows whose flag already matches are skipped. The item count is
    // read again on each round, because a handler may delete items.
    for (Integer i = 0; i < static_cast<Integer>(now.size()) && i < FItems->Count(); ++i) {
      TListItem* item = FItems->Item(i);
      bool want = pass == 1;
      if (now[i] != want || item->FSelected == want) continue;
      item->FSelected = want;
      Fire(OnChange, this, item, ctState);
      if (!*alive) return;
      Fire(OnSelectItem, this, item, want);
      if (!*alive) return;
    }
  }
}
void TCustomListView::NativeCurrentChanged(TListItem* Item) { FFocused = Item; }
bool TCustomListView::NativeEditing(TListItem* Item) {
  if (FReadOnly) return false;
  // Editing is allowed unless a handler says otherwise, so a view without OnEditing can be edited.
  bool allow = true;
  Fire(OnEditing, this, Item, allow);
  return allow;
}
bool TCustomListView::StartEdit(TListItem* Item) {
  Integer i = FItems->IndexOf(Item);
  if (i < 0 || FReadOnly || !FWidget) return false;
  // OnEditing is asked here, so a refusal can be returned to the caller. Approved then lets the
  // editor open without firing the event again.
  if (!NativeEditing(Item)) return false;
  if (auto* t = dynamic_cast<KTree*>(FWidget)) {
    t->Approved = true;
    t->editItem(t->topLevelItem(i), 0);
    t->Approved = false;
  } else if (auto* l = dynamic_cast<KList*>(FWidget)) {
    l->Approved = true;
    l->editItem(l->item(i));
    l->Approved = false;
  }
  return true;
}
bool TCustomListView::IsEditing() const {
  // KTree and KList have no Qt meta-object of their own, so they are told apart by dynamic_cast
  // rather than qobject_cast.
  if (auto* t = dynamic_cast<KTree*>(FWidget)) return t->Editing();
  if (auto* l = dynamic_cast<KList*>(FWidget)) return l->Editing();
  return false;
}
void TCustomListView::NativeEdited(TListItem* Item, const String& Text) {
  String s = Text;
  auto alive = FAlive;
  // The handler gets a copy of the text that it may change; what it leaves there becomes the
  // caption.
  Fire(OnEdited, this, Item, s);
  // The handler may have destroyed the view or deleted the item, so both are checked before the
  // item is written to.
  if (!*alive || FItems->IndexOf(Item) < 0) return;
  // Written to the field directly, so an edit by the user reports OnEdited but no OnChange, and
  // does not sort the list again.
  Item->FCaption = s;
  // The widget already shows what the user typed and needs rewriting just when the handler changed
  // it.
  if (s != Text) {
    Integer i = FItems->IndexOf(Item);
    bool saved = FSyncing;
    FSyncing = true;
    if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) t->topLevelItem(i)->setText(0, Q(s));
    if (auto* l = qobject_cast<QListWidget*>(FWidget)) l->item(i)->setText(Q(s));
    FSyncing = saved;
  }
}
void TCustomListView::NativeColumnClicked(Integer Column) {
  // The tree can show a single blank column when none are defined, so the clicked number is
  // checked against the real columns.
  if (FColumnClick && Column >= 0 && Column < FColumns->Count()) Fire(OnColumnClick, this, FColumns->Items(Column));
}

TListItem* TCustomListView::Selected() const {
  // With several items selected, the first one in list order is returned.
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (FItems->Item(i)->Selected()) return FItems->Item(i);
  return nullptr;
}
void TCustomListView::SetSelected(TListItem* Value) {
  if (!Value) {
    ClearSelection();
    return;
  }
  // In multi-select mode SelectionChanging leaves other items alone, so they are cleared here
  // first. Single-select mode needs no such loop, as SelectionChanging does it.
  if (FMultiSelect) {
    for (Integer i = 0; i < FItems->Count(); ++i)
      if (FItems->Item(i) != Value) FItems->Item(i)->SetSelected(false);
  }
  Value->SetSelected(true);
}
void TCustomListView::SetItemFocused(TListItem* Value) {
  FFocused = Value;
  PushSelection();
}
Integer TCustomListView::SelCount() const {
  Integer n = 0;
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (FItems->Item(i)->Selected()) ++n;
  return n;
}
void TCustomListView::ClearSelection() {
  for (Integer i = 0; i < FItems->Count(); ++i) FItems->Item(i)->SetSelected(false);
}
TListItem* TCustomListView::GetItemAt(Integer X, Integer Y) const {
  int row = -1;
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) {
    QTreeWidgetItem* it = t->itemAt(X, Y);
    row = it ? t->indexOfTopLevelItem(it) : -1;
  } else if (auto* l = qobject_cast<QListWidget*>(FWidget)) {
    QListWidgetItem* it = l->itemAt(X, Y);
    row = it ? l->row(it) : -1;
  }
  return row >= 0 && row < FItems->Count() ? FItems->Item(row) : nullptr;
}
void TCustomListView::Sort(const std::function<Integer(TListItem*, TListItem*)>& Compare) {
  // Items that compare equal keep their present order. Selection and focus belong to the items and
  // not to row numbers, so they follow their items when the rows are rebuilt.
  std::stable_sort(FItems->FItems.begin(), FItems->FItems.end(),
                   [&](TListItem* a, TListItem* b) { return Compare(a, b) < 0; });
  Rebuild();
}
bool TCustomListView::AlphaSort() {
  if (OnCompare) {
    // Sorting uses a copy of the event, so a handler that replaces OnCompare cannot change the
    // ordering rule partway. The result starts at 0, so a handler that leaves it alone makes the
    // two items equal.
    TLVCompareEvent cmp = OnCompare;
    Sort([&](TListItem* a, TListItem* b) {
      Integer r = 0;
      cmp(this, a, b, 0, r);
      return r;
    });
  } else {
    Sort([](TListItem* a, TListItem* b) { return CompareText(a->Caption(), b->Caption()); });
  }
  return true;
}
bool TCustomListView::CustomSort(TLVCompare SortProc, Integer Data) {
  if (!SortProc) return AlphaSort();
  Sort([&](TListItem* a, TListItem* b) { return SortProc(a, b, Data); });
  return true;
}
void TCustomListView::Arrange() {
  if (auto* l = qobject_cast<QListWidget*>(FWidget)) l->doItemsLayout();
}
void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (FViewStyle == Value) return;
  FViewStyle = Value;
  // Report style and the others use different widget classes, so the window is made anew; the
  // items live in FItems and do not depend on it.
  RecreateWnd();
}
void TCustomListView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (auto* v = qobject_cast<QAbstractItemView*>(FWidget)) {
    v->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers : QAbstractItemView::SelectedClicked);
    Rebuild();
  }
}
void TCustomListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) t->setAllColumnsShowFocus(Value);
}
void TCustomListView::SetColumnClick(bool Value) {
  FColumnClick = Value;
  if (auto* t = qobject_cast<QTreeWidget*>(FWidget)) t->header()->setSectionsClickable(Value);
}
void TCustomListView::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  if (auto* v = qobject_cast<QAbstractItemView*>(FWidget))
    v->setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}
void TCustomListView::SetLargeImages(TCustomImageList* Value) {
  // The view asks to be told when the image list is freed, and withdraws that request from the old
  // list before it takes the new one.
  if (FLargeImages) FLargeImages->RemoveFreeNotification(this);
  FLargeImages = Value;
  if (Value) Value->FreeNotification(this);
  // Large images appear in icon style and small ones in the other styles, so replacing a list that
  // is not on show needs no new widget.
  if (FWidget && FViewStyle == vsIcon) RecreateWnd();
}
void TCustomListView::SetSmallImages(TCustomImageList* Value) {
  if (FSmallImages) FSmallImages->RemoveFreeNotification(this);
  FSmallImages = Value;
  if (Value) Value->FreeNotification(this);
  if (FWidget && FViewStyle != vsIcon) RecreateWnd();
}
void TCustomListView::SetSortType(TSortType Value) {
  FSortType = Value;
  // Sorts at once; going back to stNone leaves the items in the order they have now.
  if (Value != stNone) AlphaSort();
}
void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  TNativeControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FLargeImages) FLargeImages = nullptr;
  if (AComponent == FSmallImages) FSmallImages = nullptr;
}
// Claims arrow keys and characters for the list, so a dialog does not use them to move the focus.
void TCustomListView::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ==== Page controls ==================================================================================
TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csDoubleClicks, csParentBackground};
  FColor = clBtnFace;
  FParentColor = false;
  // A sheet starts hidden and is shown when the page control makes it active, so a newly added
  // sheet does not cover the current one.
  FVisible = false;
}
TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  // The old control lets go first, while the sheet is still in its list, and can choose another
  // active page. The parent is set before InsertPage, because that may show the sheet at once.
  if (FPageControl) FPageControl->RemovePage(this);
  FPageControl = nullptr;
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}
Integer TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& p = FPageControl->FPages;
  auto it = std::find(p.begin(), p.end(), this);
  return it == p.end() ? -1 : static_cast<Integer>(it - p.begin());
}
void TTabSheet::SetPageIndex(Integer Value) {
  if (!FPageControl) return;
  auto& p = FPageControl->FPages;
  p.erase(std::find(p.begin(), p.end(), this));
  // The limit is taken after the sheet is out of the list, so it is the last valid place: with
  // three pages two remain, and asking for 5 gives 2, the end.
  Value = std::clamp<Integer>(Value, 0, static_cast<Integer>(p.size()));
  p.insert(p.begin() + Value, this);
  FPageControl->UpdateTabs();
}
void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  // Changed before the search for another page. The search can come round to this sheet again, and
  // must find it hidden so that it returns null when no other tab is visible.
  FTabVisible = Value;
  if (FPageControl) {
    if (!Value && FPageControl->ActivePage() == this)
      FPageControl->SetActivePage(FPageControl->FindNextPage(this, true, true));
    FPageControl->UpdateTabs();
  }
}
// Counts visible tabs only, as the tab bar does. With pages A, B and C and B hidden, C has
// PageIndex 2 but TabIndex 1.
Integer TTabSheet::TabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  Integer n = 0;
  for (TTabSheet* s : FPageControl->FPages) {
    if (s == this) return n;
    if (s->FTabVisible) ++n;
  }
  return -1;
}
void TTabSheet::CMTextChanged(TMessage& Message) {
  if (FPageControl) FPageControl->UpdateTabs();
  TCustomControl::CMTextChanged(Message);
}
void TTabSheet::Paint() {
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(ClientRect());
}

TPageControl::TPageControl(TComponent* AOwner) : TNativeControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks, csClickEvents};
  FWidth = 289;
  FHeight = 193;
  FColor = clBtnFace;
}
TPageControl::~TPageControl() {
  *FAlive = false;
  // The sheets may outlive the control; without this, their destructors would call RemovePage on a
  // freed object.
  for (TTabSheet* s : FPages) s->FPageControl = nullptr;
}
TTabSheet* TPageControl::Pages(Integer Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FPages[Index];
}
QWidget* TPageControl::CreateNativeWidget() {
  auto* bar = new QTabBar;
  bar->setExpanding(false);
  bar->setDrawBase(true);
  auto alive = FAlive;
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this, alive, bar](int i) {
    // Adding and removing tabs moves the bar's current tab too; FUpdating separates those moves
    // from the user's clicks.
    if (*alive && FWidget == bar && !FUpdating) NativeTabClicked(i);
  });
  return bar;
}
void TPageControl::NativeCreated() {
  UpdateTabs();
  // Done after the tabs are added, since the bar's preferred height is taken from its contents.
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) bar->setGeometry(0, 0, FWidth, bar->sizeHint().height());
  Realign();
}
TRect TPageControl::DisplayRect() const {
  // Until the bar exists a height of 24 stands in for it: a control of 289 by 193 then gives its
  // sheets the area from 2, 26 to 287, 191.
  Integer barH = 24;
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) barH = bar->sizeHint().height();
  TRect r = Rect(2, barH + 2, FWidth - 2, FHeight - 2);
  KeepRectUpright(r);
  return r;
}
void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
  TRect r = DisplayRect();
  // Hidden sheets are resized as well, so they already fit when they become active.
  for (TTabSheet* s : FPages) s->SetBoundsRect(r);
  Rect = r;
  TNativeControl::AlignControls(AControl, Rect);
}
void TPageControl::WMSize(TMessage& Message) {
  TNativeControl::WMSize(Message);
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) bar->setGeometry(0, 0, FWidth, bar->sizeHint().height());
  Realign();
}
void TPageControl::InsertPage(TTabSheet* Page) {
  if (std::find(FPages.begin(), FPages.end(), Page) == FPages.end()) FPages.push_back(Page);
  Page->FPageControl = this;
  Page->SetBoundsRect(DisplayRect());
  UpdateTabs();
  // The first page with a visible tab becomes active by itself; pages added later stay hidden
  // until they are chosen.
  if (!FActivePage && Page->TabVisible()) SetActivePage(Page);
  else Page->SetVisible(Page == FActivePage);
}
void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(FPages.begin(), FPages.end(), Page);
  if (it == FPages.end()) return;
  // The successor is looked up before the page is erased, because the search starts from its
  // position in the list.
  TTabSheet* next = FActivePage == Page ? FindNextPage(Page, true, true) : FActivePage;
  FPages.erase(it);
  Page->FPageControl = nullptr;
  // The search wraps round and may return the page being removed when it is the sole candidate;
  // then no page is left to activate.
  if (next == Page) next = nullptr;
  if (FActivePage == Page) {
    // Cleared first, so SetActivePage does not treat the removed sheet as the old page and hide it
    // or fire its OnHide.
    FActivePage = nullptr;
    SetActivePage(next);
  }
  UpdateTabs();
}
// Rebuilds the tab bar from the pages in their order, leaving out those with hidden tabs. It runs
// under FUpdating, so the current tab moving about meanwhile does not switch pages.
void TPageControl::UpdateTabs() {
  auto* bar = qobject_cast<QTabBar*>(FWidget);
  if (!bar) return;
  bool saved = FUpdating;
  FUpdating = true;
  while (bar->count() > 0) bar->removeTab(0);
  for (TTabSheet* s : FPages)
    if (s->TabVisible()) bar->addTab(Q(s->Caption()));
  bar->setCurrentIndex(FActivePage ? FActivePage->TabIndex() : -1);
  FUpdating = saved;
}
void TPageControl::SetActivePage(TTabSheet* Value) {
  // A sheet of another page control is ignored; null is accepted and leaves no page active.
  if (Value && Value->FPageControl != this) return;
  if (FActivePage == Value) return;
  TTabSheet* old = FActivePage;
  FActivePage = Value;
  if (Value) {
    Value->SetBoundsRect(DisplayRect());
    // The new sheet is shown and raised before the old one is hidden, so OnShow comes before
    // OnHide. OnChanging and OnChange are not fired here; they belong to ChangeActivePage.
    Value->SetVisible(true);
    Value->BringToFront();
    Fire(Value->OnShow, Value);
  }
  if (old && old != Value && old->FPageControl == this) {
    old->SetVisible(false);
    Fire(old->OnHide, old);
  }
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) {
    bool saved = FUpdating;
    FUpdating = true;
    bar->setCurrentIndex(Value ? Value->TabIndex() : -1);
    FUpdating = saved;
  }
}
Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }
void TPageControl::SetActivePageIndex(Integer Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[Value] : nullptr);
}
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) const {
  if (FPages.empty()) return nullptr;
  auto n = static_cast<Integer>(FPages.size());
  auto it = std::find(FPages.begin(), FPages.end(), CurPage);
  // For a page not in the list, the start is chosen so that the first step lands on page 0 going
  // forward and on the last page going back.
  Integer start = it == FPages.end() ? (GoForward ? n - 1 : 0) : static_cast<Integer>(it - FPages.begin());
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    // Adding n keeps the backward step from going negative: from page 0 of three, (0 - 1 + 3) % 3
    // is 2. After n steps CurPage itself is tried last, so it can be the result.
    i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
    if (!CheckTabVisible || FPages[i]->TabVisible()) return FPages[i];
  }
  return nullptr;
}
bool TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (!Page || Page == FActivePage) return false;
  auto alive = FAlive;
  bool allow = true;
  Fire(OnChanging, this, allow);
  if (!*alive) return false;
  if (!allow) {
    // After a click the bar has already moved to the refused tab; rebuilding it puts the mark back
    // on the active page.
    UpdateTabs();
    return false;
  }
  SetActivePage(Page);
  Fire(OnChange, this);
  return true;
}
void TPageControl::SelectNextPage(bool GoForward) { ChangeActivePage(FindNextPage(FActivePage, GoForward, true)); }
void TPageControl::NativeTabClicked(Integer TabIndex) {
  for (TTabSheet* s : FPages)
    if (s->TabIndex() == TabIndex) {
      ChangeActivePage(s);
      return;
    }
}
void TPageControl::CMDialogKey(TMessage& Message) {
  // Ctrl+Tab is taken when the focus is on the control or inside it, and other keys go on to the
  // base class. GetKeyState is negative while a key is held, so Shift makes the move go backwards.
  if (Message.CharCode() == VK_TAB && GetKeyState(VK_CONTROL) < 0 && FActivePage &&
      (Focused() || ContainsControl(TWinControl::FindControl(GetFocus())))) {
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    Message.Result = 1;
    return;
  }
  TNativeControl::CMDialogKey(Message);
}

// ==== Up-down buttons ====================================================================================
TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FWidth = 17;
  FHeight = 25;
  FColor = clBtnFace;
}
TUpDown::~TUpDown() { *FAlive = false; }
namespace {
String WithThousands(Integer v, bool thousands) {
  String digits = IntToStr(v < 0 ? -v : v);
  if (thousands)
    for (Integer i = static_cast<Integer>(digits.size()) - 3; i > 0; i -= 3) digits.insert(digits.begin() + i, u',');
  return v < 0 ? u"-" + digits : digits;
}
}  // namespace
void TUpDown::SetAssociate(TWinControl* Value) {
  if (FAssociate == Value) return;
  if (FAssociate) FAssociate->RemoveFreeNotification(this);
  FAssociate = Value;
  if (Value) {
    Value->FreeNotification(this);
    PlaceBesideAssociate();
    UpdateAssociate();
  }
}
void TUpDown::PlaceBesideAssociate() {
  // Bounds are relative to the parent, so the two can be placed side by side only when they share
  // one.
  if (!FAssociate || FAssociate->Parent() != FParent) return;
  // The buttons take their width off the associate's side.
  Integer w = FWidth;
  TRect a = FAssociate->BoundsRect();
  if (FAlignButton == udRight) {
    // An associate at 10 that is 100 wide, with buttons 17 wide, shrinks to 83 and the buttons
    // start at 93. The pair still ends at 110.
    FAssociate->SetBounds(a.Left, a.Top, std::max<Integer>(a.Width() - w, 0), a.Height());
    SetBounds(FAssociate->Left() + FAssociate->Width(), a.Top, w, a.Height());
  } else {
    FAssociate->SetBounds(a.Left + w, a.Top, std::max<Integer>(a.Width() - w, 0), a.Height());
    SetBounds(a.Left, a.Top, w, a.Height());
  }
}
void TUpDown::UpdateAssociate() {
  if (FAssociate) FAssociate->SetText(WithThousands(FPosition, FThousands));
}
void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) FAssociate = nullptr;
}
void TUpDown::SetMin(SmallInt Value) {
  FMin = Value;
  Invalidate();
}
void TUpDown::SetMax(SmallInt Value) {
  FMax = Value;
  Invalidate();
}
// Reading the position also stores it. Commas are removed first, so "1,234" reads as 1234; text
// that is empty, not a number or out of range leaves the last position in force.
SmallInt TUpDown::Position() {
  // The associate's text is the position when the user typed a valid one.
  if (FAssociate) {
    String t = FAssociate->Text();
    t.erase(std::remove(t.begin(), t.end(), u','), t.end());
    Integer v = 0;
    bool ok = !Trim(t).empty();
    try {
      v = StrToInt(Trim(t));
    } catch (const EConvertError&) {
      ok = false;
    }
    if (ok && v >= std::min(FMin, FMax) && v <= std::max(FMin, FMax)) FPosition = static_cast<SmallInt>(v);
  }
  return FPosition;
}
void TUpDown::SetPosition(SmallInt Value) {
  // The range may be given high to low, so its ends are put in order before clamping.
  Value = std::clamp<SmallInt>(Value, std::min(FMin, FMax), std::max(FMin, FMax));
  FPosition = Value;
  UpdateAssociate();
}
void TUpDown::SetThousands(bool Value) {
  FThousands = Value;
  UpdateAssociate();
}
void TUpDown::SetOrientation(TUDOrientation Value) {
  FOrientation = Value;
  Invalidate();
}
void TUpDown::SetAlignButton(TUDAlignButton Value) {
  FAlignButton = Value;
  PlaceBesideAssociate();
}
void TUpDown::ClickButton(TUDBtnType Button) {
  auto alive = FAlive;
  bool allow = true;
  Fire(OnChanging, this, allow);
  if (!*alive || !allow) return;
  // Read through Position, so a number typed since the last click is the starting point.
  Integer pos = Position();
  Integer lo = std::min(FMin, FMax), hi = std::max(FMin, FMax);
  // A range given high to low counts the other way.
  Integer step = (FMin <= FMax ? 1 : -1) * (Button == btNext ? FIncrement : -FIncrement);
  // Worked out in Integer, so the step past a range end does not overflow SmallInt. With a range
  // of 0 to 10, an increment of 3 and a position of 9, btNext reaches 12, which becomes 0 with
  // wrapping and 10 without.
  Integer next = pos + step;
  if (next > hi) next = FWrap ? lo : hi;
  if (next < lo) next = FWrap ? hi : lo;
  FPosition = static_cast<SmallInt>(next);
  UpdateAssociate();
  Fire(OnClick, this, Button);
}
void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled) return;
  // The upper half, or the right half when horizontal, steps to the next value. At a height of 25
  // the split is at 12, so rows 0 to 11 count as next.
  bool next = FOrientation == udVertical ? Y < FHeight / 2 : X >= FWidth / 2;
  ClickButton(next ? btNext : btPrev);
}
void TUpDown::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(FColor);
  c->FillRect(ClientRect());
  RECT a, b;
  if (FOrientation == udVertical) {
    // Rectangle a is the next button and b the previous one; the halves must match those tested in
    // MouseDown.
    a = Rect(0, 0, FWidth, FHeight / 2);
    b = Rect(0, FHeight / 2, FWidth, FHeight);
  } else {
    a = Rect(FWidth / 2, 0, FWidth, FHeight);
    b = Rect(0, 0, FWidth / 2, FHeight);
  }
  UINT inactive = FEnabled ? 0u : UINT(DFCS_INACTIVE);
  DrawFrameControl(c->Handle(), &a, DFC_SCROLL, (FOrientation == udVertical ? DFCS_SCROLLUP : DFCS_SCROLLRIGHT) | inactive);
  DrawFrameControl(c->Handle(), &b, DFC_SCROLL, (FOrientation == udVertical ? DFCS_SCROLLDOWN : DFCS_SCROLLLEFT) | inactive);
}

// ==== Progress bars =========================================================================================
TProgressBar::TProgressBar(TComponent* AOwner) : TNativeControl(AOwner) {
  FWidth = 150;
  FHeight = 16;
  FTabStop = false;
}
QWidget* TProgressBar::CreateNativeWidget() {
  auto* p = new QProgressBar;
  p->setTextVisible(false);
  p->setRange(FMin, FMax);
  p->setValue(FPosition);
  p->setOrientation(FOrientation == pbVertical ? Qt::Vertical : Qt::Horizontal);
  return p;
}
void TProgressBar::Push() {
  if (auto* p = qobject_cast<QProgressBar*>(FWidget)) {
    p->setRange(FMin, std::max(FMin, FMax));
    p->setValue(FPosition);
  }
}
void TProgressBar::SetMin(Integer Value) {
  FMin = Value;
  // Moving the lower limit past the upper one takes the upper one along, and the position is drawn
  // into the new range. With 0 to 100 and a position of 40, a minimum of 50 moves the position to
  // 50.
  if (FMax < FMin) FMax = FMin;
  FPosition = std::clamp(FPosition, FMin, FMax);
  Push();
}
void TProgressBar::SetMax(Integer Value) {
  FMax = Value;
  if (FMin > FMax) FMin = FMax;
  FPosition = std::clamp(FPosition, FMin, FMax);
  Push();
}
void TProgressBar::SetPosition(Integer Value) {
  FPosition = std::clamp(Value, FMin, std::max(FMin, FMax));
  Push();
}
void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
  FOrientation = Value;
  if (auto* p = qobject_cast<QProgressBar*>(FWidget)) p->setOrientation(Value == pbVertical ? Qt::Vertical : Qt::Horizontal);
}

// ==== Track bars ===============================================================================================
TTrackBar::TTrackBar(TComponent* AOwner) : TNativeControl(AOwner) {
  FWidth = 150;
  FHeight = 45;
}
namespace {
// The slider takes the track bar's range, position, steps and tick marks.
void ShowTrackBar(QSlider* s, const TTrackBar* Bar) {
  // The range goes in first, because the slider limits its value to the range it has at that
  // moment.
  s->setRange(Bar->Min(), Bar->Max());
  s->setValue(Bar->Position());
  s->setSingleStep(Bar->LineSize());
  s->setPageStep(Bar->PageSize());
  s->setTickInterval(Bar->Frequency());
  // A style of tsNone hides the ticks whatever side TickMarks names.
  s->setTickPosition(Bar->TickStyle() == tsNone     ? QSlider::NoTicks
                     : Bar->TickMarks() == tmBoth    ? QSlider::TicksBothSides
                     : Bar->TickMarks() == tmTopLeft ? QSlider::TicksAbove
                                                     : QSlider::TicksBelow);
}
}  // namespace

QWidget* TTrackBar::CreateNativeWidget() {
  auto* s = new QSlider(FOrientation == trVertical ? Qt::Vertical : Qt::Horizontal);
  ShowTrackBar(s, this);
  auto alive = FAlive;
  QObject::connect(s, &QSlider::valueChanged, s, [this, alive, s](int v) {
    if (*alive && FWidget == s && !FUpdating) NativeMoved(v);
  });
  return s;
}
void TTrackBar::Push() {
  if (auto* s = qobject_cast<QSlider*>(FWidget)) {
    bool saved = FUpdating;
    // Setting the range or value can raise valueChanged; the flag keeps it from being handled as a
    // move by the user.
    FUpdating = true;
    ShowTrackBar(s, this);
    FUpdating = saved;
  }
}
void TTrackBar::NativeMoved(Integer Value) {
  if (Value == FPosition) return;
  // The slider already stands at this value, so it is stored without being pushed back.
  FPosition = Value;
  Fire(OnChange, this);
}
void TTrackBar::SetMin(Integer Value) {
  FMin = Value;
  if (FMax < FMin) FMax = FMin;
  // Brings the position into the new range and fires OnChange if it had to move. The Push that
  // follows is still needed, because SetPosition returns early when the position fits and the
  // slider would keep its old range.
  SetPosition(FPosition);
  Push();
}
void TTrackBar::SetMax(Integer Value) {
  FMax = Value;
  if (FMin > FMax) FMin = FMax;
  SetPosition(FPosition);
  Push();
}
void TTrackBar::SetPosition(Integer Value) {
  Value = std::clamp(Value, FMin, FMax);
  if (Value == FPosition) return;
  FPosition = Value;
  Push();
  // A change made by code fires OnChange as well, and just once, since the slider's own signal was
  // held back during Push.
  Fire(OnChange, this);
}
void TTrackBar::SetFrequency(Integer Value) {
  // An interval below 1 is raised to 1; the line and page sizes follow the same rule.
  FFrequency = std::max<Integer>(Value, 1);
  Push();
}
void TTrackBar::SetLineSize(Integer Value) {
  FLineSize = std::max<Integer>(Value, 1);
  Push();
}
void TTrackBar::SetPageSize(Integer Value) {
  FPageSize = std::max<Integer>(Value, 1);
  Push();
}
void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  // Without a window there is nothing to replace; the orientation is read when the slider is
  // created.
  if (HandleAllocated()) RecreateWnd();
}
void TTrackBar::SetTickMarks(TTickMark Value) {
  FTickMarks = Value;
  Push();
}
void TTrackBar::SetTickStyle(TTickStyle Value) {
  FTickStyle = Value;
  Push();
}

// ==== Status bars ==============================================================================================
void TStatusPanel::SetText(const String& Value) {
  FText = Value;
  Changed(false);
}
void TStatusPanel::SetWidth(Integer Value) {
  FWidth = Value;
  Changed(false);
}
void TStatusPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed(false);
}
TStatusPanels::TStatusPanels(TStatusBar* Bar) : TOwnedCollection(Bar, ItemClassOf<TStatusPanel>()), FBar(Bar) {}
// The bar paints its panels itself, so a repaint is enough to show a change to a panel.
void TStatusPanels::Update(TCollectionItem*) { FBar->Invalidate(); }

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  FColor = clBtnFace;
  FParentColor = false;
  FHeight = 19;
  FWidth = 200;
  FAlign = alBottom;
}
TStatusBar::~TStatusBar() { *FAlive = false; }
void TStatusBar::SetSimplePanel(bool Value) {
  FSimplePanel = Value;
  Invalidate();
}
void TStatusBar::SetSimpleText(const String& Value) {
  FSimpleText = Value;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool Value) {
  FSizeGrip = Value;
  Invalidate();
}
TRect TStatusBar::PanelRect(Integer Index) const {
  Integer x = 0;
  for (Integer i = 0; i < FPanels->Count(); ++i) {
    Integer w = FPanels->Items(i)->Width();
    bool last = i == FPanels->Count() - 1;
    // Panels are 2 pixels apart and the last one stretches to the bar's edge whatever its width.
    // On a bar 200 wide, widths 50, 60 and 40 give 0 to 50, 52 to 112 and 114 to 200.
    TRect r = Rect(x, 2, last ? FWidth : x + w, FHeight);
    if (i == Index) return r;
    x += w + 2;
  }
  // An index outside the panels gives an empty rectangle instead of an exception.
  return TRect{};
}
void TStatusBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(FColor);
  c->FillRect(ClientRect());
  c->SetFont(FFont);
  auto panel = [&](TRect r, const String& text, TAlignment a) {
    RECT e = r;
    DrawEdge(c->Handle(), &e, BDR_SUNKENOUTER, BF_RECT);
    if (text.empty()) return;
    // The clear brush keeps the text from painting a box of its own; the solid style is put back
    // after drawing for the next panel.
    c->Brush()->SetStyle(bsClear);
    c->RequireState(false, true, true);
    RECT t = Rect(r.Left + 3, r.Top + 1, r.Right - 3, r.Bottom - 1);
    // An ampersand is drawn as it stands and not as an underline mark, and text too long for the
    // panel ends in dots.
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (a == taCenter) flags |= DT_CENTER;
    else if (a == taRightJustify) flags |= DT_RIGHT;
    DrawText(c->Handle(), text.c_str(), -1, &t, flags);
    c->Brush()->SetStyle(bsSolid);
  };
  // Simple mode shows one panel across the whole width in place of the others. Without it, a bar
  // that has no panels shows just its background.
  if (FSimplePanel || FPanels->Count() == 0) {
    if (FSimplePanel) panel(Rect(0, 2, FWidth, FHeight), FSimpleText, taLeftJustify);
    return;
  }
  for (Integer i = 0; i < FPanels->Count(); ++i)
    panel(PanelRect(i), FPanels->Items(i)->Text(), FPanels->Items(i)->Alignment());
}

namespace {
const auto tabSheetProps = TPublished<TTabSheet>().Str(u"Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
// Pairs the name with a getter and a setter, so a write that goes through it runs SetSimpleText
// and repaints the bar.
const auto statusProps = TPublished<TStatusBar>().Str(u"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
}  // namespace
