// Theme files: the style's name on line 1, then 303 "key=value" lines in a
// fixed order. Reading is positional and checks the whole file before any
// value is assigned, so a bad file leaves the styler as it was.
#include <filesystem>
#include <optional>

#include "classlib/TextFiles.h"
#include "ui/styles/AdvToolBarStylers.h"

using namespace AdvToolBar;

namespace {

// Saves and loads a toolbar styler's look as text, with one table of entries driving both
// directions. ThemeEntries builds that table afresh on each call, binding every key to a getter
// and setter or to a font of the live styler. WriteThemeFile walks it to produce lines;
// ReadThemeFile walks it twice, first to parse and check into staging vectors, then to assign. The
// Office styler adds the style name as the first line and does the file work around those two.
// Because the table's order is the file's layout, the Add helpers must append in exactly the order
// the lines appear.
enum TThemeKind : Byte { tkColour, tkInteger, tkDirection, tkGradient, tkGrip, tkBoolean, tkFontStyle, tkFontName };

// Bounds of what a theme file may hold. A real file is about 12 KB with
// lines of a few dozen characters; a count of gradient steps, a font size or
// a border width outside these ranges would make every paint crawl or fail.
constexpr std::uintmax_t kMaxThemeFileSize = 1 << 20;
// Counted in UTF-16 units of the decoded text, not in bytes.
constexpr size_t kMaxThemeLineLength = 4096;
// One line for the style name plus the 303 table entries, so adding an entry to the table means
// raising this too; otherwise LoadFromFile would cut off the last line.
constexpr size_t kThemeLines = 304;

// One message for every failed check, so a caller learns that the file was refused but not which
// line was at fault.
Exception CorruptFile() { return Exception(u"Corrupt file"); }

}  // namespace

// Describes one line of the file. Font style and font name entries leave Get and Set empty and
// work through Font, so calling either on them would throw; the other kinds use Get and Set and
// leave Font null. The functions hold plain pointers into the styler, so an entry must not outlive
// the styler or its sub-objects.
struct TCustomAdvToolBarStyler::TThemeEntry {
  String Key;
  TThemeKind Kind;
  std::function<Integer()> Get;
  std::function<void(Integer)> Set;
  // Both default to 0, so an integer entry whose bounds are not set right after it is appended
  // would accept nothing but 0 on reading.
  Integer Min = 0, Max = 0;  // integers only
  TFont* Font = nullptr;     // font style and font name lines
};

// ---- Building the key table -------------------------------------------------------
namespace {

using TEntries = std::vector<TCustomAdvToolBarStyler::TThemeEntry>;

}  // namespace

// The property name is turned into text and also pasted into the accessor names, so key and
// accessors cannot drift apart. For example, prefix "Font." with name Color gives the key
// "Font.Color", read by Color() and written by SetColor(). The object pointer is copied into the
// lambdas, since the variable passed in is local to the function that builds the list. Renaming a
// property therefore changes the file format.
#define KS_ENTRY(List, Prefix, Name, Kind, Obj, Cast)                                          \
  List.push_back({String(Prefix) + u## #Name, Kind, [o = Obj] { return Integer(o->Name()); }, \
                  [o = Obj](Integer v) { o->Set##Name(Cast(v)); }})
#define KS_COLOUR(List, Prefix, Obj, Name) KS_ENTRY(List, Prefix, Name, tkColour, Obj, TColor)
#define KS_GRADIENT(List, Prefix, Obj, Name) KS_ENTRY(List, Prefix, Name, tkGradient, Obj, TGDIPGradient)
#define KS_DIRECTION(List, Prefix, Obj, Name) KS_ENTRY(List, Prefix, Name, tkDirection, Obj, TGradientDirection)
// The bounds go onto List.back(), so they must follow the append directly. The do/while wrapper
// makes the three statements behave as one.
#define KS_STEPS(List, Prefix, Obj)                       \
  do {                                                    \
    KS_ENTRY(List, Prefix, Steps, tkInteger, Obj, Integer); \
    List.back().Min = 1;                                  \
    List.back().Max = 1024;                               \
  } while (0)

namespace {

// Appends four lines, or three without the name: colour, style, size, name. Style and name need no
// accessors because the reader and writer handle them through the font pointer.
void AddFont(TEntries& l, const String& prefix, TFont* f, bool withName) {
  KS_COLOUR(l, prefix, f, Color);
  l.push_back({prefix + u"Style", tkFontStyle, {}, {}, 0, 0, f});
  KS_ENTRY(l, prefix, Size, tkInteger, f, Integer);
  // Negative sizes are let through as well as positive ones, up to 512 either way.
  l.back().Min = -512;
  l.back().Max = 512;
  if (withName) l.push_back({prefix + u"Name", tkFontName, {}, {}, 0, 0, f});
}

// Four lines per gradient: two colours, the direction and the step count.
void AddGradient(TEntries& l, const String& prefix, TGradientBackground* g) {
  KS_COLOUR(l, prefix, g, Color);
  KS_COLOUR(l, prefix, g, ColorTo);
  KS_DIRECTION(l, prefix, g, Direction);
  KS_STEPS(l, prefix, g);
}

void AddMirror(TEntries& l, const String& prefix, TMirrorGradient* m) {
  KS_COLOUR(l, prefix, m, Color);
  KS_COLOUR(l, prefix, m, ColorTo);
  KS_COLOUR(l, prefix, m, ColorMirror);
  KS_COLOUR(l, prefix, m, ColorMirrorTo);
}

// Eight lines, used for the styler's own caption and again for the group's, so a change here moves
// the lines after both places.
void AddCaption(TEntries& l, const String& prefix, TCaptionAppearance* c) {
  KS_COLOUR(l, prefix, c, CaptionColor);
  KS_COLOUR(l, prefix, c, CaptionColorTo);
  KS_COLOUR(l, prefix, c, CaptionTextColor);
  KS_COLOUR(l, prefix, c, CaptionBorderColor);
  KS_COLOUR(l, prefix, c, CaptionColorHot);
  KS_COLOUR(l, prefix, c, CaptionColorHotTo);
  KS_COLOUR(l, prefix, c, CaptionTextColorHot);
  KS_COLOUR(l, prefix, c, CaptionBorderColorHot);
}

// Thirty-five lines: 25 colours, then 10 gradient kinds. It serves both the normal and the compact
// glow buttons, so one added property lengthens the file by two lines.
void AddGlow(TEntries& l, const String& p, TGlowButtonAppearance* g) {
  KS_COLOUR(l, p, g, BorderColor);
  KS_COLOUR(l, p, g, BorderColorHot);
  KS_COLOUR(l, p, g, BorderColorDown);
  KS_COLOUR(l, p, g, BorderColorChecked);
  KS_COLOUR(l, p, g, BorderColorDisabled);
  KS_COLOUR(l, p, g, Color);
  KS_COLOUR(l, p, g, ColorTo);
  KS_COLOUR(l, p, g, ColorChecked);
  KS_COLOUR(l, p, g, ColorCheckedTo);
  KS_COLOUR(l, p, g, ColorDisabled);
  KS_COLOUR(l, p, g, ColorDisabledTo);
  KS_COLOUR(l, p, g, ColorDown);
  KS_COLOUR(l, p, g, ColorDownTo);
  KS_COLOUR(l, p, g, ColorHot);
  KS_COLOUR(l, p, g, ColorHotTo);
  KS_COLOUR(l, p, g, ColorMirror);
  KS_COLOUR(l, p, g, ColorMirrorTo);
  KS_COLOUR(l, p, g, ColorMirrorHot);
  KS_COLOUR(l, p, g, ColorMirrorHotTo);
  KS_COLOUR(l, p, g, ColorMirrorDown);
  KS_COLOUR(l, p, g, ColorMirrorDownTo);
  KS_COLOUR(l, p, g, ColorMirrorChecked);
  KS_COLOUR(l, p, g, ColorMirrorCheckedTo);
  KS_COLOUR(l, p, g, ColorMirrorDisabled);
  KS_COLOUR(l, p, g, ColorMirrorDisabledTo);
  KS_GRADIENT(l, p, g, Gradient);
  KS_GRADIENT(l, p, g, GradientMirror);
  KS_GRADIENT(l, p, g, GradientHot);
  KS_GRADIENT(l, p, g, GradientMirrorHot);
  KS_GRADIENT(l, p, g, GradientDown);
  KS_GRADIENT(l, p, g, GradientMirrorDown);
  KS_GRADIENT(l, p, g, GradientChecked);
  KS_GRADIENT(l, p, g, GradientMirrorChecked);
  KS_GRADIENT(l, p, g, GradientDisabled);
  KS_GRADIENT(l, p, g, GradientMirrorDisabled);
}

// The first 22 lines of a tab block. The block is split into two helpers because the tab's font
// lines sit between them in the file.
void AddTabColours(TEntries& l, const String& p, TCustomTabAppearance* t) {
  KS_COLOUR(l, p, t, BorderColor);
  KS_COLOUR(l, p, t, BorderColorHot);
  KS_COLOUR(l, p, t, BorderColorSelected);
  KS_COLOUR(l, p, t, BorderColorSelectedHot);
  KS_COLOUR(l, p, t, BorderColorDown);
  KS_COLOUR(l, p, t, BorderColorDisabled);
  KS_COLOUR(l, p, t, Color);
  KS_COLOUR(l, p, t, ColorTo);
  KS_COLOUR(l, p, t, ColorSelected);
  KS_COLOUR(l, p, t, ColorSelectedTo);
  KS_COLOUR(l, p, t, ColorDisabled);
  KS_COLOUR(l, p, t, ColorDisabledTo);
  KS_COLOUR(l, p, t, ColorHot);
  KS_COLOUR(l, p, t, ColorHotTo);
  KS_COLOUR(l, p, t, ColorMirror);
  KS_COLOUR(l, p, t, ColorMirrorTo);
  KS_COLOUR(l, p, t, ColorMirrorHot);
  KS_COLOUR(l, p, t, ColorMirrorHotTo);
  KS_COLOUR(l, p, t, ColorMirrorSelected);
  KS_COLOUR(l, p, t, ColorMirrorSelectedTo);
  KS_COLOUR(l, p, t, ColorMirrorDisabled);
  KS_COLOUR(l, p, t, ColorMirrorDisabledTo);
}

// The last 18 lines of a tab block. With the 22 colours and four font lines before it, one tab
// appearance takes 44 lines, and there are two of them in a file.
void AddTabRest(TEntries& l, const String& p, TCustomTabAppearance* t) {
  KS_GRADIENT(l, p, t, Gradient);
  KS_GRADIENT(l, p, t, GradientMirror);
  KS_GRADIENT(l, p, t, GradientHot);
  KS_GRADIENT(l, p, t, GradientMirrorHot);
  KS_GRADIENT(l, p, t, GradientSelected);
  KS_GRADIENT(l, p, t, GradientMirrorSelected);
  KS_GRADIENT(l, p, t, GradientDisabled);
  KS_GRADIENT(l, p, t, GradientMirrorDisabled);
  KS_COLOUR(l, p, t, TextColor);
  KS_COLOUR(l, p, t, TextColorHot);
  KS_COLOUR(l, p, t, TextColorSelected);
  KS_COLOUR(l, p, t, TextColorDisabled);
  KS_COLOUR(l, p, t, ShadowColor);
  KS_COLOUR(l, p, t, HighLightColor);
  KS_COLOUR(l, p, t, HighLightColorHot);
  KS_COLOUR(l, p, t, HighLightColorSelected);
  KS_COLOUR(l, p, t, HighLightColorSelectedHot);
  KS_COLOUR(l, p, t, HighLightColorDown);
}

}  // namespace

// The order of these appends is the file format. The reader takes entry i from a fixed line and
// then looks for its key on that line, so inserting, removing or swapping entries makes existing
// files fail at the first colour or number that no longer matches. The pointers taken here refer
// to the styler's current sub-objects, so the list is for immediate use and not for keeping.
std::vector<TCustomAdvToolBarStyler::TThemeEntry> TCustomAdvToolBarStyler::ThemeEntries() {
  TEntries l;
  l.reserve(kThemeLines);
  TCustomAdvToolBarStyler* s = this;
  // An empty prefix marks a property of the styler itself; its key is the bare property name.
  KS_ENTRY(l, u"", AutoThemeAdapt, tkBoolean, s, bool);

  TButtonAppearance* b = ButtonAppearance();
  const String bp = u"ButtonAppearance.";
  KS_COLOUR(l, bp, b, Color);
  KS_COLOUR(l, bp, b, ColorTo);
  KS_COLOUR(l, bp, b, ColorChecked);
  KS_COLOUR(l, bp, b, ColorCheckedTo);
  KS_COLOUR(l, bp, b, ColorDown);
  KS_COLOUR(l, bp, b, ColorDownTo);
  KS_COLOUR(l, bp, b, ColorHot);
  KS_COLOUR(l, bp, b, ColorHotTo);
  KS_COLOUR(l, bp, b, CaptionTextColor);
  KS_COLOUR(l, bp, b, CaptionTextColorHot);
  KS_COLOUR(l, bp, b, CaptionTextColorDown);
  KS_COLOUR(l, bp, b, CaptionTextColorChecked);
  KS_DIRECTION(l, bp, b, GradientDirection);
  KS_DIRECTION(l, bp, b, GradientDirectionHot);
  KS_DIRECTION(l, bp, b, GradientDirectionDown);
  KS_DIRECTION(l, bp, b, GradientDirectionChecked);
  KS_COLOUR(l, bp, b, BorderColor);
  KS_COLOUR(l, bp, b, BorderDownColor);
  KS_COLOUR(l, bp, b, BorderHotColor);
  KS_COLOUR(l, bp, b, BorderCheckedColor);
  AddFont(l, u"ButtonAppearance.CaptionFont.", b->CaptionFont(), true);

  AddGradient(l, u"Color.", Color());
  AddMirror(l, u"Color.Mirror.", Color()->Mirror());
  AddGradient(l, u"DockColor.", DockColor());
  AddFont(l, u"Font.", Font(), true);

  KS_ENTRY(l, u"", DragGripStyle, tkGrip, s, TDragGripStyle);
  KS_COLOUR(l, u"", s, RightHandleColor);
  KS_COLOUR(l, u"", s, RightHandleColorHot);
  KS_COLOUR(l, u"", s, RightHandleColorTo);
  KS_COLOUR(l, u"", s, RightHandleColorHotTo);
  KS_COLOUR(l, u"", s, RightHandleColorDown);
  KS_COLOUR(l, u"", s, RightHandleColorDownTo);
  KS_COLOUR(l, u"", s, FloatingWindowBorderColor);
  KS_ENTRY(l, u"", FloatingWindowBorderWidth, tkInteger, s, Integer);
  // Zero is allowed here, unlike for step counts, which start at 1.
  l.back().Min = 0;
  l.back().Max = 64;

  AddCaption(l, u"CaptionAppearance.", CaptionAppearance());
  KS_COLOUR(l, u"", s, BorderColor);
  KS_COLOUR(l, u"", s, BorderColorHot);
  AddGradient(l, u"ColorHot.", ColorHot());
  AddMirror(l, u"ColorHot.Mirror.", ColorHot()->Mirror());
  // This font has no name line in the file, so loading a theme leaves its name alone.
  AddFont(l, u"CaptionFont.", CaptionFont(), false);

  TContainerAppearance* ca = ContainerAppearance();
  KS_COLOUR(l, u"ContainerAppearance.", ca, LineColor);
  KS_ENTRY(l, u"ContainerAppearance.", Line3D, tkBoolean, ca, bool);

  AddGlow(l, u"GlowButtonAppearance.", GlowButtonAppearance());

  TVistaTextBackground* pc = PagerCaption();
  const String pp = u"PagerCaption.";
  KS_COLOUR(l, pp, pc, BorderColor);
  KS_COLOUR(l, pp, pc, Color);
  KS_COLOUR(l, pp, pc, ColorTo);
  KS_COLOUR(l, pp, pc, ColorMirror);
  KS_COLOUR(l, pp, pc, ColorMirrorTo);
  KS_GRADIENT(l, pp, pc, Gradient);
  KS_GRADIENT(l, pp, pc, GradientMirror);
  KS_STEPS(l, pp, pc);
  KS_COLOUR(l, pp, pc, TextColor);
  AddFont(l, u"PagerCaption.Font.", pc->Font(), true);

  // The tab background comes before the tab's own colours, though both share the "TabAppearance."
  // prefix.
  AddGradient(l, u"TabAppearance.BackGround.", TabAppearance()->BackGround());
  AddTabColours(l, u"TabAppearance.", TabAppearance());
  AddFont(l, u"TabAppearance.Font.", TabAppearance()->Font(), true);
  AddTabRest(l, u"TabAppearance.", TabAppearance());

  TVistaPageBackground* pa = PageAppearance();
  const String pap = u"PageAppearance.";
  KS_COLOUR(l, pap, pa, BorderColor);
  KS_COLOUR(l, pap, pa, Color);
  KS_COLOUR(l, pap, pa, ColorTo);
  KS_COLOUR(l, pap, pa, ColorMirror);
  KS_COLOUR(l, pap, pa, ColorMirrorTo);
  KS_COLOUR(l, pap, pa, ShadowColor);
  KS_GRADIENT(l, pap, pa, Gradient);
  KS_GRADIENT(l, pap, pa, GradientMirror);
  KS_STEPS(l, pap, pa);

  TGroupAppearance* ga = GroupAppearance();
  const String gp = u"GroupAppearance.";
  KS_COLOUR(l, gp, ga, BorderColor);
  KS_COLOUR(l, gp, ga, Color);
  KS_COLOUR(l, gp, ga, ColorTo);
  KS_COLOUR(l, gp, ga, ColorMirror);
  KS_COLOUR(l, gp, ga, ColorMirrorTo);
  AddFont(l, u"GroupAppearance.Font.", ga->Font(), true);
  KS_GRADIENT(l, gp, ga, Gradient);
  KS_GRADIENT(l, gp, ga, GradientMirror);
  KS_COLOUR(l, gp, ga, TextColor);
  AddCaption(l, u"GroupAppearance.CaptionAppearance.", ga->CaptionAppearance());
  TVistaPageBackground* gpa = ga->PageAppearance();
  const String gpp = u"GroupAppearance.PageAppearance.";
  KS_COLOUR(l, gpp, gpa, BorderColor);
  KS_COLOUR(l, gpp, gpa, Color);
  KS_COLOUR(l, gpp, gpa, ColorTo);
  KS_COLOUR(l, gpp, gpa, ColorMirror);
  KS_COLOUR(l, gpp, gpa, ColorMirrorTo);
  KS_GRADIENT(l, gpp, gpa, Gradient);
  KS_GRADIENT(l, gpp, gpa, GradientMirror);
  KS_STEPS(l, gpp, gpa);
  // The same three calls as for the main tab appearance, in the same order, only with a longer
  // prefix.
  AddTabColours(l, u"GroupAppearance.TabAppearance.", ga->TabAppearance());
  AddFont(l, u"GroupAppearance.TabAppearance.Font.", ga->TabAppearance()->Font(), true);
  AddTabRest(l, u"GroupAppearance.TabAppearance.", ga->TabAppearance());
  TToolBarAppearance* gt = ga->ToolBarAppearance();
  KS_COLOUR(l, u"GroupAppearance.ToolBarAppearance.", gt, BorderColor);
  KS_COLOUR(l, u"GroupAppearance.ToolBarAppearance.", gt, BorderColorHot);
  AddGradient(l, u"GroupAppearance.ToolBarAppearance.Color.", gt->Color());
  AddGradient(l, u"GroupAppearance.ToolBarAppearance.ColorHot.", gt->ColorHot());

  AddGlow(l, u"CompactGlowButtonAppearance.", CompactGlowButtonAppearance());

  TQATAppearance* q = QATAppearance();
  const String qp = u"QATAppearance.";
  KS_COLOUR(l, qp, q, BorderColor);
  KS_COLOUR(l, qp, q, Color);
  KS_COLOUR(l, qp, q, ColorTo);
  KS_COLOUR(l, qp, q, FullSizeBorderColor);
  KS_COLOUR(l, qp, q, FullSizeColor);
  KS_COLOUR(l, qp, q, FullSizeColorTo);
  KS_STEPS(l, qp, q);

  // Must stay the last entry: ReadThemeFile gives the final position a default when its line is
  // absent, and that default is a colour.
  KS_COLOUR(l, u"", s, FormBorderColor);
  return l;
}

#undef KS_ENTRY
#undef KS_COLOUR
#undef KS_GRADIENT
#undef KS_DIRECTION
#undef KS_STEPS

// ---- Line syntax ------------------------------------------------------------------
String ThemeLineValue(const String& Line) {
  // Cuts at the first equals sign only, so "a=b=c" gives "b=c". A line without one gives an empty
  // string. Quotes are left as they are.
  size_t p = Line.find(u'=');
  return p == String::npos ? String() : Line.substr(p + 1);
}

namespace {

// Character 0 is left out on purpose of the range: SplitCommaText treats it as the end of the
// text, not as a separator.
bool IsBlankOrControl(char16_t c) { return c >= 1 && c <= u' '; }

// The entries of a comma text: blanks and control characters separate too,
// a quoted entry runs to its closing quote (a doubled quote stands for one),
// and a comma at the very end adds an empty entry.
std::vector<String> SplitCommaText(const String& s) {
  // Every pass of the main loop moves p forward, either over an entry or over a comma, so it ends
  // for any input. For example, "a,,b" gives "a", an empty entry and "b", while "a b" gives two
  // entries although there is no comma.
  std::vector<String> out;
  size_t p = 0, n = s.size();
  // Lets the code look one character ahead at the end of the text without an index check of its
  // own.
  auto at = [&](size_t i) -> char16_t { return i < n ? s[i] : u'\0'; };
  while (p < n && IsBlankOrControl(s[p])) ++p;
  while (p < n && s[p] != u'\0') {
    String e;
    // Quotes count only at the start of an entry; one in the middle of an unquoted entry is an
    // ordinary character. A quoted entry that is never closed runs to the end of the text.
    if (s[p] == u'"') {
      ++p;
      while (p < n) {
        if (s[p] == u'"') {
          // The doubled quote must be tested before the closing one, or the entry would end at the
          // first of the pair.
          if (at(p + 1) == u'"') {
            e += u'"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        e += s[p++];
      }
    } else {
      size_t q = p;
      while (p < n && s[p] > u' ' && s[p] != u',') ++p;
      e = s.substr(q, p - q);
    }
    out.push_back(e);
    while (p < n && IsBlankOrControl(s[p])) ++p;
    if (p < n && s[p] == u',') {
      // "a," gives "a" and an empty entry. With a blank after the comma, as in "a, ", the comma is
      // not the last character and no empty entry is added.
      if (p + 1 >= n) out.push_back(String());
      do {
        ++p;
      } while (p < n && IsBlankOrControl(s[p]));
    }
  }
  return out;
}

// The value of the entry named Key (without regard to case), or empty.
String KeyedValue(const std::vector<String>& entries, const String& Key) {
  // The first match wins and entries without an equals sign are passed over. A missing key and a
  // key with an empty value look the same to the caller, which then decides by kind whether that
  // is an error.
  for (const String& e : entries) {
    size_t eq = e.find(u'=');
    if (eq != String::npos && SameText(e.substr(0, eq), Key)) return e.substr(eq + 1);
  }
  return String();
}

// A comma-text line of one entry, quoted when it holds a blank, a control
// character, a comma or a quote.
String QuotedEntry(const String& entry) {
  // The counterpart of SplitCommaText, which turns the result back into the same single entry. The
  // whole "key=value" is quoted, not just the value: a font name gives "Font.Name=Segoe UI" with
  // the quotes around all of it.
  bool quote = false;
  for (char16_t c : entry)
    if (IsBlankOrControl(c) || c == u',' || c == u'"') quote = true;
  if (!quote) return entry;
  String r = u"\"";
  for (char16_t c : entry) {
    // Doubles an inner quote so that the reader does not take it for the closing one.
    if (c == u'"') r += u'"';
    r += c;
  }
  return r + u"\"";
}

// A colour the painters understand: an RGB value, a system colour, clNone
// or clDefault.
bool IsSoundColour(Integer c) {
  // The unsigned view turns negative system colours into values with 0xFF in the top byte. So
  // -16777201, which is 0xFF00000F, passes, while -1, which is 0xFFFFFFFF, fails because only the
  // lowest byte may vary.
  const auto u = std::uint32_t(c);
  return u <= 0x00FFFFFFu || c == clNone || c == clDefault || (u & 0xFFFFFF00u) == 0xFF000000u;
}

// In these tables a name's position is the number stored in the property, both when writing and
// when reading, so the order must match the enum's.
const char16_t* const kGradientNames[] = {u"ggRadial", u"ggVertical", u"ggDiagonalForward", u"ggDiagonalBackward"};
const char16_t* const kGripNames[] = {u"dsDots", u"dsSingleLine", u"dsDoubleLine", u"dsFlatDots", u"dsNone"};
const char16_t* const kFontStyleNames[] = {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"};

// Takes the array by reference so that its length is known at compile time. Case is ignored, and
// an unknown name gives no value instead of an error, which leaves the choice to the caller.
template <size_t N>
std::optional<Integer> NameIndex(const char16_t* const (&names)[N], const String& v) {
  for (size_t i = 0; i < N; ++i)
    if (SameText(v, names[i])) return Integer(i);
  return std::nullopt;
}

}  // namespace

// ---- Writing ----------------------------------------------------------------------
void TCustomAdvToolBarStyler::WriteThemeFile(std::vector<String>& Lines) const {
  // ThemeEntries is not const because its entries carry setters. Only getters and font reads are
  // used here, so nothing is changed through the cast. Lines are appended, so what the caller has
  // already put in stays in front.
  auto entries = const_cast<TCustomAdvToolBarStyler*>(this)->ThemeEntries();
  for (const TThemeEntry& e : entries) {
    const String head = e.Key + u"=";
    switch (e.Kind) {
      case tkColour:
        // May give a colour's name or a number; the reader accepts both.
        Lines.push_back(head + ColorToString(e.Get()));
        break;
      case tkInteger:
        Lines.push_back(head + IntToStr(e.Get()));
        break;
      case tkDirection:
        Lines.push_back(head + (e.Get() == gdHorizontal ? u"gdHorizontal" : u"gdVertical"));
        break;
      case tkGradient:
        // The mask keeps the index within the four names whatever the getter returns.
        Lines.push_back(head + kGradientNames[e.Get() & 3]);
        break;
      case tkGrip: {
        Integer g = e.Get();
        // An out-of-range value is written as an empty one, which the reader does not recognise
        // and so leaves the property alone.
        Lines.push_back(head + (g >= 0 && g <= 4 ? kGripNames[g] : u""));
        break;
      }
      case tkBoolean:
        Lines.push_back(QuotedEntry(head + (e.Get() ? u"True" : u"False")));
        break;
      case tkFontStyle: {
        String v;
        // Joins the styles with commas and does not quote them, so bold and italic give
        // "fsBold,fsItalic" after the key. The reader has a separate path for this kind because of
        // those commas.
        for (Integer i = 0; i < 4; ++i)
          if (e.Font->Style().Contains(TFontStyle(i))) v += (v.empty() ? u"" : u",") + String(kFontStyleNames[i]);
        Lines.push_back(head + v);
        break;
      }
      case tkFontName:
        // A font without a name gives an empty line, as a list without entries.
        Lines.push_back(e.Font->Name().empty() ? String() : QuotedEntry(head + e.Font->Name()));
        break;
    }
  }
}

// ---- Reading ----------------------------------------------------------------------
void TCustomAdvToolBarStyler::ReadThemeFile(const std::vector<String>& Lines, size_t First,
                                            const std::function<void()>& Apply) {
  // The entries are bound to this styler before Apply runs, so Apply must not replace the
  // sub-objects they point to.
  auto entries = ThemeEntries();
  // The staging record: one value per line, or none where the line keeps the
  // property as it is; font names apart.
  std::vector<std::optional<Integer>> values(entries.size());
  // Kept apart because a font name is text. An unset item means that the font keeps its present
  // name.
  std::vector<std::optional<String>> names(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const TThemeEntry& e = entries[i];
    const size_t n = First + i;
    // A line past the end counts as empty instead of failing at once; whether that is an error
    // depends on the entry's kind.
    const String line = n < Lines.size() ? Lines[n] : String();
    // Checked before the line is split, so an overlong line costs no parsing.
    if (line.size() > kMaxThemeLineLength) throw CorruptFile();
    // Splitting the whole line would tear the style list apart at its commas, so the key is cut
    // off first and only the value is split. The key itself is not compared. Unknown names are
    // skipped, and an empty list gives 0, which clears the font's styles. "fsBold,fsUnderline"
    // gives 1 + 4 = 5.
    if (e.Kind == tkFontStyle) {
      Integer bits = 0;
      for (const String& part : SplitCommaText(ThemeLineValue(line)))
        if (auto k = NameIndex(kFontStyleNames, part)) bits |= 1 << *k;
      values[i] = bits;
      continue;
    }
    const std::vector<String> split = SplitCommaText(line);
    // An older file without the last line leaves the form border black.
    if (i + 1 == entries.size() && split.empty()) {
      values[i] = clBlack;
      continue;
    }
    const String v = KeyedValue(split, e.Key);
    switch (e.Kind) {
      case tkColour: {
        Integer c;
        // A name is tried first, then a number. An empty value is neither, so a colour line that
        // is missing or carries another key rejects the file.
        if (!IdentToColor(v, c) && !TryStrToInt(v, c)) throw CorruptFile();
        // Applies to named colours and numbers alike, before the value reaches the staging record.
        if (!IsSoundColour(c)) throw CorruptFile();
        values[i] = c;
        break;
      }
      case tkInteger: {
        Integer k;
        // The bounds come from the entry itself: a step count of 0 or 1025 is refused, 1 and 1024
        // are accepted.
        if (!TryStrToInt(v, k) || k < e.Min || k > e.Max) throw CorruptFile();
        values[i] = k;
        break;
      }
      case tkDirection:
        // Anything but gdHorizontal, even an empty value, counts as vertical; no direction line is
        // ever refused.
        values[i] = SameText(v, u"gdHorizontal") ? gdHorizontal : gdVertical;
        break;
      case tkGradient:
        // An unknown name leaves the item unset, so the property keeps its value. The grip style
        // below works the same way.
        values[i] = NameIndex(kGradientNames, v);
        break;
      case tkGrip:
        values[i] = NameIndex(kGripNames, v);
        break;
      case tkBoolean:
        // A missing or unknown value counts as false, so unlike gradients a boolean is assigned on
        // every load.
        values[i] = SameText(v, u"TRUE") ? 1 : 0;
        break;
      case tkFontName:
        if (!v.empty()) names[i] = v;
        break;
      case tkFontStyle:
        break;
    }
  }

  // Everything checked: now the values go in, each through its setter.
  if (Apply) Apply();
  // Runs after Apply so that the file's values overwrite whatever Apply changed in the same
  // properties. Lines without a staged value are skipped and leave what Apply set.
  for (size_t i = 0; i < entries.size(); ++i) {
    const TThemeEntry& e = entries[i];
    if (e.Kind == tkFontStyle) {
      // Needs no test for a value, since the first loop stores one for each font style entry. Bit
      // k stands for the k-th name in kFontStyleNames.
      e.Font->SetStyle(TFontStyles::FromBits(std::uint64_t(*values[i])));
    } else if (e.Kind == tkFontName) {
      if (names[i]) e.Font->SetName(*names[i]);
    } else if (values[i]) {
      e.Set(*values[i]);
    }
  }
}

// ---- The Office toolbar styler's files ---------------------------------------------
namespace {

// The position is the style's number: saving indexes the table with Style() and loading casts the
// found index back. A new style must go where its enum value falls.
const char16_t* const kStyleNames[] = {
    u"bsOffice2003Blue", u"bsOffice2003Silver", u"bsOffice2003Olive", u"bsOffice2003Classic",
    u"bsOffice2007Luna", u"bsOffice2007Obsidian", u"bsWindowsXP", u"bsWhidbey", u"bsCustom",
    u"bsOffice2007Silver", u"bsOfficeXP", u"bsWindowsVista", u"bsWindows7", u"bsTerminal",
    u"bsOffice2010Blue", u"bsOffice2010Silver", u"bsOffice2010Black", u"bsWindows8", u"bsOffice2013White",
    u"bsOffice2013LightGray", u"bsOffice2013Gray"};

std::optional<TToolBarStyle> StyleFromName(const String& s) {
  if (auto k = NameIndex(kStyleNames, s)) return TToolBarStyle(*k);
  // A spelling that the table does not hold, so it is accepted on loading but never written.
  if (SameText(s, u"bsWhidbeyStyle")) return bsWhidbeyStyle;
  return std::nullopt;
}

}  // namespace

// All lines are gathered before the writer is created, so a failure while reading the properties
// comes before the target file is touched. File errors are turned into one message that names the
// file.
void TAdvToolBarOfficeStyler::SaveToFile(const String& FileName) {
  std::vector<String> lines;
  lines.push_back(kStyleNames[Style()]);
  WriteThemeFile(lines);
  try {
    TTextWriter w(FileName);
    for (const String& l : lines) w.WriteLn(l);
    w.Commit();
  } catch (const EInOutError&) {
    throw Exception(u"Cannot Create " + FileName);
  }
}

// Works in stages: check the size, load, decode, cut into lines, then hand over to ReadThemeFile.
// No property of the styler is changed before that last call has checked every line.
void TAdvToolBarOfficeStyler::LoadFromFile(const String& FileName) {
  std::error_code ec;
  const std::filesystem::path path(ToUtf8(FileName));
  // Asked before loading so that a huge file is never read into memory.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // Directories are tested separately because the size reported for one depends on the platform.
  if (ec || std::filesystem::is_directory(path)) throw Exception(u"Cannot open file " + FileName);
  if (size > kMaxThemeFileSize) throw CorruptFile();
  std::string bytes;
  try {
    bytes = LoadFileBytes(FileName);
  } catch (const EInOutError&) {
    throw Exception(u"Cannot open file " + FileName);
  }
  // Checked again on what was really read, as the file may have grown since its size was asked.
  if (bytes.size() > kMaxThemeFileSize) throw CorruptFile();
  // Character 26 ends a text file.
  if (size_t eof = bytes.find('\x1A'); eof != std::string::npos) bytes.resize(eof);
  const String text = DecodeText(bytes);
  std::vector<String> lines;
  String line;
  // Lines end at a line feed and carriage returns are dropped wherever they stand, so both common
  // line endings work. A carriage return alone does not start a new line.
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != u'\r') {
      line += c;
    }
  }
  // Keeps a last line that has no line feed. After a final line feed there is nothing left, so no
  // empty line is added.
  if (!line.empty()) lines.push_back(line);
  // Surplus lines are ignored instead of making the file invalid.
  if (lines.size() > kThemeLines) lines.resize(kThemeLines);

  const String first = lines.empty() ? String() : lines[0];
  // ReadThemeFile starts at index 1, so the length of the style line has to be checked here.
  if (first.size() > kMaxThemeLineLength) throw CorruptFile();
  const std::optional<TToolBarStyle> style = StyleFromName(first);
  // The style is set through the callback, after all checks but before the single values, so a
  // refused file does not change the style either. An unknown style name is no error: the present
  // style stays and the values are still loaded.
  ReadThemeFile(lines, 1, [&] {
    if (style) SetStyle(*style);
  });
}
