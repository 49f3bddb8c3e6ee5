#pragma once
// Opening documents, web pages and programs the way the desktop does.
#include <string>
#include <vector>

namespace platform {

enum ShowMode { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_SHOW = 5 };

// Opens `file` with its default action: a web address (http, https, mailto
// only) or a document through the desktop's default handler; an executable
// file is started as a process with `parameters` (split at blanks) in
// `folder`. A run file without an execute bit is run with /bin/sh. Returns
// false when nothing could be started; the caller may ignore it.
bool ShellExecuteOpen(const std::string& file, const std::string& parameters, const std::string& folder,
                      int showMode);

// Whether `address` is one the desktop opens as a web page or a mail: it
// begins with http://, https:// or mailto: (the scheme in any letter case).
// Controls hand only these to ShellExecuteOpen from clickable links.
bool IsWebAddress(const std::string& address);

// Splits a parameter text at blanks, keeping "double-quoted" runs together.
std::vector<std::string> SplitCommandLine(const std::string& parameters);

}  // namespace platform
