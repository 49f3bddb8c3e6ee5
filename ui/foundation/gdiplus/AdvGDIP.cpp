// The object layer over the anti-aliased drawing interface.
#include "ui/foundation/gdiplus/AdvGDIP.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/Profile.h"

namespace {

// Module state of the start-up.
GdiplusStartupInput gStartupInput;
// StartGdiplus fills this and StopGdiplus reads the unhook pointer from it again, so its content
// has to last as long as the library is running.
GdiplusStartupOutput gStartupOutput;
ULONG_PTR gToken = 0;
// Comes from the notification hook and goes back to the unhook call. It is separate from gToken,
// which pairs GdiplusStartup with GdiplusShutdown.
ULONG_PTR gHookToken = 0;
// Held for the callers of the setters and getters below; no drawing code in this unit reads them.
// They start false and carry no lock.
bool gScenic = false, gWin8 = false, gGlass = false;

// Ties the library's running time to a static object: its constructor starts the library and its
// destructor stops it, so no caller has to do either.
struct ModuleLife {
  ModuleLife() { StartGdiplus(); }
  ~ModuleLife() { StopGdiplus(); }
};
// Must stay below the state it uses. Statics of one unit are initialised in order of definition,
// so the records above are ready before StartGdiplus writes to them, and they are still there when
// StopGdiplus runs.
ModuleLife gModuleLife;

// Zero-terminated UTF-16 copy of a string (the interface reads up to the
// zero when the length is -1).
std::u16string Z(const String& s) { return s; }

// A length never reaches past the string's end.
Integer Clamp(Integer length, const String& s) {
  // Limits the upper end alone. For "abc" a length of 10 becomes 3, while -1 passes unchanged and
  // makes the interface read up to the terminating zero.
  return length > Integer(s.size()) ? Integer(s.size()) : length;
}

// A success leaves last untouched, so a failure stays readable through later good calls. After
// InvalidParameter and then Ok, last still holds InvalidParameter although the second call
// returned Ok.
Status Record(Status& last, Status s) {
  if (s != Ok) last = s;
  return s;
}

// Asks the interface for one value through a getter, records the call's
// status and returns the value (Initial, as it was, when the call fails).
template <class Get, class Native, class Value>
Value Read(Status& last, Get get, Native native, Value Initial) {
  // Value is deduced from Initial and must be the exact type the getter writes through its
  // pointer. Hence the callers' INT(0), BOOL(FALSE) and cast null pointers: a bare nullptr would
  // deduce a type whose address the getter cannot take.
  Value v = Initial;
  Record(last, get(native, &v));
  return v;
}

// Hands back the latest failure and starts afresh.
Status Take(Status& last) {
  // Reading clears the record: after one failure the first call returns it and a second call
  // returns Ok, until another failure is recorded.
  Status s = last;
  last = Ok;
  return s;
}

// These overloads let a caller leave out an optional wrapper: a null wrapper becomes a null handle
// for the interface instead of being dereferenced. MeasureString without a format depends on this.
GpBrush* NativeOf(TGPBrush* b) { return b ? b->nativeBrush : nullptr; }
GpPen* NativeOf(TGPPen* p) { return p ? p->nativePen : nullptr; }
GpPath* NativeOf(TGPGraphicsPath* p) { return p ? p->nativePath : nullptr; }
GpRegion* NativeOf(TGPRegion* r) { return r ? r->nativeRegion : nullptr; }
GpMatrix* NativeOf(TGPMatrix* m) { return m ? m->nativeMatrix : nullptr; }
GpFont* NativeOf(TGPFont* f) { return f ? f->nativeFont : nullptr; }
GpFontFamily* NativeOf(TGPFontFamily* f) { return f ? f->nativeFamily : nullptr; }
GpStringFormat* NativeOf(TGPStringFormat* f) { return f ? f->nativeFormat : nullptr; }
GpImage* NativeOf(TGPImage* i) { return i ? i->nativeImage : nullptr; }
GpImageAttributes* NativeOf(TGPImageAttributes* a) { return a ? a->nativeImageAttr : nullptr; }

// The interface's style bits for a class-library font style.
Integer StyleBits(TFontStyles style) {
  // The styles are separate bits, so they combine by OR: bold (1) with underline (4) gives 5, and
  // an empty set gives 0, the regular style.
  Integer bits = 0;
  if (style.Contains(fsBold)) bits |= FontStyleBold;
  if (style.Contains(fsItalic)) bits |= FontStyleItalic;
  if (style.Contains(fsUnderline)) bits |= FontStyleUnderline;
  if (style.Contains(fsStrikeOut)) bits |= FontStyleStrikeout;
  return bits;
}

// Reads an image from a stream through the plain or the colour-managed
// reader, holding the stream only during the call.
Status LoadFromStream(IStream* stream, bool useEmbeddedColorManagement, Status (*plain)(IStream*, GpImage**),
                      Status (*managed)(IStream*, GpImage**), GpImage** image) {
  // The null tests guard the reference counting alone; a null stream still goes to the reader, and
  // the reader's status is what the caller gets.
  if (stream) stream->AddRef();
  // Both readers share one signature, so TGPImage and TGPBitmap can use this helper with their own
  // pair of load functions.
  Status s = useEmbeddedColorManagement ? managed(stream, image) : plain(stream, image);
  if (stream) stream->Release();
  return s;
}

}  // namespace

// ============================================================================
// Colours and records
Cardinal ColorToARGB(TColor Color) { return ColorToARGBAlpha(255, Color); }

// TColor keeps red in the low byte, ARGB keeps it in bits 16 to 23, so red and blue change places
// while green stays. Alpha 0x80 with colour 0x00112233 gives 0x80332211. A negative value names a
// system colour whose index is the low byte, which GetSysColor resolves at the moment of the call;
// a converted colour does not follow a later change of the system colours.
Cardinal ColorToARGBAlpha(Byte Alpha, TColor Color) {
  Cardinal c = Color < 0 ? GetSysColor(Color & 0xFF) : Cardinal(Color);
  return (Cardinal(Alpha) << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

Cardinal OpaqueARGB(Byte Red, Byte Green, Byte Blue) { return ComposeARGB(255, Red, Green, Blue); }

// The casts to Cardinal come before the shifts; without them a Byte would be promoted to a signed
// int, and an Alpha of 128 or more shifted by 24 would reach the sign bit.
Cardinal ComposeARGB(Byte Alpha, Byte Red, Byte Green, Byte Blue) {
  return (Cardinal(Alpha) << 24) | (Cardinal(Red) << 16) | (Cardinal(Green) << 8) | Cardinal(Blue);
}

// The cast to Byte drops the higher channels, so no mask is needed: 0x80332211 shifted right by 16
// is 0x8033, and the cast leaves 0x33.
Byte RedOfARGB(Cardinal Argb) { return Byte(Argb >> 16); }
Byte GreenOfARGB(Cardinal Argb) { return Byte(Argb >> 8); }
Byte BlueOfARGB(Cardinal Argb) { return Byte(Argb); }

TGPPoint MakeGPPoint(Integer X, Integer Y) { return TGPPoint{X, Y}; }
TGPPointF MakeGPPointF(Single X, Single Y) { return TGPPointF{X, Y}; }
TGPRectF MakeGPRectF(Single X, Single Y, Single Width, Single Height) { return TGPRectF{X, Y, Width, Height}; }

void SetScenicRibbonFlag(bool Value) { gScenic = Value; }
bool GetScenicRibbonFlag() { return gScenic; }
void SetWin8Flag(bool Value) { gWin8 = Value; }
bool GetWin8Flag() { return gWin8; }
void SetGlassFlag(bool Value) { gGlass = Value; }
bool GetGlassFlag() { return gGlass; }

// ============================================================================
// Start-up
bool IsOSMajorVersion6OrLater() {
  OSVERSIONINFO info;
  // A failed query answers false and so counts as an older system, which sends both StartGdiplus
  // and StopGdiplus through the notification calls.
  return GetVersionEx(&info) && info.dwMajorVersion >= 6;
}

// Fills the start-up record, starts the library and, on older systems, installs the notification
// hook. The token and the output record stay in module state because StopGdiplus needs them to
// undo the same steps.
void StartGdiplus() {
  gStartupInput.GdiplusVersion = 1;
  gStartupInput.DebugEventCallback = nullptr;
  // Any nonzero BOOL means true, so -1 asks GDI+ to run without its background thread. In that
  // mode the library hands out the hook and unhook functions in the output record.
  gStartupInput.SuppressBackgroundThread = -1;
  gStartupInput.SuppressExternalCodecs = FALSE;
  // Cleared before the call so that the tests for the hook and unhook pointers find null if the
  // start fails without filling the record.
  gStartupOutput = GdiplusStartupOutput{};
  GdiplusStartup(&gToken, &gStartupInput, &gStartupOutput);
  // Older systems run their notification hook on the starting thread.
  if (!IsOSMajorVersion6OrLater() && gStartupOutput.NotificationHook)
    gStartupOutput.NotificationHook(&gHookToken);
}

// Undoes StartGdiplus in reverse: the hook goes first, while the library is still running, then
// the library itself. The version test must match the one at start-up, or a hook would be
// installed without being removed.
void StopGdiplus() {
  if (!IsOSMajorVersion6OrLater() && gStartupOutput.NotificationUnhook)
    gStartupOutput.NotificationUnhook(gHookToken);
  // Native objects have to be deleted before this point, since GDI+ calls are not allowed after
  // shutdown. That includes wrappers held in static variables.
  GdiplusShutdown(gToken);
}

// Heap objects take their memory from the GDI+ allocator. If it yields nothing, the library is
// started with the module's stored input and the allocation is tried once more; a second null
// throws std::bad_alloc, so callers of new get no null to test.
void* TGdiplusBase::operator new(std::size_t Size) {
  void* block = GdipAlloc(Size);
  if (!block) {
    GdiplusStartup(&gToken, &gStartupInput, &gStartupOutput);
    block = GdipAlloc(Size);
  }
  if (!block) throw std::bad_alloc();
  // The zeroing happens before the constructor runs and reaches heap objects alone. An object on
  // the stack, such as the brushes in DrawText, does not pass through operator new, so a class
  // must not count on it.
  std::memset(block, 0, Size);
  return block;
}

// The counterpart of operator new: a block from GdipAlloc has to go back through GdipFree, not to
// the C++ heap.
void TGdiplusBase::operator delete(void* Block) { GdipFree(Block); }

// ============================================================================
// TGPGraphics
Status TGPGraphics::RecordStatus(Status s) { return Record(lastResult, s); }

// Constructors store their status directly, as it is the first one; later calls go through
// RecordStatus, which keeps a failure. A constructor reports nothing else, so the caller has to
// ask GetLastStatus.
TGPGraphics::TGPGraphics(HDC hdc) { lastResult = GdipCreateFromHDC(hdc, &nativeGraphics); }

// With a null image no drawing surface is requested and the fields keep their initial values.
TGPGraphics::TGPGraphics(TGPImage* image) {
  if (image) lastResult = GdipGetImageGraphicsContext(image->nativeImage, &nativeGraphics);
}

// Frees the native graphics object; the device context or image it was made from still belongs to
// the caller.
TGPGraphics::~TGPGraphics() { GdipDeleteGraphics(nativeGraphics); }

// The caller owns the result and must delete it. An object comes back even when the native call
// fails, so the status has to be checked, not the pointer.
TGPGraphics* TGPGraphics::FromImage(TGPImage* image) { return new TGPGraphics(image); }

// The status of the flush is dropped, so a failure here does not appear in GetLastStatus.
void TGPGraphics::Flush(FlushIntention intention) { GdipFlush(nativeGraphics, intention); }

Status TGPGraphics::Clear(ARGB color) { return RecordStatus(GdipGraphicsClear(nativeGraphics, color)); }

// Returns null on failure. Between this call and ReleaseHDC the graphics object is busy and GDI+
// refuses other drawing on it, so the two calls have to be paired closely.
HDC TGPGraphics::GetHDC() { return Read(lastResult, GdipGetDC, nativeGraphics, HDC(nullptr)); }

void TGPGraphics::ReleaseHDC(HDC hdc) { RecordStatus(GdipReleaseDC(nativeGraphics, hdc)); }

Status TGPGraphics::SetTextRenderingHint(TextRenderingHint newMode) {
  return RecordStatus(GdipSetTextRenderingHint(nativeGraphics, newMode));
}

// A failed read returns the system default, which is also a legitimate setting; GetLastStatus
// tells the two apart.
TextRenderingHint TGPGraphics::GetTextRenderingHint() {
  return Read(lastResult, GdipGetTextRenderingHint, nativeGraphics, TextRenderingHintSystemDefault);
}

Status TGPGraphics::SetSmoothingMode(Integer smoothingMode) {
  return RecordStatus(GdipSetSmoothingMode(nativeGraphics, smoothingMode));
}

// The -1 returned on failure is GDI+'s value for an invalid mode, so it cannot be mistaken for a
// real setting. GetCompositingQuality works the same way.
Integer TGPGraphics::GetSmoothingMode() { return Read(lastResult, GdipGetSmoothingMode, nativeGraphics, -1); }

Status TGPGraphics::SetCompositingQuality(Integer compositingQuality) {
  return RecordStatus(GdipSetCompositingQuality(nativeGraphics, compositingQuality));
}

Integer TGPGraphics::GetCompositingQuality() {
  return Read(lastResult, GdipGetCompositingQuality, nativeGraphics, -1);
}

// Replaces the current world transform, whereas the Multiply, Translate, Rotate and Scale calls
// below combine with what is already set.
Status TGPGraphics::SetTransform(TGPMatrix* matrix) {
  return RecordStatus(GdipSetWorldTransform(nativeGraphics, NativeOf(matrix)));
}
Status TGPGraphics::ResetTransform() { return RecordStatus(GdipResetWorldTransform(nativeGraphics)); }
Status TGPGraphics::MultiplyTransform(TGPMatrix* matrix, MatrixOrder order) {
  return RecordStatus(GdipMultiplyWorldTransform(nativeGraphics, NativeOf(matrix), order));
}
// The order decides which transform a coordinate meets first. With a scale of 2 already set,
// translating by 10 with prepend takes x = 0 to 10 and then to 20; with append it stays 0 under
// the scale and ends at 10.
Status TGPGraphics::TranslateTransform(Single dx, Single dy, MatrixOrder order) {
  return RecordStatus(GdipTranslateWorldTransform(nativeGraphics, dx, dy, order));
}
// The angle is in degrees and the rotation is about the origin of the coordinate system. To turn
// about another point, use a matrix prepared with TGPMatrix::RotateAt.
Status TGPGraphics::RotateTransform(Single angle, MatrixOrder order) {
  return RecordStatus(GdipRotateWorldTransform(nativeGraphics, angle, order));
}
Status TGPGraphics::ScaleTransform(Single sx, Single sy, MatrixOrder order) {
  return RecordStatus(GdipScaleWorldTransform(nativeGraphics, sx, sy, order));
}
// combineMode says how the region meets the clip already in force: replace discards the old clip,
// intersect narrows it, exclude cuts the region out of it.
Status TGPGraphics::SetClip(TGPRegion* region, CombineMode combineMode) {
  return RecordStatus(GdipSetClipRegion(nativeGraphics, NativeOf(region), combineMode));
}
Status TGPGraphics::SetClip(TGPGraphicsPath* path, CombineMode combineMode) {
  return RecordStatus(GdipSetClipPath(nativeGraphics, NativeOf(path), combineMode));
}
// Cuts the rectangle out of the present clip and leaves the rest in force, so successive calls add
// up until ResetClip.
Status TGPGraphics::ExcludeClip(const TGPRectF& rect) {
  return RecordStatus(GdipSetClipRect(nativeGraphics, rect.X, rect.Y, rect.Width, rect.Height, CombineModeExclude));
}
Status TGPGraphics::ExcludeClip(TGPRegion* region) {
  return RecordStatus(GdipSetClipRegion(nativeGraphics, NativeOf(region), CombineModeExclude));
}
// Makes the clip infinite again, which also drops a clip that was set by another routine. Code
// that needs the former clip has to restore it itself.
Status TGPGraphics::ResetClip() { return RecordStatus(GdipResetClip(nativeGraphics)); }

Status TGPGraphics::DrawLine(TGPPen* pen, Single x1, Single y1, Single x2, Single y2) {
  return RecordStatus(GdipDrawLine(nativeGraphics, NativeOf(pen), x1, y1, x2, y2));
}
// The rectangle overloads unpack their record and forward to the overload with separate values, so
// the native call and the recording of its status stand in one place.
Status TGPGraphics::DrawRectangle(TGPPen* pen, const TGPRectF& rect) {
  return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::DrawRectangle(TGPPen* pen, Single x, Single y, Single width, Single height) {
  return RecordStatus(GdipDrawRectangle(nativeGraphics, NativeOf(pen), x, y, width, height));
}
Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRectF& rect) {
  return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::DrawEllipse(TGPPen* pen, Single x, Single y, Single width, Single height) {
  return RecordStatus(GdipDrawEllipse(nativeGraphics, NativeOf(pen), x, y, width, height));
}
// The members of TGPRect are integers, so overload resolution picks the Integer version below and
// with it the interface's integer call. Changing the argument types here would silently move the
// call to the Single version.
Status TGPGraphics::DrawEllipse(TGPPen* pen, const TGPRect& rect) {
  return DrawEllipse(pen, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::DrawEllipse(TGPPen* pen, Integer x, Integer y, Integer width, Integer height) {
  return RecordStatus(GdipDrawEllipseI(nativeGraphics, NativeOf(pen), x, y, width, height));
}
// The rectangle bounds the full ellipse of which the arc is a part. Angles are in degrees,
// clockwise from the positive x axis: start 0 and sweep 90 runs from the rightmost point to the
// lowest one.
Status TGPGraphics::DrawArc(TGPPen* pen, Single x, Single y, Single width, Single height, Single startAngle,
                            Single sweepAngle) {
  return RecordStatus(GdipDrawArc(nativeGraphics, NativeOf(pen), x, y, width, height, startAngle, sweepAngle));
}
Status TGPGraphics::DrawArc(TGPPen* pen, const TGPRectF& rect, Single startAngle, Single sweepAngle) {
  return DrawArc(pen, rect.X, rect.Y, rect.Width, rect.Height, startAngle, sweepAngle);
}
// The curve starts at point 1 and ends at point 4; points 2 and 3 pull it without generally lying
// on it.
Status TGPGraphics::DrawBezier(TGPPen* pen, Single x1, Single y1, Single x2, Single y2, Single x3, Single y3,
                               Single x4, Single y4) {
  return RecordStatus(GdipDrawBezier(nativeGraphics, NativeOf(pen), x1, y1, x2, y2, x3, y3, x4, y4));
}
Status TGPGraphics::DrawBezier(TGPPen* pen, const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3,
                               const TGPPointF& pt4) {
  return DrawBezier(pen, pt1.X, pt1.Y, pt2.X, pt2.Y, pt3.X, pt3.Y, pt4.X, pt4.Y);
}
// The curves share end points, so the first takes four points and each further one takes three:
// valid counts are 4, 7, 10 and so on.
Status TGPGraphics::DrawBeziers(TGPPen* pen, const TGPPointF* points, Integer count) {
  return RecordStatus(GdipDrawBeziers(nativeGraphics, NativeOf(pen), points, count));
}
Status TGPGraphics::DrawPath(TGPPen* pen, TGPGraphicsPath* path) {
  return RecordStatus(GdipDrawPath(nativeGraphics, NativeOf(pen), NativeOf(path)));
}

Status TGPGraphics::FillRectangle(TGPBrush* brush, const TGPRectF& rect) {
  return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::FillRectangle(TGPBrush* brush, Single x, Single y, Single width, Single height) {
  return RecordStatus(GdipFillRectangle(nativeGraphics, NativeOf(brush), x, y, width, height));
}
Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRectF& rect) {
  return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::FillEllipse(TGPBrush* brush, Single x, Single y, Single width, Single height) {
  return RecordStatus(GdipFillEllipse(nativeGraphics, NativeOf(brush), x, y, width, height));
}
Status TGPGraphics::FillEllipse(TGPBrush* brush, const TGPRect& rect) {
  return FillEllipse(brush, rect.X, rect.Y, rect.Width, rect.Height);
}
Status TGPGraphics::FillEllipse(TGPBrush* brush, Integer x, Integer y, Integer width, Integer height) {
  return RecordStatus(GdipFillEllipseI(nativeGraphics, NativeOf(brush), x, y, width, height));
}
// fillMode matters where the outline crosses itself: alternate leaves areas enclosed an even
// number of times empty, while winding goes by the direction of the edges. The outline is closed
// from the last point to the first.
Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPointF* points, Integer count, FillMode fillMode) {
  return RecordStatus(GdipFillPolygon(nativeGraphics, NativeOf(brush), points, count, fillMode));
}
Status TGPGraphics::FillPolygon(TGPBrush* brush, const TGPPoint* points, Integer count, FillMode fillMode) {
  return RecordStatus(GdipFillPolygonI(nativeGraphics, NativeOf(brush), points, count, fillMode));
}
// No fill mode is passed because the path carries its own, given when the TGPGraphicsPath was
// constructed.
Status TGPGraphics::FillPath(TGPBrush* brush, TGPGraphicsPath* path) {
  return RecordStatus(GdipFillPath(nativeGraphics, NativeOf(brush), NativeOf(path)));
}

// Without a target size GDI+ draws the image at its physical size. A picture 100 pixels wide at
// 192 dpi comes out 50 pixels wide on a 96 dpi surface. The overloads with a width and height fix
// the size instead.
Status TGPGraphics::DrawImage(TGPImage* image, Integer x, Integer y) {
  return RecordStatus(GdipDrawImageI(nativeGraphics, NativeOf(image), x, y));
}
Status TGPGraphics::DrawImage(TGPImage* image, Single x, Single y, Single width, Single height) {
  return RecordStatus(GdipDrawImageRect(nativeGraphics, NativeOf(image), x, y, width, height));
}
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& rect) {
  return DrawImage(image, rect.X, rect.Y, rect.Width, rect.Height);
}
// The integers are widened to Single and go to the same native call as the DrawImage overload with
// a size.
Status TGPGraphics::DrawImageRect(TGPImage* image, Integer x, Integer y, Integer w, Integer h) {
  return RecordStatus(GdipDrawImageRect(nativeGraphics, NativeOf(image), Single(x), Single(y), Single(w), Single(h)));
}
// Position and size are rounded separately, not the right and bottom edges. X = 0.4 with Width =
// 10.4 becomes 0 and 10, so the image ends at 10 although the sum, 10.8, is nearer to 11.
Status TGPGraphics::DrawImageRect(TGPImage* image, const TGPRectF& ARect) {
  return DrawImageRect(image, Integer(Round(ARect.X)), Integer(Round(ARect.Y)), Integer(Round(ARect.Width)),
                       Integer(Round(ARect.Height)));
}
// Draws the given part of the image, measured in srcUnit, scaled into destRect. A null
// imageAttributes means no colour adjustment, and the callback lets the caller break off a long
// drawing.
Status TGPGraphics::DrawImage(TGPImage* image, const TGPRectF& destRect, Single srcx, Single srcy, Single srcwidth,
                              Single srcheight, Unit_ srcUnit, TGPImageAttributes* imageAttributes,
                              DrawImageAbort callback, void* callbackData) {
  return RecordStatus(GdipDrawImageRectRect(nativeGraphics, NativeOf(image), destRect.X, destRect.Y, destRect.Width,
                                            destRect.Height, srcx, srcy, srcwidth, srcheight, srcUnit,
                                            NativeOf(imageAttributes), callback, callbackData));
}

// Writes the space the text takes into boundingBox; codepointsFitted and linesFilled receive how
// much of it fitted layoutRect. The length is clamped to the string, and a negative one measures
// up to the terminating zero. The local copy keeps the characters alive for the duration of the
// call.
Status TGPGraphics::MeasureString(const String& string_, Integer length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox, Integer* codepointsFitted,
                                  Integer* linesFilled) {
  std::u16string z = Z(string_);
  return RecordStatus(GdipMeasureString(nativeGraphics, z.c_str(), Clamp(length, z), NativeOf(font), &layoutRect,
                                        NativeOf(stringFormat), &boundingBox, codepointsFitted, linesFilled));
}
// An origin becomes a layout rectangle of zero width and height, which GDI+ takes as no limit, so
// the text is not wrapped to a width.
Status TGPGraphics::MeasureString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin,
                                  TGPStringFormat* stringFormat, TGPRectF& boundingBox) {
  return MeasureString(string_, length, font, MakeGPRectF(origin.X, origin.Y, 0, 0), stringFormat, boundingBox);
}
Status TGPGraphics::MeasureString(const String& string_, Integer length, TGPFont* font, const TGPRectF& layoutRect,
                                  TGPRectF& boundingBox) {
  return MeasureString(string_, length, font, layoutRect, nullptr, boundingBox);
}
// The point overloads narrow down step by step: the one without a format adds a null format, this
// one turns the origin into a zero-sized rectangle, and the rectangle overload makes the native
// call.
Status TGPGraphics::DrawString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin,
                               TGPStringFormat* stringFormat, TGPBrush* brush) {
  return DrawString(string_, length, font, MakeGPRectF(origin.X, origin.Y, 0, 0), stringFormat, brush);
}
Status TGPGraphics::DrawString(const String& string_, Integer length, TGPFont* font, const TGPPointF& origin,
                               TGPBrush* brush) {
  return DrawString(string_, length, font, origin, nullptr, brush);
}
Status TGPGraphics::DrawString(const String& string_, Integer, TGPFont* font, const TGPRectF& layoutRect,
                               TGPStringFormat* stringFormat, TGPBrush* brush) {
  // The whole string is drawn, whatever length the caller passes.
  std::u16string z = Z(string_);
  return RecordStatus(GdipDrawString(nativeGraphics, z.c_str(), Integer(z.size()), NativeOf(font), &layoutRect,
                                     NativeOf(stringFormat), NativeOf(brush)));
}

// Builds a GDI+ font from a class-library font, in points. If the family or its style is not
// found, Arial takes its place; another family failure is not replaced and shows in the status of
// the font. That status is recorded on the graphics object. The caller owns the font and must
// delete it, as TextBox and DrawText do.
TGPFont* TGPGraphics::MakeFont(TFont* AFont) {
  auto* family = new TGPFontFamily(AFont->Name());
  if (family->lastResult == FontFamilyNotFound || family->lastResult == FontStyleNotFound) {
    delete family;
    family = new TGPFontFamily(u"Arial");
  }
  auto* font = new TGPFont(family, Single(AFont->Size()), StyleBits(AFont->Style()), UnitPoint);
  RecordStatus(font->lastResult);
  // The family was needed to create the font and can go now; the native font does not depend on
  // the wrapper.
  delete family;
  return font;
}

namespace {
// The box the whole string takes in a class-library font, laid out from the
// origin in a large square.
TGPRectF TextBox(TGPGraphics& g, const String& string_, TFont* font) {
  // The font is made for this one measurement and deleted before returning. The box starts zeroed,
  // so a failed measurement that writes nothing gives a width and height of 0, with the reason in
  // the status of g.
  TGPFont* f = g.MakeFont(font);
  TGPRectF box{};
  // The 10000 square keeps ordinary text from wrapping, though line breaks inside the string still
  // add lines to the height.
  g.MeasureString(string_, Integer(string_.size()), f, MakeGPRectF(0, 0, 10000, 10000), box);
  delete f;
  return box;
}
}  // namespace

// Returns the measured width with the side padding GDI+ adds, which DrawText takes back out. A
// trailing blank does not count here, because the substitution for it is made in DrawText alone.
// Each call creates and frees a font, which adds up in loops.
Integer TGPGraphics::TextWidth(const String& string_, TFont* font) {
  return Integer(Round(TextBox(*this, string_, font).Width));
}

Integer TGPGraphics::TextHeight(const String& string_, TFont* font) {
  return Integer(Round(TextBox(*this, string_, font).Height));
}

// Follows the GDI function of that name: DT_CALCRECT in style means measure without drawing, and
// rect is fitted to the text. The rectangle is fitted as well when a background colour is given,
// since the fill needs the size. With clNone and no DT_CALCRECT nothing is measured, rect stays as
// passed and the result is its present height. The other style bits have no effect here.
Integer TGPGraphics::DrawText(const String& string_, Integer len, TRect& rect, TFont* font, Cardinal style,
                              TColor bkColor) {
  TGPFont* f = MakeFont(font);
  const bool calc = (style & DT_CALCRECT) != 0;
  if (calc || bkColor != clNone) {
    // GDI+ pads the measured width at the sides, more so for larger fonts, and margin is the share
    // taken back. Up to size 8 it is 2; size 11 gives 2 + 3 / 1.5 = 4, and size 14 gives 2 + 6 /
    // 1.5 = 6.
    Integer size = font->Size();
    Integer margin = 2;
    if (size > 8) margin = 2 + Integer(Round((size - 8) / 1.5));
    // GDI+ leaves a trailing blank out of the measure; an "i" stands in.
    String s = string_;
    // The substitute goes into the local copy that is measured; the drawing below uses the
    // untouched string_. A string of a single blank is left as it is.
    if (s.size() > 1 && s.back() == u' ') s.back() = u'i';
    // The extra 1000 keeps the text from wrapping at the width the caller passed, since that width
    // is about to be replaced by the measured one.
    TGPRectF layout = MakeGPRectF(Single(rect.Left), Single(rect.Top), Single(rect.Right - rect.Left + 1000),
                                  Single(rect.Bottom - rect.Top));
    TGPRectF box{};
    Status st = MeasureString(s, len, f, layout, nullptr, box);
    // A failed measurement ends the call before rect is changed or anything is painted; the font
    // has to be freed on this path too.
    if (st != Ok) {
      delete f;
      return 0;
    }
    // With Left = 10, a measured width of 54 and a margin of 4, Right becomes 60. Left and Top
    // stay, so the text keeps its place.
    rect.Right = rect.Left + Integer(Round(box.Width - margin));
    rect.Bottom = rect.Top + Integer(Round(box.Height));
    // Only a real drawing paints the background; measuring leaves no mark.
    if (!calc) {
      TGPSolidBrush brush(ColorToARGB(bkColor));
      // The fill starts one unit to the right of Left and is one unit wider than the fitted text,
      // so its right edge lies at Left + box.Width - margin + 2. It has to come before the text,
      // which would otherwise be covered.
      FillRectangle(&brush, MakeGPRectF(Single(rect.Left + 1), Single(rect.Top), box.Width - margin + 1, box.Height));
    }
  }
  if (!calc) {
    TGPSolidBrush brush(ColorToARGB(font->Color()));
    // Draws from a point, so the text is not wrapped to rect. The full length is passed although
    // len limited the measurement: with a shorter len the text can run past the fitted rectangle.
    DrawString(string_, Integer(string_.size()), f, MakeGPPointF(Single(rect.Left), Single(rect.Top)), &brush);
  }
  delete f;
  return rect.Bottom - rect.Top;
}

// Returns the latest failure since the previous call and resets the record to Ok, so a second call
// in a row reports Ok. Read it once and keep the value.
Status TGPGraphics::GetLastStatus() { return Take(lastResult); }

// ============================================================================
// Brushes
Status TGPBrush::RecordStatus(Status s) { return Record(lastResult, s); }

// A plain brush has no native object behind it, which this status reports. The concrete brushes
// start from the EmptyOk constructor instead and then store the status of their own creation call.
TGPBrush::TGPBrush() : lastResult(NotImplemented) {}
// Takes over an existing native brush: the destructor deletes it, so the handle must not be owned
// by a second wrapper.
TGPBrush::TGPBrush(GpBrush* native, Status status) : nativeBrush(native), lastResult(status) {}
// One native call frees a brush of any kind, so the concrete classes need no clean-up of their own
// for the handle.
TGPBrush::~TGPBrush() { GdipDeleteBrush(nativeBrush); }

TGPSolidBrush::TGPSolidBrush(ARGB color) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateSolidFill(color, &nativeBrush);
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateHatchBrush(hatchStyle, foreColor, backColor, &nativeBrush);
}
// On failure the result is style 0, which is also a real style (horizontal lines), so the status
// is the one way to notice the failure.
HatchStyle TGPHatchBrush::GetHatchStyle() { return Read(lastResult, GdipGetHatchStyle, nativeBrush, HatchStyle(0)); }
Status TGPHatchBrush::GetForegroundColor(ARGB& color) {
  return RecordStatus(GdipGetHatchForegroundColor(nativeBrush, &color));
}
Status TGPHatchBrush::GetBackgroundColor(ARGB& color) {
  return RecordStatus(GdipGetHatchBackgroundColor(nativeBrush, &color));
}

// Tiles the full image; the overloads with a rectangle use that part of the image as the tile.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateTexture(NativeOf(image), wrapMode, &nativeBrush);
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, Single x, Single y, Single w, Single h)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateTexture2(NativeOf(image), wrapMode, x, y, w, h, &nativeBrush);
}
// Integer members select the Integer constructor below and with it the interface's integer call,
// just as TGPRectF selects the Single one.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, Integer x, Integer y, Integer w, Integer h)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateTexture2I(NativeOf(image), wrapMode, x, y, w, h, &nativeBrush);
}
// The attributes adjust the colours of the image part that becomes the tile; null leaves them as
// they are.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& r, TGPImageAttributes* attrs) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateTextureIA(NativeOf(image), NativeOf(attrs), r.X, r.Y, r.Width, r.Height, &nativeBrush);
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& r, TGPImageAttributes* attrs) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateTextureIAI(NativeOf(image), NativeOf(attrs), r.X, r.Y, r.Width, r.Height, &nativeBrush);
}
// The brush has a transform of its own, which moves, scales or turns the tiles without touching
// the shape being filled.
Status TGPTextureBrush::ResetTransform() { return RecordStatus(GdipResetTextureTransform(nativeBrush)); }
Status TGPTextureBrush::TranslateTransform(Single dx, Single dy, MatrixOrder order) {
  return RecordStatus(GdipTranslateTextureTransform(nativeBrush, dx, dy, order));
}
Status TGPTextureBrush::ScaleTransform(Single sx, Single sy, MatrixOrder order) {
  return RecordStatus(GdipScaleTextureTransform(nativeBrush, sx, sy, order));
}
Status TGPTextureBrush::RotateTransform(Single angle, MatrixOrder order) {
  return RecordStatus(GdipRotateTextureTransform(nativeBrush, angle, order));
}
Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode) {
  return RecordStatus(GdipSetTextureWrapMode(nativeBrush, wrapMode));
}
WrapMode TGPTextureBrush::GetWrapMode() {
  return Read(lastResult, GdipGetTextureWrapMode, nativeBrush, WrapModeTile);
}
// The interface hands out a new image, which the returned wrapper owns and the caller must delete
// along with it. The wrapper starts with the brush's recorded status, so a failure recorded on the
// brush earlier is carried over as well.
TGPImage* TGPTextureBrush::GetImage() {
  GpImage* img = Read(lastResult, GdipGetTextureImage, nativeBrush, static_cast<GpImage*>(nullptr));
  return new TGPImage(img, lastResult);
}

// c1 lies at p1 and c2 at p2. Beyond the two points the gradient repeats, because the brush is
// created with WrapModeTile; a shape larger than the distance shows the colours starting over.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrush(&p1, &p2, c1, c2, WrapModeTile, &nativeBrush);
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrushI(&p1, &p2, c1, c2, WrapModeTile, &nativeBrush);
}
// The mode picks one of four fixed directions across the rectangle: horizontal, vertical or one of
// the diagonals. For another direction use the overloads with an angle.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB c1, ARGB c2, LinearGradientMode mode)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrushFromRect(&rect, c1, c2, mode, WrapModeTile, &nativeBrush);
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB c1, ARGB c2, LinearGradientMode mode)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrushFromRectI(&rect, c1, c2, mode, WrapModeTile, &nativeBrush);
}
// The angle is in degrees, clockwise from the x axis. With isAngleScalable the direction is
// adapted to the proportions of the rectangle, so it can differ from the given angle when the
// sides are unequal.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& rect, ARGB c1, ARGB c2, Single angle,
                                               bool isAngleScalable)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrushFromRectWithAngle(&rect, c1, c2, angle, isAngleScalable ? TRUE : FALSE,
                                                    WrapModeTile, &nativeBrush);
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& rect, ARGB c1, ARGB c2, Single angle,
                                               bool isAngleScalable)
    : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreateLineBrushFromRectWithAngleI(&rect, c1, c2, angle, isAngleScalable ? TRUE : FALSE,
                                                     WrapModeTile, &nativeBrush);
}
Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
  return RecordStatus(GdipSetLineGammaCorrection(nativeBrush, useGammaCorrection ? TRUE : FALSE));
}
// Replaces the two colours by count colours, each with a position from 0 to 1 along the gradient.
// The first position must be 0 and the last 1, as in 0, 0.5, 1 for three colours. Both arrays need
// count entries.
Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const Single* blendPositions,
                                                      Integer count) {
  // An empty list is refused before the interface is called, and the refusal is recorded like a
  // native failure.
  if (count <= 0) return RecordStatus(InvalidParameter);
  return RecordStatus(GdipSetLinePresetBlend(nativeBrush, presetColors, blendPositions, count));
}

// The points of the path become the boundary of the gradient, which runs from there to the centre
// point.
TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* path) : TGPBrush(EmptyOk{}) {
  lastResult = GdipCreatePathGradientFromPath(NativeOf(path), &nativeBrush);
}
// Each call answers its own status; an earlier failure stays in lastResult
// for whoever reads it.
Status TGPPathGradientBrush::GetCenterColor(ARGB& Color) {
  return RecordStatus(GdipGetPathGradientCenterColor(nativeBrush, &Color));
}
Status TGPPathGradientBrush::SetCenterColor(ARGB color) {
  return RecordStatus(GdipSetPathGradientCenterColor(nativeBrush, color));
}
// A failed query gives 0, which SetSurroundColors treats as a reason to refuse.
Integer TGPPathGradientBrush::GetPointCount() {
  return Read(lastResult, GdipGetPathGradientPointCount, nativeBrush, INT(0));
}
// count is the capacity of colors on entry and the number of colours written on success. With 4
// colours in the brush, a count of 3 returns InsufficientBuffer and stays 3, while a count of 10
// succeeds and becomes 4. On each failing path count is left as it was.
Status TGPPathGradientBrush::GetSurroundColors(ARGB* colors, Integer& count) {
  if (!colors) return RecordStatus(InvalidParameter);
  INT n = 0;
  Status s = RecordStatus(GdipGetPathGradientSurroundColorCount(nativeBrush, &n));
  if (s != Ok) return s;
  // Checked before the second call, because that call writes n entries and a smaller array would
  // be overrun.
  if (count < n || n <= 0) return RecordStatus(InsufficientBuffer);
  s = RecordStatus(GdipGetPathGradientSurroundColorsWithCount(nativeBrush, colors, &n));
  if (s != Ok) return s;
  count = n;
  return Ok;
}
// Assigns colours to the boundary points in order. More colours than points, or a path without
// points, is refused; fewer are allowed. On success count becomes the number the interface reports
// as used.
Status TGPPathGradientBrush::SetSurroundColors(const ARGB* colors, Integer& count) {
  if (!colors) return RecordStatus(InvalidParameter);
  Integer n = GetPointCount();
  if (count > n || n <= 0) return RecordStatus(InvalidParameter);
  // The interface may change this value, so a local takes it; the caller's count changes after a
  // success and not before.
  INT used = count;
  Status s = RecordStatus(GdipSetPathGradientSurroundColorsWithCount(nativeBrush, colors, &used));
  if (s != Ok) return s;
  count = used;
  return Ok;
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPointF& point) {
  return RecordStatus(GdipGetPathGradientCenterPoint(nativeBrush, &point));
}
Status TGPPathGradientBrush::GetCenterPoint(TGPPoint& point) {
  return RecordStatus(GdipGetPathGradientCenterPointI(nativeBrush, &point));
}
// The interface works on a local copy, so the caller's const point cannot be written through the
// pointer.
Status TGPPathGradientBrush::SetCenterPoint(const TGPPointF& point) {
  TGPPointF copy = point;
  return RecordStatus(GdipSetPathGradientCenterPoint(nativeBrush, &copy));
}
Status TGPPathGradientBrush::SetCenterPoint(const TGPPoint& point) {
  TGPPoint copy = point;
  return RecordStatus(GdipSetPathGradientCenterPointI(nativeBrush, &copy));
}
Status TGPPathGradientBrush::SetWrapMode(WrapMode wrapMode) {
  return RecordStatus(GdipSetPathGradientWrapMode(nativeBrush, wrapMode));
}
Status TGPPathGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
  return RecordStatus(GdipSetPathGradientGammaCorrection(nativeBrush, useGammaCorrection ? TRUE : FALSE));
}
// Follows the same position rule as the linear gradient, but 0 stands for the boundary and 1 for
// the centre point.
Status TGPPathGradientBrush::SetInterpolationColors(const ARGB* presetColors, const Single* blendPositions,
                                                    Integer count) {
  if (count <= 0 || !presetColors) return RecordStatus(InvalidParameter);
  return RecordStatus(GdipSetPathGradientPresetBlend(nativeBrush, presetColors, blendPositions, count));
}

// ============================================================================
// Pens
Status TGPPen::RecordStatus(Status s) { return Record(lastResult, s); }

TGPPen::TGPPen(ARGB color, Single width) { lastResult = GdipCreatePen1(color, width, UnitWorld, &nativePen); }
TGPPen::TGPPen(TGPBrush* brush, Single width) {
  lastResult = GdipCreatePen2(NativeOf(brush), width, UnitWorld, &nativePen);
}
TGPPen::~TGPPen() { GdipDeletePen(nativePen); }
Status TGPPen::SetBrush(TGPBrush* brush) { return RecordStatus(GdipSetPenBrushFill(nativePen, NativeOf(brush))); }

// Returns a new wrapper around a copy of the pen's brush; the caller must delete it, and changes
// to it do not reach the pen until SetBrush. The result is null if the kind cannot be read or is
// not one of the five listed.
TGPBrush* TGPPen::GetBrush() {
  Integer type = GetPenType();
  GpBrush* native = nullptr;
  switch (type) {
    case PenTypeSolidColor:
    case PenTypeHatchFill:
    case PenTypeTextureFill:
    case PenTypePathGradient:
    case PenTypeLinearGradient: break;
    // A failed GetPenType gives -1 and ends here. Leaving before the brush is fetched matters: a
    // copy without a matching wrapper would have no owner to free it.
    default: return nullptr;
  }
  Status s = RecordStatus(GdipGetPenBrushFill(nativePen, &native));
  // Every kind gets the wrapper of its own class and the status of the copy.
  switch (type) {
    case PenTypeSolidColor: return new TGPSolidBrush(native, s);
    case PenTypeHatchFill: return new TGPHatchBrush(native, s);
    case PenTypeTextureFill: return new TGPTextureBrush(native, s);
    case PenTypePathGradient: return new TGPPathGradientBrush(native, s);
    // The first switch has let five kinds through and four are handled above, so what remains is
    // the linear gradient. A new kind has to be added to both switches.
    default: return new TGPLinearGradientBrush(native, s);
  }
}

Integer TGPPen::GetPenType() { return Read(lastResult, GdipGetPenFillType, nativePen, -1); }
DashStyle TGPPen::GetDashStyle() { return Read(lastResult, GdipGetPenDashStyle, nativePen, DashStyleSolid); }
Status TGPPen::SetDashStyle(DashStyle dashStyle) { return RecordStatus(GdipSetPenDashStyle(nativePen, dashStyle)); }
// Sets the shape at the end of a line alone; the start of the line keeps its cap.
Status TGPPen::SetEndCap(Integer endCap) { return RecordStatus(GdipSetPenEndCap(nativePen, endCap)); }

// ============================================================================
// Paths
Status TGPGraphicsPath::RecordStatus(Status s) { return Record(lastResult, s); }

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) { lastResult = GdipCreatePath(fillMode, &nativePath); }
// The two arrays run in parallel: types[i] says whether points[i] starts a figure, ends a line or
// belongs to a curve. Both need count entries.
TGPGraphicsPath::TGPGraphicsPath(const TGPPointF* points, const Byte* types, Integer count, FillMode fillMode) {
  lastResult = GdipCreatePath2(points, types, count, fillMode, &nativePath);
}
// Takes over an existing native path, which the destructor then deletes.
TGPGraphicsPath::TGPGraphicsPath(GpPath* native) : nativePath(native) {}
TGPGraphicsPath::~TGPGraphicsPath() { GdipDeletePath(nativePath); }
Integer TGPGraphicsPath::GetPointCount() { return Read(lastResult, GdipGetPointCount, nativePath, INT(0)); }
// The array must have room for count points; ask GetPointCount for the number first. GetPathTypes
// follows the same order, so entry i of both describes one point.
Status TGPGraphicsPath::GetPathPoints(TGPPointF* points, Integer count) {
  return RecordStatus(GdipGetPathPoints(nativePath, points, count));
}
Status TGPGraphicsPath::GetPathTypes(Byte* types, Integer count) {
  return RecordStatus(GdipGetPathTypes(nativePath, types, count));
}
// The matrix gives the bounds as they would be after that transform, and the pen enlarges them by
// the outline it would draw. Null for both gives the bounds of the bare path.
Status TGPGraphicsPath::GetBounds(TGPRectF& bounds, TGPMatrix* matrix, TGPPen* pen) {
  return RecordStatus(GdipGetPathWorldBounds(nativePath, &bounds, NativeOf(matrix), NativeOf(pen)));
}
// Removes the points and also sets the fill mode back to alternate, so a path constructed with
// winding does not keep that mode.
Status TGPGraphicsPath::Reset() { return RecordStatus(GdipResetPath(nativePath)); }
// Joins the last point of the open figure to its first and starts a new figure with the next
// addition. Without it a pen leaves a gap there.
Status TGPGraphicsPath::CloseFigure() { return RecordStatus(GdipClosePathFigure(nativePath)); }
Status TGPGraphicsPath::AddLine(const TGPPointF& pt1, const TGPPointF& pt2) {
  return AddLine(pt1.X, pt1.Y, pt2.X, pt2.Y);
}
// If a figure is open and its last point differs from the new start, GDI+ adds a connecting line.
// Outlines are built this way from successive AddLine and AddArc calls, so the order of the calls
// shapes the result.
Status TGPGraphicsPath::AddLine(Single x1, Single y1, Single x2, Single y2) {
  return RecordStatus(GdipAddPathLine(nativePath, x1, y1, x2, y2));
}
Status TGPGraphicsPath::AddLines(const TGPPoint* points, Integer count) {
  return RecordStatus(GdipAddPathLine2I(nativePath, points, count));
}
Status TGPGraphicsPath::AddRectangle(const TGPRectF& r) {
  return RecordStatus(GdipAddPathRectangle(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddRectangle(const TGPRect& r) {
  return RecordStatus(GdipAddPathRectangleI(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddArc(const TGPRectF& r, Single startAngle, Single sweepAngle) {
  return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
}
// Connects to an open figure with a straight line as AddLine does. Four arcs of 90 degrees at the
// corners followed by CloseFigure therefore give a rounded rectangle without adding the sides.
Status TGPGraphicsPath::AddArc(Single x, Single y, Single w, Single h, Single startAngle, Single sweepAngle) {
  return RecordStatus(GdipAddPathArc(nativePath, x, y, w, h, startAngle, sweepAngle));
}
Status TGPGraphicsPath::AddEllipse(const TGPRectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
Status TGPGraphicsPath::AddEllipse(Single x, Single y, Single w, Single h) {
  return RecordStatus(GdipAddPathEllipse(nativePath, x, y, w, h));
}
Status TGPGraphicsPath::AddPie(const TGPRectF& r, Single startAngle, Single sweepAngle) {
  return AddPie(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
}
// Unlike an arc, a pie includes the two lines to the centre and forms a closed figure of its own.
Status TGPGraphicsPath::AddPie(Single x, Single y, Single w, Single h, Single startAngle, Single sweepAngle) {
  return RecordStatus(GdipAddPathPie(nativePath, x, y, w, h, startAngle, sweepAngle));
}
Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, Integer count) {
  return RecordStatus(GdipAddPathPolygon(nativePath, points, count));
}
Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, Integer count) {
  return RecordStatus(GdipAddPathPolygonI(nativePath, points, count));
}
// Draws a smooth curve through the given points, unlike AddBezier, whose middle points are control
// points.
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, Integer count) {
  return RecordStatus(GdipAddPathCurve(nativePath, points, count));
}
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, Integer count) {
  return RecordStatus(GdipAddPathCurveI(nativePath, points, count));
}
// A tension of 0 gives straight segments between the points; larger values bend the curve more.
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, Integer count, Single tension) {
  return RecordStatus(GdipAddPathCurve2I(nativePath, points, count, tension));
}
Status TGPGraphicsPath::AddBezier(const TGPPointF& p1, const TGPPointF& p2, const TGPPointF& p3, const TGPPointF& p4) {
  return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
}
// Converts to Single and uses the same native call as the other overloads, so the coordinates are
// not cut to integers on the way.
Status TGPGraphicsPath::AddBezier(const TGPPoint& p1, const TGPPoint& p2, const TGPPoint& p3, const TGPPoint& p4) {
  return AddBezier(Single(p1.X), Single(p1.Y), Single(p2.X), Single(p2.Y), Single(p3.X), Single(p3.Y), Single(p4.X),
                   Single(p4.Y));
}
Status TGPGraphicsPath::AddBezier(Single x1, Single y1, Single x2, Single y2, Single x3, Single y3, Single x4,
                                  Single y4) {
  return RecordStatus(GdipAddPathBezier(nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}
Status TGPGraphicsPath::AddString(const String& string_, Integer length, TGPFontFamily* family, Integer style,
                                  Single emSize, const TGPPointF& origin, TGPStringFormat* format) {
  return AddString(string_, length, family, style, emSize, MakeGPRectF(origin.X, origin.Y, 0, 0), format);
}
// Adds the outlines of the letters, so the text can be filled or drawn like another shape. emSize
// is in world units, not in points, and style takes the bits that StyleBits produces. The length
// is clamped as in MeasureString.
Status TGPGraphicsPath::AddString(const String& string_, Integer length, TGPFontFamily* family, Integer style,
                                  Single emSize, const TGPRectF& layoutRect, TGPStringFormat* format) {
  std::u16string z = Z(string_);
  return RecordStatus(GdipAddPathString(nativePath, z.c_str(), Clamp(length, z), NativeOf(family), style, emSize,
                                        &layoutRect,
                                        NativeOf(format)));
}

// ============================================================================
// Regions
Status TGPRegion::RecordStatus(Status s) { return Record(lastResult, s); }

// The region is a separate native object made from the shape, so the path or rectangle can be
// changed or freed afterwards.
TGPRegion::TGPRegion(const TGPRectF& rect) { lastResult = GdipCreateRegionRect(&rect, &nativeRegion); }
TGPRegion::TGPRegion(TGPGraphicsPath* path) { lastResult = GdipCreateRegionPath(NativeOf(path), &nativeRegion); }
TGPRegion::~TGPRegion() { GdipDeleteRegion(nativeRegion); }
// Changes this region in place by cutting the path out of it; the path is unaffected. Union
// likewise changes this region and not its argument.
Status TGPRegion::Exclude(TGPGraphicsPath* path) {
  return RecordStatus(GdipCombineRegionPath(nativeRegion, NativeOf(path), CombineModeExclude));
}
Status TGPRegion::Union(TGPRegion* region) {
  return RecordStatus(GdipCombineRegionRegion(nativeRegion, NativeOf(region), CombineModeUnion));
}

// ============================================================================
// Matrices
Status TGPMatrix::RecordStatus(Status s) { return Record(lastResult, s); }

// The new matrix is the identity, so it leaves coordinates as they are until something is set or
// multiplied in.
TGPMatrix::TGPMatrix() { lastResult = GdipCreateMatrix(&nativeMatrix); }
// A point is mapped as x' = m11 * x + m21 * y + dx and y' = m12 * x + m22 * y + dy.
TGPMatrix::TGPMatrix(Single m11, Single m12, Single m21, Single m22, Single dx, Single dy) {
  lastResult = GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &nativeMatrix);
}
// Builds the matrix that maps rect onto a parallelogram. dstplg must hold three points, the images
// of the upper left, upper right and lower left corners; the fourth follows from them.
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg) {
  lastResult = GdipCreateMatrix3(&rect, dstplg, &nativeMatrix);
}
TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg) {
  lastResult = GdipCreateMatrix3I(&rect, dstplg, &nativeMatrix);
}
TGPMatrix::TGPMatrix(GpMatrix* native) : nativeMatrix(native) {}
TGPMatrix::~TGPMatrix() { GdipDeleteMatrix(nativeMatrix); }
// Returns an independent copy that the caller must delete, or null. The test looks at the recorded
// status and not at this call alone, so a failure recorded earlier and not yet taken by
// GetLastStatus also gives null. A native copy made in that case is freed first.
TGPMatrix* TGPMatrix::Clone() {
  GpMatrix* clone = Read(lastResult, GdipCloneMatrix, nativeMatrix, static_cast<GpMatrix*>(nullptr));
  if (lastResult != Ok) {
    if (clone) GdipDeleteMatrix(clone);
    return nullptr;
  }
  return new TGPMatrix(clone);
}
// Fills the six elements in the order m11, m12, m21, m22, dx, dy. OffsetX and OffsetY rely on it
// when they read entries 4 and 5.
Status TGPMatrix::GetElements(TMatrixArray& m) { return RecordStatus(GdipGetMatrixElements(nativeMatrix, m)); }
Status TGPMatrix::SetElements(Single m11, Single m12, Single m21, Single m22, Single dx, Single dy) {
  return RecordStatus(GdipSetMatrixElements(nativeMatrix, m11, m12, m21, m22, dx, dy));
}
// A failed read returns 0, which is also the offset of an untranslated matrix; the failure remains
// in lastResult.
Single TGPMatrix::OffsetX() {
  TMatrixArray m{};
  return GetElements(m) == Ok ? m[4] : 0.0f;
}
Single TGPMatrix::OffsetY() {
  TMatrixArray m{};
  return GetElements(m) == Ok ? m[5] : 0.0f;
}
// The values 1, 0, 0, 1, 0, 0 are the identity. They overwrite the native matrix in place, so its
// handle stays valid.
Status TGPMatrix::Reset() { return RecordStatus(GdipSetMatrixElements(nativeMatrix, 1, 0, 0, 1, 0, 0)); }
Status TGPMatrix::Multiply(TGPMatrix* matrix, MatrixOrder order) {
  return RecordStatus(GdipMultiplyMatrix(nativeMatrix, NativeOf(matrix), order));
}
Status TGPMatrix::Translate(Single offsetX, Single offsetY, MatrixOrder order) {
  return RecordStatus(GdipTranslateMatrix(nativeMatrix, offsetX, offsetY, order));
}
Status TGPMatrix::Scale(Single scaleX, Single scaleY, MatrixOrder order) {
  return RecordStatus(GdipScaleMatrix(nativeMatrix, scaleX, scaleY, order));
}
Status TGPMatrix::Rotate(Single angle, MatrixOrder order) {
  return RecordStatus(GdipRotateMatrix(nativeMatrix, angle, order));
}
// Rotates about center instead of the origin in three steps that all use the same order. For the
// centre (10, 20), prepend translates by (10, 20), rotates and translates by (-10, -20); append
// uses the opposite signs. The steps run on regardless of a failure, and the result is the status
// of the last one, while an earlier failure stays in lastResult.
Status TGPMatrix::RotateAt(Single angle, const TGPPointF& center, MatrixOrder order) {
  // The centre moves to the origin and back; which move comes first in the
  // product depends on the order.
  const Single sign = order == MatrixOrderPrepend ? 1.0f : -1.0f;
  RecordStatus(GdipTranslateMatrix(nativeMatrix, sign * center.X, sign * center.Y, order));
  RecordStatus(GdipRotateMatrix(nativeMatrix, angle, order));
  return RecordStatus(GdipTranslateMatrix(nativeMatrix, -sign * center.X, -sign * center.Y, order));
}
Status TGPMatrix::Shear(Single shearX, Single shearY, MatrixOrder order) {
  return RecordStatus(GdipShearMatrix(nativeMatrix, shearX, shearY, order));
}
// Works in place and fails for a matrix that cannot be inverted, such as one with a scale of 0.
// IsInvertible answers this beforehand.
Status TGPMatrix::Invert() { return RecordStatus(GdipInvertMatrix(nativeMatrix)); }
// Overwrites the given points with the transformed ones; copy them first if the originals are
// still needed.
Status TGPMatrix::TransformPoints(TGPPointF* pts, Integer count) {
  return RecordStatus(GdipTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformPoints(TGPPoint* pts, Integer count) {
  return RecordStatus(GdipTransformMatrixPointsI(nativeMatrix, pts, count));
}
// Leaves out the translation, as suits directions and distances. With dx = 10 and no scale, the
// vector (1, 0) stays (1, 0), while TransformPoints would give (11, 0).
Status TGPMatrix::TransformVectors(TGPPointF* pts, Integer count) {
  return RecordStatus(GdipVectorTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformVectors(TGPPoint* pts, Integer count) {
  return RecordStatus(GdipVectorTransformMatrixPointsI(nativeMatrix, pts, count));
}
// A failed query answers false, as does IsIdentity, so false can also mean that the matrix could
// not be examined.
bool TGPMatrix::IsInvertible() { return Read(lastResult, GdipIsMatrixInvertible, nativeMatrix, BOOL(FALSE)) != FALSE; }
bool TGPMatrix::IsIdentity() { return Read(lastResult, GdipIsMatrixIdentity, nativeMatrix, BOOL(FALSE)) != FALSE; }
Status TGPMatrix::GetLastStatus() { return Take(lastResult); }

// ============================================================================
// Fonts and string formats
TGPFontFamily::TGPFontFamily(const String& name, TGPFontCollection* fontCollection) {
  std::u16string z = Z(name);
  // Without a collection the name is looked up among the fonts installed on the system. MakeFont
  // reads the status stored here to decide on its substitute.
  lastResult = GdipCreateFontFamilyFromName(z.c_str(), fontCollection ? fontCollection->nativeFontCollection : nullptr,
                                            &nativeFamily);
}
TGPFontFamily::TGPFontFamily(GpFontFamily* nativeOrig, Status status) : nativeFamily(nativeOrig), lastResult(status) {}
TGPFontFamily::~TGPFontFamily() { GdipDeleteFontFamily(nativeFamily); }

namespace {
// Creates the family on first use and returns the same object from then on. The pointer belongs to
// this unit, so callers must not delete it: the slot would keep pointing at freed memory. The slot
// is filled without a lock.
TGPFontFamily* Shared(TGPFontFamily*& slot, Status (*get)(GpFontFamily**)) {
  if (slot) return slot;
  slot = new TGPFontFamily;
  get(&slot->nativeFamily);
  return slot;
}
TGPFontFamily* gSansSerif = nullptr;
TGPFontFamily* gSerif = nullptr;
TGPFontFamily* gMonospace = nullptr;
}  // namespace

// Shared with the TGPFont constructor, which falls back on this family.
TGPFontFamily* TGPFontFamily::GenericSansSerif() { return Shared(gSansSerif, GdipGetGenericFontFamilySansSerif); }
TGPFontFamily* TGPFontFamily::GenericSerif() { return Shared(gSerif, GdipGetGenericFontFamilySerif); }
TGPFontFamily* TGPFontFamily::GenericMonospace() { return Shared(gMonospace, GdipGetGenericFontFamilyMonospace); }

TGPFont::TGPFont(TGPFontFamily* family, Single emSize, Integer style, Unit_ unit_) {
  lastResult = GdipCreateFont(NativeOf(family), emSize, style, unit_, &nativeFont);
}
// Tries the named family first and, if the font cannot be created, the generic sans serif with the
// same size, style and unit. After a successful fallback lastResult is Ok, so the status does not
// reveal that another typeface is in use. The substitute differs from that of MakeFont, which uses
// Arial.
TGPFont::TGPFont(const String& familyName, Single emSize, TFontStyles style, Unit_ unit_,
                 TGPFontCollection* fontCollection) {
  // Released when the constructor ends; the generic family used by the fallback is the shared one
  // and stays.
  TGPFontFamily family(familyName, fontCollection);
  const Integer bits = StyleBits(style);
  Status s = GdipCreateFont(family.nativeFamily, emSize, bits, unit_, &nativeFont);
  if (s != Ok) s = GdipCreateFont(TGPFontFamily::GenericSansSerif()->nativeFamily, emSize, bits, unit_, &nativeFont);
  lastResult = s;
}
TGPFont::TGPFont(GpFont* font, Status status) : nativeFont(font), lastResult(status) {}
TGPFont::~TGPFont() { GdipDeleteFont(nativeFont); }

Status TGPStringFormat::RecordStatus(Status s) { return Record(lastError, s); }

TGPStringFormat::TGPStringFormat(Integer formatFlags, Word language) {
  lastError = GdipCreateStringFormat(formatFlags, language, &nativeFormat);
}
// Makes an independent copy: later changes to either format do not affect the other.
TGPStringFormat::TGPStringFormat(TGPStringFormat* format) {
  lastError = GdipCloneStringFormat(NativeOf(format), &nativeFormat);
}
TGPStringFormat::TGPStringFormat(GpStringFormat* cloned, Status status) : nativeFormat(cloned), lastError(status) {}
TGPStringFormat::~TGPStringFormat() { GdipDeleteStringFormat(nativeFormat); }
Status TGPStringFormat::SetAlignment(StringAlignment align) {
  return RecordStatus(GdipSetStringFormatAlign(nativeFormat, align));
}
StringAlignment TGPStringFormat::GetAlignment() {
  return Read(lastError, GdipGetStringFormatAlign, nativeFormat, StringAlignmentNear);
}
// Places the text across the lines, which means vertically for horizontal text, while SetAlignment
// places it along the line. Both refer to the layout rectangle.
Status TGPStringFormat::SetLineAlignment(StringAlignment align) {
  return RecordStatus(GdipSetStringFormatLineAlign(nativeFormat, align));
}
StringAlignment TGPStringFormat::GetLineAlignment() {
  return Read(lastError, GdipGetStringFormatLineAlign, nativeFormat, StringAlignmentNear);
}
// Replaces the full set of flags. To add one, read GetFormatFlags, combine it by OR and write the
// result back.
Status TGPStringFormat::SetFormatFlags(Integer format) {
  return RecordStatus(GdipSetStringFormatFlags(nativeFormat, format));
}
Integer TGPStringFormat::GetFormatFlags() { return Read(lastError, GdipGetStringFormatFlags, nativeFormat, INT(0)); }
Status TGPStringFormat::SetTrimming(StringTrimming trimming) {
  return RecordStatus(GdipSetStringFormatTrimming(nativeFormat, trimming));
}
StringTrimming TGPStringFormat::GetTrimming() {
  return Read(lastError, GdipGetStringFormatTrimming, nativeFormat, StringTrimmingNone);
}
// Decides whether an ampersand in the text is drawn as it stands, underlines the next character or
// is hidden. The setting takes effect when this format is passed to a drawing or measuring call.
Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix) {
  return RecordStatus(GdipSetStringFormatHotkeyPrefix(nativeFormat, hotkeyPrefix));
}
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() {
  // The interface writes an INT here, not the enumeration, so the value is read as INT and
  // converted afterwards.
  return HotkeyPrefix(Read(lastError, GdipGetStringFormatHotkeyPrefix, nativeFormat, INT(HotkeyPrefixNone)));
}

// ============================================================================
// Images
Status TGPImage::RecordStatus(Status s) { return Record(lastResult, s); }

// GDI+ keeps the file open as long as the image exists, so the file cannot be overwritten or
// deleted before this object is freed.
TGPImage::TGPImage(const String& filename, bool useEmbeddedColorManagement) {
  std::u16string z = Z(filename);
  lastResult = useEmbeddedColorManagement ? GdipLoadImageFromFileICM(z.c_str(), &nativeImage)
                                          : GdipLoadImageFromFile(z.c_str(), &nativeImage);
}
TGPImage::TGPImage(IStream* stream, bool useEmbeddedColorManagement) {
  lastResult = LoadFromStream(stream, useEmbeddedColorManagement, GdipLoadImageFromStream,
                              GdipLoadImageFromStreamICM, &nativeImage);
}
// Takes over a native image and the status of the call that made it. The image may be null, as
// after a failed GetThumbnailImage.
TGPImage::TGPImage(GpImage* native, Status status) : nativeImage(native), lastResult(status) {}
TGPImage::~TGPImage() { GdipDisposeImage(nativeImage); }

// Finds the format by comparing the image's format GUID with each entry of the table, and gives
// ifUndefined if none matches. The status of the query is not recorded; g starts zeroed so that
// the comparison has defined contents even if the query fails.
TGPImageFormat TGPImage::GetFormat() {
  GUID g{};
  GdipGetImageRawFormat(nativeImage, &g);
  static const struct { std::uint32_t code; TGPImageFormat f; } table[] = {
      {ImageFormatCodeMemoryBMP, ifMemoryBMP}, {ImageFormatCodeBMP, ifBMP},   {ImageFormatCodeEMF, ifEMF},
      {ImageFormatCodeWMF, ifWMF},             {ImageFormatCodeJPEG, ifJPEG}, {ImageFormatCodePNG, ifPNG},
      {ImageFormatCodeGIF, ifGIF},             {ImageFormatCodeTIFF, ifTIFF}, {ImageFormatCodeEXIF, ifEXIF},
      {ImageFormatCodeIcon, ifIcon}};
  for (const auto& e : table)
    if (g == ImageFormatGuid(e.code)) return e.f;
  return ifUndefined;
}
Cardinal TGPImage::GetWidth() { return Read(lastResult, GdipGetImageWidth, nativeImage, UINT(0)); }
Cardinal TGPImage::GetHeight() { return Read(lastResult, GdipGetImageHeight, nativeImage, UINT(0)); }
// A failed read gives 0, from which the three methods below derive a depth of 0, no alpha and no
// palette.
Integer TGPImage::GetPixelFormat() { return Read(lastResult, GdipGetImagePixelFormat, nativeImage, INT(0)); }
// Bits 8 to 15 of a pixel format hold the bits per pixel. The 32-bit ARGB format is 0x26200A;
// shifted by 8 it is 0x2620, and the mask leaves 0x20, which is 32.
Integer TGPImage::GetPixelDepth() { return (GetPixelFormat() >> 8) & 0xFF; }
bool TGPImage::HasAlphaChannel() { return (GetPixelFormat() & PixelFormatAlpha) != 0; }
// Indexed formats carry a flag bit: 0x30803, the format with 8 bits per pixel and a palette, has
// bit 0x10000 set, while 0x26200A has not.
bool TGPImage::HasPalette() { return (GetPixelFormat() & PixelFormatIndexed) != 0; }
// Returns a new image that the caller must delete, even if the call failed. The wrapper gets the
// recorded status of this image, so an earlier failure that was not taken is passed on too.
TGPImage* TGPImage::GetThumbnailImage(Cardinal thumbWidth, Cardinal thumbHeight, GetThumbnailImageAbort callback,
                                      void* callbackData) {
  GpImage* thumb = nullptr;
  RecordStatus(GdipGetImageThumbnail(nativeImage, thumbWidth, thumbHeight, &thumb, callback, callbackData));
  return new TGPImage(thumb, lastResult);
}
// Changes this image in place. After a turn by 90 or 270 degrees GetWidth and GetHeight have
// changed places.
Status TGPImage::RotateFlip(RotateFlipType rotateFlipType) {
  return RecordStatus(GdipImageRotateFlip(nativeImage, rotateFlipType));
}
// clsidEncoder is the class id of an installed encoder, not the format GUID that GetFormat
// compares. The extension of the file name does not choose the format.
Status TGPImage::Save(const String& filename, const CLSID& clsidEncoder, const EncoderParameters* encoderParams) {
  std::u16string z = Z(filename);
  return RecordStatus(GdipSaveImageToFile(nativeImage, z.c_str(), &clsidEncoder, encoderParams));
}
Status TGPImage::Save(IStream* stream, const CLSID& clsidEncoder, const EncoderParameters* encoderParams) {
  return RecordStatus(GdipSaveImageToStream(nativeImage, stream, &clsidEncoder, encoderParams));
}
// Adds a frame to a file begun with Save, which must have been called with the multi-frame encoder
// value. The null test comes first because newImage is dereferenced directly.
Status TGPImage::SaveAdd(TGPImage* newImage, const EncoderParameters* encoderParams) {
  if (!newImage) return RecordStatus(InvalidParameter);
  return RecordStatus(GdipSaveAddImage(nativeImage, newImage->nativeImage, encoderParams));
}

// Uses the bitmap loaders but stores the handle in the inherited nativeImage, so the base class
// queries, saves and frees it like another image.
TGPBitmap::TGPBitmap(IStream* stream, bool useEmbeddedColorManagement) {
  lastResult = LoadFromStream(stream, useEmbeddedColorManagement, GdipCreateBitmapFromStream,
                              GdipCreateBitmapFromStreamICM, &nativeImage);
}
TGPBitmap::TGPBitmap(GpBitmap* nativeBitmap) : TGPImage(nativeBitmap, Ok) {}
TGPBitmap::TGPBitmap(Integer width, Integer height, Integer format) {
  // A stride of 0 with no pixel pointer makes GDI+ allocate the pixel memory itself and free it
  // with the bitmap.
  lastResult = GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &nativeImage);
}
TGPBitmap* TGPBitmap::FromStream(IStream* stream, bool useEmbeddedColorManagement) {
  return new TGPBitmap(stream, useEmbeddedColorManagement);
}
// Creates a GDI bitmap that the caller must free with DeleteObject; it is independent of this
// object. colorBackground shows through where pixels are transparent.
Status TGPBitmap::GetHBITMAP(ARGB colorBackground, HBITMAP& hbmReturn) {
  return RecordStatus(GdipCreateHBITMAPFromBitmap(nativeImage, &hbmReturn, colorBackground));
}
// Coordinates outside the bitmap make the call fail, which is recorded. One native call per pixel
// is slow for going over an entire image.
Status TGPBitmap::GetPixel(Integer x, Integer y, ARGB& color) {
  return RecordStatus(GdipBitmapGetPixel(nativeImage, x, y, &color));
}
Status TGPBitmap::SetPixel(Integer x, Integer y, ARGB color) {
  return RecordStatus(GdipBitmapSetPixel(nativeImage, x, y, color));
}

// ============================================================================
// Image attributes
Status TGPImageAttributes::RecordStatus(Status s) { return Record(lastResult, s); }

TGPImageAttributes::TGPImageAttributes() { lastResult = GdipCreateImageAttributes(&nativeImageAttr); }
TGPImageAttributes::TGPImageAttributes(GpImageAttributes* imageAttr, Status status)
    : nativeImageAttr(imageAttr), lastResult(status) {}
TGPImageAttributes::~TGPImageAttributes() { GdipDisposeImageAttributes(nativeImageAttr); }
// Unlike TGPMatrix::Clone this returns a wrapper even on failure, with the recorded status in it.
// Check the status and not the pointer; the caller owns the result.
TGPImageAttributes* TGPImageAttributes::Clone() {
  GpImageAttributes* clone =
      Read(lastResult, GdipCloneImageAttributes, nativeImageAttr, static_cast<GpImageAttributes*>(nullptr));
  return new TGPImageAttributes(clone, lastResult);
}
// Makes the category t pass colours unchanged, regardless of the default settings, whereas Reset
// drops its settings so that the defaults apply again.
Status TGPImageAttributes::SetToIdentity(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesToIdentity(nativeImageAttr, t));
}
Status TGPImageAttributes::Reset(ColorAdjustType t) { return RecordStatus(GdipResetImageAttributes(nativeImageAttr, t)); }
Status TGPImageAttributes::SetColorMatrix(const ColorMatrix& m, ColorMatrixFlags mode, ColorAdjustType t) {
  // The -1 is the enable flag, a BOOL that is true for any nonzero value. The Set methods below
  // pass it too, and their Clear counterparts pass 0 through the same native function.
  return RecordStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, -1, &m, nullptr, mode));
}
Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType t) {
  return RecordStatus(
      GdipSetImageAttributesColorMatrix(nativeImageAttr, t, 0, nullptr, nullptr, ColorMatrixFlagsDefault));
}
// The second matrix applies to greys; mode decides whether greys use it, share the first or are
// left alone.
Status TGPImageAttributes::SetColorMatrices(const ColorMatrix& m, const ColorMatrix& gray, ColorMatrixFlags mode,
                                            ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesColorMatrix(nativeImageAttr, t, -1, &m, &gray, mode));
}
// One native setting holds both matrices, so switching it off removes the colour and the grey
// matrix together.
Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType t) { return ClearColorMatrix(t); }
// The threshold runs from 0 to 1 and splits each colour component: those above it become full, the
// others 0.
Status TGPImageAttributes::SetThreshold(Single threshold, ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesThreshold(nativeImageAttr, t, -1, threshold));
}
Status TGPImageAttributes::ClearThreshold(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesThreshold(nativeImageAttr, t, 0, 0));
}
Status TGPImageAttributes::SetGamma(Single gamma, ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesGamma(nativeImageAttr, t, -1, gamma));
}
Status TGPImageAttributes::ClearGamma(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesGamma(nativeImageAttr, t, 0, 0));
}
// Suspends the adjustments of the category without discarding them; ClearNoOp brings them back as
// they were.
Status TGPImageAttributes::SetNoOp(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesNoOp(nativeImageAttr, t, -1));
}
Status TGPImageAttributes::ClearNoOp(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesNoOp(nativeImageAttr, t, 0));
}
// Makes colours transparent whose components all lie between those of colorLow and colorHigh. Pass
// the same colour twice to key out a single one.
Status TGPImageAttributes::SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesColorKeys(nativeImageAttr, t, -1, colorLow, colorHigh));
}
Status TGPImageAttributes::ClearColorKey(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesColorKeys(nativeImageAttr, t, 0, 0, 0));
}
// Selects one channel of the CMYK separation; the image is then drawn as the intensity of that
// channel.
Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, -1, channelFlags));
}
Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType t) {
  // The enable flag of 0 decides; the channel value is a filler to complete the call.
  return RecordStatus(GdipSetImageAttributesOutputChannel(nativeImageAttr, t, 0, ColorChannelFlagsLast));
}
Status TGPImageAttributes::SetOutputChannelColorProfile(const String& colorProfileFilename, ColorAdjustType t) {
  std::u16string z = Z(colorProfileFilename);
  return RecordStatus(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, -1, z.c_str()));
}
Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, t, 0, nullptr));
}
// Each map entry pairs an old colour with its replacement, and map must hold mapSize entries.
Status TGPImageAttributes::SetRemapTable(Cardinal mapSize, const ColorMap* map, ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesRemapTable(nativeImageAttr, t, -1, mapSize, map));
}
Status TGPImageAttributes::ClearRemapTable(ColorAdjustType t) {
  return RecordStatus(GdipSetImageAttributesRemapTable(nativeImageAttr, t, 0, 0, nullptr));
}
// The same table restricted to the brush category. It is the setting SetRemapTable makes with
// ColorAdjustTypeBrush, so the later of the two calls wins.
Status TGPImageAttributes::SetBrushRemapTable(Cardinal mapSize, const ColorMap* map) {
  return SetRemapTable(mapSize, map, ColorAdjustTypeBrush);
}
Status TGPImageAttributes::ClearBrushRemapTable() { return ClearRemapTable(ColorAdjustTypeBrush); }
// Decides what is drawn outside the image bounds. The colour is used in clamp mode, where the
// image is not repeated.
Status TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool clamp) {
  return RecordStatus(GdipSetImageAttributesWrapMode(nativeImageAttr, wrap, color, clamp ? TRUE : FALSE));
}
// Adjusts the entries of the given palette in place by the settings of the category, so pass a
// copy if the original is needed.
Status TGPImageAttributes::GetAdjustedPalette(ColorPalette* colorPalette, ColorAdjustType colorAdjustType) {
  return RecordStatus(GdipGetImageAttributesAdjustedPalette(nativeImageAttr, colorPalette, colorAdjustType));
}
Status TGPImageAttributes::GetLastStatus() { return Take(lastResult); }
