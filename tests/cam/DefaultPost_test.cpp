// The post-processor shipped in the program folder: its files load without
// a fault, every catalogue macro names a macro of the definition file, and
// the programs it makes for small drawings and for the sample drawings are
// complete and read as the lathe should move.
//
// With KESTRANE_NC_DUMP set to a folder, the generated programs are written
// there, for a check with a G-code interpreter by hand.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>

#include "BackplotInterpreter.h"
#include "Interpreter.h"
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
  // Read as the lathe moves, X as diameters: the tool changed at the
  // reference point (100, 40), where the tool starts, with the spindle
  // stopped and its length offset applied; rapid along Z and then down in X
  // to the left approach point, in along the approach line, along the face,
  // the fillet (a quarter turning counter-clockwise with Z right and X up,
  // so G03), the shoulder; up in X away from the part, back along Z to the
  // reference point, where the end code finds the tool.
  EXPECT_EQ(g.Lines, Lines({u"%", u"N10 (O12 step)", u"N20 (X WORDS ARE DIAMETERS)", u"N30 G18 G40 G80 G90 G95 G97",
                            u"N40 G21", u"N50 G07", u"N60 (CONTOUR OF LAYER 1)", u"N70 M05", u"N80 T2 M06",
                            u"N90 G43 H2", u"N100 G97 S800 M03", u"N110 G00 Z-5", u"N120 G00 X60",
                            u"N130 G01 X20 Z0 F0.15 S800", u"N140 G01 X20 Z20 F0.15 S800",
                            u"N150 G03 X30 Z25 R5 F0.15 S800", u"N160 G01 X30 Z40 F0.15 S800", u"N170 G00 X80",
                            u"N180 G00 Z100", u"N190 M05", u"N200 M09", u"N210 M30", u"%"}))
      << Listing(g.Lines);
  EXPECT_TRUE(g.Result.Complete);
  Dump("step_forward.ngc", g.Lines);

  // An inch drawing is written in inches (its numbers as they stand), the
  // diameter word added where the program setup stands.
  g = Generate({FromCatalogue(u"Program setup", {{u"DiaWord", 1}}), FromCatalogue(u"Contour right to left")},
               Layers(kStep), u"/parts/part.dw1", u"7", {}, {100, 40}, {true, false});
  EXPECT_EQ(g.Lines, Lines({u"%", u"N10 (O7 part)", u"N20 (X WORDS ARE DIAMETERS)", u"N30 G18 G40 G80 G90 G95 G97",
                            u"N40 G20", u"N50 G07", u"N60 (CONTOUR OF LAYER 1 FROM THE RIGHT)", u"N70 M05",
                            u"N80 T1 M06", u"N90 G43 H1", u"N100 G97 S800 M03", u"N110 G00 Z45", u"N120 G00 X60",
                            u"N130 G01 X30 Z40 F0.2 S800", u"N140 G01 X30 Z25 F0.2 S800",
                            u"N150 G02 X20 Z20 R5 F0.2 S800", u"N160 G01 X20 Z0 F0.2 S800", u"N170 G00 X80",
                            u"N180 G00 Z100", u"N190 M05", u"N200 M09", u"N210 M30", u"%"}))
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

// A selection whose two limits are one is refused in the words of the
// program window: the captions its limits are typed under, with the shipped
// English texts and without them.
TEST(DefaultPost, EqualSelectionLimitsAreNamedByTheirCaptions) {
  const String said = u"Item 1, Contour between Z limits: Start (Z, radius in face turning) and End (Z, radius in "
                      u"face turning) must not be the same.";
  for (bool shipped : {false, true}) {
    SCOPED_TRACE(shipped ? "shipped texts" : "built-in texts");
    SetMessagesFile(shipped ? FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg")
                            : String());
    LoadDefaultPost();
    const Generated g =
        Generate({FromCatalogue(u"Contour between Z limits", {{u"Start", 22}, {u"End", 22}})}, Layers(kStep));
    EXPECT_FALSE(g.Result.Complete);
    EXPECT_EQ(g.Result.ErrorText, said);
  }
  SetMessagesFile(String());
}

TEST(DefaultPost, SelectionOciAndScrewOfASmallPart) {
  LoadDefaultPost();
  Generated g = Generate({FromCatalogue(u"Contour between Z limits", {{u"Start", 22}, {u"End", 30}})}, Layers(kStep));
  // From Z 22 on the fillet to Z 30 on the shoulder: the tool changed at
  // the reference point, along Z above the stock to Start, down at rapid
  // to the post's clearance (1 mm) above the fillet, in at feed, the rest
  // of the fillet, the shoulder up to Z 30. (Start code before, finalize
  // section and end code after.)
  EXPECT_EQ(std::vector<String>(g.Lines.begin() + 6, g.Lines.end() - 6),
            Lines({u"N60 (LAYER 1 FROM 22 TO 30)", u"N70 M05", u"N80 T1 M06", u"N90 G43 H1", u"N100 G97 S800 M03",
                   u"N110 G00 Z22", u"N120 G00 X22.83494", u"N130 G01 X20.83484 Z22 F0.2 S800",
                   u"N140 G03 X30 Z25 R5 F0.2 S800", u"N150 G01 X30 Z30 F0.2 S800"}))
      << Listing(g.Lines);
  EXPECT_TRUE(g.Result.Complete);
  Dump("step_select.ngc", g.Lines);

  // Tool A turns layer 2, 10 mm behind tool X on layer 1.
  const oLCObject bore = {Line(-5, 30, 0, 20), Line(0, 20, 45, 20), Line(45, 20, 50, 30)};
  g = Generate({FromCatalogue(u"Two tools, X leading", {{u"ToolDiferenc", 10}})}, Layers(kStep, bore));
  EXPECT_TRUE(g.Result.Complete);
  ASSERT_GT(g.Lines.size(), 40u);
  // Tool A goes up with tool X before anything moves along Z, tool X alone
  // down to its approach point. The lead-in starts tool X 10 mm before its
  // contour, tool A at the start of its own; at the end tool A has left its
  // layer and stands at its end, which every line still tells.
  EXPECT_EQ(std::vector<String>(g.Lines.begin() + 11, g.Lines.begin() + 15),
            Lines({u"N110 G00 X80 A80", u"N120 G00 Z-5", u"N130 G00 X60", u"N140 G01 X60 Z-15 A60 F0.2"}))
      << Listing(g.Lines);
  String lastFeed;
  for (const String& l : g.Lines)
    if (l.find(u" G01 ") != String::npos) lastFeed = l;
  EXPECT_TRUE(lastFeed.ends_with(u"0 G01 X60 Z45 A60 F0.2")) << ToUtf8(lastFeed);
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
  EXPECT_EQ(std::vector<String>(g.Lines.begin() + 6, g.Lines.end() - 4),
            Lines({u"N60 (SCREW ON LAYER 1, 2 STARTS)", u"N70 M05", u"N80 T1 M06", u"N90 G43 H1", u"N100 G94",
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
    const double top = face ? double(dc.WHCad.height) : double(dc.WHCad.height) / 2;
    for (const oITMItem& c : CamData.Catalogue) {
      if (c.Caption.starts_with(face ? u"Roughing pass" : u"Facing pass")) continue;
      // The job roughs the bar down to the outline before the runs finish
      // it: no run's feed takes more than the post's depth of cut.
      if (c.Caption == (face ? u"Facing pass" : u"Roughing pass")) {
        for (const oITMItem& pass : RoughingPasses(dc.LCObjects[1], top, 2, face)) program.push_back(pass);
        continue;
      }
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

// Each compilation starts from the post-processor's own values: a program
// compiled after others gives the listing it gives after a fresh load. (A
// program setup with the diameter word 0 left DiaWord behind, and the next
// program, without the setup, lost its G07: a control in radius mode cut
// it at twice its size.)
TEST(DefaultPost, AListingDoesNotDependOnWhatWasCompiledBefore) {
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    // A bar of the shoulder's diameter, the step drawn in the drawing's
    // unit: no feed takes more than the post's depth of cut. On the stock
    // the step is approached down its left face: left of it the bar goes on
    // into the spindle.
    const Extended unit = inch ? 1 / 25.4 : 1;
    oLCObject faced = kStep;
    faced.front() = Line(0, 35, 0, 10);
    const oLCObjects step = Layers(Scaled(faced, unit));
    const TDrawingMode mode{inch, false, oWHCad{44 * unit, 30 * unit}};
    LoadDefaultPost();
    const std::vector<std::vector<oITMItem>> programs = {
        {FromCatalogue(u"Program setup", {{u"DiaWord", 0}}), FromCatalogue(u"Contour left to right")},
        {FromCatalogue(u"Contour left to right")},
        {FromCatalogue(u"Tool change", {{u"Tool", 2}, {u"Speed", 1200}}),
         FromCatalogue(u"Contour between Z limits", {{u"Start", 22 * unit}, {u"End", 30 * unit}})},
        {FromCatalogue(u"Contour right to left")},
        {FromCatalogue(u"Program setup", {{u"DiaWord", 0}})}};
    std::vector<std::vector<String>> fresh;
    for (const auto& program : programs) {
      LoadDefaultPost();
      const Generated g = Generate(program, step, u"/parts/step.dw1", u"3", {}, {100, 40}, mode);
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      fresh.push_back(g.Lines);
      if (interpreter::Program().empty()) continue;
      // A listing without G07 is for a control that always reads diameters.
      std::vector<String> lines = g.Lines;
      const bool diameters = program[0].Caption == u"Program setup";
      if (diameters) lines.insert(lines.begin() + 1, u"G07");
      const interpreter::Result r = interpreter::Run(lines, {100, 40});
      EXPECT_TRUE(r.ok) << r.error << Listing(lines);
      // The backplot reads the listing without the G07, told of the mode.
      ASSERT_EQ(g.Result.AssumeDiameters, diameters);
      backplot_check::ExpectTheSamePaths(g.Lines, {100, 40}, false, diameters, inch, inch ? 5e-4 : 3e-4);
    }
    // The pair: with the setup's word 0 no G07, without it G07.
    auto hasG07 = [](const std::vector<String>& lines) {
      return std::any_of(lines.begin(), lines.end(), [](const String& l) { return l.ends_with(u" G07"); });
    };
    EXPECT_FALSE(hasG07(fresh[0])) << Listing(fresh[0]);
    EXPECT_TRUE(hasG07(fresh[1])) << Listing(fresh[1]);

    // One load, every program in turn, twice over.
    LoadDefaultPost();
    for (int round = 0; round < 2; ++round)
      for (size_t k = 0; k < programs.size(); ++k) {
        SCOPED_TRACE(k);
        const Generated g = Generate(programs[k], step, u"/parts/step.dw1", u"3", {}, {100, 40}, mode);
        EXPECT_EQ(g.Lines, fresh[k]) << Listing(g.Lines);
      }
    // A refused compilation leaves nothing behind either.
    EXPECT_FALSE(Generate({FromCatalogue(u"Program setup", {{u"DiaWord", 0}}), FromCatalogue(u"Thread")},
                          step, u"/parts/step.dw1", u"3", {}, {100, 40}, {inch, true, oWHCad{44, 60}})
                     .Result.Complete);
    EXPECT_EQ(Generate(programs[1], step, u"/parts/step.dw1", u"3", {}, {100, 40}, mode).Lines, fresh[1]);
  }
}

// A sample drawing as the programming centre compiles it, in either unit.
struct TSampleDrawing {
  std::unique_ptr<TDrawSetup> setup = std::make_unique<TDrawSetup>();
  std::unique_ptr<TDrawCurve> dc;
  TDrawingMode Mode() const { return {setup->Inch, bool(dc->CelniSoustruzeni), dc->WHCad}; }
  // The reference point on the machine (Z, X radius).
  machining::ZX Home() const {
    const oMyPoint& p = dc->ReferencniBod;
    return dc->CelniSoustruzeni ? machining::ZX{double(p.y), double(p.x)} : machining::ZX{double(p.x), double(p.y)};
  }
};

TSampleDrawing LoadSampleDrawing(const char* file, bool inch) {
  TSampleDrawing s;
  s.dc = std::make_unique<TDrawCurve>(s.setup.get(), nullptr, 100, 40, 800, 600, false, 0);
  bool fileInch = false;
  s.dc->LoadFromFile(FromUtf8(std::string(KESTRANE_SOURCE_DIR "/program/Drawing/") + file), fileInch);
  if (inch) {
    s.setup->Inch = true;
    s.dc->MMToInch();
  }
  return s;
}

// The arcs of a listing whose end is where the tool stands: (as the
// interpreter reads the words) the X and Z of a G02 or G03 line equal to the
// last ones written.
std::vector<std::string> ArcsThatGoNowhere(const std::vector<String>& lines) {
  std::vector<std::string> found;
  std::string x, z;
  for (const String& l16 : lines) {
    const std::string l = ToUtf8(l16);
    std::istringstream in(l);
    std::string w, nx = x, nz = z;
    bool arc = false;
    while (in >> w) {
      if (w[0] == '(') break;
      if (w == "G02" || w == "G03") arc = true;
      if (w[0] == 'X') nx = w.substr(1);
      if (w[0] == 'Z') nz = w.substr(1);
    }
    if (arc && nx == x && nz == z) found.push_back(l);
    x = nx;
    z = nz;
  }
  return found;
}

// A limit a few millionths inside an element leaves a sliver of it between
// the limit and the joint that rounds to nothing at the listing's five
// decimals: no move is written that goes nowhere (as an arc, a control
// refuses it and the program never ends). The face-turned sample in inches
// from radius 1.65354 (a hair below 42 mm, the end of an arc) to 2.3622, and
// every joint of both samples met from either side at either limit, in both
// units: every listing passes the interpreter.
TEST(DefaultPost, NoMoveOfASelectionGoesNowhere) {
  for (const char* file : {"face_disc.dw1", "shaft.dw1"}) {
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(file) + (inch ? " in inches" : " in millimetres"));
      LoadDefaultPost();
      const TSampleDrawing s = LoadSampleDrawing(file, inch);
      const oLCObject& layer = s.dc->LCObjects[0];
      const Extended d = 4e-6;   // below the listing's last digit in either unit
      // The ends of the contour, a sliver inside (a limit passes through a
      // double on its way to the run).
      const Extended first = layer.front().EndPoint.x + d, last = layer.back().StartPoint.x - d;
      std::vector<std::pair<Extended, Extended>> limits;
      if (s.dc->CelniSoustruzeni) limits.push_back(inch ? std::pair<Extended, Extended>{1.65354, 2.3622} : std::pair<Extended, Extended>{42, 60});
      for (size_t k = 1; k + 1 < layer.size(); ++k) {
        const Extended u = layer[k].StartPoint.x;
        if (!(first < u - d && u + d < last)) continue;
        for (const auto& l : {std::pair{u - d, last}, std::pair{u + d, first}, std::pair{first, u + d},
                              std::pair{last, u - d}})
          limits.push_back(l);
      }
      ASSERT_GT(limits.size(), 12u);
      // Roughed down to the outline first, as a job is.
      const double top = s.dc->CelniSoustruzeni ? double(s.dc->WHCad.height) : double(s.dc->WHCad.height) / 2;
      std::vector<oITMItem> program =
          RoughingPasses(s.dc->LCObjects[1], top, inch ? 2 / 25.4 : 2, s.dc->CelniSoustruzeni);
      for (const auto& [start, end] : limits)
        program.push_back(FromCatalogue(u"Contour between Z limits", {{u"Start", start}, {u"End", end}}));
      const Generated g = Generate(program, s.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, s.dc->ReferencniBod,
                                   s.Mode());
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      for (const std::string& l : ArcsThatGoNowhere(g.Lines)) ADD_FAILURE() << "an arc that goes nowhere: " << l;
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, s.Home());
      EXPECT_TRUE(r.ok) << r.error;
      backplot_check::ExpectTheSamePaths(g.Lines, s.Home(), s.dc->CelniSoustruzeni, false, inch,
                                         inch ? 5e-4 : 3e-4);
      Dump(std::string("select_joints_") + (inch ? "inch_" : "mm_") + file + ".ngc", g.Lines);
    }
  }
}

// The shipped samples roughed 2 mm a pass from either end and contoured,
// as the programming centre's first program turns them, compile to one
// program in millimetres and in inches: the same lines, each coordinate
// within the inch listing's last digit. A run that leaves its path to come
// in again beside where its material begins finds that point on the stock
// as each unit's digits left it, a hair apart; it must still enter at the
// same point, not a step of its placing (or a millimetre) apart; and the
// inch drawing's bar, its length a few millionths of a millimetre short in
// five decimals of an inch, ends where the millimetre one does, so that a
// way in beside the bar's end comes within the clearance at the same
// point.
TEST(DefaultPost, TheSamplesRoughedAndContouredAreOneProgramInEitherUnit) {
  // A line's words, its comment left out.
  auto words = [](const std::string& line) {
    std::vector<std::pair<char, std::string>> found;
    std::istringstream in(line.substr(0, line.find('(')));
    for (std::string w; in >> w;) found.push_back({w[0], w.substr(1)});
    return found;
  };
  for (const char* file : {"shaft.dw1", "face_disc.dw1"})
    for (const bool fromRight : {false, true}) {
      SCOPED_TRACE(std::string(file) + (fromRight ? " from the right" : " from the left"));
      std::vector<String> listings[2];
      for (const bool inch : {false, true}) {
        LoadDefaultPost();
        const TSampleDrawing s = LoadSampleDrawing(file, inch);
        const bool face = s.dc->CelniSoustruzeni;
        const double top = face ? double(s.dc->WHCad.height) : double(s.dc->WHCad.height) / 2;
        std::vector<oITMItem> program =
            RoughingPasses(s.dc->LCObjects[1], top, inch ? 2 / 25.4 : 2, face, fromRight);
        program.push_back(FromCatalogue(fromRight ? u"Contour right to left" : u"Contour left to right"));
        const Generated g =
            Generate(program, s.dc->LCObjects, u"/parts/sample.dw1", u"1", {}, s.dc->ReferencniBod, s.Mode());
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        listings[inch] = g.Lines;
        Dump(std::string("units_") + (fromRight ? "right_" : "left_") + (inch ? "inch_" : "mm_") + file + ".ngc",
             g.Lines);
      }
      const std::vector<String>&mm = listings[0], &in = listings[1];
      size_t differ = 0;
      for (size_t i = 0; i < std::min(mm.size(), in.size()) && differ < 5; ++i) {
        const std::string a = ToUtf8(mm[i]), b = ToUtf8(in[i]);
        const auto wa = words(a), wb = words(b);
        bool same = wa.size() == wb.size();
        for (size_t k = 0; same && k < wa.size(); ++k) {
          const char letter = wa[k].first;
          same = letter == wb[k].first;
          if (!same || letter == 'F' || letter == 'S') continue;
          if (std::string("XZIKR").find(letter) != std::string::npos)
            same = std::fabs(std::stod(wa[k].second) - 25.4 * std::stod(wb[k].second)) <= 3e-4;
          else if (letter == 'G' && wa[k].second == "21")
            same = wb[k].second == "20";
          else
            same = wa[k].second == wb[k].second;
        }
        if (!same) {
          ++differ;
          ADD_FAILURE() << "in millimetres " << a << ", in inches " << b;
        }
      }
      EXPECT_EQ(mm.size(), in.size()) << "the listings differ in length";
    }
}

// The default post-processor's refusals read as sentences that name each
// parameter by the caption the programming centre shows, in either unit
// (the step drawn in inches is the same part).
TEST(DefaultPost, RefusalsReadInTheUsersWords) {
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const Extended f = inch ? 1 / 25.4L : 1;
    oLCObject step = kStep;
    for (oLCObjectR& e : step) {
      for (oMyPoint* p : {&e.StartPoint, &e.EndPoint, &e.Center}) *p = {p->x * f, p->y * f};
      e.Radius *= f;
    }
    const struct {
      const char16_t* caption;
      std::vector<std::pair<const char16_t*, Extended>> values;   // in millimetres
      const char16_t* reason;
    } cases[] = {
        {u"Thread", {{u"ThZ1", 50}, {u"ThZ2", 10}, {u"ThD", 30}},
         inch ? u"the crest diameter 1.1811 must lie at or above the stock and the part between the start and the end "
                u"Z, which reach diameter 2.3622 there"
              : u"the crest diameter 30 must lie at or above the stock and the part between the start and the end Z, "
                u"which reach diameter 60 there"},
        {u"Thread", {{u"ThZ1", 50}, {u"ThZ2", 10}, {u"ThD", 60}, {u"ThFirst", 0.92}},
         inch ? u"the first cut (radial) 0.03622 must be less than the thread depth (radial) 0.03622"
              : u"the first cut (radial) 0.92 must be less than the thread depth (radial) 0.92"},
        {u"Drill", {{u"DrR", 20}, {u"DrZ", 10}},
         inch ? u"the clear Z 0.7874 must lie clear of the stock and the part, at Z1.81165 or beyond"
              : u"the clear Z 20 must lie clear of the stock and the part, at Z46 or beyond"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(ToUtf8(c.reason));
      LoadDefaultPost();
      oITMItem item = FromCatalogue(c.caption);
      for (oCLine& p : item.CL) {
        if (!p.Caption.ends_with(u"(rpm)") && (p.Min != 1 || p.NumberType != u"N")) p.Value *= f;
        for (const auto& [name, value] : c.values)
          if (p.Name == name) p.Value = value * f;
        p.Min = p.Max = 0;   // the catalogue's ranges are in millimetres
      }
      const Generated g = Generate({item}, Layers(step), u"/parts/step.dw1", u"1", {}, {100 * f, 40 * f},
                                   {inch, false, oWHCad{45 * f, 60 * f}});
      EXPECT_FALSE(g.Result.Complete);
      EXPECT_EQ(g.Result.ErrorText, u"Item 1, " + String(c.caption) + u": " + c.reason);
    }
  }
}

// The threading cycle's infeed angle stands once, in the definition file:
// the cycle writes it as its Q word and the check of where the cycle's last
// pass begins takes its tangent. With another angle there, both follow: a
// start Z a hundredth beyond the stock plus the depth times the tangent
// compiles and the interpreter begins the deepest pass a hundredth clear of
// the stock; a hundredth short of it is refused.
TEST(DefaultPost, TheThreadingCycleAndItsCheckTakeOneInfeedAngle) {
  std::ifstream in(kPostDir + "ISOLathe.pos", std::ios::binary);
  const std::string pos(std::istreambuf_iterator<char>(in), {});
  const size_t at = pos.find("\nThreadInfeed 29.5");
  ASSERT_NE(at, std::string::npos);
  for (const double angle : {29.5, 30.0, 0.0}) {
    SCOPED_TRACE(angle);
    TCamTempFolder dir;
    std::string text = pos;
    text.replace(at, 18, "\nThreadInfeed " + std::string(angle == 29.5 ? "29.5" : angle == 30 ? "30" : "0"));
    LoadDefaultPost();
    LoadPostProcessorFile(dir.Write("t.pos", text));
    ParsePostProcessor();
    ASSERT_TRUE(CamData.PosErrors.empty()) << ToUtf8(CamData.PosErrors.front());
    const double depth = 0.92, stockEnd = 45;
    // The least start Z: the deepest pass begins depth * tan(angle) from it
    // towards the end Z.
    const double least = stockEnd + depth * std::tan(angle * std::numbers::pi / 180);
    for (const double off : {0.01, -0.01}) {
      SCOPED_TRACE(off);
      const Generated g = Generate({FromCatalogue(u"Thread", {{u"ThZ1", least + off}, {u"ThZ2", 10}, {u"ThD", 60}})},
                                   Layers(kStep), u"/parts/step.dw1", u"1", {}, {100, 40}, {false, false, oWHCad{45, 60}});
      if (off < 0) {
        EXPECT_FALSE(g.Result.Complete);
        EXPECT_NE(g.Result.ErrorText.find(u"the start Z (clear of the part)"), String::npos) << ToUtf8(g.Result.ErrorText);
        continue;
      }
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      const auto cycle = std::find_if(g.Lines.begin(), g.Lines.end(), [](const String& l) { return l.find(u"G76") != String::npos; });
      ASSERT_NE(cycle, g.Lines.end());
      const std::string words = ToUtf8(*cycle);
      const size_t qAt = words.find(" Q");
      ASSERT_NE(qAt, std::string::npos) << words;
      EXPECT_EQ(std::atof(words.c_str() + qAt + 2), angle) << words;
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, {100, 40});
      ASSERT_TRUE(r.ok) << r.error;
      backplot_check::ExpectTheSamePaths(g.Lines, {100, 40}, false, false, false, 3e-4);
      double first = 1e9;
      for (const machining::Move& m : r.moves)
        if (m.motion == 1) first = std::min(first, m.from.z);
      EXPECT_GE(first, stockEnd);
      EXPECT_NEAR(first, stockEnd + off, 2e-4);
    }
  }
}

// The catalogue's help of the threading cycle says how deep its passes go,
// and the cycle goes so deep: the interpreter's passes for the catalogue's
// first cut are the depths the help lists.
TEST(DefaultPost, TheThreadHelpListsThePassDepthsOfTheCycle) {
  LoadDefaultPost();
  const Integer i = FindItmItem(CamData.Catalogue, u"Thread");
  ASSERT_GE(i, 0);
  std::string help;
  for (const String& l : CamData.Catalogue[i].Help) help += ToUtf8(l) + " ";
  const size_t from = help.find("defaults ");
  ASSERT_NE(from, std::string::npos) << help;
  std::vector<double> listed;
  std::istringstream numbers(help.substr(from + 9, help.find("...", from) - from - 9));
  for (std::string n; std::getline(numbers, n, ',');) listed.push_back(std::atof(n.c_str()));
  ASSERT_GE(listed.size(), 4u) << help;
  if (interpreter::Program().empty()) GTEST_SKIP() << "no G-code interpreter installed";
  const Generated g = Generate({FromCatalogue(u"Thread", {{u"ThZ1", 50}, {u"ThZ2", 10}, {u"ThD", 60}})}, Layers(kStep),
                               u"/parts/step.dw1", u"1", {}, {100, 40}, {false, false, oWHCad{45, 60}});
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
  const interpreter::Result r = interpreter::Run(g.Lines, {100, 40});
  ASSERT_TRUE(r.ok) << r.error;
  backplot_check::ExpectTheSamePaths(g.Lines, {100, 40}, false, false, false, 3e-4);
  std::vector<double> depths;
  for (const machining::Move& m : r.moves)
    if (m.motion == 1) depths.push_back(30 - m.to.x);
  ASSERT_GE(depths.size(), listed.size());
  for (size_t k = 0; k < listed.size(); ++k) EXPECT_NEAR(depths[k], listed[k], 0.0006) << k;
  // Down to the full depth, the last pass again at it.
  EXPECT_NEAR(depths.back(), 0.92, 1e-4);
  EXPECT_NEAR(depths[depths.size() - 2], 0.92, 1e-4);
}

// A contour may hold an element shorter than the listing's last digit (a
// fillet drawn from a hair beyond the end of a line): no run writes its
// move, and every run's listing passes the interpreter, in either unit.
TEST(DefaultPost, NoRunWritesAMoveThatGoesNowhere) {
  // The step's fillet, its first 3 millionths an element of their own; it
  // is approached down the stock's left face (left of it the bar goes on
  // into the spindle).
  oLCObject step = {Line(0, 35, 0, 10), Line(0, 10, 20, 10), Arc(20, 10, 20.000003, 10, 20, 15, -5),
                    Arc(20.000003, 10, 25, 15, 20, 15, -5), Line(25, 15, 40, 15), Line(40, 15, 45, 30)};
  // A screw travel for the 3-D and screw runs, which turn the C axis along it.
  for (oLCObjectR& e : step) e.ThreeD = 2;
  for (const bool inch : {false, true}) {
    for (const char16_t* caption : {u"Contour left to right", u"Contour right to left", u"3-D contour",
                                    u"3-D contour from the right", u"Screw", u"Screw from the right",
                                    u"Two tools, X leading", u"Two tools, A leading"}) {
      SCOPED_TRACE(ToUtf8(caption) + (inch ? " in inches" : ""));
      LoadDefaultPost();
      oITMItem item = FromCatalogue(caption);
      for (oCLine& p : item.CL) {
        if (p.Name == u"Screw") p.Value = 2;
        if (p.Name == u"LayerA" || p.Name == u"LayerX") p.Value = 1;
      }
      // A bar of the shoulder's diameter, the step drawn in the drawing's
      // unit: no feed takes more than the post's depth of cut.
      const Extended unit = inch ? 1 / 25.4 : 1;
      const Generated g = Generate({item}, Layers(Scaled(step, unit)), u"/parts/step.dw1", u"1", {}, {100, 40},
                                   {inch, false, oWHCad{44 * unit, 30 * unit}});
      ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
      for (const std::string& l : ArcsThatGoNowhere(g.Lines)) ADD_FAILURE() << "an arc that goes nowhere: " << l;
      if (interpreter::Program().empty()) continue;
      const interpreter::Result r = interpreter::Run(g.Lines, {100, 40});
      EXPECT_TRUE(r.ok) << r.error << Listing(g.Lines);
      backplot_check::ExpectTheSamePaths(g.Lines, {100, 40}, false, false, inch, inch ? 5e-4 : 3e-4);
    }
  }
}

}  // namespace

// Nothing is written that does nothing: a single tool's pass whose first
// step is where the way has brought the tool (the layer's approach point)
// writes no feed of no length after the rapid there, and a cycle that
// starts the spindle at the speed a tool change has just started it at
// writes no second start. A roughing pass along a layer that stands at its
// level and then steps down writes the foot of the step at the level it
// computes, in the decimals of its stock's diameter (eight in inches): no
// feed of no length either, from the top of the step written in the
// listing's digits. Read by the interpreter, in both units: no feed ends
// where it begins, and no spindle start repeats the one before it with
// nothing but comments between.
TEST(DefaultPost, NoFeedOfNoLengthNorASecondSpindleStart) {
  const oLCObject flat = {Line(-5, 35, 0, 28), Line(0, 28, 180, 28), Line(180, 28, 183, 35)};
  const oLCObject stepped = {Line(-5, 35, 0, 29), Line(0, 29, 100, 29), Line(100, 29, 100, 20), Line(100, 20, 180, 20),
                             Line(180, 20, 183, 35)};
  for (const bool step : {false, true})
    for (const char16_t* run : {u"Roughing pass", u"Contour right to left"})
      for (bool inch : {false, true}) {
        SCOPED_TRACE(ToUtf8(run) + (inch ? ", inches" : ", millimetres") + (step ? ", a step down" : ""));
        const oLCObject& layer = step ? stepped : flat;
        const double k = inch ? 1 / 25.4 : 1;
        nc_test::LoadDefaultPost();
        std::vector<oITMItem> program = {
            nc_test::FromCatalogue(u"Tool change"),
            nc_test::FromCatalogue(u"Drill", {{u"DrR", 185 * k}, {u"DrZ", 170 * k}, {u"Peck", 3 * k}, {u"DrD", 10 * k}})};
        if (String(run) == u"Roughing pass")
          program.push_back(nc_test::FromCatalogue(run, {{u"StockD", 60 * k}, {u"Pass", 1}, {u"Depth", 1 * k}}));
        else
          program.push_back(nc_test::FromCatalogue(run));
        const Generated g = Generate(program, Layers(Scaled(layer, k)), u"/parts/p.dw1", u"1", {}, {200 * k, 45 * k},
                                     {inch, false, oWHCad{180 * k, 30 * k}});
        ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText);
        // The spindle starts, read from the text: a line with an M03 word
        // after the same line with only comments between is a second start.
        std::string lastStart;
        for (const String& l16 : g.Lines) {
          std::string l = ToUtf8(l16);
          if (l.rfind('N', 0) == 0) l = l.substr(std::min(l.find(' '), l.size()));
          while (!l.empty() && l.front() == ' ') l.erase(0, 1);
          if (l.empty() || l.front() == '(') continue;
          EXPECT_FALSE(!lastStart.empty() && l == lastStart) << l << "\n" << Listing(g.Lines);
          lastStart = l.find("M03") != std::string::npos ? l : std::string();
        }
        if (interpreter::Program().empty()) continue;
        const interpreter::Result r = interpreter::Run(g.Lines, {200 * k, 45 * k});
        ASSERT_TRUE(r.ok) << r.error;
        for (const machining::Move& m : r.moves)
          if (m.motion != 0) {
            EXPECT_GT(std::hypot(m.to.z - m.from.z, m.to.x - m.from.x), 1e-6) << m.line << "\n" << Listing(g.Lines);
          }
      }
}
