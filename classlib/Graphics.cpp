// Colours, fonts, pens, brushes, the canvas, bitmaps, pictures and image
// lists of the class library, over the platform's drawing interface.
#include "classlib/Graphics.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

// ============================================================================
// Colours
namespace {

// Links a colour value to its spelled name. Both directions of lookup walk the same table from the
// top, so adding an entry to kColors makes it known to ColorToIdent, IdentToColor and
// GetColorValues together.
struct ColorIdent {
  TColor value;
  const char16_t* name;
};

// Every colour with a name, one name per value.
const ColorIdent kColors[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

}  // namespace

// A negative colour does not hold red, green and blue: its low byte is an index into the system
// colours, so a value ending in 0x0F asks for GetSysColor(15). Whatever goes to a drawing call
// must pass through here first; a value of zero or more is returned unchanged.
COLORREF ColorToRGB(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return COLORREF(Color);
}

// Returns false for a colour without a name and then leaves Ident as it was, so callers must test
// the result before they use it.
bool ColorToIdent(Integer Color, String& Ident) {
  for (const auto& c : kColors)
    if (c.value == Color) {
      Ident = c.name;
      return true;
    }
  return false;
}

bool IdentToColor(const String& Ident, Integer& Color) {
  for (const auto& c : kColors)
    if (SameText(Ident, c.name)) {
      Color = c.value;
      return true;
    }
  return false;
}

String ColorToString(TColor Color) {
  String s;
  if (ColorToIdent(Color, s)) return s;
  // The cast to 32 unsigned bits comes before the widening to Int64. Without it a negative colour
  // would be sign-extended to 64 bits; with it -1 becomes 0xFFFFFFFF and prints as $FFFFFFFF,
  // eight digits like other colours.
  return u"$" + IntToHex(Int64(std::uint32_t(Color)), 8);
}

// Tries the names first and takes the text for a number when none fits, so StrToInt decides what
// happens with a text that is neither.
TColor StringToColor(const String& S) {
  Integer c;
  if (IdentToColor(S, c)) return c;
  return StrToInt(S);
}

void GetColorValues(const std::function<void(const String&)>& Proc) {
  for (const auto& c : kColors) Proc(c.name);
}

// ============================================================================
// Graphic objects
TGraphicsObject::~TGraphicsObject() {
  // No OnChange is fired here, so an owner that still has the handle selected in a context must
  // put the old object back beforehand. TCanvas does so by calling DeselectHandles before its
  // tools are destroyed.
  if (FHandle) DeleteObject(FHandle);
}

void TGraphicsObject::Changed() {
  // The owner lets go of the old handle (OnChange) before it is deleted.
  HGDIOBJ old = FHandle;
  // Cleared before OnChange runs, so a handler that asks for the handle gets a new one built from
  // the new values and not the one about to be deleted.
  FHandle = nullptr;
  if (OnChange) OnChange(this);
  if (old) DeleteObject(old);
}

// ---- TFont ------------------------------------------------------------------
TFont::TFont() = default;

// Copies the describing values and not the handle: two fonts sharing a handle would both delete
// it. Changed is called once at the end, so the owner hears of one change however many fields
// differ.
void TFont::Assign(const TPersistent* Source) {
  if (auto* f = dynamic_cast<const TFont*>(Source)) {
    if (f == this) return;
    FColor = f->FColor;
    FHeight = f->FHeight;
    FName = f->FName;
    FStyle = f->FStyle;
    FPitch = f->FPitch;
    FCharset = f->FCharset;
    FOrientation = f->FOrientation;
    FQuality = f->FQuality;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// The handle is built on first use from the current fields and kept until Changed drops it.
// Setting several properties in a row therefore creates one system font, at the next drawing. The
// font stays the owner of the returned handle.
HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONTW lf;
    lf.lfHeight = FHeight;
    // Both angles take the same value, in tenths of a degree, so the characters turn along with
    // their base line: 900 gives text running upwards.
    lf.lfEscapement = FOrientation;
    lf.lfOrientation = FOrientation;
    lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = FStyle.Contains(fsItalic);
    lf.lfUnderline = FStyle.Contains(fsUnderline);
    lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    lf.lfCharSet = FCharset;
    lf.lfQuality = BYTE(FQuality);
    lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
    for (size_t i = 0; i < FName.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = FName[i];
    FHandle = CreateFontIndirect(&lf);
  }
  return FHandle;
}

// Reads the description out of Value and does not keep the handle, which stays the caller's. A
// null handle, or one that is not a font, changes nothing. Weights of FW_BOLD and above become
// fsBold and lighter ones become normal, so a medium weight is not kept. Colour, pitch and quality
// stay as they were.
void TFont::SetHandle(HFONT Value) {
  LOGFONTW lf;
  if (!Value || GetObject(Value, sizeof lf, &lf) == 0) return;
  FHeight = lf.lfHeight;
  FOrientation = lf.lfEscapement;
  TFontStyles st;
  if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
  if (lf.lfItalic) st.Include(fsItalic);
  if (lf.lfUnderline) st.Include(fsUnderline);
  if (lf.lfStrikeOut) st.Include(fsStrikeOut);
  FStyle = st;
  FCharset = lf.lfCharSet;
  FName.clear();
  for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) FName.push_back(lf.lfFaceName[i]);
  Changed();
}

void TFont::SetColor(TColor Value) {
  if (FColor == Value) return;
  // The colour is not part of the handle, but the owner repaints.
  FColor = Value;
  // Calling OnChange directly keeps the handle, which is still right. The canvas's handler clears
  // FFontValid, and this is what makes TCanvas::Handle set the text colour again; without it text
  // drawn directly on the context would keep the old colour.
  if (OnChange) OnChange(this);
}

void TFont::SetHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

// A negative height is a character height in pixels, so the sign is turned to give points. At 96
// pixels per inch a height of -16 gives 16 * 72 / 96 = 12. A positive height comes out as a
// negative size.
Integer TFont::Size() const { return Integer(-Round(Extended(FHeight) * 72 / FPixelsPerInch)); }

// The reverse of Size, stored as a whole number of pixels. At 96 pixels per inch 10 points give
// 13.33, stored as -13, which Size reads as 9.75 and rounds back to 10.
void TFont::SetSize(Integer Value) { SetHeight(Integer(-Round(Extended(Value) * FPixelsPerInch / 72))); }

// An empty name is ignored, so the font keeps the face it had.
void TFont::SetName(const String& Value) {
  if (FName == Value || Value.empty()) return;
  FName = Value;
  Changed();
}

// As in the other setters, an equal value returns at once. This spares the rebuilding of the
// handle and a needless OnChange, which would make the owner deselect the font and repaint.
void TFont::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TFont::SetPitch(TFontPitch Value) {
  if (FPitch == Value) return;
  FPitch = Value;
  Changed();
}

void TFont::SetCharset(TFontCharset Value) {
  if (FCharset == Value) return;
  FCharset = Value;
  Changed();
}

void TFont::SetOrientation(Integer Value) {
  if (FOrientation == Value) return;
  FOrientation = Value;
  Changed();
}

void TFont::SetQuality(TFontQuality Value) {
  if (FQuality == Value) return;
  FQuality = Value;
  Changed();
}

namespace {
// A font stored with its owner (a styler's Font and CaptionFont, say)
// carries every value that makes it; the size follows from the height.
const auto publishedFont =
    TPublished<TFont>()
        .Int(u"Charset", &TFont::Charset, &TFont::SetCharset)
        .Color(u"Color", &TFont::Color, &TFont::SetColor)
        .Int(u"Height", &TFont::Height, &TFont::SetHeight)
        .Str(u"Name", &TFont::Name, &TFont::SetName)
        .Int(u"Orientation", &TFont::Orientation, &TFont::SetOrientation)
        .Enum(u"Pitch", &TFont::Pitch, &TFont::SetPitch, {u"fpDefault", u"fpVariable", u"fpFixed"})
        .Enum(u"Quality", &TFont::Quality, &TFont::SetQuality,
              {u"fqDefault", u"fqDraft", u"fqProof", u"fqNonAntialiased", u"fqAntialiased", u"fqClearType"})
        .Set(u"Style", &TFont::Style, &TFont::SetStyle, {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
}  // namespace

// ---- TPen -------------------------------------------------------------------
void TPen::Assign(const TPersistent* Source) {
  if (auto* p = dynamic_cast<const TPen*>(Source)) {
    if (p == this) return;
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// The colour is resolved when the pen is created. A pen in a system colour keeps the shade it got
// then until another change drops the handle.
HPEN TPen::Handle() {
  if (!FHandle) {
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    // The style indexes the table directly, so the table must keep the order of TPenStyle. A value
    // past psInsideFrame falls back to a solid pen.
    FHandle = CreatePen(styles[FStyle <= psInsideFrame ? FStyle : 0], FWidth, ColorToRGB(FColor));
  }
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Changed();
}

// Negative widths are ignored. Zero is accepted and means the platform's thinnest line, one pixel
// wide.
void TPen::SetWidth(Integer Value) {
  if (FWidth == Value || Value < 0) return;
  FWidth = Value;
  Changed();
}

void TPen::SetStyle(TPenStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

void TPen::SetMode(TPenMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  // The mode is the context's raster operation, not part of the handle.
  if (OnChange) OnChange(this);
}

// ---- TBrush -----------------------------------------------------------------
TBrush::~TBrush() { delete FBitmap; }

void TBrush::Assign(const TPersistent* Source) {
  if (auto* b = dynamic_cast<const TBrush*>(Source)) {
    // This test is needed, not just quicker: further down the own pattern bitmap is deleted before
    // the source's is copied, and with the same object on both sides nothing would be left to
    // copy.
    if (b == this) return;
    FColor = b->FColor;
    FStyle = b->FStyle;
    delete FBitmap;
    FBitmap = nullptr;
    if (b->FBitmap) {
      FBitmap = new TBitmap;
      FBitmap->Assign(b->FBitmap);
    }
    Changed();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// A pattern bitmap with pixels in it wins over style and colour. An empty one is passed over and
// the style decides as usual.
HBRUSH TBrush::Handle() {
  if (!FHandle) {
    if (FBitmap && !FBitmap->Empty()) {
      FHandle = CreatePatternBrush(FBitmap->Handle());
    } else {
      switch (FStyle) {
        case bsSolid: FHandle = CreateSolidBrush(ColorToRGB(FColor)); break;
        case bsClear: {
          LOGBRUSH lb;
          lb.lbStyle = BS_NULL;
          FHandle = CreateBrushIndirect(&lb);
          break;
        }
        // The hatch number is the distance from bsHorizontal, so bsHorizontal gives 0, which is
        // HS_HORIZONTAL. The hatched styles in the enumeration must therefore stay in the order of
        // the platform's HS_ constants.
        default: FHandle = CreateHatchBrush(int(FStyle) - int(bsHorizontal), ColorToRGB(FColor)); break;
      }
    }
  }
  return FHandle;
}

// Giving a clear brush a colour turns it solid, even if the colour is the one it already had; that
// is why the early return also looks at the style. Code that wants a coloured setting but a clear
// brush must set the style after the colour.
void TBrush::SetColor(TColor Value) {
  if (FColor == Value && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed();
}

// Takes a copy, so Value stays the caller's and later drawing on it does not show in the brush.
// Null removes the pattern, and the style counts again.
void TBrush::SetBitmap(TBitmap* Value) {
  delete FBitmap;
  FBitmap = nullptr;
  if (Value) {
    FBitmap = new TBitmap;
    FBitmap->Assign(Value);
  }
  Changed();
}

// ============================================================================
// Canvas
struct CanvasLock {
  // Recursive, so a thread that holds the canvas may lock it again, for example from a method it
  // calls. Each successful lock needs its own Unlock.
  std::recursive_mutex mutex;
};

TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()),
      FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FLock(std::make_unique<CanvasLock>()) {
  // A change of a tool deselects it; the next drawing selects the new handle.
  FFont->OnChange = [this](TObject*) {
    // The font that was in the context before goes back first, because TGraphicsObject::Changed
    // deletes the old handle right after this handler, and an object still selected in a context
    // cannot be deleted properly. The pen and the brush below follow the same rule.
    if (FFontValid && FHandle) SelectObject(FHandle, FOldFont);
    FFontValid = false;
  };
  FPen->OnChange = [this](TObject*) {
    if (FPenValid && FHandle) SelectObject(FHandle, FOldPen);
    FPenValid = false;
  };
  FBrush->OnChange = [this](TObject*) {
    if (FBrushValid && FHandle) SelectObject(FHandle, FOldBrush);
    FBrushValid = false;
  };
}

// Runs before the members are destroyed, so the tools are out of the context by the time their
// handles are deleted.
TCanvas::~TCanvas() { DeselectHandles(); }

// Puts back the objects found in the context when the tools were selected. The flags are cleared
// as well, so a second call does nothing. Text colour, background mode and raster operation are
// not put back.
void TCanvas::DeselectHandles() {
  if (!FHandle) return;
  if (FPenValid) SelectObject(FHandle, FOldPen);
  if (FBrushValid) SelectObject(FHandle, FOldBrush);
  if (FFontValid) SelectObject(FHandle, FOldFont);
  FPenValid = FBrushValid = FFontValid = false;
}

// CreateHandle is the hook by which a descendant supplies a context on demand, as TBitmapCanvas
// does. If there is still none afterwards, the canvas cannot be drawn on and the exception says
// so.
HDC TCanvas::HandleNeeded() {
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation(u"Canvas does not allow drawing");
  return FHandle;
}

HDC TCanvas::Handle() {
  // Whoever draws on the context directly (DrawText, ExtTextOut, GetTextExtent)
  // gets the canvas's font, text colour, brush and background mode in it.
  // Only what is not selected yet is selected: a background mode or text
  // colour set on the handle since stays until a tool of the canvas changes.
  HandleNeeded();
  RequireState(!FPenValid, !FBrushValid, !FFontValid);
  return FHandle;
}

// The old context gets its own objects back before the canvas lets go of it, but it is not
// deleted: that is left to whoever made it. The new context receives the tools at the next
// RequireState.
void TCanvas::SetHandle(HDC Value) {
  if (FHandle == Value) return;
  DeselectHandles();
  FHandle = Value;
}

// Brings the named tools into the context. A handle is selected once and remembered by its flag,
// while raster operation, background and text colour are set on each call that names the tool. The
// canvas's own drawing thus undoes what others set on the context, whereas Handle leaves such
// settings alone while the tools are valid.
void TCanvas::RequireState(bool pen, bool brush, bool font) {
  HDC dc = HandleNeeded();
  if (pen && !FPenValid) {
    FOldPen = SelectObject(dc, FPen->Handle());
    FPenValid = true;
  }
  if (pen) {
    static const int rop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,       R2_COPYPEN, R2_NOTCOPYPEN,
                               R2_MERGEPENNOT, R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
                               R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    // The table follows the order of TPenMode, so pmBlack, the first, gives R2_BLACK. A mode past
    // pmNotXor is treated as pmCopy.
    SetROP2(dc, rop2[FPen->Mode() <= pmNotXor ? FPen->Mode() : pmCopy]);
  }
  if (brush) {
    if (!FBrushValid) {
      FOldBrush = SelectObject(dc, FBrush->Handle());
      FBrushValid = true;
    }
    // A solid brush also paints the gaps of dashed lines, hatches and the
    // cell behind text; a clear one leaves them.
    if (FBrush->Style() == bsSolid) {
      SetBkColor(dc, ColorToRGB(FBrush->Color()));
      SetBkMode(dc, OPAQUE);
    } else {
      // The background colour becomes the complement of the brush colour, so a red brush
      // (0x0000FF) gives 0xFFFF00. The mask keeps the high byte, which the inversion would fill,
      // out of the colour value.
      SetBkColor(dc, ~ColorToRGB(FBrush->Color()) & 0xFFFFFF);
      SetBkMode(dc, TRANSPARENT);
    }
  }
  if (font) {
    if (!FFontValid) {
      FOldFont = SelectObject(dc, FFont->Handle());
      FFontValid = true;
    }
    // The colour is not part of the font handle, so it has to be set here even when the font was
    // already selected.
    SetTextColor(dc, ColorToRGB(FFont->Color()));
  }
}

// Deselecting is enough: with the three flags down, the next drawing selects pen, brush and font
// afresh. Use it after other code has exchanged objects in the context.
void TCanvas::Refresh() { DeselectHandles(); }

// Drawing methods call Changing before they touch the context and Changed once they are done. If a
// call in between throws, for instance because there is no context, Changed does not follow.
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() {
  POINT p{};
  GetCurrentPositionEx(Handle(), &p);
  return p;
}

TRect TCanvas::ClipRect() {
  RECT r{};
  GetClipBox(Handle(), &r);
  return r;
}

// A point outside the clipping region or the surface has no colour and yields -1. Test for that
// before passing the result to ColorToRGB, which would take it for a system colour.
TColor TCanvas::Pixels(Integer X, Integer Y) {
  COLORREF c = GetPixel(Handle(), X, Y);
  return c == CLR_INVALID ? TColor(-1) : TColor(c);
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  Changing();
  SetPixel(Handle(), X, Y, ColorToRGB(Value));
  Changed();
}

void TCanvas::MoveTo(Integer X, Integer Y) { MoveToEx(Handle(), X, Y, nullptr); }

// The brush is required along with the pen because the gaps of a dashed line take the background
// colour and mode that the brush sets. The end point itself is not drawn, so a closed outline
// needs a line back to its start.
void TCanvas::LineTo(Integer X, Integer Y) {
  Changing();
  RequireState(true, true, false);
  ::LineTo(FHandle, X, Y);
  Changed();
}

void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequireState(true, true, false);
  ::Rectangle(FHandle, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  Changing();
  RequireState(true, true, false);
  ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
  Changed();
}

// Right and bottom edges are not filled: a rectangle from 0 to 10 covers the pixels 0 to 9. The
// pen plays no part.
void TCanvas::FillRect(const TRect& R) {
  Changing();
  RequireState(false, true, false);
  ::FillRect(FHandle, &R, FBrush->Handle());
  Changed();
}

// The frame is one unit wide and drawn with the brush; colour and width of the pen do not matter.
void TCanvas::FrameRect(const TRect& R) {
  Changing();
  RequireState(false, true, false);
  ::FrameRect(FHandle, &R, FBrush->Handle());
  Changed();
}

// The platform draws this rectangle by exclusive or, so drawing the same one a second time removes
// it.
void TCanvas::DrawFocusRect(const TRect& R) {
  Changing();
  RequireState(false, true, false);
  ::DrawFocusRect(FHandle, &R);
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  RequireState(true, true, false);
  ::Ellipse(FHandle, X1, Y1, X2, Y2);
  Changed();
}

// Fewer than two points return before Changing, so no events are fired for them. The platform
// joins the last point to the first and fills the inside with the brush, unlike Polyline.
void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  if (!Points || Count < 2) return;
  Changing();
  RequireState(true, true, false);
  ::Polygon(FHandle, Points, Count);
  Changed();
}

void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  if (!Points || Count < 2) return;
  Changing();
  RequireState(true, true, false);
  ::Polyline(FHandle, Points, Count);
  Changed();
}

// The first four values are the box of the whole ellipse. The last two points only give directions
// from its centre, where the arc begins and ends, and need not lie on the curve. Pie and Chord
// take their points in the same way.
void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  RequireState(true, true, false);
  ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  RequireState(true, true, false);
  ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  RequireState(true, true, false);
  ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
  Changed();
}

// Color has two meanings. With fsSurface it is the colour being replaced, and filling spreads
// while it meets that colour; otherwise it is the colour of the border at which filling stops. The
// new colour comes from the brush.
void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  RequireState(false, true, false);
  ExtFloodFill(FHandle, X, Y, ColorToRGB(Color), FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
  Changed();
}

void TCanvas::TextOut(Integer X, Integer Y, const String& Text) {
  Changing();
  RequireState(false, true, true);
  ExtTextOutW(FHandle, X, Y, UINT(FTextFlags), nullptr, Text.c_str(), UINT(Text.size()), nullptr);
  // Leaves the pen position at the right end of the text, on the same Y. Text 40 pixels wide drawn
  // at X = 10 leaves it at 50, where a following LineTo starts.
  MoveToEx(FHandle, X + TextWidth(Text), Y, nullptr);
  Changed();
}

// Text is cut off at Rect, and unless the brush is clear the whole rectangle is first filled with
// the background colour. X and Y place the text independently of Rect. The pen position is not
// moved, unlike in TextOut.
void TCanvas::TextRect(const TRect& Rect, Integer X, Integer Y, const String& Text) {
  Changing();
  RequireState(false, true, true);
  UINT options = ETO_CLIPPED | UINT(FTextFlags);
  if (FBrush->Style() != bsClear) options |= ETO_OPAQUE;
  ExtTextOutW(FHandle, X, Y, options, &Rect, Text.c_str(), UINT(Text.size()), nullptr);
  Changed();
}

// Only the font is needed, and as nothing is drawn there is no Changing or Changed. It does need a
// context, so measuring on a canvas without one creates it or throws.
TSize TCanvas::TextExtent(const String& Text) {
  RequireState(false, false, true);
  SIZE s{};
  GetTextExtentPoint32W(FHandle, Text.c_str(), int(Text.size()), &s);
  return s;
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequireState(true, true, false);
  Graphic->Draw(this, Bounds(X, Y, Graphic->Width(), Graphic->Height()));
  Changed();
}

// The graphic is stretched to fill Rect; width and height are scaled separately, so the caller has
// to choose a rectangle of the right proportions.
void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  RequireState(true, true, false);
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  // Both canvases need more than their bitmaps here: a copy mode may combine the destination's
  // brush, and a copy between a monochrome and a coloured surface uses text and background colour.
  RequireState(false, true, true);
  Canvas->RequireState(false, true, true);
  StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top, Canvas->Handle(),
             Source.Left, Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top, DWORD(FCopyMode));
  Changed();
}

void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
  if (!Bitmap || Bitmap->Empty()) return;
  Changing();
  RequireState(false, true, false);
  // The bitmap's pixels of Color become the brush: first the brush
  // everywhere, then the other pixels over it.
  ::FillRect(FHandle, &Dest, FBrush->Handle());
  HDC src = Bitmap->Canvas()->Handle();
  TransparentBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top, src, Source.Left,
                 Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top, ColorToRGB(Color));
  Changed();
}

// The lock works by agreement: the drawing methods do not take it, so threads sharing a canvas
// must each call Lock around their drawing. The count is raised after the mutex is taken and
// lowered before it is given back, so it changes under the mutex.
void TCanvas::Lock() {
  FLock->mutex.lock();
  ++FLockCount;
}

void TCanvas::Unlock() {
  --FLockCount;
  FLock->mutex.unlock();
}

// Returns false without waiting when another thread holds the canvas. After true the caller owes
// an Unlock, just as after Lock.
bool TCanvas::TryLock() {
  if (!FLock->mutex.try_lock()) return false;
  ++FLockCount;
  return true;
}

// ============================================================================
// TGraphic
void TGraphic::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Changed();
}

void TGraphic::Changed() {
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// The picture is encoded in memory first. If the encoding throws, as it does for an empty bitmap,
// a file already there has not been touched.
void TGraphic::SaveToFile(const String& FileName) {
  TMemoryStream stream;
  SaveToStream(&stream);
  stream.SaveToFile(FileName);
}

// ============================================================================
// TBitmap
namespace {

constexpr Integer kMaxSide = 32767;
constexpr Int64 kMaxPixels = Int64(1) << 26;  // 64 million pixels, 256 MB

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(u"Bitmap image is not valid"); }

// Works in Int64 so that the product cannot overflow. 8192 x 8192 is exactly 2^26 pixels and still
// passes; 32767 x 32767 passes the test of the sides but fails the one of the area.
bool SizeAllowed(Int64 w, Int64 h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels; }

// Returns the bitmap's own image, not a copy, so writing through the pointer changes the bitmap.
// It is null when there is no bitmap, as with a size of zero, and callers must test for that.
QImage* ImageOf(HBITMAP b) { return b ? gdiqt::ImageOfBitmap(b) : nullptr; }

// The canvas of a bitmap draws through a memory context holding it.
}  // namespace

class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* Owner) : FOwner(Owner) {}
  ~TBitmapCanvas() override { FreeContext(); }
  // The order matters. SetHandle(nullptr) takes the canvas's tools out, then the context's
  // original bitmap goes back, and then the context is deleted. Afterwards the owner's bitmap is
  // selected nowhere and may be deleted; the next use of the canvas creates a new context.
  void FreeContext() {
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(dc, FOldBitmap);
    FOldBitmap = nullptr;
    DeleteDC(dc);
  }
  // The bitmap handle changed: the context takes the new one.
  void Reselect() {
    // Without a context there is nothing to exchange: CreateHandle will take whatever bitmap the
    // owner has by then.
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    HGDIOBJ prev = SelectObject(dc, FOwner->FBitmap ? FOwner->FBitmap : FOldBitmap);
    // If the context was made while the owner was empty, no original bitmap was noted. The first
    // real selection returns it, and it is kept here so that FreeContext can put it back.
    if (!FOldBitmap) FOldBitmap = prev;
  }

protected:
  void CreateHandle() override {
    HDC dc = CreateCompatibleDC(nullptr);
    FOwner->NeedBitmap();
    FOldBitmap = FOwner->FBitmap ? SelectObject(dc, FOwner->FBitmap) : nullptr;
    SetHandle(dc);
  }

private:
  // Not owned. The bitmap owns this canvas, and the canvas reads the current FBitmap from it.
  TBitmap* FOwner;
  HGDIOBJ FOldBitmap = nullptr;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The context still holds the bitmap, so it has to go before the bitmap is deleted.
  if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
  FCanvas.reset();
  if (FBitmap) DeleteObject(FBitmap);
}

void TBitmap::NeedBitmap() {}

Integer TBitmap::Width() const {
  QImage* img = ImageOf(FBitmap);
  return img ? img->width() : FEmptyWidth;
}

Integer TBitmap::Height() const {
  QImage* img = ImageOf(FBitmap);
  return img ? img->height() : FEmptyHeight;
}

// Width and height may be set one after the other. On a new bitmap SetWidth(100) calls
// SetSize(100, 0), which makes no image but notes 100 in FEmptyWidth; SetHeight(50) then calls
// SetSize(100, 50) and the image is created.
void TBitmap::SetWidth(Integer Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(Integer Value) { SetSize(Width(), Value); }

// Keeps the pixels common to the old and new size, counted from the top left, and fills the rest
// with white. Negative sizes count as zero, and an unchanged size returns without an event.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (AWidth == Width() && AHeight == Height()) return;
  if ((AWidth > 0 && AHeight > 0) && !SizeAllowed(AWidth, AHeight))
    throw EOutOfMemory(u"Bitmap too large: " + IntToStr(AWidth) + u" x " + IntToStr(AHeight));
  HBITMAP fresh = nullptr;
  if (AWidth > 0 && AHeight > 0) {
    // Both formats use four bytes per pixel, whatever the pixel format says, so the rows can be
    // copied below with a plain width * 4. Only pf32bit gets an image with an alpha channel.
    QImage img(AWidth, AHeight, FPixelFormat == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull()) throw EOutOfMemory(u"Out of memory");
    img.fill(0xFFFFFFFFu);
    if (QImage* old = ImageOf(FBitmap)) {
      for (int y = 0; y < std::min(img.height(), old->height()); ++y)
        std::memcpy(img.scanLine(y), old->constScanLine(y), size_t(std::min(img.width(), old->width())) * 4);
    }
    fresh = gdiqt::CreateBitmapFromImage(img, FPixelFormat == pf1bit);
    if (!fresh) throw EOutOfMemory(u"Out of memory");
  }
  // Whatever can throw in building the new image lies above this point, so a failed resize leaves
  // the bitmap as it was.
  HBITMAP old = FBitmap;
  FBitmap = fresh;
  FEmptyWidth = fresh ? 0 : AWidth;
  FEmptyHeight = fresh ? 0 : AHeight;
  // The canvas's context must take the new bitmap before the old one is deleted, for until then
  // the old one is still selected there.
  if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Reselect();
  if (old) DeleteObject(old);
  Changed();
}

// The stored pixels stay 32 bits wide; the format mainly decides what SaveToStream writes.
// Changing to or from pf32bit converts the image so that it has an alpha channel exactly then. The
// image is exchanged behind the same handle, so the canvas needs no Reselect.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (FPixelFormat == Value) return;
  FPixelFormat = Value;
  if (FBitmap) {
    QImage* img = ImageOf(FBitmap);
    if (Value == pf32bit && img->format() != QImage::Format_ARGB32) {
      *img = img->convertToFormat(QImage::Format_ARGB32);
    } else if (Value != pf32bit && img->format() == QImage::Format_ARGB32) {
      *img = img->convertToFormat(QImage::Format_RGB32);
    }
    gdiqt::SetBitmapMonochrome(FBitmap, Value == pf1bit);
  }
  Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    // Drawing marks the bitmap as modified but does not fire the bitmap's own OnChange. Code that
    // shows the bitmap elsewhere has to be told about drawings in another way.
    FCanvas->OnChange = [this](TObject*) { FModified = true; };
  }
  return FCanvas.get();
}

// Null while the bitmap has no pixels. The handle stays the bitmap's, and a change of size, a load
// or an Assign replaces it, so fetch it again rather than keep it.
HBITMAP TBitmap::Handle() { return FBitmap; }

// Row 0 is the top row, and a row holds four bytes per pixel in each pixel format, pf1bit and
// pf24bit included. The pointer leads into the image itself and is of no use once the image is
// replaced. A bitmap without pixels throws for each index.
void* TBitmap::ScanLine(Integer Row) {
  QImage* img = ImageOf(FBitmap);
  if (!img || Row < 0 || Row >= img->height())
    throw EInvalidGraphicOperation(u"Scan line index out of range");
  return img->scanLine(Row);
}

// A fixed colour counts unless it is clDefault; otherwise the colour is read from the image each
// time, so it may change as the bitmap is drawn on. Without an image the answer is clDefault.
TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  QImage* img = ImageOf(FBitmap);
  if (!img) return clDefault;
  // The bottom-left pixel names the transparent colour.
  return TColor(gdiqt::ToColorRef(img->pixel(0, img->height() - 1)) & 0xFFFFFF);
}

// Colour and mode are kept together: clDefault switches back to the automatic choice, and another
// colour fixes it.
void TBitmap::SetTransparentColor(TColor Value) {
  if (FTransparentColor == Value) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (FTransparentMode == Value) return;
  // Going to tmFixed freezes the colour that the automatic choice gives at this moment. It has to
  // be read before FTransparentMode changes, because TransparentColor looks at the mode.
  if (Value == tmAuto) FTransparentColor = clDefault;
  else FTransparentColor = TransparentColor();
  FTransparentMode = Value;
  Changed();
}

// Null empties the bitmap, another bitmap is copied with its format and transparency, a raster
// picture hands over the bitmap inside it, and another graphic is drawn. Other sources are left to
// the base class.
void TBitmap::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    SetSize(0, 0);
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    // The present bitmap is about to be deleted, so the context holding it goes first. The canvas
    // object stays with its tools and makes a new context when it is next used.
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
    HBITMAP old = FBitmap;
    FBitmap = nullptr;
    if (QImage* img = ImageOf(b->FBitmap)) FBitmap = gdiqt::CreateBitmapFromImage(*img, b->FPixelFormat == pf1bit);
    FEmptyWidth = b->FEmptyWidth;
    FEmptyHeight = b->FEmptyHeight;
    if (old) DeleteObject(old);
    FPixelFormat = b->FPixelFormat;
    FTransparent = b->FTransparent;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<const TRasterGraphic*>(Source)) {
    Assign(g->Bitmap());
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    // Any other graphic is drawn onto a white bitmap of its size.
    auto* gg = const_cast<TGraphic*>(g);
    // Emptying first is what makes the bitmap white. SetSize returns at once for an unchanged size
    // and otherwise keeps the common pixels, so the old picture would show through the new one.
    SetSize(0, 0);
    SetSize(gg->Width(), gg->Height());
    if (!Empty()) Canvas()->StretchDraw(Rect(0, 0, Width(), Height()), gg);
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty() || !ACanvas) return;
  HDC dst = ACanvas->Handle();
  HDC src = Canvas()->Handle();
  int w = R.Right - R.Left, h = R.Bottom - R.Top;
  // The transparent way leaves out the pixels of the key colour and takes no account of the
  // canvas's copy mode; the other way uses that mode. Both scale the picture to R.
  if (FTransparent) {
    TransparentBlt(dst, R.Left, R.Top, w, h, src, 0, 0, Width(), Height(), ColorToRGB(TransparentColor()));
  } else {
    StretchBlt(dst, R.Left, R.Top, w, h, src, 0, 0, Width(), Height(), DWORD(ACanvas->CopyMode()));
  }
}

// ---- BMP files ----------------------------------------------------------------
namespace {

// Reads from the present position to the end of the stream, so the stream is used up afterwards.
// More than 1 GB is refused before memory is taken for it, and a stream already at its end gives
// an empty string.
std::string ReadRest(TStream* Stream) {
  Int64 left = Stream->Size() - Stream->Position();
  if (left <= 0) return std::string();
  if (left > (Int64(1) << 30)) throw EInvalidGraphic(u"Picture file too large");
  std::string data(size_t(left), '\0');
  Stream->ReadBuffer(data.data(), Integer(left));
  return data;
}

// Low byte first: the bytes 0x36 0x10 give 0x1036. The casts to an unsigned byte are needed since
// char may be signed and 0xFF would otherwise spread into the high bits. No bounds are checked
// here or in U32; DecodeBmp does that beforehand.
inline std::uint16_t U16(const std::string& d, size_t at) {
  return std::uint16_t(std::uint8_t(d[at]) | (std::uint8_t(d[at + 1]) << 8));
}
inline std::uint32_t U32(const std::string& d, size_t at) {
  return std::uint32_t(std::uint8_t(d[at])) | (std::uint32_t(std::uint8_t(d[at + 1])) << 8) |
         (std::uint32_t(std::uint8_t(d[at + 2])) << 16) | (std::uint32_t(std::uint8_t(d[at + 3])) << 24);
}

void Put16(std::string& d, std::uint32_t v) {
  d.push_back(char(v & 0xFF));
  d.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& d, std::uint32_t v) {
  Put16(d, v & 0xFFFF);
  Put16(d, v >> 16);
}

// Extracts a channel given by a bit mask and scales it to 0..255.
int MaskChannel(std::uint32_t v, std::uint32_t mask) {
  // Without this return the loop below would look for a set bit that does not exist.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // For the mask 0x7C00 the shift is 10 and m is 31. A channel value of 16 then gives (16 * 255 +
  // 15) / 31 = 132, and the full 31 gives 255. Adding half of m rounds to the nearest value.
  std::uint32_t m = mask >> shift;
  std::uint32_t c = (v >> shift) & m;
  return int((c * 255 + m / 2) / m);
}

// What DecodeBmp hands back: the pixels with their colours already looked up, and the pixel format
// the bitmap is to report. The monochrome flag is set only for a 1-bit file whose colours are pure
// black or white.
struct DecodedBmp {
  QImage image;
  TPixelFormat format = pf24bit;
  bool monochrome = false;
};

// Decodes a whole BMP file (header included). Every size, offset and count
// is checked before use.
DecodedBmp DecodeBmp(const std::string& d) {
  // 26 bytes are the file header of 14 plus the shortest information header of 12. The fields read
  // next, up to offset 17, are thus sure to be there.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') InvalidBitmap();
  std::uint32_t offBits = U32(d, 10);
  std::uint32_t hdr = U32(d, 14);
  Int64 width, height;
  int bpp;
  std::uint32_t compression = BI_RGB, clrUsed = 0;
  // The colour table follows the two headers. If separate channel masks stand in between, the
  // offset is moved on by their 12 bytes below.
  size_t paletteAt = 14 + hdr;
  int paletteEntry = 4;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // The oldest header form has 16-bit sizes and three bytes per palette colour instead of four.
  if (hdr == 12) {
    if (d.size() < 26) InvalidBitmap();
    width = U16(d, 18);
    height = std::int16_t(U16(d, 20));
    bpp = U16(d, 24);
    paletteEntry = 3;
  } else if (hdr >= 40 && hdr <= 124) {
    if (d.size() < 14 + size_t(hdr)) InvalidBitmap();
    width = std::int32_t(U32(d, 18));
    height = std::int32_t(U32(d, 22));
    bpp = U16(d, 28);
    compression = U32(d, 30);
    clrUsed = U32(d, 46);
    if (compression == BI_BITFIELDS) {
      // The masks are at offset 54 in both cases. From 52 bytes on they belong to the header,
      // which is already counted; after a 40-byte header they are extra, so the file must reach 54
      // + 12 = 66 and the palette starts later.
      if (hdr >= 52) {
        masks[0] = U32(d, 54), masks[1] = U32(d, 58), masks[2] = U32(d, 62);
      } else {
        if (d.size() < 66) InvalidBitmap();
        masks[0] = U32(d, 54), masks[1] = U32(d, 58), masks[2] = U32(d, 62);
        paletteAt += 12;
      }
    }
  } else {
    InvalidBitmap();
  }
  bool topDown = height < 0;
  // A negative height marks a file whose first row is the top one. The sign is changed in Int64,
  // so even the smallest 32-bit value can be negated, after which SizeAllowed turns it down.
  if (topDown) height = -height;
  if (!SizeAllowed(width, height)) InvalidBitmap();
  bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (compression == BI_RLE8 && bpp != 8) InvalidBitmap();
  if (compression == BI_RLE4 && bpp != 4) InvalidBitmap();
  if (compression == BI_BITFIELDS && bpp != 16 && bpp != 32) InvalidBitmap();
  if (compression > BI_BITFIELDS) InvalidBitmap();
  if (rle && topDown) InvalidBitmap();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();

  // Colour table.
  std::vector<QRgb> palette;
  if (bpp <= 8) {
    // Zero means the full table, for example 16 colours at 4 bits per pixel. A larger count than
    // the depth can address is rejected, and the table must lie wholly inside the file.
    std::uint32_t count = clrUsed ? clrUsed : (1u << bpp);
    if (count > (1u << bpp)) InvalidBitmap();
    if (paletteAt + size_t(count) * paletteEntry > d.size()) InvalidBitmap();
    for (std::uint32_t i = 0; i < count; ++i) {
      size_t at = paletteAt + size_t(i) * paletteEntry;
      palette.push_back(qRgb(std::uint8_t(d[at + 2]), std::uint8_t(d[at + 1]), std::uint8_t(d[at])));
    }
  }
  if (compression != BI_BITFIELDS) {
    // Files without masks of their own use the standard layouts: five bits per channel in 16-bit
    // pixels and eight in 32-bit ones. The loop below can then treat both kinds alike.
    if (bpp == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    if (bpp == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  if (offBits < paletteAt || offBits >= d.size()) InvalidBitmap();

  DecodedBmp out;
  out.image = QImage(int(width), int(height), QImage::Format_RGB32);
  if (out.image.isNull()) InvalidBitmap();
  // A palette may be shorter than the pixel values allow. With 3 colours in a 4-bit file an index
  // of 9 gives black and does not read past the table.
  auto color = [&](std::uint32_t index) -> QRgb {
    return index < palette.size() ? (0xFF000000u | palette[index]) : 0xFF000000u;
  };
  const int w = int(width), h = int(height);
  // Turns a row number of the file into a row of the image. In the usual bottom-up file of 10
  // rows, file row 0 is image row 9.
  auto rowPtr = [&](int fileRow) {
    int y = topDown ? fileRow : h - 1 - fileRow;
    return reinterpret_cast<QRgb*>(out.image.scanLine(y));
  };
  if (rle) {
    // Compressed data may skip pixels or end early; those places keep the first palette colour.
    out.image.fill(color(0));
    size_t p = offBits;
    int x = 0, row = 0;
    // Pixels beyond the right edge are dropped here, so a run that is too long cannot write
    // outside its row.
    auto put = [&](int px, std::uint32_t index) {
      if (px >= 0 && px < w && row < h) rowPtr(row)[px] = color(index);
    };
    while (row < h) {
      if (p + 2 > d.size()) InvalidBitmap();
      std::uint8_t n = std::uint8_t(d[p]), v = std::uint8_t(d[p + 1]);
      p += 2;
      if (n > 0) {
        for (int i = 0; i < n; ++i, ++x) {
          // For 4-bit data the two halves of the byte take turns: a count of 5 with 0x12 gives 1,
          // 2, 1, 2, 1.
          std::uint32_t idx = compression == BI_RLE8 ? v : (i % 2 == 0 ? v >> 4 : v & 15);
          put(x, idx);
        }
      } else if (v == 0) {
        x = 0, ++row;
      } else if (v == 1) {
        break;
      } else if (v == 2) {
        // A jump: the next two bytes move right and on by whole rows without drawing, and the loop
        // ends by itself if the row passes the last one.
        if (p + 2 > d.size()) InvalidBitmap();
        x += std::uint8_t(d[p]);
        row += std::uint8_t(d[p + 1]);
        p += 2;
      } else {
        // Here v single pixel values follow, not a repeated one. In 4-bit data two share a byte,
        // so 5 values take 3 bytes.
        size_t bytes = compression == BI_RLE8 ? v : (size_t(v) + 1) / 2;
        if (p + bytes > d.size()) InvalidBitmap();
        for (int i = 0; i < v; ++i, ++x) {
          std::uint8_t b = std::uint8_t(d[p + (compression == BI_RLE8 ? size_t(i) : size_t(i) / 2)]);
          std::uint32_t idx = compression == BI_RLE8 ? b : (i % 2 == 0 ? b >> 4 : b & 15);
          put(x, idx);
        }
        // Such a block is padded to an even length, so 3 bytes move the position by 4. Without
        // this the next pair would be read one byte off.
        p += (bytes + 1) & ~size_t(1);
      }
      // Tolerates a row overshooting its edge by up to one longest run and treats anything further
      // as damaged. This also keeps x from growing without limit in data that has no row ends.
      if (x > w + 255) InvalidBitmap();
    }
  } else {
    // Rows are filled up to a multiple of four bytes. 10 pixels at 24 bits are 30 bytes, and the
    // formula gives (240 + 31) / 32 * 4 = 32.
    size_t stride = ((size_t(w) * size_t(bpp) + 31) / 32) * 4;
    // Checks the whole pixel block once, in 64 bits, so the loops below can read without further
    // tests.
    if (Int64(offBits) + Int64(stride) * h > Int64(d.size())) InvalidBitmap();
    for (int r = 0; r < h; ++r) {
      const std::uint8_t* src = reinterpret_cast<const std::uint8_t*>(d.data()) + offBits + stride * size_t(r);
      QRgb* dst = rowPtr(r);
      for (int x = 0; x < w; ++x) {
        // In depths below 8 bits the leftmost pixel is in the highest bits of its byte, hence the
        // 7 - x % 8 and the shift by 4 for even x. Colours of 24 bits are stored blue first.
        switch (bpp) {
          case 1: dst[x] = color((src[x / 8] >> (7 - x % 8)) & 1); break;
          case 4: dst[x] = color((src[x / 2] >> (x % 2 ? 0 : 4)) & 15); break;
          case 8: dst[x] = color(src[x]); break;
          case 16: {
            std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
            dst[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
            break;
          }
          case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
          case 32: {
            // The fourth byte counts only where a mask covers it. No alpha is taken from it: qRgb
            // makes an opaque pixel.
            std::uint32_t v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) | (std::uint32_t(src[4 * x + 3]) << 24);
            dst[x] = qRgb(MaskChannel(v, masks[0]), MaskChannel(v, masks[1]), MaskChannel(v, masks[2]));
            break;
          }
        }
      }
    }
  }
  switch (bpp) {
    case 1: out.format = pf1bit; break;
    case 4: out.format = pf4bit; break;
    case 8: out.format = pf8bit; break;
    // A green mask of 0x07E0 has six bits, the sign of the 5-6-5 layout. Other 16-bit files are
    // reported as pf15bit.
    case 16: out.format = (compression == BI_BITFIELDS && masks[1] == 0x07E0) ? pf16bit : pf15bit; break;
    case 24: out.format = pf24bit; break;
    case 32: out.format = pf32bit; break;
  }
  if (bpp == 1) {
    bool bw = true;
    for (QRgb c : palette) bw = bw && ((c & 0xFFFFFF) == 0 || (c & 0xFFFFFF) == 0xFFFFFF);
    out.monochrome = bw;
    if (!bw) out.format = pf4bit;  // two colours that are not black and white keep their colours
  }
  return out;
}

// Builds a complete file in memory, with the depth that the format asks for. Formats without a
// branch of their own are written with 24 bits, and so are palette formats whose image has too
// many colours, so colours are not lost there.
std::string EncodeBmp(const QImage& img, TPixelFormat format) {
  const int w = img.width(), h = img.height();
  int bpp = 24;
  std::vector<QRgb> palette;
  std::map<QRgb, int> index;
  if (format == pf1bit) {
    bpp = 1;
    palette = {0xFF000000u, 0xFFFFFFFFu};
  } else if (format == pf4bit || format == pf8bit) {
    size_t limit = format == pf4bit ? 16 : 256;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        // The top byte is forced to 0xFF so that pixels differing only there share one palette
        // entry. The lookup when the rows are written forms its key in the same way and must go on
        // doing so.
        QRgb c = row[x] | 0xFF000000u;
        if (index.count(c)) continue;
        // The table is full and yet another colour turns up, such as the 17th for pf4bit.
        // Collecting stops, and the file becomes a 24-bit one without a palette.
        if (index.size() == limit) {
          fits = false;
          break;
        }
        index[c] = int(palette.size());
        palette.push_back(c);
      }
    }
    if (fits) {
      bpp = format == pf4bit ? 4 : 8;
    } else {
      palette.clear();
      index.clear();
    }
  } else if (format == pf15bit || format == pf16bit) {
    bpp = 16;
  } else if (format == pf32bit) {
    bpp = 32;
  }
  const bool fields565 = format == pf16bit;
  size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
  size_t paletteBytes = size_t(bpp <= 8 ? (1u << bpp) : 0) * 4;
  size_t extra = fields565 ? 12 : 0;
  // Where the pixels start: an 8-bit file has 54 bytes of headers and 256 * 4 of palette, so 1078.
  // The header fields, masks and palette written below must add up to exactly this.
  size_t offBits = 14 + 40 + extra + paletteBytes;
  size_t fileSize = offBits + stride * size_t(h);
  std::string d;
  d.reserve(fileSize);
  d += "BM";
  Put32(d, std::uint32_t(fileSize));
  Put32(d, 0);
  Put32(d, std::uint32_t(offBits));
  Put32(d, 40);
  Put32(d, std::uint32_t(w));
  // The positive height declares the rows to be bottom-up, which is why the loop further down
  // begins with the last row of the image.
  Put32(d, std::uint32_t(h));
  Put16(d, 1);
  Put16(d, std::uint32_t(bpp));
  Put32(d, fields565 ? BI_BITFIELDS : BI_RGB);
  Put32(d, std::uint32_t(stride * size_t(h)));
  Put32(d, 3780);  // 96 dpi
  Put32(d, 3780);
  Put32(d, bpp <= 8 ? (1u << bpp) : 0);
  Put32(d, 0);
  if (fields565) {
    Put32(d, 0xF800);
    Put32(d, 0x07E0);
    Put32(d, 0x001F);
  }
  if (bpp <= 8) {
    // The full table is written even if fewer colours were found, since the header states 1 << bpp
    // of them. Unused entries are black.
    for (size_t i = 0; i < (1u << bpp); ++i) {
      QRgb c = i < palette.size() ? palette[i] : 0;
      d.push_back(char(qBlue(c)));
      d.push_back(char(qGreen(c)));
      d.push_back(char(qRed(c)));
      d.push_back(0);
    }
  }
  std::string row(stride, '\0');
  for (int r = h - 1; r >= 0; --r) {
    // The buffer is used again for each row, and the 1-bit and 4-bit cases add their bits with |=.
    // Old bits would show through, and the padding bytes would not be zero.
    std::fill(row.begin(), row.end(), '\0');
    const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(r));
    auto* out = reinterpret_cast<std::uint8_t*>(row.data());
    for (int x = 0; x < w; ++x) {
      QRgb c = src[x];
      switch (bpp) {
        case 1: {
          // Brightness in percent weights, cut at 128. Pure green gives 255 * 59 / 100 = 150 and
          // becomes white, pure red gives 76 and becomes black.
          int lum = (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100;
          if (lum >= 128) out[x / 8] |= std::uint8_t(0x80 >> (x % 8));
          break;
        }
        case 4: out[x / 2] |= std::uint8_t(index[c | 0xFF000000u] << (x % 2 ? 0 : 4)); break;
        case 8: out[x] = std::uint8_t(index[c | 0xFF000000u]); break;
        case 16: {
          std::uint32_t v = fields565 ? ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3)
                                      : ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
          out[2 * x] = std::uint8_t(v & 0xFF);
          out[2 * x + 1] = std::uint8_t(v >> 8);
          break;
        }
        case 24:
          out[3 * x] = std::uint8_t(qBlue(c));
          out[3 * x + 1] = std::uint8_t(qGreen(c));
          out[3 * x + 2] = std::uint8_t(qRed(c));
          break;
        case 32:
          out[4 * x] = std::uint8_t(qBlue(c));
          out[4 * x + 1] = std::uint8_t(qGreen(c));
          out[4 * x + 2] = std::uint8_t(qRed(c));
          out[4 * x + 3] = std::uint8_t(img.format() == QImage::Format_ARGB32 ? qAlpha(c) : 0);
          break;
      }
    }
    d += row;
  }
  return d;
}

}  // namespace

// Reads one picture from the present position and leaves the stream behind it. The bitmap is
// changed only after the data has been decoded, so a damaged file leaves the old picture in place.
void TBitmap::LoadFromStream(TStream* Stream) {
  Int64 start = Stream->Position();
  std::string head(14, '\0');
  if (Stream->Read(head.data(), 14) != 14 || head[0] != 'B' || head[1] != 'M') InvalidBitmap();
  // The file header tells the size; data beyond it belongs to the caller.
  std::uint32_t declared = U32(head, 2);
  Int64 left = Stream->Size() - Stream->Position();
  // The declared size counts from the start of the file, so the 14 bytes already read come off.
  // With 1000 declared and 5000 left, 986 are taken and the rest stays in the stream. A size that
  // is too small or larger than what is left is ignored, and the remainder is taken whole.
  Int64 take = (declared >= 26 && Int64(declared) - 14 <= left) ? Int64(declared) - 14 : left;
  if (take > (Int64(1) << 30)) InvalidBitmap();
  std::string data = head;
  data.resize(14 + size_t(std::max<Int64>(0, take)));
  if (take > 0 && Stream->Read(data.data() + 14, Integer(take)) != Integer(take)) {
    Stream->SetPosition(start);
    InvalidBitmap();
  }
  DecodedBmp bmp;
  try {
    bmp = DecodeBmp(data);
  } catch (...) {
    // Goes back to where the picture began, so the caller can try something else with the same
    // data.
    Stream->SetPosition(start);
    throw;
  }
  if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->FreeContext();
  HBITMAP fresh = gdiqt::CreateBitmapFromImage(bmp.image, bmp.monochrome);
  if (!fresh) InvalidBitmap();
  HBITMAP old = FBitmap;
  FBitmap = fresh;
  FEmptyWidth = FEmptyHeight = 0;
  if (old) DeleteObject(old);
  FPixelFormat = bmp.monochrome ? pf1bit : bmp.format;
  if (FPixelFormat == pf32bit) {
    QImage* img = ImageOf(FBitmap);
    // Keeps the rule that SetSize and SetPixelFormat also follow: a pf32bit bitmap has an image
    // with an alpha channel. The decoder delivers images without one.
    if (img->format() != QImage::Format_ARGB32) *img = img->convertToFormat(QImage::Format_ARGB32);
  }
  Changed();
}

void TBitmap::SaveToStream(TStream* Stream) {
  QImage* img = ImageOf(FBitmap);
  if (!img) throw EInvalidGraphicOperation(u"Cannot save an empty bitmap");
  std::string bytes = EncodeBmp(*img, FPixelFormat);
  Stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
}

// ============================================================================
// Raster pictures: PNG, GIF, ICO through Qt's readers, JPEG through libjpeg.
TRasterGraphic::TRasterGraphic() : FBitmap(std::make_unique<TBitmap>()) {}
TRasterGraphic::~TRasterGraphic() = default;

void TRasterGraphic::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (auto* r = dynamic_cast<const TRasterGraphic*>(Source)) {
    FBitmap->Assign(r->FBitmap.get());
    FHasAlpha = r->FHasAlpha;
    FTransparent = r->FTransparent;
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<const TBitmap*>(Source)) {
    FBitmap->Assign(b);
    // A plain bitmap carries no alpha flag, so the picture is drawn without blending from here on,
    // even if the source was pf32bit.
    FHasAlpha = false;
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

Integer TRasterGraphic::Width() const { return FBitmap->Width(); }
Integer TRasterGraphic::Height() const { return FBitmap->Height(); }
void TRasterGraphic::SetWidth(Integer Value) { FBitmap->SetWidth(Value); }
void TRasterGraphic::SetHeight(Integer Value) { FBitmap->SetHeight(Value); }

void TRasterGraphic::Draw(TCanvas* ACanvas, const TRect& R) {
  if (Empty() || !ACanvas) return;
  QImage* src = ImageOf(FBitmap->Handle());
  QImage* dst = gdiqt::ImageOfDC(ACanvas->Handle());
  if (FHasAlpha && src && dst) {
    // Pictures with an alpha channel are blended over what is there.
    POINT org{};
    GetViewportOrgEx(ACanvas->Handle(), &org);
    POINT worg{};
    GetWindowOrgEx(ACanvas->Handle(), &worg);
    // The painter works directly on the pixels of the image and knows nothing of the context's
    // origins, so they are applied by hand. A left edge of 10 with a viewport origin of 5 and a
    // window origin of 0 lands on pixel 15.
    QRect target(R.Left + org.x - worg.x, R.Top + org.y - worg.y, R.Right - R.Left, R.Bottom - R.Top);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    QPainter p(dst);
    // The context's clipping has to be handed over too, or the picture would be drawn outside the
    // area being painted. A result of 1 means that there is a clipping region; otherwise the
    // region is left unused.
    if (GetClipRgn(ACanvas->Handle(), clip) == 1) p.setClipRegion(gdiqt::RegionOf(clip));
    DeleteObject(clip);
    p.drawImage(target, *src);
    return;
  }
  FBitmap->Draw(ACanvas, R);
}

namespace {

QImage ReadWithQt(TStream* Stream, const char* format, const char16_t* what) {
  platform::internal::EnsureApplication();
  std::string data = ReadRest(Stream);
  QByteArray bytes(data.data(), qsizetype(data.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  if (!reader.canRead()) throw EInvalidGraphic(String(what) + u" image is not valid");
  // The header's size is checked before the pixels are allocated.
  QSize size = reader.size();
  // Not each file lets the size be read in advance. An invalid size passes here, and the test
  // after reading catches an image that turns out too large.
  if (size.isValid() && !SizeAllowed(size.width(), size.height()))
    throw EInvalidGraphic(String(what) + u" image is too large");
  QImage img = reader.read();
  if (img.isNull() || !SizeAllowed(img.width(), img.height()))
    throw EInvalidGraphic(String(what) + u" image is not valid");
  return img;
}

// The image is encoded into a buffer first, so a failing writer leaves the stream without a
// half-written picture.
void WriteWithQt(const QImage& img, TStream* Stream, const char* format, const char16_t* what) {
  platform::internal::EnsureApplication();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (!writer.write(img)) throw EInvalidGraphicOperation(u"Cannot write the " + String(what) + u" image");
  Stream->WriteBuffer(bytes.constData(), Integer(bytes.size()));
}

void TakeImage(TBitmap* target, const QImage& img, bool& hasAlpha) {
  hasAlpha = img.hasAlphaChannel();
  // Through a BMP-free path: a fresh bitmap over the pixels.
  TBitmap fresh;
  // The format is set before the size, because SetSize creates the image according to it. The rows
  // copied below then match the converted image in layout, alpha included.
  fresh.SetPixelFormat(hasAlpha ? pf32bit : pf24bit);
  fresh.SetSize(img.width(), img.height());
  QImage converted = img.convertToFormat(hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    std::memcpy(fresh.ScanLine(y), converted.constScanLine(y), size_t(img.width()) * 4);
  target->Assign(&fresh);
}

}  // namespace

void TPngImage::LoadFromStream(TStream* Stream) {
  QImage img = ReadWithQt(Stream, "png", u"PNG");
  TakeImage(FBitmap.get(), img, FHasAlpha);
  Changed();
}

void TPngImage::SaveToStream(TStream* Stream) {
  QImage* img = ImageOf(FBitmap->Handle());
  if (!img) throw EInvalidGraphicOperation(u"Cannot save an empty picture");
  WriteWithQt(*img, Stream, "png", u"PNG");
}

void TGIFImage::LoadFromStream(TStream* Stream) {
  // One read takes one image, so of an animated file the first frame is kept.
  QImage img = ReadWithQt(Stream, "gif", u"GIF");
  TakeImage(FBitmap.get(), img, FHasAlpha);
  FTransparent = FHasAlpha;
  Changed();
}

void TGIFImage::SaveToStream(TStream*) {
  throw EInvalidGraphicOperation(u"GIF pictures cannot be saved");
}

void TIcon::LoadFromStream(TStream* Stream) {
  QImage img = ReadWithQt(Stream, "ico", u"Icon");
  TakeImage(FBitmap.get(), img, FHasAlpha);
  // Set for icons whether or not the file had an alpha channel, unlike GIF, where it follows the
  // channel.
  FTransparent = true;
  Changed();
}

void TIcon::SaveToStream(TStream* Stream) {
  QImage* img = ImageOf(FBitmap->Handle());
  if (!img) throw EInvalidGraphicOperation(u"Cannot save an empty icon");
  WriteWithQt(*img, Stream, "ico", u"Icon");
}

// JPEG lives in its own unit (JpegCodec.cpp): libjpeg's error handling jumps.
bool DecodeJpegBytes(const std::string& data, QImage& out, std::string& error);
bool EncodeJpegBytes(const QImage& img, int quality, bool grayscale, std::string& out, std::string& error);

void TJPEGImage::LoadFromStream(TStream* Stream) {
  std::string data = ReadRest(Stream);
  QImage img;
  std::string error;
  // The decoder reports failure by its result and a text, and the exception is raised here, after
  // it has returned.
  if (!DecodeJpegBytes(data, img, error)) throw EInvalidGraphic(u"JPEG error: " + FromUtf8(error));
  TakeImage(FBitmap.get(), img, FHasAlpha);
  Changed();
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  QImage* img = ImageOf(FBitmap->Handle());
  if (!img) throw EInvalidGraphicOperation(u"Cannot save an empty picture");
  std::string bytes, error;
  if (!EncodeJpegBytes(*img, FQuality, FGrayscale, bytes, error))
    throw EInvalidGraphicOperation(u"JPEG error: " + FromUtf8(error));
  Stream->WriteBuffer(bytes.data(), Integer(bytes.size()));
}

// ============================================================================
// TPicture and the format registry
namespace {
// One entry per file extension. A class may have several, as TJPEGImage has for jpg and jpeg. The
// factory returns a new object that belongs to the caller.
struct FileFormat {
  String extension, description, className;
  TGraphicFactory factory;
};

// The list is created at the first call, so a registration made during static initialization in
// another unit finds it ready.
std::vector<FileFormat>& Formats() {
  static std::vector<FileFormat> formats = {
      {u"bmp", u"Bitmaps", u"TBitmap", [] { return static_cast<TGraphic*>(new TBitmap); }},
      {u"jpg", u"JPEG Image File", u"TJPEGImage", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
      {u"jpeg", u"JPEG Image File", u"TJPEGImage", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
      {u"png", u"Portable Network Graphics", u"TPngImage", [] { return static_cast<TGraphic*>(new TPngImage); }},
      {u"gif", u"GIF Image", u"TGIFImage", [] { return static_cast<TGraphic*>(new TGIFImage); }},
      {u"ico", u"Icons", u"TIcon", [] { return static_cast<TGraphic*>(new TIcon); }},
  };
  return formats;
}

// Accepts the extension with or without its dot. The pointer leads into the registry's vector and
// must be used before anything is registered or removed, since that can move the entries.
const FileFormat* FormatByExtension(const String& ext) {
  String e = ext;
  if (!e.empty() && e[0] == u'.') e.erase(0, 1);
  for (const auto& f : Formats())
    if (SameText(f.extension, e)) return &f;
  return nullptr;
}

// The first entry of the class wins, so GraphicExtension answers jpg and not jpeg for TJPEGImage.
const FileFormat* FormatByClass(const String& className) {
  for (const auto& f : Formats())
    if (SameText(f.className, className)) return &f;
  return nullptr;
}

// The format by the data's first bytes.
const FileFormat* FormatBySignature(const std::string& head) {
  // The length is passed along because a signature may contain zero bytes, at which a string
  // comparison would stop. Data shorter than the signature does not match.
  auto starts = [&](const char* sig, size_t n) { return head.size() >= n && std::memcmp(head.data(), sig, n) == 0; };
  if (starts("BM", 2)) return FormatByClass(u"TBitmap");
  if (starts("\xFF\xD8\xFF", 3)) return FormatByClass(u"TJPEGImage");
  if (starts("\x89PNG\r\n\x1A\n", 8)) return FormatByClass(u"TPngImage");
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return FormatByClass(u"TGIFImage");
  if (starts("\0\0\1\0", 4)) return FormatByClass(u"TIcon");
  return nullptr;
}
}  // namespace

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

void TPicture::Assign(const TPersistent* Source) {
  if (Source == this) return;
  if (!Source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<const TPicture*>(Source)) {
    SetGraphic(p->FGraphic.get());
    return;
  }
  if (auto* g = dynamic_cast<const TGraphic*>(Source)) {
    SetGraphic(const_cast<TGraphic*>(g));
    return;
  }
  TPersistent::Assign(Source);
}

// The picture keeps a copy; Value remains the caller's. The graphic held so far is destroyed, so
// pointers obtained from it earlier are no longer valid. Null leaves the picture empty.
void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic.get()) return;
  std::unique_ptr<TGraphic> copy;
  if (Value) {
    // A class that is not registered cannot be created by name. It becomes a bitmap, and
    // TBitmap::Assign draws the graphic into it.
    const FileFormat* f = FormatByClass(Value->ClassName());
    copy.reset(f ? f->factory() : static_cast<TGraphic*>(new TBitmap));
    copy->Assign(Value);
    // Connected after the copying, so that Assign does not report half-made states. The owner gets
    // a single Changed from the end of this method.
    copy->OnChange = [this](TObject* s) { Changed(s); };
  }
  FGraphic = std::move(copy);
  Changed(this);
}

// Ensures that the result is a bitmap: if the picture is empty or holds another kind of graphic,
// that is replaced by an empty bitmap and OnChange fires. Asking for the bitmap of a loaded PNG
// therefore discards the PNG.
TBitmap* TPicture::Bitmap() {
  auto* b = dynamic_cast<TBitmap*>(FGraphic.get());
  if (!b) {
    b = new TBitmap;
    b->OnChange = [this](TObject* s) { Changed(s); };
    FGraphic.reset(b);
    Changed(this);
  }
  return b;
}

// The extension alone selects the reader, not the contents. The new graphic is loaded before it
// replaces the old one, so a failed load keeps the present picture.
void TPicture::LoadFromFile(const String& FileName) {
  const FileFormat* f = FormatByExtension(ExtractFileExt(FileName));
  if (!f) throw EInvalidGraphic(u"Unknown picture file extension (" + ExtractFileExt(FileName) + u")");
  std::unique_ptr<TGraphic> g(f->factory());
  g->LoadFromFile(FileName);
  g->OnChange = [this](TObject* s) { Changed(s); };
  FGraphic = std::move(g);
  Changed(this);
}

void TPicture::SaveToFile(const String& FileName) {
  if (!FGraphic) return;
  FGraphic->SaveToFile(FileName);
}

// Here the first bytes select the reader, as a stream has no name. The position is set back
// afterwards because the reader expects its own header again.
void TPicture::LoadFromStream(TStream* Stream) {
  Int64 start = Stream->Position();
  std::string head(8, '\0');
  // A stream with fewer than 8 bytes left shortens the string to what was really read, so the
  // filling zeros cannot be taken for part of a signature.
  head.resize(size_t(std::max<Integer>(0, Stream->Read(head.data(), 8))));
  Stream->SetPosition(start);
  const FileFormat* f = FormatBySignature(head);
  if (!f) throw EInvalidGraphic(u"Unknown picture format");
  std::unique_ptr<TGraphic> g(f->factory());
  g->LoadFromStream(Stream);
  g->OnChange = [this](TObject* s) { Changed(s); };
  FGraphic = std::move(g);
  Changed(this);
}

void TPicture::SaveToStream(TStream* Stream) {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, const String& ClassName,
                                  TGraphicFactory Factory) {
  String e = Extension;
  if (!e.empty() && e[0] == u'.') e.erase(0, 1);
  // An extension already known gets the new class in its old place, so the order of the filter
  // stays the same. Each extension thus has one entry.
  for (auto& f : Formats())
    if (SameText(f.extension, e)) {
      f = {e, Description, ClassName, std::move(Factory)};
      return;
    }
  Formats().push_back({e, Description, ClassName, std::move(Factory)});
}

// Removes the entries of the class under all its extensions; a class that is not registered is no
// error.
void TPicture::UnregisterGraphicClass(const String& ClassName) {
  auto& v = Formats();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const FileFormat& f) { return SameText(f.className, ClassName); }),
          v.end());
}

String TPicture::GraphicFilter(const String& ClassName) {
  String all, parts, masks;
  for (const auto& f : Formats()) {
    if (!ClassName.empty() && !SameText(f.className, ClassName)) continue;
    String mask = u"*." + f.extension;
    if (!masks.empty()) masks += u";";
    masks += mask;
    // Each part starts with a bar, which joins it to what stands before. For TPngImage the result
    // is "Portable Network Graphics (*.png)|*.png", with the leading bar cut off below; without a
    // class the "All" entry with the masks joined by semicolons comes first.
    parts += u"|" + f.description + u" (" + mask + u")|" + mask;
  }
  if (ClassName.empty()) all = u"All (" + masks + u")|" + masks;
  else if (!parts.empty()) return parts.substr(1);
  return all + parts;
}

String TPicture::GraphicExtension(const String& ClassName) {
  const FileFormat* f = FormatByClass(ClassName);
  return f ? f->extension : String();
}

// ============================================================================
// Image lists
struct TCustomImageList::Entry {
  // Where the mask is white the image is black. CutCell sets them up this way, and Draw relies on
  // it when it combines the two.
  TBitmap image;
  TBitmap mask;  // white = transparent
};

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() {
  // The links learn that their list is gone.
  std::vector<TChangeLink*> links = FLinks;
  // Each link loses its sender, so a link destroyed later does not call back into a list that is
  // gone.
  FLinks.clear();
  for (TChangeLink* l : links) l->SetSender(nullptr);
}

void TCustomImageList::Changed() {
  if (OnChange) OnChange(this);
  // Works on a copy because a handler may add or remove links while it runs. The search in the
  // loop skips links that were removed meanwhile and may no longer exist.
  std::vector<TChangeLink*> links = FLinks;
  for (TChangeLink* l : links)
    if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end()) l->Change();
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  if (!Value || std::find(FLinks.begin(), FLinks.end(), Value) != FLinks.end()) return;
  // A link belongs to one list at a time. Leaving the old list clears its sender, so this must
  // come before SetSender(this).
  if (Value->Sender() && Value->Sender() != this) Value->Sender()->UnRegisterChanges(Value);
  Value->SetSender(this);
  FLinks.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FLinks.begin(), FLinks.end(), Value);
  if (it == FLinks.end()) return;
  FLinks.erase(it);
  Value->SetSender(nullptr);
}

// Takes itself out of the list, so the list does not keep a pointer to a destroyed link.
TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) {
    // The handler is copied before the call, so it may replace OnChange, or even destroy the link,
    // while it is running.
    TNotifyEvent h = OnChange;
    h(FSender);
  }
}

// A new cell size discards the images, since they were cut to the old one. Zero and negative
// values are ignored, which also protects the division by FWidth in Add and AddMasked.
void TCustomImageList::SetWidth(Integer Value) {
  if (Value == FWidth || Value <= 0) return;
  FWidth = Value;
  Clear();
}

void TCustomImageList::SetHeight(Integer Value) {
  if (Value == FHeight || Value <= 0) return;
  FHeight = Value;
  Clear();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Changed();
}

void TCustomImageList::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(u"Invalid ImageList Index");
  // Later images move down by one, so indices stored elsewhere for them no longer fit.
  FImages.erase(FImages.begin() + Index);
  Changed();
}

namespace {
// Pixels of one cell of a strip, and the cell's mask (white = transparent).
void CutCell(TBitmap* strip, TBitmap* stripMask, std::optional<QRgb> maskColor, int cell, int w, int h,
             TBitmap& image, TBitmap& mask) {
  image.SetPixelFormat(pf24bit);
  image.SetSize(w, h);
  mask.SetPixelFormat(pf1bit);
  mask.SetSize(w, h);
  QImage* src = ImageOf(strip->Handle());
  QImage* srcMask = stripMask ? ImageOf(stripMask->Handle()) : nullptr;
  QImage* dst = ImageOf(image.Handle());
  QImage* dstMask = ImageOf(mask.Handle());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sx = cell * w + x;
      // An image smaller than the cell leaves the rest transparent: 10 pixels in a cell of 16 make
      // the columns 10 to 15 transparent. A key colour, if given, has the last word over the mask.
      bool inside = src && sx < src->width() && y < src->height();
      QRgb c = inside ? src->pixel(sx, y) | 0xFF000000u : 0xFF000000u;
      bool transparent = !inside;
      if (inside && srcMask && sx < srcMask->width() && y < srcMask->height())
        transparent = (srcMask->pixel(sx, y) & 0xFFFFFF) != 0;
      if (inside && maskColor) transparent = (c & 0xFFFFFF) == (*maskColor & 0xFFFFFF);
      dst->setPixel(x, y, transparent ? 0xFF000000u : c);
      dstMask->setPixel(x, y, transparent ? 0xFFFFFFFFu : 0xFF000000u);
    }
}
}  // namespace

// A wide image is cut into cells from left to right: 70 pixels at a width of 16 give 4 images, and
// the last 6 columns are dropped. Returns the index of the first one, or -1 for a missing or empty
// image. Changed fires once for the whole strip.
Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return -1;
  int cells = std::max(1, Image->Width() / FWidth);
  Integer first = Count();
  for (int i = 0; i < cells; ++i) {
    auto e = std::make_unique<Entry>();
    CutCell(Image, Mask, std::nullopt, i, FWidth, FHeight, e->image, e->mask);
    FImages.push_back(std::move(e));
  }
  Changed();
  return first;
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  if (!Image || Image->Empty()) return -1;
  // clDefault stands for the image's own transparent colour, by default that of its bottom-left
  // pixel. It is found once for the whole strip, so the cells share the same key.
  COLORREF key = MaskColor == clDefault ? ColorToRGB(Image->TransparentColor()) : ColorToRGB(MaskColor);
  int cells = std::max(1, Image->Width() / FWidth);
  Integer first = Count();
  for (int i = 0; i < cells; ++i) {
    auto e = std::make_unique<Entry>();
    CutCell(Image, nullptr, gdiqt::ToQRgb(key), i, FWidth, FHeight, e->image, e->mask);
    FImages.push_back(std::move(e));
  }
  Changed();
  return first;
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(u"Invalid ImageList Index");
  if (!Image) return;
  auto e = std::make_unique<Entry>();
  // Only the first cell of the image is used. It is cut completely before the old entry is
  // replaced.
  CutCell(Image, Mask, std::nullopt, 0, FWidth, FHeight, e->image, e->mask);
  FImages[size_t(Index)] = std::move(e);
  Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
  if (!Canvas || Index < 0 || Index >= Count()) return;
  Entry& e = *FImages[size_t(Index)];
  HDC dst = Canvas->Handle();
  HDC img = e.image.Canvas()->Handle();
  HDC mask = e.mask.Canvas()->Handle();
  // Copying the monochrome mask turns its black into the text colour and its white into the
  // background colour. They must be true black and white here, or the combining below would tint
  // the result; the canvas's own colours are put back at the end.
  COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
  COLORREF oldBk = ::SetBkColor(dst, RGB(255, 255, 255));
  if (!Enabled) {
    // Greyed: the opaque pixels in the shadow colour, offset by one in the
    // highlight colour below them.
    for (auto [dx, color] : {std::pair{1, clBtnHighlight}, std::pair{0, clBtnShadow}}) {
      HBRUSH b = CreateSolidBrush(ColorToRGB(color));
      // The brush is exchanged directly in the context, past the canvas, which still considers its
      // own selected. It therefore has to be put back before the temporary one is deleted.
      HGDIOBJ old = SelectObject(dst, b);
      // Where the mask is black, paint the brush: D = (D and S) or (P and not S).
      BitBlt(dst, X + dx, Y + dx, FWidth, FHeight, mask, 0, 0, 0x00B8074A);
      SelectObject(dst, old);
      DeleteObject(b);
    }
  } else if (FMasked) {
    // White in the mask keeps the destination and black clears it. The image is then added with
    // OR, and as it is black in the transparent places, it changes nothing there.
    BitBlt(dst, X, Y, FWidth, FHeight, mask, 0, 0, SRCAND);
    BitBlt(dst, X, Y, FWidth, FHeight, img, 0, 0, SRCPAINT);
  } else {
    BitBlt(dst, X, Y, FWidth, FHeight, img, 0, 0, SRCCOPY);
  }
  SetTextColor(dst, oldText);
  ::SetBkColor(dst, oldBk);
}

// Image gets the size of a cell, and its canvas brush is changed. Transparent places show the
// list's background colour, or white if that is clNone. False means that nothing was touched.
bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  Image->SetSize(FWidth, FHeight);
  Image->Canvas()->Brush()->SetColor(FBkColor == clNone ? clWhite : FBkColor);
  Image->Canvas()->FillRect(Rect(0, 0, FWidth, FHeight));
  Draw(Image->Canvas(), 0, 0, Index, true);
  return true;
}

// ---- Device-independent bitmaps ---------------------------------------------------
void GetDIBSizes(HBITMAP Bitmap, Cardinal& InfoHeaderSize, Cardinal& ImageSize) {
  QImage* img = gdiqt::ImageOfBitmap(Bitmap);
  if (!img) {
    InfoHeaderSize = ImageSize = 0;
    return;
  }
  InfoHeaderSize = sizeof(BITMAPINFOHEADER);
  // Four bytes per pixel, matching what GetDIB writes: 10 x 5 pixels need 200 bytes. The two
  // functions must stay in step, since callers allocate by this figure.
  ImageSize = static_cast<Cardinal>(img->width()) * static_cast<Cardinal>(img->height()) * 4u;
}

// Writes a header and 32-bit pixels, whatever the bitmap's own format. The buffers are not
// measured here, so the caller must provide at least the sizes that GetDIBSizes gives. The palette
// argument is not used.
bool GetDIB(HBITMAP Bitmap, HPALETTE, void* BitmapInfo, void* Bits) {
  QImage* img = gdiqt::ImageOfBitmap(Bitmap);
  if (!img || !BitmapInfo || !Bits) return false;
  auto* h = static_cast<BITMAPINFOHEADER*>(BitmapInfo);
  *h = BITMAPINFOHEADER{};
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = img->width();
  h->biHeight = img->height();  // bottom-up
  h->biPlanes = 1;
  h->biBitCount = 32;
  h->biCompression = BI_RGB;
  h->biSizeImage = static_cast<DWORD>(img->width() * img->height() * 4);
  auto* out = static_cast<std::uint8_t*>(Bits);
  const int w = img->width(), hgt = img->height();
  for (int y = 0; y < hgt; ++y) {
    // The first row written is the last one of the image: with a height of 5, y = 0 reads row 4.
    // At four bytes per pixel the rows need no padding.
    const QRgb* row = reinterpret_cast<const QRgb*>(img->constScanLine(hgt - 1 - y));
    for (int x = 0; x < w; ++x) {
      QRgb p = row[x];
      std::uint8_t* d = out + (static_cast<std::size_t>(y) * w + x) * 4;
      d[0] = static_cast<std::uint8_t>(qBlue(p));
      d[1] = static_cast<std::uint8_t>(qGreen(p));
      d[2] = static_cast<std::uint8_t>(qRed(p));
      d[3] = 0;
    }
  }
  return true;
}
