#pragma once
// Spindle and tailstock outlines: named polygons read from the outline files
// of the system folder, of which the user selects one per file.
#include <vector>

#include "classlib/GraphicsTypes.h"
#include "classlib/Types.h"

class TStrings;

// One outline: its upper half as read (whole millimetres, x along the axis,
// y away from it), completed by its mirror image below the axis.
struct oObject {
  String Name;
  Word count = 0;  // kept at 0; the selection copies it
  std::vector<TPoint> vertices;
};

// An outline set with the selected outline as a copy.
struct oSpindle {
  std::vector<oObject> Objects;
  String Name;
  Word Count = 0;
  std::vector<TPoint> Vertices;
};

// The outline lists count in a byte: a file with more outlines is cut here.
constexpr size_t MaxOutlines = 255;

// Reads an outline file into the set, which starts without outlines. A
// missing file leaves the set as it was; a read error raises EInOutError.
void LoadOutlineFile(oSpindle& set, const String& path);
// Clears the list and adds the outline names in file order; nothing without a list.
void ListOutlineNames(const oSpindle& set, TStrings* list);
// -1 clears the selection; a valid 0-based index copies that outline into
// the selection; any other index changes nothing.
void SelectOutline(oSpindle& set, Integer index);
void ClearSelectedOutline(oSpindle& set);
