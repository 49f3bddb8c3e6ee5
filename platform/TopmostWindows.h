#pragma once
// Windows that stay on top, and the modal windows they would cover.
#include "platform/WinTypes.h"

// While a modal window waits for the user (a modal form, a message box, a
// common dialog), the shown windows with a caption that stay on top
// (HWND_TOPMOST) would cover it and the boxes it opens: for as long as one
// such scope lives they stay on top no more (the modal window itself
// excepted), and they stay on top again once the last one has ended.
// Nested scopes count as one.
class TopmostWindowsGiveWay {
public:
  explicit TopmostWindowsGiveWay(HWND modal = nullptr);
  ~TopmostWindowsGiveWay();
  TopmostWindowsGiveWay(const TopmostWindowsGiveWay&) = delete;
  TopmostWindowsGiveWay& operator=(const TopmostWindowsGiveWay&) = delete;
};
