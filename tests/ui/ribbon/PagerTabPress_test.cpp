// The ribbon's tab row under the mouse (the order of its events) and the
// pixels that tell its parts apart: tab separators, the page's shadow and
// the tab group headers above the tabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/Forms.h"
#include "platform/Resources.h"
#include "tests/ui/ribbon/SampleTones.h"
#include "tests/support/WindowHarness.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/styles/AdvToolBarStylers.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {

// Pictures the tests keep for a look by eye go under the build folder,
// beside the end-to-end tests' screenshots, never where the test was run.
std::string ShotPath(const char* Name) {
  const std::filesystem::path dir = std::filesystem::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / "ribbon-screenshots";
  std::filesystem::create_directories(dir);
  return (dir / Name).string();
}

}  // namespace

namespace {

struct TabPress : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    for (const char16_t* c : {u"Home", u"View", u"Tools", u"Help"}) Pager->AddAdvPage(String(c));
    Pager->SetActivePageIndex(0);
    Form->Show();
    Application->ProcessMessages();
  }
  void TearDown() override { FreeObject(Form); }
  void Press(Integer Tab) {
    const TRect r = Pager->GetTabRect(Tab);
    SendMessage(Pager->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.Left + 5, r.Top + 5));
  }
  void Release(Integer Tab) {
    const TRect r = Pager->GetTabRect(Tab);
    SendMessage(Pager->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
  }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

// A tab's glow steps on its own timer, which a busy machine lets tick at any
// moment (while a picture is taken, between two of the test's steps): while
// one of these is alive, a glow started gets an interval longer than any
// test, and only the test's calls of its tick move it on.
struct HeldGlow {
  HeldGlow() { TAdvToolBarPager::SetGlowSpeed(24 * 60 * 60 * 1000); }
  ~HeldGlow() { TAdvToolBarPager::SetGlowSpeed(Was); }
  const Integer Was = GlowAnimationInterval;
};

TEST_F(TabPress, TheClickComesBeforeThePageChangeAndADisabledTabIsHeldPressed) {
  struct Case {
    Integer tab;
    bool allow;
    std::vector<std::string> events;
    Integer active, down;
  } cases[] = {
      {2, true, {"click 2 on 0", "changing 0>2", "changed"}, 2, -1},
      {2, false, {"click 2 on 0", "changing 0>2"}, 0, -1},
      {0, true, {"click 0 on 0"}, 0, 0},
      {3, true, {"click 3 on 0"}, 0, 3},  // disabled
  };
  for (const Case& c : cases) {
    Pager->SetActivePageIndex(0);
    Pager->AdvPages(3)->SetTabEnabled(false);
    std::vector<std::string> events;
    Pager->OnTabClick = [&](TObject*, Integer i) {
      events.push_back("click " + std::to_string(i) + " on " + std::to_string(Pager->ActivePageIndex()));
    };
    Pager->OnChanging = [&](TObject*, Integer from, Integer to, bool& allow) {
      events.push_back("changing " + std::to_string(from) + ">" + std::to_string(to));
      allow = c.allow;
    };
    Pager->OnTabChanged = [&](TObject*) { events.push_back("changed"); };
    Press(c.tab);
    EXPECT_EQ(events, c.events) << c.tab;
    EXPECT_EQ(Pager->ActivePageIndex(), c.active) << c.tab;
    EXPECT_EQ(Pager->DownPageIndex(), c.down) << c.tab;
    Release(c.tab);
    EXPECT_EQ(Pager->DownPageIndex(), -1) << "released";
    Pager->OnChanging = nullptr;
    Pager->OnTabClick = nullptr;
    Pager->OnTabChanged = nullptr;
  }
}

QRgb Near(TColor C) { return qRgb(GetRValue(ColorToRGB(C)), GetGValue(ColorToRGB(C)), GetBValue(ColorToRGB(C))); }
bool Close(QRgb A, QRgb B, int Tolerance = 6) {
  return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

TEST_F(TabPress, ThePageCastsAShadowBelowItsBottomEdge) {
  const TColor S = Pager->CurrentToolBarStyler()->PageAppearance()->ShadowColor();
  ASSERT_NE(S, clNone);
  QImage shot = kestrane_test::Grab(Pager->Handle());
  const TRect p = Pager->GetPageRect();
  EXPECT_TRUE(Close(shot.pixel(p.Left + 20, p.Bottom), Near(ShiftColorPercent(S, -15))));
  EXPECT_TRUE(Close(shot.pixel(p.Left + 20, p.Bottom + 1), Near(ShiftColorPercent(S, -20))));
  // Its first pixels are left out, so the shadow starts in from the corner.
  EXPECT_FALSE(Close(shot.pixel(p.Left + 1, p.Bottom), Near(ShiftColorPercent(S, -15)), 2));
}

TEST_F(TabPress, SqueezedTabsGetSeparatorsAndGroupHeadersKeepTheirLowEdge) {
  const QRgb bg = Near(Pager->CurrentTabAppearance()->BackGround()->Color());
  auto separatorAt = [&](Integer Tab) {
    QImage shot = kestrane_test::Grab(Pager->Handle());
    const TRect r = Pager->GetTabRect(Tab);
    return !Close(shot.pixel(r.Left - 2, r.Top + (r.Bottom - r.Top) / 2 + 4), bg, 2);
  };
  EXPECT_FALSE(separatorAt(2)) << "tabs at ease need no separator";
  for (Integer i = 0; i < 12; ++i) Pager->AddAdvPage(u"A longer page");
  Form->SetWidth(700);
  Application->ProcessMessages();
  ASSERT_EQ(Pager->CurrentTabSpacing(), Pager->TabSettings()->MinSpacing());
  EXPECT_TRUE(separatorAt(2));

  // A group header over the first two tabs reaches down to the tabs; the
  // tab row's background is painted under it, not over it.
  Form->SetWidth(1200);
  auto* g = Pager->TabGroups()->Add();
  g->SetDefaultAppearance(false);
  auto* a = g->GroupAppearance();
  for (auto set : {&TGroupAppearance::SetColor, &TGroupAppearance::SetColorTo, &TGroupAppearance::SetColorMirror,
                   &TGroupAppearance::SetColorMirrorTo})
    (a->*set)(clRed);
  g->SetTabIndexStart(1);
  g->SetTabIndexEnd(2);
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  const TRect gr = Pager->GetTabGroupRect(0);
  ASSERT_GE(gr.Right, 0);
  EXPECT_TRUE(Close(shot.pixel(gr.Left + 10, Pager->GetTabsRect().Top - 2), Near(clRed), 30));
}

}  // namespace

#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvPreviewMenuStylers.h"

namespace {

// Keeps pictures of the ribbon in the Luna look and of the application menu
// with disabled items (as with no drawing open) beside the test binary, and
// checks the disabled rows: no face of their own, grey text, nothing outside
// the item column.
TEST_F(TabPress, LunaRibbonAndDisabledMenuRowsArePictured) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  styler->SetStyle(bsOffice2007Luna);
  Pager->SetToolBarStyler(styler);
  Pager->Caption()->SetCaption(u"Drawing1 - Kestrane");
  Application->ProcessMessages();
  QImage ribbon = kestrane_test::Grab(Pager->Handle());
  ASSERT_FALSE(ribbon.isNull());
  ribbon.save(QString::fromStdString(ShotPath("ribbon-luna.png")));
  // "Drawing1 - Kestrane": the document's name in the extended colour, the
  // rest after it in the caption colour.
  {
    auto* pc = styler->PagerCaption();
    const QRgb ext = Near(pc->TextColorExtended()), main = Near(pc->TextColor());
    Integer extRight = -1, mainLeft = 100000, extCount = 0, mainCount = 0;
    const TRect cap = Pager->GetCaptionRect();
    for (Integer y = cap.Top; y < cap.Bottom; ++y)
      for (Integer x = cap.Left; x < cap.Right - 80; ++x) {
        const QRgb c = ribbon.pixel(x, y);
        if (Close(c, ext, 20)) extRight = std::max(extRight, x), ++extCount;
        if (Close(c, main, 20)) mainLeft = std::min(mainLeft, x), ++mainCount;
      }
    EXPECT_GT(extCount, 10);
    EXPECT_GT(mainCount, 10);
    EXPECT_LT(extRight, mainLeft);
  }

  // The main window's menu styler: Office 2003 blue, no face for disabled rows.
  auto* menuStyler = CreateObject<TAdvPreviewMenuOfficeStyler>(Form);
  menuStyler->SetStyle(psOffice2003Blue);
  auto* menu = CreateObject<TAdvPreviewMenu>(Form);
  menu->SetStyler(menuStyler);
  for (const char16_t* c : {u"&New", u"&Open...", u"&Save", u"Save &As...", u"&Print", u"&Close"}) {
    auto* it = menu->MenuItems()->Add();
    it->SetCaption(c);
    it->SetEnabled(c[1] == u'N' || c[1] == u'O');
  }
  menu->Buttons()->Add()->SetCaption(u"Exit");
  menu->ShowMenu(100, 100);
  auto* p = menu->Panel();
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(p->Width(), p->Height());
  p->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0);
  const std::string menuShot = ShotPath("application-menu-disabled.bmp");
  bmp.SaveToFile(String(menuShot.begin(), menuShot.end()));
  QImage(QString::fromStdString(menuShot)).save(QString::fromStdString(ShotPath("application-menu-disabled.png")));
  const TRect L = p->GetLeftFrameRect();
  const TColor column = ColorToRGB(menu->CurrentStyler()->LeftFrameColor);
  const TRect save = p->GetItemRect(2);
  // The text is there, drawn in the disabled colour: nothing darker than it.
  const TColor disabled = ColorToRGB(menuStyler->MenuItemAppearance()->TextColorDisabled());
  bool text = false, darker = false;
  for (Integer y = save.Top; y < save.Bottom; ++y)
    for (Integer x = save.Left; x < save.Right; ++x) {
      const TColor c = ColorToRGB(bmp.Canvas()->Pixels(x, y));
      text |= c != column;
      darker |= GetRValue(c) + 8 < GetRValue(disabled) && GetGValue(c) + 8 < GetGValue(disabled) &&
                GetBValue(c) + 8 < GetBValue(disabled);
    }
  EXPECT_TRUE(text);
  EXPECT_FALSE(darker) << "disabled text is grey, not black";
  // The row shows the column behind it at its far right.
  EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(save.Right - 3, save.Top + 3)), column);
  menu->HideMenu();

  // Without a styler the disabled rows have a face of the default colours;
  // it stays inside its row, leaving the sub-menu column and the buttons'
  // band as they were.
  menu->SetStyler(nullptr);
  auto render = [&](bool Enabled) {
    for (Integer i = 2; i < 6; ++i) menu->MenuItems()->GetItem(i)->SetEnabled(Enabled);
    menu->ShowMenu(100, 100);
    auto out = std::make_unique<TBitmap>();
    out->SetPixelFormat(pf24bit);
    out->SetSize(p->Width(), p->Height());
    p->Perform(WM_PAINT, reinterpret_cast<WPARAM>(out->Canvas()->Handle()), 0);
    menu->HideMenu();
    return out;
  };
  auto plain = render(true), faced = render(false);
  const TRect last = p->GetItemRect(5), right = p->GetRightFrameRect();
  EXPECT_NE(ColorToRGB(faced->Canvas()->Pixels(last.Left + 5, last.Top + 5)),
            ColorToRGB(plain->Canvas()->Pixels(last.Left + 5, last.Top + 5)))
      << "a disabled row has a face";
  for (const TPoint& q : {Point(right.Left + 10, last.Bottom - 3), Point(L.Left + 10, L.Bottom + 6)})
    EXPECT_EQ(ColorToRGB(faced->Canvas()->Pixels(q.X, q.Y)), ColorToRGB(plain->Canvas()->Pixels(q.X, q.Y)))
        << "the face stays inside its row";
}

}  // namespace

namespace {

// Tabs that do not fit are reached through the two scroll buttons at the
// ends of the tab area; each shows only while it can scroll its way.
TEST_F(TabPress, ScrollButtonsReachTabsThatDoNotFit) {
  EXPECT_TRUE(!Pager->TabScrollRightButton() || !Pager->TabScrollRightButton()->Visible());
  for (Integer i = 0; i < 30; ++i) Pager->AddAdvPage(u"A very long page name " + IntToStr(i));
  Form->SetWidth(500);
  Application->ProcessMessages();
  ASSERT_GE(Pager->TabScroller()->Max(), 1);
  TAdvPageScrollButton* right = Pager->TabScrollRightButton();
  ASSERT_NE(right, nullptr);
  EXPECT_TRUE(right->Visible());
  EXPECT_TRUE(!Pager->TabScrollLeftButton() || !Pager->TabScrollLeftButton()->Visible());
  const TRect area = Pager->GetTabsRect();
  EXPECT_EQ(right->Left(), area.Right - 12);
  EXPECT_EQ(right->Width(), 12);
  const Integer last = Pager->AdvPageCount() - 1;
  for (Integer k = 0; k < 100 && right->Visible(); ++k) right->Click();
  EXPECT_FALSE(right->Visible());
  const TRect lastTab = Pager->GetTabRect(last);
  EXPECT_GE(lastTab.Left, area.Left);
  EXPECT_LE(lastTab.Right, area.Right) << "the last tab is in view";
  ASSERT_NE(Pager->TabScrollLeftButton(), nullptr);
  EXPECT_TRUE(Pager->TabScrollLeftButton()->Visible());
  for (Integer k = 0; k < 100 && Pager->TabScrollLeftButton()->Visible(); ++k) Pager->TabScrollLeftButton()->Click();
  EXPECT_EQ(Pager->GetTabRect(0).Left, area.Left) << "back at the first tab";
}

}  // namespace

namespace {

// The item column is measured by the routine that draws its rows: in the
// anti-aliased rendering every caption stays on one line, whole, in its row.
TEST_F(TabPress, ApplicationMenuItemsStayOnOneLine) {
  auto* menuStyler = CreateObject<TAdvPreviewMenuOfficeStyler>(Form);
  menuStyler->SetStyle(psOffice2003Blue);
  auto* menu = CreateObject<TAdvPreviewMenu>(Form);
  menu->SetStyler(menuStyler);
  // Laid out as the main window's menu: 32-pixel pictures, a sub-menu
  // column and two buttons below.
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(32);
  images->SetHeight(32);
  TBitmap strip;
  strip.LoadFromResourceName(HInstance, u"CMDICONS32");
  images->AddMasked(&strip, clFuchsia);
  menu->SetMenuImages(images);
  menu->SetSubMenuCaption(u"Open a drawing");
  menu->SubMenuItems()->Add()->SetTitle(u"Kestrane Drawing");
  menu->SetMenuSpacing(8);
  menu->SetSubMenuItemSpacing(4);
  menu->SetButtonHeight(25);
  menu->SetButtonSpacing(4);
  ASSERT_NE(menu->AntiAlias(), aaNone);
  const char16_t* captions[] = {u"&New", u"&Open...", u"&Save", u"Save &As...", u"&Print", u"&Close"};
  for (Integer i = 0; i < 6; ++i) {
    auto* it = menu->MenuItems()->Add();
    it->SetCaption(captions[i]);
    it->SetImageIndex(i);
  }
  menu->Buttons()->Add()->SetCaption(u"Exit");
  menu->Buttons()->GetItem(0)->SetWidth(75);
  menu->Buttons()->Add()->SetCaption(u"Preferences");
  menu->Buttons()->GetItem(1)->SetWidth(100);
  menu->ShowMenu(100, 100);
  auto* p = menu->Panel();
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(p->Width(), p->Height());
  p->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp.Canvas()->Handle()), 0);
  const std::string shot = ShotPath("application-menu-items.bmp");
  bmp.SaveToFile(String(shot.begin(), shot.end()));
  const TColor column = ColorToRGB(menu->CurrentStyler()->LeftFrameColor);
  TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas()->Font()->Assign(menu->CurrentStyler()->ItemFont());
  const Integer lineHeight = probe.Canvas()->TextHeight(u"Ag");
  for (Integer i = 0; i < 6; ++i) {
    const TRect r = p->GetItemRect(i);
    Integer top = r.Bottom, bottom = r.Top - 1, right = r.Left - 1;
    for (Integer y = r.Top; y < r.Bottom; ++y)
      for (Integer x = r.Left + 48; x < r.Right; ++x) {  // right of the picture
        const TColor c = ColorToRGB(bmp.Canvas()->Pixels(x, y));
        // Text pixels: well darker than the column behind them.
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) + 150 < GetRValue(column) + GetGValue(column) + GetBValue(column)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          right = std::max(right, x);
        }
      }
    ASSERT_GE(bottom, top) << "item " << i << " shows its text";
    EXPECT_LE(bottom - top + 1, lineHeight) << "item " << i << " on one line";
    EXPECT_LT(right, r.Right - 2) << "item " << i << " whole inside its row";
  }
  menu->HideMenu();
}

// Colour tones replace the styler's look with flat colours from the tones:
// the caption band and page in the background tone, the tab row in the
// selected tone, the active tab in the background tone; leaving the tones
// brings the styler's look back.
TEST_F(TabPress, ColourTonesPaintTheRibbonFlat) {
  Pager->Caption()->SetCaption(u"Drawing1 - Kestrane");
  const TColorTones tones = kestrane_test::SampleTones();
  EXPECT_FALSE(Pager->UsesColorTones());
  Pager->SetColorTones(tones);
  EXPECT_TRUE(Pager->UsesColorTones());
  EXPECT_FALSE(Pager->TabRoundEdges());
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  shot.save(QString::fromStdString(ShotPath("ribbon-tones.png")));
  const TRect cap = Pager->GetCaptionRect(), tabs = Pager->GetTabsRect(), tab = Pager->GetTabRect(0);
  const TRect page = Pager->GetPageRect();
  EXPECT_TRUE(Close(shot.pixel(cap.Left + 20, cap.Top + 1), Near(tones.Selected.BrushColor), 2)) << "top band";
  EXPECT_TRUE(Close(shot.pixel(cap.Left + 20, cap.Bottom - 4), Near(tones.Background.BrushColor), 2)) << "caption";
  EXPECT_TRUE(Close(shot.pixel(tabs.Right - 20, tabs.Top + 6), Near(tones.Selected.BrushColor), 2)) << "tab row";
  EXPECT_TRUE(Close(shot.pixel(tab.Left + 2, tab.Top + 6), Near(tones.Background.BrushColor), 2)) << "active tab";
  EXPECT_TRUE(Close(shot.pixel(page.Left + 30, page.Top + 30), Near(tones.Background.BrushColor), 2)) << "page";

  Pager->LeaveTonesLook();
  EXPECT_FALSE(Pager->UsesColorTones());
  EXPECT_TRUE(Pager->TabRoundEdges());
  Application->ProcessMessages();
  shot = kestrane_test::Grab(Pager->Handle());
  EXPECT_FALSE(Close(shot.pixel(tabs.Right - 20, tabs.Top + 6), Near(tones.Selected.BrushColor), 10));
}

}  // namespace

namespace {

// An Office 2013 scheme of the ribbon's styler puts the ribbon into its
// tones look; choosing a classic scheme again clears it.
TEST_F(TabPress, OfficeTonesComeWithTheStylersSchemeAndGoWithTheNext) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  styler->SetStyle(bsOffice2013White);
  EXPECT_TRUE(Pager->UsesColorTones());
  EXPECT_TRUE(Pager->UsesOffice2013Look());
  EXPECT_FALSE(Pager->TabRoundEdges());
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  shot.save(QString::fromStdString(ShotPath("ribbon-office2013.png")));
  const TRect page = Pager->GetPageRect();
  EXPECT_TRUE(Close(shot.pixel(page.Left + 30, page.Top + 30), Near(Pager->CurrentPageAppearance()->Color()), 2));
  styler->SetStyle(bsOffice2007Luna);
  EXPECT_FALSE(Pager->UsesColorTones());
  EXPECT_FALSE(Pager->UsesOffice2013Look());
  EXPECT_TRUE(Pager->TabRoundEdges());
  // The look stays stored for ribbon forms made later; later tests start
  // without it.
  EXPECT_NE(MetroTones().Background.BrushColor, clNone);
  MetroTones() = TColorTones{};
  Office2013Tones() = TColorTones{};
}

}  // namespace

namespace {

// A tab with an image is wider by the image and a gap and shows the image
// left of its text; a disabled tab without disabled images shows it greyed.
// A freed image list is dropped.
TEST_F(TabPress, TabImagesWidenTheirTabsAndShowLeftOfTheText) {
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap red;
  red.SetPixelFormat(pf24bit);
  red.SetSize(16, 16);
  red.Canvas()->Brush()->SetColor(clRed);
  red.Canvas()->FillRect(TRect{0, 0, 16, 16});
  images->AddMasked(&red, clFuchsia);
  const Integer plain = Pager->AdvPages(1)->GetTabWidth();
  Pager->SetImages(images);
  Pager->AdvPages(1)->SetImageIndex(0);
  Pager->AdvPages(2)->SetImageIndex(0);
  Pager->AdvPages(2)->SetTabEnabled(false);
  EXPECT_EQ(Pager->AdvPages(1)->GetTabWidth(), plain + 16 + 2);
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  auto imageAt = [&](Integer Tab) {
    const TRect r = Pager->GetTabRect(Tab);
    return shot.pixel(r.Left + Pager->CurrentTabLeftMargin() + 8, r.Top + r.Height() / 2);
  };
  EXPECT_TRUE(Close(imageAt(1), Near(clRed), 2));
  EXPECT_FALSE(Close(imageAt(2), Near(clRed), 40)) << "drawn disabled";
  FreeObject(images);
  EXPECT_EQ(Pager->Images(), nullptr);
}

}  // namespace

namespace {

// The branding picture stands at the active page's right end while the
// toolbars leave room; the help button takes a picture of the program's;
// a glow speed of 0 leaves tabs without their hover glow.
TEST_F(TabPress, BrandingHelpPictureAndGlowSpeed) {
  TBitmap pic;
  pic.SetPixelFormat(pf24bit);
  pic.SetSize(20, 20);
  pic.Canvas()->Brush()->SetColor(clRed);
  pic.Canvas()->FillRect(TRect{0, 0, 20, 20});
  pic.Canvas()->SetPixels(0, 19, clLime);  // a bitmap keys out its bottom-left colour
  TMemoryStream ms;
  pic.SaveToStream(&ms);
  ms.SetPosition(0);
  TGDIPPicture brand;
  brand.LoadFromStream(&ms);
  Pager->SetBrandingPicture(&brand);
  Application->ProcessMessages();
  TAdvPage* page = Pager->ActivePage();
  QImage shot = kestrane_test::Grab(page->Handle());
  const Integer y = (page->Height() - 20) / 2, x = page->Width() - 20 - y;
  EXPECT_TRUE(Close(shot.pixel(x + 10, y + 10), Near(clRed), 2));

  Pager->SetHelpButtonPicture(&brand);
  ASSERT_NE(Pager->HelpButton(), nullptr);
  EXPECT_FALSE(Pager->HelpButton()->Picture()->Empty());

  TAdvToolBarPager::SetGlowSpeed(0);
  const TRect r = Pager->GetTabRect(2);
  SendMessage(Pager->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.Left + 5, r.Top + 5));
  EXPECT_FALSE(Pager->AdvPages(2)->GlowTimerRunning());
  TAdvToolBarPager::SetGlowSpeed(20);
  SendMessage(Pager->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.Left + 6, r.Top + 5));
  const TRect r3 = Pager->GetTabRect(3);
  SendMessage(Pager->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r3.Left + 5, r3.Top + 5));
  EXPECT_TRUE(Pager->AdvPages(3)->GlowTimerRunning());
}

}  // namespace

#include "ui/foundation/menus/AdvMenus.h"

namespace {

// A new styler restyles the ribbon's Office popup menu with its menu look.
TEST_F(TabPress, TheStylersMenuLookReachesThePopupMenu) {
  auto* menu = CreateObject<TAdvPopupMenu>(Form);
  Pager->SetPopupMenu(menu);
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  ASSERT_NE(styler->CurrentAdvMenuStyler(), nullptr);
  EXPECT_EQ(menu->MenuStyler(), styler->CurrentAdvMenuStyler());
}

}  // namespace

namespace {

// The selected tab of a focused ribbon is lit in the hot colours; a press
// flashes a newly chosen tab towards them while its glow runs.
TEST_F(TabPress, FocusLightsTheSelectedTabAndAPressFlashesIt) {
  const TRect tab = Pager->GetTabRect(0);
  auto facePixel = [&] {
    QImage shot = kestrane_test::Grab(Pager->Handle());
    return shot.pixel(tab.Left + tab.Width() / 2, tab.Top + 4);
  };
  const QRgb plain = facePixel();
  Pager->SetFocus();
  Application->ProcessMessages();
  if (!Pager->Focused()) GTEST_SKIP() << "the window system gave no focus";
  EXPECT_NE(facePixel(), plain);
  Form->SetFocus();
  Application->ProcessMessages();
}

TEST_F(TabPress, APressFlashesTheNewTabTowardsTheHotColours) {
  auto* ta = Pager->CurrentTabAppearance();
  const HeldGlow held;
  Press(1);
  Release(1);
  TAdvPage* page = Pager->AdvPages(1);
  ASSERT_TRUE(page->GlowTimerRunning());
  ASSERT_EQ(page->GlowState(), gsPush);
  for (int k = 0; k < 3; ++k) page->TabGlowTimer(nullptr);  // well into the flash
  QImage shot = kestrane_test::Grab(Pager->Handle());
  const TRect tab = Pager->GetTabRect(1);
  const QRgb flashing = shot.pixel(tab.Left + tab.Width() / 2, tab.Top + 4);
  while (page->GlowTimerRunning()) page->TabGlowTimer(nullptr);
  Pager->Invalidate();
  shot = kestrane_test::Grab(Pager->Handle());
  const QRgb still = shot.pixel(tab.Left + tab.Width() / 2, tab.Top + 4);
  EXPECT_NE(flashing, still);
  EXPECT_TRUE(Close(still, Near(ta->ColorSelected()), 12));
}

// While a hovered tab's glow runs, its face is mixed from the hot colour
// toward the other tabs' colour when those are shown, else toward the tab
// row's background.
TEST_F(TabPress, AHoverGlowBlendsTowardTheNormalTabsWhenTheyAreShown) {
  TCustomTabAppearance* ta = Pager->CurrentTabAppearance();
  const TColor hot = TColor(0x0000C0FF), normal = TColor(0x00FF8000), row = TColor(0x0000B000);
  for (auto set : {&TCustomTabAppearance::SetColorHot, &TCustomTabAppearance::SetColorHotTo,
                   &TCustomTabAppearance::SetColorMirrorHot, &TCustomTabAppearance::SetColorMirrorHotTo})
    (ta->*set)(hot);
  for (auto set : {&TCustomTabAppearance::SetColor, &TCustomTabAppearance::SetColorTo,
                   &TCustomTabAppearance::SetColorMirror, &TCustomTabAppearance::SetColorMirrorTo})
    (ta->*set)(normal);
  ta->BackGround()->SetColor(row);
  TAdvPage* page = Pager->AdvPages(2);
  const TRect tab = Pager->GetTabRect(2);
  const HeldGlow held;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "other tabs shown" : "other tabs not shown");
    Pager->SetShowNonSelectedTabs(shown);
    SendMessage(Pager->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(tab.Left + 5, tab.Top + 5));
    ASSERT_TRUE(page->GlowTimerRunning());
    ASSERT_EQ(page->GlowState(), gsHover);
    page->TabGlowTimer(nullptr);
    page->TabGlowTimer(nullptr);
    const Integer step = page->StepHover();
    ASSERT_GT(step, 0);
    ASSERT_LT(step, 100);
    const QRgb face = kestrane_test::Grab(Pager->Handle()).pixel(tab.Left + tab.Width() / 2, tab.Top + 4);
    ASSERT_EQ(page->StepHover(), step) << "the glow stepped on its own while the picture was taken";
    const QRgb towardNormal = Near(BlendColors(hot, normal, step)), towardRow = Near(BlendColors(hot, row, step));
    EXPECT_TRUE(Close(face, shown ? towardNormal : towardRow, 8))
        << std::hex << face << " " << towardNormal << " " << towardRow;
    EXPECT_FALSE(Close(face, shown ? towardRow : towardNormal, 8));
    for (int i = 0; i < 50 && page->GlowTimerRunning(); ++i) page->TabGlowTimer(nullptr);
  }
}

}  // namespace

namespace {

// A tab group's header has a line along the tabs' top and its border
// fading down its sides into the tab row; a long caption is cut with an
// ellipsis inside the header.
TEST_F(TabPress, GroupHeadersHaveEdgesAndKeepTheirCaptionInside) {
  auto* g = Pager->TabGroups()->Add();
  g->SetDefaultAppearance(false);
  g->GroupAppearance()->SetBorderColor(clBlue);
  g->GroupAppearance()->SetColorMirrorTo(clWhite);
  g->SetCaption(u"A caption far too long for the two tabs under it");
  g->SetTabIndexStart(1);
  g->SetTabIndexEnd(2);
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  bool first = false, last = false;
  const TRect gr = Pager->GetTabGroupRect(0, first, last);
  ASSERT_GE(gr.Right, 0);
  const Integer rowTop = Pager->GetTabsRect().Top;
  EXPECT_TRUE(Close(shot.pixel(gr.Left, rowTop), Near(clBlue), 10)) << "the side starts in the border colour";
  EXPECT_TRUE(Close(shot.pixel(gr.Left + 5, rowTop), Near(BlendColors(clWhite, clBlack, 80)), 6)) << "top line";
  // Nothing of the caption right of the header.
  const QRgb beyond = shot.pixel(gr.Right + 3, gr.Top + 14);
  for (Integer x = gr.Right + 1; x < gr.Right + 60; ++x) EXPECT_EQ(shot.pixel(x, gr.Top + 14), beyond) << x;
}

}  // namespace

namespace {

TEST_F(TabPress, CaptionButtonsRectSpansMinimiseToClose) {
  const TRect r = Pager->GetCaptionButtonsRect();
  ASSERT_NE(Pager->CaptionMinButton(), nullptr);
  EXPECT_EQ(r.Left, Pager->CaptionMinButton()->Left());
  EXPECT_EQ(r.Right, Pager->CaptionCloseButton()->Left() + Pager->CaptionCloseButton()->Width());
  EXPECT_EQ(r.Top, Pager->CaptionMaxButton()->Top());
  Pager->SetCaptionButtons(TCaptionButtons{});
  EXPECT_EQ(Pager->GetCaptionButtonsRect(), Rect(-1, -1, -1, -1));
}

}  // namespace

namespace {

// The page's rounded corners show the ribbon behind them; in the tones
// look the page is flat, with its border colour only down its sides.
TEST_F(TabPress, PageCornersShowTheRibbonAndTonesPagesAreFlat) {
  TAdvPage* page = Pager->ActivePage();
  QImage ribbon = kestrane_test::Grab(Pager->Handle());
  QImage shot = kestrane_test::Grab(page->Handle());
  const TRect p = Pager->GetPageRect();
  EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, ribbon.pixel(p.Left, p.Top) & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(page->Width() - 1, page->Height() - 1) & 0xFFFFFF,
            ribbon.pixel(p.Right - 1, p.Bottom - 1) & 0xFFFFFF);
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Foreground = {TColor(0x00E0E0E0), TColor(0x000000FF), TColor(0x00202020)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  Pager->SetColorTones(tones);
  Application->ProcessMessages();
  shot = kestrane_test::Grab(page->Handle());
  EXPECT_TRUE(Close(shot.pixel(0, page->Height() / 2), Near(clRed), 2)) << "left side";
  EXPECT_TRUE(Close(shot.pixel(page->Width() / 2, page->Height() - 1), Near(tones.Background.BrushColor), 2))
      << "no bottom frame";
  Pager->LeaveTonesLook();
}

}  // namespace

namespace {

TEST_F(TabPress, TheCaptionCloseButtonGlowsRed) {
  ASSERT_NE(Pager->CaptionCloseButton(), nullptr);
  EXPECT_EQ(Pager->CaptionCloseButton()->Appearance()->ColorHot(), TColor(0x008384FF));
  EXPECT_EQ(Pager->CaptionCloseButton()->Appearance()->BorderColorDown(), TColor(0x00363689));
  EXPECT_NE(Pager->CaptionMinButton()->Appearance()->ColorHot(), TColor(0x008384FF));
}

}  // namespace

namespace {

// The styler's background picture shows where the ribbon paints no band.
TEST_F(TabPress, TheStylersBackgroundPictureIsTiledUnderTheRibbon) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  styler->TabAppearance()->BackGround()->SetColor(clNone);
  styler->BackGround()->SetPixelFormat(pf24bit);
  styler->BackGround()->SetSize(8, 8);
  styler->BackGround()->Canvas()->Brush()->SetColor(clRed);
  styler->BackGround()->Canvas()->FillRect(TRect{0, 0, 8, 8});
  Pager->Invalidate();
  Application->ProcessMessages();
  QImage shot = kestrane_test::Grab(Pager->Handle());
  EXPECT_TRUE(Close(shot.pixel(3, Pager->GetTabsRect().Top + 8), Near(clRed), 2));
}

}  // namespace

namespace {

// The flat group styles draw their headers apart from the classic one:
// the Office 2013 header is a strip along the window's top edge over a
// band in the group's background colour; the Windows 8 header has thin
// edges fading in from the tabs' top, a light column outside the border
// colour, one pixel further left than the header's rectangle.
TEST_F(TabPress, FlatGroupStylesDrawTheirOwnHeaderBandsAndEdges) {
  auto* styler = CreateObject<TAdvToolBarOfficeStyler>(Form);
  Pager->SetToolBarStyler(styler);
  for (TToolBarStyle style : {bsOffice2013White, bsWindows8}) {
    SCOPED_TRACE(int(style));
    styler->SetStyle(style);
    Pager->TabGroups()->Clear();
    auto* g = Pager->TabGroups()->Add();
    g->SetDefaultAppearance(false);
    TGroupAppearance* a = g->GroupAppearance();
    a->SetColor(clRed);
    a->SetColorTo(clRed);
    a->SetColorMirror(clRed);
    a->SetColorMirrorTo(clBlue);
    a->SetBackground(clLime);
    a->SetBorderColor(TColor(0x00008080));
    g->SetTabIndexStart(1);
    g->SetTabIndexEnd(2);
    Pager->Invalidate();
    Application->ProcessMessages();
    QImage shot = kestrane_test::Grab(Pager->Handle());
    bool first = false, last = false;
    const TRect gr = Pager->GetTabGroupRect(0, first, last);
    ASSERT_GE(gr.Right, 0);
    const Integer rowTop = Pager->GetTabsRect().Top, mid = (gr.Left + gr.Right) / 2;
    if (style == bsOffice2013White) {
      EXPECT_TRUE(Close(shot.pixel(mid, 2), Near(clRed), 2)) << "the strip along the top";
      EXPECT_TRUE(Close(shot.pixel(gr.Left + 2, 6), Near(clLime), 2)) << "the band below it";
      EXPECT_TRUE(Close(shot.pixel(gr.Left + 2, rowTop - 2), Near(clLime), 2)) << "down to the tabs";
    } else {
      const Integer y = gr.Bottom - 9;
      EXPECT_TRUE(Close(shot.pixel(gr.Left - 1, y), Near(BlendColors(clBlue, clWhite, 20)), 8)) << "left outer";
      // The inner column is not quite opaque yet at its lowest pixel.
      EXPECT_TRUE(Close(shot.pixel(gr.Left, y), Near(a->BorderColor()), 30)) << "left inner";
      EXPECT_TRUE(Close(shot.pixel(gr.Right, y), Near(BlendColors(clBlue, clWhite, 20)), 8)) << "right outer";
      EXPECT_TRUE(Close(shot.pixel(gr.Right - 1, y), Near(a->BorderColor()), 30)) << "right inner";
      // The fade starts almost clear at the tabs' top.
      EXPECT_FALSE(Close(shot.pixel(gr.Left, rowTop), Near(a->BorderColor()), 60)) << "faded at the top";
    }
  }
  // The flat schemes turn the scenic look on for the whole module: later
  // ribbons start without it.
  Pager->ClearOfficeTones();
  Pager->SetWin7ScenicRibbon(false);
  SetScenicRibbonFlag(false);
}

}  // namespace

namespace {

// Under colour tones the toolbars on the pages are flat: background and
// caption band in the tones' background colour, the separator at the right
// edge in the foreground border colour; without tones the styler's look.
TEST_F(TabPress, TonesPaintThePagesToolBarsFlat) {
  auto* tb = CreateObject<TAdvToolBar>(Form);
  tb->SetShowRightHandle(false);
  tb->SetShowCaption(true);
  tb->SetCaption(u"Edit");
  tb->SetAutoSize(false);
  tb->SetBounds(4, 2, 120, 80);
  tb->SetParent(Pager->ActivePage());
  TColorTones tones = kestrane_test::SampleTones();
  tones.Background.BrushColor = TColor(0x0060A0C0);
  tones.Foreground.BorderColor = TColor(0x000000FF);
  const QRgb flat = Near(tones.Background.BrushColor);
  auto look = [&] {
    tb->Invalidate();
    Application->ProcessMessages();
    const QImage shot = kestrane_test::Grab(tb->Handle());
    const TRect cap = tb->GetCaptionRect(), content = tb->GetContentRect();
    bool separator = false;
    for (Integer x = content.Right - 4; x <= content.Right; ++x)
      separator = separator || Close(shot.pixel(x, (content.Top + content.Bottom) / 2), Near(clRed), 2);
    return std::tuple{Close(shot.pixel(content.Left + 30, content.Top + 10), flat, 2),
                      Close(shot.pixel(cap.Right - 30, cap.Bottom - 2), flat, 2), separator};
  };
  EXPECT_EQ(look(), std::tuple(false, false, false)) << "the styler's look";
  Pager->SetColorTones(tones);
  const auto [background, caption, separator] = look();
  EXPECT_TRUE(background) << "background";
  EXPECT_TRUE(caption) << "caption band";
  EXPECT_TRUE(separator) << "separator in the border colour";
  Pager->LeaveTonesLook();
  EXPECT_EQ(look(), std::tuple(false, false, false)) << "the styler's look again";
}

}  // namespace

namespace {

// A round-edged toolbar on a ribbon page rounds its corners with the page's
// painted pixels just outside them, not with the page's plain colour. (The
// frame drawn after them covers the corners' neighbours on the edges.)
TEST_F(TabPress, AToolBarsRoundCornersShowThePageBehindThem) {
  TAdvPage* page = Pager->ActivePage();
  auto* tb = CreateObject<TAdvToolBar>(Form);
  tb->SetShowRightHandle(false);
  tb->SetAutoSize(false);
  tb->SetBounds(10, 8, 120, 70);
  tb->SetParent(page);
  ASSERT_TRUE(tb->CurrentToolBarStyler()->RoundEdges());
  Application->ProcessMessages();
  tb->Invalidate();
  Application->ProcessMessages();
  const QImage bar = kestrane_test::Grab(tb->Handle());
  const QImage under = kestrane_test::Grab(page->Handle());
  const Integer X = tb->Left(), Y = tb->Top(), W = tb->Width(), H = tb->Height();
  struct Case {
    int x, y, px, py;
    const char* what;
  } cases[] = {
      {0, 0, X - 1, Y - 1, "top-left"},
      {0, H - 1, X - 1, Y + H, "bottom-left"},
      {W - 1, 0, X + W + 1, Y, "top-right"},
      {W - 1, H - 1, X + W + 1, Y + H, "bottom-right"},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(Close(bar.pixel(c.x, c.y), under.pixel(c.px, c.py), 2)) << c.what;
  // The page is not flat there: its plain colour would not do.
  EXPECT_FALSE(Close(under.pixel(X - 1, Y - 1), Near(page->Color()), 2));
}

}  // namespace
