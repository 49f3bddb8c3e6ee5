#pragma once
// The print window: a sheet-of-paper preview of the active drawing's
// printout one page at a time, the scale or fit to page, the drawing
// options, the pages and copies to print, and the printer set-up.
#include <memory>

#include "app/PrintDrawing.h"
#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TDrawCurve;

class TFPrintForm : public TForm {
  KESTRANE_CLASS(TFPrintForm, TForm)
public:
  explicit TFPrintForm(TComponent* AOwner) : TForm(AOwner) {}
  ~TFPrintForm() override;

  // Set by the main window before showing: the active drawing, its path
  // (the window's caption), the drawings folder, the program's unit, the
  // language folder and the settings file the placement is written to.
  TDrawCurve* DC = nullptr;
  String DrawingPath;
  String DrawingsFolder;
  bool Inch = false;
  String LanguagePath;
  String PlacementIni;

  std::unique_ptr<TBitmap> nahledimage;
  TImage* image1 = nullptr;
  TImage* image2 = nullptr;
  bool nasirku = true;
  Extended w = 0, h = 0;
  Integer oldscale = 100;
  Integer obrazx = 1, obrazy = 1;
  Integer pocetx = 1, pocety = 1;
  Extended proxscale = 1;
  Integer pagex = 0, pagey = 0;
  Integer resolutionx = 96, resolutiony = 96;
  // The printout could not be laid out (too large); the preview is blank
  // and printing reports why.
  bool TooLarge = false;

  TPanel* Panel1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TCheckBox* CheckBox4 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TRadioButton* RadioButton2 = nullptr;
  TRadioButton* RadioButton3 = nullptr;
  TSpeedButton* SpeedButton4 = nullptr;  // right
  TSpeedButton* SpeedButton5 = nullptr;  // up
  TSpeedButton* SpeedButton6 = nullptr;  // down
  TSpeedButton* SpeedButton7 = nullptr;  // left
  TAdvGlowButton* AdvGlowButton1 = nullptr;  // print
  TAdvGlowButton* AdvGlowButton2 = nullptr;  // cancel
  TAdvGlowButton* AdvGlowButton7 = nullptr;  // printer set-up
  TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;

  void FormShow();
  void FormActivate();
  void FormClose();
  void FormKeyPress(Char& Key);
  void SpeedButton1Click();  // printer set-up
  void SpeedButton2Click();  // print
  void Speedbutton3Click();  // close
  void SpeedButton4Click() { ChangeWindow(u"right"); }
  void SpeedButton5Click() { ChangeWindow(u"up"); }
  void SpeedButton6Click() { ChangeWindow(u"down"); }
  void SpeedButton7Click() { ChangeWindow(u"left"); }
  void CheckBox1Click();
  void CheckBox2Click() { Novynahled(); }
  void UpDown1Click();
  void Edit1KeyPress(Char& Key);
  void Edit1Exit();

  void Nahled();
  void Novynahled();
  // Prints what the entries ask for; returns the pages sent. A printout to
  // a file is offered beside the drawing, named after it.
  Integer Print(std::function<void()> Started = nullptr);
  void ChangeWindow(const String& Dir);
  // The options the entries give (not yet clamped).
  TPrintOptions Options() const;

protected:
  void CreateComponents() override;

private:
  void ShowPage();
  void EnableArrows();
};

extern TFPrintForm* FPrintForm;
