// Layout persistence: the settings object, the store (an ini section or a
// registry key), the dock panel's layout and a toolbar's own state.
#include <algorithm>
#include <map>
#include <vector>

#include "classlib/FileSys.h"
#include "classlib/Forms.h"
#include "classlib/Registry.h"
#include "classlib/SysUtils.h"
#include "classlib/TextFiles.h"
#include "platform/RegistryStore.h"
#include "ui/toolbars/AdvDockPanel.h"

namespace {
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
}  // namespace

// A new settings object already has a section name, so a caller who leaves it alone still passes
// the empty-section checks that guard saving and loading. The key has to come from elsewhere.
std::unique_ptr<TPersistence> MakeToolBarPersistence(TComponent* Owner) {
  auto p = std::make_unique<TPersistence>(Owner);
  p->SetSection(u"UnDockedAdvToolBars");
  return p;
}

// ==== Store ======================================================================

struct TLayoutStore::TImpl {
  bool Ini = true;
  String File;          // ini file
  String RegPath;       // registry key below the current user's root
  String Section;
  // Holds pending writes as well as stored values, so a read after a write on the same store
  // returns the new value even before Commit.
  std::map<String, String> Values;              // read, by lower-cased name
  std::vector<std::pair<String, String>> Writes;  // in the order written
  // Runs parallel to Writes, one flag per entry, so both must be appended and cleared together.
  // Commit uses it to choose between a number and a text value in the registry.
  std::vector<bool> WriteIsInteger;
  // Filled only when a registry key is read. A value found as text is written back as text even
  // through WriteInteger, so its stored type does not change.
  std::map<String, bool> StoredAsText;          // registry: value exists as a string
  std::vector<String> Names;                    // the section's keys as read
  bool Erase = false;
  void ReadIni();
};

// Backslashes become slashes first, so both spellings follow the same rules. An absolute path is
// returned as it is, while a relative one lands below the user's configuration folder:
// "layouts\main.ini" becomes that folder plus "/layouts/main.ini". A name that is empty, or empty
// once its leading "./" is removed, throws.
String TLayoutStore::ResolveIniFileName(const String& Key) {
  String k = Key;
  std::replace(k.begin(), k.end(), u'\\', u'/');
  if (!k.empty() && k[0] == u'/') return k;
  while (k.size() >= 2 && k[0] == u'.' && k[1] == u'/') k.erase(0, 2);
  // A relative name stays inside the configuration folder.
  size_t start = 0;
  // Walks the name segment by segment. ".." and empty inner segments throw, so "a/../b" and "a//b"
  // are both refused. The test is <= so that the segment after the last slash is examined too;
  // start then moves past the end and stops the loop.
  while (start <= k.size()) {
    size_t end = k.find(u'/', start);
    if (end == String::npos) end = k.size();
    if (k.compare(start, end - start, u"..") == 0 || (end == start && end < k.size()))
      throw Exception(u"Invalid layout file name \"" + Key + u"\"");
    start = end + 1;
  }
  if (k.empty()) throw Exception(u"Invalid layout file name \"" + Key + u"\"");
  return FromUtf8(platform::UserConfigFolder()) + u"/" + k;
}

namespace {
bool IsSectionLine(const String& Line, String* Name) {
  const String t = Trim(Line);
  if (t.size() < 2 || t.front() != u'[' || t.back() != u']') return false;
  if (Name) *Name = Trim(t.substr(1, t.size() - 2));
  return true;
}
// Splits at the first equals sign, so a value may itself contain one: "a=b=c" gives key "a" and
// value "b=c". Lines with no key and lines starting with a semicolon are rejected, though Key and
// Value may already have been overwritten by then.
bool KeyOfLine(const String& Line, String& Key, String& Value) {
  const size_t eq = Line.find(u'=');
  if (eq == String::npos) return false;
  Key = Trim(Line.substr(0, eq));
  Value = Trim(Line.substr(eq + 1));
  return !Key.empty() && Key[0] != u';';
}
}  // namespace

// Reads the whole section at once, and later reads are served from memory. An ini name that cannot
// be resolved throws here, so the loading methods construct the store inside a try block.
TLayoutStore::TLayoutStore(const TPersistence& Settings) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Ini = Settings.Location() == plIniFile;
  FImpl->Section = Settings.Section();
  if (FImpl->Ini) {
    FImpl->File = ResolveIniFileName(Settings.Key());
    FImpl->ReadIni();
  } else {
    String key = Settings.Key();
    while (!key.empty() && key[0] == u'\\') key.erase(0, 1);
    // The key's own leading backslashes were stripped, so the path starts with exactly one. Commit
    // relies on that when it puts "HKCU" directly in front.
    FImpl->RegPath = u"\\" + key + u"\\" + Settings.Section();
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    // A missing key is not an error: Values stays empty and each read returns the caller's
    // default.
    if (!reg.OpenKeyReadOnly(FImpl->RegPath)) return;
    auto names = std::make_unique<TStringList>();
    reg.GetValueNames(names.get());
    for (Integer i = 0; i < names->Count(); ++i) {
      const String n = names->Strings(i);
      // Numbers are kept as decimal text, so ReadString and ReadInteger work the same way for both
      // kinds of store.
      if (reg.GetDataType(n) == rdInteger)
        FImpl->Values[LowerCase(n)] = IntToStr(reg.ReadInteger(n));
      else {
        FImpl->Values[LowerCase(n)] = reg.ReadString(n);
        FImpl->StoredAsText[LowerCase(n)] = true;
      }
    }
  }
}

void TLayoutStore::TImpl::ReadIni() {
  if (!FileExists(File)) return;
  const std::vector<String> lines = SplitTextLines(FromUtf8(LoadFileBytes(File)));
  bool inside = false;
  for (const String& l : lines) {
    String name, key, value;
    if (IsSectionLine(l, &name)) {
      inside = SameText(name, Section);
      continue;
    }
    // The first of several equal keys wins, compared without regard to case. Commit likewise
    // replaces only the first match in the section, so the line it changes is the one read back.
    if (inside && KeyOfLine(l, key, value) && !Values.count(LowerCase(key))) {
      Values[LowerCase(key)] = value;
      Names.push_back(key);
    }
  }
}

// Needs no settings object. Ini keeps its default of true, so this form always works on a file and
// never on the registry.
TLayoutStore::TLayoutStore(const String& IniFile, const String& Section) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Section = Section;
  FImpl->File = ResolveIniFileName(IniFile);
  FImpl->ReadIni();
}

TLayoutStore::~TLayoutStore() = default;

// Drops the stored values and any writes made so far, but touches nothing on disk until Commit.
// Writes made afterwards are kept and become the section's new content. KeyNames still lists the
// keys as they were read.
void TLayoutStore::EraseSection() {
  FImpl->Erase = true;
  FImpl->Values.clear();
  FImpl->Writes.clear();
  FImpl->WriteIsInteger.clear();
}

std::vector<String> TLayoutStore::KeyNames() const { return FImpl->Names; }

String TLayoutStore::ReadString(const String& Name, const String& Default) const {
  auto it = FImpl->Values.find(LowerCase(Name));
  return it == FImpl->Values.end() ? Default : it->second;
}

// A missing value and one that is not a valid integer both give Default, so damaged text such as
// "12x" cannot raise an error here.
Integer TLayoutStore::ReadInteger(const String& Name, Integer Default) const {
  auto it = FImpl->Values.find(LowerCase(Name));
  return it == FImpl->Values.end() ? Default : StrToIntDef(it->second, Default);
}

// Only queues the change. A store destroyed without Commit leaves the file or registry key as it
// was.
void TLayoutStore::WriteString(const String& Name, const String& Value) {
  FImpl->Values[LowerCase(Name)] = Value;
  FImpl->Writes.emplace_back(Name, Value);
  FImpl->WriteIsInteger.push_back(false);
}

void TLayoutStore::WriteInteger(const String& Name, Integer Value) {
  FImpl->Values[LowerCase(Name)] = IntToStr(Value);
  FImpl->Writes.emplace_back(Name, IntToStr(Value));
  FImpl->WriteIsInteger.push_back(true);
}

void TLayoutStore::Commit() {
  if (FImpl->Writes.empty() && !FImpl->Erase) return;
  // The last write of a name wins.
  std::vector<std::pair<String, String>> writes;
  std::vector<bool> isInt;
  for (size_t i = 0; i < FImpl->Writes.size(); ++i) {
    auto& w = FImpl->Writes[i];
    // A repeated name keeps the position and spelling of its first write but takes the value and
    // type of the latest. Writing A=1, B=2, a=3 leaves A=3, B=2.
    auto it = std::find_if(writes.begin(), writes.end(), [&](auto& x) { return SameText(x.first, w.first); });
    if (it != writes.end()) {
      it->second = w.second;
      isInt[size_t(it - writes.begin())] = FImpl->WriteIsInteger[i];
    } else {
      writes.push_back(w);
      isInt.push_back(FImpl->WriteIsInteger[i]);
    }
  }
  if (!FImpl->Ini) {
    // One batch: the key is written once, so a failed save leaves every old
    // value as it was instead of a section written half-way.
    const std::string key = "HKCU" + ToUtf8(FImpl->RegPath);
    platform::RegistryBatch batch;
    // The deletion is queued before the creation, so an erased key starts empty and then receives
    // this commit's values. Without an erase, values not written here stay in the key.
    if (FImpl->Erase) batch.DeleteKey(key);
    batch.CreateKey(key);
    for (size_t i = 0; i < writes.size(); ++i) {
      const auto& [name, value] = writes[i];
      platform::RegValue v;
      if (isInt[i] && !FImpl->StoredAsText.count(LowerCase(name))) {
        v.Type = platform::RegValue::Number;
        v.Int = StrToIntDef(value, 0);
      } else {
        v.Type = platform::RegValue::Text;
        v.Str = ToUtf8(value);
      }
      batch.WriteValue(key, ToUtf8(name), v);
    }
    std::string error;
    if (!platform::RegistryStore().Apply(batch, error))
      throw Exception(u"Cannot write registry key \"" + FImpl->RegPath + u"\": " + FromUtf8(error));
    return;
  }
  // Compose the whole file: the section's written keys replaced in place,
  // new keys after the section's last key, a new section at the end.
  std::vector<String> lines;
  // The file is read again instead of being rebuilt from Values, because Values holds just one
  // section. Other sections, comments and unrecognised lines must survive the save.
  if (FileExists(FImpl->File)) lines = SplitTextLines(FromUtf8(LoadFileBytes(FImpl->File)));
  Integer first = -1, last = -1;  // the section's header and its last key line
  for (Integer i = 0; i < Integer(lines.size()); ++i) {
    String name;
    if (IsSectionLine(lines[size_t(i)], &name)) {
      if (first >= 0) break;
      if (SameText(name, FImpl->Section)) first = last = i;
      continue;
    }
    String k, v;
    // Only key lines move last forward, so blank lines and comments that close a section stay
    // below new keys. With "[A]", "x=1", "" and "[B]", first is 0 and last is 1, and a new key
    // goes in at index 2, above the blank line.
    if (first >= 0 && KeyOfLine(lines[size_t(i)], k, v)) last = i;
  }
  if (FImpl->Erase && first >= 0) {
    // Runs backwards because each erase shifts the lines after it. The header and comments stay,
    // and last returns to the header so that new keys follow it directly.
    for (Integer i = last; i > first; --i) {
      String k, v;
      if (KeyOfLine(lines[size_t(i)], k, v)) lines.erase(lines.begin() + i);
    }
    last = first;
  }
  std::vector<String> added;
  for (const auto& [name, value] : writes) {
    bool replaced = false;
    if (first >= 0)
      for (Integer i = first + 1; i <= last; ++i) {
        String k, v;
        if (KeyOfLine(lines[size_t(i)], k, v) && SameText(k, name)) {
          // Keeps the key's spelling from the file and replaces only the value, so the line stays
          // where the user had it.
          lines[size_t(i)] = k + u"=" + value;
          replaced = true;
          break;
        }
      }
    if (!replaced) added.push_back(name + u"=" + value);
  }
  if (first < 0) {
    // A blank line separates the new section from earlier text, unless the file is empty or
    // already ends with one. The new header then counts as the last line, so the insertion below
    // puts the keys right after it.
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.push_back(String());
    lines.push_back(u"[" + FImpl->Section + u"]");
    last = Integer(lines.size()) - 1;
  }
  lines.insert(lines.begin() + last + 1, added.begin(), added.end());
  String text;
  for (const String& l : lines) text += l + u"\n";
  // The folder may not exist before the first save. A slash at index 0 means a file directly under
  // the root, where there is no folder to create.
  const size_t slash = FImpl->File.rfind(u'/');
  if (slash != String::npos && slash > 0) ForceDirectories(FImpl->File.substr(0, slash));
  SaveFileAtomically(FImpl->File, ToUtf8(text));
}

// ==== Dock panel layout ==========================================================

void TAdvDockPanel::SaveToolBarsPosition() {
  if (FPersistence->Key().empty() || FPersistence->Section().empty() || BeingDesigned(this)) return;
  TLayoutStore store(*FPersistence);
  // Row by row and left to right in list order, then the hidden ones. Loading appends toolbars to
  // their rows in this same order, so the numbering of the names also preserves the order within a
  // row.
  std::vector<TAdvCustomToolBar*> list;
  for (Integer r = 0; r < FRows->Count(); ++r)
    for (Integer k = 0; k < FRows->GetItem(r)->ToolBarCount(); ++k) list.push_back(FRows->GetItem(r)->ToolBar(k));
  for (Integer i = 0; i < FHiddenToolBars.Count(); ++i) list.push_back(HiddenToolBar(i));
  store.WriteInteger(u"ToolBarCount", Integer(list.size()));
  store.WriteInteger(u"RowCount", FRows->Count());
  Integer n = 0;
  for (TAdvCustomToolBar* t : list) {
    const String name = t->Name();
    // Names are numbered from 1, and the other values hang on the toolbar's name. A first toolbar
    // called Main gives Name1=Main, Main.Row=0 and so on.
    store.WriteString(u"Name" + IntToStr(++n), name);
    store.WriteInteger(name + u".Row", t->Row());
    store.WriteInteger(name + u".Left", t->Left());
    store.WriteInteger(name + u".Top", t->Top());
    store.WriteInteger(name + u".Width", t->Width());
    store.WriteInteger(name + u".Height", t->Height());
    store.WriteInteger(name + u".Visible", t->Visible() ? 1 : 0);
  }
  store.Commit();
}

namespace {
// The other dock panels of the form, searched through windowed controls
// (not inside this panel, and not inside another panel).
void CollectDockPanels(TWinControl* Parent, TAdvDockPanel* Self, std::vector<TAdvDockPanel*>& Out) {
  for (Integer i = 0; i < Parent->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Parent->Controls(i));
    if (!w || w == Self) continue;
    if (auto* d = dynamic_cast<TAdvDockPanel*>(w)) {
      if (std::find(Out.begin(), Out.end(), d) == Out.end()) Out.push_back(d);
      continue;
    }
    CollectDockPanels(w, Self, Out);
  }
}
}  // namespace

void TAdvDockPanel::LoadToolBarsPosition() {
  if (FPersistence->Key().empty() || FPersistence->Section().empty() || BeingDesigned(this)) return;
  // A store that cannot be read leaves the layout as it was.
  std::unique_ptr<TLayoutStore> store;
  try {
    store = std::make_unique<TLayoutStore>(*FPersistence);
  } catch (...) {
    return;
  }
  for (Integer r = 0; r < FRows->Count(); ++r)
    for (Integer k = 0; k < FRows->GetItem(r)->ToolBarCount(); ++k) {
      TAdvCustomToolBar* t = FRows->GetItem(r)->ToolBar(k);
      // Each toolbar's own state comes first, and the flag keeps it from being applied twice. This
      // can float a toolbar or change its visibility, so the list of names is gathered only
      // afterwards.
      if (!t->PersistSettingLoaded()) t->LoadPosition();
    }
  // Works as the list of toolbars not yet matched: each stored entry removes its toolbar, and
  // whatever remains is placed after the stored rows.
  std::vector<TAdvCustomToolBar*> names;
  for (Integer r = 0; r < FRows->Count(); ++r)
    for (Integer k = 0; k < FRows->GetItem(r)->ToolBarCount(); ++k) names.push_back(FRows->GetItem(r)->ToolBar(k));
  // Hidden toolbars are in no row, but the store names them too: without
  // them a toolbar saved hidden could never be shown again by a load.
  for (Integer i = 0; i < FHiddenToolBars.Count(); ++i) names.push_back(HiddenToolBar(i));
  const Integer count = store->ReadInteger(u"ToolBarCount", 0);
  if (count <= 0) return;
  // Counts beyond any real layout mean a damaged store: it counts as absent.
  const Integer rows = store->ReadInteger(u"RowCount", FRows->Count());
  // All of these checks come before the rows are cleared, so a refused store leaves the current
  // rows intact. With 4 toolbars, up to 5 stored rows are accepted.
  if (count > MaxStoredEntries || rows < 0 || rows > FToolBars.Count() + 1) return;
  if (Locked() && rows != FRows->Count()) return;  // a locked panel keeps its rows
  FRows->Clear();
  // All stored rows are created empty up front, so a stored row number can be used directly as an
  // index, whatever order the entries come in.
  for (Integer r = 0; r < rows; ++r) FRows->Add();
  std::vector<TAdvDockPanel*> others;
  TWinControl* top = GetParentForm(this);
  if (!top)  // a panel outside a form: its topmost parent
    for (top = Parent(); top && top->Parent(); top = top->Parent()) {
    }
  if (top) CollectDockPanels(top, this, others);
  std::vector<TAdvCustomToolBar*> rowless;
  for (Integer n = 1; n <= count; ++n) {
    const String name = store->ReadString(u"Name" + IntToStr(n), Name());
    TAdvCustomToolBar* t = nullptr;
    auto it = std::find_if(names.begin(), names.end(), [&](TAdvCustomToolBar* x) { return SameText(x->Name(), name); });
    if (it != names.end()) {
      t = *it;
      names.erase(it);
    } else {
      // A toolbar this panel does not have may sit in another panel of the form. It is moved here,
      // and the entry is skipped if no panel has it or the change of parent did not take effect.
      for (TAdvDockPanel* d : others)
        for (Integer i = 0; i < d->GetAdvToolBarCount(); ++i)
          if (SameText(d->GetAdvToolBars(i)->Name(), name)) t = d->GetAdvToolBars(i);
      if (!t) continue;
      t->SetParent(this);
      if (t->Parent() != this) continue;
      // The change of parent may already have put the toolbar in a row. It is taken out again, or
      // it would be listed twice once its stored row is applied. An emptied row is deleted only if
      // it lies beyond the stored ones, whose indexes later entries still need.
      const Integer r = FRows->IsToolBarAlreadyAdded(t);
      if (r >= 0) {
        TRowCollectionItem* row = FRows->GetItem(r);
        row->FToolBarList.erase(row->FToolBarList.begin() + row->IndexOf(t));
        if (row->ToolBarCount() == 0 && r >= rows) FRows->Delete(r);
      }
    }
    // Each missing value falls back to the toolbar's present one, so a partial entry changes only
    // what it names.
    const Integer row = store->ReadInteger(name + u".Row", t->Row());
    const Integer left = store->ReadInteger(name + u".Left", t->Left());
    const Integer top = store->ReadInteger(name + u".Top", t->Top());
    const Integer width = store->ReadInteger(name + u".Width", t->Width());
    const Integer height = store->ReadInteger(name + u".Height", t->Height());
    const bool visible = store->ReadInteger(name + u".Visible", t->Visible() ? 1 : 0) != 0;
    // A toolbar stored hidden joins no row: placed in one and hidden after
    // it, it would push the row's shown toolbars aside for nothing.
    if (!visible) {
    } else if (row >= 0 && row < FRows->Count()) {
      FRows->GetItem(row)->FToolBarList.push_back(t);
      t->SetRow(row);
    } else {
      rowless.push_back(t);  // placed after the named rows
    }
    {
      // Bound changes are allowed just while the stored bounds are applied. The previous setting
      // is put back rather than false, so a toolbar that already allowed them still does.
      const bool saved = t->AllowBoundChange();
      t->SetAllowBoundChange(true);
      if (width != t->Width()) t->SetWidth(width);
      if (left != t->Left()) t->SetLeft(left);
      if (top != t->Top()) t->SetTop(top);
      if (height != t->Height()) t->SetHeight(height);
      t->SetAllowBoundChange(saved);
    }
    if (visible != t->Visible()) t->SetVisible(visible);
  }
  // Goes from the last row down, so deleting one does not shift the indexes still to be visited.
  for (Integer r = FRows->Count() - 1; r >= 0; --r)
    if (FRows->GetItem(r)->ToolBarCount() == 0 && !Locked()) FRows->Delete(r);
  // Toolbars the store does not name, and named ones whose stored row was
  // not a row, each get a row of their own at the end.
  for (TAdvCustomToolBar* t : rowless) names.push_back(t);
  for (TAdvCustomToolBar* t : names)
    if (FRows->IsToolBarAlreadyAdded(t) < 0 && t->Visible()) {
      if (Locked()) {
        // A locked panel gets no new rows, so the toolbar has to fit an existing one. A negative
        // result leaves it without a row.
        const Integer r = FindAllowedRow(t);
        if (r >= 0) FRows->GetItem(r)->AddToolBar(t);
      } else {
        FRows->Add()->AddToolBar(t);
      }
    }
  // Runs once, after every toolbar has its row. The controls inside the visible toolbars are
  // arranged after that, when the toolbars' own bounds are settled.
  FRows->UpdateRowsLayout();
  for (Integer i = 0; i < FToolBars.Count(); ++i) {
    TAdvCustomToolBar* t = GetAdvToolBars(i);
    if (!t->Visible()) continue;
    t->PositionControls(true);
    t->UpdateHiddenControls();
  }
}

// ==== Toolbar state ==============================================================

void TAdvCustomToolBar::SavePosition() {
  const TPersistence& p = *FPersistence;
  if (!p.Enabled() || p.Key().empty() || p.Section().empty() || BeingDesigned(this)) return;
  TLayoutStore store(p);
  const String name = Name();
  if (FToolBarState == tsFloating) {
    store.WriteString(name + u".Name", name);
    store.WriteInteger(name + u".State", 1);
    store.WriteInteger(name + u".FloatingRows", FFloatingRows);
    TPoint at{Left(), Top()};
    // A floating toolbar's own Left and Top are relative to its parent, so the parent's position
    // is stored. LoadPosition hands these two values to FloatToolBar.
    if (Parent()) at = TPoint{Parent()->Left(), Parent()->Top()};
    store.WriteInteger(name + u".Left", at.X);
    store.WriteInteger(name + u".Top", at.Y);
    store.WriteInteger(name + u".Width", Width());
    store.WriteInteger(name + u".Height", Height());
    store.WriteInteger(name + u".Visible", Visible() ? 1 : 0);
  } else if (SameText(store.ReadString(name + u".Name", String()), name) &&
             store.ReadInteger(name + u".State", 0) == 1) {
    // Reached only if the store still describes this toolbar as floating. Any state other than 1
    // keeps LoadPosition from floating it again; a toolbar with no floating entry gets none of
    // these values.
    store.WriteInteger(name + u".State", FToolBarState == tsDocked ? 0 : 2);
  }
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    // Visibility is stored under the control's name, so a control without one cannot be saved, and
    // LoadPosition skips it in the same way.
    if (!c->Name().empty()) store.WriteInteger(name + u"." + c->Name(), c->Visible() ? 1 : 0);
  }
  store.Commit();
}

void TAdvCustomToolBar::LoadPosition() {
  const TPersistence& p = *FPersistence;
  if (!p.Enabled() || p.Key().empty() || p.Section().empty() || BeingDesigned(this)) return;
  std::unique_ptr<TLayoutStore> store;
  try {
    store = std::make_unique<TLayoutStore>(p);
  } catch (...) {
    // Leaves FPersistSettingLoaded unset, so a later load by the dock panel tries again.
    return;
  }
  const String name = Name();
  const String stored = store->ReadString(name + u".Name", String());
  if (!stored.empty() && SameText(stored, name) && store->ReadInteger(name + u".State", 0) == 1) {
    const Integer left = store->ReadInteger(name + u".Left", Left());
    const Integer top = store->ReadInteger(name + u".Top", Top());
    FloatToolBar(left, top, true);
    // The stored count is a least number of rows: a toolbar that already
    // has more keeps them. A count the toolbar cannot hold (more rows than
    // controls) is ignored.
    const Integer rows = store->ReadInteger(name + u".FloatingRows", FFloatingRows);
    // The state is tested again because the call above may not have left the toolbar floating.
    // With 1 row now and a maximum of 4, a stored 3 is applied while a stored 9 is ignored.
    if (FToolBarState == tsFloating && FFloatingRows < rows && rows <= MaxFloatingRows()) SetFloatingRows(rows);
    const bool visible = store->ReadInteger(name + u".Visible", Visible() ? 1 : 0) != 0;
    if (visible != Visible()) SetVisible(visible);
  }
  bool changed = false;
  for (Integer i = 0; i < FATBControls->Count(); ++i) {
    auto* c = static_cast<TControl*>(FATBControls->GetItemsEx(i));
    if (c->Name().empty()) continue;
    const bool v = store->ReadInteger(name + u"." + c->Name(), c->Visible() ? 1 : 0) != 0;
    if (v != c->Visible()) {
      c->SetVisible(v);
      changed = true;
    }
  }
  // Controls are arranged once, after all visibility changes, and not at all if nothing changed.
  if (changed) PositionControls(true);
  // Set even when the store had nothing for this toolbar, since it means the store was read, not
  // that something was found.
  FPersistSettingLoaded = true;
}
