#include "classlib/SysUtils.h"
#include "core/TextNum.h"
#include "platform/Shell.h"
#include "platform/Version.h"

// The shell and the file-version helpers live apart from the text and number
// helpers: these reach the desktop, which programs without windows never load.

void ShellOpen(const String& file, const String& parameters, const String& folder, Integer showMode) {
  // The shell takes null-terminated texts: whatever follows a NUL is not part
  // of them.
  auto text = [](const String& s) { return ToUtf8(s.substr(0, s.find(u'\0'))); };
  platform::ShellExecuteOpen(text(file), text(parameters), text(folder), showMode);
}

void GetFileVersionNumbers(const String& file, Word& major, Word& minor, Word& release, Word& build) {
  platform::FileVersion v = platform::FileVersionOf(ToUtf8(file));
  major = v.major;
  minor = v.minor;
  release = v.release;
  build = v.build;
}
