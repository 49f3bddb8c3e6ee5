#pragma once
// The form class of the main window: an ordinary form whose caption area
// belongs to the ribbon pager lying on it. Without desktop composition the
// system caption is removed; the form answers its own resize borders and
// maximises to the work area of its monitor.
#include "classlib/Forms.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/styles/AdvToolBarStylers.h"

class TAdvToolBarPager;

// The hint texts of the pager's MDI and help buttons.
class TPagerHints : public TPersistent {
  KESTRANE_CLASS(TPagerHints, TPersistent)
public:
  TPagerHints() = default;
  void Assign(const TPersistent* Source) override;
  virtual void Changed() {
    if (OnChange) OnChange(this);
  }
  const String& MDICloseBtnHint() const { return FMDICloseBtnHint; }
  void SetMDICloseBtnHint(const String& Value) { Store(FMDICloseBtnHint, Value); }
  const String& MDIMinimizeBtnHint() const { return FMDIMinimizeBtnHint; }
  void SetMDIMinimizeBtnHint(const String& Value) { Store(FMDIMinimizeBtnHint, Value); }
  const String& MDIMaximizeBtnHint() const { return FMDIMaximizeBtnHint; }
  void SetMDIMaximizeBtnHint(const String& Value) { Store(FMDIMaximizeBtnHint, Value); }
  const String& HelpBtnHint() const { return FHelpBtnHint; }
  void SetHelpBtnHint(const String& Value) { Store(FHelpBtnHint, Value); }
  TNotifyEvent OnChange;

private:
  void Store(String& Field, const String& Value) {
    if (Field == Value) return;
    Field = Value;
    Changed();
  }
  String FMDIMaximizeBtnHint = u"Maximize", FMDIMinimizeBtnHint = u"Minimize", FMDICloseBtnHint = u"Close",
         FHelpBtnHint = u"Help";
};

class TAdvToolBarForm : public TForm, public IKSTones {
  KESTRANE_CLASS(TAdvToolBarForm, TForm)
public:
  explicit TAdvToolBarForm(TComponent* AOwner);
  // A form made without a stored definition: the tones border is left at 0
  // until the ribbon sets it.
  TAdvToolBarForm(TComponent* AOwner, Integer Dummy);
  void Loaded() override;
  void WndProc(TMessage& Message) override;

  // ---- The tones look: a borderless window framed in a tone colour ----
  // Stores the tones as MetroTones, frames the window in the selected tone
  // and passes the tones to the ribbon. While loading the tones wait for
  // the end of loading. A form that was activated before comes to the
  // front in its new look.
  void SetColorTones(TColorTones ATones) override;
  // The Office 2013 look of the ribbon: the tones with a thin border in
  // BorderColor.
  void SetOffice2013Tones(const TColorTones& ATones, TColor BorderColor);
  void EnterTonesMode();
  void LeaveTonesMode();
  bool TonesMode() const { return FItones; }
  bool Office2013() const { return FOffice2013; }
  TColor TonesBorderColor() const { return FBorderClr; }
  Integer TonesBorderWidth() const { return FBorderWidth; }
  void SetTonesBorderWidth(Integer Value) { FBorderWidth = Value; }
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  TColor SizeGripColor() const { return FSizeGripColor; }
  void SetSizeGripColor(TColor Value);
  // Keeps the system's drop-shadow window right behind the form in the
  // tones look (the platform draws no such window; nothing is found then).
  void UpdateShadowZOrder();
  // Glass never applies here; a single border takes bsNone.
  void ApplyBorderStyle();
  bool AutoScale() const { return FAutoScale; }
  void SetAutoScale(bool Value);
  // Lets the window take the ribbon once, then the dock panel (or only the
  // ribbon), so both have been laid out in it.
  void InitDockPanelAndRibbon(TWinControl* ADockPanel, TWinControl* ARibbon);
  void InitRibbonAndDockPanel(TWinControl* ARibbon, TWinControl* ADockPanel);

  bool SubclassAsRibbon() const { return FSubclassAsRibbon; }
  void SetSubclassAsRibbon(bool Value);
  bool NoDropShadow() const { return FNoDropShadow; }
  void SetNoDropShadow(bool Value) { FNoDropShadow = Value; }
  bool SingleBorder() const { return FSingleBorder; }
  void SetSingleBorder(bool Value);
  bool ThickBorder() const { return FThickBorder; }
  void SetThickBorder(bool Value);
  bool IsAeroVista() const { return FIsAeroVista; }
  // The form draws its own one-pixel (or thick) border: a single border
  // asked for, without glass or the tones look.
  bool UsesSingleBorder() const { return FSingleBorder && !FIsAeroVista && !FItones; }
  // Whether the form has been activated since it was loaded.
  bool Activated() const { return FActivated; }

  // The first child control that is a ribbon pager, or nullptr.
  TAdvToolBarPager* RibbonChild() const;
  // The hit-test answer of the form's own borders for a point in client
  // coordinates, given what the window system answered before.
  LRESULT BorderHitTest(Integer X, Integer Y, LRESULT Inherited) const;

  // Swaps the ribbon and a dock panel on the form.
  void SwitchFromDockPanelToRibbon(TWinControl* ADockPanel, TWinControl* ARibbon);
  void SwitchFromRibbonToDockPanel(TWinControl* ARibbon, TWinControl* ADockPanel);

protected:
  void CreateParams(TCreateParams& Params) override;
  void WMNCHitTest(TMessage& Message) override;
  void WMGetMinMaxInfo(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMNCLButtonDown(TMessage& Message) override;
  void WMActivate(TMessage& Message) override;
  void WMWindowPosChanged(TMessage& Message) override;
  void WMNCActivate(TMessage& Message) override;
  void Activate() override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void DrawSizeGrip();

private:
  // Gives a form that was maximised before its window was recreated or the
  // application restored its maximised state back.
  static void KeepMaximized(TCustomForm* Form, TWindowState Before);
  bool FIsAeroVista = false;
  bool FActivated = false;
  bool FSubclassAsRibbon = true;
  bool FNoDropShadow = false;
  bool FDoNotSizeWindow = false;
  bool FSingleBorder = false;
  bool FThickBorder = false;
  Integer FBorderWidth = 2;
  bool FItones = false, FOffice2013 = false, FItonesBeingSet = false, FDoSetMetro = false;
  Integer FOldBorderWidth = 0;
  TFormBorderStyle FOldBorderStyle = bsSizeable;
  bool FOldCtl3D = true, FOldAeroVista = false;
  TColor FBorderClr = clNone, FSizeGripColor = TColor(0x00F2BC00);
  bool FSizeGrip = false, FAutoScale = false;
  HWND FSysShadowHandle = nullptr;
};
