#include <gtest/gtest.h>
#include <limits>

#include "classlib/SysUtils.h"
#include "classlib/TextFiles.h"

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

// Text compares as its ASCII upper case compares: '_' lies above every
// letter, other characters keep their own value, a prefix comes first.
// Every character, at every place in a word of four, folds as the ASCII
// letters alone fold; a character at 0x8000 or above among them changes
// nothing for the others.
TEST(SysUtilsStrings, UpperCaseFoldsAsciiLettersOnlyWhereverTheyStand) {
  String all;
  for (char32_t c = 0; c < 0x10000; ++c) all.push_back(static_cast<Char>(c));
  all += u"az\uFFFFaz{`@[";
  for (size_t shift = 0; shift < 4; ++shift) {
    const String text = all.substr(shift);
    const String upper = UpperCase(text);
    ASSERT_EQ(upper.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      const Char c = text[i];
      ASSERT_EQ(upper[i], c >= u'a' && c <= u'z' ? Char(c - 32) : c) << shift << " " << i;
    }
  }
}

TEST(SysUtilsStrings, CompareTextFoldsAsciiLettersOnly) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    Integer order;
  };
  for (const Case& c : {Case{u"abc", u"ABC", 0}, Case{u"abc", u"ABD", -1}, Case{u"ab", u"ABC", -1},
                        Case{u"", u"a", -1}, Case{u"_", u"a", 1}, Case{u"[", u"Z", 1}, Case{u"ÿ", u"Ÿ", -1},
                        Case{u"\U0001F600", u"z", 1}, Case{u"a\u00E9", u"A\u00C9", 1}}) {
    EXPECT_EQ(CompareText(c.a, c.b), c.order) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
    EXPECT_EQ(CompareText(c.b, c.a), -c.order) << ToUtf8(c.b) << " / " << ToUtf8(c.a);
    EXPECT_EQ(SameText(c.a, c.b), c.order == 0) << ToUtf8(c.a) << " / " << ToUtf8(c.b);
  }
  EXPECT_FALSE(SameText(u"END", u"ENDE"));
  EXPECT_FALSE(SameText(u"END", u"EN"));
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

// A real is one number and nothing else; digits beyond the range of reals
// make no number, rather than an infinity.
TEST(SysUtilsNumbers, FloatConversions) {
  struct Case {
    const char16_t* text;
    bool ok;
    Extended value;
  } cases[] = {{u"2.5", true, 2.5L},      {u" -0.5 ", true, -0.5L}, {u"1E3", true, 1000.0L},
               {u"1e4000", true, 1e4000L}, {u"1e99999", false, 0},   {u"-1e99999", false, 0},
               {u"12abc", false, 0},       {u"1.2.3", false, 0},     {u"", false, 0},
               {u" ", false, 0},           {u"nan", false, 0},       {u"inf", false, 0},
               {u"0x10", false, 0},        {u"+-1", false, 0},       {u"1,5", false, 0}};
  for (const Case& c : cases) {
    Extended v = -7;
    EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << ToUtf8(c.text);
    EXPECT_EQ(v, c.ok ? c.value : -7) << ToUtf8(c.text);
    if (!c.ok) EXPECT_THROW(StrToFloat(c.text), EConvertError) << ToUtf8(c.text);
  }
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
  // Plain ASCII, with or without the mark, and a mark alone.
  EXPECT_EQ(DecodeText(std::string("G0 X1\r\n\x7F;")), u"G0 X1\r\n\x7F;");
  EXPECT_EQ(DecodeText(std::string("\xEF\xBB\xBF")), u"");
  EXPECT_EQ(DecodeText(std::string("\xEF\xBB")), u"\u010F\u00BB");
  EXPECT_EQ(DecodeText(std::string("a\0b", 3)), String(u"a\0b", 3));
  EXPECT_EQ(DecodeText(std::string("\xEF\xBB\xBF\xC5\xBE")), u"\u017E");
  EXPECT_EQ(FromUtf8(std::string("a\xC3")), u"a\uFFFD");
  String astral = u"\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(astral)), astral);
}

// A file that holds UTF-8 is UTF-8: a line of it that is not is damaged,
// its bad bytes read as U+FFFD, and the other lines read as written. Only a
// file with no UTF-8 at all is read as the earlier versions wrote it.
TEST(SysUtilsEncoding, AFileThatHoldsUtf8IsUtf8AndItsOtherLinesAreDamaged) {
  const struct {
    const char* name;
    std::string bytes;
    bool utf8;
    String text;
    std::vector<size_t> damaged;
  } cases[] = {
      {"UTF-8 whole", "Rough \xC3\x98" "50\r\n", true, u"Rough \u00D850\r\n", {}},
      {"UTF-8 and one 0xFF", "Rough \xC3\x98" "50\r\nHelp1=a\xFF\r\n", true, u"Rough \u00D850\r\nHelp1=a\uFFFD\r\n", {2}},
      {"UTF-8 and a Latin-1 e", "x\n\xE9t\xE9\nTool change \xC3\x98\n", true, u"x\n\uFFFDt\uFFFD\nTool change \u00D8\n", {2}},
      {"a sequence cut short", "\xC5\xBE\n\xC5\n\xE2\x82\n", true, u"\u017E\n\uFFFD\n\uFFFD\uFFFD\n", {2, 3}},
      {"Windows-1250 only", "\x9Elu\x9D\r\n\xE9\r\n", false, u"\u017Elu\u0165\r\n\u00E9\r\n", {}},
      {"a lone continuation byte", "45\xB0", false, u"45\u00B0", {}},
      {"the mark then no UTF-8", "\xEF\xBB\xBF\x9E\nok\n", true, u"\uFFFD\nok\n", {1}},
      {"the mark alone", "\xEF\xBB\xBF", true, u"", {}},
      {"half a mark", "\xEF\xBB", false, u"\u010F\u00BB", {}},
      {"ASCII", "G0 X1\r\n", false, u"G0 X1\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HoldsUtf8(c.bytes), c.utf8);
    EXPECT_EQ(DecodeText(c.bytes), c.text);
    EXPECT_EQ(LinesNotUtf8(c.bytes), c.damaged);
    // As UTF-8 bytes, a damaged line stays as written.
    const std::string bytes = c.bytes.starts_with("\xEF\xBB\xBF") ? c.bytes.substr(3) : c.bytes;
    EXPECT_EQ(TextAsUtf8(c.bytes), c.utf8 ? bytes : ToUtf8(c.text));
  }
  EXPECT_EQ(LinesNotUtf8("\xC3\x98\n\xFF\n\xFF\n\xFF", 2), (std::vector<size_t>{2, 3}));
}

// Texts are narrowed eight characters at a time; a character that is no
// ASCII anywhere in a block or in the tail behind the blocks sends the whole
// text through the general conversion, and what the buffer held before stays.
TEST(SysUtilsEncoding, AppendingUtf8KeepsTheBufferAndFindsEveryWideCharacter) {
  const struct {
    String text;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"G01 X1.5", "G01 X1.5"},                            // one block exactly
      {u"N10 G00 Z2.5 X40", "N10 G00 Z2.5 X40"},            // two blocks
      {u"N10 G00 Z2.5 X40.25", "N10 G00 Z2.5 X40.25"},      // blocks and a tail
      {u"abcdefghijk\x7F", "abcdefghijk\x7F"},               // a tail ending in the highest ASCII
      {u"a\u0159cdefghi", "a\xC5\x99" "cdefghi"},            // a wide one early, a tail after
      {u"\x7F" u"abcdefg", "\x7F" "abcdefg"},               // the highest ASCII
      {u"abcdefg\x80", "abcdefg\xC2\x80"},                  // the lowest wide one, ending a block
      {u"abcdefgh\u0158ez", "abcdefgh\xC5\x98" "ez"},       // in the tail
      {u"(\u0141OZISKO) G0", "(\xC5\x81OZISKO) G0"},        // its low byte is an ASCII letter
      {u"abc\u0100defghijk", "abc\xC4\x80" "defghijk"},     // its low byte is NUL
      {u"abcdefghij\xD800", "abcdefghij\xEF\xBF\xBD"},      // a lone surrogate
      {u"abcdefgh\U0001F600", "abcdefgh\xF0\x9F\x98\x80"},  // a pair
  };
  for (const auto& c : cases) {
    std::string out = "kept;";
    AppendUtf8(c.text, out);
    EXPECT_EQ(out, "kept;" + c.utf8) << ToUtf8(c.text);
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
  }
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
