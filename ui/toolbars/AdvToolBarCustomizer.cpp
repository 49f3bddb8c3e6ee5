// The toolbar customizer: initial and customized sections of its ini file,
// applying them to the toolbar, and the writer behind the dialog's OK.
#include "ui/toolbars/AdvToolBarCustomizer.h"

#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/toolbars/ToolBarPersistence.h"

namespace {
// Keeps a toolbar's items in an ini file, applies a customized list and can return to the starting
// one. After loading, or on a new file name, the present items are written as the initial section
// before the customized section is applied; the reverse order would record customized items as
// initial. Saving turns dialog entries into file keys and leaves the toolbar alone. Controls a
// stored list omits stay alive in a list of removed items, while controls made from stored entries
// are tracked so that a reset can free them. Free notifications clear links to components that go
// away.
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDestroyed(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }

// These keys are stored in the file and decide which class MakeItem creates, so changing one makes
// existing entries unusable for new controls. The first is also the prefix of generated button
// names.
const char16_t* const kButton = u"ADVTOOLBARBUTTON";
const char16_t* const kSeparator = u"ADVTOOLBARSEPARATOR";
const char16_t* const kGlow = u"ADVCUSTOMGLOWBUTTON";

// Builds the key for entry i: Key(3) is "Name3" and Key(3, ".Caption") is "Name3.Caption". Readers
// and writers share it, so the format must change for both at once.
String Key(Integer i, const char16_t* Suffix = u"") { return u"Name" + IntToStr(i) + Suffix; }
// Accepts "1" with surrounding blanks; "2" or "true" counts as off.
bool OnlyOne(const String& V) { return Trim(V) == u"1"; }
}  // namespace

// ==== Commands and settings ======================================================

void TATBCommand::SetCaption(const String& Value) {
  FCaption = Value;
  // The caption can end up as a component name, which may hold no blanks: "Open File" becomes
  // "Open_File". Other characters that an identifier forbids are not replaced, and CanNameNewItem
  // refuses such a name on loading.
  std::replace(FCaption.begin(), FCaption.end(), u' ', u'_');
}

void TATBCommand::SetAction(TBasicAction* Value) {
  FAction = Value;
  // An action of another kind, or null, leaves the caption as it was.
  if (auto* a = dynamic_cast<TCustomAction*>(Value)) SetCaption(a->Caption());
}

// The target keeps its own action and item index.
void TATBCommand::Assign(const TATBCommand& Source) {
  SetCaption(Source.FCaption);
  OnExecute = Source.OnExecute;
}

TATBCommand* TATBCommands::Add() { return Insert(Count()); }

TATBCommand* TATBCommands::Insert(Integer Index) {
  // An index outside the list is moved to the nearest end: with 3 commands, 9 appends and -2
  // inserts at the front. Stored CommandID values are positions in this list, so inserting before
  // a command changes which command the existing files refer to.
  Index = std::clamp<Integer>(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, std::make_unique<TATBCommand>());
  // The list holds pointers to the commands, so the returned address stays valid when the vector
  // grows or shifts, until the command is removed.
  return FItems[size_t(Index)].get();
}

TATBCommand* TATBCommands::GetItem(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw Exception(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FItems[size_t(Index)].get();
}

void TButtonProperties::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TButtonProperties*>(Source);
  if (!s) return TPersistent::Assign(Source);
  // The fields are copied directly rather than through the setters, so OnChange does not fire.
  FCaption = s->FCaption;
  FShowCaption = s->FShowCaption;
  FVisible = s->FVisible;
  FHint = s->FHint;
  FGlyph = s->FGlyph;
}

void TCustomizedOptions::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TCustomizedOptions*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FAddButton = s->FAddButton;
  FReOrder = s->FReOrder;
  FDelete = s->FDelete;
  FDeleteAll = s->FDeleteAll;
  FAddSeparator = s->FAddSeparator;
  FAddGlowButton = s->FAddGlowButton;
  FEditButton = s->FEditButton;
}

void TDialogSettings::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TDialogSettings*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FEditCaption = s->FEditCaption;
  FLargeIcon = s->FLargeIcon;
  FEditGlyphPosition = s->FEditGlyphPosition;
  FEditGlyph = s->FEditGlyph;
  FEditGlyphVisible = s->FEditGlyphVisible;
// The macro expands to one copy for each text in KS_DIALOG_TEXTS, so a text added to that list is
// copied without a change here.
#define KS_COPY_TEXT(Name, Initial) F##Name = s->F##Name;
  KS_DIALOG_TEXTS(KS_COPY_TEXT)
#undef KS_COPY_TEXT
}

// ATBItem stays null, which tells SaveCustomizedItems that the entry has no control yet. For a
// glow button Text becomes the component name; a toolbar button gets a generated name instead.
TATBItemProp TATBItemProp::ForCommand(const TATBCommand& Command, Integer CommandID, Integer IconIndex,
                                      Integer ImageCount, bool GlowButton) {
  TATBItemProp p;
  p.IsATBButton = !GlowButton;
  p.IsGlowButton = GlowButton;
  p.CustomizerCreated = true;
  p.ImageIndex = IconIndex >= 0 && IconIndex < ImageCount ? IconIndex : -1;
  p.ForceImageIndex = true;
  p.Caption = p.Hint = p.Text = Command.Caption();
  p.Visible = true;
  p.CommandID = CommandID;
  return p;
}

// ==== Customizer =================================================================

TAdvToolBarCustomizer::TAdvToolBarCustomizer(TComponent* AOwner) : TComponent(AOwner) {
  FCommands = std::make_unique<TATBCommands>(this);
  FButtonProperties = std::make_unique<TButtonProperties>();
  FDialogSettings = std::make_unique<TDialogSettings>();
  FOptions = std::make_unique<TCustomizedOptions>();
}

TAdvToolBarCustomizer::~TAdvToolBarCustomizer() = default;

void TAdvToolBarCustomizer::BeforeDestruction() {
  // Unlinks while the object is still whole, so the toolbar keeps no pointer to a destroyed
  // customizer.
  SetAdvToolBar(nullptr);
  TComponent::BeforeDestruction();
}

void TAdvToolBarCustomizer::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (Value == FAdvToolBar) return;
  if (FAdvToolBar) {
    // Another customizer may have taken over the toolbar in the meantime; its link must not be
    // cleared.
    if (FAdvToolBar->Customizer() == this) FAdvToolBar->SetCustomizer(nullptr);
    FAdvToolBar->RemoveFreeNotification(this);
  }
  // The field is set before the toolbar is told, so a call back into this setter with the same
  // toolbar would end at the equality test.
  FAdvToolBar = Value;
  if (Value) {
    Value->SetCustomizer(this);
    Value->FreeNotification(this);
  }
}

void TAdvToolBarCustomizer::SetLargeImages(TCustomImageList* Value) {
  FLargeImages = Value;
  // The notification lets the pointer be reset when the list is freed. Notification compares
  // addresses, so a late notice from a replaced list does not disturb the new one.
  if (Value) Value->FreeNotification(this);
}

void TAdvToolBarCustomizer::SetSmallImages(TCustomImageList* Value) {
  FSmallImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvToolBarCustomizer::SetFileName(const String& Value) {
  if (Value == FFileName) return;
  FFileName = Value;
  // During loading the name is just stored; CustomizerLoaded later makes the same two calls, when
  // the toolbar has its items. The save must come first, as it records the state before
  // customization.
  if (!Value.empty() && !BeingLoaded(this) && !BeingDesigned(this)) {
    SaveInitialItems();
    LoadCustomizedItems();
  }
}

void TAdvToolBarCustomizer::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Links are dropped also while this goes with its owner: the toolbar may be
  // freed first (as a child control) and must not be reached afterwards.
  if (AComponent == FAdvToolBar) {
    FAdvToolBar = nullptr;
    FDeleteItems.Clear();
    FCreated.Clear();
  }
  if (AComponent == FLargeImages) FLargeImages = nullptr;
  if (AComponent == FSmallImages) FSmallImages = nullptr;
  if (BeingDestroyed(this)) return;
  // A freed control left in these lists would be given a parent or looked up by
  // ResetToInitialItems through a dead pointer.
  FDeleteItems.Remove(AComponent);
  FCreated.Remove(AComponent);
}

bool TAdvToolBarCustomizer::CanUseFile() const {
  return FEnablePersistence && !FFileName.empty() && FAdvToolBar && !BeingDesigned(this);
}

// Menu buttons and unknown controls get "-1", a key MakeItem refuses. Such a control can be put in
// order while it is on the toolbar, but is not recreated from the file.
String TAdvToolBarCustomizer::ClassKeyOf(const TControl* C) {
  if (auto* b = dynamic_cast<const TAdvToolBarButton*>(C)) return b->IsMenuButton() ? u"-1" : kButton;
  if (dynamic_cast<const TAdvToolBarSeparator*>(C)) return kSeparator;
  if (dynamic_cast<const TAdvCustomGlowButton*>(C)) return kGlow;
  return u"-1";
}

// Searches the controls now on the toolbar, ignoring case. Controls that were taken off are not
// found until they have their parent back.
TControl* TAdvToolBarCustomizer::FindItem(const String& Name) const {
  if (Name.empty()) return nullptr;
  for (Integer i = 0; i < FAdvToolBar->ToolBarControlCount(); ++i) {
    TControl* c = FAdvToolBar->GetToolBarControls(i);
    if (SameText(c->Name(), Name)) return c;
  }
  return nullptr;
}

// A stored name can name a new control only when it is an identifier that no
// component of the toolbar bears yet.
bool TAdvToolBarCustomizer::CanNameNewItem(const String& Name) const {
  return IsValidIdent(Name) && !FAdvToolBar->FindComponent(Name);
}

// Returns null for an unknown class, an unusable name or a failed creation, and the caller then
// skips the entry.
TControl* TAdvToolBarCustomizer::MakeItem(const String& ClassKey, const String& Name, Integer CommandID) {
  const bool button = SameText(ClassKey, kButton), separator = SameText(ClassKey, kSeparator),
             glow = SameText(ClassKey, kGlow);
  if (!(button || separator || glow) || !CanNameNewItem(Name)) return nullptr;
  TControl* made = nullptr;
  try {
    if (button)
      made = CreateObject<TAdvToolBarButton>(FAdvToolBar);
    else if (separator)
      made = CreateObject<TAdvToolBarSeparator>(FAdvToolBar);
    else
      made = CreateObject<TAdvGlowButton>(FAdvToolBar);
    made->SetName(Name);
    if (auto* g = dynamic_cast<TAdvGlowButton*>(made)) {
      // The glow button gets the toolbar's images itself, provided they are a TImageList.
      if (auto* images = dynamic_cast<TImageList*>(FAdvToolBar->Images())) g->SetImages(images);
      g->SetBounds(g->Left(), g->Top(), 23, 22);
      g->SetAutoSize(true);
    }
    // The parent comes last in the setup, so the control already has its name and size when it
    // joins the toolbar. If a step throws, the half-made control is freed and has not yet entered
    // FCreated.
    made->SetParent(FAdvToolBar);
  } catch (...) {
    if (made) FreeObject(made);
    return nullptr;
  }
  // With 3 commands, ids 0 to 2 are bound; -1 or 3 still yields a button, but one without a
  // command.
  if (!separator && CommandID >= 0 && CommandID < FCommands->Count()) {
    TATBCommand* command = FCommands->GetItem(CommandID);
    made->OnClick = command->OnExecute;
    if (command->Action()) made->SetAction(command->Action());
    if (auto* b = dynamic_cast<TAdvCustomToolBarButton*>(made)) b->SetCommandID(CommandID);
  }
  // Membership in FCreated is what lets ResetToInitialItems free the control instead of just
  // removing it.
  FCreated.Add(made);
  made->FreeNotification(this);
  return made;
}

// The control is kept so that a reset can give it its parent back. Callers loop until the
// toolbar's count has dropped, so clearing the parent must take the control out of the toolbar's
// list.
void TAdvToolBarCustomizer::TakeOff(TControl* C) {
  if (FDeleteItems.IndexOf(C) < 0) FDeleteItems.Add(C);
  C->FreeNotification(this);
  C->SetParent(nullptr);
}

// Moves the listed controls to the front in order and leaves the rest behind them. With A B C on
// the toolbar and C A in Work, step 0 moves C from 2 to 0, giving C A B; step 1 finds A in place.
// B now sits at index 2, the size of Work, where callers start removing. Work must hold no control
// twice, or a later step would undo an earlier one.
void TAdvToolBarCustomizer::ApplyOrder(const std::vector<TControl*>& Work, Integer GlyphPosition, bool ApplyGlyph) {
  for (Integer k = 0; k < Integer(Work.size()) && k < FAdvToolBar->ToolBarControlCount(); ++k) {
    TControl* item = Work[size_t(k)];
    if (ApplyGlyph) {
      if (auto* b = dynamic_cast<TAdvToolBarButton*>(item)) {
        // A stored number outside 0 to 3 leaves the control's present position, since it is cast
        // straight to the enum.
        if (GlyphPosition >= 0 && GlyphPosition <= 3) b->SetGlyphPosition(TGlyphPosition(GlyphPosition));
      } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(item)) {
        if (GlyphPosition >= 0 && GlyphPosition <= 3) g->SetLayout(advglowbutton::TButtonLayout(GlyphPosition));
      }
    }
    const Integer j = FAdvToolBar->IndexOfToolBarControl(item);
    if (j >= 0 && j != k) FAdvToolBar->MoveToolBarControl(j, k);
  }
}

void TAdvToolBarCustomizer::ApplyImages(bool Large) {
  // A wish for large icons without a large list falls back to the small one; with neither usable,
  // the toolbar keeps its images.
  if (Large && FLargeImages)
    FAdvToolBar->SetImages(FLargeImages);
  else if (FSmallImages)
    FAdvToolBar->SetImages(FSmallImages);
}

void TAdvToolBarCustomizer::SaveInitialItems() {
  if (!CanUseFile()) return;
  // A customizer named "Cust" writes to section "CustOrg" and keeps the customized list in "Cust".
  TLayoutStore store(FFileName, Name() + u"Org");
  TAdvCustomToolBar* t = FAdvToolBar;
  Integer glyphPos = 0;
  for (Integer i = 0; i < t->ToolBarControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvToolBarButton*>(t->GetToolBarControls(i))) {
      // One glyph position is stored for the whole toolbar, taken from its first toolbar button,
      // or 0 if it has none.
      glyphPos = b->GlyphPosition();
      break;
    }
  store.WriteString(u"ATBCaption", t->Caption());
  store.WriteInteger(u"GlyphPosition", glyphPos);
  store.WriteInteger(u"LargeIcon", t->Images() == FLargeImages ? 1 : 0);
  store.WriteInteger(u"ToolBarItemCount", t->ToolBarControlCount());
  for (Integer i = 0; i < t->ToolBarControlCount(); ++i) {
    TControl* c = t->GetToolBarControls(i);
    store.WriteString(Key(i), c->Name());
    store.WriteString(Key(i, u".ClassName"), ClassKeyOf(c));
    // The properties are written whatever ButtonProperties covers, so a reset can restore them
    // all.
    if (auto* b = dynamic_cast<TAdvToolBarButton*>(c)) {
      store.WriteInteger(Key(i, u".ImageIndex"), b->ImageIndex());
      store.WriteInteger(Key(i, u".Visible"), b->Visible() ? 1 : 0);
      store.WriteInteger(Key(i, u".ShowCaption"), b->ShowCaption() ? 1 : 0);
      store.WriteString(Key(i, u".Caption"), b->Caption());
      store.WriteString(Key(i, u".Hint"), b->Hint());
    } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
      store.WriteInteger(Key(i, u".ImageIndex"), g->ImageIndex());
      store.WriteInteger(Key(i, u".Visible"), g->Visible() ? 1 : 0);
      store.WriteInteger(Key(i, u".ShowCaption"), g->ShowCaption() ? 1 : 0);
      store.WriteString(Key(i, u".Caption"), g->Caption());
      store.WriteString(Key(i, u".Hint"), g->Hint());
    }
  }
  store.Commit();
}

void TAdvToolBarCustomizer::LoadCustomizedItems() {
  if (!CanUseFile()) return;
  std::unique_ptr<TLayoutStore> file;
  try {
    file = std::make_unique<TLayoutStore>(FFileName, Name());
  } catch (...) {
    // A file that cannot be opened leaves the toolbar as the program built it.
    return;
  }
  const TLayoutStore& store = *file;
  TAdvCustomToolBar* t = FAdvToolBar;
  if (FDialogSettings->EditCaption()) t->SetCaption(store.ReadString(u"ATBCaption", t->Caption()));
  const Integer glyphPos = FDialogSettings->EditGlyphPosition() ? store.ReadInteger(u"GlyphPosition", 0) : 0;
  const bool large =
      FDialogSettings->LargeIcon() && FLargeImages && OnlyOne(store.ReadString(u"LargeIcon", u"0"));
  // A missing count gives -1 and keeps the present items, whereas a stored 0 means an emptied
  // toolbar and takes every control off.
  Integer n = store.ReadInteger(u"ToolBarItemCount", -1);
  if (n > MaxStoredEntries) n = -1;  // a damaged count: as if nothing were stored
  if (n > 0) {
    std::vector<TControl*> work;
    const TButtonProperties& bp = *FButtonProperties;
    for (Integer i = 0; i < n; ++i) {
      const String name = store.ReadString(Key(i), String());
      const String cls = store.ReadString(Key(i, u".ClassName"), String());
      if (cls.empty()) continue;
      // An existing control with this name wins, whatever class is stored; a new one is made just
      // when none is found.
      TControl* item = FindItem(name);
      if (!item) item = MakeItem(cls, name, store.ReadInteger(Key(i, u".CommandID"), -1));
      // A repeated name is dropped, since ApplyOrder needs distinct controls and the size of work
      // marks where the removal starts.
      if (!item || std::find(work.begin(), work.end(), item) != work.end()) continue;
      auto readBool = [&](const char16_t* suffix, bool current) {
        return store.ReadInteger(Key(i, suffix), current ? 1 : 0) != 0;
      };
      // Stricter than readBool: a stored 2 makes an item visible but does not show its caption.
      auto readShow = [&](bool current) {
        return OnlyOne(store.ReadString(Key(i, u".ShowCaption"), current ? u"1" : u"0"));
      };
      if (auto* b = dynamic_cast<TAdvToolBarButton*>(item)) {
        // Properties that ButtonProperties does not cover keep the program's values, even if the
        // file holds keys for them.
        if (bp.Glyph()) {
          b->SetImageIndex(store.ReadInteger(Key(i, u".ImageIndex"), b->ImageIndex()));
          b->SetForceImageIndex(readBool(u".ForceImageIndex", b->ForceImageIndex()));
        }
        if (bp.Visible()) b->SetVisible(readBool(u".Visible", b->Visible()));
        if (bp.ShowCaption()) b->SetShowCaption(readShow(b->ShowCaption()));
        if (bp.Caption()) b->SetCaption(store.ReadString(Key(i, u".Caption"), b->Caption()));
        if (bp.Hint()) b->SetHint(store.ReadString(Key(i, u".Hint"), b->Hint()));
      } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(item)) {
        // A glow button of the program keeps its own image; the stored one applies to those made
        // here.
        if (bp.Glyph() && IsCustomizerCreated(g))
          g->SetImageIndex(store.ReadInteger(Key(i, u".ImageIndex"), g->ImageIndex()));
        if (bp.Visible()) g->SetVisible(readBool(u".Visible", g->Visible()));
        if (bp.ShowCaption()) g->SetShowCaption(readShow(g->ShowCaption()));
        if (bp.Caption()) g->SetCaption(store.ReadString(Key(i, u".Caption"), g->Caption()));
        if (bp.Hint()) g->SetHint(store.ReadString(Key(i, u".Hint"), g->Hint()));
      }
      work.push_back(item);
    }
    // Afterwards the controls not in work start at index work.size(), and the loop takes off the
    // one at that index until none is left.
    ApplyOrder(work, glyphPos, FDialogSettings->EditGlyphPosition());
    while (t->ToolBarControlCount() > Integer(work.size())) TakeOff(t->GetToolBarControls(Integer(work.size())));
  } else if (n == 0) {
    while (t->ToolBarControlCount() > 0) TakeOff(t->GetToolBarControls(0));
  }
  // Runs even when no item list is stored, so a toolbar with a small image list set gets its
  // images here too.
  ApplyImages(large);
}

void TAdvToolBarCustomizer::ResetToInitialItems() {
  if (!CanUseFile()) return;
  TLayoutStore org(FFileName, Name() + u"Org");
  TAdvCustomToolBar* t = FAdvToolBar;
  t->SetCaption(org.ReadString(u"ATBCaption", t->Caption()));
  const Integer glyphPos = org.ReadInteger(u"GlyphPosition", 0);
  const bool large = OnlyOne(org.ReadString(u"LargeIcon", u"0"));
  Integer n = org.ReadInteger(u"ToolBarItemCount", 0);
  if (n > MaxStoredEntries) n = 0;
  if (n > 0) {
    // Removed controls must be back on the toolbar before the entries are read, because FindItem
    // looks nowhere else.
    for (Integer i = 0; i < FDeleteItems.Count(); ++i) DeletedItem(i)->SetParent(t);
    FDeleteItems.Clear();
    std::vector<TControl*> work;
    for (Integer i = 0; i < n; ++i) {
      const String name = org.ReadString(Key(i), String());
      if (org.ReadString(Key(i, u".ClassName"), String()).empty()) continue;
      TControl* item = FindItem(name);
      // Nothing is created here: an initial control that no longer exists is skipped.
      if (!item || std::find(work.begin(), work.end(), item) != work.end()) continue;
      auto readShow = [&](bool current) {
        return OnlyOne(org.ReadString(Key(i, u".ShowCaption"), current ? u"1" : u"0"));
      };
      if (auto* b = dynamic_cast<TAdvToolBarButton*>(item)) {
        b->SetImageIndex(org.ReadInteger(Key(i, u".ImageIndex"), b->ImageIndex()));
        b->SetVisible(org.ReadInteger(Key(i, u".Visible"), b->Visible() ? 1 : 0) != 0);
        b->SetShowCaption(readShow(b->ShowCaption()));
        b->SetCaption(org.ReadString(Key(i, u".Caption"), b->Caption()));
        b->SetHint(org.ReadString(Key(i, u".Hint"), b->Hint()));
      } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(item)) {
        g->SetImageIndex(org.ReadInteger(Key(i, u".ImageIndex"), g->ImageIndex()));
        g->SetVisible(org.ReadInteger(Key(i, u".Visible"), g->Visible() ? 1 : 0) != 0);
        g->SetShowCaption(readShow(g->ShowCaption()));
        g->SetCaption(org.ReadString(Key(i, u".Caption"), g->Caption()));
        g->SetHint(org.ReadString(Key(i, u".Hint"), g->Hint()));
      }
      work.push_back(item);
    }
    // The glyph position is restored whatever the dialog settings allow.
    ApplyOrder(work, glyphPos, true);
    // Controls beyond the initial list: what the customizer made goes; the
    // program's own controls are only taken off (they may be referenced).
    while (t->ToolBarControlCount() > Integer(work.size())) {
      TControl* c = t->GetToolBarControls(Integer(work.size()));
      if (IsCustomizerCreated(c)) {
        // The pointer leaves the list before the control is freed. Freeing also shortens the
        // toolbar's list, which ends the loop.
        FCreated.Remove(c);
        FreeObject(c);
      } else {
        TakeOff(c);
      }
    }
  }
  ApplyImages(large);
  TLayoutStore custom(FFileName, Name());
  // With the section empty, the next load finds no item count and leaves the initial list in
  // place.
  custom.EraseSection();
  custom.Commit();
}

// A null Caption, GlyphPosition or LargeIcon leaves its key out of the file. The position of an
// entry in Items becomes its key number.
void TAdvToolBarCustomizer::SaveCustomizedItems(const std::vector<TATBItemProp>& Items, const String* Caption,
                                                const Integer* GlyphPosition, const bool* LargeIcon) {
  if (!FEnablePersistence || FFileName.empty() || !FAdvToolBar) return;
  TLayoutStore store(FFileName, Name());
  std::vector<String> used;
  // Listed controls may belong to another owner than the toolbar, where its FindComponent would
  // not see them, so their names are collected separately.
  for (const TATBItemProp& p : Items)
    if (p.ATBItem) used.push_back(p.ATBItem->Name());
  auto isUsed = [&](const String& s) {
    return FAdvToolBar->FindComponent(s) ||
           std::any_of(used.begin(), used.end(), [&](const String& u) { return SameText(u, s); });
  };
  // Clears keys of an earlier, perhaps longer list, along with properties that are no longer
  // covered.
  store.EraseSection();
  if (Caption) store.WriteString(u"ATBCaption", *Caption);
  if (GlyphPosition) store.WriteInteger(u"GlyphPosition", *GlyphPosition);
  if (LargeIcon) store.WriteInteger(u"LargeIcon", *LargeIcon ? 1 : 0);
  store.WriteInteger(u"ToolBarItemCount", Integer(Items.size()));
  const TButtonProperties& bp = *FButtonProperties;
  // Uses the same switches as LoadCustomizedItems. A key left out makes the loader keep the
  // control's current value.
  auto gated = [&](Integer i, const TATBItemProp& p) {
    if (bp.Glyph()) {
      store.WriteInteger(Key(i, u".ImageIndex"), p.ImageIndex);
      store.WriteInteger(Key(i, u".ForceImageIndex"), p.ForceImageIndex ? 1 : 0);
    }
    if (bp.Visible()) store.WriteInteger(Key(i, u".Visible"), p.Visible ? 1 : 0);
    if (bp.ShowCaption()) store.WriteInteger(Key(i, u".ShowCaption"), p.ShowCaption ? 1 : 0);
    if (bp.Caption()) store.WriteString(Key(i, u".Caption"), p.Caption);
    if (bp.Hint()) store.WriteString(Key(i, u".Hint"), p.Hint);
  };
  for (Integer i = 0; i < Integer(Items.size()); ++i) {
    const TATBItemProp& p = Items[size_t(i)];
    if (p.ATBItem) {
      const String cls = ClassKeyOf(p.ATBItem);
      store.WriteString(Key(i), p.ATBItem->Name());
      store.WriteString(Key(i, u".ClassName"), cls);
      // Separators and "-1" controls carry a name and class alone; on loading, a menu button thus
      // keeps its present properties.
      if (cls == kSeparator || cls == u"-1") continue;
      // Controls of the program have their own handlers, so no command is stored for them.
      if (p.CustomizerCreated) store.WriteInteger(Key(i, u".CommandID"), p.CommandID);
      gated(i, p);
    } else if (p.IsATBButton) {
      String name;
      // Counts up to the first free name: if ADVTOOLBARBUTTON1 is taken, the entry gets
      // ADVTOOLBARBUTTON2. Adding it to used makes the next new button in this save try 3, as
      // neither control exists yet.
      for (Integer k = 1; name.empty() || isUsed(name); ++k) name = kButton + IntToStr(k);
      used.push_back(name);
      store.WriteString(Key(i), name);
      store.WriteString(Key(i, u".ClassName"), kButton);
      store.WriteInteger(Key(i, u".CommandID"), p.CommandID);
      gated(i, p);
    } else if (p.IsGlowButton) {
      // The entry's text serves as the name, so the loader can make the button just when that text
      // is an identifier not yet taken.
      store.WriteString(Key(i), p.Text);
      store.WriteString(Key(i, u".ClassName"), kGlow);
      store.WriteInteger(Key(i, u".CommandID"), p.CommandID);
      gated(i, p);
    } else if (p.IsSeparator) {
      store.WriteString(Key(i), p.Caption);
      store.WriteString(Key(i, u".ClassName"), kSeparator);
    } else {
      // An entry of no known kind keeps its number, so the keys stay in step with the stored
      // count.
      store.WriteString(Key(i), p.Text);
      store.WriteString(Key(i, u".ClassName"), u"-1");
    }
  }
  store.Commit();
}

// ==== Toolbar side ===============================================================

void TAdvCustomToolBar::CustomizerLoaded() {
  // A customizer of another type, or none, means there is nothing to load.
  auto* c = dynamic_cast<TAdvToolBarCustomizer*>(FCustomizer);
  if (!c) return;
  // Nothing of the file may stop the toolbar from finishing its loading.
  try {
    c->SaveInitialItems();
  } catch (...) {
  }
  // A separate try block, so a failed save, for instance to a read-only file, does not keep the
  // customized list from being applied.
  try {
    c->LoadCustomizedItems();
  } catch (...) {
  }
}

void TAdvCustomToolBar::ShowCustomizer() {
  if (auto* c = dynamic_cast<TAdvToolBarCustomizer*>(FCustomizer)) c->Show();
}
