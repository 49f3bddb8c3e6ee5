// The ribbon form: its own resize borders, the pager letting the border
// through, maximising to the work area, the hidden ribbon of a narrow form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "platform/Metrics.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

struct RibbonFormFixture : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TAdvToolBarForm>(nullptr);
    Form->SetBounds(40, 40, 600, 400);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->AddAdvPage(u"Home");
    Pager->SetActivePageIndex(0);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { FreeObject(Form); }
  // The answer of a window to a point in the form's client coordinates.
  LRESULT HitAt(HWND Window, int X, int Y) {
    TPoint s = Form->ClientToScreen(Point(X, Y));
    return SendMessage(Window, WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y));
  }
  TAdvToolBarForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

TEST_F(RibbonFormFixture, TheWindowHasNoSystemCaption) {
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(Form->Handle(), GWL_STYLE)) & WS_CAPTION, 0u);
  EXPECT_NE(static_cast<DWORD>(GetWindowLongPtr(Form->Handle(), GWL_STYLE)) & WS_SYSMENU, 0u);
}

TEST_F(RibbonFormFixture, BorderHitTestTable) {
  struct Case {
    int x, y;
    LRESULT restored;
  } cases[] = {
      {10, 10, HTTOPLEFT},       {2, 100, HTLEFT},          {10, 100, HTCLIENT},       {300, 1, HTTOP},
      {595, 100, HTRIGHT},       {588, 100, HTCLIENT},      {300, 395, HTBOTTOM},      {590, 390, HTBOTTOMRIGHT},
      {590, 10, HTTOPRIGHT},     {10, 390, HTBOTTOMLEFT},   {300, 200, HTCLIENT},
  };
  for (const Case& c : cases) EXPECT_EQ(Form->BorderHitTest(c.x, c.y, HTCLIENT), c.restored) << c.x << "," << c.y;
  // Through the window: the form answers for its border, the pager lets
  // its edges through to it and keeps its inside.
  EXPECT_EQ(HitAt(Form->Handle(), 595, 300), HTRIGHT);
  EXPECT_EQ(HitAt(Pager->Handle(), 1, 60), HTTRANSPARENT);
  EXPECT_EQ(HitAt(Pager->Handle(), 300, 1), HTTRANSPARENT);
  EXPECT_EQ(HitAt(Pager->Handle(), Pager->Width() - 3, 60), HTTRANSPARENT);
  EXPECT_EQ(HitAt(Pager->Handle(), 300, 60), HTCLIENT);

  // Maximised the form keeps what the window system answered.
  Form->SetWindowState(wsMaximized);
  Application->ProcessMessages();
  for (const Case& c : cases) EXPECT_EQ(Form->BorderHitTest(c.x, c.y, HTCLIENT), HTCLIENT) << c.x << "," << c.y;
}

TEST_F(RibbonFormFixture, MaximisedSizeIsTheWorkArea) {
  MINMAXINFO info{};
  info.ptMaxSize = POINT{{5000}, {5000}};
  info.ptMaxTrackSize = POINT{{5000}, {5000}};
  SendMessage(Form->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  MONITORINFO mi;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(Form->Handle(), MONITOR_DEFAULTTONEAREST), &mi));
  EXPECT_EQ(info.ptMaxSize.x, mi.rcWork.right - mi.rcWork.left);
  EXPECT_EQ(info.ptMaxSize.y, mi.rcWork.bottom - mi.rcWork.top);
  EXPECT_EQ(info.ptMaxPosition.x, mi.rcWork.left - mi.rcMonitor.left);
  EXPECT_EQ(info.ptMaxPosition.y, mi.rcWork.top - mi.rcMonitor.top);
}

TEST_F(RibbonFormFixture, ANarrowFormKeepsOnlyTheRibbonCaption) {
  const int full = Pager->Height();
  Form->SetWidth(299);
  EXPECT_TRUE(Pager->HideState());
  EXPECT_EQ(Pager->Height(), Pager->Caption()->Height());
  EXPECT_FALSE(Pager->ActivePage()->Visible());
  Form->SetWidth(300);  // the boundary keeps the state
  EXPECT_TRUE(Pager->HideState());
  Form->SetWidth(301);
  EXPECT_FALSE(Pager->HideState());
  EXPECT_EQ(Pager->Height(), full);
  EXPECT_TRUE(Pager->ActivePage()->Visible());
}

// Sized by the window system (a drag of its border, the window manager),
// the form decides by the width it is given, not by the one it had: each
// change of side is seen at once.
TEST_F(RibbonFormFixture, AFormSizedByTheWindowSystemHidesTheRibbonByItsNewWidth) {
  const struct {
    int width;
    bool hidden;
  } steps[] = {{250, true}, {330, false}, {200, true}, {600, false}};
  for (const auto& step : steps) {
    SetWindowPos(Form->Handle(), nullptr, 0, 0, step.width, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Application->ProcessMessages();
    ASSERT_EQ(Form->Width(), step.width);
    EXPECT_EQ(Pager->HideState(), step.hidden) << step.width;
  }
}

TEST_F(RibbonFormFixture, PagesLieBelowCaptionAndTabs) {
  TRect page = Pager->GetPageRect();
  EXPECT_EQ(page.Top, 27 + 26);
  EXPECT_EQ(Pager->ActivePage()->Top(), page.Top);
  EXPECT_EQ(Pager->GetTabRowRect().Top, 27);
  Pager->Caption()->SetVisible(false);
  EXPECT_EQ(Pager->GetCaptionRect().Left, -1);
  EXPECT_EQ(Pager->ActivePage()->Top(), 26);
}

TEST(PagerHints, DefaultsChangesAndAssign) {
  TPagerHints a, b;
  EXPECT_EQ(a.MDICloseBtnHint(), u"Close");
  EXPECT_EQ(a.HelpBtnHint(), u"Help");
  int changes = 0;
  a.OnChange = [&](TObject*) { ++changes; };
  a.SetHelpBtnHint(u"Help");
  a.SetHelpBtnHint(u"Hilfe");
  EXPECT_EQ(changes, 1);
  b.Assign(&a);
  EXPECT_EQ(b.HelpBtnHint(), u"Hilfe");
}

}  // namespace

namespace {

TEST_F(RibbonFormFixture, CaptionButtonsSitRightAndActOnTheForm) {
  TAdvGlowButton* close = Pager->CaptionCloseButton();
  ASSERT_NE(close, nullptr);
  ASSERT_NE(Pager->CaptionMaxButton(), nullptr);
  ASSERT_NE(Pager->CaptionMinButton(), nullptr);
  EXPECT_EQ(close->Left(), Pager->Width() - 4 - 16 - 2);
  EXPECT_EQ(Pager->CaptionMaxButton()->Left(), close->Left() - 18);
  EXPECT_EQ(Pager->CaptionMinButton()->Left(), close->Left() - 36);
  EXPECT_GE(Pager->Caption()->RightIndent(), Pager->Width() - Pager->CaptionMinButton()->Left());
  // Resizing keeps them at the right end.
  Form->SetWidth(700);
  EXPECT_EQ(close->Left(), Pager->Width() - 22);

  Pager->CaptionMaxClick(nullptr);
  EXPECT_EQ(Form->WindowState(), wsMaximized);
  Pager->CaptionMaxClick(nullptr);
  EXPECT_EQ(Form->WindowState(), wsNormal);
  Pager->SetMinimizeApp(false);
  Pager->CaptionMinClick(nullptr);
  EXPECT_EQ(Form->WindowState(), wsMinimized);
  Form->SetWindowState(wsNormal);

  // Close goes through the form's close query, which may refuse.
  int asked = 0;
  Form->OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = false;
  };
  Pager->CaptionCloseClick(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Form->Visible());

  // Without caption buttons none are left.
  Pager->SetCaptionButtons(TCaptionButtons());
  EXPECT_EQ(Pager->CaptionCloseButton(), nullptr);
}

}  // namespace

#include "tests/support/WindowHarness.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {

bool Near(QRgb A, TColor B, int Tolerance = 2) {
  const TColor c = ColorToRGB(B);
  return std::abs(qRed(A) - int(GetRValue(c))) <= Tolerance && std::abs(qGreen(A) - int(GetGValue(c))) <= Tolerance &&
         std::abs(qBlue(A) - int(GetBValue(c))) <= Tolerance;
}

// Tones given to the ribbon turn the form borderless with a frame of the
// selected tone (and the children inside it), the size grip is drawn in
// its colour, and leaving the tones gives the form its border back.
TEST_F(RibbonFormFixture, TonesFrameTheFormAndLeavingThemRestoresIt) {
  const TFormBorderStyle before = Form->BorderStyle();
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  tones.Hover = {TColor(0x00F5E2D5), TColor(0x00E0C0A0), TColor(0x00000000)};
  Pager->SetColorTones(tones);
  EXPECT_TRUE(Form->TonesMode());
  EXPECT_EQ(Form->BorderStyle(), bsNone);
  EXPECT_EQ(Form->TonesBorderColor(), tones.Selected.BrushColor);
  EXPECT_EQ(Form->TonesBorderWidth(), 2);
  EXPECT_EQ(Pager->Left(), 2) << "the children stand inside the frame";
  EXPECT_EQ(MetroTones().Selected.BrushColor, tones.Selected.BrushColor);
  Form->SetSizeGrip(true);
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Form->Handle());
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(Near(shot.pixel(Form->ClientWidth() / 2, Form->ClientHeight() - 1), tones.Selected.BrushColor))
      << "the frame";
  EXPECT_TRUE(Near(shot.pixel(Form->ClientWidth() - 4, Form->ClientHeight() - 4), Form->SizeGripColor()))
      << "the grip's corner square";
  EXPECT_FALSE(Near(shot.pixel(Form->ClientWidth() - 6, Form->ClientHeight() - 6), Form->SizeGripColor()))
      << "the gap between squares";

  Pager->LeaveTonesLook();
  EXPECT_FALSE(Form->TonesMode());
  EXPECT_EQ(Form->BorderStyle(), before);
  EXPECT_EQ(Pager->Left(), 0);
  // The registered message applies the tones last stored.
  Form->Perform(ToolBarMessages().WM_TBSETMETRO, 1, 0);
  EXPECT_TRUE(Form->TonesMode());
  EXPECT_TRUE(Pager->UsesColorTones());
  Pager->LeaveTonesLook();
  MetroTones() = TColorTones{};  // later forms start without tones
}

}  // namespace

namespace {

// Entering the tones on a shown ribbon form minimises and restores the
// application once, so the window takes its new frame; a maximised form
// comes back maximised (also when it leaves the tones, though its window
// is made anew each time), and a hidden form or one already in the tones
// leaves the application alone.
TEST(RibbonFormTones, EnteringTheTonesMinimisesAndRestoresAShownApplication) {
  Application->Initialize();
  struct Case {
    bool shown;
    TWindowState state;
    std::vector<std::string> events;
  } cases[] = {
      {true, wsNormal, {"minimise", "restore"}},
      {true, wsMaximized, {"minimise", "restore"}},
      {false, wsNormal, {}},
  };
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.shown) + " " + std::to_string(int(c.state)));
    MetroTones() = TColorTones{};  // a new form starts without tones
    TAdvToolBarForm* form = nullptr;
    Application->CreateForm(form);
    ASSERT_EQ(Application->MainForm(), form);
    form->SetBounds(40, 40, 600, 400);
    auto* pager = CreateObject<TAdvToolBarPager>(form);
    pager->SetParent(form);
    pager->AddAdvPage(u"Home");
    pager->SetActivePageIndex(0);
    if (c.shown) {
      form->Show();
      form->SetWindowState(c.state);
      Application->ProcessMessages();
    }
    ASSERT_EQ(form->WindowState(), c.state);
    std::vector<std::string> events;
    Application->OnMinimize = [&](TObject*) { events.push_back("minimise"); };
    Application->OnRestore = [&](TObject*) { events.push_back("restore"); };
    pager->SetColorTones(tones);
    pager->SetColorTones(tones);
    Application->ProcessMessages();
    EXPECT_EQ(events, c.events);
    EXPECT_TRUE(form->TonesMode());
    EXPECT_EQ(form->WindowState(), c.state);
    Application->OnMinimize = nullptr;
    Application->OnRestore = nullptr;
    pager->LeaveTonesLook();
    EXPECT_EQ(form->WindowState(), c.state) << "after leaving the tones";
    FreeObject(form);
    EXPECT_EQ(Application->MainForm(), nullptr);
  }
  MetroTones() = TColorTones{};
}

}  // namespace

#include "tests/ui/ribbon/SampleTones.h"

namespace {

using kestrane_test::SampleTones;

// A single border drops the system frame and keeps the children inside
// the one-pixel line the form draws (six pixels for a thick border that is
// not maximised).
TEST_F(RibbonFormFixture, ASingleBorderInsetsTheChildren) {
  Form->SetSingleBorder(true);
  EXPECT_EQ(Form->BorderStyle(), bsNone);
  EXPECT_TRUE(Form->UsesSingleBorder());
  Application->ProcessMessages();
  EXPECT_EQ(Pager->Left(), 1);
  EXPECT_EQ(Pager->Top(), 1);
  EXPECT_EQ(Pager->Width(), Form->ClientWidth() - 2);
  Form->SetThickBorder(true);
  Form->Realign();
  EXPECT_EQ(Pager->Left(), 6);
  EXPECT_EQ(Pager->Top(), 6);
  Form->SetWindowState(wsMaximized);
  Application->ProcessMessages();
  Form->Realign();
  EXPECT_EQ(Pager->Left(), 1) << "a maximised form has the thin line";
  // The window has no caption or frame of its own and no system menu added.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(Form->Handle(), GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU), 0u);
}

// Both the ribbon and its form take tones through the tones interface.
TEST_F(RibbonFormFixture, FormAndPagerTakeTonesThroughTheTonesInterface) {
  IKSTones* pager = SupportsInterface<IKSTones>(Pager);
  IKSTones* form = SupportsInterface<IKSTones>(Form);
  ASSERT_NE(pager, nullptr);
  ASSERT_NE(form, nullptr);
  form->SetColorTones(SampleTones());
  EXPECT_TRUE(Form->TonesMode());
  EXPECT_TRUE(Pager->UsesColorTones());
  Pager->LeaveTonesLook();
  pager->SetColorTones(SampleTones());
  EXPECT_TRUE(Form->TonesMode());
  Pager->LeaveTonesLook();
  MetroTones() = TColorTones{};
}

// Leaving the tones lets the active window see itself deactivated and
// activated again, so its new frame is drawn in the active look.
TEST_F(RibbonFormFixture, LeavingTheTonesDeactivatesAndActivatesTheForm) {
  Pager->SetColorTones(SampleTones());
  Application->ProcessMessages();
  std::vector<std::string> events;
  Form->OnActivate = [&](TObject*) { events.push_back("activate"); };
  Form->OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
  Form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  events.clear();
  Pager->LeaveTonesLook();
  Application->ProcessMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"deactivate", "activate"}));

  // A form that is not active is left so: it does not take the focus from
  // the window the user is in.
  Pager->SetColorTones(SampleTones());
  Application->ProcessMessages();
  Form->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
  events.clear();
  Pager->LeaveTonesLook();
  Application->ProcessMessages();
  // (The window made anew may be activated by the window system itself;
  // the form posts itself no deactivation.)
  EXPECT_EQ(std::count(events.begin(), events.end(), "deactivate"), 0);
  Form->OnActivate = nullptr;
  Form->OnDeactivate = nullptr;
  MetroTones() = TColorTones{};
}

// An activation while the form is loading gives its OnActivate once the
// form is loaded, and the form counts as not yet activated afterwards.
TEST(RibbonFormLoading, AnActivationWhileLoadingFiresOnActivateAfterLoading) {
  Application->Initialize();
  auto* form = CreateObject<TAdvToolBarForm>(nullptr);
  int activations = 0;
  form->OnActivate = [&](TObject*) { ++activations; };
  form->BeginLoading();
  form->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_TRUE(form->Activated());
  EXPECT_EQ(activations, 0) << "not while loading";
  form->Loaded();
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(form->Activated());
  FreeObject(form);

  // A form never activated while loading fires nothing.
  form = CreateObject<TAdvToolBarForm>(nullptr);
  activations = 0;
  form->OnActivate = [&](TObject*) { ++activations; };
  form->BeginLoading();
  form->Loaded();
  EXPECT_EQ(activations, 0);
  FreeObject(form);
}

// Tones asked for while the form loads wait for the end of loading and are
// applied by the message Loaded posts, also on a form whose window was not
// made yet; once applied, later tones take effect at once.
TEST(RibbonFormLoading, TonesAskedForWhileLoadingAreAppliedAfterLoading) {
  Application->Initialize();
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  for (bool windowMade : {false, true}) {
    SCOPED_TRACE(windowMade ? "window made before loading" : "no window yet");
    MetroTones() = TColorTones{};  // a new form would take the tones in force
    auto* form = CreateObject<TAdvToolBarForm>(nullptr);
    form->BeginLoading();
    if (windowMade) form->HandleNeeded();
    ASSERT_EQ(form->HandleAllocated(), windowMade);
    form->SetColorTones(tones);
    EXPECT_FALSE(form->TonesMode()) << "not while loading";
    form->Loaded();
    EXPECT_FALSE(form->TonesMode()) << "the posted message applies them";
    Application->ProcessMessages();
    EXPECT_TRUE(form->TonesMode());
    EXPECT_EQ(form->TonesBorderColor(), tones.Selected.BrushColor);
    // Later tones are no longer held back.
    form->LeaveTonesMode();
    ASSERT_FALSE(form->TonesMode());
    form->SetColorTones(tones);
    EXPECT_TRUE(form->TonesMode());
    FreeObject(form);
  }
  MetroTones() = TColorTones{};
}

}  // namespace
