// Filters of the file dialogs and the answers of boxes nobody can see.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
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

// The frame the window system reports for a window being configured can be
// its edges around no window at all: the box still stands clear of the
// whole window, on whichever screen the window is.
TEST(MessageBoxBeside, AFrameReportedSmallerThanItsWindowIsTakenAsTheWindow) {
  const struct {
    const char* what;
    QRect frame;
    QSize window;
    QRect screen;
    QPoint at;
  } cases[] = {
      {"a frame around its window", QRect(430, 300, 420, 270), QSize(400, 240), QRect(0, 0, 1280, 900), {490, 570}},
      {"the frame's edges around no window", QRect(430, 300, 8, 30), QSize(420, 270), QRect(0, 0, 1280, 900),
       {490, 570}},
      {"a window narrower than told, on a second screen", QRect(1710, 300, 420, 2), QSize(300, 270),
       QRect(1280, 0, 1280, 900), {1770, 570}},
  };
  for (const auto& c : cases) {
    const QPoint at = platform::internal::BoxBesideFrame(c.frame, c.window, QSize(300, 100), c.screen);
    EXPECT_EQ(at.x(), c.at.x()) << c.what;
    EXPECT_EQ(at.y(), c.at.y()) << c.what;
  }
}

// A box that lays its text out again as it shows, or is given a longer text,
// changes its size after it was placed: it is placed again for the size it
// shows at, still clear of its parent's window.
TEST(MessageBoxBeside, ABoxIsPlacedAgainWhenItsSizeChanges) {
  platform::internal::EnsureApplication();
  QWidget owner;
  const QRect screen = owner.screen() ? owner.screen()->geometry() : QRect(0, 0, 1024, 768);
  // Near the screen's bottom: the box stands above the window, so its
  // height decides where it stands, and its width where it is centred.
  owner.setGeometry(screen.left() + 200, screen.bottom() - 200, 400, 150);
  owner.show();
  QApplication::processEvents();
  QMessageBox box(&owner);
  box.setText(QStringLiteral("A short text."));
  box.setStandardButtons(QMessageBox::Ok);
  platform::internal::BesideParent placed(box, &owner);
  const auto clearAbove = [&](const char* when) {
    SCOPED_TRACE(when);
    const QRect frame = owner.frameGeometry();
    const QRect shown(box.pos(), box.size());
    EXPECT_EQ(shown.bottom() + 1, frame.top()) << "right above the window";
    EXPECT_LE(std::abs(shown.center().x() - frame.center().x()), 1) << "centred on it";
  };
  box.show();
  QApplication::processEvents();
  clearAbove("shown");
  const QSize before = box.size();
  box.setText(QStringLiteral("A much longer text, of many more words than the first,\nand of a second line,\n"
                             "and of a third line too."));
  box.adjustSize();
  QApplication::processEvents();
  ASSERT_NE(box.size(), before) << "the box kept its size";
  clearAbove("grown");
  box.hide();
}
