// The program's entry point: the application object and the main window.
// "kestrane --version" prints the version and exits; one argument naming a
// drawing file opens it.
#include <cstdio>
#include <cstring>

#include "app/Startup.h"
#include "classlib/Types.h"
#include "drawing/DrawRender.h"
#include "platform/Version.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    auto v = platform::ProgramVersion();
    std::printf("Kestrane %u.%u.%u.%u\n", v.major, v.minor, v.release, v.build);
    return 0;
  }
  std::vector<String> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  InstallDrawRender();
  return ProgramMain(arguments);
}
