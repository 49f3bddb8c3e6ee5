/*
 * Maps a sync mode to a swap interval and brings the current context to it.
 */
#include "scene3d/scene/GLViewer.h"

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"

bool SetupVSync(TVSyncMode AVSyncMode) {
  TGLContext* ctx = CurrentGLContext();
  Integer interval = 0;
  if (!ctx || !ctx->GetSwapInterval(interval)) return false;
  glassert::Check(AVSyncMode == vsmSync || AVSyncMode == vsmNoSync, String(), "GLViewer", 62);
  const Integer wanted = AVSyncMode == vsmSync ? 1 : 0;
  // For vsmSync with the interval already 1, this succeeds without calling SetSwapInterval.
  if (interval == wanted) return true;
  return ctx->SetSwapInterval(wanted);
}
