// The main window's ribbon: two pages of groups of glow buttons, the orb
// button with the application menu, and the quick access toolbar. Every
// control calls the command method the classic menu calls too; texts come
// from the window's language file.
#include "app/FCAMC.h"
#include "app/FMain.h"
#include "classlib/Dialogs.h"
#include "classlib/Menus.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

// One glow button of a ribbon group.
struct GlowSpec {
  const char16_t* name;
  const char16_t* caption;
  std::function<void()> click;
};

// The view and mode buttons stay down while their mode is on: plain
// buttons, each in a group of its own that may be left with none down, so a
// press flips them.
struct ToggleSpec {
  const char16_t* name;
  Integer group;
};
const ToggleSpec kToggles[] = {{u"Tool_MoveCanvas", 199}, {u"Tool_ShowRefPoint", 200}, {u"LayersBtn", 201},
                               {u"ProportionsBtn", 202},  {u"PropertiesBtn", 203},     {u"PointsBtn", 204}};

}  // namespace

TAdvGlowButton* TFMain::Glow(const String& Name) const {
  return dynamic_cast<TAdvGlowButton*>(FindComponent(Name));
}

TAdvToolBarButton* TFMain::QuickButton(const String& Name) const {
  return dynamic_cast<TAdvToolBarButton*>(FindComponent(Name));
}

void TFMain::CreateRibbon() {
  AdvToolBarPager1 = CreateObject<TAdvToolBarPager>(this);
  AdvToolBarPager1->SetName(u"AdvToolBarPager1");
  AdvToolBarPager1->SetParent(this);
  AdvToolBarPager1->Caption()->SetCaption(u"Kestrane 3");
  AdvToolBarPager1->Persistence()->SetEnabled(false);
  AdvToolBarPager1->OnChange = [](TObject*) {};

  // The recent files, dropped down from the Open button.
  Reopen = CreateObject<TPopupMenu>(this);
  Reopen->SetName(u"Reopen");
  Reopen->SetOwnerDraw(true);

  auto page = [this](const String& name, const String& caption) {
    auto* p = CreateObject<TAdvPage>(this);
    p->SetName(name);
    p->SetCaption(caption);
    AdvToolBarPager1->AddAdvPage(p);
    return p;
  };
  auto group = [this](TAdvPage* p, const String& name, const String& caption, std::initializer_list<GlowSpec> buttons) {
    auto* tb = CreateObject<TAdvToolBar>(this);
    tb->SetName(name);
    tb->SetCaption(caption);
    p->AddAdvToolBar(tb);
    for (const GlowSpec& b : buttons) {
      auto* glow = CreateObject<TAdvGlowButton>(this);
      glow->SetName(b.name);
      glow->SetCaption(b.caption);
      glow->SetAutoSize(true);
      // The buttons have no pictures: a narrow window makes them small but
      // keeps their captions.
      glow->SetMinButtonSizeState(bsLabel);
      auto click = b.click;
      glow->OnClick = [click](TObject*) { click(); };
      tb->AddToolBarControl(glow);
    }
    return tb;
  };

  TAdvPage* home = page(u"AdvPage1", u" Home ");
  group(home, u"AdvToolBar5", u"File Operations",
        {{u"ToolButton2", u"New", [this] { ToolButton2Click(); }},
         {u"ToolButton1", u"Open", [this] { Open1Click(); }},
         {u"ToolButton3", u"Save", [this] { ToolButton3Click(); }},
         {u"btnClose", u"Close", [this] { Close1Click(); }}});
  group(home, u"AdvToolBar6", u"Export / Import",
        {{u"btnImport", u"Import", [this] { Import1Click(); }},
         {u"btnExport", u"Export", [this] { Export1Click(); }}});
  group(home, u"AdvToolBar7", u"Printing",
        {{u"btnPrint", u"Print", [this] { Print1Click(); }},
         {u"AdvGlowButton4", u"Setup", [this] { AdvGlowButton4Click(); }}});
  if (TAdvGlowButton* open = Glow(u"ToolButton1")) {
    open->SetDropDownButton(true);
    open->SetDropDownSplit(true);
    open->SetDropDownMenu(Reopen);
  }

  TAdvPage* drawing = page(u"AdvPage2", u" Drawing ");
  group(drawing, u"AdvToolBar1", u"Tools",
        {{u"Tool_Line", u"Line", [this] { Tool_LineClick(); }},
         {u"Tool_Arc", u"Arc", [this] { Tool_ArcClick(); }},
         {u"Tool_line_arc_line", u"Line-arc-line", [this] { Tool_line_arc_lineClick(); }},
         {u"Tool_move", u"Move", [this] { Tool_moveClick(); }},
         {u"Tool_arc_arc", u"Arc-arc", [this] { Tool_arc_arcClick(); }},
         {u"Tool_arc_arc_arc", u"Arc-arc-arc", [this] { Tool_arc_arc_arcClick(); }},
         {u"Tool_arc_line_arc", u"Arc-line-arc", [this] { Tool_arc_line_arcClick(); }},
         {u"Tool_MoveCanvas", u"Pan", [this] { Tool_MoveCanvasClick(Glow(u"Tool_MoveCanvas")->Down()); }},
         {u"Tool_Mirror", u"Mirror", [this] { Tool_MirrorClick(); }},
         {u"Tool_Flip", u"Flip", [this] { Tool_FlipClick(); }},
         {u"ConfirmDrawingBtn", u"Confirm", [this] { ConfirmDrawingBtnClick(); }},
         {u"BackDrawingBtn", u"Back", [this] { BackDrawingBtnClick(); }}});
  group(drawing, u"AdvToolBar2", u"Zoom",
        {{u"Tool_zoom", u"Zoom +", [this] { Tool_zoomClick(); }},
         {u"Tool_Zoom_out", u"Zoom -", [this] { Tool_Zoom_outClick(); }},
         {u"Tool_Fit", u"100%", [this] { Tool_FitClick(); }}});
  group(drawing, u"AdvToolBar3", u"View",
        {{u"PropertiesBtn", u"Properties", [this] { PropertiesBtnClick(); }},
         {u"LayersBtn", u"Layers", [this] { LayersBtnClick(); }},
         {u"Tool_ShowRefPoint", u"Reference point",
          [this] { Tool_ShowRefPointClick(Glow(u"Tool_ShowRefPoint")->Down()); }},
         {u"PointsBtn", u"Points", [this] { PointsBtnClick(); }},
         {u"ProportionsBtn", u"Coordinates", [this] { ProportionsBtnClick(); }},
         {u"chngDrawingProps", u"Drawing", [this] { Changedrawingproperties1Click(); }}});
  group(drawing, u"AdvToolBar4", u"Clipboard",
        {{u"btnSaveCheckPoint", u"Save checkpoint", [this] { SaveCheckPointBtnClick(); }},
         {u"btnLoadCheckPoint", u"Return to checkpoint", [this] { LoadCheckPointBtnClick(); }},
         {u"btnUndo", u"Undo", [this] { UndoBtnClick(); }},
         {u"btnRedo", u"Redo", [this] { RedoBtnClick(); }},
         {u"ToolButton4", u"&Paste", [this] { Paste1Click(); }},
         {u"ToolButton6", u"&Copy", [this] { Copy1Click(); }}});
  group(drawing, u"AdvToolBar8", u"Tools",
        {{u"btnSpinPreview", u"Spinning preview", [this] { Spinningpreview1Click(); }},
         {u"btnCAMC", u"CAM center", [this] { ShowCamCentre(this); }}});
  for (const ToggleSpec& t : kToggles) {
    TAdvGlowButton* b = Glow(t.name);
    b->SetGroupIndex(t.group);
    b->SetAllowAllUp(true);
  }
  Glow(u"ToolButton4")->SetEnabled(false);
  Glow(u"ToolButton6")->SetEnabled(false);
  Glow(u"btnSpinPreview")->SetEnabled(false);
  Glow(u"btnCAMC")->SetEnabled(false);
  AdvToolBarPager1->SetActivePageIndex(0);

  // The application menu behind the orb button.
  AdvPreviewMenu1 = CreateObject<TAdvPreviewMenu>(this);
  AdvPreviewMenu1->SetName(u"AdvPreviewMenu1");
  auto item = [this](const String& caption, std::function<void()> click) {
    TAdvPreviewMenuItem* i = AdvPreviewMenu1->MenuItems()->Add();
    i->SetCaption(caption);
    i->OnClick = [click](TObject*) { click(); };
    return i;
  };
  item(u"&New", [this] { ToolButton2Click(); });
  TAdvPreviewMenuItem* open = item(u"&Open...", [this] { Open1Click(); });
  TAdvPreviewSubMenuItem* kind = open->SubItems()->Add();
  kind->SetTitle(u"Kestrane Drawing");
  kind->OnClick = [this](TObject*) { Open1Click(); };
  item(u"&Save", [this] { ToolButton3Click(); });
  item(u"Save &As...", [this] { Saveas1Click(); })->SetSeparator(true);
  item(u"&Print", [this] { Print1Click(); });
  item(u"&Close", [this] { Close1Click(); })->SetCanSelect(false);
  AdvPreviewMenu1->Buttons()->Add()->SetCaption(u"Exit");
  AdvPreviewMenu1->Buttons()->Add()->SetCaption(u"Preferences");
  AdvPreviewMenu1->OnButtonClick = [this](TObject*, Integer index) {
    if (index == 0)
      AdvPreviewMenu1Buttons0Click();
    else if (index == 1)
      AdvPreviewMenu1Buttons1Click();
  };

  AdvShapeButton2 = CreateObject<TAdvShapeButton>(this);
  AdvShapeButton2->SetName(u"AdvShapeButton2");
  AdvShapeButton2->SetBounds(2, 2, 45, 45);
  // Round: without a picture of its own the button draws the orb.
  AdvShapeButton2->Appearance()->SetShape(shapebutton::bsOrb);
  AdvShapeButton2->SetParent(AdvToolBarPager1);
  AdvShapeButton2->SetAdvPreviewMenu(AdvPreviewMenu1);

  // The quick access toolbar: Save, and Undo and Redo kept hidden.
  AdvQuickAccessToolBar1 = CreateObject<TAdvQuickAccessToolBar>(this);
  AdvQuickAccessToolBar1->SetName(u"AdvQuickAccessToolBar1");
  AdvQuickAccessToolBar1->SetParent(AdvToolBarPager1);
  auto quick = [this](const String& name, const String& hint, std::function<void()> click, bool visible) {
    auto* b = CreateObject<TAdvToolBarButton>(this);
    b->SetName(name);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->OnClick = [click](TObject*) { click(); };
    b->SetVisible(visible);
    AdvQuickAccessToolBar1->AddToolBarControl(b);
    return b;
  };
  AdvQuickAccessToolBar1->SetImages(QuickImages());
  quick(u"AdvToolBarButton2", u"Save", [this] { ToolButton3Click(); }, true)->SetImageIndex(0);
  quick(u"upperBtnBack", u"Undo", [this] { UndoBtnClick(); }, false)->SetImageIndex(1);
  quick(u"upperBtnRedo", u"Redo", [this] { RedoBtnClick(); }, false)->SetImageIndex(2);
}

TImageList* TFMain::QuickImages() {
  // Three 16-pixel pictures drawn here: a disk for Save, arrows for Undo
  // and Redo (the quick access toolbar shows pictures only).
  auto* images = CreateObject<TImageList>(this);
  images->SetName(u"QuickImages");
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap strip;
  strip.SetSize(48, 16);
  TCanvas* c = strip.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(Rect(0, 0, 48, 16));
  c->Brush()->SetColor(TColor(RGB(40, 70, 140)));
  c->FillRect(Rect(2, 2, 14, 14));
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(4, 3, 12, 8));
  c->Brush()->SetColor(TColor(RGB(160, 160, 160)));
  c->FillRect(Rect(5, 10, 11, 14));
  c->Pen()->SetColor(TColor(RGB(30, 100, 40)));
  for (Integer d = 0; d < 2; ++d) {
    // Undo: a hook to the left; Redo: the same to the right.
    c->MoveTo(16 + 3, 7 + d);
    c->LineTo(16 + 13, 7 + d);
    c->MoveTo(16 + 3, 7 + d);
    c->LineTo(16 + 7, 3 + d);
    c->MoveTo(16 + 3, 7 + d);
    c->LineTo(16 + 7, 11 + d);
    c->MoveTo(32 + 3, 7 + d);
    c->LineTo(32 + 13, 7 + d);
    c->MoveTo(32 + 13, 7 + d);
    c->LineTo(32 + 9, 3 + d);
    c->MoveTo(32 + 13, 7 + d);
    c->LineTo(32 + 9, 11 + d);
  }
  images->AddMasked(&strip, clFuchsia);
  return images;
}

void TFMain::AdvPreviewMenu1Buttons0Click() {
  if (TMenuItem* exit = Item(u"Exit1")) exit->Click();
}

void TFMain::AdvGlowButton4Click() {
  auto* dlg = CreateObject<TPrinterSetupDialog>(this);
  dlg->Execute();
  FreeObject(dlg);
}

void TFMain::FitRibbon() {
  // The pages fit their groups when the window changes size; texts read
  // from the language file change the buttons' widths without a resize, so
  // the pages are fitted again after them.
  if (!AdvToolBarPager1) return;
  for (Integer i = 0; i < AdvToolBarPager1->AdvPageCount(); ++i) {
    TAdvPage* page = AdvToolBarPager1->AdvPages(i);
    page->PositionToolBars();
    page->UpdateAllToolBars();
  }
}
