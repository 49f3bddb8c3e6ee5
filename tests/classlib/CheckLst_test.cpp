// Check list boxes and the filter combo box of file dialogs.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "classlib/CheckLst.h"
#include "classlib/FileCtrl.h"
#include "classlib/Forms.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

// Checks each control from both sides: calls on the class library object must show in the Qt
// widget behind it, and changes made on the widget stand for the user and must come back as state
// and events. The controls are owned by a form that is made and shown for each test and freed
// after it.
class CheckListTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(20, 20, 300, 200);
    form->Show();
    Pump();
  }
  void TearDown() override {
    FreeObject(form);
    Pump();
  }
  TForm* form = nullptr;
};

TEST_F(CheckListTest, ChecksFollowTheirItemsAndTheUser) {
  auto* cl = CreateObject<TCheckListBox>(form);
  cl->SetBounds(10, 10, 150, 120);
  cl->SetParent(form);
  cl->Items()->SetText(u"Layer 1\r\nLayer 2\r\nLayer 3\r\n");
  cl->SetChecked(2, true);
  int clicks = 0;
  cl->OnClickCheck = [&](TObject*) { ++clicks; };
  auto* l = qobject_cast<QListWidget*>(cl->NativeWidget());
  ASSERT_EQ(l->count(), 3);
  EXPECT_EQ(l->item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(clicks, 0);  // code fires nothing
  // An inserted line moves the checks with their items.
  cl->Items()->Insert(0, u"Layer 0");
  // The check set at index 2 belongs to Layer 3, which the line inserted at 0 pushed to index 3.
  EXPECT_TRUE(cl->Checked(3));
  EXPECT_FALSE(cl->Checked(2));
  EXPECT_EQ(l->item(3)->checkState(), Qt::Checked);
  cl->Items()->Delete(1);
  // Deleting Layer 1 at index 1 brings Layer 3 back from 3 to 2.
  EXPECT_TRUE(cl->Checked(2));
  // The user ticks a box.
  l->item(0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(cl->Checked(0));
  EXPECT_EQ(clicks, 1);
  cl->SetItemEnabled(1, false);
  EXPECT_FALSE(l->item(1)->flags() & Qt::ItemIsEnabled);
  // One insertion and one deletion leave three items, so the valid indexes are 0 to 2.
  EXPECT_THROW(cl->Checked(5), EListError);
  EXPECT_THROW(cl->SetState(-1, cbGrayed), EListError);
  cl->Items()->Clear();
  EXPECT_EQ(l->count(), 0);
}

TEST_F(CheckListTest, FilterComboBoxGivesTheChosenMask) {
  auto* f = CreateObject<TFilterComboBox>(form);
  f->SetBounds(10, 10, 200, 22);
  f->SetParent(form);
  // Without a filter the mask falls back to all files.
  EXPECT_EQ(f->Mask(), u"*.*");
  f->SetFilter(u"Kresby Kestrane (*.dw1)|*.dw1|Všechny soubory (*.*)|*.*");
  // The filter string alternates descriptions and masks, so its four fields make two entries, the
  // first of them chosen.
  ASSERT_EQ(f->Items()->Count(), 2);
  EXPECT_EQ(f->Items()->Strings(0), u"Kresby Kestrane (*.dw1)");
  EXPECT_EQ(f->ItemIndex(), 0);
  EXPECT_EQ(f->Mask(), u"*.dw1");
  int changes = 0;
  f->OnChange = [&](TObject*) { ++changes; };
  auto* c = qobject_cast<QComboBox*>(f->NativeWidget());
  EXPECT_FALSE(c->isEditable());
  // Emitting the signal by hand does not move the combo box's own index, so the control has to use
  // the index the signal carries.
  emit c->activated(1);
  EXPECT_EQ(f->Mask(), u"*.*");
  EXPECT_EQ(changes, 1);
  f->SetFilter(String());
  EXPECT_EQ(f->Mask(), u"*.*");
  SetPropValue(f, u"Filter", u"A|*.a");
  EXPECT_EQ(f->Mask(), u"*.a");
}

}  // namespace
