#pragma once
// Seams between the window layer and the other Qt-facing parts of platform/
// and classlib/ (drawing, controls, the test harness). Included only by .cpp
// files that use Qt themselves.
#include <functional>

#include "platform/Window.h"

class QWidget;
class QImage;
class QRegion;
class QCursor;
class QEvent;

namespace platform::internal {

// Creates the Qt application object when there is none yet.
void EnsureApplication();

// The widget that shows a window's content and the window a widget shows.
QWidget* WidgetOf(HWND hwnd);
HWND HandleOf(const QWidget* widget);
// The backing image a window paints into (nullptr for windows whose content
// is a Qt widget of its own, such as the MDI client).
QImage* SurfaceOf(HWND hwnd);

// Device contexts on a window's backing image come from the drawing layer,
// which registers how to make one (clipped to a region) and how to free it.
using ImageDCCreate = std::function<HDC(QImage* image, const QRegion& clip)>;
using ImageDCRelease = std::function<void(HDC dc)>;
void SetImageDCFactory(ImageDCCreate create, ImageDCRelease release);

// Regions come from the drawing layer: how to read one and how to free one
// that a window owns.
using RegionRead = std::function<bool(HRGN region, QRegion& out)>;
using RegionFree = std::function<void(HRGN region)>;
void SetRegionAccess(RegionRead read, RegionFree free);

// A touch event of the host on a window registered for touch becomes
// WM_TOUCH (platform/Touch.h); true when it was taken.
bool DeliverTouchEvent(HWND hwnd, QEvent* e);

// The QCursor of a cursor handle.
const QCursor* QtCursorOf(HCURSOR cursor);

// The last request to move or size a top-level window with the mouse (the
// window and the hit-test code), for tests on platforms without a window
// manager. Reset by taking it.
struct SystemDragRequest {
  HWND hwnd = nullptr;
  LRESULT hit = 0;
};
SystemDragRequest TakeLastSystemDragRequest();

}  // namespace platform::internal
