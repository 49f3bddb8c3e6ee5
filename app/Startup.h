#pragma once
// The program's start: the main window and the windows that live until the
// program ends, created in a fixed order behind the splash window.
#include <functional>
#include <vector>

#include "classlib/Types.h"

class TComponent;
class TFSplash;

// One step of the start-up: a splash line (empty: none), then the window of
// that name (empty: none). Create makes the window, owned by Owner; it is
// empty for a window this version does not have yet.
struct TStartupStep {
  String SplashLine;
  String Window;
  std::function<void(TComponent* Owner)> Create;
};

// The windows created right after the main window, before the splash.
const std::vector<TStartupStep>& EarlyWindows();
// The splash lines and the windows created behind the splash, in order.
const std::vector<TStartupStep>& SplashWindows();

// Runs Steps: each splash line goes to Splash (when given), then the window
// is created. Log hears "line:<text>" and "window:<name>" for each step, the
// latter also for windows not built yet.
void RunStartupSteps(const std::vector<TStartupStep>& Steps, TComponent* Owner, TFSplash* Splash,
                     const std::function<void(const String&)>& Log = nullptr);

// The program's entry: application, main window, splash and the windows
// behind it, then the message loop until the main window closes.
int ProgramMain(const std::vector<String>& Arguments);
