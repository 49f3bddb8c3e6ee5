#pragma once
// User programs: named lists of catalogue macros with their parameter values,
// stored as ini sections behind the drawing part of a drawing file. Section
// "UserProgs" lists the names; program k lives in "PrgNo<k>" and one section
// "PrgNo<k>Macro<i>" per macro. The routines work directly on the file on
// disk, on the module tables CamData.ProgNames and CamData.UserProgram.
#include "cam/ItmCatalogue.h"
#include "drawing/DrawFile.h"

class TStrings;

// The ten keys prefix+"Caption" .. prefix+"IsEmpty" of one parameter. Reals
// are written with FloatToText, so every value reads back as written.
void WriteCLineToIni(const oCLine& line, const String& section, const String& prefix, const String& path);
void ReadCLineFromIni(const String& section, const String& prefix, const String& path, oCLine& line);

// Reads the program names; every "Prog<i>" keeps its slot, an empty one
// included, so that position i stays paired with section "PrgNo<i>". Sets
// CamData.UserProgBoxText from "current". A count that is no number in range
// is told by ECamFileError with its line, and the names the list holds are
// kept.
void LoadUserProgList(const String& path);
// Writes "count", "current" (CamData.UserProgBoxText) and every name.
void SaveUserProgList(const String& path);
// The position of the first name equal to `name` (case matters); -1 when none.
Integer FindUserProg(const String& name);
// Writes CamData.UserProgram as program number k, in place of every
// section program k had, with the unit of its values
// (CamData.UserProgramUnit) when that is known.
void SaveUserProg(Integer k, const String& path);
// Replaces CamData.UserProgram by program number k and sets
// CamData.UserProgramUnit to the unit stored with it, or for a program
// stored without one to the unit of the drawing file (-1 when that file is
// no drawing). A program without its section raises ECamFileError and
// leaves the user program empty. Damage is told and the rest kept: a value
// (Value, Min, Max, ValueLongint) that is no number written as digits with
// at most one decimal point, is empty or is missing, or a missing flag
// (MustBe, IsEmpty), damages that parameter only: its value is no number,
// refused by the compilation until a value is typed. A count that cannot be
// read (MacroCount, CLcount, a list's count, Prim_Idx) is told, and what the
// file holds is read. ECamFileError then names each fault by its line.
void LoadUserProg(Integer k, const String& path);
// What LoadUserProgList and LoadUserProg would tell of the file's
// programs, read without loading any: the list's own faults first (with no
// program name), then each named program with all its faults, each on a
// line of its own. The whole programs are not named.
std::vector<TProgramDamage> UserProgFaults(const String& path);
// Erases "PrgNo<k>" and every "PrgNo<k>Macro<i>".
void EraseUserProgSections(Integer k, const String& path);
// Removes the program of that name and renumbers the programs after it, so
// that programs stay numbered 0 .. n-1 in the order of the name list.
void DeleteUserProg(const String& name, const String& path);
// Replaces the entries of a combo box's list by the program names (the empty
// slots left out); nothing when `items` is null.
void FillUserProgCombo(TStrings* items);
// Renames the section in place, keys and their order unchanged; nothing when
// the file does not exist.
void RenameIniSection(const String& oldName, const String& newName, const String& path);
