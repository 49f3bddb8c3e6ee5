#include "app/FLayers.h"

#include "app/FCADMain.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "drawing/DrawCurve.h"

TFLayers* FLayers = nullptr;

TFLayers::~TFLayers() {
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
  if (FLayers == this) FLayers = nullptr;
}

void TFLayers::CreateComponents() {
  SetName(u"FLayers");
  SetCaption(u"Layers");
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(TBorderIcons{biSystemMenu});
  SetWidth(400);
  SetClientHeight(220);

  Label1 = CreateObject<TLabel>(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetCaption(u"Select layer");
  Label1->SetBounds(8, 6, 240, 18);
  CheckLB = CreateObject<TCheckListBox>(this);
  CheckLB->SetName(u"CheckLB");
  CheckLB->SetParent(this);
  CheckLB->SetBounds(8, 26, ClientWidth() - 16, 186);
  for (Integer i = 1; i <= 10; ++i) CheckLB->Items()->Add(u"Layer" + IntToStr(i));
  CheckLB->SetChecked(0, true);
  CheckLB->SetItemIndex(0);
  CheckLB->OnClick = [this](TObject*) { CheckLBClick(); };
  CheckLB->OnClickCheck = [this](TObject*) { CheckLBClickCheck(); };

  // Until a placement is saved the window stands at the right edge of the
  // screen, clear of the main window's menu and of the drawing.
  PlaceAtRightEdge(this, tpLayers);
  FPlacementIni = FHost ? FHost->ToolPlacementIni() : String();
  if (!FPlacementIni.empty()) RestoreFormPlacement(FPlacementIni, this);

  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction& a) { FormClose(a); };
  OnPaint = [this](TObject*) {
    if (Width() != 400) SetWidth(400);
  };
}

void TFLayers::SetAll(bool jak) {
  for (Integer i = 0; i < CheckLB->Count(); ++i) CheckLB->SetChecked(i, jak);
  if (!jak) {
    if (CheckLB->Count() > 0) CheckLB->SetItemIndex(0);
    CheckLB->SetEnabled(false);
  }
}

void TFLayers::Unlock() { CheckLB->SetEnabled(true); }

void TFLayers::ShowDrawing(const TDrawCurve& DC) {
  for (Integer i = 0; i < CheckLB->Count(); ++i) CheckLB->SetChecked(i, false);
  for (Integer n : DC.Layers)
    if (n >= 1 && n <= CheckLB->Count()) CheckLB->SetChecked(n - 1, true);
  if (DC.Layer >= 1 && DC.Layer <= CheckLB->Count()) CheckLB->SetItemIndex(DC.Layer - 1);
}

void TFLayers::TakeSelection() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  TDrawCurve& dc = *w->DC;
  Integer i = CheckLB->ItemIndex();
  if (i < 0 || i > 9) i = 0;
  dc.Layer = static_cast<Byte>(i + 1);
  dc.init();
  dc.CopyBitmapToImage();
  dc.Draw();
  w->Im->Invalidate();
  dc.SelectedPart = -1;
  w->onactive = true;
  FHost->ToolInitComboBox();
  w->onactive = false;
}

void TFLayers::CheckLBClick() {
  if (!FHost || !FHost->ToolDrawing()) return;
  // The edited layer is always a shown one: an unticked entry hands the
  // selection to the first ticked one.
  const Integer sel = CheckLB->ItemIndex();
  if (sel < 0 || sel >= CheckLB->Count() || !CheckLB->Checked(sel)) {
    for (Integer i = 0; i < CheckLB->Count(); ++i)
      if (CheckLB->Checked(i)) {
        CheckLB->SetItemIndex(i);
        break;
      }
  }
  TakeSelection();
}

void TFLayers::CheckLBClickCheck() {
  TFCADMain* w = FHost ? FHost->ToolDrawing() : nullptr;
  if (!w) return;
  TDrawCurve& dc = *w->DC;
  // The last shown layer cannot be hidden.
  if (dc.Layers[1] == 0 && dc.Layers[0] >= 1 && dc.Layers[0] <= CheckLB->Count())
    CheckLB->SetChecked(dc.Layers[0] - 1, true);
  const auto before = dc.Layers;
  dc.Layers.fill(0);
  size_t next = 0;
  for (Integer i = 0; i < CheckLB->Count() && next < dc.Layers.size(); ++i)
    if (CheckLB->Checked(i)) dc.Layers[next++] = i + 1;
  // Unticking the edited layer moves the editing to a shown one, as a click
  // on an unticked entry does.
  CheckLBClick();
  // The shown layers are kept in the drawing's file: a change of them is an
  // edit the user can undo. Which layer is edited is not kept there.
  if (dc.Layers != before) {
    w->modified = true;
    w->SaveNextStep();
  }
}

void TFLayers::FormShow() {
  if (FHost) ImportFormTexts(this, FHost->ToolLanguagePath() + Name() + u".frm");
  const String word = GetMessageText(222);
  if (!word.empty()) {
    const bool keep = CheckLB->Count() == 10;
    if (keep) {
      for (Integer i = 0; i < 10; ++i) state[static_cast<size_t>(i)] = CheckLB->Checked(i);
      idx = CheckLB->ItemIndex();
    }
    CheckLB->Items()->Clear();
    for (Integer i = 1; i <= 10; ++i) CheckLB->Items()->Add(word + u" " + IntToStr(i));
    if (keep) {
      for (Integer i = 0; i < 10; ++i) CheckLB->SetChecked(i, state[static_cast<size_t>(i)]);
      CheckLB->SetItemIndex(idx);
    }
  }
  if (FHost) FHost->ToolButtonDown(u"LayersBtn", true);
  bool any = false;
  for (Integer i = 0; i < CheckLB->Count(); ++i) any = any || CheckLB->Checked(i);
  if (!any && FHost && FHost->ToolDrawing() && CheckLB->Count() > 0) CheckLB->SetChecked(0, true);
}

void TFLayers::FormClose(TCloseAction& Action) {
  Action = caHide;
  if (FHost) FHost->ToolButtonDown(u"LayersBtn", false);
  if (!FPlacementIni.empty()) SaveFormPlacement(FPlacementIni, this);
}
