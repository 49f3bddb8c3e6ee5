// Theme files: what is written, what is read back, what a bad file does
// (nothing) and what a failed save leaves (the old file).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

#include "classlib/Forms.h"
#include "classlib/TextFiles.h"
#include "support/TestEnvironment.h"
#include "tests/ui/styles/StylerStandIns.h"

using namespace standins;
using namespace AdvToolBar;

namespace {

// Binary mode keeps the CR LF pairs, so tests can check them. A path that cannot be opened yields
// an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Truncates first, because the loops write one case after another under the same file name. The
// stream closes on return, so the bytes are on file before the styler loads them.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The lines of a file without their CR LF ends.
std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string all = ReadBytes(path), line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  return lines;
}

// The reverse of ReadLines for CR LF files: the last line gets its line end too, and no lines give
// an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Gives each test its own folder, form and styler, so no saved file or changed value carries over.
// Tests create further stylers with Form as owner and mostly leave them to be freed with it.
class ThemeFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Dir = kestrane_test::MakeTempDir("kestrane-theme");
    Form = CreateObject<TWinControl>(nullptr);
    Styler = CreateObject<TTestStyler>(Form);
  }
  void TearDown() override {
    FreeObject(Form);
    std::filesystem::remove_all(Dir);
  }
  String Path(const char* name) const { return FromUtf8(Dir + "/" + name); }
  // A look that differs from every start value and every scheme somewhere.
  void MakeUnusualLook(TTestStyler* s) {
    // The style comes first because choosing one sets the look's values; called later, it would
    // overwrite the single changes below.
    s->SetStyle(bsOffice2007Luna);
    s->ButtonAppearance()->SetGradientDirectionHot(gdHorizontal);
    s->ButtonAppearance()->CaptionFont()->SetStyle({fsBold, fsStrikeOut});
    s->ButtonAppearance()->CaptionFont()->SetName(u"Courier New");
    s->Font()->SetSize(11);
    s->SetDragGripStyle(dsFlatDots);
    s->SetFloatingWindowBorderWidth(7);
    s->GlowButtonAppearance()->SetGradientMirrorDisabled(ggDiagonalBackward);
    s->GlowButtonAppearance()->SetColorDisabled(TColor(0xFF000019));  // a system colour without a name
    s->CompactGlowButtonAppearance()->SetGradientDown(ggDiagonalForward);
    s->TabAppearance()->BackGround()->SetSteps(200);
    s->TabAppearance()->SetHighLightColorDown(clDefault);
    s->GroupAppearance()->TabAppearance()->Font()->SetStyle({fsItalic, fsUnderline});
    s->GroupAppearance()->ToolBarAppearance()->ColorHot()->SetDirection(gdVertical);
    s->PageAppearance()->SetShadowColor(0x123456);
    s->QATAppearance()->SetSteps(3);
    s->ContainerAppearance()->SetLine3D(false);
    s->SetFormBorderColor(0x0A0B0C);
    // A negative font size must keep its sign: it is written as "CaptionFont.Size=-12" and read
    // back as -12.
    s->CaptionFont()->SetSize(-12);
  }
  struct Snapshot {
    std::vector<String> Lines;
    TToolBarStyle Style;
    bool Auto;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take(TTestStyler* s) const { return {s->ThemeLines(), s->Style(), s->AutoThemeAdapt()}; }

  std::string Dir;
  TWinControl* Form = nullptr;
  TTestStyler* Styler = nullptr;
};

}  // namespace

TEST_F(ThemeFileTest, RoundTripOfEveryValue) {
  MakeUnusualLook(Styler);
  Styler->SaveToFile(Path("look.theme"));
  auto* other = CreateObject<TTestStyler>(Form);
  other->LoadFromFile(Path("look.theme"));
  EXPECT_EQ(other->Style(), bsOffice2007Luna);
  const auto a = Styler->ThemeLines(), b = other->ThemeLines();
  ASSERT_EQ(a.size(), 303u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(ToUtf8(b[i]), ToUtf8(a[i])) << "line " << i + 2;
  // Read through the getters as well, since comparing ThemeLines with ThemeLines would not notice
  // a value that both stylers report wrongly in the same way.
  EXPECT_EQ(other->ButtonAppearance()->CaptionFont()->Name(), u"Courier New");
  EXPECT_EQ(other->CaptionFont()->Size(), -12);
  EXPECT_EQ(other->FormBorderColor(), 0x0A0B0C);
}

// Every style comes back as itself, the two that older files wrote under
// another style's name included.
TEST_F(ThemeFileTest, EveryStyleComesBack) {
  // Walks the enumeration by number, so a style placed between these two ends is covered without
  // being named here.
  for (int st = bsOffice2003Blue; st <= bsOffice2013Gray; ++st) {
    SCOPED_TRACE(st);
    auto* s = CreateObject<TTestStyler>(Form);
    s->SetStyle(TToolBarStyle(st));
    s->SaveToFile(Path("style.theme"));
    // A new styler for loading, so its style and values cannot be left over from an earlier round.
    auto* t = CreateObject<TTestStyler>(Form);
    t->LoadFromFile(Path("style.theme"));
    EXPECT_EQ(t->Style(), TToolBarStyle(st));
    EXPECT_EQ(t->ThemeLines(), s->ThemeLines());
    FreeObject(t);
    FreeObject(s);
  }
  // Each round saves over the same file, so what remains is the last style's.
  EXPECT_EQ(ReadLines(Dir + "/style.theme")[0], "bsOffice2013Gray");
}

TEST_F(ThemeFileTest, WrittenForm) {
  MakeUnusualLook(Styler);
  Styler->ButtonAppearance()->CaptionFont()->SetStyle({});
  Styler->SaveToFile(Path("form.theme"));
  const std::string bytes = ReadBytes(Dir + "/form.theme");
  const auto lines = ReadLines(Dir + "/form.theme");
  ASSERT_EQ(lines.size(), 304u);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  const std::pair<size_t, const char*> expected[] = {
      {1, "bsOffice2007Luna"},
      {2, "AutoThemeAdapt=False"},
      {3, "ButtonAppearance.Color=$00CFF0EA"},
      {11, "ButtonAppearance.CaptionTextColor=clBlack"},
      {16, "ButtonAppearance.GradientDirectionHot=gdHorizontal"},
      {24, "ButtonAppearance.CaptionFont.Style="},
      {26, "\"ButtonAppearance.CaptionFont.Name=Courier New\""},
      {27, "Color.Color=$00EDD8C7"},
      {43, "DragGripStyle=dsFlatDots"},
      {51, "FloatingWindowBorderWidth=7"},
      {72, "CaptionFont.Size=-12"},
      {74, "ContainerAppearance.Line3D=False"},
      {84, "GlowButtonAppearance.ColorDisabled=$FF000019"},
      {109, "GlowButtonAppearance.GradientMirrorDisabled=ggDiagonalBackward"},
      {149, "TabAppearance.Font.Color=clWindowText"},
      {170, "TabAppearance.HighLightColorDown=clDefault"},
      {231, "GroupAppearance.TabAppearance.Font.Style=fsItalic,fsUnderline"},
      {303, "QATAppearance.Steps=3"},
      {304, "FormBorderColor=$000A0B0C"},
  };
  for (const auto& [n, text] : expected) EXPECT_EQ(lines[n - 1], text) << "line " << n;
}

// Pins down which odd lines still load and what value each then gives: an unknown style name
// becomes bsCustom, an unknown direction or gradient falls back to the vertical one, and a colour
// key matches in either case. What is refused instead is in MalformedFilesChangeNothing.
TEST_F(ThemeFileTest, LenientReading) {
  Styler->SetStyle(bsOffice2007Luna);
  Styler->SaveToFile(Path("base.theme"));
  const auto base = ReadLines(Dir + "/base.theme");
  struct Case {
    const char* What;
    std::vector<std::pair<size_t, std::string>> Lines;  // 1-based replacements
    std::function<void(TTestStyler*)> Check;
  };
  const Case cases[] = {
      {"style name in capitals", {{1, "BSOFFICE2010BLUE"}}, [](TTestStyler* s) { EXPECT_EQ(s->Style(), bsOffice2010Blue); }},
      {"style name with a trailing blank", {{1, "bsOffice2010Blue "}}, [](TTestStyler* s) { EXPECT_EQ(s->Style(), bsCustom); }},
      {"older Whidbey name", {{1, "bsWhidbey"}}, [](TTestStyler* s) { EXPECT_EQ(s->Style(), bsWhidbeyStyle); }},
      {"enumeration's Whidbey name", {{1, "bsWhidbeyStyle"}}, [](TTestStyler* s) { EXPECT_EQ(s->Style(), bsWhidbeyStyle); }},
      {"unknown style name", {{1, "bsPlaid"}}, [](TTestStyler* s) { EXPECT_EQ(s->Style(), bsCustom); }},
      {"lower-case key, decimal colour", {{3, "buttonappearance.color=255"}}, [](TTestStyler* s) { EXPECT_EQ(s->ButtonAppearance()->Color(), 255); }},
      {"colour name in lower case", {{4, "ButtonAppearance.ColorTo=clred"}}, [](TTestStyler* s) { EXPECT_EQ(s->ButtonAppearance()->ColorTo(), clRed); }},
      {"hexadecimal integer forms", {{30, "Color.Steps=0x20"}}, [](TTestStyler* s) { EXPECT_EQ(s->Color()->Steps(), 32); }},
      {"empty direction", {{15, "ButtonAppearance.GradientDirection="}}, [](TTestStyler* s) { EXPECT_EQ(s->ButtonAppearance()->GradientDirection(), gdVertical); }},
      {"direction of another key", {{29, "DockColor.Direction=gdHorizontal"}}, [](TTestStyler* s) { EXPECT_EQ(s->Color()->Direction(), gdVertical); }},
      {"unknown gradient", {{100, "GlowButtonAppearance.GradientMirror=ggSpiral"}}, [](TTestStyler* s) { EXPECT_EQ(s->GlowButtonAppearance()->GradientMirror(), ggVertical); }},
      {"unknown grip keeps the style's", {{43, "DragGripStyle=dsStripes"}}, [](TTestStyler* s) { EXPECT_EQ(s->DragGripStyle(), dsNone); }},
      {"boolean that is not true", {{74, "ContainerAppearance.Line3D=yes"}}, [](TTestStyler* s) { EXPECT_FALSE(s->ContainerAppearance()->Line3D()); }},
      {"unquoted name with a blank", {{42, "Font.Name=Courier New"}}, [](TTestStyler* s) { EXPECT_EQ(s->Font()->Name(), u"Courier"); }},
      {"empty name line", {{42, ""}}, [](TTestStyler* s) { EXPECT_EQ(s->Font()->Name(), u"Segoe UI"); }},
      {"style line of another key", {{40, "Anything=fsbold,fsITALIC,junk"}}, [](TTestStyler* s) { EXPECT_EQ(s->Font()->Style(), TFontStyles({fsBold, fsItalic})); }},
      {"file ends after line 303", {{304, ""}}, [](TTestStyler* s) { EXPECT_EQ(s->FormBorderColor(), clBlack); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case starts from a fresh copy, so one replacement does not leak into the next.
    auto lines = base;
    for (const auto& [n, text] : c.Lines) lines[n - 1] = text;
    WriteBytes(Dir + "/case.theme", Join(lines));
    auto* s = CreateObject<TTestStyler>(Form);
    ASSERT_NO_THROW(s->LoadFromFile(Path("case.theme")));
    c.Check(s);
    FreeObject(s);
  }
  // Lines after line 304 and LF-only line ends are fine too.
  auto lines = base;
  lines.push_back("garbage");
  std::string lf;
  for (const auto& l : lines) lf += l + "\n";
  WriteBytes(Dir + "/lf.theme", lf + "\x1A" "more garbage");
  auto* s = CreateObject<TTestStyler>(Form);
  EXPECT_NO_THROW(s->LoadFromFile(Path("lf.theme")));
  // Styler has not changed since it saved the base file, so its lines are the expected result.
  EXPECT_EQ(s->ThemeLines(), Styler->ThemeLines());
}

// Each bad file fails with "Corrupt file" and leaves the styler exactly as
// it was: style, every value, the theme-following switch.
TEST_F(ThemeFileTest, MalformedFilesChangeNothing) {
  Styler->SetStyle(bsOffice2007Luna);
  Styler->SaveToFile(Path("base.theme"));
  const auto base = ReadLines(Dir + "/base.theme");
  // Keeps the first n lines, each with its line end, so the file stops between lines and not
  // inside one.
  auto truncated = [&](size_t n) { return Join(std::vector<std::string>(base.begin(), base.begin() + n)); };
  auto replaced = [&](size_t n, const std::string& text) {
    auto l = base;
    l[0] = "bsOffice2010Black";  // a style that would change everything
    l[1] = "AutoThemeAdapt=True";
    l[n - 1] = text;
    return Join(l);
  };
  auto swapped = [&] {
    auto l = base;
    std::swap(l[4], l[5]);
    return Join(l);
  };
  // The number cases probe different limits: 2147483647 fits 32 bits but is refused as a step
  // count, 99999999999 does not fit at all, and zero or negative values fail where a positive one
  // is needed.
  const std::pair<const char*, std::string> cases[] = {
      {"empty file", ""},
      {"ends at line 100", truncated(100)},
      {"ends at line 2", truncated(2)},
      {"colour that is no colour", replaced(3, "ButtonAppearance.Color=blue")},
      {"empty colour", replaced(60, "BorderColor=")},
      {"lines out of order", swapped()},
      {"gradient steps of 2^31-1", replaced(30, "Color.Steps=2147483647")},
      {"no gradient steps", replaced(126, "TabAppearance.BackGround.Steps=0")},
      {"negative steps", replaced(303, "QATAppearance.Steps=-5")},
      {"font size out of range", replaced(25, "ButtonAppearance.CaptionFont.Size=100000")},
      {"negative border width", replaced(51, "FloatingWindowBorderWidth=-1")},
      {"colour outside any colour range", replaced(61, "BorderColorHot=$7FFFFFFF")},
      {"integer beyond 32 bits", replaced(30, "Color.Steps=99999999999")},
      {"endless line", replaced(5, "ButtonAppearance.ColorChecked=" + std::string(100000, '1'))},
  };
  // Taken once and compared after each case, so a change made by any bad file fails the test.
  const Snapshot before = Take(Styler);
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    WriteBytes(Dir + "/bad.theme", bytes);
    try {
      Styler->LoadFromFile(Path("bad.theme"));
      // Reached when the load returned without throwing, which is itself a failure.
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), u"Corrupt file");
    }
    EXPECT_TRUE(Take(Styler) == before);
  }
  // A file beyond any theme's size is not even read.
  WriteBytes(Dir + "/huge.theme", std::string(2 << 20, 'x'));
  // The file is 2 << 20 = 2097152 bytes without a line end. Just the exception type is checked
  // here, not its message.
  EXPECT_THROW(Styler->LoadFromFile(Path("huge.theme")), Exception);
  EXPECT_TRUE(Take(Styler) == before);
}

TEST_F(ThemeFileTest, MissingFilesAndFolders) {
  try {
    Styler->LoadFromFile(Path("none.theme"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file " + Path("none.theme"));
  }
  try {
    // On Linux a folder can be opened for reading like a file, so it needs its own check to get
    // the same message as a missing file.
    Styler->LoadFromFile(FromUtf8(Dir));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot open file " + FromUtf8(Dir));
  }
  try {
    // Saving does not create missing parent folders; it fails and names the full path.
    Styler->SaveToFile(Path("no/such/folder.theme"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Cannot Create " + Path("no/such/folder.theme"));
  }
}

// A save that fails on the way (here: the file-size limit of the process,
// as a full disk would) leaves the old file whole and no stray file behind.
TEST_F(ThemeFileTest, FailedSaveKeepsTheOldFile) {
  Styler->SetStyle(bsOffice2007Luna);
  Styler->SaveToFile(Path("keep.theme"));
  const std::string old = ReadBytes(Dir + "/keep.theme");
  // The second save must differ from the first, or a file overwritten in part could still equal
  // the old bytes.
  Styler->SetStyle(bsOffice2010Black);

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
  // into a failed write that SaveToFile can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 1024 bytes is far less than the 304 lines need, so the write breaks off midway. Lowering just
  // the soft limit lets the old value be set again below.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool failed = false;
  try {
    Styler->SaveToFile(Path("keep.theme"));
  } catch (const Exception& e) {
    failed = true;
    EXPECT_EQ(e.Message(), u"Cannot Create " + Path("keep.theme"));
  }
  // The limit holds for the whole process, so it is lifted before later tests write files. The
  // signal handler follows second, so the default action is never active under the small limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(failed);
  EXPECT_EQ(ReadBytes(Dir + "/keep.theme"), old);
  // Counts what is left in the folder: one entry means keep.theme alone, with no partly written
  // file beside it.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}
