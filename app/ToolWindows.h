#pragma once
// What the tool windows around the drawing (coordinates, layers, element
// properties, points) ask of the main window, and the number format they
// share. The main window implements the host; tests may stand in for it.
#include <functional>
#include <vector>

#include "classlib/Types.h"
#include "platform/WinTypes.h"

class TFCADMain;
class TDrawSetup;
class TCustomForm;
class TEdit;
class TObject;
class TPageControl;
class TWinControl;

class TToolWindowHost {
public:
  virtual ~TToolWindowHost() = default;
  // The active drawing window when it holds a drawing, else nullptr.
  virtual TFCADMain* ToolDrawing() = 0;
  // Every open drawing window, in the frame's order.
  virtual std::vector<TFCADMain*> ToolDrawingWindows() = 0;
  virtual TDrawSetup* ToolSetup() = 0;
  // The settings file the tool windows keep their placement in.
  virtual String ToolPlacementIni() = 0;
  // The chosen language's folder (with '/').
  virtual String ToolLanguagePath() = 0;
  // The main window's view button of a tool window (PropertiesBtn,
  // LayersBtn, PointsBtn, ProportionsBtn) shows down or up.
  virtual void ToolButtonDown(const String& Button, bool Down) = 0;
  // Rebuilds the properties window's element list for the active drawing.
  virtual void ToolInitComboBox() = 0;
  // Ctrl+Enter and Esc in the coordinate window: Confirm and Back, each only
  // while its command is enabled.
  virtual void ToolConfirm() = 0;
  virtual void ToolBack() = 0;
  // The part of the screen the tool windows may cover without hiding a
  // control of the main window: its drawing area, below the ribbon and
  // below the caption of a drawing at the area's top. Without a main
  // window, the screen's work area.
  virtual TRect ToolRoom();
};

// The value a tool window's field shows is the value the drawing has: what
// the user typed into a field counts as soon as the user leaves the field or
// the window, and before Confirm or any command that reads the drawing. This
// keeps which fields were typed into since the window last wrote them, and
// keeps the message box of a refused value (it takes the focus from the
// field and the window) from applying the same value a second time. The
// window says how its typed values are applied.
//
// A window whose fields are read together (the two ends of a border pair, a
// point's two coordinates) sets Together: moving from one of its fields to
// another keeps what was typed pending, so that no half-typed pair is
// applied (and refused) on the way; the pair counts when the user leaves the
// window, confirms, or runs a command. When it is refused, the field typed
// last keeps the text typed, still pending, for the user to correct.
//
// Escape in a watched field throws away what was typed in every field of the
// window: it shows what the drawing holds again, nothing is applied and no
// undo step is made.
class TTypedValues {
public:
  // Applies what was typed; false when a value was refused (the user has
  // been told, and the window shows again what the drawing holds).
  std::function<bool()> OnApply;
  // Shows what the drawing holds in the fields typed into (Typed still
  // answers which), taking back whatever the window kept of the typing.
  std::function<void()> OnDiscard;
  // The window's fields are read together (see above).
  bool Together = false;
  // Typing into the field marks it; leaving it applies (with Together, only
  // when the focus goes to no other watched field); Escape in it discards.
  // Handlers the field had run as before, the mark first.
  void Watch(TEdit* Edit);
  // Leaving the window applies, before the handler it had.
  void WatchWindow(TCustomForm* Window);
  // The window's pages hold watched fields of one another: a click on a tab
  // moves between them as moving from field to field does (with Together,
  // nothing is applied), whether the focus goes to the tabs or, as the page
  // it was on hides, anywhere else in the window.
  void WatchPages(TPageControl* Pages);
  bool Typed(const TEdit* Edit) const;
  bool AnyTyped() const { return !FTyped.empty(); }
  // Runs the window's own OK, which applies what was typed and answers
  // whether all of it was taken: the message box of a value it refuses
  // takes the activation from the window, and leaving the window must not
  // apply (and refuse) the same value a second time.
  void Confirm(const std::function<bool()>& Ok);
  // The window wrote its fields itself: nothing is typed any more.
  void Shown() {
    FTyped.clear();
    FRefusedAsTyped = false;
  }
  // Applies what was typed; true when nothing was, or all of it was taken.
  bool Apply();
  // The same without a word, for work the user did not start (autosave):
  // when a value is refused nobody is told, the fields keep the texts typed
  // and stay typed, to be taken or refused when the user leaves them, and
  // the drawing keeps what it held.
  bool ApplyQuietly();
  // Throws away what was typed (see above); false when nothing was.
  bool Discard();

private:
  // After a refusal of fields read together: the field typed last gets back
  // the text typed and stays pending.
  void KeepLastTyped(TEdit* Edit, const String& Text);
  // In the order last typed into, the latest at the back.
  std::vector<TEdit*> FTyped;
  std::vector<TEdit*> FWatched;
  // Controls the focus passes through between watched fields (page tabs).
  std::vector<TWinControl*> FPassages;
  // A page of the window is changing: the focus leaving a field meanwhile
  // moves within the window.
  bool FTurningPage = false;
  bool FApplying = false;
  // What is pending was refused as it stands: leaving the field or the
  // window does not apply it again until the user types.
  bool FRefusedAsTyped = false;
};

// A coordinate as the tool windows show it: fixed point, '.' as the decimal
// separator, never any digit grouping (a grouped "1,234.500" would read
// back as 234.5), 3 decimals for millimetres and 4 for inches.
String ShownNumber(Extended Value, bool Inch);
// The same with a given number of decimals.
String ShownNumber(Extended Value, Integer Decimals);

// The line that tells which coordinate a window shows as a radius (the
// distance from the axis), beside listings whose X is a diameter: "X:
// radius, not diameter" with the axis's name.
String RadiusNoteText(const String& Axis);

// Detaches (Attach false) or gives back the mouse-move handler of every
// drawing window's image: while a tool window is active the mouse must not
// change the construction being typed.
void SetDrawingMouseMoves(TToolWindowHost* Host, bool Attach);

// The tool windows' places until a placement of their own is saved, in two
// columns at the right edge of the room they may cover (the main window's
// drawing area): the coordinate window against the edge with the points
// window below its tallest panel, the layers and properties windows in the
// column left of it. None covers another in a room of 1600 x 1000; in a
// smaller one each stays inside it, its caption below the room's top
// before all.
enum TToolPlace : Byte { tpCoordinates, tpLayers, tpPoints, tpProperties };
// The top left corner of a window of the size at its place in the room.
TPoint DefaultToolPlace(TToolPlace Place, const TRect& Room, Integer Width, Integer Height);
// Puts a tool window at its place in the screen's work area (until the main
// window knows its room).
void PlaceAtRightEdge(TCustomForm* Window, TToolPlace Place);
// Where a tool window (its client rectangle; the window manager's caption
// stands above it) stands clear of the main window's controls, Main being
// the main window's rectangle and Room the part of it below its controls:
// a window that covers Main above Room moves down into Room; any other
// stays where it is.
TPoint ToolPlaceClearOfControls(const TRect& Window, const TRect& Main, const TRect& Room);
