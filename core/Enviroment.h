#pragma once
// The settings record and the settings files.
//
// "Kestrane.ini" beside the program (the local settings file) names the
// settings folder in [Folders] ProgPath; the settings folder's own
// "Kestrane.ini" holds every other key. When the program's folder cannot be
// written, the user's configuration folder stands in for it.
//
// Folders in the record always end with '/': a folder typed or chosen
// without one would otherwise glue every file name onto its last part.
// Paths written on the older Windows versions of the program have their '\'
// turned into '/'; a path that only means something there (a drive letter,
// a network share) gives the key's default instead.
#include <array>
#include <vector>

#include "classlib/GraphicsTypes.h"
#include "classlib/Types.h"

struct oEnviroment {
  String ProgPath;          // the settings folder, with a trailing '/'
  String LastModiFilePath;
  String IniFileName;       // the local settings file
  String File0;
  std::array<String, 10> Files;  // the recent files File1..File10 in entries 0..9, File1 the newest
  String ITMFilePath;
  String POSFilePath;
  String PostProcessorsName;
  String Language = u"English";
  bool AskWhenOverwritting = false;
  bool AutoSaveYesNo = false;
  Integer AutoSaveTime = 10;
  Integer ToolW = 29;
  Integer ToolH = 452;
  Integer ToolL = 0;
  Integer ToolT = 0;
  Integer Par = 2;
  bool Units = false;       // drawings in inches
  Byte snap = 0;
  Integer DeliPoint = 3;
  Extended HorizStep = 0.5;
  Extended VertStep = 0.5;
  Extended HorizStepIn = 0.03125;
  Extended VertStepIn = 0.03125;
  Extended HorizStepmm = 0.5;
  Extended VertStepmm = 0.5;
  SmallInt ActSpindle = -1;
  SmallInt ActTail = -1;
  // Why the chuck or the tailstock chosen could not be read from the
  // settings file (its key holds no outline number); empty when it was. The
  // choice is then a fault until the user chooses again: no outline, nor
  // none, stands in for it, and the file keeps its text until then.
  String ActSpindleFault;
  String ActTailFault;
  // The chuck and tailstock choices as the settings file holds them, the
  // key and its value as written ("ActTail=57"; empty where the file holds
  // none), and that file: a number the outline file does not hold is told
  // in the words the user finds in the settings file.
  String ActSpindleAsWritten;
  String ActTailAsWritten;
  String SettingsFile;
  TColor ColorPoint = clBlue;
  TColor ColorCross = clSilver;
  TColor ColorLine = clBlack;
  TColor ColorBackground = clWhite;
  TColor ColorLeftBorder = clRed;
  TColor ColorRightBorder = clGreen;
  TColor ColorCenterLine = clRed;
  TColor ColorKnife = clSilver;
  TColor ColorPointKnife = clRed;
  TColor ColorSpindlePen = clSilver;
  TPenStyle StyleCenterLine = psDashDot;
  TPenStyle StyleKnife = psSolid;
  TPenStyle StyleLine = psSolid;
  // The layer fill colours ColorLayer1..ColorLayer10 in entries 0..9.
  std::array<TColor, 10> ColorLayer{clYellow, clBlue, clGreen, clRed, clNavy,
                                    clPurple, clOlive, clAqua, clGray, clLime};
  String RootFolder;        // ProgPath as it stood when the settings were loaded
  String DebugFolder;
  String DrawingsFolder;
  String SystemFolder;
  String RecycledFolder;
  String SaveAsProg = u"program.cnc";
  String RunFileProg = u"run.sh";
  Extended simKnifeTurning = 0;
  Extended simStartZ = 0;
  Extended simStartX = 0;
  Extended simXADist = 104;
  bool simdisplX = true;
  bool simdisplA = false;
  bool userefpoint = false;
  Integer krok = 10;
  Integer ColorFirstKnife = 255;
  Integer ColorSecondKnife = 16711680;
  bool SaveStateOnExit = true;
};

// A settings file LoadEnvironment could not take: the file, why (a phrase:
// "it holds bytes that are not text", "it is not a regular file", ...) and
// the name the damaged file was kept under, empty when it stayed where it
// was (a folder or a pipe by that name, a file that cannot be read, or one
// that could not be renamed).
struct TSettingsFault {
  String File;
  String Why;
  String KeptAs;
  // A value of the file outside what its dialog accepts, held to it; Why
  // says which key and what it holds now. The file itself was read.
  bool Corrected = false;
  // A link stood at the file's name: it was not followed, the settings are
  // their defaults, and what it points to stays as it is (the next save
  // puts a file of our own in its place). Why is empty: the window that
  // reports it words it.
  bool Link = false;
};

// Whether a link stands at a settings file's name. The settings files are
// the program's own, often in a folder others may write to: a link there is
// neither read nor written through.
bool SettingsLinkAt(const String& File);

// The grid steps the preferences take, in the drawing's unit: 0 (the mouse
// moves freely) up to MostGridStep. A negative step would snap a point to
// the wrong side of the mouse, a huge one every point onto the axis.
constexpr Extended MostGridStep = 1000;
bool IsGridStep(Extended Step);

// Fills the record. IniName names the local settings file (empty: the one
// beside ProgramFile); ProgramFile is the program's own path. A damaged
// settings file (bytes that are not text, no section and no key, larger than
// any settings file) gives the defaults of its keys; it is renamed aside to
// "<name>.damaged" (or "<name>.damaged-2" and so on) and a clean file with the
// settings as loaded is written in its place, so the user hears of it once.
// The answer lists every settings file that could not be taken, and every
// value that was not what its key holds as the writer writes it (a whole
// number, 0 or 1, a number, a colour, a pen style's place) within what the
// preferences take (a grid step: IsGridStep), each given its default; a key
// that is missing or empty takes its default without a word. A chuck or
// tailstock choice that cannot be read is not in the answer: it is held in
// ActSpindleFault and ActTailFault.
std::vector<TSettingsFault> LoadEnvironment(oEnviroment& Env, const String& IniName, const String& ProgramFile);
// Writes [Folders] ProgPath into the local settings file and SaveStateOnExit
// into the settings folder's file, then, when SaveStateOnExit is on, every
// other key. The answer says whether every write reached the disk; when one
// did not, Why (when given) names the file and the reason.
bool SaveEnvironment(const oEnviroment& Env, String* Why = nullptr);

// The preferences' pen-style lists hold Clear, Dash, Dash - Dot,
// Dash - Dot - Dot, Dot, InsideFrame, Solid; any other index means Solid.
TPenStyle PenStyleFromListIndex(Integer Index);
Integer ListIndexFromPenStyle(TPenStyle Style);

// A folder as the record keeps it: '\' turned into '/', a trailing '/'
// added. Empty for an empty text and for a Windows-only path ("D:\Cfg",
// "\\server\share"), so that the caller falls back to its default.
String SettingsFolder(const String& Folder);
// A file path or file name as the record keeps it: '\' turned into '/';
// empty for a Windows-only path.
String SettingsPath(const String& Path);

// The folder that stands in for an unwritable program folder:
// $XDG_CONFIG_HOME/kestrane/, else $HOME/.config/kestrane/.
String UserSettingsFolder();
// The folder of the local settings file for a program in ProgramFolder: the
// program's folder when it can be written, else UserSettingsFolder().
String LocalSettingsFolder(const String& ProgramFolder);
// "Kestraneu.ini", which keeps the preferences window's placement; it is
// only read.
String UserPlacementFile();
