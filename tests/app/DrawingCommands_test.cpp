// The main window's drawing properties and DXF export commands.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AppTestSupport.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ModalSupport.h"
#include "app/FNewDrawing.h"
#include "app/FProportions.h"
#include "classlib/FileSys.h"
#include "classlib/Menus.h"
#include "drawing/DXF.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct DrawingCommandsTest : ::testing::Test {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  std::string dir = kestrane_test::MakeTempDir("kestrane-commands");
  void SetUp() override {
    platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDNO; });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    main->SS->Inch = false;
    platform::SetMessageBoxScript(nullptr);
    platform::SetDialogScript(nullptr);
    fs::remove_all(dir);
  }
  // A drawing window with an exact stock the dialog shows rounded.
  TFCADMain* Open(double w, double h, bool face, double gap, const char* name = "d.dw1") {
    const String path = FromUtf8(dir + "/" + name);
    TDrawCurve dc(main->SS.get(), nullptr, w, h, 600, 400, face, gap);
    dc.SaveToFile(path);
    return main->OpenPath(path, false);
  }
};

}  // namespace

TEST_F(DrawingCommandsTest, DrawingPropertiesShowRoundedSizesAndChangeOnlyWhenConfirmedOutsideAConstruction) {
  struct Case {
    const char* name;
    bool inch, face, construction, ok;
    const char16_t *height, *width, *gap;  // the texts shown
  };
  const Case cases[] = {
      {"cancel, millimetres", false, false, false, false, u"40.123", u"100.123", u"0.000"},
      {"cancel, inch", true, false, false, false, u"1.5797", u"3.9419", u"0.0000"},
      {"cancel, face turning", false, true, false, false, u"200.123", u"50.123", u"10.000"},
      {"OK during a construction", false, false, true, true, u"40.123", u"100.123", u"0.000"},
      {"OK", false, false, false, true, u"40.123", u"100.123", u"0.000"},
  };
  std::vector<std::u16string> said;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    said.push_back(text);
    return IDOK;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    main->SS->Inch = c.inch;
    // Sizes with more decimals than the dialog shows: 100.12345 x 40.12345
    // millimetres (face: a 200.12345 diameter, 50.12345 long, gap 10).
    TFCADMain* w = c.face ? Open(50.12345, 200.12345, true, 10) : Open(100.12345, 40.12345, false, 0);
    ASSERT_NE(w, nullptr);
    TDrawCurve& dc = *w->DC;
    const oWHCad before = dc.WHCad;
    const Extended gapBefore = dc.CelniMezera;
    if (c.construction) main->Tool_LineClick();
    w->SaveNextStep();
    const Integer steps = w->Undo().UMax;
    w->modified = false;
    String shown[3];
    String caption;
    AnswerNextModal([&] {
      shown[0] = FNewDrawing->ProfHeight->Text();
      shown[1] = FNewDrawing->ProfWidth->Text();
      shown[2] = FNewDrawing->CenterSpace->Text();
      caption = FNewDrawing->Caption();
      EXPECT_FALSE(FNewDrawing->RadioButton1->Visible());
      EXPECT_FALSE(FNewDrawing->RadioButton2->Visible());
      if (c.ok) {
        FNewDrawing->ProfWidth->SetText(u"120");
        FNewDrawing->AdvGlowButton1->Click();
      } else {
        FNewDrawing->AdvGlowButton2->Click();
      }
    });
    main->Changedrawingproperties1Click();
    EXPECT_EQ(shown[0], c.height);
    EXPECT_EQ(shown[1], c.width);
    if (c.face) {
      EXPECT_EQ(shown[2], c.gap);
    }
    EXPECT_EQ(caption, u"Drawing properties");
    EXPECT_NE(FNewDrawing->Caption(), u"Drawing properties") << "the dialog's own caption comes back";
    const bool changes = c.ok && !c.construction;
    if (changes) {
      EXPECT_EQ(dc.WHCad.width, 120);
      EXPECT_TRUE(w->modified);
      EXPECT_EQ(w->Undo().UMax, 0) << "the history starts again";
    } else {
      // Neither the cancelled dialog nor an OK during a construction touch
      // the drawing: no rounding, no history lost, nothing to save.
      EXPECT_EQ(dc.WHCad.width, before.width);
      EXPECT_EQ(dc.WHCad.height, before.height);
      EXPECT_EQ(dc.CelniMezera, gapBefore);
      EXPECT_FALSE(w->modified);
      EXPECT_EQ(w->Undo().UMax, steps);
    }
    // Sizes changed and confirmed during a construction are not taken, and
    // the user is told; the construction runs on.
    EXPECT_EQ(said, c.ok && c.construction
                        ? std::vector<std::u16string>{u"The drawing's sizes are not changed while a construction "
                                                      u"runs: confirm it or go back first, then change them."}
                        : std::vector<std::u16string>{});
    EXPECT_EQ(dc.drawtest, c.construction);
    FreeObject(w);
  }
}

// A stock without a size gives a "complete" NC program that feeds the wrong
// way (a length of -500 compiles to G01 X50 Z-500). No road brings one to a
// drawing, so none reaches the generator: the new-drawing dialog and
// Drawing properties refuse it with a message, and a file that holds one
// does not open.
TEST_F(DrawingCommandsTest, AStockWithoutSizeReachesNoDrawing) {
  std::vector<std::u16string> said;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    said.push_back(text);
    return IDOK;
  });
  const String refusal = u"The height and the length of the stock must be above 0.";

  // New: OK with a length of -500 keeps the dialog up; no drawing comes.
  const Integer before = main->DrawingCount();
  bool stillUp = false;
  AnswerNextModal([&] {
    FNewDrawing->ProfHeight->SetText(u"100");
    FNewDrawing->ProfWidth->SetText(u"-500");
    FNewDrawing->AdvGlowButton1->Click();
    stillUp = FNewDrawing->ModalResult() == mrNone;
    FNewDrawing->AdvGlowButton2->Click();
  });
  main->ToolButton2Click();
  EXPECT_TRUE(stillUp);
  EXPECT_EQ(main->DrawingCount(), before);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], refusal);

  // Drawing properties: the drawing keeps its stock, contour and history.
  said.clear();
  TFCADMain* w = Open(100, 40, false, 0);
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  w->SaveNextStep();
  const Integer steps = w->Undo().UMax;
  const oLCObjects contours = dc.LCObjects;
  w->modified = false;
  for (const char16_t* bad : {u"-500", u"0", u"0.00000000001"}) {
    AnswerNextModal([&] {
      FNewDrawing->ProfWidth->SetText(bad);
      FNewDrawing->AdvGlowButton1->Click();
      stillUp = FNewDrawing->ModalResult() == mrNone;
      FNewDrawing->AdvGlowButton2->Click();
    });
    main->Changedrawingproperties1Click();
    EXPECT_TRUE(stillUp) << ToUtf8(bad);
  }
  EXPECT_EQ(said, std::vector<std::u16string>(3, refusal));
  EXPECT_EQ(dc.WHCad.width, 100);
  EXPECT_EQ(dc.LCObjects, contours);
  EXPECT_FALSE(w->modified);
  EXPECT_EQ(w->Undo().UMax, steps);
  FreeObject(w);

  // A file with a stock of -500, in either format, opens no window.
  said.clear();
  const std::string current = dir + "/negative.dw1", old = dir + "/negative-old.dw1";
  {
    TDrawCurve good(main->SS.get(), nullptr, 500, 100, 600, 400, false, 0);
    good.SaveToFile(FromUtf8(current));
    std::string bytes;
    {
      std::ifstream in(current, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes.replace(bytes.find("\r\n500.0\r\n"), 9, "\r\n-500.0\r\n");
    std::ofstream(current, std::ios::binary) << bytes;
    std::ofstream(old, std::ios::binary) << "[Common]\r\nver=05beta\r\nProfHeight=100\r\nProfWidth=-500\r\n";
  }
  const Integer open = main->DrawingCount();
  EXPECT_EQ(main->OpenPath(FromUtf8(current), false), nullptr);
  EXPECT_EQ(main->OpenPath(FromUtf8(old), false), nullptr);
  EXPECT_EQ(main->DrawingCount(), open);
  ASSERT_EQ(said.size(), 2u);
  for (const std::u16string& s : said) EXPECT_NE(s.find(u"has no size"), std::u16string::npos) << ToUtf8(s);
}

// A layer that skips or doubles back along Z opens as it stands, and the
// user is told where, layer by layer. A step at one Z without a line of its
// own is a shoulder, as an imported profile holds them, and says nothing.
TEST_F(DrawingCommandsTest, ALayerThatIsNoChainIsToldWhereItBreaksWhenOpened) {
  std::vector<std::u16string> said;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    said.push_back(text);
    return IDOK;
  });
  const auto line = [](Extended x1, Extended y1, Extended x2, Extended y2) {
    oLCObjectR e;
    e.StartPoint = {x1, y1};
    e.EndPoint = {x2, y2};
    e.Speed = e.Feed = -1;
    return e;
  };
  const oLCObject skips = {line(-5, 40, 0, 20), line(0, 20, 30, 20), line(35, 20, 100, 20), line(100, 20, 105, 40)};
  const oLCObject twice = {line(-5, 40, 0, 20), line(0, 20, 30, 20), line(25, 15, 60, 15), line(70, 15, 100, 15),
                           line(100, 15, 105, 40)};
  const oLCObject shoulder = {line(-5, 40, 0, 20), line(0, 20, 30, 20), line(30, 10, 100, 10), line(100, 10, 105, 40)};
  struct Case {
    const char* name;
    std::vector<std::pair<size_t, oLCObject>> layers;  // index, contour
    std::u16string told;                               // empty: no box
  } cases[] = {
      {"a new drawing", {}, u""},
      {"a step at one Z", {{0, shoulder}}, u""},
      {"a gap along Z", {{2, skips}},
       u"Layer 3 is not one chain: it breaks between Z 30.0, X 20.0 and Z 35.0, X 20.0."},
      {"two layers, one doubling back", {{1, twice}, {4, skips}},
       u"Layer 2 is not one chain: it breaks between Z 30.0, X 20.0 and Z 25.0, X 15.0. More breaks in this layer: 1.\n"
       u"Layer 5 is not one chain: it breaks between Z 30.0, X 20.0 and Z 35.0, X 20.0."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said.clear();
    const String path = FromUtf8(dir + "/chain" + std::to_string(++n) + ".dw1");
    {
      TDrawCurve dc(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
      for (const auto& [index, contour] : c.layers) dc.LCObjects[index] = contour;
      dc.SaveToFile(path);
    }
    TFCADMain* w = main->OpenPath(path, false);
    ASSERT_NE(w, nullptr) << "the drawing opens as it stands";
    if (c.told.empty()) {
      EXPECT_TRUE(said.empty()) << ToUtf8(said.front());
    } else {
      ASSERT_EQ(said.size(), 1u);
      EXPECT_EQ(said[0], c.told);
    }
    for (const auto& [index, contour] : c.layers) EXPECT_EQ(w->DC->LCObjects[index], contour);
  }
}

// The export writes layer 1's elements and nothing else (no point-like line
// at the origin in front of them), offered beside the drawing and named
// after it.
TEST_F(DrawingCommandsTest, ExportWritesTheLinesThenTheArcsOfLayerOneBesideTheDrawing) {
  struct Case {
    const char* name;
    bool face;
  };
  for (const Case& c : {Case{"longitudinal", false}, Case{"face turning", true}}) {
    SCOPED_TRACE(c.name);
    TFCADMain* w = c.face ? Open(40, 200, true, 10) : Open(100, 40, false, 0);
    ASSERT_NE(w, nullptr);
    TDrawCurve& dc = *w->DC;
    oLCObject& layer = dc.LCObjects[0];
    // Layer 1 between its approach moves: a line, an arc, a line.
    const Extended z0 = layer[1].StartPoint.x, y0 = layer[1].StartPoint.y;
    oLCObjectR arc = layer[1];
    arc.ObjType = 1;
    arc.StartPoint = {z0 + 10, y0};
    arc.EndPoint = {z0 + 14, y0 + 4};
    arc.Center = {z0 + 14, y0};
    arc.Radius = 4;
    oLCObjectR first = layer[1], last = layer[1];
    first.EndPoint = {z0 + 10, y0};
    last.StartPoint = arc.EndPoint;
    last.EndPoint = {z0 + 30, y0 + 4};
    layer.erase(layer.begin() + 1);
    layer.insert(layer.begin() + 1, {first, arc, last});
    // Layer 2 is not exported.
    dc.LCObjects[1][1].EndPoint.x += 1;

    const String file = FromUtf8(dir + "/out.dxf");
    platform::DialogRequest asked;
    platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
      asked = r;
      reply.files = {file};
      return true;
    });
    main->Export1Click();
    EXPECT_EQ(asked.kind, platform::dkSaveFile);
    EXPECT_EQ(ToUtf8(asked.initialDir), dir + "/");
    EXPECT_EQ(ToUtf8(asked.fileName), dir + "/d.dxf");
    oDXFFile back;
    ReadDxfFile(back, file);
    ASSERT_EQ(back.Objects.size(), 3u);
    const Extended s = c.face ? z0 : 0;
    EXPECT_EQ(back.Objects[0].Typ, 0);
    EXPECT_NEAR(static_cast<double>(back.Objects[0].StartX), static_cast<double>(z0 - s), 1e-9);
    EXPECT_NEAR(static_cast<double>(back.Objects[0].EndX), static_cast<double>(z0 + 10 - s), 1e-9);
    EXPECT_EQ(back.Objects[1].Typ, 0) << "lines come before arcs";
    EXPECT_NEAR(static_cast<double>(back.Objects[1].EndX), static_cast<double>(z0 + 30 - s), 1e-9);
    EXPECT_EQ(back.Objects[2].Typ, 1);
    EXPECT_NEAR(static_cast<double>(back.Objects[2].CenterX), static_cast<double>(z0 + 14 - s), 1e-9);
    EXPECT_NEAR(static_cast<double>(back.Objects[2].Radius), 4, 1e-9);
    if (c.face) {
      EXPECT_NEAR(static_cast<double>(back.Objects[0].StartX), 0, 1e-9) << "the profile starts at Z 0";
    }
    // Nothing but the drawing's elements: no line of no length anywhere.
    for (const oDXFObject& o : back.Objects)
      EXPECT_FALSE(o.Typ == 0 && o.StartX == o.EndX && o.StartY == o.EndY);

    // A cancelled dialog writes nothing.
    fs::remove(ToUtf8(file));
    platform::SetDialogScript([](const platform::DialogRequest&, platform::DialogReply&) { return false; });
    main->Export1Click();
    EXPECT_FALSE(fs::exists(ToUtf8(file)));
    FreeObject(w);
  }
}

TEST_F(DrawingCommandsTest, PanModeAndReferencePointFollowTheirButtons) {
  // Without a drawing both do nothing.
  main->Tool_MoveCanvasClick(true);
  main->Tool_ShowRefPointClick(true);
  TFCADMain* w = Open(100, 40, false, 0);
  ASSERT_NE(w, nullptr);
  for (bool down : {true, false, true}) {
    SCOPED_TRACE(down);
    main->Tool_MoveCanvasClick(down);
    main->Tool_ShowRefPointClick(down);
    EXPECT_EQ(w->ctrl, down);
    EXPECT_EQ(w->DC->RBTest, down);
    EXPECT_FALSE(w->modified) << "a view setting, not an edit";
  }
  // Activation shows the drawing's reference-point setting on its button.
  w->DC->RBTest = true;
  main->DrawingActivated(w);
  EXPECT_TRUE(main->ToolBarButton(u"Tool_ShowRefPoint")->Down());
  w->DC->RBTest = false;
  main->DrawingActivated(w);
  EXPECT_FALSE(main->ToolBarButton(u"Tool_ShowRefPoint")->Down());
  // The ribbon's buttons pass their state to the commands.
  for (const char16_t* name : {u"Tool_MoveCanvas", u"Tool_ShowRefPoint"}) {
    TAdvToolBarButton* b = main->ToolBarButton(name);
    ASSERT_NE(b, nullptr);
    for (bool down : {true, false}) {
      b->SetDown(down);
      EXPECT_EQ(b->Down(), down) << "a button of its own group that may be left up";
      b->Click();
      EXPECT_EQ(name[5] == u'M' ? w->ctrl : w->DC->RBTest, down) << ToUtf8(name);
    }
  }
  // A window opened while the pan button is down pans from the start.
  main->ToolBarButton(u"Tool_MoveCanvas")->SetDown(true);
  w->modified = false;
  FreeObject(w);
  TFCADMain* second = Open(100, 40, false, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->ctrl);
  main->ToolBarButton(u"Tool_MoveCanvas")->SetDown(false);
}

TEST_F(DrawingCommandsTest, ToolsReplaceEachOtherAndBackLeavesTheContourAsItWas) {
  TFCADMain* w = Open(100, 40, false, 0);
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  const oLCObjects before = dc.LCObjects;
  const Integer steps = w->Undo().UMax;
  TFMain* m = main;
  const struct {
    std::function<void()> command;
    Integer which, points;
  } tools[] = {{[m] { m->Tool_LineClick(); }, 1, 2},         {[m] { m->Tool_ArcClick(); }, 2, 4},
               {[m] { m->Tool_line_arc_lineClick(); }, 3, 6}, {[m] { m->Tool_arc_arcClick(); }, 4, 8},
               {[m] { m->Tool_arc_arc_arcClick(); }, 5, 11},  {[m] { m->Tool_arc_line_arcClick(); }, 6, 8},
               {[m] { m->Tool_moveClick(); }, 7, 2}};
  // Each tool takes the place of the one before it.
  for (const auto& t : tools) {
    SCOPED_TRACE(t.which);
    t.command();
    EXPECT_TRUE(dc.drawtest);
    EXPECT_EQ(dc.DrawWhich, t.which);
    EXPECT_EQ(dc.HowManyPoints, t.points);
    EXPECT_EQ(FProportions->PanelKind, t.which);
    EXPECT_TRUE(main->Glow(u"ConfirmDrawingBtn")->Enabled());
  }
  // A line whose end point is dragged, then given up.
  main->Tool_LineClick();
  const oMousePoint p = dc.MPoints[1];
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, p.x, p.y);
  ASSERT_TRUE(dc.PointPress) << "the press takes the line's end";
  for (Integer k = 1; k <= 6; ++k) w->ImMouseMove(w->Im, TShiftState{ssLeft}, p.x - 5 * k, p.y - 4 * k);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, p.x - 30, p.y - 24);
  EXPECT_NE(dc.MPoints[1], p) << "the point moved";
  main->BackDrawingBtnClick();
  EXPECT_FALSE(dc.drawtest);
  EXPECT_EQ(dc.DrawWhich, 0);
  EXPECT_EQ(FProportions->PanelKind, 0);
  EXPECT_FALSE(main->Glow(u"ConfirmDrawingBtn")->Enabled());
  EXPECT_EQ(dc.LCObjects, before) << "the contour is as it was";
  EXPECT_EQ(dc.LeftPointReal, dc.LeftReal);
  EXPECT_EQ(dc.RightPointReal, dc.RightReal);
  EXPECT_EQ(w->Undo().UMax, steps) << "no step for a construction given up";
}

// Undo, Redo and Return to checkpoint reload a whole drawing: a construction
// running then is given up first, as Back gives it up, so that no
// construction, no Confirm and no construction panel stay over the loaded
// contour. A command with no step to take leaves the construction running.
TEST_F(DrawingCommandsTest, UndoCommandsGiveUpARunningConstructionBeforeTheyLoad) {
  TFCADMain* w = Open(100, 40, false, 0);
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  // The edited contour's kinds of elements and their ends (a snapshot keeps
  // an arc's centre to the file's digits only).
  struct Element {
    Byte kind;
    oMyPoint start, end;
    bool operator==(const Element&) const = default;
  };
  using Contour = std::vector<Element>;
  auto contour = [&dc] {
    Contour c;
    for (const oLCObjectR& e : dc.EditedLayer()) c.push_back({e.ObjType, e.StartPoint, e.EndPoint});
    return c;
  };
  const Contour opened = contour();
  main->Tool_ArcClick();
  main->ConfirmDrawingBtnClick();
  const Contour arc = contour();
  ASSERT_FALSE(arc == opened) << "the arc is a step of its own";
  main->SaveCheckPointBtnClick();
  TFMain* m = main;
  const struct {
    const char* name;
    std::function<void()> command;
    const Contour& loaded;
    Integer current;
  } commands[] = {{"undo", [m] { m->UndoBtnClick(); }, opened, 0},
                  {"redo", [m] { m->RedoBtnClick(); }, arc, 1},
                  {"undo again", [m] { m->UndoBtnClick(); }, opened, 0},
                  {"return to checkpoint", [m] { m->LoadCheckPointBtnClick(); }, arc, 0}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    main->Tool_LineClick();
    ASSERT_TRUE(dc.drawtest);
    ASSERT_EQ(FProportions->PanelKind, 1);
    c.command();
    EXPECT_FALSE(dc.drawtest);
    EXPECT_EQ(dc.DrawWhich, 0);
    EXPECT_EQ(FProportions->PanelKind, 0);
    EXPECT_FALSE(main->Glow(u"ConfirmDrawingBtn")->Enabled());
    EXPECT_FALSE(main->Glow(u"BackDrawingBtn")->Enabled());
    EXPECT_TRUE(contour() == c.loaded);
    EXPECT_EQ(w->Undo().UCurrent, c.current);
    EXPECT_EQ(dc.LeftPointReal, dc.LeftReal) << "the construction's ends went back to the markers";
    EXPECT_EQ(dc.RightPointReal, dc.RightReal);
  }
  // At the first step Undo has nothing to take: the line runs on.
  main->Tool_LineClick();
  main->UndoBtnClick();
  EXPECT_TRUE(dc.drawtest);
  EXPECT_EQ(dc.DrawWhich, 1);
  EXPECT_EQ(FProportions->PanelKind, 1);
  EXPECT_TRUE(main->Glow(u"ConfirmDrawingBtn")->Enabled());
  EXPECT_TRUE(contour() == arc) << "the check point's contour stays";
  main->BackDrawingBtnClick();
}

TEST_F(DrawingCommandsTest, MoveConfirmsItsOwnCopyAndTheClipboardServesEveryWindow) {
  TFCADMain* a = Open(100, 60, false, 0);
  ASSERT_NE(a, nullptr);
  // The clipboard holds something else: the Move tool must not take it.
  oLCObjectR stray{};
  stray.StartPoint = {1, 2};
  stray.EndPoint = {3, 4};
  ClipBoard.LCObject.assign(1, stray);
  Integer steps = a->Undo().UMax;
  main->Tool_moveClick();
  main->ConfirmDrawingBtnClick();
  for (const oLCObjectR& e : a->DC->EditedLayer()) EXPECT_NE(e.StartPoint, stray.StartPoint);
  EXPECT_EQ(a->Undo().UMax, steps + 1);

  main->Copy1Click();
  const oLCObject copied = ClipBoard.LCObject;
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].EndPoint.y, 30) << "a's contour, at its radius";
  EXPECT_EQ(a->Undo().UMax, steps + 1) << "Copy changes no drawing";
  // Pasted into another window, and Flip and Mirror after it: each marks
  // the drawing modified and is a step of its own.
  TFCADMain* b = Open(100, 40, false, 0, "e.dw1");
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(main->ActiveDrawing(), b);
  TFMain* m = main;
  const struct {
    const char* name;
    std::function<void()> command;
  } edits[] = {{"paste", [m] { m->Paste1Click(); }},
               {"flip", [m] { m->Tool_FlipClick(); }},
               {"mirror", [m] { m->Tool_MirrorClick(); }}};
  for (const auto& e : edits) {
    SCOPED_TRACE(e.name);
    b->modified = false;
    steps = b->Undo().UMax;
    e.command();
    EXPECT_TRUE(b->modified);
    EXPECT_EQ(b->Undo().UMax, steps + 1);
    if (std::string(e.name) == "paste") {
      EXPECT_EQ(b->DC->EditedLayer()[1].StartPoint, copied[0].StartPoint);
      EXPECT_EQ(b->DC->EditedLayer()[1].EndPoint, copied[0].EndPoint);
    }
  }
  ClipBoard = oClipBoard{};
}

TEST_F(DrawingCommandsTest, ZoomStepsAreRememberedUntilZoomTo100Percent) {
  TFCADMain* w = Open(100, 40, false, 0);
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  const Extended fitted = dc.Scale;
  main->Tool_zoomClick();
  main->Tool_zoomClick();
  EXPECT_TRUE(dc.Zoom);
  EXPECT_GT(dc.Scale, fitted);
  EXPECT_FALSE(dc.ZoomMemmory.empty());
  main->Tool_Zoom_outClick();
  main->Tool_FitClick();
  EXPECT_FALSE(dc.Zoom);
  EXPECT_TRUE(dc.ZoomMemmory.empty());
  EXPECT_EQ(dc.Scale, fitted);
  EXPECT_FALSE(w->modified) << "a view, not an edit";
}

// A drawing whose program part was cut short opens, and the user is told at
// once which of its programs are damaged and why; whole programs are not
// named. The shaft's file cut to three quarters ends inside the first
// program's "CL0MustBe" and has lost the second program's section.
TEST_F(DrawingCommandsTest, ADrawingWhoseProgramsAreCutShortOpensAndTellsWhichAreDamaged) {
  std::string bytes;
  {
    std::ifstream in(KESTRANE_FIXTURES "/cam/shaft.dw1", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::u16string> said;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    said.push_back(text);
    return IDOK;
  });
  const std::string cut = dir + "/cut.dw1";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 4);
  ASSERT_NE(main->OpenPath(FromUtf8(cut), false), nullptr);
  ASSERT_EQ(said.size(), 1u);
  const String path = FromUtf8(cut);
  EXPECT_EQ(ToUtf8(said[0]),
            ToUtf8(u"The CAM program \"Rough\" of the drawing \"" + path +
                   u"\" is damaged: the line \"CL0M\" is neither a section nor a key.\n"
                   u"The CAM program \"Finish\" of the drawing \"" + path +
                   u"\" is damaged: its section [PrgNo1] is missing.\n"
                   u"The drawing opened; a damaged program is not compiled until it is mended in the CAM centre and "
                   u"saved again, and the whole programs stay as they are."));
  // The whole file says nothing.
  said.clear();
  const std::string whole = dir + "/whole.dw1";
  std::ofstream(whole, std::ios::binary) << bytes;
  ASSERT_NE(main->OpenPath(FromUtf8(whole), false), nullptr);
  EXPECT_TRUE(said.empty());
  // A file cut inside its last program names that program alone.
  const std::string last = dir + "/last.dw1";
  std::ofstream(last, std::ios::binary) << bytes.substr(0, bytes.find("MacroCount=-1"));
  said.clear();
  ASSERT_NE(main->OpenPath(FromUtf8(last), false), nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(u"\"Finish\""), std::u16string::npos) << ToUtf8(said[0]);
  EXPECT_EQ(said[0].find(u"\"Rough\""), std::u16string::npos) << ToUtf8(said[0]);
  // A whole section holding a key that reads as another value (a flag
  // that is no 0 or 1) is told by its line; the whole program is not named.
  std::string flag = bytes;
  flag.replace(flag.find("CL0IsEmpty=0"), 12, "CL0IsEmpty=I");
  const std::string flagged = dir + "/flag.dw1";
  std::ofstream(flagged, std::ios::binary) << flag;
  said.clear();
  ASSERT_NE(main->OpenPath(FromUtf8(flagged), false), nullptr);
  ASSERT_EQ(said.size(), 1u);
  const String flaggedPath = FromUtf8(flagged);
  EXPECT_NE(said[0].find(u"The CAM program \"Rough\" of the drawing \"" + flaggedPath + u"\" is damaged: Drawing file \"" +
                         flaggedPath + u"\", line 60, section [PrgNo0Macro0], key CL0IsEmpty=I: not 0 or 1."),
            std::u16string::npos)
      << ToUtf8(said[0]);
  EXPECT_EQ(said[0].find(u"\"Finish\""), std::u16string::npos) << ToUtf8(said[0]);
}

// A drawing whose program text holds UTF-8 and one line that is not (a
// stray 0xFF in a help line) opens, and tells that program damaged by the
// line; its name keeps its Ø. Saved, the file keeps every line as it was
// written, the damaged one too: nothing turns into other characters. A list
// whose count leaves out a program that is there is told as well, and the
// program is listed.
TEST_F(DrawingCommandsTest, ADrawingWithALineThatIsNoUtf8OpensTellsItAndSavesItAsWritten) {
  std::string bytes;
  {
    std::ifstream in(KESTRANE_FIXTURES "/cam/shaft.dw1", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bytes.replace(bytes.find("Prog0=Rough"), 11, "Prog0=Rough \xC3\x98" "50");
  bytes.replace(bytes.find("Help1=Second line"), 17, "Help1=Second line\xFF");
  std::vector<std::u16string> said;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    said.push_back(text);
    return IDOK;
  });
  const std::string file = dir + "/damaged.dw1";
  std::ofstream(file, std::ios::binary) << bytes;
  const String path = FromUtf8(file);
  TFCADMain* w = main->OpenPath(path, false);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(ToUtf8(said[0]),
            ToUtf8(u"The CAM program \"Rough \u00D850\" of the drawing \"" + path + u"\" is damaged: Drawing file \"" +
                   path + u"\", line 49 (\"Help1=Second line\uFFFD\"): it holds bytes that are no UTF-8 while the file "
                   u"is UTF-8: the line is damaged.\n"
                   u"The drawing opened; a damaged program is not compiled until it is mended in the CAM centre and "
                   u"saved again, and the whole programs stay as they are."));
  said.clear();
  w->modified = true;
  ASSERT_TRUE(main->SaveActive(w));
  EXPECT_TRUE(said.empty()) << ToUtf8(said.front());
  std::string saved;
  {
    std::ifstream in(file, std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The save marks each program with the unit of its values, and changes
  // nothing else.
  std::string programs = saved.substr(saved.find("[UserProgs]"));
  for (size_t at; (at = programs.find("Inch=0\r\n")) != std::string::npos;) programs.erase(at, 8);
  EXPECT_EQ(programs, bytes.substr(bytes.find("[UserProgs]")));

  // A count of one over two programs: told, and both listed.
  std::string counted = bytes;
  counted.replace(counted.find("Help1=Second line\xFF"), 18, "Help1=Second line");
  counted.replace(counted.find("count=2"), 7, "count=1");
  const std::string countFile = dir + "/count.dw1";
  std::ofstream(countFile, std::ios::binary) << counted;
  said.clear();
  ASSERT_NE(main->OpenPath(FromUtf8(countFile), false), nullptr);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find(u"The CAM programs of the drawing \"" + FromUtf8(countFile) + u"\" are damaged: Drawing file \"" +
                         FromUtf8(countFile) + u"\", line 35, section [UserProgs], key count=1: it counts 1, and the "
                                               u"file holds 2."),
            std::u16string::npos)
      << ToUtf8(said[0]);
}
