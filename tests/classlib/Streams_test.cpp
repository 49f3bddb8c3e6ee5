/*
 * Checks the stream classes by writing bytes, moving the position and reading them back, over
 * memory, files and strings. Each stream has one position that reads and writes advance, so the
 * tests set it again before each check that depends on it. Read reports a short count, while
 * ReadBuffer, WriteBuffer and CopyFrom raise when they can't move the full count. File tests work
 * in a temporary folder, removed as their last step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "classlib/Streams.h"
#include "support/TestEnvironment.h"

TEST(StreamsTest, ShortReadsAndWritesRaise) {
  TMemoryStream m;
  const char data[] = "abcdef";
  m.WriteBuffer(data, 6);
  EXPECT_EQ(m.Size(), 6);
  m.SetPosition(4);
  char buf[8] = {};
  EXPECT_EQ(m.Read(buf, 8), 2);  // Read gives what there is
  // The read above moved the position to the end; back at 4, two bytes remain, one fewer than the
  // three asked for.
  m.SetPosition(4);
  try {
    m.ReadBuffer(buf, 3);
    FAIL() << "no exception";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Stream read error");
  }
  m.SetPosition(-5);
  EXPECT_EQ(m.Read(buf, 1), 0);  // a position before the start reads nothing
  EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);

  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/ro.bin");
  { std::ofstream(dir + "/ro.bin") << "xy"; }
  TFileStream ro(path, fmOpenRead | fmShareDenyWrite);
  try {
    ro.WriteBuffer(data, 2);  // a read-only handle writes nothing
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), u"Stream write error");
  }
  std::filesystem::remove_all(dir);
}

TEST(StreamsTest, FileStreamsRoundTripAndNameTheFileOnFailure) {
  std::string dir = kestrane_test::MakeTempDir();
  String path = FromUtf8(dir + "/data.bin");
  {
    TFileStream f(path, fmCreate);
    Integer v = 0x12345678;
    f.WriteBuffer(&v, sizeof v);
    f.WriteBuffer("tail", 4);
    EXPECT_EQ(f.Size(), 8);
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    Integer v = 0;
    f.ReadBuffer(&v, sizeof v);
    EXPECT_EQ(v, 0x12345678);
    EXPECT_EQ(f.Position(), 4);
    // Of 8 bytes, 0 to 3 hold the integer and 4 to 7 "tail"; two before the end is offset 6, hence
    // "il".
    f.Seek(-2, soEnd);
    char two[2];
    f.ReadBuffer(two, 2);
    EXPECT_EQ(std::string(two, 2), "il");
    f.SetSize(4);
    EXPECT_EQ(f.Size(), 4);
  }

  // The folder "none" is never made, so both opening and creating must fail.
  String missing = FromUtf8(dir + "/none/x.bin");
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find(u"Cannot open file \"" + missing + u"\""), String::npos);
  }
  try {
    TFileStream f(missing, fmCreate);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find(u"Cannot create file \"" + missing + u"\""), String::npos);
  }
  // A folder is not a file, although the system lets one open it.
  EXPECT_THROW(TFileStream(FromUtf8(dir), fmOpenRead), EFOpenError);
  std::filesystem::remove_all(dir);
}

TEST(StreamsTest, MemoryAndStringStreamsCopyAndSeek) {
  TStringStream s(u"héllo");
  EXPECT_EQ(s.Size(), 6);  // UTF-8 bytes
  TMemoryStream m;
  // A count of 0 copies the whole source.
  EXPECT_EQ(m.CopyFrom(&s, 0), 6);
  EXPECT_EQ(std::memcmp(m.Memory(), "h\xC3\xA9llo", 6), 0);

  // The size is 6, so writing at 8 leaves bytes 6 and 7 as the gap.
  m.Seek(8, soBeginning);  // writing past the end fills the gap with zeros
  m.WriteBuffer("!", 1);
  EXPECT_EQ(m.Size(), 9);
  EXPECT_EQ(static_cast<const char*>(m.Memory())[7], '\0');

  TStringStream t;
  t.WriteString(u"abc");
  t.Seek(1, soBeginning);
  EXPECT_EQ(t.ReadString(10), u"bc");
  EXPECT_EQ(t.Seek(100, soBeginning), 3);  // kept inside the data
  EXPECT_EQ(t.DataString(), u"abc");

  // Five of the six bytes remain, too few for a copy of 10.
  s.SetPosition(1);
  TMemoryStream part;
  EXPECT_THROW(part.CopyFrom(&s, 10), EReadError);
}
