#pragma once
// The document routines behind New, Open, Save, Save as and the recent-file
// list, apart from any window so that they can be checked on their own.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/SysUtils.h"

class TDrawCurve;
class TDrawSetup;
struct TChainBreak;

// The recent files, entry 0 the newest ("File1"); empty entries carry no
// path. Paths compare exactly.
struct TRecentFiles {
  std::array<String, 10> Files;
  // Puts the path first, the others one place down (the tenth drops).
  void AddNewHittedFile(const String& Path);
  // The position 1..10 of the path; 1 when it is not listed.
  Integer GetHittedIndexByName(const String& Path) const;
  // Moves the entry at position 1..10 to the top.
  void MoveHittedToFirst(Integer Position);
  // Keeps the first of each listed path, in order, and empties the rest.
  void RemoveDuplicitOpens();
};

// Reads a drawing file into a new drawing fitted to a ClientWidth x
// ClientHeight area, converted to the setup's unit, with the edited layer the
// first shown one and the border points on its first and last worked element.
// Nothing is bound to the file before it has been read: a file that cannot be
// read raises EDrawingFileError.
std::unique_ptr<TDrawCurve> LoadDrawing(TDrawSetup& Setup, const String& Path, Integer ClientWidth,
                                        Integer ClientHeight);

// What the user is told of layers that are no chain: for each layer the
// first break, with its points in the drawing's Z and X (a face drawing's
// Z is its height), and how many more it has. Empty when there is none.
String ChainBreaksText(const std::vector<TChainBreak>& Breaks, bool Face);

// What the user is told of a drawing's CAM programs that were not read
// whole from its file (cut short, a section missing): each damaged program
// by name and why, one a line, the whole ones kept as they are. Empty when
// every program is whole.
String DamagedProgramsText(const TDrawCurve& Drawing, const String& Path);

// Base + the first number N = 1, 2, ... + Ext that is neither a file in
// Folder nor an open drawing (IsOpen gets the full path).
String MakeUniqueDrawingName(const String& Folder, const String& Base, const String& Ext,
                             const std::function<bool(const String&)>& IsOpen);

// True when the file starts with the drawing format's first line.
bool IsDrawingFile(const String& Path);

// True for the placeholder of a never-saved drawing that may go: a file the
// CAM centre of this program wrote (user programs only, no drawing) and that
// nobody has changed since.
bool IsUntouchedPlaceholder(const String& Path);

// Writes the drawing to NewPath as Save as does: the user-program sections of
// the drawing's current file OldPath go along, and the file at NewPath, when
// one exists, is replaced as a whole and at once. The old file is read only
// for its programs: where it can no longer be read (a pipe, a device, a file
// beyond the size of a drawing, one without read permission) the drawing is
// saved all the same, with the programs it holds (TDrawCurve::SaveDocument),
// and the text returned says so; it is empty when all went well. When the
// drawing was never saved (NeverSaved) and OldPath is its untouched
// placeholder (IsUntouchedPlaceholder), that file is removed after a save
// that carried its programs; any other file at OldPath stays. On failure an
// exception is raised, its message naming NewPath, and neither file has
// changed; a NewPath that is no regular file nor a link to one (a device, a
// pipe) is such a failure.
String SaveDrawingAs(TDrawCurve& Drawing, const String& OldPath, const String& NewPath, bool NeverSaved);
