#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "scene3d/foundation/OpenGLAdapter.h"

namespace {

// A driver as the binding meets it: it answers every name with an address,
// whether it implements the function or not.
struct FakeDriver {
  std::string version = "2.1 Fake";
  std::string extensions;
  std::vector<std::string> indexed;  // what glGetStringi lists from 3.0 on
  int errorsLeft = 0;
  int getErrorCalls = 0;
  std::vector<std::string> asked;
  // The older vendor debug output: the callback set and the last enabling.
  bool amdxCallback = false;
  int amdxEnabled = -1;
};
FakeDriver* driver = nullptr;

const GLubyte* GLAPIENTRY FakeGetString(GLenum name) {
  const std::string& s = name == GL_EXTENSIONS ? driver->extensions : driver->version;
  return reinterpret_cast<const GLubyte*>(s.c_str());
}
const GLubyte* GLAPIENTRY FakeGetStringi(GLenum, GLuint i) {
  return reinterpret_cast<const GLubyte*>(driver->indexed[i].c_str());
}
void GLAPIENTRY FakeGetIntegerv(GLenum, GLint* v) { *v = GLint(driver->indexed.size()); }
GLenum GLAPIENTRY FakeGetError() {
  ++driver->getErrorCalls;
  if (driver->errorsLeft < 0) return GL_INVALID_VALUE;  // never drains
  if (driver->errorsLeft == 0) return GL_NO_ERROR;
  --driver->errorsLeft;
  return GL_INVALID_ENUM;
}
void GLAPIENTRY AnyFunction() {}
void GLAPIENTRY FakeDebugMessageCallbackAMDX(GLDEBUGPROCAMDX callback, GLvoid*) {
  driver->amdxCallback = callback != nullptr;
}
void GLAPIENTRY FakeDebugMessageEnableAMDX(GLenum, GLenum, GLsizei, const GLuint*, GLboolean enabled) {
  driver->amdxEnabled = enabled;
}

void* FakeProc(const char* name) {
  driver->asked.push_back(name);
  if (!std::strcmp(name, "glGetString")) return reinterpret_cast<void*>(FakeGetString);
  if (!std::strcmp(name, "glGetStringi")) return reinterpret_cast<void*>(FakeGetStringi);
  if (!std::strcmp(name, "glGetIntegerv")) return reinterpret_cast<void*>(FakeGetIntegerv);
  if (!std::strcmp(name, "glGetError")) return reinterpret_cast<void*>(FakeGetError);
  if (!std::strcmp(name, "glDebugMessageCallbackAMDX")) return reinterpret_cast<void*>(FakeDebugMessageCallbackAMDX);
  if (!std::strcmp(name, "glDebugMessageEnableAMDX")) return reinterpret_cast<void*>(FakeDebugMessageEnableAMDX);
  return reinterpret_cast<void*>(AnyFunction);
}
void* NoSymbol(const char*) { return nullptr; }
const TGLProcResolver FakeResolver{FakeProc, NoSymbol};

class AdapterTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = &fake;
    SetGLProcResolver(&FakeResolver);
  }
  void TearDown() override {
    SetGLProcResolver(nullptr);
    driver = nullptr;
  }
  template <class F>
  static bool IsDriver(F f) {
    return reinterpret_cast<void*>(f) == reinterpret_cast<void*>(AnyFunction);
  }
  FakeDriver fake;
  TGLExtensionsAndEntryPoints gl;
};

TEST(SplitGLVersionTest, ReadsTheNumbersAroundTheFirstPoint) {
  struct Case {
    const char16_t* text;
    Integer major, minor;
  } cases[] = {{u"4.5.0 NVIDIA 123.45", 4, 5}, {u"1.1", 1, 1}, {u"2.1 Mesa 22.3", 2, 1},
               {u"OpenGL ES 3.2 x", 3, 2},  {u"4.", 0, 0},  {u".5", 0, 0},
               {u"", 0, 0},                 {u"10.12b", 10, 12}};
  for (const Case& c : cases) {
    Integer major = -1, minor = -1;
    SplitGLVersion(c.text, major, minor);
    EXPECT_EQ(major, c.major) << ToUtf8(c.text);
    EXPECT_EQ(minor, c.minor) << ToUtf8(c.text);
  }
  EXPECT_TRUE(GLVersionAtLeast(2, 1, 3, 0));
  EXPECT_FALSE(GLVersionAtLeast(3, 1, 3, 0));
}

// Names are whole blank-separated tokens: a name that is a prefix of an
// earlier one, or that follows another name's tail, is still found.
TEST_F(AdapterTest, ExtensionNamesAreWholeTokens) {
  gl.SetBuffer(u"GL_EXT_texture_sRGB_decode GL_ARB_multitexture GL_EXT_texture_sRGB");
  EXPECT_TRUE(gl.HasExtension(u"GL_EXT_texture_sRGB"));
  EXPECT_TRUE(gl.HasExtension(u"GL_EXT_texture_sRGB_decode"));
  EXPECT_FALSE(gl.HasExtension(u"GL_EXT_texture"));
  EXPECT_FALSE(gl.HasExtension(u"ARB_multitexture"));
  gl.SetBuffer(u"GL_A GL_B");
  EXPECT_TRUE(gl.HasExtension(u"GL_B"));  // last name, no trailing blank
  EXPECT_FALSE(gl.HasExtension(u""));
}

TEST_F(AdapterTest, VersionAndExtensionFlagsComeFromTheDriverStrings) {
  fake.extensions = "GL_EXT_texture_sRGB_decode GL_ARB_vertex_buffer_object GL_EXT_texture_sRGB";
  gl.Initialize();
  EXPECT_TRUE(gl.Initialized());
  EXPECT_TRUE(gl.VERSION_2_0);
  EXPECT_TRUE(gl.VERSION_2_1);
  EXPECT_FALSE(gl.VERSION_3_0);
  EXPECT_TRUE(gl.EXT_texture_sRGB);
  EXPECT_TRUE(gl.EXT_texture_sRGB_decode);
  EXPECT_TRUE(gl.ARB_vertex_buffer_object);
  EXPECT_FALSE(gl.ARB_framebuffer_object);
  EXPECT_FALSE(gl.W_ARB_pixel_format);
  EXPECT_TRUE(gl.Buffer().empty());
}

TEST_F(AdapterTest, FromVersion3TheExtensionsAreListedOneByOne) {
  fake.version = "3.3";
  fake.indexed = {"GL_ARB_debug_output", "GL_KHR_debug"};
  gl.Initialize();
  EXPECT_TRUE(gl.VERSION_3_3);
  EXPECT_TRUE(gl.ARB_debug_output);
  EXPECT_TRUE(gl.KHR_debug);
}

// The driver answers every name; only names its version or extensions
// define are taken, the rest raise the silent abort.
TEST_F(AdapterTest, AddressesAreTakenOnlyForDefinedFunctions) {
  fake.extensions = "GL_ARB_vertex_buffer_object";
  gl.Initialize();
  EXPECT_TRUE(IsDriver(gl.BindBuffer));        // GL 1.5
  EXPECT_TRUE(IsDriver(gl.BlendFuncSeparate)); // GL 1.4
  EXPECT_TRUE(IsDriver(gl.UseProgram));        // GL 2.0
  EXPECT_FALSE(IsDriver(gl.GenFramebuffers));  // GL 3.0 / framebuffer objects
  EXPECT_THROW(gl.GenFramebuffers(1, nullptr), EAbort);
  EXPECT_THROW(gl.GenPathsNV(1), EAbort);
  EXPECT_THROW(gl.DebugMessageCallback(nullptr, nullptr), EAbort);
  fake.extensions += " GL_ARB_framebuffer_object";
  gl.Close();
  gl.Initialize();
  EXPECT_TRUE(IsDriver(gl.GenFramebuffers));
}

// Fields named without a vendor suffix are filled from the suffixed name
// only where the context reports the extension that defines it; the
// vertex programs define the assembly-program functions too.
TEST_F(AdapterTest, SuffixedFunctionsFollowTheirExtensions) {
  struct Case {
    const char* extensions;
    bool program, feedback, clEvent, mesaResize;
  } cases[] = {
      {"", false, false, false, false},
      {"GL_ARB_vertex_program GL_NV_transform_feedback", true, true, false, false},
      {"GL_ARB_fragment_program GL_ARB_cl_event GL_MESA_resize_buffers", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extensions);
    fake.extensions = c.extensions;
    fake.asked.clear();
    gl.Initialize();
    EXPECT_EQ(IsDriver(gl.ProgramString), c.program);
    EXPECT_EQ(IsDriver(gl.GetProgramLocalParameterfv), c.program);
    EXPECT_EQ(IsDriver(gl.TransformFeedbackAttribs), c.feedback);
    EXPECT_EQ(IsDriver(gl.CreateSyncFromCLevent), c.clEvent);
    EXPECT_EQ(gl.HasMesaResizeBuffers(), c.mesaResize);
    // No GL defines this sampler query: it stays the silent stub.
    EXPECT_FALSE(IsDriver(gl.GetSamplerParameterIfv));
    auto asked = [&](const char* n) { return std::find(fake.asked.begin(), fake.asked.end(), n) != fake.asked.end(); };
    EXPECT_EQ(asked("glProgramStringARB"), c.program);
    EXPECT_EQ(asked("glTransformFeedbackAttribsNV"), c.feedback);
    gl.Close();
    EXPECT_FALSE(gl.HasMesaResizeBuffers());
  }
}

// Debug output goes through the older vendor entry points when only they are
// offered (named without the "GL_" prefix), and is switched off again on Close.
TEST_F(AdapterTest, DebugOutputFallsBackToTheOlderVendorEntries) {
  fake.extensions = "AMDX_debug_output";
  gl.SetDebug(true);
  gl.Initialize();
  EXPECT_TRUE(gl.AMDX_debug_output);
  EXPECT_TRUE(gl.Debug());
  EXPECT_TRUE(fake.amdxCallback);
  EXPECT_EQ(fake.amdxEnabled, GL_TRUE);
  gl.Close();
  EXPECT_FALSE(fake.amdxCallback);
  EXPECT_EQ(fake.amdxEnabled, GL_FALSE);
  // Offered by neither: no debug output.
  fake.extensions = "GL_AMDX_debug_output";
  fake.amdxEnabled = -1;
  gl.Initialize();
  EXPECT_FALSE(gl.AMDX_debug_output);
  EXPECT_FALSE(gl.Debug());
  EXPECT_EQ(fake.amdxEnabled, -1);
  EXPECT_THROW(gl.DebugMessageEnableAMDX(0, 0, 0, nullptr, GL_TRUE), EAbort);
}

TEST_F(AdapterTest, CloseStubsEverythingAndInitializeRestores) {
  fake.extensions = "GL_ARB_multitexture";
  gl.Initialize();
  gl.Close();
  EXPECT_FALSE(gl.Initialized());
  EXPECT_FALSE(gl.ARB_multitexture);
  EXPECT_FALSE(gl.VERSION_1_1);
  EXPECT_THROW(gl.Clear(GL_COLOR_BUFFER_BIT), EAbort);
  EXPECT_THROW(gl.GetString(GL_VERSION), EAbort);
  gl.Initialize();
  EXPECT_TRUE(gl.ARB_multitexture);
  EXPECT_TRUE(IsDriver(gl.Clear));
  // A fresh object is never null either.
  TGLExtensionsAndEntryPoints fresh;
  EXPECT_THROW(fresh.Viewport(0, 0, 1, 1), EAbort);
}

TEST_F(AdapterTest, ErrorsAreDrainedAFixedNumberOfTimes) {
  gl.CheckError();  // not initialised: no call
  EXPECT_EQ(fake.getErrorCalls, 0);
  gl.Initialize();
  fake.errorsLeft = -1;
  gl.CheckError();
  EXPECT_EQ(fake.getErrorCalls, 8);
  fake.getErrorCalls = 0;
  gl.ClearError();
  EXPECT_EQ(fake.getErrorCalls, 7);
  fake.getErrorCalls = 0;
  fake.errorsLeft = 2;
  gl.ClearError();
  EXPECT_EQ(fake.getErrorCalls, 3);
}

TEST_F(AdapterTest, TheTemporaryFormReadsOnlyTheVersion) {
  gl.Initialize(true);
  EXPECT_TRUE(gl.Initialized());
  EXPECT_TRUE(gl.VERSION_2_1);
  EXPECT_THROW(gl.Clear(0), EAbort);
}

}  // namespace
