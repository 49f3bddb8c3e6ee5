#pragma once
// What the toolbar module shares with the ribbon pager, the ribbon form and
// the application button: seven window messages registered by name and two
// colour-tone records. They are made on first use, before any of those windows
// can ask (every window that uses them reaches here first), and stay for the
// program's life.
#include "classlib/Types.h"
#include "ui/foundation/style/AdvStyleIF.h"

struct TToolBarMessages {
  // Posted by a toolbar to itself after its compact window closed; its window
  // procedure then makes the parent form re-lay out its menu.
  Word WM_TBCOMPACTWINHIDE = 0;
  // Pager to application button: wParam switches the glass look.
  Word WM_TBSETAEROVISTA = 0;
  // Sets the pager's ignore-Alt flag from wParam.
  Word WM_TBPSETIGNOREALT = 0;
  // Posted by the maximised ribbon form to itself while its position changes.
  Word WM_TBFUPDATECONTEXTMENU = 0;
  // The flat look, with MetroTones.
  Word WM_TBSETMETRO = 0;
  // The Office 2013 look, with Office2013Tones.
  Word WM_TBSETOFFICE2013 = 0;
  // Pager to application button: wParam 1 shows its key tip, 0 hides it (every
  // sender means hide with 0; showing on 0 left a tip standing for ever).
  Word WM_TBSHOWSHORTCUTHINT = 0;
};

// The seven identifiers, registered in the order above on the first call.
const TToolBarMessages& ToolBarMessages();

// The tone records the pager fills when it applies Office tones; every colour
// clNone until then.
TColorTones& MetroTones();
TColorTones& Office2013Tones();
