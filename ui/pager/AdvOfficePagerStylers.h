#pragma once
// The office styler of the Office pager: a named colour preset per style,
// flat metro tones and adaptation to the Office colour theme.
#include "ui/pager/AdvOfficePagerAppearance.h"

enum TOfficePagerStyle : Byte {
  psOffice2003Blue, psOffice2003Silver, psOffice2003Olive, psOffice2003Classic, psOffice2007Luna,
  psOffice2007Obsidian, psWindowsXP, psWhidbey, psCustom, psOffice2007Silver, psWindowsVista, psWindows7,
  psTerminal, psOffice2010Blue, psOffice2010Silver, psOffice2010Black, psWindows8, psOffice2013White,
  psOffice2013LightGray, psOffice2013Gray
};

namespace AdvOfficePagerStylers {
// A window without size that hears of theme changes for its styler.
class TNotifierWindow : public TWinControl {
  KESTRANE_CLASS(TNotifierWindow, TWinControl)
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnThemeChange;
};
}  // namespace AdvOfficePagerStylers

class TAdvOfficePagerOfficeStyler : public TCustomAdvOfficePagerStyler, public IKSStyle {
  KESTRANE_CLASS(TAdvOfficePagerOfficeStyler, TCustomAdvOfficePagerStyler)
public:
  explicit TAdvOfficePagerOfficeStyler(TComponent* AOwner);
  ~TAdvOfficePagerOfficeStyler() override;
  // The hidden window that hears of theme changes (none once it went first).
  AdvOfficePagerStylers::TNotifierWindow* NotifierWindow() const { return FNotifierWnd; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void UpdateStyle() override { ChangeTones(); }
  void SetAutoThemeAdapt(bool Value) override;
  void SetComponentStyle(TKSStyle AStyle) override { SetStyle(TOfficePagerStyle(AStyle)); }

  TOfficePagerStyle Style() const { return FOfficePagerStyle; }
  void SetStyle(TOfficePagerStyle Value);
  bool Metro() const { return FMetro; }
  void SetMetro(bool Value);
  TColor MetroColor() const { return FMetroColor; }
  void SetMetroColor(TColor Value);
  TColor MetroTextColor() const { return FMetroTextColor; }
  void SetMetroTextColor(TColor Value);
  TMetroStyle MetroStyle() const { return FMetroStyle; }
  void SetMetroStyle(TMetroStyle Value);
  const TColorTones& Tones() const { return FTones; }

  virtual void ChangeTones();
  // Follows the Office colour theme when AutoThemeAdapt is on.
  void AdaptToOfficeTheme();

private:
  void RegisterWithThemeNotifier();
  void UnregisterFromThemeNotifier();
  TWinControl* WindowedOwner() const;
  AdvOfficePagerStylers::TNotifierWindow* FNotifierWnd = nullptr;  // owned as a component
  TThemeNotifier* FThemeNotifier = nullptr;
  HWND FRegisteredHandle = nullptr;
  void ApplyLuna();
  // Every preset but Luna's and psCustom.
  void ApplyPreset(TOfficePagerStyle Style);
  TColorTones FTones;
  TOfficeTheme FOldOfficeTheme = otUnknown;
  TOfficePagerStyle FOfficePagerStyle = psCustom;
  TMetroStyle FMetroStyle = msLight;
  bool FMetro = false;
  TColor FMetroTextColor = 0;
  TColor FMetroColor = clHighlight;
};
