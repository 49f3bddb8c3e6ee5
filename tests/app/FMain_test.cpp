// The main window: command enabling, opening files, Save as, autosave and a
// change of unit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "platform/Version.h"
#include "app/FPrintForm.h"
#include "app/FProportions.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/Menus.h"
#include "classlib/TextFiles.h"
#include "core/FileCheck.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/AdvOfficeHint.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct MainTest : ::testing::Test {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane-main");
  std::vector<std::u16string> messages;
  void SetUp() override {
    platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
      messages.push_back(text);
      return IDNO;
    });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    platform::SetMessageBoxScript(nullptr);
    platform::SetDialogScript(nullptr);
    fs::remove_all(dir);
  }
  String Path(const char* name) { return FromUtf8(dir + "/" + name); }
  String SampleDrawing(const char* name) {
    TDrawCurve dc(main->SS.get(), nullptr, 90, 30, 600, 400, false, 0);
    dc.SaveToFile(Path(name));
    return Path(name);
  }
  bool On(const char16_t* item) { return main->Item(item)->Enabled(); }
  bool ButtonOn(const char16_t* name) {
    TControl* b = main->RibbonButton(name);
    EXPECT_NE(b, nullptr) << ToUtf8(name);
    return b && b->Enabled();
  }
  bool AppItemOn(Integer index) { return main->AdvPreviewMenu1->MenuItems()->GetItem(index)->Enabled(); }
  // Answers the next file dialog with a path, or cancels it.
  void AnswerDialog(const String& path) {
    platform::SetDialogScript([path](const platform::DialogRequest&, platform::DialogReply& r) {
      if (path.empty()) return false;
      r.files = {path};
      return true;
    });
  }
};

}  // namespace

TEST_F(MainTest, DrawingCommandsAreEnabledOnlyWithADrawing) {
  const char16_t* drawingCommands[] = {u"Save1", u"Saveas1", u"Close1", u"Copy1", u"Zoom1", u"Zoom2",
                                       u"Zoomto1001", u"Mirror1", u"Horizontalflip1", u"Closeall1",
                                       u"Export1", u"Print1", u"CAMcenter1"};
  // The ribbon's side of the same rule.
  const char16_t* drawingButtons[] = {
      u"Tool_Line",   u"Tool_Arc",      u"Tool_line_arc_line", u"Tool_move",  u"Tool_arc_arc",
      u"Tool_arc_arc_arc", u"Tool_arc_line_arc", u"Tool_zoom", u"Tool_Zoom_out", u"Tool_Fit",
      u"Tool_MoveCanvas", u"Tool_ShowRefPoint", u"chngDrawingProps", u"Tool_Mirror", u"Tool_Flip",
      u"ToolButton6", u"ToolButton3",   u"btnExport",          u"btnSpinPreview", u"btnCAMC",
      u"btnClose",    u"btnPrint",      u"btnSaveCheckPoint"};
  const char16_t* always[] = {u"New1", u"Open1", u"Import1", u"Exit1"};
  const char16_t* alwaysButtons[] = {u"ToolButton2", u"ToolButton1", u"btnImport", u"AdvGlowButton4"};
  // Paste belongs to the program's clipboard, not to a drawing: only Copy
  // enables it, and neither opening nor closing drawings changes it (an
  // earlier test of this process may have copied already).
  const bool pasteBefore = On(u"Paste1");
  EXPECT_EQ(ButtonOn(u"ToolButton4"), pasteBefore) << "the Paste item and button agree";
  main->ZakazIkony();
  EXPECT_EQ(On(u"Paste1"), pasteBefore);
  EXPECT_EQ(ButtonOn(u"ToolButton4"), pasteBefore);
  for (auto n : drawingCommands) EXPECT_FALSE(On(n)) << ToUtf8(n);
  for (auto n : drawingButtons) EXPECT_FALSE(ButtonOn(n)) << ToUtf8(n);
  for (auto n : always) EXPECT_TRUE(On(n)) << ToUtf8(n);
  for (auto n : alwaysButtons) EXPECT_TRUE(ButtonOn(n)) << ToUtf8(n);
  for (auto n : {u"btnUndo", u"btnRedo", u"btnLoadCheckPoint", u"ConfirmDrawingBtn", u"BackDrawingBtn"})
    EXPECT_FALSE(ButtonOn(n)) << ToUtf8(n);
  EXPECT_FALSE(main->ToolBarButton(u"AdvToolBarButton2")->Enabled()) << "the quick Save";
  EXPECT_TRUE(AppItemOn(0) && AppItemOn(1)) << "New and Open of the application menu";
  for (Integer i : {2, 3, 4, 5}) EXPECT_FALSE(AppItemOn(i)) << i;
  EXPECT_FALSE(On(u"Undo1"));
  EXPECT_FALSE(On(u"Savecheckpoint1"));

  ASSERT_NE(main->OpenPath(SampleDrawing("a.dw1"), true), nullptr);
  for (auto n : drawingCommands) EXPECT_TRUE(On(n)) << ToUtf8(n);
  for (auto n : drawingButtons) EXPECT_TRUE(ButtonOn(n)) << ToUtf8(n);
  EXPECT_TRUE(main->ToolBarButton(u"AdvToolBarButton2")->Enabled());
  for (Integer i : {2, 3, 4, 5}) EXPECT_TRUE(AppItemOn(i)) << i;
  EXPECT_EQ(On(u"Paste1"), pasteBefore) << "only Copy enables Paste";
  EXPECT_EQ(ButtonOn(u"ToolButton4"), pasteBefore);
  EXPECT_FALSE(On(u"Undo1"));
  EXPECT_FALSE(ButtonOn(u"btnUndo"));
  EXPECT_TRUE(On(u"Savecheckpoint1"));
  EXPECT_FALSE(ButtonOn(u"ConfirmDrawingBtn"));
  main->Tool_LineClick();
  EXPECT_TRUE(ButtonOn(u"ConfirmDrawingBtn") && ButtonOn(u"BackDrawingBtn")) << "a construction is in progress";
  main->ConfirmDrawingBtnClick();
  EXPECT_FALSE(ButtonOn(u"ConfirmDrawingBtn"));
  EXPECT_TRUE(On(u"Undo1")) << "the confirmed line is a step";
  EXPECT_TRUE(ButtonOn(u"btnUndo"));
  EXPECT_TRUE(main->ActiveDrawing()->modified);
  main->Copy1Click();
  EXPECT_TRUE(On(u"Paste1"));
  EXPECT_TRUE(ButtonOn(u"ToolButton4")) << "Copy enables the Paste button too";
  // What was copied outlives the drawing it came from.
  FreeObject(main->MDIChildren(0));
  main->DrawingClosed(nullptr, 0);
  EXPECT_FALSE(On(u"Copy1"));
  EXPECT_TRUE(On(u"Paste1") && ButtonOn(u"ToolButton4"));
}

TEST_F(MainTest, TheRibbonIsBuiltAsTheMainWindowNeedsIt) {
  TAdvToolBarPager* pager = main->AdvToolBarPager1;
  ASSERT_NE(pager, nullptr);
  // The version spelled as the about box spells it, and as --version prints it.
  const platform::FileVersion v = platform::ProgramVersion();
  const String version = IntToStr(Integer(v.major)) + u"." + IntToStr(Integer(v.minor)) + u" R" +
                         IntToStr(Integer(v.release)) + u" build " + IntToStr(Integer(v.build));
  EXPECT_EQ(pager->Caption()->Caption(), u"Kestrane " + version);
  std::string printed;
  if (FILE* p = ::popen(KESTRANE_PROGRAM_DIR "/kestrane --version", "r")) {
    char line[200];
    while (std::fgets(line, sizeof line, p)) printed += line;
    ::pclose(p);
  }
  EXPECT_EQ(printed, "Kestrane " + ToUtf8(version) + "\n");
  EXPECT_FALSE(pager->Persistence()->Enabled());
  ASSERT_EQ(pager->AdvPageCount(), 2);
  // Groups per page, in order, as the language file names them.
  const std::vector<std::vector<const char16_t*>> groups = {
      {u"AdvToolBar5", u"AdvToolBar6", u"AdvToolBar7"},
      {u"AdvToolBar1", u"AdvToolBar2", u"AdvToolBar3", u"AdvToolBar4", u"AdvToolBar8"}};
  for (Integer p = 0; p < 2; ++p) {
    TAdvPage* page = pager->AdvPages(p);
    ASSERT_EQ(page->AdvToolBarCount(), Integer(groups[size_t(p)].size()));
    for (size_t g = 0; g < groups[size_t(p)].size(); ++g)
      EXPECT_EQ(page->AdvToolBars(Integer(g))->Name(), groups[size_t(p)][g]);
  }
  EXPECT_EQ(main->Glow(u"ToolButton1")->DropDownMenu(), main->Reopen) << "Open drops the recent files down";
  // The English texts of the language file reach the ribbon and the application menu.
  const String system = main->Enviroment.SystemFolder;
  main->Enviroment.SystemFolder = FromUtf8(KESTRANE_SOURCE_DIR "/program/System/");
  main->FormShow();
  main->Enviroment.SystemFolder = system;
  EXPECT_EQ(pager->AdvPages(1)->Caption(), u"Drawing") << "the reader trims the blanks around values";
  EXPECT_EQ(main->Glow(u"ConfirmDrawingBtn")->Caption(), u"Confirm");
  EXPECT_FALSE(main->Glow(u"ConfirmDrawingBtn")->Hint().empty());
  // The toolbar buttons take theirs from their own section.
  EXPECT_EQ(main->ToolBarButton(u"Tool_ShowRefPoint")->Caption(), u"Ref. point");
  EXPECT_FALSE(main->ToolBarButton(u"Tool_ShowRefPoint")->Hint().empty());
  EXPECT_TRUE(main->ToolBarButton(u"Tool_ShowRefPoint")->ShowHint());
  EXPECT_EQ(main->AdvPreviewMenu1->Buttons()->GetItem(0)->Caption(), u"Exit");
  EXPECT_EQ(main->AdvPreviewMenu1->Buttons()->GetItem(1)->Caption(), u"Preferences");
  EXPECT_EQ(main->AdvPreviewMenu1->MenuItems()->Count(), 6);
  EXPECT_FALSE(main->ToolBarButton(u"upperBtnBack")->Visible());
  EXPECT_FALSE(main->ToolBarButton(u"upperBtnRedo")->Visible());
  // The stand-in menu items went where the ribbon holds their commands.
  for (auto n : {u"Draw1", u"Line1", u"Confirm1", u"Preferences1", u"PropertiesBtn"})
    EXPECT_EQ(main->Item(n), nullptr) << ToUtf8(n);

  // A maximised drawing's buttons sit in the tab row; the tabs start right
  // of the application button.
  EXPECT_TRUE(pager->AutoMDIButtons());
  EXPECT_EQ(pager->Hints()->MDICloseBtnHint(), u"Close");
  EXPECT_EQ(pager->Hints()->MDIMaximizeBtnHint(), u"Restore") << "the button restores the maximised drawing";
  EXPECT_EQ(pager->TabSettings()->StartMargin(), 45);
  EXPECT_EQ(pager->TabSettings()->LeftMargin(), 8);
  EXPECT_EQ(pager->TabSettings()->RightMargin(), 8);
  // Every group collapses into a button with its caption and a picture; the
  // key tips the window always has.
  for (Integer p = 0; p < 2; ++p)
    for (Integer g = 0; g < pager->AdvPages(p)->AdvToolBarCount(); ++g) {
      TAdvCustomToolBar* group = pager->AdvPages(p)->AdvToolBars(g);
      EXPECT_EQ(group->CompactCaption(), group->Caption()) << ToUtf8(group->Name());
      EXPECT_GE(group->CompactImageIndex(), 0) << ToUtf8(group->Name());
    }
  EXPECT_EQ(main->ToolBarButton(u"btnCAMC")->ShortCutHint(), u"CC");
  EXPECT_EQ(main->ToolBarButton(u"btnSpinPreview")->ShortCutHint(), u"P");
  EXPECT_EQ(main->AdvShapeButton2->ShortCutHint(), u"L");
  EXPECT_EQ(pager->AdvPages(1)->ShortCutHint(), u"D") << "from the language file";
  EXPECT_NE(main->AdvPreviewMenu1->Styler(), nullptr);
  EXPECT_NE(main->AdvOfficeHint1, nullptr);
}

// With a drawing window maximised its caption joins the ribbon's; restored,
// the ribbon shows the program's own again. The window's title follows.
TEST_F(MainTest, AMaximisedDrawingsCaptionJoinsTheRibbonsCaption) {
  TFCADMain* w = main->OpenPath(SampleDrawing("a.dw1"), false);
  ASSERT_NE(w, nullptr);
  w->SetWindowState(wsMaximized);
  main->AEIdle();
  EXPECT_EQ(main->AdvToolBarPager1->Caption()->Caption(), ProgramName() + u" - [" + w->Caption() + u"]");
  // The title the window manager shows is the caption drawn.
  EXPECT_EQ(main->Caption(), main->AdvToolBarPager1->Caption()->Caption());
  const Integer width = w->Width();
  w->SetWindowState(wsNormal);
  main->AEIdle();
  EXPECT_EQ(main->AdvToolBarPager1->Caption()->Caption(), ProgramName());
  EXPECT_EQ(main->Caption(), ProgramName());
  EXPECT_LT(w->Width(), width);
  EXPECT_GT(w->Width(), 200) << "restored to its place, not shrunk";
  main->Closeall1Click();
}

namespace {
// Pixels clearly coloured (not white, grey or black) in a square of a canvas.
int Coloured(TCanvas* c, const TRect& r) {
  int n = 0;
  for (Integer y = r.Top; y < r.Bottom; ++y)
    for (Integer x = r.Left; x < r.Right; ++x) {
      const TColor p = c->Pixels(x, y);
      const int R = p & 0xFF, G = (p >> 8) & 0xFF, B = (p >> 16) & 0xFF;
      if (std::max({R, G, B}) - std::min({R, G, B}) > 60) ++n;
    }
  return n;
}
}  // namespace

TEST_F(MainTest, TheRibbonsButtonsArePictureButtonsAndTheViewButtonsStayDown) {
  // The view and mode buttons: check style, each in a group of its own
  // that may stand with none down, so that a press flips them.
  const struct {
    const char16_t* name;
    Integer group;
  } views[] = {{u"Tool_MoveCanvas", 199}, {u"Tool_ShowRefPoint", 200}, {u"LayersBtn", 201},
               {u"ProportionsBtn", 202},  {u"PropertiesBtn", 203},     {u"PointsBtn", 204}};
  for (const auto& v : views) {
    SCOPED_TRACE(ToUtf8(v.name));
    TAdvToolBarButton* b = main->ToolBarButton(v.name);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Style(), tasCheck);
    EXPECT_EQ(b->GroupIndex(), v.group);
    EXPECT_TRUE(b->AllowAllUp());
    b->SetDown(true);
    EXPECT_TRUE(b->Down());
    b->SetDown(false);
    EXPECT_FALSE(b->Down());
  }

  // Every button of the ribbon shows a picture of its list.
  Integer buttons = 0;
  for (Integer i = 0; i < main->ComponentCount(); ++i) {
    TComponent* c = main->Components(i);
    TCustomImageList* list = nullptr;
    Integer index = -1;
    if (auto* g = dynamic_cast<TAdvGlowButton*>(c)) {
      list = g->Images();
      index = g->ImageIndex();
    } else if (auto* b = dynamic_cast<TAdvToolBarButton*>(c)) {
      if (b->AdvQuickAccessToolBar()) continue;
      ASSERT_NE(b->AdvToolBar(), nullptr) << ToUtf8(c->Name());
      list = b->AdvToolBar()->Images();
      index = b->ImageIndex();
    } else {
      continue;
    }
    ++buttons;
    ASSERT_NE(list, nullptr) << ToUtf8(c->Name());
    EXPECT_TRUE(index >= 0 && index < list->Count()) << ToUtf8(c->Name()) << " " << index;
  }
  EXPECT_EQ(buttons, 37);

  // A disabled button greys its picture; enabled it is coloured again (the
  // quick access toolbar's Save).
  TAdvToolBarButton* save = main->ToolBarButton(u"AdvToolBarButton2");
  const Integer side = main->IL1->Width();
  TBitmap face;
  face.SetSize(save->Width(), save->Height());
  for (bool enabled : {false, true}) {
    save->SetEnabled(enabled);
    face.Canvas()->Brush()->SetColor(clWhite);
    face.Canvas()->FillRect(Rect(0, 0, face.Width(), face.Height()));
    save->DrawGlyphAndCaption(face.Canvas(), Rect(0, 0, face.Width(), face.Height()), nullptr, clBlack);
    const int coloured = Coloured(face.Canvas(), Rect(0, 0, face.Width(), face.Height()));
    if (enabled) {
      EXPECT_GT(coloured, 40) << "the blue disk";
    } else {
      EXPECT_EQ(coloured, 0) << "greyed";
      // The picture in greys, not a flat shadow of its outline.
      std::set<TColor> greys;
      const TPoint at = save->LastImagePos;
      for (Integer y = at.Y; y < at.Y + side; ++y)
        for (Integer x = at.X; x < at.X + side; ++x) greys.insert(face.Canvas()->Pixels(x, y));
      EXPECT_GE(greys.size(), 8u);
    }
  }
}

// The Home page is made of large glow buttons; the drawing page of 24
// toolbar buttons (25 by 25, the two sized by their picture 24 wide) beside
// large glow buttons: Zoom and View lined up by their groups, the drawing
// tools and the clipboard in two rows where the window puts them. The
// toolbar buttons show their group's small pictures, no caption, in a font
// of their own; the quick access toolbar's are 20 by 20.
TEST_F(MainTest, TheRibbonIsComposedOfGlowButtonsAndToolbarButtonsWhereTheWindowPutsThem) {
  TAdvToolBarPager* pager = main->AdvToolBarPager1;
  // Home: every control of its three groups is a large glow button.
  const char16_t* home[] = {u"ToolButton2", u"ToolButton1", u"ToolButton3", u"btnClose",
                            u"btnImport",   u"btnExport",   u"btnPrint",    u"AdvGlowButton4"};
  for (const char16_t* n : home) {
    TAdvGlowButton* g = main->Glow(n);
    ASSERT_NE(g, nullptr) << ToUtf8(n);
    EXPECT_EQ(g->ButtonSizeState(), bsLarge) << ToUtf8(n);
    EXPECT_EQ(g->Parent()->Parent(), pager->AdvPages(0)) << ToUtf8(n);
  }
  EXPECT_TRUE(main->Glow(u"ToolButton1")->DropDownButton()) << "Open drops the recent files down";

  // Drawing: where each control stands in its group (x, y), and its kind.
  enum Kind { Glow, Tool, ToolAuto };
  const struct {
    const char16_t* name;
    const char16_t* group;
    Kind kind;
    Integer x, y;
  } drawing[] = {
      {u"Tool_Line", u"AdvToolBar1", Tool, 2, 2},          {u"Tool_Arc", u"AdvToolBar1", Tool, 27, 2},
      {u"Tool_line_arc_line", u"AdvToolBar1", Tool, 52, 2}, {u"Tool_move", u"AdvToolBar1", Tool, 77, 2},
      {u"Tool_arc_arc", u"AdvToolBar1", Tool, 102, 2},      {u"Tool_arc_arc_arc", u"AdvToolBar1", Tool, 2, 27},
      {u"Tool_arc_line_arc", u"AdvToolBar1", Tool, 27, 27}, {u"Tool_MoveCanvas", u"AdvToolBar1", Tool, 52, 27},
      {u"Tool_Mirror", u"AdvToolBar1", Tool, 77, 27},       {u"Tool_Flip", u"AdvToolBar1", Tool, 102, 27},
      {u"ConfirmDrawingBtn", u"AdvToolBar1", Glow, 129, 2}, {u"BackDrawingBtn", u"AdvToolBar1", Glow, 179, 2},
      {u"Tool_zoom", u"AdvToolBar2", Glow, 2, 2},           {u"Tool_Zoom_out", u"AdvToolBar2", Tool, 52, 2},
      {u"Tool_Fit", u"AdvToolBar2", Tool, 77, 2},           {u"PropertiesBtn", u"AdvToolBar3", Tool, 2, 2},
      {u"LayersBtn", u"AdvToolBar3", Tool, 27, 2},          {u"Tool_ShowRefPoint", u"AdvToolBar3", Tool, 52, 2},
      {u"PointsBtn", u"AdvToolBar3", Tool, 77, 2},          {u"ProportionsBtn", u"AdvToolBar3", Tool, 102, 2},
      {u"chngDrawingProps", u"AdvToolBar3", Tool, 127, 2},  {u"btnSaveCheckPoint", u"AdvToolBar4", Tool, 2, 2},
      {u"btnLoadCheckPoint", u"AdvToolBar4", Tool, 2, 27},  {u"btnUndo", u"AdvToolBar4", ToolAuto, 27, 2},
      {u"btnRedo", u"AdvToolBar4", ToolAuto, 27, 27},       {u"ToolButton4", u"AdvToolBar4", Glow, 53, 2},
      {u"ToolButton6", u"AdvToolBar4", Glow, 103, 2},       {u"btnSpinPreview", u"AdvToolBar8", Tool, 2, 2},
      {u"btnCAMC", u"AdvToolBar8", Tool, 27, 2}};
  Integer toolButtons = 0;
  for (const auto& d : drawing) {
    SCOPED_TRACE(ToUtf8(d.name));
    TControl* c = main->RibbonButton(d.name);
    ASSERT_NE(c, nullptr);
    auto* group = dynamic_cast<TAdvToolBar*>(main->FindComponent(d.group));
    ASSERT_NE(group, nullptr);
    if (group->Compact()) continue;  // a narrow test window: the group stands in its popup
    EXPECT_EQ(c->Parent(), group);
    EXPECT_EQ(c->Left(), d.x);
    EXPECT_EQ(c->Top(), d.y);
    if (d.kind == Glow) {
      auto* g = dynamic_cast<TAdvGlowButton*>(c);
      ASSERT_NE(g, nullptr);
      EXPECT_EQ(g->ButtonSizeState(), bsLarge);
      EXPECT_EQ(g->Width(), 50);
      continue;
    }
    ++toolButtons;
    auto* b = dynamic_cast<TAdvToolBarButton*>(c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), d.kind == ToolAuto ? 24 : 25);
    EXPECT_EQ(b->Height(), 25);
    EXPECT_EQ(b->AutoSize(), d.kind == ToolAuto);
    EXPECT_EQ(group->Images(), main->IL1);
    EXPECT_FALSE(b->ShowCaption());
    EXPECT_FALSE(b->ParentFont());
    EXPECT_EQ(b->Font()->Name(), u"Tahoma");
    EXPECT_EQ(b->Font()->Height(), -11);
  }
  EXPECT_EQ(toolButtons, 24);
  for (const char16_t* n : {u"AdvToolBar1", u"AdvToolBar4"})
    EXPECT_FALSE(dynamic_cast<TAdvToolBar*>(main->FindComponent(n))->AutoPositionControls()) << ToUtf8(n);
  for (const char16_t* n : {u"AdvToolBar2", u"AdvToolBar3", u"AdvToolBar8"})
    EXPECT_TRUE(dynamic_cast<TAdvToolBar*>(main->FindComponent(n))->AutoPositionControls()) << ToUtf8(n);
  // After the language file's texts, the small buttons' key tips stand by
  // their rows: above the first, below the second; a large button's below it.
  const String system = main->Enviroment.SystemFolder;
  main->Enviroment.SystemFolder = FromUtf8(KESTRANE_SOURCE_DIR "/program/System/");
  main->FormShow();
  main->Enviroment.SystemFolder = system;
  auto* tools = dynamic_cast<TAdvToolBar*>(main->FindComponent(u"AdvToolBar1"));
  if (!tools->Compact()) {
    const struct {
      const char16_t* name;
      TShortCutHintPos pos;
    } tips[] = {{u"Tool_Line", shpAboveTopLeft}, {u"Tool_arc_arc_arc", shpBelowBottomLeft}};
    for (const auto& t : tips) {
      TShortCutHintPos p = shpAuto;
      tools->ShortCutHintPosition(main->RibbonButton(t.name), p);
      EXPECT_EQ(p, t.pos) << ToUtf8(t.name);
    }
  }
  EXPECT_EQ(main->Glow(u"ConfirmDrawingBtn")->ShortCutHintPos(), shpBottom);
  for (const char16_t* n : {u"AdvToolBarButton2", u"upperBtnBack", u"upperBtnRedo"}) {
    TAdvToolBarButton* b = main->ToolBarButton(n);
    EXPECT_EQ(b->Width(), 20) << ToUtf8(n);
    EXPECT_EQ(b->Height(), 20) << ToUtf8(n);
    EXPECT_TRUE(b->AutoSize()) << ToUtf8(n);
  }
}

TEST_F(MainTest, TheMenuShowsItsPicturesAndTheCheckMarkPicture) {
  ASSERT_NE(main->IL1, nullptr);
  EXPECT_EQ(main->MM->Images(), main->IL1);
  EXPECT_GE(main->IL1->Count(), 45);
  EXPECT_GE(main->Item(u"Save1")->ImageIndex(), 0);
  // A checked item without a picture of its own shows picture 44, greyed
  // while the item is disabled; the same item unchecked shows none.
  TMenuItem* item = main->Item(u"Folders1");
  ASSERT_EQ(item->ImageIndex(), -1);
  const TRect r = Rect(0, 0, 200, 20);
  auto drawn = [&](bool checked, bool enabled) {
    item->SetChecked(checked);
    item->SetEnabled(enabled);
    auto b = std::make_unique<TBitmap>();
    b->SetSize(200, 20);
    main->UniversalDrawItem(item, b->Canvas(), r, false);
    return b;
  };
  auto expected = [&](bool enabled) {
    auto b = drawn(false, enabled);
    main->IL1->Draw(b->Canvas(), 2, 4, 44, enabled);
    return b;
  };
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    auto got = drawn(true, enabled), want = expected(enabled), plain = drawn(false, enabled);
    int differs = 0, marked = 0;
    for (Integer y = 4; y < 20; ++y)
      for (Integer x = 2; x < 18; ++x) {
        if (got->Canvas()->Pixels(x, y) != want->Canvas()->Pixels(x, y)) ++differs;
        if (got->Canvas()->Pixels(x, y) != plain->Canvas()->Pixels(x, y)) ++marked;
      }
    EXPECT_EQ(differs, 0);
    EXPECT_GT(marked, 10) << "the check mark shows";
  }
  item->SetChecked(false);
  item->SetEnabled(true);
}

TEST_F(MainTest, RibbonButtonsAndTheApplicationMenuReachTheirCommands) {
  ASSERT_NE(main->OpenPath(SampleDrawing("b.dw1"), true), nullptr);
  TFCADMain* w = main->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  // Each tool button starts its construction.
  const struct {
    const char16_t* button;
    Integer which;
  } tools[] = {{u"Tool_Line", 1},    {u"Tool_Arc", 2},         {u"Tool_line_arc_line", 3}, {u"Tool_arc_arc", 4},
               {u"Tool_arc_arc_arc", 5}, {u"Tool_arc_line_arc", 6}};
  for (const auto& t : tools) {
    main->ToolBarButton(t.button)->Click();
    EXPECT_EQ(w->DC->DrawWhich, t.which) << ToUtf8(t.button);
    EXPECT_TRUE(main->Glow(u"BackDrawingBtn")->Enabled());
    main->Glow(u"BackDrawingBtn")->Click();
    EXPECT_FALSE(w->DC->drawtest) << "Back abandons " << ToUtf8(t.button);
  }
  main->ToolBarButton(u"Tool_Line")->Click();
  main->Glow(u"ConfirmDrawingBtn")->Click();
  EXPECT_TRUE(w->modified);
  EXPECT_TRUE(main->ToolBarButton(u"btnUndo")->Enabled());
  main->ToolBarButton(u"btnUndo")->Click();
  EXPECT_TRUE(main->ToolBarButton(u"btnRedo")->Enabled()) << "Undo reached the drawing";
  main->ToolBarButton(u"btnRedo")->Click();
  EXPECT_FALSE(main->ToolBarButton(u"btnRedo")->Enabled());

  // Pan and reference point follow their button's state.
  TAdvToolBarButton* pan = main->ToolBarButton(u"Tool_MoveCanvas");
  pan->SetDown(true);
  pan->Click();
  EXPECT_TRUE(w->ctrl);
  pan->SetDown(false);
  pan->Click();
  EXPECT_FALSE(w->ctrl);

  // The application menu's Save as and Close reach the drawing: a cancelled
  // Save as keeps the window, Close asks it to close.
  AnswerDialog(String());
  main->AdvPreviewMenu1->MenuItems()->GetItem(3)->OnClick(nullptr);
  EXPECT_EQ(main->DrawingCount(), 1);
  w->modified = false;
  main->AdvPreviewMenu1->MenuItems()->GetItem(5)->OnClick(nullptr);
  for (int i = 0; i < 50 && main->DrawingCount() > 0; ++i) Application->ProcessMessages();
  EXPECT_EQ(main->DrawingCount(), 0) << "Close of the application menu";
}

TEST_F(MainTest, AFileThatDoesNotLoadOpensNoWindowAndNoRecentEntry) {
  std::ofstream(dir + "/bad.dw1") << "garbage\r\n";
  auto recent = main->Recent.Files;
  EXPECT_EQ(main->OpenPath(Path("bad.dw1"), true), nullptr);
  EXPECT_EQ(main->MDIChildCount(), 0);
  EXPECT_EQ(main->Recent.Files, recent);
  ASSERT_EQ(messages.size(), 1u) << "a clear message";
  EXPECT_NE(messages[0].find(u"bad.dw1"), std::u16string::npos);
  EXPECT_EQ(Read(dir + "/bad.dw1"), "garbage\r\n");
}

// Open lists the file first and shows the coordinate window; Reopen moves
// the entry up and leaves the coordinate window as it was.
TEST_F(MainTest, OpenShowsTheCoordinateWindowAndReopenLeavesIt) {
  const String a = SampleDrawing("a.dw1"), b = SampleDrawing("b.dw1");
  FProportions->Hide();
  ASSERT_NE(main->OpenPath(a, true), nullptr);
  EXPECT_TRUE(FProportions->Visible());
  EXPECT_EQ(main->Recent.Files[0], a);
  main->Recent.AddNewHittedFile(b);
  FProportions->Hide();
  main->ReopenClick(b);
  EXPECT_EQ(main->DrawingCount(), 2);
  EXPECT_FALSE(FProportions->Visible());
  EXPECT_EQ(FProportions->PanelKind, 0);
  // A listed file that is gone moves up and opens nothing.
  const String gone = Path("gone.dw1");
  main->Recent.AddNewHittedFile(gone);
  main->Recent.AddNewHittedFile(a);
  main->ReopenClick(gone);
  EXPECT_EQ(main->Recent.Files[0], gone);
  EXPECT_EQ(main->Recent.Files[1], a);
  EXPECT_EQ(main->DrawingCount(), 2);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MainTest, AnOpenDrawingIsNotOpenedTwiceButPathsCompareExactly) {
  String a = SampleDrawing("a.dw1");
  ASSERT_NE(main->OpenPath(a, true), nullptr);
  EXPECT_EQ(main->OpenPath(a, true), nullptr);
  EXPECT_EQ(main->MDIChildCount(), 1);
  EXPECT_EQ(messages.size(), 1u);
  fs::copy_file(dir + "/a.dw1", dir + "/A.dw1");
  EXPECT_NE(main->OpenPath(Path("A.dw1"), true), nullptr) << "another file on this system";
}

// A window file's damaged value is told once the main window is first
// painted, naming the file and the section to mend, whichever window the
// file dresses; sound files say nothing.
TEST_F(MainTest, TheFirstPaintTellsTheDamagedValuesOfTheWindowFiles) {
  const String savedSystem = main->Enviroment.SystemFolder;
  const std::vector<String> savedArguments = TFMain::Arguments;
  TFMain::Arguments.clear();
  const std::string folder = dir + "/System/Localization/" + ToUtf8(main->Enviroment.Language);
  fs::create_directories(folder);
  main->Enviroment.SystemFolder = FromUtf8(dir + "/System/");
  for (const char* count : {"2", "3x"}) {
    SCOPED_TRACE(count);
    std::ofstream(folder + "/FPrefs.frm", std::ios::binary)
        << "[Form]\r\nVerStr=KS0.9.0.1\r\n[UnitsBox]\r\nLineCount=" << count << "\r\nLine0=mm\r\nLine1=in\r\n";
    messages.clear();
    main->FirstShow = true;
    main->FirstPaint();
    if (std::string(count) == "2") {
      EXPECT_TRUE(messages.empty()) << ToUtf8(messages.front());
      continue;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"FPrefs.frm, section [UnitsBox]: the line count \"3x\" is no whole number"),
              std::u16string::npos)
        << ToUtf8(messages[0]);
  }
  main->Enviroment.SystemFolder = savedSystem;
  TFMain::Arguments = savedArguments;
}

// The settings remember the chuck and the tailstock by their places in the
// outline files. One the file no longer holds is told at the first paint,
// naming the settings file and its key as written there, and the outline
// file; no other outline stands in for it; an outline file that holds no
// outline is told too, once. The cure is named with the way to it: the
// application button's Preferences (the Tools menu's items do nothing).
TEST_F(MainTest, TheFirstPaintTellsAChosenOutlineTheFileNoLongerHolds) {
  const oEnviroment savedEnv = main->Enviroment;
  const std::vector<String> savedArguments = TFMain::Arguments;
  TFMain::Arguments.clear();
  fs::create_directories(dir + "/System/data");
  std::ofstream(dir + "/System/data/spindle.dat", std::ios::binary)
      << "BeginDriver\r\nName Three-jaw chuck 160\r\n-130|0\r\n-130|45\r\n-40|0\r\nEndDriver\r\n"
         "BeginDriver\r\nName Three-jaw chuck 250\r\n-160|0\r\n-160|60\r\n-50|0\r\nEndDriver\r\n";
  std::ofstream(dir + "/System/data/tailstock.dat", std::ios::binary) << "; no tailstock yet\r\n";
  const String settings = FromUtf8(dir + "/Kestrane.ini");
  const String spindleFile = FromUtf8(dir + "/System/data/spindle.dat");
  const String tailFile = FromUtf8(dir + "/System/data/tailstock.dat");
  const String holdsNone = u"The outline file \"" + tailFile + u"\" holds no outline";
  const String heading = u"These chuck and tailstock outlines cannot be used: mend the outline file, or choose another "
                         u"outline in the application button's Preferences (Editor Preferences page):";
  // The settings' own lines, as the user wrote them: the message quotes
  // them.
  const struct {
    const char* spindle;
    const char* tail;
    const char16_t* spindleName;
    const char16_t* notHeld;  // how the chuck is told; empty: it is not
    bool tailFault;
  } rows[] = {
      {"ActSpindle=1", "ActTail=-1", u"Three-jaw chuck 250", u"", false},
      {"ActSpindle=2", "ActTail=-1", u"", u"ActSpindle=2", false},
      {"ActSpindle=057", "ActTail=0", u"", u"ActSpindle=057", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.spindle) + " " + r.tail);
    std::ofstream(ToUtf8(settings), std::ios::binary) << "[Editor]\r\n" << r.spindle << "\r\n" << r.tail << "\r\n";
    oEnviroment read;
    ASSERT_TRUE(LoadEnvironment(read, settings, FromUtf8(dir + "/kestrane")).empty());
    ASSERT_EQ(read.SystemFolder, FromUtf8(dir + "/System/"));
    main->Enviroment = read;
    main->ReadOutlineFiles();
    main->SelectRememberedOutlines();
    EXPECT_EQ(main->SS->Spindle.Name, r.spindleName);
    const String notHeld = String(r.notHeld).empty()
                               ? String()
                               : u"The settings file \"" + settings + u"\" holds " + r.notHeld +
                                     u", but the outline file \"" + spindleFile +
                                     u"\" holds 2 outline(s), numbered from 0; choose one in the application "
                                     u"button's Preferences (Editor Preferences page)";
    EXPECT_EQ(main->SS->Spindle.Fault, notHeld);
    EXPECT_EQ(main->SS->Tailstock.Fault.empty(), !r.tailFault);
    if (!notHeld.empty()) {
      EXPECT_TRUE(main->SS->Spindle.Vertices.empty());
    }
    messages.clear();
    main->FirstShow = true;
    main->FirstPaint();
    ASSERT_EQ(messages.size(), 1u);
    const String& told = messages[0];
    // The heading names the cure of a chosen outline no file gives, as
    // well as that of a file to mend.
    EXPECT_TRUE(told.starts_with(heading)) << ToUtf8(told);
    // The file without an outline is told once, chosen from or not.
    const size_t at = told.find(holdsNone);
    EXPECT_NE(at, String::npos) << ToUtf8(told);
    EXPECT_EQ(told.find(holdsNone, at + 1), String::npos) << ToUtf8(told);
    if (notHeld.empty()) {
      EXPECT_EQ(told.find(u"ActSpindle"), String::npos) << ToUtf8(told);
    } else {
      EXPECT_NE(told.find(u"\r\r" + notHeld), String::npos) << ToUtf8(told);
    }
  }
  // A choice the settings file holds damaged measures no chuck, and is told
  // as a chuck the file does not hold is.
  std::ofstream(ToUtf8(settings), std::ios::binary) << "[Editor]\r\nActSpindle=2x\r\n";
  oEnviroment read;
  LoadEnvironment(read, settings, FromUtf8(dir + "/kestrane"));
  main->Enviroment = read;
  ASSERT_FALSE(main->Enviroment.ActSpindleFault.empty());
  main->ReadOutlineFiles();
  main->SelectRememberedOutlines();
  EXPECT_TRUE(main->SS->Spindle.Vertices.empty());
  EXPECT_EQ(main->SS->Spindle.Fault, main->Enviroment.ActSpindleFault);
  messages.clear();
  main->FirstShow = true;
  main->FirstPaint();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"\r\r" + main->Enviroment.ActSpindleFault),
            String::npos)
      << ToUtf8(messages[0]);
  main->Enviroment = savedEnv;
  main->ReadOutlineFiles();
  main->SelectRememberedOutlines();
  TFMain::Arguments = savedArguments;
}

// The first paint opens the command line's one existing file as Open does.
TEST_F(MainTest, TheFirstPaintOpensTheOneFileOfTheCommandLine) {
  const String a = SampleDrawing("a.dw1"), b = SampleDrawing("b.dw1");
  const struct {
    const char* what;
    std::vector<String> arguments;
    Integer windows;
    size_t messages;
  } rows[] = {
      {"two arguments", {a, b}, 0, 0},
      // A path that opens nothing says why.
      {"no such file", {Path("none.dw1")}, 0, 1},
      {"a folder", {FromUtf8(dir)}, 0, 2},
      // Refused at once with a message: a pipe waited for a writer for good,
      // a device fed the reader for ever.
      {"a pipe", {Path("pipe.dw1")}, 0, 3},
      {"a device", {u"/dev/zero"}, 0, 4},
      {"one file", {a}, 1, 4},
      {"the same file again", {a}, 1, 5},
  };
  ASSERT_EQ(::mkfifo((dir + "/pipe.dw1").c_str(), 0600), 0);
  const std::vector<String> saved = TFMain::Arguments;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TFMain::Arguments = r.arguments;
    main->FirstShow = true;
    main->FirstPaint();
    EXPECT_FALSE(main->FirstShow);
    EXPECT_EQ(main->DrawingCount(), r.windows);
    EXPECT_EQ(messages.size(), r.messages);
  }
  TFMain::Arguments = saved;
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_EQ(messages[0], u"\"" + Path("none.dw1") + u"\" does not exist.");
  EXPECT_EQ(messages[1], u"\"" + FromUtf8(dir) + u"\" is a folder, not a file.");
  for (size_t i : {size_t(2), size_t(3)})
    EXPECT_NE(messages[i].find(u"not a regular file"), std::u16string::npos) << ToUtf8(messages[i]);
  EXPECT_EQ(main->Recent.Files[0], a);
  // Only the first paint does it.
  TFMain::Arguments = {b};
  main->FirstPaint();
  EXPECT_EQ(main->DrawingCount(), 1);
  TFMain::Arguments = saved;
}

// A relative path on the command line names the file from the folder the
// program started in; the window, the recent list and an export beside the
// drawing name it whole (a relative caption sent exports into a folder
// built twice over).
TEST_F(MainTest, ARelativePathOfTheCommandLineIsOpenedAsAWholePath) {
  const String a = SampleDrawing("rel.dw1");
  const fs::path was = fs::current_path();
  fs::current_path(fs::path(dir).parent_path());
  const std::vector<String> saved = TFMain::Arguments;
  TFMain::Arguments = {FromUtf8(fs::path(dir).filename().string() + "/./rel.dw1")};
  main->FirstShow = true;
  main->FirstPaint();
  fs::current_path(was);
  TFMain::Arguments = saved;
  ASSERT_EQ(main->DrawingCount(), 1);
  EXPECT_EQ(main->Recent.Files[0], a);
  EXPECT_TRUE(main->IsDrawingOpen(a)) << "the window is known by the whole path";
}

// Exceptions that reach the message loop: the silent ones and the box texts.
TEST_F(MainTest, TheExceptionHandlerKeepsTheSilentOnesAndExplainsTheOthers) {
  TShippedLanguage language{main};
  const String head = u"An error occurred: \r\r";
  const struct {
    String message;
    String shown;  // empty: no box
  } rows[] = {
      {u"EZeroDivide", String()},
      {u"EInvalidOp", String()},
      {u"Vyjimka EStop", String()},
      {u"Vyjimka ECopyStop", String()},
      {u"ezerodivide", head + u"ezerodivide"},
      {u"Floating point division by zero", head + u"Floating point division by zero"},
      {u"LIST index out of Bounds (12)",
       head + u"An internal list was read past its end. Please save your work under a new name."},
      {u"Access violation at address 00401234 in module 'kestrane'.",
       head + u"The program tried to use memory it does not own, at address 0401234."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ToUtf8(r.message));
    messages.clear();
    Exception e(r.message);
    main->AEException(e);
    if (r.shown.empty()) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], r.shown);
    }
  }
}

TEST_F(MainTest, SaveAsCancelledKeepsEverythingAndSucceededRenames) {
  String a = SampleDrawing("a.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  // A never-saved drawing whose provisional file holds programs.
  w->ulozeno = false;
  w->SetCaption(Path("New Drawing1.dw1"));
  WritePlaceholder(dir + "/New Drawing1.dw1", "[UserProgs]\r\nCount=0\r\n");
  AnswerDialog(String());
  EXPECT_FALSE(main->SaveAs(w));
  EXPECT_TRUE(fs::exists(dir + "/New Drawing1.dw1")) << "cancel deletes nothing";
  EXPECT_FALSE(w->ulozeno);
  // A save that fails keeps the name and the flags.
  w->modified = true;
  AnswerDialog(Path("missing/x.dw1"));
  EXPECT_FALSE(main->SaveAs(w));
  EXPECT_EQ(w->Caption(), Path("New Drawing1.dw1"));
  EXPECT_FALSE(w->ulozeno);
  EXPECT_TRUE(w->modified);
  // Over the existing a.dw1 the user is asked first; No goes back to the
  // dialog, at that name, for another one (here the user cancels there),
  // and keeps both files and the window as they were.
  const std::string aBefore = ReadBytes(dir + "/a.dw1");
  messages.clear();
  std::vector<std::u16string> offered;
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
    offered.push_back(r.fileName);
    if (offered.size() > 1) return false;
    reply.files = {a};
    return true;
  });
  EXPECT_FALSE(main->SaveAs(w));
  ASSERT_EQ(messages.size(), 1u) << "no question before replacing another file";
  EXPECT_NE(messages[0].find(u"a.dw1"), std::u16string::npos);
  ASSERT_EQ(offered.size(), 2u) << "No did not go back to the file dialog";
  EXPECT_EQ(offered[1], a) << "the dialog comes back at the name the user chose";
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), aBefore);
  EXPECT_EQ(w->Caption(), Path("New Drawing1.dw1"));
  EXPECT_TRUE(w->modified);
  EXPECT_TRUE(fs::exists(dir + "/New Drawing1.dw1"));
  // Yes: replaced, renamed, listed first, saved.
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDYES; });
  AnswerDialog(a);
  EXPECT_TRUE(main->SaveAs(w));
  EXPECT_EQ(w->Caption(), a);
  EXPECT_TRUE(w->ulozeno);
  EXPECT_FALSE(w->modified);
  EXPECT_EQ(main->Recent.Files[0], a);
  EXPECT_FALSE(fs::exists(dir + "/New Drawing1.dw1"));
  // Under its own name it is a Save, asked about nothing, and the name goes
  // first in the list.
  main->Recent.AddNewHittedFile(Path("other.dw1"));
  w->modified = true;
  AnswerDialog(a);
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDNO; });
  EXPECT_TRUE(main->SaveAs(w));
  EXPECT_FALSE(w->modified);
  EXPECT_EQ(main->Recent.Files[0], a);
  // The close query's Yes on a drawing whose save fails keeps it open.
  w->ulozeno = false;
  w->modified = true;
  AnswerDialog(String());
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDYES; });
  bool canClose = true;
  w->FormCloseQuery(w, canClose);
  EXPECT_FALSE(canClose);
}

// The 3-D preview's context menu belongs to the main window and is drawn by
// its Office menu styler; its items carry the preview's commands.
TEST_F(MainTest, ThePreviewsContextMenuIsDrawnByTheMainWindowsOfficeStyler) {
  ASSERT_NE(main->PopupMenu1, nullptr);
  EXPECT_EQ(static_cast<TComponent*>(main->PopupMenu1->MenuStyler()), main->FindComponent(u"AdvMenuOfficeStyler1"));
  TMenuItem* items = main->PopupMenu1->Items();
  ASSERT_EQ(items->Count(), 8);
  for (Integer i = 0; i < items->Count(); ++i)
    EXPECT_EQ(items->Items(i)->Caption() == u"-", !items->Items(i)->OnClick) << ToUtf8(items->Items(i)->Name());
}

// No to replacing a file, then another name: the drawing goes to the other
// name and the file the user declined is left alone.
TEST_F(MainTest, SaveAsAfterNoTakesTheNextNameChosen) {
  const String a = SampleDrawing("a.dw1"), b = SampleDrawing("b.dw1");
  TFCADMain* w = main->OpenPath(b, true);
  ASSERT_NE(w, nullptr);
  const std::string aBefore = ReadBytes(dir + "/a.dw1");
  const String c = Path("c.dw1");
  int asked = 0;
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& reply) {
    reply.files = {++asked == 1 ? a : c};
    return true;
  });
  EXPECT_TRUE(main->SaveAs(w));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(w->Caption(), c);
  EXPECT_TRUE(fs::exists(dir + "/c.dw1"));
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), aBefore);
}

// A path that opens nothing says why, once, naming the path once: a folder
// is not called missing.
TEST_F(MainTest, APathThatOpensNothingSaysWhy) {
  const String savedMessages = MessagesFile();
  SetMessagesFile(FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg"));
  fs::create_directory(dir + "/folder.dw1");
  std::ofstream(dir + "/junk.dw1") << "not a drawing\r\n";
  fs::create_symlink(dir + "/loop2.dw1", dir + "/loop.dw1");
  fs::create_symlink(dir + "/loop.dw1", dir + "/loop2.dw1");
  const String folder = Path("folder.dw1"), missing = Path("missing.dw1"), junk = Path("junk.dw1");
  const String loop = Path("loop.dw1");
  const struct {
    String path;
    std::u16string said;
  } cases[] = {
      {folder, u"\"" + folder + u"\" is a folder, not a file."},
      {loop, u"\"" + loop + u"\" is a loop of links, not a file."},
      {missing, u"\"" + missing + u"\" does not exist."},
      {junk, u"The drawing file \"" + junk + u"\" cannot be read: it is not a drawing file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    messages.clear();
    EXPECT_EQ(main->OpenPath(c.path, true), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], c.said);
    // The path is named once.
    const size_t first = messages[0].find(c.path);
    ASSERT_NE(first, std::u16string::npos);
    EXPECT_EQ(messages[0].find(c.path, first + 1), std::u16string::npos);
    EXPECT_EQ(main->DrawingCount(), 0);
  }
  SetMessagesFile(savedMessages);
}

// A failed Save and a failed Save as each say what failed: only Save as
// speaks of a new name.
TEST_F(MainTest, AFailedSaveAndAFailedSaveAsHaveTheirOwnWords) {
  const String savedMessages = MessagesFile();
  SetMessagesFile(FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg"));
  const String a = SampleDrawing("a.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  w->modified = true;
  // A folder now stands where the file was: the save cannot replace it.
  fs::remove(dir + "/a.dw1");
  fs::create_directory(dir + "/a.dw1");
  EXPECT_FALSE(main->SaveActive(w));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(GetMessageText(998) + u"\n", 0), 0u) << ToUtf8(messages[0]);
  EXPECT_EQ(GetMessageText(998), u"The drawing could not be saved.");
  EXPECT_TRUE(w->modified);
  AnswerDialog(Path("missing/x.dw1"));
  EXPECT_FALSE(main->SaveAs(w));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].rfind(GetMessageText(999) + u"\n", 0), 0u) << ToUtf8(messages[1]);
  SetMessagesFile(savedMessages);
}

// Save as onto a file another window shows is refused: the two windows would
// overwrite each other's saves.
TEST_F(MainTest, SaveAsOntoADrawingOpenInAnotherWindowIsRefused) {
  const String a = SampleDrawing("a.dw1"), b = SampleDrawing("b.dw1");
  TFCADMain* first = main->OpenPath(a, true);
  TFCADMain* second = main->OpenPath(b, true);
  ASSERT_TRUE(first && second);
  const std::string before = ReadBytes(dir + "/a.dw1");
  second->modified = true;
  AnswerDialog(a);
  EXPECT_FALSE(main->SaveAs(second));
  EXPECT_EQ(messages.size(), 1u) << "the already-open message";
  EXPECT_EQ(second->Caption(), b);
  EXPECT_TRUE(second->modified);
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), before);
}

// Closing the program asks each modified drawing once; one Cancel keeps it.
TEST_F(MainTest, ExitAsksEachModifiedDrawingOnceAndACancelKeepsTheProgram) {
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  const struct {
    const char* what;
    int answer;
    bool canClose;
    int asked;
  } rows[] = {
      {"cancel at the first keeps the program", IDCANCEL, false, 1},
      {"no to both closes", IDNO, true, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    a->modified = b->modified = true;
    int asked = 0;
    platform::SetMessageBoxScript([&](const std::u16string&, const std::u16string&, UINT) {
      ++asked;
      return r.answer;
    });
    EXPECT_EQ(main->CloseQuery(), r.canClose);
    EXPECT_EQ(asked, r.asked);
  }
  EXPECT_FALSE(a->modified || b->modified) << "answered windows are not asked again as they go";
  EXPECT_EQ(main->DrawingCount(), 2);
}

TEST_F(MainTest, AutosaveIntervalIsComputedIn64Bits) {
  struct Row {
    Integer minutes;
    bool on;
    Cardinal interval;
    bool enabled;
  } rows[] = {
      {10, true, 600000u, true},
      {10, false, 600000u, false},
      {35791, true, 2147460000u, true},    // the longest that fits a window timer
      {100000, true, 2147483647u, true},   // 6 000 000 000 ms: the longest a timer waits
  };
  for (const Row& r : rows) {
    main->Enviroment.AutoSaveTime = r.minutes;
    main->Enviroment.AutoSaveYesNo = r.on;
    main->ArmAutoSave();
    EXPECT_EQ(main->AutoSave->Interval(), r.interval) << r.minutes;
    EXPECT_EQ(main->AutoSave->Enabled(), r.enabled) << r.minutes;
  }
  main->Enviroment.AutoSaveTime = 0;
  main->Enviroment.AutoSaveYesNo = true;
  main->AutoSave->SetEnabled(false);
  main->ArmAutoSave();
  EXPECT_FALSE(main->AutoSave->Enabled()) << "no time, no autosave";
}

// A tick that comes while a message box or a file dialog waits for its
// answer leaves the drawing alone; the next free tick saves it.
TEST_F(MainTest, AutosaveSkipsTicksWhileAMessageBoxOrADialogIsUp) {
  TFCADMain* w = main->OpenPath(SampleDrawing("a.dw1"), true);
  ASSERT_NE(w, nullptr);
  w->DC->ReferencniBod.x = 7;
  w->modified = true;  // autosave writes only a drawing with changes
  const std::string before = ReadBytes(dir + "/a.dw1");
  auto saved = [&] { return ReadBytes(dir + "/a.dw1") != before; };
  int ticks = 0;
  platform::SetMessageBoxScript([&](const std::u16string&, const std::u16string&, UINT) {
    main->AutoSaveTimer();
    ++ticks;
    return IDOK;
  });
  MessageBox(main->Handle(), u"A question", u"Kestrane", MB_OK);
  platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply&) {
    main->AutoSaveTimer();
    ++ticks;
    return false;
  });
  platform::DialogReply reply;
  platform::RunCommonDialog(platform::DialogRequest{}, reply);
  ASSERT_EQ(ticks, 2);
  EXPECT_FALSE(saved());
  main->AutoSaveTimer();
  EXPECT_TRUE(saved());
}

// Autosave writes only a drawing with changes, and never over a file that
// another program (another instance among them) has changed since the
// drawing read or saved it: it says so once, naming the file. A Save by
// hand asks first, naming the file: No leaves the other program's file, Yes
// replaces it. What the CAM centre writes into the file is the drawing's own.
TEST_F(MainTest, AutosaveNeverWritesOverAnotherProgramsChange) {
  const String a = SampleDrawing("a.dw1");
  {
    TDrawCurve other(main->SS.get(), nullptr, 150, 45, 600, 400, true, 5);
    other.SaveToFile(Path("other.dw1"));
  }
  const std::string theirs = ReadBytes(dir + "/other.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  messages.clear();

  // Unchanged and untouched: nothing is written, not even the same bytes.
  const TFileStamp opened = FileStampOf(a);
  main->AutoSaveTimer();
  EXPECT_TRUE(FileStampOf(a) == opened) << "an unchanged drawing was written";

  // Another program copies its drawing over the file.
  std::ofstream(dir + "/a.dw1", std::ios::binary | std::ios::trunc) << theirs;
  main->AutoSaveTimer();
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), theirs);
  EXPECT_TRUE(messages.empty()) << "an unchanged drawing has nothing to say";
  w->modified = true;
  for (int tick = 0; tick < 3; ++tick) main->AutoSaveTimer();
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), theirs) << "autosave wrote over the other program's drawing";
  ASSERT_EQ(messages.size(), 1u) << "told once, not at every tick";
  EXPECT_NE(messages[0].find(a), std::u16string::npos) << ToUtf8(messages[0]);

  messages.clear();
  main->ToolButton3Click();
  ASSERT_EQ(messages.size(), 1u) << "Save asked nothing";
  EXPECT_NE(messages[0].find(a), std::u16string::npos) << ToUtf8(messages[0]);
  EXPECT_EQ(ReadBytes(dir + "/a.dw1"), theirs) << "No replaced the file";
  EXPECT_TRUE(w->modified);
  platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
    messages.push_back(text);
    return IDYES;
  });
  main->ToolButton3Click();
  EXPECT_NE(ReadBytes(dir + "/a.dw1"), theirs);
  EXPECT_FALSE(w->modified);

  // The CAM centre writes its programs into the file through the program's
  // own writer: a later change of the drawing is autosaved with them.
  SaveFileAtomically(a, ReadBytes(dir + "/a.dw1") + "[UserProgs]\r\ncount=0\r\ncurrent=\r\n");
  messages.clear();
  w->DC->ReferencniBod.x = 9;
  w->modified = true;
  const std::string before = ReadBytes(dir + "/a.dw1");
  main->AutoSaveTimer();
  EXPECT_NE(ReadBytes(dir + "/a.dw1"), before);
  EXPECT_NE(ReadBytes(dir + "/a.dw1").find("[UserProgs]"), std::string::npos);
  EXPECT_FALSE(w->modified);
  EXPECT_TRUE(messages.empty());
}

// Replace, answered for a file another program changed, writes the drawing
// with its own CAM programs whole, and that is all there is to it: no second
// box says they could not be carried over.
TEST_F(MainTest, ReplacingAChangedFileWritesTheDrawingsProgramsWithoutAWord) {
  const String a = SampleDrawing("a.dw1");
  const std::string ours = "[UserProgs]\r\ncount=0\r\ncurrent=\r\n";
  SaveFileAtomically(a, ReadBytes(dir + "/a.dw1") + ours);
  {
    TDrawCurve other(main->SS.get(), nullptr, 150, 45, 600, 400, true, 5);
    other.SaveToFile(Path("other.dw1"));
  }
  const std::string drawing = ReadBytes(dir + "/other.dw1");
  const struct {
    const char* what;
    std::string theirs;
  } cases[] = {
      {"another drawing without programs", drawing},
      {"other programs", drawing + "[UserProgs]\r\ncount=0\r\ncurrent=Theirs\r\n"},
      {"programs cut short", drawing + "[UserProgs]\r\ncount=0\r\ncurr"},
  };
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
    messages.push_back(text);
    return IDYES;
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a change shows in the status time
    std::ofstream(dir + "/a.dw1", std::ios::binary | std::ios::trunc) << c.theirs;
    w->modified = true;
    messages.clear();
    main->ToolButton3Click();
    ASSERT_EQ(messages.size(), 1u) << ToUtf8(messages.back());
    EXPECT_NE(messages[0].find(u"Replace it with this drawing?"), std::u16string::npos) << ToUtf8(messages[0]);
    const std::string saved = ReadBytes(dir + "/a.dw1");
    EXPECT_NE(saved, c.theirs);
    EXPECT_TRUE(saved.ends_with(ours)) << saved.substr(saved.size() > 80 ? saved.size() - 80 : 0);
    EXPECT_FALSE(w->modified);
  }
}

// Save as onto a pipe or a device node (only root may make one; it stands
// in for /dev/null) is refused with that reason, before any question about
// replacing it, and the node stays as it was.
TEST_F(MainTest, SaveAsOntoWhatIsNoRegularFileIsRefused) {
  TFCADMain* w = main->OpenPath(SampleDrawing("a.dw1"), true);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(::mkfifo((dir + "/pipe.dw1").c_str(), 0600), 0);
  const bool device = ::mknod((dir + "/null.dw1").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (!device) std::cout << "[  SKIPPED ] the device case: only root may make a device node\n";
  for (const char* name : {"pipe.dw1", "null.dw1"}) {
    if (std::string(name) == "null.dw1" && !device) continue;
    SCOPED_TRACE(name);
    messages.clear();
    // The dialog is answered once; asked again, the user cancels.
    int asked = 0;
    platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& r) {
      if (asked++ > 0) return false;
      r.files = {Path(name)};
      return true;
    });
    EXPECT_FALSE(main->SaveAs(w));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"\"" + Path(name) + u"\" is not a regular file"), std::u16string::npos)
        << ToUtf8(messages[0]);
    struct stat st {};
    ASSERT_EQ(::lstat((dir + "/" + name).c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << "the node became a file";
    EXPECT_EQ(w->Caption(), Path("a.dw1"));
  }
}

TEST_F(MainTest, AUnitChangeConvertsDrawingsClipboardAndMoveBuffers) {
  String a = SampleDrawing("a.dw1");
  TFCADMain* w = main->OpenPath(a, true);
  ASSERT_NE(w, nullptr);
  ClipBoard.LCObject.assign(1, oLCObjectR{});
  ClipBoard.LCObject[0].EndPoint = {25.4L, 50.8L};
  ClipBoard.LCObject[0].ThreeD = 127;  // a screw's travel per turn
  ClipBoard.Width = 254;
  w->DC->Copy.LCObject.assign(1, oLCObjectR{});
  w->DC->Copy.LCObject[0].Radius = 2.54L;
  w->DC->Copy.LCObject[0].ThreeD = 5.08L;
  const Extended width = w->DC->WHCad.width;
  main->Enviroment.Units = true;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(w->DC->WHCad.width), static_cast<double>(width / 25.4L), 1e-9);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.x), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.y), 2.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].ThreeD), 5.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.Width), 10.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(w->DC->Copy.LCObject[0].Radius), 0.1, 1e-12);
  EXPECT_NEAR(static_cast<double>(w->DC->Copy.LCObject[0].ThreeD), 0.2, 1e-12);
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(ClipBoard.Width), 254.0, 1e-9);
  ClipBoard = oClipBoard{};
}

// A dialog (or any other window) holding the activation leaves the frame's
// active drawing as it was: a unit change made meanwhile converts every
// drawing, each by its own unit, and the next Save goes to the drawing the
// user had in front.
TEST_F(MainTest, TheActiveDrawingStaysWhileADialogIsActiveAndAUnitChangeConvertsEachDrawingOnce) {
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  Application->ProcessMessages();
  ASSERT_EQ(main->ActiveDrawing(), b);
  const Extended width = a->DC->WHCad.width;
  ASSERT_EQ(b->DC->WHCad.width, width);
  const oEnviroment saved = main->Enviroment;

  TForm* dialog = CreateObject<TForm>(nullptr);
  dialog->SetBounds(50, 50, 200, 120);
  bool wasInactive = false;
  TFCADMain* activeInDialog = nullptr;
  AnswerNextModal([&] {
    for (int i = 0; i < 100 && GetActiveWindow() != dialog->Handle(); ++i) Application->ProcessMessages();
    wasInactive = GetActiveWindow() == dialog->Handle();
    activeInDialog = main->ActiveDrawing();
    // One drawing's numbers already are in inches: the change leaves them.
    a->DC->MMToInch();
    main->Enviroment.Units = true;
    main->LoadFromEnviroment();
    dialog->SetModalResult(mrOk);
  });
  dialog->ShowModal();
  FreeObject(dialog);
  Application->ProcessMessages();
  EXPECT_TRUE(wasInactive) << "the dialog took the activation";
  EXPECT_EQ(activeInDialog, b) << "the frame lost its active drawing while the dialog was up";
  EXPECT_NEAR(static_cast<double>(b->DC->WHCad.width), static_cast<double>(width / 25.4L), 1e-9)
      << "the drawing was not converted";
  EXPECT_NEAR(static_cast<double>(a->DC->WHCad.width), static_cast<double>(width / 25.4L), 1e-9)
      << "a drawing already in inches was converted again";

  // Back to millimetres: each drawing is converted once, not twice.
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(a->DC->WHCad.width), static_cast<double>(width), 1e-9);
  EXPECT_NEAR(static_cast<double>(b->DC->WHCad.width), static_cast<double>(width), 1e-9);

  // The Save after the dialog writes the drawing that was in front.
  EXPECT_EQ(main->ActiveDrawing(), b);
  a->modified = b->modified = true;
  main->ToolButton3Click();
  EXPECT_FALSE(b->modified);
  EXPECT_TRUE(a->modified);
  a->modified = b->modified = false;
  main->Enviroment = saved;
}

// The clipboard outlives the drawing it was copied from: a unit change with
// no drawing open converts it, and nothing else changes.
TEST_F(MainTest, AUnitChangeWithNoDrawingOpenConvertsOnlyTheClipboard) {
  ASSERT_EQ(main->DrawingCount(), 0);
  ClipBoard.LCObject.assign(1, oLCObjectR{});
  ClipBoard.LCObject[0].EndPoint = {25.4L, 50.8L};
  ClipBoard.Height = 127;
  const oEnviroment saved = main->Enviroment;
  main->Enviroment.AutoSaveTime = 10;
  main->Enviroment.AutoSaveYesNo = true;
  main->AutoSave->SetEnabled(false);
  main->AutoSave->SetInterval(1234);
  main->Enviroment.Units = true;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.x), 1.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.LCObject[0].EndPoint.y), 2.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(ClipBoard.Height), 5.0, 1e-12);
  EXPECT_EQ(main->AutoSave->Interval(), 1234u) << "the autosave timer stays as it was";
  EXPECT_FALSE(main->AutoSave->Enabled());
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  EXPECT_NEAR(static_cast<double>(ClipBoard.Height), 127.0, 1e-9);
  main->Enviroment = saved;
  ClipBoard = oClipBoard{};
}

TEST_F(MainTest, TheMenuItemsArePaintedByTheWindow) {
  TMenuItem* save = main->Item(u"Save1");
  ASSERT_TRUE(save->OnDrawItem && save->OnMeasureItem) << "items below the bar are the window's to paint";
  EXPECT_TRUE(main->MM->OwnerDraw());
  TBitmap bmp;
  bmp.SetSize(300, 20);
  Integer w = 0, h = 0;
  main->UniversalMeasureItem(save, bmp.Canvas(), w, h);
  EXPECT_EQ(h, 20);
  EXPECT_GT(w, 130) << "text, shortcut and 130 pixels";
  // The Window menu's separator above "Close all" is a line, not a row
  // that reads as an empty gap.
  main->UniversalMeasureItem(main->Item(u"WindowBreak1"), bmp.Canvas(), w, h);
  EXPECT_LT(h, 12);
  auto background = [&](bool selected, TMenuItem* item) {
    main->UniversalDrawItem(item, bmp.Canvas(), Rect(0, 0, 300, 20), selected);
    return bmp.Canvas()->Pixels(150, 1);
  };
  EXPECT_EQ(background(true, save), TColor(RGB(143, 158, 184)));
  EXPECT_NE(background(false, save), TColor(RGB(143, 158, 184)));
  // Disabled captions are grey, enabled ones black.
  auto inkOf = [&](bool enabled) {
    TMenuItem* item = main->Item(u"About1");
    const bool was = item->Enabled();
    item->SetEnabled(enabled);
    main->UniversalDrawItem(item, bmp.Canvas(), Rect(0, 0, 300, 20), false);
    item->SetEnabled(was);
    std::set<TColor> inks;
    for (Integer x = 5; x < 60; ++x)
      for (Integer y = 2; y < 18; ++y) inks.insert(bmp.Canvas()->Pixels(x, y));
    return inks;
  };
  EXPECT_TRUE(inkOf(true).count(clBlack));
  EXPECT_FALSE(inkOf(false).count(clBlack));
  EXPECT_TRUE(inkOf(false).count(TColor(RGB(128, 128, 128))));
}

// The Window menu lists the drawing windows after its six fixed items, checks
// the active one, and is rebuilt only after the click on one of its items has
// returned (the rebuild frees that item).
TEST_F(MainTest, TheWindowMenuListsTheDrawingsAndRebuildsAfterTheClick) {
  TMenuItem* window = main->Item(u"Window1");
  ASSERT_NE(window, nullptr);
  main->ReloadClientWindows();
  EXPECT_EQ(window->Count(), 6) << "no drawing: the fixed items only";
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  main->ReloadClientWindows();
  ASSERT_EQ(window->Count(), 9);
  EXPECT_EQ(window->Items(6)->Name(), u"Wokno_prep");
  std::set<String> captions;
  for (Integer i = 7; i < 9; ++i) {
    EXPECT_EQ(window->Items(i)->Name(), u"Wokno_" + IntToStr(i - 7));
    captions.insert(window->Items(i)->Caption());
  }
  EXPECT_EQ(captions, (std::set<String>{a->Caption(), b->Caption()}));
  // Choosing the other window brings it forward and checks its item; the
  // item lives on through its click.
  TFCADMain* other = main->ActiveDrawing() == a ? b : a;
  TMenuItem* chosen = window->Items(7)->Caption() == other->Caption() ? window->Items(7) : window->Items(8);
  auto alive = chosen->AliveToken();
  chosen->Click();
  EXPECT_TRUE(*alive);
  EXPECT_TRUE(chosen->Checked());
  Application->ProcessMessages();
  for (int i = 0; i < 20 && *alive; ++i) {
    platform::ProcessMessages(true);
    Application->ProcessMessages();
  }
  EXPECT_FALSE(*alive) << "rebuilt once the click returned";
  ASSERT_EQ(window->Count(), 9);
  EXPECT_EQ(main->ActiveDrawing(), other);
  for (Integer i = 7; i < 9; ++i)
    EXPECT_EQ(window->Items(i)->Checked(), window->Items(i)->Caption() == other->Caption());
}

// Minimising the drawing in front hands the commands to the drawing still in
// sight, and with every drawing minimised to none; choosing a minimised
// drawing from the Window menu restores it and makes it the active one.
TEST_F(MainTest, AMinimisedDrawingGivesUpTheCommandsAndTheWindowMenuRestoresIt) {
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  auto settle = [&](TFCADMain* expected) {
    for (int i = 0; i < 50 && main->ActiveDrawing() != expected; ++i) {
      platform::ProcessMessages(false);
      Application->ProcessMessages();
    }
    return main->ActiveDrawing();
  };
  ASSERT_EQ(settle(b), b);
  // Minimised by the window system, as its caption button does it.
  ShowWindow(b->Handle(), SW_MINIMIZE);
  EXPECT_EQ(settle(a), a) << "the minimised drawing is still the active one";
  a->SetWindowState(wsMinimized);
  EXPECT_EQ(settle(nullptr), nullptr) << "a minimised drawing is the active one";

  TMenuItem* window = main->Item(u"Window1");
  main->ReloadClientWindows();
  ASSERT_EQ(window->Count(), 9);
  TMenuItem* itemB = window->Items(7)->Caption() == b->Caption() ? window->Items(7) : window->Items(8);
  itemB->Click();
  EXPECT_EQ(settle(b), b);
  EXPECT_EQ(b->WindowState(), wsNormal) << "the chosen drawing stays minimised";
  EXPECT_FALSE(IsIconic(b->Handle()));
  EXPECT_EQ(a->WindowState(), wsMinimized);
}

// With every drawing window minimised no drawing is in front: the commands
// that need one are off as without a drawing and the tool windows show none;
// the Window menu still reaches the windows, and a drawing restored from it
// turns everything back on with its own values.
TEST_F(MainTest, WithEveryDrawingMinimisedNothingActsOnADrawing) {
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  // The window system settles a minimise or restore over several turns of
  // the loop: they run until the commands are as expected, at most about
  // five seconds, a timer keeping the loop turning.
  auto until = [&](bool on) {
    UINT_PTR tick = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {});
    for (int i = 0; i < 500 && On(u"Print1") != on; ++i) {
      platform::ProcessMessages(true);
      Application->ProcessMessages();
    }
    KillTimer(nullptr, tick);
  };
  auto settle = [&](TFCADMain* expected) {
    for (int i = 0; i < 50 && main->ActiveDrawing() != expected; ++i) {
      platform::ProcessMessages(false);
      Application->ProcessMessages();
    }
    until(true);
    return main->ActiveDrawing();
  };
  ASSERT_EQ(settle(b), b);
  const char16_t* drawingItems[] = {u"Print1", u"CAMcenter1", u"Spinningpreview1", u"Save1", u"Copy1", u"Zoom1",
                                    u"Minimizeall1", u"Export1"};
  const char16_t* windowItems[] = {u"Tile1", u"Cascade1", u"Arrangeall1", u"Closeall1"};
  const char16_t* buttons[] = {u"btnPrint", u"btnCAMC", u"Tool_Line", u"btnSaveCheckPoint"};
  auto commandsOn = [&](bool on) {
    for (const char16_t* n : drawingItems) EXPECT_EQ(On(n), on) << ToUtf8(n);
    for (const char16_t* n : buttons) EXPECT_EQ(ButtonOn(n), on) << ToUtf8(n);
    EXPECT_EQ(AppItemOn(4), on) << "the application menu's Print";
    EXPECT_EQ(FProportions->BOK->Enabled(), on) << "a value typed in the coordinates has nowhere to go";
    for (const char16_t* n : windowItems) EXPECT_TRUE(On(n)) << ToUtf8(n);
  };
  commandsOn(true);
  b->DC->LeftReal = {12.5, 3};
  main->DrawingActivated(b);
  ASSERT_EQ(FProportions->FieldText(u"LeftSelectx"), u"12.500");

  main->Minimizeall1Click();
  until(false);
  for (TFCADMain* w : {a, b}) EXPECT_TRUE(IsIconic(w->Handle()));
  commandsOn(false);
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"---") << "not the last drawing's values";

  // Restored from the Window menu: b comes back with its values.
  TMenuItem* window = main->Item(u"Window1");
  main->ReloadClientWindows();
  ASSERT_EQ(window->Count(), 9);
  (window->Items(7)->Caption() == b->Caption() ? window->Items(7) : window->Items(8))->Click();
  ASSERT_EQ(settle(b), b);
  commandsOn(true);
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"12.500");

  // Closing the one in sight while the other stays minimised; the window
  // system may hand the minimised one the activation.
  b->Close();
  until(false);
  commandsOn(false);
  EXPECT_FALSE(On(u"Undo1"));
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"---");
  // Asked to show the drawing again (a move of the minimised window does
  // so), the coordinates still show none.
  FProportions->ShowCoordinates();
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"---");
  // Restored by the window system, as its caption button does it.
  ShowWindow(a->Handle(), SW_RESTORE);
  ASSERT_EQ(settle(a), a);
  commandsOn(true);
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"0.000");
}

// The frame has no scroll bars: made narrower, it keeps each drawing window
// wholly inside, moved and where it must be shrunk, so that no part of a
// drawing is out of reach. Minimised ones stay where they are.
TEST_F(MainTest, ANarrowerFrameKeepsTheDrawingWindowsInside) {
  TFCADMain* a = main->OpenPath(SampleDrawing("a.dw1"), true);
  TFCADMain* b = main->OpenPath(SampleDrawing("b.dw1"), true);
  ASSERT_TRUE(a && b);
  const TRect saved = main->BoundsRect();
  main->SetBounds(saved.Left, saved.Top, 1000, 700);
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  a->SetBounds(500, 100, 450, 300);
  b->SetBounds(20, 20, 300, 200);
  RECT client{};
  for (Integer width : {600, 500}) {
    SCOPED_TRACE(width);
    main->SetBounds(saved.Left, saved.Top, width, 700);
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    GetClientRect(main->ClientHandle(), &client);
    const Integer cw = client.right - client.left;
    ASSERT_GT(cw, 0);
    ASSERT_LE(cw, width);
    for (TFCADMain* w : {a, b}) {
      EXPECT_GE(w->Left(), 0);
      EXPECT_LE(w->Left() + w->Width(), cw);
    }
    EXPECT_EQ(b->Left(), 20) << "a window inside stays where it is";
    EXPECT_EQ(b->Width(), 300);
  }
  EXPECT_EQ(a->Height(), 300) << "only what must change";
  main->SetBounds(saved.Left, saved.Top, saved.Width(), saved.Height());
}

// A tool window that the main window's caption or ribbon comes to lie under
// moves down below them, whether the main window was moved or resized;
// one that stays clear of them stays where it is.
TEST_F(MainTest, AToolWindowMovesClearOfTheControlsWhenTheMainWindowMovesOrResizes) {
  const TRect saved = main->BoundsRect();
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  };
  struct Case {
    const char* what;
    TRect to;        // the main window's bounds after the change
    bool covered;    // its controls then lie over the tool window
  } cases[] = {
      {"moved down", Rect(40, 300, 1040, 1000), true},
      {"moved aside", Rect(400, 40, 1400, 740), false},
      {"resized from the top", Rect(40, 300, 1040, 740), true},
  };
  TForm* tool = FProportions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    main->SetBounds(40, 40, 1000, 700);
    settle();
    const TRect room = main->ToolRoom();
    // Well below the controls, in the drawing area.
    tool->SetBounds(room.Left + 300, room.Top + 150, tool->Width(), tool->Height());
    const TPoint before = Point(tool->Left(), tool->Top());
    main->SetBounds(c.to.Left, c.to.Top, c.to.Width(), c.to.Height());
    settle();
    const TRect after = main->ToolRoom();
    if (c.covered) {
      EXPECT_GE(tool->Top() - 30, after.Top) << "the tool window's caption is under the main window's controls";
      EXPECT_EQ(tool->Left(), before.X);
    } else {
      EXPECT_EQ(Point(tool->Left(), tool->Top()), before);
    }
  }
  main->SetBounds(saved.Left, saved.Top, saved.Width(), saved.Height());
}

// A drawing whose path holds an '&' shows it as it is in the Window menu and
// is still found from its item.
TEST_F(MainTest, TheWindowMenuShowsAndFindsCaptionsWithAnAmpersand) {
  TMenuItem* window = main->Item(u"Window1");
  TFCADMain* amp = main->OpenPath(SampleDrawing("a&b.dw1"), true);
  TFCADMain* plain = main->OpenPath(SampleDrawing("ab.dw1"), true);
  ASSERT_TRUE(amp && plain);
  ASSERT_EQ(main->ActiveDrawing(), plain);
  main->ReloadClientWindows();
  ASSERT_EQ(window->Count(), 9);
  TMenuItem* ampItem = nullptr;
  for (Integer i = 7; i < 9; ++i)
    if (window->Items(i)->Caption() == Path("a&&b.dw1")) ampItem = window->Items(i);
  ASSERT_NE(ampItem, nullptr) << "the '&' is doubled, so it is shown and marks no access key";
  EXPECT_FALSE(ampItem->Checked());
  ampItem->Click();
  EXPECT_EQ(main->ActiveDrawing(), amp) << "not taken for the drawing without the '&'";
  main->SelectRightWindow();
  for (Integer i = 7; i < 9; ++i) EXPECT_EQ(window->Items(i)->Checked(), window->Items(i) == ampItem);
}

// Each shortcut of the menu reaches its own command, and no other item
// carries one: Ctrl+Z zooms, undo is Alt+Backspace only, Ctrl+X exits.
TEST_F(MainTest, EachShortcutBelongsToItsCommand) {
  const TShiftState ctrl{ssCtrl}, alt{ssAlt}, none{};
  const struct {
    Word key;
    TShiftState shift;
    const char16_t* item;
  } rows[] = {
      {'N', ctrl, u"New1"},           {'O', ctrl, u"Open1"},
      {'I', ctrl, u"Import1"},        {'S', ctrl, u"Save1"},
      {'P', ctrl, u"Print1"},         {'X', ctrl, u"Exit1"},
      {VK_BACK, alt, u"Undo1"},       {VK_BACK, TShiftState{ssAlt, ssShift}, u"Redo1"},
      {VK_F5, none, u"Savecheckpoint1"}, {VK_F6, none, u"Returntocheckpoint1"},
      {'C', ctrl, u"Copy1"},          {'V', ctrl, u"Paste1"},
      {'Z', ctrl, u"Zoom1"},          {'Z', TShiftState{ssCtrl, ssShift}, u"Zoom2"},
      {'R', ctrl, u"Zoomto1001"},     {'S', TShiftState{ssCtrl, ssAlt}, u"Spinningpreview1"},
      {'C', TShiftState{ssCtrl, ssAlt}, u"CAMcenter1"},
  };
  std::set<String> expected;
  for (const auto& r : rows) {
    TMenuItem* found = main->MM->FindShortCut(ShortCut(r.key, r.shift));
    ASSERT_NE(found, nullptr) << ToUtf8(r.item);
    EXPECT_EQ(found->Name(), r.item);
    expected.insert(r.item);
  }
  std::set<String> carrying;
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* parent) {
    for (Integer i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Items(i);
      if (item->ShortCut() && item->Visible()) carrying.insert(item->Name());
      walk(item);
    }
  };
  walk(main->MM->Items());
  EXPECT_EQ(carrying, expected);
}

// Print opens its window centred on the screen, each time.
TEST_F(MainTest, PrintCentresItsWindowOnTheScreenEachTime) {
  main->Print1Click();
  EXPECT_TRUE(FPrintForm == nullptr || !FPrintForm->Visible()) << "no drawing, no print window";
  ASSERT_NE(main->OpenPath(SampleDrawing("p.dw1"), true), nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TPoint at{-1, -1}, expected{-2, -2};
    AnswerNextModal([&] {
      at = {FPrintForm->Left(), FPrintForm->Top()};
      expected = {std::max(0, static_cast<int>(std::nearbyint((Screen->Width() - FPrintForm->Width()) / 2.0))),
                  std::max(0, static_cast<int>(std::nearbyint((Screen->Height() - FPrintForm->Height()) / 2.0)))};
      FPrintForm->SetLeft(3);  // the user moves it
      FPrintForm->SetTop(4);
      FPrintForm->Close();
    });
    main->Print1Click();
    // A window the screen's edge stops may be nudged by the window system
    // so that its frame stays on the screen too.
    auto placed = [](Integer got, Integer want) { return want > 0 ? got == want : got >= 0 && got <= 4; };
    EXPECT_PRED2(placed, at.x, expected.x);
    EXPECT_PRED2(placed, at.y, expected.y);
  }
}

// The separator parts the newest recent file from the older ones: with one
// file there is nothing to part and the list ends with that file.
TEST_F(MainTest, TheRecentFilesEndWithAFileNotASeparator) {
  const auto saved = main->Recent.Files;
  const String a = SampleDrawing("s1.dw1"), b = SampleDrawing("s2.dw1");
  TMenuItem* sub = main->Item(u"Reopen1");
  ASSERT_NE(sub, nullptr);
  auto captions = [](TMenuItem* menu) {
    std::vector<String> c;
    for (Integer i = 0; i < menu->Count(); ++i) c.push_back(menu->Items(i)->Caption());
    return c;
  };
  main->Recent.Files = {};
  main->Recent.AddNewHittedFile(a);
  main->ReloadReopenMenu();
  EXPECT_EQ(captions(sub), std::vector<String>({a}));
  ASSERT_NE(main->Reopen, nullptr);
  EXPECT_EQ(captions(main->Reopen->Items()), std::vector<String>({a}));
  main->Recent.AddNewHittedFile(b);
  main->ReloadReopenMenu();
  EXPECT_EQ(captions(sub), std::vector<String>({b, u"-", a}));
  EXPECT_EQ(captions(main->Reopen->Items()), std::vector<String>({b, u"-", a}));
  main->Recent.Files = saved;
  main->ReloadReopenMenu();
}

// A recent file's item opens its drawing once its click has returned: the
// rebuild that follows frees the item.
TEST_F(MainTest, AReopenItemOpensItsDrawingAfterItsClickReturned) {
  const auto saved = main->Recent.Files;
  const String a = SampleDrawing("r1.dw1"), b = SampleDrawing("r2.dw1");
  main->Recent.Files = {};
  main->Recent.AddNewHittedFile(a);
  main->Recent.AddNewHittedFile(b);
  main->ReloadReopenMenu();
  TMenuItem* sub = main->Item(u"Reopen1");
  ASSERT_NE(sub, nullptr);
  TMenuItem* older = main->Item(u"Item1b_2");
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->Caption(), a);
  auto alive = older->AliveToken();
  older->Click();
  EXPECT_TRUE(*alive) << "nothing is rebuilt inside the click";
  EXPECT_EQ(main->DrawingCount(), 0);
  for (int i = 0; i < 20 && main->DrawingCount() == 0; ++i) {
    platform::ProcessMessages(true);
    Application->ProcessMessages();
  }
  ASSERT_EQ(main->DrawingCount(), 1);
  EXPECT_EQ(main->ActiveDrawing()->Caption(), a);
  EXPECT_FALSE(*alive) << "the menu was rebuilt";
  EXPECT_EQ(main->Recent.Files[0], a) << "the chosen file moved to the top";
  EXPECT_EQ(main->Item(u"Item1b_1")->Caption(), a);
  main->Recent.Files = saved;
  main->ReloadReopenMenu();
}
