// What a top-level window's border lets the window manager offer, read back
// from a real X server: a window without a sizing border is neither resized
// nor maximised by the user, yet the program still sizes it.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "platform/internal/WindowQt.h"
#include "support/VirtualX.h"

namespace {

constexpr const char* kInsideX = "KESTRANE_WINDOW_FRAMES_ON_X";

// The motif hints: flags, functions, decorations.
constexpr std::uint32_t kFunctionsGiven = 1, kFunctionAll = 1, kFunctionResize = 2, kFunctionMaximise = 16;
// The size hints: which of them are given.
constexpr std::uint32_t kMinSizeGiven = 16, kMaxSizeGiven = 32;

xcb_connection_t* Connection() {
  auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x ? x->connection() : nullptr;
}

std::vector<std::uint32_t> Property(QWidget* w, const char* name) {
  xcb_connection_t* c = Connection();
  QWindow* native = w ? w->windowHandle() : nullptr;
  if (!c || !native || !native->handle()) return {};
  using Reply = std::unique_ptr<void, decltype(&std::free)>;
  auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                     nullptr);
  Reply atomKeep(atom, &std::free);
  if (!atom) return {};
  auto* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, static_cast<xcb_window_t>(native->winId()), atom->atom, XCB_ATOM_ANY, 0, 64),
      nullptr);
  Reply replyKeep(reply, &std::free);
  if (!reply || reply->format != 32) return {};
  const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  return std::vector<std::uint32_t>(v, v + xcb_get_property_value_length(reply) / 4);
}

// Whether the window manager may resize and maximise the window, as the
// hints say.
bool OffersResizing(QWidget* w) {
  const std::vector<std::uint32_t> m = Property(w, "_MOTIF_WM_HINTS");
  EXPECT_GE(m.size(), 3u) << "no motif hints";
  if (m.size() < 3 || !(m[0] & kFunctionsGiven)) return true;
  const bool all = m[1] & kFunctionAll;
  return all ? !(m[1] & kFunctionResize) : (m[1] & kFunctionResize) != 0;
}
bool OffersMaximising(QWidget* w) {
  const std::vector<std::uint32_t> m = Property(w, "_MOTIF_WM_HINTS");
  if (m.size() < 3 || !(m[0] & kFunctionsGiven)) return true;
  const bool all = m[1] & kFunctionAll;
  return all ? !(m[1] & kFunctionMaximise) : (m[1] & kFunctionMaximise) != 0;
}

struct SizeHints {
  bool min = false, max = false;
  int minW = 0, minH = 0, maxW = 0, maxH = 0;
};
SizeHints NormalHints(QWidget* w) {
  const std::vector<std::uint32_t> v = Property(w, "WM_NORMAL_HINTS");
  SizeHints s;
  if (v.size() < 9) return s;
  s.min = v[0] & kMinSizeGiven;
  s.max = v[0] & kMaxSizeGiven;
  s.minW = static_cast<int>(v[5]), s.minH = static_cast<int>(v[6]);
  s.maxW = static_cast<int>(v[7]), s.maxH = static_cast<int>(v[8]);
  return s;
}

void Settle() {
  for (int i = 0; i < 20; ++i) platform::ProcessMessages(false);
}

// The size hints hold the window at exactly its client size.
bool OffersResizing(HWND h) { return OffersResizing(platform::internal::WidgetOf(h)); }
bool OffersMaximising(HWND h) { return OffersMaximising(platform::internal::WidgetOf(h)); }
SizeHints NormalHints(HWND h) { return NormalHints(platform::internal::WidgetOf(h)); }

void HeldAt(HWND h, int width, int height, const std::string& when) {
  RECT rc{};
  GetClientRect(h, &rc);
  EXPECT_EQ(rc.right - rc.left, width) << when << ": the window has not its size";
  EXPECT_EQ(rc.bottom - rc.top, height) << when << ": the window has not its size";
  const SizeHints s = NormalHints(h);
  EXPECT_TRUE(s.min && s.max) << when << ": no fixed size in the size hints";
  EXPECT_EQ(s.minW, width) << when;
  EXPECT_EQ(s.minH, height) << when;
  EXPECT_EQ(s.maxW, width) << when;
  EXPECT_EQ(s.maxH, height) << when;
  EXPECT_FALSE(OffersResizing(h)) << when << ": the window manager may resize it";
  EXPECT_FALSE(OffersMaximising(h)) << when << ": the window manager may maximise it";
}

void RunOnX() {
  platform::InitializeApplication();
  WNDCLASS wc;
  wc.lpszClassName = u"FrameOnX";
  wc.lpfnWndProc = MakeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
  ASSERT_TRUE(RegisterClass(wc));
  ASSERT_NE(Connection(), nullptr) << "not on X";

  HWND owner = CreateWindowEx(0, u"FrameOnX", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  struct Case {
    const char* name;
    DWORD style, exStyle;
    bool owned, fixed;
  };
  const Case cases[] = {
      {"a dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, true, true},
      {"a single border with both boxes", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, false, true},
      {"a tool window", WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, true, true},
      {"a sizing border", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, true, false},
      {"a sizing border with both boxes", WS_OVERLAPPEDWINDOW, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND h = CreateWindowEx(c.exStyle, u"FrameOnX", u"window", c.style, 60, 50, 300, 200, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(h, nullptr);
    if (c.owned) SetWindowLongPtr(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    ShowWindow(h, SW_SHOW);
    Settle();
    if (!c.fixed) {
      // Left as the window manager and the program's own limits have it.
      EXPECT_TRUE(OffersResizing(h));
      EXPECT_FALSE(NormalHints(h).max) << "a sizable window got a largest size";
      DestroyWindow(h);
      continue;
    }
    HeldAt(h, 300, 200, "shown");
    // The program's own resizes take effect, and the hints follow them:
    // larger, smaller, one side each way.
    SetWindowPos(h, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    HeldAt(h, 420, 260, "made larger");
    MoveWindow(h, 30, 40, 250, 150, true);
    Settle();
    HeldAt(h, 250, 150, "moved and made smaller");
    SetWindowPos(h, nullptr, 0, 0, 320, 120, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    HeldAt(h, 320, 120, "wider and lower");
    // New window flags (staying on top) rewrite what the window announces.
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Settle();
    HeldAt(h, 320, 120, "kept on top");
    // So do a hide and a show, and an owner taken away and given again.
    ShowWindow(h, SW_HIDE);
    Settle();
    SetWindowLongPtr(h, GWLP_HWNDPARENT, 0);
    ShowWindow(h, SW_SHOW);
    Settle();
    HeldAt(h, 320, 120, "shown again without an owner");
    SetWindowLongPtr(h, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    Settle();
    HeldAt(h, 320, 120, "owned again while shown");
    DestroyWindow(h);
  }
  DestroyWindow(owner);
}

TEST(WindowFramesOnX, AWindowWithoutASizingBorderKeepsTheSizeTheProgramGivesIt) {
  kestrane_test::TestOnVirtualX(kInsideX, RunOnX, "1024x768x24", kestrane_test::kRunOnXBound, false);
}

// A message box keeps the size that fits its text: the window manager may
// neither resize nor maximise it. Its owner looks at it once it is up and
// closes it.
bool gBoxSeen = false;
void RunBoxOnX() {
  platform::InitializeApplication();
  WNDCLASS wc;
  wc.lpszClassName = u"BoxOwnerOnX";
  wc.lpfnWndProc = MakeWindowProc([](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed()) return 0;
    KillTimer(h, 1);
    gBoxSeen = true;
    const SizeHints s = NormalHints(box);
    EXPECT_TRUE(s.min && s.max && s.minW == s.maxW && s.minH == s.maxH) << "the box's size is not fixed";
    EXPECT_FALSE(OffersResizing(box)) << "the window manager may resize the box";
    EXPECT_FALSE(OffersMaximising(box)) << "the window manager may maximise the box";
    box->reject();
    return 0;
  });
  ASSERT_TRUE(RegisterClass(wc));
  HWND owner = CreateWindowEx(0, u"BoxOwnerOnX", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 400, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  SetTimer(owner, 1, 50, nullptr);
  MessageBox(owner, u"Save the changes?", u"Kestrane", MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_TRUE(gBoxSeen) << "the box closed before its owner saw it";
  DestroyWindow(owner);
}

TEST(WindowFramesOnX, AMessageBoxIsNeitherResizedNorMaximised) {
  kestrane_test::TestOnVirtualX(kInsideX, RunBoxOnX, "1024x768x24", kestrane_test::kRunOnXBound, false);
}

}  // namespace
