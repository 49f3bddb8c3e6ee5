#pragma once
// The simulation setup window: where the backplot's tools start, whether
// the drawing's reference point is the start, the Z distance from the X to
// the A tool, which tools are shown, the tool angle and the tool colours.
// The backplot reads the start point, the reference-point box, the distance
// and the shown tools straight from the controls.
#include <functional>

#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

struct oEnviroment;
class TDrawSetup;

class TFSimulationSetup : public TForm {
  KESTRANE_CLASS(TFSimulationSetup, TForm)
public:
  explicit TFSimulationSetup(TComponent* AOwner) : TForm(AOwner) {}

  // Set by the owner before the window is shown: the settings record, the
  // shared drawing options, the language folder and the settings file that
  // keeps the window's placement.
  oEnviroment* Env = nullptr;
  TDrawSetup* Setup = nullptr;
  String LanguagePath;
  String PlacementIni;
  // Run after OK has stored the values: the programming centre prepares a
  // playback there when its listing holds lines.
  std::function<void()> OnConfirmed;

  // The X-to-A distance was edited since the window was last shown.
  bool zmenadistance = false;
  // The placement was read from the settings file (once per window).
  bool PlacementRestored = false;

  TLabel* StartZ = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TEdit* Edit4 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TCheckBox* CheckBox3 = nullptr;
  TAdvGlowButton* SpeedButton1 = nullptr;
  TColorDialog* CD = nullptr;

  void LoadFromSSObject();
  // Stores the window in the settings; false, with nothing stored, when a
  // field holds no number (the user has been told which).
  bool SaveToSSObject();
  void FormShow();
  void SpeedButton1Click();
  void CheckBox3Click();
  void LabelColorClick(TLabel* Label);
  // Shows the window, confirms it as OK does and hides it again, without
  // waiting for the user: the programming centre's opening applies the
  // settings this way.
  void ApplySilently();

protected:
  void CreateComponents() override;
};

extern TFSimulationSetup* FSimulationSetup;
