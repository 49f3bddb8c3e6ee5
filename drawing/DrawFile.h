#pragma once
// What a drawing file holds, read whole by the one reader of drawing files,
// for those that need a file's contents without a drawing (the open
// dialog's thumbnails), and the limits the writer and the reader share.
#include <string>
#include <vector>

#include "drawing/DrawTypes.h"

struct TDrawingFileImage {
  oWHCad WHCad;
  bool CelniSoustruzeni = false;
  oMyPoint ReferencniBod;
  Extended CelniMezera = 0;
  bool Inch = false;
  bool HasLayers = false;  // the old format has no shown-layer list
  oLayers Layers{};
  oLCObjects LCObjects;
};

// The writer and the reader keep to the same limits, so whatever the program
// saves it can open and save again. No value of a drawing lies beyond
// ±MaxDrawingMagnitude (ten times the DXF reader's own bound, so an imported
// profile and the stock around it fit), and the ten layers hold at most
// MaxDrawingElements elements together.
constexpr Extended MaxDrawingMagnitude = 1e13L;
constexpr size_t MaxDrawingElements = 300000;
// A number line longer than this is damage (the writer's longest is 26
// characters: a sign, 14 digits, the point and 10 decimals).
constexpr size_t MaxDrawingNumberLine = 64;
// The largest drawing part the writer makes at the element limit (every
// number line at its longest), and room behind it for the user programs.
constexpr Int64 MaxDrawingPartSize = 4096 + Int64(MaxDrawingElements) * (10 * 28 + 3);
constexpr Int64 MaxDrawingFileSize = ((MaxDrawingPartSize >> 20) + 1 + 64) << 20;

// Reads a drawing file of either format. Every count is checked against
// what the file holds before anything is allocated; a missing or malformed
// file raises EDrawingFileError.
TDrawingFileImage ReadDrawingFile(const String& FileName);
// The unit a drawing file was saved in (its unit line, or the old format's
// Inch key). False, with Inch untouched, for a file that is missing or no
// drawing file that can be read.
bool ReadDrawingFileUnit(const String& FileName, bool& Inch);

// A user program of a drawing file that is not whole, and why: its name
// (empty when the fault is the list of the programs itself).
struct TProgramDamage {
  String Program;
  String Why;
};
// The programs of a drawing's program sections (as the drawing holds them,
// HeldPrograms) that are not whole: cut short, a section missing, a line
// that is no key. The whole ones are not named.
std::vector<TProgramDamage> ProgramDamages(const std::string& blocks);
