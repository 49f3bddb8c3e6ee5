#pragma once
// The main window: a ribbon form and MDI frame holding the drawing windows,
// the settings record, the shared drawing options and the recent-file list,
// with every command of the program as one method each. The ribbon's
// buttons, the application menu, the quick access toolbar and the classic
// main menu all call these methods.
#include <memory>
#include <vector>

#include "app/Documents.h"
#include "app/FCADMain.h"
#include "app/ToolWindows.h"
#include "classlib/ActnList.h"
#include "classlib/Forms.h"
#include "core/Enviroment.h"
#include "drawing/DXF.h"
#include "ui/ribbon/AdvToolBarForm.h"

class TMainMenu;
class TMenuItem;
class TTimer;
class TDrawSetup;
class TFOpenDialog;
class TApplicationEvents;
class TAdvOfficeStatusBar;
class TAdvToolBarPager;
class TAdvToolBar;
class TAdvGlowButton;
class TAdvQuickAccessToolBar;
class TAdvToolBarButton;
class TAdvShapeButton;
class TAdvPreviewMenu;
class TPopupMenu;
class TImageList;
class TAdvOfficeHint;
class TAdvPopupMenu;

// The program's version as the user reads it everywhere (the ribbon, the
// status bar, the about box, --version): "0.1 R0 build 1", the word "build"
// from the messages file.
String VersionText(Word Major, Word Minor, Word Release, Word Build);
// The program's name with that version: "Kestrane 0.1 R0 build 1".
String ProgramName();

class TFMain : public TAdvToolBarForm, public TDrawingHost, public TToolWindowHost {
  KESTRANE_CLASS(TFMain, TAdvToolBarForm)
public:
  explicit TFMain(TComponent* AOwner);
  ~TFMain() override;

  oEnviroment Enviroment;
  std::unique_ptr<TDrawSetup> SS;
  TRecentFiles Recent;
  bool FirstShow = true;
  // The program's command line after the program name.
  static std::vector<String> Arguments;

  // The classic main menu and its pictures (the ribbon's small pictures).
  TMainMenu* MM = nullptr;
  TImageList* IL1 = nullptr;
  // The ribbon's large pictures, in the order of IL1, and the greyed twins
  // of both that disabled buttons show.
  TImageList* RibbonImages = nullptr;
  TImageList* IL1Disabled = nullptr;
  TImageList* RibbonDisabledImages = nullptr;
  // The ribbon, its application menu behind the orb button, the quick
  // access toolbar and the recent-file drop-down of the Open button.
  TAdvToolBarPager* AdvToolBarPager1 = nullptr;
  TAdvShapeButton* AdvShapeButton2 = nullptr;
  TAdvPreviewMenu* AdvPreviewMenu1 = nullptr;
  TAdvQuickAccessToolBar* AdvQuickAccessToolBar1 = nullptr;
  TPopupMenu* Reopen = nullptr;
  TTimer* AutoSave = nullptr;
  TTimer* FirstPaintTimer = nullptr;
  TApplicationEvents* AE = nullptr;
  TAdvOfficeStatusBar* StatBar = nullptr;
  // Shows every hint of the program in the Office layout.
  TAdvOfficeHint* AdvOfficeHint1 = nullptr;
  // The 3-D preview's context menu, drawn by the Office menu styler: the
  // preview's own commands at the pointer.
  TAdvPopupMenu* PopupMenu1 = nullptr;
  Word VerMaj = 0, VerMin = 0, VerRel = 0, VerBuild = 0;
  // The object list the DXF export fills.
  oDXFFile dxf;
  // The drawing window that was active at the last idle moment.
  TCustomForm* FPreviousMDIChild = nullptr;
  // The drawing commands are off because every drawing window is minimised.
  bool FNoDrawingInFront = false;

  // The menu item of the given name (nullptr when there is none).
  TMenuItem* Item(const String& Name) const;
  // The ribbon glow button of the given name (nullptr when there is none).
  TAdvGlowButton* Glow(const String& Name) const;
  // The toolbar button of the given name, on the ribbon (New, Open, Save,
  // Paste, Copy and the check-style view buttons) or on the quick access
  // toolbar, or nullptr.
  TAdvToolBarButton* ToolBarButton(const String& Name) const;
  // The ribbon button of the given name, glow or toolbar button, or nullptr:
  // what command enabling switches.
  TControl* RibbonButton(const String& Name) const;
  // The active drawing window, or nullptr.
  TFCADMain* ActiveDrawing() const;
  Integer DrawingCount() const;

  // ---- life cycle ------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FirstPaint();
  // The spindle and tailstock outline files of the system folder read into
  // SS, outline 0 of each selected; what cannot be read is told at the
  // first paint.
  void ReadOutlineFiles();
  // The outlines the settings remember selected in SS. One the file does
  // not hold is told at the first paint and refuses every compilation
  // until the user chooses again.
  void SelectRememberedOutlines();
  void FormCloseQuery(bool& CanClose);
  void FormClose();
  void LoadFromEnviroment();
  void ArmAutoSave();
  void AutoSaveTimer();
  void AEException(Exception& E);
  // At each idle moment: a newly activated maximised drawing window gets a
  // restore and a maximise size message so that it lays itself out again.
  void AEIdle();
  // Status-bar panels 1 and 2.
  void StatText(const String& Text);
  void HintText(const String& Text);

  // ---- documents -----------------------------------------------------------
  void ToolButton2Click();  // New
  void Open1Click();
  // The program's open and save dialog, filled for opening or for saving
  // the drawing at Path under a new name.
  TFOpenDialog* DrawingFileDialog(bool Save, const String& Path);
  void ReopenClick(const String& Path);
  // Opens a drawing file into a new window (Open, Reopen, command line);
  // nullptr when it is already open or cannot be read. Open and the command
  // line (AddToRecent) also list the file first and show the coordinate
  // window.
  TFCADMain* OpenPath(const String& Path, bool AddToRecent);
  bool IsDrawingOpen(const String& Path) const;
  void ToolButton3Click();  // Save
  bool SaveActive(TFCADMain* Window);
  void Saveas1Click();
  bool SaveAs(TFCADMain* Window);
  void Close1Click();
  void Closeall1Click();
  void Exit1Click();
  void ReloadReopenMenu();
  // A new drawing window for longitudinal turning with the stock w x h in
  // millimetres (rounded to whole millimetres), named after message 223 with
  // "DXF", made active and shown. Its first undo snapshot is left to the
  // caller, which fills the drawing first: undo never goes back to the empty
  // stock.
  TFCADMain* CreateNewChild(double w, double h);

  // ---- editing ---------------------------------------------------------------
  void UndoBtnClick();
  void RedoBtnClick();
  void SaveCheckPointBtnClick();
  void LoadCheckPointBtnClick();
  // Gives up the window's running construction when the undo command about
  // to run takes a step.
  void EndConstructionFor(TFCADMain* Window, bool StepTaken);
  void StartTool(Integer Which, Integer Points);
  void Tool_LineClick() { StartTool(1, 2); }
  void Tool_ArcClick() { StartTool(2, 4); }
  void Tool_line_arc_lineClick() { StartTool(3, 6); }
  void Tool_arc_arcClick() { StartTool(4, 8); }
  void Tool_arc_arc_arcClick() { StartTool(5, 11); }
  void Tool_arc_line_arcClick() { StartTool(6, 8); }
  void Tool_moveClick() { StartTool(7, 2); }
  void ConfirmDrawingBtnClick();
  void BackDrawingBtnClick();
  void Tool_zoomClick();
  void Tool_Zoom_outClick();
  void Tool_FitClick();
  void Tool_FlipClick();
  void Tool_MirrorClick();
  void Copy1Click();
  void Paste1Click();
  void Minimizeall1Click();
  // The frame has no scroll bars: a drawing window that would run past the
  // frame's edge (the frame grew smaller) is moved, and shrunk where it must
  // be, to lie wholly inside, so that every part of it can be reached.
  void KeepDrawingsInside();
  void Print1Click();            // the print window
  void Spinningpreview1Click();  // the 3-D preview window
  void Tool_MoveCanvasClick(bool Down);
  void Tool_ShowRefPointClick(bool Down);
  void Changedrawingproperties1Click();
  void Import1Click();
  void Export1Click();
  // Fills dxf from layer 1 of the drawing and writes it to FileName.
  void ExportDxf(TDrawCurve& Drawing, const String& FileName);
  void About1Click();
  void AdvPreviewMenu1Buttons0Click();  // exit through the Exit item
  void AdvPreviewMenu1Buttons1Click();  // preferences
  void AdvGlowButton4Click();           // printer setup

  // ---- menu painting ---------------------------------------------------------
  // The menu bar's entries and the items below them (and the recent-file
  // items) are measured and painted by the window.
  void UniversalHighMeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height);
  void UniversalHIGHDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected);
  void UniversalMeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height);
  void UniversalDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected);
  // Gives the items under Parent (and theirs) the painting handlers.
  void PaintMenuItems(TMenuItem* Parent, bool TopLevel);
  // The Window menu: its six fixed items, then "Wokno_prep" and one
  // "Wokno_<i>" item per drawing window; the active one is checked.
  void ReloadClientWindows();
  void PostReloadClientWindows();
  void WoknoClick(TMenuItem* Item);
  void SelectRightWindow();

  // ---- enabling ------------------------------------------------------------
  void ZakazIkony();
  void PovolIkony();
  // The commands that need a drawing, in the menu, on the ribbon, in the
  // application menu and on the quick access toolbar.
  void EnableDrawingCommands(bool On);
  void ShowPotvrzeniAkce(bool On);
  void UpdateUndoItems(TFCADMain* Window);
  // Every drawing window is minimised: no drawing is in front to act on, so
  // the commands are off as without a drawing, but the Window menu still
  // reaches the minimised windows. The first drawing restored turns them on.
  void NoDrawingInFront();
  // A drawing window other than Except, not closing, that is not minimised.
  bool DrawingInSight(TFCADMain* Except) const;
  // Turns the commands off when drawings are open and none is in sight, and
  // on again (with the tool windows showing the active drawing) when one is
  // back; the posted form runs once the window system has settled.
  void CheckDrawingInFront();
  void PostCheckDrawingInFront();

  // ---- the drawing windows' host -----------------------------------------
  TDrawSetup* Setup() override { return SS.get(); }
  String PlacementIni() override { return Enviroment.RootFolder + u"Kestrane.ini"; }
  String CursorFolder() override { return Enviroment.SystemFolder; }
  String UndoFolder() override { return FUndoFolder; }
  bool SaveDrawing(TFCADMain* Window) override { return SaveActive(Window); }
  void DrawingStateChanged(TFCADMain* Window) override;
  void DrawingClosed(TFCADMain* Window, Integer Remaining) override;
  void ConfirmKey() override;
  void BackKey() override;
  void DrawingActivated(TFCADMain* Window) override;
  void DrawingDeactivated(TFCADMain* Window) override;
  void DrawingPointsMoved(TFCADMain* Window) override;
  void DrawingElementPicked(TFCADMain* Window) override;
  void DrawingReloaded(TFCADMain* Window) override;
  void DrawingDoubleClick(TFCADMain* Window) override;

  // ---- the tool windows (coordinates, layers, properties, points) ----------
  // Creates the four tool windows (owned by the main window) and their
  // view commands, once.
  void CreateToolWindows();
  void FreeToolWindows();
  // A key pressed in a tool window: the main window's shortcut it stands
  // for runs (true), except for the keys an edit field there edits with.
  bool ToolWindowShortCut(TCustomForm* Tool, TMessage& Message);
  // What was typed into the tool windows' fields and not yet applied is
  // applied, before a command reads the drawing; false when a value was
  // refused (the user was told): the command then does nothing.
  bool ApplyToolWindowsTyped();
  // The same without a word: a value a window would refuse is left in its
  // field, typed, for the user to finish; nothing already in the drawing is
  // lost.
  void ApplyToolWindowsTypedQuietly();
  // The view commands: each tool window shows exactly while its button is down.
  void PropertiesBtnClick();
  void LayersBtnClick();
  void PointsBtnClick();
  void ProportionsBtnClick();
  // Rebuilds the properties window's element list for the active drawing.
  void InitComboBox();
  // The same with the window's onactive flag set, so the markers stay.
  void RefreshElementList(TFCADMain* Window);
  // The coordinate window shows the panel of a kind (0..7).
  void ShowProportionsPanel(Integer Kind);
  void ZadnyOtevrenyVykres();
  void AlesponJedenOtevrenyVykres();
  // The layers window follows the drawing's shown and edited layers.
  void SyncLayers(TFCADMain* Window);
  TFCADMain* ToolDrawing() override;
  std::vector<TFCADMain*> ToolDrawingWindows() override;
  TDrawSetup* ToolSetup() override { return SS.get(); }
  String ToolPlacementIni() override { return PlacementIni(); }
  String ToolLanguagePath() override { return LanguagePath(); }
  void ToolButtonDown(const String& Button, bool Down) override;
  void ToolInitComboBox() override { InitComboBox(); }
  void ToolConfirm() override { ConfirmKey(); }
  void ToolBack() override { BackKey(); }
  TRect ToolRoom() override;
  // The tool windows stand clear of the main window's controls: opening,
  // those without a placement of their own go to their places in the room;
  // a window over the caption, the ribbon or a drawing's caption moves down
  // below them.
  void KeepToolWindowsClear(bool Opening);

protected:
  void CreateComponents() override;
  // Alt or F10 alone belongs to the ribbon's key tips: the menu bar is not
  // entered by them (Alt with a menu's access key still drops that menu).
  void WndProc(TMessage& Message) override;

private:
  // The ribbon with its two pages, the orb button with the application
  // menu and the quick access toolbar.
  void CreateRibbon();
  // IL1, RibbonImages and their greyed twins from the program's command
  // pictures.
  void CreateImageLists();
  void FitRibbon();
  // The stylers of the ribbon, menus and panels and the Office hint.
  void CreateLook();
  // The context menu's texts from the window's language file.
  void LocalizePopupMenu1(const String& Path);
  // The key tips of the window's language file.
  void LoadKeyTips(const String& Path);
  // The ribbon buttons' Office hints from their captions and hint texts.
  void LoadOfficeHints();
  TMenuItem* AddItem(TMenuItem* Parent, const String& Name, const String& Caption,
                     std::function<void()> Click, TShortCut Key = 0);
  TFCADMain* NewDrawingWindow();
  // A drawing window's caption equals Path, letter case ignored.
  bool CaptionInUse(const String& Path) const;
  String LanguagePath() const;
  String FUndoFolder;
  bool FPasteAllowed = false;
  TTimer* FReopenTimer = nullptr;
  TTimer* FWindowListTimer = nullptr;
  TTimer* FInFrontTimer = nullptr;
  String FPendingReopen;
  // The folder the last drawing was opened from: the next Open starts there.
  String FLastOpenFolder;
  // The settings files that could not be taken at the start, told once when
  // the window first shows.
  std::vector<TSettingsFault> FSettingsFaults;
  std::vector<String> FOutlineFaults;
};

extern TFMain* FMain;

// The main window's Office 2007 Luna panel styler, made in a unit of its own:
// the panels' names clash with the toolbars' and the menus'.
TComponent* CreateMainPanelStyler(TComponent* Owner);
