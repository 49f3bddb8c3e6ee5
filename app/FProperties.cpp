#include "app/FProperties.h"

#include "app/FCADMain.h"
#include "app/FProportions.h"
#include "classlib/Dialogs.h"
#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

TFProperties* FProperties = nullptr;

TFProperties::~TFProperties() {
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
  if (FProperties == this) FProperties = nullptr;
}

void TFProperties::CreateComponents() {
  SetName(u"FProperties");
  SetCaption(u"Properties");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(300);
  SetClientHeight(190);

  ComboBox1 = CreateObject<TComboBox>(this);
  ComboBox1->SetName(u"ComboBox1");
  ComboBox1->SetParent(this);
  ComboBox1->SetStyle(csDropDownList);
  ComboBox1->SetBounds(6, 6, 288, 24);
  ComboBox1->OnChange = [this](TObject*) { ComboBox1Change(); };

  PageControl1 = CreateObject<TPageControl>(this);
  PageControl1->SetName(u"PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetBounds(6, 36, 288, 148);
  auto sheet = [this](const String& name, const String& caption) {
    auto* s = CreateObject<TTabSheet>(this);
    s->SetName(name);
    s->SetCaption(caption);
    s->SetPageControl(PageControl1);
    return s;
  };
  TabSheet1 = sheet(u"TabSheet1", u"Position");
  TabSheet2 = sheet(u"TabSheet2", u"Speed");
  TabSheet3 = sheet(u"TabSheet3", u"3D");

  auto label = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                      Integer w) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetAutoSize(false);
    x->SetCaption(caption);
    x->SetBounds(l, t, w, 18);
    return x;
  };
  Label1 = label(TabSheet1, u"Label1", u"Left point:", 6, 8, 80);
  spx = label(TabSheet1, u"spx", String(), 90, 8, 90);
  spy = label(TabSheet1, u"spy", String(), 184, 8, 90);
  Label2 = label(TabSheet1, u"Label2", u"Right point:", 6, 32, 80);
  epx = label(TabSheet1, u"epx", String(), 90, 32, 90);
  epy = label(TabSheet1, u"epy", String(), 184, 32, 90);
  center = label(TabSheet1, u"center", u"Center:", 6, 56, 80);
  cx = label(TabSheet1, u"cx", String(), 90, 56, 90);
  cy = label(TabSheet1, u"cy", String(), 184, 56, 90);
  Radius = label(TabSheet1, u"Radius", u"Radius:", 6, 80, 80);
  rad = label(TabSheet1, u"rad", String(), 90, 80, 90);

  auto group = [this](const String& name, const String& caption, Integer l) {
    auto* g = CreateObject<TRadioGroup>(this);
    g->SetName(name);
    g->SetParent(TabSheet2);
    g->SetCaption(caption);
    g->Items()->Add(u"Default");
    g->Items()->Add(u"Set");
    g->SetBounds(l, 4, 132, 64);
    g->SetItemIndex(0);
    return g;
  };
  Feed = group(u"Feed", u"  Feed  ", 4);
  Speed = group(u"Speed", u"  Speed  ", 144);
  FeedReal = CreateObject<TEdit>(this);
  FeedReal->SetName(u"FeedReal");
  FeedReal->SetParent(TabSheet2);
  FeedReal->SetBounds(4, 74, 132, 22);
  SpeedReal = CreateObject<TEdit>(this);
  SpeedReal->SetName(u"SpeedReal");
  SpeedReal->SetParent(TabSheet2);
  SpeedReal->SetBounds(144, 74, 132, 22);

  None3D = CreateObject<TRadioButton>(this);
  None3D->SetName(u"None3D");
  None3D->SetParent(TabSheet3);
  None3D->SetCaption(u"None");
  None3D->SetBounds(6, 8, 120, 20);
  None3D->SetChecked(true);
  Custom3D = CreateObject<TRadioButton>(this);
  Custom3D->SetName(u"Custom3D");
  Custom3D->SetParent(TabSheet3);
  Custom3D->SetCaption(u"Custom");
  Custom3D->SetBounds(6, 32, 120, 20);
  Real3D = CreateObject<TEdit>(this);
  Real3D->SetName(u"Real3D");
  Real3D->SetParent(TabSheet3);
  Real3D->SetBounds(130, 30, 120, 22);
  SetEditable(FeedReal, false);
  SetEditable(SpeedReal, false);
  SetEditable(Real3D, false);
  PageControl1->SetActivePageIndex(0);

  Feed->OnClick = [this](TObject*) { FeedClick(); };
  Speed->OnClick = [this](TObject*) { SpeedClick(); };
  FeedReal->OnChange = [this](TObject*) { FeedRealChange(); };
  SpeedReal->OnChange = [this](TObject*) { SpeedRealChange(); };
  None3D->OnClick = [this](TObject*) { None3DClick(); };
  Custom3D->OnClick = [this](TObject*) { Custom3DClick(); };
  Real3D->OnChange = [this](TObject*) { Real3DChange(); };
  // What a field held when the user entered it: a text refused on leaving
  // takes back what was stored from the texts on the way ("12" of "12-5").
  for (TEdit* edit : {FeedReal, SpeedReal, Real3D})
    edit->OnEnter = [this, edit](TObject*) {
      if (oLCObjectR* e = Element()) {
        FEntered = edit == FeedReal ? e->Feed : edit == SpeedReal ? e->Speed : e->ThreeD;
        FEnteredModified = FHost->ToolDrawing()->modified;
        FEnteredStepDue = FStepDue;
        FEnteredEdit = edit;
      }
    };
  for (TEdit* edit : {FeedReal, SpeedReal, Real3D}) FTyped.Watch(edit);
  FTyped.WatchWindow(this);
  FTyped.OnApply = [this] {
    bool ok = true;
    for (TEdit* edit : {FeedReal, SpeedReal, Real3D})
      if (FTyped.Typed(edit)) ok = TakeTyped(edit) && ok;
    if (FStepDue) RecordStep();
    return ok;
  };
  // The fields store what is typed as it is typed: discarding takes back
  // the value, the modified mark and the undo step due from when the field
  // was entered.
  FTyped.OnDiscard = [this] {
    for (TEdit* edit : {FeedReal, SpeedReal, Real3D})
      if (oLCObjectR* e = Element(); e && FTyped.Typed(edit)) TakeBack(edit, *e);
  };

  // Until a placement is saved the window stands at the right edge of the
  // screen, clear of the main window's menu and of the drawing.
  PlaceAtRightEdge(this, tpProperties);
  FPlacementIni = FHost ? FHost->ToolPlacementIni() : String();
  if (!FPlacementIni.empty()) RestoreFormPlacement(FPlacementIni, this);
  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction& a) { FormClose(a); };
}

void TFProperties::SetEditable(TEdit* Edit, bool On) {
  Edit->SetReadOnly(!On);
  Edit->SetColor(On ? clWindow : clBtnFace);
}

oLCObjectR* TFProperties::Element() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return nullptr;
  // The chosen item's position, not its text: two elements may read alike.
  const Integer i = ComboBox1->ItemIndex() + 1;
  oLCObject& layer = w->DC->EditedLayer();
  const Integer n = static_cast<Integer>(layer.size());
  // Only the inner elements are listed; the approach moves are not edited.
  if (i < 1 || i > n - 2) return nullptr;
  return &layer[static_cast<size_t>(i)];
}

void TFProperties::ComboBox1Change() {
  FEnteredEdit = nullptr;  // another element: nothing to take back
  // The user leaves an element whose typed value is not yet a step: it
  // becomes one. When the program rebuilds the list (a step was recorded,
  // a snapshot loaded, another drawing activated) there is nothing to add.
  TFCADMain* shown = FHost ? FHost->ToolDrawing() : nullptr;
  if (FStepDue && shown && !shown->onactive) {
    // Recording the step rebuilds the list; the user's choice stands.
    const Integer chosen = ComboBox1->ItemIndex();
    RecordStep();
    ComboBox1->SetItemIndex(chosen);
  }
  FStepDue = false;
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  oLCObjectR* e = Element();
  if (!w || !e) return;
  TDrawCurve& dc = *w->DC;
  const bool inch = FHost->ToolSetup() && FHost->ToolSetup()->Inch;
  const Byte decimals = inch ? 4 : 3;
  const Integer i = ComboBox1->ItemIndex() + 1;
  FShowing = true;
  spx->SetCaption(ShownNumber(e->StartPoint.x, inch));
  spy->SetCaption(ShownNumber(e->StartPoint.y, inch));
  epx->SetCaption(ShownNumber(e->EndPoint.x, inch));
  epy->SetCaption(ShownNumber(e->EndPoint.y, inch));
  if (!dc.drawtest && !w->onactive) {
    const oLCObject& layer = dc.EditedLayer();
    dc.LeftReal = layer[static_cast<size_t>(i - 1)].EndPoint;
    dc.RightReal = layer[static_cast<size_t>(i + 1)].StartPoint;
    dc.LeftPointReal = dc.LeftReal;
    dc.RightPointReal = dc.RightReal;
    dc.Left = dc.SizeToPixel(dc.LeftReal);
    dc.Right = dc.SizeToPixel(dc.RightReal);
    dc.SelectedPart = i;
    if (FProportions) FProportions->ShowCoordinates();
    dc.CopyBitmapToImage();
    dc.Draw();
    w->Im->Invalidate();
  }
  const bool arc = e->ObjType == 1;
  for (TLabel* l : {center, Radius, cx, cy, rad}) l->SetVisible(arc);
  if (arc) {
    cx->SetCaption(FloatToText(decimals, e->Center.x));
    cy->SetCaption(FloatToText(decimals, e->Center.y));
    rad->SetCaption(FloatToText(decimals, e->Radius));
  }
  auto showRate = [&](Extended value, TRadioGroup* group, TEdit* edit) {
    const bool set = value != -1;
    edit->SetText(set ? FloatToText(250, value) : String());
    group->SetItemIndex(set ? 1 : 0);
    SetEditable(edit, set);
  };
  showRate(e->Feed, Feed, FeedReal);
  showRate(e->Speed, Speed, SpeedReal);
  const bool custom = e->ThreeD != 0;
  Real3D->SetText(custom ? FloatToText(250, e->ThreeD) : String());
  if (custom)
    Custom3D->SetChecked(true);
  else
    None3D->SetChecked(true);
  SetEditable(Real3D, custom);
  FShowing = false;
  FTyped.Shown();
}

namespace {

// Sets a rate to its default (-1) or the 3-D value to none (0); a drawing
// that really changed is marked modified like any other edit. True when it
// changed.
bool SetToDefault(TFCADMain* w, Extended& value, Extended none) {
  if (value == none) return false;
  value = none;
  w->modified = true;
  return true;
}

}  // namespace

void TFProperties::FeedClick() {
  if (FShowing) return;
  const bool set = Feed->ItemIndex() == 1;
  SetEditable(FeedReal, set);
  if (set) return;
  if (oLCObjectR* e = Element(); e && SetToDefault(FHost->ToolDrawing(), e->Feed, -1)) RecordStep();
}

void TFProperties::SpeedClick() {
  if (FShowing) return;
  const bool set = Speed->ItemIndex() == 1;
  SetEditable(SpeedReal, set);
  if (set) return;
  if (oLCObjectR* e = Element(); e && SetToDefault(FHost->ToolDrawing(), e->Speed, -1)) RecordStep();
}

void TFProperties::FeedRealChange() {
  if (FShowing || Feed->ItemIndex() != 1) return;
  StoreTyped(FeedReal);
}

void TFProperties::SpeedRealChange() {
  if (FShowing || Speed->ItemIndex() != 1) return;
  StoreTyped(SpeedReal);
}

bool TFProperties::Takes(const TEdit* Edit, double Value) const {
  // A value of 0 is never stored. A feed or speed is a rate above 0, or -1,
  // the marker of the default that drawings store: another value below 0
  // would be written into the listing as it stands.
  if (Value == 0) return false;
  return Edit == Real3D || Value > 0 || Value == -1;
}

void TFProperties::StoreTyped(TEdit* Edit) {
  if (Edit->Text().empty()) return;
  oLCObjectR* e = Element();
  if (!e) return;
  // A text on its way to a number ("-", "1.2.") is stored only once it
  // is one, and a number only once the element can take it; leaving the
  // field refuses the rest.
  double x = 0;
  if (!TypedTextToFloat(Edit->Text(), x) || !Takes(Edit, x)) return;
  Extended& held = Held(*e, Edit);
  // The same value again changes nothing: no mark, no undo step.
  if (held == x) return;
  held = x;
  FStepDue = true;
  FHost->ToolDrawing()->modified = true;
}

void TFProperties::None3DClick() {
  if (FShowing) return;
  SetEditable(Real3D, false);
  if (oLCObjectR* e = Element(); e && SetToDefault(FHost->ToolDrawing(), e->ThreeD, 0)) RecordStep();
}

void TFProperties::Custom3DClick() {
  if (FShowing) return;
  SetEditable(Real3D, true);
}

void TFProperties::Real3DChange() {
  if (FShowing || !Custom3D->Checked()) return;
  StoreTyped(Real3D);
}

void TFProperties::RefuseNoNumber(TEdit* Edit, const String& Field) {
  oLCObjectR* e = Element();
  if (FShowing || !e || Edit->ReadOnly()) {
    FEnteredEdit = nullptr;
    return;
  }
  double x = 0;
  if (TypedTextToFloat(Edit->Text(), x)) {
    FEnteredEdit = nullptr;
    return;
  }
  const String typed = Edit->Text();
  TakeBack(Edit, *e);
  // An emptied field only goes back; a text that is no number is refused.
  if (!Trim(typed).empty()) ShowMessage(NotANumberMessage(Field, typed));
}

void TFProperties::TakeBack(TEdit* Edit, oLCObjectR& Element) {
  const bool entered = FEnteredEdit == Edit;
  FEnteredEdit = nullptr;
  Extended& held = Held(Element, Edit);
  if (entered) {
    held = FEntered;
    FHost->ToolDrawing()->modified = FEnteredModified;
    FStepDue = FEnteredStepDue;
  }
  // The field goes back to what the element holds: nothing was taken from
  // the text, and the field should not claim otherwise.
  ShowHeld(Edit, held);
}

Extended& TFProperties::Held(oLCObjectR& Element, const TEdit* Edit) const {
  return Edit == FeedReal ? Element.Feed : Edit == SpeedReal ? Element.Speed : Element.ThreeD;
}

void TFProperties::ShowHeld(TEdit* Edit, Extended Value) {
  const bool set = Edit == Real3D ? Value != 0 : Value != -1;
  FShowing = true;
  Edit->SetText(set ? FloatToText(250, Value) : String());
  // A rate of -1 is the default, also when it was typed under "Set": the
  // choice shows what the element holds, and the field is closed as with
  // "Default".
  if (!set && Edit != Real3D) {
    (Edit == FeedReal ? Feed : Speed)->SetItemIndex(0);
    SetEditable(Edit, false);
  }
  FShowing = false;
}

void TFProperties::RecordStep() {
  FStepDue = false;
  if (TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr) w->SaveNextStep();
}

bool TFProperties::TakeTyped(TEdit* Edit) {
  oLCObjectR* e = Element();
  if (!e || Edit->ReadOnly()) return true;
  const String field = Edit == FeedReal ? Feed->Caption() : Edit == SpeedReal ? Speed->Caption() : TabSheet3->Caption();
  double x = 0;
  if (!TypedTextToFloat(Edit->Text(), x)) {
    const bool emptied = Trim(Edit->Text()).empty();
    RefuseNoNumber(Edit, field);
    return emptied;
  }
  // A value the element cannot take leaves it as it was when the field was
  // entered (not with a number met on the way, "10" of "0" or "-1" of
  // "-1.5"), and the field shows that value again.
  if (!Takes(Edit, x)) {
    const String typed = Edit->Text();
    TakeBack(Edit, *e);
    ShowMessage(RefusedValueMessage(
        field, typed,
        x == 0 ? MessageOr(481, u"is not taken: a value of 0 leaves the element as it was.")
               : MessageOr(482, u"is not taken: a feed or speed is greater than 0, or -1 for the default; the "
                                u"element keeps its value.")));
    return false;
  }
  // A field that ends as it was entered changed nothing, whatever was on
  // the way: the drawing is as modified as it was and owes no undo step.
  Extended& held = Held(*e, Edit);
  if (FEnteredEdit == Edit && held == FEntered) {
    FHost->ToolDrawing()->modified = FEnteredModified;
    FStepDue = FEnteredStepDue;
  }
  FEnteredEdit = nullptr;
  ShowHeld(Edit, held);
  return true;
}

bool TFProperties::ApplyTyped() { return FTyped.Apply(); }

void TFProperties::HideAll(const String& astr) {
  ShowLayer(0);
  FShowing = true;
  ComboBox1->Items()->Clear();
  PageControl1->SetActivePageIndex(0);
  for (TLabel* l : {spx, epx, rad, cx, spy, epy, cy}) l->SetCaption(astr);
  FeedReal->SetText(astr);
  SpeedReal->SetText(astr);
  Feed->SetItemIndex(0);
  Speed->SetItemIndex(0);
  None3D->SetChecked(true);
  Real3D->SetText(String());
  FShowing = false;
  FTyped.Shown();
  FStepDue = false;
}

void TFProperties::SetEnableAll(bool jak) {
  for (Integer i = 0; i < ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Components(i));
    if (!c) continue;
    if (dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TLabel*>(c) || dynamic_cast<TButtonControl*>(c) ||
        dynamic_cast<TPageControl*>(c) || dynamic_cast<TCustomRadioGroup*>(c) || dynamic_cast<TComboBox*>(c))
      c->SetEnabled(jak);
  }
}

void TFProperties::ShowLayer(Integer Layer) {
  if (FTitle.empty()) FTitle = Caption();
  FLayer = Layer;
  SetCaption(Layer > 0 ? FTitle + u" - " + MessageOr(222, u"Layer") + u" " + IntToStr(Layer) : FTitle);
}

void TFProperties::FormShow() {
  const String shown = Caption();
  if (FHost) ImportFormTexts(this, FHost->ToolLanguagePath() + Name() + u".frm");
  // A caption from the language file is the window's name; the layer
  // follows it.
  if (Caption() != shown) FTitle = Caption();
  ShowLayer(FLayer);
  if (FHost) FHost->ToolButtonDown(u"PropertiesBtn", true);
}

void TFProperties::FormClose(TCloseAction& Action) {
  Action = caHide;
  if (FHost) FHost->ToolButtonDown(u"PropertiesBtn", false);
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
}
