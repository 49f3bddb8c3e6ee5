#include "core/Language.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "classlib/Components.h"
#include "classlib/Controls.h"
#include "classlib/FileSys.h"
#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "core/TextNum.h"
#include "platform/Cursors.h"

// Dressing windows with their language files and the screen's cursors: kept
// apart from the numbered messages so that the parts of the program without
// windows (the NC generator, its tools) do not pull the window layer in.

namespace {


// ---- Properties by name -------------------------------------------------
// A language file must never break the window it dresses: a property that
// refuses a value is left as it was.

bool Writable(TComponent* c, const String& prop) {
  const TPropInfo* info = GetPropInfo(c, prop);
  return info && !info->ReadOnly();
}

void SetText(TPersistent* target, const String& prop, const String& value) {
  try {
    if (auto* c = dynamic_cast<TComponent*>(target); c && !Writable(c, prop)) {
      if (auto* control = dynamic_cast<TControl*>(c)) {
        if (SameText(prop, u"Caption")) control->SetCaption(value);
        else if (SameText(prop, u"Hint")) control->SetHint(value);
      }
      return;
    }
    const TPropInfo* info = GetPropInfo(target, prop);
    if (info && !info->ReadOnly()) info->SetValue(target, value);
  } catch (const Exception&) {
  }
}

void SetShowHint(TComponent* c, bool value) {
  try {
    if (Writable(c, u"ShowHint")) SetPropValue(c, u"ShowHint", value ? u"True" : u"False");
    else if (auto* control = dynamic_cast<TControl*>(c)) control->SetShowHint(value);
  } catch (const Exception&) {
  }
}

String GetText(TComponent* c, const String& prop) {
  try {
    if (IsPublishedProp(c, prop)) return GetPropValue(c, prop);
    if (auto* control = dynamic_cast<TControl*>(c)) return control->Caption();
  } catch (const Exception&) {
  }
  return String();
}

TObject* ObjectProp(TComponent* c, const String& prop) {
  try {
    const TPropInfo* info = GetPropInfo(c, prop);
    if (info && info->Kind == pkClass) return info->GetObject(c);
  } catch (const Exception&) {
  }
  return nullptr;
}

// The items of a collection or string list, each given its text.
void SetItemTexts(TObject* items, const String& itemProp, const std::function<String(Integer)>& textOf) {
  if (auto* coll = dynamic_cast<TCollection*>(items)) {
    for (Integer i = 0; i < coll->Count(); ++i) {
      String text = textOf(i);
      if (!text.empty()) SetText(coll->Items(i), itemProp, text);
    }
  } else if (auto* list = dynamic_cast<TStrings*>(items)) {
    for (Integer i = 0; i < list->Count(); ++i) {
      String text = textOf(i);
      if (!text.empty()) list->SetStrings(i, text);
    }
  }
}

// ---- The rows of the window file ---------------------------------------

// A combo box's LineCount, read as the program's files write their whole
// numbers: digits with an optional sign. A missing or empty key is the one
// line the format defaults to. False, with `count` untouched, for anything
// else ("3x", "0x10", "2.5").
bool ReadLineCount(TCustomIniFile& ini, const String& section, Integer& count) {
  const String text = ini.ReadString(section, u"LineCount", String());
  if (Trim(text).empty()) return true;
  Int64 value = 0;
  if (!ReadFileWhole(ToUtf8(text), INT32_MIN, INT32_MAX, value)) return false;
  count = static_cast<Integer>(value);
  return true;
}

// Reads and applies the captions; answers the text read.
String ApplyCaption(TCustomIniFile& ini, TComponent* c, const String& section, const String& decorate = String()) {
  String text = ini.ReadString(section, c->Name(), String());
  if (!text.empty()) SetText(c, u"Caption", decorate + text + decorate);
  return text;
}

// LineCount says how many "Line<i>" keys the list has. Only keys that are
// there can add a line, so the count is followed over the section's keys
// rather than counted up to, whatever number the file holds. A count that
// is no whole number is damage, not another count: the list stays as it
// was (WindowFileFaults tells it).
void ApplyComboLines(TCustomIniFile& ini, TComponent* combo) {
  const String& section = combo->Name();
  if (!ini.SectionExists(section)) return;
  auto* items = dynamic_cast<TStrings*>(ObjectProp(combo, u"Items"));
  if (!items) return;
  Integer count = 1;
  if (!ReadLineCount(ini, section, count)) return;
  std::map<Integer, String> lines;
  if (count > 0) {
    TStringList keys;
    ini.ReadSection(section, &keys);
    for (Integer k = 0; k < keys.Count(); ++k) {
      String key = keys.Strings(k);
      if (key.size() < 5 || !SameText(Copy(key, 1, 4), u"Line")) continue;
      Integer n;
      String digits = Copy(key, 5, Length(key));
      if (!TryStrToInt(digits, n) || n < 0 || n >= count || IntToStr(n) != digits) continue;
      lines[n] = ini.ReadString(section, key, String());
    }
  }
  items->BeginUpdate();
  try {
    items->Clear();
    for (const auto& [n, text] : lines)
      if (!text.empty()) items->Add(text);
  } catch (...) {
    items->EndUpdate();
    throw;
  }
  items->EndUpdate();
}

void ApplyPreviewMenu(TCustomIniFile& ini, TComponent* menu) {
  const String section = u"TAdvPreviewMenu";
  const String& name = menu->Name();
  auto keyed = [&](const String& infix) {
    return [&ini, &section, &name, infix](Integer i) { return ini.ReadString(section, name + infix + IntToStr(i), String()); };
  };
  SetItemTexts(ObjectProp(menu, u"Buttons"), u"Caption", keyed(u"B"));
  SetItemTexts(ObjectProp(menu, u"MenuItems"), u"Caption", keyed(u"MI"));
  SetItemTexts(ObjectProp(menu, u"SubMenuItems"), u"Title", keyed(u"SMI"));
  String caption = ini.ReadString(section, name + u"SMC", String());
  if (!caption.empty()) SetText(menu, u"SubMenuCaption", caption);
}

void ApplyRow(TCustomIniFile& ini, TComponent* c) {
  const String cls = c->ClassName();
  if (cls == u"TLabel" || cls == u"TSpeedButton" || cls == u"TToolButton") {
    ApplyCaption(ini, c, cls);
    SetShowHint(c, true);
    String hint = ini.ReadString(cls, c->Name() + u"H", String());
    if (!hint.empty()) {
      SetText(c, u"Hint", hint);
      SetShowHint(c, true);
    }
  } else if (cls == u"TTabSheet" || cls == u"TRadioButton" || cls == u"TCheckBox" || cls == u"TAdvPage" ||
             cls == u"TAdvToolBar" || cls == u"TAdvOfficePage") {
    ApplyCaption(ini, c, cls);
  } else if (cls == u"TGroupBox") {
    ApplyCaption(ini, c, cls, u"  ");
  } else if (cls == u"TComboBox") {
    ApplyComboLines(ini, c);
  } else if (cls == u"TListView") {
    SetItemTexts(ObjectProp(c, u"Items"), u"Caption",
                 [&](Integer i) { return ini.ReadString(cls, c->Name() + u"Item" + IntToStr(i), String()); });
  } else if (cls == u"TAdvGlowButton" || cls == u"TAdvToolBarButton") {
    ApplyCaption(ini, c, cls);
    String hint = ini.ReadString(cls, c->Name() + u"H", String());
    if (!hint.empty()) SetText(c, u"Hint", hint);
    SetShowHint(c, !hint.empty());
  } else if (cls == u"TAdvPreviewMenu") {
    ApplyPreviewMenu(ini, c);
  }
}

void SelectFirstEntry(TComponent* c, bool onlyWithoutText) {
  auto* items = dynamic_cast<TStrings*>(ObjectProp(c, u"Items"));
  if (!items || items->Count() == 0 || !Writable(c, u"ItemIndex")) return;
  try {
    if (GetPropValue(c, u"ItemIndex") != u"-1") return;
    if (onlyWithoutText && !GetText(c, u"Text").empty()) return;
    SetPropValue(c, u"ItemIndex", u"0");
  } catch (const Exception&) {
  }
}

}  // namespace

void ImportFormTexts(TComponent* Window, const String& Path) {
  if (!Window) return;
  TLanguageFile ini(Path);
  if (ini.ReadString(u"Form", u"VerStr", String()) != LanguageVersionText) return;
  String caption = ini.ReadString(u"Form", u"Caption", String());
  if (!caption.empty()) SetText(Window, u"Caption", caption);
  for (Integer i = 0; i < Window->ComponentCount(); ++i) {
    TComponent* c = Window->Components(i);
    ApplyRow(ini, c);
    if (c->ClassName() == u"TComboBox") SelectFirstEntry(c, false);
  }
}

std::vector<String> WindowFileFaults(const String& Folder) {
  std::vector<String> faults;
  const String folder = IncludeTrailingPathDelimiter(Folder);
  std::vector<String> names;
  TSearchRec found;
  for (Integer r = FindFirst(folder + u"*.frm", faArchive, found); r == 0; r = FindNext(found)) names.push_back(found.Name);
  FindClose(found);
  // The menu file applies whatever its version: its top-level captions do.
  std::vector<String> menus;
  for (Integer r = FindFirst(folder + u"*.mnu", faArchive, found); r == 0; r = FindNext(found)) menus.push_back(found.Name);
  FindClose(found);
  for (const String& name : menus)
    if (String fault = language_detail::LineEndFault(folder + name, false); !fault.empty()) faults.push_back(std::move(fault));
  for (const String& name : names) {
    if (String fault = language_detail::LineEndFault(folder + name, true); !fault.empty()) {
      faults.push_back(std::move(fault));
      continue;
    }
    TLanguageFile ini(folder + name);
    if (ini.ReadString(u"Form", u"VerStr", String()) != LanguageVersionText) continue;
    TStringList sections;
    ini.ReadSections(&sections);
    for (Integer i = 0; i < sections.Count(); ++i) {
      const String section = sections.Strings(i);
      Integer count = 0;
      if (ReadLineCount(ini, section, count)) continue;
      faults.push_back(FormatMessageOr(926, u"%s, section [%s]: the line count \"%s\" is no whole number; the list "
                                            u"keeps the entries it has",
                                       {name, section, ShownInput(ini.ReadString(section, u"LineCount", String()))}));
    }
  }
  return faults;
}

void SelectFirstComboEntries(TComponent* Window, bool OnlyWithoutText) {
  if (!Window) return;
  for (Integer i = 0; i < Window->ComponentCount(); ++i) {
    TComponent* c = Window->Components(i);
    if (c->ClassName() == u"TComboBox") SelectFirstEntry(c, OnlyWithoutText);
  }
}

// ---- Cursors ------------------------------------------------------------

String CursorFileName(Integer Slot) {
  switch (Slot) {
    case crNormalCursor: return u"cursors/normal 1.cur";
    case crHandOpen: return u"cursors/hand 1 Open.cur";
    case crHandClosed: return u"cursors/hand 1 Closed.cur";
    case crZoomIn: return u"cursors/zoom +.cur";
    case crZoomOut: return u"cursors/zoom -.cur";
    default: return String();
  }
}

void LoadCursorIntoSlot(Integer Slot, const String& Path) {
  if (!Screen || !FileExists(Path)) return;
  HCURSOR cursor = LoadCursorFromFile(Path);
  if (cursor) Screen->SetCursors(Slot, cursor);
}

void SetScreenCursor(Integer Slot) {
  if (Screen) Screen->SetCursor(static_cast<TCursor>(Slot));
}
