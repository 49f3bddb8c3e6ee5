#pragma once
// The GLU functions the scene graph calls (tessellator, NURBS curves, error
// texts), looked up in the GLU library that the OpenGL binding loads. Like
// every GL call they are not bound when the program links.
#include <GL/gl.h>
#include <GL/glu.h>

struct TGLUEntryPoints {
  GLUtesselator* (*NewTess)();
  void (*DeleteTess)(GLUtesselator*);
  void (*TessCallback)(GLUtesselator*, GLenum, _GLUfuncptr);
  void (*TessNormal)(GLUtesselator*, GLdouble, GLdouble, GLdouble);
  void (*TessBeginPolygon)(GLUtesselator*, GLvoid*);
  void (*TessBeginContour)(GLUtesselator*);
  void (*TessVertex)(GLUtesselator*, GLdouble*, GLvoid*);
  void (*TessEndContour)(GLUtesselator*);
  void (*TessEndPolygon)(GLUtesselator*);
  const GLubyte* (*ErrorString)(GLenum);
  GLUnurbs* (*NewNurbsRenderer)();
  void (*DeleteNurbsRenderer)(GLUnurbs*);
  void (*NurbsProperty)(GLUnurbs*, GLenum, GLfloat);
  void (*BeginCurve)(GLUnurbs*);
  void (*NurbsCurve)(GLUnurbs*, GLint, GLfloat*, GLint, GLfloat*, GLint, GLenum);
  void (*EndCurve)(GLUnurbs*);
};

// The GLU entry points, loading the libraries on first use. Raises
// EGLContext "GLU library not available" when the library or one of the
// functions is missing.
const TGLUEntryPoints& GLU();
