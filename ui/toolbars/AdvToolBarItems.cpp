// The toolbar's items: the item base, the button model (down, group and check
// rules, glyphs, the menu-item and action links, joining a toolbar) and the
// separator.
#include "classlib/ActnList.h"
#include "classlib/Menus.h"
#include "ui/toolbars/AdvToolBar.h"

// Models the items that stand on a toolbar: buttons with their down, group and glyph rules, and
// separators. An item joins by SetAdvToolBar, which re-parents and registers it; the toolbar then
// passes its dock side down through SetPosition. Setters that affect a button's size end in
// Changed, which measures and repaints, while those that affect looks alone just invalidate.
// Buttons of one group keep in step by broadcasting CM_BUTTONPRESSED, also across the toolbar and
// its option popup. Values that depend on other properties are settled in Loaded.
String VersionNrToString(Integer Nr) {
  const Cardinal v = Cardinal(Nr);
  return IntToStr(Integer(v >> 24)) + u"." + IntToStr(Integer((v >> 16) & 0xFF)) + u"." +
         IntToStr(Integer((v >> 8) & 0xFF)) + u"." + IntToStr(Integer(v & 0xFF));
}

bool IsHorizontalAlign(TDockAlign A) { return A == daTop || A == daBottom; }

namespace {
bool BeingLoaded(const TComponent* C) { return C->ComponentState().Contains(csLoading); }
bool BeingDesigned(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }
bool BeingDestroyed(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }
}  // namespace

// ==== TAdvCustomToolBarControl ===================================================

TAdvCustomToolBarControl::TAdvCustomToolBarControl(TComponent* AOwner) : TGraphicControl(AOwner) {}

// Leaves the old toolbar before entering the new one. A null Value takes the item off its toolbar
// and its parent.
void TAdvCustomToolBarControl::SetAdvToolBar(TAdvCustomToolBar* Value) {
  if (Value == FAdvToolBar) return;
  if (FAdvToolBar) FAdvToolBar->UnregisterControl(this);
  SetParent(Value);
  // Re-parenting registers the item already; registering again only reorders.
  if (Value) Value->RegisterControl(this);
  // FAdvToolBar is expected to be set by the registration; if it is still null, the toolbar did
  // not take the item and the caller hears of it by exception.
  if (Value && !FAdvToolBar) throw Exception(u"AdvToolBar not set");
}

void TAdvCustomToolBarControl::SetPosition(TDockAlign Value) { FPosition = Value; }

// Turning it on measures at once; turning it off keeps the present size.
void TAdvCustomToolBarControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (Value) AdjustSize();
}

// ==== TAdvToolBarButtonDrawPosition ==============================================

void TAdvToolBarButtonDrawPosition::Assign(const TPersistent* Source) {
  if (auto* other = dynamic_cast<const TAdvToolBarButtonDrawPosition*>(Source)) {
    FEnabled = other->FEnabled;
    FTextX = other->FTextX;
    FTextY = other->FTextY;
    FImageX = other->FImageX;
    FImageY = other->FImageY;
  }
  // Any other source leaves the draw position as it is.
}

// ==== TAdvCustomToolBarButton ====================================================

TAdvCustomToolBarButton::TAdvCustomToolBarButton(TComponent* AOwner) : TAdvCustomToolBarControl(AOwner) {
  FGlyph = std::make_unique<TBitmap>();
  FGlyph->OnChange = [this](TObject*) { Changed(); };
  FGlyphHot = std::make_unique<TBitmap>();
  FGlyphDown = std::make_unique<TBitmap>();
  FGlyphDisabled = std::make_unique<TBitmap>();
  FGlyphChecked = std::make_unique<TBitmap>();
  FGlyphShade = std::make_unique<TBitmap>();
  FAppearance = std::make_unique<AdvToolBar::TButtonAppearance>();
  // Appearance and draw position do not alter the button's size, so they repaint without
  // measuring, unlike the glyph and the pictures.
  FAppearance->OnChange = [this](TObject*) { Invalidate(); };
  FPicture = std::make_unique<TPicture>();
  FPicture->OnChange = [this](TObject*) { Changed(); };
  FPictureDisabled = std::make_unique<TPicture>();
  FPictureDisabled->OnChange = [this](TObject*) { Changed(); };
  FOfficeHint = std::make_unique<TAdvHintInfo>();
  FDrawPosition = std::make_unique<TAdvToolBarButtonDrawPosition>();
  FDrawPosition->OnChange = [this](TObject*) { Invalidate(); };
  FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
  FAutoSize = true;
}

void TAdvCustomToolBarButton::AfterConstruction() {
  TAdvCustomToolBarControl::AfterConstruction();
  // Done after construction because a virtual call made in a C++ constructor does not reach the
  // overrides of derived classes.
  SetBounds(0, 0, 23, 22);
  SetParentFont(true);
  // Not while the owner is loading, so that a font read with the form is not replaced.
  if (BeingDesigned(this) && !(Owner() && BeingLoaded(static_cast<TComponent*>(Owner())))) Font()->SetName(u"Tahoma");
}

TAdvCustomToolBarButton::~TAdvCustomToolBarButton() {
  // The bitmaps' change events point here; they go before the control.
  FGlyph->OnChange = nullptr;
  FPicture->OnChange = nullptr;
  FPictureDisabled->OnChange = nullptr;
  FAppearance->OnChange = nullptr;
  FDrawPosition->OnChange = nullptr;
}

void TAdvCustomToolBarButton::Changed() {
  AdjustSize();
  Invalidate();
}

// Three rules apply in turn: a plain button without a group cannot be down, a check button follows
// Value freely, and a grouped button goes up by itself only with FAllowAllUp.
void TAdvCustomToolBarButton::SetDown(bool Value) {
  // The value is kept for Loaded because the rules below may refuse it too early: Down = true read
  // before the group index finds group 0 and turns into false.
  if (BeingLoaded(this)) FInitialDown = Value;
  if (FStyle == tasButton && FGroupIndex == 0) Value = false;
  if (FStyle == tasCheck) {
    FDown = Value;
    FState = Value ? absDown : absUp;
    Repaint();
    return;
  }
  if (Value == FDown) return;
  // The button that is down in such a group is released by another one going down, in
  // CMButtonPressed.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  if (Value) {
    if (FState == absUp) Invalidate();
    FState = absExclusive;
    // Sent after FDown is set, since the receivers ask this button for Down() and go up when it is
    // true.
    NotifyGroup();
  } else {
    FState = absUp;
    Repaint();
  }
}

void TAdvCustomToolBarButton::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // Tells the new group about this button: if it is down, another one that is down there goes up,
  // and the members take over its AllowAllUp.
  NotifyGroup();
}

void TAdvCustomToolBarButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  NotifyGroup();
}

// Group 0 means no group, and without a parent there is nobody to tell. A group can be split
// between the toolbar and its option popup, so the message goes to the parent first and then to
// the other place.
void TAdvCustomToolBarButton::NotifyGroup() {
  if (FGroupIndex == 0 || !Parent()) return;
  TMessage msg{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  Parent()->Broadcast(msg);
  TWinControl* second = nullptr;
  auto* parentToolBar = dynamic_cast<TAdvCustomToolBar*>(Parent());
  if (FAdvToolBar && !parentToolBar)
    second = FAdvToolBar;  // the button stands in the option popup
  else if (parentToolBar && parentToolBar->OptionWindowPanel())
    second = parentToolBar->OptionWindowPanel();
  else if (FAdvQuickAccessToolBar)
    second = FAdvQuickAccessToolBar;
  if (second && second != Parent()) {
    // A fresh message with a zero result, whatever the first round left in msg.
    TMessage again{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
    second->Broadcast(again);
  }
}

void TAdvCustomToolBarButton::CMButtonPressed(TMessage& Message) {
  if (Message.WParam != WPARAM(FGroupIndex)) return;
  // Glow and shape buttons of the same group send this too.
  IGroupButton* other = GroupButtonOf(Message.LParam);
  // The broadcast reaches the sender as well, which must not release itself.
  if (!other || other == static_cast<IGroupButton*>(this)) return;
  if (other->Down() && FDown) {
    // The fields are set directly because SetDown would refuse to release the button while
    // FAllowAllUp is off.
    FDown = false;
    FState = absUp;
    // The linked action is unchecked too, or it would still show as checked while its button is
    // up.
    if (auto* action = dynamic_cast<TCustomAction*>(Action())) action->SetChecked(false);
    Invalidate();
  }
  // Taken over even when nobody goes up, so the whole group ends with the setting of the button
  // that spoke last.
  FAllowAllUp = other->AllowAllUp();
}

void TAdvCustomToolBarButton::SetGlyph(const TBitmap* Value) {
  FGlyph->Assign(Value);
  // A disabled glyph that is already there is kept; the grey copy just fills the gap.
  if (FGlyphDisabled->Empty() && !FGlyph->Empty()) {
    // A grey copy: each pixel's mean, halved, over a floor of 96.
    TBitmap grey;
    grey.Assign(FGlyph.get());
    TCanvas* c = grey.Canvas();
    for (Integer y = 0; y < grey.Height(); ++y)
      for (Integer x = 0; x < grey.Width(); ++x) {
        // ColorToRGB turns system colours into real ones; red is in the lowest byte.
        const TColor col = ColorToRGB(c->Pixels(x, y));
        const Integer r = col & 0xFF, g = (col >> 8) & 0xFF, b = (col >> 16) & 0xFF;
        // The result lies between 96 and 223: black gives 0 / 2 + 96 = 96, white 255 / 2 + 96 =
        // 223, so the copy looks pale and low in contrast.
        const Integer l = ((r + g + b) / 3) / 2 + 96;
        c->SetPixels(x, y, TColor(l | (l << 8) | (l << 16)));
      }
    FGlyphDisabled->Assign(&grey);
  }
  Invalidate();
}

void TAdvCustomToolBarButton::SetPicture(const TPicture* Value) {
  FPicture->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBarButton::SetPictureDisabled(const TPicture* Value) {
  FPictureDisabled->Assign(Value);
  Invalidate();
}

void TAdvCustomToolBarButton::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // The shade belongs to the image, so a new index needs a new one.
  if (FShaded) BuildGlyphShade();
  Changed();
}

void TAdvCustomToolBarButton::SetShaded(bool Value) {
  if (FShaded == Value) return;
  FShaded = Value;
  // While loading, the image may not be known yet; Loaded builds the shade then.
  if (Value && !BeingLoaded(this)) BuildGlyphShade();
}

void TAdvCustomToolBarButton::SetCanRotate(bool Value) {
  if (FCanRotate == Value) return;
  FCanRotate = Value;
  Changed();
}

void TAdvCustomToolBarButton::SetGlyphPosition(TGlyphPosition Value) {
  if (FGlyphPosition == Value) return;
  FGlyphPosition = Value;
  Changed();
}

void TAdvCustomToolBarButton::SetDropDownButton(bool Value) {
  if (FDropDownButton == Value) return;
  FDropDownButton = Value;
  Changed();
}

void TAdvCustomToolBarButton::SetDropDownMenu(TPopupMenu* Value) {
  if (FDropDownMenu == Value) return;
  // The notifications follow the pointer, so that Notification can clear it when the menu is freed
  // first.
  if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
  FDropDownMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TAdvCustomToolBarButton::SetParentStyler(bool Value) {
  if (FParentStyler == Value) return;
  FParentStyler = Value;
  Invalidate();
}

void TAdvCustomToolBarButton::SetShowCaption(bool Value) {
  // Without a test for an equal value: setting the same one again still measures and repaints.
  FShowCaption = Value;
  Changed();
}

void TAdvCustomToolBarButton::SetRotateDirection(TRotateDirection Value) {
  if (FRotateDirection == Value) return;
  FRotateDirection = Value;
  Invalidate();
}

void TAdvCustomToolBarButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TAdvCustomToolBarButton::SetPosition(TDockAlign Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  // The side decides how the button lies, so it is measured again, which the base class leaves
  // out.
  Changed();
}

Integer TAdvCustomToolBarButton::Index() const {
  // -1 stands for a button without a toolbar.
  return FAdvToolBar ? FAdvToolBar->IndexOfToolBarControl(this) : -1;
}

void TAdvCustomToolBarButton::SetHot(bool Value) {
  const bool old = FPropHot;
  // A button that is pressed or down does not become hot. The field is set before HotStateChanged
  // so that the toolbar sees the new value.
  FPropHot = Value && FState == absUp;
  if (FAdvToolBar)
    FAdvToolBar->HotStateChanged(this);
  else if (!FAdvQuickAccessToolBar)
    FPropHot = false;
  if (old != FPropHot) Invalidate();
}

// Copies the item's properties through the setters, so their rules hold: a checked item does not
// put down a plain button of group 0. Null drops the link but keeps the copied values.
void TAdvCustomToolBarButton::AssignMenuItem(TMenuItem* Item) {
  if (Item) {
    if (Item != FMenuItem) Item->FreeNotification(this);
    SetCaption(Item->Caption());
    SetDown(Item->Checked());
    SetEnabled(Item->Enabled());
    SetHint(Item->Hint());
    // The qualified call runs this class's version even where a derived class overrides it.
    TAdvCustomToolBarButton::SetImageIndex(Item->ImageIndex());
    SetVisible(Item->Visible());
  } else if (FMenuItem) {
    FMenuItem->RemoveFreeNotification(this);
  }
  FMenuItem = Item;
}

Integer TAdvCustomToolBarButton::VisibleMenuItemCount() const {
  // The drop-down menu goes before the menu item. Just the direct children are counted, not those
  // of submenus.
  TMenuItem* root = FDropDownMenu ? FDropDownMenu->Items() : FMenuItem;
  if (!root) return 0;
  Integer n = 0;
  for (Integer i = 0; i < root->Count(); ++i)
    if (root->Items(i)->Visible()) ++n;
  return n;
}

void TAdvCustomToolBarButton::ClearMouseState() {
  FMouseDownInControl = false;
  FMouseInControl = false;
  FHot = false;
  FState = absUp;
  Invalidate();
}

void TAdvCustomToolBarButton::FireDropDown() {
  Invalidate();
  if (OnDropDown) OnDropDown(this);
}

void TAdvCustomToolBarButton::Click() {
  // The click handler may free the button, so the toolbar is told about the use only if the token
  // still holds.
  auto alive = AliveToken();
  // An open popup closes before the handler runs, so it is not left standing over whatever the
  // handler shows.
  if (FAdvToolBar) FAdvToolBar->HideOptionWindow();
  else if (auto* q = dynamic_cast<IToolBarQuickAccessToolBar*>(FAdvQuickAccessToolBar)) q->HideOverflowWindow();
  TAdvCustomToolBarControl::Click();
  if (!*alive) return;
  if (FAdvToolBar) {
    // The use is recorded before the layout, so positioning and the hidden controls can take it
    // into account.
    FAdvToolBar->ControlUsed(this);
    FAdvToolBar->PositionControls(false);
    FAdvToolBar->UpdateHiddenControls();
  }
}

void TAdvCustomToolBarButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TAdvCustomToolBarControl::ActionChange(Sender, CheckDefaults);
  if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
    if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(action->GroupIndex());
    SetImageIndex(action->ImageIndex());
  }
}

void TAdvCustomToolBarButton::SetParent(TWinControl* AParent) {
  TAdvCustomToolBarControl::SetParent(AParent);
  if (AParent && IsToolBarContainer(AParent)) {
    // The container stands on the toolbar the button then belongs to.
    for (TWinControl* p = AParent->Parent(); p; p = p->Parent())
      if (auto* tb = dynamic_cast<TAdvCustomToolBar*>(p)) {
        FAdvToolBar = tb;
        break;
      }
  }
}

void TAdvCustomToolBarButton::Loaded() {
  TAdvCustomToolBarControl::Loaded();
  // The group index and style are known by now, so the down state kept by SetDown gets its second
  // try.
  if (FInitialDown != FDown) SetDown(FInitialDown);
  if (FShaded) BuildGlyphShade();
  AdjustSize();
}

void TAdvCustomToolBarButton::Notification(TComponent* AComponent, TOperation Operation) {
  TAdvCustomToolBarControl::Notification(AComponent, Operation);
  if (Operation != opRemove || BeingDestroyed(this)) return;
  if (AComponent == FDropDownMenu) FDropDownMenu = nullptr;
  if (AComponent == FMenuItem) {
    // Cleared first, so that AssignMenuItem does not call into an item that is being destroyed.
    FMenuItem = nullptr;
    AssignMenuItem(nullptr);
  }
  // The index pointed into the image list that is going away.
  if (FAdvToolBar && AComponent == FAdvToolBar->Images()) FImageIndex = -1;
}

void TAdvCustomToolBarButton::CMTextChanged(TMessage& Message) {
  TAdvCustomToolBarControl::CMTextChanged(Message);
  Changed();
  // Typing a caption in the designer makes it show; while loading, the stored setting stands.
  if (BeingDesigned(this) && !BeingLoaded(this) && !Caption().empty()) FShowCaption = true;
}

// ==== TAdvToolBarSeparator =======================================================

TAdvToolBarSeparator::TAdvToolBarSeparator(TComponent* AOwner) : TAdvCustomToolBarControl(AOwner) {
  FAutoSize = true;
  FWidth = 10;
  FHeight = 22;
}

void TAdvToolBarSeparator::Assign(const TPersistent* Source) {
  // Takes over style and line colour but not the size, which follows from the toolbar. Other
  // sources are left to the base class.
  if (auto* other = dynamic_cast<const TAdvToolBarSeparator*>(Source)) {
    SetSeparatorStyle(other->SeparatorStyle());
    SetLineColor(other->LineColor());
    return;
  }
  TAdvCustomToolBarControl::Assign(Source);
}

void TAdvToolBarSeparator::SetSeparatorStyle(TAdvSeparatorStyle Value) {
  if (FSeparatorStyle == Value) return;
  FSeparatorStyle = Value;
  // A repaint is enough, as the separator measures the same in every style.
  Invalidate();
}

void TAdvToolBarSeparator::SetLineColor(TColor Value) {
  if (FLineColor == Value) return;
  FLineColor = Value;
  Invalidate();
}

// Ten pixels along the toolbar and the toolbar's thickness less 4 across it, the same 4 that
// GetDockedThickness adds: a toolbar 26 high gives a separator of 10 by 22. Without a toolbar the
// size across stays as it is.
void TAdvToolBarSeparator::AdjustSize() {
  if (!FAutoSize) return;
  if (IsHorizontalAlign(FPosition)) {
    Integer h = Height();
    if (FAdvToolBar) {
      h = FAdvToolBar->Height() - 4;
      // On a ribbon page the toolbar's height includes its caption, which the separator must not
      // cover.
      if (IsRibbonPage(FAdvToolBar->Parent())) h -= FAdvToolBar->CaptionHeight();
    }
    SetBounds(Left(), Top(), 10, h);
  } else {
    const Integer w = FAdvToolBar ? FAdvToolBar->Width() - 4 : Width();
    SetBounds(Left(), Top(), w, 10);
  }
}

void TAdvToolBarSeparator::Paint() {
  TAdvCustomToolBarControl::Paint();
  if (FSeparatorStyle == ssBlank) return;
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  TPoint a, b;
  if (IsHorizontalAlign(FPosition)) {
    // The line runs through the middle, 3 pixels short of either end: 10 by 22 gives x = 5, from y
    // = 3 to 19.
    const Integer x = r.Left + (r.Right - r.Left) / 2;
    a = Point(x, r.Top + 3);
    b = Point(x, r.Bottom - 3);
  } else {
    const Integer y = r.Top + (r.Bottom - r.Top) / 2;
    a = Point(r.Left + 3, y);
    b = Point(r.Right - 3, y);
  }
  c->Pen()->SetColor(FLineColor);
  c->MoveTo(a.X, a.Y);
  c->LineTo(b.X, b.Y);
  // A white line one pixel to the right and below makes the first one look engraved.
  c->Pen()->SetColor(TColor(0xFFFFFF));
  c->MoveTo(a.X + 1, a.Y + 1);
  c->LineTo(b.X + 1, b.Y + 1);
}
