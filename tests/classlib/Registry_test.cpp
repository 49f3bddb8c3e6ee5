/*
 * Tests the registry emulation from two sides: through the class library's TRegistry, TRegIniFile
 * and TRegistryIniFile objects, and through platform::RegistryStore, whose keys are spelled from
 * the root, as in HKCU\Software. The fixture redirects environment variables before each test body
 * and puts them back afterwards, so the store file and the shell folders resolve inside one
 * directory that is then removed. Many tests write with one object and read with another, which
 * makes the values pass through the shared store. Others lay down the ini text by hand first, then
 * check how its sections and values are read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "classlib/Lists.h"
#include "classlib/Registry.h"
#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

// Points the store and the user's folders at a temporary home.
class RegistryTest : public ::testing::Test {
protected:
  // The directory must be made first, since the three values saved below are built from its path.
  void SetUp() override {
    dir = kestrane_test::MakeTempDir();
    // The folders above this file are not made here: a test that writes the file by hand creates
    // them first, while the others leave that to the store.
    Save("KESTRANE_REGISTRY_FILE", dir + "/cfg/kestrane/registry.ini");
    Save("HOME", dir);
    Save("XDG_CONFIG_HOME", dir + "/cfg");
  }
  void TearDown() override {
    // Entries are replayed in the order they were saved, so give Save a name once per test: a
    // second entry would hold the temporary value and be restored last.
    for (auto& [name, value] : saved) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    }
    fs::remove_all(dir);
  }
  void Save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag tells a variable that was unset from one that was set but empty, so TearDown can unset
    // the first kind.
    saved.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
    setenv(name.c_str(), value.c_str(), 1);
  }
  // Copies the list into a vector, so that one comparison checks the count, the order and the
  // spelling of the names.
  std::vector<String> Lines(TStrings& l) const {
    std::vector<String> r;
    for (Integer i = 0; i < l.Count(); ++i) r.push_back(l.Strings(i));
    return r;
  }
  std::string dir;
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved;
};

TEST_F(RegistryTest, RegIniFileKeepsNumbersAsStringsUnderItsKey) {
  {
    TRegIniFile ini(u"Software\\Kestrane\\Test");
    EXPECT_EQ(ini.CurrentPath(), u"Software\\Kestrane\\Test");
    ini.WriteInteger(u"Window", u"Left", 120);
    ini.WriteBool(u"Window", u"Maximized", true);
    // An empty section name addresses the file's own key, so Version lands beside the Window
    // sub-key and not inside it.
    ini.WriteString(u"", u"Version", u"2.1");
    EXPECT_EQ(ini.ReadInteger(u"Window", u"Left", 0), 120);
    EXPECT_TRUE(ini.ReadBool(u"Window", u"Maximized", false));
    EXPECT_EQ(ini.ReadString(u"Window", u"Missing", u"none"), u"none");
    EXPECT_EQ(ini.ReadInteger(u"Nowhere", u"Left", -1), -1);
    EXPECT_EQ(ini.CurrentPath(), u"Software\\Kestrane\\Test") << "the file's key stays open";
  }
  // The values are strings under sub-keys, as a plain registry object sees them.
  TRegistry reg;
  // With false OpenKey creates nothing, so success here shows that the writes above made Window a
  // real sub-key.
  ASSERT_TRUE(reg.OpenKey(u"Software\\Kestrane\\Test\\Window", false));
  EXPECT_EQ(reg.GetDataType(u"Left"), rdString);
  EXPECT_EQ(reg.ReadString(u"Left"), u"120");
  reg.CloseKey();
  TRegIniFile ini(u"Software\\Kestrane\\Test");
  TStringList names;
  ini.ReadSection(u"Window", &names);
  EXPECT_EQ(Lines(names), (std::vector<String>{u"Left", u"Maximized"}));
  ini.DeleteKey(u"Window", u"Left");
  // The default 7 differs from the deleted 120, so a value left behind would show.
  EXPECT_EQ(ini.ReadInteger(u"Window", u"Left", 7), 7);
  // The list still holds Left and Maximized, so this also needs ReadSections to empty it before
  // filling. Window is still listed because Maximized remains in it.
  ini.ReadSections(&names);
  EXPECT_EQ(Lines(names), (std::vector<String>{u"Window"}));
  ini.EraseSection(u"Window");
  ini.ReadSections(&names);
  EXPECT_EQ(names.Count(), 0);
  // Erasing Window took only that sub-key; the value in the file's own key stays.
  EXPECT_EQ(ini.ReadString(u"", u"Version", u""), u"2.1");
}

}  // namespace

TEST_F(RegistryTest, ValuesRoundTripThroughTheStore) {
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // Nothing has been written yet, and without the create flag a missing key answers false
    // instead of raising.
    EXPECT_FALSE(reg.OpenKey(u"\\Software\\Kestrane", false));
    // The separators at both ends are dropped, as CurrentPath shows on the next line.
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Kestrane\\", true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Kestrane");
    reg.WriteString(u"Folder", u"/home/user/Výkresy");
    reg.WriteInteger(u"Count", -42);
    reg.WriteBool(u"Shown", true);
    // The blanks at both ends must survive the trip through the ini text; they are compared again
    // after a fresh object reads them.
    reg.WriteString(u"Padded", u" two ends ");
    ASSERT_TRUE(reg.OpenKey(u"Child", true));  // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), u"Software\\Kestrane\\Child");
    reg.CloseKey();
  }
  EXPECT_TRUE(fs::exists(dir + "/cfg/kestrane/registry.ini"));

  TRegistry reg;
  // Key and value names match without regard to case, here and in the lower-case and upper-case
  // names used below.
  EXPECT_TRUE(reg.KeyExists(u"\\software\\KESTRANE"));
  EXPECT_TRUE(reg.KeyExists(u"Software"));  // a parent exists through its children
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\Kestrane"));
  EXPECT_EQ(reg.ReadString(u"folder"), u"/home/user/Výkresy");
  EXPECT_EQ(reg.ReadInteger(u"Count"), -42);
  EXPECT_TRUE(reg.ReadBool(u"Shown"));
  // A missing string reads as empty, while a missing integer raises further down; callers that
  // must tell missing from empty need ValueExists.
  EXPECT_EQ(reg.ReadString(u"Missing"), u"");
  EXPECT_EQ(reg.ReadString(u"Padded"), u" two ends ");
  EXPECT_TRUE(reg.ValueExists(u"COUNT"));
  EXPECT_FALSE(reg.ValueExists(u"Missing"));
  EXPECT_THROW(reg.ReadInteger(u"Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger(u"Folder"), ERegistryException);   // a string, not a number
  EXPECT_THROW(reg.ReadString(u"Count"), ERegistryException);     // a number, not a string
  EXPECT_THROW(reg.WriteString(u"Folder", u"x"), ERegistryException);  // opened read-only

  TStringList l;
  reg.GetValueNames(&l);
  // Names come back in the order they were first written and with the case used then, not sorted.
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Folder", u"Count", u"Shown", u"Padded"}));
  reg.GetKeyNames(&l);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Child"}));

  // The key was open read-only, which refused the write above, so it is opened again for writing
  // before anything is deleted.
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Kestrane", false));
  EXPECT_TRUE(reg.DeleteValue(u"count"));
  EXPECT_FALSE(reg.ValueExists(u"Count"));
  EXPECT_TRUE(reg.DeleteKey(u"\\Software\\Kestrane"));  // with its sub-keys
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\Kestrane\\Child"));
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\Kestrane"));

  // Other roots are kept apart.
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\Kestrane"));
}

// A key never lists itself: a walk down the tree of a hand-edited store
// with a doubled separator in a section name must come to an end.
TEST_F(RegistryTest, ASectionWithAnEmptyPartListsNoEmptySubKey) {
  fs::create_directories(dir + "/cfg/kestrane");
  // Without the C++ escapes the headers read [HKCU\Software\\Odd], [HKCU\Software\Kestrane] and
  // [HKCU\\Top]. Split at the separators, the first has an empty part after Software and the last
  // one after HKCU; neither may come out as a sub-key with an empty name.
  std::ofstream(dir + "/cfg/kestrane/registry.ini") << "[HKCU\\Software\\\\Odd]\nx=dword:1\n"
                                                       "[HKCU\\Software\\Kestrane]\ny=dword:2\n[HKCU\\\\Top]\nz=dword:3\n";
  platform::RegistryStore store;
  // (the shell folders' key stands beside the file's keys)
  EXPECT_EQ(store.KeyNames("HKCU\\Software"), (std::vector<std::string>{"Kestrane", "Microsoft"}));
  // Software is listed through the keys below it, and Top is not, because its section has an empty
  // part before it.
  EXPECT_EQ(store.KeyNames("HKCU"), std::vector<std::string>{"Software"});
}

// A number value is what the store writes: the decimal digits of a 32-bit
// value. Anything else reads as no value, never as the number it would
// wrap or trim to.
TEST_F(RegistryTest, ANumberValueIsReadStrictly) {
  // The accepted cases include the upper bound 2147483647, and one more is refused. 4294967297 is
  // 2^32 + 1 and would wrap to 1 in 32 bits. The rest are texts a lenient parser might take in
  // part: a leading blank, a plus sign, trailing letters, hex, no digits, a fraction. The value
  // field is compared only where ok is true.
  const struct {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {{"dword:-42", true, -42},      {"dword:2147483647", true, INT32_MAX},
               {"dword:4294967297", false, 0}, {"dword:2147483648", false, 0},
               {"dword: 5", false, 0},          {"dword:+5", false, 0},
               {"dword:5x", false, 0},          {"dword:0x10", false, 0},
               {"dword:", false, 0},            {"dword:1.5", false, 0}};
  fs::create_directories(dir + "/cfg/kestrane");
  {
    std::ofstream out(dir + "/cfg/kestrane/registry.ini");
    out << "[HKCU\\Software\\Kestrane]\n";
    // The index in the name, v0 to v9, ties each line of the file to its case in the loop below.
    for (size_t i = 0; i < std::size(cases); ++i) out << "v" << i << "=" << cases[i].text << "\n";
  }
  platform::RegistryStore store;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text);
    platform::RegValue v;
    // No case expects 7, so a read that reports success without storing a number fails the
    // comparison.
    v.Int = 7;
    EXPECT_EQ(store.ReadValue("HKCU\\Software\\Kestrane", "v" + std::to_string(i), v), cases[i].ok);
    if (cases[i].ok) {
      EXPECT_EQ(v.Int, cases[i].value);
    }
  }
}

// A section written otherwise than keys are written ('/' for '\', a
// closing separator) names no key, as a doubled separator names none: a
// walk lists the key a write makes once, never a second spelling of it.
TEST_F(RegistryTest, ASectionWrittenWithSlashesListsNoSecondKey) {
  fs::create_directories(dir + "/cfg/kestrane");
  // Neither header is in the form the store writes: the first ends in a slash, the second uses
  // slashes throughout.
  std::ofstream(dir + "/cfg/kestrane/registry.ini") << "[HKCU\\Software/]\n[HKCU/Software/Kestrane/]\n";
  platform::RegistryStore store;
  std::string error;
  platform::RegValue v;
  v.Type = platform::RegValue::Number;
  v.Int = 7;
  // The write has to make its own HKCU\Software section beside the odd one already in the file,
  // which is where a second listing could come from.
  ASSERT_TRUE(store.WriteValue("HKCU\\Software", "Count", v, error)) << error;
  EXPECT_EQ(store.KeyNames("HKCU"), std::vector<std::string>{"Software"});
  // Kestrane appears only in the section written with slashes, so it is not listed; Microsoft
  // comes from the shell folders' key.
  EXPECT_EQ(store.KeyNames("HKCU\\Software"), std::vector<std::string>{"Microsoft"});
  EXPECT_EQ(store.ValueNames("HKCU\\Software"), std::vector<std::string>{"Count"});
}

TEST_F(RegistryTest, ShellFoldersAnswerTheUsersFolders) {
  const char16_t* key = u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  {
    TRegistry reg;
    // There is no user-dirs file yet, so the folders fall back to Desktop and Documents under
    // HOME.
    ASSERT_TRUE(reg.OpenKey(key, true));
    EXPECT_EQ(reg.ReadString(u"Desktop"), FromUtf8(dir + "/Desktop"));
    EXPECT_EQ(reg.ReadString(u"Personal"), FromUtf8(dir + "/Documents"));
    EXPECT_EQ(reg.ReadString(u"Fonts"), u"");
    // The key refuses writes even when opened with OpenKey, and the answer afterwards is
    // unchanged.
    EXPECT_THROW(reg.WriteString(u"Desktop", u"/elsewhere"), ERegistryException);
    EXPECT_EQ(reg.ReadString(u"Desktop"), FromUtf8(dir + "/Desktop"));
  }
  // The user's own names for the folders, as the desktop's user-dirs file gives them.
  fs::create_directories(dir + "/cfg");
  // $HOME must be expanded to the temporary directory, and the closing slash of the second path
  // dropped. The file appears after the first reads in the same process, so answers kept from
  // those reads would fail the checks below.
  std::ofstream(dir + "/cfg/user-dirs.dirs") << "# written by the desktop\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
                                                "XDG_DOCUMENTS_DIR=\"/data/Dokumenty/\"\n";
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ReadString(u"Desktop"), FromUtf8(dir + "/Plocha"));
  EXPECT_EQ(reg.ReadString(u"Personal"), u"/data/Dokumenty");
}

TEST_F(RegistryTest, AStoreThatCannotBeWrittenRaises) {
  // Set directly and not through Save: SetUp has already recorded the original value, and a second
  // entry would undo its restoration.
  setenv("KESTRANE_REGISTRY_FILE", (dir + "/file/registry.ini").c_str(), 1);
  std::ofstream(dir + "/file") << "x";  // the store's folder is a regular file
  TRegistry reg;
  // A key that cannot be created is reported by the result; only the write that follows raises.
  EXPECT_FALSE(reg.OpenKey(u"\\Software\\Kestrane", true));
  EXPECT_THROW(reg.WriteString(u"Name", u"v"), ERegistryException);
}

TEST_F(RegistryTest, IniInterfaceKeepsSectionsAsSubKeysAndIntegersInTheirType) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\Panels\\Left", true));
    reg.WriteString(u"Top", u"5");  // an existing string value stays a string
  }
  TRegistryIniFile ini(u"Software\\Panels");
  // The stored value is the string 5, and reading it as an integer converts it.
  EXPECT_EQ(ini.ReadInteger(u"Left", u"Top", 0), 5);
  EXPECT_EQ(ini.ReadInteger(u"Left", u"Width", 77), 77);
  EXPECT_EQ(ini.ReadInteger(u"Missing", u"Width", 77), 77);
  // The type already stored decides: Top is a string and becomes the string 12, while Width is new
  // and is stored as an integer. The plain registry object checks both types below.
  ini.WriteInteger(u"Left", u"Top", 12);
  ini.WriteInteger(u"Left", u"Width", 300);
  ini.WriteBool(u"Right", u"Collaps", true);
  // The other direction converts too: the integer 300 reads as its digits.
  EXPECT_EQ(ini.ReadString(u"Left", u"Width", u""), u"300");
  EXPECT_TRUE(ini.ReadBool(u"Right", u"Collaps", false));

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Panels\\Left"));
  EXPECT_EQ(reg.GetDataType(u"Top"), rdString);
  EXPECT_EQ(reg.ReadString(u"Top"), u"12");
  EXPECT_EQ(reg.GetDataType(u"Width"), rdInteger);
  EXPECT_EQ(reg.GetDataType(u"None"), rdUnknown);

  TStringList l;
  ini.ReadSections(&l);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Left", u"Right"}));
  ini.ReadSection(u"left", &l);
  EXPECT_EQ(Lines(l), (std::vector<String>{u"Top", u"Width"}));
  ini.DeleteKey(u"Left", u"Top");
  EXPECT_FALSE(ini.ValueExists(u"Left", u"Top"));
  ini.EraseSection(u"Right");
  EXPECT_FALSE(ini.SectionExists(u"Right"));
  // reg has been open since before the section was erased, so it must see changes made through
  // another object.
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\Panels\\Right"));
}

TEST_F(RegistryTest, ABatchReachesTheStoreInOneWriteOrNotAtAll) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Kestrane\\Layout", true));
  reg.WriteInteger(u"Count", 2);
  reg.WriteString(u"Name1", u"A");
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Kestrane\\Layout\\Old", true));
  // A value in a sub-key, so that deleting Layout later has something below it to take along.
  reg.WriteInteger(u"Stale", 1);
  reg.CloseKey();
  platform::RegistryStore store;
  auto text = [](const char* s) {
    platform::RegValue v;
    v.Type = platform::RegValue::Text;
    v.Str = s;
    return v;
  };
  platform::RegValue three;
  three.Type = platform::RegValue::Number;
  three.Int = 3;
  // The same key that reg opened, spelled from the root as the store expects.
  const std::string key = "HKCU\\Software\\Kestrane\\Layout";
  std::string error, before, after;

  // A change that cannot be made in the middle: nothing is written.
  ASSERT_TRUE(platform::ReadWholeFile(store.File(), before, error));
  platform::RegistryBatch failing;
  // The first two changes could be made by themselves. If they were written before the third is
  // refused, the file would differ from the copy taken above.
  failing.DeleteKey(key);
  failing.WriteValue(key, "Count", three);
  failing.WriteValue(platform::kShellFoldersKey, "Desktop", text("/elsewhere"));
  failing.WriteValue(key, "Name1", text("B"));
  EXPECT_FALSE(store.Apply(failing, error));
  EXPECT_EQ(error, "access denied");
  ASSERT_TRUE(platform::ReadWholeFile(store.File(), after, error));
  EXPECT_EQ(after, before);

  // A sound batch: applied in order, written once.
  const unsigned long writes = platform::AtomicWritesSoFar();
  platform::RegistryBatch batch;
  // The order counts: the delete clears Count, Name1 and Old first, then the key is made again and
  // filled. Applied last, it would leave nothing.
  batch.DeleteKey(key);
  batch.CreateKey(key);
  batch.WriteValue(key, "Count", three);
  batch.WriteValue(key, "Name1", text("B"));
  ASSERT_TRUE(store.Apply(batch, error)) << error;
  EXPECT_EQ(platform::AtomicWritesSoFar(), writes + 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly(u"\\Software\\Kestrane\\Layout"));
  EXPECT_EQ(reg.ReadInteger(u"Count"), 3);
  EXPECT_EQ(reg.ReadString(u"Name1"), u"B");
  EXPECT_FALSE(reg.KeyExists(u"\\Software\\Kestrane\\Layout\\Old"));  // went with its parent
}

// The store is the program's own file: a link at its name is replaced by
// the write, and the file the link points to stays as it was.
TEST_F(RegistryTest, AWriteReplacesALinkAtTheStoresName) {
  fs::create_directories(dir + "/cfg/kestrane");
  std::ofstream(dir + "/victim.txt") << "the user's own\n";
  // A store that opened this name for writing would follow the link and overwrite victim.txt.
  fs::create_symlink(dir + "/victim.txt", dir + "/cfg/kestrane/registry.ini");
  platform::RegistryStore store;
  platform::RegValue v;
  v.Type = platform::RegValue::Text;
  v.Str = "1";
  std::string error;
  ASSERT_TRUE(store.WriteValue("HKCU\\Software\\Kestrane", "x", v, error)) << error;
  EXPECT_FALSE(fs::is_symlink(dir + "/cfg/kestrane/registry.ini"));
  std::ifstream victim(dir + "/victim.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the user's own\n");
  // A new store object reads the value back, which shows that the write landed in the file now
  // standing at the store's name.
  platform::RegValue back;
  EXPECT_TRUE(platform::RegistryStore().ReadValue("HKCU\\Software\\Kestrane", "x", back));
}
