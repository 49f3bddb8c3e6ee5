// The glow button on a form: colour arithmetic, the decisive pixels of its
// faces, clicks, groups, the drop-down, key tips, size states, styles and
// tones, and a button that is freed while its timers run or from inside its
// own events.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/ComponentStreams.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "platform/Touch.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"

using namespace kestrane_test;
using namespace advglowbutton;

namespace {

constexpr TColor RGBc(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
// A pixel as the harness reads it (0x00RRGGBB) from a colour's channels.
unsigned Px(int r, int g, int b) { return unsigned(r << 16 | g << 8 | b); }
std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", v);
  return buf;
}
// Each channel within `tol` of the wanted one.
::testing::AssertionResult Near(unsigned got, unsigned want, int tol = 3) {
  for (int s : {0, 8, 16}) {
    const int a = int((got >> s) & 0xFF), b = int((want >> s) & 0xFF);
    if (std::abs(a - b) > tol) return ::testing::AssertionFailure() << "got " << Hex(got) << ", want " << Hex(want);
  }
  return ::testing::AssertionSuccess();
}

// A bitmap file of one colour whose bottom-left pixel is white (keyed out).
std::vector<char> BmpBytes(int w, int h, TColor colour) {
  TBitmap bmp;
  bmp.SetSize(w, h);
  bmp.Canvas()->Brush()->SetColor(colour);
  bmp.Canvas()->FillRect(Rect(0, 0, w, h));
  bmp.Canvas()->SetPixels(0, h - 1, clWhite);
  TMemoryStream s;
  bmp.SaveToStream(&s);
  const char* p = static_cast<const char*>(s.Memory());
  return std::vector<char>(p, p + s.Size());
}
void LoadPicture(TGDIPPicture* pic, const std::vector<char>& bytes) {
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), Integer(bytes.size()));
  s.SetPosition(0);
  pic->LoadFromStream(&s);
}

// Ends a menu loop that is still running after a while, so that a failing
// test never hangs; it stops with the test that made it.
struct MenuWatchdog {
  QTimer timer;
  explicit MenuWatchdog(int ms = 3000) {
    timer.setSingleShot(false);
    QObject::connect(&timer, &QTimer::timeout, [] {
      if (InMenuLoop()) EndMenu();
    });
    timer.start(ms);
  }
};

class GlowButtonTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    GlowAnimationInterval = 0;  // the faces switch at once unless a test animates
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 300);
    form->SetColor(RGBc(10, 120, 30));
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
    GlowAnimationInterval = 20;
  }
  TAdvGlowButton* Make(const char* name, TRect r, TWinControl* parent = nullptr) {
    auto* b = CreateObject<TAdvGlowButton>(form);
    b->SetName(FromUtf8(name));
    b->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    b->SetParent(parent ? parent : form);
    return b;
  }
  unsigned At(TAdvGlowButton* b, int x, int y) { return PixelAt(b->Handle(), x, y); }
  TForm* form = nullptr;
};

// ---- Colour arithmetic ------------------------------------------------------------------

TEST(GlowColours, ShiftShadeAndMix) {
  struct Shift {
    TColor in;
    int r, g, b;
    TColor out;
  };
  const Shift shifts[] = {
      {RGBc(0, 0, 0), 20, 20, 20, RGBc(20, 20, 20)},          // zero channels take a positive adjustment
      {RGBc(255, 255, 255), 10, 0, 0, RGBc(255, 255, 255)},  // others never grow
      {RGBc(225, 240, 245), -10, -10, 0, RGBc(202, 216, 245)},
      {RGBc(5, 0, 15), -10, -10, -10, RGBc(4, 0, 14)},         // 4.5 rounds to the even 4, 13.5 to 14
      {clBtnFace, 0, 0, 0, TColor(ColorToRGB(clBtnFace))},     // system colours are resolved
  };
  for (const auto& c : shifts)
    EXPECT_EQ(ShiftColor(c.in, c.r, c.g, c.b), c.out) << std::hex << c.in << std::dec << " " << c.r;
  EXPECT_EQ(ShadeColor(RGBc(100, 200, 0), -10), RGBc(90, 180, 0));

  struct Mix {
    TColor c1, c2;
    int p;
    TColor out;
  };
  const Mix mixes[] = {
      {clWhite, clBlack, 50, RGBc(128, 128, 128)},  // 127.5 rounds to the even 128
      {clWhite, clBlack, 100, clWhite},
      {clWhite, clBlack, 150, clWhite},
      {clWhite, clBlack, 0, clBlack},
      {clWhite, clNone, 1, clWhite},  // clNone on one side gives the other
      {clWhite, clNone, 99, clWhite},
      {clNone, clBlack, 60, clBlack},
      {clWhite, clNone, 0, clNone},   // P = 0 gives C2 even when it is clNone
      {RGBc(200, 100, 0), RGBc(0, 100, 200), 25, RGBc(50, 100, 150)},
  };
  for (const auto& m : mixes)
    EXPECT_EQ(MixGlowColors(m.c1, m.c2, m.p), m.out) << std::hex << m.c1 << " " << m.c2 << std::dec << " " << m.p;
}

// ---- Data model -----------------------------------------------------------------------------

TEST_F(GlowButtonTest, ANewButtonAndWhatACopyTakes) {
  auto* b = CreateObject<TAdvGlowButton>(form);
  EXPECT_EQ(b->Width(), 100);
  EXPECT_EQ(b->Height(), 41);
  EXPECT_EQ(b->State(), absUp);
  EXPECT_TRUE(b->Enabled());
  EXPECT_EQ(b->Version(), u"2.3.5.0");
  b->SetVersion(u"9.9.9.9");
  EXPECT_EQ(b->Version(), u"2.3.5.0");
  EXPECT_EQ(b->Appearance()->Color(), RGBc(255, 255, 255));
  EXPECT_EQ(b->NotesFont()->Name(), u"Tahoma");
  EXPECT_EQ(b->ShortCutHintPos(), shpTop);
  EXPECT_EQ(b->MinButtonSizeState(), bsGlyph);

  auto* src = CreateObject<TAdvGlowButton>(form);
  src->SetCaption(u"Source");
  src->SetSpacing(7);
  src->SetGroupIndex(3);
  src->Appearance()->SetColor(RGBc(1, 2, 3));
  b->Assign(src);
  EXPECT_EQ(b->Caption(), u"Source");
  EXPECT_EQ(b->Spacing(), 7);
  EXPECT_EQ(b->GroupIndex(), 0) << "the group is not copied";
  EXPECT_EQ(b->Appearance()->Color(), RGBc(255, 255, 255)) << "the appearance is not copied";
  TStringList notButton;
  b->Assign(&notButton);  // ignored without error
  EXPECT_EQ(b->Caption(), u"Source");

  // Properties by name, as language, theme and customizer files reach them.
  SetPropValue(b, u"Caption", u"Named");
  SetPropValue(b, u"Layout", u"blGlyphTop");
  SetPropValue(b, u"Version", u"1.0.0.0");
  SetPropValue(b->Appearance(), u"ColorHot", u"clRed");
  SetPropValue(b->Appearance(), u"GradientHot", u"ggDiagonalForward");
  EXPECT_EQ(b->Caption(), u"Named");
  EXPECT_EQ(b->Layout(), blGlyphTop);
  EXPECT_EQ(GetPropValue(b, u"Version"), u"2.3.5.0");
  EXPECT_EQ(b->Appearance()->ColorHot(), clRed);
  EXPECT_EQ(b->Appearance()->GradientHot(), ggDiagonalForward);
  EXPECT_EQ(GetObjectProp(b, u"Appearance"), b->Appearance());
}

// ---- Decisive pixels ------------------------------------------------------------------------

TEST_F(GlowButtonTest, DefaultFaceHotDownAndDisabled) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  // At rest: white upper half, lower half fading to silver, silver frame,
  // the form showing in the rounded corner.
  EXPECT_TRUE(Near(At(b, 50, 6), Px(255, 255, 255)));
  EXPECT_TRUE(Near(At(b, 50, 38), Px(192, 192, 192), 12));
  EXPECT_TRUE(Near(At(b, 50, 0), Px(192, 192, 192), 8));
  EXPECT_TRUE(Near(At(b, 0, 0), Px(10, 120, 30)));

  // Hot: the blue frame and the hot glow.
  MouseMove(b->Handle(), 30, 20);
  Pump();
  ASSERT_TRUE(b->Hot());
  EXPECT_TRUE(Near(At(b, 50, 0), Px(0, 0, 255), 20));
  EXPECT_FALSE(Near(At(b, 50, 6), Px(255, 255, 255), 10)) << "the hot face is not the white rest face";

  // Down: the dark blue frame of the pressed face.
  MouseDown(b->Handle(), 30, 20);
  Pump();
  EXPECT_EQ(b->State(), absDown);
  EXPECT_TRUE(Near(At(b, 50, 0), Px(0, 0, 128), 20));
  MouseUp(b->Handle(), 30, 20);
  Pump();
  EXPECT_EQ(b->State(), absUp);

  // Disabled: grey frame, the 5 % darker face.
  b->SetEnabled(false);
  Pump();
  EXPECT_EQ(b->State(), absDisabled);
  EXPECT_TRUE(Near(At(b, 50, 0), Px(128, 128, 128), 20));
  // The lower half glows from its bottom middle; its corners keep the mirror colour.
  EXPECT_TRUE(Near(At(b, 3, 37), Px(182, 182, 182), 12));
  EXPECT_TRUE(Near(At(b, 50, 39), Px(242, 242, 242), 12));
}

TEST_F(GlowButtonTest, PictureIsCentredWithoutCaptionAndKeyedOut) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  LoadPicture(b->Picture(), BmpBytes(16, 16, RGBc(220, 0, 0)));
  Pump();
  // Centred: (100 - 16) / 2 = 42, (41 - 16) / 2 = 12.
  EXPECT_TRUE(Near(At(b, 50, 20), Px(220, 0, 0)));
  EXPECT_TRUE(Near(At(b, 42, 12), Px(220, 0, 0)));
  EXPECT_FALSE(Near(At(b, 42, 27), Px(220, 0, 0), 40)) << "the bottom-left pixel's colour is keyed out";
  EXPECT_FALSE(Near(At(b, 40, 20), Px(220, 0, 0), 40));
  // The same picture on the hot face.
  MouseMove(b->Handle(), 10, 10);
  Pump();
  EXPECT_TRUE(Near(At(b, 50, 20), Px(220, 0, 0)));
  EXPECT_TRUE(Near(At(b, 50, 0), Px(0, 0, 255), 20));
}

TEST_F(GlowButtonTest, TransparentButtonShowsItsParentUntilHovered) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  b->SetTransparent(true);
  Pump();
  // At rest: the form's colour, no face and no frame.
  EXPECT_TRUE(Near(At(b, 50, 6), Px(10, 120, 30)));
  EXPECT_TRUE(Near(At(b, 50, 0), Px(10, 120, 30)));
  EXPECT_TRUE(Near(At(b, 50, 38), Px(10, 120, 30)));
  // Hovered: the hot face with its frame.
  MouseMove(b->Handle(), 30, 20);
  Pump();
  EXPECT_TRUE(Near(At(b, 50, 0), Px(0, 0, 255), 20));
  EXPECT_FALSE(Near(At(b, 50, 6), Px(10, 120, 30), 20));
}

TEST_F(GlowButtonTest, SplitDropDownShadesThePartNotUnderTheCursor) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  b->SetDropDownButton(true);
  auto sum = [](unsigned p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
  // Over the main part: the 12-pixel drop-down part is the darker one.
  MouseMove(b->Handle(), 20, 20);
  Pump();
  const int mainLit = sum(At(b, 20, 30)), partDark = sum(At(b, 95, 30));
  EXPECT_LT(partDark, mainLit);
  // Over the arrow (the last 12 pixels): the main part is darker.
  MouseMove(b->Handle(), 95, 20);
  Pump();
  const int mainDark = sum(At(b, 20, 30)), partLit = sum(At(b, 95, 30));
  EXPECT_LT(mainDark, partLit);
  EXPECT_LT(mainDark, mainLit);
  // The arrow: black rows of 5, 3 and 1 pixels in the 14-pixel part.
  const int ax = 86 + (14 - 5) / 2, ay = (41 - 3) / 2 + 1;
  EXPECT_EQ(At(b, ax, ay), 0u);
  EXPECT_EQ(At(b, ax + 4, ay), 0u);
  EXPECT_EQ(At(b, ax + 2, ay + 2), 0u);
  EXPECT_NE(At(b, ax, ay + 2), 0u);
}

TEST_F(GlowButtonTest, ABackslashNInTheCaptionBreaksTheLine) {
  // Dark text pixels in a band of rows of the face's middle column range.
  auto darkIn = [&](TAdvGlowButton* b, int y0, int y1) {
    const QImage img = Grab(b->Handle());
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = 10; x < 90; ++x)
        if ((img.pixel(x, y) & 0xFF) < 90) ++n;
    return n;
  };
  auto* one = Make("one", Bounds(20, 20, 100, 41));
  one->SetCaption(u"OneTwo");
  auto* two = Make("two", Bounds(20, 100, 100, 41));
  two->SetCaption(u"One\\nTwo");
  Pump();
  EXPECT_EQ(darkIn(one, 8, 14), 0) << "one centred line leaves the upper rows empty";
  EXPECT_EQ(darkIn(one, 25, 32), 0) << "and the lower ones";
  EXPECT_GT(darkIn(two, 8, 14), 0) << "the first of two lines lies up there";
  EXPECT_GT(darkIn(two, 25, 32), 0) << "and the second one down there";
}

TEST_F(GlowButtonTest, StylesAndTonesColourTheFace) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  b->SetComponentStyle(tsOffice2013White);
  Pump();
  EXPECT_FALSE(b->Rounded());
  EXPECT_TRUE(b->Appearance()->TranspHover);
  EXPECT_TRUE(Near(At(b, 50, 10), Px(255, 255, 255)));
  EXPECT_TRUE(Near(At(b, 50, 30), Px(255, 255, 255)));
  EXPECT_TRUE(Near(At(b, 0, 0), Px(212, 212, 212), 12)) << "square frame: the corner is the frame";
  MouseMove(b->Handle(), 10, 10);
  Pump();
  EXPECT_TRUE(Near(At(b, 50, 10), Px(228, 240, 252)));
  EXPECT_TRUE(Near(At(b, 50, 30), Px(228, 240, 252)));

  // Tones: every state in one flat colour.
  TColorTones t = CreateEmptyTones();
  t.Background.BrushColor = RGBc(40, 60, 80);
  t.Background.BorderColor = RGBc(0, 0, 0);
  t.Background.TextColor = clWhite;
  t.Hover.BrushColor = RGBc(200, 220, 240);
  t.Hover.BorderColor = RGBc(0, 0, 0);
  t.Selected.BrushColor = RGBc(250, 200, 0);
  t.Selected.BorderColor = RGBc(0, 0, 0);
  auto* c = Make("c", Bounds(20, 100, 100, 41));
  c->SetColorTones(t);
  Pump();
  EXPECT_EQ(GlowAnimationInterval, 0);
  EXPECT_TRUE(Near(At(c, 50, 8), Px(40, 60, 80)));
  EXPECT_TRUE(Near(At(c, 50, 33), Px(40, 60, 80)));
  MouseMove(c->Handle(), 10, 10);
  Pump();
  EXPECT_TRUE(Near(At(c, 50, 8), Px(200, 220, 240)));
  EXPECT_TRUE(Near(At(c, 50, 33), Px(200, 220, 240)));
  MouseDown(c->Handle(), 10, 10);
  Pump();
  EXPECT_TRUE(Near(At(c, 50, 8), Px(250, 200, 0)));
  MouseUp(c->Handle(), 10, 10);
}

TEST_F(GlowButtonTest, StyleTable) {
  auto* b = CreateObject<TAdvGlowButton>(form);
  TGlowButtonAppearance* a = b->Appearance();
  const TColor before = a->ColorHot();
  b->SetComponentStyle(tsCustom);
  EXPECT_EQ(a->ColorHot(), before);
  EXPECT_FALSE(b->Rounded());
  EXPECT_EQ(a->TextColorChecked(), clBlack);

  b->SetComponentStyle(tsWindows8);
  EXPECT_FALSE(a->TranspHover);
  EXPECT_EQ(a->ColorDisabled(), RGBc(247, 247, 247));
  EXPECT_EQ(a->TextColorChecked(), RGBc(255, 255, 255));
  b->SetComponentStyle(tsOffice2003Blue);
  EXPECT_EQ(a->ColorDisabled(), RGBc(247, 247, 247)) << "the Office 2003 styles leave the disabled colours";
  EXPECT_TRUE(b->Rounded());
  EXPECT_EQ(a->Color(), RGBc(200, 219, 238));
  EXPECT_EQ(a->ColorMirrorHot(), RGBc(255, 218, 89));
  EXPECT_EQ(a->GradientHot(), ggVertical);
  const TColor checkedBorder = a->BorderColorChecked();
  b->SetComponentStyle(tsOffice2007Luna);
  EXPECT_EQ(a->BorderColorChecked(), RGBc(123, 102, 69));
  EXPECT_NE(checkedBorder, RGBc(123, 102, 69)) << "only the 2007 styles set the checked frame";
  b->SetComponentStyle(tsOffice2010Blue);
  EXPECT_TRUE(a->TranspHover);
  EXPECT_EQ(a->BorderColorDown(), RGBc(194, 138, 48));
  b->SetComponentStyle(tsTerminal);
  EXPECT_EQ(a->Color(), clBtnFace);
  EXPECT_EQ(a->GradientHot(), ggVertical) << "the terminal style sets no gradient";
}

// ---- Behaviour --------------------------------------------------------------------------------

TEST_F(GlowButtonTest, ClickSetsTheFormsModalResultAndFiresOnce) {
  auto* b = Make("ok", Bounds(20, 20, 100, 41));
  b->SetModalResult(mrOk);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Click(b->Handle(), 30, 20);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);
  // Released outside: no click.
  MouseDown(b->Handle(), 30, 20);
  MouseUp(b->Handle(), 300, 20);
  Pump();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b->State(), absUp);
  // A double click counts as a second press.
  DoubleClick(b->Handle(), 30, 20);
  Pump();
  EXPECT_EQ(clicks, 3);
}

TEST_F(GlowButtonTest, RadioGroupRaisesTheOthers) {
  auto* panel = CreateObject<TPanel>(form);
  panel->SetBounds(0, 150, 400, 100);
  panel->SetParent(form);
  TAdvGlowButton* g[3] = {Make("a", Bounds(0, 0, 60, 30)), Make("b", Bounds(70, 0, 60, 30)),
                          Make("c", Bounds(140, 0, 60, 30))};
  auto* other = Make("o", Bounds(10, 0, 60, 30), panel);  // same group, other parent
  for (auto* x : g) x->SetGroupIndex(1);
  other->SetGroupIndex(1);
  other->SetDown(true);

  struct Step {
    const char* what;
    int press;  // index to click, or -1: Down set on 2
    bool a, b, c;
  };
  const Step steps[] = {
      {"click a", 0, true, false, false},
      {"click b raises a", 1, false, true, false},
      {"click b again keeps it down", 1, false, true, false},
      {"Down on c raises b", -1, false, false, true},
  };
  for (const auto& s : steps) {
    if (s.press >= 0)
      Click(g[s.press]->Handle(), 10, 10);
    else
      g[2]->SetDown(true);
    Pump();
    EXPECT_EQ(g[0]->Down(), s.a) << s.what;
    EXPECT_EQ(g[1]->Down(), s.b) << s.what;
    EXPECT_EQ(g[2]->Down(), s.c) << s.what;
    EXPECT_EQ(g[2]->State(), s.c ? absExclusive : absUp) << s.what;
  }
  EXPECT_TRUE(other->Down()) << "a group lives under one parent";

  // AllowAllUp lets the down member go up by a click.
  g[2]->SetAllowAllUp(true);
  Click(g[2]->Handle(), 10, 10);
  Pump();
  EXPECT_FALSE(g[2]->Down());

  // A plain button without a group never stays down; a check button toggles.
  auto* plain = Make("p", Bounds(220, 0, 60, 30));
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  plain->SetStyle(bsCheck);
  Click(plain->Handle(), 10, 10);
  Pump();
  EXPECT_TRUE(plain->Down());
  EXPECT_EQ(plain->State(), absDown);
  Click(plain->Handle(), 10, 10);
  Pump();
  EXPECT_FALSE(plain->Down());
}

// Another kind of button of the same group announces itself as the sender of
// the group message; the glow button must not read it as one of its own
// kind. The foreign button's memory past a control reads as "down" here, so a
// wrong reading would raise the glow button.
TEST_F(GlowButtonTest, AForeignGroupMemberIsNotTakenForAGlowButton) {
  struct TForeignButton : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    unsigned char Tail[4096];
  };
  auto* g = Make("g", Bounds(0, 0, 60, 30));
  g->SetGroupIndex(2);
  g->SetDown(true);
  ASSERT_TRUE(g->Down());
  auto* foreign = CreateObject<TForeignButton>(form);
  std::memset(foreign->Tail, 0xFF, sizeof foreign->Tail);
  foreign->SetParent(form);
  TMessage m{CM_BUTTONPRESSED, WPARAM(2), reinterpret_cast<LPARAM>(static_cast<TControl*>(foreign)), 0};
  form->Broadcast(m);
  EXPECT_TRUE(g->Down()) << "a foreign sender raised the glow button";
  // A glow button of the group still raises it.
  auto* h = Make("h", Bounds(70, 0, 60, 30));
  h->SetGroupIndex(2);
  h->SetDown(true);
  EXPECT_FALSE(g->Down());
  EXPECT_TRUE(h->Down());
}

TEST_F(GlowButtonTest, DialogKeysAndAccelerators) {
  auto* ok = Make("ok", Bounds(20, 20, 100, 41));
  auto* cancel = Make("cancel", Bounds(140, 20, 100, 41));
  ok->SetDefault(true);
  ok->RecreateWnd();
  cancel->SetCancel(true);
  cancel->SetCaption(u"&Close");
  int okClicks = 0, cancelClicks = 0;
  ok->OnClick = [&](TObject*) { ++okClicks; };
  cancel->OnClick = [&](TObject*) { ++cancelClicks; };
  struct Case {
    UINT msg;
    WPARAM key;
    LPARAM data;
    int ok, cancel;
  };
  const LPARAM alt = LPARAM(1) << 29;
  const Case cases[] = {
      {CM_DIALOGKEY, VK_RETURN, 0, 1, 0},
      {CM_DIALOGKEY, VK_ESCAPE, 0, 1, 1},
      {CM_DIALOGKEY, VK_ESCAPE, alt, 1, 1},  // not with a shift key
      {CM_DIALOGCHAR, 'C', alt, 1, 2},       // the accelerator of "&Close"
      {CM_DIALOGCHAR, 'X', alt, 1, 2},
  };
  for (const auto& c : cases) {
    form->Perform(c.msg, c.key, c.data);
    EXPECT_EQ(okClicks, c.ok) << c.msg << " " << c.key;
    EXPECT_EQ(cancelClicks, c.cancel) << c.msg << " " << c.key;
  }
  // Space on the focused button clicks it once and leaves it up.
  ok->SetTabStop(true);
  ok->SetFocus();
  Pump();
  KeyPress(ok->Handle(), Qt::Key_Space, QStringLiteral(" "));
  Pump();
  EXPECT_EQ(okClicks, 2);
  EXPECT_EQ(ok->State(), absUp);
}

TEST_F(GlowButtonTest, GlowAnimationRunsAndEnds) {
  GlowAnimationInterval = 20;
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  MouseMove(b->Handle(), 30, 20);
  Pump();
  EXPECT_TRUE(b->GlowTimerRunning());
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return !b->GlowTimerRunning(); }));
  EXPECT_EQ(b->StepHover(), 100);
  // A release fades out and ends with a mouse-leave that fades the hover down.
  Click(b->Handle(), 30, 20);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return !b->GlowTimerRunning(); }));
  EXPECT_EQ(b->StepPush(), 0);
  EXPECT_FALSE(b->IsDownDrawn());

  // Without an interval no timer is made: the hot face shows at once.
  GlowAnimationInterval = 0;
  auto* c = Make("c", Bounds(20, 100, 100, 41));
  MouseMove(c->Handle(), 30, 20);
  EXPECT_FALSE(c->GlowTimerRunning());
  EXPECT_TRUE(c->Hot());
}

// A finger or a pen never hovers: its press enters the button first and
// animates at 20 ms even where hovering does not animate. A mouse press on a
// button the mouse never entered does neither.
TEST_F(GlowButtonTest, ATouchOrPenPressHoversFirstAndAnimates) {
  ASSERT_EQ(GlowAnimationInterval, 0);
  const struct {
    const char* what;
    LPARAM extra;
    bool hovers;
  } cases[] = {
      {"mouse", 0, false},
      {"finger", MI_WP_SIGNATURE | MI_TOUCH_FLAG, true},
      {"pen", MI_WP_SIGNATURE, true},
  };
  int y = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* b = Make(c.what, Bounds(20, y, 100, 41));
    y += 50;
    const LPARAM before = SetMessageExtraInfo(c.extra);
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SetMessageExtraInfo(before);
    EXPECT_EQ(b->Hot(), c.hovers);
    EXPECT_EQ(b->GlowTimerRunning(), c.hovers);
    b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  }
}

TEST_F(GlowButtonTest, RepeatClickRepeatsWhileHeld) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  b->SetRepeatClick(true);
  b->SetInitRepeatPause(40);
  b->SetRepeatPause(10);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  MouseDown(b->Handle(), 30, 20);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return clicks >= 3; }));
  EXPECT_EQ(b->RepeatTimer()->Interval(), 10u);
  MouseUp(b->Handle(), 30, 20);
  const int atRelease = clicks;
  PumpFor(100);
  EXPECT_EQ(clicks, atRelease) << "the release stops the repeat (its own click included)";
  EXPECT_FALSE(b->RepeatTimer()->Enabled());
}

// ---- Drop-down ---------------------------------------------------------------------------------

TEST_F(GlowButtonTest, DropDownMarksDroppedDownWhileTheMenuRuns) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  auto* menu = CreateObject<TPopupMenu>(form);
  menu->Items()->Add(NewItem(menu, u"One", 0, false, true, nullptr, u"one"));
  b->SetDropDownButton(true);
  b->SetDropDownMenu(menu);
  bool droppedInMenu = false, showing = false;
  TComponent* popupComponent = nullptr;
  int dropDowns = 0, clicks = 0;
  b->OnDropDown = [&](TObject*) { ++dropDowns; };
  b->OnClick = [&](TObject*) { ++clicks; };
  MenuWatchdog watchdog;
  menu->OnPopup = [&](TObject*) { popupComponent = menu->PopupComponent(); };
  // While the menu runs the button is dropped down; Escape closes the menu.
  auto closeSoon = [&] {
    QTimer::singleShot(30, [&] {
      droppedInMenu = b->DroppedDown();
      showing = menu->Showing();
      KeyPress(form->Handle(), Qt::Key_Escape);
    });
  };
  // A press on the arrow part (x > Width - 14) opens the menu.
  closeSoon();
  MouseDown(b->Handle(), 100 - 13, 20);
  EXPECT_EQ(dropDowns, 1);
  EXPECT_TRUE(showing);
  EXPECT_TRUE(droppedInMenu);
  EXPECT_EQ(popupComponent, b);
  EXPECT_FALSE(b->DroppedDown()) << "cleared when the menu has closed";
  EXPECT_FALSE(b->IsDownDrawn());
  MouseUp(b->Handle(), 100 - 13, 20);
  Pump();
  EXPECT_EQ(clicks, 0) << "a press that opened the menu does not click";

  // F4 drops the menu down too; a press on the main part clicks.
  droppedInMenu = false;
  closeSoon();
  b->Perform(WM_KEYDOWN, VK_F4, 0);
  EXPECT_TRUE(droppedInMenu);
  EXPECT_FALSE(b->DroppedDown());
  EXPECT_EQ(b->State(), absUp);
  Click(b->Handle(), 20, 20);
  Pump();
  EXPECT_EQ(clicks, 1);

  // The menu going away clears the reference.
  FreeObject(menu);
  EXPECT_EQ(b->DropDownMenu(), nullptr);
}

// ---- Key tips and size states -------------------------------------------------------------------

TEST_F(GlowButtonTest, KeyTipPositions) {
  auto* b = Make("b", Bounds(20, 20, 60, 66));
  b->SetShortCutHint(u"W");
  b->ShowShortCutHint();
  TShortCutHintWindow* w = b->ShortCutHintWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_EQ(w->ColorTo(), b->Appearance()->Color());
  const TPoint o = b->ClientToScreen(Point(0, 0));
  const int X = o.X, Y = o.Y, bw = 60, bh = 66, hw = w->Width(), hh = w->Height();
  TBitmap probe;
  probe.Canvas()->SetFont(w->Font());
  EXPECT_GE(hw, probe.Canvas()->TextWidth(u"O") + 8) << "a one-letter tip is at least an O and 8 wide";

  struct Case {
    TShortCutHintPos pos;
    int left, top;
  };
  const Case cases[] = {
      {shpLeft, X + 6, Y + (bh - hh) / 2},
      {shpTop, X + (bw - hw) / 2, Y - hh / 2},
      {shpRight, X + bw - hw / 2, Y + (bh - hh) / 2},
      {shpBottom, X + (bw - hw) / 2, Y + bh - hh / 2},
      {shpCenter, X + (bw - hw) / 2, Y + (bh - hh) / 2},
      {shpAuto, X + (bw - hw) / 2, Y - hh / 2},
      {shpTopLeft, X + 6, Y - hh / 2},
      {shpTopRight, X + bw - hw + 1, Y - hh / 2},
      {shpAboveTop, X + (bw - hw) / 2, Y - hh},
      {shpAboveTopLeft, X + 6, Y - hh},
      {shpAboveTopRight, X + bw - hw + 1, Y - hh},
      {shpBottomLeft, X + 6, Y + bh - hh / 2},
      {shpBottomRight, X + bw - hw + 1, Y + bh - hh / 2},
      {shpBelowBottom, X + (bw - hw) / 2, Y + bh},
      {shpBelowBottomLeft, X + 6, Y + bh},
      {shpBelowBottomRight, X + bw - hw + 1, Y + bh},
      {shpBelowBottomCenter, X + (bw - hw) / 2, Y + bh},
  };
  for (const auto& c : cases) {
    b->SetShortCutHintPos(c.pos);
    b->ShowShortCutHint();
    EXPECT_EQ(w->Left(), c.left) << int(c.pos);
    EXPECT_EQ(w->Top(), c.top) << int(c.pos);
  }
  // The host may choose the place per size state.
  b->SetShortCutHintPos(shpTop);
  TButtonSizeState seen = bsGlyph;
  b->FOnGetShortCutHintPos = [&](TObject*, TButtonSizeState s, TShortCutHintPos& p) {
    seen = s;
    p = shpBelowBottomCenter;
  };
  b->ShowShortCutHint();
  EXPECT_EQ(seen, bsLarge);
  EXPECT_EQ(w->Top(), Y + bh);
  EXPECT_EQ(b->ShortCutHintWindow(), w) << "one window, kept";
  b->HideShortCutHint();
  EXPECT_FALSE(w->Visible());
}

TEST_F(GlowButtonTest, SizeStates) {
  auto* b = Make("b", Bounds(20, 20, 100, 41));
  LoadPicture(b->Picture(), BmpBytes(32, 32, RGBc(0, 0, 200)));
  b->SetCaption(u"Open");
  // The painter then measures in the button's own font, as the size states do.
  b->Appearance()->SetSystemFont(false);
  b->SetAutoSize(true);
  b->SetLayout(blGlyphTop);
  Pump();

  const int extra = 3 * b->Spacing() + 2 * b->MarginHorz() + 2;
  struct Case {
    const char* what;
    bool dropDown;
    TButtonSizeState s;
  };
  const Case cases[] = {{"glyph", false, bsGlyph}, {"glyph with drop-down", true, bsGlyph}};
  for (const auto& c : cases) {
    b->SetDropDownButton(c.dropDown);
    TSize sz{};
    b->CalcSizeForState(c.s, sz);
    EXPECT_EQ(sz.cx, 16 + extra + (c.dropDown ? 14 : 0)) << c.what;
    EXPECT_EQ(sz.cy, 16 + 2 * b->Spacing() + 2 * b->MarginVert()) << c.what;
  }
  b->SetDropDownButton(false);
  TSize glyph{}, label{}, large{};
  b->CalcSizeForState(bsGlyph, glyph);
  b->CalcSizeForState(bsLabel, label);
  b->CalcSizeForState(bsLarge, large);
  EXPECT_GT(label.cx, glyph.cx) << "the label state adds the caption";
  EXPECT_GT(large.cy, label.cy) << "the large state stacks the 32 pixel picture over the caption";

  // Switching states: the large layout is kept and comes back.
  b->SetButtonSizeState(bsLabel);
  Pump();
  EXPECT_EQ(b->Layout(), blGlyphLeft);
  EXPECT_EQ(b->Width(), label.cx);
  EXPECT_EQ(b->Height(), label.cy);
  b->SetButtonSizeState(bsLarge);
  Pump();
  EXPECT_EQ(b->Layout(), blGlyphTop);
  // Without AutoSize the layout is not touched.
  b->SetAutoSize(false);
  b->SetButtonSizeState(bsGlyph);
  EXPECT_EQ(b->Layout(), blGlyphTop);
  b->SetButtonSizeState(bsLarge);
  // The minimum raises a smaller state; the maximum switches.
  b->SetMaxButtonSizeState(bsGlyph);
  EXPECT_EQ(b->ButtonSizeState(), bsGlyph);
  b->SetMinButtonSizeState(bsLabel);
  EXPECT_EQ(b->ButtonSizeState(), bsLabel);
}

// ---- Lifetime ------------------------------------------------------------------------------------

TEST_F(GlowButtonTest, FreedInsideItsOwnEventsAndWithRunningTimers) {
  // Freed by its own click: the release handling touches nothing afterwards.
  auto* a = Make("a", Bounds(20, 20, 100, 41));
  a->SetStyle(bsCheck);
  a->OnClick = [&](TObject*) { FreeObject(a); };
  Click(a->Handle(), 30, 20);
  Pump();

  // Freed by its drop-down event before the menu opens, and by the menu's popup.
  MenuWatchdog watchdog;
  auto* menu = CreateObject<TPopupMenu>(form);
  menu->Items()->Add(NewItem(menu, u"One", 0, false, true, nullptr, u"one"));
  auto* d = Make("d", Bounds(20, 20, 100, 41));
  d->SetDropDownButton(true);
  d->SetDropDownMenu(menu);
  d->OnDropDown = [&](TObject*) { FreeObject(d); };
  MouseDown(d->Handle(), 95, 20);
  Pump();
  auto* e = Make("e", Bounds(20, 20, 100, 41));
  e->SetDropDownMenu(menu);
  menu->OnPopup = [&](TObject*) {
    FreeObject(e);
    QTimer::singleShot(30, [] { EndMenu(); });  // the menu of a freed button still closes
  };
  e->DoDropDown();
  Pump();
  menu->OnPopup = nullptr;

  // Freed while the glow and repeat timers run.
  GlowAnimationInterval = 5;
  auto* t = Make("t", Bounds(20, 20, 100, 41));
  t->SetRepeatClick(true);
  t->SetInitRepeatPause(5);
  MouseMove(t->Handle(), 30, 20);
  MouseDown(t->Handle(), 30, 20);
  ASSERT_TRUE(t->GlowTimerRunning());
  FreeObject(t);
  PumpFor(80);

  // Freed by the mouse-leave that ends a release animation.
  auto* l = Make("l", Bounds(20, 20, 100, 41));
  l->OnMouseLeave = [&](TObject*) {
    auto* dead = l;
    l = nullptr;
    FreeObject(dead);
  };
  MouseMove(l->Handle(), 30, 20);
  MouseDown(l->Handle(), 30, 20);
  MouseUp(l->Handle(), 30, 20);
  EXPECT_TRUE(PumpFor(kestrane_test::kEventWaitMs, [&] { return l == nullptr; }));
  SUCCEED() << "nothing touched a freed button (the sanitizer build checks it)";
}

TEST_F(GlowButtonTest, AFormOfTheApplicationUsesTheButtons) {
  // Three buttons of a dialog, driven only through window messages.
  auto* ok = Make("OkBtn", Bounds(20, 200, 80, 28));
  auto* cancel = Make("CancelBtn", Bounds(110, 200, 80, 28));
  auto* help = Make("HelpBtn", Bounds(200, 200, 80, 28));
  ok->SetCaption(u"OK");
  ok->SetModalResult(mrOk);
  cancel->SetCaption(u"Cancel");
  cancel->SetModalResult(mrCancel);
  help->SetCaption(u"Help");
  int helpClicks = 0;
  help->OnClick = [&](TObject*) { ++helpClicks; };
  auto send = [](TAdvGlowButton* b, UINT msg, int x, int y) {
    SendMessage(b->Handle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
  };
  send(help, WM_LBUTTONDOWN, 10, 10);
  send(help, WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(helpClicks, 1);
  EXPECT_EQ(form->ModalResult(), mrNone);
  send(cancel, WM_LBUTTONDOWN, 10, 10);
  send(cancel, WM_LBUTTONUP, 10, 10);
  EXPECT_EQ(form->ModalResult(), mrCancel);
  Pump();
  EXPECT_EQ(form->FindComponent(u"OkBtn"), ok);
}

}  // namespace

namespace {

TEST(GlowButtonActionLink, CheckedGroupAndImageFollowTheActionWhileLinked) {
  TAction action(nullptr);
  action.SetGroupIndex(3);
  action.SetImageIndex(2);
  std::unique_ptr<TAdvGlowButton> button(CreateObject<TAdvGlowButton>(nullptr));
  button->SetAction(&action);
  ASSERT_NE(dynamic_cast<TAdvGlowButtonActionLink*>(button->ActionLink()), nullptr);
  EXPECT_EQ(button->GroupIndex(), 3);
  EXPECT_EQ(button->ImageIndex(), 2);

  action.SetChecked(true);
  EXPECT_TRUE(button->Down()) << "linked: Down follows Checked";
  action.SetImageIndex(5);
  EXPECT_EQ(button->ImageIndex(), 5);

  // The user raised the button himself: it no longer shows the action's state,
  // so the action's next change does not reach it.
  button->SetDown(false);
  action.SetChecked(false);
  action.SetChecked(true);
  EXPECT_FALSE(button->CheckLinked());
  button->SetAction(nullptr);
}

}  // namespace

namespace {

TEST(GlowButtonImages, ChangeLinksFollowTheListsAndOutliveNeither) {
  auto* list = new TImageList(nullptr);
  list->SetWidth(4);
  list->SetHeight(4);
  std::unique_ptr<TAdvGlowButton> button(CreateObject<TAdvGlowButton>(nullptr));
  button->SetImages(list);
  button->SetHotImages(list);
  TBitmap b;
  b.SetSize(4, 4);
  list->Add(&b, nullptr);  // tells the button through its link
  delete list;             // the list goes first: the button forgets it
  EXPECT_EQ(button->Images(), nullptr);
  auto* second = new TImageList(nullptr);
  button->SetDisabledImages(second);
  button.reset();  // the button goes first: the list keeps no link to it
  second->Add(&b, nullptr);
  delete second;
}

}  // namespace

namespace {

TEST_F(GlowButtonTest, AssignAlsoCopiesSizeLimitsDraggingAndThePopupMenu) {
  auto* src = Make("src", Bounds(0, 0, 80, 30));
  auto* menu = CreateObject<TPopupMenu>(form);
  src->Constraints()->SetMaxWidth(300);
  src->SetDragMode(dmAutomatic);
  src->SetDragKind(dkDock);
  src->SetPopupMenu(menu);
  auto* b = Make("b", Bounds(100, 0, 80, 30));
  b->Assign(src);
  EXPECT_EQ(b->Constraints()->MaxWidth(), 300);
  EXPECT_EQ(b->DragMode(), dmAutomatic);
  EXPECT_EQ(b->DragKind(), dkDock);
  EXPECT_EQ(b->PopupMenu(), menu);
}

// A button without images of its own shows its action's image from the
// action list's images.
TEST_F(GlowButtonTest, TheActionsListGivesTheImage) {
  auto* list = CreateObject<TImageList>(form);
  TBitmap red;
  red.SetSize(16, 16);
  red.Canvas()->Brush()->SetColor(RGBc(230, 0, 0));
  red.Canvas()->FillRect(Rect(0, 0, 16, 16));
  list->Add(&red, nullptr);
  auto* actions = CreateObject<TActionList>(form);
  actions->SetImages(list);
  auto* action = CreateObject<TAction>(form);
  action->SetActionList(actions);
  action->SetImageIndex(0);
  auto* b = Make("b", Bounds(10, 10, 60, 40));
  b->SetShowCaption(false);
  b->SetAction(action);
  b->Repaint();
  Pump();
  EXPECT_TRUE(Near(At(b, 30, 20), Px(230, 0, 0))) << "the action's image is not drawn";
  // With its own lists preferred and a list of its own, the button keeps it.
  auto* own = CreateObject<TImageList>(form);
  TBitmap blue;
  blue.SetSize(16, 16);
  blue.Canvas()->Brush()->SetColor(RGBc(0, 0, 230));
  blue.Canvas()->FillRect(Rect(0, 0, 16, 16));
  own->Add(&blue, nullptr);
  b->SetImages(own);
  b->SetImageListType(ipOwnLists);
  b->Repaint();
  Pump();
  EXPECT_TRUE(Near(At(b, 30, 20), Px(0, 0, 230)));
}

// GDI+ text needs a TrueType font the system has; any other font goes to
// GDI even when anti-aliasing is asked for. The two engines measure a
// caption differently, which an automatic size shows.
TEST_F(GlowButtonTest, OnlyAnInstalledTrueTypeFontIsDrawnThroughGdiPlus) {
  auto width = [&](const String& Face, TAntiAlias Mode) {
    auto* b = Make("t", Bounds(10, 10, 100, 40));
    b->SetParentFont(false);
    b->Appearance()->SetSystemFont(false);  // else the system's face is taken
    b->Font()->SetName(Face);
    b->Font()->SetSize(14);
    b->SetAntiAlias(Mode);
    b->SetCaption(u"Measured caption text");
    b->SetAutoSize(true);
    b->Repaint();
    Pump();
    const Integer w = b->Width();
    FreeObject(b);
    return w;
  };
  ASSERT_NE(width(u"Tahoma", aaClearType), width(u"Tahoma", aaNone)) << "the engines measure alike here";
  EXPECT_EQ(width(u"No Such Face Anywhere", aaClearType), width(u"No Such Face Anywhere", aaNone))
      << "a font the system lacks went to GDI+";
}

}  // namespace

namespace {

// A stored button keeps its pictures' bytes as they were loaded.
TEST_F(GlowButtonTest, APictureGoesIntoTheStoredButtonAsItsBytes) {
  auto* b = Make("pic", Bounds(0, 0, 60, 40));
  const std::vector<char> bytes = BmpBytes(8, 6, RGBc(0, 0, 200));
  LoadPicture(b->Picture(), bytes);
  TMemoryStream m;
  WriteComponent(&m, b);
  m.SetPosition(0);
  auto* again = CreateObject<TAdvGlowButton>(form);
  ReadComponent(&m, again);
  ASSERT_FALSE(again->Picture()->Empty());
  const TMemoryStream& d = again->Picture()->Datastream();
  ASSERT_EQ(size_t(d.Size()), bytes.size());
  EXPECT_EQ(std::memcmp(d.Memory(), bytes.data(), bytes.size()), 0);
  EXPECT_TRUE(again->DisabledPicture()->Empty()) << "an empty picture is not stored";
}

}  // namespace

// Greyed image drawing keeps the image's shape: its own pixels turn to
// their grey value, the transparent ones leave what is below.
TEST(GlowImageGrayed, OwnPixelsGreyTransparentOnesUntouched) {
  Application->Initialize();
  TImageList list(nullptr);
  TBitmap strip;
  strip.SetSize(16, 16);
  strip.Canvas()->Brush()->SetColor(RGBc(230, 0, 0));
  strip.Canvas()->FillRect(Rect(0, 0, 8, 16));
  strip.Canvas()->Brush()->SetColor(RGBc(0, 200, 0));
  strip.Canvas()->FillRect(Rect(8, 0, 16, 16));
  strip.Canvas()->Brush()->SetColor(RGBc(255, 0, 255));
  strip.Canvas()->FillRect(Rect(0, 0, 16, 2));  // keyed out
  list.AddMasked(&strip, RGBc(255, 0, 255));
  TBitmap target;
  target.SetSize(40, 30);
  target.Canvas()->Brush()->SetColor(RGBc(0, 0, 180));
  target.Canvas()->FillRect(Rect(0, 0, 40, 30));
  DrawImageGrayed(target.Canvas()->Handle(), &list, 0, 10, 5);
  DrawImageGrayed(target.Canvas()->Handle(), &list, 1, 0, 0);   // out of range: nothing
  DrawImageGrayed(target.Canvas()->Handle(), nullptr, 0, 0, 0);  // no list: nothing
  struct Case {
    int x, y;
    TColor want;
    const char* what;
  };
  const Case cases[] = {
      {12, 10, RGBc(69, 69, 69), "red half"},
      {22, 10, RGBc(118, 118, 118), "green half"},
      {12, 5, RGBc(0, 0, 180), "transparent row"},
      {2, 2, RGBc(0, 0, 180), "outside the image"},
  };
  for (const auto& c : cases) EXPECT_EQ(target.Canvas()->Pixels(c.x, c.y), c.want) << c.what;
}

// A disabled button without a disabled list shows its image grey; with a
// disabled list it shows that list's image as it is.
TEST_F(GlowButtonTest, DisabledImageIsGreyUnlessADisabledListIsGiven) {
  auto solid = [&](TColor colour) {
    auto* list = CreateObject<TImageList>(form);
    TBitmap bmp;
    bmp.SetSize(16, 16);
    bmp.Canvas()->Brush()->SetColor(colour);
    bmp.Canvas()->FillRect(Rect(0, 0, 16, 16));
    list->Add(&bmp, nullptr);
    return list;
  };
  auto* b = Make("b", Bounds(10, 10, 60, 40));
  b->SetShowCaption(false);
  b->SetImages(solid(RGBc(230, 0, 0)));
  b->SetImageIndex(0);
  b->SetEnabled(false);
  b->Repaint();
  Pump();
  EXPECT_TRUE(Near(At(b, 30, 20), Px(69, 69, 69))) << "the disabled image is not greyed";
  b->SetDisabledImages(solid(RGBc(0, 0, 230)));
  b->Repaint();
  Pump();
  EXPECT_TRUE(Near(At(b, 30, 20), Px(0, 0, 230))) << "the disabled list is not used";
  b->SetEnabled(true);
  b->Repaint();
  Pump();
  EXPECT_TRUE(Near(At(b, 30, 20), Px(230, 0, 0))) << "an enabled button lost its colours";
}
