/*
 * Builds and runs the ribbon: a caption band, a row of tabs and one visible page of toolbars below
 * them. The page list and the active index are the shared state; adding, removing, moving and
 * selecting pages all keep the two in step and then have the tabs fitted again. Colours come from
 * the current styler or, in the tones look, from appearances the pager fills itself, and a change
 * of either ends in a new layout and repaint. Geometry is computed on demand from the client area,
 * caption and tab settings, so resizing and mouse handling share the same rectangles. Hooks and
 * saved state start once the properties are loaded, and BeforeDestruction takes them down before
 * the owned children go.
 */
#include "ui/ribbon/AdvToolBarPager.h"

#include <algorithm>

#include "classlib/SysUtils.h"
#include "classlib/Forms.h"
#include "platform/Menus.h"
#include "platform/Metrics.h"
#include "platform/Resources.h"
#include "classlib/IniFiles.h"
#include "classlib/Registry.h"
#include "ui/foundation/menus/AdvMenus.h"
#include "ui/ribbon/AdvCompactWindow.h"
#include "ui/ribbon/AdvToolBarForm.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/ToolBarModule.h"
#include "ui/ribbon/RibbonPainting.h"

// ---- Page --------------------------------------------------------------------------

TAdvPage::TAdvPage(TComponent* AOwner)
    : TCustomControl(AOwner), FToolBarScroller(std::make_unique<TATBTabScroller>()) {
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  style.Exclude(csOpaque);
  SetControlStyle(style);
  SetDoubleBuffered(true);
  FOldWidth = Width();
}

TAdvPage::~TAdvPage() {
  // A page freed on its own leaves the pager's list, so the pager never
  // reads a freed page; its toolbars no longer count as listed.
  if (FIsClone) {
    // A clone going with its window: the page it stood for has no clone.
    if (FSelfClone && FSelfClone->FSelfClone == this) {
      FSelfClone->FSelfClone = nullptr;
      FSelfClone->FAutoPosition = FSelfClone->FOldAutoPosition;
    }
    FAdvToolBars.clear();
    // A clone ends here, so neither FreeClone nor the pager's RemoveAdvPage runs for it. The steps
    // below are for real pages, which stand in the pager's list.
    return;
  }
  // A page freed while its clone shows takes its toolbars back first.
  if (FSelfClone) FreeClone();
  FAdvToolBars.clear();
  // This has to come before RemoveAdvPage, which sets FAdvToolBarPager to null; in the other order
  // the test would fail and the hint would stay. When the pager goes first, its BeforeDestruction
  // has already cleared both pointers and this step is skipped.
  if (FShortCutHintWnd && FAdvToolBarPager) HideShortCutHint();
  if (FAdvToolBarPager) FAdvToolBarPager->RemoveAdvPage(this);
}

// The check runs before the inherited call, so a refused parent leaves the page where it was. Null
// passes, as it must for a page being taken off its parent.
void TAdvPage::SetParent(TWinControl* AParent) {
  if (AParent && (dynamic_cast<TAdvPage*>(AParent) || AParent->InheritsFrom(u"TAdvDockPanel") ||
                  AParent->InheritsFrom(u"TAdvCustomToolBar")))
    throw Exception(u"Invalid Parent");
  TCustomControl::SetParent(AParent);
}

// The field is not written here: RemoveAdvPage clears it and AddAdvPage sets it, together with the
// list. The old pager must let go first, or the page would stand in two lists. With null the page
// only leaves the list; neither step here changes its Parent.
void TAdvPage::SetAdvToolBarPager(TAdvToolBarPager* Value) {
  if (FAdvToolBarPager == Value) return;
  if (FAdvToolBarPager) FAdvToolBarPager->RemoveAdvPage(this);
  if (Value) Value->AddAdvPage(this);
}

// Hiding the tab does not change the active index: an active page stays active while its tab is
// gone. Popups of collapsed toolbars are closed, because the tab they belong to can no longer be
// seen.
void TAdvPage::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  if (!Value)
    for (TAdvCustomToolBar* tb : FAdvToolBars) tb->HideCompactWindow();
  if (FAdvToolBarPager) {
    FAdvToolBarPager->ResetTabScroller();
    FAdvToolBarPager->FitTabs();
    FAdvToolBarPager->Invalidate();
  }
}

void TAdvPage::CMTextChanged(TMessage& Message) {
  TCustomControl::CMTextChanged(Message);
  TabTextChanged();
}

void TAdvPage::SetWideCaption(const String& Value) {
  if (FWideCaption == Value) return;
  FWideCaption = Value;
  TabTextChanged();
}

// Both captions, the ordinary and the wide one, end up here. The cached tab layout is dropped
// before FitTabs, since a changed text changes the width the tab needs and with it the place of
// the tabs after it.
void TAdvPage::TabTextChanged() {
  if (FAdvToolBarPager) {
    FAdvToolBarPager->ResetTabLayout();
    FAdvToolBarPager->FitTabs();
    FAdvToolBarPager->ResetTabScroller();
    FAdvToolBarPager->Invalidate();
  }
  Invalidate();
}

void TAdvPage::SetTabEnabled(bool Value) {
  if (FTabEnabled == Value) return;
  FTabEnabled = Value;
  if (FAdvToolBarPager) FAdvToolBarPager->Invalidate();
}

// A value outside the list is ignored, not clamped. Value is the place the page has after the
// move, as MoveAdvPage takes the page out before it inserts it again.
void TAdvPage::SetPageIndex(Integer Value) {
  if (!FAdvToolBarPager || Value < 0 || Value >= FAdvToolBarPager->AdvPageCount()) return;
  FAdvToolBarPager->MoveAdvPage(PageIndex(), Value);
  FAdvToolBarPager->ArrangeTabs();
  FAdvToolBarPager->Invalidate();
  Invalidate();
}

// ---- Pager: creation ---------------------------------------------------------------

TAdvToolBarPager::TAdvToolBarPager(TComponent* AOwner)
    : TCustomControl(AOwner),
      FTabSettings(std::make_unique<TATBTabSettings>()),
      FTabScroller(std::make_unique<TATBTabScroller>()),
      FTabGroups(std::make_unique<TTabGroups>(this)),
      FCaption(std::make_unique<TAdvPageCaption>()),
      FHints(std::make_unique<TPagerHints>()),
      FPersistence(std::make_unique<TPersistence>(this)) {
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  style.Exclude(csOpaque);
  SetControlStyle(style);
  SetAlign(alTop);

  // The plain internal styler is the fallback once a set styler is cleared.
  FInternalToolBarStyler = CreateObject<TCustomAdvToolBarStyler>(this);
  FInternalToolBarStyler->SetName(u"InternalStyler");
  FInternalToolBarStyler->SetSubComponent(true);
  FInternalToolBarStyler->AddControl(this);

  // These handlers capture this. BeforeDestruction sets them to null again, so a late change in
  // one of the settings objects cannot start a layout in a pager that is being torn down.
  FTabSettings->OnChange = [this](TObject* s) { TabSettingsChanged(s); };
  FTabSettings->OnGlassChange = [this](TObject* s) { GlassChanged(s); };
  FCurrentTabSpacing = FTabSettings->Spacing();
  FCurrentTabLeftMargin = FTabSettings->LeftMargin();
  FCurrentTabRightMargin = FTabSettings->RightMargin();
  FTabGroups->OnChange = [this](TObject*) { Invalidate(); };
  FCaption->OnChange = [this](TObject*) {
    AlignPages();
    UpdateCaptionButtons(true);
    // The quick access toolbar re-places itself in the new caption.
    if (FQuickAccessToolBar) FQuickAccessToolBar->UpdateSize();
    Invalidate();
  };

  SetShowHint(false);
  SetTabStop(true);
  SetHeight(149);
  // Taken right after the default height is set, so it starts at 149. SetHideState falls back to
  // it when no positive height was remembered before hiding.
  FExpandedHeight = Height();

  // Until a styler is set the pager paints in the Office look of its own
  // Office styler; it does not register with it.
  FOfficeToolBarStyler = CreateObject<TAdvToolBarOfficeStyler>(this);
  FOfficeToolBarStyler->SetStyle(bsOffice2007Luna);
  FCurrentToolBarStyler = FOfficeToolBarStyler;

  // The option indicator's pictures are bitmaps of the program; drawn as
  // bitmaps their key colour (the bottom-left pixel) stays transparent.
  FIOptionPicture = std::make_unique<TGDIPPicture>();
  FIOptionPicture->LoadFromResourceName(HInstance, u"OPTIONIND_PIC");
  FIOptionDisabledPicture = std::make_unique<TGDIPPicture>();
  FIOptionDisabledPicture->LoadFromResourceName(HInstance, u"OPTIONIND_PICD");
  FIOptionPicture->OnChange = [this](TObject*) { PicturesChanged(); };
  FIOptionDisabledPicture->OnChange = [this](TObject*) { PicturesChanged(); };

  FHints->OnChange = [this](TObject* s) { HintsChanged(s); };
  // KeyHeld, TickSource and FormIsActive are stored as functions, so the source of keys, time and
  // activation can be replaced. GetKeyState sets the high bit of its signed 16-bit result while a
  // key is down, hence the test for a negative value.
  KeyHeld = [](Integer Key) { return GetKeyState(Key) < 0; };
  TickSource = [] { return GetTickCount(); };
  FormIsActive = [this] {
    TCustomForm* form = ParentForm();
    return form && form->HandleAllocated() && GetActiveWindow() == form->Handle();
  };
}

TAdvToolBarPager::~TAdvToolBarPager() = default;

void TAdvToolBarPager::PicturesChanged() {
  Invalidate();
  if (TAdvPage* page = ActivePage()) {
    page->Invalidate();
    for (Integer i = 0; i < page->ControlCount(); ++i)
      if (auto* tb = dynamic_cast<TAdvCustomToolBar*>(page->Controls(i))) tb->Invalidate();
  }
}

void TAdvToolBarPager::BeforeDestruction() {
  // The state is saved while everything still stands. A store that cannot
  // be written must not stop the teardown (it would leak the ribbon and
  // abort the program): the failure stays here.
  if (!ComponentState().Contains(csDesigning)) {
    try {
      SaveState();
    } catch (...) {
    }
  }
  // The form's window procedure and the thread's message hook go first: a
  // form that outlives its ribbon must not call into it.
  UnhookParentForm();
  RemoveMessageHook();
  // The floating ribbon holds the active page's toolbars: they go back first.
  if (FMinimizedRibbonWindow) {
    TMinimizedRibbonWindow* w = FMinimizedRibbonWindow;
    // The pointer was copied first, so FreeObject does not depend on what FreeFloatingRibbon
    // leaves in the member.
    FreeFloatingRibbon();
    FreeObject(w);
  }
  // Everything is let go before the inherited step frees the owned pages
  // and children, so no page removal runs page changes or events then.
  if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
    // Only a styler from outside is signed off here. The internal one was created with the pager
    // as its owner and goes with the owned components.
    FToolBarStyler->RemoveControl(this);
    FToolBarStyler->RemoveFreeNotification(this);
  }
  FToolBarStyler = nullptr;
  FCurrentToolBarStyler = nullptr;
  // Pages are detached, not freed: their owner frees them.
  for (TAdvPage* page : FAdvPages) {
    page->FAdvToolBarPager = nullptr;
    page->FShortCutHintWnd = nullptr;  // the pager owns and frees it
  }
  FAdvPages.clear();
  // The objects behind these handlers live until the destructor, longer than the pages and
  // children. Cutting the handlers here keeps the inherited teardown from calling back into layout
  // code.
  FTabSettings->OnChange = nullptr;
  FTabSettings->OnGlassChange = nullptr;
  FTabGroups->OnChange = nullptr;
  FCaption->OnChange = nullptr;
  FHints->OnChange = nullptr;
  TCustomControl::BeforeDestruction();
}

// There are two ways to become ready. A pager made in code is finished here; one read from a
// stream waits for Loaded, since its properties are not in yet. The parent form is not hooked
// here: SetParent does that as soon as there is a parent, and it looks at FPropertiesLoaded, which
// is set here.
void TAdvToolBarPager::AfterConstruction() {
  TCustomControl::AfterConstruction();
  // Built in code (no stream to load from), the pager is complete now.
  const bool streaming = Owner() && (Owner()->ComponentState().Contains(csLoading) ||
                                     Owner()->ComponentState().Contains(csReading));
  if (!streaming && !ComponentState().Contains(csLoading)) {
    FPropertiesLoaded = true;
    InstallMessageHook();
    UpdateHelpButton();
  }
}

void TAdvToolBarPager::Loaded() {
  TCustomControl::Loaded();
  // The height must be noted before LoadState, which may change it: a stored ShowQATBelow, for
  // one, makes the pager taller by the toolbar's row.
  FDesignedHeight = Height();
  FPropertiesLoaded = true;
  UpdateCaptionButtons(true);
  ResetTabLayout();
  FitTabs();
  UpdateHelpButton();
  UpdateExpandCollapsButton();
  if (!ComponentState().Contains(csDesigning)) {
    // A store that cannot be read leaves the ribbon as designed.
    try {
      LoadState();
    } catch (...) {
    }
    InstallMessageHook();
    HookParentForm();
  }
}

// The first part only clears pointers and so runs even while the pager is being destroyed, to
// leave none dangling. What follows the csDestroying test starts restyling or page changes and
// must not run then.
void TAdvToolBarPager::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FHookedForm && FFormHook) {
    // The form goes first: its procedure goes with it.
    FFormHook->Pager = nullptr;
    FFormHook.reset();
    FHookedForm = nullptr;
  }
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FDisabledImages) FDisabledImages = nullptr;
  if (ComponentState().Contains(csDestroying)) return;
  // Clearing the styler through the setter brings the internal styler back into use and restyles
  // the pages and toolbars, which a plain null would not.
  if (AComponent == FToolBarStyler) SetToolBarStyler(nullptr);
  if (auto* page = dynamic_cast<TAdvPage*>(AComponent); page && IndexOfPage(page) >= 0) RemoveAdvPage(page);
}

void TAdvToolBarPager::SetParent(TWinControl* AParent) {
  if (AParent && (dynamic_cast<TAdvToolBarPager*>(AParent) || dynamic_cast<TAdvPage*>(AParent) ||
                  AParent->InheritsFrom(u"TAdvDockPanel") || AParent->InheritsFrom(u"TAdvCustomToolBar")))
    throw Exception(u"Invalid Parent");
  // A new parent form: the hook moves with the pager.
  if (FFormHook && (!AParent || AParent != Parent())) UnhookParentForm();
  // The old form is unhooked before the inherited call, while the pager still belongs to it, and
  // the new one is hooked after it, when the parent chain is in place. Before the properties are
  // loaded nothing is hooked here; Loaded does it then.
  TCustomControl::SetParent(AParent);
  if (AParent && FPropertiesLoaded) UpdateCaptionButtons(true);
  if (AParent && FPropertiesLoaded && !ComponentState().Contains(csDesigning)) HookParentForm();
  if (FIsAeroVista && !(AParent && AParent->InheritsFrom(u"TAdvToolBarForm"))) FIsAeroVista = false;
}

// ---- Styling -----------------------------------------------------------------------

void TAdvToolBarPager::SetToolBarStyler(TCustomAdvToolBarStyler* Value) {
  // When ChooseToolBarStyler returns false there is nothing to restyle. Everything below works
  // with the fields as they stand after it, so it must stay the first step.
  if (!ChooseToolBarStyler(this, FToolBarStyler, FCurrentToolBarStyler, FInternalToolBarStyler, Value)) return;
  const TComponentState state = ComponentState();
  if (!state.Contains(csDestroying) && !state.Contains(csLoading)) {
    for (TAdvPage* page : FAdvPages) {
      // Writing the toolbar's own value back looks idle, but it runs the setter again, now with
      // the pager's new styler in place.
      for (TAdvCustomToolBar* tb : page->FAdvToolBars) tb->SetParentStyler(tb->ParentStyler());
      page->Invalidate();
    }
  }
  StylerChanged(0);
  // Every kind of styler re-applies its style to its ribbons.
  if (auto* office = dynamic_cast<TAdvToolBarOfficeStyler*>(Value))
    Value->ApplyPagerStyle(ToolBarStyleToKSStyle(office->Style()));
  else if (Value)
    Value->ApplyPagerStyle(Value->NewVUZStyle());
  // The same menu is assigned again on purpose: SetPopupMenu hands an Office popup menu the menu
  // look of the current styler, which has just changed.
  SetPopupMenu(PopupMenu());
  Invalidate();
}

void TAdvToolBarPager::SetPopupMenu(TPopupMenu* Value) {
  TCustomControl::SetPopupMenu(Value);
  // An Office popup menu draws in the styler's menu look.
  if (auto* m = dynamic_cast<TAdvPopupMenu*>(Value))
    if (FCurrentToolBarStyler) m->SetMenuStyler(FCurrentToolBarStyler->CurrentAdvMenuStyler());
}

// Brings everything drawn through the styler up to date without choosing a styler itself. Code is
// only handed on to the quick access toolbar. The caption buttons are rebuilt only if at least one
// exists already, so this never creates them early.
void TAdvToolBarPager::StylerChanged(Integer Code) {
  if (ComponentState().Contains(csDestroying)) return;
  if (FQuickAccessToolBar) FQuickAccessToolBar->StylerChanged(Code);
  for (TAdvPage* page : FAdvPages) page->RefreshCompactButtons();
  if (FPropertiesLoaded && (FCaptionCloseBtn || FCaptionMinBtn || FCaptionMaxBtn)) UpdateCaptionButtons(true);
  // A styler the user set restyles the ribbon's small buttons: the help,
  // expand/collapse and MDI buttons as well as the caption's. They take the
  // one look every small button takes, so in the tones look they all keep
  // the pager's flat colours.
  if (FToolBarStyler)
    for (TAdvGlowButton* b : {FHelpBtn, FExpCollapsBtn, FMDIMinBtn, FMDIMaxBtn, FMDICloseBtn})
      if (b) {
        StyleSmallButton(b);
        b->Invalidate();
      }
  UpdateHelpButton();
  UpdateExpandCollapsButton();
  Invalidate();
  if (TAdvPage* page = ActivePage()) page->Invalidate();
}

void TAdvToolBarPager::SetWin7ScenicRibbon(bool Value) {
  // The flag is shared by every ribbon, toolbar and glow button.
  SetScenicRibbonFlag(Value);
  // The application button takes the look of the style last applied.
  const Integer style = FToolBarStyler ? Integer(FToolBarStyler->NewVUZStyle()) : -1;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* ws = dynamic_cast<IWinStyle*>(Controls(i))) ws->ChangeStyle(Value, style);
  StylerChanged(11);
  // A complete re-layout.
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) {
    // Going one pixel out and back, for example from 800 to 801 to 800, leaves the size as it was
    // but counts as two size changes, and each runs Resize with its full layout of pages, tabs,
    // buttons and quick access toolbar.
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
  }
}

// Needs an application colour set; without one, while loading, or when called from within itself,
// it does nothing. MakeOwnLook first fills every appearance from a reduced set of tones, then
// single colours are overwritten with the finer Office ones, so the order of the two halves
// matters. The flag FItonesBeingSet covers the colour work and is dropped before TonesChanged lays
// everything out.
void TAdvToolBarPager::SetOfficeTones(const TOfficeTones& ATones, TGroupStyle AGroupStyle) {
  if (FItonesBeingSet || ComponentState().Contains(csLoading) || !ATones.App) return;
  const TAppColor* app = ATones.App;
  TColorTones B = ATones.Buttons;
  // B is a copy of the caller's button tones whose hover and selected parts are replaced by the
  // application's colours. From here on B is used, not ATones.Buttons, so buttons, quick access
  // toolbar and form frame agree.
  B.Hover = {app->HoverColor(), app->HoverBorderColor(), app->HoverTextColor()};
  B.Selected = {app->SelectedColor(), app->SelectedBorderColor(), app->SelectedTextColor()};
  FOffice2013 = true;
  FGroupStyle = AGroupStyle;
  if (AGroupStyle == gsOffice2013) {
    // EnterMetroLook returns at once while FMetro is set. Clearing it first makes the flags be set
    // anew, even when a tones look is already on.
    FMetro = false;
    EnterMetroLook();
  } else {
    // The Windows 8 look: flat tones over the scenic layout.
    FMetro = false;
    // Here FItones is on while FMetro stays off. Code that tests only FMetro therefore treats this
    // look differently from the Office 2013 one.
    FItones = true;
    FShow3D = FShadow = false;
    SetDoubleBuffered(true);
    SetWin7ScenicRibbon(true);
  }
  FItonesBeingSet = true;
  FTabRoundEdges = false;
  TColorTones own;
  own.Background = {ATones.Pager.Background.BrushColor, B.Foreground.BorderColor, ATones.Pager.Background.TextColor};
  own.Foreground = B.Foreground;
  own.Selected = ATones.Tab.Selected;
  own.Hover = ATones.Tab.Hover;
  own.Disabled = ATones.Tab.Disabled;
  // This call creates the appearances when they do not exist yet. The pointers read from them
  // below would be null if it were moved down.
  MakeOwnLook(own);
  if (FQuickAccessToolBar) {
    FQuickAccessToolBar->SetColor(ATones.Pager.Background.BrushColor);
    FQuickAccessToolBar->SetColorTones(B);
  }
  FPageAppearance->SetColor(ATones.Tab.Background.BrushColor);
  SetColor(B.Background.BrushColor);
  TTabAppearance* ta = FTabAppearance.get();
  ta->BackGround()->SetColor(ATones.Pager.Background.BrushColor);
  ta->SetColor(ATones.Pager.Background.BrushColor);
  ta->SetTextColor(ATones.Tab.Background.TextColor);
  ta->SetColorSelected(ATones.Tab.Background.BrushColor);
  ta->SetBorderColorSelected(ATones.Tab.Selected.BorderColor);
  ta->SetBorderColorSelectedHot(ATones.Tab.Selected.BorderColor);
  ta->SetColorHotTo(clNone);
  ta->SetTextColorHot(AGroupStyle == gsOffice2013 ? app->AppButtonColor() : ATones.Tab.Hover.TextColor);
  // The selected text follows the hot text just set: the application button's colour in the Office
  // 2013 look, the tab's hover text colour otherwise.
  ta->SetTextColorSelected(ta->TextColorHot());
  SetToolBarTones(ATones.Tab.Background.BrushColor, B.Foreground.BorderColor, clGray);
  TGlowButtonAppearance* gb = FGlowButtonAppearance.get();
  gb->SetColor(ATones.Tab.Background.BrushColor);
  gb->SetColorMirror(B.Background.BrushColor);
  gb->SetColorHot(B.Hover.BrushColor);
  gb->SetColorMirrorHot(clNone);
  gb->SetBorderColorHot(B.Hover.BorderColor);
  gb->SetTextColorHot(B.Hover.TextColor);
  gb->SetColorDown(B.Selected.BrushColor);
  gb->SetColorMirrorDown(clNone);
  gb->SetBorderColorDown(B.Selected.BorderColor);
  gb->SetTextColorDown(B.Selected.TextColor);
  gb->SetColorChecked(B.Selected.BrushColor);
  gb->SetBorderColorChecked(B.Selected.BorderColor);
  if (AGroupStyle == gsOffice2013) {
    if (auto* form = dynamic_cast<TAdvToolBarForm*>(Parent())) form->SetOffice2013Tones(B, app->AppButtonColor());
    // MetroTones and Office2013Tones are taken by reference and written in place. Each is reset to
    // an empty set first, so no part of an earlier look survives in the fields not named here.
    TColorTones& metro = MetroTones();
    metro = TColorTones{};
    metro.Background = {ATones.Tab.Background.BrushColor, ATones.Tab.Background.BrushColor, 0};
    metro.Hover = {app->HoverColor(), app->HoverBorderColor(), app->HoverTextColor()};
    metro.Selected = {app->SelectedColor(), app->SelectedBorderColor(), app->SelectedTextColor()};
  }
  TColorTones& office = Office2013Tones();
  office = TColorTones{};
  office.Background = {app->AppButtonColor(), clNone, app->TextColor()};
  office.Hover = {app->AppButtonHoverColor(), app->HoverBorderColor(), clNone};
  office.Selected = {app->AppButtonColor(), app->SelectedBorderColor(), app->SelectedTextColor()};
  FItonesBeingSet = false;
  TonesChanged();
  TellAppButton(ToolBarMessages().WM_TBSETOFFICE2013, 1);
}

void TAdvToolBarPager::ClearOfficeTones() {
  // Both fields are reset before LeaveTonesLook, because that lays the pager out again and should
  // already find the classic group style. It returns early when no tones look is on; the message
  // to the button is sent in either case.
  FOffice2013 = false;
  FGroupStyle = gsClassic;
  LeaveTonesLook();
  TellAppButton(ToolBarMessages().WM_TBSETOFFICE2013, 0);
}

// The receiver is found by ability, not by name: each direct child that is a window and implements
// IWinStyle gets the message. Perform delivers it at once, so the child has reacted when this
// returns.
void TAdvToolBarPager::TellAppButton(Word Msg, WPARAM Value) {
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Controls(i)); w && dynamic_cast<IWinStyle*>(w)) w->Perform(Msg, Value, 0);
}

void TAdvToolBarPager::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The free notification follows the list in use: signed off from the old one, asked for from the
  // new. Notification relies on it to clear FImages when the list is freed first. The tabs are
  // laid out again since an image takes room in a tab.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  ResetTabLayout();
  FitTabs();
  Invalidate();
}

void TAdvToolBarPager::SetDisabledImages(TCustomImageList* Value) {
  if (FDisabledImages == Value) return;
  if (FDisabledImages) FDisabledImages->RemoveFreeNotification(this);
  FDisabledImages = Value;
  if (FDisabledImages) FDisabledImages->FreeNotification(this);
  ResetTabLayout();
  FitTabs();
  Invalidate();
}

// ---- The tones look ----------------------------------------------------------------

void TAdvToolBarPager::EnterMetroLook() {
  if (FMetro) return;
  FMetro = FItones = true;
  FTabRoundEdges = FShow3D = FShadow = false;
  SetDoubleBuffered(true);
}

// The flag breaks a circle: the form passes tones on to its ribbon, which would land here again
// and never end. It must be set before the form is called and cleared before TonesChanged. Calls
// made while loading are dropped, not kept for later.
void TAdvToolBarPager::SetColorTones(TColorTones ATones) {
  if (FItonesBeingSet || ComponentState().Contains(csLoading)) return;
  FItonesBeingSet = true;
  EnterMetroLook();
  MakeOwnLook(ATones);
  if (FQuickAccessToolBar) {
    FQuickAccessToolBar->SetColor(ATones.Background.BrushColor);
    FQuickAccessToolBar->SetColorTones(ATones);
  }
  // The ribbon form frames itself in the tones too.
  if (auto* form = dynamic_cast<TAdvToolBarForm*>(Parent())) {
    form->SetColorTones(ATones);
    form->SetTonesBorderWidth(2);
  }
  FItonesBeingSet = false;
  TonesChanged();
  // The application button takes the flat look too.
  TellAppButton(ToolBarMessages().WM_TBSETMETRO, 1);
}

// Fills the pager's own appearances from one set of tones.
void TAdvToolBarPager::MakeOwnLook(const TColorTones& ATones) {
  if (!FPageAppearance) FPageAppearance = std::make_unique<TVistaPageBackground>();
  if (!FTabAppearance) FTabAppearance = std::make_unique<TTabAppearance>();
  if (!FGlowButtonAppearance) FGlowButtonAppearance = std::make_unique<TGlowButtonAppearance>();
  if (!FGroupAppearance) FGroupAppearance = std::make_unique<TGroupAppearance>();
  if (!FToolBarAppearance) FToolBarAppearance = std::make_unique<TToolBarAppearance>();
  TVistaPageBackground* pa = FPageAppearance.get();
  pa->SetColor(ATones.Background.BrushColor);
  pa->SetBorderColor(ATones.Foreground.BorderColor);
  for (auto set : {&TVistaBackground::SetColorTo, &TVistaBackground::SetColorMirror, &TVistaBackground::SetColorMirrorTo})
    (pa->*set)(clNone);
  pa->SetShadowColor(clNone);
  pa->SetHighLightColor(clNone);
  SetColor(ATones.Background.BrushColor);
  FTonesCaptionColor = ATones.Background.BrushColor;
  FTonesCaptionTextColor = ATones.Background.TextColor;
  TTabAppearance* ta = FTabAppearance.get();
  if (FCurrentToolBarStyler) ta->Font()->Assign(FCurrentToolBarStyler->TabAppearance()->Font());
  ta->ClearValues();
  // The tones change roles here: the tab row and the resting tabs take the selected tone, while
  // the selected tab takes the background tone. The page was given that same background above, so
  // the selected tab and its page run into each other without a line.
  ta->BackGround()->SetColor(ATones.Selected.BrushColor);
  ta->BackGround()->SetColorTo(clNone);
  ta->SetColor(ATones.Selected.BrushColor);
  ta->SetTextColor(ATones.Background.TextColor);
  ta->SetColorSelected(ATones.Background.BrushColor);
  ta->SetBorderColorSelected(ATones.Background.BrushColor);
  ta->SetTextColorSelected(ATones.Background.TextColor);
  ta->SetColorHot(ATones.Hover.BrushColor);
  ta->SetBorderColorHot(ATones.Hover.BorderColor);
  ta->SetTextColorHot(ATones.Hover.TextColor);
  ta->SetColorDisabled(ATones.Disabled.BrushColor);
  ta->SetBorderColorDisabled(ATones.Disabled.BorderColor);
  ta->SetTextColorDisabled(ATones.Disabled.TextColor);
  // Reads back the border colour set a few lines above, so it has to stay after it.
  ta->SetBorderColorSelectedHot(ta->BorderColorSelected());
  TGlowButtonAppearance* gb = FGlowButtonAppearance.get();
  ClearGlowButtonAppearance(gb);
  gb->SetColor(ATones.Background.BrushColor);
  gb->SetColorMirror(ATones.Background.BrushColor);
  gb->SetColorHot(ATones.Hover.BrushColor);
  gb->SetColorMirrorHot(ATones.Hover.BrushColor);
  gb->SetBorderColorHot(ATones.Hover.BorderColor);
  gb->SetTextColorHot(ATones.Hover.TextColor);
  gb->SetTextColorDown(ATones.Selected.TextColor);
  gb->SetColorDown(ATones.Selected.BrushColor);
  gb->SetColorMirrorDown(ATones.Selected.BrushColor);
  gb->SetBorderColorDown(ATones.Selected.BorderColor);
  // Tab group headers: a flat band in the selected tone.
  // The toolbars on the pages: one flat colour, no hot colours.
  SetToolBarTones(ATones.Background.BrushColor, ATones.Foreground.BorderColor, ATones.Background.TextColor);
  TGroupAppearance* ga = FGroupAppearance.get();
  if (FCurrentToolBarStyler) ga->SetFont(FCurrentToolBarStyler->GroupAppearance()->Font());
  ga->SetColor(ATones.Selected.BrushColor);
  for (auto set : {&TGroupAppearance::SetColorTo, &TGroupAppearance::SetColorMirror, &TGroupAppearance::SetColorMirrorTo})
    (ga->*set)(clNone);
  ga->SetBorderColor(ATones.Selected.BorderColor);
  ga->SetTextColor(ATones.Selected.TextColor);
}

// Writes into FToolBarAppearance without a test, so MakeOwnLook must have created it.
// SetOfficeTones calls this a second time with its own colours, and the later call wins.
void TAdvToolBarPager::SetToolBarTones(TColor Color, TColor BorderColor, TColor CaptionTextColor) {
  TToolBarAppearance* t = FToolBarAppearance.get();
  t->Color()->SetColor(Color);
  t->Color()->SetColorTo(clNone);
  t->ColorHot()->SetColor(clNone);
  t->ColorHot()->SetColorTo(clNone);
  t->SetBorderColor(BorderColor);
  FToolBarCaptionTextColor = CaptionTextColor;
}

void TAdvToolBarPager::LeaveTonesLook() {
  if (!FMetro && !FItones) return;
  // The flags go off before TonesChanged, since the layout and the choice of appearance read them;
  // from here on the styler's colours apply again. The three drawing options are switched back on
  // as a group, not restored to remembered values.
  FMetro = FItones = false;
  FTabRoundEdges = FShow3D = FShadow = true;
  if (auto* form = dynamic_cast<TAdvToolBarForm*>(Parent())) form->LeaveTonesMode();
  TonesChanged();
  TellAppButton(ToolBarMessages().WM_TBSETMETRO, 0);
}

void TAdvToolBarPager::TonesChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  // Collapsed groups take the tones, or give them back.
  for (TAdvPage* page : FAdvPages) page->RefreshCompactButtons();
  // The pages must be placed again because the tones look alone changes the page rectangle:
  // without its frame it is one pixel wider on both sides and one deeper.
  AlignPages();
  ResetTabLayout();
  FitTabs();
  if (FPropertiesLoaded && (FCaptionCloseBtn || FCaptionMinBtn || FCaptionMaxBtn)) UpdateCaptionButtons(true);
  UpdateHelpButton();
  for (TAdvPage* page : FAdvPages) page->Invalidate();
  Invalidate();
}

// Can return null when neither the tones look nor a styler supplies an appearance, so callers have
// to test the result.
TVistaBackground* TAdvToolBarPager::CurrentPageAppearance() const {
  if (FItones && FPageAppearance) return FPageAppearance.get();
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->PageAppearance() : nullptr;
}

TGlowButtonAppearance* TAdvToolBarPager::CurrentGlowButtonAppearance() const {
  if (FItones && FGlowButtonAppearance) return FGlowButtonAppearance.get();
  return FCurrentToolBarStyler ? FCurrentToolBarStyler->GlowButtonAppearance() : nullptr;
}

void TAdvToolBarPager::TabSettingsChanged(TObject*) {
  AlignPages();
  ResetTabLayout();
  FitTabs();
  if (FQuickAccessToolBar) {
    FQuickAccessToolBar->UpdateSize();
    FQuickAccessToolBar->Invalidate();
  }
  if (FIsAeroVista && FTabSettings->Glass()) FTabBackGroundShaded = true;
  Invalidate();
  if (TAdvPage* page = ActivePage()) page->Invalidate();
}

void TAdvToolBarPager::GlassChanged(TObject*) {
  const TComponentState state = ComponentState();
  if (state.Contains(csDesigning) || state.Contains(csLoading)) return;
  if (FIsAeroVista && FTabSettings->Glass()) FTabBackGroundShaded = true;
  Invalidate();
}

void TAdvToolBarPager::SetShowNonSelectedTabs(bool Value) {
  if (FShowNonSelectedTabs == Value) return;
  FShowNonSelectedTabs = Value;
  Invalidate();
}

void TAdvToolBarPager::SetMenuFrameShown(bool Value) {
  if (FMenuFrameShown == Value) return;
  FMenuFrameShown = Value;
  Invalidate();
}

// ---- Pages -------------------------------------------------------------------------

Integer TAdvToolBarPager::AddAdvPage(TAdvPage* AdvPage) {
  if (!AdvPage) return -1;
  Integer index = IndexOfPage(AdvPage);
  if (index < 0) {
    FAdvPages.push_back(AdvPage);
    index = AdvPageCount() - 1;
  }
  AdvPage->FAdvToolBarPager = this;
  if (AdvPage->Parent() != this) AdvPage->SetParent(this);
  AdvPage->SetVisible(index == FActivePageIndex);
  Invalidate();
  if (TAdvPage* active = ActivePage()) active->BringToFront();
  AlignPages();
  ResetTabLayout();
  FitTabs();
  return index;
}

Integer TAdvToolBarPager::AddAdvPage(const String& PageCaption) {
  // The page is created with the pager as owner, so the caller need not free it.
  TAdvPage* page = CreateObject<TAdvPage>(this);
  page->SetCaption(PageCaption);
  return AddAdvPage(page);
}

// Takes the page out of the list without freeing it or changing its parent. A page that is not
// listed is ignored, so the page's destructor and Notification may both end up here for the same
// page.
void TAdvToolBarPager::RemoveAdvPage(TAdvPage* AdvPage) {
  const Integer index = IndexOfPage(AdvPage);
  if (index < 0) return;
  Integer newIndex = FActivePageIndex;
  if (index < FActivePageIndex) {
    // A page before the active one goes, so the active page slides down a place: with index 2
    // active, removing index 0 makes it 1. The page itself does not change and no event is raised.
    newIndex = FActivePageIndex - 1;
  } else if (index == FActivePageIndex) {
    // The successor is chosen while the old page is still listed, so events and visibility run as
    // in any switch. With A, B, C and B active, C takes over at index 2 and becomes 1 after the
    // erase; with C active, A takes over at 0 and stays 0. If no other page is usable or
    // OnChanging refuses, the index is unchanged and becomes -1, meaning no active page.
    SelectNextPage(true);
    newIndex = FActivePageIndex;
    // The page that took over moves down when it lay behind the removed one.
    if (newIndex > index) --newIndex;
    else if (newIndex == index) newIndex = -1;
  }
  FAdvPages.erase(FAdvPages.begin() + index);
  AdvPage->FAdvToolBarPager = nullptr;
  // The list changed under the index: set it directly, then announce.
  FActivePageIndex = newIndex < AdvPageCount() ? newIndex : -1;
  if (!ComponentState().Contains(csDestroying)) {
    ResetTabScroller();
    FitTabs();
  }
  Invalidate();
}

// Throws on a bad index, unlike ActivePage, which answers null when nothing is active.
TAdvPage* TAdvToolBarPager::AdvPages(Integer Index) const {
  if (Index < 0 || Index >= AdvPageCount()) throw Exception(u"Index out of bounds in list read access");
  return FAdvPages[static_cast<size_t>(Index)];
}

Integer TAdvToolBarPager::IndexOfPage(const TAdvPage* AdvPage) const {
  for (size_t i = 0; i < FAdvPages.size(); ++i)
    if (FAdvPages[i] == AdvPage) return static_cast<Integer>(i);
  return -1;
}

TAdvPage* TAdvToolBarPager::ActivePage() const {
  if (FActivePageIndex < 0 || FActivePageIndex >= AdvPageCount()) return nullptr;
  return FAdvPages[static_cast<size_t>(FActivePageIndex)];
}

void TAdvToolBarPager::SetActivePage(TAdvPage* Value) {
  const Integer index = IndexOfPage(Value);
  if (index >= 0) SetActivePageIndex(index);
}

// The old index is compared afterwards because ChangeActivePage may do nothing: a value out of
// range, the page already active or a refusal in OnChanging. OnTabChanged is raised only for a
// real change and comes after OnChange. A value of -1 is refused, so this cannot be used to
// deselect.
void TAdvToolBarPager::SetActivePageIndex(Integer Value) {
  const Integer old = FActivePageIndex;
  ChangeActivePage(Value);
  Invalidate();
  if (FActivePageIndex != old && OnTabChanged) OnTabChanged(this);
}

// OnChanging is asked before anything is touched, so a refusal leaves no trace. The old page is
// hidden while the index still points to it; then the index moves, and OnChange handlers already
// see the new page as active and visible.
void TAdvToolBarPager::ChangeActivePage(Integer PageIndex) {
  if (PageIndex < 0 || PageIndex >= AdvPageCount() || PageIndex == FActivePageIndex) return;
  bool allow = true;
  if (OnChanging) OnChanging(this, FActivePageIndex, PageIndex, allow);
  if (!allow) return;
  // A collapsed ribbon's popup shows the old page: it goes.
  if (FMinimizedRibbonWindow) FreeFloatingRibbon();
  if (TAdvPage* old = ActivePage()) {
    old->HideCompactWindows();
    old->SetVisible(false);
  }
  FActivePageIndex = PageIndex;
  TAdvPage* page = ActivePage();
  page->SetVisible(true);
  page->BringToFront();
  if (OnChange) OnChange(this);
}

// Looks at tab visibility only, and only on request; disabled tabs are returned too, which
// SelectNextPage does not do. With a start page at most count - 1 steps are made, so the start
// page itself is never the answer and a single page gives null.
TAdvPage* TAdvToolBarPager::FindNextPage(TAdvPage* CurPage, bool GoForward, bool CheckTabVisible) const {
  const Integer count = AdvPageCount();
  if (count == 0) return nullptr;
  Integer start = -1;
  if (CurPage) {
    start = IndexOfPage(CurPage);
    if (start < 0) return nullptr;
  }
  Integer i = start;
  // Without a start page i begins at -1 and all pages are tried: for three pages forward gives 0,
  // 1, 2 and backward 2, 1, 0, since any index of 0 or less wraps to the end.
  for (Integer step = 0; step < count - 1 || (start < 0 && step < count); ++step) {
    if (GoForward) i = (i + 1) % count;
    else i = (i <= 0 ? count : i) - 1;
    TAdvPage* page = FAdvPages[static_cast<size_t>(i)];
    if (!CheckTabVisible || page->TabVisible()) return page;
  }
  return nullptr;
}

void TAdvToolBarPager::SelectNextPage(bool GoForward) {
  const Integer count = AdvPageCount();
  if (FActivePageIndex < 0 || FActivePageIndex >= count) return;
  Integer i = FActivePageIndex;
  for (Integer step = 0; step < count - 1; ++step) {
    // The count is added before going back so the remainder never turns negative: from index 0 of
    // 4 pages, (0 + 4 - 1) % 4 gives 3. The search ends at the first usable page, even if
    // OnChanging then refuses it.
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TAdvPage* page = FAdvPages[static_cast<size_t>(i)];
    if (i != FActivePageIndex && page->TabVisible() && page->TabEnabled()) {
      SetActivePageIndex(i);
      return;
    }
  }
}

// NewIndex counts in the list without the moved page. For A, B, C, D a move from 0 to 2 first
// leaves B, C, D and then gives B, C, A, D, so the page lands exactly at NewIndex. The active page
// is remembered by pointer and its index looked up again; since the page stays the same, no change
// events are raised.
void TAdvToolBarPager::MoveAdvPage(Integer CurIndex, Integer NewIndex) {
  const Integer n = AdvPageCount();
  if (CurIndex < 0 || CurIndex >= n || NewIndex < 0 || NewIndex >= n || CurIndex == NewIndex) return;
  TAdvPage* active = ActivePage();
  TAdvPage* page = FAdvPages[size_t(CurIndex)];
  FAdvPages.erase(FAdvPages.begin() + CurIndex);
  FAdvPages.insert(FAdvPages.begin() + NewIndex, page);
  if (active) FActivePageIndex = IndexOfPage(active);
  ResetTabLayout();
  FitTabs();
  Invalidate();
}

void TAdvToolBarPager::SetAutoCompactToolBars(bool Value) {
  if (FAutoCompactToolBars == Value) return;
  FAutoCompactToolBars = Value;
  if (!Value) return;
  for (TAdvPage* page : FAdvPages) {
    page->PositionToolBars();
    page->UpdateAllToolBars();
  }
}

TShortCutHintWindow* TAdvToolBarPager::CreateShortCutHintWindow() {
  auto* w = CreateObject<TShortCutHintWindow>(this);
  w->SetColor(clWhite);
  if (FCurrentToolBarStyler) w->SetColorTo(FCurrentToolBarStyler->ButtonAppearance()->Color());
  w->SetParent(this);
  FShortCutHintWinList.push_back(w);
  return w;
}

void TAdvToolBarPager::FreeShortCutHintWindow(TShortCutHintWindow* Window) {
  // The slot is emptied, not erased, so the other windows keep their places and anyone walking the
  // list must expect null. The separate test for a null argument is needed because the search
  // could match such an emptied slot.
  auto it = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), Window);
  if (!Window || it == FShortCutHintWinList.end()) return;
  *it = nullptr;
  FreeObject(Window);
}

Integer TAdvToolBarPager::FirstVisibleTabIndex() const {
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (FAdvPages[static_cast<size_t>(i)]->TabVisible()) return i;
  return -1;
}

// ---- Geometry and input ------------------------------------------------------------

void TAdvPageCaption::Assign(const TPersistent* Source) {
  if (auto* s = dynamic_cast<const TAdvPageCaption*>(Source)) {
    FCaption = s->FCaption;
    FHeight = s->FHeight;
    SetVisible(s->FVisible);
    SetIndent(s->FIndent);
    SetMinWidth(s->FMinWidth);
    return;
  }
  TPersistent::Assign(Source);
}

// With the caption hidden the rectangle is empty, so no point is ever inside and callers testing
// with PtInRect need no second check. When shown it reaches one pixel into the tab row: a caption
// of 26 ends at 27, while the tab row starts at 26.
TRect TAdvToolBarPager::GetCaptionRect() const {
  if (!FCaption->Visible()) return Rect(-1, -1, -1, -1);
  TRect r = ClientRect();
  r.Bottom = r.Top + FCaption->Height() + 1;
  return r;
}

TRect TAdvToolBarPager::GetTabRowRect() const {
  TRect r = ClientRect();
  if (FCaption->Visible()) r.Top += FCaption->Height();
  r.Bottom = r.Top + FTabSettings->Height();
  return r;
}

// For a client area of 800 by 149, caption and tabs of 26 each and no page margins, the page spans
// 2 to 798 and 52 to 146. In the tones look this becomes 1 to 799 and 52 to 147. A quick access
// toolbar below takes another 24 off the bottom.
TRect TAdvToolBarPager::GetPageRect() const {
  TRect r = ClientRect();
  r.Top += (FCaption->Visible() ? FCaption->Height() : 0) + FTabSettings->Height();
  // The quick access toolbar's row below the ribbon is not the page's.
  if (ShowQATBelow()) r.Bottom -= FCaption->Height() - 2;
  const Integer inset = 2;
  r.Left += inset + FPageLeftMargin;
  r.Right -= inset + FPageRightMargin;
  r.Bottom -= inset + 1;
  // The flat tones look has no frame around the page.
  if (FItones) {
    r.Left -= 1;
    r.Right += 1;
    r.Bottom += 1;
  }
  return r;
}

void TAdvToolBarPager::AlignPages() {
  const TRect r = GetPageRect();
  // Hidden pages are placed as well, so switching pages only has to change visibility.
  for (TAdvPage* page : FAdvPages) page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TAdvToolBarPager::SetHideState(bool Value) {
  if (FHideState == Value) return;
  FHideState = Value;
  TControl* app = nullptr;
  for (Integer i = 0; i < ControlCount() && !app; ++i)
    if (Controls(i)->InheritsFrom(u"TAdvShapeButton")) app = Controls(i);
  if (Value) {
    FHeightBeforeHide = Height();
    // The quick access toolbar and the application button go with the
    // tabs; their visibility comes back with them.
    FQATOldVisible = FQuickAccessToolBar ? Integer(FQuickAccessToolBar->Visible()) : -1;
    if (FQuickAccessToolBar) FQuickAccessToolBar->SetVisible(false);
    // Three states are kept here: -1 for no such control at the time of hiding, 0 for hidden and 1
    // for visible. Coming back, a control that was hidden before stays hidden, and one that was
    // absent is left alone.
    FShapeBtnOldVisible = app ? Integer(app->Visible()) : -1;
    if (app) app->SetVisible(false);
    if (TAdvPage* page = ActivePage()) page->SetVisible(false);
    SetHeight(FCaption->Visible() ? FCaption->Height() : 0);
  } else {
    if (FQuickAccessToolBar && FQATOldVisible >= 0) FQuickAccessToolBar->SetVisible(FQATOldVisible == 1);
    SetHeight(FHeightBeforeHide > 0 ? FHeightBeforeHide : FExpandedHeight);
    if (app && FShapeBtnOldVisible >= 0) app->SetVisible(FShapeBtnOldVisible == 1);
    if (TAdvPage* page = ActivePage()) page->SetVisible(true);
  }
  Invalidate();
}

// Walks up the parents to the nearest form, so it also works when the pager lies in a panel.
// Returns null without a parent.
TCustomForm* TAdvToolBarPager::ParentForm() const {
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (auto* f = dynamic_cast<TCustomForm*>(p)) return f;
  return nullptr;
}

void TAdvToolBarPager::WMNCHitTest(TMessage& Message) {
  TCustomControl::WMNCHitTest(Message);
  if (ComponentState().Contains(csDesigning)) return;
  const TPoint p = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  // Transparent strips let the window below answer, so the form's resize borders work although the
  // pager covers them. At a width of 800 these are x from 0 to 2 and from 795 up, and y from 0 to
  // 2. The message carries screen coordinates, which can be negative with several monitors, hence
  // the signed macros.
  if (p.X < 3 || p.Y < 3 || p.X > Width() - 6) Message.Result = HTTRANSPARENT;
}

void TAdvToolBarPager::WMSize(TMessage& Message) { TCustomControl::WMSize(Message); }

void TAdvToolBarPager::Resize() {
  // Every size change, with or without a window: pages, tab fitting, scroller.
  TCustomControl::Resize();
  if (ComponentState().Contains(csDestroying)) return;
  // The caption buttons are placed first and the quick access toolbar last, because GetQATRect
  // ends the toolbar at the leftmost caption button and would otherwise use its old position.
  UpdateCaptionButtons(false);
  AlignPages();
  FitTabs();
  UpdateTabScroller();
  UpdateMDIButtons(false);
  if (FHelpBtn) FHelpBtn->SetBoundsRect(GetHelpButtonRect());
  if (FExpCollapsBtn) FExpCollapsBtn->SetBoundsRect(GetExpandCollapsButtonRect());
  if (FQuickAccessToolBar) {
    FQuickAccessToolBar->UpdateSize();
    FQuickAccessToolBar->UpdateOverflow();
    FQuickAccessToolBar->PositionControls(false);
  }
}

void TAdvToolBarPager::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Handlers called from here may free the pager. The token outlives it and is tested after each
  // of these calls; no member may be touched once it reads false.
  auto alive = AliveToken();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  FDownPageIndex = -1;
  FCaptionClickXY = Point(-1, -1);
  if (Button == mbRight && FCaption->Visible() && PtInRect(GetCaptionRect(), Point(X, Y))) {
    // The window's system menu at the cursor; the chosen command goes to it.
    TCustomForm* form = ParentForm();
    if (!form || !form->HandleAllocated()) return;
    HMENU menu = GetSystemMenu(form->Handle(), false);
    POINT pt{0, 0};
    GetCursorPos(&pt);
    // With TPM_RETURNCMD the menu sends no command itself but returns the chosen one, or 0 when it
    // is dismissed. Messages are processed while it is open, so the pager may be gone afterwards
    // and the token is tested again.
    const UINT cmd = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, form->Handle(), nullptr));
    if (cmd && *alive) SendMessage(form->Handle(), WM_SYSCOMMAND, cmd, 0);
    return;
  }
  if (Button != mbLeft) return;
  if (FTabShortCutHintShowing) HideTabShortCutHints(true);
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* ws = dynamic_cast<IWinStyle*>(Controls(i))) ws->HideMenu();
  FChangeActiveTab = false;
  const Integer tab = TabIndexAt(X, Y);
  if (tab >= 0) {
    // The click is reported before the page changes, so a handler sees the
    // page that was active when the user pressed.
    if (OnTabClick) OnTabClick(this, tab);
    if (!*alive) return;
    TAdvPage* page = FAdvPages[size_t(tab)];
    if (tab != FActivePageIndex && page->TabEnabled()) {
      const Integer old = FActivePageIndex;
      ChangeActivePage(tab);
      FChangeActiveTab = true;
      if (!ComponentState().Contains(csDesigning)) page->StartGlow(20, gsPush);
      // Starting at -1 keeps a double click on an inactive tab from collapsing the ribbon: the
      // first release is not counted because the page changed, and the second only brings the
      // count to 0.
      FClickCount = -1;
      FFirstClickTick = 0;
      Invalidate();
      // Only a page that really changed is reported as changed.
      if (FActivePageIndex != old && OnTabChanged) OnTabChanged(this);
      if (!*alive) return;
    } else {
      // The active tab, or a disabled one, shows pressed until release.
      FDownPageIndex = tab;
      Invalidate();
    }
    // A collapsed ribbon shows the page in its floating popup; a second
    // press on the same tab while it shows puts it away.
    if (!FExpanded && !ComponentState().Contains(csDesigning)) {
      if (!IsFloatingRibbonShowing())
        ShowFloatingRibbon();
      else if (FClickCount < 2)
        HideFloatingRibbon();
    }
    return;
  }
  if (!FCanMove) return;
  const TRect cap = GetCaptionRect();
  // Tab group headers lie in the caption band but are not a handle for moving the form; MouseUp
  // treats them as clicks.
  if (!FCaption->Visible() || !PtInRect(cap, Point(X, Y)) || TabGroupIndexAt(X, Y) >= 0) return;
  TCustomForm* form = ParentForm();
  if (!form || !form->HandleAllocated()) return;
  if (form->WindowState() == wsMaximized) {
    // A maximised form moves only when it does not fill its work area.
    const TPoint sp = ClientToScreen(Point(X, Y));
    // This work area is only the fallback. The monitor under the cursor is preferred, as the form
    // may be maximised on another one than the primary.
    RECT work = platform::WorkAreaRect();
    if (HMONITOR m = MonitorFromPoint(POINT{sp.X, sp.Y}, MONITOR_DEFAULTTONEAREST)) {
      MONITORINFO info{};
      info.cbSize = sizeof(info);
      if (GetMonitorInfo(m, &info)) work = info.rcWork;
    }
    // Ten pixels of tolerance: on a work area 1920 wide, a form of 1910 or more counts as filling
    // it.
    if (form->Width() >= (work.right - work.left) - 10) {
      // A maximised form that fills its work area is restored by dragging
      // its caption (see MouseMove).
      FCaptionClickXY = Point(X, Y);
      return;
    }
  }
  // The form moves with the mouse from here (SC_MOVE from the caption).
  ReleaseCapture();
  // The mouse capture taken by the button press has to be released first, as the system's move
  // loop captures the mouse itself. SendMessage returns when the move has ended.
  SendMessage(form->Handle(), WM_SYSCOMMAND, 0xF011, 0);
}

void TAdvToolBarPager::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  FCaptionClickXY = Point(-1, -1);
  if (Button != mbLeft) return;
  if (FDownPageIndex >= 0) {
    FDownPageIndex = -1;
    Invalidate();
  }
  const Integer tab = TabIndexAt(X, Y);
  if (tab < 0 && !PtInRect(GetTabRowRect(), Point(X, Y))) {
    // A click on a tab group's header selects the group's first usable page.
    const Integer g = TabGroupIndexAt(X, Y);
    if (g < 0) return;
    const TTabGroupItem* item = FTabGroups->Items(g);
    // The group's end index may lie past the last page, so the loop is bounded by the page count
    // as well. OnTabGroupClick is raised even if the group has no usable page.
    for (Integer i = item->TabIndexStart(); i <= item->TabIndexEnd() && i < AdvPageCount(); ++i) {
      TAdvPage* p = FAdvPages[size_t(i)];
      if (!p->TabEnabled() || !p->TabVisible()) continue;
      if (i != FActivePageIndex) SetActivePageIndex(i);
      break;
    }
    if (OnTabGroupClick) OnTabGroupClick(this, g);
    return;
  }
  if (tab < 0 || tab != FActivePageIndex || FChangeActiveTab) return;
  // Clicks on the active tab count for 600 ms from the first counted one;
  // two of them collapse or expand the ribbon.
  const DWORD now = GetTickCount();
  // Unsigned subtraction keeps this right when the tick counter wraps: a first click 100 ms before
  // the wrap and one 100 ms after it still differ by 200. A count that has run out starts again
  // with the present click.
  if (FFirstClickTick != 0 && now - FFirstClickTick >= 600) {
    FClickCount = 0;
    FFirstClickTick = 0;
  }
  ++FClickCount;
  // A tick of 0 means that no click has been counted yet, so a real reading of 0 is stored as 1.
  // Two releases within the time bring the count from 0 to 2, which passes the test below.
  if (FFirstClickTick == 0) FFirstClickTick = now == 0 ? 1 : now;
  if (FClickCount > 1 && FHidePagesOnDblClick) {
    if (FExpanded) Collaps();
    else Expand();
    FClickCount = 0;
    FFirstClickTick = 0;
  }
}

void TAdvToolBarPager::WMLButtonDblClk(TMessage& Message) {
  auto alive = AliveToken();
  TCustomControl::WMLButtonDblClk(Message);
  if (!*alive) return;
  const TPoint p = Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (const Integer tab = TabIndexAt(p.X, p.Y); tab >= 0 && OnTabDblClick) {
    OnTabDblClick(this, tab);
    if (!*alive) return;
  }
  // Three things must agree before a double click resizes the form: the pager offers a maximise
  // button, the point lies in a visible caption, and the form itself allows maximising. The
  // command is posted, so it is handled only after this message is finished.
  if (!FCaptionButtons.Contains(cbMaximize)) return;
  TCustomForm* form = ParentForm();
  if (!form || !form->HandleAllocated() || !FCaption->Visible() || !PtInRect(GetCaptionRect(), p)) return;
  // A double click on the caption maximises or restores the form.
  if (form->BorderIcons().Contains(biMaximize))
    PostMessage(form->Handle(), WM_SYSCOMMAND, form->WindowState() == wsMaximized ? SC_RESTORE : SC_MAXIMIZE, 0);
}

// The status bar reads the pager's colours by property name.
namespace {
const auto publishedPage = TPublished<TAdvPage>().Object(u"OfficeHint", &TAdvPage::OfficeHint);
// Stands at namespace scope, so the names are registered during static initialisation, before any
// pager exists. Entries given only a getter can be read by name but not written.
const auto publishedPager =
    TPublished<TAdvToolBarPager>()
        .Object(u"CurrentToolBarStyler", &TAdvToolBarPager::CurrentToolBarStyler)
        .Object(u"OfficeHint", &TAdvToolBarPager::OfficeHint)
        .Int(u"ActivePageIndex", &TAdvToolBarPager::ActivePageIndex, &TAdvToolBarPager::SetActivePageIndex)
        .Bool(u"CanMove", &TAdvToolBarPager::CanMove, &TAdvToolBarPager::SetCanMove)
        .Bool(u"HidePagesOnDblClick", &TAdvToolBarPager::HidePagesOnDblClick,
              &TAdvToolBarPager::SetHidePagesOnDblClick)
        .Bool(u"ShowNonSelectedTabs", &TAdvToolBarPager::ShowNonSelectedTabs,
              &TAdvToolBarPager::SetShowNonSelectedTabs)
        .Int(u"PageLeftMargin", &TAdvToolBarPager::PageLeftMargin, &TAdvToolBarPager::SetPageLeftMargin)
        .Int(u"PageRightMargin", &TAdvToolBarPager::PageRightMargin, &TAdvToolBarPager::SetPageRightMargin);
}  // namespace

// The path the status bar reads through the pager's styler to its caption
// text colour.
namespace {
// Read by name the path runs from the pager's CurrentToolBarStyler to CaptionAppearance and there
// to CaptionTextColor. A missing link would break it for a reader that knows the names only.
const auto publishedStyler = TPublished<TCustomAdvToolBarStyler>().Object(
    u"CaptionAppearance", &TCustomAdvToolBarStyler::CaptionAppearance);
const auto publishedCaption = TPublished<TCaptionAppearance>().Color(
    u"CaptionTextColor", &TCaptionAppearance::CaptionTextColor, &TCaptionAppearance::SetCaptionTextColor);
}  // namespace

// ---- Quick access toolbar ----------------------------------------------------------

void TAdvToolBarPager::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  auto* qat = dynamic_cast<TAdvQuickAccessToolBar*>(reinterpret_cast<TControl*>(Message.WParam));
  if (!qat) return;
  if (Message.LParam) {
    FQuickAccessToolBar = qat;
    if (!ComponentState().Contains(csDestroying)) {
      qat->UpdateSize();
      Invalidate();
    }
  } else if (qat == FQuickAccessToolBar) {
    FQuickAccessToolBar = nullptr;
    if (!ComponentState().Contains(csDestroying)) Invalidate();
  }
}

TRect TAdvToolBarPager::GetQATRect() const {
  if (!FQuickAccessToolBar) return Rect(-1, -1, -1, -1);
  const TRect client = ClientRect();
  if (ShowQATBelow()) return Rect(client.Left + 2, client.Bottom - GetQATRowHeight(), client.Right - 2, client.Bottom);
  if (!FCaption->Visible()) return Rect(-1, -1, -1, -1);
  const Integer cw = client.Width();
  // The minimum caption width is held free at the right, but never more than the whole width, so
  // the result is not negative.
  Integer right = cw - std::min(cw, FCaption->MinWidth());
  TAdvGlowButton* leftmost = nullptr;
  for (TAdvGlowButton* b : {FCaptionMinBtn, FCaptionMaxBtn, FCaptionCloseBtn})
    if (b && b->Visible() && (!leftmost || b->Left() < leftmost->Left())) leftmost = b;
  // At a width of 800 with a minimum of 50, right starts at 750; a leftmost button at 710 takes
  // off 800 - 710 + 2 = 92 and leaves 658. The button is found by position, not by kind, so hidden
  // or rearranged buttons do no harm.
  if (leftmost) right -= cw - leftmost->Left() + 2;
  const Integer bottom = GetCaptionRect().Top + FCaption->Height();
  Integer top = bottom - (FCaption->Height() - 2);
  Integer left = (!GetScenicRibbonFlag() && !UsesColorTones()) ? FTabSettings->StartMargin() - 6 : 5;
  // Tab group headers further right keep the toolbar off their band.
  if (!ComponentState().Contains(csDesigning) && !FHideState) {
    Integer headerLeft = -1;
    for (Integer g = 0; g < FTabGroups->Count(); ++g) {
      // Groups starting at the first or second tab are passed over: their header lies so far left
      // that it would leave the toolbar no room.
      if (FTabGroups->Items(g)->TabIndexStart() <= 1) continue;
      const TRect h = GetTabGroupRect(g);
      if (h.Right >= 0 && h.Left > 0 && (headerLeft < 0 || h.Left < headerLeft)) headerLeft = h.Left;
    }
    if (headerLeft > 0 && headerLeft < right) right = headerLeft;
  }
  // At least 60 pixels are given, even if that reaches under a header or a button in a narrow
  // window.
  return Rect(left, top, std::max(right, left + 60), bottom);
}

bool TAdvToolBarPager::ShowQATBelow() const {
  return FQuickAccessToolBar && FQuickAccessToolBar->FullSize() && FQuickAccessToolBar->Visible();
}

void TAdvToolBarPager::SetShowQATBelow(bool Value) {
  if (!FQuickAccessToolBar || Value == ShowQATBelow()) return;
  // The height grows or shrinks by the toolbar's row before the full size flag changes, so the
  // layout run by the resize still sees the old state. That is why AlignPages is called again
  // after the flag is set. With a hidden toolbar only the flag changes, and QATVisibleChanged adds
  // the row later.
  if (FQuickAccessToolBar->Visible()) SetHeight(Height() + (Value ? GetQATRowHeight() : -GetQATRowHeight()));
  FQuickAccessToolBar->SetFullSize(Value);
  AlignPages();
  Invalidate();
}

// The height is changed by a difference, so this must run exactly once per real change, after the
// visibility has switched. A second call would add or remove the row twice.
void TAdvToolBarPager::QATVisibleChanged() {
  if (!FQuickAccessToolBar || !FQuickAccessToolBar->FullSize()) return;
  SetHeight(Height() + (FQuickAccessToolBar->Visible() ? GetQATRowHeight() : -GetQATRowHeight()));
}

void TAdvToolBarPager::RestoreFocusedControl() {
  if (ComponentState().Contains(csDesigning) || !FFocusCtrlH) return;
  // Nothing is to be given back when the remembered window is the pager or lies in it.
  if (HandleAllocated() && (FFocusCtrlH == Handle() || IsChild(Handle(), FFocusCtrlH))) return;
  TCustomForm* form = ParentForm();
  HWND focus = GetFocus();
  // Focus is moved only if it is still somewhere in this form; otherwise the user has gone to
  // another window and would be pulled back. IsWindow guards against a control destroyed since its
  // handle was stored.
  if (form && form->HandleAllocated() && focus && (focus == form->Handle() || IsChild(form->Handle(), focus)) &&
      IsWindow(FFocusCtrlH))
    ::SetFocus(FFocusCtrlH);
}

// ---- Ribbon state ------------------------------------------------------------------

namespace {
// Key serves as the file name for an ini file and as the registry path otherwise. The caller owns
// the store.
std::unique_ptr<TCustomIniFile> OpenStore(const TPersistence* P) {
  if (P->Location() == plIniFile) return std::make_unique<TIniFile>(P->Key());
  return std::make_unique<TRegistryIniFile>(P->Key());
}
}  // namespace

void TAdvToolBarPager::SaveState() {
  const TPersistence* p = FPersistence.get();
  if (!p->Enabled() || p->Key().empty() || p->Section().empty() || ComponentState().Contains(csDesigning)) return;
  std::unique_ptr<TCustomIniFile> store = OpenStore(p);
  store->WriteInteger(p->Section(), u"Minimized", FExpanded ? 0 : 1);
  // A hidden toolbar is stored as 0 even if it is set to full size, because ShowQATBelow also asks
  // for visibility. UpdateFile then writes out what the store may have buffered; a failure there
  // is caught in BeforeDestruction.
  store->WriteInteger(p->Section(), u"ShowQATBelow", ShowQATBelow() ? 1 : 0);
  store->UpdateFile();
}

void TAdvToolBarPager::LoadState() {
  const TPersistence* p = FPersistence.get();
  if (!p->Enabled() || p->Key().empty() || p->Section().empty() || ComponentState().Contains(csDesigning)) return;
  std::unique_ptr<TCustomIniFile> store = OpenStore(p);
  // Neither value switches back: 0 never expands or moves the toolbar up.
  if (store->ReadInteger(p->Section(), u"Minimized", FExpanded ? 0 : 1) > 0) Collaps();
  if (store->ReadInteger(p->Section(), u"ShowQATBelow", ShowQATBelow() ? 1 : 0) > 0) SetShowQATBelow(true);
}

// Works on the field it is given, so the left and the right margin share one rule: negative values
// are ignored and an equal one causes no layout.
void TAdvToolBarPager::SetPageMargin(Integer& Field, Integer Value) {
  if (Value < 0 || Field == Value) return;
  Field = Value;
  AlignPages();
  if (TAdvPage* page = ActivePage()) page->Invalidate();
}

bool TAdvToolBarPager::UsesGlass(bool CheckMaximized) const {
  if (!FTabSettings->Glass() || !FIsAeroVista || !GetScenicRibbonFlag() || ComponentState().Contains(csDesigning) ||
      FGroupStyle == gsWindows8)
    return false;
  // Without CheckMaximized only the settings count. With it, a maximised form has glass only while
  // the tab background is shaded; a pager without a form is treated as not maximised.
  if (!CheckMaximized) return true;
  TCustomForm* form = ParentForm();
  return !form || form->WindowState() != wsMaximized || FTabBackGroundShaded;
}
