// The application button and its menu on a real window system: the test
// starts a virtual X server and runs itself again there, where real clicks
// open the menu, run an item and close the menu outside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "platform/Window.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvShapeButton.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_PREVIEW_MENU_ON_X";

using kestrane_test::RealClick;

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(50, 50, 900, 650);
  form->Show();
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  for (const char16_t* c : {u"&New", u"&Open...", u"&Save"}) menu->MenuItems()->Add()->SetCaption(c);
  std::vector<int> clicked;
  menu->OnMenuItemClick = [&](TObject*, Integer i) { clicked.push_back(i); };
  auto* button = CreateObject<TAdvShapeButton>(form);
  button->SetBounds(5, 6, 45, 45);
  button->SetParent(form);
  button->SetAdvPreviewMenu(menu);
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(button->Handle()); });
  PumpFor(200);

  // The orb opens the menu over its own lower edge, 100 ms after the click.
  const TPoint orb = button->ClientToScreen(Point(22, 22));
  ASSERT_TRUE(RealClick(orb.X, orb.Y)) << "xdotool could not click";
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return menu->IsMenuVisible(); })) << "the orb opened the menu";
  auto* window = menu->PreviewMenuWindow();
  const TPoint expected = button->ClientToScreen(Point(0, 45 - 16 + 2));
  EXPECT_EQ(window->Left(), expected.X - 3);
  EXPECT_EQ(window->Top(), expected.Y);
  PumpFor(300);

  // A click on an item runs it and closes the menu.
  auto* panel = menu->Panel();
  const TRect r = panel->GetItemRect(1);
  const TPoint item = panel->ClientToScreen(Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ASSERT_TRUE(RealClick(item.X, item.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return !clicked.empty() && !menu->IsMenuVisible(); }));
  EXPECT_EQ(clicked, std::vector<int>{1});

  // Open again; a click on the form outside the menu closes it, running nothing.
  PumpFor(300);
  ASSERT_TRUE(RealClick(orb.X, orb.Y));
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return menu->IsMenuVisible(); })) << "the orb opened the menu again";
  PumpFor(300);
  const TPoint outside = form->ClientToScreen(Point(850, 600));
  ASSERT_GT(outside.X, window->Left() + window->Width());
  ASSERT_TRUE(RealClick(outside.X, outside.Y));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return !menu->IsMenuVisible(); })) << "a click outside closed the menu";
  EXPECT_EQ(clicked, std::vector<int>{1});

  // From the keyboard: Down selects the first item and Enter runs it.
  PumpFor(300);
  ASSERT_TRUE(RealClick(orb.X, orb.Y));
  ASSERT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return menu->IsMenuVisible(); }));
  PumpFor(300);
  EXPECT_TRUE(kestrane_test::Xdo("key Down"));
  PumpFor(300);
  EXPECT_TRUE(kestrane_test::Xdo("key Return"));
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return clicked.size() == 2 && !menu->IsMenuVisible(); }));
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
  FreeObject(form);
  Pump();
}

TEST(PreviewMenuOnX, TheOrbOpensTheMenuAnItemRunsAndAClickOutsideCloses) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
