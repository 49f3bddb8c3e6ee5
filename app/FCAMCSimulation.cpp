// The CAM programming centre's "Simulation" page: the playback of the
// listing drawn from the backplot's point lists.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/FCADMain.h"
#include "app/FCAMC.h"
#include "app/FSimulationSetup.h"
#include "classlib/SysUtils.h"
#include "core/Enviroment.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "classlib/ComCtrls.h"

namespace {
TPoint P(const oMousePoint& p) { return TPoint{p.x, p.y}; }

Int64 NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool EmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect Union(const TRect& a, const TRect& b) {
  if (EmptyRect(a)) return b;
  if (EmptyRect(b)) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// The rectangle around the points, a few pixels wider on every side (pen
// ends, the symbol's caption).
TRect Around(const std::vector<TPoint>& pts, Integer pad) {
  if (pts.empty()) return TRect{0, 0, 0, 0};
  TRect r{pts[0].X, pts[0].Y, pts[0].X, pts[0].Y};
  for (const TPoint& p : pts) {
    r.Left = std::min(r.Left, p.X);
    r.Top = std::min(r.Top, p.Y);
    r.Right = std::max(r.Right, p.X);
    r.Bottom = std::max(r.Bottom, p.Y);
  }
  return TRect{r.Left - pad, r.Top - pad, r.Right + pad + 1, r.Bottom + pad + 1};
}

// A listing line's own number ("N140"), when it begins with one.
String SequenceNumberOf(const String& Line) {
  const size_t i = Line.find_first_not_of(u" \t");
  if (i == String::npos || (Line[i] != u'N' && Line[i] != u'n')) return String();
  size_t j = i + 1;
  while (j < Line.size() && Line[j] >= u'0' && Line[j] <= u'9') ++j;
  return j > i + 1 ? Line.substr(i, j - i) : String();
}

// The lines a text takes when it is broken between words to the width.
Integer WrappedLines(TCanvas* Canvas, const String& Text, Integer Width) {
  Integer lines = 1;
  String line;
  size_t start = 0;
  while (start <= Text.size()) {
    size_t end = Text.find(u' ', start);
    if (end == String::npos) end = Text.size();
    const String word = Text.substr(start, end - start);
    const String longer = line.empty() ? word : line + u" " + word;
    if (!line.empty() && Canvas->TextWidth(longer) > Width) {
      ++lines;
      line = word;
    } else {
      line = longer;
    }
    // A word wider than the line is broken within itself.
    lines += Canvas->TextWidth(word) / std::max(Width, 1);
    start = end + 1;
  }
  return lines;
}

// The tools the setup window's "Display X knife" and "Display A knife" show:
// the fitted view is fitted to them.
void TakeShownTools(TBackplot& bp) {
  bp.ShowX = !FSimulationSetup || FSimulationSetup->CheckBox1->Checked();
  bp.ShowA = FSimulationSetup && FSimulationSetup->CheckBox2->Checked();
}
}  // namespace

TSimulationInputs TFCAMC::SimulationInputs() const {
  TSimulationInputs in;
  if (FSimulationSetup) {
    // The window's fields as typed; one that holds no number (the window
    // closed without OK) keeps the setting it stands for.
    const oEnviroment* env = FSimulationSetup->Env;
    auto typed = [](const TEdit* e, Extended setting) {
      double v = 0;
      return TypedTextToFloat(e->Text(), v) ? Extended(v) : setting;
    };
    in.StartZ = typed(FSimulationSetup->Edit1, env ? env->simStartZ : in.StartZ);
    in.StartX = typed(FSimulationSetup->Edit2, env ? env->simStartX : in.StartX);
    in.XADistance = typed(FSimulationSetup->Edit3, env ? env->simXADist : in.XADistance);
    in.UseRefPoint = FSimulationSetup->CheckBox3->Checked();
  }
  // The drawing's turning mode, unit and reference point come with the
  // setup built of the drawing as the compilation builds it
  // (CompilationSetup).
  // The listing is read as the compilation that wrote it reads it back.
  in.AssumeDiameters = LastResult.AssumeDiameters;
  in.ToolDistances = LastResult.ToolDistances;
  return in;
}

TBackplotProgress TFCAMC::Progress() {
  TBackplotProgress p;
  p.OnProgress = [this](Integer position, Integer maximum) {
    // The bar and the pending messages every few hundred steps: a long
    // listing would spend its time repainting otherwise.
    if (position % 256 != 0) return;
    PB->SetMax(std::max(maximum, 1));
    PB->SetPosition(position);
    Compilation_lbl->SetCaption(IntToStr(position));
    Application->ProcessMessages();
  };
  return p;
}

void TFCAMC::TabSheet3Show() {
  if (FBusy) return;
  TFCADMain* w = ActiveDrawing();
  if (!w || !w->DC) return;
  {
    // The preparation lets messages through: nothing else may start
    // meanwhile, and the playback of the old points stops.
    TBusyScope busy(this);
    PauseBtn->SetEnabled(false);
    StartBtn->SetEnabled(false);
    ZoomTo100->SetEnabled(false);
    BP.Zoomed = false;
    BP.ZoomOutMode = false;
    BP.ZoomHistory.clear();
    zoompovolen = true;
    const TSimulationInputs inputs = SimulationInputs();
    PB->SetVisible(true);
    try {
      const machining::Setup setup = CompilationSetup(*w);
      SimulateProgram(BP, *cncprogram, setup, inputs, Progress());
      // The note takes its room before the picture is measured.
      ShowSimulationStop();
      if (inputs.UseRefPoint && FSimulationSetup) {
        FSimulationSetup->Edit1->SetText(FloatToText(250, static_cast<double>(BP.StartPoint.x)));
        FSimulationSetup->Edit2->SetText(FloatToText(250, static_cast<double>(BP.StartPoint.y)));
      }
      SetBackplotStock(BP, setup);
      SizeBitmaps();
      TakeShownTools(BP);
      RasterisePaths(BP, Im->Width(), Im->Height(), false, Progress());
    } catch (Exception&) {
      // Nothing to play: the page waits for the next preparation.
      BP.N = 0;
      BP.PointsX.clear();
      BP.PointsA.clear();
    }
    ResetProgress();
  }
  FPrepared = true;
  ShowSimulationStop();
  StartBtn->SetEnabled(true);
  ZoomTo100->SetEnabled(true);
}

void TFCAMC::StartBtnClick() {
  if (FBusy || m->Count() == 0 || BP.N <= 0) return;
  FirstRun = false;
  povoleno = true;
  if (FSimulationSetup && FSimulationSetup->CheckBox3->Checked()) {
    FSimulationSetup->Edit1->SetText(FloatToText(250, static_cast<double>(BP.StartPoint.x)));
    FSimulationSetup->Edit2->SetText(FloatToText(250, static_cast<double>(BP.StartPoint.y)));
  }
  Timer->SetEnabled(true);
  BP.Current = -1;
  paused = false;
  PB->SetMax(std::max(BP.N, 1));
  PB->SetPosition(0);
  PB->SetVisible(true);
  ClearBackplot();
  CopyToPicture();
  FSymbols = TRect{0, 0, 0, 0};
  FLastTick = NowMs();
  PauseBtn->SetEnabled(true);
}

void TFCAMC::TimerTimer() {
  if (FBusy) {
    Timer->SetEnabled(false);
    return;
  }
  auto finish = [this] {
    Timer->SetEnabled(false);
    PauseBtn->SetEnabled(false);
    PB->SetPosition(0);
    PB->SetVisible(false);
  };
  if (BP.N == 0) {
    finish();
    return;
  }
  PB->SetPosition(BP.Current);
  // The speed is points per millisecond: a tick that comes late draws the
  // points of the milliseconds it missed (at most a tenth of a second's).
  const Int64 now = NowMs();
  const Int64 elapsed = std::clamp<Int64>(now - FLastTick, 1, 100);
  FLastTick = now;
  const Integer krok = Setup ? std::max(Setup->krok, 1) : 10;
  TRect dirty = Union(DrawSegments(static_cast<Integer>(krok * elapsed)), FSymbols);
  CopyToPicture(dirty);
  if (BP.Current < BP.N) {
    FSymbols = DrawToolsAt(BP.Current);
  } else {
    finish();
    FSymbols = DrawToolsAt(BP.N);
  }
}

void TFCAMC::PauseBtnClick() {
  if (FBusy) return;
  FLastTick = NowMs();
  Timer->SetEnabled(paused);
  paused = !paused;
}

void TFCAMC::TrackChange() {
  if (Setup) Setup->krok = Track->Position();
}

void TFCAMC::ZoomTo100Click() {
  if (FBusy) return;
  povoleno = true;
  StartBtn->SetEnabled(false);
  ZoomTo100->SetEnabled(false);
  PauseBtn->SetEnabled(false);
  {
    // Rasterising lets messages through; a preparation or compilation
    // started meanwhile would rebuild the paths under it.
    TBusyScope busy(this);
    BP.Zoomed = false;
    BP.ZoomOutMode = false;
    BP.ZoomHistory.clear();
    SizeBitmaps();
    ClearBackplot();
    try {
      TakeShownTools(BP);
      RasterisePaths(BP, Im->Width(), Im->Height(), false, Progress());
    } catch (Exception&) {
      BP.N = 0;
      BP.PointsX.clear();
      BP.PointsA.clear();
    }
    BP.Current = -1;
    DrawSegments(BP.N + 1);
    CopyToPicture();
    ResetProgress();
  }
  StartBtn->SetEnabled(true);
  ZoomTo100->SetEnabled(true);
}

void TFCAMC::SimulationSetupClick() {
  if (FBusy || !FSimulationSetup) return;
  // The setup window opens just beside the button.
  TPoint at = SimulationSetup->ClientToScreen(TPoint{SimulationSetup->Width(), 0});
  FSimulationSetup->SetLeft(at.X);
  FSimulationSetup->SetTop(at.Y);
  // OK prepares a playback itself when the listing holds lines; a closed
  // window with a changed distance prepares one here.
  FSimulationSetup->ShowModal();
  if (FSimulationSetup->ModalResult() != mrOk && FSimulationSetup->zmenadistance && m->Count() > 0) TabSheet3Show();
}

void TFCAMC::ShowSimulationStop() {
  if (BP.StoppedAt < 0) {
    if (!FSetupNote.empty()) SimNoteLbl->SetCaption(FSetupNote);
    FSetupNote.clear();
    SimNoteLbl->Font()->SetColor(clWindowText);
    SimNoteLbl->SetShowHint(false);
    SimNoteLbl->SetVisible(false);
    PlaceSimulationNote();
    return;
  }
  if (FSetupNote.empty()) FSetupNote = SimNoteLbl->Caption();
  const Integer line = BP.StoppedAt;
  String text = line < cncprogram->Count() ? cncprogram->Strings(line) : String();
  // The line as the CNC program page shows it: by its own number, or else
  // by its row there, below the rows that say why the listing was refused.
  // The generator's own error lines are not on the page: its first row
  // says the same.
  String name = SequenceNumberOf(text);
  if (FListingFirstRow > 0 && line >= m->Count() - FListingFirstRow) {
    name = u"1";
    text = m->Items()->Strings(0);
  } else if (name.empty()) {
    name = IntToStr(line + 1 + std::max(FListingFirstRow, 0));
  }
  SimNoteLbl->SetCaption(
      FormatMessageOr(592, u"The simulation stops at line %s, which the control refuses: %s", {name, text}));
  SimNoteLbl->Font()->SetColor(clRed);
  SimNoteLbl->SetHint(SimNoteLbl->Caption());
  SimNoteLbl->SetShowHint(true);
  SimNoteLbl->SetVisible(true);
  PlaceSimulationNote();
}

void TFCAMC::PlaceSimulationNote() {
  if (!SimNoteLbl || !SimBar) return;
  constexpr Integer kLeft = 490, kTop = 10, kBar = 36;
  const Integer width = std::max(SimBar->ClientWidth() - kLeft - 8, 200);
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.Canvas()->Font()->Assign(SimNoteLbl->Font());
  const Integer lineHeight = std::max(measure.Canvas()->TextHeight(u"Xg"), 12);
  const Integer lines = SimNoteLbl->Visible() ? WrappedLines(measure.Canvas(), SimNoteLbl->Caption(), width) : 1;
  SimNoteLbl->SetBounds(kLeft, kTop, width, lines * lineHeight);
  const Integer bar = std::max(kBar, kTop + lines * lineHeight + 8);
  if (SimBar->Height() != bar) SimBar->SetHeight(bar);
}

// ---- drawing ------------------------------------------------------------------------------------

void TFCAMC::ClearBackplot() {
  TCanvas* c = Offscreen->Canvas();
  c->Brush()->SetColor(clWhite);
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(TRect{0, 0, Offscreen->Width(), Offscreen->Height()});
}

void TFCAMC::CopyToPicture() {
  if (Im->Width() <= 0 || Im->Height() <= 0) return;
  Im->Canvas()->Draw(0, 0, Offscreen.get());
  Im->Invalidate();
}

void TFCAMC::CopyToPicture(const TRect& Part) {
  const TRect r{std::max(Part.Left, 0), std::max(Part.Top, 0), std::min(Part.Right, Offscreen->Width()),
                std::min(Part.Bottom, Offscreen->Height())};
  if (EmptyRect(r)) return;
  Im->Canvas()->CopyRect(r, Offscreen->Canvas(), r);
  Im->Invalidate();
}

TRect TFCAMC::DrawSegments(Integer Count) {
  TakeShownTools(BP);
  const bool showX = BP.ShowX, showA = BP.ShowA;
  // The axis goes under the moves: drawn once, when the trace begins (the
  // bitmap is fresh, or every point is drawn again), so that no later tick
  // paints it over a move along the axis, such as drilling.
  const bool fromStart = BP.Current < 0;
  const std::vector<TBackplotSegment> segs = DrawPathSegments(BP, Count, showX, showA);
  TCanvas* c = Offscreen->Canvas();
  std::vector<TPoint> ends;
  if (fromStart) {
    const Integer row = BackplotAxisRow(BP);
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetStyle(psDashDot);
    c->MoveTo(0, row);
    c->LineTo(Offscreen->Width(), row);
    ends.push_back(TPoint{0, row});
    ends.push_back(TPoint{Offscreen->Width(), row});
  }
  c->Pen()->SetStyle(psSolid);
  for (const TBackplotSegment& s : segs) {
    ends.push_back(P(s.from));
    ends.push_back(P(s.to));
    c->Pen()->SetColor(s.tool == 0 ? (Setup ? Setup->ColorFirstKnife : clRed)
                                   : (Setup ? Setup->ColorSecondKnife : clBlue));
    c->MoveTo(s.from.x, s.from.y);
    c->LineTo(s.to.x, s.to.y);
  }
  return Around(ends, 2);
}

TRect TFCAMC::DrawToolsAt(Integer Index) {
  TakeShownTools(BP);
  const bool showX = BP.ShowX, showA = BP.ShowA;
  const Extended angle = Env ? Env->simKnifeTurning : 0;
  TCanvas* c = Im->Canvas();
  std::vector<TPoint> drawn;
  const TColor pen = c->Pen()->Color(), brush = c->Brush()->Color();
  const TBrushStyle brushStyle = c->Brush()->Style();
  for (const TToolSymbol& s : DrawTools(BP, Index, angle, showX, showA)) {
    std::vector<TPoint> corners;
    for (const oMousePoint& p : s.corners) corners.push_back(P(p));
    drawn.insert(drawn.end(), corners.begin(), corners.end());
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(TColor(0x808080));
    c->Brush()->SetStyle(bsSolid);
    c->Polygon(corners);
    c->Font()->SetColor(clWhite);
    c->Font()->SetSize(8);
    c->Brush()->SetStyle(bsClear);
    const String text(1, s.caption);
    const TSize size = c->TextExtent(text);
    c->TextOut(s.captionCentre.x - size.cx / 2 + 1, s.captionCentre.y - size.cy / 2, text);
  }
  c->Pen()->SetColor(pen);
  c->Brush()->SetColor(brush);
  c->Brush()->SetStyle(brushStyle);
  Im->Invalidate();
  return Around(drawn, 8);
}

void TFCAMC::SizeBitmaps() {
  const Integer W = std::max(Im->Width(), 1), H = std::max(Im->Height(), 1);
  if (Offscreen->Width() != W || Offscreen->Height() != H) Offscreen->SetSize(W, H);
  TBitmap* shown = Im->Picture()->Bitmap();
  if (shown->Width() != W || shown->Height() != H) shown->SetSize(W, H);
}

void TFCAMC::ImResize() {
  SizeBitmaps();
  if (BP.N > 0 && !Timer->Enabled() && !FirstRun && !FBusy) {
    const Integer keep = BP.Current;
    BP.Current = -1;
    DrawSegments(BP.N + 1);
    BP.Current = keep;
    CopyToPicture();
  }
}

// ---- zooming ------------------------------------------------------------------------------------

void TFCAMC::ImMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  xxRight = Button == mbRight && !Shift.Contains(ssLeft);
  if (xxRight || !zoompovolen || FBusy) return;
  xxLeft = Button == mbLeft;
  if (!Timer->Enabled() && povoleno) {
    BP.Zoomed = true;
    FPress = oMousePoint{X, Y};
    BP.ZoomStart = FPress;
    BP.ZoomEnd = FPress;
  }
}

void TFCAMC::ImMouseMove(TShiftState Shift, Integer X, Integer Y) {
  Im->SetCursor(Shift.Contains(ssCtrl) ? TCursor(crZoomOut) : TCursor(crZoomIn));
  const bool onlyLeft = Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle);
  if (!onlyLeft || Timer->Enabled() || !povoleno || FBusy || !zoompovolen) return;
  CopyToPicture();
  TCanvas* c = Im->Canvas();
  c->Pen()->SetColor(TColor(0x808080));
  c->Pen()->SetStyle(psDot);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(FPress.x, FPress.y, X, Y);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetStyle(bsSolid);
  Im->Invalidate();
}

void TFCAMC::ImMouseUp(TMouseButton, TShiftState Shift, Integer X, Integer Y) {
  if (xxRight || !zoompovolen || FBusy) return;
  const bool ctrl = Shift == TShiftState{ssCtrl};
  if (!ctrl && !(BP.Zoomed && !Timer->Enabled() && povoleno)) return;
  BP.Width = Im->Width();
  BP.Height = Im->Height();
  BackplotMouseZoom(BP, FPress, oMousePoint{X, Y}, ctrl, xxLeft && Shift.Contains(ssCtrl));
  if (BackplotZoomRefused(BP, BP.ZoomStart, BP.ZoomEnd, ctrl)) {
    const Integer keep = BP.Current;
    BP.Current = -1;
    DrawSegments(BP.N + 1);
    BP.Current = keep;
    CopyToPicture();
    return;
  }
  TBusyScope busy(this);
  SizeBitmaps();
  ClearBackplot();
  zoompovolen = false;
  PB->SetVisible(true);
  try {
    TakeShownTools(BP);
    RasterisePaths(BP, Im->Width(), Im->Height(), true, Progress());
  } catch (Exception&) {
  }
  BP.Current = -1;
  if (BP.N > 0) DrawSegments(BP.N + 1);
  CopyToPicture();
  ResetProgress();
  zoompovolen = true;
}
