#include "app/FPoints.h"

#include "app/FCADMain.h"
#include "classlib/Dialogs.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

TFPoints* FPoints = nullptr;

TFPoints::~TFPoints() {
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
  if (FPoints == this) FPoints = nullptr;
}

void TFPoints::CreateComponents() {
  SetName(u"FPoints");
  SetCaption(u"Points");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetClientWidth(260);
  SetClientHeight(190);

  PageControl1 = CreateObject<TPageControl>(this);
  PageControl1->SetName(u"PageControl1");
  PageControl1->SetParent(this);
  PageControl1->SetBounds(4, 4, 252, 162);
  auto sheet = [this](const String& name, const String& caption) {
    auto* s = CreateObject<TTabSheet>(this);
    s->SetName(name);
    s->SetCaption(caption);
    s->SetPageControl(PageControl1);
    return s;
  };
  TabSheet1 = sheet(u"TabSheet1", u"Tool approach");
  TabSheet2 = sheet(u"TabSheet2", u"Reference point");

  auto label = [this](TWinControl* parent, const String& name, const String& caption, Integer t) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetAutoSize(false);
    x->SetCaption(caption);
    x->SetBounds(6, t + 3, 130, 18);
    return x;
  };
  auto edit = [this](TWinControl* parent, const String& name, Integer t) {
    auto* x = CreateObject<TEdit>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetBounds(140, t, 96, 22);
    x->OnKeyPress = [this](TObject*, Char& k) { KnifePointLeftxKeyPress(k); };
    return x;
  };
  Label1 = label(TabSheet1, u"Label1", u"Knife left z", 6);
  KnifePointLeftx = edit(TabSheet1, u"KnifePointLeftx", 6);
  Label2 = label(TabSheet1, u"Label2", u"Knife left x", 30);
  KnifePointLefty = edit(TabSheet1, u"KnifePointLefty", 30);
  Label3 = label(TabSheet1, u"Label3", u"Knife right z", 54);
  KnifePointRightx = edit(TabSheet1, u"KnifePointRightx", 54);
  Label4 = label(TabSheet1, u"Label4", u"Knife right x", 78);
  KnifePointRighty = edit(TabSheet1, u"KnifePointRighty", 78);
  Label5 = label(TabSheet2, u"Label5", u"Ref. point z", 6);
  RefPointx = edit(TabSheet2, u"RefPointx", 6);
  Label6 = label(TabSheet2, u"Label6", u"Ref. point x", 30);
  RefPointy = edit(TabSheet2, u"RefPointy", 30);

  auto ok = [this](TWinControl* parent, const String& name, Integer t) {
    auto* b = CreateObject<TAdvGlowButton>(this);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(u"OK");
    b->SetDefault(true);
    b->SetBounds(140, t, 96, 25);
    return b;
  };
  SetKnife = ok(TabSheet1, u"SetKnife", 104);
  // OK of either page takes what was typed on the other one too.
  SetKnife->OnClick = [this](TObject*) { FTyped.Confirm([this] { return SetPoints(true, TypedRef()); }); };
  SetRef = ok(TabSheet2, u"SetRef", 104);
  SetRef->OnClick = [this](TObject*) { FTyped.Confirm([this] { return SetPoints(TypedKnife(), true); }); };

  RadiusNote = CreateObject<TLabel>(this);
  RadiusNote->SetName(u"RadiusNote");
  RadiusNote->SetParent(this);
  RadiusNote->SetAutoSize(false);
  RadiusNote->SetBounds(10, 170, 244, 18);
  RadiusNote->SetCaption(RadiusNoteText(u"X"));

  PageControl1->SetActivePageIndex(0);
  // Until a placement is saved the window stands at the right edge of the
  // screen, clear of the main window's menu and of the drawing.
  PlaceAtRightEdge(this, tpPoints);
  FPlacementIni = FHost ? FHost->ToolPlacementIni() : String();
  if (!FPlacementIni.empty()) RestoreFormPlacement(FPlacementIni, this);
  // A window of a fixed size: a size kept by an older version would cut off
  // the note below the pages.
  SetClientWidth(260);
  SetClientHeight(190);
  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction& a) { FormClose(a); };
  OnActivate = [this](TObject*) { SetDrawingMouseMoves(FHost, false); };
  OnDeactivate = [this](TObject*) { SetDrawingMouseMoves(FHost, true); };
  for (TEdit* e : {KnifePointLeftx, KnifePointLefty, KnifePointRightx, KnifePointRighty, RefPointx, RefPointy})
    FTyped.Watch(e);
  FTyped.WatchWindow(this);
  FTyped.WatchPages(PageControl1);
  // A point's two coordinates are read together, and the approach points
  // with them, typed on either page.
  FTyped.Together = true;
  FTyped.OnApply = [this] { return SetPoints(TypedKnife(), TypedRef()); };
  FTyped.OnDiscard = [this] { ShowPoints(); };
}

bool TFPoints::ApplyTyped() { return FTyped.Apply(); }

bool TFPoints::TypedKnife() const {
  return FTyped.Typed(KnifePointLeftx) || FTyped.Typed(KnifePointLefty) || FTyped.Typed(KnifePointRightx) ||
         FTyped.Typed(KnifePointRighty);
}

bool TFPoints::TypedRef() const { return FTyped.Typed(RefPointx) || FTyped.Typed(RefPointy); }

bool TFPoints::SetPoints(bool Knife, bool Ref) {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return true;
  // Both are read before either refreshes the fields (which would wipe what
  // was typed into the other), and what they change is one step.
  FTogether = true;
  FStepDue = false;
  bool ok = true;
  if (Knife) ok = SetKnifeClick() && ok;
  if (Ref) ok = SetRefClick() && ok;
  FTogether = false;
  ShowPoints();
  if (FStepDue) w->SaveNextStep();
  FStepDue = false;
  return ok;
}

void TFPoints::Refreshed(TFCADMain* w, bool Changed) {
  if (FTogether) {
    FStepDue = FStepDue || Changed;
    return;
  }
  ShowPoints();
  if (Changed) w->SaveNextStep();
}

void TFPoints::Show(TEdit* Edit, Extended Value, bool Inch) {
  const String text = ShownNumber(Value, Inch);
  Edit->SetText(text);
  for (TShown& s : FShown)
    if (s.Edit == Edit) {
      s = TShown{Edit, text, Value};
      return;
    }
  FShown.push_back(TShown{Edit, text, Value});
}

bool TFPoints::Value(const TEdit* Edit, const TLabel* Caption, Extended& Into) const {
  // OK without typing keeps the points as they are, not rounded to the
  // three or four decimals the field shows.
  for (const TShown& s : FShown)
    if (s.Edit == Edit && s.Text == Edit->Text()) {
      Into = s.Value;
      return true;
    }
  double typed = 0;
  if (!TypedTextToFloat(Edit->Text(), typed)) {
    ShowMessage(NotANumberMessage(Caption->Caption(), Edit->Text()));
    return false;
  }
  Into = typed;
  return true;
}

void TFPoints::ShowPoints() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  const TDrawCurve& dc = *w->DC;
  const bool inch = FHost->ToolSetup() && FHost->ToolSetup()->Inch;
  Show(RefPointx, dc.ReferencniBod.x, inch);
  Show(RefPointy, dc.ReferencniBod.y, inch);
  const oLCObject& layer = dc.EditedLayer();
  if (!layer.empty()) {
    Show(KnifePointLeftx, layer.front().StartPoint.x, inch);
    Show(KnifePointLefty, layer.front().StartPoint.y, inch);
    Show(KnifePointRightx, layer.back().EndPoint.x, inch);
    Show(KnifePointRighty, layer.back().EndPoint.y, inch);
  }
  FTyped.Shown();
}

bool TFPoints::SetKnifeClick() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return true;
  TDrawCurve& dc = *w->DC;
  const bool free = FHost->ToolSetup() && FHost->ToolSetup()->FreeLeadingPoint;
  // Nothing is stored, nor the drawing marked, unless all four fields hold
  // numbers; the fields then show the points the drawing keeps.
  Extended a = 0, b = 0, e = 0, f = 0;
  if (!Value(KnifePointLeftx, Label1, a) || !Value(KnifePointLefty, Label2, b) ||
      !Value(KnifePointRightx, Label3, e) || !Value(KnifePointRighty, Label4, f)) {
    Refreshed(w, false);
    return false;
  }
  w->modified = true;
  const auto ends = [&dc] {
    std::vector<oMyPoint> all;
    for (const oLCObject& layer : dc.LCObjects)
      if (!layer.empty()) {
        all.push_back(layer.front().StartPoint);
        all.push_back(layer.back().EndPoint);
      }
    return all;
  };
  const std::vector<oMyPoint> before = ends();
  bool ok = true;
  auto row = [&](Extended x) { return static_cast<Integer>(Round(dc.CenterLiney - x * dc.Scale)); };
  auto column = [&](Extended z) { return static_cast<Integer>(Round(z * dc.Scale + dc.margin)); };
  if (a < dc.WHCad.width && (free || (row(b) < dc.CenterLiney && a <= dc.CelniMezera))) {
    dc.Knife[0] = oMousePoint{column(a), row(b)};
    for (oLCObject& layer : dc.LCObjects)
      if (!layer.empty()) layer.front().StartPoint = oMyPoint{a, b};
  } else {
    ShowMessage(GetMessageText(740));
    ok = false;
  }
  if (e > 0 && (free || (row(f) < dc.CenterLiney && e >= dc.WHCad.width))) {
    dc.Knife[1] = oMousePoint{column(e), row(f)};
    for (oLCObject& layer : dc.LCObjects)
      if (!layer.empty()) layer.back().EndPoint = oMyPoint{e, f};
  } else {
    ShowMessage(GetMessageText(741));
    ok = false;
  }
  dc.DrawProduct();
  dc.CopyBitmapToImage();
  dc.Draw();
  w->Im->Invalidate();
  Refreshed(w, ends() != before);
  return ok;
}

bool TFPoints::SetRefClick() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return true;
  TDrawCurve& dc = *w->DC;
  oMyPoint p{};
  if (!Value(RefPointx, Label5, p.x) || !Value(RefPointy, Label6, p.y)) {
    Refreshed(w, false);
    return false;
  }
  // The reference point is the program zero: a drawing whose zero moved has
  // unsaved changes, and the move is a step of its own.
  const bool moved = !(p == dc.ReferencniBod);
  if (moved) w->modified = true;
  dc.ReferencniBod = p;
  if (dc.RBTest) {
    dc.CopyBitmapToImage();
    dc.Draw();
    w->Im->Invalidate();
  }
  Refreshed(w, moved);
  return true;
}

void TFPoints::PrehodLabely() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  const bool celni = w->DC->CelniSoustruzeni;
  const String Z = GetMessageText(celni ? 221 : 220);
  const String X = GetMessageText(celni ? 220 : 221);
  Label1->SetCaption(GetMessageText(215) + u" " + Z);
  Label2->SetCaption(GetMessageText(215) + u" " + X);
  Label3->SetCaption(GetMessageText(216) + u" " + Z);
  Label4->SetCaption(GetMessageText(216) + u" " + X);
  Label5->SetCaption(GetMessageText(217) + u" " + Z);
  Label6->SetCaption(GetMessageText(217) + u" " + X);
  // The listings give X as a diameter; these fields hold the distance from
  // the axis.
  RadiusNote->SetCaption(RadiusNoteText(GetMessageText(221)));
}

void TFPoints::KnifePointLeftxKeyPress(Char& Key) {
  // Every key reaches the field. A key dropped here would make another
  // number of what was typed ("1e5" would become 15); a text that is no
  // number is refused whole on OK instead, as every other field does.
  (void)Key;
}

void TFPoints::HideAll(const String& astr) {
  FShown.clear();
  PageControl1->SetActivePageIndex(0);
  for (TEdit* e : {KnifePointLeftx, KnifePointLefty, KnifePointRightx, KnifePointRighty, RefPointx, RefPointy})
    e->SetText(astr);
  FTyped.Shown();
}

void TFPoints::SetEnableAll(bool jak) {
  for (Integer i = 0; i < ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Components(i));
    if (!c) continue;
    if (dynamic_cast<TCustomEdit*>(c) || dynamic_cast<TLabel*>(c) || dynamic_cast<TAdvGlowButton*>(c) ||
        dynamic_cast<TButtonControl*>(c) || dynamic_cast<TPageControl*>(c) || dynamic_cast<TComboBox*>(c))
      c->SetEnabled(jak);
  }
}

void TFPoints::FormShow() {
  ShowPoints();
  if (FHost) ImportFormTexts(this, FHost->ToolLanguagePath() + Name() + u".frm");
  PrehodLabely();
  if (FHost) FHost->ToolButtonDown(u"PointsBtn", Visible());
}

void TFPoints::FormClose(TCloseAction& Action) {
  Action = caHide;
  if (FHost) FHost->ToolButtonDown(u"PointsBtn", false);
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
}
