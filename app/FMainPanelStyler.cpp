// The main window's panel styler, apart from the units whose toolbar and
// menu names clash with the panels'.
#include "ui/controls/AdvPanelStylers.h"

TComponent* CreateMainPanelStyler(TComponent* Owner) {
  auto* panels = CreateObject<TAdvPanelStyler>(Owner);
  panels->SetStyle(psOffice2007Luna);
  return panels;
}
