/*
 * Holds the look of a set of toolbars, dock panels and pagers in one component and pushes changes
 * to the controls on its list as small numeric codes. Writing a look object fires its change
 * handler or a setter, which ends in NotifyControls, and that casts each list entry to an
 * interface it can tell. The Office styler sits on top: SetStyle first switches the pagers, then
 * runs the colour schemes, then broadcasts. Its theme path runs from a hidden window's message
 * through AdaptToOfficeTheme back into SetStyle. List entries are plain pointers, so free
 * notifications must remove them before a control is gone.
 */
#include "ui/styles/AdvToolBarStylers.h"

#include <algorithm>

#include "classlib/ComponentStreams.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

using namespace AdvToolBar;

// ============================================================================
// TCustomAdvToolBarStyler
TCustomAdvToolBarStyler::TCustomAdvToolBarStyler(TComponent* AOwner) : TComponent(AOwner) {
  // The appearance objects with a handler below broadcast when their contents change.
  // FButtonAppearance, FColorHot, the fonts and the bitmaps get none here, so writing into them
  // directly reaches no control; SetFont, SetBackGround and the like send the code themselves.
  FAppColor = std::make_unique<TAppColor>();
  FControlList = std::make_unique<TDbgList>();
  FBackGround = std::make_unique<TBitmap>();
  FFont = std::make_unique<TFont>();
  FDragGripImage = std::make_unique<TBitmap>();
  FRightHandleImage = std::make_unique<TBitmap>();
  FCaptionAppearance = std::make_unique<TCaptionAppearance>();
  FCaptionAppearance->OnChange = [this](TObject*) { NotifyControls(2); };
  FColor = std::make_unique<TVistaGradientBackground>();
  FColor->OnChange = [this](TObject*) { NotifyControls(2); };
  FDockColor = std::make_unique<TGradientBackground>();
  FDockColor->OnChange = [this](TObject*) { NotifyControls(2); };
  FButtonAppearance = std::make_unique<TButtonAppearance>();
  // Owned through the component tree and not by a unique pointer, so it is freed with the owned
  // components. It also serves as the fallback that keeps FCurrentAdvMenuStyler set when no menu
  // styler is assigned.
  FInternalMenuStyler = CreateObject<TAdvMenuStyler>(this);
  FInternalMenuStyler->SetName(u"InternalMenuStyler");
  FCurrentAdvMenuStyler = FInternalMenuStyler;
  FColorHot = std::make_unique<TVistaGradientBackground>();
  FColorHot->SetColor(clNone);
  FColorHot->SetColorTo(clNone);
  FCaptionFont = std::make_unique<TFont>();
  FContainerAppearance = std::make_unique<TContainerAppearance>();
  FContainerAppearance->OnChange = [this](TObject*) { NotifyControls(4); };
  FGlowButtonAppearance = std::make_unique<TGlowButtonAppearance>();
  FGlowButtonAppearance->OnChange = [this](TObject*) { NotifyControls(7); };
  FCompactGlowButtonAppearance = std::make_unique<TGlowButtonAppearance>();
  FCompactGlowButtonAppearance->OnChange = [this](TObject*) { NotifyControls(7); };
  FPagerCaption = std::make_unique<TVistaTextBackground>();
  FPagerCaption->OnChange = [this](TObject*) { NotifyControls(11); };
  FTabAppearance = std::make_unique<TTabAppearance>();
  FTabAppearance->OnChange = [this](TObject*) { NotifyControls(10); };
  FPageAppearance = std::make_unique<TVistaPageBackground>();
  FPageAppearance->OnChange = [this](TObject*) { NotifyControls(10); };
  FGroupAppearance = std::make_unique<TGroupAppearance>();
  FGroupAppearance->OnChange = [this](TObject*) { NotifyControls(10); };
  FQATAppearance = std::make_unique<TQATAppearance>();
  FQATAppearance->OnChange = [this](TObject*) { NotifyControls(12); };
  // FSystemFont starts as true, so both fonts have to begin on the system faces to agree with it.
  SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
  FCaptionFont->SetName(DefaultUIFontName());
}

// Once the list is gone, AddControl, RemoveControl and NotifyControls return at their null checks,
// so a change handler that fires while the remaining members are torn down does nothing.
TCustomAdvToolBarStyler::~TCustomAdvToolBarStyler() {
  // The owned objects go with their unique pointers; the internal menu
  // styler with the owned components.
  FControlList.reset();
}

void TCustomAdvToolBarStyler::BeforeDestruction() {
  // Panels and pagers that use this styler fall back to their own before
  // the removal notices go out.
  DetachControls();
  TComponent::BeforeDestruction();
}

// Each call adds an entry, even for a control already listed. The free notification makes the
// control's end arrive in Notification, which drops its entries.
void TCustomAdvToolBarStyler::AddControl(TComponent* AControl) {
  if (!AControl || !FControlList) return;
  FControlList->Add(AControl);
  AControl->FreeNotification(this);
}

void TCustomAdvToolBarStyler::RemoveControl(TComponent* AControl) {
  if (!FControlList || !AControl) return;
  // Takes out one entry: a control added twice is still listed after the first call and keeps
  // receiving broadcasts.
  FControlList->Remove(AControl);
  // A control may be registered more than once; the notice of its freeing
  // must stay while any registration remains.
  if (FControlList->IndexOf(AControl) < 0) RemoveFreeNotification(AControl);
}

// Chosen and Current are the client's own fields, changed in place. Chosen may become null, while
// Current then falls back to Internal, so the client still has a styler to draw with.
bool ChooseToolBarStyler(TComponent* Client, TCustomAdvToolBarStyler*& Chosen, TCustomAdvToolBarStyler*& Current,
                         TCustomAdvToolBarStyler* Internal, TCustomAdvToolBarStyler* Value) {
  // The shortcut needs a non-null Value. Passing null while nothing is chosen still runs through,
  // sets Current to Internal and returns true.
  if (Value && Value == Chosen) return false;
  // Leaving the old styler shortens its control list; DetachControls watches for exactly that drop
  // in the count.
  if (Chosen && Chosen != Internal) {
    Chosen->RemoveControl(Client);
  }
  Chosen = Value;
  if (Value) {
    Current = Value;
    Value->AddControl(Client);
    // AddControl lets the styler hear of the client's end; this call is the other direction, so
    // the client hears when the styler goes and can drop its pointers.
    Value->FreeNotification(Client);
  } else {
    Current = Internal;
  }
  return true;
}

// Codes are passed through unchanged; what to refresh is left to the control. An entry is handled
// by the first interface that matches, in the order panel, toolbar, pager.
void TCustomAdvToolBarStyler::NotifyControls(Integer Code) {
  if (!FControlList) return;
  // The count is read once, so controls added by a handler are not visited in this round. If a
  // handler shortens the list from 5 to 4, index 4 makes GetItemsEx throw, and the catch below
  // absorbs it.
  const Integer count = FControlList->Count();
  for (Integer i = 0; i < count; ++i) {
    try {
      TComponent* entry = FControlList->GetItemsEx(i);
      auto* control = dynamic_cast<TCustomControl*>(entry);
      // Entries that are not custom controls, or that have no name yet, are passed over without a
      // call.
      if (!control || control->Name().empty()) continue;
      if (auto* panel = dynamic_cast<IAdvStylerDockPanel*>(entry)) {
        panel->StylerChanged(Code);
      } else if (auto* toolbar = dynamic_cast<IAdvStylerToolBar*>(entry)) {
        // In compact mode the toolbar shown in the compact window is told before the toolbar it
        // belongs to.
        if (IAdvStylerToolBar* inner = toolbar->CompactModeToolBar()) inner->StylerChanged(Code);
        toolbar->StylerChanged(Code);
      } else if (auto* pager = dynamic_cast<IAdvStylerPager*>(entry)) {
        pager->StylerChanged(Code);
      }
    } catch (...) {
      // One control's trouble must not keep the others from the change.
    }
  }
}

// Searches in registration order and gives null when no pager is listed. The pager stays the
// property of whoever created it.
IAdvStylerPager* TCustomAdvToolBarStyler::FirstPager() const {
  if (!FControlList) return nullptr;
  for (Integer i = 0; i < FControlList->Count(); ++i)
    if (auto* pager = dynamic_cast<IAdvStylerPager*>(FControlList->GetItemsEx(i))) return pager;
  return nullptr;
}

// Records the style even when there is no list, because SetStyle copies it into FVUZStyle right
// afterwards.
void TCustomAdvToolBarStyler::ApplyPagerStyle(TKSStyle Style) {
  FNewVUZStyle = Style;
  if (!FControlList) return;
  // Pagers already done, by address. These pointers are compared and not followed, so one that has
  // since been freed does no harm here.
  std::vector<TComponent*> handled;
  // Every round searches the list again from the start for a pager not yet handled. The setters
  // below call into the pager, which may add or remove entries, so an index kept across rounds
  // could skip a pager or run past the end. A pager registered twice is still handled once.
  for (;;) {
    TComponent* next = nullptr;
    IAdvStylerPager* pager = nullptr;
    const Integer count = FControlList->Count();
    for (Integer i = 0; i < count; ++i) {
      TComponent* entry = FControlList->GetItemsEx(i);
      auto* p = dynamic_cast<IAdvStylerPager*>(entry);
      if (p && std::find(handled.begin(), handled.end(), entry) == handled.end()) {
        next = entry;
        pager = p;
        break;
      }
    }
    if (!next) break;
    handled.push_back(next);
    switch (Style) {
      // A custom style leaves both ribbon settings as they are, but the shading and the help
      // button below are still refreshed.
      case tsCustom:
        break;
      case tsWindows7:
      case tsWindows8:
        pager->SetTabSettingsGlass(false);
        pager->SetWin7ScenicRibbon(true);
        break;
      case tsOffice2010Blue:
      case tsOffice2010Silver:
      case tsOffice2010Black:
        pager->SetTabSettingsGlass(true);
        pager->SetWin7ScenicRibbon(true);
        break;
      default:
        pager->SetTabSettingsGlass(false);
        pager->SetWin7ScenicRibbon(false);
        break;
    }
    // Shading needs both conditions. For tsOffice2010Blue glass was just switched on, so the
    // result equals AeroEnabled; for tsWindows7 glass is off and the shading is off too.
    pager->SetShadedTabBackground(pager->TabSettingsGlass() && pager->AeroEnabled());
    // The flag has to be set before UpdateHelpButton, which is the update that acts on it.
    pager->SetReloadHelpPicture(true);
    pager->UpdateHelpButton();
  }
}

// Makes panels and pagers let go of this styler before it is destroyed. Plain toolbars on the list
// are stepped over, as are controls being destroyed and those whose assigned styler is another
// one.
void TCustomAdvToolBarStyler::DetachControls() {
  if (!FControlList) return;
  // The starting count caps the number of entries examined, so controls that register again during
  // the pass cannot keep the loop running.
  const Integer bound = FControlList->Count();
  Integer index = 0, examined = 0;
  while (index < FControlList->Count() && examined < bound) {
    TComponent* entry = FControlList->GetItemsEx(index);
    if (!entry) {
      ++index;
      continue;
    }
    const bool alive = !entry->ComponentState().Contains(csDestroying);
    auto* panel = dynamic_cast<IAdvStylerDockPanel*>(entry);
    auto* pager = dynamic_cast<IAdvStylerPager*>(entry);
    // When the panel unregisters, the next entry slides into the same index, so index stays. With
    // three panels A, B and C, index is 0 for all three rounds. A panel listed twice loses one
    // entry here; its second no longer reports this styler and is stepped over.
    if (alive && panel && panel->ToolBarStyler() == this) {
      const Integer before = FControlList->Count();
      panel->SetToolBarStyler(nullptr);
      // A panel that did not unregister would be met again and again.
      if (FControlList->Count() == before) ++index;
    } else if (alive && pager && pager->ToolBarStyler() == this) {
      const Integer before = FControlList->Count();
      pager->SetToolBarStyler(nullptr);
      if (FControlList->Count() == before) ++index;
    } else {
      ++index;
    }
    ++examined;
  }
}

// There is no early return for an unchanged value: setting the same menu styler again refreshes
// its root font and broadcasts code 6 once more.
void TCustomAdvToolBarStyler::SetAdvMenuStyler(TCustomAdvMenuStyler* Value) {
  // The link is watched both ways, so a menu styler of any owner that goes
  // first leaves no dangling reference behind.
  if (FAdvMenuStyler && FAdvMenuStyler != Value) FAdvMenuStyler->RemoveFreeNotification(this);
  FAdvMenuStyler = Value;
  if (Value) {
    Value->FreeNotification(this);
    FCurrentAdvMenuStyler = Value;
    // A root item on the system font follows the screen's current menu font.
    Value->RootItem()->UpdateFont();
  } else {
    FCurrentAdvMenuStyler = FInternalMenuStyler;
  }
  NotifyControls(6);
}

void TCustomAdvToolBarStyler::SetSystemFont(bool Value) {
  // True is the initial value, so setting true on a fresh styler stops here and keeps fonts that
  // were already assigned. Switching to false changes just the flag; the fonts keep their faces.
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  if (Value) {
    SetToolBarDefaultFont(FFont.get(), IsVistaOrLater());
    FCaptionFont->SetName(DefaultUIFontName());
  }
}

void TCustomAdvToolBarStyler::SetBackGround(const TBitmap* Value) {
  // The bitmap is copied, so the caller keeps ownership of Value. The broadcast is explicit
  // because no change handler is attached to the bitmap in the constructor.
  FBackGround->Assign(Value);
  NotifyControls(1);
}

void TCustomAdvToolBarStyler::SetRightHandleImage(const TBitmap* Value) {
  FRightHandleImage->Assign(Value);
  NotifyControls(2);
}

void TCustomAdvToolBarStyler::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  NotifyControls(1);
}

void TCustomAdvToolBarStyler::SetCaptionFont(const TFont* Value) {
  FCaptionFont->Assign(Value);
  NotifyControls(2);
}

// Copies the toolbar part of the look. Tabs, pages, groups, glow buttons, containers, pager
// caption, quick access look and right handle colours keep the target's values. A source of
// another class goes to the inherited Assign.
void TCustomAdvToolBarStyler::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TCustomAdvToolBarStyler*>(Source);
  if (!s) {
    TComponent::Assign(Source);
    return;
  }
  // Copies the contents of the source's menu styler into the one in force here rather than sharing
  // the pointer, so the two stylers do not become tied to one menu styler. A source on its
  // internal menu styler contributes nothing.
  if (FCurrentAdvMenuStyler && s->FAdvMenuStyler) FCurrentAdvMenuStyler->Assign(s->FAdvMenuStyler);
  FColor->Assign(s->FColor.get());
  FDockColor->Assign(s->FDockColor.get());
  FBackGround->Assign(s->FBackGround.get());
  SetBackGroundTransparent(s->FBackGroundTransparent);
  SetBackGroundDisplay(s->FBackGroundDisplay);
  FFont->Assign(s->FFont.get());
  SetDragGripStyle(s->FDragGripStyle);
  FDragGripImage->Assign(s->FDragGripImage.get());
  FRightHandleImage->Assign(s->FRightHandleImage.get());
  SetFloatingWindowBorderColor(s->FFloatingWindowBorderColor);
  SetFloatingWindowBorderWidth(s->FFloatingWindowBorderWidth);
  FCaptionAppearance->Assign(s->FCaptionAppearance.get());
  SetFormBorderColor(s->FFormBorderColor);
  SetButtonAppearance(s->FButtonAppearance.get());
  SetShowShadow(s->FShowShadow);
  SetShow3D(s->FShow3D);
}

void TCustomAdvToolBarStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // Every registration of a control that goes is dropped, also while this
  // styler is being destroyed itself (its owner frees the controls first):
  // an entry left behind would be read by the next broadcast or by
  // DetachControls after the control is gone.
  if (FControlList)
    while (FControlList->IndexOf(AComponent) >= 0) FControlList->Remove(AComponent);
  // During its own destruction the styler stops here, since SetAdvMenuStyler would switch the link
  // and broadcast to the controls.
  if (ComponentState().Contains(csDestroying)) return;
  // Going through the setter puts the internal menu styler back in force and tells the controls
  // with code 6.
  if (AComponent == FAdvMenuStyler) SetAdvMenuStyler(nullptr);
}

// ============================================================================
// TAdvToolBarOfficeStyler
TKSStyle ToolBarStyleToKSStyle(TToolBarStyle Style) {
  switch (Style) {
    case bsOffice2003Blue: return tsOffice2003Blue;
    case bsOffice2003Silver: return tsOffice2003Silver;
    case bsOffice2003Olive: return tsOffice2003Olive;
    case bsOffice2003Classic: return tsOffice2003Classic;
    case bsOffice2007Luna: return tsOffice2007Luna;
    case bsOffice2007Obsidian: return tsOffice2007Obsidian;
    case bsWindowsXP: return tsWindowsXP;
    case bsWhidbeyStyle: return tsWhidbey;
    case bsCustom: return tsCustom;
    case bsOffice2007Silver: return tsOffice2007Silver;
    case bsOfficeXP: return tsWindowsXP;
    case bsWindowsVista: return tsWindowsVista;
    case bsWindows7: return tsWindows7;
    case bsTerminal: return tsTerminal;
    case bsOffice2010Blue: return tsOffice2010Blue;
    case bsOffice2010Silver: return tsOffice2010Silver;
    case bsOffice2010Black: return tsOffice2010Black;
    case bsWindows8: return tsWindows8;
    case bsOffice2013White: return tsOffice2013White;
    case bsOffice2013LightGray: return tsOffice2013LightGray;
    case bsOffice2013Gray: return tsOffice2013Gray;
  }
  return tsCustom;
}

void ApplyDefaultFontName(TFont* Font, bool UseSystemFont) {
  // With UseSystemFont false the font is left untouched. Size and style are kept in either case.
  if (UseSystemFont) Font->SetName(IsVistaOrLater() ? u"Segoe UI" : u"Tahoma");
}

namespace AdvToolBarStylers {
void TNotifierWindow::WndProc(TMessage& Message) {
  // The handler runs before the inherited processing, and the message is still passed on
  // afterwards.
  if ((Message.Msg == WM_THEMECHANGED || Message.Msg == WM_OFFICETHEMECHANGED) && OnThemeChange)
    OnThemeChange(this);
  TWinControl::WndProc(Message);
}
}  // namespace AdvToolBarStylers

TAdvToolBarOfficeStyler::TAdvToolBarOfficeStyler(TComponent* AOwner) : TCustomAdvToolBarStyler(AOwner) {
  FNotifierWindow = CreateObject<AdvToolBarStylers::TNotifierWindow>(this);
  FNotifierWindow->SetVisible(false);
  TWinControl* windowed = WindowedOwner();
  // Starting on bsCustom means the first named style differs from FStyle and gets past the
  // equality check in SetStyle.
  FStyle = bsCustom;
  FOfficeTheme = otUnknown;
  // Without a windowed owner somewhere up the chain, the notifier window stays without a parent.
  if (windowed) FNotifierWindow->SetParent(windowed);
  FNotifierWindow->OnThemeChange = [this](TObject* Sender) { AdaptToOfficeTheme(Sender); };
}

// After BeforeDestruction this finds FThemeNotifier null and returns at once.
TAdvToolBarOfficeStyler::~TAdvToolBarOfficeStyler() { UnregisterFromThemeNotifier(); }

void TAdvToolBarOfficeStyler::AfterConstruction() {
  TCustomAdvToolBarStyler::AfterConstruction();
  // A styler placed by a form designer shows the first named look.
  const bool designing = ComponentState().Contains(csDesigning);
  const bool ownerReading = Owner() && (Owner()->ComponentState().Contains(csReading) ||
                                        Owner()->ComponentState().Contains(csLoading));
  // While the owner is being read, the stored properties decide the look, so no style is applied
  // here.
  if (designing && !ownerReading) {
    // Both calls run in full, as each value differs from the style before it. The styler ends on
    // bsOffice2003Blue.
    SetStyle(bsWindowsXP);
    SetStyle(bsOffice2003Blue);
  }
}

void TAdvToolBarOfficeStyler::BeforeDestruction() {
  // The theme notifier outlives stylers; it must not keep sending to the
  // notifier window once that is gone.
  UnregisterFromThemeNotifier();
  TCustomAdvToolBarStyler::BeforeDestruction();
}

// Climbs the owner chain, so a styler owned by a non-visual component that a form owns still finds
// the form. The styler itself is not tested.
TWinControl* TAdvToolBarOfficeStyler::WindowedOwner() const {
  for (TComponent* o = Owner(); o; o = o->Owner())
    if (auto* w = dynamic_cast<TWinControl*>(o)) return w;
  return nullptr;
}

void TAdvToolBarOfficeStyler::RegisterWithThemeNotifier() {
  HWND handle = FNotifierWindow->Handle();
  TThemeNotifier* notifier = GetThemeNotifier(WindowedOwner());
  // A window's handle can change when the window is recreated. The old registration must go first,
  // while FRegisteredHandle still holds the handle it was made under.
  if (FThemeNotifier && (FThemeNotifier != notifier || FRegisteredHandle != handle)) UnregisterFromThemeNotifier();
  notifier->RegisterWindow(handle);
  // After an unregister FThemeNotifier is null, so the notice is requested again; for an unchanged
  // notifier it is already in place.
  if (FThemeNotifier != notifier) notifier->FreeNotification(this);
  FThemeNotifier = notifier;
  FRegisteredHandle = handle;
}

void TAdvToolBarOfficeStyler::UnregisterFromThemeNotifier() {
  if (!FThemeNotifier) return;
  // Uses the remembered handle and not the window's current one, which may differ or may no longer
  // exist. Clearing both fields makes a second call harmless.
  FThemeNotifier->UnRegisterWindow(FRegisteredHandle);
  FThemeNotifier->RemoveFreeNotification(this);
  FThemeNotifier = nullptr;
  FRegisteredHandle = nullptr;
}

void TAdvToolBarOfficeStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAdvToolBarStyler::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FThemeNotifier) {
    // The notifier itself is going, so the fields are just cleared and nothing more is called on
    // it.
    FThemeNotifier = nullptr;
    FRegisteredHandle = nullptr;
  }
  if (Operation == opRemove && AComponent && AComponent == FNotifierWindow) {
    // Unregistering works from the saved handle, so the departing window is not asked for one. The
    // null pointer then keeps SetAutoThemeAdapt and Loaded away from it.
    UnregisterFromThemeNotifier();
    FNotifierWindow = nullptr;
  }
}

void TAdvToolBarOfficeStyler::SetComponentStyle(TKSStyle AStyle) {
  if (AStyle == tsCustom) return;
  if (AStyle <= tsWhidbey) {
    SetStyle(TToolBarStyle(AStyle));
  } else if (AStyle == tsOffice2007Silver) {
    SetStyle(bsOffice2007Silver);
  } else {
    // bsOfficeXP has no library style of its own but takes number 10 in the toolbar enum, so later
    // toolbar styles sit one higher: bsWindowsVista is 11 and is reached from 10. The casts depend
    // on the order of both enums; a value inserted into one of them shifts the result.
    SetStyle(TToolBarStyle(Integer(AStyle) + 1));
  }
}

void TAdvToolBarOfficeStyler::UpdateAppColors() {
  TToolBarStyle s = FStyle;
  // SetStyle ignores an unchanged value, so the style is first set aside to make the scheme run
  // again, for instance after AppColor changed. With bsCustom as the current style nothing
  // happens.
  FStyle = bsCustom;
  SetStyle(s);
}

void TAdvToolBarOfficeStyler::AdaptToOfficeTheme(TObject*) {
  if (!AutoThemeAdapt()) return;
  if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  TOfficeTheme theme = DetectOfficeTheme();
  // FOfficeTheme is the last theme adapted to, so a style chosen by hand afterwards stays until
  // the detected theme changes.
  if (theme == FOfficeTheme) return;
  // Lets the scheme run even if the theme maps to the style already set. If the theme turns to
  // otUnknown, no scheme runs: the colours stay and Style reads bsCustom.
  FStyle = bsCustom;
  switch (theme) {
    case ot2003Blue: SetStyle(bsOffice2003Blue); break;
    case ot2003Silver: SetStyle(bsOffice2003Silver); break;
    case ot2003Olive: SetStyle(bsOffice2003Olive); break;
    case ot2003Classic: SetStyle(bsOffice2003Classic); break;
    case ot2007Blue: SetStyle(bsOffice2007Luna); break;
    case ot2007Black: SetStyle(bsOffice2007Obsidian); break;
    case ot2007Silver: SetStyle(bsOffice2007Silver); break;
    case ot2010Blue: SetStyle(bsOffice2010Blue); break;
    case ot2010Silver: SetStyle(bsOffice2010Silver); break;
    case ot2010Black: SetStyle(bsOffice2010Black); break;
    case ot2013White: SetStyle(bsOffice2013White); break;
    case ot2013Silver: SetStyle(bsOffice2013LightGray); break;
    case ot2013Gray: SetStyle(bsOffice2013Gray); break;
    case otUnknown: break;
  }
  FOfficeTheme = theme;
}

void TAdvToolBarOfficeStyler::SetAutoThemeAdapt(bool Value) {
  if (Value == AutoThemeAdapt()) return;
  // The flag must be stored first, because AdaptToOfficeTheme returns when AutoThemeAdapt is
  // false.
  TCustomAdvToolBarStyler::SetAutoThemeAdapt(Value);
  if (Value) AdaptToOfficeTheme(this);
  // While loading, registration is left to Loaded. The check also avoids asking for a handle that
  // has not been created.
  if (ComponentState().Contains(csDesigning) || !FNotifierWindow || !FNotifierWindow->HandleAllocated() ||
      ComponentState().Contains(csLoading))
    return;
  if (Value)
    RegisterWithThemeNotifier();
  else
    UnregisterFromThemeNotifier();
}

void TAdvToolBarOfficeStyler::Loaded() {
  // The inherited call comes first because AdaptToOfficeTheme does nothing while csLoading is set.
  TCustomAdvToolBarStyler::Loaded();
  if (!ComponentState().Contains(csDesigning)) {
    AdaptToOfficeTheme(this);
    if (AutoThemeAdapt() && FNotifierWindow) RegisterWithThemeNotifier();
  }
  // The flat styles, numbers 17 to 20, run their scheme again once everything is read, so what the
  // scheme sets replaces look values that were read after Style.
  if (FStyle >= bsWindows8) {
    TToolBarStyle s = FStyle;
    FStyle = bsCustom;
    SetStyle(s);
  }
}

// Pagers are switched before the colours, and the closing broadcast comes after both, so controls
// repaint from a finished look. For bsOffice2010Blue (14) the path is pager style, common scheme,
// gradient scheme, orange group block, then code 2.
void TAdvToolBarOfficeStyler::SetStyle(TToolBarStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  ApplyPagerStyle(ToolBarStyleToKSStyle(Value));
  FVUZStyle = NewVUZStyle();
  // A custom style updates the style fields and the pagers but leaves the colours as they are.
  if (Value == bsCustom) return;
  ApplyCommonScheme(Value);
  // Relies on the enum order: a style added after bsWindows8 is treated as flat. Flat styles
  // return without the broadcast at the end.
  if (Value >= bsWindows8) {
    ApplyFlatScheme(Value);
    return;
  }
  ApplyGradientScheme(Value);
  if (Value == bsOffice2010Blue || Value == bsOffice2010Silver || Value == bsOffice2010Black) ApplyOrangeGroupBlock();
  NotifyControls(2);
}

// ---- Component streaming ------------------------------------------------------------------------
// A stored window carries its Office toolbar styler: AppColor before Style
// (the flat schemes read it), every other look after it, so the stored
// values override the scheme Style applies. The three pictures travel as
// bitmap file bytes.

namespace {

// The macro argument is the getter's name, the tail of the setter's name and the stored property
// name at once, so renaming such a method also changes the name looked for in stored windows.
#define KS_COLOR(Name) .Color(u## #Name, &TAdvToolBarOfficeStyler::Name, &TAdvToolBarOfficeStyler::Set##Name)
#define KS_BOOL(Name) .Bool(u## #Name, &TAdvToolBarOfficeStyler::Name, &TAdvToolBarOfficeStyler::Set##Name)
#define KS_OBJECT(Name) .Object(u## #Name, &TAdvToolBarOfficeStyler::Name, &TAdvToolBarOfficeStyler::Set##Name)

// The enum name lists go by position and must follow the enum declarations: bsCustom is the ninth
// name because its value is 8. SystemFont stands last, after Font and CaptionFont.
const auto officeStylerProps =
    TPublished<TAdvToolBarOfficeStyler>()
    KS_OBJECT(AppColor)
    .Enum(u"Style", &TAdvToolBarOfficeStyler::Style, &TAdvToolBarOfficeStyler::SetStyle,
          {u"bsOffice2003Blue", u"bsOffice2003Silver", u"bsOffice2003Olive", u"bsOffice2003Classic",
           u"bsOffice2007Luna", u"bsOffice2007Obsidian", u"bsWindowsXP", u"bsWhidbeyStyle", u"bsCustom",
           u"bsOffice2007Silver", u"bsOfficeXP", u"bsWindowsVista", u"bsWindows7", u"bsTerminal", u"bsOffice2010Blue",
           u"bsOffice2010Silver", u"bsOffice2010Black", u"bsWindows8", u"bsOffice2013White",
           u"bsOffice2013LightGray", u"bsOffice2013Gray"})
    KS_OBJECT(AdvMenuStyler) KS_BOOL(AutoThemeAdapt) KS_BOOL(BackGroundTransparent)
    .Enum(u"BackGroundDisplay", &TAdvToolBarOfficeStyler::BackGroundDisplay,
          &TAdvToolBarOfficeStyler::SetBackGroundDisplay, {u"bdTile", u"bdCenter", u"bdStretch"})
    KS_COLOR(BorderColor) KS_COLOR(BorderColorHot) KS_OBJECT(ButtonAppearance) KS_OBJECT(CaptionAppearance)
    KS_OBJECT(CaptionFont) KS_OBJECT(ContainerAppearance) KS_OBJECT(Color) KS_OBJECT(ColorHot) KS_OBJECT(CompactGlowButtonAppearance)
    KS_OBJECT(DockColor)
    .Enum(u"DragGripStyle", &TAdvToolBarOfficeStyler::DragGripStyle, &TAdvToolBarOfficeStyler::SetDragGripStyle,
          {u"dsDots", u"dsSingleLine", u"dsDoubleLine", u"dsFlatDots", u"dsNone"})
    KS_COLOR(FloatingWindowBorderColor)
    .Int(u"FloatingWindowBorderWidth", &TAdvToolBarOfficeStyler::FloatingWindowBorderWidth,
         &TAdvToolBarOfficeStyler::SetFloatingWindowBorderWidth)
    KS_OBJECT(Font) KS_OBJECT(GlowButtonAppearance) KS_OBJECT(GroupAppearance) KS_OBJECT(PageAppearance) KS_OBJECT(PagerCaption)
    KS_OBJECT(QATAppearance) KS_COLOR(RightHandleColor) KS_COLOR(RightHandleColorTo) KS_COLOR(RightHandleColorHot)
    KS_COLOR(RightHandleColorHotTo) KS_COLOR(RightHandleColorDown) KS_COLOR(RightHandleColorDownTo)
    KS_OBJECT(TabAppearance) KS_BOOL(SystemFont);

#undef KS_COLOR
#undef KS_BOOL
#undef KS_OBJECT

void DefinePicture(TFiler& F, const String& Name, TBitmap* Picture, TAdvToolBarOfficeStyler& S,
                   void (TAdvToolBarOfficeStyler::*Set)(const TBitmap*)) {
  // The final argument says whether there is data to write, so an empty picture is left out of the
  // stream.
  F.DefineBinaryProperty(
      Name,
      [&S, Set](TStream* Stream) {
        // The picture is read into a local bitmap and handed to the setter, which copies it. If
        // reading throws, the styler's current picture is unchanged.
        TBitmap b;
        b.LoadFromStream(Stream);
        (S.*Set)(&b);
      },
      [Picture](TStream* Stream) { Picture->SaveToStream(Stream); }, Picture && !Picture->Empty());
}

// Exists to run the registrations once during static initialization; the value itself carries no
// meaning.
const bool kOfficeStylerStreaming = [] {
  RegisterClass<TAdvToolBarOfficeStyler>();
  // Office 2003 Blue is the style's declared default: a styler in that
  // style stores no Style (and reads bsCustom when loaded, its colours
  // coming from the stored appearances), while a new styler's bsCustom is
  // stored.
  RegisterPropertyDefault(TAdvToolBarOfficeStyler::StaticClassLink(), u"Style", u"bsOffice2003Blue");
  // The plus sign turns the lambda into a plain function pointer, which works because it captures
  // nothing.
  RegisterDefineProperties<TAdvToolBarOfficeStyler>(+[](TAdvToolBarOfficeStyler& S, TFiler& F) {
    DefinePicture(F, u"BackGround", S.BackGround(), S, &TAdvToolBarOfficeStyler::SetBackGround);
    DefinePicture(F, u"DragGripImage", S.DragGripImage(), S, &TAdvToolBarOfficeStyler::SetDragGripImage);
    DefinePicture(F, u"RightHandleImage", S.RightHandleImage(), S, &TAdvToolBarOfficeStyler::SetRightHandleImage);
  });
  return true;
}();

}  // namespace
