#pragma once
// The ribbon: a control across the top of its form with a caption band, a
// row of page tabs (optionally in coloured tab groups) and the active page
// holding toolbars. Every colour it paints comes from its current styler.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/RibbonTabs.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/ToolBarHosts.h"

class TAdvToolBarPager;
class TAdvGlowButton;

// What a page asks of a toolbar standing on it. The docking toolbar
// implements it; the pager and its pages only ever talk to toolbars through
// it, so pages can be built and tested before the toolbar exists.
class IRibbonPageToolBar {
public:
  virtual bool CanAutoCompact() const = 0;
  virtual bool GetCompactState() const = 0;
  virtual Integer GetExpandedWidth() = 0;
  virtual Integer GetCompactWidth() const = 0;
  virtual void SetCompact(bool Value) = 0;
  virtual bool HasDroppedDownButton() const = 0;
  virtual void HideCompactWindow() = 0;
  virtual void ShowShortCutHints() = 0;
  virtual void HideShortCutHints() = 0;
  virtual void SetParentStyler(bool Value) = 0;
  virtual bool ParentStyler() const = 0;

protected:
  virtual ~IRibbonPageToolBar() = default;
};

// One page of the ribbon: its tab shows the caption.
class TAdvPage : public TCustomControl {
  KESTRANE_CLASS(TAdvPage, TCustomControl)
public:
  explicit TAdvPage(TComponent* AOwner);
  ~TAdvPage() override;
  void SetParent(TWinControl* AParent) override;

  TAdvToolBarPager* AdvToolBarPager() const { return FAdvToolBarPager; }
  void SetAdvToolBarPager(TAdvToolBarPager* Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool TabEnabled() const { return FTabEnabled; }
  void SetTabEnabled(bool Value);
  const String& ShortCutHint() const { return FShortCutHint; }
  void SetShortCutHint(const String& Value) { FShortCutHint = Value; }
  // Hides the compact popups of the page's toolbars.
  void HideCompactWindows();
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // Tab geometry, kept by the pager's tab fitting.
  Integer TabLeft() const { return FTabLeft; }
  void SetTabLeft(Integer Value) { FTabLeft = Value; }
  Integer TabClientWidth() const { return FTabClientWidth; }
  Integer TabRealClientWidth() const { return FTabRealClientWidth; }
  // Client width plus the margins in force (group margins and the group's
  // extra margin on both sides for a grouped tab).
  Integer GetTabWidth() const;
  bool InTabGroup() const;

private:
  friend class TAdvToolBarPager;
  TAdvToolBarPager* FAdvToolBarPager = nullptr;
  bool FTabVisible = true, FTabEnabled = true;
  String FShortCutHint;
  Integer FImageIndex = -1;
  Integer FTabLeft = 0, FTabClientWidth = 0, FTabRealClientWidth = 0;
};

// The settings of the pager's caption band.
class TAdvPageCaption : public TPersistent {
  KESTRANE_CLASS(TAdvPageCaption, TPersistent)
public:
  TAdvPageCaption() = default;
  void Assign(const TPersistent* Source) override;
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { Store(FCaption, Value); }
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value) { Store(FWideCaption, Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { Store(FVisible, Value); }
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { Store(FHeight, Value); }
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value) { Store(FIndent, Value); }
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value) { Store(FMinWidth, Value); }
  Integer RightIndent() const { return FRightIndent; }
  void SetRightIndent(Integer Value) { FRightIndent = Value; }
  TNotifyEvent OnChange;

private:
  template <class T>
  void Store(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange(this);
  }
  bool FVisible = true;
  Integer FHeight = 27;
  String FCaption, FWideCaption;
  Integer FIndent = 100, FRightIndent = 0, FMinWidth = 100;
};

enum TCaptionButton : Byte { cbClose, cbMinimize, cbMaximize };
using TCaptionButtons = TSet<TCaptionButton>;

class TAdvToolBarPager : public TCustomControl, public IAdvStylerPager, public IToolBarPager {
  KESTRANE_CLASS(TAdvToolBarPager, TCustomControl)
public:
  explicit TAdvToolBarPager(TComponent* AOwner);
  ~TAdvToolBarPager() override;
  void BeforeDestruction() override;
  void AfterConstruction() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Refuses dock panels, toolbars, pagers and pages ("Invalid Parent").
  void SetParent(TWinControl* AParent) override;

  // ---- Styling ----
  TCustomAdvToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override;
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const override { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const override { return FInternalToolBarStyler; }
  // What the toolbars on the pages ask of it. Tones, key tips and the
  // floating ribbon are not built yet.
  bool UsesColorTones() const override { return false; }
  void ShowTabShortCutHints() override {}
  bool IsFloatingRibbonShowing() const override { return false; }
  void HideFloatingRibbon() override {}
  void SetChangeByKeyPress(bool Value) override { FChangeByKeyPress = Value; }
  void StylerChanged(Integer Code) override;
  bool TabSettingsGlass() const override { return FTabSettings->Glass(); }
  void SetTabSettingsGlass(bool Value) override { FTabSettings->SetGlass(Value); }
  void SetWin7ScenicRibbon(bool Value) override;
  bool Win7ScenicRibbon() const { return GetScenicRibbonFlag(); }
  bool AeroEnabled() const override { return FIsAeroVista; }
  void SetShadedTabBackground(bool Value) override { FTabBackGroundShaded = Value; }
  void SetReloadHelpPicture(bool Value) override { FUpdateHelpButtonRes = Value; }
  void UpdateHelpButton() override {}
  void ClearOfficeTones() override { FOffice2013 = false; }
  void SetOfficeTones(const TOfficeTones& ATones, TGroupStyle AGroupStyle) override;
  bool IsAeroVista() const { return FIsAeroVista; }

  // ---- Geometry ----
  TAdvPageCaption* Caption() const { return FCaption.get(); }
  void SetCaption(const TAdvPageCaption* Value) { FCaption->Assign(Value); }
  TPagerHints* Hints() const { return FHints.get(); }
  void SetHints(const TPagerHints* Value) { FHints->Assign(Value); }
  // The caption band (empty (-1, -1, -1, -1) when hidden), the tab row and
  // the rectangle every page is placed at.
  TRect GetCaptionRect() const;
  TRect GetTabRowRect() const;
  TRect GetPageRect() const;
  // Places every page at the page rectangle.
  void AlignPages();
  // ---- Tabs: measuring, fitting, scrolling ----
  static constexpr Integer MinTabWidth = 24;
  Integer GetPageBorderInset() const;
  TRect GetTabsRect() const;
  TRect GetTabRect(Integer Index) const;
  Integer TabIndexAt(Integer X, Integer Y) const;
  // The measured width of a page's tab text and image; sets its client widths.
  Integer MeasureTab(Integer Index);
  void ResetTabLayout();
  void FitTabs();
  void ArrangeTabs();
  void ArrangeTabRange(Integer From, Integer To);
  void PlaceTabs() { ArrangeTabRange(0, AdvPageCount() - 1); }
  Integer TotalTabWidth() const;
  Integer CountFittingTabs(Integer Index, bool Forward, Integer& Last) const;
  Integer VisibleTabCount() const;
  Integer LastVisibleTabIndex() const;
  bool IsTabVisible(Integer Index) const;
  Integer TabGroupIndexOfPage(Integer PageIndex) const;
  void ResetTabScroller();
  void UpdateTabScroller();
  Integer ScrollTabs(Integer Delta);
  void ScrollToTab(Integer Index);
  Integer StartTabIndex() const { return FStartTabIndex; }
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value) { FAntiAlias = Value; }
  TCustomTabAppearance* CurrentTabAppearance() const;

  // ---- Caption buttons (close, maximise/restore, minimise) ----
  // Creates, styles, places and shows or frees them (the caption is drawn
  // by the ribbon, so the form has no others).
  void UpdateCaptionButtons(bool Redraw);
  TAdvGlowButton* CaptionCloseButton() const { return FCaptionCloseBtn; }
  TAdvGlowButton* CaptionMinButton() const { return FCaptionMinBtn; }
  TAdvGlowButton* CaptionMaxButton() const { return FCaptionMaxBtn; }
  void CaptionCloseClick(TObject* Sender);
  void CaptionMinClick(TObject* Sender);
  void CaptionMaxClick(TObject* Sender);
  TNotifyEvent OnCloseButtonClick;
  TNotifyEvent OnMinButtonClick;
  TNotifyEvent OnMaxButtonClick;

  // ---- Expanded and collapsed ribbon ----
  void Collaps();
  void Expand();
  std::function<void(TObject*, Integer)> OnTabClick;
  TNotifyEvent OnExpand;
  TNotifyEvent OnCollaps;

  // Hidden state: the form is too narrow, only the caption band stays.
  bool HideState() const { return FHideState; }
  void SetHideState(bool Value);

  // ---- Pages ----
  Integer AddAdvPage(TAdvPage* AdvPage);
  Integer AddAdvPage(const String& PageCaption);
  void RemoveAdvPage(TAdvPage* AdvPage);
  TAdvPage* AdvPages(Integer Index) const;
  Integer AdvPageCount() const { return static_cast<Integer>(FAdvPages.size()); }
  Integer IndexOfPage(const TAdvPage* AdvPage) const;
  TAdvPage* ActivePage() const;
  void SetActivePage(TAdvPage* Value);
  Integer ActivePageIndex() const { return FActivePageIndex; }
  void SetActivePageIndex(Integer Value);
  TAdvPage* FindNextPage(TAdvPage* CurPage, bool GoForward, bool CheckTabVisible) const;
  void SelectNextPage(bool GoForward);
  Integer FirstVisibleTabIndex() const;

  // ---- Owned settings ----
  TATBTabSettings* TabSettings() const { return FTabSettings.get(); }
  void SetTabSettings(const TATBTabSettings* Value) { FTabSettings->Assign(Value); }
  TTabGroups* TabGroups() const { return FTabGroups.get(); }
  void SetTabGroups(const TTabGroups* Value) { FTabGroups->Assign(Value); }
  TATBTabScroller* TabScroller() const { return FTabScroller.get(); }
  bool ShowNonSelectedTabs() const { return FShowNonSelectedTabs; }
  void SetShowNonSelectedTabs(bool Value);
  bool CanMove() const { return FCanMove; }
  void SetCanMove(bool Value) { FCanMove = Value; }
  TCaptionButtons CaptionButtons() const { return FCaptionButtons; }
  void SetCaptionButtons(TCaptionButtons Value) {
    FCaptionButtons = Value;
    UpdateCaptionButtons(true);
  }
  bool HidePagesOnDblClick() const { return FHidePagesOnDblClick; }
  void SetHidePagesOnDblClick(bool Value) { FHidePagesOnDblClick = Value; }
  bool MinimizeApp() const { return FMinimizeApp; }
  void SetMinimizeApp(bool Value) { FMinimizeApp = Value; }
  bool Expanded() const { return FExpanded; }
  Integer PageLeftMargin() const { return FPageLeftMargin; }
  void SetPageLeftMargin(Integer Value) { FPageLeftMargin = Value; }
  Integer PageRightMargin() const { return FPageRightMargin; }
  void SetPageRightMargin(Integer Value) { FPageRightMargin = Value; }
  bool MenuFrameShown() const { return FMenuFrameShown; }
  void SetMenuFrameShown(bool Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0) Invalidate();
  }
  Integer CurrentGroupTabLeftMargin() const { return FCurrentGroupTabLeftMargin; }
  Integer CurrentGroupTabRightMargin() const { return FCurrentGroupTabRightMargin; }
  Integer CurrentTabSpacing() const { return FCurrentTabSpacing; }
  Integer CurrentTabLeftMargin() const { return FCurrentTabLeftMargin; }
  Integer CurrentTabRightMargin() const { return FCurrentTabRightMargin; }

  // Events: OnChanging(Sender, FromPage, ToPage, AllowChange).
  std::function<void(TObject*, Integer, Integer, bool&)> OnChanging;
  TNotifyEvent OnChange;
  TNotifyEvent OnTabChanged;

protected:
  void ChangeActivePage(Integer PageIndex);
  // Points at the left and top edges and near the right edge fall through to
  // the form, so its border behind the ribbon can be grabbed.
  void WMNCHitTest(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void Resize() override;
  void WMLButtonDblClk(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;
  void PaintCaption();
  void PaintTabRow();
  void PaintTab(Integer Index);

private:
  void TabSettingsChanged(TObject* Sender);
  void GlassChanged(TObject* Sender);

  TCustomForm* ParentForm() const;
  bool FitTooWide();
  void FitRoomLeft();
  TAdvGlowButton* FCaptionCloseBtn = nullptr;
  TAdvGlowButton* FCaptionMinBtn = nullptr;
  TAdvGlowButton* FCaptionMaxBtn = nullptr;
  Integer FOldCapRightIndent = 0;
  bool FChangeByKeyPress = false;
  TWindowState FFormWindowState = wsNormal;
  Integer FCurrentGroupTabLeftMargin = 0, FCurrentGroupTabRightMargin = 0;
  Integer FStartTabIndex = 0;
  Integer FClickCount = 0;
  bool FChangeActiveTab = false;
  DWORD FFirstClickTick = 0;  // when the counted clicks on the active tab began
  TAntiAlias FAntiAlias = aaClearType;
  bool FUpdateHelpButtonRes = false;
  bool FHideState = false;
  Integer FHeightBeforeHide = 0;
  TCustomAdvToolBarStyler* FInternalToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FCurrentToolBarStyler = nullptr;
  TAdvToolBarOfficeStyler* FOfficeToolBarStyler = nullptr;
  std::vector<TAdvPage*> FAdvPages;
  bool FPropertiesLoaded = false;
  bool FShowNonSelectedTabs = false;
  std::unique_ptr<TATBTabSettings> FTabSettings;
  std::unique_ptr<TATBTabScroller> FTabScroller;
  std::unique_ptr<TTabGroups> FTabGroups;
  std::unique_ptr<TAdvPageCaption> FCaption;
  std::unique_ptr<TPagerHints> FHints;
  Integer FActivePageIndex = -1, FHotPageIndex = -1, FDownPageIndex = -1;
  bool FCanMove = true;
  TCaptionButtons FCaptionButtons{cbClose, cbMinimize, cbMaximize};
  Integer FPageRightMargin = 0, FPageLeftMargin = 0;
  bool FExpanded = true;
  Integer FExpandedHeight = 0;
  bool FHidePagesOnDblClick = true;
  bool FIsAeroVista = false;
  bool FMinimizeApp = true;
  bool FTabBackGroundShaded = false;
  bool FOffice2013 = false;
  TGroupStyle FGroupStyle = gsClassic;
  bool FMenuFrameShown = false;
  Integer FUpdateCount = 0;
  Integer FDesignedHeight = 149;
  Integer FCurrentTabSpacing = 0, FCurrentTabLeftMargin = 0, FCurrentTabRightMargin = 0;
};
