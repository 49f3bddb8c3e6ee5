// The main window's ribbon: two pages of groups of picture buttons, the orb
// button with the application menu, and the quick access toolbar, with the
// image lists they and the classic menu draw their pictures from. Every
// control calls the command method the classic menu calls too; texts come
// from the window's language file.
#include <algorithm>

#include "app/FCAMC.h"
#include "app/FMain.h"
#include "classlib/Dialogs.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "classlib/Menus.h"
#include "core/Language.h"
#include "platform/Resources.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvPreviewMenuStylers.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"

namespace {

// Positions of the pictures in the command strips CMDICONS16 and CMDICONS32
// (drawn by scripts/make_icons.py). The classic menu's list keeps the same
// order; its 45th picture is the check mark of checked items without a
// picture of their own.
enum : Integer {
  icNew, icOpen, icSave, icClose, icImport, icExport, icPrint, icPrinterSetup,
  icLine, icArc, icLineArcLine, icMove, icArcArc, icArcArcArc, icArcLineArc, icPan,
  icMirror, icFlip, icConfirm, icBack, icZoomIn, icZoomOut, icZoom100,
  icProperties, icLayers, icRefPoint, icPoints, icCoordinates,
  icDrawingProps, icSaveCheckPoint, icLoadCheckPoint, icUndo, icRedo, icPaste, icCopy,
  icSpinPreview, icCAMCentre,
  icSaveAs, icExit, icTile, icCascade, icArrangeIcons, icCloseAll, icMinimizeAll,
  icCheckMark
};
static_assert(icCheckMark == 44, "the menu draws picture 44 for a checked item");

// How a ribbon button is made:
// - bkLarge: a glow button with its 32-pixel picture above the caption;
// - bkTool: a 25 by 25 toolbar button showing its group's 16-pixel picture
//   and no caption (its text is its hint);
// - bkToolAuto: the same, sized by its picture (24 wide) and kept 25 high;
// - bkCheck: a 25 by 25 toolbar button of check style, staying down while
//   its mode is on.
enum TButtonKind : Byte { bkLarge, bkTool, bkToolAuto, bkCheck };

struct ButtonSpec {
  const char16_t* name;
  const char16_t* caption;
  Integer image;
  TButtonKind kind;
  std::function<void()> click;
  // The check-style buttons' own groups, each allowed to stand with none down.
  Integer group = 0;
  // Where the button stands in a group that does not place its controls
  // itself.
  Integer x = 0, y = 0;
  // A large glow button's fixed width; 0: sized by its caption.
  Integer width = 0;
};

// The side of the ribbon's toolbar buttons; the buttons a group sizes by
// their picture keep this height.
constexpr Integer kToolButtonSize = 25;
// The two rows of toolbar buttons in the groups that keep their controls
// where the window puts them.
constexpr Integer kRow1 = 2, kRow2 = kRow1 + kToolButtonSize;
constexpr Integer Column(Integer i) { return 2 + i * kToolButtonSize; }
// The width of the large glow buttons on the drawing page: two toolbar
// buttons side by side.
constexpr Integer kLargeWidth = 2 * kToolButtonSize;

// The menu items' pictures.
const std::pair<const char16_t*, Integer> kMenuImages[] = {
    {u"New1", icNew},
    {u"Open1", icOpen},
    {u"Import1", icImport},
    {u"Export1", icExport},
    {u"Save1", icSave},
    {u"Saveas1", icSaveAs},
    {u"Close1", icClose},
    {u"Print1", icPrint},
    {u"Exit1", icExit},
    {u"Undo1", icUndo},
    {u"Redo1", icRedo},
    {u"Savecheckpoint1", icSaveCheckPoint},
    {u"Returntocheckpoint1", icLoadCheckPoint},
    {u"Copy1", icCopy},
    {u"Paste1", icPaste},
    {u"Zoom1", icZoomIn},
    {u"Zoom2", icZoomOut},
    {u"Zoomto1001", icZoom100},
    {u"Mirror1", icMirror},
    {u"Horizontalflip1", icFlip},
    {u"Changedrawingproperties1", icDrawingProps},
    {u"Spinningpreview1", icSpinPreview},
    {u"CAMcenter1", icCAMCentre},
    {u"Tile1", icTile},
    {u"Cascade1", icCascade},
    {u"Arrangeall1", icArrangeIcons},
    {u"Closeall1", icCloseAll},
    {u"Minimizeall1", icMinimizeAll}};

// An image list of Size-pixel pictures from the embedded command strip, or
// from its greyed twin.
TImageList* CommandImages(TComponent* Owner, const String& Name, Integer Size, bool Greyed) {
  auto* images = CreateObject<TImageList>(Owner);
  images->SetName(Name);
  images->SetWidth(Size);
  images->SetHeight(Size);
  TBitmap strip;
  strip.LoadFromResourceName(HInstance, u"CMDICONS" + IntToStr(Size) + (Greyed ? u"D" : u""));
  images->AddMasked(&strip, clFuchsia);
  return images;
}

}  // namespace

TAdvGlowButton* TFMain::Glow(const String& Name) const {
  return dynamic_cast<TAdvGlowButton*>(FindComponent(Name));
}

TAdvToolBarButton* TFMain::ToolBarButton(const String& Name) const {
  return dynamic_cast<TAdvToolBarButton*>(FindComponent(Name));
}

TControl* TFMain::RibbonButton(const String& Name) const {
  TComponent* c = FindComponent(Name);
  if (dynamic_cast<TAdvGlowButton*>(c) || dynamic_cast<TAdvToolBarButton*>(c)) return static_cast<TControl*>(c);
  return nullptr;
}

void TFMain::CreateImageLists() {
  IL1 = CommandImages(this, u"IL1", 16, false);
  IL1Disabled = CommandImages(this, u"IL1Disabled", 16, true);
  RibbonImages = CommandImages(this, u"RibbonImages", 32, false);
  RibbonDisabledImages = CommandImages(this, u"RibbonDisabledImages", 32, true);
}

void TFMain::CreateRibbon() {
  CreateImageLists();
  AdvToolBarPager1 = CreateObject<TAdvToolBarPager>(this);
  AdvToolBarPager1->SetName(u"AdvToolBarPager1");
  AdvToolBarPager1->SetParent(this);
  AdvToolBarPager1->Caption()->SetCaption(ProgramName());
  AdvToolBarPager1->Persistence()->SetEnabled(false);
  // A maximised drawing window's minimise, restore and close buttons sit at
  // the end of the tab row.
  AdvToolBarPager1->Hints()->SetMDICloseBtnHint(u"Close");
  AdvToolBarPager1->Hints()->SetMDIMinimizeBtnHint(u"Minimize");
  // Shown only while a drawing is maximised, the middle button restores it.
  AdvToolBarPager1->Hints()->SetMDIMaximizeBtnHint(u"Restore");
  AdvToolBarPager1->Hints()->SetHelpBtnHint(u"Help");
  AdvToolBarPager1->SetAutoMDIButtons(true);
  AdvToolBarPager1->TabSettings()->SetLeftMargin(8);
  AdvToolBarPager1->TabSettings()->SetRightMargin(8);
  AdvToolBarPager1->TabSettings()->SetStartMargin(45);
  AdvToolBarPager1->TabSettings()->SetEndMargin(0);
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
  // A group of buttons. A group that places its controls itself lines them
  // up in one row; one that does not keeps them where the window puts them.
  auto group = [this](TAdvPage* p, const String& name, const String& caption, Integer compactImage,
                      bool autoPosition, std::initializer_list<ButtonSpec> buttons) {
    auto* tb = CreateObject<TAdvToolBar>(this);
    tb->SetName(name);
    tb->SetCaption(caption);
    // Too narrow a window collapses the group into one button with its
    // caption and a picture of its own, which drops the group down.
    tb->SetCompactCaption(caption);
    tb->SetCompactImageIndex(compactImage);
    // The toolbar buttons take their pictures from their group.
    tb->SetImages(IL1);
    tb->SetDisabledImages(IL1Disabled);
    p->AddAdvToolBar(tb);
    // Only a group standing on its page may keep its controls where they are.
    tb->SetAutoPositionControls(autoPosition);
    Integer right = 0;
    for (const ButtonSpec& b : buttons) {
      auto click = b.click;
      TControl* control = nullptr;
      if (b.kind == bkLarge) {
        auto* glow = CreateObject<TAdvGlowButton>(this);
        glow->SetName(b.name);
        glow->SetCaption(b.caption);
        glow->SetImageIndex(b.image);
        glow->SetImages(RibbonImages);
        glow->SetDisabledImages(RibbonDisabledImages);
        glow->SetLayout(advglowbutton::blGlyphTop);
        glow->SetMinButtonSizeState(bsLarge);
        glow->SetAutoSize(true);
        SizeGlowButtonNow(glow);
        if (b.width > 0) {
          // As wide as the window makes it, whatever its caption.
          glow->SetAutoSize(false);
          glow->SetBounds(glow->Left(), glow->Top(), b.width, glow->Height());
        }
        // A large button's key tip stands below it.
        glow->SetShortCutHintPos(shpBottom);
        glow->OnClick = [click](TObject*) { click(); };
        tb->AddToolBarControl(glow);
        control = glow;
      } else {
        auto* button = CreateObject<TAdvToolBarButton>(this);
        button->SetName(b.name);
        button->SetCaption(b.caption);
        button->SetImageIndex(b.image);
        // A face of their own, small and plain, whatever the window's font.
        button->SetParentFont(false);
        button->Font()->SetName(u"Tahoma");
        button->Font()->SetHeight(-11);
        button->SetAutoSize(false);
        if (b.kind == bkCheck) {
          button->SetStyle(tasCheck);
          button->SetGroupIndex(b.group);
          button->SetAllowAllUp(true);
        }
        button->OnClick = [click](TObject*) { click(); };
        tb->AddToolBarControl(button);
        button->SetBounds(button->Left(), button->Top(), kToolButtonSize, kToolButtonSize);
        // Sized by its picture, keeping its height.
        if (b.kind == bkToolAuto) button->SetAutoSize(true);
        control = button;
      }
      if (!autoPosition) {
        control->SetBounds(b.x, b.y, control->Width(), control->Height());
        right = std::max(right, control->Left() + control->Width());
      }
    }
    if (!autoPosition) tb->SetWidth(right + 2);
    return tb;
  };

  TAdvPage* home = page(u"AdvPage1", u" Home ");
  group(home, u"AdvToolBar5", u"File Operations", icNew, true,
        {{u"ToolButton2", u"New", icNew, bkLarge, [this] { ToolButton2Click(); }},
         {u"ToolButton1", u"Open", icOpen, bkLarge, [this] { Open1Click(); }},
         {u"ToolButton3", u"Save", icSave, bkLarge, [this] { ToolButton3Click(); }},
         {u"btnClose", u"Close", icClose, bkLarge, [this] { Close1Click(); }}});
  group(home, u"AdvToolBar6", u"Export / Import", icImport, true,
        {{u"btnImport", u"Import", icImport, bkLarge, [this] { Import1Click(); }},
         {u"btnExport", u"Export", icExport, bkLarge, [this] { Export1Click(); }}});
  group(home, u"AdvToolBar7", u"Printing", icPrint, true,
        {{u"btnPrint", u"Print", icPrint, bkLarge, [this] { Print1Click(); }},
         {u"AdvGlowButton4", u"Setup", icPrinterSetup, bkLarge, [this] { AdvGlowButton4Click(); }}});
  if (TAdvGlowButton* open = Glow(u"ToolButton1")) {
    // A large button: the arrow of the recent files under its caption.
    open->SetDropDownPosition(dpBottom);
    open->SetDropDownButton(true);
    open->SetDropDownSplit(true);
    open->SetDropDownMenu(Reopen);
  }

  // The drawing page: small toolbar buttons, in two rows beside large glow
  // buttons in the drawing tools and the clipboard, in one row elsewhere.
  TAdvPage* drawing = page(u"AdvPage2", u" Drawing ");
  const Integer confirmX = Column(5) + 2;
  group(drawing, u"AdvToolBar1", u"Tools", icLine, false,
        {{u"Tool_Line", u"Line", icLine, bkTool, [this] { Tool_LineClick(); }, 0, Column(0), kRow1},
         {u"Tool_Arc", u"Arc", icArc, bkTool, [this] { Tool_ArcClick(); }, 0, Column(1), kRow1},
         {u"Tool_line_arc_line", u"Line-arc-line", icLineArcLine, bkTool, [this] { Tool_line_arc_lineClick(); }, 0,
          Column(2), kRow1},
         {u"Tool_move", u"Move", icMove, bkTool, [this] { Tool_moveClick(); }, 0, Column(3), kRow1},
         {u"Tool_arc_arc", u"Arc-arc", icArcArc, bkTool, [this] { Tool_arc_arcClick(); }, 0, Column(4), kRow1},
         {u"Tool_arc_arc_arc", u"Arc-arc-arc", icArcArcArc, bkTool, [this] { Tool_arc_arc_arcClick(); }, 0,
          Column(0), kRow2},
         {u"Tool_arc_line_arc", u"Arc-line-arc", icArcLineArc, bkTool, [this] { Tool_arc_line_arcClick(); }, 0,
          Column(1), kRow2},
         {u"Tool_MoveCanvas", u"Pan", icPan, bkCheck,
          [this] { Tool_MoveCanvasClick(ToolBarButton(u"Tool_MoveCanvas")->Down()); }, 199, Column(2), kRow2},
         {u"Tool_Mirror", u"Mirror", icMirror, bkTool, [this] { Tool_MirrorClick(); }, 0, Column(3), kRow2},
         {u"Tool_Flip", u"Flip", icFlip, bkTool, [this] { Tool_FlipClick(); }, 0, Column(4), kRow2},
         {u"ConfirmDrawingBtn", u"Confirm", icConfirm, bkLarge, [this] { ConfirmDrawingBtnClick(); }, 0, confirmX,
          kRow1, kLargeWidth},
         {u"BackDrawingBtn", u"Back", icBack, bkLarge, [this] { BackDrawingBtnClick(); }, 0, confirmX + kLargeWidth,
          kRow1, kLargeWidth}});
  group(drawing, u"AdvToolBar2", u"Zoom", icZoomIn, true,
        {{u"Tool_zoom", u"Zoom +", icZoomIn, bkLarge, [this] { Tool_zoomClick(); }, 0, 0, 0, kLargeWidth},
         {u"Tool_Zoom_out", u"Zoom -", icZoomOut, bkTool, [this] { Tool_Zoom_outClick(); }},
         {u"Tool_Fit", u"100%", icZoom100, bkTool, [this] { Tool_FitClick(); }}});
  group(drawing, u"AdvToolBar3", u"View", icProperties, true,
        {{u"PropertiesBtn", u"Properties", icProperties, bkCheck, [this] { PropertiesBtnClick(); }, 203},
         {u"LayersBtn", u"Layers", icLayers, bkCheck, [this] { LayersBtnClick(); }, 201},
         {u"Tool_ShowRefPoint", u"Ref. point", icRefPoint, bkCheck,
          [this] { Tool_ShowRefPointClick(ToolBarButton(u"Tool_ShowRefPoint")->Down()); }, 200},
         {u"PointsBtn", u"Points", icPoints, bkCheck, [this] { PointsBtnClick(); }, 204},
         {u"ProportionsBtn", u"Proportions", icCoordinates, bkCheck, [this] { ProportionsBtnClick(); }, 202},
         {u"chngDrawingProps", u"Drawing", icDrawingProps, bkTool,
          [this] { Changedrawingproperties1Click(); }}});
  const Integer pasteX = Column(1) + 24 + 2;
  group(drawing, u"AdvToolBar4", u"Clipboard", icPaste, false,
        {{u"btnSaveCheckPoint", u"Save checkpoint", icSaveCheckPoint, bkTool, [this] { SaveCheckPointBtnClick(); }, 0,
          Column(0), kRow1},
         {u"btnLoadCheckPoint", u"Return to checkpoint", icLoadCheckPoint, bkTool,
          [this] { LoadCheckPointBtnClick(); }, 0, Column(0), kRow2},
         {u"btnUndo", u"Undo", icUndo, bkToolAuto, [this] { UndoBtnClick(); }, 0, Column(1), kRow1},
         {u"btnRedo", u"Redo", icRedo, bkToolAuto, [this] { RedoBtnClick(); }, 0, Column(1), kRow2},
         {u"ToolButton4", u"&Paste", icPaste, bkLarge, [this] { Paste1Click(); }, 0, pasteX, kRow1, kLargeWidth},
         {u"ToolButton6", u"&Copy", icCopy, bkLarge, [this] { Copy1Click(); }, 0, pasteX + kLargeWidth, kRow1,
          kLargeWidth}});
  group(drawing, u"AdvToolBar8", u"Tools", icCAMCentre, true,
        {{u"btnSpinPreview", u"Spinning preview", icSpinPreview, bkTool, [this] { Spinningpreview1Click(); }},
         {u"btnCAMC", u"CAM center", icCAMCentre, bkTool, [this] { ShowCamCentre(this); }}});
  for (const char16_t* n : {u"ToolButton4", u"ToolButton6", u"btnSpinPreview", u"btnCAMC"}) RibbonButton(n)->SetEnabled(false);
  // Key tips the window always has; the language file gives the others.
  ToolBarButton(u"btnSpinPreview")->SetShortCutHint(u"P");
  ToolBarButton(u"btnCAMC")->SetShortCutHint(u"CC");
  AdvToolBarPager1->SetActivePageIndex(0);

  // The application menu behind the orb button.
  AdvPreviewMenu1 = CreateObject<TAdvPreviewMenu>(this);
  AdvPreviewMenu1->SetName(u"AdvPreviewMenu1");
  AdvPreviewMenu1->SetMenuImages(RibbonImages);
  AdvPreviewMenu1->SetMenuDisabledImages(RibbonDisabledImages);
  // Its look: Office 2003 blue, whose disabled rows have no face of their own
  // (only their text is greyed).
  auto* menuStyler = CreateObject<TAdvPreviewMenuOfficeStyler>(this);
  menuStyler->SetName(u"AdvPreviewMenuOfficeStyler1");
  menuStyler->SetStyle(psOffice2003Blue);
  AdvPreviewMenu1->SetStyler(menuStyler);
  auto item = [this](const String& caption, Integer image, std::function<void()> click) {
    TAdvPreviewMenuItem* i = AdvPreviewMenu1->MenuItems()->Add();
    i->SetCaption(caption);
    i->SetImageIndex(image);
    i->OnClick = [click](TObject*) { click(); };
    return i;
  };
  item(u"&New", icNew, [this] { ToolButton2Click(); });
  item(u"&Open...", icOpen, [this] { Open1Click(); });
  // The right-hand column: the menu's own caption and its one sub-item,
  // which opens a drawing too.
  AdvPreviewMenu1->SetSubMenuCaption(u"Open a drawing");
  TAdvPreviewSubMenuItem* kind = AdvPreviewMenu1->SubMenuItems()->Add();
  kind->SetTitle(u"Kestrane Drawing");
  kind->OnClick = [this](TObject*) { Open1Click(); };
  AdvPreviewMenu1->SetMenuSpacing(8);
  AdvPreviewMenu1->SetSubMenuItemSpacing(4);
  AdvPreviewMenu1->SetButtonHeight(25);
  AdvPreviewMenu1->SetButtonSpacing(4);
  item(u"&Save", icSave, [this] { ToolButton3Click(); });
  item(u"Save &As...", icSaveAs, [this] { Saveas1Click(); })->SetSeparator(true);
  item(u"&Print", icPrint, [this] { Print1Click(); });
  item(u"&Close", icClose, [this] { Close1Click(); })->SetCanSelect(false);
  TButtonCollectionItem* exitButton = AdvPreviewMenu1->Buttons()->Add();
  exitButton->SetCaption(u"Exit");
  exitButton->SetWidth(75);
  TButtonCollectionItem* prefsButton = AdvPreviewMenu1->Buttons()->Add();
  prefsButton->SetCaption(u"Preferences");
  prefsButton->SetWidth(100);
  AdvPreviewMenu1->OnButtonClick = [this](TObject*, Integer index) {
    if (index == 0)
      AdvPreviewMenu1Buttons0Click();
    else if (index == 1)
      AdvPreviewMenu1Buttons1Click();
  };

  AdvShapeButton2 = CreateObject<TAdvShapeButton>(this);
  AdvShapeButton2->SetName(u"AdvShapeButton2");
  AdvShapeButton2->SetBounds(7, 7, 32, 32);
  // Round: without a picture of its own the button draws the orb.
  AdvShapeButton2->Appearance()->SetShape(shapebutton::bsOrb);
  AdvShapeButton2->SetParent(AdvToolBarPager1);
  AdvShapeButton2->SetAdvPreviewMenu(AdvPreviewMenu1);
  AdvShapeButton2->SetShortCutHint(u"L");

  // The quick access toolbar: Save, and Undo and Redo kept hidden.
  AdvQuickAccessToolBar1 = CreateObject<TAdvQuickAccessToolBar>(this);
  AdvQuickAccessToolBar1->SetName(u"AdvQuickAccessToolBar1");
  AdvQuickAccessToolBar1->SetParent(AdvToolBarPager1);
  auto quick = [this](const String& name, const String& hint, Integer image, std::function<void()> click, bool visible) {
    auto* b = CreateObject<TAdvToolBarButton>(this);
    b->SetName(name);
    b->SetHint(hint);
    b->SetShowHint(true);
    b->SetImageIndex(image);
    b->OnClick = [click](TObject*) { click(); };
    b->SetVisible(visible);
    AdvQuickAccessToolBar1->AddToolBarControl(b);
    // A small square for the 16-pixel picture.
    b->SetBounds(b->Left(), b->Top(), 20, 20);
    return b;
  };
  AdvQuickAccessToolBar1->SetImages(IL1);
  AdvQuickAccessToolBar1->SetDisabledImages(IL1Disabled);
  quick(u"AdvToolBarButton2", u"Save", icSave, [this] { ToolButton3Click(); }, true);
  quick(u"upperBtnBack", u"Undo", icUndo, [this] { UndoBtnClick(); }, false);
  quick(u"upperBtnRedo", u"Redo", icRedo, [this] { RedoBtnClick(); }, false);

  // The classic menu shows the same pictures.
  if (MM) {
    MM->SetImages(IL1);
    for (const auto& [name, image] : kMenuImages)
      if (TMenuItem* i = Item(name)) i->SetImageIndex(image);
  }
}

void TFMain::AdvPreviewMenu1Buttons0Click() {
  if (TMenuItem* exit = Item(u"Exit1")) exit->Click();
}

void TFMain::AdvGlowButton4Click() {
  auto* dlg = CreateObject<TPrinterSetupDialog>(this);
  dlg->Execute();
  FreeObject(dlg);
}

void TFMain::LoadKeyTips(const String& Path) {
  // Section [KeyTips] of the window's language file: component name = the
  // letters typed after Alt. Pages, glow buttons, toolbar buttons and the
  // application button take them as their key tip, a ribbon group as the
  // key tip of the button it collapses into.
  TLanguageFile ini(Path);
  TStringList names;
  ini.ReadSection(u"KeyTips", &names);
  for (Integer i = 0; i < names.Count(); ++i) {
    const String name = names.Strings(i);
    const String tip = Trim(ini.ReadString(u"KeyTips", name, String()));
    TComponent* c = FindComponent(name);
    if (auto* page = dynamic_cast<TAdvPage*>(c))
      page->SetShortCutHint(tip);
    else if (auto* glow = dynamic_cast<TAdvGlowButton*>(c))
      glow->SetShortCutHint(tip);
    else if (auto* button = dynamic_cast<TAdvToolBarButton*>(c))
      button->SetShortCutHint(tip);
    else if (auto* orb = dynamic_cast<TAdvShapeButton*>(c))
      orb->SetShortCutHint(tip);
    else if (auto* group = dynamic_cast<TAdvToolBar*>(c))
      group->SetCompactShortCutHint(tip);
  }
}

void TFMain::LoadOfficeHints() {
  // The ribbon's buttons show Office hints: their caption as the title and
  // their hint text below it.
  auto fill = [](TAdvHintInfo* info, const String& caption, const String& hint) {
    String title = caption;
    if (Integer amp = Pos(u"&", title); amp > 0) Delete(title, amp, 1);
    info->SetTitle(Trim(title));
    info->Notes()->SetText(Trim(hint));
  };
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (auto* glow = dynamic_cast<TAdvGlowButton*>(c); glow && !glow->Hint().empty())
      fill(glow->OfficeHint(), glow->Caption(), glow->Hint());
    else if (auto* button = dynamic_cast<TAdvToolBarButton*>(c); button && !button->Hint().empty())
      fill(button->OfficeHint(), button->Caption(), button->Hint());
  }
}

void TFMain::FitRibbon() {
  // The pages fit their groups when the window changes size; texts read
  // from the language file change the buttons' widths without a resize, so
  // the pages are fitted again after them.
  if (!AdvToolBarPager1) return;
  for (Integer i = 0; i < AdvToolBarPager1->AdvPageCount(); ++i) {
    TAdvPage* page = AdvToolBarPager1->AdvPages(i);
    // A collapsed group shows the group's caption as read from the language file.
    for (Integer j = 0; j < page->ControlCount(); ++j)
      if (auto* group = dynamic_cast<TAdvToolBar*>(page->Controls(j))) group->SetCompactCaption(group->Caption());
    page->PositionToolBars();
    page->UpdateAllToolBars();
    // The key tips of small buttons stand by the rows the buttons now form.
    for (Integer j = 0; j < page->AdvToolBarCount(); ++j) page->AdvToolBars(j)->CollectButtonRows();
  }
}
