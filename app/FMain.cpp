#include "app/FMain.h"
#include "app/FAbout.h"
#include "app/FImport.h"
#include "app/FPoints.h"
#include "app/FPrefs.h"
#include "app/FNewDrawing.h"
#include "app/FCAMC.h"
#include "app/FProportions.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <cstdint>
#include <limits>

// The open and save dialog, printing and the 3-D preview.
#include "app/FOpenDialog.h"
#include "app/FPreview.h"
#include "app/FPrintForm.h"
#include "app/FileChoice.h"
#include "classlib/ActnList.h"
#include "classlib/AppEvnts.h"
#include "classlib/Dialogs.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/Menus.h"
#include "classlib/Printers.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "drawing/Outlines.h"
#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Version.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/AdvOfficeStatusBar.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/AdvToolBar.h"

TFMain* FMain = nullptr;
std::vector<String> TFMain::Arguments;

TFMain::TFMain(TComponent* AOwner) : TAdvToolBarForm(AOwner) { FMain = this; }

TFMain::~TFMain() {
  if (FMain == this) platform::SetFileDialogHandler(nullptr);
  // The tool windows call back into the main window: they go while it is whole.
  FreeToolWindows();
  if (FMain == this) FMain = nullptr;
}

TMenuItem* TFMain::AddItem(TMenuItem* Parent, const String& Name, const String& Caption,
                           std::function<void()> Click, TShortCut Key) {
  auto* item = CreateObject<TMenuItem>(this);
  item->SetName(Name);
  item->SetCaption(Caption);
  if (Click) item->OnClick = [Click](TObject*) { Click(); };
  if (Key) item->SetShortCut(Key);
  Parent->Add(item);
  return item;
}

void TFMain::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_KEYMENU && Message.LParam == 0 &&
      AdvToolBarPager1 && AdvToolBarPager1->Visible() && AdvToolBarPager1->TabStop())
    return;
  // A drawing window minimised or restored tells the frame so (its frame
  // changed); it gets no size message of its own.
  if (Message.Msg == WM_WINDOWPOSCHANGED && MDIChildCount() > 0) PostCheckDrawingInFront();
  TAdvToolBarForm::WndProc(Message);
  // Moved, as when resized, the window's caption and ribbon may come to lie
  // under a tool window, which then moves below them.
  if (Message.Msg == WM_MOVE) KeepToolWindowsClear(false);
}

TMenuItem* TFMain::Item(const String& Name) const {
  return dynamic_cast<TMenuItem*>(FindComponent(Name));
}

void TFMain::CreateComponents() {
  SetName(u"FMain");
  SetFormStyle(fsMDIForm);
  SetCaption(u"Kestrane");
  SetKeyPreview(true);
  TRect work = Screen->WorkAreaRect();
  // The ribbon's pages need the width: the window takes the work area's
  // until a stored placement says otherwise.
  SetBounds(work.Left, work.Top, work.Width(), work.Height() * 3 / 4);

  MM = CreateObject<TMainMenu>(this);
  MM->SetName(u"MM");
  TMenuItem* root = MM->Items();
  const TShiftState ctrl{ssCtrl}, alt{ssAlt}, none{};
  auto top = [&](const String& name, const String& caption) { return AddItem(root, name, caption, nullptr); };

  TMenuItem* file = top(u"File1", u"&File");
  AddItem(file, u"New1", u"&New", [this] { ToolButton2Click(); }, ShortCut('N', ctrl));
  AddItem(file, u"Open1", u"&Open...", [this] { Open1Click(); }, ShortCut('O', ctrl));
  AddItem(file, u"Reopen1", u"&Reopen", nullptr);
  AddItem(file, u"Import1", u"&Import...", [this] { Import1Click(); }, ShortCut('I', ctrl));
  AddItem(file, u"Export1", u"&Export...", [this] { Export1Click(); });
  AddItem(file, u"Save1", u"&Save", [this] { ToolButton3Click(); }, ShortCut('S', ctrl));
  AddItem(file, u"Saveas1", u"Save &as ...", [this] { Saveas1Click(); });
  AddItem(file, u"Close1", u"&Close", [this] { Close1Click(); });
  AddItem(file, u"Print1", u"&Print", [this] { Print1Click(); }, ShortCut('P', ctrl));
  AddItem(file, u"Exit1", u"E&xit", [this] { Exit1Click(); }, ShortCut('X', ctrl));

  TMenuItem* edit = top(u"Edit1", u"&Edit");
  AddItem(edit, u"Undo1", u"&Undo", [this] { UndoBtnClick(); }, ShortCut(VK_BACK, alt));
  AddItem(edit, u"Redo1", u"&Redo", [this] { RedoBtnClick(); }, ShortCut(VK_BACK, TShiftState{ssAlt, ssShift}));
  AddItem(edit, u"Savecheckpoint1", u"Save checkpoint", [this] { SaveCheckPointBtnClick(); },
          ShortCut(VK_F5, none));
  AddItem(edit, u"Returntocheckpoint1", u"Return to checkpoint", [this] { LoadCheckPointBtnClick(); },
          ShortCut(VK_F6, none));
  // Ctrl+X belongs to Exit; the Cut item stays hidden.
  AddItem(edit, u"Cut1", u"Cu&t", nullptr)->SetVisible(false);
  Item(u"Cut1")->SetEnabled(false);
  AddItem(edit, u"Copy1", u"&Copy", [this] { Copy1Click(); }, ShortCut('C', ctrl));
  AddItem(edit, u"Paste1", u"&Paste", [this] { Paste1Click(); }, ShortCut('V', ctrl))->SetEnabled(false);

  TMenuItem* view = top(u"View1", u"&View");
  AddItem(view, u"Zoom1", u"Zoom +", [this] { Tool_zoomClick(); }, ShortCut('Z', ctrl));
  AddItem(view, u"Zoom2", u"Zoom -", [this] { Tool_Zoom_outClick(); }, ShortCut('Z', TShiftState{ssCtrl, ssShift}));
  AddItem(view, u"Zoomto1001", u"Zoom to 100%", [this] { Tool_FitClick(); }, ShortCut('R', ctrl));

  TMenuItem* tools = top(u"Tools1", u"&Tools");
  AddItem(tools, u"Mirror1", u"Mirror", [this] { Tool_MirrorClick(); });
  AddItem(tools, u"Horizontalflip1", u"Horizontal flip", [this] { Tool_FlipClick(); });
  AddItem(tools, u"Changedrawingproperties1", u"Change Drawing properties",
          [this] { Changedrawingproperties1Click(); });
  AddItem(tools, u"Spinningpreview1", u"Spinning preview", [this] { Spinningpreview1Click(); },
          ShortCut('S', TShiftState{ssCtrl, ssAlt}));
  AddItem(tools, u"CAMcenter1", u"CAM programming center", [this] { ShowCamCentre(this); },
          ShortCut('C', TShiftState{ssCtrl, ssAlt}));
  // These three do nothing: the preferences open from their own command.
  AddItem(tools, u"Generalpreferences1", u"General preferences ...", nullptr);
  AddItem(tools, u"Editorpreferences1", u"Editor preferences ...", nullptr);
  AddItem(tools, u"Folders1", u"Folders ...", nullptr);

  TMenuItem* window = top(u"Window1", u"&Window");
  AddItem(window, u"Tile1", u"&Tile", [this] { Tile(); });
  AddItem(window, u"Cascade1", u"&Cascade", [this] { Cascade(); });
  AddItem(window, u"Arrangeall1", u"&Arrange Icons", [this] { ArrangeIcons(); });
  AddItem(window, u"WindowBreak1", u"-", nullptr);
  AddItem(window, u"Closeall1", u"C&lose all", [this] { Closeall1Click(); });
  AddItem(window, u"Minimizeall1", u"&Minimize all", [this] { Minimizeall1Click(); });
  // The window keeps its own list of drawing windows in this menu.
  window->OnClick = [this](TObject*) { ReloadClientWindows(); };

  TMenuItem* help = top(u"Help1", u"&Help");
  AddItem(help, u"About1", u"&About ...", [this] { About1Click(); });
  MM->SetOwnerDraw(true);
  PaintMenuItems(MM->Items(), true);
  SetMenu(MM);

  AutoSave = CreateObject<TTimer>(this);
  AutoSave->SetName(u"AutoSave");
  AutoSave->SetEnabled(false);
  AutoSave->SetOnTimer([this](TObject*) { AutoSaveTimer(); });
  FirstPaintTimer = CreateObject<TTimer>(this);
  FirstPaintTimer->SetEnabled(false);
  FirstPaintTimer->SetInterval(1);
  FirstPaintTimer->SetOnTimer([this](TObject*) {
    FirstPaintTimer->SetEnabled(false);
    FirstPaint();
  });
  // The Window menu is rebuilt after the click or activation that asked for
  // it has returned: the clicked item is one of those the rebuild frees.
  FWindowListTimer = CreateObject<TTimer>(this);
  FWindowListTimer->SetEnabled(false);
  FWindowListTimer->SetInterval(1);
  FWindowListTimer->SetOnTimer([this](TObject*) {
    FWindowListTimer->SetEnabled(false);
    ReloadClientWindows();
  });
  // Whether a drawing is in front is settled once the window system has
  // done with a minimise, restore, activation or close: on the way it may
  // report a child active that is still minimised, or in sight that is
  // about to be.
  FInFrontTimer = CreateObject<TTimer>(this);
  FInFrontTimer->SetEnabled(false);
  FInFrontTimer->SetInterval(1);
  FInFrontTimer->SetOnTimer([this](TObject*) {
    FInFrontTimer->SetEnabled(false);
    CheckDrawingInFront();
  });
  FReopenTimer = CreateObject<TTimer>(this);
  FReopenTimer->SetEnabled(false);
  FReopenTimer->SetInterval(1);
  FReopenTimer->SetOnTimer([this](TObject*) {
    FReopenTimer->SetEnabled(false);
    ReopenClick(FPendingReopen);
  });
  AE = CreateObject<TApplicationEvents>(this);
  AE->OnException = [this](TObject*, Exception& E) { AEException(E); };
  AE->OnIdle = [this](TObject*, bool&) { AEIdle(); };

  StatBar = CreateObject<TAdvOfficeStatusBar>(this);
  StatBar->SetName(u"StatBar");
  StatBar->SetParent(this);
  StatBar->SetAlign(alBottom);
  auto panel = [this](Integer width, TAdvOfficeStatusPanelStyle style, const String& text) {
    TAdvOfficeStatusPanel* p = StatBar->Panels()->Add();
    p->SetStyle(style);
    p->SetWidth(width);
    p->SetText(text);
    return p;
  };
  // Wide enough for the name with the whole version.
  panel(170, psHTML, u"<i><b>" + ProgramName() + u"</b></i>");
  panel(120, psHTML, String());
  TAdvOfficeStatusPanel* hints = panel(200, psHTML, String());
  hints->SetAutoSize(true);
  hints->SetMinWidth(20);
  TAdvOfficeStatusPanel* clock = panel(178, psTime, String());
  clock->SetAlignment(taRightJustify);
  clock->SetAppearanceStyle(psDark);
  clock->SetTimeFormat(u"hh:mm:ss");

  CreateLook();

  OnCreate = [this](TObject*) { FormCreate(); };
  OnShow = [this](TObject*) { FormShow(); };
  OnResize = [this](TObject*) {
    KeepDrawingsInside();
    KeepToolWindowsClear(false);
  };
  OnCloseQuery = [this](TObject*, bool& c) { FormCloseQuery(c); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  OnKeyUp = [this](TObject*, Word& key, TShiftState shift) {
    if (key == 'K' && shift == TShiftState{ssCtrl}) Item(u"Exit1")->Click();
  };
}

// ---- life cycle ----------------------------------------------------------------

namespace {

void ReportSettingsFaults(HWND Owner, const std::vector<TSettingsFault>& Faults) {
  if (Faults.empty()) return;
  // Files that could not be read first, then the values held to their range.
  String text;
  for (const bool corrected : {false, true}) {
    String part;
    for (const TSettingsFault& f : Faults) {
      if (f.Corrected != corrected) continue;
      part += u"\r\r" + f.File + u": " + (f.Link ? GetMessageText(742) : f.Why);
      if (!f.KeptAs.empty()) part += u"\r" + GetMessageText(252) + u" " + f.KeptAs;
    }
    if (part.empty()) continue;
    if (!text.empty()) text += u"\r\r";
    text += (corrected ? MessageOr(254, u"Settings outside what the preferences accept were corrected:")
                       : GetMessageText(251)) +
            part;
  }
  MessageBox(Owner, text, GetMessageText(225), MB_OK | MB_ICONWARNING);
}

}  // namespace

String TFMain::LanguagePath() const { return LanguageFolder(Enviroment); }

void TFMain::FormCreate() {
  // The ribbon is built once the window's own components are loaded: its
  // groups measure their automatic glow buttons only outside loading. The
  // menu bar keeps the top of the window; the ribbon lies below it.
  if (!AdvToolBarPager1) CreateRibbon();
  // Every file dialog of the program (the DXF files, the NC listing, a
  // printout to a file) is the program's own, as the drawings' is.
  platform::SetFileDialogHandler([this](const platform::DialogRequest& r, platform::DialogReply& reply) {
    return DrawingFileDialog(r.kind == platform::dkSaveFile, String())->Ask(r, reply);
  });
  FSettingsFaults = LoadEnvironment(Enviroment, String(), ProgramFolder() + u"kestrane");
  SS = std::make_unique<TDrawSetup>();
  ReadOutlineFiles();
  LoadFromEnviroment();
  RestoreFormPlacement(Enviroment.RootFolder + u"Kestrane.ini", this);
  SelectRememberedOutlines();
  FUndoFolder = ::UndoFolder(Enviroment.SystemFolder);
  ClearStaleUndos(FUndoFolder);
  for (size_t i = 0; i < Recent.Files.size(); ++i) Recent.Files[i] = Enviroment.Files[i];
  const platform::FileVersion v = platform::ProgramVersion();
  VerMaj = static_cast<Word>(v.major);
  VerMin = static_cast<Word>(v.minor);
  VerRel = static_cast<Word>(v.release);
  VerBuild = static_cast<Word>(v.build);
  ArmAutoSave();
  CreateToolWindows();
}

void TFMain::ReadOutlineFiles() {
  // What cannot be read of the outlines is told once the window shows.
  FOutlineFaults.clear();
  for (const auto& [set, name] : {std::pair(&SS->Spindle, u"data/spindle.dat"),
                                  std::pair(&SS->Tailstock, u"data/tailstock.dat")}) {
    *set = oSpindle();
    for (String& fault : LoadOutlineFile(*set, Enviroment.SystemFolder + name)) FOutlineFaults.push_back(std::move(fault));
    SelectOutline(*set, 0);
  }
}

void TFMain::SelectRememberedOutlines() {
  for (const auto& [set, index, unread, written] :
       {std::tuple(&SS->Spindle, Enviroment.ActSpindle, &Enviroment.ActSpindleFault, &Enviroment.ActSpindleAsWritten),
        std::tuple(&SS->Tailstock, Enviroment.ActTail, &Enviroment.ActTailFault, &Enviroment.ActTailAsWritten)}) {
    // A choice the settings file holds damaged is no outline, and not none
    // either: a fault, told and refusing a compile, until the user chooses.
    if (!unread->empty()) {
      ClearSelectedOutline(*set);
      set->Fault = *unread;
      FOutlineFaults.push_back(*unread);
      continue;
    }
    if (index == -1) {
      ClearSelectedOutline(*set);
      continue;
    }
    // A number the outline file does not hold is named as the settings
    // file holds it, where the user would look for it.
    SelectOutline(*set, index,
                  written->empty() ? String()
                                   : FormatMessageOr(1101, u"The settings file \"%s\" holds %s",
                                                     {Enviroment.SettingsFile, *written}));
    // A chosen outline that cannot be used is told with the rest, once: an
    // outline left out, or a file that could not be read, is told already.
    const String& fault = set->Fault;
    if (fault.empty() || std::find(FOutlineFaults.begin(), FOutlineFaults.end(), fault) != FOutlineFaults.end() ||
        std::any_of(set->Objects.begin(), set->Objects.end(), [&](const oObject& o) { return o.Fault == fault; }))
      continue;
    FOutlineFaults.push_back(fault);
  }
}

String VersionText(Word Major, Word Minor, Word Release, Word Build) {
  return IntToStr(Major) + u"." + IntToStr(Minor) + u" R" + IntToStr(Release) + u" " + MessageOr(21, u"build") + u" " +
         IntToStr(Build);
}

String ProgramName() {
  const platform::FileVersion v = platform::ProgramVersion();
  return u"Kestrane " + VersionText(static_cast<Word>(v.major), static_cast<Word>(v.minor),
                                    static_cast<Word>(v.release), static_cast<Word>(v.build));
}

void TFMain::ArmAutoSave() {
  if (Enviroment.AutoSaveTime <= 0) return;
  // Minutes in milliseconds overflow 32 bits beyond about 71 582 minutes;
  // a window timer waits at most 0x7FFFFFFF ms (about 24.8 days).
  int64_t ms = static_cast<int64_t>(Enviroment.AutoSaveTime) * 60000;
  const int64_t most = 0x7FFFFFFF;
  AutoSave->SetInterval(static_cast<Cardinal>(ms > most ? most : ms));
  AutoSave->SetEnabled(Enviroment.AutoSaveYesNo);
}

void TFMain::FormShow() {
  ImportFormTexts(this, LanguagePath() + Name() + u".frm");
  LoadKeyTips(LanguagePath() + Name() + u".frm");
  LoadOfficeHints();
  LocalizeMainMenu(MM, LanguagePath() + u"menu.mnu");
  LocalizePopupMenu1(LanguagePath() + Name() + u".frm");
  SetMessagesFile(LanguagePath() + u"messages.msg");
  if (FirstShow) ReloadReopenMenu();
  SS->PointSize = Enviroment.DeliPoint;
  StatText(GetMessageText(2));
  if (DrawingCount() == 0) ZakazIkony();
  // The title the window manager shows is the caption the ribbon draws.
  SetCaption(ProgramName());
  FitRibbon();
  if (FirstShow) FirstPaintTimer->SetEnabled(true);
}

void TFMain::FirstPaint() {
  if (!FirstShow) return;
  FirstShow = false;
  // The ribbon and the drawing area have their places now.
  KeepToolWindowsClear(true);
  // The free space of the file system the program writes its settings to.
  Int64 free = DiskFree(Enviroment.ProgPath);
  if (free >= 0 && free / 1024 < 4096) {
    MessageBox(Handle(), GetMessageText(8), GetMessageText(9), MB_OK);
    Application->Terminate();
  }
  ReportSettingsFaults(Handle(), FSettingsFaults);
  FSettingsFaults.clear();
  if (!FOutlineFaults.empty()) {
    // Heads outlines left out of their file and chosen outlines that no
    // file gives (one not in its file, a file missing): both cures named.
    String text = MessageOr(879, u"These chuck and tailstock outlines cannot be used: mend the outline file, or "
                                 u"choose another outline in the application button's Preferences (Editor "
                                 u"Preferences page):");
    for (const String& fault : FOutlineFaults) text += u"\r\r" + fault;
    MessageBox(Handle(), text, GetMessageText(225), MB_OK | MB_ICONWARNING);
    FOutlineFaults.clear();
  }
  // A damaged value of a window file leaves its window as built: said once,
  // naming the file and section to mend.
  if (const std::vector<String> faults = WindowFileFaults(LanguagePath()); !faults.empty()) {
    String text = MessageOr(927, u"Some values of the language's window files are damaged; the windows keep their own "
                                 u"entries there until the files are mended:");
    for (const String& fault : faults) text += u"\r\r" + fault;
    MessageBox(Handle(), text, GetMessageText(225), MB_OK | MB_ICONWARNING);
  }
  // A messages file refused is said in the built-in words: it is the file
  // that would translate them.
  if (const String why = MessagesFileFault(); !why.empty())
    MessageBox(Handle(),
               Format(u"The messages file \"%s\" is not read: %s. The program shows its messages in English.",
                      {MessagesFile(), why}),
               u"Kestrane", MB_OK | MB_ICONWARNING);
  // A path that opens nothing says why (OpenPath tells a folder and a
  // missing file apart).
  // A relative path is taken from the folder the program was started in,
  // once: the caption, the recent list and every later save or export name
  // the file by where it is, whatever folder the program is in by then.
  if (Arguments.size() == 1) OpenPath(ExpandFileName(Arguments[0]), true);
}

void TFMain::FormCloseQuery(bool& CanClose) {
  // The frame has asked every drawing window before it asks itself, and
  // each said it may close; asking them here again would put the question
  // twice to every window answered with No. Windows already asked must not
  // ask again as the frame frees them.
  if (CanClose)
    for (Integer i = 0; i < MDIChildCount(); ++i)
      if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i))) w->modified = false;
}

void TFMain::FormClose() {
  for (size_t i = 0; i < Recent.Files.size(); ++i) Enviroment.Files[i] = Recent.Files[i];
  // Changes that cannot be kept are told before the program goes.
  if (String why; !SaveEnvironment(Enviroment, &why))
    MessageBox(Handle(), GetMessageText(253) + u"\r\r" + why, GetMessageText(225), MB_OK | MB_ICONERROR);
  // The drawing windows point at the shared options: they go first.
  while (MDIChildCount() > 0) FreeObject(MDIChildren(MDIChildCount() - 1));
  SS.reset();
  SaveFormPlacement(Enviroment.ProgPath + u"Kestrane.ini", this);
  ClearOwnUndos(FUndoFolder);
}

void TFMain::LoadFromEnviroment() {
  const oEnviroment& e = Enviroment;
  TDrawSetup& s = *SS;
  bool wasInch = s.Inch;
  s.ColorPoint = e.ColorPoint;
  s.ColorCross = e.ColorCross;
  s.ColorLine = e.ColorLine;
  s.ColorBackground = e.ColorBackground;
  s.ColorLeftBorder = e.ColorLeftBorder;
  s.ColorRightBorder = e.ColorRightBorder;
  s.ColorCenterLine = e.ColorCenterLine;
  s.ColorKnife = e.ColorKnife;
  s.ColorPointKnife = e.ColorPointKnife;
  s.ColorSpindlePen = e.ColorSpindlePen;
  s.ColorSpindleBrush = e.ColorSpindlePen;
  s.StyleCenterLine = e.StyleCenterLine;
  s.StyleKnife = e.StyleKnife;
  s.StyleLine = e.StyleLine;
  s.Inch = e.Units;
  s.PointSize = e.DeliPoint;
  s.stepx = e.HorizStep;
  s.stepy = e.VertStep;
  s.SnapRange = e.snap;
  s.LayerBackgroundProduct = e.ColorLayer;
  if (wasInch != s.Inch) {
    // The clipboard is pasted into drawings of the new unit, also when it
    // outlived the drawing it was copied from.
    ConvertClipBoardUnits(ClipBoard, s.Inch);
  }
  // Every open drawing is converted, whichever window is active or whether
  // one is (the frame may not be the active window): each by its own unit,
  // so that none is converted twice or left behind.
  for (Integer i = 0; i < MDIChildCount(); ++i) {
    auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i));
    if (!w || !w->DC || w->DC->NumbersInInch == s.Inch) continue;
    if (s.Inch)
      w->DC->MMToInch();
    else
      w->DC->InchToMM();
    ConvertElementUnits(w->DC->Copy.LCObject, s.Inch);
  }
  if (!ActiveDrawing()) return;
  ArmAutoSave();
  // Every tool window shows the active drawing in the current unit.
  if (FProportions) FProportions->ShowCoordinates();
  if (FPoints) FPoints->ShowPoints();
  RefreshElementList(ActiveDrawing());
}

void TFMain::AutoSaveTimer() {
  // A tick while a dialog, a message box or a menu is up (the save dialog
  // of an earlier tick among them) would open another dialog inside it.
  if (Application->ModalLevel() > 0 || platform::ModalDialogDepth() > 0 || InMenuLoop()) return;
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  // A value typed into a tool window and not yet confirmed is part of the
  // drawing the user sees: it is taken first, as leaving the field takes it.
  // One the window would refuse stays in its field, untold, for the user to
  // finish; the drawing is saved as it is.
  ApplyToolWindowsTypedQuietly();
  // Only changes are saved: an unchanged drawing written back would undo
  // what another program or instance saved in its file meanwhile.
  if (!w->modified) return;
  if (w->ulozeno && w->DC->FileChangedBehindBack(w->Caption())) {
    // Never written over behind the user's back; said once, not each tick.
    if (!w->toldOfOutsideChange) {
      w->toldOfOutsideChange = true;
      MessageBox(Handle(),
                 FormatMessageOr(455, u"\"%s\" has been changed by another program since this drawing was opened or "
                                      u"saved, so it is not saved automatically. Save it by hand to replace that file, "
                                      u"or save it under another name.",
                                 {w->Caption()}),
                 GetMessageText(3), MB_OK | MB_ICONWARNING);
    }
    return;
  }
  SaveActive(w);
}

void TFMain::AEException(Exception& E) {
  const String& m = E.Message();
  if (m == u"Vyjimka EStop" || m == u"Vyjimka ECopyStop" || m == u"EZeroDivide" || m == u"EInvalidOp") return;
  if (dynamic_cast<EStop*>(&E) || dynamic_cast<ECopyStop*>(&E)) return;
  String upper = UpperCase(m);
  String text = GetMessageText(226) + u" \r\r";
  if (upper.find(u"LIST INDEX OUT OF BOUNDS") != String::npos)
    text += GetMessageText(227);
  else if (upper.find(u"ACCESS VIOLATION") != String::npos)
    text += GetMessageText(228) + u" " + Trim(m.substr(std::min<size_t>(29, m.size()), 8)) + u".";
  else
    text += m;
  MessageBox(Handle(), text, GetMessageText(225), MB_OK | MB_ICONINFORMATION);
}

// ---- documents -----------------------------------------------------------------

TFCADMain* TFMain::ActiveDrawing() const { return dynamic_cast<TFCADMain*>(ActiveMDIChild()); }

Integer TFMain::DrawingCount() const {
  Integer n = 0;
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (dynamic_cast<TFCADMain*>(MDIChildren(i))) ++n;
  return n;
}

bool TFMain::IsDrawingOpen(const String& Path) const {
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i)))
      if (w->Caption() == Path) return true;
  return false;
}

bool TFMain::CaptionInUse(const String& Path) const {
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i)))
      if (UpperCase(w->Caption()) == UpperCase(Path)) return true;
  return false;
}

TFCADMain* TFMain::NewDrawingWindow() {
  auto* w = CreateObject<TFCADMain>(this, static_cast<TDrawingHost*>(this));
  // A new window pans while the ribbon's pan button is down.
  if (TAdvToolBarButton* pan = ToolBarButton(u"Tool_MoveCanvas")) w->ctrl = pan->Down();
  PovolIkony();
  return w;
}

TFCADMain* TFMain::OpenPath(const String& Path, bool AddToRecent) {
  if (IsDrawingOpen(Path)) {
    MessageBox(Handle(), GetMessageText(16), GetMessageText(15), MB_OK | MB_ICONINFORMATION);
    return nullptr;
  }
  // The drawing is read before any window, caption or recent entry is bound
  // to the file: a file that does not load leaves nothing behind to
  // overwrite it.
  const auto refuse = [this](const String& text) { MessageBox(Handle(), text, u"Kestrane", MB_OK | MB_ICONWARNING); };
  if (const String why = WhyNoFile(Path); !why.empty()) {
    refuse(u"\"" + Path + u"\" " + why);
    return nullptr;
  }
  std::unique_ptr<TDrawCurve> dc;
  try {
    dc = LoadDrawing(*SS, Path, ClientWidth(), ClientHeight());
  } catch (Exception& e) {
    // The reader's words name the file already.
    refuse(e.Message().find(Path) != String::npos ? e.Message()
                                                   : u"The drawing \"" + Path + u"\" cannot be opened: " + e.Message());
    return nullptr;
  }
  TFCADMain* w = NewDrawingWindow();
  w->SetCaption(Path);
  w->SetDrawing(std::move(dc));
  w->modified = false;
  w->ulozeno = true;
  if (AddToRecent) {
    Recent.AddNewHittedFile(Path);
    ReloadReopenMenu();
  }
  w->SaveNextStep();
  w->Show();
  DrawingActivated(w);
  ShowProportionsPanel(0);
  // Open and the command line bring the coordinate window up; Reopen
  // leaves it as the user had it.
  if (FProportions && AddToRecent) FProportions->Show();
  // A layer that skips along Z opens as it stands; the user learns where,
  // to mend it before a tool follows it across the gap.
  if (const String breaks = ChainBreaksText(ChainBreaks(w->DC->LCObjects), w->DC->CelniSoustruzeni); !breaks.empty())
    MessageBox(Handle(), breaks, u"Kestrane", MB_OK | MB_ICONWARNING);
  // The drawing is opened whatever its programs hold; a program its file
  // holds damaged is told now, not found wrong at the next compile.
  if (w->DC)
    if (const String damaged = DamagedProgramsText(*w->DC, Path); !damaged.empty()) refuse(damaged);
  return w;
}

void TFMain::ToolButton2Click() {
  if (!FNewDrawing) FNewDrawing = CreateObject<TFNewDrawing>(this);
  FNewDrawing->Setup = SS.get();
  FNewDrawing->SystemFolder = Enviroment.SystemFolder;
  FNewDrawing->LanguagePath = LanguagePath();
  FNewDrawing->RadioButton1->SetVisible(true);
  FNewDrawing->RadioButton2->SetVisible(true);
  FNewDrawing->New = true;
  if (FNewDrawing->ShowModal() != mrOk) return;
  const bool face = FNewDrawing->RadioButton2->Checked();
  auto dc = std::make_unique<TDrawCurve>(SS.get(), nullptr, FNewDrawing->PWidth, FNewDrawing->PHeight, ClientWidth(),
                                         ClientHeight(), face, FNewDrawing->CSpace);
  dc->RBTest = true;
  dc->DrawWhich = 0;
  const String base = MessageOr(223, u"New Drawing");
  String folder = Enviroment.DrawingsFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  const String name = MakeUniqueDrawingName(folder, base, u".dw1", [this](const String& p) { return CaptionInUse(p); });
  TFCADMain* w = NewDrawingWindow();
  w->SetCaption(folder + name);
  w->SetDrawing(std::move(dc));
  w->ulozeno = false;
  w->Show();
  DrawingActivated(w);
  // A new drawing brings the coordinate window up as Open does: it is where
  // the first construction's values are typed.
  ShowProportionsPanel(0);
  if (FProportions) FProportions->Show();
  w->modified = true;
  w->SaveNextStep();
}

TFOpenDialog* TFMain::DrawingFileDialog(bool Save, const String& Path) {
  if (!FOpenDialog) FOpenDialog = CreateObject<TFOpenDialog>(this);
  FOpenDialog->Setup = SS.get();
  FOpenDialog->LanguagePath = LanguagePath();
  FOpenDialog->SaveDialog = Save;
  FOpenDialog->Title.clear();
  FOpenDialog->Filter = DrawingFilter;
  FOpenDialog->DefaultExt = u"dw1";
  FOpenDialog->OverwritePrompt = false;
  FOpenDialog->KresbyDir = Enviroment.DrawingsFolder;
  FOpenDialog->InitialDir = Enviroment.DrawingsFolder;
  FOpenDialog->FileName = Path;
  return FOpenDialog;
}

void TFMain::Open1Click() {
  TFOpenDialog* dlg = DrawingFileDialog(false, String());
  if (!FLastOpenFolder.empty() && DirectoryExists(FLastOpenFolder)) dlg->InitialDir = FLastOpenFolder;
  if (!dlg->Execute()) return;
  FLastOpenFolder = ExtractFilePath(dlg->FileName);
  OpenPath(dlg->FileName, true);
}

void TFMain::ReopenClick(const String& Path) {
  Recent.MoveHittedToFirst(Recent.GetHittedIndexByName(Path));
  ReloadReopenMenu();
  if (!FileExists(Path)) return;
  OpenPath(Path, false);
}

void TFMain::ReloadReopenMenu() {
  TMenuItem* sub = Item(u"Reopen1");
  // The drop-down of the ribbon's Open button (Item1a_) and the File
  // submenu (Item1b_) list the same files.
  std::vector<std::pair<TMenuItem*, String>> menus;
  if (Reopen) menus.push_back({Reopen->Items(), u"1a"});
  if (sub) menus.push_back({sub, u"1b"});
  for (auto& [menu, tag] : menus) menu->Clear();
  Recent.RemoveDuplicitOpens();
  for (size_t i = 0; i < Recent.Files.size(); ++i) {
    const String path = Recent.Files[i];
    if (path.empty()) continue;
    // '&' would mark an accelerator; the path is read from the list, not back from the caption.
    String caption;
    for (Char c : path) {
      caption.push_back(c);
      if (c == u'&') caption.push_back(u'&');
    }
    for (auto& [menu, tag] : menus) {
      auto* item = CreateObject<TMenuItem>(this);
      item->SetName(u"Item" + tag + u"_" + IntToStr(static_cast<Integer>(i + 1)));
      item->SetCaption(caption);
      // The menu is rebuilt by the command, so the click runs after the
      // menu has finished with the clicked item.
      item->OnClick = [this, path](TObject*) {
        FPendingReopen = path;
        FReopenTimer->SetEnabled(true);
      };
      menu->Add(item);
      if (i == 0) {
        auto* sep = CreateObject<TMenuItem>(this);
        sep->SetName(tag == u"1a" ? u"ItemBreak1" : u"ItemBreak2");
        sep->SetCaption(u"-");
        menu->Add(sep);
      }
    }
  }
  // The separator parts the newest file from the older ones; with no older
  // one it would end the list.
  for (auto& [menu, tag] : menus)
    if (menu->Count() > 0 && menu->Items(menu->Count() - 1)->Caption() == u"-")
      menu->Delete(menu->Count() - 1);
  for (auto& [menu, tag] : menus) PaintMenuItems(menu, false);
}

bool TFMain::SaveActive(TFCADMain* w) {
  if (!w || !w->DC) return false;
  if (!w->ulozeno) return SaveAs(w);
  // Another program's work in the file is replaced only when the user says so.
  const bool replacing = w->DC->FileChangedBehindBack(w->Caption());
  if (replacing &&
      MessageBox(Handle(),
                 FormatMessageOr(456, u"\"%s\" has been changed by another program since this drawing was opened or "
                                      u"saved. Replace it with this drawing?",
                                 {w->Caption()}),
                 GetMessageText(3), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;
  String warning;
  try {
    warning = w->DC->SaveDocument(w->Caption(), w->Caption(), replacing);
  } catch (Exception& e) {
    // Save has its own words; 999 speaks of a new name.
    MessageBox(Handle(), GetMessageText(998) + u"\n" + e.Message(), u"Kestrane", MB_OK | MB_ICONWARNING);
    return false;
  }
  w->modified = false;
  w->toldOfOutsideChange = false;
  if (!warning.empty()) MessageBox(Handle(), warning, u"Kestrane", MB_OK | MB_ICONWARNING);
  return true;
}

void TFMain::ToolButton3Click() {
  PostReloadClientWindows();
  if (!ApplyToolWindowsTyped()) return;
  if (TFCADMain* w = ActiveDrawing()) SaveActive(w);
}

bool TFMain::SaveAs(TFCADMain* w) {
  if (!w || !w->DC) return false;
  const String oldPath = w->Caption();
  String newPath = oldPath;
  for (;;) {
    TFOpenDialog* dlg = DrawingFileDialog(true, newPath);
    // Cancelled: nothing is deleted; the provisional file keeps its programs.
    if (!dlg->Execute()) return false;
    newPath = dlg->FileName;
    // A device or a pipe is no file to save over, nor asked about as one.
    if (IsNoFileToSaveOver(newPath)) {
      MessageBox(Handle(),
                 GetMessageText(999) + u"\n" + FormatMessageOr(457, u"\"%s\" is not a regular file", {newPath}),
                 u"Kestrane", MB_OK | MB_ICONWARNING);
      return false;
    }
    if (oldPath != newPath && IsDrawingOpen(newPath)) {
      // Another window shows that file: two windows on one file would each
      // overwrite what the other saved.
      MessageBox(Handle(), GetMessageText(16), GetMessageText(15), MB_OK | MB_ICONINFORMATION);
      return false;
    }
    // Another drawing's file is replaced only when the user says so; No
    // goes back to the dialog for another name.
    if (oldPath != newPath && FileExists(newPath) &&
        MessageBox(Handle(), u"\"" + ExtractFileName(newPath) + u"\" " + GetMessageText(997), GetMessageText(3),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
      continue;
    break;
  }
  if (oldPath == newPath) {
    // Under its own name the drawing is saved as Save saves it.
    bool had = w->ulozeno;
    w->ulozeno = true;
    if (!SaveActive(w)) {
      w->ulozeno = had;
      return false;
    }
  } else {
    String warning;
    try {
      warning = SaveDrawingAs(*w->DC, oldPath, newPath, !w->ulozeno);
    } catch (Exception& e) {
      MessageBox(Handle(), GetMessageText(999) + u"\n" + e.Message(), u"Kestrane", MB_OK | MB_ICONWARNING);
      return false;
    }
    // Only a drawing that reached its new file takes its name; every change
    // is in that file now, so the close query has nothing to ask about.
    w->SetCaption(newPath);
    w->ulozeno = true;
    w->modified = false;
    w->toldOfOutsideChange = false;
    if (!warning.empty()) MessageBox(Handle(), warning, u"Kestrane", MB_OK | MB_ICONWARNING);
  }
  Recent.AddNewHittedFile(newPath);
  ReloadReopenMenu();
  return true;
}

void TFMain::Saveas1Click() {
  PostReloadClientWindows();
  if (!ApplyToolWindowsTyped()) return;
  if (TFCADMain* w = ActiveDrawing()) SaveAs(w);
}

void TFMain::Close1Click() {
  // The close query asks about a value just typed too.
  if (!ApplyToolWindowsTyped()) return;
  if (TFCADMain* w = ActiveDrawing()) w->Close();
}

void TFMain::Closeall1Click() {
  for (Integer i = MDIChildCount() - 1; i >= 0; --i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i))) w->Close();
}

void TFMain::Exit1Click() {
  if (!ApplyToolWindowsTyped()) return;
  Close();
}

void TFMain::Minimizeall1Click() {
  for (Integer i = 0; i < MDIChildCount(); ++i) MDIChildren(i)->SetWindowState(wsMinimized);
}

void TFMain::KeepDrawingsInside() {
  const HWND client = ClientHandle();
  if (!client || !IsWindow(client)) return;
  RECT r{};
  GetClientRect(client, &r);
  const Integer cw = r.right - r.left, ch = r.bottom - r.top;
  if (cw <= 0 || ch <= 0) return;
  for (Integer i = 0; i < MDIChildCount(); ++i) {
    TCustomForm* f = MDIChildren(i);
    if (!f->HandleAllocated() || IsIconic(f->Handle()) || IsZoomed(f->Handle())) continue;
    const Integer w = std::min(f->Width(), cw), h = std::min(f->Height(), ch);
    const Integer x = std::clamp(f->Left(), 0, cw - w), y = std::clamp(f->Top(), 0, ch - h);
    if (x != f->Left() || y != f->Top() || w != f->Width() || h != f->Height()) f->SetBounds(x, y, w, h);
  }
}

void TFMain::Print1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC || !ApplyToolWindowsTyped()) return;
  // Without a printer the print window has nothing to work for: the
  // printer's complaint goes to the program's exception handler.
  try {
    Printer()->PrinterIndex();
  } catch (Exception&) {
    Application->HandleException(this);
    return;
  }
  if (!FPrintForm) FPrintForm = CreateObject<TFPrintForm>(this);
  FPrintForm->DC = w->DC;
  FPrintForm->DrawingPath = w->Caption();
  FPrintForm->DrawingsFolder = Enviroment.DrawingsFolder;
  FPrintForm->Inch = SS->Inch;
  FPrintForm->LanguagePath = LanguagePath();
  FPrintForm->PlacementIni = Enviroment.ProgPath + u"Kestrane.ini";
  // Centred on the screen each time it opens, also after the user moved it.
  FPrintForm->SetPosition(poDesigned);
  auto centred = [](Integer screen, Integer size) {
    return std::max<Integer>(0, static_cast<Integer>(std::nearbyint((screen - size) / 2.0)));
  };
  FPrintForm->SetLeft(centred(Screen->Width(), FPrintForm->Width()));
  FPrintForm->SetTop(centred(Screen->Height(), FPrintForm->Height()));
  FPrintForm->ShowModal();
  FPrintForm->DC = nullptr;
}

void TFMain::Spinningpreview1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC || !ApplyToolWindowsTyped()) return;
  if (!FPreview) FPreview = CreateObject<TFPreview>(this);
  FPreview->SetContextMenu(PopupMenu1);
  FPreview->DC = w->DC;
  FPreview->LanguagePath = LanguagePath();
  FPreview->SettingsIni = Enviroment.ProgPath + u"Kestrane.ini";
  FPreview->PlacementIni = Enviroment.RootFolder + u"Kestrane.ini";
  FPreview->SystemFolder = Enviroment.SystemFolder;
  FPreview->DrawingsFolder = Enviroment.DrawingsFolder;
  FPreview->DrawingPath = w->Caption();
  FPreview->ShowModal();
  FPreview->DC = nullptr;
}

// ---- editing -------------------------------------------------------------------

// A snapshot loaded under a running construction would leave the
// construction's points, the Confirm and Back commands and its panel in the
// coordinate window over another contour: a step that is taken gives the
// construction up first, as Back does.
void TFMain::EndConstructionFor(TFCADMain* w, bool StepTaken) {
  if (StepTaken && w->DC && w->DC->drawtest) BackDrawingBtnClick();
}
void TFMain::UndoBtnClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    EndConstructionFor(w, w->Undo().CanUndo());
    w->UndoLoadBefore();
  }
}
void TFMain::RedoBtnClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    EndConstructionFor(w, w->Undo().CanRedo());
    w->UndoLoadAfter();
  }
}
void TFMain::SaveCheckPointBtnClick() {
  if (!ApplyToolWindowsTyped()) return;
  if (TFCADMain* w = ActiveDrawing()) w->SaveCheckPoint();
}
void TFMain::LoadCheckPointBtnClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    EndConstructionFor(w, w->Undo().CanLoadCheckPoint());
    w->LoadCheckPoint();
  }
}

void TFMain::StartTool(Integer Which, Integer Points) {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  TDrawCurve& dc = *w->DC;
  dc.CopyBitmapToImage();
  if (Which == 7 && FProportions) FProportions->ClearMoveMarks();
  dc.DrawWhich = Which;
  dc.HowManyPoints = Points;
  dc.drawtest = true;
  dc.SetPoints();
  // Placing the points may give the tool up (no room between the markers).
  if (dc.DrawWhich == 0) dc.drawtest = false;
  if (Which == 7 && dc.DrawWhich == 7) {
    dc.ClipBoard_Init(dc.Copy.LCObject, false);
    if (!dc.Copy.LCObject.empty()) {
      dc.MPointsReal[0].y = dc.Copy.LCObject.front().StartPoint.y;
      dc.MPointsReal[1].y = dc.Copy.LCObject.back().EndPoint.y;
      for (int k = 0; k < 2; ++k)
        dc.MPoints[k].y = static_cast<Integer>(std::nearbyint(dc.CenterLiney - dc.MPointsReal[k].y * dc.Scale));
      dc.LeftPointReal.y = dc.MPointsReal[0].y;
      dc.RightPointReal.y = dc.MPointsReal[1].y;
    }
  }
  w->ShowPicture();
  ShowProportionsPanel(dc.DrawWhich);
  ShowPotvrzeniAkce(dc.drawtest);
}

void TFMain::ConfirmDrawingBtnClick() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC || !w->DC->drawtest) return;
  // Confirm takes what the tool windows' fields hold: a value typed there
  // and not yet applied is applied first, and one that is refused (the
  // user has been told) confirms nothing.
  if (!ApplyToolWindowsTyped()) return;
  TDrawCurve& dc = *w->DC;
  w->modified = true;
  if (dc.DrawWhich == 7)
    dc.ClipBoard_SetUpArray(dc.Copy.LCObject, false);
  else
    dc.SetUpArray();
  dc.drawtest = false;
  dc.DrawWhich = 0;
  dc.DrawProduct();
  w->ShowPicture();
  dc.SelectedPart = -1;
  const oLCObject& layer = dc.LCObjects[static_cast<size_t>(dc.Layer - 1)];
  for (size_t a = 1; a + 1 < layer.size(); ++a)
    if (layer[a].StartPoint.x == dc.LeftReal.x && layer[a].EndPoint.x == dc.RightReal.x) {
      dc.SelectedPart = static_cast<Integer>(a);
      break;
    }
  ShowProportionsPanel(0);
  RefreshElementList(w);
  ShowPotvrzeniAkce(false);
  w->SaveNextStep();
}

void TFMain::BackDrawingBtnClick() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  TDrawCurve& dc = *w->DC;
  ShowProportionsPanel(0);
  InitComboBox();
  dc.DrawWhich = 0;
  dc.drawtest = false;
  dc.LeftPointReal = dc.LeftReal;
  dc.RightPointReal = dc.RightReal;
  w->ShowPicture();
  RefreshElementList(w);
  ShowPotvrzeniAkce(false);
}

void TFMain::ConfirmKey() {
  TAdvGlowButton* confirm = Glow(u"ConfirmDrawingBtn");
  if (confirm && confirm->Enabled()) ConfirmDrawingBtnClick();
}
void TFMain::BackKey() {
  TAdvGlowButton* back = Glow(u"BackDrawingBtn");
  if (back && back->Enabled()) BackDrawingBtnClick();
}

void TFMain::Tool_zoomClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    w->DC->Zoom = true;
    w->DC->SetScaleZoom(true);
    w->DC->DrawProduct();
    w->ShowPicture();
  }
}
void TFMain::Tool_Zoom_outClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    w->DC->Zoom = true;
    w->DC->SetScaleZoomMinus(true);
    w->DC->DrawProduct();
    w->ShowPicture();
  }
}
void TFMain::Tool_FitClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    w->DC->Zoom = false;
    w->DC->ZoomMemmory.clear();
    w->DC->SetScale();
    w->DC->DrawProduct();
    w->ShowPicture();
  }
}
void TFMain::Tool_FlipClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    w->DC->Turn_Round();
    w->DC->DrawProduct();
    w->ShowPicture();
    RefreshElementList(w);
    w->modified = true;
    w->SaveNextStep();
  }
}
void TFMain::Tool_MirrorClick() {
  if (TFCADMain* w = ActiveDrawing()) {
    w->DC->Mirror();
    w->DC->DrawProduct();
    w->ShowPicture();
    RefreshElementList(w);
    w->modified = true;
    w->SaveNextStep();
  }
}
void TFMain::Copy1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w) return;
  FPasteAllowed = true;
  Item(u"Paste1")->SetEnabled(true);
  if (TControl* paste = RibbonButton(u"ToolButton4")) paste->SetEnabled(true);
  w->DC->ClipBoard_Init(ClipBoard.LCObject, true);
}
void TFMain::Paste1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !FPasteAllowed) return;
  w->DC->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  w->DC->DrawProduct();
  w->ShowPicture();
  RefreshElementList(w);
  w->modified = true;
  w->SaveNextStep();
}

// ---- enabling ------------------------------------------------------------------

namespace {
// The menu items and ribbon buttons that need a drawing: disabled without
// one, enabled with one.
const char16_t* const kDrawingItems[] = {
    u"Copy1",  u"Zoom1",         u"Zoom2",        u"Zoomto1001", u"Mirror1",    u"Horizontalflip1",
    u"Changedrawingproperties1", u"Spinningpreview1", u"CAMcenter1", u"Tile1", u"Cascade1",
    u"Arrangeall1", u"Closeall1", u"Minimizeall1", u"Close1",    u"Save1",      u"Saveas1",
    u"Export1", u"Print1"};
const char16_t* const kDrawingButtons[] = {
    u"Tool_Line",     u"Tool_Arc",         u"Tool_line_arc_line", u"Tool_move",       u"Tool_arc_arc",
    u"Tool_arc_arc_arc", u"Tool_arc_line_arc", u"Tool_zoom",       u"Tool_Zoom_out",   u"Tool_Fit",
    u"Tool_MoveCanvas", u"Tool_ShowRefPoint", u"chngDrawingProps", u"Tool_Mirror",     u"Tool_Flip",
    u"ToolButton6",   u"ToolButton3",      u"btnExport",          u"btnSpinPreview",  u"btnCAMC",
    u"btnClose",      u"btnPrint",         u"btnSaveCheckPoint"};
// The undo buttons: only disabled here, the undo refresh enables them.
const char16_t* const kUndoButtons[] = {u"btnUndo", u"btnRedo", u"btnLoadCheckPoint"};
// Save, Save as, Print and Close of the application menu.
const Integer kDrawingMenuItems[] = {2, 3, 4, 5};
}  // namespace

void TFMain::EnableDrawingCommands(bool On) {
  for (const char16_t* n : kDrawingItems)
    if (TMenuItem* i = Item(n)) i->SetEnabled(On);
  for (const char16_t* n : kDrawingButtons)
    if (TControl* b = RibbonButton(n)) b->SetEnabled(On);
  if (TAdvToolBarButton* save = ToolBarButton(u"AdvToolBarButton2")) save->SetEnabled(On);
  if (AdvPreviewMenu1)
    for (Integer i : kDrawingMenuItems)
      if (i < AdvPreviewMenu1->MenuItems()->Count()) AdvPreviewMenu1->MenuItems()->GetItem(i)->SetEnabled(On);
}

void TFMain::ZakazIkony() {
  EnableDrawingCommands(false);
  for (const char16_t* n : {u"Undo1", u"Redo1", u"Savecheckpoint1", u"Returntocheckpoint1"})
    if (TMenuItem* i = Item(n)) i->SetEnabled(false);
  for (const char16_t* n : kUndoButtons)
    if (TControl* b = RibbonButton(n)) b->SetEnabled(false);
  for (const char16_t* n : {u"upperBtnBack", u"upperBtnRedo"})
    if (TAdvToolBarButton* b = ToolBarButton(n)) b->SetEnabled(false);
  ShowPotvrzeniAkce(false);
  ZadnyOtevrenyVykres();
}

void TFMain::PovolIkony() {
  FNoDrawingInFront = false;
  EnableDrawingCommands(true);
  ShowPotvrzeniAkce(false);
  AlesponJedenOtevrenyVykres();
}

void TFMain::NoDrawingInFront() {
  ZakazIkony();
  FNoDrawingInFront = true;
  // These act on the drawing windows, not on a drawing.
  for (const char16_t* n : {u"Tile1", u"Cascade1", u"Arrangeall1", u"Closeall1"})
    if (TMenuItem* i = Item(n)) i->SetEnabled(true);
}

void TFMain::PostCheckDrawingInFront() {
  if (FInFrontTimer) FInFrontTimer->SetEnabled(true);
}

void TFMain::CheckDrawingInFront() {
  bool open = false;
  for (TFCADMain* w : ToolDrawingWindows()) open = open || !w->closed;
  const bool none = open && !DrawingInSight(nullptr);
  if (none && !FNoDrawingInFront) {
    NoDrawingInFront();
  } else if (!none && FNoDrawingInFront && open) {
    PovolIkony();
    if (TFCADMain* w = ActiveDrawing()) {
      DrawingActivated(w);
      DrawingStateChanged(w);
    }
  }
}

bool TFMain::DrawingInSight(TFCADMain* Except) const {
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i)))
      if (w != Except && !w->closed &&
          (w->HandleAllocated() ? !IsIconic(w->Handle()) : w->WindowState() != wsMinimized))
        return true;
  return false;
}

void TFMain::ShowPotvrzeniAkce(bool On) {
  for (const char16_t* n : {u"ConfirmDrawingBtn", u"BackDrawingBtn"})
    if (TControl* b = RibbonButton(n)) b->SetEnabled(On);
}

void TFMain::UpdateUndoItems(TFCADMain* w) {
  TUndoHistory& h = w->Undo();
  Item(u"Undo1")->SetEnabled(h.UBUndo);
  Item(u"Redo1")->SetEnabled(h.UBRedo);
  Item(u"Savecheckpoint1")->SetEnabled(h.UBSaveCheck);
  Item(u"Returntocheckpoint1")->SetEnabled(h.UBLoadCheck);
  const std::pair<const char16_t*, bool> buttons[] = {{u"btnUndo", h.UBUndo},
                                                      {u"btnRedo", h.UBRedo},
                                                      {u"btnSaveCheckPoint", h.UBSaveCheck},
                                                      {u"btnLoadCheckPoint", h.UBLoadCheck}};
  for (const auto& [name, on] : buttons)
    if (TControl* b = RibbonButton(name)) b->SetEnabled(on);
  if (TAdvToolBarButton* b = ToolBarButton(u"upperBtnBack")) b->SetEnabled(h.UBUndo);
  if (TAdvToolBarButton* b = ToolBarButton(u"upperBtnRedo")) b->SetEnabled(h.UBRedo);
}

void TFMain::DrawingStateChanged(TFCADMain* w) {
  if (w && !FNoDrawingInFront && (w == ActiveDrawing() || DrawingCount() <= 1) && Item(u"Undo1")) UpdateUndoItems(w);
  if (w && w->DC) ShowPotvrzeniAkce(w->DC->drawtest);
  SyncLayers(w);
}

void TFMain::DrawingClosed(TFCADMain* Closed, Integer Remaining) {
  // A window made later at the same address is another window.
  if (Closed && FPreviousMDIChild == Closed) FPreviousMDIChild = nullptr;
  if (Remaining <= 0)
    ZakazIkony();
  else if (!DrawingInSight(Closed))
    NoDrawingInFront();
  else
    PovolIkony();
  PostReloadClientWindows();
  if (Remaining > 0) PostCheckDrawingInFront();
}

// ---- the Window menu's list of drawing windows --------------------------------------

namespace {
// A window's caption as a menu item shows it: every '&' doubled, so that a
// path with an '&' shows as it is instead of marking an access key.
String MenuCaptionOf(const String& Text) {
  String caption;
  for (Char c : Text) {
    caption.push_back(c);
    if (c == u'&') caption.push_back(u'&');
  }
  return caption;
}
// The text a menu item shows: a doubled '&' is one '&', a single one marks
// the access key and is dropped.
String ShownText(const String& Caption) {
  String text;
  for (size_t i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != u'&') {
      text.push_back(Caption[i]);
    } else if (i + 1 < Caption.size() && Caption[i + 1] == u'&') {
      text.push_back(u'&');
      ++i;
    }
  }
  return text;
}
}  // namespace

void TFMain::PostReloadClientWindows() {
  if (FWindowListTimer) FWindowListTimer->SetEnabled(true);
}

void TFMain::ReloadClientWindows() {
  TMenuItem* window = Item(u"Window1");
  if (!window) return;
  while (window->Count() > 6) {
    TMenuItem* extra = window->Items(window->Count() - 1);
    window->Remove(extra);
    FreeObject(extra);
  }
  for (Integer i = ComponentCount() - 1; i >= 0; --i)
    if (Components(i)->Name().rfind(u"Wokno", 0) == 0) FreeObject(Components(i));
  std::vector<TFCADMain*> drawings;
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i)); w && !w->ComponentState().Contains(csDestroying))
      drawings.push_back(w);
  if (!drawings.empty()) {
    AddItem(window, u"Wokno_prep", u"-", nullptr);
    for (size_t i = 0; i < drawings.size(); ++i) {
      TMenuItem* item =
          AddItem(window, u"Wokno_" + IntToStr(Integer(i)), MenuCaptionOf(drawings[i]->Caption()), nullptr);
      item->OnClick = [this, item](TObject*) { WoknoClick(item); };
    }
  }
  PaintMenuItems(window, false);
  SelectRightWindow();
}

void TFMain::WoknoClick(TMenuItem* Item) {
  TMenuItem* window = Item ? Item->Parent() : nullptr;
  if (!window) return;
  for (Integer i = 0; i < window->Count(); ++i) window->Items(i)->SetChecked(false);
  Item->SetChecked(true);
  const String caption = ShownText(Item->Caption());
  for (Integer i = 0; i < MDIChildCount(); ++i)
    if (auto* w = dynamic_cast<TFCADMain*>(MDIChildren(i)); w && w->Caption() == caption) {
      // A minimised drawing comes back to its size: the active drawing is
      // one the user sees. The window's own state decides (minimised by its
      // caption button, the form may not have heard of it yet).
      if (w->HandleAllocated() && IsIconic(w->Handle())) ShowWindow(w->Handle(), SW_RESTORE);
      w->Show();  // brings a drawing window to the front and activates it
      break;
    }
  SelectRightWindow();
}

void TFMain::SelectRightWindow() {
  TFCADMain* active = ActiveDrawing();
  TMenuItem* window = Item(u"Window1");
  if (!active || !window) return;
  for (Integer i = 0; i < window->Count(); ++i) {
    TMenuItem* item = window->Items(i);
    item->SetChecked(item->Name().rfind(u"Wokno_", 0) == 0 && ShownText(item->Caption()) == active->Caption());
  }
}

// ---- status bar and heartbeats ---------------------------------------------------

void TFMain::StatText(const String& Text) {
  if (StatBar && StatBar->Panels()->Count() > 1) StatBar->Panels()->GetItem(1)->SetText(Text);
}

void TFMain::HintText(const String& Text) {
  if (StatBar && StatBar->Panels()->Count() > 2) StatBar->Panels()->GetItem(2)->SetText(Text);
}

void TFMain::AEIdle() {
  TCustomForm* active = ActiveDrawing();
  // A maximised drawing window has no caption of its own: its caption joins
  // the ribbon's.
  if (AdvToolBarPager1) {
    String caption = ProgramName();
    if (active && active->WindowState() == wsMaximized) caption += u" - [" + active->Caption() + u"]";
    if (AdvToolBarPager1->Caption()->Caption() != caption) AdvToolBarPager1->Caption()->SetCaption(caption);
    if (Caption() != caption) SetCaption(caption);
  }
  if (active == FPreviousMDIChild) return;
  FPreviousMDIChild = active;
  if (!active || active->WindowState() != wsMaximized) return;
  const LPARAM size = static_cast<LPARAM>((active->ClientWidth() & 0xFFFF) | ((active->ClientHeight() & 0xFFFF) << 16));
  active->Perform(WM_SIZE, SIZE_RESTORED, size);
  active->Perform(WM_SIZE, SIZE_MAXIMIZED, size);
}

// ---- windows of their own --------------------------------------------------------

void TFMain::About1Click() {
  if (!FAbout) FAbout = CreateObject<TFAbout>(this);
  FAbout->ShowModal();
}

void TFMain::AdvPreviewMenu1Buttons1Click() {
  if (!FPrefs) FPrefs = CreateObject<TFPrefs>(this);
  FPrefs->ShowModal();
}

void TFMain::Import1Click() {
  if (!FImport) FImport = CreateObject<TFImport>(this);
  FImport->ShowModal();
  // What the import has to say comes with its drawing in front.
  FImport->TellReport();
}

TFCADMain* TFMain::CreateNewChild(double w, double h) {
  // Whole millimetres, and at least one: a profile shorter than half a
  // millimetre must not make a stock without a size.
  const auto size = [](double v) { return std::max(1.0, std::nearbyint(v)); };
  auto dc = std::make_unique<TDrawCurve>(SS.get(), nullptr, size(w), size(h), ClientWidth(), ClientHeight(), false, 0);
  const String base = MessageOr(223, u"New Drawing");
  String folder = Enviroment.DrawingsFolder;
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  const String name =
      MakeUniqueDrawingName(folder, base + u"DXF", u".dw1", [this](const String& p) { return CaptionInUse(p); });
  TFCADMain* win = NewDrawingWindow();
  win->SetCaption(folder + name);
  win->SetDrawing(std::move(dc));
  win->ulozeno = false;
  win->Show();
  win->modified = true;
  DrawingActivated(win);
  return win;
}

// ---- drawing editing commands ------------------------------------------------------

void TFMain::Tool_MoveCanvasClick(bool Down) {
  TFCADMain* w = ActiveDrawing();
  if (!w) return;
  w->ctrl = Down;
  if (Down) Screen->SetCursor(crHandPoint);
}

void TFMain::Tool_ShowRefPointClick(bool Down) {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  w->DC->RBTest = Down;
  w->ShowPicture();
}

void TFMain::Changedrawingproperties1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  TDrawCurve& dc = *w->DC;
  if (!FNewDrawing) FNewDrawing = CreateObject<TFNewDrawing>(this);
  TFNewDrawing& f = *FNewDrawing;
  f.Setup = SS.get();
  f.SystemFolder = Enviroment.SystemFolder;
  f.LanguagePath = LanguagePath();
  f.RadioButton1->SetVisible(true);
  f.RadioButton2->SetVisible(true);
  const bool face = dc.CelniSoustruzeni;
  (face ? f.RadioButton2 : f.RadioButton1)->SetChecked(true);
  const String caption = f.Caption();
  f.Nadpis = GetMessageText(70);
  if (face)
    f.RadioButton2Click();
  else
    f.RadioButton1Click();
  f.RadioButton1->SetVisible(false);
  f.RadioButton2->SetVisible(false);
  // Only the texts shown are rounded: the drawing keeps its exact sizes
  // unless the dialog is confirmed.
  const Byte d = SS->Inch ? 4 : 3;
  auto text = [d](Extended v) { return FloatToText(d, static_cast<double>(v)); };
  if (face) {
    f.ProfHeight->SetText(text(dc.WHCad.width * 2));
    f.ProfWidth->SetText(text(dc.WHCad.height));
    f.CenterSpace->SetText(text(dc.CelniMezera * 2));
  } else {
    f.ProfWidth->SetText(text(dc.WHCad.width));
    f.ProfHeight->SetText(text(dc.WHCad.height));
    f.CenterSpace->SetText(text(dc.CelniMezera));
  }
  f.New = false;
  const String shown[] = {f.ProfWidth->Text(), f.ProfHeight->Text(), f.CenterSpace->Text()};
  const TModalResult result = f.ShowModal();
  f.Nadpis = String();
  f.SetCaption(caption);
  if (result != mrOk) return;
  // During a construction the new sizes cannot be applied, and nothing else
  // changes either: the history stays, the construction runs on, and sizes
  // the user changed are said not to be taken.
  if (dc.drawtest) {
    if (f.ProfWidth->Text() != shown[0] || f.ProfHeight->Text() != shown[1] || f.CenterSpace->Text() != shown[2])
      MessageBox(Handle(),
                 MessageOr(483, u"The drawing's sizes are not changed while a construction runs: confirm it or go "
                                u"back first, then change them."),
                 GetMessageText(3), MB_OK | MB_ICONINFORMATION);
    return;
  }
  dc.ZmenVelikost(f.PWidth, f.PHeight, f.CSpace);
  dc.DrawProduct();
  w->ShowPicture();
  w->modified = true;
  w->RemoveAllUndoSaves();
  // The tool windows show the new sizes.
  if (FProportions) FProportions->ShowCoordinates();
  RefreshElementList(w);
}

void TFMain::ExportDxf(TDrawCurve& Drawing, const String& FileName) {
  // Only the drawing's elements: a point-like line at the origin in front of
  // them would show in other programs as a dot that is not in the drawing.
  dxf.Objects.clear();
  const oLCObject& layer = Drawing.LCObjects[0];
  const Extended s = Drawing.CelniSoustruzeni && layer.size() > 1 ? layer[1].StartPoint.x : 0;
  for (size_t a = 1; a + 1 < layer.size(); ++a) {
    const oLCObjectR& e = layer[a];
    if (e.ObjType != 0) continue;
    oDXFObject o;
    o.Typ = 0;
    o.StartX = e.StartPoint.x - s;
    o.StartY = e.StartPoint.y;
    o.EndX = e.EndPoint.x - s;
    o.EndY = e.EndPoint.y;
    dxf.Objects.push_back(o);
  }
  for (size_t a = 1; a + 1 < layer.size(); ++a) {
    const oLCObjectR& e = layer[a];
    if (e.ObjType == 0) continue;
    oDXFObject o;
    o.Typ = 1;
    o.CenterX = e.Center.x - s;
    o.CenterY = e.Center.y;
    o.Radius = e.Radius;
    o.LevyKrajniX = e.StartPoint.x - s;
    o.LevyKrajniY = e.StartPoint.y;
    o.PravyKrajniX = e.EndPoint.x - s;
    o.PravyKrajniY = e.EndPoint.y;
    ComputeDxfArcAngles(o);
    dxf.Objects.push_back(o);
  }
  WriteDxfFile(dxf.Objects, FileName);
}

void TFMain::Export1Click() {
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC || !ApplyToolWindowsTyped()) return;
  auto dlg = std::unique_ptr<TSaveDialog>(CreateObject<TSaveDialog>(this));
  dlg->SetName(u"SD2");
  dlg->SetDefaultExt(u"dxf");
  dlg->SetFilter(u"DXF files (*.dxf)|*.dxf|All files (*.*)|*.*");
  dlg->SetTitle(u"Export...");
  // The export is offered beside its drawing, named after it.
  dlg->SetInitialDir(DialogFolderOf(w->Caption(), Enviroment.DrawingsFolder));
  dlg->SetFileName(FileNamedAfter(w->Caption(), Enviroment.DrawingsFolder, u".dxf"));
  if (!dlg->Execute()) return;
  ExportDxf(*w->DC, dlg->FileName());
}
