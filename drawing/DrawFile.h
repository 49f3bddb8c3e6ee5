#pragma once
// What a drawing file holds, read whole by the one reader of drawing files,
// for those that need a file's contents without a drawing (the open
// dialog's thumbnails).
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

// Reads a drawing file of either format. Every count is checked against
// what the file holds before anything is allocated; a missing or malformed
// file raises EDrawingFileError.
TDrawingFileImage ReadDrawingFile(const String& FileName);
