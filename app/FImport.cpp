#include "app/FImport.h"

#include <algorithm>
#include <cmath>

#include "app/FMain.h"
#include "classlib/FileSys.h"
#include "core/Enviroment.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "core/Units.h"
#include "drawing/DrawCurve.h"
#include "drawing/DrawSetup.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

TFImport* FImport = nullptr;

namespace {

// An object's start Z as the chaining sees it.
Extended StartZ(const oDXFObject& o) { return o.Typ == 0 ? o.StartX : o.LevyKrajniX; }

// Start Z in steps of 0.0001, the resolution the kept objects are rounded to.
Int64 ZKey(Extended z) { return static_cast<Int64>(std::nearbyint(static_cast<double>(z) * 10000.0)); }

// The chaining's rule: the difference, rounded to 4 decimals through text,
// and its absolute value rounded again, is at most twice 0.009.
bool StartsAt(Extended startZ, Extended z) {
  double d = TextToFloat(FloatToText(4, static_cast<double>(startZ - z)));
  double a = TextToFloat(FloatToText(4, std::fabs(d)));
  return a - 0.009 <= 0.009;
}

// How many objects the filter handles between two looks at the window
// system's messages: often enough to keep the window painted, rarely enough
// not to cost more than the filtering itself.
constexpr size_t kObjectsPerMessagePump = 256;

oLCObjectR LineElement(Extended x1, Extended y1, Extended x2, Extended y2) {
  oLCObjectR e;
  e.ObjType = 0;
  e.StartPoint = {x1, y1};
  e.EndPoint = {x2, y2};
  e.Center = {0, 0};
  e.Radius = 0;
  e.Speed = -1;
  e.Feed = -1;
  e.ThreeD = 0;
  return e;
}

}  // namespace

void TFImport::CreateComponents() {
  SetName(u"FImport");
  SetCaption(u"Import...v 1.0 from DXF R14");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(150);

  Label1 = CreateObject<TLabel>(this);
  Label1->SetName(u"Label1");
  Label1->SetParent(this);
  Label1->SetCaption(u"File:");
  Label1->SetBounds(10, 14, 40, 20);
  FileEdt = CreateObject<TEdit>(this);
  FileEdt->SetName(u"FileEdt");
  FileEdt->SetParent(this);
  FileEdt->SetBounds(50, 10, 320, 24);
  FileEdt->OnKeyPress = [this](TObject*, Char& Key) { FileEdtKeyPress(Key); };
  SpeedButton1 = CreateObject<TSpeedButton>(this);
  SpeedButton1->SetName(u"SpeedButton1");
  SpeedButton1->SetParent(this);
  SpeedButton1->SetCaption(u"...");
  SpeedButton1->SetBounds(378, 10, 30, 24);
  SpeedButton1->OnClick = [this](TObject*) { SpeedButton1Click(); };
  pb = CreateObject<TProgressBar>(this);
  pb->SetName(u"pb");
  pb->SetParent(this);
  pb->SetBounds(10, 45, 398, 18);
  InfoLbl = CreateObject<TLabel>(this);
  InfoLbl->SetName(u"InfoLbl");
  InfoLbl->SetParent(this);
  InfoLbl->SetCaption(String());
  InfoLbl->SetBounds(10, 72, 398, 20);
  ImportBtn = CreateObject<TAdvGlowButton>(this);
  ImportBtn->SetName(u"ImportBtn");
  ImportBtn->SetParent(this);
  ImportBtn->SetCaption(u"Import");
  ImportBtn->SetBounds(230, 110, 85, 28);
  ImportBtn->OnClick = [this](TObject*) { ImportBtnClick(); };
  StornoBtn = CreateObject<TAdvGlowButton>(this);
  StornoBtn->SetName(u"StornoBtn");
  StornoBtn->SetParent(this);
  StornoBtn->SetCaption(u"Cancel");
  StornoBtn->SetBounds(323, 110, 85, 28);
  StornoBtn->OnClick = [this](TObject*) { StornoBtnClick(); };
  od = CreateObject<TOpenDialog>(this);
  od->SetName(u"od");
  od->SetDefaultExt(u"*.dxf");
  od->SetFilter(u"DXF files (*.dxf)|*.dxf|All files (*.*)|*.*");
  od->SetOptions(TOpenOptions{ofHideReadOnly, ofPathMustExist, ofFileMustExist, ofEnableSizing});

  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, Word& Key, TShiftState) { FormKeyDown(Key); };
  OnShow = [this](TObject*) { FormShow(); };
}

void TFImport::FormShow() {
  if (FMain) ImportFormTexts(this, LanguageFolder(FMain->Enviroment) + Name() + u".frm");
  pb->SetPosition(0);
  InfoLbl->SetCaption(String());
}

void TFImport::SpeedButton1Click() {
  if (FMain) od->SetInitialDir(FMain->Enviroment.DrawingsFolder);
  if (od->Execute()) FileEdt->SetText(od->FileName());
}

void TFImport::FileEdtKeyPress(Char& Key) {
  if (Key == 13) {
    Key = 0;
    SpeedButton1Click();
  }
}

void TFImport::StornoBtnClick() { SetModalResult(mrCancel); }

void TFImport::FormKeyDown(Word& Key) {
  // Not while an import runs: the dialog is disabled then and its result
  // belongs to the import.
  if (Key == VK_ESCAPE && Enabled()) {
    Key = 0;
    StornoBtnClick();
  }
}

void TFImport::Tell(const String& Text, UINT Icon) {
  // Once the dialog has closed, the box stands over the main window.
  const HWND owner = Visible() || !FMain ? Handle() : FMain->Handle();
  MessageBox(owner, Text, MessageOr(3, u"Kestrane"), MB_OK | Icon);
}

void TFImport::TellReport() {
  if (Report.empty()) return;
  const String text = Report;
  Report.clear();
  Tell(text, ReportIcon);
}

String TFImport::LeftOutText() const {
  String lines;
  const auto add = [&lines](const String& kind, Integer count) {
    if (count > 0) lines += u"\n  " + kind + u": " + IntToStr(count);
  };
  for (const oDXFSkipped& s : DXF.Skipped) add(s.Kind, s.Count);
  struct Why {
    TDropReason reason;
    const char16_t* kind;
    Integer message;
    const char16_t* fallback;
  };
  static const Why whys[] = {{drPoint, u"LINE", 67, u"a point, no length"},
                             {drVertical, u"LINE", 66, u"vertical"},
                             {drLeftOfZero, u"LINE", 68, u"left of Z 0"},
                             {drLineBelow, u"LINE", 69, u"below the axis"},
                             {drArcPoint, u"ARC", 268, u"a point, radius 0"},
                             {drArcNegative, u"ARC", 452, u"a radius below 0"},
                             {drArcBelow, u"ARC", 69, u"below the axis"},
                             {drArcTurnsBack, u"ARC", 71, u"runs back along Z"}};
  for (const Why& w : whys) add(String(w.kind) + u" (" + MessageOr(w.message, w.fallback) + u")", Dropped[w.reason]);
  if (lines.empty()) return lines;
  return MessageOr(63, u"Not imported:") + lines;
}

namespace {

// Why the filter drops an object as read, or drCount when it keeps it. A
// kept line is turned to run from the smaller Z; an arc gets its end points
// and the drawing's sign of its radius.
TFImport::TDropReason DropReason(oDXFObject& o) {
  if (o.Typ == 0) {
    const bool alongHeight = std::fabs(o.StartX - o.EndX) < 0.0001L || o.StartX == o.EndX;
    if (alongHeight && (std::fabs(o.StartY - o.EndY) < 0.0001L || o.StartY == o.EndY)) return TFImport::drPoint;
    if (alongHeight) return TFImport::drVertical;
    if (o.StartX < 0 || o.EndX < 0) return TFImport::drLeftOfZero;
    if (!(o.StartY >= 0 && o.EndY >= 0)) return TFImport::drLineBelow;
    if (o.StartX > o.EndX) {
      std::swap(o.StartX, o.EndX);
      std::swap(o.StartY, o.EndY);
    }
    return TFImport::drCount;
  }
  // As with a line of no length, within the fourth decimal the file's
  // numbers have: an arc of no radius is a point, never a profile element.
  if (std::fabs(o.Radius) < 0.0001L) return TFImport::drArcPoint;
  // Read as it stands, the sign would turn the arc the other way in the
  // drawing, between the ends of its mirror image; which arc the file meant
  // nobody can tell.
  if (o.Radius < 0) return TFImport::drArcNegative;
  if (!(o.CenterY + o.Radius > 0)) return TFImport::drArcBelow;
  CompleteDxfArc(o);
  if (!(o.LevyKrajniY >= 0 && o.PravyKrajniY >= 0)) return TFImport::drArcBelow;
  // An upper arc whose end lies below its centre passes the leftmost point
  // of its circle, a lower one whose ends both lie above it the rightmost:
  // either way it turns back along Z.
  const Extended m = std::min(o.LevyKrajniY, o.PravyKrajniY);
  if (!(o.Radius > 0 ? o.CenterY <= m : o.CenterY >= m)) return TFImport::drArcTurnsBack;
  return TFImport::drCount;
}

}  // namespace

void TFImport::FilterImportedObjects() {
  oDXFObjects& all = DXF.Objects;
  pb->SetMax(all.empty() ? 0 : static_cast<Integer>(all.size() - 1));
  pb->SetPosition(0);
  DXF.KeptObjects.reserve(all.size());
  std::fill(std::begin(Dropped), std::end(Dropped), 0);
  FVerticals.clear();
  for (size_t i = 0; i < all.size(); ++i) {
    if (i % kObjectsPerMessagePump == 0) {
      pb->SetPosition(static_cast<Integer>(i));
      Application->ProcessMessages();
    }
    const TDropReason why = DropReason(all[i]);
    if (why == drCount)
      DXF.KeptObjects.push_back(RoundDxfObject(all[i]));
    else
      ++Dropped[why];
    if (why == drVertical) {
      const oDXFObject& o = all[i];
      FVerticals.push_back({o.StartX, std::min(o.StartY, o.EndY), std::max(o.StartY, o.EndY)});
    }
  }
  pb->SetPosition(pb->Max());
}

void TFImport::CountShouldersIn(const oLCObject& Layer) {
  // Within the slack the chaining allows between two elements.
  constexpr Extended slack = 0.02L;
  for (const TVertical& v : FVerticals)
    for (size_t i = 1; i + 1 < Layer.size(); ++i) {
      const oMyPoint& a = Layer[i].EndPoint;
      const oMyPoint& b = Layer[i + 1].StartPoint;
      if (std::fabs(a.x - v.Z) <= slack && std::min(a.y, b.y) <= v.Low + slack &&
          std::max(a.y, b.y) >= v.High - slack) {
        --Dropped[drVertical];
        break;
      }
    }
}

std::vector<TChainBreak> TFImport::UndrawnSteps(const oLCObject& Layer) const {
  // Within the slack the chaining allows between two elements.
  constexpr Extended slack = 0.02L;
  std::vector<TChainBreak> out;
  for (size_t i = 1; i + 2 < Layer.size(); ++i) {
    const oMyPoint& a = Layer[i].EndPoint;
    const oMyPoint& b = Layer[i + 1].StartPoint;
    if (std::fabs(a.y - b.y) <= slack) continue;
    // The file's vertical lines at this Z, lowest first, must cover the
    // step between them.
    std::vector<TVertical> here;
    for (const TVertical& v : FVerticals)
      if (std::fabs(v.Z - a.x) <= slack) here.push_back(v);
    std::sort(here.begin(), here.end(), [](const TVertical& p, const TVertical& q) { return p.Low < q.Low; });
    Extended reached = std::min(a.y, b.y);
    for (const TVertical& v : here)
      if (v.Low <= reached + slack) reached = std::max(reached, v.High);
    if (reached < std::max(a.y, b.y) - slack) out.push_back({1, a, b});
  }
  return out;
}

void TFImport::IndexKeptObjects() {
  FByStart.clear();
  for (size_t i = 0; i < DXF.KeptObjects.size(); ++i)
    FByStart[ZKey(StartZ(DXF.KeptObjects[i]))].Indices.push_back(static_cast<Integer>(i));
}

Integer TFImport::FindNextConnectedObject() {
  // Every object of a bucket has the same start Z (the kept objects are
  // rounded to 4 decimals), so the bucket's first object not chained yet
  // answers for all of them; the lowest index of the matching buckets is
  // the first match in list order.
  const Int64 key = ZKey(CurrentZ);
  constexpr Int64 reach = 181;  // 0.018 and a step of rounding slack
  Integer found = -1;
  TBucket* from = nullptr;
  for (auto it = FByStart.lower_bound(key - reach); it != FByStart.end() && it->first <= key + reach; ++it) {
    TBucket& b = it->second;
    if (b.Next >= b.Indices.size()) continue;
    const Integer i = b.Indices[b.Next];
    if ((found < 0 || i < found) && StartsAt(StartZ(DXF.KeptObjects[static_cast<size_t>(i)]), CurrentZ)) {
      found = i;
      from = &b;
    }
  }
  if (found < 0) return -1;
  ++from->Next;
  oDXFObject& o = DXF.KeptObjects[static_cast<size_t>(found)];
  if (StartZ(o) != CurrentZ) (o.Typ == 0 ? o.StartX : o.LevyKrajniX) = CurrentZ;
  return found;
}

void TFImport::ImportBtnClick() {
  const String name = FileEdt->Text();
  if (name.empty()) return;
  if (const String why = WhyNoFile(name); !why.empty()) {
    Tell(u"\"" + name + u"\" " + why, MB_ICONWARNING);
    return;
  }
  // Messages are let through while the import works: nothing of the dialog
  // may start a second import meanwhile.
  Report.clear();
  SetEnabled(false);
  try {
    Import();
  } catch (Exception& e) {
    SetEnabled(true);
    InfoLbl->SetCaption(String());
    Report.clear();
    Tell(e.Message(), MB_ICONWARNING);
    return;
  } catch (...) {
    SetEnabled(true);
    throw;
  }
  SetEnabled(true);
  // A dialog that stays tells at once. One that closes tells once it is
  // gone (its opener calls TellReport): the box would otherwise stand over
  // a main window that cannot yet show the imported drawing in front.
  if (!FormState().Contains(fsModal) || ModalResult() == mrNone) TellReport();
}

void TFImport::Import() {
  Incomplete = false;
  ReadDxfFile(DXF, FileEdt->Text());
  InfoLbl->SetCaption(GetMessageText(60));
  DXF.KeptObjects.clear();
  FilterImportedObjects();
  if (DXF.KeptObjects.empty() || !FMain) {
    // The dialog stays for another file, and the user learns why nothing
    // came of this one.
    InfoLbl->SetCaption(String());
    Report = MessageOr(64, u"Nothing in this file can be imported.");
    const String leftOut = LeftOutText();
    if (!leftOut.empty()) Report += u"\n\n" + leftOut;
    ReportIcon = MB_ICONWARNING;
    return;
  }
  Extended maxZ = 0, maxH = 0;
  ProfileStartZ = StartZ(DXF.KeptObjects.front());
  for (const oDXFObject& o : DXF.KeptObjects) {
    ProfileStartZ = std::min(ProfileStartZ, StartZ(o));
    maxZ = std::max(maxZ, o.Typ == 0 ? o.EndX : o.PravyKrajniX);
    maxH = std::max(maxH, o.Typ == 0 ? o.EndY : o.PravyKrajniY);
  }
  const bool inch = FMain->Enviroment.Units;
  const Extended toMM = inch ? MillimetresPerInch : 1;
  const Extended w = inch ? maxZ * MillimetresPerInch : maxZ + 0.4L;
  // The heights are radii; the drawing takes the stock's diameter. The
  // stock encloses the profile with the margin the length gets.
  const Extended h = 2 * maxH * toMM + 0.8L;
  TFCADMain* win = FMain->CreateNewChild(static_cast<double>(w), static_cast<double>(h));
  if (!win || !win->DC) return;
  TDrawCurve& dc = *win->DC;
  const Extended surface = dc.WHCad.height / 2;

  CurrentZ = 0;
  CurrentY = 0;
  oLCObject& layer = dc.LCObjects[0];
  layer.resize(1);
  layer.reserve(DXF.KeptObjects.size() + 3);
  IndexKeptObjects();
  for (;;) {
    const Integer i = FindNextConnectedObject();
    if (i < 0) break;
    const oDXFObject& o = DXF.KeptObjects[static_cast<size_t>(i)];
    oLCObjectR e;
    if (o.Typ == 0) {
      e = LineElement(o.StartX, o.StartY, o.EndX, o.EndY);
    } else {
      e = LineElement(o.LevyKrajniX, o.LevyKrajniY, o.PravyKrajniX, o.PravyKrajniY);
      e.ObjType = o.Typ;
      e.Center = {o.CenterX, o.CenterY};
      e.Radius = o.Radius;
    }
    layer.push_back(e);
    CurrentZ = e.EndPoint.x;
    CurrentY = e.EndPoint.y;
  }
  // A shoulder the profile steps along at one Z is in the drawing, though
  // not as a line of its own: it is not told as left out.
  CountShouldersIn(layer);
  Incomplete = static_cast<Integer>(layer.size()) - 1 < static_cast<Integer>(DXF.KeptObjects.size()) - 2;
  // Nothing chained: the file's profile does not start where a profile
  // starts, and the drawing holds none of it, however few objects were kept.
  const bool noneChained = layer.size() == 1;
  oMyPoint last = layer.back().EndPoint;
  if (last.x < dc.WHCad.width) {
    layer.push_back(LineElement(last.x, last.y, dc.WHCad.width, surface));
    last = layer.back().EndPoint;
  }
  layer.push_back(LineElement(last.x, last.y, dc.WHCad.width + 20, surface + 20));
  oLCObjectR& first = layer[0];
  first.EndPoint = layer[1].StartPoint;
  first.ObjType = 0;
  first.Speed = -1;
  first.Feed = -1;
  first.ThreeD = 0;
  // The ten layers share the approach points: every layer takes the
  // imported profile's, and the markers stand on them, so that each
  // approach line ends at its marker and the points window shows them.
  for (oLCObject& other : dc.LCObjects)
    if (&other != &layer && !other.empty()) {
      other.front().StartPoint = first.StartPoint;
      other.back().EndPoint = layer.back().EndPoint;
    }
  dc.Knife[0] = dc.SizeToPixel(first.StartPoint);
  dc.Knife[1] = dc.SizeToPixel(layer.back().EndPoint);
  dc.LeftReal = layer[1].StartPoint;
  dc.RightReal = layer[1].EndPoint;
  dc.LeftPointReal = dc.LeftReal;
  dc.RightPointReal = dc.RightReal;
  dc.DrawProduct();
  win->ShowPicture();
  // The imported profile is the drawing's first undo step.
  win->SaveNextStep();
  FMain->DrawingPointsMoved(win);
  SetModalResult(mrOk);
  // Entities of kinds the import does not take are told, so that a profile
  // drawn as a polyline does not end without a word where it began; so are
  // the lines and arcs the profile rules dropped (end faces down to the
  // axis, parts below it), so that a drawing that lacks them is explained.
  const String leftOut = LeftOutText();
  if (Incomplete || noneChained) {
    Report = u"Unable to import file properly!\r\r";
    if (noneChained)
      Report += MessageOr(72, u"A profile must start at Z 0; the profile in this file starts at Z") + u" " +
                FloatToText(4, static_cast<double>(ProfileStartZ)) + u".";
    else
      Report += u"Next object expected at Z: " + FloatToText(4, static_cast<double>(CurrentZ)) + u", Y: " +
                FloatToText(4, static_cast<double>(CurrentY));
    if (!leftOut.empty()) Report += u"\r\r" + leftOut;
    ReportIcon = 0;
  } else if (!leftOut.empty()) {
    Report = leftOut;
    ReportIcon = MB_ICONINFORMATION;
  }
  if (const String steps = ChainBreaksText(UndrawnSteps(layer), false); !steps.empty()) {
    // A gap in the profile weighs more than what was left out; the fixed
    // box of an import that stopped keeps its own look.
    if (Report.empty() || ReportIcon == MB_ICONINFORMATION) ReportIcon = MB_ICONWARNING;
    Report += (Report.empty() ? String() : String(u"\n\n")) + steps;
  }
}
