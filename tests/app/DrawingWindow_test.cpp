// The drawing window's keys and mouse: what marks a drawing modified, the
// double click, panning with Ctrl, the hover test, the cursor when the
// pointer leaves, and the commands that follow the last window closing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "AppTestSupport.h"
#include "app/FProperties.h"
#include "classlib/Menus.h"
#include "drawing/DrawRender.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "ui/controls/AdvGlowButton.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct DrawingWindowTest : ::testing::Test {
  TFMain* main = Frame();
  std::string dir = kestrane_test::MakeTempDir("kestrane-window");
  // The windows paint their drawings, so the hover test reads real pixels.
  TDrawCurveRendererFactory saved = DrawCurveRendererFactory;
  void SetUp() override {
    InstallDrawRender();
    platform::SetMessageBoxScript([](const std::u16string&, const std::u16string&, UINT) { return IDNO; });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    platform::SetMessageBoxScript(nullptr);
    Screen->SetCursor(crDefault);
    DrawCurveRendererFactory = saved;
    fs::remove_all(dir);
  }
  TFCADMain* Open(const char* name) {
    const String path = FromUtf8(dir + "/" + name);
    TDrawCurve dc(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
    dc.SaveToFile(path);
    TFCADMain* w = main->OpenPath(path, false);
    EXPECT_NE(w, nullptr);
    return w;
  }
};

}  // namespace

TEST_F(DrawingWindowTest, EveryKeyButAModifierMarksTheDrawingAndEnterAndEscapeWorkOnlyWhileOffered) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  // Arrows and letters alike: closing then asks. Shift, Ctrl or Alt alone
  // (the Ctrl of Ctrl+P, of a wheel zoom) changes nothing.
  const struct {
    Word key;
    bool marks;
  } keys[] = {{VK_LEFT, true}, {'A', true}, {VK_SHIFT, false}, {VK_CONTROL, false}, {VK_MENU, false}};
  for (auto [key, marks] : keys) {
    w->modified = false;
    Word k = key;
    w->FormKeyDown(w, k, TShiftState{});
    w->FormKeyUp(w, k, TShiftState{});
    EXPECT_EQ(w->modified, marks) << key;
  }
  TDrawCurve& dc = *w->DC;
  const size_t before = dc.EditedLayer().size();
  const Integer steps = w->Undo().UMax;
  const auto press = [w](Word key) {
    w->FormKeyDown(w, key, TShiftState{});
    w->FormKeyUp(w, key, TShiftState{});
  };
  press(13);
  EXPECT_EQ(w->Undo().UMax, steps) << "no construction: Enter confirms nothing";
  main->Tool_LineClick();
  // Released here after a press elsewhere (Escape that closed a menu, Enter
  // that closed a box): the key was that window's.
  for (Word key : {Word(13), Word(27)}) {
    w->FormKeyUp(w, key, TShiftState{});
    EXPECT_TRUE(dc.drawtest) << "a key released here after its press elsewhere ended the construction: " << key;
  }
  press(27);
  EXPECT_FALSE(dc.drawtest) << "Escape goes back";
  EXPECT_EQ(dc.EditedLayer().size(), before);
  EXPECT_EQ(w->Undo().UMax, steps);
  main->Tool_LineClick();
  press(13);
  EXPECT_FALSE(dc.drawtest) << "Enter confirms";
  EXPECT_EQ(w->Undo().UMax, steps + 1);
}

// The wheel zooms about the pointer: the drawing's point under it stays
// under it, in and out, and the markers follow; over anything else it does
// nothing to the drawing.
TEST_F(DrawingWindowTest, TheWheelZoomsAboutThePointer) {
  TFCADMain* w = Open("wheel.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  // Points of the drawing as fractions of its width and height.
  struct Case {
    double fx, fy;
    Integer notches;
  } cases[] = {{0.3, 0.3, 1}, {0.3, 0.3, 2}, {0.8, 0.7, -1}, {0.1, 0.6, -2}};
  for (const Case& f : cases) {
    const struct {
      Integer x, y, notches;
    } c{Integer(f.fx * w->Im->Width()), Integer(f.fy * w->Im->Height()), f.notches};
    const oMyPoint at = dc.PixelToSize(oMousePoint{c.x, c.y});
    const Extended scale = dc.Scale;
    const TPoint screen = w->Im->ClientToScreen(Point(c.x, c.y));
    w->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.notches * 120)), MAKELPARAM(screen.X, screen.Y));
    EXPECT_NEAR(dc.Scale / scale, std::pow(1.2, c.notches), 1e-9) << c.x << "," << c.y;
    const oMousePoint still = dc.SizeToPixel(at);
    EXPECT_LE(std::abs(still.x - c.x), 1) << "the point under the pointer moved";
    EXPECT_LE(std::abs(still.y - c.y), 1) << "the point under the pointer moved";
    EXPECT_EQ(dc.Left, dc.SizeToPixel(dc.LeftReal)) << "the marker did not follow the zoom";
    EXPECT_TRUE(dc.Zoom);
  }
  // Outside the drawing (on the frame's ribbon) the drawing keeps its view.
  const Extended scale = dc.Scale;
  const TPoint outside = w->Im->ClientToScreen(Point(-40, -40));
  w->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(outside.X, outside.Y));
  EXPECT_EQ(dc.Scale, scale);
  // Out without end: it stops while the stock is still in sight.
  const TPoint inside = w->Im->ClientToScreen(Point(w->Im->Width() / 2, w->Im->Height() / 2));
  for (int i = 0; i < 60; ++i)
    w->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(inside.X, inside.Y));
  EXPECT_GE(dc.WHCad.width * dc.Scale, dc.Width / 20.0 / 1.2);
}

TEST_F(DrawingWindowTest, ADoubleClickShowsThePropertiesAndItsMouseDownDoesNothing) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  dc.RBTest = true;
  const oMousePoint ref = dc.SizeToPixel(dc.ReferencniBod);
  FProperties->Hide();
  w->modified = false;
  w->ImDblClick(w->Im);
  EXPECT_TRUE(FProperties->Visible());
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, ref.x, ref.y);
  EXPECT_FALSE(dc.RBPress) << "the press of the double click";
  EXPECT_FALSE(w->modified);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, ref.x, ref.y);
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, ref.x, ref.y);
  EXPECT_TRUE(dc.RBPress) << "the next press takes the reference point";
  EXPECT_TRUE(w->modified);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, ref.x, ref.y);
  FProperties->Hide();
}

TEST_F(DrawingWindowTest, CtrlWithoutAButtonChangesNothingAndWithOneItPans) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  Word ctrl = 17;
  w->FormKeyDown(w, ctrl, TShiftState{ssCtrl});
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  const Integer margin = dc.margin;
  w->ImMouseMove(w->Im, TShiftState{ssCtrl}, 200, 150);
  w->ImMouseMove(w->Im, TShiftState{ssCtrl}, 260, 150);
  EXPECT_EQ(dc.margin, margin) << "no button: no pan";
  EXPECT_EQ(Screen->Cursor(), crHandPoint) << "not even the cursor changes";
  // With a button the view follows the pointer; the first move only takes
  // the pointer's place.
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssCtrl, ssLeft}, 200, 150);
  w->ImMouseMove(w->Im, TShiftState{ssCtrl, ssLeft}, 230, 150);
  EXPECT_EQ(dc.margin, margin + 30);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{ssCtrl}, 230, 150);
  w->FormKeyUp(w, ctrl, TShiftState{});
  EXPECT_FALSE(w->MouseCTRL);
  EXPECT_NE(Screen->Cursor(), crHandPoint) << "the cursor is worked out again";
}

// Ctrl's key-up went to a dialog that a Ctrl shortcut opened: the mouse
// events say Ctrl is up, so the next click places its marker instead of
// being taken for panning, and the hand cursor goes. A move that does not
// come from the image (a resize) says nothing of the keys.
TEST_F(DrawingWindowTest, ACtrlReleasedInAnotherWindowNoLongerCounts) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  Word ctrl = 17;
  w->FormKeyDown(w, ctrl, TShiftState{ssCtrl});
  w->ImMouseMove(w, TShiftState{ssMiddle}, 0, 0);
  EXPECT_TRUE(w->MouseCTRL) << "a move of the window's own is no mouse event";
  const Integer y = 3;  // the empty background above the stock
  const Integer x = static_cast<Integer>(std::nearbyint(dc.margin + 0.3 * dc.WHCad.width * dc.Scale));
  const double before = static_cast<double>(dc.LeftReal.x);
  w->ImMouseMove(w->Im, TShiftState{}, x, y);
  EXPECT_FALSE(w->MouseCTRL);
  EXPECT_NE(Screen->Cursor(), crHandPoint);
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, x, y);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, x, y);
  const double z = static_cast<double>((x - dc.margin) / dc.Scale), tolerance = 2 / static_cast<double>(dc.Scale) + 0.5;
  EXPECT_LT(std::abs(static_cast<double>(dc.LeftReal.x) - z), tolerance)
      << "the click was dropped: the marker stayed at " << before;

  // The same when the first mouse event after it is the press itself.
  w->FormKeyDown(w, ctrl, TShiftState{ssCtrl});
  const Integer x2 = static_cast<Integer>(std::nearbyint(dc.margin + 0.2 * dc.WHCad.width * dc.Scale));
  const Integer margin = dc.margin;
  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, x2, y);
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, x2, y);
  EXPECT_FALSE(w->MouseCTRL);
  EXPECT_EQ(dc.margin, margin) << "the press panned the view";
  const double z2 = static_cast<double>((x2 - dc.margin) / dc.Scale);
  EXPECT_LT(std::abs(static_cast<double>(dc.LeftReal.x) - z2), tolerance) << "the press was dropped";
}

TEST_F(DrawingWindowTest, TheCentreCrossingIsOnTheContourAndEmptyBackgroundIsNot) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  // Whether the crossing falls into a gap of the dash-dot pattern depends on
  // the window's size: a fixed size, whatever placement the window opened in.
  w->SetBounds(0, 0, 320, 240);
  TDrawCurve& dc = *w->DC;
  const Integer cx = static_cast<Integer>(std::nearbyint(dc.centerLinex));
  const Integer cy = static_cast<Integer>(std::nearbyint(dc.CenterLiney));
  ASSERT_NE(DrawRenderOf(dc), nullptr);
  EXPECT_EQ(DrawRenderOf(dc)->bitmap()->Canvas()->Pixels(cx, cy), main->SS->ColorBackground)
      << "the crossing itself is left blank";
  EXPECT_TRUE(w->OnContour(cx, cy));
  // Far above the stock, in the empty background.
  EXPECT_FALSE(w->OnContour(cx + 40, 3));
  // The pointer leaving the drawing gives the cursor back.
  Screen->SetCursor(crHandPoint);
  w->Im->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// A single click (press and release, no move between) off the contour
// places the border marker of its button at the clicked Z.
TEST_F(DrawingWindowTest, ASingleClickPlacesABorderMarker) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  const auto zAt = [&](Integer x) { return static_cast<double>((x - dc.margin) / dc.Scale); };
  const Integer y = 3;  // the empty background above the stock
  for (double fraction : {0.3, 0.7}) {
    SCOPED_TRACE(fraction);
    const Integer x = static_cast<Integer>(std::nearbyint(dc.margin + fraction * dc.WHCad.width * dc.Scale));
    ASSERT_FALSE(w->OnContour(x, y));
    w->ImMouseMove(w->Im, TShiftState{}, x, y);
    w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, x, y);
    w->ImMouseUp(w->Im, mbLeft, TShiftState{}, x, y);
    const double left = static_cast<double>(dc.LeftReal.x), right = static_cast<double>(dc.RightReal.x);
    const double z = zAt(x), tolerance = 2 / static_cast<double>(dc.Scale) + 0.5;
    EXPECT_TRUE(std::abs(left - z) < tolerance || std::abs(right - z) < tolerance)
        << "clicked at Z " << z << ", markers at " << left << " and " << right;
  }
}

TEST_F(DrawingWindowTest, ClosingTheLastWindowDisablesTheCommandsAndClosingOneOfTwoDoesNot) {
  TFCADMain* a = Open("a.dw1");
  TFCADMain* b = Open("b.dw1");
  ASSERT_TRUE(a && b);
  auto settle = [&](Integer windows) {
    for (int i = 0; i < 50 && main->DrawingCount() != windows; ++i) Application->ProcessMessages();
    EXPECT_EQ(main->DrawingCount(), windows);
  };
  a->Close();
  settle(1);
  EXPECT_TRUE(main->Item(u"Save1")->Enabled());
  EXPECT_TRUE(main->RibbonButton(u"Tool_Line")->Enabled());
  b->Close();
  settle(0);
  EXPECT_FALSE(main->Item(u"Save1")->Enabled());
  EXPECT_FALSE(main->RibbonButton(u"Tool_Line")->Enabled());
  EXPECT_FALSE(main->RibbonButton(u"btnSaveCheckPoint")->Enabled());

  // Close all: the windows closed first are still there (they go once the
  // message loop runs) while the later ones count what remains.
  for (int n : {2, 3}) {
    for (int i = 0; i < n; ++i) Open((std::to_string(n) + "-" + std::to_string(i) + ".dw1").c_str());
    ASSERT_TRUE(main->Item(u"Save1")->Enabled());
    main->Closeall1Click();
    settle(0);
    EXPECT_FALSE(main->Item(u"Save1")->Enabled()) << n << " windows";
    EXPECT_FALSE(main->RibbonButton(u"Tool_Line")->Enabled()) << n << " windows";
  }
}

// A drawing opened while the active one is maximised opens maximised, and
// the one behind keeps the size it restores to.
TEST_F(DrawingWindowTest, ADrawingOpenedBesideAMaximisedOneOpensMaximised) {
  TFCADMain* a = Open("a.dw1");
  ASSERT_NE(a, nullptr);
  Application->ProcessMessages();
  const Integer width = a->Width(), height = a->Height();
  a->SetWindowState(wsMaximized);
  Application->ProcessMessages();
  ASSERT_TRUE(IsZoomed(a->Handle()));
  TFCADMain* b = Open("b.dw1");
  ASSERT_NE(b, nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(main->ActiveDrawing(), b);
  EXPECT_TRUE(IsZoomed(b->Handle()));
  EXPECT_GT(b->Width(), width) << "maximised in name only";
  EXPECT_FALSE(IsZoomed(a->Handle()));
  EXPECT_EQ(a->Width(), width);
  EXPECT_EQ(a->Height(), height);
}

// What a drag step restores from the clean bitmap, per dragged item and tool:
// the points and the bulge of their arcs, widened by twice the point size.
TEST_F(DrawingWindowTest, ADragStepRestoresOnlyTheAreaOfTheDraggedItem) {
  TDrawCurve dc(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  const Integer savedSize = main->SS->PointSize;
  main->SS->PointSize = 3;  // p = 6
  struct Case {
    const char* name;
    Integer tool;
    std::vector<oMousePoint> points;
    std::vector<TRect> expected;
  };
  const Case cases[] = {
      {"line", 1, {{10, 50}, {60, 20}}, {Rect(4, 14, 67, 57)}},
      // The centre (point 2) is left out of the box but gets a square.
      {"arc", 2, {{10, 50}, {50, 50}, {30, 200}}, {Rect(4, 24, 57, 77), Rect(24, 194, 37, 207)}},
      // Point 1 takes the larger half-distance of its two pairs.
      {"arc-arc", 4, {{0, 100}, {40, 100}, {20, 300}, {60, 90}, {100, 100}, {80, -50}}, {Rect(-6, 64, 107, 137)}},
      {"arc-line-arc",
       6,
       {{0, 100}, {20, 100}, {10, 300}, {30, 95}, {40, 100}, {100, 100}, {70, -80}},
       {Rect(-6, 64, 107, 137)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dc.PointPress = true;
    dc.DrawWhich = c.tool;
    dc.HowManyPoints = static_cast<Integer>(c.points.size());
    for (size_t k = 0; k < c.points.size(); ++k) dc.MPoints[k] = c.points[k];
    EXPECT_EQ(StaleDragArea(dc), c.expected);
  }
  // The move tool: the strip between the markers over the whole height.
  dc.DrawWhich = 7;
  dc.Left = {20, 30};
  dc.Right = {80, 30};
  EXPECT_EQ(StaleDragArea(dc), std::vector<TRect>{Rect(14, -6, 87, dc.Height + 6)});
  dc.PointPress = false;

  // An approach point with the end of the layer's line it carries; an
  // unknown approach point restores everything.
  dc.PointKnifePress = true;
  dc.WhichKnifePoint = 1;
  dc.Knife[0] = {5, 10};
  const oMousePoint end = dc.SizeToPixel(dc.EditedLayer().front().EndPoint);
  EXPECT_EQ(StaleDragArea(dc), std::vector<TRect>{Rect(std::min(5, end.x) - 6, std::min(10, end.y) - 6,
                                                         std::max(5, end.x) + 7, std::max(10, end.y) + 7)});
  dc.WhichKnifePoint = 3;
  EXPECT_EQ(StaleDragArea(dc), std::vector<TRect>{Rect(0, 0, dc.Width, dc.Height)});
  dc.PointKnifePress = false;

  // The reference point: a square of half-size 2p.
  dc.RBPress = true;
  const oMousePoint ref = dc.SizeToPixel(dc.ReferencniBod);
  EXPECT_EQ(StaleDragArea(dc), std::vector<TRect>{Rect(ref.x - 12, ref.y - 12, ref.x + 13, ref.y + 13)});
  dc.RBPress = false;

  // The border markers: three columns around each, over the whole height.
  dc.BorderPress = true;
  EXPECT_EQ(StaleDragArea(dc), (std::vector<TRect>{Rect(19, 0, 22, dc.Height), Rect(79, 0, 82, dc.Height)}));
  dc.BorderPress = false;
  EXPECT_TRUE(StaleDragArea(dc).empty()) << "nothing pressed, nothing stale";
  main->SS->PointSize = savedSize;
}

// What a window shows: its client area once every pending paint is done.
struct TShown {
  Integer width = 0, height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(Integer x, Integer y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};
TShown Shown(HWND h) {
  Application->ProcessMessages();
  UpdateWindow(h);
  TShown s;
  RECT rc{};
  GetClientRect(h, &rc);
  s.width = rc.right;
  s.height = rc.bottom;
  HDC dc = GetDC(h);
  for (Integer y = 0; y < s.height; ++y)
    for (Integer x = 0; x < s.width; ++x) s.pixels.push_back(GetPixel(dc, x, y));
  ReleaseDC(h, dc);
  return s;
}

// A drag step repaints the window only where the dragged item was and is
// now: everything the window shows elsewhere is left as it was.
TEST_F(DrawingWindowTest, ADragRepaintsOnlyTheStaleAreaOfTheWindow) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawCurve& dc = *w->DC;
  dc.RBTest = true;
  dc.DrawProduct();
  dc.CopyBitmapToImage();
  w->Im->Invalidate();
  const TShown clean = Shown(w->Handle());
  const Integer p = 2 * main->SS->PointSize;
  const oMousePoint ref = dc.SizeToPixel(dc.ReferencniBod);
  ASSERT_GT(ref.x, 4 * p);
  ASSERT_LT(ref.x + 40, clean.width);
  ASSERT_GT(ref.y, 4 * p);
  ASSERT_LT(ref.y + 4 * p, clean.height);
  // Cover what the window shows, so that every pixel the drag repaints
  // stands out.
  const COLORREF kCover = RGB(0xFF, 0x00, 0xFF);
  HDC hdc = GetDC(w->Handle());
  RECT all{0, 0, clean.width, clean.height};
  HBRUSH cover = CreateSolidBrush(kCover);
  FillRect(hdc, &all, cover);
  DeleteObject(cover);
  ReleaseDC(w->Handle(), hdc);
  ASSERT_EQ(Shown(w->Handle()).At(2, 2), kCover);

  w->ImMouseDown(w->Im, mbLeft, TShiftState{ssLeft}, ref.x, ref.y);
  ASSERT_TRUE(dc.RBPress);
  for (int step = 1; step <= 6; ++step) w->ImMouseMove(w->Im, TShiftState{ssLeft}, ref.x + 4 * step, ref.y);
  const TShown shown = Shown(w->Handle());
  w->ImMouseUp(w->Im, mbLeft, TShiftState{}, ref.x + 24, ref.y);
  // The squares around the old and the new place of the point (half-size
  // 2p), with a pixel to spare for rounding.
  const TRect stale = Rect(ref.x - 2 * p - 1, ref.y - 2 * p - 1, ref.x + 24 + 2 * p + 2, ref.y + 2 * p + 2);
  int repainted = 0, outside = 0;
  for (Integer y = 0; y < shown.height; ++y)
    for (Integer x = 0; x < shown.width; ++x) {
      if (shown.At(x, y) == kCover) continue;
      ++repainted;
      if (!(x >= stale.Left && x < stale.Right && y >= stale.Top && y < stale.Bottom)) ++outside;
    }
  EXPECT_GT(repainted, 0) << "the drag repainted nothing";
  EXPECT_EQ(outside, 0) << "the drag repainted pixels outside the area it changed";
  EXPECT_NE(shown.At(ref.x, ref.y), kCover) << "the point's old place shows the drawing again";
}

// The drawing window frees its drawing first; the image it shows the
// drawing in goes after it and must not keep reaching the freed drawing.
TEST_F(DrawingWindowTest, TheImageLetsGoOfTheDrawingWhenItsWindowGoes) {
  TFCADMain* w = Open("a.dw1");
  ASSERT_NE(w, nullptr);
  TDrawingImage* im = w->Im;
  ASSERT_EQ(im->Drawing, w->DC);
  // Kept beyond its window, the image shows what it points at.
  w->RemoveComponent(im);
  im->SetParent(nullptr);
  FreeObject(w);
  EXPECT_EQ(im->Drawing, nullptr);
  FreeObject(im);
}
