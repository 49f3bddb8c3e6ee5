#pragma once
// What every test process starts with: windows off screen, a fixed locale.
// Kept here so that a test that needs a different main can call it too.
#include <cstdlib>
#include <string>

namespace kestrane_test {

inline void PrepareEnvironment() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TZ", "UTC", 0);
#ifdef KESTRANE_FIXTURES
  // Text extents depend on the fonts: every test sees the same few.
  setenv("FONTCONFIG_FILE", KESTRANE_FIXTURES "/fonts/fonts.conf", 1);
#endif
}

// A fresh folder under the system's temporary folder, removed by the caller.
std::string MakeTempDir(const char* prefix = "kestrane-test");

}  // namespace kestrane_test
