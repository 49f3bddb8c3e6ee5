#pragma once
// The form class of the main window: an ordinary form whose caption area
// belongs to the ribbon pager lying on it. Without desktop composition the
// system caption is removed; the form answers its own resize borders and
// maximises to the work area of its monitor.
#include "classlib/Forms.h"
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

class TAdvToolBarForm : public TForm {
  KESTRANE_CLASS(TAdvToolBarForm, TForm)
public:
  explicit TAdvToolBarForm(TComponent* AOwner);

  bool SubclassAsRibbon() const { return FSubclassAsRibbon; }
  void SetSubclassAsRibbon(bool Value);
  bool NoDropShadow() const { return FNoDropShadow; }
  void SetNoDropShadow(bool Value) { FNoDropShadow = Value; }
  bool SingleBorder() const { return FSingleBorder; }
  void SetSingleBorder(bool Value) { FSingleBorder = Value; }
  bool ThickBorder() const { return FThickBorder; }
  void SetThickBorder(bool Value);
  bool IsAeroVista() const { return FIsAeroVista; }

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
  void Paint() override;

private:
  bool FIsAeroVista = false;
  bool FSubclassAsRibbon = true;
  bool FNoDropShadow = false;
  bool FDoNotSizeWindow = false;
  bool FSingleBorder = false;
  bool FThickBorder = false;
  Integer FBorderWidth = 2;
};
