// The anti-aliased drawing interface on QPainter.
//
// Every drawing call opens a painter on the surface for the length of the
// call, so that the device-context drawing of the same image (which opens
// painters of its own) never meets an active one.
#include "platform/GdiPlus.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

// ============================================================================
// Native objects
struct GpMatrix {
  // Qt maps row vectors, so in a product a * b the point goes through a first and b second; Order
  // relies on this for prepend and append.
  QTransform t;
};

// A path as two parallel arrays: pts[i] is described by types[i], so both must grow and shrink
// together. Push adds to both at once, and ToQPath turns the pair into a Qt path when something is
// drawn.
struct GpPath {
  std::vector<GpPointF> pts;
  // The low bits give the kind of point (start, line, Bezier) and PathPointTypeCloseSubpath is an
  // extra flag on a figure's last point. Bezier points stand in groups of three: two control
  // points and the end point.
  std::vector<BYTE> types;
  FillMode fill = FillModeAlternate;
  // True when the next point has to open a figure of its own. Continue clears it, and CloseFigure
  // sets it again; types alone can't tell this, since an unclosed figure may still have been ended
  // by GdipStartPathFigure.
  bool newFigure = true;
};

// Serves both as a source of pixels and as a surface to draw on. GpGraphics keeps a plain pointer
// to it, so an image has to outlive the graphics made for it.
struct GpImage {
  QImage img;  // ARGB32, not premultiplied
  // The kind of file the picture was decoded from, handed back by GdipGetImageRawFormat. Images
  // built in memory keep the default.
  std::uint32_t formatCode = ImageFormatCodeMemoryBMP;
  // The format told to callers, not the layout of img. It still has effects: an indexed format
  // refuses a graphics context, and one without the alpha flag makes GdipBitmapSetPixel force
  // pixels opaque.
  int pixelFormat = PixelFormat32bppARGB;
};

// One struct holds the brush kinds together; kind tells which of the fields count. It copies by
// value, which is how pens and clones get brushes that later changes to the source don't reach.
struct GpBrush {
  // Setters for one kind compare this first and answer InvalidParameter for another kind, because
  // the typed brush pointers lead to this same struct.
  int kind = BrushTypeSolidColor;
  // Solid and hatch colours.
  ARGB color = 0xFF000000;
  HatchStyle hatch = HatchStyleHorizontal;
  ARGB back = 0xFFFFFFFF;
  // Texture.
  QImage texture;
  // Maps texture pixels to world coordinates. ToQBrush adds the surface's pixel shift after it.
  QTransform textureXf;
  // Linear gradient: the gradient runs from start to end in its own space,
  // which gradXf maps into world space.
  QPointF start, end;
  // Stays the identity except for scalable angles, where LineFromAngle works in the unit square
  // and this stretches the result onto the rectangle.
  QTransform gradXf;
  GpRectF rect;
  ARGB color2 = 0xFFFFFFFF;
  // Pairs of position and colour. With two or more entries they replace the plain end colours;
  // SetPreset makes sure the first lies at 0 and the last at 1.
  std::vector<std::pair<REAL, ARGB>> preset;
  BOOL gamma = FALSE;
  WrapMode wrap = WrapModeTile;
  // Path gradient.
  GpPath path;
  // The point the fan of triangles starts from, in world coordinates. It begins as the path's
  // centroid and can be moved by the caller.
  GpPointF center;
  ARGB centerColor = 0xFFFFFFFF;
  // Colours by index of the path's points. A list shorter than the path repeats its last colour,
  // so the single default entry colours the whole boundary.
  std::vector<ARGB> surround{0xFFFFFFFF};
};

// A pen owns a private copy of its brush. The unique_ptr rules out copying the struct, so
// GdipClonePen copies field by field and a field added here has to be added there too.
struct GpPen {
  std::unique_ptr<GpBrush> brush;
  REAL width = 1;
  DashStyle dash = DashStyleSolid;
  // Lengths of dashes and gaps in turn, in multiples of the pen width. DashPattern reads them when
  // dash is DashStyleCustom.
  std::vector<REAL> dashArray;
  REAL dashOffset = 0;
  // ToQPen picks one of these: endCap for a solid line, dashCap for a dashed one.
  int startCap = LineCapFlat, endCap = LineCapFlat, dashCap = DashCapFlat;
  int join = LineJoinMiter;
  REAL miterLimit = 10;
};

// The flag and the path go together: an infinite region also carries the huge rectangle as its
// path, so Combine can treat both sorts of region as plain shapes.
struct GpRegion {
  bool infinite = false;
  QPainterPath path;  // world coordinates
};

struct GpFontFamily {
  QString name;
  // Set for the generic families that Generic keeps for the life of the process. Deleting such a
  // family does nothing, and cloning it returns the same pointer.
  bool shared = false;
};

struct GpFontCollection {};

// Holds a description only, with no font loaded. The size is in `unit`; EmPixels turns it into
// pixels and RawFont finds the outlines each time text is laid out or measured.
struct GpFont {
  QString family;
  REAL emSize = 0;
  INT style = 0;
  Unit_ unit = UnitPoint;
};

// The defaults double as the behaviour for callers that pass no format: Layout and FillText build
// one of these when given null.
struct GpStringFormat {
  INT flags = 0;
  StringAlignment align = StringAlignmentNear;
  StringAlignment lineAlign = StringAlignmentNear;
  StringTrimming trimming = StringTrimmingCharacter;
  INT hotkey = HotkeyPrefixNone;
};

// The colour changes for one kind of drawing. Adjusted applies the remap table, the matrix and the
// colour key, in that order.
struct ImageAdjust {
  bool noOp = false;
  bool colorKey = false;
  ARGB keyLow = 0, keyHigh = 0;
  bool matrix = false;
  ColorMatrix cm{};
  std::vector<ColorMap> remap;
  bool threshold = false;
  REAL thresholdValue = 0;
  bool gamma = false;
  REAL gammaValue = 1;
  bool channel = false;
  ColorChannelFlags channelFlags = ColorChannelFlagsLast;
  std::u16string profile;
  // Tells an entry that was set, even to the identity, from one never touched. AdjustFor falls
  // back to the default entry when the bitmap entry isn't set.
  bool set = false;
};

// One set of changes for each adjust type, indexed by ColorAdjustType; callers check the index
// with ValidType before they use it.
struct GpImageAttributes {
  ImageAdjust adjust[ColorAdjustTypeCount];
  WrapMode wrap = WrapModeClamp;
  ARGB wrapColor = 0;
};

// Draws either on a device context (dc) or on an image (image). The rest is plain settings, which
// Paint puts onto a painter afresh for each drawing call, so a setter needs no painter and takes
// effect at the next call.
struct GpGraphics {
  HDC dc = nullptr;        // drawing onto a device context's image
  GpImage* image = nullptr;  // or onto an image of this layer
  // At most one at a time. It is made by GdipGetDC and freed by GdipReleaseDC, or by
  // GdipDeleteGraphics if still open.
  HDC ownDC = nullptr;     // the context GdipGetDC made for an image
  // Viewport origin minus window origin for a device context; it stays (0, 0) for an image.
  QPointF origin;          // device position of world (0, 0)
  // Taken once when the graphics is made, so a clip selected into the context afterwards isn't
  // seen here.
  std::optional<QRegion> dcClip;  // device pixels
  QTransform world;
  // Stored after mapping through the world transform in force at the time of the call, so later
  // changes of `world` leave the clip where it is. Empty means no clip of this layer.
  std::optional<QPainterPath> clip;  // in device units around the origin
  int smoothing = SmoothingModeDefault;
  TextRenderingHint textHint = TextRenderingHintSystemDefault;
  int compositingQuality = CompositingQualityDefault;
  int compositingMode = CompositingModeSourceOver;
  int interpolation = InterpolationModeBilinear;
};

namespace {

constexpr double kHuge = 4.0e6;  // stands for the infinite plane

QColor QC(ARGB c) { return QColor::fromRgba(c); }

// A negative length means the text runs to its terminating zero. Null gives an empty string,
// whatever the length.
QString ToQ(const WCHAR* s, INT length) {
  if (!s) return QString();
  if (length < 0) {
    length = 0;
    while (s[length]) ++length;
  }
  return QString::fromUtf16(s, length);
}

// With a current translation by 10 and a new scaling by 2, appending takes x = 1 to 11 and then
// 22; prepending scales first and gives 2 and then 12.
QTransform Order(const QTransform& current, const QTransform& op, MatrixOrder order) {
  return order == MatrixOrderAppend ? current * op : op * current;
}

bool ValidOrder(MatrixOrder order) { return order == MatrixOrderPrepend || order == MatrixOrderAppend; }

// ---- Surfaces -----------------------------------------------------------------
QImage* SurfaceOf(GpGraphics* g) {
  // Null for an image without pixels. For a context without an image of its own, the null answer
  // sends Paint on to look for the context's painter.
  if (g->image) return g->image->img.isNull() ? nullptr : &g->image->img;
  if (g->dc) return gdiqt::ImageOfDC(g->dc);
  return nullptr;
}

bool AntiAliased(const GpGraphics* g);

// GDI+ puts pixel centres on whole coordinates, the painter on halves. This
// is the one place that bridges the two: shapes, strings and clips shift by
// half a pixel; images map their pixel edges onto the destination edges, so
// a picture drawn unscaled at whole coordinates lands on whole pixels.
// Without anti-aliasing a pixel whose centre lies exactly on an edge belongs
// to the shape on the top and left edges and not on the bottom and right
// ones; the painter decides such ties the other way round, so aliased
// shapes (and clips, which are always aliased) shift a sixteenth less.
constexpr double kCentreShift = 0.5;
constexpr double kAliasedShift = 0.5 - 1.0 / 16;

double CentreShift(const GpGraphics* g) { return AntiAliased(g) ? kCentreShift : kAliasedShift; }

QTransform DeviceTransform(const GpGraphics* g, bool pixelEdges = false) {
  const double shift = pixelEdges ? 0.0 : CentreShift(g);
  // The shift comes after the world transform, so it stays a fraction of a device pixel however
  // much the world is scaled or turned.
  return g->world * QTransform::fromTranslate(g->origin.x() + shift, g->origin.y() + shift);
}
QTransform ClipTransform(const GpGraphics* g) {
  // Leaves out g->world because SetClip has already mapped the clip shape through it; applying it
  // here would transform the clip twice.
  return QTransform::fromTranslate(g->origin.x() + kAliasedShift, g->origin.y() + kAliasedShift);
}

bool AntiAliased(const GpGraphics* g) {
  return g->smoothing == SmoothingModeHighQuality || g->smoothing == SmoothingModeAntiAlias ||
         g->smoothing == SmoothingModeAntiAlias8x8;
}

// A painter on the surface for one drawing call, with the context's and the
// graphics' clips and the world transform in place.
class Paint {
public:
  // Sets up a painter in a fixed order: find the target, apply the device clip, then this layer's
  // clip, then the world transform and the hints. A caller must ask Ok() before it uses P(), as
  // there may be nothing to draw on.
  explicit Paint(GpGraphics* g, bool pixelEdges = false) : FG(g) {
    QImage* img = SurfaceOf(g);
    if (img) {
      // Qt allows one active painter on an image, so begin fails while another is open; the object
      // then stays not Ok and draws nothing.
      if (!FOwn.begin(img)) return;
      FP = &FOwn;
    } else {
      // A context over a painter the caller keeps active (a printer page):
      // draw through that painter and leave its state as it was.
      QPainter* ext = g->dc ? gdiqt::PainterOfDC(g->dc) : nullptr;
      if (!ext || !ext->isActive()) return;
      FP = ext;
      // The caller's painter may carry a transform and a clip of its own. They are saved, cleared
      // so that the steps below start from device coordinates, and brought back by the destructor.
      FP->save();
      FRestore = true;
      FP->resetTransform();
      FP->setClipping(false);
    }
    FOk = true;
    QPainter& P = *FP;
    // This region is in device pixels, so it has to be set while the painter's transform is still
    // the identity.
    if (g->dcClip) P.setClipRegion(*g->dcClip);
    if (g->clip) {
      // Clip shapes cover whole pixels, as regions do.
      P.setRenderHint(QPainter::Antialiasing, false);
      P.setTransform(ClipTransform(g));
      // A painter fixes its clip in device space when it is set, so the transform may change right
      // afterwards. The path narrows the context's clip when there is one; otherwise it becomes
      // the clip.
      P.setClipPath(*g->clip, g->dcClip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    // Comes after both clips, which were set in other coordinate systems. For images pixelEdges
    // leaves out the half-pixel shift.
    P.setTransform(DeviceTransform(g, pixelEdges));
    P.setRenderHint(QPainter::Antialiasing, AntiAliased(g));
    P.setRenderHint(QPainter::SmoothPixmapTransform, g->interpolation != InterpolationModeNearestNeighbor);
    // Source copy writes colour and alpha over what was there, so transparent pixels erase; source
    // over blends by alpha.
    P.setCompositionMode(g->compositingMode == CompositingModeSourceCopy ? QPainter::CompositionMode_Source
                                                                         : QPainter::CompositionMode_SourceOver);
  }
  // Only a borrowed painter has a saved state to bring back. FOwn ends on its own when the member
  // is destroyed, which frees the surface for the next call.
  ~Paint() {
    if (FRestore) FP->restore();
  }
  Paint(const Paint&) = delete;
  Paint& operator=(const Paint&) = delete;
  bool Ok() const { return FOk; }
  QPainter& P() { return *FP; }
  GpGraphics* G() const { return FG; }

private:
  GpGraphics* FG;
  QPainter FOwn;
  // Points at FOwn or at the borrowed painter. It is no sign of success: it has a value even when
  // the set-up failed.
  QPainter* FP = &FOwn;
  bool FOk = false;
  bool FRestore = false;
};

// ---- Paths ----------------------------------------------------------------------
void Push(GpPath* p, double x, double y, BYTE type) {
  p->pts.push_back(GpPointF{REAL(x), REAL(y)});
  p->types.push_back(type);
}

// Starts a new figure at (x, y), or continues the open one with a line to it.
void Continue(GpPath* p, double x, double y) {
  if (p->newFigure || p->pts.empty()) {
    Push(p, x, y, PathPointTypeStart);
    p->newFigure = false;
    return;
  }
  // Compares after narrowing to REAL, since that is how the last point was stored. A match adds
  // nothing, so segments that meet end to end share one point and leave no line of zero length
  // between them.
  const GpPointF& last = p->pts.back();
  if (last.X != REAL(x) || last.Y != REAL(y)) Push(p, x, y, PathPointTypeLine);
}

// Flags the last point when a figure is open. With none open it adds no flag, so calling it twice
// in a row changes nothing more.
void CloseFigure(GpPath* p) {
  if (!p->types.empty() && !p->newFigure) p->types.back() |= PathPointTypeCloseSubpath;
  p->newFigure = true;
}

// Begins a new figure without closing the one before, which stays open.
void StartFigure(GpPath* p, double x, double y) {
  p->newFigure = true;
  Continue(p, x, y);
}

// Bezier points of an elliptic arc; angles in degrees measured clockwise
// from the x axis as true angles on the ellipse. The first point is the
// arc's start and is not added here.
void ArcBeziers(double x, double y, double w, double h, double startAngle, double sweep,
                std::vector<QPointF>& out, QPointF& first) {
  // Half axes and centre. Each quarter turn or less becomes one cubic segment of three points in
  // `out`; `first` is returned apart so that the caller can decide how to join it to the path.
  double a = w / 2, b = h / 2, cx = x + a, cy = y + b;
  sweep = std::clamp(sweep, -360.0, 360.0);
  auto param = [&](double deg) {
    double t = deg * M_PI / 180.0;
    // The true angle on the ellipse turned into the curve's parameter,
    // keeping whole turns so that the sweep's direction survives.
    double turns = std::floor(deg / 360.0);
    // On a 200 x 100 ellipse a = 100 and b = 50. The true angle 45 becomes atan2(2, 1), about 63.4
    // degrees, and that parameter gives the offset (44.7, 44.7), which does lie on the 45 degree
    // ray.
    double p = std::atan2(a * std::sin(t), b * std::cos(t));
    double base = turns * 2 * M_PI;
    double frac = t - base;
    if (p < 0) p += 2 * M_PI;
    // Align p with frac (both in [0, 2pi)).
    if (std::fabs(p - frac) > M_PI) p += (p < frac ? 2 * M_PI : -2 * M_PI);
    return base + p;
  };
  auto pointAt = [&](double t) { return QPointF(cx + a * std::cos(t), cy + b * std::sin(t)); };
  // A sweep of 90 gives one segment and 100 gives two of 50. The small subtraction keeps rounding
  // from making an extra segment, and a sweep of 0 still yields one segment of no extent.
  int segments = std::max(1, int(std::ceil(std::fabs(sweep) / 90.0 - 1e-9)));
  double step = sweep / segments;
  first = pointAt(param(startAngle));
  for (int i = 0; i < segments; ++i) {
    double t1 = param(startAngle + i * step), t2 = param(startAngle + (i + 1) * step);
    // The end parameter must lie ahead of the start in the direction of the sweep; otherwise the
    // segment would run round the ellipse the other way.
    if (sweep > 0 && t2 < t1) t2 += 2 * M_PI;
    if (sweep < 0 && t2 > t1) t2 -= 2 * M_PI;
    // The usual handle length for a circular arc: for a quarter turn it is 4/3 * tan(22.5
    // degrees), about 0.5523 of the radius. A negative sweep makes it negative, which turns the
    // handles round.
    double k = 4.0 / 3.0 * std::tan((t2 - t1) / 4.0);
    QPointF p0 = pointAt(t1), p3 = pointAt(t2);
    // The handles lie along the tangents at both ends: forwards from p0 and backwards from p3.
    QPointF c1(p0.x() - k * a * std::sin(t1), p0.y() + k * b * std::cos(t1));
    QPointF c2(p3.x() + k * a * std::sin(t2), p3.y() - k * b * std::cos(t2));
    out.push_back(c1);
    out.push_back(c2);
    out.push_back(p3);
  }
}

void AddArc(GpPath* p, double x, double y, double w, double h, double start, double sweep) {
  std::vector<QPointF> bez;
  QPointF first;
  ArcBeziers(x, y, w, h, start, sweep, bez, first);
  // With a figure open, this draws a line from its last point to the arc's start; otherwise the
  // arc's start opens a new figure.
  Continue(p, first.x(), first.y());
  for (const QPointF& q : bez) Push(p, q.x(), q.y(), PathPointTypeBezier);
}

void AddBeziers(GpPath* p, const QPointF* pts, int count) {
  // The first point joins on to the open figure or starts one. The rest must come in threes, which
  // the callers see to: the count is 4, 7, 10 and so on.
  Continue(p, pts[0].x(), pts[0].y());
  for (int i = 1; i < count; ++i) Push(p, pts[i].x(), pts[i].y(), PathPointTypeBezier);
}

// Cardinal spline through the points as Bezier segments.
void AddCurve(GpPath* p, const std::vector<QPointF>& q, double tension, bool closed) {
  int n = int(q.size());
  // Neighbours beyond the ends: a closed curve wraps round, an open one repeats its end point. The
  // added n keeps the index from going negative at i = -1.
  auto at = [&](int i) {
    if (closed) return q[((i % n) + n) % n];
    return q[std::clamp(i, 0, n - 1)];
  };
  // A tension of 0.5 gives k = 1/6. For the open points (0,0), (30,0), (60,30) the first segment's
  // handles are (5,0) and (20,-5): each follows the line between the neighbours of its point.
  // Tension 0 gives straight lines.
  double k = tension / 3.0;
  if (closed) p->newFigure = true;
  Continue(p, q[0].x(), q[0].y());
  // A closed curve has one segment more, from the last point back to the first.
  int segs = closed ? n : n - 1;
  for (int i = 0; i < segs; ++i) {
    QPointF p0 = at(i), p3 = at(i + 1);
    QPointF c1 = p0 + (p3 - at(i - 1)) * k;
    QPointF c2 = p3 - (at(i + 2) - p0) * k;
    Push(p, c1.x(), c1.y(), PathPointTypeBezier);
    Push(p, c2.x(), c2.y(), PathPointTypeBezier);
    Push(p, p3.x(), p3.y(), PathPointTypeBezier);
  }
  if (closed) CloseFigure(p);
}

// A caller's array of points as painter points.
template <class P>
std::vector<QPointF> QPoints(const P* points, INT count) {
  std::vector<QPointF> q;
  for (INT i = 0; i < count; ++i) q.emplace_back(points[i].X, points[i].Y);
  return q;
}

// A caller's array of whole-number points as floating points.
std::vector<GpPointF> PointsF(const GpPoint* points, INT count) {
  std::vector<GpPointF> f(static_cast<size_t>(count));
  for (INT i = 0; i < count; ++i) f[size_t(i)] = GpPointF{REAL(points[i].X), REAL(points[i].Y)};
  return f;
}

// Rebuilds the figures in Qt's form, taking Bezier points three at a time. A Bezier point without
// two more after it is treated as a line to that point, and the first point is a move whatever its
// type says.
QPainterPath ToQPath(const GpPath& p) {
  QPainterPath q;
  q.setFillRule(p.fill == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
  const size_t n = p.pts.size();
  for (size_t i = 0; i < n; ++i) {
    BYTE t = p.types[i] & PathPointTypePathTypeMask;
    QPointF pt(p.pts[i].X, p.pts[i].Y);
    // The closing flag sits on the last point of a segment, which for a Bezier is the third of the
    // group, so its index is kept before i moves on.
    size_t last = i;
    if (t == PathPointTypeStart || q.elementCount() == 0) {
      q.moveTo(pt);
    } else if (t == PathPointTypeBezier && i + 2 < n) {
      q.cubicTo(pt, QPointF(p.pts[i + 1].X, p.pts[i + 1].Y), QPointF(p.pts[i + 2].X, p.pts[i + 2].Y));
      last = i + 2;
      i += 2;
    } else {
      q.lineTo(pt);
    }
    if (p.types[last] & PathPointTypeCloseSubpath) q.closeSubpath();
  }
  return q;
}

// Appends a Qt path (glyph outlines) as closed figures.
void AppendQPath(GpPath* p, const QPainterPath& q) {
  // Qt stores a cubic as one curve element followed by two data elements, so the loop reads three
  // and skips two.
  int n = q.elementCount();
  for (int i = 0; i < n; ++i) {
    QPainterPath::Element e = q.elementAt(i);
    if (e.isMoveTo()) {
      // Closes the outline before this one. Glyph outlines are areas, so they count as closed
      // figures even where Qt gives no sign of it.
      CloseFigure(p);
      p->newFigure = true;
      Continue(p, e.x, e.y);
    } else if (e.isLineTo()) {
      Push(p, e.x, e.y, PathPointTypeLine);
    } else if (e.isCurveTo() && i + 2 < n) {
      Push(p, e.x, e.y, PathPointTypeBezier);
      QPainterPath::Element e1 = q.elementAt(i + 1), e2 = q.elementAt(i + 2);
      Push(p, e1.x, e1.y, PathPointTypeBezier);
      Push(p, e2.x, e2.y, PathPointTypeBezier);
      i += 2;
    }
  }
  CloseFigure(p);
}

// A flattened figure with a colour per point (for path gradients).
struct ColouredFigure {
  // Both lists have one entry per corner. The edge from the last point back to the first isn't
  // stored; users wrap the index with a modulo.
  std::vector<QPointF> pts;
  std::vector<QColor> colors;
};

// Blends the four channels separately, alpha included: t = 0 gives a and t = 1 gives b.
QColor Mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                          float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t),
                          float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Turns the path into straight-edged figures and gives each corner its colour from `surround`, by
// the index of the point in the path. Control points count in that index though they get no
// corner: a curve on points 1 to 3 ends in colour 3.
std::vector<ColouredFigure> FlattenColoured(const GpPath& p, const std::vector<ARGB>& surround) {
  std::vector<ColouredFigure> figs;
  auto colorOf = [&](size_t i) {
    if (surround.empty()) return QC(0xFFFFFFFF);
    return QC(surround[std::min(i, surround.size() - 1)]);
  };
  const size_t n = p.pts.size();
  for (size_t i = 0; i < n; ++i) {
    BYTE t = p.types[i] & PathPointTypePathTypeMask;
    QPointF pt(p.pts[i].X, p.pts[i].Y);
    if (t == PathPointTypeStart || figs.empty()) {
      figs.emplace_back();
      figs.back().pts.push_back(pt);
      figs.back().colors.push_back(colorOf(i));
    } else if (t == PathPointTypeBezier && i + 2 < n) {
      // The curve starts at the corner added last, so its point and colour are copied before new
      // corners are pushed.
      QPointF p0 = figs.back().pts.back();
      QColor c0 = figs.back().colors.back(), c3 = colorOf(i + 2);
      QPointF p1 = pt, p2(p.pts[i + 1].X, p.pts[i + 1].Y), p3(p.pts[i + 2].X, p.pts[i + 2].Y);
      const int steps = 16;
      // Sixteen pieces for a curve of any size. The start (s = 0) is left out because it is
      // already in the list, and the colour changes evenly with the curve's parameter.
      for (int s = 1; s <= steps; ++s) {
        double u = double(s) / steps, v = 1 - u;
        QPointF q = p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
        figs.back().pts.push_back(q);
        figs.back().colors.push_back(Mix(c0, c3, u));
      }
      i += 2;
    } else {
      figs.back().pts.push_back(pt);
      figs.back().colors.push_back(colorOf(i));
    }
  }
  return figs;
}

// The centre of area over the figures by the shoelace sums; the colours are of no interest, so an
// empty list goes in. For a square from 0 to 10, area sums to 200 (twice the real one) and cx to
// 3000, and 3000 / (3 * 200) gives 5.
GpPointF Centroid(const GpPath& p) {
  auto figs = FlattenColoured(p, {});
  double area = 0, cx = 0, cy = 0, sx = 0, sy = 0;
  int count = 0;
  for (const auto& f : figs) {
    size_t n = f.pts.size();
    for (size_t i = 0; i < n; ++i) {
      const QPointF& a = f.pts[i];
      const QPointF& b = f.pts[(i + 1) % n];
      double cr = a.x() * b.y() - b.x() * a.y();
      area += cr;
      cx += (a.x() + b.x()) * cr;
      cy += (a.y() + b.y()) * cr;
      sx += a.x();
      sy += a.y();
      ++count;
    }
  }
  if (std::fabs(area) > 1e-9) return GpPointF{REAL(cx / (3 * area)), REAL(cy / (3 * area))};
  // Figures without area, such as a line, or ones whose signed areas cancel out, use the plain
  // average of their corners.
  if (count) return GpPointF{REAL(sx / count), REAL(sy / count)};
  return GpPointF{};
}

QPainterPath RectPath(double x, double y, double w, double h) {
  QPainterPath q;
  q.addRect(QRectF(x, y, w, h));
  return q;
}

QPainterPath HugePath() { return RectPath(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge); }

// Combines region shapes; an absent operand stands for the infinite plane.
QPainterPath Combine(const QPainterPath& a, const QPainterPath& b, CombineMode mode) {
  // `a` is the current shape and `b` the new one. Exclude removes b from a; Complement keeps what
  // b has beyond a.
  switch (mode) {
    case CombineModeReplace: return b;
    case CombineModeIntersect: return a.intersected(b);
    case CombineModeUnion: return a.united(b);
    // Built from the two differences, so the part common to both shapes drops out.
    case CombineModeXor: return a.subtracted(b).united(b.subtracted(a));
    case CombineModeExclude: return a.subtracted(b);
    case CombineModeComplement: return b.subtracted(a);
  }
  // Reached only for a value outside the enumeration, which ValidCombine rejects in SetClip and
  // CombineRegion.
  return a;
}

bool ValidCombine(CombineMode m) { return m >= CombineModeReplace && m <= CombineModeComplement; }

// ---- Brushes ----------------------------------------------------------------------
Qt::PenCapStyle QtCap(int cap) {
  // Looks at the low four bits alone, so cap values that differ above them come out the same.
  // Triangles are drawn round, and what matches no case ends flat.
  switch (cap & 0x0F) {
    case LineCapSquare: return Qt::SquareCap;
    case LineCapRound:
    case LineCapTriangle: return Qt::RoundCap;
  }
  return Qt::FlatCap;
}

// One 8 x 8 tile, which the texture brush repeats over the filled area. Lines that run through the
// tile's edges meet those of the next tile.
QImage HatchImage(const GpBrush& b) {
  QImage img(8, 8, QImage::Format_ARGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (b.hatch) {
        case HatchStyleHorizontal: on = y == 0; break;
        case HatchStyleVertical: on = x == 0; break;
        case HatchStyleForwardDiagonal: on = x == y; break;
        case HatchStyleBackwardDiagonal: on = x == 7 - y; break;
        case HatchStyleCross: on = x == 0 || y == 0; break;
        case HatchStyleDiagonalCross: on = x == y || x == 7 - y; break;
        // Styles without a pattern of their own get a checkerboard, with half the pixels in each
        // colour.
        default: on = ((x + y) & 1) == 0; break;
      }
      img.setPixel(x, y, on ? b.color : b.back);
    }
  return img;
}

// A texture laid out for the wrap mode: flipped copies side by side.
QImage WrappedTexture(const QImage& img, WrapMode wrap) {
  bool fx = wrap == WrapModeTileFlipX || wrap == WrapModeTileFlipXY;
  bool fy = wrap == WrapModeTileFlipY || wrap == WrapModeTileFlipXY;
  if (!fx && !fy) return img;
  int w = img.width(), h = img.height();
  // A flipped direction doubles the tile, so that plain repetition of the result gives the
  // alternating pattern: a 4 x 4 picture with FlipX becomes 8 x 4, the picture and its mirror side
  // by side.
  QImage out(w * (fx ? 2 : 1), h * (fy ? 2 : 1), QImage::Format_ARGB32);
  QPainter p(&out);
  // A new QImage has undefined pixels. Source mode overwrites them, transparency included, where
  // blending would mix them in.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(0, 0, img);
  if (fx) p.drawImage(w, 0, img.mirrored(true, false));
  if (fy) p.drawImage(0, h, img.mirrored(false, true));
  if (fx && fy) p.drawImage(w, h, img.mirrored(true, true));
  return out;
}

// Pictures in brushes keep their pixels on whole pixels: `shift` undoes the
// surface's shift of shapes.
QBrush ToQBrush(const GpBrush& b, double shift) {
  // Builds the Qt brush for a kind in world coordinates, since the painter also maps brushes
  // through its transform. Callers pass CentreShift of the same graphics as `shift`.
  switch (b.kind) {
    case BrushTypeSolidColor: return QBrush(QC(b.color));
    case BrushTypeHatchFill: {
      QBrush q(HatchImage(b));
      // With a shift of 0.5 and an unscaled world, -0.5 here and +0.5 in DeviceTransform cancel
      // out, so each tile pixel covers one surface pixel and isn't blurred over two.
      q.setTransform(QTransform::fromTranslate(-shift, -shift));
      return q;
    }
    case BrushTypeTextureFill: {
      QBrush q(WrappedTexture(b.texture, b.wrap));
      // The texture's own transform comes first and the pixel shift last.
      q.setTransform(b.textureXf * QTransform::fromTranslate(-shift, -shift));
      return q;
    }
    case BrushTypeLinearGradient: {
      QLinearGradient g(b.start, b.end);
      // A preset blend replaces both end colours.
      if (b.preset.size() >= 2) {
        for (const auto& s : b.preset) g.setColorAt(std::clamp<double>(s.first, 0, 1), QC(s.second));
      } else {
        g.setColorAt(0, QC(b.color));
        g.setColorAt(1, QC(b.color2));
      }
      // Outside the line from start to end, Tile begins the colours again, Clamp goes on with the
      // end colours, and the flip modes run back and forth.
      g.setSpread(b.wrap == WrapModeTile ? QGradient::RepeatSpread
                  : b.wrap == WrapModeClamp ? QGradient::PadSpread
                                            : QGradient::ReflectSpread);
      QBrush q(g);
      q.setTransform(b.gradXf);
      return q;
    }
    case BrushTypePathGradient: return QBrush(QC(b.centerColor));
  }
  return QBrush();
}

// The colour of a path gradient at the fraction s of the way from the
// centre (0) to the boundary (1), when a preset blend is set.
void SetPathStops(QLinearGradient& g, const GpBrush& b, const QColor& edge) {
  if (b.preset.size() >= 2) {
    // Positions of a preset count from the boundary (0) to the centre (1), while the Qt gradient
    // starts at the centre, so 0.25 becomes the stop 0.75.
    for (const auto& s : b.preset) g.setColorAt(std::clamp<double>(1.0 - s.first, 0, 1), QC(s.second));
  } else {
    g.setColorAt(0, QC(b.centerColor));
    g.setColorAt(1, edge);
  }
}

// Fills `shape` (world coordinates) with a path gradient: a fan of
// triangles from the centre point to the flattened boundary, each shaded
// from the centre colour to the boundary's colour. The fan is painted
// without anti-aliasing into a layer (so that neighbouring triangles leave
// no seams) and the layer fills the shape with the painter's own edges.
void FillPathGradient(Paint& P, const QPainterPath& shapeIn, const GpBrush& b) {
  QPainter& p = P.P();
  QPainterPath brushPath = ToQPath(b.path);
  // Nothing is painted outside the brush's own path, even when the shape to fill is larger.
  QPainterPath shape = shapeIn.intersected(brushPath);
  QTransform dev = p.transform();
  QPainterPath devShape = dev.map(shape);
  // Two pixels of room on each side for smoothed edges. The next step cuts this to the device, so
  // the layer stays no larger than the surface however big the shape is.
  QRect bounds = devShape.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
  bounds &= QRect(QPoint(0, 0), p.device() ? QSize(p.device()->width(), p.device()->height()) : QSize());
  if (bounds.isEmpty()) return;
  QImage layer(bounds.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing, false);
    lp.setPen(Qt::NoPen);
    // The painter's full device mapping, moved so that the corner of `bounds` becomes (0, 0) of
    // the layer. The triangles are computed in these pixels, which keeps the lengths below in
    // device units.
    QTransform toLayer = dev * QTransform::fromTranslate(-bounds.x(), -bounds.y());
    QPointF c = toLayer.map(QPointF(b.center.X, b.center.Y));
    for (const ColouredFigure& f : FlattenColoured(b.path, b.surround)) {
      size_t n = f.pts.size();
      // A single point has no edge to shade.
      if (n < 2) continue;
      for (size_t i = 0; i < n; ++i) {
        QPointF a = toLayer.map(f.pts[i]), e = toLayer.map(f.pts[(i + 1) % n]);
        QColor ca = f.colors[i], ce = f.colors[(i + 1) % n];
        // Edges with two colours are split so that each piece is nearly one.
        double len = std::hypot(e.x() - a.x(), e.y() - a.y());
        // About one piece per three pixels, at most 64: an edge of 90 pixels with two colours is
        // cut into 30. An edge of one colour needs no cutting.
        int pieces = ca == ce ? 1 : std::clamp(int(std::ceil(len / 3.0)), 1, 64);
        for (int k = 0; k < pieces; ++k) {
          QPointF s0 = a + (e - a) * (double(k) / pieces), s1 = a + (e - a) * (double(k + 1) / pieces);
          // The colour at the middle of the piece stands for the whole piece.
          QColor edge = Mix(ca, ce, (k + 0.5) / pieces);
          // Push the outer edge out along the rays, two pixels, so that the
          // anti-aliased border of the shape finds colour under it.
          auto push = [&](const QPointF& q) {
            QPointF d = q - c;
            double l = std::hypot(d.x(), d.y());
            // A point on the centre itself has no direction to be pushed in, and the division
            // would fail, so it stays.
            return l > 1e-6 ? q + d * (2.0 / l) : q;
          };
          QPointF o0 = push(s0), o1 = push(s1);
          // The gradient runs from the centre to its foot on the edge line.
          QPointF dir = s1 - s0;
          // A linear gradient keeps one colour along lines square to its axis. Ending the axis at
          // the perpendicular foot therefore puts the whole edge at stop 1. With the centre at
          // (0,0) and a piece from (10,-5) to (10,5), u is 0.5 and the foot is (10,0).
          double dl2 = dir.x() * dir.x() + dir.y() * dir.y();
          QPointF foot = s0;
          if (dl2 > 1e-12) {
            double u = ((c - s0).x() * dir.x() + (c - s0).y() * dir.y()) / dl2;
            foot = s0 + dir * u;
          }
          // The centre lies on the line of the edge: the triangle has no area and the gradient
          // would have no length.
          if (std::hypot(foot.x() - c.x(), foot.y() - c.y()) < 1e-6) continue;
          QLinearGradient g(c, foot);
          SetPathStops(g, b, edge);
          g.setSpread(QGradient::PadSpread);
          lp.setBrush(g);
          QPolygonF tri;
          tri << c << o0 << o1;
          lp.drawPolygon(tri);
        }
      }
    }
  }
  // devShape is already in device pixels, so the world transform must not act on it again. The
  // clips set by Paint stay in force, and restore brings the transform back.
  p.save();
  p.resetTransform();
  QBrush lb(layer);
  // Puts the layer's first pixel at its place on the surface, as a texture brush otherwise starts
  // at the origin.
  lb.setTransform(QTransform::fromTranslate(bounds.x(), bounds.y()));
  p.fillPath(devShape, lb);
  p.restore();
}

// The common way to fill: shapes, text and glyph outlines end here. It takes the path by value
// because a clamped texture cuts it down.
void FillShape(Paint& P, QPainterPath shape, const GpBrush& b) {
  if (b.kind == BrushTypePathGradient) {
    FillPathGradient(P, shape, b);
    return;
  }
  // Qt repeats a texture brush without end. A clamped texture shows one copy, so the shape is cut
  // to the place where that copy lies, using the same transform that ToQBrush gives the brush.
  if (b.kind == BrushTypeTextureFill && b.wrap == WrapModeClamp) {
    QPainterPath r;
    r.addRect(QRectF(0, 0, b.texture.width(), b.texture.height()));
    const double shift = CentreShift(P.G());
    shape = shape.intersected((b.textureXf * QTransform::fromTranslate(-shift, -shift)).map(r));
  }
  P.P().fillPath(shape, ToQBrush(b, CentreShift(P.G())));
}

// ---- Pens ----------------------------------------------------------------------
QVector<qreal> DashPattern(const GpPen& pen) {
  // Lengths count in pen widths: {3, 1} with a pen of width 2 draws 6 units and skips 2. An empty
  // list means a solid line, which is also what a custom style gives before an array was set.
  switch (pen.dash) {
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyleCustom: {
      QVector<qreal> v;
      for (REAL d : pen.dashArray) v << d;
      return v;
    }
    default: return {};
  }
}

QPen ToQPen(const GpPen& pen, double shift) {
  // A pen without a brush draws black.
  QPen q(pen.brush ? ToQBrush(*pen.brush, shift) : QBrush(Qt::black), pen.width);
  auto dashes = DashPattern(pen);
  // The cap belongs to the dashes when there are any, and to the line's ends otherwise. A dash cap
  // other than flat is drawn round.
  if (!dashes.isEmpty()) {
    q.setDashPattern(dashes);
    q.setDashOffset(pen.dashOffset);
    q.setCapStyle(pen.dashCap == DashCapFlat ? Qt::FlatCap : Qt::RoundCap);
  } else {
    q.setCapStyle(QtCap(pen.endCap));
  }
  switch (pen.join) {
    case LineJoinBevel: q.setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: q.setJoinStyle(Qt::RoundJoin); break;
    case LineJoinMiterClipped: q.setJoinStyle(Qt::MiterJoin); break;
    // When a corner is longer than the miter limit, SvgMiterJoin falls back to a bevel, while the
    // MiterJoin used for the clipped style cuts the point off.
    default: q.setJoinStyle(Qt::SvgMiterJoin); break;
  }
  q.setMiterLimit(pen.miterLimit);
  return q;
}

// Null arguments are errors, but having nothing to draw on counts as success, the same as in
// FillQPath, so drawing calls go through without output.
Status StrokePath(GpGraphics* g, GpPen* pen, const QPainterPath& path) {
  if (!g || !pen) return InvalidParameter;
  Paint P(g);
  if (!P.Ok()) return Ok;
  QPen qp = ToQPen(*pen, CentreShift(g));
  if (pen->brush && pen->brush->kind == BrushTypePathGradient) {
    // A gradient fan fills areas, so the line is first turned into its outline. The outline may
    // overlap itself at corners and crossings; the winding rule keeps those parts filled.
    QPainterPathStroker s(qp);
    QPainterPath outline = s.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    FillPathGradient(P, outline, *pen->brush);
  } else {
    P.P().strokePath(path, qp);
  }
  return Ok;
}

Status FillQPath(GpGraphics* g, GpBrush* brush, const QPainterPath& path) {
  if (!g || !brush) return InvalidParameter;
  Paint P(g);
  if (!P.Ok()) return Ok;
  FillShape(P, path, *brush);
  return Ok;
}

// ---- Fonts and text --------------------------------------------------------------
const std::vector<QString>& InstalledFamilies() {
  // Read once and kept, so fonts installed while the program runs don't appear. Qt's font database
  // needs the application object, hence EnsureApplication first.
  static std::vector<QString> families;
  static bool loaded = false;
  if (!loaded) {
    platform::internal::EnsureApplication();
    for (const QString& f : QFontDatabase::families()) families.push_back(f);
    loaded = true;
  }
  return families;
}

// The installed family a requested name stands for, or an empty string.
QString ResolveFamily(const QString& requested) {
  // The name passes through the substitution lookup before the search. The comparison ignores
  // case, and the answer is the spelling of the installed family, which the font cache uses as its
  // key.
  std::u16string req(reinterpret_cast<const char16_t*>(requested.utf16()), size_t(requested.size()));
  WCHAR sub[256];
  GetSubstituteFontName(req.c_str(), sub, 256);
  QString name = QString::fromUtf16(sub);
  for (const QString& f : InstalledFamilies())
    if (f.compare(name, Qt::CaseInsensitive) == 0) return f;
  return QString();
}

constexpr double kDpi = 96.0;

// Sizes are for 96 dots per inch: 12 points give 16 pixels and 25.4 millimetres give 96. Units not
// listed are taken as pixels already.
double EmPixels(const GpFont& f) {
  switch (f.unit) {
    case UnitPoint: return f.emSize * kDpi / 72.0;
    case UnitInch: return f.emSize * kDpi;
    case UnitDocument: return f.emSize * kDpi / 300.0;
    case UnitMillimeter: return f.emSize * kDpi / 25.4;
    default: return f.emSize;
  }
}

// Raw fonts by family and style, loaded once; sized on each use.
QRawFont RawFont(const QString& family, int style, double pixels) {
  // Kept for the life of the process: fonts outlive the application object.
  static auto* cache = new std::map<std::pair<QString, int>, QRawFont>;
  // Underline and strikeout are left out of the key because FillText draws them as rectangles;
  // they need no font of their own.
  auto key = std::make_pair(family, style & (FontStyleBold | FontStyleItalic));
  auto it = cache->find(key);
  if (it == cache->end()) {
    platform::internal::EnsureApplication();
    QFont qf(family);
    qf.setBold((style & FontStyleBold) != 0);
    qf.setItalic((style & FontStyleItalic) != 0);
    // Without hinting and kerning the glyph widths grow in proportion to the size, and the width
    // of a text is the plain sum of its advances, which Advance and Layout count on.
    qf.setHintingPreference(QFont::PreferNoHinting);
    qf.setKerning(false);
    // Just a size to load the font with; the copy handed out gets the real one below.
    qf.setPixelSize(64);
    it = cache->emplace(key, QRawFont::fromFont(qf)).first;
  }
  // A copy, so that setting its size leaves the cached font alone. The lower limit keeps a zero or
  // negative size away from the font engine.
  QRawFont r = it->second;
  r.setPixelSize(std::max(0.01, pixels));
  return r;
}

struct TextLine {
  QString text;
  // Counted from the start of this line, not of the whole text; addLine does the conversion.
  std::vector<int> underline;  // indices of characters to underline
  double width = 0;            // advance without padding
  bool breakAfter = false;     // a line break of the text follows
};

// The result of Layout, used for measuring, drawing and adding text to a path alike, which keeps
// these in agreement. It holds the sized font, so the users need no second lookup.
struct TextLayout {
  QRawFont raw;
  double em = 0, pad = 0, lineHeight = 0, ascent = 0;
  std::vector<TextLine> lines;
  QRectF box;  // bounding box in layout coordinates
  int fitted = 0;
  // When set, the box and the lines are in the unturned layout, with width and height of the
  // rectangle swapped. FillText and GdipMeasureString do the turning.
  bool vertical = false;
};

// The width of one line in pixels, from the font's own advances and without the side padding.
double Advance(const QRawFont& raw, const QString& s) {
  if (s.isEmpty()) return 0;
  QList<quint32> idx = raw.glyphIndexesForString(s);
  QList<QPointF> adv = raw.advancesForGlyphIndexes(idx);
  double w = 0;
  for (const QPointF& a : adv) w += a.x();
  return w;
}

// Removes spaces and tabs at the end only; other white space counts as text.
QString TrimEnd(const QString& s) {
  int n = int(s.size());
  while (n > 0 && (s[n - 1] == u' ' || s[n - 1] == u'\t')) --n;
  return s.left(n);
}

// Lays the text out in the rectangle (zero width or height: unbounded).
TextLayout Layout(const QString& textIn, const GpFont& font, const GpRectF& rectIn, const GpStringFormat* fmt) {
  TextLayout L;
  GpStringFormat def;
  const GpStringFormat& F = fmt ? *fmt : def;
  L.vertical = (F.flags & StringFormatFlagsDirectionVertical) != 0;
  GpRectF rect = rectIn;
  // Vertical text is laid out as if it were horizontal: the rectangle's height is the room for a
  // line and its width holds the stack of lines.
  if (L.vertical) std::swap(rect.Width, rect.Height);
  L.em = EmPixels(font);
  // A sixth of the em on each side: about 2.67 pixels for a 16 pixel font. A rectangle 100 wide
  // then leaves about 94.67 for the characters.
  L.pad = L.em / 6.0;
  L.raw = RawFont(font.family, font.style, L.em);
  L.ascent = L.raw.ascent();
  L.lineHeight = L.raw.ascent() + L.raw.descent() + L.raw.leading();
  const bool measureTrailing = (F.flags & StringFormatFlagsMeasureTrailingSpaces) != 0;
  const bool wrap = rect.Width > 0 && !(F.flags & StringFormatFlagsNoWrap);
  const double avail = rect.Width > 0 ? std::max(0.0, rect.Width - 2 * L.pad) : 1e30;

  // Access keys: '&' marks the next character; "&&" is one '&'.
  QString text;
  // Positions in `text`, that is after the markers are taken out.
  std::vector<int> marks;
  for (int i = 0; i < textIn.size(); ++i) {
    QChar ch = textIn[i];
    // With HotkeyPrefixShow, "&File && Co" becomes "File & Co" with a mark at 0. With
    // HotkeyPrefixHide the markers go but leave no mark. A single '&' at the very end is dropped.
    if (ch == u'&' && F.hotkey != HotkeyPrefixNone) {
      if (i + 1 < textIn.size() && textIn[i + 1] == u'&') {
        text += u'&';
        ++i;
      } else if (i + 1 < textIn.size() && F.hotkey == HotkeyPrefixShow) {
        marks.push_back(int(text.size()));
      }
      continue;
    }
    text += ch;
  }

  // Trailing blanks count for nothing unless the format asks for them, so a space at a wrapped
  // line's end doesn't shift centred or right-aligned text.
  auto lineWidth = [&](const QString& s) { return Advance(L.raw, measureTrailing ? s : TrimEnd(s)); };
  auto addLine = [&](const QString& s, int startIndex) {
    TextLine tl;
    tl.text = s;
    // Marks are for the whole text; those in this line are moved to count from its start. A mark
    // is taken by the one line that holds its character.
    for (int m : marks)
      if (m >= startIndex && m < startIndex + s.size()) tl.underline.push_back(m - startIndex);
    tl.width = lineWidth(s);
    L.lines.push_back(tl);
  };

  int pos = 0;
  const QStringList paras = text.split(u'\n');
  for (int pi = 0; pi < paras.size(); ++pi) {
    QString para = paras[pi];
    // The index of the paragraph's first character in `text`, needed to match the marks to lines.
    int paraStart = pos;
    // Text with "\r\n" breaks would otherwise keep the '\r' as a glyph. `para` is a copy, so the
    // count of characters below still includes it.
    if (para.endsWith(u'\r')) para.chop(1);
    if (!wrap || lineWidth(para) <= avail) {
      addLine(para, paraStart);
    } else {
      // Advances summed once per paragraph (one glyph per character for
      // the texts here; otherwise each piece is measured on its own).
      QList<QPointF> adv = L.raw.advancesForGlyphIndexes(L.raw.glyphIndexesForString(para));
      // pre[i] is the width of the first i characters, so a piece [a, b) is one subtraction
      // instead of a new measurement for every candidate length.
      std::vector<double> pre(1, 0.0);
      if (adv.size() == para.size())
        for (const QPointF& a : adv) pre.push_back(pre.back() + a.x());
      auto pieceWidth = [&](int a, int b) {  // characters [a, b)
        // When glyphs and characters don't match one to one, `pre` keeps its single entry and the
        // size test sends the piece to a real measurement.
        if (pre.size() != size_t(para.size()) + 1) return lineWidth(para.mid(a, b - a));
        if (!measureTrailing)
          while (b > a && (para[b - 1] == u' ' || para[b - 1] == u'\t')) --b;
        return pre[size_t(b)] - pre[size_t(a)];
      };
      int start = 0;
      // Takes as many characters as fit, then goes back to the last space. If five characters fit,
      // "aaa bbb" stops at index 5, finds the space at 3 and gives "aaa " and "bbb".
      while (start < para.size()) {
        int end = start, lastBreak = -1;
        while (end < para.size()) {
          // Noted before the width test, so a space standing right at the limit still serves as
          // the break.
          if (para[end] == u' ') lastBreak = end;
          // Asking for end > start lets at least one character through, even in a rectangle
          // narrower than a glyph; without it the loop would not advance.
          if (pieceWidth(start, end + 1) > avail && end > start) break;
          ++end;
        }
        if (end >= para.size()) {
          addLine(para.mid(start), paraStart + start);
          break;
        }
        // The space stays at the end of the line before. A word too long for a line is cut where
        // the room ends.
        int cut = lastBreak >= start ? lastBreak + 1 : std::max(end, start + 1);
        addLine(para.mid(start, cut - start), paraStart + start);
        start = cut;
      }
    }
    if (pi + 1 < paras.size()) L.lines.back().breakAfter = true;
    // Takes the size before the '\r' was removed, plus one for the '\n' that split took out, to
    // stay in step with `text`.
    pos += int(paras[pi].size()) + 1;
  }

  // Lines that do not fit a bounded height are dropped (the first stays).
  if (rect.Height > 0) {
    // With a height of 50 and lines of 18, two lines fit whole. The next line adds the third,
    // partly visible one unless the format asks for whole lines only. The small terms absorb
    // rounding when the height is an exact multiple.
    size_t fit = std::max<size_t>(1, size_t(std::floor(rect.Height / L.lineHeight + 1e-6)));
    if ((F.flags & StringFormatFlagsLineLimit) == 0 && fit * L.lineHeight < rect.Height - 1e-6) ++fit;
    if (L.lines.size() > fit) L.lines.resize(fit);
  }

  // Trimming of lines wider than the rectangle.
  if (rect.Width > 0 && (F.trimming == StringTrimmingEllipsisCharacter || F.trimming == StringTrimmingEllipsisWord ||
                         F.trimming == StringTrimmingEllipsisPath)) {
    // The three ellipsis styles are handled alike: characters go from the end until the rest and
    // the ellipsis fit. If none fits, the ellipsis stands alone.
    for (TextLine& tl : L.lines) {
      if (tl.width <= avail) continue;
      QString s = TrimEnd(tl.text);
      while (!s.isEmpty() && Advance(L.raw, s + QChar(0x2026)) > avail) s.chop(1);
      tl.text = s + QChar(0x2026);
      tl.width = Advance(L.raw, tl.text);
      std::vector<int> keep;
      // Drops underlines of characters that were cut away; the ellipsis itself gets none.
      for (int u : tl.underline)
        if (u < s.size()) keep.push_back(u);
      tl.underline = keep;
    }
  }

  double maxW = 0;
  bool any = false;
  for (const TextLine& tl : L.lines) {
    maxW = std::max(maxW, tl.width);
    // Counts the text of the lines that stayed, and one more for each line break passed.
    L.fitted += int(tl.text.size()) + (tl.breakAfter ? 1 : 0);
    if (!tl.text.isEmpty()) any = true;
  }
  // An empty text measures zero, without padding. As soon as there are several lines, even empty
  // ones, the padding and the line heights count.
  double w = any || L.lines.size() > 1 ? maxW + 2 * L.pad : 0;
  double h = any || L.lines.size() > 1 ? L.lines.size() * L.lineHeight : 0;
  if (rect.Width > 0) w = std::min<double>(w, rect.Width);
  if (rect.Height > 0) h = std::min<double>(h, rect.Height);
  auto place = [](double origin, double size, double extent, StringAlignment a) {
    // With no size given, the rectangle's corner serves as an anchor: centred text lies half to
    // each side of it. In a width of 100, text of 40 starts 30 from the left.
    if (a == StringAlignmentCenter) return size > 0 ? origin + (size - extent) / 2 : origin - extent / 2;
    if (a == StringAlignmentFar) return size > 0 ? origin + size - extent : origin - extent;
    return origin;
  };
  StringAlignment ha = F.align;
  // In right-to-left text, near is the right side and far the left; centred stays as it is.
  if (F.flags & StringFormatFlagsDirectionRightToLeft)
    ha = ha == StringAlignmentNear ? StringAlignmentFar : ha == StringAlignmentFar ? StringAlignmentNear : ha;
  L.box = QRectF(place(rect.X, rect.Width, w, ha), place(rect.Y, rect.Height, h, F.lineAlign), w, h);
  return L;
}

void FillText(Paint& P, const TextLayout& L, const GpBrush& brush, const GpRectF& rect, const GpStringFormat* fmt,
              int fontStyle) {
  QPainter& p = P.P();
  GpStringFormat def;
  const GpStringFormat& F = fmt ? *fmt : def;
  // Text smoothing follows the text hint alone, not the smoothing mode used for shapes. Only the
  // two single-bit hints turn it off.
  const bool aa = P.G()->textHint != TextRenderingHintSingleBitPerPixelGridFit &&
                  P.G()->textHint != TextRenderingHintSingleBitPerPixel;
  p.save();
  // The calls act on a point in reverse order: the rectangle's corner goes to the origin, the
  // quarter turn follows, and the result moves to the top-right corner. From there the lines run
  // down and stack towards the left.
  if (L.vertical) {
    // Vertical text runs down the rectangle, turned a quarter clockwise.
    p.translate(rect.X + rect.Width, rect.Y);
    p.rotate(90);
    p.translate(-rect.X, -rect.Y);
  }
  GpRectF r = rect;
  if (L.vertical) std::swap(r.Width, r.Height);
  // Clips to the rectangle only when both sides are given, since a zero side means unbounded. The
  // save above and the restore at the end confine this clip to the text.
  if (r.Width > 0 && r.Height > 0 && !(F.flags & StringFormatFlagsNoClip))
    p.setClipRect(QRectF(r.X, r.Y, r.Width, r.Height), Qt::IntersectClip);
  p.setRenderHint(QPainter::Antialiasing, aa);
  QPainterPath glyphs;
  // Glyph parts and the underline may overlap; with the odd-even rule the overlaps would turn into
  // holes.
  glyphs.setFillRule(Qt::WindingFill);
  // At least one pixel, so that the lines of small fonts don't fade away.
  const double thick = std::max(1.0, double(L.raw.lineThickness()));
  for (size_t i = 0; i < L.lines.size(); ++i) {
    const TextLine& tl = L.lines[i];
    // The room between the paddings. Each line is placed in it by its own width, so lines of
    // different length centre or end together.
    double inner = L.box.width() - 2 * L.pad;
    double x = L.box.x() + L.pad;
    StringAlignment ha = F.align;
    if (ha == StringAlignmentCenter) x += (inner - tl.width) / 2;
    else if (ha == StringAlignmentFar) x += inner - tl.width;
    double base = L.box.y() + i * L.lineHeight + L.ascent;
    QList<quint32> idx = L.raw.glyphIndexesForString(tl.text);
    QList<QPointF> adv = L.raw.advancesForGlyphIndexes(idx);
    double pen = x;
    // The left edge of each glyph, with the end of the line added last; two neighbours give the
    // extent to underline for an access key.
    std::vector<double> starts;
    for (qsizetype k = 0; k < idx.size(); ++k) {
      starts.push_back(pen);
      QPainterPath gp = L.raw.pathForGlyph(idx[k]);
      glyphs.addPath(gp.translated(pen, base));
      pen += adv[k].x();
    }
    starts.push_back(pen);
    // At least one pixel below the baseline, whatever the font says.
    double ul = base + std::max(1.0, double(L.raw.underlinePosition()));
    if (fontStyle & FontStyleUnderline) glyphs.addRect(QRectF(x, ul - thick / 2, pen - x, thick));
    if (fontStyle & FontStyleStrikeout)
      glyphs.addRect(QRectF(x, base - L.raw.xHeight() / 2 - thick / 2, pen - x, thick));
    // The test against starts.size() skips a mark that has no glyph edge to its right.
    for (int u : tl.underline)
      if (u + 1 < int(starts.size()))
        glyphs.addRect(QRectF(starts[u], ul - thick / 2, starts[u + 1] - starts[u], thick));
  }
  // The glyphs go out as one shape in a single call, so a gradient or texture runs across the
  // whole string and not glyph by glyph.
  FillShape(P, glyphs, brush);
  p.restore();
}

// ---- Images ---------------------------------------------------------------------
std::uint32_t FormatCodeOf(const QByteArray& fmt) {
  // Zero means that this layer doesn't take the format, even if Qt could decode it.
  QByteArray f = fmt.toLower();
  if (f == "bmp" || f == "dib") return ImageFormatCodeBMP;
  if (f == "png") return ImageFormatCodePNG;
  if (f == "jpeg" || f == "jpg") return ImageFormatCodeJPEG;
  if (f == "gif") return ImageFormatCodeGIF;
  if (f == "ico" || f == "cur") return ImageFormatCodeIcon;
  if (f == "tif" || f == "tiff") return ImageFormatCodeTIFF;
  return 0;
}

int PixelFormatOf(const QImage& img, std::uint32_t code) {
  // A palette image may report an alpha channel because of one transparent entry. It is let
  // through to the switch, so that it is reported as indexed.
  if (img.hasAlphaChannel() && img.format() != QImage::Format_Indexed8) return PixelFormat32bppARGB;
  switch (img.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
      // Tells four-bit images from eight-bit ones by the number of colours, since Qt loads both in
      // the same eight-bit form.
      return img.colorCount() <= 16 ? PixelFormat4bppIndexed : PixelFormat8bppIndexed;
    default: break;
  }
  if (img.hasAlphaChannel()) return PixelFormat32bppARGB;
  return code == ImageFormatCodeBMP && img.depth() == 32 && img.format() == QImage::Format_RGB32
             ? PixelFormat24bppRGB
             : PixelFormat24bppRGB;
}

Status ImageFromBytes(const QByteArray& data, GpImage** image) {
  QBuffer buf;
  buf.setData(data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  // Set before the format is asked for. The bytes come without a name, and the contents decide
  // even where a file name would say otherwise.
  reader.setDecideFormatFromContent(true);
  QByteArray fmt = reader.format();
  std::uint32_t code = FormatCodeOf(fmt);
  // Refuses unknown formats before any pixels are decoded.
  if (code == 0) return UnknownImageFormat;
  QImage img = reader.read();
  if (img.isNull()) return UnknownImageFormat;
  auto* gi = new GpImage;
  gi->formatCode = code;
  // Asked of the image as decoded; after the conversion below the original depth could no longer
  // be told.
  gi->pixelFormat = PixelFormatOf(img, code);
  // One layout for everything held in a GpImage, so code that walks the rows can treat them as
  // 32-bit values.
  gi->img = img.convertToFormat(QImage::Format_ARGB32);
  *image = gi;
  return Ok;
}

Status ReadStream(IStream* stream, QByteArray& out) {
  if (!stream) return InvalidParameter;
  char chunk[65536];
  for (;;) {
    ULONG got = 0;
    HRESULT hr = stream->Read(chunk, sizeof chunk, &got);
    if (hr < 0) return Win32Error;
    out.append(chunk, qsizetype(got));
    // A read that fills less than the chunk ends the loop. A stream of 100,000 bytes takes two
    // reads, 65,536 and 34,464; one of exactly 65,536 needs a second read that brings nothing.
    if (got < sizeof chunk) break;
  }
  return Ok;
}

Status ImageFromFile(const WCHAR* filename, GpImage** image) {
  if (!filename || !image) return InvalidParameter;
  *image = nullptr;
  // The image pointer was set to null just before, so a file that can't be opened or decoded
  // leaves null with the caller.
  QFile f(ToQ(filename, -1));
  if (!f.open(QIODevice::ReadOnly)) return FileNotFound;
  return ImageFromBytes(f.readAll(), image);
}

Status ImageFromStream(IStream* stream, GpImage** image) {
  if (!stream || !image) return InvalidParameter;
  *image = nullptr;
  QByteArray data;
  Status s = ReadStream(stream, data);
  if (s != Ok) return s;
  return ImageFromBytes(data, image);
}

// The entry for bitmaps wins once it has been set. Otherwise the default entry applies, which
// changes nothing until someone sets it.
const ImageAdjust* AdjustFor(const GpImageAttributes* a) {
  if (!a) return nullptr;
  if (a->adjust[ColorAdjustTypeBitmap].set) return &a->adjust[ColorAdjustTypeBitmap];
  return &a->adjust[ColorAdjustTypeDefault];
}

// Compares blue, green and red, each within its own limits and both limits included. Alpha takes
// no part.
bool InKey(ARGB c, ARGB lo, ARGB hi) {
  for (int shift = 0; shift <= 16; shift += 8) {
    unsigned v = (c >> shift) & 0xFF, l = (lo >> shift) & 0xFF, h = (hi >> shift) & 0xFF;
    if (v < l || v > h) return false;
  }
  return true;
}

ARGB Adjusted(ARGB c, const ImageAdjust& a) {
  if (a.noOp) return c;
  // A remap needs the exact colour, alpha included. The loop stops at the first match, so a new
  // colour isn't mapped again by a later entry.
  for (const ColorMap& m : a.remap)
    if (m.oldColor == c) {
      c = m.newColor;
      break;
    }
  if (a.matrix) {
    // The colour as a row of red, green, blue, alpha and 1, multiplied by the 5 x 5 matrix; the
    // last row therefore adds constants. With 0.5 as the alpha factor, an opaque pixel's 255
    // becomes 127.5 and rounds to 128.
    double in[5] = {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                    ((c >> 24) & 0xFF) / 255.0, 1.0};
    double out[4];
    for (int j = 0; j < 4; ++j) {
      double v = 0;
      for (int i = 0; i < 5; ++i) v += in[i] * a.cm.m[i][j];
      // Keeps each channel in range; otherwise bits would spill into the next channel when the
      // colour is packed.
      out[j] = std::clamp(v, 0.0, 1.0);
    }
    auto b = [](double v) { return ARGB(std::lround(v * 255)); };
    c = (b(out[3]) << 24) | (b(out[0]) << 16) | (b(out[1]) << 8) | b(out[2]);
  }
  // Tests the colour as changed by the remap and the matrix, and makes a hit fully transparent.
  if (a.colorKey && InKey(c, a.keyLow, a.keyHigh)) c = 0;
  return c;
}

QImage Processed(const QImage& src, const GpImageAttributes* attrs) {
  const ImageAdjust* a = AdjustFor(attrs);
  // Without a change to make, the source is passed on, which for a QImage means sharing its pixels
  // and not copying them.
  if (!a || a->noOp || (!a->colorKey && !a->matrix && a->remap.empty())) return src;
  QImage out = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    // The rows are read as QRgb, which holds because of the conversion above. scanLine detaches
    // the shared pixels, so the source image stays unchanged.
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = Adjusted(row[x], *a);
  }
  return out;
}

// ---- Start-up state ---------------------------------------------------------------
int gStarts = 0;

}  // namespace

// ============================================================================
// GUIDs
GUID ImageFormatGuid(std::uint32_t code) {
  // The formats differ in the first field alone; the rest is the fixed tail that these identifiers
  // share.
  return GUID{code, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

CLSID ImageEncoderClsid(std::uint32_t code) {
  // Encode compares the caller's encoder with the results of this function to find the format.
  return CLSID{code, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
}

// ============================================================================
// Start-up
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  // Start-up only counts: the token is the number of starts so far, so the first call gives 1.
  // Version 1 is the one accepted.
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  ++gStarts;
  *token = ULONG_PTR(gStarts);
  if (output) *output = GdiplusStartupOutput{};
  return Ok;
}

void GdiplusShutdown(ULONG_PTR) {
  if (gStarts > 0) --gStarts;
}

// Zero bytes are turned into one, as malloc(0) may return null, which callers would take for a
// failure.
void* GdipAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void GdipFree(void* ptr) { std::free(ptr); }

// ============================================================================
// Graphics
Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
  if (!graphics) return InvalidParameter;
  *graphics = nullptr;
  if (!dc) return OutOfMemory;
  RECT probe{};
  // A context that is not live fails as the platform does; one over an
  // image or over a painter (a printer page) draws.
  if (!gdiqt::ImageOfDC(dc) && !gdiqt::PainterOfDC(dc)) return GetClipBox(dc, &probe) == ERROR ? OutOfMemory : NotImplemented;
  // From here on the context is known to have an image or a painter; failures were sorted out
  // above.
  auto* g = new GpGraphics;
  g->dc = dc;
  POINT vp{}, wo{};
  GetViewportOrgEx(dc, &vp);
  GetWindowOrgEx(dc, &wo);
  // With a viewport origin of (20, 10) and a window origin of (5, 0), world (0, 0) lands on device
  // (15, 10).
  g->origin = QPointF(vp.x - wo.x, vp.y - wo.y);
  // The context's clip as it stands now: its own region within the bounds
  // of everything that limits it.
  RECT box{};
  GetClipBox(dc, &box);
  // GetClipBox answers in the context's own coordinates, so the same offset as above moves the box
  // to device pixels.
  QRegion clip(QRect(box.left + vp.x - wo.x, box.top + vp.y - wo.y, box.right - box.left, box.bottom - box.top));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  // An answer of 1 means that a clip region is selected; it comes in device pixels and needs no
  // offset. Other answers leave the box as the only limit.
  if (GetClipRgn(dc, rgn) == 1) clip &= gdiqt::RegionOf(rgn);
  DeleteObject(rgn);
  g->dcClip = clip;
  *graphics = g;
  return Ok;
}

Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (!image || !graphics) return InvalidParameter;
  // Palette images can't be drawn on, though their pixels are held as 32-bit here.
  if (image->pixelFormat & PixelFormatIndexed) return OutOfMemory;
  auto* g = new GpGraphics;
  g->image = image;
  *graphics = g;
  return Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  // Frees the context this graphics made. The caller's own `dc` and the image are left to their
  // owners.
  if (graphics->ownDC) DeleteDC(graphics->ownDC);
  delete graphics;
  return Ok;
}

Status GdipFlush(GpGraphics* graphics, FlushIntention) { return graphics ? Ok : InvalidParameter; }

Status GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
  if (!graphics) return InvalidParameter;
  Paint P(graphics);
  if (!P.Ok()) return Ok;
  // The fill covers the whole surface in device pixels, whatever the world transform; the clips
  // still limit it.
  P.P().resetTransform();
  // Replaces what is there, so clearing to a transparent colour really empties the surface;
  // blending would leave it as it was.
  P.P().setCompositionMode(QPainter::CompositionMode_Source);
  P.P().fillRect(QRect(QPoint(0, 0), QSize(P.P().device()->width(), P.P().device()->height())), QC(color));
  return Ok;
}

Status GdipGetDC(GpGraphics* graphics, HDC* dc) {
  if (!graphics || !dc) return InvalidParameter;
  if (graphics->dc) {
    *dc = graphics->dc;
    return Ok;
  }
  // A second context on the same image is refused until the first is released.
  if (graphics->ownDC) return ObjectBusy;
  // The new context draws straight into the image's pixels, so both kinds of drawing end up in one
  // picture.
  graphics->ownDC = gdiqt::CreateImageDC(&graphics->image->img);
  *dc = graphics->ownDC;
  return Ok;
}

Status GdipReleaseDC(GpGraphics* graphics, HDC dc) {
  if (!graphics || !dc) return InvalidParameter;
  if (graphics->dc == dc) return Ok;
  // Accepts back only the context that was handed out. For a graphics on a device context, the
  // release is a matter of form, as nothing was created.
  if (graphics->ownDC != dc) return InvalidParameter;
  DeleteDC(graphics->ownDC);
  graphics->ownDC = nullptr;
  return Ok;
}

Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint mode) {
  if (!graphics || mode < TextRenderingHintSystemDefault || mode > TextRenderingHintClearTypeGridFit)
    return InvalidParameter;
  graphics->textHint = mode;
  return Ok;
}
Status GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode) {
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->textHint;
  return Ok;
}
Status GdipSetSmoothingMode(GpGraphics* graphics, int mode) {
  if (!graphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias8x8) return InvalidParameter;
  // AntiAliased turns on smooth edges for three of these modes. The choice also changes the pixel
  // shift of shapes, so filled edges may move by a sixteenth of a pixel.
  graphics->smoothing = mode;
  return Ok;
}
Status GdipGetSmoothingMode(GpGraphics* graphics, int* mode) {
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->smoothing;
  return Ok;
}
Status GdipSetCompositingQuality(GpGraphics* graphics, int quality) {
  if (!graphics || quality < CompositingQualityDefault || quality > CompositingQualityAssumeLinear)
    return InvalidParameter;
  graphics->compositingQuality = quality;
  return Ok;
}
Status GdipGetCompositingQuality(GpGraphics* graphics, int* quality) {
  if (!graphics || !quality) return InvalidParameter;
  *quality = graphics->compositingQuality;
  return Ok;
}
Status GdipSetCompositingMode(GpGraphics* graphics, int mode) {
  if (!graphics || (mode != CompositingModeSourceOver && mode != CompositingModeSourceCopy)) return InvalidParameter;
  // Read by Paint at the next drawing call, as are the other modes it uses.
  graphics->compositingMode = mode;
  return Ok;
}
Status GdipGetCompositingMode(GpGraphics* graphics, int* mode) {
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->compositingMode;
  return Ok;
}
Status GdipSetInterpolationMode(GpGraphics* graphics, int mode) {
  if (!graphics || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
    return InvalidParameter;
  // Only NearestNeighbor turns off the smooth scaling of pictures; the other modes share one
  // smoothing in Paint.
  graphics->interpolation = mode;
  return Ok;
}
Status GdipGetInterpolationMode(GpGraphics* graphics, int* mode) {
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->interpolation;
  return Ok;
}

Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
  if (!graphics || !matrix) return InvalidParameter;
  // Copies the matrix, so the caller may change or delete it afterwards.
  graphics->world = matrix->t;
  return Ok;
}
Status GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix) {
  if (!graphics || !matrix) return InvalidParameter;
  matrix->t = graphics->world;
  return Ok;
}
Status GdipResetWorldTransform(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  graphics->world = QTransform();
  return Ok;
}
Status GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order) {
  if (!graphics || !matrix || !ValidOrder(order)) return InvalidParameter;
  // With prepend the new matrix acts on world points before the current transform; with append it
  // acts after it.
  graphics->world = Order(graphics->world, matrix->t, order);
  return Ok;
}
Status GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, MatrixOrder order) {
  if (!graphics || !ValidOrder(order)) return InvalidParameter;
  graphics->world = Order(graphics->world, QTransform::fromTranslate(dx, dy), order);
  return Ok;
}
Status GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, MatrixOrder order) {
  if (!graphics || !ValidOrder(order)) return InvalidParameter;
  graphics->world = Order(graphics->world, QTransform::fromScale(sx, sy), order);
  return Ok;
}
Status GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, MatrixOrder order) {
  if (!graphics || !ValidOrder(order)) return InvalidParameter;
  // Degrees; as y runs downwards, positive angles turn clockwise.
  graphics->world = Order(graphics->world, QTransform().rotate(angle), order);
  return Ok;
}

namespace {
Status SetClip(GpGraphics* g, const QPainterPath& worldShape, bool infinite, CombineMode mode) {
  if (!g || !ValidCombine(mode)) return InvalidParameter;
  // Clip shapes are mapped now, with the world transform of this moment. The infinite plane isn't
  // mapped, since a transform would only turn it into another finite rectangle.
  QPainterPath shape = infinite ? HugePath() : g->world.map(worldShape);
  // The rule decides where overlapping figures count as inside, so it has to be the source's
  // before the shapes are combined.
  shape.setFillRule(worldShape.fillRule());
  // No clip counts as the whole plane: a first Intersect then gives the new shape, and a first
  // Exclude gives everything but it.
  QPainterPath current = g->clip ? *g->clip : HugePath();
  g->clip = Combine(current, shape, mode);
  return Ok;
}
}  // namespace

Status GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode) {
  return SetClip(graphics, RectPath(x, y, width, height), false, mode);
}
Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode) {
  if (!region) return InvalidParameter;
  return SetClip(graphics, region->path, region->infinite, mode);
}
Status GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode) {
  if (!path) return InvalidParameter;
  return SetClip(graphics, ToQPath(*path), false, mode);
}
Status GdipResetClip(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  graphics->clip.reset();
  return Ok;
}
Status GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect) {
  if (!graphics || !rect) return InvalidParameter;
  QRectF r = graphics->clip ? graphics->clip->boundingRect() : HugePath().boundingRect();
  // The clip is stored after the world transform, so it goes back through the inverse. For a
  // turned world this is the rectangle around the turned bounds. Without a clip the huge rectangle
  // is answered.
  r = graphics->world.inverted().mapRect(r);
  *rect = GpRectF{REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height())};
  return Ok;
}

Status GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2) {
  QPainterPath q;
  q.moveTo(x1, y1);
  q.lineTo(x2, y2);
  return StrokePath(graphics, pen, q);
}
Status GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
  if (!points || count < 2) return InvalidParameter;
  QPainterPath q;
  q.moveTo(points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) q.lineTo(points[i].X, points[i].Y);
  return StrokePath(graphics, pen, q);
}
Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
  return StrokePath(graphics, pen, RectPath(x, y, width, height));
}
Status GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
  // Goes through a GpPath so that drawn, filled and added ellipses have the same curve points.
  GpPath p;
  GdipAddPathEllipse(&p, x, y, width, height);
  return StrokePath(graphics, pen, ToQPath(p));
}
Status GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
  return GdipDrawEllipse(graphics, pen, REAL(x), REAL(y), REAL(width), REAL(height));
}
Status GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle) {
  GpPath p;
  // A width or height that isn't positive adds nothing to the path, so nothing is drawn and the
  // call still succeeds.
  GdipAddPathArc(&p, x, y, width, height, startAngle, sweepAngle);
  return StrokePath(graphics, pen, ToQPath(p));
}
Status GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                      REAL x4, REAL y4) {
  QPainterPath q;
  q.moveTo(x1, y1);
  q.cubicTo(x2, y2, x3, y3, x4, y4);
  return StrokePath(graphics, pen, q);
}
Status GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
  GpPath p;
  // The path function checks the points, so a wrong count comes back from there before anything is
  // drawn.
  Status s = GdipAddPathBeziers(&p, points, count);
  if (s != Ok) return s;
  return StrokePath(graphics, pen, ToQPath(p));
}
Status GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count) {
  GpPath p;
  Status s = GdipAddPathPolygon(&p, points, count);
  if (s != Ok) return s;
  return StrokePath(graphics, pen, ToQPath(p));
}
Status GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, REAL tension) {
  GpPath p;
  Status s = GdipAddPathCurve2(&p, points, count, tension);
  if (s != Ok) return s;
  return StrokePath(graphics, pen, ToQPath(p));
}
Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
  if (!path) return InvalidParameter;
  return StrokePath(graphics, pen, ToQPath(*path));
}

Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  return FillQPath(graphics, brush, RectPath(x, y, width, height));
}
Status GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  GpPath p;
  GdipAddPathEllipse(&p, x, y, width, height);
  return FillQPath(graphics, brush, ToQPath(p));
}
Status GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  return GdipFillEllipse(graphics, brush, REAL(x), REAL(y), REAL(width), REAL(height));
}
Status GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                   REAL startAngle, REAL sweepAngle) {
  GpPath p;
  // As with arcs, a size that isn't positive leaves the path empty and fills nothing.
  GdipAddPathPie(&p, x, y, width, height, startAngle, sweepAngle);
  return FillQPath(graphics, brush, ToQPath(p));
}
namespace {
// Fills the polygon that addPolygon (the floating or the whole-number
// variant) lays into a path of its own.
template <class P>
Status FillPolygonOf(GpGraphics* graphics, GpBrush* brush, const P* points, INT count, FillMode mode,
                     Status (*addPolygon)(GpPath*, const P*, INT)) {
  GpPath p;
  // The fill mode decides whether parts the polygon covers twice are filled; ToQPath hands it on
  // to Qt.
  p.fill = mode;
  Status s = addPolygon(&p, points, count);
  if (s != Ok) return s;
  return FillQPath(graphics, brush, ToQPath(p));
}
}  // namespace

Status GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, FillMode mode) {
  return FillPolygonOf(graphics, brush, points, count, mode, GdipAddPathPolygon);
}
Status GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, FillMode mode) {
  return FillPolygonOf(graphics, brush, points, count, mode, GdipAddPathPolygonI);
}
Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
  if (!path) return InvalidParameter;
  return FillQPath(graphics, brush, ToQPath(*path));
}
Status GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region) {
  if (!region) return InvalidParameter;
  return FillQPath(graphics, brush, region->infinite ? HugePath() : region->path);
}

namespace {
Status DrawImageImpl(GpGraphics* g, GpImage* image, const QRectF& dst, const QRectF& src,
                     const GpImageAttributes* attrs) {
  if (!g || !image) return InvalidParameter;
  if (image->img.isNull()) return InvalidParameter;
  // Asks for pixel edges: a picture placed at whole coordinates must not be shifted by half a
  // pixel and blurred.
  Paint P(g, true);
  if (!P.Ok()) return Ok;
  // Rounds outwards to whole pixels and drops what lies outside the picture. A source that misses
  // the picture draws nothing and isn't an error.
  QRect srcPixels = src.toAlignedRect() & image->img.rect();
  if (srcPixels.isEmpty()) return Ok;
  // Cuts the piece out first, so the colour changes run over the pixels needed and not over the
  // whole picture.
  QImage part = Processed(image->img.copy(srcPixels), attrs);
  // Keep the fractional part of the source rectangle.
  QRectF inPart = src.translated(-srcPixels.topLeft());
  // For a source from 2.5 with width 4, the piece holds pixels 2 to 6 and inPart starts at 0.5, so
  // the scaling is the same as from the full picture.
  P.P().drawImage(dst, part, inPart);
  return Ok;
}
}  // namespace

Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
  if (!image) return InvalidParameter;
  return DrawImageImpl(graphics, image, QRectF(x, y, image->img.width(), image->img.height()),
                       QRectF(0, 0, image->img.width(), image->img.height()), nullptr);
}
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
  if (!image) return InvalidParameter;
  return DrawImageImpl(graphics, image, QRectF(x, y, width, height),
                       QRectF(0, 0, image->img.width(), image->img.height()), nullptr);
}
Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth,
                             REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit_ srcUnit,
                             const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData) {
  // Source rectangles are taken in pixels; other units are refused and not converted.
  if (srcUnit != UnitPixel && srcUnit != UnitWorld) return NotImplemented;
  // Asked once, before the drawing starts; a nonzero answer cancels the call.
  if (callback && callback(callbackData)) return Aborted;
  return DrawImageImpl(graphics, image, QRectF(dstx, dsty, dstwidth, dstheight),
                       QRectF(srcx, srcy, srcwidth, srcheight), attributes);
}

Status GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled) {
  if (!graphics || !string || !font || !layoutRect || !boundingBox) return InvalidParameter;
  TextLayout L = Layout(ToQ(string, length), *font, *layoutRect, format);
  QRectF b = L.box;
  if (L.vertical) {
    // The box turned a quarter clockwise about the layout rectangle's
    // top-right corner, as the text is drawn.
    const double right = layoutRect->X + layoutRect->Width;
    // With a rectangle of 100 x 200 at (0,0) and a layout box of 60 x 20 at (0,0), the result is
    // at (80,0), 20 wide and 60 high: a column along the right edge.
    b = QRectF(right - (b.y() - layoutRect->Y) - b.height(), layoutRect->Y + (b.x() - layoutRect->X), b.height(),
               b.width());
  }
  *boundingBox = GpRectF{REAL(b.x()), REAL(b.y()), REAL(b.width()), REAL(b.height())};
  // Both counts are optional and may be null.
  if (codepointsFitted) *codepointsFitted = L.fitted;
  if (linesFilled) *linesFilled = INT(L.lines.size());
  return Ok;
}

Status GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush) {
  if (!graphics || !string || !font || !layoutRect || !brush) return InvalidParameter;
  // The same Layout call as in GdipMeasureString, so a text takes the room that was measured for
  // it.
  TextLayout L = Layout(ToQ(string, length), *font, *layoutRect, format);
  Paint P(graphics);
  if (!P.Ok()) return Ok;
  FillText(P, L, *brush, *layoutRect, format, font->style);
  return Ok;
}

// ============================================================================
// Pens
Status GdipCreatePen1(ARGB color, REAL width, Unit_, GpPen** pen) {
  if (!pen) return InvalidParameter;
  auto* p = new GpPen;
  // A new GpBrush is solid by default, so the colour is the one thing to set.
  p->brush = std::make_unique<GpBrush>();
  p->brush->color = color;
  p->width = width;
  *pen = p;
  return Ok;
}
Status GdipCreatePen2(GpBrush* brush, REAL width, Unit_, GpPen** pen) {
  if (!brush || !pen) return InvalidParameter;
  auto* p = new GpPen;
  // The pen keeps a copy, so the caller may change or delete the brush afterwards.
  p->brush = std::make_unique<GpBrush>(*brush);
  p->width = width;
  *pen = p;
  return Ok;
}
Status GdipClonePen(GpPen* pen, GpPen** clone) {
  if (!pen || !clone) return InvalidParameter;
  auto* p = new GpPen;
  // Makes a second brush, so that the two pens can be changed and deleted independently.
  p->brush = std::make_unique<GpBrush>(*pen->brush);
  p->width = pen->width;
  p->dash = pen->dash;
  p->dashArray = pen->dashArray;
  p->dashOffset = pen->dashOffset;
  p->startCap = pen->startCap;
  p->endCap = pen->endCap;
  p->dashCap = pen->dashCap;
  p->join = pen->join;
  p->miterLimit = pen->miterLimit;
  *clone = p;
  return Ok;
}
Status GdipDeletePen(GpPen* pen) {
  if (!pen) return InvalidParameter;
  delete pen;
  return Ok;
}
Status GdipSetPenWidth(GpPen* pen, REAL width) {
  if (!pen) return InvalidParameter;
  pen->width = width;
  return Ok;
}
Status GdipGetPenWidth(GpPen* pen, REAL* width) {
  if (!pen || !width) return InvalidParameter;
  *width = pen->width;
  return Ok;
}
Status GdipSetPenColor(GpPen* pen, ARGB color) {
  if (!pen) return InvalidParameter;
  // Puts a new solid brush in place of the old one, whatever kind that was; a gradient or texture
  // of the pen is lost.
  pen->brush = std::make_unique<GpBrush>();
  pen->brush->color = color;
  return Ok;
}
Status GdipGetPenColor(GpPen* pen, ARGB* color) {
  if (!pen || !color) return InvalidParameter;
  // A pen with another kind of brush has no single colour to report.
  if (pen->brush->kind != BrushTypeSolidColor) return InvalidParameter;
  *color = pen->brush->color;
  return Ok;
}
Status GdipSetPenBrushFill(GpPen* pen, GpBrush* brush) {
  if (!pen || !brush) return InvalidParameter;
  pen->brush = std::make_unique<GpBrush>(*brush);
  return Ok;
}
Status GdipGetPenBrushFill(GpPen* pen, GpBrush** brush) {
  // Hands out a new copy, which the caller has to delete; changes to it don't reach the pen.
  if (!pen || !brush) return InvalidParameter;
  *brush = new GpBrush(*pen->brush);
  return Ok;
}
Status GdipGetPenFillType(GpPen* pen, int* type) {
  if (!pen || !type) return InvalidParameter;
  *type = pen->brush->kind;
  return Ok;
}
Status GdipSetPenDashStyle(GpPen* pen, DashStyle style) {
  if (!pen || style < DashStyleSolid || style > DashStyleCustom) return InvalidParameter;
  // The dash array is left alone, so switching to another style and back to custom brings the old
  // pattern back.
  pen->dash = style;
  return Ok;
}
Status GdipGetPenDashStyle(GpPen* pen, DashStyle* style) {
  if (!pen || !style) return InvalidParameter;
  *style = pen->dash;
  return Ok;
}
Status GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count) {
  if (!pen || !dashes || count <= 0) return InvalidParameter;
  // Checks the whole array before anything is stored, so a failed call leaves the pen as it was.
  // Written as "not greater than zero", the test also catches values that aren't numbers.
  for (INT i = 0; i < count; ++i)
    if (!(dashes[i] > 0)) return InvalidParameter;
  pen->dashArray.assign(dashes, dashes + count);
  // Setting an array switches the style as well, as the array is read in the custom style only.
  pen->dash = DashStyleCustom;
  return Ok;
}
Status GdipSetPenDashOffset(GpPen* pen, REAL offset) {
  if (!pen) return InvalidParameter;
  pen->dashOffset = offset;
  return Ok;
}
Status GdipSetPenStartCap(GpPen* pen, int cap) {
  if (!pen) return InvalidParameter;
  pen->startCap = cap;
  return Ok;
}
Status GdipSetPenEndCap(GpPen* pen, int cap) {
  if (!pen) return InvalidParameter;
  pen->endCap = cap;
  return Ok;
}
Status GdipGetPenEndCap(GpPen* pen, int* cap) {
  if (!pen || !cap) return InvalidParameter;
  *cap = pen->endCap;
  return Ok;
}
Status GdipSetPenDashCap197819(GpPen* pen, int cap) {
  if (!pen) return InvalidParameter;
  pen->dashCap = cap;
  return Ok;
}
Status GdipSetPenLineJoin(GpPen* pen, int join) {
  if (!pen || join < LineJoinMiter || join > LineJoinMiterClipped) return InvalidParameter;
  pen->join = join;
  return Ok;
}
Status GdipGetPenLineJoin(GpPen* pen, int* join) {
  if (!pen || !join) return InvalidParameter;
  *join = pen->join;
  return Ok;
}
Status GdipSetPenMiterLimit(GpPen* pen, REAL limit) {
  if (!pen) return InvalidParameter;
  // Values below 1 are raised to 1.
  pen->miterLimit = std::max<REAL>(1, limit);
  return Ok;
}

// ============================================================================
// Brushes
Status GdipCloneBrush(GpBrush* brush, GpBrush** clone) {
  if (!brush || !clone) return InvalidParameter;
  *clone = new GpBrush(*brush);
  return Ok;
}
Status GdipDeleteBrush(GpBrush* brush) {
  if (!brush) return InvalidParameter;
  // Pens hold copies of their brushes, so a pen made from this brush goes on working.
  delete brush;
  return Ok;
}
Status GdipGetBrushType(GpBrush* brush, int* type) {
  if (!brush || !type) return InvalidParameter;
  *type = brush->kind;
  return Ok;
}
Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
  if (!brush) return InvalidParameter;
  auto* b = new GpBrush;
  b->color = color;
  *brush = b;
  return Ok;
}
Status GdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
  if (!brush || brush->kind != BrushTypeSolidColor) return InvalidParameter;
  brush->color = color;
  return Ok;
}
Status GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color) {
  if (!brush || !color || brush->kind != BrushTypeSolidColor) return InvalidParameter;
  *color = brush->color;
  return Ok;
}
Status GdipCreateHatchBrush(HatchStyle style, ARGB foreColor, ARGB backColor, GpHatch** brush) {
  if (!brush || style < HatchStyleMin || style > HatchStyleMax) return InvalidParameter;
  auto* b = new GpBrush;
  b->kind = BrushTypeHatchFill;
  b->hatch = style;
  b->color = foreColor;
  b->back = backColor;
  *brush = b;
  return Ok;
}
Status GdipGetHatchStyle(GpHatch* brush, HatchStyle* style) {
  if (!brush || !style || brush->kind != BrushTypeHatchFill) return InvalidParameter;
  *style = brush->hatch;
  return Ok;
}
Status GdipGetHatchForegroundColor(GpHatch* brush, ARGB* color) {
  if (!brush || !color || brush->kind != BrushTypeHatchFill) return InvalidParameter;
  *color = brush->color;
  return Ok;
}
Status GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* color) {
  if (!brush || !color || brush->kind != BrushTypeHatchFill) return InvalidParameter;
  *color = brush->back;
  return Ok;
}

namespace {
Status MakeTexture(GpImage* image, WrapMode wrap, QRectF part, const GpImageAttributes* attrs, GpTexture** brush) {
  if (!image || !brush || image->img.isNull()) return InvalidParameter;
  if (wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
  // A rectangle of no width and no height stands for the whole picture; this is how
  // GdipCreateTexture calls it. Fractions are rounded outwards to whole pixels.
  QRect r = part.isNull() ? image->img.rect() : part.toAlignedRect();
  // The part has to lie inside the picture in full; it isn't cut to fit.
  if (r.isEmpty() || !image->img.rect().contains(r)) return OutOfMemory;
  auto* b = new GpBrush;
  b->kind = BrushTypeTextureFill;
  // Colour changes are applied once, here, so later changes to the attributes don't alter the
  // brush.
  b->texture = Processed(image->img.copy(r), attrs);
  b->wrap = wrap;
  *brush = b;
  return Ok;
}
}  // namespace

Status GdipCreateTexture(GpImage* image, WrapMode wrapMode, GpTexture** brush) {
  return MakeTexture(image, wrapMode, QRectF(), nullptr, brush);
}
Status GdipCreateTexture2(GpImage* image, WrapMode wrapMode, REAL x, REAL y, REAL width, REAL height,
                          GpTexture** brush) {
  return MakeTexture(image, wrapMode, QRectF(x, y, width, height), nullptr, brush);
}
Status GdipCreateTexture2I(GpImage* image, WrapMode wrapMode, INT x, INT y, INT width, INT height,
                           GpTexture** brush) {
  return MakeTexture(image, wrapMode, QRectF(x, y, width, height), nullptr, brush);
}
Status GdipCreateTextureIA(GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y, REAL width,
                           REAL height, GpTexture** brush) {
  // Attributes bring their own wrap mode, which is clamped unless it was set; without attributes
  // the texture tiles.
  WrapMode wrap = attributes ? attributes->wrap : WrapModeTile;
  if (wrap == WrapModeClamp && !attributes) wrap = WrapModeTile;
  return MakeTexture(image, wrap, QRectF(x, y, width, height), attributes, brush);
}
Status GdipCreateTextureIAI(GpImage* image, const GpImageAttributes* attributes, INT x, INT y, INT width,
                            INT height, GpTexture** brush) {
  return GdipCreateTextureIA(image, attributes, REAL(x), REAL(y), REAL(width), REAL(height), brush);
}
Status GdipResetTextureTransform(GpTexture* brush) {
  if (!brush || brush->kind != BrushTypeTextureFill) return InvalidParameter;
  brush->textureXf = QTransform();
  return Ok;
}
Status GdipTranslateTextureTransform(GpTexture* brush, REAL dx, REAL dy, MatrixOrder order) {
  if (!brush || brush->kind != BrushTypeTextureFill || !ValidOrder(order)) return InvalidParameter;
  // Prepend acts in the texture's own pixels, append in world coordinates after the transform so
  // far.
  brush->textureXf = Order(brush->textureXf, QTransform::fromTranslate(dx, dy), order);
  return Ok;
}
Status GdipScaleTextureTransform(GpTexture* brush, REAL sx, REAL sy, MatrixOrder order) {
  if (!brush || brush->kind != BrushTypeTextureFill || !ValidOrder(order)) return InvalidParameter;
  brush->textureXf = Order(brush->textureXf, QTransform::fromScale(sx, sy), order);
  return Ok;
}
Status GdipRotateTextureTransform(GpTexture* brush, REAL angle, MatrixOrder order) {
  if (!brush || brush->kind != BrushTypeTextureFill || !ValidOrder(order)) return InvalidParameter;
  brush->textureXf = Order(brush->textureXf, QTransform().rotate(angle), order);
  return Ok;
}
Status GdipSetTextureWrapMode(GpTexture* brush, WrapMode wrapMode) {
  if (!brush || brush->kind != BrushTypeTextureFill || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
    return InvalidParameter;
  brush->wrap = wrapMode;
  return Ok;
}
Status GdipGetTextureWrapMode(GpTexture* brush, WrapMode* wrapMode) {
  if (!brush || !wrapMode || brush->kind != BrushTypeTextureFill) return InvalidParameter;
  *wrapMode = brush->wrap;
  return Ok;
}
Status GdipGetTextureImage(GpTexture* brush, GpImage** image) {
  if (!brush || !image || brush->kind != BrushTypeTextureFill) return InvalidParameter;
  auto* gi = new GpImage;
  // A new picture that the caller has to dispose of; drawing on it doesn't change the brush.
  gi->img = brush->texture.convertToFormat(QImage::Format_ARGB32);
  *image = gi;
  return Ok;
}

namespace {
// Sets the common part only. The caller still has to supply start and end before the brush is
// handed out.
GpBrush* NewLine(ARGB c1, ARGB c2, WrapMode wrap) {
  auto* b = new GpBrush;
  b->kind = BrushTypeLinearGradient;
  b->color = c1;
  b->color2 = c2;
  b->wrap = wrap;
  return b;
}

Status LineFromPoints(QPointF p1, QPointF p2, ARGB c1, ARGB c2, WrapMode wrap, GpLineGradient** brush) {
  if (!brush || wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
  // Two equal points give no direction for the colours to run in.
  if (p1 == p2) return OutOfMemory;
  GpBrush* b = NewLine(c1, c2, wrap);
  b->start = p1;
  b->end = p2;
  QRectF r = QRectF(p1, p2).normalized();
  b->rect = GpRectF{REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height())};
  *brush = b;
  return Ok;
}

// A gradient across the rectangle at an angle (degrees, clockwise): the
// rectangle's extreme corners along that direction get the two colours.
// Scalable angles are taken in the rectangle's own unit square.
Status LineFromAngle(const GpRectF& r, ARGB c1, ARGB c2, double angle, bool scalable, WrapMode wrap,
                     GpLineGradient** brush) {
  if (!brush || wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
  // A rectangle without extent has no room for a gradient. A negative width or height passes this
  // test.
  if (r.Width == 0 || r.Height == 0) return OutOfMemory;
  GpBrush* b = NewLine(c1, c2, wrap);
  b->rect = r;
  double t = angle * M_PI / 180.0;
  QPointF d(std::cos(t), std::sin(t));
  QRectF box = scalable ? QRectF(0, 0, 1, 1) : QRectF(r.X, r.Y, r.Width, r.Height);
  const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
  // Projects the corners on the direction; the smallest and the largest value mark where the
  // colours begin and end. For a rectangle of 100 x 50 at (0,0) and angle 0, these are 0 and 100.
  double lo = 1e300, hi = -1e300;
  for (const QPointF& c : corners) {
    double v = c.x() * d.x() + c.y() * d.y();
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Both points lie on a line through the origin, not through the rectangle. That is enough, as
  // the colour doesn't change sideways to the gradient.
  b->start = d * lo;
  b->end = d * hi;
  // For angle 45 the unit square gives a gradient from (0,0) to (1,1). Stretched onto 100 x 50 it
  // reaches the far corner (100,50), so the corners get the pure colours whatever the proportions.
  if (scalable) b->gradXf = QTransform(r.Width, 0, 0, r.Height, r.X, r.Y);
  *brush = b;
  return Ok;
}

Status LineFromRect(const GpRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode, WrapMode wrap,
                    GpLineGradient** brush) {
  // The modes are fixed angles in the unit square. At 135 degrees the first colour is at the top
  // right and the second at the bottom left.
  switch (mode) {
    case LinearGradientModeHorizontal: return LineFromAngle(r, c1, c2, 0, true, wrap, brush);
    case LinearGradientModeVertical: return LineFromAngle(r, c1, c2, 90, true, wrap, brush);
    case LinearGradientModeForwardDiagonal: return LineFromAngle(r, c1, c2, 45, true, wrap, brush);
    case LinearGradientModeBackwardDiagonal: return LineFromAngle(r, c1, c2, 135, true, wrap, brush);
  }
  return InvalidParameter;
}
GpRectF ToF(const GpRect& r) { return GpRectF{REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height)}; }
}  // namespace

Status GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2,
                           WrapMode wrapMode, GpLineGradient** brush) {
  if (!point1 || !point2) return InvalidParameter;
  return LineFromPoints(QPointF(point1->X, point1->Y), QPointF(point2->X, point2->Y), color1, color2, wrapMode,
                        brush);
}
Status GdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB color1, ARGB color2,
                            WrapMode wrapMode, GpLineGradient** brush) {
  if (!point1 || !point2) return InvalidParameter;
  return LineFromPoints(QPointF(point1->X, point1->Y), QPointF(point2->X, point2->Y), color1, color2, wrapMode,
                        brush);
}
Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                   WrapMode wrapMode, GpLineGradient** brush) {
  if (!rect) return InvalidParameter;
  return LineFromRect(*rect, color1, color2, mode, wrapMode, brush);
}
Status GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                    WrapMode wrapMode, GpLineGradient** brush) {
  if (!rect) return InvalidParameter;
  return LineFromRect(ToF(*rect), color1, color2, mode, wrapMode, brush);
}
Status GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB color1, ARGB color2, REAL angle,
                                            BOOL isAngleScalable, WrapMode wrapMode, GpLineGradient** brush) {
  if (!rect) return InvalidParameter;
  return LineFromAngle(*rect, color1, color2, angle, isAngleScalable != 0, wrapMode, brush);
}
Status GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB color1, ARGB color2, REAL angle,
                                             BOOL isAngleScalable, WrapMode wrapMode, GpLineGradient** brush) {
  if (!rect) return InvalidParameter;
  return LineFromAngle(ToF(*rect), color1, color2, angle, isAngleScalable != 0, wrapMode, brush);
}
Status GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection) {
  if (!brush || brush->kind != BrushTypeLinearGradient) return InvalidParameter;
  brush->gamma = useGammaCorrection;
  return Ok;
}
Status GdipGetLineColors(GpLineGradient* brush, ARGB* colors) {
  if (!brush || !colors || brush->kind != BrushTypeLinearGradient) return InvalidParameter;
  // Writes two entries, so the caller's array must have room for both.
  colors[0] = brush->color;
  colors[1] = brush->color2;
  return Ok;
}

namespace {
// Presets need two or more colours whose positions start at 0 and end at 1.
Status SetPreset(GpBrush* b, const ARGB* colors, const REAL* positions, INT count) {
  if (!colors || !positions || count < 2) return InvalidParameter;
  // Only the two ends are checked. The old blend is cleared after the checks, so a refused call
  // keeps it.
  if (positions[0] != 0.0f || positions[count - 1] != 1.0f) return InvalidParameter;
  b->preset.clear();
  for (INT i = 0; i < count; ++i) b->preset.emplace_back(positions[i], colors[i]);
  return Ok;
}
}  // namespace

Status GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colors, const REAL* positions, INT count) {
  if (!brush || brush->kind != BrushTypeLinearGradient) return InvalidParameter;
  return SetPreset(brush, colors, positions, count);
}

Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush) {
  if (!path || !brush) return InvalidParameter;
  // A single point encloses nothing to shade.
  if (path->pts.size() < 2) return OutOfMemory;
  auto* b = new GpBrush;
  b->kind = BrushTypePathGradient;
  // The brush keeps its own copy of the path; later changes to the caller's path have no effect on
  // it.
  b->path = *path;
  b->center = Centroid(*path);
  b->wrap = WrapModeClamp;
  *brush = b;
  return Ok;
}
Status GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* color) {
  if (!brush || !color || brush->kind != BrushTypePathGradient) return InvalidParameter;
  *color = brush->centerColor;
  return Ok;
}
Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color) {
  if (!brush || brush->kind != BrushTypePathGradient) return InvalidParameter;
  brush->centerColor = color;
  return Ok;
}
Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count) {
  if (!brush || !count || brush->kind != BrushTypePathGradient) return InvalidParameter;
  *count = INT(brush->path.pts.size());
  return Ok;
}
Status GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count) {
  if (!brush || !count || brush->kind != BrushTypePathGradient) return InvalidParameter;
  *count = INT(brush->surround.size());
  return Ok;
}
Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colors, INT* count) {
  if (!brush || !colors || !count || brush->kind != BrushTypePathGradient) return InvalidParameter;
  INT n = INT(brush->surround.size());
  // On entry the count is the room in the caller's array; on success it becomes the number of
  // colours written.
  if (*count < n) return InsufficientBuffer;
  std::copy(brush->surround.begin(), brush->surround.end(), colors);
  *count = n;
  return Ok;
}
Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count) {
  if (!brush || !colors || !count || brush->kind != BrushTypePathGradient) return InvalidParameter;
  INT n = *count;
  // At most one colour per point of the path, control points included. Fewer are fine, as the last
  // one is repeated.
  if (n <= 0 || n > INT(brush->path.pts.size())) return InvalidParameter;
  brush->surround.assign(colors, colors + n);
  return Ok;
}
Status GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point) {
  if (!brush || !point || brush->kind != BrushTypePathGradient) return InvalidParameter;
  *point = brush->center;
  return Ok;
}
Status GdipGetPathGradientCenterPointI(GpPathGradient* brush, GpPoint* point) {
  if (!point) return InvalidParameter;
  GpPointF f;
  Status s = GdipGetPathGradientCenterPoint(brush, &f);
  // Rounds to the nearest whole point and writes nothing when the brush was refused.
  if (s == Ok) *point = GpPoint{INT(std::lround(f.X)), INT(std::lround(f.Y))};
  return s;
}
Status GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point) {
  if (!brush || !point || brush->kind != BrushTypePathGradient) return InvalidParameter;
  brush->center = *point;
  return Ok;
}
Status GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point) {
  if (!point) return InvalidParameter;
  GpPointF f{REAL(point->X), REAL(point->Y)};
  return GdipSetPathGradientCenterPoint(brush, &f);
}
Status GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrapMode) {
  if (!brush || brush->kind != BrushTypePathGradient || wrapMode < WrapModeTile || wrapMode > WrapModeClamp)
    return InvalidParameter;
  brush->wrap = wrapMode;
  return Ok;
}
Status GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL useGammaCorrection) {
  if (!brush || brush->kind != BrushTypePathGradient) return InvalidParameter;
  brush->gamma = useGammaCorrection;
  return Ok;
}
Status GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colors, const REAL* positions,
                                      INT count) {
  if (!brush || brush->kind != BrushTypePathGradient) return InvalidParameter;
  return SetPreset(brush, colors, positions, count);
}

// ============================================================================
// Paths
Status GdipCreatePath(FillMode mode, GpPath** path) {
  if (!path || (mode != FillModeAlternate && mode != FillModeWinding)) return InvalidParameter;
  *path = new GpPath;
  (*path)->fill = mode;
  return Ok;
}
Status GdipCreatePath2(const GpPointF* points, const BYTE* types, INT count, FillMode mode, GpPath** path) {
  if (!path || count < 0 || (count > 0 && (!points || !types))) return InvalidParameter;
  if (mode != FillModeAlternate && mode != FillModeWinding) return InvalidParameter;
  // Bezier points come in threes after a start or another point.
  for (INT i = 0; i < count;) {
    BYTE t = types[i] & PathPointTypePathTypeMask;
    if (t == PathPointTypeBezier) {
      // A Bezier group needs a point before it to start from and all three of its own. With three
      // points in total and a group starting at 1, the test 1 + 2 >= 3 refuses it.
      if (i == 0 || i + 2 >= count) return InvalidParameter;
      i += 3;
    } else if (t == PathPointTypeStart || t == PathPointTypeLine) {
      ++i;
    } else {
      return InvalidParameter;
    }
  }
  auto* p = new GpPath;
  p->fill = mode;
  p->pts.assign(points, points + count);
  p->types.assign(types, types + count);
  // The first point always opens a figure, whatever type was given; the other flag bits are kept.
  if (count) p->types[0] = BYTE((p->types[0] & ~PathPointTypePathTypeMask) | PathPointTypeStart);
  // Points added later go on with the last figure unless it was closed, just as if the path had
  // been built step by step.
  p->newFigure = count == 0 || (p->types.back() & PathPointTypeCloseSubpath);
  *path = p;
  return Ok;
}
Status GdipClonePath(GpPath* path, GpPath** clone) {
  if (!path || !clone) return InvalidParameter;
  *clone = new GpPath(*path);
  return Ok;
}
Status GdipDeletePath(GpPath* path) {
  if (!path) return InvalidParameter;
  delete path;
  return Ok;
}
Status GdipResetPath(GpPath* path) {
  if (!path) return InvalidParameter;
  path->pts.clear();
  path->types.clear();
  path->newFigure = true;
  // The fill mode goes back to its default as well, so a caller who wants winding has to set it
  // again.
  path->fill = FillModeAlternate;
  return Ok;
}
Status GdipGetPointCount(GpPath* path, INT* count) {
  if (!path || !count) return InvalidParameter;
  *count = INT(path->pts.size());
  return Ok;
}
Status GdipGetPathPoints(GpPath* path, GpPointF* points, INT count) {
  if (!path || !points || count <= 0) return InvalidParameter;
  // A count larger than needed is fine; a smaller one copies nothing at all.
  if (count < INT(path->pts.size())) return InsufficientBuffer;
  std::copy(path->pts.begin(), path->pts.end(), points);
  return Ok;
}
Status GdipGetPathTypes(GpPath* path, BYTE* types, INT count) {
  if (!path || !types || count <= 0) return InvalidParameter;
  if (count < INT(path->types.size())) return InsufficientBuffer;
  std::copy(path->types.begin(), path->types.end(), types);
  return Ok;
}
Status GdipGetPathFillMode(GpPath* path, FillMode* mode) {
  if (!path || !mode) return InvalidParameter;
  *mode = path->fill;
  return Ok;
}
Status GdipSetPathFillMode(GpPath* path, FillMode mode) {
  if (!path || (mode != FillModeAlternate && mode != FillModeWinding)) return InvalidParameter;
  path->fill = mode;
  return Ok;
}
Status GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen) {
  if (!path || !bounds) return InvalidParameter;
  QPainterPath q = ToQPath(*path);
  if (matrix) q = matrix->t.map(q);
  // For a path of a single point, Qt's path counts as empty and this rectangle keeps the point's
  // position. Other paths get the exact bounds, which leave out control points lying off the
  // curve.
  QRectF r = q.controlPointRect();
  if (path->pts.empty()) r = QRectF();
  else if (!q.isEmpty()) r = q.boundingRect();
  if (pen && !path->pts.empty()) {
    // Half of the line lies on each side of the path. The width is added after the matrix and so
    // isn't scaled by it.
    double h = pen->width / 2;
    r.adjust(-h, -h, h, h);
  }
  *bounds = GpRectF{REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height())};
  return Ok;
}
Status GdipStartPathFigure(GpPath* path) {
  if (!path) return InvalidParameter;
  // Leaves the last figure open: no closing line is drawn, but the next point starts afresh.
  path->newFigure = true;
  return Ok;
}
Status GdipClosePathFigure(GpPath* path) {
  if (!path) return InvalidParameter;
  CloseFigure(path);
  return Ok;
}
Status GdipClosePathFigures(GpPath* path) {
  if (!path) return InvalidParameter;
  // A point ends its figure when it is the last of the path or when the next one is a start.
  // Figures already closed just keep their flag.
  for (size_t i = 0; i < path->types.size(); ++i)
    if (i + 1 == path->types.size() || (path->types[i + 1] & PathPointTypePathTypeMask) == PathPointTypeStart)
      path->types[i] |= PathPointTypeCloseSubpath;
  path->newFigure = true;
  return Ok;
}
Status GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2) {
  if (!path) return InvalidParameter;
  // With a figure open at another point, this adds a connecting line to (x1, y1) first.
  Continue(path, x1, y1);
  Push(path, x2, y2, PathPointTypeLine);
  return Ok;
}
Status GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count) {
  if (!path || !points || count <= 0) return InvalidParameter;
  Continue(path, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) Push(path, points[i].X, points[i].Y, PathPointTypeLine);
  return Ok;
}
Status GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count) {
  if (!path || !points || count <= 0) return InvalidParameter;
  return GdipAddPathLine2(path, PointsF(points, count).data(), count);
}
Status GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
  if (!path) return InvalidParameter;
  // An empty rectangle adds nothing and is no error; an open figure stays open.
  if (width <= 0 || height <= 0) return Ok;
  StartFigure(path, x, y);
  Push(path, x + width, y, PathPointTypeLine);
  Push(path, x + width, y + height, PathPointTypeLine);
  // Three lines are enough; the fourth side comes from the closing flag.
  Push(path, x, y + height, PathPointTypeLine);
  CloseFigure(path);
  return Ok;
}
Status GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height) {
  return GdipAddPathRectangle(path, REAL(x), REAL(y), REAL(width), REAL(height));
}
Status GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  if (!path || width <= 0 || height <= 0) return InvalidParameter;
  AddArc(path, x, y, width, height, startAngle, sweepAngle);
  return Ok;
}
Status GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height) {
  if (!path) return InvalidParameter;
  // A figure of its own, not joined to what came before. The full sweep makes four segments: one
  // start point and twelve Bezier points.
  path->newFigure = true;
  AddArc(path, x, y, width, height, 0, 360);
  CloseFigure(path);
  return Ok;
}
Status GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle) {
  if (!path || width <= 0 || height <= 0) return InvalidParameter;
  // The figure goes from the centre to the start of the arc, along the arc, and back to the centre
  // through the closing flag.
  StartFigure(path, x + width / 2.0, y + height / 2.0);
  std::vector<QPointF> bez;
  QPointF first;
  ArcBeziers(x, y, width, height, startAngle, sweepAngle, bez, first);
  Push(path, first.x(), first.y(), PathPointTypeLine);
  for (const QPointF& q : bez) Push(path, q.x(), q.y(), PathPointTypeBezier);
  CloseFigure(path);
  return Ok;
}
Status GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count) {
  if (!path || !points || count < 3) return InvalidParameter;
  StartFigure(path, points[0].X, points[0].Y);
  for (INT i = 1; i < count; ++i) Push(path, points[i].X, points[i].Y, PathPointTypeLine);
  CloseFigure(path);
  return Ok;
}
Status GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count) {
  if (!path || !points || count < 3) return InvalidParameter;
  return GdipAddPathPolygon(path, PointsF(points, count).data(), count);
}
Status GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4) {
  if (!path) return InvalidParameter;
  const QPointF q[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  AddBeziers(path, q, 4);
  return Ok;
}
Status GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count) {
  // One start point and three more for each curve, so 4, 7, 10 and so on are valid counts.
  if (!path || !points || count < 4 || (count - 1) % 3 != 0) return InvalidParameter;
  AddBeziers(path, QPoints(points, count).data(), count);
  return Ok;
}
Status GdipAddPathCurve(GpPath* path, const GpPointF* points, INT count) {
  // A tension of 0.5 is the default when none is given.
  return GdipAddPathCurve2(path, points, count, 0.5f);
}
Status GdipAddPathCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension) {
  if (!path || !points || count < 2) return InvalidParameter;
  AddCurve(path, QPoints(points, count), tension, false);
  return Ok;
}
Status GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count) {
  return GdipAddPathCurve2I(path, points, count, 0.5f);
}
Status GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension) {
  if (!path || !points || count < 2) return InvalidParameter;
  AddCurve(path, QPoints(points, count), tension, false);
  return Ok;
}
Status GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension) {
  // Closing a curve takes at least three points; an open one makes do with two.
  if (!path || !points || count < 3) return InvalidParameter;
  AddCurve(path, QPoints(points, count), tension, true);
  return Ok;
}
Status GdipAddPathPath(GpPath* path, const GpPath* addingPath, BOOL connect) {
  if (!path || !addingPath) return InvalidParameter;
  for (size_t i = 0; i < addingPath->pts.size(); ++i) {
    BYTE t = addingPath->types[i];
    if (i == 0) {
      // The first added point becomes a line only when connecting was asked for and a figure is
      // open to connect to; otherwise it starts a figure. The closing flag of the point is kept in
      // both cases.
      if (connect && !path->newFigure && !path->pts.empty()) t = BYTE((t & ~PathPointTypePathTypeMask) | PathPointTypeLine);
      else t = BYTE((t & ~PathPointTypePathTypeMask) | PathPointTypeStart);
    }
    path->pts.push_back(addingPath->pts[i]);
    path->types.push_back(t);
  }
  // The end of the joined path is now the end of the added one, so its open or closed state is
  // taken over. An empty path changes nothing.
  if (!addingPath->pts.empty()) path->newFigure = addingPath->newFigure;
  return Ok;
}
Status GdipAddPathString(GpPath* path, const WCHAR* string, INT length, const GpFontFamily* family, INT style,
                         REAL emSize, const GpRectF* layoutRect, const GpStringFormat* format) {
  if (!path || !string || !family || !layoutRect || emSize <= 0) return InvalidParameter;
  GpFont f;
  f.family = family->name;
  f.emSize = emSize;
  f.style = style;
  // World units leave the size as given, so the outlines come out in the coordinates of the path
  // and not scaled from points.
  f.unit = UnitWorld;
  TextLayout L = Layout(ToQ(string, length), f, *layoutRect, format);
  QPainterPath glyphs;
  for (size_t i = 0; i < L.lines.size(); ++i) {
    const TextLine& tl = L.lines[i];
    // Places the lines as FillText does, so outlines and drawn text match; only the glyphs are
    // added here.
    double inner = L.box.width() - 2 * L.pad;
    double x = L.box.x() + L.pad;
    StringAlignment ha = format ? format->align : StringAlignmentNear;
    if (ha == StringAlignmentCenter) x += (inner - tl.width) / 2;
    else if (ha == StringAlignmentFar) x += inner - tl.width;
    double base = L.box.y() + i * L.lineHeight + L.ascent;
    QList<quint32> idx = L.raw.glyphIndexesForString(tl.text);
    QList<QPointF> adv = L.raw.advancesForGlyphIndexes(idx);
    for (qsizetype k = 0; k < idx.size(); ++k) {
      glyphs.addPath(L.raw.pathForGlyph(idx[k]).translated(x, base));
      x += adv[k].x();
    }
  }
  AppendQPath(path, glyphs);
  return Ok;
}
Status GdipTransformPath(GpPath* path, GpMatrix* matrix) {
  if (!path) return InvalidParameter;
  // No matrix means no change, which counts as success.
  if (!matrix) return Ok;
  for (GpPointF& p : path->pts) {
    QPointF q = matrix->t.map(QPointF(p.X, p.Y));
    // Only positions change; the types stay valid because a Bezier remains one under such a map.
    p = GpPointF{REAL(q.x()), REAL(q.y())};
  }
  return Ok;
}
Status GdipFlattenPath(GpPath* path, GpMatrix* matrix, REAL) {
  if (!path) return InvalidParameter;
  // Transforms first, so the curves are cut up in their final shape.
  if (matrix) GdipTransformPath(path, matrix);
  GpPath flat;
  flat.fill = path->fill;
  const size_t n = path->pts.size();
  for (size_t i = 0; i < n; ++i) {
    BYTE t = path->types[i] & PathPointTypePathTypeMask;
    if (t == PathPointTypeBezier && i + 2 < n && !flat.pts.empty()) {
      QPointF p0(flat.pts.back().X, flat.pts.back().Y), p1(path->pts[i].X, path->pts[i].Y),
          p2(path->pts[i + 1].X, path->pts[i + 1].Y), p3(path->pts[i + 2].X, path->pts[i + 2].Y);
      // Sixteen lines per curve whatever its size; the tolerance passed by the caller isn't looked
      // at. The curve's start is the last point already in `flat`.
      for (int s = 1; s <= 16; ++s) {
        double u = s / 16.0, v = 1 - u;
        QPointF q = p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
        Push(&flat, q.x(), q.y(), PathPointTypeLine);
      }
      // The closing flag sat on the curve's end point, so it moves to the last of the sixteen.
      if (path->types[i + 2] & PathPointTypeCloseSubpath) flat.types.back() |= PathPointTypeCloseSubpath;
      i += 2;
    } else {
      Push(&flat, path->pts[i].X, path->pts[i].Y, path->types[i]);
    }
  }
  flat.newFigure = path->newFigure;
  *path = flat;
  return Ok;
}
Status GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics*, BOOL* result) {
  if (!path || !result) return InvalidParameter;
  *result = ToQPath(*path).contains(QPointF(x, y)) ? TRUE : FALSE;
  return Ok;
}

// ============================================================================
// Regions
Status GdipCreateRegion(GpRegion** region) {
  if (!region) return InvalidParameter;
  *region = new GpRegion;
  (*region)->infinite = true;
  (*region)->path = HugePath();
  return Ok;
}
Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region) {
  if (!rect || !region) return InvalidParameter;
  *region = new GpRegion;
  (*region)->path = RectPath(rect->X, rect->Y, rect->Width, rect->Height);
  return Ok;
}
Status GdipCreateRegionRectI(const GpRect* rect, GpRegion** region) {
  if (!rect) return InvalidParameter;
  GpRectF f = ToF(*rect);
  return GdipCreateRegionRect(&f, region);
}
Status GdipCreateRegionPath(GpPath* path, GpRegion** region) {
  if (!path || !region) return InvalidParameter;
  *region = new GpRegion;
  (*region)->path = ToQPath(*path);
  return Ok;
}
Status GdipCloneRegion(GpRegion* region, GpRegion** clone) {
  if (!region || !clone) return InvalidParameter;
  *clone = new GpRegion(*region);
  return Ok;
}
Status GdipDeleteRegion(GpRegion* region) {
  if (!region) return InvalidParameter;
  delete region;
  return Ok;
}
Status GdipSetInfinite(GpRegion* region) {
  if (!region) return InvalidParameter;
  region->infinite = true;
  region->path = HugePath();
  return Ok;
}
Status GdipSetEmpty(GpRegion* region) {
  if (!region) return InvalidParameter;
  // Empty is a region with an empty path and the flag off; nothing else marks it.
  region->infinite = false;
  region->path = QPainterPath();
  return Ok;
}
namespace {
Status CombineRegion(GpRegion* region, const QPainterPath& other, bool otherInfinite, CombineMode mode) {
  if (!region || !ValidCombine(mode)) return InvalidParameter;
  // The path is worked out for infinite regions too, with the huge rectangle as operand, so
  // Exclude from the whole plane gives a usable shape.
  region->path = Combine(region->path, otherInfinite ? HugePath() : other, mode);
  // The three ways to end up with the whole plane: replaced by it, joined with it, or both
  // operands being it. Otherwise the result counts as finite, even if it is the huge rectangle
  // with a hole. The assignment reads the old flag before it changes it.
  region->infinite = (mode == CombineModeReplace && otherInfinite) ||
                     (mode == CombineModeUnion && (otherInfinite || region->infinite)) ||
                     (mode == CombineModeIntersect && otherInfinite && region->infinite);
  return Ok;
}
}  // namespace
Status GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode) {
  if (!rect) return InvalidParameter;
  return CombineRegion(region, RectPath(rect->X, rect->Y, rect->Width, rect->Height), false, mode);
}
Status GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode) {
  if (!path) return InvalidParameter;
  return CombineRegion(region, ToQPath(*path), false, mode);
}
Status GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode) {
  if (!other) return InvalidParameter;
  return CombineRegion(region, other->path, other->infinite, mode);
}
Status GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy) {
  if (!region) return InvalidParameter;
  // The whole plane stays the same when moved, and its rectangle keeps its place.
  if (!region->infinite) region->path.translate(dx, dy);
  return Ok;
}
Status GdipGetRegionBounds(GpRegion* region, GpGraphics*, GpRectF* rect) {
  if (!region || !rect) return InvalidParameter;
  // An infinite region answers with the huge rectangle that stands for it.
  QRectF r = region->path.boundingRect();
  *rect = GpRectF{REAL(r.x()), REAL(r.y()), REAL(r.width()), REAL(r.height())};
  return Ok;
}
Status GdipIsEmptyRegion(GpRegion* region, GpGraphics*, BOOL* result) {
  if (!region || !result) return InvalidParameter;
  *result = !region->infinite && region->path.boundingRect().isEmpty() ? TRUE : FALSE;
  return Ok;
}
Status GdipIsInfiniteRegion(GpRegion* region, GpGraphics*, BOOL* result) {
  if (!region || !result) return InvalidParameter;
  *result = region->infinite ? TRUE : FALSE;
  return Ok;
}
Status GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics*, BOOL* result) {
  if (!region || !result) return InvalidParameter;
  *result = region->infinite || region->path.contains(QPointF(x, y)) ? TRUE : FALSE;
  return Ok;
}

// ============================================================================
// Matrices
Status GdipCreateMatrix(GpMatrix** matrix) {
  if (!matrix) return InvalidParameter;
  *matrix = new GpMatrix;
  return Ok;
}
Status GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix) {
  if (!matrix) return InvalidParameter;
  *matrix = new GpMatrix{QTransform(m11, m12, m21, m22, dx, dy)};
  return Ok;
}
Status GdipCreateMatrix3(const GpRectF* rect, const GpPointF* dstplg, GpMatrix** matrix) {
  if (!rect || !dstplg || !matrix || rect->Width == 0 || rect->Height == 0) return InvalidParameter;
  // Unit square onto the parallelogram, after the rectangle onto the unit square.
  QPointF p0(dstplg[0].X, dstplg[0].Y), p1(dstplg[1].X, dstplg[1].Y), p2(dstplg[2].X, dstplg[2].Y);
  // The three points are where the top left, top right and bottom left corners go. The fourth
  // corner follows from them, so the result can't be a perspective map.
  QTransform unit(p1.x() - p0.x(), p1.y() - p0.y(), p2.x() - p0.x(), p2.y() - p0.y(), p0.x(), p0.y());
  // Mapping a 10 x 10 rectangle at (0,0) to (100,100), (120,100), (100,130) takes (5,5) to
  // (0.5,0.5) and then to (110,115).
  QTransform toUnit = QTransform::fromTranslate(-rect->X, -rect->Y) * QTransform::fromScale(1 / rect->Width, 1 / rect->Height);
  *matrix = new GpMatrix{toUnit * unit};
  return Ok;
}
Status GdipCreateMatrix3I(const GpRect* rect, const GpPoint* dstplg, GpMatrix** matrix) {
  if (!rect || !dstplg) return InvalidParameter;
  GpRectF r = ToF(*rect);
  return GdipCreateMatrix3(&r, PointsF(dstplg, 3).data(), matrix);
}
Status GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone) {
  if (!matrix || !clone) return InvalidParameter;
  *clone = new GpMatrix{matrix->t};
  return Ok;
}
Status GdipDeleteMatrix(GpMatrix* matrix) {
  if (!matrix) return InvalidParameter;
  delete matrix;
  return Ok;
}
Status GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  if (!matrix) return InvalidParameter;
  matrix->t = QTransform(m11, m12, m21, m22, dx, dy);
  return Ok;
}
Status GdipGetMatrixElements(const GpMatrix* matrix, REAL* e) {
  if (!matrix || !e) return InvalidParameter;
  const QTransform& t = matrix->t;
  // Six values in the order in which GdipCreateMatrix2 takes them, with the translation last.
  e[0] = REAL(t.m11());
  e[1] = REAL(t.m12());
  e[2] = REAL(t.m21());
  e[3] = REAL(t.m22());
  e[4] = REAL(t.dx());
  e[5] = REAL(t.dy());
  return Ok;
}
Status GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, MatrixOrder order) {
  if (!matrix || !other || !ValidOrder(order)) return InvalidParameter;
  matrix->t = Order(matrix->t, other->t, order);
  return Ok;
}
Status GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order) {
  if (!matrix || !ValidOrder(order)) return InvalidParameter;
  matrix->t = Order(matrix->t, QTransform::fromTranslate(offsetX, offsetY), order);
  return Ok;
}
Status GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order) {
  if (!matrix || !ValidOrder(order)) return InvalidParameter;
  matrix->t = Order(matrix->t, QTransform::fromScale(scaleX, scaleY), order);
  return Ok;
}
Status GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order) {
  if (!matrix || !ValidOrder(order)) return InvalidParameter;
  matrix->t = Order(matrix->t, QTransform().rotate(angle), order);
  return Ok;
}
Status GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, MatrixOrder order) {
  if (!matrix || !ValidOrder(order)) return InvalidParameter;
  // Gives x + shearX * y and y + shearY * x; the factor for x sits in the second row because
  // points are row vectors.
  matrix->t = Order(matrix->t, QTransform(1, shearY, shearX, 1, 0, 0), order);
  return Ok;
}
Status GdipInvertMatrix(GpMatrix* matrix) {
  if (!matrix) return InvalidParameter;
  bool ok = false;
  QTransform inv = matrix->t.inverted(&ok);
  // A matrix that squeezes the plane flat has no inverse; it is then left as it was.
  if (!ok) return InvalidParameter;
  matrix->t = inv;
  return Ok;
}
namespace {
// A mapped point back in the caller's type: floating as it is, whole
// numbers rounded.
void Store(GpPointF& p, double x, double y) { p = GpPointF{REAL(x), REAL(y)}; }
// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
void Store(GpPoint& p, double x, double y) { p = GpPoint{INT(std::lround(x)), INT(std::lround(y))}; }

// Maps the points in place through the matrix; vectors leave out the
// translation.
template <class P>
Status MapPoints(const GpMatrix* matrix, P* points, INT count, bool vectors) {
  if (!matrix || !points || count <= 0) return InvalidParameter;
  const QTransform& t = matrix->t;
  for (INT i = 0; i < count; ++i) {
    // Both values are read before Store overwrites the point, as the result needs x and y
    // together.
    double x = points[i].X, y = points[i].Y;
    if (vectors) {
      // A vector is a difference of two points, in which the translation cancels out.
      Store(points[i], x * t.m11() + y * t.m21(), x * t.m12() + y * t.m22());
    } else {
      QPointF q = t.map(QPointF(x, y));
      Store(points[i], q.x(), q.y());
    }
  }
  return Ok;
}
}  // namespace

Status GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count) {
  return MapPoints(matrix, points, count, false);
}
Status GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count) {
  return MapPoints(matrix, points, count, false);
}
Status GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count) {
  return MapPoints(matrix, points, count, true);
}
Status GdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count) {
  return MapPoints(matrix, points, count, true);
}
Status GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result) {
  if (!matrix || !result) return InvalidParameter;
  *result = matrix->t.isInvertible() ? TRUE : FALSE;
  return Ok;
}
Status GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result) {
  if (!matrix || !result) return InvalidParameter;
  *result = matrix->t.isIdentity() ? TRUE : FALSE;
  return Ok;
}

// ============================================================================
// Fonts
Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection*, GpFontFamily** family) {
  if (!name || !family) return InvalidParameter;
  *family = nullptr;
  // The family keeps the name of the installed font found, which may differ from the one asked
  // for.
  QString f = ResolveFamily(ToQ(name, -1));
  if (f.isEmpty()) return FontFamilyNotFound;
  *family = new GpFontFamily{f, false};
  return Ok;
}
Status GdipDeleteFontFamily(GpFontFamily* family) {
  if (!family) return InvalidParameter;
  // Shared families belong to the table in Generic and may be in use elsewhere, so they stay.
  if (!family->shared) delete family;
  return Ok;
}
Status GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone) {
  // A shared family is handed out again as it is; its owner isn't the caller and deleting it has
  // no effect.
  if (!family || !clone) return InvalidParameter;
  *clone = family->shared ? family : new GpFontFamily{family->name, false};
  return Ok;
}
Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], WORD) {
  if (!family || !name) return InvalidParameter;
  // Cuts longer names so that the closing zero still fits into the caller's fixed buffer.
  int n = std::min<int>(int(family->name.size()), LF_FACESIZE - 1);
  for (int i = 0; i < n; ++i) name[i] = family->name[i].unicode();
  name[n] = 0;
  return Ok;
}
namespace {
Status Generic(const char* preferred, const char* fallback, GpFontFamily** family) {
  if (!family) return InvalidParameter;
  QString f = ResolveFamily(QString::fromLatin1(preferred));
  if (f.isEmpty()) f = ResolveFamily(QString::fromLatin1(fallback));
  if (f.isEmpty()) return FontFamilyNotFound;
  static std::map<QString, GpFontFamily*> shared;
  // A reference into the map: the first request for a family fills the slot and later ones get the
  // same object. The key is the font found, so two generic kinds that resolve to one font share
  // it.
  GpFontFamily*& s = shared[f];
  if (!s) s = new GpFontFamily{f, true};
  *family = s;
  return Ok;
}
}  // namespace
Status GdipGetGenericFontFamilySansSerif(GpFontFamily** family) { return Generic("Arial", "DejaVu Sans", family); }
Status GdipGetGenericFontFamilySerif(GpFontFamily** family) {
  return Generic("Liberation Serif", "DejaVu Serif", family);
}
Status GdipGetGenericFontFamilyMonospace(GpFontFamily** family) {
  return Generic("Courier New", "DejaVu Sans Mono", family);
}
Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit_ unit, GpFont** font) {
  // The size test is written this way round so that a value that isn't a number fails too.
  if (!family || !font || !(emSize > 0) || unit == UnitDisplay || unit < UnitWorld || unit > UnitMillimeter)
    return InvalidParameter;
  *font = new GpFont{family->name, emSize, style, unit};
  return Ok;
}
Status GdipCloneFont(GpFont* font, GpFont** clone) {
  if (!font || !clone) return InvalidParameter;
  *clone = new GpFont(*font);
  return Ok;
}
Status GdipDeleteFont(GpFont* font) {
  if (!font) return InvalidParameter;
  delete font;
  return Ok;
}
Status GdipGetFontSize(GpFont* font, REAL* size) {
  if (!font || !size) return InvalidParameter;
  *size = font->emSize;
  return Ok;
}
Status GdipGetFontStyle(GpFont* font, INT* style) {
  if (!font || !style) return InvalidParameter;
  *style = font->style;
  return Ok;
}
Status GdipGetFontUnit(GpFont* font, Unit_* unit) {
  if (!font || !unit) return InvalidParameter;
  *unit = font->unit;
  return Ok;
}
Status GdipGetFamily(GpFont* font, GpFontFamily** family) {
  // A family of the caller's own, to be deleted by the caller, even if the font came from a shared
  // one.
  if (!font || !family) return InvalidParameter;
  *family = new GpFontFamily{font->family, false};
  return Ok;
}
Status GdipGetFontHeight(const GpFont* font, const GpGraphics*, REAL* height) {
  if (!font || !height) return InvalidParameter;
  QRawFont raw = RawFont(font->family, font->style, EmPixels(*font));
  *height = REAL(raw.ascent() + raw.descent() + raw.leading());
  return Ok;
}

// ============================================================================
// String formats
Status GdipCreateStringFormat(INT flags, WORD, GpStringFormat** format) {
  if (!format) return InvalidParameter;
  *format = new GpStringFormat;
  (*format)->flags = flags;
  return Ok;
}
Status GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone) {
  if (!format || !clone) return InvalidParameter;
  *clone = new GpStringFormat(*format);
  return Ok;
}
Status GdipDeleteStringFormat(GpStringFormat* format) {
  if (!format) return InvalidParameter;
  delete format;
  return Ok;
}
Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
  format->align = align;
  return Ok;
}
Status GdipGetStringFormatAlign(GpStringFormat* format, StringAlignment* align) {
  if (!format || !align) return InvalidParameter;
  *align = format->align;
  return Ok;
}
Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
  if (!format || align < StringAlignmentNear || align > StringAlignmentFar) return InvalidParameter;
  format->lineAlign = align;
  return Ok;
}
Status GdipGetStringFormatLineAlign(GpStringFormat* format, StringAlignment* align) {
  if (!format || !align) return InvalidParameter;
  *align = format->lineAlign;
  return Ok;
}
Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
  if (!format) return InvalidParameter;
  // Taken as given, without a check of the bits; Layout and FillText look at the flags they know.
  format->flags = flags;
  return Ok;
}
Status GdipGetStringFormatFlags(GpStringFormat* format, INT* flags) {
  if (!format || !flags) return InvalidParameter;
  *flags = format->flags;
  return Ok;
}
Status GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming) {
  if (!format || trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath) return InvalidParameter;
  format->trimming = trimming;
  return Ok;
}
Status GdipGetStringFormatTrimming(GpStringFormat* format, StringTrimming* trimming) {
  if (!format || !trimming) return InvalidParameter;
  *trimming = format->trimming;
  return Ok;
}
Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT prefix) {
  if (!format || prefix < HotkeyPrefixNone || prefix > HotkeyPrefixHide) return InvalidParameter;
  // Decides in Layout whether '&' is plain text, marks an underlined key, or is taken out
  // silently.
  format->hotkey = prefix;
  return Ok;
}
Status GdipGetStringFormatHotkeyPrefix(GpStringFormat* format, INT* prefix) {
  if (!format || !prefix) return InvalidParameter;
  *prefix = format->hotkey;
  return Ok;
}

// ============================================================================
// Images
Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) { return ImageFromFile(filename, image); }
// The ICM variants run the same code as the plain ones, so both load a picture with the same
// colours. Bitmaps and images are one type here.
Status GdipLoadImageFromFileICM(const WCHAR* filename, GpImage** image) { return ImageFromFile(filename, image); }
Status GdipLoadImageFromStream(IStream* stream, GpImage** image) { return ImageFromStream(stream, image); }
Status GdipLoadImageFromStreamICM(IStream* stream, GpImage** image) { return ImageFromStream(stream, image); }
Status GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) { return ImageFromStream(stream, bitmap); }
Status GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap) { return ImageFromStream(stream, bitmap); }
Status GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) { return ImageFromFile(filename, bitmap); }

Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, INT format, BYTE* scan0, GpBitmap** bitmap) {
  if (!bitmap || width <= 0 || height <= 0) return InvalidParameter;
  *bitmap = nullptr;
  // Bits 8 to 15 of a pixel format hold its bits per pixel, so 0x20 there means 32.
  int depth = (format >> 8) & 0xFF;
  if (depth == 0 || format == PixelFormatUndefined) return InvalidParameter;
  // At most 2^28 pixels: 16384 x 16384 is just allowed. The product is formed in 64 bits, as it
  // could overflow an INT.
  if (std::int64_t(width) * height > (std::int64_t(1) << 28)) return OutOfMemory;
  // Other depths are accepted for a blank bitmap, whose format is then only remembered, but their
  // data can't be read.
  if (scan0 && depth != 32 && depth != 24) return NotImplemented;
  if (scan0 && stride == 0) return InvalidParameter;
  auto* b = new GpImage;
  b->pixelFormat = format;
  b->formatCode = ImageFormatCodeMemoryBMP;
  b->img = QImage(width, height, QImage::Format_ARGB32);
  if (b->img.isNull()) {
    delete b;
    return OutOfMemory;
  }
  const bool alpha = (format & PixelFormatAlpha) != 0;
  // Starts out fully transparent with alpha and opaque black without it.
  b->img.fill(alpha ? 0u : 0xFF000000u);
  if (scan0) {
    for (int y = 0; y < height; ++y) {
      // The pixels are copied, so the caller's buffer isn't needed after the call. A negative
      // stride walks backwards through memory, with scan0 at the top row.
      const BYTE* row = scan0 + std::int64_t(y) * stride;
      auto* out = reinterpret_cast<QRgb*>(b->img.scanLine(y));
      for (int x = 0; x < width; ++x) {
        if (depth == 24) {
          const BYTE* p = row + x * 3;
          // The bytes lie in memory as blue, green, red.
          out[x] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        } else {
          QRgb v;
          // Rows may start at any address, so the value is copied and not read through a pointer
          // to a 32-bit type.
          std::memcpy(&v, row + x * 4, 4);
          // In formats without alpha the fourth byte means nothing and may be zero, which would
          // make the picture invisible.
          if (!alpha) v |= 0xFF000000u;
          // The image is held with plain colours, so premultiplied ones are divided by their
          // alpha.
          if (format & PixelFormatPAlpha) v = qUnpremultiply(v);
          out[x] = v;
        }
      }
    }
  }
  *bitmap = b;
  return Ok;
}

Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** bitmap) {
  if (!bitmap) return InvalidParameter;
  QImage* img = gdiqt::ImageOfBitmap(hbm);
  if (!img) return InvalidParameter;
  auto* b = new GpImage;
  // By way of RGB32 each pixel becomes opaque: a device bitmap's fourth byte isn't to be trusted
  // as alpha.
  b->img = img->convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
  b->pixelFormat = PixelFormat32bppRGB;
  *bitmap = b;
  return Ok;
}
Status GdipCloneImage(GpImage* image, GpImage** clone) {
  // QImage shares its pixels until one side is written to, so the clone costs little and is still
  // independent.
  if (!image || !clone) return InvalidParameter;
  *clone = new GpImage(*image);
  return Ok;
}
Status GdipDisposeImage(GpImage* image) {
  if (!image) return InvalidParameter;
  delete image;
  return Ok;
}
Status GdipGetImageRawFormat(GpImage* image, GUID* format) {
  if (!image || !format) return InvalidParameter;
  *format = ImageFormatGuid(image->formatCode);
  return Ok;
}
Status GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!image || !width) return InvalidParameter;
  *width = UINT(image->img.width());
  return Ok;
}
Status GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!image || !height) return InvalidParameter;
  *height = UINT(image->img.height());
  return Ok;
}
Status GdipGetImagePixelFormat(GpImage* image, INT* format) {
  if (!image || !format) return InvalidParameter;
  *format = image->pixelFormat;
  return Ok;
}
Status GdipGetImageThumbnail(GpImage* image, UINT width, UINT height, GpImage** thumb, GetThumbnailImageAbort,
                             void*) {
  if (!image || !thumb) return InvalidParameter;
  // A side of zero stands for 120. Each side is set on its own, and the picture is stretched to
  // fit without keeping its proportions.
  if (width == 0) width = 120;
  if (height == 0) height = 120;
  auto* t = new GpImage;
  t->img = image->img.scaled(int(width), int(height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  t->pixelFormat = PixelFormat32bppPARGB;
  *thumb = t;
  return Ok;
}
Status GdipImageRotateFlip(GpImage* image, RotateFlipType type) {
  if (!image || type < RotateNoneFlipNone || type > Rotate270FlipX) return InvalidParameter;
  QImage& img = image->img;
  // The low two bits count quarter turns clockwise and bit 2 asks for a mirror image. The value 5
  // turns by 90 degrees and then flips left to right, so the order of the next two steps matters.
  int rot = type & 3;
  if (rot) img = img.transformed(QTransform().rotate(90.0 * rot));
  if (type & 4) img = img.mirrored(true, false);
  return Ok;
}
namespace {
Status Encode(GpImage* image, const CLSID* encoder, QIODevice* dev) {
  const char* fmt = nullptr;
  if (encoder) {
    if (*encoder == ImageEncoderClsid(ImageEncoderCodeBMP)) fmt = "bmp";
    else if (*encoder == ImageEncoderClsid(ImageEncoderCodeJPEG)) fmt = "jpeg";
    else if (*encoder == ImageEncoderClsid(ImageEncoderCodePNG)) fmt = "png";
  }
  // An encoder that isn't known is reported this way, as if its codec were missing.
  if (!fmt) return FileNotFound;
  QImageWriter w(dev, fmt);
  QImage img = image->img;
  // Of the three formats only PNG is written with transparency here; for the others the alpha
  // channel is dropped.
  if (std::strcmp(fmt, "png") != 0) img = img.convertToFormat(QImage::Format_RGB32);
  return w.write(img) ? Ok : Win32Error;
}
}  // namespace
Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder, const EncoderParameters*) {
  if (!image || !filename || !encoder) return InvalidParameter;
  QFile f(ToQ(filename, -1));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Win32Error;
  return Encode(image, encoder, &f);
}
Status GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder, const EncoderParameters*) {
  if (!image || !stream || !encoder) return InvalidParameter;
  // Encodes into memory first, so a failed encoding writes nothing to the caller's stream.
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  Status s = Encode(image, encoder, &buf);
  if (s != Ok) return s;
  ULONG written = 0;
  const QByteArray& d = buf.data();
  // A stream that takes fewer bytes than offered counts as failed, even when the call itself
  // reports success.
  if (stream->Write(d.constData(), ULONG(d.size()), &written) < 0 || written != ULONG(d.size())) return Win32Error;
  return Ok;
}
Status GdipSaveAdd(GpImage* image, const EncoderParameters*) { return image ? NotImplemented : InvalidParameter; }
Status GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters*) {
  return image && newImage ? NotImplemented : InvalidParameter;
}
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background) {
  if (!bitmap || !hbm) return InvalidParameter;
  QImage out(bitmap->img.size(), QImage::Format_RGB32);
  // A device bitmap has no transparency, so the picture is laid over the background, which is made
  // opaque whatever alpha was passed.
  out.fill(QC(background | 0xFF000000u));
  {
    // The inner block ends the painter before the image is handed on.
    QPainter p(&out);
    p.drawImage(0, 0, bitmap->img);
  }
  *hbm = gdiqt::CreateBitmapFromImage(out);
  return *hbm ? Ok : OutOfMemory;
}
Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
  if (!bitmap || !color) return InvalidParameter;
  if (x < 0 || y < 0 || x >= bitmap->img.width() || y >= bitmap->img.height()) return InvalidParameter;
  *color = bitmap->img.pixel(x, y);
  return Ok;
}
Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color) {
  if (!bitmap) return InvalidParameter;
  if (x < 0 || y < 0 || x >= bitmap->img.width() || y >= bitmap->img.height()) return InvalidParameter;
  // A format without alpha must stay opaque, so the alpha given by the caller is overruled.
  if (!(bitmap->pixelFormat & PixelFormatAlpha)) color |= 0xFF000000u;
  bitmap->img.setPixel(x, y, color);
  return Ok;
}

// ============================================================================
// Image attributes
namespace {
bool ValidType(ColorAdjustType t) { return t >= ColorAdjustTypeDefault && t < ColorAdjustTypeCount; }
}  // namespace

Status GdipCreateImageAttributes(GpImageAttributes** attributes) {
  if (!attributes) return InvalidParameter;
  *attributes = new GpImageAttributes;
  return Ok;
}
Status GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone) {
  if (!attributes || !clone) return InvalidParameter;
  *clone = new GpImageAttributes(*attributes);
  return Ok;
}
Status GdipDisposeImageAttributes(GpImageAttributes* attributes) {
  if (!attributes) return InvalidParameter;
  delete attributes;
  return Ok;
}
Status GdipSetImageAttributesToIdentity(GpImageAttributes* attributes, ColorAdjustType type) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  attributes->adjust[type] = ImageAdjust{};
  // Identity counts as a setting: for bitmaps it keeps the default entry's changes away. Resetting
  // instead clears the mark and lets the default entry apply again.
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipResetImageAttributes(GpImageAttributes* attributes, ColorAdjustType type) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  attributes->adjust[type] = ImageAdjust{};
  return Ok;
}
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                         const ColorMatrix* colorMatrix, const ColorMatrix*, ColorMatrixFlags flags) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  if (flags < ColorMatrixFlagsDefault || flags > ColorMatrixFlagsAltGray) return InvalidParameter;
  ImageAdjust& a = attributes->adjust[type];
  if (enable) {
    if (!colorMatrix) return InvalidParameter;
    a.matrix = true;
    a.cm = *colorMatrix;
  } else {
    // Turning the matrix off keeps its values, but Adjusted no longer looks at them.
    a.matrix = false;
  }
  // Marks the entry even when something was turned off; for bitmaps that already hides the default
  // entry.
  a.set = true;
  return Ok;
}
Status GdipSetImageAttributesThreshold(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                       REAL threshold) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  attributes->adjust[type].threshold = enable != 0;
  attributes->adjust[type].thresholdValue = threshold;
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipSetImageAttributesGamma(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable, REAL gamma) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  // The value is checked only when the change is turned on.
  if (enable && !(gamma > 0)) return InvalidParameter;
  attributes->adjust[type].gamma = enable != 0;
  attributes->adjust[type].gammaValue = gamma;
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipSetImageAttributesNoOp(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  // Stops the other changes of this entry without erasing them; turning it off brings them back.
  attributes->adjust[type].noOp = enable != 0;
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                       ARGB colorLow, ARGB colorHigh) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  ImageAdjust& a = attributes->adjust[type];
  a.colorKey = enable != 0;
  // The limits are compared channel by channel, so each channel of the low colour should be no
  // larger than that of the high one, or nothing matches.
  a.keyLow = colorLow;
  a.keyHigh = colorHigh;
  a.set = true;
  return Ok;
}
Status GdipSetImageAttributesOutputChannel(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                           ColorChannelFlags flags) {
  if (!attributes || !ValidType(type) || flags < ColorChannelFlagsC || flags > ColorChannelFlagsLast)
    return InvalidParameter;
  attributes->adjust[type].channel = enable != 0;
  attributes->adjust[type].channelFlags = flags;
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* attributes, ColorAdjustType type,
                                                       BOOL enable, const WCHAR* profile) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  if (enable && !profile) return InvalidParameter;
  attributes->adjust[type].profile = enable && profile ? std::u16string(profile) : std::u16string();
  attributes->adjust[type].set = true;
  return Ok;
}
Status GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                        UINT mapSize, const ColorMap* map) {
  if (!attributes || !ValidType(type)) return InvalidParameter;
  ImageAdjust& a = attributes->adjust[type];
  if (enable) {
    if (!map || mapSize == 0) return InvalidParameter;
    // Copies the table, so the caller's array is free afterwards. Order matters for duplicates, as
    // the first matching entry wins.
    a.remap.assign(map, map + mapSize);
  } else {
    a.remap.clear();
  }
  a.set = true;
  return Ok;
}
Status GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, ARGB color, BOOL) {
  if (!attributes || wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
  // Used for textures made with these attributes; brushes that exist already keep the mode they
  // were made with.
  attributes->wrap = wrap;
  attributes->wrapColor = color;
  return Ok;
}
Status GdipGetImageAttributesAdjustedPalette(GpImageAttributes* attributes, ColorPalette* palette,
                                             ColorAdjustType type) {
  if (!attributes || !palette || !ValidType(type) || palette->Count == 0) return InvalidParameter;
  // The type's own entry if it was set, otherwise the default one, which is the first.
  const ImageAdjust& a = attributes->adjust[type].set ? attributes->adjust[type] : attributes->adjust[0];
  // Changes the caller's palette in place, so a second call would apply the changes on top of the
  // first.
  for (UINT i = 0; i < palette->Count; ++i) palette->Entries[i] = Adjusted(palette->Entries[i], a);
  return Ok;
}
