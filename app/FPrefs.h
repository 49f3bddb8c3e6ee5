#pragma once
// The preferences dialog: language, autosave, units and grid steps, snap
// range, point size, pen styles, editor and layer colours, spindle and
// tailstock outlines, folders, post-processor and the NC output names. OK and
// Esc apply everything to the main window's settings record and hand it to
// the main window; there is no cancel.
#include <array>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

struct oEnviroment;

// The folder browser: true with the chosen folder (no trailing '/') in Path;
// on cancel Path is left as it was. The incoming path is not a start folder.
bool ShowFolderDialog(String& Path);

class TFPrefs : public TForm {
  KESTRANE_CLASS(TFPrefs, TForm)
public:
  explicit TFPrefs(TComponent* AOwner) : TForm(AOwner) {}

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;  // General Preferences
  TTabSheet* TabSheet2 = nullptr;  // Editor Preferences
  TTabSheet* TabSheet3 = nullptr;  // Folders
  // General
  TComboBox* LangCombo = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  // Editor
  TComboBox* ComboBox2 = nullptr;
  TComboBox* ComboBox7 = nullptr;
  TComboBox* ComboBox8 = nullptr;
  TLabel* Label8 = nullptr;  // unit of the horizontal step
  TLabel* Label9 = nullptr;  // unit of the vertical step
  TCheckBox* CheckBox4 = nullptr;
  TEdit* Edit2 = nullptr;
  TComboBox* ComboBox3 = nullptr;
  TComboBox* ComboBox4 = nullptr;
  TComboBox* ComboBox5 = nullptr;
  TComboBox* ComboBox6 = nullptr;
  TComboBox* ColorsCombo = nullptr;
  TSpeedButton* SpeedButton7 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TSpeedButton* SpeedButton8 = nullptr;
  TComboBox* ComboBox9 = nullptr;
  TComboBox* ComboBox10 = nullptr;
  // Folders
  TEdit* RootFolder = nullptr;
  TEdit* PostProcessors = nullptr;
  TEdit* DrawingsFolder = nullptr;
  TEdit* SystemFolder = nullptr;
  TEdit* RecycledFolder = nullptr;
  TSpeedButton* SpeedButton2 = nullptr;
  TSpeedButton* SpeedButton3 = nullptr;
  TSpeedButton* SpeedButton4 = nullptr;
  TSpeedButton* SpeedButton5 = nullptr;
  TSpeedButton* SpeedButton6 = nullptr;
  TComboBox* PostCombo = nullptr;
  TEdit* Save_file_as = nullptr;
  TEdit* Run_File = nullptr;
  TAdvGlowButton* btnClose = nullptr;
  TColorDialog* cd = nullptr;

  // The editor colours while the dialog is open, in the order of ColorsCombo.
  std::array<TColor, 10> Colors{};

  void FormShow();
  void FormPaint();
  // The spindle and tailstock lists select the outlines the settings
  // remember; one beyond its list selects nothing.
  void ShowChosenOutlines();
  void FormClose();
  void SpeedButton1Click();  // OK
  // Stores the dialog in the settings; false, with nothing stored, when a
  // number field holds no number.
  bool SaveEnviroment();
  // True when every number field the settings take holds a number; else a
  // message names the first that does not, and it takes the focus.
  bool TypedNumbersSound();
  void UpdateCombos();
  void LoadStepsIntoCombos();
  void ComboBox2Change() { LoadStepsIntoCombos(); }
  void CheckBox1Click();
  void CheckBox4Click();
  void ColorsComboChange();
  void ComboBox1Change();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void SpeedButton2Click();
  void SpeedButton3Click(TObject* Sender);
  void FormKeyDown(Word& Key);
  void FormKeyPress(Char& Key);

  // The colour a colour button shows.
  TColor ButtonColor(const TSpeedButton* Button) const;
  void ShowButtonColor(TSpeedButton* Button, TColor Color);

protected:
  void CreateComponents() override;

private:
  oEnviroment* Env() const;
  String SettingsFile() const;
  bool FPainted = false;
  TColor FColor7 = clBlack, FColor8 = clBlack;
};

extern TFPrefs* FPrefs;
