#include "app/ToolWindows.h"

#include "app/FCADMain.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"

#include <algorithm>

String ShownNumber(Extended Value, Integer Decimals) {
  String s = FloatToStrF(Value, ffFixed, 15, Decimals);
  // A value that rounds to zero is shown without its sign.
  bool zero = true;
  for (Char c : s)
    if (c >= u'1' && c <= u'9') zero = false;
  if (zero && !s.empty() && s[0] == u'-') s.erase(0, 1);
  return s;
}

String ShownNumber(Extended Value, bool Inch) { return ShownNumber(Value, Inch ? 4 : 3); }

void SetDrawingMouseMoves(TToolWindowHost* Host, bool Attach) {
  if (!Host) return;
  for (TFCADMain* w : Host->ToolDrawingWindows()) {
    if (!w || !w->Im) continue;
    if (Attach)
      w->Im->OnMouseMove = [w](TObject* s, TShiftState sh, Integer x, Integer y) { w->ImMouseMove(s, sh, x, y); };
    else
      w->Im->OnMouseMove = nullptr;
  }
}

void PlaceAtRightEdge(TCustomForm* Window, Integer Top) {
  const TRect work = Screen->WorkAreaRect();
  Window->SetLeft(std::max<Integer>(work.Left, work.Right - Window->Width() - 8));
  Window->SetTop(work.Top + Top);
}
