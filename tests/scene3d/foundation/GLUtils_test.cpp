/*
 * Checks low-level helpers with literal expectations: half-float conversion, power-of-two
 * rounding, the square-root table, colour packing, whole-file access, the clock, message boxes and
 * the picture save dialog. The conversions are pure calls compared with worked values. Message
 * boxes and dialogs go through process-wide hooks, so those tests install a lambda, run the
 * helper, inspect what the lambda captured, and put the previous hook back. File tests work in a
 * temporary directory that they remove at the end.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "classlib/FileSys.h"
#include "scene3d/foundation/GLCrossPlatform.h"
#include "scene3d/foundation/GLUtils.h"
#include "support/TestEnvironment.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

namespace {
// Copies the raw bits out, because -0.0f == 0.0f holds and a plain comparison could not see the
// sign.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

TEST(GLUtils, HalfFloats) {
  struct ToSingle { Word h; float x; };
  // Covers the format's edges: 0x0001 is the smallest subnormal, 2^-24; 0x03FF the largest, 1023 *
  // 2^-24; 0x7BFF the largest finite value, (1 + 1023/1024) * 2^15 = 65504.
  const ToSingle toSingle[] = {{0x3C00, 1.0f}, {0xC000, -2.0f}, {0x0001, std::ldexp(1.0f, -24)},
                               {0x7C00, std::numeric_limits<float>::infinity()}, {0x03FF, 6.097555e-5f},
                               {0x7BFF, 65504.0f}};
  for (const ToSingle& c : toSingle) EXPECT_EQ(HalfFloatToSingle(c.h), c.x) << std::hex << c.h;
  EXPECT_EQ(Bits(HalfFloatToSingle(0x8000)), 0x80000000u);  // -0 keeps its sign
  EXPECT_TRUE(std::isnan(HalfFloatToSingle(0x7E00)));

  struct ToHalf { float x; Word h; };
  // Rounding is to nearest. 65520 lies halfway between 65504 and 65536 and goes up to infinity;
  // 1.9999 * 1024 is about 2047.9, rounds to 2048 and carries into the exponent, giving 2.0. A
  // tiny negative value loses its sign and becomes +0.
  const ToHalf toHalf[] = {{1.0f, 0x3C00},     {65504.0f, 0x7BFF}, {65520.0f, 0x7C00},
                           {1.9999f, 0x4000},  {std::ldexp(1.0f, -24), 0x0001}, {1e-10f, 0x0000},
                           {-1e-10f, 0x0000},  {-2.0f, 0xC000},    {0.0f, 0x0000},
                           {std::numeric_limits<float>::infinity(), 0x7C00}, {1e10f, 0x7C00}};
  for (const ToHalf& c : toHalf) EXPECT_EQ(SingleToHalfFloat(c.x), c.h) << c.x;
  // Every finite half survives the round trip.
  for (std::uint32_t h = 0; h < 0x10000; ++h) {
    // An exponent field of all ones means infinity or NaN, which the finite round trip leaves out.
    if ((h & 0x7C00) == 0x7C00) continue;
    // 0x8000 is the one exception: it widens to -0, which narrows to plain 0.
    ASSERT_EQ(SingleToHalfFloat(HalfFloatToSingle(static_cast<Word>(h))), h == 0x8000 ? 0 : h) << std::hex << h;
  }
}

TEST(GLUtils, NumbersAndTables) {
  struct P { Integer n, r; };
  // Zero and negative input give 1. The upper limit is 2^30, the largest power of two in a signed
  // 32-bit integer, so one more has to throw.
  for (P p : {P{0, 1}, P{1, 1}, P{3, 4}, P{64, 64}, P{65, 128}, P{-5, 1}, P{1 << 30, 1 << 30}})
    EXPECT_EQ(RoundUpToPowerOfTwo(p.n), p.r) << p.n;
  EXPECT_THROW(RoundUpToPowerOfTwo((1 << 30) + 1), ERangeError);
  // Entry i is sqrt(i * 255) cut down, not rounded: for 1 it is 15.97, stored as 15, and for 64 it
  // is 127.75, stored as 127.
  const Byte* s = GetSqrt255Array();
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 15);
  EXPECT_EQ(s[2], 22);
  EXPECT_EQ(s[64], 127);
  EXPECT_EQ(s[255], 255);
  EXPECT_EQ(GetSqrt255Array(), s);
  // Red sits in the low byte and green in the next: 255 and 128 give 0x0080FF. A component of 256
  // keeps its low byte, 0, and does not spill into green.
  EXPECT_EQ(ComposeColorRef(255, 128, 0), 0x0080FF);
  EXPECT_EQ(ComposeColorRef(256, 0, 0), 0);
}

TEST(GLUtils, WholeFiles) {
  std::string dir = kestrane_test::MakeTempDir();
  String missing = FromUtf8(dir + "/none.txt");
  EXPECT_EQ(LoadAnsiStringFromFile(missing), "");
  EXPECT_EQ(SizeOfFile(missing), 0);
  String path = FromUtf8(dir + "/data.bin");
  // The length is explicit because the embedded zero byte would otherwise end the string after
  // "a".
  std::string data("a\0b\xff", 4);
  SaveAnsiStringToFile(path, data);
  EXPECT_EQ(LoadAnsiStringFromFile(path), data);
  EXPECT_EQ(SizeOfFile(path), 4);
  // Saving an empty string must truncate the earlier four bytes, not leave them in place.
  SaveAnsiStringToFile(path, "");
  EXPECT_EQ(SizeOfFile(path), 0);
  std::filesystem::remove_all(dir);
}

TEST(GLCrossPlatform, ClockAndMessages) {
  // Strictly increasing, also within one millisecond.
  Double last = ElapsedMilliseconds();
  for (int i = 0; i < 20000; ++i) {
    Double t = ElapsedMilliseconds();
    ASSERT_GT(t, last);
    last = t;
  }
  Int64 freq = 0, c1 = 0, c2 = 0;
  EXPECT_TRUE(ReadPerformanceFrequency(freq));
  EXPECT_GT(freq, 0);
  ReadPerformanceCounter(c1);
  ReadPerformanceCounter(c2);
  EXPECT_GE(c2, c1);

  std::string seen;
  // The handler writes to a local by reference, so it has to be replaced before this test returns.
  auto old = platform::SetMessageBoxHandler(
      [&](const std::string& text, const std::string&, platform::MessageBoxKind kind) {
        seen = text;
        return kind == platform::mbkQuestionYesNo ? platform::mbaYes : platform::mbaOk;
      });
  EXPECT_TRUE(AskYesNo(u"Overwrite file x?"));
  EXPECT_EQ(seen, "Overwrite file x?");
  ShowInfoBox(u"hello", u"caption");
  EXPECT_EQ(seen, "hello");
  platform::SetMessageBoxHandler(old);
  EXPECT_FALSE(AskYesNo(u"unattended"));  // without a user the answer is No

  try {
    errno = ENOENT;
    RaiseLastOSErrorMessage();
  } catch (const EOSError& e) {
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test; the system's own text after it varies.
    EXPECT_EQ(e.Message().rfind(u"OS Error : ", 0), 0u);
  }
}

TEST(GLUtils, ScreenCaps) {
  TGLScreenDeviceCaps caps = ReadScreenDeviceCaps();
  EXPECT_EQ(caps.LogPixelsX, 96);
  EXPECT_EQ(ScreenBitsPerPixel(), 32);
  EXPECT_EQ(PixelFormatBitCount(pf15bit), 15);
  EXPECT_EQ(PixelFormatBitCount(pf24bit), 24);
  // Formats without a fixed depth of their own fall back to 32 bits.
  EXPECT_EQ(PixelFormatBitCount(pfDevice), 32);
  EXPECT_EQ(PixelFormatBitCount(pfCustom), 32);
}

TEST(GLCrossPlatform, SavePictureDialog) {
  std::string dir = kestrane_test::MakeTempDir();
  platform::DialogRequest asked;
  std::u16string answer;
  bool accept = true;
  // The script records the request and plays the user: returning false cancels, returning true
  // picks the file in answer. It reads accept and answer at call time, so changing them below
  // steers later dialogs.
  platform::DialogScript previous = platform::SetDialogScript(
      [&](const platform::DialogRequest& r, platform::DialogReply& reply) {
        asked = r;
        if (!accept) return false;
        reply.files = {answer};
        return true;
      });
  // The name works both ways: it is the file offered at first, and the chosen path replaces it on
  // success.
  String name = FromUtf8(dir + "/start.bmp");
  answer = FromUtf8(dir + "/chosen.png");
  EXPECT_TRUE(RunSavePictureDialog(name, u"Save the frame"));
  EXPECT_EQ(name, answer);
  EXPECT_EQ(asked.kind, platform::dkSaveFile);
  EXPECT_EQ(asked.title, u"Save the frame");
  EXPECT_EQ(asked.fileName, FromUtf8(dir + "/start.bmp"));
  EXPECT_NE(asked.filter.find(u"*.bmp"), std::u16string::npos);

  // Cancelled: the name stays.
  accept = false;
  name = u"keep.bmp";
  EXPECT_FALSE(RunSavePictureDialog(name));
  EXPECT_EQ(name, u"keep.bmp");

  // A read-only file is refused.
  accept = true;
  const std::string ro = dir + "/locked.bmp";
  { std::ofstream(ro) << "x"; }
  std::filesystem::permissions(ro, std::filesystem::perms::owner_read);
  answer = FromUtf8(ro);
  if (::access(ro.c_str(), W_OK) != 0) {  // not when the tests run as root
    EXPECT_FALSE(RunSavePictureDialog(name));
    EXPECT_EQ(name, u"keep.bmp");
  }
  // Goes back before the locals captured by the script leave scope.
  platform::SetDialogScript(previous);
  std::filesystem::permissions(ro, std::filesystem::perms::owner_all);
  std::filesystem::remove_all(dir);
}
