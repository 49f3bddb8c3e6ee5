#pragma once
// The glow button unit: its gradient kinds (the button itself grows here).
#include "classlib/Types.h"

enum TGDIPGradient : Byte { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };
