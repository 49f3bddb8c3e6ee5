#pragma once
// The docking toolbar and its items. A toolbar lives docked in a dock panel,
// floating in its own window, or fixed on any other parent; on a ribbon page
// it is a ribbon group. Its items are light graphic controls that know the
// toolbar they stand on. Colours come from a toolbar styler: the toolbar's
// own internal one, one assigned, or the dock panel's or pager's.
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "classlib/StdCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/GroupButton.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/ToolBarHosts.h"
#include "ui/toolbars/ToolBarPersistence.h"

class TMenuItem;
class TPopupMenu;
class TTimer;
class TMainMenu;
class TCustomImageList;
class TGDIPPicture;
class TAdvCustomToolBar;
class TAdvGlowButton;
class TOptionSelectorWindow;
class TCustomForm;

enum TToolBarState : Byte { tsDocked, tsFloating, tsFixed };
enum TDockAlign : Byte { daLeft, daTop, daRight, daBottom };
using TDockableTo = TSet<TDockAlign>;
enum TDockMode : Byte { dmAll, dmAllParentDockPanels, dmParentDockPanelOnly };
enum TCaptionPosition : Byte { cpTop, cpBottom };
enum TAdvToolButtonStyle : Byte { tasButton, tasCheck };
// TAdvButtonState is the glow button unit's (same values and order).
enum TRotateDirection : Byte { rdNormal, rdReverse };
enum TAdvSeparatorStyle : Byte { ssOffice2003, ssBlank };
// TGlowState (phase of a hover or press fade) is the glow button unit's.

using TOptionEvent = std::function<void(TObject* Sender, TPoint ClientPoint, TPoint ScreenPoint)>;
using TDockedEvent = std::function<void(TObject* Sender, TWinControl* AdvDockPanel)>;
using TCanFloatEvent = std::function<void(TObject* Sender, bool& Allow)>;

// Version of the toolbar and its buttons, one byte per part (6.1.3.1).
constexpr Integer ToolBarVersionNr = 100729601;
String VersionNrToString(Integer Nr);

bool IsHorizontalAlign(TDockAlign A);

// Size limits of a toolbar (0 = no limit); the toolbar keeps its width and
// height within them.
struct TToolBarConstraints {
  Integer MinWidth = 0, MaxWidth = 0, MinHeight = 0, MaxHeight = 0;
};

// ==== Items ======================================================================
// Fixed places of a button's image and caption, used while Enabled is set.
class TAdvToolBarButtonDrawPosition : public TPersistent {
  KESTRANE_CLASS(TAdvToolBarButtonDrawPosition, TPersistent)
public:
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { Set(FEnabled, Value); }
  Integer TextX() const { return FTextX; }
  void SetTextX(Integer Value) { Set(FTextX, Value); }
  Integer TextY() const { return FTextY; }
  void SetTextY(Integer Value) { Set(FTextY, Value); }
  Integer ImageX() const { return FImageX; }
  void SetImageX(Integer Value) { Set(FImageX, Value); }
  Integer ImageY() const { return FImageY; }
  void SetImageY(Integer Value) { Set(FImageY, Value); }
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;

private:
  template <class T>
  void Set(T& Field, T Value) {
    if (Field == Value) return;
    Field = Value;
    if (OnChange) OnChange(this);
  }
  bool FEnabled = false;
  Integer FTextX = 0, FTextY = 0, FImageX = 0, FImageY = 0;
};

// The base of every toolbar item.
class TAdvCustomToolBarControl : public TGraphicControl {
  KESTRANE_CLASS(TAdvCustomToolBarControl, TGraphicControl)
public:
  explicit TAdvCustomToolBarControl(TComponent* AOwner);

  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  // Joins the toolbar (its parent becomes the toolbar); raises "AdvToolBar not
  // set" when the toolbar did not take the item.
  virtual void SetAdvToolBar(TAdvCustomToolBar* Value);
  TWinControl* AdvQuickAccessToolBar() const { return FAdvQuickAccessToolBar; }
  void SetAdvQuickAccessToolBar(TWinControl* Value) {
    if (FAdvQuickAccessToolBar != Value) FAdvQuickAccessToolBar = Value;
  }
  TDockAlign Position() const { return FPosition; }
  virtual void SetPosition(TDockAlign Value);
  // The item's own size rule (automatic size); the toolbar calls it when it
  // takes the item and when images or stylers change.
  virtual void AdjustSize() {}
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool Value);

protected:
  friend class TAdvCustomToolBar;
  friend class TAdvToolBarContainer;
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  TDockAlign FPosition = daTop;
  TWinControl* FAdvQuickAccessToolBar = nullptr;
  bool FAutoSize = false;
};

class TAdvCustomToolBarButton : public TAdvCustomToolBarControl, public IGroupButton {
  KESTRANE_CLASS(TAdvCustomToolBarButton, TAdvCustomToolBarControl)
public:
  explicit TAdvCustomToolBarButton(TComponent* AOwner);
  ~TAdvCustomToolBarButton() override;
  void AfterConstruction() override;

  // Down, group and check behaviour.
  bool Down() const override { return FDown; }
  void SetDown(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool AllowAllUp() const override { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  TAdvToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TAdvToolButtonStyle Value) { FStyle = Value; }
  // Tells the other members of the group (on the parent, and on the toolbar
  // or option popup where the group's other half may stand).
  void NotifyGroup();

  // Glyphs and pictures.
  TBitmap* Glyph() const { return FGlyph.get(); }
  // Copies the bitmap; without a disabled glyph one is derived in grey.
  void SetGlyph(const TBitmap* Value);
  TBitmap* GlyphHot() const { return FGlyphHot.get(); }
  void SetGlyphHot(const TBitmap* Value) { FGlyphHot->Assign(Value); }
  TBitmap* GlyphDown() const { return FGlyphDown.get(); }
  void SetGlyphDown(const TBitmap* Value) { FGlyphDown->Assign(Value); }
  TBitmap* GlyphDisabled() const { return FGlyphDisabled.get(); }
  void SetGlyphDisabled(const TBitmap* Value) { FGlyphDisabled->Assign(Value); }
  TBitmap* GlyphChecked() const { return FGlyphChecked.get(); }
  void SetGlyphChecked(const TBitmap* Value) { FGlyphChecked->Assign(Value); }
  TBitmap* GlyphShade() const { return FGlyphShade.get(); }
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* Value);
  TPicture* PictureDisabled() const { return FPictureDisabled.get(); }
  void SetPictureDisabled(const TPicture* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  bool Shaded() const { return FShaded; }
  void SetShaded(bool Value);

  // Look.
  AdvToolBar::TButtonAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(const AdvToolBar::TButtonAppearance* Value) { FAppearance->Assign(Value); }
  bool CanRotate() const { return FCanRotate; }
  void SetCanRotate(bool Value);
  TGlyphPosition GlyphPosition() const { return FGlyphPosition; }
  void SetGlyphPosition(TGlyphPosition Value);
  bool DropDownButton() const { return FDropDownButton; }
  void SetDropDownButton(bool Value);
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value);
  bool DropDownSplit() const { return FDropDownSplit; }
  void SetDropDownSplit(bool Value) { FDropDownSplit = Value; }
  bool ParentStyler() const { return FParentStyler; }
  void SetParentStyler(bool Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  TRotateDirection RotateDirection() const { return FRotateDirection; }
  void SetRotateDirection(TRotateDirection Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  void SetPosition(TDockAlign Value) override;

  // Key tip: the letters typed after Alt that click the button. It shows
  // where its toolbar places a key tip of its row, only when not empty.
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  void ShowShortCutHint();
  void HideShortCutHint();
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // Does what a press and release inside the button do: a check or grouped
  // button changes its down state, then the button clicks.
  void KeyClick();

  // The position in the toolbar's item list; -1 without toolbar.
  Integer Index() const;
  bool Hot() const { return FPropHot; }
  void SetHot(bool Value);
  virtual bool IsMenuButton() const { return false; }
  virtual Integer GetVersionNr() const { return ToolBarVersionNr; }
  String Version() const { return VersionNrToString(GetVersionNr()); }
  void SetVersion(const String&) {}

  TMenuItem* MenuItem() const { return FMenuItem; }
  void AssignMenuItem(TMenuItem* Item);
  Integer VisibleMenuItemCount() const;
  bool ForceImageIndex() const { return FForceImageIndex; }
  void SetForceImageIndex(bool Value) { FForceImageIndex = Value; }
  Integer CommandID() const { return FCommandID; }
  void SetCommandID(Integer Value) { FCommandID = Value; }
  TAdvButtonState State() const { return FState; }
  void SetButtonState(TAdvButtonState Value) {
    if (FState != Value) FState = Value;
  }
  // Mouse-down, mouse-in and hot off, state up, repaint.
  void ClearMouseState();
  void FireDropDown();

  void Click() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;
  TAdvToolBarButtonDrawPosition* DrawPosition() const { return FDrawPosition.get(); }
  void SetDrawPosition(const TAdvToolBarButtonDrawPosition* Value) { FDrawPosition->Assign(Value); }

  // Size and painting.
  void AdjustSize() override;
  virtual void DrawGlyphAndCaption(TCanvas* Canvas, const TRect& R, TBitmap* Glyph, TColor TextColor);
  virtual void DrawButtonFace(TCanvas* Canvas);
  void BuildGlyphShade();
  // On a vertical toolbar, and allowed to turn.
  bool IsVertical() const;
  // The painted drop-down section (12 pixels) and the face beside it.
  TRect DropSection() const;
  TRect FaceRect() const;
  // Presses beyond the last 14 pixels open the drop-down.
  bool InDropDownPart(Integer X, Integer Y) const;
  // Where the last paint put the image (for hosts and tests).
  TPoint LastImagePos{0, 0};
  bool MenuSel() const { return FMenuSel; }
  // Offset of the glyph inside the face (1 on the quick access toolbar).
  Integer GlyphOffset() const { return FOffSet; }
  void SetGlyphOffset(Integer Value) { FOffSet = Value; }
  bool MouseInControl() const { return FMouseInControl; }

  TNotifyEvent OnDropDown;

  // Handlers.
  void CMButtonPressed(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;

  // Menu-bar use: a menu button drops its menu through the toolbar.
  bool CheckMenuDropdown();
  void DoDropDown();
  bool FInternalClick = false;    // the menu bar opens this button's menu itself
  bool FMenuBeingClosed = false;  // its menu-bar menu is closing
  bool FMenuDisplayed = false;    // its menu-bar menu shows
  bool FToolBarCreated = false;   // the toolbar made it for a menu item
  Integer InternalTag() const { return FInternalTag; }
  void SetInternalTag(Integer Value) { FInternalTag = Value; }

protected:
  enum TLookKind : Byte { lkDisabled, lkDropping, lkChecked, lkPressed, lkHot, lkNormal };
  struct TLook {
    TLookKind Kind = lkNormal;
    TColor Color = clNone, ColorTo = clNone, DropColor = clNone, DropColorTo = clNone;
    TColor Border = clNone, Text = clNone;
    AdvToolBar::TGradientDirection Direction = AdvToolBar::gdHorizontal;
    TBitmap* Glyph = nullptr;
  };
  virtual TLook CurrentLook() const;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Changed();  // re-size and repaint
  TCustomImageList* ToolBarImages() const;
  TCustomImageList* ToolBarDisabledImages() const;
  AdvToolBar::TButtonAppearance* StylerAppearance() const;
  void ImageSource(TCustomImageList*& List, Integer& Index, bool Painting) const;
  TFont* CaptionFontInUse() const;
  TTimer* UnHotTimer();
  void UnHotTimerTick();
  void LeaveHover();
  void SyncHoverWithCursor();

  std::unique_ptr<TAdvToolBarButtonDrawPosition> FDrawPosition;
  TTimer* FUnHotTimer = nullptr;  // owned as a component

  Integer FGroupIndex = 0;
  std::unique_ptr<TBitmap> FGlyph;
  bool FDown = false;
  TRotateDirection FRotateDirection = rdNormal;
  bool FAllowAllUp = false;
  Integer FSpacing = 4;
  bool FTransparent = true;
  Integer FOffSet = 4;
  bool FFlat = true;
  bool FMouseInControl = false;
  bool FHot = false;
  bool FMenuSel = false;
  std::unique_ptr<TBitmap> FGlyphDisabled, FGlyphHot, FGlyphDown, FGlyphChecked;
  std::unique_ptr<TBitmap> FGlyphShade;
  bool FShaded = true;
  TAdvToolButtonStyle FStyle = tasButton;
  bool FDropDownButton = false;
  TPopupMenu* FDropDownMenu = nullptr;
  bool FParentStyler = true;
  TAdvButtonState FState = absUp;
  TGlyphPosition FGlyphPosition = gpLeft;
  bool FMouseDownInControl = false;
  Integer FDropDownSectWidth = 12;
  TMenuItem* FMenuItem = nullptr;
  Integer FImageIndex = -1;
  bool FShadedForGlyph = false;
  bool FDragging = false;
  std::unique_ptr<AdvToolBar::TButtonAppearance> FAppearance;
  bool FShowCaption = false;
  bool FPropHot = false;
  std::unique_ptr<TPicture> FPicture, FPictureDisabled;
  bool FInitialDown = false;
  Integer FInternalTag = 0;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  bool FDropDownSplit = true;
  bool FForceImageIndex = false;
  bool FCanRotate = true;
  Integer FCommandID = -1;
  String FShortCutHintText;
  TShortCutHintWindow* FShortCutHint = nullptr;  // owned as a component
};

// The published toolbar button.
class TAdvToolBarButton : public TAdvCustomToolBarButton {
  KESTRANE_CLASS(TAdvToolBarButton, TAdvCustomToolBarButton)
public:
  using TAdvCustomToolBarButton::TAdvCustomToolBarButton;
};

// A thin etched line, or a gap, between groups of items.
class TAdvToolBarSeparator : public TAdvCustomToolBarControl {
  KESTRANE_CLASS(TAdvToolBarSeparator, TAdvCustomToolBarControl)
public:
  explicit TAdvToolBarSeparator(TComponent* AOwner);
  void Assign(const TPersistent* Source) override;
  TAdvSeparatorStyle SeparatorStyle() const { return FSeparatorStyle; }
  void SetSeparatorStyle(TAdvSeparatorStyle Value);
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  void AdjustSize() override;

protected:
  void Paint() override;

private:
  TAdvSeparatorStyle FSeparatorStyle = ssOffice2003;
  TColor FLineColor = clBtnShadow;
};

// ==== The toolbar ================================================================
class TAdvCustomToolBar : public TCustomControl, public IAdvStylerToolBar {
  KESTRANE_CLASS(TAdvCustomToolBar, TCustomControl)
public:
  explicit TAdvCustomToolBar(TComponent* AOwner);
  ~TAdvCustomToolBar() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  Integer GetVersionNr() const { return ToolBarVersionNr; }
  String Version() const { return VersionNrToString(GetVersionNr()); }
  void SetVersion(const String&) {}
  TToolBarState GetToolBarState() const { return FToolBarState; }
  TDockAlign Position() const { return FPosition; }
  bool Horizontal() const { return IsHorizontalAlign(FPosition); }
  TToolBarConstraints& Constraints() { return FConstraints; }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;

  // Styler binding.
  TCustomAdvToolBarStyler* ToolBarStyler() const { return FToolBarStyler; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value);
  bool ParentStyler() const { return FParentStyler; }
  void SetParentStyler(bool Value);
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const { return FCurrentToolBarStyler; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const { return FInternalToolBarStyler; }
  void StylerChanged(Integer Kind) override;
  // While compact, the clone hears the styler's changes too.
  IAdvStylerToolBar* CompactModeToolBar() const override { return FCompact ? FSelfClone : nullptr; }
  void ApplyStylerToControls();
  void InvalidateContainers();
  TDragGripStyle DragGripStyle() const;
  void SetDragGripStyle(TDragGripStyle Value);

  // Caption.
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TFont* CaptionFont() const { return FCaptionFont.get(); }
  void SetCaptionFont(const TFont* Value);
  Integer CaptionHeight() const { return FCaptionHeight; }
  void SetCaptionHeight(Integer Value);
  TCaptionPosition CaptionPosition() const { return FCaptionPosition; }
  void SetCaptionPosition(TCaptionPosition Value);
  TAlignment CaptionAlignment() const { return FCaptionAlignment; }
  void SetCaptionAlignment(TAlignment Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);

  // Plain settings.
  bool ShowRightHandle() const { return FShowRightHandle; }
  void SetShowRightHandle(bool Value);
  bool ShowOptionIndicator() const { return FShowOptionIndicator; }
  void SetShowOptionIndicator(bool Value);
  bool ShowClose() const { return FShowClose; }
  void SetShowClose(bool Value) { FShowClose = Value; }
  bool AllowFloating() const { return FAllowFloating; }
  void SetAllowFloating(bool Value);
  bool Locked() const { return FLocked; }
  void SetLocked(bool Value);
  bool AutoArrangeButtons() const { return FAutoArrangeButtons; }
  void SetAutoArrangeButtons(bool Value);
  bool AutoPositionControls() const { return FAutoPositionControls; }
  void SetAutoPositionControls(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TDockableTo DockableTo() const { return FDockableTo; }
  void SetDockableTo(TDockableTo Value) { FDockableTo = Value; }
  TDockMode DockMode() const { return FDockMode; }
  void SetDockMode(TDockMode Value) { FDockMode = Value; }
  const String& TextAutoOptionMenu() const { return FTextAutoOptionMenu; }
  const String& TextOptionMenu() const { return FTextOptionMenu; }
  bool HideOnEmpty() const { return FHideOnEmpty; }
  void SetHideOnEmpty(bool Value) { FHideOnEmpty = Value; }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  Integer CompactImageIndex() const { return FCompactImageIndex; }
  bool IsCompact() const { return FCompact; }
  bool Compact() const { return FCompact; }

  // Compact mode on a ribbon page: the toolbar shrinks to one large glow
  // button and its controls move into a full-size clone held by a compact
  // window (made through CompactWindowMaker, ToolBarHosts.h).
  bool GetCompactState() const { return FCompact; }
  // A toolbar forced compact is left alone by the page's fitting.
  bool CanAutoCompact() const { return !FCompactMode; }
  void SwitchCompact(bool Value);
  // Forced compact state; the page fits its toolbars again.
  void SetCompact(bool Value);
  Integer GetCompactWidth();
  Integer GetExpandedWidth() const;
  const String& CompactCaption() const { return FCompactCaption; }
  void SetCompactCaption(const String& Value);
  Integer CompactMinWidth() const { return FCompactMinWidth; }
  const String& CompactShortCutHint() const { return FCompactShortCutHint; }
  void SetCompactShortCutHint(const String& Value) { FCompactShortCutHint = Value; }
  TAdvCustomToolBar* SelfClone() const { return FSelfClone; }
  // The clone in a group's popup shows its buttons' key tips.
  bool CompactShortCutHintShowing() const { return FCompactShortCutHintShowing; }
  TAdvGlowButton* CompactButton() const { return FCompactBtn; }
  TWinControl* CompactWindow() const { return FCompactWindow; }
  // One flag per control of the clone's list: 1 visible, 0 hidden.
  const std::vector<Byte>& CtrlVisList() const { return FCtrlVisList; }
  bool PropertiesLoaded() const { return FPropertiesLoaded; }
  void SetPropertiesLoaded(bool Value) { FPropertiesLoaded = Value; }
  Integer PopupIndicatorWidth() const { return FPopupIndicatorWidth; }
  void SetShowPopupIndicator(bool Value);
  void SetAllowBoundChange(bool Value) { FAllowBoundChange = Value; }
  void SetRow(Integer Value) { FRow = Value; }
  Integer Row() const { return FRow; }
  TWinControl* AdvDockPanel() const { return FCurrentDock; }
  Integer MinLength() const { return FMinLength; }
  Integer MaxLength() const { return FMaxLength; }
  Integer SizeAtDock() const { return FSizeAtDock; }

  // Images.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);

  // Updating.
  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // Control lists.
  void BuildControlList();
  void BuildSequenceList(TDbgList* List, bool VisibleOnly);
  Integer ToolBarControlCount() const { return FATBControls->Count(); }
  TControl* GetToolBarControls(Integer Index) const;
  Integer IndexOfToolBarControl(const TControl* AControl) const { return FATBControls->IndexOf(AControl); }
  Integer AddToolBarControl(TControl* AControl);
  void InsertToolBarControl(Integer Index, TControl* AControl);
  void MoveToolBarControl(Integer FromIndex, Integer ToIndex);
  void EnableAllControls(bool Value);
  void MoveUpInRUList(TControl* AControl);
  void RegisterControl(TControl* AControl);
  void UnregisterControl(TControl* AControl);
  Integer IndexForPosition(Integer Index, Integer X, Integer Y) const;
  Integer ReorderByPosition(Integer Index, Integer X, Integer Y);
  void ControlBoundsChanged(TControl* AControl);
  void ControlUsed(TControl* AControl);
  void AdjustButtonSizes(bool MenuButtonsOnly);
  TDbgList* ATBControls() const { return FATBControls.get(); }
  TDbgList* RUControls() const { return FRUControls.get(); }
  TDbgList* LUHidedControls() const { return FLUHidedControls.get(); }
  TDbgList* SeqControlList() const { return FSeqControlList.get(); }

  // Arrangement and automatic size.
  void PositionControls(bool UpdateSize);
  // Ends a placement: remembers the controls' sizes and clears the flag.
  void EndControlPositioning();
  // The first listed control whose size differs from its placement's, or nil.
  TControl* ResizedSincePlacement() const;
  void AutoSizeToControls();
  void UpdateHiddenControls();
  void RestoreAllHiddenControls();
  void RestoreHiddenWhileRoom();
  bool IsHidden(const TControl* AControl) const { return FLUHidedControls->IndexOf(AControl) >= 0; }
  bool OnRibbonParent() const;
  Integer GripOffset() const;
  Integer CaptionOffset() const;
  Integer HandleLength() const;
  Integer ShrinkableLength() const;
  Integer GrowableLength() const;

  // Ribbon groups.
  void CollectButtonRows();
  Integer ButtonRows(Integer Index) const { return FButtonRows[size_t(Index)]; }
  Integer GetToolBarIndex() const;
  void SetToolBarIndex(Integer Value);
  TWinControl* FirstFocusableControl(bool CanFocusOnly) const;
  TWinControl* LastFocusableControl(bool CanFocusOnly) const;

  // Ribbon size fitting: the width one step of shrinking or growing a group
  // of glow buttons gains or costs (0: no step possible).
  Integer ShrinkButtonGroup(bool& LargeGroup, bool Apply);
  Integer ShrinkButtonGroupWidth(bool& LargeGroup);
  Integer GrowButtonGroup(Byte& Kind, bool Apply);
  Integer GrowButtonGroupWidth(Byte& Kind);
  void ShrinkToSmallest();
  void GrowToLargest();
  // The ribbon page whose look the toolbar paints with: its own page, the
  // page of the group a compact popup's clone stands for, and for a page
  // clone on the floating ribbon the page it clones (nullptr: none).
  TWinControl* EffectivePage() const;
  // The pager of the effective page (nullptr: none).
  IToolBarPager* EffectivePager() const;
  // Key tips of the glow buttons.
  void ShowShortCutHints();
  void HideShortCutHints();
  bool HandleShortCutChars(const String& Chars, Integer& Partial);
  // A glow button whose key tip was typed: clicked as by the keyboard, then
  // a compact group's popup shows its key tips, or the focus goes back.
  void FireKeyTip(TControl* Button);
  // Key-down of a focused glow button on a ribbon group: key-tip typing,
  // Esc/Up back to the pager, Left/Right through the page's groups.
  void ToolBarKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  // On a ribbon page the glow buttons' key-down, size and key-tip position
  // events come to the toolbar.
  void HookGlowButtonEvents();
  // On a pager that uses colour tones, gives its glow buttons the pager's tones.
  void ApplyPagerColorTones();
  void HookGlowButton(TAdvCustomGlowButton* Button);
  // A large glow button of an automatically arranged group fills the group
  // down to its caption band.
  void LargeButtonHeight(TControl* Button, Integer& Height);
  // Where a glow button's key tip goes when it asks for shpAuto: below a large
  // button, by row for small ones.
  void ShortCutHintPosition(TControl* Control, TShortCutHintPos& Position);

  // Seams of the option popup and the hot-button tracking, filled by their
  // own code.
  virtual void HideOptionWindow();
  virtual void HotStateChanged(TAdvCustomToolBarButton* Button);
  // The option popup's panel while it exists (the group message reaches the
  // buttons hidden there).
  TWinControl* OptionWindowPanel() const { return FOptionWindowPanel; }
  void SetOptionWindowPanel(TWinControl* Value) { FOptionWindowPanel = Value; }
  // Moves a control of the toolbar to another parent (the option popup's
  // panel) while it stays listed and keeps its toolbar.
  void ReparentKeepingRegistration(TControl* AControl, TWinControl* NewParent);

  // Painting geometry (client coordinates).
  TRect GetCaptionRect() const;
  TRect GetContentRect() const;
  TRect GetCaptionOptionRect() const;
  TRect GetRightHandleRect() const;
  bool RightHandleShown() const;
  bool DragGripPainted() const;
  void InvalidateTransparentControls();
  // What the last paint decided (for hosts and tests).
  TRect LastCaptionRect{0, 0, 0, 0};
  Integer LastMirrorBand = 0;
  Integer StepHover() const { return FStepHover; }
  bool HoverTimerRunning() const { return FTimer != nullptr; }
  bool Hot() const { return FHot; }
  bool KeyTipsActive() const { return FActive; }
  void SetKeyTipsActive(bool Value) { FActive = Value; }
  void HoverTick();

  TNotifyEvent OnClose;
  TOptionEvent OnOptionClick;
  TDockedEvent OnDocked;
  TNotifyEvent OnUnDocked;
  TCanFloatEvent OnCanFloat;

  void CMControlChange(TMessage& Message) override;
  void CMFocusChanged(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void CMShowingChanged(TMessage& Message) override;
  void Update() override;
  // Takes the dock panel as parent (nothing for nullptr or the current one).
  void Dock(TWinControl* NewDockSite);
  void SetAdvDockPanel(TWinControl* Value) { Dock(Value); }
  void UpdateImagesShade();

  // The option popup of a docked toolbar: its hidden controls (with group
  // breaks) and the "Add or Remove Buttons" and "Options" entries.
  TOptionSelectorWindow* OptionWindow() const { return FOptionWindow; }
  void UpdateOptionWindow();
  // AtPosition false: the place is computed below the right end (floating:
  // by the caption's option indicator).
  void ShowOptionWindow(Integer X, Integer Y, bool AtPosition);
  void OptionWindowHidden();
  void OptionIndicatorClick();
  void PopupOptionMenu();
  bool AutoOptionMenu() const { return FAutoOptionMenu; }
  void SetAutoOptionMenu(bool Value) { FAutoOptionMenu = Value; }
  void SetTextAutoOptionMenu(const String& Value) { FTextAutoOptionMenu = Value; }
  void SetTextOptionMenu(const String& Value) { FTextOptionMenu = Value; }
  TPopupMenu* OptionMenu() const { return FOptionMenu; }
  void SetOptionMenu(TPopupMenu* Value);
  bool HotPopupIndicator() const { return FHotPopupIndicator; }
  bool DownPopupIndicator() const { return FDownPopupIndicator; }

  // Compact mode, the popup side: the compact button drops the compact
  // window below the toolbar with the full-size clone in it.
  void ShowCompactWindow(TObject* Sender);
  void HideCompactWindow();
  // Posts "TBCompactWinHide" to the toolbar itself (the compact window does
  // so when it hides).
  void PostCompactWindowHide();
  // The compact window hid: the pager learns which compact button dropped last.
  void CompactWindowHidden();
  // A control of a smallest clone changed visibility: the page fits again.
  void UpdateControlsVisibility();
  // True while a glow button of the toolbar (or inside one of its windowed
  // controls) has its drop-down open.
  bool HasDroppedDownButton() const;
  // The compact button takes the styler's compact glow-button look.
  void RefreshCompactButton();
  TGDIPPicture* CompactPicture() const { return FICompactPicture.get(); }
  void SetCompactPicture(const TGDIPPicture* Value);
  void SetCompactImageIndex(Integer Value);
  const String& WideCompactCaption() const { return FWideCompactCaption; }
  void SetWideCompactCaption(const String& Value);
  using TCompactCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
  const TCompactCloseQueryEvent& OnCompactCloseQuery() const { return FOnCompactCloseQuery; }
  void SetOnCompactCloseQuery(TCompactCloseQueryEvent Value);
  bool CompactSmallest() const { return FCompactSmallest; }

  // Menu-bar mode: one menu button per top-level item of Menu; their
  // sub-menus drop below them; Alt, F10 and accelerators run a keyboard loop.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  // Refreshes the buttons from their items; rebuilds when an item has none.
  void UpdateMenu();
  // The temporary menu that holds a dropped item's sub-items.
  TPopupMenu* ActiveMenu() const { return FTempMenu; }
  virtual bool DropButtonMenu(TAdvCustomToolBarButton* Button);
  virtual void EndMenuLoop();
  virtual void PressMenuButton(TAdvCustomToolBarButton* Button, bool ByMouse);
  virtual bool RunMenuLoop(TAdvCustomToolBarButton* Button);
  virtual void BeginMenuLoop(TAdvCustomToolBarButton* Button);
  // The first visible, enabled button whose caption marks Key with "&".
  TAdvCustomToolBarButton* FindAcceleratorButton(Char Key) const;
  bool SetHotButton(TAdvCustomToolBarButton* Button);
  bool SetHotMenuIndex(Integer Index);
  TAdvCustomToolBarButton* HotButton() const { return FHotButton; }
  bool InMenuLoop() const { return FInMenuLoop; }
  bool MenuFocused() const { return FMenuFocused; }
  bool MenuDropped() const { return FMenuDropped; }
  // The menu's short cuts, then (ConsiderButtons) the short cuts of the
  // actions of the glow and toolbar buttons.
  bool IsShortCut(TMessage& Message, bool ConsiderButtons);
  // Posted to the toolbar itself when a dropped menu has closed.
  static constexpr UINT WM_MENUCLOSED = 0x1400;
  // A second menu merged into the bar (an MDI child's): items with a group
  // index take over the own buttons of that group.
  void MergeMenu(TMainMenu* AMenu);
  void UnmergeMenu(TMainMenu* AMenu);
  TMainMenu* MergedMenu() const { return FMergedMenu; }
  // MDI children listed at the end of the form's window menu while it drops.
  void AddMDIChildMenu(TCustomForm* ChildForm, const String& Caption);
  void RemoveMDIChildMenu(TCustomForm* ChildForm, const String& Caption);
  void RemoveAllMDIChildMenu();
  Integer MDIChildMenuCount() const { return Integer(FMDIChildMenuSL.size()); }
  // The form the toolbar stands on (through its dock panel when docked).
  TCustomForm* GetParentFormOf() const;
  // Minimise, restore and close of a maximised MDI child at the bar's end.
  bool AutoMDIButtons() const { return FAutoMDIButtons; }
  void SetAutoMDIButtons(bool Value);
  // Gives the form's window procedure back when this toolbar hooked it for
  // the MDI buttons.
  void UnhookMDIFrame();
  bool FullSize() const { return FFullSize; }
  void SetFullSize(bool Value);
  // Where the MDI buttons go (empty without an active MDI child that has a
  // system menu); Step 0 close, 1 restore, 2 minimise.
  TRect MDIButtonPlace(Integer Step) const;
  TRect MDICloseButtonRect() const;
  TRect MDIMaxButtonRect() const;
  TRect MDIMinButtonRect() const;
  bool MDIButtonsVisible() const { return FMDIButtonsVisible; }
  const String& HintOptionButton() const { return FHintOptionButton; }
  void SetHintOptionButton(const String& Value) { FHintOptionButton = Value; }
  const String& HintCloseButton() const { return FHintCloseButton; }
  void SetHintCloseButton(const String& Value) { FHintCloseButton = Value; }
  void CMHintShow(TMessage& Message) override;
  TControl* HintControl() const { return FHintCtrl; }

  // Moving by the grip: the drag loop moves a docked toolbar in its panel,
  // into another panel, or tears it off into a floating window; a floating
  // one docks where it is dropped on a panel's edge.
  bool Dragging() const { return FDraging; }
  // Runs the drag loop with the grab point (X, Y); returns when the button
  // is released or the capture is lost.
  void BeginDrag(Integer X, Integer Y);
  // One step of the loop with the cursor at (X, Y) in client coordinates.
  void DragStep(Integer X, Integer Y);
  // The dock panels a drop could go into, with their drop rectangles.
  struct TDockListEntry {
    TWinControl* Panel;
    TRect DropRect;  // screen coordinates
  };
  const std::vector<TDockListEntry>& DockList() const { return FDockList; }
  void BuildDockList();
  void EndDrag();
  // Floats the toolbar at (X, Y) (UsePoint) or at the cursor.
  void FloatToolBar(Integer X, Integer Y, bool UsePoint);
  void SetToolBarFloating(TPoint P);
  TWinControl* FloatingWindow() const { return FFloatingWindow; }
  // The close button of a floating toolbar: back to the last dock panel
  // (AutoDockOnClose) or hidden with OnClose.
  void CloseFloating();
  bool AutoDockOnClose() const { return FAutoDockOnClose; }
  void SetAutoDockOnClose(bool Value) { FAutoDockOnClose = Value; }
  // The orientation the dock panel gives: lengths and limits follow.
  void SetPosition(TDockAlign Value);
  Integer FullLength() const;
  // Rows of a floating toolbar.
  Integer FloatingRows() const { return FFloatingRows; }
  void SetFloatingRows(Integer Rows);
  Integer MaxFloatingRows() const;
  void FloatingSize(Integer& Height, Integer& Width) const;
  bool FloatingSizeForRows(Integer Rows, Integer& Height, Integer& Width) const;
  Integer GetDockedThickness(bool ForFloating) const;
  Integer OldMouseX() const { return FOldMouseX; }
  // The caption option indicator's fade (hover) and press animation; the
  // step of each runs 0..100.
  bool OptionTimerRunning() const { return FOptionTimer != nullptr; }
  Integer OptionStepHover() const { return FOptionStepHover; }
  Integer OptionStepPush() const { return FOptionStepPush; }
  void OptionTick();
  // Answers the toolbar module's "TBCompactWinHide" (the form lays out its
  // menu again), then the usual handling.
  void WndProc(TMessage& Message) override;

  // The mouse on the toolbar's own parts: the right handle and the option
  // indicator open the option popup or menu, the grip shows the move cursor;
  // a click on those parts raises no OnClick.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Click() override;
  bool OnDragGrip(Integer X, Integer Y) const;
  bool OnRightHandle(Integer X, Integer Y) const;
  bool OnFloatingCaption(Integer X, Integer Y) const;
  bool CaptionOptionIndicatorShown() const;
  bool CapOptIndicatorHot() const { return FCapOptIndicatorHot; }
  bool CapOptIndicatorDown() const { return FCapOptIndicatorDown; }
  // The caption buttons of a floating toolbar.
  TRect GetCloseButtonRect() const;
  TRect GetOptionButtonRect() const;
  TGDIPPicture* OptionPicture() const { return FOptionPicture.get(); }
  void SetOptionPicture(const TGDIPPicture* Value);
  TGDIPPicture* OptionDisabledPicture() const { return FOptionDisabledPicture.get(); }
  void SetOptionDisabledPicture(const TGDIPPicture* Value);
  // On a ribbon page: take the option indicator's picture from the pager.
  bool ParentOptionPicture() const { return FParentOptionPicture; }
  void SetParentOptionPicture(bool Value);

  // Dock rows and layout persistence.
  bool AllowBoundChange() const { return FAllowBoundChange; }
  TPersistence* Persistence() const { return FPersistence.get(); }
  bool PersistSettingLoaded() const { return FPersistSettingLoaded; }
  // Floating state and the visibility of named controls; nothing unless
  // Enabled, Key and Section are set. Load never raises.
  void SavePosition();
  void LoadPosition();
  // The customizer attached to the toolbar (set by the customizer).
  TComponent* Customizer() const { return FCustomizer; }
  void SetCustomizer(TComponent* Value) { FCustomizer = Value; }
  // After loading: the initial items are written, the customization applied.
  void CustomizerLoaded();
  // Shows the customizer's dialog when a customizer is set.
  void ShowCustomizer();

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Resize() override;
  void Paint() override;
  void LeaveDock();
  TColor HoverColor(TColor Normal, TColor Hot) const;
  void PaintCaptionBand(TCanvas* C);
  void PaintBackground(TCanvas* C);
  void PaintDragGrip(TCanvas* C);
  void PaintRightHandle(TCanvas* C);
  void PaintBorder(TCanvas* C);
  void StartHover(Integer Step);
  bool CanFit() const;
  Integer ChangeButtonGroup(bool Shrink, bool& Large, bool Apply, bool& Found);
  bool GroupHasShownControl(Integer Index, TControl*& Separator) const;
  IToolBarStylerSource* ParentStylerSource(bool& DockSource) const;

  TAntiAlias FAntiAlias = aaClearType;
  std::unique_ptr<TDbgList> FATBControls, FRUControls, FLUHidedControls;
  TCustomAdvToolBarStyler* FInternalToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FToolBarStyler = nullptr;
  TCustomAdvToolBarStyler* FCurrentToolBarStyler = nullptr;
  bool FParentStyler = true;
  Integer FDragGripWidth = 7;
  bool FHideDragGrip = false;
  Integer FPopupIndicatorWidth = 14;
  TWinControl* FCurrentDock = nullptr;
  TWinControl* FLastDock = nullptr;
  TDockAlign FPosition = daTop;
  Integer FRow = -1;
  TToolBarState FToolBarState = tsDocked;
  bool FAllowBoundChange = false;
  bool FFullSize = false;
  TDockableTo FDockableTo{daLeft, daTop, daRight, daBottom};
  TComponent* FOwner = nullptr;
  String FCaption;
  std::unique_ptr<TFont> FCaptionFont;
  bool FShowOptionIndicator = true;
  bool FShowPopupIndicator = true;
  bool FShowClose = true;
  Integer FCaptionHeight = 16;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  bool FInternalControlPositioning = false;
  // The sizes the listed controls had when they were last placed: a control
  // that resizes itself later (a caption shown, a drop-down part added)
  // gets the others moved and the toolbar resized at the next alignment.
  std::vector<TRect> FPlacedBounds;
  bool FAutoRUL = true;
  Integer FFloatingRows = 1;
  Integer FSizeAtDock = 26;
  Integer FMinLength = 60;
  Integer FMaxLength = 60;
  TToolBarState FOldState = tsDocked;
  bool FShowRightHandle = true;
  bool FAllowFloating = true;
  bool FLocked = false;
  TWinControl* FOptionWindowPanel = nullptr;
  bool FInternalControlUpdation = false;
  bool FAutoOptionMenu = false;
  String FTextAutoOptionMenu, FTextOptionMenu;
  bool FAutoArrangeButtons = true;
  bool FUpdatingControls = false;
  bool FShowCaption = false;
  TCaptionPosition FCaptionPosition = cpTop;
  TAlignment FCaptionAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FAutoPositionControls = true;
  bool FCompact = false;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  bool FActive = false;
  bool FPropertiesLoaded = false;
  Integer FCompactImageIndex = -1;
  Integer FUpdateCount = 0;
  std::unique_ptr<TDbgList> FSeqControlList;
  TDockMode FDockMode = dmAll;
  bool FDoCheckBoundChange = false;
  Integer FButtonRows[3] = {-100, -100, -100};
  bool FHideOnEmpty = false;
  bool FFirstShowing = true;
  TToolBarConstraints FConstraints;
  bool FHotPopupIndicator = false, FDownPopupIndicator = false;
  TTimer* FTimer = nullptr;  // hover fade, owned as a component while it runs
  bool FHot = false;
  Integer FTimeInc = 0;
  Integer FStepHover = 0;
  TGlowState FGlowState = gsNone;
  bool FFirstRun = true;
  bool FCompactShortCutHintShowing = false;
  bool FOldAutoPosition = false;
  bool FOldAutoSize = false, FOldAutoArrangeButtons = false;
  bool FCompactMode = false;
  bool FCompactChanging = false;
  TAdvCustomToolBar* FSelfClone = nullptr;
  TWinControl* FCompactWindow = nullptr;
  TAdvGlowButton* FCompactBtn = nullptr;
  String FCompactCaption;
  String FCompactShortCutHint;
  Integer FCompactMinWidth = 45;
  std::vector<Byte> FCtrlVisList;

  std::unique_ptr<TPersistence> FPersistence = MakeToolBarPersistence(this);
  bool FPersistSettingLoaded = false;
  TComponent* FCustomizer = nullptr;

  void MoveControlsToClone();
  void FillCtrlVisList();
  void CreateCompactButton();

  TOptionSelectorWindow* FOptionWindow = nullptr;
  TPopupMenu* FOptionMenu = nullptr;
  TPoint OptionPopupPoint(bool& Floating) const;
  std::unique_ptr<TGDIPPicture> FICompactPicture;
  String FWideCompactCaption;
  mutable bool FCompactSmallest = false;
  TCompactCloseQueryEvent FOnCompactCloseQuery;
  void CompactPictureChanged();
  void ApplyCompactImage();
  void ApplyCompactAppearance();
  bool FCapOptIndicatorHot = false, FCapOptIndicatorDown = false;
  bool FSupressClick = false;
  bool FHotCustomizedBtn = false, FDownCustomizedBtn = false;
  bool FHotCloseBtn = false, FDownCloseBtn = false;
  TCursor FOldCursor = crDefault;
  std::unique_ptr<TGDIPPicture> FOptionPicture, FOptionDisabledPicture;
  bool FParentOptionPicture = true;
  void PaintFloatingCaption(TCanvas* C);
  void PaintCaptionOptionIndicator(TCanvas* C);
  void ClearMouseParts();
  TMainMenu* FMenu = nullptr;
  TPopupMenu* FTempMenu = nullptr;
  bool FInMenuLoop = false;
  bool FMenuResult = false;
  bool FCaptureChangeCancels = false;
  bool FMenuDropped = false;
  TAdvCustomToolBarButton* FMenuButton = nullptr;
  TAdvCustomToolBarButton* FLastMenuButton = nullptr;
  TMenuItem* FButtonMenu = nullptr;
  // The items of a dropped menu that had no drawing handlers of their own:
  // the temporary menu gives them its handlers, which must not outlive it.
  struct TBorrowedHandlers {
    TMenuItem* Item;
    bool Measure, Draw;
  };
  std::vector<TBorrowedHandlers> FBorrowedHandlers;
  TAdvCustomToolBarButton* FHotButton = nullptr;
  bool FMenuFocused = false;
  TTimer* FMenuItemTimer = nullptr;
  TAdvCustomToolBarButton* FNextMenuHotButton = nullptr;
  // A press that opens a neighbour's menu, waiting until the dropped menu
  // has closed and given its items back (posted then by MenuClosed).
  struct TPendingMenuPress {
    bool Pending = false;
    TPoint At{0, 0};
    bool WithRelease = false;
  } FPendingMenuPress;
  HHOOK FKeyboardHook = nullptr;
  void RestoreButtonMenu();
  void MenuClosed();
  void MenuItemTimerTick();
  bool MenuBarMessage(TMessage& Message);
  void FreeToolBarMenuButtons();
  TMainMenu* FMergedMenu = nullptr;
  std::vector<std::pair<String, TCustomForm*>> FMDIChildMenuSL;
  std::vector<TMenuItem*> FMDIChildMenuList;
  bool FAutoMDIButtons = false;
  bool FMDIButtonsVisible = false;
  bool FHotMDIClose = false, FDownMDIClose = false, FHotMDIMax = false, FDownMDIMax = false;
  bool FHotMDIMin = false, FDownMDIMin = false;
  String FHintOptionButton, FHintCloseButton;
  TControl* FHintCtrl = nullptr;
  void DoMergeMenu();
  void UndoMergeMenu();
  void AddMDIChildItems();
  TCustomForm* ActiveMaximisedMDIChild() const;
  void DrawMDIButtons(TCanvas* C);
  void MDIMouseDown(Integer X, Integer Y);
  void MDIMouseMove(Integer X, Integer Y);
  void MDIMouseUp(Integer X, Integer Y);
  bool FDraging = false;
  Integer FOldMouseX = 0, FOldMouseY = 0;
  std::vector<TDockListEntry> FDockList;
  TWinControl* FFloatingWindow = nullptr;
  bool FAutoDockOnClose = false;
  UINT_PTR FTimerID = 0;
  bool FAutoHiding = false;
  // The form the floating window follows: that of the last dock, asked
  // afresh each time, since the form may go while the toolbar floats.
  TCustomForm* FloatingParentForm() const;
  TRect DropRectOf(TWinControl* Panel) const;
  void AddDockTargets(TWinControl* From, bool PanelsOnly);
  void FloatingTimerTick();
  // Hides and frees the floating window once the toolbar has left it, and
  // stops the timer that follows the parent form.
  void ReleaseFloatingWindow();
  // Frees the floating window whatever holds the toolbar (its destruction).
  void FreeFloatingWindow();
  TTimer* FOptionTimer = nullptr;
  Integer FOptionTimeInc = 0, FOptionStepHover = 0, FOptionStepPush = 0;
  TGlowState FOptionGlowState = gsNone;
  bool PagerUsesTones() const;
  // The colours of the tab group of the active ribbon page the toolbar sits
  // on (nullptr: none).
  TGroupAppearance* TabGroupLook() const;
  // The pager's toolbar colours while it uses colour tones (nullptr: none).
  TToolBarAppearance* PagerTonesLook() const;
  void StartOptionAnimation(Integer Step, TGlowState Phase);
  void WrapFloating(bool VisibleOnly, Integer Rows, Integer& Height, Integer& Width) const;
};

// The published toolbar.
// The width the menu system gives the widest of a popup's items, measured
// through the popup list's WM_MEASUREITEM as the items will be drawn; 0 for
// a popup without items. The widest is found by caption (and shortcut text
// when asked for) in the canvas's font.
Integer MenuSystemItemWidth(TCanvas* Canvas, TPopupMenu* Menu, bool WithShortCuts);

class TAdvToolBar : public TAdvCustomToolBar {
  KESTRANE_CLASS(TAdvToolBar, TAdvCustomToolBar)
public:
  using TAdvCustomToolBar::TAdvCustomToolBar;
};

// The button a menu-bar toolbar shows for a top-level menu item: a press,
// its accelerator or the keyboard loop drops the item's sub-menu.
class TAdvToolBarMenuButton : public TAdvCustomToolBarButton {
  KESTRANE_CLASS(TAdvToolBarMenuButton, TAdvCustomToolBarButton)
public:
  explicit TAdvToolBarMenuButton(TComponent* AOwner);
  bool IsMenuButton() const override { return true; }

protected:
  // Looks like a menu-bar item: while the toolbar is a menu bar the root item
  // of the styler's menu styler stands in for the button colours.
  TLook CurrentLook() const override;
};

// A key pressed while a ribbon page shows its groups' key tips, wherever the
// focus is: a letter or digit is typed against the key tips (a complete one
// runs its button), another key but a modifier ends the mode (Escape goes
// back to the tabs' key tips). False when the page shows no key tips or the
// key is a modifier, which pass on.
bool TypeToolBarKeyTip(TWinControl* Page, Word Key);
