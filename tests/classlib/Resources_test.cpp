// The class library's view of the resources: a read-only stream, the error
// a missing one raises, and bitmaps loaded by name.
#include <gtest/gtest.h>

#include "classlib/Graphics.h"
#include "classlib/Resources.h"

TEST(ResourceStream, ReadsSeeksAndRefusesWrites) {
  TResourceStream s(HInstance, u"KSAOCLOSE", RT_RCDATA);
  ASSERT_GT(s.Size(), 54);
  char head[2];
  EXPECT_EQ(s.Read(head, 2), 2);
  EXPECT_EQ(head[0], 'B');
  // Seek answers the new position, so seeking to the end gives the size; a read from there returns
  // 0 bytes and does not raise.
  EXPECT_EQ(s.Seek(0, soEnd), s.Size());
  EXPECT_EQ(s.Read(head, 2), 0);
  EXPECT_THROW(s.Write(head, 1), EStreamError);
}

TEST(ResourceStream, MissingResourceRaisesWithItsName) {
  try {
    TResourceStream s(HInstance, u"NOPE", RT_RCDATA);
    FAIL() << "no error";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), u"Resource NOPE not found");
  }
  // The overload taking a number raises the same error as the one taking a name.
  EXPECT_THROW(TResourceStream(HInstance, 7, RT_RCDATA), EResNotFound);
}

TEST(ResourceStream, BitmapLoadsByNameAndStaysAsItWasWhenMissing) {
  TBitmap b;
  b.LoadFromResourceName(HInstance, u"ADVRADIOITEM");
  EXPECT_EQ(b.Width(), 16);
  EXPECT_EQ(b.Height(), 16);
  EXPECT_EQ(b.Canvas()->Pixels(7, 7), clBlack);
  EXPECT_EQ(b.Canvas()->Pixels(0, 0), clWhite);
  // Unlike the stream, the bitmap does not raise for a missing name; it keeps its 16 by 16
  // picture.
  b.LoadFromResourceName(HInstance, u"MISSING");
  EXPECT_EQ(b.Width(), 16);
}
