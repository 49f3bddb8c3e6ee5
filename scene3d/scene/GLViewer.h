#pragma once
// The swap interval a viewer asks for before each frame.
#include "classlib/Types.h"

enum TVSyncMode : Byte { vsmSync, vsmNoSync };

// Sets the swap interval of the current context (1 for vsmSync, 0 for
// vsmNoSync) when the context offers one, writing it only when it differs.
// False when there is no current context or it offers no swap interval (the
// EGL contexts here draw off-screen and a window shows each finished frame):
// then nothing happens.
bool SetupVSync(TVSyncMode AVSyncMode);
