// Collapsible panels: defaults and change notices, collapse and expand (sizes,
// events, the animation timer), closing, anchors, persistence, painting,
// caption textures, the panel group and the styler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "support/TestEnvironment.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvPanel.h"
#include "ui/controls/AdvPanelStylers.h"

using namespace kestrane_test;

namespace {

// Gives a test a 400 by 300 form without an owner, so TearDown must free it. Panels made through
// NewPanel belong to that form and go with it, unless a test frees one earlier.
struct PanelTest : ::testing::Test {
  TForm* form = nullptr;
  void SetUp() override {
    Pump();  // the application exists before any window
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    // The painting tests rely on this white: where a collapsed panel has withdrawn, the pixel must
    // read 0xFFFFFF.
    form->SetColor(clWhite);
  }
  void TearDown() override { FreeObject(form); }
  // The form is both owner and parent. The 300 by 200 size is built into many expected numbers,
  // such as a click at 300 - 8 for the close box or a full height of 200 after an expand.
  TAdvPanel* NewPanel() {
    auto* p = CreateObject<TAdvPanel>(form);
    p->SetParent(form);
    p->SetBounds(0, 0, 300, 200);
    return p;
  }
  // Pumps messages until the panel stops collapsing, and gives false if the time limit passes
  // first. Callers assert the result, because sizes read halfway through an animation would be
  // meaningless. Without animation the condition holds at once.
  static bool WaitCollapse(TCustomAdvPanel* p) {
    return PumpFor(kestrane_test::kEventWaitMs, [p] { return !p->IsCollapsing(); });
  }
};

TEST_F(PanelTest, DefaultsAndChangeNotices) {
  auto* p = NewPanel();
  EXPECT_EQ(p->Width(), 300);
  EXPECT_EQ(p->Height(), 200);
  EXPECT_EQ(p->FullHeight(), 200);
  EXPECT_FALSE(p->Caption()->Visible());
  EXPECT_EQ(p->Caption()->Height(), 20);
  EXPECT_FALSE(p->StatusBar()->Visible());
  EXPECT_EQ(p->StatusBar()->Height(), 18);
  EXPECT_EQ(p->Version(), u"2.3.0.8");
  // Writing the version must be accepted without an error and without effect.
  p->SetVersion(u"9.9");
  EXPECT_EQ(p->Version(), u"2.3.0.8");

  // Language and theme files reach the texts by name.
  SetPropValue(p, u"Caption.Text", u"Tools");
  SetPropValue(p, u"StatusBar.Text", u"ready");
  EXPECT_EQ(p->Caption()->Text(), u"Tools");
  EXPECT_EQ(p->StatusBar()->Text(), u"ready");
  EXPECT_EQ(GetPropValue(p, u"FullHeight"), u"200");

  // 150 reads back as 200, while 230 is kept as given.
  p->Caption()->SetShadeLight(150);
  EXPECT_EQ(p->Caption()->ShadeLight(), 200);
  p->Caption()->SetShadeLight(230);
  EXPECT_EQ(p->Caption()->ShadeLight(), 230);

  int strip = 0, caption = 0;
  TPanelStatusBar s;
  // The strip and the caption are plain local objects here, with no panel behind them, so the
  // counters see just the notices these objects raise themselves.
  s.OnChange = [&](TObject*) { ++strip; };
  s.SetColor(s.Color());
  EXPECT_EQ(strip, 0) << "an unchanged strip value notifies nothing";
  TPanelCaption c;
  c.OnChange = [&](TObject*) { ++caption; };
  c.SetColorTo(c.ColorTo());
  EXPECT_EQ(caption, 1) << "the caption's ColorTo notifies even when unchanged";

  TPanelStatusBar a, b;
  a.SetText(u"keep");
  a.SetVisible(true);
  a.SetHeight(30);
  b.SetColor(clRed);
  b.SetText(u"other");
  // Assign carries the colour over but leaves text, visibility and height to the target. Every
  // value that must survive was set beforehand to something b does not have, so a full copy would
  // show up.
  a.Assign(&b);
  EXPECT_EQ(a.Text(), u"keep");
  EXPECT_TRUE(a.Visible());
  EXPECT_EQ(a.Height(), 30);
  EXPECT_EQ(a.Color(), clRed);
}

// Collapsed and expanded sizes, with and without animation.
TEST_F(PanelTest, CollapseSizes) {
  struct Case {
    TCaptionPosition pos;
    Integer steps, border;
    bool shadow, strip;
    // With a caption of 20 and a strip of 18, a top panel shrinks to 20 - 2 = 18, or 20 + 18 - 2 =
    // 36 with the strip. A shadowed border of 2 adds 2 * (2 + 2) = 8, giving 26. Side captions do
    // not lose the 2 pixels: 20, or 38 with the strip.
    Integer collapsed;  // height (top) or width (sides)
  };
  const Case cases[] = {
      {cpTop, 0, 0, false, false, 18},   // CH - 2
      {cpTop, 9, 0, false, false, 18},
      {cpTop, 0, 0, false, true, 36},    // CH + SH - 2
      {cpTop, 0, 2, true, false, 26},    // CH + 2*(BdW+2) - 2
      {cpLeft, 0, 0, false, false, 20},  // CH
      {cpLeft, 4, 0, false, true, 38},   // CH + SH
      {cpRight, 3, 0, false, false, 20},
  };
  for (const Case& c : cases) {
    auto* p = NewPanel();
    p->SetBounds(50, 20, 300, 200);
    p->Caption()->SetVisible(true);
    p->Caption()->SetPosition(c.pos);
    p->StatusBar()->SetVisible(c.strip);
    p->SetBorderWidth(c.border);
    p->SetBorderShadow(c.shadow);
    p->SetCollapsSteps(c.steps);
    p->SetCollapsDelay(1);
    // With a side caption the collapse works on the width, and FullHeight is then expected to hold
    // that width, 300, rather than the height of 200.
    if (c.pos != cpTop) p->SetWidth(300);
    const Integer full = c.pos == cpTop ? p->Height() : p->Width();
    // For a right caption, Left has to move as the width changes: the edge starts at 50 + 300 =
    // 350, so a collapse to 20 must leave Left at 330.
    const Integer right = p->Left() + p->Width();
    p->SetCollaps(true);
    ASSERT_TRUE(WaitCollapse(p));
    const Integer size = c.pos == cpTop ? p->Height() : p->Width();
    EXPECT_EQ(size, c.collapsed) << int(c.pos) << " steps " << c.steps;
    EXPECT_EQ(p->FullHeight(), full);
    if (c.pos == cpRight) {
      EXPECT_EQ(p->Left() + p->Width(), right) << "a right caption keeps its right edge";
    }
    p->SetCollaps(false);
    ASSERT_TRUE(WaitCollapse(p));
    EXPECT_EQ(c.pos == cpTop ? p->Height() : p->Width(), full) << int(c.pos) << " steps " << c.steps;
    if (c.pos == cpRight) {
      EXPECT_EQ(p->Left() + p->Width(), right);
    }
    // Freed inside the loop so the next case starts with a new panel and no state from the
    // previous one.
    FreeObject(p);
  }
}

TEST_F(PanelTest, AnimationStepsByTheTimerAndRefusesWritesWhileRunning) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  p->SetCollapsSteps(9);
  p->SetCollapsDelay(1);
  p->SetColor(clWhite);
  std::vector<Integer> heights;
  int minimize = 0, maximize = 0, ends = 0;
  // Records the height at each resize, so the whole path of the animation can be compared and not
  // just its end.
  p->OnResize = [&](TObject*) { heights.push_back(p->Height()); };
  p->OnMinimize = [&](TObject*) { ++minimize; };
  p->OnMaximize = [&](TObject*) { ++maximize; };
  p->OnEndCollapsExpand = [&](TObject*) { ++ends; };
  p->SetCollaps(true);
  EXPECT_TRUE(p->IsCollapsing()) << "the steps run later, from the panel's timer";
  EXPECT_EQ(p->Height(), 200);
  EXPECT_EQ(p->Color(), clGray) << "the collapse colour while animating";
  // The panel is still animating towards collapsed. OnMaximize fires although the state stays as
  // it was, so a handler can't take that event as proof of an expand.
  p->SetCollaps(false);  // refused while running: only its event fires
  EXPECT_EQ(maximize, 1);
  EXPECT_TRUE(p->Collaps());
  p->SetCollaps(true);
  EXPECT_EQ(minimize, 1) << "the state is collapsed already: no second collapse event";
  ASSERT_TRUE(WaitCollapse(p));
  // The step is the distance divided by the step count, in whole pixels: (200 - 18) div 9 = 20.
  // Nine steps reach 20, and a tenth, shorter one lands exactly on 18. The expand below mirrors
  // this, from 38 to 198 and then 200.
  EXPECT_EQ(heights, (std::vector<Integer>{180, 160, 140, 120, 100, 80, 60, 40, 20, 18}));
  EXPECT_EQ(ends, 1);
  heights.clear();
  p->SetCollaps(false);
  EXPECT_EQ(p->Color(), clWhite) << "an animated expand puts the colour back first";
  ASSERT_TRUE(WaitCollapse(p));
  EXPECT_EQ(heights, (std::vector<Integer>{38, 58, 78, 98, 118, 138, 158, 178, 198, 200}));
  // One of the two came from the refused write, the other from the real expand. The end event
  // counts finished animations here, so the refused write added nothing to it.
  EXPECT_EQ(maximize, 2);
  EXPECT_EQ(ends, 2);

  // Freed in the middle of an animation: the timer goes with it.
  p->SetCollaps(true);
  FreeObject(p);
  // Keeps messages running well past the 1 ms delay. A timer that outlived the panel would fire
  // during this wait and use freed memory.
  PumpFor(100);
}

TEST_F(PanelTest, CollapseEventsWithoutAnimation) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  p->SetColor(clWhite);
  int minimize = 0, ends = 0;
  p->OnMinimize = [&](TObject*) { ++minimize; };
  p->OnEndCollapsExpand = [&](TObject*) { ++ends; };
  p->SetCollaps(true);
  // The repeated write changes no state and raises no second OnMinimize, yet OnEndCollapsExpand
  // fires again. Without animation that event answers each of these two writes, not each change.
  p->SetCollaps(true);
  EXPECT_EQ(minimize, 1);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(p->Height(), 18);
  EXPECT_EQ(p->Color(), clWhite) << "no animation, no collapse colour";
}

TEST_F(PanelTest, AFailingHandlerDoesNotLeaveCollapsingOff) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  bool fail = true;
  // The exception leaves from inside SetCollaps, in the middle of the size change. Whatever marks
  // the collapse as running has to be cleared on that path too, or later writes would be refused
  // as if an animation were still going on.
  p->OnResize = [&](TObject*) {
    if (fail) throw Exception(u"handler failed");
  };
  EXPECT_THROW(p->SetCollaps(true), Exception);
  EXPECT_FALSE(p->IsCollapsing());
  // Must come before the expand, which resizes the panel and so calls the same handler again.
  fail = false;
  p->SetCollaps(false);
  EXPECT_EQ(p->Height(), 200) << "collapsing still works after the failure";
}

// The panel has to remember which children it hid itself. Showing all of them on expand would
// reveal the one the application had hidden.
TEST_F(PanelTest, ChildrenHideWhileCollapsedExceptThoseAlreadyHidden) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  auto* shown = CreateObject<TPanel>(form);
  shown->SetParent(p);
  shown->SetBounds(10, 40, 20, 20);
  auto* hidden = CreateObject<TPanel>(form);
  hidden->SetParent(p);
  hidden->SetBounds(10, 70, 20, 20);
  hidden->SetVisible(false);
  auto* inCaption = CreateObject<TPanel>(form);
  inCaption->SetParent(p);
  // A top of 2 and a height of 10 put this child inside the 20 pixel caption bar, which remains on
  // screen after the collapse.
  inCaption->SetBounds(200, 2, 10, 10);
  p->SetCollaps(true);
  EXPECT_FALSE(shown->Visible());
  EXPECT_TRUE(inCaption->Visible()) << "children on the caption bar stay";
  p->SetCollaps(false);
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(hidden->Visible()) << "a child hidden before the collapse stays hidden";
}

TEST_F(PanelTest, FreeOnCloseHidesFiresOnCloseAndFreesAfterTheClick) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  p->Caption()->SetCloseButton(true);
  p->SetFreeOnClose(true);
  // Starts as true, so reading false later proves both that OnClose ran and that the panel was
  // hidden before the call.
  bool visibleInOnClose = true;
  int captionClicks = 0;
  p->OnClose = [&](TObject* s) { visibleInOnClose = static_cast<TControl*>(s)->Visible(); };
  p->OnCaptionClick = [&](TObject*) { ++captionClicks; };
  form->Show();
  Pump();
  // The token must be taken before the click. It can still be read when the panel is gone, whereas
  // p itself must not be used after the next Pump.
  auto alive = p->AliveToken();
  Click(p->Handle(), 300 - 8, 8);
  EXPECT_FALSE(visibleInOnClose);
  Pump();
  EXPECT_FALSE(*alive) << "freed once the mouse message was handled";
  EXPECT_EQ(captionClicks, 0);
}

TEST_F(PanelTest, CloseWithoutFreeOnCloseOnlyHides) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  p->Caption()->SetCloseButton(true);
  int closes = 0, captionClicks = 0;
  p->OnClose = [&](TObject*) { ++closes; };
  p->OnCaptionClick = [&](TObject*) { ++captionClicks; };
  form->Show();
  Pump();
  // (292, 8) hits the close box at the right end of the caption. The same point is used by the
  // test above, so the two differ in FreeOnClose alone.
  Click(p->Handle(), 300 - 8, 8);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(captionClicks, 0) << "the close box lies outside the caption area";
}

TEST_F(PanelTest, CaptionClickCollapsesOnlyWithMinMaxCaption) {
  auto* p = NewPanel();
  p->Caption()->SetVisible(true);
  form->Show();
  Pump();
  // (100, 8) lies on the caption bar, away from the buttons at its right end.
  Click(p->Handle(), 100, 8);
  EXPECT_FALSE(p->Collaps());
  p->Caption()->SetMinMaxCaption(true);
  Click(p->Handle(), 100, 8);
  EXPECT_TRUE(p->Collaps());
}

TEST_F(PanelTest, OfficeHintOfTheCaptionOnlyOverAVisibleCaption) {
  auto* p = NewPanel();
  p->OfficeHint()->SetTitle(u"panel");
  p->Caption()->OfficeHint()->SetTitle(u"caption");
  // GetOfficeHint returns its choice through this reference. The points are in panel coordinates:
  // y = 5 is within the 20 pixel bar, y = 25 is below it.
  TAdvHintInfo* hint = nullptr;
  p->GetOfficeHint(Point(10, 5), hint);
  EXPECT_EQ(hint, p->OfficeHint()) << "the caption is hidden";
  p->Caption()->SetVisible(true);
  p->GetOfficeHint(Point(10, 5), hint);
  EXPECT_EQ(hint, p->Caption()->OfficeHint());
  p->GetOfficeHint(Point(10, 25), hint);
  EXPECT_EQ(hint, p->OfficeHint());
}

TEST_F(PanelTest, HoveringAnAnchorSetsTheHandCursorAndTellsEnterAndExit) {
  auto* p = NewPanel();
  p->SetText(u"<a href=\"notes.txt\">link text here</a>");
  std::vector<std::string> events;
  p->OnAnchorEnter = [&](TObject*, const String& a) { events.push_back("enter " + ToUtf8(a)); };
  p->OnAnchorExit = [&](TObject*, const String&) { events.push_back("exit"); };
  form->Show();
  Pump();
  MouseMove(p->Handle(), 8, 8);
  EXPECT_EQ(p->Cursor(), crHandPoint);
  // A second move within the same link must raise nothing. The expected list holds a single enter,
  // so the panel has to remember which anchor the mouse is over.
  MouseMove(p->Handle(), 9, 8);
  MouseMove(p->Handle(), 200, 150);
  EXPECT_EQ(p->Cursor(), crDefault);
  EXPECT_EQ(events, (std::vector<std::string>{"enter notes.txt", "exit"}));
}

TEST_F(PanelTest, AnchorClicksThatAreNotWebAddressesReachTheApplication) {
  for (const char16_t* href : {u"notes.txt", u"ftp://example.org/f", u"file:///etc/passwd"}) {
    auto* p = NewPanel();
    p->SetText(String(u"<a href=\"") + href + u"\">link text here</a>");
    // The handler keeps a reference to this string, which lives for one round of the loop. The
    // panel is freed before the round ends, so the handler can't outlive it.
    String clicked;
    p->OnAnchorClick = [&](TObject*, const String& a) { clicked = a; };
    form->Show();
    Pump();
    Click(p->Handle(), 8, 8);
    EXPECT_EQ(clicked, href);
    FreeObject(p);
  }
}

// Line breaks and rules turn into CR LF, while other tags vanish and leave their text. The z
// element is different: its content goes too, in upper or lower case, but only if it is closed. A
// lone "<" is ordinary text and stays.
TEST(PanelText, StripHtmlTags) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  const Case cases[] = {
      {u"<b>Hello</b>", u"Hello"},     {u"a<BR>b", u"a\r\nb"},       {u"a<br>b<hr>c", u"a\r\nb\r\nc"},
      {u"x<z>hidden</z>y", u"xy"},     {u"x<Z>h</Z>y", u"xy"},       {u"x<z>open", u"xopen"},
      {u"a < b", u"a < b"},            {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripHtmlTags(c.in), c.out) << ToUtf8(c.in);
}

TEST_F(PanelTest, PaintsCaptionAndBodyExpandedAndCollapsed) {
  auto* p = NewPanel();
  p->SetBounds(10, 10, 300, 200);
  // TColor keeps red in its low byte, while PixelAt gives red in the high one. That is why
  // 0x0000FF set here for the caption is read back as 0xFF0000. Green is the same in both.
  p->SetColor(TColor(0x00FF00));
  p->Caption()->SetVisible(true);
  p->Caption()->SetColor(TColor(0x0000FF));
  p->Caption()->SetCloseColor(TColor(0xFF0000));
  p->Caption()->SetMinMaxButton(true);
  p->Caption()->SetMinMaxButtonColor(TColor(0xFFFFFF));
  form->Show();
  HWND h = form->Handle();
  // PixelAt takes form coordinates, so the panel's own offset of 10 is added to each point inside
  // it.
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 8), 0xFF0000u) << "caption bar in the caption colour (red)";
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 100), 0x00FF00u) << "body in the panel colour";
  EXPECT_EQ(PixelAt(h, 10 + 300 - 7, 10 + 7), 0xFFFFFFu) << "the collapse triangle";
  EXPECT_EQ(PixelAt(h, 10, 10), 0xFFFFFFu) << "raised bevel: white top-left";
  p->SetCollaps(true);
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 8), 0x0000FFu) << "collapsed: caption in CloseColor (blue)";
  // The collapsed panel is 18 high and ends at y = 28, so the point at y = 110 now belongs to the
  // form.
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 100), 0xFFFFFFu) << "the form shows below the collapsed panel";
}

TEST_F(PanelTest, AShadedCaptionShowsItsTextureInsideItsFrame) {
  auto* p = NewPanel();
  p->SetBounds(10, 10, 300, 200);
  p->Caption()->SetVisible(true);
  p->Caption()->SetColor(clWhite);
  p->Caption()->SetShadeLight(255);
  p->Caption()->SetShadeType(stVShade);
  form->Show();
  HWND h = form->Handle();
  // The bar is (1, 1)-(299, 19) inside the bevel; the raised frame takes its
  // outer pixels and the texture starts one pixel in.
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 18), 0x808080u) << "grey lower edge of the frame";
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 2), 0xFDFDFDu) << "texture row 0: brightness 253";
  p->Caption()->SetFlat(true);
  // Without the frame the texture moves up by one pixel: its first row is now at y = 1 of the
  // panel instead of y = 2.
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 1), 0xFDFDFDu) << "a flat bar has no frame: the texture starts at the edge";
}

TEST_F(PanelTest, TheStatusStripRunsAlongTheFarEdge) {
  auto* p = NewPanel();
  p->SetBounds(10, 10, 300, 200);
  p->SetColor(TColor(0x00FF00));
  p->StatusBar()->SetVisible(true);
  p->StatusBar()->SetColor(TColor(0x0000FF));
  p->StatusBar()->SetBorderStyle(bsSingle);
  p->StatusBar()->SetBorderColor(TColor(0xFF0000));
  form->Show();
  HWND h = form->Handle();
  // Strip (2, 181)-(298, 198) inside the raised bevel, framed from its top.
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 190), 0xFF0000u) << "the strip's colour (red)";
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 181), 0x0000FFu) << "its frame (blue)";
  EXPECT_EQ(PixelAt(h, 10 + 100, 10 + 170), 0x00FF00u) << "the body above it";
  // Moving the caption also moves the strip, even though the caption itself is hidden here. The
  // two points check either side of the strip's new left edge at 280.
  p->Caption()->SetPosition(cpLeft);
  // A left caption puts the strip along the right edge: (280, 1)-(298, 198).
  EXPECT_EQ(PixelAt(h, 10 + 290, 10 + 100), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 10 + 270, 10 + 100), 0x00FF00u);
}

TEST_F(PanelTest, GradientBackgroundUsesAtMost32Bands) {
  TBitmap bmp;
  bmp.SetSize(64, 4);
  // 64 steps are asked for across 64 pixels, but the limit of 32 makes each band two pixels wide
  // on average. The loop below counts a band whenever the red value changes from one pixel to the
  // next.
  FillBandGradient(bmp.Canvas(), TColor(0x000000), TColor(0x0000FF), 64, Rect(0, 0, 64, 4), true);
  std::vector<unsigned> reds;
  for (int x = 0; x < 64; ++x) {
    unsigned r = ColorToRGB(bmp.Canvas()->Pixels(x, 1)) & 0xFF;
    if (reds.empty() || reds.back() != r) reds.push_back(r);
  }
  EXPECT_EQ(reds.size(), 32u);
  EXPECT_EQ(reds.front(), 0u);
  // The percentage is the share of the first colour. Half of 255 is 127.5, which rounds to 128, or
  // 0x80.
  EXPECT_EQ(BlendPercent(TColor(0x0000FF), TColor(0x000000), 50), TColor(0x000080));
  EXPECT_EQ(BlendPercent(clRed, clBlack, 100), clRed);
}

// ---- Persistence ---------------------------------------------------------------

struct PanelStoreTest : PanelTest {
  std::string dir;
  String ini;
  void SetUp() override {
    PanelTest::SetUp();
    dir = MakeTempDir("kestrane-panel");
    ini = FromUtf8(dir + "/panels.ini");
  }
  void TearDown() override {
    // The panels go before the folder, because a panel with Save set writes its position while it
    // is being freed and needs the folder for that.
    PanelTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  // The key is the path of the INI file and the section is P. Save is not switched on here, so
  // tests call SavePosition and LoadPosition themselves or set it where they need it.
  TAdvPanel* StoredPanel() {
    auto* p = NewPanel();
    p->Position()->SetLocation(clInifile);
    p->Position()->SetKey(ini);
    p->Position()->SetSection(u"P");
    p->Caption()->SetVisible(true);
    return p;
  }
};

TEST_F(PanelStoreTest, SavesAndLoadsAndIgnoresAbsurdValues) {
  auto* p = StoredPanel();
  p->SetBounds(5, 6, 250, 200);
  p->SetHeight(150);
  p->SavePosition();
  {
    TIniFile f(ini);
    EXPECT_EQ(f.ReadInteger(u"P", u"Top", -1), 6);
    EXPECT_EQ(f.ReadInteger(u"P", u"Left", -1), 5);
    EXPECT_EQ(f.ReadInteger(u"P", u"Height", -1), 150);
    EXPECT_EQ(f.ReadInteger(u"P", u"FullHeight", -1), 150);
    EXPECT_EQ(f.ReadInteger(u"P", u"Width", -1), 250);
    EXPECT_EQ(f.ReadInteger(u"P", u"Collaps", -1), 0);
    // Top is the one sensible value among those written here. The load has to judge each value
    // separately: 40 is taken, while the oversized left and width and the negative heights leave
    // the current ones in place.
    f.WriteInteger(u"P", u"Top", 40);
    f.WriteInteger(u"P", u"Left", 2000000000);
    f.WriteInteger(u"P", u"Height", -5);
    f.WriteInteger(u"P", u"Width", 100000);
    f.WriteInteger(u"P", u"FullHeight", -1);
  }
  p->LoadPosition();
  EXPECT_EQ(p->Top(), 40);
  EXPECT_EQ(p->Left(), 5) << "an absurd left is ignored";
  EXPECT_EQ(p->Height(), 150);
  EXPECT_EQ(p->Width(), 250);
  EXPECT_EQ(p->FullHeight(), 150);
}

TEST_F(PanelStoreTest, AnEmptySectionKeepsTheSizeAndExpands) {
  auto* p = StoredPanel();
  p->Position()->SetSection(u"Empty");
  // Collapsed first, so the load has something to change. With no stored values the state falls
  // back to expanded, and the height of 200 comes from the size remembered before the collapse.
  p->SetCollaps(true);
  p->LoadPosition();
  EXPECT_FALSE(p->Collaps());
  EXPECT_EQ(p->Height(), 200);
  EXPECT_EQ(p->Width(), 300);
}

TEST_F(PanelStoreTest, AStoredCollapseWhileLoadingRunsNoAnimation) {
  {
    TIniFile f(ini);
    f.WriteInteger(u"P", u"Collaps", 1);
  }
  auto* p = StoredPanel();
  // With steps set, an ordinary collapse would start the timer and still be 200 high on return.
  // BeginLoading and Loaded imitate a form being built, where the panel must reach its final 18 at
  // once.
  p->SetCollapsSteps(5);
  p->Position()->SetSave(true);
  p->BeginLoading();
  static_cast<TComponent*>(p)->Loaded();
  EXPECT_TRUE(p->Collaps());
  EXPECT_FALSE(p->IsCollapsing()) << "no animation while the window is being built";
  EXPECT_EQ(p->Height(), 18);
  EXPECT_EQ(p->FullHeight(), 200);
}

TEST_F(PanelStoreTest, AFailedSaveWhileThePanelGoesIsCaught) {
  auto* p = StoredPanel();
  // The folder is missing, so the INI file can't be written. A direct call passes the error on,
  // but the save made while the panel is being freed has to swallow it.
  p->Position()->SetKey(FromUtf8(dir + "/no/such/folder/panels.ini"));
  p->Position()->SetSave(true);
  form->Show();
  p->HandleNeeded();
  EXPECT_THROW(p->SavePosition(), Exception) << "called directly, the failure is reported";
  EXPECT_NO_THROW(FreeObject(p));
}

// ---- Caption textures ---------------------------------------------------------------

TEST_F(PanelTest, ShadeTexturesFollowTheirFormulas) {
  auto* p = NewPanel();
  p->Caption()->SetColor(clWhite);
  p->Caption()->SetShadeLight(255);
  p->Caption()->SetShadeType(stVShade);
  // The pointer is kept through the later style changes, so the test relies on the panel redrawing
  // this same bitmap. Its size is the panel's width by the caption's height, even with the caption
  // hidden.
  TBitmap* b = p->ShadedHeader();
  ASSERT_EQ(b->Width(), 300);
  ASSERT_EQ(b->Height(), 20);
  EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(5, 0)), TColor(0xFDFDFD)) << "row 0: 253";
  // (227 + 8) div 4 = 58 and 255 - 58 = 197, which is 0xC5. In row 0 the first term is 0, so 8 div
  // 4 = 2 gives 253.
  EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(5, 19)), TColor(0xC5C5C5)) << "row 19: 255 - (227 + 8) div 4";

  std::vector<TColor> plain, inverted;
  p->Caption()->SetShadeType(stHShade);
  for (int x = 0; x < 300; ++x) plain.push_back(b->Canvas()->Pixels(x, 3));
  p->Caption()->SetShadeType(stHShadeInv);
  for (int x = 0; x < 300; ++x) inverted.push_back(b->Canvas()->Pixels(x, 3));
  // The mirror is offset by one: column 1 matches column 299. Column 0 would match column 300,
  // which is outside the bitmap, so the loop starts at 1.
  for (int x = 1; x < 300; ++x) EXPECT_EQ(inverted[x], plain[300 - x]) << x;

  p->Caption()->SetShadeType(stNormal);
  EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(10, 10)), TColor(0xFFFFFF));

  // Small and square bars do not divide by zero.
  p->Caption()->SetHeight(2);
  p->SetWidth(2);
  // No pixels are checked. Drawing each texture at 2 by 2 without an error is the whole test.
  for (TShadeType t : {stHardBump, stIRadial, stORadial, stLMetal, stRMetal, stNoise, stSoftBump, stDiagShade})
    p->Caption()->SetShadeType(t);
}

TEST_F(PanelTest, RandomTexturesLeaveTheProgramWideGeneratorAlone) {
  auto* p = NewPanel();
  std::srand(1234);
  const int expected = std::rand();
  // Seeding again rewinds the generator, so the next std::rand must give the expected value. A
  // texture that drew its noise from std::rand would use that value up first.
  std::srand(1234);
  p->Caption()->SetShadeType(stNoise);
  p->Caption()->SetShadeType(stLMetal);
  EXPECT_EQ(std::rand(), expected);
}

// ---- Panel group -----------------------------------------------------------------------

struct GroupTest : PanelTest {
  TAdvPanelGroup* group = nullptr;
  void SetUp() override {
    PanelTest::SetUp();
    group = CreateObject<TAdvPanelGroup>(form);
    group->SetParent(form);
    group->SetBounds(0, 0, 300, 400);
    group->SetBevelOuter(bvNone);
  }
  TCustomAdvPanel* Add(Integer height) {
    TCustomAdvPanel* p = group->AddPanel();
    p->SetHeight(height);
    return p;
  }
};

TEST_F(GroupTest, VerticalArrangementAndScrollBar) {
  auto* a = Add(50);
  auto* b = Add(60);
  auto* c = Add(70);
  group->ArrangePanels();
  // Each top is the previous top plus its height plus a gap of 8: 8 + 50 + 8 = 66, then 66 + 60 +
  // 8 = 134. The width is 300 - 2 * 8 = 284.
  EXPECT_EQ(a->Top(), 8);
  EXPECT_EQ(b->Top(), 66);
  EXPECT_EQ(c->Top(), 134);
  for (auto* p : {a, b, c}) {
    EXPECT_EQ(p->Left(), 8);
    EXPECT_EQ(p->Width(), 284);
  }
  EXPECT_FALSE(group->ScrollBar()->Visible());
  group->SetHeight(200);
  EXPECT_TRUE(group->ScrollBar()->Visible());
  EXPECT_EQ(group->ScrollBar()->PageSize(), 200);
  EXPECT_EQ(group->ScrollBar()->LargeChange(), 66);
  // The content ends at 134 + 70 + 8 = 212, which no longer fits into 200, so the bar appears. The
  // page is the visible height, and the large change is a third of it: 200 div 3 = 66.
  EXPECT_EQ(group->ScrollBar()->Max(), 212);
  group->ArrangePanels();
  EXPECT_EQ(a->Width(), 268) << "room for the scroll bar";

  // The wheel scrolls by twice the small change.
  group->SetMouseWheelDelta(5);
  // The wheel distance travels in the high word, and -120 is one notch downwards. The scroll of 2
  // * 5 = 10 stays below the limit of 212 - 200 = 12, so the first panel moves from 8 to -2.
  group->Perform(WM_MOUSEWHEEL, WPARAM(DWORD(-120) << 16), 0);
  EXPECT_EQ(group->GetScrollPosition(), 10);
  EXPECT_EQ(a->Top(), -2);
}

TEST_F(GroupTest, ThePanelsFollowTheThumbOnlyWhenItIsReleased) {
  auto* a = Add(150);
  Add(150);
  Add(150);
  group->SetHeight(200);
  group->ArrangePanels();
  ASSERT_TRUE(group->ScrollBar()->Visible());
  const Integer top = a->Top();
  Integer pos = 40;
  group->ScrollBar()->SetPosition(40);
  group->ScrollBarScroll(group->ScrollBar(), scTrack, pos);
  EXPECT_EQ(a->Top(), top) << "dragging the thumb moves nothing yet";
  group->ScrollBarScroll(group->ScrollBar(), scEndScroll, pos);
  EXPECT_EQ(a->Top(), top - 40);
  group->SetScrollPosition(10000);
  // The highest position is Max less one page, which brings the end of the content to the lower
  // edge. A larger request is cut to that.
  EXPECT_EQ(group->GetScrollPosition(), group->ScrollBar()->Max() - group->ScrollBar()->PageSize());
}

TEST_F(GroupTest, PanelPositionsGoToOneStoreWithASectionPerPanel) {
  const std::string dir = MakeTempDir("kestrane-group");
  auto* a = Add(50);
  a->SetName(u"First");
  auto* b = Add(60);
  b->SetName(u"Second");
  b->Position()->SetSection(u"own");
  group->Position()->SetLocation(clInifile);
  group->Position()->SetKey(FromUtf8(dir + "/group.ini"));
  // Neither this section nor the panel's "own" is used for the file. The group lends its location
  // and key to each panel and takes the panel's name as the section, so names have to be set and
  // distinct.
  group->Position()->SetSection(u"ignored");
  group->ArrangePanels();
  group->SavePanelPositions();
  {
    TIniFile f(FromUtf8(dir + "/group.ini"));
    EXPECT_EQ(f.ReadInteger(u"First", u"Height", -1), 50);
    EXPECT_EQ(f.ReadInteger(u"Second", u"Height", -1), 60);
    // Changed behind the panel's back, so the height of 90 after the load can only come from the
    // file.
    f.WriteInteger(u"Second", u"Height", 90);
  }
  EXPECT_EQ(b->Position()->Section(), u"own") << "each panel's own settings come back";
  group->LoadPanelPositions();
  EXPECT_EQ(b->Height(), 90);
  std::filesystem::remove_all(dir);
}

TEST_F(GroupTest, ColumnsHiddenPanelsAndBadIndices) {
  std::vector<TCustomAdvPanel*> p;
  for (int i = 0; i < 4; ++i) p.push_back(Add(50));
  group->SetColumns(2);
  group->ArrangePanels();
  EXPECT_EQ(p[0]->Top(), 8);
  EXPECT_EQ(p[1]->Top(), 8);
  EXPECT_EQ(p[2]->Top(), 66);
  EXPECT_EQ(p[3]->Top(), 66);
  EXPECT_EQ(p[0]->Left(), 8);
  // Panels fill row by row. A column is (300 - 8) div 2 = 146 wide including its gap, so the
  // second one starts at 154.
  EXPECT_EQ(p[1]->Left(), 8 + (300 - 8) / 2);
  group->SetColumns(0);
  EXPECT_EQ(group->Columns(), 2) << "0 columns is ignored";
  group->SetColumns(1);
  p[1]->SetVisible(false);
  group->ArrangePanels();
  EXPECT_EQ(p[2]->Top(), p[1]->Top()) << "a hidden panel takes the top of the next";
  // Removing at a bad index is silently ignored, while GetPanel with one throws. Hidden panels
  // still count, so the total stays at 4.
  group->RemovePanel(7);
  group->RemovePanel(-1);
  EXPECT_EQ(group->GetPanelCount(), 4);
  EXPECT_THROW(group->GetPanel(4), EListError);
}

TEST_F(GroupTest, UpdatesNestAndCollapsesRearrange) {
  auto* a = Add(50);
  auto* b = Add(60);
  a->Caption()->SetVisible(true);
  group->ArrangePanels();
  int arranged = 0;
  // Attached after the first arrangement, so that one is not counted.
  group->OnArrangedControls = [&](TObject*) { ++arranged; };
  group->BeginUpdate();
  group->BeginUpdate();
  a->SetCollaps(true);
  // Closes the inner update only. The outer one still holds the arrangement back, although the
  // collapse has already changed the panel's size.
  group->EndUpdate();
  EXPECT_EQ(arranged, 0);
  group->EndUpdate();
  EXPECT_GE(arranged, 1);
  EXPECT_EQ(b->Top(), 8 + 18 + 8) << "the next panel follows the collapsed one";
}

TEST_F(GroupTest, ListOperationsNumberThePanels) {
  auto* a = Add(50);
  auto* b = Add(50);
  auto* c = Add(50);
  // The list becomes a, inserted, b, c, numbered from 0 to 3.
  auto* inserted = group->InsertPanel(1);
  ASSERT_EQ(group->GetPanelCount(), 4);
  EXPECT_EQ(group->GetPanel(1), inserted);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(group->GetPanel(i)->Index(), i) << "numbered by list position";
  // The list is now c, a, inserted, b with the numbers 4, 3, 2, 1. After a reorder the numbers run
  // against the list, so b, the last entry, is placed at the top.
  group->ReorderPanel(3, 0);  // c first
  EXPECT_EQ(group->GetPanel(0), c);
  for (Integer i = 0; i < 4; ++i) EXPECT_EQ(group->GetPanel(i)->Index(), 4 - i);
  EXPECT_LT(b->Top(), inserted->Top()) << "arranged by the new numbers: higher numbers lower down";
  // Position 0 from the end is b and position 3 from the end is the front, which gives b, c, a,
  // inserted.
  group->MovePanel(0, 3);  // positions counted from the end: the last entry goes first
  EXPECT_EQ(group->GetPanel(0), b);
  EXPECT_EQ(group->GetPanel(1), c);
  EXPECT_EQ(group->GetPanel(2), a);
  group->RemovePanel(0);
  EXPECT_EQ(group->GetPanelCount(), 3);
  // Removing an entry numbers the rest upwards from 0 again, so the reversed numbering of the
  // reorder does not last.
  for (Integer i = 0; i < 3; ++i) EXPECT_EQ(group->GetPanel(i)->Index(), i);
}

TEST_F(GroupTest, APanelFreedFirstLeavesTheList) {
  auto* a = Add(50);
  Add(60);
  auto* outside = CreateObject<TAdvPanel>(form);  // owned by the form, placed in the group
  outside->SetParent(group);
  // Takes in panels that were placed in the group without AddPanel. From then on such a panel must
  // leave the list when it is freed, whoever owns it.
  group->InitPanels();
  ASSERT_EQ(group->GetPanelCount(), 3);
  FreeObject(a);
  FreeObject(outside);
  EXPECT_EQ(group->GetPanelCount(), 1);
  group->RemovePanel(0);
  EXPECT_EQ(group->GetPanelCount(), 0);
  Add(40);
  FreeObject(group);  // frees the last panel once
  // The group has already left the form's ownership, so TearDown won't free it again. Clearing the
  // pointer keeps the fixture from holding a dead address.
  group = nullptr;
}

// ---- Settings and styler --------------------------------------------------------------------

TEST_F(PanelTest, StylerPresetsAndPushes) {
  auto* styler = CreateObject<TAdvPanelStyler>(form);
  TAdvPanelSettings* s = styler->Settings();
  EXPECT_EQ(s->Color(), TColor(0xFFFFFF));
  EXPECT_EQ(s->ColorTo(), TColor(0xE3F0F2));
  EXPECT_EQ(s->Caption()->Color(), clHighlight);
  EXPECT_EQ(s->Caption()->ColorTo(), TColor(0xFF0000));
  EXPECT_EQ(s->Caption()->Height(), 20);
  EXPECT_EQ(s->Caption()->Indent(), 2);
  EXPECT_TRUE(s->BorderShadow());

  auto* mine = NewPanel();
  auto* other = NewPanel();
  auto* otherStyler = CreateObject<TAdvPanelStyler>(form);
  // Set before the styler is attached, since attaching copies the styler's settings into the panel
  // and could overwrite it.
  mine->Caption()->SetCloseButton(true);
  mine->SetStyler(styler);
  other->SetStyler(otherStyler);
  // Red marks this panel. It is set after SetStyler, whose push would replace it, and any later
  // push from the wrong styler would wipe it out.
  other->SetColor(clRed);
  EXPECT_EQ(mine->Color(), TColor(0xFFFFFF));
  EXPECT_TRUE(mine->Caption()->CloseButton()) << "the panel keeps its caption buttons";

  int pushes = 0;
  // Replaces the styler's own handler, so until it is put back a changed setting is counted but
  // reaches no panel.
  s->OnChange = [&](TObject*) { ++pushes; };
  styler->SetStyle(psCustom);
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(s->Color(), TColor(0xFFFFFF)) << "psCustom changes no setting";
  // Two changes between BeginUpdate and EndUpdate give one notice, which takes the count from 1 to
  // 2.
  s->BeginUpdate();
  s->SetBevelWidth(3);
  s->SetCanMove(true);
  s->EndUpdate();
  EXPECT_EQ(pushes, 2);
  // Restores the path from a changed setting to the panels. Without it the silver scheme below
  // would not reach the first panel.
  s->OnChange = [styler](TObject* x) { styler->ApplyToPanels(x); };

  styler->SetComponentStyle(tsOffice2003Silver);
  EXPECT_EQ(styler->Style(), psOffice2003Silver);
  EXPECT_EQ(mine->Color(), TColor(0xECE2E1));
  EXPECT_EQ(other->Color(), clRed) << "a panel naming another styler is left alone";
  // The custom theme has no preset to choose, so the previous style stays.
  styler->SetComponentStyle(tsCustom);
  EXPECT_EQ(styler->Style(), psOffice2003Silver);

  s->SetColor(clYellow);
  styler->SetStyle(psOffice2003Silver);
  EXPECT_EQ(s->Color(), TColor(0xECE2E1)) << "writing the same style re-applies its preset";

  styler->SetAutoThemeAdapt(true);
  styler->ThemeChanged();
  EXPECT_EQ(styler->Style(), psOffice2003Classic) << "no visual styles: the classic scheme";

  // Has no owner, so the test frees it. Its caption and font must be objects of its own: shared
  // ones would die with the copy while the first styler still used them.
  auto* copy = CreateObject<TAdvPanelStyler>(nullptr);
  copy->Assign(styler);
  EXPECT_NE(copy->Settings()->Caption(), s->Caption());
  EXPECT_NE(copy->Settings()->Font(), s->Font());
  EXPECT_EQ(copy->Style(), psOffice2003Classic);
  FreeObject(copy);

  // Detached by hand first. The other panel still names its styler when that is freed, so its
  // pointer has to be cleared for it.
  mine->SetStyler(nullptr);
  FreeObject(styler);
  FreeObject(otherStyler);
  EXPECT_EQ(other->Styler(), nullptr) << "the freed styler is forgotten";
}

}  // namespace
