#pragma once
// The new-drawing dialog: turning type and stock size of a new drawing, and
// the stock size of the active one (drawing properties).
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TDrawSetup;

class TFNewDrawing : public TForm {
  KESTRANE_CLASS(TFNewDrawing, TForm)
public:
  explicit TFNewDrawing(TComponent* AOwner) : TForm(AOwner) {}

  // Read by the callers after the OK result (millimetres for New).
  double PHeight = 0, PWidth = 0, CSpace = 0;
  String Nadpis;
  bool New = true;
  // Set by the main window before showing: the shared drawing options (its
  // Inch flag), the system folder (pictures) and the language folder.
  TDrawSetup* Setup = nullptr;
  String SystemFolder;
  String LanguagePath;

  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TEdit* ProfHeight = nullptr;
  TEdit* ProfWidth = nullptr;
  TEdit* CenterSpace = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TImage* Image1 = nullptr;
  TAdvGlowButton* AdvGlowButton1 = nullptr;
  TAdvGlowButton* AdvGlowButton2 = nullptr;

  void FormShow();
  void RadioButton1Click();
  void RadioButton2Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  // Enter and Esc as the window handles them; Key becomes 0 when consumed.
  void FormKeyDown(Word& Key);

protected:
  void CreateComponents() override;

private:
  bool InchUnits() const;
  // Reads the three fields into PHeight, PWidth and CSpace; false, after a
  // message naming what is wrong, for a text that is no number, a stock
  // without a size, a negative face gap or one as large as the height.
  bool TakeSizes();
  bool Refuse(TEdit* Field, const String& Text);
  void LoadPicture(const String& Name);
};

extern TFNewDrawing* FNewDrawing;
