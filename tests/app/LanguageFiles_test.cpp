// Every text a window shows from its own definition has its line in the
// window's English language file, so that a translation can replace it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/FAbout.h"
#include "app/FCAMC.h"
#include "app/FImport.h"
#include "app/FLayers.h"
#include "app/FNewDrawing.h"
#include "app/FOpenDialog.h"
#include "app/FPoints.h"
#include "app/FPrefs.h"
#include "app/FPreview.h"
#include "app/FPrintForm.h"
#include "app/FProperties.h"
#include "app/FProportions.h"
#include "app/FSimulationSetup.h"
#include "app/FSplash.h"
#include "app/FWorking.h"
#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/IniFiles.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/pager/AdvOfficePager.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

String EnglishFile(const String& window) {
  return FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English").string()) + u"/" + window +
         u".frm";
}

// The section the language reader looks in for a component's caption, or
// empty for a class it gives no caption. The reader goes by the exact class
// name: a subclass keeps the text it was built with.
String SectionOf(TComponent* c) {
  static const std::set<std::u16string> kCaptioned = {
      u"TLabel",         u"TSpeedButton",   u"TToolButton",       u"TTabSheet",         u"TRadioButton",
      u"TCheckBox",      u"TGroupBox",      u"TAdvGlowButton",    u"TAdvToolBarButton", u"TAdvToolBar",
      u"TAdvPage",       u"TAdvOfficePage"};
  const String cls = c->ClassName();
  return kCaptioned.count(std::u16string(cls)) ? cls : String();
}

// The text a component shows: a pager page keeps its caption apart from
// the control's own.
String ShownCaption(TComponent* c) {
  if (auto* page = dynamic_cast<TAdvOfficePage*>(c)) return page->Caption();
  if (auto* control = dynamic_cast<TControl*>(c)) return control->Caption();
  return String();
}

struct TWindowCase {
  const char* file;
  std::function<TForm*()> make;
  // Texts the window writes itself (units, page numbers, arrow glyphs,
  // numbered messages).
  std::set<std::u16string> ownTexts;
};

}  // namespace

TEST(LanguageFiles, EveryCaptionOfAWindowHasItsLineInTheEnglishFile) {
  Frame();
  const std::vector<TWindowCase> cases = {
      {"FProportions", [] { return static_cast<TForm*>(CreateObject<TFProportions>(nullptr, static_cast<TToolWindowHost*>(nullptr))); }, {}},
      {"FLayers", [] { return static_cast<TForm*>(CreateObject<TFLayers>(nullptr, static_cast<TToolWindowHost*>(nullptr))); }, {}},
      {"FProperties", [] { return static_cast<TForm*>(CreateObject<TFProperties>(nullptr, static_cast<TToolWindowHost*>(nullptr))); }, {}},
      // The radius note is a numbered message.
      {"FPoints", [] { return static_cast<TForm*>(CreateObject<TFPoints>(nullptr, static_cast<TToolWindowHost*>(nullptr))); },
       {u"RadiusNote"}},
      {"FNewDrawing", [] { return static_cast<TForm*>(CreateObject<TFNewDrawing>(nullptr)); },
       {u"Label2", u"Label3", u"Label4"}},
      {"FPrefs", [] { return static_cast<TForm*>(CreateObject<TFPrefs>(nullptr)); }, {u"Label8", u"Label9"}},
      {"FImport", [] { return static_cast<TForm*>(CreateObject<TFImport>(nullptr)); }, {}},
      {"FPrintForm", [] { return static_cast<TForm*>(CreateObject<TFPrintForm>(nullptr)); },
       {u"Label2", u"SpeedButton4", u"SpeedButton5", u"SpeedButton6", u"SpeedButton7"}},
      {"FOpenDialog", [] { return static_cast<TForm*>(CreateObject<TFOpenDialog>(nullptr)); },
       {u"SpeedButton3", u"SpeedButton4", u"SpeedButton5", u"SpeedButton6"}},
      {"FSaveDialog", [] { return static_cast<TForm*>(CreateObject<TFOpenDialog>(nullptr)); },
       {u"SpeedButton3", u"SpeedButton4", u"SpeedButton5", u"SpeedButton6"}},
      {"FPreview", [] { return static_cast<TForm*>(CreateObject<TFPreview>(nullptr)); }, {}},
      {"FAbout", [] { return static_cast<TForm*>(CreateObject<TFAbout>(nullptr)); }, {}},
      {"FCAMC", [] { return static_cast<TForm*>(CreateObject<TFCAMC>(nullptr)); }, {}},
      {"FSimulationSetup", [] { return static_cast<TForm*>(CreateObject<TFSimulationSetup>(nullptr)); }, {}},
      {"FSplash", [] { return static_cast<TForm*>(CreateObject<TFSplash>(nullptr)); }, {}},
      {"FWorking", [] { return static_cast<TForm*>(CreateObject<TFWorking>(nullptr)); }, {}},
  };
  for (const TWindowCase& c : cases) {
    SCOPED_TRACE(c.file);
    TForm* form = c.make();
    TIniFile ini(EnglishFile(FromUtf8(c.file)));
    EXPECT_EQ(ini.ReadString(u"Form", u"VerStr", String()), u"KS0.9.0.1");
    EXPECT_FALSE(ini.ReadString(u"Form", u"Caption", String()).empty());
    // A text never holds its own key again (a line pasted twice).
    auto sections = std::make_unique<TStringList>();
    ini.ReadSections(sections.get());
    for (Integer k = 0; k < sections->Count(); ++k) {
      auto keys = std::make_unique<TStringList>();
      ini.ReadSection(sections->Strings(k), keys.get());
      for (Integer j = 0; j < keys->Count(); ++j) {
        const String value = ini.ReadString(sections->Strings(k), keys->Strings(j), String());
        EXPECT_EQ(value.find(keys->Strings(j) + u"="), String::npos)
            << ToUtf8(sections->Strings(k)) << " " << ToUtf8(keys->Strings(j)) << "=" << ToUtf8(value);
      }
    }
    for (Integer i = 0; i < form->ComponentCount(); ++i) {
      TComponent* comp = form->Components(i);
      const String section = SectionOf(comp);
      const String shown = ShownCaption(comp);
      if (section.empty() || shown.empty()) continue;
      if (c.ownTexts.count(std::u16string(comp->Name()))) continue;
      EXPECT_TRUE(ini.ValueExists(section, comp->Name()))
          << ToUtf8(section) << " " << ToUtf8(comp->Name()) << " shows \"" << ToUtf8(shown) << "\"";
    }
    FreeObject(form);
  }
}

// Every window class the program declares has its English file, found by
// reading the program's own headers, so that a window added later without
// one is caught; and every window file belongs to a window.
TEST(LanguageFiles, EveryWindowOfTheProgramHasItsEnglishFile) {
  const fs::path app = fs::path(KESTRANE_SOURCE_DIR) / "app";
  const fs::path english = fs::path(KESTRANE_SOURCE_DIR) / "program/System/Localization/English";
  // The drawing window's caption is its file's path, and it shows no other
  // text; the file dialog's save mode has a file of its own.
  const std::set<std::string> withoutFile = {"FCADMain"};
  const std::set<std::string> extraFiles = {"FSaveDialog"};
  std::set<std::string> windows;
  for (const fs::directory_entry& e : fs::directory_iterator(app)) {
    if (e.path().extension() != ".h") continue;
    const std::string text = ReadBytes(e.path().string());
    for (size_t at = text.find("\nclass T"); at != std::string::npos; at = text.find("\nclass T", at + 1)) {
      const size_t name = at + 7, end = text.find_first_of(" :", name);
      const size_t line = text.find('\n', name);
      const std::string head = text.substr(name, line - name);
      // A window: derived from a form class of the class library or the ribbon.
      if (head.find("public TForm") == std::string::npos && head.find("public TAdvToolBarForm") == std::string::npos)
        continue;
      windows.insert(text.substr(name + 1, end - name - 1));  // the file drops the T
    }
  }
  ASSERT_GE(windows.size(), 17u) << "the headers were not read";
  for (const std::string& w : windows) {
    if (withoutFile.count(w)) continue;
    EXPECT_TRUE(fs::is_regular_file(english / (w + ".frm"))) << w << " has no English window file";
  }
  for (const fs::directory_entry& e : fs::directory_iterator(english)) {
    if (e.path().extension() != ".frm") continue;
    const std::string w = e.path().stem().string();
    EXPECT_TRUE(windows.count(w) || extraFiles.count(w)) << e.path().filename() << " belongs to no window";
  }
}

TEST(LanguageFiles, TheMainWindowsRibbonTakesEveryTextFromTheEnglishFile) {
  TFMain* main = Frame();
  TIniFile ini(EnglishFile(u"FMain"));
  Integer buttons = 0;
  for (Integer i = 0; i < main->ComponentCount(); ++i) {
    TComponent* comp = main->Components(i);
    const String section = SectionOf(comp);
    auto* control = dynamic_cast<TControl*>(comp);
    if (section.empty() || !control) continue;
    SCOPED_TRACE(ToUtf8(section + u" " + comp->Name()));
    // The quick access toolbar's buttons show pictures only.
    const bool pictureOnly = control->Parent() == static_cast<TWinControl*>(main->AdvQuickAccessToolBar1);
    if (!pictureOnly) {
      EXPECT_TRUE(ini.ValueExists(section, comp->Name())) << "caption";
    }
    if (section == u"TAdvGlowButton" || section == u"TAdvToolBarButton") {
      ++buttons;
      EXPECT_TRUE(ini.ValueExists(section, comp->Name() + u"H")) << "hint";
    }
  }
  EXPECT_EQ(buttons, 40) << "37 on the ribbon, 3 on the quick access toolbar";
  // A key under the other button class's section would set nothing: every
  // key names a component of its section's class.
  for (const char16_t* section : {u"TAdvGlowButton", u"TAdvToolBarButton", u"TAdvToolBar", u"TAdvPage"}) {
    auto keys = std::make_unique<TStringList>();
    ini.ReadSection(section, keys.get());
    for (Integer j = 0; j < keys->Count(); ++j) {
      String name = keys->Strings(j);
      TComponent* comp = main->FindComponent(name);
      if (!comp && !name.empty() && name.back() == u'H') comp = main->FindComponent(name.substr(0, name.size() - 1));
      EXPECT_TRUE(comp && SectionOf(comp) == section) << ToUtf8(section) << " " << ToUtf8(name);
    }
  }
}

// The key tips of the main window's language file: each names a page, a
// glow button, a toolbar button, the application button or a group, and none on a page can
// be typed on the way to another (equal, or the start of another).
TEST(LanguageFiles, TheMainWindowsKeyTipsNameItsControlsAndNeverShadowEachOther) {
  TFMain* main = Frame();
  TIniFile ini(EnglishFile(u"FMain"));
  auto keys = std::make_unique<TStringList>();
  ini.ReadSection(u"KeyTips", keys.get());
  ASSERT_GT(keys->Count(), 0);
  // Tips typed at one level: the tabs with the application button, then the
  // buttons and groups of each page.
  std::map<String, std::vector<std::pair<String, String>>> levels;
  for (Integer i = 0; i < keys->Count(); ++i) {
    const String name = keys->Strings(i);
    const String tip = UpperCase(Trim(ini.ReadString(u"KeyTips", name, String())));
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_FALSE(tip.empty());
    TComponent* c = main->FindComponent(name);
    ASSERT_NE(c, nullptr);
    String level;
    if (dynamic_cast<TAdvPage*>(c) || c == main->AdvShapeButton2) {
      level = u"tabs";
    } else {
      auto* control = dynamic_cast<TControl*>(c);
      ASSERT_TRUE(dynamic_cast<TAdvGlowButton*>(c) || dynamic_cast<TAdvToolBarButton*>(c) ||
                  dynamic_cast<TAdvToolBar*>(c));
      TWinControl* p = control->Parent();
      while (p && !dynamic_cast<TAdvPage*>(p)) p = p->Parent();
      ASSERT_NE(p, nullptr);
      level = p->Name();
    }
    levels[level].push_back({name, tip});
  }
  // Every button of the View group can be reached by its key tip.
  for (const char16_t* view : {u"PropertiesBtn", u"LayersBtn", u"Tool_ShowRefPoint", u"PointsBtn",
                               u"ProportionsBtn", u"chngDrawingProps"})
    EXPECT_GE(keys->IndexOf(view), 0) << ToUtf8(view) << " has no key tip";
  for (const auto& [level, tips] : levels)
    for (const auto& [a, ta] : tips)
      for (const auto& [b, tb] : tips)
        if (a != b) {
          EXPECT_NE(tb.compare(0, ta.size(), ta), 0) << ToUtf8(level + u": " + a + u" " + ta + u" / " + b + u" " + tb);
        }
}

// The coordinate window has one name: its caption, its ribbon button and
// the button's hint say the same.
TEST(LanguageFiles, TheCoordinateWindowHasOneName) {
  TIniFile window(EnglishFile(u"FProportions"));
  TIniFile main(EnglishFile(u"FMain"));
  const String name = window.ReadString(u"Form", u"Caption", String());
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(main.ReadString(u"TAdvToolBarButton", u"ProportionsBtn", String()), name);
  EXPECT_NE(main.ReadString(u"TAdvToolBarButton", u"ProportionsBtnH", String()).find(name), String::npos);
}

TEST(LanguageFiles, TheFileDialogNamesItsButtonAfterItsMode) {
  Frame();
  TDrawSetup setup;
  const std::string dir = kestrane_test::MakeTempDir("language-dialog");
  const String english = ExtractFilePath(EnglishFile(u"FOpenDialog"));
  struct Case {
    bool save;
    const char16_t* caption;
    const char16_t* ok;
  } cases[] = {{false, u"Open file ...", u"&Open"}, {true, u"Save file as ...", u"&Save"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.save);
    auto* dlg = CreateObject<TFOpenDialog>(nullptr);
    dlg->Setup = &setup;
    dlg->LanguagePath = english;
    dlg->SaveDialog = c.save;
    dlg->InitialDir = FromUtf8(dir) + u"/";
    dlg->FormShow();
    EXPECT_EQ(dlg->Caption(), c.caption);
    EXPECT_EQ(dlg->OKBtn->Caption(), c.ok);
    FreeObject(dlg);
  }
  fs::remove_all(dir);
}
