// The owner-drawn popup menu on a real window system: the test starts a
// virtual X server and runs itself again there; a real right click on a
// form opens its advanced popup menu, whose items are drawn by the menu
// engine, and a real click outside closes it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "classlib/Forms.h"
#include "platform/Menus.h"
#include "platform/Window.h"
#include "support/VirtualX.h"
#include "support/WindowHarness.h"
#include "ui/foundation/menus/AdvMenus.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_ADV_MENUS_ON_X";

// Records which items the engine drew while the menu showed.
class TWatchedMenu : public TAdvPopupMenu {
public:
  using TAdvPopupMenu::TAdvPopupMenu;
  void AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) override {
    TAdvPopupMenu::AdvancedDrawItem(Sender, ACanvas, ARect, State);
    if (auto* it = dynamic_cast<TMenuItem*>(Sender)) Drawn.insert(it->Caption());
    for (HWND w : GetTopLevelWindows())
      if (GetClassName(w) == MENU_WINDOW_CLASS && IsWindowVisible(w)) ShownWindow = true;
    if (ShownWindow) Shown = true;
  }
  std::set<String> Drawn;
  bool ShownWindow = false;
  // Set once an item is drawn on a shown menu window: the menu holds the
  // pointer then, and a click outside reaches it (read by the input thread).
  std::atomic<bool> Shown{false};
};

void RunOnX() {
  using namespace kestrane_test;
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetBounds(20, 20, 300, 200);
  form->Show();
  auto* menu = CreateObject<TWatchedMenu>(form);
  menu->Items()->Add(NewItem(menu, u"First", 0, false, true, nullptr, u"first"));
  menu->Items()->Add(NewItem(menu, u"Second", TShortCut(scCtrl | 'S'), false, true, nullptr, u"second"));
  int closed = 0;
  menu->OnClose = [&](TObject*) { ++closed; };
  form->SetPopupMenu(menu);
  PumpFor(kestrane_test::kEventBoundMs, [&] { return IsWindowVisible(form->Handle()); });
  PumpFor(200);

  // Real input from another thread while this one runs the menu loop: a
  // right click on the form, later a left click far from it and the menu.
  std::atomic<bool> clicked{false}, done{false};
  const auto waitFor = [](const std::atomic<bool>& flag) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kestrane_test::kEventBoundMs);
    while (!flag && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return flag.load();
  };
  std::thread input([&] {
    EXPECT_TRUE(kestrane_test::Xdo("mousemove 120 120 click 3"));
    // The click outside once the menu shows; before, it would land on the
    // form and leave the menu open.
    EXPECT_TRUE(waitFor(menu->Shown)) << "the right click opened no menu";
    EXPECT_TRUE(kestrane_test::RealClick(600, 420));
    clicked = true;
    // Should the click not end the menu, Escape does, so the test ends.
    waitFor(done);
    if (!done) {
      ADD_FAILURE() << "the click outside did not close the menu";
      kestrane_test::Xdo("key Escape");
    }
  });
  EXPECT_TRUE(PumpFor(kestrane_test::kEventBoundMs, [&] { return closed > 0; })) << "the menu did not open and close";
  done = true;
  input.join();
  PumpFor(200);
  if (InMenuLoop()) {
    ADD_FAILURE() << "the click outside did not close the menu";
    EndMenu();
  }
  EXPECT_TRUE(clicked.load());
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(menu->ShownWindow) << "items were drawn on a shown menu window";
  EXPECT_EQ(menu->Drawn, (std::set<String>{u"First", u"Second"}));
  for (HWND w : GetTopLevelWindows()) EXPECT_NE(GetClassName(w), MENU_WINDOW_CLASS);
  FreeObject(form);
  Pump();
}

TEST(AdvMenusOnX, RightClickShowsTheOwnerDrawnPopupAndAClickOutsideClosesIt) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "640x480x24", kestrane_test::kRunOnXBound);
}

}  // namespace
