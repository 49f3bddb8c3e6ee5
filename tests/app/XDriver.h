#pragma once
// The built program on a virtual X server of its own, driven by real X input
// events as a person drives it, with screenshots of its steps kept in the
// build folder. The window system's own headers stay out of here: their
// names clash with the class library's.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/VirtualX.h"

struct _XDisplay;  // the window system's Display
union _XEvent;     // and its XEvent

namespace app_test {

// Whether this machine has the virtual X server and xdotool.
bool CanDriveProgramOnX();

// The program starts from its default settings and window placement, not
// from what an earlier run left beside it.
void ForgetProgramSettings();

// A new empty folder under the temporary folder, named after the prefix and
// this process; the test removes it when it passed.
std::filesystem::path NewWorkFolder(const std::string& prefix);

// A file's bytes.
std::string ReadFile(const std::filesystem::path& p);

class XDriver {
public:
  XDriver() = default;
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;
  // Closes the connection, then ends the program (when it still runs) and
  // the server.
  ~XDriver();

  std::string display;      // the server's name, ":N"
  _XDisplay* d = nullptr;   // this test's own connection to it
  kestrane_test::Child server, program, windowManager;
  // Set before Launch: a window manager (openbox) runs on the server, so
  // focus, stacking and frames are as a user has them. Window positions are
  // then those of the clients inside their frames.
  bool withWindowManager = false;
  // The window manager's command line, run through the search path. A test
  // may put a stand-in in front of openbox (a shell that prints a known
  // line, then runs it) to see what the manager printed reach a failure.
  std::vector<std::string> windowManagerCommand{"openbox", "--sm-disable"};
  std::filesystem::path shots;
  // The program's folder for this driver: the built program and a copy of
  // its files, with a settings file and undo folder of its own, so that
  // copies of a test run side by side share nothing.
  std::filesystem::path programFolder;
  int shot = 0;
  // Clicks, WaitPixel and Count are at points relative to this screen
  // position (a window's client origin, see Locate).
  int left = 0, top = 0;
  bool windowManagerEnded = false;
  // What the window manager printed (shown when it ends during the test).
  std::filesystem::path windowManagerLog;

  // Screenshots go to a folder of this run (run-<process id>) inside the
  // folder of the name beside the test binaries; the folders of runs that
  // have ended are removed first.
  void KeepShotsIn(const std::string& folder);
  // Starts a 1024x768 virtual X server (with the window manager when asked
  // for), the program on it with the arguments, and opens this test's
  // connection to the server.
  void Launch(const std::vector<std::string>& args = {});
  // Launch, then waits for the main window and lets it settle.
  void Start(const std::vector<std::string>& args = {});

  static void Pause(int ms);
  // xdotool with the arguments on the server.
  void Run(const std::string& args);
  // A click (count > 1: so many in quick succession) at the point. It
  // returns once the program has dealt with it (Settled), and a click that
  // follows is a click of its own, never taken with this one for a double
  // click.
  void Click(int x, int y, int count = 1);
  // Waits until the program has dealt with all input sent so far and with
  // what that input set going, and waits for more: the window manager has
  // dealt with it first (where one runs), then the program answers a
  // question sent after it (see platform/internal/InputSettled.h). What the
  // program drew and asked of the server by then, the server has done. An
  // ended program has settled.
  bool Settled(int seconds = kBound);
  // The X server's time now, in its milliseconds (the time input events
  // carry), asked through this test's own connection; 0 when it gave none.
  unsigned long ServerTime(int seconds = kBound);
  // Menu bar entries and their items, in pixels of the frame at the screen's
  // top left corner: the item is clicked once its menu is shown.
  void Menu(int barX, int itemY);
  // Every wait below ends on what it waits for; its bound is only how long
  // a run that will never see it goes on, far above what a loaded machine
  // takes (CI runs on two busy cores beside other jobs).
  static constexpr int kBound = 120;
  // The visible windows whose title starts with the text (ending in '$':
  // is the text), asked of the server through this test's own connection:
  // a command that could not run is never taken for a window gone.
  std::vector<unsigned long> Windows(const std::string& title);
  // Waits for a visible top-level window whose title starts with the text.
  bool WaitTitle(const std::string& title, int seconds = kBound);
  // Waits until no visible window's title starts with the text.
  bool WaitGone(const std::string& title, int seconds = kBound);
  // Waits until the keyboard's focus is in the window whose title starts
  // with the text (ending in '$': is the text): a key pressed then reaches it.
  bool WaitFocused(const std::string& title, int seconds = kBound);
  // Clicks at (x, y) and waits until a window that was not shown before
  // the click (a menu, a submenu) covers the point (atX, atY): a click
  // there before it is shown lands on what lies under it. Points relative
  // to left and top.
  bool ClickOpening(int x, int y, int atX, int atY, int seconds = kBound);
  // How many windows the screen shows (the window manager's frames where it
  // runs, and popups: menus, hints): a popup opened or closed changes it.
  int ShownWindowCount();
  // Those windows, bottom to top.
  std::vector<unsigned long> ShownWindows();
  // Whether the keyboard's focus is now in the window whose title starts
  // with the text (ending in '$': is the text).
  bool Focused(const std::string& title);
  // Clicks at (x, y) and waits until the pixels around (atX, atY) change:
  // the click has taken effect there (a ribbon page shown) before the next
  // input, which would otherwise land on what stood there before.
  bool ClickChanging(int x, int y, int atX, int atY, int seconds = kBound);
  // Waits until the pixels around (atX, atY) are painted (not all black),
  // then until the program has settled (Settled): a window just shown there
  // has drawn itself whole, so what is read next is what it shows. What a
  // timer of the program's draws later (a fade, a hint) is not waited for.
  bool WaitPainted(int atX, int atY, int seconds = kBound);
  // Asks the window manager for a change of the window's state that nothing
  // looks at, and back, and waits for both: it deals with requests in turn,
  // so by then it has dealt with all input and requests sent before (a
  // click, a request to minimise). False when it did not answer.
  bool WindowManagerAnswered(unsigned long window, int seconds = kBound);
  // Waits until the condition holds (what the screen shows, a file's state).
  // Where the window manager of a driver has ended, every wait fails at
  // once: what it waits for (a frame, the focus) will not come.
  static bool WaitUntil(const std::function<bool()>& done, int seconds = kBound);
  // Whether the window manager this driver started has ended; the first
  // time this is seen the test fails, saying so.
  bool WindowManagerEnded();
  // Waits until the file exists.
  static bool WaitFile(const std::filesystem::path& p, int seconds = kBound);
  // The screen position of the first visible window whose title starts
  // with the text (no window manager: the client's own).
  bool WindowAt(const std::string& title, int& x, int& y);
  // Makes that window's position the origin of the clicks.
  bool Locate(const std::string& title) { return WindowAt(title, left, top); }
  // The screen's pixel as 0xRRGGBB.
  unsigned long Pixel(int x, int y);
  // Waits until the pixel at the point has the colour.
  bool WaitPixel(int x, int y, unsigned long rgb, int seconds = kBound);
  // Pixels of the colour within a rectangle, looking at every step-th
  // pixel of every step-th row.
  int Count(int x0, int y0, int x1, int y1, unsigned long rgb, int step = 1);
  // Keeps the screen as a numbered PPM picture in the screenshot folder.
  void Shot(const std::string& name);

private:
  // A window of this test's own, never shown: the server's time and the
  // program's and the window manager's answers come to it.
  unsigned long own = 0;
  // The program's window that questions go to (its client leader, which
  // lives as long as the program's connection).
  unsigned long programWindow = 0;
  unsigned long questions = 0;
  // The server's time after the last click.
  unsigned long lastClickAt = 0;
  // Waits for an event to this test's own window that the test accepts.
  bool OwnEvent(const std::function<bool(const _XEvent&)>& wanted, int seconds);
  // The window manager has dealt with all input and requests sent before.
  bool WindowManagerCaughtUp(int seconds);
};

}  // namespace app_test
