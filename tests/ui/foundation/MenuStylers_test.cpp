// The menu styler and its parts, the menu drawing helpers and the menu
// gradient painters.
#include <gtest/gtest.h>

#include <memory>
#include <algorithm>
#include <set>
#include <vector>

#include "classlib/ComponentStreams.h"
#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/foundation/menus/AdvMenus.h"

using namespace AdvMenu;

namespace {

// Exercises the menu stylers and the painting built on them, from small rectangle and colour
// helpers up to whole menus. Values set on a styler part are read back, either through its
// accessors or as pixels of a bitmap the item or gradient was painted on, so an expected colour or
// coordinate stands for one step of the layout. Later tests link menus and stylers in both
// directions and free them in differing orders, because either side may go first. The fixtures
// share one owner component, which holds the menu and the objects made for it, and the last test
// sends a styler through a component stream.
TRect R4(int l, int t, int r, int b) { return Rect(l, t, r, b); }

// ---- Drawing helpers -------------------------------------------------------

TEST(MenuUtil, CenterInRectTable) {
  // Half of the leftover goes before the box: 10 - 5 leaves 5, and 5 / 2 = 2 puts the box at 2 to
  // 7. For 8 in 4 the leftover is -4, so the box starts at -2 and ends at 6.
  struct Case {
    TRect In;
    int W, H;
    TRect Out;
  } cases[] = {
      {R4(0, 0, 10, 10), 5, 5, R4(2, 2, 7, 7)},      // odd leftover goes right and down
      {R4(0, 0, 4, 4), 8, 8, R4(-2, -2, 6, 6)},      // larger than the rectangle overhangs
      {R4(10, 20, 30, 25), 4, 1, R4(18, 22, 22, 23)},
      {R4(-10, -10, -1, -1), 3, 3, R4(-7, -7, -4, -4)},  // truncation toward zero
  };
  for (const Case& c : cases) {
    // CenterInRect changes the rectangle it is given, so it works on a copy and the table row
    // stays as written.
    TRect r = c.In;
    CenterInRect(r, c.W, c.H);
    EXPECT_EQ(r.Left, c.Out.Left);
    EXPECT_EQ(r.Top, c.Out.Top);
    EXPECT_EQ(r.Right, c.Out.Right);
    EXPECT_EQ(r.Bottom, c.Out.Bottom);
  }
  // A reversed rectangle gives a negative size, 4 - 10 = -6. Callers that need a size of zero or
  // more have to clamp it themselves.
  EXPECT_EQ(RectWidth(R4(10, 0, 4, 0)), -6);
  EXPECT_EQ(RectHeight(R4(0, 9, 0, 2)), -7);
}

TEST(MenuUtil, ColoursSplitAndCompose) {
  // Red sits in the low byte and the fourth argument in the top one: 10, 36, 106 are 0x0A, 0x24,
  // 0x6A and compose to 0x6A240A. A channel above 255 keeps its low byte and does not spill into
  // green, so 300 (0x12C) becomes 0x2C.
  EXPECT_EQ(RGBAColor(10, 36, 106, 0), TColor(0x6A240A));
  EXPECT_EQ(RGBAColor(300, 0, 0, 0), TColor(0x00002C));
  EXPECT_EQ(RGBAColor(1, 2, 3, 0x7F), TColor(0x7F030201));
  Integer r, g, b;
  SplitColor(0x123456, r, g, b);
  EXPECT_EQ(r, 0x56);
  EXPECT_EQ(g, 0x34);
  EXPECT_EQ(b, 0x12);
  // A system colour is resolved, not split by its code.
  SplitColor(clWindow, r, g, b);
  // The expected channels are taken from ColorToRGB at run time, since the window colour depends
  // on the user's settings and a constant would fail on some desktops.
  const COLORREF w = ColorToRGB(clWindow);
  EXPECT_EQ(r, Integer(w & 0xFF));
  EXPECT_EQ(g, Integer((w >> 8) & 0xFF));
  EXPECT_EQ(b, Integer((w >> 16) & 0xFF));
  // The rectangle starts with ones so that the zero below shows it was written for a null bitmap,
  // not left alone.
  TRect br = R4(1, 1, 1, 1);
  GetBitmapRect(nullptr, br);
  EXPECT_EQ(br.Right, 0);
  TBitmap bmp;
  bmp.SetSize(7, 3);
  GetBitmapRect(&bmp, br);
  EXPECT_EQ(br.Right, 7);
  EXPECT_EQ(br.Bottom, 3);
}

TEST(MenuUtil, RotatedFontCarriesStyleAndAngle) {
  TFont f;
  // A LOGFONTW face name has room for 32 characters with its terminator, so a longer name must be
  // cut to 31. The comparison below takes the same 31 characters of the font's name.
  f.SetName(u"A font name that is longer than thirty-one characters");
  f.SetHeight(-19);
  f.SetStyle(TFontStyles().Include(fsBold).Include(fsItalic));
  HFONT h = CreateRotatedFont(&f, 90);
  ASSERT_NE(h, nullptr);
  LOGFONTW lf{};
  ASSERT_GT(GetObject(h, sizeof lf, &lf), 0);
  // The angle is given in degrees while LOGFONT counts tenths of a degree, so 90 becomes 900.
  EXPECT_EQ(lf.lfEscapement, 900);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 0);
  EXPECT_EQ(lf.lfHeight, -19);
  EXPECT_EQ(String(lf.lfFaceName), f.Name().substr(0, 31));
  // The helper hands over a GDI font that belongs to the caller, who has to delete it.
  DeleteObject(h);
}

// ---- Styler parts ---------------------------------------------------------------

TEST(MenuStyler, IndexedAccessorsAndTheirErrors) {
  TRootItem root;
  // The index names one of four gradient colours: 0 is the plain colour, 2 the mirror colour and 3
  // the mirror's end colour, which is why HoverColorMirrorTo reads back what index 3 stored.
  root.SetHoverColor(3, 0x010203);
  EXPECT_EQ(root.GetHoverColor(3), TColor(0x010203));
  EXPECT_EQ(root.HoverColorMirrorTo(), TColor(0x010203));
  EXPECT_EQ(root.GetSelectedColor(0), TColor(0xF2E8E8));
  // The call is caught by hand because the message is checked too. FAIL leaves the test when no
  // exception comes, so a served index cannot pass unnoticed.
  try {
    root.GetHoverColor(4);
    FAIL() << "index 4 was served";
  } catch (const EInvalidPropertyIndex& e) {
    EXPECT_EQ(e.Message(), u"Invalid property index 4.");
  }
  EXPECT_THROW(root.SetSelectedColor(-1, 0), EInvalidPropertyIndex);
  TIconBar bar;
  try {
    bar.GetColor(2);
    FAIL();
  } catch (const EInvalidPropertyIndex& e) {
    EXPECT_EQ(e.Message(), u"Invalid property index 2.");
  }
  // The index has to be checked before anything is stored. Comparing with the earlier check colour
  // shows that a refused call leaves the part as it was.
  const TColor before = bar.CheckColor();
  EXPECT_THROW(bar.SetCheckColor(2, 0x1), EInvalidPropertyIndex);
  EXPECT_EQ(bar.CheckColor(), before);
  EXPECT_EQ(bar.GetColor(0), TColor(0xFFF9F9));
  EXPECT_EQ(bar.GetColor(1), TColor(0xBBA0A1));
  // Sizes have a floor: a request for 10 is stored as 16, the width of the check glyph, while 40
  // is kept as given.
  bar.SetSize(10);
  EXPECT_EQ(bar.Size(), 16);
  bar.SetSize(40);
  EXPECT_EQ(bar.Size(), 40);
}

TEST(MenuStyler, DefaultsOfThePartsAndTheStyler) {
  TCustomAdvMenuStyler s(nullptr);
  EXPECT_EQ(s.MenuBorderColor(), TColor(0x7C7C94));
  EXPECT_EQ(s.AntiAlias(), aaNone);
  EXPECT_TRUE(s.UseSystemFont());
  EXPECT_EQ(s.NotesFont()->Color(), TColor(0x808080));
  // The notes font is compared with the styler's own font and not with a number, because that font
  // follows the system and its size differs between machines.
  EXPECT_EQ(s.NotesFont()->Size(), s.Font()->Size() - 2);
  EXPECT_EQ(s.SideBar()->SplitterColorTo(), TColor(0x000000));
  EXPECT_EQ(s.SideBar()->Font()->Name(), u"Tahoma");
  EXPECT_EQ(s.SideBar()->Font()->Size(), 14);
  EXPECT_EQ(s.Separator()->GradientDirection(), gdHorizontal);
  EXPECT_EQ(s.Background()->Position(), bpCenter);
  EXPECT_EQ(s.ButtonAppearance()->DownBorderColor(), TColor(0x6A240A));
  EXPECT_EQ(s.SelectedItem()->CheckColor(), TColor(0x3E80FE));
  // The glyphs: black on a transparent white.
  TBitmap* check = s.Glyphs()->Check();
  ASSERT_EQ(check->Width(), 16);
  EXPECT_TRUE(check->Transparent());
  // Two black pixels and a white neighbour pin the shape of the tick. The paint tests below look
  // for pixel (11, 4) again, moved by the glyph's place on the item.
  EXPECT_EQ(check->Canvas()->Pixels(11, 4), clBlack);
  EXPECT_EQ(check->Canvas()->Pixels(6, 11), clBlack);
  EXPECT_EQ(check->Canvas()->Pixels(5, 11), clWhite);
  EXPECT_EQ(s.Glyphs()->SubMenu()->Width(), 4);
  EXPECT_EQ(s.Glyphs()->SubMenu()->Canvas()->Pixels(3, 3), clBlack);
  EXPECT_EQ(s.Glyphs()->SubMenu()->Canvas()->Pixels(3, 2), clWhite);
  EXPECT_EQ(s.Glyphs()->SubMenu()->TransparentColor(), clWhite);
  EXPECT_EQ(s.Glyphs()->Radio()->Canvas()->Pixels(5, 7), clBlack);
}

TEST(MenuStyler, PicturePositionTable) {
  TBackground bg;
  TBitmap pic;
  pic.SetSize(30, 31);
  const TRect r = R4(10, 20, 110, 70);
  // Starting at -1 tells a written result from an untouched one. Without a picture the rectangle's
  // own corner, 10 and 20, is returned.
  Integer x = -1, y = -1;
  bg.CalcPicturePosition(r, x, y);  // no picture yet
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  bg.Image()->SetGraphic(&pic);
  // The area is 100 x 50 and the picture 30 x 31. Centred, that is 10 + 70 / 2 = 45 and 20 + 19 /
  // 2 = 29. At the bottom right with offsets 2 and -3 it is 110 - 30 + 2 = 82 and 70 - 31 - 3 =
  // 36. Tiled, stretched and bpXY rows return the corner and ignore the offsets.
  struct Case {
    TBackgroundPosition Pos;
    int Ox, Oy, X, Y;
  } cases[] = {
      {bpCenter, 0, 0, 45, 29},       {bpBottomRight, 2, -3, 82, 36}, {bpTiled, 5, 5, 10, 20},
      {bpTopLeft, 3, 4, 13, 24},      {bpTopCenter, 0, 1, 45, 21},    {bpBottomLeft, 0, 0, 10, 39},
      {bpStretched, 9, 9, 10, 20},    {bpXY, 9, 9, 10, 20},
  };
  for (const Case& c : cases) {
    bg.SetPosition(c.Pos);
    bg.SetOffsetX(c.Ox);
    bg.SetOffsetY(c.Oy);
    bg.CalcPicturePosition(r, x, y);
    EXPECT_EQ(x, c.X) << int(c.Pos);
    EXPECT_EQ(y, c.Y) << int(c.Pos);
  }
  // Wider than the rectangle: -5 div 2 truncates to -2.
  bg.SetPosition(bpCenter);
  // The last table row left 9 in the offset, so it is cleared before the plain centring is
  // measured.
  bg.SetOffsetX(0);
  bg.CalcPicturePosition(R4(0, 0, 25, 31), x, y);
  EXPECT_EQ(x, -2);
  // The picture was handed over without asking for transparency; the background turns it on for
  // the graphic it holds.
  EXPECT_TRUE(bg.Image()->Graphic()->Transparent());
  // Nil frees the picture; the next read gives an empty one.
  bg.SetImage(nullptr);
  EXPECT_EQ(bg.Image()->Graphic(), nullptr);
}

// The source gets values that differ from the defaults, so a default still found in the target
// shows that the field was left out of the copy. Assign is selective on purpose here: sizes,
// captions and the separator's colour travel, while several colours and the styler's border and
// smoothing do not. A new field needs a decision on which side it falls.
TEST(MenuStyler, AssignCopiesOnlyWhatEachPartOwns) {
  TCustomAdvMenuStyler a(nullptr), b(nullptr);
  a.RootItem()->SetColor(0x111111);
  a.RootItem()->SetHoverColor(0, 0x222222);
  a.RootItem()->SetHoverColor(2, 0x333333);
  a.RootItem()->SetSelectedColor(3, 0x444444);
  a.IconBar()->SetColor(0x555555);
  a.IconBar()->SetSize(30);
  a.SetMenuBorderColor(0x666666);
  a.SetAntiAlias(aaClearType);
  a.ButtonAppearance()->SetColor(0x777777);
  a.Separator()->SetColor(0x888888);
  a.Separator()->SetMargin(7);
  a.SideBar()->SetCaption(u"Side");
  a.SideBar()->SetSplitterColor(0x999999);
  a.SideBar()->SetSize(40);
  a.Font()->SetName(u"Courier");
  // Assigning the styler passes on to the parts, and each part class applies its own rule. The
  // root item, for example, takes hover index 0 and selected index 3 but neither its base colour
  // nor hover index 2.
  b.Assign(&a);
  EXPECT_EQ(b.RootItem()->HoverColor(), TColor(0x222222));
  EXPECT_EQ(b.RootItem()->SelectedColorMirrorTo(), TColor(0x444444));
  EXPECT_EQ(b.RootItem()->Color(), TColor(0xE5D7D7));        // not copied
  EXPECT_EQ(b.RootItem()->HoverColorMirror(), TColor(clNone));  // not copied
  EXPECT_EQ(b.IconBar()->Color(), TColor(0xFFF9F9));
  EXPECT_EQ(b.IconBar()->Size(), 30);
  EXPECT_EQ(b.Separator()->Color(), TColor(0x888888));
  EXPECT_EQ(b.Separator()->Margin(), 7);
  EXPECT_EQ(b.SideBar()->Caption(), u"Side");
  EXPECT_EQ(b.SideBar()->SplitterColor(), TColor(0x808080));
  EXPECT_EQ(b.SideBar()->Size(), 40);
  EXPECT_EQ(b.Font()->Name(), u"Courier");
  EXPECT_EQ(b.MenuBorderColor(), TColor(0x7C7C94));
  EXPECT_EQ(b.AntiAlias(), aaNone);
  EXPECT_EQ(b.ButtonAppearance()->Color(), TColor(clNone));
  // A source of another class is accepted silently by the styler, unlike the parts further down,
  // which raise EConvertError for the same font.
  b.Assign(b.Font());  // ignored

  // Two part classes meet at the gradient bar.
  TIconBar icon;
  TRootItem root;
  icon.SetColor(0x0A0B0C);
  icon.SetCheckColor(0x0D0E0F);
  // Between different part classes the shared gradient fields are copied, the base colour among
  // them, although a root item assigned to a root item leaves its colour alone.
  root.Assign(&icon);
  EXPECT_EQ(root.Color(), TColor(0x0A0B0C));
  EXPECT_EQ(root.GradientDirection(), gdHorizontal);
  TFont font;
  EXPECT_THROW(root.Assign(&font), EConvertError);
  EXPECT_THROW(a.SideBar()->Assign(&font), EConvertError);

  TButtonAppearance ba, bb;
  int changes = 0;
  // The handler counts notifications, so the lines below can tell silent stores from announced
  // ones. Assign copies the colours without a notification.
  bb.OnChange = [&](TObject*) { ++changes; };
  ba.SetHoverColor(0x123);
  ba.SetDownBorderColor(0x456);
  bb.Assign(&ba);
  EXPECT_EQ(bb.HoverColor(), TColor(0x123));
  EXPECT_EQ(bb.DownBorderColor(), TColor(0x456));
  EXPECT_EQ(changes, 0);
  bb.Assign(&font);  // changes nothing, raises nothing
  // The colour is clNone already, and storing an equal value must not notify. The next call brings
  // a new value and is counted once.
  bb.SetColor(clNone);
  EXPECT_EQ(changes, 0);
  bb.SetColor(0x1);
  EXPECT_EQ(changes, 1);
  bb.CaptionFont()->SetName(u"Courier");
  // Going through false first makes the following true a real change whatever the flag was before.
  // That change replaces the caption font set by hand, without calling OnChange.
  bb.SetUseSystemFont(false);
  bb.SetUseSystemFont(true);
  EXPECT_NE(bb.CaptionFont()->Name(), u"Courier");
  EXPECT_EQ(changes, 1);
}

// A menu that counts the refresh requests it gets.
class TCountingMenu : public TPopupMenu, public IAdvMenu {
public:
  using TPopupMenu::TPopupMenu;
  // The two refresh requests are counted apart, so a test can tell whether a setter asked for new
  // measurements or just for a repaint.
  void UpdateItems() override { ++Measures; }
  void RefreshMenu() override { ++Repaints; }
  TMenu* GetMenuObject() override { return this; }
  // There is no internal styler to fall back on here, so this is null until a test sets the field.
  // The paint and measure tests set it before they draw.
  TCustomAdvMenuStyler* GetCurrentMenuStyler() override { return Styler; }
  bool GetShowNotes() override { return ShowNotes; }
  bool GetIntlKeybShortCuts() override { return Intl; }
  void SetIntlKeybShortCuts(bool Value) override { Intl = Value; }
  void SetShowNotes(bool Value) override { ShowNotes = Value; }
  TCustomAdvMenuStyler* GetMenuStyler() override { return Styler; }
  void SetMenuStyler(TCustomAdvMenuStyler* Value) override { Styler = Value; }
  Byte GetOpacity() override { return 255; }
  void SetOpacity(Byte) override {}
  int Measures = 0, Repaints = 0;
  // A plain pointer that is not owned. Tests store into it directly, which tells the styler
  // nothing; the styler's own link is made by its SetMenu.
  TCustomAdvMenuStyler* Styler = nullptr;
  bool ShowNotes = true, Intl = false;
};

TEST(MenuStyler, ServesTheMenuThatTookItLast) {
  TComponent owner(nullptr);
  auto* s = CreateObject<TAdvMenuStyler>(&owner);
  auto* m1 = CreateObject<TCountingMenu>(&owner);
  auto* m2 = CreateObject<TCountingMenu>(&owner);
  // Taking a menu asks that menu to repaint at once, which gives the first count of 1. Moving on
  // to the second menu must not call the first again, and its count is still 1 near the end.
  s->SetMenu(m1);
  EXPECT_EQ(m1->Repaints, 1);
  s->SetMenu(m2);
  EXPECT_EQ(s->Menu(), m2);
  // The parts carry their own menu reference, so the styler has to pass a new menu on to them. A
  // part that kept the old one would send its refresh requests to the wrong menu.
  EXPECT_EQ(s->IconBar()->Menu(), m2);
  EXPECT_EQ(s->SideBar()->Menu(), m2);
  // Plain stores notify nobody; repaint and re-measure setters ask.
  const int r0 = m2->Repaints, m0 = m2->Measures;
  s->IconBar()->SetColor(0x1);
  s->Separator()->SetWidth(3);
  s->SideBar()->SetFont(s->Font());
  EXPECT_EQ(m2->Repaints, r0);
  // A new check colour changes looks and leads to a repaint with no new measuring, while a root
  // hover colour goes through the re-measuring request.
  s->IconBar()->SetCheckColor(0x2);
  EXPECT_EQ(m2->Repaints, r0 + 1);
  EXPECT_EQ(m2->Measures, m0);
  s->RootItem()->SetHoverColor(0, 0x3);
  EXPECT_EQ(m2->Measures, m0 + 1);
  EXPECT_EQ(m1->Repaints, 1);
  // A plain class-library menu gets no request.
  auto* plain = CreateObject<TPopupMenu>(&owner);
  s->SetMenu(plain);
  s->IconBar()->SetCheckColor(0x4);
  // The styler hears of the menu's end and clears its own reference and those of its parts, so
  // none of them is left pointing at freed memory.
  FreeObject(plain);
  EXPECT_EQ(s->Menu(), nullptr);
  EXPECT_EQ(s->IconBar()->Menu(), nullptr);
}

TEST(MenuStyler, MenuFreedWhileStylerLivesAndTheReverse) {
  {
    // With no owner, both objects are freed by hand, which lets the test choose the order.
    auto* s = CreateObject<TAdvMenuStyler>(nullptr);
    auto* m = CreateObject<TCountingMenu>(nullptr);
    s->SetMenu(m);
    FreeObject(m);
    EXPECT_EQ(s->Menu(), nullptr);
    s->IconBar()->SetCheckColor(0x5);  // would reach the freed menu
    s->SetAntiAlias(aaAntiAlias);
    FreeObject(s);
  }
  {
    auto* s = CreateObject<TAdvMenuStyler>(nullptr);
    auto* m = CreateObject<TCountingMenu>(nullptr);
    s->SetMenu(m);
    FreeObject(s);
    FreeObject(m);  // must not tell the freed styler
  }
  {
    // A menu dropped by its styler is no longer watched.
    auto* s = CreateObject<TAdvMenuStyler>(nullptr);
    auto* m1 = CreateObject<TCountingMenu>(nullptr);
    auto* m2 = CreateObject<TCountingMenu>(nullptr);
    s->SetMenu(m1);
    s->SetMenu(m2);
    // The served menu goes first, then the styler, then the menu it had dropped. That last step
    // works only if the dropped menu has no notification left that leads to the styler, which is
    // gone by then.
    FreeObject(m2);
    FreeObject(s);
    FreeObject(m1);
  }
}

// ---- Gradients -----------------------------------------------------------------

// A white bitmap of W x H to paint on.
std::unique_ptr<TBitmap> Canvas(int W, int H) {
  auto b = std::make_unique<TBitmap>();
  // With 32 bits a pixel reads back with its full eight bits per channel. A coarser format could
  // round the colours, and the exact comparisons would fail.
  b->SetPixelFormat(pf32bit);
  b->SetSize(W, H);
  b->Canvas()->Brush()->SetColor(clWhite);
  // The white ground marks what a painter did not touch, and several tests rely on finding it
  // again.
  b->Canvas()->FillRect(Rect(0, 0, W, H));
  return b;
}

TEST(MenuGradient, VerticalRowsStopShortOfTheEndColour) {
  auto b = Canvas(4, 10);
  // The end colour comes before the start colour, so row 0 is black. Rows are scaled by the
  // height, not by the height less one: row 5 gives 255 * 5 / 10 = 127 (0x7F) and row 9 gives 229
  // (0xE5), so the full end colour is not reached.
  DrawGradient(nullptr, b->Canvas(), Rect(0, 0, 4, 10), gdVertical, clWhite, clBlack);
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), TColor(0x000000));
  EXPECT_EQ(b->Canvas()->Pixels(3, 9), TColor(0xE5E5E5));  // 255 * 9 div 10
  EXPECT_EQ(b->Canvas()->Pixels(2, 5), TColor(0x7F7F7F));
  // Horizontal, and the same into a bitmap written pixel by pixel.
  auto c = Canvas(10, 3);
  DrawGradient(nullptr, c->Canvas(), Rect(0, 0, 10, 3), gdHorizontal, 0x0000FF, 0x000000);
  auto d = Canvas(10, 3);
  // Either a canvas or a bitmap is the target and the other is null. Both paths must give the same
  // columns, for example 255 * 3 / 10 = 76 at x = 3.
  DrawGradient(d.get(), nullptr, Rect(0, 0, 10, 3), gdHorizontal, 0x0000FF, 0x000000);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(c->Canvas()->Pixels(x, y), TColor(255 * x / 10)) << x;
      EXPECT_EQ(d->Canvas()->Pixels(x, y), TColor(255 * x / 10)) << x;
    }
  // End colour clNone: a flat fill.
  auto e = Canvas(3, 3);
  DrawGradient(nullptr, e->Canvas(), Rect(0, 0, 3, 3), gdVertical, clNone, 0x00FF00);
  EXPECT_EQ(e->Canvas()->Pixels(2, 2), TColor(0x00FF00));
  // A bitmap target smaller than the rectangle keeps its own pixels only.
  auto f = Canvas(3, 3);
  // The rectangle sticks out on the left, on the right and below, so writing straight into the
  // pixel rows has to be limited to the 3 x 3 bitmap.
  DrawGradient(f.get(), nullptr, Rect(-2, 0, 8, 6), gdVertical, clWhite, clBlack);
  EXPECT_EQ(f->Canvas()->Pixels(0, 0), TColor(0));
}

TEST(MenuGradient, PartsJoinIntoTheWholeGradient) {
  const TRect full = Rect(0, 0, 3, 100);
  const TColor from = 0x10E020, to = 0xF01005;
  auto whole = Canvas(3, 100);
  DrawGradient(nullptr, whole->Canvas(), full, gdVertical, to, from);
  // Rows painted a slice at a time, slices of uneven heights.
  auto parts = Canvas(3, 100);
  // The slices include one of a single row, 40 to 41, and another at the very end, 99 to 100,
  // where an error of one in the colour position would show.
  const int cuts[] = {0, 7, 20, 40, 41, 66, 99, 100};
  // The full rectangle goes along with each slice, because the colour depends on the row's place
  // in the whole and not in the slice. The clip runs from -5 to 9 across a width of 3, so it must
  // also be cut to the full rectangle.
  for (size_t i = 0; i + 1 < std::size(cuts); ++i)
    DrawGradientPart(nullptr, parts->Canvas(), full, Rect(-5, cuts[i], 9, cuts[i + 1]), gdVertical, to, from);
  for (int y = 0; y < 100; ++y) EXPECT_EQ(parts->Canvas()->Pixels(1, y), whole->Canvas()->Pixels(1, y)) << y;
  // Columns too.
  auto wholeH = Canvas(50, 2), partsH = Canvas(50, 2);
  DrawGradient(nullptr, wholeH->Canvas(), Rect(0, 0, 50, 2), gdHorizontal, to, from);
  DrawGradientPart(nullptr, partsH->Canvas(), Rect(0, 0, 50, 2), Rect(0, 0, 13, 2), gdHorizontal, to, from);
  DrawGradientPart(nullptr, partsH->Canvas(), Rect(0, 0, 50, 2), Rect(13, 0, 50, 2), gdHorizontal, to, from);
  for (int x = 0; x < 50; ++x) EXPECT_EQ(partsH->Canvas()->Pixels(x, 1), wholeH->Canvas()->Pixels(x, 1)) << x;
  // A clip outside the full rectangle draws nothing.
  auto none = Canvas(3, 10);
  // Right and bottom edges are exclusive: the gradient ends before row 5 and the clip begins
  // there, so they share no row.
  DrawGradientPart(nullptr, none->Canvas(), Rect(0, 0, 3, 5), Rect(0, 5, 3, 10), gdVertical, 0, 0);
  EXPECT_EQ(none->Canvas()->Pixels(1, 6), clWhite);
  EXPECT_EQ(none->Canvas()->Pixels(1, 2), clWhite);
}

TEST(MenuGradient, BoxesAndFadingLines) {
  // Mirror box of odd height: 10 upper rows, 11 lower rows, then the frame.
  auto b = Canvas(6, 21);
  // In each colour pair clNone stands second here, while DrawGradient takes it first; the half is
  // then filled flat with the other colour. 21 / 2 = 10, so row 9 is the last of the upper half
  // and row 10 the first of the lower.
  DrawMirrorGradientBox(nullptr, b->Canvas(), Rect(0, 0, 6, 21), 0x0000FF, clNone, 0x00FF00, clNone, gdVertical,
                        0xFF0000, true);
  EXPECT_EQ(b->Canvas()->Pixels(2, 9), TColor(0x0000FF));
  EXPECT_EQ(b->Canvas()->Pixels(2, 10), TColor(0x00FF00));
  // The frame is drawn over the fill and covers the outermost pixels, so the halves are sampled at
  // column 2 and the frame at columns 0 and 5.
  EXPECT_EQ(b->Canvas()->Pixels(0, 5), TColor(0xFF0000));
  EXPECT_EQ(b->Canvas()->Pixels(5, 20), TColor(0xFF0000));
  // No fill flag: only the frame.
  auto c = Canvas(6, 6);
  DrawGradientBox(nullptr, c->Canvas(), Rect(0, 0, 6, 6), 0x0000FF, clNone, gdVertical, 0xFF0000, false);
  EXPECT_EQ(c->Canvas()->Pixels(3, 3), clWhite);
  EXPECT_EQ(c->Canvas()->Pixels(0, 3), TColor(0xFF0000));

  // Horizontal gtBoth, width 10 over 100 pixels: 5-pixel fades, solid between.
  auto h = Canvas(100, 1);
  // The line colour is black and the fade colour white. The width of 10 is shared by both ends, so
  // columns 0 to 4 and 95 to 99 belong to the fades, and column 95 still has the line colour
  // because the right fade sets out from it.
  DrawGradientLine(nullptr, h->Canvas(), Rect(0, 0, 100, 1), 0x000000, 0xFFFFFF, gdHorizontal, gtBoth, 10, 0);
  EXPECT_EQ(h->Canvas()->Pixels(0, 0), TColor(0xFFFFFF));
  EXPECT_NE(h->Canvas()->Pixels(4, 0), TColor(0));
  EXPECT_EQ(h->Canvas()->Pixels(5, 0), TColor(0));
  EXPECT_EQ(h->Canvas()->Pixels(94, 0), TColor(0));
  EXPECT_EQ(h->Canvas()->Pixels(95, 0), TColor(0));  // the fade starts at C
  EXPECT_NE(h->Canvas()->Pixels(96, 0), TColor(0));
  // The same vertically fades over the full 10 at each end.
  auto v = Canvas(1, 100);
  // Here the width is not shared: the upper fade takes rows 0 to 9, and the solid part still holds
  // at row 89. A lower row is checked at 91 because a fade begins with the line colour itself.
  DrawGradientLine(nullptr, v->Canvas(), Rect(0, 0, 1, 100), 0x000000, 0xFFFFFF, gdVertical, gtBoth, 10, 0);
  EXPECT_NE(v->Canvas()->Pixels(0, 9), TColor(0));
  EXPECT_EQ(v->Canvas()->Pixels(0, 10), TColor(0));
  EXPECT_EQ(v->Canvas()->Pixels(0, 89), TColor(0));
  EXPECT_NE(v->Canvas()->Pixels(0, 91), TColor(0));
  // Default width 0: one solid colour, T for one-sided lines; margins kept.
  auto l = Canvas(20, 1);
  // The margin of 2 is kept free at both ends, so the colour runs from pixel 2 to pixel 17 of the
  // 20.
  DrawGradientLine(nullptr, l->Canvas(), Rect(0, 0, 20, 1), 0x0000FF, 0x00FF00, gdHorizontal, gtLeft, 0, 2);
  EXPECT_EQ(l->Canvas()->Pixels(1, 0), clWhite);
  EXPECT_EQ(l->Canvas()->Pixels(2, 0), TColor(0x00FF00));
  EXPECT_EQ(l->Canvas()->Pixels(17, 0), TColor(0x00FF00));
  EXPECT_EQ(l->Canvas()->Pixels(18, 0), clWhite);
}

TEST(MenuGradient, BackgroundPictureOverTheGradient) {
  TBackground bg;
  bg.SetColor(0x0000FF);
  bg.SetColorTo(clNone);
  TBitmap pic;
  pic.SetSize(4, 4);
  pic.Canvas()->Brush()->SetColor(0x00FF00);
  pic.Canvas()->FillRect(Rect(0, 0, 4, 4));
  pic.Canvas()->SetPixels(0, 3, clWhite);  // the bottom-left pixel names the see-through colour
  bg.Image()->SetGraphic(&pic);
  bg.SetPosition(bpStretched);
  // A bitmap in a background is always see-through, so the gradient is
  // drawn first and shows where the picture has its corner colour.
  EXPECT_TRUE(bg.Image()->Graphic()->Transparent());
  auto c = Canvas(20, 20);
  // Stretching 4 x 4 to 20 x 20 makes five pixels of one. Point (10, 10) comes from source pixel
  // (2, 2), which is green; (1, 18) comes from (0, 3), the see-through corner, and shows the red
  // beneath.
  DrawMenuBackground(c->Canvas(), Rect(0, 0, 20, 20), &bg, true);
  EXPECT_EQ(c->Canvas()->Pixels(10, 10), TColor(0x00FF00));
  EXPECT_EQ(c->Canvas()->Pixels(1, 18), TColor(0x0000FF));
  // Centred picture with margins: the gradient around it, the margin untouched.
  bg.SetPosition(bpCenter);
  // Margins of 2 leave the area from 2 to 18. The 4-pixel picture is centred in those 16 pixels at
  // 8 to 12, so (10, 10) hits it, (3, 3) hits the gradient and (1, 1) lies in the margin.
  bg.SetMarginX(2);
  bg.SetMarginY(2);
  auto d = Canvas(20, 20);
  DrawMenuBackground(d->Canvas(), Rect(0, 0, 20, 20), &bg, true);
  EXPECT_EQ(d->Canvas()->Pixels(1, 1), clWhite);
  EXPECT_EQ(d->Canvas()->Pixels(3, 3), TColor(0x0000FF));
  EXPECT_EQ(d->Canvas()->Pixels(10, 10), TColor(0x00FF00));
}

}  // namespace

namespace {

TEST(MenuShortCuts, TextsInBothForms) {
  constexpr TShortCut F5 = 0x74, Del = 0x2E;
  struct Case {
    TShortCut SC;
    bool Intl;
    const char16_t* Text;
  } cases[] = {
      {TShortCut(scCtrl | scShift | F5), true, u"Ctrl+Shift+F5"},
      {TShortCut(scAlt | scCtrl | scShift | 'K'), true, u"Alt+Ctrl+Shift+K"},
      {TShortCut(scCtrl | Del), true, u"Ctrl+Del"},
      {TShortCut(0x87), true, u"F24"},
      {TShortCut(scWin | scCtrl | 'S'), true, u"Ctrl+S"},  // the Win flag is not in the international form
      {TShortCut(scWin | scCtrl | 'S'), false, u"Win+Ctrl+S"},
      {TShortCut(scCtrl | scShift | F5), false, nullptr},  // the class library's own text
  };
  for (const Case& c : cases) {
    // A null text means that the class library's ShortCutToText supplies the expectation. Its
    // wording can depend on the language of the system, so it is not written out in the table.
    const String want = c.Text ? String(c.Text) : ShortCutToText(c.SC);
    EXPECT_EQ(MenuShortCutText(c.SC, c.Intl), want) << c.SC;
  }
}

TEST(MenuShortCuts, KeyNamesInDisplayCase) {
  // Letters are lowered except at the start and straight after an opening bracket, which is how
  // the inner word keeps its capital N.
  EXPECT_EQ(CapitalizeKeyName(u"NUM 1 (NUMPAD)"), u"Num 1 (Numpad)");
  EXPECT_EQ(CapitalizeKeyName(u"CTRL"), u"Ctrl");
  EXPECT_EQ(CapitalizeKeyName(u""), u"");
  // A single character comes back unchanged: the small x is not raised to a capital.
  EXPECT_EQ(CapitalizeKeyName(u"x"), u"x");
  // A "(" as the last character is left as it is.
  EXPECT_EQ(CapitalizeKeyName(u"KEY ("), u"Key (");
  // Nothing follows the bracket, so the step that skips the letter after it must not read past the
  // end.
  EXPECT_EQ(CapitalizeKeyName(u"("), u"(");
  EXPECT_EQ(KeyDisplayName(VK_SHIFT), u"Shift");
  EXPECT_EQ(KeyDisplayName(VK_CONTROL), u"Ctrl");
  EXPECT_EQ(KeyDisplayName(VK_MENU), u"Alt");
  // A key code without a name gives an empty string, not an error.
  EXPECT_EQ(KeyDisplayName(0xFF), u"");
}

}  // namespace

namespace {

// A popup menu with its own styler and a canvas to measure on.
class MenuItemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The owner holds both objects and is declared before the other members, so it is destroyed
    // last and frees them when the fixture goes.
    Menu = CreateObject<TCountingMenu>(&Owner);
    Styler = CreateObject<TAdvMenuStyler>(&Owner);
    // The field is set directly, without the styler's SetMenu. Changing the styler in these tests
    // therefore sends no refresh to the menu.
    Menu->Styler = Styler;
    Bmp = std::make_unique<TBitmap>();
    Bmp->SetSize(300, 100);
  }
  TMenuItem* Add(const String& Caption) {
    auto* it = CreateObject<TMenuItem>(Menu);
    it->SetCaption(Caption);
    Menu->Items()->Add(it);
    return it;
  }
  // The one-line text size of Text in the menu's font.
  TSize TextSize(const String& Text, bool Bold = false) {
    TCanvas* c = Bmp->Canvas();
    c->SetFont(Screen->MenuFont());
    if (Bold) c->Font()->SetStyle(TFontStyles().Include(fsBold));
    TRect r = Rect(0, 0, 0, 0);
    // DrawText works on the raw device context and not through the canvas, so the canvas has to
    // bring its state into the context first. Otherwise the text could be measured with an earlier
    // font.
    c->RequireState(false, false, true);
    // DT_CALCRECT draws nothing and just sizes the rectangle. An ampersand counts as a prefix
    // here, so the one in "&Save" adds no width.
    DrawText(c->Handle(), Text.c_str(), Integer(Text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    return TSize{r.Right - r.Left, r.Bottom - r.Top};
  }
  void Measure(TMenuItem* It, Integer& W, Integer& H, Integer InH = 19) {
    Bmp->Canvas()->SetFont(Screen->MenuFont());
    W = 0;
    // The height goes in as the requested value and comes out as the result, so it must be set
    // before every call; a value left from an earlier item would count as a request.
    H = InH;
    MeasureMenuItem(It, Bmp->Canvas(), W, H, false);
  }
  TComponent Owner{nullptr};
  TCountingMenu* Menu = nullptr;
  TAdvMenuStyler* Styler = nullptr;
  std::unique_ptr<TBitmap> Bmp;
};

TEST_F(MenuItemTest, MeasuringTable) {
  // Drop-down width: icon bar 24 + 15 + text + 7 + 17; height from the
  // request (19 - 3 + 2 = 18, even) but never below text height + 6.
  struct Case {
    const char16_t* Caption;
    TShortCut SC;
    bool Default;
    const char16_t* Measured;  // the text measured on one line
  } cases[] = {
      {u"Open", 0, false, u"Open"},
      {u"&Save", scCtrl | 'S', false, u"&SaveCtrl+S"},
      {u"Bold default", 0, true, u"Bold default"},
      {u"", 0, false, u""},
  };
  for (const Case& c : cases) {
    TMenuItem* it = Add(c.Caption);
    it->SetShortCut(c.SC);
    it->SetDefault(c.Default);
    Integer w, h;
    Measure(it, w, h);
    // The shortcut is measured as one string with the caption, and a default item in bold. The
    // expectation has to use the same font style, or the width would be too small.
    const TSize t = TextSize(c.Measured, c.Default);
    EXPECT_EQ(w, 24 + 15 + t.cx + 7 + 17) << c.SC;
    EXPECT_EQ(h, MaxOf(18, t.cy + 6)) << c.SC;
  }
  // An odd request height is rounded up to even.
  TMenuItem* odd = Add(u"x");
  Integer w, h;
  // The request loses 1 (-3 + 2) and an odd result goes up by one: 40 gives 39 and then 40, 38
  // gives 37 and then 38, while 37 gives 36, which is even already.
  Measure(odd, w, h, 40);
  EXPECT_EQ(h, 40);
  Measure(odd, w, h, 38);
  EXPECT_EQ(h, 38);
  Measure(odd, w, h, 37);
  EXPECT_EQ(h, 36);
  // Separators and hidden items.
  TMenuItem* sep = Add(u"-");
  // The separator's width is the thickness of its line, so it shows up in the item's height: 3 + 2
  // = 5.
  Styler->Separator()->SetWidth(3);
  Measure(sep, w, h);
  EXPECT_EQ(w, -2);
  EXPECT_EQ(h, 5);
  TMenuItem* hidden = Add(u"Hidden");
  hidden->SetVisible(false);
  // The requested height of 19 must be overwritten for a hidden item; leaving it would keep an
  // empty gap in the menu.
  Measure(hidden, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // An image list sets the height floor.
  TImageList images(nullptr);
  images.SetHeight(30);
  Menu->SetImages(&images);
  TMenuItem* img = Add(u"Img");
  Measure(img, w, h);
  // The image height of 30 plus 2 is above the 18 that the default request gives, so the image
  // decides.
  EXPECT_EQ(h, 32);
  // The list lives on this function's stack while the menu belongs to the fixture, so it is taken
  // off before it goes out of scope.
  Menu->SetImages(nullptr);
}

TEST_F(MenuItemTest, NotesLinesAddTheirHeight) {
  // The caption holds a backslash and the letter n as two characters, not a line break. The
  // painting code splits there: the first piece is the caption and the two after it are notes.
  TMenuItem* it = Add(u"Users\\nAdd, remove\\nand change users");
  Integer w, h;
  Measure(it, w, h);
  // Notes are set in their own font, so the line height is taken with that font. The next Measure
  // call puts the menu font back on the canvas.
  Bmp->Canvas()->SetFont(Styler->NotesFont());
  const Integer lh = Bmp->Canvas()->TextHeight(u"gh");
  EXPECT_EQ(h, TextSize(u"Users").cy + 6 + 2 * lh);
  Menu->ShowNotes = false;
  Measure(it, w, h);
  EXPECT_EQ(h, MaxOf(18, TextSize(u"Users").cy + 6));
  // A separator at the very end still opens a new piece, which gives an empty third string.
  EXPECT_EQ(SplitMenuCaption(u"a\\nb\\n", true), (std::vector<String>{u"a", u"b", u""}));
}

TEST_F(MenuItemTest, TextColourByState) {
  TMenuItem* it = Add(u"WWWW");
  TCanvas* c = Bmp->Canvas();
  // The darkest channel sum of the text's pixels (smoothed edges are lighter).
  auto darkest = [&](TOwnerDrawState st) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 300, 100));
    TRect r = Rect(0, 0, 300, 40);
    DrawMenuItemText(it, c, it->Caption(), DT_LEFT | DT_SINGLELINE, st, r);
    // The search starts at pure white, 765. A result of 765 therefore means that no text pixel was
    // found in the scanned area.
    int best = 3 * 255;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) {
        const TColor p = c->Pixels(x, y);
        best = std::min(best, int((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)));
      }
    return best;
  };
  auto sum = [](TColor col) {
    const COLORREF v = ColorToRGB(col);
    return int((v & 0xFF) + ((v >> 8) & 0xFF) + ((v >> 16) & 0xFF));
  };
  // The margin of 30 on the channel sum allows for font smoothing, which may leave even the
  // darkest pixel a little lighter than the nominal colour.
  EXPECT_LE(darkest(TOwnerDrawState()), sum(clWindowText) + 30);
  // The draw state passed below stays empty, so the grey has to come from the item's own Enabled
  // flag.
  it->SetEnabled(false);
  EXPECT_GE(darkest(TOwnerDrawState()), sum(clGrayText) - 30);
  // The lower bound above would also hold for a blank canvas; this check makes sure that text was
  // drawn.
  EXPECT_LT(darkest(TOwnerDrawState()), 3 * 255);
  // Measuring an empty caption still gives a line's height.
  TMenuItem* empty = Add(u"");
  TRect r = Rect(0, 0, 0, 0);
  DrawMenuItemText(empty, c, u"", DT_CALCRECT | DT_SINGLELINE, TOwnerDrawState(), r);
  EXPECT_GT(r.Bottom, 0);
  EXPECT_GT(r.Right, 0);
}

}  // namespace

namespace {

// An item painted on a 200 x 24 canvas (the menu's draw handler passes a
// rectangle 17 pixels narrower than the window).
class MenuPaintTest : public MenuItemTest {
protected:
  TCanvas* Paint(TMenuItem* It, TOwnerDrawState St, bool Side = false) {
    Bmp->SetSize(200, 24);
    TCanvas* c = Bmp->Canvas();
    c->Brush()->SetStyle(bsSolid);
    // Green marks what the item does not paint, and tests look for it right of the item and in the
    // place of the side bar. The returned canvas belongs to the shared bitmap, so the next call
    // overwrites it.
    c->Brush()->SetColor(0x00FF00);
    c->FillRect(Rect(0, 0, 200, 24));
    DrawMenuItem(It, c, Rect(0, 0, 183, 24), Side, St);
    return c;
  }
  // The limit is 480 on the sum of the channels, an average of 160. The default body colour
  // 0xFFFAFD sums to 752 and does not count as ink.
  static bool Dark(TColor P) { return (P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF) < 3 * 160; }
  bool InkIn(TCanvas* C, int X1, int X2) {
    for (int y = 0; y < 24; ++y)
      for (int x = X1; x < X2; ++x)
        if (Dark(C->Pixels(x, y))) return true;
    return false;
  }
};

TEST_F(MenuPaintTest, CheckedItemWithShortcutAndArrowInEachState) {
  TMenuItem* it = Add(u"Check");
  it->SetChecked(true);
  it->SetShortCut(scCtrl | 'K');
  auto* sub = CreateObject<TMenuItem>(Menu);
  sub->SetCaption(u"Sub");
  // A child makes the item a submenu entry, which is what brings the arrow into the picture.
  it->Add(sub);

  TAdvMenuStyler other(nullptr);
  // Just three colours differ from the defaults. In the last table row the check background is
  // still 0x3E80FE, because a selected item takes it from the SelectedItem part and not from the
  // icon bar.
  other.IconBar()->SetCheckColor(0x112233);
  other.SelectedItem()->SetColor(0x445566);
  other.Background()->SetColor(0x778899);
  struct Case {
    TCustomAdvMenuStyler* Styler;
    TOwnerDrawState State;
    bool Enabled;
    TColor CheckBack, Body, Frame;
  } cases[] = {
      {Styler, TOwnerDrawState(), true, 0x6FC0FF, 0xFFFAFD, 0xFFFAFD},
      {Styler, TOwnerDrawState().Include(odSelected), true, 0x3E80FE, 0xC2EEFF, 0x6F4B4B},
      {Styler, TOwnerDrawState().Include(odDisabled), false, clNone, 0xFFFAFD, 0xFFFAFD},
      {&other, TOwnerDrawState(), true, 0x112233, 0x778899, 0x778899},
      {&other, TOwnerDrawState().Include(odSelected), true, 0x3E80FE, 0x445566, 0x6F4B4B},
  };
  for (const Case& c : cases) {
    Menu->Styler = c.Styler;
    it->SetEnabled(c.Enabled);
    TCanvas* cv = Paint(it, c.State);
    // Point (2, 2) lies inside the check frame, whose left edge is column 1, and outside the
    // 16-pixel glyph that starts at 4.
    const TColor checkBack = cv->Pixels(2, 2);
    if (c.CheckBack == clNone) {
      // Disabled: only the frame, the icon bar shows inside.
      EXPECT_EQ(cv->Pixels(1, 12), TColor(0x6F4B4B));
      EXPECT_NE(checkBack, TColor(0x6FC0FF));
    } else {
      EXPECT_EQ(checkBack, c.CheckBack);
      EXPECT_EQ(cv->Pixels(1, 12), TColor(0x6F4B4B));  // the check frame
    }
    // The glyph is centred in the 24-pixel icon square, at (24 - 16) / 2 = 4, so its black pixel
    // (11, 4) lands on (15, 8). It is drawn in the button text colour, not in its own black.
    EXPECT_EQ(cv->Pixels(4 + 11, 4 + 4), TColor(ColorToRGB(clBtnText)));  // the tick
    EXPECT_EQ(cv->Pixels(100, 2), c.Body);
    EXPECT_EQ(cv->Pixels(100, 0), c.Frame);
    EXPECT_EQ(cv->Pixels(174, 11), TColor(0));  // the arrow's tip row
    EXPECT_EQ(cv->Pixels(177, 11), TColor(0));
    EXPECT_EQ(cv->Pixels(177, 8), c.Body);
    EXPECT_TRUE(InkIn(cv, 32, 80));     // caption
    EXPECT_TRUE(InkIn(cv, 120, 172));   // shortcut, right-aligned 10 pixels in
    EXPECT_EQ(cv->Pixels(190, 12), TColor(0x00FF00));  // the 17 pixels are not the item's
  }
}

TEST_F(MenuPaintTest, SeparatorAndSideBar) {
  TMenuItem* sep = Add(u"-");
  TCanvas* c = Paint(sep, TOwnerDrawState());
  // The line is one pixel high, at the middle of the 24 rows. It begins right of the icon bar
  // after a margin and stops short of the item's right edge, where column 182 has the body colour
  // again.
  EXPECT_EQ(c->Pixels(30, 12), TColor(0x8F6D6E));
  EXPECT_EQ(c->Pixels(180, 12), TColor(0x8F6D6E));
  EXPECT_EQ(c->Pixels(30, 11), TColor(0xFFFAFD));
  EXPECT_EQ(c->Pixels(25, 12), TColor(0xFFFAFD));  // the margin
  EXPECT_EQ(c->Pixels(182, 12), TColor(0xFFFAFD));

  // The side bar: painted with the first visible item, left of the icon bar.
  TMenuItem* first = FirstVisibleItem(Menu->Items());
  ASSERT_EQ(first, sep);
  TBackground red;
  red.SetColor(0x0000FF);
  Styler->SideBar()->SetBackground(&red);
  // The side bar needs both settings: the level at which it may appear and its visible flag.
  Styler->SideBar()->SetVisibleIn(viAnyLevel);
  Styler->SideBar()->SetVisible(true);
  EXPECT_TRUE(IsSideBarShown(sep));
  TMenuItem* plain = Add(u"Plain");
  c = Paint(sep, TOwnerDrawState(), true);
  // The bar takes 25 pixels: border at 0, background up to the splitter at 24. The rest of the
  // item moves by that amount, so the separator seen at 30 above is looked for at 55 and its
  // margin at 50.
  EXPECT_EQ(c->Pixels(10, 12), TColor(0x0000FF));  // bar background
  EXPECT_EQ(c->Pixels(0, 12), TColor(0xA19D9D));   // border
  EXPECT_EQ(c->Pixels(24, 12), TColor(0x808080));  // splitter
  EXPECT_EQ(c->Pixels(55, 12), TColor(0x8F6D6E));  // separator moved right by 25
  EXPECT_EQ(c->Pixels(50, 12), TColor(0xFFFAFD));
  // A later item leaves the side bar's place to the first one.
  c = Paint(plain, TOwnerDrawState(), true);
  // The ground is still green, so the later item neither painted the bar nor wiped its place.
  // Painting it there would erase what the first item drew.
  EXPECT_EQ(c->Pixels(10, 12), TColor(0x00FF00));
  Styler->SideBar()->SetVisible(false);
  EXPECT_FALSE(IsSideBarShown(plain));
}

}  // namespace

namespace {

TEST(AdvMenus, NewMenusPaintWithTheirInternalStyler) {
  TComponent owner(nullptr);
  auto* pm = CreateObject<TAdvPopupMenu>(&owner);
  // MenuStyler is the one assigned from outside and stays null here, while GetCurrentMenuStyler
  // falls back to the internal one. Painting code should ask for the current one.
  EXPECT_EQ(pm->MenuStyler(), nullptr);
  ASSERT_NE(pm->GetCurrentMenuStyler(), nullptr);
  EXPECT_EQ(pm->GetCurrentMenuStyler()->Name(), u"InternalMenuStyler");
  EXPECT_EQ(pm->GetCurrentMenuStyler()->ClassName(), u"TCustomAdvMenuStyler");
  EXPECT_TRUE(pm->ShowNotes());
  EXPECT_FALSE(pm->IntlKeybShortCuts());
  EXPECT_TRUE(pm->OwnerDraw());
  // The setter leaves the version as it is; the text read back is fixed in the code.
  pm->SetVersion(u"9");
  EXPECT_EQ(pm->Version(), u"2.5.7.0");
  auto* mm = CreateObject<TAdvMainMenu>(&owner);
  EXPECT_EQ(mm->GetCurrentMenuStyler()->ClassName(), u"TAdvMenuStyler");
  EXPECT_EQ(GetAdvMenu(pm), static_cast<IAdvMenu*>(pm));
  EXPECT_EQ(GetAdvMenu(mm), static_cast<IAdvMenu*>(mm));
}

TEST(AdvMenus, StylerLinkBothWaysUnderFreeing) {
  TComponent owner(nullptr);
  {
    // The styler freed first: the menu falls back to a new internal one.
    auto* pm = CreateObject<TAdvPopupMenu>(&owner);
    auto* s = CreateObject<TAdvMenuStyler>(&owner);
    pm->SetMenuStyler(s);
    EXPECT_EQ(pm->GetCurrentMenuStyler(), s);
    // An assigned styler replaces the internal one, which is dropped and not kept in reserve. That
    // is why a new one has to be made when the assigned styler is freed.
    EXPECT_EQ(pm->InternalMenuStyler(), nullptr);
    EXPECT_EQ(s->Menu(), pm);
    FreeObject(s);
    EXPECT_EQ(pm->MenuStyler(), nullptr);
    ASSERT_NE(pm->GetCurrentMenuStyler(), nullptr);
    EXPECT_EQ(pm->GetCurrentMenuStyler()->Menu(), pm);
    FreeObject(pm);
  }
  {
    // A replaced styler no longer serves the menu, so freeing the menu
    // leaves nothing behind that the old styler could reach.
    auto* pm = CreateObject<TAdvPopupMenu>(&owner);
    auto* a = CreateObject<TAdvMenuStyler>(&owner);
    auto* b = CreateObject<TAdvMenuStyler>(&owner);
    pm->SetMenuStyler(a);
    pm->SetMenuStyler(b);
    EXPECT_EQ(a->Menu(), nullptr);
    FreeObject(pm);
    // Both stylers outlive the menu, and a check colour asks the served menu for a repaint. This
    // is harmless only if the replaced styler was unlinked on the change and the other one when
    // the menu was freed.
    a->IconBar()->SetCheckColor(0x1);
    b->IconBar()->SetCheckColor(0x1);
    EXPECT_EQ(b->Menu(), nullptr);
    FreeObject(a);
    FreeObject(b);
  }
  {
    // Cleared back to an internal styler, the given one is let go.
    auto* mm = CreateObject<TAdvMainMenu>(&owner);
    auto* a = CreateObject<TAdvMenuStyler>(&owner);
    mm->SetMenuStyler(a);
    mm->SetMenuStyler(nullptr);
    EXPECT_EQ(a->Menu(), nullptr);
    EXPECT_NE(mm->InternalMenuStyler(), nullptr);
    FreeObject(mm);
    // A hover colour asks the menu for new measurements, so a link left to the freed main menu
    // would be followed here.
    a->RootItem()->SetHoverColor(0, 1);
  }
}

TEST(AdvMenus, ItemsTakeTheMenuHandlersUnlessTheyHaveTheirOwn) {
  TComponent owner(nullptr);
  auto* pm = CreateObject<TAdvPopupMenu>(&owner);
  auto* a = CreateObject<TMenuItem>(pm);
  auto* b = CreateObject<TMenuItem>(pm);
  int own = 0;
  // An own drawing handler counts as the item's choice: the menu's advanced drawing handler is
  // left out, while measuring, which the item did not set, is still supplied.
  b->OnDrawItem = [&](TObject*, TCanvas*, TRect, bool) { ++own; };
  pm->Items()->Add(a);
  pm->Items()->Add(b);
  // Null stands for the whole menu here; both items under the root are reached.
  pm->SetMenuItemHandlers(nullptr);
  EXPECT_TRUE(bool(a->OnMeasureItem));
  EXPECT_TRUE(bool(a->OnAdvancedDrawItem));
  EXPECT_TRUE(bool(b->OnMeasureItem));
  EXPECT_FALSE(bool(b->OnAdvancedDrawItem));
  // Unbalanced EndUpdate is harmless.
  pm->EndUpdate();
  EXPECT_FALSE(pm->Updating());
  pm->BeginUpdate();
  pm->BeginUpdate();
  // Brackets nest, so the inner end leaves the outer update open.
  pm->EndUpdate();
  EXPECT_TRUE(pm->Updating());
  pm->EndUpdate();
  EXPECT_FALSE(pm->Updating());
}

// A popup menu gives an added item its handlers at once; a main menu only
// within an update bracket, when the bracket closes.
TEST(AdvMenus, EachMenuGivesAddedItemsTheirHandlersByItsOwnRule) {
  TComponent owner(nullptr);
  auto* pm = CreateObject<TAdvPopupMenu>(&owner);
  auto* mm = CreateObject<TAdvMainMenu>(&owner);
  auto add = [](TMenu* m) {
    auto* it = CreateObject<TMenuItem>(m);
    it->SetCaption(u"x");
    m->Items()->Add(it);
    return it;
  };
  TMenuItem* p1 = add(pm);
  EXPECT_TRUE(bool(p1->OnAdvancedDrawItem)) << "popup, outside an update";
  pm->BeginUpdate();
  TMenuItem* p2 = add(pm);
  // The popup menu puts the work off during an update, and the closing EndUpdate catches up with
  // what was added.
  EXPECT_FALSE(bool(p2->OnAdvancedDrawItem)) << "popup, inside an update";
  pm->EndUpdate();
  EXPECT_TRUE(bool(p2->OnAdvancedDrawItem));

  TMenuItem* m1 = add(mm);
  EXPECT_FALSE(bool(m1->OnAdvancedDrawItem)) << "main menu, outside an update";
  mm->BeginUpdate();
  TMenuItem* m2 = add(mm);
  // The rule is the other way round from the popup's: an item added to the main menu inside the
  // bracket has its handlers before it closes. The earlier item, added outside, gets them when
  // EndUpdate goes through the menu.
  EXPECT_TRUE(bool(m2->OnAdvancedDrawItem)) << "main menu, inside an update";
  EXPECT_TRUE(bool(m2->OnMeasureItem));
  mm->EndUpdate();
  EXPECT_TRUE(bool(m1->OnAdvancedDrawItem)) << "the end of the update reaches every item";
}

}  // namespace

namespace {

// Where an item's picture comes from: its menu's or parent's list, the
// menu's disabled list, its action's list or its own bitmap.
class MenuGlyphTest : public ::testing::Test {
protected:
  void SetUp() override {
    Menu = CreateObject<TAdvPopupMenu>(&Owner);
    Canvas.SetSize(200, 24);
  }
  // A list of one 16 x 16 image of a colour (no transparent pixels).
  TImageList* Solid(TColor Colour) {
    auto* list = CreateObject<TImageList>(&Owner);
    TBitmap b;
    b.SetSize(16, 16);
    b.Canvas()->Brush()->SetColor(Colour);
    b.Canvas()->FillRect(Rect(0, 0, 16, 16));
    // No mask is passed, so the whole square is opaque and its middle pixel shows the plain
    // colour. The list keeps its own image, since the local bitmap goes at the end of the
    // function.
    list->Add(&b, nullptr);
    return list;
  }
  TMenuItem* Add(const String& Caption, TMenuItem* Parent = nullptr) {
    auto* it = CreateObject<TMenuItem>(Menu);
    it->SetCaption(Caption);
    (Parent ? Parent : Menu->Items())->Add(it);
    return it;
  }
  // The pixel in the middle of the icon square.
  TColor Glyph(TMenuItem* It) {
    TCanvas* c = Canvas.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(0x00FF00);
    c->FillRect(Rect(0, 0, 200, 24));
    TOwnerDrawState st;
    // The draw state is separate from the item's flag, so it is made to match, as it would be in a
    // real paint request for a disabled item.
    if (!It->Enabled()) st = st.Include(odDisabled);
    DrawMenuItem(It, c, Rect(0, 0, 183, 24), false, st);
    // Point (12, 12) is the centre of the 24-pixel icon square and well inside a 16-pixel glyph
    // drawn from 4 to 20.
    return c->Pixels(12, 12);
  }
  TComponent Owner{nullptr};
  TAdvPopupMenu* Menu = nullptr;
  TBitmap Canvas;
};

TEST_F(MenuGlyphTest, DisabledItemsTakeTheMenusDisabledListInFullColour) {
  constexpr TColor red = 0x0000FF, blue = 0xFF0000;
  Menu->SetImages(Solid(red));
  TMenuItem* it = Add(u"Cut");
  it->SetImageIndex(0);
  EXPECT_EQ(Glyph(it), red);
  it->SetEnabled(false);
  // The grey is recorded and not written as a constant, and it serves as the expectation once the
  // disabled list is empty.
  const TColor greyed = Glyph(it);
  EXPECT_NE(greyed, red) << "a disabled item without a disabled list is greyed";
  Menu->SetDisabledImages(Solid(blue));
  EXPECT_EQ(Glyph(it), blue) << "the menu's disabled images are not used";
  // An index the disabled list does not hold: the greyed normal image.
  it->SetImageIndex(0);
  // Index 0 no longer exists in the emptied list, though the list is still assigned. Drawing has
  // to check the index, not just the presence of a list.
  Menu->DisabledImages()->Clear();
  EXPECT_EQ(Glyph(it), greyed);
  it->SetEnabled(true);
  EXPECT_EQ(Glyph(it), red);
}

// A disabled item's action picture is greyed, whether it comes from the
// action's list or from the menu's disabled list.
TEST_F(MenuGlyphTest, ADisabledItemsActionImageIsGreyed) {
  constexpr TColor yellow = 0x00FFFF, blue = 0xFF0000;
  auto* actions = CreateObject<TActionList>(&Owner);
  actions->SetImages(Solid(yellow));
  auto* action = CreateObject<TAction>(&Owner);
  action->SetActionList(actions);
  action->SetImageIndex(0);
  TMenuItem* run = Add(u"Run");
  // The item takes its image index and its enabled flag from the action, so the test switches the
  // action and not the item.
  run->SetAction(action);
  ASSERT_EQ(Glyph(run), yellow);
  action->SetEnabled(false);
  ASSERT_FALSE(run->Enabled());
  const TColor greyed = Glyph(run);
  EXPECT_NE(greyed, yellow) << "the action's list draws it in full colour";
  EXPECT_NE(greyed, TColor(0x00FF00)) << "nothing drawn";
  // This differs from an item with its own image index, where the disabled list is drawn in full
  // colour. With an action the picture from that list is greyed as well.
  Menu->SetDisabledImages(Solid(blue));
  const TColor fromDisabled = Glyph(run);
  EXPECT_NE(fromDisabled, blue) << "the menu's disabled list draws it in full colour";
  EXPECT_NE(fromDisabled, TColor(0x00FF00)) << "nothing drawn";
  action->SetEnabled(true);
  EXPECT_EQ(Glyph(run), yellow);
}

TEST_F(MenuGlyphTest, ParentListsActionListsAndBitmaps) {
  constexpr TColor red = 0x0000FF, teal = 0x808000, yellow = 0x00FFFF;
  Menu->SetImages(Solid(red));
  // A parent's sub-menu images come before the menu's.
  TMenuItem* parent = Add(u"Edit");
  TMenuItem* child = Add(u"Paste", parent);
  child->SetImageIndex(0);
  EXPECT_EQ(Glyph(child), red);
  // The nearest list wins: the child's image comes from its parent as soon as the parent has a
  // list, with the same index 0.
  parent->SetSubMenuImages(Solid(teal));
  EXPECT_EQ(child->GetImageList(), parent->SubMenuImages());
  EXPECT_EQ(Glyph(child), teal);

  // An action's image from its list, also where the menu has no list.
  Menu->SetImages(nullptr);
  auto* actions = CreateObject<TActionList>(&Owner);
  actions->SetImages(Solid(yellow));
  auto* action = CreateObject<TAction>(&Owner);
  action->SetActionList(actions);
  action->SetCaption(u"Run");
  action->SetImageIndex(0);
  TMenuItem* run = Add(u"");
  run->SetAction(action);
  EXPECT_EQ(run->Caption(), u"Run");
  EXPECT_EQ(run->ImageIndex(), 0);
  EXPECT_EQ(Glyph(run), yellow);
  action->SetCaption(u"Run again");
  EXPECT_EQ(run->Caption(), u"Run again") << "the item follows its action";
  int ran = 0;
  action->OnExecute = [&](TObject*) { ++ran; };
  run->Click();
  EXPECT_EQ(ran, 1);
  // The freed action must tell its item, which clears its reference; a click or a repaint would
  // otherwise go through a dead pointer.
  FreeObject(action);
  EXPECT_EQ(run->Action(), nullptr);

  // The item's own bitmap where no list gives a picture, its bottom-left
  // colour keyed out.
  TMenuItem* pic = Add(u"Picture");
  TBitmap b;
  b.SetSize(16, 16);
  b.Canvas()->Brush()->SetColor(yellow);
  b.Canvas()->FillRect(Rect(0, 0, 16, 16));
  // The lower-left pixel is the colour that is keyed out. The second white pixel, at (2, 2), lands
  // on (4 + 2, 4 + 2) = (6, 6) and must vanish with it.
  b.Canvas()->SetPixels(0, 15, clWhite);
  b.Canvas()->SetPixels(2, 2, clWhite);  // shows at (6, 6) on the item
  pic->SetBitmap(&b);
  EXPECT_EQ(Glyph(pic), yellow);
  EXPECT_NE(Canvas.Canvas()->Pixels(6, 6), TColor(clWhite)) << "the transparent colour is drawn";
  // A bitmap also raises the item's height floor.
  Integer w = 0, h = 10;
  TBitmap measure;
  measure.SetSize(10, 10);
  b.SetSize(16, 30);
  // The bitmap is assigned again after its size changed. Its height of 30 plus 2 gives the 32
  // below, well above what the request of 10 leads to.
  pic->SetBitmap(&b);
  MeasureMenuItem(pic, measure.Canvas(), w, h, false);
  EXPECT_EQ(h, 32);
}

TEST_F(MenuGlyphTest, ColumnBreaksEndTheSideBar) {
  TMenuItem* a = Add(u"x");
  TMenuItem* b = Add(u"x");
  TMenuItem* c = Add(u"x");
  EXPECT_FALSE(HasColumnBreakBefore(c));
  b->SetBreak(mbBreak);
  // A break belongs to the item that carries it and to those after it. Item a stands before the
  // break and stays in the first column.
  EXPECT_FALSE(HasColumnBreakBefore(a));
  EXPECT_TRUE(HasColumnBreakBefore(b));
  EXPECT_TRUE(HasColumnBreakBefore(c));
  b->SetVisible(false);  // a hidden item's break does not count
  EXPECT_FALSE(HasColumnBreakBefore(c));
  b->SetVisible(true);
  b->SetBreak(mbBarBreak);
  EXPECT_TRUE(HasColumnBreakBefore(c));
  // The root is not an entry of a list and has nothing before it, so it must be handled without a
  // search.
  EXPECT_FALSE(HasColumnBreakBefore(Menu->Items()));
  // The side bar's width is left out of items after a break.
  Menu->GetCurrentMenuStyler()->SideBar()->SetVisible(true);
  Menu->GetCurrentMenuStyler()->SideBar()->SetVisibleIn(viAnyLevel);
  TBitmap measure;
  measure.SetSize(10, 10);
  Integer wa = 0, ha = 19, wc = 0, hc = 19;
  MeasureMenuItem(a, measure.Canvas(), wa, ha, true);
  MeasureMenuItem(c, measure.Canvas(), wc, hc, true);
  const Integer side = Menu->GetCurrentMenuStyler()->SideBar()->Size() +
                       Menu->GetCurrentMenuStyler()->SideBar()->SplitterWidth();
  // Both items have the same caption, so their widths differ by nothing but the side bar: its size
  // plus the splitter beside it.
  EXPECT_EQ(wa - wc, side);
  // The platform's menu starts the new column.
  Menu->Items()->RebuildHandle(false);
  // The handle is rebuilt above so that the break reaches the platform's menu; position 1 is item
  // b, which carries the bar break.
  MENUITEMINFO info;
  info.fMask = MIIM_FTYPE;
  ASSERT_TRUE(GetMenuItemInfo(Menu->Items()->Handle(), 1, true, &info));
  EXPECT_TRUE(info.fType & MFT_MENUBARBREAK);
}

}  // namespace

namespace {

TEST(AdvMenus, TheMenuInterfaceReachesEveryOption) {
  TComponent owner(nullptr);
  for (bool main : {false, true}) {
    SCOPED_TRACE(main ? "main menu" : "popup menu");
    // The two branches have unrelated pointer types for the conditional operator, so both are cast
    // to the common base.
    TMenu* m = main ? static_cast<TMenu*>(CreateObject<TAdvMainMenu>(&owner))
                    : static_cast<TMenu*>(CreateObject<TAdvPopupMenu>(&owner));
    IAdvMenu* i = GetAdvMenu(m);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->GetOpacity(), 255);
    i->SetOpacity(80);
    EXPECT_EQ(i->GetOpacity(), 80);
    i->SetShowNotes(false);
    EXPECT_FALSE(i->GetShowNotes());
    i->SetIntlKeybShortCuts(true);
    EXPECT_TRUE(i->GetIntlKeybShortCuts());
    EXPECT_EQ(i->GetMenuStyler(), nullptr);
    auto* s = CreateObject<TAdvMenuStyler>(&owner);
    i->SetMenuStyler(s);
    EXPECT_EQ(i->GetMenuStyler(), s);
    // The assigned styler is also the current one. After it is cleared below, the two differ: the
    // assigned one is null and the current one is an internal styler.
    EXPECT_EQ(i->GetCurrentMenuStyler(), s);
    i->SetMenuStyler(nullptr);
    EXPECT_EQ(i->GetMenuStyler(), nullptr);
    EXPECT_NE(i->GetCurrentMenuStyler(), nullptr);
    FreeObject(m);
    FreeObject(s);
  }
}

// Built while loading: the items get their handlers and the internal styler
// goes only once loading ends.
TEST(AdvMenus, LoadingGivesHandlersAndDropsTheReplacedInternalStyler) {
  TComponent owner(nullptr);
  for (bool main : {false, true}) {
    SCOPED_TRACE(main ? "main menu" : "popup menu");
    auto* host = CreateObject<TComponent>(&owner);
    // Loading starts before the children are made, so they are created in the loading state. That
    // state is what delays the handlers and the removal of the internal styler.
    host->BeginLoading();
    TMenu* m = main ? static_cast<TMenu*>(CreateObject<TAdvMainMenu>(host))
                    : static_cast<TMenu*>(CreateObject<TAdvPopupMenu>(host));
    IAdvMenu* i = GetAdvMenu(m);
    auto* s = CreateObject<TAdvMenuStyler>(host);
    auto* it = CreateObject<TMenuItem>(m);
    it->SetCaption(u"x");
    m->Items()->Add(it);
    i->SetMenuStyler(s);
    ASSERT_TRUE(m->ComponentState().Contains(csLoading));
    EXPECT_FALSE(bool(it->OnAdvancedDrawItem));
    // The count includes the item and the internal styler that has been replaced but is still
    // there. Once loading ends it must be one lower, with the item kept.
    const Integer owned = m->ComponentCount();
    host->Loaded();
    EXPECT_TRUE(bool(it->OnAdvancedDrawItem));
    EXPECT_TRUE(bool(it->OnMeasureItem));
    EXPECT_TRUE(m->OwnerDraw());
    EXPECT_EQ(m->ComponentCount(), owned - 1) << "the replaced internal styler stays";
    EXPECT_EQ(i->GetCurrentMenuStyler(), s);
    FreeObject(host);
  }
}

// A main menu follows its styler's font; a menu that left the styler, or is
// gone, is no longer called.
TEST(AdvMenus, TheMainMenuFollowsItsStylersFont) {
  TComponent owner(nullptr);
  auto* mm = CreateObject<TAdvMainMenu>(&owner);
  auto* a = CreateObject<TAdvMenuStyler>(&owner);
  auto* b = CreateObject<TAdvMenuStyler>(&owner);
  mm->SetMenuStyler(a);
  // The menu hooks itself into the font's change event of the styler it uses. The hook has to be
  // taken out when the menu leaves, or a later font change would call back into it.
  EXPECT_TRUE(bool(a->Font()->OnChange));
  a->Font()->SetSize(12);
  mm->SetMenuStyler(b);
  EXPECT_FALSE(bool(a->Font()->OnChange)) << "the styler left behind still calls the menu";
  EXPECT_TRUE(bool(b->Font()->OnChange));
  auto* pm = CreateObject<TAdvPopupMenu>(&owner);
  // Taking the styler over for another menu must also release the main menu's hook. The font
  // change after the main menu is freed would otherwise run its handler on a dead object.
  pm->SetMenuStyler(b);  // b serves the popup menu now; the main menu goes
  FreeObject(mm);
  b->Font()->SetSize(14);
  pm->SetMenuStyler(nullptr);
  EXPECT_FALSE(bool(a->Font()->OnChange));
}

}  // namespace

namespace {

// A styler written to a component stream and read into a new one comes back
// with every part, the glyphs included.
TEST(MenuStylerStreaming, AStoredStylerComesBackWhole) {
  TComponent owner(nullptr);
  auto* s = CreateObject<TAdvMenuStyler>(&owner);
  s->SetName(u"Styler");
  // The values from here on differ from the defaults, because a stored default is not written to
  // the stream and could not show that reading works.
  s->SetAntiAlias(aaAntiAlias);
  s->IconBar()->SetCheckColor(0x123456);
  s->IconBar()->SetSize(30);
  s->RootItem()->SetHoverColor(2, 0x010203);
  s->SelectedItem()->SetColorMirror(0x0A0B0C);
  s->SideBar()->SetCaption(u"Kestrane");
  s->SideBar()->SetVisible(true);
  s->SideBar()->Background()->SetColor(0x00FF00);
  s->Separator()->SetGradientType(gtLeft);
  s->Background()->SetPosition(bpTiled);
  s->SetMenuBorderColor(0x445566);
  s->ButtonAppearance()->SetDownColor(0x778899);
  TBitmap tick;
  tick.SetSize(5, 7);
  tick.Canvas()->Brush()->SetColor(0x0000FF);
  tick.Canvas()->FillRect(Rect(0, 0, 5, 7));
  s->Glyphs()->SetCheck(&tick);
  TMemoryStream m;
  WriteComponent(&m, s);
  // Writing leaves the position at the end, so it goes back to the start before the conversion.
  // The conversion moves it again, which is why it is reset a second time before reading.
  m.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&m, &text);
  // The stream's memory has no terminating zero, so the string is built with the explicit length.
  const std::string t(static_cast<const char*>(text.Memory()), size_t(text.Size()));
  EXPECT_NE(t.find("IconBar.CheckColor"), std::string::npos) << t;
  EXPECT_NE(t.find("SideBar.Caption = 'Kestrane'"), std::string::npos) << t;
  EXPECT_EQ(t.find("IconBar.RadioColor"), std::string::npos) << "a default value is left out";

  m.SetPosition(0);
  auto* r = CreateObject<TAdvMenuStyler>(&owner);
  ReadComponent(&m, r);
  EXPECT_EQ(r->AntiAlias(), aaAntiAlias);
  EXPECT_EQ(r->IconBar()->CheckColor(), TColor(0x123456));
  EXPECT_EQ(r->IconBar()->Size(), 30);
  EXPECT_EQ(r->RootItem()->HoverColorMirror(), TColor(0x010203));
  EXPECT_EQ(r->SelectedItem()->ColorMirror(), TColor(0x0A0B0C));
  EXPECT_EQ(r->SideBar()->Caption(), u"Kestrane");
  EXPECT_TRUE(r->SideBar()->Visible());
  EXPECT_EQ(r->SideBar()->Background()->Color(), TColor(0x00FF00));
  EXPECT_EQ(r->Separator()->GradientType(), gtLeft);
  EXPECT_EQ(r->Background()->Position(), bpTiled);
  EXPECT_EQ(r->MenuBorderColor(), TColor(0x445566));
  EXPECT_EQ(r->ButtonAppearance()->DownColor(), TColor(0x778899));
  // The stored bitmap is 5 x 7, unlike the built-in 16-pixel check glyph, so its size alone tells
  // that the picture came from the stream.
  EXPECT_EQ(r->Glyphs()->Check()->Width(), 5);
  EXPECT_EQ(r->Glyphs()->Check()->Height(), 7);
  EXPECT_EQ(r->Glyphs()->Check()->Canvas()->Pixels(2, 2), TColor(0x0000FF));
}

}  // namespace
