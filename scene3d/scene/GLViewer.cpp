#include "scene3d/scene/GLViewer.h"

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"

void SetupVSync(TVSyncMode AVSyncMode) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // No context of this platform reports the extension: its contexts draw
  // off-screen and a window shows each finished frame, so there is no swap
  // interval to set.
  if (!gl->W_EXT_swap_control) return;
  glassert::Check(AVSyncMode == vsmSync || AVSyncMode == vsmNoSync, String(), "GLViewer", 62);
}
