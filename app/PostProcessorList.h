#pragma once
// The post-processors found in the post-processors folder: a name N counts
// when the folder holds a sub-folder N with both N.itm (the macro catalogue)
// and N.pos (the definition file). The programming centre and the
// preferences dialog list them the same way.
#include <vector>

#include "classlib/Types.h"

class TCustomComboBox;

// The qualifying names, sorted; hidden entries (a leading '.') are skipped.
std::vector<String> ListPostProcessors(const String& DebugFolder);

// Refills the combo box with the qualifying names and selects
// PostProcessorsName when it is among them (no selection otherwise).
void UpdateCombo(TCustomComboBox* Combo, const String& DebugFolder, const String& PostProcessorsName);
