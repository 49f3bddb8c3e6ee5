// The Office hint: the gradient routine, the component's rules on its
// owner, the show/hide decisions, the window's sizes, hiding, and what
// happens when the control or the component goes while a hint is up.
#include <gtest/gtest.h>

#include <string>

#include "classlib/Forms.h"
#include "platform/Metrics.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvOfficeHint.h"
#include "ui/controls/AdvOfficeStatusBar.h"

using namespace kestrane_test;

namespace {

// Packs red into the high byte, as QImage pixels have it. RGB() puts red into the low byte, so the
// two must not be mixed in a comparison.
unsigned Rgb(int r, int g, int b) { return unsigned(r) << 16 | unsigned(g) << 8 | unsigned(b); }

TEST(HintGradient, BandsRunFromFirstToLastColourAndOneBandIsSolid) {
  struct Case {
    int n;
    TColor top, bottom;  // expected at rows 0 and 63
  } cases[] = {
      {64, TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255))},
      {2, TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255))},
      {1, TColor(RGB(255, 0, 0)), TColor(RGB(255, 0, 0))},  // no division by zero: solid
      {0, TColor(RGB(255, 0, 0)), TColor(RGB(255, 0, 0))},
  };
  // With two or more bands the first row has exactly the first colour and the last row exactly the
  // second. One band or none leaves no step between colours, so the first colour fills the
  // rectangle.
  for (auto& c : cases) {
    TBitmap b;
    b.SetSize(10, 64);
    FillHintGradient(b.Canvas(), TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), false, Rect(0, 0, 10, 64), c.n);
    EXPECT_EQ(b.Canvas()->Pixels(5, 0), c.top) << c.n;
    EXPECT_EQ(b.Canvas()->Pixels(5, 63), c.bottom) << c.n;
  }
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(Rect(0, 0, 4, 4));
  // Left equals Right here, so the rectangle is 0 wide although it is 2 high; an area empty in one
  // direction must be left alone too.
  FillHintGradient(b.Canvas(), clRed, clBlue, true, Rect(2, 2, 2, 4), 64);
  EXPECT_EQ(b.Canvas()->Pixels(2, 2), clWhite) << "an empty rectangle draws nothing";
}

// A carriage return and line feed count as a line break only as a pair at the end; a lone one of
// either kind stays in the text.
TEST(HintGradient, TrailingLineBreakIsStripped) {
  EXPECT_EQ(StripTrailingLineBreak(u"a\r\n"), u"a");
  EXPECT_EQ(StripTrailingLineBreak(u"a\n"), u"a\n");
  EXPECT_EQ(StripTrailingLineBreak(u"\r"), u"\r");
}

// A control that chooses its hint by the cursor.
class TPointHintControl : public TControl, public IKSOfficeHint {
  KESTRANE_CLASS(TPointHintControl, TControl)
public:
  explicit TPointHintControl(TComponent* AOwner) : TControl(AOwner) {}
  // Hands out a pointer to its own member, so the answer lives as long as the control and the next
  // question overwrites its title. The limit is x = 10: 9 gives Left, 10 gives Right.
  void GetOfficeHint(TPoint Pos, TAdvHintInfo*& HintInfo) override {
    Info.SetTitle(Pos.X < 10 ? u"Left" : u"Right");
    HintInfo = &Info;
  }
  TAdvHintInfo Info;
};

// Each test gets a main form with one hint component on it. The form owns the component, so
// freeing the form in TearDown frees both, and a test that frees Hint itself puts a new one in its
// place.
class OfficeHintTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Application->CreateForm(Form);
    // The hint works through the application, so a main form left over from an earlier test would
    // spoil what follows; the assertion stops the test at once in that case.
    ASSERT_EQ(Application->MainForm(), Form);
    Hint = CreateObject<TAdvOfficeHint>(Form);
  }
  void TearDown() override {
    // The application drops its hint before the form goes, so that no hint is still up for a
    // control that is being freed. The Pump afterwards handles the frees that were deferred.
    Application->CancelHint();
    FreeObject(Form);
    Pump();
  }
  // What the application asks for a control with the given hint text.
  void Ask(TControl* control, String& hintStr, bool& canShow, TPoint pos = Point(0, 0)) {
    THintInfo info;
    info.HintControl = control;
    info.CursorPos = pos;
    info.HintStr = hintStr;
    Hint->AppShowHint(hintStr, canShow, info);
  }
  TForm* Form = nullptr;
  TAdvOfficeHint* Hint = nullptr;
};

TEST_F(OfficeHintTest, OwnerMustBeAFormAndHoldOnlyOne) {
  try {
    // SetUp has already put one on the form, so this second one must raise from its constructor.
    CreateObject<TAdvOfficeHint>(Form);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Only one instance of TAdvOfficeHint allowed on form");
  }
  // A bare component is not a form, so the owner check is what fails here, with a message of its
  // own. It has no owner, which is why the test frees it.
  auto* owner = CreateObject<TComponent>(nullptr);
  try {
    CreateObject<TAdvOfficeHint>(owner);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Control parent must be a form!");
  }
  FreeObject(owner);
  EXPECT_EQ(Hint->Version(), u"1.5.5.0");
  EXPECT_EQ(Hint->HintHelpText(), u"Press F1 for more help.");
}

TEST_F(OfficeHintTest, TheHintWindowClassIsPutBackWhenTheComponentGoes) {
  // HintWindowClass yields a function that creates the window. It is called with no owner, so the
  // test must free what it gets.
  THintWindow* w = Application->HintWindowClass()(nullptr);
  EXPECT_EQ(w->ClassName(), u"TAdvOfficeHintWindow");
  FreeObject(w);
  FreeObject(Hint);
  w = Application->HintWindowClass()(nullptr);
  EXPECT_EQ(w->ClassName(), u"THintWindow") << "the class before the Office hint";
  FreeObject(w);
  // The fixture's pointer would otherwise be left pointing at the freed component.
  Hint = CreateObject<TAdvOfficeHint>(Form);
}

TEST_F(OfficeHintTest, ShowDecisions) {
  auto* carrier = CreateObject<TDummyHintControl>(Form);  // has a published OfficeHint
  auto* plain = CreateObject<TControl>(Form);
  auto* pointer = CreateObject<TPointHintControl>(Form);
  struct Case {
    const char* name;
    TControl* control;
    const char16_t* title;  // OfficeHint title of the carrier
    const char16_t* notes;
    const char16_t* hintStr;
    TPoint pos;
    bool canShow, office;
    const char16_t* hintStrAfter;
    const char16_t* notesAfter;
  } cases[] = {
      {"no office content", plain, u"", u"", u"Open", {}, true, false, u"Open", u"Open"},
      {"empty office hint", carrier, u"", u"", u"Open", {}, true, false, u"Open", u"Open"},
      {"title, no hint text", carrier, u"Open", u"", u"", {}, true, true, u"*", u""},
      {"notes only", carrier, u"", u"Saves the drawing", u"Save", {}, true, true, u"*", u"Saves the drawing"},
      {"nothing at all", carrier, u"", u"", u"", {}, false, false, u"", u""},
      {"by cursor, left", pointer, u"", u"", u"", Point(3, 3), true, true, u"*", u""},
  };
  // A row counts as an office hint when the control supplies a title or notes; the text then
  // becomes "*", which gives the window something to show even if the hint text was empty. Without
  // such content the hint text itself becomes the notes. With neither, as in "nothing at all", the
  // hint is refused.
  for (auto& c : cases) {
    carrier->OfficeHint()->SetTitle(c.title);
    carrier->OfficeHint()->Notes()->SetText(c.notes);
    String hintStr = c.hintStr;
    // Starts as true for each row, so the one refused row has to turn it off and the others have
    // to leave it alone.
    bool canShow = true;
    Ask(c.control, hintStr, canShow, c.pos);
    EXPECT_EQ(canShow, c.canShow) << c.name;
    EXPECT_EQ(Hint->OfficeLayout(), c.office) << c.name;
    EXPECT_EQ(hintStr, String(c.hintStrAfter)) << c.name;
    // The text of a string list ends each line with a line break, so notes of "Open" read back as
    // "Open" plus CR LF, while an empty list reads back as an empty string.
    EXPECT_EQ(Hint->HintInfo()->Notes()->Text(), String(c.notesAfter).empty() ? String() : String(c.notesAfter) + u"\r\n")
        << c.name;
    EXPECT_EQ(Hint->HintControl(), c.control) << c.name;
  }
  // This looks at what the last row left behind: its cursor is at x = 3, below the limit of 10, so
  // the title is Left.
  EXPECT_EQ(Hint->HintInfo()->Title(), u"Left") << "the interface was asked with the cursor position";
}

TEST_F(OfficeHintTest, BeforeShowHintMayTurnAPlainHintIntoAnOfficeOne) {
  auto* plain = CreateObject<TControl>(Form);
  // The handler runs inside Ask and pulls both ways: it adds a title but asks for no office hint.
  // The notes already hold "Open" from the hint text, and filled notes decide the matter.
  Hint->OnBeforeShowHint = [](TObject*, TControl*, TAdvHintInfo* info, bool& use) {
    info->SetTitle(u"Pinned");
    use = false;
  };
  String hintStr = u"Open";
  bool canShow = true;
  Ask(plain, hintStr, canShow);
  EXPECT_TRUE(Hint->UseOfficeHint()) << "notes not empty: the handler's False is overruled";
  EXPECT_TRUE(Hint->IsOfficeHint());
}

TEST_F(OfficeHintTest, WindowSizes) {
  auto* carrier = CreateObject<TDummyHintControl>(Form);
  auto* plain = CreateObject<TControl>(Form);
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  TCanvas* measure = w->Canvas();

  // Plain hint, HintWidth 200: as wide as its text + 10, never under 22 high.
  String hintStr = u"Open";
  bool canShow = true;
  Ask(plain, hintStr, canShow);
  w->ActivateHint(Rect(100, 100, 150, 120), hintStr);
  // The expected width has to be measured in the hint's own font, as the window does it; with the
  // canvas's default font the sum would not match.
  measure->Font()->Assign(Hint->Font());
  Integer tw = measure->TextWidth(u"Open");
  // The rectangle passed in is 50 wide and 20 high, but only its corner counts: the size comes
  // from the text, so the left edge stays at 100 and the width is the text's plus 10.
  EXPECT_EQ(w->Width(), tw + 10);
  EXPECT_GE(w->Height(), 22);
  EXPECT_EQ(w->Left(), 100);

  // Office hint with a title, HintWidth 0: one line of notes + 26.
  Hint->SetHintWidth(0);
  carrier->OfficeHint()->SetTitle(u"Save");
  carrier->OfficeHint()->Notes()->SetText(u"Saves the drawing");
  hintStr = u"";
  Ask(carrier, hintStr, canShow);
  w->ActivateHint(Rect(100, 100, 150, 120), hintStr);
  Integer nw = measure->TextWidth(u"Saves the drawing");
  EXPECT_EQ(w->Width(), nw + 26);

  // Near the screen's right and bottom edges the window moves inside.
  Hint->SetHintWidth(200);
  Integer sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The corner is 20 pixels from the right edge and 5 from the bottom, too near for a window 200
  // wide. It is pushed back until its far edges touch the screen's edges exactly.
  w->ActivateHint(Rect(sw - 20, sh - 5, sw, sh + 10), hintStr);
  EXPECT_EQ(w->Left() + w->Width(), sw);
  EXPECT_EQ(w->Top() + w->Height(), sh);
  FreeObject(w);
}

TEST_F(OfficeHintTest, HidingFiresOnHintHideOnceAndForgetsTheControl) {
  auto* carrier = CreateObject<TDummyHintControl>(Form);
  carrier->OfficeHint()->SetTitle(u"Save");
  int hides = 0;
  Hint->OnHintHide = [&](TObject* s) {
    EXPECT_EQ(s, Hint);
    ++hides;
  };
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  String hintStr;
  bool canShow = true;
  Ask(carrier, hintStr, canShow);
  w->ActivateHint(Rect(10, 10, 100, 40), hintStr);
  Pump();
  // Checked while the window is up, so that the null further down is the work of hiding and not of
  // showing.
  EXPECT_EQ(Hint->HintControl(), carrier);
  // Hides the window through its handle, past the component, so the component can learn of it only
  // from the window's own notice.
  ShowWindow(w->Handle(), SW_HIDE);
  Pump();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(Hint->HintControl(), nullptr);
  FreeObject(w);
}

TEST_F(OfficeHintTest, GradientPixelsOfAShownHint) {
  Hint->SetHintColor(TColor(RGB(255, 0, 0)));
  Hint->SetHintColorTo(TColor(RGB(0, 0, 255)));
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  w->ActivateHint(Rect(10, 10, 200, 74), u"");  // no control: plain, 64 rows high
  QImage img = Grab(w->Handle());
  ASSERT_GE(img.height(), 64);
  // The colour moves by 1/63 of the way per row from row 0 to row 63. Row 2 is 2/63 along: 255 * 2
  // / 63 is about 8, giving (247, 0, 8). Row 61, three from the bottom of 64, mirrors that with
  // (8, 0, 247).
  EXPECT_EQ(img.pixel(100, 2) & 0xFFFFFF, Rgb(247, 0, 8)) << "near the top: the first colour";
  EXPECT_EQ(img.pixel(100, img.height() - 3) & 0xFFFFFF, Rgb(8, 0, 247)) << "near the bottom: the second";
  EXPECT_EQ(img.pixel(100, 0) & 0xFFFFFF, Rgb(128, 128, 128)) << "the frame";
  FreeObject(w);
}

TEST_F(OfficeHintTest, AHintShownAfterItsControlIsFreed) {
  auto* carrier = CreateObject<TDummyHintControl>(Form);
  carrier->OfficeHint()->SetTitle(u"Save");
  carrier->OfficeHint()->Notes()->SetText(u"Saves the drawing");
  String hintStr;
  bool canShow = true;
  Ask(carrier, hintStr, canShow);
  // The control goes between the question and the showing. From here on, sizing, painting and
  // hiding must do with what the component took over and must not touch the control.
  FreeObject(carrier);
  EXPECT_EQ(Hint->HintControl(), nullptr) << "the control told the component it went";
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  w->ActivateHint(Rect(10, 10, 100, 40), hintStr);
  Grab(w->Handle());  // paints
  ShowWindow(w->Handle(), SW_HIDE);
  Pump();
  FreeObject(w);
}

TEST_F(OfficeHintTest, AWindowOutlivingItsComponentForgetsIt) {
  // Created without an owner, so freeing the component or the form does not take the window along
  // and it has to drop its pointer by itself.
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  w->ActivateHint(Rect(10, 10, 100, 40), u"x");
  EXPECT_EQ(w->OfficeHint(), Hint);
  FreeObject(Hint);
  Hint = nullptr;
  EXPECT_EQ(w->OfficeHint(), nullptr);
  TRect r = w->CalcHintRect(200, u"x", nullptr);  // measures like the plain window
  EXPECT_GT(r.Bottom, 0);
  w->Invalidate();
  // A window without its component must still be able to paint.
  Grab(w->Handle());
  FreeObject(w);
  Hint = CreateObject<TAdvOfficeHint>(Form);
}

}  // namespace

namespace {
// Takes the whole route instead of calling AppShowHint: the application notes the control under
// the mouse, asks the component, and opens the window of the class the component installed.
TEST_F(OfficeHintTest, TheApplicationsHintsGoThroughTheOfficeHint) {
  Form->SetBounds(0, 0, 300, 200);
  Form->Show();
  auto* carrier = CreateObject<TDummyHintControl>(Form);
  carrier->SetParent(Form);
  carrier->SetBounds(10, 10, 80, 30);
  carrier->SetVisible(true);
  carrier->SetHint(u"Save");
  carrier->SetShowHint(true);
  carrier->OfficeHint()->SetTitle(u"Save");
  carrier->OfficeHint()->Notes()->SetText(u"Saves the drawing");
  TMessage move{WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0};
  Application->HintMouseMessage(carrier, move);
  // Activates the hint directly, so the test does not wait for the hint delay. The point must be
  // in screen coordinates, unlike the one in the mouse message.
  Application->ActivateHint(carrier->ClientToScreen(Point(20, 20)));
  THintWindow* w = Application->HintWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ClassName(), u"TAdvOfficeHintWindow");
  EXPECT_EQ(Hint->HintControl(), carrier);
  EXPECT_TRUE(Hint->OfficeLayout());
  EXPECT_EQ(w->Caption(), u"*");
  EXPECT_EQ(w->Width(), 200) << "HintWidth with a title";
  Grab(w->Handle());
  Application->HideHint();
  Pump();
  EXPECT_EQ(Hint->HintControl(), nullptr) << "forgotten once the window hid";
}
}  // namespace

namespace {
// Stand-ins named like the ribbon's classes: the hint compares names only.
class TAdvToolBarPager : public TWinControl {
  // The class name is what counts here; under another name the search for a ribbon position would
  // pass this parent by.
  KESTRANE_CLASS(TAdvToolBarPager, TWinControl)
public:
  using TWinControl::TWinControl;
};
class TAdvToolBar : public TWinControl {
  KESTRANE_CLASS(TAdvToolBar, TWinControl)
public:
  using TWinControl::TWinControl;
};

TEST_F(OfficeHintTest, RibbonButtonHintsOpenBelowTheirToolbar) {
  Form->SetBounds(0, 0, 400, 200);
  // The nesting matters: the search goes from the button up through its toolbar to the pager, so
  // the parents must be set as they are in a real ribbon.
  auto* pager = CreateObject<TAdvToolBarPager>(Form);
  pager->SetParent(Form);
  pager->SetBounds(0, 0, 400, 150);
  auto* toolbar = CreateObject<TAdvToolBar>(Form);
  toolbar->SetParent(pager);
  toolbar->SetBounds(5, 3, 200, 90);
  auto* button = CreateObject<TDummyHintControl>(Form);
  button->SetParent(toolbar);
  button->SetBounds(20, 5, 30, 30);
  Form->Show();
  Pump();

  TPoint q = Point(1, 1);
  ASSERT_TRUE(FindRibbonHintPos(button, q));
  // The hint starts at the button's left edge, 20, and at 3 + 90 + 4 = 97 in the toolbar's
  // coordinates. As the toolbar begins at row 3 of the pager, that is the pager's row 100, the
  // same row as for the toolbar's own hint below.
  EXPECT_EQ(q, toolbar->ClientToScreen(Point(20, 3 + 90 + 4)));
  TPoint t = Point(1, 1);
  ASSERT_TRUE(FindRibbonHintPos(toolbar, t));
  EXPECT_EQ(t, pager->ClientToScreen(Point(5, 3 + 90 + 7))) << "a toolbar's own hint: 7 below it";
  TPoint none = Point(1, 1);
  EXPECT_FALSE(FindRibbonHintPos(Form, none));
  // When there is no ribbon around the control the point is left as it came in, so a caller can go
  // on using its own.
  EXPECT_EQ(none, Point(1, 1));

  button->OfficeHint()->SetTitle(u"Cut");
  String hintStr = u"Cut";
  bool canShow = true;
  Ask(button, hintStr, canShow);
  auto* w = CreateObject<TAdvOfficeHintWindow>(nullptr);
  w->ActivateHint(Rect(300, 300, 340, 320), hintStr);
  EXPECT_EQ(w->Width(), 210) << "ribbon hints without a picture";
  EXPECT_GE(w->Height(), 50);
  // The rectangle asked for (300, 300), yet the window opens at the ribbon position found above.
  EXPECT_EQ(Point(w->Left(), w->Top()), q);
  FreeObject(w);
}
}  // namespace
