// The yardstick of the preview benchmark: a context made with EGL directly
// and one triangle strip drawn with plain OpenGL calls, read back.
#include "bench/BareStrip.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

// Goes from display to config to context and off-screen pbuffer, then draws with the
// fixed-function pipeline. Rgba is resized only once the context is current, so a false return
// leaves it as it was.
bool DrawBareStrip(const std::vector<float>& Strip, int Width, int Height, std::vector<unsigned char>& Rgba) {
  EGLDisplay d = EGL_NO_DISPLAY;
  // Looked up at run time because it is an extension; the surfaceless platform needs no window
  // system, and the default display is the fallback.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d == EGL_NO_DISPLAY) d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (d == EGL_NO_DISPLAY || !eglInitialize(d, nullptr, nullptr)) return false;
  // Must come before eglCreateContext: EGL otherwise defaults to OpenGL ES, which has no glBegin
  // or matrix stack.
  eglBindAPI(EGL_OPENGL_API);
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_DEPTH_SIZE, 24, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count == 0) return false;
  const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                   EGL_NONE};
  EGLContext ctx = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
  const EGLint surfaceAttribs[] = {EGL_WIDTH, Width, EGL_HEIGHT, Height, EGL_NONE};
  EGLSurface surface = eglCreatePbufferSurface(d, config, surfaceAttribs);
  if (ctx == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE || !eglMakeCurrent(d, surface, surface, ctx)) return false;

  glViewport(0, 0, Width, Height);
  glClearColor(0.43f, 0.5f, 0.73f, 1);
  glEnable(GL_DEPTH_TEST);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double aspect = double(Width) / Height;
  // Half-height 0.4 at near distance 1 becomes 80 units at the strip's distance of 200.
  glFrustum(-aspect * 0.4, aspect * 0.4, -0.4, 0.4, 1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0, -200);
  glRotatef(60, 0, 1, 0);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  const GLfloat light[] = {0, 0, 1, 0};
  // The position passes through the current modelview matrix, so set after glRotatef the light
  // turns with the strip; w = 0 makes it directional.
  glLightfv(GL_LIGHT0, GL_POSITION, light);
  glBegin(GL_TRIANGLE_STRIP);
  // An incomplete last triple is skipped: 8 floats give two vertices.
  for (size_t i = 0; i + 2 < Strip.size(); i += 3) {
    glNormal3f(Strip[i], Strip[i + 1], 0);
    glVertex3f(Strip[i], Strip[i + 1], Strip[i + 2]);
  }
  glEnd();
  glFinish();
  // Four-byte pixels fill each row without padding under GL's default pack alignment; 984 x 642
  // takes 2,526,912 bytes.
  Rgba.resize(size_t(Width) * Height * 4);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Rgba.data());
  // Released first, since EGL defers destroying a context or surface that is still current.
  eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroySurface(d, surface);
  eglDestroyContext(d, ctx);
  return true;
}
