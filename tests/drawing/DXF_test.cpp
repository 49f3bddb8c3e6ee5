#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "classlib/TextFiles.h"
#include "core/TextNum.h"
#include "drawing/DXF.h"
#include "drawing/DrawTypes.h"
#include "DrawTestSupport.h"
#include "support/TestEnvironment.h"
#include "support/WorkTimer.h"

namespace fs = std::filesystem;

namespace {

const fs::path FixtureDir = fs::path(KESTRANE_FIXTURES) / "dxf";

class DxfTest : public ::testing::Test {
protected:
  void SetUp() override { FDir = kestrane_test::MakeTempDir("kestrane-dxf"); }
  void TearDown() override { fs::remove_all(FDir); }

  String Path(const char* name) const { return FromUtf8((fs::path(FDir) / name).string()); }
  String Put(const char* name, const std::string& bytes) const {
    std::ofstream(fs::path(FDir) / name, std::ios::binary) << bytes;
    return Path(name);
  }

  std::string FDir;
};

std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// A DXF text from "code value" pairs, one item a line, CR LF ended.
std::string Dxf(std::initializer_list<const char*> items) {
  std::string s;
  for (const char* i : items) s += std::string(i) + "\r\n";
  return s;
}

double Num(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// One entity as an expectation or a verdict line names it.
struct TSeen {
  std::string Type;
  std::string Layer;
  std::vector<double> V;
};

std::vector<TSeen> ReadSeen(const fs::path& p, const std::string& only = "") {
  std::vector<TSeen> r;
  std::ifstream f(p);
  std::string line;
  bool on = only.empty();
  while (std::getline(f, line)) {
    std::istringstream in(line);
    TSeen s;
    in >> s.Type;
    if (s.Type == "FILE") {
      std::string name;
      in >> name;
      on = only.empty() || name == only;
      continue;
    }
    if (!on || (s.Type != "LINE" && s.Type != "ARC")) continue;
    in >> s.Layer;
    std::string w;
    while (in >> w) s.V.push_back(Num(w));
    r.push_back(s);
  }
  return r;
}

constexpr double Tol = 1e-9;

void ExpectObjectIs(const oDXFObject& o, const TSeen& e, const std::string& where) {
  SCOPED_TRACE(where);
  if (e.Type == "LINE") {
    ASSERT_EQ(o.Typ, 0);
    ASSERT_EQ(e.V.size(), 6u);
    const Extended got[] = {o.StartX, o.StartY, o.StartZ, o.EndX, o.EndY, o.EndZ};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(double(got[i]), e.V[i], Tol) << "value " << i;
  } else {
    ASSERT_EQ(o.Typ, 1);
    ASSERT_GE(e.V.size(), 6u);
    const Extended got[] = {o.CenterX, o.CenterY, o.CenterZ, o.Radius, o.StartAngle, o.EndAngle};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(double(got[i]), e.V[i], Tol) << "value " << i;
  }
}

}  // namespace

// ---- Files drawn by an independent library --------------------------------

TEST_F(DxfTest, FixturesImportAsDrawn) {
  // Each file holds, beside the profile, what a reader that scans for the
  // words LINE and ARC takes for geometry: a block definition never
  // inserted, a TEXT reading "LINE", a layer named "LINE", a paper-space
  // line; and entities without the optional Z groups or in another order.
  for (const char* name :
       {"profile_r12", "profile_r2000", "profile_r2004", "line_without_z", "groups_reordered"}) {
    SCOPED_TRACE(name);
    const auto expected = ReadSeen(FixtureDir / (std::string(name) + ".expected.txt"));
    ASSERT_FALSE(expected.empty());
    oDXFFile dxf;
    dxf.KeptObjects.resize(3);
    ReadDxfFile(dxf, FromUtf8((FixtureDir / (std::string(name) + ".dxf")).string()));
    EXPECT_TRUE(dxf.KeptObjects.empty());
    ASSERT_EQ(dxf.Objects.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string where = "entity " + std::to_string(i);
      const oDXFObject& o = dxf.Objects[i];
      ExpectObjectIs(o, expected[i], where);
      EXPECT_EQ(o.Layer, std::stoi(expected[i].Layer)) << where;
      if (o.Typ != 1) continue;
      // The end points as the drawing sees them, against the independent
      // library's start and end points of the counter-clockwise sweep.
      oDXFObject arc = o;
      CompleteDxfArc(arc);
      const auto& v = expected[i].V;
      // An angle below 0 counts as its turn into 0 .. 360.
      const double a = double(o.StartAngle);
      const bool lower = (a >= 0 && a <= 360 ? a : std::fmod(std::fmod(a, 360) + 360, 360)) >= 180;
      EXPECT_EQ(arc.Radius, lower ? -o.Radius : o.Radius) << where;
      const double lx = lower ? v[6] : v[8], ly = lower ? v[7] : v[9];
      const double rx = lower ? v[8] : v[6], ry = lower ? v[9] : v[7];
      EXPECT_NEAR(double(arc.LevyKrajniX), lx, 1e-9) << where;
      EXPECT_NEAR(double(arc.LevyKrajniY), ly, 1e-9) << where;
      EXPECT_NEAR(double(arc.PravyKrajniX), rx, 1e-9) << where;
      EXPECT_NEAR(double(arc.PravyKrajniY), ry, 1e-9) << where;
    }
  }
}

// ---- The written form --------------------------------------------------------

TEST_F(DxfTest, WritesTheFixedEntityForm) {
  oDXFObjects list(2);
  list[0].Typ = 0;
  list[0].Layer = 3;
  list[0].EndX = 12.5;
  list[0].EndY = 1.0L / 3;
  list[0].StartZ = -0.25;
  list[1].Typ = 1;
  list[1].CenterX = 10;
  list[1].CenterY = 2;
  list[1].Radius = 4;
  list[1].StartAngle = 270;
  list[1].EndAngle = 0;
  list[1].Color = 77;   // never written
  WriteDxfFile(list, Path("form.dxf"));
  EXPECT_EQ(Bytes(fs::path(FDir) / "form.dxf"),
            Dxf({"  0", "SECTION", "  2", "ENTITIES", "  0",
                 "LINE", "100", "AcDbEntity", "  8", "3", "100", "AcDbLine",
                 " 10", "0.0", " 20", "0.0", " 30", "-0.25",
                 " 11", "12.5", " 21", "0.3333333333", " 31", "0.0", "  0",
                 "ARC", "100", "AcDbEntity", "  8", "0", "100", "AcDbCircle",
                 " 10", "10.0", " 20", "2.0", " 30", "0.0", " 40", "4.0",
                 "100", "AcDbArc", " 50", "270.0", " 51", "0.0", "  0",
                 "ENDSEC", "  0", "EOF"}));

  // An empty list still gives a complete, readable file.
  WriteDxfFile({}, Path("empty.dxf"));
  oDXFFile dxf;
  dxf.Objects.resize(2);
  ReadDxfFile(dxf, Path("empty.dxf"));
  EXPECT_TRUE(dxf.Objects.empty());
}

TEST_F(DxfTest, WrittenFilesReadBackToTheSameObjects) {
  oDXFObjects list;
  const Extended values[] = {0, 1, -1, 0.1L, 1.0L / 3, -2.0L / 3, 123456.789L, 1e-11L, 49.7L};
  Byte layer = 0;
  for (Extended v : values) {
    oDXFObject l;
    l.Typ = 0;
    l.Layer = layer;
    l.StartX = v; l.StartY = -v; l.StartZ = v / 7;
    l.EndX = v * 3; l.EndY = v + 1; l.EndZ = 0;
    list.push_back(l);
    oDXFObject a;
    a.Typ = 1;
    a.Layer = Byte(255 - layer);
    a.CenterX = v; a.CenterY = v * 2; a.CenterZ = 0;
    a.Radius = std::fabs(v) + 0.5L; a.StartAngle = 359.99999L; a.EndAngle = v;
    list.push_back(a);
    layer = Byte(layer + 37);
  }
  WriteDxfFile(list, Path("round.dxf"));
  oDXFFile dxf;
  ReadDxfFile(dxf, Path("round.dxf"));
  ASSERT_EQ(dxf.Objects.size(), list.size());
  // Values come back as text rounded to ten decimals reads them.
  const auto t = [](Extended v) -> Extended { return TextToFloat(FloatToText(250, double(v))); };
  for (size_t i = 0; i < list.size(); ++i) {
    const oDXFObject& w = list[i];
    const oDXFObject& r = dxf.Objects[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Typ, w.Typ);
    EXPECT_EQ(r.Layer, w.Layer);
    if (w.Typ == 0) {
      EXPECT_EQ(r.StartX, t(w.StartX)); EXPECT_EQ(r.StartY, t(w.StartY));
      EXPECT_EQ(r.StartZ, t(w.StartZ)); EXPECT_EQ(r.EndX, t(w.EndX));
      EXPECT_EQ(r.EndY, t(w.EndY)); EXPECT_EQ(r.EndZ, t(w.EndZ));
    } else {
      EXPECT_EQ(r.CenterX, t(w.CenterX)); EXPECT_EQ(r.CenterY, t(w.CenterY));
      EXPECT_EQ(r.CenterZ, t(w.CenterZ)); EXPECT_EQ(r.Radius, t(w.Radius));
      EXPECT_EQ(r.StartAngle, t(w.StartAngle)); EXPECT_EQ(r.EndAngle, t(w.EndAngle));
    }
  }
}

TEST_F(DxfTest, AFailedWriteKeepsTheOldFile) {
  const String file = Put("old.dxf", "old content");
  oDXFObjects list(1);
  for (Extended bad : {Extended(NAN), Extended(INFINITY), Extended(-1e300L)}) {
    list[0].EndY = bad;
    EXPECT_THROW(WriteDxfFile(list, file), EDXFFileError);
    EXPECT_EQ(Bytes(fs::path(FDir) / "old.dxf"), "old content");
  }
  list[0].EndY = 1;
  EXPECT_THROW(WriteDxfFile(list, Path("no-such-folder/new.dxf")), EInOutError);
}

// ---- Our files in the independent reader ---------------------------------------

namespace {

// Layer 1 of a drawing as the export hands it over: a zero-length line at the
// origin first, then the lines, then the arcs with their angles computed.
oDXFObjects AsExported(const oLCObject& layer) {
  oDXFObjects list(1);
  for (size_t i = 1; i + 1 < layer.size(); ++i) {
    const oLCObjectR& e = layer[i];
    if (e.ObjType != 0) continue;
    oDXFObject o;
    o.StartX = e.StartPoint.x;
    o.StartY = e.StartPoint.y;
    o.EndX = e.EndPoint.x;
    o.EndY = e.EndPoint.y;
    list.push_back(o);
  }
  for (size_t i = 1; i + 1 < layer.size(); ++i) {
    const oLCObjectR& e = layer[i];
    if (e.ObjType != 1) continue;
    oDXFObject o;
    o.Typ = 1;
    o.CenterX = e.Center.x;
    o.CenterY = e.Center.y;
    o.Radius = e.Radius;
    o.LevyKrajniX = e.StartPoint.x;
    o.LevyKrajniY = e.StartPoint.y;
    o.PravyKrajniX = e.EndPoint.x;
    o.PravyKrajniY = e.EndPoint.y;
    ComputeDxfArcAngles(o);
    list.push_back(o);
  }
  return list;
}

oLCObject ExportedProfile() {
  const auto line = [](Extended x1, Extended y1, Extended x2, Extended y2) {
    oLCObjectR e;
    e.StartPoint = {x1, y1};
    e.EndPoint = {x2, y2};
    return e;
  };
  const auto arc = [](Extended x1, Extended y1, Extended x2, Extended y2, Extended cx, Extended cy,
                      Extended r) {
    oLCObjectR e;
    e.ObjType = 1;
    e.StartPoint = {x1, y1};
    e.EndPoint = {x2, y2};
    e.Center = {cx, cy};
    e.Radius = r;
    return e;
  };
  return {line(-20, 30, 0, 0),   // approach, not exported
          line(0, 0, 0, 8),        arc(0, 8, 2, 10, 2, 8, 2),     line(2, 10, 15, 10),
          arc(15, 10, 21, 10, 18, 10, -3), line(21, 10, 30, 10), arc(30, 10, 32, 12, 30, 12, -2),
          line(32, 12, 32, 20),    arc(32, 20, 34, 22, 34, 20, 2), line(34, 22, 45, 22),
          arc(45, 22, 47, 20, 45, 20, 2), line(47, 20, 47, 16), arc(47, 16, 49, 14, 49, 16, -2),
          line(49, 14, 60.3333333333L, 14),
          arc(61.339745962155614L, 19, 78.66025403784439L, 19, 70, 14, 10),
          line(80, 14, 100, 34)};   // approach, not exported
}

}  // namespace

TEST_F(DxfTest, OurFilesAreTheOnesTheIndependentReaderAccepted) {
  // tests/fixtures/dxf/written holds what our writer made of each fixture and
  // of an exported drawing, and the independent reader's verdict on them
  // (make_dxf_fixtures.py verify). The files written now must be the same
  // bytes, so the verdict stays true; KESTRANE_DXF_REFRESH=1 rewrites them.
  const bool refresh = std::getenv("KESTRANE_DXF_REFRESH") != nullptr;
  const fs::path written = FixtureDir / "written";
  std::vector<std::pair<std::string, oDXFObjects>> files;
  for (const char* name :
       {"profile_r12", "profile_r2000", "profile_r2004", "line_without_z", "groups_reordered"}) {
    oDXFFile dxf;
    ReadDxfFile(dxf, FromUtf8((FixtureDir / (std::string(name) + ".dxf")).string()));
    files.emplace_back(std::string(name) + ".dxf", dxf.Objects);
  }
  const oLCObject profile = ExportedProfile();
  files.emplace_back("export_profile.dxf", AsExported(profile));

  for (const auto& [name, objects] : files) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(objects.empty());
    WriteDxfFile(objects, Path(name.c_str()));
    const std::string bytes = Bytes(fs::path(FDir) / name);
    if (refresh) {
      fs::create_directories(written);
      std::ofstream(written / name, std::ios::binary) << bytes;
    }
    EXPECT_EQ(bytes, Bytes(written / name)) << "the writer changed; refresh and verify again";
  }
  for (const auto& [name, objects] : files) {
    SCOPED_TRACE(name);
    // The verdict: read, audited without error, and the same entities.
    std::ifstream verdict(written / "verdict.txt");
    std::string row, head;
    while (std::getline(verdict, row))
      if (row.rfind("FILE " + name + " ", 0) == 0) head = row;
    EXPECT_NE(head.find(" read "), std::string::npos) << head;
    EXPECT_NE(head.find(" audit-errors 0 "), std::string::npos) << head;
    const auto seen = ReadSeen(written / "verdict.txt", name);
    ASSERT_EQ(seen.size(), objects.size());
    for (size_t i = 0; i < seen.size(); ++i) {
      ExpectObjectIs(objects[i], seen[i], "entity " + std::to_string(i));
      EXPECT_EQ(seen[i].Layer, std::to_string(objects[i].Layer));
    }
  }

  // The exported arcs run, in the independent reader's eyes, between the
  // drawing's own end points: an upper arc counter-clockwise from its right
  // end to its left one, a lower arc from its left end to its right one.
  const auto seen = ReadSeen(written / "verdict.txt", "export_profile.dxf");
  size_t k = 0;
  for (size_t i = 1; i + 1 < profile.size(); ++i) {
    if (profile[i].ObjType != 1) continue;
    while (k < seen.size() && seen[k].Type != "ARC") ++k;
    ASSERT_LT(k, seen.size());
    const oLCObjectR& e = profile[i];
    const auto& v = seen[k++].V;
    const bool upper = e.Radius >= 0;
    const oMyPoint first = upper ? e.EndPoint : e.StartPoint;
    const oMyPoint last = upper ? e.StartPoint : e.EndPoint;
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_NEAR(v[6], double(first.x), 1e-4);
    EXPECT_NEAR(v[7], double(first.y), 1e-4);
    EXPECT_NEAR(v[8], double(last.x), 1e-4);
    EXPECT_NEAR(v[9], double(last.y), 1e-4);
  }
}

// Another program places an arc's ends at centre + radius × (cos, sin) of
// its angles: read back from our file that way, every arc ends exactly where
// the lines it meets end, whatever the drawing's unit. A 5 mm round in an
// inch drawing is where angles from coordinates cut to four decimals opened
// the joints by a tenth of a millimetre.
TEST_F(DxfTest, ExportedArcsEndWhereTheirLinesEndInEitherUnit) {
  const auto line = [](Extended x1, Extended y1, Extended x2, Extended y2) {
    oLCObjectR e;
    e.StartPoint = {x1, y1};
    e.EndPoint = {x2, y2};
    return e;
  };
  const auto arc = [](Extended x1, Extended y1, Extended x2, Extended y2, Extended cx, Extended cy, Extended r) {
    oLCObjectR e;
    e.ObjType = 1;
    e.StartPoint = {x1, y1};
    e.EndPoint = {x2, y2};
    e.Center = {cx, cy};
    e.Radius = r;
    return e;
  };
  const Extended s40 = std::sin(40 * M_PIl / 180), c40 = std::cos(40 * M_PIl / 180);
  for (const Extended unit : {1.0L, 25.4L}) {
    SCOPED_TRACE(unit == 1 ? "millimetres" : "inches");
    const auto u = [unit](Extended mm) { return mm / unit; };
    // A shoulder with a 5 mm round and a 5 mm fillet, then an arc that ends
    // at 50 degrees.
    const oLCObject profile = {
        line(u(-20), u(30), 0, 0),  // approach, not exported
        line(0, u(15), u(20), u(15)),
        arc(u(20), u(15), u(25), u(10), u(20), u(10), u(5)),
        line(u(25), u(10), u(25), u(8)),
        arc(u(25), u(8), u(30), u(3), u(30), u(8), u(-5)),
        line(u(30), u(3), u(40), u(3)),
        arc(u(40), u(3), u(40 + 10 * s40), u(-7 + 10 * c40), u(40), u(-7), u(10)),
        line(u(40 + 10 * s40), u(-7 + 10 * c40), u(70), u(1)),
        line(u(70), u(1), u(90), u(20)),  // approach, not exported
    };
    WriteDxfFile(AsExported(profile), Path("joints.dxf"));
    oDXFFile dxf;
    ReadDxfFile(dxf, Path("joints.dxf"));
    std::vector<std::pair<double, double>> lineEnds;
    for (const oDXFObject& o : dxf.Objects)
      if (o.Typ == 0) {
        lineEnds.emplace_back(double(o.StartX), double(o.StartY));
        lineEnds.emplace_back(double(o.EndX), double(o.EndY));
      }
    // The file carries ten decimals: its ends are that exact.
    const double tol = 1e-9;
    int arcs = 0;
    for (const oDXFObject& o : dxf.Objects) {
      if (o.Typ != 1) continue;
      ++arcs;
      for (const double a : {double(o.StartAngle), double(o.EndAngle)}) {
        const double x = double(o.CenterX) + double(o.Radius) * std::cos(a * M_PI / 180);
        const double y = double(o.CenterY) + double(o.Radius) * std::sin(a * M_PI / 180);
        double gap = INFINITY;
        for (const auto& [lx, ly] : lineEnds) gap = std::min(gap, std::hypot(x - lx, y - ly));
        EXPECT_LT(gap, tol) << "arc at " << double(o.CenterX) << "," << double(o.CenterY) << " angle " << a
                            << ": its end misses every line by " << gap * double(unit) << " mm";
      }
      // Our own import gives the drawing's arc back, the k-th as exported.
      oDXFObject back = o;
      CompleteDxfArc(back);
      const oLCObjectR* e = nullptr;
      for (int k = 0; const oLCObjectR& p : profile)
        if (p.ObjType == 1 && ++k == arcs) e = &p;
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(back.Radius < 0, e->Radius < 0);
      EXPECT_LT(std::hypot(double(back.LevyKrajniX - e->StartPoint.x), double(back.LevyKrajniY - e->StartPoint.y)), tol);
      EXPECT_LT(std::hypot(double(back.PravyKrajniX - e->EndPoint.x), double(back.PravyKrajniY - e->EndPoint.y)), tol);
    }
    EXPECT_EQ(arcs, 3);
  }
}

// ---- Reading by group code ----------------------------------------------------

TEST_F(DxfTest, LayerNumbersAndEntityNames) {
  struct Case {
    const char* layer;
    Byte expected;
  } cases[] = {{"0", 0}, {"7", 7}, {"255", 255}, {"Contour", 0}, {"", 0},
               // Names that only look like numbers are names: never read as
               // another number (300 is no 44, -1 no 255, 2x5 no 25).
               {"300", 0}, {"-1", 0}, {"2x5", 0}, {"2.5", 0}, {"Layer12", 0}, {"1 2", 0}};
  for (const Case& c : cases) {
    const String file = Put("layer.dxf", Dxf({"0", "SECTION", "2", "ENTITIES", "0", "LINE", "8",
                                              c.layer, "10", "1", "20", "2", "11", "3", "21", "4",
                                              "0", "ENDSEC", "0", "EOF"}));
    oDXFFile dxf;
    ReadDxfFile(dxf, file);
    ASSERT_EQ(dxf.Objects.size(), 1u) << c.layer;
    EXPECT_EQ(dxf.Objects[0].Layer, c.expected) << c.layer;
  }

  // Entity names in any letter case, the first one included; unknown
  // entities and every group the two types do not use are passed over.
  const String file = Put("names.dxf", Dxf({
      "0", "SECTION", "2", "ENTITIES",
      "0", "line", "5", "1F", "8", "1", "10", "1", "20", "2", "11", "3", "21", "4",
      "0", "TEXT", "8", "1", "10", "9", "20", "9", "1", "ARC",
      "0", "Arc", "8", "2", "102", "{APP", "10", "999", "102", "}", "40", "5",
      "10", "6", "20", "7", "51", "90", "50", "0", "1001", "APP", "1040", "3",
      "0", "POLYLINE", "8", "1", "0", "VERTEX", "10", "1", "20", "1", "0", "SEQEND",
      "0", "ENDSEC", "0", "EOF"}));
  oDXFFile dxf;
  ReadDxfFile(dxf, file);
  ASSERT_EQ(dxf.Objects.size(), 2u);
  EXPECT_EQ(dxf.Objects[0].Typ, 0);
  EXPECT_EQ(dxf.Objects[0].EndY, 4);
  const oDXFObject& arc = dxf.Objects[1];
  EXPECT_EQ(arc.Typ, 1);
  EXPECT_EQ(arc.Layer, 2);
  EXPECT_EQ(arc.CenterX, 6);   // not the 999 inside the application group
  EXPECT_EQ(arc.CenterY, 7);
  EXPECT_EQ(arc.Radius, 5);
  EXPECT_EQ(arc.StartAngle, 0);
  EXPECT_EQ(arc.EndAngle, 90);
}

// A missing file, a folder or a loop of links under the name is said, never
// a success with nothing read.
TEST_F(DxfTest, NoFileIsSaid) {
  std::filesystem::create_symlink(FDir + "/loop-b.dxf", FDir + "/loop-a.dxf");
  std::filesystem::create_symlink(FDir + "/loop-a.dxf", FDir + "/loop-b.dxf");
  const struct {
    const char* what;
    String path;
    const char* said;
  } cases[] = {
      {"missing", Path("absent.dxf"), "does not exist"},
      {"a folder", FromUtf8(FDir), "is a folder, not a file"},
      {"a loop of links", Path("loop-a.dxf"), "is a loop of links, not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    oDXFFile dxf;
    dxf.Objects.resize(2);
    dxf.KeptObjects.resize(1);
    try {
      ReadDxfFile(dxf, c.path);
      ADD_FAILURE() << "read as a file with nothing in it";
    } catch (const EDXFFileError& e) {
      EXPECT_NE(e.Message().find(FromUtf8(c.said)), String::npos) << ToUtf8(e.Message());
      EXPECT_NE(e.Message().find(c.path), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_TRUE(dxf.Objects.empty() && dxf.KeptObjects.empty());
  }
}

// ---- Hostile and damaged files --------------------------------------------------

// A hostile file must not make the reader hang; the address checks of the
// sanitize build slow every allocation several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::chrono::seconds HostileReadBound(40);
#else
constexpr std::chrono::seconds HostileReadBound(5);
#endif

TEST_F(DxfTest, HostileFilesFailCleanlyOrGiveTheirCompleteEntities) {
  const std::string line = "0\nLINE\n8\n1\n10\n1\n20\n2\n11\n3\n21\n4\n";
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  const std::string arcNoRadius = "0\nARC\n10\n1\n20\n2\n50\n0\n51\n90\n";
  std::string many = head;
  for (size_t i = 0; i <= MaxDxfEntities; ++i) many += "0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n";
  many += tail;

  struct Case {
    const char* what;
    std::string bytes;
    int entities;         // -1: the read fails
    const char* message;  // part of the error text
  } cases[] = {
      {"binary file", std::string("AB Binary DXF\r\n\x1a\0\x01\x02", 19) + line, -1, "binary"},
      {"empty file", "", -1, "EOF"},
      {"text that is no DXF", "Dear user,\nhello\n", -1, "group code was expected"},
      {"only a header", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1014\n0\nENDSEC\n0\nEOF\n", 0, ""},
      {"no header, LF ends", head + line + tail, 1, ""},
      // A CR alone ends no line: the file is refused with its line, not
      // read as lines it may not hold.
      {"CR ends", [] {
         std::string t = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n1\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n";
         for (char& c : t)
           if (c == '\n') c = '\r';
         return t;
       }(),
       -1, "its lines end with CR alone"},
      {"mixed CR, LF and CR LF ends", "0\rSECTION\r\n2\nENTITIES\r0\r\nLINE\n8\r1\n10\r\n1\r20\n2\r\n11\r3\n21\r\n4\r" + tail, -1,
       "line 1: a CR inside the line"},
      {"a CR inside a value", head + "0\nLINE\n8\n1\n10\n1\r20\n2\n11\n3\n21\n4\n" + tail, -1,
       "line 10: a CR inside the line"},
      {"a CR inside a group code", head + "0\nLINE\n8\n1\n10\r\n1\n20\r0\n2\n11\n3\n21\n4\n" + tail, -1,
       "line 11: a CR inside the line"},
      {"byte-order mark", "\xEF\xBB\xBF" + head + line + tail, 1, ""},
      {"junk after EOF", head + line + tail + std::string("\0\0garbage\n\x1a", 11), 1, ""},
      {"damage after the entities", head + line + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\nxx\n", 1, ""},
      {"no EOF after the entities", head + line + "0\nENDSEC\n", 1, ""},
      {"truncated entity", head + line + "0\nLINE\n10\n5\n20", -1, "ends after the group code"},
      {"truncated section", head + line, -1, "inside the ENTITIES section"},
      {"missing required group", head + arcNoRadius + tail, -1, "has no group 40"},
      // An arc of no radius or a negative one, and a group given twice in
      // one entity (which of the two the writer meant cannot be told), are
      // refused with their line, never read as they stand or the first kept.
      {"an arc of a negative radius", head + "0\nARC\n10\n1\n20\n2\n40\n-2\n50\n0\n51\n90\n" + tail, -1,
       "line 12: the ARC entity of line 6 has the radius -2.0; a radius is more than 0"},
      {"an arc of no radius", head + "0\nARC\n10\n1\n20\n2\n40\n0\n50\n0\n51\n90\n" + tail, -1,
       "line 12: the ARC entity of line 6 has the radius 0.0"},
      {"a point given twice", head + "0\nLINE\n10\n1\n20\n2\n10\n7\n11\n3\n21\n4\n" + tail, -1,
       "line 12: the LINE entity of line 6 gives the group 10 a second time"},
      {"a radius given twice", head + "0\nARC\n10\n1\n20\n2\n40\n5\n40\n6\n50\n0\n51\n90\n" + tail, -1,
       "line 14: the ARC entity of line 6 gives the group 40 a second time"},
      {"a layer given twice", head + "0\nLINE\n8\n1\n8\n2\n10\n1\n20\n2\n11\n3\n21\n4\n" + tail, -1,
       "line 10: the LINE entity of line 6 gives the group 8 a second time"},
      {"a colour given twice", head + "0\nLINE\n62\n1\n62\n2\n10\n1\n20\n2\n11\n3\n21\n4\n" + tail, -1,
       "gives the group 62 a second time"},
      // Subclass markers, application groups and extended data repeat
      // their codes by design.
      {"subclass markers, groups and extended data",
       head + "0\nLINE\n5\n2A\n102\n{ACAD_REACTORS\n330\n1F\n330\n20\n102\n}\n330\n1F\n100\nAcDbEntity\n8\n1\n"
              "100\nAcDbLine\n10\n1\n20\n2\n11\n3\n21\n4\n1001\nAPP\n1000\na\n1000\nb\n" + tail,
       1, ""},
      {"section inside a section", head + "0\nSECTION\n2\nBLOCKS\n" + tail, -1, "inside another"},
      {"section without a name", "0\nSECTION\n9\nX\n" + tail, -1, "no name"},
      {"group code out of range", head + "99999999999\n1\n" + tail, -1, "group code was expected"},
      {"group code not a number", head + "1O\nx\n" + tail, -1, "group code was expected"},
      {"number out of range", head + "0\nLINE\n10\n1e999\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "out of range"},
      {"absurd coordinate", head + "0\nLINE\n10\n1e300\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "out of range"},
      {"absurd coordinate without exponent",
       head + "0\nLINE\n10\n" + std::string(40, '9') + "\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "out of range"},
      {"endless digits", head + "0\nLINE\n10\n0." + std::string(5000000, '1') + "\n" + tail, -1,
       "too long"},
      {"no number", head + "0\nLINE\n10\nNan\n20\n0\n11\n0\n21\n0\n" + tail, -1, "not a number"},
      {"no number with a digit", head + "0\nLINE\n10\n1.#QNAN\n20\n0\n11\n0\n21\n0\n" + tail, -1, "not a number"},
      {"indefinite", head + "0\nLINE\n10\n-1.#IND\n20\n0\n11\n0\n21\n0\n" + tail, -1, "not a number"},
      {"infinity with a digit", head + "0\nLINE\n10\n1.#INF\n20\n0\n11\n0\n21\n0\n" + tail, -1, "not a number"},
      {"infinity word", head + "0\nLINE\n10\n0\n20\ninf\n11\n0\n21\n0\n" + tail, -1, "not a number"},
      {"broken exponent", head + "0\nLINE\n10\n1e5x\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "not a number"},
      // Damaged numbers the program's own number reading would take for
      // others (0.5, 15, 10, 234.5), refused with their line.
      {"letter O for a zero", head + "0\nLINE\n10\n3O.5\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "line 8: \"3O.5\" is not a number"},
      {"a letter among the digits", head + "0\nLINE\n10\n0\n20\n1x5\n11\n0\n21\n0\n" + tail, -1,
       "line 10: \"1x5\" is not a number"},
      {"a blank among the digits", head + "0\nLINE\n10\n0\n20\n0\n11\n1 0\n21\n0\n" + tail, -1,
       "line 12: \"1 0\" is not a number"},
      {"two separators", head + "0\nLINE\n10\n1,234.5\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "\"1,234.5\" is not a number"},
      // DXF never writes a decimal comma: "1,234" is no 1.234.
      {"a decimal comma", head + "0\nLINE\n10\n0\n20\n1,234\n11\n0\n21\n0\n" + tail, -1,
       "line 10: \"1,234\" is not a number"},
      {"a decimal comma with an exponent", head + "0\nLINE\n10\n1,5E2\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "\"1,5E2\" is not a number"},
      {"a sign behind the digits", head + "0\nLINE\n10\n5-\n20\n0\n11\n0\n21\n0\n" + tail, -1,
       "\"5-\" is not a number"},
      // A point without a digit is no 0.
      {"a point alone", head + "0\nLINE\n10\n0\n20\n.\n11\n0\n21\n0\n" + tail, -1,
       "line 10: \".\" is not a number"},
      {"a sign and a point", head + "0\nLINE\n10\n0\n20\n0\n11\n-.\n21\n0\n" + tail, -1,
       "line 12: \"-.\" is not a number"},
      {"endless group code", std::string(20000000, '7') + "\n0\n", -1, "group code was expected"},
      {"endless layer name",
       head + "0\nLINE\n8\n" + std::string(100000, '5') + "\n10\n0\n20\n0\n11\n1\n21\n1\n" + tail,
       -1, "layer name"},
      {"too many entities", many, -1, "more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const String file = Put("hostile.dxf", c.bytes);
    oDXFFile dxf;
    dxf.Objects.resize(4);
    dxf.KeptObjects.resize(4);
    const kestrane_test::WorkTimer start;
    if (c.entities < 0) {
      try {
        ReadDxfFile(dxf, file);
        ADD_FAILURE() << "no error";
      } catch (const EDXFFileError& e) {
        EXPECT_NE(ToUtf8(e.Message()).find(c.message), std::string::npos) << ToUtf8(e.Message());
        EXPECT_NE(e.Message().find(u"hostile.dxf"), String::npos);
      }
      EXPECT_TRUE(dxf.Objects.empty());
    } else {
      ReadDxfFile(dxf, file);
      ASSERT_EQ(dxf.Objects.size(), size_t(c.entities));
      if (c.entities == 1) {
        EXPECT_EQ(dxf.Objects[0].EndY, 4);
      }
    }
    EXPECT_TRUE(dxf.KeptObjects.empty());
    EXPECT_LT(start.Elapsed(), HostileReadBound);
  }
}

// The reader takes the file in pieces of 64 KiB: a CR LF split between two
// pieces is one line end, and a line longer than a piece is read whole.
TEST_F(DxfTest, LinesAcrossTheReadPieces) {
  const std::string entity = "0\r\nLINE\r\n8\r\n3\r\n10\r\n1\r\n20\r\n2\r\n11\r\n3\r\n21\r\n4\r\n";
  for (size_t crAt : {size_t(65535), size_t(65536), size_t(131071)}) {
    SCOPED_TRACE(crAt);
    std::string text = "999\r\n";
    text += std::string(crAt - text.size(), 'c') + "\r\n";
    text += "0\r\nSECTION\r\n2\r\nENTITIES\r\n" + entity + "999\r\n" + std::string(700000, 'l') + "\r\n" +
            entity + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    oDXFFile dxf;
    ReadDxfFile(dxf, Put("pieces.dxf", text));
    ASSERT_EQ(dxf.Objects.size(), 2u);
    EXPECT_EQ(dxf.Objects[1].EndY, 4);
    EXPECT_EQ(dxf.Objects[1].Layer, 3);
  }
}

// What a read gives, as one text: each entity with its layer and its six
// values in full, the kinds left out, or the reason the file was refused.
std::string ReadOutcome(const String& file) {
  oDXFFile dxf;
  try {
    ReadDxfFile(dxf, file);
  } catch (const EDXFFileError& e) {
    const std::string m = ToUtf8(e.Message());
    const size_t at = m.find("cannot be read: ");
    return "error: " + (at == std::string::npos ? m : m.substr(at + 16));
  }
  std::string s;
  for (const oDXFObject& o : dxf.Objects) {
    s += (o.Typ == 0 ? "LINE " : "ARC ") + std::to_string(o.Layer);
    const Extended line[] = {o.StartX, o.StartY, o.StartZ, o.EndX, o.EndY, o.EndZ};
    const Extended arc[] = {o.CenterX, o.CenterY, o.CenterZ, o.Radius, o.StartAngle, o.EndAngle};
    for (Extended v : o.Typ == 0 ? line : arc) {
      char buf[64];
      std::snprintf(buf, sizeof buf, " %.21Lg", v);
      s += buf;
    }
    s += "\n";
  }
  for (const oDXFSkipped& k : dxf.Skipped) s += "left out " + ToUtf8(k.Kind) + " " + std::to_string(k.Count) + "\n";
  return s;
}

// Each pair read alike wherever its lines fall: at the start of a piece,
// split between two pieces at any byte, or at the end of the file.
TEST_F(DxfTest, PairsReadAlikeWhereverTheirLinesFall) {
  const std::string entities =
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n3\n10\n1.5\n20\n-2.25\n30\n0\n11\n4\n21\n5.0\n31\n0\n"
      "0\nARC\n10\n1\n20\n2\n40\n3.125\n50\n0\n51\n90\n0\nENDSEC\n";
  const std::string both = "LINE 3 1.5 -2.25 0 4 5 0\nARC 0 1 2 0 3.125 0 90\n";
  const auto ends = [](std::string text, const char* end) {
    std::string r;
    for (char c : text) r += c == '\n' ? std::string(end) : std::string(1, c);
    return r;
  };
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const std::string line = "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  const std::string far = "999\n" + std::string(64, 'c') + "\n";
  struct Case {
    const char* what;
    std::string bytes;   // read behind a comment pair (lines 1 and 2)
    std::string outcome;
  } cases[] = {
      {"LF ends, no line end behind EOF", entities + "0\nEOF", both},
      {"CR LF ends", ends(entities + "0\nEOF\n", "\r\n"), both},
      // A CR alone ends no line; behind the entities it costs nothing read.
      {"CR ends", ends(entities + "0\nEOF\n", "\r"), "error: line 3: a CR inside the line, which ends no line here: a line must end with CR LF or LF"},
      {"CR LF ends, a CR alone at the end", ends(entities, "\r\n") + "0\r\nEOF\r", both},
      {"no EOF", entities, both},
      {"no line end behind ENDSEC", entities.substr(0, entities.size() - 1), both},
      {"group codes with blanks and zeros",
       "  0\r\nSECTION\n2  \nENTITIES\n\t0\t\nLINE\n 8 \n6\n010\n1\n  20\n2\n11 \n3\n0021\n4\n-5\nx\n" + tail,
       "LINE 6 1 2 0 3 4 0\n"},
      {"values with blanks and tabs around them",
       head + "0\n  LINE \n8\n\t4\t\n10\n 1.5 \n20\n\t-2 \n11\n3\r\n21\n 4\t\n0\nENDSEC\n0\nEOF\n",
       "LINE 4 1.5 -2 0 3 4 0\n"},
      // A byte no text holds is damage, around a value or inside it, never
      // trimmed off or kept: the file is refused with its line.
      {"a control byte around a value", head + "0\nLINE\n8\n4\n10\n1.5\n20\n\x01-2\n11\n3\n21\n4\n" + tail,
       "error: line 14: the control character 0x01, which no text file holds: the file is damaged"},
      // Past the first bytes, where a NUL tells a binary file.
      {"a NUL behind a value", head + far + "0\nLINE\n10\n1\n20\n2\n11\n3\n21\n4" + std::string(1, '\0') + "\n" + tail,
       "error: line 18: a NUL character, which no text file holds: the file is damaged"},
      {"a NUL inside a layer name", head + far + "0\nLINE\n8\nA" + std::string(1, '\0') + "B\n" + line.substr(7) + tail,
       "error: line 12: a NUL character, which no text file holds: the file is damaged"},
      {"an escape inside a comment", head + "999\nsee \x1b[1mthis\n" + line + tail,
       "error: line 8: the control character 0x1B, which no text file holds: the file is damaged"},
      {"a delete behind a group code", head + "0\nLINE\n10\x7f\n1\n" + tail,
       "error: line 9: the control character 0x7F, which no text file holds: the file is damaged"},
      {"a control byte behind the entities", entities + "999\n\x02\n0\nEOF\n", both},
      {"bytes beyond ASCII are no blanks",
       head + "0\nLINE\xA0\n0\n\xC2\xA0LINE\n0\nLINE\n8\n5\xA0\n10\n1\n20\n2\n11\n3\n21\n4\n" + tail,
       "LINE 0 1 2 0 3 4 0\nleft out LINE? 1\nleft out ??LINE 1\n"},
      {"empty values", head + "0\nLINE\n8\n\n10\n1\n20\n2\n11\n3\n21\n4\n999\n\n" + tail, "LINE 0 1 2 0 3 4 0\n"},
      {"an empty line for a group code", head + "\n" + line + tail,
       "error: line 7: a group code was expected, found \"\""},
      {"a CR alone before a CR LF", "0\r\r\nSECTION\r\n", "error: line 3: a CR inside the line, which ends no line here: a line must end with CR LF or LF"},
      {"a letter in the group code", head + "1O\nx\n" + tail, "error: line 7: a group code was expected, found \"1O\""},
      {"a blank in the group code", head + "1 0\nx\n" + tail, "error: line 7: a group code was expected, found \"1 0\""},
      {"a plus before the group code", head + "+10\nx\n" + tail, "error: line 7: a group code was expected, found \"+10\""},
      {"a group code beyond 16 bits", head + "32768\nx\n" + tail,
       "error: line 7: a group code was expected, found \"32768\""},
      {"the lowest group code", head + "-32768\nx\n" + line + tail, "LINE 0 1 2 0 3 4 0\n"},
      {"a group code below 16 bits", head + "-32769\nx\n" + tail,
       "error: line 7: a group code was expected, found \"-32769\""},
      {"a group code of many digits", head + "000000000000000000010\nx\n" + line + tail, "LINE 0 1 2 0 3 4 0\n"},
      {"the file ends behind a group code", head + line + "0\nLINE\n10\n5\n20",
       "error: the file ends after the group code 20 of line 21"},
      // A CR that ends the file ends its last line: its LF was cut off.
      {"the file ends behind a group code and its CR", head + line + "0\nLINE\n10\n5\n20\r",
       "error: the file ends after the group code 20 of line 21"},
      {"the file ends inside the entities", head + line, "error: the file ends inside the ENTITIES section"},
      {"long lines", head + "999\n" + std::string(300000, 'x') + "\n" + line + "0\nLINE\n8\n" +
                         std::string(255, '1') + "\n10\n0." + std::string(62, '5') + "\n20\n0\n11\n0\n21\n0\n" + tail,
       "LINE 0 1 2 0 3 4 0\nLINE 0 0.555555555555555580227 0 0 0 0 0\n"},
      {"a number too long", head + "0\nLINE\n10\n0." + std::string(63, '5') + "\n" + tail,
       "error: line 10: the number \"0.55555555555555555555555555555555555555...\" is too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadOutcome(Put("pairs.dxf", "999\nx\n" + c.bytes)), c.outcome);
    // The first piece ends `k` bytes into the case, near its start and near
    // its end.
    constexpr size_t piece = 64 * 1024;
    const size_t size = std::min(c.bytes.size(), piece / 2);
    for (size_t k = 1; k <= size; k = k < 24 || k + 24 >= size ? k + 1 : size - 24) {
      SCOPED_TRACE(k);
      const std::string comment = "999\n" + std::string(piece - k - 5, 'c') + "\n";
      ASSERT_EQ(ReadOutcome(Put("pairs.dxf", comment + c.bytes)), c.outcome);
    }
  }
}

// Coordinates read to the very bits of the program's own number reading,
// whatever their digits, sign and length: the forms a CAD program writes,
// the edges of the reader's quick way (16 bytes, 12 integer and 18
// fraction digits, zeros that add nothing) and thousands made at random,
// in a file large enough that its list of entities is reserved in huge
// pages.
TEST_F(DxfTest, ValuesReadAsTheProgramReadsNumbers) {
  std::vector<std::string> texts = {
      "0.0", "-0.0", "0.5", "-0.5", "1.0", "10.0", "0.1", "0.3", "0.7", "123.456", "-476.405216", "194.487462",
      "0.000001", "0.0000001", "999.999999", "-999.999999", "5.", "-5.", ".5", "-.5", "7", "-7", "0",
      "12345678.123456", "1234567.1234567", "123456789.12345", "-12345678.123456", "123456789012.5",
      "999999999999.99", "1234567890123.5", "0.123456789012345678", "0.1234567890123456789",
      "1.000000000000000001", "100000000000.000001", "0.999999999999999999", "-0.000000000000000001",
      "3.14159265358979", "2.718281828459045", "1.5", "100.25", "0.0625", "00000000000.5", "-000.000",
      "1000.0001", "10.01", "1.001", "0." + std::string(30, '3'), "-0." + std::string(40, '9')};
  std::mt19937 random(20261214);
  const auto digits = [&](int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + (random() % 3 == 0 ? 0 : random() % 10));
    return d;
  };
  for (int i = 0; i < 20000; ++i) {
    const int whole = static_cast<int>(random() % 14), fraction = static_cast<int>(random() % 21);
    std::string t = (random() % 2 ? "-" : "") + digits(whole);
    if (fraction > 0 || random() % 2) t += "." + digits(fraction);
    texts.push_back(t);
  }
  // The numbers in range, each with what the program's reading makes of it.
  std::vector<std::pair<std::string, double>> numbers;
  for (const std::string& t : texts)
    if (double v; PlainTextToFloat(t, v) && std::fabs(v) <= MaxDxfMagnitude) numbers.emplace_back(t, v);
  while (numbers.size() % 4) numbers.push_back(numbers.front());
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  for (size_t i = 0; i < numbers.size(); i += 4)
    text += "0\nLINE\n10\n" + numbers[i].first + "\n20\n" + numbers[i + 1].first + "\n11\n" + numbers[i + 2].first +
            "\n21\n" + numbers[i + 3].first + "\n";
  text += "0\nENDSEC\n0\nEOF\n";
  oDXFFile dxf;
  ReadDxfFile(dxf, Put("numbers.dxf", text));
  ASSERT_EQ(dxf.Objects.size() * 4, numbers.size());
  for (size_t i = 0; i < dxf.Objects.size(); ++i) {
    const oDXFObject& o = dxf.Objects[i];
    const Extended got[] = {o.StartX, o.StartY, o.EndX, o.EndY};
    for (size_t k = 0; k < 4; ++k) {
      const auto& [t, want] = numbers[i * 4 + k];
      EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(got[k])), std::bit_cast<std::uint64_t>(want)) << t;
    }
  }
}

TEST_F(DxfTest, APipeOrADeviceIsRefusedAtOnce) {
  const std::string pipe = (fs::path(FDir) / "pipe.dxf").string();
  EXPECT_TRUE(drawing_test::ReturnsAtOnceOnAPipe(pipe, [&] {
    oDXFFile dxf;
    try {
      ReadDxfFile(dxf, FromUtf8(pipe));
      ADD_FAILURE() << "read";
    } catch (const EDXFFileError& e) {
      EXPECT_NE(e.Message().find(u"not a regular file"), String::npos) << ToUtf8(e.Message());
    }
  }));
  oDXFFile dxf;
  EXPECT_THROW(ReadDxfFile(dxf, u"/dev/zero"), EDXFFileError);
}

TEST_F(DxfTest, OversizedFileIsRefusedUnread) {
  const String file = Put("huge.dxf", "0\nSECTION\n");
  fs::resize_file(fs::path(FDir) / "huge.dxf", std::uintmax_t(MaxDxfFileSize) + 1);   // sparse
  oDXFFile dxf;
  EXPECT_THROW(ReadDxfFile(dxf, file), EDXFFileError);
}

// ---- Arc conversions ---------------------------------------------------------------

TEST(DxfArcs, ArcPointFromAngleByQuadrant) {
  const double h = std::sqrt(2.0) / 2 * 4;
  struct Case {
    Extended angle;
    double x, y;
  } cases[] = {{0, 14, 20},      {45, 10 + h, 20 + h}, {90, 10, 24},       {135, 10 - h, 20 + h},
               {180, 6, 20},     {225, 10 - h, 20 - h}, {270, 10, 16},     {315, 10 + h, 20 - h},
               {360, 14, 20},    {-45, 10 + h, 20 - h}, {405, 10 + h, 20 + h},
               {-135, 10 - h, 20 - h}, {-225, 10 - h, 20 + h}, {1e6, 10 + 4 * std::cos(80 * M_PI / 180), 20 - 4 * std::sin(80 * M_PI / 180)}};
  for (const Case& c : cases) {
    Extended x = 0, y = 0;
    ArcPointFromAngle(x, y, 10, 20, 4, c.angle);
    EXPECT_NEAR(double(x), c.x, 1e-12) << double(c.angle);
    EXPECT_NEAR(double(y), c.y, 1e-12) << double(c.angle);
  }
  Extended x1, y1, x2, y2;
  ArcPointFromAngle(x1, y1, 0, 0, 10, -30);
  ArcPointFromAngle(x2, y2, 0, 0, 10, 330);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
}

TEST(DxfArcs, CompleteDxfArcGivesTheDrawingsEnds) {
  oDXFObject a;
  a.Typ = 1;
  a.Radius = 10;
  a.StartAngle = 0;
  a.EndAngle = 90;
  oDXFObject upper = a;
  CompleteDxfArc(upper);
  EXPECT_NEAR(double(upper.LevyKrajniX), 0, 1e-15);
  EXPECT_NEAR(double(upper.LevyKrajniY), 10, 1e-15);
  EXPECT_NEAR(double(upper.PravyKrajniX), 10, 1e-15);
  EXPECT_NEAR(double(upper.PravyKrajniY), 0, 1e-15);
  EXPECT_EQ(upper.Radius, 10);

  a.StartAngle = 180;
  a.EndAngle = 270;
  CompleteDxfArc(a);
  EXPECT_NEAR(double(a.LevyKrajniX), -10, 1e-15);
  EXPECT_NEAR(double(a.LevyKrajniY), 0, 1e-15);
  EXPECT_NEAR(double(a.PravyKrajniX), 0, 1e-15);
  EXPECT_NEAR(double(a.PravyKrajniY), -10, 1e-15);
  EXPECT_EQ(a.Radius, -10);
}

TEST(DxfArcs, ComputedAnglesTurnBackIntoTheSameDrawingArc) {
  // Drawing arcs: centre, signed radius, left and right end.
  struct Case {
    const char* what;
    double cx, cy, r, lx, ly, rx, ry, start, end;
  } cases[] = {
      {"upper half", 0, 0, 10, -10, 0, 10, 0, 0, 180},
      {"lower half", 0, 0, -10, -10, 0, 10, 0, 180, 0},
      {"round corner", 2, 8, 2, 0, 8, 2, 10, 90, 180},
      {"convex end", 45, 20, 2, 45, 22, 47, 20, 0, 90},
      {"groove", 18, 10, -3, 15, 10, 21, 10, 180, 0},
      {"fillet rising", 30, 12, -2, 30, 10, 32, 12, 270, 0},
      {"fillet falling", 49, 16, -2, 47, 16, 49, 14, 180, 270},
      {"thirty degrees", 0, 0, 10, -8.6602540378, 5, 8.6602540378, 5, 30, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    oDXFObject o;
    o.Typ = 1;
    o.CenterX = c.cx;
    o.CenterY = c.cy;
    o.Radius = c.r;
    o.LevyKrajniX = c.lx;
    o.LevyKrajniY = c.ly;
    o.PravyKrajniX = c.rx;
    o.PravyKrajniY = c.ry;
    ComputeDxfArcAngles(o);
    EXPECT_NEAR(double(o.StartAngle), c.start, 1e-9);
    EXPECT_NEAR(double(o.EndAngle), c.end, 1e-9);
    EXPECT_EQ(o.Radius, std::fabs(c.r));
    CompleteDxfArc(o);
    EXPECT_EQ(o.Radius, c.r);
    EXPECT_NEAR(double(o.LevyKrajniX), c.lx, 1e-6);
    EXPECT_NEAR(double(o.LevyKrajniY), c.ly, 1e-6);
    EXPECT_NEAR(double(o.PravyKrajniX), c.rx, 1e-6);
    EXPECT_NEAR(double(o.PravyKrajniY), c.ry, 1e-6);
  }

  // A zero radius never divides into a failure: the angle is a fixed one.
  oDXFObject dot;
  dot.Typ = 1;
  ComputeDxfArcAngles(dot);
  EXPECT_EQ(dot.StartAngle, 270);
  EXPECT_EQ(dot.EndAngle, 270);
}

TEST(DxfArcs, RoundingToDecimals) {
  // Halves go to the even neighbour here, away from zero through text.
  struct Case {
    Extended value;
    Integer n;
    Extended expected;
  } cases[] = {{0.125L, 2, 0.12L}, {0.375L, 2, 0.38L}, {-0.125L, 2, -0.12L},
               {2.5L, 0, 2},       {1e20L, 4, 1e20L}, {-3e18L, 4, -3e18L}};
  for (const Case& c : cases) {
    Extended v = c.value;
    RoundToDecimals(v, c.n);
    EXPECT_NEAR(double(v), double(c.expected), 1e-15 * std::fabs(double(c.expected)) + 1e-15)
        << double(c.value);
  }

  oDXFObject o;
  o.StartX = 0.03125L;
  o.CenterY = -0.03125L;
  o.PravyKrajniY = 1.23456789L;
  o.StartAngle = 0.03125L;
  o.Color = 5;
  o.Layer = 9;
  const oDXFObject r = RoundDxfObject(o);
  EXPECT_EQ(r.StartX, TextToFloat(u"0.0313"));
  EXPECT_EQ(r.CenterY, TextToFloat(u"-0.0313"));
  EXPECT_EQ(r.PravyKrajniY, TextToFloat(u"1.2346"));
  EXPECT_EQ(r.StartAngle, 0.03125L);
  EXPECT_EQ(r.Color, 5);
  EXPECT_EQ(r.Layer, 9);
}
