/*
 * Implements a tabbed pager control and its pages. The pager keeps an ordered page list, fits each
 * page into the rectangle beside the tab row and shows the active one; changes to pages or
 * settings end in refreshing the scroller, tab rows and buttons and repainting. A page enters
 * through AddAdvPage, which first takes it from another pager, and leaves through RemoveAdvPage.
 * Activation goes through SwitchActivePage, where OnChanging can refuse it. Colours come from the
 * page itself, a tone set or the current styler. While key tips show, the pager hooks its form's
 * window procedure, and it unhooks before it is destroyed.
 */
#include "ui/pager/AdvOfficePager.h"

#include <algorithm>
#include <vector>

#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/KeyTipKeys.h"
#include "ui/ribbon/RibbonPainting.h"

namespace {
// The pager's entry in its form's window procedure.
struct TOfficePagerFormProc {
  // Shared with the pager, because a copy of this object may stay in the form's procedure chain
  // after the pager has let go. The record then still holds the saved procedure to pass messages
  // on to.
  std::shared_ptr<TAdvOfficePager::TFormHook> State;
  void operator()(TMessage& Message) const;
};
}  // namespace
#include "ui/pager/AdvOfficePagerStylers.h"

namespace OP = AdvOfficePager;

// The registered message that frees a close button after its own event.
UINT DestroyCloseButtonMessage();

// ---- TAdvOfficePage ------------------------------------------------------------------

TAdvOfficePage::TAdvOfficePage(TComponent* AOwner)
    : TCustomControl(AOwner),
      FTabAppearance(std::make_unique<OP::TTabAppearance>()),
      FPageAppearance(std::make_unique<OP::TVistaBackground>()),
      FProgress(std::make_unique<TTabProgress>()) {
  FIPicture = std::make_unique<TGDIPPicture>();
  FIDisabledPicture = std::make_unique<TGDIPPicture>();
  // The handlers set here and below capture this page, so the destructor clears each of them
  // before anything else is taken down.
  FIPicture->OnChange = [this](TObject*) { PictureChanged(); };
  FIDisabledPicture->OnChange = [this](TObject*) { PictureChanged(); };
  TControlStyle S = ControlStyle();
  S.Include(csAcceptsControls);
  S.Exclude(csOpaque);
  SetControlStyle(S);
  SetDoubleBuffered(true);
  FTabAppearance->OnChange = [this](TObject*) {
    RepaintPager();
    Invalidate();
  };
  FTabAppearance->OnFontChange = [this](TObject*) { TabAppearanceFontChanged(); };
  // Page appearance concerns the page's own area, so the cached picture is dropped and only the
  // page repaints. The tab appearance and progress handlers repaint the pager too, since it draws
  // the tabs.
  FPageAppearance->OnChange = [this](TObject*) {
    FValidCache = false;
    Invalidate();
  };
  FProgress->OnChange = [this](TObject*) {
    RepaintPager();
    Invalidate();
  };
  // A page owned by a pager starts with the current page count as its tab number, so the third
  // page gets 2. Ownership alone does not put it in the page list; AddAdvPage does.
  if (auto* P = dynamic_cast<TAdvOfficePager*>(AOwner)) FTabIndex = P->AdvPageCount();
}

TAdvOfficePage::~TAdvOfficePage() {
  FTabAppearance->OnChange = nullptr;
  FTabAppearance->OnFontChange = nullptr;
  FPageAppearance->OnChange = nullptr;
  FProgress->OnChange = nullptr;
  FIPicture->OnChange = nullptr;
  FIDisabledPicture->OnChange = nullptr;
  // Leaving the pager also releases the close buttons and the key tip. The pager's destructor
  // clears FAdvOfficePager beforehand, so this step is skipped when the pager goes first.
  if (FAdvOfficePager) FAdvOfficePager->RemoveAdvPage(this);
  if (FParentPager && FParentPager->FFloatingPages) {
    Integer i = FParentPager->FFloatingPages->IndexOf(this);
    if (i >= 0) FParentPager->FFloatingPages->Delete(i);
  }
}

void TAdvOfficePage::RepaintPager() {
  if (FAdvOfficePager) FAdvOfficePager->Invalidate();
}

void TAdvOfficePage::TabAppearanceFontChanged() {
  // The page's own tab appearance counts only while FUseTabAppearance is set; otherwise the tab is
  // drawn with the tones or the styler and its size cannot have changed.
  if (!FUseTabAppearance) return;
  Invalidate();
  if (!FAdvOfficePager) return;
  FAdvOfficePager->Invalidate();
  // With CloseOnTab the active tab carries a close button, so a tab of another width means the
  // buttons must be updated before the scroller and the rows.
  if (FAdvOfficePager->CloseOnTab() && FAdvOfficePager->ActivePage() == this) FAdvOfficePager->UpdateButtons();
  FAdvOfficePager->UpdateTabScroller();
  FAdvOfficePager->BuildTabRows();
}

void TAdvOfficePage::SetAdvOfficePager(TAdvOfficePager* Value) {
  if (FAdvOfficePager == Value) return;
  // RemoveAdvPage clears FAdvOfficePager, so the SetParent call below takes its plain path instead
  // of starting another change of pager.
  if (FAdvOfficePager) FAdvOfficePager->RemoveAdvPage(this);
  if (Value) {
    SetParent(Value);
    Value->AddAdvPage(this);
    // A joining page must not share its number with a page already there.
    FTabIndex = Value->NextTabIndex(this);
  }
  TabAppearanceFontChanged();
  if (FGlow && FAdvOfficePager) FAdvOfficePager->UpdateGlowTimer();
}

void TAdvOfficePage::SetParent(TWinControl* AParent) {
  auto* ParentPage = dynamic_cast<TAdvOfficePage*>(AParent);
  auto* ParentPager = dynamic_cast<TAdvOfficePager*>(AParent);
  // The plain path serves parents that are neither page nor pager, a page that belongs to no pager
  // yet, and the nested calls made while SetAdvOfficePager runs from here.
  if ((!ParentPage && !ParentPager) || !FAdvOfficePager || FUpdatingParent) {
    TCustomControl::SetParent(AParent);
    return;
  }
  // Another page given as parent stands for its pager and for a position in it: the page moves to
  // that neighbour's index and becomes a child of the pager, not of the neighbour.
  TAdvOfficePager* Target = ParentPage ? ParentPage->AdvOfficePager() : ParentPager;
  if (Target != FAdvOfficePager) {
    const bool Was = FUpdatingParent;
    // The flag stops SetAdvOfficePager's own SetParent call from coming back through this branch.
    // The earlier value is restored on an exception too, or later parent changes would skip the
    // transfer.
    FUpdatingParent = true;
    try {
      SetAdvOfficePager(Target);
    } catch (...) {
      FUpdatingParent = Was;
      throw;
    }
    FUpdatingParent = Was;
  }
  // Target is null when the page given as parent belongs to no pager; that, or a transfer that did
  // not take place, is reported before any index is used.
  if (!Target || FAdvOfficePager != Target) throw Exception(u"Invalid Parent");
  if (ParentPage) {
    const Integer Own = Target->IndexOfPage(this), Other = Target->IndexOfPage(ParentPage);
    const Integer Count = Target->AdvPageCount();
    if (Own < 0 || Own >= Count || Other < 0 || Other >= Count)
      throw Exception(u"Invalid Parent " + IntToStr(Own) + u":" + IntToStr(Other));
    Target->MoveAdvPage(Own, Other);
  }
  TCustomControl::SetParent(Target);
  Target->Invalidate();
  Invalidate();
}

void TAdvOfficePage::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Invalidate();
  if (!FAdvOfficePager) return;
  FAdvOfficePager->Invalidate();
  if (FAdvOfficePager->CloseOnTab() && FAdvOfficePager->ActivePage() == this) FAdvOfficePager->UpdateButtons();
  FAdvOfficePager->UpdateTabScroller();
  FAdvOfficePager->BuildTabRows();
}

void TAdvOfficePage::SetWideCaption(const String& Value) {
  if (FWideCaption == Value) return;
  FWideCaption = Value;
  Invalidate();
  // A non-empty Caption takes precedence, so a new wide caption affects the tab's size only while
  // Caption is empty.
  if (FAdvOfficePager && FCaption.empty()) {
    FAdvOfficePager->Invalidate();
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->BuildTabRows();
  }
}

void TAdvOfficePage::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  if (FAdvOfficePager) {
    TStringList* Closed = FAdvOfficePager->FClosedPageList.get();
    // The entry is found by the page object and not by its name, so renaming the page does not
    // lose it. Testing the index both ways keeps a page from being listed twice or removed when
    // absent.
    const Integer i = Closed->IndexOfObject(this);
    if (Value && i >= 0) Closed->Delete(i);
    if (!Value && i < 0) Closed->AddObject(Name(), this);
    FAdvOfficePager->UpdateClosedListButton();
  }
  // The flag changes before the scroller and rows are rebuilt, because they must count this tab in
  // its new state.
  FTabVisible = Value;
  if (FAdvOfficePager) {
    if (FAdvOfficePager->CloseOnTab()) FAdvOfficePager->UpdateButtons();
    if (TAdvOfficePage* A = FAdvOfficePager->ActivePage()) A->Invalidate();
    FAdvOfficePager->Invalidate();
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->BuildTabRows();
  }
  Invalidate();
}

void TAdvOfficePage::ReleaseCloseButton(bool Glow, bool Chrome) {
  // Cleared at once, freed later: this may run inside the button's own event.
  if (Glow && FCloseButton) {
    TControl* B = FCloseButton;
    FCloseButton = nullptr;
    TAdvOfficePager::ReleaseControl(B);
  }
  if (Chrome && FCloseButtonChrome) {
    TControl* B = FCloseButtonChrome;
    FCloseButtonChrome = nullptr;
    TAdvOfficePager::ReleaseControl(B);
  }
}

void TAdvOfficePage::SetShowClose(bool Value) {
  if (FShowClose == Value) return;
  FShowClose = Value;
  if (!Value) ReleaseCloseButton();
  if (FAdvOfficePager) {
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->Invalidate();
  }
  Invalidate();
}

void TAdvOfficePage::SetShowCheckBox(bool Value) {
  if (FShowCheckBox == Value) return;
  FShowCheckBox = Value;
  if (FAdvOfficePager) {
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->Invalidate();
  }
  Invalidate();
}

void TAdvOfficePage::SetTabEnabled(bool Value) {
  if (FTabEnabled == Value) return;
  FTabEnabled = Value;
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  // While loading, the rows are left alone; Loaded builds them once when all properties are in.
  if (FAdvOfficePager && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning)) {
    FAdvOfficePager->UpdateButtons();
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->BuildTabRows();
  }
  RepaintPager();
}

void TAdvOfficePage::PictureChanged() {
  // A picture of another size changes the tab's length.
  if (FAdvOfficePager && !ComponentState().Contains(csLoading)) {
    FAdvOfficePager->UpdateTabScroller();
    FAdvOfficePager->BuildTabRows();
  }
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetPicture(const TGDIPPicture* Value) {
  // The appearance of the new picture also reaches PictureChanged through the OnChange handler set
  // in the constructor, which is where the tab's length is worked out again.
  FIPicture->Assign(Value);
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetDisabledPicture(const TGDIPPicture* Value) {
  FIDisabledPicture->Assign(Value);
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetBadge(const String& Value) {
  if (FBadge == Value) return;
  FBadge = Value;
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetBadgeColor(TColor Value) {
  if (FBadgeColor == Value) return;
  FBadgeColor = Value;
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetBadgeTextColor(TColor Value) {
  if (FBadgeTextColor == Value) return;
  FBadgeTextColor = Value;
  Invalidate();
  RepaintPager();
}

void TAdvOfficePage::SetUseTabAppearance(bool Value) {
  if (FUseTabAppearance == Value) return;
  FUseTabAppearance = Value;
  TabAppearanceFontChanged();
  RepaintPager();
  Invalidate();
}

void TAdvOfficePage::SetUsePageAppearance(bool Value) {
  if (FUsePageAppearance == Value) return;
  FUsePageAppearance = Value;
  FValidCache = false;
  Invalidate();
}

Integer TAdvOfficePage::PageIndex() const { return FAdvOfficePager ? FAdvOfficePager->IndexOfPage(this) : -1; }

void TAdvOfficePage::SetPageIndex(Integer Value) {
  // An index out of range is ignored rather than clamped, and a page without a pager has no index
  // to change.
  if (!FAdvOfficePager || Value < 0 || Value >= FAdvOfficePager->AdvPageCount()) return;
  FAdvOfficePager->MoveAdvPage(PageIndex(), Value);
  FAdvOfficePager->Invalidate();
  Invalidate();
}

void TAdvOfficePage::SelectFirstControl() {
  if (TWinControl* C = FindNextControl(nullptr, true, true, false)) {
    if (TCustomForm* F = GetParentForm(this)) F->SetActiveControl(C);
  }
}

// ---- TAdvOfficePager: life -----------------------------------------------------------

TAdvOfficePager::TAdvOfficePager(TComponent* AOwner)
    : TCustomControl(AOwner),
      FButtonSettings(std::make_unique<TPageButtonSettings>()),
      FClosedPageList(std::make_unique<TStringList>()),
      FAdvPages(std::make_unique<OP::TDbgList>()),
      FTabSettings(std::make_unique<TPagerTabSettings>()),
      FTabScroller(std::make_unique<TPagerTabScroller>()) {
  // The glass look needs all four at once: common controls 6, Vista or later, composition switched
  // on, and a running program rather than the designer.
  FIsAeroVista = IsComCtl6OrLater() && IsVistaOrLater() && IsCompositionEnabled() && !Designing();
  TControlStyle S = ControlStyle();
  S.Include(csAcceptsControls);
  S.Exclude(csOpaque);
  SetControlStyle(S);
  FTabSettings->OnChange = [this](TObject*) { RefreshPager(); };
  FTabSettings->SetPager(this);
  FButtonSettings->OnChange = [this](TObject*) { ButtonSettingsChanged(); };
  FIsWinXP = IsComCtl6OrLater();
  SetDoubleBuffered(true);
  SetBounds(Left(), Top(), 400, 200);

  // The internal styler is owned by the pager and is the fallback whenever no external styler is
  // set, so FCurrentOfficePagerStyler has a valid target from here on.
  FInternalOfficePagerStyler = new TCustomAdvOfficePagerStyler(this);
  FInternalOfficePagerStyler->SetName(u"InternalStyler");
  FInternalOfficePagerStyler->SetSubComponent(true);
  FInternalOfficePagerStyler->AddControl(this);
  FCurrentOfficePagerStyler = FInternalOfficePagerStyler;
  {
    // The default look is the Office 2007 Luna preset of the office styler.
    TAdvOfficePagerOfficeStyler Luna(nullptr);
    Luna.SetStyle(psOffice2007Luna);
    // Luna is a local object that goes at the end of this block, so the internal styler must take
    // over its values and not keep a pointer to it.
    FInternalOfficePagerStyler->Assign(&Luna);
  }
}

TAdvOfficePager::~TAdvOfficePager() {
  // The form may outlive the pager, so its window procedure is given back before any field goes.
  UnhookForm();
  for (TCustomForm* F : FPendingRelease) F->RemoveFreeNotification(this);
  FPendingRelease.clear();
  // Floating windows of this pager's pages go with it; they would otherwise
  // dock their pages back into a pager that no longer exists.
  while (FFloatingPages && FFloatingPages->Count() > 0) {
    // The page leaves the list and forgets its pager before its window is freed. Its destructor
    // would otherwise look itself up in this list again, and the loop relies on the count going
    // down each round.
    auto* Page = static_cast<TAdvOfficePage*>(FFloatingPages->Items(FFloatingPages->Count() - 1));
    FFloatingPages->Delete(FFloatingPages->Count() - 1);
    Page->FParentPager = nullptr;
    if (TFloatingPagerWindow* W = Page->GetFloatingWindow()) {
      // Without its close handler the window cannot start docking its page while it is being
      // freed.
      W->OnClose = nullptr;
      FreeObject(W);
    }
  }
  if (FClonedOfPager) FClonedOfPager = nullptr;
  if (FOfficePagerStyler) FOfficePagerStyler->RemoveControl(this);
  FInternalOfficePagerStyler->RemoveControl(this);
  // Pages outlive the list only as children; they must not call back, nor
  // keep the close buttons this pager owns.
  for (Integer i = 0; i < FAdvPages->Count(); ++i) {
    auto* Page = static_cast<TAdvOfficePage*>(FAdvPages->Items(i));
    Page->FAdvOfficePager = nullptr;
    Page->FCloseButton = nullptr;
    Page->FCloseButtonChrome = nullptr;
    Page->FShortCutHint = nullptr;  // the windows are the pager's
  }
  FAdvPages->Clear();
  if (FFloatingPages) {
    for (Integer i = 0; i < FFloatingPages->Count(); ++i)
      static_cast<TAdvOfficePage*>(FFloatingPages->Items(i))->FParentPager = nullptr;
    FFloatingPages.reset();
  }
}

void TAdvOfficePager::Loaded() {
  TCustomControl::Loaded();
  // OnChanging is raised only once this flag is set, so activating pages while the form loads asks
  // no one.
  FPropertiesLoaded = true;
  UpdateTabScroller();
  BuildTabRows();
  UpdateButtons();
}

void TAdvOfficePager::SetParent(TWinControl* AParent) {
  if (dynamic_cast<TAdvOfficePager*>(AParent)) throw Exception(u"Invalid Parent");
  TCustomControl::SetParent(AParent);
  // A pager made in code is not streamed and gets no Loaded call, so its first parent takes over
  // that role.
  if (!FPropertiesLoaded && !Designing() && !Loading()) {
    FPropertiesLoaded = true;
    UpdateButtons();
  }
}

void TAdvOfficePager::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && (dynamic_cast<TAdvGlowButton*>(AComponent) || dynamic_cast<TAdvPagerButton*>(AComponent))) {
    // A button going (also while the pager goes): nothing keeps it.
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      if (AdvPages(i)->FCloseButton == AComponent) AdvPages(i)->FCloseButton = nullptr;
      if (AdvPages(i)->FCloseButtonChrome == AComponent) AdvPages(i)->FCloseButtonChrome = nullptr;
    }
    for (TAdvGlowButton** B : {&FCloseButtonGlobal, &FPageListButton, &FClosedListButton, &FScrollPrevButton,
                               &FScrollNextButton, &FScrollFirstButton, &FScrollLastButton})
      if (*B == AComponent) *B = nullptr;
  }
  if (Operation == opRemove && AComponent == FInternalClosedListMenu) FInternalClosedListMenu = nullptr;
  if (Operation == opRemove && AComponent == FArrow) FArrow = nullptr;
  if (Operation == opRemove) {
    // These forms were released while a drag was running; one that is freed elsewhere must leave
    // the list, or a later pass would use a dead pointer.
    FPendingRelease.erase(std::remove(FPendingRelease.begin(), FPendingRelease.end(), AComponent),
                          FPendingRelease.end());
    if (AComponent == FFloatingWindow) FFloatingWindow = nullptr;
  }
  // The references below matter only while the pager lives on. Resetting the styler or removing a
  // page repaints and rebuilds, which must not happen to a pager being destroyed.
  if (Operation == opRemove && !Destroying()) {
    if (AComponent == FOfficePagerStyler) SetAdvOfficePagerStyler(nullptr);
    if (AComponent == FHookedForm) {
      FHookedForm = nullptr;  // its window procedure goes with it
      // The form's procedure may still hold the shared record, so its back pointer is cleared
      // before the pager drops its own share.
      if (FFormHook) FFormHook->Pager = nullptr;
      FFormHook.reset();
    }
    if (AComponent == FPageListMenu) FPageListMenu = nullptr;
    if (AComponent == FClosedListMenu) FClosedListMenu = nullptr;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (auto* Page = dynamic_cast<TAdvOfficePage*>(AComponent)) RemoveAdvPage(Page);
  }
  TCustomControl::Notification(AComponent, Operation);
}

void TAdvOfficePager::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_DESTROY:
      // The window handle is about to go, and messages of the form must not be led into the pager
      // after that.
      if (!Designing()) UnhookForm();
      break;
    case WM_GETDLGCODE:
      Message.Result = 0x81;  // arrows and characters
      return;
    case WM_KEYDOWN: {
      const WORD Key = WORD(Message.WParam);
      if (Key == VK_TAB) {
        if (Parent()) Parent()->SelectNext(this, true, true);
      } else if (Key == VK_ESCAPE) {
        HideTabShortCutHints();
      } else if (Key == VK_LEFT || Key == VK_UP) {
        HideTabShortCutHints();
        SelectNextPage(false);
      } else if (Key == VK_RIGHT || Key == VK_DOWN) {
        HideTabShortCutHints();
        SelectNextPage(true);
      } else if (FTabShortCutHintShowing) {
        // Other keys count as key-tip typing only while the tips are on screen; the arrow keys
        // above close the tips and page instead.
        KeyTipKeyDown(Key);
      }
      break;
    }
    case CM_DIALOGKEY:
      // Ctrl+Tab (Shift for backwards) pages through while the focus is in the pager.
      if (Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        // The focus may sit on the pager or on a control anywhere inside it. In other cases the
        // key falls through to the base class.
        TWinControl* Focus = TWinControl::FindControl(::GetFocus());
        if (Focused() || (Focus && ContainsControl(Focus))) {
          // GetKeyState is negative while a key is held, so a value of 0 or more means Shift is up
          // and the direction is forward.
          SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
          Message.Result = 1;
          return;
        }
      }
      break;
    case CM_DIALOGCHAR:
      for (Integer i = 0; i < AdvPageCount(); ++i) {
        TAdvOfficePage* P = AdvPages(i);
        const String& Caption = P->Caption().empty() ? P->WideCaption() : P->Caption();
        // A hidden or disabled tab cannot be reached by its accelerator.
        if (IsAccel(Word(Message.WParam), Caption) && P->TabVisible() && P->TabEnabled() && CanFocus()) {
          SetActivePageIndex(i);
          Message.Result = 1;
          return;
        }
      }
      break;
    case CM_HINTSHOW: {
      // The base class runs first, so the text chosen below has the last word over the hint it
      // filled in.
      TCustomControl::WndProc(Message);
      // Tabs show their page's hint, or none at all with ShowTabHint off.
      auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
      if (!Info) return;
      if (PtOnInsertButton(Info->CursorPos.X, Info->CursorPos.Y))
        Info->HintStr = FButtonSettings->InsertButtonHint;
      else if (!FShowTabHint)
        Info->HintStr.clear();
      else if (FHintPageIndex >= 0 && FHintPageIndex < AdvPageCount())
        Info->HintStr = AdvPages(FHintPageIndex)->TabHint();
      return;
    }
    default:
      if (Message.Msg == DestroyCloseButtonMessage() && Message.WParam != 0) {
        // WParam carries the object itself. ReleaseCloseButton has already cleared the page's
        // pointer, so nothing there still refers to the button when it is freed at this point.
        FreeObject(reinterpret_cast<TObject*>(Message.WParam));
        return;
      }
      break;
  }
  // What follows reacts after the base class has done its part. Cases above that return do not get
  // here.
  TCustomControl::WndProc(Message);
  if (Message.Msg == WM_KILLFOCUS) {
    if (FTabShortCutHintShowing) HideTabShortCutHints();
  } else if (Message.Msg == CM_FOCUSCHANGED) {
    auto* Focused = reinterpret_cast<TWinControl*>(Message.LParam);
    if (Focused != this && FTabShortCutHintShowing) HideTabShortCutHints();
    if (Focused == this && !Loading() && !Designing()) ShowTabShortCutHints();
    InvalidateTab(-1);
  } else if (Message.Msg == CM_MOUSELEAVE) {
    FHintPageIndex = -1;
    if (!Designing()) {
      // Still over the tabs (the page side shrunk by 4): the cursor went onto a child.
      TRect Area = GetTabLayoutRect();
      switch (FTabPosition) {
        case tpTop: Area.Bottom -= 4; break;
        case tpBottom: Area.Top += 4; break;
        case tpLeft: Area.Right -= 4; break;
        case tpRight: Area.Left += 4; break;
      }
      POINT Cursor{};
      GetCursorPos(&Cursor);
      const TPoint P = ScreenToClient(Point(Cursor.x, Cursor.y));
      const bool Inside = P.X >= Area.Left && P.X < Area.Right && P.Y >= Area.Top && P.Y < Area.Bottom;
      if (!Inside && FHotPageIndex >= 0) {
        // The active tab only loses its hot state, while another tab fades out. The fade is
        // started before the index is cleared because it needs the index to find the page.
        if (FHotPageIndex == FActivePageIndex) {
          FHotPageIndex = -1;
          Invalidate();
        } else if (FHotPageIndex < AdvPageCount()) {
          StartFade(AdvPages(FHotPageIndex), -20, gsHover);
          FHotPageIndex = -1;
          InvalidateTab(-1);
        }
      }
    }
  } else if (Message.Msg == WM_SIZE) {
    // The pages take their new rectangle first; scroller and rows then follow the new size, and
    // cached page pictures of the old size are dropped last.
    PlaceAllPages();
    UpdateTabScroller();
    if (FMultiLine) UpdateButtons();
    BuildTabRows();
    SetPageCacheValid(false);
  } else if (Message.Msg == CM_VISIBLECHANGED) {
    if (TAdvOfficePage* A = ActivePage()) A->SetVisible(Visible());
  } else if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
    // A control docked as a page is dragged away from its tab, or floated by a double click.
    if (TControl* C = GetDockClientAt(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam))) {
      if (Message.Msg == WM_LBUTTONDOWN) {
        if (C->DragMode() == dmAutomatic && C->DragKind() == dkDock) C->BeginDrag(false);
      } else {
        C->ManualDock(nullptr);
      }
    }
  }
}

void TAdvOfficePager::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  PlaceAllPages();
}

void TAdvOfficePager::RefreshPager() {
  // This is the full refresh, for settings that may change the tab height: the page rectangle
  // depends on it, so pages are placed before buttons, scroller and rows.
  SetPageCacheValid(false);
  PlaceAllPages();
  UpdateButtons();
  UpdateTabScroller();
  BuildTabRows();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

// ---- Pages ---------------------------------------------------------------------------

TAdvOfficePage* TAdvOfficePager::AdvPages(Integer Index) const {
  return static_cast<TAdvOfficePage*>(FAdvPages->GetItemsEx(Index));
}

Integer TAdvOfficePager::IndexOfPage(const TAdvOfficePage* AdvPage) const {
  return FAdvPages->IndexOf(const_cast<TAdvOfficePage*>(AdvPage));
}

Integer TAdvOfficePager::AdvPageVisibleCount() const {
  Integer N = 0;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->Visible()) ++N;
  return N;
}

Integer TAdvOfficePager::VisibleTabCount() const {
  Integer N = 0;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->TabVisible()) ++N;
  return N;
}

TAdvOfficePage* TAdvOfficePager::FindPageByTabIndex(Integer Index) const {
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->TabIndex() == Index) return AdvPages(i);
  return nullptr;
}

Integer TAdvOfficePager::AddAdvPage(TAdvOfficePage* AdvPage) {
  if (!AdvPage) return -1;
  // Fetched before the page changes hands, so that the window it came from can still be found and
  // retired further down.
  TFloatingPagerWindow* Floating = AdvPage->GetFloatingWindow();
  // A page belongs to one pager: a floating clone (or any other pager) lets go first.
  if (AdvPage->FAdvOfficePager && AdvPage->FAdvOfficePager != this) AdvPage->FAdvOfficePager->RemoveAdvPage(AdvPage);
  Integer Result = IndexOfPage(AdvPage);
  if (Result < 0) {
    for (Integer i = 0; i < AdvPageCount(); ++i)
      if (AdvPages(i)->TabIndex() == AdvPage->TabIndex()) {
        // Tab numbers decide the order in ResetPages, so a newcomer that shares one with a page
        // already here is given another.
        AdvPage->SetTabIndex(NextTabIndex(AdvPage));
        break;
      }
    FAdvPages->Add(AdvPage);
    Result = AdvPageCount() - 1;
    if (FFloatingPages) {
      // A page that docks back leaves the list of floating pages, so ResetPages and the destructor
      // do not treat it as floating any longer.
      Integer f = FFloatingPages->IndexOf(AdvPage);
      if (f >= 0) FFloatingPages->Delete(f);
    }
    if (Designing()) {
      if (!AdvPage->UsePageAppearance()) AdvPage->PageAppearance()->Assign(PageAppearanceOf(nullptr));
      if (!AdvPage->UseTabAppearance()) AdvPage->TabAppearance()->Assign(TabAppearanceOf(nullptr));
    }
  }
  // For a page without a pager this sets the parent directly, since TAdvOfficePage::SetParent
  // transfers pages only when they already have one.
  if (AdvPage->Parent() != this) AdvPage->SetParent(this);
  AdvPage->FAdvOfficePager = this;
  PlacePage(AdvPage);
  if (!IsFloatingClone()) AdvPage->FFloating = false;
  if (Floating && Floating->AdvPager() != this) {
    // Freed later: this may run inside the window's own close event.
    if (Floating->AdvPager()) Floating->AdvPager()->FClonedOfPager = nullptr;
    Floating->SetAdvPager(nullptr);
    Floating->Hide();
    if (FDraging) {
      // Docked back during a drag that a press in that very window started.
      Floating->FreeNotification(this);
      FPendingRelease.push_back(Floating);
    } else {
      Floating->Release();
    }
  }
  // Pages lie on top of each other in the same rectangle, so a page that is not the active one is
  // hidden as it comes in.
  if (Result != FActivePageIndex) AdvPage->SetVisible(false);
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) {
    A->BringToFront();
    A->Invalidate();
  }
  UpdateTabScroller();
  BuildTabRows();
  return Result;
}

Integer TAdvOfficePager::AddAdvPage(const String& PageCaption) {
  auto* Page = CreateObject<TAdvOfficePage>(this);
  Page->SetCaption(PageCaption);
  return AddAdvPage(Page);
}

void TAdvOfficePager::RemoveAdvPage(TAdvOfficePage* AdvPage) {
  const Integer Index = IndexOfPage(AdvPage);
  // A page that is not listed is left alone, so calling this twice for the same page does no harm.
  if (Index < 0) return;
  Integer Fallback, Target;
  // The next page is activated while the old one is still in the list, and the index is then
  // corrected for the gap. Of A, B and C with B active, C becomes active at 2, and the fallback 1
  // is its place once B is gone.
  if (Index == FActivePageIndex) {
    SelectNextPage(true);
    Fallback = FActivePageIndex - 1 >= 0 ? FActivePageIndex - 1 : FActivePageIndex;
  } else if (Index < FActivePageIndex) {
    Fallback = FActivePageIndex - 1;
  } else {
    Fallback = FActivePageIndex;
  }
  Target = Fallback;
  if (IndexOfPage(AdvPage) == FActivePageIndex) {
    SelectNextPage(true);
    Target = FActivePageIndex;
  }
  AdvPage->ReleaseCloseButton();
  // This must come before FAdvOfficePager is cleared, since the page needs its pager to free the
  // tip window.
  AdvPage->HideShortCutHint();
  const Integer Closed = FClosedPageList->IndexOfObject(AdvPage);
  if (Closed >= 0) FClosedPageList->Delete(Closed);
  FAdvPages->Delete(IndexOfPage(AdvPage));
  AdvPage->FAdvOfficePager = nullptr;
  // A fade that outlives the page's place in the pager must not tick on.
  AdvPage->StopFade();
  const Integer Visible = VisibleTabCount();
  if (Visible > 0) {
    SetActivePageIndex(Target < Visible ? Target : Fallback);
  } else {
    // No tab is left to show: nothing is active rather than a stale index
    // that a later page would silently inherit.
    FActivePageIndex = -1;
  }
  if (!Destroying()) {
    UpdateButtons();
    UpdateTabScroller();
    BuildTabRows();
  }
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::MoveAdvPage(Integer CurIndex, Integer NewIndex) {
  if (CurIndex < 0 || CurIndex >= AdvPageCount() || NewIndex < 0 || NewIndex >= AdvPageCount()) return;
  // The active page is remembered as an object because the move shifts indexes: moving 0 to 2 puts
  // the page from 1 at 0 and the one from 2 at 1.
  TAdvOfficePage* Active = ActivePage();
  FAdvPages->Move(CurIndex, NewIndex);
  if (Active) SetActivePage(Active);
  UpdateTabScroller();
  BuildTabRows();
  if (OnTabMoved) OnTabMoved(this, CurIndex, NewIndex);
}

void TAdvOfficePager::ClearAdvPages() {
  // Going from the end keeps the remaining indexes valid. Each page leaves the list before it is
  // freed, so its destructor finds no pager to leave.
  for (Integer i = AdvPageCount() - 1; i >= 0; --i) {
    TAdvOfficePage* Page = AdvPages(i);
    RemoveAdvPage(Page);
    FreeObject(Page);
  }
}

void TAdvOfficePager::ResetPages() {
  if (FFloatingPages) {
    for (Integer i = FFloatingPages->Count() - 1; i >= 0; --i) {
      auto* Page = static_cast<TAdvOfficePage*>(FFloatingPages->Items(i));
      // AddAdvPage may renumber a page whose number is already taken, so the old number is kept
      // and put back. The page just added is the last in the list, and the sort below then finds
      // its former place.
      const Integer TabIndex = Page->TabIndex();
      AddAdvPage(Page);
      AdvPages(AdvPageCount() - 1)->SetTabIndex(TabIndex);
    }
  }
  for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->SetTabVisible(true);
  // Ascending TabIndex, ties in list order, whatever number the order starts at.
  std::vector<TAdvOfficePage*> Order;
  for (Integer i = 0; i < AdvPageCount(); ++i) Order.push_back(AdvPages(i));
  std::stable_sort(Order.begin(), Order.end(),
                   [](const TAdvOfficePage* A, const TAdvOfficePage* B) { return A->TabIndex() < B->TabIndex(); });
  // Places before N are already final, so each page moves forward into its place without
  // disturbing them. Pages already in place are skipped and raise no OnTabMoved.
  for (Integer N = 0; N < Integer(Order.size()); ++N)
    if (IndexOfPage(Order[size_t(N)]) != N) MoveAdvPage(IndexOfPage(Order[size_t(N)]), N);
}

TAdvOfficePage* TAdvOfficePager::FindNextPage(TAdvOfficePage* CurPage, bool GoForward, bool CheckTabVisible) const {
  const Integer Count = AdvPageCount();
  if (Count == 0) return nullptr;
  Integer Start = IndexOfPage(CurPage);
  // Without a current page the search starts at an end: the first page going forward, the last
  // going back. CheckTabVisible is not consulted for this answer.
  if (!CurPage || Start < 0) return GoForward ? AdvPages(0) : AdvPages(Count - 1);
  Integer I = Start;
  for (Integer Step = 0; Step < Count; ++Step) {
    I += GoForward ? 1 : -1;
    // The search wraps round, so from the last of three pages forward comes 0. After Count steps
    // it reaches CurPage itself, which is returned when no other page qualifies.
    if (I >= Count) I = 0;
    if (I < 0) I = Count - 1;
    if (!CheckTabVisible || AdvPages(I)->TabVisible()) return AdvPages(I);
  }
  return nullptr;
}

void TAdvOfficePager::SelectNextPage(bool GoForward) {
  if (FActivePageIndex < 0) return;
  const Integer Count = AdvPageCount();
  if (Count == 0) return;
  Integer I = FActivePageIndex;
  const Integer Steps = VisibleTabCount();
  for (Integer Step = 0; Step < Steps; ++Step) {
    I += GoForward ? 1 : -1;
    if (I >= Count) I = 0;
    if (I < 0) I = Count - 1;
    TAdvOfficePage* P = AdvPages(I);
    // Hidden and disabled tabs are passed over, and if no other tab is found the active page stays
    // as it is.
    if (I != FActivePageIndex && P->TabVisible() && P->TabEnabled()) {
      SetActivePageIndex(I);
      return;
    }
  }
}

// ---- Active page ---------------------------------------------------------------------

TAdvOfficePage* TAdvOfficePager::ActivePage() const {
  if (FActivePageIndex >= 0 && FActivePageIndex < AdvPageCount()) return AdvPages(FActivePageIndex);
  return nullptr;
}

void TAdvOfficePager::SetActivePage(TAdvOfficePage* Page) {
  const Integer I = IndexOfPage(Page);
  if (I >= 0) SetActivePageIndex(I);
}

void TAdvOfficePager::SetActivePageIndex(Integer Value) {
  if (Value >= 0 && Value < AdvPageCount()) {
    // A hidden tab or one scrolled out of the row: scroll so that it leads.
    Integer N = 0;
    for (Integer i = 0; i < Value; ++i)
      if (AdvPages(i)->TabVisible()) ++N;
    // Fixed tabs do not scroll, so they do not count in the scroll position. With Value 5, one
    // hidden tab before it and one fixed tab, N is 5 - 1 - 1 = 3.
    if (FFixedTabs > 0 && !Designing()) N -= FFixedTabs;
    // A Left of -1 marks a tab that has no place in the row. The position is capped at the
    // scroller's maximum, so near the end the tab may not come first.
    if (GetTabRect(Value).Left == -1) FTabScroller->SetPosition(std::min(N, FTabScroller->Max()));
  }
  SwitchActivePage(Value);
  InvalidateTab(-1);
}

void TAdvOfficePager::ShowPageHoldingOnShow(TAdvOfficePage* Page) {
  // The handler is set aside so that making the page visible does not raise OnShow.
  // SwitchActivePage calls it once itself, when the change is complete.
  TNotifyEvent Held = std::move(Page->OnShow);
  Page->OnShow = nullptr;
  Page->SetVisible(true);
  Page->BringToFront();
  Page->OnShow = std::move(Held);
}

void TAdvOfficePager::SwitchActivePage(Integer NewIndex) {
  const Integer Count = AdvPageCount();
  if (NewIndex < 0 || NewIndex >= Count) return;
  // Choosing the active page again does nothing, except that a lone page goes through the whole
  // sequence and is shown again.
  if (NewIndex == FActivePageIndex && Count > 1) return;
  HideTabShortCutHints();
  bool AllowChange = true;
  // The question comes before any page is hidden or the index changes, so a refusal leaves the
  // active page untouched.
  if (OnChanging && FPropertiesLoaded && !Destroying()) OnChanging(this, FActivePageIndex, NewIndex, AllowChange);
  if (!AllowChange) return;
  TCustomForm* Form = GetParentForm(this);
  TAdvOfficePage* Old = ActivePage();
  bool HadFocus = false;
  if (Form && Old) {
    // The focused control may lie several levels deep in the old page, so its chain of parents is
    // followed. This has to happen before the page is hidden.
    for (TWinControl* C = Form->ActiveControl(); C; C = C->Parent())
      if (C == Old) {
        HadFocus = true;
        break;
      }
  }
  if (Old) {
    Old->SetVisible(false);
    if (Old->OnHide) Old->OnHide(Old);
  }
  // The index is set before the calls below because ActivePage reads it.
  FActivePageIndex = NewIndex;
  UpdateButtons();
  TAdvOfficePage* Page = ActivePage();
  const bool Shown = Visible() || Designing();
  if (Page && Shown) {
    if (Page->ControlCount() == 0) ShowPageHoldingOnShow(Page);
    // Focus moves on only if it was in the old page, so a switch made from code does not pull it
    // away from a control elsewhere on the form.
    if (Form && Old && HadFocus) Form->SetActiveControl(Page->CanFocus() ? static_cast<TWinControl*>(Page) : this);
  }
  if (Page && Shown) {
    ShowPageHoldingOnShow(Page);
    if (!Designing() && Form && HadFocus) Page->SelectFirstControl();
    // OnShow needs a pager that is loaded, visible and has a window, and a page that really became
    // visible.
    if (!Loading() && HandleAllocated() && Visible() && Page->OnShow && Page->Visible()) Page->OnShow(Page);
  }
  if (OnChange && !Destroying() && !Loading()) OnChange(this);
  MoveActiveRowToPage();
  if (FMultiLine) UpdateButtons();
}

// ---- Page rectangle ------------------------------------------------------------------

TRect TAdvOfficePager::GetPageClientRect() {
  TRect R = ClientRect();
  // D is the depth of the tab area, which is one tab height or the combined size of the rows with
  // several lines.
  const Integer D = FMultiLine ? FTabRowSize : FTabSettings->Height();
  // The glass frame is never usable here (no composition), so the pages keep
  // their margins on every side.
  switch (FTabPosition) {
    case tpTop:
      // In a 400 by 200 pager with D 30 and a margin of 1, the page runs from 1 to 399 across and
      // from 30 to 198 down. With tones the bottom becomes 199.
      R.Top += D;
      R.Left += FPageMargin;
      R.Right -= FPageMargin;
      R.Bottom -= FPageMargin + 1;
      if (FItones) R.Bottom += 1;
      break;
    case tpBottom:
      R.Top += FPageMargin + 1;
      R.Left += FPageMargin;
      R.Right -= FPageMargin;
      R.Bottom -= D;
      if (FItones) R.Top -= 1;
      break;
    case tpLeft:
      R.Top += FPageMargin + 1;
      R.Left += D;
      R.Right -= FPageMargin;
      R.Bottom -= FItones ? FPageMargin : FPageMargin + 1;
      break;
    case tpRight:
      R.Top += FPageMargin + 1;
      R.Left += FPageMargin;
      R.Right -= D;
      R.Bottom -= FItones ? FPageMargin : FPageMargin + 1;
      break;
  }
  return R;
}

void TAdvOfficePager::PlacePage(TAdvOfficePage* Page) {
  if (IndexOfPage(Page) >= 0) Page->SetBoundsRect(GetPageClientRect());
}

void TAdvOfficePager::PlaceAllPages() {
  for (Integer i = 0; i < AdvPageCount(); ++i) PlacePage(AdvPages(i));
}

void TAdvOfficePager::SetPageCacheValid(bool Value) {
  for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->SetValidCache(Value);
}

// ---- Property setters ----------------------------------------------------------------

void TAdvOfficePager::SetPageMargin(Integer Value) {
  if (FPageMargin == Value) return;
  FPageMargin = Value;
  PlaceAllPages();
  UpdateTabScroller();
  BuildTabRows();
  Invalidate();
}

String TAdvOfficePager::Version() const {
  const Cardinal V = GetVersionNr();
  // One byte holds each part, highest first, so 0x03010200 reads as 3.1.2.0.
  return IntToStr(Integer(V >> 24)) + u"." + IntToStr(Integer((V >> 16) & 0xFF)) + u"." +
         IntToStr(Integer((V >> 8) & 0xFF)) + u"." + IntToStr(Integer(V & 0xFF));
}

Integer TAdvOfficePager::IsNeighbourOfActiveTab(Integer Index) const {
  if (Index < 0 || Index >= AdvPageCount() || Index == FActivePageIndex || FActivePageIndex < 0) return 0;
  // The walk goes from the active tab towards Index and stops at the first visible tab, so hidden
  // tabs in between do not break the neighbourhood. With 3 active and 2 hidden, index 1 gives -1.
  const Integer Dir = Index < FActivePageIndex ? -1 : 1;
  for (Integer i = FActivePageIndex + Dir; i >= 0 && i < AdvPageCount(); i += Dir)
    if (AdvPages(i)->TabVisible()) return i == Index ? Dir : 0;
  return 0;
}

void TAdvOfficePager::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  // The next arrow points the right way for the new side.
  if (FArrow) {
    TArrowWindow* A = FArrow;
    FArrow = nullptr;
    FreeObject(A);
  }
  SetPageCacheValid(false);
  PlaceAllPages();
  UpdateTabScroller();
  BuildTabRows();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::ButtonSettingsChanged() {
  if (FButtonSettings->ClosedListButton() && !Designing()) {
    CreateClosedListButton();
    UpdateClosedListButton();
  }
  UpdateTabScroller();
  BuildTabRows();
  UpdateButtons();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::SetCloseOnTab(bool Value) {
  if (FCloseOnTab == Value) return;
  FCloseOnTab = Value;
  UpdateTabScroller();
  BuildTabRows();
  UpdateButtons();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

void TAdvOfficePager::SetRotateTabLeftRight(bool Value) {
  if (FRotateTabLeftRight == Value) return;
  // Several tab rows depend on rotated tabs, so switching rotation off is refused and the property
  // keeps its value.
  if (!Value && FMultiLine) {
    ShowMessage(u"RotateTabLeftRight must be True with MultiLine.");
    return;
  }
  FRotateTabLeftRight = Value;
  RefreshPager();
}

void TAdvOfficePager::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TAdvOfficePager::SetShowNonSelectedTabs(bool Value) {
  FShowNonSelectedTabs = Value;
  InvalidateTab(-1);
}

void TAdvOfficePager::SetShowCloseOnNonSelectedTabs(bool Value) {
  if (FShowCloseOnNonSelectedTabs == Value) return;
  FShowCloseOnNonSelectedTabs = Value;
  UpdateTabScroller();
  BuildTabRows();
  InvalidateTab(-1);
}

// ---- Styling -------------------------------------------------------------------------

void TAdvOfficePager::SetAdvOfficePagerStyler(TCustomAdvOfficePagerStyler* Value) {
  SetPageCacheValid(false);
  // Setting the same styler again changes nothing, but nullptr goes through even when none is set
  // and selects the internal styler.
  if (Value == FOfficePagerStyler && Value) return;
  if (FOfficePagerStyler) {
    FOfficePagerStyler->RemoveControl(this);
    FOfficePagerStyler->RemoveFreeNotification(this);
  }
  FOfficePagerStyler = Value;
  if (Value) {
    Value->AddControl(this);
    // The free notification lets Notification reset the pager when the styler is freed first; the
    // old styler's notification was withdrawn above for the same reason.
    Value->FreeNotification(this);
    FCurrentOfficePagerStyler = Value;
  } else {
    FCurrentOfficePagerStyler = FInternalOfficePagerStyler;
  }
  if (!Destroying() && !Loading())
    for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->Invalidate();
  StylerChanged(0);
  if (FOfficePagerStyler) FOfficePagerStyler->UpdateStyle();
  SetPageCacheValid(false);
  Invalidate();
}

void TAdvOfficePager::StylerGone(TCustomAdvOfficePagerStyler* Styler) {
  if (FOfficePagerStyler != Styler) return;
  // Only the links are cut and the internal styler is put in its place. Nothing is repainted here,
  // in contrast to SetAdvOfficePagerStyler with nullptr.
  Styler->RemoveControl(this);
  Styler->RemoveFreeNotification(this);
  FOfficePagerStyler = nullptr;
  FCurrentOfficePagerStyler = FInternalOfficePagerStyler;
}

OP::TTabAppearance* TAdvOfficePager::TabAppearanceOf(const TAdvOfficePage* Page) const {
  // A page's own look comes first, then the tones while they are on, then the current styler. The
  // page and button lookups below follow the same order, and a null page asks for the pager's
  // general look.
  if (Page && Page->UseTabAppearance()) return Page->TabAppearance();
  if (FItones && FTabAppearance) return FTabAppearance.get();
  return FCurrentOfficePagerStyler->TabAppearance();
}

OP::TVistaBackground* TAdvOfficePager::PageAppearanceOf(const TAdvOfficePage* Page) const {
  if (Page && Page->UsePageAppearance()) return Page->PageAppearance();
  if (FItones && FPageAppearance) return FPageAppearance.get();
  return FCurrentOfficePagerStyler->PageAppearance();
}

TGlowButtonAppearance* TAdvOfficePager::ButtonAppearance() const {
  if (FItones && FGlowButtonAppearance) return FGlowButtonAppearance.get();
  return FCurrentOfficePagerStyler->GlowButtonAppearance();
}

void TAdvOfficePager::ApplyPageAppearance(const OP::TVistaBackground* Appearance) {
  if (!Appearance) return;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (!AdvPages(i)->UsePageAppearance()) AdvPages(i)->PageAppearance()->Assign(Appearance);
}

void TAdvOfficePager::ApplyTabAppearance(const OP::TTabAppearance* Appearance) {
  if (!Appearance) return;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (!AdvPages(i)->UseTabAppearance()) AdvPages(i)->TabAppearance()->Assign(Appearance);
}

void TAdvOfficePager::StylerChanged(Integer Kind) {
  // In the designer the styler's values are copied into the pages that do not use their own look,
  // so their stored properties match what is seen.
  if (Designing() && FCurrentOfficePagerStyler) {
    ApplyPageAppearance(FCurrentOfficePagerStyler->PageAppearance());
    ApplyTabAppearance(FCurrentOfficePagerStyler->TabAppearance());
  }
  SetPageCacheValid(false);
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
  if (Kind == 2 || Kind == 4) UpdateButtons();
  if (Kind == 5) RefreshPager();
  // A styler change ends the tone look: clearing the flag sends the lookups back to the styler,
  // and the rounding, 3D and shadow that SetColorTones switched off return.
  if (FItones) {
    FItones = false;
    FTabRoundEdges = FShow3D = FShadow = true;
    UpdateButtons();
  }
  if (FOfficePagerStyler) FTabSettings->SetRounding(FOfficePagerStyler->TabRounding());
}

void TAdvOfficePager::SetColorTones(TColorTones ATones) {
  FTones = ATones;
  FItones = true;
  FTabRoundEdges = FShow3D = FShadow = false;
  // The three appearance objects are made on first use and then kept, so a later set of tones
  // refills the same objects.
  if (!FPageAppearance) FPageAppearance = std::make_unique<OP::TVistaBackground>();
  if (!FTabAppearance) FTabAppearance = std::make_unique<OP::TTabAppearance>();
  if (!FGlowButtonAppearance) FGlowButtonAppearance = std::make_unique<TGlowButtonAppearance>();

  OP::TVistaBackground* PA = FPageAppearance.get();
  // The page takes the Background brush, and so does the selected tab further down, so the two
  // join without a seam. The other tabs take the Selected brush: with light metro tones they show
  // the base colour beside a white selected tab.
  PA->SetColor(ATones.Background.BrushColor);
  PA->SetBorderColor(ATones.Selected.BorderColor);
  PA->SetColorTo(clNone);
  PA->SetColorMirror(clNone);
  PA->SetColorMirrorTo(clNone);

  OP::TTabAppearance* TA = FTabAppearance.get();
  // Clearing comes first, so colours that are not set below do not linger from an earlier set of
  // tones.
  TA->ClearValues();
  TA->BackGround()->SetColor(ATones.Selected.BrushColor);
  TA->BackGround()->SetColorTo(clNone);
  TA->SetColor(ATones.Selected.BrushColor);
  TA->SetTextColor(ATones.Background.TextColor);
  TA->SetTextColorSelected(ATones.Background.TextColor);
  TA->SetColorSelected(ATones.Background.BrushColor);
  TA->SetBorderColorSelected(ATones.Background.BrushColor);
  TA->SetColorHot(ATones.Hover.BrushColor);
  TA->SetBorderColorHot(ATones.Hover.BorderColor);
  TA->SetTextColorHot(ATones.Hover.TextColor);
  TA->SetColorDisabled(ATones.Disabled.BrushColor);
  TA->SetBorderColorDisabled(ATones.Disabled.BorderColor);
  TA->SetTextColorDisabled(ATones.Disabled.TextColor);
  // This copies the selected border, so it must come after that colour has been set above.
  TA->SetBorderColorSelectedHot(TA->BorderColorSelected());
  TA->Font()->SetName(DefaultUIFontName());

  TGlowButtonAppearance* G = FGlowButtonAppearance.get();
  ClearGlowButtonAppearance(G);
  G->SetColor(ATones.Background.BrushColor);
  G->SetColorMirror(ATones.Background.BrushColor);
  G->SetColorHot(ATones.Hover.BrushColor);
  G->SetColorMirrorHot(ATones.Hover.BrushColor);
  G->SetBorderColorHot(ATones.Hover.BorderColor);
  G->SetTextColorHot(ATones.Hover.TextColor);
  G->SetColorDown(ATones.Selected.BrushColor);
  G->SetColorMirrorDown(ATones.Selected.BrushColor);
  G->SetBorderColorDown(ATones.Selected.BorderColor);
  G->SetTextColorDown(ATones.Selected.TextColor);
  // The second gradient colours and the normal border are set to clNone together, because the tone
  // look is flat.
  for (auto Set : {&TGlowButtonAppearance::SetColorTo, &TGlowButtonAppearance::SetBorderColor,
                   &TGlowButtonAppearance::SetColorMirrorTo, &TGlowButtonAppearance::SetColorHotTo,
                   &TGlowButtonAppearance::SetColorMirrorHotTo, &TGlowButtonAppearance::SetColorDownTo,
                   &TGlowButtonAppearance::SetColorMirrorDownTo})
    (G->*Set)(clNone);
  G->SetColorDisabled(0xC0C0C0);
  G->SetColorDisabledTo(0xC0C0C0);
  G->SetColorMirrorDisabled(0xC0C0C0);
  G->SetColorMirrorDisabledTo(0xC0C0C0);

  PlaceAllPages();
  UpdateButtons();
  Invalidate();
  if (TAdvOfficePage* A = ActivePage()) A->Invalidate();
}

// ---- Key tips ------------------------------------------------------------------------

UINT DestroyCloseButtonMessage() {
  // The registration happens once. Windows returns the same number for the same string, so the
  // static value holds for the life of the process.
  static const UINT Msg = RegisterWindowMessage(u"OPDESTROYCLOSEBTN");
  return Msg;
}

void TAdvOfficePager::ShowTabShortCutHints() {
  if (!FShowShortCutHints) return;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    TAdvOfficePage* P = AdvPages(i);
    // Only tabs that are on screen and can be chosen get a tip.
    if (P->TabVisible() && P->TabEnabled() && !P->ShortCutHint().empty())
      P->ShowShortCutHint();
    else
      P->HideShortCutHint();
  }
  FTabShortCutHintShowing = true;
  FTabShortCutChars.clear();
  // The form is hooked once. A second hook would save the pager's own procedure as the one to
  // return to, and messages would then go round in a circle.
  if (!Designing() && !FHookedForm) {
    if (TCustomForm* Form = GetParentForm(this)) {
      FHookedForm = Form;
      FFormHook = std::make_shared<TFormHook>();
      FFormHook->Pager = this;
      FFormHook->Saved = Form->WindowProc();
      // The form may be freed before the pager, and this notification is what clears FHookedForm
      // in time.
      Form->FreeNotification(this);
      Form->SetWindowProc(TOfficePagerFormProc{FFormHook});
    }
  }
}

void TAdvOfficePager::HideTabShortCutHints() {
  for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->HideShortCutHint();
  FTabShortCutHintShowing = false;
  // The form is hooked only while tips show, since its messages matter here only for hiding them.
  if (!Designing()) UnhookForm();
}

TShortCutHintWindow* TAdvOfficePager::CreateShortCutHintWindow() {
  auto* W = CreateObject<TShortCutHintWindow>(this);
  W->SetVisible(false);
  FShortCutHintWinList.push_back(W);
  return W;
}

void TAdvOfficePager::FreeShortCutHintWindow(TShortCutHintWindow* Window) {
  // The window leaves the list altogether: no empty slots pile up.
  auto It = std::find(FShortCutHintWinList.begin(), FShortCutHintWinList.end(), Window);
  if (It == FShortCutHintWinList.end()) return;
  // The entry leaves the list before the window is freed, so the list holds no dead pointer at any
  // moment.
  FShortCutHintWinList.erase(It);
  FreeObject(Window);
}

void TAdvOfficePage::ShowShortCutHint() {
  if (!FAdvOfficePager) return;
  if (!FShortCutHint) FShortCutHint = FAdvOfficePager->CreateShortCutHintWindow();
  TShortCutHintWindow* W = FShortCutHint;
  W->SetVisible(false);
  W->SetCaption(FShortCutHintText);
  // The text is measured on a bitmap's canvas with the window's own font. A text of 14 by 13 gives
  // a window of 20 by 17.
  TBitmap Probe;
  Probe.Canvas()->SetFont(W->Font());
  const TSize Ext = Probe.Canvas()->TextExtent(FShortCutHintText);
  W->SetBounds(W->Left(), W->Top(), Ext.cx + 6, Ext.cy + 4);
  const TRect T = FAdvOfficePager->GetTabRect(this);
  // The tab rectangle is relative to the pager while the tip is placed on the screen, so the
  // corner is converted first.
  const TPoint S = FAdvOfficePager->ClientToScreen(Point(T.Left, T.Top));
  const Integer HW = W->Width(), HH = W->Height();
  Integer L = W->Left(), Tp = W->Top();
  switch (FShortCutHintPos) {
    case shpLeft: L = S.X - HW / 2; Tp = S.Y + (T.Bottom - T.Top - HH) / 2; break;
    // The tip sits astride the chosen edge and is centred along it: for a tab 60 wide and a tip 20
    // wide it starts 20 to the right of the tab's left edge, with half its height above the tab.
    case shpTop: L = S.X + (T.Right - T.Left - HW) / 2; Tp = S.Y - HH / 2; break;
    case shpRight: L = S.X + (T.Right - T.Left) - HW / 2; Tp = S.Y + (T.Bottom - T.Top - HH) / 2; break;
    case shpBottom: L = S.X + (T.Right - T.Left - HW) / 2; Tp = S.Y + (T.Bottom - T.Top) - HH / 2; break;
    default: break;  // the window keeps its place
  }
  W->SetBounds(L, Tp, HW, HH);
  W->SetVisible(true);
  FShortCutHintShowing = true;
}

void TAdvOfficePage::HideShortCutHint() {
  FShortCutHintShowing = false;
  if (!FShortCutHint || !FAdvOfficePager) return;
  TShortCutHintWindow* W = FShortCutHint;
  // The pointer is cleared first, so the page does not refer to the window while the pager frees
  // it.
  FShortCutHint = nullptr;
  W->SetVisible(false);
  FAdvOfficePager->FreeShortCutHintWindow(W);
}

namespace {
void TOfficePagerFormProc::operator()(TMessage& Message) const {
  // A copy: the pager may let go of the record while the message runs.
  std::shared_ptr<TAdvOfficePager::TFormHook> s = State;
  if (s->Pager)
    s->Pager->HookedFormMessage(Message);
  else if (s->Saved)
    s->Saved(Message);
}
}  // namespace

void TAdvOfficePager::UnhookForm() {
  // Exactly the form that was hooked gets its procedure back, wherever the
  // pager has moved since, and only while that procedure is still ours: a
  // procedure set on top of ours would otherwise be thrown away.
  if (!FHookedForm) return;
  TCustomForm* Form = FHookedForm;
  // The record moves into a local variable, which keeps the saved procedure alive until it has
  // been put back.
  std::shared_ptr<TFormHook> hook = std::move(FFormHook);
  FFormHook.reset();
  FHookedForm = nullptr;
  if (hook) {
    const auto* mine = Form->WindowProc().target<TOfficePagerFormProc>();
    if (mine && mine->State == hook) Form->SetWindowProc(hook->Saved);
    // If another procedure was set on top, ours stays in the chain. With no pager in the record it
    // simply passes messages to the saved procedure.
    hook->Pager = nullptr;
  }
  Form->RemoveFreeNotification(this);
}

void TAdvOfficePager::FormWindowProc(TMessage& Message) {
  // Holding a share of the record keeps it readable even if the saved procedure destroys the
  // pager.
  std::shared_ptr<TFormHook> hook = FFormHook;
  if (!hook) return;
  if (hook->Saved) hook->Saved(Message);
  // The form's own procedure may have freed the pager or made it let go of
  // the form: then none of its fields may be read.
  if (hook->Pager != this) return;
  // Resizing, moving, clicking, minimising or maximising the form would leave the tips standing at
  // the wrong place on the screen, so each of these hides them.
  const bool Hides = Message.Msg == WM_SIZE || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_MOVING ||
                     (Message.Msg == WM_SYSCOMMAND && (Message.WParam == SC_MINIMIZE || Message.WParam == SC_MAXIMIZE));
  if (Hides && FTabShortCutHintShowing) HideTabShortCutHints();
}

void TAdvOfficePager::KeyTipKeyDown(WORD Key) {
  const Char C = KeyTipCharOf(Key);
  if (!C) return;  // Shift, Ctrl and other keys type nothing
  FTabShortCutChars += C;
  const String Typed = UpperCase(FTabShortCutChars);
  bool Matched = false;
  Integer Showing = 0;
  for (Integer i = 0; i < AdvPageCount(); ++i) {
    TAdvOfficePage* P = AdvPages(i);
    // Tips that an earlier key ruled out are hidden already and take no further part.
    if (!P->FShortCutHintShowing) continue;
    const String Hint = UpperCase(P->ShortCutHint());
    // A full match wins at once, even when a longer tip starts the same way: with A and A1
    // showing, typing A selects the first.
    if (Hint == Typed) {
      HideTabShortCutHints();
      SetActivePageIndex(i);
      return;
    }
    // With tips A1, A2 and B, typing A hides B and keeps the other two, and a following 2 then
    // matches A2 in full.
    if (Hint.compare(0, Typed.size(), Typed) == 0)
      Matched = true;
    else
      P->HideShortCutHint();
    if (P->FShortCutHintShowing) ++Showing;
  }
  // No tip fits what was typed, so key-tip mode ends; the next time the tips are shown the typing
  // starts afresh.
  if (Showing == 0) HideTabShortCutHints();
  if (!Matched) MessageBeep(0);
}

