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
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/ribbon/RibbonTabs.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/AdvToolBarPersistence.h"
#include "ui/toolbars/ToolBarHosts.h"

class TAdvToolBarPager;
class TAdvGlowButton;
class TAdvQuickAccessToolBar;
class TMinimizedRibbonWindow;
class TTimer;
class TCustomImageList;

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

class TAdvPageScrollButton;
class TAdvCustomToolBar;
class TAdvToolBar;
class TShortCutHintWindow;

// One page of the ribbon: its tab shows the caption, its body holds the
// ribbon groups (toolbars) side by side. The page places them left to right
// and fits them to its width: runs of glow buttons shrink to smaller sizes,
// then the rightmost groups turn compact, and when even that does not fit
// two small buttons scroll them.
class TAdvPage : public TCustomControl, public IToolBarRibbonPage {
  KESTRANE_CLASS(TAdvPage, TCustomControl)
public:
  explicit TAdvPage(TComponent* AOwner);
  ~TAdvPage() override;
  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Loaded() override;

  TAdvToolBarPager* AdvToolBarPager() const { return FAdvToolBarPager; }
  void SetAdvToolBarPager(TAdvToolBarPager* Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool TabEnabled() const { return FTabEnabled; }
  void SetTabEnabled(bool Value);
  const String& ShortCutHint() const { return FShortCutHint; }
  void SetShortCutHint(const String& Value) { FShortCutHint = Value; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  const String& TabHint() const { return FTabHint; }
  void SetTabHint(const String& Value) { FTabHint = Value; }
  // The tab's Office hint (title and notes), owned; the setter copies.
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  // The tab's text when Caption is empty. Changing either measures the tab
  // again and refits the tab row (a language file renames pages after they
  // were added).
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value);
  void CMTextChanged(TMessage& Message) override;
  // Hides the compact popups of the page's toolbars.
  void HideCompactWindows();
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);
  // Tab geometry, kept by the pager's tab fitting.
  Integer TabLeft() const { return FTabLeft; }
  void SetTabLeft(Integer Value) { FTabLeft = Value; }
  Integer TabClientWidth() const { return FTabClientWidth; }
  Integer TabRealClientWidth() const { return FTabRealClientWidth; }
  // Client width plus the margins in force (group margins and the group's
  // extra margin on both sides for a grouped tab).
  Integer GetTabWidth() const;
  bool InTabGroup() const;

  // ---- The toolbars (ribbon groups) ----
  // A new group owned by the page: caption "Untitled" at the bottom, 120 x 26.
  TAdvToolBar* CreateAdvToolBar();
  // Appends a toolbar (parent becomes the page); -1 for nil, a listed one or
  // while cloning.
  Integer AddAdvToolBar(TAdvCustomToolBar* ToolBar);
  void InsertAdvToolBar(Integer Index, TAdvCustomToolBar* ToolBar);
  void RemoveAdvToolBar(TAdvCustomToolBar* ToolBar);
  void MoveAdvToolBar(Integer CurIndex, Integer NewIndex);
  Integer IndexOfAdvToolBar(const TAdvCustomToolBar* ToolBar) const;
  // nullptr out of range.
  TAdvCustomToolBar* AdvToolBars(Integer Index) const;
  Integer AdvToolBarCount() const { return Integer(FAdvToolBars.size()); }
  TAdvCustomToolBar* FirstToolBar(bool VisibleOnly) const;
  bool AutoPosition() const { return FAutoPosition; }
  void SetAutoPosition(bool Value);
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // ---- Fitting ----
  // Places the toolbars from x = 3, 3 apart, top 3, page height - 6.
  void PositionToolBars() override;
  // Width left right of the last toolbar (page width - its right - 2).
  Integer FreeWidth() const;
  void UpdateAllToolBars();
  void CompactToolBars() override;
  void ExpandToolBars() override;
  Integer GetPageBorderInset() const;
  TAdvGlowButton* FindCompactButton(HWND Wnd) const;
  void ApplyColorTonesToToolBars();
  void RefreshCompactButtons();
  void InvalidateToolBars();

  // ---- Scrolling the toolbars (only when all are compact and still overflow) ----
  Integer VisibleToolBarCount() const;
  bool AllToolBarsCompact() const;
  Integer CountFittingToolBars(Integer Index, bool Forward) const;
  void UpdateToolBarScroller();
  Integer ScrollToolBars(Integer Delta);
  // Moves the toolbars so the Index-th visible toolbar is the leftmost shown.
  void ScrollToToolBar(Integer Index);
  void ResetToolBarScroll();
  Integer LeftToolBarIndex() const { return FLeftATBIndex; }
  TATBTabScroller* ToolBarScroller() const { return FToolBarScroller.get(); }
  TAdvPageScrollButton* LeftScrollButton() const { return FLeftScrollBtn; }
  TAdvPageScrollButton* RightScrollButton() const { return FRightScrollBtn; }
  void ScrollLeftClick(TObject* Sender);
  void ScrollRightClick(TObject* Sender);

  // ---- Key tips ----
  void ShowShortCutHint();
  void HideShortCutHint();
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHintWnd; }
  void ShowToolBarShortCutHints() override;
  void HideToolBarShortCutHints() override;
  bool ToolBarShortCutHintsShowing() const override { return FToolBarShortCutShowing; }
  String& ShortCutChars() override { return FShortCutChars; }
  bool HandleToolBarShortCutChars(const String& Chars) override;

  // ---- What the toolbars ask (IToolBarRibbonPage) ----
  Integer ToolBarCount() const override { return AdvToolBarCount(); }
  Integer IndexOfToolBar(const TAdvCustomToolBar* ToolBar) const override { return IndexOfAdvToolBar(ToolBar); }
  void MoveToolBar(Integer FromIndex, Integer ToIndex) override { MoveAdvToolBar(FromIndex, ToIndex); }
  TWinControl* ClonedPage() const override;
  std::vector<TAdvCustomToolBar*> ListToolBarsByLeft() const override;
  // The visible toolbar children of Control ordered by Left (equal Left in
  // child order); each once.
  static void ListToolBarsByLeft(const TWinControl* Control, std::vector<TAdvCustomToolBar*>& List);

  // ---- Tab glow (hover fades in and out, a press flashes) ----
  TGlowState GlowState() const { return FGlowState; }
  Integer StepHover() const { return FStepHover; }
  Integer StepPush() const { return FStepPush; }
  bool GlowTimerRunning() const { return FTimer != nullptr; }
  // One tick of the tab's glow timer (public so tests can drive it).
  void TabGlowTimer(TObject* Sender);

  // ---- Clone for the minimised ribbon's popup ----
  TAdvPage* SelfClone() const { return FSelfClone; }
  bool Cloning() const { return FCloning; }
  // A clone of the page in Window, holding the page's toolbars while it
  // exists; FreeClone gives them back.
  TAdvPage* CreateClone(TWinControl* Window);
  void FreeClone();

  void CMControlChange(TMessage& Message) override;

protected:
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Resize() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  friend class TAdvToolBarPager;
  friend class TMinimizedRibbonWindow;
  TAdvPageScrollButton* MakeScrollButton(bool Left);
  std::vector<TAdvCustomToolBar*> FAdvToolBars;
  TAdvToolBarPager* FAdvToolBarPager = nullptr;
  bool FTabVisible = true, FTabEnabled = true;
  String FShortCutHint;
  TShortCutHintPos FShortCutHintPos = shpBottom;
  String FTabHint;
  std::unique_ptr<TAdvHintInfo> FOfficeHint = std::make_unique<TAdvHintInfo>();
  String FWideCaption;
  void TabTextChanged();
  Integer FImageIndex = -1;
  bool FAutoPosition = true;
  bool FUpdatingATBPosition = false;
  bool FUpdatingParent = false;
  bool FFitting = false;
  TShortCutHintWindow* FShortCutHintWnd = nullptr;
  bool FToolBarShortCutShowing = false;
  String FShortCutChars;
  std::unique_ptr<TATBTabScroller> FToolBarScroller;
  Integer FLeftATBIndex = 0;
  Integer FScrollOffset = 0;  // pixels the toolbars stand left of their unscrolled places
  TAdvPageScrollButton* FLeftScrollBtn = nullptr;
  TAdvPageScrollButton* FRightScrollBtn = nullptr;
  Integer FTabLeft = 0, FTabClientWidth = 0, FTabRealClientWidth = 0;
  Integer FOldWidth = 0;
  TAdvPage* FSelfClone = nullptr;
  bool FIsClone = false;
  TTimer* FTimer = nullptr;  // glow, owned while it runs
  Integer FTimeInc = 0, FStepHover = 0, FStepPush = 0;
  TGlowState FGlowState = gsNone;
  void StartGlow(Integer Inc, TGlowState State);
  void StopGlow();
  bool FCloning = false;
  bool FOldAutoPosition = true;
  Integer FUpdateCount = 0;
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

// Draws a 14 x 14 glyph on fuchsia (the transparent colour) into a picture.
void LoadGlyphPicture(TGDIPPicture* Picture, const std::function<void(TCanvas*, const TRect&)>& Draw);

enum TCaptionButton : Byte { cbClose, cbMinimize, cbMaximize };
using TCaptionButtons = TSet<TCaptionButton>;

class TAdvToolBarPager : public TCustomControl, public IAdvStylerPager, public IToolBarPager, public IKSTones {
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
  // The right-click menu; an Office popup menu takes the styler's menu look.
  void SetPopupMenu(TPopupMenu* Value);
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const override { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const override { return FInternalToolBarStyler; }
  // What the toolbars on the pages ask of it.
  bool UsesColorTones() const override { return FItones; }
  // The tones look: the pager paints its caption band, tabs, page and
  // buttons with its own appearances filled from the tones instead of the
  // styler's, flat (no rounded tab edges, 3-D lines or shadows).
  void SetColorTones(TColorTones ATones) override;
  // Back to the styler's look (only when in the tones look).
  void LeaveTonesLook();
  bool Metro() const { return FMetro; }
  // The appearances painted: the pager's own in the tones look, else the
  // current styler's.
  TVistaBackground* CurrentPageAppearance() const;
  TGlowButtonAppearance* CurrentGlowButtonAppearance() const;
  bool TabRoundEdges() const { return FTabRoundEdges; }
  // From the minimise caption button's Left to the close button's right
  // edge, at the maximise button's height; (-1, -1, -1, -1) without them.
  TRect GetCaptionButtonsRect();
  // The help button's picture; empty: a drawn question mark.
  TGDIPPicture* HelpButtonPicture() const { return FHelpButtonPicture.get(); }
  // The picture of the caption option indicator of the toolbars on the pages
  // (those that take it from the pager), normal and disabled.
  TGDIPPicture* OptionPicture() const { return FIOptionPicture.get(); }
  void SetOptionPicture(const TGDIPPicture* Value) { FIOptionPicture->Assign(Value); }
  TGDIPPicture* OptionDisabledPicture() const { return FIOptionDisabledPicture.get(); }
  void SetOptionDisabledPicture(const TGDIPPicture* Value) { FIOptionDisabledPicture->Assign(Value); }
  void SetHelpButtonPicture(const TGDIPPicture* Value);
  // A picture the active page shows at its right end when the toolbars
  // leave room for it.
  TGDIPPicture* BrandingPicture() const { return FIBrandingPicture.get(); }
  // The ribbon's own Office hint, owned; the setter copies.
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  void SetBrandingPicture(const TGDIPPicture* Value);
  // The tones look's button colours on a glow button: square, in the
  // default interface font.
  void ApplyGlowAppearance(TAdvGlowButton* Button);
  // The glow animation interval of every glow button and tab, in
  // milliseconds; 0 switches the glow off.
  static void SetGlowSpeed(Integer Speed);
  // Red hot and pressed colours for a caption close button.
  static void ApplyWin7CloseButtonColors(TAdvGlowButton* Button);
  // The application button repainted itself: the ribbon repaints it too.
  void ShapeButtonRefreshed();
  // Tab and tab group images; a disabled tab takes DisabledImages when set,
  // else its image from Images drawn disabled.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  void ShowTabShortCutHints() override;
  bool IsFloatingRibbonShowing() const override;
  void HideFloatingRibbon() override;
  // The collapsed ribbon's popup with the active page.
  void ShowFloatingRibbon();
  TMinimizedRibbonWindow* FloatingRibbon() const { return FMinimizedRibbonWindow; }
  void FreeFloatingRibbon();
  // OnFloatingRibbonHide(Sender, CanHide).
  std::function<void(TObject*, bool&)> OnFloatingRibbonHide;
  void SetChangeByKeyPress(bool Value) override { FChangeByKeyPress = Value; }
  void CompactButtonDropped(TControl* CompactButton) override;
  // The tab group colours of Page while it is the active page (not in the
  // Office 2013 look).
  TGroupAppearance* ActiveTabGroupAppearance(const TWinControl* Page) const override;
  TToolBarAppearance* PagerToolBarAppearance() const override {
    return FItones ? FToolBarAppearance.get() : nullptr;
  }
  TGlowButtonAppearance* PagerGlowButtonAppearance() const override {
    return FItones ? FGlowButtonAppearance.get() : nullptr;
  }
  TColor PagerToolBarCaptionTextColor() const override { return FItones ? FToolBarCaptionTextColor : clNone; }
  TGDIPPicture* PagerOptionPicture(bool Disabled) const override {
    return Disabled ? FIOptionDisabledPicture.get() : FIOptionPicture.get();
  }
  // After a compact popup closed: the compact button under the cursor (not
  // the one that dropped the popup) lights up again.
  void RestoreHotButtonUnderCursor();
  void StylerChanged(Integer Code) override;
  bool TabSettingsGlass() const override { return FTabSettings->Glass(); }
  void SetTabSettingsGlass(bool Value) override { FTabSettings->SetGlass(Value); }
  void SetWin7ScenicRibbon(bool Value) override;
  bool Win7ScenicRibbon() const { return GetScenicRibbonFlag(); }
  bool AeroEnabled() const override { return FIsAeroVista; }
  void SetShadedTabBackground(bool Value) override { FTabBackGroundShaded = Value; }
  void SetReloadHelpPicture(bool Value) override { FUpdateHelpButtonRes = Value; }
  void UpdateHelpButton() override;
  // Office 2013 or Windows 8 tones off: the styler's look again.
  void ClearOfficeTones() override;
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
  // ---- Tab group headers (above the tabs of a group, in the caption band) ----
  // The header of a group: the union of its visible tabs, from the caption
  // top; cut at the caption buttons and dropped where the quick access
  // toolbar stands. (-1, -1, -1, -1) when there is none.
  TRect GetTabGroupRect(Integer Index, bool& FirstWhole, bool& LastWhole) const;
  TRect GetTabGroupRect(Integer Index) const {
    bool f = false, l = false;
    return GetTabGroupRect(Index, f, l);
  }
  Integer TabGroupIndexAt(Integer X, Integer Y) const;
  Integer TabGroupTabCount(Integer Index) const;
  // A group whose caption is wider than its tabs widens each of its tabs by
  // an even share on both sides.
  void ComputeGroupExtraMargins();
  TGroupAppearance* TabGroupAppearance(Integer Index) const;
  void ResetTabScroller();
  void UpdateTabScroller();
  Integer ScrollTabs(Integer Delta);
  void ScrollToTab(Integer Index);
  // The two small buttons at the ends of the tab area that scroll tabs that
  // do not fit into view; each shows only while it can scroll its way.
  TAdvPageScrollButton* TabScrollLeftButton() const { return FLeftScrollBtn; }
  TAdvPageScrollButton* TabScrollRightButton() const { return FRightScrollBtn; }
  void TabScrollLeftClick(TObject* Sender) { ScrollTabs(-1); }
  void TabScrollRightClick(TObject* Sender) { ScrollTabs(1); }
  Integer StartTabIndex() const { return FStartTabIndex; }
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value) {
    FAntiAlias = Value;
    Invalidate();
  }
  // Version of the ribbon, one byte per part.
  String Version() const { return u"6.1.3.1"; }
  void SetVersion(const String&) {}
  // Whether the tab row is drawn on glass: never without composition, which
  // our profile never has.
  bool UsesGlass(bool CheckMaximized) const;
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

  // ---- Ribbon state ("Minimized", "ShowQATBelow") ----
  TPersistence* Persistence() const { return FPersistence.get(); }
  void SetPersistence(const TPersistence* Value) { FPersistence->Assign(Value); }
  // Only with Persistence enabled and Key and Section set. A store that
  // cannot be written raises; the pager's own save at destruction keeps
  // such a failure to itself.
  void SaveState();
  void LoadState();

  // ---- MDI buttons (minimise, restore, close of a maximised child) ----
  bool AutoMDIButtons() const { return FAutoMDIButtons; }
  void SetAutoMDIButtons(bool Value);
  // Shows or hides the MDI buttons as the active child is maximised or not
  // (on every paint and every move or size of the form).
  void UpdateMDIButtonsVisibility();
  bool MDIButtonsVisible() const { return FMDIButtonsVisible; }
  TRect GetMDIButtonsRect() const;
  void UpdateMDIButtons(bool Redraw);
  TAdvGlowButton* MDICloseButton() const { return FMDICloseBtn; }
  TAdvGlowButton* MDIMinButton() const { return FMDIMinBtn; }
  TAdvGlowButton* MDIMaxButton() const { return FMDIMaxBtn; }
  void MDICloseClick(TObject* Sender);
  void MDIMaxClick(TObject* Sender);
  void MDIMinClick(TObject* Sender);

  // ---- Help and expand/collapse buttons ----
  bool ShowHelpButton() const { return FShowHelpButton; }
  void SetShowHelpButton(bool Value);
  TAdvGlowButton* HelpButton() const { return FHelpBtn; }
  TRect GetHelpButtonRect() const;
  void HelpClick(TObject* Sender);
  TNotifyEvent OnHelpClick;
  bool ShowExpandCollapsButton() const { return FShowExpandCollapsButton; }
  void SetShowExpandCollapsButton(bool Value);
  TAdvGlowButton* ExpandCollapsButton() const { return FExpCollapsBtn; }
  void UpdateExpandCollapsButton();
  void UpdateExpandCollapsPicture();
  TRect GetExpandCollapsButtonRect() const;
  void ExpandCollapsMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void HintsChanged(TObject* Sender);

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
  // Moves a page within the list (the active page stays active).
  void MoveAdvPage(Integer CurIndex, Integer NewIndex);

  // ---- Fitting of the pages' toolbars ----
  bool AutoCompactToolBars() const { return FAutoCompactToolBars; }
  // Switching it on places and fits the toolbars of every page.
  void SetAutoCompactToolBars(bool Value);

  // ---- Quick access toolbar ----
  TAdvQuickAccessToolBar* QuickAccessToolBar() const { return FQuickAccessToolBar; }
  // Where the quick access toolbar goes: in the caption right of the
  // application button, or the band below the pages (-1s when there is no
  // toolbar, or no caption to hold it).
  TRect GetQATRect() const;
  Integer GetQATRowHeight() const { return FCaption->Height() - 2; }
  bool ShowQATBelow() const;
  void SetShowQATBelow(bool Value);
  void QATVisibleChanged();
  // The flat look: the tones of the flat group style are in force.
  bool UsesOffice2013Look() const { return FOffice2013 && FGroupStyle == gsOffice2013; }
  TGroupStyle GroupStyle() const { return FGroupStyle; }
  // After a key tip clicked a button: the focus goes back where it was
  // before key-tip mode.
  void RestoreFocusedControl() override;
  void CMControlChange(TMessage& Message) override;

  // ---- Key tips ----
  // Alt (or F10) alone, released or held 700 ms, shows the tabs' key tips;
  // typing a tab's key tip selects it and shows its buttons' key tips.
  void HideTabShortCutHints(bool WithToolBars);
  void ShowShortCutHint() { ShowTabShortCutHints(); }
  void HideShortCutHint() { HideTabShortCutHints(true); }
  bool TabShortCutHintShowing() const { return FTabShortCutHintShowing; }
  // Whether any key tip of the ribbon shows: the tabs', a page's (or its
  // clone's on the floating ribbon) or those in a group's popup.
  bool KeyTipModeOn() const;
  // Leaves key-tip mode at whatever level it stands: every key tip goes.
  void EndKeyTipMode();
  const String& TabShortCutChars() const { return FTabShortCutChars; }
  bool IgnoreALT() const { return FIgnoreALT; }
  void SetIgnoreALT(bool Value) { FIgnoreALT = Value; }
  // One tick of the 50 ms key-tip timer (public so tests can drive it).
  void ShortCutTimerTick(TObject* Sender);
  bool ShortCutTimerRunning() const;
  // Whether a key is held; the key-tip timer asks it (tests replace it).
  std::function<bool(Integer Key)> KeyHeld;
  // The clock Alt's hold is measured by, in milliseconds (tests replace it):
  // the time it has been held, not the timer's ticks, which a busy machine
  // delays.
  std::function<DWORD()> TickSource;
  // Whether the pager's form is the active window (tests replace it).
  std::function<bool()> FormIsActive;

  // ---- Keyboard, wheel, hints ----
  void PrevActivePage();
  void NextActivePage();
  bool EnableWheel() const { return FEnableWheel; }
  void SetEnableWheel(bool Value) { FEnableWheel = Value; }
  bool NonActiveMouseWheelOnFocus() const { return FNonActiveMouseWheelOnFocus; }
  void SetNonActiveMouseWheelOnFocus(bool Value) { FNonActiveMouseWheelOnFocus = Value; }
  bool ShowTabHint() const { return FShowTabHint; }
  void SetShowTabHint(bool Value) { FShowTabHint = Value; }
  Integer HotPageIndex() const { return FHotPageIndex; }
  std::function<void(TObject*, Integer)> OnTabDblClick;
  std::function<void(TObject*, Integer)> OnTabGroupClick;
  std::function<void(TObject*, TControl*)> OnHintHelpF1;

  // ---- The parent form's window procedure ----
  // The pager sees the form's wheel, size and move messages through a hook
  // in the form's window procedure. Each pager keeps the procedure it
  // replaced in its own field and puts it back (only while the form's
  // procedure is still its hook) when it goes or the window does.
  // The state the hook and the pager share: the pager (nullptr once it let
  // go) and the procedure it replaced.
  struct TFormHook {
    TAdvToolBarPager* Pager = nullptr;
    TWndMethod Saved;
  };
  void HookParentForm();
  void UnhookParentForm();
  bool FormHooked() const { return FFormHook != nullptr; }
  void FormWndProc(TMessage& Message);
  // The keys the thread's message hook passes on: Ctrl+F1 collapses or
  // expands the ribbon.
  void HookKeyDown(WORD Key, HWND Target = nullptr);
  void HookKeyUp(WORD Key);
  // A key-tip key on its way to another window of the form while the tabs'
  // key tips are up: it was typed before they took the focus.
  bool TakesTabKeyTip(WORD Key, HWND Target);
  // A key pressed while a page of this pager (or its clone on the floating
  // ribbon) shows its groups' key tips: typed against them wherever the focus
  // is. True when the key was taken.
  bool TypeToolBarKeyTipKey(WORD Key);
  // A key pressed with Ctrl is a shortcut, no key tip: it ends key-tip mode
  // before it runs its command. (Alt may still be held from entering the
  // mode, so a key with Alt is typed against the key tips.)
  void ShortCutKeyDown(WORD Key);
  // The pager the process-wide message hook reports to (nullptr: none).
  static TAdvToolBarPager* MessageHookPager();

  // ---- Key-tip windows the pager made (tabs) ----
  TShortCutHintWindow* CreateShortCutHintWindow();
  void FreeShortCutHintWindow(TShortCutHintWindow* Window);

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
  // The pager's height while expanded.
  Integer ExpandedHeight() const { return FExpanded ? Height() : FExpandedHeight; }
  Integer PageLeftMargin() const { return FPageLeftMargin; }
  // Negative values are ignored; the pages are placed again.
  void SetPageLeftMargin(Integer Value) { SetPageMargin(FPageLeftMargin, Value); }
  Integer PageRightMargin() const { return FPageRightMargin; }
  void SetPageRightMargin(Integer Value) { SetPageMargin(FPageRightMargin, Value); }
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
  Integer DownPageIndex() const { return FDownPageIndex; }

  void WndProc(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void CMFocusChanged(TMessage& Message) override;
  void CMDialogChar(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void CMHintShow(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;

protected:
  void ChangeActivePage(Integer PageIndex);
  void CreateWnd() override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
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
  // At least spacing with margins no wider than set, and not the first
  // visible tab: a separator stands left of the tab.
  bool IsTabSeparatorNeeded(Integer Index) const;
  // The width the tabs are fitted into.
  Integer TabFitWidth() const;
  // Repaints the top 3 pixel rows of the active page (under a scrolled tab
  // row) and the tab row.
  void InvalidatePageTop();
  // The soft shadow below and right of the active page.
  void PaintPageShadow();
  void PaintTabRow();
  void PaintTab(Integer Index);
  void PaintTabGroups();

private:
  friend class TAdvPage;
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
  bool FAutoCompactToolBars = true;
  TAdvQuickAccessToolBar* FQuickAccessToolBar = nullptr;
  TControl* FLastDroppedCompactBtn = nullptr;
  TMinimizedRibbonWindow* FMinimizedRibbonWindow = nullptr;
  Integer FQATOldVisible = -1, FShapeBtnOldVisible = -1;
  void CreateFloatingRibbon();
  bool FAutoMDIButtons = false, FMDIButtonsVisible = false;
  Integer FMDIButtonsWidth = 16, FMDIButtonsSpace = 2;
  TAdvGlowButton* FMDICloseBtn = nullptr;
  TAdvGlowButton* FMDIMinBtn = nullptr;
  TAdvGlowButton* FMDIMaxBtn = nullptr;
  TCustomForm* FMDIChildForm = nullptr;
  bool FShowHelpButton = true;
  TAdvGlowButton* FHelpBtn = nullptr;
  bool FShowExpandCollapsButton = false;
  TAdvGlowButton* FExpCollapsBtn = nullptr;
  void StyleSmallButton(TAdvGlowButton* Button);
  void SetPageMargin(Integer& Field, Integer Value);
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  TTimer* FShortCutTimer = nullptr;
  DWORD FShortCutStart = 0;  // when Alt or F10 went down
  bool FOnlyALT = false, FALTDown = false, FIgnoreALT = false, FTabShortCutHintShowing = false;
  String FTabShortCutChars;
  bool FEnableWheel = true, FNonActiveMouseWheelOnFocus = false, FShowTabHint = false;
  Integer FHintPageIndex = -1, FOldHotPageIndex = -1;
  std::shared_ptr<TFormHook> FFormHook;
  TCustomForm* FHookedForm = nullptr;
  void InstallMessageHook();
  void RemoveMessageHook();
  HWND FFocusCtrlH = nullptr;
  std::vector<TShortCutHintWindow*> FShortCutHintWinList;
  bool FPropertiesLoaded = false;
  bool FShowNonSelectedTabs = false;
  std::unique_ptr<TATBTabSettings> FTabSettings;
  std::unique_ptr<TATBTabScroller> FTabScroller;
  TAdvPageScrollButton* FLeftScrollBtn = nullptr;
  TAdvPageScrollButton* FRightScrollBtn = nullptr;
  std::unique_ptr<TTabGroups> FTabGroups;
  std::unique_ptr<TAdvPageCaption> FCaption;
  std::unique_ptr<TPagerHints> FHints;
  std::unique_ptr<TPersistence> FPersistence;
  Integer FActivePageIndex = -1, FHotPageIndex = -1, FDownPageIndex = -1;
  // Where a press on the caption of a maximised form began; (-1, -1) when
  // none. Dragging from it restores the form.
  TPoint FCaptionClickXY{-1, -1};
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
  std::unique_ptr<TGDIPPicture> FHelpButtonPicture = std::make_unique<TGDIPPicture>();
  std::unique_ptr<TGDIPPicture> FIOptionPicture, FIOptionDisabledPicture;
  void PicturesChanged();
  std::unique_ptr<TGDIPPicture> FIBrandingPicture = std::make_unique<TGDIPPicture>();
  std::unique_ptr<TAdvHintInfo> FOfficeHint = std::make_unique<TAdvHintInfo>();
  bool FItones = false, FMetro = false, FItonesBeingSet = false;
  bool FTabRoundEdges = true, FShadow = true, FShow3D = true;
  std::unique_ptr<TVistaPageBackground> FPageAppearance;
  std::unique_ptr<TTabAppearance> FTabAppearance;
  std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance;
  std::unique_ptr<TGroupAppearance> FGroupAppearance;
  std::unique_ptr<TToolBarAppearance> FToolBarAppearance;
  TColor FToolBarCaptionTextColor = clNone;
  TColor FTonesCaptionColor = clNone, FTonesCaptionTextColor = clNone;
  void EnterMetroLook();
  void MakeOwnLook(const TColorTones& ATones);
  void SetToolBarTones(TColor Color, TColor BorderColor, TColor CaptionTextColor);
  // Sends Msg to the application button (the child that takes IWinStyle).
  void TellAppButton(Word Msg, WPARAM Value);
  void PaintTonesCaption();
  Integer CaptionButtonsLeft() const;
  void TonesChanged();
  bool FMenuFrameShown = false;
  Integer FUpdateCount = 0;
  Integer FDesignedHeight = 149;
  Integer FCurrentTabSpacing = 0, FCurrentTabLeftMargin = 0, FCurrentTabRightMargin = 0;
};
