#pragma once
// Where the 3-D code touches the operating system and the window toolkit
// without OpenGL: the component base class, message boxes, clocks, the last
// system error, colour packing and the program folder.
#include "classlib/Components.h"
#include "classlib/Graphics.h"

// The component class every component of the scene graph derives from.
class TGLComponent : public TComponent {
  KESTRANE_CLASS(TGLComponent, TComponent)
public:
  explicit TGLComponent(TComponent* AOwner) : TComponent(AOwner) {}
};

// The operating system's error, raised with its message text.
KESTRANE_EXCEPTION(EOSError, Exception)

// ---- Dialogs --------------------------------------------------------------
void ShowInfoBox(const String& Text, const String& Caption);
void ShowInfoMessage(const String& Text);
// True when the user answers Yes.
bool AskYesNo(const String& Text);
// The save dialog for picture files, opened on FileName, titled Title when
// one is given. On acceptance FileName receives the chosen path and the
// answer is true; a cancelled dialog, or a chosen file that exists and may
// not be written, answers false and leaves FileName as it was.
bool RunSavePictureDialog(String& FileName, const String& Title = String());

// True when the component is marked as a sub-component of its owner.
bool IsOwnedSubComponent(const TComponent* AComponent);

// Bits per pixel of a bitmap format; the device-dependent and the custom
// format answer the screen's depth.
Integer PixelFormatBitCount(TPixelFormat Format);
// The first byte of a row of a bitmap.
void* BitmapRowPointer(TBitmap* Bitmap, Integer Row);

// The Windows colour value r + g*256 + b*65536, each reduced to 8 bits.
Integer ComposeColorRef(Integer R, Integer G, Integer B);

// ---- Time -----------------------------------------------------------------
// Milliseconds since the system started.
Cardinal SystemTickCount();
void ReadPerformanceCounter(Int64& Counter);
bool ReadPerformanceFrequency(Int64& Frequency);
// Milliseconds since start-up from a monotonic clock. Calls within one
// millisecond return t, t + 0.1, t + 0.2 ...; the result never decreases and
// never repeats.
Double ElapsedMilliseconds();

// ---- Errors and folders ---------------------------------------------------
// Raises EOSError "OS Error : " + the text of the calling thread's last error.
[[noreturn]] void RaiseLastOSErrorMessage();
// Makes the folder of the running program the current folder.
void EnterProgramFolder();
