/*
 * Builds a small fixed window with one label, whose texts are imported again at each show if FMain
 * exists.
 */
#include "app/FWorking.h"

#include "app/FMain.h"
#include "core/Language.h"

TFWorking* FWorking = nullptr;

void TFWorking::CreateComponents() {
  SetName(u"FWorking");
  SetCaption(u"Kestrane");
  SetBorderStyle(bsSingle);
  // An empty icon set leaves the user no close button while the work runs.
  SetBorderIcons(TBorderIcons{});
  SetPosition(poScreenCenter);
  SetClientWidth(260);
  SetClientHeight(60);
  Label1 = CreateObject<TLabel>(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetCaption(u"Working.... Please wait");
  Label1->SetBounds(20, 20, 220, 20);
  OnShow = [this](TObject*) { FormShow(); };
}

void TFWorking::FormShow() {
  if (FMain) ImportFormTexts(this, LanguageFolder(FMain->Enviroment) + Name() + u".frm");
}
