// The DXF import: the filter, the chaining into layer 1 of a new drawing,
// the stock size, the report of unchained objects, files the reader refuses
// and the time a large file takes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "app/FImport.h"
#include "app/FPoints.h"
#include "core/TextNum.h"
#include "drawing/DXF.h"
#include "platform/MessageBox.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

std::string Num(double v) {
  std::ostringstream s;
  s.precision(12);
  s << v;
  return s.str();
}

std::string Line(double x1, double y1, double x2, double y2) {
  return "0\nLINE\n8\n0\n10\n" + Num(x1) + "\n20\n" + Num(y1) + "\n30\n0\n11\n" + Num(x2) + "\n21\n" + Num(y2) +
         "\n31\n0\n";
}

std::string Arc(double cx, double cy, double r, double a1, double a2) {
  return "0\nARC\n8\n0\n10\n" + Num(cx) + "\n20\n" + Num(cy) + "\n30\n0\n40\n" + Num(r) + "\n50\n" + Num(a1) +
         "\n51\n" + Num(a2) + "\n";
}

// A DXF file of the entities with the given line end.
std::string Dxf(const std::string& entities, const std::string& eol = "\r\n") {
  std::string text = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
  std::string out;
  for (char c : text)
    if (c == '\n')
      out += eol;
    else
      out += c;
  return out;
}

struct ImportTest : ::testing::Test {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  std::string dir = kestrane_test::MakeTempDir("kestrane-import");
  std::vector<std::u16string> messages;
  // The caption and flags of each box, beside its text.
  std::vector<std::u16string> captions;
  std::vector<UINT> types;
  TFImport* dlg = nullptr;
  void SetUp() override {
    if (!FImport) FImport = CreateObject<TFImport>(main);
    dlg = FImport;
    platform::SetMessageBoxScript([this](const std::u16string& text, const std::u16string& caption, UINT type) {
      messages.push_back(text);
      captions.push_back(caption);
      types.push_back(type);
      return IDOK;
    });
  }
  void TearDown() override {
    while (main->MDIChildCount() > 0) FreeObject(main->MDIChildren(main->MDIChildCount() - 1));
    main->DrawingClosed(nullptr, 0);
    main->Enviroment.Units = false;
    main->SS->Inch = false;
    platform::SetMessageBoxScript(nullptr);
    fs::remove_all(dir);
  }
  String Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return FromUtf8(dir + "/" + name);
  }
  // Imports the file; the new drawing's layer 1, or nullptr without one.
  const oLCObject* Import(const String& file) {
    const Integer before = main->DrawingCount();
    dlg->SetModalResult(mrNone);
    dlg->FileEdt->SetText(file);
    dlg->ImportBtnClick();
    if (main->DrawingCount() == before) return nullptr;
    return &main->ActiveDrawing()->DC->LCObjects[0];
  }
};

// The Z values along the chain: each element's start and, last, its end.
std::vector<double> Zs(const oLCObject& layer) {
  std::vector<double> z;
  for (const oLCObjectR& e : layer) z.push_back(static_cast<double>(e.StartPoint.x));
  z.push_back(static_cast<double>(layer.back().EndPoint.x));
  return z;
}

}  // namespace

TEST_F(ImportTest, TheFixtureProfilesChainFromZeroToTheRight) {
  const std::vector<double> simple = {-5, 0, 10, 12, 20, 40};
  // The larger profile: a shoulder arc of no length in Z at 60 (chained, and
  // the chain goes on past it), vertical lines dropped, and a lower arc at
  // 67.5, a bulge at 90, an arc at 98 and three lines starting near Z 0 left
  // over; the chain ends at 80.125 and the closing line reaches Z 100.
  const std::vector<double> larger = {-5, 0, 2, 15, 21, 30, 32, 34, 45, 47, 49, 60, 60, 67.5, 80.125, 100, 120};
  // What the profile rules dropped is told with the counts and the reasons:
  // two vertical lines the profile does not step along (its two shoulders
  // it steps along are in the drawing), the arc at 67.5 passes its circle's
  // leftmost point, and the chain steps at its Z along no line of the file.
  const std::u16string simpleLeftOut = u"Not imported:\n  LINE (vertical): 1";
  const std::u16string largerLeftOut = u"Not imported:\n  TEXT: 2\n  LINE (vertical): 2\n"
                                       u"  ARC (runs back along Z): 1\n\n"
                                       u"Layer 1 is not one chain: it breaks between Z 67.5, X 20.0 and Z 67.5, X 26.0.";
  struct Case {
    const char* file;
    const std::vector<double>* zs;
    bool incomplete;
    const std::u16string* leftOut;
  };
  const Case cases[] = {{"groups_reordered.dxf", &simple, false, &simpleLeftOut},
                        {"line_without_z.dxf", &simple, false, &simpleLeftOut},
                        {"profile_r12.dxf", &larger, true, &largerLeftOut},
                        {"profile_r2000.dxf", &larger, true, &largerLeftOut},
                        {"profile_r2004.dxf", &larger, true, &largerLeftOut}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    messages.clear();
    const oLCObject* layer = Import(FromUtf8(std::string(KESTRANE_FIXTURES "/dxf/") + c.file));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(dlg->ModalResult(), mrOk);
    EXPECT_TRUE(dlg->Enabled());
    EXPECT_EQ(Zs(*layer), *c.zs);
    EXPECT_EQ(dlg->Incomplete, c.incomplete);
    ASSERT_EQ(messages.size(), 1u);
    if (c.incomplete) {
      // Where the chain stopped, then what was left out.
      EXPECT_EQ(messages[0], u"Unable to import file properly!\r\rNext object expected at Z: 80.1250, Y: 26.0625"
                             u"\r\r" + *c.leftOut);
    } else {
      EXPECT_EQ(messages[0], *c.leftOut);
    }
    TDrawCurve& dc = *main->ActiveDrawing()->DC;
    EXPECT_EQ(dc.WHCad.width, c.zs->at(c.zs->size() - 2)) << "the largest end Z + 0.4, whole millimetres";
    EXPECT_EQ((*layer)[0].EndPoint, (*layer)[1].StartPoint) << "the approach meets the profile";
    // The stock encloses the profile and the final line rises 20 above
    // its surface.
    for (const oDXFObject& o : dlg->DXF.KeptObjects)
      EXPECT_GE(dc.WHCad.height / 2, o.Typ == 0 ? o.EndY : o.PravyKrajniY);
    EXPECT_EQ(layer->back().EndPoint.y, dc.WHCad.height / 2 + 20);
    for (const oLCObjectR& e : *layer) {
      EXPECT_EQ(e.Speed, -1);
      EXPECT_EQ(e.Feed, -1);
      EXPECT_EQ(e.ThreeD, 0);
    }
    EXPECT_EQ(dc.LCObjects[1].size(), 3u) << "only layer 1 changes";
  }
  // The upper arc of the small profile keeps its centre and radius.
  const oLCObject* layer = Import(FromUtf8(KESTRANE_FIXTURES "/dxf/line_without_z.dxf"));
  ASSERT_NE(layer, nullptr);
  const oLCObjectR& arc = (*layer)[2];
  EXPECT_EQ(arc.ObjType, 1);
  EXPECT_EQ(arc.Center, (oMyPoint{12, 5}));
  EXPECT_EQ(arc.Radius, 2);
  EXPECT_EQ(arc.EndPoint, (oMyPoint{12, 7}));
}

TEST_F(ImportTest, TheFilterKeepsOnlyWhatCanFormAProfileAboveTheAxisAndSaysWhyNot) {
  struct Case {
    const char* name;
    std::string entity;
    const char16_t* leftOut;  // nullptr: kept
  };
  const Case cases[] = {
      {"horizontal line", Line(0, 5, 10, 5), nullptr},
      {"right to left line", Line(10, 5, 0, 5), nullptr},
      {"vertical line", Line(3, 0, 3, 5), u"LINE (vertical)"},
      {"almost vertical line", Line(3, 0, 3.00005, 5), u"LINE (vertical)"},
      {"a point", Line(3, 3, 3, 3), u"LINE (a point, no length)"},
      {"vertical below the axis", Line(3, -5, 3, 5), u"LINE (vertical)"},
      {"below the axis", Line(0, -1, 10, 5), u"LINE (below the axis)"},
      {"left of Z 0", Line(-1, 5, 10, 5), u"LINE (left of Z 0)"},
      {"upper arc", Arc(5, 0, 5, 0, 180), nullptr},
      // A radius of nothing or below is no arc: the reader refuses the file
      // with the line, the drawing unchanged.
      {"arc of radius 0", Arc(5, 5, 0, 0, 180), u"line 16: the ARC entity of line 6 has the radius 0.0; a radius is more than 0"},
      {"arc of radius 0.00005", Arc(5, 5, 0.00005, 0, 180), u"ARC (a point, radius 0)"},
      {"small arc", Arc(5, 5, 0.001, 0, 180), nullptr},
      {"arc of a negative radius", Arc(5, 5, -3, 0, 90), u"line 16: the ARC entity of line 6 has the radius -3.0; a radius is more than 0"},
      {"lower arc of a negative radius", Arc(5, 10, -3, 180, 360), u"line 16: the ARC entity of line 6 has the radius -3.0; a radius is more than 0"},
      {"circle of a negative radius", "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n40\n-3\n", u"CIRCLE"},
      {"arc wholly below the axis", Arc(5, -10, 5, 0, 180), u"ARC (below the axis)"},
      {"lower arc ending below the axis", Arc(5, 1, 5, 200, 340), u"ARC (below the axis)"},
      {"lower arc above the axis", Arc(5, 10, 5, 180, 360), nullptr},
      {"upper arc past its leftmost point", Arc(5, 10, 5, 45, 200), u"ARC (runs back along Z)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Integer before = main->DrawingCount();
    messages.clear();
    Import(Write("one.dxf", Dxf(c.entity)));
    EXPECT_EQ(dlg->DXF.KeptObjects.size(), c.leftOut ? 0u : 1u);
    EXPECT_EQ(main->DrawingCount(), before + (c.leftOut ? 0 : 1)) << "nothing kept: no drawing";
    if (c.leftOut) {
      // The dialog stays for another file and says why nothing came.
      EXPECT_EQ(dlg->ModalResult(), mrNone);
      ASSERT_EQ(messages.size(), 1u);
      if (std::u16string(c.leftOut).rfind(u"line ", 0) == 0)
        EXPECT_NE(messages[0].find(u"\" cannot be read: " + std::u16string(c.leftOut)), std::u16string::npos)
            << ToUtf8(messages[0]);
      else
        EXPECT_EQ(messages[0], u"Nothing in this file can be imported.\n\nNot imported:\n  " + std::u16string(c.leftOut) +
                                   u": 1");
    }
  }
  // The swapped line runs from the smaller Z, so a profile drawn from right
  // to left imports as one drawn from left to right.
  const oLCObject* a = Import(Write("ltr.dxf", Dxf(Line(0, 5, 10, 5) + Line(10, 5, 20, 8))));
  ASSERT_NE(a, nullptr);
  const std::vector<double> leftToRight = Zs(*a);
  const oLCObject* b = Import(Write("rtl.dxf", Dxf(Line(20, 8, 10, 5) + Line(10, 5, 0, 5))));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Zs(*b), leftToRight);
}

TEST_F(ImportTest, EachObjectIsChainedAtMostOnce) {
  // A line from Z 0 to 1 and a lower arc that runs back from Z 1 to Z 0:
  // following the first match alone would take the line, the arc, the line
  // again and so on for ever.
  const double r = 1 / (0.984807753 - 0.173648178), cx = 0.984807753 * r;
  const oLCObject* layer = Import(Write("cycle.dxf", Dxf(Line(0, 5, 1, 5) + Arc(cx, 5, r, 260, 170))));
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(dlg->DXF.KeptObjects.size(), 2u);
  // approach, line, arc, closing line, final line
  ASSERT_EQ(layer->size(), 5u);
  EXPECT_EQ((*layer)[1].ObjType, 0);
  EXPECT_EQ((*layer)[2].ObjType, 1);
  EXPECT_LT((*layer)[2].Radius, 0);
  EXPECT_FALSE(dlg->Incomplete);

  // Two objects starting at the same Z: the earlier one in the file is
  // chained; the later one is left over.
  layer = Import(Write("same.dxf", Dxf(Line(0, 5, 10, 5) + Line(0, 6, 8, 6) + Line(10, 5, 20, 5))));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ((*layer)[1].EndPoint.x, 10);
  EXPECT_EQ((*layer)[2].EndPoint.x, 20);
}

TEST_F(ImportTest, AProfileNotStartingAtZeroChainsNothingAndSaysWhereItStarts) {
  const oLCObject* layer =
      Import(Write("late.dxf", Dxf(Line(20, 5, 30, 6) + Line(5.5, 5, 10, 5) + Line(10, 5, 20, 5))));
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(dlg->Incomplete);
  // The first initial element, the closing line and the final line.
  ASSERT_EQ(layer->size(), 3u);
  const TDrawCurve& dc = *main->ActiveDrawing()->DC;
  EXPECT_EQ((*layer)[1].EndPoint.x, dc.WHCad.width);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Unable to import file properly!\r\r"
                         u"A profile must start at Z 0; the profile in this file starts at Z 5.5000.");

  // However few objects were kept: a drawing without any of them is told.
  messages.clear();
  Import(Write("two.dxf", Dxf(Line(5, 5, 10, 5) + Line(10, 5, 20, 5))));
  EXPECT_FALSE(dlg->Incomplete);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Unable to import file properly!\r\r"
                         u"A profile must start at Z 0; the profile in this file starts at Z 5.0000.");

  // One object left over beside a chained profile passes silently.
  messages.clear();
  Import(Write("stray.dxf", Dxf(Line(0, 5, 10, 5) + Line(5, 5, 8, 5))));
  EXPECT_FALSE(dlg->Incomplete);
  EXPECT_TRUE(messages.empty());
}

// The sample shaft exported and imported back: its profile starts at Z 10,
// after the face gap, and its shoulders are vertical lines.
TEST_F(ImportTest, TheExportedSampleShaftSaysWhyItDoesNotImport) {
  TFCADMain* shaft =
      main->OpenPath(FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1").string()), false);
  ASSERT_NE(shaft, nullptr);
  const String file = FromUtf8(dir + "/shaft.dxf");
  main->ExportDxf(*shaft->DC, file);
  messages.clear();
  ASSERT_NE(Import(file), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Unable to import file properly!\r\r"
                         u"A profile must start at Z 0; the profile in this file starts at Z 10.0000."
                         u"\r\rNot imported:\n  LINE (vertical): 5");
}

TEST_F(ImportTest, TheStockLengthFollowsTheUnits) {
  struct Case {
    bool inch;
    double endZ;
    long double width;  // in the drawing's unit
  };
  const Case cases[] = {{false, 49.7, 50}, {true, 2, 51 / 25.4L}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inch ? "inch" : "millimetres");
    main->Enviroment.Units = c.inch;
    main->SS->Inch = c.inch;
    ASSERT_NE(Import(Write("len.dxf", Dxf(Line(0, 1, c.endZ, 1)))), nullptr);
    EXPECT_NEAR(static_cast<double>(main->ActiveDrawing()->DC->WHCad.width), static_cast<double>(c.width), 1e-9);
  }
}

// Lines ended by LF read as those ended by CR LF; a file of CR line ends
// alone is refused with its reason, as a number that is none is.
TEST_F(ImportTest, NoNumbersAndEveryLineEndAreReadLikeAnyOtherValue) {
  const std::string entities = Line(0, 5, 10, 5) + Line(10, 5, 20, 7);
  const oLCObject* crlf = Import(Write("crlf.dxf", Dxf(entities)));
  ASSERT_NE(crlf, nullptr);
  const std::vector<double> expected = Zs(*crlf);
  const oLCObject* lf = Import(Write("ends.dxf", Dxf(entities, "\n")));
  ASSERT_NE(lf, nullptr);
  EXPECT_EQ(Zs(*lf), expected);
  const Integer drawings = main->DrawingCount();
  messages.clear();
  EXPECT_NO_THROW(Import(Write("cr.dxf", Dxf(entities, "\r"))));
  EXPECT_EQ(main->DrawingCount(), drawings);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"its lines end with CR alone"), std::u16string::npos) << ToUtf8(messages[0]);
  // "1.#QNAN" is no number: the file is refused as a whole, the dialog is
  // usable again and no drawing appears.
  std::string bad = Dxf(Line(0, 5, 10, 5));
  bad.replace(bad.find("10\r\n0\r\n"), 7, "10\r\n1.#QNAN\r\n");
  const Integer before = main->DrawingCount();
  messages.clear();
  EXPECT_NO_THROW(Import(Write("nan.dxf", bad)));
  EXPECT_EQ(main->DrawingCount(), before);
  EXPECT_TRUE(dlg->Enabled());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(u"\"1.#QNAN\" is not a number"), std::u16string::npos) << ToUtf8(messages[0]);
}

// The reader's refusal, a folder and a missing file are told by the dialog
// itself, above it, with a title and a warning icon; the dialog stays for
// another file. No name at all does nothing.
TEST_F(ImportTest, AFileThatCannotBeImportedIsToldAboveTheDialog) {
  std::string nan = Dxf(Line(0, 5, 10, 5));
  nan.replace(nan.find("10\r\n0\r\n"), 7, "10\r\n1.#QNAN\r\n");
  const String bad = Write("nan.dxf", nan);
  fs::create_directory(dir + "/folder.dxf");
  fs::create_symlink(dir + "/loop2.dxf", dir + "/loop.dxf");
  fs::create_symlink(dir + "/loop.dxf", dir + "/loop2.dxf");
  const struct {
    const char* name;
    String path;
    std::u16string said;
  } cases[] = {
      {"refused by the reader", bad, u"The DXF file \"" + bad + u"\" cannot be read: "},
      {"a folder", FromUtf8(dir + "/folder.dxf"), u"\"" + FromUtf8(dir + "/folder.dxf") + u"\" is a folder, not a file."},
      {"missing", FromUtf8(dir + "/missing.dxf"), u"\"" + FromUtf8(dir + "/missing.dxf") + u"\" does not exist."},
      {"a loop of links", FromUtf8(dir + "/loop.dxf"),
       u"\"" + FromUtf8(dir + "/loop.dxf") + u"\" is a loop of links, not a file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    captions.clear();
    types.clear();
    const Integer before = main->DrawingCount();
    EXPECT_NO_THROW(Import(c.path));
    EXPECT_EQ(main->DrawingCount(), before);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "the dialog stays";
    EXPECT_TRUE(dlg->Enabled());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(c.said, 0), 0u) << ToUtf8(messages[0]);
    EXPECT_EQ(captions[0], u"Kestrane");
    EXPECT_EQ(types[0] & 0xF0, static_cast<UINT>(MB_ICONWARNING));
  }
  messages.clear();
  EXPECT_EQ(Import(String()), nullptr);
  EXPECT_EQ(dlg->ModalResult(), mrNone);
  EXPECT_TRUE(messages.empty());
}

// Entities of kinds the import does not take are told by kind and count,
// whether the profile imports or nothing does; the parts of a polyline are
// counted with it. So are the lines and arcs the profile rules drop.
TEST_F(ImportTest, WhatTheImportLeavesOutIsToldByKindAndCount) {
  const std::string polyline = "0\nLWPOLYLINE\n8\n0\n90\n2\n10\n0\n20\n5\n10\n10\n20\n5\n";
  const std::string oldPolyline =
      "0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n5\n0\nVERTEX\n8\n0\n10\n10\n20\n5\n0\nSEQEND\n";
  const std::string circle = "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n40\n1\n";
  const std::string text = "0\ntext\n8\n0\n10\n5\n20\n5\n40\n1\n1\nshaft\n";

  // The profile imports; the box says what it left out.
  const oLCObject* layer = Import(Write(
      "mixed.dxf", Dxf(Line(0, 5, 10, 5) + circle + Line(3, 0, 3, 5) + polyline + circle + text + Line(10, 5, 20, 8))));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(dlg->ModalResult(), mrOk);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Not imported:\n  CIRCLE: 2\n  LWPOLYLINE: 1\n  TEXT: 1\n"
                         u"  LINE (vertical): 1");
  EXPECT_EQ(types[0] & 0xF0, static_cast<UINT>(MB_ICONINFORMATION));

  // A shaft drawn whole, as other programs draw it: its end faces run down
  // to the axis and its lower half mirrors the upper one. The upper half
  // imports; what the profile rules dropped is counted.
  messages.clear();
  types.clear();
  const std::string upper = Line(0, 10, 20, 10) + Arc(25, 10, 5, 0, 180) + Line(30, 10, 50, 10);
  const std::string lower = Line(0, -10, 20, -10) + Arc(25, -10, 5, 180, 360) + Line(30, -10, 50, -10);
  layer = Import(Write("whole.dxf", Dxf(Line(0, -10, 0, 10) + upper + lower + Line(50, -10, 50, 10))));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->size(), 5u) << "the approach, the three upper elements, the final line";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Not imported:\n  LINE (vertical): 2\n  LINE (below the axis): 2\n"
                         u"  ARC (below the axis): 1");
  EXPECT_EQ(types[0] & 0xF0, static_cast<UINT>(MB_ICONINFORMATION));

  // A profile drawn as polylines only: nothing is imported, and the dialog
  // stays open and says so.
  messages.clear();
  types.clear();
  const Integer before = main->DrawingCount();
  EXPECT_EQ(Import(Write("polylines.dxf", Dxf(polyline + oldPolyline + Line(3, 0, 3, 5)))), nullptr);
  EXPECT_EQ(main->DrawingCount(), before);
  EXPECT_EQ(dlg->ModalResult(), mrNone);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Nothing in this file can be imported.\n\nNot imported:\n  LWPOLYLINE: 1\n  POLYLINE: 1\n"
                         u"  LINE (vertical): 1");
  EXPECT_EQ(types[0] & 0xF0, static_cast<UINT>(MB_ICONWARNING));

  // An ENTITIES section with nothing in it.
  messages.clear();
  EXPECT_EQ(Import(Write("empty.dxf", Dxf(""))), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Nothing in this file can be imported.");
  // A plain profile says nothing.
  messages.clear();
  ASSERT_NE(Import(Write("plain.dxf", Dxf(Line(0, 5, 10, 5)))), nullptr);
  EXPECT_TRUE(messages.empty());
}

// A lathe profile as another program draws it: its shoulders are vertical
// lines. The profile steps along them at their Z, so they are in the
// drawing and not told as left out; the end faces down to the axis and a
// vertical line the profile does not step along are.
TEST_F(ImportTest, ShouldersTheProfileStepsAlongAreNotToldAsLeftOut) {
  const std::string profile = Line(0, 10, 20, 10) + Line(20, 10, 20, 15) + Line(20, 15, 40, 15) +
                              Line(40, 8, 40, 15) + Line(40, 8, 60, 8);
  struct Case {
    const char* name;
    std::string extra;
    std::u16string told;  // empty: no box
  } cases[] = {
      {"shoulders only", "", u""},
      {"with end faces", Line(0, 0, 0, 10) + Line(60, 8, 60, 0), u"Not imported:\n  LINE (vertical): 2"},
      {"a vertical line beside a shoulder", Line(20, 16, 20, 30), u"Not imported:\n  LINE (vertical): 1"},
      {"a vertical line elsewhere", Line(30, 15, 30, 20), u"Not imported:\n  LINE (vertical): 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const oLCObject* layer = Import(Write("shoulders.dxf", Dxf(profile + c.extra)));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->size(), 5u) << "the approach, the three lines and the final line";
    // The steps at Z 20 and 40.
    EXPECT_EQ((*layer)[1].EndPoint, (oMyPoint{20, 10}));
    EXPECT_EQ((*layer)[2].StartPoint, (oMyPoint{20, 15}));
    EXPECT_EQ((*layer)[2].EndPoint, (oMyPoint{40, 15}));
    EXPECT_EQ((*layer)[3].StartPoint, (oMyPoint{40, 8}));
    if (c.told.empty()) {
      EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : ToUtf8(messages[0]));
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.told);
    }
  }
}

// A profile that steps at one Z along no line of the file is no chain there
// (a drawing exported with a shoulder missing): the import says where. A
// step the file draws, whole or in pieces, says nothing.
TEST_F(ImportTest, AStepTheFileDrawsNoLineAlongIsTold) {
  const std::string profile = Line(0, 10, 26, 10) + Line(26, 10, 26, 8.5) + Line(26, 8.5, 30, 8.5) + Line(30, 20, 100, 20);
  const std::u16string gap = u"Layer 1 is not one chain: it breaks between Z 30.0, X 8.5 and Z 30.0, X 20.0.";
  struct Case {
    const char* name;
    std::string extra;
    std::u16string told;  // empty: no box
  } cases[] = {
      {"the step drawn", Line(30, 8.5, 30, 20), u""},
      {"the step drawn in two pieces", Line(30, 20, 30, 14) + Line(30, 8.5, 30, 14), u""},
      {"no line along the step", "", gap},
      {"a line along part of it", Line(30, 8.5, 30, 14), gap},
      {"two steps without lines", Line(100, 20, 100, 22) + Line(100, 22, 110, 22) + Line(110, 5, 120, 5),
       gap + u" More breaks in this layer: 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    types.clear();
    const oLCObject* layer = Import(Write("gap.dxf", Dxf(profile + c.extra)));
    ASSERT_NE(layer, nullptr);
    if (c.told.empty()) {
      EXPECT_TRUE(messages.empty()) << (messages.empty() ? std::string() : ToUtf8(messages[0]));
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0], c.told);
      EXPECT_EQ(types[0] & 0xF0u, UINT(MB_ICONWARNING));
    }
  }
}

// Esc closes the dialog as Cancel does, but not while an import runs.
TEST_F(ImportTest, EscapeCancelsTheDialog) {
  dlg->SetModalResult(mrNone);
  SendMessage(dlg->FileEdt->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(dlg->ModalResult(), mrCancel);
  dlg->SetModalResult(mrNone);
  dlg->SetEnabled(false);
  SendMessage(dlg->FileEdt->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(dlg->ModalResult(), mrNone);
  dlg->SetEnabled(true);
}

TEST_F(ImportTest, TheDialogIsDisabledWhileTheImportLetsMessagesThrough) {
  std::string entities;
  for (int i = 0; i < 3000; ++i) entities += Line(i, 5, i + 1, 5);
  const String file = Write("long.dxf", Dxf(entities));
  std::vector<bool> seen;
  UINT_PTR t = SetTimer(nullptr, 0, 1, [&](HWND, UINT, UINT_PTR, DWORD) { seen.push_back(dlg->Enabled()); });
  ASSERT_NE(Import(file), nullptr);
  KillTimer(nullptr, t);
  ASSERT_FALSE(seen.empty()) << "the filter let the timer through";
  for (bool enabled : seen) EXPECT_FALSE(enabled);
  EXPECT_TRUE(dlg->Enabled());
}

// A benchmark rather than a timed test: prints the time of the reader alone
// and of the whole import for 50,000 entities written from right to left,
// where a search from the list's start at every step would be quadratic.
TEST_F(ImportTest, FiftyThousandEntitiesImportInLinearTime) {
  constexpr int n = 50000;
  std::string entities;
  for (int i = n - 1; i >= 0; --i) entities += Line(i, 5 + (i % 7), i + 1, 5 + ((i + 1) % 7));
  const String file = Write("big.dxf", Dxf(entities));
  using Clock = std::chrono::steady_clock;
  auto t0 = Clock::now();
  oDXFFile alone;
  ReadDxfFile(alone, file);
  auto t1 = Clock::now();
  const oLCObject* layer = Import(file);
  auto t2 = Clock::now();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(alone.Objects.size(), static_cast<size_t>(n));
  EXPECT_EQ(layer->size(), static_cast<size_t>(n) + 2) << "every entity chained once";
  EXPECT_FALSE(dlg->Incomplete);
  const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  std::printf("[ bench    ] %d entities: reader %lld ms, whole import %lld ms\n", n,
              static_cast<long long>(ms(t1 - t0)), static_cast<long long>(ms(t2 - t1)));
}

// The import ends with the imported drawing as the active window, though its
// window came up while the dialog held every other window; and its first
// undo step is the imported profile, not the empty drawing it was made from.
TEST_F(ImportTest, TheImportedDrawingIsActiveAfterTheDialogAndUndoKeepsItsProfile) {
  TDrawCurve sample(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  const String path = FromUtf8(dir + "/open.dw1");
  sample.SaveToFile(path);
  TFCADMain* old = main->OpenPath(path, false);
  ASSERT_NE(old, nullptr);
  const String file = Write("shaft.dxf", Dxf(Line(0, 5, 10, 5) + Line(10, 5, 20, 8)));
  AnswerNextModal([&] {
    dlg->FileEdt->SetText(file);
    dlg->ImportBtnClick();
  });
  main->Import1Click();
  for (int i = 0; i < 20; ++i) Application->ProcessMessages();
  ASSERT_EQ(main->DrawingCount(), 2);
  TFCADMain* imported = main->ActiveDrawing();
  ASSERT_NE(imported, nullptr);
  ASSERT_NE(imported, old) << "the drawing opened before the import is active again";
  EXPECT_NE(imported->Caption().find(u"DXF"), String::npos);

  oLCObject& layer = imported->DC->LCObjects[0];
  const size_t profile = layer.size();
  ASSERT_GT(profile, 3u);
  imported->UndoLoadBefore();
  EXPECT_EQ(layer.size(), profile) << "undo went back behind the import";
  // An edit and its undo come back to the imported profile.
  layer.resize(2);
  imported->SaveNextStep();
  imported->UndoLoadBefore();
  EXPECT_EQ(layer.size(), profile);
  EXPECT_EQ(imported->DC->LCObjects[0][2].EndPoint.x, 20);
}

// What the import has to say is told once its dialog has gone and the
// imported drawing is the one in front, not over a dialog that still holds
// the drawing opened before. A file that imports nothing is told at once,
// over the dialog that stays for another file.
TEST_F(ImportTest, TheReportComesWithTheImportedDrawingInFront) {
  TDrawCurve sample(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0);
  const String path = FromUtf8(dir + "/open.dw1");
  sample.SaveToFile(path);
  TFCADMain* old = main->OpenPath(path, false);
  ASSERT_NE(old, nullptr);
  struct Seen {
    bool dialogShown;
    TFCADMain* front;
  };
  std::vector<Seen> seen;
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string&, UINT) {
    messages.push_back(text);
    seen.push_back({dlg->Visible(), main->ActiveDrawing()});
    return IDOK;
  });
  // The end face down to the axis is left out and told.
  const String file = Write("shoulder.dxf", Dxf(Line(0, 0, 0, 5) + Line(0, 5, 10, 5) + Line(10, 5, 10, 8) + Line(10, 8, 20, 8)));
  AnswerNextModal([&] {
    dlg->FileEdt->SetText(file);
    dlg->ImportBtnClick();
    EXPECT_TRUE(messages.empty()) << "not while the dialog is up";
  });
  main->Import1Click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], u"Not imported:\n  LINE (vertical): 1");
  EXPECT_FALSE(seen[0].dialogShown);
  ASSERT_NE(seen[0].front, nullptr);
  EXPECT_NE(seen[0].front, old) << "the drawing opened before is drawn in front";
  EXPECT_EQ(seen[0].front, main->ActiveDrawing());
  EXPECT_TRUE(dlg->Report.empty()) << "told once";

  // Nothing to import: the dialog stays and says so over itself.
  messages.clear();
  seen.clear();
  const String empty = Write("vertical.dxf", Dxf(Line(3, 0, 3, 5)));
  AnswerNextModal([&] {
    dlg->FileEdt->SetText(empty);
    dlg->ImportBtnClick();
    EXPECT_EQ(messages.size(), 1u);
    dlg->StornoBtnClick();
  });
  main->Import1Click();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(seen[0].dialogShown);
}

// The ten layers share the approach points: after an import every layer has
// the imported profile's, the markers stand where the approach lines end,
// and the points window shows them, whichever layer is edited.
TEST_F(ImportTest, EveryApproachLineEndsAtItsMarkerAfterTheImport) {
  ASSERT_NE(Import(Write("shaft.dxf", Dxf(Line(0, 10, 26, 10) + Line(26, 20, 100, 20)))), nullptr);
  TFCADMain* win = main->ActiveDrawing();
  TDrawCurve& dc = *win->DC;
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const oLCObject& imported = dc.LCObjects[0];
    const oMyPoint left = imported.front().StartPoint, right = imported.back().EndPoint;
    EXPECT_EQ(right, (oMyPoint{dc.WHCad.width + 20, dc.WHCad.height / 2 + 20}));
    for (size_t i = 0; i < dc.LCObjects.size(); ++i)
      if (!dc.LCObjects[i].empty()) {
        EXPECT_EQ(dc.LCObjects[i].front().StartPoint, left) << "layer " << i + 1;
        EXPECT_EQ(dc.LCObjects[i].back().EndPoint, right) << "layer " << i + 1;
      }
    EXPECT_EQ(dc.Knife[0], dc.SizeToPixel(left));
    EXPECT_EQ(dc.Knife[1], dc.SizeToPixel(right));
    if (FPoints) {
      EXPECT_NEAR(TextToFloat(FPoints->KnifePointRightx->Text()), double(right.x), 1e-3);
      EXPECT_NEAR(TextToFloat(FPoints->KnifePointRighty->Text()), double(right.y), 1e-3);
    }
  };
  check("imported");
  // Another layer taken up for editing shows the same approach lines.
  dc.Layer = 2;
  dc.SetScale();
  check("layer 2 edited");
}
