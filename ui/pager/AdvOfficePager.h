#pragma once
// The Office pager: a row of tabs along one side and, beside it, the area in
// which exactly one page shows. The pager keeps the page list (in tab order)
// and the active page; it takes its colours from a styler, its own internal
// one while no external styler is linked.
#include <functional>
#include <vector>
#include <memory>

#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Lists.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/pager/AdvOfficePagerAppearance.h"

class TAdvOfficePager;

enum TCloseOnTabPos : Byte { cpRight, cpLeft };

enum TCloseButtonLook : Byte { cblOffice, cblChrome };

// The switches, size, pictures and hints of the buttons at the end of the
// tab row. The pictures start as the program's own small chevron and cross
// bitmaps.
class TPageButtonSettings : public TPersistent {
  KESTRANE_CLASS(TPageButtonSettings, TPersistent)
public:
  TPageButtonSettings();
  ~TPageButtonSettings() override;
  void Assign(const TPersistent* Source) override;
  KS_OP_CHANGED(bool, PageListButton)
  KS_OP_CHANGED(bool, CloseButton)
  KS_OP_CHANGED(bool, ClosedListButton)
  KS_OP_CHANGED(bool, ScrollButtonsAlways)
  KS_OP_CHANGED(bool, FirstButton)
  KS_OP_CHANGED(bool, LastButton)
  KS_OP_CHANGED(bool, ShowInsertButton)
  KS_OP_CHANGED(Integer, ButtonSize)
  KS_OP_CHANGED(TCloseButtonLook, CloseButtonLook)
  String ScrollButtonPrevHint = u"Previous";
  String ScrollButtonNextHint = u"Next";
  String CloseButtonHint = u"Close";
  String PageListButtonHint = u"Page List";
  String ScrollButtonFirstHint = u"First";
  String ScrollButtonLastHint = u"Last";
  String ClosedListButtonHint = u"Closed Pages";
  String InsertButtonHint = u"Insert new page";
  TNotifyEvent OnChange;

  // Setting a picture copies it in and always notifies.
  TGDIPPicture* ScrollButtonNextPicture() const { return FScrollButtonNextPicture.get(); }
  void SetScrollButtonNextPicture(const TGDIPPicture* Value) { SetPicture(FScrollButtonNextPicture, Value); }
  TGDIPPicture* ScrollButtonPrevPicture() const { return FScrollButtonPrevPicture.get(); }
  void SetScrollButtonPrevPicture(const TGDIPPicture* Value) { SetPicture(FScrollButtonPrevPicture, Value); }
  TGDIPPicture* ScrollButtonFirstPicture() const { return FScrollButtonFirstPicture.get(); }
  void SetScrollButtonFirstPicture(const TGDIPPicture* Value) { SetPicture(FScrollButtonFirstPicture, Value); }
  TGDIPPicture* ScrollButtonLastPicture() const { return FScrollButtonLastPicture.get(); }
  void SetScrollButtonLastPicture(const TGDIPPicture* Value) { SetPicture(FScrollButtonLastPicture, Value); }
  TGDIPPicture* PageListButtonPicture() const { return FPageListButtonPicture.get(); }
  void SetPageListButtonPicture(const TGDIPPicture* Value) { SetPicture(FPageListButtonPicture, Value); }
  TGDIPPicture* CloseButtonPicture() const { return FCloseButtonPicture.get(); }
  void SetCloseButtonPicture(const TGDIPPicture* Value) { SetPicture(FCloseButtonPicture, Value); }
  TGDIPPicture* ClosedListButtonPicture() const { return FClosedListButtonPicture.get(); }
  void SetClosedListButtonPicture(const TGDIPPicture* Value) { SetPicture(FClosedListButtonPicture, Value); }
  // The pictures of scroll buttons on left and right tabs (not published).
  TGDIPPicture* ScrollButtonDownPicture() const { return FScrollButtonDownPicture.get(); }
  TGDIPPicture* ScrollButtonDownLastPicture() const { return FScrollButtonDownLastPicture.get(); }
  TGDIPPicture* ScrollButtonUpPicture() const { return FScrollButtonUpPicture.get(); }
  TGDIPPicture* ScrollButtonUpFirstPicture() const { return FScrollButtonUpFirstPicture.get(); }
  // Whether a scroll picture was replaced after construction; stored with the
  // pager for the next and previous pictures.
  bool NextPictureChanged() const { return FNextPictureChanged; }
  void SetNextPictureChanged(bool Value) { FNextPictureChanged = Value; }
  bool PrevPictureChanged() const { return FPrevPictureChanged; }
  void SetPrevPictureChanged(bool Value) { FPrevPictureChanged = Value; }
  bool FirstPictureChanged() const { return FFirstPictureChanged; }
  bool LastPictureChanged() const { return FLastPictureChanged; }

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  void PictureChanged(TObject* Sender);
  void SetPicture(std::unique_ptr<TGDIPPicture>& Picture, const TGDIPPicture* Value);
  bool FPageListButton = false, FCloseButton = false, FClosedListButton = false, FScrollButtonsAlways = false;
  bool FFirstButton = false, FLastButton = false, FShowInsertButton = false;
  Integer FButtonSize = 18;
  TCloseButtonLook FCloseButtonLook = cblOffice;
  std::unique_ptr<TGDIPPicture> FScrollButtonNextPicture, FScrollButtonPrevPicture, FPageListButtonPicture,
      FCloseButtonPicture, FScrollButtonFirstPicture, FScrollButtonLastPicture, FClosedListButtonPicture,
      FScrollButtonDownPicture, FScrollButtonDownLastPicture, FScrollButtonUpPicture, FScrollButtonUpFirstPicture;
  bool FPrevPictureChanged = false, FNextPictureChanged = false, FFirstPictureChanged = false,
       FLastPictureChanged = false;
};

// The close button drawn as a cross (the chrome look of close buttons on
// tabs), or as one of its pictures when DrawClose is off.
class TAdvPagerButton : public TGraphicControl {
  KESTRANE_CLASS(TAdvPagerButton, TGraphicControl)
public:
  explicit TAdvPagerButton(TComponent* AOwner);
  ~TAdvPagerButton() override;
  bool DrawClose() const { return FDrawClose; }
  void SetDrawClose(bool Value) {
    FDrawClose = Value;
    Invalidate();
  }
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  TGDIPPicture* HotPicture() const { return FIHotPicture.get(); }
  TGDIPPicture* DownPicture() const { return FIDownPicture.get(); }
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  bool MouseInside() const { return FMouseEnter; }
  bool IsMouseDown() const { return FMouseDown; }
  // Paints onto any canvas of the button's size (Paint uses its own).
  void PaintOn(TCanvas* Canvas);
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;

private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  bool FMouseEnter = false, FMouseDown = false, FTransparent = true, FDrawClose = true;
  std::unique_ptr<TGDIPPicture> FIPicture, FIHotPicture, FIDownPicture, FIDisabledPicture;
};

enum TArrowDirection : Byte { arrUp, arrDown, arrLeft, arrRight };

// The small arrow that shows where a dragged tab will land: a popup window
// cut to the arrow's outline and filled in its colour.
class TArrowWindow : public TCustomControl {
  KESTRANE_CLASS(TArrowWindow, TCustomControl)
public:
  explicit TArrowWindow(TComponent* AOwner);
  TArrowDirection Dir() const { return FDir; }
  void SetDir(TArrowDirection Value) { FDir = Value; }
  // The seven corners of the arrow's outline.
  static void ArrowPoints(TArrowDirection Dir, POINT (&Points)[7]);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;

private:
  TArrowDirection FDir = arrDown;
};

class TAdvOfficePage;
using TTabClickEvent = std::function<void(TObject* Sender, Integer PageIndex)>;
using TTabEvent = std::function<void(TObject* Sender, Integer PageIndex)>;
using TClosePageEvent = std::function<void(TObject* Sender, Integer PageIndex, bool& Allow)>;
using TClosedPageEvent = std::function<void(TObject* Sender, Integer PageIndex)>;
using TPageEvent = std::function<void(TObject* Sender, TAdvOfficePage* APage)>;

// The standard page control has a changing event of this name with other
// arguments; the pager's lives in the pager's namespace so that a unit may
// use both.
namespace AdvOfficePager {
using TTabChangingEvent = std::function<void(TObject* Sender, Integer FromPage, Integer ToPage, bool& AllowChange)>;
}  // namespace AdvOfficePager
using TTabMovedEvent = std::function<void(TObject* Sender, Integer FromPos, Integer ToPos)>;

// One page of the pager: the controls under one tab and what belongs to that
// tab (caption, visibility, key tip, appearances, progress).
class TAdvOfficePage : public TCustomControl {
  KESTRANE_CLASS(TAdvOfficePage, TCustomControl)
public:
  explicit TAdvOfficePage(TComponent* AOwner);
  ~TAdvOfficePage() override;

  TAdvOfficePager* AdvOfficePager() const { return FAdvOfficePager; }
  void SetAdvOfficePager(TAdvOfficePager* Value);
  // A pager or one of its pages as parent: the page joins that pager (given a
  // page, it moves to that page's place); anything else parents it plainly.
  void SetParent(TWinControl* AParent) override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  bool TabEnabled() const { return FTabEnabled; }
  void SetTabEnabled(bool Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // The tab's picture, and the one shown while the page is disabled.
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value);
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  void SetDisabledPicture(const TGDIPPicture* Value);
  // A small text in a coloured circle at the tab's top-right corner.
  const String& Badge() const { return FBadge; }
  void SetBadge(const String& Value);
  TColor BadgeColor() const { return FBadgeColor; }
  void SetBadgeColor(TColor Value);
  TColor BadgeTextColor() const { return FBadgeTextColor; }
  void SetBadgeTextColor(TColor Value);
  const String& TabHint() const { return FTabHint; }
  void SetTabHint(const String& Value) { FTabHint = Value; }
  const String& ShortCutHint() const { return FShortCutHintText; }
  // The page's key tip is on screen.
  bool ShortCutHintShowing() const { return FShortCutHintShowing; }
  // The key-tip window while the tip shows (the pager owns it).
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  void ShowShortCutHint();
  void HideShortCutHint();
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  bool ShowClose() const { return FShowClose; }
  void SetShowClose(bool Value);
  bool ShowCheckBox() const { return FShowCheckBox; }
  // The close button on the page's tab, none while not shown.
  TAdvGlowButton* CloseButton() const { return FCloseButton; }
  // The drawn close button on the tab (CloseButtonLook cblChrome).
  TAdvPagerButton* CloseButtonChrome() const { return FCloseButtonChrome; }
  void SetShowCheckBox(bool Value);
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value) { FLocked = Value; }
  bool Glow() const { return FGlow; }
  void SetGlow(bool Value);
  TColor GlowColor() const { return FGlowColor; }
  void SetGlowColor(TColor Value) { FGlowColor = Value; }
  Integer TabIndex() const { return FTabIndex; }
  void SetTabIndex(Integer Value) { FTabIndex = Value; }
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);

  bool UseTabAppearance() const { return FUseTabAppearance; }
  void SetUseTabAppearance(bool Value);
  bool UsePageAppearance() const { return FUsePageAppearance; }
  void SetUsePageAppearance(bool Value);
  AdvOfficePager::TTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
  void SetTabAppearance(const AdvOfficePager::TTabAppearance* Value) { FTabAppearance->Assign(Value); }
  AdvOfficePager::TVistaBackground* PageAppearance() const { return FPageAppearance.get(); }
  void SetPageAppearance(const AdvOfficePager::TVistaBackground* Value) { FPageAppearance->Assign(Value); }
  TTabProgress* Progress() const { return FProgress.get(); }
  void SetProgress(const TTabProgress* Value) { FProgress->Assign(Value); }

  bool Floating() const { return FFloating; }
  // Floats the page into a window of its own at screen position (X, Y) (at
  // the cursor when both are 0 or less), with the size when given.
  void SetFloating(Integer X, Integer Y, Integer W = -1, Integer H = -1);
  // The floating window that shows the page, none while it is docked.
  class TFloatingPagerWindow* GetFloatingWindow() const;
  TAdvOfficePager* ParentPager() const { return FParentPager; }
  // The background cache holds the current face.
  bool ValidCache() const { return FValidCache; }
  void SetValidCache(bool Value) { FValidCache = Value; }
  // Selects the page's first focusable control.
  void SelectFirstControl();

  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  // The hover and press fade of the tab.
  TGlowState GlowState() const { return FGlowState; }
  Integer StepHover() const { return FStepHover; }
  Integer StepPush() const { return FStepPush; }
  bool FadeRunning() const;
  // One step of the fade (the 50 ms timer's tick).
  void TimerTick();

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

protected:
  void Paint() override;

private:
  friend class TAdvOfficePager;
  void StopFade();
  TColor FTxtColor = clNone;
  std::unique_ptr<TTimer> FTimer;
  Integer FTimeInc = 0, FStepHover = 0, FStepPush = 0;
  TGlowState FGlowState = gsNone;
  bool FChecked = false;
  void TabAppearanceFontChanged();
  void RepaintPager();

  bool FTabVisible = true;
  void PictureChanged();
  std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture;
  String FBadge;
  TColor FBadgeColor = clRed, FBadgeTextColor = clWhite;
  TAdvOfficePager* FAdvOfficePager = nullptr;
  String FCaption;
  bool FTabEnabled = true;
  Integer FImageIndex = -1;
  String FTabHint;
  String FShortCutHintText;
  bool FShowClose = true;
  bool FShowCheckBox = false;
  bool FUseTabAppearance = false;
  std::unique_ptr<AdvOfficePager::TTabAppearance> FTabAppearance;
  std::unique_ptr<AdvOfficePager::TVistaBackground> FPageAppearance;
  bool FUsePageAppearance = false;
  bool FValidCache = false;
  String FWideCaption;
  std::unique_ptr<TTabProgress> FProgress;
  bool FGlow = false;
  TColor FGlowColor = clRed;
  Integer FTabIndex = 0;
  bool FLocked = false;
  bool FShortCutHintShowing = false;
  TShortCutHintWindow* FShortCutHint = nullptr;
  TShortCutHintPos FShortCutHintPos = shpTop;
  bool FUpdatingParent = false;
  TAdvGlowButton* FCloseButton = nullptr;
  TAdvPagerButton* FCloseButtonChrome = nullptr;
  // Hands the close buttons to the pager to be freed after the current event.
  void ReleaseCloseButton(bool Glow = true, bool Chrome = true);
  TRect FTabRect{-1, -1, -1, -1};
  bool FDraggingAccept = false;
  // The control docked into the pager that this page was made for.
  TControl* FDockClient = nullptr;
  void CMControlChange(TMessage& Message) override;
  TAdvOfficePager* FParentPager = nullptr;
  bool FFloating = false;
};

class TAdvOfficePager : public TCustomControl, public IKSTones {
  KESTRANE_CLASS(TAdvOfficePager, TCustomControl)
public:
  explicit TAdvOfficePager(TComponent* AOwner);
  ~TAdvOfficePager() override;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParent(TWinControl* AParent) override;

  // ---- Pages --------------------------------------------------------------------
  // Appends the page and returns its index; -1 for none; a page already in the
  // list keeps its index and is only re-attached.
  Integer AddAdvPage(TAdvOfficePage* AdvPage);
  // Makes a page owned by the pager with the caption and appends it.
  Integer AddAdvPage(const String& PageCaption);
  // Takes the page out of the list; the page object stays.
  void RemoveAdvPage(TAdvOfficePage* AdvPage);
  void MoveAdvPage(Integer CurIndex, Integer NewIndex);
  // Removes and frees every page, last first.
  void ClearAdvPages();
  // Shows every tab and restores the order of the pages' TabIndex values.
  void ResetPages();
  TAdvOfficePage* FindNextPage(TAdvOfficePage* CurPage, bool GoForward, bool CheckTabVisible) const;
  void SelectNextPage(bool GoForward);
  Integer IndexOfPage(const TAdvOfficePage* AdvPage) const;
  TAdvOfficePage* AdvPages(Integer Index) const;
  Integer AdvPageCount() const { return FAdvPages->Count(); }
  // Pages whose control is visible (normally only the shown one).
  Integer AdvPageVisibleCount() const;
  // Tabs with TabVisible set.
  Integer VisibleTabCount() const;
  // The first page in list order with that TabIndex, none when absent.
  TAdvOfficePage* FindPageByTabIndex(Integer Index) const;

  // ---- Active page ----------------------------------------------------------------
  Integer ActivePageIndex() const { return FActivePageIndex; }
  void SetActivePageIndex(Integer Value);
  TAdvOfficePage* ActivePage() const;
  void SetActivePage(TAdvOfficePage* Page);

  // The rectangle the pages occupy.
  TRect GetPageClientRect();
  void PlacePage(TAdvOfficePage* Page);
  void PlaceAllPages();
  void SetPageCacheValid(bool Value);

  // ---- Tab layout -----------------------------------------------------------------
  // Rectangles in client coordinates; an absent one is (-1, -1, -1, -1).
  TRect GetTabRowRect();
  TRect GetButtonBlockRect();
  TRect GetTabLayoutRect();
  TRect ComputeTabRect(Integer StartIndex, Integer PageIndex, bool UseScroll);
  TRect GetTabRect(Integer PageIndex) { return ComputeTabRect(0, PageIndex, true); }
  TRect GetTabRect(const TAdvOfficePage* Page) { return GetTabRect(IndexOfPage(Page)); }
  // The first page whose tab holds the point, -1 for none.
  Integer IndexOfTabAt(Integer X, Integer Y);
  TSize MeasureTabImage(Integer PageIndex);
  // Close-button, image and caption places along a fixed-width tab (only the
  // coordinates along the tab are set; nothing for tabs of free width).
  void LayoutTabContent(Integer PageIndex, TRect& CloseRect, TRect& ImageRect, TRect& CaptionRect);
  TSize MeasureTabCaption(Integer PageIndex);
  TRect GetTabCheckBoxRect(Integer PageIndex);
  bool IsOnTabCheckBox(Integer PageIndex, Integer X, Integer Y);
  bool IsFlatTabShape() const;
  Integer GetLeftRampMargin() const;
  Integer GetRightRampMargin() const;

  // ---- Tab scroller ---------------------------------------------------------------
  void UpdateTabScroller();
  void ScrollFirst();
  void ScrollLast();
  void ScrollPrev();
  void ScrollNext();
  void SetFixedTabs(Integer Value);

  // ---- Key tips -------------------------------------------------------------------
  // Shows the key tips of the visible, enabled tabs that have one and hooks
  // the parent form so that moving or sizing it hides them.
  void ShowTabShortCutHints();
  void HideTabShortCutHints();
  bool TabShortCutHintShowing() const { return FTabShortCutHintShowing; }
  const String& TabShortCutChars() const { return FTabShortCutChars; }
  // The form whose window procedure the key tips hooked, none when unhooked.
  TCustomForm* HookedForm() const { return FHookedForm; }
  // Key-tip windows: made for the pages on demand, owned by the pager.
  TShortCutHintWindow* CreateShortCutHintWindow();
  void FreeShortCutHintWindow(TShortCutHintWindow* Window);
  Integer ShortCutHintWindowCount() const { return Integer(FShortCutHintWinList.size()); }

  // ---- Closing, closed pages, floating pages, settings ---------------------------
  // True when the active page changed (or there was none).
  bool CloseActivePage();
  // The close buttons' handler: closes the active page.
  void ClosePage(TObject* Sender);
  bool OpenClosedPage(TAdvOfficePage* APage);
  void OpenAllClosedPages();
  const TStringList* ClosedPageList() const { return FClosedPageList.get(); }
  Integer FloatingPageCount() const { return FFloatingPages ? FFloatingPages->Count() : 0; }
  TAdvOfficePage* FloatingPages(Integer Index) const;
  // Takes the page out into a new floating window (W, H of -1: the pager's size).
  void FloatPage(TAdvOfficePage* Page, Integer X, Integer Y, Integer W, Integer H);
  // Numbers the pages' TabIndex 1, 2, ... in list order.
  void InitOrder();
  // Page order, hidden tabs and floating windows as text, e.g.
  // P:0,V:0,H:1,V:2,F:3[100:80:400:300]. A malformed text raises
  // EConvertError and changes nothing.
  String Settings();
  void SetSettings(const String& Value);
  void SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName);
  TBorderIcons FloatingBorderIcons() const { return FFloatingBorderIcons; }
  void SetFloatingBorderIcons(TBorderIcons Value) { FFloatingBorderIcons = Value; }
  TFormBorderStyle FloatingBorderStyle() const { return FFloatingBorderStyle; }
  void SetFloatingBorderStyle(TFormBorderStyle Value) { FFloatingBorderStyle = Value; }
  TAdvOfficePager* ClonedOfPager() const { return FClonedOfPager; }

  // ---- Dragging a page out and back (AllowTabUndock) ------------------------------
  // The whole drag: captures the mouse and follows it until the button is
  // released. A press on an active tab starts it.
  void RunPageDrag(TAdvOfficePage* Page, const TPoint& ScreenPoint);
  // Its steps, in screen coordinates.
  void BeginPageDrag(TAdvOfficePage* Page, const TPoint& ScreenPoint);
  void PageDragMove(const TPoint& ScreenPoint);
  void EndPageDrag(const TPoint& ScreenPoint);
  bool PageDragging() const { return FDraging; }
  TAdvOfficePage* DraggingPage() const { return FDragingPage; }
  // ---- Other controls docked as pages (DockSite) ---------------------------------
  // A control docked into the pager gets a page of its own; undocking it
  // takes the page away again.
  void DockOver(TDragObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DockDrop(TDragObject* Source, Integer X, Integer Y) override;
  // Puts a control the pager hosts as a dock client on a page of its own (a
  // control already on one of its pages moves that page to the end).
  void AdoptDockClient(TControl* Control);
  // The page holding a docked control, none for other controls.
  TAdvOfficePage* GetDockClientPage(const TControl* Control) const;
  // The docked control on the tab under the client point, none without.
  TControl* GetDockClientAt(Integer X, Integer Y);
  // The arrow shown while a tab is dragged to a new place; none before the first drag.
  TArrowWindow* ReorderArrow() const { return FArrow; }
  void CreateReorderArrow();

  // ---- Styling --------------------------------------------------------------------
  TCustomAdvOfficePagerStyler* AdvOfficePagerStyler() const { return FOfficePagerStyler; }
  void SetAdvOfficePagerStyler(TCustomAdvOfficePagerStyler* Value);
  TCustomAdvOfficePagerStyler* CurrentStyler() const { return FCurrentOfficePagerStyler; }
  TCustomAdvOfficePagerStyler* InternalStyler() const { return FInternalOfficePagerStyler; }
  // The styler's notification (kind 0 when the styler was just linked).
  void StylerChanged(Integer Kind);
  // The linked styler is going while the pager is going too: only the links
  // are cleared.
  void StylerGone(TCustomAdvOfficePagerStyler* Styler);
  void SetColorTones(TColorTones ATones) override;
  bool ColorTonesMode() const { return FItones; }
  // The appearance in force for a page's tab and background.
  AdvOfficePager::TTabAppearance* TabAppearanceOf(const TAdvOfficePage* Page) const;
  AdvOfficePager::TVistaBackground* PageAppearanceOf(const TAdvOfficePage* Page) const;
  TGlowButtonAppearance* ButtonAppearance() const;
  bool IsGlowEnabled() const { return FItones ? false : FGlow; }
  bool GetShow3D() const { return FItones ? FShow3D : FCurrentOfficePagerStyler->Show3D(); }
  bool GetShowShadow() const { return FItones ? FShadow : FCurrentOfficePagerStyler->ShowShadow(); }
  void ApplyPageAppearance(const AdvOfficePager::TVistaBackground* Appearance);
  void ApplyTabAppearance(const AdvOfficePager::TTabAppearance* Appearance);

  // ---- Properties -----------------------------------------------------------------
  TPagerTabSettings* TabSettings() const { return FTabSettings.get(); }
  void SetTabSettings(const TPagerTabSettings* Value) { FTabSettings->Assign(Value); }
  TPagerTabScroller* TabScroller() const { return FTabScroller.get(); }
  TPageButtonSettings* ButtonSettings() const { return FButtonSettings.get(); }
  void SetButtonSettings(const TPageButtonSettings* Value) { FButtonSettings->Assign(Value); }
  TCloseOnTabPos CloseOnTabPosition() const { return FCloseOnTabPosition; }
  void SetCloseOnTab(bool Value);
  void SetRotateTabLeftRight(bool Value);
  Integer PageMargin() const { return FPageMargin; }
  void SetPageMargin(Integer Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value) {
    FAntiAlias = Value;
    Invalidate();
  }
  // 3.3.3.0; writing the text does nothing.
  static Cardinal GetVersionNr() { return 0x03030300; }
  String Version() const;
  void SetVersion(const String&) {}
  bool IsTabVisible(Integer Index) const { return Index >= 0 && Index < AdvPageCount() && AdvPages(Index)->TabVisible(); }
  // -1 / 1: the nearest visible tab before / after the active one; else 0.
  Integer IsNeighbourOfActiveTab(Integer Index) const;
  // Glass needs desktop composition, which this platform never offers.
  bool UsesGlass() const { return FTabSettings->Glass() && FIsAeroVista && FTransparent && !Designing(); }
  bool IsOnGlassFrame() const { return false; }
  bool Glow() const { return FGlow; }
  void SetGlow(bool Value) { FGlow = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool AllowTabUndock() const { return FAllowTabUndock; }
  void SetAllowTabUndock(bool Value) { FAllowTabUndock = Value; }
  bool ShowNonSelectedTabs() const { return FShowNonSelectedTabs; }
  void SetShowNonSelectedTabs(bool Value);
  bool ShowCloseOnNonSelectedTabs() const { return FShowCloseOnNonSelectedTabs; }
  void SetShowCloseOnNonSelectedTabs(bool Value);
  Integer FixedTabs() const { return FFixedTabs; }
  bool MultiLine() const { return FMultiLine; }
  bool RotateTabLeftRight() const { return FRotateTabLeftRight; }
  bool CloseOnTab() const { return FCloseOnTab; }
  bool TabReorder() const { return FTabReorder; }
  void SetTabReorder(bool Value) { FTabReorder = Value; }
  bool ShowShortCutHints() const { return FShowShortCutHints; }
  void SetShowShortCutHints(bool Value) { FShowShortCutHints = Value; }
  bool ShowTabHint() const { return FShowTabHint; }
  void SetShowTabHint(bool Value) { FShowTabHint = Value; }
  bool FreeOnClose() const { return FFreeOnClose; }
  void SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
  TColor TabReorderIndicatorColor() const { return FTabReorderIndicatorColor; }
  void SetTabReorderIndicatorColor(TColor Value) { FTabReorderIndicatorColor = Value; }
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  bool IsFloatingClone() const { return FClonedOfPager != nullptr; }
  bool IsAeroVista() const { return FIsAeroVista; }

  // Hooks the later layers fill in: the glass frame is only drawn while
  // designing, and the tab-row buttons, scroller and rows follow the layout.
  void UpdateGlassFrame() {}
  void RefreshPager();
  // Creates, places, styles and frees the buttons of the tab row: scroll,
  // closed-pages list, page list, the single close button or those on the
  // tabs. Nothing happens before the properties are loaded.
  void UpdateButtons();
  void UpdateClosedListButton();
  // Multi-line mode: breaks the tabs into rows, the active row next to the pages.
  void BuildTabRows();
  void MoveActiveRowToPage();
  void SetMultiLine(bool Value);
  Integer RowCount() const { return FMultiLineRowCount; }
  void InvalidateTab(Integer) { Invalidate(); }

  // ---- Buttons of the tab row ----------------------------------------------------------
  // The buttons exist while shown; none before the first need.
  TAdvGlowButton* ScrollPrevButton() const { return FScrollPrevButton; }
  TAdvGlowButton* ScrollNextButton() const { return FScrollNextButton; }
  TAdvGlowButton* ScrollFirstButton() const { return FScrollFirstButton; }
  TAdvGlowButton* ScrollLastButton() const { return FScrollLastButton; }
  TAdvGlowButton* PageListButton() const { return FPageListButton; }
  TAdvGlowButton* ClosedListButton() const { return FClosedListButton; }
  TAdvGlowButton* CloseButtonGlobal() const { return FCloseButtonGlobal; }
  // Button rectangles in client coordinates, (-1, -1, -1, -1) while the
  // button is off or not shown.
  TRect GetScrollButtonsRect();
  TRect GetFirstButtonRect();
  TRect GetPrevButtonRect();
  TRect GetNextButtonRect();
  TRect GetLastButtonRect();
  TRect GetClosedListButtonRect();
  TRect GetPageListButtonRect();
  // The close button on a page's tab; -1 (or a tab without one): the single
  // close button at the end of the row.
  TRect GetCloseButtonRect(Integer PageIndex);
  TRect GetInsertButtonRect();
  // The last page whose tab is visible and laid out, -1 for none.
  Integer GetLastVisibleTabIndex();
  bool PtOnInsertButton(Integer X, Integer Y);
  void InvalidateInsertButton();
  // Adds a page "AdvOfficePage<n>", makes it active and tells OnInsertPage.
  virtual void InsertNewPage();
  bool InsertButtonHot() const { return FInsertButtonHot; }
  bool InsertButtonDown() const { return FInsertButtonDown; }
  bool IsCloseEnabled() const;
  void ApplyTonesToButton(TAdvGlowButton* Button);
  void FirstButtonClick(TObject* Sender);
  void PrevButtonClick(TObject* Sender);
  void NextButtonClick(TObject* Sender);
  void LastButtonClick(TObject* Sender);
  void CloseButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void SetCloseOnTabPosition(TCloseOnTabPos Value);
  void DrawButtonAreaBorder(TCanvas* Canvas);
  void PaintInsertButton(TCanvas* Canvas);
  void DrawInsertButton(TCanvas* Canvas, const TRect& R);

  // ---- Page lists -------------------------------------------------------------------
  TPopupMenu* PageListMenu() const { return FPageListMenu; }
  void SetPageListMenu(TPopupMenu* Value);
  TPopupMenu* ClosedListMenu() const { return FClosedListMenu; }
  void SetClosedListMenu(TPopupMenu* Value);
  // The menu the closed-pages button fills when no ClosedListMenu is set.
  TPopupMenu* InternalClosedListMenu() const { return FInternalClosedListMenu; }
  void CreateClosedListButton();
  void PageListButtonClick(TObject* Sender);
  void PageListItemClick(TObject* Sender);
  void ClosedListButtonClick(TObject* Sender);
  void ClosedListItemClick(TObject* Sender);

  // ---- Images ---------------------------------------------------------------------
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);

  TNotifyEvent OnFirstClick;
  TNotifyEvent OnPrevClick;
  TNotifyEvent OnNextClick;
  TNotifyEvent OnLastClick;
  TPageEvent OnInsertPage;
  std::function<void(TObject* Sender, Integer X, Integer Y)> OnClosedListClick;
  std::function<void(TObject* Sender, Integer X, Integer Y)> OnPageListClick;

  // Paints a tab's content instead of the pager (image and caption).
  std::function<void(TObject* Sender, Integer TabIndex, TRect TabRect)> OnDrawTab;
  TNotifyEvent OnChange;
  TTabClickEvent OnTabClick;
  TTabClickEvent OnTabRightClick;
  TTabClickEvent OnTabDblClick;
  TTabClickEvent OnTabCheckBoxClick;
  TTabEvent OnTabMouseEnter;
  TTabEvent OnTabMouseLeave;
  TClosePageEvent OnClosePage;
  TClosedPageEvent OnClosedPage;
  TPageEvent OnTabUnDock;
  TPageEvent OnTabDock;
  AdvOfficePager::TTabChangingEvent OnChanging;
  TTabMovedEvent OnTabMoved;

  Integer HotPageIndex() const { return FHotPageIndex; }
  // Tab reordering: the pager accepts its own drag over a tab and moves the
  // active page to the tab it is dropped on.
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
  // The pulsing glow of tabs with Glow on: a 70 ms timer while any such tab shows.
  void UpdateGlowTimer();
  bool HasGlowingTab() const;
  void GlowTimerTick();
  bool GlowTimerRunning() const { return FBrGlowTimer && FBrGlowTimer->Enabled(); }
  Integer GlowStep() const { return FGlowStep; }
  // Painting onto any canvas of the control's size (Paint uses its own).
  void PaintTabRow(TCanvas* Canvas);
  void DrawTab(TCanvas* Canvas, Integer PageIndex);
  void DrawTabContent(TCanvas* Canvas, Integer PageIndex, const TRect& R);
  void DrawBadge(TCanvas* Canvas, TAdvOfficePage* Page, const TRect& TabRect);

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;

private:
  friend class TAdvOfficePage;
  bool Destroying() const { return ComponentState().Contains(csDestroying); }
  bool Loading() const { return ComponentState().Contains(csLoading); }
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  void SwitchActivePage(Integer NewIndex);
  void ButtonSettingsChanged();
  void ShowPageHoldingOnShow(TAdvOfficePage* Page);
  // The tab length of a measured size: close button, fixed width, check box.
  Integer TabLength(TAdvOfficePage* Page, Integer Size) const;
  // The visible tabs to skip before the last one fits; Found tells whether
  // any start fits.
  Integer ScrollNeed(bool& Found);
  TCanvas* MeasureCanvas();
  std::unique_ptr<TBitmap> FMeasureBitmap;
  void FormWindowProc(TMessage& Message);
  void KeyTipKeyDown(WORD Key);
  void PaintOn(TCanvas* Canvas);
  // Starts a tab's fade in (+20) or out (-20).
  void StartFade(TAdvOfficePage* Page, Integer Inc, TGlowState State);
  void LeaveHotTab();
  bool InTabRow(Integer X, Integer Y);
  void UnhookForm();
  bool FTabShortCutHintShowing = false;
  std::vector<TShortCutHintWindow*> FShortCutHintWinList;
  String FTabShortCutChars;
  TCustomForm* FHookedForm = nullptr;

public:
  // What the pager puts in its form's window procedure reaches it through
  // this shared record: a procedure set on top of ours keeps calling
  // through after the pager let go, and then passes straight on.
  struct TFormHook {
    TAdvOfficePager* Pager = nullptr;
    TWndMethod Saved;
  };
  // The hooked form's messages, after its own procedure ran.
  void HookedFormMessage(TMessage& Message) { FormWindowProc(Message); }

private:
  std::shared_ptr<TFormHook> FFormHook;
  // A TabIndex no other page has: one above the largest.
  Integer NextTabIndex(const TAdvOfficePage* Except) const;
  bool FIsClosing = false;
  std::unique_ptr<TTimer> FBrGlowTimer;
  Integer FGlowStep = 0, FGlowInc = 20;
  TBorderIcons FFloatingBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormBorderStyle FFloatingBorderStyle = bsSizeable;
  std::unique_ptr<TPageButtonSettings> FButtonSettings;
  std::unique_ptr<TStringList> FClosedPageList;
  TCloseOnTabPos FCloseOnTabPosition = cpRight;
  bool FUseMaxSpace = false;
  TArrowWindow* FArrow = nullptr;  // owned as a component
  // A docked control left its page: the page goes (after the current event).
  void DockClientLeft(TAdvOfficePage* Page);
  // The row background under the button block, for one paint.
  std::unique_ptr<TBitmap> FButtonsBkg;
  TRect FButtonsBkgRect{};
  void HideArrow();
  bool FDraging = false;
  TAdvOfficePage* FDragingPage = nullptr;
  struct TDockEntry {
    TAdvOfficePager* Pager;
    TRect TabRow;  // screen coordinates
  };
  std::vector<TDockEntry> FDockList;
  Integer FOldMouseX = 0, FOldMouseY = 0, FDragTabX = 0, FDragTabY = 0;
  TCustomForm* FFloatingWindow = nullptr;
  // Floating windows emptied during a page drag; released once the drag is
  // over, never while the mouse press that started it is still running.
  std::vector<TCustomForm*> FPendingRelease;
  TAdvGlowButton* FCloseButtonGlobal = nullptr;
  TAdvGlowButton* FPageListButton = nullptr;
  TAdvGlowButton* FClosedListButton = nullptr;
  TAdvGlowButton* FScrollPrevButton = nullptr;
  TAdvGlowButton* FScrollNextButton = nullptr;
  TAdvGlowButton* FScrollFirstButton = nullptr;
  TAdvGlowButton* FScrollLastButton = nullptr;
  bool FInsertButtonHot = false, FInsertButtonDown = false;
  TPopupMenu* FPageListMenu = nullptr;
  TPopupMenu* FClosedListMenu = nullptr;
  TPopupMenu* FInternalClosedListMenu = nullptr;  // owned as a component
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  // A glow button of the row, owned and parented by the pager.
  TAdvGlowButton* MakeRowButton(TNotifyEvent OnClick);
  // Hides a button the pager owns and frees it once the current event has
  // returned (it may be the button whose event runs); freed at once when the
  // pager cannot post.
  static void ReleaseControl(TControl* Button);
  // Hands a button of the row over to be freed after the current event and
  // clears the reference at once.
  void ReleaseRowButton(TAdvGlowButton*& Button);
  void StyleRowButton(TAdvGlowButton* Button);
  // The rectangle following Prev along the row, Gap pixels after it.
  TRect NextAlong(const TRect& Prev, Integer Gap);
  // The first button's place at the start of the button block.
  TRect AtAreaStart();
  TRect LastScrollRect();
  bool ClosedListShown() const;

  TColorTones FTones;
  bool FIsWinXP = false;
  TCustomAdvOfficePagerStyler* FInternalOfficePagerStyler = nullptr;  // owned as a component
  TCustomAdvOfficePagerStyler* FOfficePagerStyler = nullptr;
  TCustomAdvOfficePagerStyler* FCurrentOfficePagerStyler = nullptr;
  Integer FPageMargin = 1;
  std::unique_ptr<AdvOfficePager::TDbgList> FAdvPages;
  bool FPropertiesLoaded = false;
  bool FShowNonSelectedTabs = false;
  std::unique_ptr<TPagerTabSettings> FTabSettings;
  std::unique_ptr<TPagerTabScroller> FTabScroller;
  Integer FActivePageIndex = -1;
  Integer FHotPageIndex = -1, FDownPageIndex = -1, FOldHotPageIndex = -1, FHintPageIndex = -1;
  TTabPosition FTabPosition = tpTop;
  TAntiAlias FAntiAlias = aaClearType;
  bool FRotateTabLeftRight = true;
  bool FCloseOnTab = false;
  Integer FTabOffSet = 4;
  bool FFreeOnClose = false;
  bool FShowTabHint = false;
  bool FShowShortCutHints = false, FTabReorder = false;
  bool FGlow = true;
  bool FTransparent = false;
  bool FShowCloseOnNonSelectedTabs = false;
  Integer FFixedTabs = 0;
  bool FIsAeroVista = false;
  TColor FTabReorderIndicatorColor = clBlue;
  bool FAllowTabUndock = false;
  TAdvOfficePager* FClonedOfPager = nullptr;
  std::unique_ptr<AdvOfficePager::TDbgList> FFloatingPages;
  bool FTabRoundEdges = true, FShadow = true, FShow3D = true;
  bool FItones = false;
  std::unique_ptr<AdvOfficePager::TVistaBackground> FPageAppearance;
  std::unique_ptr<AdvOfficePager::TTabAppearance> FTabAppearance;
  std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance;
  bool FMultiLine = false;
  std::vector<TPoint> FTabRows;  // first and last page index of each row, in layout order
  Integer FMultiLineRowCount = 0;
  Integer FTabRowSize = 0;
  Integer MeasureTabLength(Integer PageIndex, bool CaptionAligned);
  void LayOutRows();
};

// The window a floating page lives in: a form holding a second pager that
// shows the page. Closing it docks the page back into the pager it came from.
class TFloatingPagerWindow : public TForm {
  KESTRANE_CLASS(TFloatingPagerWindow, TForm)
public:
  explicit TFloatingPagerWindow(TComponent* AOwner) : TForm(AOwner) {}
  TAdvOfficePager* AdvPager() const { return FAdvPager; }
  void SetAdvPager(TAdvOfficePager* Value) { FAdvPager = Value; }

private:
  TAdvOfficePager* FAdvPager = nullptr;
};
