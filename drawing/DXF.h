#pragma once
// DXF files of release 14: the LINE and ARC entities a turned profile is
// made of, read for the import and written for the export, and the arc
// routines that convert between the drawing's arcs (end points and a signed
// radius) and DXF arcs (centre, radius, counter-clockwise start and end
// angle in degrees).
//
// The reader takes the file as group-code/value pairs and keeps the LINE and
// ARC entities of the ENTITIES section only, each value by its group code.
// A file that cannot be read raises EDXFFileError and leaves both lists empty.
#include <vector>

#include "classlib/SysUtils.h"
#include "classlib/Types.h"

KESTRANE_EXCEPTION(EDXFFileError, EInOutError)

// One entity. Typ 0 is a line (Start, End), 1 an arc (Center, Radius and the
// angles). The Levy/Pravy points are an arc's left and right end points,
// filled by CompleteDxfArc or by whoever builds the arc from a drawing.
struct oDXFObject {
  Extended StartX = 0, StartY = 0, StartZ = 0;      // groups 10, 20, 30 of a line
  Extended EndX = 0, EndY = 0, EndZ = 0;            // groups 11, 21, 31
  Extended CenterX = 0, CenterY = 0, CenterZ = 0;   // groups 10, 20, 30 of an arc
  Extended Radius = 0;                              // group 40; signed after CompleteDxfArc
  Extended StartAngle = 0, EndAngle = 0;            // groups 50, 51, degrees
  Byte Typ = 0;
  Integer Color = 0;                                // never read or written; copied
  Byte Layer = 0;                                   // group 8 as a number, low 8 bits
  Extended LevyKrajniX = 0, LevyKrajniY = 0;
  Extended PravyKrajniX = 0, PravyKrajniY = 0;
  friend bool operator==(const oDXFObject&, const oDXFObject&) = default;
};

using oDXFObjects = std::vector<oDXFObject>;

// The kinds of entity the reader does not take (CIRCLE, LWPOLYLINE, TEXT,
// ...), each with how many of it the ENTITIES section holds, in the order
// they first appear; the importer tells the user what it left out.
struct oDXFSkipped {
  String Kind;
  Integer Count = 0;
  friend bool operator==(const oDXFSkipped&, const oDXFSkipped&) = default;
};

// The entities of a file as read, and the working list the importer fills.
struct oDXFFile {
  oDXFObjects Objects;
  oDXFObjects KeptObjects;
  std::vector<oDXFSkipped> Skipped;
};

// How many kinds of skipped entity are told apart; the rest count as one
// kind "...", so a hostile file cannot grow the list without bound.
constexpr size_t MaxDxfSkippedKinds = 16;

// Limits that keep a hostile file from taking the program's memory or time.
// Far above anything a turned profile needs.
constexpr Int64 MaxDxfFileSize = Int64(256) * 1024 * 1024;
constexpr size_t MaxDxfEntities = 250000;
constexpr Extended MaxDxfMagnitude = 1e12L;

// Fills DXF.Objects with the file's LINE and ARC entities in file order,
// DXF.Skipped with the other kinds of entity it holds, and empties
// DXF.KeptObjects. A missing file, a folder, a loop of links or a path that
// cannot be looked up raises EDXFFileError. A file that is
// not a readable text DXF raises EDXFFileError (both lists left empty);
// input/output errors raise EInOutError.
void ReadDxfFile(oDXFFile& DXF, const String& FileName);

// Creates or replaces the file with the objects as LINE and ARC entities of
// a header-less ENTITIES section. The old file stays as it was when writing
// fails or a value is not a finite number (EDXFFileError).
void WriteDxfFile(const oDXFObjects& Objects, const String& FileName);

// A copy with every coordinate, the radius and the four end-point values
// rounded to 4 decimals through text (a half away from zero); angles, type,
// colour and layer unchanged.
oDXFObject RoundDxfObject(const oDXFObject& Object);

// For an arc read from a file: the left point becomes the point at the start
// angle and the right one the point at the end angle; an arc starting at
// 180 degrees or more is a lower arc (negative radius), otherwise the two
// points are exchanged.
void CompleteDxfArc(oDXFObject& Object);

// For an arc built from a drawing arc (centre, signed radius, left and right
// end points filled): the start and end angles; the radius becomes positive.
void ComputeDxfArcAngles(oDXFObject& Object);

// The point of the circle about (cx, cy) with radius r at angle a degrees.
void ArcPointFromAngle(Extended& x, Extended& y, Extended cx, Extended cy, Extended r, Extended a);

// value := round(value * 10^n, a half to even) / 10^n.
void RoundToDecimals(Extended& value, Integer n);
