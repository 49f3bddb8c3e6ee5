#include <gtest/gtest.h>
#include <limits>

#include "classlib/SysUtils.h"

TEST(SysUtilsStrings, OneBasedRoutinesClipLikeTheRuntime) {
  EXPECT_EQ(Pos(u"cd", u"abcdcd"), 3);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  EXPECT_EQ(PosEx(u"cd", u"abcdcd", 4), 5);
  EXPECT_EQ(Copy(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(Copy(u"abcdef", 0, 2), u"ab");
  EXPECT_EQ(Copy(u"abcdef", 5, 100), u"ef");
  EXPECT_EQ(Copy(u"abc", 4, 1), u"");
  EXPECT_EQ(Copy(u"abc", 2, -1), u"");
  String s = u"abcdef";
  Delete(s, 2, 2);
  EXPECT_EQ(s, u"adef");
  Delete(s, 3, 100);
  EXPECT_EQ(s, u"ad");
  Delete(s, 0, 1);
  EXPECT_EQ(s, u"ad");
  Insert(u"XY", s, 2);
  EXPECT_EQ(s, u"aXYd");
  Insert(u"!", s, 99);
  EXPECT_EQ(s, u"aXYd!");
  EXPECT_EQ(Trim(u" \t ab c \r\n"), u"ab c");
  EXPECT_EQ(UpperCase(u"abcÿz"), u"ABCÿZ");
  EXPECT_TRUE(SameText(u"Common", u"COMMON"));
}

TEST(SysUtilsNumbers, IntConversions) {
  EXPECT_EQ(IntToStr(-42), u"-42");
  EXPECT_EQ(StrToInt(u" 17 "), 17);
  EXPECT_EQ(StrToInt(u"$FF"), 255);
  EXPECT_EQ(StrToInt(u"-2147483648"), INT32_MIN);
  EXPECT_THROW(StrToInt(u"2147483648"), EConvertError);
  EXPECT_THROW(StrToInt(u"abc"), EConvertError);
  EXPECT_THROW(StrToInt(u""), EConvertError);
  EXPECT_EQ(StrToIntDef(u"1.5", 7), 7);
}

TEST(SysUtilsRounding, HalfToEvenAndTruncation) {
  struct Case { Extended x; Int64 round, trunc; } cases[] = {
      {2.5L, 2, 2}, {3.5L, 4, 3}, {-2.5L, -2, -2}, {-3.5L, -4, -3}, {0.49999L, 0, 0}, {-0.7L, -1, 0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Round(c.x), c.round) << double(c.x);
    EXPECT_EQ(Trunc(c.x), c.trunc) << double(c.x);
  }
  EXPECT_EQ(Round(std::numeric_limits<Extended>::quiet_NaN()), 0);
  EXPECT_EQ(Round(1e300L), INT64_MAX);
  EXPECT_EQ(Trunc(-1e300L), INT64_MIN);
}

TEST(SysUtilsFormat, Directives) {
  EXPECT_EQ(Format(u"List index out of bounds (%d)", {5}), u"List index out of bounds (5)");
  EXPECT_EQ(Format(u"%s=%5.2f|%-4d|%x", {String(u"a"), 3.14159, 7, 255}), u"a= 3.14|7   |FF");
  EXPECT_EQ(Format(u"100%%", {}), u"100%");
  EXPECT_THROW(Format(u"%d %d", {1}), EConvertError);
  EXPECT_THROW(Format(u"%d", {String(u"x")}), EConvertError);
}

TEST(SysUtilsEncoding, Utf8AndCp1250Fallback) {
  String czech = u"Příliš žluťoučký kůň";
  EXPECT_EQ(FromUtf8(ToUtf8(czech)), czech);
  EXPECT_EQ(DecodeText(ToUtf8(czech)), czech);
  // "žluť" in Windows-1250
  EXPECT_EQ(DecodeText(std::string("\x9Elu\x9D")), u"žluť");
  EXPECT_EQ(DecodeText(std::string("\xEF\xBB\xBFok")), u"ok");
  EXPECT_EQ(FromUtf8(std::string("a\xC3")), u"a\uFFFD");
  String astral = u"\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(astral)), astral);
}

TEST(SysUtilsPaths, FileNameParts) {
  EXPECT_EQ(ExtractFilePath(u"/a/b/c.dw1"), u"/a/b/");
  EXPECT_EQ(ExtractFileName(u"/a/b/c.dw1"), u"c.dw1");
  EXPECT_EQ(ExtractFileExt(u"/a.b/c"), u"");
  EXPECT_EQ(ChangeFileExt(u"/a/c.dw1", u".und"), u"/a/c.und");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
}

TEST(Exceptions, MessagesAndClassNames) {
  try {
    throw EStop();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Vyjimka EStop");
    EXPECT_EQ(e.ClassName(), u"EStop");
    EXPECT_STREQ(e.what(), "Vyjimka EStop");
  }
  EXPECT_EQ(ECopyStop().Message(), u"Vyjimka ECopyStop");
  EXPECT_EQ(EListError(u"x").ClassName(), u"EListError");
}
