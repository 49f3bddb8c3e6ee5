#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CamTestFiles.h"
#include "cam/SendListing.h"
#include "classlib/Lists.h"

namespace {

// Waits until the file exists and holds a full last line.
std::string WaitForFile(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (!text.empty() && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::string();
}

// A run file that records how many arguments it got, the first one and its
// working folder.
const char* kRecorder =
    "#!/bin/sh\n"
    "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$(dirname \"$0\")/args.txt.tmp\"\n"
    "mv \"$(dirname \"$0\")/args.txt.tmp\" \"$(dirname \"$0\")/args.txt\"\n";

}  // namespace

TEST(SendListing, RunFileGetsTheListingPathAsOneArgument) {
  // Both an executable run file and one without the execute bit (run by
  // /bin/sh), in folders with blanks.
  for (bool executable : {true, false}) {
    SCOPED_TRACE(executable);
    TCamTempFolder tmp;
    const std::string debug = ToUtf8(tmp.Path("post folder"));
    const std::string sub = debug + "/ISO Lathe/ISO Lathe";
    std::filesystem::create_directories(sub);
    {
      std::ofstream(sub + "/run file.sh", std::ios::binary) << kRecorder;
    }
    chmod((sub + "/run file.sh").c_str(), executable ? 0755 : 0644);

    TStringList listing;
    listing.Add(u"%");
    listing.Add(u"N10 G01 X10 Z5");
    TCompileResult ok{true, String()};
    const TSendOutcome out =
        SendListing(listing, ok, FromUtf8(debug + "/"), u"ISO Lathe", u"my program.cnc", u"run file.sh");
    EXPECT_TRUE(out.Written);
    EXPECT_TRUE(out.RunFileFound);
    EXPECT_TRUE(out.Started);
    EXPECT_EQ(ToUtf8(out.ListingPath), sub + "/my program.cnc");
    EXPECT_EQ(tmp.Read("post folder/ISO Lathe/ISO Lathe/my program.cnc"), "%\r\nN10 G01 X10 Z5\r\n");
    const std::string args = WaitForFile(sub + "/args.txt");
    EXPECT_EQ(args, "1|" + sub + "/my program.cnc|" + std::filesystem::canonical(sub).string() + "\n");
  }
}

TEST(SendListing, IncompleteOrEmptyListingsStayHome) {
  TCamTempFolder tmp;
  const std::string debug = ToUtf8(tmp.Path("Debug"));
  const std::string sub = debug + "/P/P";
  std::filesystem::create_directories(sub);
  std::ofstream(sub + "/run.bat", std::ios::binary) << kRecorder;
  tmp.Write("Debug/P/P/program.cnc", "old");
  tmp.Write("saved.cnc", "old");

  TStringList listing;
  listing.Add(u"N10 G01 X10 Z5");
  listing.Add(u"Error: feed missing");
  const TCompileResult partial{false, u"Error: feed missing"};
  try {
    SendListing(listing, partial, FromUtf8(debug + "/"), u"P", u"program.cnc", u"run.bat");
    ADD_FAILURE() << "sent";
  } catch (const EListingRefused& e) {
    EXPECT_NE(e.Message().find(u"feed missing"), String::npos);
  }
  EXPECT_THROW(SaveListing(listing, partial, tmp.Path("saved.cnc")), EListingRefused);
  EXPECT_EQ(tmp.Read("Debug/P/P/program.cnc"), "old");
  EXPECT_EQ(tmp.Read("saved.cnc"), "old");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(sub + "/args.txt"));

  // An empty listing does nothing at all, complete or not.
  TStringList empty;
  const TCompileResult ok{true, String()};
  EXPECT_FALSE(SendListing(empty, ok, FromUtf8(debug + "/"), u"P", u"program.cnc", u"run.bat").Written);
  EXPECT_FALSE(SaveListing(empty, partial, tmp.Path("saved.cnc")));
  EXPECT_EQ(tmp.Read("saved.cnc"), "old");

  // A complete listing saves; with no run file only the program is written.
  EXPECT_TRUE(SaveListing(listing, ok, tmp.Path("saved.cnc")));
  EXPECT_EQ(tmp.Read("saved.cnc"), "N10 G01 X10 Z5\r\nError: feed missing\r\n");
  const TSendOutcome out = SendListing(listing, ok, FromUtf8(debug), u"P", u"program.cnc", u"missing.bat");
  EXPECT_TRUE(out.Written);
  EXPECT_FALSE(out.RunFileFound);
  EXPECT_FALSE(out.Started);
  // A send folder that does not exist surfaces as a write error.
  EXPECT_THROW(SendListing(listing, ok, FromUtf8(debug), u"Q", u"program.cnc", u"run.bat"), EFCreateError);
}
