#pragma once
// The DXF import dialog: keeps the LINE and ARC entities of a DXF file that
// can form a turned half-profile above the axis, creates a new drawing sized
// from them and chains them from Z = 0 to the right into layer 1.
#include <map>
#include <vector>

#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "drawing/DXF.h"
#include "drawing/DrawTypes.h"
#include "ui/controls/AdvGlowButton.h"

struct TChainBreak;

class TFImport : public TForm {
  KESTRANE_CLASS(TFImport, TForm)
public:
  explicit TFImport(TComponent* AOwner) : TForm(AOwner) {}

  oDXFFile DXF;
  // The end of the element chained last.
  Extended CurrentZ = 0, CurrentY = 0;
  // Set by the last import: objects were left unchained.
  bool Incomplete = false;
  // Why the filter drops a line or an arc; the order is the order of the
  // report.
  enum TDropReason : Byte {
    drPoint,         // a line of no length
    drVertical,      // a line along the height: a shoulder or an end face
    drLeftOfZero,    // a line reaching left of Z 0
    drLineBelow,     // a line reaching below the axis
    drArcPoint,      // an arc of no radius
    drArcNegative,   // an arc whose radius is below 0: no arc a file may hold
    drArcBelow,      // an arc reaching below the axis
    drArcTurnsBack,  // an arc that runs back along Z
    drCount
  };
  // Lines and arcs of the last import the filter dropped, by reason.
  Integer Dropped[drCount] = {};
  // The smallest start Z of the kept objects: where the file's profile
  // starts.
  Extended ProfileStartZ = 0;
  // The message the last import ended with (empty: none). Shown at once, or,
  // while the dialog is shown modally, once it has closed and the imported
  // drawing is the one in front.
  String Report;
  UINT ReportIcon = 0;

  TLabel* Label1 = nullptr;
  TEdit* FileEdt = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;
  TOpenDialog* od = nullptr;
  TProgressBar* pb = nullptr;
  TLabel* InfoLbl = nullptr;
  TAdvGlowButton* ImportBtn = nullptr;
  TAdvGlowButton* StornoBtn = nullptr;

  void FormShow();
  void SpeedButton1Click();
  void FileEdtKeyPress(Char& Key);
  void FormKeyDown(Word& Key);
  void StornoBtnClick();
  void ImportBtnClick();
  // Fills the working list from the list as read.
  void FilterImportedObjects();
  // Builds the index of the working list by start Z; the chaining below
  // finds objects through it.
  void IndexKeptObjects();
  // The first object of the working list, not chained yet, that starts at
  // the current Z (within 0.018 after rounding to 4 decimals); its index,
  // or -1. The found object is marked as chained.
  Integer FindNextConnectedObject();
  // What the last import left out, one line per kind ("CIRCLE: 3"), the
  // lines and arcs the filter dropped among them by reason ("LINE
  // (vertical): 5"). Empty when nothing was left out.
  String LeftOutText() const;
  // Shows the pending report of the last import, if any, and clears it.
  void TellReport();

protected:
  void CreateComponents() override;

private:
  void Import();
  // A warning above the dialog: it is modal, so a box owned by any other
  // window could go behind it and leave the program seemingly frozen.
  void Tell(const String& Text, UINT Icon);
  // Kept objects by their start Z in steps of 0.0001; each bucket holds the
  // indices not chained yet, in list order.
  struct TBucket {
    std::vector<Integer> Indices;
    size_t Next = 0;  // the first index not chained yet
  };
  std::map<Int64, TBucket> FByStart;
  // The vertical lines the filter dropped, as Z and the heights they span:
  // those the chained profile steps along (its shoulders) are in the drawing.
  struct TVertical {
    Extended Z, Low, High;
  };
  std::vector<TVertical> FVerticals;
  // Takes the dropped vertical lines the chained layer steps along out of
  // the count of lines left out.
  void CountShouldersIn(const oLCObject& Layer);
  // Where the chained layer steps at one Z along no line of the file: the
  // file's profile is no chain there, whatever the drawing's fill shows.
  std::vector<TChainBreak> UndrawnSteps(const oLCObject& Layer) const;
};

extern TFImport* FImport;
