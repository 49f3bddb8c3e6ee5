#include <gtest/gtest.h>

#include "DrawTestSupport.h"
#include "classlib/Lists.h"
#include "drawing/Outlines.h"

using namespace drawing_test;

namespace {

const String Fixture = FromUtf8(KESTRANE_FIXTURES "/drawing/outlines.dat");

oSpindle LoadFixture() {
  oSpindle set;
  LoadOutlineFile(set, Fixture);
  return set;
}

}  // namespace

TEST(Outlines, ReadsBlocksAndMirrorsThem) {
  const oSpindle set = LoadFixture();
  ASSERT_EQ(set.Objects.size(), 6u);
  const struct {
    const char16_t* name;
    std::vector<TPoint> points;
  } expected[] = {
      {u"Small", {Point(0, 0), Point(0, 40), Point(60, 40), Point(60, 0), Point(60, -40), Point(0, -40)}},
      // Markers in any case; halves to even; leading blanks cut the x away.
      {u"Rounding", {Point(12, 8), Point(0, 20), Point(14, 0), Point(0, -20)}},
      {u"One point", {}},
      {u"Two", {Point(0, 0), Point(9, 0)}},
      // A BeginDriver inside an open block adds (0, 0) before starting the next.
      {u"Open", {Point(1, 1), Point(0, 0)}},
      {u"only", {}},
  };
  for (size_t k = 0; k < set.Objects.size(); ++k) {
    EXPECT_EQ(set.Objects[k].Name, expected[k].name) << k;
    EXPECT_EQ(set.Objects[k].vertices, expected[k].points) << k;
    EXPECT_EQ(set.Objects[k].count, 0);
  }
}

TEST(Outlines, MissingFileLeavesTheSet) {
  oSpindle set = LoadFixture();
  LoadOutlineFile(set, u"/nonexistent/spindle.dat");
  EXPECT_EQ(set.Objects.size(), 6u);
}

TEST(Outlines, SelectingAndClearing) {
  oSpindle set = LoadFixture();
  SelectOutline(set, 0);
  EXPECT_EQ(set.Name, u"Small");
  EXPECT_EQ(set.Vertices.size(), 6u);
  // Indices outside the set change nothing.
  for (Integer bad : {6, 50, -2}) {
    SelectOutline(set, bad);
    EXPECT_EQ(set.Name, u"Small") << bad;
  }
  SelectOutline(set, 2);
  EXPECT_EQ(set.Name, u"One point");
  EXPECT_TRUE(set.Vertices.empty());
  SelectOutline(set, -1);
  EXPECT_TRUE(set.Name.empty());
  EXPECT_TRUE(set.Vertices.empty());

  oSpindle empty;
  SelectOutline(empty, 0);
  EXPECT_TRUE(empty.Name.empty());
}

TEST(Outlines, ListsNamesInFileOrder) {
  const oSpindle set = LoadFixture();
  TStringList list;
  list.Add(u"old entry");
  ListOutlineNames(set, &list);
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Strings(0), u"Small");
  EXPECT_EQ(list.Strings(5), u"only");
  EXPECT_NO_THROW(ListOutlineNames(set, nullptr));
}

TEST(Outlines, AFileOfManyOutlinesIsCutAtTheListLimit) {
  TempDir dir;
  std::string text;
  for (int k = 0; k < 300; ++k) text += "BeginDriver\r\nName O" + std::to_string(k) + "\r\n0|0\r\nEndDriver\r\n";
  WriteBytes(dir.Path("many.dat"), text);
  oSpindle set;
  LoadOutlineFile(set, dir.File("many.dat"));
  ASSERT_EQ(set.Objects.size(), MaxOutlines);
  EXPECT_EQ(set.Objects.back().Name, u"O254");
}

TEST(Outlines, DefaultFilesOfTheProgramRead) {
  for (const char* name : {"spindle.dat", "tailstock.dat"}) {
    oSpindle set;
    LoadOutlineFile(set, FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/System/data/") + name));
    ASSERT_GE(set.Objects.size(), 2u) << name;
    for (const oObject& o : set.Objects) {
      EXPECT_FALSE(o.Name.empty()) << name;
      ASSERT_GE(o.vertices.size(), 4u) << name;
      // Closed on the axis and symmetric about it.
      EXPECT_EQ(o.vertices.front().y, 0) << name;
      const size_t n = o.vertices.size();
      for (size_t k = 1; k < n; ++k) EXPECT_EQ(o.vertices[k].y, -o.vertices[n - k].y) << name;
    }
  }
}

// The lower half mirrors the upper one, so coordinates are clamped alike on
// both sides: the smallest integer has no mirror.
TEST(Outlines, ClampedCoordinatesMirror) {
  TempDir dir;
  WriteBytes(dir.Path("huge.dat"), "BeginDriver\r\nName Huge\r\n0|0\r\n1|-99999999999\r\n"
                                   "2|99999999999\r\n3|0\r\nEndDriver\r\n");
  oSpindle set;
  LoadOutlineFile(set, dir.File("huge.dat"));
  ASSERT_EQ(set.Objects.size(), 1u);
  EXPECT_EQ(set.Objects[0].vertices,
            (std::vector<TPoint>{Point(0, 0), Point(1, -INT32_MAX), Point(2, INT32_MAX), Point(3, 0),
                                 Point(2, -INT32_MAX), Point(1, INT32_MAX)}));
}
