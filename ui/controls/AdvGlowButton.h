#pragma once
// The glow button unit: the button's colour set (which the toolbar stylers
// and their colour schemes fill), the colour arithmetic the button and the
// ribbon share, the face painter, the key-tip window and the button itself.
//
// The button's own layout enumeration and its shading routine have
// namesakes elsewhere (the class library's speed-button layout, the toolbar
// module's shading), so they live in namespace advglowbutton.
#include <memory>

#include "classlib/ActnList.h"
#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "classlib/Menus.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/controls/GroupButton.h"

// How a face half is shaded.
enum TGDIPGradient : Byte { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

// The colour set of one glow button: per state (normal, hot, down, checked,
// disabled) an upper colour pair, a mirror (lower half) colour pair, a border
// colour and two gradients. Every setter fires OnChange only when the value
// differs; TranspHover and NoBorderDefault are plain fields the painter reads.
class TGlowButtonAppearance : public TPersistent {
  KESTRANE_CLASS(TGlowButtonAppearance, TPersistent)
public:
  TGlowButtonAppearance();
  void Assign(const TPersistent* Source) override;

#define KS_GLOW_PROP(Type, Name)                     \
  Type Name() const { return F##Name; }              \
  void Set##Name(Type Value) {                       \
    if (F##Name == Value) return;                    \
    F##Name = Value;                                 \
    Changed();                                       \
  }
  KS_GLOW_PROP(TColor, BorderColor)
  KS_GLOW_PROP(TColor, BorderColorHot)
  KS_GLOW_PROP(TColor, BorderColorDown)
  KS_GLOW_PROP(TColor, BorderColorChecked)
  KS_GLOW_PROP(TColor, BorderColorDisabled)
  KS_GLOW_PROP(TColor, BorderColorFocused)
  KS_GLOW_PROP(TColor, Color)
  KS_GLOW_PROP(TColor, ColorTo)
  KS_GLOW_PROP(TColor, ColorChecked)
  KS_GLOW_PROP(TColor, ColorCheckedTo)
  KS_GLOW_PROP(TColor, ColorDisabled)
  KS_GLOW_PROP(TColor, ColorDisabledTo)
  KS_GLOW_PROP(TColor, ColorDown)
  KS_GLOW_PROP(TColor, ColorDownTo)
  KS_GLOW_PROP(TColor, ColorHot)
  KS_GLOW_PROP(TColor, ColorHotTo)
  KS_GLOW_PROP(TColor, ColorMirror)
  KS_GLOW_PROP(TColor, ColorMirrorTo)
  KS_GLOW_PROP(TColor, ColorMirrorHot)
  KS_GLOW_PROP(TColor, ColorMirrorHotTo)
  KS_GLOW_PROP(TColor, ColorMirrorDown)
  KS_GLOW_PROP(TColor, ColorMirrorDownTo)
  KS_GLOW_PROP(TColor, ColorMirrorChecked)
  KS_GLOW_PROP(TColor, ColorMirrorCheckedTo)
  KS_GLOW_PROP(TColor, ColorMirrorDisabled)
  KS_GLOW_PROP(TColor, ColorMirrorDisabledTo)
  KS_GLOW_PROP(TGDIPGradient, Gradient)
  KS_GLOW_PROP(TGDIPGradient, GradientMirror)
  KS_GLOW_PROP(TGDIPGradient, GradientHot)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorHot)
  KS_GLOW_PROP(TGDIPGradient, GradientDown)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorDown)
  KS_GLOW_PROP(TGDIPGradient, GradientChecked)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorChecked)
  KS_GLOW_PROP(TGDIPGradient, GradientDisabled)
  KS_GLOW_PROP(TGDIPGradient, GradientMirrorDisabled)
  KS_GLOW_PROP(TColor, TextColorHot)
  KS_GLOW_PROP(TColor, TextColorDown)
  KS_GLOW_PROP(TColor, TextColorChecked)
  KS_GLOW_PROP(bool, SystemFont)
#undef KS_GLOW_PROP

  TNotifyEvent OnChange;
  // A transparent button keeps its parent's background while hot too.
  bool TranspHover = false;
  // No frame in the normal state.
  bool NoBorderDefault = false;

protected:
  void Changed() {
    if (OnChange) OnChange(this);
  }

private:
  TColor FBorderColor = clNone, FBorderColorHot = clNone, FBorderColorDown = clNone;
  TColor FBorderColorChecked = clNone, FBorderColorDisabled = clNone, FBorderColorFocused = clNone;
  TColor FColor = clNone, FColorTo = clNone, FColorChecked = clNone, FColorCheckedTo = clNone;
  TColor FColorDisabled = clNone, FColorDisabledTo = clNone, FColorDown = clNone, FColorDownTo = clNone;
  TColor FColorHot = clNone, FColorHotTo = clNone, FColorMirror = clNone, FColorMirrorTo = clNone;
  TColor FColorMirrorHot = clNone, FColorMirrorHotTo = clNone, FColorMirrorDown = clNone;
  TColor FColorMirrorDownTo = clNone, FColorMirrorChecked = clNone, FColorMirrorCheckedTo = clNone;
  TColor FColorMirrorDisabled = clNone, FColorMirrorDisabledTo = clNone;
  TGDIPGradient FGradient = ggVertical, FGradientMirror = ggVertical, FGradientHot = ggVertical;
  TGDIPGradient FGradientMirrorHot = ggVertical, FGradientDown = ggVertical, FGradientMirrorDown = ggVertical;
  TGDIPGradient FGradientChecked = ggVertical, FGradientMirrorChecked = ggVertical;
  TGDIPGradient FGradientDisabled = ggVertical, FGradientMirrorDisabled = ggVertical;
  TColor FTextColorHot = clBlack, FTextColorDown = clBlack, FTextColorChecked = clBlack;
  bool FSystemFont = true;
};

// ---- Colour arithmetic ---------------------------------------------------------------
// System colours are resolved first; the results are plain RGB.
// Each channel with its own percentage: a zero channel becomes the adjustment
// when that is positive, any other value v becomes Round(v * min(100 + a, 100) / 100).
TColor ShiftColor(TColor Color, Integer R, Integer G, Integer B);
// Percent >= 100 gives Color1, <= 0 Color2; in between each channel is the
// rounded mix, at most 255.
TColor BlendColors(TColor Color1, TColor Color2, Integer Percent);
// As BlendColors, but a clNone on one side gives the other colour.
TColor MixGlowColors(TColor C1, TColor C2, Integer P);

// The unit-wide glow animation interval in milliseconds (0 or less: no
// animation). The ribbon pager reads and sets it as its glow speed.
extern Integer GlowAnimationInterval;

namespace advglowbutton {
// ShiftColor with the same adjustment for the three channels.
TColor ShadeColor(TColor Color, Integer A);

enum TButtonLayout : Byte {
  blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom, blGlyphLeftAdjusted, blGlyphRightAdjusted,
  blGlyphTopAdjusted, blGlyphBottomAdjusted
};
}  // namespace advglowbutton

// ---- Enumerations and events ----------------------------------------------------------
enum TGlowState : Byte { gsHover, gsPush, gsNone };
enum TAdvButtonState : Byte { absUp, absDisabled, absDown, absDropDown, absExclusive };
enum TAdvButtonStyle : Byte { bsButton, bsCheck };
enum TDropDownDirection : Byte { ddDown, ddRight };
enum TDropDownPosition : Byte { dpRight, dpBottom };
enum TButtonPosition : Byte { bpStandalone, bpLeft, bpMiddle, bpRight };
enum TFocusType : Byte { ftBorder, ftHot, ftHotBorder, ftNone };
enum TShortCutHintPos : Byte {
  shpLeft, shpTop, shpRight, shpBottom, shpCenter, shpAuto, shpTopLeft, shpTopRight, shpAboveTop, shpAboveTopLeft,
  shpAboveTopRight, shpBottomLeft, shpBottomRight, shpBelowBottom, shpBelowBottomLeft, shpBelowBottomRight,
  shpBelowBottomCenter
};
enum TButtonSizeState : Byte { bsGlyph, bsLabel, bsLarge };
enum TImageListType : Byte { ipActionList, ipOwnLists };
enum TGlowButtonState : Byte { gsNormal, gsHot, gsDown };

using TGlowButtonDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas, TRect Rect, TGlowButtonState State)>;
using TSetButtonSizeEvent = std::function<void(TObject* Sender, Integer& W, Integer& H)>;
using TOnGetShortCutHintPos =
    std::function<void(TObject* Sender, TButtonSizeState ButtonSizeState, TShortCutHintPos& ShortCutHintPosition)>;

class TAdvCustomGlowButton;

// Paints the control's parent (background and face) into DC, which draws
// the control, clipped to Clip in the control's coordinates, so the parts of
// the control it then leaves unpainted show what lies behind it. False when
// the control was freed while its parent painted.
bool PaintParentBackground(TControl* Control, HDC DC, const TRect& Clip);

class TTimer;

// ---- The face painter -------------------------------------------------------------------
// The parameters of one face, in the painter's order; the painter draws (or,
// with MeasureOnly, measures and draws) and always writes ResultSize.
struct TGlowButtonPaint {
  TAdvCustomGlowButton* Button = nullptr;
  TCanvas* Canvas = nullptr;
  TRect R{};
  TColor Color = clNone, ColorTo = clNone, ColorMirror = clNone, ColorMirrorTo = clNone;
  TColor BorderColor = clNone, BorderColorFocused = clNone;
  TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
  String Caption, WideCaption;
  bool DrawCaption = true;
  TFont* Font = nullptr;
  TCustomImageList* Images = nullptr;
  TCustomImageList* DisabledImages = nullptr;
  Integer ImageIndex = -1;
  bool EnabledImage = true;
  advglowbutton::TButtonLayout Layout = advglowbutton::blGlyphLeft;
  bool DropDownButton = false;
  bool DrawDwLine = false;  // highlighted face: hot or down colours in use
  bool Enabled = true;
  bool Focus = false;
  TDropDownPosition DropDownPos = dpRight;
  TGDIPPicture* Picture = nullptr;
  TIcon* Icon = nullptr;
  TSize ForcedSize{0, 0};
  TAntiAlias AntiAlias = aaClearType;
  bool DrawPic = true;
  TBitmap* Glyph = nullptr;
  Integer CursorPart = 0;  // 0 none, 1 drop-down part, 2 main part
  bool NoFace = false;
  bool MouseInside = false;
  TButtonPosition ButtonPosition = bpStandalone;
  bool DropDownSplit = true;
  bool DrawBorder = true;
  bool OverlappedText = false;
  bool WordWrap = true;
  bool MeasureOnly = false;
  bool Rounded = true;
  bool ArrowDown = true;
  Integer Spacing = 2;
  StringTrimming Trimming = StringTrimmingNone;
  TStrings* Notes = nullptr;
  TFont* NotesFont = nullptr;
  bool Checked = false;
  bool DroppedDown = false;
  bool TranspHover = false;
  bool OnGlassQAT = false;
  Integer MarginHorz = 1, MarginVert = 1;
  bool NoBorderDefault = false;
  bool AlwaysShowAccel = false;
};
// Paints (and measures) one face; ResultSize gets the content size.
void DrawGlowButton(TGlowButtonPaint& P, TSize& ResultSize);

// Drawing routines of the painter.
void FillGlowHalf(TGPGraphics* Graphics, const TRect& R, TColor A, TColor B, TGDIPGradient Gradient, bool Upper);
void DrawRoundFrame(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer Width, Integer Height,
                    Integer Radius);
void DrawFocusFrame(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer Width, Integer Height,
                    Integer Radius);
void DrawArrow(TCanvas* Canvas, Integer X, Integer Y, TColor Color, bool Down, bool Highlight);
void DrawGPArrow(TCanvas* Canvas, const TPoint& P, TColor Color);
// Draws the picture's image at (X, Y), at most MaxWidth x MaxHeight of it
// (0: all); a BMP keys out the colour of its bottom-left pixel.
void DrawPictureAt(TGPGraphics* Graphics, Integer X, Integer Y, TGDIPPicture* Picture, Integer MaxWidth,
                   Integer MaxHeight);
void StretchPicture(TGPGraphics* Graphics, TCanvas* Canvas, const TRect& R, TGDIPPicture* Picture);
// Draws image Index of the list at (X, Y) with its colours taken to their
// grey (luminance) values; transparent pixels stay untouched.
void DrawImageGrayed(HDC DC, TCustomImageList* Images, Integer Index, Integer X, Integer Y);
// DT_HIDEPREFIX when the button's top-level window hides keyboard cues, else 0.
UINT GetHidePrefixFlag(TControl* Button);

// ---- The key-tip window -------------------------------------------------------------------
class TShortCutHintWindow : public THintWindow {
  KESTRANE_CLASS(TShortCutHintWindow, THintWindow)
public:
  explicit TShortCutHintWindow(TComponent* AOwner);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value);
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void WMEraseBkgnd(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

private:
  TColor FColor = clWhite;
  TColor FColorTo = clWhite;
};

// Gives the key-tip window its text, sizes it to the text and shows it
// top-most, without activation, at Pos relative to Control (shpAuto stands
// above the control's centre).
void ShowShortCutHintWindow(TShortCutHintWindow* Window, const String& Text, TControl* Control, TShortCutHintPos Pos);

// ---- The button --------------------------------------------------------------------------
class TAdvCustomGlowButton : public TCustomControl, public IKSStyle, public IKSTones, public IGroupButton {
  KESTRANE_CLASS(TAdvCustomGlowButton, TCustomControl)
public:
  explicit TAdvCustomGlowButton(TComponent* AOwner);
  ~TAdvCustomGlowButton() override;
  void Assign(const TPersistent* Source) override;
  void Click() override;

  // New virtual slots.
  virtual void UpdateRepeatClick(TObject* Sender);
  virtual void AfterPaint() {}
  virtual void InitBitmap(TBitmap* /*ABitmap*/) {}
  virtual void GetPicture(TGDIPPicture*& /*APicture*/) {}
  virtual Integer GetVersionNr() const { return 0x02030500; }
  virtual bool IsMenuButton() const { return false; }
  virtual bool HasBorder() const { return FBorderStyle == bsSingle; }
  virtual bool HasFocusBorder() const { return FHasFocus && (FFocusType == ftBorder || FFocusType == ftHotBorder); }
  virtual bool IsDropDown() const { return false; }
  void SetComponentStyle(TKSStyle AStyle) override;
  void SetColorTones(TColorTones ATones) override;

  void DoDropDown();
  void ExecuteClick();
  void ShowShortCutHint();
  void HideShortCutHint();
  void SetButtonSizeState(TButtonSizeState Value);
  TButtonSizeState ButtonSizeState() const { return FButtonSizeState; }
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // The size update: repaint, and with AutoSize measure and resize now.
  void UpdateSize();

  // Properties.
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value) { FDefault = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  TCustomImageList* InternalImages() const { return FInternalImages; }
  void SetInternalImages(TCustomImageList* Value) { FInternalImages = Value; }
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value);
  TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
  void SetDisabledPicture(const TGDIPPicture* Value);
  TGDIPPicture* HotPicture() const { return FIHotPicture.get(); }
  void SetHotPicture(const TGDIPPicture* Value);
  TFocusType FocusType() const { return FFocusType; }
  void SetFocusType(TFocusType Value) { FFocusType = Value; }
  TImageListType ImageListType() const { return FImageListType; }
  void SetImageListType(TImageListType Value);
  Integer MarginVert() const { return FMarginVert; }
  void SetMarginVert(Integer Value);
  Integer MarginHorz() const { return FMarginHorz; }
  void SetMarginHorz(Integer Value);
  Integer ModalResult() const { return FModalResult; }
  void SetModalResult(Integer Value) { FModalResult = Value; }
  TStringList* Notes() const { return FNotes.get(); }
  void SetNotes(const TStrings* Value);
  TFont* NotesFont() const { return FNotesFont.get(); }
  void SetNotesFont(const TFont* Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TButtonPosition Position() const { return FButtonPosition; }
  void SetPosition(TButtonPosition Value);
  Integer InitRepeatPause() const { return FInitRepeatPause; }
  void SetInitRepeatPause(Integer Value) { FInitRepeatPause = Value; }
  Integer RepeatPause() const { return FRepeatPause; }
  void SetRepeatPause(Integer Value) { FRepeatPause = Value; }
  bool RepeatClick() const { return FRepeatClick; }
  void SetRepeatClick(bool Value) { FRepeatClick = Value; }
  bool Rounded() const { return FRounded; }
  void SetRounded(bool Value);
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool ShowDisabled() const { return FShowDisabled; }
  void SetShowDisabled(bool Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  StringTrimming Trimming() const { return FTrimming; }
  void SetTrimming(StringTrimming Value);
  String Version() const;
  void SetVersion(const String&) {}
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(const TGlowButtonAppearance* Value);
  const String& WideCaption() const { return FWideCaption; }
  void SetWideCaption(const String& Value);
  bool StaticButton() const { return FStaticButton; }
  void SetStaticButton(bool Value) { FStaticButton = Value; }
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(std::unique_ptr<TIcon> Value) { FIcon = std::move(Value); }

  // Published by TAdvGlowButton.
  bool AllowAllUp() const override { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool AlwaysShowAccel() const { return FAlwaysShowAccel; }
  void SetAlwaysShowAccel(bool Value);
  bool Down() const override { return FDownChecked; }
  virtual void SetDown(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  advglowbutton::TButtonLayout Layout() const { return FLayout; }
  void SetLayout(advglowbutton::TButtonLayout Value);
  TAdvButtonStyle Style() const { return FStyle; }
  void SetStyle(TAdvButtonStyle Value) { FStyle = Value; }
  TButtonSizeState MaxButtonSizeState() const { return FMaxButtonSizeState; }
  void SetMaxButtonSizeState(TButtonSizeState Value);
  TButtonSizeState MinButtonSizeState() const { return FMinButtonSizeState; }
  void SetMinButtonSizeState(TButtonSizeState Value);
  bool DropDownButton() const { return FDropDownButton; }
  void SetDropDownButton(bool Value);
  TDropDownPosition DropDownPosition() const { return FDropDownPosition; }
  void SetDropDownPosition(TDropDownPosition Value);
  TDropDownDirection DropDownDirection() const { return FDropDownDirection; }
  void SetDropDownDirection(TDropDownDirection Value);
  bool DropDownSplit() const { return FDropDownSplit; }
  void SetDropDownSplit(bool Value) { FDropDownSplit = Value; }
  TPopupMenu* DropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value);
  TAdvButtonState State() const { return FState; }
  void SetState(TAdvButtonState Value) { FState = Value; }
  bool DroppedDown() const { return FDroppedDown; }
  TNotifyEvent OnDropDown;

  // What the glow animation is doing (for hosts and tests).
  bool GlowTimerRunning() const { return FTimer != nullptr; }
  Integer StepHover() const { return FStepHover; }
  Integer StepPush() const { return FStepPush; }
  bool Hot() const { return FHot; }
  bool IsDownDrawn() const { return FDown; }
  TTimer* RepeatTimer() const { return FRepeatTimer; }

  TGlowButtonDrawEvent OnDrawButton;
  // Set directly by hosting toolbars and the ribbon.
  TKeyEvent FOnInternalKeyDown;
  TSetButtonSizeEvent FOnSetButtonSize;
  TOnGetShortCutHintPos FOnGetShortCutHintPos;
  TNotifyEvent FOnInternalClick;
  TNotifyEvent FOnInternalDropDown;
  bool FInternalIsOnGlassQAT = false;

  // Message handlers.
  void WMPaint(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSetText(TMessage& Message) override;
  void WMSetFocus(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMLButtonDown(TMessage& Message) override;
  void WMLButtonUp(TMessage& Message) override;
  void WMLButtonDblClk(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void CNCommand(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void CMDialogChar(TMessage& Message) override;
  void CMFocusChanged(TMessage& Message) override;
  void CMButtonPressed(TMessage& Message) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  TControlActionLinkClass GetActionLinkClass() const override;
  bool CheckLinked() const { return FCheckLinked; }
  bool GroupIndexLinked() const { return FGroupIndexLinked; }

protected:
  friend class TAdvGlowButtonActionLink;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void DoEnter() override;
  void DoExit() override;

  void StartGlowTimer();
  void StartGlowTimer(Integer Interval);
  static constexpr Integer TouchGlowInterval = 20;
  void GlowTimerTick(TObject* Sender);
  void UpdateTracking();
  void ButtonPressed(Integer Group, TAdvCustomGlowButton* Button);
  void UpdateExclusive();
  void PopupDropDownMenu();
  // Paints the parent's background into Clip of the button's context.
  void PaintParentBackground(HDC DC, const TRect& Clip);
  void AppearanceChanged(TObject* Sender);
  void PictureChanged(TObject* Sender);
  void NotesChanged(TObject* Sender);
  void FreeGlowTimer();

  bool FActive = false;
  bool FDown = false;
  bool FLeftDown = false;
  bool FMouseDown = false;
  TTimer* FTimer = nullptr;
  Integer FStepHover = 0, FStepPush = 0, FTimeInc = 20;
  TGlowState FGlowState = gsNone;
  TCustomImageList* FImages = nullptr;
  Integer FImageIndex = -1;
  TAdvButtonState FState = absUp;
  bool FMouseInControl = false, FMouseEnter = false;
  bool FDownChecked = false, FInitialDown = false, FDragging = false;
  TAdvButtonStyle FStyle = bsButton;
  Integer FGroupIndex = 0;
  bool FAllowAllUp = false, FTransparent = false;
  advglowbutton::TButtonLayout FLayout = advglowbutton::blGlyphLeft;
  bool FDropDownButton = false, FDropDownSplit = true;
  TDropDownDirection FDropDownDirection = ddDown;
  TPopupMenu* FDropDownMenu = nullptr;
  TDropDownPosition FDropDownPosition = dpRight;
  std::unique_ptr<TGlowButtonAppearance> FAppearance;
  TCustomImageList *FDisabledImages = nullptr, *FInternalImages = nullptr, *FHotImages = nullptr;
  // A change of a list's images repaints the button.
  std::unique_ptr<TChangeLink> FImageChangeLink, FDisabledImageChangeLink, FHotImageChangeLink;
  std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture, FIHotPicture;
  bool FShowCaption = true;
  TAntiAlias FAntiAlias = aaClearType;
  Integer FModalResult = 0;
  bool FDefault = false, FCancel = false;
  bool FInButton = false;
  TBorderStyle FBorderStyle = bsSingle;
  TButtonPosition FButtonPosition = bpStandalone;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  bool FCheckLinked = false, FGroupIndexLinked = false;
  TFocusType FFocusType = ftBorder;
  TShortCutHintWindow* FShortCutHint = nullptr;
  TShortCutHintPos FShortCutHintPos = shpTop;
  String FShortCutHintText;
  bool FShowDisabled = true;
  bool FDroppedDown = false;
  bool FOverlappedText = false;
  Integer FSpacing = 2;
  bool FAutoSize = false, FWordWrap = true;
  bool FDoAutoSize = false, FFirstPaint = true;
  Integer FMarginVert = 1, FMarginHorz = 1;
  bool FRounded = true;
  String FWideCaption;
  StringTrimming FTrimming = StringTrimmingNone;
  TTimer* FRepeatTimer = nullptr;
  Integer FInitRepeatPause = 400, FRepeatPause = 100;
  bool FRepeatClick = false;
  bool FPainting = false;
  TButtonSizeState FButtonSizeState = bsLarge, FMaxButtonSizeState = bsLarge, FMinButtonSizeState = bsGlyph;
  advglowbutton::TButtonLayout FOldLayout = advglowbutton::blGlyphLeft;
  TDropDownPosition FOldDropDownPosition = dpRight;
  TCustomForm* FParentForm = nullptr;
  bool FIsVista = false;
  std::unique_ptr<TStringList> FNotes;
  std::unique_ptr<TFont> FNotesFont;
  bool FGotButtonClick = false;
  bool FHasFocus = false, FStaticButton = false, FKeepDown = false;
  TImageListType FImageListType = ipActionList;
  TKSStyle FCompStyle = tsCustom;
  bool FAlwaysShowAccel = false;
  bool FHot = false;
  bool FDefaultPicDrawing = true, FDefaultCaptionDrawing = true;
  bool FCustomizerCreated = false;
  Integer FCommandID = -1;
  std::unique_ptr<TIcon> FIcon;

  friend class TAdvGlowButton;
};

// The link between a glow button and its action: beside the control's
// caption, enabled state, hint and visibility it passes on the checked state
// (as Down), the group index and the image index, each only while the button
// still shows the action's value.
class TAdvGlowButtonActionLink : public TControlActionLink {
  KESTRANE_CLASS(TAdvGlowButtonActionLink, TControlActionLink)
public:
  explicit TAdvGlowButtonActionLink(TAdvCustomGlowButton* AClient);
  void SetAction(TBasicAction* Value) override;
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(Integer Value) override;
  void SetImageIndex(Integer Value) override;

private:
  TAdvCustomGlowButton* FButton;
  Integer FImageIndex = -1;  // the image index last passed on
};

class TAdvGlowButton : public TAdvCustomGlowButton {
  KESTRANE_CLASS(TAdvGlowButton, TAdvCustomGlowButton)
public:
  explicit TAdvGlowButton(TComponent* AOwner) : TAdvCustomGlowButton(AOwner) {}
  // The size the button needs in a size state.
  void CalcSizeForState(TButtonSizeState S, TSize& Size);
};
