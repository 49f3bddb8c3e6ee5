#pragma once
// The persistent value objects of the Office pager: tab geometry, tab scroll
// state, the tab row and page backgrounds, the state colours of a tab, the
// progress bar in a tab, the checked pointer list and the styler base that
// serves any number of pagers. Each value object tells its owner through
// OnChange; which setters report only a real change, which report every
// write and which store silently is part of their contract.
#include <memory>

#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/styles/AdvToolBarAppearance.h"

class TAdvOfficePager;

enum TTabPosition : Byte { tpTop, tpBottom, tpLeft, tpRight };
enum TAdvTabShape : Byte { tsRectangle, tsLeftRamp, tsRightRamp, tsLeftRightRamp };
enum TImagePosition : Byte { ipLeft, ipTop, ipRight, ipBottom };
// Corner rounding of a tab, 0..8.
using TTabRounding = Byte;

// Property helpers of this unit ("changed" reports a differing value only,
// "always" reports every write, "store" reports nothing).
#define KS_OP_CHANGED(Type, Name)       \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    if (F##Name == Value) return;       \
    F##Name = Value;                    \
    Changed();                          \
  }
#define KS_OP_ALWAYS(Type, Name)        \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) {          \
    F##Name = Value;                    \
    Changed();                          \
  }
#define KS_OP_STORE(Type, Name)         \
  Type Name() const { return F##Name; } \
  void Set##Name(Type Value) { F##Name = Value; }

// The geometry of the tabs of one pager.
class TPagerTabSettings : public TPersistent {
  KESTRANE_CLASS(TPagerTabSettings, TPersistent)
public:
  void Assign(const TPersistent* Source) override;
  KS_OP_CHANGED(Integer, LeftMargin)
  KS_OP_CHANGED(Integer, RightMargin)
  KS_OP_CHANGED(Integer, Height)
  KS_OP_CHANGED(Integer, StartMargin)
  KS_OP_CHANGED(Integer, EndMargin)
  KS_OP_CHANGED(Integer, Spacing)
  KS_OP_CHANGED(Integer, Width)
  KS_OP_CHANGED(bool, WordWrap)
  KS_OP_CHANGED(TImagePosition, ImagePosition)
  KS_OP_CHANGED(TTabRounding, Rounding)
  KS_OP_CHANGED(TAdvTabShape, Shape)
  KS_OP_CHANGED(TAlignment, Alignment)
  KS_OP_CHANGED(bool, ButtonBorder)
  bool Glass() const { return FGlass; }
  void SetGlass(bool Value);
  TAdvOfficePager* Pager() const { return FPager; }
  void SetPager(TAdvOfficePager* Value) { FPager = Value; }
  TNotifyEvent OnChange;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  Integer FLeftMargin = 4, FRightMargin = 4, FHeight = 26, FStartMargin = 4, FEndMargin = 0, FSpacing = 4,
          FWidth = 0;
  bool FWordWrap = false;
  TImagePosition FImagePosition = ipLeft;
  TTabRounding FRounding = 1;
  TAdvTabShape FShape = tsRectangle;
  TAlignment FAlignment = taLeftJustify;
  bool FGlass = false;
  TAdvOfficePager* FPager = nullptr;
  bool FButtonBorder = true;
};

// The scroll state of the tab row. Limits out of order are refused silently.
class TPagerTabScroller : public TObject {
  KESTRANE_CLASS(TPagerTabScroller, TObject)
public:
  Integer Min() const { return FMin; }
  void SetMin(Integer Value) {
    if (FMax >= Value) FMin = Value;
  }
  Integer Max() const { return FMax; }
  void SetMax(Integer Value) {
    if (Value >= FMin) FMax = Value;
  }
  KS_OP_STORE(Integer, Position)
  KS_OP_STORE(bool, Visible)
  bool CanGoBack() const { return FMin < FPosition; }
  bool CanGoForward() const { return FPosition < FMax; }

private:
  Integer FMin = 0, FMax = 0, FPosition = 0;
  bool FVisible = false;
};

// The pager module's namesakes of the toolbar module's classes.
namespace AdvOfficePager {

using TGradientDirection = AdvToolBar::TGradientDirection;
using AdvToolBar::gdHorizontal;
using AdvToolBar::gdVertical;

// The background of the tab row. Every write reports, even an equal value.
class TGradientBackground : public TPersistent {
  KESTRANE_CLASS(TGradientBackground, TPersistent)
public:
  void Assign(const TPersistent* Source) override;  // silent
  KS_OP_ALWAYS(TColor, Color)
  KS_OP_ALWAYS(TColor, ColorTo)
  KS_OP_ALWAYS(TGradientDirection, Direction)
  KS_OP_ALWAYS(Integer, Steps)
  TNotifyEvent OnChange;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  Integer FSteps = 64;
  TColor FColor = clWhite, FColorTo = clBtnFace;
  TGradientDirection FDirection = gdHorizontal;
};

// The two-tone page background.
class TVistaBackground : public TPersistent {
  KESTRANE_CLASS(TVistaBackground, TPersistent)
public:
  void Assign(const TPersistent* Source) override;
  KS_OP_CHANGED(Integer, Steps)
  KS_OP_CHANGED(TColor, Color)
  KS_OP_CHANGED(TColor, ColorTo)
  KS_OP_CHANGED(TColor, ColorMirror)
  KS_OP_CHANGED(TColor, ColorMirrorTo)
  KS_OP_CHANGED(TColor, BorderColor)
  KS_OP_CHANGED(TGDIPGradient, Gradient)
  KS_OP_CHANGED(TGDIPGradient, GradientMirror)
  TNotifyEvent OnChange;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  Integer FSteps = 64;
  TColor FColor = clWhite, FColorTo = clWhite;
  TColor FColorMirror = clSilver, FColorMirrorTo = clWhite, FBorderColor = clGray;
  TGDIPGradient FGradientMirror = ggVertical, FGradient = ggVertical;
};

// The colours of one tab in its normal, hot, selected, disabled and down
// states. BorderColorHot, ShadowColor and the highlight colours store
// without reporting.
class TCustomTabAppearance : public TPersistent {
  KESTRANE_CLASS(TCustomTabAppearance, TPersistent)
public:
  TCustomTabAppearance();
  ~TCustomTabAppearance() override;
  void Assign(const TPersistent* Source) override;
  // Every colour to clNone, silently; gradients, font and background stay.
  void ClearValues();

  KS_OP_CHANGED(TColor, BorderColor)
  KS_OP_STORE(TColor, BorderColorHot)
  KS_OP_CHANGED(TColor, Color)
  KS_OP_CHANGED(TColor, ColorTo)
  KS_OP_CHANGED(TColor, ColorHot)
  KS_OP_CHANGED(TColor, ColorHotTo)
  KS_OP_CHANGED(TColor, ColorSelectedTo)
  KS_OP_CHANGED(TColor, BorderColorDisabled)
  KS_OP_CHANGED(TColor, BorderColorSelected)
  KS_OP_CHANGED(TColor, ColorDisabled)
  KS_OP_CHANGED(TColor, ColorDisabledTo)
  KS_OP_CHANGED(TColor, ColorSelected)
  KS_OP_CHANGED(TColor, ColorMirror)
  KS_OP_CHANGED(TColor, ColorMirrorTo)
  KS_OP_CHANGED(TColor, ColorMirrorHot)
  KS_OP_CHANGED(TColor, ColorMirrorHotTo)
  KS_OP_CHANGED(TGDIPGradient, GradientMirror)
  KS_OP_CHANGED(TGDIPGradient, GradientMirrorHot)
  KS_OP_CHANGED(TGDIPGradient, Gradient)
  KS_OP_CHANGED(TGDIPGradient, GradientHot)
  KS_OP_CHANGED(TColor, ColorMirrorDisabledTo)
  KS_OP_CHANGED(TColor, ColorMirrorDisabled)
  KS_OP_CHANGED(TColor, ColorMirrorSelectedTo)
  KS_OP_CHANGED(TColor, ColorMirrorSelected)
  KS_OP_CHANGED(TGDIPGradient, GradientSelected)
  KS_OP_CHANGED(TGDIPGradient, GradientDisabled)
  KS_OP_CHANGED(TGDIPGradient, GradientMirrorSelected)
  KS_OP_CHANGED(TGDIPGradient, GradientMirrorDisabled)
  KS_OP_CHANGED(TColor, TextColorDisabled)
  KS_OP_CHANGED(TColor, TextColorSelected)
  KS_OP_CHANGED(TColor, TextColor)
  KS_OP_CHANGED(TColor, TextColorHot)
  KS_OP_CHANGED(TColor, BorderColorSelectedHot)
  KS_OP_CHANGED(TColor, BorderColorDown)
  KS_OP_STORE(TColor, HighLightColorHot)
  KS_OP_STORE(TColor, ShadowColor)
  KS_OP_STORE(TColor, HighLightColorDown)
  KS_OP_STORE(TColor, HighLightColorSelected)
  KS_OP_STORE(TColor, HighLightColorSelectedHot)
  KS_OP_STORE(TColor, HighLightColor)

  TGradientBackground* BackGround() const { return FBackGround.get(); }
  void SetBackGround(const TGradientBackground* Value) { FBackGround->Assign(Value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }

  TNotifyEvent OnChange;
  TNotifyEvent OnFontChange;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TColor FBorderColor = clBtnFace, FBorderColorHot = clBlue, FColor = clBtnFace, FColorTo = clWhite;
  TColor FColorHot = clYellow, FColorHotTo = clNone, FColorSelectedTo = clBtnFace, FBorderColorDisabled = clNone;
  TColor FBorderColorSelected = clBtnFace, FColorDisabled = clNone, FColorDisabledTo = clNone;
  TColor FColorSelected = clWhite, FColorMirror = clWhite, FColorMirrorTo = clWhite;
  TColor FColorMirrorHot = clNone, FColorMirrorHotTo = clNone;
  TGDIPGradient FGradientMirror = ggVertical, FGradientMirrorHot = ggVertical, FGradient = ggVertical,
                FGradientHot = ggVertical;
  TColor FColorMirrorDisabledTo = clNone, FColorMirrorDisabled = clNone;
  TColor FColorMirrorSelectedTo = clWhite, FColorMirrorSelected = clWhite;
  TGDIPGradient FGradientSelected = ggVertical, FGradientDisabled = ggVertical, FGradientMirrorSelected = ggVertical,
                FGradientMirrorDisabled = ggVertical;
  TColor FTextColorDisabled = clWhite, FTextColorSelected = clBlue, FTextColor = clBlue, FTextColorHot = clBlue;
  std::unique_ptr<TGradientBackground> FBackGround;
  TColor FBorderColorSelectedHot = clNone, FBorderColorDown = clNone;
  std::unique_ptr<TFont> FFont;
  TColor FHighLightColorHot = 0xFDF4ED, FShadowColor = 0xE8C7AE, FHighLightColorDown = 0xFFFBD0;
  TColor FHighLightColorSelected = 0x63CCF8, FHighLightColorSelectedHot = 0xBDFFFF, FHighLightColor = 0xFFFABF;
};

class TTabAppearance : public TCustomTabAppearance {
  KESTRANE_CLASS(TTabAppearance, TCustomTabAppearance)
};

// The pager's pointer list: indexes at or past the end raise.
class TDbgList : public TList {
  KESTRANE_CLASS(TDbgList, TList)
public:
  void* GetItemsEx(Integer Index) const;
  void SetItemsEx(Integer Index, void* Value);
};

}  // namespace AdvOfficePager

// The progress bar inside one page's tab.
class TTabProgress : public TPersistent {
  KESTRANE_CLASS(TTabProgress, TPersistent)
public:
  void Assign(const TPersistent* Source) override;  // notifies once
  KS_OP_CHANGED(TColor, Color)
  KS_OP_CHANGED(TColor, CompleteColor)
  KS_OP_CHANGED(Integer, Max)
  KS_OP_CHANGED(Integer, Min)
  KS_OP_CHANGED(bool, Visible)
  KS_OP_CHANGED(Integer, Position)
  KS_OP_CHANGED(TColor, ColorTo)
  KS_OP_CHANGED(TColor, CompleteColorTo)
  // The completed part of a bar of Length pixels: (Position - Min) / (Max -
  // Min) of it, clamped to 0..Length; 0 when the range is empty.
  Integer CompletedLength(Integer Length) const;
  TNotifyEvent OnChange;

private:
  void Changed() {
    if (OnChange) OnChange(this);
  }
  TColor FColor = clWhite, FCompleteColor = clWhite;
  Integer FMax = 100, FMin = 0;
  bool FVisible = false;
  Integer FPosition = 50;
  TColor FColorTo = clSilver, FCompleteColorTo = clRed;
};

// The styler base: one tab, page and glow-button appearance for every pager
// on its list, told about changes by kind (1 tab appearance, Show3D or
// ShowShadow; 2 page appearance or TabRounding; 3 RoundEdges; 4 glow-button
// appearance; 5 tab font).
class TCustomAdvOfficePagerStyler : public TComponent {
  KESTRANE_CLASS(TCustomAdvOfficePagerStyler, TComponent)
public:
  explicit TCustomAdvOfficePagerStyler(TComponent* AOwner);
  ~TCustomAdvOfficePagerStyler() override;
  void Assign(const TPersistent* Source) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void UpdateStyle() {}
  virtual void SetAutoThemeAdapt(bool Value) { FAutoThemeAdapt = Value; }
  bool AutoThemeAdapt() const { return FAutoThemeAdapt; }

  void AddControl(TAdvOfficePager* Pager);
  void RemoveControl(TAdvOfficePager* Pager);
  void NotifyControls(Integer Kind);
  void SetControlsColorTones(const TColorTones& Tones);

  AdvOfficePager::TTabAppearance* TabAppearance() const { return FTabAppearance.get(); }
  void SetTabAppearance(const AdvOfficePager::TTabAppearance* Value) { FTabAppearance->Assign(Value); }
  AdvOfficePager::TVistaBackground* PageAppearance() const { return FPageAppearance.get(); }
  void SetPageAppearance(const AdvOfficePager::TVistaBackground* Value) { FPageAppearance->Assign(Value); }
  TGlowButtonAppearance* GlowButtonAppearance() const { return FGlowButtonAppearance.get(); }
  void SetGlowButtonAppearance(const TGlowButtonAppearance* Value) { FGlowButtonAppearance->Assign(Value); }
  bool RoundEdges() const { return FRoundEdges; }
  void SetRoundEdges(bool Value);  // notifies kind 3 on every write
  Integer BlendFactor() const { return FBlendFactor; }
  void SetBlendFactor(Integer Value) { FBlendFactor = Value; }
  bool ShowShadow() const { return FShowShadow; }
  void SetShowShadow(bool Value);
  bool Show3D() const { return FShow3D; }
  void SetShow3D(bool Value);
  TTabRounding TabRounding() const { return FTabRounding; }
  void SetTabRounding(TTabRounding Value);
  const AdvOfficePager::TDbgList* ControlList() const { return FControlList.get(); }

protected:
  bool Destroying() const { return ComponentState().Contains(csDestroying); }
  std::unique_ptr<AdvOfficePager::TDbgList> FControlList;
  std::unique_ptr<AdvOfficePager::TTabAppearance> FTabAppearance;
  std::unique_ptr<AdvOfficePager::TVistaBackground> FPageAppearance;
  bool FRoundEdges = true;
  bool FAutoThemeAdapt = false;
  std::unique_ptr<TGlowButtonAppearance> FGlowButtonAppearance;
  Integer FBlendFactor = 50;
  bool FShowShadow = true;
  bool FShow3D = true;
  TTabRounding FTabRounding = 1;
};
