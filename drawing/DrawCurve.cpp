/*
 * Builds and reshapes the layer contours of a turned part: lays them out for a new stock, adapts
 * them when the stock or face gap changes, converts them between units and reads heights off them.
 * Each contour is a chain of lines and arcs whose first and last elements are the approach and
 * run-out, with the profile between them. The editing helpers act on the layer that Layer selects,
 * so code that visits all ten moves Layer along and restores it afterwards. Public changes end by
 * setting the scale, then mapping points to pixels, then painting through a renderer that may be
 * absent.
 */
#include "drawing/DrawCurve.h"

#include <algorithm>
#include <cmath>

#include "core/TextNum.h"
#include "core/Units.h"

TDrawCurveRendererFactory DrawCurveRendererFactory;

namespace {

// False for infinities and NaN. The height formulas below run without guards and yield such values
// where there is no answer, so their callers filter with this.
bool Finite(Extended v) { return std::isfinite(v); }

// Scales by whatever direction is asked and keeps no memory of it: converting twice the same way
// scales twice, so the caller must know which unit the value is in.
void ConvertLength(Extended& v, bool toInch) { v = toInch ? v / MillimetresPerInch : v * MillimetresPerInch; }

void ConvertPoint(oMyPoint& p, bool toInch) {
  ConvertLength(p.x, toInch);
  ConvertLength(p.y, toInch);
}

}  // namespace

void ConvertElementUnits(oLCObjectR& e, bool toInch) {
  ConvertPoint(e.StartPoint, toInch);
  ConvertPoint(e.EndPoint, toInch);
  ConvertPoint(e.Center, toInch);
  ConvertLength(e.Radius, toInch);
  // A feed of -1, as SetLinePoints stores it, marks an element without its own feed. Scaling it
  // would change the marker, so only positive feeds are converted.
  if (e.Feed > 0) ConvertLength(e.Feed, toInch);
  // The Z travel per turn of a 3-D run (0: none): the C axis turns by the
  // element's Z length over it, so it follows the lengths.
  ConvertLength(e.ThreeD, toInch);
}

void ConvertElementUnits(oLCObject& elements, bool toInch) {
  for (oLCObjectR& e : elements) ConvertElementUnits(e, toInch);
}

std::vector<TChainBreak> ChainBreaks(const oLCObjects& Layers) {
  // Below the last decimal the program shows a millimetre in, two ends are
  // the same Z.
  constexpr Extended slack = 0.0001L;
  std::vector<TChainBreak> out;
  for (size_t n = 0; n < Layers.size(); ++n) {
    const oLCObject& o = Layers[n];
    // Written as k + 1 < size because size() - 1 would wrap round to a huge number on an empty
    // layer. Empty and single-element layers thus have no joints to check.
    for (size_t k = 0; k + 1 < o.size(); ++k) {
      const oMyPoint& a = o[k].EndPoint;
      const oMyPoint& b = o[k + 1].StartPoint;
      // The negated comparison also reports a joint whose Z is NaN, which a plain "greater than
      // slack" would let pass. The layer index from 0 is stored as a layer number from 1.
      if (!(std::fabs(a.x - b.x) <= slack)) out.push_back({static_cast<Integer>(n + 1), a, b});
    }
  }
  return out;
}

void ConvertClipBoardUnits(oClipBoard& board, bool toInch) {
  ConvertElementUnits(board.LCObject, toInch);
  ConvertLength(board.Width, toInch);
  ConvertLength(board.Height, toInch);
}

// The stock and face gap must be set before LayInitialContours, which reads them, and the contours
// must exist before the border points are taken from layer 1. Everything is laid in millimetres
// first, and MMToInch then converts the lot in one go. The renderer factory is called before any
// contour exists, so it must not expect elements.
TDrawCurve::TDrawCurve(TDrawSetup* Set_up, TImage* Image, Extended W, Extended H, Integer CW,
                       Integer CH, bool csoustruzeni, Extended mezera)
    : Im(Image), Setup(Set_up) {
  if (!Setup) throw EInvalidOperation(u"A drawing needs its drawing options");
  Zoom = false;
  Layers.fill(0);
  Layers[0] = 1;
  CelniSoustruzeni = csoustruzeni;
  if (!CelniSoustruzeni) {
    WHCad.width = W;
    WHCad.height = H;
    CelniMezera = 0;
  } else {
    // In face turning the axes swap roles: x runs along the radius and y along the length. A stock
    // of length 100 and diameter 60 with a gap diameter of 10 gives width 30, height 100 and
    // CelniMezera 5.
    WHCad.width = H / 2;
    WHCad.height = W;
    CelniMezera = mezera / 2;
  }
  Width = CW;
  Height = CH;
  MainBorder = 0;
  DrawWhich = 0;
  drawtest = false;
  Scale = 1;
  CenterLiney = H;
  SelectedPart = -1;
  RBTest = false;
  zoomminus = false;
  // The off-screen bitmap belongs to the renderer, which takes the
  // background colour from the setup when it paints.
  if (DrawCurveRendererFactory) Renderer = DrawCurveRendererFactory(*this);

  const Extended h = WHCad.height;
  ReferencniBod.x = WHCad.width + 20;
  // This equals h divided by the square root of 2: a height of 60 gives about 42.43.
  ReferencniBod.y = std::sqrt(Mysqr(h / 2) + Mysqr(h / 2));

  LayInitialContours();
  Layer = 1;
  // Element 1 is the profile; 0 and 2 are the approach and run-out, so the border points start at
  // the two ends of the stock.
  LeftReal = LCObjects[0][1].StartPoint;
  RightReal = LCObjects[0][1].EndPoint;
  LeftPointReal = LeftReal;
  RightPointReal = RightReal;

  SetScale();
  if (Setup->Inch) MMToInch();
  DrawProduct();
}

TDrawCurve::~TDrawCurve() = default;

// Replaces all ten layers with approach, profile and run-out. For longitudinal turning with w =
// 100 and h = 60 the chain runs (-5, 60), (0, 30), (100, 30), (105, 60).
void TDrawCurve::LayInitialContours() {
  const Extended w = WHCad.width;
  const Extended h = WHCad.height;
  const Extended g = CelniMezera;
  const Byte savedLayer = Layer;
  for (Byte n = 1; n <= 10; ++n) {
    Layer = n;
    EditedLayer().clear();
    // The elements have to exist first, since SetLinePoints only overwrites and raises EListError
    // for an index the layer lacks.
    for (int k = 0; k < 3; ++k) AddToLCObjects();
    if (!CelniSoustruzeni) {
      SetLinePoints(-5, h, 0, h / 2, 0);
      SetLinePoints(0, h / 2, w, h / 2, 1);
      SetLinePoints(w, h / 2, w + 5, h, 2);
    } else {
      SetLinePoints(g, h + 5, g, h, 0);
      SetLinePoints(g, h, w, h, 1);
      SetLinePoints(w, h, w + 5, h + 5, 2);
    }
  }
  Layer = savedLayer;
}

// ---- painting seam --------------------------------------------------------

void TDrawCurve::DrawProduct() {
  if (Renderer) Renderer->DrawProduct(*this);
}

void TDrawCurve::CopyBitmapToImage() {
  if (Renderer) Renderer->CopyBitmapToImage(*this);
}

void TDrawCurve::CopyBitmapRectToImage(const TRect& Rect) {
  if (Renderer) Renderer->CopyBitmapRectToImage(*this, Rect);
}

void TDrawCurve::Draw() {
  if (Renderer) Renderer->Draw(*this);
}

void TDrawCurve::ResizeImage(Integer aWidth, Integer aHeight) {
  if (Renderer) Renderer->ResizeImage(*this, aWidth, aHeight);
}

void TDrawCurve::ResizeBitmaps() {
  if (Renderer) Renderer->ResizeBitmaps(*this);
}

// ---- the drawing ------------------------------------------------------------

void TDrawCurve::init() {
  // The two searches run from opposite ends, so at a shoulder the left point gets the height of
  // the element left of it and the right point that of the element right of it.
  Test(LeftReal, true);
  LeftPointReal = LeftReal;
  Test(RightReal, false);
  RightPointReal = RightReal;
  Left = SizeToPixel(LeftReal);
  Right = SizeToPixel(RightReal);
  DrawProduct();
}

void TDrawCurve::ConvertUnits(bool toInch) {
  auto conv = [&](Extended& v) { ConvertLength(v, toInch); };
  auto convPoint = [&](oMyPoint& p) { ConvertPoint(p, toInch); };
  for (oLCObject& layer : LCObjects) ConvertElementUnits(layer, toInch);
  conv(WHCad.height);
  conv(WHCad.width);
  convPoint(LeftReal);
  convPoint(RightReal);
  convPoint(LeftPointReal);
  convPoint(RightPointReal);
  convPoint(ReferencniBod);
  if (CelniSoustruzeni && CelniMezera > 0) conv(CelniMezera);
  // HowManyPoints is clamped to the array size, so a count out of range cannot index past the
  // marked points.
  const Integer n = std::clamp<Integer>(HowManyPoints, 0, static_cast<Integer>(MPointsReal.size()));
  for (Integer k = 0; k < n; ++k) {
    convPoint(MPointsReal[k]);
    MPoints[k] = SizeToPixel(MPointsReal[k]);
  }
  for (Extended& r : Polomery) conv(r);
  NumbersInInch = toInch;

  // A unit change also leaves the zoom: the flag and history are cleared before SetScale works on
  // the converted sizes.
  Zoom = false;
  ZoomMemmory.clear();
  SetScale();
  DrawProduct();
  CopyBitmapToImage();
  Draw();
}

void TDrawCurve::MMToInch() { ConvertUnits(true); }

void TDrawCurve::InchToMM() { ConvertUnits(false); }

// Cuts the start of the edited layer back to Z = g, w being the stock length that sets the
// approach height. Returns false, with the layer untouched, when no profile element has a height
// at g.
bool TDrawCurve::GrowFaceGapIn(Extended g, Extended w) {
  oLCObject& o = EditedLayer();
  if (o.size() < 2) return false;
  oMyPoint p{g, 0};
  if (!HeightAt(g, true, p.y)) return false;
  // The interval is half-open, so a g lying on a joint selects the element that starts there and
  // leaves no zero-length remainder; vertical elements can never match.
  size_t i = 0;
  while (i < o.size() && !(o[i].StartPoint.x <= g && g < o[i].EndPoint.x)) ++i;
  if (i >= o.size()) return false;

  // Copied by value, because the resize and insert below move or destroy the elements of o.
  const oLCObjectR first = o[i];
  oLCObject rest(o.begin() + static_cast<std::ptrdiff_t>(i), o.end());
  // Only the approach and the elements from i on survive. With six elements and i = 3, the old 0,
  // 3, 4 and 5 remain, and the cut element now stands at index 1.
  o.resize(1);
  o.insert(o.end(), rest.begin(), rest.end());
  SetLinePoints(g - 5, w + 5, p.x, p.y, 0);
  if (first.ObjType == 0) {
    SetLinePoints(p.x, p.y, first.EndPoint.x, first.EndPoint.y, 1);
  } else {
    // The arc keeps its circle; the sign of its radius follows the new
    // chord, so a concave arc stays concave.
    Extended rad = first.Radius;
    SpocitejPolomer(p, first.EndPoint, first.Center, rad);
    SetCurvePoints(p.x, p.y, first.EndPoint.x, first.EndPoint.y, first.Center.x, first.Center.y, rad, 1);
  }
  return true;
}

// Cuts the edited layer off at Z = nw: the first element after the approach that holds nw with a
// finite height ends there, the rest is dropped and a new run-out is added. A 100 long profile at
// height 30 cut to 80 ends at (80, 30), followed by a run-out to (85, 35). Returns false and
// changes nothing when no element qualifies.
bool TDrawCurve::ShrinkLayerTo(Extended nw) {
  oLCObject& o = EditedLayer();
  if (o.size() < 2) return false;
  const size_t H = o.size() - 1;
  for (size_t i = 1; i <= H; ++i) {
    const oLCObjectR& e = o[i];
    if (!(e.StartPoint.x <= nw && nw <= e.EndPoint.x)) continue;
    const Extended y = e.ObjType == 0
                           ? GetYLine(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, nw)
                           : GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y,
                                       e.Center.x, e.Center.y, nw, e.Radius);
    // A vertical element has no height of its own at its Z; the next
    // element that holds nw answers instead.
    if (!Finite(y)) continue;
    // Only the end point moves, so a shortened arc keeps its centre and signed radius and stays on
    // the same circle.
    o[i].EndPoint = oMyPoint{nw, y};
    o.resize(i + 1);
    AddToLCObjects();
    SetLinePoints(nw, y, nw + 5, y + 5, static_cast<Integer>(i + 1));
    return true;
  }
  return false;
}

// Adapts the face gap first, then the stock end, and stores the new stock only after that, since
// both steps compare with the old values. Input that is not finite raises EStop before anything
// changes.
void TDrawCurve::ZmenVelikost(double w, double h, Extended celni) {
  if (!Finite(w) || !Finite(h) || !Finite(celni)) throw EStop();
  const Extended g = celni / 2;
  const Byte savedLayer = Layer;
  // A stock without a size (a drawing made before sizes were checked) left
  // contours that run backwards from the axis or nowhere: growing them
  // would start from that bad old size. The new stock gets the contour of a
  // new drawing instead.
  const bool soundBefore = WHCad.width > 0 && WHCad.height > 0 && CelniMezera >= 0;

  if (!soundBefore) {
    // Stored below with the rest; the contour is laid from the new stock.
  } else if (CelniSoustruzeni) {
    if (g > CelniMezera) {
      CelniMezera = g;
      for (Byte n = 1; n <= 10; ++n) {
        Layer = n;
        GrowFaceGapIn(g, w);
      }
    } else if (g < CelniMezera) {
      CelniMezera = g;
      for (Byte n = 1; n <= 10; ++n) {
        Layer = n;
        oLCObject& o = EditedLayer();
        if (o.size() < 2) continue;
        // The start of the old profile is read before the layer is changed. A line at the stock
        // face is appended to bridge from the new gap to it, and Sort moves it into place:
        // shrinking the gap radius from 10 to 5 adds a line from 5 to 10, which sorts between the
        // approach starting at 0 and the profile starting at 10.
        const Extended x1 = o[1].StartPoint.x;
        SetLinePoints(g - 5, w + 5, g, w, 0);
        AddToLCObjects();
        SetLinePoints(g, w, x1, w, static_cast<Integer>(EditedLayer().size() - 1));
        Sort();
      }
    }
  }

  const Extended nw = CelniSoustruzeni ? Extended(h) / 2 : Extended(w);
  const Extended y0 = CelniSoustruzeni ? Extended(w) : Extended(h) / 2;
  // Compared as whole ten-thousandths, so rounding noise is no change of size: 100.00001 and 100
  // both give 1000000.
  const Int64 newWidth = Round(nw * 10000);
  const Int64 oldWidth = Round(WHCad.width * 10000);
  if (!soundBefore) {
    // Laid once the new stock is stored.
  } else if (newWidth > oldWidth) {
    for (Byte n = 1; n <= 10; ++n) {
      Layer = n;
      oLCObject& o = EditedLayer();
      if (o.empty()) continue;
      // The old run-out is overwritten to become the added stretch, and a fresh run-out follows.
      // Growing from 100 to 120 at height 30 gives (100, 30) to (120, 30), then on to (125, 35).
      SetLinePoints(WHCad.width, y0, nw, y0, static_cast<Integer>(o.size() - 1));
      AddToLCObjects();
      SetLinePoints(nw, y0, nw + 5, y0 + 5, static_cast<Integer>(EditedLayer().size() - 1));
    }
  } else if (newWidth < oldWidth) {
    for (Byte n = 1; n <= 10; ++n) {
      Layer = n;
      ShrinkLayerTo(nw);
    }
  }
  Layer = savedLayer;

  if (!CelniSoustruzeni) {
    WHCad.width = w;
    WHCad.height = h;
    CelniMezera = 0;
  } else {
    WHCad.width = Extended(h) / 2;
    WHCad.height = w;
    CelniMezera = g;
  }
  if (!soundBefore) LayInitialContours();
  // The same 20 mm offset as in the constructor, given in inches when the setup uses them.
  ReferencniBod.x = WHCad.width + (Setup->Inch ? 0.787401575L : 20.0L);
  ReferencniBod.y = std::sqrt(Mysqr(WHCad.height / 2) + Mysqr(WHCad.height / 2));

  if (Zoom)
    SetScaleZoom(false);
  else
    SetScale();

  const oLCObject& o = EditedLayer();
  // The marked points go back to the whole profile, from the start of the second element to the
  // end of the last but one; with fewer than two elements those indexes do not exist and the
  // points stay.
  if (o.size() >= 2) {
    LeftReal = o[1].StartPoint;
    RightReal = o[o.size() - 2].EndPoint;
  }
  LeftPointReal = LeftReal;
  RightPointReal = RightReal;
  Left = SizeToPixel(LeftReal);
  Right = SizeToPixel(RightReal);
  SelectedPart = -1;
  MainBorder = 0;
  DrawProduct();
  CopyBitmapToImage();
  Draw();
}

Extended TDrawCurve::MyTrunc(Extended x) {
  return TextToFloat(FloatToText(0, static_cast<double>(x)));
}

// Rounds to four decimals rather than cutting: 12.34567 becomes 123456.7, then 123457, then
// 12.3457.
void TDrawCurve::CutExtended(oMyPoint& xy) {
  xy.x = MyTrunc(xy.x * 10000) / 10000;
  xy.y = MyTrunc(xy.y * 10000) / 10000;
}

// ---- elements and heights ------------------------------------------------------

Extended TDrawCurve::GetYLine(Extended x1, Extended y1, Extended x2, Extended y2, Extended Px) {
  // Linear interpolation: from (0, 30) to (10, 40), Px = 5 gives 35. A vertical line divides by
  // zero and yields a value that is not finite, which callers must test for.
  return y1 + (y2 - y1) * (Px - x1) / (x2 - x1);
}

// The radius is measured from the start point to the centre, and Rad supplies only the sign that
// picks the upper or lower half of the circle. With r = 5 and Px 3 away from the centre the height
// is cy + 4 or cy - 4; a Px beyond the circle gives NaN.
Extended TDrawCurve::GetYCurve(Extended x1, Extended y1, Extended, Extended, Extended cx,
                               Extended cy, Extended Px, Extended Rad) {
  const Extended r = std::sqrt(Mysqr(x1 - cx) + Mysqr(y1 - cy));
  const Extended d = std::sqrt(Mysqr(r) - Mysqr(Px - cx));
  return Rad >= 0 ? cy + d : cy - d;
}

// Sets Rad to the distance from PointA to the centre, positive when the chord's middle lies above
// the centre, matching the half GetYCurve picks. Rad is also an input: with the middle level with
// the centre its old sign decides, and zero counts as negative.
void TDrawCurve::SpocitejPolomer(const oMyPoint& PointA, const oMyPoint& PointB,
                                 const oMyPoint& Center, Extended& Rad) {
  const Extended m = PointA.y + (PointB.y - PointA.y) / 2;
  const Extended r = std::sqrt(Mysqr(PointA.x - Center.x) + Mysqr(PointA.y - Center.y));
  if (m > Center.y)
    Rad = r;
  else if (m < Center.y)
    Rad = -r;
  else
    Rad = Rad > 0 ? r : -r;
}

void TDrawCurve::AddToLCObjects() { EditedLayer().push_back(oLCObjectR{}); }

namespace {
oLCObjectR& ElementAt(oLCObject& o, Integer i) {
  if (i < 0 || static_cast<size_t>(i) >= o.size())
    throw EListError(Format(u"List index out of bounds (%d)", {i}));
  return o[static_cast<size_t>(i)];
}
}  // namespace

void TDrawCurve::SetLinePoints(Extended startx, Extended starty, Extended endx, Extended endy,
                               Integer i) {
  oLCObjectR& e = ElementAt(EditedLayer(), i);
  if (!Finite(startx) || !Finite(starty) || !Finite(endx) || !Finite(endy)) throw EStop();
  e.StartPoint = oMyPoint{startx, starty};
  e.EndPoint = oMyPoint{endx, endy};
  // Center and Radius keep whatever the element held before; type 0 tells the height code to
  // ignore them.
  e.ObjType = 0;
  e.Speed = -1;
  e.Feed = -1;
  e.ThreeD = 0;
}

void TDrawCurve::SetCurvePoints(Extended startx, Extended starty, Extended endx, Extended endy,
                                Extended center_x, Extended center_y, Extended R, Integer i) {
  oLCObjectR& e = ElementAt(EditedLayer(), i);
  if (!Finite(startx) || !Finite(starty) || !Finite(endx) || !Finite(endy) || !Finite(center_x) ||
      !Finite(center_y) || !Finite(R))
    throw EStop();
  e.StartPoint = oMyPoint{startx, starty};
  e.EndPoint = oMyPoint{endx, endy};
  e.Center = oMyPoint{center_x, center_y};
  // Stored as given, without comparing it with the distance from the centre to the ends; callers
  // have to pass a matching radius.
  e.Radius = R;
  e.ObjType = 1;
  e.Speed = -1;
  e.Feed = -1;
  e.ThreeD = 0;
}

// Searches the profile elements only, hence the minimum of three. With five elements the left
// search visits 1, 2, 3 and the right one 3, 2, 1, which decides the answer where two elements
// share a Z. On false, y is not written.
bool TDrawCurve::HeightAt(Extended x, bool FirstPoint, Extended& y) const {
  const oLCObject& o = EditedLayer();
  if (o.size() < 3) return false;
  const Integer H = static_cast<Integer>(o.size()) - 1;
  for (Integer k = 1; k <= H - 1; ++k) {
    const oLCObjectR& e = o[static_cast<size_t>(FirstPoint ? k : H - k)];
    if (!(e.StartPoint.x <= x && x <= e.EndPoint.x)) continue;
    const Extended v = e.ObjType == 0
                           ? GetYLine(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, x)
                           : GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y,
                                       e.Center.x, e.Center.y, x, e.Radius);
    // A vertical element (or an arc that does not reach x) has no finite
    // height here; the neighbouring element that holds x answers.
    if (!Finite(v)) continue;
    y = v;
    return true;
  }
  return false;
}

void TDrawCurve::Test(oMyPoint& xy, bool FirstPoint) {
  Extended y;
  if (HeightAt(xy.x, FirstPoint, y)) xy.y = y;
}

void TDrawCurve::Sort() {
  oLCObject& o = EditedLayer();
  const Integer count = static_cast<Integer>(o.size());
  if (count == 0) return;
  const Integer H = count - 1;

  // The indexes of the first two elements that run right to left, -10 meaning none. Further
  // reversed ones are sorted along with the rest.
  Integer r1 = -10, r2 = -10;
  for (Integer k = 0; k < count; ++k) {
    if (o[k].StartPoint.x > o[k].EndPoint.x) {
      if (r1 == -10)
        r1 = k;
      else if (r2 == -10) {
        r2 = k;
        break;
      }
    }
  }

  // Order the elements that run left to right by their start Z, leaving the
  // reversed ones where they are. Elements with the same start Z (a shoulder
  // and the element before it) keep their order, so the chain stays whole.
  std::vector<Integer> slots;
  for (Integer k = 0; k < count; ++k)
    if (k != r1 && k != r2) slots.push_back(k);
  std::vector<oLCObjectR> movable;
  movable.reserve(slots.size());
  for (Integer k : slots) movable.push_back(o[k]);
  std::stable_sort(movable.begin(), movable.end(), [](const oLCObjectR& a, const oLCObjectR& b) {
    return a.StartPoint.x < b.StartPoint.x;
  });
  // Sorted elements go back into the slots they were taken from, so r1 and r2 still point at the
  // reversed elements.
  for (size_t k = 0; k < slots.size(); ++k) o[slots[k]] = movable[k];

  // The target index counts after the removal, so moving to H appends at the end.
  auto moveTo = [&o](Integer from, Integer to) {
    const oLCObjectR e = o[from];
    o.erase(o.begin() + from);
    o.insert(o.begin() + to, e);
  };
  for (int pass = 0; pass < 2; ++pass) {
    const Integer r = pass == 0 ? r1 : r2;
    if (r < 0 || r > H) continue;
    if (r > 0 && o[r].EndPoint.x == 0) {
      moveTo(r, 0);
      if (pass == 0 && r2 != -10 && r2 < r1) ++r2;
    }
    if (r < H && o[r].StartPoint.x == WHCad.width) {
      moveTo(r, H);
      // Taking r1 out shifts the later elements down by one, so r2 must follow: with r1 = 2 and r2
      // = 4, the second reversed element is now at 3.
      if (pass == 0 && r2 != -10 && r2 > r1) --r2;
    }
  }
}
