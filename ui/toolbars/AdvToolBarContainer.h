#pragma once
// A control on a toolbar that hosts other controls as one toolbar item,
// under a group-box-like frame whose line style follows the toolbar's styler.
#include <memory>

#include "classlib/Controls.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/styles/AdvToolBarStylers.h"

class TAdvCustomToolBar;

class TAdvToolBarContainer : public TCustomControl {
  KESTRANE_CLASS(TAdvToolBarContainer, TCustomControl)
public:
  explicit TAdvToolBarContainer(TComponent* AOwner);
  ~TAdvToolBarContainer() override;

  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  // Binds the children: toolbar items get the toolbar, glow buttons its
  // key handling.
  void SetAdvToolBar(TAdvCustomToolBar* Value);
  // Glow buttons take the styler's glow-button appearance and style.
  void ApplyToolBarStyler();

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  TGradientBackground* Color() const { return FColor.get(); }
  void SetColor(const TGradientBackground* Value) { FColor->Assign(Value); }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);
  bool ParentStyler() const { return FParentStyler; }
  void SetParentStyler(bool Value);
  bool Line3D() const { return FLine3D; }
  void SetLine3D(bool Value);
  Integer Margins() const { return FMargins; }
  // 0 to 14; keeps the children inside the new margin.
  void SetMargins(Integer Value);
  void KeepControlsInside();

  void Loaded() override;
  void CMControlChange(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;

protected:
  void AdjustClientRect(TRect& Rect) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Paint() override;

private:
  void HookGlowButton(TControl* C);
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  bool FParentStyler = true;
  bool FLine3D = true;
  String FCaption;
  TColor FLineColor = clBtnShadow;
  std::unique_ptr<TGradientBackground> FColor;
  Integer FMargin = 2;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  Integer FMargins = 0;
  bool FInternalUpdating = false;
};
