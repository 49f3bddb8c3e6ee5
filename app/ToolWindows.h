#pragma once
// What the tool windows around the drawing (coordinates, layers, element
// properties, points) ask of the main window, and the number format they
// share. The main window implements the host; tests may stand in for it.
#include <vector>

#include "classlib/Types.h"

class TFCADMain;
class TDrawSetup;
class TCustomForm;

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
};

// A coordinate as the tool windows show it: fixed point, '.' as the decimal
// separator, never any digit grouping (a grouped "1,234.500" would read
// back as 234.5), 3 decimals for millimetres and 4 for inches.
String ShownNumber(Extended Value, bool Inch);
// The same with a given number of decimals.
String ShownNumber(Extended Value, Integer Decimals);

// Detaches (Attach false) or gives back the mouse-move handler of every
// drawing window's image: while a tool window is active the mouse must not
// change the construction being typed.
void SetDrawingMouseMoves(TToolWindowHost* Host, bool Attach);

// Puts a tool window at the right edge of the screen's work area, Top
// pixels below its top.
void PlaceAtRightEdge(TCustomForm* Window, Integer Top);
