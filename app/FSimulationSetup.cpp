/*
 * Builds the simulation setup window in code and carries values between its controls and the
 * settings in Env and, for the colours, Setup. Each show loads the controls from the settings, and
 * OK parses all the number fields before it stores anything, then sets the modal result and runs
 * OnConfirmed. ApplySilently follows the same route without a visible window. Env has to be set
 * before the window is shown, because loading and saving do nothing without it, whereas a null
 * Setup only leaves the colours out of loading.
 */
#include "app/FSimulationSetup.h"

#include <iterator>

#include "classlib/Dialogs.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawSetup.h"
#include "platform/Messages.h"

TFSimulationSetup* FSimulationSetup = nullptr;

void TFSimulationSetup::CreateComponents() {
  SetName(u"FSimulationSetup");
  SetCaption(u"Simulation Setup");
  SetBorderStyle(bsToolWindow);
  SetKeyPreview(true);
  SetClientWidth(240);
  SetClientHeight(290);

  auto label = [this](const String& name, const String& caption, Integer t) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetBounds(10, t, 120, 20);
    return x;
  };
  auto edit = [this](const String& name, const String& text, Integer t) {
    auto* x = CreateObject<TEdit>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetText(text);
    x->SetBounds(130, t, 100, 24);
    return x;
  };
  auto check = [this](const String& name, const String& caption, bool on, Integer t) {
    auto* x = CreateObject<TCheckBox>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetChecked(on);
    x->SetBounds(10, t, 220, 22);
    return x;
  };
  StartZ = label(u"StartZ", u"Start Z:", 12);
  Edit1 = edit(u"Edit1", u"0", 10);
  Label1 = label(u"Label1", u"Start X:", 42);
  Edit2 = edit(u"Edit2", u"0", 40);
  Label2 = label(u"Label2", u"X to A distance:", 72);
  Edit3 = edit(u"Edit3", u"104", 70);
  CheckBox3 = check(u"CheckBox3", u"Use Ref. point", false, 100);
  CheckBox1 = check(u"CheckBox1", u"Display X knife", true, 124);
  CheckBox2 = check(u"CheckBox2", u"Display A knife", false, 148);
  Label3 = label(u"Label3", u"Knife turning:", 178);
  Edit4 = edit(u"Edit4", u"0", 176);
  Label4 = label(u"Label4", u"Primary knife color", 208);
  Label4->Font()->SetColor(clRed);
  Label5 = label(u"Label5", u"Secondary knife color", 230);
  Label5->Font()->SetColor(clBlue);
  // Nothing stands beside the colour labels: they take the window's width.
  Label4->SetWidth(220);
  Label5->SetWidth(220);
  SpeedButton1 = CreateObject<TAdvGlowButton>(this);
  SpeedButton1->SetName(u"SpeedButton1");
  SpeedButton1->SetParent(this);
  SpeedButton1->SetCaption(u"OK");
  SpeedButton1->SetBounds(145, 254, 85, 28);
  CD = CreateObject<TColorDialog>(this);
  CD->SetName(u"CD");
  CD->SetOptions(TColorDialogOptions{cdFullOpen});

  SpeedButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
  CheckBox3->OnClick = [this](TObject*) { CheckBox3Click(); };
  // Fires for changes made by the program as well as by typing, so FormShow resets the mark after
  // it has filled the field.
  Edit3->OnChange = [this](TObject*) { zmenadistance = true; };
  Label4->OnClick = [this](TObject*) { LabelColorClick(Label4); };
  Label5->OnClick = [this](TObject*) { LabelColorClick(Label5); };
  OnShow = [this](TObject*) { FormShow(); };
  // With no settings file named, the placement is simply not kept.
  OnClose = [this](TObject*, TCloseAction&) {
    if (!PlacementIni.empty()) SaveFormPlacement(PlacementIni, this);
  };
  OnKeyUp = [this](TObject*, Word& Key, TShiftState) {
    // Enter confirms only while no control holds the focus.
    if (Key == VK_RETURN && !ActiveControl()) SpeedButton1Click();
  };
}

// Leaves the controls as they are when Env is null. Without Setup the colour labels keep the
// colours they already have, since the colours are read from Setup and not from the copies in Env.
void TFSimulationSetup::LoadFromSSObject() {
  if (!Env) return;
  // Up to ten decimals, no trailing zeros: 104.0, not 104.0000000000.
  Edit1->SetText(FloatToText(250, static_cast<double>(Env->simStartZ)));
  Edit2->SetText(FloatToText(250, static_cast<double>(Env->simStartX)));
  Edit3->SetText(FloatToText(250, static_cast<double>(Env->simXADist)));
  CheckBox3->SetChecked(Env->userefpoint);
  CheckBox3Click();  // also when the state did not change
  CheckBox1->SetChecked(Env->simdisplX);
  CheckBox2->SetChecked(Env->simdisplA);
  // The angle is shown in whole degrees, matching the rounding that SaveToSSObject applies when it
  // stores it.
  Edit4->SetText(FloatToText(0, static_cast<double>(Env->simKnifeTurning)));
  if (Setup) {
    Label4->Font()->SetColor(Setup->ColorFirstKnife);
    Label5->Font()->SetColor(Setup->ColorSecondKnife);
  }
}

// Works in two passes, first parsing into Value and then writing to the settings, so a refusal at
// any field leaves Env and Setup untouched. A null Env counts as success, which lets OK still
// close the window.
bool TFSimulationSetup::SaveToSSObject() {
  if (!Env) return true;
  // Every typed number first: a field that holds no number is refused with
  // its name, and nothing of the window is stored.
  struct TTyped {
    TEdit* Edit;
    TLabel* Caption;
    // Refers to the setting itself, so assigning to Into changes Env at once. The parsed number
    // therefore waits in Value until every field has passed.
    Extended& Into;
    double Value;
  } typed[] = {
      {Edit4, Label3, Env->simKnifeTurning, 0},
      {Edit3, Label2, Env->simXADist, 0},
      {Edit1, StartZ, Env->simStartZ, 0},
      {Edit2, Label1, Env->simStartX, 0},
  };
  // Fields are checked in array order and the first bad one ends the save, so the user gets one
  // message at a time.
  for (TTyped& t : typed) {
    // Starts from the current setting, so that a disabled field skipped below writes its own value
    // back.
    t.Value = static_cast<double>(t.Into);
    if (TypedTextToFloat(t.Edit->Text(), t.Value)) continue;
    // A field the window has disabled shows the reference point, not what
    // the user typed: it keeps its setting.
    if (!t.Edit->Enabled()) continue;
    ShowMessage(NotANumberMessage(t.Caption->Caption(), t.Edit->Text()));
    // Focus goes to the refused field, but only if it can take it.
    if (t.Edit->CanFocus()) t.Edit->SetFocus();
    return false;
  }
  // The label fonts are the only place the window holds the chosen colours; LabelColorClick
  // changes them there and nothing is stored until OK.
  const TColor first = Label4->Font()->Color(), second = Label5->Font()->Color();
  if (Setup) {
    Setup->ColorFirstKnife = first;
    Setup->ColorSecondKnife = second;
  }
  Env->ColorFirstKnife = first;
  Env->ColorSecondKnife = second;
  Env->userefpoint = CheckBox3->Checked();
  Env->simdisplX = CheckBox1->Checked();
  Env->simdisplA = CheckBox2->Checked();
  // Whole degrees, rounded as the text conversion rounds.
  Env->simKnifeTurning = TextToFloat(FloatToText(0, typed[0].Value));
  // Starts at 1 because entry 0, the knife angle, has just been stored in rounded form; including
  // it would put the fraction back.
  for (size_t i = 1; i < std::size(typed); ++i) typed[i].Into = typed[i].Value;
  return true;
}

// The texts are imported before the values are loaded, so that the settings have the last word on
// what the fields show. The distance mark is cleared last, since loading writes to Edit3.
void TFSimulationSetup::FormShow() {
  if (!LanguagePath.empty()) ImportFormTexts(this, LanguagePath + Name() + u".frm");
  LoadFromSSObject();
  zmenadistance = false;
}

void TFSimulationSetup::SpeedButton1Click() {
  // After a refusal the modal result stays unset, so the window remains open for the correction.
  if (!SaveToSSObject()) return;
  SetModalResult(mrOk);
  if (OnConfirmed) OnConfirmed();
}

// With the reference point in use the start Z and X fields and their captions are disabled, which
// also makes SaveToSSObject tolerate unreadable text in them.
void TFSimulationSetup::CheckBox3Click() {
  const bool free = !CheckBox3->Checked();
  for (TControl* c : {static_cast<TControl*>(StartZ), static_cast<TControl*>(Label1), static_cast<TControl*>(Edit1),
                      static_cast<TControl*>(Edit2)})
    c->SetEnabled(free);
}

void TFSimulationSetup::LabelColorClick(TLabel* Label) {
  CD->SetColor(Label->Font()->Color());
  // Cancelling the colour dialog leaves the label as it was.
  if (CD->Execute()) Label->Font()->SetColor(CD->Color());
}

void TFSimulationSetup::ApplySilently() {
  // What a show does, then OK; the window never waits for the user here.
  FormShow();
  SpeedButton1Click();
  // Clears the mrOk that the confirmation set, so the next modal show does not begin with a result
  // already in place.
  SetModalResult(mrNone);
}
