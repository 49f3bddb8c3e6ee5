// A program that makes an image and a region and never frees them. Run by a
// test of the sanitizer build, which expects the leak checker to report
// both with the project's suppressions: their pixels and rectangles are
// allocated inside the image library, and the suppressions kept for what
// that library holds for the process's life must never hide a leak of ours.
//
// An image of the class library (TBitmap) lives in the platform layer's
// handle table, which keeps it reachable: a lost TBitmap is a handle leak
// the leak checker cannot see, so the image here is made directly.
#include <QImage>
#include <QRegion>

#include <cstdio>

namespace {

// 123 x 77 pixels of four bytes: 37884 bytes that nothing else allocates.
QImage* MakePicture() {
  auto* picture = new QImage(123, 77, QImage::Format_ARGB32);
  picture->fill(0xFFFF0000u);
  return picture;
}

// Two rectangles that touch nowhere: the region holds its own list of them.
QRegion* MakeRegion() { return new QRegion(QRegion(0, 0, 10, 10) + QRegion(20, 30, 7, 5)); }

}  // namespace

int main() {
  QImage* picture = MakePicture();
  QRegion* region = MakeRegion();
  std::printf("made an image of %d x %d and a region of %d rectangles, and dropped them\n", picture->width(),
              picture->height(), static_cast<int>(region->rectCount()));
  picture = nullptr;
  region = nullptr;
  return 0;
}
