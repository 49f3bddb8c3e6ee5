// The status bar: panel layout, progress fraction, image indexes, the
// styler's repaint rules, the pixels each panel style decides, the clock
// panel's repaint rate and where anchors go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvOfficeStatusBar.h"

using namespace kestrane_test;
using AdvOfficeStatusBar::TVistaBackground;

namespace {

unsigned Rgb(int r, int g, int b) { return unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b); }
unsigned Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }
// Right and Bottom are outside the searched area, as with other rectangles here. An empty
// rectangle therefore finds nothing.
bool AnyPixel(const QImage& img, TRect r, const std::function<bool(unsigned)>& pred) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x)
      if (pred(Px(img, x, y))) return true;
  return false;
}
// A range and not one colour, because smoothed text blends with what is behind it. Text of (230,
// 0, 0) passes; the green panel (10, 200, 10) and grey text do not.
bool Reddish(unsigned c) { return (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90; }

// ---- Layout and data, no window -------------------------------------------------------------------
TEST(StatusBarLayout, GetPanelRectTable) {
  // Panels follow one another by their widths, and the last one ends at the bar's width less 1:
  // 110 + 120 + 20 = 250, so the fourth runs from 250 to 963. A stretched panel takes what the
  // others leave: 500 - 200 = 300, from 100 to 400. If the last panel itself is stretched, it
  // reaches the full 500.
  struct Case {
    int width;
    std::vector<int> widths;
    int stretch;
    std::vector<std::pair<int, int>> expected;  // left, right per panel
  } cases[] = {
      {964, {110, 120, 20, 178}, -1, {{0, 110}, {110, 230}, {230, 250}, {250, 963}}},
      {500, {100, 100, 100}, 1, {{0, 100}, {100, 400}, {400, 499}}},
      {500, {100, 100, 100}, 2, {{0, 100}, {100, 200}, {200, 500}}},
      {150, {100, 100, 100}, -1, {{0, 100}, {100, 200}, {200, 200}}},  // last panel never inside out
      {300, {50}, -1, {{0, 299}}},
  };
  for (auto& c : cases) {
    auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
    bar->SetBounds(0, 0, c.width, 19);
    for (int w : c.widths) bar->Panels()->Add()->SetWidth(w);
    // Comes after the panels are added, because an index without a panel is not accepted.
    bar->SetStretchPanel(c.stretch);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      TRect r = bar->GetPanelRect(int(i));
      EXPECT_EQ(r.Left, c.expected[i].first) << c.width << " panel " << i;
      EXPECT_EQ(r.Right, c.expected[i].second) << c.width << " panel " << i;
      // The panels leave one row free at the top and one at the bottom: rows 1 to 18 of a bar 19
      // high.
      EXPECT_EQ(r.Top, 1);
      EXPECT_EQ(r.Bottom, 18);
    }
    EXPECT_EQ(bar->GetPanelRect(int(c.widths.size())), Rect(-1, -1, -1, -1)) << "beyond the last panel";
    FreeObject(bar);
  }
}

TEST(StatusBarLayout, EveryColumnBelongsToAPanelAndAnEmptyBarToNone) {
  auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
  bar->SetBounds(0, 0, 400, 19);
  EXPECT_EQ(bar->GetPanel(10), -1);
  bar->Panels()->Add()->SetWidth(100);
  bar->Panels()->Add()->SetWidth(100);
  EXPECT_EQ(bar->GetPanel(0), 0);
  // The rectangles are 0 to 100 and 100 onwards, so column 100 lies on both; the search takes the
  // first match.
  EXPECT_EQ(bar->GetPanel(100), 0) << "the shared edge belongs to the first";
  EXPECT_EQ(bar->GetPanel(101), 1);
  EXPECT_EQ(bar->GetPanel(399), 1) << "the last panel reaches the right edge";
  EXPECT_EQ(bar->GetPanel(450), -1);
  bar->SetStretchPanel(5);
  EXPECT_EQ(bar->StretchPanel(), -1) << "out-of-range stretch panels are ignored";
  FreeObject(bar);
}

TEST(StatusBarPanels, ProgressFractionCountsFromMinAndIsClamped) {
  // The percentage is the distance from Min over the whole range, rounded: 4 of 1000 is 0.4 and
  // gives 0, 6 of 1000 is 0.6 and gives 1. Positions outside the range are held at 0 or 100, and
  // an empty or reversed range gives 0 without a division.
  struct Case {
    int min, max, pos, percent;
  } cases[] = {
      {0, 100, 50, 50},   {50, 150, 100, 50}, {100, 200, 100, 0}, {0, 1000, 4, 0}, {0, 1000, 6, 1},
      {0, 100, 150, 100}, {0, 100, -20, 0},   {10, 10, 10, 0},    {100, 0, 50, 0},
  };
  auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
  TProgressStyle* p = bar->Panels()->Add()->Progress();
  // One progress style serves all rows, so for a moment it holds mixed bounds, such as Min 100
  // with Max 10 before the last row. The setters must put up with that, and the position is set
  // last.
  for (auto& c : cases) {
    p->SetMin(c.min);
    p->SetMax(c.max);
    p->SetPosition(c.pos);
    EXPECT_EQ(p->Percent(), c.percent) << c.min << ".." << c.max << " at " << c.pos;
  }
  FreeObject(bar);
}

TEST(StatusBarPanels, ImageIndexesGrowWithMinusOneAndReadMinusOneBeyond) {
  auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
  TAdvOfficeStatusPanel* p = bar->Panels()->Add();
  // Setting index 3 on an empty list makes it four long; the places skipped, 0 to 2, are filled
  // with -1, which is also what reading past the end gives.
  p->SetImageIndexes(3, 7);
  EXPECT_EQ(p->ImageCount(), 4);
  EXPECT_EQ(p->ImageIndexes(0), -1);
  EXPECT_EQ(p->ImageIndexes(2), -1);
  EXPECT_EQ(p->ImageIndexes(3), 7);
  EXPECT_EQ(p->ImageIndexes(9), -1);
  p->StepIt();
  EXPECT_EQ(p->Progress()->Position(), 1);
  p->Progress()->SetPosition(100);
  p->StepIt();
  EXPECT_EQ(p->Progress()->Position(), 100) << "StepIt stops at Max";
  FreeObject(bar);
}

TEST(StatusBarPanels, AssignKeepsTheTargetsOwnSettings) {
  auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
  TAdvOfficeStatusPanel* a = bar->Panels()->Add();
  TAdvOfficeStatusPanel* b = bar->Panels()->Add();
  a->SetText(u"one");
  a->SetWidth(77);
  a->SetStyle(psText);
  a->Progress()->SetSuffix(u" mm");
  a->Progress()->SetPrefix(u"at ");
  // The target gets values of its own before the copy, so that one wrongly overwritten by Assign
  // would show.
  b->SetImageIndex(4);
  b->SetHTMLOffsetX(6);
  b->Progress()->SetSuffix(u" s");
  b->Assign(a);
  EXPECT_EQ(b->Text(), u"one");
  EXPECT_EQ(b->Width(), 77);
  EXPECT_EQ(b->Style(), psText);
  EXPECT_EQ(b->ImageIndex(), 4);
  EXPECT_EQ(b->HTMLOffsetX(), 6);
  EXPECT_EQ(b->Progress()->Prefix(), u"at ");
  EXPECT_EQ(b->Progress()->Suffix(), u" s") << "the suffix is not copied";
  FreeObject(bar);
}

TEST(StatusBarStyler, ListErrorsNameTheAccess) {
  AdvOfficeStatusBar::TDbgList l;
  // Three null entries make 0 to 2 the valid indexes. The write below uses 3, the first index past
  // the end, and the read uses 5; each access has its own message.
  l.Add(nullptr);
  l.Add(nullptr);
  l.Add(nullptr);
  try {
    l.GetItemsEx(5);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds in list read access");
  }
  try {
    l.SetItemsEx(3, nullptr);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds in list write access");
  }
}

TEST(StatusBar, AnchorsReachTheShellOnlyForWebAndMail) {
  struct Case {
    const char16_t* anchor;
    bool shell;
  } cases[] = {
      {u"http://example.org", true}, {u"HTTPS://example.org", true}, {u"mailto:a@b.c", true},
      {u"file:///etc/passwd", false}, {u"ftp://example.org", false}, {u"page2", false},
      {u"javascript://x", false},      {u"x http://y", false},
  };
  // The message shows the anchor's length, as a narrow stream does not print UTF-16 text.
  for (auto& c : cases) EXPECT_EQ(IsShellAnchor(c.anchor), c.shell) << std::u16string(c.anchor).size();
}

// ---- With a window ---------------------------------------------------------------------------------
class StatusBarWindow : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    // A fixed border keeps the size grip away, so the right end of the bar shows just the panels
    // until a test makes the form sizeable.
    Form->SetBorderStyle(bsSingle);
    Form->SetBounds(0, 0, 420, 80);
    Bar = CreateObject<TAdvOfficeStatusBar>(Form);
    Bar->SetParent(Form);
    Form->Show();
    Pump();
    // Plain fills make the decisive pixels exact.
    Solid(Bar->CurrentStyler()->PanelAppearanceLight(), TColor(RGB(10, 200, 10)));
    // Colours are set on the bar's current styler after the first show; a test that replaces the
    // bar or the styler no longer has them.
    Solid(Bar->CurrentStyler()->PanelAppearanceDark(), TColor(RGB(10, 10, 200)));
  }
  void TearDown() override {
    FreeObject(Form);
    Pump();
  }
  // Equal start and end colours make the gradient flat, and no mirror colour means no separate
  // lower half, so a pixel anywhere in the panel's background has one known value.
  static void Solid(TVistaBackground* a, TColor c) {
    a->SetColor(c);
    a->SetColorTo(c);
    a->SetColorMirror(clNone);
  }
  TAdvOfficeStatusPanel* AddPanel(TAdvOfficeStatusPanelStyle style, int width, const String& text = String()) {
    TAdvOfficeStatusPanel* p = Bar->Panels()->Add();
    p->SetStyle(style);
    p->SetWidth(width);
    p->SetText(text);
    return p;
  }
  // Grabbing paints the bar itself besides handling pending paints, so a test that counts paints
  // must read the counter after its last Shot.
  QImage Shot() { return Grab(Bar->Handle()); }
  // The bar's own timer may have ticked before a test killed it (a loaded
  // machine): drives the counter round to 0 so the test starts a cycle.
  void RewindTicks() {
    // The counter takes the values 0 to 10, so at most 10 ticks lead back to 0 and the bound of 11
    // merely ends the loop if it does not turn over. The Pump then lets the repaints of these
    // ticks happen before a test starts counting.
    for (int i = 0; i < 11 && Bar->TimerCount() != 0; ++i) Bar->TimerTick();
    Pump();
  }
  TForm* Form = nullptr;
  TAdvOfficeStatusBar* Bar = nullptr;
};

TEST_F(StatusBarWindow, PanelBackgroundsSplitterAndBorder) {
  AddPanel(psText, 100);
  AddPanel(psText, 100)->SetAppearanceStyle(psDark);
  // A third panel keeps the dark one at its width of 100, since the last panel stretches to the
  // end of the bar.
  AddPanel(psText, 100);
  QImage img = Shot();
  int h = Bar->Height();
  EXPECT_EQ(Px(img, 50, h / 2), Rgb(10, 200, 10)) << "light panel";
  EXPECT_EQ(Px(img, 150, h / 2), Rgb(10, 10, 200)) << "dark panel";
  EXPECT_NE(Px(img, 100, h / 2), Rgb(10, 200, 10)) << "the splitter column";
  EXPECT_NE(Px(img, 101, h / 2), Rgb(10, 200, 10)) << "the splitter's second column";
  // The styler's colour may be a system colour, so it is resolved first; its parts are then put in
  // the order of QImage pixels.
  COLORREF border = ColorToRGB(Bar->CurrentStyler()->BorderColor());
  EXPECT_EQ(Px(img, 0, h / 2), Rgb(GetRValue(border), GetGValue(border), GetBValue(border))) << "left border";
  EXPECT_EQ(Px(img, 50, h - 1), Rgb(GetRValue(border), GetGValue(border), GetBValue(border))) << "bottom border";

  Bar->SetShowSplitter(false);
  img = Shot();
  EXPECT_EQ(Px(img, 101, h / 2), Rgb(10, 10, 200)) << "no splitter: the dark box starts at the edge";
}

TEST_F(StatusBarWindow, MirrorHalvesAndPressedButtonPanel) {
  TVistaBackground* a = Bar->CurrentStyler()->PanelAppearanceLight();
  a->SetColorMirror(TColor(RGB(200, 10, 10)));
  a->SetColorMirrorTo(TColor(RGB(200, 10, 10)));
  a->SetColorDown(TColor(RGB(250, 250, 0)));
  a->SetColorDownTo(TColor(RGB(250, 250, 0)));
  a->SetColorMirrorDown(TColor(RGB(250, 250, 0)));
  a->SetColorMirrorDownTo(TColor(RGB(250, 250, 0)));
  AddPanel(psText, 100);
  AddPanel(psText, 100)->SetButton(true);
  QImage img = Shot();
  int h = Bar->Height();
  // The probes stay a few rows clear of the middle and of the border, so the exact height of the
  // bar does not matter.
  EXPECT_EQ(Px(img, 50, 3), Rgb(10, 200, 10)) << "upper half";
  EXPECT_EQ(Px(img, 50, h - 4), Rgb(200, 10, 10)) << "lower (mirror) half";
  MouseDown(Bar->Handle(), 150, h / 2);
  // Taken while the button is still held, because the pressed colours last only from press to
  // release.
  img = Shot();
  EXPECT_EQ(Bar->DownPanelIndex(), 1);
  EXPECT_EQ(Px(img, 150, 3), Rgb(250, 250, 0)) << "pressed button panel";
  MouseUp(Bar->Handle(), 150, h / 2);
  img = Shot();
  EXPECT_EQ(Bar->DownPanelIndex(), -1);
  EXPECT_EQ(Px(img, 150, 3), Rgb(10, 200, 10));
}

TEST_F(StatusBarWindow, TextPanelsDrawTheirTextInTheTextColour) {
  Bar->CurrentStyler()->PanelAppearanceLight()->SetTextColor(TColor(RGB(230, 0, 0)));
  AddPanel(psText, 120, u"WWWW");
  TAdvOfficeStatusPanel* off = AddPanel(psText, 120, u"WWWW");
  off->SetEnabled(false);
  // A long text in a narrow panel: cut with an ellipsis on both paths.
  AddPanel(psText, 40, u"WWWWWWWWWWWWWWWWWWWW");
  // The empty panel stops the narrow one from being the last and stretching. The narrow panel thus
  // covers 240 to 280, and text running over its edge would show on a plain background.
  AddPanel(psText, 40);
  // Smoothed and plain text are drawn in different ways, so the colour, the grey and the cutting
  // off are checked for both.
  for (TAntiAlias aa : {aaClearType, aaNone}) {
    Bar->SetAntiAlias(aa);
    QImage img = Shot();
    int h = Bar->Height();
    EXPECT_TRUE(AnyPixel(img, Rect(4, 2, 60, h - 2), Reddish)) << "text in the text colour " << int(aa);
    EXPECT_FALSE(AnyPixel(img, Rect(124, 2, 200, h - 2), Reddish)) << "a disabled panel draws grey";
    // Grey has equal red and blue, but so has the green panel with 10 and 10. The limit on green
    // tells them apart: the panel has 200 there and the grey text less than 190.
    EXPECT_TRUE(AnyPixel(img, Rect(124, 2, 200, h - 2), [](unsigned c) {
      return (c >> 16 & 0xFF) == (c & 0xFF) && (c >> 8 & 0xFF) < 190;
    })) << "grey text over the green panel " << int(aa);
    EXPECT_FALSE(AnyPixel(img, Rect(278, 2, 282, h - 2), Reddish)) << "the cut text stays in its panel " << int(aa);
  }
}

TEST_F(StatusBarWindow, HtmlPanelAlignedRightEndsOffsetBeforeTheInnerEdge) {
  Bar->CurrentStyler()->PanelAppearanceLight()->SetTextColor(TColor(RGB(230, 0, 0)));
  TAdvOfficeStatusPanel* left = AddPanel(psHTML, 150, u"<b>ii</b>");
  TAdvOfficeStatusPanel* right = AddPanel(psHTML, 150, u"<b>ii</b>");
  right->SetAlignment(taRightJustify);
  // Keeps the right-aligned panel at 150 to 300; as the last one it would stretch, and its text
  // would end near the bar's edge instead.
  AddPanel(psText, 50);
  (void)left;
  QImage img = Shot();
  int h = Bar->Height();
  EXPECT_TRUE(AnyPixel(img, Rect(3, 1, 20, h - 1), Reddish)) << "left-aligned text starts at the left";
  EXPECT_FALSE(AnyPixel(img, Rect(154, 1, 260, h - 1), Reddish)) << "right-aligned text leaves the left empty";
  EXPECT_TRUE(AnyPixel(img, Rect(270, 1, 300, h - 1), Reddish)) << "and ends near the right edge";
}

TEST_F(StatusBarWindow, ProgressPanelFillsTheFractionFromMin) {
  TAdvOfficeStatusPanel* p = AddPanel(psProgress, 210);
  AddPanel(psText, 50);
  TProgressStyle* s = p->Progress();
  // Smooth filling, no gradient and no percentage text leave one flat colour in the filled part,
  // so single pixels can be compared.
  s->SetCompletionSmooth(true);
  s->SetShowGradient(false);
  s->SetShowPercentage(false);
  s->SetLevel0Color(TColor(RGB(255, 0, 0)));
  s->SetMin(50);
  s->SetMax(150);
  // The position is 50 of the 100 steps from Min to Max, so half of the 206 pixels are filled: 103
  // from about x = 3, ending near 106. The probes at 40 and 100 lie before that and the one at 160
  // after it.
  s->SetPosition(100);  // half way between Min and Max
  QImage img = Shot();
  int h = Bar->Height();
  // The bar's inner area runs from about x = 3 to 211 (208 wide, Q = 206).
  EXPECT_TRUE(Reddish(Px(img, 40, h / 2))) << "the first half is filled";
  EXPECT_TRUE(Reddish(Px(img, 100, h / 2)));
  EXPECT_EQ(Px(img, 160, h / 2), Rgb(10, 200, 10)) << "the second half shows the panel";

  s->SetPosition(500);  // beyond Max: held at 100 %, drawn in the level-3 colour
  s->SetLevel3Color(TColor(RGB(0, 0, 255)));
  img = Shot();
  EXPECT_EQ(Px(img, 200, h / 2), Rgb(0, 0, 255));
}

TEST_F(StatusBarWindow, StackedProgressShowsLevelSegments) {
  TAdvOfficeStatusPanel* p = AddPanel(psProgress, 206);
  AddPanel(psText, 50);
  TProgressStyle* s = p->Progress();
  s->SetStacked(true);
  s->SetCompletionSmooth(true);
  s->SetShowGradient(false);
  s->SetShowPercentage(false);
  s->SetLevel0Color(TColor(RGB(255, 0, 0)));
  s->SetLevel1Color(TColor(RGB(0, 0, 255)));
  // At 80 % the first segment ends near 3 + 139 = 142 and the second near 162. The probes at 100,
  // 150 and 180 fall into the first, the second and the unfilled rest.
  s->SetPosition(80);
  QImage img = Shot();
  int h = Bar->Height();
  // R3 = 3..203, Q = 198: level 0 up to 70 % (139 px), level 1 10 % more (20 px).
  EXPECT_EQ(Px(img, 100, h / 2), Rgb(255, 0, 0));
  EXPECT_EQ(Px(img, 150, h / 2), Rgb(0, 0, 255));
  EXPECT_EQ(Px(img, 180, h / 2), Rgb(10, 200, 10));
}

TEST_F(StatusBarWindow, ImagePanelsDrawFromTheBarsImages) {
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(8);
  images->SetHeight(8);
  TBitmap red;
  red.SetSize(8, 8);
  red.Canvas()->Brush()->SetColor(TColor(RGB(255, 0, 0)));
  red.Canvas()->FillRect(Rect(0, 0, 8, 8));
  images->Add(&red, nullptr);
  Bar->SetImages(images);
  AddPanel(psImage, 100)->SetImageIndex(0);
  TAdvOfficeStatusPanel* list = AddPanel(psImageList, 100);
  // Both entries show the same picture, so the distance between the copies, 8 for the image and 2
  // for the gap, is what places the second one.
  list->SetImageIndexes(0, 0);
  list->SetImageIndexes(1, 0);
  AddPanel(psText, 50);
  QImage img = Shot();
  int mid = Bar->Height() / 2;
  // psImage: R3.Left = 1 + 2, then + 2: the image at x 5..12.
  EXPECT_EQ(Px(img, 8, mid), Rgb(255, 0, 0));
  EXPECT_EQ(Px(img, 20, mid), Rgb(10, 200, 10));
  // psImageList: R3.Left = 102, images at 104..111 and 114..121.
  EXPECT_EQ(Px(img, 106, mid), Rgb(255, 0, 0));
  EXPECT_EQ(Px(img, 116, mid), Rgb(255, 0, 0));
  EXPECT_EQ(Px(img, 112, mid), Rgb(10, 200, 10)) << "two pixels between images";
  FreeObject(images);
  EXPECT_EQ(Bar->Images(), nullptr) << "a freed image list is forgotten";
  // Paints once more with the list gone: panels that still name an image must draw without one.
  Shot();
}

TEST_F(StatusBarWindow, SizeGripOnSizeableFormsOnly) {
  AddPanel(psText, 100);
  int w = Bar->Width(), h = Bar->Height();
  COLORREF border = ColorToRGB(Bar->CurrentStyler()->BorderColor());
  unsigned b = Rgb(GetRValue(border), GetGValue(border), GetBValue(border));
  // The grip's first dot: (L+4, B-5)..(L+6, B-3) with L = w - 18, B = h - 1.
  QImage img = Shot();
  // The same pixel is read before and after the border changes, so the dot found later belongs to
  // the grip and not to the bar's frame.
  EXPECT_NE(Px(img, w - 14, h - 6), b) << "no grip on a fixed border";
  Form->SetBorderStyle(bsSizeable);
  // The grip depends on the form's border and not on a property of the bar, so the bar is told to
  // repaint.
  Bar->Invalidate();
  img = Shot();
  w = Bar->Width();  // a sizeable frame may change the client area
  h = Bar->Height();
  EXPECT_TRUE(Bar->ShowsSizeGrip());
  EXPECT_EQ(Px(img, w - 14, h - 6), b) << "grip dot";
}

TEST_F(StatusBarWindow, ClockPanelRepaintsOncePerSecond) {
  TAdvOfficeStatusPanel* clock = AddPanel(psTime, 100);
  clock->SetTimeFormat(u"hh:mm:ss");
  // A time is a count of days with the time of day as its fraction, so seconds are divided by
  // 86400. Starting at 0.95 s keeps each tick half a step away from a full second, out of reach of
  // rounding.
  double now = 46000.0 + (12 * 3600 + 0.95) / 86400.0;  // 12:00:00.95
  // Takes the variable by reference, so the bar sees the time move as the loop below changes it.
  Bar->Now = [&] { return now; };
  // The bar's own 100 ms timer (identifier 111) would add ticks of its own on
  // a slow machine, and one of them may already have set the clock's text
  // (from this clock or the real one) while the window was shown: the test
  // drives every tick and starts from a text it set itself.
  KillTimer(Bar->Handle(), 111);
  RewindTicks();
  // One tick from 0 and then the rewind make a full round of the counter with the clock standing
  // still, so the text is 12:00:00 and its repaint is done before counting begins.
  Bar->TimerTick();
  Pump();
  Shot();
  RewindTicks();
  ASSERT_EQ(clock->Text(), u"12:00:00");
  int paints = Bar->PaintCount();
  for (int tick = 0; tick < 30; ++tick) {
    Bar->TimerTick();
    // Pending repaints of a window merge into one, so each tick is followed by a Pump; otherwise
    // too many repaints could go unnoticed.
    Pump();
    now += 0.1 / 86400.0;
  }
  // Ticks at 0.95, 1.05, ..., 3.85 s: the text changes at 1.05, 2.05 and 3.05.
  EXPECT_EQ(clock->Text(), u"12:00:03");
  EXPECT_EQ(Bar->PaintCount() - paints, 3) << "one repaint a second, not one per tick";
  // 30 ticks are two rounds of 11 and 8 more, so the counter stands at 8.
  EXPECT_EQ(Bar->TimerCount(), 30 % 11) << "the counter runs 0..10";
}

TEST_F(StatusBarWindow, StylerColourRepaintsHotColourDoesNot) {
  AddPanel(psText, 100);
  Shot();
  int paints = Bar->PaintCount();
  // The hot colour is not part of what a resting panel shows, so changing it must not cost a
  // repaint.
  Bar->CurrentStyler()->PanelAppearanceLight()->SetColorHot(clRed);
  Pump();
  EXPECT_EQ(Bar->PaintCount(), paints);
  Bar->CurrentStyler()->SetBorderColor(Bar->CurrentStyler()->BorderColor());
  Pump();
  EXPECT_EQ(Bar->PaintCount(), paints) << "the same border colour repaints nothing";
  Bar->CurrentStyler()->PanelAppearanceLight()->SetColor(clRed);
  Pump();
  // The test asks for more paints and not for a number, as how many one colour change causes is
  // not the point.
  EXPECT_GT(Bar->PaintCount(), paints);
}

TEST_F(StatusBarWindow, AttachedStylerFreedFallsBackToTheInternalOne) {
  auto* styler = CreateObject<TCustomAdvOfficeStatusBarStyler>(Form);
  Bar->SetStyler(styler);
  EXPECT_EQ(Bar->CurrentStyler(), styler);
  // The styler is freed while the bar still uses it. The bar must drop the pointer and return to
  // its own styler, or the Shot at the end would paint from freed memory.
  FreeObject(styler);
  EXPECT_EQ(Bar->Styler(), nullptr);
  EXPECT_EQ(Bar->CurrentStyler(), Bar->InternalStyler());
  AddPanel(psText, 100);
  Shot();
}

TEST_F(StatusBarWindow, ProgramAnchorsGoToOnAnchorClick) {
  AddPanel(psHTML, 200, u"<a href=\"page2\">go to page two</a>");
  AddPanel(psHTML, 200, u"<a href=\"file:///etc/passwd\">a local file</a>");
  std::vector<String> clicked;
  Bar->OnAnchorClick = [&](TObject*, const String& a) { clicked.push_back(a); };
  Shot();
  int mid = Bar->Height() / 2;
  // The panels cover 0 to 200 and from 200 on, so x = 20 and x = 220 both hit the start of a
  // link's text, while 190 is still in the first panel but past its text.
  Click(Bar->Handle(), 20, mid);
  Click(Bar->Handle(), 220, mid);
  Click(Bar->Handle(), 190, mid);  // after the text: no anchor
  // Stops the test here on a wrong count, because the next lines index the list.
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked[0], u"page2");
  EXPECT_EQ(clicked[1], u"file:///etc/passwd") << "not handed to the desktop";
}

TEST_F(StatusBarWindow, PanelHintsTravelOnTheCarrier) {
  TAdvOfficeStatusPanel* p = AddPanel(psText, 100);
  p->OfficeHint()->SetTitle(u"Position");
  AddPanel(psText, 100);
  THintInfo info;
  info.HintControl = Bar;
  info.CursorPos = Point(50, 5);
  // The message carries the address of info, so the bar can change it in place. It copies the hint
  // of the panel under x = 50 to its carrier control and names that control instead of itself,
  // which lets the hint component find a published OfficeHint property.
  Bar->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.HintControl, Bar->DummyHintControl());
  EXPECT_EQ(Bar->DummyHintControl()->OfficeHint()->Title(), u"Position");
  EXPECT_TRUE(IsPublishedProp(Bar->DummyHintControl(), u"OfficeHint"));
}

}  // namespace

namespace {
TEST_F(StatusBarWindow, FlipChildrenMirrorsThePanels) {
  AddPanel(psText, 100, u"a");
  AddPanel(psText, 50, u"b");
  AddPanel(psText, 80, u"c");
  // Read before the flip, since the expected width of the new first panel is worked out from it.
  Integer w = Bar->ClientWidth();
  Bar->FlipChildren(false);
  EXPECT_EQ(Bar->Panels()->GetItem(0)->Text(), u"c");
  EXPECT_EQ(Bar->Panels()->GetItem(2)->Text(), u"a");
  EXPECT_EQ(Bar->Panels()->GetItem(2)->Width(), 100) << "the last takes the first one's width";
  // The last panel was stretched from 150 to the right edge, so its real width was w - 150 and not
  // the 80 it was given. The mirrored layout keeps the width on screen.
  EXPECT_EQ(Bar->Panels()->GetItem(0)->Width(), w - 150) << "the first takes what the last one had";
  // The length reported is that of the simple text; the texts of the panels do not count, and the
  // simple text counts although the bar shows panels.
  EXPECT_EQ(Bar->Perform(WM_GETTEXTLENGTH, 0, 0), 0);
  Bar->SetSimpleText(u"ready");
  EXPECT_EQ(Bar->Perform(WM_GETTEXTLENGTH, 0, 0), 5);
}
}  // namespace

namespace {
// A bar the test can put into design mode.
class TDesignBar : public TAdvOfficeStatusBar {
  KESTRANE_CLASS(TDesignBar, TAdvOfficeStatusBar)
public:
  using TAdvOfficeStatusBar::TAdvOfficeStatusBar;
  void Design(bool On) { SetDesigning(On, false); }
};

TEST_F(StatusBarWindow, DesignerDragsASplitterToResizeItsPanel) {
  FreeObject(Bar);
  auto* bar = CreateObject<TDesignBar>(Form);
  // The fixture's helpers work through this pointer, so it must name the new bar before panels are
  // added.
  Bar = bar;
  bar->SetParent(Form);
  AddPanel(psText, 100);
  AddPanel(psText, 100);
  bar->Design(true);
  Pump();
  // The first panel ends at 100. A point one pixel beside the edge still takes hold of the
  // splitter, one three pixels away does not.
  EXPECT_EQ(Bar->SplitterAt(101), 0);
  EXPECT_EQ(Bar->SplitterAt(103), -1);
  int mid = Bar->Height() / 2;
  MouseDown(Bar->Handle(), 101, mid);
  MouseMove(Bar->Handle(), 131, mid);
  MouseUp(Bar->Handle(), 131, mid);
  // The width grows by the distance dragged, 131 - 101 = 30, so it becomes 130 although the cursor
  // is at 131.
  EXPECT_EQ(Bar->Panels()->GetItem(0)->Width(), 130);
  MouseMove(Bar->Handle(), 160, mid);
  EXPECT_EQ(Bar->Panels()->GetItem(0)->Width(), 130) << "released: moves no longer resize";
  bar->Design(false);
}
}  // namespace

namespace {
TEST(StatusBarStyler, ColourTonesGoIntoTheStylerInUse) {
  auto* bar = CreateObject<TAdvOfficeStatusBar>(nullptr);
  TColorTones tones = CreateEmptyTones();
  // Each colour is different, so an assertion that passes also tells which tone the styler's value
  // came from.
  tones.Background.BrushColor = TColor(RGB(1, 2, 3));
  tones.Background.BorderColor = TColor(RGB(4, 5, 6));
  tones.Foreground.BrushColor = TColor(RGB(7, 8, 9));
  tones.Hover.BrushColor = TColor(RGB(10, 11, 12));
  tones.Selected.BorderColor = TColor(RGB(13, 14, 15));
  SupportsInterface<IKSTones>(bar)->SetColorTones(tones);
  // No styler was attached, so this is the bar's own one. The pointer stays valid for the second
  // set of tones below.
  auto* st = bar->CurrentStyler();
  EXPECT_TRUE(bar->Metro());
  EXPECT_EQ(st->BorderColor(), TColor(RGB(4, 5, 6)));
  EXPECT_EQ(st->PanelAppearanceLight()->ColorMirrorTo(), TColor(RGB(1, 2, 3)));
  EXPECT_EQ(st->PanelAppearanceLight()->BorderColor(), clNone);
  EXPECT_EQ(st->PanelAppearanceDark()->Color(), TColor(RGB(7, 8, 9)));
  EXPECT_EQ(st->PanelAppearanceDark()->ColorMirrorHotTo(), TColor(RGB(10, 11, 12)));
  EXPECT_EQ(st->PanelAppearanceLight()->BorderColorDown(), TColor(RGB(13, 14, 15)));

  SupportsInterface<IKSTones>(bar)->SetColorTones(CreateEmptyTones());
  EXPECT_FALSE(bar->Metro()) << "empty tones: the normal look";
  EXPECT_EQ(st->PanelAppearanceLight()->Color(), clNone) << "but the colours are still overwritten";
  FreeObject(bar);
}
}  // namespace

namespace {
TEST_F(StatusBarWindow, BlinkingTextRepaintsAtHalfCycles) {
  AddPanel(psHTML, 100, u"<BLINK>alarm</BLINK>");
  AddPanel(psHTML, 100, u"steady");
  Shot();
  KillTimer(Bar->Handle(), 111);  // the test drives every tick
  // With the counter at 0, the loop index equals the counter value each tick meets before moving
  // it on; the 11 ticks make one full round.
  RewindTicks();
  std::vector<int> repaintedAt;
  for (int tick = 0; tick < 11; ++tick) {
    int before = Bar->PaintCount();
    Bar->TimerTick();
    // The repaint has to happen before the counts are compared, or it would be booked to a later
    // tick.
    Pump();
    if (Bar->PaintCount() != before) repaintedAt.push_back(tick);
  }
  // The blinking text changes twice a round, once to hide and once to show. The steady panel adds
  // no repaints of its own.
  EXPECT_EQ(repaintedAt, (std::vector<int>{5, 10})) << "the counter at 5 and 10";
}
}  // namespace

namespace {

// The application's hint reaches a status bar with AutoHint on the active
// (here the main) form: the simple text, or the first panel; the bar's OnHint, or the
// application's, takes it instead.
TEST(StatusBarHints, TheApplicationsHintGoesToTheBar) {
  Application->Initialize();
  TForm* form = nullptr;
  // The hint goes to the active or main form, so the form must be created through the application
  // to become the main one.
  Application->CreateForm(form);
  ASSERT_EQ(Application->MainForm(), form);
  auto* bar = CreateObject<TAdvOfficeStatusBar>(form);
  bar->SetParent(form);
  // The application is shared by the tests of this program, so this starts from a known hint
  // whatever an earlier test left.
  Application->SetHint(u"");
  Application->SetHint(u"ignored");
  EXPECT_EQ(bar->SimpleText(), u"") << "only with AutoHint";
  bar->SetAutoHint(true);
  bar->SetSimplePanel(true);
  Application->SetHint(u"Open a drawing");
  EXPECT_EQ(bar->SimpleText(), u"Open a drawing");
  bar->SetSimplePanel(false);
  bar->Panels()->Add();
  bar->Panels()->Add();
  Application->SetHint(u"Save the drawing");
  EXPECT_EQ(bar->Panels()->GetItem(0)->Text(), u"Save the drawing");
  EXPECT_EQ(bar->Panels()->GetItem(1)->Text(), u"");
  int heard = 0;
  bar->OnHint = [&](TObject*) { ++heard; };
  Application->SetHint(u"Close");
  EXPECT_EQ(heard, 1);
  // The old text is still there: once the bar has a handler, the hint goes to it and not to a
  // panel as well.
  EXPECT_EQ(bar->Panels()->GetItem(0)->Text(), u"Save the drawing");
  // The bar's handler goes first, so that it cannot be what keeps the next hint from the panel.
  bar->OnHint = nullptr;
  Application->OnHint = [](TObject*) {};
  Application->SetHint(u"Print");
  EXPECT_EQ(bar->Panels()->GetItem(0)->Text(), u"Save the drawing") << "the application's own handler wins";
  // The application outlives this test, so its handler and hint are reset before the form goes;
  // otherwise later tests would inherit them.
  Application->OnHint = nullptr;
  Application->SetHint(u"");
  FreeObject(form);
}


// The bar's new reading order reaches the panels that follow it, not one
// with its own order, and not while the bar shows its simple text.
TEST_F(StatusBarWindow, PanelsFollowTheBarsReadingOrder) {
  TAdvOfficeStatusPanel* follows = AddPanel(psText, 100, u"Ready");
  TAdvOfficeStatusPanel* own = AddPanel(psText, 100, u"X 0.000");
  // Giving a panel its own reading order also ends its following of the bar, so the change on the
  // next line passes it by.
  own->SetBiDiMode(bdRightToLeftReadingOnly);
  Bar->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(follows->BiDiMode(), bdRightToLeft);
  EXPECT_TRUE(follows->ParentBiDiMode());
  EXPECT_EQ(own->BiDiMode(), bdRightToLeftReadingOnly);
  EXPECT_FALSE(own->ParentBiDiMode());

  Bar->SetSimplePanel(true);
  Bar->SetBiDiMode(bdLeftToRight);
  EXPECT_EQ(follows->BiDiMode(), bdRightToLeft) << "simple mode: the panels wait";
  Bar->SetSimplePanel(false);
  // Following the bar again takes over the bar's present order at once, without waiting for its
  // next change.
  own->SetParentBiDiMode(true);
  EXPECT_EQ(own->BiDiMode(), bdLeftToRight);
}

}  // namespace
