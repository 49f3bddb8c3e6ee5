/*
 * Keeps the message numbers and tone records in one function-local static that the three accessors
 * share; the first call to any of them builds it whole.
 */
#include "ui/toolbars/ToolBarModule.h"

#include "platform/Window.h"

namespace {

struct TToolBarModuleState {
  TToolBarMessages Messages;
  TColorTones Metro;
  TColorTones Office2013;

  TToolBarModuleState() {
    Metro = CreateEmptyTones();
    Office2013 = CreateEmptyTones();
    // Registered numbers start at 0xC000 and end at 0xFFFF: they fit a Word.
    auto reg = [](const char16_t* name) { return static_cast<Word>(RegisterWindowMessage(name)); };
    // Registering the same name again yields the same number, so a window that registers one of
    // these strings itself gets a matching message.
    Messages.WM_TBCOMPACTWINHIDE = reg(u"TBCompactWinHide");
    Messages.WM_TBSETAEROVISTA = reg(u"TBSetAeroVista");
    Messages.WM_TBPSETIGNOREALT = reg(u"TBPSetIgnoreALT");
    Messages.WM_TBFUPDATECONTEXTMENU = reg(u"TBFUpdateContextMenu");
    Messages.WM_TBSETMETRO = reg(u"TBSetMetro");
    Messages.WM_TBSETOFFICE2013 = reg(u"TBSetOffice2013");
    Messages.WM_TBSHOWSHORTCUTHINT = reg(u"TBShowShortCutHint");
  }
};

TToolBarModuleState& State() {
  static TToolBarModuleState state;
  return state;
}

}  // namespace

const TToolBarMessages& ToolBarMessages() { return State().Messages; }
// Handed out by mutable reference: what one caller writes, later callers read.
TColorTones& MetroTones() { return State().Metro; }
TColorTones& Office2013Tones() { return State().Office2013; }
