/*
 * Declares a flat drawing interface in which opaque handles stand for the objects and results come
 * back through pointer parameters. A caller starts the library with GdiplusStartup, makes a
 * graphics from a device context or an image, and passes pens, brushes, paths, fonts and images to
 * its draw and fill calls. Clip, world transform and quality modes live on the graphics, so a
 * setter affects the drawing that follows it. Each kind of object has its own delete or dispose
 * call, and these belong before GdiplusShutdown. The enums and plain structs fix the numbers and
 * layouts that callers and the implementation must share.
 */
#pragma once
// The anti-aliased drawing interface of the platform: a flat set of calls on
// graphics surfaces, pens, brushes, paths, regions, matrices, fonts, string
// formats and images. Every call answers a Status; nothing raises.
//
// Coordinates are floats in world units (pixels unless a world transform
// says otherwise) with pixel centres on whole numbers: a one-pixel line at
// y = 5 covers exactly pixel row 5. Images map their pixel edges to the
// destination rectangle's edges. A graphics made on a device context draws
// onto the same pixels as the context, honouring its origin and clip as they
// were when the graphics was made.
#include <cstdint>

#include "platform/ComStream.h"
#include "platform/Gdi.h"

using REAL = float;
using ARGB = std::uint32_t;
using INT = int;
using UINT32 = std::uint32_t;
using ULONG_PTR = std::uintptr_t;

// Ok is zero, so a Status used as a condition is true on failure. Compare with Ok explicitly, or a
// test written as `if (GdipX(...))` reads the wrong way round.
enum Status : int {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4, InsufficientBuffer = 5,
  NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9, FileNotFound = 10, ValueOverflow = 11,
  AccessDenied = 12, UnknownImageFormat = 13, FontFamilyNotFound = 14, FontStyleNotFound = 15,
  NotTrueTypeFont = 16, UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18, PropertyNotFound = 19,
  PropertyNotSupported = 20
};
using GpStatus = Status;

// Decides which areas count as inside when outlines overlap. In a five-pointed star drawn in one
// stroke the middle is circled twice: Alternate sees an even count and leaves a hole, Winding sees
// a nonzero count and fills it.
enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };
// Calls that scale by a unit need the number and the unit together: 12 with UnitPoint is a sixth
// of an inch, 12 with UnitPixel is twelve pixels.
enum Unit_ : int {
  UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5,
  UnitMillimeter = 6
};
using GpUnit = Unit_;
// The six line hatches; the other styles paint as a 50 per cent pattern.
enum HatchStyle : int {
  HatchStyleHorizontal = 0, HatchStyleVertical = 1, HatchStyleForwardDiagonal = 2,
  HatchStyleBackwardDiagonal = 3, HatchStyleCross = 4, HatchStyleDiagonalCross = 5,
  // The underlying type is fixed as int, so a style between Min and Max that has no name here,
  // such as 20, can still be held by a cast and passed on. A switch over the named values
  // therefore needs a default branch.
  HatchStyle50Percent = 11, HatchStyleMin = 0, HatchStyleMax = 52
};
enum DashStyle : int {
  DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4,
  DashStyleCustom = 5
};
// The first four values work as two bits, 1 for flipping in x and 2 for flipping in y, so FlipXY
// is 1 | 2 = 3. Clamp is 4 and stands outside that scheme; test for it before looking at the bits.
enum WrapMode : int {
  WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4
};
enum LinearGradientMode : int {
  LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1, LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3
};
// The existing area is the left operand and the new one the right. With an existing span 0 to 10
// and a new span 5 to 15, Intersect gives 5 to 10, Union 0 to 15, Exclude 0 to 5, Complement 10 to
// 15, and Xor the two outer pieces together.
enum CombineMode : int {
  CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3,
  CombineModeExclude = 4, CombineModeComplement = 5
};
// Prepend makes the new step act on a point before the existing matrix, Append after it. With an
// existing scale by 2 and a new translation by 10, x = 1 becomes (1 + 10) * 2 = 22 under Prepend
// and 1 * 2 + 10 = 12 under Append.
enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
// AltGray is the value that brings the separate gray matrix of GdipSetImageAttributesColorMatrix
// into use; SkipGrays leaves gray colours unadjusted.
enum ColorMatrixFlags : int { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
enum ColorChannelFlags : int {
  ColorChannelFlagsC = 0, ColorChannelFlagsM = 1, ColorChannelFlagsY = 2, ColorChannelFlagsK = 3,
  ColorChannelFlagsLast = 4
};
enum TextRenderingHint : int {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5
};
// Near and Far follow the reading direction rather than fixed sides: Near is the left edge for
// left-to-right text and the right edge once StringFormatFlagsDirectionRightToLeft is set.
enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringTrimming : int {
  StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingWord = 2, StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4, StringTrimmingEllipsisPath = 5
};
enum HotkeyPrefix : int { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };
enum FlushIntention : int { FlushIntentionFlush = 0, FlushIntentionSync = 1 };
// Sixteen names share eight values, because a turn by 180 degrees equals a flip in both axes.
// Flipping in x after a half turn takes column x back to its place and leaves the row mirrored, so
// Rotate180FlipX and RotateNoneFlipY are both 6. A switch can carry one name per value; a second
// label for the same value does not compile. In the values, the low two bits count clockwise
// quarter turns and bit 4 adds the x flip.
enum RotateFlipType : int {
  RotateNoneFlipNone = 0, Rotate90FlipNone = 1, Rotate180FlipNone = 2, Rotate270FlipNone = 3,
  RotateNoneFlipX = 4, Rotate90FlipX = 5, Rotate180FlipX = 6, Rotate270FlipX = 7,
  RotateNoneFlipY = Rotate180FlipX, Rotate90FlipY = Rotate270FlipX, Rotate180FlipY = RotateNoneFlipX,
  Rotate270FlipY = Rotate90FlipX, RotateNoneFlipXY = Rotate180FlipNone, Rotate90FlipXY = Rotate270FlipNone,
  Rotate180FlipXY = RotateNoneFlipNone, Rotate270FlipXY = Rotate90FlipNone
};
// Settings can be kept per category of drawing. Count equals the number of real categories, 0 to
// 4, and so fits as an array size; Any is 6 and would index past the end of such an array.
enum ColorAdjustType : int {
  ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1, ColorAdjustTypeBrush = 2, ColorAdjustTypePen = 3,
  ColorAdjustTypeText = 4, ColorAdjustTypeCount = 5, ColorAdjustTypeAny = 6
};

// Values that travel as plain integers.
enum : int {
  // These constants belong to unnamed enums and the matching calls take int, so the compiler
  // cannot catch a constant from the wrong group: CompositingQualityHighSpeed is also 1 and would
  // pass as SmoothingModeHighSpeed.
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4, SmoothingModeAntiAlias8x8 = 5
};
enum : int {
  CompositingQualityInvalid = -1, CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2, CompositingQualityGammaCorrected = 3, CompositingQualityAssumeLinear = 4
};
// SourceOver blends by alpha, while SourceCopy replaces the destination pixel, alpha included.
// Drawing a transparent colour therefore changes nothing under the first and erases under the
// second.
enum : int { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };
enum : int {
  InterpolationModeDefault = 0, InterpolationModeLowQuality = 1, InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3, InterpolationModeBicubic = 4, InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6, InterpolationModeHighQualityBicubic = 7
};
enum : int {
  // Bit 0x10 marks the anchor caps, so `cap & 0x10` separates them from the plain line ends 0 to
  // 3.
  LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3, LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11, LineCapRoundAnchor = 0x12, LineCapDiamondAnchor = 0x13, LineCapArrowAnchor = 0x14
};
enum : int { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
// The numbers agree with the line caps of the same shape. Value 1 is skipped, since a dash has no
// square cap here.
enum : int { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
// Values 0 to 4 match the brush types below number for number, so the type of a pen can be
// compared with that of a brush. Unknown, -1, has no brush counterpart.
enum : int { PenTypeSolidColor = 0, PenTypeHatchFill = 1, PenTypeTextureFill = 2, PenTypePathGradient = 3,
             PenTypeLinearGradient = 4, PenTypeUnknown = -1 };
enum : int { BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2, BrushTypePathGradient = 3,
             BrushTypeLinearGradient = 4 };
// The styles are bits: BoldItalic is 1 | 2 = 3, and bold with underline is 1 | 4 = 5. Test for
// bold with `style & FontStyleBold`, because an equality test misses the combinations.
enum : int { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
             FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum : int {
  // Each flag is a single bit, to be joined with `|`; NoWrap with NoClip gives 0x1000 | 0x4000 =
  // 0x5000.
  StringFormatFlagsDirectionRightToLeft = 0x0001, StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004, StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400, StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000, StringFormatFlagsLineLimit = 0x2000, StringFormatFlagsNoClip = 0x4000
};
// Path point kinds, in the low three bits, and their markers.
enum : BYTE {
  // Mask with PathTypeMask before comparing kinds, because markers share the byte. The last point
  // of a closed curve is 0x80 | 3 = 0x83, which differs from PathPointTypeBezier until the mask
  // reduces it to 3. A Bezier segment takes three successive points of kind 3, starting from the
  // point before them.
  PathPointTypeStart = 0, PathPointTypeLine = 1, PathPointTypeBezier = 3, PathPointTypePathTypeMask = 0x07,
  PathPointTypeDashMode = 0x10, PathPointTypePathMarker = 0x20, PathPointTypeCloseSubpath = 0x80
};
// Pixel formats: bits 8-15 hold the depth.
enum : int {
  // The upper bits are properties, the second byte the bits per pixel and the lowest byte a
  // running number. PixelFormat32bppPARGB is 0x000E200B: GDI, Alpha and PAlpha add up to
  // 0x000E0000, 0x20 is 32 bits, and 0x0B is the number. The depth comes from `(format >> 8) &
  // 0xFF`, and division by 8 gives bytes only for depths of 8 and up.
  PixelFormatIndexed = 0x00010000, PixelFormatGDI = 0x00020000, PixelFormatAlpha = 0x00040000,
  PixelFormatPAlpha = 0x00080000, PixelFormatCanonical = 0x00200000,
  PixelFormatUndefined = 0, PixelFormat1bppIndexed = 0x00030101, PixelFormat4bppIndexed = 0x00030402,
  PixelFormat8bppIndexed = 0x00030803, PixelFormat16bppRGB565 = 0x00021005,
  PixelFormat24bppRGB = 0x00021808, PixelFormat32bppRGB = 0x00022009, PixelFormat32bppARGB = 0x0026200A,
  PixelFormat32bppPARGB = 0x000E200B
};

// The default member values make a declared point or rectangle start at zero without an
// initialiser, and so do the elements of an array of them.
struct GpPointF { REAL X = 0, Y = 0; };
struct GpPoint { INT X = 0, Y = 0; };
// Holds a size, not a far corner: the right edge is X + Width. Copying the right and bottom of a
// Windows RECT into Width and Height is correct only when the rectangle starts at the origin.
struct GpRectF { REAL X = 0, Y = 0, Width = 0, Height = 0; };
struct GpRect { INT X = 0, Y = 0, Width = 0, Height = 0; };

// Has no default values, so a local one must be filled completely before use. A colour is taken as
// the row (R, G, B, A, 1) with channels from 0 to 1 and multiplied by the matrix: row i says where
// input i goes, and the fifth row adds constants. Starting from the identity, m[4][0] = 0.2 raises
// red 0.5 to 0.7.
struct ColorMatrix { REAL m[5][5]; };
struct ColorMap { ARGB oldColor; ARGB newColor; };
// The array of one entry stands for Count entries laid out behind the header, so the memory must
// be allocated by hand as `sizeof(ColorPalette) + (Count - 1) * sizeof(ARGB)`. With four-byte
// fields, 256 entries need 12 + 255 * 4 = 1032 bytes. A Count of zero must not go through that
// formula, because the unsigned subtraction wraps.
struct ColorPalette { UINT Flags; UINT Count; ARGB Entries[1]; };
struct GUID {
  // The fields take 4 + 2 + 2 + 8 = 16 bytes with no padding between them. Their order and widths
  // are the standard binary layout of a GUID and must stay as they are.
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using CLSID = GUID;
// Compares the three integer fields first and leaves at the first difference, so two ids that
// differ in Data1 never reach the byte loop. It serves CLSID as well, which is the same type, and
// it is inline so that several source files can include the definition.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
// NumberOfValues counts values of the kind that Type names, not bytes. Value is a bare pointer and
// the struct frees nothing, so the data must stay alive until the save call returns.
struct EncoderParameter { GUID Guid; ULONG NumberOfValues; ULONG Type; void* Value; };
// Laid out like ColorPalette: for more than one parameter, allocate room for Count - 1 further
// elements behind the struct and set Count to match.
struct EncoderParameters { UINT Count; EncoderParameter Parameter[1]; };

// Raw image formats: {B96B3CAx-0728-11D3-9D7B-0000F81EF32E} with x the code.
enum : std::uint32_t {
  // Each code is the whole first field of the id, not just its last digit; the run carries from
  // 0xB96B3CAF into 0xB96B3CB0. A code being listed does not mean that the load calls read that
  // format.
  ImageFormatCodeMemoryBMP = 0xB96B3CAA, ImageFormatCodeBMP = 0xB96B3CAB, ImageFormatCodeEMF = 0xB96B3CAC,
  ImageFormatCodeWMF = 0xB96B3CAD, ImageFormatCodeJPEG = 0xB96B3CAE, ImageFormatCodePNG = 0xB96B3CAF,
  ImageFormatCodeGIF = 0xB96B3CB0, ImageFormatCodeTIFF = 0xB96B3CB1, ImageFormatCodeEXIF = 0xB96B3CB2,
  ImageFormatCodeIcon = 0xB96B3CB5
};
// Use it with operator== to test what GdipGetImageRawFormat returned.
GUID ImageFormatGuid(std::uint32_t code);
// Encoders: {557CF40x-1A04-11D3-9A73-0000F81EF32E}; x: 0 BMP, 1 JPEG, 6 PNG.
enum : std::uint32_t { ImageEncoderCodeBMP = 0x557CF400, ImageEncoderCodeJPEG = 0x557CF401,
                       ImageEncoderCodePNG = 0x557CF406 };
// An encoder id is not a format id: PNG is 0x557CF406 here and 0xB96B3CAF among the raw formats.
// The save calls take a CLSID, and since that is the same type as GUID, the compiler accepts a
// format id in its place.
CLSID ImageEncoderClsid(std::uint32_t code);

// Handles (opaque). All brush kinds share GpBrush.
struct GpGraphics;
struct GpPen;
// The names for the brush kinds below are aliases of this one type. The compiler therefore lets a
// hatch brush into a texture call, and overloads cannot tell the kinds apart; ask GdipGetBrushType
// when the kind is not known.
struct GpBrush;
using GpSolidFill = GpBrush;
using GpHatch = GpBrush;
using GpTexture = GpBrush;
using GpLineGradient = GpBrush;
using GpPathGradient = GpBrush;
struct GpPath;
struct GpRegion;
struct GpMatrix;
struct GpFontFamily;
struct GpFontCollection;
struct GpFont;
struct GpStringFormat;
// GpBitmap is an alias of this type, so an image handle fits the bitmap calls without a cast and
// GdipDisposeImage serves both.
struct GpImage;
using GpBitmap = GpImage;
struct GpImageAttributes;

using DrawImageAbort = BOOL (*)(void* data);
using GetThumbnailImageAbort = BOOL (*)(void* data);
using DebugEventProc = void (*)(int level, char* message);
using NotificationHookProc = Status (*)(ULONG_PTR* token);

// ---- Start-up ----------------------------------------------------------------
struct GdiplusStartupInput {
  // The default matches the one version that GdiplusStartup takes, so a default-constructed input
  // is ready to pass.
  UINT32 GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
using NotificationUnhookProc = void (*)(ULONG_PTR token);
struct GdiplusStartupOutput {
  // The hook hands out a token of its own through its parameter, and the unhook takes that token
  // back. The pair matters to a caller that sets SuppressBackgroundThread.
  NotificationHookProc NotificationHook = nullptr;
  NotificationUnhookProc NotificationUnhook = nullptr;
};
// Counts starts; every start needs a shutdown with its token. Version 1 only.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
// Delete graphics, pens, images and the other objects first. In C++ this catches locals whose
// destructors run at the end of the scope, after a shutdown call written on its last line; put
// them in an inner block.
void GdiplusShutdown(ULONG_PTR token);
void* GdipAlloc(std::size_t size);
// Pairs with GdipAlloc; do not mix it with delete or free.
void GdipFree(void* ptr);

// ---- Graphics ----------------------------------------------------------------
// OutOfMemory for a context that does not exist; NotImplemented for one that
// paints on something other than an image (a printer page).
Status GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
// The graphics draws into the image's own pixels, so delete the graphics before disposing of the
// image.
Status GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
Status GdipDeleteGraphics(GpGraphics* graphics);
Status GdipFlush(GpGraphics* graphics, FlushIntention intention);
Status GdipGraphicsClear(GpGraphics* graphics, ARGB color);
// A device context on the graphics' surface; give it back with GdipReleaseDC.
Status GdipGetDC(GpGraphics* graphics, HDC* dc);
// Pass the same context that GdipGetDC gave. Finish drawing through the context and release it
// before using the graphics again, so that the two do not interleave on the same surface.
Status GdipReleaseDC(GpGraphics* graphics, HDC dc);
Status GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint mode);
Status GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode);
Status GdipSetSmoothingMode(GpGraphics* graphics, int mode);
Status GdipGetSmoothingMode(GpGraphics* graphics, int* mode);
Status GdipSetCompositingQuality(GpGraphics* graphics, int quality);
Status GdipGetCompositingQuality(GpGraphics* graphics, int* quality);
Status GdipSetCompositingMode(GpGraphics* graphics, int mode);
Status GdipGetCompositingMode(GpGraphics* graphics, int* mode);
Status GdipSetInterpolationMode(GpGraphics* graphics, int mode);
Status GdipGetInterpolationMode(GpGraphics* graphics, int* mode);
Status GdipSetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
// Fills a matrix that already exists, as the single pointer shows; make one with GdipCreateMatrix
// first. To change the transform for a while, read it here, draw, and put it back with
// GdipSetWorldTransform.
Status GdipGetWorldTransform(GpGraphics* graphics, GpMatrix* matrix);
Status GdipResetWorldTransform(GpGraphics* graphics);
Status GdipMultiplyWorldTransform(GpGraphics* graphics, const GpMatrix* matrix, MatrixOrder order);
Status GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, MatrixOrder order);
Status GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, MatrixOrder order);
Status GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, MatrixOrder order);
// The mode joins the rectangle with the clip already in force. Replace forgets the old clip, so
// nested drawing that must stay within its parent's area needs Intersect.
Status GdipSetClipRect(GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height, CombineMode mode);
Status GdipSetClipRegion(GpGraphics* graphics, GpRegion* region, CombineMode mode);
Status GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode);
Status GdipResetClip(GpGraphics* graphics);
Status GdipGetClipBounds(GpGraphics* graphics, GpRectF* rect);
Status GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
// The line stays open: count points give count - 1 segments. GdipDrawPolygon adds the segment from
// the last point back to the first.
Status GdipDrawLines(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
// The outline is centred on the edges, so a one-pixel pen with x = 0 and width = 10 touches
// columns 0 to 10, eleven in all. To stay within ten columns, pass a width of 9.
Status GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
Status GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
Status GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
// Angles are degrees, clockwise on screen from the positive x axis. The second one is a sweep and
// not an end angle: start 90 with sweep 90 ends at 180.
Status GdipDrawArc(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                   REAL sweepAngle);
Status GdipDrawBezier(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                      REAL x4, REAL y4);
// Neighbouring curves share an end point, so the count must be 3 * n + 1: 4 points make one curve,
// 7 make two.
Status GdipDrawBeziers(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
Status GdipDrawPolygon(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count);
// The curve passes through the points, and tension sets how far it bends between them; 0 gives
// straight lines.
Status GdipDrawCurve2(GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count, REAL tension);
Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path);
Status GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
Status GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
Status GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
Status GdipFillPie(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height,
                   REAL startAngle, REAL sweepAngle);
Status GdipFillPolygon(GpGraphics* graphics, GpBrush* brush, const GpPointF* points, INT count, FillMode mode);
Status GdipFillPolygonI(GpGraphics* graphics, GpBrush* brush, const GpPoint* points, INT count, FillMode mode);
// There is no fill mode parameter, unlike in the polygon calls, because the path carries its own
// from GdipCreatePath or GdipSetPathFillMode.
Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path);
Status GdipFillRegion(GpGraphics* graphics, GpBrush* brush, GpRegion* region);
Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height);
// The source rectangle is scaled to fill the destination rectangle, so a source 16 wide drawn 32
// wide doubles in x. The source unit applies to the four source values, while the destination is
// in world units. The callback receives callbackData as its argument.
Status GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty, REAL dstwidth,
                             REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit_ srcUnit,
                             const GpImageAttributes* attributes, DrawImageAbort callback, void* callbackData);
// Strings: `length` -1 means up to the terminating zero. Measuring adds the
// end padding of a sixth of the em size on each side of every line and
// leaves trailing blanks out unless the format asks to measure them.
Status GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled);
// To place text by its measured box, pass the same font, rectangle, format and rendering hint to
// both calls. The box includes the end padding: an em size of 12 pixels adds 12 / 6 = 2 on each
// side, so each line measures 4 wider than its text.
Status GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush);

// ---- Pens --------------------------------------------------------------------
Status GdipCreatePen1(ARGB color, REAL width, Unit_ unit, GpPen** pen);
Status GdipCreatePen2(GpBrush* brush, REAL width, Unit_ unit, GpPen** pen);
Status GdipClonePen(GpPen* pen, GpPen** clone);
Status GdipDeletePen(GpPen* pen);
Status GdipSetPenWidth(GpPen* pen, REAL width);
Status GdipGetPenWidth(GpPen* pen, REAL* width);
Status GdipSetPenColor(GpPen* pen, ARGB color);
Status GdipGetPenColor(GpPen* pen, ARGB* color);
Status GdipSetPenBrushFill(GpPen* pen, GpBrush* brush);
// A copy of the pen's brush, owned by the caller.
Status GdipGetPenBrushFill(GpPen* pen, GpBrush** brush);
// Answers one of the PenType constants. Ask it before reading a pen's colour, since a pen made
// from a hatch, texture or gradient brush has no single colour to report.
Status GdipGetPenFillType(GpPen* pen, int* type);
Status GdipSetPenDashStyle(GpPen* pen, DashStyle style);
Status GdipGetPenDashStyle(GpPen* pen, DashStyle* style);
// Lengths alternate between dash and gap and are multiples of the pen width: {3, 1} on a pen of
// width 2 gives dashes of 6 and gaps of 2, and widening the pen stretches the pattern too.
Status GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count);
Status GdipSetPenDashOffset(GpPen* pen, REAL offset);
Status GdipSetPenStartCap(GpPen* pen, int cap);
Status GdipSetPenEndCap(GpPen* pen, int cap);
Status GdipGetPenEndCap(GpPen* pen, int* cap);
// The digits are part of the exported name and must stay. One cap value, a DashCap constant,
// serves both ends of a dash, unlike the separate start and end caps of the line.
Status GdipSetPenDashCap197819(GpPen* pen, int cap);
Status GdipSetPenLineJoin(GpPen* pen, int join);
Status GdipGetPenLineJoin(GpPen* pen, int* join);
// The limit is a ratio to the pen width: 10 on a pen of width 2 allows a miter of 20. It keeps
// very sharp corners from growing long spikes.
Status GdipSetPenMiterLimit(GpPen* pen, REAL limit);

// ---- Brushes -----------------------------------------------------------------
Status GdipCloneBrush(GpBrush* brush, GpBrush** clone);
// Serves every brush kind, as they share one handle type.
Status GdipDeleteBrush(GpBrush* brush);
Status GdipGetBrushType(GpBrush* brush, int* type);
Status GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
Status GdipSetSolidFillColor(GpSolidFill* brush, ARGB color);
Status GdipGetSolidFillColor(GpSolidFill* brush, ARGB* color);
Status GdipCreateHatchBrush(HatchStyle style, ARGB foreColor, ARGB backColor, GpHatch** brush);
Status GdipGetHatchStyle(GpHatch* brush, HatchStyle* style);
Status GdipGetHatchForegroundColor(GpHatch* brush, ARGB* color);
Status GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* color);
Status GdipCreateTexture(GpImage* image, WrapMode wrapMode, GpTexture** brush);
// Tiles with a part of the image, given by the rectangle, where GdipCreateTexture uses the whole
// image.
Status GdipCreateTexture2(GpImage* image, WrapMode wrapMode, REAL x, REAL y, REAL width, REAL height,
                          GpTexture** brush);
Status GdipCreateTexture2I(GpImage* image, WrapMode wrapMode, INT x, INT y, INT width, INT height,
                           GpTexture** brush);
// The forms with attributes have no wrap mode parameter; set it with GdipSetTextureWrapMode once
// the brush exists.
Status GdipCreateTextureIA(GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y, REAL width,
                           REAL height, GpTexture** brush);
Status GdipCreateTextureIAI(GpImage* image, const GpImageAttributes* attributes, INT x, INT y, INT width,
                            INT height, GpTexture** brush);
Status GdipResetTextureTransform(GpTexture* brush);
// Moves the pattern within the brush, not the shape being filled. Such calls add to the transform
// the brush already has, so reset it first when a brush is reused for another position.
Status GdipTranslateTextureTransform(GpTexture* brush, REAL dx, REAL dy, MatrixOrder order);
Status GdipScaleTextureTransform(GpTexture* brush, REAL sx, REAL sy, MatrixOrder order);
Status GdipRotateTextureTransform(GpTexture* brush, REAL angle, MatrixOrder order);
Status GdipSetTextureWrapMode(GpTexture* brush, WrapMode wrapMode);
Status GdipGetTextureWrapMode(GpTexture* brush, WrapMode* wrapMode);
// A copy of the brush's image, owned by the caller.
Status GdipGetTextureImage(GpTexture* brush, GpImage** image);
// The first colour sits at point1 and the second at point2, and the wrap mode decides how the run
// repeats past them. The two points must differ, since the line between them gives the gradient
// its direction.
Status GdipCreateLineBrush(const GpPointF* point1, const GpPointF* point2, ARGB color1, ARGB color2,
                           WrapMode wrapMode, GpLineGradient** brush);
Status GdipCreateLineBrushI(const GpPoint* point1, const GpPoint* point2, ARGB color1, ARGB color2,
                            WrapMode wrapMode, GpLineGradient** brush);
Status GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                   WrapMode wrapMode, GpLineGradient** brush);
Status GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB color1, ARGB color2, LinearGradientMode mode,
                                    WrapMode wrapMode, GpLineGradient** brush);
Status GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB color1, ARGB color2, REAL angle,
                                            BOOL isAngleScalable, WrapMode wrapMode, GpLineGradient** brush);
Status GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB color1, ARGB color2, REAL angle,
                                             BOOL isAngleScalable, WrapMode wrapMode, GpLineGradient** brush);
Status GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL useGammaCorrection);
// No count is passed: the array must have room for two colours, the start and the end.
Status GdipGetLineColors(GpLineGradient* brush, ARGB* colors);
// The two arrays run in parallel and hold count entries each. Positions rise from 0 at the start
// to 1 at the end: red, white and blue at 0, 0.5 and 1 put white in the middle.
Status GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colors, const REAL* positions, INT count);
Status GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush);
Status GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* color);
Status GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB color);
Status GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count);
Status GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count);
Status GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colors, INT* count);
// The count is a pointer because it works both ways: set it to the number of colours in the array
// before the call, and read it again afterwards.
Status GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colors, INT* count);
Status GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point);
Status GdipGetPathGradientCenterPointI(GpPathGradient* brush, GpPoint* point);
Status GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point);
Status GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point);
Status GdipSetPathGradientWrapMode(GpPathGradient* brush, WrapMode wrapMode);
Status GdipSetPathGradientGammaCorrection(GpPathGradient* brush, BOOL useGammaCorrection);
// Positions run from the boundary (0) to the centre point (1).
Status GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colors, const REAL* positions,
                                      INT count);

// ---- Paths -------------------------------------------------------------------
Status GdipCreatePath(FillMode mode, GpPath** path);
// Points and types are parallel arrays of count entries. A closed triangle has the types 0, 1 and
// 0x81: a start, a line, and a line whose close marker joins it back to the start.
Status GdipCreatePath2(const GpPointF* points, const BYTE* types, INT count, FillMode mode, GpPath** path);
Status GdipClonePath(GpPath* path, GpPath** clone);
Status GdipDeletePath(GpPath* path);
Status GdipResetPath(GpPath* path);
Status GdipGetPointCount(GpPath* path, INT* count);
// Ask GdipGetPointCount first and size the buffer by it. Fetch the types with the same count and
// without changing the path in between, or the two arrays no longer match.
Status GdipGetPathPoints(GpPath* path, GpPointF* points, INT count);
Status GdipGetPathTypes(GpPath* path, BYTE* types, INT count);
Status GdipGetPathFillMode(GpPath* path, FillMode* mode);
Status GdipSetPathFillMode(GpPath* path, FillMode mode);
// The bounds after the matrix (may be null) of the path, widened by half the
// pen's width when a pen is given.
Status GdipGetPathWorldBounds(GpPath* path, GpRectF* bounds, const GpMatrix* matrix, const GpPen* pen);
// Ends the current figure without closing it. Without this call, the next open piece added is
// joined to the last point by a line.
Status GdipStartPathFigure(GpPath* path);
// Closes the current figure; GdipClosePathFigures closes the open figures of the whole path.
Status GdipClosePathFigure(GpPath* path);
Status GdipClosePathFigures(GpPath* path);
Status GdipAddPathLine(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2);
Status GdipAddPathLine2(GpPath* path, const GpPointF* points, INT count);
Status GdipAddPathLine2I(GpPath* path, const GpPoint* points, INT count);
Status GdipAddPathRectangle(GpPath* path, REAL x, REAL y, REAL width, REAL height);
Status GdipAddPathRectangleI(GpPath* path, INT x, INT y, INT width, INT height);
Status GdipAddPathArc(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
Status GdipAddPathEllipse(GpPath* path, REAL x, REAL y, REAL width, REAL height);
// Adds the two radii to the arc and closes the figure, where GdipAddPathArc adds the curve alone
// and leaves it open for further pieces.
Status GdipAddPathPie(GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
Status GdipAddPathPolygon(GpPath* path, const GpPointF* points, INT count);
Status GdipAddPathPolygonI(GpPath* path, const GpPoint* points, INT count);
Status GdipAddPathBezier(GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
Status GdipAddPathBeziers(GpPath* path, const GpPointF* points, INT count);
Status GdipAddPathCurve(GpPath* path, const GpPointF* points, INT count);
Status GdipAddPathCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension);
Status GdipAddPathCurveI(GpPath* path, const GpPoint* points, INT count);
Status GdipAddPathCurve2I(GpPath* path, const GpPoint* points, INT count, REAL tension);
// Continues the curve smoothly from the last point back to the first, so the first point need not
// be repeated at the end.
Status GdipAddPathClosedCurve2(GpPath* path, const GpPointF* points, INT count, REAL tension);
// With connect set, the first added figure continues the last one here, which works only while
// both are open.
Status GdipAddPathPath(GpPath* path, const GpPath* addingPath, BOOL connect);
// The glyph outlines of the text; emSize in world units.
Status GdipAddPathString(GpPath* path, const WCHAR* string, INT length, const GpFontFamily* family, INT style,
                         REAL emSize, const GpRectF* layoutRect, const GpStringFormat* format);
Status GdipTransformPath(GpPath* path, GpMatrix* matrix);
// Replaces curves by lines no farther than `flatness` from them.
Status GdipFlattenPath(GpPath* path, GpMatrix* matrix, REAL flatness);
// Tests the filled interior, so the path's fill mode matters: the middle of a one-stroke star is
// inside under Winding and outside under Alternate. The answer is in result, and the Status tells
// whether there is one.
Status GdipIsVisiblePathPoint(GpPath* path, REAL x, REAL y, GpGraphics* graphics, BOOL* result);

// ---- Regions -----------------------------------------------------------------
Status GdipCreateRegion(GpRegion** region);  // the infinite region
Status GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
Status GdipCreateRegionRectI(const GpRect* rect, GpRegion** region);
Status GdipCreateRegionPath(GpPath* path, GpRegion** region);
Status GdipCloneRegion(GpRegion* region, GpRegion** clone);
Status GdipDeleteRegion(GpRegion* region);
Status GdipSetInfinite(GpRegion* region);
// The right start for building a region by Union. A union with the infinite region stays infinite,
// so a region fresh from GdipCreateRegion must be emptied first; for Intersect the infinite region
// is the right start.
Status GdipSetEmpty(GpRegion* region);
// Changes the region in place, with the region as the existing area and the rectangle as the new
// one. Clone the region first if the old shape is still needed.
Status GdipCombineRegionRect(GpRegion* region, const GpRectF* rect, CombineMode mode);
Status GdipCombineRegionPath(GpRegion* region, GpPath* path, CombineMode mode);
Status GdipCombineRegionRegion(GpRegion* region, GpRegion* other, CombineMode mode);
Status GdipTranslateRegion(GpRegion* region, REAL dx, REAL dy);
Status GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* rect);
// A BOOL result and a Status are separate answers: check for Ok before reading result. The same
// holds for the other calls that answer a question this way.
Status GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
Status GdipIsInfiniteRegion(GpRegion* region, GpGraphics* graphics, BOOL* result);
Status GdipIsVisibleRegionPoint(GpRegion* region, REAL x, REAL y, GpGraphics* graphics, BOOL* result);

// ---- Matrices ----------------------------------------------------------------
// Elements m11, m12, m21, m22, dx, dy: x' = x*m11 + y*m21 + dx.
Status GdipCreateMatrix(GpMatrix** matrix);
// The y row is y' = x*m12 + y*m22 + dy. With 0, 1, -1, 0, 0, 0 the point (1, 0) goes to (0, 1),
// which is a clockwise quarter turn on a screen where y grows downwards.
Status GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix);
// The matrix that maps the rectangle onto the parallelogram of three points
// (its top-left, top-right and bottom-left corners).
Status GdipCreateMatrix3(const GpRectF* rect, const GpPointF* dstplg, GpMatrix** matrix);
// Three corners suffice because the fourth follows as top-right plus bottom-left minus top-left.
// Mapping (0, 0, 10, 10) onto (0, 0), (20, 0), (0, 10) gives m11 = 20 / 10 = 2 and m22 = 1, and
// sends the last corner to (20, 10).
Status GdipCreateMatrix3I(const GpRect* rect, const GpPoint* dstplg, GpMatrix** matrix);
Status GdipCloneMatrix(GpMatrix* matrix, GpMatrix** clone);
Status GdipDeleteMatrix(GpMatrix* matrix);
Status GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
// The array must have room for six floats, in the order m11, m12, m21, m22, dx, dy; no count
// guards it.
Status GdipGetMatrixElements(const GpMatrix* matrix, REAL* elements);
// Leaves the product in the first matrix. The order of the factors matters, so choose it by which
// matrix should act on a point first: Prepend lets `other` go first.
Status GdipMultiplyMatrix(GpMatrix* matrix, GpMatrix* other, MatrixOrder order);
Status GdipTranslateMatrix(GpMatrix* matrix, REAL offsetX, REAL offsetY, MatrixOrder order);
Status GdipScaleMatrix(GpMatrix* matrix, REAL scaleX, REAL scaleY, MatrixOrder order);
Status GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order);
Status GdipShearMatrix(GpMatrix* matrix, REAL shearX, REAL shearY, MatrixOrder order);
// InvalidParameter when the matrix cannot be inverted.
Status GdipInvertMatrix(GpMatrix* matrix);
Status GdipTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
Status GdipTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count);
// Leaves dx and dy out, as suits distances and directions. With a scale of 2 and an offset of 5,
// GdipTransformMatrixPoints takes (1, 1) to (7, 7), while this call takes it to (2, 2). Both
// overwrite the array they are given.
Status GdipVectorTransformMatrixPoints(GpMatrix* matrix, GpPointF* points, INT count);
Status GdipVectorTransformMatrixPointsI(GpMatrix* matrix, GpPoint* points, INT count);
Status GdipIsMatrixInvertible(const GpMatrix* matrix, BOOL* result);
Status GdipIsMatrixIdentity(const GpMatrix* matrix, BOOL* result);

// ---- Fonts -------------------------------------------------------------------
// Family names pass through the platform's font substitution table; a name
// that is not installed answers FontFamilyNotFound. A null collection means
// the installed fonts (the only collection there is).
Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
Status GdipDeleteFontFamily(GpFontFamily* family);
Status GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
// The array parameter is really a pointer, so the compiler does not check its size; pass a buffer
// of LF_FACESIZE characters.
Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], WORD language);
// Shared families the caller must not delete (deleting them does nothing).
Status GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
Status GdipGetGenericFontFamilySerif(GpFontFamily** family);
Status GdipGetGenericFontFamilyMonospace(GpFontFamily** family);
// The size counts in the given unit: 12 with UnitPoint is 12 * 96 / 72 = 16 pixels at 96 dpi.
// Style is a combination of FontStyle bits.
Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit_ unit, GpFont** font);
Status GdipCloneFont(GpFont* font, GpFont** clone);
Status GdipDeleteFont(GpFont* font);
// Answers the size in the font's own unit, so read GdipGetFontUnit as well before comparing two
// fonts.
Status GdipGetFontSize(GpFont* font, REAL* size);
Status GdipGetFontStyle(GpFont* font, INT* style);
Status GdipGetFontUnit(GpFont* font, Unit_* unit);
Status GdipGetFamily(GpFont* font, GpFontFamily** family);
// The line spacing of the font in pixels on the graphics (96 dpi when null).
Status GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, REAL* height);

// ---- String formats ----------------------------------------------------------
Status GdipCreateStringFormat(INT flags, WORD language, GpStringFormat** format);
Status GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
Status GdipDeleteStringFormat(GpStringFormat* format);
// Places text along the line, while GdipSetStringFormatLineAlign places the block of lines across
// it. For horizontal text the first is left to right and the second top to bottom, so centring in
// a box needs both.
Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
Status GdipGetStringFormatAlign(GpStringFormat* format, StringAlignment* align);
Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
Status GdipGetStringFormatLineAlign(GpStringFormat* format, StringAlignment* align);
// Replaces the whole set of flags. To add one, read the current flags, join the new bit with `|`
// and set the result.
Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
Status GdipGetStringFormatFlags(GpStringFormat* format, INT* flags);
Status GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
Status GdipGetStringFormatTrimming(GpStringFormat* format, StringTrimming* trimming);
// Takes an INT, but the values are those of HotkeyPrefix. For "&File", None draws the ampersand,
// Show drops it and underlines the F, and Hide drops it without an underline.
Status GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT prefix);
Status GdipGetStringFormatHotkeyPrefix(GpStringFormat* format, INT* prefix);

// ---- Images ------------------------------------------------------------------
// BMP, PNG, JPEG, GIF and ICO. A file that cannot be opened answers
// FileNotFound, data that is no image of these UnknownImageFormat. The ICM
// forms behave alike (no colour management here).
Status GdipLoadImageFromFile(const WCHAR* filename, GpImage** image);
Status GdipLoadImageFromFileICM(const WCHAR* filename, GpImage** image);
Status GdipLoadImageFromStream(IStream* stream, GpImage** image);
Status GdipLoadImageFromStreamICM(IStream* stream, GpImage** image);
Status GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
Status GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap);
Status GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
// scan0 null: the pixels are allocated (transparent black); else rows of
// `stride` bytes in the given format (32-bit formats and 24-bit RGB).
Status GdipCreateBitmapFromScan0(INT width, INT height, INT stride, INT format, BYTE* scan0, GpBitmap** bitmap);
Status GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE palette, GpBitmap** bitmap);
Status GdipCloneImage(GpImage* image, GpImage** clone);
Status GdipDisposeImage(GpImage* image);
Status GdipGetImageRawFormat(GpImage* image, GUID* format);
Status GdipGetImageWidth(GpImage* image, UINT* width);
Status GdipGetImageHeight(GpImage* image, UINT* height);
// Answers a PixelFormat constant, whose depth can be taken from bits 8 to 15 as with the constants
// themselves.
Status GdipGetImagePixelFormat(GpImage* image, INT* format);
// The thumbnail is a new image with its own handle, to be disposed of apart from its source.
Status GdipGetImageThumbnail(GpImage* image, UINT width, UINT height, GpImage** thumb,
                             GetThumbnailImageAbort callback, void* callbackData);
// Changes the image itself. A quarter turn, with or without a flip, swaps the sides, so 640 by 480
// becomes 480 by 640; read width and height again afterwards.
Status GdipImageRotateFlip(GpImage* image, RotateFlipType type);
Status GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* encoder,
                           const EncoderParameters* params);
Status GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                             const EncoderParameters* params);
// Multi-frame saving is not offered: NotImplemented.
Status GdipSaveAdd(GpImage* image, const EncoderParameters* params);
Status GdipSaveAddImage(GpImage* image, GpImage* newImage, const EncoderParameters* params);
// A bitmap of the image composed over the background colour.
Status GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* hbm, ARGB background);
// Coordinates start at 0, so the last valid x is the width minus 1. The colour has alpha in its
// top byte, followed by red, green and blue: 0xFF0000FF is opaque blue.
Status GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
Status GdipBitmapSetPixel(GpBitmap* bitmap, INT x, INT y, ARGB color);

// ---- Image attributes --------------------------------------------------------
// Colour keys, colour matrices, remap tables and no-op take effect when an
// image is drawn; thresholds, gamma, output channels and profiles are kept
// and ignored.
Status GdipCreateImageAttributes(GpImageAttributes** attributes);
Status GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone);
Status GdipDisposeImageAttributes(GpImageAttributes* attributes);
Status GdipSetImageAttributesToIdentity(GpImageAttributes* attributes, ColorAdjustType type);
Status GdipResetImageAttributes(GpImageAttributes* attributes, ColorAdjustType type);
// The gray matrix matters when flags is ColorMatrixFlagsAltGray. With enable false, the setting is
// switched off for the category given by type.
Status GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                         const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                         ColorMatrixFlags flags);
Status GdipSetImageAttributesThreshold(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                       REAL threshold);
Status GdipSetImageAttributesGamma(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable, REAL gamma);
Status GdipSetImageAttributesNoOp(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable);
// The two colours bound a range per channel: a pixel is keyed out when its red, green and blue
// each lie between the low and high value. Equal bounds key out one exact colour.
Status GdipSetImageAttributesColorKeys(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                       ARGB colorLow, ARGB colorHigh);
Status GdipSetImageAttributesOutputChannel(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                           ColorChannelFlags flags);
Status GdipSetImageAttributesOutputChannelColorProfile(GpImageAttributes* attributes, ColorAdjustType type,
                                                       BOOL enable, const WCHAR* profile);
// The size counts map entries, not bytes: a table of three pairs passes 3.
Status GdipSetImageAttributesRemapTable(GpImageAttributes* attributes, ColorAdjustType type, BOOL enable,
                                        UINT mapSize, const ColorMap* map);
// Has neither a category nor an enable switch, unlike most of the setters around it.
Status GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, ARGB color, BOOL clamp);
// Works on the palette in place, so Count must match the entries allocated behind the header; copy
// the palette first if the unadjusted colours are needed later.
Status GdipGetImageAttributesAdjustedPalette(GpImageAttributes* attributes, ColorPalette* palette,
                                             ColorAdjustType type);
