// The popup of hidden toolbar controls: window, panels and the two entries.
#include "ui/toolbars/OptionSelector.h"

#include <algorithm>

#include "classlib/Menus.h"
#include "platform/Metrics.h"
#include "platform/OwnerDraw.h"
#include "platform/Window.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/ribbon/RibbonPainting.h"
#include "ui/toolbars/AdvToolBar.h"
#include "ui/toolbars/AdvToolBarCustomizer.h"
#include "ui/toolbars/OptionPopupList.h"

namespace {

bool BeingDestroyed(const TComponent* C) { return C->ComponentState().Contains(csDestroying); }

// Gives nullptr for a null pointer, for a component that is not a windowed control and for a
// control whose window does not exist yet, so callers test the result before using it.
HWND RootWindowOf(TComponent* C) {
  auto* w = dynamic_cast<TWinControl*>(C);
  if (!w || !w->HandleAllocated()) return nullptr;
  return GetAncestor(w->Handle(), GA_ROOT);
}

// The point starts at zero, so a failed GetCursorPos yields (0, 0) rather than garbage.
TPoint CursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return Point(p.x, p.y);
}

// The right and bottom edges are outside. Two entries that share an edge therefore never both
// claim a point, and an empty rectangle, as a hidden entry has, contains nothing.
bool PointIn(const TRect& R, Integer X, Integer Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Width of one line of text in "Tahoma" 8 points.
Integer TahomaWidth(const String& Text) {
  // Measures on a one-pixel off-screen bitmap, so captions can be sized before the panel has a
  // window or a canvas of its own to draw on.
  if (Text.empty()) return 0;
  TBitmap bmp;
  bmp.SetSize(1, 1);
  bmp.Canvas()->Font()->SetName(u"Tahoma");
  bmp.Canvas()->Font()->SetSize(8);
  return bmp.Canvas()->TextWidth(Text);
}

}  // namespace

// ---- Window ----------------------------------------------------------------------

TOptionSelectorWindow::TOptionSelectorWindow(TComponent* AOwner) : TCustomForm(AOwner) { Init(); }

// Dummy only selects this overload. Unlike the other constructor it records the owner in FOwner,
// which WMActivate needs to find the main form; without it the caption step there is skipped.
TOptionSelectorWindow::TOptionSelectorWindow(TComponent* AOwner, Integer /*Dummy*/) : TCustomForm(AOwner) {
  FOwner = AOwner;
  Init();
}

// The timer is created stopped. WMActivate starts it, and HideTimerTick stops it again after one
// tick.
void TOptionSelectorWindow::Init() {
  FHideOnDeActivate = true;
  FHideTimer = CreateObject<TTimer>(this);
  FHideTimer->SetInterval(1);
  FHideTimer->SetEnabled(false);
  FHideTimer->SetOnTimer([this](TObject*) { HideTimerTick(); });
}

// FPopupParent is read only while the window is being created, so it has to be set before that. If
// it has no window of its own yet, the parent chosen by the base class stays.
void TOptionSelectorWindow::CreateParams(TCreateParams& Params) {
  TCustomForm::CreateParams(Params);
  // A popup owned by its control's top-level window, never a child of it.
  Params.Style = (Params.Style & ~WS_CHILD) | WS_POPUP;
  if (HWND root = RootWindowOf(FPopupParent)) Params.WndParent = root;
}

// Position is kept and only the size changes. Without a panel nothing happens, so SetOptionsPanel
// must come first, and the panel must already have its final size.
void TOptionSelectorWindow::SetWindowSize() {
  if (!FOptionsPanel) return;
  SetBounds(Left(), Top(), FOptionsPanel->Width(), FOptionsPanel->GetPopupHeight());
}

// Stopped before hiding, so each deactivation leads to one hide at most.
void TOptionSelectorWindow::HideTimerTick() {
  FHideTimer->SetEnabled(false);
  Hide();
}

// On activation the keyboard focus goes to the panel, or back to the toolbar if the popup is not
// visible. On deactivation the popup is not hidden here but by the timer, after this message has
// been dealt with; owners switch that off through SetHideOnDeActivate while a secondary popup
// takes the activation.
void TOptionSelectorWindow::WMActivate(TMessage& Message) {
  if (LOWORD(Message.WParam) != WA_INACTIVE) {
    if (!FOptionsPanel) return;
    if (Visible()) {
      if (FOptionsPanel->CanFocus()) FOptionsPanel->SetFocus();
      // The main form keeps its active caption while the popup has the keys.
      if (HWND root = RootWindowOf(FOwner)) SendMessage(root, WM_NCACTIVATE, 1, 0);
    } else if (FAdvToolBar && FAdvToolBar->CanFocus()) {
      FAdvToolBar->SetFocus();
    }
    return;
  }
  if (FHideOnDeActivate && Visible()) FHideTimer->SetEnabled(true);
}

// The message carries screen coordinates, and the macros keep their sign, which matters on a
// monitor left of or above the primary one. Only the last pixels of the lower right corner act as
// a sizing grip: in a 100 by 40 window that means X above 90 and Y above 30.
void TOptionSelectorWindow::WMNCHitTest(TMessage& Message) {
  const TPoint p = ScreenToClient(Point(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
  Message.Result = (p.X > Width() - 10 && p.Y > Height() - 10) ? HTBOTTOMRIGHT : HTNOWHERE;
}

// Tells the panel about every hide, whatever caused it, so that it can drop what it made for this
// showing.
void TOptionSelectorWindow::DoHide() {
  TCustomForm::DoHide();
  if (FOptionsPanel) FOptionsPanel->PopupHidden();
}

// ---- Base panel ------------------------------------------------------------------

TOptionSelectorPanel::TOptionSelectorPanel(TComponent* AOwner) : TCustomPanel(AOwner), FOwner(AOwner) {
  SetBevelOuter(bvNone);
  SetBevelWidth(1);
  SetColor(0x00F7F8F9);
}

void TOptionSelectorPanel::Paint() {
  TCustomPanel::Paint();
  PaintPopupPanelFace(Canvas(), ClientRect(), Color(), FColorTo, FGradientDirection, FWindowBorderColor);
}

// ---- "Customize" entry ------------------------------------------------------------

TCustomizeOption::TCustomizeOption(TComponent* AOwner) : TOptionSelectorPanel(AOwner) {}

// Text 60 pixels wide gives 60 + 6 + 12 = 78. Paint takes off the margins and 4 pixels on each
// side, which leaves 64 for the text. The canvas measures with its current font, so call this
// again after a change of text.
void TCustomizeOption::UpdateSize() {
  SetBounds(Left(), Top(), Canvas()->TextWidth(FCustomizeText) + 2 * FMarginX + 12, 25);
}

TRect TCustomizeOption::GetButtonRect() const {
  return TRect{FMarginX, FMarginY, Width() - FMarginX, Height() - FMarginY};
}

// The button lights up once, on entering, and not while the left button is held, so a drag that
// began elsewhere does not arm it. Repaints happen only when the state changes.
void TCustomizeOption::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TOptionSelectorPanel::MouseMove(Shift, X, Y);
  if (PointIn(GetButtonRect(), X, Y)) {
    if (!FCustomizeBtnHot && !Shift.Contains(ssLeft)) {
      FCustomizeBtnHot = FCustomizeBtnDown = true;
      Invalidate();
    }
  } else if (FCustomizeBtnHot) {
    FCustomizeBtnHot = FCustomizeBtnDown = false;
    Invalidate();
  }
}

// Arms the button when the press arrives without a preceding move that lit it; MouseUp acts only
// on an armed button.
void TCustomizeOption::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TOptionSelectorPanel::MouseDown(Button, Shift, X, Y);
  if (PointIn(GetButtonRect(), X, Y) && !FCustomizeBtnDown) {
    FCustomizeBtnHot = FCustomizeBtnDown = true;
    Invalidate();
  }
}

void TCustomizeOption::CMMouseLeave(TMessage& Message) {
  TOptionSelectorPanel::CMMouseLeave(Message);
  if (FCustomizeBtnHot || FCustomizeBtnDown) {
    FCustomizeBtnHot = FCustomizeBtnDown = false;
    Invalidate();
  }
}

// The token is taken first because the inherited handler and hiding the popup can both end this
// object's life. It is tested after each of them, before any member is touched. The popup is
// hidden before the customizer is shown.
void TCustomizeOption::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TOptionSelectorPanel::MouseUp(Button, Shift, X, Y);
  if (!*alive || !PointIn(GetButtonRect(), X, Y) || !FCustomizeBtnDown) return;
  FCustomizeBtnHot = FCustomizeBtnDown = false;
  Invalidate();
  if (auto* w = dynamic_cast<TOptionSelectorWindow*>(FOwner)) w->Hide();
  if (*alive && FAdvToolBar) FAdvToolBar->ShowCustomizer();
}

// Without a toolbar or a styler only the panel face is drawn, with no text. The pressed state wins
// over the hot one.
void TCustomizeOption::Paint() {
  TOptionSelectorPanel::Paint();
  if (!FAdvToolBar) return;
  TCustomAdvToolBarStyler* styler = FAdvToolBar->CurrentToolBarStyler();
  if (!styler) return;
  // In menu-bar mode the menu styler's root item gives the colours.
  TRootItem* root = FAdvToolBar->Menu() && styler->AdvMenuStyler() ? styler->AdvMenuStyler()->RootItem() : nullptr;
  AdvToolBar::TButtonAppearance* a = styler->ButtonAppearance();
  TColor from = clNone, to = clNone, text;
  if (FCustomizeBtnDown) {
    from = root ? root->GetSelectedColor(0) : a->ColorDown();
    to = root ? root->GetSelectedColor(1) : a->ColorDownTo();
    text = root ? root->SelectedTextColor() : a->CaptionTextColorDown();
  } else if (FCustomizeBtnHot) {
    from = root ? root->GetHoverColor(0) : a->ColorHot();
    to = root ? root->GetHoverColor(1) : a->ColorHotTo();
    text = root ? root->HoverTextColor() : a->CaptionTextColorHot();
  } else {
    text = root ? root->SelectedTextColor() : a->CaptionTextColor();
  }
  TCanvas* c = Canvas();
  const TRect r = GetButtonRect();
  // Two colours give a gradient with a black frame and one colour a flat fill with a border of the
  // same colour. With none, as in the normal state, the panel face shows through.
  if (from != clNone && to != clNone) {
    FillStepGradient(c, from, to, 40, r, false);
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBlack);
    c->Rectangle(r);
  } else if (from != clNone) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(from);
    c->Pen()->SetColor(from);
    c->Rectangle(r);
  }
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(text);
  RECT tr{r.Left + 4, r.Top, r.Right - 4, r.Bottom};
  DrawText(c->Handle(), reinterpret_cast<LPCWSTR>(FCustomizeText.c_str()), static_cast<int>(FCustomizeText.size()),
           &tr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// ---- Control selector panel ------------------------------------------------------

TControlSelectorPanel::TControlSelectorPanel(TComponent* AOwner)
    : TOptionSelectorPanel(AOwner),
      FControlList(std::make_unique<TDbgList>()),
      FAddAndRemoveBtn(std::make_unique<TSelectorItem>()),
      FOptionsBtn(std::make_unique<TSelectorItem>()),
      FSeparatorList(std::make_unique<TDbgList>()) {
  FAddAndRemoveBtn->SetCaption(u"Add or Remove Buttons");
  FAddAndRemoveBtn->SetWidth(130);
  FOptionsBtn->SetCaption(u"Options");
  FOptionsBtn->SetWidth(130);
  // Runs only while "Options" is open; ShowOptions starts it.
  FTimer = CreateObject<TTimer>(this);
  FTimer->SetInterval(1);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer([this](TObject*) { ReopenTimerTick(); });
}

TControlSelectorPanel::~TControlSelectorPanel() = default;

void TControlSelectorPanel::BeforeDestruction() {
  // Controls still shown here go back to no parent rather than die with the
  // panel (child controls go before the destructor): they belong to their
  // toolbar.
  FArranging = true;
  // The controls are copied out and the list is emptied before any parent changes, because each
  // change of parent comes back through CMControlListChange, which would otherwise edit the list
  // during the loop. Separator copies keep this panel as parent, since they are its own and go
  // with it.
  std::vector<TControl*> shown;
  for (Integer i = 0; i < FControlList->Count(); ++i) shown.push_back(ControlListItem(i));
  FControlList->Clear();
  for (TControl* c : shown)
    if (c->Parent() == this && FSeparatorList->IndexOf(c) < 0) c->SetParent(nullptr);
  TOptionSelectorPanel::BeforeDestruction();
}

TOptionSelectorWindow* TControlSelectorPanel::OwnerWindow() const {
  return dynamic_cast<TOptionSelectorWindow*>(Owner());
}

// Clears pointers to components that are being destroyed elsewhere. The customize panel is owned
// by its window, so both pointers are dropped together and ShowOptions builds a new pair when next
// needed.
void TControlSelectorPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TOptionSelectorPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FOptionsMenu) FOptionsMenu = nullptr;
  if (AComponent == FCustomizer) FCustomizer = nullptr;
  if (AComponent == FCustomizeOptionWindow) {
    FCustomizeOptionWindow = nullptr;
    FCustomizeOptionPanel = nullptr;
  }
}

// The free notification moves from the old component to the new one, so that Notification can
// clear the pointer if the customizer is destroyed first. Setting it makes "Options" appear, but
// the layout changes only with the next ArrangeControls.
void TControlSelectorPanel::SetCustomizer(TComponent* Value) {
  if (FCustomizer == Value) return;
  if (FCustomizer) FCustomizer->RemoveFreeNotification(this);
  FCustomizer = Value;
  if (FCustomizer) FCustomizer->FreeNotification(this);
}

// FInternalHiding is set around the call because Hide raises OnHide, which runs
// CustomizeWindowHidden; that method reads the flag to leave the option window open. The guard
// object resets it on every way out, an exception included.
void TControlSelectorPanel::HideCustomizeWindow() {
  if (!FCustomizeOptionWindow || !FCustomizeOptionWindow->Visible()) return;
  FInternalHiding = true;
  struct Reset {
    bool& Flag;
    ~Reset() { Flag = false; }
  } reset{FInternalHiding};
  FCustomizeOptionWindow->Hide();
}

// The option window may hide on deactivation again, now that no secondary popup holds the
// activation. When the popup closed by itself, and not through HideCustomizeWindow, the option
// window closes along with it.
void TControlSelectorPanel::CustomizeWindowHidden() {
  TOptionSelectorWindow* w = OwnerWindow();
  if (w) w->SetHideOnDeActivate(true);
  if (!FInternalHiding && w) w->Hide();
}

void TControlSelectorPanel::SetOptionsMenu(TPopupMenu* Value) {
  if (FOptionsMenu == Value) return;
  if (FOptionsMenu) FOptionsMenu->RemoveFreeNotification(this);
  FOptionsMenu = Value;
  if (FOptionsMenu) FOptionsMenu->FreeNotification(this);
}

// Only the entry widths are measured anew. The rectangles on the panel follow with the next
// ArrangeControls.
void TControlSelectorPanel::SetTextAutoOptionMenu(const String& Value) {
  FAddAndRemoveBtn->SetCaption(Value);
  MeasureSelectorItems();
}

void TControlSelectorPanel::SetTextOptionMenu(const String& Value) {
  if (FOptionsBtn->Caption() == Value) return;
  FOptionsBtn->SetCaption(Value);
  MeasureSelectorItems();
}

// Both entries get the same width, that of the longer shown caption plus 15 pixels but at least
// 130. A caption of 140 pixels gives 155, and one of 100 gives 130. Hidden entries do not count.
void TControlSelectorPanel::MeasureSelectorItems() {
  Integer w = 130;
  if (FShowAddAndRemoveBtn) w = std::max(130, TahomaWidth(FAddAndRemoveBtn->Caption()) + 15);
  if (GetShowOptionsBtn()) w = std::max(w, TahomaWidth(FOptionsBtn->Caption()) + 15);
  FAddAndRemoveBtn->SetWidth(w);
  FOptionsBtn->SetWidth(w);
}

// A control added twice keeps its first place, and its existing index is returned. Nothing is laid
// out here, so call ArrangeControls after the last addition.
Integer TControlSelectorPanel::AddControl(TControl* AControl) {
  if (!AControl) return -1;
  if (AControl->Parent() != this) AControl->SetParent(this);
  Integer i = FControlList->IndexOf(AControl);
  if (i < 0) {
    FControlList->Add(AControl);
    i = FControlList->Count() - 1;
  }
  return i;
}

// For a child of this panel, clearing the parent already runs CMControlListChange, which delists
// it and closes up the lines, so the lookup then finds nothing. The rest serves a listed control
// whose parent was already another one.
void TControlSelectorPanel::RemoveControl(TControl* AControl) {
  if (!AControl) return;
  if (AControl->Parent() == this) AControl->SetParent(nullptr);
  const Integer i = FControlList->IndexOf(AControl);
  if (i < 0) return;
  FControlList->Delete(i);
  ArrangeControls();
}

// Empties the list only. The controls remain children of the panel, and the next ArrangeControls
// moves them above its top edge.
void TControlSelectorPanel::ClearControls() { FControlList->Clear(); }

TControl* TControlSelectorPanel::ControlListItem(Integer Index) const {
  return static_cast<TControl*>(FControlList->GetItemsEx(Index));
}

// A null separator gives a plain new one. The result is valid only until the popup hides, when
// PopupHidden frees it.
TAdvToolBarSeparator* TControlSelectorPanel::AddSeparatorCopy(TAdvToolBarSeparator* Separator) {
  auto* s = CreateObject<TAdvToolBarSeparator>(this);
  if (Separator) {
    s->Assign(Separator);
    s->SetPosition(Separator->Position());
    s->SetBounds(0, 0, Separator->Width(), Separator->Height());
  }
  FSeparatorList->Add(s);
  AddControl(s);
  return s;
}

// Flows the controls into lines, sizes the panel around them and sets the rectangles that Paint
// and the mouse handlers rely on. FArranging stops nested calls, and BeforeDestruction leaves it
// set so that no layout runs during teardown.
void TControlSelectorPanel::ArrangeControls() {
  if (FArranging) return;
  FArranging = true;
  // Children that are not shown here wait out of sight.
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Placed wholly above the top edge: a control 22 pixels high gets a top of -24.
    if (FControlList->IndexOf(c) < 0) c->SetBounds(c->Left(), -c->Height() - 2, c->Width(), c->Height());
  }
  // The line width is that of the widest control or of the entries, whichever is greater.
  Integer w = FAddAndRemoveBtn->Width();
  for (Integer i = 0; i < FControlList->Count(); ++i) w = std::max(w, ControlListItem(i)->Width());
  Integer x = FMarginX, y = FMarginY, lineHeight = 0;
  for (Integer i = 0; i < FControlList->Count(); ++i) {
    TControl* c = ControlListItem(i);
    // With w = 130 and controls 60 wide, the first goes to x = 3 and the second to 63; the third
    // finds only 7 pixels left and starts a new line. A control as wide as w wraps even at the
    // start of a line, which costs nothing there because lineHeight is still 0.
    if (c->Width() > w - x) {
      y += lineHeight;
      x = FMarginX;
      lineHeight = 0;
    }
    c->SetBounds(x, y, c->Width(), c->Height());
    x += c->Width();
    lineHeight = std::max(lineHeight, c->Height());
  }
  const bool showOptions = GetShowOptionsBtn();
  // One line of controls 22 high with both entries shown: 3 + 22 = 25, two entries of 20 make 65,
  // the separator gap 73 and the lower margin a panel height of 76.
  Integer bottom = y + lineHeight;
  if (FShowAddAndRemoveBtn) bottom += FAddAndRemoveBtn->Height();
  if (showOptions) bottom += FOptionsBtn->Height();
  if (FControlList->Count() > 0 && (FShowAddAndRemoveBtn || showOptions)) bottom += FSeparatorSize;
  SetBounds(Left(), Top(), w + 2 * FMarginX, bottom + FMarginY);
  // Emptied first, so that an entry no longer shown cannot be hit at its old place.
  FAddAndRemoveBtn->BRect = TRect{0, 0, 0, 0};
  FOptionsBtn->BRect = TRect{0, 0, 0, 0};
  const Integer width = Width(), height = Height();
  if (FShowAddAndRemoveBtn)
    FAddAndRemoveBtn->BRect =
        TRect{FMarginX, height - FMarginY - FAddAndRemoveBtn->Height(), width - FMarginX, height - FMarginY};
  // Entries are placed from the bottom up, with "Options" directly above the other. In a panel 76
  // high, "Add or Remove Buttons" spans 53 to 73 and "Options" 33 to 53.
  if (showOptions) {
    const Integer end = FShowAddAndRemoveBtn ? FAddAndRemoveBtn->BRect.Top : height - FMarginY;
    FOptionsBtn->BRect = TRect{FMarginX, end - FOptionsBtn->Height(), width - FMarginX, end};
  }
  FArranging = false;
  Invalidate();
}

bool TControlSelectorPanel::IsEmpty() const {
  return FControlList->Count() == 0 && !FShowAddAndRemoveBtn && !GetShowOptionsBtn();
}

// First marks "Add or Remove Buttons": it sets the font and gets an arrow pointing down, while the
// other entry gets one pointing right. Down takes precedence over Hot for the colours.
void TControlSelectorPanel::PaintEntry(TCanvas* C, TSelectorItem* Item, bool Hot, bool Down, bool First) {
  const TRect r = Item->BRect;
  TColor from = clNone, to = clNone, text = FItemTextColor;
  if (Down) {
    from = FItemColorDown;
    to = FItemColorDownTo;
    text = FItemTextColorDown;
  } else if (Hot) {
    from = FItemColorHot;
    to = FItemColorHotTo;
    text = FItemTextColorHot;
  }
  if (Down || Hot) {
    C->Pen()->SetColor(clBlack);
    // A second colour of clNone means a flat fill; the gradient needs both.
    if (from != clNone && to != clNone) {
      FillStepGradient(C, from, to, 40, r, false);
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(r);
    } else if (from != clNone) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(from);
      C->Rectangle(r);
    }
  }
  C->Brush()->SetStyle(bsClear);
  if (First) {
    C->Font()->SetName(u"Tahoma");
    C->Font()->SetSize(8);
  }
  C->Font()->SetColor(text);
  RECT tr{r.Left, r.Top, r.Right - 8, r.Bottom};
  const String caption = Item->Caption();
  DrawText(C->Handle(), reinterpret_cast<LPCWSTR>(caption.c_str()), static_cast<int>(caption.size()), &tr,
           DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  C->Pen()->SetColor(text);
  if (First) {
    // LineTo leaves out its end point, so the rows are 5, 3 and 1 pixels wide and form a small
    // triangle. The other branch builds the same shape from columns.
    C->MoveTo(r.Right - 9, r.Bottom - 10);
    C->LineTo(r.Right - 4, r.Bottom - 10);
    C->MoveTo(r.Right - 8, r.Bottom - 9);
    C->LineTo(r.Right - 5, r.Bottom - 9);
    C->SetPixels(r.Right - 7, r.Bottom - 8, text);
  } else {
    C->MoveTo(r.Right - 8, r.Top + 7);
    C->LineTo(r.Right - 8, r.Top + 12);
    C->MoveTo(r.Right - 7, r.Top + 8);
    C->LineTo(r.Right - 7, r.Top + 11);
    C->SetPixels(r.Right - 6, r.Top + 9, text);
  }
}

void TControlSelectorPanel::Paint() {
  TOptionSelectorPanel::Paint();
  TCanvas* c = Canvas();
  const bool showOptions = GetShowOptionsBtn();
  if (FShowAddAndRemoveBtn || showOptions) {
    // "Options" is the upper entry when shown, so the line goes above it. Four pixels up is the
    // middle of the separator gap of 8.
    const Integer y = (showOptions ? FOptionsBtn->BRect.Top : FAddAndRemoveBtn->BRect.Top) - 4;
    c->Pen()->SetColor(0x00808080);
    c->MoveTo(0, y);
    c->LineTo(Width(), y);
  }
  if (FShowAddAndRemoveBtn) PaintEntry(c, FAddAndRemoveBtn.get(), FAddAndRemoveBtnHot, FAddAndRemoveBtnDown, true);
  if (showOptions) PaintEntry(c, FOptionsBtn.get(), FOptionsBtnHot, FOptionsBtnDown, false);
}

// Entries open by hovering, not by clicking. The hot flag lets each open once per entry of the
// mouse, and a held left button suppresses it.
void TControlSelectorPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TOptionSelectorPanel::MouseMove(Shift, X, Y);
  const bool leftUp = !Shift.Contains(ssLeft);
  if (FShowAddAndRemoveBtn) {
    if (PointIn(FAddAndRemoveBtn->BRect, X, Y)) {
      if (!FAddAndRemoveBtnHot && leftUp) {
        FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = true;
        Invalidate();
        // This must come before the checklist is shown: closing the customize popup turns hiding
        // on deactivation back on, and ShowAddAndRemovePopup then turns it off. The other way
        // round, the option window would hide as soon as the checklist took the activation.
        HideCustomizeWindow();
        ShowAddAndRemovePopup();
      }
    } else if (FAddAndRemoveBtnHot) {
      FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = false;
      Invalidate();
    }
  }
  if (GetShowOptionsBtn()) {
    if (PointIn(FOptionsBtn->BRect, X, Y)) {
      if (!FOptionsBtnHot && leftUp) {
        FOptionsBtnHot = FOptionsBtnDown = true;
        Invalidate();
        // Kept as the last step, because a command chosen from the menu may have destroyed the
        // panel by the time this returns.
        ShowOptions();
      }
    } else if (FOptionsBtnHot) {
      FOptionsBtnHot = FOptionsBtnDown = false;
      Invalidate();
      // Leaving "Options" upwards closes the customize popup.
      if (Y < FOptionsBtn->BRect.Top - 4) HideCustomizeWindow();
    }
  }
}

// "Add or Remove Buttons" stays drawn as pressed while its checklist is open;
// AddAndRemovePopupHidden releases it.
void TControlSelectorPanel::CMMouseLeave(TMessage& Message) {
  TOptionSelectorPanel::CMMouseLeave(Message);
  if (FAddAndRemoveBtnHot || FAddAndRemoveBtnDown) {
    FAddAndRemoveBtnHot = false;
    FAddAndRemoveBtnDown = FAddAndRemovePopup && FAddAndRemovePopup->Visible();
    Invalidate();
  }
  if (FOptionsBtnHot || FOptionsBtnDown) {
    FOptionsBtnHot = FOptionsBtnDown = false;
    Invalidate();
  }
}

// Skipped while the quick access toolbar is itself moving its controls, so its list is not changed
// in the middle of that work.
void TControlSelectorPanel::PurgeQuickAccessList() {
  if (auto* qat = dynamic_cast<IToolBarQuickAccessToolBar*>(FAdvQuickAccessToolBar); qat && !qat->InternalUpdatingControlPos())
    qat->PurgeHiddenControls();
}

void TControlSelectorPanel::CMControlChange(TMessage& Message) {
  TOptionSelectorPanel::CMControlChange(Message);
  // The quick access toolbar keeps a list of its overflow controls; one that
  // went elsewhere must leave it. A leaving control still names this panel
  // as its parent here, so that case is done once it has left.
  if (Message.LParam) PurgeQuickAccessList();
}

void TControlSelectorPanel::CMControlListChange(TMessage& Message) {
  TOptionSelectorPanel::CMControlListChange(Message);
  // A non-zero LParam means a control is being inserted, which AddControl handles. During
  // destruction the layout must not run any more.
  if (Message.LParam || BeingDestroyed(this)) return;
  // A control taken back by its toolbar leaves the list and the lines close up.
  auto* c = reinterpret_cast<TControl*>(Message.WParam);
  const Integer i = FControlList->IndexOf(c);
  if (i < 0) return;
  FControlList->Delete(i);
  ArrangeControls();
  // The window follows the new panel height only if it is showing this panel.
  if (auto* w = OwnerWindow(); w && w->OptionsPanel() == this) w->SetWindowSize();
  PurgeQuickAccessList();
}

void TControlSelectorPanel::PopupHidden() {
  // The group breaks were made for this showing only.
  std::vector<TComponent*> copies;
  // The copies are taken off both lists before being freed. Freeing a child comes back through
  // CMControlListChange, which then finds nothing to remove and does not lay out the panel once
  // per separator.
  for (Integer i = 0; i < FSeparatorList->Count(); ++i) copies.push_back(FSeparatorList->GetItemsEx(i));
  FSeparatorList->Clear();
  for (TComponent* s : copies) {
    const Integer i = FControlList->IndexOf(s);
    if (i >= 0) FControlList->Delete(i);
    FreeObject(s);
  }
}

// ---- "Add or Remove Buttons" -----------------------------------------------------

void TControlSelectorPanel::ShowAddAndRemovePopup() {
  // Does nothing while the checklist is already open. The popup window is made once and reused,
  // but its items are rebuilt from the toolbar on each opening, so the ticks match the controls'
  // current visibility.
  if (!FShowAddAndRemoveBtn || (FAddAndRemovePopup && FAddAndRemovePopup->Visible())) return;
  TOptionSelectorWindow* window = OwnerWindow();
  TAdvCustomToolBar* toolBar = window ? window->AdvToolBar() : FAdvToolBar;
  if (!FAddAndRemovePopup) {
    FAddAndRemovePopup = CreateObject<TATBPopupWindow>(this, 0);
    FAddAndRemovePopup->CreateItems();
    FAddAndRemovePopup->SetBorderStyle(bsNone);
    FAddAndRemovePopup->SetBorderIcons(TBorderIcons{});
    FAddAndRemovePopup->SetFormStyle(fsStayOnTop);
    FAddAndRemovePopup->SetBounds(0, 0, 10, 10);
    FAddAndRemovePopup->SetAutoScroll(false);
    FAddAndRemovePopup->OnHide = [this](TObject*) { AddAndRemovePopupHidden(); };
    FAddAndRemovePopup->OnDeActivateHide = [this](TObject*) { AddAndRemovePopupDeactivated(); };
  }
  FAddAndRemovePopup->SetAdvToolBar(toolBar);
  TATBMenuItem* root = FAddAndRemovePopup->Items();
  root->Clear();
  TATBPopupPanel* list = FAddAndRemovePopup->PopupPanel();
  list->SetShowIconBar(true);
  if (toolBar) {
    if (TCustomAdvToolBarStyler* s = toolBar->CurrentToolBarStyler()) list->SetAdvMenuStyler(s->CurrentAdvMenuStyler());
    TATBMenuItem* group = root->Add();
    group->SetCaption(toolBar->Caption());
    for (Integer i = 0; i < toolBar->ToolBarControlCount(); ++i) {
      TControl* c = toolBar->GetToolBarControls(i);
      if (dynamic_cast<TAdvToolBarSeparator*>(c)) continue;
      TATBMenuItem* item = group->Add();
      item->SetAutoCheck(true);
      item->SetChecked(c->Visible());
      item->SetObjects(c);
      // Buttons and containers are listed by caption, other controls by component name.
      const bool captioned = dynamic_cast<TAdvCustomToolBarButton*>(c) ||
                             dynamic_cast<TAdvCustomGlowButton*>(c) || IsToolBarContainer(c);
      item->SetCaption(captioned ? c->Caption() : c->Name());
    }
  }
  list->SetItems(root);
  FAddAndRemovePopup->SetWindowSize();
  // Has to be switched off before Show, since the checklist takes the activation from the option
  // window. AddAndRemovePopupHidden switches it on again.
  if (window) window->SetHideOnDeActivate(false);
  const Integer w = FAddAndRemovePopup->Width(), h = FAddAndRemovePopup->Height();
  TPoint p = ClientToScreen(Point(FAddAndRemoveBtn->BRect.Right, FAddAndRemoveBtn->BRect.Top));
  const TRect work = Screen->WorkAreaRect();
  // Moved up to stay in the work area: with a bottom of 1040, a top of 900 and a height of 200 the
  // popup starts at 838. If it does not fit on the right, it opens at the left edge of the entry
  // instead.
  if (p.Y + h + 2 > work.Bottom) p.Y = work.Bottom - h - 2;
  if (p.X + w > work.Right) p.X = ClientToScreen(Point(FAddAndRemoveBtn->BRect.Left, 0)).X - w;
  FAddAndRemovePopup->SetBounds(p.X, p.Y, w, h);
  FAddAndRemovePopup->Show();
}

void TControlSelectorPanel::AddAndRemovePopupHidden() {
  if (auto* w = OwnerWindow()) w->SetHideOnDeActivate(true);
  FAddAndRemoveBtnDown = false;
  Invalidate();
}

// When the checklist loses the activation, the option window goes as well, because it could not
// hide itself while its own reaction was switched off.
void TControlSelectorPanel::AddAndRemovePopupDeactivated() {
  if (auto* w = OwnerWindow()) w->Hide();
  FAddAndRemoveBtnHot = FAddAndRemoveBtnDown = false;
}

// Any submenu of the checklist is closed before the checklist itself.
void TControlSelectorPanel::HideAddAndRemovePopup() {
  if (!FAddAndRemovePopup || !FAddAndRemovePopup->Visible()) return;
  FAddAndRemovePopup->PopupPanel()->HideItemPopup();
  FAddAndRemovePopup->HidePopup();
}

// ---- "Options" -------------------------------------------------------------------

void TControlSelectorPanel::ShowOptions() {
  TOptionSelectorWindow* window = OwnerWindow();
  TAdvCustomToolBar* toolBar = window ? window->AdvToolBar() : FAdvToolBar;
  if (!toolBar || (!FOptionsMenu && !FCustomizer)) return;
  // The checklist is closed first, as its hide handler turns hiding on deactivation back on, and
  // that is switched off further down. The timer then watches for the mouse returning to "Add or
  // Remove Buttons".
  if (FShowAddAndRemoveBtn) {
    HideAddAndRemovePopup();
    FTimer->SetEnabled(true);
  }
  // The width serves only to decide on which side to open; 10 stands in for an empty menu.
  Integer width = 10;
  if (FOptionsMenu) {
    if (FOptionsMenu->Items()->Count() > 0) width = MenuSystemItemWidth(Canvas(), FOptionsMenu, false);
  } else {
    // Built once and kept, while the toolbar, text and size below are set anew at each opening.
    if (!FCustomizeOptionWindow) {
      FCustomizeOptionWindow = CreateObject<TOptionSelectorWindow>(this, 0);
      FCustomizeOptionWindow->FreeNotification(this);
      FCustomizeOptionWindow->SetPopupParent(toolBar);
      FCustomizeOptionWindow->SetBorderIcons(TBorderIcons{});
      FCustomizeOptionWindow->SetBorderStyle(bsNone);
      FCustomizeOptionWindow->SetFormStyle(fsStayOnTop);
      FCustomizeOptionWindow->SetVisible(false);
      FCustomizeOptionWindow->SetBounds(FCustomizeOptionWindow->Left(), FCustomizeOptionWindow->Top(), 100, 40);
      FCustomizeOptionWindow->SetAutoScroll(false);
      FCustomizeOptionWindow->OnHide = [this](TObject*) { CustomizeWindowHidden(); };
      FCustomizeOptionPanel = CreateObject<TCustomizeOption>(FCustomizeOptionWindow);
      FCustomizeOptionPanel->SetParent(FCustomizeOptionWindow);
    }
    FCustomizeOptionPanel->SetAdvToolBar(toolBar);
    auto* customizer = dynamic_cast<TAdvToolBarCustomizer*>(FCustomizer);
    FCustomizeOptionPanel->SetCustomizeText(customizer ? customizer->DialogSettings()->Customize() + u" " + toolBar->Caption()
                                                       : toolBar->Caption());
    // The order matters: the panel gets its size, the window gets the panel, and only then can the
    // window take its size from it.
    FCustomizeOptionPanel->UpdateSize();
    FCustomizeOptionWindow->SetOptionsPanel(FCustomizeOptionPanel);
    FCustomizeOptionWindow->SetWindowSize();
    width = FCustomizeOptionWindow->Width();
  }
  TPoint p = ClientToScreen(Point(FOptionsBtn->BRect.Right, FOptionsBtn->BRect.Top));
  Integer right = Screen->Width();
  POINT at{};
  at.x = p.X;
  at.y = p.Y;
  // A point on no monitor gives a null handle, and the screen width remains as the limit.
  // Otherwise the right edge of the monitor under the entry counts, so the popup does not spill
  // over to the next one.
  if (HMONITOR m = MonitorFromPoint(at, MONITOR_DEFAULTTONULL)) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfo(m, &info)) right = info.rcMonitor.right;
  }
  // With a limit of 1920, an entry ending at 1850 and a width of 100, the popup would reach 1950,
  // so it opens to the left of the entry instead.
  if (p.X + width > right) p = ClientToScreen(Point(FOptionsBtn->BRect.Left - width, FOptionsBtn->BRect.Top));
  if (window) window->SetHideOnDeActivate(false);
  if (FOptionsMenu) {
    // Popup returns only when the menu has closed, and the chosen command may have destroyed this
    // panel, so the token is tested before any member is used.
    auto alive = AliveToken();
    FOptionsMenu->Popup(p.X, p.Y);
    if (!*alive) return;
    FOptionsBtnHot = FOptionsBtnDown = false;
    FTimer->SetEnabled(false);
    const TPoint cursor = ScreenToClient(CursorPos());
    // The option window stays open if the menu closed with the mouse over "Add or Remove Buttons",
    // because the checklist is to open from there.
    if (window && !(FShowAddAndRemoveBtn && PointIn(FAddAndRemoveBtn->BRect, cursor.X, cursor.Y))) window->Hide();
    if (window) window->SetHideOnDeActivate(true);
  } else {
    // The option window stays while its customize popup is shown (the
    // popup takes the activation); it hides with the popup.
    FCustomizeOptionWindow->SetBounds(p.X, p.Y, FCustomizeOptionWindow->Width(), FCustomizeOptionWindow->Height());
    FCustomizeOptionWindow->Show();
  }
  Invalidate();
}

// Ticks while the option menu is open and keeps running until the mouse is over "Add or Remove
// Buttons". It then stops before posting, so the click is sent only once.
void TControlSelectorPanel::ReopenTimerTick() {
  const TPoint p = ScreenToClient(CursorPos());
  if (!PointIn(FAddAndRemoveBtn->BRect, p.X, p.Y) || !HandleAllocated()) return;
  FTimer->SetEnabled(false);
  // A click on the panel ends the option menu, so that resting on "Add or
  // Remove Buttons" can open its checklist.
  PostMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
  PostMessage(Handle(), WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
}
