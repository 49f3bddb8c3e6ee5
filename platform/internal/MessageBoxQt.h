#pragma once
// The message box's own layout and placement, apart so that they can be
// checked without a user to answer the box. Included only by .cpp files
// that use Qt.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QMessageBox;
class QWidget;

namespace platform::internal {

// Widens the box, texts and buttons set, so that the window manager's frame
// has room for the whole caption beside its icon and buttons.
void LeaveRoomForTheCaption(QMessageBox& box);

// Where a box of size `box` stands beside a window of size `window` whose
// frame the window system last reported as `frame`, on `screen` (all in
// screen coordinates). The frame is never taken as smaller than the window
// it frames: reported while a window is being configured, it can hold the
// frame's edges around no window at all.
QPoint BoxBesideFrame(QRect frame, const QSize& window, const QSize& box, const QRect& screen);

// Keeps a box beside the window of `parent` (none: where it stands), placed
// for its size whenever that changes, so that it stands clear of the
// parent's fields at the size it shows at.
class BesideParent : public QObject {
public:
  BesideParent(QWidget& box, QWidget* parent);
  ~BesideParent() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Place(const QSize& size);
  QWidget& FBox;
  QWidget* FParent;
  QSize FPlaced;
};

}  // namespace platform::internal
