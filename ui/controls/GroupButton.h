#pragma once
// What a button of a radio group reads of the button that went down: glow,
// toolbar and shape buttons may share one parent and one group index, and
// each kind hears the others through CM_BUTTONPRESSED.
#include "classlib/Controls.h"

class IGroupButton {
public:
  virtual bool Down() const = 0;
  virtual bool AllowAllUp() const = 0;

protected:
  ~IGroupButton() = default;
};

// The group member that sent CM_BUTTONPRESSED (its LParam, a control);
// nullptr for any other sender.
inline IGroupButton* GroupButtonOf(LPARAM Sender) {
  return dynamic_cast<IGroupButton*>(reinterpret_cast<TControl*>(Sender));
}
