/*
 * Asks for the turning type and the stock size and hands on three checked numbers. FormShow
 * prepares texts and units, then runs the handler of the checked radio button, which fills in
 * default sizes and shows or hides the gap row. OK, or Enter in the length field, leads to
 * TakeSizes, which reads, converts and tests the fields. A failed test ends in Refuse and the
 * dialog stays open. PHeight, PWidth and CSpace are stored before the range tests, so a caller may
 * use them only after an mrOk result.
 */
#include "app/FNewDrawing.h"

#include "classlib/FileSys.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "core/Units.h"
#include "drawing/DrawFile.h"
#include "drawing/DrawSetup.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

TFNewDrawing* FNewDrawing = nullptr;

void TFNewDrawing::CreateComponents() {
  SetName(u"FNewDrawing");
  SetCaption(u"New drawing");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(420);
  SetClientHeight(230);

  auto label = [this](const String& name, const String& caption, Integer l, Integer t) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetBounds(l, t, 110, 20);
    return x;
  };
  auto edit = [this](const String& name, Integer t) {
    auto* x = CreateObject<TEdit>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetBounds(120, t, 100, 24);
    return x;
  };
  RadioButton1 = CreateObject<TRadioButton>(this);
  RadioButton1->SetName(u"RadioButton1");
  RadioButton1->SetParent(this);
  RadioButton1->SetCaption(u"Longitudinal turning");
  RadioButton1->SetBounds(10, 10, 180, 22);
  // Checked before OnClick is attached, so no click can reach RadioButton1Click while the edit
  // fields it fills are still null.
  RadioButton1->SetChecked(true);
  RadioButton1->OnClick = [this](TObject*) { RadioButton1Click(); };
  RadioButton2 = CreateObject<TRadioButton>(this);
  RadioButton2->SetName(u"RadioButton2");
  RadioButton2->SetParent(this);
  RadioButton2->SetCaption(u"Face turning");
  RadioButton2->SetBounds(200, 10, 180, 22);
  RadioButton2->OnClick = [this](TObject*) { RadioButton2Click(); };

  Label1 = label(u"Label1", u"Height:", 10, 50);
  ProfHeight = edit(u"ProfHeight", 48);
  ProfHeight->SetText(u"50");
  Label2 = label(u"Label2", u"mm", 228, 50);
  Label5 = label(u"Label5", u"Length:", 10, 82);
  ProfWidth = edit(u"ProfWidth", 80);
  ProfWidth->SetText(u"500");
  Label4 = label(u"Label4", u"mm", 228, 82);
  Label6 = label(u"Label6", u"Gap:", 10, 114);
  CenterSpace = edit(u"CenterSpace", 112);
  CenterSpace->SetText(u"10");
  Label3 = label(u"Label3", u"mm", 228, 114);
  // The gap row starts hidden to match the longitudinal button checked above; RadioButton2Click
  // brings it into view.
  CenterSpace->SetVisible(false);
  Label3->SetVisible(false);
  Label6->SetVisible(false);

  Image1 = CreateObject<TImage>(this);
  Image1->SetName(u"Image1");
  Image1->SetParent(this);
  Image1->SetBounds(270, 40, 140, 130);

  AdvGlowButton1 = CreateObject<TAdvGlowButton>(this);
  AdvGlowButton1->SetName(u"AdvGlowButton1");
  AdvGlowButton1->SetParent(this);
  AdvGlowButton1->SetCaption(u"OK");
  AdvGlowButton1->SetBounds(230, 190, 85, 28);
  AdvGlowButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
  AdvGlowButton2 = CreateObject<TAdvGlowButton>(this);
  AdvGlowButton2->SetName(u"AdvGlowButton2");
  AdvGlowButton2->SetParent(this);
  AdvGlowButton2->SetCaption(u"Cancel");
  AdvGlowButton2->SetBounds(325, 190, 85, 28);
  AdvGlowButton2->OnClick = [this](TObject*) { SpeedButton2Click(); };

  OnShow = [this](TObject*) { FormShow(); };
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) { FormKeyDown(Key); };
}

// Without a Setup the dialog works in millimetres.
bool TFNewDrawing::InchUnits() const { return Setup && Setup->Inch; }

// With no folder set or no such file, the picture already in Image1 stays. FormShow relies on this
// for its fallback.
void TFNewDrawing::LoadPicture(const String& Name) {
  const String path = SystemFolder + Name;
  if (SystemFolder.empty() || !FileExists(path)) return;
  try {
    Image1->Picture()->LoadFromFile(path);
  } catch (Exception&) {
    // An unreadable picture leaves the previous one, like a missing file.
  }
}

// The sizes are overwritten only while the radio button is visible. With it hidden, sizes already
// in the fields survive FormShow, which runs this handler at the end.
void TFNewDrawing::RadioButton1Click() {
  if (RadioButton1->Visible()) {
    const bool inch = InchUnits();
    ProfHeight->SetText(inch ? u"2" : u"50");
    ProfWidth->SetText(inch ? u"20" : u"500");
    CenterSpace->SetVisible(false);
    Label3->SetVisible(false);
    Label6->SetVisible(false);
  }
  LoadPicture(u"picts/new_straight.bmp");
}

void TFNewDrawing::RadioButton2Click() {
  if (RadioButton2->Visible()) {
    const bool inch = InchUnits();
    // The inch texts are rounded to four decimals, so they come close to the metric defaults
    // without matching them: 7.8740 in is 199.9996 mm, not 200.
    ProfHeight->SetText(inch ? u"7.8740" : u"200");
    ProfWidth->SetText(inch ? u"1.9685" : u"50");
    CenterSpace->SetText(inch ? u"0.3937" : u"10");
    CenterSpace->SetVisible(true);
    Label3->SetVisible(true);
    Label6->SetVisible(true);
  }
  LoadPicture(u"picts/new_face.bmp");
}

void TFNewDrawing::FormShow() {
  // If the straight picture is missing, the face picture is loaded instead and stays, because the
  // LoadPicture call in RadioButton1Click then skips the missing file.
  if (RadioButton1->Checked() && !SystemFolder.empty() && FileExists(SystemFolder + u"picts/new_straight.bmp"))
    LoadPicture(u"picts/new_straight.bmp");
  else
    LoadPicture(u"picts/new_face.bmp");
  if (!LanguagePath.empty()) ImportFormTexts(this, LanguagePath + Name() + u".frm");
  // Title and units are set after the import, so they win over whatever the language file gives
  // these controls.
  if (!Nadpis.empty()) SetCaption(Nadpis);
  const String unit = InchUnits() ? u"in" : u"mm";
  Label2->SetCaption(unit);
  Label3->SetCaption(unit);
  Label4->SetCaption(unit);
  SetActiveControl(ProfHeight);
  // Called directly because showing the dialog clicks nothing; this brings sizes and gap row in
  // line with the checked button.
  if (RadioButton1->Checked())
    RadioButton1Click();
  else
    RadioButton2Click();
}

// The result is false in each case, so TakeSizes can report and leave in one statement.
bool TFNewDrawing::Refuse(TEdit* Field, const String& Text) {
  // Beside the dialog, not over it: the fields the message speaks of stay
  // in sight with what was typed.
  MessageBoxBeside(Handle(), Text, Caption(), MB_OK | MB_ICONWARNING);
  // A hidden field cannot take the focus.
  if (Field && Field->Visible()) SetActiveControl(Field);
  return false;
}

bool TFNewDrawing::TakeSizes() {
  // Inch input of a new drawing is handed on in millimetres. Only the values
  // taken are converted: the fields keep what the user typed, so an OK after
  // a refused check does not multiply the sizes a second time.
  const double factor = (New && InchUnits()) ? static_cast<double>(MillimetresPerInch) : 1.0;
  const bool face = !RadioButton1->Checked();
  // The three arrays share one order: k ties a value to its field and to the label the error
  // message quotes.
  double typed[3] = {0, 0, 0};
  TEdit* fields[3] = {ProfHeight, ProfWidth, CenterSpace};
  const TLabel* labels[3] = {Label1, Label5, Label6};
  for (int k = 0; k < 3; ++k) {
    // The gap of longitudinal turning is hidden and not used.
    if (k == 2 && !face) {
      // A hidden text that is no number counts as 0 instead of being refused, since the user could
      // not see the field to correct it.
      if (!TypedTextToFloat(fields[k]->Text(), typed[k])) typed[k] = 0;
      continue;
    }
    if (!TypedTextToFloat(fields[k]->Text(), typed[k]))
      return Refuse(fields[k], NotANumberMessage(labels[k]->Caption(), fields[k]->Text()));
  }
  // What the drawing takes is what its file holds: ten decimals. A size
  // that would be written as 0 is no size.
  auto take = [factor](double v) { return TextToFloat(FloatToText(250, v * factor)); };
  // The tests below see the converted and rounded values, so they judge what is handed on and not
  // the text as typed.
  PHeight = take(typed[0]);
  PWidth = take(typed[1]);
  CSpace = take(typed[2]);
  // Written as !(x > 0), the test also refuses a NaN, which x <= 0 would let through.
  if (!(PHeight > 0) || !(PWidth > 0))
    return Refuse(PHeight > 0 ? ProfWidth : ProfHeight,
                  MessageOr(260, u"The height and the length of the stock must be above 0."));
  if (face && CSpace < 0) return Refuse(CenterSpace, MessageOr(261, u"The face gap must not be below 0."));
  // Equality is refused too: with a height of 200, a gap of 200 fails and 199 passes.
  if (face && !(CSpace < PHeight))
    return Refuse(CenterSpace, MessageOr(262, u"The face gap must be smaller than the height."));
  const double most = static_cast<double>(MaxDrawingMagnitude) / 2;
  if (PHeight > most || PWidth > most || CSpace > most)
    return Refuse(PHeight > most ? ProfHeight : PWidth > most ? ProfWidth : CenterSpace,
                  MessageOr(264, u"The stock is larger than a drawing can hold.") + u" (" +
                      FloatToText(0, most) + u")");
  return true;
}

void TFNewDrawing::SpeedButton1Click() {
  // Without a modal result the dialog stays open for a correction.
  if (TakeSizes()) SetModalResult(mrOk);
}

void TFNewDrawing::SpeedButton2Click() { SetModalResult(mrCancel); }

// KeyPreview lets the form see a key before the focused control does; setting Key to 0 keeps that
// control from acting on it as well.
void TFNewDrawing::FormKeyDown(Word& Key) {
  if (Key == VK_ESCAPE) {
    Key = 0;
    SpeedButton2Click();
  } else if (Key == VK_RETURN) {
    TWinControl* at = ActiveControl();
    // Enter goes from the height or the gap to the length, and from the length to OK. With the
    // focus elsewhere Key is left alone, so the focused control still gets its Enter.
    if (at == ProfHeight || at == CenterSpace) {
      Key = 0;
      SetActiveControl(ProfWidth);
    } else if (at == ProfWidth) {
      Key = 0;
      SpeedButton1Click();
    }
  }
}
