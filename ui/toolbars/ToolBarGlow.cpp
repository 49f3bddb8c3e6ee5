#include "ui/toolbars/ToolBarGlow.h"

#include "ui/styles/AdvToolBarStylers.h"

IToolBarGlowButton* GlowButtonOf(TControl* Control) { return dynamic_cast<IToolBarGlowButton*>(Control); }

bool IsGlowButton(const TControl* Control) {
  return Control && (Control->InheritsFrom(u"TAdvCustomGlowButton") ||
                     dynamic_cast<const IToolBarGlowButton*>(Control) != nullptr);
}

bool IsSmallGlowButton(const TControl* Control) {
  auto* g = dynamic_cast<const IToolBarGlowButton*>(Control);
  return g && g->GlowSizeState() != GlowLarge;
}

bool ApplyStylerToGlowButton(TControl*, TCustomAdvToolBarStyler*, bool) { return false; }
