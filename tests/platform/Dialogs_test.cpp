// Filters of the file dialogs and the answers of boxes nobody can see.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include <vector>

#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/internal/MessageBoxQt.h"
#include "platform/internal/WindowQt.h"

namespace {

TEST(CommonDialogs, FiltersSplitIntoPairs) {
  using P = std::vector<std::pair<std::u16string, std::u16string>>;
  struct Case {
    std::u16string filter;
    P pairs;
  } cases[] = {
      {u"CNC files (*.cnc)|*.cnc|Text files (*.txt)|*.txt|All files (*.*)|*.*",
       {{u"CNC files (*.cnc)", u"*.cnc"}, {u"Text files (*.txt)", u"*.txt"}, {u"All files (*.*)", u"*.*"}}},
      {u"Drawings|*.kdr;*.ini", {{u"Drawings", u"*.kdr;*.ini"}}},
      {u"Unpaired|*.a|dangling", {{u"Unpaired", u"*.a"}}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::SplitFilter(c.filter), c.pairs);
}

// The dialog's filter box shows each pattern once: a description that names
// its patterns already is shown as it is.
TEST(CommonDialogs, FilterLinesNameTheirPatternsOnce) {
  using L = std::vector<std::u16string>;
  struct Case {
    std::u16string filter;
    L lines;
  } cases[] = {
      {u"CNC files (*.cnc)|*.cnc|Text files (*.txt)|*.txt|All files (*.*)|*.*",
       {u"CNC files (*.cnc)", u"Text files (*.txt)", u"All files (*.*)"}},
      {u"DXF files (*.dxf)|*.dxf|All files (*.*)|*.*", {u"DXF files (*.dxf)", u"All files (*.*)"}},
      {u"Drawings|*.kdr;*.ini", {u"Drawings (*.kdr *.ini)"}},
      {u"Drawings (*.kdr;*.ini)|*.kdr;*.ini", {u"Drawings (*.kdr *.ini)"}},
      {u"Pictures (old)|*.bmp", {u"Pictures (old) (*.bmp)"}},
      {u"|*.txt", {u"(*.txt)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FilterNames(c.filter), c.lines) << std::string(c.filter.begin(), c.filter.end());
}

TEST(CommonDialogs, BoxesWithoutAUserTakeTheAnswerThatChangesNothing) {
  ASSERT_FALSE(platform::InteractiveDialogs());
  struct Case {
    UINT type;
    int id;
  } cases[] = {{MB_OK, IDOK},         {MB_OKCANCEL, IDCANCEL},       {MB_YESNO | MB_ICONQUESTION, IDNO},
               {MB_YESNOCANCEL, IDCANCEL}, {MB_RETRYCANCEL, IDCANCEL}, {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, u"text", u"caption", c.type), c.id) << c.type;
  // A simple handler answers the general boxes too.
  auto old = platform::SetMessageBoxHandler(
      [](const std::string&, const std::string&, platform::MessageBoxKind k) {
        return k == platform::mbkQuestionYesNo ? platform::mbaYes : platform::mbaOk;
      });
  EXPECT_EQ(MessageBox(nullptr, u"Sure?", u"", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBox(nullptr, u"Go?", u"", MB_OKCANCEL), IDOK);
  platform::SetMessageBoxHandler(old);
  // Dialogs without a script are cancelled and keep their starting values.
  platform::DialogRequest r;
  r.kind = platform::dkColor;
  r.color = 0x123456;
  platform::DialogReply reply;
  EXPECT_FALSE(platform::RunCommonDialog(r, reply));
  EXPECT_EQ(reply.color, 0x123456u);
}

// A box with a short text is still wide enough for its whole caption in
// bold beside the frame's icon and three buttons (about 100 pixels).
TEST(CommonDialogs, AShortBoxLeavesRoomForItsCaption) {
  platform::internal::EnsureApplication();
  for (const char* title : {"Kestrane", "Kestrane - DXF import"}) {
    SCOPED_TRACE(title);
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(title));
    box.setText(QStringLiteral("Not imported:\n  CIRCLE: 1"));
    box.setIcon(QMessageBox::Information);
    box.setStandardButtons(QMessageBox::Ok);
    platform::internal::LeaveRoomForTheCaption(box);
    box.show();
    QApplication::processEvents();
    QFont bold = box.font();
    bold.setBold(true);
    EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 100);
    box.hide();
  }
}

TEST(MessageBeepTest, AnInstalledHandlerHearsEveryBeepUntilRemoved) {
  std::vector<UINT> Heard;
  auto Previous = platform::SetBeepHandler([&](UINT type) { Heard.push_back(type); });
  EXPECT_TRUE(MessageBeep(0));
  EXPECT_TRUE(MessageBeep(MB_ICONWARNING));
  platform::SetBeepHandler(Previous);
  EXPECT_TRUE(MessageBeep(0));  // the default sound off screen: nothing to hear
  EXPECT_EQ(Heard, (std::vector<UINT>{0, MB_ICONWARNING}));
}

}  // namespace

// A box beside its owner stands below it, else above, else to the right or
// the left; it never covers the owner where the screen leaves room, and
// never leaves the screen.
TEST(MessageBoxBeside, TheBoxStandsClearOfItsOwnerWhereTheScreenHasRoom) {
  const struct {
    const char* what;
    RECT owner;
    int x, y;
  } cases[] = {
      {"room below", RECT{{430}, {300}, {850}, {570}}, 490, 570},
      {"no room below", RECT{{430}, {600}, {850}, {870}}, 490, 500},
      {"a tall window: to the right", RECT{{100}, {50}, {520}, {850}}, 520, 400},
      {"at the right edge: to the left", RECT{{900}, {50}, {1280}, {850}}, 600, 400},
      {"room nowhere: the screen's bottom edge", RECT{{0}, {0}, {1280}, {900}}, 490, 800},
      {"half off the screen: held on it", RECT{{-200}, {300}, {100}, {570}}, 0, 570},
  };
  for (const auto& c : cases) {
    const POINT at = platform::BoxBesideWindow(c.owner, 300, 100, 1280, 900);
    EXPECT_EQ(at.x, c.x) << c.what;
    EXPECT_EQ(at.y, c.y) << c.what;
  }
}
