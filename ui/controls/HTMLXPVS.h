#pragma once
// The visual-style binding of the HTML check list: the panel unit's binding
// without "GetThemePartSize", with a bound flag of its own.
#include "ui/controls/APXPVS.h"

namespace htmlxpvs {

// Bound on first use (45 entry points).
TThemeApiBinding& Binding();

}  // namespace htmlxpvs
