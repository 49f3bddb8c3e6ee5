/*
 * Declares a window control that shows a row of panels and takes its colours from a styler
 * component that can serve several bars. Ownership runs downwards: the bar owns the panel
 * collection, and each panel owns its progress settings, image indexes and hint data. Changes
 * travel upwards: progress settings tell their panel, and a panel reaches the bar through its
 * collection. A styler works sideways, keeping a list of bars and notifying them from its
 * appearance handler. Back pointers, stylers and image lists are plain pointers, so they have to
 * be detached before their target dies.
 */
#pragma once
// The Office-style status bar: typed panels (rich text, text, clock, date,
// key states, progress, images, animation, shortened paths), their styler
// with a light and a dark look, the bar with its 100 ms timer, mouse and
// hint handling, and its painter.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/FileSys.h"
#include "classlib/Lists.h"
#include "classlib/StdCtrls.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/html/MiniHtml.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/foundation/style/AdvStyleIF.h"

// Declared ahead because the styler and the progress settings point to the bar and the panel
// before either class is defined. Pointers are enough there; code that calls into them needs the
// full classes below.
class TAdvOfficeStatusBar;
class TAdvOfficeStatusPanel;

// The module's own colour classes; the toolbar styler has namesakes with
// other fields.
namespace AdvOfficeStatusBar {

// p >= 100 gives A, p <= 0 gives B, else the channel-wise mix, rounded.
TColor BlendColors(TColor A, TColor B, Integer Percent);

// The colours of one panel look in three states (normal, hot, down).
class TVistaBackground : public TPersistent {
  KESTRANE_CLASS(TVistaBackground, TPersistent)
public:
  TVistaBackground();
  void Assign(const TPersistent* Source) override;
  // Fired after the field has been written, so a handler that reads the object back gets the new
  // value. The sender is this object, which lets one handler serve several appearances.
  TNotifyEvent OnChange;

// Setter that notifies only on a real change. The comparison comes first, so while FSteps holds
// 64, SetSteps(64) returns without a call to OnChange, and SetSteps(32) stores 32 and then fires.
// The name is pasted after an F, so each property needs a field of exactly that name.
#define KS_SB_PROP_A(Type, Name)        \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    if (F##Name == Value) return;       \
    F##Name = Value;                    \
    Changed();                          \
  }
// Setter that only stores. The hot colours use it, so changing one does not fire OnChange, and a
// listener sees the new colour only when it next reads the object.
#define KS_SB_PROP_C(Type, Name)        \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) { F##Name = Value; }
  KS_SB_PROP_A(Integer, Steps)
  KS_SB_PROP_A(TColor, Color)
  KS_SB_PROP_A(TColor, ColorTo)
  KS_SB_PROP_A(TColor, ColorMirror)
  KS_SB_PROP_A(TColor, ColorMirrorTo)
  KS_SB_PROP_A(TColor, BorderColor)
  KS_SB_PROP_A(TColor, TextColor)
  KS_SB_PROP_A(TColor, ColorDown)
  KS_SB_PROP_A(TColor, ColorDownTo)
  KS_SB_PROP_A(TColor, ColorMirrorDown)
  KS_SB_PROP_A(TColor, ColorMirrorDownTo)
  KS_SB_PROP_A(TColor, BorderColorDown)
  KS_SB_PROP_A(TColor, TextColorDown)
  KS_SB_PROP_C(TColor, ColorHot)
  KS_SB_PROP_C(TColor, ColorHotTo)
  KS_SB_PROP_C(TColor, ColorMirrorHot)
  KS_SB_PROP_C(TColor, ColorMirrorHotTo)
  KS_SB_PROP_C(TColor, BorderColorHot)
  KS_SB_PROP_C(TColor, TextColorHot)
#undef KS_SB_PROP_A
#undef KS_SB_PROP_C
  TFontStyles TextStyle() const { return FTextStyle; }
  // Unlike the colour setters this one does not compare, so assigning the style already in place
  // still fires OnChange.
  void SetTextStyle(TFontStyles Value) {
    FTextStyle = Value;
    Changed();
  }

private:
  void Changed() { Fire(OnChange, this); }
  Integer FSteps = 64;
  // The colours carry no initialiser here, unlike FSteps, so the constructor is the place to give
  // them their first values. The comparing setters read the old value, so it has to be defined
  // before the first assignment.
  TColor FColor, FColorTo, FColorMirror, FColorMirrorTo, FBorderColor, FTextColor;
  TFontStyles FTextStyle;
  TColor FColorMirrorDownTo, FColorHot, FColorMirrorDown, FColorDownTo, FTextColorDown, FColorDown, FColorHotTo,
      FBorderColorDown, FColorMirrorHot, FBorderColorHot, FColorMirrorHotTo, FTextColorHot;
};

// A list with bounds checks that name the access.
class TDbgList : public TList {
  KESTRANE_CLASS(TDbgList, TList)
public:
  // The result is untyped: the bounds check covers the index, not what the pointer refers to. The
  // caller has to cast back to exactly the type that was stored.
  void* GetItemsEx(Integer Index) const;
  void SetItemsEx(Integer Index, void* Value);
};

}  // namespace AdvOfficeStatusBar

// ---- Styler ------------------------------------------------------------------------------
class TCustomAdvOfficeStatusBarStyler : public TComponent {
  KESTRANE_CLASS(TCustomAdvOfficeStatusBarStyler, TComponent)
public:
  explicit TCustomAdvOfficeStatusBarStyler(TComponent* AOwner);
  ~TCustomAdvOfficeStatusBarStyler() override;
  void Assign(const TPersistent* Source) override;

  // Registers a bar for later notifications. The list holds plain pointers and does not keep the
  // bar alive, so each AddControl needs a matching RemoveControl before the bar is destroyed, or a
  // later walk over the list would meet a dangling pointer.
  void AddControl(TAdvOfficeStatusBar* StatusBar);
  void RemoveControl(TAdvOfficeStatusBar* StatusBar);
  void NotifyControls(Integer Kind);
  Integer ControlCount() const { return FControlList->Count(); }

  // The styler keeps ownership of both looks. Callers may edit the object through the pointer, but
  // must not delete it or keep the pointer longer than the styler lives.
  AdvOfficeStatusBar::TVistaBackground* PanelAppearanceLight() const { return FPanelAppearanceLight.get(); }
  AdvOfficeStatusBar::TVistaBackground* PanelAppearanceDark() const { return FPanelAppearanceDark.get(); }
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
  // Only records the wish. No bar is notified and no colour is changed by this call itself.
  void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  Integer BlendFactor() const { return FBlendFactor; }
  // Stored as given, with no range check and no notification, so bars already on screen are not
  // told of a new factor.
  void SetBlendFactor(Integer Value) { FBlendFactor = Value; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Has the signature of TNotifyEvent, so it can hang on the OnChange of either look. It ignores
  // the sender and passes kind 1 in both cases, so the bars cannot tell from it which look
  // changed.
  void AppearanceChanged(TObject* Sender) { NotifyControls(1); }
  // Declared ahead of the two looks, and members are destroyed in reverse order. The list
  // therefore outlives both of them, and a look that fires while it is being torn down still finds
  // a list to walk.
  std::unique_ptr<AdvOfficeStatusBar::TDbgList> FControlList;
  bool FAutoThemeAdapt = false;
  Integer FBlendFactor = 50;
  std::unique_ptr<AdvOfficeStatusBar::TVistaBackground> FPanelAppearanceLight;
  std::unique_ptr<AdvOfficeStatusBar::TVistaBackground> FPanelAppearanceDark;
  TColor FBorderColor;
};

// The hidden control that carries a panel's Office hint to the Office hint
// component, which looks for a published "OfficeHint".
class TDummyHintControl : public TControl {
  KESTRANE_CLASS(TDummyHintControl, TControl)
public:
  explicit TDummyHintControl(TComponent* AOwner);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  // Passes the value to the Assign of the control's own hint object instead of adopting the
  // pointer. OfficeHint() therefore keeps returning the same object, and the caller still owns
  // what it passed in.
  void SetOfficeHint(TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }

private:
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
};

// ---- Panels ----------------------------------------------------------------------------------
enum TAdvOfficeStatusPanelStyle : Byte {
  // The numeric values follow the order of the list, starting with psHTML at 0, which is also the
  // style of a new panel. Adding a style at the end leaves the existing values as they are;
  // inserting one shifts all that follow it.
  psHTML, psText, psOwnerDraw, psTime, psDate, psNumLock, psCapsLock, psScrollLock, psProgress, psImage,
  psImageList, psAnimation, psEllipsText, psFileEllipsText
};
enum TAdvOfficeStatusPanelBevel : Byte { pbNone, pbLowered, pbRaised };
enum TPanelAppearanceStyle : Byte { psLight, psDark };
enum TProgressIndication : Byte { piPercentage, piAbsolute, piNone };
enum TURLStyle : Byte { usUnderline, usNone };

// The settings of a progress panel.
class TProgressStyle : public TPersistent {
  KESTRANE_CLASS(TProgressStyle, TPersistent)
public:
  explicit TProgressStyle(TAdvOfficeStatusPanel* aOwner);
  void Assign(const TPersistent* Source) override;

  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  // The fraction (Position - Min) / (Max - Min) in whole per cent, held to
  // 0..100; 0 when the range is empty or inverted. Painting and the repaint
  // decision both use it.
  Integer Percent() const;

// Unlike the appearance setters, these do not compare: assigning the same value still goes to
// UpdateOwnerPanel. The field is written first, so the panel already sees the new setting when it
// is told. When setting many properties in a row, expect one call for each.
#define KS_PS_PROP(Type, Name)          \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    F##Name = Value;                    \
    UpdateOwnerPanel();                 \
  }
  KS_PS_PROP(TProgressIndication, Indication)
  KS_PS_PROP(TColor, Background)
  KS_PS_PROP(TColor, Level0Color)
  KS_PS_PROP(TColor, Level0ColorTo)
  KS_PS_PROP(TColor, Level1Color)
  KS_PS_PROP(TColor, Level1ColorTo)
  KS_PS_PROP(TColor, Level2Color)
  KS_PS_PROP(TColor, Level2ColorTo)
  KS_PS_PROP(TColor, Level3Color)
  KS_PS_PROP(TColor, Level3ColorTo)
  KS_PS_PROP(Integer, Level1Perc)
  KS_PS_PROP(Integer, Level2Perc)
  KS_PS_PROP(TColor, BorderColor)
  KS_PS_PROP(bool, ShowBorder)
  KS_PS_PROP(bool, Stacked)
  KS_PS_PROP(bool, ShowPercentage)
  KS_PS_PROP(bool, CompletionSmooth)
  KS_PS_PROP(bool, ShowGradient)
  KS_PS_PROP(String, Suffix)
  KS_PS_PROP(String, Prefix)
#undef KS_PS_PROP
  TColor BackGround() const { return FBackground; }
  // A second spelling of the Background property. It forwards to the generated setter, so both
  // names write FBackground and both update the owner panel.
  void SetBackGround(TColor Value) { SetBackground(Value); }

private:
  // Whole per cents are coarser than positions, which is what makes them useful for deciding on a
  // repaint. In a range of 0 to 1000, the positions 500 and 504 both give 50, so the bar would
  // look the same.
  void UpdatePercent();
  void UpdateOwnerPanel();
  // The defaults agree with each other: position 0 in the range 0 to 100 is 0 per cent, which is
  // also the starting value of FOldPerc. Changing one default means checking the others.
  Integer FMin = 0, FPosition = 0, FMax = 100, FOldPerc = 0;
  TProgressIndication FIndication = piPercentage;
  TColor FBackground = clNone;
  // Back pointer, not ownership: the panel holds this object in FProgressStyle. The setters go
  // through it, so it has to be set before any of them is called.
  TAdvOfficeStatusPanel* FOwner;
  TColor FLevel0Color, FLevel0ColorTo, FLevel1Color, FLevel1ColorTo, FLevel2Color, FLevel2ColorTo, FLevel3Color,
      FLevel3ColorTo;
  Integer FLevel1Perc = 70, FLevel2Perc = 90;
  TColor FBorderColor;
  bool FShowBorder = false, FStacked = false, FShowPercentage = true, FCompletionSmooth = false,
       FShowGradient = true;
  String FSuffix, FPrefix;
};

// A panel is a collection item, not a window: it holds settings and state, while mouse input,
// timer and painting belong to the bar. Several setters only store their value, so not every
// change leads to a repaint by itself.
class TAdvOfficeStatusPanel : public TCollectionItem {
  KESTRANE_CLASS(TAdvOfficeStatusPanel, TCollectionItem)
public:
  explicit TAdvOfficeStatusPanel(TCollection* Collection);
  ~TAdvOfficeStatusPanel() override;
  void BeforeDestruction() override;
  void Assign(const TPersistent* Source) override;
  String DisplayName() const override;

  const String& Text() const { return FText; }
  void SetText(const String& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TAdvOfficeStatusPanelBevel Bevel() const { return FBevel; }
  // Stores only. A bevel changed at run time shows when something else causes the next paint.
  void SetBevel(TAdvOfficeStatusPanelBevel Value) { FBevel = Value; }
  TAdvOfficeStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TAdvOfficeStatusPanelStyle Value);
  const String& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const String& Value);
  const String& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const String& Value);
  TProgressStyle* Progress() const { return FProgressStyle.get(); }
  void SetProgress(const TProgressStyle* Value);
  Integer HTMLOffsetX() const { return FHTMLOffsetX; }
  void SetHTMLOffsetX(Integer Value);
  Integer HTMLOffsetY() const { return FHTMLOffsetY; }
  void SetHTMLOffsetY(Integer Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  Integer ImageIndexes(Integer Index) const;
  void SetImageIndexes(Integer Index, Integer Value);
  // Empties the list without notifying the bar. ImageCount() is 0 afterwards, while the separate
  // single ImageIndex keeps its value.
  void ClearImageIndexes() { FImageIndexes->Clear(); }
  Integer ImageCount() const { return FImageIndexes->Count(); }
  TCustomImageList* AnimationImages() const { return FAnimationImages; }
  void SetAnimationImages(TCustomImageList* Value);
  Integer AnimationDelay() const { return FAnimationDelay; }
  // Negative values are ignored and the old delay stays: with a delay of 5, setting -1 leaves 5.
  // Zero is accepted and is also the default.
  void SetAnimationDelay(Integer Value) {
    if (Value >= 0) FAnimationDelay = Value;
  }
  bool Animated() const { return FAnimated; }
  void SetAnimated(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TPanelAppearanceStyle AppearanceStyle() const { return FAppearanceStyle; }
  void SetAppearanceStyle(TPanelAppearanceStyle Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  bool Button() const { return FButton; }
  void SetButton(bool Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  Integer MinWidth() const { return FMinWidth; }
  // Changes the limit, not the current width. A panel 50 wide stays 50 after SetMinWidth(80) until
  // other code applies the limit.
  void SetMinWidth(Integer Value) { FMinWidth = Value; }
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  void ParentBiDiModeChanged();
  bool UseRightToLeftReading() const;
  bool UseRightToLeftAlignment() const;

  TRect Rect() const;
  void StepIt();
  Integer AnimIndex() const { return FAnimIndex; }
  bool UpdateNeeded() const { return FUpdateNeeded; }
  // The panel stores no pointer to the bar. The route leads through its collection, which knows
  // the bar, so a panel without a collection has no bar to reach.
  TAdvOfficeStatusBar* StatusBar() const;

private:
  // Lets the bar work on private state directly. FUpdateNeeded, for one, has a public getter but
  // no setter, so only code of the panel or the bar can change it.
  friend class TAdvOfficeStatusBar;
  void NotifyAndFire(bool AllItems);
  String FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TAdvOfficeStatusPanelBevel FBevel = pbNone;
  TBiDiMode FBiDiMode = bdLeftToRight;
  // Starts true, so a new panel follows the reading order of the bar instead of holding to its own
  // FBiDiMode.
  bool FParentBiDiMode = true;
  TAdvOfficeStatusPanelStyle FStyle = psHTML;
  bool FUpdateNeeded = false;
  String FTimeFormat, FDateFormat;
  Integer FAnimIndex = 0;
  std::unique_ptr<TProgressStyle> FProgressStyle;
  Integer FHTMLOffsetY = 1, FHTMLOffsetX = 1;
  Integer FImageIndex = -1;
  // The indexes are numbers kept as entries of a string list, so the indexed getter and setter
  // have to convert between the two. ImageCount() counts these entries and takes no account of
  // FImageIndex.
  std::unique_ptr<TStringList> FImageIndexes;
  // Borrowed and null until assigned, so test it before use. A collection item is not a component
  // and gets no Notification of its own when the image list is freed; the bar's override is where
  // that can be caught and this pointer cleared.
  TCustomImageList* FAnimationImages = nullptr;
  Integer FAnimationDelay = 0;
  bool FAnimated = false;
  bool FEnabled = true;
  TPanelAppearanceStyle FAppearanceStyle = psLight;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  bool FButton = false;
  bool FAutoSize = false;
  Integer FMinWidth = 20;
};

class TAdvOfficeStatusPanels : public TCollection {
  KESTRANE_CLASS(TAdvOfficeStatusPanels, TCollection)
public:
  explicit TAdvOfficeStatusPanels(TAdvOfficeStatusBar* StatusBar);
  // The cast is unchecked here and in GetItem. It holds only as long as the collection creates
  // items of TAdvOfficeStatusPanel or a class derived from it, which the constructor settles
  // through the item class it hands to the base.
  TAdvOfficeStatusPanel* Add() { return static_cast<TAdvOfficeStatusPanel*>(TCollection::Add()); }
  TAdvOfficeStatusPanel* GetItem(Integer Index) const { return static_cast<TAdvOfficeStatusPanel*>(Items(Index)); }
  void SetItem(Integer Index, const TAdvOfficeStatusPanel* Value) { SetItems(Index, Value); }
  TPersistent* GetOwner() const override;
  TAdvOfficeStatusBar* StatusBar() const { return FStatusBar; }
  TNotifyEvent OnChange;

protected:
  // In the VCL collection model a null Item means that the collection as a whole changed, for
  // example after an insertion or deletion; otherwise Item is the one panel that changed. Test for
  // null before using it.
  void Update(TCollectionItem* Item) override;

private:
  TAdvOfficeStatusBar* FStatusBar;
};

// ---- Painting inputs ---------------------------------------------------------------------
enum TGaugeOrientation : Byte { goHorizontal, goVertical };
// Everything the gauge painter needs in one flat record, so it depends on neither panel nor bar.
// Apart from the strings, the members have no defaults, so a caller has to fill in every one
// before calling DrawGauge. Font is borrowed and must stay alive during the call.
struct TGaugeSettings {
  TColor Level0Color, Level0ColorTo, Level1Color, Level1ColorTo, Level2Color, Level2ColorTo, Level3Color,
      Level3ColorTo;
  Integer Level1Perc, Level2Perc;
  TColor BorderColor;
  bool ShowBorder, Stacked, ShowPercentage;
  TFont* Font;
  bool CompletionSmooth, ShowGradient;
  Integer Steps;
  Integer Position;
  TColor BackgroundColor;
  TGaugeOrientation Orientation;
  bool IsPercent;
  String Suffix, Prefix, Text;
};

// N bands (0 counts as 1) from A to B over R.
void FillStatusGradient(TCanvas* Canvas, TColor A, TColor B, Integer N, const TRect& R, bool Horizontal);
// The progress bar of a panel; Value in per cent.
void DrawGauge(TCanvas* Canvas, TRect R, Integer Value, const TGaugeSettings& Settings);
// A path shortened in the middle ("...\") until it fits Width on the canvas.
String FitPath(TCanvas* Canvas, const String& Path, Integer Width);

// ---- The bar ---------------------------------------------------------------------------------
using TDrawPanelEvent = std::function<void(TAdvOfficeStatusBar* StatusBar, TAdvOfficeStatusPanel* Panel, const TRect& Rect)>;
using TPanelClick = std::function<void(TObject* Sender, Integer PanelIndex)>;
using TAnchorClick = std::function<void(TObject* Sender, const String& Anchor)>;

// Besides being a control, the bar implements IKSTones, so code that knows only that interface can
// hand it a set of colour tones through SetColorTones.
class TAdvOfficeStatusBar : public TCustomControl, public IKSTones {
  KESTRANE_CLASS(TAdvOfficeStatusBar, TCustomControl)
public:
  explicit TAdvOfficeStatusBar(TComponent* AOwner);
  ~TAdvOfficeStatusBar() override;

  TAdvOfficeStatusPanels* Panels() const { return FPanels.get(); }
  // Copies into the existing collection, so the pointer from Panels() stays valid. In the VCL
  // manner Assign rebuilds the items, so pointers to single panels should not be kept across this
  // call.
  void SetPanels(const TAdvOfficeStatusPanels* Value) { FPanels->Assign(Value); }
  TCustomAdvOfficeStatusBarStyler* Styler() const { return FOfficeStatusBarStyler; }
  void SetStyler(TCustomAdvOfficeStatusBarStyler* Value);
  void RemoveStyler();
  TCustomAdvOfficeStatusBarStyler* CurrentStyler() const { return FCurrentOfficeStatusBarStyler; }
  TCustomAdvOfficeStatusBarStyler* InternalStyler() const { return FInternalOfficeStatusBarStyler; }
  // Asks for a repaint of the whole bar and returns; the painting follows later. Several calls
  // before the next paint message lead to a single paint, so calling it repeatedly is cheap.
  void StylerChanged() { Invalidate(); }

  const String& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const String& Value);
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  bool ShowSplitter() const { return FShowSplitter; }
  void SetShowSplitter(bool Value);
  Integer StretchPanel() const { return FStretchPanel; }
  void SetStretchPanel(Integer Value);
  bool AnchorHint() const { return FAnchorHint; }
  void SetAnchorHint(bool Value) { FAnchorHint = Value; }
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TPictureContainer* PictureContainer() const { return FContainer; }
  void SetPictureContainer(TPictureContainer* Value);
  TColor URLColor() const { return FURLColor; }
  // Stored without a repaint, like the link style below. Links already on screen keep their old
  // look until the next paint.
  void SetURLColor(TColor Value) { FURLColor = Value; }
  TURLStyle URLStyle() const { return FURLStyle; }
  void SetURLStyle(TURLStyle Value) { FURLStyle = Value; }
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  bool Metro() const { return FMetro; }
  String Version() const { return u"1.5.3.1"; }

  // Layout and state.
  TRect GetPanelRect(Integer Index) const;
  Integer GetPanel(Integer X) const;
  bool ShowsSizeGrip() const;
  virtual bool IsParentSizable() const;
  void UpdatePanel(Integer Index, bool Refresh);
  void InvalidatePanel(Integer Index);
  void AutoSizePanels();
  Integer TimerCount() const { return FTimerCount; }
  Integer HotPanelIndex() const { return FHotPanelIndex; }
  Integer DownPanelIndex() const { return FDownPanelIndex; }
  TDummyHintControl* DummyHintControl() const { return FDummyHintControl; }

  void SetColorTones(TColorTones ATones) override;

  // The clock the timed panels read; replaceable so that a test decides
  // what time it is.
  std::function<TDateTime()> Now;
  // One timer tick (what WM_TIMER does).
  void TimerTick();

  // A std::function that is empty until assigned. Calling an empty one throws
  // std::bad_function_call, so test it before the call; the same goes for the other events of this
  // type below.
  TDrawPanelEvent OnDrawPanel;
  TNotifyEvent OnHint;
  // The handlers receive an index, not a panel pointer. The index is good for the moment of the
  // call: inserting, deleting or mirroring panels can make it mean another panel.
  TPanelClick OnPanelClick, OnPanelDblClick, OnPanelRightClick;
  TAnchorClick OnAnchorClick, OnAnchorEnter, OnAnchorExit;

  // Every full paint of the bar counts one (how tests see repaints).
  Integer PaintCount() const { return FPaintCount; }

  void WndProc(TMessage& Message) override;
  void WMTimer(TMessage& Message) override;
  // A nonzero result tells Windows that the background is already dealt with, which avoids the
  // flicker of erasing before painting. In return Paint has to cover the whole client area, or old
  // pixels stay visible.
  void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
  void WMLButtonDblClk(TMessage& Message) override;
  // Windows asks this before it delivers mouse input, and the code left in Result decides whether
  // the point counts as client area or as part of a frame. A point reported as frame does not
  // arrive at MouseDown.
  void WMNCHitTest(TMessage& Message) override;
  void CMHintShow(TMessage& Message) override;
  // Once the pointer has left the bar no further MouseMove arrives, so a highlight set there has
  // to be taken back here.
  void CMMouseLeave(TMessage& Message) override;
  void CMSysFontChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  void CMSysColorChange(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  // In the form designer a nonzero result sends the mouse to the control instead of letting the
  // designer select or drag it. Dragging a panel edge depends on that.
  void CMDesignHitTest(TMessage& Message) override;
  void CMWinIniChange(TMessage& Message) override;
  // Panels that follow the bar's reading order take the new one.
  void CMBiDiModeChanged(TMessage& Message) override;
  // Form designer: the panel whose right edge lies within 2 pixels of X.
  Integer SplitterAt(Integer X) const;
  // Mirrors the panel order; the first and last panels swap their widths.
  void FlipChildren(bool AllLevels);
  void CMParentFontChanged(TMessage& Message) override;

protected:
  // Runs each time the window handle is created, which can happen more than once in the life of a
  // control. Whatever is bound to the handle, such as a window timer, has to be set up again here
  // and not just in the constructor.
  void CreateWnd() override;
  void Loaded() override;
  // The framework's word that a component is being inserted or removed. The stylers, image lists
  // and picture container are held as plain pointers, so each one that matches a removed component
  // must be set to null, including those held by panels.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void UpdateTimedPanels();
  virtual bool DoHint();

public:
  // With AutoHint, the application's hint action puts its hint in the
  // simple text (simple mode or no panels) or in the first panel, unless
  // OnHint takes it; true when the bar carried the action out.
  bool ExecuteAction(TBasicAction* Action);

protected:
  virtual void DrawPanel(TAdvOfficeStatusPanel* Panel, const TRect& R);

private:
  // Gives the collection and its panels access to the private parts of the bar, such as
  // PanelsChanged, without making them public.
  friend class TAdvOfficeStatusPanels;
  friend class TAdvOfficeStatusPanel;
  void PanelsChanged(TObject* Sender);
  void SyncToSystemFont();
  void DrawPanels();
  void DrawSimplePanel();
  void DrawPanelBackground(TAdvOfficeStatusPanel* Panel, const TRect& R);
  void DrawVistaBox(const TRect& R, TColor Clr, TColor ClrTo, TColor Mirror, TColor MirrorTo, TColor Border);
  void DrawSizeGrip(const TRect& R);
  // Measuring and drawing share one routine, so that both work from the same font and flags.
  // Measured is passed by reference and carries the size back to the caller. Text is passed by
  // value, so shortening it inside leaves the caller's string alone.
  void DrawPanelText(TAlignment Alignment, Integer Flags, TRect& Measured, bool AddEllipsis, bool Draw,
                     bool Enabled, TFont* Font, String Text, const TRect& R);
  TRect PaintPanelRect(Integer Index) const;
  // Anchor and Title are outputs; use them only when the result is true.
  bool GetAnchorAt(Integer X, Integer Y, String& Anchor, String& Title);
  void OpenAnchor(const String& Anchor);
  TColor RibbonFrameColor() const;

  // All three start as null. Keep them apart: Styler() returns the second and CurrentStyler() the
  // third. The same object may stand in more than one, so clearing a single pointer is not enough
  // when a styler goes away.
  TCustomAdvOfficeStatusBarStyler* FInternalOfficeStatusBarStyler = nullptr;
  TCustomAdvOfficeStatusBarStyler* FOfficeStatusBarStyler = nullptr;
  TCustomAdvOfficeStatusBarStyler* FCurrentOfficeStatusBarStyler = nullptr;
  // Members declared below this one are destroyed before it. If panels still report to the bar
  // while they die, the collection has to be released in the destructor body, while the rest of
  // the bar is intact.
  std::unique_ptr<TAdvOfficeStatusPanels> FPanels;
  String FSimpleText;
  TCursor FOldCursor = crDefault;
  bool FSimplePanel = false, FSizeGrip = true, FUseSystemFont = true, FAutoHint = false;
  TColor FURLColor;
  TURLStyle FURLStyle = usUnderline;
  // SetTimer returns 0 on failure, so 0 can stand for no running timer. Test it before calling
  // KillTimer.
  UINT_PTR FTimerID = 0;
  Integer FTimerCount = 0;
  TCustomImageList* FImages = nullptr;
  Integer FMousePanel = -1;
  String FAnchor;
  bool FAnchorHint = false;
  TPictureContainer* FContainer = nullptr;
  // Panel indexes start at 0, so -1 matches no panel. Check for it before passing one of these to
  // GetItem, and reset them when panels are removed, since a stored index does not follow its
  // panel.
  Integer FHotPanelIndex = -1, FDownPanelIndex = -1;
  // Constructed with an owner component, which in the VCL model frees what it owns. A plain
  // pointer is therefore used here; a smart pointer beside an owner would delete the control
  // twice.
  TDummyHintControl* FDummyHintControl = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  TAntiAlias FAntiAlias = aaClearType;
  Integer FStretchPanel = -1;
  Integer FSizePanel = -1;
  TPoint FHitTest{};
  Integer FSizeDownX = 0, FSizeWidth = 0;
  bool FShowSplitter = true;
  // Has a public getter but no public setter, so users of the bar can read the mode but not switch
  // it directly.
  bool FMetro = false;
  Integer FPaintCount = 0;
  std::unique_ptr<THTMLPictureCache> FPictureCache;
};

// Whether a link may go to the desktop's handler: only web and mail
// addresses (http, https, mailto) do; everything else is the program's.
bool IsShellAnchor(const String& Anchor);
