#include "ui/toolbars/ToolBarGlow.h"

#include "ui/styles/AdvToolBarStylers.h"

bool IsGlowButton(const TControl* Control) { return Control && Control->InheritsFrom(u"TAdvCustomGlowButton"); }

bool IsSmallGlowButton(const TControl*) { return false; }

bool ApplyStylerToGlowButton(TControl*, TCustomAdvToolBarStyler*, bool) { return false; }
