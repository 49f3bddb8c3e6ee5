// The post-processor shipped in the program folder: its files load without
// a fault, every catalogue macro names a macro of the definition file, and
// the programs it makes for small drawings and for the sample drawings are
// complete and read as the lathe should move.
//
// With KESTRANE_NC_DUMP set to a folder, the generated programs are written
// there, for a check with a G-code interpreter by hand.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "NCTestSupport.h"

#include "drawing/DrawCurve.h"

using namespace nc_test;

namespace {

const std::string kPostDir = KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/";

void LoadDefaultPost() {
  CamData = TCamData();
  LoadItmFile(FromUtf8(kPostDir + "ISOLathe.itm"));
  ParseItmFile(CamData.Catalogue);
  LoadPostProcessorFile(FromUtf8(kPostDir + "ISOLathe.pos"));
  ParsePostProcessor();
}

// A program item as the programming centre makes it: a copy of the
// catalogue macro with its parameters' defaults, some of them changed.
oITMItem FromCatalogue(const String& caption, std::initializer_list<std::pair<const char16_t*, Extended>> values = {}) {
  const Integer i = FindItmItem(CamData.Catalogue, caption);
  EXPECT_GE(i, 0) << ToUtf8(caption);
  oITMItem item;
  if (i < 0) return item;
  CopyItmItem(item, CamData.Catalogue[i]);
  for (const auto& [name, value] : values) {
    bool found = false;
    for (oCLine& p : item.CL) {
      if (p.Name == name) {
        p.Value = value;
        found = true;
      }
    }
    EXPECT_TRUE(found) << ToUtf8(name);
  }
  return item;
}

void Dump(const std::string& name, const std::vector<String>& lines) {
  const char* dir = std::getenv("KESTRANE_NC_DUMP");
  if (!dir) return;
  std::ofstream(std::string(dir) + "/" + name) << Listing(lines);
}

TEST(DefaultPost, LoadsCleanlyAndEveryMacroExists) {
  LoadDefaultPost();
  EXPECT_TRUE(CamData.PosWarnings.empty());
  for (const String& e : CamData.PosErrors) ADD_FAILURE() << ToUtf8(e);
  for (const String& e : CamData.ItmErrors) ADD_FAILURE() << ToUtf8(e);
  ASSERT_GE(CamData.Catalogue.size(), 10u);
  EXPECT_GE(FindPosMacro(u"StartCode"), 0);
  EXPECT_GE(FindPosMacro(u"EndCode"), 0);
  bool kinds[6] = {};   // plain, contour, OCI, selection, 3-D, screw
  for (const oITMItem& item : CamData.Catalogue) {
    const Integer m = FindPosMacro(item.Name);
    ASSERT_GE(m, 0) << ToUtf8(item.Name);
    EXPECT_FALSE(item.Help.empty()) << ToUtf8(item.Caption);
    EXPECT_EQ(item.CL.size(), item.CLine.size()) << ToUtf8(item.Caption);
    for (const oCLine& p : item.CL) {
      EXPECT_TRUE(p.MustBe) << ToUtf8(p.Caption);
      EXPECT_LT(p.Min, p.Max) << ToUtf8(p.Caption);
      EXPECT_TRUE(p.Min <= p.Value && p.Value <= p.Max) << ToUtf8(p.Caption);
    }
    const PosMacro& macro = CamData.Macros[m];
    const int kind = macro.mtype == 0 ? 0
                     : macro.oci      ? 2
                     : macro.Select   ? 3
                     : macro.Type3D   ? 4
                     : macro.Type3DOnly ? 5
                                        : 1;
    kinds[kind] = true;
    if (macro.mtype == 1) {
      EXPECT_FALSE(macro.oci ? macro.OCIStr.empty() : macro.LineStr.empty()) << ToUtf8(macro.name);
      if (!macro.oci) {
        EXPECT_FALSE(macro.CwStr.empty() || macro.CcwStr.empty()) << ToUtf8(macro.name);
      }
    }
  }
  for (bool k : kinds) EXPECT_TRUE(k);
  // The run file sits where the programming centre looks for it when it
  // sends a program.
  EXPECT_TRUE(std::ifstream(kPostDir + "ISOLathe/run.sh").good());
}

// The programming centre starts the run file with the path of the program
// it has written; this one copies the program into a spool folder beside
// itself and touches nothing else.
TEST(DefaultPost, RunFileSpoolsTheProgramItIsGiven) {
  namespace fs = std::filesystem;
  TCamTempFolder dir;
  const fs::path post = fs::path(ToUtf8(dir.Path("post folder")));
  fs::create_directories(post);
  fs::copy_file(kPostDir + "ISOLathe/run.sh", post / "run.sh");
  const std::string program = ToUtf8(dir.Write("program.cnc", "%\nG21\nM30\n%\n"));
  const std::string sh = "/bin/sh '" + (post / "run.sh").string() + "'";

  EXPECT_EQ(std::system((sh + " '" + program + "' > /dev/null").c_str()), 0);
  std::vector<fs::path> spooled;
  for (const auto& e : fs::directory_iterator(post / "spool")) spooled.push_back(e.path());
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_TRUE(spooled[0].filename().string().ends_with("-program.cnc"));
  std::ifstream in(spooled[0]);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%\nG21\nM30\n%\n");

  // Without a program there is nothing to send.
  EXPECT_NE(std::system((sh + " 2> /dev/null").c_str()), 0);
  EXPECT_NE(std::system((sh + " '" + program + ".missing' 2> /dev/null").c_str()), 0);
}

// A step, a chamfer and a rounded edge: (Z, X) with X the radius.
const oLCObject kStep = {Line(-5, 30, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 25, 15, 20, 15, -5),
                         Line(25, 15, 40, 15), Line(40, 15, 45, 30)};

TEST(DefaultPost, ContourRunsOfASmallPart) {
  LoadDefaultPost();
  Generated g = Generate({FromCatalogue(u"Contour left to right", {{u"Tool", 2}, {u"Feed", 0.15}})}, Layers(kStep),
                         u"/parts/step.dw1", u"12");
  // Read as the lathe moves, X as diameters: rapid along Z and then X to
  // the left approach point, in along the approach line, along the face, the fillet (a
  // quarter turning counter-clockwise with Z right and X up, so G03), the
  // shoulder; back to the reference point (100, 40).
  EXPECT_EQ(g.Lines, Lines({u"%", u"N10 (O12 step)", u"N20 (X WORDS ARE DIAMETERS)", u"N30 G18 G40 G80 G90 G95 G97",
                            u"N40 G21", u"N50 G07", u"N60 (CONTOUR OF LAYER 1)", u"N70 T2 M06", u"N80 G97 S800 M03",
                            u"N90 G00 Z-5", u"N100 G00 X60", u"N110 G01 X20 Z0 F0.15 S800",
                            u"N120 G01 X20 Z20 F0.15 S800", u"N130 G03 X30 Z25 R5 F0.15 S800",
                            u"N140 G01 X30 Z40 F0.15 S800", u"N150 G00 X80", u"N160 G00 Z100", u"N170 G00 X80 Z100",
                            u"N180 M05", u"N190 M09", u"N200 M30", u"%"}))
      << Listing(g.Lines);
  EXPECT_TRUE(g.Result.Complete);
  Dump("step_forward.ngc", g.Lines);

  // An inch drawing is written in inches (its numbers as they stand), the
  // diameter word added where the program setup stands.
  g = Generate({FromCatalogue(u"Program setup", {{u"DiaWord", 1}}), FromCatalogue(u"Contour right to left")},
               Layers(kStep), u"/parts/part.dw1", u"7", {}, {100, 40}, {true, false});
  EXPECT_EQ(g.Lines, Lines({u"%", u"N10 (O7 part)", u"N20 (X WORDS ARE DIAMETERS)", u"N30 G18 G40 G80 G90 G95 G97",
                            u"N40 G20", u"N50 G07", u"N60 (CONTOUR OF LAYER 1 FROM THE RIGHT)", u"N70 T1 M06",
                            u"N80 G97 S800 M03", u"N90 G00 Z45", u"N100 G00 X60",
                            u"N110 G01 X30 Z40 F0.2 S800", u"N120 G01 X30 Z25 F0.2 S800",
                            u"N130 G02 X20 Z20 R5 F0.2 S800", u"N140 G01 X20 Z0 F0.2 S800", u"N150 G00 X80",
                            u"N160 G00 Z100", u"N170 G00 X80 Z100", u"N180 M05", u"N190 M09", u"N200 M30", u"%"}))
      << Listing(g.Lines);
  Dump("step_backward.ngc", g.Lines);
}

// A listing switches the control to diameters with a word it reads (G07),
// not only with a comment, with or without the program setup; the word
// stays out only when the setup asks so.
TEST(DefaultPost, TheProgramSetupWritesTheDiameterWordByDefault) {
  // -2: no program setup at all; -1: the setup at its defaults.
  for (const auto& [diaWord, expected] :
       {std::pair{-2, true}, std::pair{-1, true}, std::pair{1, true}, std::pair{0, false}}) {
    SCOPED_TRACE(diaWord);
    LoadDefaultPost();
    oITMItem setup = diaWord < 0 ? FromCatalogue(u"Program setup") : FromCatalogue(u"Program setup", {{u"DiaWord", diaWord}});
    std::vector<oITMItem> program = {setup, FromCatalogue(u"Contour left to right")};
    if (diaWord == -2) program.erase(program.begin());
    const Generated g = Generate(program, Layers(kStep));
    ASSERT_TRUE(g.Result.Complete);
    // Before the first move.
    bool word = false;
    for (const String& l : g.Lines) {
      if (l.ends_with(u" G00 Z-5")) break;
      word = word || l.ends_with(u" G07");
    }
    EXPECT_EQ(word, expected) << Listing(g.Lines);
  }
}

TEST(DefaultPost, SelectionOciAndScrewOfASmallPart) {
  LoadDefaultPost();
  Generated g = Generate({FromCatalogue(u"Contour between Z limits", {{u"Start", 22}, {u"End", 30}})}, Layers(kStep));
  // From Z 22 on the fillet to Z 30 on the shoulder: to the reference
  // point, along Z above the stock to Start, in at feed, the rest of the
  // fillet, the shoulder up to Z 30. (Start code before, finalize section
  // and end code after.)
  EXPECT_EQ(std::vector<String>(g.Lines.begin() + 6, g.Lines.end() - 7),
            Lines({u"N60 (LAYER 1 FROM 22 TO 30)", u"N70 T1 M06", u"N80 G97 S800 M03", u"N90 G00 X80 Z100",
                   u"N100 G00 Z22", u"N110 G01 X20.83484 Z22 F0.2 S800", u"N120 G03 X30 Z25 R5 F0.2 S800",
                   u"N130 G01 X30 Z30 F0.2 S800"}))
      << Listing(g.Lines);
  EXPECT_TRUE(g.Result.Complete);
  Dump("step_select.ngc", g.Lines);

  // Tool A turns layer 2, 10 mm behind tool X on layer 1.
  const oLCObject bore = {Line(-5, 30, 0, 20), Line(0, 20, 45, 20), Line(45, 20, 50, 30)};
  g = Generate({FromCatalogue(u"Two tools, X leading", {{u"ToolDiferenc", 10}})}, Layers(kStep, bore));
  EXPECT_TRUE(g.Result.Complete);
  ASSERT_GT(g.Lines.size(), 40u);
  // The lead-in starts tool X 10 mm before its contour, tool A at the start
  // of its own; at the end tool A has left its layer and its word drops.
  EXPECT_EQ(g.Lines[11], u"N110 G01 X60 Z-15 A60 F0.2");
  EXPECT_TRUE(g.Lines[g.Lines.size() - 8].ends_with(u"0 G01 X60 Z45  F0.2")) << ToUtf8(g.Lines[g.Lines.size() - 8]);
  Dump("step_oci.ngc", g.Lines);

  // A screw of two starts with a pitch of 2 mm over the shoulder.
  oLCObject thread = {Line(-5, 30, 0, 15), Line(0, 15, 40, 15), Line(40, 15, 45, 30)};
  thread[1].ThreeD = 2;
  g = Generate({FromCatalogue(u"Screw", {{u"Screw", 2}})}, Layers(thread));
  // 40 mm at 2 mm per turn: 20 turns, 7200 degrees; the second start
  // begins half a turn on. C is the spindle in position mode: it stops
  // before C moves, feeds per minute meanwhile (0.2 mm per revolution at
  // 200 rpm is 40 mm per minute) and starts again at the end, back in feed
  // per revolution.
  EXPECT_EQ(std::vector<String>(g.Lines.begin() + 6, g.Lines.end() - 5),
            Lines({u"N60 (SCREW ON LAYER 1, 2 STARTS)", u"N70 T1 M06", u"N80 M05", u"N90 G94", u"N100 G00 X80",
                   u"N110 G00 Z-5 C0", u"N120 G00 X60", u"N130 G01 X30 Z0 C0 F40 S200",
                   u"N140 G01 X30 Z40 C7200 F40 S200", u"N150 G00 X80", u"N160 G00 Z-5 C180", u"N170 G00 X60",
                   u"N180 G01 X30 Z0 C180 F40 S200", u"N190 G01 X30 Z40 C7380 F40 S200", u"N200 G00 X80",
                   u"N210 G00 Z100", u"N220 G95", u"N230 G97 S200 M03"}))
      << Listing(g.Lines);
  Dump("thread_screw.ngc", g.Lines);
}

// Every macro of the catalogue once, on the sample drawings of the program
// folder (the turning cycles of the drawing's own turning mode).
TEST(DefaultPost, CompleteProgramsForTheSampleDrawings) {
  for (const char* file : {"shaft.dw1", "face_disc.dw1"}) {
    LoadDefaultPost();
    TDrawSetup setup;
    TDrawCurve dc(&setup, nullptr, 100, 40, 800, 600, false, 0);
    bool inch = false;
    const String path = FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/Drawing/") + file);
    dc.LoadFromFile(path, inch);
    const oLCObject& profile = dc.LCObjects[0];
    const Extended mid = (profile.front().EndPoint.x + profile.back().StartPoint.x) / 2;

    std::vector<oITMItem> program;
    const bool face = dc.CelniSoustruzeni;
    for (const oITMItem& c : CamData.Catalogue) {
      if (c.Caption.starts_with(face ? u"Roughing pass" : u"Facing pass")) continue;
      // Grooving, parting and threading serve longitudinal turning.
      if (face && (c.Caption == u"Groove" || c.Caption == u"Part off" || c.Caption == u"Thread")) continue;
      if (c.Caption == u"Contour between Z limits")
        program.push_back(FromCatalogue(c.Caption, {{u"Start", profile.front().EndPoint.x + 1}, {u"End", mid}}));
      else if (c.Caption.starts_with(u"Two tools"))
        program.push_back(FromCatalogue(c.Caption, {{u"LayerA", 1}, {u"ToolDiferenc", 5}}));
      else if (c.Caption.starts_with(u"3-D") || c.Caption.starts_with(u"Screw"))
        program.push_back(FromCatalogue(c.Caption, {{u"Screw", 2}}));
      else if (c.Caption == u"Rapid to point")
        // Its defaults lie inside a face-turned disc: the reference point.
        program.push_back(FromCatalogue(c.Caption, {{u"PosZ", face ? dc.ReferencniBod.y : dc.ReferencniBod.x},
                                                    {u"PosX", 2 * (face ? dc.ReferencniBod.x : dc.ReferencniBod.y)}}));
      else
        program.push_back(FromCatalogue(c.Caption));
    }
    // The 3-D and screw runs turn the C axis with the contour's screw travel.
    oLCObjects layers = dc.LCObjects;
    for (oLCObjectR& e : layers[0]) e.ThreeD = 5;
    const Generated g = Generate(program, layers, path, u"100", {}, dc.ReferencniBod, {false, face, dc.WHCad});
    EXPECT_TRUE(g.Result.Complete) << file << ": " << ToUtf8(g.Result.ErrorText);
    ASSERT_GT(g.Lines.size(), 100u) << file;
    EXPECT_EQ(g.Lines.front(), u"%");
    EXPECT_EQ(g.Lines.back(), u"%");
    EXPECT_LT(g.Lines.size(), size_t(cMaxListingLines)) << file;
    for (const String& l : g.Lines) {
      EXPECT_EQ(l.find(u'<'), String::npos) << file << ": " << ToUtf8(l);
      // Every feed and speed is a real one.
      EXPECT_EQ(l.find(u"F-"), String::npos) << file << ": " << ToUtf8(l);
      EXPECT_EQ(l.find(u"S-"), String::npos) << file << ": " << ToUtf8(l);
      EXPECT_FALSE(l.starts_with(u"%") && l.size() > 1) << file << ": " << ToUtf8(l);
    }
    Dump(std::string(file) + ".ngc", g.Lines);
  }
}

}  // namespace
