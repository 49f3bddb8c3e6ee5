#pragma once
// The lists of post-processors and languages that the preferences dialog and
// the CAM centre offer: one routine for both, so the two windows always list
// the same post-processors.
#include "classlib/Types.h"

class TComboBox;
class TStrings;

// The post-processors of Folder: every entry N (not beginning with '.') that
// is a folder holding both "N.itm" (the macro catalogue) and "N.pos" (the
// definition file), in name order. Either may be a folder by mistake: it is
// listed all the same, and loading it says so. A missing folder lists
// nothing.
void ListPostProcessors(const String& Folder, TStrings* List);

// The language folders under SystemFolder + "Localization/" (names not
// beginning with '.'), in name order.
void ListLanguages(const String& SystemFolder, TStrings* List);

// Refills Combo with the post-processors of Folder, sorted, and selects
// Current when it is listed (no selection otherwise).
void UpdateCombo(TComboBox* Combo, const String& Folder, const String& Current);
