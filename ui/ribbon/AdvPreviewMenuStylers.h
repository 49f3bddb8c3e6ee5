#pragma once
// The application menu's Office styler: colour presets chosen by name, and
// the look changes the ribbon passes on through the application button.
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/ribbon/AdvPreviewMenu.h"

enum TPreviewMenuStyle : Byte {
  psOffice2003Blue, psOffice2003Silver, psOffice2003Olive, psOffice2003Classic, psOffice2007Luna,
  psOffice2007Obsidian, psWindowsXP, psWhidbeyStyle, psCustom, psOfficeXP, psOffice2007Silver, psWindowsVista,
  psWindows7, psTerminal, psOffice2010Blue, psOffice2010Silver, psOffice2010Black, psWindows8, psOffice2013White,
  psOffice2013Lightgray, psOffice2013Gray
};

class TAdvPreviewMenuOfficeStyler : public TAdvCustomPreviewMenuStyler, public IKSStyle, public IWinStyle {
  KESTRANE_CLASS(TAdvPreviewMenuOfficeStyler, TAdvCustomPreviewMenuStyler)
public:
  explicit TAdvPreviewMenuOfficeStyler(TComponent* AOwner) : TAdvCustomPreviewMenuStyler(AOwner) {}
  TPreviewMenuStyle Style() const { return FStyle; }
  // Applies the preset every time, also when the value is unchanged.
  void SetStyle(TPreviewMenuStyle Value);

  void SetComponentStyle(TKSStyle AStyle) override;
  void ChangeStyle(bool AWin7, Integer AStyle) override;
  void SetWinColor(TColor) override {}
  void UpdateMenuPosition() override {}
  void HideMenu() override {}
  void ShowShortCutHints() override {}
  void HideShortCutHints() override {}

private:
  TPreviewMenuStyle FStyle = psOffice2003Blue;
};
