// The application button (appearance, tones, pictures per state, key tip,
// Alt+key), its painting routines and the menu glyphs, and the application
// menu's appearance objects, pictures and action links.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "classlib/ActnList.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Menus.h"
#include "platform/Menus.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "ui/ribbon/AdvPreviewMenu.h"
#include "ui/ribbon/AdvPreviewMenuStylers.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {

// A BMP picture of one colour with a differently coloured bottom-left pixel.
void MakePicture(TGDIPPicture& Picture, Integer W, Integer H, TColor Face, TColor Corner) {
  // Callers that pass the same colour for Face and Corner get a plain one-colour picture. Passing
  // two colours keeps the face visible when the bottom-left colour is keyed out as transparent.
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(W, H);
  bmp.Canvas()->Brush()->SetColor(Face);
  bmp.Canvas()->FillRect(TRect{0, 0, W, H});
  bmp.Canvas()->SetPixels(0, H - 1, Corner);
  TMemoryStream ms;
  bmp.SaveToStream(&ms);
  // Writing leaves the stream positioned behind the data, so it is rewound to let the load begin
  // at the BMP header.
  ms.SetPosition(0);
  Picture.LoadFromStream(&ms);
}

// Returns a bitmap the caller owns; the tests hold it in a unique_ptr. The background is filled
// explicitly so that a later pixel test can tell painted from untouched areas, and 24 bits per
// pixel keep the colours exact enough to compare for equality.
TBitmap* Surface(Integer W, Integer H, TColor Background = clWhite) {
  auto* bmp = new TBitmap();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(W, H);
  bmp->Canvas()->Brush()->SetColor(Background);
  bmp->Canvas()->FillRect(TRect{0, 0, W, H});
  return bmp;
}

// The tones in force for the program outlive the forms that set them (a new
// ribbon form takes them): a fixture starts from none, whatever ran before.
bool NoProgramTones() {
  MetroTones() = CreateEmptyTones();
  Office2013Tones() = CreateEmptyTones();
  // The result carries no information. It lets the function serve as a member initialiser in
  // ButtonOnPager.
  return true;
}

// A 32 by 32 button on a pager on a form. The form owns the pager and the button, so freeing the
// form is the whole clean-up; tests that need a menu, styler or panel create it with the same
// owner and free nothing themselves.
struct ButtonOnPager {
  // Must stay the first member. Members initialise in declaration order, so the tones are cleared
  // before the form, pager and button are built and could take up tones left by an earlier test.
  bool noTones = NoProgramTones();
  TForm* form = CreateObject<TForm>(nullptr);
  TAdvToolBarPager* pager = CreateObject<TAdvToolBarPager>(form);
  TAdvShapeButton* button = CreateObject<TAdvShapeButton>(form);
  ButtonOnPager() {
    form->SetBounds(100, 100, 500, 300);
    pager->SetParent(form);
    button->SetParent(pager);
    // The 32 pixel size is used again in the key tip test, which computes tip positions from it.
    button->SetBounds(7, 7, 32, 32);
  }
  ~ButtonOnPager() {
    // Tones set during a test are dropped here as well, for the benefit of tests that do not use
    // this fixture.
    NoProgramTones();
    FreeObject(form);
  }
};

// All nine entries differ, so an expected colour in a test can come from one tone only. In each
// triple the first entry turns up as the face colour. For Hover and Selected the third is the menu
// glyph colour, and the second entry of Hover is the hot border.
TColorTones SomeTones() {
  TColorTones t = CreateEmptyTones();
  t.Background = {TColor(0x00112233), clNone, TColor(0x00010101)};
  t.Hover = {TColor(0x00445566), TColor(0x00000044), TColor(0x00000055)};
  t.Selected = {TColor(0x00778899), TColor(0x00000077), TColor(0x00000088)};
  return t;
}

}  // namespace

// AssignColors is narrower than a full assign: colours travel, while Shape and ShowPicture keep
// the target's values. A source of an unrelated class is ignored here, unlike the Assign of the
// menu's frame appearance tested further down, which raises EConvertError.
TEST(ShapeButtonAppearance, DefaultsAndColourCopies) {
  TAdvShapeButtonAppearance a(nullptr), b(nullptr);
  EXPECT_EQ(a.Shape(), shapebutton::bsCustom);
  EXPECT_EQ(a.Color(), TColor(0x00C68B49));
  EXPECT_EQ(a.ColorHotMirrorTo(), TColor(0x00FFFF96));
  EXPECT_EQ(a.BorderColorDisabled(), TColor(0x00808080));
  EXPECT_TRUE(a.ShowPicture());
  EXPECT_FALSE(a.ShowMenuShape());
  b.SetColor(clRed);
  b.SetMenuShapeColorHot(clBlue);
  b.SetShape(shapebutton::bsOrb);
  b.SetShowPicture(false);
  a.AssignColors(&b);
  EXPECT_EQ(a.Color(), clRed);
  EXPECT_EQ(a.MenuShapeColorHot(), clBlue);
  EXPECT_EQ(a.Shape(), shapebutton::bsCustom) << "the shape is not a colour";
  EXPECT_TRUE(a.ShowPicture());
  TFont other;
  a.AssignColors(&other);  // ignored, no raise
  EXPECT_EQ(a.Color(), clRed);
}

// Walks one button through empty tones, Metro tones, Office 2013 tones and back out. The order
// matters, since each step is checked against the state the previous one left.
TEST(ShapeButtonTones, MetroAndOffice2013TonesOnAPager) {
  ButtonOnPager f;
  const auto& msgs = ToolBarMessages();
  // Empty tone sets change nothing but the Office 2013 flag.
  f.button->Perform(msgs.WM_TBSETOFFICE2013, 1, 0);
  EXPECT_TRUE(f.button->Office2013());
  EXPECT_FALSE(f.button->TonesMode());
  EXPECT_EQ(f.button->MetroAppearance(), nullptr);
  f.button->Perform(msgs.WM_TBSETMETRO, 1, 0);
  EXPECT_FALSE(f.button->Office2013());
  EXPECT_FALSE(f.button->TonesMode());

  // The global tones are filled before the message is sent, because the message is what makes the
  // button take them up. The same message with empty tones has just left TonesMode off.
  MetroTones() = SomeTones();
  f.button->Perform(msgs.WM_TBSETMETRO, 1, 0);
  ASSERT_TRUE(f.button->TonesMode());
  auto* m = f.button->MetroAppearance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Shape(), shapebutton::bsRectangle);
  EXPECT_TRUE(m->ShowMenuShape());
  EXPECT_FALSE(m->ShowPicture());
  EXPECT_EQ(m->Color(), TColor(0x00112233));
  // clNone passes through from the second Background entry unchanged; it is not replaced by the
  // face colour.
  EXPECT_EQ(m->ColorTo(), clNone);
  EXPECT_EQ(m->ColorHot(), TColor(0x00445566));
  EXPECT_EQ(m->BorderColorHot(), TColor(0x00000044));
  EXPECT_EQ(m->MenuShapeColorHot(), TColor(0x00000055));
  EXPECT_EQ(m->ColorDown(), TColor(0x00778899));
  EXPECT_EQ(m->ColorDownTo(), clNone);
  EXPECT_EQ(m->MenuShapeColorDown(), TColor(0x00000088));
  // The tones look replaces the fixture's 32 by 32 size with a fixed 55 by 24.
  EXPECT_EQ(f.button->Width(), 55);
  EXPECT_EQ(f.button->Height(), 24);

  // The pointer m from the Metro step is used again below, so this test relies on the switch to
  // Office 2013 tones updating the existing appearance object and not replacing it.
  Office2013Tones() = SomeTones();
  f.button->Perform(msgs.WM_TBSETOFFICE2013, 1, 0);
  EXPECT_TRUE(f.button->Office2013());
  EXPECT_FALSE(m->ShowMenuShape());
  // The two looks differ here: under Metro the second pressed colour was clNone, under Office 2013
  // it repeats the first Selected entry, 0x00778899.
  EXPECT_EQ(m->ColorDownTo(), TColor(0x00778899));
  EXPECT_EQ(f.button->Appearance()->ColorDown(), TColor(0x00778899)) << "the main look presses in the same colour";
  EXPECT_EQ(f.button->Appearance()->BorderColorDown(), TColor(0x00778899));
  // The button's font takes the third Background entry.
  EXPECT_EQ(f.button->Font()->Color(), TColor(0x00010101));

  // A zero wParam leaves the tones look even though Office2013Tones still holds colours, so the
  // flag in the message decides and not the tones alone.
  f.button->Perform(msgs.WM_TBSETOFFICE2013, 0, 0);
  EXPECT_FALSE(f.button->TonesMode());
  EXPECT_FALSE(f.button->Office2013());
}

// The button sits directly on the form here. Tones are available and the message is delivered, yet
// without a pager as parent the button stays in its normal look.
TEST(ShapeButtonTones, OffAPagerTheMessagesDoNothing) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* button = CreateObject<TAdvShapeButton>(form);
  button->SetParent(form);
  MetroTones() = SomeTones();
  button->Perform(ToolBarMessages().WM_TBSETMETRO, 1, 0);
  EXPECT_FALSE(button->TonesMode());
  // There is no ButtonOnPager here to restore the tones, so the test clears the global set itself.
  MetroTones() = CreateEmptyTones();
  FreeObject(form);
}

// With the global colour on, setting Color derives the other colours from it. The expectations
// call DarkenColor and LightenColor themselves, so they check which colour derives from which and
// not the arithmetic of those helpers.
TEST(ShapeButtonGlobalColour, EveryColourFollowsOneAndTheTonesLookGoes) {
  ButtonOnPager f;
  auto* a = f.button->Appearance();
  // Switched on before SetColor, because the derivation checked below runs when the colour is set.
  f.button->SetUseGlobalColor(true);
  a->SetColor(TColor(0x00804020));
  EXPECT_EQ(a->BorderColor(), shapebutton::DarkenColor(TColor(0x00804020), 40));
  EXPECT_EQ(a->ColorTo(), shapebutton::LightenColor(TColor(0x00804020), 10));
  EXPECT_EQ(a->ColorMirror(), TColor(0x00804020));
  EXPECT_EQ(a->ColorDownTo(), a->ColorTo());
  // The hot end colour is lightened twice: the base colour by 10 gives ColorTo, and ColorTo by
  // another 10 gives this one.
  EXPECT_EQ(a->ColorHotTo(), shapebutton::LightenColor(a->ColorTo(), 10));
  EXPECT_EQ(a->Shape(), shapebutton::bsRectangle);
  // The tones look's own colour does not run the derivation (which would
  // free that very look).
  MetroTones() = SomeTones();
  f.button->Perform(ToolBarMessages().WM_TBSETMETRO, 1, 0);
  ASSERT_NE(f.button->MetroAppearance(), nullptr);
  EXPECT_EQ(f.button->MetroAppearance()->Color(), TColor(0x00112233));
}

// The comparisons are with the button's own picture objects, not with the local pictures handed to
// the setters. The checks build on each other: the button becomes hot once and stays hot through
// the disabled and pressed steps.
TEST(ShapeButtonPictures, TheStateChoosesAndEmptyPicturesFallThrough) {
  ButtonOnPager f;
  TGDIPPicture normal, hot, down;
  MakePicture(normal, 8, 8, clRed, clRed);
  MakePicture(hot, 8, 8, clGreen, clGreen);
  MakePicture(down, 8, 8, clBlue, clBlue);
  f.button->SetPicture(&normal);
  EXPECT_EQ(f.button->CurrentPicture(), f.button->Picture());
  f.button->SetPictureHot(&hot);
  f.button->SetPictureDown(&down);
  f.button->Perform(CM_MOUSEENTER, 0, 0);
  EXPECT_EQ(f.button->CurrentPicture(), f.button->PictureHot());
  f.button->SetEnabled(false);
  EXPECT_EQ(f.button->CurrentPicture(), f.button->PictureHot()) << "no disabled picture: the hot test follows";
  f.button->SetEnabled(true);
  // The mouse is still inside from the enter message above, so this also shows that the pressed
  // picture takes precedence over the hot one.
  f.button->MouseDown(mbLeft, {}, 2, 2);
  EXPECT_EQ(f.button->CurrentPicture(), f.button->PictureDown());
  f.button->MouseUp(mbLeft, {}, 2, 2);
}

TEST(ShapeButtonStyle, InitializeStyleTakesThePictureSizeOutsideTheScenicLook) {
  ButtonOnPager f;
  TGDIPPicture pic;
  MakePicture(pic, 40, 36, clRed, clRed);
  f.button->SetPicture(&pic);
  f.button->InitializeStyle();
  // The button moves to (5, 6) and takes the 40 by 36 picture size: 5 + 40 = 45 and 6 + 36 = 42.
  EXPECT_EQ(f.button->BoundsRect(), (TRect{5, 6, 45, 42}));
  f.button->Appearance()->SetShape(shapebutton::bsRectangle);
  f.button->InitializeStyle();
  EXPECT_EQ(f.button->Appearance()->Shape(), shapebutton::bsOrb)
      << "a rectangle becomes an orb outside the scenic look";
  // The orb has a fixed size of 45 by 45, so the 40 by 36 picture no longer decides the bounds: 5
  // + 45 = 50 and 6 + 45 = 51.
  EXPECT_EQ(f.button->BoundsRect(), (TRect{5, 6, 50, 51}));
  f.button->InitializeColors();
  EXPECT_EQ(f.button->Appearance()->Color(), TColor(0x00C5A998));
  EXPECT_EQ(f.button->Appearance()->BorderColorHot(), clWhite);
}

TEST(ShapeButtonKeys, AltWithTheKeyTipCharacterRequestsTheMenu) {
  ButtonOnPager f;
  auto* menu = CreateObject<TAdvPreviewMenu>(f.form);
  menu->MenuItems()->Add()->SetCaption(u"&New");
  f.button->SetAdvPreviewMenu(menu);
  f.button->SetShortCutHint(u"L");
  // Bit 29 of a Windows keyboard message's lParam is the context code, which is set while Alt is
  // held down.
  const LPARAM alt = LPARAM(1) << 29;
  // The cases cover both letter cases of the key tip character, a different letter, and the right
  // letter without Alt. Only the first two may open the menu.
  struct Case {
    Char c;
    LPARAM keyData;
    bool opens;
  } cases[] = {{u'l', alt, true}, {u'L', alt, true}, {u'K', alt, false}, {u'L', 0, false}};
  for (const auto& c : cases) {
    // The message goes to WndProc as a local record so that its Result can be read afterwards. A
    // Result of 1 reports the key as handled, and 0 leaves it to other controls.
    TMessage m{CM_DIALOGCHAR, WPARAM(c.c), c.keyData, 0};
    f.button->WndProc(m);
    EXPECT_EQ(f.button->MenuRequested(), c.opens) << char(c.c) << " alt " << (c.keyData != 0);
    EXPECT_EQ(m.Result, c.opens ? 1 : 0);
    f.button->Perform(WM_LBUTTONDBLCLK, 0, 0);  // clears a pending request
  }
  int clicks = 0;
  f.button->OnClick = [&](TObject*) { ++clicks; };
  // Enter takes the same request path as the key tip. OnClick is assigned only after the loop
  // above, so the count covers this key press alone.
  f.button->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(f.button->MenuRequested());
  EXPECT_EQ(clicks, 0) << "the keyboard opens the menu without OnClick";
}

TEST(ShapeButtonKeyTip, PlacedByPositionAndFreedWhenHidden) {
  ButtonOnPager f;
  f.form->Show();
  f.button->SetShortCutHint(u"L");
  // The tip's Left and Top are compared in screen coordinates, so the button's origin is converted
  // once, before the loop.
  const TPoint o = f.button->ClientToScreen(TPoint{0, 0});
  struct Case {
    // Only the signs of dx2 and dy2 are used below, to pick the edge the tip is placed on.
    TShortCutHintPos pos;
    Integer dx2, dy2;  // twice the offset in tip sizes: -1 half a tip left/up, 0 centred
  } cases[] = {{shpCenter, 0, 0}, {shpLeft, -1, 0}, {shpTop, 0, -1}, {shpRight, 1, 0}, {shpBottom, 0, 1}};
  for (const auto& c : cases) {
    f.button->SetShortCutHintPos(c.pos);
    f.button->Perform(CM_HINTSHOW, 1, 1);
    auto* tip = f.button->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->Visible());
    const Integer w = tip->Width(), h = tip->Height();
    // On an edge the tip is centred on the edge line and so overlaps the button by half. For a tip
    // 20 wide, the centred position is o.X + 6, the left one o.X - 10 and the right one o.X + 22.
    // Integer division has to match the button's own rounding for odd sizes.
    Integer x = o.X + (32 - w) / 2, y = o.Y + (32 - h) / 2;
    if (c.dx2 < 0) x = o.X - w / 2;
    if (c.dx2 > 0) x = o.X + 32 - w / 2;
    if (c.dy2 < 0) y = o.Y - h / 2;
    if (c.dy2 > 0) y = o.Y + 32 - h / 2;
    EXPECT_EQ(tip->Left(), x) << int(c.pos);
    EXPECT_EQ(tip->Top(), y) << int(c.pos);
    // The first parameter marks the key tip request and the second shows or hides it. Hiding frees
    // the window, so tip must not be used after this line, and each position starts with a new
    // window.
    f.button->Perform(CM_HINTSHOW, 1, 0);
    EXPECT_EQ(f.button->ShortCutHintWindow(), nullptr);
  }
}

TEST(ShapeButtonText, EmptyTextOrNoSurfaceDoesNothingAndMeasuringWraps) {
  std::unique_ptr<TBitmap> bmp(Surface(200, 60));
  TFont font;
  font.SetName(u"Tahoma");
  // Deliberately non-zero, so that the first call has to reset the rectangle and not just leave it
  // alone.
  TRect b{1, 2, 3, 4};
  shapebutton::DrawShapeButtonText(bmp->Canvas(), nullptr, taCenter, b, aaNone, true, true, &font, u"", u"",
                                   TRect{0, 0, 200, 60}, 1);
  EXPECT_EQ(b, (TRect{0, 0, 0, 0}));
  shapebutton::DrawShapeButtonText(nullptr, nullptr, taCenter, b, aaNone, true, true, &font, u"", u"File",
                                   TRect{0, 0, 200, 60}, 1);
  EXPECT_EQ(b, (TRect{0, 0, 0, 0}));
  // Both texts are measured with the same font, box and alignment, so the extra height of the
  // second can only come from its text being broken at the space.
  TRect one{}, two{};
  shapebutton::DrawShapeButtonText(bmp->Canvas(), nullptr, taLeftJustify, one, aaNone, false, true, &font, u"",
                                   u"File", TRect{0, 0, 200, 60}, 0);
  shapebutton::DrawShapeButtonText(bmp->Canvas(), nullptr, taLeftJustify, two, aaNone, false, true, &font, u"",
                                   u"File menu", TRect{0, 0, 200, 60}, 0);
  EXPECT_GT(one.Bottom - one.Top, 0);
  EXPECT_GT(two.Bottom - two.Top, one.Bottom - one.Top) << "measuring breaks words";
  // Repeats the measurement with ClearType anti-aliasing and checks only that it yields a width,
  // since the exact value depends on the font rendering.
  TRect g{};
  shapebutton::DrawShapeButtonText(bmp->Canvas(), nullptr, taLeftJustify, g, aaClearType, false, true, &font, u"",
                                   u"File", TRect{0, 0, 200, 60}, 0);
  EXPECT_GT(g.Right - g.Left, 0);
}

TEST(ShapeButtonPictures, TransparentBitmapsKeyOutTheirBottomLeftColour) {
  std::unique_ptr<TBitmap> bmp(Surface(20, 20, clWhite));
  TGDIPPicture pic;
  MakePicture(pic, 6, 6, clFuchsia, clFuchsia);
  {
    // The inner block ends the lifetime of the GDI+ graphics object before the pixels are read
    // through the canvas, so no drawing is still pending on the device context.
    TGPGraphics g(bmp->Canvas()->Handle());
    shapebutton::DrawPictureTransparent(&g, TPoint{4, 4}, &pic);
    // A null picture, and below it an empty one, must be accepted and draw nothing.
    shapebutton::DrawPictureTransparent(&g, TPoint{4, 4}, nullptr);
    TGDIPPicture empty;
    shapebutton::DrawPictureTransparent(&g, TPoint{4, 4}, &empty);
  }
  // The whole picture has the key colour, so not one fuchsia pixel may reach the surface.
  for (Integer y = 0; y < 20; ++y)
    for (Integer x = 0; x < 20; ++x) ASSERT_NE(ColorToRGB(bmp->Canvas()->Pixels(x, y)), ColorToRGB(clFuchsia));
}

TEST(ShapeButtonShapes, OrbRectangleAndScenicTabPaintInsideTheirBox) {
  std::unique_ptr<TBitmap> bmp(Surface(60, 40, clWhite));
  auto* C = bmp->Canvas();
  // Each gradient gets the same start and end colour, which makes it flat and lets the pixels be
  // compared exactly. The box is 23 high with its middle near 11, so y = 5 samples the upper half
  // and y = 18 the lower one.
  shapebutton::DrawRectShape(C, MakeGPRectF(0, 0, 54, 23), clBlack, clWhite, clRed, clRed, clBlue, clBlue);
  EXPECT_EQ(ColorToRGB(C->Pixels(20, 5)), ColorToRGB(clRed)) << "upper half";
  EXPECT_EQ(ColorToRGB(C->Pixels(20, 18)), ColorToRGB(clBlue)) << "lower half";
  EXPECT_EQ(ColorToRGB(C->Pixels(58, 30)), ColorToRGB(clWhite)) << "nothing outside";
  std::unique_ptr<TBitmap> orb(Surface(40, 40, clWhite));
  shapebutton::DrawOrbShape(orb->Canvas(), MakeGPRectF(0, 0, 31, 31), clBlack, clWhite, clBlue, clBlue, clNone,
                            clNone);
  // The orb's box ends at 31, so (36, 36) lies outside and must keep the background. The pixel
  // inside is only required to differ from white, because the orb's shading makes no exact colour
  // predictable.
  EXPECT_EQ(ColorToRGB(orb->Canvas()->Pixels(36, 36)), ColorToRGB(clWhite));
  EXPECT_NE(ColorToRGB(orb->Canvas()->Pixels(15, 24)), ColorToRGB(clWhite));
  std::unique_ptr<TBitmap> tab(Surface(60, 40, clWhite));
  shapebutton::DrawScenicRectShape(tab->Canvas(), MakeGPRectF(0, 0, 54, 23), clBlack, clWhite, clGreen, clGreen,
                                   clNone, clNone, ColorToARGBAlpha(0, clWhite));
  EXPECT_EQ(ColorToRGB(tab->Canvas()->Pixels(20, 12)), ColorToRGB(clGreen));
  EXPECT_EQ(ColorToRGB(tab->Canvas()->Pixels(0, 0)), ColorToRGB(clWhite)) << "rounded top-left corner";
}

TEST(MenuGlyphs, TheArrowIsTheSmallArrowInTheGlyphColour) {
  std::unique_ptr<TBitmap> bmp(Surface(60, 30, clWhite));
  // x0 = (30 - 28) / 2 = 1, y0 = 1 + (20 - 12) / 2 = 5: arrow rows at y 10, 11, 12 from x 22.
  DrawDefaultMenuShape(bmp->Canvas(), MakeGPRectF(0, 0, 30, 20), clRed);
  auto* C = bmp->Canvas();
  for (Integer x = 22; x < 27; ++x) EXPECT_EQ(ColorToRGB(C->Pixels(x, 10)), ColorToRGB(clRed)) << x;
  // The arrow's first row covers x 22 to 26, whose middle is 24; its tip is therefore expected at
  // x 24, two rows further down.
  EXPECT_EQ(ColorToRGB(C->Pixels(24, 12)), ColorToRGB(clRed));
  EXPECT_EQ(ColorToRGB(C->Pixels(5, 8)), ColorToRGB(clRed)) << "the solid band beside its shading";
  std::unique_ptr<TBitmap> metro(Surface(60, 30, clWhite));
  // y1 = (30 - 2) / 2 = 14; the arrow starts at x 33.
  DrawMetroMenuGlyph(metro->Canvas(), TRect{0, 0, 60, 30}, clBlue);
  for (Integer x = 33; x < 38; ++x) EXPECT_EQ(ColorToRGB(metro->Canvas()->Pixels(x, 14)), ColorToRGB(clBlue));
  // Same arrow form as above: the first row runs from x 33 to 37, the tip stands at 35 two rows
  // below, and x 38 is the first pixel past the arrow.
  EXPECT_EQ(ColorToRGB(metro->Canvas()->Pixels(35, 16)), ColorToRGB(clBlue));
  EXPECT_EQ(ColorToRGB(metro->Canvas()->Pixels(38, 14)), ColorToRGB(clWhite));
}

// ---- The menu's appearance objects, pictures and actions --------------------------------------------

TEST(PreviewMenuAppearance, SelectionFontsAndFrameCopies) {
  TSelectionAppearance a, b;
  EXPECT_EQ(a.TextColorHot(), clWhite);
  EXPECT_EQ(a.TextColorDisabled(), TColor(0x00808080));
  a.Font()->SetName(u"Courier New");
  // Turning the flag off and on again reapplies the system font, which has to replace the Courier
  // New set just before. The other three fonts follow the same flag.
  a.SetSystemFont(false);
  a.SetSystemFont(true);
  for (TFont* f : {a.Font(), a.SubItemFont(), a.SubItemTitleFont(), a.SubMenuCaptionFont()})
    EXPECT_EQ(f->Name(), IsVistaOrLater() ? u"Segoe UI" : u"Tahoma");
  b.SetSystemFont(false);
  b.SetTextColorHot(clRed);
  // The flag was switched off on b first, so this font is b's own choice and must survive the
  // copy, although a keeps its own flag switched on.
  b.SubItemTitleFont()->SetName(u"Courier New");
  a.Assign(&b);
  EXPECT_EQ(a.TextColorHot(), clRed);
  EXPECT_EQ(a.SubItemTitleFont()->Name(), u"Courier New");
  EXPECT_TRUE(a.SystemFont()) << "the system-font flag is not copied";

  AdvPreviewMenu::TVistaBackground f, g;
  EXPECT_EQ(f.CaptionBackground(), TColor(0x00EEE7DD));
  int changes = 0;
  f.OnChange = [&](TObject*) { ++changes; };
  // Setting the value already in force must not fire OnChange.
  f.SetColor(f.Color());
  EXPECT_EQ(changes, 0);
  g.SetBorderColor(clRed);
  g.SetCaptionBackground(clBlue);
  f.Assign(&g);
  EXPECT_EQ(f.BorderColor(), clRed);
  EXPECT_EQ(f.CaptionBackground(), clBlue);
  TFont font;
  EXPECT_THROW(f.Assign(&font), EConvertError);

  TAdvCustomPreviewMenuStyler styler(nullptr);
  EXPECT_EQ(styler.MenuItemAppearance()->Color(), clNone) << "normal rows show the column";
  EXPECT_EQ(styler.MenuItemAppearance()->BorderColor(), clNone);
  EXPECT_NE(styler.MenuItemAppearance()->ColorHot(), clNone);
}

TEST(PreviewMenuPictures, APictureSetsTheRowHeight) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  auto* it = menu->MenuItems()->Add();
  it->SetCaption(u"&New");
  TGDIPPicture pic;
  MakePicture(pic, 40, 40, clRed, clRed);
  it->SetPicture(&pic);
  menu->MenuItems()->Add()->SetWideCaption(u"Wide");
  Integer w = 0, h = 0;
  // Called for its effect: measuring the menu updates the panel's ItemHeight. The returned width
  // and height are not checked.
  menu->GetMenuSize(w, h);
  EXPECT_EQ(menu->Panel()->ItemHeight(), 40 + menu->MenuSpacing());
  // A disabled item with only a disabled picture shows that one.
  auto* d = menu->MenuItems()->Add();
  d->SetCaption(u"Off");
  d->SetEnabled(false);
  TGDIPPicture big;
  MakePicture(big, 50, 50, clBlue, clBlue);
  d->SetDisabledPicture(&big);
  // Measured again because an item was added. All rows share one height, taken from the tallest
  // picture: 40 plus the spacing before, 50 plus the spacing now.
  menu->GetMenuSize(w, h);
  EXPECT_EQ(menu->Panel()->ItemHeight(), 50 + menu->MenuSpacing());
  menu->ShowMenu(10, 10);
  menu->Panel()->Repaint();  // paints pictures and the wide caption without trouble
  menu->HideMenu();
  FreeObject(form);
}

// Follows the link between an action and the menu's items, sub-items and buttons from assignment
// to the freeing of the action. The execution counter runs through the whole test, so its later
// check depends on the earlier click.
TEST(PreviewMenuActions, LinkedItemsSubItemsAndButtons) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  auto* action = CreateObject<TAction>(form);
  int executed = 0;
  action->SetCaption(u"&Open");
  action->SetImageIndex(3);
  action->OnExecute = [&](TObject*) { ++executed; };

  // An empty caption takes the action's; one set before keeps its own.
  auto* empty = menu->MenuItems()->Add();
  empty->SetAction(action);
  EXPECT_EQ(empty->Caption(), u"&Open");
  EXPECT_EQ(empty->ImageIndex(), 3);
  empty->Click();
  EXPECT_EQ(executed, 1) << "an item without its own OnClick runs the action";
  action->SetCaption(u"O&pen file");
  EXPECT_EQ(empty->Caption(), u"O&pen file") << "a linked caption follows the action";
  action->SetEnabled(false);
  EXPECT_FALSE(empty->Enabled());
  action->SetEnabled(true);

  // Linking while the form is loading imitates properties read from a form resource: the caption
  // and handler set earlier belong to the item and must still stand once Loaded has run.
  form->BeginLoading();
  auto* named = menu->MenuItems()->Add();
  named->SetCaption(u"Mine");
  int own = 0;
  named->OnClick = [&](TObject*) { ++own; };
  named->SetAction(action);
  static_cast<TComponent*>(form)->Loaded();
  EXPECT_EQ(named->Caption(), u"Mine");
  named->Click();
  EXPECT_EQ(own, 1);
  // Still 1 from the click on the first item, which shows that the second click did not reach the
  // action.
  EXPECT_EQ(executed, 1) << "an item's own different OnClick runs alone";

  auto* sub = menu->SubMenuItems()->Add();
  sub->SetAction(action);
  EXPECT_EQ(sub->Title(), u"O&pen file");

  auto* disabled = CreateObject<TAction>(form);
  disabled->SetEnabled(false);
  auto* button = menu->Buttons()->Add();
  button->SetAction(disabled);
  EXPECT_FALSE(button->Enabled()) << "a button linked to a disabled action is disabled";

  // Freeing the action has to clear the links in its clients; otherwise the items would be left
  // holding a dangling pointer.
  FreeObject(action);
  EXPECT_EQ(empty->Action(), nullptr);
  EXPECT_EQ(sub->Action(), nullptr);
  FreeObject(disabled);
  EXPECT_EQ(button->Action(), nullptr);

  // Assigned to an action, an item gives its values; to anything else it fails.
  auto* target = CreateObject<TAction>(form);
  // The item no longer has an action at this point but keeps the last caption it took over, which
  // is what the target receives below.
  empty->SetEnabled(false);
  target->Assign(empty);
  EXPECT_EQ(target->Caption(), u"O&pen file");
  EXPECT_FALSE(target->Enabled());
  TFont font;
  EXPECT_THROW(font.Assign(empty), EConvertError);
  FreeObject(form);
}

namespace {

// A menu whose only sub-item opens a popup of two commands.
struct PopupFixture {
  // Creates a form with a menu that is already visible when the constructor returns. Sub-item 0
  // opens the popup and sub-item 1 has none. The form owns the menu, popup and timer.
  TForm* form = CreateObject<TForm>(nullptr);
  TAdvPreviewMenu* menu = CreateObject<TAdvPreviewMenu>(form);
  TPopupMenu* popup = CreateObject<TPopupMenu>(form);
  TTimer* timer = CreateObject<TTimer>(form);
  bool sawPopup = false, sawHook = false;
  PopupFixture() {
    for (const char16_t* c : {u"One", u"Two"}) {
      auto* it = CreateObject<TMenuItem>(popup);
      it->SetCaption(c);
      popup->Items()->Add(it);
    }
    menu->MenuItems()->Add()->SetCaption(u"&New");
    menu->MenuItems()->Add()->SetCaption(u"&Open");
    auto* sub = menu->SubMenuItems()->Add();
    sub->SetTitle(u"More");
    sub->SetSubMenu(popup);
    menu->SubMenuItems()->Add()->SetTitle(u"Plain");
    // Kept off until WhileOpen arms it, so nothing fires while the menu is merely shown.
    timer->SetEnabled(false);
    timer->SetInterval(30);
    menu->ShowMenu(300, 300);
  }
  ~PopupFixture() { FreeObject(form); }
  TAdvPreviewMenuPanel* P() { return menu->Panel(); }
  // Runs Action once, from inside the popup's loop.
  void WhileOpen(std::function<void()> Action) {
    // An open popup runs its own message loop and blocks the caller, so the action comes from a
    // timer that this loop dispatches. Action is captured by value because WhileOpen has long
    // returned when the timer fires.
    timer->SetOnTimer([this, Action](TObject*) {
      // Stopped first, so that the timer cannot fire again while Action runs.
      timer->SetEnabled(false);
      // Both states are recorded before Action runs, since Action closes the popup and the test
      // body only continues after that.
      sawPopup = P()->ShowingPopupMenu();
      sawHook = TAdvPreviewMenuPanel::MenuHookInstalled();
      Action();
    });
    timer->SetEnabled(true);
  }
};

}  // namespace

TEST(PreviewMenuPopups, LeftArrowClosesThePopupAndKeepsTheMenu) {
  PopupFixture f;
  // Must be armed before the popup opens. The next call does not return until the popup has
  // closed, and nothing else in the test would close it.
  f.WhileOpen([&] { f.P()->PopupKeyDown(VK_LEFT); });
  f.P()->SetSubItemHot(0);  // returns when the popup's loop has ended
  EXPECT_TRUE(f.sawPopup);
  EXPECT_TRUE(f.sawHook) << "the hook watches the popup while it is open";
  EXPECT_FALSE(f.P()->ShowingPopupMenu());
  EXPECT_FALSE(TAdvPreviewMenuPanel::MenuHookInstalled()) << "and goes when it closes";
  EXPECT_TRUE(f.menu->IsMenuVisible());
  EXPECT_EQ(f.P()->SubItemHot(), 0);
}

TEST(PreviewMenuPopups, APopupDismissedElsewhereClosesTheMenu) {
  PopupFixture f;
  // EndMenu is the Windows call that ends the thread's active menu. The panel did not ask for this
  // close itself, so unlike after the left arrow the whole application menu goes too.
  f.WhileOpen([] { EndMenu(); });
  f.P()->ClickSubItem(0);
  EXPECT_TRUE(f.sawPopup);
  EXPECT_FALSE(TAdvPreviewMenuPanel::MenuHookInstalled());
  EXPECT_FALSE(f.menu->IsMenuVisible());
}

TEST(PreviewMenuPopups, MovingOntoTheItemColumnClosesThePopupAndMakesTheItemHot) {
  PopupFixture f;
  f.WhileOpen([&] {
    // The point lies 5 pixels inside the second item and is converted to screen coordinates, as
    // the mouse position reaches the panel in those while a popup is open.
    const TRect r = f.P()->GetItemRect(1);
    const TPoint s = f.P()->ClientToScreen(TPoint{r.Left + 5, r.Top + 5});
    f.P()->PopupMouseMove(s.X, s.Y);
  });
  f.P()->SetSubItemHot(0);
  EXPECT_TRUE(f.sawPopup);
  EXPECT_FALSE(f.P()->ShowingPopupMenu());
  EXPECT_EQ(f.P()->ItemHot(), 1);
  EXPECT_TRUE(f.menu->IsMenuVisible());
}

TEST(PreviewMenuPopups, TheOverlapIsEmptyWhenThePopupFits) {
  PopupFixture f;
  TPoint p{10, 10};
  // A rectangle of four -1 values means there is no overlap, and the point passed in stays as it
  // was.
  EXPECT_EQ(f.P()->GetPopupOverlapRect(f.popup, p), (TRect{-1, -1, -1, -1}));
  EXPECT_EQ(p.X, 10);
  const Integer right = GetSystemMetrics(SM_CXSCREEN);
  // Five pixels from the right edge the popup cannot fit. The point is adjusted in place: on a
  // screen 1920 wide it starts at 1915 and must end below 1898.
  TPoint edge{right - 5, 10};
  const TRect r = f.P()->GetPopupOverlapRect(f.popup, edge);
  EXPECT_LT(edge.X, right - 22) << "moved left to stay on the monitor";
  EXPECT_NE(r.Left, -1);
}

TEST(ShapeButtonGrouping, OneDownPerGroupAndCheckButtonsToggle) {
  TForm* form = CreateObject<TForm>(nullptr);
  // All the buttons get the same parent, because a group is formed by the buttons of one parent
  // that share an index. Group index 0 means no group.
  auto make = [&](Integer group) {
    auto* b = CreateObject<TAdvShapeButton>(form);
    b->SetParent(form);
    b->SetGroupIndex(group);
    return b;
  };
  auto* plain = make(0);
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down()) << "a plain button is never down";
  plain->SetStyle(tasCheck);
  plain->SetDown(true);
  EXPECT_TRUE(plain->Down());
  // Press and release at (2, 2), inside the button, make a complete click; the button was down
  // before, so it comes up.
  plain->MouseDown(mbLeft, {}, 2, 2);
  plain->MouseUp(mbLeft, {}, 2, 2);
  EXPECT_FALSE(plain->Down()) << "a release inside toggles a check button";

  auto* a = make(1);
  auto* b = make(1);
  auto* other = make(2);
  a->SetDown(true);
  other->SetDown(true);
  EXPECT_TRUE(a->Down());
  a->SetDown(false);
  EXPECT_TRUE(a->Down()) << "without AllowAllUp the last one stays down";
  b->SetDown(true);
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down()) << "another of the group going down releases it";
  EXPECT_TRUE(other->Down()) << "other groups are left alone";
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "the group takes the sender's AllowAllUp";
  // Possible only because AllowAllUp is now on; the same call on a was refused above.
  b->SetDown(false);
  EXPECT_FALSE(b->Down());
  // A group index set while down keeps the button down.
  other->SetGroupIndex(3);
  EXPECT_TRUE(other->Down());
  FreeObject(form);
}

// Glow, toolbar and shape buttons on one parent with one group index form
// one radio group: whichever goes down raises the one that was down, and
// AllowAllUp spreads from the sender whatever its kind.
TEST(ShapeButtonGrouping, GlowToolBarAndShapeButtonsShareAGroup) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* shape = CreateObject<TAdvShapeButton>(form);
  auto* glow = CreateObject<TAdvGlowButton>(form);
  auto* tool = CreateObject<TAdvToolBarButton>(form);
  // The element type is spelled out because the three pointers have different classes and no
  // common type could be deduced.
  for (TControl* c : std::initializer_list<TControl*>{shape, glow, tool}) c->SetParent(form);
  shape->SetGroupIndex(5);
  glow->SetGroupIndex(5);
  tool->SetGroupIndex(5);
  // Every row starts from the state the previous one left, so the order is part of the test. It
  // passes the down state from shape to glow, glow to toolbar, toolbar to shape, shape to toolbar
  // and toolbar to glow.
  const struct {
    const char* press;
    std::function<void()> down;
    bool shape, glow, tool;
  } steps[] = {
      {"shape", [&] { shape->SetDown(true); }, true, false, false},
      {"glow", [&] { glow->SetDown(true); }, false, true, false},
      {"toolbar", [&] { tool->SetDown(true); }, false, false, true},
      {"shape again", [&] { shape->SetDown(true); }, true, false, false},
      {"toolbar again", [&] { tool->SetDown(true); }, false, false, true},
      {"glow again", [&] { glow->SetDown(true); }, false, true, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.press);
    s.down();
    EXPECT_EQ(shape->Down(), s.shape);
    EXPECT_EQ(glow->Down(), s.glow);
    EXPECT_EQ(tool->Down(), s.tool);
  }
  glow->SetAllowAllUp(true);
  EXPECT_TRUE(shape->AllowAllUp());
  EXPECT_TRUE(tool->AllowAllUp());
  FreeObject(form);
}

// A sender of the group message that is no group button at all is not read
// as a shape button. Its memory past a control reads as "down" here, so a
// wrong reading would raise the shape button.
TEST(ShapeButtonGrouping, AForeignSenderIsNotTakenForAShapeButton) {
  struct TForeignButton : TGraphicControl {
    using TGraphicControl::TGraphicControl;
    // Stands where a group button would keep its own fields. It is filled with 0xFF after
    // construction, so any flag read from there by mistake comes out as true.
    unsigned char Tail[4096];
  };
  TForm* form = CreateObject<TForm>(nullptr);
  auto* shape = CreateObject<TAdvShapeButton>(form);
  shape->SetParent(form);
  shape->SetGroupIndex(2);
  shape->SetDown(true);
  ASSERT_TRUE(shape->Down());
  auto* foreign = CreateObject<TForeignButton>(form);
  std::memset(foreign->Tail, 0xFF, sizeof foreign->Tail);
  foreign->SetParent(form);
  // wParam is the group index and matches the shape button's, so the index alone cannot make it
  // ignore the message. lParam is the sender, converted to TControl first so that the receiver
  // gets a valid control pointer.
  TMessage m{CM_BUTTONPRESSED, WPARAM(2), reinterpret_cast<LPARAM>(static_cast<TControl*>(foreign)), 0};
  form->Broadcast(m);
  EXPECT_TRUE(shape->Down()) << "a foreign sender raised the shape button";
  // AllowAllUp would also be read as true from the filled memory, so this catches a wrong reading
  // that leaves Down alone.
  EXPECT_FALSE(shape->AllowAllUp());
  FreeObject(form);
}

TEST(ShapeButtonActions, CheckedIsDownAndTheGroupComesFromTheAction) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* b = CreateObject<TAdvShapeButton>(form);
  b->SetParent(form);
  auto* action = CreateObject<TAction>(form);
  // Set before linking, so the button has to pick the group up at the moment the action is
  // assigned. Checked is changed after linking and has to arrive through the live link.
  action->SetGroupIndex(4);
  b->SetAction(action);
  EXPECT_EQ(b->GroupIndex(), 4);
  action->SetChecked(true);
  EXPECT_TRUE(b->Down()) << "the action's Checked sets Down while linked";
  EXPECT_NE(TAdvCustomShapeButton::SBDrawImageMessage(), 0u);
  // RegisterWindowMessage returns the same number for the same string throughout the Windows
  // session, and 0 on failure, hence the non-zero check before.
  EXPECT_EQ(TAdvCustomShapeButton::SBDrawImageMessage(), RegisterWindowMessage(u"SBDRAWIMAGE"));
  FreeObject(form);
}

TEST(ShapeButtonFrame, TheOffice2013LookDropsTheFrameDownInsteadOfTheMenu) {
  ButtonOnPager f;
  auto* menu = CreateObject<TAdvPreviewMenu>(f.form);
  menu->MenuItems()->Add()->SetCaption(u"&New");
  auto* frame = CreateObject<TPanel>(f.form);
  frame->SetParent(f.form);
  auto* inner = CreateObject<TPanel>(frame);
  inner->SetParent(frame);
  f.button->SetAdvPreviewMenu(menu);
  f.button->SetFrame(frame);
  EXPECT_FALSE(frame->Visible()) << "the frame shows only in its drop-down";
  int shown = 0, hidden = 0;
  f.button->OnShowMenuFrame = [&](TObject*) { ++shown; };
  f.button->OnHideMenuFrame = [&](TObject*) { ++hidden; };

  // Neither the scenic glass look nor the Office 2013 tones: the menu opens.
  f.button->Click();
  f.button->ShowMenu();
  EXPECT_TRUE(menu->IsMenuVisible());
  EXPECT_EQ(f.button->MenuFrame(), nullptr);
  // Closed here so that the later check that the menu is not visible concerns the second request
  // only.
  menu->HideMenu();

  Office2013Tones() = SomeTones();
  f.button->Perform(ToolBarMessages().WM_TBSETOFFICE2013, 1, 0);
  f.button->Click();
  f.button->ShowMenu();
  ASSERT_NE(f.button->MenuFrame(), nullptr);
  EXPECT_TRUE(f.button->MenuFrame()->Visible());
  EXPECT_FALSE(menu->IsMenuVisible());
  // The frame is moved out of the form into the drop-down window while it is shown.
  EXPECT_EQ(frame->Parent(), f.button->MenuFrame());
  EXPECT_TRUE(frame->Visible());
  EXPECT_EQ(frame->Top(), 0) << "no gradient strip above the frame in the tones look";
  EXPECT_EQ(shown, 1);
  f.button->Click();
  f.button->ShowMenu();
  // The drop-down window still exists after closing and is only hidden, so the pointer can be used
  // here.
  EXPECT_FALSE(f.button->MenuFrame()->Visible()) << "a second request closes it again";
  EXPECT_EQ(hidden, 1);
  f.button->SetFrame(nullptr);
  EXPECT_TRUE(frame->Visible()) << "a released frame shows again";
}

// One call on the button has to reach three places: its own bounds, the menu, and the styler
// attached to that menu. The styler is therefore set on the menu before the menu is linked to the
// button.
TEST(ShapeButtonStyle, TheScenicLookChangeReachesBoundsMenuAndStyler) {
  ButtonOnPager f;
  auto* menu = CreateObject<TAdvPreviewMenu>(f.form);
  auto* styler = CreateObject<TAdvPreviewMenuOfficeStyler>(f.form);
  menu->SetStyler(styler);
  f.button->SetAdvPreviewMenu(menu);
  static_cast<IWinStyle*>(f.button)->ChangeStyle(true, -1);
  EXPECT_EQ(f.button->Width(), 55);
  EXPECT_EQ(f.button->Height(), 24);
  EXPECT_EQ(styler->Style(), psWindows7);
  static_cast<IWinStyle*>(f.button)->ChangeStyle(false, -1);
  // Leaving the scenic look gives the 45 by 45 orb bounds at (5, 6), not the 32 by 32 the button
  // had before.
  EXPECT_EQ(f.button->BoundsRect(), (TRect{5, 6, 50, 51}));
  EXPECT_EQ(styler->Style(), psOffice2007Luna);
}

namespace {
// The panel's face, painted into a bitmap of its size.
std::unique_ptr<TBitmap> PaintPanel(TAdvPreviewMenuPanel* P) {
  // Black is none of the colours expected from the panel, so an area left unpainted fails the
  // pixel checks.
  std::unique_ptr<TBitmap> bmp(Surface(P->Width(), P->Height(), clBlack));
  // A device context passed in wParam makes the control paint into it and not onto the screen, so
  // the result does not depend on other windows covering the panel.
  P->Perform(WM_PAINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
  return bmp;
}
}  // namespace

TEST(PreviewMenuPainting, ColumnsPicturesAndTheScenicTab) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  auto* it = menu->MenuItems()->Add();
  it->SetCaption(u"&New");
  TGDIPPicture pic;
  MakePicture(pic, 16, 16, clLime, clRed);  // a BMP keys out its bottom-left colour
  it->SetPicture(&pic);
  menu->MenuItems()->Add()->SetCaption(u"&Open");
  menu->ShowMenu(200, 200);
  auto* p = menu->Panel();
  {
    auto bmp = PaintPanel(p);
    const TRect L = p->GetLeftFrameRect(), R = p->GetRightFrameRect();
    // Sampled 5 pixels in from the bottom-right corner of the left column, clear of its border and
    // of the two rows at the top.
    EXPECT_EQ(ColorToRGB(bmp->Canvas()->Pixels(L.Right - 5, L.Bottom - 5)), ColorToRGB(clWhite));
    EXPECT_EQ(ColorToRGB(bmp->Canvas()->Pixels(R.Right - 8, R.Bottom - 8)), ColorToRGB(TColor(0x00EEEAE9)));
    const TRect r = p->GetItemRect(0);
    // The centre of the 16 pixel picture: it starts one spacing in from the row's left edge, so
    // half its width, 8, is added. The keyed-out corner pixel is far from this point.
    const Integer x = r.Left + menu->MenuSpacing() + 8, y = r.Top + (r.Bottom - r.Top) / 2;
    EXPECT_EQ(ColorToRGB(bmp->Canvas()->Pixels(x, y)), ColorToRGB(clLime)) << "the item's picture";
  }
  menu->HideMenu();
  // The flag is global and not tied to this menu, so it is set while the menu is hidden and put
  // back before the test ends; otherwise later tests would run in the scenic look.
  SetScenicRibbonFlag(true);
  menu->SetMenuButtonAppearance(clBlack, clBlack, clRed, clRed, clRed, clRed, clWhite, false, nullptr, u"",
                                nullptr);
  menu->ShowMenu(200, 200);
  {
    auto bmp = PaintPanel(p);
    EXPECT_EQ(ColorToRGB(bmp->Canvas()->Pixels(20, 8)), ColorToRGB(clRed)) << "the application-button tab";
    EXPECT_EQ(p->GetLeftFrameRect().Left, 1) << "scenic margins";
    EXPECT_EQ(p->GetLeftFrameRect().Top, 26);
  }
  SetScenicRibbonFlag(false);
  menu->HideMenu();
  FreeObject(form);
}

TEST(PreviewMenuPaging, ASlideOnTheShownMenuEndsOnTheNewPage) {
  TForm* form = CreateObject<TForm>(nullptr);
  auto* menu = CreateObject<TAdvPreviewMenu>(form);
  for (const char16_t* c : {u"&New", u"&Open", u"&Save"}) menu->MenuItems()->Add()->SetCaption(c);
  menu->SetSubMenuItemHeight(30);
  // Twelve rows of 30 pixels need 360, more than the menu with its three main items offers, which
  // forces the scroller to appear.
  for (Integer i = 0; i < 12; ++i) menu->SubMenuItems()->Add()->SetTitle(u"File " + IntToStr(i));
  menu->ShowMenu(200, 200);
  auto* p = menu->Panel();
  ASSERT_TRUE(p->SubMenuScroller().Visible());
  // Read before scrolling. If a page holds 4 rows, the first shows 0 to 3 and scrolling down must
  // make row 4 the top one.
  const Integer rows = p->SubMenuVisibleItemCount();
  p->ScrollSubMenuDown();
  EXPECT_EQ(p->TopSubMenuItem(), rows);
  EXPECT_EQ(p->GetSubItemRect(rows).Top, p->GetRightFrameRect().Top + 2 + p->SubMenuCaptionHeight())
      << "the new page's first row stands first";
  // A row outside the current page reports a rectangle with Left at -1.
  EXPECT_EQ(p->GetSubItemRect(0).Left, -1);
  p->ScrollSubMenuUp();
  EXPECT_EQ(p->TopSubMenuItem(), 0);
  menu->HideMenu();
  FreeObject(form);
}

// The hot look follows the cursor even when the leave was lost (to a menu
// that took the mouse): the next release checks where the cursor is.
TEST(ShapeButtonHot, ALostLeaveIsMadeUpByTheNextRelease) {
  ButtonOnPager f;
  f.form->Show();
  // Lets the messages caused by showing the form run first, so that they cannot change the hot
  // state set next.
  Application->ProcessMessages();
  f.button->Perform(CM_MOUSEENTER, 0, 0);
  ASSERT_TRUE(f.button->MouseInControl());
  const TPoint far = f.form->ClientToScreen(Point(400, 250));
  // The real cursor is moved off the button, but no messages are processed afterwards, so the
  // button has not heard of a leave when the release arrives.
  SetCursorPos(far.X, far.Y);
  // SendMessage delivers the release at once, bypassing the queue. The point (300, 200) is in
  // client coordinates and lies well outside the 32 by 32 button.
  SendMessage(f.button->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
  EXPECT_FALSE(f.button->MouseInControl());
  const TPoint on = f.button->ClientToScreen(Point(10, 10));
  SetCursorPos(on.X, on.Y);
  // The check works in the other direction too: with the cursor back over the button, the hot
  // state returns without an enter message.
  f.button->RefreshMouseTracking();
  EXPECT_TRUE(f.button->MouseInControl());
}
