/*
 * Test doubles built on real controls, so that a toolbar can be parented to them and reach them
 * through its usual interfaces. Tests steer them by setting public fields before a call, such as
 * Explicit, Refuse or TipsShowing, and afterwards read the counters and lists that the calls left
 * behind. Pager and dock panel each create an internal styler after construction and prefer an
 * explicit one when it is set. The page's toolbar list is filled by the test itself; parenting a
 * toolbar to the page does not add it.
 */
#pragma once
// Stand-ins for the windows a toolbar stands on: a ribbon pager with a page,
// a dock panel, and a plain form. They answer the toolbar's questions the way
// the real ones do and record what the toolbar asks of them.
#include <algorithm>
#include <vector>

#include "classlib/Forms.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarGlow.h"

namespace tbstandins {

class TAdvToolBarPager : public TCustomControl, public IToolBarPager, public IAdvStylerPager {
  KESTRANE_CLASS(TAdvToolBarPager, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TCustomAdvToolBarStyler* Internal = nullptr;
  // Overrides Internal while not null. Nothing here clears it when the styler is freed, so a test
  // has to reset it before freeing that styler.
  TCustomAdvToolBarStyler* Explicit = nullptr;
  bool Tones = false;
  void AfterConstruction() override {
    TCustomControl::AfterConstruction();
    // The pager owns this styler and frees it with itself. Until this has run,
    // CurrentToolBarStyler returns null unless Explicit is set.
    Internal = CreateObject<TCustomAdvToolBarStyler>(this);
    Internal->SetSubComponent(true);
  }
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const override { return Explicit ? Explicit : Internal; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const override { return Internal; }
  bool UsesColorTones() const override { return Tones; }
  int TabTipsShown = 0;
  bool FloatingShowing = false;
  bool ChangeByKeyPress = false;
  void ShowTabShortCutHints() override { ++TabTipsShown; }
  bool IsFloatingRibbonShowing() const override { return FloatingShowing; }
  TGroupAppearance* Group = nullptr;  // the active page's tab group
  TGroupAppearance* ActiveTabGroupAppearance(const TWinControl*) const override { return Group; }
  void HideFloatingRibbon() override { FloatingShowing = false; }
  void SetChangeByKeyPress(bool Value) override { ChangeByKeyPress = Value; }
  TControl* LastDropped = nullptr;
  int HotRestored = 0;
  void CompactButtonDropped(TControl* Button) override {
    LastDropped = Button;
    ++HotRestored;
  }
  bool DisabledHints = false;
  bool ShowDisabledControlsHint() const override { return DisabledHints; }
  void StylerChanged(Integer) override {}
  // Returns the explicit styler only, so null here means that the internal one is in use, whereas
  // CurrentToolBarStyler falls back to it.
  TCustomAdvToolBarStyler* ToolBarStyler() const override { return Explicit; }
  // Only stores the pointer and tells no toolbar; a bound toolbar sees the change when it next
  // resolves its styler.
  void SetToolBarStyler(TCustomAdvToolBarStyler* Value) override { Explicit = Value; }
  bool TabSettingsGlass() const override { return false; }
  // The value is dropped: TabSettingsGlass still answers false after a call with true. The other
  // empty setters here keep nothing either.
  void SetTabSettingsGlass(bool) override {}
  void SetWin7ScenicRibbon(bool) override {}
  bool AeroEnabled() const override { return false; }
  void SetShadedTabBackground(bool) override {}
  void SetReloadHelpPicture(bool) override {}
  void UpdateHelpButton() override {}
  void ClearOfficeTones() override {}
  void SetOfficeTones(const TOfficeTones&, TGroupStyle) override {}
};

class TAdvPage : public TCustomControl, public IToolBarRibbonPage {
  KESTRANE_CLASS(TAdvPage, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  // The order is the toolbar index. The page does not own the toolbars.
  std::vector<TAdvCustomToolBar*> ToolBars;
  Integer Positioned = 0;
  Integer ToolBarCount() const override { return Integer(ToolBars.size()); }
  Integer IndexOfToolBar(const TAdvCustomToolBar* T) const override {
    auto it = std::find(ToolBars.begin(), ToolBars.end(), T);
    return it == ToolBars.end() ? -1 : Integer(it - ToolBars.begin());
  }
  // To counts in the list after the removal: with {a, b, c}, moving 0 to 2 first leaves {b, c} and
  // then gives {b, c, a}. Neither index is checked, so the caller has to clamp them.
  void MoveToolBar(Integer From, Integer To) override {
    auto* t = ToolBars[size_t(From)];
    ToolBars.erase(ToolBars.begin() + From);
    ToolBars.insert(ToolBars.begin() + To, t);
  }
  void PositionToolBars() override { ++Positioned; }
  int Compacted = 0, Expanded = 0;
  void CompactToolBars() override { ++Compacted; }
  void ExpandToolBars() override { ++Expanded; }
  // Key-tip mode as the page keeps it: what was typed, and whether a toolbar
  // fired on it.
  bool TipsShowing = false;
  String Typed;
  std::vector<String> Handled;
  // Stands for a complete key tip. The page asks no toolbar, so "C" stays partial and "CC" fires
  // whatever tips the buttons have.
  bool FireOn(const String& S) const { return S == u"CC"; }
  bool ToolBarShortCutHintsShowing() const override { return TipsShowing; }
  void HideToolBarShortCutHints() override {
    TipsShowing = false;
    // Typed characters go with the mode, so the next key-tip session starts empty.
    Typed.clear();
  }
  // Handed out by reference: what the toolbar appends lands directly in Typed.
  String& ShortCutChars() override { return Typed; }
  bool HandleToolBarShortCutChars(const String& Chars) override {
    // Recorded before the answer, so strings that fire nothing are listed too.
    Handled.push_back(Chars);
    return FireOn(Chars);
  }
  std::vector<TAdvCustomToolBar*> ListToolBarsByLeft() const override {
    std::vector<TAdvCustomToolBar*> v = ToolBars;
    // Sorts a copy, leaving the toolbar indexes alone. Being stable, it keeps list order for
    // toolbars with the same left edge.
    std::stable_sort(v.begin(), v.end(), [](auto* a, auto* b) { return a->Left() < b->Left(); });
    return v;
  }
  // Set on a clone of a page (the minimised ribbon's popup shows one).
  TWinControl* Original = nullptr;
  TWinControl* ClonedPage() const override { return Original; }
};

class TAdvDockPanel : public TCustomControl, public IToolBarDockPanel {
  KESTRANE_CLASS(TAdvDockPanel, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TCustomAdvToolBarStyler* Internal = nullptr;
  TCustomAdvToolBarStyler* Explicit = nullptr;
  bool Refuse = false;
  std::vector<TAdvCustomToolBar*> Docked;
  void AfterConstruction() override {
    TCustomControl::AfterConstruction();
    Internal = CreateObject<TCustomAdvToolBarStyler>(this);
    Internal->SetSubComponent(true);
  }
  TCustomAdvToolBarStyler* CurrentToolBarStyler() const override { return Explicit ? Explicit : Internal; }
  TCustomAdvToolBarStyler* InternalToolBarStyler() const override { return Internal; }
  // A refused toolbar is not recorded. The answer depends on Refuse alone; Room affects only
  // HasRoomFor.
  bool AddToolBar(TAdvCustomToolBar* T) override {
    if (Refuse) return false;
    Docked.push_back(T);
    return true;
  }
  // Removes each entry of the toolbar and does nothing when it is not in the list.
  void RemoveToolBar(TAdvCustomToolBar* T) override { Docked.erase(std::remove(Docked.begin(), Docked.end(), T), Docked.end()); }
  void ArrangeToolBars() override {}
  int VisibilityTold = 0;
  void ToolBarVisibilityChanged(TAdvCustomToolBar*) override { ++VisibilityTold; }
  bool Room = true;
  bool HasRoomFor(const TAdvCustomToolBar*) const override { return Room; }
  // One row: a docked toolbar keeps to its top.
  void CorrectToolBarBounds(TAdvCustomToolBar*, Integer&, Integer& Top, Integer&, Integer&) override { Top = 0; }
};

// A glow button as the toolbar sees it: a width per size state, key tips.
class TFakeGlow : public TCustomControl, public IToolBarGlowButton {
  KESTRANE_CLASS(TFakeGlow, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  // Indexed by size state, in the order Init fills them: glyph, label, large.
  Integer Widths[3] = {22, 60, 40};
  Byte State = GlowLarge, Min = GlowGlyph, Max = GlowLarge;
  bool Auto = true;
  String Tip;
  bool TipShown = false;
  int Clicks = 0;
  void Init(Byte S, Integer Glyph, Integer Label, Integer Large) {
    Widths[0] = Glyph;
    Widths[1] = Label;
    Widths[2] = Large;
    // Comes after the widths because it resizes the button from them at once.
    SetGlowSizeState(S);
  }
  Byte GlowSizeState() const override { return State; }
  Byte GlowMinSizeState() const override { return Min; }
  Byte GlowMaxSizeState() const override { return Max; }
  bool GlowAutoSize() const override { return Auto; }
  Integer GlowWidthForState(Byte S) override { return Widths[S]; }
  // Min and Max are not applied here; keeping within them is up to the toolbar.
  void SetGlowSizeState(Byte S) override {
    // Set before the resize, since a toolbar that lays itself out again during SetBounds may ask
    // for the state. A large button is 66 high, as much as three small ones of 22.
    State = S;
    SetBounds(Left(), Top(), Widths[S], S == GlowLarge ? 66 : 22);
  }
  String GlowKeyTip() const override { return Tip; }
  void ShowGlowKeyTip() override { TipShown = true; }
  void HideGlowKeyTip() override { TipShown = false; }
  // Counts without looking at Enabled, so a disabled button stays at 0 only if the toolbar itself
  // holds the click back.
  void GlowKeyClick() override { ++Clicks; }
};

// Gives the toolbar's styler one flat background colour, also on ribbon
// pages and while hot, so that pixel tests see what is painted over it.
inline void PlainBackground(TAdvCustomToolBar* T, TColor C) {
  // This changes the styler itself, so other toolbars bound to the same one get the colour too.
  for (TVistaGradientBackground* b : {T->CurrentToolBarStyler()->Color(), T->CurrentToolBarStyler()->ColorHot()}) {
    b->SetColor(C);
    b->SetColorTo(clNone);
    b->Mirror()->SetColor(C);
    b->Mirror()->SetColorTo(clNone);
    b->Mirror()->SetColorMirror(clNone);
    b->Mirror()->SetColorMirrorTo(clNone);
  }
}

}  // namespace tbstandins
