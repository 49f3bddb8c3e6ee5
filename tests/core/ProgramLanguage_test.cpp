// The language files and cursors shipped in program/System: every message
// the program cites, the version every window and menu file must carry, and
// cursor files that load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "platform/Cursors.h"

namespace {

namespace fs = std::filesystem;

const std::string kSystem = KESTRANE_SOURCE_DIR "/program/System";

// Every message number the program cites.
std::vector<Integer> CitedMessages() {
  std::vector<Integer> n = {2,  3,  4,  5,  6,  7,  8,  9,  10,  11,  15,  16,  17,  18,  20,  21,  50,
                            60, 65, 70, 80, 81, 82, 83, 100, 101, 215, 216, 217, 220, 221, 222, 223,
                            225, 226, 227, 228, 999};
  for (Integer i = 200; i <= 210; ++i) n.push_back(i);
  return n;
}

TEST(ProgramLanguageFiles, EnglishHasEveryCitedMessage) {
  fs::path file = kSystem + "/Localization/English/messages.msg";
  ASSERT_TRUE(fs::exists(file));
  TIniFile ini(FromUtf8(file.string()));
  for (Integer n : CitedMessages())
    EXPECT_FALSE(Trim(ini.ReadString(u"Messages", u"Message" + IntToStr(n), u"")).empty()) << "message " << n;
}

// Calls f with every source file of the program's folders, by its path
// from the source folder.
void ForEachSource(const std::function<void(const std::string& where, const std::string& text)>& f) {
  for (const char* folder : {"app", "cam", "core", "drawing", "classlib", "platform", "ui", "scene3d"}) {
    const fs::path root = fs::path(KESTRANE_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      f(entry.path().lexically_relative(KESTRANE_SOURCE_DIR).string(), text);
    }
  }
}

// A text the code reads by its number is in the English file: the built-in
// fallback is for a damaged file, not a text only the code holds.
TEST(ProgramLanguageFiles, EveryNumberTheCodeReadsIsInTheEnglishFile) {
  TIniFile ini(FromUtf8(kSystem + "/Localization/English/messages.msg"));
  const std::regex cited(R"((?:MessageOr|GetMessageText)\(\s*(\d+)\s*[,)])");
  size_t found = 0;
  ForEachSource([&](const std::string& where, const std::string& text) {
    for (auto m = std::sregex_iterator(text.begin(), text.end(), cited); m != std::sregex_iterator(); ++m) {
      ++found;
      const String n = FromUtf8((*m)[1].str());
      EXPECT_FALSE(Trim(ini.ReadString(u"Messages", u"Message" + n, u"")).empty())
          << where << " reads message " << ToUtf8(n);
    }
  });
  EXPECT_GT(found, 50u) << "the code's numbered texts were not found";
}

// The text of a C++ string literal's body as the program holds it.
std::string Unescaped(const std::string& body) {
  std::string text;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      text += body[i];
      continue;
    }
    const char c = body[++i];
    text += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return text;
}

// A built-in fallback reads as the English file's text: a user whose
// messages file is missing sees what everyone else sees. A messages file
// keeps no blank at either end of a text, so neither may a fallback.
TEST(ProgramLanguageFiles, EveryBuiltInFallbackIsTheEnglishText) {
  TIniFile ini(FromUtf8(kSystem + "/Localization/English/messages.msg"));
  const std::string literal = R"re(u"((?:[^"\\]|\\.)*)")re";
  // MessageOr(N, u"...") and FormatMessageOr(N, u"...", {...}) wherever
  // they are called, a long text split into literals the compiler joins
  // among them, and the switch of a BuiltInMessage routine ("case N: return
  // u"...";").
  const std::regex messageOr(R"(MessageOr\(\s*(\d+)\s*,\s*((?:)" + literal + R"(\s*)+)[,)])");
  const std::regex oneLiteral(literal);
  auto joined = [&](const std::string& literals) {
    std::string text;
    for (auto m = std::sregex_iterator(literals.begin(), literals.end(), oneLiteral); m != std::sregex_iterator(); ++m)
      text += Unescaped((*m)[1].str());
    return text;
  };
  const std::regex builtIn(R"(case\s+(\d+)\s*:\s*return\s+)" + literal + R"(\s*;)");
  size_t found = 0;
  ForEachSource([&](const std::string& where, const std::string& text) {
    auto check = [&](const std::string& number, const std::string& fallback) {
      ++found;
      EXPECT_EQ(ToUtf8(ini.ReadString(u"Messages", u"Message" + FromUtf8(number), u"")), fallback)
          << where << ": the fallback of message " << number;
    };
    for (auto m = std::sregex_iterator(text.begin(), text.end(), messageOr); m != std::sregex_iterator(); ++m)
      check((*m)[1].str(), joined((*m)[2].str()));
    for (size_t at = text.find("String BuiltInMessage("); at != std::string::npos;
         at = text.find("String BuiltInMessage(", at + 1)) {
      const std::string body = text.substr(at, text.find("\n}", at) - at);
      for (auto m = std::sregex_iterator(body.begin(), body.end(), builtIn); m != std::sregex_iterator(); ++m)
        check((*m)[1].str(), Unescaped((*m)[2].str()));
    }
  });
  EXPECT_GT(found, 30u) << "the code's fallbacks were not found";
}

// The parts a FormatMessageOr call gives, counted from the '{' that opens
// its list: the commas outside every inner bracket and literal, plus one.
size_t PartsFrom(const std::string& text, size_t open) {
  size_t parts = 0, depth = 0;
  bool any = false;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\') ++i;
      any = true;
    } else if (c == '(' || c == '{' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']' || (c == '}' && depth > 0)) {
      --depth;
    } else if (c == '}') {
      return any ? parts + 1 : 0;
    } else if (c == ',' && depth == 0) {
      ++parts;
    } else if (c > ' ') {
      any = true;
    }
  }
  return 0;
}

// Every shipped text of a message with parts takes each of them once: a
// text that leaves one out, or asks for one more, is not used (the built-in
// text is), so a shipped one must fit or the English file would never show.
TEST(ProgramLanguageFiles, EveryShippedTextWithPartsTakesEachOfThem) {
  TIniFile ini(FromUtf8(kSystem + "/Localization/English/messages.msg"));
  const std::regex call(R"(FormatMessageOr\(\s*(\d+)\s*,\s*(?:u"(?:[^"\\]|\\.)*"\s*)+,\s*\{)");
  const std::regex placeholder(R"(%%|%-?\d*(?:\.\d*)?[a-zA-Z])");
  size_t found = 0;
  ForEachSource([&](const std::string& where, const std::string& text) {
    for (auto m = std::sregex_iterator(text.begin(), text.end(), call); m != std::sregex_iterator(); ++m) {
      ++found;
      const size_t parts = PartsFrom(text, static_cast<size_t>(m->position(0) + m->length(0) - 1));
      const std::string shipped = ToUtf8(ini.ReadString(u"Messages", u"Message" + FromUtf8((*m)[1].str()), u""));
      size_t taken = 0;
      for (auto p = std::sregex_iterator(shipped.begin(), shipped.end(), placeholder); p != std::sregex_iterator(); ++p)
        if (p->str() != "%%") ++taken;
      EXPECT_EQ(taken, parts) << where << ": message " << (*m)[1].str() << " \"" << shipped << "\"";
    }
  });
  EXPECT_GT(found, 40u) << "the code's messages with parts were not found";
}

// The Tools menu's three preference items do nothing: a text that sends
// the user to the preferences names the way that opens them, the
// application button's Preferences, in the English file and in every text
// the code holds.
TEST(ProgramLanguageFiles, EveryTextThatSendsToThePreferencesNamesTheWayThere) {
  const std::string way = "the application button's Preferences";
  const std::regex nowhere("in the preferences", std::regex::icase);
  TIniFile ini(FromUtf8(kSystem + "/Localization/English/messages.msg"));
  TStringList numbers;
  ini.ReadSection(u"Messages", &numbers);
  size_t sending = 0;
  for (Integer i = 0; i < numbers.Count(); ++i) {
    const std::string text = ToUtf8(ini.ReadString(u"Messages", numbers.Strings(i), u""));
    EXPECT_FALSE(std::regex_search(text, nowhere)) << ToUtf8(numbers.Strings(i)) << ": " << text;
    sending += text.find(way) != std::string::npos;
  }
  // The run file, the chuck and the tailstock: chosen there, or to be.
  for (Integer n : {283, 290, 292, 411, 879, 899, 970, 971})
    EXPECT_NE(ToUtf8(ini.ReadString(u"Messages", u"Message" + IntToStr(n), u"")).find(way), std::string::npos)
        << "message " << n;
  EXPECT_GE(sending, 8u);
  const std::regex literal(R"re(u"((?:[^"\\]|\\.)*)")re");
  ForEachSource([&](const std::string& where, const std::string& text) {
    for (auto m = std::sregex_iterator(text.begin(), text.end(), literal); m != std::sregex_iterator(); ++m)
      EXPECT_FALSE(std::regex_search((*m)[1].str(), nowhere)) << where << ": " << (*m)[1].str();
  });
}

TEST(ProgramLanguageFiles, WindowAndMenuFilesCarryTheVersionTheReaderExpects) {
  fs::path root = kSystem + "/Localization";
  ASSERT_TRUE(fs::exists(root / "English" / "menu.mnu"));
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    TIniFile ini(FromUtf8(entry.path().string()));
    if (ext == ".frm") {
      EXPECT_EQ(LanguageVersionText, ini.ReadString(u"Form", u"VerStr", u"")) << entry.path();
      ++checked;
    } else if (ext == ".mnu") {
      EXPECT_EQ(LanguageVersionText, ini.ReadString(u"Info", u"VerStr", u"")) << entry.path();
      ++checked;
    }
  }
  EXPECT_GE(checked, 1);
}

// The shipped window files hold no damaged value: the program starts
// without a warning about its own files.
TEST(ProgramLanguageFiles, TheShippedWindowFilesHoldNoDamagedValue) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kSystem + "/Localization")) {
    if (!entry.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(entry.path()))
      if (file.is_regular_file() && file.path().extension() == ".frm") ++checked;
    const std::vector<String> faults = WindowFileFaults(FromUtf8(entry.path().string()));
    for (const String& f : faults) ADD_FAILURE() << ToUtf8(f);
  }
  EXPECT_GE(checked, 10) << "the window files were not found";
}

// The shipped messages file reads whole: no message given twice, nothing
// its format does not hold.
TEST(ProgramLanguageFiles, TheShippedMessagesFileIsRead) {
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kSystem + "/Localization")) {
    if (!entry.is_directory() || !fs::exists(entry.path() / "messages.msg")) continue;
    ++checked;
    SetMessagesFile(FromUtf8((entry.path() / "messages.msg").string()));
    EXPECT_EQ(ToUtf8(MessagesFileFault()), "") << entry.path();
    EXPECT_FALSE(GetMessageText(2).empty()) << entry.path();
  }
  SetMessagesFile(u"");
  EXPECT_GE(checked, 1);
}

TEST(ProgramLanguageFiles, TheFiveCursorsLoad) {
  Application->Initialize();
  for (Integer slot = crNormalCursor; slot <= crZoomOut; ++slot) {
    String name = CursorFileName(slot);
    ASSERT_FALSE(name.empty()) << slot;
    String path = FromUtf8(kSystem + "/") + name;
    ASSERT_TRUE(fs::exists(ToUtf8(path))) << ToUtf8(name);
    HCURSOR cursor = nullptr;
    EXPECT_NO_THROW(cursor = platform::LoadCursorFile(path)) << ToUtf8(name);
    ASSERT_NE(nullptr, cursor) << ToUtf8(name);
    SIZE size = platform::CursorSize(cursor);
    POINT hot = platform::CursorHotspot(cursor);
    EXPECT_EQ(32, size.cx);
    EXPECT_EQ(32, size.cy);
    EXPECT_TRUE(hot.x >= 0 && hot.x < size.cx && hot.y >= 0 && hot.y < size.cy) << ToUtf8(name);
    // The hot spot of a pointer sits on its drawn tip; the others in their middle.
    EXPECT_NE(0u, platform::CursorPixel(cursor, hot.x, hot.y) >> 24) << ToUtf8(name);
    DestroyCursor(cursor);
  }
  EXPECT_TRUE(CursorFileName(0).empty());
  EXPECT_TRUE(CursorFileName(6).empty());
}

}  // namespace
