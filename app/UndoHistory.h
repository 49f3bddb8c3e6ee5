#pragma once
// The undo history of one drawing window: whole-drawing snapshots written as
// numbered files into the undo folder, plus one check point the user saves
// and returns to. Undo and redo reload the neighbouring snapshot while the
// user's border markers stay where they are.
//
// Several drawing windows and several running programs share the undo
// folder (also programs on other machines, when the program folder is
// shared), so every history names its files with a prefix of its own that
// holds the process id, the machine's name and a serial number of the
// window; the prefix never follows the drawing's file name, so Save as keeps
// the history reachable.
#include <functional>

#include "classlib/SysUtils.h"

class TDrawCurve;

// The undo folder below the system folder: SystemFolder + "Undos/" when that
// folder exists or can be made and is writable, else "kestrane/Undos/" under
// the user's cache folder ($XDG_CACHE_HOME, else $HOME/.cache).
String UndoFolder(const String& SystemFolder);
// The prefix every undo file of this process starts with: "<pid>@<host>-".
String ProcessUndoPrefix();
// A prefix of a new history of this process: "<pid>@<host>-<serial>-".
String NewUndoPrefix();
// Deletes the undo files of this process in Folder (names starting with the
// process prefix and ending in ".und" or ".chp"); the files of other running
// programs are left alone.
void ClearOwnUndos(const String& Folder);
// At start: deletes the undo files of this process and those that programs
// of this machine left behind when they ended without cleaning up (their
// process no longer runs). Files of running programs and of other machines
// stay.
void ClearStaleUndos(const String& Folder);

class TUndoHistory {
public:
  // Drawing is the window's drawing (it may be assigned later); Folder ends
  // with '/'.
  TUndoHistory(String Folder, String Prefix);

  TDrawCurve* Drawing = nullptr;
  // Whether the loaded drawing is converted to inches (the shared setting).
  std::function<bool()> SettingInch;
  // Runs after a snapshot or the check point was loaded into the drawing:
  // the window refits and repaints it and marks it modified.
  std::function<void()> OnLoaded;
  // Runs after every operation: the window refreshes the offered commands.
  std::function<void()> OnRefresh;
  // Tells the user, with the text given, that a step could not be taken
  // back: its snapshot is not as this process wrote it.
  std::function<void(const String&)> OnLost;

  Integer UMin = -1;
  Integer UMax = -1;
  Integer UCurrent = -1;
  bool UBUndo = false;
  bool UBRedo = false;
  bool UBSaveCheck = true;
  bool UBLoadCheck = false;

  const String& Folder() const { return FFolder; }
  const String& Prefix() const { return FPrefix; }
  String SnapshotPath(Integer n) const;
  String CheckPointPath() const;

  // Records the drawing as the next snapshot; after undone steps the redo
  // tail is dropped first. Write failures raise (the history is unchanged).
  void SaveNextStep();
  // Whether Undo, Redo and Return to checkpoint have a step to take.
  bool CanUndo() const { return UMax >= 0 && UCurrent > 0; }
  bool CanRedo() const { return UMax >= 0 && UCurrent < UMax; }
  bool CanLoadCheckPoint() const;
  // Undo and Redo; false when there was no step to move to.
  bool UndoLoadBefore();
  bool UndoLoadAfter();
  void SaveCheckPoint();
  // False when no check point was saved, or its file is lost.
  bool LoadCheckPoint();
  // Drops every snapshot and the check point and records the drawing as the
  // new first snapshot.
  void RemoveAllUndoSaves();
  // Deletes this history's files (the window closes).
  void DeleteFiles();
  // Loads a snapshot or check point keeping the border markers. Only a file
  // this process wrote and nobody changed since is loaded: in a shared
  // program folder another user may have put a drawing of theirs under its
  // name. For any other (one removed as well) the user is told the step is
  // lost (OnLost), the drawing stays as it is, and the answer is false.
  bool LoadUndoFile(const String& FileName);

private:
  void Refresh();
  String FFolder;
  String FPrefix;
};
