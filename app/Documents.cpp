#include "app/Documents.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "cam/UserPrograms.h"
#include "classlib/FileSys.h"
#include "core/FileCheck.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawFile.h"
#include "drawing/DrawCurve.h"
#include "platform/AtomicFile.h"

void TRecentFiles::AddNewHittedFile(const String& Path) {
  for (size_t i = Files.size() - 1; i > 0; --i) Files[i] = Files[i - 1];
  Files[0] = Path;
}

Integer TRecentFiles::GetHittedIndexByName(const String& Path) const {
  for (size_t i = 0; i < Files.size(); ++i)
    if (Files[i] == Path) return static_cast<Integer>(i + 1);
  return 1;
}

void TRecentFiles::MoveHittedToFirst(Integer Position) {
  if (Position <= 1 || Position > static_cast<Integer>(Files.size())) return;
  String moved = Files[static_cast<size_t>(Position - 1)];
  for (size_t i = static_cast<size_t>(Position - 1); i > 0; --i) Files[i] = Files[i - 1];
  Files[0] = moved;
}

void TRecentFiles::RemoveDuplicitOpens() {
  std::array<String, 10> kept;
  size_t n = 0;
  for (const String& f : Files) {
    if (f.empty()) continue;
    bool seen = false;
    for (size_t i = 0; i < n; ++i) seen = seen || kept[i] == f;
    if (!seen) kept[n++] = f;
  }
  Files = kept;
}

std::unique_ptr<TDrawCurve> LoadDrawing(TDrawSetup& Setup, const String& Path, Integer ClientWidth,
                                        Integer ClientHeight) {
  auto dc = std::make_unique<TDrawCurve>(&Setup, nullptr, 300, 100, ClientWidth, ClientHeight, false, 0);
  dc->RBTest = true;
  bool inch = false;
  dc->LoadFromFile(Path, inch);
  dc->HoldProgramsOf(Path);
  // A save killed in this folder left its temporary file behind; the user
  // who opens the drawing again need not save first to be rid of it.
  RemoveStaleTemporaries(ExtractFileDir(Path));
  if (inch && !Setup.Inch) dc->InchToMM();
  if (!inch && Setup.Inch) dc->MMToInch();
  if (dc->Layers[0] >= 1 && dc->Layers[0] <= 10) dc->Layer = static_cast<Byte>(dc->Layers[0]);
  const oLCObject& layer = dc->LCObjects[static_cast<size_t>(dc->Layer - 1)];
  if (layer.size() >= 2) {
    dc->LeftReal = layer[1].StartPoint;
    dc->RightReal = layer[layer.size() - 2].EndPoint;
  }
  dc->LeftPointReal = dc->LeftReal;
  dc->RightPointReal = dc->RightReal;
  dc->SetScale();
  dc->Left = dc->SizeToPixel(dc->LeftReal);
  dc->Right = dc->SizeToPixel(dc->RightReal);
  return dc;
}

String ChainBreaksText(const std::vector<TChainBreak>& Breaks, bool Face) {
  const auto z = [Face](const oMyPoint& p) { return FloatToText(250, static_cast<double>(Face ? p.y : p.x)); };
  const auto x = [Face](const oMyPoint& p) { return FloatToText(250, static_cast<double>(Face ? p.x : p.y)); };
  String text;
  for (size_t i = 0; i < Breaks.size();) {
    const TChainBreak& b = Breaks[i];
    size_t next = i + 1;
    while (next < Breaks.size() && Breaks[next].Layer == b.Layer) ++next;
    if (!text.empty()) text += u"\n";
    text += FormatMessageOr(975, u"Layer %d is not one chain: it breaks between Z %s, X %s and Z %s, X %s.",
                            {b.Layer, z(b.From), x(b.From), z(b.To), x(b.To)});
    if (next - i > 1)
      text += u" " + FormatMessageOr(976, u"More breaks in this layer: %d.", {static_cast<Integer>(next - i - 1)});
    i = next;
  }
  return text;
}

String DamagedProgramsText(const TDrawCurve& Drawing, const String& Path) {
  String text;
  std::vector<TProgramDamage> found = ProgramDamages(Drawing.HeldPrograms);
  // A program whose sections are whole may still hold a value that is not
  // what was written: the reader of the CAM centre tells it by its line. A
  // program told damaged above is told once.
  if (!Drawing.HeldPrograms.empty()) {
    try {
      for (TProgramDamage& d : UserProgFaults(Path))
        if (std::none_of(found.begin(), found.end(), [&](const TProgramDamage& f) { return f.Program == d.Program; }))
          found.push_back(std::move(d));
    } catch (const Exception&) {
      // The file was read a moment ago; one that cannot be read again is
      // told when the CAM centre reads it.
    }
  }
  for (const TProgramDamage& d : found) {
    text += text.empty() ? String() : String(u"\n");
    text += d.Program.empty()
                ? FormatMessageOr(956, u"The CAM programs of the drawing \"%s\" are damaged: %s.", {Path, d.Why})
                : FormatMessageOr(955, u"The CAM program \"%s\" of the drawing \"%s\" is damaged: %s.",
                                  {ShownInput(d.Program), Path, d.Why});
  }
  if (!text.empty())
    text += u"\n" + MessageOr(957, u"The drawing opened; a damaged program is not compiled until it is mended in "
                                    u"the CAM centre and saved again, and the whole programs stay as they are.");
  return text;
}

String MakeUniqueDrawingName(const String& Folder, const String& Base, const String& Ext,
                             const std::function<bool(const String&)>& IsOpen) {
  String folder = IncludeTrailingPathDelimiter(Folder);
  for (Integer n = 1;; ++n) {
    String name = Base + IntToStr(n) + Ext;
    if (!FileExists(folder + name) && !(IsOpen && IsOpen(folder + name))) return name;
  }
}

bool IsDrawingFile(const String& Path) {
  // Only the start of a regular file is looked at: a pipe would wait for a
  // writer and a device, or a file without a line end, would be read whole.
  if (!IsRegularFile(Path)) return false;
  std::ifstream f(ToUtf8(Path), std::ios::binary);
  char head[64];
  f.read(head, sizeof head);
  std::string line(head, static_cast<size_t>(f.gcount()));
  // As the reader takes it: a UTF-8 mark an editor put in front is no part
  // of the drawing, and a line may end in CR LF, LF or CR alone.
  if (line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
  line = line.substr(0, line.find_first_of("\r\n"));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return line == "[COMMON]";
}

bool IsUntouchedPlaceholder(const String& Path) {
  // Its content alone proves nothing: another program may have written a
  // file of its own under that name since.
  return FileExists(Path) && !IsDrawingFile(Path) && platform::IsAsThisProcessLeftIt(ToUtf8(Path));
}

String SaveDrawingAs(TDrawCurve& Drawing, const String& OldPath, const String& NewPath, bool NeverSaved) {
  // Only the programs are taken from the old file, never the file itself:
  // the drawing reaches the new name even when the old file went bad.
  const bool provisional = NeverSaved && IsUntouchedPlaceholder(OldPath);
  const String warning = Drawing.SaveDocument(NewPath, OldPath);
  // A placeholder whose programs could not be carried stays where it is.
  if (provisional && warning.empty()) DeleteFile(OldPath);
  return warning;
}
