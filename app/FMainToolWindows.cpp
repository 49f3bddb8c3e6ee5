// The main window's side of the tool windows: creating them, the view
// commands that show them, the element list of the properties window, and
// keeping all four in step with the active drawing window.
#include "app/FLayers.h"
#include "app/FMain.h"
#include "app/FPoints.h"
#include "app/FProperties.h"
#include "app/FProportions.h"
#include "classlib/Menus.h"
#include "core/Placement.h"
#include "ui/toolbars/AdvToolBar.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"

void TFMain::CreateToolWindows() {
  TToolWindowHost* host = this;
  if (!FProperties) FProperties = CreateObject<TFProperties>(this, host);
  if (!FPoints) FPoints = CreateObject<TFPoints>(this, host);
  if (!FLayers) FLayers = CreateObject<TFLayers>(this, host);
  if (!FProportions) FProportions = CreateObject<TFProportions>(this, host);
  // The main window's shortcuts work from its tool windows as from itself:
  // Ctrl+S typed in a coordinate field saves the drawing.
  for (TForm* f : std::initializer_list<TForm*>{FProperties, FPoints, FLayers, FProportions})
    f->OnShortCut = [this, f](TMessage& Message, bool& Handled) { Handled = ToolWindowShortCut(f, Message); };
}

namespace {

// The keys an edit field edits its text with: they stay with the field.
bool EditsText(Word Key, TShiftState Shift) {
  const bool ctrl = Shift == TShiftState{ssCtrl}, shift = Shift == TShiftState{ssShift};
  switch (Key) {
    case 'A': case 'C': case 'V': case 'X': case 'Y': return ctrl;
    case 'Z': return ctrl || Shift == TShiftState{ssCtrl, ssShift};
    case VK_INSERT: return ctrl || shift;
    case VK_DELETE: return shift;
    case VK_BACK: return Shift == TShiftState{ssAlt} || ctrl;
    default: return false;
  }
}

}  // namespace

bool TFMain::ToolWindowShortCut(TCustomForm* Tool, TMessage& Message) {
  const Word key = Message.CharCode();
  const TShiftState shift = KeyDataToShiftState(Message.KeyData()) * TShiftState{ssShift, ssCtrl, ssAlt};
  if (dynamic_cast<TCustomEdit*>(Tool->ActiveControl()) && EditsText(key, shift)) return false;
  return IsShortCut(Message);
}

TRect TFMain::ToolRoom() {
  const HWND client = ClientHandle();
  RECT area{};
  if (!client || !IsWindow(client) || !GetWindowRect(client, &area) || area.right <= area.left ||
      area.bottom <= area.top)
    return TToolWindowHost::ToolRoom();
  // A maximised drawing's buttons sit in the ribbon; a drawing's caption,
  // and with Tile the right one's buttons, at the area's top.
  constexpr Integer kDrawingCaption = 30;
  return Rect(area.left, area.top + kDrawingCaption, area.right, area.bottom);
}

void TFMain::KeepToolWindowsClear(bool Opening) {
  if (!HandleAllocated()) return;
  const TRect room = ToolRoom();
  RECT main{};
  GetWindowRect(Handle(), &main);
  const String ini = ToolPlacementIni();
  const std::pair<TForm*, TToolPlace> tools[] = {
      {FProportions, tpCoordinates}, {FLayers, tpLayers}, {FPoints, tpPoints}, {FProperties, tpProperties}};
  for (auto [f, place] : tools) {
    if (!f) continue;
    TPoint at = Opening && !HasFormPlacement(ini, f)
                    ? DefaultToolPlace(place, room, f->Width(), f->Height())
                    : ToolPlaceClearOfControls(f->BoundsRect(), Rect(main.left, main.top, main.right, main.bottom), room);
    if (at.X != f->Left() || at.Y != f->Top()) f->SetBounds(at.X, at.Y, f->Width(), f->Height());
  }
}

bool TFMain::ApplyToolWindowsTyped() {
  // Each window applies its own; one refusal does not keep the others'.
  bool ok = true;
  if (FProportions) ok = FProportions->ApplyTyped() && ok;
  if (FPoints) ok = FPoints->ApplyTyped() && ok;
  if (FProperties) ok = FProperties->ApplyTyped() && ok;
  return ok;
}

void TFMain::ApplyToolWindowsTypedQuietly() {
  if (FProportions) FProportions->ApplyTypedQuietly();
  if (FPoints) FPoints->ApplyTypedQuietly();
  if (FProperties) FProperties->ApplyTypedQuietly();
}

void TFMain::FreeToolWindows() {
  for (TForm* f : std::initializer_list<TForm*>{FProportions, FLayers, FPoints, FProperties})
    if (f && f->Owner() == this) FreeObject(f);
}

namespace {

// A press flips the view button; its window follows the button.
void Toggle(TFMain* main, const char16_t* button, TForm* window) {
  TAdvToolBarButton* b = main->ToolBarButton(button);
  if (!b || !window) return;
  window->SetVisible(b->Down());
}

}  // namespace

void TFMain::PropertiesBtnClick() { Toggle(this, u"PropertiesBtn", FProperties); }
void TFMain::LayersBtnClick() { Toggle(this, u"LayersBtn", FLayers); }
void TFMain::PointsBtnClick() { Toggle(this, u"PointsBtn", FPoints); }
void TFMain::ProportionsBtnClick() { Toggle(this, u"ProportionsBtn", FProportions); }

void TFMain::ToolButtonDown(const String& Button, bool Down) {
  if (TAdvToolBarButton* b = ToolBarButton(Button)) b->SetDown(Down);
}

TFCADMain* TFMain::ToolDrawing() {
  // With every drawing minimised the tool windows show none, whichever the
  // window system still calls active.
  if (FNoDrawingInFront) return nullptr;
  TFCADMain* w = ActiveDrawing();
  return w && w->DC && !w->dest ? w : nullptr;
}

std::vector<TFCADMain*> TFMain::ToolDrawingWindows() {
  std::vector<TFCADMain*> all;
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i))) all.push_back(w);
  return all;
}

void TFMain::InitComboBox() {
  TFCADMain* w = ToolDrawing();
  if (!w || !FProperties) return;
  TDrawCurve& dc = *w->DC;
  TComboBox* list = FProperties->ComboBox1;
  FProperties->ShowLayer(dc.Layer);
  list->Items()->Clear();
  const oLCObject& layer = dc.EditedLayer();
  // Grouped digits would not read back; two decimals are enough to tell
  // the elements apart in the list.
  auto n = [](Extended v) { return ShownNumber(v, 2); };
  for (size_t i = 1; i + 1 < layer.size(); ++i) {
    const oLCObjectR& e = layer[i];
    list->Items()->Add(String(e.ObjType == 1 ? u"ARC " : u"LINE") + u"[" + n(e.StartPoint.x) + u"  " +
                       n(e.StartPoint.y) + u"]:[" + n(e.EndPoint.x) + u"  " + n(e.EndPoint.y) + u"]");
    list->SetItemIndex(0);
  }
  for (size_t a = 0; a < layer.size(); ++a)
    if (layer[a].StartPoint.x == dc.LeftReal.x && layer[a].EndPoint.x == dc.RightReal.x) {
      dc.SelectedPart = static_cast<Integer>(a);
      break;
    }
  list->SetItemIndex(dc.SelectedPart < 0 ? 0 : dc.SelectedPart - 1);
  FProperties->ComboBox1Change();
}

void TFMain::RefreshElementList(TFCADMain* w) {
  if (!w) return;
  w->onactive = true;
  InitComboBox();
  w->onactive = false;
}

void TFMain::ShowProportionsPanel(Integer Kind) {
  if (!FProportions) return;
  FProportions->ShowPanel(false);
  FProportions->PanelKind = Kind;
  FProportions->ShowPanel(true);
}

void TFMain::ZadnyOtevrenyVykres() {
  if (FLayers) FLayers->SetAll(false);
  if (FProportions) {
    FProportions->HideAll(u"---");
    FProportions->SetEnableAll(false);
  }
  if (FProperties) {
    FProperties->HideAll(u"---");
    FProperties->SetEnableAll(false);
  }
  if (FPoints) {
    FPoints->HideAll(u"---");
    FPoints->SetEnableAll(false);
  }
}

void TFMain::AlesponJedenOtevrenyVykres() {
  if (FLayers) FLayers->Unlock();
  if (FProportions) FProportions->SetEnableAll(true);
  if (FProperties) FProperties->SetEnableAll(true);
  if (FPoints) FPoints->SetEnableAll(true);
}

void TFMain::SyncLayers(TFCADMain* w) {
  if (!FLayers || !w || !w->DC || w->dest || w != ActiveDrawing()) return;
  FLayers->ShowDrawing(*w->DC);
  FLayers->CheckLBClick();
}

void TFMain::DrawingActivated(TFCADMain* w) {
  PostReloadClientWindows();
  PostCheckDrawingInFront();
  // Closing the one drawing in sight may hand the activation to a
  // minimised one: still none is in front.
  if (w && w->HandleAllocated() && IsIconic(w->Handle()) && !DrawingInSight(nullptr)) {
    NoDrawingInFront();
    return;
  }
  // A drawing restored after every one was minimised.
  if (FNoDrawingInFront && w) PovolIkony();
  if (!w || !w->DC) {
    if (FLayers) {
      FLayers->SetAll(false);
      FLayers->Unlock();
      FLayers->CheckLB->SetChecked(0, true);
      FLayers->CheckLB->SetItemIndex(0);
    }
    ShowPotvrzeniAkce(false);
    ShowProportionsPanel(0);
    return;
  }
  TDrawCurve& dc = *w->DC;
  if (FLayers) FLayers->ShowDrawing(dc);
  ShowPotvrzeniAkce(dc.drawtest);
  // The reference-point button shows the activated drawing's setting.
  if (TAdvToolBarButton* ref = ToolBarButton(u"Tool_ShowRefPoint")) ref->SetDown(dc.RBTest);
  if (FProportions) FProportions->ProportionsLabels(dc.CelniSoustruzeni);
  ShowProportionsPanel(dc.DrawWhich);
  if (FPoints) {
    FPoints->ShowPoints();
    FPoints->PrehodLabely();
  }
  RefreshElementList(w);
}

void TFMain::DrawingDeactivated(TFCADMain* w) {
  PostCheckDrawingInFront();
  // No other drawing took the activation and none is in sight: the last one
  // in front was minimised (or closes, which its close reports itself).
  if (ActiveDrawing() || w->closed || DrawingInSight(w)) return;
  NoDrawingInFront();
}

void TFMain::DrawingPointsMoved(TFCADMain* w) {
  if (w != ActiveDrawing()) return;
  if (FProportions) FProportions->ShowCoordinates();
  if (FPoints) FPoints->ShowPoints();
}

void TFMain::DrawingElementPicked(TFCADMain* w) {
  if (!FProperties || !w || !w->DC) return;
  FProperties->ComboBox1->SetItemIndex(w->DC->SelectedPart - 1);
  FProperties->ComboBox1Change();
}

void TFMain::DrawingReloaded(TFCADMain* w) {
  if (w != ActiveDrawing()) return;
  ShowProportionsPanel(0);
  // The windows show the points of the drawing as loaded.
  if (FPoints) FPoints->ShowPoints();
  RefreshElementList(w);
}

void TFMain::DrawingDoubleClick(TFCADMain*) {
  if (!FProperties) return;
  FProperties->Show();
}
