#include "XDriver.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace app_test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kWidth = 1024, kHeight = 768;
// The driver whose window manager the waits watch (one runs at a time).
XDriver* gWatched = nullptr;
// Whether the watched driver's window manager has ended.
bool WatchedWindowManagerEnded() { return gWatched && gWatched->WindowManagerEnded(); }
}

bool CanDriveProgramOnX() { return kestrane_test::HaveProgram("Xvfb") && kestrane_test::HaveProgram("xdotool"); }

void ForgetProgramSettings() { fs::remove(fs::path(KESTRANE_PROGRAM_DIR) / "Kestrane.ini"); }

fs::path NewWorkFolder(const std::string& prefix) {
  const fs::path work = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  return work;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

XDriver::~XDriver() {
  if (gWatched == this) gWatched = nullptr;
  if (d) XCloseDisplay(d);
  program.Kill();
  windowManager.Kill();
  server.Kill();
  std::error_code ec;
  if (!programFolder.empty()) fs::remove_all(programFolder, ec);
  if (!windowManagerLog.empty()) fs::remove_all(windowManagerLog.parent_path(), ec);
}

namespace {
// A folder holding the built program (a hard link, else a copy: the program
// finds its folder from its own path) and a copy of everything beside it
// (a few hundred kilobytes) but the settings file and the undo steps: what
// the program writes there (settings, undo steps, a new drawing's file)
// stays in this folder, so that copies of a test running side by side share
// nothing, and nothing is written into the build.
fs::path OwnProgramFolder() {
  static int made = 0;
  const fs::path folder =
      fs::temp_directory_path() / ("kestrane-program-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(KESTRANE_PROGRAM_DIR)) {
    const std::string name = entry.path().filename().string();
    if (name == "Kestrane.ini") continue;
    if (name == "kestrane") {
      fs::create_hard_link(entry.path(), folder / name, ec);
      if (ec) fs::copy_file(entry.path(), folder / name);
    } else if (name == "System") {
      fs::create_directories(folder / name);
      for (const auto& part : fs::directory_iterator(entry.path()))
        if (part.path().filename() != "Undos")
          fs::copy(part.path(), folder / name / part.path().filename(), fs::copy_options::recursive);
    } else {
      fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
    }
  }
  return folder;
}
}  // namespace

void XDriver::KeepShotsIn(const std::string& folder) {
  // One folder per run: copies of a test run side by side must not empty
  // each other's folder. What runs that have ended left goes first.
  const fs::path parent = fs::path(KESTRANE_PROGRAM_DIR) / ".." / "tests" / folder;
  std::error_code ec;
  fs::create_directories(parent, ec);
  for (const auto& entry : fs::directory_iterator(parent, ec)) {
    const std::string name = entry.path().filename().string();
    const bool run = name.rfind("run-", 0) == 0;
    const pid_t pid = run ? static_cast<pid_t>(std::atol(name.c_str() + 4)) : 0;
    if (!run || pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) fs::remove_all(entry.path(), ec);
  }
  shots = parent / ("run-" + std::to_string(::getpid()));
  fs::remove_all(shots, ec);
  fs::create_directories(shots);
}

namespace {
// A window the driver asks about may be gone by the time the server
// answers (a menu closing, a box the program just destroyed): the question
// fails and the driver asks again, where Xlib's own handler would end the
// test.
int IgnoreXError(_XDisplay*, XErrorEvent*) { return 0; }
}  // namespace

void XDriver::Launch(const std::vector<std::string>& args) {
  XSetErrorHandler(IgnoreXError);
  const int number = kestrane_test::StartVirtualX(server, "1024x768x24");
  ASSERT_GE(number, 0) << "the virtual X server did not start";
  display = ":" + std::to_string(number);
  // This test's connection comes first: the server then always has a
  // client, and nothing started later finds it starting over.
  d = XOpenDisplay(display.c_str());
  ASSERT_NE(d, nullptr);
  own = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
  XSelectInput(d, own, PropertyChangeMask);
  programWindow = 0;
  lastClickAt = 0;
  if (programFolder.empty()) programFolder = OwnProgramFolder();
  if (withWindowManager) {
    ASSERT_TRUE(kestrane_test::HaveProgram("openbox")) << "no window manager (openbox) on this machine";
    ASSERT_FALSE(windowManagerCommand.empty()) << "no window manager command";
    // A home and settings folders of its own: copies of the manager side by
    // side share no log, cache or session file, and what it prints is kept
    // for the failure that tells it ended.
    const fs::path home = fs::path(programFolder.string() + "-window-manager");
    for (const char* sub : {"config", "cache", "data", "state", "runtime"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    windowManagerLog = home / "output.txt";
    const int log = ::open(windowManagerLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(log, 0) << "cannot write " << windowManagerLog;
    std::vector<char*> command;
    for (std::string& a : windowManagerCommand) command.push_back(a.data());
    command.push_back(nullptr);
    windowManager.pid = ::fork();
    if (windowManager.pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
      ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
      ::setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
      ::unsetenv("SESSION_MANAGER");
      ::dup2(log, 1);
      ::dup2(log, 2);
      ::execvp(command[0], command.data());
      ::_exit(127);
    }
    ::close(log);
    gWatched = this;
    // The manager owns the screen before the first window maps, or that
    // window keeps no frame.
    const std::string probe = "DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'";
    const auto end = Clock::now() + std::chrono::seconds(kBound);
    while (std::system(probe.c_str()) != 0 && Clock::now() < end) {
      ASSERT_FALSE(WindowManagerEnded());
      Pause(100);
    }
  }
  const std::string executable = (programFolder / "kestrane").string();
  std::vector<char*> argv{const_cast<char*>("kestrane")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  program.pid = ::fork();
  if (program.pid == 0) {
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execv(executable.c_str(), argv.data());
    ::_exit(127);
  }
}

void XDriver::Start(const std::vector<std::string>& args) {
  ASSERT_NO_FATAL_FAILURE(Launch(args));
  ASSERT_TRUE(WaitTitle("Kestrane")) << "the main window did not open";
  // Mapped is not yet painted: the menu bar at the top left is drawn first.
  ASSERT_TRUE(WaitUntil([&] { return Pixel(4, 9) != 0; })) << "the main window was not painted";
  // A drawing named on the command line has opened once the coordinate
  // window shows; the window manager gives the main window the keyboard.
  const bool drawing = std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a.size() > 4 && a.compare(a.size() - 4, 4, ".dw1") == 0;
  });
  if (drawing) {
    ASSERT_TRUE(WaitTitle("Proportions")) << "the drawing did not open";
  }
  if (withWindowManager) {
    ASSERT_TRUE(WaitFocused("Kestrane")) << "the main window did not take the keyboard";
  }
  // Settled: the ribbon and the client area drawn and still.
  ASSERT_TRUE(WaitPainted(20, 91)) << "the ribbon was not painted";
  ASSERT_TRUE(WaitPainted(400, 400)) << "the client area was not painted";
}

void XDriver::Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void XDriver::Run(const std::string& args) {
  ASSERT_TRUE(kestrane_test::Xdo(args, display)) << "xdotool " << args;
}

namespace {
// The program's double-click time (the window system's default, which it
// keeps), and a margin: a press this long after the last is a click of its
// own.
constexpr unsigned long kDoubleClickMs = 400 + 100;
}  // namespace

void XDriver::Click(int x, int y, int count) {
  // The server stamps input with its own time, and the program pairs
  // clicks by those stamps: the server's clock, not this one's, says when
  // the last click is far enough behind.
  if (lastClickAt != 0) {
    const unsigned long due = lastClickAt + kDoubleClickMs;
    for (unsigned long now = ServerTime(); now != 0 && static_cast<long>(due - now) > 0; now = ServerTime())
      Pause(static_cast<int>(due - now));
  }
  Run("mousemove " + std::to_string(left + x) + " " + std::to_string(top + y) + " click --repeat " +
      std::to_string(count) + " --delay 80 1");
  // xdotool has ended, and closing its connection waited for the server to
  // take its input: the server's time now is later than the last press.
  lastClickAt = ServerTime();
  EXPECT_TRUE(Settled()) << "the program did not deal with the click at " << x << ", " << y;
}

bool XDriver::OwnEvent(const std::function<bool(const XEvent&)>& wanted, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    XEvent e;
    while (XCheckWindowEvent(d, own, PropertyChangeMask, &e) || XCheckTypedWindowEvent(d, own, ClientMessage, &e))
      if (wanted(e)) return true;
    if (Clock::now() >= end || WatchedWindowManagerEnded()) return false;
    // Wakes when the server sends something; the bound only lets the loop
    // look at the window manager and the clock now and then.
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    ::poll(&p, 1, 100);
  }
}

unsigned long XDriver::ServerTime(int seconds) {
  // A property change is stamped with the server's time, and told to the
  // window's owner.
  const Atom clock = XInternAtom(d, "_KESTRANE_DRIVER_CLOCK", False);
  XChangeProperty(d, own, clock, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
  XFlush(d);
  unsigned long time = 0;
  OwnEvent(
      [&](const XEvent& e) {
        if (e.type != PropertyNotify || e.xproperty.atom != clock) return false;
        time = e.xproperty.time;
        return true;
      },
      seconds);
  return time;
}

bool XDriver::WindowManagerCaughtUp(int seconds) {
  // It answers a request for the frame a window not shown would have, by
  // setting that on the window: it deals with events and requests in
  // turn, so it has dealt with the input sent before (and let a click it
  // held for itself go on to the program).
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  XDeleteProperty(d, own, extents);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = own;
  e.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  e.xclient.format = 32;
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
  return OwnEvent(
      [&](const XEvent& ev) {
        return ev.type == PropertyNotify && ev.xproperty.atom == extents && ev.xproperty.state == PropertyNewValue;
      },
      seconds);
}

namespace {
// The window a program's top-level window names as its client leader.
Window LeaderOf(_XDisplay* d, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  Window leader = None;
  if (XGetWindowProperty(d, w, XInternAtom(d, "WM_CLIENT_LEADER", False), 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &rest, &data) == Success &&
      data && format == 32 && count == 1)
    leader = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
  if (data) XFree(data);
  return leader;
}
}  // namespace

bool XDriver::Settled(int seconds) {
  if (withWindowManager && !WindowManagerEnded() && !WindowManagerCaughtUp(seconds)) return false;
  XWindowAttributes a;
  if (programWindow == 0 || !XGetWindowAttributes(d, programWindow, &a)) {
    programWindow = 0;
    for (Window w : Windows("Kestrane")) {
      const Window leader = LeaderOf(d, w);
      programWindow = leader != None ? leader : w;
      break;
    }
    // No window of the program's: it has ended (or not yet shown one).
    if (programWindow == 0) return true;
  }
  const Atom settled = XInternAtom(d, "_KESTRANE_SETTLED", False);
  const unsigned long serial = ++questions;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = programWindow;
  e.xclient.message_type = settled;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(serial);
  e.xclient.data.l[1] = static_cast<long>(own);
  // With no event mask the message goes to the client that made the window.
  XSendEvent(d, programWindow, False, NoEventMask, &e);
  XFlush(d);
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    const bool answered = OwnEvent(
        [&](const XEvent& ev) {
          return ev.type == ClientMessage && ev.xclient.message_type == settled &&
                 static_cast<unsigned long>(ev.xclient.data.l[0]) == serial;
        },
        1);
    if (answered) return true;
    // A program that ended (the click closed it) answers nothing: its
    // windows went with its connection.
    if (!XGetWindowAttributes(d, programWindow, &a)) return true;
    if (WatchedWindowManagerEnded()) return false;
  }
  return false;
}

void XDriver::Menu(int barX, int itemY) {
  EXPECT_TRUE(ClickOpening(barX, 9, barX + 30, itemY)) << "the menu at " << barX << " did not open";
  Click(barX + 30, itemY);
}

namespace {
// Whether a window's title starts with the text; a text that ends in '$' is
// the whole title. The title is the one every program sets (WM_NAME), not
// the window manager's newer one, which its own windows carry too (openbox
// names one "Openbox", which "Open" would find).
bool TitleMatches(_XDisplay* d, Window w, const std::string& title) {
  const bool whole = !title.empty() && title.back() == '$';
  const std::string text = whole ? title.substr(0, title.size() - 1) : title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  std::string name;
  bool named = false;
  if (XGetWindowProperty(d, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &rest,
                         &data) == Success &&
      data && format == 8) {
    name.assign(reinterpret_cast<const char*>(data), count);
    named = true;
  }
  if (data) XFree(data);
  return named && (whole ? name == text : name.compare(0, text.size(), text) == 0);
}

void CollectTitled(_XDisplay* d, Window w, const std::string& title, std::vector<unsigned long>& out) {
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    // What lies in a window that is not shown is not shown either.
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    if (TitleMatches(d, children[i], title)) out.push_back(children[i]);
    CollectTitled(d, children[i], title, out);
  }
  if (children) XFree(children);
}
}  // namespace

std::vector<unsigned long> XDriver::Windows(const std::string& title) {
  std::vector<unsigned long> out;
  CollectTitled(d, DefaultRootWindow(d), title, out);
  return out;
}

bool XDriver::WaitTitle(const std::string& title, int seconds) {
  return WaitUntil([&] { return !Windows(title).empty(); }, seconds);
}

bool XDriver::WaitGone(const std::string& title, int seconds) {
  // The server is not held while the tree is read (that would stop the
  // program while the test polls), so a window the window manager moves
  // into its frame meanwhile can be missed once: gone is missed twice in a
  // row.
  int missed = 0;
  return WaitUntil([&] {
    missed = Windows(title).empty() ? missed + 1 : 0;
    return missed >= 2;
  }, seconds);
}

namespace {
// Whether the window or one of the windows it lies in has a title that
// starts with the text (a text that ends in '$': that is the whole title).
bool WithinTitled(_XDisplay* d, Window w, const std::string& title) {
  const bool whole = !title.empty() && title.back() == '$';
  const std::string text = whole ? title.substr(0, title.size() - 1) : title;
  while (w != None && w != PointerRoot) {
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      const bool match = whole ? text == name : std::strncmp(name, text.c_str(), text.size()) == 0;
      XFree(name);
      if (match) return true;
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
    if (children) XFree(children);
    if (parent == root) return false;
    w = parent;
  }
  return false;
}
}  // namespace

bool XDriver::Focused(const std::string& title) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return WithinTitled(d, focus, title);
}

bool XDriver::WaitFocused(const std::string& title, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (Focused(title)) return true;
    if (WatchedWindowManagerEnded()) return false;
    Pause(100);
  }
  return false;
}

namespace {
// The windows the screen shows (the window manager's frames where it runs).
std::vector<Window> ShownTopWindows(_XDisplay* d) {
  std::vector<Window> shown;
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return shown;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) shown.push_back(children[i]);
  }
  if (children) XFree(children);
  return shown;
}
}  // namespace

bool XDriver::ClickOpening(int x, int y, int atX, int atY, int seconds) {
  const std::vector<Window> before = ShownTopWindows(d);
  Click(x, y);
  const int px = left + atX, py = top + atY;
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    for (Window w : ShownTopWindows(d)) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a) && px >= a.x && px < a.x + a.width && py >= a.y && py < a.y + a.height)
        return true;
    }
    if (WatchedWindowManagerEnded()) return false;
    Pause(100);
  }
  return false;
}

int XDriver::ShownWindowCount() { return static_cast<int>(ShownTopWindows(d).size()); }

std::vector<unsigned long> XDriver::ShownWindows() {
  const std::vector<Window> shown = ShownTopWindows(d);
  return {shown.begin(), shown.end()};
}

namespace {
// The pixels of a small square around the screen point.
std::vector<unsigned long> Around(XDriver& drv, int x, int y) {
  std::vector<unsigned long> b;
  for (int dy = -6; dy <= 6; dy += 2)
    for (int dx = -6; dx <= 6; dx += 2) b.push_back(drv.Pixel(x + dx, y + dy));
  return b;
}
}  // namespace

bool XDriver::WaitPainted(int atX, int atY, int seconds) {
  const auto painted = [&] {
    const std::vector<unsigned long> now = Around(*this, left + atX, top + atY);
    return std::any_of(now.begin(), now.end(), [](unsigned long p) { return p != 0; });
  };
  // Something drawn there is not yet all of it: the program has drawn the
  // rest once it has dealt with what showing the window set going.
  return WaitUntil(painted, seconds) && Settled(seconds);
}

bool XDriver::ClickChanging(int x, int y, int atX, int atY, int seconds) {
  const auto block = [&] { return Around(*this, left + atX, top + atY); };
  const std::vector<unsigned long> before = block();
  Click(x, y);
  return WaitUntil([&] { return block() != before; }, seconds);
}

namespace {
// Whether the window's state, as the window manager keeps it, holds the atom.
bool StateHolds(_XDisplay* d, Window w, Atom atom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  bool holds = false;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type, &format,
                         &count, &rest, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    holds = std::find(atoms, atoms + count, atom) != atoms + count;
  }
  if (data) XFree(data);
  return holds;
}
}  // namespace

bool XDriver::WindowManagerAnswered(unsigned long window, int seconds) {
  const Atom skipPager = XInternAtom(d, "_NET_WM_STATE_SKIP_PAGER", False);
  auto ask = [&](long add) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = add;
    e.xclient.data.l[1] = static_cast<long>(skipPager);
    e.xclient.data.l[3] = 1;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
  };
  ask(1);
  if (!WaitUntil([&] { return StateHolds(d, window, skipPager); }, seconds)) return false;
  ask(0);
  return WaitUntil([&] { return !StateHolds(d, window, skipPager); }, seconds);
}

bool XDriver::WindowManagerEnded() {
  if (windowManagerEnded || windowManager.pid <= 0) return windowManagerEnded;
  // An ended child stays a zombie until it is asked for: a window manager
  // that died answers nothing, though its process is still listed.
  int status = 0;
  if (::waitpid(windowManager.pid, &status, WNOHANG) != windowManager.pid) return false;
  windowManager.pid = -1;
  windowManagerEnded = true;
  ADD_FAILURE() << "the window manager (openbox) ended during the test ("
                << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                        : "exit status " + std::to_string(WEXITSTATUS(status)))
                << "): the frames, the focus and the stacking the test waits for will not come; it printed:\n"
                << (windowManagerLog.empty() ? std::string() : ReadFile(windowManagerLog));
  return true;
}

bool XDriver::WaitUntil(const std::function<bool()>& done, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    if (WatchedWindowManagerEnded()) return false;
    Pause(100);
  }
  return done();
}

bool XDriver::WaitFile(const fs::path& p, int seconds) {
  return WaitUntil([&] { return fs::exists(p); }, seconds);
}

namespace {
// Whether the window manager has put the window into a frame of its own
// (its parent is no longer the screen's root); a popup (a menu, a hint)
// gets no frame and is where it is shown.
bool Framed(_XDisplay* d, Window w) {
  XWindowAttributes a;
  if (XGetWindowAttributes(d, w, &a) && a.override_redirect) return true;
  Window root = None, parent = None, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return false;
  if (children) XFree(children);
  return parent != root;
}
}  // namespace

bool XDriver::WindowAt(const std::string& title, int& x, int& y) {
  const std::string cmd = "DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                          "' getwindowgeometry --shell %@ 2>/dev/null";
  // Under the window manager a window just shown stands where the program
  // put it until the manager frames it and places the frame: its position
  // is read once it is framed, or clicks meant for its buttons miss them.
  bool found = false;
  WaitUntil([&] {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[256];
    unsigned long id = 0;
    int wx = 0, wy = 0;
    found = false;
    bool framed = false;
    // One block of lines per window, its id and position before its size.
    while (std::fgets(line, sizeof line, p)) {
      std::sscanf(line, "WINDOW=%lu", &id);
      std::sscanf(line, "X=%d", &wx);
      std::sscanf(line, "Y=%d", &wy);
      if (!found && std::strncmp(line, "WIDTH=", 6) == 0) {
        x = wx;
        y = wy;
        found = true;
        framed = !withWindowManager || Framed(d, static_cast<Window>(id));
      }
    }
    ::pclose(p);
    return found && framed;
  });
  return found;
}

unsigned long XDriver::Pixel(int x, int y) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0;
  unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

bool XDriver::WaitPixel(int x, int y, unsigned long rgb, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    if (Pixel(left + x, top + y) == rgb) return true;
    if (WatchedWindowManagerEnded()) return false;
    Pause(100);
  }
  return false;
}

int XDriver::Count(int x0, int y0, int x1, int y1, unsigned long rgb, int step) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), left + x0, top + y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
  if (!img) return 0;
  int n = 0;
  for (int y = 0; y < y1 - y0; y += step)
    for (int x = 0; x < x1 - x0; x += step) n += (XGetPixel(img, x, y) & 0xFFFFFF) == rgb;
  XDestroyImage(img);
  return n;
}

void XDriver::Shot(const std::string& name) {
  XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
  if (!img) return;
  char prefix[8];
  std::snprintf(prefix, sizeof prefix, "%02d-", ++shot);
  std::ofstream f(shots / (prefix + name + ".ppm"), std::ios::binary);
  f << "P6\n" << kWidth << " " << kHeight << "\n255\n";
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
      f.write(rgb, 3);
    }
  XDestroyImage(img);
}

}  // namespace app_test
