#pragma once
// The swap interval a viewer asks for before each frame.
#include "classlib/Types.h"

enum TVSyncMode : Byte { vsmSync, vsmNoSync };

// Sets the swap interval of the current context when its binding offers the
// swap-control extension (only when it differs); otherwise nothing.
void SetupVSync(TVSyncMode AVSyncMode);
