// The tool windows around the drawing: the coordinate window applying typed
// values, the layers window's ticks and selection, the element properties
// window editing the element of the chosen item, the points window, the
// numbers they show and read back, and how they follow the active drawing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "app/FCAMC.h"
#include "app/FPrintForm.h"
#include "drawing/DrawFile.h"
#include "platform/Dialogs.h"
#include "ui/toolbars/AdvToolBar.h"
#include "app/FLayers.h"
#include "app/FPoints.h"
#include "app/FProperties.h"
#include "app/FProportions.h"
#include "app/ToolWindows.h"
#include "classlib/Menus.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "support/VirtualX.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

const String kEnglishMessages =
    FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg");

struct ToolTest : ::testing::Test {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane-tools");
  std::vector<std::u16string> messages;
  void SetUp() override {
    SetMessagesFile(kEnglishMessages);
    main->SS->Inch = false;
    main->SS->FreeLeadingPoint = false;
    platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    for (TForm* f : std::initializer_list<TForm*>{FProportions, FLayers, FProperties, FPoints}) {
      f->Hide();
      f->SetActiveControl(nullptr);
    }
    platform::SetMessageBoxScript(nullptr);
    fs::remove_all(dir);
  }
  // Opens a new drawing of the stock (length w, diameter h) in its window.
  TFCADMain* Open(Extended w = 100, Extended h = 40, bool face = false) {
    const String path = FromUtf8(dir + "/d" + std::to_string(++opened) + ".dw1");
    TDrawCurve dc(main->SS.get(), nullptr, w, h, 600, 400, face, face ? 10 : 0);
    dc.SaveToFile(path);
    TFCADMain* win = main->OpenPath(path, false);
    EXPECT_NE(win, nullptr);
    EXPECT_EQ(main->ToolDrawing(), win);
    return win;
  }
  // The edited layer becomes the approach moves around lines through the points.
  static void Profile(TDrawCurve& dc, const std::vector<oMyPoint>& pts) {
    oLCObject& layer = dc.EditedLayer();
    layer.clear();
    auto line = [&](oMyPoint a, oMyPoint b) {
      oLCObjectR e;
      e.StartPoint = a;
      e.EndPoint = b;
      e.Speed = e.Feed = -1;
      layer.push_back(e);
    };
    line({pts.front().x - 5, pts.front().y + 5}, pts.front());
    for (size_t i = 0; i + 1 < pts.size(); ++i) line(pts[i], pts[i + 1]);
    line(pts.back(), {pts.back().x + 5, pts.back().y + 5});
  }
  int opened = 0;
};

}  // namespace

// ---- numbers --------------------------------------------------------------------

TEST(ShownNumbers, NoDigitGroupingAndTheUnitsDecimals) {
  struct Case {
    Extended value;
    bool inch;
    const char16_t* text;
  } cases[] = {
      {1234.5, false, u"1234.500"},       {1234567.25, false, u"1234567.250"}, {-1000, true, u"-1000.0000"},
      {0.0004, false, u"0.000"},          {-0.0004, false, u"0.000"},          {12.34567, true, u"12.3457"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownNumber(c.value, c.inch), c.text) << static_cast<double>(c.value);
    // What is shown reads back as the value it shows.
    EXPECT_NEAR(TextToFloat(ShownNumber(c.value, c.inch)), static_cast<double>(c.value), c.inch ? 5e-5 : 5e-4);
  }
}

TEST_F(ToolTest, LargeValuesShowUngroupedAndOkWithoutTypingMovesNothing) {
  TFCADMain* w = Open(3000, 2400);
  TDrawCurve& dc = *w->DC;
  Profile(dc, {{0, 1100}, {1234.5, 1100}, {2500, 1150}, {3000, 1150}});
  dc.LeftReal = {1234.5, 1100};
  dc.RightReal = {2500, 1150};
  main->DrawingActivated(w);

  // Coordinate window, selection panel: OK reads both borders back.
  ASSERT_EQ(FProportions->PanelKind, 0);
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"1234.500");
  EXPECT_EQ(FProportions->FieldText(u"RightSelectx"), u"2500.000");
  FProportions->BOKClick();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dc.LeftReal.x, 1234.5L);
  EXPECT_EQ(dc.RightReal.x, 2500.0L);

  // Properties window: the element list and the shown element.
  ASSERT_GT(FProperties->ComboBox1->Items()->Count(), 1);
  EXPECT_EQ(FProperties->ComboBox1->Items()->Strings(1), u"LINE[1234.50  1100.00]:[2500.00  1150.00]");
  EXPECT_EQ(FProperties->ComboBox1->ItemIndex(), 1);
  EXPECT_EQ(FProperties->spx->Caption(), u"1234.500");
  EXPECT_EQ(FProperties->epx->Caption(), u"2500.000");

  // Points window: OK without typing keeps the approach and reference points.
  dc.ReferencniBod = {3020.25, 1500};
  FPoints->ShowPoints();
  EXPECT_EQ(FPoints->RefPointx->Text(), u"3020.250");
  EXPECT_EQ(FPoints->KnifePointRightx->Text(), u"3005.000");
  const oMyPoint right = dc.EditedLayer().back().EndPoint;
  FPoints->SetKnifeClick();
  FPoints->SetRefClick();
  EXPECT_EQ(dc.EditedLayer().back().EndPoint, right);
  EXPECT_EQ(dc.ReferencniBod, (oMyPoint{3020.25, 1500}));

  // Inches: four decimals.
  main->SS->Inch = true;
  FProportions->ShowCoordinates();
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"1234.5000");
}

// ---- coordinate window ----------------------------------------------------------------

TEST_F(ToolTest, SelectPanelChecksTheBordersAndStoresThemInOrder) {
  struct Case {
    const char16_t *a, *b;
    bool refused;
    Extended left, right;
    Byte mainBorder;
  } cases[] = {
      {u"30", u"30", true, 0, 100, 0},    {u"-1", u"50", true, 0, 100, 0},   {u"20", u"101", true, 0, 100, 0},
      {u"20", u"60", false, 20, 60, 0},   {u"70", u"10", false, 10, 70, 1}, {u"0", u"100", false, 0, 100, 0},
  };
  for (const Case& c : cases) {
    TFCADMain* w = Open(100, 40);
    messages.clear();
    FProportions->Edit(u"LeftSelectx")->SetText(c.a);
    FProportions->Edit(u"RightSelectx")->SetText(c.b);
    FProportions->BOKClick();
    EXPECT_EQ(messages.size(), c.refused ? 1u : 0u) << ToUtf8(c.a) << " " << ToUtf8(c.b);
    EXPECT_EQ(w->DC->LeftReal.x, c.left);
    EXPECT_EQ(w->DC->RightReal.x, c.right);
    EXPECT_EQ(w->DC->MainBorder, c.mainBorder);
    FreeObject(w);
  }
}

TEST_F(ToolTest, OnlyTypedFieldsAreReadAndANegativeRadiusKeepsItsSign) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  main->Tool_LineClick();
  ASSERT_EQ(FProportions->PanelKind, 1);
  const Extended rightY = dc.MPointsReal[1].y;
  // A field changed behind the window's back without the user's typing
  // counts only when its mark is set.
  FProportions->Edit(u"LineLeftPointy")->SetText(u"15");
  FProportions->Edit(u"LineRightPointy")->SetText(u"17");
  FProportions->SetEdited(u"LineRightPointy", false);
  FProportions->BOKClick();
  EXPECT_EQ(dc.MPointsReal[0].y, 15.0L);
  EXPECT_EQ(dc.MPointsReal[1].y, rightY);
  EXPECT_EQ(dc.LeftPointReal.y, 15.0L);
  EXPECT_EQ(FProportions->FieldText(u"LineLeftPointy"), u"15.000");
  EXPECT_FALSE(FProportions->Edited(u"LineLeftPointy")) << "the refresh clears the marks";
  main->BackDrawingBtnClick();
  EXPECT_EQ(FProportions->PanelKind, 0);

  main->Tool_ArcClick();
  ASSERT_EQ(FProportions->PanelKind, 2);
  const Extended half = (dc.MPointsReal[1].x - dc.MPointsReal[0].x) / 2;
  // A large radius: a shallow arc that stays clear of the axis either way.
  FProportions->Edit(u"CurveRadius")->SetText(FloatToText(250, -3 * half));
  FProportions->BOKClick();
  EXPECT_TRUE(messages.empty());
  EXPECT_LT(dc.Polomery[0], 0) << "a negative radius picks the other centre and stays negative";
  const oMyPoint lower = dc.MPointsReal[2];
  FProportions->Edit(u"CurveRadius")->SetText(FloatToText(250, 3 * half));
  FProportions->BOKClick();
  EXPECT_GT(dc.Polomery[0], 0);
  EXPECT_NE(dc.MPointsReal[2].y, lower.y);
}

// The value a field shows is the value the construction uses: leaving the
// field (Tab, a click elsewhere) applies it, and Confirm applies what was
// typed and not applied yet, or confirms nothing when the construction
// refuses it.
TEST_F(ToolTest, ATypedValueIsAppliedWhenItsFieldIsLeftAndByConfirm) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  main->Tool_LineClick();
  ASSERT_EQ(FProportions->PanelKind, 1);
  TEdit* left = FProportions->Edit(u"LineLeftPointy");
  left->SetText(u"15");
  ASSERT_TRUE(left->OnExit);
  left->OnExit(left);
  EXPECT_EQ(dc.MPointsReal[0].y, 15.0L) << "leaving the field applies it";
  EXPECT_EQ(FProportions->FieldText(u"LineLeftPointy"), u"15.000");

  FProportions->Edit(u"LineRightPointy")->SetText(u"17");
  main->ConfirmDrawingBtnClick();
  EXPECT_FALSE(dc.drawtest) << "confirmed";
  bool found = false;
  for (const oLCObjectR& e : dc.EditedLayer()) found = found || (e.StartPoint.y == 15 && e.EndPoint.y == 17);
  EXPECT_TRUE(found) << "the line runs from the typed left point to the typed right point";

  // A typed value the line cannot take: told, and nothing confirmed.
  main->Tool_LineClick();
  const size_t before = dc.EditedLayer().size();
  FProportions->Edit(u"LineLeftPointy")->SetText(u"0");
  main->ConfirmDrawingBtnClick();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], GetMessageText(50));
  EXPECT_TRUE(dc.drawtest) << "the construction is still offered";
  EXPECT_EQ(dc.EditedLayer().size(), before);
  main->BackDrawingBtnClick();
}

TEST_F(ToolTest, RefusedConstructionsShowTheMessageAndChangeNothing) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  main->Tool_arc_arcClick();
  ASSERT_EQ(FProportions->PanelKind, 4);
  const oMousePointsReal before = dc.MPointsReal;
  struct Case {
    const char16_t* field;
    String value;
  } cases[] = {
      {u"Curve2xHelpPointx", FloatToText(250, dc.LeftReal.x + 1)},  // help point not left of the border
      {u"Curve2xHelpPointy", FloatToText(250, dc.MPointsReal[0].y)},  // help point as high as the left point
      {u"Curve2xLeftPointy", u"0"},
      {u"Curve2xMiddlePointx", FloatToText(250, dc.MPointsReal[4].x + 1)},
  };
  for (const Case& c : cases) {
    messages.clear();
    FProportions->Edit(c.field)->SetText(c.value);
    FProportions->BOKClick();
    ASSERT_EQ(messages.size(), 1u) << ToUtf8(c.field);
    EXPECT_EQ(messages[0], GetMessageText(50));
    EXPECT_EQ(dc.MPointsReal, before) << ToUtf8(c.field);
  }
}

TEST_F(ToolTest, MoveShiftsTheCopyOrRestoresItWhenALineWouldSinkToTheAxis) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  Profile(dc, {{0, 10}, {40, 10}, {40, 16}, {100, 16}});
  dc.LeftReal = {0, 10};
  dc.RightReal = {100, 16};
  main->Tool_moveClick();
  ASSERT_EQ(FProportions->PanelKind, 7);
  ASSERT_FALSE(dc.Copy.LCObject.empty());
  const oLCObject copy = dc.Copy.LCObject;

  // No mark: OK only redraws.
  FProportions->BOKClick();
  EXPECT_EQ(dc.Copy.LCObject, copy);

  // A height that brings a line end to the axis: refused, copy as it was.
  FProportions->Edit(u"MoveLeftPointy")->SetText(u"-6");
  FProportions->BOKClick();
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(dc.Copy.LCObject, copy);

  messages.clear();
  FProportions->Edit(u"MoveLeftPointy")->SetText(u"12");
  FProportions->BOKClick();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dc.Copy.LCObject.front().StartPoint.y, 12.0L);
  EXPECT_EQ(dc.Copy.LCObject.back().EndPoint.y, 18.0L) << "the right end keeps its height difference";
}

TEST_F(ToolTest, CaptionsComposeTheMessagesAndSwapTheAxesInFaceTurning) {
  Open(100, 40);
  FProportions->ProportionsLabels(false);
  EXPECT_EQ(FProportions->CaptionLabel(u"CLCMiddlePoint2x")->Caption(), u"Middle point2 Z :");
  EXPECT_EQ(FProportions->CaptionLabel(u"Curve3xRadius2")->Caption(), u"Radius2 :");
  EXPECT_EQ(FProportions->CaptionLabel(u"CurveRadius")->Caption(), u"Radius :");
  EXPECT_EQ(FProportions->CaptionLabel(u"Curve2xMiddlePointx")->Caption(), u"Middle point Z :");
  EXPECT_EQ(FProportions->CaptionLabel(u"Distance")->Caption(), u"Distance :");
  FProportions->ProportionsLabels(true);
  EXPECT_EQ(FProportions->CaptionLabel(u"LineLeftPointx")->Caption(), u"Left point X :");
  EXPECT_EQ(FProportions->CaptionLabel(u"LineLeftPointy")->Caption(), u"Left point Z :");
  // Beside listings whose X is a diameter, every panel and the points
  // window say that theirs is a radius.
  for (Integer kind = 0; kind < 8; ++kind) {
    ASSERT_NE(FProportions->RadiusNote(kind), nullptr);
    EXPECT_EQ(FProportions->RadiusNote(kind)->Caption(), u"X: radius, not diameter") << kind;
    EXPECT_LE(FProportions->RadiusNote(kind)->Top() + FProportions->RadiusNote(kind)->Height(),
              FProportions->Panel(kind)->Height())
        << "inside its panel";
  }
  FPoints->PrehodLabely();
  EXPECT_EQ(FPoints->RadiusNote->Caption(), u"X: radius, not diameter");
  EXPECT_LE(FPoints->RadiusNote->Top() + FPoints->RadiusNote->Height(), FPoints->ClientHeight());
}

TEST_F(ToolTest, CtrlEnterConfirmsAndEscGoesBackOnlyWhileOffered) {
  TFCADMain* w = Open(100, 40);
  struct Case {
    Word key;
    TShiftState shift;
    bool tool;
    Integer drawWhichAfter;
  } cases[] = {
      {VK_RETURN, TShiftState{ssCtrl}, true, 0},
      {VK_RETURN, TShiftState{ssCtrl, ssShift}, true, 1},
      {VK_RETURN, TShiftState{}, true, 1},
      {VK_ESCAPE, TShiftState{}, true, 0},
      {VK_ESCAPE, TShiftState{}, false, 0},
  };
  for (const Case& c : cases) {
    main->BackDrawingBtnClick();
    if (c.tool) main->Tool_LineClick();
    w->modified = false;
    FProportions->FormKeyUp(c.key, c.shift);
    EXPECT_EQ(w->DC->DrawWhich, c.drawWhichAfter) << c.key;
    EXPECT_EQ(w->modified, c.key == VK_RETURN && c.drawWhichAfter == 0) << "only Confirm changes the drawing";
  }
}

// ---- layers window ----------------------------------------------------------------------

TEST_F(ToolTest, TicksKeepOneShownLayerAndTheEditedLayerAmongTheShown) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  TCheckListBox* list = FLayers->CheckLB;
  auto tick = [&](Integer i, bool on) {
    list->SetChecked(i, on);
    FLayers->CheckLBClickCheck();
  };
  ASSERT_TRUE(list->Checked(0));
  // The only shown layer cannot be hidden.
  tick(0, false);
  EXPECT_TRUE(list->Checked(0));
  EXPECT_EQ(dc.Layers[0], 1);
  EXPECT_EQ(dc.Layers[1], 0);

  // Unticking the edited layer hands the editing to the lowest shown one.
  tick(3, true);
  tick(1, true);
  EXPECT_EQ((std::vector<Integer>(dc.Layers.begin(), dc.Layers.begin() + 4)), (std::vector<Integer>{1, 2, 4, 0}));
  list->SetItemIndex(3);
  FLayers->CheckLBClick();
  EXPECT_EQ(dc.Layer, 4);
  tick(3, false);
  EXPECT_EQ(dc.Layer, 1) << "the edited layer is always shown";
  EXPECT_EQ(list->ItemIndex(), 0);

  // Selecting an unticked entry selects the lowest ticked one.
  tick(0, false);
  EXPECT_EQ(dc.Layers[0], 2);
  list->SetItemIndex(6);
  FLayers->CheckLBClick();
  EXPECT_EQ(dc.Layer, 2);

  for (Integer i = 0; i < 10; ++i) tick(i, true);
  for (Integer i = 0; i < 10; ++i) EXPECT_EQ(dc.Layers[static_cast<size_t>(i)], i + 1);

  // The element list follows the edited layer.
  list->SetItemIndex(5);
  FLayers->CheckLBClick();
  EXPECT_EQ(FProperties->Caption(), u"Properties - Layer 6") << "the window says what it is and which layer it lists";
}

TEST_F(ToolTest, WithoutADrawingTheWindowsAreEmptiedAndLocked) {
  TFCADMain* w = Open(100, 40);
  EXPECT_TRUE(FLayers->CheckLB->Enabled());
  EXPECT_TRUE(FProportions->BOK->Enabled());
  EXPECT_NE(FProportions->FieldText(u"LeftSelectx"), u"---");
  w->Close();
  FreeObject(w);
  main->DrawingClosed(nullptr, 0);
  EXPECT_FALSE(FLayers->CheckLB->Enabled());
  EXPECT_EQ(FProperties->Caption(), u"Properties") << "no drawing: no layer";
  for (Integer i = 0; i < 10; ++i) EXPECT_FALSE(FLayers->CheckLB->Checked(i));
  EXPECT_EQ(FLayers->CheckLB->ItemIndex(), 0);
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"---");
  EXPECT_EQ(FProportions->FieldText(u"Distance"), u"---");
  EXPECT_FALSE(FProportions->BOK->Enabled());
  EXPECT_FALSE(FProportions->Edit(u"LeftSelectx")->Enabled());
  EXPECT_EQ(FProperties->spx->Caption(), u"---");
  EXPECT_EQ(FProperties->ComboBox1->Items()->Count(), 0);
  EXPECT_FALSE(FProperties->ComboBox1->Enabled());
  EXPECT_EQ(FPoints->RefPointx->Text(), u"---");
  EXPECT_FALSE(FPoints->SetKnife->Enabled());
}

// ---- element properties window -------------------------------------------------------------

TEST_F(ToolTest, TheChosenItemsPositionNotItsTextPicksTheElement) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  // Two inner elements that read alike in the list.
  Profile(dc, {{0, 10}, {50, 10}, {100, 10}});
  dc.EditedLayer()[2] = dc.EditedLayer()[1];
  dc.LeftReal = {0, 10};
  dc.RightReal = {50, 10};
  main->InitComboBox();
  ASSERT_EQ(FProperties->ComboBox1->Items()->Count(), 2);
  ASSERT_EQ(FProperties->ComboBox1->Items()->Strings(0), FProperties->ComboBox1->Items()->Strings(1));

  struct Case {
    Integer item;
    Integer element;  // -1: none is edited
  } cases[] = {{1, 2}, {0, 1}, {-1, -1}};
  for (const Case& c : cases) {
    for (oLCObjectR& e : dc.EditedLayer()) e.Feed = -1;
    FProperties->ComboBox1->SetItemIndex(c.item);
    FProperties->ComboBox1Change();
    FProperties->Feed->SetItemIndex(1);
    FProperties->FeedReal->SetText(u"250");
    for (size_t i = 0; i < dc.EditedLayer().size(); ++i)
      EXPECT_EQ(dc.EditedLayer()[i].Feed, static_cast<Integer>(i) == c.element ? 250 : -1)
          << "item " << c.item << " element " << i;
  }
  // A selection found on an approach move lists no item and edits nothing.
  dc.LeftReal = dc.EditedLayer()[0].StartPoint;
  dc.RightReal = dc.EditedLayer()[0].EndPoint;
  main->RefreshElementList(w);
  EXPECT_EQ(FProperties->ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(FProperties->Element(), nullptr);
}

TEST_F(ToolTest, DefaultAndNoneMarkTheDrawingModifiedWhenTheyChangeIt) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  oLCObjectR& e = dc.EditedLayer()[1];
  struct Case {
    const char* what;
    Extended feed, speed, threeD;
    std::function<void()> act;
    Extended oLCObjectR::*field;
    Extended after;
    bool modified;
  } cases[] = {
      {"feed default", 250, -1, 0, [&] { FProperties->Feed->SetItemIndex(0); }, &oLCObjectR::Feed, -1, true},
      {"speed default", -1, 900, 0, [&] { FProperties->Speed->SetItemIndex(0); }, &oLCObjectR::Speed, -1, true},
      {"3-D none", -1, -1, 2, [&] { FProperties->None3D->SetChecked(true); }, &oLCObjectR::ThreeD, 0, true},
      {"typed 0 keeps", 250, -1, 0, [&] { FProperties->FeedReal->SetText(u"0"); }, &oLCObjectR::Feed, 250, false},
      {"typed feed", 250, -1, 0, [&] { FProperties->FeedReal->SetText(u"1250.5"); }, &oLCObjectR::Feed, 1250.5,
       true},
      {"3-D typed", -1, -1, 2, [&] { FProperties->Real3D->SetText(u"3"); }, &oLCObjectR::ThreeD, 3, true},
  };
  for (const Case& c : cases) {
    e.Feed = c.feed;
    e.Speed = c.speed;
    e.ThreeD = c.threeD;
    FProperties->ComboBox1->SetItemIndex(0);
    FProperties->ComboBox1Change();
    w->modified = false;
    EXPECT_FALSE(w->modified) << c.what;
    c.act();
    EXPECT_EQ(e.*c.field, c.after) << c.what;
    EXPECT_EQ(w->modified, c.modified) << c.what;
  }
  // Showing an element writes nothing and marks nothing.
  e.Feed = 250;
  w->modified = false;
  FProperties->ComboBox1Change();
  EXPECT_EQ(FProperties->FeedReal->Text(), u"250.0");
  EXPECT_EQ(FProperties->Feed->ItemIndex(), 1);
  EXPECT_FALSE(w->modified);
}

// A feed or speed of -1 is the default: typed under "Set" (also right after
// choosing "Set" for an element at its default), it shows as "Default" once
// it is taken, with its field closed, so that the choice shown is what the
// element holds. Any other value stays "Set".
TEST_F(ToolTest, ARateTypedAsMinusOneShowsAsTheDefault) {
  TFCADMain* w = Open(100, 40);
  oLCObjectR& e = w->DC->EditedLayer()[1];
  struct Case {
    const char* what;
    TRadioGroup* TFProperties::*group;
    TEdit* TFProperties::*edit;
    Extended oLCObjectR::*field;
    Extended before;
    const char16_t* typed;
    Extended held;
    Integer shown;  // the choice: 0 "Default", 1 "Set"
  } cases[] = {
      {"feed 120 to -1", &TFProperties::Feed, &TFProperties::FeedReal, &oLCObjectR::Feed, 120, u"-1", -1, 0},
      {"feed default, Set, -1", &TFProperties::Feed, &TFProperties::FeedReal, &oLCObjectR::Feed, -1, u"-1", -1, 0},
      {"feed default, Set, -1.000", &TFProperties::Feed, &TFProperties::FeedReal, &oLCObjectR::Feed, -1, u"-1.000",
       -1, 0},
      {"speed default, Set, -1", &TFProperties::Speed, &TFProperties::SpeedReal, &oLCObjectR::Speed, -1, u"-1", -1,
       0},
      {"feed default, Set, 250", &TFProperties::Feed, &TFProperties::FeedReal, &oLCObjectR::Feed, -1, u"250", 250, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.Feed = e.Speed = c.before;
    FProperties->ComboBox1->SetItemIndex(0);
    FProperties->ComboBox1Change();
    TRadioGroup* group = FProperties->*c.group;
    TEdit* edit = FProperties->*c.edit;
    if (group->ItemIndex() == 0) {
      group->SetItemIndex(1);
      if (group == FProperties->Feed) FProperties->FeedClick(); else FProperties->SpeedClick();
    }
    ASSERT_FALSE(edit->ReadOnly());
    edit->SetText(c.typed);
    EXPECT_TRUE(FProperties->ApplyTyped());
    EXPECT_EQ(e.*c.field, c.held);
    EXPECT_EQ(group->ItemIndex(), c.shown);
    EXPECT_EQ(edit->ReadOnly(), c.shown == 0);
    // Shown again, the element reads the same.
    FProperties->ComboBox1Change();
    EXPECT_EQ(group->ItemIndex(), c.shown);
  }
  EXPECT_TRUE(messages.empty());
}

// A feed or speed is a rate above 0, or the default's -1: any other value
// below 0 (and 0) is refused with its message when the field is applied,
// and the element, the drawing's modified mark and the undo history stay
// as they were when the field was entered, also when the keys on the way
// passed a value the element takes ("-1" of "-1.5", "10" on the way to
// "0").
TEST_F(ToolTest, AFeedOrSpeedBelowZeroOtherThanTheDefaultIsRefused) {
  TFCADMain* w = Open(100, 40);
  oLCObjectR& e = w->DC->EditedLayer()[1];
  ASSERT_FALSE(GetMessageText(482).empty());
  struct Case {
    const char* what;
    bool speed;
    std::vector<const char16_t*> keys;  // the field's texts as typed, the last one applied
    Integer message;
  } cases[] = {
      {"feed -1.5 at once", false, {u"-1.5"}, 482},
      {"speed -0.5", true, {u"-0.5"}, 482},
      {"feed -250", false, {u"-250"}, 482},
      {"feed -1.5 key by key, past the default", false, {u"-", u"-1", u"-1.", u"-1.5"}, 482},
      {"speed -10 key by key", true, {u"-", u"-1", u"-10"}, 482},
      {"feed 0 after 10", false, {u"1", u"10", u"0"}, 481},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.Feed = e.Speed = 120;
    FProperties->ComboBox1->SetItemIndex(0);
    FProperties->ComboBox1Change();
    TEdit* edit = c.speed ? FProperties->SpeedReal : FProperties->FeedReal;
    TRadioGroup* group = c.speed ? FProperties->Speed : FProperties->Feed;
    w->modified = false;
    const Integer step = w->Undo().UCurrent;
    messages.clear();
    edit->OnEnter(edit);
    for (const char16_t* k : c.keys) edit->SetText(k);
    EXPECT_FALSE(FProperties->ApplyTyped());
    EXPECT_EQ(c.speed ? e.Speed : e.Feed, 120);
    EXPECT_FALSE(w->modified);
    EXPECT_EQ(w->Undo().UCurrent, step) << "no undo step";
    EXPECT_EQ(edit->Text(), u"120.0");
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(messages, (std::vector<std::u16string>{
                            RefusedValueMessage(group->Caption(), c.keys.back(), GetMessageText(c.message))}));
  }
}

// A value typed into a field that leaves the element as it was when the
// field was entered changes nothing: the drawing keeps its modified mark as
// it was, and the history gets no undo step. A value that differs is a
// change and a step.
TEST_F(ToolTest, AnUnchangedValueTypedIntoAFieldChangesNothing) {
  TFCADMain* w = Open(100, 40);
  oLCObjectR& e = w->DC->EditedLayer()[1];
  struct Case {
    const char* what;
    TEdit* TFProperties::*edit;
    std::vector<const char16_t*> keys;  // the field's texts as typed
    bool modifiedBefore;
    bool changes;
    bool entered = true;  // the field had the focus first
  } cases[] = {
      {"feed, the same text", &TFProperties::FeedReal, {u"250"}, false, false},
      {"feed, the same text, the field not entered", &TFProperties::FeedReal, {u"250"}, false, false, false},
      {"feed, another form", &TFProperties::FeedReal, {u"250.000"}, false, false},
      {"feed, key by key", &TFProperties::FeedReal, {u"2", u"25", u"250"}, false, false},
      {"speed, key by key", &TFProperties::SpeedReal, {u"9", u"90", u"900"}, false, false},
      {"3-D, key by key", &TFProperties::Real3D, {u"2", u"2.", u"2.5"}, false, false},
      {"feed, already modified", &TFProperties::FeedReal, {u"2", u"250"}, true, false},
      {"feed, another value", &TFProperties::FeedReal, {u"2", u"26", u"260"}, false, true},
      {"3-D, another value", &TFProperties::Real3D, {u"3"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.Feed = 250;
    e.Speed = 900;
    e.ThreeD = 2.5;
    FProperties->ComboBox1->SetItemIndex(0);
    FProperties->ComboBox1Change();
    TEdit* edit = FProperties->*c.edit;
    const Extended before = c.edit == &TFProperties::FeedReal ? e.Feed : c.edit == &TFProperties::SpeedReal ? e.Speed : e.ThreeD;
    w->modified = c.modifiedBefore;
    const Integer step = w->Undo().UCurrent;
    if (c.entered) edit->OnEnter(edit);
    for (const char16_t* k : c.keys) edit->SetText(k);
    EXPECT_TRUE(FProperties->ApplyTyped());
    const Extended after = c.edit == &TFProperties::FeedReal ? e.Feed : c.edit == &TFProperties::SpeedReal ? e.Speed : e.ThreeD;
    EXPECT_EQ(after, c.changes ? TextToFloat(c.keys.back()) : before);
    EXPECT_EQ(w->modified, c.modifiedBefore || c.changes);
    EXPECT_EQ(w->Undo().UCurrent, step + (c.changes ? 1 : 0));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(ToolTest, ChoosingAnElementMarksItUnlessAConstructionIsPending) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  Profile(dc, {{0, 10}, {30, 10}, {30, 15}, {100, 15}});
  dc.LeftReal = {0, 10};
  dc.RightReal = {30, 10};
  main->InitComboBox();
  FProperties->ComboBox1->SetItemIndex(2);
  FProperties->ComboBox1Change();
  EXPECT_EQ(dc.SelectedPart, 3);
  EXPECT_EQ(dc.LeftReal, (oMyPoint{30, 15}));
  EXPECT_EQ(dc.RightReal, (oMyPoint{100, 15}));
  EXPECT_EQ(FProportions->FieldText(u"LeftSelectx"), u"30.000") << "the coordinate window follows";

  main->Tool_LineClick();
  const oMyPoint left = dc.LeftReal;
  FProperties->ComboBox1->SetItemIndex(0);
  FProperties->ComboBox1Change();
  EXPECT_EQ(FProperties->spx->Caption(), u"0.000");
  EXPECT_EQ(dc.LeftReal, left) << "a pending construction keeps the marked points";
}

// ---- points window -----------------------------------------------------------------------------

TEST_F(ToolTest, ApproachPointsAreCheckedEachSideOnItsOwn) {
  struct Case {
    const char* what;
    bool free;
    const char16_t *lz, *lx, *rz, *rx;
    bool leftTaken, rightTaken;
  } cases[] = {
      {"both valid", false, u"-3", u"30", u"104", u"30", true, true},
      {"left at the stock width", false, u"100", u"30", u"104", u"30", false, true},
      {"right at 0", false, u"-3", u"30", u"0", u"30", true, false},
      {"left right of the face gap", false, u"2", u"30", u"104", u"30", false, true},
      {"left below the axis", false, u"-3", u"-5", u"104", u"30", false, true},
      {"free: below the axis", true, u"2", u"-5", u"104", u"30", true, true},
      {"both refused", false, u"100", u"30", u"0", u"30", false, false},
  };
  for (const Case& c : cases) {
    TFCADMain* w = Open(100, 40);
    TDrawCurve& dc = *w->DC;
    main->SS->FreeLeadingPoint = c.free;
    messages.clear();
    const oMyPoint left = dc.LayerObjects(3).front().StartPoint, right = dc.LayerObjects(3).back().EndPoint;
    w->modified = false;
    FPoints->KnifePointLeftx->SetText(c.lz);
    FPoints->KnifePointLefty->SetText(c.lx);
    FPoints->KnifePointRightx->SetText(c.rz);
    FPoints->KnifePointRighty->SetText(c.rx);
    FPoints->SetKnifeClick();
    EXPECT_TRUE(w->modified) << c.what;
    EXPECT_EQ(messages.size(), (c.leftTaken ? 0u : 1u) + (c.rightTaken ? 0u : 1u)) << c.what;
    for (Integer n = 1; n <= 10; ++n) {
      const oMyPoint l = dc.LayerObjects(n).front().StartPoint, r = dc.LayerObjects(n).back().EndPoint;
      EXPECT_EQ(l, (c.leftTaken ? oMyPoint{TextToFloat(c.lz), TextToFloat(c.lx)} : left)) << c.what << n;
      EXPECT_EQ(r, (c.rightTaken ? oMyPoint{TextToFloat(c.rz), TextToFloat(c.rx)} : right)) << c.what << n;
    }
    FreeObject(w);
  }
}

// The refusals of the approach points are texts of the language, so that a
// translation replaces them.
TEST_F(ToolTest, ApproachPointRefusalsComeFromTheMessagesFile) {
  const std::string translated = dir + "/messages.msg";
  {
    std::ofstream out(translated, std::ios::binary);
    out << "[Messages]\r\nMessage740=Links nein\r\nMessage741=Rechts nein\r\n";
  }
  SetMessagesFile(FromUtf8(translated));
  TFCADMain* w = Open(100, 40);
  messages.clear();
  FPoints->KnifePointLeftx->SetText(u"100");
  FPoints->KnifePointLefty->SetText(u"30");
  FPoints->KnifePointRightx->SetText(u"0");
  FPoints->KnifePointRighty->SetText(u"30");
  EXPECT_FALSE(FPoints->SetKnifeClick());
  SetMessagesFile(kEnglishMessages);
  EXPECT_EQ(messages, (std::vector<std::u16string>{u"Links nein", u"Rechts nein"}));
  FreeObject(w);
}

TEST_F(ToolTest, TypingTheReferencePointMarksTheDrawingModified) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  dc.ReferencniBod = {120, 30};
  FPoints->ShowPoints();
  w->modified = false;
  FPoints->SetRefClick();
  EXPECT_FALSE(w->modified) << "the same point again changes nothing";
  FPoints->RefPointx->SetText(u"130.5");
  FPoints->RefPointy->SetText(u"25");
  FPoints->SetRefClick();
  EXPECT_EQ(dc.ReferencniBod, (oMyPoint{130.5, 25}));
  EXPECT_TRUE(w->modified);
}

TEST_F(ToolTest, OkWithoutTypingKeepsThePointsExactAndATypedFieldIsTakenAsTyped) {
  // Values with more decimals than the fields show: an untouched field
  // stands for the exact value, a typed one for its text.
  struct Case {
    const char* what;
    bool inch;
    const char16_t* typedRefX;  // nullptr: left as shown
  } cases[] = {
      {"millimetres, untouched", false, nullptr},
      {"inches, untouched", true, nullptr},
      {"millimetres, one field typed", false, u"28.5"},
  };
  for (const Case& c : cases) {
    main->SS->Inch = c.inch;
    TFCADMain* w = Open(100, 40);
    TDrawCurve& dc = *w->DC;
    const Extended root2 = std::sqrt(2.0L);
    dc.ReferencniBod = {20 * root2, 10 * root2};
    for (Integer n = 1; n <= 10; ++n) {
      dc.LayerObjects(n).front().StartPoint = {-1 / 3.0L, 20 * root2};
      dc.LayerObjects(n).back().EndPoint = {100 + 1 / 7.0L, 20 * root2};
    }
    FPoints->ShowPoints();
    const oMyPoint ref = dc.ReferencniBod;
    const oMyPoint left = dc.LayerObjects(1).front().StartPoint, right = dc.LayerObjects(1).back().EndPoint;
    w->modified = false;
    if (c.typedRefX) FPoints->RefPointx->SetText(c.typedRefX);
    FPoints->SetRefClick();
    EXPECT_EQ(dc.ReferencniBod, (c.typedRefX ? oMyPoint{TextToFloat(c.typedRefX), ref.y} : ref)) << c.what;
    EXPECT_EQ(w->modified, c.typedRefX != nullptr) << c.what;
    FPoints->SetKnifeClick();
    for (Integer n = 1; n <= 10; ++n) {
      EXPECT_EQ(dc.LayerObjects(n).front().StartPoint, left) << c.what << n;
      EXPECT_EQ(dc.LayerObjects(n).back().EndPoint, right) << c.what << n;
    }
    EXPECT_TRUE(messages.empty()) << c.what;
    FreeObject(w);
  }
}

// What a user types is a number as written or none at all: a thousands
// separator, a second separator, a sign inside or an empty field is refused
// with a message naming the field, and nothing is stored or marked.
TEST_F(ToolTest, TypedTextsThatAreNoNumbersAreRefusedNamingTheField) {
  const std::vector<const char16_t*> refused = {u"1,234.5", u"1.2.3", u"12-5", u"", u"1e5"};
  const auto refusedOnce = [&](const String& field, const String& typed, const char* what) {
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_EQ(messages[0], NotANumberMessage(field, typed)) << what;
    EXPECT_EQ(messages[0].rfind(u"is not a number."), messages[0].size() - 16) << ToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(u"\"" + typed + u"\""), std::u16string::npos) << ToUtf8(messages[0]);
  };
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  FPoints->PrehodLabely();
  for (const char16_t* typed : refused) {
    SCOPED_TRACE(ToUtf8(typed));
    // The reference point.
    dc.ReferencniBod = {120, 30};
    FPoints->ShowPoints();
    w->modified = false;
    messages.clear();
    FPoints->RefPointx->SetText(typed);
    FPoints->SetRefClick();
    refusedOnce(FPoints->Label5->Caption(), typed, "reference point");
    EXPECT_EQ(dc.ReferencniBod, (oMyPoint{120, 30}));
    EXPECT_FALSE(w->modified);

    // The approach points: one field of four refuses them all.
    FPoints->ShowPoints();
    const oMyPoint left = dc.EditedLayer().front().StartPoint;
    messages.clear();
    FPoints->KnifePointRighty->SetText(typed);
    FPoints->KnifePointLeftx->SetText(u"-3");
    FPoints->SetKnifeClick();
    refusedOnce(FPoints->Label4->Caption(), typed, "approach point");
    EXPECT_EQ(dc.EditedLayer().front().StartPoint, left);
    EXPECT_FALSE(w->modified);

    // A border of a construction.
    main->Tool_LineClick();
    ASSERT_EQ(FProportions->PanelKind, 1);
    const oMousePointsReal before = dc.MPointsReal;
    messages.clear();
    FProportions->Edit(u"LineLeftPointy")->SetText(typed);
    FProportions->SetEdited(u"LineLeftPointy", true);
    FProportions->BOKClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find(u"Left point"), 0u) << ToUtf8(messages[0]);
    EXPECT_NE(messages[0].find(u"is not a number"), std::u16string::npos) << ToUtf8(messages[0]);
    EXPECT_EQ(dc.MPointsReal, before);
    main->BackDrawingBtnClick();

    // A feed: a number on the way ("12" of "12-5") is taken as typed, but
    // leaving the field with no number takes it back, refuses the text and
    // shows the element's feed again.
    oLCObjectR& e = dc.EditedLayer()[1];
    e.Feed = 250;
    FProperties->ComboBox1->SetItemIndex(0);
    FProperties->ComboBox1Change();
    w->modified = false;
    messages.clear();
    FProperties->FeedReal->OnEnter(FProperties->FeedReal);
    FProperties->FeedReal->SetText(u"12");
    EXPECT_EQ(e.Feed, 12);
    FProperties->FeedReal->SetText(typed);
    EXPECT_EQ(e.Feed, 12) << "nothing taken from a text that is no number";
    FProperties->FeedReal->OnExit(FProperties->FeedReal);
    EXPECT_EQ(e.Feed, 250);
    EXPECT_FALSE(w->modified);
    EXPECT_EQ(FProperties->FeedReal->Text(), u"250.0");
    if (String(typed).empty()) {
      EXPECT_TRUE(messages.empty()) << "an emptied field only goes back";
    } else {
      refusedOnce(FProperties->Feed->Caption(), typed, "feed");
    }
  }
  // A single comma is the decimal separator.
  messages.clear();
  FPoints->RefPointx->SetText(u"130,5");
  FPoints->RefPointy->SetText(u" 25 ");
  FPoints->SetRefClick();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(dc.ReferencniBod, (oMyPoint{130.5, 25}));
  FProperties->Speed->SetItemIndex(1);
  FProperties->SpeedReal->SetText(u"1200,25");
  EXPECT_EQ(dc.EditedLayer()[1].Speed, 1200.25L);
}

TEST_F(ToolTest, PointLabelsFollowTheTurningModeAndTheKeyFilter) {
  Open(100, 40, true);
  FPoints->PrehodLabely();
  EXPECT_EQ(FPoints->Label1->Caption(), u"Left approach point X");
  EXPECT_EQ(FPoints->Label2->Caption(), u"Left approach point Z");
  EXPECT_EQ(FPoints->Label6->Caption(), u"Reference point Z");
  // The filter drops no key: a text that is no number is refused whole on
  // OK, never turned into another number by a key left out ("1e5" into 15).
  for (const Char key : {u'7', u'.', u',', u'-', Char(8), u'e', u'E', u'+', u'a', u' '}) {
    Char c = key;
    FPoints->KnifePointLeftxKeyPress(c);
    EXPECT_EQ(c, key) << static_cast<int>(key);
  }
}

TEST_F(ToolTest, APointTypedWithAnExponentIsRefusedNotShortened) {
  TFCADMain* w = Open(100, 40);
  TDrawCurve& dc = *w->DC;
  FPoints->PrehodLabely();
  // Typed key by key, as the field receives them.
  auto type = [](TEdit* field, const String& keys) {
    String text;
    for (Char key : keys) {
      FPoints->KnifePointLeftxKeyPress(key);
      if (key != 0) text.push_back(key);
    }
    field->SetText(text);
  };
  for (const char16_t* typed : {u"1e5", u"2E1", u"1" u"0000000000000000000000000000000000000000000000000000000000"
                                                 u"0000000000000000000000000000000000000000000000000000000000000"
                                                 u"0000000000000000000000000000000000000000000000000000000000000"
                                                 u"0000000000000000000000000000000000000000000000000000000000000"
                                                 u"0000000000000000000000000000000000000000000000000000000000000"
                                                 u"0000000000000000000000000000000000000000000000000000000000000"
                                                 u"00000000000000000000000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(ToUtf8(typed));
    dc.ReferencniBod = {120, 30};
    FPoints->ShowPoints();
    w->modified = false;
    messages.clear();
    type(FPoints->RefPointx, typed);
    FPoints->SetRefClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(u"is not a number"), std::u16string::npos) << ToUtf8(messages[0]);
    EXPECT_EQ(dc.ReferencniBod, (oMyPoint{120, 30}));
    EXPECT_FALSE(w->modified);
  }
}

// ---- following the drawing windows ----------------------------------------------------------

TEST_F(ToolTest, TheToolWindowsFollowTheActiveDrawingAndTheViewCommands) {
  TFCADMain* a = Open(100, 40);
  main->Tool_ArcClick();
  EXPECT_EQ(FProportions->PanelKind, 2);
  TFCADMain* b = Open(200, 60);
  EXPECT_EQ(FProportions->PanelKind, 0) << "a newly opened drawing starts without a tool";
  EXPECT_EQ(FProportions->FieldText(u"RightSelectx"), u"200.000");
  main->DrawingActivated(a);
  EXPECT_EQ(FProportions->PanelKind, 2) << "the panel of the active drawing's tool";
  EXPECT_EQ(FProportions->Height(), FProportions->Panel(2)->Height() + 65);
  EXPECT_EQ(FProportions->BOK->Top(), FProportions->Height() - 55);
  (void)b;

  struct View {
    const char16_t* item;
    TForm* window;
  } views[] = {{u"PropertiesBtn", FProperties},
               {u"LayersBtn", FLayers},
               {u"PointsBtn", FPoints},
               {u"ProportionsBtn", FProportions}};
  for (const View& v : views) {
    TAdvToolBarButton* button = main->ToolBarButton(v.item);
    ASSERT_NE(button, nullptr) << ToUtf8(v.item);
    v.window->Hide();
    // A press puts the button down before its click runs.
    button->SetDown(true);
    button->Click();
    EXPECT_TRUE(v.window->Visible()) << ToUtf8(v.item);
    EXPECT_TRUE(button->Down());
    v.window->Close();
    EXPECT_FALSE(v.window->Visible()) << "closing hides";
    EXPECT_FALSE(button->Down()) << "and releases the button";
    button->SetDown(true);
    button->Click();
    button->SetDown(false);
    button->Click();
    EXPECT_FALSE(v.window->Visible()) << "a button let up hides its window";
  }
}

TEST_F(ToolTest, LayerEntriesTakeTheirWordFromTheMessagesAndKeepTheirTicks) {
  TFCADMain* w = Open(100, 40);
  FLayers->CheckLB->SetChecked(2, true);
  FLayers->CheckLBClickCheck();
  FLayers->CheckLB->SetItemIndex(2);
  FLayers->CheckLBClick();
  FLayers->Show();
  EXPECT_EQ(FLayers->CheckLB->Items()->Strings(2), u"Layer 3");
  EXPECT_TRUE(FLayers->CheckLB->Checked(2)) << "the ticks survive the rebuild";
  EXPECT_EQ(FLayers->CheckLB->ItemIndex(), 2);
  EXPECT_EQ(w->DC->Layer, 3);
  FLayers->Hide();
  // Without the message the entries keep the texts they were built with.
  auto* bare = CreateObject<TFLayers>(nullptr, static_cast<TToolWindowHost*>(main));
  SetMessagesFile(String());
  bare->Show();
  EXPECT_EQ(bare->CheckLB->Items()->Strings(0), u"Layer1");
  EXPECT_EQ(bare->CheckLB->Items()->Strings(9), u"Layer10");
  FreeObject(bare);
}

TEST_F(ToolTest, UndoAndTheToolWindowsActivationFollowTheDrawing) {
  TFCADMain* w = Open(100, 40);
  main->Tool_LineClick();
  main->ConfirmDrawingBtnClick();
  main->Tool_ArcClick();
  ASSERT_EQ(FProportions->PanelKind, 2);
  main->UndoBtnClick();
  EXPECT_EQ(FProportions->PanelKind, 0) << "a loaded snapshot shows the selection panel";
  EXPECT_GT(FProperties->ComboBox1->Items()->Count(), 0);

  // While a tool window is active the mouse cannot move the construction.
  ASSERT_TRUE(static_cast<bool>(w->Im->OnMouseMove));
  FProportions->OnActivate(FProportions);
  EXPECT_FALSE(static_cast<bool>(w->Im->OnMouseMove));
  FProportions->OnDeactivate(FProportions);
  EXPECT_TRUE(static_cast<bool>(w->Im->OnMouseMove));
  FPoints->OnActivate(FPoints);
  EXPECT_FALSE(static_cast<bool>(w->Im->OnMouseMove));
  FPoints->OnDeactivate(FPoints);
  EXPECT_TRUE(static_cast<bool>(w->Im->OnMouseMove));
}

// Undo and Redo keep the user's border marker and snap it onto the loaded
// contour: the coordinate window shows where it ends up, not where it was.
TEST_F(ToolTest, UndoAndRedoShowTheMarkersWhereTheyEndUp) {
  TFCADMain* w = Open(100, 40);
  main->Tool_LineClick();
  main->ConfirmDrawingBtnClick();
  ASSERT_TRUE(main->Item(u"Undo1")->Enabled());
  for (const bool undo : {true, false}) {
    w->DC->MainBorder = 0;
    const Extended off = w->DC->LeftReal.y += 5;  // off the contour
    if (undo)
      main->UndoBtnClick();
    else
      main->RedoBtnClick();
    ASSERT_GT(std::abs(w->DC->LeftReal.y - off), 1) << "the marker was not snapped onto the contour";
    EXPECT_EQ(FProportions->FieldText(u"LeftSelecty"), ShownNumber(w->DC->LeftReal.y, w->DC->NumbersInInch))
        << "the coordinate window shows the marker before it was snapped";
  }
}

// ---- edits of the tool windows are undo steps -----------------------------------

// Every edit a tool window makes to what the drawing's file holds is an undo
// step of its own, after a confirmed construction: the file saved after the
// edit, after Undo and after Redo is the file after the edit, the file
// before it, and the file after it again, and the window shows the value of
// the drawing as loaded.
TEST_F(ToolTest, EachToolWindowEditIsAnUndoStepOfItsOwn) {
  const auto typeFeed = [](TEdit* field, TRadioGroup* group, const char16_t* text) {
    group->SetItemIndex(1);
    if (group == FProperties->Feed) FProperties->FeedClick(); else FProperties->SpeedClick();
    field->OnEnter(field);
    field->SetText(text);
  };
  struct Case {
    const char* what;
    std::function<void(TDrawCurve&)> before;  // an earlier edit, recorded as a step
    std::function<void()> edit;
    std::function<String()> shown;  // what the window shows of the value edited
  } cases[] = {
      {"right approach point, OK", nullptr,
       [] {
         FPoints->KnifePointRightx->SetText(u"110");
         FPoints->SetKnifeClick();
       },
       [] { return FPoints->KnifePointRightx->Text(); }},
      {"left approach point, its field left", nullptr,
       [] {
         FPoints->KnifePointLefty->SetText(u"31");
         FPoints->KnifePointLefty->OnExit(FPoints->KnifePointLefty);
       },
       [] { return FPoints->KnifePointLefty->Text(); }},
      {"reference point, OK", nullptr,
       [] {
         FPoints->RefPointy->SetText(u"12");
         FPoints->SetRefClick();
       },
       [] { return FPoints->RefPointy->Text(); }},
      {"a layer shown", nullptr,
       [] {
         FLayers->CheckLB->SetChecked(3, true);
         FLayers->CheckLBClickCheck();
       },
       [] { return String(FLayers->CheckLB->Checked(3) ? u"ticked" : u"not ticked"); }},
      {"a layer hidden", [](TDrawCurve& dc) { dc.Layers = {1, 4}; },
       [] {
         FLayers->CheckLB->SetChecked(3, false);
         FLayers->CheckLBClickCheck();
       },
       [] { return String(FLayers->CheckLB->Checked(3) ? u"ticked" : u"not ticked"); }},
      {"feed typed, its field left", nullptr,
       [&] {
         typeFeed(FProperties->FeedReal, FProperties->Feed, u"250");
         FProperties->FeedReal->OnExit(FProperties->FeedReal);
       },
       [] { return FProperties->FeedReal->Text(); }},
      {"speed typed, the window left", nullptr,
       [&] {
         typeFeed(FProperties->SpeedReal, FProperties->Speed, u"1200");
         FProperties->OnDeactivate(FProperties);
       },
       [] { return FProperties->SpeedReal->Text(); }},
      {"3-D value typed, then Save", nullptr,
       [] {
         FProperties->Custom3D->SetChecked(true);
         FProperties->Custom3DClick();
         FProperties->Real3D->SetText(u"2.5");
       },
       [] { return FProperties->Real3D->Text(); }},
      {"feed back to its default",
       [](TDrawCurve& dc) {
         for (size_t i = 1; i + 1 < dc.EditedLayer().size(); ++i) dc.EditedLayer()[i].Feed = 300;
       },
       [] {
         FProperties->Feed->SetItemIndex(0);
         FProperties->FeedClick();
       },
       [] { return FProperties->FeedReal->Text(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFCADMain* w = Open(100, 40);
    TDrawCurve& dc = *w->DC;
    const std::string path = ToUtf8(w->Caption());
    const auto saved = [&] {
      main->ToolButton3Click();
      return ReadBytes(path);
    };
    main->Tool_LineClick();
    main->ConfirmDrawingBtnClick();
    ASSERT_FALSE(dc.drawtest);
    if (c.before) {
      c.before(dc);
      w->SaveNextStep();
      main->DrawingActivated(w);
    }
    const std::string before = saved();
    const String shownBefore = c.shown();
    c.edit();
    const std::string after = saved();
    ASSERT_NE(after, before) << "the edit changed nothing the file holds";
    const String shownAfter = c.shown();
    ASSERT_NE(shownAfter, shownBefore);
    main->UndoBtnClick();
    EXPECT_EQ(saved(), before) << "Undo takes back exactly the edit";
    EXPECT_EQ(c.shown(), shownBefore) << "after Undo";
    main->RedoBtnClick();
    EXPECT_EQ(saved(), after) << "Redo brings the edit back";
    EXPECT_EQ(c.shown(), shownAfter) << "after Redo";
    EXPECT_TRUE(messages.empty());
    FreeObject(w);
  }
}

// ---- typed values count wherever the user goes -----------------------------------

namespace {

// The focus goes from one field of a window to another, as a click or Tab
// moves it: the window names the field entered, then the one left hears it.
void MoveToField(TEdit* From, TEdit* To) {
  GetParentForm(To)->SetActiveControl(To);
  if (From->OnExit) From->OnExit(From);
}

// Handles messages until done answers true, within the bound of a wait on
// a loaded machine.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kestrane_test::kEventBoundMs);
  while (!done() && std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// A typed field of a tool window and the value of the drawing it stands for.
struct TTypedField {
  const char* what;
  std::function<TEdit*()> field;
  std::function<void()> prepare;  // makes the field editable
  std::function<Extended(const oMyPoint& ref, const oLCObjects& layers)> value;
};

std::vector<TTypedField> TypedFields() {
  // The feed of the one element whose feed is set (-1: none is): Confirm
  // rebuilds the element list.
  const auto feed = [](const oLCObjects& l) {
    for (const oLCObjectR& e : l[0])
      if (e.Feed != -1) return e.Feed;
    return Extended(-1);
  };
  return {
      {"right approach point Z", [] { return FPoints->KnifePointRightx; }, nullptr,
       [](const oMyPoint&, const oLCObjects& l) { return l[0].back().EndPoint.x; }},
      {"reference point X", [] { return FPoints->RefPointy; }, nullptr,
       [](const oMyPoint& ref, const oLCObjects&) { return ref.y; }},
      {"feed",
       [] { return FProperties->FeedReal; },
       [] {
         FProperties->Feed->SetItemIndex(1);
         FProperties->FeedClick();
       },
       [feed](const oMyPoint&, const oLCObjects& l) { return feed(l); }},
  };
}

// A command that reads the drawing: run runs it and answers whether it went
// on to read the drawing; then the value the drawing had for it (the file
// saved, the window opened).
struct TReadingCommand {
  const char* what;
  std::function<bool(TFMain*, TFCADMain*, const TTypedField&, Extended& read)> run;
};

// Messages other than the close query go to Messages.
std::vector<TReadingCommand> ReadingCommands(const std::string& dir, std::vector<std::u16string>& Messages) {
  const auto fromFile = [](const TTypedField& f, const String& path) {
    const TDrawingFileImage d = ReadDrawingFile(path);
    return f.value(d.ReferencniBod, d.LCObjects);
  };
  const auto modal = [](std::function<TForm*()> form, std::function<void()> open, std::function<Extended()> value,
                        Extended& read) {
    bool answered = false, opened = false;
    AnswerNextModal([&] {
      TForm* f = form();
      opened = f && f->Visible();
      if (opened) {
        read = value();
        f->Close();
      }
      answered = true;
    });
    open();
    EXPECT_TRUE(PumpUntil([&] { return answered; }));
    return opened;
  };
  return {
      {"Save",
       [fromFile](TFMain* main, TFCADMain* w, const TTypedField& f, Extended& read) {
         const std::string old = ReadBytes(ToUtf8(w->Caption()));
         main->ToolButton3Click();
         read = fromFile(f, w->Caption());
         return ReadBytes(ToUtf8(w->Caption())) != old;
       }},
      {"Save as",
       [fromFile, dir](TFMain* main, TFCADMain*, const TTypedField& f, Extended& read) {
         const String to = FromUtf8(dir + "/saved-as.dw1");
         fs::remove(ToUtf8(to));
         bool asked = false;
         platform::SetDialogScript([&](const platform::DialogRequest&, platform::DialogReply& r) {
           asked = true;
           r.files = {to};
           return true;
         });
         main->Saveas1Click();
         platform::SetDialogScript(nullptr);
         if (asked) read = fromFile(f, to);
         return asked;
       }},
      {"Print",
       [modal](TFMain* main, TFCADMain* w, const TTypedField& f, Extended& read) {
         return modal([] { return static_cast<TForm*>(FPrintForm); }, [main] { main->Print1Click(); },
                      [w, &f] { return f.value(w->DC->ReferencniBod, w->DC->LCObjects); }, read);
       }},
      {"CAM centre",
       [modal](TFMain* main, TFCADMain* w, const TTypedField& f, Extended& read) {
         return modal([] { return static_cast<TForm*>(FCAMC); }, [main] { ShowCamCentre(main); },
                      [w, &f] { return f.value(w->DC->ReferencniBod, w->DC->LCObjects); }, read);
       }},
      {"Confirm",
       [](TFMain* main, TFCADMain* w, const TTypedField& f, Extended& read) {
         main->ConfirmDrawingBtnClick();
         read = f.value(w->DC->ReferencniBod, w->DC->LCObjects);
         return !w->DC->drawtest;
       }},
      {"Close",
       [&Messages](TFMain* main, TFCADMain* w, const TTypedField& f, Extended& read) {
         bool asked = false;
         platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
           if (text.find(GetMessageText(4)) == 0)
             asked = true;
           else
             Messages.push_back(text);
           return IDCANCEL;
         });
         main->Close1Click();
         read = f.value(w->DC->ReferencniBod, w->DC->LCObjects);
         return asked;
       }},
  };
}

}  // namespace

// A value typed into a field of the points or the properties window and not
// applied there counts once the user leaves the field or the window, and
// before any command that reads the drawing: the drawing, and so the file
// saved, holds what the field shows.
TEST_F(ToolTest, ATypedValueCountsOnceTheUserGoesElsewhere) {
  const std::vector<std::pair<const char*, std::function<void(TEdit*)>>> leaving = {
      {"the field left",
       [](TEdit* e) {
         // For none of the window's fields or page tabs: the focus the
         // window names as going to is none of them.
         static_cast<TForm*>(e->Owner())->SetActiveControl(nullptr);
         if (e->OnExit) e->OnExit(e);
       }},
      {"the window left",
       [](TEdit* e) {
         auto* window = static_cast<TForm*>(e->Owner());
         window->OnDeactivate(window);
       }},
      {"a neighbour field entered, then the window left",
       [](TEdit* e) {
         auto* window = static_cast<TForm*>(e->Owner());
         TEdit* neighbour = e == FPoints->KnifePointRightx ? FPoints->KnifePointRighty
                            : e == FPoints->RefPointy      ? FPoints->RefPointx
                                                           : FProperties->SpeedReal;
         MoveToField(e, neighbour);
         window->OnDeactivate(window);
         window->SetActiveControl(nullptr);
       }},
  };
  const std::vector<TReadingCommand> commands = ReadingCommands(dir, messages);
  for (const TTypedField& f : TypedFields()) {
    const auto run = [&](const char* how, const std::function<bool(TFCADMain*, Extended&)>& go) {
      SCOPED_TRACE(std::string(f.what) + ", " + how);
      TFCADMain* w = Open(100, 40);
      main->ToolButton3Click();
      main->Tool_LineClick();
      messages.clear();
      if (f.prepare) f.prepare();
      TEdit* field = f.field();
      field->SetText(u"112");
      Extended read = 0;
      EXPECT_TRUE(go(w, read));
      EXPECT_EQ(read, 112.0L);
      EXPECT_EQ(f.value(w->DC->ReferencniBod, w->DC->LCObjects), 112.0L);
      EXPECT_NE(field->Text(), u"112") << "the field shows the value as the window writes it";
      EXPECT_TRUE(messages.empty());
      platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
        messages.push_back(text);
        return IDOK;
      });
      if (w->DC->drawtest) main->BackDrawingBtnClick();
      FreeObject(w);
    };
    for (const auto& [how, leave] : leaving)
      run(how, [&, leave = leave](TFCADMain* w, Extended& read) {
        leave(f.field());
        read = f.value(w->DC->ReferencniBod, w->DC->LCObjects);
        return true;
      });
    for (const TReadingCommand& c : commands)
      // The line confirmed replaces the element whose feed was typed.
      if (!(f.field() == FProperties->FeedReal && std::string(c.what) == "Confirm"))
        run(c.what, [&](TFCADMain* w, Extended& read) { return c.run(main, w, f, read); });
  }
}

// Escape in a tool window's field throws away what was typed there: the
// field shows what the drawing holds again, the drawing is as it was (not
// marked, no undo step), and neither leaving the window nor a command that
// reads the drawing takes the typed value afterwards. The fields of the
// points and properties windows, a border of the coordinate window without a
// construction, and a line's end while the Line tool runs (which goes on).
TEST_F(ToolTest, EscapeInAFieldThrowsAwayWhatWasTyped) {
  struct TCase {
    std::string what;
    bool construction;
    std::function<TEdit*()> field;
    std::function<void()> prepare;
    std::function<Extended(const TDrawCurve&)> value;
  };
  std::vector<TCase> cases;
  for (const TTypedField& f : TypedFields())
    cases.push_back({f.what, true, f.field, f.prepare,
                     [value = f.value](const TDrawCurve& dc) { return value(dc.ReferencniBod, dc.LCObjects); }});
  cases.push_back({"main border Z", false, [] { return FProportions->Edit(u"LeftSelectx"); }, nullptr,
                   [](const TDrawCurve& dc) { return dc.MainBorder == 0 ? dc.LeftReal.x : dc.RightReal.x; }});
  cases.push_back({"the line's left point X", true, [] { return FProportions->Edit(u"LineLeftPointy"); }, nullptr,
                   [](const TDrawCurve& dc) { return dc.MPointsReal[0].y; }});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TFCADMain* w = Open(100, 40);
    main->ToolButton3Click();
    if (c.construction) main->Tool_LineClick();
    messages.clear();
    if (c.prepare) c.prepare();
    TEdit* field = c.field();
    ASSERT_NE(field, nullptr);
    const String shown = field->Text();
    const Extended before = c.value(*w->DC);
    const TUndoHistory& undo = w->Undo();
    const Integer step = undo.UCurrent, steps = undo.UMax;
    if (field->OnEnter) field->OnEnter(field);
    field->SetText(u"12.5");
    Word key = VK_ESCAPE;
    ASSERT_TRUE(field->OnKeyDown);
    field->OnKeyDown(field, key, TShiftState{});
    EXPECT_EQ(field->Text(), shown);
    EXPECT_EQ(c.value(*w->DC), before);
    auto* window = static_cast<TForm*>(field->Owner());
    window->OnDeactivate(window);
    EXPECT_TRUE(main->ApplyToolWindowsTyped());
    EXPECT_EQ(c.value(*w->DC), before) << "what was typed was applied after Escape";
    EXPECT_EQ(field->Text(), shown);
    EXPECT_FALSE(w->modified);
    EXPECT_EQ(undo.UCurrent, step);
    EXPECT_EQ(undo.UMax, steps);
    EXPECT_EQ(w->DC->drawtest, c.construction);
    EXPECT_TRUE(messages.empty());
    if (w->DC->drawtest) main->BackDrawingBtnClick();
    FreeObject(w);
  }
}

// Fields a window reads together (two borders, a point's coordinates, the
// approach points with the reference point) are applied together: moving
// from one to the next applies nothing and says nothing, so a pair that is
// wrong only half-typed (the main border typed as the second border's value
// before the second border is typed) is never refused; leaving the window,
// its OK (Enter) or a command applies all of it, as one step of the undo
// history.
TEST_F(ToolTest, FieldsReadTogetherAreAppliedTogetherWhenTheUserLeavesTheWindow) {
  struct Typing {
    std::function<TEdit*()> field;
    std::function<String(const TDrawCurve&)> text;
  };
  // What the drawing holds of the fields, to compare before and after.
  using Holds = std::function<std::vector<Extended>(const TDrawCurve&)>;
  const Holds borders = [](const TDrawCurve& dc) {
    return std::vector<Extended>{dc.LeftReal.x, dc.RightReal.x, Extended(dc.MainBorder)};
  };
  const Holds points = [](const TDrawCurve& dc) {
    return std::vector<Extended>{dc.EditedLayer().back().EndPoint.x, dc.EditedLayer().back().EndPoint.y,
                                 dc.ReferencniBod.x, dc.ReferencniBod.y};
  };
  const auto typed = [](const char16_t* text) { return [text](const TDrawCurve&) { return String(text); }; };
  struct Case {
    const char* what;
    std::vector<Typing> typing;
    Holds holds;
    std::vector<Extended> expected;  // NaN: as before
    bool undone;                     // one Undo takes all of it back
  } cases[] = {
      {"the main border as the second border, then the second border",
       {{[] { return FProportions->Edit(u"LeftSelectx"); },
         [](const TDrawCurve& dc) { return ShownNumber(dc.RightReal.x, false); }},
        {[] { return FProportions->Edit(u"RightSelectx"); }, typed(u"30")}},
       borders, {30, 100, 1}, false},
      {"an approach point's Z and X",
       {{[] { return FPoints->KnifePointRightx; }, typed(u"110")},
        {[] { return FPoints->KnifePointRighty; }, typed(u"25")}},
       points, {110, 25, NAN, NAN}, true},
      {"an approach point, then the reference point on the other page",
       {{[] { return FPoints->KnifePointRightx; }, typed(u"112")},
        {[] { return FPoints->RefPointy; }, typed(u"12")}},
       points, {112, NAN, NAN, 12}, true},
  };
  const std::vector<std::pair<const char*, std::function<void(TEdit* last)>>> leaving = {
      {"the window left",
       [](TEdit* e) {
         auto* window = static_cast<TForm*>(GetParentForm(e));
         window->OnDeactivate(window);
       }},
      {"OK (Enter)",
       [](TEdit* e) {
         TAdvGlowButton* ok = GetParentForm(e) == FProportions ? FProportions->BOK
                              : e == FPoints->RefPointy        ? FPoints->SetRef
                                                               : FPoints->SetKnife;
         ok->OnClick(ok);
       }},
      {"Save", [this](TEdit*) { main->ToolButton3Click(); }},
  };
  for (const Case& c : cases)
    for (const auto& [how, leave] : leaving) {
      SCOPED_TRACE(std::string(c.what) + ", " + how);
      TFCADMain* w = Open(100, 40);
      TDrawCurve& dc = *w->DC;
      messages.clear();
      const std::vector<Extended> before = c.holds(dc);
      for (size_t i = 0; i < c.typing.size(); ++i) {
        TEdit* field = c.typing[i].field();
        field->SetText(c.typing[i].text(dc));
        if (i + 1 < c.typing.size()) {
          MoveToField(field, c.typing[i + 1].field());
          EXPECT_TRUE(messages.empty()) << "moving to the next field said something";
          EXPECT_EQ(c.holds(dc), before) << "moving to the next field applied what was typed";
        }
      }
      leave(c.typing.back().field());
      EXPECT_TRUE(messages.empty()) << ToUtf8(messages.empty() ? u"" : messages[0]);
      const std::vector<Extended> after = c.holds(dc);
      for (size_t k = 0; k < after.size(); ++k)
        EXPECT_EQ(after[k], std::isnan(c.expected[k]) ? before[k] : c.expected[k]) << "value " << k;
      if (c.undone) {
        main->UndoBtnClick();
        EXPECT_EQ(c.holds(dc), before) << "one Undo does not take back all that was typed";
      }
      for (TForm* f : std::initializer_list<TForm*>{FProportions, FPoints}) f->SetActiveControl(nullptr);
      FreeObject(w);
    }
}

// A pair the window cannot make is refused only when it is applied, once,
// with the construction's message; the field typed last keeps the text
// typed, still pending, so that the user corrects the other field and the
// pair counts when the window is left again.
TEST_F(ToolTest, APairThatCannotBeMadeIsRefusedOnceAndTheFieldTypedLastKeepsItsText) {
  const std::vector<std::pair<const char*, std::function<void()>>> leaving = {
      {"the window left", [] { FProportions->OnDeactivate(FProportions); }},
      {"OK (Enter)", [] { FProportions->BOK->OnClick(FProportions->BOK); }},
      {"Save", [this] { main->ToolButton3Click(); }},
      {"Print", [this] { main->Print1Click(); }},
  };
  for (const auto& [how, leave] : leaving) {
    SCOPED_TRACE(how);
    TFCADMain* w = Open(100, 40);
    TDrawCurve& dc = *w->DC;
    const Extended left = dc.LeftReal.x, right = dc.RightReal.x;
    const std::string file = ReadBytes(ToUtf8(w->Caption()));
    TEdit* mainBorder = FProportions->Edit(u"LeftSelectx");
    TEdit* second = FProportions->Edit(u"RightSelectx");
    const String mainShown = mainBorder->Text();
    messages.clear();
    mainBorder->SetText(u"40");
    MoveToField(mainBorder, second);
    second->SetText(u"40");
    leave();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], GetMessageText(50));
    EXPECT_EQ(dc.LeftReal.x, left);
    EXPECT_EQ(dc.RightReal.x, right);
    EXPECT_EQ(ReadBytes(ToUtf8(w->Caption())), file) << "the command went on";
    EXPECT_EQ(mainBorder->Text(), mainShown) << "the other field shows what the drawing holds";
    EXPECT_EQ(second->Text(), u"40") << "the text typed last was lost";

    // Corrected in the other field: the pair counts when the window is left.
    MoveToField(second, mainBorder);
    mainBorder->SetText(u"10");
    FProportions->OnDeactivate(FProportions);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(dc.LeftReal.x, 10.0L);
    EXPECT_EQ(dc.RightReal.x, 40.0L);
    FProportions->SetActiveControl(nullptr);
    FreeObject(w);
  }
}

// Autosave takes a value typed into a tool window and not yet confirmed,
// as leaving the field would: the file saved holds what the field shows. A
// text the window would refuse (no number yet, or a value out of its
// limits) is neither taken nor told while the user may still be typing: it
// stays in its field, the drawing keeps what it held and is saved with it,
// and leaving the field refuses it as ever.
TEST_F(ToolTest, AutosaveTakesATypedValueAndLeavesOneTheWindowWouldRefuse) {
  const std::map<std::string, const char16_t*> outOfLimits = {{"right approach point Z", u"50"}, {"feed", u"0"}};
  for (const TTypedField& f : TypedFields()) {
    std::vector<const char16_t*> refused = {u"1.2.3", u"-"};
    if (outOfLimits.count(f.what)) refused.push_back(outOfLimits.at(f.what));
    for (const char16_t* bad : refused) {
      SCOPED_TRACE(std::string(f.what) + ", " + ToUtf8(bad));
      TFCADMain* w = Open(100, 40);
      const auto saved = [&] {
        const TDrawingFileImage d = ReadDrawingFile(w->Caption());
        return f.value(d.ReferencniBod, d.LCObjects);
      };
      if (f.prepare) f.prepare();
      TEdit* field = f.field();
      messages.clear();
      field->SetText(u"112");
      main->AutoSaveTimer();
      EXPECT_EQ(saved(), 112.0L) << "the typed value was not saved";
      EXPECT_FALSE(w->modified);

      field->SetText(bad);
      // Another change of the drawing is due to be saved meanwhile.
      w->DC->ReferencniBod.x = f.field() == FPoints->RefPointy ? 3 : 4;
      w->modified = true;
      main->AutoSaveTimer();
      EXPECT_TRUE(messages.empty()) << ToUtf8(messages.empty() ? u"" : messages[0]);
      EXPECT_EQ(field->Text(), bad) << "the text typed was lost";
      EXPECT_EQ(f.value(w->DC->ReferencniBod, w->DC->LCObjects), 112.0L);
      EXPECT_EQ(saved(), 112.0L);
      EXPECT_EQ(ReadDrawingFile(w->Caption()).ReferencniBod.x, w->DC->ReferencniBod.x) << "the drawing was not saved";
      // Still typed: leaving the field refuses it, with its message.
      EXPECT_FALSE(static_cast<TForm*>(field->Owner()) == FPoints ? FPoints->ApplyTyped()
                                                                   : FProperties->ApplyTyped());
      EXPECT_EQ(messages.size(), 1u);
      EXPECT_EQ(f.value(w->DC->ReferencniBod, w->DC->LCObjects), 112.0L);
      FreeObject(w);
    }
  }
}

// A typed value the field cannot take is refused with its message, and the
// command that would read the drawing does nothing: no file is saved over,
// no window opens. A field of the properties window shows again what the
// drawing holds; one of the points window, whose fields are read together,
// keeps the text typed for the user to correct.
TEST_F(ToolTest, ATypedValueTheFieldCannotTakeStopsTheCommand) {
  struct Refused {
    const char* what;
    std::function<TEdit*()> field;
    std::function<void()> prepare;
    const char16_t* typed;
    std::function<String(const String& typed)> message;
    bool keepsText = false;
  } refused[] = {
      {"an approach point out of its limits", [] { return FPoints->KnifePointRightx; }, nullptr, u"50",
       [](const String&) { return GetMessageText(741); }, true},
      {"a point that is no number", [] { return FPoints->RefPointx; }, nullptr, u"1.2.3",
       [](const String& t) { return NotANumberMessage(FPoints->Label5->Caption(), t); }, true},
      {"a feed of 0", [] { return FProperties->FeedReal; },
       [] {
         FProperties->Feed->SetItemIndex(1);
         FProperties->FeedClick();
       },
       u"0",
       [](const String& t) {
         return RefusedValueMessage(FProperties->Feed->Caption(), t, GetMessageText(481));
       }},
      {"a speed below 0", [] { return FProperties->SpeedReal; },
       [] {
         FProperties->Speed->SetItemIndex(1);
         FProperties->SpeedClick();
       },
       u"-1.5",
       [](const String& t) {
         return RefusedValueMessage(FProperties->Speed->Caption(), t, GetMessageText(482));
       }},
      {"a feed that is no number", [] { return FProperties->FeedReal; },
       [] {
         FProperties->Feed->SetItemIndex(1);
         FProperties->FeedClick();
       },
       u"12-5", [](const String& t) { return NotANumberMessage(FProperties->Feed->Caption(), t); }},
  };
  const std::vector<TReadingCommand> commands = ReadingCommands(dir, messages);
  for (const Refused& r : refused)
    for (const TReadingCommand& c : commands) {
      SCOPED_TRACE(std::string(r.what) + ", " + c.what);
      TFCADMain* w = Open(100, 40);
      main->ToolButton3Click();
      main->Tool_LineClick();
      if (r.prepare) r.prepare();
      TEdit* field = r.field();
      const String shown = field->Text();
      const std::string file = ReadBytes(ToUtf8(w->Caption()));
      const auto drawingBytes = [&] {
        const std::string probe = dir + "/probe.dw1";
        fs::remove(probe);
        w->DC->SaveToFile(FromUtf8(probe));
        return ReadBytes(probe);
      };
      const std::string drawing = drawingBytes();
      messages.clear();
      field->SetText(r.typed);
      TTypedField f{r.what, r.field, nullptr, [](const oMyPoint&, const oLCObjects&) { return Extended(0); }};
      Extended read = 0;
      EXPECT_FALSE(c.run(main, w, f, read)) << "the command went on";
      EXPECT_EQ(messages.size(), 1u);
      if (!messages.empty()) {
        EXPECT_EQ(messages[0], r.message(r.typed));
      }
      if (r.keepsText)
        EXPECT_EQ(field->Text(), r.typed) << "the text typed was lost";
      else
        EXPECT_EQ(field->Text(), shown) << "the field shows what the drawing holds";
      EXPECT_EQ(ReadBytes(ToUtf8(w->Caption())), file) << "the file was saved over";
      EXPECT_EQ(drawingBytes(), drawing) << "the drawing changed";
      EXPECT_FALSE(w->closed);
      platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
        messages.push_back(text);
        return IDOK;
      });
      if (w->DC->drawtest) main->BackDrawingBtnClick();
      FreeObject(w);
    }
}

// ---- default places ------------------------------------------------------------

// In a room of 1600 x 1000 the four tool windows' default places, each with
// room for the window manager's caption above it and the coordinate window
// at its tallest panel, cover neither one another nor anything outside the
// room; in a small room each still lies inside it, its caption too.
TEST(ToolWindowPlaces, DefaultPlacesAtTheRightEdgeDoNotOverlap) {
  Frame();
  Integer tallest = 0;
  const Integer kind = FProportions->PanelKind;
  for (Integer k = 0; FProportions->Panel(k); ++k) {
    FProportions->ShowPanel(false);
    FProportions->PanelKind = k;
    FProportions->ShowPanel(true);
    tallest = std::max(tallest, FProportions->Height());
  }
  FProportions->ShowPanel(false);
  FProportions->PanelKind = kind;
  FProportions->ShowPanel(true);
  struct Window {
    const char* name;
    TToolPlace place;
    Integer width, height;
  };
  const std::vector<Window> windows = {{"coordinates", tpCoordinates, FProportions->Width(), tallest},
                                       {"layers", tpLayers, FLayers->Width(), FLayers->Height()},
                                       {"points", tpPoints, FPoints->Width(), FPoints->Height()},
                                       {"properties", tpProperties, FProperties->Width(), FProperties->Height()}};
  constexpr Integer kCaption = 28;
  struct Screen {
    TRect work;
    bool roomy;
  };
  for (const Screen& s : {Screen{Rect(0, 0, 1600, 1000), true}, Screen{Rect(0, 0, 1920, 1050), true},
                          Screen{Rect(0, 24, 1024, 768), false}}) {
    std::vector<TRect> placed;
    for (const Window& w : windows) {
      const TPoint at = DefaultToolPlace(w.place, s.work, w.width, w.height);
      const TRect r = Rect(at.X, at.Y - kCaption, at.X + w.width, at.Y + w.height);
      SCOPED_TRACE(std::string(w.name) + " on a screen " + std::to_string(s.work.Width()) + " wide");
      EXPECT_GE(r.Left, s.work.Left);
      EXPECT_LE(r.Right, s.work.Right);
      EXPECT_GE(r.Top, s.work.Top) << "the caption above the room's top";
      EXPECT_LE(r.Bottom, s.work.Bottom);
      EXPECT_GT(r.Left, s.work.Left + s.work.Width() / 3) << "not at the right edge";
      if (s.roomy) {
        for (const TRect& o : placed)
          EXPECT_FALSE(r.Left < o.Right && o.Left < r.Right && r.Top < o.Bottom && o.Top < r.Bottom)
              << "covers a window placed before it";
      }
      placed.push_back(r);
    }
  }
}

// A tool window over the main window's caption, ribbon or a drawing's
// caption (its own caption counted) moves down into the room below them,
// keeping its column; one that covers none of them stays where it is, also
// beside the main window or above it.
TEST(ToolWindowPlaces, AWindowOverTheMainWindowsControlsMovesBelowThem) {
  constexpr Integer kCaption = 20;  // the window manager's caption above a window
  const TRect main = Rect(0, 0, 1024, 576), room = Rect(0, 230, 1024, 550);
  struct Case {
    const char* what;
    TRect window;
    bool moves;
  };
  const Case cases[] = {
      {"over the ribbon at the right edge", Rect(816, 60, 1016, 360), true},
      {"its caption over a drawing's caption", Rect(816, 240, 1016, 500), true},
      {"at the main window's left edge", Rect(-100, 100, 50, 300), true},
      {"below the controls", Rect(816, 280, 1016, 500), false},
      {"beside the main window", Rect(1030, 60, 1230, 360), false},
      {"on the main window's other side", Rect(-300, 60, -10, 360), false},
      {"below the main window", Rect(816, 600, 1016, 700), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TPoint at = ToolPlaceClearOfControls(c.window, main, room);
    EXPECT_EQ(at.X, c.window.Left);
    if (!c.moves) {
      EXPECT_EQ(at.Y, c.window.Top);
      continue;
    }
    EXPECT_GE(at.Y - kCaption, room.Top) << "still over the controls";
    EXPECT_LE(at.Y, room.Top + 40) << "further down than it needs";
  }
  // A main window lower on the screen: a window above it covers nothing.
  const TPoint above = ToolPlaceClearOfControls(Rect(816, 60, 1016, 200), Rect(0, 300, 1024, 900), Rect(0, 520, 1024, 880));
  EXPECT_EQ(above.Y, 60);
}

// Each page of the points window has its OK as the default button, but a
// button on the page not shown cannot take the focus: Enter in a field
// presses the shown page's OK once, never the other one as well.
TEST_F(ToolTest, EnterInThePointsWindowPressesOnlyTheShownPagesOk) {
  Open(100, 40);
  FPoints->TForm::Show();
  int knife = 0, ref = 0;
  const auto k = FPoints->SetKnife->OnClick, r = FPoints->SetRef->OnClick;
  FPoints->SetKnife->OnClick = [&](TObject* s) { ++knife, k(s); };
  FPoints->SetRef->OnClick = [&](TObject* s) { ++ref, r(s); };
  struct Case {
    Integer page;
    TEdit* field;
    int knife, ref;
  } cases[] = {{0, FPoints->KnifePointRighty, 1, 0}, {1, FPoints->RefPointx, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    knife = ref = 0;
    FPoints->PageControl1->SetActivePageIndex(c.page);
    c.field->SetFocus();
    c.field->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(knife, c.knife);
    EXPECT_EQ(ref, c.ref);
  }
  FPoints->SetKnife->OnClick = k;
  FPoints->SetRef->OnClick = r;
}
