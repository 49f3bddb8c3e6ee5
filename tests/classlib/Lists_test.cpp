#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "classlib/Lists.h"
#include "classlib/Streams.h"
#include "support/TestEnvironment.h"

namespace {

std::vector<String> Items(const TStrings& l) {
  std::vector<String> r;
  for (Integer i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
  return r;
}

}  // namespace

TEST(TListTest, IndexErrorsNameTheIndex) {
  TList l;
  int a = 1, b = 2;
  l.Add(&a);
  l.Add(&b);
  EXPECT_EQ(l.IndexOf(&b), 1);
  l.Move(1, 0);
  EXPECT_EQ(l.Items(0), &b);
  try {
    l.Items(2);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2)");
  }
  EXPECT_THROW(l.Delete(-1), EListError);
  EXPECT_THROW(l.Insert(3, &a), EListError);
  l.Add(nullptr);
  l.Pack();
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Remove(&a), 1);
  EXPECT_EQ(l.Remove(&a), -1);
}

TEST(TStringListTest, TextJoinsWithCrLfAndSplitsAtEveryLineEnd) {
  TStringList l;
  l.SetText(u"a\r\nb\nc\rd");
  EXPECT_EQ(Items(l), (std::vector<String>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(l.Text(), u"a\r\nb\r\nc\r\nd\r\n");

  struct Case {
    const char16_t* text;
    std::vector<String> lines;
  } cases[] = {
      {u"", {}},
      {u"\r\n", {u""}},
      {u"x\r\n", {u"x"}},
      {u"x\r\n\r\ny", {u"x", u"", u"y"}},
      {u"x\n\ry", {u"x", u"", u"y"}},  // LF then a lone CR: two ends
      {u" padded \r\n", {u" padded "}},
  };
  for (const auto& c : cases) {
    l.SetText(c.text);
    EXPECT_EQ(Items(l), c.lines) << ToUtf8(c.text);
  }
}

TEST(TStringListTest, SortedListsInsertInOrderAndHonourDuplicates) {
  TStringList l;
  l.SetSorted(true);
  for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple"}) l.Add(s);
  // Case-insensitive by default: "apple" is a duplicate of "Apple" and ignored.
  EXPECT_EQ(Items(l), (std::vector<String>{u"Apple", u"fig", u"pear"}));
  EXPECT_EQ(l.IndexOf(u"PEAR"), 2);
  EXPECT_EQ(l.IndexOf(u"kiwi"), -1);
  EXPECT_EQ(l.Add(u"FIG"), 1);  // the existing line's index
  EXPECT_THROW(l.Insert(0, u"z"), EStringListError);
  EXPECT_THROW(l.SetStrings(0, u"z"), EStringListError);

  l.SetDuplicates(dupError);
  EXPECT_THROW(l.Add(u"Fig"), EStringListError);
  EXPECT_EQ(l.Count(), 3);

  l.SetDuplicates(dupAccept);
  l.Add(u"fig");
  EXPECT_EQ(l.Count(), 4);
  Integer at;
  EXPECT_TRUE(l.Find(u"FIG", at));
  EXPECT_EQ(at, 1);  // the first of the equal lines

  TStringList cs;
  cs.SetCaseSensitive(true);
  cs.SetSorted(true);
  cs.Add(u"b");
  cs.Add(u"B");
  cs.Add(u"a");
  EXPECT_EQ(Items(cs), (std::vector<String>{u"B", u"a", u"b"}));
  EXPECT_EQ(cs.IndexOf(u"A"), -1);
}

TEST(TStringListTest, BinarySearchFindsEveryLineOfALargeList) {
  TStringList l;
  for (int i = 999; i >= 0; --i) l.Add(IntToStr(i * 7));
  l.SetSorted(true);
  for (int i = 0; i < 1000; ++i) ASSERT_GE(l.IndexOf(IntToStr(i * 7)), 0) << i;
  EXPECT_EQ(l.IndexOf(u"3"), -1);
  for (Integer i = 1; i < l.Count(); ++i) ASSERT_LT(CompareText(l.Strings(i - 1), l.Strings(i)), 0);
}

TEST(TStringListTest, LinesStayAsAPlainListHoldsThemThroughEveryChange) {
  // Lines of every length (empty, short, several blocks long) added,
  // handed over, inserted, replaced, exchanged, deleted and sorted at
  // random, compared after each step with the same steps on a plain vector:
  // many replacements and deletions make the list gather its texts anew.
  std::mt19937 random(89);
  auto line = [&random] {
    static const size_t kSizes[] = {0, 1, 7, 8, 40, 63, 64, 65, 500, 8192, 8193, 20000};
    const size_t size = random() % 3 == 0 ? kSizes[random() % std::size(kSizes)] : random() % 80;
    String s(size, u'a');
    for (Char& c : s) c = static_cast<Char>(u'a' + random() % 26);
    return s;
  };
  TStringList l;
  std::vector<String> plain;
  for (int step = 0; step < 4000; ++step) {
    const Integer count = static_cast<Integer>(plain.size());
    const Integer at = count > 0 ? static_cast<Integer>(random() % plain.size()) : 0;
    switch (random() % 9) {
      case 0:
      case 1: {
        const String s = line();
        l.Add(s);
        plain.push_back(s);
        break;
      }
      case 2: {
        String s = line();
        plain.push_back(s);
        l.Add(std::move(s));
        break;
      }
      case 3: {
        const String s = line();
        l.Insert(at, s);
        plain.insert(plain.begin() + at, s);
        break;
      }
      case 4:
      case 5:
        if (count == 0) break;
        plain[static_cast<size_t>(at)] = line();
        l.SetStrings(at, plain[static_cast<size_t>(at)]);
        break;
      case 6:
      case 7:
        if (count == 0) break;
        l.Delete(at);
        plain.erase(plain.begin() + at);
        break;
      default:
        if (count == 0) break;
        l.Exchange(at, count - 1);
        std::swap(plain[static_cast<size_t>(at)], plain.back());
    }
    if (step % 97 == 0) {
      ASSERT_EQ(Items(l), plain) << "step " << step;
    }
    if (step == 2000) {
      l.Sort();
      std::stable_sort(plain.begin(), plain.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
      ASSERT_EQ(Items(l), plain);
    }
  }
  ASSERT_EQ(Items(l), plain);
  std::string text;
  l.AppendUtf8Lines(text, "\n");
  std::string expected;
  for (const String& s : plain) expected += ToUtf8(s) + "\n";
  EXPECT_EQ(text, expected);
  l.Clear();
  EXPECT_EQ(l.Count(), 0);
  l.Add(u"after the clear");
  EXPECT_EQ(Items(l), std::vector<String>{u"after the clear"});
}

TEST(TStringListTest, LongTextsAreWrittenWholeWhereverALineIsNotAscii) {
  // A listing many times longer than any room the writing takes at once,
  // a line that is not ASCII early, late or nowhere, and each line break.
  // The bytes expected are spelt out here: ASCII as it stands, and the one
  // wide character (U+0158) as its two bytes.
  auto line = [](int k) {
    String s = u"N" + String(static_cast<size_t>(k % 7), u'0') + u" G01 X20.27778 Z" + String(static_cast<size_t>(k % 13), u'5');
    return s;
  };
  auto bytes = [](const String& s) {
    std::string out;
    for (const Char c : s) {
      if (c == u'\u0158') out += "\xC5\x98";
      else out += static_cast<char>(c);
    }
    return out;
  };
  for (const int wide : {-1, 0, 3, 700, 1999})
    for (const std::string_view brk : {std::string_view("\n"), std::string_view("\r\n"), std::string_view("<>\n")}) {
      TStringList l;
      std::string expected = "head";
      for (int k = 0; k < 2000; ++k) {
        String s = line(k);
        if (k == wide) s.insert(s.size() / 2, u"\u0158");
        l.Add(s);
        expected += bytes(s);
        expected += brk;
      }
      std::string into = "head";
      l.AppendUtf8Lines(into, brk);
      ASSERT_EQ(into.size(), expected.size()) << "wide line " << wide << ", break of " << brk.size();
      EXPECT_TRUE(into == expected) << "wide line " << wide << ", break of " << brk.size();
    }
}

TEST(TStringListTest, NamesAndValues) {
  TStringList l;
  l.SetText(u"Width=10\r\nplain line\r\nwidth=20\r\nEmpty=\r\nx=a=b");
  EXPECT_EQ(l.Names(0), u"Width");
  EXPECT_EQ(l.Names(1), u"");
  EXPECT_EQ(l.Values(u"WIDTH"), u"10");  // the first of that name
  EXPECT_EQ(l.Values(u"x"), u"a=b");
  EXPECT_EQ(l.Values(u"missing"), u"");
  EXPECT_EQ(l.IndexOfName(u"empty"), 3);
  EXPECT_EQ(l.ValueFromIndex(4), u"a=b");

  l.SetValues(u"width", u"30");
  EXPECT_EQ(l.Strings(0), u"width=30");
  l.SetValues(u"new", u"1");
  EXPECT_EQ(l.Strings(l.Count() - 1), u"new=1");
  l.SetValues(u"Width", u"");  // an empty value deletes the line
  EXPECT_EQ(l.Strings(0), u"plain line");
}

TEST(TStringListTest, CommaTextQuotesAndSplits) {
  TStringList l;
  l.Add(u"plain");
  l.Add(u"two words");
  l.Add(u"say \"hi\"");
  l.Add(u"a,b");
  l.Add(u"");
  EXPECT_EQ(l.CommaText(), u"plain,\"two words\",\"say \"\"hi\"\"\",\"a,b\",");

  TStringList back;
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(back), Items(l));

  back.SetCommaText(u"  a b,\"c d\" , e,");
  EXPECT_EQ(Items(back), (std::vector<String>{u"a", u"b", u"c d", u"e", u""}));

  TStringList one;
  one.Add(u"");
  EXPECT_EQ(one.CommaText(), u"\"\"");
}

TEST(TStringListTest, IndexErrorsAndChangeEvents) {
  TStringList l;
  l.Add(u"a");
  try {
    l.Strings(1);
    FAIL() << "no exception";
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (1)");
  }
  EXPECT_THROW(l.Delete(5), EStringListError);
  EXPECT_THROW(l.Objects(-1), EStringListError);

  int changes = 0;
  l.OnChange = [&](TObject*) { ++changes; };
  l.Add(u"b");
  EXPECT_EQ(changes, 1);
  l.BeginUpdate();
  l.Add(u"c");
  l.Delete(0);
  EXPECT_EQ(changes, 1);
  l.EndUpdate();
  EXPECT_EQ(changes, 2);
  l.SetText(u"x\r\ny\r\nz");
  EXPECT_EQ(changes, 3);  // one notification for the whole text
}

TEST(TStringListTest, AssignCopiesLinesAndObjects) {
  TStringList a, b;
  TObject o;
  a.AddObject(u"one", &o);
  a.Add(u"two");
  b.Add(u"old");
  b.Assign(&a);
  EXPECT_EQ(Items(b), Items(a));
  EXPECT_EQ(b.Objects(0), &o);
  EXPECT_EQ(b.IndexOfObject(&o), 0);
}

TEST(TStringListTest, FilesAreWrittenUtf8WithCrLfAndReadBackInEitherCodePage) {
  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/list.txt");
  TStringList l;
  l.Add(u"Řez");
  l.Add(u"");
  l.Add(u"end");
  l.SaveToFile(path);
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(std::string(static_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size())),
            "\xC5\x98" "ez\r\n\r\nend\r\n");
  // Written in one pass: the same bytes as the text converted whole,
  // behind what the buffer held.
  std::string lines = "head\n";
  l.AppendUtf8Lines(lines, "\n");
  EXPECT_EQ(lines, "head\n\xC5\x98" "ez\n\nend\n");
  // Lines narrowed in place until one is not ASCII (early or late in a
  // long line, in a later line), the rest converted: the same bytes.
  for (const std::vector<String>& texts :
       {std::vector<String>{u"G01 X20.27778 Z82.95787 A24.27778 F0.2", u"", u"x"},
        std::vector<String>{u"N10 G00", u"N20 (\u00D8 40 mm) G01 X1 Z2 F0.1", u"N30 M30"},
        std::vector<String>{u"abcdefgh", u"abcdefg\u0159", u"\u0159bcdefghijklmnop", u"tail"},
        std::vector<String>{u"abcdefghijklmnopq\U0001F600", u"end"}}) {
    TStringList many;
    std::string expected = "head\r\n";
    for (const String& t : texts) {
      many.Add(t);
      expected += ToUtf8(t) + "\r\n";
    }
    std::string into = "head\r\n";
    many.AppendUtf8Lines(into, "\r\n");
    EXPECT_EQ(into, expected);
  }
  TStringStream stream(std::string{});
  l.SaveToStream(&stream);
  EXPECT_EQ(stream.DataString(), l.Text());

  TStringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(Items(back), Items(l));

  // A file of the older Windows-1250 versions: 0xD8 is 'Ř'.
  TStringStream old(std::string("\xD8" "ez\nx"));
  back.LoadFromStream(&old);
  EXPECT_EQ(Items(back), (std::vector<String>{u"Řez", u"x"}));

  EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/missing.txt")), EFOpenError);
  EXPECT_THROW(l.SaveToFile(FromUtf8(dir + "/list.txt/sub.txt")), EFCreateError);
  EXPECT_EQ(back.Count(), 2);  // a failed load leaves the list as it was
  std::filesystem::remove_all(dir);
}
