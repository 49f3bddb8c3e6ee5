#pragma once
// The rendering context of this platform, on EGL. It draws into an
// off-screen surface, so the same code renders headless (tests, memory
// contexts) and for the on-screen viewer: when a frame is finished
// (SwapBuffers) it is read back and handed to OnFramePresented, through which
// a window shows it.
//
// The colour buffer is always exactly 8 bits per channel with alpha (EGL
// offers deeper configurations first), and the context has a compatibility
// profile: the fixed-function pipeline the scene graph uses is not there in a
// core profile, so a core profile is refused with an error.
#include <functional>
#include <vector>

#include "scene3d/foundation/GLContext.h"

// One finished frame: Width x Height pixels, 4 bytes each in R, G, B, A
// order, rows from the top of the picture down.
struct TGLFrame {
  Integer Width = 0;
  Integer Height = 0;
  std::vector<Byte> Pixels;
  // The pixel at (x, y), y counted from the top.
  const Byte* PixelAt(Integer x, Integer y) const { return &Pixels[(size_t(y) * Width + x) * 4]; }
};

// The process's EGL display (surfaceless or device platform, else the
// default display), initialised on first use; null when EGL has none.
void* GLEGLDisplay();
// The display of Mesa's software device, initialised on first use; null
// when the driver offers no device by that name.
void* GLEGLSoftwareDisplay();

// An EGL attribute list in which each attribute occurs once.
class TEGLAttribList {
public:
  void Set(Integer attribute, Integer value);
  void Drop(Integer attribute);
  bool Has(Integer attribute) const;
  Integer Value(Integer attribute) const;
  // The pairs followed by the terminator.
  std::vector<Integer> Data() const;
  size_t Count() const { return FPairs.size(); }

private:
  std::vector<std::pair<Integer, Integer>> FPairs;
};

class TGLEGLContext : public TGLContext {
  KESTRANE_CLASS(TGLEGLContext, TGLContext)
public:
  TGLEGLContext();
  ~TGLEGLContext() override;

  bool IsValid() override { return FContext != nullptr; }
  void SwapBuffers() override;
  void* RenderOutputDevice() override { return FDevice; }

  // The size of the drawing surface. A window context takes its window's
  // client size from the viewer, before creation or on every resize (the
  // surface is made anew; the GL objects stay).
  void SetOutputSize(Integer AWidth, Integer AHeight);
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }

  // Reads the colour buffer of this context (which must be current).
  void ReadFrame(TGLFrame& AFrame);
  // Called by SwapBuffers with each finished frame.
  std::function<void(const TGLFrame& AFrame)> OnFramePresented;

  // The chosen configuration: its identifier and channel sizes.
  Integer ConfigId() const { return FConfigId; }
  Integer RedBits() const { return FRedBits; }
  Integer GreenBits() const { return FGreenBits; }
  Integer BlueBits() const { return FBlueBits; }
  Integer AlphaBitsChosen() const { return FAlphaBitsChosen; }
  Integer DepthBitsChosen() const { return FDepthBitsChosen; }
  // The attribute lists used for the last creation (for diagnostics and tests).
  const TEGLAttribList& ContextAttribs() const { return FContextAttribs; }

  // The attributes for a context with these options (forward: core profile).
  static TEGLAttribList BuildContextAttribs(TGLRCOptions AOptions, bool AForward);

  // The window whose device context a window context was made on; its
  // context goes as soon as a window that holds it is being destroyed
  // (before the window itself hears of it). Null for memory contexts.
  void* TrackedWindow() const { return FTrackedWindow; }
  // The EGL display the context is made on (the process's display until it
  // is made; Mesa's software device when the software renderer was asked).
  void* Display() const { return FDisplay ? FDisplay : GLEGLDisplay(); }

protected:
  void DoCreateContext(void* ADeviceHandle) override;
  void DoCreateMemoryContext(void* OutputDevice, Integer Width, Integer Height, Integer BufferCount) override;
  bool DoShareLists(TGLContext* aContext) override;
  void DoDestroyContext() override;
  void DoActivate() override;
  void DoDeactivate() override;

private:
  void CreateEGLContext(bool AMemory);
  bool ChooseConfig();
  bool TryConfig(const TEGLAttribList& attribs, bool exactColor, Integer colorBits);
  void CheckProfile();
  void* CreateSurface(Integer w, Integer h);
  // A memory context of 2 to 4 buffers draws into a framebuffer object with
  // that many colour buffers (EGL surfaces have no auxiliary buffers).
  void CreateDrawBuffers(Integer BufferCount);
  void DestroyDrawBuffers();

  void TrackWindow();
  void UntrackWindow();
  // Records the partner to share with (nullptr: none).
  void SetShareContext(TGLEGLContext* Value);
  bool RecreateSharing(TGLEGLContext* Partner);
  bool FMemory = false;
  friend struct TEGLWindowTracking;

  void* FTrackedWindow = nullptr;
  Cardinal FFrameBuffer = 0;
  std::vector<Cardinal> FRenderBuffers;

  void* FDevice = nullptr;
  void* FDisplay = nullptr;
  void* FConfig = nullptr;
  void* FContext = nullptr;
  void* FSurface = nullptr;
  TGLEGLContext* FShareContext = nullptr;
  Integer FWidth = 1;
  Integer FHeight = 1;
  Integer FConfigId = 0;
  Integer FRedBits = 0, FGreenBits = 0, FBlueBits = 0, FAlphaBitsChosen = 0, FDepthBitsChosen = 0;
  TEGLAttribList FContextAttribs;
  TGLFrame FFrame;
};


