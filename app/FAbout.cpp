/*
 * Lays out a fixed-size dialog once, then fills its changing parts each time it is shown.
 * CreateComponents wires the events, and FormShow later brings in the language texts, version line
 * and picture. The button and the keyboard both end in SpeedButton1Click, which sets the modal
 * result.
 */
#include "app/FAbout.h"

#include "app/FMain.h"
#include "classlib/FileSys.h"
#include "core/Language.h"

TFAbout* FAbout = nullptr;

void TFAbout::CreateComponents() {
  SetName(u"FAbout");
  SetCaption(u"About");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  // The form must see keys before the focused button does, or OnKeyDown would miss them.
  SetKeyPreview(true);
  SetClientWidth(360);
  SetClientHeight(230);
  Image1 = CreateObject<TImage>(this);
  Image1->SetName(u"Image1");
  Image1->SetParent(this);
  Image1->SetBounds(10, 10, 100, 160);
  Image1->SetStretch(true);
  Image1->SetTransparent(false);
  auto label = [this](const String& name, const String& caption, Integer t) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetBounds(120, t, 230, 20);
    return x;
  };
  Label1 = label(u"Label1", u"Kestrane", 20);
  Label1->Font()->SetStyle(TFontStyles{fsBold});
  Label2 = label(u"Label2", String(), 50);
  Label3 = label(u"Label3", u"CAM for two-axis CNC lathes", 80);
  SpeedButton1 = CreateObject<TAdvGlowButton>(this);
  SpeedButton1->SetName(u"SpeedButton1");
  SpeedButton1->SetParent(this);
  SpeedButton1->SetCaption(u"&OK");
  SpeedButton1->SetBounds(265, 190, 85, 28);
  SpeedButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
  OnShow = [this](TObject*) { FormShow(); };
  // Closing hides the form instead of freeing it, so FormShow can run again on the same object.
  OnClose = [](TObject*, TCloseAction& Action) { Action = caHide; };
  // The box only tells; either key the user reaches for closes it.
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_RETURN || Key == VK_ESCAPE) {
      // A zeroed key goes no further, so the focused button does not act on it too.
      Key = 0;
      SpeedButton1Click();
    }
  };
}

void TFAbout::FormShow() {
  if (!FMain) return;
  ImportFormTexts(this, LanguageFolder(FMain->Enviroment) + Name() + u".frm");
  // Set after the import, so imported texts cannot replace the version line.
  Label2->SetCaption(GetMessageText(20) + u" " + VersionText(FMain->VerMaj, FMain->VerMin, FMain->VerRel, FMain->VerBuild));
  const String picture = FMain->Enviroment.SystemFolder + u"picts/integrator.jpg";
  bool shown = false;
  if (FileExists(picture)) {
    try {
      Image1->Picture()->LoadFromFile(picture);
      shown = true;
    } catch (Exception&) {
      // An unreadable picture is treated as a missing one.
    }
  }
  // Decided anew at each show: a picture that failed earlier can reappear.
  Image1->SetVisible(shown);
}
