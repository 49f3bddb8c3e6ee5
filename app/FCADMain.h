#pragma once
// The drawing child window: one drawing (`DC`, owned) shown on an image that
// fills the window, mouse editing of the drawing's points and markers, the
// close query and the window's undo history.
#include <memory>
#include <vector>

#include "app/UndoHistory.h"
#include "classlib/Controls.h"
#include "classlib/Forms.h"

class TDrawCurve;
class TDrawSetup;
class TFCADMain;

// The part of the image a drag step makes stale, in image pixels: what the
// pressed construction point, approach point or reference point, or the
// pressed border markers, cover now together with the lines they carry,
// widened by the point size. A drag step restores only these rectangles
// from the clean bitmap. Empty when nothing is pressed.
std::vector<TRect> StaleDragArea(const TDrawCurve& Drawing);

// What a drawing window asks of the main window.
class TDrawingHost {
public:
  virtual ~TDrawingHost() = default;
  virtual TDrawSetup* Setup() = 0;
  // The file window placements are kept in.
  virtual String PlacementIni() = 0;
  // The folder the cursor files are found under (with '/').
  virtual String CursorFolder() = 0;
  // The undo folder every history writes into (with '/').
  virtual String UndoFolder() = 0;
  // Saves the window's drawing as the Save command does; true when saved.
  virtual bool SaveDrawing(TFCADMain* Window) = 0;
  // The offered undo commands or the editing state of the window changed.
  virtual void DrawingStateChanged(TFCADMain* Window) = 0;
  // The window closes; Remaining drawing windows stay open.
  virtual void DrawingClosed(TFCADMain* Window, Integer Remaining) = 0;
  // Enter and Escape in a drawing window: the Confirm and Back commands.
  virtual void ConfirmKey() {}
  virtual void BackKey() {}
  // The tool windows follow the drawing windows: the window became active
  // (or received its drawing),
  virtual void DrawingActivated(TFCADMain*) {}
  // the window gave up the activation (another drawing took it, or none
  // did: it was minimised or closed),
  virtual void DrawingDeactivated(TFCADMain*) {}
  // a drag moved its construction, approach or reference points,
  virtual void DrawingPointsMoved(TFCADMain*) {}
  // a click selected an element of its edited layer (SelectedPart),
  virtual void DrawingElementPicked(TFCADMain*) {}
  // a snapshot was loaded into it (undo, redo, check point),
  virtual void DrawingReloaded(TFCADMain*) {}
  // a double click asks for the element properties.
  virtual void DrawingDoubleClick(TFCADMain*) {}
};

// The picture of a drawing: paints the renderer's picture.
class TDrawingImage : public TGraphicControl {
  KESTRANE_CLASS(TDrawingImage, TGraphicControl)
public:
  explicit TDrawingImage(TComponent* AOwner) : TGraphicControl(AOwner) {}
  TDrawCurve* Drawing = nullptr;
  // Repaints only these parts of the image (image pixels).
  void InvalidateRects(const std::vector<TRect>& Rects);

protected:
  void Paint() override;
};

class TFCADMain : public TForm {
  KESTRANE_CLASS(TFCADMain, TForm)
public:
  TFCADMain(TComponent* AOwner, TDrawingHost* Host);
  ~TFCADMain() override;
  void BeforeDestruction() override;

  TDrawingImage* Im = nullptr;
  bool modified = false;
  // The drawing has a file of its own (opened, or saved at least once).
  bool ulozeno = false;
  // Autosave has told the user that another program changed the file; it
  // says so once, until the drawing is saved again.
  bool toldOfOutsideChange = false;
  TDrawCurve* DC = nullptr;
  bool dest = false;
  // The window has closed and waits to be freed (the message loop frees it).
  bool closed = false;
  bool ctrl = false;
  bool MouseCTRL = false;
  bool MouseCTRLFirst = false;
  bool PrekresliCursor = false;
  bool double_ = false;
  // Set while the program itself rebuilds the properties window's element
  // list, so that the list's change handler leaves the border markers alone.
  bool onactive = false;

  // Takes the drawing (owned from now on) and fits it to the window.
  void SetDrawing(std::unique_ptr<TDrawCurve> Drawing);
  TUndoHistory& Undo() { return *FUndo; }

  // The undo commands; a step that changed the drawing marks it modified.
  void UndoEngineStart();
  void UndoReload();
  // The border markers snapped onto the edited contour.
  void SnapMarkers();
  void SaveNextStep();
  void UndoLoadBefore();
  void UndoLoadAfter();
  void SaveCheckPoint();
  void LoadCheckPoint();
  void RemoveAllUndoSaves();

  // Refits, renders and shows the drawing (resize, after a load).
  void Refit();
  // Shows the drawing's picture again (after an overlay change).
  void ShowPicture();

  void FormResize(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void ImDblClick(TObject* Sender);
  void ImMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void ImMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void ImMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void CtrlFromMouse(TObject* Sender, TShiftState Shift);

  // Zooms about the drawing's point under the pointer (screen position);
  // false when the pointer is not over the drawing.
  bool WheelZoom(Integer WheelDelta, const TPoint& ScreenPos);

  // The hover test: the pointer at (X, Y) lies on the drawn contour.
  bool OnContour(Integer X, Integer Y);

protected:
  void CreateComponents() override;

private:
  TDrawingHost* FHost;
  std::unique_ptr<TUndoHistory> FUndo;
  TShiftState FShift;
  bool FSkip = true;
  bool FOnContour = false;
  // Enter and Escape pressed while this window had the keyboard: their
  // release confirms or goes back. The release of a key pressed elsewhere
  // (Escape closing a menu, Enter closing a box) is that window's.
  bool FEnterDown = false;
  bool FEscapeDown = false;
};
