// The option popup of a docked toolbar: the panel's lines and entries, the
// hidden controls moving in (with group breaks) and back, where the popup
// opens, how it hides, and the "Add or Remove Buttons" checklist.
#include <gtest/gtest.h>

#include "classlib/Menus.h"
#include "support/WindowHarness.h"
#include "tests/ui/toolbars/ToolBarStandIns.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/toolbars/AdvToolBarCustomizer.h"
#include "ui/toolbars/OptionPopupList.h"
#include "ui/toolbars/OptionSelector.h"

using namespace tbstandins;
using kestrane_test::PixelAt;

namespace {

class OptionPopupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    Dock = CreateObject<TAdvDockPanel>(Form);
    Dock->SetParent(Form);
    Dock->SetBounds(0, 0, 800, 40);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvToolBar* NewToolBar() {
    auto* t = CreateObject<TAdvToolBar>(Form);
    t->SetName(u"Edit");
    t->SetCaption(u"Edit");
    t->SetParent(Dock);
    return t;
  }
  TAdvToolBarButton* AddButton(TAdvToolBar* T, const String& Caption, Integer W = 20) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetAutoSize(false);
    b->SetCaption(Caption);
    b->SetBounds(0, 0, W, 22);
    T->AddToolBarControl(b);
    return b;
  }
  TAdvToolBarSeparator* AddSeparator(TAdvToolBar* T) {
    auto* s = CreateObject<TAdvToolBarSeparator>(Form);
    T->AddToolBarControl(s);
    return s;
  }
  // Shortens the toolbar so that the given controls are the hidden ones.
  void Shorten(TAdvToolBar* T, Integer W) {
    T->Constraints().MinWidth = 0;
    T->SetBounds(T->Left(), T->Top(), W, T->Height());
    T->UpdateHiddenControls();
  }
  TControlSelectorPanel* PanelOf(TAdvToolBar* T) { return dynamic_cast<TControlSelectorPanel*>(T->OptionWindowPanel()); }
  TWinControl* Form = nullptr;
  TAdvDockPanel* Dock = nullptr;
};

TEST(ControlSelectorPanel, LinesEntriesAndWidths) {
  Application->Initialize();
  auto* window = CreateObject<TOptionSelectorWindow>(nullptr, 0);
  auto* panel = CreateObject<TControlSelectorPanel>(window);
  panel->SetParent(window);
  window->SetOptionsPanel(panel);
  auto* menu = CreateObject<TPopupMenu>(window);
  auto* a = CreateObject<TAdvToolBarButton>(window);
  a->SetAutoSize(false);
  a->SetBounds(0, 0, 23, 22);
  auto* b = CreateObject<TAdvToolBarButton>(window);
  b->SetAutoSize(false);
  b->SetBounds(0, 0, 60, 22);
  EXPECT_EQ(panel->AddControl(nullptr), -1);
  EXPECT_EQ(panel->AddControl(a), 0);
  EXPECT_EQ(panel->AddControl(b), 1);
  EXPECT_EQ(panel->AddControl(a), 0);  // listed once
  EXPECT_EQ(a->Parent(), panel);

  // Both entries: 130 + 2 * 3 wide; the buttons share the first line; the
  // entries stack at the bottom, "Options" above, 8 pixels below the buttons.
  panel->SetOptionsMenu(menu);
  panel->ArrangeControls();
  EXPECT_EQ(panel->Width(), 136);
  EXPECT_EQ(a->Left(), 3);
  EXPECT_EQ(b->Left(), 26);
  EXPECT_EQ(b->Top(), 3);
  EXPECT_EQ(panel->Height(), 3 + 22 + 8 + 20 + 20 + 3);
  EXPECT_EQ(panel->OptionsBtn()->BRect, (TRect{3, 33, 133, 53}));
  EXPECT_EQ(panel->AddAndRemoveBtn()->BRect, (TRect{3, 53, 133, 73}));
  window->SetWindowSize();
  EXPECT_EQ(window->Width(), 136);
  EXPECT_EQ(window->Height(), 76);

  // Without entries (the quick access toolbar's overflow): just the lines
  // and margins; a control wider than the rest of a line starts a new one.
  panel->SetOptionsMenu(nullptr);
  panel->SetShowAddAndRemoveBtn(false);
  auto* c = CreateObject<TAdvToolBarButton>(window);
  c->SetAutoSize(false);
  c->SetBounds(0, 0, 140, 30);
  panel->AddControl(c);
  panel->ArrangeControls();
  EXPECT_EQ(panel->Width(), 146);
  EXPECT_EQ(c->Left(), 3);
  EXPECT_EQ(c->Top(), 25);
  EXPECT_EQ(panel->Height(), 3 + 22 + 30 + 3);
  EXPECT_EQ(panel->AddAndRemoveBtn()->BRect, (TRect{0, 0, 0, 0}));
  EXPECT_FALSE(panel->IsEmpty());

  // A control that leaves the panel leaves its list, and the lines close up.
  c->SetParent(nullptr);
  EXPECT_EQ(panel->ControlListCount(), 2);
  EXPECT_EQ(panel->Height(), 3 + 22 + 3);
  FreeObject(c);
  FreeObject(window);
}

// The quick access toolbar as the overflow panel sees it.
class TQuickAccessStandIn : public TCustomControl, public IToolBarQuickAccessToolBar {
  KESTRANE_CLASS(TQuickAccessStandIn, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TCustomImageList* QATImages() const override { return nullptr; }
  TCustomImageList* QATDisabledImages() const override { return nullptr; }
  TCustomAdvToolBarStyler* QATStyler() const override { return nullptr; }
  void HideOverflowWindow() override {}
  bool Updating = false;
  int Purged = 0;
  bool InternalUpdatingControlPos() const override { return Updating; }
  void PurgeHiddenControls() override { ++Purged; }
};

TEST(ControlSelectorPanel, AQuickAccessOverflowPurgesItsListWhenControlsComeAndGo) {
  Application->Initialize();
  auto* qat = CreateObject<TQuickAccessStandIn>(nullptr);
  auto* window = CreateObject<TOptionSelectorWindow>(qat, 0);
  auto* panel = CreateObject<TControlSelectorPanel>(window);
  panel->SetAdvQuickAccessToolBar(qat);
  panel->SetShowAddAndRemoveBtn(false);
  auto* b = CreateObject<TAdvToolBarButton>(window);
  panel->AddControl(b);
  EXPECT_EQ(qat->Purged, 1);
  // One taken elsewhere: purged once it has left the panel.
  auto* c = CreateObject<TAdvToolBarButton>(window);
  panel->AddControl(c);
  EXPECT_EQ(qat->Purged, 2);
  c->SetParent(nullptr);
  EXPECT_EQ(qat->Purged, 3);
  EXPECT_EQ(panel->ControlListCount(), 1);
  qat->Updating = true;  // while it places its controls, nothing
  b->SetParent(nullptr);
  EXPECT_EQ(qat->Purged, 3);
  FreeObject(qat);
}

TEST(ControlSelectorPanel, ALongCaptionWidensBothEntries) {
  Application->Initialize();
  auto* window = CreateObject<TOptionSelectorWindow>(nullptr, 0);
  auto* panel = CreateObject<TControlSelectorPanel>(window);
  auto* menu = CreateObject<TPopupMenu>(window);
  panel->SetOptionsMenu(menu);
  const String caption = u"Options of this toolbar and some more words to make it long";
  TBitmap bmp;
  bmp.SetSize(1, 1);
  bmp.Canvas()->Font()->SetName(u"Tahoma");
  bmp.Canvas()->Font()->SetSize(8);
  const Integer tw = bmp.Canvas()->TextWidth(caption);
  ASSERT_GT(tw + 15, 130);
  panel->SetTextOptionMenu(caption);
  EXPECT_EQ(panel->OptionsBtn()->Width(), tw + 15);
  EXPECT_EQ(panel->AddAndRemoveBtn()->Width(), tw + 15);
  // A short caption again: the other entry's caption, never below 130.
  panel->SetTextOptionMenu(u"Options");
  const Integer other = bmp.Canvas()->TextWidth(u"Add or Remove Buttons") + 15;
  EXPECT_EQ(panel->OptionsBtn()->Width(), std::max(130, other));
  panel->SetShowAddAndRemoveBtn(false);
  panel->SetTextAutoOptionMenu(u"Add or Remove Buttons");
  EXPECT_EQ(panel->OptionsBtn()->Width(), 130);
  FreeObject(window);
}

TEST(OptionSelectorWindow, CornerHitTestAndHidingOnDeactivation) {
  Application->Initialize();
  auto* window = CreateObject<TOptionSelectorWindow>(nullptr, 0);
  auto* panel = CreateObject<TControlSelectorPanel>(window);
  panel->SetParent(window);
  window->SetOptionsPanel(panel);
  window->SetBorderStyle(bsNone);
  window->SetBounds(100, 100, 60, 40);
  window->Show();
  auto hit = [&](Integer X, Integer Y) {
    const TPoint s = window->ClientToScreen(Point(X, Y));
    TMessage m{WM_NCHITTEST, 0, MAKELPARAM(s.X, s.Y), 0};
    window->WMNCHitTest(m);
    return m.Result;
  };
  EXPECT_EQ(hit(55, 35), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(50, 35), HTNOWHERE);
  EXPECT_EQ(hit(5, 5), HTNOWHERE);
  // Losing the activation hides the window one timer tick later...
  TMessage off{WM_ACTIVATE, WA_INACTIVE, 0, 0};
  window->WMActivate(off);
  EXPECT_TRUE(window->HideTimer()->Enabled());
  EXPECT_TRUE(window->Visible());
  window->HideTimerTick();
  EXPECT_FALSE(window->Visible());
  EXPECT_FALSE(window->HideTimer()->Enabled());
  // ...but not while a popup of its own is shown.
  window->Show();
  window->SetHideOnDeActivate(false);
  window->WMActivate(off);
  EXPECT_FALSE(window->HideTimer()->Enabled());
  FreeObject(window);
}

TEST_F(OptionPopupTest, HiddenControlsMoveInWithOneGroupBreakAndComeBack) {
  TAdvToolBar* t = NewToolBar();
  auto* lead = AddSeparator(t);
  auto* a = AddButton(t, u"A");
  auto* s = AddSeparator(t);
  auto* b = AddButton(t, u"B");
  auto* c = AddButton(t, u"C");
  for (TControl* x : {static_cast<TControl*>(b), static_cast<TControl*>(c)}) t->MoveUpInRUList(x);
  // Everything but the grip and the handle gone: a, then b and c hide.
  Shorten(t, 30);
  ASSERT_TRUE(t->IsHidden(a));
  ASSERT_TRUE(t->IsHidden(b));
  ASSERT_TRUE(t->IsHidden(c));
  const bool sepHidden = t->IsHidden(s);
  t->UpdateOptionWindow();
  TControlSelectorPanel* panel = PanelOf(t);
  ASSERT_NE(panel, nullptr);
  // a | break | b c: the leading separator is not shown, and one break sits
  // between the groups (the hidden separator itself, or a copy of it).
  ASSERT_EQ(panel->ControlListCount(), 4);
  EXPECT_EQ(panel->ControlListItem(0), a);
  EXPECT_TRUE(dynamic_cast<TAdvToolBarSeparator*>(panel->ControlListItem(1)));
  EXPECT_NE(panel->ControlListItem(1), lead);
  EXPECT_EQ(panel->ControlListItem(2), b);
  EXPECT_EQ(panel->ControlListItem(3), c);
  EXPECT_EQ(panel->SeparatorCopyCount(), sepHidden ? 0 : 1);
  // In the panel yet still the toolbar's.
  EXPECT_EQ(a->Parent(), panel);
  EXPECT_EQ(t->IndexOfToolBarControl(a), 1);
  EXPECT_EQ(a->AdvToolBar(), t);
  // Hiding the popup frees the break copies; with room again the controls
  // come home.
  t->ShowOptionWindow(0, 0, false);
  EXPECT_TRUE(t->OptionWindow()->Visible());
  t->SetBounds(t->Left(), t->Top(), 400, t->Height());
  t->HideOptionWindow();
  EXPECT_FALSE(t->OptionWindow()->Visible());
  EXPECT_EQ(panel->SeparatorCopyCount(), 0);
  EXPECT_EQ(t->LUHidedControls()->Count(), 0);
  for (TControl* x : {static_cast<TControl*>(a), static_cast<TControl*>(b), static_cast<TControl*>(c)})
    EXPECT_EQ(x->Parent(), t);
  EXPECT_EQ(panel->ControlListCount(), 0);
}

TEST_F(OptionPopupTest, AGroupBreakIsACopyOfAShownSeparator) {
  TAdvToolBar* t = NewToolBar();
  auto* a = AddButton(t, u"A");
  auto* s = AddSeparator(t);
  auto* b = AddButton(t, u"B");
  auto* c = AddButton(t, u"C");
  (void)s;
  t->MoveUpInRUList(c);
  t->MoveUpInRUList(b);
  t->MoveUpInRUList(a);
  // Hide only a and c by hand: the separator between them stays shown.
  t->LUHidedControls()->Add(c);
  t->LUHidedControls()->Add(a);
  t->UpdateOptionWindow();
  TControlSelectorPanel* panel = PanelOf(t);
  ASSERT_EQ(panel->ControlListCount(), 3);
  EXPECT_EQ(panel->ControlListItem(0), a);
  auto* copy = dynamic_cast<TAdvToolBarSeparator*>(panel->ControlListItem(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, s);
  EXPECT_EQ(copy->Width(), s->Width());
  EXPECT_EQ(panel->ControlListItem(2), c);
  EXPECT_EQ(panel->SeparatorCopyCount(), 1);
}

TEST_F(OptionPopupTest, NothingToShowShowsNothingAndThePopupStaysInTheWorkArea) {
  TAdvToolBar* t = NewToolBar();
  AddButton(t, u"A");
  Form->SetVisible(true);
  t->OptionIndicatorClick();
  ASSERT_NE(t->OptionWindow(), nullptr);
  EXPECT_FALSE(t->OptionWindow()->Visible());

  // With the "Add or Remove Buttons" entry the popup opens below the right end.
  t->SetAutoOptionMenu(true);
  bool told = false;
  t->OnOptionClick = [&](TObject*, TPoint ClientPoint, TPoint) {
    told = true;
    EXPECT_EQ(ClientPoint, Point(t->Left() + t->Width() - 12, t->Top() + t->Height() + 1));
  };
  t->OptionIndicatorClick();
  EXPECT_TRUE(told);
  TOptionSelectorWindow* w = t->OptionWindow();
  ASSERT_TRUE(w->Visible());
  const TPoint below = Dock->ClientToScreen(Point(t->Left() + t->Width() - 12, t->Top() + t->Height() + 1));
  const TRect work = Screen->WorkAreaRect();
  if (below.Y + w->Height() + 2 <= work.Bottom) {
    EXPECT_EQ(w->Top(), below.Y);
  }
  t->HideOptionWindow();

  // Near the bottom of the work area it ends 2 pixels above it.
  Form->SetBounds(0, work.Bottom - 50, 800, 300);
  t->ShowOptionWindow(0, 0, false);
  EXPECT_EQ(w->Top() + w->Height(), work.Bottom - 2);
  t->HideOptionWindow();
}

TEST_F(OptionPopupTest, TheChecklistListsTheControlsAndCheckingShowsAndHidesThem) {
  TAdvToolBar* t = NewToolBar();
  auto* a = AddButton(t, u"Cut");
  AddSeparator(t);
  auto* b = AddButton(t, u"Paste");
  b->SetVisible(false);
  t->SetAutoOptionMenu(true);
  t->UpdateOptionWindow();
  TControlSelectorPanel* panel = PanelOf(t);
  panel->ShowAddAndRemovePopup();
  TATBPopupWindow* popup = panel->AddAndRemovePopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->Visible());
  EXPECT_FALSE(t->OptionWindow()->HideOnDeActivate());
  TATBMenuItem* group = popup->Items()->GetItem(0);
  EXPECT_EQ(group->Caption(), u"Edit");
  ASSERT_EQ(group->GetCount(), 2);  // no separator
  EXPECT_EQ(group->GetItem(0)->Caption(), u"Cut");
  EXPECT_TRUE(group->GetItem(0)->Checked());
  EXPECT_EQ(group->GetItem(1)->Caption(), u"Paste");
  EXPECT_FALSE(group->GetItem(1)->Checked());
  EXPECT_THROW(group->GetItem(2), Exception);

  // The group's sub-list opens beside it; checking toggles the control.
  TATBPopupPanel* list = popup->PopupPanel();
  const TRect r = group->BoundRect;
  list->MouseMove(TShiftState{}, r.Left + 5, r.Top + 5);
  EXPECT_EQ(list->HotItem(), 0);
  ASSERT_NE(list->ItemPopup(), nullptr);
  EXPECT_TRUE(list->ItemPopup()->Visible());
  EXPECT_FALSE(popup->HideOnDeActivate());
  TATBPopupPanel* sub = list->ItemPopup()->PopupPanel();
  const TRect cut = group->GetItem(0)->BoundRect;
  sub->MouseUp(mbLeft, TShiftState{}, cut.Left + 5, cut.Top + 5);
  EXPECT_FALSE(a->Visible());
  EXPECT_FALSE(group->GetItem(0)->Checked());
  sub->MouseUp(mbLeft, TShiftState{}, cut.Left + 5, cut.Top + 5);
  EXPECT_TRUE(a->Visible());
  EXPECT_TRUE(group->GetItem(0)->Checked());

  // The sub-list losing the activation closes the whole chain.
  list->ItemPopup()->HideTimerTick();
  EXPECT_FALSE(popup->Visible());
  EXPECT_FALSE(t->OptionWindow()->Visible());
  EXPECT_EQ(list->HotItem(), -1);
}

TEST_F(OptionPopupTest, TheRightHandleOpensThePopupAndItsClickIsNotTheToolBars) {
  TAdvToolBar* t = NewToolBar();
  AddButton(t, u"A");
  t->SetAutoOptionMenu(true);
  Form->SetVisible(true);
  int clicks = 0;
  t->OnClick = [&](TObject*) { ++clicks; };
  const Integer hx = t->Width() - 5, hy = t->Height() / 2;
  ASSERT_TRUE(t->OnRightHandle(hx, hy));
  t->MouseMove(TShiftState{}, hx, hy);
  EXPECT_TRUE(t->HotPopupIndicator());
  t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hx, hy));
  ASSERT_NE(t->OptionWindow(), nullptr);
  EXPECT_TRUE(t->OptionWindow()->Visible());
  t->Perform(WM_LBUTTONUP, 0, MAKELPARAM(hx, hy));
  EXPECT_FALSE(t->DownPopupIndicator());
  EXPECT_EQ(clicks, 0);
  t->HideOptionWindow();
  // The grip moves the cursor, and its release is no click either (the
  // drag loop that a press there runs ends at the waiting release).
  t->MouseMove(TShiftState{}, 2, hy);
  EXPECT_EQ(t->Cursor(), crSizeAll);
  PostMessage(t->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, hy));
  t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, hy));
  EXPECT_FALSE(t->Dragging());
  t->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, hy));
  EXPECT_EQ(clicks, 0);
  // A release elsewhere is one click.
  const Integer ex = t->Width() - 20, ey = t->Height() - 1;  // below the button
  t->MouseMove(TShiftState{}, ex, ey);
  EXPECT_EQ(t->Cursor(), crDefault);
  EXPECT_FALSE(t->HotPopupIndicator());
  t->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ex, ey));
  t->Perform(WM_LBUTTONUP, 0, MAKELPARAM(ex, ey));
  EXPECT_EQ(clicks, 1);
}

TEST_F(OptionPopupTest, TheCaptionOptionIndicatorRaisesTheOptionClick) {
  TAdvToolBar* t = NewToolBar();
  t->SetShowRightHandle(false);
  t->SetShowCaption(true);
  t->SetCaptionPosition(cpBottom);
  const TRect r = t->GetCaptionOptionRect();
  ASSERT_GE(r.Left, 0);
  bool told = false;
  t->OnOptionClick = [&](TObject*, TPoint ClientPoint, TPoint) {
    told = true;
    EXPECT_EQ(ClientPoint, Point(t->Left() + t->Width() - 12, t->Top() + t->Height() + 1));
  };
  t->MouseMove(TShiftState{}, r.Left + 2, r.Top + 2);
  EXPECT_TRUE(t->CapOptIndicatorHot());
  t->MouseDown(mbLeft, TShiftState{ssLeft}, r.Left + 2, r.Top + 2);
  EXPECT_TRUE(told);
  EXPECT_TRUE(t->CapOptIndicatorDown());
  t->MouseUp(mbLeft, TShiftState{}, r.Left + 2, r.Top + 2);
  EXPECT_FALSE(t->CapOptIndicatorDown());
  TMessage leave{CM_MOUSELEAVE, 0, 0, 0};
  t->CMMouseLeave(leave);
  EXPECT_FALSE(t->CapOptIndicatorHot());
}

TEST_F(OptionPopupTest, TheCaptionOptionIndicatorFadesInAndOut) {
  TAdvToolBar* t = NewToolBar();
  t->SetShowRightHandle(false);
  t->SetShowCaption(true);
  const TRect r = t->GetCaptionOptionRect();
  t->MouseMove(TShiftState{}, r.Left + 2, r.Top + 2);
  ASSERT_TRUE(t->OptionTimerRunning());
  for (int i = 0; i < 6 && t->OptionTimerRunning(); ++i) t->OptionTick();
  EXPECT_FALSE(t->OptionTimerRunning());
  EXPECT_EQ(t->OptionStepHover(), 120);  // fully in
  t->MouseMove(TShiftState{}, 0, 0);
  EXPECT_FALSE(t->CapOptIndicatorHot());
  ASSERT_TRUE(t->OptionTimerRunning());
  for (int i = 0; i < 8 && t->OptionTimerRunning(); ++i) t->OptionTick();
  EXPECT_FALSE(t->OptionTimerRunning());
  EXPECT_EQ(t->OptionStepHover(), -20);  // fully out
  // A press runs the push animation up, the release back down.
  t->MouseDown(mbLeft, TShiftState{ssLeft}, r.Left + 2, r.Top + 2);
  EXPECT_TRUE(t->OptionTimerRunning());
  t->MouseUp(mbLeft, TShiftState{}, r.Left + 2, r.Top + 2);
  for (int i = 0; i < 12 && t->OptionTimerRunning(); ++i) t->OptionTick();
  EXPECT_FALSE(t->OptionTimerRunning());
  EXPECT_FALSE(t->CapOptIndicatorDown());
}

TEST(OptionPopupList, SizesHitTestAndHotTracking) {
  Application->Initialize();
  auto* window = CreateObject<TATBPopupWindow>(nullptr, 0);
  window->CreateItems();
  TATBPopupPanel* list = window->PopupPanel();
  TATBMenuItem* root = window->Items();
  root->Add()->SetCaption(u"A");
  root->Add()->SetCaption(u"B");
  list->ArrangeItems();
  // Short captions: the 70-pixel minimum plus the margins; 2 + 2 x 26 high.
  EXPECT_EQ(list->Width(), 74);
  EXPECT_EQ(list->Height(), 54);
  EXPECT_EQ(root->GetItem(1)->BoundRect, (TRect{2, 28, 72, 52}));
  EXPECT_EQ(list->IndexOfItemAt(10, 27), -1);  // the gap between items
  EXPECT_EQ(list->IndexOfItemAt(10, 28), 1);
  EXPECT_EQ(list->IndexOfItemAt(1, 10), -1);   // the margin

  // Items with children: the 30 pixels count once per such item.
  const String caption = u"A rather long caption here";
  root->GetItem(0)->SetCaption(caption);
  root->GetItem(1)->SetCaption(caption);
  root->GetItem(0)->Add();
  root->GetItem(1)->Add();
  list->ArrangeItems();
  const Integer tw = list->Canvas()->TextWidth(caption);
  EXPECT_EQ(list->Width(), std::max(tw + 7 + 60, 70) + 4);

  // The left button held: the hot item stays.
  list->MouseMove(TShiftState{ssLeft}, 10, 10);
  EXPECT_EQ(list->HotItem(), -1);
  FreeObject(window);
}

TEST(ControlSelectorPanel, PaintsTheFrameTheSeparatorLineAndAHotEntry) {
  Application->Initialize();
  auto* window = CreateObject<TOptionSelectorWindow>(nullptr, 0);
  auto* panel = CreateObject<TControlSelectorPanel>(window);
  panel->SetParent(window);
  window->SetOptionsPanel(panel);
  window->SetBorderStyle(bsNone);
  auto* a = CreateObject<TAdvToolBarButton>(window);
  a->SetAutoSize(false);
  a->SetBounds(0, 0, 23, 22);
  panel->AddControl(a);
  panel->SetItemColorHot(0x0000FF);  // red
  panel->ArrangeControls();
  window->SetWindowSize();
  window->SetBounds(50, 50, window->Width(), window->Height());
  window->Show();
  const TRect e = panel->AddAndRemoveBtn()->BRect;
  panel->MouseMove(TShiftState{ssLeft}, e.Left + 20, e.Top + 3);  // button held: nothing opens
  EXPECT_FALSE(panel->AddAndRemoveBtnHot());
  panel->MouseMove(TShiftState{}, e.Left + 20, e.Top + 3);
  EXPECT_TRUE(panel->AddAndRemoveBtnHot());
  EXPECT_TRUE(panel->AddAndRemoveBtnDown());
  // Pressed wins over hot: the down colour, grey.
  const HWND h = panel->Handle();
  kestrane_test::Grab(h);
  EXPECT_EQ(PixelAt(h, 0, 10), 0x808080u);                         // frame
  EXPECT_EQ(PixelAt(h, 10, e.Top - 4), 0x808080u);                 // line above the entries
  EXPECT_EQ(PixelAt(h, e.Left + 2, e.Top + 2), 0x808080u);          // pressed face
  EXPECT_EQ(PixelAt(h, e.Left, e.Top), 0x000000u);                 // black frame
  EXPECT_EQ(PixelAt(h, 10, 30), 0xF9F8F7u);                        // plain face (0x00F7F8F9)
  panel->HideAddAndRemovePopup();
  FreeObject(window);
}

TEST_F(OptionPopupTest, ACustomizerOffersCustomizeWhichOpensItsDialog) {
  TAdvToolBar* t = NewToolBar();
  AddButton(t, u"Cut");
  auto* customizer = CreateObject<TAdvToolBarCustomizer>(Form);
  customizer->SetEnablePersistence(false);
  customizer->SetAdvToolBar(t);
  int asked = 0;
  customizer->OnCanShow = [&](TObject*, Integer&, Integer&, bool& CanShow) {
    ++asked;
    CanShow = false;
  };
  t->CurrentToolBarStyler()->ButtonAppearance()->SetColorDown(TColor(0x0000FF));  // red
  Form->SetVisible(true);
  t->SetAutoOptionMenu(false);
  t->ShowOptionWindow(0, 0, false);  // nothing hidden, but "Options" is there
  ASSERT_TRUE(t->OptionWindow()->Visible());
  TControlSelectorPanel* panel = PanelOf(t);
  EXPECT_TRUE(panel->GetShowOptionsBtn());
  const TRect e = panel->OptionsBtn()->BRect;
  panel->MouseMove(TShiftState{}, e.Left + 20, e.Top + 3);
  TOptionSelectorWindow* w = panel->CustomizeOptionWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->Visible());
  EXPECT_FALSE(t->OptionWindow()->HideOnDeActivate());  // it stays while the popup has the activation
  TCustomizeOption* option = panel->CustomizeOptionPanel();
  EXPECT_EQ(option->CustomizeText(), u"Customize Edit");
  EXPECT_EQ(option->Height(), 25);
  EXPECT_EQ(option->Width(), option->Canvas()->TextWidth(u"Customize Edit") + 2 * 3 + 12);
  EXPECT_EQ(w->Width(), option->Width());
  const TPoint at = panel->ClientToScreen(Point(e.Right, e.Top));
  EXPECT_EQ(w->Left(), at.X);
  EXPECT_EQ(w->Top(), at.Y);

  // Hovering makes it hot and pressed: the styler's down colour.
  const TRect r = option->GetButtonRect();
  EXPECT_EQ(r, (TRect{3, 3, option->Width() - 3, 22}));
  option->MouseMove(TShiftState{}, r.Left + 4, r.Top + 4);
  EXPECT_TRUE(option->CustomizeBtnHot());
  EXPECT_TRUE(option->CustomizeBtnDown());
  EXPECT_EQ(PixelAt(option->Handle(), r.Left + 2, r.Top + 2), 0xFF0000u);
  option->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(option->CustomizeBtnHot());

  // A click hides the popups and opens the customizer's dialog.
  option->MouseDown(mbLeft, TShiftState{ssLeft}, r.Left + 4, r.Top + 4);
  option->MouseUp(mbLeft, TShiftState{}, r.Left + 4, r.Top + 4);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w->Visible());
  EXPECT_FALSE(t->OptionWindow()->Visible());  // it follows its customize popup
  EXPECT_TRUE(t->OptionWindow()->HideOnDeActivate());

  // Without the customizer "Options" is gone again.
  FreeObject(customizer);
  EXPECT_FALSE(panel->GetShowOptionsBtn());
}

}  // namespace
