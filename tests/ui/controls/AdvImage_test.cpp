// The picture graphic of panel backgrounds: bytes kept as loaded, decoding,
// copying and drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "classlib/Resources.h"
#include "classlib/SysUtils.h"
#include "ui/controls/AdvImage.h"

namespace {

// A 4 x 2 bitmap, left half red, right half blue, as BMP bytes.
void TwoColourBmp(TMemoryStream& out) {
  TBitmap b;
  b.SetSize(4, 2);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(Rect(0, 0, 2, 2));
  b.Canvas()->Brush()->SetColor(clBlue);
  b.Canvas()->FillRect(Rect(2, 0, 4, 2));
  b.SaveToStream(&out);
  // Writing left the position at the end, so it goes back to 0 here; a caller that loads from the
  // current position would otherwise find no bytes.
  out.SetPosition(0);
}

// Copies the buffer from its first byte whatever the stream's position, so a stream that was just
// written or read can be compared without a rewind.
std::string Bytes(const TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

TEST(AdvImageTest, ANewImageIsEmptyAndDrawsNothing) {
  TAdvImage img;
  EXPECT_TRUE(img.Empty());
  EXPECT_EQ(img.Width(), 0);
  EXPECT_EQ(img.Height(), 0);
  TBitmap target;
  target.SetSize(3, 3);
  img.Draw(target.Canvas(), Rect(0, 0, 3, 3));
  // The target starts out white and nothing else paints on it, so a white centre pixel shows that
  // drawing an empty image is a no-op.
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);
}

TEST(AdvImageTest, LoadKeepsTheBytesAndDrawsStretched) {
  TMemoryStream bmp;
  TwoColourBmp(bmp);
  TAdvImage img;
  int changes = 0;
  img.OnChange = [&](TObject*) { ++changes; };
  img.LoadFromStream(&bmp);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(img.Empty());
  EXPECT_EQ(img.Width(), 4);
  EXPECT_EQ(img.Height(), 2);

  TMemoryStream back;
  img.SaveToStream(&back);
  EXPECT_EQ(Bytes(back), Bytes(bmp)) << "written back unchanged";

  TBitmap target;
  target.SetSize(8, 4);
  img.Draw(target.Canvas(), Rect(0, 0, 8, 4));
  // The 4 x 2 picture doubles to 8 x 4: red covers x 0 to 3 and blue x 4 to 7. The two probes sit
  // in opposite corners, so both the width and the height must have been stretched.
  EXPECT_EQ(target.Canvas()->Pixels(1, 3), clRed);
  EXPECT_EQ(target.Canvas()->Pixels(6, 0), clBlue);

  // ReadData is the same load without the notice.
  TAdvImage quiet;
  int quietChanges = 0;
  quiet.OnChange = [&](TObject*) { ++quietChanges; };
  // The stream is not rewound after the first load, so this one must work from wherever that load
  // left the position.
  quiet.ReadData(&bmp);
  EXPECT_EQ(quietChanges, 0);
  EXPECT_EQ(quiet.Width(), 4);
}

TEST(AdvImageTest, UndecodableDataRaisesFromStreamsButOnlyEmptiesFromFiles) {
  TMemoryStream junk;
  junk.WriteBuffer("not a picture at all", 20);
  TAdvImage img;
  try {
    img.LoadFromStream(&junk);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Could not load image. Invalid format");
  }

  const std::string dir = testing::TempDir();
  const std::string bad = dir + "advimage_junk.png";
  junk.SaveToFile(FromUtf8(bad));
  // Four ways for a file to fail: bytes that do not decode, a missing file, a device that yields
  // zeros without end, and a directory. The device means that a load which reads until the end of
  // the file would hang here.
  for (const std::string& name : {bad, dir + "no_such_picture.bmp", std::string("/dev/zero"), dir}) {
    TAdvImage f;
    EXPECT_NO_THROW(f.LoadFromFile(FromUtf8(name))) << name;
    EXPECT_TRUE(f.Empty()) << name;
  }
  std::remove(bad.c_str());
}

TEST(AdvImageTest, ResourcesLoadByNameAndAMissingOneRaises) {
  TAdvImage img;
  img.LoadFromResourceName(HInstance, u"ATBHELP_BTN");
  EXPECT_FALSE(img.Empty());
  EXPECT_GT(img.Width(), 0);
  EXPECT_THROW(img.LoadFromResourceName(HInstance, u"NO_SUCH_PICTURE"), EResNotFound);
}

TEST(AdvImageTest, MetafilesAreKeptButDrawNothing) {
  TMemoryStream wmf;
  // The initialiser gives four bytes and the language zeroes the other 18, so the stream holds a
  // 22-byte start of a file with no drawing records after it.
  const unsigned char header[22] = {0xD7, 0xCD, 0xC6, 0x9A};
  wmf.WriteBuffer(header, sizeof header);
  TAdvImage img;
  EXPECT_NO_THROW(img.LoadFromStream(&wmf));
  EXPECT_FALSE(img.Empty());
  EXPECT_EQ(img.Width(), 0);
  TMemoryStream back;
  img.SaveToStream(&back);
  EXPECT_EQ(back.Size(), 22);
}

TEST(AdvImageTest, AssignCopiesBytesAndAnEmptySourceGivesAnEmptyImage) {
  TMemoryStream bmp;
  TwoColourBmp(bmp);
  TAdvImage full;
  full.LoadFromStream(&bmp);

  TAdvImage copy;
  copy.Assign(&full);
  EXPECT_FALSE(copy.Empty());
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(Bytes(copy.Data()), Bytes(bmp));

  TAdvImage empty;
  int changes = 0;
  // The handler is attached after the first Assign, so the single change counted below belongs to
  // taking over the empty image.
  copy.OnChange = [&](TObject*) { ++changes; };
  copy.Assign(&empty);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Data().Size(), 0);
  EXPECT_EQ(changes, 1);

  // Filled again first, so that assigning null has a picture to remove.
  copy.Assign(&full);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Data().Size(), 0);

  // Any other graphic is taken in its own format and drawn at once.
  TBitmap b;
  // The size differs from the 4 x 2 picture used before, so a height of 3 can come from this
  // bitmap alone.
  b.SetSize(2, 3);
  copy.Assign(&b);
  EXPECT_FALSE(copy.Empty());
  EXPECT_EQ(copy.Height(), 3);
  TPicture pic;
  copy.Assign(&pic);  // a picture without a graphic
  EXPECT_TRUE(copy.Empty());
}

}  // namespace
