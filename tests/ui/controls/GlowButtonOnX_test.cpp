// The glow button's drop-down on a real window system: the test starts a
// virtual X server and runs itself again there, where real mouse clicks open
// the menu on the arrow part and close it outside.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "platform/Window.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/controls/AdvGlowButton.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_GLOW_BUTTON_ON_X";

// A real click at a screen point, through the X server's test input.
using kestrane_test::RealClick;

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  auto* button = CreateObject<TAdvGlowButton>(form);
  button->SetBounds(20, 20, 120, 41);
  button->SetCaption(u"Open");
  button->SetDropDownButton(true);
  button->SetParent(form);
  auto* menu = CreateObject<TPopupMenu>(form);
  int chosen = 0;
  menu->Items()->Add(NewItem(menu, u"First", 0, false, true, [&](TObject*) { ++chosen; }, u"first"));
  button->SetDropDownMenu(menu);
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(button->Handle()); });
  PumpFor(200);

  bool droppedWhileShown = false, showing = false, closedByClick = false;
  menu->OnPopup = [&](TObject*) {
    QTimer::singleShot(300, [&] {
      droppedWhileShown = button->DroppedDown();
      showing = menu->Showing();
      // A real click far from the menu and from the form closes the menu.
      closedByClick = RealClick(900, 700);
    });
  };
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (InMenuLoop()) EndMenu();
  });
  watchdog.start(8000);

  // A real click on the arrow part opens the menu; it runs until it closes.
  const TPoint arrow = button->ClientToScreen(Point(120 - 6, 20));
  ASSERT_TRUE(RealClick(arrow.X, arrow.Y)) << "xdotool could not click";
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return closedByClick && !menu->Showing(); }));
  PumpFor(200);
  EXPECT_TRUE(showing) << "the menu showed";
  EXPECT_TRUE(droppedWhileShown) << "the button was dropped down while the menu showed";
  EXPECT_FALSE(button->DroppedDown()) << "cleared when the menu closed";
  EXPECT_FALSE(button->IsDownDrawn());
  EXPECT_EQ(chosen, 0) << "a click outside chooses nothing";
  FreeObject(form);
  Pump();
}

TEST(GlowButtonOnX, DroppedDownIsClearedWhenTheMenuClosesByAClickOutside) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound);
}

}  // namespace
