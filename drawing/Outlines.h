#pragma once
// Spindle and tailstock outlines: named polygons read from the outline files
// of the system folder, of which the user selects one per file.
#include <vector>

#include "classlib/GraphicsTypes.h"
#include "classlib/Types.h"

class TStrings;

// One outline: its upper half as read (whole millimetres, x along the axis,
// y away from it), completed by its mirror image below the axis. An outline
// the file does not hold whole keeps its place in the list (the settings
// name outlines by position) without vertices, and says why.
struct oObject {
  String Name;
  Word count = 0;  // kept at 0; the selection copies it
  std::vector<TPoint> vertices;
  String Fault;  // why it could not be read, naming the file and the line; empty when it was
};

// An outline set with the selected outline as a copy.
struct oSpindle {
  std::vector<oObject> Objects;
  String Name;
  Word Count = 0;
  std::vector<TPoint> Vertices;
  // The selected outline's fault: a chuck chosen that could not be read is
  // never left out of a compilation unnoticed.
  String Fault;
  // Why no outline of the file can be chosen: it is missing, could not be
  // read at all, or holds no outline.
  String FileFault;
  // The file the set was read from.
  String File;
};

// The outline lists count in a byte: a file with more outlines is cut here.
constexpr size_t MaxOutlines = 255;
// What an outline file can sensibly hold: a chuck or a tailstock is drawn in
// a few dozen points within a few hundred millimetres of its zero. Beyond
// these bounds a file is damage, refused before it costs time or memory.
constexpr size_t MaxOutlinePoints = 1000;
constexpr Integer MaxOutlineCoordinate = 10000;  // millimetres from the zero, either way
constexpr Int64 MaxOutlineFileSize = Int64(4) << 20;

// Reads an outline file into the set, which starts without outlines. A
// missing file leaves the outlines as they were and tells nothing, but
// selecting from the set then tells the file is missing. The line after a
// BeginDriver is the outline's name; a point or a marker there means the
// Name line is missing. Every point line reads "x|y" (or "x,y"): two whole
// numbers of millimetres written as digits (a decimal point only before
// zeros), within MaxOutlineCoordinate. An outline with a line that is not,
// without its name or its end, or with fewer than three or more than
// MaxOutlinePoints points, keeps its name and no vertices. The answer is
// what the user is to be told, each naming the file and the line; a file
// that cannot be read at all (a folder, a loop of links, bytes no text
// holds, a CR that ends no line, larger than MaxOutlineFileSize) or that
// holds no outline leaves the set without outlines and says so.
std::vector<String> LoadOutlineFile(oSpindle& set, const String& path);
// Clears the list and adds the outline names in file order; nothing without a list.
void ListOutlineNames(const oSpindle& set, TStrings* list);
// -1 clears the selection; a valid 0-based index copies that outline into
// the selection (its fault too); any other index empties the selection and
// gives it the fault that the chosen outline is not in the file (or why the
// file gives none): a chuck chosen is never silently another, or none. The
// fault names the choice in Chosen's words (the settings file and its key
// as written), or else by its number.
void SelectOutline(oSpindle& set, Integer index, const String& Chosen = String());
void ClearSelectedOutline(oSpindle& set);
