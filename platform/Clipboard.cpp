/*
 * Pictures cross the clipboard as QImage: copying out converts a bitmap's image, reading back
 * builds a new bitmap from the clipboard's, and all three calls answer false or null when there is
 * no clipboard to ask.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/internal/GdiQt.h"

namespace platform {

namespace {
// QGuiApplication::clipboard() needs a GUI application, so without one, or with a plain
// QCoreApplication, this answers null.
QClipboard* SystemClipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

bool SetClipboardBitmap(HBITMAP bitmap) {
  QImage* image = gdiqt::ImageOfBitmap(bitmap);
  QClipboard* clipboard = SystemClipboard();
  if (!image || image->isNull() || !clipboard) return false;
  // Opaque pixels: a bitmap's unused alpha byte is no transparency.
  clipboard->setImage(image->convertToFormat(QImage::Format_RGB32));
  return true;
}

HBITMAP GetClipboardBitmap() {
  QClipboard* clipboard = SystemClipboard();
  if (!clipboard) return nullptr;
  const QImage image = clipboard->image();
  return image.isNull() ? nullptr : gdiqt::CreateBitmapFromImage(image);
}

bool ClipboardHasBitmap() {
  QClipboard* clipboard = SystemClipboard();
  return clipboard && !clipboard->image().isNull();
}

}  // namespace platform
