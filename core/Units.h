#pragma once
// The one conversion factor between the program's two units of length.
#include "classlib/Types.h"

// Millimetres in an inch, exactly.
constexpr Extended MillimetresPerInch = 25.4L;
