// Paging with Ctrl+Tab from inside a page, through real key input.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "support/WindowHarness.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

using namespace kestrane_test;

TEST(PagerKeyboardTest, CtrlTabPagesThroughWhileTheFocusIsInside) {
  auto* Form = CreateObject<TForm>(nullptr);
  Form->SetBounds(50, 50, 500, 300);
  auto* Pager = CreateObject<TAdvOfficePager>(Form);
  Pager->SetParent(Form);
  Pager->SetBounds(0, 0, 400, 200);
  for (const char16_t* C : {u"A", u"B", u"C"}) Pager->AddAdvPage(String(C));
  Pager->SetActivePageIndex(0);
  // The edit sits on the first page, so its focus counts as inside the pager; the second edit is a
  // child of the form and serves for the opposite case.
  auto* Edit = CreateObject<TEdit>(Form);
  Edit->SetParent(Pager->AdvPages(0));
  auto* Outside = CreateObject<TEdit>(Form);
  Outside->SetParent(Form);
  Outside->SetBounds(10, 240, 100, 22);
  Form->Show();
  Pump();
  Edit->SetFocus();
  Pump();
  // Control, and Shift if asked for, go down and up as key events of their own around the Tab, so
  // the modifiers are really held while it arrives. Qt reports Shift+Tab as Key_Backtab, hence the
  // different key for paging back.
  auto CtrlTab = [&](bool Shift) {
    const Qt::KeyboardModifiers M = Shift ? (Qt::ControlModifier | Qt::ShiftModifier) : Qt::ControlModifier;
    KeyEvent(Form->Handle(), true, Qt::Key_Control, {}, Qt::ControlModifier);
    if (Shift) KeyEvent(Form->Handle(), true, Qt::Key_Shift, {}, M);
    KeyPress(Form->Handle(), Shift ? Qt::Key_Backtab : Qt::Key_Tab, {}, M);
    if (Shift) KeyEvent(Form->Handle(), false, Qt::Key_Shift, {}, Qt::ControlModifier);
    KeyEvent(Form->Handle(), false, Qt::Key_Control, {}, Qt::NoModifier);
    Pump();
  };
  CtrlTab(false);
  EXPECT_EQ(Pager->ActivePageIndex(), 1);
  CtrlTab(true);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  // With the focus outside the pager, Ctrl+Tab leaves the pages alone.
  Outside->SetFocus();
  // Focus changes and key input are pumped through before the next step relies on them.
  Pump();
  CtrlTab(false);
  EXPECT_EQ(Pager->ActivePageIndex(), 0);
  FreeObject(Form);
  Pump();
}

}  // namespace
