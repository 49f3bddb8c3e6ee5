/*
 * Fills one process-wide table of GLU function pointers by looking each up by name, and hands out
 * a reference to it once every lookup has succeeded.
 */
#include "scene3d/scene/GLUEntryPoints.h"

#include <dlfcn.h>

#include "scene3d/foundation/GLContext.h"

namespace {

template <class F>
bool Resolve(void* lib, const char* name, F& field) {
  // The cast takes its type from the field, so the field's declaration must match the real
  // function's signature; nothing checks this.
  field = reinterpret_cast<F>(dlsym(lib, name));
  return field != nullptr;
}

}  // namespace

const TGLUEntryPoints& GLU() {
  static TGLUEntryPoints glu{};
  static bool loaded = false;
  if (loaded) return glu;
  void* lib = LoadOpenGLLibraries() ? GLULibraryHandle() : nullptr;
  bool ok = lib != nullptr;
  if (ok) {
    // The chain stops at the first name not found, leaving the fields after it null.
    ok = Resolve(lib, "gluNewTess", glu.NewTess) && Resolve(lib, "gluDeleteTess", glu.DeleteTess) &&
         Resolve(lib, "gluTessCallback", glu.TessCallback) && Resolve(lib, "gluTessNormal", glu.TessNormal) &&
         Resolve(lib, "gluTessBeginPolygon", glu.TessBeginPolygon) &&
         Resolve(lib, "gluTessBeginContour", glu.TessBeginContour) &&
         Resolve(lib, "gluTessVertex", glu.TessVertex) && Resolve(lib, "gluTessEndContour", glu.TessEndContour) &&
         Resolve(lib, "gluTessEndPolygon", glu.TessEndPolygon) && Resolve(lib, "gluErrorString", glu.ErrorString) &&
         Resolve(lib, "gluNewNurbsRenderer", glu.NewNurbsRenderer) &&
         Resolve(lib, "gluDeleteNurbsRenderer", glu.DeleteNurbsRenderer) &&
         Resolve(lib, "gluNurbsProperty", glu.NurbsProperty) && Resolve(lib, "gluBeginCurve", glu.BeginCurve) &&
         Resolve(lib, "gluNurbsCurve", glu.NurbsCurve) && Resolve(lib, "gluEndCurve", glu.EndCurve);
  }
  if (!ok) throw EGLContext(u"GLU library not available");
  // Set only after a full success: a call that threw leaves it false, so the next call tries
  // again.
  loaded = true;
  return glu;
}
