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
class TAdvGlowButton;
class TGlowButtonAppearance;
class TGroupAppearance;
class TToolBarAppearance;
class TGDIPPicture;
class TCustomImageList;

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
  // A docked toolbar switched FullSize on: it gets a row of its own.
  virtual void ToolBarFullSizeChanged(TAdvCustomToolBar* /*ToolBar*/) {}
  // A height-locked panel answers whether the toolbar would still fit in.
  virtual bool HasRoomFor(const TAdvCustomToolBar* /*ToolBar*/) const { return true; }
  // Corrects the bounds a docked toolbar asks for (rows, neighbours).
  virtual void CorrectToolBarBounds(TAdvCustomToolBar* /*ToolBar*/, Integer& /*Left*/, Integer& /*Top*/,
                                    Integer& /*Width*/, Integer& /*Height*/) {}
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
  // After a key tip clicked a button: the focus goes back to where it was
  // before key-tip mode.
  virtual void RestoreFocusedControl() {}
  // A compact group's popup closed after its button dropped it; the pager
  // remembers that button and lights the glow button under the cursor again
  // (except that one).
  virtual void CompactButtonDropped(TControl* /*CompactButton*/) {}
  // The glow-button colours of a pager that uses colour tones (nullptr: none).
  virtual TGlowButtonAppearance* PagerGlowButtonAppearance() const { return nullptr; }
  // The hints of disabled controls show on the pager's toolbars.
  virtual bool ShowDisabledControlsHint() const { return false; }
  // The colours of the tab group Page belongs to while it is the active
  // page (nullptr: not in a group, not active, or a look without groups).
  virtual TGroupAppearance* ActiveTabGroupAppearance(const TWinControl* /*Page*/) const { return nullptr; }
  // The pager's picture of the toolbars' caption option indicator, normal or
  // disabled (nullptr: the pager has none).
  virtual TGDIPPicture* PagerOptionPicture(bool /*Disabled*/) const { return nullptr; }
  // The toolbar colours and the toolbar caption text colour of a pager that
  // uses colour tones (nullptr and clNone: none).
  virtual TToolBarAppearance* PagerToolBarAppearance() const { return nullptr; }
  virtual TColor PagerToolBarCaptionTextColor() const { return clNone; }

protected:
  ~IToolBarPager() override = default;
};

// The popup of a minimised ribbon ("TMinimizedRibbonWindow").
class IToolBarMinimizedRibbon {
public:
  virtual TWinControl* Pager() const = 0;
  // Whether losing activation hides it; a toolbar clears it while its
  // compact popup opens.
  virtual bool HideOnDeActivate() const { return true; }
  virtual void SetHideOnDeActivate(bool /*Value*/) {}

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
  // Enters toolbar key-tip mode again (a compact popup's Escape goes back).
  virtual void ShowToolBarShortCutHints() {}
  // For a page's clone on the floating ribbon, the page it stands for.
  virtual TWinControl* ClonedPage() const { return nullptr; }

protected:
  virtual ~IToolBarRibbonPage() = default;
};

// The popup that holds a compact toolbar's full-size clone ("TCompactWindow").
class IToolBarCompactWindow {
public:
  virtual void SetToolBar(TAdvCustomToolBar* ToolBar) = 0;
  // Fits the window around its toolbar.
  virtual void SetWindowSize() = 0;
  // The button that dropped the window (it stays down while the window
  // shows and is raised again when it hides).
  virtual void SetDropDownButton(TAdvGlowButton* /*Button*/) {}
  // The rounded outline, after the window took its place and size.
  virtual void UpdateWindowRegion() {}

protected:
  virtual ~IToolBarCompactWindow() = default;
};

// The ribbon's quick access toolbar ("TAdvQuickAccessToolBar"): toolbar
// buttons standing on it take its images and its pager's styler; its
// overflow shows in a control selector panel.
class IToolBarQuickAccessToolBar {
public:
  virtual TCustomImageList* QATImages() const = 0;
  virtual TCustomImageList* QATDisabledImages() const = 0;
  virtual TCustomAdvToolBarStyler* QATStyler() const = 0;
  // A button used from the overflow popup closes it.
  virtual void HideOverflowWindow() = 0;
  // True while it places its controls itself.
  virtual bool InternalUpdatingControlPos() const = 0;
  // Drops from its hidden-control list every control that is neither its
  // child nor on its overflow panel.
  virtual void PurgeHiddenControls() = 0;

protected:
  virtual ~IToolBarQuickAccessToolBar() = default;
};

// Makes a hidden compact window owned by and parented to the toolbar; the
// window must implement IToolBarCompactWindow. The unit that builds the
// compact window installs it; while none is installed a toolbar never turns
// compact.
using TCompactWindowMaker = TWinControl* (*)(TAdvCustomToolBar* ToolBar);
inline TCompactWindowMaker CompactWindowMaker = nullptr;

// The window of a floating toolbar ("TFloatingWindow").
class IToolBarFloatingWindow {
public:
  virtual void SetToolBar(TAdvCustomToolBar* ToolBar) = 0;
  // Fits the window around its toolbar.
  virtual void SetWindowSize() = 0;

protected:
  virtual ~IToolBarFloatingWindow() = default;
};

// Makes a hidden floating window for the toolbar, owned by Owner; the window
// must implement IToolBarFloatingWindow and take Left/Top as screen
// coordinates. While none is installed a toolbar never tears off.
using TFloatingWindowMaker = TWinControl* (*)(TAdvCustomToolBar* ToolBar, TComponent* Owner);
inline TFloatingWindowMaker FloatingWindowMaker = nullptr;

// The class names the toolbar compares.
inline bool IsDockPanel(const TObject* O) { return O && O->InheritsFrom(u"TAdvDockPanel"); }
inline bool IsFloatingWindow(const TObject* O) { return O && O->InheritsFrom(u"TFloatingWindow"); }
inline bool IsRibbonPage(const TObject* O) { return O && O->InheritsFrom(u"TAdvPage"); }
inline bool IsRibbonPager(const TObject* O) { return O && O->InheritsFrom(u"TAdvToolBarPager"); }
inline bool IsMinimizedRibbonWindow(const TObject* O) { return O && O->InheritsFrom(u"TMinimizedRibbonWindow"); }
inline bool IsCompactWindow(const TObject* O) { return O && O->InheritsFrom(u"TCompactWindow"); }
inline bool IsToolBarContainer(const TObject* O) { return O && O->InheritsFrom(u"TAdvToolBarContainer"); }

// The pager of a ribbon page, directly or through the minimised ribbon's popup.
inline IToolBarPager* PagerOfPage(TWinControl* Page) {
  if (!IsRibbonPage(Page) || !Page->Parent()) return nullptr;
  TWinControl* p = Page->Parent();
  if (IsMinimizedRibbonWindow(p))
    if (auto* m = dynamic_cast<IToolBarMinimizedRibbon*>(p)) p = m->Pager();
  return dynamic_cast<IToolBarPager*>(p);
}
inline bool IsOptionSelectorWindow(const TObject* O) { return O && O->InheritsFrom(u"TOptionSelectorWindow"); }
inline bool IsQuickAccessToolBar(const TObject* O) { return O && O->InheritsFrom(u"TAdvQuickAccessToolBar"); }
