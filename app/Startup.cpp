/*
 * Builds the program's windows from two ordered tables of steps, then enters the message loop.
 * ProgramMain creates the main window first because it is the Owner passed to both tables, runs
 * the early one without a splash, then hides the main window and runs the second behind the
 * splash. RunStartupSteps walks either table, and the factories in it fill the global window
 * pointers.
 */
#include "app/Startup.h"

#include <chrono>
#include <thread>

#include "app/FAbout.h"
#include "app/FCAMC.h"
#include "app/FImport.h"
#include "app/FMain.h"
#include "app/FNewDrawing.h"
#include "app/FOpenDialog.h"
#include "app/FPrintForm.h"
#include "app/FSimulationSetup.h"
#include "app/FPrefs.h"
#include "app/FSplash.h"
#include "app/FWorking.h"
#include "classlib/Forms.h"

namespace {

// Captures the global pointer by reference, so it is tested when the step runs, not when the table
// is built; a pointer already set keeps its window.
template <class T>
std::function<void(TComponent*)> Make(T*& Reference) {
  return [&Reference](TComponent* Owner) {
    if (!Reference) Reference = CreateObject<T>(Owner);
  };
}

// The four tool windows are made together by the main window (it is their
// host); the step of each makes them all once.
void MakeToolWindows(TComponent* Owner) {
  // A null Owner, or one of another type, fails the cast and the step does nothing.
  if (auto* main = dynamic_cast<TFMain*>(Owner)) main->CreateToolWindows();
}

}  // namespace

const std::vector<TStartupStep>& EarlyWindows() {
  static const std::vector<TStartupStep> steps = {
      {String(), u"FImport", Make(FImport)},
      {String(), u"FPrintForm", Make(FPrintForm)},
      {String(), u"FWorking", Make(FWorking)},
      {String(), u"FOpenDialog", Make(FOpenDialog)},
  };
  return steps;
}

const std::vector<TStartupStep>& SplashWindows() {
  static const std::vector<TStartupStep> steps = {
      {u"properties", u"FPrefs", Make(FPrefs)},
      {u"Kestrane", String(), nullptr},
      {u"new drawing", u"FNewDrawing", Make(FNewDrawing)},
      {u"CAM center", u"FCAMC", Make(FCAMC)},
      {u"drawing properties", u"FProperties", MakeToolWindows},
      {String(), u"FPoints", MakeToolWindows},
      {u"layers", u"FLayers", MakeToolWindows},
      {u"object dimensions", u"FProportions", MakeToolWindows},
      {u"3D engine", String(), nullptr},
      {u"Kestrane", u"FSimulationSetup", Make(FSimulationSetup)},
      {String(), u"FAbout", Make(FAbout)},
  };
  return steps;
}

void RunStartupSteps(const std::vector<TStartupStep>& Steps, TComponent* Owner, TFSplash* Splash,
                     const std::function<void(const String&)>& Log) {
  for (const TStartupStep& step : Steps) {
    if (!step.SplashLine.empty()) {
      if (Log) Log(u"line:" + step.SplashLine);
      if (Splash) Splash->SetIniMsgText(step.SplashLine);
    }
    if (!step.Window.empty()) {
      if (Log) Log(u"window:" + step.Window);
      // A step may name a window and have no factory; calling an empty std::function would throw.
      if (step.Create) step.Create(Owner);
    }
  }
}

int ProgramMain(const std::vector<String>& Arguments) {
  TFMain::Arguments = Arguments;
  Application->Initialize();
  Application->SetTitle(u"Kestrane");
  TFMain* main = nullptr;
  Application->CreateForm(main);
  RunStartupSteps(EarlyWindows(), main, nullptr);
  main->Hide();
  FSplash = CreateObject<TFSplash>(main);
  FSplash->VerMaj = main->VerMaj;
  FSplash->VerMin = main->VerMin;
  FSplash->Show();
  RunStartupSteps(SplashWindows(), main, FSplash);
  // Handles the waiting messages, such as paints, before the sleep blocks this thread for a
  // second.
  Application->ProcessMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  FSplash->Hide();
  Application->Run();
  return 0;
}
