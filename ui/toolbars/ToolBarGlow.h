#pragma once
// What the toolbar does with the glow buttons among its controls, in one
// place: their sizes and size states for the ribbon fitting, their colours
// from the styler, and their key tips. A control counts as a glow button
// when it is one (class TAdvCustomGlowButton) or when it implements
// IToolBarGlowButton (stand-ins).
#include "classlib/Controls.h"

class TCustomAdvToolBarStyler;

// Size states in the glow button's order.
enum : Byte { GlowGlyph = 0, GlowLabel = 1, GlowLarge = 2 };

class IToolBarGlowButton {
public:
  virtual Byte GlowSizeState() const = 0;
  virtual Byte GlowMinSizeState() const = 0;
  virtual Byte GlowMaxSizeState() const = 0;
  virtual bool GlowAutoSize() const = 0;
  // Width the button would have in State.
  virtual Integer GlowWidthForState(Byte State) = 0;
  virtual void SetGlowSizeState(Byte State) = 0;
  virtual String GlowKeyTip() const = 0;
  virtual void ShowGlowKeyTip() = 0;
  virtual void HideGlowKeyTip() = 0;
  // Takes the focus and clicks as by the keyboard.
  virtual void GlowKeyClick() = 0;

protected:
  virtual ~IToolBarGlowButton() = default;
};

class TAdvCustomGlowButton;

// A control seen as a glow button, by value: a real glow button or a
// stand-in. Empty (false) for any other control.
class TToolBarGlow {
public:
  TToolBarGlow() = default;
  explicit TToolBarGlow(TControl* Control);
  explicit operator bool() const { return FReal || FFace; }
  TToolBarGlow* operator->() { return this; }
  Byte GlowSizeState() const;
  Byte GlowMinSizeState() const;
  Byte GlowMaxSizeState() const;
  bool GlowAutoSize() const;
  Integer GlowWidthForState(Byte State);
  void SetGlowSizeState(Byte State);
  String GlowKeyTip() const;
  void ShowGlowKeyTip();
  void HideGlowKeyTip();
  void GlowKeyClick();

private:
  TAdvCustomGlowButton* FReal = nullptr;
  IToolBarGlowButton* FFace = nullptr;
};

bool IsGlowButton(const TControl* Control);
// The glow buttons' animation interval in milliseconds (0: no animation),
// which the toolbars' own fades keep too.
Integer GlowAnimationPace();
// Gives an automatic glow button the size of its size state now (instead of
// at its next paint).
void SizeGlowButtonNow(TControl* Control);
TToolBarGlow GlowButtonOf(TControl* Control);
// A glow button whose size state is not large: stacked three to a column on
// a ribbon group.
bool IsSmallGlowButton(const TControl* Control);
// Gives a glow button the styler's glow (or compact glow) colours; false for
// any other control.
bool ApplyStylerToGlowButton(TControl* Control, TCustomAdvToolBarStyler* Styler, bool Compact);
