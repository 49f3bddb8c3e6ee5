// The program's entry point. Until the windows exist it reports its version.
#include <cstdio>

#include "platform/Version.h"

int main() {
  auto v = platform::ProgramVersion();
  std::printf("Kestrane %u.%u.%u.%u\n", v.major, v.minor, v.release, v.build);
  return 0;
}
