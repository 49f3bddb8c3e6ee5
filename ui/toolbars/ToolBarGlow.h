#pragma once
// What the toolbar does with the glow buttons among its controls, kept apart
// so the arrangement reads the same for every kind of control.
#include "classlib/Controls.h"

class TCustomAdvToolBarStyler;

// A glow button whose size state is not large: stacked three to a column on
// a ribbon group.
bool IsSmallGlowButton(const TControl* Control);
bool IsGlowButton(const TControl* Control);
// Gives a glow button the styler's glow (or compact glow) colours; false for
// any other control.
bool ApplyStylerToGlowButton(TControl* Control, TCustomAdvToolBarStyler* Styler, bool Compact);
