// The mini-HTML renderer: DrawHtmlText lays the text out line by line; each
// line is consumed by a measuring pass and then painted (or hit-tested) by a
// second pass over the markup the first one took, in its aligned place.
#include "ui/foundation/html/MiniHtml.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "classlib/SysUtils.h"

namespace {

// Numbers from markup are kept in ranges no caller needs to exceed.
constexpr Integer kMaxFontSize = 200;    // points
// Caps the WIDTH and HEIGHT of an IMG tag and the side derived from the other one. A picture drawn
// at its own size is not held to it.
constexpr Integer kMaxPictureSide = 4096;  // pixels
// IND and OF are clamped to 0..10000, while P INDENT may also be negative, down to -10000.
constexpr Integer kMaxOffset = 10000;      // pixels (IND, OF, P INDENT)

// Out-of-range values move to the nearer bound rather than being rejected: a font size of 250
// clamped to 1..200 gives 200.
Integer Clamp(Integer v, Integer lo, Integer hi) { return std::max(lo, std::min(hi, v)); }

// Folds ASCII letters only and keeps one character for one, which is enough because the patterns
// compared through it are ASCII.
char16_t Up(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// The length test comes before the character is read, so a pattern that runs past the end of the
// text is a mismatch and not an out-of-range access.
bool StartsWithIC(const String& s, std::size_t at, const char16_t* pattern) {
  for (std::size_t k = 0; pattern[k]; ++k)
    if (at + k >= s.size() || Up(s[at + k]) != Up(pattern[k])) return false;
  return true;
}

// Case-insensitive search of an ASCII pattern from a position.
std::size_t FindIC(const String& s, const char16_t* pattern, std::size_t from = 0) {
  std::size_t n = std::char_traits<char16_t>::length(pattern);
  // Written as i + n <= size rather than i <= size - n, because the unsigned subtraction would
  // wrap when the text is shorter than the pattern.
  for (std::size_t i = from; i + n <= s.size(); ++i)
    if (StartsWithIC(s, i, pattern)) return i;
  return String::npos;
}

// An attribute's value: the first occurrence of Name in the upper-cased
// attribute text, Skip characters on, the text between the next two double
// quotes. Source (the same text with its case) gives the value when the
// value keeps its case. Empty optional when the name is absent.
std::optional<String> Attr(const String& Upper, const char16_t* Name, std::size_t Skip,
                           const String* Source = nullptr) {
  // A plain substring search without word boundaries. That is why the FONT branch asks for "
  // COLOR" with a leading blank: BGCOLOR must not answer for it.
  std::size_t p = Upper.find(Name);
  if (p == String::npos) return std::nullopt;
  // Skip only has to land after the start of the name and before the opening quote. In `
  // HREF="a.htm"` the name is at 1, Skip 4 starts the search at 5, the quotes are at 6 and 12, and
  // the value is the 12 - 6 - 1 = 5 characters between them.
  std::size_t q1 = Upper.find(u'"', std::min(Upper.size(), p + Skip));
  // A name without a quoted value gives an empty string, not an empty optional. Callers rely on
  // the difference: an empty BGCOLOR means clNone, an absent one means no fill.
  if (q1 == String::npos) return String();
  std::size_t q2 = Upper.find(u'"', q1 + 1);
  // A missing closing quote is tolerated: the value then runs to the end of the tag.
  std::size_t len = q2 == String::npos ? String::npos : q2 - q1 - 1;
  // Offsets found in Upper are applied to Source, so the two must match character for character.
  return (Source ? *Source : Upper).substr(q1 + 1, len);
}

// The text after the first "=" and then after the first double quote, from
// an attribute's position on (FONT STYLE and SIZE, SPAN STYLE).
String AfterEqualsQuote(const String& Upper, std::size_t At) {
  // At must lie within the text; the callers pass a position they have just found. Each cut is
  // skipped when its character is missing, and the closing quote stays in the result, so
  // `STYLE="FONT-SIZE:12PT"` gives `FONT-SIZE:12PT"`.
  String s = Upper.substr(At);
  std::size_t eq = s.find(u'=');
  if (eq != String::npos) s = s.substr(eq + 1);
  std::size_t q = s.find(u'"');
  if (q != String::npos) s = s.substr(q + 1);
  return s;
}

// A leading "#" selects the hexadecimal form and anything else is looked up as a colour name. Case
// is normalised here for both, so callers may pass a value in either case.
TColor ColorValue(const String& Value) {
  if (!Value.empty() && Value[0] == u'#') return HexColorToColor(UpperCase(Value));
  return ColorFromHtmlName(LowerCase(Value));
}

// Decodes the entities of the whole text. Each pass replaces the first
// occurrence of every entity in turn, until a pass replaces nothing (so
// "&amp;amp;" gives three ampersands). The first occurrence of each entity
// is tracked instead of searched again from the start: entities never
// overlap, and a replacement can only form a new one around itself, so long
// texts decode in near linear time.
void DecodeEntities(String& Text) {
  // Paired by index with values below; an entity added to one needs its partner in the other, a
  // new kCount, and a kLongest that still covers the longest name. &nbsp;, &lt; and &gt; are left
  // out on purpose, because RenderMiniHtml decodes them after the tags have been recognised.
  static const char16_t* const names[] = {u"&amp;",  u"&quot;", u"&sect;",  u"&permil;", u"&reg;",
                                          u"&copy;", u"&para;", u"&trade;", u"&euro;"};
  // An ampersand becomes two because DrawText reads a single one as a prefix that underlines the
  // next character and a double one as a literal ampersand.
  static const char16_t* const values[] = {u"&&", u"\"", u"\u00A7", u"\u2030", u"\u00AE",
                                           u"\u00A9", u"\u00B6", u"\u2122", u"\u20AC"};
  constexpr std::size_t kCount = 9, kLongest = 8;
  std::size_t next[kCount];
  for (std::size_t e = 0; e < kCount; ++e) next[e] = FindIC(Text, names[e]);
  bool replaced = true;
  // The loop ends because each value is shorter than its entity, so the text shrinks with every
  // replacement. "&amp;quot;" first becomes "&&quot;" and then an ampersand followed by a quote.
  while (replaced) {
    replaced = false;
    for (std::size_t e = 0; e < kCount; ++e) {
      std::size_t q = next[e];
      if (q == String::npos) continue;
      std::size_t removed = std::char_traits<char16_t>::length(names[e]);
      std::size_t inserted = std::char_traits<char16_t>::length(values[e]);
      Text.replace(q, removed, values[e]);
      replaced = true;
      // An entity completed by the inserted text can begin at most kLongest - 1 characters before
      // it, so looking back kLongest is enough. The test keeps the unsigned difference from
      // wrapping near the start of the text.
      std::size_t windowFrom = q >= kLongest ? q - kLongest : 0;
      std::size_t windowTo = q + inserted;  // a new entity starts before this
      for (std::size_t f = 0; f < kCount; ++f) {
        std::size_t candidate = String::npos;
        // The occurrence just replaced was the first of its kind, so the next one is either formed
        // around the replacement or lies further on; one search from the window covers both.
        if (f == e) {
          candidate = FindIC(Text, names[f], windowFrom);
        } else {
          // Positions behind the replacement move with the text. Adding before subtracting keeps
          // the unsigned value from wrapping: 20 + 2 - 5 = 17 for an "&amp;" replaced further
          // left.
          if (next[f] != String::npos && next[f] > q) next[f] = next[f] + inserted - removed;
          for (std::size_t i = windowFrom; i < windowTo && i < Text.size(); ++i)
            if (StartsWithIC(Text, i, names[f])) {
              candidate = i;
              break;
            }
          // The smaller of the window hit and the tracked position wins, which keeps next[f] the
          // first occurrence in the whole text.
          if (next[f] != String::npos && (candidate == String::npos || next[f] < candidate)) candidate = next[f];
        }
        next[f] = candidate;
      }
    }
  }
}

// The text still to lay out: a string and the position of its first
// character, so that consuming from the front costs nothing.
struct Cursor {
  // Not owned. The string must outlive the cursor and stay unchanged while it is in use, since the
  // remembered tag position refers to it.
  const String* s;
  std::size_t pos;
  std::size_t end;
  bool Empty() const { return pos >= end; }
  std::size_t Remaining() const { return end - pos; }
  // Reading past the end yields a NUL, so the tag code can look ahead without testing the length
  // first.
  char16_t At(std::size_t k) const { return pos + k < end ? (*s)[pos + k] : u'\0'; }
  // Hits at or after end count as absent: DrawHtmlText trims blanks by lowering end, without
  // shortening the string itself.
  std::size_t Find(char16_t c) const {
    std::size_t p = s->find(c, pos);
    return p == String::npos || p >= end ? String::npos : p;
  }
  // The next "<": remembered, since a long text without tags would otherwise
  // be searched to its end once per word.
  std::size_t FindTag() {
    // The remembered position holds only if its search began at or before pos and its hit has not
    // been passed yet. The initial ltFrom of npos fails this test, which forces the first search.
    if (!(ltFrom <= pos && (lt == String::npos || pos <= lt))) {
      ltFrom = pos;
      lt = s->find(u'<', pos);
    }
    // The limit is tested on every call instead of being stored with the hit, because end may have
    // moved since the search.
    return lt == String::npos || lt >= end ? String::npos : lt;
  }
  std::size_t ltFrom = String::npos, lt = String::npos;
};

// Counterpart of BrushColorOrNone: clNone stands for a clear brush, so a saved brush state fits in
// a single TColor and can be put back through here.
void SetBrushColor(TCanvas* C, TColor Color) {
  if (Color == clNone) {
    C->Brush()->SetColor(clNone);
    C->Brush()->SetStyle(bsClear);
  } else {
    C->Brush()->SetColor(Color);
  }
}

TColor BrushColorOrNone(TCanvas* C) { return C->Brush()->Style() == bsClear ? clNone : C->Brush()->Color(); }

struct TFontCopy {
  std::unique_ptr<TFont> f = std::make_unique<TFont>();
};

// The parameters of the call.
struct THtmlParams {
  // DrawHtmlText fills this struct by position, so the order of the members is part of the
  // contract. The reference members write straight into the caller's variables.
  TCanvas* Canvas;
  TCustomImageList* Images;
  Integer HitX, HitY, FocusLink, HoverLink, ShadowOffset;
  bool HitTestOnly, MeasureOnly, PrintMode, Selected, BlinkVisible, HoverEnabled, WordWrap;
  Double ImageScale;
  TColor URLColor, HoverColor, HoverFontColor, ShadowColor;
  String& AnchorValue;
  String& PlainText;
  String& AnchorTitle;
  Integer& XSize;
  Integer& YSize;
  // The A branch raises this count, so the first link is number 1. HoverLink and MouseLink use
  // that number, whereas FocusLink counts from 0 and is compared with LinkCount - 1 once the tag
  // has been counted.
  Integer& LinkCount;
  Integer& MouseLink;
  TRect& HoverRect;
  THTMLPictureCache* PictureCache;
  TPictureContainer* PictureContainer;
};

// One object serves one DrawHtmlText call. The render state lives on from line to line, so links,
// lists and bands can span lines, while the per-pass fields are reset at the start of each
// RenderMiniHtml.
class THtmlRenderer : public THtmlParams {
public:
  explicit THtmlRenderer(const THtmlParams& P) : THtmlParams(P) {}

  // The render state of the call.
  TRect Outer{};
  UINT DrawFlags = 0;
  // Tags change only its colour, so a closing FONT always returns to the font name and size the
  // call began with, while the colour is the one saved by the last A or FONT COLOR.
  std::unique_ptr<TFont> SavedFont = std::make_unique<TFont>();
  TColor PageBackground = clNone;
  // One slot for each use, not a stack: opening a second tag of the same kind overwrites what the
  // first one saved.
  TColor FontBrushSave = clNone, ParaBrushSave = clNone, HiBrushSave = clNone, AnchorBrushSave = clNone;
  TColor HiFontSave = clNone, AnchorFontSave = clNone;
  // AnchorHit is raised by a text run under the mouse and stays up until the closing A, where the
  // extent of the link is known and HoverRect can be filled.
  bool ParaBand = false, InAnchor = false, AnchorHit = false, Subscript = false, Superscript = false;
  bool Hidden = false, Shadow = false, ErrorMark = false, Ordered = false;
  String HRef, Title;
  TRect AnchorRect{};
  Integer ListLevel = 0, ListCounter = 0;
  TRect FocusRect{};
  bool Rotated = false;
  Integer KeptOrientation = 0;

  // Per pass.
  TRect TR{};  // where the next run goes; Left is the pen x
  // EndOfLine ends the line after the current tag has been consumed. Stop ends it with the tag
  // left in the text, so that the same tag opens the next line.
  bool EndOfLine = false, Stop = false, ItemSeen = false;

  // The extents, the alignment and NextIndent are both input and output: the measuring pass finds
  // them and the second pass starts from them. LineText returns the markup consumed, which is
  // exactly what the second pass is given to read.
  void RenderMiniHtml(Cursor& Text, TRect LineRect, bool Measuring, Integer& LineWidth, Integer& LineHeight,
                      Integer& SubExtra, Integer& SupExtra, Integer& TextRaise, Byte& Alignment, Integer& ParaIndent,
                      bool& OverTextAnchor, bool& OverImageAnchor, Integer StartIndent, Integer& NextIndent,
                      String& LineText);

  // Harmless when nothing is rotated, so it can be called before a new rotation, at a closing R,
  // at the end of a pass and after an exception.
  void EndRotation() {
    if (Rotated) RestoreUnrotatedFont(Canvas, KeptOrientation);
    Rotated = false;
  }

private:
  Integer TextHeight(const String& s) { return Canvas->TextHeight(s); }
  Integer TextWidth(const String& s) { return Canvas->TextWidth(s); }
  // With DT_CALCRECT in flags nothing is painted and r is rewritten to the extent of the text;
  // both passes get the width of a run that way.
  void DrawRun(const String& s, TRect& r, UINT flags) {
    Canvas->RequireState(false, true, true);
    DrawTextW(Canvas->Handle(), s.c_str(), int(s.size()), &r, flags);
  }
  void SetFontStyle(TFontStyle st, bool on) {
    TFontStyles s = Canvas->Font()->Style();
    if (on)
      s.Include(st);
    else
      s.Exclude(st);
    Canvas->Font()->SetStyle(s);
  }
  // With hovering disabled every link counts as hot. Otherwise only the link with number HoverLink
  // does, so LinkCount must already include the current tag.
  bool Hot() const { return !HoverEnabled || HoverLink == LinkCount; }

  void Tag(Cursor& T, const TRect& LineRect, bool Measuring, Integer& LineWidth, Integer& LineHeight,
           Integer& TextRaise, Byte& Alignment, Integer& ParaIndent, bool& OverImageAnchor, Integer& NextIndent);
  void Image(const String& TagText, const TRect& LineRect, bool Measuring, Integer& LineWidth, Integer& LineHeight,
             Integer& TextRaise, bool& OverImageAnchor);
  void Body(const String& TagText);
  void ListItem(const String& TagText, bool HasBracket, bool Measuring, Integer& LineWidth);
  TGraphic* FindGraphic(const String& Value);
  void TilePicture(TGraphic* P, bool RightColumn);
};

// A name without a colon is looked up in the container and one with "://" in the cache. Anything
// else, such as "C:\a.bmp", gives null. Callers do not free the result.
TGraphic* THtmlRenderer::FindGraphic(const String& Value) {
  TGraphic* P = nullptr;
  if (Value.find(u':') == String::npos && PictureContainer) P = PictureContainer->FindPicture(Value);
  if (Value.find(u"://") != String::npos && PictureCache) {
    if (!PictureCache->FindPicture(Value)) {
      THTMLPicture* pic = PictureCache->AddPicture();
      pic->SetAsynch(false);
      pic->LoadFromURL(Value);
      // A picture that could not be loaded still answers to its address, so
      // that it is not loaded again on every paint.
      if (pic->ID().empty()) pic->SetID(Value);
    }
    P = PictureCache->FindPicture(Value);
  }
  return P;
}

// Fills the page, or only a column at its right edge, from the top left corner on. With a page 100
// wide and a picture 40 wide the columns start at 0, 40 and 80; the clip region cuts the part
// beyond 100.
void THtmlRenderer::TilePicture(TGraphic* P, bool RightColumn) {
  Integer pw = P->Width(), ph = P->Height();
  // A picture that measures nothing cannot tile the page.
  if (pw < 1 || ph < 1) return;
  HDC dc = Canvas->Handle();
  HRGN rgn = CreateRectRgn(Outer.Left, Outer.Top, Outer.Right, Outer.Bottom);
  SelectClipRgn(dc, rgn);
  if (RightColumn) {
    for (Integer y = Outer.Top; y < Outer.Bottom; y += ph) Canvas->Draw(Outer.Right - pw, y, P);
  } else {
    for (Integer y = Outer.Top; y < Outer.Bottom; y += ph)
      for (Integer x = Outer.Left; x < Outer.Right; x += pw) Canvas->Draw(x, y, P);
  }
  SelectClipRgn(dc, nullptr);
  // SelectClipRgn works on a copy of the region, so the handle still belongs to this method and
  // has to be deleted here.
  DeleteObject(rgn);
}

void THtmlRenderer::Body(const String& TagText) {
  // The tag's text after its name; picture names keep their case (a FILE://
  // path would not be found upper-cased; container names compare without
  // case anyway).
  String source = TagText.size() > 4 ? TagText.substr(4) : String();
  String upper = UpperCase(source);
  // Value is cut from source so that its case survives, and only its prefix is compared in upper
  // case. An IDX or system icon is drawn once in the corner, while a picture found by name or
  // address is tiled.
  auto background = [&](const char16_t* name, bool right) {
    auto v = Attr(upper, name, 10, &source);
    if (!v) return;
    String value = *v;
    String uv = UpperCase(value);
    if (std::size_t p = uv.find(u"IDX:"); p != String::npos) {
      Integer idx = HtmlStrToInt(value.substr(p + 4));
      // An index outside the list, or no list at all, draws nothing, and the return below still
      // keeps the value from being looked up as a picture name.
      if (Images && idx >= 0 && idx < Images->Count()) {
        Integer x = right ? TR.Right - Images->Width() : TR.Left;
        if (PrintMode) {
          TBitmap bmp;
          Images->GetBitmap(idx, &bmp);
          StretchDrawDIB(Canvas,
                         Rect(x, TR.Top, x + Integer(std::nearbyint(Images->Width() * ImageScale)),
                              TR.Top + Integer(std::nearbyint(Images->Height() * ImageScale))),
                         &bmp);
        } else {
          Images->Draw(Canvas, x, TR.Top, idx, true);
        }
      }
      return;
    }
    std::size_t ps = uv.find(u"SSYS:"), pl = uv.find(u"LSYS:");
    if (ps != String::npos || pl != String::npos) {
      TSize size{};
      Integer x = right ? TR.Right - (Images ? Images->Width() : 0) : TR.Left;
      DrawSystemIcon(Canvas, x, TR.Top, value.substr((ps != String::npos ? ps : pl) + 5), pl != String::npos, true,
                     PrintMode, ImageScale, size);
      return;
    }
    if (TGraphic* P = FindGraphic(value); P && !P->Empty()) TilePicture(P, right);
  };
  background(u"BACKGROUND", false);
  background(u"BGTOPLEFT", false);
  background(u"BGTOPRIGHT", true);
  if (auto v = Attr(upper, u"BGCOLOR", 5)) {
    TColor c1 = v->empty() ? clNone : ColorValue(*v);
    if (upper.find(u"BGCOLORTO") == String::npos) {
      FontBrushSave = BrushColorOrNone(Canvas);
      SetBrushColor(Canvas, c1);
      // Rectangle draws its outline with the pen, so the pen takes the fill colour for the moment
      // to avoid a visible frame.
      TColor pen = Canvas->Pen()->Color();
      Canvas->Pen()->SetColor(c1);
      Canvas->Rectangle(Outer.Left - 2, Outer.Top, Outer.Right, Outer.Bottom);
      Canvas->Pen()->SetColor(pen);
    } else {
      auto v2 = Attr(upper, u"BGCOLORTO", 5);
      TColor c2 = v2 && !v2->empty() ? ColorValue(*v2) : clNone;
      // Horizontal unless DIR says otherwise. The value comes from the upper-cased text, so a
      // lower-case "h" is accepted too.
      String dir = u"H";
      if (auto d = Attr(upper, u"DIR", 3); d && !d->empty()) dir = *d;
      Canvas->Pen()->SetColor(c1);
      FillHtmlGradient(Canvas, c1, c2, dir == u"H", Outer, 64, clNone);
      Canvas->Brush()->SetStyle(bsClear);
    }
  }
}

// Runs in both passes: the source decides IW and IH, the picture is drawn only when painting, and
// the common end does the hit test, the fit and the line extents. A source that yields no picture
// leaves both at 0 and takes no room.
void THtmlRenderer::Image(const String& TagText, const TRect& LineRect, bool Measuring, Integer& LineWidth,
                          Integer& LineHeight, Integer& TextRaise, bool& OverImageAnchor) {
  enum { Bottom, Middle, Top } place = Bottom;
  Integer offset = 0;
  Integer th = TextHeight(u"gh");
  String source = TagText.size() > 3 ? TagText.substr(3) : String();  // after "IMG"
  String upper = UpperCase(source);
  String src = Attr(upper, u"SRC", 4, &source).value_or(String());
  Integer W = 0, H = 0;
  // Zero means not given, which is also what a zero or negative number in the markup comes to.
  if (auto v = Attr(upper, u"WIDTH", 6)) W = Clamp(HtmlStrToInt(*v), 0, kMaxPictureSide);
  if (auto v = Attr(upper, u"HEIGHT", 7)) H = Clamp(HtmlStrToInt(*v), 0, kMaxPictureSide);
  if (auto v = Attr(upper, u"ALIGN", 6)) {
    if (*v == u"MIDDLE") place = Middle;
    if (*v == u"TOP") place = Top;
  }
  HDC dc = Canvas->Handle();
  Integer dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  // A device that reports no resolution is treated as 96 dpi, which makes the scaling below
  // neutral.
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  // Room is reserved in device pixels: at 120 dpi a width of 100 counts as 125. The product is
  // taken in 64 bits so that it cannot overflow before the division.
  auto scaleX = [&](Integer v) { return Integer(std::int64_t(v) * dpiX / 96); };
  auto scaleY = [&](Integer v) { return Integer(std::int64_t(v) * dpiY / 96); };
  // Places a picture lower than the text within the text height. With th 16 and h 10 the offset is
  // 0 for top, 3 for middle and 6 for bottom; a picture as tall as the text or taller starts at
  // the top of the line.
  auto offsetFor = [&](Integer h) {
    if (h >= th || place == Top) return 0;
    return place == Middle ? (th - h) / 2 : th - h;
  };
  bool painting = !Measuring;
  Integer IW = 0, IH = 0;
  String usrc = UpperCase(src);
  if (std::size_t p = usrc.find(u"IDX:"); p != String::npos) {
    Integer idx = HtmlStrToInt(src.substr(p + 4));
    if (Images && idx >= 0 && idx < Images->Count()) {
      IW = scaleX(Images->Width());
      IH = scaleY(Images->Height());
      offset = offsetFor(Images->Height());
      if (painting) {
        if (!PrintMode) {
          Images->Draw(Canvas, TR.Left, TR.Top + offset, idx, true);
        } else {
          TBitmap bmp;
          Images->GetBitmap(idx, &bmp);
          StretchDrawDIB(Canvas,
                         Rect(TR.Left, TR.Top, TR.Left + Integer(std::nearbyint(Images->Width() * ImageScale)),
                              TR.Top + Integer(std::nearbyint(Images->Height() * ImageScale))),
                         &bmp);
        }
      }
    }
  } else if (usrc.find(u"SSYS:") != String::npos || usrc.find(u"LSYS:") != String::npos) {
    bool large = usrc.find(u"LSYS:") != String::npos;
    std::size_t p = usrc.find(large ? u"LSYS:" : u"SSYS:");
    TSize size{};
    // Called when measuring as well, because the size of the icon comes back from here; the
    // painting argument tells the two cases apart.
    DrawSystemIcon(Canvas, TR.Left, TR.Top, src.substr(p + 5), large, painting, PrintMode, ImageScale, size);
    IW = scaleX(size.cx);
    IH = scaleY(size.cy);
  } else if (TGraphic* P = FindGraphic(src); P && !P->Empty()) {
    auto* hp = dynamic_cast<THTMLPicture*>(P);
    Integer pw = P->Width(), ph = P->Height();
    // A picture that measures nothing (undecodable bytes) takes no space and
    // draws nothing: its aspect ratio is undefined.
    if (pw > 0 && ph > 0) {
      // With one side given, the other follows the aspect ratio: a 200 by 100 picture with WIDTH
      // 50 becomes 50 by 25. With both given, the ratio is ignored.
      Integer w = pw, h = ph;
      if (W > 0 && H > 0) {
        w = W;
        h = H;
      } else if (W > 0) {
        w = W;
        h = Clamp(Integer(std::nearbyint(double(ph) * W / pw)), 0, kMaxPictureSide);
      } else if (H > 0) {
        w = Clamp(Integer(std::nearbyint(double(pw) * H / ph)), 0, kMaxPictureSide);
        h = H;
      }
      bool sized = W > 0 || H > 0;
      if (sized) {
        if (painting) {
          if (hp) hp->SetStretch(true);
          Canvas->StretchDraw(Rect(TR.Left, TR.Top, TR.Left + w, TR.Top + h), P);
        }
        IW = scaleX(w);
        IH = scaleY(h);
      } else {
        offset = offsetFor(ph);
        if (painting) {
          // A frame may cover only part of the picture, so the whole area is first cleared to the
          // page colour; otherwise pixels of the previous frame would remain around it.
          if (hp && hp->FrameCount() > 1) {
            TColor pen = Canvas->Pen()->Color(), brush = BrushColorOrNone(Canvas);
            Canvas->Pen()->SetColor(PageBackground);
            SetBrushColor(Canvas, PageBackground);
            Canvas->Rectangle(TR.Left, TR.Top, TR.Left + hp->MaxWidth(), TR.Top + hp->MaxHeight());
            Canvas->Pen()->SetColor(pen);
            SetBrushColor(Canvas, brush);
            Canvas->Draw(TR.Left + hp->FrameXPos(), TR.Top + hp->FrameYPos() + offset, P);
          } else {
            Canvas->Draw(TR.Left, TR.Top + offset, P);
          }
        }
        // Room is taken for MaxWidth and MaxHeight rather than for the frame being shown.
        IW = scaleX(hp ? hp->MaxWidth() : pw);
        IH = scaleY(hp ? hp->MaxHeight() : ph);
      }
    }
  }
  // Hit test.
  Integer dx = HitX - LineRect.Left;
  // LineWidth is still the left edge of the picture here, so this test has to come before the
  // width is added below. Both edges are excluded.
  if (LineWidth < dx && dx < LineWidth + IW && TR.Top < HitY && HitY < TR.Top + IH && InAnchor) {
    OverImageAnchor = true;
    AnchorValue = HRef;
    if (!Title.empty()) AnchorTitle = Title;
  }
  // Fit.
  Integer width = LineRect.Right - LineRect.Left;
  // A picture that would cross the right edge ends the line, and its tag is read again on the next
  // one: in a line of 200, 150 used plus 80 is too much. A picture as wide as the line or wider is
  // accepted where it stands, since no later line would hold it either.
  if (IW < width && LineWidth + IW > width) {
    Stop = true;
    return;
  }
  LineWidth += IW;
  TR.Left += IW;
  LineHeight = std::max(LineHeight, IH);
  if (upper.find(u"ALIGN") != String::npos) {
    if (upper.find(u"\"TOP") != String::npos)
      TextRaise = LineHeight - TextHeight(u"gh");
    else if (upper.find(u"\"MIDDLE") != String::npos)
      TextRaise = (LineHeight - TextHeight(u"gh")) / 2;
  }
  // With WRAP the picture does not stretch the line: the height falls back to that of the text and
  // the following lines run on beside it.
  if (upper.find(u"WRAP") != String::npos) {
    LineHeight = TextHeight(u"gh");
    TextRaise = 0;
  }
}

void THtmlRenderer::ListItem(const String& TagText, bool HasBracket, bool Measuring, Integer& LineWidth) {
  TColor bulletColor = clNone;
  String kind;
  if (HasBracket) {
    String upper = UpperCase(TagText.size() > 2 ? TagText.substr(2) : String());
    if (auto v = Attr(upper, u"TYPE", 4)) kind = *v;
    if (auto v = Attr(upper, u"COLOR", 5); v && !v->empty()) bulletColor = ColorValue(*v);
  }
  // A second item on the line starts the next line.
  if (ItemSeen) {
    // Nothing has been added to the width yet, so the tag can be left in the text and handled
    // again from the start on the next line.
    Stop = true;
    return;
  }
  ItemSeen = true;
  // The mark stands 12 pixels left of the item's text, and the pen makes up those 12 at the end.
  // At level 2 the mark is at 12 and the text starts at 24.
  LineWidth += ListLevel * 12;
  TR.Left += ListLevel * 12 - 12;
  // The counter of an ordered list advances only in here, so measuring a line does not use up its
  // number.
  if (!Measuring && !Hidden) {
    if (kind == u"SQUARE" || kind == u"CIRCLE") {
      TColor brush = BrushColorOrNone(Canvas);
      TColor c = bulletColor == clNone ? Canvas->Font()->Color() : bulletColor;
      Canvas->Pen()->SetColor(c);
      Canvas->Brush()->SetColor(c);
      Canvas->Brush()->SetStyle(bsSolid);
      if (kind == u"SQUARE")
        Canvas->Rectangle(TR.Left, TR.Top + 2, TR.Left + 8, TR.Top + 10);
      else
        Canvas->Ellipse(TR.Left, TR.Top + 2, TR.Left + 8, TR.Top + 10);
      SetBrushColor(Canvas, brush);
    } else if (kind.empty()) {
      TColor fontColor = Canvas->Font()->Color();
      if (bulletColor != clNone) Canvas->Font()->SetColor(bulletColor);
      String name = Canvas->Font()->Name();
      Canvas->Font()->SetName(u"Symbol");
      TRect r = TR;
      if (Ordered) {
        String s = IntToStr(ListCounter) + u". ";
        ++ListCounter;
        DrawRun(s, r, 0);
        // The 12 added at the end is taken off in advance, so the text follows the number directly
        // however many digits it has. The width must be taken before the font name is put back.
        TR.Left += TextWidth(s) - 12;
      } else {
        // Odd levels get the filled dot of the Symbol font and even levels a round letter, so
        // nested lists can be told apart.
        DrawRun(ListLevel % 2 == 1 ? String(u"\u00B7") : String(u"o"), r, 0);
      }
      Canvas->Font()->SetName(name);
      if (bulletColor != clNone) Canvas->Font()->SetColor(fontColor);
    }
    if (!kind.empty()) Canvas->Brush()->SetStyle(bsClear);
  }
  TR.Left += 12;
}

// Dispatches on the first letter of the name and, where several tags share it, on the second. The
// cursor is not moved here: RenderMiniHtml steps over the tag afterwards, unless Stop was set.
void THtmlRenderer::Tag(Cursor& T, const TRect& LineRect, bool Measuring, Integer& LineWidth, Integer& LineHeight,
                        Integer& TextRaise, Byte& Alignment, Integer& ParaIndent, bool& OverImageAnchor,
                        Integer& NextIndent) {
  bool painting = !Measuring;
  // Four characters must remain, the length of "</B>", for a tag to count as closing.
  bool closing = T.At(1) == u'/' && T.Remaining() > 3;
  std::size_t gt = T.Find(u'>');
  // Without a closing bracket the tag reaches to the end of the text; FONT, P and SPAN refuse to
  // act on such a tag.
  bool hasBracket = gt != String::npos;
  // The tag's text without its angle brackets, case kept.
  String tag = T.s->substr(T.pos + 1, (hasBracket ? gt : T.end) - T.pos - 1);
  String utag = UpperCase(tag);
  // For "</UL>" the tag text is "/UL", so the name starts at 1, letter is U and second is L.
  std::size_t n0 = closing ? 1 : 0;  // where the name starts in tag
  char16_t letter = Up(T.At(closing ? 2 : 1));
  char16_t second = n0 + 1 < utag.size() ? utag[n0 + 1] : u'\0';
  bool alone = second == u'\0' && hasBracket;  // "<B>", "</B>"
  auto after = [&](std::size_t nameLength) {  // the text after the name
    std::size_t at = n0 + nameLength;
    return at < tag.size() ? tag.substr(at) : String();
  };

  switch (letter) {
    case u'A':
      if (!closing) {
        SavedFont->SetColor(Canvas->Font()->Color());
        // Compared before the count is raised, because FocusLink counts from 0. The rectangle is
        // completed at the closing A or at the end of the line.
        if (painting && LinkCount == FocusLink) {
          FocusRect.Left = TR.Left;
          FocusRect.Top = TR.Top;
        }
        ++LinkCount;
        bool hot = Hot();
        if (hot && painting) {
          SetFontStyle(fsUnderline, true);
          // The hover colours touch neither the width nor the height of the text, so they are
          // applied only when painting.
          if (HoverColor != clNone) {
            AnchorBrushSave = BrushColorOrNone(Canvas);
            SetBrushColor(Canvas, HoverColor);
          }
          if (HoverFontColor != clNone) {
            AnchorFontSave = Canvas->Font()->Color();
            Canvas->Font()->SetColor(HoverFontColor);
          }
        }
        // The normal link colour gives way only when the hover font colour is defined and in force
        // for this very link; a selected text keeps its own colour throughout.
        if (!Selected && (HoverFontColor == clNone || HoverLink != LinkCount || !HoverEnabled))
          Canvas->Font()->SetColor(URLColor);
        String source = after(1), upper = UpperCase(source);
        if (auto v = Attr(upper, u"HREF", 4, &source)) {
          HRef = *v;
          InAnchor = true;
        }
        // Assigned even when absent, so that the title of an earlier link does not stick to this
        // one.
        Title = Attr(upper, u"TITLE", 5, &source).value_or(String());
        AnchorRect.Left = LineRect.Left + LineWidth;
        AnchorRect.Top = LineRect.Top;
      } else {
        if (Hot() && painting) {
          SetFontStyle(fsUnderline, false);
          if (HoverColor != clNone) SetBrushColor(Canvas, AnchorBrushSave);
          if (HoverFontColor != clNone) Canvas->Font()->SetColor(AnchorFontSave);
        }
        if (!Selected) Canvas->Font()->SetColor(SavedFont->Color());
        InAnchor = false;
        // If the link began on an earlier line, only its part on this line is reported: the top
        // differs, so the rectangle starts at the left edge of the current line.
        if (AnchorHit) {
          AnchorRect.Right = LineRect.Left + LineWidth;
          AnchorRect.Bottom = LineRect.Bottom;
          if (AnchorRect.Top != LineRect.Top) {
            AnchorRect.Left = LineRect.Left;
            AnchorRect.Top = LineRect.Top;
          }
          HoverRect = AnchorRect;
          MouseLink = LinkCount;
          AnchorHit = false;
        }
        // The tag has already been counted, hence the + 1. The rectangle is one text line high and
        // follows text that a picture has raised.
        if (LinkCount == FocusLink + 1) {
          FocusRect.Right = TR.Left;
          FocusRect.Bottom = TR.Bottom - TextRaise;
          FocusRect.Top = FocusRect.Bottom - TextHeight(u"gh");
          InflateRect(FocusRect, 1, 0);
          if (painting) Canvas->DrawFocusRect(FocusRect);
        }
      }
      break;
    case u'B':
      if (!closing) {
        if (alone)
          SetFontStyle(fsBold, true);
        else if (second == u'L') {
          // In the off phase the text is drawn in the page colour instead of being left out, so
          // the layout does not jump while it blinks.
          if (!BlinkVisible) Canvas->Font()->SetColor(PageBackground);
        } else if (second == u'O') {
          if (painting && !Selected) Body(tag);
        } else if (second == u'R') {
          EndOfLine = true;
          PlainText += u'\r';
        }
      } else {
        if (alone)
          SetFontStyle(fsBold, false);
        else
          Canvas->Font()->SetColor(SavedFont->Color());
      }
      break;
    case u'E':
      if (painting) ErrorMark = !closing;
      break;
    case u'F':
      if (!closing) {
        if (!hasBracket) break;
        FontBrushSave = BrushColorOrNone(Canvas);
        String upper = UpperCase(tag.size() > 4 ? tag.substr(4) : String());
        if (auto v = Attr(upper, u"FACE", 4)) Canvas->Font()->SetName(*v);
        // Colour does not influence the layout, so it waits for the painting pass, whereas face
        // and size are set in both passes because the widths depend on them.
        if (auto v = Attr(upper, u" COLOR", 6); v && !Selected && painting) {
          SavedFont->SetColor(Canvas->Font()->Color());
          if (!v->empty()) Canvas->Font()->SetColor(ColorValue(*v));
        }
        if (auto v = Attr(upper, u"BGCOLOR", 7); v && painting && !Selected && !v->empty())
          SetBrushColor(Canvas, ColorValue(*v));
        // `STYLE="font-size:12pt"` arrives as `FONT-SIZE:12PT"`. The 10 characters of "FONT-SIZE:"
        // are dropped and the number before "PT" is used; without "PT" the size stays as it is.
        // SIZE is looked at only when there is no STYLE.
        if (std::size_t p = upper.find(u"STYLE"); p != String::npos) {
          String s = UpperCase(AfterEqualsQuote(upper, p));
          if (s.find(u"FONT-SIZE:") != String::npos) s = s.size() > 10 ? s.substr(10) : String();
          if (std::size_t pt = s.find(u"PT"); pt != String::npos)
            Canvas->Font()->SetSize(Clamp(HtmlStrToInt(Trim(s.substr(0, pt))), 1, kMaxFontSize));
        } else if (std::size_t p = upper.find(u"SIZE"); p != String::npos) {
          Integer n = HtmlStrToInt(AfterEqualsQuote(upper, p));
          static const Integer sizes[] = {8, 10, 12, 14, 16};
          // 1 to 5 select from the table and any other number is taken as points: 3 gives 12, 9
          // gives 9 and 300 is cut to 200.
          Canvas->Font()->SetSize(Clamp(n >= 1 && n <= 5 ? sizes[n - 1] : n, 1, kMaxFontSize));
        }
      } else {
        Canvas->Font()->SetName(SavedFont->Name());
        Canvas->Font()->SetSize(SavedFont->Size());
        if (painting && !Selected) {
          Canvas->Font()->SetColor(SavedFont->Color());
          SetBrushColor(Canvas, FontBrushSave);
        }
      }
      break;
    case u'H':
      if (!closing) {
        if (second == u'I') {
          if (painting) {
            HiFontSave = Canvas->Font()->Color();
            HiBrushSave = BrushColorOrNone(Canvas);
            SetBrushColor(Canvas, clHighlight);
            Canvas->Font()->SetColor(clHighlightText);
          }
        } else if (second == u'R') {
          EndOfLine = true;
          if (painting) {
            String source = after(2), upper = UpperCase(source);
            String v = Attr(upper, u"COLOR", 5, &source).value_or(String());
            TColor c = v.empty() ? TColor(0) : ColorValue(v);
            TColor pen = Canvas->Pen()->Color();
            Canvas->Pen()->SetColor(c);
            Canvas->MoveTo(LineRect.Left, TR.Bottom + 1);
            Canvas->LineTo(LineRect.Right, TR.Bottom + 1);
            Canvas->Pen()->SetColor(pen);
          }
        }
      } else if (painting) {
        Canvas->Font()->SetColor(HiFontSave);
        SetBrushColor(Canvas, HiBrushSave);
      }
      break;
    case u'I':
      if (!closing) {
        if (alone)
          SetFontStyle(fsItalic, true);
        else if (second == u'N') {
          String upper = UpperCase(after(2));
          Integer v = 0;
          if (auto x = Attr(upper, u"X", 2); x && TryStrToInt(*x, v)) {
            v = Clamp(v, 0, kMaxOffset);
            // IND moves the pen forward only: at 30 an X of 100 moves it to 100, at 120 it has no
            // effect. The distance counts from the page edge, not from the start of an aligned
            // line.
            if (LineWidth < v) {
              LineWidth = v;
              TR.Left = Outer.Left + v;
            }
          }
        } else if (second == u'M') {
          Image(tag, LineRect, Measuring, LineWidth, LineHeight, TextRaise, OverImageAnchor);
        }
      } else {
        SetFontStyle(fsItalic, false);
      }
      break;
    case u'L':
      if (!closing)
        ListItem(tag, hasBracket, Measuring, LineWidth);
      else
        EndOfLine = true;
      break;
    case u'O':
      if (!closing) {
        if (second == u'L') {
          ++ListLevel;
          // A list opened in the middle of a line ends that line, while one opened at its start
          // does not, which avoids an empty line before the list.
          if (LineWidth > 0) EndOfLine = true;
          Ordered = true;
          ListCounter = 1;
        } else if (second == u'F') {
          String upper = UpperCase(after(2));
          Integer v = Clamp(HtmlStrToInt(Attr(upper, u"X", 2).value_or(String())), 0, kMaxOffset);
          // The offset applies to this line and, through NextIndent, to the following ones as
          // well, until another tag changes it.
          NextIndent = v;
          TR.Left = Outer.Left + v;
          LineWidth = v;
        }
      } else {
        // With no list open the tag resets the indent instead, so ListLevel never falls below 0
        // here.
        if (alone || ListLevel == 0) {
          NextIndent = 0;
        } else {
          --ListLevel;
          if (painting) Ordered = false;
        }
      }
      break;
    case u'P':
      if (!closing) {
        if (!hasBracket) break;
        String upper = UpperCase(tag.size() > 1 ? tag.substr(1) : String());
        if (auto v = Attr(upper, u"ALIGN", 5)) {
          // 0 is left, 1 right and 2 centred. The measuring pass sets the value before
          // DrawHtmlText places the line, so the tag already governs the line it stands on.
          if (v->find(u"RIGHT") != String::npos) Alignment = 1;
          if (v->find(u"LEFT") != String::npos) Alignment = 0;
          if (v->find(u"CENTER") != String::npos) Alignment = 2;
        }
        if (auto v = Attr(upper, u"INDENT", 6)) ParaIndent = Clamp(HtmlStrToInt(*v), -kMaxOffset, kMaxOffset);
        if (auto v = Attr(upper, u"BGCOLOR", 5); v && !Selected) {
          TColor c1 = v->empty() ? clNone : ColorValue(*v);
          if (upper.find(u"BGCOLORTO") == String::npos) {
            if (painting) {
              // This line is filled here. ParaBand makes RenderMiniHtml fill the following lines
              // with the brush still in place, until the closing P.
              ParaBand = true;
              ParaBrushSave = BrushColorOrNone(Canvas);
              SetBrushColor(Canvas, c1);
              TColor pen = Canvas->Pen()->Color();
              Canvas->Pen()->SetColor(c1);
              Canvas->Rectangle(Outer.Left, LineRect.Top, Outer.Right, LineRect.Bottom);
              Canvas->Pen()->SetColor(pen);
            }
          } else if (painting) {
            auto v2 = Attr(upper, u"BGCOLORTO", 5);
            TColor c2 = v2 && !v2->empty() ? ColorValue(*v2) : clNone;
            ParaBand = true;
            Canvas->Pen()->SetColor(c1);
            FillHtmlGradient(Canvas, c1, c2, true, Rect(Outer.Left, LineRect.Top, Outer.Right, LineRect.Bottom + 2),
                             64, clNone);
            Canvas->Brush()->SetStyle(bsClear);
          }
        }
      } else {
        EndOfLine = true;
        ParaBand = false;
        if (painting) {
          // Reset only when painting: after the measuring pass DrawHtmlText still needs the
          // alignment to place the line that this tag closes.
          Alignment = 0;
          if (!Selected) SetBrushColor(Canvas, ParaBrushSave);
        }
      }
      break;
    case u'R':
      if (!closing) {
        String source = after(1), upper = UpperCase(source);
        Integer angle = HtmlStrToInt(Attr(upper, u"A", 2, &source).value_or(String()));
        // A second rotation replaces the first one; the font is never
        // rotated twice over.
        EndRotation();
        SelectRotatedFont(Canvas, angle, KeptOrientation);
        Rotated = true;
      } else {
        EndRotation();
      }
      break;
    case u'S':
      if (!closing) {
        if (alone || second == u'T')
          SetFontStyle(fsStrikeOut, true);
        else if (second == u'H')
          Shadow = true;
        else if (second == u'P') {
          if (!hasBracket) break;
          String upper = UpperCase(tag.size() > 4 ? tag.substr(4) : String());
          if (std::size_t p = upper.find(u"STYLE"); p != String::npos) {
            String s = AfterEqualsQuote(upper, p);
            // Drops the 17 characters of "BACKGROUND-COLOR:". Only a value that starts with "#" is
            // taken; colour names have no effect here.
            if (s.find(u"BACKGROUND-COLOR:") != String::npos) s = s.size() > 17 ? s.substr(17) : String();
            if (!s.empty() && s[0] == u'#') {
              FontBrushSave = BrushColorOrNone(Canvas);
              SetBrushColor(Canvas, HexColorToColor(s));
            }
          }
        } else if (utag == u"SUB")
          Subscript = true;
        else if (utag == u"SUP")
          Superscript = true;
      } else {
        if (second == u'T')
          SetFontStyle(fsStrikeOut, false);
        else if (second == u'U') {
          Subscript = false;
          Superscript = false;
        } else if (second == u'P') {
          SetBrushColor(Canvas, FontBrushSave);
          Canvas->Brush()->SetStyle(bsClear);
        } else if (second == u'H')
          Shadow = false;
        else
          SetFontStyle(fsStrikeOut, false);
      }
      break;
    case u'U':
      if (!closing) {
        if (alone)
          SetFontStyle(fsUnderline, true);
        else {
          // Any opening U tag other than the plain one counts as an unordered list.
          ++ListLevel;
          if (LineWidth > 0) EndOfLine = true;
          Ordered = false;
        }
      } else {
        if (alone || ListLevel == 0)
          SetFontStyle(fsUnderline, false);
        else
          --ListLevel;
      }
      break;
    case u'Z':
      Hidden = !closing;
      break;
    default:
      break;
  }
}

// Handles one line, alternating between a text run and the tag behind it. When measuring, it
// decides where the line breaks, advances T and collects the consumed markup in LineText; the
// second pass reads that string back with a rectangle that is already aligned.
void THtmlRenderer::RenderMiniHtml(Cursor& T, TRect LineRect, bool Measuring, Integer& LineWidth, Integer& LineHeight,
                                   Integer& SubExtra, Integer& SupExtra, Integer& TextRaise, Byte& Alignment,
                                   Integer& ParaIndent, bool& OverTextAnchor, bool& OverImageAnchor,
                                   Integer StartIndent, Integer& NextIndent, String& LineText) {
  LineText.clear();
  // In the second pass SubExtra is known from the first, so the text stands higher by the room the
  // subscripts need below it.
  LineRect.Bottom -= SubExtra;
  LineWidth = 0;
  Integer trailingBlank = 0;
  EndOfLine = Stop = ItemSeen = false;
  OverTextAnchor = OverImageAnchor = false;
  Title.clear();
  TR = LineRect;
  // The indent shifts the pen only when painting; while measuring, it is taken off the available
  // width instead.
  if (!Measuring) TR.Left += StartIndent;

  // Continues the background of a paragraph opened on an earlier line, over the full page width
  // and before any text is drawn on it.
  if (!Measuring && ParaBand) {
    TColor pen = Canvas->Pen()->Color();
    Canvas->Pen()->SetColor(Canvas->Brush()->Color());
    Canvas->Rectangle(Outer.Left, LineRect.Top, Outer.Right, LineRect.Top + LineHeight);
    Canvas->Pen()->SetColor(pen);
  }

  const UINT plainFlags = DrawFlags & ~UINT(DT_EXTERNALLEADING);
  while (!T.Empty() && !EndOfLine && !Stop) {
    // The next run: a word with its trailing blank, or all text up to a tag.
    std::size_t L = T.FindTag();
    // Without word wrap, blanks do not end a run, so the line breaks only at tags that ask for it.
    // With it, "Hello big <B>" is read as "Hello " and "big ", each with its blank.
    std::size_t B = WordWrap ? T.Find(u' ') : String::npos;
    std::size_t runEnd;
    if (L == String::npos || (B != String::npos && B < L))
      runEnd = B != String::npos ? B + 1 : T.end;
    else
      runEnd = L;
    std::size_t n = runEnd - T.pos;
    if (n > 0) {
      String run = T.s->substr(T.pos, n);
      // Decoded only now, after splitting at blanks and tags, so "&lt;B&gt;" shows as text instead
      // of acting as a tag and "&nbsp;" does not allow a line break. Only the copy in run changes;
      // the source keeps its entities.
      if (run.find(u'&') != String::npos) {
        while (ReplaceFirstIgnoreCase(u"&nbsp;", u" ", run) || ReplaceFirstIgnoreCase(u"&lt;", u"<", run) ||
               ReplaceFirstIgnoreCase(u"&gt;", u">", run)) {
        }
      }
      Integer h = TextHeight(run);
      // Subscripts and superscripts reserve a quarter of the run's height below and above the
      // line; the largest one on the line counts.
      if (Subscript) SubExtra = std::max(SubExtra, h / 4);
      if (Superscript) SupExtra = std::max(SupExtra, h / 4);
      LineHeight = std::max(LineHeight, h);
      PlainText += run;
      if (Hidden) {
        // Hidden text is passed over without joining LineText, so the second pass finds nothing
        // between the Z tags.
        T.pos += n;
      } else {
        Integer w = 0;
        if (Measuring) {
          TR = LineRect;
          DrawRun(run, TR, DrawFlags | DT_CALCRECT);
          w = TR.Right - TR.Left;
          LineWidth += w;
          Integer dx = HitX - TR.Left;
          // The run covers LineWidth - w to LineWidth from the start of the line: with 80 reached
          // and a run of 30, an x from 50 to 80 hits it.
          if (InAnchor && LineWidth - w <= dx && dx <= LineWidth) {
            OverTextAnchor = true;
            if (HitY > TR.Top) {
              AnchorValue = HRef;
              AnchorTitle = Title;
              AnchorHit = true;
            }
          }
        } else {
          // Superscript, subscript and raised text are all placed by moving the bottom edge; the
          // line's own top and bottom are put back after the run.
          if (Superscript) TR.Bottom -= SupExtra;
          if (Subscript) TR.Bottom += SubExtra;
          TR.Bottom -= TextRaise;
          if (Shadow) {
            // The shadow goes first so that the text covers it, and the offset is then undone
            // exactly, because TR also places the text.
            OffsetRect(TR, ShadowOffset, ShadowOffset);
            TColor c = Canvas->Font()->Color();
            Canvas->Font()->SetColor(ShadowColor);
            TRect sr = TR;
            DrawRun(run, sr, plainFlags);
            OffsetRect(TR, -ShadowOffset, -ShadowOffset);
            Canvas->Font()->SetColor(c);
          }
          TRect draw = TR;
          // Slanted letters lean out of their measured width, and the extra 2 pixels keep the last
          // one from being cut off. The copy is taken before TR shrinks to the measured text, so
          // drawing still has the rest of the line.
          if (Canvas->Font()->Style().Contains(fsItalic)) draw.Right += 2;
          Integer oldRight = TR.Right;
          DrawRun(run, TR, DrawFlags | DT_CALCRECT);
          w = TR.Right - TR.Left;
          if (WordWrap || TR.Left < LineRect.Right - TextWidth(u"l")) DrawRun(run, draw, plainFlags);
          if (InAnchor && LinkCount == FocusLink + 1) AnchorTitle = HRef;
          if (ErrorMark) {
            TColor pen = Canvas->Pen()->Color();
            Integer penWidth = Canvas->Pen()->Width();
            Canvas->Pen()->SetColor(0x0000FF);
            Canvas->Pen()->SetWidth(1);
            Integer x = TR.Left & ~1;
            // The phase follows from the absolute x, so the waves of neighbouring runs join. From
            // x = 8 the line goes from Bottom + 1 to Bottom - 1 at 10 and back at 12; a run
            // starting at 10 begins at Bottom - 1 as well.
            Integer phase = x % 4 == 0 ? 2 : 0;
            Canvas->MoveTo(x, LineRect.Bottom + phase - 1);
            while (x < TR.Right) {
              phase = 2 - phase;
              Canvas->LineTo(x + 2, LineRect.Bottom + phase - 1);
              x += 2;
            }
            Canvas->Pen()->SetColor(pen);
            Canvas->Pen()->SetWidth(penWidth);
          }
          if (DrawFlags & DT_RTLREADING) {
            Integer runLeft = TR.Left, runRight = TR.Right;
            // In right-to-left reading the left edge stays and the right edge gives way by the
            // width of the run: from 300, a run of 50 leaves 250 for the next one.
            TR.Right = oldRight - runRight + runLeft;
          } else {
            TR.Left = TR.Right;
            TR.Right = LineRect.Right;
          }
          TR.Top = LineRect.Top;
          TR.Bottom = LineRect.Bottom;
        }
        Integer avail = LineRect.Right - LineRect.Left - StartIndent;
        // With 200 available, a run of 40 that brings the line to 210 is refused and the width
        // goes back to 170. A run as wide as the line is accepted, because it would not fit on a
        // later line either and would never be consumed.
        bool fits = LineWidth < avail || w >= avail;
        if (fits || !WordWrap) {
          // The original characters are kept, entities included, so that the second pass splits
          // and decodes them the same way.
          LineText.append(*T.s, T.pos, n);
          T.pos += n;
          // Only a real blank counts: after decoding an entity the run is shorter than n, so a
          // final "&nbsp;" keeps its width. Taking the blank off after the loop lets aligned lines
          // end at their last letter.
          trailingBlank = run.size() == n && run.back() == u' ' ? TextWidth(u" ") : 0;
        } else {
          EndOfLine = true;
          LineWidth -= w;
        }
      }
    }
    // Two characters are too few for a tag, so such a rest is dropped; otherwise the loop would
    // find the same "<" again.
    if (T.At(0) == u'<' && T.Remaining() <= 2) T.pos = T.end;
    if (!EndOfLine && !T.Empty() && T.At(0) == u'<') {
      Tag(T, LineRect, Measuring, LineWidth, LineHeight, TextRaise, Alignment, ParaIndent, OverImageAnchor,
          NextIndent);
      if (!Stop) {
        std::size_t gt = T.Find(u'>');
        if (gt != String::npos) {
          // The tag joins LineText too, so the second pass repeats the same changes of font and
          // state.
          LineText.append(*T.s, T.pos, gt + 1 - T.pos);
          T.pos = gt + 1;
        } else {
          T.pos = T.end;
        }
      }
    }
  }

  LineWidth -= trailingBlank;
  // The widest line plus 2, whatever order the lines come in.
  if (LineWidth > 0 && XSize < LineWidth + 2) XSize = LineWidth + 2;
  // The focused link goes on past this line: its part here is framed now, and the rectangle is set
  // up to continue at the left edge of the next line.
  if (!Measuring && InAnchor && LinkCount - 1 == FocusLink) {
    FocusRect.Right = TR.Left;
    FocusRect.Bottom = TR.Bottom;
    InflateRect(FocusRect, 1, 0);
    Canvas->DrawFocusRect(FocusRect);
    FocusRect.Left = LineRect.Left + 1;
    FocusRect.Top = FocusRect.Bottom;
  }
  // A rotation never outlives its pass: an unclosed or line-spanning R
  // leaves the font as the line found it.
  EndRotation();
}

// Font snapshots are taken and put back twice per line; a font that is
// already equal is left alone, so the canvas does not make its font anew.
void Copy(TFont* To, TFont* From) {
  // A property missing from this comparison is not copied when it is the only one that differs, so
  // whatever the markup can change has to be listed.
  if (To->Name() == From->Name() && To->Height() == From->Height() && To->Style() == From->Style() &&
      To->Color() == From->Color() && To->Orientation() == From->Orientation() && To->Pitch() == From->Pitch() &&
      To->Charset() == From->Charset() && To->Quality() == From->Quality())
    return;
  To->Assign(From);
}

}  // namespace

// The result tells whether the hit point lies on a link. It is set only after the second pass, so
// MeasureOnly always returns false, and text links are detected only with HitTestOnly because a
// painting pass reports image links alone.
bool DrawHtmlText(TCanvas* Canvas, const String& Text, const TRect& Rect, TCustomImageList* Images, Integer HitX,
                  Integer HitY, Integer FocusLink, Integer HoverLink, Integer ShadowOffset, bool HitTestOnly,
                  bool MeasureOnly, bool PrintMode, bool Selected, bool BlinkVisible, bool HoverEnabled,
                  bool WordWrap, Double ImageScale, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, String& AnchorValue, String& PlainText, String& AnchorTitle, Integer& XSize,
                  Integer& YSize, Integer& LinkCount, Integer& MouseLink, TRect& HoverRect,
                  THTMLPictureCache* PictureCache, TPictureContainer* PictureContainer, Integer LineSpacing,
                  Integer BiDiMode) {
  // Set before the canvas is tested, so they are defined even on the early return. AnchorValue and
  // HoverRect are not reset and keep the caller's contents unless a link is hit.
  XSize = YSize = LinkCount = 0;
  PlainText.clear();
  AnchorTitle.clear();
  MouseLink = -1;
  if (!Canvas) return false;

  THtmlRenderer r(THtmlParams{Canvas,      Images,       HitX,         HitY,         FocusLink,      HoverLink,
                  ShadowOffset, HitTestOnly, MeasureOnly,  PrintMode,    Selected,       BlinkVisible,
                  HoverEnabled, WordWrap,    ImageScale,   URLColor,     HoverColor,     HoverFontColor,
                  ShadowColor,  AnchorValue, PlainText,    AnchorTitle,  XSize,          YSize,
                  LinkCount,    MouseLink,   HoverRect,    PictureCache, PictureContainer});

  // What the caller gets back exactly: font, pen, brush and background mode.
  TFont entryFont;
  entryFont.Assign(Canvas->Font());
  TPen entryPen;
  entryPen.Assign(Canvas->Pen());
  TBrush entryBrush;
  entryBrush.Assign(Canvas->Brush());
  int entryBkMode = 0;
  // Stays false if obtaining the handle throws; the background mode was then never read and must
  // not be put back.
  bool haveDC = false;

  bool result = false;
  try {
    HDC dc = Canvas->Handle();
    entryBkMode = GetBkMode(dc);
    haveDC = true;
    r.Outer = Rect;
    TRect lineRect = Rect;
    Copy(r.SavedFont.get(), Canvas->Font());
    // Each pass keeps its own font and SavedFont from line to line. They drift apart because
    // several colours are set only when painting.
    TFont measureFont, measureSaved, paintFont, paintSaved;
    Copy(&measureFont, Canvas->Font());
    Copy(&measureSaved, Canvas->Font());
    Copy(&paintFont, Canvas->Font());
    Copy(&paintSaved, Canvas->Font());

    // Has to be read before the brush is cleared on the next line, since blinking text and picture
    // frames need the original page colour.
    r.PageBackground = Canvas->Brush()->Color();
    SetBrushColor(Canvas, clNone);
    SetBkMode(dc, TRANSPARENT);

    UINT flags = UINT(BiDiDrawTextFlags(0x268, BiDiMode));
    if (Text.find(u" & ") != String::npos) flags |= DT_NOPREFIX;
    if (!WordWrap) flags |= DT_END_ELLIPSIS;
    r.DrawFlags = flags;

    // A private copy, as the text is rewritten below. Cursor points into it, so it must not change
    // once cur has been made.
    String text = Text;
    if (text.find(u'&') != String::npos) DecodeEntities(text);
    text = ConvertLineBreaks(UnwrapHashTags(text), true);

    Cursor cur{&text, 0, text.size()};
    Integer indent = 0, nextIndent = 0;
    // Both passes meet the same tags, so the second one starts counting again from these. If
    // measuring a first line with two links takes LinkCount to 2, it is set back to 0 and painting
    // counts to 2 again.
    Integer paintLinkCount = 0, paintListLevel = 0;
    Byte alignment = 0;
    Integer paraIndent = 0;
    String lineText;
    while (!cur.Empty()) {
      Copy(Canvas->Font(), &measureFont);
      Copy(r.SavedFont.get(), &measureSaved);
      // State the measuring pass may change and the second pass must find as it was at the start
      // of the line, for instance when a link opened earlier closes here.
      bool inAnchor = r.InAnchor, shadow = r.Shadow;
      String href = r.HRef;
      Integer subExtra = 0, supExtra = 0, textRaise = 0;
      // Subscript and superscript do not carry over to the next line, unlike the link, shadow and
      // list state.
      r.Subscript = r.Superscript = false;
      Integer h0 = Canvas->TextHeight(u"gh");
      // A line is at least one text line high, so one that holds only a break still takes up
      // space.
      Integer lineHeight = h0;
      while (cur.pos < cur.end && (*cur.s)[cur.pos] <= u' ') ++cur.pos;
      while (cur.end > cur.pos && (*cur.s)[cur.end - 1] <= u' ') --cur.end;

      std::size_t before = cur.pos;
      Integer lineWidth = 0;
      bool overText = false, overImage = false;
      nextIndent = indent;
      r.RenderMiniHtml(cur, lineRect, true, lineWidth, lineHeight, subExtra, supExtra, textRaise, alignment,
                       paraIndent, overText, overImage, indent, nextIndent, lineText);
      // Every line consumes something, whatever the markup.
      if (cur.pos == before && !cur.Empty()) ++cur.pos;

      r.InAnchor = inAnchor;
      r.HRef = href;
      r.Shadow = shadow;
      Copy(&measureFont, Canvas->Font());
      Copy(&measureSaved, r.SavedFont.get());

      lineHeight += LineSpacing;
      TRect paint = lineRect;
      // With a rectangle from 0 to 200 and a line of 120, right alignment starts at 80 and
      // centring at 40. A line wider than the rectangle stays at the left edge.
      if (alignment == 1) {
        if (paint.Right - lineWidth > paint.Left) paint.Left = paint.Right - lineWidth;
      } else if (alignment == 2) {
        if (paint.Right - paint.Left - lineWidth > 0) paint.Left += (paint.Right - paint.Left - lineWidth) / 2;
      }
      paint.Left += paraIndent;
      paint.Bottom = paint.Top + lineHeight + subExtra + supExtra;

      if (!MeasureOnly) {
        Copy(Canvas->Font(), &paintFont);
        Copy(r.SavedFont.get(), &paintSaved);
        LinkCount = paintLinkCount;
        r.ListLevel = paintListLevel;
        Cursor line{&lineText, 0, lineText.size()};
        String consumed;
        Integer width2 = 0;
        // HitTestOnly is passed as Measuring, so a hit test measures the line again in its aligned
        // place. Both flags are cleared at the start of the pass, so the test below uses the
        // answer of this one.
        r.RenderMiniHtml(line, paint, HitTestOnly, width2, lineHeight, subExtra, supExtra, textRaise, alignment,
                         paraIndent, overText, overImage, indent, nextIndent, consumed);
        paintLinkCount = LinkCount;
        paintListLevel = r.ListLevel;
        Integer gh = Canvas->TextHeight(u"gh");
        // The pass has checked x and only the top for text, so the y range is narrowed here: with
        // a bottom of 40, a raise of 12 and text 16 high, y must lie between 12 and 28.
        if ((overText && paint.Bottom - textRaise - gh < HitY && HitY < paint.Bottom - textRaise) || overImage)
          result = true;
        Copy(&paintFont, Canvas->Font());
        Copy(&paintSaved, r.SavedFont.get());
      }

      indent = nextIndent;
      Integer advance = lineHeight + subExtra + supExtra;
      lineRect.Top += advance;
      YSize += advance;
      // Ends the drawing when another text line would cross the bottom: with a bottom of 100 and
      // text 16 high, a top of 90 is too low. Standing at the end of the loop, it lets the first
      // line through in any case. Measuring goes on, to find the full height.
      if (h0 + lineRect.Top > Rect.Bottom && !MeasureOnly) break;
    }
    if (YSize == 0) YSize = Canvas->TextHeight(u"gh");
  } catch (...) {
    // Nothing leaves a paint; what was drawn stays.
  }
  // Comes before the fonts are restored and also covers an exception thrown in the middle of a
  // rotated run.
  r.EndRotation();
  Canvas->Font()->Assign(&entryFont);
  Canvas->Pen()->Assign(&entryPen);
  Canvas->Brush()->Assign(&entryBrush);
  if (haveDC) {
    SetBkMode(Canvas->Handle(), entryBkMode);
    // Repeated for the case where an exception ended the layout before any height was added; the
    // caller then still gets the height of one line.
    if (YSize == 0) YSize = Canvas->TextHeight(u"gh");
  }
  return result;
}
