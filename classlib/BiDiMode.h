#pragma once
// The reading order of a control. The program runs left to right; the other
// modes are kept for the routines that adapt text flags to them.
#include "classlib/Types.h"

enum TBiDiMode : Byte { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
