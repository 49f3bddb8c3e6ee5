#pragma once
// Small stand-ins for the controls that register with a toolbar styler: a
// dock panel, a toolbar and a ribbon pager. Each keeps a private styler of
// its own as the real ones do, records what the styler tells it, and drops
// an explicit styler when that goes away.
#include <stdexcept>
#include <vector>

#include "classlib/Forms.h"
#include "ui/styles/AdvToolBarStylers.h"

namespace standins {

// What every stand-in shares: a private styler and an explicit one.
template <class Base>
class TStylerClient : public TCustomControl, public Base {
public:
  using TCustomControl::TCustomControl;
  std::vector<Integer> Codes;
  Integer ThrowOnCode = -1;
  TCustomAdvToolBarStyler* Internal = nullptr;
  TCustomAdvToolBarStyler* Explicit = nullptr;

  void AfterConstruction() override {
    TCustomControl::AfterConstruction();
    Internal = CreateObject<TCustomAdvToolBarStyler>(this);
    Internal->SetName(u"InternalStyler");
    Internal->SetSubComponent(true);
    Internal->AddControl(this);
  }
  void BeforeDestruction() override {
    if (Explicit) Explicit->RemoveControl(this);
    TCustomControl::BeforeDestruction();
  }
  void StylerChanged(Integer Code) override {
    Codes.push_back(Code);
    if (Code == ThrowOnCode) throw std::runtime_error("handler failed");
  }
  TCustomAdvToolBarStyler* ToolBarStyler() const { return Explicit; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
    if (Value && Value == Explicit) return;
    if (Explicit) Explicit->RemoveControl(this);
    Explicit = Value;
    if (Value) Value->AddControl(this);
  }
  TCustomAdvToolBarStyler* CurrentStyler() const { return Explicit ? Explicit : Internal; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Explicit) Explicit = nullptr;
  }
};

class TTestDockPanel : public TStylerClient<IAdvStylerDockPanel> {
  KESTRANE_CLASS(TTestDockPanel, TCustomControl)
public:
  using TStylerClient::TStylerClient;
  TCustomAdvToolBarStyler* ToolBarStyler() const override { return Explicit; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override { TStylerClient::SetToolBarStyler(Value); }
  void StylerChanged(Integer Code) override { TStylerClient::StylerChanged(Code); }
};

class TTestToolBar : public TStylerClient<IAdvStylerToolBar> {
  KESTRANE_CLASS(TTestToolBar, TCustomControl)
public:
  using TStylerClient::TStylerClient;
  // The toolbar shown in the compact window while in compact mode.
  TTestToolBar* Compact = nullptr;
  IAdvStylerToolBar* CompactModeToolBar() const override { return Compact; }
  void StylerChanged(Integer Code) override { TStylerClient::StylerChanged(Code); }
};

class TTestPager : public TStylerClient<IAdvStylerPager> {
  KESTRANE_CLASS(TTestPager, TCustomControl)
public:
  using TStylerClient::TStylerClient;
  TCustomAdvToolBarStyler* ToolBarStyler() const override { return Explicit; }
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override { TStylerClient::SetToolBarStyler(Value); }
  void StylerChanged(Integer Code) override { TStylerClient::StylerChanged(Code); }

  bool Glass = false, Scenic = false, Aero = false, Shaded = false, Reload = false;
  int HelpUpdates = 0, Clears = 0, ToneSets = 0;
  TOfficeTones Tones;
  TGroupStyle GroupStyle = gsClassic;
  // What the pager was told, in order ("glass", "scenic", ...).
  std::vector<std::string> Calls;

  bool TabSettingsGlass() const override { return Glass; }
  void SetTabSettingsGlass(bool Value) override {
    Glass = Value;
    Calls.push_back("glass");
  }
  void SetWin7ScenicRibbon(bool Value) override {
    Scenic = Value;
    Calls.push_back("scenic");
  }
  bool AeroEnabled() const override { return Aero; }
  void SetShadedTabBackground(bool Value) override { Shaded = Value; }
  void SetReloadHelpPicture(bool Value) override { Reload = Value; }
  void UpdateHelpButton() override {
    ++HelpUpdates;
    Calls.push_back("help");
  }
  void ClearOfficeTones() override { ++Clears; }
  void SetOfficeTones(const TOfficeTones& ATones, TGroupStyle AGroupStyle) override {
    ++ToneSets;
    Tones = ATones;
    GroupStyle = AGroupStyle;
  }
};

// An Office toolbar styler with the writers the base class keeps protected.
class TTestStyler : public TAdvToolBarOfficeStyler {
  KESTRANE_CLASS(TTestStyler, TAdvToolBarOfficeStyler)
public:
  using TAdvToolBarOfficeStyler::TAdvToolBarOfficeStyler;
  using TCustomAdvToolBarStyler::DetachControls;
  using TCustomAdvToolBarStyler::SetBevel;
  using TCustomAdvToolBarStyler::SetRoundEdges;
  using TCustomAdvToolBarStyler::SetShow3D;
  using TCustomAdvToolBarStyler::SetShowShadow;
  // Lines 2 to 304 of the theme file for the current look.
  std::vector<String> ThemeLines() const {
    std::vector<String> lines;
    WriteThemeFile(lines);
    return lines;
  }
};

template <class T>
T* Make(TComponent* Owner, const String& Name) {
  T* c = CreateObject<T>(Owner);
  if (!Name.empty()) c->SetName(Name);
  return c;
}

}  // namespace standins
