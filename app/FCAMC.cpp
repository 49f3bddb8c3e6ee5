#include "app/FCAMC.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/FCADMain.h"
#include "app/FileChoice.h"
#include "app/FMain.h"
#include "app/FSimulationSetup.h"
#include "app/PostProcessorList.h"
#include "cam/CamData.h"
#include "cam/ItmCatalogue.h"
#include "cam/PosFile.h"
#include "cam/SendListing.h"
#include "cam/UserPrograms.h"
#include "classlib/ComCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

TFCAMC* FCAMC = nullptr;

namespace {

// The catalogue list's group separator: 52 em dashes.
const String kSeparator(52, u'\u2014');
const String kIncomplete = u"Kestrane Internal compilation error - generated code is incomplete.";

bool IsSeparator(const String& s) { return s.find(String(4, u'\u2014')) != String::npos; }

}  // namespace

TFCAMC::TFCAMC(TComponent* AOwner)
    : TForm(AOwner), cncprogram(std::make_unique<TStringList>()), Offscreen(std::make_unique<TBitmap>()) {
  FCAMC = this;
}

TFCAMC::~TFCAMC() {
  if (FCAMC == this) FCAMC = nullptr;
}

TFCADMain* TFCAMC::ActiveDrawing() const {
  if (ActiveDrawingSource) return ActiveDrawingSource();
  return FMain ? FMain->ActiveDrawing() : nullptr;
}

void TFCAMC::CreateComponents() {
  SetName(u"FCAMC");
  SetCaption(u"CAM programming center");
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetClientWidth(820);
  SetClientHeight(580);
  // Shrunk no further than every control stays in sight: Compile at the end
  // of the top row, the macro buttons beside the lists and a line of a
  // refusal in the details below them.
  Constraints()->SetMinWidth(640);
  Constraints()->SetMinHeight(500);

  auto glow = [this](TWinControl* parent, const String& name, const String& caption, const String& hint) {
    auto* b = CreateObject<TAdvGlowButton>(this);
    b->SetName(name);
    b->SetParent(parent);
    b->SetCaption(caption);
    if (!hint.empty()) {
      b->SetHint(hint);
      b->SetShowHint(true);
    }
    return b;
  };
  auto label = [this](TWinControl* parent, const String& name, const String& caption) {
    auto* l = CreateObject<TLabel>(this);
    l->SetName(name);
    l->SetParent(parent);
    l->SetCaption(caption);
    return l;
  };
  auto list = [this](TWinControl* parent, const String& name, const String& hint) {
    auto* l = CreateObject<TListBox>(this);
    l->SetName(name);
    l->SetParent(parent);
    if (!hint.empty()) {
      l->SetHint(hint);
      l->SetShowHint(true);
    }
    return l;
  };

  // Bottom panel: progress and the close buttons.
  Panel1 = CreateObject<TPanel>(this);
  Panel1->SetName(u"Panel1");
  Panel1->SetParent(this);
  Panel1->SetCaption(String());
  Panel1->SetHeight(36);
  Panel1->SetAlign(alBottom);
  PB = CreateObject<TProgressBar>(this);
  PB->SetName(u"PB");
  PB->SetParent(Panel1);
  PB->SetBounds(8, 10, 400, 16);
  PB->SetVisible(false);
  Compilation_lbl = label(Panel1, u"Compilation_lbl", String());
  Compilation_lbl->SetLeft(420);
  Compilation_lbl->SetTop(10);
  Compilation_lbl->SetVisible(false);
  SpeedButton1 = glow(Panel1, u"SpeedButton1", u"Close", String());
  SpeedButton1->SetVisible(false);
  AdvGlowButton2 = glow(Panel1, u"AdvGlowButton2", u"Cancel", String());

  cam_pager::Create(this);

  // ---- Macros page ----
  TWinControl* p1 = cam_pager::PageControl(AdvOfficePager11);
  PostCombo = CreateObject<TComboBox>(this);
  PostCombo->SetName(u"PostCombo");
  PostCombo->SetParent(p1);
  PostCombo->SetStyle(csDropDownList);
  PostCombo->SetSorted(true);
  PostCombo->SetDropDownCount(20);
  PostCombo->SetHint(u"Select postprocessor");
  PostCombo->SetShowHint(true);
  UserProgCombo = CreateObject<TComboBox>(this);
  UserProgCombo->SetName(u"UserProgCombo");
  UserProgCombo->SetParent(p1);
  UserProgCombo->SetText(u"Prog1");
  Add_User_Prog = glow(p1, u"Add_User_Prog", u"+", u" Add / Change user program ");
  Del_User_Prog = glow(p1, u"Del_User_Prog", u"-", u" Delete user program ");
  ProgNoLbl = label(p1, u"ProgNoLbl", u"Prog NO:");
  // The pager paints its pages' background; labels on a page let it show.
  ProgNoLbl->SetTransparent(true);
  ProgNoEdt = CreateObject<TEdit>(this);
  ProgNoEdt->SetName(u"ProgNoEdt");
  ProgNoEdt->SetParent(p1);
  ProgNoEdt->SetText(u"1");
  CompileButton = glow(p1, u"CompileButton", u"Co&mpile", String());
  ListBox1 = list(p1, u"ListBox1", u" Available macros ");
  ListBox1->SetDragMode(dmAutomatic);
  ListBox2 = list(p1, u"ListBox2", u" Your program ");
  ListBox2->SetDragMode(dmAutomatic);
  Add_Macro_Btn = glow(p1, u"Add_Macro_Btn", u">>", u" Add macro to end ");
  Insert_Macro_Btn = glow(p1, u"Insert_Macro_Btn", u">", u" Insert macro up to current position ");
  Del_Macro_Btn = glow(p1, u"Del_Macro_Btn", u"x", u" Delete macro ");
  MoveUp_Macro_Btn = glow(p1, u"MoveUp_Macro_Btn", u"^", u" Move macro up ");
  MoveDown_Macro_Btn = glow(p1, u"MoveDown_Macro_Btn", u"v", u" Move macro down ");
  DetailsPanel = CreateObject<TPanel>(this);
  DetailsPanel->SetName(u"DetailsPanel");
  DetailsPanel->SetParent(p1);
  DetailsPanel->SetCaption(String());
  // The macro's caption beside "Name", its name beside "Macro".
  Label1 = label(DetailsPanel, u"Label1", u"Name");
  Label1->SetBounds(8, 6, 50, 18);
  CaptionLbl = label(DetailsPanel, u"CaptionLbl", String());
  CaptionLbl->SetBounds(60, 6, 300, 18);
  Label2 = label(DetailsPanel, u"Label2", u"Macro");
  Label2->SetBounds(8, 24, 50, 18);
  NameLbl = label(DetailsPanel, u"NameLbl", String());
  NameLbl->SetBounds(60, 24, 300, 18);
  ListBox3 = list(DetailsPanel, u"ListBox3", String());
  ListBox3->SetVisible(false);
  SelectionCombo = CreateObject<TEdit>(this);
  SelectionCombo->SetName(u"SelectionCombo");
  SelectionCombo->SetParent(DetailsPanel);
  SelectionCombo->SetVisible(false);
  // Under the edit box: the range the catalogue gives the parameter, whether
  // it must be given, and a warning while the typed text is refused.
  RangeTitleLbl = label(DetailsPanel, u"RangeTitleLbl", u"Range:");
  RangeLbl = label(DetailsPanel, u"RangeLbl", String());
  MustLbl = label(DetailsPanel, u"MustLbl", u"must be given");
  RefusedLbl = label(DetailsPanel, u"RefusedLbl", u"Not accepted:");
  RefusedReasonLbl = label(DetailsPanel, u"RefusedReasonLbl", String());
  RefusedLbl->Font()->SetColor(clRed);
  RefusedReasonLbl->Font()->SetColor(clRed);
  RefusedReasonLbl->SetAutoSize(false);
  RefusedReasonLbl->SetWordWrap(true);
  ShowParameterRange(nullptr);
  HintMemo = CreateObject<TMemo>(this);
  HintMemo->SetName(u"HintMemo");
  HintMemo->SetParent(DetailsPanel);
  HintMemo->SetReadOnly(true);
  HintMemo->SetHint(u" Help to selected macro ");
  HintMemo->SetShowHint(true);
  HintMemo->SetScrollBars(ssVertical);

  // ---- CNC program page ----
  TWinControl* p2 = cam_pager::PageControl(AdvOfficePager12);
  SpeedButton3 = glow(p2, u"SpeedButton3", u"&Send to ...", u" Send CNC program to lathe ");
  SpeedButton3->SetBounds(8, 6, 100, 26);
  SpeedButton4 = glow(p2, u"SpeedButton4", u"Save &as ...", u" Save program as ... ");
  SpeedButton4->SetBounds(114, 6, 100, 26);
  SpeedButton5 = glow(p2, u"SpeedButton5", u"C&lear", u" Clear pad ");
  SpeedButton5->SetBounds(220, 6, 80, 26);
  LineCountLbl = label(p2, u"LineCountLbl", String());
  LineCountLbl->SetBounds(316, 10, 300, 18);
  LineCountLbl->Font()->SetStyle(TFontStyles{fsBold});
  LineCountLbl->SetTransparent(true);
  LineCountLbl->SetVisible(false);
  m = list(p2, u"m", String());
  RefusalMemo = CreateObject<TMemo>(this);
  RefusalMemo->SetName(u"RefusalMemo");
  RefusalMemo->SetParent(p2);
  RefusalMemo->SetReadOnly(true);
  RefusalMemo->SetWordWrap(true);
  RefusalMemo->SetScrollBars(ssVertical);
  RefusalMemo->Font()->SetColor(clRed);
  RefusalMemo->SetVisible(false);
  NoticeMemo = CreateObject<TMemo>(this);
  NoticeMemo->SetName(u"NoticeMemo");
  NoticeMemo->SetParent(p2);
  NoticeMemo->SetReadOnly(true);
  NoticeMemo->SetWordWrap(true);
  NoticeMemo->SetScrollBars(ssVertical);
  NoticeMemo->Font()->SetColor(clNavy);
  NoticeMemo->SetVisible(false);
  SD = CreateObject<TSaveDialog>(this);
  SD->SetName(u"SD");
  SD->SetTitle(u"Save as ...");
  SD->SetFilter(u"CNC files (*.cnc)|*.cnc|Text files (*.txt)|*.txt|All files (*.*)|*.*");
  SD->SetDefaultExt(u"*.cnc");
  SD->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofEnableSizing});

  // ---- Simulation page ----
  TWinControl* p3 = cam_pager::PageControl(AdvOfficePager13);
  SimBar = CreateObject<TPanel>(this);
  SimBar->SetName(u"SimBar");
  SimBar->SetParent(p3);
  SimBar->SetCaption(String());
  SimBar->SetHeight(36);
  SimBar->SetAlign(alTop);
  // The zoom cursors the keys set on the window stop at the tool bar and
  // the bottom panel.
  SimBar->SetCursor(crArrow);
  Panel1->SetCursor(crArrow);
  StartBtn = glow(SimBar, u"StartBtn", u"start", String());
  StartBtn->SetBounds(8, 5, 70, 26);
  PauseBtn = glow(SimBar, u"PauseBtn", u"pause", String());
  PauseBtn->SetBounds(84, 5, 70, 26);
  ZoomTo100 = glow(SimBar, u"ZoomTo100", u"100%", String());
  ZoomTo100->SetBounds(160, 5, 70, 26);
  Track = CreateObject<TTrackBar>(this);
  Track->SetName(u"Track");
  Track->SetParent(SimBar);
  Track->SetMin(1);
  Track->SetMax(30);
  Track->SetPosition(10);
  Track->SetHint(u" Simulation speed ");
  Track->SetShowHint(true);
  Track->SetBounds(240, 5, 160, 26);
  SimulationSetup = glow(SimBar, u"SimulationSetup", u"setup", String());
  SimulationSetup->SetBounds(410, 5, 70, 26);
  SimNoteLbl = label(SimBar, u"SimNoteLbl", u"Confirm the setup to play the program just compiled.");
  // A note that names a listing line may be longer than the bar is wide:
  // it wraps, and the bar grows to show it whole.
  SimNoteLbl->SetAutoSize(false);
  SimNoteLbl->SetWordWrap(true);
  SimNoteLbl->SetBounds(490, 10, 320, 18);
  SimNoteLbl->SetVisible(false);
  for (TAdvGlowButton* b : {StartBtn, PauseBtn, ZoomTo100}) b->SetEnabled(false);
  Im = CreateObject<TImage>(this);
  Im->SetName(u"Im");
  Im->SetParent(p3);
  Im->SetAlign(alClient);
  Timer = CreateObject<TTimer>(this);
  Timer->SetName(u"Timer");
  Timer->SetEnabled(false);
  Timer->SetInterval(1);

  // ---- events ----
  PostCombo->OnChange = [this](TObject*) { PostComboChange(); };
  UserProgCombo->OnChange = [this](TObject*) { UserProgComboChange(); };
  UserProgCombo->OnSelect = [this](TObject*) { UserProgComboChange(); };
  Add_User_Prog->OnClick = [this](TObject*) { Add_User_ProgClick(); };
  Del_User_Prog->OnClick = [this](TObject*) { Del_User_ProgClick(); };
  CompileButton->OnClick = [this](TObject*) { CompileButtonClick(); };
  ListBox1->OnClick = [this](TObject*) { ListBox1Click(); };
  ListBox1->OnDblClick = [this](TObject*) { Add_Macro_BtnClick(); };
  ListBox2->OnClick = [this](TObject*) { ListBox2Click(); };
  ListBox1->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState, Integer X, Integer Y) {
    ListBoxMouseUp(ListBox1, B, X, Y);
  };
  ListBox2->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState, Integer X, Integer Y) {
    ListBoxMouseUp(ListBox2, B, X, Y);
  };
  ListBox3->OnClick = [this](TObject*) { ListBox3Click(); };
  SelectionCombo->OnKeyUp = [this](TObject*, Word& Key, TShiftState) { SelectionComboKeyUp(Key); };
  SelectionCombo->OnExit = [this](TObject*) { CommitParameterText(); };
  Add_Macro_Btn->OnClick = [this](TObject*) { Add_Macro_BtnClick(); };
  Insert_Macro_Btn->OnClick = [this](TObject*) { Insert_Macro_BtnClick(); };
  Del_Macro_Btn->OnClick = [this](TObject*) { DeleteMacro(); };
  MoveUp_Macro_Btn->OnClick = [this](TObject*) { MoveUp_Macro_BtnClick(); };
  MoveDown_Macro_Btn->OnClick = [this](TObject*) { MoveDown_Macro_BtnClick(); };
  ListBox2->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = CanDragFrom(dynamic_cast<TListBox*>(Source));
  };
  ListBox2->OnDragDrop = [this](TObject*, TObject* Source, Integer X, Integer Y) {
    DropOnProgram(dynamic_cast<TListBox*>(Source), ListBox2->ItemAtPos(TPoint{X, Y}, true));
  };
  ListBox2->OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_SHIFT && Shift == TShiftState{ssShift}) ShiftPressed = true;
  };
  ListBox2->OnKeyUp = [this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_SHIFT) ShiftPressed = false;
    UpdateMoveButtons();
  };
  SpeedButton3->OnClick = [this](TObject*) { SpeedButton3Click(); };
  SpeedButton4->OnClick = [this](TObject*) { SpeedButton4Click(); };
  SpeedButton5->OnClick = [this](TObject*) { SpeedButton5Click(); };
  SpeedButton1->OnClick = [this](TObject*) { Close(); };
  AdvGlowButton2->OnClick = [this](TObject*) { Close(); };
  StartBtn->OnClick = [this](TObject*) { StartBtnClick(); };
  PauseBtn->OnClick = [this](TObject*) { PauseBtnClick(); };
  ZoomTo100->OnClick = [this](TObject*) { ZoomTo100Click(); };
  SimulationSetup->OnClick = [this](TObject*) { SimulationSetupClick(); };
  Track->OnChange = [this](TObject*) { TrackChange(); };
  Timer->SetOnTimer([this](TObject*) { TimerTimer(); });
  Im->OnMouseDown = [this](TObject*, TMouseButton B, TShiftState S, Integer X, Integer Y) { ImMouseDown(B, S, X, Y); };
  Im->OnMouseMove = [this](TObject*, TShiftState S, Integer X, Integer Y) { ImMouseMove(S, X, Y); };
  Im->OnMouseUp = [this](TObject*, TMouseButton B, TShiftState S, Integer X, Integer Y) { ImMouseUp(B, S, X, Y); };
  Im->OnResize = [this](TObject*) { ImResize(); };
  OnShow = [this](TObject*) { FormShow(); };
  OnCloseQuery = [this](TObject*, bool& CanClose) { FormCloseQuery(CanClose); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
  OnKeyUp = [this](TObject*, Word& Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
  OnResize = [this](TObject*) { FormResize(); };
  cam_pager::SetActivePageIndex(AdvOfficePager1, 0);
  cam_pager::SetOnChange(AdvOfficePager1, [this] {
    if (cam_pager::ActivePageIndex(AdvOfficePager1) == 2) SimulationPageShow();
  });
  FormResize();
}

// ---- layout -------------------------------------------------------------------------

machining::Setup TFCAMC::CompilationSetup(const TFCADMain& w) const {
  TDrawingMode mode;
  mode.Inch = w.DC->Setup ? w.DC->Setup->Inch : (Setup && Setup->Inch);
  mode.Turning = machining::Door(w.DC->CelniSoustruzeni);
  mode.Stock = w.DC->WHCad;
  // The chuck and the tailstock the drawing shows are in the way whether
  // they are shown or not.
  if (const TDrawSetup* drawing = w.DC->Setup ? w.DC->Setup : Setup) {
    mode.Spindle = drawing->Spindle.Vertices;
    mode.Tailstock = drawing->Tailstock.Vertices;
    mode.SpindleName = drawing->Spindle.Name;
    mode.TailstockName = drawing->Tailstock.Name;
    mode.SpindleFault = drawing->Spindle.Fault;
    mode.TailstockFault = drawing->Tailstock.Fault;
  }
  return machining::BuildSetup(mode, w.DC->ReferencniBod);
}

void TFCAMC::FormResize() {
  if (!AdvOfficePager11) return;
  const Integer W = ClientWidth(), H = ClientHeight();
  const Integer lw = static_cast<Integer>(Round((W - 54) / 2.0));
  TWinControl* page1 = cam_pager::PageControl(AdvOfficePager11);
  const Integer pw = std::max(page1->ClientWidth(), 100);
  const Integer ph = std::max(page1->ClientHeight(), 200);
  const Integer dh = std::max(static_cast<Integer>(Round((H - 131) * 0.4)), 90);

  PostCombo->SetBounds(8, 6, 160, 24);
  UserProgCombo->SetBounds(176, 6, 140, 24);
  Add_User_Prog->SetBounds(320, 6, 26, 24);
  Del_User_Prog->SetBounds(350, 6, 26, 24);
  ProgNoLbl->SetBounds(390, 10, 60, 18);
  ProgNoEdt->SetBounds(452, 6, 50, 24);
  CompileButton->SetBounds(512, 6, 90, 24);

  const Integer top = 38, listH = std::max(ph - top - dh - 12, 60);
  ListBox1->SetBounds(8, top, lw, listH);
  const Integer bx = 8 + lw + 4;
  Integer by = top;
  for (TAdvGlowButton* b : {Add_Macro_Btn, Insert_Macro_Btn, Del_Macro_Btn, MoveUp_Macro_Btn, MoveDown_Macro_Btn}) {
    b->SetBounds(bx, by, 30, 26);
    by += 30;
  }
  ListBox2->SetBounds(bx + 34, top, lw, listH);
  DetailsPanel->SetBounds(0, ph - dh - 4, pw, dh);
  const Integer pl = static_cast<Integer>(Round(lw * 0.635));
  ListBox3->SetBounds(8, 46, pl, std::max(dh - 83, 20));
  SelectionCombo->SetBounds(8 + pl + 7, 46, std::max(lw - pl - 28, 40), 24);
  {
    const Integer ex = SelectionCombo->Left(), ew = SelectionCombo->Width();
    RangeTitleLbl->SetBounds(ex, 74, 50, 18);
    // Up to the help text, never under it.
    RangeLbl->SetAutoSize(false);
    RangeLbl->SetBounds(ex + 52, 74, std::max(ListBox2->Left() + 8 - ex - 52 - 4, 20), 18);
    MustLbl->SetBounds(ex, 92, ew, 18);
    RefusedLbl->SetBounds(ex, 110, ew, 18);
    // A refusal names the parameter, the macro and the value that stays:
    // it may take the width up to the help text and several lines.
    RefusedReasonLbl->SetBounds(ex, 128, std::max(ListBox2->Left() - ex - 4, ew), std::max(dh - 132, 18));
  }
  HintMemo->SetBounds(ListBox2->Left() + 8, 4, std::max(lw - 19, 40), std::max(dh - 18, 20));

  PlaceListingRefusal();
  PlaceSimulationNote();
  PB->SetWidth(std::max(W - 327, 50));
  Compilation_lbl->SetLeft(PB->Left() + PB->Width() + 10);
  AdvGlowButton2->SetBounds(Panel1->ClientWidth() - 13 - 90, 5, 90, 26);
  SpeedButton1->SetBounds(Panel1->ClientWidth() - 13 - 190, 5, 90, 26);
  // A resize ends any zoom cursor the keys set.
  if (Cursor() != crDefault) SetCursor(crDefault);
}

// ---- opening, post-processors ----------------------------------------------------------------

void TFCAMC::FormShow() {
  FShown = true;
  PB->SetVisible(false);
  Compilation_lbl->SetVisible(false);
  LineCountLbl->SetVisible(false);
  FirstRun = true;
  povoleno = false;
  if (Env) Track->SetPosition(Env->krok);
  // The playback runs at the speed the bar shows, also when setting the
  // position changed nothing and so fired no change.
  TrackChange();
  if (Env && Setup) {
    Setup->ColorFirstKnife = Env->ColorFirstKnife;
    Setup->ColorSecondKnife = Env->ColorSecondKnife;
  }
  TFCADMain* w = ActiveDrawing();
  if (Env) Env->simKnifeTurning = (w && w->DC && w->DC->CelniSoustruzeni) ? 90 : 0;

  cam_pager::SetActivePageIndex(AdvOfficePager1, 0);
  // The listing of the last opening, perhaps another drawing's, is not
  // this one's to save or send.
  ForgetListing();
  ListBox2->Clear();
  ListBox3->SetVisible(false);
  SelectionCombo->SetVisible(false);
  FEditPosition = -1;
  FLastRefusal.clear();
  FRefusalShown.clear();
  ShowParameterRange(nullptr);
  // Nothing is selected: no macro's details from the last opening.
  ShowDetails(nullptr);
  CamData.UserProgram.clear();
  CamData.UserProgramUnit = DrawingInch() ? 1 : 0;
  modified = false;

  if (w) {
    try {
      LoadUserProgList(w->Caption());
    } catch (Exception& e) {
      ShowError(e.Message());
    }
  }
  FillUserProgCombo(UserProgCombo->Items());
  String text = CamData.UserProgBoxText;
  const Integer at = UserProgCombo->Items()->IndexOf(text);
  if (at < 0) text.clear();
  UserProgCombo->SetItemIndex(at);
  if (text.empty()) UserProgCombo->SetText(MessageOr(7, u"Program1"));
  if (UserProgCombo->Items()->Count() > 0 && UserProgCombo->ItemIndex() < 0) UserProgCombo->SetItemIndex(0);
  if (UserProgCombo->ItemIndex() >= 0) LoadNamedProgram();

  UpdateCombo();
  ReloadPostprocessorfiles();

  MoveUp_Macro_Btn->SetEnabled(false);
  MoveDown_Macro_Btn->SetEnabled(false);
  ImResize();
  DiscardPlayback();

  if (!LanguagePath.empty()) ImportFormTexts(this, LanguagePath + Name() + u".frm");
  UpdateCombo();

  FSetupConfirmed = false;
  if (FSimulationSetup) FSimulationSetup->ApplySilently();
  if (Env) {
    LoadCursorIntoSlot(crZoomIn, Env->SystemFolder + u"cursors/zoom +.cur");
    LoadCursorIntoSlot(crZoomOut, Env->SystemFolder + u"cursors/zoom -.cur");
  }
  FormResize();
}

void TFCAMC::UpdateCombo() {
  if (!Env) return;
  ::UpdateCombo(PostCombo, Env->DebugFolder, Env->PostProcessorsName);
}

void TFCAMC::ReloadPostprocessorfiles() {
  if (!Env) return;
  TStrings* items = PostCombo->Items();
  Integer at = items->IndexOf(Env->PostProcessorsName);
  if (at < 0 && items->Count() > 0) at = 0;
  PostCombo->SetItemIndex(at);
  // No post-processor in the folder: nothing to load, the lists stay as
  // they are.
  if (at < 0) return;
  const String N = items->Strings(at);
  const String base = Env->DebugFolder + N + u"/" + N;
  for (const String& ext : {String(u".itm"), String(u".pos")}) {
    // Whatever stands under the name is read: a folder or a pipe is refused
    // by the read, saying what it is.
    if (!FileExists(base + ext) && !DirectoryExists(base + ext)) {
      MessageBox(Handle(),
                 GetMessageText(225) + u"\r" + FormatMessageOr(278, u"File %s not found.", {base + ext}) + u"\r\r" +
                     MessageOr(279, u"This file is necessary to load postprocessor."),
                 MessageOr(225, u"Kestrane"), MB_OK | MB_ICONWARNING);
      return;
    }
  }
  // The name shown is the one loaded: sending goes to its folder.
  Env->PostProcessorsName = N;
  // The macro described belongs to the catalogue being replaced, whether
  // the new one loads or not.
  ShowDetails(nullptr);
  try {
    LoadPostProcessor(base + u".itm", base + u".pos");
  } catch (Exception& e) {
    ShowError(e.Message());
  }
  // Every malformed line of either file, before anything is compiled: a
  // post-processor with errors compiles nothing.
  std::vector<String> errors = CamData.ItmErrors;
  errors.insert(errors.end(), CamData.PosErrors.begin(), CamData.PosErrors.end());
  const bool failed = !errors.empty();
  errors.insert(errors.end(), CamData.PosWarnings.begin(), CamData.PosWarnings.end());
  if (!errors.empty()) {
    String text = (failed ? FormatMessageOr(270, u"The post-processor %s has errors and cannot compile until they "
                                                 u"are mended:",
                                            {N})
                          : FormatMessageOr(271, u"The post-processor %s was loaded with warnings:", {N})) +
                  u"\r";
    const size_t shown = std::min<size_t>(errors.size(), 20);
    for (size_t i = 0; i < shown; ++i) text += u"\r" + errors[i];
    if (shown < errors.size())
      text += u"\r" + FormatMessageOr(280, u"... (%d more)", {static_cast<Integer>(errors.size() - shown)});
    MessageBox(Handle(), text, MessageOr(225, u"Kestrane"), MB_OK | (failed ? MB_ICONERROR : MB_ICONWARNING));
  }
  TStrings* l1 = ListBox1->Items();
  l1->BeginUpdate();
  l1->Clear();
  for (size_t i = 0; i < CamData.Catalogue.size(); ++i) {
    const String key = IntToStr(static_cast<Integer>(i));
    if (std::find(CamData.Breaks.begin(), CamData.Breaks.end(), key) != CamData.Breaks.end()) l1->Add(kSeparator);
    l1->Add(CamData.Catalogue[i].Caption);
  }
  l1->EndUpdate();
}

void TFCAMC::PostComboChange() {
  if (FBusy || !Env) return;
  if (PostCombo->ItemIndex() >= 0) Env->PostProcessorsName = PostCombo->Items()->Strings(PostCombo->ItemIndex());
  ReloadPostprocessorfiles();
}

// ---- lists and parameters -----------------------------------------------------------------

void TFCAMC::ShowDetails(const oITMItem* item) {
  CaptionLbl->SetCaption(item ? item->Caption : String());
  NameLbl->SetCaption(item ? item->Name : String());
  HintMemo->Lines()->Clear();
  ListBox3->Clear();
  if (!item) return;
  String help;
  for (size_t i = 0; i < item->Help.size(); ++i) help += (i ? u"\r\n" : u"") + item->Help[i];
  HintMemo->SetText(help);
  for (const oCLine& p : item->CL) ListBox3->Items()->Add(p.Caption);
}

void TFCAMC::ListBox1Click() {
  CommitParameterText();
  ListBox2->SetItemIndex(-1);
  AktivniDetaily = false;
  SelectionCombo->SetVisible(false);
  ShowParameterRange(nullptr);
  const Integer i = ListBox1->ItemIndex();
  if (i < 0) {
    ShowDetails(nullptr);
    return;
  }
  const String caption = ListBox1->Items()->Strings(i);
  const Integer k = IsSeparator(caption) ? -1 : FindItmItem(CamData.Catalogue, caption);
  ShowDetails(k >= 0 ? &CamData.Catalogue[static_cast<size_t>(k)] : nullptr);
  ListBox3->SetVisible(false);
}

void TFCAMC::ListBox2Click() {
  if (ListBox2->Count() == 0) {
    if (ListBox1->CanFocus()) ListBox1->SetFocus();
    return;
  }
  if (ListBox2->ItemIndex() < 0) ListBox2->SetItemIndex(ListBox2->Count() - 1);
  // Looking at a macro changes nothing: only an edit marks the program.
  CommitParameterText();
  ListBox3->SetVisible(true);
  ListBox1->SetItemIndex(-1);
  const Integer i = ListBox2->ItemIndex();
  LastListBox2ItemIndex = i;
  UpdateMoveButtons();
  AktivniDetaily = true;
  SelectionCombo->SetVisible(false);
  ShowParameterRange(nullptr);
  const Integer k = FindItmItemAt(CamData.UserProgram, i, ListBox2->Items()->Strings(i));
  ShowDetails(k >= 0 ? &CamData.UserProgram[static_cast<size_t>(k)] : nullptr);
}

void TFCAMC::ListBoxMouseUp(TListBox* List, TMouseButton Button, Integer X, Integer Y) {
  if (FBusy || Button != mbLeft || (List != ListBox1 && List != ListBox2)) return;
  const Integer n = List->Count();
  if (n == 0) {
    if (List == ListBox2 && ListBox1->CanFocus()) ListBox1->SetFocus();
    return;
  }
  if (List->ItemAtPos(TPoint{X, Y}, true) >= 0 || X < 0 || X >= List->ClientWidth()) return;
  const TRect last = List->ItemRect(n - 1);
  if (last.Bottom <= 0 || Y < last.Bottom || Y >= List->ClientHeight()) return;
  List->SetItemIndex(n - 1);
  if (List == ListBox1)
    ListBox1Click();
  else
    ListBox2Click();
}

void TFCAMC::ListBox3Click() {
  // The text typed for the last parameter is stored (or refused, and the
  // refusal stays in view) before the box shows the next one.
  CommitParameterText();
  SelectionCombo->SetVisible(false);
  ShowParameterRange(nullptr);
  FEditPosition = -1;
  SelectionCombo->SetText(String());
  const Integer pi = ListBox3->ItemIndex();
  if (pi < 0) return;
  oITMItem* item = nullptr;
  if (AktivniDetaily) {
    const Integer i = ListBox2->ItemIndex();
    if (i < 0) return;
    const Integer k = FindItmItemAt(CamData.UserProgram, i, ListBox2->Items()->Strings(i));
    if (k >= 0) item = &CamData.UserProgram[static_cast<size_t>(k)];
  } else {
    const Integer i = ListBox1->ItemIndex();
    if (i < 0) return;
    const Integer k = FindItmItem(CamData.Catalogue, ListBox1->Items()->Strings(i));
    if (k >= 0) item = &CamData.Catalogue[static_cast<size_t>(k)];
  }
  if (!item) return;
  const Integer c = FindCLine(item->CL, ListBox3->Items()->Strings(pi));
  if (c < 0) return;
  const oCLine& p = item->CL[static_cast<size_t>(c)];
  SelectionCombo->SetText(AktivniDetaily && p.IsEmpty ? String() : p.ValueStr);
  SelectionCombo->SetVisible(true);
  ShowParameterRange(&p);
  if (AktivniDetaily) {
    FEditPosition = ListBox2->ItemIndex();
    FEditCaption = p.Caption;
  }
}

void TFCAMC::ShowListingRefusal(const String& Text, const std::vector<String>& Notices) {
  m->SetHint(Text);
  m->SetShowHint(!Text.empty());
  // The listing's first line is cut at its edge: the reason stands whole
  // above it, wrapped to the page's width.
  RefusalMemo->SetText(Text);
  RefusalMemo->SetVisible(!Text.empty());
  // The notices stand whole as well, below the reason: neither is a line
  // of the listing.
  String notices;
  for (const String& n : Notices) notices += (notices.empty() ? u"" : u"\r\n") + n;
  NoticeMemo->SetText(notices);
  NoticeMemo->SetVisible(!notices.empty());
  PlaceListingRefusal();
}

void TFCAMC::PlaceListingRefusal() {
  if (!m || !RefusalMemo || !NoticeMemo) return;
  TWinControl* page2 = cam_pager::PageControl(AdvOfficePager12);
  const Integer width = std::max(page2->ClientWidth() - 16, 50);
  Integer top = 38;
  for (TMemo* box : {RefusalMemo, NoticeMemo}) {
    if (!box->Visible()) continue;
    // As many lines as each paragraph wraps into, and one more (a word
    // that breaks early takes it), no more than a third of the page:
    // beyond that it scrolls.
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->Assign(box->Font());
    const Integer inner = std::max(width - 28, 20);
    const Integer lineHeight = std::max(measure.Canvas()->TextHeight(u"Xg"), 12);
    Integer lines = 1;
    for (Integer i = 0; i < box->Lines()->Count(); ++i)
      lines += measure.Canvas()->TextWidth(box->Lines()->Strings(i)) / inner + 1;
    const Integer height =
        std::clamp<Integer>(lines * lineHeight + 10, 2 * lineHeight + 10, std::max(page2->ClientHeight() / 3, 40));
    box->SetBounds(8, top, width, height);
    top += height + 4;
  }
  m->SetBounds(8, top, width, std::max(page2->ClientHeight() - top - 8, 50));
}

void TFCAMC::ScrollToWidestRow() {
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(m->Font());
  Integer widest = 0;
  for (Integer i = 0; i < m->Count(); ++i) widest = std::max(widest, measure.Canvas()->TextWidth(m->Items()->Strings(i)));
  // The item's margins on either side.
  m->SetScrollWidth(widest > 0 ? widest + 12 : 0);
}

void TFCAMC::ShowRefusal(const String& Text) {
  RefusedLbl->SetVisible(!Text.empty());
  RefusedReasonLbl->SetCaption(Text);
  RefusedReasonLbl->SetVisible(!Text.empty());
}

oCLine* TFCAMC::EditedParameter(oITMItem** Item) {
  if (FEditPosition < 0 || FEditPosition >= static_cast<Integer>(CamData.UserProgram.size())) return nullptr;
  oITMItem& item = CamData.UserProgram[static_cast<size_t>(FEditPosition)];
  const Integer c = FindCLine(item.CL, FEditCaption);
  if (c < 0) return nullptr;
  if (Item) *Item = &item;
  return &item.CL[static_cast<size_t>(c)];
}

namespace {

// The range beside the edit box. A limit converted to the other unit holds
// twelve significant digits, more than the box's width shows: such a limit
// is shown with six, rounded towards the inside of the range, so that every
// value of the range shown is one the parameter takes.
String ShownRangeText(const oCLine& p) {
  if (p.Min == 0 && p.Max == 0) return String();
  auto shown = [](Extended x, bool up) {
    const double v = static_cast<double>(x);
    if (v == 0 || !std::isfinite(v)) return NumberText(x);
    const int decimals = 5 - static_cast<int>(std::floor(std::log10(std::fabs(v))));
    if (decimals < 0 || decimals > 15) return NumberText(x);
    const double scale = std::pow(10.0, decimals);
    const double scaled = v * scale;
    // Already within six significant digits: as it stands.
    if (std::fabs(scaled - std::nearbyint(scaled)) < 1e-6) return NumberText(x);
    return NumberText((up ? std::ceil(scaled) : std::floor(scaled)) / scale);
  };
  return shown(p.Min, true) + u".." + shown(p.Max, false);
}

}  // namespace

void TFCAMC::ShowParameterRange(const oCLine* p) {
  const String range = p ? ShownRangeText(*p) : String();
  RangeTitleLbl->SetVisible(!range.empty());
  RangeLbl->SetCaption(range);
  RangeLbl->SetVisible(!range.empty());
  MustLbl->SetVisible(p && p->MustBe);
  // A refusal names its parameter and macro: it stays in view until the
  // next text is stored or refused.
  ShowRefusal(FRefusalShown);
}

void TFCAMC::SelectionComboKeyUp(Word Key) {
  if (!AktivniDetaily) return;
  if (Key == VK_RETURN) {
    CommitParameterText();
    return;
  }
  oCLine* p = EditedParameter();
  if (!p) return;
  // Every key only checks the text: storing each prefix would keep 15 of
  // a refused 150, or 1 of a refused 10.
  const String text = SelectionCombo->Text();
  Extended accepted = 0;
  ShowRefusal(ParameterTextFault(*p, text, accepted));
}

bool TFCAMC::CommitParameterText() {
  if (!SelectionCombo->Visible()) return true;
  oITMItem* item = nullptr;
  oCLine* found = EditedParameter(&item);
  if (!found) return true;
  oCLine& p = *found;
  const String text = SelectionCombo->Text();
  // An unchanged text keeps the value as it is.
  if (text == (p.IsEmpty ? String() : p.ValueStr)) return true;
  FLastRefusal.clear();
  FRefusalShown.clear();
  Extended accepted = 0;
  const String fault = ParameterTextFault(p, text, accepted);
  if (!fault.empty()) {
    // The value stays the one the user last saw accepted; the box shows it.
    const String kept = p.IsEmpty ? String() : p.ValueStr;
    FLastRefusal = p.Caption + u": " + fault + u" in " + item->Caption;
    FRefusalShown = FLastRefusal + u"; the value stays " + (kept.empty() ? String(u"empty") : kept);
    SelectionCombo->SetText(kept);
    ShowRefusal(FRefusalShown);
    return false;
  }
  ShowRefusal(String());
  modified = true;
  // A value typed now is in the drawing's unit.
  p.Unconverted = false;
  p.ValueStr = text;
  if (Trim(text).empty()) {
    p.Value = -9999999;
    p.ValueLongint = -9999999;
    p.IsEmpty = true;
    return true;
  }
  p.Value = accepted;
  // A value beyond the integer range keeps the nearest integer.
  const Extended v = std::isfinite(static_cast<Extended>(p.Value)) ? p.Value : 0;
  const Extended lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  p.ValueLongint = static_cast<Integer>(Round(std::clamp(v, lo, hi)));
  p.IsEmpty = false;
  return true;
}

void TFCAMC::RenumberProgram() {
  for (size_t i = 0; i < CamData.UserProgram.size(); ++i)
    CamData.UserProgram[i].Primary_Index = static_cast<Integer>(i);
}

void TFCAMC::ReloadMacros() {
  TStrings* l2 = ListBox2->Items();
  l2->BeginUpdate();
  l2->Clear();
  for (const oITMItem& item : CamData.UserProgram) l2->Add(item.Caption);
  l2->EndUpdate();
}

void TFCAMC::InsertCatalogueItem(Integer k, Integer position) {
  if (k < 0 || k >= static_cast<Integer>(CamData.Catalogue.size())) return;
  const Integer count = static_cast<Integer>(CamData.UserProgram.size());
  if (position < 0 || position > count) position = count;
  oITMItems copy(1);
  CopyItmItem(copy[0], CamData.Catalogue[static_cast<size_t>(k)]);
  // The catalogue gives its lengths, diameters and feeds in millimetres.
  ConvertParameterUnits(copy, false, DrawingInch());
  CamData.UserProgram.insert(CamData.UserProgram.begin() + position, copy[0]);
  RenumberProgram();
  ListBox2->Items()->Insert(position, copy[0].Caption);
  modified = true;
}

void TFCAMC::Add_Macro_BtnClick() {
  CommitParameterText();
  const Integer i = ListBox1->ItemIndex();
  if (i < 0) return;
  const String caption = ListBox1->Items()->Strings(i);
  if (IsSeparator(caption)) return;
  InsertCatalogueItem(FindItmItem(CamData.Catalogue, caption), -1);
  UpdateMoveButtons();
}

void TFCAMC::Insert_Macro_BtnClick() {
  CommitParameterText();
  const Integer i = ListBox1->ItemIndex();
  if (i < 0) return;
  const String caption = ListBox1->Items()->Strings(i);
  if (IsSeparator(caption)) return;
  InsertCatalogueItem(FindItmItem(CamData.Catalogue, caption), LastListBox2ItemIndex);
  UpdateMoveButtons();
}

void TFCAMC::SelectProgramEntry(Integer i) {
  ListBox2->SetItemIndex(i);
  if (i >= 0) LastListBox2ItemIndex = i;
  UpdateMoveButtons();
  // The details follow the selection: after a deletion or a drag they show
  // the macro now selected, or nothing, never one that is gone or moved.
  SelectionCombo->SetVisible(false);
  ShowParameterRange(nullptr);
  if (i < 0 || i >= static_cast<Integer>(CamData.UserProgram.size())) {
    ShowDetails(nullptr);
    ListBox3->SetVisible(false);
    return;
  }
  ListBox1->SetItemIndex(-1);
  AktivniDetaily = true;
  ShowDetails(&CamData.UserProgram[static_cast<size_t>(i)]);
  ListBox3->SetVisible(true);
}

void TFCAMC::DeleteMacro() {
  CommitParameterText();
  const Integer i = ListBox2->ItemIndex();
  if (i < 0 || i >= static_cast<Integer>(CamData.UserProgram.size())) return;
  CamData.UserProgram.erase(CamData.UserProgram.begin() + i);
  RenumberProgram();
  ListBox2->Items()->Delete(i);
  modified = true;
  if (ListBox2->Count() == 0) {
    ListBox3->SetVisible(false);
    SelectionCombo->SetVisible(false);
    ShowParameterRange(nullptr);
  }
  // The move buttons follow the new selection, so neither points past the
  // ends of the shorter list.
  SelectProgramEntry(i > 0 ? i - 1 : -1);
}

void TFCAMC::MoveUp_Macro_BtnClick() {
  CommitParameterText();
  const Integer i = ListBox2->ItemIndex();
  if (i <= 0 || i >= static_cast<Integer>(CamData.UserProgram.size())) return;
  std::swap(CamData.UserProgram[static_cast<size_t>(i)], CamData.UserProgram[static_cast<size_t>(i - 1)]);
  RenumberProgram();
  ListBox2->Items()->Exchange(i, i - 1);
  modified = true;
  SelectProgramEntry(i - 1);
}

void TFCAMC::MoveDown_Macro_BtnClick() {
  CommitParameterText();
  const Integer i = ListBox2->ItemIndex();
  if (i < 0 || i + 1 >= static_cast<Integer>(CamData.UserProgram.size())) return;
  std::swap(CamData.UserProgram[static_cast<size_t>(i)], CamData.UserProgram[static_cast<size_t>(i + 1)]);
  RenumberProgram();
  ListBox2->Items()->Exchange(i, i + 1);
  modified = true;
  SelectProgramEntry(i + 1);
}

void TFCAMC::UpdateMoveButtons() {
  const Integer i = ListBox2->ItemIndex(), n = ListBox2->Count();
  MoveUp_Macro_Btn->SetEnabled(i > 0 && i < n);
  MoveDown_Macro_Btn->SetEnabled(i >= 0 && i + 1 < n);
}

bool TFCAMC::CanDragFrom(TListBox* Source) const {
  if (FBusy || (Source != ListBox1 && Source != ListBox2)) return false;
  const Integer i = Source->ItemIndex();
  return Source->Count() > 0 && i >= 0 && !IsSeparator(Source->Items()->Strings(i));
}

void TFCAMC::DropOnProgram(TListBox* Source, Integer at) {
  if (!CanDragFrom(Source)) return;
  CommitParameterText();
  const Integer count = static_cast<Integer>(CamData.UserProgram.size());
  if (at >= count) at = -1;
  if (Source == ListBox1) {
    InsertCatalogueItem(FindItmItem(CamData.Catalogue, ListBox1->Items()->Strings(ListBox1->ItemIndex())), at);
    UpdateMoveButtons();
    return;
  }
  const Integer from = ListBox2->ItemIndex();
  if (from < 0 || from >= count) return;
  if (ShiftPressed) {
    oITMItem copy;
    CopyItmItem(copy, CamData.UserProgram[static_cast<size_t>(from)]);
    const Integer to = at < 0 ? count : at;
    CamData.UserProgram.insert(CamData.UserProgram.begin() + to, copy);
    RenumberProgram();
    ReloadMacros();
    modified = true;
    SelectProgramEntry(to);
    return;
  }
  const Integer to = at < 0 ? count - 1 : at;
  if (to == from) return;
  oITMItem moved = CamData.UserProgram[static_cast<size_t>(from)];
  CamData.UserProgram.erase(CamData.UserProgram.begin() + from);
  CamData.UserProgram.insert(CamData.UserProgram.begin() + to, moved);
  RenumberProgram();
  ReloadMacros();
  modified = true;
  SelectProgramEntry(to);
}

// ---- user programs ------------------------------------------------------------------------------

bool TFCAMC::DrawingInch() const {
  TFCADMain* w = ActiveDrawing();
  if (w && w->DC && w->DC->Setup) return w->DC->Setup->Inch;
  return Setup && Setup->Inch;
}

void TFCAMC::FollowDrawingUnit() {
  const bool inch = DrawingInch();
  // A program of unknown unit (stored without one in a file that is no
  // drawing yet) was typed in the drawing's.
  const bool from = CamData.UserProgramUnit < 0 ? inch : CamData.UserProgramUnit != 0;
  ConvertParameterUnits(CamData.UserProgram, from, inch);
  CamData.UserProgramUnit = inch ? 1 : 0;
}

void TFCAMC::LoadNamedProgram() {
  ListBox3->SetVisible(false);
  SelectionCombo->SetVisible(false);
  ShowParameterRange(nullptr);
  const String name = UserProgCombo->Text();
  TFCADMain* w = ActiveDrawing();
  if (name.empty() || !w) return;
  const Integer k = FindUserProg(name);
  if (k < 0) return;  // a name being typed: the program shown stays, and so do its edits
  try {
    LoadUserProg(k, w->Caption());
  } catch (Exception& e) {
    ShowError(e.Message());
  }
  FollowDrawingUnit();
  ReloadMacros();
  modified = false;
  UpdateMoveButtons();
}

void TFCAMC::UserProgComboChange() {
  CommitParameterText();
  if (FBusy) return;
  LoadNamedProgram();
}

void TFCAMC::Add_User_ProgClick() {
  CommitParameterText();
  TFCADMain* w = ActiveDrawing();
  const String name = UserProgCombo->Text();
  if (name.empty() || !w) return;
  const String path = w->Caption();
  TStrings* items = UserProgCombo->Items();
  for (Integer i = 0; i < items->Count(); ++i)
    if (UpperCase(items->Strings(i)) == UpperCase(name)) {
      DeleteUserProg(items->Strings(i), path);
      break;
    }
  FillUserProgCombo(items);
  if (!CamData.ProgNames) CamData.ProgNames.emplace();
  Integer k = FindUserProg(name);
  if (k < 0) {
    CamData.ProgNames->push_back(name);
    FillUserProgCombo(items);
    k = FindUserProg(name);
  }
  RenumberProgram();
  SaveUserProg(k, path);
  CamData.UserProgBoxText = name;
  SaveUserProgList(path);
  // What the centre wrote is the drawing's own, whatever changes the file later.
  if (w->DC) w->DC->ProgramsWritten(path);
  UserProgCombo->SetItemIndex(items->IndexOf(name));
  UserProgCombo->SetText(name);
  modified = false;
}

void TFCAMC::Del_User_ProgClick() {
  CommitParameterText();
  TFCADMain* w = ActiveDrawing();
  const String name = UserProgCombo->Text();
  if (name.empty() || !w) return;
  DeleteUserProg(name, w->Caption());
  if (w->DC) w->DC->ProgramsWritten(w->Caption());
  FillUserProgCombo(UserProgCombo->Items());
  if (UserProgCombo->Items()->Count() > 0) {
    UserProgCombo->SetItemIndex(0);
    LoadNamedProgram();
  } else {
    UserProgCombo->SetItemIndex(-1);
    UserProgCombo->SetText(String());
  }
}

// ---- compiling, saving, sending -----------------------------------------------------------------

void TFCAMC::SetBusy(bool On) {
  FBusy = On;
  if (On) Timer->SetEnabled(false);
  CompileButton->SetEnabled(!On);
  cam_pager::PagerControl(AdvOfficePager1)->SetEnabled(!On);
  SimulationSetup->SetEnabled(!On);
  AdvGlowButton2->SetEnabled(!On);
  SpeedButton1->SetEnabled(!On);
}

void TFCAMC::ResetProgress() {
  PB->SetPosition(0);
  PB->SetVisible(false);
  Compilation_lbl->SetVisible(false);
}

void TFCAMC::CompileButtonClick() {
  if (FBusy) return;
  LineCountLbl->SetVisible(false);
  if (ListBox2->Count() == 0) {
    // Nothing happens, and the user is told why.
    MessageBox(Handle(),
               MessageOr(593, u"The program has no items: add macros to it from the catalogue, then compile."),
               MessageOr(225, u"Kestrane"), MB_OK | MB_ICONINFORMATION);
    return;
  }
  m->Clear();
  ShowListingRefusal(String());
  // The picture of the last listing is not this one's.
  DiscardPlayback();
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  // A value typed and refused is not compiled as the one it replaced: the
  // listing says what to mend.
  if (!CommitParameterText()) {
    cncprogram->Clear();
    cncprogram->Add(MessageOr(100, u"Compilation error") + u" - " + FLastRefusal);
    LastResult = TCompileResult{false, FLastRefusal};
    FListingFirstRow = 0;
    m->Items()->Add(cncprogram->Strings(0));
    ShowListingRefusal(cncprogram->Strings(0));
    cam_pager::SetActivePageIndex(AdvOfficePager1, 1);
    return;
  }
  const oLCObjects layers = w->DC->LCObjects;
  PB->SetVisible(true);
  cncprogram->Clear();
  SetBusy(true);
  TCompileFeedback feedback;
  feedback.OnProgress = [this](const String& caption, Integer position, Integer maximum) {
    Compilation_lbl->SetCaption(caption);
    Compilation_lbl->SetVisible(true);
    PB->SetMax(std::max(maximum, 1));
    PB->SetPosition(position);
  };
  feedback.OnProcessMessages = [] { Application->ProcessMessages(); };
  feedback.MessageText = [](Integer n) { return GetMessageText(n); };
  bool internalFault = false;
  try {
    LastResult =
        CompileProgram(*cncprogram, layers, w->Caption(), ProgNoEdt->Text(), feedback, CompilationSetup(*w));
  } catch (Exception& e) {
    LastResult = TCompileResult{false, e.Message()};
    internalFault = true;
  } catch (std::exception& e) {
    LastResult = TCompileResult{false, FromUtf8(e.what())};
    internalFault = true;
  }
  TStrings* lines = m->Items();
  lines->BeginUpdate();
  Integer shown = cncprogram->Count();
  String refusal;
  if (!LastResult.Complete && internalFault) {
    lines->Add(kIncomplete);
    if (!LastResult.ErrorText.empty()) lines->Add(refusal = LastResult.ErrorText);
  } else if (!LastResult.Complete) {
    // The program was refused for what the user or the post-processor
    // gave it: the reason comes first, the lines made before it follow.
    const String reason = MessageOr(100, u"Compilation error") + u" - " + LastResult.ErrorText;
    Integer n = cncprogram->Count();
    if (!LastResult.ErrorText.empty()) {
      lines->Add(refusal = reason);
      // The generator's own error lines end the listing: the reason line
      // above says it already. A missing macro leaves them as the error
      // header and the reason without the item it names.
      if (n > 0 && (cncprogram->Strings(n - 1).find(LastResult.ErrorText) != String::npos ||
                    (!cncprogram->Strings(n - 1).empty() && LastResult.ErrorText.ends_with(cncprogram->Strings(n - 1))))) {
        --n;
        if (n > 0 && cncprogram->Strings(n - 1) == MessageOr(100, u"Compilation error")) --n;
      }
    }
    shown = n;
  }
  // A refusal longer than the listing is wide is cut short there: the
  // listing's hint shows it whole. What the compilation tells beside it is
  // no line of the listing.
  ShowListingRefusal(refusal, LastResult.Warnings);
  // The rows above the listing's first line, which the simulation counts
  // when it names a line (none of the listing's lines is on a page that
  // shows only that the listing is too long).
  FListingFirstRow = shown > cMaxListingLines ? -1 : lines->Count();
  if (shown > cMaxListingLines)
    lines->Add(GetMessageText(18));
  else
    for (Integer i = 0; i < shown; ++i) lines->Add(cncprogram->Strings(i));
  lines->EndUpdate();
  ScrollToWidestRow();
  ResetProgress();
  SetBusy(false);
  // A refused program has no lines to count.
  LineCountLbl->SetCaption(MessageOr(17, u"Lines in the program:") + u" " + IntToStr(cncprogram->Count()));
  LineCountLbl->SetVisible(LastResult.Complete);
  cam_pager::SetActivePageIndex(AdvOfficePager1, 1);
}

void TFCAMC::ShowError(const String& Text) {
  MessageBox(Handle(), Text, MessageOr(225, u"Kestrane"), MB_OK | MB_ICONWARNING);
}

String TFCAMC::ListingNotReady() const {
  if (FBusy)
    return MessageOr(1102, u"The NC program is being compiled; it can be saved or sent once the compilation has ended.");
  // A refusal says what to change even when it left no line; with neither
  // a refusal nor a line there is nothing compiled yet.
  if (cncprogram->Count() == 0 && (LastResult.Complete || LastResult.ErrorText.empty()))
    return MessageOr(1103, u"There is no NC program to save or send yet: compile the program first (Compile, or Ctrl+F9).");
  return ListingRefusal(LastResult);
}

void TFCAMC::SpeedButton4Click() {
  // The button stays enabled; a click that cannot save says why.
  if (const String why = ListingNotReady(); !why.empty()) {
    ShowError(why);
    return;
  }
  // The listing is offered beside its drawing, named after it.
  if (TFCADMain* w = ActiveDrawing()) {
    const String drawings = Env ? Env->DrawingsFolder : String();
    SD->SetInitialDir(DialogFolderOf(w->Caption(), drawings));
    SD->SetFileName(FileNamedAfter(w->Caption(), drawings, u".cnc"));
  }
  // A file already there is replaced only when the user says so; No goes
  // back to the dialog for another name.
  for (;;) {
    if (!SD->Execute()) return;
    if (!FileExists(SD->FileName()) ||
        MessageBox(Handle(), u"\"" + ExtractFileName(SD->FileName()) + u"\" " + MessageOr(997, u"already exists. Do you want to replace it?"),
                   MessageOr(3, u"Kestrane"), MB_YESNO | MB_ICONQUESTION) == IDYES)
      break;
  }
  try {
    SaveListing(*cncprogram, LastResult, SD->FileName());
  } catch (Exception& e) {
    ShowError(e.Message());
  }
}

void TFCAMC::SpeedButton3Click() {
  if (!Env) return;
  if (const String why = ListingNotReady(); !why.empty()) {
    ShowError(why);
    return;
  }
  try {
    const TSendOutcome sent = SendListing(*cncprogram, LastResult, Env->DebugFolder, Env->PostProcessorsName,
                                          Env->SaveAsProg, Env->RunFileProg);
    const String runFile = SendFolder(Env->DebugFolder, Env->PostProcessorsName) + Env->RunFileProg;
    // The user learns what happened: written and started, written with no
    // run file to take it further, or written and the run file not started.
    if (sent.RunFileFound && !sent.Started)
      ShowError(FormatMessageOr(281, u"The NC program was written to %s, but the run file %s could not be started.",
                       {sent.ListingPath, runFile}));
    else if (sent.Written && !sent.RunFileFound)
      MessageBox(Handle(),
                 FormatMessageOr(282, u"The NC program was written to %s.", {sent.ListingPath}) + u"\r" +
                     FormatMessageOr(283, u"No run file %s was found, so nothing was started; set the run file in the application button's Preferences (Folders page).",
                            {runFile}),
                 MessageOr(225, u"Kestrane"), MB_OK | MB_ICONWARNING);
    else if (sent.Started)
      MessageBox(Handle(),
                 FormatMessageOr(284, u"The NC program was written to %s and the run file %s was started with it.",
                        {sent.ListingPath, runFile}),
                 MessageOr(225, u"Kestrane"), MB_OK | MB_ICONINFORMATION);
  } catch (Exception& e) {
    ShowError(e.Message());
  }
}

void TFCAMC::SpeedButton5Click() {
  if (FBusy) return;
  ForgetListing();
  m->SetScrollWidth(0);
}

void TFCAMC::ForgetListing() {
  // The page and the listing go together: what Save as and Send take is
  // what the page shows, and an empty page has nothing to give them.
  m->Clear();
  cncprogram->Clear();
  LastResult = TCompileResult{};
  FListingFirstRow = 0;
  ShowListingRefusal(String());
  LineCountLbl->SetVisible(false);
  // Nor is there a listing left to play back.
  DiscardPlayback();
}

// ---- the simulation page's preparation ---------------------------------------------------------

void TFCAMC::SetupConfirmed() {
  FSetupConfirmed = true;
  SimNoteLbl->SetVisible(false);
  PlaceSimulationNote();
  if (m->Count() > 0) TabSheet3Show();
}

void TFCAMC::SimulationPageShow() {
  if (FBusy || FPrepared || m->Count() == 0) return;
  // Without its confirmed values the setup window's fields may hold what
  // was typed and never accepted: the page waits for its OK.
  if (FSimulationSetup && !FSetupConfirmed) {
    SimNoteLbl->SetVisible(true);
    PlaceSimulationNote();
    return;
  }
  TabSheet3Show();
}

void TFCAMC::DiscardPlayback() {
  Timer->SetEnabled(false);
  paused = false;
  FPrepared = false;
  FirstRun = true;
  povoleno = false;
  BP.N = 0;
  BP.Current = -1;
  BP.PointsX.clear();
  BP.PointsA.clear();
  for (oLCObject& path : BP.Paths) path.clear();
  BP.Zoomed = false;
  BP.ZoomOutMode = false;
  BP.ZoomHistory.clear();
  FSymbols = TRect{0, 0, 0, 0};
  for (TAdvGlowButton* b : {StartBtn, PauseBtn, ZoomTo100}) b->SetEnabled(false);
  PB->SetVisible(false);
  BP.StoppedAt = -1;
  ShowSimulationStop();
  SizeBitmaps();
  ClearBackplot();
  CopyToPicture();
}

// ---- closing and keys ---------------------------------------------------------------------

void TFCAMC::FormCloseQuery(bool& CanClose) {
  // A compilation or a preparation still works on the window's lists.
  if (FBusy) {
    CanClose = false;
    return;
  }
  CanClose = true;
  CommitParameterText();
  if (modified) {
    // Cancel is the way back to the program, as it was.
    const int answer = MessageBox(Handle(), GetMessageText(6), GetMessageText(5), MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (answer == IDCANCEL) {
      CanClose = false;
      return;
    }
    if (answer == IDYES) Add_User_ProgClick();
  }
  modified = false;
}

void TFCAMC::FormClose() {
  Timer->SetEnabled(false);
  if (Env) {
    Env->krok = Track->Position();
    SaveFormPlacement(Env->RootFolder + u"Kestrane.ini", this);
  }
  FShown = false;
}

void TFCAMC::KeyCursor(bool Down, TShiftState Shift) {
  if (cam_pager::ActivePageIndex(AdvOfficePager1) != 2) {
    if (Cursor() != crDefault) SetCursor(crDefault);
    return;
  }
  TCursor c;
  if (Down && Shift.Contains(ssCtrl))
    c = crZoomOut;
  else if (!Down && Shift.Empty())
    c = crZoomIn;
  else
    return;
  SetCursor(c);
  Im->SetCursor(c);
}

void TFCAMC::FormKeyUp(Word&, TShiftState Shift) { KeyCursor(false, Shift); }

void TFCAMC::FormKeyDown(Word& Key, TShiftState Shift) {
  KeyCursor(true, Shift);
  if (Key == VK_ESCAPE) {
    Key = 0;
    if (!FBusy) Close();
  } else if (Key == VK_F9 && Shift == TShiftState{ssCtrl}) {
    Key = 0;
    if (!FBusy) CompileButtonClick();
  } else if (Key == VK_DELETE && ActiveControl() == ListBox2) {
    Key = 0;
    if (!FBusy) DeleteMacro();
  }
}

// ---- the main window's command ------------------------------------------------------------

void ShowCamCentre(TFMain* Main) {
  // The centre compiles the drawing as the tool windows' fields show it.
  if (!Main || !Main->ActiveDrawing() || !Main->ApplyToolWindowsTyped()) return;
  const String language = LanguageFolder(Main->Enviroment);
  const String placement = Main->Enviroment.RootFolder + u"Kestrane.ini";
  // Both windows may have been made at start-up already; each takes its
  // placement from the settings file once.
  if (!FSimulationSetup) FSimulationSetup = CreateObject<TFSimulationSetup>(Main);
  FSimulationSetup->PlacementIni = placement;
  if (!FSimulationSetup->PlacementRestored) {
    FSimulationSetup->PlacementRestored = true;
    RestoreFormPlacement(placement, FSimulationSetup);
  }
  FSimulationSetup->Env = &Main->Enviroment;
  FSimulationSetup->Setup = Main->SS.get();
  FSimulationSetup->LanguagePath = language;
  if (!FCAMC) FCAMC = CreateObject<TFCAMC>(Main);
  if (!FCAMC->PlacementRestored) {
    FCAMC->PlacementRestored = true;
    RestoreFormPlacement(placement, FCAMC);
  }
  FCAMC->Env = &Main->Enviroment;
  FCAMC->Setup = Main->SS.get();
  FCAMC->LanguagePath = language;
  // The centre works on the drawing it was opened for. While the centre is
  // the active window the frame has no active drawing window (the frame
  // itself is not active), so the drawing is taken now and looked up among
  // the frame's windows each time it is used.
  TFCADMain* drawing = Main->ActiveDrawing();
  FCAMC->ActiveDrawingSource = [Main, drawing]() -> TFCADMain* {
    for (Integer i = 0; i < Main->MDIChildCount(); ++i)
      if (Main->MDIChildren(i) == drawing) return drawing;
    return nullptr;
  };
  FSimulationSetup->OnConfirmed = [] {
    if (FCAMC) FCAMC->SetupConfirmed();
  };
  FCAMC->ShowModal();
}
