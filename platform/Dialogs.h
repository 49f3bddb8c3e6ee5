#pragma once
// The common dialogs of the window system: open and save a file, pick a
// colour, a font or a folder, set up the printer. Each takes a request and
// fills a reply; it answers false when the user cancels.
//
// A script (SetDialogScript) answers every dialog instead of a user, so that
// tests never wait on one; where no user can answer (the off-screen platform)
// and no script is installed, every dialog is cancelled at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace platform {

enum DialogKind { dkOpenFile, dkSaveFile, dkColor, dkFont, dkFolder, dkPrinterSetup };

struct DialogFont {
  std::u16string name;
  int pointSize = 0;
  bool bold = false, italic = false, underline = false, strikeOut = false;
  std::uint32_t color = 0;  // 0x00BBGGRR
};

struct DialogRequest {
  DialogKind kind = dkOpenFile;
  HWND owner = nullptr;
  std::u16string title;
  // Files: the starting folder and name, the filter as "Text|*.txt|All|*.*"
  // pairs, the pair shown first (from 1), the extension added to a name typed
  // without one, and the options.
  std::u16string initialDir;
  std::u16string fileName;
  std::u16string filter;
  int filterIndex = 1;
  std::u16string defaultExt;
  bool multiSelect = false;
  bool mustExist = false;
  bool overwritePrompt = false;
  // Colour and font: the starting values.
  std::uint32_t color = 0;
  DialogFont font;
  // Printer set-up: the printer (a QPrinter) the dialog changes.
  void* printer = nullptr;
};

struct DialogReply {
  std::vector<std::u16string> files;  // open and save: the chosen files (folder: the folder)
  int filterIndex = 1;
  std::uint32_t color = 0;
  DialogFont font;
};

using DialogScript = std::function<bool(const DialogRequest& request, DialogReply& reply)>;
// Installs a script that answers every dialog; an empty one restores the
// window system's dialogs. Returns the previous script.
DialogScript SetDialogScript(DialogScript script);

// The program's own file dialog: where one is installed, it answers the
// open and save requests a user sees instead of the toolkit's dialog, so
// that every file dialog of the program has one look. A script still comes
// first. Returns the previous one.
using FileDialogHandler = std::function<bool(const DialogRequest& request, DialogReply& reply)>;
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// Shows the dialog (or asks the script). The reply starts from the request's
// values, so a cancelled dialog leaves them.
bool RunCommonDialog(const DialogRequest& request, DialogReply& reply);

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" as (description, patterns)
// pairs; patterns stay separated by ';'. A trailing unpaired part is dropped.
std::vector<std::pair<std::u16string, std::u16string>> SplitFilter(const std::u16string& filter);

// The lines the file dialog's filter box shows: each description followed by
// its patterns in brackets ("Text files (*.txt)"), unless the description
// already ends with them, as most descriptions do.
std::vector<std::u16string> FilterNames(const std::u16string& filter);

}  // namespace platform
