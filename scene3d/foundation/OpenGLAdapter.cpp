/*
 * Finds the OpenGL functions a context offers and records its version and extensions as flags and
 * function pointers. Initialize fetches four basic functions, reads the version, then (unless the
 * context is temporary) gathers the extension list and resolves the remaining entry points from
 * both. A name is looked up only when the version or an extension defines it, and a pointer that
 * finds no address gets a stub that aborts. Close undoes this and puts the stubs back. The library
 * handles and the resolver are shared by all instances, and library lookups find nothing until
 * LoadOpenGLLibraries has succeeded.
 */
#include "scene3d/foundation/OpenGLAdapter.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "scene3d/foundation/GLStageLog.h"

namespace {

// rulePlain tries one name with its allowed suffixes, rulePair falls back to a second name with
// its own mask, and ruleVendor takes the exact name from the driver only.
enum TLookupRule { rulePlain, rulePair, ruleVendor };

void* OpenGLModule = nullptr;
void* GLUModule = nullptr;

void* SystemGetProcAddress(const char* name) {
  return reinterpret_cast<void*>(eglGetProcAddress(name));
}
void* SystemLibrarySymbol(const char* name) {
  return OpenGLModule ? dlsym(OpenGLModule, name) : nullptr;
}
const TGLProcResolver SystemResolver{SystemGetProcAddress, SystemLibrarySymbol};
// Not null at any time, because SetGLProcResolver swaps null for the system resolver. The pointer
// is only borrowed, so a resolver set there must outlive its use.
const TGLProcResolver* Resolver = &SystemResolver;

// The stub every missing entry point points to: whatever the function's
// signature, calling it ends the operation silently.
template <class F>
struct TMissingEntryPoint;
// Matching on the pointer type gives Call the very signature of the missing function, so its
// address can be assigned without a cast. Abort leaves by an exception (EAbort, which Close
// catches), so no R has to be made up.
template <class R, class... A>
struct TMissingEntryPoint<R (*)(A...)> {
  static R Call(A...) { Abort(); }
};

struct TNameSections {
  const char* name;
  const char* sections;
};
#define KESTRANE_X(name, sections) {name, sections},
// SectionsOf searches this table by halves, so the entries must stay in ascending strcmp order; a
// misplaced one could be missed and its function treated as undefined.
const TNameSections NameSections[] = {KESTRANE_GL_NAME_SECTIONS(KESTRANE_X)};
#undef KESTRANE_X

const char* SectionsOf(const char* glName) {
  auto end = std::end(NameSections);
  auto it = std::lower_bound(std::begin(NameSections), end, glName,
                             [](const TNameSections& e, const char* n) { return std::strcmp(e.name, n) < 0; });
  if (it == end || std::strcmp(it->name, glName) != 0) return nullptr;
  return it->sections;
}

String FromAnsi(const GLubyte* s) {
  return s ? S(reinterpret_cast<const char*>(s)) : String();
}

// The position is also the bit number in an entry point's mask: mask 5 (bits 0 and 2) allows the
// plain name and the EXT form.
constexpr const char* Suffixes[] = {"", "ARB", "EXT", "NV", "ATI", "OES"};

void GLAPIENTRY LogDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                const GLchar* message, const void* userParam) {
  // The driver reports errors here while debug output is on (CheckError then
  // stays quiet), so they are logged rather than dropped.
  if (!message) return;
  String text = S(message);
  if (type == GL_DEBUG_TYPE_ERROR)
    SharedLogSession()->LogErrorFmt(u"OpenGL error - %s", {text});
  else
    SharedLogSession()->LogDebug(text);
}

void GLAPIENTRY LogAMDXDebugMessage(GLuint id, GLenum category, GLenum severity, GLsizei length,
                                    const GLchar* message, GLvoid* userParam) {
  // Copies exactly length bytes first, so the conversion does not depend on the driver ending the
  // message with a zero.
  if (length > 0 && message) SharedLogSession()->LogDebug(S(std::string(message, size_t(length)).c_str()));
}

}  // namespace

struct TGLExtensionsAndEntryPoints::TTokens {
  std::unordered_set<std::string> names;
};

void SetGLProcResolver(const TGLProcResolver* resolver) {
  Resolver = resolver ? resolver : &SystemResolver;
}

// Shared by all contexts, so the context information is logged once and not for each one. The
// reference lets a caller switch it on again.
bool& LogContextInfoPending() {
  static bool pending = true;
  return pending;
}

// ---- Version strings ---------------------------------------------------------

void SplitGLVersion(const String& Src, Integer& Major, Integer& Minor) {
  Major = 0;
  Minor = 0;
  String s = Src;
  Integer p = Pos(u".", s);
  auto digit = [](Char c) { return c >= u'0' && c <= u'9'; };
  // Pos counts from 1 while s[] counts from 0, so s[p - 2] is the character before the dot and
  // s[p] the one after it. Without a dot between two digits the result stays 0.0.
  if (p <= 1 || p >= Length(s) || !digit(s[p - 2]) || !digit(s[p])) return;
  // Cuts the text down to the digits around the first dot. For "ES 3.2 x" the dot is at 5 and
  // start at 4; deleting 3 characters leaves "3.2 x", then e stops at 4 and "3.2" remains, giving
  // 3 and 2.
  Integer start = p - 1;
  while (start > 1 && digit(s[start - 2])) --start;
  Delete(s, 1, start - 1);
  p = Pos(u".", s);
  Integer e = p + 1;
  while (e <= Length(s) && digit(s[e - 1])) ++e;
  Delete(s, e, Length(s));
  try {
    Major = StrToInt(Copy(s, 1, p - 1));
    Minor = StrToInt(Copy(s, p + 1, Length(s)));
  } catch (const EConvertError&) {
    // Major may already be set when the minor part fails to convert, so both are reset and no
    // half-read version gets out.
    Major = 0;
    Minor = 0;
  }
}

bool GLVersionAtLeast(Integer NeedMajor, Integer NeedMinor, Integer Major, Integer Minor) {
  // A higher major version settles it whatever the minor: 4.0 satisfies a need for 3.3 although 0
  // is below 3.
  return Major > NeedMajor || (Major == NeedMajor && Minor >= NeedMinor);
}

// ---- Libraries -----------------------------------------------------------------

void FreeOpenGLLibraries() {
  if (GLUModule) dlclose(GLUModule);
  if (OpenGLModule) dlclose(OpenGLModule);
  GLUModule = nullptr;
  OpenGLModule = nullptr;
}

bool LoadOpenGLLibraries() {
  if (OpenGLModule && GLUModule) return true;
  // Drops a half-loaded pair before trying again. On return either both handles are set or both
  // are null.
  FreeOpenGLLibraries();
  OpenGLModule = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!OpenGLModule) OpenGLModule = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_LOCAL);
  GLUModule = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
  if (OpenGLModule && GLUModule) return true;
  FreeOpenGLLibraries();
  return false;
}

void* GLULibraryHandle() { return GLUModule; }

// ---- Lookups -------------------------------------------------------------------

bool TGLExtensionsAndEntryPoints::HasExtension(const String& Name) const {
  // An empty name would be found at p without moving p on, and the loop might not end.
  if (Name.empty()) return false;
  size_t p = 0;
  while ((p = FBuffer.find(Name, p)) != String::npos) {
    bool startOk = p == 0 || FBuffer[p - 1] == u' ';
    size_t e = p + Name.size();
    bool endOk = e == FBuffer.size() || FBuffer[e] == u' ';
    if (startOk && endOk) return true;
    // A hit inside a longer name is skipped. Looking for "GL_EXT_texture" in "GL_EXT_texture3D
    // GL_EXT_texture", the hit at 0 is followed by "3", so the search goes on from 14 and accepts
    // the hit at 17.
    p = e;
  }
  return false;
}

void TGLExtensionsAndEntryPoints::BuildExtensionTokens() {
  FTokens = std::make_shared<TTokens>();
  std::string text = ToUtf8(FBuffer);
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find(' ', p);
    if (e == std::string::npos) e = text.size();
    // The test drops the empty pieces left by doubled or trailing spaces; Initialize itself ends
    // each name with a space.
    if (e > p) FTokens->names.insert(text.substr(p, e - p));
    p = e + 1;
  }
}

// True when at least one of the sections listed for the name is present. This check is needed
// because eglGetProcAddress may return an address even for a function the context does not
// support.
bool TGLExtensionsAndEntryPoints::DefinesName(const char* glName) const {
  const char* sections = SectionsOf(glName);
  if (!sections) return false;
  std::string_view all(sections);
  size_t p = 0;
  while (p < all.size()) {
    size_t e = all.find(' ', p);
    if (e == std::string_view::npos) e = all.size();
    std::string_view sec = all.substr(p, e - p);
    p = e + 1;
    // "GL_VERSION_3_0" has 14 characters, with the major digit at 11 and the minor at 13. Other
    // sections are taken as extension names and must be among the tokens.
    if (sec.size() == 14 && sec.substr(0, 11) == "GL_VERSION_") {
      if (GLVersionAtLeast(sec[11] - '0', sec[13] - '0', FMajor, FMinor)) return true;
    } else if (FTokens && FTokens->names.count(std::string(sec))) {
      return true;
    }
  }
  return false;
}

void* TGLExtensionsAndEntryPoints::ResolveEntryPoint(const char* name, unsigned mask) const {
  // The order of the names: the plain name from the driver, its ARB form,
  // the library's own export, then the EXT, NV, ATI and OES forms.
  auto tryDriver = [&](int variant) -> void* {
    // Each form needs both its mask bit and a section of its own, so an EXT form can be found
    // where the plain name is not defined.
    if (!(mask & (1u << variant))) return nullptr;
    std::string n = std::string("gl") + name + Suffixes[variant];
    if (!DefinesName(n.c_str())) return nullptr;
    return Resolver->GetProcAddress(n.c_str());
  };
  if (void* p = tryDriver(0)) return p;
  if (void* p = tryDriver(1)) return p;
  if (mask & 1u) {
    std::string n = std::string("gl") + name;
    if (DefinesName(n.c_str()))
      if (void* p = Resolver->LibrarySymbol(n.c_str())) return p;
  }
  for (int v = 2; v <= 5; ++v)
    if (void* p = tryDriver(v)) return p;
  return nullptr;
}

void* TGLExtensionsAndEntryPoints::ResolveVendorEntryPoint(const char* name) const {
  std::string n = std::string("gl") + name;
  if (!DefinesName(n.c_str())) return nullptr;
  return Resolver->GetProcAddress(n.c_str());
}

// ---- Initialize and Close ----------------------------------------------------------

void TGLExtensionsAndEntryPoints::Initialize(bool ATemporary) {
  TLogSession* log = SharedLogSession();
  log->LogNotice(u"Getting OpenGL entry points and extension");

  // No Windows extension string on this platform: the W_ flags stay false.
  FBuffer.clear();
#define KESTRANE_X(name) name = false;
  KESTRANE_WGL_FLAGS(KESTRANE_X)
#undef KESTRANE_X

  // The four basic entry points are needed to learn the version, so they are
  // taken before any version is known; every GL version defines three of them
  // and GetStringi is used only from 3.0 on.
  auto basic = [&](const char* n) -> void* {
    // DefinesName cannot be asked here, since it depends on the version these functions are about
    // to deliver.
    std::string full = std::string("gl") + n;
    if (void* p = Resolver->GetProcAddress(full.c_str())) return p;
    return Resolver->LibrarySymbol(full.c_str());
  };
  auto assignBasic = [&](auto& field, const char* n) {
    void* p = basic(n);
    using F = std::remove_reference_t<decltype(field)>;
    field = p ? reinterpret_cast<F>(p) : &TMissingEntryPoint<F>::Call;
  };
  assignBasic(GetString, "GetString");
  assignBasic(GetStringi, "GetStringi");
  assignBasic(GetIntegerv, "GetIntegerv");
  assignBasic(GetError, "GetError");

  // FBuffer holds the version text for now and the extension list later. A null string becomes
  // empty and yields version 0.0.
  FBuffer = FromAnsi(GetString(GL_VERSION));
  SplitGLVersion(FBuffer, FMajor, FMinor);
  // Set whatever the version text says; the macro below skips 1.0 so as not to overwrite it.
  VERSION_1_0 = true;
#define KESTRANE_X(name, major, minor) \
  if (!(major == 1 && minor == 0)) name = GLVersionAtLeast(major, minor, FMajor, FMinor);
  KESTRANE_GL_VERSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X

  if (LogContextInfoPending()) {
    log->LogNotice(u"");
    log->LogInfo(u"OpenGL rendering context information:");
    log->LogInfoFmt(u"Renderer     : %s", {FromAnsi(GetString(GL_RENDERER))});
    log->LogInfoFmt(u"Vendor       : %s", {FromAnsi(GetString(GL_VENDOR))});
    log->LogInfoFmt(u"Version      : %s", {FromAnsi(GetString(GL_VERSION))});
    if (VERSION_2_0)
      log->LogInfoFmt(u"GLSL version : %s", {FromAnsi(GetString(GL_SHADING_LANGUAGE_VERSION))});
    else
      log->LogWarning(u"GLSL version : not supported");
    log->LogNotice(u"");
    LogContextInfoPending() = false;
  }

  // A temporary context stops with the version flags and basic functions; extension flags and the
  // other entry points keep their previous values.
  if (ATemporary) {
    FInitialized = true;
    return;
  }

  // Core profiles no longer offer the extensions as one string, so from 3.0 on they are read one
  // by one. The space added after each name keeps neighbours apart for HasExtension and
  // BuildExtensionTokens.
  if (VERSION_3_0) {
    FBuffer.clear();
    GLint n = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
      FBuffer += FromAnsi(GetStringi(GL_EXTENSIONS, GLuint(i)));
      FBuffer += u' ';
    }
  } else {
    FBuffer = FromAnsi(GetString(GL_EXTENSIONS));
  }

#define KESTRANE_X(name, text) name = HasExtension(u"" text);
  KESTRANE_GL_EXTENSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X

  BuildExtensionTokens();
// Runs after BuildExtensionTokens because DefinesName reads the tokens. For a pair, the second
// name is tried only when every allowed form of the first has failed.
#define KESTRANE_X(field, name, rule, type, mask, second, mask2)                         \
  {                                                                                      \
    void* p = nullptr;                                                                   \
    if (rule == ruleVendor)                                                              \
      p = ResolveVendorEntryPoint(name);                                                 \
    else {                                                                               \
      p = ResolveEntryPoint(name, mask);                                                 \
      if (!p && rule == rulePair) p = ResolveEntryPoint(second, mask2);                  \
    }                                                                                    \
    field = p ? reinterpret_cast<type>(p) : &TMissingEntryPoint<type>::Call;             \
  }
  KESTRANE_GL_ENTRY_POINTS(KESTRANE_X)
#undef KESTRANE_X

  FHasMesaResizeBuffers = ResolveVendorEntryPoint("ResizeBuffersMESA") != nullptr;

  // Has to follow the entry points, since it calls through them.
  if (FDebug) SetupDebugOutput();

  // HasExtension reads this text, so its answers are taken into the flags before it is dropped.
  FBuffer.clear();
  FInitialized = true;
}

void TGLExtensionsAndEntryPoints::SetupDebugOutput() {
  if (ARB_debug_output) {
    DebugMessageCallback(LogDebugMessage, nullptr);
    // A count of 0 applies the setting to all messages and not to a list of ids. Synchronous
    // output then makes the callback run within the GL call that caused the message.
    DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, &FDebugIds, GL_TRUE);
    Enable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  } else if (AMDX_debug_output) {
    DebugMessageCallbackAMDX(LogAMDXDebugMessage, nullptr);
    DebugMessageEnableAMDX(0, 0, 0, &FDebugIds, GL_TRUE);
  } else {
    // Neither extension is there, so Close has no callback to remove and CheckError logs errors
    // itself.
    FDebug = false;
  }
}

TGLExtensionsAndEntryPoints::TGLExtensionsAndEntryPoints() { StubEntryPoints(); }

void TGLExtensionsAndEntryPoints::StubEntryPoints() {
#define KESTRANE_X(field, name, rule, type, mask, second, mask2) field = &TMissingEntryPoint<type>::Call;
  KESTRANE_GL_ENTRY_POINTS(KESTRANE_X)
#undef KESTRANE_X
}

// The callbacks are removed first, while the extension flags and function pointers are still
// valid. An EAbort from a stub is swallowed so that the reset below still takes place.
void TGLExtensionsAndEntryPoints::Close() {
  if (FDebug && ARB_debug_output) {
    try {
      DebugMessageCallback(nullptr, nullptr);
      DebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, &FDebugIds, GL_FALSE);
    } catch (const EAbort&) {
    }
  } else if (FDebug && AMDX_debug_output) {
    try {
      DebugMessageCallbackAMDX(nullptr, nullptr);
      DebugMessageEnableAMDX(0, 0, 0, &FDebugIds, GL_FALSE);
    } catch (const EAbort&) {
    }
  }
  FHasMesaResizeBuffers = false;
#define KESTRANE_X(name, major, minor) name = false;
  KESTRANE_GL_VERSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X
#define KESTRANE_X(name, text) name = false;
  KESTRANE_GL_EXTENSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X
  StubEntryPoints();
  FTokens.reset();
  FMajor = FMinor = 0;
  FInitialized = false;
}

// ---- Errors ----------------------------------------------------------------------

void TGLExtensionsAndEntryPoints::CheckError() {
  if (!FInitialized) return;
  try {
    GLenum e = GetError();
    if (e == GL_NO_ERROR) return;
    try {
      // OpenGL can hold several error flags, so up to seven more are read off and only the first
      // is reported. The limit keeps a GetError that goes on failing from hanging the loop.
      for (int i = 0; i < 7; ++i)
        if (GetError() == GL_NO_ERROR) break;
    } catch (...) {
    }
    // Comes after the reading so that the flags are cleared even when the callback does the
    // logging. The AMDX callback logs at debug level only, so errors are still logged here in that
    // case.
    if (FDebug && ARB_debug_output) return;
    const char16_t* text = nullptr;
    switch (e) {
      case GL_INVALID_ENUM: text = u"Invalid enum"; break;
      case GL_INVALID_VALUE: text = u"Invalid value"; break;
      case GL_INVALID_OPERATION: text = u"Invalid Operation"; break;
      case GL_OUT_OF_MEMORY: text = u"Out of memory"; break;
      default: break;
    }
    if (text) SharedLogSession()->LogErrorFmt(u"OpenGL error - %s", {String(text)});
  } catch (...) {
    SharedLogSession()->LogErrorFmt(u"OpenGL error - %s", {String(u"Exception in glGetError")});
  }
}

// Discards at most seven pending errors without logging. Initialize must have set GetError first,
// as the stub would abort the caller's operation.
void TGLExtensionsAndEntryPoints::ClearError() {
  for (int i = 0; i < 7; ++i)
    if (GetError() == GL_NO_ERROR) break;
}
