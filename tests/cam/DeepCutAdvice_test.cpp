// What a refusal of a feed too deep tells the user to change follows the
// layer the feed takes: an allowance left in front of a face of the part
// (which passes along the diameters, or along the faces, leave standing),
// a groove the roughing outline passes over, the bar below a drill's
// depth; where the allowance is too thick and the run never comes down
// its face, both the outline drawn nearer and a selection from the face.
// Each row's refusal is read as a user reads it, its advice done word for
// word (the item it names added with the values it names, the outline or
// the drill changed as it says) and the job compiled again: it compiles,
// and the interpreter reads the listing to its end.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CaseDrawings.h"
#include "Interpreter.h"
#include "NCTestSupport.h"

using namespace nc_test;

namespace {

using Program = std::vector<oITMItem>;

// The number written right after `words` in `text`, and where it ends;
// NaN where the words are not there.
double After(const std::string& text, const std::string& words, size_t from = 0, size_t* end = nullptr) {
  const size_t at = text.find(words, from);
  if (at == std::string::npos) return std::nan("");
  size_t used = 0;
  const double v = std::stod(text.substr(at + words.size()), &used);
  if (end) *end = at + words.size() + used;
  return v;
}

double Value(const oITMItem& item, const char16_t* name) {
  for (const oCLine& p : item.CL)
    if (p.Name == name) return double(p.Value);
  ADD_FAILURE() << ToUtf8(item.Caption) << " has no " << ToUtf8(name);
  return 0;
}

void Set(oITMItem& item, const char16_t* name, double value) {
  for (oCLine& p : item.CL)
    if (p.Name == name) {
      p.Value = value;
      return;
    }
  ADD_FAILURE() << ToUtf8(item.Caption) << " has no " << ToUtf8(name);
}

// The item a refusal names ("Item 5, ..."), from 0.
size_t RefusedItem(const std::string& why) {
  const double n = After(why, "Item ");
  EXPECT_FALSE(std::isnan(n)) << why;
  return std::isnan(n) ? 0 : size_t(n) - 1;
}

// A job in millimetres, compiled in the drawing's unit: the layers and the
// stock scaled, the program's lengths given already in that unit.
struct Job {
  bool face = false, inch = false;
  double length = 0, top = 0;   // along the profile; a radius, or a thickness
  oMyPoint reference;
  oLCObjects layers;
  Program program;
  double K() const { return inch ? 1 / 25.4 : 1; }
  Generated Compile() const {
    const double k = K();
    oLCObjects scaled;
    for (size_t i = 0; i < layers.size(); ++i) scaled[i] = Scaled(layers[i], k);
    const oWHCad stock = face ? oWHCad{length * k, top * k} : oWHCad{length * k, 2 * top * k};
    return Generate(program, scaled, u"/parts/job.dw1", u"1", {}, oMyPoint{reference.x * k, reference.y * k},
                    TDrawingMode(inch, face, stock));
  }
  machining::ZX Home() const {
    const double k = K(), x = double(reference.x) * k, y = double(reference.y) * k;
    return face ? machining::ZX{y, x} : machining::ZX{x, y};
  }
};

void ExpectCompilesAndReads(const Generated& g, machining::ZX home) {
  ASSERT_TRUE(g.Result.Complete) << ToUtf8(g.Result.ErrorText) << "\n" << Listing(g.Lines);
  if (interpreter::Program().empty()) return;
  const interpreter::Result read = interpreter::Run(g.Lines, home);
  EXPECT_TRUE(read.ok) << read.error;
}

// "add a Contour between Z limits on layer n, Start s and End e, before
// this item": the catalogue's item on the layer named, with the refused
// item's tool, put in front of it. The layer named is the one the refused
// item follows.
bool AddSelectionFromTheFace(const std::string& why, Program& program) {
  size_t end = 0;
  const double layer = After(why, "add a Contour between Z limits on layer ", 0, &end);
  if (std::isnan(layer)) return false;
  const double start = After(why, ", Start ", end, &end);
  const double stop = After(why, " and End ", end - 1);
  EXPECT_FALSE(std::isnan(start) || std::isnan(stop)) << why;
  EXPECT_NE(why.find(", before this item, whose lead-in comes down that face and takes it"), std::string::npos) << why;
  const size_t refused = RefusedItem(why);
  const oITMItem& item = program.at(refused);
  EXPECT_EQ(layer, Value(item, u"Layer")) << why;
  oITMItem selection = FromCatalogue(u"Contour between Z limits",
                                     {{u"Layer", layer}, {u"Start", start}, {u"End", stop},
                                      {u"Tool", Value(item, u"Tool")}});
  program.insert(program.begin() + long(refused), selection);
  return true;
}

// "draw the roughing outline's face no further from it than MaxDepth, at
// Z55 or nearer" (in face turning "at diameter 110 (a radius of 55 in the
// layer's drawing)"): the outline's face, drawn at `outlineFace`, moved
// there in its layer.
bool MoveTheOutlinesFace(const std::string& why, Job& job, int layer, double outlineFace) {
  const std::string words = "draw the roughing outline's face no further from it than MaxDepth, at ";
  const double at = job.face ? After(why, words + "diameter ") / 2 : After(why, words + "Z");
  if (std::isnan(at)) return false;
  if (job.face) {
    EXPECT_NEAR(After(why, "(a radius of "), at, 1e-9) << why;
  }
  const double u = at / job.K();
  int moved = 0;
  for (oLCObjectR& e : job.layers[size_t(layer - 1)])
    for (oMyPoint* p : {&e.StartPoint, &e.EndPoint})
      if (std::fabs(double(p->x) - outlineFace) < 1e-9) {
        p->x = u;
        ++moved;
      }
  EXPECT_GT(moved, 0);
  return true;
}

// "draw the roughing outline down into it, at Z24 or lower, and face down
// to it" (along a shaft "at Ø30 or lower (a radius of 15 ...)", and rough
// down to it): the outline's element over the groove, between its faces,
// drawn down to that level; passes of the program's roughing added, each
// as deep as those before, until one reaches it.
bool DrawTheOutlineIntoTheGroove(const std::string& why, Job& job, int layer) {
  const double k = job.K();
  double from = 0, to = 0, level = 0;
  if (job.face) {
    from = After(why, "into the groove between diameter ") / 2;
    to = After(why, " and ", why.find("into the groove between diameter ")) / 2;
    level = After(why, "draw the roughing outline down into it, at Z");
  } else {
    from = After(why, "into the groove between Z");
    to = After(why, " and Z", why.find("into the groove between Z"));
    level = After(why, "draw the roughing outline down into it, at \u00d8") / 2;
  }
  if (std::isnan(level)) return false;
  from /= k;
  to /= k;
  oLCObject& outline = job.layers[size_t(layer - 1)];
  oLCObject drawn;
  for (const oLCObjectR& e : outline) {
    const double a = e.StartPoint.x, b = e.EndPoint.x, h = e.StartPoint.y;
    if (!(a <= from && to <= b && e.EndPoint.y == e.StartPoint.y)) {
      drawn.push_back(e);
      continue;
    }
    for (const oLCObjectR& part : Polyline({{a, h}, {from, h}, {from, level / k}, {to, level / k}, {to, h}, {b, h}}))
      drawn.push_back(part);
  }
  EXPECT_EQ(drawn.size(), outline.size() + 4) << "no element of the outline spans the groove";
  outline = drawn;
  // The passes go on from the last one, as deep each.
  const String caption = job.face ? u"Facing pass" : u"Roughing pass";
  size_t last = 0;
  for (size_t i = 0; i < job.program.size(); ++i)
    if (job.program[i].Caption == caption) last = i;
  oITMItem pass = job.program.at(last);
  const double depth = Value(pass, u"Depth");
  const double start = job.face ? Value(pass, u"StockZ") : Value(pass, u"StockD") / 2;
  for (double n = Value(pass, u"Pass") + 1; start - (n - 1) * depth > level + 1e-9; ++n) {
    Set(pass, u"Pass", n);
    job.program.insert(job.program.begin() + long(++last), pass);
  }
  return true;
}

// "drill it deeper (the Drill item, to Z37 or deeper, its Drill diameter
// at least Ø14 and below Ø24)": the program's drill given that depth
// and that least diameter, in the field the user finds by the caption the
// advice names.
bool DrillAsTold(const std::string& why, Program& program) {
  const double z = After(why, "drill it deeper (the Drill item, to Z");
  if (std::isnan(z)) return false;
  const std::string lead = " or deeper, its ", tail = " at least \u00d8";
  const size_t from = why.find(lead), to = why.find(tail);
  if (from == std::string::npos || to == std::string::npos || to < from) {
    ADD_FAILURE() << "the advice names no field for the drill's diameter: " << why;
    return true;
  }
  const std::string caption = why.substr(from + lead.size(), to - from - lead.size());
  const double diameter = After(why, tail, to);
  for (oITMItem& item : program)
    if (item.Caption == u"Drill") {
      Set(item, u"DrZ", z);
      for (oCLine& p : item.CL)
        if (ToUtf8(p.Caption) == caption) {
          p.Value = diameter;
          return true;
        }
      ADD_FAILURE() << "the Drill item has no field captioned \"" << caption << "\"";
      return true;
    }
  ADD_FAILURE() << "no drill to change";
  return true;
}


// "or raise MaxDepth in the post-processor's definition file ISOLathe.pos":
// the file named must be the one the post was loaded from (`loadedFrom`);
// a copy of it, its MaxDepth line raised to the depth the refusal says the
// feed cuts (in millimetres, as the file states it, in an inch drawing
// too), is loaded in its place under the same name.
bool RaiseMaxDepthAsTold(const std::string& why, const std::string& loadedFrom, bool inch,
                         const TCamTempFolder& folder) {
  const std::string words = "or raise MaxDepth in the post-processor's definition file ";
  const size_t at = why.rfind(words);
  if (at == std::string::npos) return false;
  std::string named = why.substr(at + words.size());
  // The refusal ends its sentence after the name.
  if (!named.empty() && named.back() == '.') named.pop_back();
  EXPECT_EQ(named, std::filesystem::path(loadedFrom).filename().string()) << why;
  const double depth = After(why, " cuts ");
  EXPECT_FALSE(std::isnan(depth)) << why;
  const double mm = std::ceil((inch ? depth * 25.4 : depth) * 100 + 1) / 100;
  std::ifstream in(loadedFrom, std::ios::binary);
  std::string pos((std::istreambuf_iterator<char>(in)), {});
  const size_t line = pos.find("\nMaxDepth ");
  EXPECT_NE(line, std::string::npos) << named << " states no MaxDepth";
  if (line == std::string::npos) return true;
  const size_t end = pos.find_first_of("\r\n", line + 1);
  std::ostringstream raised;
  raised << "MaxDepth " << mm;
  pos.replace(line + 1, end - line - 1, raised.str());
  LoadPostProcessorFile(folder.Write(named, pos));
  ParsePostProcessor();
  EXPECT_TRUE(CamData.PosErrors.empty());
  return true;
}
}  // namespace

// A selection from Z84 to Z50 (Ø36) after roughing to an outline with half
// a millimetre on the faces runs into that half millimetre standing on the
// shoulder at Z50, 5.5 high: it is told to come down that face first, a
// selection that starts there, not a roughing pass to Ø46, which its
// outline keeps out of the allowance. Done as told (the selection added on
// the same layer, with the same tool, Start and End as written), the job
// compiles and the interpreter reads it.
TEST(DeepCutAdvice, ASelectionIntoAFaceAllowanceIsToldToComeDownTheFaceFirst) {
  const TCamTempFolder folder;
  nc_cases::LoadShippedPost(folder);
  const nc_cases::CaseDrawing c = nc_cases::OpenCase("selection-face-allowance.dw1", "Three-jaw chuck 160");
  const Generated refused = nc_cases::CompileCase(c);
  ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
  const std::string why = ToUtf8(refused.Result.ErrorText);
  EXPECT_NE(why.find("Item 7, Contour between Z limits: a feed move cuts "), std::string::npos) << why;
  EXPECT_NE(why.find("the move runs into the allowance left in front of the part's face at Z50, which roughing "
                     "passes along the diameters leave standing: add a Contour between Z limits on layer 1, Start 50 "
                     "and End 84, before this item"),
            std::string::npos)
      << why;
  EXPECT_EQ(why.find("roughing pass to"), std::string::npos) << why;
  ASSERT_TRUE(AddSelectionFromTheFace(why, CamData.UserProgram)) << why;
  ASSERT_EQ(CamData.UserProgram.size(), 8u);
  ExpectCompilesAndReads(nc_cases::CompileCase(c), c.Home());
}

// The same saved job with its roughing outline's face drawn 5.5 in front
// of the shoulder (at Z55.5 on layer 2, as the user would draw it), in its
// own unit and turned into inches: the selection runs along Ø36 into an
// allowance thicker than MaxDepth and never comes down the face. Drawn
// nearer, the allowance would still stand 5.5 above the selection's path;
// a selection from the face alone would take it 5.5 thick down the face.
// The one refusal names both; done word for word, the job compiles.
TEST(DeepCutAdvice, ASelectionAlongAThickFaceAllowanceIsToldBothThingsItNeeds) {
  for (const bool inch : {false, true}) {
    SCOPED_TRACE(inch ? "inches" : "millimetres");
    const TCamTempFolder folder;
    nc_cases::LoadShippedPost(folder);
    const nc_cases::CaseDrawing c =
        nc_cases::OpenCase("selection-face-allowance.dw1", "Three-jaw chuck 160", nullptr, inch);
    const double k = inch ? 1 / 25.4 : 1;
    // The outline's face, and the two elements that end on it.
    auto drawFace = [&](double from, double to) {
      int moved = 0;
      for (oLCObjectR& e : c.dc->LCObjects[1])
        for (oMyPoint* p : {&e.StartPoint, &e.EndPoint})
          if (std::fabs(double(p->x) - from) < 1e-9) {
            p->x = to;
            ++moved;
          }
      EXPECT_EQ(moved, 4);
    };
    drawFace(50.5 * k, 55.5 * k);
    const Generated refused = nc_cases::CompileCase(c);
    ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    EXPECT_NE(why.find("Item 7, Contour between Z limits: a feed move cuts "), std::string::npos) << why;
    EXPECT_NE(why.find(", and no move of this item comes down that face: draw the roughing outline's face no further "
                       "from it than MaxDepth, at Z"),
              std::string::npos)
        << why;
    if (!inch) {
      EXPECT_NE(why.find("the feed runs into the allowance left in front of the part's face at Z50, which roughing "
                         "passes along the diameters leave standing, thicker than MaxDepth there, and no move of this "
                         "item comes down that face: draw the roughing outline's face no further from it than "
                         "MaxDepth, at Z55 or nearer, and add a Contour between Z limits on layer 1, Start 50 and End "
                         "84, before this item, whose lead-in comes down that face and takes it, or raise MaxDepth"),
                std::string::npos)
          << why;
    }
    const double face = After(why, "draw the roughing outline's face no further from it than MaxDepth, at Z");
    ASSERT_FALSE(std::isnan(face)) << why;
    drawFace(55.5 * k, face);
    ASSERT_TRUE(AddSelectionFromTheFace(why, CamData.UserProgram)) << why;
    ASSERT_EQ(CamData.UserProgram.size(), 8u);
    ExpectCompilesAndReads(nc_cases::CompileCase(c), c.Home());
  }
}

// Each row is refused, its advice names the item that takes the layer the
// feed takes (not a pass to a level that its outline keeps it out of),
// and done word for word the job compiles and the interpreter reads it.
// In both turning modes and both units.
TEST(DeepCutAdvice, EachAdviceFollowedWordForWordCompiles) {
  // A shaft: Ø36 to a shoulder at Z50, then Ø24 to its end; a disc: a hub
  // r50 at Z25, then the flange at Z19 out to its rim.
  const oLCObject shaft = Polyline({{0, 21}, {0, 18}, {50, 18}, {50, 12}, {100, 12}, {100, 0}, {103, 1}});
  const oLCObject disc = Polyline({{0, 31}, {0, 25}, {50, 25}, {50, 19}, {100, 19}, {103, 20}});
  // Roughing outlines half a millimetre over them, their face allowance on
  // the shoulder (the hub's side) `a` thick.
  auto shaftOutline = [](double a) {
    return Polyline({{0, 21}, {0, 18.5}, {50 + a, 18.5}, {50 + a, 12.5}, {100, 12.5}, {100, 0}, {103, 1}});
  };
  auto discOutline = [](double a) {
    return Polyline({{0, 31}, {0, 25.5}, {50 + a, 25.5}, {50 + a, 19.5}, {100, 19.5}, {103, 20.5}});
  };
  // The passes, then the run on layer 1 (a selection from 99 to 50), or
  // on another layer that draws the part too (every layer but the
  // outline's does).
  auto roughed = [](const char16_t* run, int passes, bool face, double k, int layer = 1) {
    Program p{FromCatalogue(u"Program setup")};
    for (int n = 1; n <= passes; ++n)
      p.push_back(face ? FromCatalogue(u"Facing pass", {{u"StockZ", 30 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}})
                       : FromCatalogue(u"Roughing pass", {{u"StockD", 40 * k}, {u"Pass", n}, {u"Depth", 2.5 * k}}));
    p.push_back(FromCatalogue(run, {{u"Layer", layer}, {u"Tool", 2}}));
    if (String(run) == u"Contour between Z limits") {
      Set(p.back(), u"Start", 99 * k);
      Set(p.back(), u"End", 50 * k);
    }
    return p;
  };
  // A face groove r40..r46, 6 deep, under a roughing outline that passes
  // over it; a blind Ø24 bore whose floor (Z37, faced to the axis) lies 8
  // beyond the Ø16 drill's hole (to Z45), told to drill as deep as the
  // floor, not to rough (or face) to a level.
  const oLCObject grooved =
      Polyline({{0, 31}, {0, 25}, {40, 25}, {40, 19}, {46, 19}, {46, 25}, {100, 25}, {103, 26}});
  const oLCObject flat = Polyline({{0, 31}, {0, 25.5}, {100, 25.5}, {103, 26}});
  const oLCObject outer = Polyline({{0, 30}, {0, 24}, {60, 24}, {65, 30}});
  const oLCObject bore = Polyline({{46, 0}, {37, 0}, {37, 12}, {60, 12}, {63, 10}});
  // The same in a disc r50 × 30: a Ø24 bore to Z10, a Ø16 drill to Z18,
  // the bore finished from the axis out, its lead-in down the drill's hole.
  const oLCObject discFace = Polyline({{0, 31}, {0, 30}, {50, 30}, {53, 31}});
  const oLCObject discBore = Polyline({{2, 33}, {2, 10}, {12, 10}, {12, 30}, {14, 33}});

  enum Advice { Selection, OutlineFace, IntoGroove, Drill, OutlineFaceAndSelection };
  struct Row {
    const char* what;
    bool face;
    double length, top;
    oMyPoint reference;
    oLCObjects layers;
    std::function<Program(double k)> program;
    Advice advice;
    std::string told;         // in millimetres
    double outlineFace = 0;   // the outline's face to move
  };
  const Row rows[] = {
      {"down the shoulder's face, 5.5 in front of it", false, 100, 20, {120, 35}, Layers(shaft, shaftOutline(5.5)),
       [&](double k) { return roughed(u"Contour left to right", 3, false, k); }, OutlineFace,
       "the feed takes at once the allowance left in front of the part's face at Z50, which roughing passes along "
       "the diameters leave standing: draw the roughing outline's face no further from it than MaxDepth, at Z55 or "
       "nearer, or raise MaxDepth",
       55.5},
      // Along Ø24 into the same 5.5 and on up the face: the run takes what
      // a nearer face leaves, measured from its way up the face; no
      // selection is asked for.
      {"right to left along into the 5.5 in front of the shoulder's face and up it", false, 100, 20, {120, 35},
       Layers(shaft, shaftOutline(5.5)), [&](double k) { return roughed(u"Contour right to left", 3, false, k); },
       OutlineFace,
       "the feed takes at once the allowance left in front of the part's face at Z50, which roughing passes along "
       "the diameters leave standing: draw the roughing outline's face no further from it than MaxDepth, at Z55 or "
       "nearer, or raise MaxDepth",
       55.5},
      {"a selection along into the half millimetre on the shoulder's face", false, 100, 20, {120, 35},
       Layers(shaft, shaftOutline(0.5)), [&](double k) { return roughed(u"Contour between Z limits", 3, false, k); },
       Selection,
       "the move runs into the allowance left in front of the part's face at Z50, which roughing passes along the "
       "diameters leave standing: add a Contour between Z limits on layer 1, Start 50 and End 99, before this item"},
      {"down the hub's side, 5.5 beside it, face turning", true, 100, 30, {120, 50}, Layers(disc, discOutline(5.5)),
       [&](double k) { return roughed(u"Contour left to right", 5, true, k); }, OutlineFace,
       "the feed takes at once the allowance left in front of the part's face at diameter 100, which facing passes "
       "along the faces leave standing: draw the roughing outline's face no further from it than MaxDepth, at "
       "diameter 110 (a radius of 55 in the layer's drawing) or nearer, or raise MaxDepth",
       55.5},
      {"a selection on layer 3 along into the half millimetre on the hub's side, face turning", true, 100, 30,
       {120, 50}, Layers(disc, discOutline(0.5)),
       [&](double k) { return roughed(u"Contour between Z limits", 5, true, k, 3); }, Selection,
       "the move runs into the allowance left in front of the part's face at diameter 100, which facing passes "
       "along the faces leave standing: add a Contour between Z limits on layer 3, Start 50 and End 99, before this "
       "item"},
      // A selection along into 5.5 in front of the face, which it never
      // comes down: a thinner allowance alone leaves it 6.5 high to take
      // along the profile, a selection from the face alone takes 5.5 down
      // it. It is told both at once.
      {"a selection along into the 5.5 in front of the shoulder's face", false, 100, 20, {120, 35},
       Layers(shaft, shaftOutline(5.5)), [&](double k) { return roughed(u"Contour between Z limits", 3, false, k); },
       OutlineFaceAndSelection,
       "the feed runs into the allowance left in front of the part's face at Z50, which roughing passes along the "
       "diameters leave standing, thicker than MaxDepth there, and no move of this item comes down that face: draw "
       "the roughing outline's face no further from it than MaxDepth, at Z55 or nearer, and add a Contour between Z "
       "limits on layer 1, Start 50 and End 99, before this item, whose lead-in comes down that face and takes it, or "
       "raise MaxDepth",
       55.5},
      {"a selection on layer 3 along into the 5.5 beside the hub's side, face turning", true, 100, 30, {120, 50},
       Layers(disc, discOutline(5.5)),
       [&](double k) { return roughed(u"Contour between Z limits", 5, true, k, 3); }, OutlineFaceAndSelection,
       "the feed runs into the allowance left in front of the part's face at diameter 100, which facing passes along "
       "the faces leave standing, thicker than MaxDepth there, and no move of this item comes down that face: draw "
       "the roughing outline's face no further from it than MaxDepth, at diameter 110 (a radius of 55 in the "
       "layer's drawing) or nearer, and add a Contour between Z limits on layer 3, Start 50 and End 99, before this "
       "item",
       55.5},
      {"down into a face groove 6 deep, face turning", true, 100, 30, {120, 50}, Layers(grooved, flat),
       [&](double k) { return roughed(u"Contour left to right", 2, true, k); }, IntoGroove,
       "the feed goes down into the groove between diameter 80 and 92, which the roughing outline passes over and "
       "facing passes along it leave standing: draw the roughing outline down into it, at Z24 or lower, and face "
       "down to it (each pass no deeper than MaxDepth), or raise MaxDepth"},
      {"a blind bore 8 beyond the Ø16 drill's hole", false, 60, 25, {130, 30}, Layers(outer, bore),
       [](double k) {
         return Program{FromCatalogue(u"Contour right to left", {{u"Layer", 1}}),
                        FromCatalogue(u"Drill", {{u"DrR", 62 * k}, {u"DrZ", 45 * k}, {u"DrD", 16 * k}, {u"Peck", 3 * k}}),
                        FromCatalogue(u"Contour left to right", {{u"Layer", 2}, {u"Tool", 2}})};
       },
       Drill,
       "the part has a bore there, Ø24 at Z37, and the stock's hole, Ø16, ends at Z45: drill it deeper (the Drill "
       "item, to Z37 or deeper, its Drill diameter at least Ø14 and below Ø24), or raise MaxDepth"},
      {"a disc's blind bore 8 beyond the Ø16 drill's hole, face turning", true, 50, 30, {70, 50},
       Layers(discFace, discBore),
       [](double k) {
         return Program{FromCatalogue(u"Drill", {{u"DrR", 32 * k}, {u"DrZ", 18 * k}, {u"DrD", 16 * k}, {u"Peck", 3 * k}}),
                        FromCatalogue(u"Contour left to right", {{u"Layer", 2}, {u"Tool", 2}})};
       },
       Drill,
       "the part has a bore there, Ø24 at Z10, and the stock's hole, Ø16, ends at Z18: drill it deeper (the Drill "
       "item, to Z10 or deeper, its Drill diameter at least Ø14 and below Ø24), or raise MaxDepth"},
  };
  // Each row on its own: one whose advice fails goes on to the next.
  auto check = [&](const Row& row, bool inch) {
    LoadDefaultPost();
    Job job{row.face, inch, row.length, row.top, row.reference, row.layers, {}};
    job.program = row.program(job.K());
    const Generated refused = job.Compile();
    ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
    const std::string why = ToUtf8(refused.Result.ErrorText);
    if (!inch) {
      EXPECT_NE(why.find(row.told), std::string::npos) << why;
    }
    EXPECT_EQ(why.find("add a roughing pass to"), std::string::npos) << why;
    EXPECT_EQ(why.find("add a facing pass to"), std::string::npos) << why;
    bool followed = false;
    switch (row.advice) {
      case Selection: followed = AddSelectionFromTheFace(why, job.program); break;
      case OutlineFace: followed = MoveTheOutlinesFace(why, job, 2, row.outlineFace); break;
      case IntoGroove: followed = DrawTheOutlineIntoTheGroove(why, job, 2); break;
      case Drill: followed = DrillAsTold(why, job.program); break;
      case OutlineFaceAndSelection:
        followed = MoveTheOutlinesFace(why, job, 2, row.outlineFace) && AddSelectionFromTheFace(why, job.program);
        break;
    }
    ASSERT_TRUE(followed) << why;
    ExpectCompilesAndReads(job.Compile(), job.Home());
    // Or, as the refusal offers, the same job under the post-processor's
    // definition file it names, with MaxDepth raised there.
    {
      const TCamTempFolder folder;
      Job raised{row.face, inch, row.length, row.top, row.reference, row.layers, row.program(job.K())};
      ASSERT_TRUE(RaiseMaxDepthAsTold(why, KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", inch, folder))
          << why;
      ExpectCompilesAndReads(raised.Compile(), raised.Home());
      LoadDefaultPost();
    }
    // Where it is told two things, each alone does not do.
    if (row.advice == OutlineFaceAndSelection) {
      Job faceOnly{row.face, inch, row.length, row.top, row.reference, row.layers, row.program(job.K())};
      ASSERT_TRUE(MoveTheOutlinesFace(why, faceOnly, 2, row.outlineFace));
      EXPECT_FALSE(faceOnly.Compile().Result.Complete) << "the outline's face alone";
      Job selectionOnly{row.face, inch, row.length, row.top, row.reference, row.layers, row.program(job.K())};
      ASSERT_TRUE(AddSelectionFromTheFace(why, selectionOnly.program));
      EXPECT_FALSE(selectionOnly.Compile().Result.Complete) << "the selection alone";
    }
  };
  for (const Row& row : rows)
    for (const bool inch : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : ""));
      check(row, inch);
    }
}

// A contour 7 deep under the bar (Ø26 on Ø40; in face turning Z13 on a
// disc 20 thick) is told to rough (or face) first, or to raise MaxDepth in
// the post-processor's definition file it names: that file, with MaxDepth
// raised there to the depth told, compiles the job. In both units, with
// the built-in texts, the shipped English ones, and a messages file
// written before the advice named the file (its text of these messages
// takes one part fewer): that text gives way to the built-in one, which
// names the file, rather than leave the user guessing where MaxDepth is.
TEST(DeepCutAdvice, RaisingMaxDepthInThePostFileNamedCompiles) {
  const TMessagesFileKept kept;
  const oLCObject deep = Polyline({{0, 25}, {0, 13}, {100, 13}, {105, 25}});
  struct Row {
    const char* what;
    bool face;
    oMyPoint reference;
    std::string told;   // in millimetres
  };
  const Row rows[] = {
      {"a shaft", false, {120, 35}, "add a roughing pass to Ø36 first, or raise MaxDepth in the post-processor's "
                                    "definition file ISOLathe.pos."},
      {"a disc, face turning", true, {120, 40}, "add a facing pass to Z18 first, or raise MaxDepth in the "
                                                "post-processor's definition file ISOLathe.pos."},
  };
  for (const Row& row : rows)
    for (const bool inch : {false, true})
      for (const int texts : {0, 1, 2}) {
        SCOPED_TRACE(std::string(row.what) + (inch ? ", inches" : "") +
                     (texts == 1 ? ", shipped texts" : texts == 2 ? ", an older messages file" : ""));
        const TCamTempFolder folder;
        SetMessagesFile(texts == 1 ? FromUtf8(KESTRANE_SOURCE_DIR "/program/System/Localization/English/messages.msg")
                        : texts == 2
                            ? folder.Write("messages.msg", "[Messages]\nMessage380=zuerst auf %s schruppen, oder "
                                                           "MaxDepth erh\xC3\xB6hen\nMessage381=zuerst auf Z%s plandrehen, "
                                                           "oder MaxDepth erh\xC3\xB6hen\n")
                            : String());
        LoadDefaultPost();
        Job job{row.face, inch, 100, 20, row.reference, Layers(deep), {FromCatalogue(u"Contour left to right")}};
        const Generated refused = job.Compile();
        ASSERT_FALSE(refused.Result.Complete) << Listing(refused.Lines);
        const std::string why = ToUtf8(refused.Result.ErrorText);
        if (!inch) {
          EXPECT_NE(why.find(row.told), std::string::npos) << why;
        }
        ASSERT_TRUE(RaiseMaxDepthAsTold(why, KESTRANE_SOURCE_DIR "/program/Debug/ISOLathe/ISOLathe.pos", inch, folder))
            << why;
        ExpectCompilesAndReads(job.Compile(), job.Home());
        LoadDefaultPost();
      }
}
