#pragma once
// What a toolbar asks of the windows it can stand on. The dock panel, the
// floating window, the ribbon page, the ribbon pager and the minimised-ribbon
// popup are built beside the toolbar; the toolbar recognises them by class
// name (InheritsFrom, so subclasses count) and talks to them through these
// interfaces, which they implement.
#include <vector>

#include "classlib/Controls.h"

class TAdvCustomToolBar;
class TCustomAdvToolBarStyler;

// A window whose styler a toolbar with ParentStyler takes: the dock panel and
// the ribbon pager.
class IToolBarStylerSource {
public:
  // The styler in force (the assigned one, else the internal one).
  virtual TCustomAdvToolBarStyler* CurrentToolBarStyler() const = 0;
  virtual TCustomAdvToolBarStyler* InternalToolBarStyler() const = 0;

protected:
  virtual ~IToolBarStylerSource() = default;
};

// The dock panel ("TAdvDockPanel").
class IToolBarDockPanel : public IToolBarStylerSource {
public:
  // Takes the toolbar into a row; false when a height-locked panel has no room.
  virtual bool AddToolBar(TAdvCustomToolBar* ToolBar) = 0;
  virtual void RemoveToolBar(TAdvCustomToolBar* ToolBar) = 0;
  // Lets the rows arrange their toolbars again.
  virtual void ArrangeToolBars() = 0;
  virtual void ToolBarVisibilityChanged(TAdvCustomToolBar* ToolBar) = 0;
  // Before a docked toolbar applies bounds it did not get from its row: the
  // rows correct the request (row change, pushing neighbours).
  virtual void ToolBarBoundsChanging(TAdvCustomToolBar*, Integer&, Integer&, Integer&, Integer&) {}
  // Arranges only the rows whose toolbars overlap or could take free room
  // (a toolbar changed its own length).
  virtual void ArrangeChangedRows() { ArrangeToolBars(); }

protected:
  ~IToolBarDockPanel() override = default;
};

// The ribbon pager ("TAdvToolBarPager").
class IToolBarPager : public IToolBarStylerSource {
public:
  // The pager hands its colour tones to the glow buttons of its toolbars.
  virtual bool UsesColorTones() const = 0;
  virtual void ShowTabShortCutHints() = 0;
  virtual bool IsFloatingRibbonShowing() const = 0;
  virtual void HideFloatingRibbon() = 0;
  // Set before the toolbar hands the focus back to the pager by keyboard.
  virtual void SetChangeByKeyPress(bool Value) = 0;

protected:
  ~IToolBarPager() override = default;
};

// The popup of a minimised ribbon ("TMinimizedRibbonWindow").
class IToolBarMinimizedRibbon {
public:
  virtual TWinControl* Pager() const = 0;

protected:
  virtual ~IToolBarMinimizedRibbon() = default;
};

// A ribbon page ("TAdvPage") and its list of toolbars.
class IToolBarRibbonPage {
public:
  virtual Integer ToolBarCount() const = 0;
  virtual Integer IndexOfToolBar(const TAdvCustomToolBar* ToolBar) const = 0;
  virtual void MoveToolBar(Integer FromIndex, Integer ToIndex) = 0;
  virtual void PositionToolBars() = 0;
  // Fitting after a toolbar showed (compact where they overflow) or hid
  // (expand while there is room).
  virtual void CompactToolBars() = 0;
  virtual void ExpandToolBars() = 0;
  // Key-tip mode of the page's toolbars.
  virtual bool ToolBarShortCutHintsShowing() const = 0;
  virtual void HideToolBarShortCutHints() = 0;
  // The characters typed so far in key-tip mode.
  virtual String& ShortCutChars() = 0;
  virtual bool HandleToolBarShortCutChars(const String& Chars) = 0;
  // The page's visible toolbars ordered by Left.
  virtual std::vector<TAdvCustomToolBar*> ListToolBarsByLeft() const = 0;

protected:
  virtual ~IToolBarRibbonPage() = default;
};

// The popup that holds a compact toolbar's full-size clone ("TCompactWindow").
class IToolBarCompactWindow {
public:
  virtual void SetToolBar(TAdvCustomToolBar* ToolBar) = 0;
  // Fits the window around its toolbar.
  virtual void SetWindowSize() = 0;

protected:
  virtual ~IToolBarCompactWindow() = default;
};

// Makes a hidden compact window owned by and parented to the toolbar; the
// window must implement IToolBarCompactWindow. The unit that builds the
// compact window installs it; while none is installed a toolbar never turns
// compact.
using TCompactWindowMaker = TWinControl* (*)(TAdvCustomToolBar* ToolBar);
inline TCompactWindowMaker CompactWindowMaker = nullptr;

// The class names the toolbar compares.
inline bool IsDockPanel(const TObject* O) { return O && O->InheritsFrom(u"TAdvDockPanel"); }
inline bool IsFloatingWindow(const TObject* O) { return O && O->InheritsFrom(u"TFloatingWindow"); }
inline bool IsRibbonPage(const TObject* O) { return O && O->InheritsFrom(u"TAdvPage"); }
inline bool IsRibbonPager(const TObject* O) { return O && O->InheritsFrom(u"TAdvToolBarPager"); }
inline bool IsMinimizedRibbonWindow(const TObject* O) { return O && O->InheritsFrom(u"TMinimizedRibbonWindow"); }
inline bool IsCompactWindow(const TObject* O) { return O && O->InheritsFrom(u"TCompactWindow"); }
inline bool IsToolBarContainer(const TObject* O) { return O && O->InheritsFrom(u"TAdvToolBarContainer"); }
inline bool IsOptionSelectorWindow(const TObject* O) { return O && O->InheritsFrom(u"TOptionSelectorWindow"); }
inline bool IsQuickAccessToolBar(const TObject* O) { return O && O->InheritsFrom(u"TAdvQuickAccessToolBar"); }
