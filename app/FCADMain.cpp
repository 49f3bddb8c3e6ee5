#include "app/FCADMain.h"
#include "app/Documents.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "classlib/FileSys.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawRender.h"
#include "platform/MessageBox.h"

namespace {

constexpr Word kCtrl = 17;
constexpr Word kEnter = 13;
constexpr Word kEscape = 27;

bool Buttons(TShiftState s) { return s.Contains(ssLeft) || s.Contains(ssRight); }

// Every drawing window gets a name of its own, so that each keeps its own
// placement section.
Integer NextWindowNumber = 1;

}  // namespace

void TDrawingImage::Paint() {
  if (!Drawing) return;
  if (TDrawRender* r = DrawRenderOf(*Drawing))
    if (r->Picture()) Canvas()->Draw(0, 0, r->Picture());
}

void TDrawingImage::InvalidateRects(const std::vector<TRect>& Rects) {
  if (!Parent() || !Visible() || !Parent()->HandleAllocated()) return;
  const TRect bounds = BoundsRect();
  for (TRect r : Rects) {
    OffsetRect(r, bounds.Left, bounds.Top);
    TRect shown{};
    if (IntersectRect(shown, r, bounds)) InvalidateRect(Parent()->Handle(), &shown, false);
  }
}

namespace {

// The smallest rectangle holding the points, widened by Margin on every
// side (right and bottom edges outside).
struct TPixelBox {
  bool empty = true;
  Integer left = 0, top = 0, right = 0, bottom = 0;
  void Add(Integer x, Integer y) {
    if (empty) {
      left = right = x;
      top = bottom = y;
      empty = false;
      return;
    }
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  void Add(const oMousePoint& p) { Add(p.x, p.y); }
  TRect Widened(Integer Margin) const { return Rect(left - Margin, top - Margin, right + Margin + 1, bottom + Margin + 1); }
};

TRect SquareAround(const oMousePoint& p, Integer HalfSize) {
  return Rect(p.x - HalfSize, p.y - HalfSize, p.x + HalfSize + 1, p.y + HalfSize + 1);
}

}  // namespace

std::vector<TRect> StaleDragArea(const TDrawCurve& dc) {
  const Integer p = 2 * (dc.Setup ? dc.Setup->PointSize : 0);
  const TRect whole = Rect(0, 0, dc.Width, dc.Height);
  if (dc.PointPress) {
    if (dc.DrawWhich == 7) {
      // The move tool shifts the whole span: the strip between the markers.
      TPixelBox box;
      box.Add(dc.Left.x, 0);
      box.Add(dc.Right.x, dc.Height - 1);
      return {box.Widened(p)};
    }
    // Per tool: the arc centres that are not shown, and the points whose
    // arcs bulge up or down by up to half the distance to a neighbour.
    struct TAllowance {
      Integer point;
      std::vector<std::pair<Integer, Integer>> pairs;
    };
    std::vector<Integer> centres;
    std::vector<TAllowance> allowances;
    switch (dc.DrawWhich) {
      case 2: centres = {2}; allowances = {{0, {{0, 1}}}, {1, {{0, 1}}}}; break;
      case 3: centres = {3}; allowances = {{1, {{1, 2}}}, {2, {{1, 2}}}}; break;
      case 4: centres = {2, 5}; allowances = {{0, {{0, 1}}}, {1, {{0, 1}, {1, 4}}}, {4, {{1, 4}}}}; break;
      case 5:
        centres = {2, 5, 8};
        allowances = {{0, {{0, 1}}}, {1, {{0, 1}, {1, 4}}}, {4, {{1, 4}, {4, 7}}}, {7, {{4, 7}}}};
        break;
      case 6: centres = {2, 6}; allowances = {{0, {{0, 1}}}, {1, {{0, 1}}}, {4, {{4, 5}}}, {5, {{4, 5}}}}; break;
      default: break;
    }
    const Integer n = std::min<Integer>(dc.HowManyPoints, static_cast<Integer>(dc.MPoints.size()));
    auto point = [&](Integer k) { return dc.MPoints[static_cast<size_t>(k)]; };
    TPixelBox box;
    box.Add(point(0));
    for (Integer k = 0; k < n; ++k)
      if (std::find(centres.begin(), centres.end(), k) == centres.end()) box.Add(point(k));
    for (const TAllowance& al : allowances) {
      if (al.point >= n) continue;
      Integer a = 0;
      for (const auto& [i, j] : al.pairs)
        if (i < n && j < n)
          a = std::max<Integer>(a, static_cast<Integer>(std::lround(std::abs(point(i).x - point(j).x) / 2.0)));
      box.Add(point(al.point).x, point(al.point).y - a);
      box.Add(point(al.point).x, point(al.point).y + a);
    }
    std::vector<TRect> area{box.Widened(p)};
    if (dc.DrawWhich == 2 && n > 2) area.push_back(SquareAround(point(2), p));
    if (dc.DrawWhich == 3 && n > 3) area.push_back(SquareAround(point(3), p));
    return area;
  }
  if (dc.PointKnifePress) {
    const oLCObject& layer = dc.EditedLayer();
    if (layer.empty() || (dc.WhichKnifePoint != 1 && dc.WhichKnifePoint != 2)) return {whole};
    const bool left = dc.WhichKnifePoint == 1;
    TPixelBox box;
    box.Add(dc.Knife[left ? 0 : 1]);
    box.Add(dc.SizeToPixel(left ? layer.front().EndPoint : layer.back().StartPoint));
    return {box.Widened(p)};
  }
  if (dc.RBPress) return {SquareAround(dc.SizeToPixel(dc.ReferencniBod), 2 * p)};
  if (dc.BorderPress) {
    // The marker lines are one pixel wide: three columns around each.
    return {Rect(dc.Left.x - 1, 0, dc.Left.x + 2, dc.Height), Rect(dc.Right.x - 1, 0, dc.Right.x + 2, dc.Height)};
  }
  return {};
}

TFCADMain::TFCADMain(TComponent* AOwner, TDrawingHost* Host) : TForm(AOwner), FHost(Host) {}

// The image and the undo history must not reach the drawing this window
// frees; the owned components go before the destructor's body runs.
void TFCADMain::BeforeDestruction() {
  if (Im) Im->Drawing = nullptr;
  if (FUndo) FUndo->Drawing = nullptr;
  TForm::BeforeDestruction();
}

TFCADMain::~TFCADMain() {
  delete DC;
  DC = nullptr;
  dest = true;
}

void TFCADMain::CreateComponents() {
  SetName(u"FCAD" + IntToStr(NextWindowNumber++));
  SetFormStyle(fsMDIChild);
  SetCaption(u"FCAD");
  SetKeyPreview(true);
  Constraints()->SetMinWidth(115);
  Constraints()->SetMinHeight(115);
  Im = new TDrawingImage(this);
  Im->SetName(u"Im");
  Im->SetParent(this);
  Im->SetAlign(alClient);
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnKeyUp = [this](TObject* s, Word& k, TShiftState sh) { FormKeyUp(s, k, sh); };
  OnActivate = [this](TObject*) {
    double_ = false;
    FHost->DrawingActivated(this);
    UndoReload();
  };
  OnDeactivate = [this](TObject*) {
    FEnterDown = FEscapeDown = false;
    FHost->DrawingDeactivated(this);
  };
  OnMouseWheel = [this](TObject*, TShiftState, Integer Delta, TPoint At, bool& Handled) {
    Handled = WheelZoom(Delta, At);
  };
  Im->OnDblClick = [this](TObject* s) { ImDblClick(s); };
  Im->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
    ImMouseDown(s, b, sh, x, y);
  };
  Im->OnMouseMove = [this](TObject* s, TShiftState sh, Integer x, Integer y) { ImMouseMove(s, sh, x, y); };
  Im->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, Integer x, Integer y) {
    ImMouseUp(s, b, sh, x, y);
  };
  // The drawing's cursors belong to the drawing: elsewhere the usual arrow.
  Im->OnMouseLeave = [](TObject*) { Screen->SetCursor(crDefault); };
  for (Integer slot = 1; slot <= 3; ++slot)
    LoadCursorIntoSlot(slot, FHost->CursorFolder() + CursorFileName(slot));
  UndoEngineStart();
  // A window without a place kept from an earlier run opens at a usable
  // size, cascaded from the active one.
  if (!HasFormPlacement(FHost->PlacementIni(), this)) SetPosition(poDefault);
  RestoreFormPlacement(FHost->PlacementIni(), this);
}

void TFCADMain::SetDrawing(std::unique_ptr<TDrawCurve> Drawing) {
  delete DC;
  DC = Drawing.release();
  Im->Drawing = DC;
  FUndo->Drawing = DC;
  Refit();
}

void TFCADMain::Refit() {
  if (dest || !DC) return;
  Integer w = Im->Width() > 0 ? Im->Width() : ClientWidth();
  Integer h = Im->Height() > 0 ? Im->Height() : ClientHeight();
  if (w <= 0 || h <= 0) return;
  DC->Width = w;
  DC->Height = h;
  DC->ResizeImage(w, h);
  DC->ResizeBitmaps();
  if (DC->Zoom)
    DC->SetScaleZoom(false);
  else
    DC->SetScale();
  DC->DrawProduct();
  ShowPicture();
}

void TFCADMain::ShowPicture() {
  if (!DC) return;
  DC->CopyBitmapToImage();
  DC->Draw();
  Im->Invalidate();
}

// ---- undo ------------------------------------------------------------------

void TFCADMain::UndoEngineStart() {
  FUndo = std::make_unique<TUndoHistory>(FHost->UndoFolder(), NewUndoPrefix());
  FUndo->Drawing = DC;
  FUndo->SettingInch = [this] { return FHost->Setup() && FHost->Setup()->Inch; };
  FUndo->OnLoaded = [this] {
    Refit();
    modified = true;
    // The markers sit on the loaded contour before the tool windows show
    // them, not one step later.
    SnapMarkers();
    FHost->DrawingReloaded(this);
  };
  FUndo->OnRefresh = [this] { UndoReload(); };
  FUndo->OnLost = [this](const String& text) {
    MessageBox(Handle(), text, GetMessageText(225), MB_OK | MB_ICONWARNING);
  };
  UndoReload();
}

void TFCADMain::UndoReload() {
  SnapMarkers();
  if (FHost) FHost->DrawingStateChanged(this);
}

void TFCADMain::SnapMarkers() {
  if (DC && !dest) {
    DC->Test(DC->LeftReal, true);
    DC->Test(DC->RightReal, false);
    DC->LeftPointReal = DC->LeftReal;
    DC->RightPointReal = DC->RightReal;
    DC->Left = DC->SizeToPixel(DC->LeftReal);
    DC->Right = DC->SizeToPixel(DC->RightReal);
  }
}

void TFCADMain::SaveNextStep() { FUndo->SaveNextStep(); }
void TFCADMain::UndoLoadBefore() { FUndo->UndoLoadBefore(); }
void TFCADMain::UndoLoadAfter() { FUndo->UndoLoadAfter(); }
void TFCADMain::SaveCheckPoint() { FUndo->SaveCheckPoint(); }
void TFCADMain::LoadCheckPoint() { FUndo->LoadCheckPoint(); }
void TFCADMain::RemoveAllUndoSaves() { FUndo->RemoveAllUndoSaves(); }

// ---- wheel zoom ------------------------------------------------------------

// The wheel zooms about the point under the pointer: that point of the
// drawing stays where it is, as in every drawing program. A notch is the
// zoom buttons' step; the zoom stops where they stop, and zooming out ends
// while the stock is still a twentieth of the window wide.
bool TFCADMain::WheelZoom(Integer WheelDelta, const TPoint& ScreenPos) {
  if (!DC || dest || !Im || WheelDelta == 0) return false;
  const TPoint p = Im->ScreenToClient(ScreenPos);
  if (p.X < 0 || p.Y < 0 || p.X >= Im->Width() || p.Y >= Im->Height()) return false;
  TDrawCurve& dc = *DC;
  const Extended s = dc.Scale * std::pow(1.2L, WheelDelta / 120.0L);
  const Extended limit = 10000 * (dc.Setup && dc.Setup->Inch ? 25.4L : 1.0L);
  if (!(s < limit) || dc.WHCad.width * s < dc.Width / 20.0L) return true;
  const oMyPoint at = dc.PixelToSize(oMousePoint{p.X, p.Y});
  const Extended grown = s / dc.Scale;
  dc.Scale = s;
  dc.margin = static_cast<Integer>(std::lround(p.X - at.x * s));
  dc.CenterLiney = p.Y + at.y * s;
  dc.centerLinex = dc.CelniSoustruzeni ? dc.margin : dc.WHCad.width * s / 2 + dc.margin;
  dc.Limit *= grown;
  dc.Zoom = true;
  // Every pixel position the drawing keeps follows the new scale.
  dc.Left = dc.SizeToPixel(dc.LeftReal);
  dc.Right = dc.SizeToPixel(dc.RightReal);
  const oLCObject& layer = dc.EditedLayer();
  if (!layer.empty()) {
    dc.Knife[0] = dc.SizeToPixel(layer.front().StartPoint);
    dc.Knife[1] = dc.SizeToPixel(layer.back().EndPoint);
  }
  const size_t n = static_cast<size_t>(std::clamp<Integer>(dc.HowManyPoints, 0, static_cast<Integer>(dc.MPoints.size())));
  for (size_t k = 0; k < n; ++k) dc.MPoints[k] = dc.SizeToPixel(dc.MPointsReal[k]);
  dc.setscaleSpindle();
  dc.DrawProduct();
  ShowPicture();
  return true;
}

// ---- window ----------------------------------------------------------------

void TFCADMain::FormResize(TObject*) {
  if (dest || !DC) return;
  Refit();
  ImMouseMove(this, TShiftState{ssMiddle}, 0, 0);
}

void TFCADMain::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (!modified) return;
  String text = GetMessageText(4) + u" \"" + ExtractFileName(Caption()) + u"\" " + GetMessageText(11);
  int answer = MessageBox(Handle(), text, GetMessageText(3),
                          MB_YESNOCANCEL | MB_ICONINFORMATION);
  if (answer == IDCANCEL) {
    CanClose = false;
  } else if (answer == IDYES) {
    // Only a drawing that really reached its file may close.
    CanClose = FHost->SaveDrawing(this);
  } else if (!ulozeno && IsUntouchedPlaceholder(Caption())) {
    // A never-saved drawing's provisional file holds nothing but its CAM
    // programs. A file that another window or program wrote under that name
    // since is not this window's to delete.
    DeleteFile(Caption());
  }
}

void TFCADMain::FormClose(TObject*, TCloseAction& Action) {
  Action = caFree;
  Screen->SetCursor(crDefault);
  SaveFormPlacement(FHost->PlacementIni(), this);
  FUndo->DeleteFiles();
  closed = true;
  // Windows closed just before this one (Close all) are freed only when the
  // message loop runs again: they no longer count.
  Integer remaining = 0;
  if (auto* frame = dynamic_cast<TCustomForm*>(Owner()))
    for (Integer i = 0; i < frame->MDIChildCount(); ++i) {
      auto* w = dynamic_cast<TFCADMain*>(frame->MDIChildren(i));
      if (!w || !w->closed) ++remaining;
    }
  FHost->DrawingClosed(this, remaining);
}

void TFCADMain::FormKeyDown(TObject*, Word& Key, TShiftState) {
  // Shift, Ctrl or Alt alone changes nothing: the Ctrl of Ctrl+P (printing)
  // or of a wheel zoom leaves the drawing unchanged. Every other key marks it.
  if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU) modified = true;
  if (Key == kEnter) FEnterDown = true;
  if (Key == kEscape) FEscapeDown = true;
  if (Key == kCtrl) {
    MouseCTRL = true;
    MouseCTRLFirst = true;
    Screen->SetCursor(crHandPoint);
  }
}

void TFCADMain::FormKeyUp(TObject*, Word& Key, TShiftState Shift) {
  if (Key == kCtrl) {
    MouseCTRL = false;
    PrekresliCursor = true;
    Screen->SetCursor(crDefault);
  }
  ImMouseMove(this, Shift, 0, 0);
  if (Key == kEnter && std::exchange(FEnterDown, false)) FHost->ConfirmKey();
  if (Key == kEscape && std::exchange(FEscapeDown, false)) FHost->BackKey();
}

// Ctrl's key-up may go to another window (a dialog a Ctrl shortcut opened
// takes the keyboard): a mouse event of the image says whether Ctrl is down
// now, and a Ctrl no longer held ends the panning as its key-up would.
void TFCADMain::CtrlFromMouse(TObject* Sender, TShiftState Shift) {
  if (Sender != Im || !MouseCTRL || Shift.Contains(ssCtrl)) return;
  MouseCTRL = false;
  PrekresliCursor = true;
  Screen->SetCursor(crDefault);
}

void TFCADMain::ImDblClick(TObject*) {
  double_ = true;
  FHost->DrawingDoubleClick(this);
}

void TFCADMain::ImMouseDown(TObject* Sender, TMouseButton, TShiftState Shift, Integer X, Integer Y) {
  if (!DC) return;
  CtrlFromMouse(Sender, Shift);
  if (double_) {
    double_ = false;
    return;
  }
  FSkip = true;
  if (Shift.Contains(ssCtrl) || (ctrl && Buttons(Shift))) {
    DC->MPicture.x = X;
    DC->MPicture.y = Y;
    ImMouseMove(Sender, Shift, X, Y);
    return;
  }
  DC->OnMouseDown(X, Y);
  if (DC->RBPress || DC->PointKnifePress) modified = true;
  if (FOnContour && X > DC->margin && !DC->PointKnifePress && !DC->RBPress && !DC->drawtest) {
    DC->TestPart_SetPoints((X - DC->margin) / DC->Scale);
    if (DC->SelectedPart >= 0) {
      DC->BorderPress = false;
      FHost->DrawingElementPicked(this);
    }
    ShowPicture();
    return;
  }
  // A pressed border marker is no point: the move places it at once, so a
  // single click sets the marker.
  if (!DC->PointPress && !DC->PointKnifePress && !DC->RBPress) {
    ImMouseMove(Sender, Shift, X, Y);
  } else {
    SetScreenCursor(3);
    FOnContour = false;
  }
}

void TFCADMain::ImMouseUp(TObject* Sender, TMouseButton, TShiftState Shift, Integer X, Integer Y) {
  if (!DC) return;
  FSkip = true;
  bool knife = DC->PointKnifePress;
  DC->PointPress = DC->BorderPress = DC->RBPress = false;
  if (knife) {
    DC->PointKnifePress = false;
    DC->DrawProduct();
  }
  ShowPicture();
  ImMouseMove(Sender, Shift, X, Y);
}

bool TFCADMain::OnContour(Integer X, Integer Y) {
  TDrawRender* r = DC ? DrawRenderOf(*DC) : nullptr;
  if (!r || !r->bitmap() || !FHost->Setup()) return false;
  TCanvas* c = r->bitmap()->Canvas();
  TColor bg = FHost->Setup()->ColorBackground;
  auto back = [&](Integer x, Integer y) { return c->Pixels(x, y) == bg; };
  Integer cx = static_cast<Integer>(std::nearbyint(DC->centerLinex));
  Integer cy = static_cast<Integer>(std::nearbyint(DC->CenterLiney));
  Integer top = static_cast<Integer>(std::nearbyint(DC->CenterLiney - DC->WHCad.height / 2 * DC->Scale));
  Integer lim = static_cast<Integer>(std::nearbyint(DC->CenterLiney - DC->Limit));
  bool lowerFilled = !back(X - 1, Y + 1) && !back(X + 1, Y + 1);
  bool lowerEmpty = back(X - 1, Y + 1) && back(X + 1, Y + 1);
  if (back(X, Y)) {
    return (!back(X - 1, Y) && !back(X + 1, Y)) || (!back(X, Y - 1) && !back(X, Y + 1)) ||
           (X == cx && Y == cy) || (X == cx && Y == top && lowerFilled) ||
           (X == cx && Y == lim && lowerFilled);
  }
  if ((back(X - 1, Y) && back(X + 1, Y)) || (back(X, Y - 1) && back(X, Y + 1)) ||
      (X == cx && Y == top && lowerEmpty) || (X == cx && Y == lim && lowerEmpty))
    return false;
  Integer right = static_cast<Integer>(std::nearbyint(DC->WHCad.width * DC->Scale + DC->margin));
  return DC->margin < X && X < right && c->Pixels(X, Y) != FHost->Setup()->ColorSpindleBrush;
}

void TFCADMain::ImMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  if (!DC || dest) return;
  CtrlFromMouse(Sender, Shift);
  bool pointHeld = DC->PointPress || DC->PointKnifePress || DC->RBPress;
  if (!Buttons(Shift)) {
    DC->BorderPress = DC->PointKnifePress = DC->PointPress = DC->RBPress = false;
    pointHeld = false;
  }
  if (MouseCTRL && !Buttons(Shift)) return;
  if (!FSkip && pointHeld) {
    FSkip = true;
    return;
  }
  if ((MouseCTRL && Shift.Contains(ssCtrl)) || (Buttons(Shift) && ctrl)) {
    if (MouseCTRLFirst)
      MouseCTRLFirst = false;
    else
      DC->movepicture(X, Y);
    DC->MPicture.x = X;
    DC->MPicture.y = Y;
    ShowPicture();
    return;
  }
  if (ctrl) {
    Screen->SetCursor(crHandPoint);
    return;
  }
  if (PrekresliCursor || (!DC->BorderPress && !DC->PointKnifePress && !DC->RBPress && !DC->drawtest)) {
    FOnContour = OnContour(X, Y);
    SetScreenCursor(FOnContour ? 1 : 2);
  }
  if (DC->drawtest && !pointHeld) {
    SetScreenCursor(2);
    FOnContour = false;
  }
  PrekresliCursor = false;
  if (MouseCTRL) return;
  // A drag step restores only what the dragged item covered from the clean
  // bitmap, and the screen repaints only that and what the item covers now.
  std::vector<TRect> stale;
  if (pointHeld || DC->BorderPress) {
    stale = StaleDragArea(*DC);
    for (const TRect& r : stale) DC->CopyBitmapRectToImage(r);
  }
  if (pointHeld) {
    DC->OnMouseMove(Shift, X, Y);
  } else if (DC->BorderPress) {
    DC->OnMouseDownBorder(X, Y, Shift.Contains(ssLeft) ? mbLeft : mbRight);
    SetScreenCursor(3);
    FOnContour = false;
  }
  if (!(Shift == TShiftState{})) {
    DC->Draw();
    if (stale.empty()) {
      Im->Invalidate();
    } else {
      for (const TRect& r : StaleDragArea(*DC)) stale.push_back(r);
      Im->InvalidateRects(stale);
    }
    FHost->DrawingPointsMoved(this);
  }
  if (pointHeld && FSkip) FSkip = false;
}
