#pragma once
// Message boxes of the platform layer. A box is shown with the window
// system's own dialog and waits for the user. Where no user can answer (the
// off-screen platform of tests) it is written to the standard error stream
// and answered at once: OK, or the answer that changes nothing (No, Cancel).
// A test or a window layer can install its own handler, which then answers
// every box.
#include <functional>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

enum MessageBoxKind { mbkInformation, mbkWarning, mbkQuestionYesNo };
enum MessageBoxAnswer { mbaOk = 1, mbaYes = 6, mbaNo = 7 };

// text and caption are UTF-8.
MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxKind kind);

using MessageBoxHandler =
    std::function<MessageBoxAnswer(const std::string& text, const std::string& caption, MessageBoxKind kind)>;
// Replaces the handler; an empty handler restores the default. Returns the
// previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Whether modal dialogs can be shown to a user (false off screen).
bool InteractiveDialogs();

// How many message boxes and common dialogs (platform/Dialogs.h) are up at
// this moment, nested ones counted, answered by a user or by a script. Timers
// keep running while one waits; a timer that would open a window of its own
// asks this first.
int ModalDialogDepth();

// While one lives, every message box is answered at once with the answer
// that changes nothing (as off screen), shown to nobody and counted: work
// the user did not ask for (a timer's) finds out what would have been said
// without saying it.
class QuietMessageBoxes {
public:
  QuietMessageBoxes();
  ~QuietMessageBoxes();
  QuietMessageBoxes(const QuietMessageBoxes&) = delete;
  QuietMessageBoxes& operator=(const QuietMessageBoxes&) = delete;
  // The boxes answered so far.
  int Count() const { return FCount; }

private:
  friend struct QuietMessageBoxesAccess;
  int FCount = 0;
  QuietMessageBoxes* FOuter = nullptr;
};

// Taken before a box or a dialog is shown to the user: once it has closed,
// the keyboard goes back to the window and the field it was in. The window
// system hands the activation to the box's owner, which for a box opened
// from a tool window is the main window, not the tool window the user was
// typing in. Nothing is done when that window has gone, is hidden or
// waits for another modal window.
class KeyboardGoesBack {
public:
  // Owner: the window the box or dialog belongs to.
  explicit KeyboardGoesBack(HWND Owner);
  ~KeyboardGoesBack();
  KeyboardGoesBack(const KeyboardGoesBack&) = delete;
  KeyboardGoesBack& operator=(const KeyboardGoesBack&) = delete;
  // The user went elsewhere meanwhile: nothing is given back.
  void Forget() { FActive = nullptr; }

private:
  HWND FActive = nullptr, FFocus = nullptr, FOwner = nullptr;
};

// Counts a modal dialog for as long as it lives.
class ModalDialogScope {
public:
  ModalDialogScope();
  ~ModalDialogScope();
  ModalDialogScope(const ModalDialogScope&) = delete;
  ModalDialogScope& operator=(const ModalDialogScope&) = delete;
};

}  // namespace platform

// ---- The general message box --------------------------------------------------
// Buttons, icon and default button as MB_ flags; the answer is the ID of the
// button pressed. A box installed through SetMessageBoxHandler answers these
// too: its answer (mbaOk, mbaYes, mbaNo) is taken as the ID of that button.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONERROR = MB_ICONHAND, MB_ICONSTOP = MB_ICONHAND, MB_ICONWARNING = MB_ICONEXCLAMATION,
               MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The general handler sees every box with its flags; it answers an ID.
using TMessageBoxScript =
    std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)>;
namespace platform {
TMessageBoxScript SetMessageBoxScript(TMessageBoxScript script);
}  // namespace platform

int MessageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);
// The same box, standing beside its owner's window instead of over it, so
// that the fields it speaks of stay in sight while it is up.
int MessageBoxBeside(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type);

namespace platform {
// Where a box of boxWidth x boxHeight stands beside the window `owner` (its
// frame, in screen pixels) on a screen of the given size: centred below the
// window, else above it, else beside it to the right or the left, whichever
// has room; on a screen with room nowhere, at the screen's bottom edge. The
// box's top left corner comes back; the box never leaves the screen.
POINT BoxBesideWindow(const RECT& owner, int boxWidth, int boxHeight, int screenWidth, int screenHeight);
}  // namespace platform

// ---- The default sound --------------------------------------------------------
// MessageBeep (platform/Window.h) sounds through here. A handler installed
// through SetBeepHandler hears every beep instead (tests count beeps with it);
// an empty handler restores the default, which is silent off screen.
namespace platform {
using BeepHandler = std::function<void(UINT type)>;
BeepHandler SetBeepHandler(BeepHandler handler);
bool SoundBeep(UINT type);
}  // namespace platform
