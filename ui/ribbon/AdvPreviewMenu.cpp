/*
 * Shows an application menu as a borderless popup window with a left column of items, a right
 * column of sub-items and a row of buttons. ShowMenu creates the window on first use, has the
 * panel measure and lay itself out, then shows it. Mouse and keyboard input move a few "hot"
 * indexes on the panel, where -1 means none. Changing an index invalidates rectangles, and Paint
 * draws from the same rectangle methods that hit testing uses. A click closes the menu first and
 * then runs the entry's handler or linked action. FSubMenuItem selects the right column's list, -1
 * being the menu's own.
 */
#include "ui/ribbon/AdvPreviewMenu.h"

#include <algorithm>

#include "classlib/ActnList.h"
#include "classlib/Menus.h"
#include "classlib/SysUtils.h"
#include "platform/Gdi.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/ribbon/AdvShapeButton.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {

// Stands for "no place on the panel", returned for hidden, out-of-range or scrolled-away rows.
// Callers test Left against -1, and InRect finds no point in it because its left and right edges
// are equal, so hit tests need no extra check.
const TRect kNoRect{-1, -1, -1, -1};

bool SameTextNoCase(const String& A, const String& B) { return UpperCase(A) == UpperCase(B); }

bool StartsWithNoCase(const String& Text, const String& Prefix) {
  // The length test comes first so that a prefix longer than the text fails at once. An empty
  // prefix matches any text.
  return Text.size() >= Prefix.size() && SameTextNoCase(Text.substr(0, Prefix.size()), Prefix);
}

String AccessKeyOf(const String& Caption) {
  const Char c = GetHotkeyChar(Caption);
  return c ? String(1, c) : String();
}

// Size of a single line of text in a font; 0 x 0 for no text. The width is
// also measured by the routine that draws it in the menu's text rendering:
// anti-aliased text runs wider than GDI's, and a column measured by the
// narrower one cut its rows. The height stays the line's GDI height.
TSize MeasureLine(const String& Text, TFont* Font, TAntiAlias AntiAlias) {
  if (Text.empty()) return {0, 0};
  // A 1 x 1 bitmap is enough here: it lends a device context holding the font, and DT_CALCRECT
  // measures without drawing a pixel.
  TBitmap bmp;
  bmp.SetWidth(1);
  bmp.SetHeight(1);
  bmp.Canvas()->Font()->Assign(Font);
  RECT r{0, 0, 1000, 100};
  DrawText(bmp.Canvas()->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()), &r,
           DT_CALCRECT | DT_SINGLELINE);
  Integer width = r.right - r.left;
  if (AntiAlias != aaNone) {
    // The flag that is true in the painting calls is false here, since what matters is the extent
    // returned in box. The larger of the two widths is kept below.
    TRect box{};
    DrawMenuText(bmp.Canvas(), 0, 0, box, AntiAlias, false, true, Font, u"", Text, TRect{0, 0, 1000, 100},
                 DT_SINGLELINE);
    width = std::max(width, Integer(box.Right - box.Left));
  }
  return {width, r.bottom - r.top};
}

// Left and top edges count as inside, right and bottom edges do not. Of two rows at 21..57 and
// 57..93, the point Y = 57 thus belongs to the second alone, and adjoining rows never both claim a
// click.
bool InRect(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

}  // namespace

// ---- Action links -----------------------------------------------------------------------------------

// The bond between an action and one menu entry: a property follows the
// action only while the entry still shows the action's value.
template <class Client>
class TPreviewMenuActionLink : public TActionLink {
public:
  explicit TPreviewMenuActionLink(Client* AClient) : FClient(AClient) {}
  TCustomAction* Custom() const { return dynamic_cast<TCustomAction*>(FAction); }
  // The base link is asked first, so the action is read only when that reports a link. Captions
  // are compared without their hotkey marks: "&Open" on the entry and "Open" on the action still
  // count as linked, while "Open file" cuts the caption loose.
  bool IsCaptionLinked() override {
    return TActionLink::IsCaptionLinked() &&
           SameText(StripHotkey(FClient->LinkCaption()), StripHotkey(Custom()->Caption()));
  }
  bool IsEnabledLinked() override {
    return TActionLink::IsEnabledLinked() && FClient->Enabled() == Custom()->Enabled();
  }
  bool IsImageIndexLinked() override {
    return TActionLink::IsImageIndexLinked() && FClient->ImageIndex() == Custom()->ImageIndex();
  }
  bool IsVisibleLinked() override {
    return TActionLink::IsVisibleLinked() && FClient->Visible() == Custom()->Visible();
  }
  // These properties have no counterpart that the entries take from the action, so the link
  // reports them as not followed.
  bool IsCheckedLinked() override { return false; }
  bool IsHelpContextLinked() override { return false; }
  bool IsHintLinked() override { return false; }
  bool IsGroupIndexLinked() override { return false; }
  bool IsShortCutLinked() override { return false; }
  // The test must come before the write. While the action announces its new caption, the entry and
  // the action still agree on the old one; an entry that was given its own text fails the test and
  // keeps it. The setters for image and visibility follow the same rule.
  void SetCaption(const String& Value) override {
    if (IsCaptionLinked()) FClient->SetLinkCaption(Value);
  }
  void SetImageIndex(Integer Value) override {
    if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
  }
  void SetVisible(bool Value) override {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
  }
  // Hands the action back to the entry, whose ActionLinkChanged applies it with CheckDefaults
  // false. On this path the entry's values are overwritten without the per-property test that the
  // setters above make.
  void Change() override {
    if (FAction) FClient->ActionLinkChanged(FAction);
  }

protected:
  Client* FClient;
};

// Menu items and sub-items follow the action's Enabled; buttons do not (the
// action's later changes of Enabled are not passed on to a button).
class TItemActionLink : public TPreviewMenuActionLink<TAdvPreviewMenuItem> {
public:
  using TPreviewMenuActionLink::TPreviewMenuActionLink;
  void SetEnabled(bool Value) override {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
  }
};

class TSubItemActionLink : public TPreviewMenuActionLink<TAdvPreviewSubMenuItem> {
public:
  using TPreviewMenuActionLink::TPreviewMenuActionLink;
  void SetEnabled(bool Value) override {
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
  }
};

class TButtonItemActionLink : public TPreviewMenuActionLink<TButtonCollectionItem> {
public:
  using TPreviewMenuActionLink::TPreviewMenuActionLink;
};

namespace {

// Action handling shared by the three entry kinds. CaptionEmpty tells whether
// the entry still shows its default caption.
template <bool CopyClick, class Item>
void ApplyEntryAction(Item* I, TBasicAction* Action, bool CheckDefaults, bool CaptionEmpty) {
  // With CheckDefaults, a value is copied only into a property still at its default: no caption,
  // enabled, image -1, visible. An entry captioned "Save as" with image -1, linked to an action
  // "Save" with image 3, keeps its caption and takes image 3. Without CheckDefaults it becomes
  // "Save" as well. Actions that are not a TCustomAction carry none of these values and are
  // ignored.
  auto* a = dynamic_cast<TCustomAction*>(Action);
  if (!a) return;
  if (!CheckDefaults || CaptionEmpty) I->SetLinkCaption(a->Caption());
  if (!CheckDefaults || I->Enabled()) I->SetEnabled(a->Enabled());
  if (!CheckDefaults || I->ImageIndex() == -1) I->SetImageIndex(a->ImageIndex());
  if (!CheckDefaults || I->Visible()) I->SetVisible(a->Visible());
  // FClickFromAction records that the handler was borrowed from the action. ClickEntry relies on
  // it to tell a borrowed handler from one the entry was given itself, so it has to be set
  // together with OnClick.
  if constexpr (CopyClick) {
    if (!CheckDefaults || !I->OnClick) {
      I->OnClick = a->OnExecute;
      I->FClickFromAction = true;
    }
  }
}

template <class Link, class Item>
void SetEntryAction(Item* I, std::unique_ptr<Link>& L, TBasicAction* Value, TAdvPreviewMenu* Menu) {
  // Dropping the link leaves the entry as it is: the caption, image and handler already copied
  // from the action stay.
  if (!Value) {
    L.reset();
    return;
  }
  if (!L) L = std::make_unique<Link>(I);
  L->SetAction(Value);
  // An entry outside a menu's collections is linked but takes over no values yet. Inside one, an
  // action that is still loading fills defaults only, so it does not overwrite what the entry has.
  // The free notification makes the menu's Notification clear this link when the action is
  // destroyed; without it the link would point at a freed action.
  if (Menu) {
    I->ApplyAction(Value, Value->ComponentState().Contains(csLoading));
    Value->FreeNotification(Menu);
  }
}

// Runs the click of an entry linked to an action: its own
// OnClick alone when it differs from the action's, else the action.
template <class Item>
void ClickEntry(Item* I, TActionLink* Link, TAdvPreviewMenu* Menu) {
  const bool linked = Link && Link->Action();
  // An entry with a handler of its own runs just that handler, even though an action is linked.
  // The action is not executed in this case.
  if (I->OnClick && linked && !I->FClickFromAction) {
    I->OnClick(I);
    return;
  }
  // A borrowed OnClick is not called here, because executing the action already runs that handler
  // and it would fire twice. At design time the action is not executed and the code falls through
  // to OnClick.
  if (linked && !(Menu && Menu->ComponentState().Contains(csDesigning))) {
    Link->Execute(Menu);
    return;
  }
  if (I->OnClick) I->OnClick(I);
}

template <class Item>
void AssignEntryToAction(const Item* I, TPersistent* Dest, const String& Caption) {
  // The reverse of ApplyEntryAction. Dest must be a TCustomAction, since the cast result is used
  // unchecked; both AssignTo methods test that before they call.
  auto* a = dynamic_cast<TCustomAction*>(Dest);
  a->SetEnabled(I->Enabled());
  a->SetImageIndex(I->ImageIndex());
  a->SetCaption(Caption);
  a->SetVisible(I->Visible());
  a->OnExecute = I->OnClick;
}

}  // namespace

// ---- Items ------------------------------------------------------------------------------------------

TAdvPreviewSubMenuItem::TAdvPreviewSubMenuItem(TCollection* Collection)
    : TCollectionItem(Collection),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIDisabledPicture(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TAdvHintInfo>()) {}

TAdvPreviewSubMenuItem::~TAdvPreviewSubMenuItem() = default;

TAdvPreviewMenu* TAdvPreviewSubMenuItem::Menu() const {
  auto* items = dynamic_cast<TAdvPreviewSubMenuItems*>(Collection());
  return items ? items->PreviewMenu() : nullptr;
}

void TAdvPreviewSubMenuItem::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TAdvPreviewSubMenuItem*>(Source)) {
    FTitle = s->FTitle;
    FWideTitle = s->FWideTitle;
    FImageIndex = s->FImageIndex;
    FEnabled = s->FEnabled;
    if (!s->FIPicture->Empty()) FIPicture->Assign(s->FIPicture.get());
    if (!s->FIDisabledPicture->Empty()) FIDisabledPicture->Assign(s->FIDisabledPicture.get());
    FOfficeHint->Assign(s->FOfficeHint.get());
    FNotes = s->FNotes;
    FWideNotes = s->FWideNotes;
    FSeparator = s->FSeparator;
    FShortCutHint = s->FShortCutHint;
    FVisible = s->FVisible;
    FTag = s->FTag;
    // SetAction can apply the action at once and replace OnClick and its flag. Both are therefore
    // copied after it, so the source's handler has the last word.
    SetAction(s->Action());
    FSubMenu = s->FSubMenu;
    OnClick = s->OnClick;
    FClickFromAction = s->FClickFromAction;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TAdvPreviewSubMenuItem::AssignTo(TPersistent* Dest) const {
  if (dynamic_cast<TCustomAction*>(Dest)) {
    AssignEntryToAction(this, Dest, FTitle);
    return;
  }
  TCollectionItem::AssignTo(Dest);
}

TBasicAction* TAdvPreviewSubMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TAdvPreviewSubMenuItem::SetAction(TBasicAction* Value) { SetEntryAction(this, FActionLink, Value, Menu()); }

void TAdvPreviewSubMenuItem::ApplyAction(TBasicAction* Action, bool CheckDefaults) {
  ApplyEntryAction<true>(this, Action, CheckDefaults, FTitle.empty() && FWideTitle.empty());
}

void TAdvPreviewSubMenuItem::ActionLinkChanged(TBasicAction* Sender) {
  if (Sender == Action()) ApplyAction(Sender, false);
}

// Fills in what the entry lacks from its action and leaves values set on the entry alone, because
// CheckDefaults is true. It can be run repeatedly for that reason, as UpdateActions does on each
// layout.
void TAdvPreviewSubMenuItem::ReapplyAction() {
  if (auto* a = Action()) ApplyAction(a, true);
}

void TAdvPreviewSubMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

String TAdvPreviewSubMenuItem::KeyTipText() const {
  // An explicit hint wins over the caption's access key. With neither, the text is empty and the
  // entry gets no key tip.
  return FShortCutHint.empty() ? AccessKeyOf(FTitle) : FShortCutHint;
}

void TAdvPreviewSubMenuItem::Click() { ClickEntry(this, FActionLink.get(), Menu()); }

TAdvPreviewSubMenuItems::TAdvPreviewSubMenuItems(TPersistent* AOwner, TAdvPreviewMenu* Menu)
    : TCollection(ItemClassOf<TAdvPreviewSubMenuItem>()), FOwner(AOwner), FPreviewMenu(Menu) {}

void TAdvPreviewSubMenuItems::InitiateActions() {
  for (Integer i = 0; i < Count(); ++i) GetItem(i)->InitiateAction();
}

TAdvPreviewMenuItem::TAdvPreviewMenuItem(TCollection* Collection)
    : TCollectionItem(Collection),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIDisabledPicture(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TAdvHintInfo>()) {
  auto* items = dynamic_cast<TAdvPreviewMenuItems*>(Collection);
  // The sub-item list is told its menu here, once. For an item built outside a menu's collection
  // that is null, and the sub-items' actions are then linked without being applied.
  FSubItems = std::make_unique<TAdvPreviewSubMenuItems>(this, items ? items->Menu() : nullptr);
}

TAdvPreviewMenuItem::~TAdvPreviewMenuItem() = default;

TAdvPreviewMenu* TAdvPreviewMenuItem::Menu() const {
  auto* items = dynamic_cast<TAdvPreviewMenuItems*>(Collection());
  return items ? items->Menu() : nullptr;
}

void TAdvPreviewMenuItem::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TAdvPreviewMenuItem*>(Source)) {
    FCaption = s->FCaption;
    FWideCaption = s->FWideCaption;
    FTag = s->FTag;
    FImageIndex = s->FImageIndex;
    FEnabled = s->FEnabled;
    if (!s->FIPicture->Empty()) FIPicture->Assign(s->FIPicture.get());
    if (!s->FIDisabledPicture->Empty()) FIDisabledPicture->Assign(s->FIDisabledPicture.get());
    FOfficeHint->Assign(s->FOfficeHint.get());
    FSubItems->Assign(s->FSubItems.get());
    FSubMenuCaption = s->FSubMenuCaption;
    FSubMenuItemHeight = s->FSubMenuItemHeight;
    FWideSubMenuCaption = s->FWideSubMenuCaption;
    FSeparator = s->FSeparator;
    FSubMenuItemSpacing = s->FSubMenuItemSpacing;
    FSubMenuItemIndex = s->FSubMenuItemIndex;
    FCanSelect = s->FCanSelect;
    FShortCutSubItemsHint = s->FShortCutSubItemsHint;
    FShortCutHint = s->FShortCutHint;
    FVisible = s->FVisible;
    OnClick = s->OnClick;
    FClickFromAction = s->FClickFromAction;
    SetAction(s->Action());
    return;
  }
  TCollectionItem::Assign(Source);
}

void TAdvPreviewMenuItem::AssignTo(TPersistent* Dest) const {
  if (dynamic_cast<TCustomAction*>(Dest)) {
    AssignEntryToAction(this, Dest, FCaption);
    return;
  }
  TCollectionItem::AssignTo(Dest);
}

void TAdvPreviewMenuItem::SetSubItems(const TAdvPreviewSubMenuItems* Value) { FSubItems->Assign(Value); }

void TAdvPreviewMenuItem::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  // The menu repaints just this item's row, and does so only while the menu is on screen. The
  // early return above spares a repaint when nothing changes.
  if (auto* m = Menu()) m->MenuItemChanged(Index());
}

void TAdvPreviewMenuItem::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  if (auto* m = Menu()) m->MenuItemChanged(Index());
}

TBasicAction* TAdvPreviewMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TAdvPreviewMenuItem::SetAction(TBasicAction* Value) { SetEntryAction(this, FActionLink, Value, Menu()); }

void TAdvPreviewMenuItem::ApplyAction(TBasicAction* Action, bool CheckDefaults) {
  if (!dynamic_cast<TCustomAction*>(Action)) return;
  auto* m = Menu();
  // The action refreshes its own state before it is copied, so the entry takes current values,
  // such as Enabled, and not those of the last update. While the menu is being loaded or designed
  // no update handlers are run.
  if (m && !m->ComponentState().Contains(csDesigning) && !m->ComponentState().Contains(csLoading)) Action->Update();
  ApplyEntryAction<true>(this, Action, CheckDefaults, FCaption.empty() && FWideCaption.empty());
}

void TAdvPreviewMenuItem::ActionLinkChanged(TBasicAction* Sender) {
  if (Sender == Action()) ApplyAction(Sender, false);
}

void TAdvPreviewMenuItem::ReapplyAction() {
  if (auto* a = Action()) ApplyAction(a, true);
  for (Integer i = 0; i < FSubItems->Count(); ++i) FSubItems->GetItem(i)->ReapplyAction();
}

void TAdvPreviewMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
  // The item's own action is updated first and then those of its sub-items, so one call on the
  // item list refreshes both levels before the menu is shown.
  FSubItems->InitiateActions();
}

String TAdvPreviewMenuItem::KeyTipText() const {
  return FShortCutHint.empty() ? AccessKeyOf(FCaption) : FShortCutHint;
}

void TAdvPreviewMenuItem::Click() { ClickEntry(this, FActionLink.get(), Menu()); }

TAdvPreviewMenuItems::TAdvPreviewMenuItems(TAdvPreviewMenu* AOwner)
    : TCollection(ItemClassOf<TAdvPreviewMenuItem>()), FOwner(AOwner) {}

TPersistent* TAdvPreviewMenuItems::GetOwner() const { return FOwner; }

void TAdvPreviewMenuItems::InitiateActions() {
  for (Integer i = 0; i < Count(); ++i) GetItem(i)->InitiateAction();
}

TButtonCollectionItem::TButtonCollectionItem(TCollection* Collection)
    : TCollectionItem(Collection),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIDisabledPicture(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TAdvHintInfo>()),
      FFont(std::make_unique<TFont>()) {}

TButtonCollectionItem::~TButtonCollectionItem() = default;

TAdvPreviewMenu* TButtonCollectionItem::Menu() const {
  auto* items = dynamic_cast<TButtonCollection*>(Collection());
  return items ? items->PreviewMenu() : nullptr;
}

void TButtonCollectionItem::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TButtonCollectionItem*>(Source)) {
    FCaption = s->FCaption;
    FVisible = s->FVisible;
    FTag = s->FTag;
    FImageIndex = s->FImageIndex;
    FEnabled = s->FEnabled;
    FWidth = s->FWidth;
    FIPicture->Assign(s->FIPicture.get());
    FIDisabledPicture->Assign(s->FIDisabledPicture.get());
    FOfficeHint->Assign(s->FOfficeHint.get());
    FFont->Assign(s->FFont.get());
    SetAction(s->Action());
    return;
  }
  TCollectionItem::Assign(Source);
}

TBasicAction* TButtonCollectionItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

void TButtonCollectionItem::SetAction(TBasicAction* Value) { SetEntryAction(this, FActionLink, Value, Menu()); }

void TButtonCollectionItem::ApplyAction(TBasicAction* Action, bool CheckDefaults) {
  // The false parameter keeps the action's OnExecute out of the entry's OnClick. The
  // TAdvGlowButton made for this entry in BuildButtons is linked to the action itself and runs it.
  ApplyEntryAction<false>(this, Action, CheckDefaults, FCaption.empty());
}

void TButtonCollectionItem::ActionLinkChanged(TBasicAction* Sender) {
  if (Sender == Action()) ApplyAction(Sender, false);
}

TButtonCollection::TButtonCollection(TAdvPreviewMenu* AOwner)
    : TCollection(ItemClassOf<TButtonCollectionItem>()), FOwner(AOwner) {}

TPersistent* TButtonCollection::GetOwner() const { return FOwner; }

// ---- Styler -----------------------------------------------------------------------------------------

void AdvPreviewMenu::TVistaBackground::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TVistaBackground*>(Source)) {
    FSteps = s->FSteps;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FColorMirror = s->FColorMirror;
    FColorMirrorTo = s->FColorMirrorTo;
    FBorderColor = s->FBorderColor;
    SetGradient(s->FGradient);
    SetGradientMirror(s->FGradientMirror);
    FCaptionBackground = s->FCaptionBackground;
    return;
  }
  TPersistent::Assign(Source);
}

TSelectionAppearance::TSelectionAppearance()
    : FFont(std::make_unique<TFont>()),
      FSubItemFont(std::make_unique<TFont>()),
      FSubItemTitleFont(std::make_unique<TFont>()),
      FSubMenuCaptionFont(std::make_unique<TFont>()) {
  NameFonts();
}

TSelectionAppearance::~TSelectionAppearance() = default;

void TSelectionAppearance::NameFonts() {
  const String name = IsVistaOrLater() ? u"Segoe UI" : u"Tahoma";
  for (TFont* f : {FFont.get(), FSubItemFont.get(), FSubItemTitleFont.get(), FSubMenuCaptionFont.get()})
    f->SetName(name);
}

void TSelectionAppearance::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // Switching the setting on renames the fonts; switching it off leaves the present names in
  // place.
  if (Value) NameFonts();
}

void TSelectionAppearance::Assign(const TPersistent* Source) {
  TGlowButtonAppearance::Assign(Source);
  if (auto* s = dynamic_cast<const TSelectionAppearance*>(Source)) {
    SetTextColor(s->FTextColor);
    SetTextColorDisabled(s->FTextColorDisabled);
    SetTextColorDown(s->FTextColorDown);
    SetTextColorHot(s->FTextColorHot);
    SetTextColorChecked(s->FTextColorChecked);
    FRounded = s->FRounded;
    FFont->Assign(s->FFont.get());
    FSubItemFont->Assign(s->FSubItemFont.get());
    FSubItemTitleFont->Assign(s->FSubItemTitleFont.get());
    FSubMenuCaptionFont->Assign(s->FSubMenuCaptionFont.get());
  }
}

TAdvCustomPreviewMenuStyler::TAdvCustomPreviewMenuStyler(TComponent* AOwner)
    : TComponent(AOwner),
      FButtonAppearance(std::make_unique<TGlowButtonAppearance>()),
      FMenuItemAppearance(std::make_unique<TSelectionAppearance>()),
      FFrameAppearance(std::make_unique<AdvPreviewMenu::TVistaBackground>()) {
  // Normal rows show the column behind them.
  FMenuItemAppearance->SetColor(clNone);
  // With clNone as the face colour PaintFace draws nothing for a normal row, so these settings
  // decide whether the column's colour is seen behind it.
  FMenuItemAppearance->SetColorTo(clNone);
  FMenuItemAppearance->SetBorderColor(clNone);
  FMenuItemAppearance->SetColorMirror(clNone);
  FMenuItemAppearance->SetColorMirrorTo(clNone);
}

TAdvCustomPreviewMenuStyler::~TAdvCustomPreviewMenuStyler() = default;

void TAdvCustomPreviewMenuStyler::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TAdvCustomPreviewMenuStyler*>(Source)) {
    FButtonAppearance->Assign(s->FButtonAppearance.get());
    FMenuItemAppearance->Assign(s->FMenuItemAppearance.get());
    FFrameAppearance->Assign(s->FFrameAppearance.get());
    RightFrameColor = s->RightFrameColor;
    LeftFrameColor = s->LeftFrameColor;
    RightFrameBorderColor = s->RightFrameBorderColor;
    return;
  }
  TComponent::Assign(Source);
}

// ---- The menu ---------------------------------------------------------------------------------------

TAdvPreviewMenu::TAdvPreviewMenu(TComponent* AOwner)
    : TComponent(AOwner),
      FMenuItems(std::make_unique<TAdvPreviewMenuItems>(this)),
      FButtons(std::make_unique<TButtonCollection>(this)),
      FSubMenuItems(std::make_unique<TAdvPreviewSubMenuItems>(this, this)),
      FMenuFont(std::make_unique<TFont>()) {
  // Created without an owner, so the destructor has to free it. It lets FCurrentStyler point at a
  // styler even when none is assigned, which is why the painting and measuring code uses
  // CurrentStyler without a null test.
  FInternalStyler = CreateObject<TAdvCustomPreviewMenuStyler>(nullptr);
  FInternalStyler->SetName(u"InternalStyler");
  FCurrentStyler = FInternalStyler;
}

TAdvPreviewMenu::~TAdvPreviewMenu() {
  if (FStyler) FStyler->RemoveFreeNotification(this);
  if (FPreviewMenuWindow) {
    // The window belongs to the menu's owner and may outlive the menu: it
    // must keep no link to it.
    FPreviewMenuWindow->StopOutsideWatch();
    // OnHide is cleared before the window is hidden. Otherwise hiding it would call
    // PreviewWindowHidden, and through it the OnPreviewHide handler, on a menu that is already
    // being destroyed.
    FPreviewMenuWindow->OnHide = nullptr;
    FPreviewMenuWindow->SetVisible(false);
    FPreviewMenuWindow->RemoveFreeNotification(this);
    if (FAdvPreviewMenuPanel) FAdvPreviewMenuPanel->SetAdvPreviewMenu(nullptr);
  }
  FreeObject(FInternalStyler);
}

void TAdvPreviewMenu::SetStyler(TAdvCustomPreviewMenuStyler* Value) {
  // Assigning the same styler again does nothing, but null goes through, so that clearing the
  // property falls back to the internal styler.
  if (Value && Value == FStyler) return;
  if (FStyler) FStyler->RemoveFreeNotification(this);
  FStyler = Value;
  // A styler with another owner must tell us when it goes, or the menu
  // would paint with a freed one.
  if (FStyler) FStyler->FreeNotification(this);
  FCurrentStyler = FStyler ? FStyler : FInternalStyler;
}

// The list is not owned. The free notification brings its destruction to Notification, which nulls
// the pointer before the next paint could use it. The five image setters below work the same way.
void TAdvPreviewMenu::SetMenuImages(TCustomImageList* Value) {
  FMenuImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TAdvPreviewMenu::SetSubMenuImages(TCustomImageList* Value) {
  FSubMenuImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TAdvPreviewMenu::SetButtonImages(TCustomImageList* Value) {
  FButtonImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TAdvPreviewMenu::SetMenuDisabledImages(TCustomImageList* Value) {
  FMenuDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TAdvPreviewMenu::SetSubMenuDisabledImages(TCustomImageList* Value) {
  FSubMenuDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
}
void TAdvPreviewMenu::SetButtonDisabledImages(TCustomImageList* Value) {
  FButtonDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvPreviewMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // These are separate tests, not an else chain, since one image list may serve several roles, for
  // instance items and sub-items, and then each pointer to it has to be cleared.
  if (AComponent == FMenuImages) FMenuImages = nullptr;
  if (AComponent == FSubMenuImages) FSubMenuImages = nullptr;
  if (AComponent == FButtonImages) FButtonImages = nullptr;
  if (AComponent == FMenuDisabledImages) FMenuDisabledImages = nullptr;
  if (AComponent == FSubMenuDisabledImages) FSubMenuDisabledImages = nullptr;
  if (AComponent == FButtonDisabledImages) FButtonDisabledImages = nullptr;
  if (AComponent == FStyler) {
    FStyler = nullptr;
    FCurrentStyler = FInternalStyler;
  }
  // The panel is owned by the window and goes with it, so both pointers are dropped together.
  // FWindowMade stays set, so InitializeMenu does not build a new window afterwards.
  if (AComponent == FPreviewMenuWindow) {
    FPreviewMenuWindow = nullptr;
    FAdvPreviewMenuPanel = nullptr;
  }
  // One action can be linked to several entries, so the search covers the items, their sub-items,
  // the menu's own sub-items and the buttons, and does not stop at the first match.
  if (dynamic_cast<TBasicAction*>(AComponent)) {
    for (Integer i = 0; i < FMenuItems->Count(); ++i) {
      auto* it = FMenuItems->GetItem(i);
      if (it->Action() == AComponent) it->SetAction(nullptr);
      for (Integer j = 0; j < it->SubItems()->Count(); ++j)
        if (it->SubItems()->GetItem(j)->Action() == AComponent) it->SubItems()->GetItem(j)->SetAction(nullptr);
    }
    for (Integer j = 0; j < FSubMenuItems->Count(); ++j)
      if (FSubMenuItems->GetItem(j)->Action() == AComponent) FSubMenuItems->GetItem(j)->SetAction(nullptr);
    for (Integer j = 0; j < FButtons->Count(); ++j)
      if (FButtons->GetItem(j)->Action() == AComponent) FButtons->GetItem(j)->SetAction(nullptr);
  }
}

void TAdvPreviewMenu::Loaded() {
  TComponent::Loaded();
  UpdateActions();
}

void TAdvPreviewMenu::UpdateActions() {
  for (Integer i = 0; i < FMenuItems->Count(); ++i) FMenuItems->GetItem(i)->ReapplyAction();
  for (Integer j = 0; j < FSubMenuItems->Count(); ++j) FSubMenuItems->GetItem(j)->ReapplyAction();
}

void TAdvPreviewMenu::InitializeMenu() {
  // Creation happens once, on the first show or size query. The window belongs to the menu's owner
  // and the panel to the window. RoundedButtons is read from the styler at this moment and kept
  // for later shows.
  if (!FWindowMade) {
    FWindowMade = true;
    FRoundedButtons = FCurrentStyler->RoundedButtons;
    FPreviewMenuWindow = CreateObject<TPreviewMenuWindow>(Owner(), 0);
    FPreviewMenuWindow->FreeNotification(this);
    // Hiding by any route, be it a click, Escape, loss of activation or a press outside, ends in
    // this handler, so the clean-up is written in one place.
    FPreviewMenuWindow->OnHide = [this](TObject*) { PreviewWindowHidden(); };
    FAdvPreviewMenuPanel = CreateObject<TAdvPreviewMenuPanel>(FPreviewMenuWindow);
    FAdvPreviewMenuPanel->SetParent(FPreviewMenuWindow);
  }
  // True after the window was destroyed ahead of the menu. Callers then find no window and return
  // without showing anything.
  if (!FPreviewMenuWindow || !FAdvPreviewMenuPanel) return;
  FAdvPreviewMenuPanel->FRoundedButtons = FRoundedButtons;
  // The panel needs its menu, and the window its panel, before SizeToPanel: both sizing methods
  // return without doing anything while their link is missing.
  FAdvPreviewMenuPanel->SetAdvPreviewMenu(this);
  FPreviewMenuWindow->FPreviewMenuPanel = FAdvPreviewMenuPanel;
  FPreviewMenuWindow->SizeToPanel();
  UpdateActions();
}

void TAdvPreviewMenu::ShowMenu(Integer X, Integer Y) {
  InitializeMenu();
  // Runs the update handlers of the linked actions just before the menu appears, so that entries
  // show the state the program has now.
  FMenuItems->InitiateActions();
  if (!FPreviewMenuWindow) return;
  FPreviewMenuWindow->SetBounds(X, Y, FPreviewMenuWindow->Width(), FPreviewMenuWindow->Height());
  FPreviewMenuWindow->SetVisible(true);
  // The outside watch starts once the window is visible and its hook acts only on a visible
  // window. Focus goes to the panel because it is the panel's KeyDown that drives the menu.
  FMenuShowing = true;
  FPreviewMenuWindow->StartOutsideWatch();
  if (FAdvPreviewMenuPanel->HandleAllocated()) ::SetFocus(FAdvPreviewMenuPanel->Handle());
}

void TAdvPreviewMenu::HideMenu() {
  // Hiding the window triggers its OnHide, which stops the mouse watch and calls OnPreviewHide.
  // Code after a call to HideMenu must expect that user handler to have run.
  FMenuShowing = false;
  if (FPreviewMenuWindow) FPreviewMenuWindow->SetVisible(false);
}

void TAdvPreviewMenu::PreviewWindowHidden() {
  if (FPreviewMenuWindow) FPreviewMenuWindow->StopOutsideWatch();
  if (OnPreviewHide) OnPreviewHide(this);
}

void TAdvPreviewMenu::ShowShortCutHints() {
  // Both key tip methods act only on a menu that is on screen; the flags they set are cleared by
  // the next layout anyway.
  if (FAdvPreviewMenuPanel && FAdvPreviewMenuPanel->Visible() && IsMenuVisible())
    FAdvPreviewMenuPanel->ShowItemKeyTips();
}

void TAdvPreviewMenu::HideShortCutHints() {
  if (FAdvPreviewMenuPanel && FAdvPreviewMenuPanel->Visible() && IsMenuVisible())
    FAdvPreviewMenuPanel->HideItemKeyTips();
}

void TAdvPreviewMenu::SetMenuButtonAppearance(TColor BorderColor, TColor InnerBorderColor, TColor Color,
                                              TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo,
                                              TColor ShapeColor, bool DefaultShape, TGDIPPicture* Picture,
                                              const String& AText, TFont* AFont) {
  // These values describe the application button and are kept so that DrawScenicMenuButton can
  // repeat its look on the top band. Here they are only stored; nothing is repainted.
  FMenuButtonBorderColor = BorderColor;
  FMenuButtonInnerBorderColor = InnerBorderColor;
  FMenuButtonColor = Color;
  FMenuButtonColorTo = ColorTo;
  FMenuButtonColorMirror = ColorMirror;
  FMenuButtonColorMirrorTo = ColorMirrorTo;
  FMenuShapeColor = ShapeColor;
  FMenuDefaultShape = DefaultShape;
  FMenuPicture = Picture;
  FMenuText = AText;
  SetMenuFont(AFont);
}

void TAdvPreviewMenu::ChangeStyle(bool AWin7, Integer AStyle) {
  if (auto* ws = SupportsInterface<IWinStyle>(FStyler)) ws->ChangeStyle(AWin7, AStyle);
}

void TAdvPreviewMenu::GetMenuSize(Integer& Width, Integer& Height) {
  // Asking for the size runs the full layout, which clears the hot, pressed and selected indexes
  // and the scroll position. If there is no window, Width and Height keep the values the caller
  // passed in.
  InitializeMenu();
  if (!FPreviewMenuWindow) return;
  Width = FPreviewMenuWindow->Width();
  Height = FPreviewMenuWindow->Height();
}

bool TAdvPreviewMenu::IsMenuVisible() const { return FPreviewMenuWindow && FPreviewMenuWindow->Visible(); }

// The scenic look fixes the side margin at 1 and, in the method below, the top band at 26; the
// configured values apply to the other look.
Integer TAdvPreviewMenu::GetOffSetX() const { return GetScenicRibbonFlag() ? 1 : FOffSetX; }

Integer TAdvPreviewMenu::GetTopFrameHeight() const { return GetScenicRibbonFlag() ? 26 : FTopFrameHeight; }

void TAdvPreviewMenu::DoMenuItemChange(Integer Index) {
  if (OnMenuItemChange && Index >= 0 && Index < FMenuItems->Count()) OnMenuItemChange(this, FMenuItems->GetItem(Index));
}

void TAdvPreviewMenu::DoSubMenuItemChange(TAdvPreviewSubMenuItem* ASubMenuItem) {
  if (OnSubMenuItemChange) OnSubMenuItemChange(this, ASubMenuItem);
}

void TAdvPreviewMenu::MenuItemChanged(Integer Index) {
  // Nothing is drawn while the menu is hidden, because the next InitializeMenu measures and lays
  // out the entries again. On screen, Update makes the change appear at once.
  if (!IsMenuVisible() || !FAdvPreviewMenuPanel) return;
  FAdvPreviewMenuPanel->InvalidateItem(Index);
  FAdvPreviewMenuPanel->Update();
}

// ---- Window -----------------------------------------------------------------------------------------

TPreviewMenuWindow::TPreviewMenuWindow(TComponent* AOwner, Integer /*Dummy*/) : TCustomForm(AOwner) {
  SetBorderStyle(bsNone);
  SetBorderIcons(TBorderIcons{});
  SetFormStyle(fsStayOnTop);
  SetDoubleBuffered(true);
  Font()->SetName(u"Tahoma");
}

TPreviewMenuWindow::~TPreviewMenuWindow() { StopOutsideWatch(); }

void TPreviewMenuWindow::SizeToPanel() {
  // InitializeAndUpdate gives the panel its new size; the panel is then moved to the window's
  // corner and the window takes the same size. The window's position is left to ShowMenu.
  if (!FPreviewMenuPanel) return;
  FPreviewMenuPanel->InitializeAndUpdate();
  FPreviewMenuPanel->SetBounds(0, 0, FPreviewMenuPanel->Width(), FPreviewMenuPanel->Height());
  SetBounds(Left(), Top(), FPreviewMenuPanel->Width(), FPreviewMenuPanel->Height());
}

bool TPreviewMenuWindow::OwnsWindow(HWND Wnd) {
  if (!HandleAllocated() || !Wnd) return false;
  // IsChild covers descendants at any depth, so the panel and the buttons on it count as part of
  // the menu.
  return Wnd == Handle() || IsChild(Handle(), Wnd);
}

void TPreviewMenuWindow::StartOutsideWatch() {
  // Installed at most once, so showing a visible menu again does not stack a second hook that
  // would never be removed.
  if (FMouseHook) return;
  FMouseHook = SetWindowsHookEx(
      WH_MOUSE,
      [this](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // The handle is copied because closing the menu below runs StopOutsideWatch, which unhooks
        // and sets FMouseHook to null while this callback is still running. CallNextHookEx at the
        // end still needs the old value.
        const HHOOK self = FMouseHook;
        if (code >= 0 && (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN ||
                          wParam == WM_NCLBUTTONDOWN || wParam == WM_NCRBUTTONDOWN)) {
          auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
          if (Visible() && !OwnsWindow(info->hwnd)) {
            // A press elsewhere dismisses the menu; the press itself goes on.
            if (FPreviewMenuPanel) FPreviewMenuPanel->CloseMenu();
            else SetVisible(false);
          }
        }
        return CallNextHookEx(self, code, wParam, lParam);
      },
      nullptr, 0);
}

void TPreviewMenuWindow::StopOutsideWatch() {
  if (!FMouseHook) return;
  UnhookWindowsHookEx(FMouseHook);
  FMouseHook = nullptr;
}

void TPreviewMenuWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ACTIVATE && LOWORD(Message.WParam) == WA_INACTIVE) {
    // The base class finishes the deactivation before the menu may close, since CloseMenu hides
    // the window and runs the OnPreviewHide handler.
    TCustomForm::WndProc(Message);
    // A popup sub-menu of the panel is part of the menu, not elsewhere.
    const bool ownPopup = FPreviewMenuPanel && FPreviewMenuPanel->ShowingPopupMenu();
    if (FHideOnDeActivate && Visible() && !ownPopup) {
      if (FPreviewMenuPanel) FPreviewMenuPanel->CloseMenu();
      else SetVisible(false);
    }
    return;
  }
  // Keys that arrive at the window itself, when the focus is not on the panel, are passed on, so
  // keyboard navigation works there too.
  if (Message.Msg == WM_KEYDOWN && FPreviewMenuPanel) {
    TCustomForm::WndProc(Message);
    Word key = static_cast<Word>(Message.WParam);
    FPreviewMenuPanel->KeyDown(key, TShiftState{});
    return;
  }
  TCustomForm::WndProc(Message);
}

// ---- Panel ------------------------------------------------------------------------------------------

TAdvPreviewMenuPanel::TAdvPreviewMenuPanel(TComponent* AOwner)
    : TCustomControl(AOwner), FOfficeHint(std::make_unique<TAdvHintInfo>()) {
  Font()->SetName(u"Tahoma");
  FMouseTimer = CreateObject<TTimer>(this);
  // Idle until the pointer reaches an item that calls for another right column. SetItemHot starts
  // it, and after 300 ms MouseTimerTick switches the column.
  FMouseTimer->SetEnabled(false);
  FMouseTimer->SetInterval(300);
  FMouseTimer->SetOnTimer([this](TObject*) { MouseTimerTick(); });
}

namespace {
// The message-filter hook that watches an open popup sub-menu: one for the
// whole program, serving one panel at a time.
HHOOK gMenuHook = nullptr;
// Null while no popup is open. The hook procedure is static and finds its panel through this
// pointer, so ShowSubMenuPopup sets it before the hook is installed and RemoveMenuHook clears both
// together.
TAdvPreviewMenuPanel* gHookPanel = nullptr;
TPoint gLastCursor{-1, -1};
bool gFirstMessage = false;
}  // namespace

TAdvPreviewMenuPanel::~TAdvPreviewMenuPanel() {
  // Only the panel being served may take the hook down; another panel's destruction leaves a
  // running popup alone.
  if (gHookPanel == this) RemoveMenuHook();
}

namespace {
TGDIPPicture* EntryPicture(TGDIPPicture* Picture, TGDIPPicture* Disabled, bool Enabled);
TSize PictureExtent(TGDIPPicture* P);
}  // namespace

void TAdvPreviewMenuPanel::MeasureItems(Integer& RowHeight, Integer& Width) {
  auto* m = FAdvPreviewMenu;
  auto* s = m->CurrentStyler();
  Integer w = 0, h = 0;
  for (Integer i = 0; i < m->MenuItems()->Count(); ++i) {
    auto* it = m->MenuItems()->GetItem(i);
    if (!it->Visible()) continue;
    Integer iw = 0, ih = 0;
    // The same choice of picture as in PaintItem, so the size measured is that of the image shown
    // in the entry's present state. A picture takes precedence over an image list index.
    if (TGDIPPicture* pic = EntryPicture(it->Picture(), it->DisabledPicture(), it->Enabled())) {
      const TSize ps = PictureExtent(pic);
      iw = ps.cx;
      ih = ps.cy;
    } else if (m->MenuImages() && it->ImageIndex() >= 0) {
      TCustomImageList* list = (!it->Enabled() && m->MenuDisabledImages()) ? m->MenuDisabledImages() : m->MenuImages();
      iw = list->Width();
      ih = list->Height();
    }
    const Integer imagePart = iw ? iw + FImageSpace : 0;
    TSize t = MeasureLine(it->ShownCaption(), s->ItemFont(), m->AntiAlias());
    // Room for the arrow part of an item with sub-items, the same 24 pixels that
    // GetItemDropDownRect takes from the right edge.
    if (it->HasSubItems() && !it->ShownCaption().empty()) t.cx += 24;
    w = std::max(w, imagePart + t.cx);
    h = std::max({h, ih, t.cy});
  }
  // With MenuSpacing 4 and FImageSpace 4, a 32 x 32 image and an 80 x 15 caption with sub-items
  // give 32 + 4 + 80 + 24 = 140, so Width is 140 + 8 + 2 = 150 and RowHeight is 32 + 4 = 36. The
  // tallest visible item sets the height for the whole column.
  Width = w + 2 * m->MenuSpacing() + 2;
  RowHeight = h + m->MenuSpacing();
}

void TAdvPreviewMenuPanel::MeasureSubMenu(Integer ItemIndex, TAdvPreviewSubMenuItems* Items, Integer& RowHeight,
                                          Integer& Width) {
  auto* m = FAdvPreviewMenu;
  auto* s = m->CurrentStyler();
  // ItemIndex -1 measures the list in Items with the menu's own caption, spacing and height. An
  // index of 0 or more replaces all of these, Items included, with the settings of that item. The
  // plain caption wins over the wide one, as it does in DrawSubMenu.
  Integer spacing = m->SubMenuItemSpacing(), setHeight = m->SubMenuItemHeight();
  String caption = m->SubMenuCaption().empty() ? m->WideSubMenuCaption() : m->SubMenuCaption();
  if (ItemIndex >= 0) {
    auto* it = m->MenuItems()->GetItem(ItemIndex);
    Items = it->SubItems();
    spacing = it->SubMenuItemSpacing();
    caption = it->SubMenuCaption().empty() ? it->WideSubMenuCaption() : it->SubMenuCaption();
    setHeight = it->SubMenuItemHeight();
  }
  Integer w = 0, h = 0;
  if (!caption.empty()) {
    const TSize c = MeasureLine(caption, s->SubMenuCaptionFont(), m->AntiAlias());
    w = c.cx;
    h = c.cy;
    // A side effect that callers must mind: the caption height kept on the panel is that of the
    // column measured last. A caption 15 high with spacing 4 takes 15 + 4 + 6 = 25 pixels. Whoever
    // measures several columns has to measure the shown one last.
    FSubMenuCaptionHeight = c.cy + spacing + 6;
  } else {
    FSubMenuCaptionHeight = 0;
  }
  for (Integer i = 0; Items && i < Items->Count(); ++i) {
    auto* si = Items->GetItem(i);
    if (!si->Visible()) continue;
    Integer iw = 0, ih = 0;
    if (TGDIPPicture* pic = EntryPicture(si->Picture(), si->DisabledPicture(), si->Enabled())) {
      const TSize ps = PictureExtent(pic);
      iw = ps.cx;
      ih = ps.cy;
    } else if (!si->Enabled() && m->SubMenuDisabledImages() && si->ImageIndex() >= 0) {
      iw = m->SubMenuDisabledImages()->Width();
      ih = m->SubMenuDisabledImages()->Height();
    } else if (m->SubMenuImages() && si->ImageIndex() >= 0) {
      iw = m->SubMenuImages()->Width();
      ih = m->SubMenuImages()->Height();
    }
    const Integer imagePart = iw ? iw + FImageSpace : 0;
    // Sub-items that open a popup need room for the arrow drawn at their right edge.
    const Integer a = si->SubMenu() ? 24 : 0;
    Integer tw = 0, th = 0;
    if (!si->ShownTitle().empty()) {
      const TSize t = MeasureLine(si->ShownTitle(), s->SubItemTitleFont(), m->AntiAlias());
      tw = t.cx + a;
      th = t.cy + FLineSpace;
    }
    bool anyLine = false;
    for (const String& line : si->Notes()) {
      if (line.empty()) continue;
      anyLine = true;
      // Note lines are measured as they are drawn, in the menu's text
      // rendering, so a wide line is not cut at its end.
      TBitmap bmp;
      bmp.SetSize(1, 1);
      TRect n{};
      DrawMenuText(bmp.Canvas(), 0, 0, n, m->AntiAlias(), false, true, s->SubItemFont(), u"", line,
                   TRect{0, 0, 1000, 100}, DT_SINGLELINE);
      tw = std::max(tw, Integer(n.Right - n.Left) + a + 4);
      th += (n.Bottom - n.Top) + FLineSpace;
    }
    // WideNotes is a fallback for when Notes has no line with text, and PaintSubItem draws by the
    // same rule. It is wrapped, so its width is limited by SubMenuWidth if one is set and by 1000
    // pixels otherwise.
    if (!anyLine && !si->WideNotes().empty()) {
      TBitmap bmp;
      bmp.SetSize(1, 1);
      bmp.Canvas()->Font()->Assign(s->SubItemFont());
      RECT r{0, 0, m->SubMenuWidth() > 0 ? m->SubMenuWidth() : 1000, 100};
      DrawText(bmp.Canvas()->Handle(), reinterpret_cast<LPCWSTR>(si->WideNotes().c_str()),
               Integer(si->WideNotes().size()), &r, DT_CALCRECT | DT_WORDBREAK);
      // The wrapped text comes back as one height, so the number of lines is found by division: 45
      // pixels at 15 per line are 3 lines, each adding FLineSpace. Both values are held at 1 or
      // more, which also keeps the divisor from being zero.
      const Integer lineHeight = std::max(1, MeasureLine(u"gh", s->SubItemFont(), aaNone).cy);
      const Integer lines = std::max(1, Integer((r.bottom - r.top) / lineHeight));
      tw = std::max(tw, Integer(r.right - r.left) + a);
      th += lines * FLineSpace + (r.bottom - r.top) + 4;
    }
    w = std::max(w, imagePart + tw);
    h = std::max({h, ih, th});
  }
  // A configured height of 1 or more replaces the measured one. Otherwise, with FLineSpace 2 and
  // spacing 4, a title 15 high and two notes 13 high give 17 + 15 + 15 = 47 and a row height of 47
  // + 8 = 55.
  Width = w + 2 * spacing + 2;
  RowHeight = setHeight >= 1 ? setHeight : h + 2 * spacing;
}

void TAdvPreviewMenuPanel::UpdateSubItemHeight() {
  Integer h = 0, w = 0;
  // Called after FSubMenuItem has changed: besides the row height it brings FSubMenuCaptionHeight
  // up to date for the column now shown. A column without rows still gets a row height of 12.
  MeasureSubMenu(FSubMenuItem, FSubMenuItem < 0 ? FAdvPreviewMenu->SubMenuItems() : nullptr, h, w);
  FSubMenuItemHeight = std::max(h, 12);
}

void TAdvPreviewMenuPanel::InitializeAndUpdate() {
  auto* m = FAdvPreviewMenu;
  if (!m) return;
  SetTabStop(true);
  SetShowHint(m->ShowHint());
  // Each layout starts from a clean state, with no key tips, nothing hot or pressed and the menu's
  // own list on the right. An index left from the last show could refer to an entry that has since
  // been removed.
  FShortCutItemHintShowing = FShortCutSubMenuItemHintShowing = false;
  FShortCutChars.clear();
  FDropDownPartHot = false;
  FItemIndex = FItemHot = FItemDown = FSubMenuItem = FSubMenuItemHot = FSubMenuItemDown = FButtonHot = -1;
  FMouseTimer->SetEnabled(false);
  for (Integer i = 0; i < m->MenuItems()->Count(); ++i) {
    auto* it = m->MenuItems()->GetItem(i);
    it->FShortCutHintShowing = it->FShortCutSubItemHintShowing = false;
  }

  const Integer margin = m->GetOffSetX(), top = m->GetTopFrameHeight(), bottom = m->GetButtonFrameHeight();
  Integer h = 0, w = 0;
  MeasureItems(h, w);
  // At least three rows of height are kept: two visible items of 36 give 3 * 36 + 2 = 110. If the
  // measured row height is zero, the column falls back to 140.
  Integer H = std::max(GetVisibleItemCount(), 3) * h + 2;
  if (std::max(GetVisibleItemCount(), 3) * h <= 0) H = 140;
  Integer W = std::max(w, 100);
  if (m->MenuWidth() > 0) W = m->MenuWidth();

  // The right column is made wide enough for the widest list, the menu's own included, so the
  // window need not change size when another item's sub-items are shown.
  Integer c = 0;
  for (Integer i = 0; i < m->MenuItems()->Count(); ++i) {
    if (!m->MenuItems()->GetItem(i)->Visible()) continue;
    Integer sh = 0, sw = 0;
    MeasureSubMenu(i, nullptr, sh, sw);
    c = std::max(c, sw);
  }
  {
    Integer sh = 0, sw = 0;
    MeasureSubMenu(-1, m->SubMenuItems(), sh, sw);
    c = std::max(c, sw);
  }
  Integer subWidth = m->SubMenuWidth() > 0 ? m->SubMenuWidth() : std::max(c + 5, 110);
  // The loop above has measured many columns. From here on the panel's row height has to belong to
  // the column shown first, and ResetSubMenuScroller below counts the rows that fit with it.
  FSubMenuItem = -1;
  FTopSubMenuItem = 0;
  UpdateSubItemHeight();

  Integer B = 2 * margin + (m->Buttons()->Count() > 0 ? (m->Buttons()->Count() - 1) * m->ButtonSpacing() : 0);
  for (Integer i = 0; i < m->Buttons()->Count(); ++i)
    if (m->Buttons()->GetItem(i)->Visible()) B += m->Buttons()->GetItem(i)->Width();
  Integer P = 2 * margin + W + subWidth;
  // When the row of buttons is wider than the two columns, the right column takes up the
  // difference. With P = 358 and B = 400, it grows by 42 and the panel becomes 400 wide.
  if (P < B) {
    subWidth += B - P;
    P = B;
  }
  FItemHeight = h;
  // With margin 4, W 150 and a right column of 200, the left frame spans 4..154, the right one
  // 154..354, and the panel is 358 wide. Both frames share the edge at 154 and have the same
  // height. Row rectangles, hit tests and painting derive from these two.
  FLeftFrameRect = TRect{margin, top, margin + W, top + H};
  FRightFrameRect = TRect{FLeftFrameRect.Right, top, FLeftFrameRect.Right + subWidth, top + H};
  // Order matters: BuildButtons places the buttons from Width() and the right frame, and the
  // scroller needs the frame's height, so both come after the sizes are set.
  SetBounds(Left(), Top(), P, top + H + bottom);
  ResetSubMenuScroller();
  BuildButtons(margin);
}

void TAdvPreviewMenuPanel::BuildButtons(Integer Margin) {
  auto* m = FAdvPreviewMenu;
  auto* s = m->CurrentStyler();
  for (auto* b : FButtonList) FreeObject(b);
  FButtonList.clear();
  // Buttons are placed from right to left, so the first entry ends up rightmost. With Width 300,
  // margin 4 and spacing 5, a button of 60 starts at 296 - 60 - 5 = 231, and the next, of 50, at
  // 226 - 50 - 5 = 171.
  Integer x = Width() - Margin;
  for (Integer i = 0; i < m->Buttons()->Count(); ++i) {
    auto* e = m->Buttons()->GetItem(i);
    auto* b = CreateObject<TAdvGlowButton>(this);
    b->SetParent(this);
    b->SetAntiAlias(m->AntiAlias());
    b->SetCaption(e->Caption());
    b->SetShowCaption(!e->Caption().empty());
    b->SetEnabled(e->Enabled());
    b->SetImages(m->ButtonImages());
    b->SetDisabledImages(m->ButtonDisabledImages());
    b->SetImageIndex(e->ImageIndex());
    if (!e->Picture()->Empty()) b->SetPicture(e->Picture());
    if (!e->DisabledPicture()->Empty()) b->SetDisabledPicture(e->DisabledPicture());
    b->SetOfficeHint(e->OfficeHint());
    b->Font()->Assign(e->Font());
    b->SetAppearance(s->ButtonAppearance());
    b->SetRounded(s->RoundedButtons);
    b->SetFocusType(FRoundedButtons ? ftHotBorder : ftNone);
    b->SetShowHint(ShowHint());
    b->SetVisible(e->Visible());
    // Hidden entries get a button as well and stay in the list, so a position in FButtonList
    // equals the index in Buttons(). ButtonIndexOf and the click handler depend on that.
    FButtonList.push_back(b);
    if (!e->Visible()) continue;
    b->SetBounds(x - e->Width() - 5, FRightFrameRect.Bottom + 4, e->Width(), m->ButtonHeight());
    b->OnClick = [this](TObject* Sender) {
      // The index is taken before the menu closes, because closing runs the OnPreviewHide handler,
      // and a layout started from there would rebuild the button list. It is checked again
      // afterwards since that handler may have changed the collection.
      const Integer idx = ButtonIndexOf(Sender);
      CloseMenu();
      auto* menu = FAdvPreviewMenu;
      if (!menu || idx < 0 || idx >= menu->Buttons()->Count()) return;
      auto* entry = menu->Buttons()->GetItem(idx);
      if (entry->OnClick) entry->OnClick(menu, entry);
      if (menu->OnButtonClick) menu->OnButtonClick(menu, idx);
    };
    // An action runs after the menu has closed.
    b->FOnInternalClick = [this](TObject* Sender) {
      auto* button = dynamic_cast<TAdvGlowButton*>(Sender);
      if (button && button->Action() && button->Action()->OnExecute) CloseMenu();
    };
    b->SetAction(e->Action());
    // Set once more after the action, so that the entry's caption is the one shown whatever the
    // action brings along.
    b->SetCaption(e->Caption());
    b->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
      if (Key == VK_ESCAPE) CloseMenu();
    };
    // When the pointer moves on to a button, no item stays hot and the right column returns to the
    // menu's own list.
    b->OnMouseEnter = [this](TObject*) {
      SetItemHot(-1, true);
      SetSubMenuItem(-1);
    };
    x = b->Left() - m->ButtonSpacing();
  }
  // Walks the list backwards because its last visible button is the leftmost. The Tab order
  // therefore runs from left to right.
  Integer order = 0;
  for (auto it = FButtonList.rbegin(); it != FButtonList.rend(); ++it) {
    if (!(*it)->Visible()) continue;
    (*it)->SetTabOrder(order++);
    (*it)->SetTabStop(true);
  }
}

Integer TAdvPreviewMenuPanel::ButtonIndexOf(TObject* Sender) const {
  for (size_t i = 0; i < FButtonList.size(); ++i)
    if (FButtonList[i] == Sender) return static_cast<Integer>(i);
  return -1;
}

Integer TAdvPreviewMenuPanel::GetVisibleItemCount() const {
  if (!FAdvPreviewMenu) return 0;
  Integer n = 0;
  for (Integer i = 0; i < FAdvPreviewMenu->MenuItems()->Count(); ++i)
    if (FAdvPreviewMenu->MenuItems()->GetItem(i)->Visible()) ++n;
  return n;
}

Integer TAdvPreviewMenuPanel::GetVisibleItemPosition(Integer Index) const {
  if (!FAdvPreviewMenu || Index < 0 || Index >= FAdvPreviewMenu->MenuItems()->Count()) return -1;
  // Hidden items take no row. With item 1 of three hidden, item 2 sits in row 1, and item 1 itself
  // has no position.
  if (!FAdvPreviewMenu->MenuItems()->GetItem(Index)->Visible()) return -1;
  Integer n = 0;
  for (Integer i = 0; i < Index; ++i)
    if (FAdvPreviewMenu->MenuItems()->GetItem(i)->Visible()) ++n;
  return n;
}

TRect TAdvPreviewMenuPanel::GetItemRect(Integer Index) const {
  const Integer row = GetVisibleItemPosition(Index);
  if (row < 0) return kNoRect;
  TRect r{FLeftFrameRect.Left + 1, FLeftFrameRect.Top + 1, FLeftFrameRect.Right - 1, FLeftFrameRect.Bottom - 1};
  // Rows start one pixel inside the frame. With the frame's top at 20 and a row height of 36, row
  // 1 spans 57 to 93.
  r.Top += row * FItemHeight;
  r.Bottom = r.Top + FItemHeight;
  return r;
}

TRect TAdvPreviewMenuPanel::GetItemDropDownRect(Integer Index) const {
  TRect r = GetItemRect(Index);
  // The arrow part of an item, its last 24 pixels. A missing row is passed on unchanged so that
  // its marker survives.
  if (r.Left != -1) r.Left = r.Right - 24;
  return r;
}

Integer TAdvPreviewMenuPanel::ItemAtPos(Integer X, Integer Y) const {
  if (!FAdvPreviewMenu || !InRect(FLeftFrameRect, X, Y)) return -1;
  // Hidden items have an empty rectangle and are skipped without a test of their own. Disabled
  // items are found too, so callers check Enabled themselves.
  for (Integer i = 0; i < FAdvPreviewMenu->MenuItems()->Count(); ++i)
    if (InRect(GetItemRect(i), X, Y)) return i;
  return -1;
}

TAdvPreviewSubMenuItems* TAdvPreviewMenuPanel::GetSubItems() const {
  // Null when there is no menu or when the selected item no longer exists; callers have to test
  // for it. A negative index selects the menu's own list.
  if (!FAdvPreviewMenu || FSubMenuItem >= FAdvPreviewMenu->MenuItems()->Count()) return nullptr;
  if (FSubMenuItem < 0) return FAdvPreviewMenu->SubMenuItems();
  return FAdvPreviewMenu->MenuItems()->GetItem(FSubMenuItem)->SubItems();
}

Integer TAdvPreviewMenuPanel::GetVisibleSubItemCount(Integer ItemIndex) const {
  if (!FAdvPreviewMenu || ItemIndex >= FAdvPreviewMenu->MenuItems()->Count()) return 0;
  auto* items =
      ItemIndex < 0 ? FAdvPreviewMenu->SubMenuItems() : FAdvPreviewMenu->MenuItems()->GetItem(ItemIndex)->SubItems();
  Integer n = 0;
  for (Integer i = 0; i < items->Count(); ++i)
    if (items->GetItem(i)->Visible()) ++n;
  return n;
}

Integer TAdvPreviewMenuPanel::GetVisibleSubItemPosition(Integer SubIndex) const {
  auto* items = GetSubItems();
  if (!items || SubIndex < 0 || SubIndex >= items->Count() || !items->GetItem(SubIndex)->Visible()) return -1;
  Integer n = 0;
  for (Integer i = 0; i < SubIndex; ++i)
    if (items->GetItem(i)->Visible()) ++n;
  return n;
}

Integer TAdvPreviewMenuPanel::SubItemAtVisiblePosition(Integer Row) const {
  auto* items = GetSubItems();
  if (!items || Row < 0) return -1;
  // The inverse of GetVisibleSubItemPosition: with sub-item 1 hidden, row 1 is sub-item 2. A row
  // past the end gives -1.
  for (Integer i = 0, n = 0; i < items->Count(); ++i) {
    if (!items->GetItem(i)->Visible()) continue;
    if (n++ == Row) return i;
  }
  return -1;
}

TRect TAdvPreviewMenuPanel::GetSubMenuCaptionRect() const {
  if (!FAdvPreviewMenu) return kNoRect;
  // An item's sub-menu leaves four more pixels free at the right, where DrawSubMenu puts its
  // shadow.
  TRect r{FRightFrameRect.Left + 1, FRightFrameRect.Top + 1, FRightFrameRect.Right - (FSubMenuItem < 0 ? 1 : 5), 0};
  r.Bottom = r.Top + FSubMenuCaptionHeight;
  return r;
}

TRect TAdvPreviewMenuPanel::GetSubItemRect(Integer Index) const {
  const Integer row = GetVisibleSubItemPosition(Index);
  if (row < 0) return kNoRect;
  // While a slide renders, rows are placed from row 0 and never cut.
  const bool paged = FSubMenuScroller.Visible() && !FSubMenuScrolling;
  // Rows before the first one shown, or well past the last, have no place on the panel. Painting,
  // hit testing and invalidation all skip them through the empty rectangle.
  if (paged && (row < FTopSubMenuItem || row > FTopSubMenuItem + FSubMenuVisibleItemCount)) return kNoRect;
  const Integer k = FSubMenuItem < 0 ? 0 : 4;
  const Integer first = FSubMenuScrolling ? 0 : FTopSubMenuItem;
  // With the frame's top at 20, a caption of 25, rows of 24 and row 4 shown first, row 6 starts at
  // 20 + 2 + 25 + 2 * 24 = 95.
  const Integer top = FRightFrameRect.Top + 2 + FSubMenuCaptionHeight + std::abs(row - first) * FSubMenuItemHeight;
  // A row that would start at or under the lower scroll strip is left out entirely, so no row is
  // drawn beneath it.
  if (paged && FSubMenuScroller.CanGoForward() && top > GetScrollDownRect().Top - 2) return kNoRect;
  return TRect{FRightFrameRect.Left + 2, top, FRightFrameRect.Right - k - 1, top + FSubMenuItemHeight};
}

Integer TAdvPreviewMenuPanel::SubItemAtPos(Integer X, Integer Y) const {
  auto* items = GetSubItems();
  if (!items || !InRect(FRightFrameRect, X, Y)) return -1;
  const TRect up = GetScrollUpRect(), down = GetScrollDownRect();
  for (Integer i = 0; i < items->Count(); ++i) {
    TRect r = GetSubItemRect(i);
    // The scroll strips lie on top of the edge rows. The covered part of such a row is cut off
    // here, so a press on a strip scrolls and does not also choose the row under it.
    if (up.Left != -1 && up.Bottom > r.Top && up.Bottom < r.Bottom) r.Top = up.Bottom;
    if (down.Left != -1 && down.Top > r.Top && down.Top < r.Bottom) r.Bottom = down.Top;
    if (InRect(r, X, Y)) return i;
  }
  return -1;
}

// ---- Paging -----------------------------------------------------------------------------------------

void TAdvPreviewMenuPanel::UpdateSubMenuScroller() {
  const Integer height = FRightFrameRect.Bottom - FRightFrameRect.Top;
  const Integer n = GetVisibleSubItemCount(FSubMenuItem);
  const Integer rowH = std::max(FSubMenuItemHeight, 1);
  // A frame 200 high with a caption of 25 and rows of 24 holds (200 - 25 - 7) / 24 = 7 rows. Ten
  // sub-items do not fit, so the strips are allowed for and the count becomes 158 / 24 = 6.
  Integer rows = (height - FSubMenuCaptionHeight - 7) / rowH;
  if (rows < n) {
    // Room for the two strips.
    rows = (height - FSubMenuCaptionHeight - 17) / rowH;
    // Max is the number of pages less one: ten rows at 6 a page give 10 / 6 - 1 + 1 = 1, that is
    // positions 0 and 1. With no room for even one row it is 0, which also avoids a division by
    // zero.
    FSubMenuScroller.SetMax(rows <= 0 ? 0 : n / rows - 1 + (n % rows > 0 ? 1 : 0));
  } else {
    FSubMenuScroller.SetMax(0);
  }
  FSubMenuVisibleItemCount = rows;
  // If fewer pages remain than before, the position is pulled back to the last of them.
  FSubMenuScroller.SetPosition(std::min(FSubMenuScroller.Position(), FSubMenuScroller.Max()));
}

void TAdvPreviewMenuPanel::ResetSubMenuScroller() {
  FTopSubMenuItem = 0;
  FSubMenuScroller.SetMin(0);
  FSubMenuScroller.SetMax(0);
  FSubMenuScroller.SetPosition(0);
  // Called after the row height, caption height and frame are known, since the page count is
  // worked out from all three.
  UpdateSubMenuScroller();
}

TRect TAdvPreviewMenuPanel::GetScrollUpRect() const {
  if (!FAdvPreviewMenu || !FSubMenuScroller.CanGoBack()) return kNoRect;
  const TRect c = GetSubMenuCaptionRect();
  return TRect{c.Left + 2, c.Bottom, c.Right - 1, c.Bottom + 11};
}

TRect TAdvPreviewMenuPanel::GetScrollDownRect() const {
  if (!FAdvPreviewMenu || !FSubMenuScroller.CanGoForward()) return kNoRect;
  const TRect& R = FRightFrameRect;
  TRect r{R.Left + 3, R.Bottom - 12, R.Right - 2, R.Bottom - 2};
  // Moved up and narrowed by 4 pixels to stay clear of the shadow around an item's sub-menu.
  if (FSubMenuItem >= 0) {
    r.Top -= 4;
    r.Bottom -= 4;
    r.Right -= 4;
  }
  return r;
}

Integer TAdvPreviewMenuPanel::ScrollSubMenu(Integer Pages) {
  auto* items = GetSubItems();
  if (!items || Pages == 0) return 0;
  const Integer n = GetVisibleSubItemCount(FSubMenuItem);
  if (Pages > 0) {
    // The request is cut down to the pages that remain, and the number really moved is returned; 0
    // means nothing changed.
    Pages = std::min(Pages, FSubMenuScroller.Max() - FSubMenuScroller.Position());
    if (!FSubMenuScroller.CanGoForward() || Pages <= 0) return 0;
    FSubMenuScroller.SetPosition(FSubMenuScroller.Position() + Pages);
    // Only as far as the rows that are left, so the last page ends with the last row.
    const Integer start = std::min(n - 1, FTopSubMenuItem + FSubMenuVisibleItemCount);
    // With ten rows at 6 a page and the first at the top, start is 6 and count is min(6, 10 - 6) =
    // 4. The top row becomes 4 and rows 4 to 9 fill the last page without a gap.
    const Integer count = std::min(Pages * FSubMenuVisibleItemCount, n - start);
    ScrollSubMenuTo(FTopSubMenuItem + count);
  } else {
    Pages = std::min(-Pages, FSubMenuScroller.Position() - FSubMenuScroller.Min());
    if (!FSubMenuScroller.CanGoBack() || Pages <= 0) return 0;
    FSubMenuScroller.SetPosition(FSubMenuScroller.Position() - Pages);
    // Going back moves a full page but not beyond row 0. From top row 4 with 6 a page that is
    // min(6, 4) = 4 rows.
    const Integer count = std::min(Pages * FSubMenuVisibleItemCount, FTopSubMenuItem);
    ScrollSubMenuTo(FTopSubMenuItem - count);
  }
  InvalidateRect(FRightFrameRect);
  return Pages;
}

void TAdvPreviewMenuPanel::ScrollSubMenuTo(Integer Row) {
  auto* items = GetSubItems();
  if (!items) return;
  const bool forward = FTopSubMenuItem < Row && Row < items->Count();
  const bool back = 0 <= Row && Row < FTopSubMenuItem;
  if (!forward && !back) return;
  // The whole list drawn once off screen, from its first row.
  const Integer k = FSubMenuItem < 0 ? 0 : 4;
  auto* styler = FAdvPreviewMenu->CurrentStyler();
  TBitmap list;
  // The bitmap uses the panel's own coordinates, so DrawSubMenu can draw to it unchanged. It is
  // tall enough for the whole list plus three rows, which leaves space for the caption above them.
  list.SetSize(std::max(1, Width()), std::max(Height(), (items->Count() + 3) * FSubMenuItemHeight));
  list.Canvas()->Brush()->SetColor(FSubMenuItem < 0 ? styler->RightFrameColor : styler->LeftFrameColor);
  list.Canvas()->FillRect(TRect{0, 0, list.Width(), list.Height()});
  const Integer oldTop = FTopSubMenuItem;
  // While this flag is set, GetSubItemRect ignores paging and places the rows from row 0. The flag
  // and the top row are put back right after drawing, because painting and hit tests share them.
  FSubMenuScrolling = true;
  FTopSubMenuItem = 0;
  DrawSubMenu(list.Canvas());
  FSubMenuScrolling = false;
  FTopSubMenuItem = oldTop;
  // Then slid by in 5-pixel steps onto the column, without a pause.
  const TRect caption = GetSubMenuCaptionRect();
  const TRect target{FRightFrameRect.Left + 3, caption.Bottom, FRightFrameRect.Right - k - 1,
                     FRightFrameRect.Bottom - k - (forward ? 1 : 2)};
  const Integer distance = std::abs(Row - oldTop) * FSubMenuItemHeight;
  // The part of the bitmap that matches what is on screen now starts here. Going forward the
  // source moves down from this point, going back it moves up.
  const Integer sourceTop = target.Top + oldTop * FSubMenuItemHeight;
  HDC dc = (HandleAllocated() && Visible()) ? GetDC(Handle()) : nullptr;
  if (dc && target.Right > target.Left && target.Bottom > target.Top) {
    auto copy = [&](Integer moved) {
      BitBlt(dc, target.Left, target.Top, target.Right - target.Left, target.Bottom - target.Top,
             list.Canvas()->Handle(), target.Left, forward ? sourceTop + moved : sourceTop - moved, SRCCOPY);
    };
    // For 4 rows of 24 the distance is 96: the steps run 5, 10, ... 95, and the last copy lands
    // exactly on 96, which is not a multiple of 5.
    for (Integer moved = 5; moved < distance; moved += 5) copy(moved);
    copy(distance);
  }
  if (dc) ReleaseDC(Handle(), dc);
  // The new top row is set whether or not the slide could be shown, so paging also works on a
  // panel that has no window handle yet.
  FTopSubMenuItem = Row;
  InvalidateRect(FRightFrameRect);
}

void TAdvPreviewMenuPanel::EnsureSubItemVisible(Integer SubIndex) {
  if (!FSubMenuScroller.Visible()) return;
  const Integer r = GetVisibleSubItemPosition(SubIndex);
  if (r < 0) return;
  if (r < FTopSubMenuItem) ScrollSubMenuUp();
  else if (r > FTopSubMenuItem + FSubMenuVisibleItemCount) ScrollSubMenuDown();
}

void TAdvPreviewMenuPanel::SetSubMenuItem(Integer Index) {
  // A negative index is valid and brings back the menu's own list. Asking for the column already
  // shown keeps its scroll position and hot row.
  if (!FAdvPreviewMenu || Index >= FAdvPreviewMenu->MenuItems()->Count() || Index == FSubMenuItem) return;
  FSubMenuItem = Index;
  FSubMenuItemHot = FSubMenuItemDown = -1;
  // Heights first, then the scroller: the new column has its own caption and row height, and the
  // number of pages depends on them.
  UpdateSubItemHeight();
  ResetSubMenuScroller();
  InvalidateRect(FRightFrameRect);
}

// ---- Selection --------------------------------------------------------------------------------------

void TAdvPreviewMenuPanel::InvalidateRect(const TRect& R) {
  // Rows without a place on the panel come in as the empty rectangle and are dropped here, so
  // callers may invalidate an index of -1.
  if (R.Left == -1 || !HandleAllocated()) return;
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  ::InvalidateRect(Handle(), &r, true);
}

// Marks the row for repainting; the drawing itself happens in Paint, with the state the fields
// have by then. Fields must therefore be changed before the message loop runs again, not
// necessarily before this call.
void TAdvPreviewMenuPanel::DrawItem(Integer Index) { InvalidateRect(GetItemRect(Index)); }

void TAdvPreviewMenuPanel::InvalidateItem(Integer Index) { InvalidateRect(GetItemRect(Index)); }

void TAdvPreviewMenuPanel::DrawSubItem(Integer Index) { InvalidateRect(GetSubItemRect(Index)); }

void TAdvPreviewMenuPanel::SetItemHot(Integer Index, bool FromMouse) {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  if (Index >= items->Count()) return;
  FMouseSetHot = FromMouse;
  if (Index == FItemHot) return;
  const Integer old = FItemHot;
  FItemHot = Index;
  DrawItem(old);
  DrawItem(Index);
  // Losing the hot item cancels a pending column change but leaves the column as it is. Callers
  // that want the menu's own list back also call SetSubMenuItem(-1).
  if (Index < 0) {
    FMouseTimer->SetEnabled(false);
    return;
  }
  auto* it = items->GetItem(Index);
  // An item without sub-items asks for the menu's own list, which is index -1.
  const Integer target = it->HasSubItems() ? Index : -1;
  if (FromMouse) {
    // The sub-menu column waits for the pointer to rest a moment.
    FMouseItemHot = target;
    // Stopping and starting gives a full new wait for each item the pointer enters, so crossing
    // several items quickly does not flip the column each time. No wait begins if the wanted
    // column is already shown. The keyboard switches at once.
    FMouseTimer->SetEnabled(false);
    if (target != FSubMenuItem) FMouseTimer->SetEnabled(true);
  } else {
    SetSubMenuItem(target);
  }
}

void TAdvPreviewMenuPanel::MouseTimerTick() {
  FMouseTimer->SetEnabled(false);
  if (!FAdvPreviewMenu) return;
  // The wanted column is worked out again when the wait is over and compared with the one recorded
  // at its start. The switch happens only if the hot item still asks for it.
  const Integer hot = FItemHot >= 0 && FAdvPreviewMenu->MenuItems()->GetItem(FItemHot)->HasSubItems() ? FItemHot : -1;
  if (hot == FMouseItemHot) SetSubMenuItem(FMouseItemHot);
}

void TAdvPreviewMenuPanel::SetSubItemHot(Integer Index) {
  // The old row gives up its highlight before the new one is checked, so passing a hidden,
  // disabled or out-of-range index simply leaves nothing hot.
  if (FSubMenuItemHot >= 0) {
    const Integer old = FSubMenuItemHot;
    FSubMenuItemHot = -1;
    DrawSubItem(old);
  }
  auto* items = GetSubItems();
  if (!items || Index < 0 || Index >= items->Count()) return;
  auto* si = items->GetItem(Index);
  if (!si->Enabled() || !si->Visible()) return;
  FSubMenuItemHot = Index;
  DrawSubItem(Index);
  // When no popup is open yet, this call runs the popup's message loop and returns after it has
  // ended. Callers must not assume that the panel's state is unchanged afterwards.
  if (si->SubMenu()) ShowSubMenuPopup(Index);
}

void TAdvPreviewMenuPanel::SetButtonHot(Integer Index) {
  if (Index >= static_cast<Integer>(FButtonList.size())) return;
  // A negative index only forgets the hot button. It does not move the focus, which the caller has
  // to bring back to the panel.
  FButtonHot = Index;
  if (Index >= 0 && FButtonList[Index]->HandleAllocated()) ::SetFocus(FButtonList[Index]->Handle());
}

void TAdvPreviewMenuPanel::SelectNextItem() {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  const Integer n = items->Count();
  // From -1 the first step lands on 0, and from the last item it wraps: with four items, (3 + 1) %
  // 4 = 0. At most n steps are taken, so a list with nothing enabled ends the search, and an empty
  // one never reaches the modulo.
  Integer i = FItemHot;
  for (Integer step = 0; step < n; ++step) {
    i = (i + 1) % n;
    auto* it = items->GetItem(i);
    if (it->Enabled() && it->Visible()) {
      SetItemHot(i);
      FAdvPreviewMenu->DoMenuItemChange(i);
      return;
    }
  }
}

void TAdvPreviewMenuPanel::SelectPreviousItem() {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  const Integer n = items->Count();
  // Starting at n makes the first step back land on the last item: with four items, (4 - 1 + 4) %
  // 4 = 3.
  Integer i = FItemHot < 0 ? n : FItemHot;
  for (Integer step = 0; step < n; ++step) {
    i = (i - 1 + n) % n;
    auto* it = items->GetItem(i);
    if (it->Enabled() && it->Visible()) {
      SetItemHot(i);
      FAdvPreviewMenu->DoMenuItemChange(i);
      return;
    }
  }
}

void TAdvPreviewMenuPanel::SelectLastItem() {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  for (Integer i = items->Count() - 1; i >= 0; --i) {
    if (items->GetItem(i)->Enabled() && items->GetItem(i)->Visible()) {
      SetItemHot(i);
      FAdvPreviewMenu->DoMenuItemChange(i);
      return;
    }
  }
}

void TAdvPreviewMenuPanel::SelectNextSubItem() {
  auto* items = GetSubItems();
  if (!items) return;
  const Integer n = items->Count();
  Integer i = FSubMenuItemHot;
  for (Integer step = 0; step < n; ++step) {
    i = (i + 1) % n;
    if (items->GetItem(i)->Enabled() && items->GetItem(i)->Visible()) {
      // Scrolling comes before the highlight, since SetSubItemHot may open a popup next to the row
      // and needs a row that has a place on the panel.
      EnsureSubItemVisible(i);
      SetSubItemHot(i);
      FAdvPreviewMenu->DoSubMenuItemChange(items->GetItem(i));
      return;
    }
  }
}

void TAdvPreviewMenuPanel::SelectPreviousSubItem() {
  auto* items = GetSubItems();
  if (!items) return;
  const Integer n = items->Count();
  Integer i = FSubMenuItemHot < 0 ? n : FSubMenuItemHot;
  for (Integer step = 0; step < n; ++step) {
    i = (i - 1 + n) % n;
    if (items->GetItem(i)->Enabled() && items->GetItem(i)->Visible()) {
      EnsureSubItemVisible(i);
      SetSubItemHot(i);
      FAdvPreviewMenu->DoSubMenuItemChange(items->GetItem(i));
      return;
    }
  }
}

Integer TAdvPreviewMenuPanel::VisibleEnabledButton(bool First) const {
  const Integer n = static_cast<Integer>(FButtonList.size());
  for (Integer k = 0; k < n; ++k) {
    // First means the lowest index, which is the rightmost button, because BuildButtons places the
    // list from right to left.
    const Integer i = First ? k : n - 1 - k;
    if (FButtonList[i]->Visible() && FButtonList[i]->Enabled()) return i;
  }
  return -1;
}

// The buttons are taken from the leftmost (the last of the list) to the right.
void TAdvPreviewMenuPanel::FocusNextButton() {
  const Integer n = static_cast<Integer>(FButtonList.size());
  // With three buttons the order is 2, 1, 0 and then 2 again, as (0 - 1 + 3) % 3 = 2. With no hot
  // button the search starts at the left end.
  Integer i = FButtonHot < 0 ? n : FButtonHot;
  for (Integer step = 0; step < n; ++step) {
    i = (i - 1 + n) % n;
    if (FButtonList[i]->Visible() && FButtonList[i]->Enabled()) {
      SetItemHot(-1);
      SetButtonHot(i);
      return;
    }
  }
}

void TAdvPreviewMenuPanel::FocusFirstButton() {
  const Integer i = VisibleEnabledButton(true);
  if (i < 0) return;
  SetItemHot(-1);
  SetButtonHot(i);
}

void TAdvPreviewMenuPanel::CloseMenu() {
  // Stops a pending column change so that it does not strike after the menu has closed.
  FMouseTimer->SetEnabled(false);
  if (FAdvPreviewMenu) FAdvPreviewMenu->HideMenu();
}

void TAdvPreviewMenuPanel::ClickItem(Integer Index) {
  auto* m = FAdvPreviewMenu;
  if (!m || Index < 0 || Index >= m->MenuItems()->Count()) return;
  auto* it = m->MenuItems()->GetItem(Index);
  // An item that only leads to its sub-items cannot be clicked; CanSelect makes it a split item
  // that can. Disabled and hidden items are refused here, so key handlers need not check.
  if (!it->Enabled() || !it->Visible() || (it->HasSubItems() && !it->CanSelect())) return;
  // The menu is closed before the handler runs, so a dialog opened by it does not appear behind a
  // window that stays on top.
  CloseMenu();
  FItemIndex = Index;
  it->Click();
  if (m->OnMenuItemClick) m->OnMenuItemClick(m, Index);
}

void TAdvPreviewMenuPanel::ClickSubItem(Integer Index) {
  auto* m = FAdvPreviewMenu;
  auto* items = GetSubItems();
  if (!m || !items || Index < 0 || Index >= items->Count()) return;
  auto* si = items->GetItem(Index);
  if (!si->Enabled() || !si->Visible()) return;
  // A sub-item with a popup opens it instead of closing the menu, and its click handler is not
  // called.
  if (si->SubMenu()) {
    FSubMenuItemHot = Index;
    DrawSubItem(Index);
    ShowSubMenuPopup(Index);
    return;
  }
  // Remembered before closing: OnPreviewHide runs inside CloseMenu, and a new layout begun there
  // would reset FSubMenuItem to -1. The event should report the item whose column was clicked.
  const Integer shown = FSubMenuItem;
  CloseMenu();
  si->Click();
  if (m->OnSubMenuItemClick) m->OnSubMenuItemClick(m, shown, Index);
}

// ---- Popup sub-menus --------------------------------------------------------------------------------

bool TAdvPreviewMenuPanel::MenuHookInstalled() { return gMenuHook != nullptr; }

LRESULT TAdvPreviewMenuPanel::MenuMessageFilterHook(int Code, WPARAM WParam, LPARAM LParam) {
  // Other hooks in the chain go first. If one of them has handled the message, it is left alone,
  // and messages that do not come from a menu loop are ignored.
  const LRESULT result = CallNextHookEx(gMenuHook, Code, WParam, LParam);
  if (result != 0 || Code != MSGF_MENU || !gHookPanel || !LParam) return result;
  const MSG* msg = reinterpret_cast<const MSG*>(LParam);
  if (!gFirstMessage) {
    // The popup's first item becomes selected.
    gFirstMessage = true;
    // Posted to the popup's own window once per popup. The key comes back through this hook later,
    // where PopupKeyDown takes no notice of it.
    PostMessage(msg->hwnd, WM_KEYDOWN, VK_DOWN, 0);
  }
  if (msg->message == WM_KEYDOWN) {
    gHookPanel->PopupKeyDown(static_cast<Word>(msg->wParam));
  } else if (msg->message == WM_MOUSEMOVE) {
    const TPoint p{msg->pt.x, msg->pt.y};
    // Menu loops can deliver mouse messages while the pointer stands still. Comparing positions
    // keeps such a message from undoing a selection made with the keyboard.
    if (p.X != gLastCursor.X || p.Y != gLastCursor.Y) {
      gLastCursor = p;
      gHookPanel->PopupMouseMove(p.X, p.Y);
    }
  }
  return result;
}

void TAdvPreviewMenuPanel::InstallMenuHook() {
  // The present position is recorded as the last one, so the popup's opening under a resting
  // pointer is not taken for a movement.
  POINT p{};
  GetCursorPos(&p);
  gLastCursor = TPoint{p.x, p.y};
  if (!gMenuHook)
    gMenuHook = SetWindowsHookEx(WH_MSGFILTER, &TAdvPreviewMenuPanel::MenuMessageFilterHook, nullptr,
                                 GetCurrentThreadId());
}

void TAdvPreviewMenuPanel::RemoveMenuHook() {
  if (gMenuHook) UnhookWindowsHookEx(gMenuHook);
  gMenuHook = nullptr;
  gHookPanel = nullptr;
  // Reset so that the next popup gets its first item selected again.
  gFirstMessage = false;
}

TRect TAdvPreviewMenuPanel::GetPopupOverlapRect(TPopupMenu* Popup, TPoint& P) {
  TRect result = kNoRect;
  if (!Popup) return result;
  TMenuItem* items = Popup->Items();
  // Estimates the popup's width from the widest entry, its shortcut text included, because the
  // real window does not exist before Popup is called.
  Integer width = 0, widest = -1;
  Canvas()->Font()->Assign(Font());
  for (Integer k = 0; items && k < items->Count(); ++k) {
    TMenuItem* it = items->Items(k);
    const Integer w = Canvas()->TextWidth(StripHotkey(it->Caption())) +
                      (it->ShortCut() ? Canvas()->TextWidth(ShortCutToText(it->ShortCut())) : 0);
    if (w > width) {
      width = w;
      widest = k;
    }
  }
  if (widest >= 0) {
    MEASUREITEMSTRUCT mi{};
    mi.CtlType = ODT_MENU;
    mi.itemID = items->Items(widest)->Command();
    // A value to recognise an answer by: if the width is no longer 10 after the message, an
    // owner-drawn menu has supplied its own and that replaces the estimate.
    mi.itemWidth = 10;
    mi.itemHeight = 10;
    SendMessage(PopupList.Window(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mi));
    if (mi.itemWidth != 10) width = Integer(mi.itemWidth);
  }
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  Integer right = GetSystemMetrics(SM_CXSCREEN);
  if (GetMonitorInfo(MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST), &info)) right = info.rcMonitor.right;
  // The popup would cross the monitor's right edge, so it is moved left and then covers part of
  // the panel. With the edge at 1920, P.X 1800 and width 150, 2002 exceeds 1920 and P.X becomes
  // 1748. The covered area is returned in panel coordinates; a popup that fits leaves P alone and
  // returns the empty rectangle.
  if (right < P.X + width + 52) {
    P.X = right - width - 22;
    const TPoint c = ScreenToClient(P);
    const Integer count = items ? items->Count() : 0;
    result = TRect{c.X, c.Y, c.X + width, c.Y + GetSystemMetrics(SM_CYMENU) * count + 18};
  }
  return result;
}

void TAdvPreviewMenuPanel::ShowSubMenuPopup(Integer Index) {
  if (!FAdvPreviewMenu) return;
  if (FShowingPopupMenu) {
    // Asked from inside the running popup's loop: that loop ends first and
    // the new popup opens once it has (popup loops are not nested).
    FPendingPopupItem = Index;
    CloseSubMenuPopup();
    return;
  }
  // Popup below runs commands, which may destroy this panel. The local copy is what gets tested
  // after it returns, so that test reads no member of the panel.
  auto alive = FAlive;
  Integer next = Index;
  while (next >= 0) {
    const Integer i = next;
    next = -1;
    auto* items = GetSubItems();
    // Checked on each round, since the hot row may have moved on while the previous popup was
    // closing. A popup opens only for the row that is hot now.
    if (!items || i >= items->Count() || i != FSubMenuItemHot || !items->GetItem(i)->SubMenu()) return;
    gHookPanel = this;
    FSubMenuPopup = items->GetItem(i)->SubMenu();
    // Set before Popup, so that a request made from within its loop is stored as pending and not
    // opened on top.
    FShowingPopupMenu = true;
    FPendingPopupItem = -1;
    InstallMenuHook();
    const TRect r = GetSubItemRect(i);
    TPoint p = ClientToScreen(TPoint{r.Right, r.Top});
    // May shift p to the left; the shifted point is the one passed to Popup. The rectangle tells
    // PopupMouseMove which part of the panel lies under the popup.
    FPopupOverlapRect = GetPopupOverlapRect(FSubMenuPopup, p);
    auto finish = [&] {
      RemoveMenuHook();
      FShowingPopupMenu = false;
      FSubMenuPopup = nullptr;
    };
    try {
      FSubMenuPopup->Popup(p.X, p.Y);
    } catch (...) {
      if (*alive) finish();
      else RemoveMenuHook();
      throw;
    }
    if (!*alive) {
      RemoveMenuHook();
      return;
    }
    finish();
    // The panel ended this popup itself. If row 4 was hovered while the popup of row 2 was open, 4
    // is pending and the loop opens it now. With nothing pending, the loop ends and the menu stays
    // open.
    if (FInternalHideSubMenuPopup) {
      FInternalHideSubMenuPopup = false;
      next = FPendingPopupItem;
      FPendingPopupItem = -1;
      continue;
    }
    // A command chosen in the popup, or the popup dismissed elsewhere,
    // closes the application menu too.
    POINT c{};
    GetCursorPos(&c);
    const TPoint cp = ScreenToClient(TPoint{c.x, c.y});
    // With the pointer still on a sub-item the menu stays open.
    if (!FInternalClick && SubItemAtPos(cp.X, cp.Y) < 0) CloseMenu();
  }
}

void TAdvPreviewMenuPanel::CloseSubMenuPopup() {
  if (!FShowingPopupMenu) return;
  // The flag must be set before the loop ends, as ShowSubMenuPopup reads it right after Popup
  // returns and would otherwise close the whole menu.
  FInternalHideSubMenuPopup = true;
  // The platform's menu loop ends on request, so no press has to be
  // synthesised on the panel to end it.
  EndMenu();
}

void TAdvPreviewMenuPanel::PopupKeyDown(Word Key) {
  if (Key == VK_LEFT) CloseSubMenuPopup();
}

void TAdvPreviewMenuPanel::PopupMouseMove(Integer X, Integer Y) {
  if (!FAdvPreviewMenu) return;
  const TPoint c = ScreenToClient(TPoint{X, Y});
  // While a popup is open the panel gets no mouse moves of its own, so hovering is repeated here
  // from screen coordinates. Reaching another item in the left column ends the popup and makes
  // that item hot.
  if (InRect(FLeftFrameRect, c.X, c.Y)) {
    const Integer i = ItemAtPos(c.X, c.Y);
    if (i != FItemHot) {
      CloseSubMenuPopup();
      SetItemHot(i);
    }
    return;
  }
  if (!InRect(FRightFrameRect, c.X, c.Y)) return;
  // Here the popup lies over the panel, so the movement belongs to the popup and not to the rows
  // hidden beneath it.
  if (FPopupOverlapRect.Left > 0 && InRect(FPopupOverlapRect, c.X, c.Y)) return;
  const Integer j = SubItemAtPos(c.X, c.Y);
  if (j >= 0 && j != FSubMenuItemHot) {
    auto* si = GetSubItems()->GetItem(j);
    if (si->SubMenu()) {
      SetSubItemHot(j);  // ends this popup; the other opens after it
    } else {
      CloseSubMenuPopup();
      FSubMenuItemHot = -1;
      SetSubItemHot(j);
    }
  } else if (j < 0 && FSubMenuScroller.Visible() &&
             (InRect(GetScrollUpRect(), c.X, c.Y) || InRect(GetScrollDownRect(), c.X, c.Y))) {
    // Moving on to a scroll strip ends the popup as well, so the strip can be pressed.
    CloseSubMenuPopup();
    SetSubItemHot(-1);
  }
}

void TAdvPreviewMenuPanel::ClickAtCursor() {
  FInternalClick = true;
  POINT p{};
  GetCursorPos(&p);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// ---- Key tips and access keys ----------------------------------------------------------------------

void TAdvPreviewMenuPanel::ShowItemKeyTips() {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  for (Integer i = 0; i < items->Count(); ++i) {
    auto* it = items->GetItem(i);
    // A split item can show two tips, one for the item and one for its sub-items. An item that
    // cannot be clicked gets no tip of its own, since typing it would do nothing.
    if (!it->KeyTipText().empty() && (!it->HasSubItems() || it->CanSelect())) it->FShortCutHintShowing = true;
    if ((it->HasSubItems() || it->CanSelect()) && !it->ShortCutSubItemsHint().empty())
      it->FShortCutSubItemHintShowing = true;
  }
  FShortCutItemHintShowing = items->Count() > 0;
  // Typed characters start afresh with each display of tips; the hide methods leave the old ones
  // in place.
  FShortCutChars.clear();
  if (FItemHot < 0) SelectNextItem();
  Invalidate();
}

void TAdvPreviewMenuPanel::HideItemKeyTips() {
  if (!FAdvPreviewMenu) return;
  auto* items = FAdvPreviewMenu->MenuItems();
  for (Integer i = 0; i < items->Count(); ++i) {
    items->GetItem(i)->FShortCutHintShowing = false;
    items->GetItem(i)->FShortCutSubItemHintShowing = false;
  }
  FShortCutItemHintShowing = false;
  Invalidate();
}

void TAdvPreviewMenuPanel::ShowSubItemKeyTips() {
  auto* items = GetSubItems();
  if (!items) return;
  // The second level of tips, reached by typing an item's sub-items hint. It uses the same
  // FShortCutChars, which are emptied here so that the item's characters do not count towards a
  // sub-item.
  for (Integer i = 0; i < items->Count(); ++i)
    if (!items->GetItem(i)->KeyTipText().empty()) items->GetItem(i)->FShortCutHintShowing = true;
  FShortCutSubMenuItemHintShowing = items->Count() > 0;
  FShortCutChars.clear();
  InvalidateRect(FRightFrameRect);
}

void TAdvPreviewMenuPanel::HideSubItemKeyTips() {
  if (!FShortCutSubMenuItemHintShowing) return;
  FShortCutSubMenuItemHintShowing = false;
  if (auto* items = GetSubItems())
    for (Integer i = 0; i < items->Count(); ++i) items->GetItem(i)->FShortCutHintShowing = false;
  InvalidateRect(FRightFrameRect);
}

void TAdvPreviewMenuPanel::TypeKeyTipChar(Char C) {
  auto* m = FAdvPreviewMenu;
  // Characters accumulate and each one narrows the choice. With the tips "FA", "FB" and "S",
  // typing F hides "S", and B then matches "FB" in full and clicks that item. A full match wins at
  // once, even when a longer tip begins with the same characters.
  FShortCutChars += C;
  bool anyPrefix = false;
  if (FShortCutItemHintShowing) {
    auto* items = m->MenuItems();
    for (Integer i = 0; i < items->Count(); ++i) {
      auto* it = items->GetItem(i);
      if (it->FShortCutHintShowing) {
        const String tip = it->KeyTipText();
        if (SameTextNoCase(tip, FShortCutChars)) {
          HideItemKeyTips();
          ClickItem(i);
          return;
        }
        if (StartsWithNoCase(tip, FShortCutChars)) anyPrefix = true;
        else it->FShortCutHintShowing = false;
      }
      if (it->FShortCutSubItemHintShowing) {
        const String tip = it->ShortCutSubItemsHint();
        if (SameTextNoCase(tip, FShortCutChars)) {
          // The tips are put away before anything is selected, then the item and its first
          // sub-item become hot and the sub-items show their own tips. Typing goes on at that
          // level.
          HideItemKeyTips();
          SetItemHot(i);
          SetSubItemHot(0);
          ShowSubItemKeyTips();
          return;
        }
        if (StartsWithNoCase(tip, FShortCutChars)) anyPrefix = true;
        else it->FShortCutSubItemHintShowing = false;
      }
    }
    // No tip begins with what was typed, so tip entry is over; the beep below reports it.
    if (!anyPrefix) FShortCutItemHintShowing = false;
    Invalidate();
  } else if (FShortCutSubMenuItemHintShowing) {
    auto* items = GetSubItems();
    for (Integer i = 0; items && i < items->Count(); ++i) {
      auto* si = items->GetItem(i);
      if (!si->FShortCutHintShowing) continue;
      const String tip = si->KeyTipText();
      if (SameTextNoCase(tip, FShortCutChars)) {
        HideSubItemKeyTips();
        ClickSubItem(i);
        return;
      }
      if (StartsWithNoCase(tip, FShortCutChars)) anyPrefix = true;
      else si->FShortCutHintShowing = false;
    }
    if (!anyPrefix) FShortCutSubMenuItemHintShowing = false;
    InvalidateRect(FRightFrameRect);
  }
  if (!anyPrefix) MessageBeep(0);
}

bool TAdvPreviewMenuPanel::DialogChar(Char C) {
  auto* m = FAdvPreviewMenu;
  if (!m) return false;
  const String key = UpperCase(String(1, C));
  // With a sub-item hot, access keys belong to the right column alone, and a key not found there
  // is not looked for among the items.
  if (auto* items = GetSubItems(); items && FSubMenuItemHot >= 0) {
    for (Integer i = 0; i < items->Count(); ++i) {
      if (UpperCase(AccessKeyOf(items->GetItem(i)->Title())) != key) continue;
      // The first entry with the key decides. If it is disabled the character counts as not
      // handled, and later entries with the same key are not tried.
      if (!items->GetItem(i)->Enabled()) return false;
      ClickSubItem(i);
      return true;
    }
    return false;
  }
  auto* items = m->MenuItems();
  for (Integer i = 0; i < items->Count(); ++i) {
    auto* it = items->GetItem(i);
    if (UpperCase(AccessKeyOf(it->Caption())) != key) continue;
    if (!it->Enabled()) return false;
    // An item that only leads to its sub-items becomes hot instead of being clicked.
    if (!it->HasSubItems() || it->CanSelect()) ClickItem(i);
    else SetItemHot(i);
    return true;
  }
  return false;
}

// ---- Input ------------------------------------------------------------------------------------------

void TAdvPreviewMenuPanel::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  auto* m = FAdvPreviewMenu;
  if (!m) return;
  // Moving with the arrows means the user has left tip entry, so both levels of tips disappear.
  if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN) {
    if (FShortCutItemHintShowing) HideItemKeyTips();
    if (FShortCutSubMenuItemHintShowing) HideSubItemKeyTips();
  }
  // Gives the first or last item that can be selected, or -1. Tab uses these two helpers to see
  // whether it stands at the end of a column and must go on to the next group.
  auto firstEnabledVisible = [&](bool Last) {
    auto* items = m->MenuItems();
    const Integer n = items->Count();
    for (Integer k = 0; k < n; ++k) {
      const Integer i = Last ? n - 1 - k : k;
      if (items->GetItem(i)->Enabled() && items->GetItem(i)->Visible()) return i;
    }
    return -1;
  };
  auto subEnabledVisible = [&](bool Last) {
    auto* items = GetSubItems();
    const Integer n = items ? items->Count() : 0;
    for (Integer k = 0; k < n; ++k) {
      const Integer i = Last ? n - 1 - k : k;
      if (items->GetItem(i)->Enabled() && items->GetItem(i)->Visible()) return i;
    }
    return -1;
  };
  switch (Key) {
    case VK_TAB:
      if (Shift.Contains(ssShift)) {
        if (!InSubMenuColumn()) {
          // Shift+Tab on the first usable item goes to the buttons, taking the rightmost, which is
          // the end of the forward Tab order.
          if (FItemHot >= 0 && FItemHot == firstEnabledVisible(false)) FocusFirstButton();
          else SelectPreviousItem();
        } else if (FSubMenuItemHot == subEnabledVisible(false)) {
          SetSubItemHot(-1);
          SelectLastItem();
        } else {
          SelectPreviousSubItem();
        }
      } else if (!InSubMenuColumn()) {
        // Forward Tab goes down the items, then through the buttons from left to right, and from
        // the rightmost one back to the first usable item.
        if (FButtonHot < 0) {
          if (FItemHot >= 0 && FItemHot == firstEnabledVisible(true)) FocusNextButton();
          else SelectNextItem();
        } else if (FButtonHot == VisibleEnabledButton(true)) {
          // The button holds the keyboard focus, so the panel takes it back before an item is
          // selected; otherwise the following keys would still go to the button.
          if (HandleAllocated()) ::SetFocus(Handle());
          SetButtonHot(-1);
          SelectNextItem();
        } else {
          FocusNextButton();
        }
      } else if (FSubMenuItemHot == subEnabledVisible(true) && !FButtonList.empty()) {
        SetSubItemHot(-1);
        FocusNextButton();
      } else {
        SelectNextSubItem();
      }
      break;
    case VK_RETURN:
    case VK_SPACE:
      // The right column has precedence: while one of its rows is hot, the item that owns the
      // column is hot as well.
      if (FSubMenuItemHot >= 0) ClickSubItem(FSubMenuItemHot);
      else if (FItemHot >= 0) ClickItem(FItemHot);
      break;
    case VK_ESCAPE:
      CloseMenu();
      break;
    case VK_LEFT:
      if (InSubMenuColumn()) SetSubItemHot(-1);
      break;
    case VK_UP:
      if (InSubMenuColumn()) SelectPreviousSubItem();
      else SelectPreviousItem();
      break;
    case VK_RIGHT:
      // The first press selects an item; from there a press enters the right column or moves on
      // within it.
      if (FItemHot < 0) SelectNextItem();
      else SelectNextSubItem();
      break;
    case VK_DOWN:
      if (InSubMenuColumn()) SelectNextSubItem();
      else SelectNextItem();
      break;
    case VK_SHIFT:
      break;
    default:
      if (FShortCutItemHintShowing || FShortCutSubMenuItemHintShowing) {
        // Keys without a tip character give 0 and are ignored, so they neither beep nor end the
        // tips.
        if (const Char c = KeyTipCharOf(Key)) TypeKeyTipChar(c);
      }
      break;
  }
}

void TAdvPreviewMenuPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!FAdvPreviewMenu) return;
  if (FInternalClick) {
    // The panel's own synthesised press only makes the sub-item under it hot.
    const Integer j = SubItemAtPos(X, Y);
    if (j >= 0) SetSubItemHot(j);
    FInternalClick = false;
    return;
  }
  const Integer i = ItemAtPos(X, Y);
  const Integer j = SubItemAtPos(X, Y);
  auto* subs = GetSubItems();
  // SubItemAtPos returns -1 when there is no list, so subs is read only when it exists.
  const bool onEnabledSub = j >= 0 && subs->GetItem(j)->Enabled();
  if (Button == mbLeft) {
    if (i >= 0 && FAdvPreviewMenu->MenuItems()->GetItem(i)->Enabled()) {
      // A press only marks the row; the click comes in MouseUp. This gives the row its pressed
      // look and lets the user drag to another one first.
      FItemDown = i;
      DrawItem(i);
    } else if (onEnabledSub) {
      FSubMenuItemDown = j;
      DrawSubItem(j);
    }
  }
  const bool onUp = InRect(GetScrollUpRect(), X, Y), onDown = InRect(GetScrollDownRect(), X, Y);
  if (Button == mbLeft) {
    // Remembered so that a strip scrolls only when the button goes down and up on it.
    FScrollUpDown = onUp;
    FScrollDownDown = onDown;
  }
  if (FIgnoreMouseDown) {
    FIgnoreMouseDown = false;
    return;
  }
  // The application button's area on the top frame: a press there closes.
  if (X >= 0 && X < 55 && Y >= 1 && Y < 24) {
    CloseMenu();
    return;
  }
  // A press on an empty or disabled spot drops the hot item and brings the menu's own list back to
  // the right.
  if (i < 0 && !onEnabledSub && !onUp && !onDown) {
    SetItemHot(-1, true);
    SetSubMenuItem(-1);
  }
}

void TAdvPreviewMenuPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!FAdvPreviewMenu) return;
  const Integer i = ItemAtPos(X, Y);
  // The two parts of a split item light up on their own.
  auto* splitItem = i >= 0 ? FAdvPreviewMenu->MenuItems()->GetItem(i) : nullptr;
  if (splitItem && splitItem->HasSubItems() && splitItem->CanSelect() && splitItem->Enabled()) {
    // Exactly one of the two flags is set while the pointer is on a split item. PaintItem gives
    // that part the full hot face and the other the pale one.
    if (InRect(GetItemDropDownRect(i), X, Y)) {
      if (!FDropDownPartHot) {
        FButtonPartHot = false;
        FDropDownPartHot = true;
        DrawItem(i);
      }
    } else if (!FButtonPartHot || (FDropDownPartHot && !FShortCutItemHintShowing)) {
      FButtonPartHot = true;
      FDropDownPartHot = false;
      DrawItem(i);
    }
  } else if (FButtonPartHot || FDropDownPartHot) {
    FButtonPartHot = FDropDownPartHot = false;
    if (i >= 0) DrawItem(i);
  }
  if (i >= 0 && i != FItemHot) {
    auto* it = FAdvPreviewMenu->MenuItems()->GetItem(i);
    if (it->Enabled()) {
      // With the left button held, the pressed mark follows the pointer, so releasing it clicks
      // the item the pointer has been dragged to.
      if (FItemDown >= 0 && Shift.Contains(ssLeft)) FItemDown = i;
      SetItemHot(i, true);
      // The pointer is back in the left column, so no row on the right stays hot.
      SetSubItemHot(-1);
    }
    FOfficeHint->Assign(it->OfficeHint());
    // Ends the hint of the row just left, so the next one shows the text assigned here. Disabled
    // items give their hint too.
    Application->CancelHint();
  }
  const Integer j = SubItemAtPos(X, Y);
  if (j != FSubMenuItemHot) {
    auto* subs = GetSubItems();
    if (j >= 0 && Shift.Contains(ssLeft) && subs->GetItem(j)->Enabled()) FSubMenuItemDown = j;
    SetSubItemHot(j);
    if (j >= 0) {
      FOfficeHint->Assign(subs->GetItem(j)->OfficeHint());
      Application->CancelHint();
    }
  }
  // Between rows there is nothing to describe, and an emptied hint keeps the last row's text from
  // being shown there.
  if (FItemHot < 0 && FSubMenuItemHot < 0 && !FOfficeHint->IsEmpty()) {
    const TAdvHintInfo empty;
    FOfficeHint->Assign(&empty);
  }
}

void TAdvPreviewMenuPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FAdvPreviewMenu) return;
  if (FInternalClick) {
    FInternalClick = false;
    return;
  }
  if (FItemDown >= 0) {
    const Integer i = FItemDown;
    auto* it = FAdvPreviewMenu->MenuItems()->GetItem(i);
    // A release on the arrow part of a split item leaves the menu open, with the sub-items in
    // view, and does not count as a click on the item.
    const bool clicks = !(it->HasSubItems() && it->CanSelect() && InRect(GetItemDropDownRect(i), X, Y));
    // Cleared before the click: ClickItem closes the menu and runs handlers, and a mark still set
    // would make a later release click again.
    FItemDown = -1;
    DrawItem(i);
    if (clicks) ClickItem(i);
  } else if (FSubMenuItemDown >= 0) {
    const Integer j = FSubMenuItemDown;
    FSubMenuItemDown = -1;
    DrawSubItem(j);
    ClickSubItem(j);
  }
  if (FScrollUpDown && InRect(GetScrollUpRect(), X, Y)) ScrollSubMenuUp();
  else if (FScrollDownDown && InRect(GetScrollDownRect(), X, Y)) ScrollSubMenuDown();
  FScrollUpDown = FScrollDownDown = false;
}

void TAdvPreviewMenuPanel::WndProc(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks for arrows, Tab and characters, which a dialog would otherwise use to move between
    // controls before KeyDown sees them.
    Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    return;
  }
  // While tips are showing, KeyDown treats letters as tip characters. Handling the same key here
  // as an access key would act on it twice.
  if (Message.Msg == WM_CHAR && !FShortCutItemHintShowing && !FShortCutSubMenuItemHintShowing) {
    if (DialogChar(static_cast<Char>(Message.WParam))) return;
  }
  TCustomControl::WndProc(Message);
  // With a popup open the pointer is expected to leave the panel for it, and the hot row has to
  // stay, since ShowSubMenuPopup and PopupMouseMove compare against it.
  if (Message.Msg == CM_MOUSELEAVE && FAdvPreviewMenu && !FShowingPopupMenu) {
    // Leaving the panel drops the pointer's highlight; an item whose
    // sub-items show keeps it, so the column stays readable.
    FButtonPartHot = FDropDownPartHot = false;
    FItemDown = -1;
    if (FItemHot >= 0 && FItemHot < FAdvPreviewMenu->MenuItems()->Count() &&
        !FAdvPreviewMenu->MenuItems()->GetItem(FItemHot)->HasSubItems())
      SetItemHot(-1);
    FSubMenuItemDown = -1;
    SetSubItemHot(-1);
  }
}

// ---- Painting ---------------------------------------------------------------------------------------

namespace {
void DrawLine(TCanvas* C, TColor Colour, Integer X1, Integer Y1, Integer X2, Integer Y2);
}

void TAdvPreviewMenuPanel::MeasureKeyTip(TCanvas* C, const String& Text, Integer& Height, Integer& Width) {
  // Empty text leaves Height and Width untouched, so callers set them to 0 first. Height comes
  // before Width in the parameters, and both are integers, so a swap would go unnoticed by the
  // compiler.
  if (Text.empty()) return;
  C->Font()->Assign(Font());
  RECT o{0, 0, 1000, 100}, r{0, 0, 1000, 100};
  DrawText(C->Handle(), u"O", 1, &o, DT_CALCRECT | DT_SINGLELINE);
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
  Height = (r.bottom - r.top) + 8;
  // A tip is never narrower than one showing an "O": text 4 wide with an "O" of 9 gives max(4, 9)
  // + 6 = 15.
  Width = std::max(r.right - r.left, o.right - o.left) + 6;
}

void TAdvPreviewMenuPanel::DrawKeyTip(TCanvas* C, const String& Text, Integer X, Integer Y) {
  if (Text.empty()) return;
  Integer w = 0, h = 0;
  MeasureKeyTip(C, Text, h, w);
  const TRect R{X, Y, X + w, Y + h};
  // The gradient ends in the assigned styler's button colour (not the
  // internal styler's).
  auto* linked = FAdvPreviewMenu ? FAdvPreviewMenu->Styler() : nullptr;
  const TColor to = linked ? linked->ButtonAppearance()->Color() : TColor(0x00C0C0C0);
  FillStepGradientRect(C, clWhite, to, false, R, 32);
  C->Font()->Assign(Font());
  C->Font()->SetColor(clBlack);
  // The clear brush lets the text sit on the gradient, and it must still be set for RoundRect
  // below, which would otherwise fill the tip and cover the text. The solid brush is restored for
  // later drawing.
  C->Brush()->SetStyle(bsClear);
  RECT tr{R.Left, R.Top, R.Right, R.Bottom};
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &tr,
           DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  C->Pen()->SetColor(TColor(0x00808080));
  C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 3, 3);
  C->Brush()->SetStyle(bsSolid);
  // A shadow in three ever lighter shades, one pixel further out each time, below and to the right
  // of the box. It is drawn outside R, so a tip takes a little more room than MeasureKeyTip
  // reports.
  DrawLine(C, TColor(0x00A69688), R.Left + 6, R.Bottom, R.Right + 1, R.Bottom);
  DrawLine(C, TColor(0x00A69688), R.Right, R.Top + 6, R.Right, R.Bottom + 1);
  DrawLine(C, TColor(0x00C0BDB8), R.Left + 6, R.Bottom + 1, R.Right + 1, R.Bottom + 1);
  DrawLine(C, TColor(0x00C0BDB8), R.Right + 1, R.Top + 6, R.Right + 1, R.Bottom + 2);
  C->SetPixels(R.Left + 5, R.Bottom, TColor(0x00C0BDB8));
  C->SetPixels(R.Right, R.Top + 5, TColor(0x00C0BDB8));
  DrawLine(C, TColor(0x00D6D6D3), R.Left + 6, R.Bottom + 2, R.Right + 2, R.Bottom + 2);
  DrawLine(C, TColor(0x00D6D6D3), R.Right + 2, R.Top + 6, R.Right + 2, R.Bottom + 2);
  for (const TPoint& p : {Point(R.Left + 4, R.Bottom), Point(R.Left + 5, R.Bottom + 1), Point(R.Left + 4, R.Bottom + 1),
                          Point(R.Right, R.Top + 4), Point(R.Right + 1, R.Top + 5), Point(R.Right + 1, R.Top + 4)})
    C->SetPixels(p.X, p.Y, TColor(0x00D6D6D3));
}

namespace {

// One face colour set of the row appearance.
struct TRowFace {
  // FaceOf fills this structure by position, so the order of the fields must match its lists. The
  // colours share one type, and a mix-up would compile without complaint.
  TColor Color, ColorTo, ColorMirror, ColorMirrorTo, Border;
  TGDIPGradient Gradient, GradientMirror;
  TColor Text;
};

enum TRowState : Byte { rsNormal, rsChecked, rsHot, rsDown, rsDisabled };

TRowFace FaceOf(const TSelectionAppearance* A, TRowState State) {
  switch (State) {
    case rsChecked:
      return {A->ColorChecked(), A->ColorCheckedTo(), A->ColorMirrorChecked(), A->ColorMirrorCheckedTo(),
              A->BorderColorChecked(), A->GradientChecked(), A->GradientMirrorChecked(), A->TextColorChecked()};
    case rsHot:
      return {A->ColorHot(), A->ColorHotTo(), A->ColorMirrorHot(), A->ColorMirrorHotTo(), A->BorderColorHot(),
              A->GradientHot(), A->GradientMirrorHot(), A->TextColorHot()};
    case rsDown:
      return {A->ColorDown(), A->ColorDownTo(), A->ColorMirrorDown(), A->ColorMirrorDownTo(), A->BorderColorDown(),
              A->GradientDown(), A->GradientMirrorDown(), A->TextColorDown()};
    case rsDisabled:
      return {A->ColorDisabled(), A->ColorDisabledTo(), A->ColorMirrorDisabled(), A->ColorMirrorDisabledTo(),
              A->BorderColorDisabled(), A->GradientDisabled(), A->GradientMirrorDisabled(), A->TextColorDisabled()};
    default:
      return {A->Color(), A->ColorTo(), A->ColorMirror(), A->ColorMirrorTo(), A->BorderColor(), A->Gradient(),
              A->GradientMirror(), A->TextColor()};
  }
}

// A split item's faces at half strength towards white.
TRowFace Blended(TRowFace F) {
  // clNone means "do not paint" and is left alone; blending it would turn a transparent face into
  // a coloured one.
  for (TColor* c : {&F.Color, &F.ColorTo, &F.ColorMirror, &F.ColorMirrorTo})
    if (*c != clNone) *c = BlendColors(*c, clWhite, 50);
  return F;
}

// A face whose ColorTo is clNone is a plain box in Color; one with no Color
// is not painted, so the column shows through.
void PaintFace(TCanvas* C, const TRect& R, const TRowFace& F, TButtonPosition Position, bool Rounded) {
  if (F.ColorTo != clNone && F.Color != clNone) {
    PaintMenuFace(C, R, F.Color, Position, Rounded, true, nullptr, F.ColorTo, F.ColorMirror, F.ColorMirrorTo,
                  F.Border, F.Gradient, F.GradientMirror);
  } else if (F.Color != clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(F.Color);
    C->Pen()->SetColor(F.Color);
    C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  }
}

// The picture an entry shows: Picture, or DisabledPicture while disabled.
TGDIPPicture* EntryPicture(TGDIPPicture* Picture, TGDIPPicture* Disabled, bool Enabled) {
  // A disabled entry without a picture for that state falls back to the normal one. Null tells the
  // caller to try the image list.
  if (!Enabled && Disabled && !Disabled->Empty()) return Disabled;
  if (Picture && !Picture->Empty()) return Picture;
  return nullptr;
}

TSize PictureExtent(TGDIPPicture* P) {
  if (!P) return {0, 0};
  // The picture may not know its size yet, in which case it is asked to determine it first.
  if (P->Width() <= 0 || P->Height() <= 0) P->GetImageSizes();
  return {P->Width(), P->Height()};
}

void DrawLine(TCanvas* C, TColor Colour, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  C->Pen()->SetColor(Colour);
  // LineTo leaves out its end point, so the callers pass an end one pixel past the last one they
  // want drawn.
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

}  // namespace

void TAdvPreviewMenuPanel::Paint() {
  auto* m = FAdvPreviewMenu;
  if (!m) return;
  auto* s = m->CurrentStyler();
  auto* C = Canvas();
  const TRect client{0, 0, Width(), Height()};
  auto* F = s->FrameAppearance();
  const bool scenic = GetScenicRibbonFlag();
  const Integer t = m->GetTopFrameHeight(), b = m->GetButtonFrameHeight();
  C->Brush()->SetStyle(bsSolid);
  // Painted from back to front: the whole area, the top and bottom bands, the outlines, the two
  // columns, the items and finally the right column's rows. Each step covers parts of the one
  // before, so the order cannot be changed freely.
  C->Brush()->SetColor(F->Color());
  C->FillRect(client);
  const TRect top{0, 0, client.Right, t};
  PaintMenuFace(C, top, F->Color(), bpStandalone, false, true, nullptr, F->ColorTo(), F->ColorMirror(),
                F->ColorMirrorTo(), clNone, F->Gradient(), F->GradientMirror());
  const TRect bottom{0, client.Bottom - b, client.Right, client.Bottom};
  // In the scenic look the bottom band takes ColorTo for its lower half too, so it does not break
  // into a second gradient.
  if (scenic)
    PaintMenuFace(C, bottom, F->Color(), bpStandalone, false, true, nullptr, F->ColorTo(), F->ColorTo(),
                  F->ColorTo(), clNone, F->Gradient(), F->GradientMirror());
  else
    PaintMenuFace(C, bottom, F->Color(), bpStandalone, false, true, nullptr, F->ColorTo(), F->ColorMirror(),
                  F->ColorMirrorTo(), clNone, F->Gradient(), F->GradientMirror());
  // The outlines need a clear brush, as a solid one would fill the rectangles and wipe out the
  // bands.
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(F->BorderColor());
  if (scenic) C->Rectangle(client.Left, client.Top, client.Right, client.Bottom);
  else C->RoundRect(client.Left, client.Top, client.Right, client.Bottom, 5, 5);
  C->Pen()->SetColor(BlendColors(F->Color(), clWhite, 50));
  if (scenic) C->Rectangle(client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1);
  else C->RoundRect(client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1, 5, 5);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(s->LeftFrameColor);
  C->FillRect(FLeftFrameRect);
  // The colour depends on whose list is shown. ScrollSubMenuTo fills its bitmap by the same rule,
  // so the column does not change colour during a slide.
  C->Brush()->SetColor(FSubMenuItem < 0 ? s->RightFrameColor : s->LeftFrameColor);
  C->FillRect(TRect{FRightFrameRect.Left + 1, FRightFrameRect.Top + 1, FRightFrameRect.Right - 1,
                    FRightFrameRect.Bottom - 1});
  const TRect G{FLeftFrameRect.Left, FLeftFrameRect.Top, FRightFrameRect.Right, FRightFrameRect.Bottom};
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(BlendColors(F->Color(), clWhite, 50));
  C->Rectangle(G.Left, G.Top - 2, G.Right - 1, G.Bottom + 2);
  C->Rectangle(G.Left, G.Top, G.Right, G.Bottom);
  if (!scenic) DrawLine(C, BlendColors(F->Color(), clWhite, 50), G.Left - 2, G.Top - 3, G.Right + 2, G.Top - 3);
  C->Pen()->SetColor(F->BorderColor());
  C->Rectangle(G.Left - 1, G.Top - 1, G.Right + 1, G.Bottom + 1);
  C->Brush()->SetStyle(bsSolid);
  DrawLine(C, TColor(0x00C0C0C0), FLeftFrameRect.Right, FLeftFrameRect.Top, FLeftFrameRect.Right,
           FLeftFrameRect.Bottom);
  if (scenic) {
    DrawScenicMenuButton(C, m);
    if (m->FMenuDefaultShape) DrawDefaultMenuShape(C, MakeGPRectF(0, 5, 56, 19), m->FMenuShapeColor);
  }
  // The handler draws after the frame is complete, so its output on the top band is not painted
  // over by it.
  if (m->OnDrawButtonFrameTop) m->OnDrawButtonFrameTop(m, C, top);
  for (Integer i = 0; i < m->MenuItems()->Count(); ++i) PaintItem(C, i);
  DrawSubMenu(C);
}

void TAdvPreviewMenuPanel::DrawScenicMenuButton(TCanvas* C, TAdvPreviewMenu* M) {
  // The application button's copy on the top band, in its pressed look.
  shapebutton::DrawRectShape(C, MakeGPRectF(0, 1, 55, 23), M->FMenuButtonBorderColor, M->FMenuButtonInnerBorderColor,
                             M->FMenuButtonColor, M->FMenuButtonColorTo, M->FMenuButtonColorMirror,
                             M->FMenuButtonColorMirrorTo, 0);
  if (GetGlassFlag() && !M->MenuText().empty()) {
    TRect bounds{};
    DrawMenuButtonCaption(C, nullptr, 2, bounds, M->AntiAlias(), true, true, M->MenuFont(), u"", M->MenuText(),
                          TRect{0, 1, 55, 24});
  }
}

void TAdvPreviewMenuPanel::PaintItem(TCanvas* C, Integer Index) {
  auto* m = FAdvPreviewMenu;
  if (!m || Index < 0 || Index >= m->MenuItems()->Count()) return;
  auto* it = m->MenuItems()->GetItem(Index);
  TRect r = GetItemRect(Index);
  if (r.Left == -1) return;
  auto* s = m->CurrentStyler();
  auto* A = s->MenuItemAppearance();
  const bool split = it->HasSubItems() && it->CanSelect();
  if (it->Separator()) {
    DrawLine(C, TColor(0x00C5C5C5), r.Left + (r.Right - r.Left) / 3, r.Bottom - 1, r.Right, r.Bottom - 1);
    // The row gives up its last pixel to the separator, because the face painted next would cover
    // the line. The line starts a third of the way in: for a row from 5 to 153 it runs from 54.
    r.Bottom -= 1;
  }
  // The two parts share one pixel column, so their borders fall on each other and do not form a
  // double line.
  const TRect main = split ? TRect{r.Left, r.Top, r.Right - 23, r.Bottom} : r;
  const TRect drop{r.Right - 24, r.Top, r.Right, r.Bottom};
  TRowState state = rsNormal;
  // Disabled overrules the rest, followed by pressed, hot and checked. The hot item that was also
  // clicked last shows the pressed face.
  if (!it->Enabled()) state = rsDisabled;
  else if (Index == FItemDown || (Index == FItemHot && FItemHot == FItemIndex)) state = rsDown;
  else if (Index == FItemHot) state = rsHot;
  else if (Index == FItemIndex) state = rsChecked;
  const TRowFace full = FaceOf(A, state);
  const TRowFace half = split ? Blended(full) : full;
  const TButtonPosition mainPlace = split ? bpLeft : bpStandalone;
  if (state == rsDisabled) {
    PaintFace(C, main, full, mainPlace, A->Rounded());
    if (split) PaintFace(C, drop, full, bpRight, A->Rounded());
  } else {
    // Applies to split items: the part under the pointer gets the full hot face and the other the
    // pale one. For a normal row the arrow part keeps the unblended normal face.
    const bool mainFull = (state == rsHot || state == rsDown) && FButtonPartHot;
    const bool dropFull = (state == rsHot || state == rsDown) && FDropDownPartHot;
    PaintFace(C, main, mainFull ? FaceOf(A, rsHot) : half, mainPlace, A->Rounded());
    if (split) {
      PaintFace(C, drop, dropFull ? FaceOf(A, rsHot) : (state == rsNormal ? full : half), bpRight, A->Rounded());
      if (full.Border != clNone && full.ColorTo != clNone)
        DrawLine(C, full.Border, drop.Left, drop.Top, drop.Left, drop.Bottom);
    }
  }
  // A handler takes over the content of the row. The face and the separator are already drawn,
  // while the image, caption, arrow and key tips are left to the handler.
  if (m->OnMenuDrawItem) {
    m->OnMenuDrawItem(m, C, Index, r);
    return;
  }
  TRect text{r.Left + m->MenuSpacing(), r.Top, r.Right - m->MenuSpacing(), r.Bottom};
  if (TGDIPPicture* pic = EntryPicture(it->Picture(), it->DisabledPicture(), it->Enabled())) {
    const TSize ps = PictureExtent(pic);
    C->Draw(text.Left, r.Top + (r.Bottom - r.Top - ps.cy) / 2, pic);
    text.Left += ps.cx + FImageSpace;
  } else if (m->MenuImages() && it->ImageIndex() >= 0) {
    TCustomImageList* list = (!it->Enabled() && m->MenuDisabledImages()) ? m->MenuDisabledImages() : m->MenuImages();
    list->Draw(C, text.Left, r.Top + (r.Bottom - r.Top - list->Height()) / 2, it->ImageIndex(),
               it->Enabled() || m->MenuDisabledImages() != nullptr);
    text.Left += m->MenuImages()->Width() + FImageSpace;
  }
  // A local copy takes the state's text colour; changing the styler's font would recolour every
  // row drawn with it.
  TFont font;
  font.Assign(A->Font());
  font.SetColor(full.Text);
  TRect bounds{};
  DrawMenuText(C, 0, 1, bounds, m->AntiAlias(), true, true, &font, it->WideCaption(), it->Caption(), text,
               DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (it->HasSubItems()) DrawMenuArrow(C, r.Right - 15, r.Top + (r.Bottom - r.Top - 6) / 2, full.Text, 6);
  if (FShortCutItemHintShowing) {
    if (it->FShortCutHintShowing) DrawItemKeyTip(C, it->KeyTipText(), r, false);
    if (it->FShortCutSubItemHintShowing) DrawItemKeyTip(C, it->ShortCutSubItemsHint(), r, true);
  }
}

void TAdvPreviewMenuPanel::DrawItemKeyTip(TCanvas* C, const String& Text, const TRect& R, bool SubItems) {
  auto* m = FAdvPreviewMenu;
  Integer w = 0, h = 0;
  MeasureKeyTip(C, Text, h, w);
  // The tip for the sub-items stands at the right, near the arrow, and the item's own at the left,
  // so a split item can show both.
  if (SubItems) DrawKeyTip(C, Text, R.Right - w - 3, R.Bottom - m->MenuSpacing() - h);
  else DrawKeyTip(C, Text, R.Left + 2 * m->MenuSpacing() + 4, R.Bottom - m->MenuSpacing() - h + 2);
}

void TAdvPreviewMenuPanel::DrawSubMenu(TCanvas* C) {
  auto* m = FAdvPreviewMenu;
  auto* s = m->CurrentStyler();
  auto* A = s->MenuItemAppearance();
  auto* F = s->FrameAppearance();
  auto* items = GetSubItems();
  if (!items) return;
  auto* owner = FSubMenuItem < 0 ? nullptr : m->MenuItems()->GetItem(FSubMenuItem);
  const String caption = owner ? (owner->SubMenuCaption().empty() ? owner->WideSubMenuCaption()
                                                                   : owner->SubMenuCaption())
                               : (m->SubMenuCaption().empty() ? m->WideSubMenuCaption() : m->SubMenuCaption());
  const Integer spacing = owner ? owner->SubMenuItemSpacing() : m->SubMenuItemSpacing();
  if (owner) {
    // An item's sub-menu stands out with a soft shadow at its right and bottom.
    const TRect in{FRightFrameRect.Left + 1, FRightFrameRect.Top + 1, FRightFrameRect.Right - 1,
                   FRightFrameRect.Bottom - 1};
    // The visible box ends 4 pixels short of the column at the right and bottom. The border runs
    // along that edge, with shades that grow lighter towards the outside in the space left. Row
    // and caption rectangles are narrowed by the same 4 pixels.
    const Integer l = in.Left, t = in.Top, r = in.Right - 4, b = in.Bottom - 4;
    const TColor sb = s->RightFrameBorderColor;
    DrawLine(C, F->BorderColor(), r, t + 1, r, b);
    DrawLine(C, F->BorderColor(), l + 1, b, r, b);
    DrawLine(C, sb, r + 1, t + 3, r + 1, b + 2);
    DrawLine(C, sb, l + 3, b + 1, r + 2, b + 1);
    C->SetPixels(r, b, sb);
    DrawLine(C, BlendColors(sb, clWhite, 70), r + 2, t + 4, r + 2, b + 2);
    DrawLine(C, BlendColors(sb, clWhite, 70), l + 4, b + 2, r + 3, b + 2);
    DrawLine(C, BlendColors(sb, clWhite, 50), r + 3, t + 5, r + 3, b + 1);
    DrawLine(C, BlendColors(sb, clWhite, 50), l + 5, b + 3, r + 2, b + 3);
  }
  if (!caption.empty()) {
    const TRect cr = GetSubMenuCaptionRect();
    if (owner) {
      C->Brush()->SetColor(F->CaptionBackground());
      C->FillRect(cr);
    }
    C->Font()->Assign(A->SubMenuCaptionFont());
    C->Font()->SetColor(A->TextColor());
    C->Brush()->SetStyle(bsClear);
    RECT tr{cr.Left + spacing, cr.Top, cr.Right, cr.Bottom - 3};
    DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(caption.c_str()), Integer(caption.size()), &tr,
             DT_SINGLELINE | DT_VCENTER);
    C->Brush()->SetStyle(bsSolid);
    DrawLine(C, TColor(0x00C5C5C5), cr.Left, cr.Bottom - 2, cr.Right, cr.Bottom - 2);
    DrawLine(C, BlendColors(s->RightFrameColor, clWhite, 30), cr.Left, cr.Bottom - 1, cr.Right, cr.Bottom - 1);
    if (owner) {
      DrawLine(C, TColor(0x00C0C0C0), cr.Left + 1, cr.Top, cr.Right, cr.Top);
      DrawLine(C, TColor(0x00C0C0C0), FRightFrameRect.Left + 1, FRightFrameRect.Top + 2, FRightFrameRect.Left + 1,
               FRightFrameRect.Bottom - 5);
    }
  }
  for (Integer i = 0; i < items->Count(); ++i) PaintSubItem(C, i, spacing);
  // Drawn after the rows, as the strips lie over the edges of the first and last row shown. A
  // strip without a direction to go has an empty rectangle and is skipped.
  if (FSubMenuScroller.Visible()) {
    DrawScrollButton(C, GetScrollUpRect(), true, FScrollUpDown);
    DrawScrollButton(C, GetScrollDownRect(), false, FScrollDownDown);
  }
}

void TAdvPreviewMenuPanel::PaintSubItem(TCanvas* C, Integer Index, Integer Spacing) {
  auto* m = FAdvPreviewMenu;
  auto* items = GetSubItems();
  if (!m || !items || Index < 0 || Index >= items->Count()) return;
  auto* si = items->GetItem(Index);
  TRect q = GetSubItemRect(Index);
  // On a paged list the rows of other pages have no rectangle and end here, so the caller can
  // simply loop over the whole list.
  if (q.Left == -1 || !si->Visible()) return;
  auto* A = m->CurrentStyler()->MenuItemAppearance();
  if (si->Separator()) {
    DrawLine(C, TColor(0x00C5C5C5), q.Left + (q.Right - q.Left) / 3, q.Bottom - 1, q.Right, q.Bottom - 1);
    q.Bottom -= 1;
  }
  TRowState state = rsNormal;
  // Like the items, but without a checked state, since the last sub-item chosen is not marked.
  if (!si->Enabled()) state = rsDisabled;
  else if (Index == FSubMenuItemDown) state = rsDown;
  else if (Index == FSubMenuItemHot) state = rsHot;
  const TRowFace face = FaceOf(A, state);
  PaintFace(C, q, face, bpStandalone, A->Rounded());
  if (m->OnSubMenuDrawItem) {
    m->OnSubMenuDrawItem(m, C, Index, FSubMenuItem, q);
    return;
  }
  TRect area{q.Left + Spacing, q.Top + Spacing, q.Right - Spacing, q.Bottom - Spacing};
  if (TGDIPPicture* pic = EntryPicture(si->Picture(), si->DisabledPicture(), si->Enabled())) {
    const TSize ps = PictureExtent(pic);
    C->Draw(area.Left, q.Top + (q.Bottom - q.Top - ps.cy) / 2, pic);
    area.Left += ps.cx + FImageSpace;
  } else if (m->SubMenuImages() && si->ImageIndex() >= 0) {
    TCustomImageList* list =
        (!si->Enabled() && m->SubMenuDisabledImages()) ? m->SubMenuDisabledImages() : m->SubMenuImages();
    list->Draw(C, area.Left, q.Top + (q.Bottom - q.Top - list->Height()) / 2, si->ImageIndex(),
               si->Enabled() || m->SubMenuDisabledImages() != nullptr);
    area.Left += m->SubMenuImages()->Width() + FImageSpace;
  }
  // Decides the layout: with notes the title stands at the top of the row and the notes below it;
  // without them it is centred in the full height. WideNotes counts as notes too.
  const bool hasNotes =
      std::any_of(si->Notes().begin(), si->Notes().end(), [](const String& n) { return !n.empty(); }) ||
      !si->WideNotes().empty();
  TFont titleFont, noteFont;
  titleFont.Assign(A->SubItemTitleFont());
  titleFont.SetColor(face.Text);
  noteFont.Assign(A->SubItemFont());
  noteFont.SetColor(face.Text);
  TRect box{};
  const TRect titleArea{area.Left, hasNotes ? area.Top : q.Top, area.Right, hasNotes ? area.Bottom : q.Bottom};
  DrawMenuText(C, 0, hasNotes ? 0 : 1, box, m->AntiAlias(), true, true, &titleFont, si->WideTitle(), si->Title(),
               titleArea, DT_SINGLELINE | (hasNotes ? 0u : UINT(DT_VCENTER)));
  if (hasNotes) {
    // box still holds the extent of the title drawn above, and each later DrawMenuText call
    // replaces it. The height has to be used before the next call, as in the loop below.
    Integer y = area.Top + (box.Bottom - box.Top) + 2 * FLineSpace;
    bool anyLine = false;
    for (const String& line : si->Notes()) {
      if (line.empty()) continue;
      anyLine = true;
      DrawMenuText(C, 0, 0, box, m->AntiAlias(), true, true, &noteFont, u"", line, TRect{area.Left, y, area.Right, q.Bottom},
                   DT_SINGLELINE);
      y += (box.Bottom - box.Top) + FLineSpace;
    }
    // The wide notes are drawn only when Notes had no line with text, the same rule by which
    // MeasureSubMenu sized the row.
    if (!anyLine)
      DrawMenuText(C, 0, 0, box, m->AntiAlias(), true, true, &noteFont, si->WideNotes(), u"",
                   TRect{area.Left, y, area.Right, q.Bottom}, DT_WORDBREAK);
  }
  if (si->SubMenu()) DrawMenuArrow(C, q.Right - 20, q.Top + (q.Bottom - q.Top - 6) / 2, face.Text, 6);
  if (FShortCutSubMenuItemHintShowing && si->FShortCutHintShowing) {
    Integer w = 0, h = 0;
    MeasureKeyTip(C, si->KeyTipText(), h, w);
    DrawKeyTip(C, si->KeyTipText(), q.Left + 2 * m->MenuSpacing(), q.Bottom - m->MenuSpacing() - h);
  }
}

void TAdvPreviewMenuPanel::DrawScrollButton(TCanvas* C, const TRect& R, bool Up, bool Pressed) {
  if (R.Left == -1) return;
  auto* a = FAdvPreviewMenu->CurrentStyler()->ButtonAppearance();
  const TColor pen = Pressed ? a->BorderColorDown() : a->BorderColor();
  C->Pen()->SetColor(pen);
  C->Brush()->SetColor(Pressed ? a->ColorDown() : a->Color());
  C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, 1, 1);
  C->Pen()->SetColor(BlendColors(clBlack, pen, 50));
  const Integer cx = R.Left + (R.Right - R.Left) / 2;
  const Integer h = R.Bottom - R.Top;
  // Three lines form a small triangle. For the upward arrow half runs 0, 1, 2, which gives lines
  // of 1, 3 and 5 pixels from top to bottom; the downward one is the reverse.
  for (Integer k = 0; k < 3; ++k) {
    const Integer half = Up ? k : 2 - k;
    const Integer y = Up ? R.Top + h / 2 - 1 + k : R.Top + 1 + h / 2 - 2 + k;
    C->MoveTo(cx - half, y);
    C->LineTo(cx + half + 1, y);
  }
}
