// The 3-D preview: the profile points and rings of a layer, the layer field,
// zooming, the stored settings and the texture that fails, and the sample
// shaft rendered headless and turned by one cadencer step, and the timer
// that steps the cadencer while the window shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "classlib/Forms.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "support/TestEnvironment.h"
#include "app/FPreview.h"
#include "classlib/Clipbrd.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/Menus.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLCadencer.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLMesh.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLStageViewer.h"
#include "scene3d/scene/GLTexture.h"

// The main window (MainFrame.cpp): its ribbon headers and the scene
// graph's cannot meet in one file.
namespace app_test {
TForm* ShownFrame();
}  // namespace app_test

using namespace app_test;
namespace fs = std::filesystem;

namespace {

Double gNow = 100;

oLCObjectR Element(double x1, double y1, double x2, double y2, int type = 0, double cx = 0, double cy = 0,
                   double r = 0) {
  oLCObjectR e;
  e.StartPoint = {x1, y1};
  e.EndPoint = {x2, y2};
  e.ObjType = Byte(type);
  e.Center = {cx, cy};
  e.Radius = r;
  return e;
}

struct PreviewTest : ::testing::Test {
  TDrawSetup setup;
  std::unique_ptr<TDrawCurve> dc;
  TFPreview* form = nullptr;
  std::string dir = kestrane_test::MakeTempDir("preview3d");

  void SetUp() override {
    app_test::ShownFrame();
    dc = std::make_unique<TDrawCurve>(&setup, nullptr, 100, 40, 600, 400, false, 0);
    form = CreateObject<TFPreview>(nullptr);
    form->DC = dc.get();
    form->SettingsIni = FromUtf8(dir + "/Kestrane.ini");
  }
  void TearDown() override {
    FreeObject(form);
    SetCadencerClock(nullptr);
    fs::remove_all(dir);
  }
  TGLMaterial* Material() { return dynamic_cast<TGLMaterial*>(form->m->Material()); }
};

TEST_F(PreviewTest, ALineGivesTwoCirclesBetweenTheAxisPointAndTheClosingRing) {
  dc->WHCad.width = 100;
  dc->LCObjects[0] = {Element(-5, 25, 0, 20), Element(0, 20, 100, 20), Element(100, 20, 105, 25)};
  form->Edit2->SetText(u"1");
  form->SpeedButton1Click();
  ASSERT_EQ(form->s.size(), 4u);
  EXPECT_EQ(form->s[0][5].z, -50);
  EXPECT_EQ(form->s[0][5].x, 0);
  EXPECT_NEAR(double(std::hypot(form->s[1][9].x, form->s[1][9].y)), 20, 1e-4);
  EXPECT_EQ(form->s[1][9].z, -50);
  EXPECT_EQ(form->s[2][0].z, 50);
  EXPECT_NEAR(double(form->s[3][0].y), 0.00001, 1e-9);
  EXPECT_EQ(form->m->Vertices()->Count(), 360);
}

TEST_F(PreviewTest, ProfilePointsSampleArcsAndKeepShoulders) {
  struct Case {
    const char* what;
    oLCObject layer;
    Double step;
    size_t points;
  } cases[] = {
      // An arc over Z 0..50 sampled in 50 steps: z = 0 .. 49, then the end.
      {"arc", {Element(-5, 0, 0, 0), Element(0, 0, 50, 0, 1, 25, -100, 103.08), Element(50, 0, 55, 0)}, 50, 51},
      // Face turning's 12 steps over Z 0..12.
      {"face arc", {Element(-5, 0, 0, 0), Element(0, 0, 12, 0, 1, 6, -20, 20.88), Element(12, 0, 15, 0)}, 12, 13},
      // A step between two lines adds the first one's end: a flat shoulder.
      {"shoulder",
       {Element(-5, 10, 0, 10), Element(0, 10, 20, 10), Element(20, 15, 40, 15), Element(40, 15, 45, 20)},
       50,
       4},
      // Only the approach moves: nothing to sweep.
      {"empty", {Element(-5, 10, 0, 10), Element(0, 10, 5, 10)}, 50, 0},
  };
  for (const Case& c : cases) {
    oLCObjects layers;
    layers[0] = c.layer;
    EXPECT_EQ(TFPreview::ProfilePoints(layers, 1, c.step).size(), c.points) << c.what;
  }
}

TEST_F(PreviewTest, TheLayerFieldAndZooming) {
  struct Case {
    const char16_t* text;
    Integer layer;
  } cases[] = {{u"12", 1}, {u"10", 10}, {u"0", 1}, {u"-3", 1}, {u"4", 4}, {u" 6 ", 6},
               // Text that is no number names the first layer, not one read out of it.
               {u"3x", 1}, {u"0x5", 1}, {u"5.5.5", 1}, {u"2-", 1}, {u"", 1}};
  for (const Case& c : cases) {
    form->Edit2->SetText(c.text);
    EXPECT_EQ(form->LayerFromField(), c.layer) << ToUtf8(c.text);
  }
  const Single before = form->cam1->DistanceToTarget();
  for (int i = 0; i < 3; ++i) form->SpeedButton9Click();
  EXPECT_NEAR(form->cam1->DistanceToTarget() / before, std::pow(1 / 1.1, 3), 1e-4);
  form->SpeedButton4Click();
  EXPECT_EQ(Material()->PolygonMode(), pmLines);
  form->SpeedButton4Click();
  EXPECT_EQ(Material()->PolygonMode(), pmFill);
}

// A menu that counts its pop-ups instead of opening.
struct TCountingMenu : TPopupMenu {
  explicit TCountingMenu(TComponent* AOwner) : TPopupMenu(AOwner) {}
  int Shown = 0;
  void Popup(Integer, Integer) override { ++Shown; }
};

// A right click on the viewer opens the context menu; a right-button drag
// moves the part and opens none; a tremble of a pixel or two is still a
// click.
TEST_F(PreviewTest, ARightClickOpensTheContextMenuAndARightDragDoesNot) {
  auto* menu = CreateObject<TCountingMenu>(form);
  form->SetContextMenu(menu);
  HWND viewer = form->GLStageViewer1->Handle();
  const auto right = [&](std::initializer_list<std::pair<int, int>> path) {
    auto it = path.begin();
    SendMessage(viewer, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(it->first, it->second));
    for (++it; it != path.end(); ++it) SendMessage(viewer, WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(it->first, it->second));
    auto last = *(path.end() - 1);
    SendMessage(viewer, WM_RBUTTONUP, 0, MAKELPARAM(last.first, last.second));
  };
  const auto where = [&] {
    const TVector3f p = form->m->AbsoluteAffinePosition();
    return std::vector<Single>{p.X, p.Y, p.Z};
  };
  const std::vector<Single> before = where();
  right({{50, 50}, {60, 50}, {90, 52}});
  EXPECT_EQ(menu->Shown, 0) << "a drag opened the menu";
  EXPECT_NE(where(), before) << "the drag moved the part";
  right({{50, 50}});
  EXPECT_EQ(menu->Shown, 1);
  right({{50, 50}, {51, 51}});
  EXPECT_EQ(menu->Shown, 2);
  // A drag, then a click: the drag is forgotten.
  right({{50, 50}, {50, 80}});
  right({{40, 40}});
  EXPECT_EQ(menu->Shown, 3);
}

TEST_F(PreviewTest, SettingsDefaultAndATextureThatFailsIsForgotten) {
  form->LoadFromIni();
  EXPECT_EQ(form->cam1->FocalLength(), 80);
  EXPECT_EQ(form->GLLightSource1->Diffuse()->Red(), 0);
  EXPECT_EQ(form->GLLightSource1->Diffuse()->Blue(), 255);
  // A part of the colour that is no number keeps its default.
  {
    TIniFile ini(form->SettingsIni);
    ini.WriteString(u"Preview", u"ColorR", u"0.5x");
    ini.WriteString(u"Preview", u"ColorG", u" 0.25 ");
    ini.WriteString(u"Preview", u"ColorB", u"1.2.3");
  }
  form->LoadFromIni();
  EXPECT_EQ(form->GLLightSource1->Diffuse()->Red(), 0);
  EXPECT_EQ(form->GLLightSource1->Diffuse()->Green(), 0.25f);
  EXPECT_EQ(form->GLLightSource1->Diffuse()->Blue(), 255);
  // Not a picture: refused, forgotten, the texture off.
  const std::string bad = dir + "/bad.bmp";
  std::ofstream(bad) << "Width=64\nHeight=64\n";
  form->TextureFile = FromUtf8(bad);
  EXPECT_THROW(form->LoadTexture(FromUtf8(bad)), Exception);
  EXPECT_TRUE(form->TextureFile.empty());
  EXPECT_TRUE(Material()->Texture()->Disabled());
  // A bad file remembered from an earlier run loads quietly as nothing.
  {
    TIniFile ini(form->SettingsIni);
    ini.WriteString(u"Preview", u"Textura", FromUtf8(bad));
  }
  EXPECT_NO_THROW(form->LoadFromIni());
  EXPECT_TRUE(form->TextureFile.empty());
  form->SaveToIni();
  EXPECT_EQ(TIniFile(form->SettingsIni).ReadString(u"Preview", u"Textura", u"x"), u"");
  // A real picture is taken as a picture file.
  TBitmap pic;
  pic.SetSize(8, 8);
  const String good = FromUtf8(dir + "/wood.bmp");
  pic.SaveToFile(good);
  form->LoadTexture(good);
  EXPECT_EQ(Material()->Texture()->Image()->ClassName(), u"TGLPicFileImage");
  EXPECT_EQ(static_cast<TGLPicFileImage*>(Material()->Texture()->Image())->PictureFileName(), good);
}

TEST_F(PreviewTest, TheShaftRendersHeadlessAndACadencerStepTurnsIt) {
  if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  bool inch = false;
  dc->LoadFromFile(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1").string()), inch);
  form->FormCreate();
  form->Edit2->SetText(u"1");
  form->SpeedButton1Click();
  form->LoadFromIni();
  ASSERT_GT(form->m->Vertices()->Count(), 0);
  // The shaft is centred on the origin: 130 long, at most 25 in radius.
  const TVector4f extent = form->m->AxisAlignedDimensionsUnscaled();
  EXPECT_NEAR(extent.Z, 65, 1);
  EXPECT_LE(extent.Y, 25.01);

  auto render = [&] {
    auto* bmp = CreateObject<TBitmap>();
    bmp->SetPixelFormat(pf24bit);
    bmp->SetSize(160, 120);
    RenderToBitmap(form->GLStageViewer1->Buffer(), bmp, 96);
    return std::unique_ptr<TBitmap, void (*)(TBitmap*)>(bmp, [](TBitmap* b) { FreeObject(b); });
  };
  const TColor background = 12223341;
  auto solid = [&](TBitmap* b, int x, int y) { return b->Canvas()->Pixels(x, y) != background; };
  auto first = render();
  // The corners show the background, the middle of the view the part (the
  // camera looks at it).
  for (auto [x, y] : {std::pair{1, 1}, {158, 1}, {1, 118}, {158, 118}})
    EXPECT_FALSE(solid(first.get(), x, y)) << x << "," << y;
  EXPECT_TRUE(solid(first.get(), 80, 60));
  // Seen from the side: long across the view (its thick end on the left),
  // thin from top to bottom.
  EXPECT_TRUE(solid(first.get(), 57, 63));
  EXPECT_FALSE(solid(first.get(), 80, 38));
  int before = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) before += solid(first.get(), x, y);
  EXPECT_GT(before, 200);

  // One cadencer step of 4.5 seconds turns the part by 90 degrees about the
  // vertical: its silhouette changes.
  gNow = 100;
  SetCadencerClock([](TGLCadencerTimeReference) { return gNow; });
  form->GLCadencer1->SetMode(cmManual);
  form->GLCadencer1->SetEnabled(true);
  form->GLCadencer1->Progress();
  const Single turn = form->DummyCube1->TurnAngle();
  gNow += 90 / double(form->SpinSpeed);
  form->GLCadencer1->Progress();
  EXPECT_NEAR(std::fmod(form->DummyCube1->TurnAngle() - turn + 360, 360), 90, 0.01);
  auto second = render();
  int changed = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) changed += solid(first.get(), x, y) != solid(second.get(), x, y);
  EXPECT_GT(changed, 100);
  EXPECT_TRUE(solid(second.get(), 80, 60));  // still aimed at
  EXPECT_FALSE(solid(second.get(), 57, 63));  // seen end-on: the left end has gone
}

TEST_F(PreviewTest, WhileShownATimerStepsTheCadencerSoThePartTurnsByTheClockWithoutSpinning) {
  dc->WHCad.width = 100;
  dc->LCObjects[0] = {Element(-5, 25, 0, 20), Element(0, 20, 100, 20), Element(100, 20, 105, 25)};
  int ticks = 0;
  form->GLCadencer1->OnTotalProgress = [&](TObject*, Double, Double) { ++ticks; };
  form->FormShow();
  // No stream of posted ticks that runs as fast as the message loop: a
  // timer at a capped frame rate steps the cadencer.
  EXPECT_FALSE(GLCadencerASAPActive());
  EXPECT_EQ(form->GLCadencer1->Mode(), cmManual);
  EXPECT_TRUE(form->GLCadencer1->Enabled());
  ASSERT_TRUE(form->SpinTimer->Enabled());
  EXPECT_GE(form->SpinTimer->Interval(), 15u);

  const Single angle = form->DummyCube1->TurnAngle();
  const Double from = form->GLCadencer1->LastTime();
  // At least 400 ms and two frames: a loaded machine may take longer over
  // a frame, so the span is the one measured.
  const auto start = std::chrono::steady_clock::now();
  const auto least = std::chrono::milliseconds(400);
  const auto bound = std::chrono::seconds(60);
  auto span = std::chrono::steady_clock::now() - start;
  while ((span < least || ticks < 2) && span < bound) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    span = std::chrono::steady_clock::now() - start;
  }
  // At most one frame per interval (and a spare one), at least a few.
  EXPECT_GE(ticks, 2);
  EXPECT_LE(ticks, int(std::chrono::duration_cast<std::chrono::milliseconds>(span).count() / form->FrameInterval) + 2);
  // The turn follows the cadencer's clock, not the number of frames.
  const Double elapsed = form->GLCadencer1->LastTime() - from;
  EXPECT_GT(elapsed, 0.05);
  EXPECT_NEAR(std::fmod(form->DummyCube1->TurnAngle() - angle + 720, 360), std::fmod(form->SpinSpeed * elapsed, 360),
              0.05);

  form->FormClose();
  EXPECT_FALSE(form->SpinTimer->Enabled());
  EXPECT_FALSE(form->GLCadencer1->Enabled());
}

// The picture buttons: Save preview writes the view as PNG or JPEG (by the
// extension of the name chosen in the save dialog), Copy to clipboard puts
// it on the clipboard, Background colour asks for a colour and the view is
// drawn on it.
struct PreviewPictureTest : PreviewTest {
  std::vector<platform::DialogRequest> asked;
  std::u16string answer;  // the file or, for the colour dialog, empty
  std::uint32_t colour = 0;
  std::vector<std::u16string> boxes;
  void SetUp() override {
    PreviewTest::SetUp();
    if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
    dc->WHCad.width = 100;
    dc->LCObjects[0] = {Element(-5, 25, 0, 20), Element(0, 20, 100, 20), Element(100, 20, 105, 25)};
    form->FormCreate();
    form->Edit2->SetText(u"1");
    form->SpeedButton1Click();
    form->LoadFromIni();
    platform::SetDialogScript([this](const platform::DialogRequest& r, platform::DialogReply& reply) {
      asked.push_back(r);
      if (r.kind == platform::dkColor) {
        reply.color = colour;
        return colour != 0;
      }
      if (answer.empty()) return false;
      reply.files = {answer};
      return true;
    });
    platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    platform::SetDialogScript(nullptr);
    platform::SetMessageBoxScript(nullptr);
    PreviewTest::TearDown();
  }
  TColor Background() const { return form->GLStageViewer1->Buffer()->BackgroundColor(); }
  // The picture is the view's: its size, the part in its middle.
  Integer W() const { return form->GLStageViewer1->Width(); }
  Integer H() const { return form->GLStageViewer1->Height(); }
  // Whether the colour is the background's, give or take what JPEG makes of it.
  static bool Near(TColor a, TColor b, int tolerance) {
    for (int shift : {0, 8, 16})
      if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }
};

TEST_F(PreviewPictureTest, SavePreviewWritesTheViewAsPngOrJpegByTheChosenName) {
  form->DrawingPath = FromUtf8(dir + "/shaft.dw1");
  struct Case {
    const char* name;
    bool written;
    int tolerance;
  } cases[] = {{"shaft.png", true, 0}, {"shaft.jpg", true, 12}, {"shaft.JPEG", true, 12}, {"shaft.bmp", false, 0}};
  for (const Case& c : cases) {
    asked.clear();
    boxes.clear();
    answer = FromUtf8(dir + "/" + c.name);
    form->SpeedButton6Click();
    ASSERT_EQ(asked.size(), 1u) << c.name;
    EXPECT_EQ(asked[0].kind, platform::dkSaveFile);
    // Offered beside the drawing, under its name, as PNG or JPEG only.
    EXPECT_EQ(asked[0].initialDir, FromUtf8(dir + "/"));
    EXPECT_EQ(asked[0].fileName, u"shaft.png");
    EXPECT_EQ(asked[0].filter, u"PNG pictures (*.png)|*.png|JPEG pictures (*.jpg)|*.jpg");
    EXPECT_TRUE(asked[0].overwritePrompt);
    EXPECT_EQ(FileExists(answer), c.written) << c.name;
    EXPECT_EQ(boxes.size(), c.written ? 0u : 1u) << c.name << ": a name the program cannot write says so";
    if (!c.written) continue;
    TPicture saved;
    saved.LoadFromFile(answer);
    EXPECT_EQ(saved.Graphic()->ClassName(), c.tolerance ? u"TJPEGImage" : u"TPngImage");
    ASSERT_EQ(saved.Width(), W()) << c.name;
    ASSERT_EQ(saved.Height(), H()) << c.name;
    TBitmap b;
    b.Assign(saved.Graphic());
    TBitmap* pixels = &b;
    EXPECT_TRUE(Near(pixels->Canvas()->Pixels(2, 2), Background(), c.tolerance)) << c.name;
    EXPECT_FALSE(Near(pixels->Canvas()->Pixels(W() / 2, H() / 2), Background(), 12)) << c.name << ": the part is in the picture";
  }
  // Cancelled: nothing is written, nothing said.
  boxes.clear();
  answer.clear();
  form->SpeedButton6Click();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PreviewPictureTest, CopyPutsTheViewOnTheClipboard) {
  TBitmap empty;
  empty.SetSize(4, 4);
  Clipboard()->Assign(&empty);
  form->SpeedButton7Click();
  ASSERT_TRUE(Clipboard()->HasPicture());
  TBitmap copied;
  copied.Assign(Clipboard());
  ASSERT_EQ(copied.Width(), W());
  ASSERT_EQ(copied.Height(), H());
  EXPECT_EQ(copied.Canvas()->Pixels(2, 2), Background());
  EXPECT_NE(copied.Canvas()->Pixels(W() / 2, H() / 2), Background());
}

TEST_F(PreviewPictureTest, BackgroundColourAsksForAColourAndTheViewIsDrawnOnIt) {
  const TColor before = Background();
  colour = 0;  // cancelled: nothing changes
  form->SpeedButton5Click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, platform::dkColor);
  EXPECT_EQ(asked[0].color, std::uint32_t(before)) << "the dialog starts at the view's colour";
  EXPECT_EQ(Background(), before);

  colour = 0x2050A0;
  form->SpeedButton5Click();
  EXPECT_EQ(Background(), TColor(0x2050A0));
  std::unique_ptr<TBitmap, void (*)(TBitmap*)> shot(form->PreviewPicture(), [](TBitmap* b) { FreeObject(b); });
  EXPECT_EQ(shot->Canvas()->Pixels(2, 2), TColor(0x2050A0));
  EXPECT_NE(shot->Canvas()->Pixels(W() / 2, H() / 2), TColor(0x2050A0));
}

// The preview opens with the part filling the view, whatever distance the
// camera had: a 100 mm shaft spans most of the view's height across its
// middle row, not a few dozen pixels.
TEST_F(PreviewPictureTest, ThePreviewOpensWithThePartFillingTheView) {
  for (int opening = 0; opening < 2; ++opening) {
    form->FormShow();
    std::unique_ptr<TBitmap, void (*)(TBitmap*)> shot(form->PreviewPicture(), [](TBitmap* b) { FreeObject(b); });
    Integer first = -1, last = -1;
    for (Integer x = 0; x < W(); ++x)
      if (!Near(shot->Canvas()->Pixels(x, H() / 2), Background(), 8)) {
        if (first < 0) first = x;
        last = x;
      }
    EXPECT_GT(last - first, std::min(W(), H()) / 2) << "opening " << opening << ": the part is " << last - first
                                                   << " px wide in a " << W() << " x " << H() << " view";
    EXPECT_GT(first, 0) << "the part runs off the view";
    EXPECT_LT(last, W() - 1) << "the part runs off the view";
    form->FormClose();
    form->SpeedButton10Click();  // the user zoomed out before closing
  }
}

// Where no 3-D context can be had, the view says so in the language file's words.
TEST_F(PreviewTest, TheViewsFailureNoticeComesFromTheLanguageFile) {
  form->LanguagePath =
      FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English").string() + "/");
  form->FormShow();
  EXPECT_EQ(form->GLStageViewer1->FailureText(), u"The 3-D preview cannot be shown here: %s");
  form->FormClose();
}

TEST(PreviewFramePacing, DearFramesComeLessOftenWithinTheBounds) {
  struct Case {
    double cpuSeconds;
    Cardinal interval;
  } cases[] = {
      {-1, TFPreview::FrameInterval},    // no measure yet
      {0, TFPreview::FrameInterval},     // a frame that cost nothing
      {0.005, TFPreview::FrameInterval},  // cheap frames: the frame-rate cap
      {0.011, TFPreview::FrameInterval},
      {0.02, 60},                         // three times the cost
      {0.03, 90},
      {0.1, 300},
      {0.2, TFPreview::MaxFrameInterval},  // never slower than this
      {1e9, TFPreview::MaxFrameInterval},
      {std::nan(""), TFPreview::FrameInterval},
  };
  for (const Case& c : cases) EXPECT_EQ(TFPreview::NextFrameInterval(c.cpuSeconds), c.interval) << c.cpuSeconds;
}

}  // namespace
