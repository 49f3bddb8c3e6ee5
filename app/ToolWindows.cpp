#include "app/ToolWindows.h"

#include "app/FCADMain.h"
#include "classlib/ComCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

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

void TTypedValues::Watch(TEdit* Edit) {
  FWatched.push_back(Edit);
  TNotifyEvent change = Edit->OnChange;
  Edit->OnChange = [this, Edit, change](TObject* Sender) {
    FRefusedAsTyped = false;
    FTyped.erase(std::remove(FTyped.begin(), FTyped.end(), Edit), FTyped.end());
    FTyped.push_back(Edit);
    if (change) change(Sender);
  };
  TNotifyEvent exit = Edit->OnExit;
  Edit->OnExit = [this, Edit, exit](TObject* Sender) {
    if (exit) exit(Sender);
    // The form names the control the focus goes to before the one it leaves
    // hears of it.
    TCustomForm* form = GetParentForm(Edit);
    TWinControl* next = form ? form->ActiveControl() : nullptr;
    const bool toNeighbour =
        Together && (FTurningPage || (next && next != Edit &&
                                      (std::find(FWatched.begin(), FWatched.end(), next) != FWatched.end() ||
                                       std::find(FPassages.begin(), FPassages.end(), next) != FPassages.end())));
    if (!toNeighbour && !FRefusedAsTyped) Apply();
  };
  TKeyEvent keyDown = Edit->OnKeyDown;
  Edit->OnKeyDown = [this, keyDown](TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE && Shift == TShiftState{}) Discard();
    if (keyDown) keyDown(Sender, Key, Shift);
  };
}

void TTypedValues::WatchWindow(TCustomForm* Window) {
  TNotifyEvent deactivate = Window->OnDeactivate;
  Window->OnDeactivate = [this, deactivate](TObject* Sender) {
    // The box of a refusal, and its closing, take the activation from the
    // window: the same pair, refused and kept as typed, is not refused
    // again for it, box after box. A command still asks for it.
    if (!FRefusedAsTyped) Apply();
    if (deactivate) deactivate(Sender);
  };
}

void TTypedValues::WatchPages(TPageControl* Pages) {
  FPassages.push_back(Pages);
  TTabChangingEvent changing = Pages->OnChanging;
  Pages->OnChanging = [this, changing](TObject* Sender, bool& Allow) {
    if (changing) changing(Sender, Allow);
    FTurningPage = Allow;
  };
  TNotifyEvent change = Pages->OnChange;
  Pages->OnChange = [this, change](TObject* Sender) {
    FTurningPage = false;
    if (change) change(Sender);
  };
}

bool TTypedValues::Typed(const TEdit* Edit) const {
  return std::find(FTyped.begin(), FTyped.end(), Edit) != FTyped.end();
}

bool TTypedValues::Apply() {
  if (FApplying || FTyped.empty() || !OnApply) return true;
  FApplying = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FApplying};
  TEdit* last = FTyped.back();
  const String lastText = last->Text();
  const bool ok = OnApply();
  // Taken or refused, the fields now show what the drawing holds.
  FTyped.clear();
  FRefusedAsTyped = false;
  if (!ok && Together) KeepLastTyped(last, lastText);
  return ok;
}

void TTypedValues::KeepLastTyped(TEdit* Edit, const String& Text) {
  // Setting the text marks the field as typed again, for the window too.
  if (Edit->Text() != Text) Edit->SetText(Text);
  if (!Typed(Edit)) FTyped.push_back(Edit);
  FRefusedAsTyped = true;
}

void TTypedValues::Confirm(const std::function<bool()>& Ok) {
  if (FApplying) {
    Ok();
    return;
  }
  FApplying = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FApplying};
  TEdit* last = FTyped.empty() ? nullptr : FTyped.back();
  const String lastText = last ? last->Text() : String();
  const bool ok = Ok();
  FTyped.clear();
  FRefusedAsTyped = false;
  if (!ok && Together && last) KeepLastTyped(last, lastText);
}

bool TTypedValues::Discard() {
  if (FApplying || FTyped.empty() || !OnDiscard) return false;
  OnDiscard();
  FTyped.clear();
  FRefusedAsTyped = false;
  return true;
}

bool TTypedValues::ApplyQuietly() {
  if (FApplying || FTyped.empty() || !OnApply) return true;
  std::vector<std::pair<TEdit*, String>> typed;
  for (TEdit* e : FTyped) typed.emplace_back(e, e->Text());
  bool ok = false;
  {
    platform::QuietMessageBoxes quiet;
    ok = Apply() && quiet.Count() == 0;
  }
  if (ok) return true;
  // Setting a text marks its field as typed again.
  for (auto& [edit, text] : typed)
    if (edit->Text() != text || !Typed(edit)) {
      edit->SetText(text);
      if (!Typed(edit)) FTyped.push_back(edit);
    }
  return false;
}

String RadiusNoteText(const String& Axis) { return FormatMessageOr(470, u"%s: radius, not diameter", {Axis}); }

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

namespace {
// The right column holds the coordinate window and the points window below
// the coordinate window's tallest panel (the arc-arc-arc construction's
// nineteen rows and the radius note); it is as wide as the wider of them. The left column holds
// the layers window (220 high) and the properties window below it.
constexpr Integer kRightColumnWidth = 260, kCoordinatesTallest = 20 * 22 + 8 + 65, kLayersHeight = 220;
// Room the window manager's caption and borders take around a window, and
// the gap between windows and from the edge.
constexpr Integer kFrame = 30, kGap = 8;
}  // namespace

TRect TToolWindowHost::ToolRoom() { return Screen ? Screen->WorkAreaRect() : Rect(0, 0, 1024, 768); }

TPoint DefaultToolPlace(TToolPlace Place, const TRect& Room, Integer Width, Integer Height) {
  // Each column begins at the room's top, with the window manager's caption
  // inside the room.
  Integer right = Room.Right - kGap, top = kFrame;
  switch (Place) {
    case tpCoordinates: break;
    case tpPoints: top += kCoordinatesTallest + kFrame + kGap; break;
    case tpLayers: right -= kRightColumnWidth + kGap; break;
    case tpProperties: right -= kRightColumnWidth + kGap; top += kLayersHeight + kFrame + kGap; break;
  }
  // In a small room a window moves up and left to stay inside it rather
  // than beyond its edge, but never above its top.
  top = std::max<Integer>(Room.Top + kFrame, std::min<Integer>(Room.Top + top, Room.Bottom - Height));
  const Integer left = std::max<Integer>(Room.Left, right - Width);
  return Point(left, top);
}

TPoint ToolPlaceClearOfControls(const TRect& Window, const TRect& Main, const TRect& Room) {
  const Integer frameTop = Window.Top - kFrame;
  const bool over = Window.Left < Main.Right && Main.Left < Window.Right && frameTop < Room.Top &&
                    Main.Top < Window.Bottom;
  if (!over) return Point(Window.Left, Window.Top);
  return Point(Window.Left, Room.Top + kFrame);
}

void PlaceAtRightEdge(TCustomForm* Window, TToolPlace Place) {
  const TPoint at = DefaultToolPlace(Place, Screen->WorkAreaRect(), Window->Width(), Window->Height());
  Window->SetLeft(at.X);
  Window->SetTop(at.Y);
}
