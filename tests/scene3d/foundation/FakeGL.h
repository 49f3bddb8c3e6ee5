/*
 * Code under test calls through the function table of a TFakeContext, which Install has filled
 * with recorders. A recorder passes its arguments to Rec, which formats them with Arg and appends
 * one string, such as "Enable(0xBE2)" for GL_BLEND, to Calls. The log, the query answer, the
 * queued errors and the name counter are shared by all fake contexts in the process, so a test
 * that doesn't use FakeGLTest has to reset what it depends on. A context must be created before it
 * is activated, and FakeGLTest does both before each test.
 */
#pragma once
// A recording stand-in for the GL driver: entry points that append their
// call to a log instead of drawing, and a context whose platform side does
// nothing, so the state cache, the handles and the transformation stack can
// be checked call by call without a GPU.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/OpenGLAdapter.h"

namespace fakegl {

// The static inside an inline function gives one log for the whole program, even when several test
// files include this header. It comes back by reference so that tests can clear it.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
// Values handed out by the queries.
inline GLint& IntegerAnswer() {
  // Stays in force until a test changes it; FakeGLTest sets it back to 0 before each test.
  static GLint v = 0;
  return v;
}
// Errors a test queues for GetError, which hands them out oldest first.
inline std::vector<GLenum>& PendingErrors() {
  static std::vector<GLenum> e;
  return e;
}
// Lists and textures draw from this one counter. It starts at 1 because GL keeps 0 for "no
// object", and no fixture resets it, so a test should compare names with each other and not expect
// fixed numbers.
inline GLuint& NextName() {
  static GLuint n = 1;
  return n;
}

// The type of the argument picks its form in the log: floats as %g, unsigned enums and names in
// upper-case hex, signed integers in decimal. Expected strings must follow this, so texture name
// 10 reads 0xA but a GLsizei of 10 reads 10. A pointer becomes a plain "p" because its address
// changes from run to run.
template <class T>
std::string Arg(T v) {
  char buf[64];
  // The order of the branches matters: GLboolean is itself an unsigned type, so it has to be
  // tested before the unsigned branch or GL_TRUE would be logged as 0x1 and not as 1.
  if constexpr (std::is_floating_point_v<T>)
    std::snprintf(buf, sizeof buf, "%g", double(v));
  else if constexpr (std::is_pointer_v<T>)
    return "p";
  else if constexpr (std::is_same_v<T, GLboolean>)
    std::snprintf(buf, sizeof buf, "%d", int(v));
  else if constexpr (std::is_unsigned_v<T>)
    std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
  else
    std::snprintf(buf, sizeof buf, "%lld", (long long)v);
  return buf;
}

// The fold runs from left to right and puts a comma before each argument except the first, with no
// spaces. Viewport with 0, 0, 640, 480 gives "Viewport(0,0,640,480)", and a call without arguments
// gives "EndList()".
template <class... A>
void Rec(const char* name, A... a) {
  std::string s = name;
  s += "(";
  bool first = true;
  ((s += (first ? "" : ","), s += Arg(a), first = false), ...);
  s += ")";
  Calls().push_back(s);
}

// GLAPIENTRY gives the recorders the calling convention of GL functions, which their type must
// share with the table's pointers for the assignments in Install.
inline void GLAPIENTRY Enable(GLenum c) { Rec("Enable", c); }
inline void GLAPIENTRY Disable(GLenum c) { Rec("Disable", c); }
inline void GLAPIENTRY Enablei(GLenum c, GLuint i) { Rec("Enablei", c, i); }
inline void GLAPIENTRY Disablei(GLenum c, GLuint i) { Rec("Disablei", c, i); }
inline void GLAPIENTRY NewList(GLuint l, GLenum m) { Rec("NewList", l, m); }
inline void GLAPIENTRY EndList() { Rec("EndList"); }
inline void GLAPIENTRY CallList(GLuint l) { Rec("CallList", l); }
// Reserves n consecutive names and returns the first, as GL promises: with the counter at 5 and n
// of 3, it returns 5 and leaves the counter at 8.
inline GLuint GLAPIENTRY GenLists(GLsizei n) {
  Rec("GenLists", n);
  GLuint r = NextName();
  NextName() += n;
  return r;
}
inline void GLAPIENTRY DeleteLists(GLuint l, GLsizei n) { Rec("DeleteLists", l, n); }
// Answers yes for any name and logs nothing, so a validity check leaves no trace in the expected
// calls.
inline GLboolean GLAPIENTRY IsList(GLuint) { return GL_TRUE; }
inline void GLAPIENTRY GenTextures(GLsizei n, GLuint* t) {
  Rec("GenTextures", n);
  for (GLsizei i = 0; i < n; ++i) t[i] = NextName()++;
}
// Logs the count and the first name only. It reads t[0] whatever n is, so the array must hold at
// least one name.
inline void GLAPIENTRY DeleteTextures(GLsizei n, const GLuint* t) { Rec("DeleteTextures", n, t[0]); }
inline GLboolean GLAPIENTRY IsTexture(GLuint) { return GL_TRUE; }
inline void GLAPIENTRY PushAttrib(GLbitfield m) { Rec("PushAttrib", m); }
inline void GLAPIENTRY PopAttrib() { Rec("PopAttrib"); }
inline void GLAPIENTRY BlendFunc(GLenum s, GLenum d) { Rec("BlendFunc", s, d); }
inline void GLAPIENTRY BlendFuncSeparate(GLenum a, GLenum b, GLenum c, GLenum d) { Rec("BlendFuncSeparate", a, b, c, d); }
inline void GLAPIENTRY ColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) { Rec("ColorMask", r, g, b, a); }
inline void GLAPIENTRY ClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Rec("ClearColor", r, g, b, a); }
inline void GLAPIENTRY DepthFunc(GLenum f) { Rec("DepthFunc", f); }
inline void GLAPIENTRY DepthMask(GLboolean f) { Rec("DepthMask", f); }
inline void GLAPIENTRY LineWidth(GLfloat w) { Rec("LineWidth", w); }
inline void GLAPIENTRY PointSize(GLfloat w) { Rec("PointSize", w); }
inline void GLAPIENTRY Viewport(GLint x, GLint y, GLsizei w, GLsizei h) { Rec("Viewport", x, y, w, h); }
inline void GLAPIENTRY CullFace(GLenum m) { Rec("CullFace", m); }
inline void GLAPIENTRY FrontFace(GLenum m) { Rec("FrontFace", m); }
inline void GLAPIENTRY PolygonMode(GLenum f, GLenum m) { Rec("PolygonMode", f, m); }
inline void GLAPIENTRY Hint(GLenum t, GLenum m) { Rec("Hint", t, m); }
inline void GLAPIENTRY SampleCoverage(GLfloat v, GLboolean i) { Rec("SampleCoverage", v, i); }
// Logs the first and fourth components, for a colour its red and alpha, so v must point to at
// least four floats.
inline void GLAPIENTRY Materialfv(GLenum f, GLenum n, const GLfloat* v) { Rec("Materialfv", f, n, v[0], v[3]); }
inline void GLAPIENTRY Materiali(GLenum f, GLenum n, GLint v) { Rec("Materiali", f, n, v); }
inline void GLAPIENTRY Lightfv(GLenum l, GLenum n, const GLfloat* v) { Rec("Lightfv", l, n, v[0]); }
inline void GLAPIENTRY BindTexture(GLenum t, GLuint n) { Rec("BindTexture", t, n); }
inline void GLAPIENTRY ActiveTexture(GLenum u) { Rec("ActiveTexture", u); }
inline void GLAPIENTRY ClientActiveTexture(GLenum u) { Rec("ClientActiveTexture", u); }
// Writes a single integer whichever parameter is asked for; the log tells which one it was.
inline void GLAPIENTRY GetIntegerv(GLenum p, GLint* v) {
  Rec("GetIntegerv", p);
  *v = IntegerAnswer();
}
// Takes one queued error per call and then reports GL_NO_ERROR, so a loop that drains errors ends.
// The call is logged in both cases.
inline GLenum GLAPIENTRY GetError() {
  Rec("GetError");
  if (PendingErrors().empty()) return GL_NO_ERROR;
  GLenum e = PendingErrors().front();
  PendingErrors().erase(PendingErrors().begin());
  return e;
}
// Element 12 is the x translation in GL's column-major layout, enough to tell apart matrices that
// were moved by different amounts.
inline void GLAPIENTRY LoadMatrixf(const GLfloat* m) { Rec("LoadMatrixf", m[12]); }
inline void GLAPIENTRY MatrixMode(GLenum m) { Rec("MatrixMode", m); }
inline void GLAPIENTRY LoadIdentity() { Rec("LoadIdentity"); }
inline void GLAPIENTRY TexCoord2f(GLfloat s, GLfloat t) { Rec("TexCoord2f", s, t); }
inline void GLAPIENTRY MultiTexCoord2f(GLenum u, GLfloat s, GLfloat t) { Rec("MultiTexCoord2f", u, s, t); }
inline void GLAPIENTRY BeginQuery(GLenum t, GLuint n) { Rec("BeginQuery", t, n); }
inline void GLAPIENTRY EndQuery(GLenum t) { Rec("EndQuery", t); }
inline void GLAPIENTRY BindBuffer(GLenum t, GLuint n) { Rec("BindBuffer", t, n); }
inline void GLAPIENTRY DisableVertexAttribArray(GLuint i) { Rec("DisableVertexAttribArray", i); }

// Points every entry point the tests use at the recorders above; the
// others stay the missing-entry stub.
inline void Install(TGLExtensionsAndEntryPoints& gl) {
  gl.Enable = Enable;
  gl.Disable = Disable;
  gl.Enablei = Enablei;
  gl.Disablei = Disablei;
  gl.NewList = NewList;
  gl.EndList = EndList;
  gl.CallList = CallList;
  gl.GenLists = GenLists;
  gl.DeleteLists = DeleteLists;
  gl.IsList = IsList;
  gl.GenTextures = GenTextures;
  gl.DeleteTextures = DeleteTextures;
  gl.IsTexture = IsTexture;
  gl.PushAttrib = PushAttrib;
  gl.PopAttrib = PopAttrib;
  gl.BlendFunc = BlendFunc;
  gl.BlendFuncSeparate = BlendFuncSeparate;
  gl.ColorMask = ColorMask;
  gl.ClearColor = ClearColor;
  gl.DepthFunc = DepthFunc;
  gl.DepthMask = DepthMask;
  gl.LineWidth = LineWidth;
  gl.PointSize = PointSize;
  gl.Viewport = Viewport;
  gl.CullFace = CullFace;
  gl.FrontFace = FrontFace;
  gl.PolygonMode = PolygonMode;
  gl.Hint = Hint;
  gl.SampleCoverage = SampleCoverage;
  gl.Materialfv = Materialfv;
  gl.Materiali = Materiali;
  gl.Lightfv = Lightfv;
  gl.BindTexture = BindTexture;
  gl.ActiveTexture = ActiveTexture;
  gl.ClientActiveTexture = ClientActiveTexture;
  gl.GetIntegerv = GetIntegerv;
  gl.GetError = GetError;
  gl.LoadMatrixf = LoadMatrixf;
  gl.MatrixMode = MatrixMode;
  gl.LoadIdentity = LoadIdentity;
  gl.TexCoord2f = TexCoord2f;
  gl.MultiTexCoord2f = MultiTexCoord2f;
  gl.BeginQuery = BeginQuery;
  gl.EndQuery = EndQuery;
  gl.BindBuffer = BindBuffer;
  gl.DisableVertexAttribArray = DisableVertexAttribArray;
  // ARB_multitexture has a second use: DoActivate takes a cleared flag as the sign that the
  // recorders are gone and installs them again.
  gl.VERSION_1_0 = gl.VERSION_1_1 = true;
  gl.ARB_multitexture = true;
}

// A context whose platform side only counts what it was asked to do.
class TFakeContext : public TGLContext {
public:
  // The base constructor has already run here, so FGL can be filled before any context is created.
  TFakeContext() { Install(*FGL); }
  ~TFakeContext() override {
    // A test may leave a context stuck in an activation it cannot undo.
    try {
      // Destroying has to happen in this destructor: once it ends, virtual calls no longer reach
      // DoDestroyContext below. An Exception must not leave a destructor either, as that would end
      // the test program.
      if (IsValid()) DestroyContext();
    } catch (const Exception&) {
    }
  }
  bool IsValid() override { return FValid; }
  void SwapBuffers() override {}
  void* RenderOutputDevice() override { return nullptr; }

  // These count platform switches, not calls of Activate: two nested activations of one context
  // are expected to give one of each.
  int Activations = 0, Deactivations = 0;
  bool FailActivation = false;

protected:
  // The device argument is ignored, which is why tests can create a context with nullptr.
  void DoCreateContext(void*) override { FValid = true; }
  void DoCreateMemoryContext(void*, Integer, Integer, Integer) override { FValid = true; }
  bool DoShareLists(TGLContext*) override { return true; }
  void DoDestroyContext() override { FValid = false; }
  void DoActivate() override {
    // Thrown before the counter moves, so Activations holds successful switches only.
    if (FailActivation) throw EGLContext(u"the platform refused");
    ++Activations;
    // A real context's entry points survive Close only until the next
    // Initialize; the fake puts its recorders back instead.
    if (!FGL->ARB_multitexture) Install(*FGL);
  }
  void DoDeactivate() override { ++Deactivations; }

private:
  bool FValid = false;
};

// A created, active fake context with an empty call log; the state cache,
// transformation stack and coordinator reach their GL through it.
class FakeGLTest : public ::testing::Test {
protected:
  // Leftover errors and answers go before the context is made, so that its creation cannot pick
  // them up. The log is cleared again at the end, since creation and activation may have made GL
  // calls of their own.
  void SetUp() override {
    Calls().clear();
    PendingErrors().clear();
    IntegerAnswer() = 0;
    ctx = std::make_unique<TFakeContext>();
    ctx->CreateContext(nullptr);
    ctx->Activate();
    Calls().clear();
  }
  void TearDown() override {
    // Undoes all nested activations at once, so a test that stopped halfway still releases its
    // context before it is destroyed.
    if (ctx->Active()) ctx->SetActive(false);
    ctx.reset();
  }
  TGLExtensionsAndEntryPoints& gl() { return *ctx->GL(); }
  std::unique_ptr<TFakeContext> ctx;
};

}  // namespace fakegl
