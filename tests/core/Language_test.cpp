// Language files: window texts by component name and class, the main menu
// texts, numbered messages and the cursor slots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "platform/Cursors.h"
#include "support/TestEnvironment.h"
#include "tests/core/FakeControls.h"
#include "support/WorkTimer.h"

namespace {

using namespace fake;

String U(const std::string& s) { return FromUtf8(s); }

class LanguageTest : public ::testing::Test {
protected:
  void SetUp() override { dir_ = kestrane_test::MakeTempDir("kestrane-language"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Writes a file (lines joined by CR LF) into the test folder.
  String Write(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
    return U(dir_ + "/" + name);
  }
  std::string dir_;
};

// A window with one component of each class of the window file.
class FormTextsTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    window_.reset(Make<TTextComponent>(nullptr, u"FTest"));
    TComponent* w = window_.get();
    label1 = Make<TLabel>(w, u"Label1");
    label2 = Make<TLabel>(w, u"Label2");
    speed = Make<TSpeedButton>(w, u"Speed1");
    tool = Make<TToolButton>(w, u"Tool1");
    tab = Make<TTabSheet>(w, u"Tab1");
    radio = Make<TRadioButton>(w, u"Radio1");
    check = Make<TCheckBox>(w, u"Check1");
    group = Make<TGroupBox>(w, u"Group1");
    page = Make<TAdvPage>(w, u"AdvPage1");
    glow = Make<TAdvGlowButton>(w, u"Glow1");
    barButton = Make<TAdvToolBarButton>(w, u"BarButton1");
    bar = Make<TAdvToolBar>(w, u"AdvToolBar1");
    officePage = Make<TAdvOfficePage>(w, u"OfficePage1");
    myLabel = Make<TMyLabel>(w, u"MyLabel1");
  }
  void TearDown() override {
    window_.reset();
    LanguageTest::TearDown();
  }
  struct Free {
    void operator()(TComponent* c) const { FreeObject(c); }
  };
  std::unique_ptr<TTextComponent, Free> window_;
  TLabel *label1, *label2;
  TSpeedButton* speed;
  TToolButton* tool;
  TTabSheet* tab;
  TRadioButton* radio;
  TCheckBox* check;
  TGroupBox* group;
  TAdvPage* page;
  TAdvGlowButton* glow;
  TAdvToolBarButton* barButton;
  TAdvToolBar* bar;
  TAdvOfficePage* officePage;
  TMyLabel* myLabel;
};

TEST_F(FormTextsTest, TextsLandOnTheComponentsOfTheirNameAndClass) {
  String path = Write("FTest.frm", {"[Form]", "VerStr=KS0.9.0.1", "Caption=Test window",
                                    "[TLabel]", "Label1=First", "Label2=Second", "Label1H=About the first",
                                    "MyLabel1=Not for a derived class",
                                    "[TSpeedButton]", "Speed1=Speed",
                                    "[TToolButton]", "Tool1=Tool",
                                    "[TTabSheet]", "Tab1=Tab",
                                    "[TRadioButton]", "Radio1=Radio",
                                    // A row of another class reaches nobody.
                                    "[TCheckBox]", "Check1=Check", "Radio1=Wrong class",
                                    "[TGroupBox]", "Group1=Options",
                                    "[TAdvPage]", "AdvPage1= Home ",
                                    "[TAdvToolBar]", "AdvToolBar1=File Operations",
                                    "[TAdvOfficePage]", "OfficePage1=Macros",
                                    "[TAdvToolBarButton]", "BarButton1=Save", "BarButton1H=Saves the drawing"});
  ImportFormTexts(window_.get(), path);

  EXPECT_EQ(u"Test window", window_->Caption());
  struct Row {
    TTextComponent* c;
    const char16_t* caption;
  };
  for (const Row& r : {Row{label1, u"First"}, Row{label2, u"Second"}, Row{speed, u"Speed"}, Row{tool, u"Tool"},
                       Row{tab, u"Tab"}, Row{radio, u"Radio"}, Row{check, u"Check"},
                       Row{group, u"  Options  "}, Row{page, u"Home"}, Row{bar, u"File Operations"},
                       Row{officePage, u"Macros"}, Row{barButton, u"Save"}, Row{glow, u"built-in"},
                       Row{myLabel, u"built-in"}})
    EXPECT_EQ(r.caption, r.c->Caption()) << ToUtf8(r.c->Name());

  EXPECT_EQ(u"About the first", label1->Hint());
  EXPECT_EQ(u"Saves the drawing", barButton->Hint());
  EXPECT_TRUE(barButton->ShowHint());
  // Labels and speed and tool buttons show hints whether the file has one or not.
  for (TTextComponent* c : std::initializer_list<TTextComponent*>{label1, label2, speed, tool})
    EXPECT_TRUE(c->ShowHint()) << ToUtf8(c->Name());
  EXPECT_FALSE(myLabel->ShowHint());
  EXPECT_FALSE(tab->ShowHint());
}

TEST_F(FormTextsTest, AGlowButtonWithoutAHintKeyShowsNoHint) {
  glow->SetHint(u"old hint");
  glow->SetShowHint(true);
  barButton->SetShowHint(true);
  String path = Write("FTest.frm", {"[Form]", "VerStr=KS0.9.0.1", "[TAdvGlowButton]", "Glow1=OK",
                                    "[TAdvToolBarButton]", "BarButton1=Open", "BarButton1H="});
  ImportFormTexts(window_.get(), path);
  EXPECT_EQ(u"OK", glow->Caption());
  EXPECT_FALSE(glow->ShowHint());
  EXPECT_EQ(u"old hint", glow->Hint());
  // An empty hint counts as none.
  EXPECT_FALSE(barButton->ShowHint());
}

TEST_F(FormTextsTest, EmptyKeysChangeNothing) {
  String path = Write("FTest.frm", {"[Form]", "VerStr=KS0.9.0.1", "Caption=", "[TLabel]", "Label1=",
                                    "[TGroupBox]", "Group1="});
  window_->SetCaption(u"Stored");
  ImportFormTexts(window_.get(), path);
  EXPECT_EQ(u"Stored", window_->Caption());
  EXPECT_EQ(u"built-in", label1->Caption());
  EXPECT_EQ(u"built-in", group->Caption());
}

TEST_F(FormTextsTest, OnlyTheExactVersionApplies) {
  // Another version, a version in other letter case, none, and no file at all.
  const std::vector<std::vector<std::string>> files = {
      {"[Form]", "VerStr=KS0.9.0.2", "Caption=Changed", "[TLabel]", "Label1=Changed"},
      {"[Form]", "VerStr=ks0.9.0.1", "Caption=Changed", "[TLabel]", "Label1=Changed"},
      {"[Form]", "Caption=Changed", "[TLabel]", "Label1=Changed"},
  };
  window_->SetCaption(u"Stored");
  for (const auto& lines : files) {
    ImportFormTexts(window_.get(), Write("FTest.frm", lines));
    EXPECT_EQ(u"Stored", window_->Caption()) << lines[1];
    EXPECT_EQ(u"built-in", label1->Caption()) << lines[1];
    EXPECT_FALSE(label1->ShowHint()) << lines[1];
  }
  ImportFormTexts(window_.get(), U(dir_ + "/missing.frm"));
  EXPECT_EQ(u"Stored", window_->Caption());
}

TEST_F(LanguageTest, ComboBoxListsComeFromTheSectionOfTheirName) {
  std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                            [](TComponent* c) { FreeObject(c); });
  auto* gaps = Make<TComboBox>(window.get(), u"Gaps");        // LineCount 3 with an empty Line1
  auto* own = Make<TComboBox>(window.get(), u"Own");          // no section: keeps its list
  auto* cleared = Make<TComboBox>(window.get(), u"Cleared");  // LineCount 0
  auto* chosen = Make<TComboBox>(window.get(), u"Chosen");    // keeps its selection
  auto* huge = Make<TComboBox>(window.get(), u"Huge");        // an absurd count
  auto* defaulted = Make<TComboBox>(window.get(), u"Defaulted");  // no LineCount: one line
  own->Items()->Add(u"a");
  own->Items()->Add(u"b");
  cleared->Items()->Add(u"x");
  chosen->Items()->Add(u"p");
  chosen->Items()->Add(u"q");
  chosen->SetItemIndex(1);
  String path = Write("FTest.frm", {"[Form]", "VerStr=KS0.9.0.1",
                                    "[Gaps]", "LineCount=3", "Line0=mm", "Line1=", "Line2=in", "Line3=beyond",
                                    "[Cleared]", "LineCount=0", "Line0=ignored",
                                    "[Chosen]", "LineCount=2", "Line0=one", "Line1=two",
                                    "[Huge]", "LineCount=2147483647", "Line1=b", "Line0=a", "Line01=not a line",
                                    "[Defaulted]", "Line0=only", "Line1=not read"});
  const kestrane_test::WorkTimer start;
  ImportFormTexts(window.get(), path);
  EXPECT_LT(start.Elapsed(), std::chrono::seconds(5));

  auto items = [](TComboBox* c) {
    std::vector<String> r;
    for (Integer i = 0; i < c->Items()->Count(); ++i) r.push_back(c->Items()->Strings(i));
    return r;
  };
  EXPECT_EQ((std::vector<String>{u"mm", u"in"}), items(gaps));
  EXPECT_EQ(0, gaps->ItemIndex());
  EXPECT_EQ((std::vector<String>{u"a", u"b"}), items(own));
  EXPECT_EQ(0, own->ItemIndex());
  EXPECT_TRUE(items(cleared).empty());
  EXPECT_EQ(-1, cleared->ItemIndex());
  EXPECT_EQ((std::vector<String>{u"one", u"two"}), items(chosen));
  EXPECT_EQ(1, chosen->ItemIndex());
  EXPECT_EQ((std::vector<String>{u"a", u"b"}), items(huge));
  EXPECT_EQ((std::vector<String>{u"only"}), items(defaulted));
}

// A line count that is no whole number is damage, not a count of one (nor
// the number a lenient reading finds in it): the list keeps its entries, and
// the folder's check names the file, the section and the value. Counts
// written as the files write them, sign and blanks around included, read as
// before.
TEST_F(LanguageTest, ADamagedComboLineCountKeepsTheListAndIsTold) {
  const struct {
    const char* count;
    std::vector<String> items;   // the list after the file is applied
  } cases[] = {
      {"3x", {u"built", u"in"}},
      {"0x10", {u"built", u"in"}},
      {"2.5", {u"built", u"in"}},
      {"1,0", {u"built", u"in"}},
      {"two", {u"built", u"in"}},
      {"1 2", {u"built", u"in"}},
      {"2147483648", {u"built", u"in"}},
      {"2", {u"zero", u"one"}},
      {"+2", {u"zero", u"one"}},
      {" 3 ", {u"zero", u"one", u"two"}},
      {"-1", {}},
      {"", {u"zero"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("LineCount=") + c.count);
    std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                              [](TComponent* w) { FreeObject(w); });
    auto* combo = Make<TComboBox>(window.get(), u"Units");
    combo->Items()->Add(u"built");
    combo->Items()->Add(u"in");
    const std::string sub = "case" + std::to_string(&c - cases);
    std::filesystem::create_directories(dir_ + "/" + sub);
    const String path = Write(sub + "/FTest.frm", {"[Form]", "VerStr=KS0.9.0.1", "[Units]",
                                                   std::string("LineCount=") + c.count, "Line0=zero", "Line1=one",
                                                   "Line2=two"});
    ImportFormTexts(window.get(), path);
    std::vector<String> items;
    for (Integer i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
    EXPECT_EQ(c.items, items);

    const std::vector<String> faults = WindowFileFaults(U(dir_ + "/" + sub));
    const bool damaged = c.items == std::vector<String>{u"built", u"in"};
    if (damaged) {
      ASSERT_EQ(faults.size(), 1u);
      EXPECT_EQ(faults[0], U(std::string("FTest.frm, section [Units]: the line count \"") + c.count +
                             "\" is no whole number; the list keeps the entries it has"));
    } else {
      EXPECT_TRUE(faults.empty()) << ToUtf8(faults.front());
    }
  }
}

// Only the window files that apply are looked at: another version's file,
// or a file of another kind, is no concern of the program's.
TEST_F(LanguageTest, TheFolderCheckLooksOnlyAtWindowFilesThatApply) {
  Write("FOld.frm", {"[Form]", "VerStr=KS0.9.0.2", "[Units]", "LineCount=3x"});
  Write("menu.mnu", {"[Info]", "VerStr=KS0.9.0.1", "[Units]", "LineCount=3x"});
  Write("FNew.frm", {"[Form]", "VerStr=KS0.9.0.1", "[A]", "LineCount=1", "[B]", "LineCount=x", "[C]",
                     "LineCount=2", "[D]", "LineCount=1e3"});
  const std::vector<String> faults = WindowFileFaults(U(dir_));
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(ToUtf8(faults[0]).rfind("FNew.frm, section [B]: the line count \"x\"", 0), 0u) << ToUtf8(faults[0]);
  EXPECT_EQ(ToUtf8(faults[1]).rfind("FNew.frm, section [D]: the line count \"1e3\"", 0), 0u) << ToUtf8(faults[1]);
  EXPECT_TRUE(WindowFileFaults(U(dir_ + "/missing")).empty());
}

// A CR that ends no line is no line end to guess at: a window or menu file
// holding one is not read (its window keeps its own texts) and the folder's
// check tells it, naming the line where one CR stands inside it. A window
// file of another version is no concern; a menu file is, whatever its
// version, as its top-level captions apply.
TEST_F(LanguageTest, AWindowOrMenuFileWithACrThatEndsNoLineIsToldAndNotRead) {
  const struct Case {
    const char* name;
    const char* bytes;
    const char16_t* caption;  // the window's caption after the import
    const char* told;         // the start of the one fault told, or none
  } cases[] = {
      {"FTest.frm", "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Dressed\r\n", u"Dressed", nullptr},
      {"FTest.frm", "[Form]\rVerStr=KS0.9.0.1\rCaption=Dressed\r", u"Built in",
       "FTest.frm: its lines end with CR alone; a line must end with CR LF or LF"},
      {"FTest.frm", "[Form]\nVerStr=KS0.9.0.1\nCaption=Dre\rCaption=ssed\n", u"Built in",
       "FTest.frm: line 3: a CR inside the line"},
      {"FTest.frm", "[Form]\rVerStr=KS0.9.0.2\rCaption=Dressed\r", u"Built in", nullptr},
      {"menu.mnu", "[Info]\rVerStr=KS0.9.0.0\r[File]\rmnu=File\r", u"Built in",
       "menu.mnu: its lines end with CR alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string sub = dir_ + "/case" + std::to_string(&c - cases);
    std::filesystem::create_directories(sub);
    std::ofstream(sub + "/" + c.name, std::ios::binary) << c.bytes;
    std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                              [](TComponent* w) { FreeObject(w); });
    auto* form = static_cast<TTextComponent*>(window.get());
    form->SetCaption(u"Built in");
    ImportFormTexts(window.get(), U(sub + "/FTest.frm"));
    EXPECT_EQ(ToUtf8(c.caption), ToUtf8(form->Caption()));
    const std::vector<String> faults = WindowFileFaults(U(sub));
    if (!c.told) {
      EXPECT_TRUE(faults.empty()) << ToUtf8(faults.front());
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(ToUtf8(faults[0]).rfind(c.told, 0), 0u) << ToUtf8(faults[0]);
  }
}

TEST_F(LanguageTest, ListViewItemsAndApplicationMenuTexts) {
  std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FMain"),
                                                            [](TComponent* c) { FreeObject(c); });
  auto* list = Make<TListView>(window.get(), u"Files");
  for (int i = 0; i < 3; ++i) list->Items()->Add();
  auto* menu = Make<TAdvPreviewMenu>(window.get(), u"AdvPreviewMenu1");
  for (int i = 0; i < 2; ++i) {
    menu->Buttons()->Add();
    menu->MenuItems()->Add();
    menu->SubMenuItems()->Add();
  }
  String path = Write("FMain.frm", {"[Form]", "VerStr=KS0.9.0.1",
                                    "[TListView]", "FilesItem0=Name", "FilesItem2=Size", "FilesItem3=No such item",
                                    "[TAdvPreviewMenu]", "AdvPreviewMenu1B0=Exit", "AdvPreviewMenu1B1=Preferences",
                                    "AdvPreviewMenu1MI1=&Open...", "AdvPreviewMenu1SMI0=Kestrane Drawing",
                                    "AdvPreviewMenu1SMC=Open a file", "AdvPreviewMenu1MI5=No such item"});
  ImportFormTexts(window.get(), path);

  auto caption = [](TCollection* c, int i) { return static_cast<TCaptionItem*>(c->Items(i))->Caption(); };
  EXPECT_EQ(u"Name", caption(list->Items(), 0));
  EXPECT_EQ(u"built-in", caption(list->Items(), 1));
  EXPECT_EQ(u"Size", caption(list->Items(), 2));
  EXPECT_EQ(u"Exit", caption(menu->Buttons(), 0));
  EXPECT_EQ(u"Preferences", caption(menu->Buttons(), 1));
  EXPECT_EQ(u"built-in", caption(menu->MenuItems(), 0));
  EXPECT_EQ(u"&Open...", caption(menu->MenuItems(), 1));
  EXPECT_EQ(u"Kestrane Drawing", static_cast<TTitleItem*>(menu->SubMenuItems()->Items(0))->Title());
  EXPECT_EQ(u"built-in", static_cast<TTitleItem*>(menu->SubMenuItems()->Items(1))->Title());
  EXPECT_EQ(u"Open a file", menu->SubMenuCaption());
}

TEST_F(LanguageTest, ARealWindowTakesItsCaptionThroughItsOwnMembers) {
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetName(u"FReal");
  form->SetCaption(u"Stored");
  auto* label = Make<TLabel>(form, u"Label1");
  ImportFormTexts(form, Write("FReal.frm", {"[Form]", "VerStr=KS0.9.0.1", "Caption=Real window",
                                            "[TLabel]", "Label1=Hello"}));
  EXPECT_EQ(u"Real window", form->Caption());
  EXPECT_EQ(u"Hello", label->Caption());
  FreeObject(form);
}

TEST_F(LanguageTest, RestorePrefsFormSelectsTheFirstEntryOfComboBoxesWithoutText) {
  std::string config = dir_ + "/config";
  std::filesystem::create_directories(config + "/kestrane");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  {
    std::ofstream out(config + "/kestrane/Kestraneu.ini", std::ios::binary);
    out << "[FPrefs]\r\nLeft=12\r\nTop=34\r\nWidth=400\r\nHeight=300\r\n";
  }
  Application->Initialize();
  auto* form = CreateObject<TForm>(nullptr);
  form->SetName(u"FPrefs");
  auto* plain = Make<TComboBox>(form, u"Plain");
  auto* typed = Make<TComboBox>(form, u"Typed");
  auto* empty = Make<TComboBox>(form, u"Empty");
  plain->Items()->Add(u"first");
  plain->Items()->Add(u"second");
  typed->Items()->Add(u"first");
  typed->SetText(u"typed");
  RestorePrefsForm(form);
  EXPECT_EQ(12, form->Left());
  EXPECT_EQ(34, form->Top());
  EXPECT_EQ(400, form->Width());
  EXPECT_EQ(0, plain->ItemIndex());
  EXPECT_EQ(-1, typed->ItemIndex());
  EXPECT_EQ(-1, empty->ItemIndex());
  FreeObject(form);
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}

// ---- The main menu ------------------------------------------------------

struct MenuItem {
  String name, caption;
  std::vector<std::unique_ptr<MenuItem>> items;
  const String& Name() const { return name; }
  Integer Count() const { return static_cast<Integer>(items.size()); }
  MenuItem* Items(Integer i) const { return items[i].get(); }
  void SetCaption(const String& v) { caption = v; }
  MenuItem* Add(const String& n) {
    items.push_back(std::make_unique<MenuItem>());
    items.back()->name = n;
    items.back()->caption = u"built-in";
    return items.back().get();
  }
};
struct MainMenu {
  MenuItem root;
  MenuItem* Items() { return &root; }
};

TEST_F(LanguageTest, MainMenuCaptionsByItemName) {
  MainMenu mm;
  MenuItem* file = mm.root.Add(u"File1");
  MenuItem* open = file->Add(u"Open1");
  MenuItem* reopen = file->Add(u"Reopen1");
  MenuItem* recent = reopen->Add(u"Recent 1");
  MenuItem* help = mm.root.Add(u"&Help1");
  MenuItem* about = help->Add(u"About1");
  std::vector<std::string> body = {"[File1]", "mnu=&File", "Open1=&Open...", "Reopen1=&Reopen",
                                    "[Reopen1]", "Recent1=Last drawing",
                                    "[Help1]", "mnu=&Help", "About1=&About ..."};

  std::vector<std::string> fitting = {"[Info]", "VerStr=KS0.9.0.1"};
  fitting.insert(fitting.end(), body.begin(), body.end());
  LocalizeMainMenu(&mm, Write("menu.mnu", fitting));
  EXPECT_EQ(u"&File", file->caption);
  EXPECT_EQ(u"&Open...", open->caption);
  EXPECT_EQ(u"&Reopen", reopen->caption);
  EXPECT_EQ(u"Last drawing", recent->caption);  // blanks and '&' leave the names
  EXPECT_EQ(u"&Help", help->caption);
  EXPECT_EQ(u"&About ...", about->caption);

  // Without the version text only the top-level captions change.
  for (MenuItem* i : {file, open, reopen, recent, help, about}) i->caption = u"built-in";
  LocalizeMainMenu(&mm, Write("menu.mnu", body));
  EXPECT_EQ(u"&File", file->caption);
  EXPECT_EQ(u"&Help", help->caption);
  for (MenuItem* i : {open, reopen, recent, about}) EXPECT_EQ(u"built-in", i->caption) << ToUtf8(i->name);

  LocalizeMainMenu(&mm, U(dir_ + "/missing.mnu"));
  EXPECT_EQ(u"&File", file->caption);
}

// A window or menu file is read and parsed once per change: dressing the
// window again, or the menu with every one of its items, does not read it
// again while it stays as it was, and a changed file is read anew. A file
// changed a moment ago may change again within the same tick of the file
// system's clock, unseen in its status: it is read each time until that
// has passed, as the cache's own clock tells.
TEST_F(LanguageTest, WindowAndMenuFilesAreReadOncePerChange) {
  using language_detail::LanguageClock;
  using language_detail::LanguageFileReads;
  struct ClockGuard {
    std::function<Int64()> saved = LanguageClock;
    ~ClockGuard() { LanguageClock = saved; }
  } guard;
  Int64 later = 0;
  LanguageClock = [&] { return guard.saved() + later; };

  std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                            [](TComponent* w) { FreeObject(w); });
  auto* form = static_cast<TTextComponent*>(window.get());
  MainMenu mm;
  MenuItem* file = mm.root.Add(u"File1");
  for (const char* name : {"Open1", "Save1", "Close1"}) file->Add(FromUtf8(name));
  const struct {
    const char* what;
    std::string name;
    std::function<std::vector<std::string>(const std::string&)> lines;  // the file with that text
    std::function<String(const String&)> apply;                          // the text it gives
  } kinds[] = {
      {"window file", "FTest.frm",
       [](const std::string& t) { return std::vector<std::string>{"[Form]", "VerStr=KS0.9.0.1", "Caption=" + t}; },
       [&](const String& path) {
         ImportFormTexts(form, path);
         return form->Caption();
       }},
      {"menu file", "menu.mnu",
       [](const std::string& t) {
         return std::vector<std::string>{"[Info]", "VerStr=KS0.9.0.1", "[File1]", "mnu=" + t, "Open1=" + t,
                                         "Save1=" + t, "Close1=" + t};
       },
       [&](const String& path) {
         LocalizeMainMenu(&mm, path);
         for (const auto& item : file->items)
           if (item->caption != file->caption) return String(u"the items differ");
         return file->caption;
       }},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.what);
    later = 0;
    const String path = Write(k.name, k.lines("First"));
    EXPECT_EQ(k.apply(path), u"First");
    // Rewritten in place at once, to the same size: seen all the same.
    Write(k.name, k.lines("Other"));
    EXPECT_EQ(k.apply(path), u"Other");

    // Long after: read once, then answered from memory.
    later = Int64(3600) * 1000000000;
    size_t reads = LanguageFileReads();
    EXPECT_EQ(k.apply(path), u"Other");
    EXPECT_EQ(LanguageFileReads(), reads + 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(k.apply(path), u"Other");
    EXPECT_EQ(LanguageFileReads(), reads + 1);

    // Changed: read anew, once. (To another size: the cache's clock was
    // moved on, the file system's was not.)
    Write(k.name, k.lines("Second"));
    EXPECT_EQ(k.apply(path), u"Second");
    EXPECT_EQ(k.apply(path), u"Second");
    EXPECT_EQ(LanguageFileReads(), reads + 2);
    // Removed: the built-in texts stand, nothing is read.
    std::filesystem::remove(ToUtf8(path));
    form->SetCaption(u"built-in");
    file->caption = u"built-in";
    for (const auto& item : file->items) item->caption = u"built-in";
    EXPECT_EQ(k.apply(path), u"built-in");
    EXPECT_EQ(LanguageFileReads(), reads + 2);
  }
}

// ---- Messages -----------------------------------------------------------

TEST_F(LanguageTest, MessagesByNumber) {
  String path = Write("messages.msg", {"[Messages]", "Message2=Ready", "Message70=Drawing properties",
                                       "Message999=Save as failed"});
  SetMessagesFile(path);
  EXPECT_EQ(path, MessagesFile());
  EXPECT_EQ(u"Ready", GetMessageText(2));
  EXPECT_EQ(u"Drawing properties", GetMessageText(70));
  EXPECT_EQ(u"Save as failed", GetMessageText(999));
  EXPECT_EQ(u"", GetMessageText(3));
  EXPECT_EQ(u"", GetMessageText(-1));
  SetMessagesFile(U(dir_ + "/missing.msg"));
  EXPECT_EQ(u"", GetMessageText(2));
  SetMessagesFile(u"");
  EXPECT_EQ(u"", GetMessageText(2));
}

// A messages file beyond what one can hold (its size, how many messages,
// how long one is) is refused whole, naming the bound: the built-in texts
// stand in, and reading it costs no parse of megabytes per message. Within
// the bounds it reads; a file changed while the program runs is read anew.
TEST_F(LanguageTest, AMessagesFileBeyondItsBoundsIsRefusedNamingTheBound) {
  std::vector<std::string> many = {"[Messages]"};
  for (size_t n = 0; n <= MostMessages; ++n) many.push_back("Message" + std::to_string(n + 10) + "=x");
  std::vector<std::string> within(many.begin(), many.end() - 2);
  within.push_back("Message2=" + std::string(MostMessageLength, 'r'));
  std::vector<std::string> large = {"[Messages]", "Message2=Ready"};
  for (size_t bytes = 0; bytes <= MostMessagesFileBytes; bytes += 80) large.push_back(";" + std::string(78, 'c'));
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::string bound;  // empty: read
  } cases[] = {
      {"too many messages", many, std::to_string(MostMessages)},
      {"a message too long", {"[Messages]", "Message2=" + std::string(MostMessageLength + 1, 'r')},
       std::to_string(MostMessageLength)},
      {"too large", large, "2 MB"},
      {"within every bound", within, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMessagesFile(Write("messages.msg", c.lines));
    const String fault = MessagesFileFault();
    if (c.bound.empty()) {
      EXPECT_EQ(fault, u"");
      EXPECT_EQ(GetMessageText(2), U(std::string(MostMessageLength, 'r')));
      EXPECT_EQ(GetMessageText(10), u"x");
      continue;
    }
    EXPECT_NE(fault.find(U(c.bound)), String::npos) << ToUtf8(fault);
    EXPECT_EQ(GetMessageText(10), u"");
    EXPECT_EQ(MessageOr(2, u"built-in"), u"built-in");
  }
  // Mended while the program runs: read again, the refusal gone.
  SetMessagesFile(Write("messages.msg", {"[Messages]", "Message2=Mended"}));
  EXPECT_EQ(MessagesFileFault(), u"");
  EXPECT_EQ(GetMessageText(2), u"Mended");
  SetMessagesFile(u"");
}

// A messages file that cannot be read as its format says (lines of text
// in UTF-8, each message given once) is refused whole with its reason and
// line, as one beyond its bounds is: the built-in texts stand in rather
// than every message empty, one cut at a NUL, or a corrected message lost
// behind the first of its number.
TEST_F(LanguageTest, AMessagesFileNotWrittenAsItsFormatSaysIsRefusedWithItsReason) {
  const std::string sound = "[Messages]\r\nMessage2=Ready\r\nMessage3=Save changes?\r\n";
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF", bare;
  std::string utf32le("\xFF\xFE\0\0", 4), utf32be("\0\0\xFE\xFF", 4), bare32;
  for (const char c : sound) {
    utf16le += std::string(1, c) + '\0';
    utf16be += std::string(1, '\0') + c;
    bare += std::string(1, c) + '\0';
    utf32le += std::string(1, c) + std::string(3, '\0');
    utf32be += std::string(3, '\0') + c;
    bare32 += std::string(1, c) + std::string(3, '\0');
  }
  // Characters beyond ASCII, as the shipped messages hold them.
  const std::string beyond = "Message5=\xC3\x98 20 \xC3\x97 3\r\n";
  const struct {
    const char* what;
    std::string bytes;
    const char16_t* fault;  // empty: read
  } cases[] = {
      {"UTF-16, little end first", utf16le, u"it is written in UTF-16; a messages file is text in UTF-8"},
      {"UTF-16, big end first", utf16be, u"it is written in UTF-16"},
      {"UTF-16 without its mark", bare, u"it is written in UTF-16"},
      {"UTF-32, little end first", utf32le, u"it is written in UTF-32; a messages file is text in UTF-8"},
      {"UTF-32, big end first", utf32be, u"it is written in UTF-32"},
      {"UTF-32 without its mark", bare32, u"it is written in UTF-32"},
      // One byte that is no UTF-8 would have the whole file read in an 8-bit
      // code page, every other message's characters garbled.
      {"a byte no UTF-8 holds", sound + beyond + "Message6=Kes\xFFtrane\r\n",
       u"line 5 holds bytes that are no UTF-8; a messages file is text in UTF-8"},
      {"an overlong form", sound + "Message6=a\xC0\xAF\r\n" + beyond, u"line 4 holds bytes that are no UTF-8"},
      {"a surrogate", sound + beyond + "Message6=\xED\xA0\x80\r\n", u"line 5 holds bytes that are no UTF-8"},
      {"a sequence cut short", sound + beyond + "Message6=\xC3\r\n", u"line 5 holds bytes that are no UTF-8"},
      {"characters beyond ASCII", sound + beyond, u""},
      // The file begins with its section, or its messages are no one's.
      {"empty", "", u"it is empty; a messages file begins with the line [Messages]"},
      {"a mark of UTF-8 alone", "\xEF\xBB\xBF", u"it is empty"},
      {"two marks of UTF-8", "\xEF\xBB\xBF\xEF\xBB\xBF" + sound,
       u"its first line is \"<U+FEFF>[Messages]\", not [Messages]: a messages file begins with its [Messages] section"},
      {"its lines in another order", "Message2=Ready\r\n[Messages]\r\nMessage3=Save changes?\r\n",
       u"its first line is \"Message2=Ready\", not [Messages]"},
      {"a note before the section", "; English\r\n" + sound, u"its first line is \"; English\", not [Messages]"},
      {"the section in another letter case, blanks around it", " [messages]\t\r\nMessage2=Ready\r\nMessage3=Save changes?\r\n", u""},
      {"a NUL in a message", std::string("[Messages]\r\nMessage2=Re\0ady\r\n", 29), u"line 2 holds a NUL, a character no text holds"},
      // Lines are counted at LF alone: a CR ends none.
      {"a NUL behind a CR alone", std::string("[Messages]\nMessage2=Ready\rMessage3=Sa\0ve\r\n", 42),
       u"line 2 holds a NUL"},
      // A CR alone would cut a message in two, or join the lines into one.
      {"lines ended by LF and CR", "[Messages]\nMessage2=Ready\rMessage3=Save changes?\r\n",
       u"line 2 holds a CR that ends no line: a line must end with CR LF or LF"},
      // One that ends the file ends its last line: its LF was cut off.
      {"a CR that ends the file", sound + "Message4=Open\r", u""},
      {"lines ended by CR alone", "[Messages]\rMessage2=Ready\rMessage3=Save changes?\r",
       u"its lines end with CR alone; a line must end with CR LF or LF"},
      {"an escape", "[Messages]\r\n\r\nMessage2=\x1b[1mReady\r\n",
       u"line 3 holds the control character 0x1B, a character no text holds"},
      {"a message given twice", sound + "Message4=Open\r\nMessage3=Save the changes?\r\n",
       u"line 5 gives Message3 a second time; it is given first at line 3"},
      {"in another letter case", sound + "MESSAGE2=Ready.\r\n", u"line 4 gives MESSAGE2 a second time; it is given first at line 2"},
      {"in a second section of that name", sound + "[Other]\r\nMessage2=x\r\n[messages]\r\nMessage2=y\r\n",
       u"line 7 gives Message2 a second time; it is given first at line 2"},
      // A key no lookup asks for would leave its message unread unsaid.
      {"a leading zero", sound + "Message04=Open\r\n",
       u"line 4 gives the key Message04, which names no message: a message's key is Message and its number"},
      {"a key misspelt", sound + "Mesage4=Open\r\n", u"line 4 gives the key Mesage4, which names no message"},
      {"no number", sound + "Message=Open\r\n", u"line 4 gives the key Message, which"},
      {"a sign", sound + "Message+4=Open\r\n", u"line 4 gives the key Message+4, which"},
      {"more digits than any number", sound + "Message4294967298=Open\r\n", u"line 4 gives the key Message4294967298"},
      {"message 0 and a key in any case", sound + "Message0=Zero\r\nmessage10=Ten\r\n", u""},
      {"the same number in another section", sound + "[Other]\r\nMessage2=x\r\nMessage02=y\r\n", u""},
      {"tabs, and a mark of UTF-8", "\xEF\xBB\xBF" + sound + "Message5=a\tb\r\n", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream out(dir_ + "/messages.msg", std::ios::binary);
      out << c.bytes;
    }
    SetMessagesFile(U(dir_ + "/messages.msg"));
    const String fault = MessagesFileFault();
    EXPECT_EQ(fault.empty(), String(c.fault).empty()) << ToUtf8(fault);
    EXPECT_NE(fault.find(c.fault), String::npos) << ToUtf8(fault);
    if (fault.empty()) {
      EXPECT_EQ(GetMessageText(2), u"Ready");
      EXPECT_EQ(GetMessageText(3), u"Save changes?");
      if (c.bytes.ends_with(beyond)) EXPECT_EQ(GetMessageText(5), u"\u00D8 20 \u00D7 3");
      continue;
    }
    EXPECT_EQ(GetMessageText(2), u"");
    EXPECT_EQ(MessageOr(2, u"built-in"), u"built-in");
  }
  SetMessagesFile(u"");
}

// The language files are read only where they are regular files of the
// language's own folder: a link at a file's name, or a language folder that
// is a link, is not followed, and the built-in texts stand.
TEST_F(LanguageTest, ALinkInTheLanguageFoldersIsNotFollowed) {
  namespace fs = std::filesystem;
  const fs::path elsewhere = fs::path(dir_) / "elsewhere";
  const fs::path localization = fs::path(dir_) / "System" / "Localization";
  fs::create_directories(elsewhere);
  const auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  const std::vector<std::pair<std::string, std::string>> files = {
      {"FTest.frm", "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Read\r\n"},
      {"menu.mnu", "[Info]\r\nVerStr=KS0.9.0.1\r\n[File1]\r\nmnu=Read\r\nOpen1=Read\r\n"},
      {"messages.msg", "[Messages]\r\nMessage2=Read\r\n"}};
  for (const auto& [name, text] : files) write(elsewhere / name, text);
  // A language of regular files, one whose files are links to them, one
  // that is itself a link to their folder.
  fs::create_directories(localization / "Plain");
  fs::create_directories(localization / "Linked");
  for (const auto& [name, text] : files) {
    write(localization / "Plain" / name, text);
    fs::create_symlink(elsewhere / name, localization / "Linked" / name);
  }
  fs::create_directory_symlink(elsewhere, localization / "Folder");

  const struct {
    const char* language;
    bool read;
  } cases[] = {{"Plain", true}, {"Linked", false}, {"Folder", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    oEnviroment env;
    env.SystemFolder = U(dir_ + "/System/");
    env.Language = U(c.language);
    const String folder = LanguageFolder(env);
    const String expected = c.read ? u"Read" : u"built-in";

    std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                              [](TComponent* w) { FreeObject(w); });
    auto* form = static_cast<TTextComponent*>(window.get());
    form->SetCaption(u"built-in");
    ImportFormTexts(form, folder + u"FTest.frm");
    EXPECT_EQ(form->Caption(), expected);

    MainMenu mm;
    MenuItem* file = mm.root.Add(u"File1");
    MenuItem* open = file->Add(u"Open1");
    file->caption = open->caption = u"built-in";
    LocalizeMainMenu(&mm, folder + u"menu.mnu");
    EXPECT_EQ(file->caption, expected);
    EXPECT_EQ(open->caption, expected);

    SetMessagesFile(folder + u"messages.msg");
    EXPECT_EQ(MessageOr(2, u"built-in"), expected);
    // Told, not passed over as a missing file.
    const String fault = MessagesFileFault();
    EXPECT_EQ(fault.find(u"link, which is not followed") != String::npos, !c.read) << ToUtf8(fault);
    EXPECT_EQ(LanguageFileToRead(folder + u"messages.msg"), c.read ? folder + u"messages.msg" : String());
  }
  SetMessagesFile(u"");
}

// A folder at the messages file's name is told, the built-in texts
// standing; a missing file is an old language's, and says nothing.
TEST_F(LanguageTest, AFolderGivenAsTheMessagesFileIsTold) {
  std::filesystem::create_directory(dir_ + "/messages.msg");
  SetMessagesFile(U(dir_ + "/messages.msg"));
  EXPECT_EQ(MessagesFileFault(), u"it is a folder, not a file");
  EXPECT_EQ(MessageOr(2, u"built-in"), u"built-in");
  std::filesystem::remove(dir_ + "/messages.msg");
  EXPECT_EQ(MessagesFileFault(), u"");
  SetMessagesFile(u"");
}

// A link put at a window file's name just before the file is read is not
// followed either: the file is opened once, and the file opened is the one
// checked. The cache's clock, asked before the file is looked at, puts the
// link in place.
TEST_F(LanguageTest, ALinkPutAtTheNameBeforeTheReadIsNotFollowed) {
  namespace fs = std::filesystem;
  using language_detail::LanguageClock;
  struct ClockGuard {
    std::function<Int64()> saved = LanguageClock;
    ~ClockGuard() { LanguageClock = saved; }
  } guard;
  const std::string elsewhere = dir_ + "/elsewhere.frm";
  std::ofstream(elsewhere, std::ios::binary) << "[Form]\r\nVerStr=KS0.9.0.1\r\nCaption=Elsewhere\r\n";
  const String path = Write("FTest.frm", {"[Form]", "VerStr=KS0.9.0.1", "Caption=Own"});
  bool linked = false;
  LanguageClock = [&] {
    if (!linked) {
      linked = true;
      fs::remove(ToUtf8(path));
      fs::create_symlink(elsewhere, ToUtf8(path));
    }
    return guard.saved();
  };
  std::unique_ptr<TComponent, void (*)(TComponent*)> window(Make<TTextComponent>(nullptr, u"FTest"),
                                                            [](TComponent* w) { FreeObject(w); });
  auto* form = static_cast<TTextComponent*>(window.get());
  form->SetCaption(u"built-in");
  ImportFormTexts(form, path);
  ASSERT_TRUE(linked);
  EXPECT_EQ(form->Caption(), u"built-in");
}

// A message's parts are filled into the file's text; where a translator's
// text does not fit its parts (a number asked for where a text is given, or
// the other way round, a part left out or one asked for that is not there)
// the built-in text takes them, so that the user reads the whole message
// instead of a formatting error or one without the file and the reason.
TEST_F(LanguageTest, AFormattedMessageThatDoesNotFitItsPartsGivesWayToTheBuiltInText) {
  SetMessagesFile(Write("messages.msg", {"[Messages]", "Message310=%s, Zeile %d: %s", "Message311=Zeile %d: %s",
                                         "Message312=Zeile %s %s %s", "Message313=Zeile", "Message314=%s: %s",
                                         "Message316=%s, Zeile %d: %s %s", "Message317=%2:s (%0:s, Zeile %1:d)",
                                         "Message318=%0:s, Zeile %1:d: %0:s", "Message319=100%% %s, %d: %s"}));
  const struct {
    Integer n;
    const char16_t* fallback;
    const char16_t* expected;
  } cases[] = {
      {310, u"%s, line %d: %s", u"a.pos, Zeile 7: bad"},      // fits
      {311, u"line %s: %s", u"line a.pos: 7"},                 // %d given a text
      {312, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // a number asked for as a text
      {313, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // every part left out
      {314, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // one left out
      {316, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // one more asked for than given
      {317, u"%s, line %d: %s", u"bad (a.pos, Zeile 7)"},      // in another order: fits
      {318, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // one taken twice, the last never
      {319, u"%s, line %d: %s", u"100% a.pos, 7: bad"},        // "%%" is no part
      {315, u"%s, line %d: %s", u"a.pos, line 7: bad"},        // no text in the file
  };
  for (const auto& c : cases) {
    const String got = c.n == 311 ? FormatMessageOr(c.n, c.fallback, {String(u"a.pos"), IntToStr(7)})
                                  : FormatMessageOr(c.n, c.fallback, {String(u"a.pos"), 7, String(u"bad")});
    EXPECT_EQ(got, c.expected) << c.n;
  }
  SetMessagesFile(u"");
}

TEST(LanguageFolder, IsBuiltFromTheSystemFolderAndTheLanguage) {
  oEnviroment env;
  env.SystemFolder = u"/opt/kestrane/System/";
  env.Language = u"Deutsch";
  EXPECT_EQ(u"/opt/kestrane/System/Localization/Deutsch/", LanguageFolder(env));
}

// ---- Cursors ------------------------------------------------------------

TEST_F(LanguageTest, CursorsLoadIntoTheirSlots) {
  Application->Initialize();
  String system = U(KESTRANE_SOURCE_DIR "/program/System/");
  Screen->SetCursors(crZoomIn, nullptr);
  LoadCursorIntoSlot(crZoomIn, system + CursorFileName(crZoomIn));
  HCURSOR zoom = Screen->Cursors(crZoomIn);
  ASSERT_NE(nullptr, zoom);
  EXPECT_EQ(0, platform::StandardCursorId(zoom));
  EXPECT_EQ(32, platform::CursorSize(zoom).cx);

  // A missing file and a file that is no cursor both leave the slot alone.
  LoadCursorIntoSlot(crZoomIn, U(dir_ + "/missing.cur"));
  EXPECT_EQ(zoom, Screen->Cursors(crZoomIn));
  LoadCursorIntoSlot(crZoomIn, Write("broken.cur", {"not a cursor"}));
  EXPECT_EQ(zoom, Screen->Cursors(crZoomIn));
  Screen->SetCursors(crZoomOut, nullptr);
  HCURSOR standard = Screen->Cursors(crZoomOut);
  LoadCursorIntoSlot(crZoomOut, U(dir_ + "/missing.cur"));
  EXPECT_EQ(standard, Screen->Cursors(crZoomOut));

  SetScreenCursor(crZoomIn);
  EXPECT_EQ(crZoomIn, Screen->Cursor());
  SetScreenCursor(crDefault);
  Screen->SetCursors(crZoomIn, nullptr);
}

}  // namespace
