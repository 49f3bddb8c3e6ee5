// The program's entry point: the application object and the main window.
// "kestrane --version" prints the version and exits; one argument naming a
// drawing file opens it.
#include <cstdio>
#include <cstring>

#include "app/FMain.h"
#include "app/Startup.h"
#include "classlib/Types.h"
#include "drawing/DrawRender.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", ToUtf8(ProgramName()).c_str());
    return 0;
  }
  std::vector<String> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  InstallDrawRender();
  return ProgramMain(arguments);
}
