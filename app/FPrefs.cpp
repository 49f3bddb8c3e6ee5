#include "app/FPrefs.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/FMain.h"
#include "app/PostProcessorList.h"
#include "classlib/Dialogs.h"
#include "classlib/Graphics.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"
#include "platform/Messages.h"

TFPrefs* FPrefs = nullptr;

namespace {

// Pure white is shown as a colour a hair off white, so that the button's
// picture is not taken for its background.
constexpr TColor kShownWhite = 0x00FFFFFE;

// A number typed into a field, rounded to a whole number within the range a
// setting can hold (a text of any size must not wrap or overflow); a text
// that holds no number keeps the old setting.
Integer WholeNumber(const String& text, Integer least, Integer most, Integer old) {
  double typed = 0;
  if (!TypedTextToFloat(text, typed)) return old;
  double v = std::nearbyint(typed);
  if (!(v >= least)) return least;  // also a NaN
  if (v > most) return most;
  return static_cast<Integer>(v);
}

// The settings keep folders with their trailing '/'; a text that names no
// folder this system has keeps the folder that was set.
String FolderSetting(const String& text, const String& old) {
  if (Trim(text).empty()) return String();
  String f = SettingsFolder(Trim(text));
  return f.empty() ? old : f;
}

const char16_t* const kFractions[] = {u"1/32", u"1/64", u"1/128", u"1/256"};
const double kFractionValues[] = {0.03125, 0.015625, 0.0078125, 0.00390625};

// A grid step as typed or picked: in inches one of the fractions the list
// offers, else a number read strictly ("1e5" is none). The fraction goes
// through its decimal text, as it always has, so a step keeps its bits.
bool StepNumber(const String& text, bool inch, double& value) {
  String t = text;
  if (inch)
    for (size_t i = 0; i < 4; ++i)
      if (t == kFractions[i]) t = FloatToText(250, kFractionValues[i]);
  return TypedTextToFloat(t, value);
}

// The spindle's and the tailstock's boxes on their row, each label as wide
// as its text and each box as wide as its widest entry with the drop-down
// button beside it; a row wider than the page gives the tailstock's box
// what is left.
void FitOutlineRow(TLabel* SpindleLabel, TComboBox* Spindle, TLabel* TailLabel, TComboBox* Tail, Integer Right) {
  constexpr Integer kButton = 40, kLeast = 100, kGap = 12;
  TBitmap measure;
  measure.SetSize(1, 1);
  auto text = [&](TFont* font, const String& t) {
    measure.Canvas()->Font()->Assign(font);
    return measure.Canvas()->TextWidth(t);
  };
  auto widest = [&](TComboBox* c) {
    Integer w = 0;
    for (Integer i = 0; i < c->Items()->Count(); ++i) w = std::max(w, text(c->Font(), c->Items()->Strings(i)));
    return std::max(w + kButton, kLeast);
  };
  Integer x = SpindleLabel->Left();
  const Integer top = Spindle->Top();
  auto place = [&](TLabel* label, TComboBox* box, Integer width) {
    const Integer lw = text(label->Font(), label->Caption()) + 6;
    label->SetBounds(x, label->Top(), lw, label->Height());
    x += lw;
    box->SetBounds(x, top, width, box->Height());
    x += width + kGap;
  };
  place(SpindleLabel, Spindle, widest(Spindle));
  const Integer tailLabel = text(TailLabel->Font(), TailLabel->Caption()) + 6;
  place(TailLabel, Tail, std::max(std::min(widest(Tail), Right - x - tailLabel), 60));
}

}  // namespace

bool ShowFolderDialog(String& Path) {
  String chosen;
  if (!SelectDirectory(u"Select folder:", String(), chosen) || chosen.empty()) return false;
  while (chosen.size() > 1 && chosen.back() == u'/') chosen.pop_back();
  Path = chosen;
  return true;
}

oEnviroment* TFPrefs::Env() const { return FMain ? &FMain->Enviroment : nullptr; }

String TFPrefs::SettingsFile() const { return Env() ? Env()->RootFolder + u"Kestrane.ini" : String(); }

void TFPrefs::CreateComponents() {
  SetName(u"FPrefs");
  SetCaption(u"Preferences");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(470);
  SetClientHeight(400);

  PageControl1 = CreateObject<TPageControl>(this);
  PageControl1->SetName(u"PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetBounds(5, 5, 460, 350);
  auto sheet = [this](const String& name, const String& caption) {
    auto* s = CreateObject<TTabSheet>(this);
    s->SetName(name);
    s->SetPageControl(PageControl1);
    s->SetCaption(caption);
    return s;
  };
  TabSheet1 = sheet(u"TabSheet1", u"General Preferences");
  TabSheet2 = sheet(u"TabSheet2", u"Editor Preferences");
  TabSheet3 = sheet(u"TabSheet3", u"Folders");

  auto label = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                      Integer w = 150) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t + 3, w, 20);
    return x;
  };
  auto edit = [this](TWinControl* parent, const String& name, Integer l, Integer t, Integer w) {
    auto* x = CreateObject<TEdit>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetBounds(l, t, w, 24);
    return x;
  };
  auto combo = [this](TWinControl* parent, const String& name, Integer l, Integer t, Integer w,
                      TComboBoxStyle style, std::initializer_list<const char16_t*> lines) {
    auto* x = CreateObject<TComboBox>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetStyle(style);
    x->SetBounds(l, t, w, 24);
    for (auto line : lines) x->Items()->Add(line);
    return x;
  };
  auto check = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                      Integer w = 200) {
    auto* x = CreateObject<TCheckBox>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t, w, 22);
    return x;
  };
  auto button = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                       Integer w = 26) {
    auto* x = CreateObject<TSpeedButton>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t, w, 24);
    return x;
  };

  // ---- General
  label(TabSheet1, u"Label1", u"Language:", 10, 10);
  LangCombo = combo(TabSheet1, u"LangCombo", 170, 10, 180, csDropDownList, {});
  LangCombo->SetSorted(true);
  CheckBox1 = check(TabSheet1, u"CheckBox1", u"Autosave after", 10, 45, 150);
  CheckBox1->OnClick = [this](TObject*) { CheckBox1Click(); };
  Edit1 = edit(TabSheet1, u"Edit1", 170, 45, 60);
  label(TabSheet1, u"Label2", u"minutes", 240, 45, 80);
  CheckBox3 = check(TabSheet1, u"CheckBox3", u"Save settings on exit", 10, 80);
  CheckBox2 = check(TabSheet1, u"CheckBox2", u"Ask when overwriting file", 10, 110);
  CheckBox2->SetVisible(false);

  // ---- Editor
  label(TabSheet2, u"Label3", u"Units:", 10, 10);
  ComboBox2 = combo(TabSheet2, u"ComboBox2", 170, 10, 150, csDropDownList, {u"Metric (mm)", u"Imperial (inch)"});
  ComboBox2->OnChange = [this](TObject*) { ComboBox2Change(); };
  label(TabSheet2, u"Label4", u"Horizontal step:", 10, 40);
  ComboBox7 = combo(TabSheet2, u"ComboBox7", 170, 40, 100, csDropDown, {});
  Label8 = label(TabSheet2, u"Label8", u"mm", 280, 40, 40);
  label(TabSheet2, u"Label5", u"Vertical step:", 10, 70);
  ComboBox8 = combo(TabSheet2, u"ComboBox8", 170, 70, 100, csDropDown, {});
  Label9 = label(TabSheet2, u"Label9", u"mm", 280, 70, 40);
  CheckBox4 = check(TabSheet2, u"CheckBox4", u"Snap - Range", 10, 100, 150);
  CheckBox4->OnClick = [this](TObject*) { CheckBox4Click(); };
  Edit2 = edit(TabSheet2, u"Edit2", 170, 100, 60);
  label(TabSheet2, u"Label6", u"pixels", 240, 100, 60);
  label(TabSheet2, u"Label7", u"Point size:", 10, 130);
  ComboBox3 = combo(TabSheet2, u"ComboBox3", 170, 130, 150, csDropDownList,
                    {u"Small", u"Normal", u"Bigger", u"Biggest"});
  const std::initializer_list<const char16_t*> styles = {u"Clear", u"Dash", u"Dash - Dot", u"Dash - Dot - Dot",
                                                          u"Dot", u"InsideFrame", u"Solid"};
  label(TabSheet2, u"Label10", u"Center line:", 10, 160);
  ComboBox4 = combo(TabSheet2, u"ComboBox4", 170, 160, 150, csDropDownList, styles);
  label(TabSheet2, u"Label11", u"Knife line:", 10, 190);
  ComboBox5 = combo(TabSheet2, u"ComboBox5", 170, 190, 150, csDropDownList, styles);
  label(TabSheet2, u"Label12", u"Drawing line:", 10, 220);
  ComboBox6 = combo(TabSheet2, u"ComboBox6", 170, 220, 150, csDropDownList, styles);
  ColorsCombo = combo(TabSheet2, u"ColorsCombo", 10, 250, 150, csDropDownList,
                      {u"Delineating point", u"Cross color", u"Drawing line color", u"Drawing background",
                       u"Left select - Main", u"Right select", u"Center line", u"Knife leading lines",
                       u"Knife delineating point", u"Tailstock colors"});
  ColorsCombo->OnChange = [this](TObject*) { ColorsComboChange(); };
  SpeedButton7 = button(TabSheet2, u"SpeedButton7", String(), 170, 250, 40);
  SpeedButton7->OnClick = [this](TObject*) { SpeedButton7Click(); };
  ComboBox1 = combo(TabSheet2, u"ComboBox1", 230, 250, 110, csDropDownList,
                    {u"Layer 1", u"Layer 2", u"Layer 3", u"Layer 4", u"Layer 5", u"Layer 6", u"Layer 7", u"Layer 8",
                     u"Layer 9", u"Layer 10"});
  ComboBox1->OnChange = [this](TObject*) { ComboBox1Change(); };
  SpeedButton8 = button(TabSheet2, u"SpeedButton8", String(), 350, 250, 40);
  SpeedButton8->OnClick = [this](TObject*) { SpeedButton8Click(); };
  label(TabSheet2, u"Label13", u"Spindle:", 10, 282, 70);
  ComboBox9 = combo(TabSheet2, u"ComboBox9", 80, 282, 140, csDropDownList, {});
  label(TabSheet2, u"Label14", u"Tailstock:", 230, 282, 70);
  ComboBox10 = combo(TabSheet2, u"ComboBox10", 300, 282, 140, csDropDownList, {});

  // ---- Folders
  auto folder = [&](const String& labelName, const String& caption, const String& name, const String& btn,
                    Integer t, TEdit*& field, TSpeedButton*& picker) {
    label(TabSheet3, labelName, caption, 10, t, 130);
    field = edit(TabSheet3, name, 140, t, 260);
    picker = button(TabSheet3, btn, u"...", 410, t);
  };
  folder(u"Label15", u"Root folder:", u"RootFolder", u"SpeedButton2", 10, RootFolder, SpeedButton2);
  folder(u"Label16", u"Post-processors:", u"PostProcessors", u"SpeedButton3", 40, PostProcessors, SpeedButton3);
  folder(u"Label17", u"Drawings:", u"DrawingsFolder", u"SpeedButton4", 70, DrawingsFolder, SpeedButton4);
  folder(u"Label18", u"System folder:", u"SystemFolder", u"SpeedButton5", 100, SystemFolder, SpeedButton5);
  folder(u"Label19", u"Recycled:", u"RecycledFolder", u"SpeedButton6", 130, RecycledFolder, SpeedButton6);
  SpeedButton2->OnClick = [this](TObject*) { SpeedButton2Click(); };
  for (TSpeedButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
    b->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
  label(TabSheet3, u"Label20", u"Post-processor:", 10, 170, 130);
  PostCombo = combo(TabSheet3, u"PostCombo", 140, 170, 260, csDropDownList, {});
  PostCombo->SetSorted(true);
  label(TabSheet3, u"Label21", u"Save NC program as:", 10, 205, 130);
  Save_file_as = edit(TabSheet3, u"Save_file_as", 140, 205, 260);
  label(TabSheet3, u"Label22", u"Run file:", 10, 235, 130);
  Run_File = edit(TabSheet3, u"Run_File", 140, 235, 260);

  btnClose = CreateObject<TAdvGlowButton>(this);
  btnClose->SetName(u"btnClose");
  btnClose->SetParent(this);
  btnClose->SetCaption(u"OK");
  btnClose->SetBounds(375, 365, 85, 28);
  btnClose->OnClick = [this](TObject*) { SpeedButton1Click(); };

  cd = CreateObject<TColorDialog>(this);
  cd->SetName(u"cd");
  cd->SetOptions(TColorDialogOptions{cdFullOpen, cdPreventFullOpen, cdAnyColor});

  OnShow = [this](TObject*) { FormShow(); };
  OnPaint = [this](TObject*) { FormPaint(); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) { FormKeyDown(Key); };
  OnKeyPress = [this](TObject*, Char& Key) { FormKeyPress(Key); };
  if (Env()) RestoreFormPlacement(SettingsFile(), this);
}

// ---- colour buttons --------------------------------------------------------------

TColor TFPrefs::ButtonColor(const TSpeedButton* Button) const {
  return Button == SpeedButton8 ? FColor8 : FColor7;
}

void TFPrefs::ShowButtonColor(TSpeedButton* Button, TColor Color) {
  if (Color == clWhite) Color = kShownWhite;
  (Button == SpeedButton8 ? FColor8 : FColor7) = Color;
  TBitmap glyph;
  glyph.SetSize(std::max(Button->Width(), 1), std::max(Button->Height(), 1));
  glyph.Canvas()->Brush()->SetColor(clBtnFace);
  glyph.Canvas()->FillRect(Bounds(0, 0, glyph.Width(), glyph.Height()));
  glyph.Canvas()->Brush()->SetColor(Color);
  glyph.Canvas()->Pen()->SetColor(clBlack);
  glyph.Canvas()->Rectangle(5, 5, Button->Width() - 8, Button->Height() - 8);
  Button->SetTransparent(false);
  Button->SetGlyph(&glyph);
}

// A button showing the stand-in for white starts the dialog at white.
static TColor DialogStart(TColor shown) { return shown == kShownWhite ? clWhite : shown; }

void TFPrefs::ColorsComboChange() {
  Integer i = ColorsCombo->ItemIndex();
  if (i >= 0 && i < 10) ShowButtonColor(SpeedButton7, Colors[static_cast<size_t>(i)]);
}

void TFPrefs::ComboBox1Change() {
  Integer i = ComboBox1->ItemIndex();
  if (Env() && i >= 0 && i < 10) ShowButtonColor(SpeedButton8, Env()->ColorLayer[static_cast<size_t>(i)]);
}

void TFPrefs::SpeedButton7Click() {
  cd->SetColor(DialogStart(FColor7));
  if (!cd->Execute()) return;
  ShowButtonColor(SpeedButton7, cd->Color());
  Integer i = ColorsCombo->ItemIndex();
  if (i >= 0 && i < 10) Colors[static_cast<size_t>(i)] = cd->Color();
}

void TFPrefs::SpeedButton8Click() {
  cd->SetColor(DialogStart(FColor8));
  if (!cd->Execute()) return;
  ShowButtonColor(SpeedButton8, cd->Color());
  Integer i = ComboBox1->ItemIndex();
  if (Env() && i >= 0 && i < 10) Env()->ColorLayer[static_cast<size_t>(i)] = cd->Color();
}

// ---- lists -----------------------------------------------------------------------

void TFPrefs::UpdateCombos() {
  oEnviroment* e = Env();
  if (!e) return;
  TStrings* langs = LangCombo->Items();
  langs->BeginUpdate();
  langs->Clear();
  ListLanguages(e->SystemFolder, langs);
  langs->EndUpdate();
  Integer index = -1;
  for (Integer i = 0; i < langs->Count(); ++i)
    if (langs->Strings(i) == e->Language) index = i;
  LangCombo->SetItemIndex(index);
  UpdateCombo(PostCombo, e->DebugFolder, e->PostProcessorsName);
}

void TFPrefs::LoadStepsIntoCombos() {
  oEnviroment* e = Env();
  if (!e) return;
  const bool inch = ComboBox2->ItemIndex() == 1;
  for (TComboBox* c : {ComboBox7, ComboBox8}) {
    c->Items()->Clear();
    if (inch)
      for (auto t : {u"1/32", u"1/64", u"1/128", u"1/256", u"0"}) c->Items()->Add(t);
    else
      for (auto t : {u"1", u"0.5", u"0.2", u"0.1", u"0"}) c->Items()->Add(t);
  }
  Label8->SetCaption(inch ? u"in" : u"mm");
  Label9->SetCaption(inch ? u"in" : u"mm");
  ComboBox7->SetText(FloatToText(250, static_cast<double>(inch ? e->HorizStepIn : e->HorizStepmm)));
  ComboBox8->SetText(FloatToText(250, static_cast<double>(inch ? e->VertStepIn : e->VertStepmm)));
}

// ---- show and close ------------------------------------------------------------

void TFPrefs::FormShow() {
  oEnviroment* e = Env();
  if (!e || !FMain || !FMain->SS) return;
  ImportFormTexts(this, LanguageFolder(*e) + Name() + u".frm");
  UpdateCombos();
  auto outlines = [](TComboBox* c, const oSpindle& set) {
    c->Items()->Clear();
    ListOutlineNames(set, c->Items());
    c->Items()->Insert(0, GetMessageText(65));
  };
  outlines(ComboBox9, FMain->SS->Spindle);
  outlines(ComboBox10, FMain->SS->Tailstock);
  if (auto* l13 = dynamic_cast<TLabel*>(FindComponent(u"Label13")))
    if (auto* l14 = dynamic_cast<TLabel*>(FindComponent(u"Label14")))
      FitOutlineRow(l13, ComboBox9, l14, ComboBox10, TabSheet2->ClientWidth() - 8);

  CheckBox1->SetChecked(e->AutoSaveYesNo);
  Edit1->SetText(IntToStr(e->AutoSaveTime));
  Edit1->SetEnabled(e->AutoSaveYesNo);
  CheckBox3->SetChecked(e->SaveStateOnExit);
  CheckBox2->SetChecked(e->AskWhenOverwritting);
  ComboBox2->SetItemIndex(e->Units ? 1 : 0);
  CheckBox4->SetChecked(e->snap != 0);
  Edit2->SetText(IntToStr(e->snap));
  Edit2->SetEnabled(e->snap != 0);
  ComboBox3->SetItemIndex(e->DeliPoint - 2);
  ComboBox4->SetItemIndex(ListIndexFromPenStyle(e->StyleCenterLine));
  ComboBox5->SetItemIndex(ListIndexFromPenStyle(e->StyleKnife));
  ComboBox6->SetItemIndex(ListIndexFromPenStyle(e->StyleLine));
  Colors = {e->ColorPoint,      e->ColorCross,       e->ColorLine,       e->ColorBackground, e->ColorLeftBorder,
            e->ColorRightBorder, e->ColorCenterLine, e->ColorKnife,      e->ColorPointKnife, e->ColorSpindlePen};
  ShowChosenOutlines();
  RootFolder->SetText(e->ProgPath);
  PostProcessors->SetText(e->DebugFolder);
  DrawingsFolder->SetText(e->DrawingsFolder);
  SystemFolder->SetText(e->SystemFolder);
  RecycledFolder->SetText(e->RecycledFolder);
  Save_file_as->SetText(e->SaveAsProg);
  Run_File->SetText(e->RunFileProg);
  LoadStepsIntoCombos();
  ColorsCombo->SetItemIndex(0);
  ComboBox1->SetItemIndex(0);
  ColorsComboChange();
  ComboBox1Change();
}

void TFPrefs::ShowChosenOutlines() {
  const oEnviroment* e = Env();
  if (!e) return;
  const Integer spindle = e->ActSpindle + 1, tail = e->ActTail + 1;
  // A choice the settings file holds damaged shows as none chosen, not as
  // "(none)", which OK would store.
  ComboBox9->SetItemIndex(spindle < ComboBox9->Items()->Count() && e->ActSpindleFault.empty() ? spindle : -1);
  ComboBox10->SetItemIndex(tail < ComboBox10->Items()->Count() && e->ActTailFault.empty() ? tail : -1);
}

void TFPrefs::FormPaint() {
  if (FPainted) return;
  FPainted = true;
  RestorePrefsForm(this);
  // An outline remembered that its file no longer holds stays unselected:
  // the list's first entry (no outline) is not the user's choice, and OK
  // must not store it in place of the one chosen.
  ShowChosenOutlines();
}

void TFPrefs::FormClose() {
  if (Env()) SaveFormPlacement(SettingsFile(), this);
}

void TFPrefs::CheckBox1Click() { Edit1->SetEnabled(CheckBox1->Checked()); }
void TFPrefs::CheckBox4Click() { Edit2->SetEnabled(CheckBox4->Checked()); }

void TFPrefs::FormKeyDown(Word& Key) {
  if (Key == VK_F5) UpdateCombos();
}

void TFPrefs::FormKeyPress(Char& Key) {
  if (Key == 27) {
    Key = 0;
    SpeedButton1Click();
  }
}

// ---- folders ---------------------------------------------------------------------

void TFPrefs::SpeedButton2Click() {
  String path;
  if (!ShowFolderDialog(path)) return;
  const String root = IncludeTrailingPathDelimiter(path);
  RootFolder->SetText(root);
  PostProcessors->SetText(root + u"Debug/");
  DrawingsFolder->SetText(root + u"Drawing/");
  SystemFolder->SetText(root + u"System/");
  RecycledFolder->SetText(root + u"Recycled/");
  SaveEnviroment();
  UpdateCombos();
}

void TFPrefs::SpeedButton3Click(TObject* Sender) {
  String path;
  if (!ShowFolderDialog(path)) return;
  if (Sender == SpeedButton3)
    PostProcessors->SetText(path);
  else if (Sender == SpeedButton4)
    DrawingsFolder->SetText(path);
  else if (Sender == SpeedButton5)
    SystemFolder->SetText(path);
  else if (Sender == SpeedButton6)
    RecycledFolder->SetText(path);
}

// ---- apply -----------------------------------------------------------------------

bool TFPrefs::TypedNumbersSound() {
  const bool inch = ComboBox2->ItemIndex() != 0;
  auto caption = [this](const char16_t* name) {
    auto* l = dynamic_cast<TLabel*>(FindComponent(name));
    return l ? l->Caption() : String(name);
  };
  struct TField {
    TWinControl* Control;
    String Text, Caption;
    bool Asked;
    bool Step;
  } fields[] = {
      {ComboBox7, ComboBox7->Text(), caption(u"Label4"), true, true},
      {ComboBox8, ComboBox8->Text(), caption(u"Label5"), true, true},
      {Edit2, Edit2->Text(), CheckBox4->Caption(), CheckBox4->Checked(), false},
      {Edit1, Edit1->Text(), CheckBox1->Caption(), CheckBox1->Checked(), false},
  };
  for (const TField& f : fields) {
    double v = 0;
    String refused;
    if (!f.Asked) continue;
    if (!(f.Step ? StepNumber(f.Text, inch, v) : TypedTextToFloat(f.Text, v))) {
      refused = NotANumberMessage(f.Caption, f.Text);
    } else if (f.Step && !IsGridStep(v)) {
      // A negative step would snap to the wrong side of the mouse, a huge
      // one every point onto the axis.
      refused = RefusedValueMessage(f.Caption, f.Text,
                                    MessageOr(265, u"is no grid step. A grid step goes from 0 to") + u" " +
                                        FloatToText(0, MostGridStep) + u".");
    } else {
      continue;
    }
    ShowMessage(refused);
    if (f.Control->CanFocus()) f.Control->SetFocus();
    return false;
  }
  return true;
}

bool TFPrefs::SaveEnviroment() {
  oEnviroment* e = Env();
  if (!e || !FMain || !FMain->SS) return true;
  if (!TypedNumbersSound()) return false;
  e->ProgPath = FolderSetting(RootFolder->Text(), e->ProgPath);
  e->DebugFolder = FolderSetting(PostProcessors->Text(), e->DebugFolder);
  e->DrawingsFolder = FolderSetting(DrawingsFolder->Text(), e->DrawingsFolder);
  e->SystemFolder = FolderSetting(SystemFolder->Text(), e->SystemFolder);
  e->RecycledFolder = FolderSetting(RecycledFolder->Text(), e->RecycledFolder);
  e->Units = ComboBox2->ItemIndex() != 0;
  // The range is kept in one byte: a larger number is the largest range, not
  // what is left of it after wrapping.
  e->snap = CheckBox4->Checked() ? static_cast<Byte>(WholeNumber(Edit2->Text(), 0, 255, e->snap)) : 0;
  double h = 0, v = 0;
  StepNumber(ComboBox7->Text(), e->Units, h);
  StepNumber(ComboBox8->Text(), e->Units, v);
  if (e->Units) {
    e->HorizStep = e->HorizStepIn = h;
    e->VertStep = e->VertStepIn = v;
  } else {
    e->HorizStep = e->HorizStepmm = h;
    e->VertStep = e->VertStepmm = v;
  }
  e->AskWhenOverwritting = CheckBox2->Checked();
  e->AutoSaveYesNo = CheckBox1->Checked();
  e->AutoSaveTime =
      WholeNumber(Edit1->Text(), std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max(), e->AutoSaveTime);
  if (ComboBox3->ItemIndex() >= 0) e->DeliPoint = ComboBox3->ItemIndex() + 2;
  e->StyleCenterLine = PenStyleFromListIndex(ComboBox4->ItemIndex());
  e->StyleKnife = PenStyleFromListIndex(ComboBox5->ItemIndex());
  e->StyleLine = PenStyleFromListIndex(ComboBox6->ItemIndex());
  e->Language = LangCombo->ItemIndex() >= 0 ? LangCombo->Items()->Strings(LangCombo->ItemIndex()) : String();
  e->PostProcessorsName = PostCombo->ItemIndex() >= 0 ? PostCombo->Items()->Strings(PostCombo->ItemIndex()) : String();
  const String& n = e->PostProcessorsName;
  e->ITMFilePath = e->DebugFolder + n + u"/" + n + u".itm";
  e->POSFilePath = e->DebugFolder + n + u"/" + n + u".pos";
  // A list without a selection (the remembered outline is no longer in the
  // file) leaves the setting as it was rather than storing an index below -1.
  if (ComboBox9->ItemIndex() >= 0) {
    e->ActSpindle = static_cast<SmallInt>(ComboBox9->ItemIndex() - 1);
    e->ActSpindleFault.clear();
    e->ActSpindleAsWritten.clear();
    SelectOutline(FMain->SS->Spindle, e->ActSpindle);
  }
  if (ComboBox10->ItemIndex() >= 0) {
    e->ActTail = static_cast<SmallInt>(ComboBox10->ItemIndex() - 1);
    e->ActTailFault.clear();
    e->ActTailAsWritten.clear();
    SelectOutline(FMain->SS->Tailstock, e->ActTail);
  }
  e->SaveStateOnExit = CheckBox3->Checked();
  e->SaveAsProg = Save_file_as->Text();
  e->RunFileProg = Run_File->Text();
  FMain->LoadFromEnviroment();
  return true;
}

void TFPrefs::SpeedButton1Click() {
  oEnviroment* e = Env();
  if (!e || !FMain) return;
  // A field that holds no number keeps the dialog open, nothing stored.
  if (!TypedNumbersSound()) return;
  if (PostCombo->ItemIndex() < 0 && PostCombo->Items()->Count() > 0) PostCombo->SetItemIndex(0);
  if (LangCombo->ItemIndex() < 0 && LangCombo->Items()->Count() > 0) LangCombo->SetItemIndex(0);
  e->ColorPoint = Colors[0];
  e->ColorCross = Colors[1];
  e->ColorLine = Colors[2];
  e->ColorBackground = Colors[3];
  e->ColorLeftBorder = Colors[4];
  e->ColorRightBorder = Colors[5];
  e->ColorCenterLine = Colors[6];
  e->ColorKnife = Colors[7];
  e->ColorPointKnife = Colors[8];
  e->ColorSpindlePen = Colors[9];
  if (!SaveEnviroment()) return;
  FMain->FormShow();
  SetModalResult(mrOk);
  if (TFCADMain* w = FMain->ActiveDrawing(); w && w->DC) {
    w->DC->setscaleSpindle();
    w->DC->DrawProduct();
    w->DC->CopyBitmapToImage();
    w->DC->Draw();
    w->ShowPicture();
  }
}
