/*
 * Holds the look of a menu as a set of small objects, for the icon bar, selected item, bar items,
 * background, separator, side bar, glyphs and buttons, and the styler that owns them.
 * TCustomAdvMenuStyler::SetMenu gives the served menu's pointer to the parts that draw in it. A
 * part's setter stores its value and, where the menu must follow, calls UpdateAdvMenu with two
 * measuring flags. The pointers are plain ones, so the styler asks the menu for a notice of its
 * destruction and then clears them everywhere. The tables at the end tie the properties to names
 * for the stored form and are set up at program start.
 */
#include "ui/foundation/menus/AdvMenuStylers.h"

#include "classlib/ComponentStreams.h"
#include "classlib/Forms.h"
#include "ui/foundation/style/AdvStyleIF.h"

using namespace AdvMenu;

// Gives null both for a null menu and for a menu that does not implement IAdvMenu, so a caller can
// use it as a test as well as a conversion.
IAdvMenu* GetAdvMenu(TMenu* Menu) { return dynamic_cast<IAdvMenu*>(Menu); }

namespace {

// A copy of the screen's menu font (a plain font before the screen exists).
std::unique_ptr<TFont> MenuFontCopy() {
  auto f = std::make_unique<TFont>();
  if (Screen) f->Assign(Screen->MenuFont());
  return f;
}

// Marked as not returning, so the indexed getters below can end with this call and need no return
// value after it.
[[noreturn]] void BadIndex(Integer Index) { throw EInvalidPropertyIndex(Index); }

// In automatic mode the bitmap's own corner pixel decides which colour is see-through, which suits
// pictures whose background is not known in advance. PaintGlyph fixes the colour instead.
void MakeTransparent(TBitmap* B) {
  B->SetTransparentMode(tmAuto);
  B->SetTransparent(true);
}

// The glyphs drawn black on white from their rows of black pixels.
struct GlyphRun {
  // From and To are both included and count from 0: {4, 11, 11} is the single pixel at column 11
  // of row 4.
  int Row, From, To;
};
// Sets the size first, clears the whole area to white and then sets the runs in black, so pixels
// not named in Runs stay white and become see-through.
void PaintGlyph(TBitmap* B, int W, int H, std::initializer_list<GlyphRun> Runs) {
  B->SetSize(W, H);
  TCanvas* c = B->Canvas();
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect(0, 0, W, H));
  for (const GlyphRun& r : Runs)
    for (int x = r.From; x <= r.To; ++x) c->SetPixels(x, r.Row, clBlack);
  // White is the see-through colour; the bottom-left pixel (black in the
  // arrow) would make the arrow draw inside out.
  B->SetTransparent(true);
  B->SetTransparentMode(tmFixed);
  B->SetTransparentColor(clWhite);
}

}  // namespace

// ---- TGradientBar ------------------------------------------------------------
TGradientBar::TGradientBar(TMenu* AMenu) : FMenu(AMenu) {}

// The way from a part's setters to the menu. Both flags are handed on as they are. Setters that
// change fonts or sizes pass true for the second; those for check and radio colours pass false for
// both.
void TGradientBar::Refresh(bool Measure1, bool Measure2) const {
  UpdateAdvMenu(GetAdvMenu(FMenu), Measure1, Measure2);
}

// Index 0 is the start of the gradient and 1 its end, as in the other two-colour getters; any
// other index throws.
TColor TGradientBar::GetColor(Integer Index) const {
  switch (Index) {
    case 0: return FColor;
    case 1: return FColorTo;
    default: BadIndex(Index);
  }
}

// Only stores the value and does not call Refresh, unlike the check, radio, hover and selected
// colour setters of the derived classes.
void TGradientBar::SetColor(Integer Index, TColor Value) {
  switch (Index) {
    case 0: FColor = Value; break;
    case 1: FColorTo = Value; break;
    default: BadIndex(Index);
  }
}

// Copies look, not attachment: FMenu stays as it is, so the target goes on serving its own menu. A
// source of another type is left to the base class.
void TGradientBar::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TGradientBar*>(Source)) {
    SetColor(0, s->FColor);
    SetColor(1, s->FColorTo);
    FGradientDirection = s->FGradientDirection;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- TIconBar -------------------------------------------------------------
TIconBar::TIconBar(TMenu* AMenu) : TGradientBar(AMenu) {
  FColor = 0xFFF9F9;
  FColorTo = 0xBBA0A1;
  FGradientDirection = gdHorizontal;
}

// Index 0 is the start colour and 1 the end colour, published as CheckColor and CheckColorTo.
TColor TIconBar::GetCheckColor(Integer Index) const {
  if (Index == 0) return FCheckColor;
  if (Index == 1) return FCheckColorTo;
  BadIndex(Index);
}
// A bad index throws before Refresh, so neither the colours nor the menu are touched.
void TIconBar::SetCheckColor(Integer Index, TColor Value) {
  if (Index == 0) FCheckColor = Value;
  else if (Index == 1) FCheckColorTo = Value;
  else BadIndex(Index);
  Refresh(false);
}
TColor TIconBar::GetRadioColor(Integer Index) const {
  if (Index == 0) return FRadioColor;
  if (Index == 1) return FRadioColorTo;
  BadIndex(Index);
}
// Works like SetCheckColor, for the mark of a radio item.
void TIconBar::SetRadioColor(Integer Index, TColor Value) {
  if (Index == 0) FRadioColor = Value;
  else if (Index == 1) FRadioColorTo = Value;
  else BadIndex(Index);
  Refresh(false);
}

void TIconBar::SetSize(Integer Value) {
  // The bar is at least 16 wide, which is also the width of the built-in check and radio glyphs: a
  // Value of 10 is stored as 16. Stored windows are read through this setter too, so the limit
  // holds for them as well.
  FSize = MaxOf(Value, 16);
  Refresh(false, true);
}

void TIconBar::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TIconBar*>(Source)) {
    // The indexed setters and SetSize refresh the target's menu, so one Assign asks for several
    // updates; fields written directly do not ask for any.
    SetCheckColor(0, s->FCheckColor);
    SetCheckColor(1, s->FCheckColorTo);
    FCheckBorder = s->FCheckBorder;
    FCheckGradientDirection = s->FCheckGradientDirection;
    SetRadioColor(0, s->FRadioColor);
    SetRadioColor(1, s->FRadioColorTo);
    FRadioBorder = s->FRadioBorder;
    FRadioGradientDirection = s->FRadioGradientDirection;
    SetSize(s->FSize);
    FSeparatorColor = s->FSeparatorColor;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TSelectedItem ------------------------------------------------------------
TSelectedItem::TSelectedItem(TMenu* AMenu) : TGradientBar(AMenu) {
  FColor = 0xC2EEFF;
  FColorTo = clNone;
  FGradientDirection = gdVertical;
  FFont = MenuFontCopy();
  FFont->SetColor(clWindowText);
  FNotesFont = MenuFontCopy();
  // Notes are shown two points smaller than the menu text: a menu font of size 9 gives 7.
  FNotesFont->SetSize(FNotesFont->Size() - 2);
  FNotesFont->SetColor(clWindowText);
}

TColor TSelectedItem::GetCheckColor(Integer Index) const {
  if (Index == 0) return FCheckColor;
  if (Index == 1) return FCheckColorTo;
  BadIndex(Index);
}
// Takes index 0 or 1 like the icon bar's setter, but keeps its own pair of colours: those of a
// check mark on the selected item.
void TSelectedItem::SetCheckColor(Integer Index, TColor Value) {
  if (Index == 0) FCheckColor = Value;
  else if (Index == 1) FCheckColorTo = Value;
  else BadIndex(Index);
  Refresh(false);
}
TColor TSelectedItem::GetRadioColor(Integer Index) const {
  if (Index == 0) return FRadioColor;
  if (Index == 1) return FRadioColorTo;
  BadIndex(Index);
}
void TSelectedItem::SetRadioColor(Integer Index, TColor Value) {
  if (Index == 0) FRadioColor = Value;
  else if (Index == 1) FRadioColorTo = Value;
  else BadIndex(Index);
  Refresh(false);
}
// Copies the contents into the part's own font. The caller keeps its object, and a pointer to the
// part's font stays good.
void TSelectedItem::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  Refresh(false, true);
}
void TSelectedItem::SetNotesFont(const TFont* Value) {
  FNotesFont->Assign(Value);
  Refresh(false, true);
}
// Only the flag changes here; the font stored in FFont is left alone.
void TSelectedItem::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(false, true);
}

void TSelectedItem::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TSelectedItem*>(Source)) {
    FColorMirror = s->FColorMirror;
    FColorMirrorTo = s->FColorMirrorTo;
    FBorderColor = s->FBorderColor;
    // Copied without SetFont because SetUseSystemFont on the next line already asks for the
    // measuring update.
    FFont->Assign(s->FFont.get());
    SetUseSystemFont(s->FUseSystemFont);
    SetCheckColor(0, s->FCheckColor);
    SetCheckColor(1, s->FCheckColorTo);
    FCheckGradientDirection = s->FCheckGradientDirection;
    SetRadioColor(0, s->FRadioColor);
    SetRadioColor(1, s->FRadioColorTo);
    FRadioBorder = s->FRadioBorder;
    FRadioGradientDirection = s->FRadioGradientDirection;
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TRootItem ------------------------------------------------------------
TRootItem::TRootItem(TMenu* AMenu) : TGradientBar(AMenu) {
  FColor = 0xE5D7D7;
  FColorTo = 0xF7F2F2;
  FGradientDirection = gdHorizontal;
  // Starts from the screen's menu font; UpdateFont can fetch it again later.
  FFont = MenuFontCopy();
}

// The four slots are the start and end of the gradient (0 and 1) and the start and end of its
// mirrored half (2 and 3). The check comes before the array access and throws for anything else.
TColor TRootItem::GetHoverColor(Integer Index) const {
  if (Index < 0 || Index > 3) BadIndex(Index);
  return FHover[Index];
}
// Asks for a measuring update, unlike the check and radio colour setters.
void TRootItem::SetHoverColor(Integer Index, TColor Value) {
  if (Index < 0 || Index > 3) BadIndex(Index);
  FHover[Index] = Value;
  Refresh(false, true);
}
TColor TRootItem::GetSelectedColor(Integer Index) const {
  if (Index < 0 || Index > 3) BadIndex(Index);
  return FSelected[Index];
}
// Uses the same four slots as SetHoverColor, in an array of its own.
void TRootItem::SetSelectedColor(Integer Index, TColor Value) {
  if (Index < 0 || Index > 3) BadIndex(Index);
  FSelected[Index] = Value;
  Refresh(false, true);
}
void TRootItem::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  Refresh(false, true);
}
void TRootItem::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(false, true);
}
// Reads the screen's menu font again, so a change of the system font gets through. It writes over
// a font set by SetFont, which is why it does nothing when the flag is off; it also needs the
// Screen object to exist.
void TRootItem::UpdateFont() {
  if (FUseSystemFont && Screen) FFont->Assign(Screen->MenuFont());
}

void TRootItem::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TRootItem*>(Source)) {
    // The font is copied before the flag is set, so the update that SetUseSystemFont asks for
    // already sees the new font.
    FFont->Assign(s->FFont.get());
    SetUseSystemFont(s->FUseSystemFont);
    SetSelectedColor(0, s->FSelected[0]);
    SetSelectedColor(1, s->FSelected[1]);
    FSelectedGradientDirection = s->FSelectedGradientDirection;
    FSelectedBorderColor = s->FSelectedBorderColor;
    FSelectedTextColor = s->FSelectedTextColor;
    SetHoverColor(0, s->FHover[0]);
    SetHoverColor(1, s->FHover[1]);
    FHoverGradientDirection = s->FHoverGradientDirection;
    FHoverBorderColor = s->FHoverBorderColor;
    FHoverTextColor = s->FHoverTextColor;
    SetSelectedColor(2, s->FSelected[2]);
    SetSelectedColor(3, s->FSelected[3]);
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TBackground ------------------------------------------------------------
TBackground::TBackground(TMenu* AMenu) : TGradientBar(AMenu) {
  FColor = 0xFFFAFD;
  FColorTo = clNone;
  FGradientDirection = gdVertical;
  // Called for its side effect: it creates the empty picture.
  Image();
}

TBackground::~TBackground() {
  FImage.reset();
  FBitmap.reset();
}

// Creates the picture on demand and so does not return null, even after SetImage(nullptr). A
// bitmap is made transparent again on each call, because the graphic may have been replaced
// through the returned pointer since the last one. The background owns the picture.
TPicture* TBackground::Image() {
  if (!FImage) FImage = std::make_unique<TPicture>();
  if (auto b = dynamic_cast<TBitmap*>(FImage->Graphic())) MakeTransparent(b);
  return FImage.get();
}

// Value is copied into the existing picture. Null frees the picture, so pointers got from Image()
// before that are no longer valid; the next call to Image() makes an empty one.
void TBackground::SetImage(const TPicture* Value) {
  if (Value) {
    Image()->Assign(Value);
  } else {
    FImage.reset();
  }
  Refresh(false);
}

// A second bitmap, separate from the picture that Image() returns, and likewise created on first
// use and owned here.
TBitmap* TBackground::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

// Gives the top-left corner at which the picture goes inside R. For R at (10, 20), 100 wide and 50
// high, a 20 by 10 picture and no offsets, bpBottomRight gives X = 10 + 100 - 20 = 90 and Y = 20 +
// 50 - 10 = 60, while bpCenter gives (50, 40).
void TBackground::CalcPicturePosition(const TRect& R, Integer& X, Integer& Y) {
  X = R.Left;
  Y = R.Top;
  TGraphic* g = Image()->Graphic();
  // Without a picture the result is R's own corner, so X and Y are set on every path.
  if (!g || g->Empty()) return;
  const Integer W = RectWidth(R), H = RectHeight(R), PW = g->Width(), PH = g->Height();
  // Each position is split in two: this switch settles the column and the next one the row. A new
  // position needs a case in both.
  switch (FPosition) {
    case bpTopLeft: case bpBottomLeft: X += FOffsetX; break;
    case bpTopRight: case bpBottomRight: X += W + FOffsetX - PW; break;
    case bpTopCenter: case bpBottomCenter: case bpCenter: X += (W - PW) / 2 + FOffsetX; break;
    // Tiled, stretched and bpXY pictures start at R's corner, and the offsets are not added for
    // them here.
    default: break;
  }
  switch (FPosition) {
    case bpTopLeft: case bpTopRight: case bpTopCenter: Y += FOffsetY; break;
    case bpBottomLeft: case bpBottomRight: case bpBottomCenter: Y += H + FOffsetY - PH; break;
    case bpCenter: Y += (H - PH) / 2 + FOffsetY; break;
    default: break;
  }
}

void TBackground::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TBackground*>(Source)) {
    // Image() may have to create the picture and so is not const, hence the cast. The source can
    // gain an empty picture this way, and SetImage is not given null.
    SetImage(const_cast<TBackground*>(s)->Image());
    FOffsetX = s->FOffsetX;
    FOffsetY = s->FOffsetY;
    FPosition = s->FPosition;
    SetColor(0, s->FColor);
    SetColor(1, s->FColorTo);
    return;
  }
  TGradientBar::Assign(Source);
}

// ---- TSeparator ------------------------------------------------------------
TSeparator::TSeparator(TMenu* AMenu) : TGradientBar(AMenu) {
  FColor = 0x8F6D6E;
  FColorTo = clNone;
  FGradientDirection = gdHorizontal;
}

void TSeparator::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TSeparator*>(Source)) {
    FWidth = s->FWidth;
    FGradientType = s->FGradientType;
    FGradientWidth = s->FGradientWidth;
    FMargin = s->FMargin;
  }
  // There is no return above on purpose: a TSeparator is also a TGradientBar, so the base class
  // goes on to copy the colours and the direction.
  TGradientBar::Assign(Source);
}

// ---- TBarCaption / TSideBar ---------------------------------------------------
TBarCaption::TBarCaption(TMenu* AMenu) : FCaptionMenu(AMenu), FFont(std::make_unique<TFont>()) {
  FFont->SetName(u"Tahoma");
  FFont->SetSize(14);
  FFont->SetColor(0xFFFFFF);
  TFontStyles st;
  st.Include(fsBold);
  st.Include(fsItalic);
  FFont->SetStyle(st);
}

// The caption has its own menu pointer and calls UpdateAdvMenu itself, with the first measuring
// flag set, as the side bar's picture setters do.
void TBarCaption::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  UpdateAdvMenu(GetAdvMenu(FCaptionMenu), true, false);
}

void TBarCaption::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TBarCaption*>(Source)) {
    FOffsetY = s->FOffsetY;
    FAlignment = s->FAlignment;
    FCaption = s->FCaption;
    // Goes through SetFont, so the target's menu is told about the new caption font.
    SetFont(s->FFont.get());
    FShadowColor = s->FShadowColor;
    FHighlightColor = s->FHighlightColor;
    FDepth = s->FDepth;
    FDirection = s->FDirection;
    return;
  }
  TPersistent::Assign(Source);
}

// The picture and the background are both TBackground objects made without a menu, so their own
// setters do not reach one. Changes have to come through SetImage and SetBackground, which update
// the menu on their behalf.
TSideBar::TSideBar(TMenu* AMenu)
    : TBarCaption(AMenu),
      FMenu(AMenu),
      FImage(std::make_unique<TBackground>()),
      FBackground(std::make_unique<TBackground>()) {}

TSideBar::~TSideBar() {
  FImage.reset();
  FBackground.reset();
}

void TSideBar::SetVisible(bool Value) {
  FVisible = Value;
  // Only a main menu with a window shows the change at once; pop-ups measure
  // when they open.
  if (IAdvMenu* m = GetAdvMenu(FMenu)) {
    auto mm = dynamic_cast<TMainMenu*>(FMenu);
    // Reached only with a menu that implements IAdvMenu, is a main menu and has a window; in the
    // other cases the flag is stored and nothing more happens.
    if (mm && mm->WindowHandle()) UpdateAdvMenu(m, false, true);
  }
}

// Copies the whole background object, with its position, offsets and colours as well as the
// picture.
void TSideBar::SetImage(const TBackground* Value) {
  FImage->Assign(Value);
  UpdateAdvMenu(GetAdvMenu(FMenu), true, false);
}

void TSideBar::SetBackground(const TBackground* Value) {
  FBackground->Assign(Value);
  if (dynamic_cast<TBitmap*>(FBackground->Image()->Graphic())) MakeTransparent(FBackground->Bitmap());
  UpdateAdvMenu(GetAdvMenu(FMenu), true, false);
}

void TSideBar::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TSideBar*>(Source)) {
    SetVisible(s->FVisible);
    SetImage(s->FImage.get());
    SetBackground(s->FBackground.get());
    FPosition = s->FPosition;
    FSize = s->FSize;
    FSplitterWidth = s->FSplitterWidth;
    FSplitterMargin = s->FSplitterMargin;
    FSplitterGradientWidth = s->FSplitterGradientWidth;
    FSplitterGradientType = s->FSplitterGradientType;
    FBorderColor = s->FBorderColor;
  }
  // Runs for a side bar source too, which is also a TBarCaption: this is where the caption's text,
  // font and other settings are copied.
  TBarCaption::Assign(Source);
}

// ---- TMenuGlyphs ------------------------------------------------------------
TMenuGlyphs::TMenuGlyphs(TMenu* AMenu)
    : FMenu(AMenu),
      FSubMenu(std::make_unique<TBitmap>()),
      FCheck(std::make_unique<TBitmap>()),
      FRadio(std::make_unique<TBitmap>()) {
  // An arrow pointing right: the rows grow from one pixel to four and shrink again.
  PaintGlyph(FSubMenu.get(), 4, 7,
             {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 2}, {5, 0, 1}, {6, 0, 0}});
  // A check mark: a short stroke falls from the left and a longer one rises to the right, meeting
  // in row 11.
  PaintGlyph(FCheck.get(), 16, 16,
             {{4, 11, 11}, {5, 10, 11}, {6, 9, 11}, {7, 4, 4}, {7, 8, 10}, {8, 4, 5}, {8, 7, 9},
              {9, 4, 8}, {10, 5, 7}, {11, 6, 6}});
  // A dot six pixels across, in rows and columns 5 to 10, with its four corner pixels left out to
  // look round.
  PaintGlyph(FRadio.get(), 16, 16,
             {{5, 6, 9}, {6, 5, 10}, {7, 5, 10}, {8, 5, 10}, {9, 5, 10}, {10, 6, 9}});
}

TMenuGlyphs::~TMenuGlyphs() {
  FSubMenu.reset();
  FCheck.reset();
  FRadio.reset();
}

// The common path of the three setters below. Value is copied into the existing bitmap, so the
// caller may free its own afterwards and pointers to the glyph stay good. The see-through colour
// is then taken from the new picture rather than fixed to white as for the built-in glyphs.
void TMenuGlyphs::Take(TBitmap* Target, const TBitmap* Value) {
  Target->Assign(Value);
  MakeTransparent(Target);
  UpdateAdvMenu(GetAdvMenu(FMenu), false, false);
}
void TMenuGlyphs::SetSubMenu(const TBitmap* Value) { Take(FSubMenu.get(), Value); }
void TMenuGlyphs::SetCheck(const TBitmap* Value) { Take(FCheck.get(), Value); }
void TMenuGlyphs::SetRadio(const TBitmap* Value) { Take(FRadio.get(), Value); }

// Copies the bitmaps directly and does not update the menu; TCustomAdvMenuStyler::SetGlyphs does
// that after calling it. A source of another type is ignored.
void TMenuGlyphs::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TMenuGlyphs*>(Source)) {
    FSubMenu->Assign(s->FSubMenu.get());
    FCheck->Assign(s->FCheck.get());
    FRadio->Assign(s->FRadio.get());
  }
}

// ---- TButtonAppearance ---------------------------------------------------------
TButtonAppearance::TButtonAppearance()
    : FDownBorderColor(RGBAColor(10, 36, 106, 0)),
      FHoverBorderColor(RGBAColor(10, 36, 106, 0)),
      FCaptionFont(std::make_unique<TFont>()) {
  // Segoe UI came with Windows Vista; older systems get Tahoma.
  FCaptionFont->SetName(IsVistaOrLater() ? u"Segoe UI" : u"Tahoma");
}

// This class takes no menu pointer in its constructor and reports a change through Changed()
// instead.
void TButtonAppearance::SetCaptionFont(const TFont* Value) {
  FCaptionFont->Assign(Value);
  Changed();
}

void TButtonAppearance::SetUseSystemFont(bool Value) {
  // Setting the same value again must not put back the font name, or a name chosen by hand would
  // be lost.
  if (FUseSystemFont == Value) return;
  FUseSystemFont = Value;
  // Only the name is set; size, style and colour stay. Switching the flag off keeps the font as it
  // is.
  if (Value) FCaptionFont->SetName(IsVistaOrLater() ? u"Segoe UI" : u"Tahoma");
}

// The fields are written directly, so Changed() is not called, and a source of another type is
// ignored.
void TButtonAppearance::Assign(const TPersistent* Source) {
  if (auto s = dynamic_cast<const TButtonAppearance*>(Source)) {
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FHoverColor = s->FHoverColor;
    FHoverColorTo = s->FHoverColorTo;
    FDownColor = s->FDownColor;
    FDownColorTo = s->FDownColorTo;
    FGradientDirection = s->FGradientDirection;
    FBorderColor = s->FBorderColor;
    FHoverBorderColor = s->FHoverBorderColor;
    FDownBorderColor = s->FDownBorderColor;
  }
}

// ---- TCustomAdvMenuStyler -----------------------------------------------------
TCustomAdvMenuStyler::TCustomAdvMenuStyler(TComponent* AOwner) : TComponent(AOwner) {
  // The parts are made with no menu, so they work without one until SetMenu hands it to them.
  FSideBar = std::make_unique<TSideBar>();
  FBackground = std::make_unique<TBackground>();
  FIconBar = std::make_unique<TIconBar>();
  FSelectedItem = std::make_unique<TSelectedItem>();
  FRootItem = std::make_unique<TRootItem>();
  FGlyphs = std::make_unique<TMenuGlyphs>();
  FSeparator = std::make_unique<TSeparator>();
  FFont = MenuFontCopy();
  FBackgroundBitmap = std::make_unique<TBitmap>();
  FNotesFont = MenuFontCopy();
  // Two points smaller than the menu text and grey, so that notes stand back behind the captions.
  FNotesFont->SetSize(FNotesFont->Size() - 2);
  FNotesFont->SetColor(0x808080);
  FButtonAppearance = std::make_unique<TButtonAppearance>();
}

TCustomAdvMenuStyler::~TCustomAdvMenuStyler() {
  // A menu still served must not keep a notice to a freed styler.
  if (FMenu) FMenu->RemoveFreeNotification(this);
  // From here on Refresh finds no menu while the parts are freed one after another.
  FMenu = nullptr;
  FBackground.reset();
  FIconBar.reset();
  FSelectedItem.reset();
  FRootItem.reset();
  FGlyphs.reset();
  FSideBar.reset();
  FSeparator.reset();
  FFont.reset();
  FBackgroundBitmap.reset();
  FNotesFont.reset();
  FButtonAppearance.reset();
}

// The styler's own way to the menu, with the same flags as TGradientBar::Refresh. The setters
// below pass true for the second flag when fonts or smoothing change and false for both when only
// a part's look is copied.
void TCustomAdvMenuStyler::Refresh(bool Measure1, bool Measure2) const {
  UpdateAdvMenu(GetAdvMenu(FMenu), Measure1, Measure2);
}

// Hands the new menu to the parts as well, so they and the styler point to the same one. Null
// detaches the styler and is also how Notification drops a dying menu.
void TCustomAdvMenuStyler::SetMenu(TMenu* Value) {
  // The menu served before asks no more notices of this styler.
  if (FMenu && FMenu != Value) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  // The new menu must announce its destruction, because the styler and its parts hold only plain
  // pointers to it; Notification receives that notice.
  if (Value) Value->FreeNotification(this);
  // Each part that updates the menu directly needs the pointer, so a new part of that kind has to
  // be added to this list. The button appearance is not in it.
  FBackground->SetMenu(Value);
  FIconBar->SetMenu(Value);
  FSelectedItem->SetMenu(Value);
  FRootItem->SetMenu(Value);
  FGlyphs->SetMenu(Value);
  FSideBar->SetMenu(Value);
  FSeparator->SetMenu(Value);
  // Comes last, when all parts already know the menu and it can be drawn with the complete look.
  Refresh(false, false);
}

void TCustomAdvMenuStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Notices arrive for other components too, so only the served menu counts. SetMenu(nullptr) then
  // clears the pointer in the styler and its parts, and a later setter does not reach a destroyed
  // menu.
  if (Operation == opRemove && FMenu && AComponent == FMenu) SetMenu(nullptr);
}

// Text smoothing can change how wide text comes out, so this asks for the same update as a font
// change.
void TCustomAdvMenuStyler::SetAntiAlias(TAntiAlias Value) {
  FAntiAlias = Value;
  Refresh(false, true);
}
// As in the other part setters, the values are copied into the styler's own object. The object is
// not replaced, so the part keeps its menu pointer.
void TCustomAdvMenuStyler::SetBackground(const TBackground* Value) {
  FBackground->Assign(Value);
  Refresh(false, false);
}
void TCustomAdvMenuStyler::SetIconBar(const TIconBar* Value) {
  FIconBar->Assign(Value);
  Refresh(false, false);
}
void TCustomAdvMenuStyler::SetSelectedItem(const TSelectedItem* Value) {
  FSelectedItem->Assign(Value);
  Refresh(false, false);
}
void TCustomAdvMenuStyler::SetRootItem(const TRootItem* Value) {
  FRootItem->Assign(Value);
  Refresh(false, false);
}
void TCustomAdvMenuStyler::SetGlyphs(const TMenuGlyphs* Value) {
  FGlyphs->Assign(Value);
  Refresh(false, false);
}
// Sets the first flag, the same one the side bar's own picture and font setters use.
void TCustomAdvMenuStyler::SetSideBar(const TSideBar* Value) {
  FSideBar->Assign(Value);
  Refresh(true, false);
}
void TCustomAdvMenuStyler::SetSeparator(const TSeparator* Value) {
  FSeparator->Assign(Value);
  Refresh(false, false);
}
void TCustomAdvMenuStyler::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  Refresh(false, true);
}
void TCustomAdvMenuStyler::SetNotesFont(const TFont* Value) {
  FNotesFont->Assign(Value);
  Refresh(false, true);
}
// Stores the flag and asks for the update; FFont itself is not changed here.
void TCustomAdvMenuStyler::SetUseSystemFont(bool Value) {
  FUseSystemFont = Value;
  Refresh(false, true);
}

// Each part copies from its counterpart and keeps its own menu pointer. FMenu is not copied, so
// the target goes on serving the menu it had. A source that is not a styler is ignored.
void TCustomAdvMenuStyler::Assign(const TPersistent* Source) {
  auto s = dynamic_cast<const TCustomAdvMenuStyler*>(Source);
  if (!s) return;
  FBackground->Assign(s->FBackground.get());
  FIconBar->Assign(s->FIconBar.get());
  FSelectedItem->Assign(s->FSelectedItem.get());
  FRootItem->Assign(s->FRootItem.get());
  FGlyphs->Assign(s->FGlyphs.get());
  FSideBar->Assign(s->FSideBar.get());
  FSeparator->Assign(s->FSeparator.get());
  FFont->Assign(s->FFont.get());
  FNotesFont->Assign(s->FNotesFont.get());
  FUseSystemFont = s->FUseSystemFont;
}

// ---- Stored form ----------------------------------------------------------------
// The stylers and their parts publish their properties, so a stored window
// carries a menu look whole; the glyph bitmaps go as picture data.
namespace {
using namespace AdvMenu;
// Each of these macros adds one chained call to a TPublished table and derives everything from
// Name: KS_COLOR(TIconBar, CheckBorder) stores under "CheckBorder", reads with CheckBorder() and
// writes with SetCheckBorder(v). Renaming an accessor and its entry therefore also changes the
// name in stored windows.
#define KS_COLOR(T, Name) .Color(u"" #Name, [](const T& o) { return o.Name(); }, [](T& o, TColor v) { o.Set##Name(v); })
#define KS_INT(T, Name) .Int(u"" #Name, [](const T& o) { return o.Name(); }, [](T& o, Integer v) { o.Set##Name(v); })
#define KS_BOOL(T, Name) .Bool(u"" #Name, [](const T& o) { return o.Name(); }, [](T& o, bool v) { o.Set##Name(v); })
// The value names must stand in the order of TGradientDirection.
#define KS_DIR(T, Name)                                                                                      \
  .Enum(u"" #Name, [](const T& o) { return o.Name(); }, [](T& o, TGradientDirection v) { o.Set##Name(v); }, \
        {u"gdVertical", u"gdHorizontal"})
// Takes a getter only: the owner's object is not replaced, its contents are handled through the
// pointer.
#define KS_OBJ(T, Name) .Object(u"" #Name, [](const T& o) { return o.Name(); })
#define KS_INDEXED(T, Name, Base, I) \
  .Color(u"" #Name, [](const T& o) { return o.Name(); }, [](T& o, TColor v) { o.Set##Base(I, v); })

// Like the tables after it, this is a constant built at program start. Reading values back goes
// through the setters, so their limits and index checks apply to stored data too.
const auto iconBarProps = TPublished<TIconBar>()
    KS_INDEXED(TIconBar, Color, Color, 0) KS_INDEXED(TIconBar, ColorTo, Color, 1) KS_DIR(TIconBar, GradientDirection)
    KS_INDEXED(TIconBar, CheckColor, CheckColor, 0) KS_INDEXED(TIconBar, CheckColorTo, CheckColor, 1)
    KS_COLOR(TIconBar, CheckBorder) KS_DIR(TIconBar, CheckGradientDirection)
    KS_INDEXED(TIconBar, RadioColor, RadioColor, 0) KS_INDEXED(TIconBar, RadioColorTo, RadioColor, 1)
    KS_COLOR(TIconBar, RadioBorder) KS_DIR(TIconBar, RadioGradientDirection) KS_COLOR(TIconBar, SeparatorColor)
    KS_INT(TIconBar, Size);

// The two fonts are nested objects, while the colour pairs use the indexed setters with 0 for the
// start and 1 for the end.
const auto selectedItemProps = TPublished<TSelectedItem>()
    KS_INDEXED(TSelectedItem, Color, Color, 0) KS_INDEXED(TSelectedItem, ColorTo, Color, 1)
    KS_COLOR(TSelectedItem, ColorMirror) KS_COLOR(TSelectedItem, ColorMirrorTo)
    KS_DIR(TSelectedItem, GradientDirection) KS_COLOR(TSelectedItem, BorderColor) KS_OBJ(TSelectedItem, Font)
    KS_OBJ(TSelectedItem, NotesFont) KS_BOOL(TSelectedItem, UseSystemFont)
    KS_INDEXED(TSelectedItem, CheckColor, CheckColor, 0) KS_INDEXED(TSelectedItem, CheckColorTo, CheckColor, 1)
    KS_COLOR(TSelectedItem, CheckBorder) KS_DIR(TSelectedItem, CheckGradientDirection)
    KS_INDEXED(TSelectedItem, RadioColor, RadioColor, 0) KS_INDEXED(TSelectedItem, RadioColorTo, RadioColor, 1)
    KS_COLOR(TSelectedItem, RadioBorder) KS_DIR(TSelectedItem, RadioGradientDirection);

// The mirror colours are indexes 2 and 3 of the same setters, matching the four slots of FSelected
// and FHover.
const auto rootItemProps = TPublished<TRootItem>()
    KS_INDEXED(TRootItem, Color, Color, 0) KS_INDEXED(TRootItem, ColorTo, Color, 1) KS_DIR(TRootItem, GradientDirection)
    KS_OBJ(TRootItem, Font) KS_BOOL(TRootItem, UseSystemFont)
    KS_INDEXED(TRootItem, SelectedColor, SelectedColor, 0) KS_INDEXED(TRootItem, SelectedColorTo, SelectedColor, 1)
    KS_INDEXED(TRootItem, SelectedColorMirror, SelectedColor, 2)
    KS_INDEXED(TRootItem, SelectedColorMirrorTo, SelectedColor, 3) KS_DIR(TRootItem, SelectedGradientDirection)
    KS_COLOR(TRootItem, SelectedBorderColor) KS_COLOR(TRootItem, SelectedTextColor)
    KS_INDEXED(TRootItem, HoverColor, HoverColor, 0) KS_INDEXED(TRootItem, HoverColorTo, HoverColor, 1)
    KS_INDEXED(TRootItem, HoverColorMirror, HoverColor, 2) KS_INDEXED(TRootItem, HoverColorMirrorTo, HoverColor, 3)
    KS_DIR(TRootItem, HoverGradientDirection) KS_COLOR(TRootItem, HoverBorderColor)
    KS_COLOR(TRootItem, HoverTextColor);

// Image() is not const because it may create the picture, hence the cast. It also means that
// merely reading this property can create one. The position names must follow the order of
// TBackgroundPosition.
const auto backgroundProps = TPublished<TBackground>()
    .Object(u"Image", [](const TBackground& o) { return const_cast<TBackground&>(o).Image(); })
    .Enum(u"Position", [](const TBackground& o) { return o.Position(); },
          [](TBackground& o, TBackgroundPosition v) { o.SetPosition(v); },
          {u"bpTopLeft", u"bpTopRight", u"bpBottomLeft", u"bpBottomRight", u"bpTopCenter", u"bpBottomCenter",
           u"bpTiled", u"bpStretched", u"bpCenter", u"bpXY"})
    KS_INT(TBackground, OffsetX) KS_INT(TBackground, OffsetY) KS_INT(TBackground, MarginX)
    KS_INT(TBackground, MarginY) KS_INDEXED(TBackground, Color, Color, 0) KS_INDEXED(TBackground, ColorTo, Color, 1)
    KS_DIR(TBackground, GradientDirection);

// The three gradient type names have to keep the order of TGradientType; the side bar's table
// repeats the same list for its splitter.
const auto separatorProps = TPublished<TSeparator>()
    KS_INDEXED(TSeparator, Color, Color, 0) KS_INDEXED(TSeparator, ColorTo, Color, 1) KS_INT(TSeparator, Width)
    .Enum(u"GradientType", [](const TSeparator& o) { return o.GradientType(); },
          [](TSeparator& o, TGradientType v) { o.SetGradientType(v); }, {u"gtLeft", u"gtRight", u"gtBoth"})
    KS_INT(TSeparator, GradientWidth) KS_INT(TSeparator, Margin);

// Holds the caption's share of the side bar's settings; the table below lists those that TSideBar
// adds.
const auto barCaptionProps = TPublished<TBarCaption>()
    .Enum(u"Alignment", [](const TBarCaption& o) { return o.Alignment(); },
          [](TBarCaption& o, TAlignment v) { o.SetAlignment(v); }, {u"taLeftJustify", u"taRightJustify", u"taCenter"})
    .Str(u"Caption", [](const TBarCaption& o) { return o.Caption(); },
         [](TBarCaption& o, const String& v) { o.SetCaption(v); })
    KS_OBJ(TBarCaption, Font) KS_COLOR(TBarCaption, ShadowColor) KS_INT(TBarCaption, Depth)
    .Enum(u"Direction", [](const TBarCaption& o) { return o.Direction(); },
          [](TBarCaption& o, TDirection v) { o.SetDirection(v); }, {u"dDownToUp", u"dUpToDown"});

// Image and Background are both TBackground objects, so backgroundProps describes the contents of
// each. Reading Visible goes through SetVisible, which updates only a main menu that already has a
// window.
const auto sideBarProps = TPublished<TSideBar>()
    KS_BOOL(TSideBar, Visible)
    .Enum(u"VisibleIn", [](const TSideBar& o) { return o.VisibleIn(); },
          [](TSideBar& o, TSideBarVisibleIn v) { o.SetVisibleIn(v); },
          {u"viFirstVisible", u"viFirstLevel", u"viAnyLevel"})
    KS_OBJ(TSideBar, Image) KS_OBJ(TSideBar, Background) KS_INT(TSideBar, Size) KS_COLOR(TSideBar, SplitterColor)
    KS_COLOR(TSideBar, SplitterColorTo) KS_INT(TSideBar, SplitterWidth) KS_INT(TSideBar, SplitterMargin)
    KS_INT(TSideBar, SplitterGradientWidth)
    .Enum(u"SplitterGradientType", [](const TSideBar& o) { return o.SplitterGradientType(); },
          [](TSideBar& o, TGradientType v) { o.SetSplitterGradientType(v); }, {u"gtLeft", u"gtRight", u"gtBoth"})
    KS_COLOR(TSideBar, BorderColor);

// The colours here have plain setters without an index, so both ends of each gradient are separate
// KS_COLOR entries.
const auto buttonAppearanceProps = TPublished<TButtonAppearance>()
    KS_COLOR(TButtonAppearance, Color) KS_COLOR(TButtonAppearance, ColorTo) KS_COLOR(TButtonAppearance, DownColor)
    KS_COLOR(TButtonAppearance, DownColorTo) KS_COLOR(TButtonAppearance, HoverColor)
    KS_COLOR(TButtonAppearance, HoverColorTo) KS_DIR(TButtonAppearance, GradientDirection)
    KS_COLOR(TButtonAppearance, BorderColor) KS_COLOR(TButtonAppearance, DownBorderColor)
    KS_COLOR(TButtonAppearance, HoverBorderColor) KS_OBJ(TButtonAppearance, CaptionFont)
    KS_BOOL(TButtonAppearance, UseSystemFont);

// The parts are nested objects described by their own tables above, so a setting added to a part
// belongs in that part's table and not here.
const auto stylerProps = TPublished<TCustomAdvMenuStyler>()
    .Enum(u"AntiAlias", [](const TCustomAdvMenuStyler& o) { return o.AntiAlias(); },
          [](TCustomAdvMenuStyler& o, TAntiAlias v) { o.SetAntiAlias(v); }, {u"aaNone", u"aaClearType", u"aaAntiAlias"})
    KS_OBJ(TCustomAdvMenuStyler, Background) KS_OBJ(TCustomAdvMenuStyler, IconBar)
    KS_OBJ(TCustomAdvMenuStyler, SelectedItem) KS_OBJ(TCustomAdvMenuStyler, RootItem)
    KS_OBJ(TCustomAdvMenuStyler, Glyphs) KS_OBJ(TCustomAdvMenuStyler, SideBar)
    KS_OBJ(TCustomAdvMenuStyler, Separator) KS_OBJ(TCustomAdvMenuStyler, Font)
    KS_OBJ(TCustomAdvMenuStyler, NotesFont) KS_BOOL(TCustomAdvMenuStyler, UseSystemFont)
    KS_COLOR(TCustomAdvMenuStyler, MenuBorderColor) KS_OBJ(TCustomAdvMenuStyler, ButtonAppearance);

#undef KS_COLOR
#undef KS_INT
#undef KS_BOOL
#undef KS_DIR
#undef KS_OBJ
#undef KS_INDEXED

// A glyph as bitmap file bytes.
void DefineGlyph(TFiler& F, const String& Name, TBitmap* Glyph, void (TMenuGlyphs::*Set)(const TBitmap*),
                 TMenuGlyphs& G) {
  // The reader loads into a local bitmap and passes it to the setter, which copies it, so the
  // local one may go at the end of the call. The last argument says whether there is anything to
  // write: a missing or empty glyph is left out of the stored form.
  F.DefineBinaryProperty(
      Name,
      [&G, Set](TStream* S) {
        TBitmap b;
        b.LoadFromStream(S);
        (G.*Set)(&b);
      },
      [Glyph](TStream* S) { Glyph->SaveToStream(S); }, Glyph && !Glyph->Empty());
}

// Runs at program start, like the tables. The glyphs need a function of their own because bitmap
// bytes do not fit the property tables. The plus sign turns the lambda into a plain function
// pointer. "SubMenu", "Check" and "Radio" are names in stored windows, so changing one makes older
// data unreadable under it.
const bool kMenuStylerStreaming = [] {
  RegisterClass<TCustomAdvMenuStyler>();
  RegisterClass<TAdvMenuStyler>();
  RegisterDefineProperties<TMenuGlyphs>(+[](TMenuGlyphs& G, TFiler& F) {
    DefineGlyph(F, u"SubMenu", G.SubMenu(), &TMenuGlyphs::SetSubMenu, G);
    DefineGlyph(F, u"Check", G.Check(), &TMenuGlyphs::SetCheck, G);
    DefineGlyph(F, u"Radio", G.Radio(), &TMenuGlyphs::SetRadio, G);
  });
  return true;
}();
}  // namespace
