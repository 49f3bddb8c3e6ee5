// The tool windows on a real window system: the test runs itself again on a
// virtual X server, where real input opens each window from its ribbon button,
// the windows show the texts of their language files, and typed values
// reach the drawing through the windows' OK buttons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "app/FLayers.h"
#include "app/FPoints.h"
#include "app/FPrefs.h"
#include "app/FProperties.h"
#include "app/FProportions.h"
#include "classlib/Menus.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "platform/MessageBox.h"
#include "support/VirtualX.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
bool PumpFor(int ms, const std::function<bool()>& done = nullptr);

// Handles messages for up to ms milliseconds, or until done answers true.
bool PumpFor(int ms, const std::function<bool()>& done) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    Application->ProcessMessages();
    if (done && done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done ? done() : true;
}

constexpr const char* kInsideX = "KESTRANE_TOOL_WINDOWS_ON_X";

// xdotool in the background, so that this process keeps handling its
// messages (a menu runs its own loop) while the input arrives.
void Input(const std::string& script) {
  const std::string cmd = "(" + script + ") >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}
// Moves the pointer to the point of the control and waits until the
// program has seen it come over the control: the server shows the control
// there (it routes the pointer to it), so a click that follows lands on it
// and not on what stood there before.
void PointAt(TControl* c, int x = 6, int y = 6) {
  const TPoint p = c->ClientToScreen(Point(x, y));
  Input("xdotool mousemove " + std::to_string(p.X) + " " + std::to_string(p.Y));
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [c] { return Application->MouseControl() == c; }))
      << "the pointer did not come over " << ToUtf8(c->Name());
}
// Without a window manager a click gives a window no keyboard focus: the
// program hands it over, as a window manager would on the click.
void Focus(TWinControl* c) {
  c->SetFocus();
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [c] { return c->Focused(); })) << ToUtf8(c->Name());
}
// Clears the focused edit and types the text into it, and waits until the
// edit shows it: the keys have all been dealt with before the next input.
void TypeInto(TEdit* edit, const std::string& text) {
  Input("xdotool click 1; xdotool key End; xdotool key --repeat 12 BackSpace; xdotool type --delay 40 " + text);
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return edit->Text() == FromUtf8(text); }))
      << "the edit shows " << ToUtf8(edit->Text()) << ", not the typed " << text;
}

void Write(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

void RunOnX() {
  fs::path root = fs::temp_directory_path() / ("kestrane-tools-x-" + std::to_string(::getpid()));
  fs::path lang = root / "Localization" / "Test";
  fs::create_directories(lang);
  // Texts unlike the windows' own, so that what shows came from the files.
  Write(lang / "FProportions.frm",
        "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Coordinates T\r\n[TSpeedButton]\r\nFindLeft=Lt\r\nFindRight=Rt\r\n"
        "[TAdvGlowButton]\r\nBOK=Apply\r\n");
  Write(lang / "FLayers.frm", "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Layers T\r\n[TLabel]\r\nLabel1=Pick a layer\r\n");
  Write(lang / "FProperties.frm",
        "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Properties T\r\n[TTabSheet]\r\nTabSheet1=Where\r\n"
        "[TRadioButton]\r\nNone3D=Nothing\r\n");
  Write(lang / "FPoints.frm",
        "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Points T\r\n[TTabSheet]\r\nTabSheet2=Zero\r\n"
        "[TAdvGlowButton]\r\nSetRef=Apply\r\n");
  std::ifstream english(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg", std::ios::binary);
  std::string msgs((std::istreambuf_iterator<char>(english)), {});
  msgs += "\r\n";
  const auto at = msgs.find("Message222=Layer");
  ASSERT_NE(at, std::string::npos);
  msgs.replace(at, 16, "Message222=Tier");
  Write(lang / "messages.msg", msgs);

  TFMain* main = app_test::Frame();
  main->Enviroment.SystemFolder = FromUtf8(root.string() + "/");
  // Window places are kept beside the test's own files, so every run starts
  // from the first placement, not from where an earlier run left them.
  main->Enviroment.RootFolder = FromUtf8(root.string() + "/");
  main->Enviroment.Language = u"Test";
  SetMessagesFile(FromUtf8((lang / "messages.msg").string()));
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDOK; });
  TDrawCurve sample(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  const String path = FromUtf8((root / "a.dw1").string());
  sample.SaveToFile(path);
  TFCADMain* w = main->OpenPath(path, true);
  ASSERT_NE(w, nullptr);

  // Opening a drawing shows the coordinate window with its file's texts.
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [] { return FProportions->Visible(); }));
  EXPECT_EQ(FProportions->Caption(), u"Coordinates T");
  EXPECT_EQ(FProportions->BOK->Caption(), u"Apply");
  EXPECT_EQ(FProportions->FindLeft->Caption(), u"Lt");

  // Each window from its button in the View group of the ribbon's second
  // page, pressed with the real mouse.
  struct View {
    const char16_t* item;
    TForm* window;
    const char16_t* caption;
  } views[] = {{u"ProportionsBtn", FProportions, u"Coordinates T"},
               // With the edited layer, named by the language's messages.
               {u"PropertiesBtn", FProperties, u"Properties T - Tier 1"},
               {u"LayersBtn", FLayers, u"Layers T"},
               {u"PointsBtn", FPoints, u"Points T"}};
  // Closed first, so that its button opens it again.
  FProportions->Close();
  EXPECT_FALSE(main->ToolBarButton(u"ProportionsBtn")->Down());
  main->AdvToolBarPager1->SetActivePageIndex(1);
  std::map<TForm*, Integer> movedTops;
  for (const View& v : views) {
    ASSERT_FALSE(v.window->Visible());
    TAdvToolBarButton* button = main->ToolBarButton(v.item);
    ASSERT_TRUE(button->Visible() && button->Enabled()) << ToUtf8(v.item);
    // The windows already open (at the places an earlier run left them)
    // must not cover the ribbon's buttons; they go back afterwards.
    for (TForm* f : {static_cast<TForm*>(FProportions), static_cast<TForm*>(FProperties),
                     static_cast<TForm*>(FLayers), static_cast<TForm*>(FPoints)})
      if (f->Visible() && f->Top() < 300) {
        if (!movedTops.count(f)) movedTops[f] = f->Top();
        f->SetTop(300);
      }
    PointAt(button, button->Width() / 2, button->Height() / 2);
    Input("xdotool click 1");
    EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return v.window->Visible(); })) << ToUtf8(v.item) << " did not open";
    PumpFor(kestrane_test::kEventBoundMs, [&] { return v.window->Caption() == v.caption; });
    EXPECT_EQ(v.window->Caption(), v.caption);
    EXPECT_TRUE(button->Down()) << ToUtf8(v.item);
  }
  for (const auto& [f, top] : movedTops) f->SetTop(top);
  EXPECT_EQ(FLayers->Label1->Caption(), u"Pick a layer");
  EXPECT_EQ(FLayers->CheckLB->Items()->Strings(2), u"Tier 3");
  EXPECT_EQ(FProperties->TabSheet1->Caption(), u"Where");
  EXPECT_EQ(FProperties->None3D->Caption(), u"Nothing");
  EXPECT_EQ(FPoints->SetRef->Caption(), u"Apply");

  // Coordinate window: a typed border and Enter, the default OK button.
  Focus(FProportions->Edit(u"LeftSelectx"));
  PointAt(FProportions->Edit(u"LeftSelectx"));
  TypeInto(FProportions->Edit(u"LeftSelectx"), "20");
  Input("xdotool key Return");
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return w->DC->LeftReal.x == 20; })) << "OK did not apply the typed border";
  EXPECT_EQ(FProportions->FieldText(u"Distance"), u"80.000");

  // Points window: a typed reference point and a click on its OK.
  FPoints->PageControl1->SetActivePageIndex(1);
  w->modified = false;
  Focus(FPoints->RefPointx);
  PointAt(FPoints->RefPointx);
  TypeInto(FPoints->RefPointx, "140");
  PointAt(FPoints->SetRef, 10, 8);
  Input("xdotool click 1");
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return w->DC->ReferencniBod.x == 140; })) << "OK did not set the point";
  EXPECT_TRUE(w->modified);

  // Closing hides each window and releases its command.
  for (const View& v : views) {
    ASSERT_TRUE(v.window->Visible());
    v.window->Close();
    EXPECT_FALSE(v.window->Visible());
    EXPECT_FALSE(main->ToolBarButton(v.item)->Down());
  }
  w->modified = false;
  FreeObject(w);
  main->DrawingClosed(nullptr, 0);
  platform::SetMessageBoxScript(nullptr);
  fs::remove_all(root);
}

TEST(ToolWindowsOnX, EachWindowOpensFromItsCommandWithItsTextsAndOkApplies) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

constexpr const char* kUnitsOnX = "KESTRANE_UNITS_ON_X";

// The points window open while the preferences switch to inches: it shows
// the drawing's points in inches at once, and its OK, pressed with the real
// mouse, leaves the drawing's reference point where it was.
void UnitChangeOnX() {
  fs::path root = fs::temp_directory_path() / ("kestrane-units-x-" + std::to_string(::getpid()));
  fs::create_directories(root);
  TFMain* main = app_test::Frame();
  const oEnviroment saved = main->Enviroment;
  main->Enviroment.RootFolder = FromUtf8(root.string() + "/");
  main->Enviroment.Units = false;
  main->LoadFromEnviroment();
  platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDOK; });
  TDrawCurve sample(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  sample.ReferencniBod = oMyPoint{25.4, 12.7};
  const String path = FromUtf8((root / "u.dw1").string());
  sample.SaveToFile(path);
  TFCADMain* w = main->OpenPath(path, true);
  ASSERT_NE(w, nullptr);
  static_cast<TForm*>(FPoints)->Show();
  FPoints->PageControl1->SetActivePageIndex(1);
  PumpFor(kestrane_test::kEventBoundMs, [] { return FPoints->Visible(); });
  ASSERT_NEAR(TextToFloat(FPoints->RefPointx->Text()), 25.4, 1e-3);

  // The preferences: inches, then their OK pressed with the mouse.
  if (!FPrefs) FPrefs = CreateObject<TFPrefs>(main);
  app_test::AnswerNextModal([] {
    FPrefs->ComboBox2->SetItemIndex(1);
    FPrefs->ComboBox2Change();
    PointAt(FPrefs->btnClose, 20, 10);
    Input("xdotool click 1");
  });
  main->AdvPreviewMenu1Buttons1Click();
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return main->Enviroment.Units; }))
      << "the preferences did not apply inches";
  EXPECT_NEAR(static_cast<double>(w->DC->ReferencniBod.x), 1.0, 1e-9);
  EXPECT_NEAR(TextToFloat(FPoints->RefPointx->Text()), 1.0, 1e-3)
      << "the points window still shows millimetres";
  // The point is read once OK has done its work.
  const TNotifyEvent ok = FPoints->SetRef->OnClick;
  bool pressed = false;
  FPoints->SetRef->OnClick = [&](TObject* sender) {
    if (ok) ok(sender);
    pressed = true;
  };
  PointAt(FPoints->SetRef, 10, 8);
  Input("xdotool click 1");
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return pressed; })) << "the click did not reach OK";
  FPoints->SetRef->OnClick = ok;
  EXPECT_NEAR(static_cast<double>(w->DC->ReferencniBod.x), 1.0, 1e-3) << "OK wrote millimetres as inches";
  EXPECT_NEAR(static_cast<double>(w->DC->ReferencniBod.y), 0.5, 1e-3);

  FPoints->Close();
  w->modified = false;
  FreeObject(w);
  main->DrawingClosed(nullptr, 0);
  main->Enviroment = saved;
  main->LoadFromEnviroment();
  platform::SetMessageBoxScript(nullptr);
  fs::remove_all(root);
}

TEST(ToolWindowsOnX, AUnitChangeShowsThePointsInTheNewUnitAndTheirOkKeepsThem) {
  kestrane_test::TestOnVirtualX(kUnitsOnX, UnitChangeOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
