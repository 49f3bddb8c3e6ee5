/*
 * Drawing starts from a TGPGraphics made over a device context or an image; the pens, brushes,
 * paths, fonts and images handed to its methods supply the native handles the drawing interface
 * works on. Those handles are public fields, so the wrappers can reach each other's. A constructor
 * has no return value, so its outcome has to be read from the status field, while most setters and
 * drawing calls return theirs directly. The free colour functions bridge the class library's
 * TColor and the ARGB values that pens, brushes and bitmaps take. StartGdiplus has to come before
 * the first native object, and StopGdiplus after the last one is gone.
 */
#pragma once
// The object layer over the platform's anti-aliased drawing interface: a
// wrapper per drawing object, each holding one native object and the latest
// failure status. Nothing here raises or shows a message: a failure is kept
// in the wrapper's lastResult (lastError for string formats) and returned.
//
// Ownership: a wrapper owns its native object. Wrappers passed as arguments
// are borrowed; wrappers returned by an operation belong to the caller,
// except the shared generic font families.
#include <cstddef>

#include "classlib/Graphics.h"
#include "classlib/Object.h"
#include "platform/GdiPlus.h"

using TGPPointF = GpPointF;
using TGPPoint = GpPoint;
using TGPRectF = GpRectF;
using TGPRect = GpRect;
using PGPPointF = TGPPointF*;
using PGPPoint = TGPPoint*;
using PARGB = ARGB*;
using TMatrixArray = REAL[6];

// The text quality a control chooses; see SetTextRenderingHint.
enum TAntiAlias : Byte { aaNone, aaClearType, aaAntiAlias };

// Values run from 0 for ifUndefined to 10 for ifIcon, so a new format inserted in the middle would
// renumber those after it.
enum TGPImageFormat : Byte {
  ifUndefined, ifMemoryBMP, ifBMP, ifEMF, ifWMF, ifJPEG, ifPNG, ifGIF, ifTIFF, ifEXIF, ifIcon
};

// ---- Colours and records ------------------------------------------------------
// System colours (negative) are resolved first; the top byte of any other
// colour is dropped, so clNone gives opaque white.
Cardinal ColorToARGB(TColor Color);
// A TColor's top byte does not count as opacity, so the caller gives the alpha separately: 0 is
// fully transparent, 255 opaque.
Cardinal ColorToARGBAlpha(Byte Alpha, TColor Color);
Cardinal OpaqueARGB(Byte Red, Byte Green, Byte Blue);
// The arguments follow the byte order of an ARGB value from high to low: 0x80, 0xFF, 0x00, 0x00 is
// half-transparent red, 0x80FF0000. All four are bytes, so the compiler does not notice swapped
// arguments.
Cardinal ComposeARGB(Byte Alpha, Byte Red, Byte Green, Byte Blue);
// Expects ARGB, where red is bits 16 to 23 and blue bits 0 to 7. A TColor keeps red in the low
// byte, so passing one here would exchange red and blue.
Byte RedOfARGB(Cardinal Argb);
Byte GreenOfARGB(Cardinal Argb);
Byte BlueOfARGB(Cardinal Argb);
TGPPoint MakeGPPoint(Integer X, Integer Y);
TGPPointF MakeGPPointF(Single X, Single Y);
// The last two arguments are extents, not the far corner: an area from (10, 20) to (40, 60) is 10,
// 20, 30, 40.
TGPRectF MakeGPRectF(Single X, Single Y, Single Width, Single Height);

// ---- Library-wide flags (false at start) ---------------------------------------
void SetScenicRibbonFlag(bool Value);
bool GetScenicRibbonFlag();
void SetWin8Flag(bool Value);
bool GetWin8Flag();
void SetGlassFlag(bool Value);
bool GetGlassFlag();

// ---- Start-up --------------------------------------------------------------------
// Run once when the module is loaded and when it is unloaded.
void StartGdiplus();
// GDI+ wants its objects deleted before it is shut down, so no wrapper with a live native object
// may outlast this call.
void StopGdiplus();
bool IsOSMajorVersion6OrLater();

// Every wrapper is allocated from the drawing interface's own allocator;
// when that fails the interface is started again once and asked again.
class TGdiplusBase : public TObject {
  // Here and in the classes below, the two arguments repeat the class and its direct base; keep
  // them in step with the class line when a base changes.
  KESTRANE_CLASS(TGdiplusBase, TObject)
public:
  // The derived wrappers inherit this pair, and Size is that of the class actually created. Only
  // heap objects pass through it; a wrapper declared as a local variable does not.
  static void* operator new(std::size_t Size);
  // Must hand the block back to the allocator that operator new took it from; the ordinary heap
  // does not know these blocks.
  static void operator delete(void* Block);
};

// TGPGraphics mentions these classes only through pointers, so declaring their names is enough
// here and their definitions can follow in any order.
class TGPImage;
class TGPBitmap;
class TGPImageAttributes;
class TGPPen;
class TGPBrush;
class TGPGraphicsPath;
class TGPRegion;
class TGPMatrix;
class TGPFontFamily;
class TGPFontCollection;
class TGPFont;
class TGPStringFormat;

// ---- Drawing surface -------------------------------------------------------------
class TGPGraphics : public TGdiplusBase {
  KESTRANE_CLASS(TGPGraphics, TGdiplusBase)
public:
  // The device context remains the caller's and has to stay valid for as long as this surface
  // draws on it.
  explicit TGPGraphics(HDC hdc);
  // A null image makes nothing: null handle, status Ok.
  explicit TGPGraphics(TGPImage* image);
  ~TGPGraphics() override;
  // The surface draws into the image's own pixels, so the image must outlive the returned wrapper.
  static TGPGraphics* FromImage(TGPImage* image);

  // Returns nothing, so a failure shows only in lastResult. The default intention starts pending
  // drawing without waiting for it; FlushIntentionSync waits until it is finished.
  void Flush(FlushIntention intention = FlushIntentionFlush);
  Status Clear(ARGB color);
  // Pair each successful call with ReleaseHDC on the same handle. Until then GDI+ treats the
  // surface as busy, and drawing through this wrapper fails with ObjectBusy.
  HDC GetHDC();
  void ReleaseHDC(HDC hdc);
  Status SetTextRenderingHint(TextRenderingHint newMode);
  TextRenderingHint GetTextRenderingHint();
  // To restore a mode saved with GetSmoothingMode, check first for -1, which marks a failed read
  // and is not a mode that can be set.
  Status SetSmoothingMode(Integer smoothingMode);
  Integer GetSmoothingMode();  // -1 when the call fails
  Status SetCompositingQuality(Integer compositingQuality);
  Integer GetCompositingQuality();
  Status SetTransform(TGPMatrix* matrix);
  Status ResetTransform();
  Status MultiplyTransform(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  // Prepend makes the new step act on a point before the steps already there. Translate by (10,
  // 0), then scale by 2: point (1, 1) becomes (2, 2), then (12, 2). With MatrixOrderAppend on the
  // scaling it becomes (11, 1), then (22, 2).
  Status TranslateTransform(Single dx, Single dy, MatrixOrder order = MatrixOrderPrepend);
  // The angle is in degrees, and positive angles turn clockwise on a surface whose y axis points
  // down.
  Status RotateTransform(Single angle, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(Single sx, Single sy, MatrixOrder order = MatrixOrderPrepend);
  // The default mode throws away the earlier clip. Pass CombineModeIntersect to narrow a clip that
  // is already set, for example by a caller.
  Status SetClip(TGPRegion* region, CombineMode combineMode = CombineModeReplace);
  Status SetClip(TGPGraphicsPath* path, CombineMode combineMode = CombineModeReplace);
  Status ExcludeClip(const TGPRectF& rect);
  Status ExcludeClip(TGPRegion* region);
  Status ResetClip();

  Status DrawLine(TGPPen* pen, Single x1, Single y1, Single x2, Single y2);
  Status DrawRectangle(TGPPen* pen, const TGPRectF& rect);
  // The stroke is centred on the outline, so half the pen's width falls outside the rectangle.
  // With a pen one unit wide, an outline meant to stay within 100 units is drawn with a width of
  // 99.
  Status DrawRectangle(TGPPen* pen, Single x, Single y, Single width, Single height);
  Status DrawEllipse(TGPPen* pen, const TGPRectF& rect);
  Status DrawEllipse(TGPPen* pen, Single x, Single y, Single width, Single height);
  Status DrawEllipse(TGPPen* pen, const TGPRect& rect);
  // The Integer and Single overloads compete, so a call that mixes the two types, or passes double
  // literals such as 1.0, is ambiguous. Write all four as integers or all four as 1.0f.
  Status DrawEllipse(TGPPen* pen, Integer x, Integer y, Integer width, Integer height);
  // The arc is part of the ellipse that fits the rectangle. Angles are degrees measured clockwise
  // from the positive x axis, so start 0 with sweep 90 runs from the rightmost point to the
  // lowest.
  Status DrawArc(TGPPen* pen, Single x, Single y, Single width, Single height, Single startAngle, Single sweepAngle);
  Status DrawArc(TGPPen* pen, const TGPRectF& rect, Single startAngle, Single sweepAngle);
  Status DrawBezier(TGPPen* pen, Single x1, Single y1, Single x2, Single y2, Single x3, Single y3, Single x4,
                    Single y4);
  Status DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                    const TGPPointF& pt4);
  // Each curve begins at the end point of the one before, so count has to be one more than a
  // multiple of three: 4 points give one curve, 7 give two.
  Status DrawBeziers(TGPPen* pen, const TGPPointF* points, Integer count);
  Status DrawPath(TGPPen* pen, TGPGraphicsPath* path);

  Status FillRectangle(TGPBrush* brush, const TGPRectF& rect);
  Status FillRectangle(TGPBrush* brush, Single x, Single y, Single width, Single height);
  Status FillEllipse(TGPBrush* brush, const TGPRectF& rect);
  Status FillEllipse(TGPBrush* brush, Single x, Single y, Single width, Single height);
  Status FillEllipse(TGPBrush* brush, const TGPRect& rect);
  Status FillEllipse(TGPBrush* brush, Integer x, Integer y, Integer width, Integer height);
  // The last point is joined to the first. The fill mode matters when edges cross: a five-pointed
  // star drawn in one stroke has an empty centre with FillModeAlternate and a filled one with
  // FillModeWinding.
  Status FillPolygon(TGPBrush* brush, const TGPPointF* points, Integer count, FillMode fillMode = FillModeAlternate);
  Status FillPolygon(TGPBrush* brush, const TGPPoint* points, Integer count, FillMode fillMode = FillModeAlternate);
  // There is no fill mode argument because the path carries its own, chosen when it was
  // constructed.
  Status FillPath(TGPBrush* brush, TGPGraphicsPath* path);

  Status DrawImage(TGPImage* image, Integer x, Integer y);
  Status DrawImage(TGPImage* image, Single x, Single y, Single width, Single height);
  Status DrawImage(TGPImage* image, const TGPRectF& rect);
  // In the rectangle overload below, position and size are rounded separately, so the far edge can
  // move. With x 0.6 and width 10.6 the edge lies at 11.2, but the rounded values 1 and 11 put it
  // at 12.
  Status DrawImageRect(TGPImage* image, Integer x, Integer y, Integer w, Integer h);
  // Each field rounded to the nearest integer (halves to even) first.
  Status DrawImageRect(TGPImage* image, const TGPRectF& ARect);
  // Scales the source part, measured in srcUnit, to fill destRect. The callback lets a caller
  // abandon a long drawing by returning a nonzero value; callbackData is passed to it.
  Status DrawImage(TGPImage* image, const TGPRectF& destRect, Single srcx, Single srcy, Single srcwidth,
                   Single srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes = nullptr,
                   DrawImageAbort callback = nullptr, void* callbackData = nullptr);

  // layoutRect is the space offered and boundingBox receives the space used. When codepointsFitted
  // comes back smaller than the text's length, part of the text did not fit.
  Status MeasureString(const String& string_, Integer length, TGPFont* font, const TGPRectF& layoutRect,
                       TGPStringFormat* stringFormat, TGPRectF& boundingBox, Integer* codepointsFitted = nullptr,
                       Integer* linesFilled = nullptr);
  // A point sets no width, so text is not wrapped here; lines break only where the string itself
  // breaks them.
  Status MeasureString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin,
                       TGPStringFormat* stringFormat, TGPRectF& boundingBox);
  Status MeasureString(const String& string_, Integer length, TGPFont* font, const TGPRectF& layoutRect,
                       TGPRectF& boundingBox);
  // Alignment in the string format is relative to the origin: with StringAlignmentCenter the text
  // is centred on origin's x instead of starting there.
  Status DrawString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin,
                    TGPStringFormat* stringFormat, TGPBrush* brush);
  Status DrawString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin, TGPBrush* brush);
  Status DrawString(const String& string_, Integer length, TGPFont* font, const TGPRectF& layoutRect,
                    TGPStringFormat* stringFormat, TGPBrush* brush);

  // Class-library fonts: a GDI+ font of the font's name (else "Arial"),
  // size in points and style; the caller frees it.
  TGPFont* MakeFont(TFont* AFont);
  Integer TextWidth(const String& string_, TFont* font);
  Integer TextHeight(const String& string_, TFont* font);
  // Draws the text at the rectangle's top-left corner, or only measures it
  // with DT_CALCRECT. With DT_CALCRECT or a background colour (not clNone)
  // Right and Bottom become the text's extent, and a drawing paints that
  // background first; measuring paints nothing. Returns the rectangle's
  // height; 0, with the rectangle left as it was and the failure in
  // lastResult, when the text cannot be measured.
  Integer DrawText(const String& string_, Integer len, TRect& rect, TFont* font, Cardinal style, TColor bkColor);

  Status GetLastStatus();

  // Null until a constructor stores a handle. Other code may use the handle but must not delete
  // it, because the destructor releases it.
  GpGraphics* nativeGraphics = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};

// ---- Pens and brushes ------------------------------------------------------------
class TGPBrush : public TGdiplusBase {
  KESTRANE_CLASS(TGPBrush, TGdiplusBase)
public:
  // An empty brush: null handle, status NotImplemented.
  TGPBrush();
  // Takes over a handle made elsewhere together with the status of the call that made it. The
  // parameter hides the field of the same name, so the constructor's body needs this-> to reach
  // the field.
  TGPBrush(GpBrush* nativeBrush, Status status);
  ~TGPBrush() override;

  GpBrush* nativeBrush = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
  // A tag that selects the constructor below, which leaves the field initialisers in force: null
  // handle and status Ok. The public default constructor reports NotImplemented instead, so the
  // two kinds of empty brush differ in status.
  struct EmptyOk {};
  explicit TGPBrush(EmptyOk) {}
};

class TGPSolidBrush : public TGPBrush {
  KESTRANE_CLASS(TGPSolidBrush, TGPBrush)
public:
  // Status Ok does not prove that a native brush exists after this constructor; test nativeBrush
  // for that.
  TGPSolidBrush() : TGPBrush(EmptyOk{}) {}
  explicit TGPSolidBrush(ARGB color);
  // Only passes the handle on, without checking its kind, so the caller must already know that it
  // is a solid brush.
  TGPSolidBrush(GpBrush* native, Status status) : TGPBrush(native, status) {}
};

class TGPHatchBrush : public TGPBrush {
  KESTRANE_CLASS(TGPHatchBrush, TGPBrush)
public:
  TGPHatchBrush() : TGPBrush(EmptyOk{}) {}
  TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor);
  TGPHatchBrush(GpBrush* native, Status status) : TGPBrush(native, status) {}
  // The return value is the style itself, so a failure can be seen only in lastResult. The two
  // colour getters return the status and deliver the colour through the reference.
  HatchStyle GetHatchStyle();
  Status GetForegroundColor(ARGB& color);
  Status GetBackgroundColor(ARGB& color);
};

class TGPTextureBrush : public TGPBrush {
  KESTRANE_CLASS(TGPTextureBrush, TGPBrush)
public:
  TGPTextureBrush() : TGPBrush(EmptyOk{}) {}
  TGPTextureBrush(TGPImage* image, WrapMode wrapMode = WrapModeTile);
  // The rectangle selects the part of the image that becomes the repeated tile; it does not say
  // where on the surface the brush paints.
  TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
  TGPTextureBrush(TGPImage* image, WrapMode wrapMode, Single dstX, Single dstY, Single dstWidth, Single dstHeight);
  TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
  TGPTextureBrush(TGPImage* image, WrapMode wrapMode, Integer dstX, Integer dstY, Integer dstWidth,
                  Integer dstHeight);
  TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes);
  TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes);
  TGPTextureBrush(GpBrush* native, Status status) : TGPBrush(native, status) {}
  Status ResetTransform();
  Status TranslateTransform(Single dx, Single dy, MatrixOrder order = MatrixOrderPrepend);
  Status ScaleTransform(Single sx, Single sy, MatrixOrder order = MatrixOrderPrepend);
  Status RotateTransform(Single angle, MatrixOrder order = MatrixOrderPrepend);
  Status SetWrapMode(WrapMode wrapMode);
  WrapMode GetWrapMode();
  TGPImage* GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
  KESTRANE_CLASS(TGPLinearGradientBrush, TGPBrush)
public:
  // Without arguments: the empty brush of TGPBrush (status NotImplemented).
  TGPLinearGradientBrush() = default;
  TGPLinearGradientBrush(GpBrush* native, Status status) : TGPBrush(native, status) {}
  // color1 lies at point1 and color2 at point2, with a blend between them; beyond the two points
  // the pattern repeats.
  TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
  TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
  TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
  TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
  // With isAngleScalable the angle is stretched along with the rectangle's proportions; on a
  // square it makes no difference. GDI+ rejects a rectangle without width or height, so check the
  // status for areas that may be empty.
  TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, Single angle, bool isAngleScalable);
  TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, Single angle, bool isAngleScalable);
  Status SetGammaCorrection(bool useGammaCorrection);
  // The two arrays run in parallel with count entries each. Positions rise from exactly 0 to
  // exactly 1, for example 0, 0.5, 1 for three colours, and the result replaces the brush's
  // two-colour blend.
  Status SetInterpolationColors(const ARGB* presetColors, const Single* blendPositions, Integer count);
};

class TGPPathGradientBrush : public TGPBrush {
  KESTRANE_CLASS(TGPPathGradientBrush, TGPBrush)
public:
  // Runs the plain TGPBrush constructor, so an empty brush of this class starts with
  // NotImplemented, unlike an empty solid, hatch or texture brush.
  TGPPathGradientBrush() = default;
  TGPPathGradientBrush(GpBrush* native, Status status) : TGPBrush(native, status) {}
  explicit TGPPathGradientBrush(TGPGraphicsPath* path);
  Status GetCenterColor(ARGB& Color);
  Status SetCenterColor(ARGB color);
  Integer GetPointCount();
  Status GetSurroundColors(ARGB* colors, Integer& count);
  // count is a reference even for setting, so it needs a variable, not a literal. GetPointCount
  // gives the upper limit: there is at most one colour per boundary point.
  Status SetSurroundColors(const ARGB* colors, Integer& count);
  Status GetCenterPoint(TGPPointF& point);
  Status GetCenterPoint(TGPPoint& point);
  Status SetCenterPoint(const TGPPointF& point);
  Status SetCenterPoint(const TGPPoint& point);
  Status SetWrapMode(WrapMode wrapMode);
  Status SetGammaCorrection(bool useGammaCorrection);
  // Position 0 is the boundary of the path and 1 its centre, so a colour list written from the
  // centre outwards has to be reversed.
  Status SetInterpolationColors(const ARGB* presetColors, const Single* blendPositions, Integer count);
};

class TGPPen : public TGdiplusBase {
  KESTRANE_CLASS(TGPPen, TGdiplusBase)
public:
  // The width is in world units and grows with the surface's scaling. A bare literal 0 as the
  // first argument is ambiguous with the brush overload, so cast it to ARGB.
  TGPPen(ARGB color, Single width = 1.0f);
  TGPPen(TGPBrush* brush, Single width = 1.0f);
  ~TGPPen() override;
  Status SetBrush(TGPBrush* brush);
  // A copy of the pen's brush in a wrapper of its kind, owned by the caller
  // (nullptr for an unknown kind).
  TGPBrush* GetBrush();
  // Tells what fills the pen, in GDI+'s PenType numbering: 0 solid colour, 1 hatch, 2 texture, 3
  // path gradient, 4 linear gradient, -1 unknown.
  Integer GetPenType();
  DashStyle GetDashStyle();
  Status SetDashStyle(DashStyle dashStyle);
  Status SetEndCap(Integer endCap);

  GpPen* nativePen = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};

// ---- Paths, regions, matrices ----------------------------------------------------
class TGPGraphicsPath : public TGdiplusBase {
  KESTRANE_CLASS(TGPGraphicsPath, TGdiplusBase)
public:
  explicit TGPGraphicsPath(FillMode fillMode = FillModeAlternate);
  // Each point has a type byte: 0 starts a figure, 1 ends a line, 3 belongs to a Bezier curve, and
  // adding 0x80 closes the figure. A closed triangle is 0, 1, 0x81.
  TGPGraphicsPath(const TGPPointF* points, const Byte* types, Integer count, FillMode fillMode = FillModeAlternate);
  explicit TGPGraphicsPath(GpPath* nativePath);
  ~TGPGraphicsPath() override;
  // Call this first to size the arrays for GetPathPoints and GetPathTypes; both hold one entry per
  // point.
  Integer GetPointCount();
  Status GetPathPoints(TGPPointF* points, Integer count);
  Status GetPathTypes(Byte* types, Integer count);
  // Without a matrix the bounds are in the path's own coordinates. With a pen they also allow for
  // the stroke's width and can be larger than the exact outline.
  Status GetBounds(TGPRectF& bounds, TGPMatrix* matrix = nullptr, TGPPen* pen = nullptr);
  Status Reset();
  // Joins the end of the current figure to its start; the next segment begins a new figure. Four
  // corner arcs followed by this call make a rounded rectangle, since the straight sides are added
  // between successive arcs.
  Status CloseFigure();
  Status AddLine(const TGPPointF& pt1, const TGPPointF& pt2);
  Status AddLine(Single x1, Single y1, Single x2, Single y2);
  Status AddLines(const TGPPoint* points, Integer count);
  Status AddRectangle(const TGPRectF& rect);
  Status AddRectangle(const TGPRect& rect);
  Status AddArc(const TGPRectF& rect, Single startAngle, Single sweepAngle);
  Status AddArc(Single x, Single y, Single width, Single height, Single startAngle, Single sweepAngle);
  Status AddEllipse(const TGPRectF& rect);
  Status AddEllipse(Single x, Single y, Single width, Single height);
  Status AddPie(const TGPRectF& rect, Single startAngle, Single sweepAngle);
  // Unlike AddArc, adds the two radii as well, giving a closed wedge that does not connect to the
  // neighbouring segments.
  Status AddPie(Single x, Single y, Single width, Single height, Single startAngle, Single sweepAngle);
  Status AddPolygon(const TGPPointF* points, Integer count);
  Status AddPolygon(const TGPPoint* points, Integer count);
  Status AddCurve(const TGPPointF* points, Integer count);
  Status AddCurve(const TGPPoint* points, Integer count);
  // The curve passes through all the points. Tension 0 gives straight lines, and larger values
  // bend the curve more.
  Status AddCurve(const TGPPoint* points, Integer count, Single tension);
  Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
  Status AddBezier(const TGPPoint& pt1, const TGPPoint& pt2, const TGPPoint& pt3, const TGPPoint& pt4);
  Status AddBezier(Single x1, Single y1, Single x2, Single y2, Single x3, Single y3, Single x4, Single y4);
  // Adds glyph outlines, so it takes a family and style instead of a font. emSize is in world
  // units, not points: 12 points at 96 dots per inch is 16 pixels.
  Status AddString(const String& string_, Integer length, TGPFontFamily* family, Integer style, Single emSize,
                   const TGPPointF& origin, TGPStringFormat* format);
  Status AddString(const String& string_, Integer length, TGPFontFamily* family, Integer style, Single emSize,
                   const TGPRectF& layoutRect, TGPStringFormat* format);

  GpPath* nativePath = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};

class TGPRegion : public TGdiplusBase {
  KESTRANE_CLASS(TGPRegion, TGdiplusBase)
public:
  explicit TGPRegion(const TGPRectF& rect);
  explicit TGPRegion(TGPGraphicsPath* path);
  ~TGPRegion() override;
  Status Exclude(TGPGraphicsPath* path);
  // Changes this region only; the argument keeps its shape.
  Status Union(TGPRegion* region);

  GpRegion* nativeRegion = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};

class TGPMatrix : public TGdiplusBase {
  KESTRANE_CLASS(TGPMatrix, TGdiplusBase)
public:
  TGPMatrix();
  // A point maps to x' = m11*x + m21*y + dx and y' = m12*x + m22*y + dy. With (2, 0, 0, 3, 10,
  // 20), point (1, 1) becomes (12, 23).
  TGPMatrix(Single m11, Single m12, Single m21, Single m22, Single dx, Single dy);
  // The rectangle onto the parallelogram of three points (dstplg[0..2]).
  TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
  // The three points receive the rectangle's top-left, top-right and bottom-left corners, in that
  // order; the fourth corner follows from them.
  TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
  explicit TGPMatrix(GpMatrix* nativeMatrix);
  ~TGPMatrix() override;
  // Null when the clone fails or an earlier failure has not been read.
  TGPMatrix* Clone();
  // Fills the six values in the order of the constructor's arguments, so the offsets are m[4] and
  // m[5].
  Status GetElements(TMatrixArray& m);
  Status SetElements(Single m11, Single m12, Single m21, Single m22, Single dx, Single dy);
  Single OffsetX();
  Single OffsetY();
  Status Reset();
  Status Multiply(TGPMatrix* matrix, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(Single offsetX, Single offsetY, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(Single scaleX, Single scaleY, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(Single angle, MatrixOrder order = MatrixOrderPrepend);
  // Rotates with center staying in place, where Rotate turns about the origin.
  Status RotateAt(Single angle, const TGPPointF& center, MatrixOrder order = MatrixOrderPrepend);
  Status Shear(Single shearX, Single shearY, MatrixOrder order = MatrixOrderPrepend);
  // A matrix that flattens the plane, such as a scale by (0, 1), has no inverse and makes this
  // fail; IsInvertible tells beforehand.
  Status Invert();
  Status TransformPoints(TGPPointF* pts, Integer count = 1);
  Status TransformPoints(TGPPoint* pts, Integer count = 1);
  // Vectors ignore the translation. Under (2, 0, 0, 2, 10, 0) the point (1, 1) becomes (12, 2),
  // but the vector (1, 1) becomes (2, 2).
  Status TransformVectors(TGPPointF* pts, Integer count = 1);
  Status TransformVectors(TGPPoint* pts, Integer count = 1);
  bool IsInvertible();
  bool IsIdentity();
  Status GetLastStatus();

  GpMatrix* nativeMatrix = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};

// ---- Fonts and string formats ----------------------------------------------------
class TGPFontCollection : public TGdiplusBase {
  KESTRANE_CLASS(TGPFontCollection, TGdiplusBase)
public:
  TGPFontCollection() = default;
  GpFontCollection* nativeFontCollection = nullptr;
  Status lastResult = Ok;
};

class TGPFontFamily : public TGdiplusBase {
  KESTRANE_CLASS(TGPFontFamily, TGdiplusBase)
public:
  // An empty family: null handle, status Ok.
  TGPFontFamily() = default;
  // A name that is not installed leaves FontFamilyNotFound.
  explicit TGPFontFamily(const String& name, TGPFontCollection* fontCollection = nullptr);
  TGPFontFamily(GpFontFamily* nativeOrig, Status status);
  ~TGPFontFamily() override;
  // Shared families, made on first use; the caller must not free them.
  static TGPFontFamily* GenericSansSerif();
  static TGPFontFamily* GenericSerif();
  static TGPFontFamily* GenericMonospace();

  GpFontFamily* nativeFamily = nullptr;
  Status lastResult = Ok;
};

class TGPFont : public TGdiplusBase {
  KESTRANE_CLASS(TGPFont, TGdiplusBase)
public:
  // emSize is measured in unit_, so the same number gives another size under UnitPixel. The style
  // is a sum of FontStyle bits, bold 1 plus italic 2 being 3, whereas the overload below takes a
  // TFontStyles set.
  TGPFont(TGPFontFamily* family, Single emSize, Integer style = FontStyleRegular, Unit_ unit_ = UnitPoint);
  // By family name; a name that is not installed gives the generic sans
  // serif family instead.
  TGPFont(const String& familyName, Single emSize, TFontStyles style = TFontStyles(), Unit_ unit_ = UnitPoint,
          TGPFontCollection* fontCollection = nullptr);
  TGPFont(GpFont* font, Status status);
  ~TGPFont() override;

  GpFont* nativeFont = nullptr;
  Status lastResult = Ok;
};

class TGPStringFormat : public TGdiplusBase {
  KESTRANE_CLASS(TGPStringFormat, TGdiplusBase)
public:
  explicit TGPStringFormat(Integer formatFlags = 0, Word language = 0);
  explicit TGPStringFormat(TGPStringFormat* format);
  TGPStringFormat(GpStringFormat* clonedStringFormat, Status status);
  ~TGPStringFormat() override;
  Status SetAlignment(StringAlignment align);
  StringAlignment GetAlignment();
  Status SetLineAlignment(StringAlignment align);
  StringAlignment GetLineAlignment();
  // Replaces the whole set of flags. To add one, combine it with the result of GetFormatFlags
  // first.
  Status SetFormatFlags(Integer format);
  Integer GetFormatFlags();
  Status SetTrimming(StringTrimming trimming);
  StringTrimming GetTrimming();
  // Decides whether an ampersand is plain text or marks a shortcut letter: with HotkeyPrefixShow,
  // "&File" is drawn without the ampersand and with the F underlined.
  Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
  HotkeyPrefix GetHotkeyPrefix();

  GpStringFormat* nativeFormat = nullptr;
  Status lastError = Ok;

protected:
  Status RecordStatus(Status s);
};

// ---- Images ------------------------------------------------------------------------
class TGPImage : public TGdiplusBase {
  KESTRANE_CLASS(TGPImage, TGdiplusBase)
public:
  explicit TGPImage(const String& filename, bool useEmbeddedColorManagement = false);
  // Reads the image from the stream's position; the stream is held only
  // during the call.
  explicit TGPImage(IStream* stream, bool useEmbeddedColorManagement = false);
  TGPImage(GpImage* nativeImage, Status status);
  ~TGPImage() override;
  TGPImageFormat GetFormat();
  Cardinal GetWidth();
  Cardinal GetHeight();
  Integer GetPixelFormat();
  // GDI+ pixel formats carry their depth in bits 8 to 15: PixelFormat32bppARGB is 0x26200A, whose
  // middle byte 0x20 is 32.
  Integer GetPixelDepth();
  bool HasAlphaChannel();
  bool HasPalette();
  TGPImage* GetThumbnailImage(Cardinal thumbWidth, Cardinal thumbHeight, GetThumbnailImageAbort callback = nullptr,
                              void* callbackData = nullptr);
  // Changes the image itself. A quarter turn exchanges the dimensions, 640 by 480 becoming 480 by
  // 640, so read width and height again afterwards.
  Status RotateFlip(RotateFlipType rotateFlipType);
  // The encoder's class id decides the file type, not the extension in the name. GDI+ keeps a file
  // it loaded from locked, so an image cannot be saved over its own source file.
  Status Save(const String& filename, const CLSID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
  Status Save(IStream* stream, const CLSID& clsidEncoder, const EncoderParameters* encoderParams = nullptr);
  Status SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams);

  GpImage* nativeImage = nullptr;
  Status lastResult = Ok;
  Status loadStatus = Ok;

protected:
  // Lets a derived class begin with a null handle and then create its own native object.
  TGPImage() = default;
  Status RecordStatus(Status s);
};

class TGPBitmap : public TGPImage {
  KESTRANE_CLASS(TGPBitmap, TGPImage)
public:
  explicit TGPBitmap(IStream* stream, bool useEmbeddedColorManagement = false);
  // This class has no handle field of its own; the bitmap is held in the inherited nativeImage.
  explicit TGPBitmap(GpBitmap* nativeBitmap);
  TGPBitmap(Integer width, Integer height, Integer format = PixelFormat32bppARGB);
  static TGPBitmap* FromStream(IStream* stream, bool useEmbeddedColorManagement = false);
  // The caller owns the returned bitmap handle and frees it with DeleteObject. Transparent areas
  // are blended over colorBackground.
  Status GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn);
  Status GetPixel(Integer x, Integer y, ARGB& color);
  Status SetPixel(Integer x, Integer y, ARGB color);
};

class TGPImageAttributes : public TGdiplusBase {
  KESTRANE_CLASS(TGPImageAttributes, TGdiplusBase)
public:
  TGPImageAttributes();
  TGPImageAttributes(GpImageAttributes* imageAttr, Status status);
  ~TGPImageAttributes() override;
  TGPImageAttributes* Clone();
  // Makes this category's colour matrix the identity, so the default category's adjustment no
  // longer applies to it. Reset instead removes the category's own settings.
  Status SetToIdentity(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status Reset(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status SetColorMatrix(const ColorMatrix& colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                        ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type_ = ColorAdjustTypeDefault);
  // grayMatrix takes effect for grey shades only with ColorMatrixFlagsAltGray; under the default
  // flag one matrix adjusts them all.
  Status SetColorMatrices(const ColorMatrix& colorMatrix, const ColorMatrix& grayMatrix,
                          ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearColorMatrices(ColorAdjustType type_ = ColorAdjustTypeDefault);
  // The threshold is a fraction of full intensity. At 0.5 the cut lies at 127.5, so a component of
  // 200 becomes 255 and one of 100 becomes 0.
  Status SetThreshold(Single threshold, ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearThreshold(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status SetGamma(Single gamma, ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearGamma(ColorAdjustType type_ = ColorAdjustTypeDefault);
  // Switches adjustment off for the category while keeping its settings, which ClearNoOp brings
  // back into use.
  Status SetNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearNoOp(ColorAdjustType type_ = ColorAdjustTypeDefault);
  // A pixel turns transparent when each of its components lies between those of the two colours;
  // passing the same colour twice removes just that colour.
  Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearOutputChannel(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status SetOutputChannelColorProfile(const String& colorProfileFilename,
                                      ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearOutputChannelColorProfile(ColorAdjustType type_ = ColorAdjustTypeDefault);
  // mapSize counts entries of old and new colour pairs, not bytes.
  Status SetRemapTable(Cardinal mapSize, const ColorMap* map, ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status ClearRemapTable(ColorAdjustType type_ = ColorAdjustTypeDefault);
  Status SetBrushRemapTable(Cardinal mapSize, const ColorMap* map);
  Status ClearBrushRemapTable();
  // The colour matters only with WrapModeClamp, where it fills the area outside the image; the
  // default is opaque black.
  Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
  // Adjusts the palette in place, so pass a copy if the original colours are still needed.
  Status GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType);
  Status GetLastStatus();

  GpImageAttributes* nativeImageAttr = nullptr;
  Status lastResult = Ok;

protected:
  Status RecordStatus(Status s);
};
