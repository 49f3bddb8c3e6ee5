#pragma once
// The dock panel: a band along one side of a form holding toolbars in rows
// (columns on a vertical panel). The rows place, push, shrink and move the
// toolbars so that they never overlap; the panel sizes itself to its rows,
// paints the dock background the toolbars copy, binds a toolbar styler and
// keeps the layout between runs.
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarHosts.h"
#include "ui/toolbars/ToolBarPersistence.h"

class TAdvDockPanel;
class TRowCollection;
class TPopupMenu;

// One row: its toolbars in order along the row and its rectangle.
class TRowCollectionItem {
public:
  explicit TRowCollectionItem(TRowCollection* Collection);
  ~TRowCollectionItem();
  TRowCollection* Collection() const { return FCollection; }
  Integer Index() const;
  Integer ToolBarCount() const { return Integer(FToolBarList.size()); }
  TAdvCustomToolBar* ToolBar(Integer Index) const;
  Integer IndexOf(const TAdvCustomToolBar* T) const;
  // An empty row takes anything; a row starting with a full-size toolbar
  // nothing; a full-size toolbar only an empty row.
  bool IsAllowed(TAdvCustomToolBar* T) const;
  Integer AddToolBar(TAdvCustomToolBar* T);
  bool InsertToolBar(TAdvCustomToolBar* T, Integer X);
  void RemoveToolBar(TAdvCustomToolBar* T, bool DeleteIfEmpty);
  void ArrangeToolBars();
  bool NeedsArrange() const;
  // Corrections of a requested position and length along the row.
  void SetToolBarLeftAndWidth(TAdvCustomToolBar* T, Integer& ALeft, Integer& AWidth);
  void SetToolBarTopAndHeight(TAdvCustomToolBar* T, Integer& ATop, Integer& AHeight);
  Integer GetHeight() const;
  TRect GetRowRect() const { return FRowRect; }
  void SetRowRect(const TRect& R) { FRowRect = R; }

private:
  friend class TRowCollection;
  friend class TAdvDockPanel;
  bool Horz() const;
  Integer Off() const;
  Integer RowStart() const;
  Integer RowEnd() const;
  Integer Pos(Integer i) const;
  Integer Len(Integer i) const;
  // Gap between toolbar a and b; a = -1 is the row start, b = n the row end.
  Integer Gap(Integer a, Integer b) const;
  Integer Grow(Integer i) const;
  Integer Shrink(Integer i) const;
  void Place(Integer i, Integer NewPos, Integer NewLen);
  void MoveBy(Integer From, Integer To, Integer Delta);
  void ShrinkBackwards(Integer c, Integer& e);
  void SetFullSize(TAdvCustomToolBar* T);
  void AlongRow(TAdvCustomToolBar* T, Integer& APos, Integer& ALen, bool Horizontal);

  TRowCollection* FCollection;
  std::vector<TAdvCustomToolBar*> FToolBarList;
  TRect FRowRect{0, 0, 0, 0};
};

class TRowCollection {
public:
  explicit TRowCollection(TAdvDockPanel* AOwner);
  ~TRowCollection();
  TAdvDockPanel* Owner() const { return FOwner; }
  Integer Count() const { return Integer(FItems.size()); }
  TRowCollectionItem* GetItem(Integer Index) const;
  TRowCollectionItem* Add();
  TRowCollectionItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(const TRowCollectionItem* Row) const;
  Integer IsToolBarAlreadyAdded(const TAdvCustomToolBar* T) const;
  // Raises "Invalid Row Index" outside the rows.
  void MoveToolBarToRow(TAdvCustomToolBar* T, Integer ARowIndex);
  void SetToolBarTopAndHeight(TAdvCustomToolBar* T, Integer& ATop, Integer& AHeight);
  void SetToolBarLeftAndWidth(TAdvCustomToolBar* T, Integer& ALeft, Integer& AWidth);
  void DeleteRowIfEmpty(TRowCollectionItem* Row);
  void UpdateRowsLayout();
  void UpdatePanelSize();
  void ArrangeAndPack();
  void MoveToOwnRow(TAdvCustomToolBar* T);
  void ToolBarVisibilityChanged(TAdvCustomToolBar* T);
  bool Locked() const;
  Integer OffSetX() const { return FOffSetX; }
  Integer OffSetY() const { return FOffSetY; }
  std::function<void(TRowCollection*, Integer)> OnDeleteItem;

private:
  friend class TRowCollectionItem;
  void AcrossRows(TAdvCustomToolBar* T, Integer& APos, Integer& ALen, bool Horizontal);
  TAdvDockPanel* FOwner;
  std::vector<std::unique_ptr<TRowCollectionItem>> FItems;
  Integer FOffSetY = 1;
  Integer FOffSetX = 2;
  bool FUpdating = false;
};

class TAdvDockPanel : public TCustomControl, public IToolBarDockPanel, public IAdvStylerDockPanel {
  KESTRANE_CLASS(TAdvDockPanel, TCustomControl)
public:
  explicit TAdvDockPanel(TComponent* AOwner);
  ~TAdvDockPanel() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  Integer GetVersionNr() const { return ToolBarVersionNr; }
  String Version() const { return VersionNrToString(GetVersionNr()); }
  void SetVersion(const String&) {}

  TDockAlign GetAlign() const { return FDockAlign; }
  void SetAlign(TDockAlign Value);
  bool Horizontal() const { return IsHorizontalAlign(FDockAlign); }
  Integer MinimumSize() const { return FMinimumSize; }
  void SetMinimumSize(Integer Value);
  bool LockHeight() const { return FLockHeight; }
  void SetLockHeight(bool Value) { FLockHeight = Value; }
  bool UseRunTimeHeight() const { return FUseRunTimeHeight; }
  void SetUseRunTimeHeight(bool Value);
  TPersistence* Persistence() const { return FPersistence.get(); }
  void SetPersistence(const TPersistence* Value) { FPersistence->Assign(Value); }
  // An owner-drawn popup takes the styler's menu styler.
  void SetPopupMenu(TPopupMenu* Value);
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  Integer OffSetX() const { return FOffSetX; }
  Integer OffSetY() const { return FOffSetY; }
  // Locked: LockHeight on at run time after loading; rows are kept.
  bool Locked() const;

  // Styler binding.
  TCustomAdvToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override;
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const override { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const override { return FInternalToolBarStyler; }
  void StylerChanged(Integer Kind) override;

  // Toolbars and rows.
  TRowCollection* Rows() const { return FRows.get(); }
  Integer GetRowCount() const { return FRows->Count(); }
  Integer GetAdvToolBarCount() const { return FToolBars.Count(); }
  TAdvCustomToolBar* GetAdvToolBars(Integer Index) const;
  Integer HiddenToolBarCount() const { return FHiddenToolBars.Count(); }
  TAdvCustomToolBar* HiddenToolBar(Integer Index) const;
  // Packs every row's visible toolbars against the row start.
  void ArrangeToolBars() override;
  void ArrangeChangedRows() override;
  TBitmap* GetDockImage() const { return FMyImage.get(); }

  // What a toolbar asks of its dock panel.
  Integer AcceptToolBar(TAdvCustomToolBar* T);
  Integer FindAllowedRow(TAdvCustomToolBar* T) const;
  void ReleaseToolBar(TAdvCustomToolBar* T);
  // Bounds a docked toolbar asks for outside its row go through the rows.
  void CorrectToolBarBounds(TAdvCustomToolBar* T, Integer& ALeft, Integer& ATop, Integer& AWidth,
                            Integer& AHeight) override;
  // A locked panel takes a toolbar only into a row with room for it.
  bool HasRoomFor(const TAdvCustomToolBar* T) const override {
    return !Locked() || FindAllowedRow(const_cast<TAdvCustomToolBar*>(T)) >= 0;
  }
  void ToolBarVisibilityChanged(TAdvCustomToolBar* T) override;
  void ToolBarFullSizeChanged(TAdvCustomToolBar* T) override;
  bool AddToolBar(TAdvCustomToolBar* T) override { return AcceptToolBar(T) >= 0; }
  void RemoveToolBar(TAdvCustomToolBar* T) override { ReleaseToolBar(T); }

  // Layout persistence; nothing without Key and Section. Load never raises:
  // a store it cannot read leaves the layout as it was.
  void SaveToolBarsPosition();
  void LoadToolBarsPosition();

  void SetParent(TWinControl* AParent) override;

  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void Resize() override;
  void PersistenceChanged(TObject* Sender);

private:
  friend class TRowCollection;
  friend class TRowCollectionItem;
  TCustomAdvToolBarStyler* FInternalToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FCurrentToolBarStyler = nullptr;
  TDockAlign FDockAlign = daTop;
  std::unique_ptr<TRowCollection> FRows;
  Integer FOffSetY = 0;
  Integer FOffSetX = 1;
  TDbgList FToolBars;
  TDbgList FHiddenToolBars;
  std::unique_ptr<TBitmap> FMyImage;
  std::unique_ptr<TPersistence> FPersistence;
  Integer FMinimumSize = 3;
  bool FLockHeight = false;
  bool FPropertiesLoaded = false;
  bool FUseRunTimeHeight = false;
};
