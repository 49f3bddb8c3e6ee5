/*
 * Implements the scene's OpenGL contexts on EGL, drawing into off-screen pbuffer surfaces for
 * window and memory contexts alike. Creation picks a display, searches for a configuration by
 * relaxing an attribute list, makes the context (shared with a partner where possible), makes it
 * current to load the entry points, and then puts back what was current before. A hook on window
 * messages ends a context when a window above its own is destroyed. Instead of swapping buffers, a
 * finished frame is read back into memory and handed to a callback. The displays, the tracked
 * windows and the contexts with partners are kept in process-wide statics.
 */
#include "scene3d/foundation/GLEGLContext.h"

// The platform's context handle shares its name with the exception class of
// the context code; inside this file the handle is TEGLHandle.
#define EGLContext TEGLHandle
#include <EGL/egl.h>
#include <EGL/eglext.h>
#undef EGLContext
#undef EGL_NO_CONTEXT
// EGL's own macro casts to the name EGLContext, which after the #undef would mean the exception
// class, so it is defined again with the renamed handle.
#define EGL_NO_CONTEXT (TEGLHandle(nullptr))

#include <algorithm>
#include <cstring>

#include "platform/Window.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLState.h"

namespace {

// Finds a whole word in a space-separated extension list. A bare strstr would accept
// "EGL_EXT_device" inside "EGL_EXT_device_query"; here the '_' after the hit makes endOk false and
// the search goes on behind it. A null list, which EGL returns when it has no client extensions,
// counts as empty.
bool HasToken(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    bool startOk = p == list || p[-1] == ' ';
    bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// Tries three sources in order: Mesa's surfaceless platform, the enumerated EGL devices, then the
// default display. A display counts only once eglInitialize succeeds; a failure resets d to
// EGL_NO_DISPLAY, which is what lets the next source have its turn. If none works, EGL_NO_DISPLAY
// is returned.
EGLDisplay OpenDisplay() {
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay d = EGL_NO_DISPLAY;
  if (getPlatformDisplay && HasToken(clientExt, "EGL_MESA_platform_surfaceless")) {
    d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
  }
  if (d == EGL_NO_DISPLAY && getPlatformDisplay && HasToken(clientExt, "EGL_EXT_platform_device")) {
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (queryDevices && queryDevices(8, devices, &count)) {
      // Stops at the first device whose display initialises; at most eight devices are looked at.
      for (EGLint i = 0; i < count && d == EGL_NO_DISPLAY; ++i) {
        d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
      }
    }
  }
  if (d == EGL_NO_DISPLAY) {
    d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, nullptr, nullptr)) d = EGL_NO_DISPLAY;
  }
  return d;
}

// eglGetError also clears the error, and a later EGL call replaces it, so the text has to be built
// straight after the call that failed. EGL_BAD_MATCH, for instance, ends the text with "3009".
String ErrorText(const char16_t* what) {
  return String(what) + u": " + IntToHex(eglGetError(), 4);
}

// Samples per anti-aliasing level; coverage levels ask for their sample count.
Integer SamplesOf(TGLAntiAliasing aa) {
  switch (aa) {
    case aa2x: case aa2xHQ: return 2;
    case aa4x: case aa4xHQ: return 4;
    case aa6x: return 6;
    case aa8x: case csa8x: case csa8xHQ: return 8;
    case aa16x: case csa16x: case csa16xHQ: return 16;
    default: return 0;
  }
}

// The multisample filter hint given to the state cache after creation.
THintType MultisampleHint(TGLAntiAliasing AntiAliasing, bool AMemory) {
  // The HQ levels ask for the nicest filter. Of the others, only the four listed next depend on
  // AMemory; the remaining levels leave the choice to the driver.
  switch (AntiAliasing) {
    case aa2xHQ: case aa4xHQ: case csa8xHQ: case csa16xHQ: return hintNicest;
    case aa2x: case aa4x: case csa8x: case csa16x: return AMemory ? hintFastest : hintDontCare;
    default: return hintDontCare;
  }
}

bool IsSoftwareRenderer(const String& renderer) {
  String r = LowerCase(renderer);
  // Pos counts from 1 and gives 0 for no match. The names are those of Mesa's software
  // rasterisers, compared in lower case.
  return Pos(u"llvmpipe", r) > 0 || Pos(u"softpipe", r) > 0 || Pos(u"swrast", r) > 0;
}

}  // namespace

// Window contexts follow their windows: a hook on the messages sent to
// windows frees a context when a window that holds its window is destroyed.
struct TEGLWindowTracking {
  struct TEntry {
    HWND window;
    TGLEGLContext* context;
  };
  static std::vector<TEntry>& Entries() {
    // A function-level static exists from its first use, whatever the order in which static
    // objects of other units are set up.
    static std::vector<TEntry> entries;
    return entries;
  }
  static HHOOK& Hook() {
    static HHOOK hook = nullptr;
    return hook;
  }
  static LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
    // Code 0 is HC_ACTION, the one case in which lParam is to be read as a message.
    if (code == 0) {
      const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
      if (cwp && cwp->message == WM_DESTROY) {
        std::vector<TEntry>& e = Entries();
        // A context's end takes its entry out: the index is pulled back below
        // the count after each step.
        for (size_t i = e.size(); i-- > 0;) {
          if (i >= e.size()) continue;
          if (!IsChild(cwp->hwnd, e[i].window)) continue;
          // The pointer is copied first, because DestroyContext takes the entry out of the vector
          // and e[i] may then be another entry or none.
          TGLEGLContext* c = e[i].context;
          try {
            if (c->IsValid()) c->DestroyContext();
          } catch (const Exception& E) {
            // The exception stops here, so it does not travel through the window system's message
            // call and the remaining entries still get their turn.
            SharedLogSession()->LogErrorFmt(u"Delete context failed: %s", {E.Message()});
          }
          // Covers a context that was not valid or whose destruction threw. After a normal
          // DestroyContext the window is already untracked and this does nothing.
          c->UntrackWindow();
        }
      }
    }
    // The next hook is called for any code, but its answer is passed on only when the code is not
    // 0.
    const LRESULT next = CallNextHookEx(Hook(), code, wParam, lParam);
    return code == 0 ? 0 : next;
  }
};

void* GLEGLDisplay() {
  // Opened at the first call and kept for the process. A failure is kept too, so later calls
  // return null without trying again.
  static EGLDisplay display = OpenDisplay();
  return display == EGL_NO_DISPLAY ? nullptr : display;
}

namespace {
// The display of Mesa's software device, asked for by name among the EGL
// devices; EGL_NO_DISPLAY when the driver offers none.
EGLDisplay OpenSoftwareDisplay() {
  const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  // Both extensions are needed: one turns a device into a display, the other lists the devices and
  // reads their extension strings.
  if (!HasToken(clientExt, "EGL_EXT_platform_device") || !HasToken(clientExt, "EGL_EXT_device_query")) return EGL_NO_DISPLAY;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  auto queryDeviceString =
      reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (!getPlatformDisplay || !queryDevices || !queryDeviceString) return EGL_NO_DISPLAY;
  EGLDeviceEXT devices[16];
  EGLint count = 0;
  if (!queryDevices(16, devices, &count)) return EGL_NO_DISPLAY;
  for (EGLint i = 0; i < count; ++i) {
    // A device may have no extension string; HasToken takes the null as "not a software device".
    if (!HasToken(queryDeviceString(devices[i], EGL_EXTENSIONS), "EGL_MESA_device_software")) continue;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
    // A software device that does not initialise is passed over and the search continues.
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  }
  return EGL_NO_DISPLAY;
}
}  // namespace

void* GLEGLSoftwareDisplay() {
  // Cached like GLEGLDisplay, including a null result, so CreateEGLContext can call it twice in
  // one expression at little cost.
  static EGLDisplay display = OpenSoftwareDisplay();
  return display == EGL_NO_DISPLAY ? nullptr : display;
}

// ---- Attribute lists -----------------------------------------------------------------

void TEGLAttribList::Set(Integer attribute, Integer value) {
  // Overwriting in place keeps an attribute in the list once. ChooseConfig relies on this: setting
  // EGL_DEPTH_SIZE to 32 and then to 24 leaves the single pair with 24.
  for (auto& p : FPairs)
    if (p.first == attribute) {
      p.second = value;
      return;
    }
  FPairs.emplace_back(attribute, value);
}

// Dropping an attribute hands the decision back to EGL's default, which is not the same as asking
// for a particular value. Dropping one that is not in the list does nothing.
void TEGLAttribList::Drop(Integer attribute) {
  FPairs.erase(std::remove_if(FPairs.begin(), FPairs.end(), [&](const auto& p) { return p.first == attribute; }),
               FPairs.end());
}

bool TEGLAttribList::Has(Integer attribute) const {
  return std::any_of(FPairs.begin(), FPairs.end(), [&](const auto& p) { return p.first == attribute; });
}

// An attribute that is not in the list gives 0, just like one stored as 0; Has tells the two
// apart.
Integer TEGLAttribList::Value(Integer attribute) const {
  for (const auto& p : FPairs)
    if (p.first == attribute) return p.second;
  return 0;
}

// Flattens the pairs into the form EGL reads: attribute, value, attribute, value, then EGL_NONE.
// An empty list yields EGL_NONE alone. The caller must keep the vector alive while EGL uses its
// data pointer.
std::vector<Integer> TEGLAttribList::Data() const {
  std::vector<Integer> d;
  for (const auto& p : FPairs) {
    d.push_back(p.first);
    d.push_back(p.second);
  }
  d.push_back(EGL_NONE);
  return d;
}

TEGLAttribList TGLEGLContext::BuildContextAttribs(TGLRCOptions AOptions, bool AForward) {
  TEGLAttribList a;
  // The forward form names version 3.2 with a core profile. The other form names no version, only
  // the compatibility profile, and CheckProfile later looks at what the driver really gave.
  if (AForward) {
    a.Set(EGL_CONTEXT_MAJOR_VERSION, 3);
    a.Set(EGL_CONTEXT_MINOR_VERSION, 2);
    a.Set(EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT);
    a.Set(EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE);
  } else {
    a.Set(EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT);
  }
  if (AOptions.Contains(rcoDebug)) a.Set(EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE);
  return a;
}

// ---- Construction ----------------------------------------------------------------------

namespace {
// The contexts that wait for (or were made with) a partner: a partner that
// goes is taken out of them, so none is left pointing at a freed context.
std::vector<TGLEGLContext*>& ContextsWithPartner() {
  static std::vector<TGLEGLContext*> list;
  return list;
}
}  // namespace

TGLEGLContext::TGLEGLContext() = default;

// The order matters: the context is destroyed while the object is still whole, then its window
// entry goes, then its own place in the partner list, and last the pointers other contexts hold to
// it. If B and C have this one as partner, both pointers become null and both leave the list.
TGLEGLContext::~TGLEGLContext() {
  if (IsValid()) {
    try {
      DestroyContext();
    } catch (...) {
    }
  }
  UntrackWindow();
  SetShareContext(nullptr);
  for (TGLEGLContext* c : ContextsWithPartner())
    if (c->FShareContext == this) c->FShareContext = nullptr;
  std::erase_if(ContextsWithPartner(), [](TGLEGLContext* c) { return !c->FShareContext; });
}

// Keeps the list in step with the field: a context is listed, once, while its FShareContext is
// set. The destructor relies on this to find the contexts that point at it.
void TGLEGLContext::SetShareContext(TGLEGLContext* Value) {
  auto& list = ContextsWithPartner();
  FShareContext = Value;
  const bool listed = std::find(list.begin(), list.end(), this) != list.end();
  if (Value && !listed) list.push_back(this);
  if (!Value && listed) std::erase(list, this);
}

// ---- Configuration ------------------------------------------------------------------------

bool TGLEGLContext::TryConfig(const TEGLAttribList& attribs, bool exactColor, Integer colorBits) {
  // Counts the matches first, then fetches them and picks one with the wanted channel sizes. On
  // false the configuration fields are unchanged, so the caller can relax the list and try again.
  EGLDisplay d = Display();
  std::vector<EGLint> data = attribs.Data();
  EGLint count = 0;
  if (!eglChooseConfig(d, data.data(), nullptr, 0, &count) || count == 0) return false;
  std::vector<EGLConfig> configs(count);
  eglChooseConfig(d, data.data(), configs.data(), count, &count);
  const bool wantSingleSample = FAntiAliasing == aaDefault;
  EGLConfig chosen = nullptr;
  // The second pass matters for aaDefault only: the first skips multisampled configurations, the
  // second takes one if nothing else fitted. For other levels the first pass already considers
  // every match.
  for (EGLint pass = 0; pass < 2 && !chosen; ++pass) {
    for (EGLint i = 0; i < count && !chosen; ++i) {
      EGLint r = 0, g = 0, b = 0, al = 0, sb = 0;
      eglGetConfigAttrib(d, configs[i], EGL_RED_SIZE, &r);
      eglGetConfigAttrib(d, configs[i], EGL_GREEN_SIZE, &g);
      eglGetConfigAttrib(d, configs[i], EGL_BLUE_SIZE, &b);
      eglGetConfigAttrib(d, configs[i], EGL_ALPHA_SIZE, &al);
      eglGetConfigAttrib(d, configs[i], EGL_SAMPLE_BUFFERS, &sb);
      // EGL sorts deeper colour first: only the exact channel sizes will do.
      bool exact = colorBits >= 24 ? (r == 8 && g == 8 && b == 8 && al == 8) : (r == 5 && g == 6 && b == 5);
      if (exactColor && !exact) continue;
      // Without an anti-aliasing wish, a single-sampled buffer comes first.
      if (pass == 0 && wantSingleSample && sb != 0) continue;
      chosen = configs[i];
    }
  }
  if (!chosen) return false;
  FConfig = chosen;
  // The sizes actually obtained are recorded, since EGL treats depth and colour sizes as minimums:
  // a request for 16 depth bits may bring 24.
  eglGetConfigAttrib(d, chosen, EGL_CONFIG_ID, &FConfigId);
  eglGetConfigAttrib(d, chosen, EGL_RED_SIZE, &FRedBits);
  eglGetConfigAttrib(d, chosen, EGL_GREEN_SIZE, &FGreenBits);
  eglGetConfigAttrib(d, chosen, EGL_BLUE_SIZE, &FBlueBits);
  eglGetConfigAttrib(d, chosen, EGL_ALPHA_SIZE, &FAlphaBitsChosen);
  eglGetConfigAttrib(d, chosen, EGL_DEPTH_SIZE, &FDepthBitsChosen);
  return true;
}

bool TGLEGLContext::ChooseConfig() {
  // The pixel-format search of the context properties, on EGL: exact 8-8-8-8
  // colour, the depth asked for, then smaller depths, 16-bit colour and
  // fewer samples, in that order.
  TEGLAttribList a;
  // Pbuffer support is required because CreateSurface makes nothing else.
  a.Set(EGL_SURFACE_TYPE, EGL_PBUFFER_BIT);
  a.Set(EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT);
  a.Set(EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER);
  auto setColor = [&](Integer bits) {
    if (bits >= 24) {
      a.Set(EGL_RED_SIZE, 8);
      a.Set(EGL_GREEN_SIZE, 8);
      a.Set(EGL_BLUE_SIZE, 8);
      a.Set(EGL_ALPHA_SIZE, 8);
    } else {
      a.Set(EGL_RED_SIZE, 5);
      a.Set(EGL_GREEN_SIZE, 6);
      a.Set(EGL_BLUE_SIZE, 5);
      // A left-over request for 8 alpha bits would rule out plain 5-6-5 configurations.
      a.Drop(EGL_ALPHA_SIZE);
    }
  };
  // A wish of 24 bits or more means 8-8-8-8, anything lower 5-6-5; FColorBits = 24 therefore gives
  // 32.
  Integer color = FColorBits >= 24 ? 32 : 16;
  setColor(color);
  a.Set(EGL_DEPTH_SIZE, FDepthBits);
  // The stencil request stays in the list through all the retries; it is never lowered.
  if (FStencilBits > 0) a.Set(EGL_STENCIL_SIZE, FStencilBits);
  auto setSamples = [&](TGLAntiAliasing aa) {
    if (aa == aaDefault) {
      a.Drop(EGL_SAMPLE_BUFFERS);
      a.Drop(EGL_SAMPLES);
    } else if (aa == aaNone) {
      a.Set(EGL_SAMPLE_BUFFERS, 0);
      a.Drop(EGL_SAMPLES);
    } else {
      a.Set(EGL_SAMPLE_BUFFERS, 1);
      a.Set(EGL_SAMPLES, SamplesOf(aa));
    }
  };
  setSamples(FAntiAliasing);
  auto tryNow = [&] { return TryConfig(a, true, color); };
  // Each step keeps what the earlier ones lowered. With 32 depth bits and 32-bit colour it tries
  // depth 24, then 16, then 5-6-5 with depth 16; with 24 depth bits it starts at 16. On false the
  // list is left at its lowest values, so colour and depth must be set again before another
  // search. FDepthBits itself does not change.
  auto lowerDepthAndColor = [&] {
    if (FDepthBits >= 32) {
      a.Set(EGL_DEPTH_SIZE, 24);
      if (tryNow()) return true;
    }
    if (FDepthBits >= 24) {
      a.Set(EGL_DEPTH_SIZE, 16);
      if (tryNow()) return true;
    }
    if (FColorBits >= 24) {
      color = 16;
      setColor(16);
      if (tryNow()) return true;
    }
    return false;
  };
  if (tryNow() || lowerDepthAndColor()) return true;
  if (FAntiAliasing != aaDefault) {
    // Samples are given up before colour depth: the search for fewer samples
    // starts again from the colour and depth asked for.
    color = FColorBits >= 24 ? 32 : 16;
    setColor(color);
    a.Set(EGL_DEPTH_SIZE, FDepthBits);
    TGLAntiAliasing aa = FAntiAliasing;
    // The coverage levels are first turned into the plain level with the same sample count, so
    // that the countdown below walks through plain levels.
    if (aa == csa8x || aa == csa8xHQ) aa = aa8x;
    if (aa == csa16x || aa == csa16xHQ) aa = aa16x;
    while (true) {
      setSamples(aa);
      if (tryNow()) {
        // The level reached replaces the one asked for, and the multisample hint set after
        // creation follows it.
        FAntiAliasing = aa;
        return true;
      }
      if (aa == aaNone) break;
      // Steps down by enumerator value, so the loop depends on aaNone lying below the levels it
      // starts from; reaching aaNone ends it.
      aa = TGLAntiAliasing(aa - 1);
    }
    FAntiAliasing = aaNone;
    if (lowerDepthAndColor()) return true;
  }
  color = FColorBits >= 24 ? 32 : 16;
  setColor(color);
  a.Set(EGL_DEPTH_SIZE, FDepthBits);
  return tryNow();
}

// ---- Creation ---------------------------------------------------------------------------------

void* TGLEGLContext::CreateSurface(Integer w, Integer h) {
  // EGL needs room for at least one pixel here, so sizes of 0 or less become 1. A failure comes
  // back as EGL_NO_SURFACE, which the callers test.
  const EGLint attribs[] = {EGL_WIDTH, std::max<EGLint>(w, 1), EGL_HEIGHT, std::max<EGLint>(h, 1), EGL_NONE};
  return eglCreatePbufferSurface(Display(), FConfig, attribs);
}

void TGLEGLContext::DoCreateContext(void* ADeviceHandle) {
  FDevice = ADeviceHandle;
  FMemory = false;
  // Tracked before creation; if creation throws, the entry is taken out again so the hook is not
  // left with a context that was never made.
  TrackWindow();
  try {
    CreateEGLContext(false);
  } catch (...) {
    UntrackWindow();
    throw;
  }
}

void TGLEGLContext::TrackWindow() {
  // Dropping an earlier entry first keeps a context to one tracked window.
  UntrackWindow();
  HWND window = FDevice ? WindowFromDC(static_cast<HDC>(FDevice)) : nullptr;
  // A device handle without a window behind it is valid input; such a context simply is not
  // tracked.
  if (!window || !IsWindow(window)) return;
  auto& entries = TEGLWindowTracking::Entries();
  // The hook is installed with the first entry and removed by UntrackWindow with the last, so it
  // exists only while there is something to watch.
  if (entries.empty())
    TEGLWindowTracking::Hook() = SetWindowsHookEx(WH_CALLWNDPROC, TEGLWindowTracking::CallWndProcHook, nullptr, 0);
  entries.push_back({window, this});
  FTrackedWindow = window;
}

void TGLEGLContext::UntrackWindow() {
  // Makes repeated calls harmless: destruction, the hook and the destructor may each come through
  // here for the same context.
  if (!FTrackedWindow) return;
  auto& entries = TEGLWindowTracking::Entries();
  entries.erase(std::remove_if(entries.begin(), entries.end(), [this](const auto& e) { return e.context == this; }),
                entries.end());
  FTrackedWindow = nullptr;
  if (entries.empty() && TEGLWindowTracking::Hook()) {
    UnhookWindowsHookEx(TEGLWindowTracking::Hook());
    TEGLWindowTracking::Hook() = nullptr;
  }
}

void TGLEGLContext::DoCreateMemoryContext(void* OutputDevice, Integer Width, Integer Height, Integer BufferCount) {
  // The draw-buffer list holds at most four entries.
  if (BufferCount > 4) throw EPBuffer(u"Format not supported for pbuffer operation.");
  FDevice = OutputDevice;
  FMemory = true;
  FWidth = std::max<Integer>(Width, 1);
  FHeight = std::max<Integer>(Height, 1);
  CreateEGLContext(true);
  // With one buffer the pbuffer itself is the target; more than one needs a framebuffer object
  // with several colour attachments.
  if (BufferCount > 1) {
    try {
      // The OpenGL calls in CreateDrawBuffers need this context current. If they fail, the inner
      // handler deactivates it before the outer one destroys it, and the exception goes on to the
      // caller.
      Activate();
      try {
        CreateDrawBuffers(BufferCount);
      } catch (...) {
        Deactivate();
        throw;
      }
      Deactivate();
    } catch (...) {
      DestroyContext();
      throw;
    }
  }
}

void TGLEGLContext::CreateDrawBuffers(Integer BufferCount) {
  TGLExtensionsAndEntryPoints& gl = *FGL;
  if (!gl.VERSION_3_0 && !gl.ARB_framebuffer_object)
    throw EPBuffer(u"Format not supported for pbuffer operation.");
  GLuint fbo = 0;
  gl.GenFramebuffers(1, &fbo);
  // Stored at once, as are the renderbuffer names below, so that DestroyDrawBuffers can find and
  // delete them if a later step throws.
  FFrameBuffer = fbo;
  // One renderbuffer per colour buffer plus a last one for depth and stencil: with BufferCount =
  // 3, entries 0 to 2 are colour and entry 3 is depth-stencil.
  FRenderBuffers.assign(BufferCount + 1, 0);
  gl.GenRenderbuffers(BufferCount + 1, reinterpret_cast<GLuint*>(FRenderBuffers.data()));
  // Bound through the state cache, so the cache knows which framebuffer is in use.
  FGLStates->SetFrameBuffer(FFrameBuffer);
  GLenum drawBuffers[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
  for (Integer i = 0; i < BufferCount; ++i) {
    gl.BindRenderbuffer(GL_RENDERBUFFER, FRenderBuffers[i]);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, FWidth, FHeight);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, drawBuffers[i], GL_RENDERBUFFER, FRenderBuffers[i]);
  }
  gl.BindRenderbuffer(GL_RENDERBUFFER, FRenderBuffers[BufferCount]);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, FWidth, FHeight);
  gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FRenderBuffers[BufferCount]);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw EPBuffer(u"Format not supported for pbuffer operation.");
  gl.DrawBuffers(BufferCount, drawBuffers);
  gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
  gl.CheckError();
}

// Renderbuffers are shared within a sharing group, so they are deleted with
// this context current rather than left to the context's end.
void TGLEGLContext::DestroyDrawBuffers() {
  if (!FFrameBuffer && FRenderBuffers.empty()) return;
  EGLDisplay d = Display();
  // Remembers what the thread had current, since deleting the names means switching to this
  // context for a moment.
  TEGLHandle previous = eglGetCurrentContext();
  EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (FContext && eglMakeCurrent(d, FSurface, FSurface, FContext)) {
    GLuint fbo = FFrameBuffer;
    if (fbo) FGL->DeleteFramebuffers(1, &fbo);
    if (!FRenderBuffers.empty())
      FGL->DeleteRenderbuffers(static_cast<GLsizei>(FRenderBuffers.size()),
                               reinterpret_cast<const GLuint*>(FRenderBuffers.data()));
    eglMakeCurrent(d, previousDraw, previousRead, previous);
  }
  FFrameBuffer = 0;
  FRenderBuffers.clear();
}

void TGLEGLContext::CreateEGLContext(bool AMemory) {
  TLogSession* log = SharedLogSession();
  // A request for the software renderer goes to Mesa's software device
  // where the driver offers it by name; everything else to the display of
  // the process.
  FDisplay = FAcceleration == chaSoftware && GLEGLSoftwareDisplay() ? GLEGLSoftwareDisplay() : GLEGLDisplay();
  EGLDisplay d = FDisplay;
  if (!d) throw EGLContext(u"No EGL display available");
  if (!LoadOpenGLLibraries()) throw EGLContext(u"Unable to load the OpenGL libraries");
  // EGL starts out bound to OpenGL ES; without this call eglCreateContext would make an ES
  // context.
  if (!eglBindAPI(EGL_OPENGL_API)) throw EGLContext(ErrorText(u"OpenGL is not available through EGL"));
  if (!ChooseConfig()) throw EGLContext(u"No EGL configuration matches the requested pixel format");

  bool forward = FGLStates->ForwardContext();
  if (FOptions.Contains(rcoOGL_ES)) {
    // The request is only logged; creation continues with desktop OpenGL.
    log->LogError(u"Driver not support creating of OpenGL ES 2.0 context");
  }
  // Kept in the object because RecreateSharing must ask for a context with the same attributes.
  FContextAttribs = BuildContextAttribs(FOptions, forward);
  std::vector<EGLint> attribs = FContextAttribs.Data();

  TGLEGLContext* partner = FShareContext;
  // With no explicit partner the service context is used, provided it is an EGL context too. The
  // test that follows drops a partner that is this context itself, is not valid or lives on
  // another display.
  if (!partner) partner = dynamic_cast<TGLEGLContext*>(ServiceContext());
  // Contexts of different displays share nothing.
  if (partner == this || (partner && (!partner->IsValid() || partner->FDisplay != FDisplay))) partner = nullptr;
  TEGLHandle ctx = EGL_NO_CONTEXT;
  if (partner) {
    ctx = eglCreateContext(d, FConfig, partner->FContext, attribs.data());
    // Failing to share is not fatal: the context is made again below without a partner.
    if (ctx == EGL_NO_CONTEXT) log->LogWarning(u"DoCreateContext - Failed to share contexts");
  }
  // Noted before the retry, because afterwards a valid ctx no longer says whether it shares.
  bool shared = ctx != EGL_NO_CONTEXT;
  if (ctx == EGL_NO_CONTEXT) ctx = eglCreateContext(d, FConfig, EGL_NO_CONTEXT, attribs.data());
  if (ctx == EGL_NO_CONTEXT) {
    String msg = ErrorText(forward ? u"Can not create forward compatible context"
                                   : u"Can not create backward compatible context");
    log->LogError(msg);
    throw EGLContext(msg);
  }
  EGLSurface surface = CreateSurface(FWidth, FHeight);
  if (surface == EGL_NO_SURFACE) {
    // Built before the clean-up call, which would replace the EGL error it reports.
    String msg = ErrorText(u"Unable to create the drawing surface");
    eglDestroyContext(d, ctx);
    throw EGLContext(msg);
  }
  TEGLHandle previous = eglGetCurrentContext();
  EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (!eglMakeCurrent(d, surface, surface, ctx)) {
    String msg = ErrorText(u"Context activation failed");
    eglDestroySurface(d, surface);
    eglDestroyContext(d, ctx);
    throw EGLContext(msg);
  }
  // The handles are stored only once the context could be made current; the failures above clean
  // up their local handles and leave the fields alone.
  FContext = ctx;
  FSurface = surface;
  // EGL configurations have no overlay or underlay planes: a context is
  // always on the main plane, whatever layer was asked for.
  FLayer = clMainPlane;
  // Joins the partner's group only when the shared creation itself succeeded.
  if (shared) AddToSharingGroup(partner);

  try {
    FGL->SetDebug(FOptions.Contains(rcoDebug));
    // Entry points can be loaded only with a context current, which is why this comes after
    // eglMakeCurrent. The checks below need them as well.
    FGL->Initialize(false);
    MakeGLCurrent();
    if (!forward) CheckProfile();
    // Runs only when hardware was asked for. A renderer string containing "llvmpipe" changes
    // FAcceleration to software and logs a warning; the context is kept.
    if (FAcceleration == chaHardware && IsSoftwareRenderer(S(reinterpret_cast<const char*>(FGL->GetString(GL_RENDERER))))) {
      FAcceleration = chaSoftware;
      log->LogWarning(u"Unable to create rendering context with hardware acceleration - down to software");
    }
    FGLStates->SetMultisampleFilterHint(MultisampleHint(FAntiAliasing, AMemory));
    FGL->CheckError();
  } catch (...) {
    // Released first, because EGL puts off destroying a context or surface for as long as it is
    // current.
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(d, surface);
    eglDestroyContext(d, ctx);
    FContext = nullptr;
    FSurface = nullptr;
    FGL->Close();
    RestoreCurrentGL();
    throw;
  }
  FGLStates->SetForwardContext(forward);
  // A forward context has no fixed-function matrix stacks to load into, so loading them is
  // switched off.
  FTransformation->SetLoadMatricesEnabled(!forward);

  // Leave whatever was current before as it was.
  eglMakeCurrent(d, previousDraw, previousRead, previous);
  RestoreCurrentGL();
  if (forward)
    log->LogInfo(AMemory ? u"PBuffer Forward core context seccussfuly created"
                         : u"Forward core context seccussfuly created");
  else if (AMemory)
    log->LogInfo(u"Backward compatible core PBuffer context successfully created");
}

void TGLEGLContext::CheckProfile() {
  // The scene graph draws with the fixed-function pipeline; a core profile
  // has none of it, and drawing would silently produce nothing.
  bool compatible = true;
  // Three cases: from 3.2 the profile mask tells, 3.1 has no mask and counts as compatible only
  // with ARB_compatibility, and lower versions pass because they still contain the fixed-function
  // pipeline. A throw from here is caught in CreateEGLContext, which takes the new context down.
  if (GLVersionAtLeast(3, 2, FGL->MajorVersion(), FGL->MinorVersion())) {
    GLint mask = 0;
    FGL->GetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    compatible = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
  } else if (FGL->MajorVersion() == 3 && FGL->MinorVersion() == 1) {
    compatible = FGL->ARB_compatibility;
  }
  if (!compatible) {
    SharedLogSession()->LogError(u"The OpenGL context has a core profile; a compatibility profile is required");
    throw EGLContext(u"The OpenGL context has a core profile; a compatibility profile is required");
  }
}

bool TGLEGLContext::DoShareLists(TGLContext* aContext) {
  auto* other = dynamic_cast<TGLEGLContext*>(aContext);
  // Sharing needs the other context's EGL handle, so another context class cannot be a partner.
  if (!other) throw Exception(u"Incompatible contexts");
  SetShareContext(other);
  // EGL shares names only when a context is made: before creation the
  // partner is recorded and shared with then.
  if (!IsValid()) return false;
  return RecreateSharing(other);
}

// A context that exists already is made again with its partner. That loses
// nothing only while it holds no names of its own, has no draw buffers (no
// context shares framebuffer objects) and is not in use; otherwise the two
// stay apart.
bool TGLEGLContext::RecreateSharing(TGLEGLContext* Partner) {
  TLogSession* log = SharedLogSession();
  if (Partner == this || !Partner->IsValid() || Partner->FDisplay != FDisplay || FOwnedHandlesCount != 0 ||
      FFrameBuffer || FActivationCount > 0) {
    log->LogWarning(u"DoCreateContext - Failed to share contexts");
    return false;
  }
  EGLDisplay d = Display();
  std::vector<EGLint> attribs = FContextAttribs.Data();
  // Using the same configuration and attributes keeps the new context compatible with the existing
  // FSurface, which is not made again.
  TEGLHandle ctx = eglCreateContext(d, FConfig, Partner->FContext, attribs.data());
  if (ctx == EGL_NO_CONTEXT) {
    log->LogWarning(u"DoCreateContext - Failed to share contexts");
    return false;
  }
  TEGLHandle previous = eglGetCurrentContext();
  EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  // The old context is destroyed only after the new one has become current, so the failures up to
  // here leave this object working as before.
  if (!eglMakeCurrent(d, FSurface, FSurface, ctx)) {
    eglDestroyContext(d, ctx);
    log->LogWarning(u"DoCreateContext - Failed to share contexts");
    return false;
  }
  // If the old context was the current one, the new one takes its place; restoring the old handle
  // after its destruction would fail.
  if (previous == FContext) previous = ctx;
  eglDestroyContext(d, FContext);
  FContext = ctx;
  // The new context starts from OpenGL's defaults: so does its state cache.
  auto states = std::make_unique<TGLStateCache>();
  // The fresh cache takes over the lights callback and the forward flag, which belong to this
  // object and not to the OpenGL state that was lost.
  states->OnLightsChanged = FGLStates->OnLightsChanged;
  states->SetForwardContext(FGLStates->ForwardContext());
  FGLStates = std::move(states);
  MakeGLCurrent();
  FGLStates->SetMultisampleFilterHint(MultisampleHint(FAntiAliasing, FMemory));
  eglMakeCurrent(d, previousDraw, previousRead, previous);
  RestoreCurrentGL();
  return true;
}

void TGLEGLContext::DoDestroyContext() {
  UntrackWindow();
  // Comes before the context is released and destroyed, since deleting the buffers needs it alive.
  DestroyDrawBuffers();
  EGLDisplay d = Display();
  // Released first if current; otherwise EGL would only mark the context for deletion and keep it
  // alive.
  if (eglGetCurrentContext() == FContext) eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (FSurface) eglDestroySurface(d, FSurface);
  if (FContext && !eglDestroyContext(d, FContext)) SharedLogSession()->LogError(ErrorText(u"Delete context failed"));
  FContext = nullptr;
  FSurface = nullptr;
  // Forgets this context's own partner. Contexts that have this one as partner keep their pointer
  // until the destructor clears it, and they test IsValid before sharing.
  SetShareContext(nullptr);
}

void TGLEGLContext::DoActivate() {
  if (!eglMakeCurrent(Display(), FSurface, FSurface, FContext))
    throw EGLContext(ErrorText(u"Context activation failed"));
  // Loads the entry points if they are not loaded at this moment; the context has to be current
  // for that.
  if (!FGL->Initialized()) FGL->Initialize(false);
}

void TGLEGLContext::DoDeactivate() {
  if (!eglMakeCurrent(Display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT)) {
    SharedLogSession()->LogError(u"Context deactivation failed");
    Abort();
  }
}

// ---- Output ------------------------------------------------------------------------------------

void TGLEGLContext::SetOutputSize(Integer AWidth, Integer AHeight) {
  AWidth = std::max<Integer>(AWidth, 1);
  AHeight = std::max<Integer>(AHeight, 1);
  // An unchanged size costs nothing. The comparison follows the clamping, so 0 by 0 equals 1 by 1.
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  // Before creation the size is only noted; CreateEGLContext makes the surface from it.
  if (!IsValid()) return;
  EGLDisplay d = Display();
  // A pbuffer cannot change its size, so a new one replaces it.
  EGLSurface surface = CreateSurface(FWidth, FHeight);
  if (surface == EGL_NO_SURFACE) throw EGLContext(ErrorText(u"Unable to create the drawing surface"));
  EGLSurface old = FSurface;
  FSurface = surface;
  // Rebinding before the old surface is destroyed matters: while current, that surface would live
  // on and drawing would still go to it.
  if (eglGetCurrentContext() == FContext) eglMakeCurrent(d, FSurface, FSurface, FContext);
  eglDestroySurface(d, old);
}

// Expects this context to be current, as SwapBuffers makes sure. Produces tightly packed RGBA,
// four bytes per pixel, top row first.
void TGLEGLContext::ReadFrame(TGLFrame& AFrame) {
  AFrame.Width = FWidth;
  AFrame.Height = FHeight;
  AFrame.Pixels.assign(size_t(FWidth) * FHeight * 4, 0);
  std::vector<Byte> rows(AFrame.Pixels.size());
  // With a pack buffer bound, OpenGL would take the pointer given to ReadPixels as an offset into
  // that buffer.
  FGLStates->SetPixelPackBufferBinding(0);
  // RGBA rows are a multiple of four bytes long, so this alignment adds no padding; a row length
  // of 0 means the width that is read. The buffer size relies on both.
  FGLStates->SetPackAlignment(4);
  FGLStates->SetPackRowLength(0);
  FGL->Finish();
  FGL->ReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL counts rows from the bottom; a window from the top.
  const size_t stride = size_t(FWidth) * 4;
  // Turns the rows over: with FHeight = 3, output row 0 comes from GL row 2, row 1 from row 1 and
  // row 2 from row 0.
  for (Integer y = 0; y < FHeight; ++y)
    std::memcpy(&AFrame.Pixels[size_t(y) * stride], &rows[size_t(FHeight - 1 - y) * stride], stride);
}

void TGLEGLContext::SwapBuffers() {
  // Without double buffering there is no frame to present, so the call does nothing; the same
  // holds before creation and when another context is current.
  if (!FContext || !FOptions.Contains(rcoDoubleBuffered)) return;
  if (CurrentGLContext() != this) return;
  // The frame is kept in the object, so the next call overwrites what the callback was given.
  ReadFrame(FFrame);
  if (OnFramePresented) OnFramePresented(FFrame);
}

// The platform's context class is what new contexts get. The context unit
// refers to this flag, so the registration is linked into every program
// that makes contexts.
extern const bool GLEGLContextRegistered = [] {
  // Runs during static initialisation, so the class is registered before main starts.
  RegisterGLContextClass([] { return new TGLEGLContext(); });
  return true;
}();
