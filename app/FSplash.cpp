/*
 * Builds the splash window and keeps its status line current during start-up. The caption texts
 * and the picture come from folders known to FMain, so they are loaded at show time and skipped
 * while FMain does not exist. SetIniMsgText can then be called before each start-up step.
 */
#include "app/FSplash.h"

#include "app/FMain.h"
#include "classlib/FileSys.h"
#include "core/Language.h"

TFSplash* FSplash = nullptr;

void TFSplash::CreateComponents() {
  SetName(u"FSplash");
  SetCaption(u"Starting Kestrane");
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetClientWidth(400);
  SetClientHeight(300);
  SetColor(clWhite);

  Image1 = CreateObject<TImage>(this);
  Image1->SetName(u"Image1");
  Image1->SetParent(this);
  Image1->SetAlign(alClient);
  Image1->SetStretch(true);
  TitleLbl = CreateObject<TLabel>(this);
  TitleLbl->SetName(u"TitleLbl");
  TitleLbl->SetParent(this);
  TitleLbl->SetCaption(u"Kestrane");
  TitleLbl->Font()->SetSize(28);
  TitleLbl->Font()->SetStyle(TFontStyles{fsBold});
  TitleLbl->SetBounds(30, 90, 340, 50);
  VersionLbl = CreateObject<TLabel>(this);
  VersionLbl->SetName(u"VersionLbl");
  VersionLbl->SetParent(this);
  VersionLbl->SetBounds(30, 145, 340, 20);
  StatusLbl = CreateObject<TLabel>(this);
  StatusLbl->SetName(u"StatusLbl");
  StatusLbl->SetParent(this);
  StatusLbl->SetCaption(u"   Initializing Kestrane ....");
  StatusLbl->SetBounds(0, 275, 400, 20);

  OnShow = [this](TObject*) { FormShow(); };
}

void TFSplash::FormShow() {
  if (FMain) {
    ImportFormTexts(this, LanguageFolder(FMain->Enviroment) + Name() + u".frm");
    const String picture = FMain->Enviroment.SystemFolder + u"picts/splash.bmp";
    if (FileExists(picture)) {
      try {
        Image1->Picture()->LoadFromFile(picture);
      } catch (Exception&) {
        // The splash is shown without its picture, like a missing file.
      }
    }
  }
  // Set after the import, so that no imported text can replace the version number.
  VersionLbl->SetCaption(u"version " + IntToStr(VerMaj) + u"." + IntToStr(VerMin));
}

void TFSplash::SetIniMsgText(const String& Text) {
  StatusLbl->SetCaption(u"   Initializing " + Text + u" ...");
  // Repaint draws the new text at once, without waiting for the message loop. ProcessMessages then
  // handles whatever is queued, so other event handlers can run inside this call.
  StatusLbl->Repaint();
  Application->ProcessMessages();
}
