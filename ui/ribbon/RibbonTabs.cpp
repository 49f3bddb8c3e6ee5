/*
 * Keeps the settings of a pager's tabs and the tab groups, each with a caption, a tab range and an
 * appearance of its own. A group's setters and changes inside its appearance both end in Notify,
 * and writing an unchanged value notifies nobody. The collection remembers its pager, through
 * which a group reaches the current styler.
 */
#include "ui/ribbon/RibbonTabs.h"

#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/styles/AdvToolBarStylers.h"

// ---- Tab settings ------------------------------------------------------------------

void TATBTabSettings::Assign(const TPersistent* Source) {
  // A null source or one of another class fails the cast and goes to the base class.
  if (auto* s = dynamic_cast<const TATBTabSettings*>(Source)) {
    SetLeftMargin(s->FLeftMargin);
    SetRightMargin(s->FRightMargin);
    SetHeight(s->FHeight);
    SetStartMargin(s->FStartMargin);
    SetEndMargin(s->FEndMargin);
    return;
  }
  TPersistent::Assign(Source);
}

bool TATBTabSettings::Glass() const { return GetGlassFlag(); }

// The flag is stored before the event fires, so a handler reading Glass gets the new value.
void TATBTabSettings::SetGlass(bool Value) {
  if (Value == GetGlassFlag()) return;
  SetGlassFlag(Value);
  if (OnGlassChange) OnGlassChange(this);
}

// ---- Tab groups --------------------------------------------------------------------

TTabGroupItem::TTabGroupItem(TCollection* Collection)
    : TCollectionItem(Collection), FGroupAppearance(std::make_unique<TGroupAppearance>()) {
  FGroupAppearance->OnChange = [this](TObject*) { Notify(); };
}

// The handler captures this, and the appearance outlives the destructor body, so it is detached
// first.
TTabGroupItem::~TTabGroupItem() { FGroupAppearance->OnChange = nullptr; }

void TTabGroupItem::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TTabGroupItem*>(Source)) {
    SetCaption(s->FCaption);
    SetImageIndex(s->FImageIndex);
    SetTabIndexStart(s->FTabIndexStart);
    SetTabIndexEnd(s->FTabIndexEnd);
    return;
  }
  TCollectionItem::Assign(Source);
}

#define TABGROUP_SETTER(Type, Name)                 \
  void TTabGroupItem::Set##Name(Type Value) {       \
    if (F##Name == Value) return;                   \
    F##Name = Value;                                \
    Notify();                                       \
  }
TABGROUP_SETTER(const String&, Caption)
TABGROUP_SETTER(const String&, WideCaption)
TABGROUP_SETTER(Integer, ImageIndex)
TABGROUP_SETTER(Integer, TabIndexStart)
TABGROUP_SETTER(Integer, TabIndexEnd)
TABGROUP_SETTER(bool, DefaultAppearance)
TABGROUP_SETTER(TAlignment, CaptionAlignment)
#undef TABGROUP_SETTER

void TTabGroupItem::SetCustomColor(TColor AColor) {
  SetDefaultAppearance(false);
  auto* groups = dynamic_cast<TTabGroups*>(Collection());
  TAdvToolBarPager* pager = groups ? groups->Pager() : nullptr;
  // Copied before the colours below, which it would otherwise overwrite; without a pager or styler
  // the item's present appearance is the base.
  if (pager && pager->CurrentToolBarStyler())
    FGroupAppearance->Assign(pager->CurrentToolBarStyler()->GroupAppearance());
  FGroupAppearance->SetBorderColor(AColor);
  // Without the scenic look only ColorMirrorTo takes AColor; with it all four face colours match,
  // so the face is flat.
  if (GetScenicRibbonFlag()) {
    FGroupAppearance->SetColor(AColor);
    FGroupAppearance->SetColorTo(AColor);
    FGroupAppearance->SetColorMirror(AColor);
  }
  FGroupAppearance->SetColorMirrorTo(AColor);
  TCustomTabAppearance* tab = FGroupAppearance->TabAppearance();
  tab->SetBorderColorSelectedHot(AColor);
  tab->SetBorderColorDown(AColor);
  tab->SetBorderColorSelected(AColor);
  tab->SetBorderColorHot(AColor);
}

TTabGroups::TTabGroups(TAdvToolBarPager* AOwner) : TCollection(ItemClassOf<TTabGroupItem>()), FOwner(AOwner) {}

TPersistent* TTabGroups::GetOwner() const { return FOwner; }
