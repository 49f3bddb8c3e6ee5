#pragma once
// The splash window shown while the program creates its windows: a title,
// the version and a status line naming what is being set up.
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

class TFSplash : public TForm {
  KESTRANE_CLASS(TFSplash, TForm)
public:
  explicit TFSplash(TComponent* AOwner) : TForm(AOwner) {}

  TImage* Image1 = nullptr;
  TLabel* TitleLbl = nullptr;
  TLabel* VersionLbl = nullptr;
  TLabel* StatusLbl = nullptr;
  // Filled by the start-up before the window is shown.
  Word VerMaj = 0, VerMin = 0;

  // "   Initializing " + Text + " ...", painted at once.
  void SetIniMsgText(const String& Text);
  void FormShow();

protected:
  void CreateComponents() override;
};

extern TFSplash* FSplash;
