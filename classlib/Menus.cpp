// Menus over the platform's menu handles.
#include "classlib/Menus.h"

#include <QTimer>

#include <algorithm>
#include <set>

#include "classlib/Forms.h"
#include "platform/Metrics.h"
#include "platform/internal/WindowQt.h"

// ==== Shortcuts ===================================================================================
namespace {
// One row pairs a virtual key code with the text shown for it. KeyText reads the table in one
// direction, and TextToShortCut gets the reverse by trying each code through KeyText, so a new row
// serves both.
struct KeyName {
  Word vk;
  const char16_t* name;
};
const KeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},    {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"}, {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},  {VK_END, u"End"},      {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},   {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
};
// An empty result means the key has no text, and both shortcut conversions treat it as no
// shortcut. Letters and digits need no table rows because their key codes equal their character
// codes.
String KeyText(Word vk) {
  for (const auto& k : kKeyNames)
    if (k.vk == vk) return k.name;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return String(1, static_cast<Char>(vk));
  // Covers F1 to F24. Code 0x74 gives 0x74 - 0x70 + 1 = 5, so "F5".
  if (vk >= VK_F1 && vk < VK_F1 + 24) return u"F" + IntToStr(vk - VK_F1 + 1);
  return String();
}
}  // namespace

// The low byte holds the key and the modifier bits lie above it. A key without text gives an empty
// string even when modifiers are set, so a bare "Ctrl+" is not produced. The modifiers come out in
// the fixed order Shift, Ctrl, Alt.
String ShortCutToText(TShortCut SC) {
  String name = KeyText(SC & 0xFF);
  if (name.empty()) return String();
  String r;
  if (SC & scShift) r += u"Shift+";
  if (SC & scCtrl) r += u"Ctrl+";
  if (SC & scAlt) r += u"Alt+";
  return r + name;
}
// Accepts the modifiers in any order and any letter case, and returns 0 when the remaining text
// names no key. For "ctrl+shift+f5" the first pass takes "ctrl+", the second takes "shift+", the
// third finds nothing and ends the loop, and "f5" then matches code 0x74.
TShortCut TextToShortCut(const String& Text) {
  String rest = Text;
  TShortCut mods = 0;
  for (;;) {
    bool found = false;
    for (auto [prefix, bit] : {std::pair<const char16_t*, TShortCut>{u"Shift+", scShift}, {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}}) {
      String p = prefix;
      // The size must be strictly greater, so a prefix is taken only when something follows it.
      // "Ctrl+" alone stays whole, matches no key and yields 0.
      if (rest.size() > p.size() && UpperCase(rest.substr(0, p.size())) == UpperCase(p)) {
        mods |= bit;
        rest = rest.substr(p.size());
        found = true;
      }
    }
    if (!found) break;
  }
  // Stops below 0x100 because the key must fit the low byte that ShortCutToText masks out.
  for (Word vk = 1; vk < 0x100; ++vk) {
    String n = KeyText(vk);
    if (!n.empty() && UpperCase(n) == UpperCase(rest)) return static_cast<TShortCut>(vk | mods);
  }
  return 0;
}
// Removes single ampersands and turns a doubled one into a literal one: "&Save && Exit" becomes
// "Save & Exit". A lone ampersand at the end is dropped.
String StripHotkey(const String& Text) {
  String r;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'&') {
      if (i + 1 < Text.size() && Text[i + 1] == u'&') {
        r += u'&';
        ++i;
      }
      continue;
    }
    r += Text[i];
  }
  return r;
}

// ==== Commands and handles ===========================================================================
namespace {
// Command numbers in use: every item has its own while it lives.
std::set<Word>& UsedCommands() {
  static auto* s = new std::set<Word>;  // outlives every exit step
  return *s;
}
Word gNextCommand = 1;
// Hands out numbers from 1 to 0xEFFF, continuing after the last one given so that a freed number
// is not reused at once. The loop is long enough to try every number, and 0 comes back only when
// all are taken.
Word NewCommand() {
  auto& used = UsedCommands();
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    Word c = gNextCommand++;
    if (gNextCommand == 0 || gNextCommand >= 0xF000) gNextCommand = 1;  // SC_ commands stay free
    if (c && !used.count(c)) {
      used.insert(c);
      return c;
    }
  }
  return 0;
}

// Searches depth first, testing an item before its children, and returns the first match. The item
// passed in is not tested itself, so a caller that cares about the root has to check it
// separately, as DispatchPopup does.
TMenuItem* FindIn(TMenuItem* item, UINT_PTR value, TFindItemKind kind) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    switch (kind) {
      case fkCommand: if (c->Command() == value) return c; break;
      // HandleAllocated is asked first because Handle() creates a menu on demand. Without it, a
      // mere search would build handles for items that have none.
      case fkHandle: if (c->HandleAllocated() && reinterpret_cast<UINT_PTR>(c->Handle()) == value) return c; break;
      case fkShortCut: if (c->ShortCut() == value) return c; break;
    }
    if (TMenuItem* f = FindIn(c, value, kind)) return f;
  }
  return nullptr;
}

TOwnerDrawState StateOf(UINT itemState) {
  TOwnerDrawState st;
  if (itemState & ODS_SELECTED) st.Include(odSelected);
  if (itemState & ODS_GRAYED) st.Include(odGrayed);
  if (itemState & ODS_DISABLED) st.Include(odDisabled);
  if (itemState & ODS_CHECKED) st.Include(odChecked);
  if (itemState & ODS_FOCUS) st.Include(odFocused);
  if (itemState & ODS_DEFAULT) st.Include(odDefault);
  if (itemState & ODS_HOTLIGHT) st.Include(odHotLight);
  if (itemState & ODS_INACTIVE) st.Include(odInactive);
  if (itemState & ODS_NOACCEL) st.Include(odNoAccel);
  return st;
}
}  // namespace

// ==== TMenuItem =======================================================================================
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NewCommand()) {}
// The shared flag goes false first, so code that copied the token before running a handler can
// tell that the item is gone. The command number returns to the pool, and children still attached
// lose their parent pointer so that none points at freed memory.
TMenuItem::~TMenuItem() {
  *FAlive = false;
  UsedCommands().erase(FCommand);
  if (FHandle) DestroyMenu(FHandle);
  for (TMenuItem* c : FItems) c->FParent = nullptr;
  if (FParent) {
    auto& v = FParent->FItems;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}
void TMenuItem::BeforeDestruction() {
  // Sub-items owned by nobody else go with the item.
  std::vector<TMenuItem*> kids = FItems;
  // The loop runs over a copy because each freed child removes itself from FItems in its own
  // BeforeDestruction. Children with an Owner are left to that owner and are only detached, in the
  // destructor.
  for (TMenuItem* c : kids)
    if (!c->Owner()) FreeObject(c);
  if (FParent) {
    TMenuItem* p = FParent;
    p->Remove(this);
  }
  TComponent::BeforeDestruction();
}
// ---- Item extras -----------------------------------------------------------------
namespace {
// Gives null for no action and for an action that is not a TCustomAction. The setters below then
// do nothing.
TCustomAction* LinkedAction(TBasicAction* A) { return dynamic_cast<TCustomAction*>(A); }
}  // namespace
// A value comes over from the action while the item still shows the
// action's old value (one set on the item itself stays).
void TMenuActionLink::SetCaption(const String& Value) {
  // The comparison has to see the action's old caption, so the link must be told before the action
  // stores the new one. An item reading "Load" under an action reading "Open" keeps its own text
  // when the action changes.
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->Caption() == a->Caption()) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->Checked() == a->Checked()) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->Enabled() == a->Enabled()) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetHint(const String& Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->Hint() == a->Hint()) FClient->SetHint(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->Visible() == a->Visible()) FClient->SetVisible(Value);
}
void TMenuActionLink::SetImageIndex(Integer Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->ImageIndex() == a->ImageIndex())
    FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (TCustomAction* a = LinkedAction(FAction); a && FClient->ShortCut() == a->ShortCut()) FClient->SetShortCut(Value);
}
// With FAction null, LinkedAction returns null and later calls on the link leave the item as it
// is.
void TMenuActionLink::ActionFreed() { FAction = nullptr; }

void TMenuItem::SetBreak(TMenuBreak Value) {
  if (FBreak == Value) return;
  FBreak = Value;
  Changed();
}
// Creates the bitmap on first use and keeps ownership; the caller must not delete the pointer.
// HasBitmap asks without creating one.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}
void TMenuItem::SetBitmap(const TBitmap* Value) {
  Bitmap()->Assign(Value);
  Changed();
}
bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->Empty(); }
// The free notification is moved from the old list to the new one together with the pointer. It is
// what lets Notification clear FSubMenuImages when the list is destroyed first.
void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
  if (FSubMenuImages == Value) return;
  if (FSubMenuImages) FSubMenuImages->RemoveFreeNotification(this);
  FSubMenuImages = Value;
  if (Value) Value->FreeNotification(this);
  Changed();
}
TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
// Copies the action's values into the item once, and the link carries later changes over. Passing
// null only drops the link, so the item keeps the values it last received.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (Value == Action()) return;
  if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) FActionLink = std::make_unique<TMenuActionLink>(this);
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  if (TCustomAction* a = LinkedAction(Value)) {
    // During loading a value is taken from the action only while the item's field still holds its
    // default. An item already loaded as disabled stays disabled even under an enabled action,
    // while outside loading the action overwrites everything.
    const bool loading = ComponentState().Contains(csLoading);
    // While loading, values stored on the item itself stay.
    if (!loading || FCaption.empty()) SetCaption(a->Caption());
    if (!loading || !FChecked) SetChecked(a->Checked());
    if (!loading || FEnabled) SetEnabled(a->Enabled());
    if (!loading || FHint.empty()) SetHint(a->Hint());
    if (!loading || FVisible) SetVisible(a->Visible());
    if (!loading || FImageIndex == -1) SetImageIndex(a->ImageIndex());
    if (!loading || FShortCut == 0) SetShortCut(a->ShortCut());
  }
}
// Clears the pointers to a component being destroyed. The link is dropped as a whole, so Action()
// returns null afterwards instead of a dangling pointer.
void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FSubMenuImages) FSubMenuImages = nullptr;
  if (FActionLink && AComponent == FActionLink->Action()) FActionLink.reset();
}

// Reports to the menu at the root of the tree. An item not yet placed in a menu reports to nobody,
// so it can be set up freely beforehand.
void TMenuItem::Changed() {
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this);
}
void TMenuItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed();
}
// Checking a radio item unchecks its siblings with the same FGroupIndex. Their FChecked is written
// directly, not through SetChecked, so the whole switch causes a single Changed call. Unchecking a
// radio item leaves the siblings alone, so a group may have none checked.
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem && FParent) {
    for (TMenuItem* o : FParent->FItems)
      if (o != this && o->FRadioItem && o->FGroupIndex == FGroupIndex) o->FChecked = false;
  }
  Changed();
}
void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed();
}
void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}
TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
  return FItems[Index];
}
void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }
// The checks come before any change, so a throw leaves both items as they were. An item has at
// most one parent and must be removed from it before it goes elsewhere. Index may equal Count(),
// which appends; a null item is ignored.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError(u"Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}
// Only detaches: the item is not freed, and the caller has to free it or insert it elsewhere if
// nobody owns it.
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) throw EMenuError(u"Sub-menu is not in menu");
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed();
}
// Items() does the range check. The item is detached before it is freed, so its BeforeDestruction
// finds no parent and does not remove it a second time.
void TMenuItem::Delete(Integer Index) {
  TMenuItem* item = Items(Index);
  Remove(item);
  FreeObject(item);
}
// Frees every sub-item, also those with an Owner, unlike the clean-up in BeforeDestruction. Going
// from the back avoids shifting the remaining entries.
void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}
Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}
// Looks at direct children only and ignores letter case and hotkey marks, so "open" finds "&Open".
// The first match wins.
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  String want = UpperCase(StripHotkey(ACaption));
  for (TMenuItem* i : FItems)
    if (UpperCase(StripHotkey(i->FCaption)) == want) return i;
  return nullptr;
}
void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  // The upper limit is taken before the item leaves the list. With three items and a Value of 9 it
  // becomes 2; after Remove two items are left, and inserting at 2 appends.
  Value = std::clamp<Integer>(Value, 0, p->Count() - 1);
  // Remove clears FParent, which is why the parent was saved in p for the Insert that follows.
  p->Remove(this);
  p->Insert(Value, this);
}
// Only the root item of a menu has FMenu set, so the walk has to reach the top. The result is null
// for a tree that belongs to no menu.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}
// A top-level item reports the menu itself as its parent, which keeps the internal root item out
// of sight.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}
// Both a chosen command and a shortcut end here. A disabled item ignores the call, even when made
// from code. The check mark flips before the handler runs, so OnClick sees the new state.
void TMenuItem::Click() {
  if (!FEnabled) return;
  // The token is a copy that outlives the item. If the item is destroyed while its check mark
  // changes, nothing of it is touched afterwards.
  auto alive = FAlive;
  if (FAutoCheck) SetChecked(!FChecked);
  if (!*alive) return;
  // The item's own OnClick wins; without one the action runs.
  if (OnClick)
    Fire(OnClick, this);
  else if (FActionLink)
    FActionLink->Execute(this);
}
void TMenuItem::InitiateAction() {}
// The nearest ancestor with its own SubMenuImages decides, and the menu's list is the fallback.
// The item's own FSubMenuImages is not consulted, since it applies to the children.
TCustomImageList* TMenuItem::GetImageList() const {
  for (const TMenuItem* p = FParent; p; p = p->FParent)
    if (p->FSubMenuImages) return p->FSubMenuImages;
  TMenu* m = GetParentMenu();
  return m ? m->Images() : nullptr;
}
// Non-null only when there really is an image to draw: not a separator, and an index within the
// list. Callers can therefore use FImageIndex without checking it again.
TCustomImageList* TMenuItem::ImageList() const {
  TCustomImageList* images = GetImageList();
  return images && !IsLine() && FImageIndex >= 0 && FImageIndex < images->Count() ? images : nullptr;
}
bool TMenuItem::HasOwnerDraw() const {
  TMenu* m = GetParentMenu();
  // An item with an image of the menu's list is drawn by the item itself,
  // so the image shows beside its caption.
  return m && ((m->OwnerDraw() && (OnDrawItem || OnAdvancedDrawItem)) || ImageList());
}
namespace {
// The column left of the captions (checks and images), as wide as the
// platform's own items have it, or wider for larger images.
Integer ImageColumn(TCustomImageList* Images) { return Images ? std::max<Integer>(20, Images->Width() + 6) : 20; }
// True for a direct child of the root item in a main menu. Such items are laid out without a check
// column or shortcut text.
bool IsBarItem(const TMenuItem* Item) {
  return Item->Parent() && !Item->Parent()->Parent() && dynamic_cast<TMainMenu*>(Item->GetParentMenu());
}
}  // namespace
// Works out a default size and then lets OnMeasureItem change it. A caption 50 wide with a
// 16-pixel image in a drop-down menu gives 50 + 30 + (22 - 10) = 92.
void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  // The standard size first: the caption and shortcut text, a line's height.
  TFont font;
  ACanvas->SetFont(&font);
  String text = StripHotkey(FCaption);
  if (FShortCut) text += u"    " + ShortCutToText(FShortCut);
  Width = IsLine() ? 0 : ACanvas->TextWidth(text) + 30;
  Height = IsLine() ? 8 : ACanvas->TextHeight(u"W") + 6;
  if (TCustomImageList* images = ImageList()) {
    Width += IsBarItem(this) ? images->Width() + 4 : ImageColumn(images) - 10;
    // A text height of 15 gives 21, which is enough for a 16-pixel image needing 20. A 24-pixel
    // image raises the height to 28.
    Height = std::max<Integer>(Height, images->Height() + 4);
  }
  Fire(OnMeasureItem, this, ACanvas, Width, Height);
}
// Font and brush colours are set before a handler is called, so the handler starts from the right
// colours for the state. OnAdvancedDrawItem takes precedence over OnDrawItem, and without either
// the item draws itself.
void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State) {
  TFont font;
  ACanvas->SetFont(&font);
  if (State.Contains(odSelected)) {
    ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->Font()->SetColor(clHighlightText);
  } else {
    ACanvas->Brush()->SetColor(clMenu);
  }
  if (OnAdvancedDrawItem) Fire(OnAdvancedDrawItem, this, ACanvas, ARect, State);
  else if (OnDrawItem) Fire(OnDrawItem, this, ACanvas, ARect, State.Contains(odSelected));
  else DrawImageItem(ACanvas, ARect, State);
}
// Fills the background first, then draws the image and the text over it. With a 16-pixel image in
// a drop-down menu the column is 22 wide, so the image starts 3 pixels in and the caption at 22.
void TMenuItem::DrawImageItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State) {
  TCustomImageList* images = ImageList();
  const bool bar = IsBarItem(this);
  const bool disabled = !FEnabled || State.Contains(odDisabled);
  ACanvas->FillRect(ARect);
  if (disabled) ACanvas->Font()->SetColor(clGrayText);
  if (FDefault) ACanvas->Font()->SetStyle(TFontStyles(ACanvas->Font()->Style()).Include(fsBold));
  const Integer column = bar ? (images ? images->Width() + 4 : 0) : ImageColumn(images);
  if (images) {
    const Integer x = ARect.Left + (bar ? 2 : (column - images->Width()) / 2);
    const Integer y = ARect.Top + (ARect.Height() - images->Height()) / 2;
    if (FChecked && !bar) {
      // A checked item with an image shows the image framed.
      const TRect f = Rect(x - 2, y - 2, x + images->Width() + 2, y + images->Height() + 2);
      ACanvas->Brush()->SetColor(clHighlight);
      ACanvas->FrameRect(f);
    }
    images->Draw(ACanvas, x, y, FImageIndex, !disabled);
  }
  ACanvas->Brush()->SetStyle(bsClear);
  // DrawTextW uses what the device context itself holds, not the canvas's objects, so the canvas
  // is asked for its state before the raw handle is used. The clear brush and transparent mode
  // keep the text from painting over the background.
  ACanvas->RequireState(false, true, true);
  HDC dc = ACanvas->Handle();
  SetBkMode(dc, TRANSPARENT);
  RECT t{ARect.Left + column, ARect.Top, ARect.Right - (bar ? 0 : 20), ARect.Bottom};
  const String caption = FCaption;
  // The caption goes out with its ampersands, because DrawTextW turns them into hotkey underlines
  // by itself.
  DrawTextW(dc, reinterpret_cast<LPCWSTR>(caption.c_str()), static_cast<int>(caption.size()), &t,
            (bar ? DT_CENTER : DT_LEFT) | DT_VCENTER | DT_SINGLELINE);
  // The shortcut is right-aligned in the same rectangle as the caption. They stay apart because
  // MeasureItem counted both texts with a gap of four spaces between them.
  if (FShortCut && !bar) {
    const String sc = ShortCutToText(FShortCut);
    DrawTextW(dc, reinterpret_cast<LPCWSTR>(sc.c_str()), static_cast<int>(sc.size()), &t,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

// Creates the platform menu on first use, and again when the stored handle is no longer a valid
// menu. FHandle must be set before RebuildHandle, which calls Handle() itself and would otherwise
// recurse without end. Only the root of a main menu gets a bar; all others are popup menus.
HMENU TMenuItem::Handle() {
  if (!FHandle || !IsMenu(FHandle)) {
    FHandle = (FMenu && dynamic_cast<TMainMenu*>(FMenu)) ? CreateMenu() : CreatePopupMenu();
    RebuildHandle(false);
  }
  return FHandle;
}

// Example: this menu has File in group 0, Edit in 1 and Help in 9, and the merged one has its own
// Edit in 1 and Window in 5. The first Edit drops out, the merged Edit goes in after File and
// Window after that, giving File, Edit, Window, Help.
std::vector<TMenuItem*> TMenuItem::ShownItems() const {
  auto* mm = FMenu ? dynamic_cast<TMainMenu*>(FMenu) : nullptr;
  TMainMenu* merged = mm ? mm->Merged() : nullptr;
  if (!merged) return FItems;
  // A merged menu's item takes the place of this menu's items of its group
  // and otherwise goes after the last item of a group not above its own.
  std::set<Byte> groups;
  // Only visible merged items displace a group. A hidden one leaves this menu's items in place and
  // is itself skipped later in RebuildHandle.
  for (TMenuItem* m : merged->Items()->FItems)
    if (m->FVisible) groups.insert(m->FGroupIndex);
  std::vector<TMenuItem*> shown;
  for (TMenuItem* i : FItems)
    if (!groups.count(i->FGroupIndex)) shown.push_back(i);
  for (TMenuItem* m : merged->Items()->FItems) {
    auto at = shown.begin();
    for (auto it = shown.begin(); it != shown.end(); ++it)
      if ((*it)->FGroupIndex <= m->FGroupIndex) at = it + 1;
    shown.insert(at, m);
  }
  return shown;
}

// Empties the platform menu and fills it again from the items. RemoveMenu detaches sub-menus
// without destroying them, which matters because their handles belong to the sub-items and are
// attached again below. Without Deep, sub-menus that already exist keep their contents until
// DispatchPopup refreshes them on opening.
void TMenuItem::RebuildHandle(bool Deep) {
  HMENU h = Handle();
  while (GetMenuItemCount(h) > 0) RemoveMenu(h, 0, MF_BYPOSITION);
  for (TMenuItem* item : ShownItems()) {
    if (!item->FVisible) continue;
    UINT flags = MF_STRING;
    // A plain entry is identified by its command number, but one with sub-items is identified by
    // its sub-menu's handle. That is why the measure and draw messages search by command first and
    // then by handle.
    UINT_PTR id = item->FCommand;
    std::u16string text = item->FCaption;
    // Text after a tab is shown by the platform in the right-hand shortcut column.
    if (item->FShortCut && !text.empty()) text += u'\t' + ShortCutToText(item->FShortCut);
    if (!item->FItems.empty()) {
      flags |= MF_POPUP;
      if (Deep) item->RebuildHandle(true);
      id = reinterpret_cast<UINT_PTR>(item->Handle());
    }
    // Replaces the flags gathered so far and restores the command number, so a separator with
    // sub-items does not open a menu.
    if (item->IsLine()) flags = MF_SEPARATOR, id = item->FCommand;
    if (item->HasOwnerDraw()) flags |= MF_OWNERDRAW;
    if (!item->FEnabled) flags |= MF_GRAYED;
    if (item->FChecked) flags |= MF_CHECKED;
    if (item->FDefault) flags |= MF_DEFAULT;
    if (item->FBreak == mbBreak) flags |= MF_MENUBREAK;
    if (item->FBreak == mbBarBreak) flags |= MF_MENUBARBREAK;
    if (flags & MF_OWNERDRAW) {
      // Owner-drawn entries carry their text as data-free captions.
      AppendMenu(h, flags, id, nullptr);
      MENUITEMINFO info;
      info.fMask = MIIM_STRING;
      info.dwTypeData = text;
      // The entry just appended is the last one, so its position is the count minus one; true
      // selects it by position instead of by command.
      SetMenuItemInfo(h, static_cast<UINT>(GetMenuItemCount(h) - 1), true, &info);
    } else {
      AppendMenu(h, flags, id, text.c_str());
    }
    // The radio bullet is a type bit that AppendMenu has no flag for. The type is read back first
    // so that the other type bits, such as owner drawing, survive.
    if (item->FRadioItem) {
      MENUITEMINFO info;
      info.fMask = MIIM_FTYPE;
      GetMenuItemInfo(h, static_cast<UINT>(GetMenuItemCount(h) - 1), true, &info);
      info.fType |= MFT_RADIOCHECK;
      SetMenuItemInfo(h, static_cast<UINT>(GetMenuItemCount(h) - 1), true, &info);
    }
  }
}

// ==== TMenu ==========================================================================================
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  FItems = CreateObject<TMenuItem>(nullptr);
  FItems->FMenu = this;
}
TMenu::~TMenu() {
  if (FItems) {
    // Cut before the root is freed, so the changes its children report while being removed no
    // longer reach a menu that is being destroyed.
    FItems->FMenu = nullptr;
    FreeObject(FItems);
  }
}
void TMenu::BeforeDestruction() { TComponent::BeforeDestruction(); }
void TMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  MenuChanged(FItems);
}
void TMenu::SetOwnerDraw(bool Value) {
  FOwnerDraw = Value;
  MenuChanged(FItems);
}
void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}
namespace {
// Works like FindIn, but can pass over disabled items and go on to a later one with the same
// shortcut. The children of an item passed over are still searched.
TMenuItem* FindSC(TMenuItem* item, TShortCut sc, bool enabledOnly) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (c->ShortCut() == sc && (!enabledOnly || c->Enabled())) return c;
    if (TMenuItem* f = FindSC(c, sc, enabledOnly)) return f;
  }
  return nullptr;
}
}  // namespace
// Zero means no shortcut, and looking for it would match the first item without one.
TMenuItem* TMenu::FindShortCut(TShortCut SC) const { return SC ? FindSC(FItems, SC, false) : nullptr; }
// Returns true once a matching enabled item is found, even if a handler then frees or disables it,
// so the key counts as used up. For an item under File and Recent, the handlers run in the order
// File, Recent, item.
bool TMenu::IsShortCut(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  TShortCut sc = ShortCut(Message.CharCode(), shift);
  if (!sc) return false;
  // A disabled item with the same shortcut does not hide an enabled one.
  TMenuItem* item = FindSC(FItems, sc, true);
  if (!item) return false;
  // The parents hear of it first, as when the menus open.
  std::vector<TMenuItem*> chain;
  for (TMenuItem* p = item->Parent(); p && p != FItems; p = p->Parent()) chain.insert(chain.begin(), p);
  auto alive = item->AliveToken();
  for (TMenuItem* p : chain) {
    Fire(p->OnClick, p);
    if (!*alive) return true;
  }
  // Asked again because a parent's OnClick may just have disabled the item, as it would when the
  // menu opens.
  if (!item->Enabled()) return true;
  item->Click();
  return true;
}

TMenuItem* TMenu::FindItem(UINT_PTR Value, TFindItemKind Kind) const {
  if (TMenuItem* f = FindIn(FItems, Value, Kind)) return f;
  // The items of a merged menu show in this menu's bar.
  if (auto* mm = dynamic_cast<const TMainMenu*>(this); mm && mm->Merged()) return mm->Merged()->FindItem(Value, Kind);
  return nullptr;
}
// The result tells whether the command belongs to this menu, not whether something ran: a disabled
// item still gives true.
bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* item = FindItem(ACommand, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}
// The root is compared on its own because FindItem looks only below it, and it has no click to
// fire. The rebuild comes after the handler so that items added or changed there appear in the
// menu now opening.
bool TMenu::DispatchPopup(HMENU AMenu) {
  TMenuItem* item = FItems->HandleAllocated() && FItems->Handle() == AMenu ? FItems
                                                                             : FindItem(reinterpret_cast<UINT_PTR>(AMenu), fkHandle);
  if (!item) return false;
  auto alive = item->AliveToken();
  // Opening a sub-menu is a click of its item; what that changes shows now.
  if (item != FItems) Fire(item->OnClick, item);
  if (*alive) item->RebuildHandle(false);
  return true;
}
bool TMenu::MenuMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COMMAND:
      // A menu choice has a zero high word and a zero LParam. Accelerators and control
      // notifications differ in one of them and are left to others.
      if (HIWORD(Message.WParam) != 0 || Message.LParam != 0) return false;
      if (!DispatchCommand(LOWORD(Message.WParam))) return false;
      Message.Result = 0;
      return true;
    case WM_INITMENUPOPUP:
      return DispatchPopup(reinterpret_cast<HMENU>(Message.WParam));
    case WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      if (!mis || mis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindItem(mis->itemID, fkCommand);
      // An item with a sub-menu is named by its sub-menu's handle.
      if (!item) item = FindItem(mis->itemID, fkHandle);
      if (!item) return false;
      TCanvas canvas;
      // This message brings no device context, so a temporary memory one serves for measuring
      // text. The canvas lets go of it before it is deleted.
      HDC dc = CreateCompatibleDC(nullptr);
      canvas.SetHandle(dc);
      Integer w = static_cast<Integer>(mis->itemWidth), h = static_cast<Integer>(mis->itemHeight);
      item->MeasureItem(&canvas, w, h);
      canvas.SetHandle(nullptr);
      DeleteDC(dc);
      // A handler may leave a negative size, which would turn into a huge number in the unsigned
      // field.
      mis->itemWidth = static_cast<UINT>(std::max<Integer>(w, 0));
      mis->itemHeight = static_cast<UINT>(std::max<Integer>(h, 0));
      Message.Result = 1;
      return true;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      if (!dis || dis->CtlType != ODT_MENU) return false;
      TMenuItem* item = FindItem(dis->itemID, fkCommand);
      if (!item) item = FindItem(dis->itemID, fkHandle);
      if (!item) return false;
      TCanvas canvas;
      // The device context belongs to the sender. Its state is saved and restored so that the
      // fonts, colours and modes set here do not leak into the next item.
      int saved = SaveDC(dis->hDC);
      canvas.SetHandle(dis->hDC);
      item->DrawItem(&canvas, dis->rcItem, StateOf(dis->itemState));
      canvas.SetHandle(nullptr);
      RestoreDC(dis->hDC, saved);
      Message.Result = 1;
      return true;
    }
    default:
      return false;
  }
}

// ==== TMainMenu ======================================================================================
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
// Clearing the flag first makes a queued bar rebuild return without touching the menu. The form is
// then told to drop its pointer, if it still uses this menu.
TMainMenu::~TMainMenu() {
  *FAlive = false;
  if (FForm && FForm->Menu() == this) FForm->SetMenu(nullptr);
}
void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FForm) FForm = nullptr;
  if (Operation == opRemove && AComponent == FMerged) {
    // Must be cleared before the rebuild, since ShownItems would otherwise read the items of the
    // menu that is going away.
    FMerged = nullptr;
    if (!ComponentState().Contains(csDestroying) && FItems->HandleAllocated()) FItems->RebuildHandle(false);
  }
}
// Holds at most one merged menu, so merging another replaces the first, and null undoes the merge.
// FMerged is set before the rebuild because ShownItems reads it.
void TMainMenu::Merge(TMainMenu* Menu) {
  if (Menu == this) return;
  if (FMerged == Menu) return;
  if (FMerged) FMerged->RemoveFreeNotification(this);
  FMerged = Menu;
  if (Menu) Menu->FreeNotification(this);
  FItems->RebuildHandle(false);
  if (FForm && FForm->HandleAllocated() && GetMenu(FForm->Handle()) == Handle()) DrawMenuBar(FForm->Handle());
}
void TMainMenu::Unmerge(TMainMenu* Menu) {
  if (Menu && Menu == FMerged) Merge(nullptr);
}
void TMainMenu::MenuChanged(TMenuItem* Source) {
  // Only the top line lives in the bar; the menus fill themselves as they open.
  if (!FForm || FRebuildPending || (Source && Source != FItems && Source->Parent() != FItems)) return;
  // Further changes are ignored until the queued rebuild runs. Setting ten captions in one handler
  // therefore rebuilds the bar once, when control returns to the event loop.
  FRebuildPending = true;
  auto alive = FAlive;
  QTimer::singleShot(0, [this, alive] {
    if (!*alive) return;
    // Cleared before RebuildBar, so a change made during the rebuild can queue another one.
    FRebuildPending = false;
    RebuildBar();
  });
}
// Moves the menu to another form, or off its form when Form is null. The old form's bar is cleared
// only if it still shows this menu, so a menu set there since is left alone.
void TMainMenu::AttachToForm(TCustomForm* Form) {
  if (FForm == Form && (!Form || BarWindow())) return;
  if (FForm && FForm != Form && FForm->HandleAllocated() && GetMenu(FForm->Handle()) == Handle())
    SetMenu(FForm->Handle(), nullptr);
  FForm = Form;
  SetWindowHandle(Form && Form->HandleAllocated() ? Form->Handle() : nullptr);
  // A form without a window is only remembered. A later call with the same form gets past the
  // first test because BarWindow is still null, and builds the bar then.
  if (!Form || !Form->HandleAllocated()) return;
  RebuildBar();
}
// The entries are filled in before the menu is attached, so the bar appears complete. If it is
// already attached, only a redraw is needed.
void TMainMenu::RebuildBar() {
  if (!FForm || !FForm->HandleAllocated()) return;
  FItems->RebuildHandle(false);
  if (GetMenu(FForm->Handle()) != Handle()) SetMenu(FForm->Handle(), Handle());
  else DrawMenuBar(FForm->Handle());
}
Integer TMainMenu::BarHeight() const { return BarWindow() ? GetSystemMetrics(SM_CYMENU) : 0; }
// Null unless the form has a window and that window currently shows this very menu. BarHeight and
// AttachToForm rely on this to tell whether the bar is really up.
HWND TMainMenu::BarWindow() const {
  return FForm && FForm->HandleAllocated() && GetMenu(FForm->Handle()) == FItems->Handle() ? GetMenuBarWindow(FForm->Handle())
                                                                                             : nullptr;
}

// ==== TPopupMenu =====================================================================================
TPopupList PopupList;

namespace {
// Offers each message to the popup menus in turn until one handles it; the rest go to the default
// procedure. Handlers may create or free menus, so the loop runs over a copy and checks that each
// menu is still in the live list before calling it.
LRESULT PopupListProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  TMessage m;
  m.Msg = msg;
  m.WParam = w;
  m.LParam = l;
  m.Result = 0;
  std::vector<TMenu*> menus = PopupList.Menus();
  for (TMenu* menu : menus) {
    if (std::find(PopupList.Menus().begin(), PopupList.Menus().end(), menu) == PopupList.Menus().end()) continue;
    if (menu->MenuMessage(m)) return m.Result;
  }
  return DefWindowProc(h, msg, w, l);
}
}  // namespace

// Creates one zero-sized window that all popup menus share as the receiver of their messages. It
// is created again if it has been destroyed, while the window class is registered only once.
HWND TPopupList::Window() {
  if (FWindow && IsWindow(FWindow)) return FWindow;
  platform::InitializeApplication();
  static bool registered = [] {
    WNDCLASS wc;
    wc.lpszClassName = u"TPUtilWindow";
    wc.lpfnWndProc = MakeWindowProc(PopupListProc);
    return RegisterClass(wc);
  }();
  (void)registered;
  FWindow = CreateWindowEx(WS_EX_TOOLWINDOW, u"TPUtilWindow", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return FWindow;
}
void TPopupList::Add(TMenu* Menu) {
  if (std::find(FMenus.begin(), FMenus.end(), Menu) == FMenus.end()) FMenus.push_back(Menu);
}
void TPopupList::Remove(TMenu* Menu) { FMenus.erase(std::remove(FMenus.begin(), FMenus.end(), Menu), FMenus.end()); }

// The menu stays in the list from construction to destruction, not just while it shows, so its
// messages find it at any time in between.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) { PopupList.Add(this); }
TPopupMenu::~TPopupMenu() {
  *FAlive = false;
  PopupList.Remove(this);
  // Freed while it shows (by a handler inside the menu loop): the loop ends.
  if (FShowing) EndMenu();
}
void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (Value) Value->FreeNotification(this);
}
void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}
void TPopupMenu::Popup(Integer X, Integer Y) {
  platform::InitializeApplication();
  auto alive = FAlive;
  Fire(OnPopup, this);
  // OnPopup may free the menu, or open it through a nested call, and in both cases there is
  // nothing left to show.
  if (!*alive || FShowing) return;
  FItems->RebuildHandle(false);
  HWND window = PopupList.Window();
  SetWindowHandle(window);
  UINT flags = TPM_RIGHTBUTTON;
  if (FAlignment == paRight) flags |= TPM_RIGHTALIGN;
  else if (FAlignment == paCenter) flags |= TPM_CENTERALIGN;
  // Set for as long as TrackPopupMenu runs its own loop, so the destructor knows to end that loop
  // and a nested Popup call does not open the menu twice. Afterwards the flag may be reset only if
  // the menu still exists, on the exception path as well.
  FShowing = true;
  try {
    TrackPopupMenu(FItems->Handle(), flags, X, Y, 0, window, nullptr);
  } catch (...) {
    if (*alive) FShowing = false;
    throw;
  }
  if (*alive) FShowing = false;
}

// ==== Building menus in code ==========================================================================
TMenuItem* NewItem(TComponent* AOwner, const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, const String& AName) {
  // The new item has no parent yet, so the setters below notify no menu. With a null AOwner the
  // item is freed along with the parent it is added to; until then the caller has to free it.
  auto* item = CreateObject<TMenuItem>(AOwner);
  item->SetName(AName);
  item->SetCaption(ACaption);
  item->SetShortCut(AShortCut);
  item->SetChecked(AChecked);
  item->SetEnabled(AEnabled);
  item->OnClick = std::move(AOnClick);
  return item;
}
TMenuItem* NewLine(TComponent* AOwner) { return NewItem(AOwner, u"-", 0, false, true, nullptr, String()); }

namespace {
// The setters are registered rather than the fields, so a caption written by name passes through
// SetCaption and reaches the menu like one set in code.
const auto menuItemProps = TPublished<TMenuItem>()
                               .Str(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
                               .Str(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
                               .Bool(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
                               .Bool(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
                               .Bool(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
                               .Int(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
}  // namespace
