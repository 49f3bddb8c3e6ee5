#include "scene3d/foundation/GLCrossPlatform.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "classlib/Dialogs.h"
#include "classlib/FileSys.h"
#include "platform/MessageBox.h"
#include "scene3d/foundation/GLUtils.h"

void ShowInfoBox(const String& Text, const String& Caption) {
  platform::ShowMessageBox(ToUtf8(Text), ToUtf8(Caption), platform::mbkInformation);
}

void ShowInfoMessage(const String& Text) {
  platform::ShowMessageBox(ToUtf8(Text), std::string(), platform::mbkInformation);
}

bool AskYesNo(const String& Text) {
  return platform::ShowMessageBox(ToUtf8(Text), std::string(), platform::mbkQuestionYesNo) == platform::mbaYes;
}

bool RunSavePictureDialog(String& FileName, const String& Title) {
  auto freeDialog = [](TSaveDialog* d) { FreeObject(d); };
  std::unique_ptr<TSaveDialog, decltype(freeDialog)> dialog(CreateObject<TSaveDialog>(nullptr), freeDialog);
  dialog->SetFilter(TPicture::GraphicFilter());
  TOpenOptions options = dialog->Options();
  options.Include(ofHideReadOnly);
  options.Include(ofNoReadOnlyReturn);
  dialog->SetOptions(options);
  if (!Title.empty()) dialog->SetTitle(Title);
  dialog->SetInitialDir(ExtractFilePath(FileName));
  dialog->SetFileName(FileName);
  if (!dialog->Execute()) return false;
  const String chosen = dialog->FileName();
  // A read-only file is refused: a picture could not be written over it.
  if (FileExists(chosen) && ::access(ToUtf8(chosen).c_str(), W_OK) != 0) return false;
  FileName = chosen;
  return true;
}

bool IsOwnedSubComponent(const TComponent* AComponent) {
  return AComponent && AComponent->ComponentStyle().Contains(csSubComponent);
}

Integer PixelFormatBitCount(TPixelFormat Format) {
  switch (Format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: return 15;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return ScreenBitsPerPixel();
  }
}

void* BitmapRowPointer(TBitmap* Bitmap, Integer Row) { return Bitmap->ScanLine(Row); }

Integer ComposeColorRef(Integer R, Integer G, Integer B) {
  return (R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16);
}

Cardinal SystemTickCount() { return GetTickCount(); }

void ReadPerformanceCounter(Int64& Counter) {
  Counter = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
}

bool ReadPerformanceFrequency(Int64& Frequency) {
  Frequency = 1000000000;
  return true;
}

namespace {

// The clock counts from the first use of the unit (its start-up). A steady
// clock is used so that the value neither jumps at midnight nor follows
// changes of the wall clock.
struct TElapsedClock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  Double lastMs = -1;       // the last whole millisecond seen
  Double step = 0.1;        // added within the same millisecond
  Double lastReturned = -1;
};

TElapsedClock& Clock() {
  static TElapsedClock clock;
  return clock;
}

// Started with the unit, like the original start time.
const bool kClockStarted = (Clock(), true);

}  // namespace

Double ElapsedMilliseconds() {
  TElapsedClock& c = Clock();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - c.start);
  Double t = static_cast<Double>(ms.count());
  Double r;
  if (t != c.lastMs) {
    c.lastMs = t;
    c.step = 0.1;
    r = t;
  } else {
    r = t + c.step;
    c.step += 0.1;
  }
  // More than ten calls within one millisecond would otherwise catch up with
  // the next millisecond's value.
  if (r <= c.lastReturned) r = c.lastReturned + 0.1;
  c.lastReturned = r;
  return r;
}

void RaiseLastOSErrorMessage() {
  int code = errno;
  throw EOSError(u"OS Error : " + FromUtf8(std::strerror(code)));
}

void EnterProgramFolder() {
  std::string folder = ToUtf8(ProgramFolder());
  if (chdir(folder.c_str()) != 0) RaiseLastOSErrorMessage();
}
