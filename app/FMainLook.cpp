// The main window's look components: the Office 2007 Luna stylers of the
// ribbon, the menus and the panels, and the Office hint that shows every
// hint of the program with its title, text and picture.
#include "app/FMain.h"
#include "platform/Resources.h"
#include "ui/controls/AdvOfficeHint.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/styles/AdvToolBarStylers.h"

void TFMain::CreateLook() {
  auto* ribbon = CreateObject<TAdvToolBarOfficeStyler>(this);
  ribbon->SetName(u"AdvToolBarOfficeStyler1");
  ribbon->SetStyle(bsOffice2007Luna);
  for (const char16_t* name : {u"AdvMenuOfficeStyler1", u"AdvMenuOfficeStyler2"}) {
    auto* menus = CreateObject<TAdvMenuOfficeStyler>(this);
    menus->SetName(name);
    menus->SetStyle(osOffice2007Luna);
  }
  // The second draws the selected item bold.
  if (auto* bold = dynamic_cast<TAdvMenuOfficeStyler*>(FindComponent(u"AdvMenuOfficeStyler2"))) {
    TFontStyles styles = bold->SelectedItem()->Font()->Style();
    styles.Include(fsBold);
    bold->SelectedItem()->Font()->SetStyle(styles);
  }
  CreateMainPanelStyler(this)->SetName(u"AdvPanelStyler1");
  AdvOfficeHint1 = CreateObject<TAdvOfficeHint>(this);
  AdvOfficeHint1->SetName(u"AdvOfficeHint1");
  // The help line under a hint ("Press F1 for more help.") carries the
  // ribbon's help picture.
  AdvOfficeHint1->HintHelpPicture()->LoadFromResourceName(HInstance, u"ATBHELP_BTN");
}
