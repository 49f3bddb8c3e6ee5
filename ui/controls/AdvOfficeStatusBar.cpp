// The status bar: styler, panels, the bar's layout, timer, mouse and hints.
// Its painter lives in AdvOfficeStatusBarPaint.cpp.
#include "ui/controls/AdvOfficeStatusBar.h"

#include <algorithm>
#include <cmath>

#include "classlib/DateTime.h"
#include "classlib/Forms.h"
#include "classlib/StdActns.h"
#include "classlib/SysUtils.h"
#include "platform/Cursors.h"
#include "platform/Metrics.h"
#include "platform/Shell.h"

using namespace AdvOfficeStatusBar;

namespace {
// Passed to SetTimer in CreateWnd; WMTimer accepts this identifier as well as the value SetTimer
// returned in FTimerID.
constexpr UINT_PTR StatusTimerId = 111;

// Works on its own copy and shifts only a to z. Other characters, accented letters included, stay
// as they are, and the length does not change.
String UpperAscii(String s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = Char(c - 32);
  return s;
}
}  // namespace

// ==== Colour routines ================================================================================
TColor AdvOfficeStatusBar::BlendColors(TColor A, TColor B, Integer Percent) {
  // Percent is the weight of A: at 100 or more A comes back, at 0 or less B, both without
  // conversion, so a system colour stays a system colour. Between these ends both are resolved to
  // RGB first and each channel is mixed on its own. With 25 percent, a channel of 200 in A and 100
  // in B gives 0.25 * 200 + 0.75 * 100 = 125.
  if (Percent >= 100) return A;
  if (Percent <= 0) return B;
  COLORREF a = ColorToRGB(A), b = ColorToRGB(B);
  auto mix = [&](BYTE ca, BYTE cb) {
    Double v = Percent / 100.0 * ca + (1 - Percent / 100.0) * cb;
    // Rounds to the nearest whole number instead of cutting off, so an even mix of 0 and 255
    // (127.5) becomes 128.
    return BYTE(std::min(255.0, std::nearbyint(v)));
  };
  return TColor(RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b))));
}

bool IsShellAnchor(const String& Anchor) {
  String u = UpperAscii(Trim(Anchor));
  return u.rfind(u"HTTP://", 0) == 0 || u.rfind(u"HTTPS://", 0) == 0 || u.rfind(u"MAILTO:", 0) == 0;
}

// ==== TVistaBackground ================================================================================
TVistaBackground::TVistaBackground()
    : FColor(RGB(255, 255, 255)), FColorTo(RGB(255, 255, 255)), FColorMirror(RGB(192, 192, 192)),
      FColorMirrorTo(RGB(255, 255, 255)), FBorderColor(clNone), FTextColor(RGB(0, 0, 0)),
      FColorMirrorDownTo(RGB(255, 255, 255)), FColorHot(RGB(255, 255, 255)), FColorMirrorDown(RGB(192, 192, 192)),
      FColorDownTo(RGB(255, 255, 255)), FTextColorDown(RGB(0, 0, 0)), FColorDown(RGB(255, 255, 255)),
      FColorHotTo(RGB(255, 255, 255)), FBorderColorDown(RGB(128, 128, 128)), FColorMirrorHot(RGB(192, 192, 192)),
      FBorderColorHot(RGB(128, 128, 128)), FColorMirrorHotTo(RGB(255, 255, 255)), FTextColorHot(RGB(0, 0, 0)) {}

// The colours go straight into the fields, so copying them raises no change event one by one. The
// text style goes through its setter and comes last, when every other field already holds its new
// value. A source of another class is left to the base class.
void TVistaBackground::Assign(const TPersistent* Source) {
  auto s = dynamic_cast<const TVistaBackground*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  FSteps = s->FSteps;
  FColor = s->FColor;
  FColorTo = s->FColorTo;
  FColorMirror = s->FColorMirror;
  FColorMirrorTo = s->FColorMirrorTo;
  FBorderColor = s->FBorderColor;
  FTextColor = s->FTextColor;
  FColorMirrorDownTo = s->FColorMirrorDownTo;
  FColorHot = s->FColorHot;
  FColorMirrorDown = s->FColorMirrorDown;
  FColorDownTo = s->FColorDownTo;
  FTextColorDown = s->FTextColorDown;
  FColorDown = s->FColorDown;
  FColorHotTo = s->FColorHotTo;
  FBorderColorDown = s->FBorderColorDown;
  FColorMirrorHot = s->FColorMirrorHot;
  FBorderColorHot = s->FBorderColorHot;
  FColorMirrorHotTo = s->FColorMirrorHotTo;
  FTextColorHot = s->FTextColorHot;
  SetTextStyle(s->FTextStyle);
}

// An Index equal to Count already raises, so on an empty list index 0 does too.
void* TDbgList::GetItemsEx(Integer Index) const {
  if (Index >= Count()) throw Exception(u"Index out of bounds in list read access");
  return Items(Index);
}
void TDbgList::SetItemsEx(Integer Index, void* Value) {
  if (Index >= Count()) throw Exception(u"Index out of bounds in list write access");
  SetItems(Index, Value);
}

// ==== Styler =======================================================================================
TCustomAdvOfficeStatusBarStyler::TCustomAdvOfficeStatusBarStyler(TComponent* AOwner)
    : TComponent(AOwner),
      FControlList(std::make_unique<TDbgList>()),
      FPanelAppearanceLight(std::make_unique<TVistaBackground>()),
      FPanelAppearanceDark(std::make_unique<TVistaBackground>()),
      FBorderColor(RGB(59, 90, 130)) {
  // Both handlers capture this, so they must not outlive the styler; the destructor takes them off
  // again.
  FPanelAppearanceLight->OnChange = [this](TObject* s) { AppearanceChanged(s); };
  FPanelAppearanceDark->OnChange = [this](TObject* s) { AppearanceChanged(s); };
}

TCustomAdvOfficeStatusBarStyler::~TCustomAdvOfficeStatusBarStyler() {
  // Detached first, because the appearance objects are members and are destroyed only after this
  // body, when a change event would call into a half-destroyed styler.
  FPanelAppearanceLight->OnChange = nullptr;
  FPanelAppearanceDark->OnChange = nullptr;
}

// Each appearance is copied by its own Assign, so the styler keeps its own objects and never
// shares those of the source. The border colour uses the setter, which tells the registered bars
// if the value differs.
void TCustomAdvOfficeStatusBarStyler::Assign(const TPersistent* Source) {
  auto s = dynamic_cast<const TCustomAdvOfficeStatusBarStyler*>(Source);
  if (!s) {
    TComponent::Assign(Source);
    return;
  }
  FAutoThemeAdapt = s->FAutoThemeAdapt;
  FPanelAppearanceLight->Assign(s->FPanelAppearanceLight.get());
  FPanelAppearanceDark->Assign(s->FPanelAppearanceDark.get());
  SetBorderColor(s->FBorderColor);
}

// Does not look for an existing entry, so the same bar can be listed several times.
// FreeNotification makes the bar report its destruction, and Notification then drops its entries.
void TCustomAdvOfficeStatusBarStyler::AddControl(TAdvOfficeStatusBar* StatusBar) {
  FControlList->Add(StatusBar);
  if (StatusBar) StatusBar->FreeNotification(this);
}
// Takes out one entry per call and does nothing for a bar that is not listed.
void TCustomAdvOfficeStatusBarStyler::RemoveControl(TAdvOfficeStatusBar* StatusBar) {
  Integer i = FControlList->IndexOf(StatusBar);
  if (i >= 0) FControlList->Delete(i);
}

// Skipped while the styler itself is being destroyed. The loop below runs from the end so that a
// deletion does not shift entries it has yet to visit.
void TCustomAdvOfficeStatusBarStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
  // A freed bar may have registered more than once; every entry goes.
  for (Integer i = FControlList->Count() - 1; i >= 0; --i)
    if (FControlList->Items(i) == AComponent) FControlList->Delete(i);
}

// Kind has no effect: every registered bar gets the same StylerChanged call, whatever changed. An
// entry listed twice is told twice.
void TCustomAdvOfficeStatusBarStyler::NotifyControls(Integer Kind) {
  (void)Kind;
  for (Integer i = 0; i < FControlList->Count(); ++i) {
    auto bar = dynamic_cast<TAdvOfficeStatusBar*>(static_cast<TObject*>(FControlList->GetItemsEx(i)));
    if (bar) bar->StylerChanged();
  }
}

// Setting the same colour again returns early, so the bars are not told without need.
void TCustomAdvOfficeStatusBarStyler::SetBorderColor(TColor Value) {
  if (FBorderColor == Value) return;
  FBorderColor = Value;
  NotifyControls(1);
}

// ==== Hint carrier ==================================================================================
TDummyHintControl::TDummyHintControl(TComponent* AOwner)
    : TControl(AOwner), FOfficeHint(std::make_unique<TAdvHintInfo>()) {}

namespace {
// Publishes the hint content under the name "OfficeHint", the property through which a control
// offers its content to the Office hint. CMHintShow fills this object and names the dummy as the
// hint's control.
const auto publishedDummy = TPublished<TDummyHintControl>().Object(
    u"OfficeHint", &TDummyHintControl::OfficeHint, &TDummyHintControl::SetOfficeHint);
}

// ==== TProgressStyle ==================================================================================
TProgressStyle::TProgressStyle(TAdvOfficeStatusPanel* aOwner)
    : FOwner(aOwner), FLevel0Color(RGB(0, 255, 0)), FLevel0ColorTo(RGB(225, 255, 225)),
      FLevel1Color(RGB(255, 255, 0)), FLevel1ColorTo(RGB(255, 255, 202)), FLevel2Color(RGB(255, 169, 83)),
      FLevel2ColorTo(RGB(255, 211, 168)), FLevel3Color(RGB(255, 0, 0)), FLevel3ColorTo(RGB(255, 202, 202)),
      FBorderColor(RGB(0, 0, 0)) {}

// Unlike the other Assign methods here, a null source or one of another class raises EConvertError
// at once. The fields are set directly without UpdatePercent, so nothing is repainted from here;
// SetProgress calls Changed afterwards for that reason.
void TProgressStyle::Assign(const TPersistent* Source) {
  auto s = dynamic_cast<const TProgressStyle*>(Source);
  if (!s) throw EConvertError(u"Invalid class typecast");
  FBackground = s->FBackground;
  FIndication = s->FIndication;
  FMin = s->FMin;
  FMax = s->FMax;
  FPosition = s->FPosition;
  FShowPercentage = s->FShowPercentage;
  FShowGradient = s->FShowGradient;
  FStacked = s->FStacked;
  FShowBorder = s->FShowBorder;
  FBorderColor = s->FBorderColor;
  FCompletionSmooth = s->FCompletionSmooth;
  FLevel0Color = s->FLevel0Color;
  FLevel0ColorTo = s->FLevel0ColorTo;
  FLevel1Color = s->FLevel1Color;
  FLevel1ColorTo = s->FLevel1ColorTo;
  FLevel2Color = s->FLevel2Color;
  FLevel2ColorTo = s->FLevel2ColorTo;
  FLevel3Color = s->FLevel3Color;
  FLevel3ColorTo = s->FLevel3ColorTo;
  FLevel1Perc = s->FLevel1Perc;
  FLevel2Perc = s->FLevel2Perc;
  FPrefix = s->FPrefix;
}

// The differences are taken in 64 bits, since FMax - FMin can exceed a 32-bit integer. An empty or
// reversed range gives 0, which also avoids dividing by zero. The result is rounded and held
// within 0 to 100: with a range of 0 to 200, position 90 gives 45, and position 250 gives 125, cut
// to 100.
Integer TProgressStyle::Percent() const {
  Int64 range = Int64(FMax) - FMin;
  if (range <= 0) return 0;
  Double p = std::nearbyint(Double(Int64(FPosition) - FMin) * 100.0 / Double(range));
  return Integer(std::clamp(p, 0.0, 100.0));
}

void TProgressStyle::SetMin(Integer Value) {
  if (FMin == Value) return;
  FMin = Value;
  UpdatePercent();
}
void TProgressStyle::SetMax(Integer Value) {
  if (FMax == Value) return;
  FMax = Value;
  UpdatePercent();
}
void TProgressStyle::SetPosition(Integer Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  UpdatePercent();
}

// Asks for a repaint only when the rounded percentage moves, which keeps frequent position changes
// cheap. With a range of 0 to 1000, going from 500 to 504 stays at 50 and paints nothing, while
// 506 gives 51 and repaints the panel. FOldPerc holds the value of the last comparison.
void TProgressStyle::UpdatePercent() {
  if (Int64(FMax) - FMin <= 0) return;
  Integer p = Percent();
  if (p != FOldPerc) UpdateOwnerPanel();
  FOldPerc = p;
}

// Does nothing for a panel without a bar or a bar whose window does not exist yet. Only the
// owner's rectangle is invalidated, without erasing the background, to limit flicker during
// progress.
void TProgressStyle::UpdateOwnerPanel() {
  TAdvOfficeStatusBar* bar = FOwner ? FOwner->StatusBar() : nullptr;
  if (!bar || !bar->HandleAllocated()) return;
  TRect r = bar->GetPanelRect(FOwner->Index());
  InvalidateRect(bar->Handle(), &r, false);
}

// ==== TAdvOfficeStatusPanel =============================================================================
TAdvOfficeStatusPanel::TAdvOfficeStatusPanel(TCollection* Collection)
    : TCollectionItem(Collection),
      FTimeFormat(FormatSettings.LongTimeFormat),
      FDateFormat(FormatSettings.ShortDateFormat),
      FProgressStyle(std::make_unique<TProgressStyle>(this)),
      FImageIndexes(std::make_unique<TStringList>()),
      FOfficeHint(std::make_unique<TAdvHintInfo>()) {
  // There is no bar when the collection was made without one, as for the temporary copy in
  // FlipChildren; the panel then keeps its default direction.
  if (TAdvOfficeStatusBar* bar = StatusBar()) FBiDiMode = bar->BiDiMode();
}

TAdvOfficeStatusPanel::~TAdvOfficeStatusPanel() = default;

// Announces the change while the panel object is still complete, before the base class goes on
// with the destruction.
void TAdvOfficeStatusPanel::BeforeDestruction() {
  Changed(true);
  TCollectionItem::BeforeDestruction();
}

// Null when the panel is in no TAdvOfficeStatusPanels or when that collection has no bar. Callers
// have to test for it.
TAdvOfficeStatusBar* TAdvOfficeStatusPanel::StatusBar() const {
  auto c = dynamic_cast<TAdvOfficeStatusPanels*>(Collection());
  return c ? c->StatusBar() : nullptr;
}

String TAdvOfficeStatusPanel::DisplayName() const { return FText.empty() ? TCollectionItem::DisplayName() : FText; }

// Changed goes through the collection's own update mechanism. OnChange is raised here in any case,
// even during a batched update, where PanelsChanged ignores it by looking at UpdateCount.
void TAdvOfficeStatusPanel::NotifyAndFire(bool AllItems) {
  Changed(AllItems);
  if (auto c = dynamic_cast<TAdvOfficeStatusPanels*>(Collection())) Fire(c->OnChange, c);
}

// Copies just the properties named here, and FlipChildren moves panels about with it. Most go
// through their setters, so a real change is announced; progress style and hint are copied by
// content, which leaves each panel with its own objects.
void TAdvOfficeStatusPanel::Assign(const TPersistent* Source) {
  auto s = dynamic_cast<const TAdvOfficeStatusPanel*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetText(s->FText);
  SetWidth(s->FWidth);
  SetAlignment(s->FAlignment);
  FBevel = s->FBevel;
  SetStyle(s->FStyle);
  SetDateFormat(s->FDateFormat);
  SetTimeFormat(s->FTimeFormat);
  FProgressStyle->Assign(s->FProgressStyle.get());
  FOfficeHint->Assign(s->FOfficeHint.get());
  SetAppearanceStyle(s->FAppearanceStyle);
  SetAutoSize(s->FAutoSize);
  SetMinWidth(s->FMinWidth);
}

// Equal text returns early, and UpdateTimedPanels depends on this: it can set the time on every
// tick and cause a repaint only when the string differs. The whole bar is invalidated, since an
// auto-sized panel can move its neighbours. This setter does not raise the collection's OnChange.
void TAdvOfficeStatusPanel::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  TAdvOfficeStatusBar* bar = StatusBar();
  if (!bar) return;
  bar->Invalidate();
  if (FAutoSize) bar->AutoSizePanels();
}
void TAdvOfficeStatusPanel::SetWidth(Integer Value) {
  if (FWidth == Value) return;
  FWidth = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  NotifyAndFire(false);
}
void TAdvOfficeStatusPanel::SetStyle(TAdvOfficeStatusPanelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  NotifyAndFire(false);
}
// The text of a time panel takes on the new format when UpdateTimedPanels next runs, normally on
// the next timer tick.
void TAdvOfficeStatusPanel::SetTimeFormat(const String& Value) {
  FTimeFormat = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetDateFormat(const String& Value) {
  FDateFormat = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetProgress(const TProgressStyle* Value) {
  FProgressStyle->Assign(Value);
  Changed(true);
}
void TAdvOfficeStatusPanel::SetHTMLOffsetX(Integer Value) {
  FHTMLOffsetX = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetHTMLOffsetY(Integer Value) {
  FHTMLOffsetY = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetImageIndex(Integer Value) {
  FImageIndex = Value;
  NotifyAndFire(true);
}
// The indexes are kept as decimal strings in a list. A position past its end reads as -1, the same
// value SetImageIndexes uses to fill gaps.
Integer TAdvOfficeStatusPanel::ImageIndexes(Integer Index) const {
  if (Index >= FImageIndexes->Count()) return -1;
  return StrToInt(FImageIndexes->Strings(Index));
}
// Fills the list up to Index with -1 before storing. Setting position 2 of an empty list to 7
// leaves -1, -1, 7. A negative Index is ignored.
void TAdvOfficeStatusPanel::SetImageIndexes(Integer Index, Integer Value) {
  if (Index < 0) return;
  while (FImageIndexes->Count() <= Index) FImageIndexes->Add(u"-1");
  FImageIndexes->SetStrings(Index, IntToStr(Value));
}
// A panel is a collection item and not a component, so the bar registers for the image list's
// destruction on its behalf. TAdvOfficeStatusBar::Notification then clears this pointer in every
// panel that uses the list.
void TAdvOfficeStatusPanel::SetAnimationImages(TCustomImageList* Value) {
  FAnimationImages = Value;
  if (Value)
    if (TAdvOfficeStatusBar* bar = StatusBar()) Value->FreeNotification(bar);
  Changed(true);
}
void TAdvOfficeStatusPanel::SetAnimated(bool Value) {
  FAnimated = Value;
  Changed(true);
}
void TAdvOfficeStatusPanel::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  NotifyAndFire(false);
}
void TAdvOfficeStatusPanel::SetAppearanceStyle(TPanelAppearanceStyle Value) {
  if (FAppearanceStyle == Value) return;
  FAppearanceStyle = Value;
  NotifyAndFire(true);
}
void TAdvOfficeStatusPanel::SetButton(bool Value) {
  if (FButton == Value) return;
  FButton = Value;
  NotifyAndFire(true);
}
// Switching on measures at once; switching off keeps the width that was last measured.
void TAdvOfficeStatusPanel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  if (Value)
    if (TAdvOfficeStatusBar* bar = StatusBar()) bar->AutoSizePanels();
}
// An explicit direction ends the link to the bar's direction, hence FParentBiDiMode is cleared.
// ParentBiDiModeChanged has to undo this when the value comes from the bar.
void TAdvOfficeStatusPanel::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FParentBiDiMode = false;
  Changed(false);
}
// Switching on takes over the bar's direction right away; switching off leaves the current
// direction in place.
void TAdvOfficeStatusPanel::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  ParentBiDiModeChanged();
}
void TAdvOfficeStatusPanel::ParentBiDiModeChanged() {
  if (!FParentBiDiMode) return;
  if (TAdvOfficeStatusBar* bar = StatusBar()) {
    SetBiDiMode(bar->BiDiMode());
    // SetBiDiMode clears the flag when the direction changes, so it is set again here. Without
    // this the panel would follow the bar only once.
    FParentBiDiMode = true;
  }
}
// Reading order is right to left for every mode but bdLeftToRight, whereas the alignment below
// flips only for bdRightToLeft. Both need a Middle East locale.
bool TAdvOfficeStatusPanel::UseRightToLeftReading() const {
  return SysLocaleMiddleEast && FBiDiMode != bdLeftToRight;
}
bool TAdvOfficeStatusPanel::UseRightToLeftAlignment() const {
  return SysLocaleMiddleEast && FBiDiMode == bdRightToLeft;
}
// Without a bar the result is -1 on all sides, the same as GetPanelRect gives for an invalid
// index. The global Rect function needs its scope here because this method hides it.
TRect TAdvOfficeStatusPanel::Rect() const {
  TAdvOfficeStatusBar* bar = StatusBar();
  return bar ? bar->GetPanelRect(Index()) : ::Rect(-1, -1, -1, -1);
}
// Advances by one and stops at Max, so extra calls do no harm.
void TAdvOfficeStatusPanel::StepIt() {
  if (FProgressStyle->Position() < FProgressStyle->Max()) FProgressStyle->SetPosition(FProgressStyle->Position() + 1);
}

// ==== TAdvOfficeStatusPanels ============================================================================
TAdvOfficeStatusPanels::TAdvOfficeStatusPanels(TAdvOfficeStatusBar* StatusBar)
    : TCollection(ItemClassOf<TAdvOfficeStatusPanel>()), FStatusBar(StatusBar) {}

TPersistent* TAdvOfficeStatusPanels::GetOwner() const { return FStatusBar; }

// Item is null when the collection as a whole changed. A single item is marked and its area
// invalidated before the bar's Update, so that it can be painted at once; for the whole collection
// the repaint comes from OnChange, which the bar connects to PanelsChanged. Nothing happens while
// the bar is being destroyed, because its panels are freed during that time.
void TAdvOfficeStatusPanels::Update(TCollectionItem* Item) {
  if (!FStatusBar || FStatusBar->ComponentState().Contains(csDestroying)) return;
  if (Item) FStatusBar->UpdatePanel(Item->Index(), false);
  if (FStatusBar->HandleAllocated()) FStatusBar->Update();
  Fire(OnChange, this);
}

// ==== TAdvOfficeStatusBar ===============================================================================
TAdvOfficeStatusBar::TAdvOfficeStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), FURLColor(RGB(0, 0, 255)), FPictureCache(std::make_unique<THTMLPictureCache>()) {
  FControlStyle = FControlStyle + TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csAcceptsControls};
  // The internal styler is the fallback whenever no external one is set. The current styler points
  // to it from the start, so code that reads the current styler needs no null test.
  FInternalOfficeStatusBarStyler = CreateObject<TCustomAdvOfficeStatusBarStyler>(this);
  FInternalOfficeStatusBarStyler->SetName(u"InternalStyler");
  FInternalOfficeStatusBarStyler->SetSubComponent(true);
  FInternalOfficeStatusBarStyler->AddControl(this);
  FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  SetColor(clBtnFace);
  SetHeight(19);
  SetAlign(alBottom);
  // Created after colour, height and alignment are set, so code reached from those setters can
  // meet a null FPanels. GetPanelRect and PanelsChanged test for that.
  FPanels = std::make_unique<TAdvOfficeStatusPanels>(this);
  FPanels->OnChange = [this](TObject* s) { PanelsChanged(s); };
  SetParentFont(false);
  FDummyHintControl = CreateObject<TDummyHintControl>(this);
  FDummyHintControl->SetVisible(false);
  SetDoubleBuffered(true);
  // The clock is a replaceable function; time and date panels read it through UpdateTimedPanels.
  // The scope operator selects the global function, which the member hides.
  Now = [] { return ::Now(); };
  if (FUseSystemFont) SyncToSystemFont();
}

// The timer can be killed only while the window exists. The bar then leaves its external styler so
// that this no longer notifies it, and the panels are released explicitly while the bar's other
// members are still alive, since they call back into the bar as they go.
TAdvOfficeStatusBar::~TAdvOfficeStatusBar() {
  if (FTimerID && HandleAllocated()) KillTimer(Handle(), FTimerID);
  FTimerID = 0;
  if (FOfficeStatusBarStyler) FOfficeStatusBarStyler->RemoveControl(this);
  FPanels.reset();
}

// Runs again each time the window is recreated, for example by SetSizeGrip, so the timer is
// started here and not in the constructor. A bar without panels gets four sample panels, but only
// in the designer.
void TAdvOfficeStatusBar::CreateWnd() {
  TCustomControl::CreateWnd();
  if (ComponentState().Contains(csDesigning) && FPanels->Count() == 0) {
    FPanels->Add()->SetWidth(80);
    FPanels->Add()->SetWidth(100);
    FPanels->Add()->SetWidth(130);
    FPanels->Add();
  }
  // Ticks every 100 milliseconds. All blinking, animation, clock and lock-key updates are counted
  // in these ticks.
  FTimerID = SetTimer(Handle(), StatusTimerId, 100);
}

// Action execution and the text length are answered here and do not reach the base class. The
// length is that of the simple text, also when panels are shown.
void TAdvOfficeStatusBar::WndProc(TMessage& Message) {
  if (Message.Msg == CM_ACTIONEXECUTE) {
    Message.Result = ExecuteAction(reinterpret_cast<TBasicAction*>(Message.LParam)) ? 1 : 0;
    return;
  }
  if (Message.Msg == WM_GETTEXTLENGTH) {
    Message.Result = LRESULT(FSimpleText.size());
    return;
  }
  // The timer belongs to the window, so it is killed before the base class handles the message,
  // while the handle is still valid. Setting FTimerID to 0 keeps the destructor from killing it
  // again.
  if (Message.Msg == WM_DESTROY && FTimerID) {
    KillTimer(Handle(), FTimerID);
    FTimerID = 0;
  }
  TCustomControl::WndProc(Message);
}

// The order matters. The base class comes first, because SyncToSystemFont does nothing while the
// component is loading; timed panels get their text and the bar its font before AutoSizePanels
// measures both. FOldCursor keeps the cursor set by the form, which MouseMove compares against
// when a link is left.
void TAdvOfficeStatusBar::Loaded() {
  TCustomControl::Loaded();
  FOldCursor = Cursor();
  UpdateTimedPanels();
  SyncToSystemFont();
  AutoSizePanels();
}

// A null Value is let through even if no styler was set, and switches to the internal one. That
// one is never taken off its list here, since the bar registered with it in the constructor, so
// the null branch does not add the bar again. FreeNotification lets Notification clear the pointer
// when an external styler is freed first.
void TAdvOfficeStatusBar::SetStyler(TCustomAdvOfficeStatusBarStyler* Value) {
  if (Value && Value == FOfficeStatusBarStyler) return;
  if (FOfficeStatusBarStyler && FOfficeStatusBarStyler != FInternalOfficeStatusBarStyler)
    FOfficeStatusBarStyler->RemoveControl(this);
  FOfficeStatusBarStyler = Value;
  if (Value) {
    FCurrentOfficeStatusBarStyler = Value;
    Value->AddControl(this);
    Value->FreeNotification(this);
  } else {
    FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  }
  Invalidate();
}

void TAdvOfficeStatusBar::RemoveStyler() {
  FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
  FInternalOfficeStatusBarStyler->AddControl(this);
  Invalidate();
}

// Clears each pointer to a component that is being freed. FPanels is tested because it may not
// exist yet or may already be released.
void TAdvOfficeStatusBar::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    if (!ComponentState().Contains(csDestroying)) {
      if (AComponent == FImages) FImages = nullptr;
      if (AComponent == FDisabledImages) FDisabledImages = nullptr;
      if (FPanels)
        for (Integer i = 0; i < FPanels->Count(); ++i)
          if (FPanels->GetItem(i)->FAnimationImages == AComponent) FPanels->GetItem(i)->FAnimationImages = nullptr;
      if (AComponent == FOfficeStatusBarStyler) {
        FOfficeStatusBarStyler = nullptr;
        FCurrentOfficeStatusBarStyler = FInternalOfficeStatusBarStyler;
        Invalidate();
      }
    }
    if (AComponent == FContainer) FContainer = nullptr;
    // Also runs while the bar is being destroyed, so that the destructor does not call
    // RemoveControl on a styler that has already gone.
    if (AComponent == FOfficeStatusBarStyler) FOfficeStatusBarStyler = nullptr;
  }
  TCustomControl::Notification(AComponent, Operation);
}

void TAdvOfficeStatusBar::SetSimpleText(const String& Value) {
  if (FSimpleText == Value) return;
  FSimpleText = Value;
  Invalidate();
}
void TAdvOfficeStatusBar::SetSimplePanel(bool Value) {
  if (FSimplePanel == Value) return;
  FSimplePanel = Value;
  Invalidate();
}
void TAdvOfficeStatusBar::SetSizeGrip(bool Value) {
  if (FSizeGrip == Value) return;
  FSizeGrip = Value;
  if (HandleAllocated()) RecreateWnd();
}
void TAdvOfficeStatusBar::SetShowSplitter(bool Value) {
  if (FShowSplitter == Value) return;
  FShowSplitter = Value;
  Invalidate();
}
// -1 means no stretch panel. An index outside the present panels is ignored and the old value
// stays, so the panels must exist before this is set.
void TAdvOfficeStatusBar::SetStretchPanel(Integer Value) {
  if (Value < -1 || Value >= FPanels->Count()) return;
  FStretchPanel = Value;
  Invalidate();
}
void TAdvOfficeStatusBar::SetAntiAlias(TAntiAlias Value) {
  FAntiAlias = Value;
  Invalidate();
}
void TAdvOfficeStatusBar::SetImages(TCustomImageList* Value) {
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}
void TAdvOfficeStatusBar::SetDisabledImages(TCustomImageList* Value) {
  FDisabledImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}
void TAdvOfficeStatusBar::SetPictureContainer(TPictureContainer* Value) {
  FContainer = Value;
  if (Value) Value->FreeNotification(this);
}
// The system font and the parent's font exclude each other. ParentFont is switched off before
// syncing, because CMParentFontChanged clears FUseSystemFont as long as ParentFont is on.
void TAdvOfficeStatusBar::SetUseSystemFont(bool Value) {
  if (FUseSystemFont == Value) return;
  FUseSystemFont = Value;
  if (Value) {
    if (ParentFont()) SetParentFont(false);
    SyncToSystemFont();
  }
}
// Takes the screen's hint font. During loading nothing is done, and Loaded calls this again at the
// end.
void TAdvOfficeStatusBar::SyncToSystemFont() {
  if (ComponentState().Contains(csLoading) || !FUseSystemFont) return;
  if (Screen) Font()->Assign(Screen->HintFont());
}
void TAdvOfficeStatusBar::CMSysFontChanged(TMessage& Message) {
  TCustomControl::CMSysFontChanged(Message);
  SyncToSystemFont();
}
void TAdvOfficeStatusBar::CMParentFontChanged(TMessage& Message) {
  TCustomControl::CMParentFontChanged(Message);
  if (FUseSystemFont && ParentFont()) FUseSystemFont = false;
}

void TAdvOfficeStatusBar::CMColorChanged(TMessage& Message) {
  TCustomControl::CMColorChanged(Message);
  if (HandleAllocated()) RecreateWnd();
}
void TAdvOfficeStatusBar::CMSysColorChange(TMessage& Message) {
  TCustomControl::CMSysColorChange(Message);
  if (HandleAllocated()) RecreateWnd();
}
// Repaints the whole bar, because the stretch panel or the last panel takes its width from the bar
// and the panels after it move along.
void TAdvOfficeStatusBar::WMSize(TMessage& Message) {
  if (!ComponentState().Contains(csLoading)) TCustomControl::WMSize(Message);
  if (HandleAllocated()) Repaint();
}

// Finds the panel whose right edge lies within one pixel of X: an edge at 80 answers to 79, 80 and
// 81. The first match wins, and -1 means no edge is near.
Integer TAdvOfficeStatusBar::SplitterAt(Integer X) const {
  for (Integer i = 0; i < FPanels->Count(); ++i) {
    Integer r = GetPanelRect(i).Right;
    if (r - 2 < X && X < r + 2) return i;
  }
  return -1;
}
// A result of 1 makes the designer pass the mouse to the bar, so panels can be resized there.
// While a drag is under way (FSizePanel >= 0) it stays 1 even if the pointer has left the edge.
// The position is kept for WMSetCursor.
void TAdvOfficeStatusBar::CMDesignHitTest(TMessage& Message) {
  FHitTest = Message.Pos();
  Message.Result = (SplitterAt(FHitTest.X) >= 0 || FSizePanel >= 0) ? 1 : 0;
}
// The set-cursor message carries no mouse position, so the point stored by the last
// CMDesignHitTest is used.
void TAdvOfficeStatusBar::WMSetCursor(TMessage& Message) {
  if (ComponentState().Contains(csDesigning) && Screen && SplitterAt(FHitTest.X) >= 0) {
    ::SetCursor(Screen->Cursors(crHSplit));
    Message.Result = 1;
    return;
  }
  TCustomControl::WMSetCursor(Message);
}
void TAdvOfficeStatusBar::CMWinIniChange(TMessage& Message) {
  TCustomControl::CMWinIniChange(Message);
  // 42: the non-client metrics, which carry the hint font.
  if (Message.WParam == 0 || Message.WParam == 42) SyncToSystemFont();
}

void TAdvOfficeStatusBar::CMBiDiModeChanged(TMessage& Message) {
  TCustomControl::CMBiDiModeChanged(Message);
  if (!HandleAllocated() || FSimplePanel) return;
  for (Integer i = 0; i < FPanels->Count(); ++i) FPanels->GetItem(i)->ParentBiDiModeChanged();
}

// Reverses the order of the panels. The last panel fills the rest of the bar, so its stored width
// is not what is seen; wl works out the visible one. With a client width of 300 and widths 50, 60
// and 70, w0 is 50 and wl is 300 - 110 = 190. Afterwards the widths are 190, 60 and 50, so each
// panel's content keeps the size it had on screen.
void TAdvOfficeStatusBar::FlipChildren(bool) {
  Integer n = FPanels->Count();
  if (!HandleAllocated() || FSimplePanel || n == 0) return;
  Integer w0 = FPanels->GetItem(0)->Width();
  Integer wl = ClientWidth();
  for (Integer i = 0; i < n - 1; ++i) wl -= FPanels->GetItem(i)->Width();
  // Assigning within the same collection would overwrite panels that are still to be read, so the
  // contents come from a copy. The copy has no bar and therefore repaints nothing.
  auto copy = std::make_unique<TAdvOfficeStatusPanels>(nullptr);
  copy->Assign(FPanels.get());
  for (Integer i = 0; i < n; ++i) FPanels->GetItem(i)->Assign(copy->GetItem(n - 1 - i));
  if (n > 1) {
    FPanels->GetItem(n - 1)->SetWidth(w0);
    FPanels->GetItem(0)->SetWidth(wl);
  }
}

// During a batched update UpdateCount is above 0 and the repaint is left out.
void TAdvOfficeStatusBar::PanelsChanged(TObject*) {
  if (FPanels && FPanels->UpdateCount() == 0) Invalidate();
}

// ---- Layout -------------------------------------------------------------------------------------------
TRect TAdvOfficeStatusBar::GetPanelRect(Integer Index) const {
  TRect r = Rect(-1, -1, -1, -1);
  Integer count = FPanels ? FPanels->Count() : 0;
  if (Index < 0 || Index >= count) return r;
  Integer others = 0;
  if (FStretchPanel >= 0)
    for (Integer i = 0; i < count; ++i)
      if (i != FStretchPanel) others += FPanels->GetItem(i)->Width();
  Integer x = 0;
  for (Integer i = 0; i <= Index; ++i) {
    r.Left = x;
    // When the other panels already need more than the bar's width, the maximum keeps this panel
    // at zero width instead of a negative one.
    if (i == FStretchPanel) r.Right = std::max(x, x + (Width() - others));
    else if (i == count - 1) r.Right = std::max(x, Width() - 1);
    else r.Right = x + FPanels->GetItem(i)->Width();
    x += r.Right - r.Left;
  }
  r.Top = 1;
  r.Bottom = Height() - 1;
  return r;
}

// Adds up widths like GetPanelRect but with other edges, so the two cannot replace each other. In
// a bar 300 wide with panels of 80, 100 and 50, the last ends at 300 here, not 299; if another
// panel stretches, the last keeps its own width. Index must be valid, as it is not tested.
TRect TAdvOfficeStatusBar::PaintPanelRect(Integer Index) const {
  Integer count = FPanels->Count();
  Integer others = 0;
  if (FStretchPanel >= 0)
    for (Integer i = 0; i < count; ++i)
      if (i != FStretchPanel) others += FPanels->GetItem(i)->Width();
  TRect r{};
  Integer x = 0;
  for (Integer i = 0; i <= Index; ++i) {
    r.Left = x;
    if (i == FStretchPanel) r.Right = std::max(x, x + (Width() - others));
    else if (i == count - 1 && FStretchPanel == -1) r.Right = std::max(x, Width());
    else r.Right = x + FPanels->GetItem(i)->Width();
    x += r.Right - r.Left;
  }
  // The borders are adjusted after the loop, so the running position x and the panels further
  // right are not affected.
  if (r.Left == 0) r.Left = 1;
  if (r.Right == Width() - 1) r.Right = Width() - 2;
  r.Top = 0;
  r.Bottom = Height() - 1;
  return r;
}

// Only X counts, so callers that care about the height test Y themselves. Both edges belong to a
// panel, and on a shared edge the left one wins: with panels from 0 to 80 and 80 to 180, X = 80
// gives panel 0. The result is -1 outside all panels.
Integer TAdvOfficeStatusBar::GetPanel(Integer X) const {
  for (Integer i = 0; i < FPanels->Count(); ++i) {
    TRect r = GetPanelRect(i);
    if (X >= r.Left && X <= r.Right) return i;
  }
  return -1;
}

// The parent must itself be a form. A TAdvToolBarPager directly on it counts as sizable whatever
// the border style; otherwise the border style decides.
bool TAdvOfficeStatusBar::IsParentSizable() const {
  auto form = dynamic_cast<TCustomForm*>(Parent());
  if (!form) return false;
  for (Integer i = 0; i < form->ControlCount(); ++i)
    if (form->Controls(i)->ClassName() == u"TAdvToolBarPager") return true;
  return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

// FSizeGrip is just the wish. The grip also needs a sizable parent form and disappears while that
// form is maximized.
bool TAdvOfficeStatusBar::ShowsSizeGrip() const {
  if (!FSizeGrip || !IsParentSizable()) return false;
  auto form = dynamic_cast<TCustomForm*>(Parent());
  return !(form && form->WindowState() == wsMaximized);
}

// Refresh set to true only clears the mark and paints nothing. Set to false it marks the panel and
// invalidates its area, or the whole bar in simple mode, where panels have no area of their own.
void TAdvOfficeStatusBar::UpdatePanel(Integer Index, bool Refresh) {
  if (!HandleAllocated()) return;
  if (Index < 0 || Index >= FPanels->Count()) return;
  TAdvOfficeStatusPanel* p = FPanels->GetItem(Index);
  if (Refresh) {
    p->FUpdateNeeded = false;
    return;
  }
  p->FUpdateNeeded = true;
  if (FSimplePanel) {
    Invalidate();
    return;
  }
  TRect r = GetPanelRect(Index);
  InvalidateRect(Handle(), &r, true);
}

// An index that no longer fits, for instance after a panel was removed, repaints the whole bar.
// Mouse code can therefore pass an old index without testing it.
void TAdvOfficeStatusBar::InvalidatePanel(Integer Index) {
  if (!HandleAllocated()) return;
  if (Index < 0 || Index >= FPanels->Count()) {
    Invalidate();
    return;
  }
  TRect r = GetPanelRect(Index);
  InvalidateRect(Handle(), &r, true);
}

// Measures every auto-sized panel with the bar's current font. Widths are written straight to
// FWidth, because SetWidth would announce each one; a single Invalidate at the end covers them
// all. Panels of a style not listed in the switch keep their width.
void TAdvOfficeStatusBar::AutoSizePanels() {
  Canvas()->SetFont(Font());
  for (Integer i = 0; i < FPanels->Count(); ++i) {
    TAdvOfficeStatusPanel* p = FPanels->GetItem(i);
    if (!p->AutoSize()) continue;
    String text;
    Integer extra = 0;
    switch (p->Style()) {
      case psHTML: {
        String a, s, f;
        Integer xs = 0, ys = 0, hl = 0, ml = -1;
        TRect hr{};
        DrawHtmlText(Canvas(), p->Text(), Rect(0, 0, 1000, 100), FImages, 0, 0, -1, -1, 1, false, true, false, false,
                     FTimerCount > 5, false, true, 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), a, s, f, xs,
                     ys, hl, ml, hr, FPictureCache.get(), FContainer, 0);
        // xs comes back from the HTML routine as the width of the formatted text; 10 pixels are
        // added as margin.
        p->FWidth = std::max(p->MinWidth(), xs + 10);
        continue;
      }
      case psText: case psTime: case psDate: text = p->Text(); break;
      // Measured by the fixed label and not by the current text, which is empty while the key is
      // off. The panel thus keeps its width when the key is toggled.
      case psNumLock: text = u"NUM"; break;
      case psCapsLock: text = u"CAP"; break;
      case psScrollLock: text = u"SCRL"; break;
      case psImage:
        text = p->Text();
        if (FImages && p->ImageIndex() >= 0) extra = FImages->Width();
        break;
      default: continue;
    }
    // Empty text leaves the previous width alone; it does not shrink the panel to MinWidth.
    if (text.empty()) continue;
    TRect m{};
    DrawPanelText(p->Alignment(), DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER, m, false, false, true, Canvas()->Font(),
                  text, Rect(0, 0, 1000, 100));
    // A text 40 pixels wide with a 16 pixel image gives 40 + 16 + 12 = 68, or MinWidth if that is
    // larger. On the last panel a bar with FSizeGrip adds 16 more, making 84.
    Integer w = std::max(p->MinWidth(), Integer(m.Right - m.Left + extra + 12));
    if (FSizeGrip && i == FPanels->Count() - 1) w += 16;
    p->FWidth = w;
  }
  Invalidate();
}

// ---- Timer -----------------------------------------------------------------------------------------------
void TAdvOfficeStatusBar::WMTimer(TMessage& Message) {
  if (Message.WParam == FTimerID || Message.WParam == StatusTimerId) TimerTick();
  else TCustomControl::WMTimer(Message);
}

// The counter is raised after the panels were updated and runs from 0 to 10, so a cycle has 11
// ticks, about 1.1 seconds. The alive token is taken first because FTimerCount must not be touched
// if the bar was freed during the update.
void TAdvOfficeStatusBar::TimerTick() {
  auto alive = AliveToken();
  UpdateTimedPanels();
  if (!*alive) return;
  ++FTimerCount;
  if (FTimerCount > 10) FTimerCount = 0;
}

void TAdvOfficeStatusBar::UpdateTimedPanels() {
  if (ComponentState().Contains(csDestroying)) return;
  for (Integer i = 0; i < FPanels->Count(); ++i) {
    TAdvOfficeStatusPanel* p = FPanels->GetItem(i);
    switch (p->Style()) {
      case psHTML:
        // Drawing switches the blink phase on FTimerCount > 5. The text is touched at 5 and at 10,
        // just before TimerTick moves on to 6 and to 0, so the paint that follows already sees the
        // new phase.
        if ((FTimerCount == 5 || FTimerCount == 10) && UpperAscii(p->Text()).find(u"<BLINK") != String::npos) {
          String s = p->Text();
          // SetText ignores equal text, so it is emptied first to force a repaint with the same
          // content.
          p->SetText(String());
          p->SetText(s);
        }
        break;
      case psTime: p->SetText(FormatDateTime(p->TimeFormat(), Now())); break;
      case psDate: p->SetText(FormatDateTime(p->DateFormat(), Now())); break;
      // The low bit of GetKeyState is the toggle state, not whether the key is held down. The text
      // is empty while the lock is off.
      case psNumLock: p->SetText((GetKeyState(VK_NUMLOCK) & 1) ? u"NUM" : u""); break;
      case psCapsLock: p->SetText((GetKeyState(VK_CAPITAL) & 1) ? u"CAP" : u""); break;
      case psScrollLock: p->SetText((GetKeyState(VK_SCROLL) & 1) ? u"SCRL" : u""); break;
      case psAnimation:
        // A delay of 0 shows a new image on every tick. A delay of 4 does so at counts 0, 5 and
        // 10, which is three times per cycle. The index returns to 0 after the last image.
        if (p->AnimationImages() && FTimerCount % (p->AnimationDelay() + 1) == 0) {
          ++p->FAnimIndex;
          if (p->FAnimIndex >= p->AnimationImages()->Count()) p->FAnimIndex = 0;
          String s = p->Text();
          p->SetText(u"*");
          p->SetText(s);
        }
        break;
      default: break;
    }
  }
}

// ---- Mouse ------------------------------------------------------------------------------------------------
void TAdvOfficeStatusBar::OpenAnchor(const String& Anchor) {
  if (IsShellAnchor(Anchor)) {
    platform::ShellExecuteOpen(ToUtf8(Trim(Anchor)), std::string(), std::string(),
                               platform::SW_SHOWNORMAL);
    return;
  }
  Fire(OnAnchorClick, this, Anchor);
}

// In the designer, a press on a panel edge starts a resize and ends here, without panel events.
// The start position and width are stored so that MouseMove can work out the new width from the
// total distance. Otherwise the pressed panel is updated first, then the click events run, then a
// link under the mouse is opened.
void TAdvOfficeStatusBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  if (ComponentState().Contains(csDesigning)) {
    Integer s = SplitterAt(X);
    if (s >= 0) {
      FSizePanel = s;
      FSizeDownX = X;
      FSizeWidth = FPanels->GetItem(s)->Width();
      return;
    }
  }
  Integer i = GetPanel(X);
  // The index is cleared before the repaint is requested, so the old panel is drawn as no longer
  // pressed.
  auto release = [this] {
    if (FDownPanelIndex < 0) return;
    Integer old = FDownPanelIndex;
    FDownPanelIndex = -1;
    InvalidatePanel(old);
  };
  if (i < 0) {
    release();
  } else if (i != FDownPanelIndex) {
    release();
    if (FPanels->GetItem(i)->Button() && Y > 0 && Y < Height()) {
      FDownPanelIndex = i;
      InvalidatePanel(i);
    }
  }
  // The event is raised even if no panel was hit; i is then -1.
  if (Button == mbLeft) Fire(OnPanelClick, this, i);
  if (Button == mbRight) Fire(OnPanelRightClick, this, i);
  // A click handler may free the bar, so no member may be used before this test.
  if (!*alive) return;
  String anchor, title;
  if (GetAnchorAt(X, Y, anchor, title)) OpenAnchor(anchor);
}

void TAdvOfficeStatusBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!*alive) return;
  // Ends a resize started in MouseDown. The bar treats any released button the same way.
  FSizePanel = -1;
  if (FDownPanelIndex >= 0) {
    Integer old = FDownPanelIndex;
    FDownPanelIndex = -1;
    InvalidatePanel(old);
  }
}

void TAdvOfficeStatusBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FSizePanel >= 0 && FSizePanel < FPanels->Count()) {
    // The new width is the starting width plus the distance moved: pressed at 180 on a panel 100
    // wide and moved to 195, this gives 195 + 100 - 180 = 115.
    FPanels->GetItem(FSizePanel)->SetWidth(X + FSizeWidth - FSizeDownX);
    TCustomControl::MouseMove(Shift, X, Y);
    return;
  }
  String anchor, title;
  bool onAnchor = GetAnchorAt(X, Y, anchor, title);
  Integer i = GetPanel(X);
  // Each panel has its own hint, so the one on display is cancelled when the mouse enters another
  // panel and CMHintShow can supply the new content.
  if (i != FMousePanel) {
    if (Application) Application->CancelHint();
    FMousePanel = i;
  }
  if (i < 0) {
    if (FHotPanelIndex >= 0) {
      Integer old = FHotPanelIndex;
      FHotPanelIndex = -1;
      InvalidatePanel(old);
    }
  } else if (i != FHotPanelIndex) {
    if (FHotPanelIndex >= 0) {
      Integer old = FHotPanelIndex;
      FHotPanelIndex = -1;
      InvalidatePanel(old);
    }
    // Only button panels get a hot state, and Y is tested because GetPanel looks at X alone.
    if (FPanels->GetItem(i)->Button() && Y > 0 && Y < Height()) {
      FHotPanelIndex = i;
      InvalidatePanel(i);
    }
  }
  auto alive = AliveToken();
  if (onAnchor) {
    // FAnchor is not cleared on leaving a link, so the default cursor is the sign that the mouse
    // was off it. This way OnAnchorEnter comes again when the same link is entered a second time,
    // but not on every move within it. Passing directly from one link to another raises
    // OnAnchorEnter without OnAnchorExit.
    if (anchor != FAnchor || Cursor() == crDefault) {
      FAnchor = anchor;
      SetCursor(crHandPoint);
      if (FAnchorHint && Application) Application->CancelHint();
      Fire(OnAnchorEnter, this, anchor);
    }
  } else if (Cursor() == crHandPoint && FOldCursor != crHandPoint) {
    SetCursor(crDefault);
    Fire(OnAnchorExit, this, String());
  }
  if (!*alive) return;
  TCustomControl::MouseMove(Shift, X, Y);
}

// Both indexes are copied and cleared before any repaint is requested, so neither panel is drawn
// pressed or hot again.
void TAdvOfficeStatusBar::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  Integer down = FDownPanelIndex, hot = FHotPanelIndex;
  FDownPanelIndex = FHotPanelIndex = -1;
  if (down >= 0) InvalidatePanel(down);
  if (hot >= 0) InvalidatePanel(hot);
}

void TAdvOfficeStatusBar::WMLButtonDblClk(TMessage& Message) {
  auto alive = AliveToken();
  TCustomControl::WMLButtonDblClk(Message);
  if (!*alive) return;
  Fire(OnPanelDblClick, this, GetPanel(Message.XPos()));
}

// Anchor and Title are written only when a link is hit. Text comes from the simple text or from an
// HTML panel; other panel styles have no links. The text is laid out again for every call, with
// the same picture cache and blink phase, so that the positions tested agree with the layout.
bool TAdvOfficeStatusBar::GetAnchorAt(Integer X, Integer Y, String& Anchor, String& Title) {
  TRect r;
  String text;
  TAdvOfficeStatusPanel* panel = nullptr;
  if (FSimplePanel) {
    r = Rect(1, 1, Width() - 1, Height() - 1);
    text = FSimpleText;
  } else {
    Integer i = GetPanel(X);
    if (i < 0) return false;
    panel = FPanels->GetItem(i);
    if (panel->Style() != psHTML) return false;
    text = panel->Text();
    r = GetPanelRect(i);
    r.Left += panel->HTMLOffsetX() + 2;
    r.Top += panel->HTMLOffsetY() + 2;
    r.Right -= 2;
    // The visible size grip takes 15 pixels from the last panel, which matters for centred and
    // right-aligned text.
    if (i == FPanels->Count() - 1 && ShowsSizeGrip()) r.Right -= 15;
  }
  if (text.empty()) return false;
  Canvas()->SetFont(Font());
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = -1;
  TRect hr{};
  if (panel && panel->Alignment() != taLeftJustify) {
    // This first pass only serves to get the text width in xs, which the alignment needs.
    DrawHtmlText(Canvas(), text, r, FImages, 0, 0, -1, -1, 1, false, true, false, false, FTimerCount > 5, false, true,
                 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), a, s, f, xs, ys, hl, ml, hr, FPictureCache.get(),
                 FContainer, 0);
    // The left edge moves to where the text begins. With Right at 300, a text 80 wide and no
    // offset, right alignment starts at 220; centred text in a width of 200 starts (200 - 80) / 2
    // = 60 further right.
    if (panel->Alignment() == taRightJustify) {
      if (xs < r.Width()) r.Left = r.Right - xs - panel->HTMLOffsetX();
    } else {
      r.Left += (r.Width() - xs) / 2;
    }
  }
  // Drops what the measuring pass may have left, so the values below come from the hit test alone.
  a.clear();
  f.clear();
  bool hit = DrawHtmlText(Canvas(), text, r, FImages, X, Y, -1, -1, 1, true, false, false, false, FTimerCount > 5,
                          false, true, 1.0, FURLColor, clNone, clNone, RGB(128, 128, 128), a, s, f, xs, ys, hl, ml, hr,
                          FPictureCache.get(), FContainer, 0);
  if (!hit) return false;
  Anchor = a;
  Title = f;
  return true;
}

// ---- Hints, hit test ------------------------------------------------------------------------------------------
bool TAdvOfficeStatusBar::ExecuteAction(TBasicAction* Action) {
  auto* hint = dynamic_cast<THintAction*>(Action);
  if (!FAutoHint || !hint || DoHint()) return false;
  if (FSimplePanel || FPanels->Count() == 0)
    SetSimpleText(hint->Hint());
  else
    FPanels->GetItem(0)->SetText(hint->Hint());
  return true;
}

bool TAdvOfficeStatusBar::DoHint() {
  if (!OnHint) return false;
  Fire(OnHint, this);
  return true;
}

// Panels are not controls, so the hidden dummy control stands in as the source of the hint content
// and is loaded with that of the panel under the mouse. A result of 0 lets the hint appear.
// Outside all panels the hint data stays as it came.
void TAdvOfficeStatusBar::CMHintShow(TMessage& Message) {
  auto info = reinterpret_cast<THintInfo*>(Message.LParam);
  Message.Result = 0;
  if (!info) return;
  Integer i = GetPanel(info->CursorPos.X);
  if (i < 0) return;
  TAdvOfficeStatusPanel* p = FPanels->GetItem(i);
  String anchor, title;
  if (p->Style() == psHTML && FAnchorHint && GetAnchorAt(info->CursorPos.X, info->CursorPos.Y, anchor, title)) {
    TPoint sp = ClientToScreen(info->CursorPos);
    info->HintPos = Point(sp.X + 10, sp.Y - 10);
    // A link without a title shows its target instead.
    String text = title.empty() ? anchor : title;
    // The panel's hint is copied first and then changed in the dummy, so the panel's own title and
    // notes stay as they are.
    FDummyHintControl->OfficeHint()->Assign(p->OfficeHint());
    FDummyHintControl->OfficeHint()->SetTitle(String());
    FDummyHintControl->OfficeHint()->Notes()->SetText(text);
    info->HintStr = text;
  } else {
    FDummyHintControl->OfficeHint()->Assign(p->OfficeHint());
  }
  info->HintControl = FDummyHintControl;
}

// The base class answers first and its result stands in the designer. A parent form that is not
// sizable, or a bar with metro tones, also keeps that result.
void TAdvOfficeStatusBar::WMNCHitTest(TMessage& Message) {
  TCustomControl::WMNCHitTest(Message);
  if (ComponentState().Contains(csDesigning)) return;
  TPoint p = ScreenToClient(Point(Message.XPos(), Message.YPos()));
  auto form = dynamic_cast<TCustomForm*>(Parent());
  if (form && !((form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin) && !FMetro)) return;
  // The corner is as large as the system's scroll bar arrows. Reporting it as the bottom right
  // sizing corner lets the user drag the window there, and BringToFront keeps other controls from
  // covering it.
  if (p.Y > Height() - GetSystemMetrics(SM_CYHSCROLL) && p.X > Width() - GetSystemMetrics(SM_CXHSCROLL) &&
      Message.Result == HTCLIENT && ShowsSizeGrip()) {
    BringToFront();
    Message.Result = HTBOTTOMRIGHT;
    return;
  }
  // The outermost pixels at the bottom and right let the hit pass to the window below. For a bar
  // 19 high these are the rows from 16 to 18.
  if (p.Y > Height() - 4 || p.X > Width() - 4) Message.Result = HTTRANSPARENT;
}

// ---- Colour tones -------------------------------------------------------------------------------------------
void TAdvOfficeStatusBar::SetColorTones(TColorTones ATones) {
  TCustomAdvOfficeStatusBarStyler* st = FCurrentOfficeStatusBarStyler;
  FMetro = !IsEmptyTones(ATones);
  st->SetBorderColor(ATones.Background.BorderColor);
  // All four gradient colours get the same value, which makes the panel flat.
  auto body = [](TVistaBackground* a, const TColorTone& t) {
    a->SetBorderColor(clNone);
    a->SetColor(t.BrushColor);
    a->SetColorTo(t.BrushColor);
    a->SetColorMirror(t.BrushColor);
    a->SetColorMirrorTo(t.BrushColor);
    a->SetTextColor(t.TextColor);
  };
  body(st->PanelAppearanceLight(), ATones.Background);
  body(st->PanelAppearanceDark(), ATones.Foreground);
  // Light and dark panels differ only in their normal state; hot and pressed colours are the same
  // for both.
  for (TVistaBackground* a : {st->PanelAppearanceLight(), st->PanelAppearanceDark()}) {
    a->SetTextColorHot(ATones.Hover.TextColor);
    a->SetTextColorDown(ATones.Selected.TextColor);
    a->SetColorHot(ATones.Hover.BrushColor);
    a->SetColorHotTo(ATones.Hover.BrushColor);
    a->SetColorMirrorHot(ATones.Hover.BrushColor);
    a->SetColorMirrorHotTo(ATones.Hover.BrushColor);
    a->SetBorderColorHot(ATones.Hover.BorderColor);
    a->SetColorDown(ATones.Selected.BrushColor);
    a->SetColorDownTo(ATones.Selected.BrushColor);
    a->SetColorMirrorDown(ATones.Selected.BrushColor);
    a->SetColorMirrorDownTo(ATones.Selected.BrushColor);
    a->SetBorderColorDown(ATones.Selected.BorderColor);
  }
}

namespace {
// Makes the properties reachable by name. Version is given without a setter and is therefore
// read-only.
const auto publishedBar = TPublished<TAdvOfficeStatusBar>()
                              .Bool(u"AnchorHint", &TAdvOfficeStatusBar::AnchorHint, &TAdvOfficeStatusBar::SetAnchorHint)
                              .Bool(u"ShowSplitter", &TAdvOfficeStatusBar::ShowSplitter,
                                    &TAdvOfficeStatusBar::SetShowSplitter)
                              .Bool(u"SimplePanel", &TAdvOfficeStatusBar::SimplePanel,
                                    &TAdvOfficeStatusBar::SetSimplePanel)
                              .Str(u"SimpleText", &TAdvOfficeStatusBar::SimpleText, &TAdvOfficeStatusBar::SetSimpleText)
                              .Bool(u"SizeGrip", &TAdvOfficeStatusBar::SizeGrip, &TAdvOfficeStatusBar::SetSizeGrip)
                              .Int(u"StretchPanel", &TAdvOfficeStatusBar::StretchPanel,
                                   &TAdvOfficeStatusBar::SetStretchPanel)
                              .Color(u"URLColor", &TAdvOfficeStatusBar::URLColor, &TAdvOfficeStatusBar::SetURLColor)
                              .Str(u"Version", &TAdvOfficeStatusBar::Version);
}
