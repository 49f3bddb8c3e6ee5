// The main window's look components: the Office 2007 Luna stylers of the
// ribbon, the menus and the panels, and the Office hint that shows every
// hint of the program with its title, text and picture; and the 3-D
// preview's context menu that the menu styler draws.
#include "app/FMain.h"
#include "app/FPreview.h"
#include "classlib/IniFiles.h"
#include "classlib/Menus.h"
#include "core/Language.h"
#include "ui/foundation/menus/AdvMenus.h"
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

  // The preview's commands, the same as its buttons. The preview is modal,
  // so the menu only ever opens over it.
  PopupMenu1 = CreateObject<TAdvPopupMenu>(this);
  PopupMenu1->SetName(u"PopupMenu1");
  PopupMenu1->SetMenuStyler(dynamic_cast<TAdvMenuOfficeStyler*>(FindComponent(u"AdvMenuOfficeStyler1")));
  const struct {
    const char16_t* name;
    const char16_t* caption;
    void (TFPreview::*command)();
  } items[] = {
      {u"pmReload", u"Reload", &TFPreview::SpeedButton1Click},
      {u"pmSpinColor", u"Workpiece colour...", &TFPreview::SpeedButton8Click},
      {u"pmWired", u"Wired", &TFPreview::SpeedButton4Click},
      {u"pmTexture", u"Texture...", &TFPreview::SpeedButton3Click},
      {u"pmBreak1", u"-", nullptr},
      {u"pmZoomIn", u"Zoom +", &TFPreview::SpeedButton9Click},
      {u"pmZoomOut", u"Zoom -", &TFPreview::SpeedButton10Click},
      {u"pmClose", u"Close", &TFPreview::SpeedButton2Click},
  };
  for (const auto& spec : items) {
    auto* item = CreateObject<TMenuItem>(this);
    item->SetName(spec.name);
    item->SetCaption(spec.caption);
    if (spec.command)
      item->OnClick = [command = spec.command](TObject*) {
        if (FPreview && FPreview->Visible()) (FPreview->*command)();
      };
    PopupMenu1->Items()->Add(item);
  }
  AdvOfficeHint1 = CreateObject<TAdvOfficeHint>(this);
  AdvOfficeHint1->SetName(u"AdvOfficeHint1");
  // The help line under a hint ("Press F1 for more help.") carries the
  // ribbon's help picture.
  AdvOfficeHint1->HintHelpPicture()->LoadFromResourceName(HInstance, u"ATBHELP_BTN");
}

void TFMain::LocalizePopupMenu1(const String& Path) {
  if (!PopupMenu1) return;
  TLanguageFile ini(Path);
  TMenuItem* items = PopupMenu1->Items();
  for (Integer i = 0; i < items->Count(); ++i) {
    TMenuItem* item = items->Items(i);
    const String text = ini.ReadString(u"TMenuItem", item->Name(), String());
    if (!text.empty()) item->SetCaption(text);
  }
}
