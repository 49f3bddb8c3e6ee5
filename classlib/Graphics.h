#pragma once
// The class library's graphics: colours by name, fonts, pens, brushes, the
// canvas over a device context, bitmaps, pictures with a format registry and
// image lists. The canvas keeps the platform's pixel rules (a line leaves out
// its end pixel, a rectangle its right and bottom edge).
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "classlib/GraphicsTypes.h"
#include "classlib/Object.h"
#include "classlib/Set.h"
#include "classlib/Streams.h"
#include "platform/Gdi.h"

// ---- Colours ----------------------------------------------------------------
constexpr TColor clSystemColor = TColor(0xFF000000);
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;

constexpr TColor clScrollBar = TColor(0xFF000000 | COLOR_SCROLLBAR);
constexpr TColor clBackground = TColor(0xFF000000 | COLOR_BACKGROUND);
constexpr TColor clActiveCaption = TColor(0xFF000000 | COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = TColor(0xFF000000 | COLOR_INACTIVECAPTION);
constexpr TColor clMenu = TColor(0xFF000000 | COLOR_MENU);
constexpr TColor clWindow = TColor(0xFF000000 | COLOR_WINDOW);
constexpr TColor clWindowFrame = TColor(0xFF000000 | COLOR_WINDOWFRAME);
constexpr TColor clMenuText = TColor(0xFF000000 | COLOR_MENUTEXT);
constexpr TColor clWindowText = TColor(0xFF000000 | COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = TColor(0xFF000000 | COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = TColor(0xFF000000 | COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = TColor(0xFF000000 | COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = TColor(0xFF000000 | COLOR_APPWORKSPACE);
constexpr TColor clHighlight = TColor(0xFF000000 | COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = TColor(0xFF000000 | COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = TColor(0xFF000000 | COLOR_BTNFACE);
constexpr TColor clBtnShadow = TColor(0xFF000000 | COLOR_BTNSHADOW);
constexpr TColor clGrayText = TColor(0xFF000000 | COLOR_GRAYTEXT);
constexpr TColor clBtnText = TColor(0xFF000000 | COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = TColor(0xFF000000 | COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = TColor(0xFF000000 | COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = TColor(0xFF000000 | COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = TColor(0xFF000000 | COLOR_3DLIGHT);
constexpr TColor clInfoText = TColor(0xFF000000 | COLOR_INFOTEXT);
constexpr TColor clInfoBk = TColor(0xFF000000 | COLOR_INFOBK);
constexpr TColor clHotLight = TColor(0xFF000000 | COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = TColor(0xFF000000 | COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = TColor(0xFF000000 | COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = TColor(0xFF000000 | COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = TColor(0xFF000000 | COLOR_MENUBAR);

// A colour as 0x00BBGGRR: system colours through the fixed scheme; clNone
// and clDefault pass as they are (callers test for them before).
COLORREF ColorToRGB(TColor Color);
// "clRed" for a colour with a name, else "$00BBGGRR" (eight hex digits).
String ColorToString(TColor Color);
// A name ("clred" too, without regard to case) or a number ("$00FF0000",
// decimal); raises EConvertError for anything else.
TColor StringToColor(const String& S);
// False when the text is no colour name.
bool IdentToColor(const String& Ident, Integer& Color);
bool ColorToIdent(Integer Color, String& Ident);
// Calls Proc with every colour name.
void GetColorValues(const std::function<void(const String&)>& Proc);

// ---- Graphic objects --------------------------------------------------------
enum TFontStyle : Byte { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch : Byte { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
using TFontName = String;
enum TFontQuality : Byte { fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType };

enum TPenMode : Byte {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
  pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : Byte {
  bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};
enum TFillStyle : Byte { fsSurface, fsBorder };
using TCopyMode = Integer;
enum TPixelFormat : Byte { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode : Byte { tmAuto, tmFixed };

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The base of fonts, pens and brushes: a handle made on demand from the
// properties, remade after every change; OnChange tells the owner.
class TGraphicsObject : public TPersistent {
  KESTRANE_CLASS(TGraphicsObject, TPersistent)
public:
  ~TGraphicsObject() override;
  TNotifyEvent OnChange;

protected:
  // Drops the handle (after the owner has let go of it) and tells OnChange.
  virtual void Changed();
  HGDIOBJ FHandle = nullptr;
};

class TFont : public TGraphicsObject {
  KESTRANE_CLASS(TFont, TGraphicsObject)
public:
  TFont();
  void Assign(const TPersistent* Source) override;

  HFONT Handle();
  // Replaces the properties by those of a font handle's description.
  void SetHandle(HFONT Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // Height in pixels: negative is the character height, positive the cell.
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  // Size in points at PixelsPerInch (96): Size = -Height * 72 / 96.
  Integer Size() const;
  void SetSize(Integer Value);
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  // Escapement in tenths of a degree, counter-clockwise.
  Integer Orientation() const { return FOrientation; }
  void SetOrientation(Integer Value);
  TFontQuality Quality() const { return FQuality; }
  void SetQuality(TFontQuality Value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }

private:
  TColor FColor = clWindowText;
  Integer FHeight = -11;
  String FName = u"Tahoma";
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  Integer FOrientation = 0;
  TFontQuality FQuality = fqDefault;
  Integer FPixelsPerInch = 96;
};

class TPen : public TGraphicsObject {
  KESTRANE_CLASS(TPen, TGraphicsObject)
public:
  void Assign(const TPersistent* Source) override;
  HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode Value);

private:
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBitmap;

class TBrush : public TGraphicsObject {
  KESTRANE_CLASS(TBrush, TGraphicsObject)
public:
  ~TBrush() override;
  void Assign(const TPersistent* Source) override;
  HBRUSH Handle();
  TColor Color() const { return FColor; }
  // Setting a colour makes a clear brush solid.
  void SetColor(TColor Value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);
  // A pattern brush from a copy of the bitmap (nullptr removes it).
  TBitmap* Bitmap() const { return FBitmap; }
  void SetBitmap(TBitmap* Value);

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TBitmap* FBitmap = nullptr;  // owned copy
};

// ---- Canvas -----------------------------------------------------------------
class TGraphic;

class TCanvas : public TPersistent {
  KESTRANE_CLASS(TCanvas, TPersistent)
public:
  TCanvas();
  ~TCanvas() override;

  // The device context; a canvas without one asks CreateHandle (a bitmap's
  // canvas makes its memory context there) and raises EInvalidOperation
  // "Canvas does not allow drawing" when there is still none. The context
  // comes with the canvas's pen, brush and font selected, so text drawn on it
  // by platform calls is in the canvas's font, colour and background mode.
  HDC Handle();
  void SetHandle(HDC Value);
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* Value) { FBrush->Assign(Value); }
  TPoint PenPos();
  void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
  // The clip box in logical coordinates.
  TRect ClipRect();
  TColor Pixels(Integer X, Integer Y);
  void SetPixels(Integer X, Integer Y, TColor Value);
  // Extra DrawText-style flags for TextOut/TextRect (ETO_* options).
  Integer TextFlags() const { return FTextFlags; }
  void SetTextFlags(Integer Value) { FTextFlags = Value; }

  void MoveTo(Integer X, Integer Y);
  void LineTo(Integer X, Integer Y);
  void Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3);
  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  void DrawFocusRect(const TRect& R);
  void Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  void Polygon(const TPoint* Points, Integer Count);
  void Polygon(const std::vector<TPoint>& Points) { Polygon(Points.data(), Integer(Points.size())); }
  void Polyline(const TPoint* Points, Integer Count);
  void Polyline(const std::vector<TPoint>& Points) { Polyline(Points.data(), Integer(Points.size())); }
  void Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4);
  void FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle);

  void TextOut(Integer X, Integer Y, const String& Text);
  // The text at (X, Y), clipped to Rect; with a solid brush Rect is filled first.
  void TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text);
  TSize TextExtent(const String& Text);
  Integer TextWidth(const String& Text) { return TextExtent(Text).cx; }
  Integer TextHeight(const String& Text) { return TextExtent(Text).cy; }

  void Draw(Integer X, Integer Y, TGraphic* Graphic);
  void StretchDraw(const TRect& Rect, TGraphic* Graphic);
  // Copies Source of Canvas into Dest with CopyMode.
  void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
  // Draws Source of Bitmap, its pixels of colour Color replaced by the brush.
  void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);

  // A canvas used from more than one thread is locked around the drawing.
  void Lock();
  void Unlock();
  bool TryLock();
  Integer LockCount() const { return FLockCount; }

  // Deselects the font, pen and brush, so that they are selected again.
  void Refresh();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

  // Selects what the next drawing needs (public for code that draws on
  // Handle() with platform calls after setting Pen, Brush or Font).
  void RequireState(bool pen, bool brush, bool font);

protected:
  virtual void CreateHandle() {}
  // The context without selecting anything into it.
  HDC HandleNeeded();
  void Changing();
  void Changed();
  void DeselectHandles();

private:
  HDC FHandle = nullptr;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  bool FPenValid = false, FBrushValid = false, FFontValid = false;
  HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr, FOldFont = nullptr;
  TCopyMode FCopyMode = SRCCOPY;
  Integer FTextFlags = 0;
  Integer FLockCount = 0;
  std::unique_ptr<struct CanvasLock> FLock;
};

// ---- Graphics ---------------------------------------------------------------
KESTRANE_EXCEPTION(EInvalidGraphic, Exception)
KESTRANE_EXCEPTION(EInvalidGraphicOperation, Exception)

class TGraphic : public TPersistent {
  KESTRANE_CLASS(TGraphic, TPersistent)
public:
  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer Value) = 0;
  virtual void SetHeight(Integer Value) = 0;
  virtual bool Empty() const { return Width() == 0 || Height() == 0; }
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool Value);
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  // Loading raises EInvalidGraphic for data of another or a broken format;
  // the graphic is then left as it was.
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
  void LoadFromFile(const String& FileName);
  // Writes through a temporary file, so a failed save leaves the old file.
  void SaveToFile(const String& FileName);

  // Paints the graphic into Rect (stretched) on the canvas.
  virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

  TNotifyEvent OnChange;

protected:
  virtual void Changed();
  bool FTransparent = false;
  bool FModified = false;
};

using TGraphicFactory = std::function<TGraphic*()>;

class TBitmap : public TGraphic {
  KESTRANE_CLASS(TBitmap, TGraphic)
public:
  TBitmap();
  ~TBitmap() override;
  void Assign(const TPersistent* Source) override;

  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  // New area is white; the old picture keeps its place at the top left.
  void SetSize(Integer AWidth, Integer AHeight);
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // pf1bit turns the picture into black and white; the other formats keep
  // the pixels and are kept for saving.
  void SetPixelFormat(TPixelFormat Value);
  bool Monochrome() const { return FPixelFormat == pf1bit; }
  void SetMonochrome(bool Value) { SetPixelFormat(Value ? pf1bit : pfDevice); }

  TCanvas* Canvas();
  HBITMAP Handle();
  // Row Row of the pixels: 32 bits per pixel (blue, green, red, alpha) in
  // every format. Raises EInvalidGraphicOperation "Scan line index out of
  // range" outside 0..Height-1.
  void* ScanLine(Integer Row);

  TColor TransparentColor() const;
  void SetTransparentColor(TColor Value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode Value);

  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // The named bitmap resource of the module (classlib/Resources.cpp).
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  // BMP files: 1, 4, 8, 16, 24 and 32 bits, uncompressed, run-length or with
  // bit fields. Raises EInvalidGraphic "Bitmap image is not valid".
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void FreeImage() {}
  void Dormant() {}

private:
  friend class TBitmapCanvas;
  void NeedBitmap();
  HBITMAP FBitmap = nullptr;
  // The size asked for while one side is still 0 (no image yet): setting
  // the width and then the height makes the image.
  Integer FEmptyWidth = 0;
  Integer FEmptyHeight = 0;
  TPixelFormat FPixelFormat = pfDevice;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
  std::unique_ptr<TCanvas> FCanvas;
};

// Pictures the platform's image readers decode (PNG, GIF, ICO) and JPEG
// through libjpeg. They paint through a bitmap of their pixels.
class TRasterGraphic : public TGraphic {
  KESTRANE_CLASS(TRasterGraphic, TGraphic)
public:
  TRasterGraphic();
  ~TRasterGraphic() override;
  void Assign(const TPersistent* Source) override;
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  // The pixels as a bitmap (kept by the graphic).
  TBitmap* Bitmap() const { return FBitmap.get(); }

protected:
  std::unique_ptr<TBitmap> FBitmap;
  bool FHasAlpha = false;
};

class TJPEGImage : public TRasterGraphic {
  KESTRANE_CLASS(TJPEGImage, TRasterGraphic)
public:
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  Integer CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(Integer Value) { FQuality = Value < 1 ? 1 : Value > 100 ? 100 : Value; }
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value) { FGrayscale = Value; }

private:
  Integer FQuality = 90;
  bool FGrayscale = false;
};

class TPngImage : public TRasterGraphic {
  KESTRANE_CLASS(TPngImage, TRasterGraphic)
public:
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
};

class TGIFImage : public TRasterGraphic {
  KESTRANE_CLASS(TGIFImage, TRasterGraphic)
public:
  void LoadFromStream(TStream* Stream) override;
  // Raises EInvalidGraphicOperation: GIF pictures are read only.
  void SaveToStream(TStream* Stream) override;
};

class TIcon : public TRasterGraphic {
  KESTRANE_CLASS(TIcon, TRasterGraphic)
public:
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
};

// A picture holds one graphic of any registered format.
class TPicture : public TPersistent {
  KESTRANE_CLASS(TPicture, TPersistent)
public:
  TPicture();
  ~TPicture() override;
  void Assign(const TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic.get(); }
  // Takes a copy of Value (nullptr empties the picture).
  void SetGraphic(TGraphic* Value);
  // The graphic as a bitmap; a picture holding something else (or nothing)
  // gets an empty bitmap in its place.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  Integer Width() const { return FGraphic ? FGraphic->Width() : 0; }
  Integer Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // The format is chosen by the file's extension; raises EInvalidGraphic
  // "Unknown picture file extension (.xyz)" for one not registered.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  // The format is recognised by the data's first bytes.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);

  // The format registry: extension without dot, case-insensitive.
  static void RegisterFileFormat(const String& Extension, const String& Description, const String& ClassName,
                                 TGraphicFactory Factory);
  static void UnregisterGraphicClass(const String& ClassName);
  // "All (*.bmp;*.jpg...)|*.bmp;...|Bitmaps (*.bmp)|*.bmp|..."
  static String GraphicFilter(const String& ClassName = String());
  static String GraphicExtension(const String& ClassName);

  TNotifyEvent OnChange;

private:
  void Changed(TObject* Sender);
  std::unique_ptr<TGraphic> FGraphic;
};

// ---- Image lists ------------------------------------------------------------
enum TDrawingStyle : Byte { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType : Byte { itImage, itMask };

class TCustomImageList;
// A link that tells its owner of every change of an image list (the list
// was changed, resized or freed: Sender is then nullptr).
class TChangeLink : public TObject {
  KESTRANE_CLASS(TChangeLink, TObject)
public:
  TChangeLink() = default;
  ~TChangeLink() override;
  TCustomImageList* Sender() const { return FSender; }
  void SetSender(TCustomImageList* Value) { FSender = Value; }
  virtual void Change();
  TNotifyEvent OnChange;

private:
  TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
  KESTRANE_CLASS(TCustomImageList, TComponent)
public:
  explicit TCustomImageList(TComponent* AOwner);
  ~TCustomImageList() override;

  Integer Width() const { return FWidth; }
  // Changing the size empties the list.
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  Integer Count() const { return Integer(FImages.size()); }
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value) { FBkColor = Value; }
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value) { FMasked = Value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value) { FDrawingStyle = Value; }

  // Adds the images of a strip (Image's width a multiple of Width); Mask
  // (may be nullptr) marks transparent pixels white. Returns the first index.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // As Add, pixels of MaskColor transparent (clDefault: the bottom-left pixel).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  void Delete(Integer Index);
  void Clear();
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  // Draws image Index with its top-left at (X, Y); disabled images are
  // drawn greyed. An index out of range draws nothing.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  // Copies image Index into Image (made Width x Height).
  bool GetBitmap(Integer Index, TBitmap* Image);
  // Links hear every change until they are unregistered or freed.
  void RegisterChanges(TChangeLink* Value);
  void UnRegisterChanges(TChangeLink* Value);

  TNotifyEvent OnChange;

private:
  struct Entry;
  void Changed();
  Integer FWidth = 16, FHeight = 16;
  TColor FBkColor = clNone;
  bool FMasked = true;
  TDrawingStyle FDrawingStyle = dsNormal;
  std::vector<std::unique_ptr<Entry>> FImages;
  std::vector<TChangeLink*> FLinks;
};

class TImageList : public TCustomImageList {
  KESTRANE_CLASS(TImageList, TCustomImageList)
public:
  using TCustomImageList::TCustomImageList;
};

// ---- Device-independent bitmaps ---------------------------------------------------
// The sizes GetDIB fills for a bitmap: a BITMAPINFOHEADER (no colour table,
// 32 bits per pixel) and the image's bytes (rows bottom-up, 4 bytes a pixel).
// Both 0 for a handle that is not a bitmap.
void GetDIBSizes(HBITMAP Bitmap, Cardinal& InfoHeaderSize, Cardinal& ImageSize);
// Fills BitmapInfo (a BITMAPINFOHEADER) and Bits as GetDIBSizes measured
// them; false for a handle that is not a bitmap. The palette is not used.
bool GetDIB(HBITMAP Bitmap, HPALETTE Palette, void* BitmapInfo, void* Bits);
