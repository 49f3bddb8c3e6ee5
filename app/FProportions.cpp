/*
 * Builds a tool window with one panel of fields per kind of construction, laid out from a static
 * table, and keeps it in step with the active drawing's TDrawCurve. Values flow from the drawing
 * into the panel of the current PanelKind, and typed text flows back through Ok into
 * SetCoordinates, which recomputes points, centres and radii on copies and stores them once its
 * checks have passed. Change marks tell typed fields from merely shown ones, and a refresh clears
 * them. The two snap buttons use the same route, but take an end point from the drawing's borders
 * instead of from text.
 */
#include "app/FProportions.h"

#include <cmath>

#include "app/FCADMain.h"
#include "classlib/Dialogs.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "platform/Messages.h"

// Not an owner of the window; the destructor resets it only if it still points to the window being
// destroyed.
TFProportions* FProportions = nullptr;

namespace {

// A typed field that holds no number ends the whole construction: its
// message has been shown, and nothing of what was typed is taken.
struct ETypedNoNumber {};

// What a value field shows.
enum : Integer { sPx, sPy, sR, sMainX, sMainY, sSecondX, sSecondY, sDistance };

// Labels are 4 lower than a row and start 3 down, so their text lines up with the edits, which
// fill the row but for 1.
constexpr Integer kRowHeight = 22;
// Edits start at 104 + 6 = 110 and end at 110 + 80 = 190, just inside the panel's width of 192.
constexpr Integer kCaptionWidth = 104;
constexpr Integer kValueWidth = 80;

// What k means depends on src: an index into MPointsReal for sPx and sPy, an index into Polomery
// for sR, and unused for the border values and the distance. role is the number of the caption's
// message, num is appended to it when above 0, and axis picks the ending: H or V for a direction,
// R for a radius, D for the distance.
struct TRow {
  const char16_t* name;
  bool edit;
  bool mark;
  Integer src;
  Integer k;
  Integer role;
  Integer num;
  Char axis;
};

// The panels in the order of their kinds, with their fields: the point or
// radius each shows, whether it is typed, and how its caption is composed.
struct TPanelRows {
  const char16_t* name;
  std::vector<TRow> rows;
};

const std::vector<TPanelRows>& PanelTable() {
  static const std::vector<TPanelRows> table = {
      {u"Select",
       {{u"LeftSelectx", true, false, sMainX, 0, 202, 0, u'H'},
        {u"LeftSelecty", false, false, sMainY, 0, 202, 0, u'V'},
        {u"RightSelectx", true, false, sSecondX, 0, 203, 0, u'H'},
        {u"RightSelecty", false, false, sSecondY, 0, 203, 0, u'V'},
        {u"Distance", false, false, sDistance, 0, 204, 0, u'D'}}},
      {u"Line",
       {{u"LineLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"LineLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"LineRightPointx", false, false, sPx, 1, 206, 0, u'H'},
        {u"LineRightPointy", true, true, sPy, 1, 206, 0, u'V'}}},
      {u"Curve",
       {{u"CurveLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"CurveLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"CurveRightPointx", false, false, sPx, 1, 206, 0, u'H'},
        {u"CurveRightPointy", true, true, sPy, 1, 206, 0, u'V'},
        {u"CurveCenterx", false, false, sPx, 2, 208, 0, u'H'},
        {u"CurveCentery", false, false, sPy, 2, 208, 0, u'V'},
        {u"CurveRadius", true, true, sR, 0, 209, 0, u'R'}}},
      {u"LCL",
       {{u"LCLLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"LCLLeftPointy", false, false, sPy, 0, 205, 0, u'V'},
        {u"LCLRightPointx", false, false, sPx, 5, 206, 0, u'H'},
        {u"LCLRightPointy", false, false, sPy, 5, 206, 0, u'V'},
        {u"LCLMiddlePoint1x", false, false, sPx, 1, 207, 1, u'H'},
        {u"LCLMiddlePoint1y", false, false, sPy, 1, 207, 1, u'V'},
        {u"LCLMiddlepoint2x", false, false, sPx, 2, 207, 2, u'H'},
        {u"LCLMiddlePoint2y", false, false, sPy, 2, 207, 2, u'V'},
        {u"LCLCenterx", false, false, sPx, 3, 208, 0, u'H'},
        {u"LCLCentery", false, false, sPy, 3, 208, 0, u'V'},
        {u"LCLRadius", false, false, sR, 0, 209, 0, u'R'}}},
      {u"Curve2x",
       {{u"Curve2xLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"Curve2xLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"Curve2xRightPointx", false, false, sPx, 4, 206, 0, u'H'},
        {u"Curve2xRightPointy", true, true, sPy, 4, 206, 0, u'V'},
        {u"Curve2xMiddlePointx", true, true, sPx, 1, 207, 0, u'H'},
        {u"Curve2xMiddlePointy", true, true, sPy, 1, 207, 0, u'V'},
        {u"Curve2xCenter1x", false, false, sPx, 2, 208, 1, u'H'},
        {u"Curve2xCenter1y", false, false, sPy, 2, 208, 1, u'V'},
        {u"Curve2xRadius1", false, false, sR, 0, 209, 1, u'R'},
        {u"Curve2xCenter2x", false, false, sPx, 5, 208, 2, u'H'},
        {u"Curve2xCenter2y", false, false, sPy, 5, 208, 2, u'V'},
        {u"Curve2xRadius2", false, false, sR, 1, 209, 2, u'R'},
        {u"Curve2xHelpPointx", true, true, sPx, 7, 210, 0, u'H'},
        {u"Curve2xHelpPointy", true, true, sPy, 7, 210, 0, u'V'}}},
      {u"curve3x",
       {{u"Curve3xLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"Curve3xLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"Curve3xRightPointx", false, false, sPx, 7, 206, 0, u'H'},
        {u"Curve3xRightPointy", true, true, sPy, 7, 206, 0, u'V'},
        {u"Curve3xMiddlePoint1x", true, true, sPx, 1, 207, 1, u'H'},
        {u"Curve3xMiddlePoint1y", true, true, sPy, 1, 207, 1, u'V'},
        {u"Curve3xMiddlePoint2x", true, true, sPx, 4, 207, 2, u'H'},
        {u"Curve3xMiddlePoint2y", true, true, sPy, 4, 207, 2, u'V'},
        {u"Curve3xCenter1x", false, false, sPx, 2, 208, 1, u'H'},
        {u"Curve3xCenter1y", false, false, sPy, 2, 208, 1, u'V'},
        {u"Curve3xRadius1", false, false, sR, 0, 209, 1, u'R'},
        {u"Curve3xCenter2x", false, false, sPx, 5, 208, 2, u'H'},
        {u"Curve3xCenter2y", false, false, sPy, 5, 208, 2, u'V'},
        {u"Curve3xRadius2", false, false, sR, 1, 209, 2, u'R'},
        {u"Curve3xCenter3x", false, false, sPx, 8, 208, 3, u'H'},
        {u"Curve3xCenter3y", false, false, sPy, 8, 208, 3, u'V'},
        {u"Curve3xRadius3", false, false, sR, 2, 209, 3, u'R'},
        {u"Curve3xHelpPointx", true, true, sPx, 10, 210, 0, u'H'},
        {u"Curve3xHelpPointy", true, true, sPy, 10, 210, 0, u'V'}}},
      {u"CLC",
       {{u"CLCLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"CLCLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"CLCRightPointx", false, false, sPx, 5, 206, 0, u'H'},
        {u"CLCRightPointy", true, true, sPy, 5, 206, 0, u'V'},
        {u"CLCMiddlePoint1x", true, true, sPx, 1, 207, 1, u'H'},
        {u"CLCMiddlePoint1y", true, true, sPy, 1, 207, 1, u'V'},
        {u"CLCMiddlePoint2x", true, true, sPx, 4, 207, 2, u'H'},
        {u"CLCMiddlePoint2y", true, true, sPy, 4, 207, 2, u'V'},
        {u"CLCCenter1x", false, false, sPx, 2, 208, 1, u'H'},
        {u"CLCCenter1y", false, false, sPy, 2, 208, 1, u'V'},
        {u"CLCRadius1", false, false, sR, 0, 209, 1, u'R'},
        {u"CLCCenter2x", false, false, sPx, 6, 208, 2, u'H'},
        {u"CLCCenter2y", false, false, sPy, 6, 208, 2, u'V'},
        {u"CLCRadius2", false, false, sR, 1, 209, 2, u'R'}}},
      {u"Move",
       {{u"MoveLeftPointx", false, false, sPx, 0, 205, 0, u'H'},
        {u"MoveLeftPointy", true, true, sPy, 0, 205, 0, u'V'},
        {u"MoveRightPointx", false, false, sPx, 1, 206, 0, u'H'},
        {u"MoveRightPointy", true, true, sPy, 1, 206, 0, u'V'}}},
  };
  return table;
}

}  // namespace

// Saves the placement here as well as in FormClose, so that a window destroyed while still open
// keeps its position.
TFProportions::~TFProportions() {
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
  if (FProportions == this) FProportions = nullptr;
}

void TFProportions::CreateComponents() {
  SetName(u"FProportions");
  SetCaption(u"Proportions");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetWidth(198);

  for (const TPanelRows& p : PanelTable()) {
    TPanelFields pf;
    pf.panel = CreateObject<TPanel>(this);
    pf.panel->SetName(p.name);
    pf.panel->SetParent(this);
    pf.panel->SetCaption(String());
    pf.panel->SetBevelOuter(bvNone);
    // One row more than the fields: the note that X is a radius.
    pf.panel->SetBounds(0, 0, 192, static_cast<Integer>(p.rows.size() + 1) * kRowHeight + 8);
    pf.panel->SetVisible(false);
    // Field i stands at 4 + 22 * i. For the Line panel's 4 fields the panel is 5 * 22 + 8 = 118
    // high; the note's label starts at 4 + 88 + 3 = 95 and ends at 113.
    Integer top = 4;
    for (const TRow& r : p.rows) {
      TField f;
      f.name = r.name;
      f.src = r.src;
      f.k = r.k;
      f.role = r.role;
      f.num = r.num;
      f.axis = r.axis;
      f.hasMark = r.mark;
      f.caption = CreateObject<TLabel>(this);
      f.caption->SetName(String(r.name) + u"label");
      f.caption->SetParent(pf.panel);
      f.caption->SetAutoSize(false);
      f.caption->SetBounds(4, top + 3, kCaptionWidth, kRowHeight - 4);
      f.caption->SetCaption(String());
      if (r.edit) {
        f.edit = CreateObject<TEdit>(this);
        f.edit->SetName(r.name);
        f.edit->SetParent(pf.panel);
        f.edit->SetBounds(kCaptionWidth + 6, top, kValueWidth, kRowHeight - 1);
        f.edit->SetText(String());
        // value points to whichever control shows the number, and edit stays null for a read-only
        // field. The casts of value to TLabel elsewhere depend on this: they are made only when
        // edit is null.
        f.value = f.edit;
      } else {
        auto* l = CreateObject<TLabel>(this);
        l->SetName(r.name);
        l->SetParent(pf.panel);
        l->SetAutoSize(false);
        l->SetBounds(kCaptionWidth + 8, top + 3, kValueWidth, kRowHeight - 4);
        l->SetCaption(String());
        f.value = l;
      }
      pf.fields.push_back(f);
      top += kRowHeight;
    }
    pf.note = CreateObject<TLabel>(this);
    pf.note->SetName(String(p.name) + u"RadiusNote");
    pf.note->SetParent(pf.panel);
    pf.note->SetAutoSize(false);
    pf.note->SetBounds(4, top + 3, 184, kRowHeight - 4);
    pf.note->SetCaption(String());
    FPanels.push_back(std::move(pf));
  }
  // The change events go in once every field exists: each sets its own mark.
  for (TPanelFields& p : FPanels)
    for (TField& f : p.fields)
      if (f.edit) {
        // The handler keeps the field's name and looks the entry up on each change, so it holds no
        // pointer into the vectors. Fields without hasMark, such as the two Select edits, are left
        // unmarked because SetCoordinates reads them in any case.
        const String name = f.name;
        f.edit->OnChange = [this, name](TObject*) {
          TField* x = Find(name);
          if (x && x->hasMark) x->marked = true;
        };
        FTyped.Watch(f.edit);
      }
  // The fields of a panel are read together: a pair of borders, a point's
  // two coordinates, the points and radii of one construction.
  FTyped.Together = true;
  // True means that nothing was refused, which is also the answer when there is no drawing or no
  // valid panel to apply to.
  FTyped.OnApply = [this] {
    TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
    if (!w || PanelKind < 0 || PanelKind >= static_cast<Integer>(FPanels.size())) return true;
    return Ok();
  };
  // The construction keeps what it had; the fields show it again.
  FTyped.OnDiscard = [this] { ShowCoordinates(); };

  BOK = CreateObject<TAdvGlowButton>(this);
  BOK->SetName(u"BOK");
  BOK->SetParent(this);
  BOK->SetCaption(u"OK");
  BOK->SetDefault(true);
  BOK->SetBounds(8, 0, 70, 25);
  BOK->OnClick = [this](TObject*) { FTyped.Confirm([this] { return Ok(); }); };
  FindLeft = CreateObject<TSpeedButton>(this);
  FindLeft->SetName(u"FindLeft");
  FindLeft->SetParent(this);
  FindLeft->SetCaption(u"L");
  FindLeft->SetBounds(110, 0, 30, 25);
  // What was typed counts first; a value refused stops the snap.
  FindLeft->OnClick = [this](TObject*) {
    if (FTyped.Apply()) FindLeftClick();
  };
  FindRight = CreateObject<TSpeedButton>(this);
  FindRight->SetName(u"FindRight");
  FindRight->SetParent(this);
  FindRight->SetCaption(u"R");
  FindRight->SetBounds(146, 0, 30, 25);
  FindRight->OnClick = [this](TObject*) {
    if (FTyped.Apply()) FindRightClick();
  };

  // A valid kind must be set before the height is taken and the buttons are placed. The default
  // placement comes first so that a saved one can replace it.
  PanelKind = 0;
  // Until a placement is saved the window stands at the right edge of the
  // screen, clear of the main window's menu and of the drawing.
  PlaceAtRightEdge(this, tpCoordinates);
  FPlacementIni = FHost ? FHost->ToolPlacementIni() : String();
  if (!FPlacementIni.empty()) RestoreFormPlacement(FPlacementIni, this);
  // Size follows the restore because it belongs to the panel, not to the saved placement. Select
  // has 5 fields: 6 * 22 + 8 = 140, plus 65 gives 205, and PlaceButtons then puts the buttons at
  // 150, below the panel.
  SetHeight(FPanels[0].panel->Height() + 65);
  SetWidth(198);
  FPanels[0].panel->SetVisible(true);
  PlaceButtons();

  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction& a) { FormClose(a); };
  OnKeyUp = [this](TObject*, Word& k, TShiftState s) { FormKeyUp(k, s); };
  // This and the next handler are a pair: mouse moves in the drawing are switched off while this
  // window is active and must come back on when it is left.
  OnActivate = [this](TObject*) { SetDrawingMouseMoves(FHost, false); };
  OnDeactivate = [this](TObject*) { SetDrawingMouseMoves(FHost, true); };
  FTyped.WatchWindow(this);
}

bool TFProportions::InchUnits() const {
  TDrawSetup* s = FHost ? FHost->ToolSetup() : nullptr;
  return s && s->Inch;
}

TPanel* TFProportions::Panel(Integer Kind) const {
  if (Kind < 0 || Kind >= static_cast<Integer>(FPanels.size())) return nullptr;
  return FPanels[static_cast<size_t>(Kind)].panel;
}

// Searches the panels in turn and returns the first match, so names have to be unique across
// panels, not just within one. An unknown name gives nullptr, which the accessors below turn into
// a null control, an empty text or false.
const TFProportions::TField* TFProportions::Find(const String& Name) const {
  for (const TPanelFields& p : FPanels)
    for (const TField& f : p.fields)
      if (f.name == Name) return &f;
  return nullptr;
}
TFProportions::TField* TFProportions::Find(const String& Name) {
  // Casting const away is allowed here because this overload is only reached on a non-const
  // window.
  return const_cast<TField*>(static_cast<const TFProportions*>(this)->Find(Name));
}

TEdit* TFProportions::Edit(const String& Name) const {
  const TField* f = Find(Name);
  return f ? f->edit : nullptr;
}
// A field that is typed gives nullptr, as its value control is an edit and not a label.
TLabel* TFProportions::ValueLabel(const String& Name) const {
  const TField* f = Find(Name);
  return f && !f->edit ? static_cast<TLabel*>(f->value) : nullptr;
}
TLabel* TFProportions::RadiusNote(Integer Kind) const {
  if (Kind < 0 || Kind >= static_cast<Integer>(FPanels.size())) return nullptr;
  return FPanels[static_cast<size_t>(Kind)].note;
}
TLabel* TFProportions::CaptionLabel(const String& Name) const {
  const TField* f = Find(Name);
  return f ? f->caption : nullptr;
}
String TFProportions::FieldText(const String& Name) const {
  const TField* f = Find(Name);
  if (!f) return String();
  return f->edit ? f->edit->Text() : static_cast<TLabel*>(f->value)->Caption();
}
bool TFProportions::Edited(const String& Name) const {
  const TField* f = Find(Name);
  return f && f->marked;
}
// Does nothing for an unknown name or a field that carries no mark.
void TFProportions::SetEdited(const String& Name, bool Value) {
  if (TField* f = Find(Name); f && f->hasMark) f->marked = Value;
}
// Resets the marks of all panels, not just the visible one, and tells FTyped that the fields now
// show held values. It has to follow the writing of the fields, since a change event during the
// writing may have set marks again.
void TFProportions::ClearMarks() {
  for (TPanelFields& p : FPanels)
    for (TField& f : p.fields) f.marked = false;
  FTyped.Shown();
}
void TFProportions::ClearMoveMarks() {
  SetEdited(u"MoveLeftPointy", false);
  SetEdited(u"MoveRightPointy", false);
}
// Gives 0 for an unknown or read-only field. Text that is no number shows its message here and
// then throws ETypedNoNumber, so a call has to stand inside the try block of SetCoordinates, which
// catches it.
Extended TFProportions::Read(const String& Name) const {
  const TField* f = Find(Name);
  if (!f || !f->edit) return 0;
  double v = 0;
  if (!TypedTextToFloat(f->edit->Text(), v)) {
    ShowMessage(NotANumberMessage(f->caption ? f->caption->Caption() : Name, f->edit->Text()));
    throw ETypedNoNumber();
  }
  return v;
}

// Works from the window's current height, so it must run again after each change of height.
void TFProportions::PlaceButtons() {
  const Integer top = Height() - 55;
  BOK->SetTop(top);
  FindLeft->SetTop(top);
  FindRight->SetTop(top);
}

// Acts on the current PanelKind only. To change panels, hide with the old kind still set, then set
// the new kind and show. The height changes only on showing: Curve2x with 14 fields gives 15 * 22
// + 8 = 338, plus 65 = 403.
void TFProportions::ShowPanel(bool Bool) {
  TPanel* p = Panel(PanelKind);
  if (!p) return;
  p->SetVisible(Bool);
  if (Bool) SetHeight(p->Height() + 65);
  PlaceButtons();
  if (FHost && FHost->ToolDrawing()) ShowCoordinates();
}

void TFProportions::ShowCoordinates() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w || !w->DC || PanelKind < 0 || PanelKind >= static_cast<Integer>(FPanels.size())) return;
  const TDrawCurve& dc = *w->DC;
  const bool inch = InchUnits();
  // The first Select field shows the main border, which may be the right one. With MainBorder 1,
  // LeftReal.x 10 and RightReal.x 50, LeftSelectx shows 50 and RightSelectx 10; SetCoordinates
  // turns that same pair back into the same borders.
  const oMyPoint& main = dc.MainBorder == 0 ? dc.LeftReal : dc.RightReal;
  const oMyPoint& second = dc.MainBorder == 0 ? dc.RightReal : dc.LeftReal;
  for (TField& f : FPanels[static_cast<size_t>(PanelKind)].fields) {
    const size_t k = static_cast<size_t>(f.k);
    Extended v = 0;
    switch (f.src) {
      case sPx: v = dc.MPointsReal[k].x; break;
      case sPy: v = dc.MPointsReal[k].y; break;
      case sR: v = dc.Polomery[k]; break;
      case sMainX: v = main.x; break;
      case sMainY: v = main.y; break;
      case sSecondX: v = second.x; break;
      case sSecondY: v = second.y; break;
      case sDistance: v = std::fabs(dc.LeftReal.x - dc.RightReal.x); break;
    }
    const String text = ShownNumber(v, inch);
    if (f.edit)
      f.edit->SetText(text);
    else
      static_cast<TLabel*>(f.value)->SetCaption(text);
  }
  // The texts just written are the drawing's own values, so none of them may count as typed.
  ClearMarks();
}

// Replaces the texts of the current panel only; the drawing's values are untouched and return with
// the next ShowCoordinates.
void TFProportions::HideAll(const String& astr) {
  if (PanelKind >= 0 && PanelKind < static_cast<Integer>(FPanels.size()))
    for (TField& f : FPanels[static_cast<size_t>(PanelKind)].fields) {
      if (f.edit)
        f.edit->SetText(astr);
      else
        static_cast<TLabel*>(f.value)->SetCaption(astr);
    }
  ClearMarks();
}

// Covers hidden panels too, so a panel shown later already has the right state.
void TFProportions::SetEnableAll(bool jak) {
  for (TPanelFields& p : FPanels)
    for (TField& f : p.fields) {
      f.value->SetEnabled(jak);
      f.caption->SetEnabled(jak);
    }
  for (TPanelFields& p : FPanels) p.note->SetEnabled(jak);
  BOK->SetEnabled(jak);
  FindLeft->SetEnabled(jak);
  FindRight->SetEnabled(jak);
}

// celni swaps the two direction names, messages 200 and 201. A field with role 207, num 1 and axis
// H reads message 207, "1", a space, message 200 and " :"; with celni set it ends in message 201
// instead.
void TFProportions::ProportionsLabels(bool celni) {
  const String H = GetMessageText(celni ? 201 : 200);
  const String V = GetMessageText(celni ? 200 : 201);
  for (TPanelFields& p : FPanels)
    for (TField& f : p.fields) {
      String text;
      if (f.axis == u'D') {
        text = GetMessageText(204) + u" :";
      } else {
        text = GetMessageText(f.role);
        if (f.num > 0) text += IntToStr(f.num);
        if (f.axis == u'R')
          text += u" :";
        else
          text += u" " + (f.axis == u'H' ? H : V) + u" :";
      }
      f.caption->SetCaption(text);
    }
  // The listings give X as a diameter; these fields hold the distance from
  // the axis.
  const String note = RadiusNoteText(GetMessageText(201));
  for (TPanelFields& p : FPanels) p.note->SetCaption(note);
}

// testfind is 0 for typed values, 1 to snap the left end and 2 to snap the right end. False means
// the input was refused and a message was shown; true also covers having no drawing or nothing to
// change. Points, ends and radii are worked out in the copies P, L, R and Rd, so a check that
// throws leaves those of the drawing as they were. Select is the exception: it writes the borders
// directly once its check has passed.
bool TFProportions::SetCoordinates(Integer testfind) {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w || !w->DC) return true;
  TDrawCurve& dc = *w->DC;
  oMousePointsReal P = dc.MPointsReal;
  oMyPoint L = dc.LeftPointReal, R = dc.RightPointReal;
  oPolomery Rd = dc.Polomery;
  const bool typed = testfind == 0;
  const bool left = testfind == 1;
  const bool right = testfind == 2;
  // A typed value counts only where the user typed since the last refresh.
  auto take = [&](const char16_t* name, Extended& into) {
    if (typed && Marked(name)) into = Read(name);
  };
  auto check = [](bool ok) {
    if (!ok) throw EStop();
  };
  auto arcCheck = [&](int a, int b, int c, Extended r) { check(!TDrawCurve::CenterErrorBorder(P[a], P[b], P[c], r)); };
  // Move shifts the copied elements in place and may stop halfway through them, so they are kept
  // here for the handlers to put back.
  oLCObject backup = dc.Copy.LCObject;
  try {
    switch (PanelKind) {
      case 0: {
        if (!typed) {
          dc.Draw();
          return true;
        }
        // Both borders are read whether marked or not, because their order decides which one is
        // the main border.
        const Extended a = Read(u"LeftSelectx"), b = Read(u"RightSelectx");
        const Extended width = dc.WHCad.width;
        check(a >= 0 && a <= width && b >= 0 && b <= width && a != b);
        // The main border is the first field, whichever side it lies on. Typing 50 and 10 sets
        // MainBorder to 1, LeftReal.x to 10 and RightReal.x to 50, so LeftReal stays the smaller
        // x. Equal values were refused above.
        if (a < b) {
          dc.MainBorder = 0;
          dc.LeftReal.x = a;
          dc.RightReal.x = b;
        } else {
          dc.MainBorder = 1;
          dc.LeftReal.x = b;
          dc.RightReal.x = a;
        }
        dc.SelectedPart = -1;
        dc.Test(dc.LeftReal, true);
        dc.Test(dc.RightReal, false);
        L = dc.LeftReal;
        R = dc.RightReal;
        dc.Left = dc.SizeToPixel(dc.LeftReal);
        dc.Right = dc.SizeToPixel(dc.RightReal);
        break;
      }
      case 1:
      case 2: {
        const bool line = PanelKind == 1;
        take(line ? u"LineLeftPointy" : u"CurveLeftPointy", P[0].y);
        take(line ? u"LineRightPointy" : u"CurveRightPointy", P[1].y);
        // A snap takes the whole border point, x as well as y, while typing changes only y here.
        if (left) P[0] = dc.LeftReal;
        if (right) P[1] = dc.RightReal;
        check(P[0].y > 0 && P[1].y > 0);
        if (!line) {
          Extended r = Rd[0];
          take(u"CurveRadius", r);
          // The radius carries a sign, passed on as the last argument: 20 and 0 give true, -20
          // gives false. The sign is kept in Rd.
          P[2] = TDrawCurve::Center_TwoPointsAndRadius(P[0], P[1], r, r >= 0);
          arcCheck(0, 1, 2, r);
          Rd[0] = r;
          P[3] = TDrawCurve::CenterOfCurve(P[0], P[1], P[2], Rd[0]);
        }
        L = P[0];
        R = P[1];
        break;
      }
      case 3: {
        if (!left && !right) break;
        // The right end of this construction is point 5, not point 1, as the table's
        // LCLRightPointx row shows.
        const Integer end = left ? 0 : 5;
        P[end] = left ? dc.LeftReal : dc.RightReal;
        // Pixel y grows downwards from the centre line. With Scale 2, margin 10 and CenterLiney
        // 200, the point (30, 25) becomes px 70 and py 150. The fitting below runs only if the
        // rounded point lies above the centre line.
        const Integer px = static_cast<Integer>(Round(P[end].x * dc.Scale + dc.margin));
        const Integer py = static_cast<Integer>(Round(dc.CenterLiney - P[end].y * dc.Scale));
        if (py < dc.CenterLiney) {
          oMousePoint a1 = dc.MPoints[1];
          oMousePoint a2 = dc.SizeToPixel(P[2]), a3 = dc.SizeToPixel(P[3]), a4 = dc.SizeToPixel(P[4]);
          dc.BorderPointOfCurve(px, py, P[1], P[2], P[3], P[4], a1, a2, a3, a4, left, true, true, true, 1, P[10],
                                Rd[0]);
          if (left)
            L = P[0];
          else
            R = P[5];
        }
        break;
      }
      case 4: {
        take(u"Curve2xLeftPointy", P[0].y);
        take(u"Curve2xMiddlePointx", P[1].x);
        take(u"Curve2xMiddlePointy", P[1].y);
        take(u"Curve2xRightPointy", P[4].y);
        take(u"Curve2xHelpPointx", P[7].x);
        take(u"Curve2xHelpPointy", P[7].y);
        if (left) P[0] = dc.LeftReal;
        if (right) P[4] = dc.RightReal;
        // The help point must lie left of the left border and differ in y from the left end; it
        // fixes the first arc's centre.
        check(P[7].x < dc.LeftReal.x);
        check(P[7].y != P[0].y);
        check(P[0].y > 0 && P[1].y > 0 && P[4].y > 0);
        // Strict order from left to right: x values 0, 20, 50 pass, while 0, 20, 20 are refused.
        check(P[0].x < P[1].x && P[1].x < P[4].x);
        // The arcs form a chain: the second centre is computed from the first centre P[2] and the
        // shared point P[1], so the first arc must be finished and checked before it. Each radius
        // is derived from its centre, and P[3] and P[6] need both.
        P[2] = TDrawCurve::Center_TangentFromTwoPoints(P[7], P[0], P[1]);
        TDrawCurve::SpocitejPolomer(P[0], P[1], P[2], Rd[0]);
        arcCheck(0, 1, 2, Rd[0]);
        P[5] = TDrawCurve::Center_TangentFromCircuit(P[2], P[1], P[4]);
        TDrawCurve::SpocitejPolomer(P[1], P[4], P[5], Rd[1]);
        arcCheck(1, 4, 5, Rd[1]);
        P[3] = TDrawCurve::CenterOfCurve(P[0], P[1], P[2], Rd[0]);
        P[6] = TDrawCurve::CenterOfCurve(P[1], P[4], P[5], Rd[1]);
        L = P[0];
        R = P[4];
        break;
      }
      case 5: {
        take(u"Curve3xLeftPointy", P[0].y);
        take(u"Curve3xMiddlePoint1x", P[1].x);
        take(u"Curve3xMiddlePoint1y", P[1].y);
        take(u"Curve3xMiddlePoint2x", P[4].x);
        take(u"Curve3xMiddlePoint2y", P[4].y);
        take(u"Curve3xRightPointy", P[7].y);
        take(u"Curve3xHelpPointx", P[10].x);
        take(u"Curve3xHelpPointy", P[10].y);
        if (left) P[0] = dc.LeftReal;
        if (right) P[7] = dc.RightReal;
        check(P[10].x < dc.LeftReal.x);
        check(P[10].y != P[0].y);
        check(P[0].y > 0 && P[1].y > 0 && P[4].y > 0 && P[7].y > 0);
        check(P[0].x < P[1].x && P[1].x < P[4].x && P[4].x < P[7].x);
        // Same chain with three arcs. Their ends are points 0, 1, 4 and 7, their centres 2, 5 and
        // 8, and the CenterOfCurve points 3, 6 and 9. A change to an early point therefore alters
        // the arcs after it.
        P[2] = TDrawCurve::Center_TangentFromTwoPoints(P[10], P[0], P[1]);
        TDrawCurve::SpocitejPolomer(P[0], P[1], P[2], Rd[0]);
        arcCheck(0, 1, 2, Rd[0]);
        P[5] = TDrawCurve::Center_TangentFromCircuit(P[2], P[1], P[4]);
        TDrawCurve::SpocitejPolomer(P[1], P[4], P[5], Rd[1]);
        arcCheck(1, 4, 5, Rd[1]);
        P[8] = TDrawCurve::Center_TangentFromCircuit(P[5], P[4], P[7]);
        TDrawCurve::SpocitejPolomer(P[4], P[7], P[8], Rd[2]);
        arcCheck(4, 7, 8, Rd[2]);
        P[3] = TDrawCurve::CenterOfCurve(P[0], P[1], P[2], Rd[0]);
        P[6] = TDrawCurve::CenterOfCurve(P[1], P[4], P[5], Rd[1]);
        P[9] = TDrawCurve::CenterOfCurve(P[4], P[7], P[8], Rd[2]);
        L = P[0];
        R = P[7];
        break;
      }
      case 6: {
        take(u"CLCLeftPointy", P[0].y);
        take(u"CLCMiddlePoint1x", P[1].x);
        take(u"CLCMiddlePoint1y", P[1].y);
        take(u"CLCMiddlePoint2x", P[4].x);
        take(u"CLCMiddlePoint2y", P[4].y);
        take(u"CLCRightPointy", P[5].y);
        if (left) P[0] = dc.LeftReal;
        if (right) P[5] = dc.RightReal;
        check(P[0].y > 0 && P[1].y > 0 && P[4].y > 0 && P[5].y > 0);
        check(P[0].x < P[1].x && P[1].x < P[4].x && P[4].x < P[5].x);
        // No help point is needed: the segment between points 1 and 4 serves both arcs. The left
        // arc is built backwards, from 4 through 1 to 0, and the right one from 1 through 4 to 5,
        // so moving either inner point changes both radii.
        P[2] = TDrawCurve::Center_TangentFromTwoPoints(P[4], P[1], P[0]);
        TDrawCurve::SpocitejPolomer(P[0], P[1], P[2], Rd[0]);
        arcCheck(0, 1, 2, Rd[0]);
        P[3] = TDrawCurve::CenterOfCurve(P[0], P[1], P[2], Rd[0]);
        P[6] = TDrawCurve::Center_TangentFromTwoPoints(P[1], P[4], P[5]);
        TDrawCurve::SpocitejPolomer(P[4], P[5], P[6], Rd[1]);
        arcCheck(4, 5, 6, Rd[1]);
        P[7] = TDrawCurve::CenterOfCurve(P[4], P[5], P[6], Rd[1]);
        L = P[0];
        R = P[5];
        break;
      }
      case 7: {
        // The height difference of the two ends is kept, so one value moves both. With ends at 10
        // and 14, typing 12 on the left puts the right end at 16. If both fields are marked, the
        // left one wins.
        const Extended d = P[1].y - P[0].y;
        if (Marked(u"MoveLeftPointy")) {
          if (left)
            P[0] = dc.LeftReal;
          else
            P[0].y = Read(u"MoveLeftPointy");
          P[1].y = P[0].y + d;
        } else if (Marked(u"MoveRightPointy")) {
          if (right)
            P[1] = dc.RightReal;
          else
            P[1].y = Read(u"MoveRightPointy");
          P[0].y = P[1].y - d;
        } else {
          dc.Draw();
          return true;
        }
        // Nothing copied: nothing to move.
        if (dc.Copy.LCObject.empty()) {
          dc.Draw();
          return true;
        }
        // The shift is measured from where the first copied element stands now, so applying the
        // same value again moves nothing. A start at 10 and a left end at 12 give a shift of 2 for
        // the whole copy.
        const Extended shift = P[0].y - dc.Copy.LCObject.front().StartPoint.y;
        check(P[0].y > 0);
        for (oLCObjectR& e : dc.Copy.LCObject) {
          e.StartPoint.y += shift;
          e.EndPoint.y += shift;
          // An arc's centre has to move with its ends, or the radius would no longer fit. The arc
          // is then tested as a whole, whereas other elements only need both ends above 0.
          if (e.ObjType == 1) {
            e.Center.y += shift;
            if (TDrawCurve::CenterErrorBorder(e.StartPoint, e.EndPoint, e.Center, e.Radius)) throw ECopyStop();
          } else if (!(e.StartPoint.y > 0) || !(e.EndPoint.y > 0)) {
            throw ECopyStop();
          }
        }
        L = P[0];
        R = P[1];
        break;
      }
      default:
        return true;
    }
  } catch (ETypedNoNumber&) {
    // Handled apart from the other two refusals because Read has already shown a message naming
    // the field; message 50 on top would be a second one.
    dc.Copy.LCObject = backup;
    dc.Draw();
    return false;
  } catch (ECopyStop&) {
    dc.Copy.LCObject = backup;
    dc.Draw();
    ShowMessage(GetMessageText(50));
    return false;
  } catch (EStop&) {
    dc.Copy.LCObject = backup;
    dc.Draw();
    ShowMessage(GetMessageText(50));
    return false;
  }
  // Reached only when no check has thrown, so the results are stored together. The pixel points
  // are recomputed from the real ones before drawing, so that both sets agree.
  dc.MPointsReal = P;
  for (size_t k = 0; k < P.size(); ++k) dc.MPoints[k] = dc.SizeToPixel(P[k]);
  dc.LeftPointReal = L;
  dc.RightPointReal = R;
  dc.Polomery = Rd;
  dc.Draw();
  return true;
}

void TFProportions::BOKClick() { Ok(); }

// The fields are refreshed even after a refusal, so a refused text gives way to the value the
// drawing holds. The result lets FTyped tell a refusal from success.
bool TFProportions::Ok() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return true;
  w->DC->CopyBitmapToImage();
  const bool ok = SetCoordinates(0);
  ShowCoordinates();
  w->Im->Invalidate();
  return ok;
}

bool TFProportions::ApplyTyped() { return FTyped.Apply(); }

void TFProportions::FindLeftClick() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  w->DC->CopyBitmapToImage();
  // Move acts only on a marked field, so the snap marks the left one itself. The other
  // constructions ignore marks during a snap.
  SetEdited(u"MoveLeftPointy", true);
  SetCoordinates(1);
  ShowCoordinates();
  SetEdited(u"MoveLeftPointy", false);
  w->Im->Invalidate();
}

void TFProportions::FindRightClick() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  w->DC->CopyBitmapToImage();
  // The left mark takes precedence in Move and would hide the right one, so it is cleared first.
  // ShowCoordinates clears the right mark afterwards.
  SetEdited(u"MoveLeftPointy", false);
  SetEdited(u"MoveRightPointy", true);
  SetCoordinates(2);
  ShowCoordinates();
  w->Im->Invalidate();
}

void TFProportions::FormKeyUp(Word Key, TShiftState Shift) {
  if (!FHost) return;
  // Ctrl must be the only modifier with Enter, as the whole shift state is compared; Escape works
  // with any modifiers.
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl})
    FHost->ToolConfirm();
  else if (Key == VK_ESCAPE)
    FHost->ToolBack();
}

void TFProportions::FormShow() {
  if (FHost) ImportFormTexts(this, FHost->ToolLanguagePath() + Name() + u".frm");
  if (FHost) FHost->ToolButtonDown(u"ProportionsBtn", true);
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  // Comes after the import of the language file, so the composed captions have the last word.
  // Without a drawing the names are not swapped.
  ProportionsLabels(w && w->DC && w->DC->CelniSoustruzeni);
  SetWidth(198);
}

void TFProportions::FormClose(TCloseAction& Action) {
  // The window is hidden, not destroyed, so its panels and fields are still there when it is shown
  // again.
  Action = caHide;
  if (FHost) FHost->ToolButtonDown(u"ProportionsBtn", false);
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
}
