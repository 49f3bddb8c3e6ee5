/*
 * Opens files, folders and web addresses by starting a separate process, either the target itself,
 * /bin/sh or xdg-open. ShellExecuteOpen decides which: it tests for a web address first, then
 * resolves the path and looks at the file's type, execute bit and extension. SplitCommandLine
 * turns the parameter text into arguments, and Spawn starts the result and reports only whether
 * the start worked.
 */
#include "platform/Shell.h"

#include <cctype>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace platform {

// The flag `any` marks that an argument has begun, even an empty one: a "" b gives three
// arguments, while repeated blanks add none. Quotes may open inside a word, so x"y z" becomes xy
// z, and an unclosed quote runs to the end.
std::vector<std::string> SplitCommandLine(const std::string& parameters) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : parameters) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

namespace {

// Starts a detached process; the double fork keeps no zombie behind.
bool Spawn(const std::vector<std::string>& argv, const std::string& folder) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // The pointers refer to the strings of argv, which must stay unchanged until the process has
  // been spawned.
  for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    setsid();
    // Exit code 127 is how a failed folder change or a failed spawn reaches the waiting parent.
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    pid_t grandchild;
    int rc = posix_spawnp(&grandchild, args[0], nullptr, nullptr, args.data(), environ);
    // _exit skips the exit handlers and buffered output that the child inherited from the parent.
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  auto starts = [&](const char* p) {
    const size_t n = std::strlen(p);
    if (address.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (std::tolower(static_cast<unsigned char>(address[i])) != p[i]) return false;
    return true;
  };
  return starts("http://") || starts("https://") || starts("mailto:");
}

bool ShellExecuteOpen(const std::string& file, const std::string& parameters, const std::string& folder,
                      int /*showMode*/) {
  if (file.empty()) return false;
  if (IsWebAddress(file)) return Spawn({"xdg-open", file}, folder);
  if (file.find("://") != std::string::npos) return false;  // other schemes are refused

  std::string path = file;
  if (!folder.empty() && path[0] != '/') path = folder + (folder.back() == '/' ? "" : "/") + path;
  struct stat st {};
  // Folders are settled here because their execute bit, which means search permission, would pass
  // the access test below.
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Spawn({"xdg-open", path}, folder);
    return false;
  }
  std::vector<std::string> argv;
  bool runFile = false;
  for (const char* ext : {".bat", ".sh", ".cmd", ".run"})
    if (path.size() > std::strlen(ext) && path.compare(path.size() - std::strlen(ext), std::string::npos, ext) == 0)
      runFile = true;
  // The execute bit takes precedence over the extension, so an executable .sh file starts directly
  // and its own first line picks the interpreter.
  if (access(path.c_str(), X_OK) == 0) {
    argv.push_back(path);
  } else if (runFile) {
    argv = {"/bin/sh", path};
  } else {
    // A plain document goes to the desktop's handler, and `parameters` is ignored.
    return Spawn({"xdg-open", path}, folder);
  }
  for (auto& p : SplitCommandLine(parameters)) argv.push_back(p);
  return Spawn(argv, folder);
}

}  // namespace platform
