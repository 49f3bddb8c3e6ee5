#pragma once
// The CAM programming centre: builds a user program of the active drawing
// from the chosen post-processor's macros, compiles it into an NC listing,
// saves the listing or sends it to the machine through the post-processor's
// run file, and plays it back as a flat backplot of the two tools.
//
// One busy state covers a compilation and the preparation of a playback:
// both let pending window messages through, so while either runs every
// entry of the window (buttons, pages, Ctrl+F9, closing) is refused and the
// playback timer stands still.
#include <functional>
#include <memory>

#include "cam/Backplot.h"
#include "cam/Compilation.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

struct oEnviroment;
class TDrawSetup;
class TFCADMain;
class TFMain;
class TAdvOfficePager;
class TAdvOfficePage;
class TBitmap;
class TProgressBar;
class TTrackBar;

class TFCAMC : public TForm {
  KESTRANE_CLASS(TFCAMC, TForm)
public:
  explicit TFCAMC(TComponent* AOwner);
  ~TFCAMC() override;

  // Set by the owner before the window is shown: the settings record, the
  // shared drawing options and the language folder.
  oEnviroment* Env = nullptr;
  TDrawSetup* Setup = nullptr;
  String LanguagePath;
  // The drawing window the centre works on; the main window's active one
  // unless a caller sets another source.
  std::function<TFCADMain*()> ActiveDrawingSource;
  TFCADMain* ActiveDrawing() const;

  // ---- window fields -------------------------------------------------------
  bool modified = false;
  bool AktivniDetaily = false;
  bool ShiftPressed = false;
  Integer LastListBox2ItemIndex = 0;
  std::unique_ptr<TStringList> cncprogram;
  // How the last compilation ended; an incomplete listing is neither saved
  // nor sent.
  TCompileResult LastResult;
  bool FirstRun = true;
  // Backplot state and the window's zoom fields.
  TBackplot BP;
  bool povoleno = false;
  bool zoompovolen = true;
  bool xxLeft = false;
  bool xxRight = false;
  bool paused = false;
  // The placement was read from the settings file (once per window).
  bool PlacementRestored = false;

  // A compilation or a playback preparation is running.
  bool Busy() const { return FBusy; }

  // ---- controls --------------------------------------------------------------
  TAdvOfficePager* AdvOfficePager1 = nullptr;
  TAdvOfficePage* AdvOfficePager11 = nullptr;  // "Macros"
  TAdvOfficePage* AdvOfficePager12 = nullptr;  // "CNC program"
  TAdvOfficePage* AdvOfficePager13 = nullptr;  // "Simulation"
  TPanel* Panel1 = nullptr;                    // bottom panel
  TPanel* DetailsPanel = nullptr;
  TComboBox* PostCombo = nullptr;
  TComboBox* UserProgCombo = nullptr;
  TAdvGlowButton* Add_User_Prog = nullptr;
  TAdvGlowButton* Del_User_Prog = nullptr;
  TLabel* ProgNoLbl = nullptr;
  TEdit* ProgNoEdt = nullptr;
  TAdvGlowButton* CompileButton = nullptr;
  TListBox* ListBox1 = nullptr;
  TListBox* ListBox2 = nullptr;
  TAdvGlowButton* Add_Macro_Btn = nullptr;
  TAdvGlowButton* Insert_Macro_Btn = nullptr;
  TAdvGlowButton* Del_Macro_Btn = nullptr;
  TAdvGlowButton* MoveUp_Macro_Btn = nullptr;
  TAdvGlowButton* MoveDown_Macro_Btn = nullptr;
  TLabel* Label1 = nullptr;  // "Name"
  TLabel* Label2 = nullptr;  // "Macro"
  TLabel* CaptionLbl = nullptr;
  TLabel* NameLbl = nullptr;
  TMemo* HintMemo = nullptr;
  TListBox* ListBox3 = nullptr;
  TLabel* RangeTitleLbl = nullptr;
  TLabel* RangeLbl = nullptr;
  TLabel* MustLbl = nullptr;
  TLabel* RefusedLbl = nullptr;
  TLabel* RefusedReasonLbl = nullptr;
  TEdit* SelectionCombo = nullptr;
  TListBox* m = nullptr;
  // A refused compilation's reason, whole and wrapped above the listing
  // (hidden while there is none).
  TMemo* RefusalMemo = nullptr;
  // What the compilation tells without refusing (an item that cuts
  // nothing, parameters left unconverted), whole and wrapped below the
  // refusal, one paragraph each; no line of the listing (hidden while there
  // is none).
  TMemo* NoticeMemo = nullptr;
  TAdvGlowButton* SpeedButton3 = nullptr;  // Send to
  TAdvGlowButton* SpeedButton4 = nullptr;  // Save as
  TAdvGlowButton* SpeedButton5 = nullptr;  // Clear
  TLabel* LineCountLbl = nullptr;
  TProgressBar* PB = nullptr;
  TLabel* Compilation_lbl = nullptr;
  TAdvGlowButton* SpeedButton1 = nullptr;    // Close (hidden)
  TAdvGlowButton* AdvGlowButton2 = nullptr;  // Storno
  TSaveDialog* SD = nullptr;
  // Simulation page.
  TPanel* SimBar = nullptr;
  TAdvGlowButton* StartBtn = nullptr;
  TAdvGlowButton* PauseBtn = nullptr;
  TAdvGlowButton* ZoomTo100 = nullptr;
  TAdvGlowButton* SimulationSetup = nullptr;
  TTrackBar* Track = nullptr;
  TImage* Im = nullptr;
  TTimer* Timer = nullptr;
  // Shown on the page while a compiled listing waits for the setup's OK.
  TLabel* SimNoteLbl = nullptr;
  // The off-screen bitmap the traces are drawn on.
  std::unique_ptr<TBitmap> Offscreen;

  // ---- opening, post-processors --------------------------------------------------
  void FormShow();
  void UpdateCombo();
  void ReloadPostprocessorfiles();
  void PostComboChange();

  // ---- lists and parameters --------------------------------------------------
  void ListBox1Click();
  void ListBox2Click();
  void ListBox3Click();
  // Shows the range and the mandatory mark of the parameter being edited;
  // hides them for none.
  void ShowParameterRange(const oCLine* p);
  // A mouse button released over a macro list: a click below the last
  // entry selects the last entry (the list itself reports no click there);
  // a click into the empty program list moves the focus to the catalogue.
  void ListBoxMouseUp(TListBox* List, TMouseButton Button, Integer X, Integer Y);
  // A key released in the value box: Enter stores the text as the
  // parameter's value (CommitParameterText); any other key only checks it,
  // and the warning under the box says why a text would be refused.
  void SelectionComboKeyUp(Word Key = 0);
  // Stores the value box's text, when it was changed, as the value of the
  // parameter it was opened for. A refused text leaves the value as it
  // was, shows it in the box again and says so; answers false then.
  bool CommitParameterText();
  void Add_Macro_BtnClick();
  void Insert_Macro_BtnClick();
  void DeleteMacro();
  void MoveUp_Macro_BtnClick();
  void MoveDown_Macro_BtnClick();
  // A drop on the program list at the entry under the pointer (-1: below
  // the last entry) from the catalogue or the program list.
  void DropOnProgram(TListBox* Source, Integer DropIndex);
  bool CanDragFrom(TListBox* Source) const;
  void ReloadMacros();

  // ---- user programs -------------------------------------------------------------
  void UserProgComboChange();
  void Add_User_ProgClick();
  void Del_User_ProgClick();

  // ---- compiling, saving, sending ---------------------------------------------------
  void CompileButtonClick();
  void SpeedButton3Click();  // Send to
  void SpeedButton4Click();  // Save as
  void SpeedButton5Click();  // Clear

  // ---- closing and keys ------------------------------------------------------------
  void FormCloseQuery(bool& CanClose);
  void FormClose();
  // Keys as the window sees them before its controls; Key becomes 0 when
  // consumed.
  void FormKeyDown(Word& Key, TShiftState Shift);
  void FormKeyUp(Word& Key, TShiftState Shift);
  void FormResize();

  // What a compilation of the drawing, and the backplot of its listing,
  // take from it and the post loaded: built alike for both.
  machining::Setup CompilationSetup(const TFCADMain& w) const;

  // ---- simulation page ----------------------------------------------------------------
  TSimulationInputs SimulationInputs() const;
  void TabSheet3Show();  // prepares a playback
  // The simulation setup was confirmed (its OK, or silently as the centre
  // opens): a listing shown is prepared for playback with its values.
  void SetupConfirmed();
  // The page came into view: the listing compiled last is prepared when
  // the points are not its own, or the page says the setup waits for OK.
  void SimulationPageShow();
  // Forgets the points, the picture and the zoom of the last playback: a
  // new compilation, or a new opening, is not played with the old ones.
  void DiscardPlayback();
  void StartBtnClick();
  void TimerTimer();
  void PauseBtnClick();
  void TrackChange();
  void ZoomTo100Click();
  void SimulationSetupClick();
  void ImMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ImMouseMove(TShiftState Shift, Integer X, Integer Y);
  void ImMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ImResize();
  // Sizes the picture's bitmap and the off-screen bitmap to the picture.
  void SizeBitmaps();
  // Draws points from the current index on, count of them, on the
  // off-screen bitmap; answers the rectangle they cover.
  TRect DrawSegments(Integer Count);
  // Draws the tool symbols at the point on the picture; answers the
  // rectangle they cover.
  TRect DrawToolsAt(Integer Index);
  void CopyToPicture();
  // Copies a part of the off-screen bitmap onto the picture.
  void CopyToPicture(const TRect& Part);
  void ClearBackplot();
  // The page's note says at which line the control stops the simulation,
  // or, with none, is hidden and holds the setup's note again.
  void ShowSimulationStop();
  // Lays the note out beside the simulation's buttons, wrapped to the
  // width left there; the bar grows to hold its lines.
  void PlaceSimulationNote();

protected:
  void CreateComponents() override;

private:
  void SetBusy(bool On);
  // Sets the busy state for its lifetime, whatever leaves the scope.
  struct TBusyScope {
    TFCAMC* F;
    explicit TBusyScope(TFCAMC* f) : F(f) { F->SetBusy(true); }
    ~TBusyScope() { F->SetBusy(false); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
  };
  // The cursor the keys ask for on the current page.
  void KeyCursor(bool Down, TShiftState Shift);
  void UpdateMoveButtons();
  void RenumberProgram();
  void ShowDetails(const oITMItem* Item);
  void InsertCatalogueItem(Integer CatalogueIndex, Integer Position);
  void SelectProgramEntry(Integer Index);
  void LoadNamedProgram();
  // The active drawing's unit, and the user program's lengths, diameters
  // and feeds converted into it from the unit they were stored in.
  bool DrawingInch() const;
  void FollowDrawingUnit();
  void ShowError(const String& Text);
  // Why the listing cannot be saved or sent now (the centre compiling, no
  // listing yet, one a refusal left incomplete), or empty when it can.
  String ListingNotReady() const;
  // Empties the CNC program page and the listing behind it, with what the
  // last compilation told and its playback.
  void ForgetListing();
  void ResetProgress();
  TBackplotProgress Progress();
  // The parameter the value box edits: its macro's position in the
  // program and its caption.
  oCLine* EditedParameter(oITMItem** Item = nullptr);
  // The refusal and the notices of the last compilation above the listing
  // (none of either: both boxes hidden).
  void ShowListingRefusal(const String& Text, const std::vector<String>& Notices = {});
  // Places the refusal and the notices above the listing, each as high as
  // its wrapped lines.
  void PlaceListingRefusal();
  // The CNC program page scrolls sideways as far as its widest row.
  void ScrollToWidestRow();
  void ShowRefusal(const String& Text);
  Integer FEditPosition = -1;
  String FEditCaption;
  // Why the last text committed was refused; empty when it was stored.
  String FLastRefusal;
  String FRefusalShown;  // the same with the value that stays, under the box
  bool FBusy = false;
  bool FShown = false;
  // The setup's values are in force, and the points are the listing's.
  bool FSetupConfirmed = false;
  bool FPrepared = false;
  // The setup's note, as the language file gave it, while the note says
  // where the simulation stops (empty otherwise).
  String FSetupNote;
  // The row of the CNC program page that shows the listing's first line:
  // the rows above it tell why the listing was refused.
  Integer FListingFirstRow = 0;
  // Where the tool symbols stand on the picture, and when the playback
  // last drew.
  TRect FSymbols{0, 0, 0, 0};
  Int64 FLastTick = 0;
  oMousePoint FPress;
};

extern TFCAMC* FCAMC;

// The Office pager of the centre, reached through these so that the
// window's other units need not see the pager's declarations (its tab
// events share names with the standard page control's).
namespace cam_pager {
// Creates the pager on the window, aligned to fill it, with its three pages.
void Create(TFCAMC* Window);
TWinControl* PageControl(TAdvOfficePage* Page);
TControl* PagerControl(TAdvOfficePager* Pager);
Integer ActivePageIndex(const TAdvOfficePager* Pager);
void SetActivePageIndex(TAdvOfficePager* Pager, Integer Index);
// Called after the pager has shown another page.
void SetOnChange(TAdvOfficePager* Pager, std::function<void()> Handler);
}  // namespace cam_pager

// The main window's CAM command: creates the centre and the simulation setup
// window on first use and shows the centre modally on the active drawing.
void ShowCamCentre(TFMain* Main);
