#include "core/Placement.h"

#include <algorithm>

#include "classlib/FileSys.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "core/Enviroment.h"
#include "core/Language.h"

namespace {

bool IsMDIStyle(Integer style) { return style == fsMDIChild || style == fsMDIForm; }

}  // namespace

bool SaveFormPlacement(const String& IniFile, TCustomForm* Form) {
  if (!Form) return true;
  try {
    String dir = ExtractFileDir(IniFile);
    if (!dir.empty() && !DirectoryExists(dir)) ForceDirectories(dir);
    TIniFile ini(IniFile);
    const String& section = Form->Name();
    ini.WriteInteger(section, u"Left", Form->Left());
    ini.WriteInteger(section, u"Top", Form->Top());
    ini.WriteInteger(section, u"Width", Form->Width());
    ini.WriteInteger(section, u"Height", Form->Height());
    ini.WriteString(section, u"Color", ColorToString(Form->Color()));
    ini.WriteInteger(section, u"FormStyle", Form->FormStyle());
    ini.WriteInteger(section, u"WindowState", Form->WindowState());
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void KeepWindowOnScreen(Integer& Left, Integer& Top, Integer& Width, Integer& Height, Integer ScreenWidth,
                        Integer ScreenHeight) {
  // A damaged settings file may hold any number: the sums are done wide, so
  // that a far-off window is brought back rather than wrapped further off.
  auto keep = [](Integer& pos, Integer& size, Integer screen) {
    const Int64 s = std::max<Int64>(screen, 0);
    Int64 p = pos, n = size;
    if (p + n > s) p = s - n;
    if (p < 0) p = 0;
    if (n > s) n = s;
    pos = static_cast<Integer>(p);
    size = static_cast<Integer>(n);
  };
  keep(Left, Width, ScreenWidth);
  keep(Top, Height, ScreenHeight);
}

bool HasFormPlacement(const String& IniFile, const TCustomForm* Form) {
  // A link at the settings name is no placement of ours.
  return Form && !SettingsLinkAt(IniFile) && TIniFile(IniFile).ReadInteger(Form->Name(), u"Left", -55) != -55;
}

void RestoreFormPlacement(const String& IniFile, TCustomForm* Form) {
  if (!HasFormPlacement(IniFile, Form)) return;
  TIniFile ini(IniFile);
  const String& section = Form->Name();

  constexpr Integer kAbsent = -10;
  Integer left = Form->Left(), top = Form->Top(), width = Form->Width(), height = Form->Height();
  Integer v = ini.ReadInteger(section, u"Left", kAbsent);
  if (v != kAbsent) left = v;
  v = ini.ReadInteger(section, u"Top", kAbsent);
  if (v != kAbsent) top = v;
  // A window of no size could never be found again: such a size is not taken.
  v = ini.ReadInteger(section, u"Width", kAbsent);
  if (v != kAbsent && v > 0) width = v;
  v = ini.ReadInteger(section, u"Height", kAbsent);
  if (v != kAbsent && v > 0) height = v;
  if (Screen) KeepWindowOnScreen(left, top, width, height, Screen->Width(), Screen->Height());
  Form->SetBounds(left, top, width, height);

  // A window is an MDI frame, an MDI child or neither by its own making; a
  // file cannot turn one kind into another.
  Integer style = ini.ReadInteger(section, u"FormStyle", -1);
  if (style >= 0 && style <= 3 && IsMDIStyle(style) == IsMDIStyle(Form->FormStyle()) &&
      (!IsMDIStyle(style) || style == Form->FormStyle()))
    Form->SetFormStyle(static_cast<TFormStyle>(style));
  Integer state = ini.ReadInteger(section, u"WindowState", 0);
  if (state >= 0 && state <= 2) Form->SetWindowState(static_cast<TWindowState>(state));
}

void RestorePrefsForm(TCustomForm* Form) {
  if (!Form) return;
  RestoreFormPlacement(UserPlacementFile(), Form);
  SelectFirstComboEntries(Form, true);
}
