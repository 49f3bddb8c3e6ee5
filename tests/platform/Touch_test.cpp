// Touch input: the host's touch events on a window registered for touch
// arrive as WM_TOUCH with records in screen hundredths of a pixel; mouse
// messages made from a touch or a pen say so in their extra information.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventPoint>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWidget>

#include <vector>

#include "platform/Messages.h"
#include "platform/Touch.h"
#include "platform/Window.h"
#include "platform/internal/WindowQt.h"

namespace {

// Records of the touch messages since the last clear, in order of arrival; TouchProc appends, the
// test clears between phases.
std::vector<platform::TOUCHINPUT> gSeen;
int gTouchMessages = 0;
// Outcome of reading a handle after it was closed; the test expects false.
bool gReadAgainAfterClose = false;

// Reads each touch message as a program would and tries two wrong calls on the way that must fail:
// one asking for more records than there are, one with a record size other than that of
// TOUCHINPUT. Closing the handle ends its use, so the read after it must fail too.
LRESULT TouchProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_TOUCH) {
    ++gTouchMessages;
    auto input = reinterpret_cast<platform::HTOUCHINPUT>(l);
    // The low word of wParam is the number of touch points and sizes the buffer.
    std::vector<platform::TOUCHINPUT> records(LOWORD(w));
    EXPECT_FALSE(platform::GetTouchInputInfo(input, UINT(records.size()) + 1, records.data(),
                                             sizeof(platform::TOUCHINPUT)));
    EXPECT_FALSE(platform::GetTouchInputInfo(input, UINT(records.size()), records.data(), 48));
    if (platform::GetTouchInputInfo(input, UINT(records.size()), records.data(), sizeof(platform::TOUCHINPUT)))
      gSeen.insert(gSeen.end(), records.begin(), records.end());
    EXPECT_TRUE(platform::CloseTouchInputHandle(input));
    gReadAgainAfterClose =
        platform::GetTouchInputInfo(input, UINT(records.size()), records.data(), sizeof(platform::TOUCHINPUT));
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

// Takes one window through three states: not yet registered for touch, registered, and
// unregistered again. Only the middle one may yield messages.
TEST(Touch, HostTouchEventsBecomeTouchMessages) {
  platform::InitializeApplication();
  // The static flag keeps a repeated run in the same process from registering the class name
  // twice.
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = MakeWindowProc(TouchProc);
    wc.lpszClassName = u"TouchWnd";
    ASSERT_TRUE(RegisterClass(wc));
    registered = true;
  }
  HWND hw = CreateWindowEx(0, u"TouchWnd", u"touch", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(hw, nullptr);
  QWidget* widget = platform::internal::WidgetOf(hw);
  ASSERT_NE(widget, nullptr);
  QPointingDevice device(QStringLiteral("test touch screen"), 77, QInputDevice::DeviceType::TouchScreen,
                         QPointingDevice::PointerType::Finger,
                         QInputDevice::Capability::Position | QInputDevice::Capability::Area, 10, 0);
  // sendEvent delivers to the widget before it returns, so the counters can be checked right after
  // each call.
  auto send = [&](QEvent::Type type, QList<QEventPoint> points) {
    QTouchEvent ev(type, &device, Qt::NoModifier, points);
    QCoreApplication::sendEvent(widget, &ev);
  };
  // Local and global positions differ, and the records must come from the global ones: 105.5 and
  // 206.25 give 10550 and 20625 in hundredths.
  QEventPoint press(3, QEventPoint::State::Pressed, QPointF(5, 6), QPointF(105.5, 206.25));
  QEventPoint other(4, QEventPoint::State::Pressed, QPointF(7, 8), QPointF(107, 208));

  // Not registered: the window hears nothing.
  send(QEvent::TouchBegin, {press});
  EXPECT_EQ(gTouchMessages, 0);

  ASSERT_TRUE(platform::RegisterTouchWindow(hw, 0));
  EXPECT_TRUE(platform::IsTouchWindow(hw));
  send(QEvent::TouchBegin, {press, other});
  ASSERT_EQ(gTouchMessages, 1);
  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].x, 10550);
  EXPECT_EQ(gSeen[0].y, 20625);
  EXPECT_EQ(gSeen[0].dwID, 3u);
  // The first point of the touch carries the primary flag, the second one does not.
  EXPECT_EQ(gSeen[0].dwFlags, platform::TOUCHEVENTF_DOWN | platform::TOUCHEVENTF_PRIMARY);
  EXPECT_EQ(gSeen[1].dwID, 4u);
  EXPECT_EQ(gSeen[1].dwFlags, platform::TOUCHEVENTF_DOWN);
  EXPECT_FALSE(gReadAgainAfterClose);

  gSeen.clear();
  QEventPoint moved(3, QEventPoint::State::Updated, QPointF(6, 6), QPointF(106, 206));
  QEventPoint lifted(3, QEventPoint::State::Released, QPointF(6, 6), QPointF(106, 206));
  send(QEvent::TouchUpdate, {moved});
  send(QEvent::TouchEnd, {lifted});
  ASSERT_EQ(gSeen.size(), 2u);
  // The mask keeps the three low bits, where move, down and up lie, so that other flags such as
  // the primary one do not disturb the comparison.
  EXPECT_EQ(gSeen[0].dwFlags & 7u, platform::TOUCHEVENTF_MOVE);
  EXPECT_EQ(gSeen[1].dwFlags & 7u, platform::TOUCHEVENTF_UP);

  ASSERT_TRUE(platform::UnregisterTouchWindow(hw));
  gSeen.clear();
  send(QEvent::TouchBegin, {press});
  EXPECT_TRUE(gSeen.empty());
  DestroyWindow(hw);
  EXPECT_FALSE(platform::IsTouchWindow(hw));
}

LPARAM gPressExtraInfo = -1;

// The extra information belongs to the message being handled, so it is read inside the procedure
// and kept for the test.
LRESULT PressProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_LBUTTONDOWN) gPressExtraInfo = GetMessageExtraInfo();
  return DefWindowProc(h, m, w, l);
}

// The window hears a press from a mouse, a finger and a pen; only the last
// two carry the touch-or-pen signature, and only the finger the touch flag.
TEST(Touch, MousePressesTellTouchAndPenFromTheMouse) {
  platform::InitializeApplication();
  static bool registered = false;
  if (!registered) {
    WNDCLASS wc;
    wc.lpfnWndProc = MakeWindowProc(PressProc);
    wc.lpszClassName = u"PressWnd";
    ASSERT_TRUE(RegisterClass(wc));
    registered = true;
  }
  HWND hw = CreateWindowEx(0, u"PressWnd", u"press", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(hw, nullptr);
  QWidget* widget = platform::internal::WidgetOf(hw);
  ASSERT_NE(widget, nullptr);
  QPointingDevice screen(QStringLiteral("test touch screen"), 78, QInputDevice::DeviceType::TouchScreen,
                         QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 10, 0);
  QPointingDevice pen(QStringLiteral("test pen"), 79, QInputDevice::DeviceType::Stylus,
                      QPointingDevice::PointerType::Pen, QInputDevice::Capability::Position, 1, 2);
  const struct {
    const char* what;
    const QPointingDevice* device;
    LPARAM extra;
  } cases[] = {
      {"mouse", QPointingDevice::primaryPointingDevice(), 0},
      {"finger", &screen, MI_WP_SIGNATURE | MI_TOUCH_FLAG},
      {"pen", &pen, MI_WP_SIGNATURE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set to a value that no case expects, so a press that never arrives cannot pass for the
    // mouse's 0.
    gPressExtraInfo = -1;
    const QPointF local(20, 20), global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
                      c.device);
    QCoreApplication::sendEvent(widget, &press);
    // The release pairs with the press, so that no button is still held when the next device's
    // press comes.
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier, c.device);
    QCoreApplication::sendEvent(widget, &release);
    EXPECT_EQ(gPressExtraInfo, c.extra);
    // Only the mouse row expects 0, so it alone must be told apart as neither touch nor pen.
    EXPECT_EQ(IsTouchOrPenMessage(gPressExtraInfo), c.extra != 0);
  }
  DestroyWindow(hw);
}

}  // namespace
