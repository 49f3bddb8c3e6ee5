#pragma once
// The about box: the program's version numbers and an optional picture.
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TFAbout : public TForm {
  KESTRANE_CLASS(TFAbout, TForm)
public:
  explicit TFAbout(TComponent* AOwner) : TForm(AOwner) {}
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;   // the program's name
  TLabel* Label2 = nullptr;   // the version line
  TLabel* Label3 = nullptr;   // what the program is
  TAdvGlowButton* SpeedButton1 = nullptr;

  void FormShow();
  void SpeedButton1Click() { SetModalResult(mrOk); }

protected:
  void CreateComponents() override;
};

extern TFAbout* FAbout;
