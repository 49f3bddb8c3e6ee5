// Small routines of the mini-HTML renderer: colours and numbers from markup,
// searching, preparing the text, and drawing helpers.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>

#include "classlib/SysUtils.h"
#include "platform/GdiIcons.h"
#include "platform/ShellInfo.h"
#include "ui/foundation/html/MiniHtml.h"

// BiDiDrawTextFlags returns its flags unchanged while this is false, so right-to-left handling
// stays off until some code sets it.
bool SysLocaleMiddleEast = false;

namespace {
// Folds only a to z and leaves other characters alone, so searches and hex digits do not depend on
// the locale.
char16_t UpperChar(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }
}  // namespace

// The comparison is exact and the table is in lower case, so callers must pass the name already
// lower-cased. Values keep red in the lowest byte: clred is 0x0000FF and clnavy, a dark blue, is
// 0x800000. The entries from clbackground on have 0xFF in the top byte and are not plain channel
// values; FillHtmlGradient puts its colours through ColorToRGB before splitting them.
TColor ColorFromHtmlName(const String& Name) {
  static const struct {
    const char16_t* name;
    TColor value;
  } table[] = {
      {u"clred", 0x0000FF},
      {u"clblack", 0x000000},
      {u"clblue", 0xFF0000},
      {u"clgreen", 0x008000},
      {u"claqua", 0xFFFF00},
      {u"clyellow", 0x00FFFF},
      {u"clfuchsia", 0xFF00FF},
      {u"clwhite", 0xFFFFFF},
      {u"cllime", 0x00FF00},
      {u"clsilver", 0xC0C0C0},
      {u"clgray", 0x808080},
      {u"clolive", 0x008080},
      {u"clnavy", 0x800000},
      {u"clpurple", 0x800080},
      {u"clteal", 0x808000},
      {u"clmaroon", 0x000080},
      {u"clbackground", TColor(0xFF000001)},
      {u"clactivecaption", TColor(0xFF000002)},
      {u"clinactivecaption", TColor(0xFF000003)},
      {u"clmenu", TColor(0xFF000004)},
      {u"clwindow", TColor(0xFF000005)},
      {u"clwindowframe", TColor(0xFF000006)},
      {u"clmenutext", TColor(0xFF000007)},
      {u"clwindowtext", TColor(0xFF000008)},
      {u"clcaptiontext", TColor(0xFF000009)},
      {u"clactiveborder", TColor(0xFF00000A)},
      {u"clinactiveborder", TColor(0xFF00000B)},
      {u"clappworkspace", TColor(0xFF00000C)},
      {u"clhighlight", TColor(0xFF00000D)},
      {u"clhighlighttext", TColor(0xFF00000E)},
      {u"clbtnface", TColor(0xFF00000F)},
      {u"clbtnshadow", TColor(0xFF000010)},
      {u"clgraytext", TColor(0xFF000011)},
      {u"clbtntext", TColor(0xFF000012)},
      {u"clinactivecaptiontext", TColor(0xFF000013)},
      {u"clbtnhighlight", TColor(0xFF000014)},
      {u"cl3ddkshadow", TColor(0xFF000015)},
      {u"cl3dlight", TColor(0xFF000016)},
      {u"clinfotext", TColor(0xFF000017)},
      {u"clinfobk", TColor(0xFF000018)},
  };
  for (const auto& e : table)
    if (Name == e.name) return e.value;
  // An unknown name gives 0, the same value as clblack, so a caller cannot tell the two apart.
  return 0;
}

// Digits are not checked: any character counts by its distance from "A" or
// "0", so lower-case and other letters give other values. Wide characters
// give large ones; the sums wrap in 32 bits instead of overflowing.
Integer HexPairToInt(const String& Text) {
  // Fewer than two characters give 0; characters after the second are ignored.
  if (Text.size() < 2) return 0;
  auto d = [](char16_t c) { return c >= u'A' ? std::uint32_t(c) - u'A' + 10 : std::uint32_t(c) - u'0'; };
  // "1F" gives 16 * 1 + 15 = 31.
  return Integer(16 * d(Text[0]) + d(Text[1]));
}

// Expects a form such as "#RRGGBB". The first character is skipped without a check, and the pairs
// start at positions 1, 3 and 5. "#FF8000" gives red 255, green 128 and blue 0, so the result is
// 255 + 256 * 128 = 0x0080FF, with the byte order turned round.
TColor HexColorToColor(const String& Text) {
  auto pair = [&](std::size_t at) {
    // A pair past the end counts as 0, and so does a lone last digit, because HexPairToInt wants
    // two characters. "#F00" therefore gives red 0xF0 and nothing else.
    return at < Text.size() ? std::uint32_t(HexPairToInt(Text.substr(at, 2))) : std::uint32_t(0);
  };
  const std::uint32_t r = pair(1), g = pair(3), b = pair(5);
  return TColor(r + 256 * g + 65536 * b);
}

// Reads leading blanks, one optional sign, an optional hex prefix ($, x or 0x) and then digits up
// to the first character that does not fit. "12px" gives 12, "$1F" gives 31, and text without
// digits gives 0.
Integer HtmlStrToInt(const String& Text) {
  std::size_t i = 0, n = Text.size();
  while (i < n && Text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (Text[i] == u'-' || Text[i] == u'+')) negative = Text[i++] == u'-';
  int base = 10;
  if (i < n && Text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i < n && (Text[i] == u'x' || Text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && Text[i] == u'0' && (Text[i + 1] == u'x' || Text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Saturating: markup may carry any number of digits.
  std::int64_t value = 0;
  // Stays true only if there is at least one character after the prefix and all of them are digits
  // of the base.
  bool whole = i < n;
  for (; i < n; ++i) {
    char16_t c = UpperChar(Text[i]);
    int d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (base == 16 && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else {
      whole = false;
      break;
    }
    // The cap is applied after each digit, so value * base + d stays far inside 64 bits however
    // long the number is. "99999999999" ends as 2147483647.
    value = std::min<std::int64_t>(value * base + d, INT32_MAX);
  }
  // The sign counts only when the text was read to its end: "-12" gives -12, but "-12px" gives 12.
  if (negative && whole) value = -value;
  return Integer(value);
}

// Returns a position counted from 1, with 0 for not found: "<br>" in "ab<BR>" gives 3.
// ReplaceFirstIgnoreCase relies on this numbering.
Integer PosIgnoreCase(const String& Pattern, const String& Text) {
  // Without the test for an empty pattern the loop would report a match at position 1.
  if (Pattern.empty() || Pattern.size() > Text.size()) return 0;
  for (std::size_t i = 0; i + Pattern.size() <= Text.size(); ++i) {
    std::size_t k = 0;
    while (k < Pattern.size() && UpperChar(Text[i + k]) == UpperChar(Pattern[k])) ++k;
    if (k == Pattern.size()) return Integer(i + 1);
  }
  return 0;
}

// The case-sensitive counterpart of PosIgnoreCase. The same 1-based result is both stored in
// Position and returned, so a caller can test and keep it in one expression. An empty pattern
// counts as not found, although find would place it at the start.
Integer VarPos(const String& Pattern, const String& Text, Integer& Position) {
  std::size_t p = Pattern.empty() ? String::npos : Text.find(Pattern);
  Position = p == String::npos ? 0 : Integer(p + 1);
  return Position;
}

// Replaces one match per call. A caller that loops until this returns false must use a replacement
// that does not itself contain the pattern, or the loop will not end.
bool ReplaceFirstIgnoreCase(const String& Pattern, const String& Replacement, String& Text) {
  Integer p = PosIgnoreCase(Pattern, Text);
  if (p == 0) return false;
  Text.replace(std::size_t(p - 1), Pattern.size(), Replacement);
  return true;
}

// Drops the "<" of each "<#" and the next ">" after it, keeping the "#": "a<#b>c" becomes "a#bc".
// If no ">" follows, only the "<" goes.
String UnwrapHashTags(const String& Text) {
  String s = Text;
  // A removal can only make a new "<#" at or after the character before it,
  // so the search goes on from there instead of from the start.
  std::size_t from = 0;
  for (;;) {
    std::size_t p = s.find(u"<#", from);
    if (p == String::npos) break;
    s.erase(p, 1);
    std::size_t gt = s.find(u'>', p);
    if (gt != String::npos) s.erase(gt, 1);
    // Stepping back one character catches a "<" that now stands before the "#". In "<<#x>" the
    // first pass leaves "<#x", which the next pass turns into "#x".
    from = p > 0 ? p - 1 : 0;
  }
  return s;
}

// The carriage return alone stands for the break and line feeds are dropped, so "a\r\nb" gives
// "a<BR>b", or "ab" when Convert is false. Result is cleared before Text is read, so the two must
// not be the same string.
void ConvertLineBreaks(const String& Text, bool Convert, String& Result) {
  Result.clear();
  Result.reserve(Text.size());
  for (char16_t c : Text) {
    if (c == u'\n') continue;
    if (c == u'\r') {
      if (Convert) Result += u"<BR>";
      continue;
    }
    Result += c;
  }
}

String ConvertLineBreaks(const String& Text, bool Convert) {
  String r;
  ConvertLineBreaks(Text, Convert, r);
  return r;
}

// An empty path or a failing stat gives false. stat follows symbolic links, so a link to a
// directory counts as one.
bool IsDirectory(const String& Path) {
  struct stat st{};
  return !Path.empty() && ::stat(ToUtf8(Path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Scales the whole bitmap into Rect. A null argument or a bitmap without area draws nothing.
void StretchDrawDIB(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  if (!Canvas || !Bitmap || Bitmap->Width() <= 0 || Bitmap->Height() <= 0) return;
  StretchBlt(Canvas->Handle(), Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top,
             Bitmap->Canvas()->Handle(), 0, 0, Bitmap->Width(), Bitmap->Height(), SRCCOPY);
}

void DrawSystemIcon(TCanvas* Canvas, Integer X, Integer Y, const String& Name, bool Large, bool Draw, bool Print,
                    Double Scale, TSize& Size) {
  // Size stays zero if the image list or its icon size cannot be had. Otherwise it is the unscaled
  // icon size, even when printing or only measuring.
  Size = TSize{0, 0};
  Integer index = 0;
  // A Name that is a number is itself the index in the system image list; an empty Name keeps
  // index 0.
  if (!Name.empty() && !TryStrToInt(Name, index)) {
    // A file or folder that exists has its own icon; otherwise the name's
    // extension alone finds one.
    SHFILEINFO info;
    struct stat st{};
    const bool exists = ::stat(ToUtf8(Name).c_str(), &st) == 0;
    SHGetFileInfo(Name, 0, &info, exists ? SHGFI_SYSICONINDEX : SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
    index = info.iIcon;
  }
  SHFILEINFO none;
  // With these flags the call's return value is the image list itself, and the index found above
  // is used in it for either size.
  auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfo(u"", 0, &none, Large ? SHGFI_SYSICONINDEX : SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  int cx = 0, cy = 0;
  if (!list || !ImageList_GetIconSize(list, &cx, &cy)) return;
  Size = TSize{cx, cy};
  if (!Draw || !Canvas) return;
  if (!Print) {
    ImageList_Draw(list, index, Canvas->Handle(), X, Y, ILD_TRANSPARENT);
    return;
  }
  // For printing, the icon is first drawn at its own size into a bitmap and then stretched: 32
  // pixels at a Scale of 2.5 cover 80.
  TBitmap bitmap;
  bitmap.SetSize(cx, cy);
  ImageList_Draw(list, index, bitmap.Canvas()->Handle(), 0, 0, ILD_NORMAL);
  StretchDrawDIB(Canvas, Rect(X, Y, X + LONG(Round(cx * Scale)), Y + LONG(Round(cy * Scale))), &bitmap);
}

void FillHtmlGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& Rect,
                      Integer Count, TColor Frame) {
  // Guards the divisions by Count below.
  if (Count <= 0) Count = 1;
  COLORREF from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
  double band = (Horizontal ? Rect.Right - Rect.Left : Rect.Bottom - Rect.Top) / double(Count);
  // The step divides by Count, not Count - 1, so the last band stops one step short of ToColor.
  // From red 0 to 255 in 8 bands the step is 31.875 and the last band has red 223.
  double sr = (Integer(GetRValue(to)) - Integer(GetRValue(from))) / double(Count);
  double sg = (Integer(GetGValue(to)) - Integer(GetGValue(from))) / double(Count);
  double sb = (Integer(GetBValue(to)) - Integer(GetBValue(from))) / double(Count);
  Integer bandInt = Integer(std::trunc(band));
  for (Integer i = 0; i < Count; ++i) {
    Integer r = GetRValue(from) + Integer(std::nearbyint(i * sr));
    Integer g = GetGValue(from) + Integer(std::nearbyint(i * sg));
    Integer b = GetBValue(from) + Integer(std::nearbyint(i * sb));
    TColor c = TColor(RGB(BYTE(r), BYTE(g), BYTE(b)));
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    if (Horizontal) {
      Integer x = Rect.Left + Integer(std::nearbyint(i * band));
      // The extra pixel closes gaps left by rounding. With a width of 100 and 8 bands, band is
      // 12.5 and each rectangle is up to 13 wide, starting at 0, 12, 25, 38 and so on; the limit
      // at Rect.Right trims the last one from 101 to 100.
      Canvas->Rectangle(x, Rect.Top, std::min<Integer>(Rect.Right, x + bandInt + 1), Rect.Bottom);
    } else {
      Integer y = Rect.Top + Integer(std::nearbyint(i * band));
      Canvas->Rectangle(Rect.Left, y, Rect.Right, std::min<Integer>(Rect.Bottom, y + bandInt + 1));
    }
  }
  if (Frame != clNone) {
    // A clear brush keeps the frame's rectangle from filling over the bands just drawn.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Pen()->SetColor(Frame);
    Canvas->Rectangle(Rect);
  }
}

// The rotation goes through the canvas font's escapement, so the canvas
// keeps owning every font handle: nothing is selected behind its back, and
// nothing can leak or be deleted while selected.
void SelectRotatedFont(TCanvas* Canvas, Integer Angle, Integer& Kept) {
  Kept = Canvas->Font()->Orientation();
  // Angle is in degrees and the font wants tenths: 450 becomes 90 and then 900. Taking the
  // remainder first keeps the product small for any Angle.
  Canvas->Font()->SetOrientation(Integer((std::int64_t(Angle) % 360) * 10));
}

// Puts back the value SelectRotatedFont stored in Kept, which need not be zero.
void RestoreUnrotatedFont(TCanvas* Canvas, Integer Kept) { Canvas->Font()->SetOrientation(Kept); }

// In right-to-left mode the sides are swapped: right-aligned text goes left, and text with neither
// flag goes right, since left alignment is the absence of both. Centred text stays centred. Any
// mode other than left-to-right also gets DT_RTLREADING, so a mode such as 2 changes the reading
// order but not the side.
Integer BiDiDrawTextFlags(Integer Flags, Integer BiDiMode) {
  constexpr Integer bdLeftToRight = 0, bdRightToLeft = 1;
  if (!SysLocaleMiddleEast) return Flags;
  if (BiDiMode == bdRightToLeft) {
    if (Flags & DT_RIGHT)
      Flags &= ~Integer(DT_RIGHT);
    else if (!(Flags & DT_CENTER))
      Flags |= DT_RIGHT;
  }
  if (BiDiMode != bdLeftToRight) Flags |= DT_RTLREADING;
  return Flags;
}
