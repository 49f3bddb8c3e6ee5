// The HTML check list: item flags and toggling, Space, highlight and mark,
// plain text, duplicates, sorting under comments, anchors, hints and the
// painting of a row.
#include <gtest/gtest.h>

#include <vector>

#include "classlib/Forms.h"
#include "platform/Messages.h"
#include "support/WindowHarness.h"
#include "ui/controls/HTMLChkList.h"

using namespace kestrane_test;

namespace {

// Drives a check list through its own calls, key messages and simulated clicks, then compares item
// texts, flags and painted pixels. SetUp gives each test a fresh form and an empty list, and
// TearDown frees just the form, which is the list's owner and parent. Tests that click, hint or
// paint fix the item height at 20, so item n covers y from 20n to 20n + 19, and they show the form
// and pump messages first so that a window exists. An item's flags must follow it through
// rewriting, sorting, moving and deleting.
struct CheckListTest : ::testing::Test {
  TForm* form = nullptr;
  THTMLCheckList* list = nullptr;
  void SetUp() override {
    Pump();  // the application exists before the list's own widget
    form = CreateObject<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 300);
    list = CreateObject<THTMLCheckList>(form);
    list->SetParent(form);
    list->SetBounds(0, 0, 250, 200);
  }
  void TearDown() override { FreeObject(form); }
  void Fill(std::initializer_list<const char16_t*> texts) {
    for (auto* t : texts) list->Items()->Add(t);
  }
  std::vector<String> Texts() const {
    std::vector<String> v;
    for (Integer i = 0; i < list->Items()->Count(); ++i) v.push_back(list->Items()->Strings(i));
    return v;
  }
};

TEST_F(CheckListTest, ToggleCyclesAndSkipsDisabledItems) {
  Fill({u"a", u"b"});
  std::vector<Integer> clicks;
  list->OnCheckClick = [&](TObject*, Integer i) { clicks.push_back(i); };
  list->SetAllowGrayed(true);
  std::vector<TCheckBoxState> seen;
  for (int k = 0; k < 3; ++k) {
    list->ToggleClickCheck(0);
    seen.push_back(list->GetState(0));
  }
  // With grayed allowed the cycle is unchecked, grayed, checked, unchecked; without it the grayed
  // step drops out.
  EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  list->SetAllowGrayed(false);
  list->ToggleClickCheck(0);
  EXPECT_EQ(list->GetState(0), cbChecked);
  list->ToggleClickCheck(0);
  EXPECT_EQ(list->GetState(0), cbUnchecked);
  // Three toggles in the grayed cycle and two in the plain one, each reported once.
  EXPECT_EQ(clicks.size(), 5u);
  list->SetItemEnabled(1, false);
  list->ToggleClickCheck(1);
  // Indexes 7 and -1 lie outside the two items: the call returns quietly and reports no click, as
  // for the disabled item.
  list->ToggleClickCheck(7);
  list->ToggleClickCheck(-1);
  EXPECT_EQ(list->GetState(1), cbUnchecked);
  EXPECT_EQ(clicks.size(), 5u);

  // A comment line is never reported checked; unchecking a grayed item with
  // SetChecked changes nothing.
  list->SetComment(1, true);
  list->SetChecked(1, true);
  EXPECT_FALSE(list->GetChecked(1));
  // AllowGrayed is off by now, yet SetState still stores cbGrayed: the option narrows the toggle
  // cycle, not a direct write.
  list->SetState(0, cbGrayed);
  list->SetChecked(0, false);
  EXPECT_EQ(list->GetState(0), cbGrayed);
  EXPECT_FALSE(list->GetChecked(5)) << "flags of a missing item are the defaults";
  EXPECT_TRUE(list->GetItemEnabled(-1));
}

// Space: the first selected usable item decides; disabled items and comment
// lines neither decide nor change.
TEST_F(CheckListTest, SpaceChecksTheSelectedUsableItems) {
  struct Case {
    // These four hold item indexes, while expectChecked holds one 0 or 1 for each of the four
    // items.
    std::vector<int> selected, disabled, comments, checked;
    std::vector<int> expectChecked;  // states after Space, by item
    int clicks;
  };
  const Case cases[] = {
      {{0, 1, 2}, {}, {}, {0}, {0, 0, 0, 0}, 3},             // first checked: all unchecked
      {{0, 1, 2}, {}, {}, {}, {1, 1, 1, 0}, 3},              // first unchecked: all checked
      {{0, 1, 2}, {0}, {}, {0}, {1, 1, 1, 0}, 2},            // a disabled first item neither decides nor changes
      {{1, 2, 3}, {}, {2}, {}, {0, 1, 0, 1}, 2},             // a comment line is skipped
      {{1}, {1}, {}, {}, {0, 0, 0, 0}, 0},                   // nothing usable selected
  };
  for (const Case& c : cases) {
    // The flags have to go with the old items. The third row leaves items 1 and 2 checked; if that
    // survived, the fourth row would find its first selected item checked and uncheck instead of
    // check.
    list->Items()->Clear();
    Fill({u"a", u"b", u"c", u"d"});
    list->SetMultiSelect(true);
    for (int i : c.selected) list->SetSelected(i, true);
    for (int i : c.disabled) list->SetItemEnabled(i, false);
    for (int i : c.comments) list->SetComment(i, true);
    for (int i : c.checked) list->SetState(i, cbChecked);
    int clicks = 0;
    list->OnCheckClick = [&](TObject*, Integer) { ++clicks; };
    // Perform hands the message straight to the list, so this test needs neither focus nor a shown
    // form.
    list->Perform(WM_KEYDOWN, VK_SPACE, 0);
    std::vector<int> states;
    for (int i = 0; i < 4; ++i) states.push_back(list->GetState(i) == cbChecked ? 1 : 0);
    EXPECT_EQ(states, c.expectChecked);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(CheckListTest, HighlightAndMark) {
  struct Case {
    const char16_t* text;
    const char16_t* find;
    bool doCase;
    const char16_t* expect;
  };
  const Case cases[] = {
      {u"<b>Hello</b>", u"lo", true, u"<b>Hel<hi>lo</hi></b>"},
      {u"<b>Hello</b>", u"LO", false, u"<b>Hel<hi>lo</hi></b>"},
      {u"<b>Hello</b>", u"LO", true, u"<b>Hello</b>"},
      {u"aaaa", u"a", true, u"<hi>a</hi><hi>a</hi><hi>a</hi><hi>a</hi>"},  // a match right after a match counts
      {u"abab", u"ab", true, u"<hi>ab</hi><hi>ab</hi>"},
      {u"some text", u"", true, u"some text"},                              // an empty text highlights nothing
      {u"a<b>b</b>c", u"abc", true, u"<hi>a<b>b</b>c</hi>"},
      {u"x < y", u"y", true, u"x < y"},                                     // an unclosed tag hides nothing... but is text
  };
  for (const Case& c : cases) {
    list->Items()->Clear();
    list->Items()->Add(c.text);
    // A state other than the default, so that a flag lost while the text is replaced would show.
    list->SetState(0, cbChecked);
    list->HilightInItem(0, c.find, c.doCase);
    // This row does not use its expect column: a '<' that no '>' closes counts as text, so the y
    // behind it is found and wrapped.
    if (String(c.text) == u"x < y") {
      EXPECT_EQ(list->Items()->Strings(0), u"x < <hi>y</hi>");
    } else {
      EXPECT_EQ(list->Items()->Strings(0), c.expect) << ToUtf8(c.text) << " / " << ToUtf8(c.find);
    }
    EXPECT_EQ(list->GetState(0), cbChecked) << "rewriting keeps the flags";
    // Removing the highlight must give the source text back exactly, also in the rows where
    // nothing matched and no tag was added.
    list->UnHilightInItem(0);
    EXPECT_EQ(list->Items()->Strings(0), c.text);
  }
  list->Items()->Clear();
  Fill({u"one", u"<HI>two</hi>"});
  // Marks use their own tag, <e>, and may sit inside a highlight; the two are removed by separate
  // calls. The upper-case <HI> typed here checks that removal ignores the case of the tag.
  list->MarkInList(u"o", false);
  EXPECT_EQ(Texts(), (std::vector<String>{u"<e>o</e>ne", u"<HI>tw<e>o</e></hi>"}));
  list->UnMarkInList();
  list->UnHilightInList();
  EXPECT_EQ(Texts(), (std::vector<String>{u"one", u"two"}));
}

TEST_F(CheckListTest, TextWithoutTagsAndItsErrors) {
  // One item for each rule: formatting tags vanish, <BR> becomes a line break, and <z> takes its
  // content out along with the tags.
  Fill({u"<b>Hello</b>", u"a<BR>b", u"x<z>hidden</z>y"});
  EXPECT_EQ(list->GetTextItem(0), u"Hello");
  EXPECT_EQ(list->GetTextItem(1), u"a\r\nb");
  EXPECT_EQ(list->GetTextItem(2), u"xy");
  // Index 3 is the first one past the three items. The exception is caught by hand because its
  // message is compared too.
  try {
    list->GetTextItem(3);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Item index out of range");
  }
  EXPECT_THROW(list->GetTextItem(-1), Exception);
}

TEST_F(CheckListTest, DuplicatesGoAndComeBack) {
  Fill({u"A", u"b", u"a", u"B", u"c"});
  // Item 2 is "a", which repeats "A" when case is ignored, so this indent leaves the list with the
  // item and must return with it.
  list->SetIndent(2, 3);
  list->SetDuplicates(false);
  EXPECT_EQ(Texts(), (std::vector<String>{u"A", u"b", u"c"}));
  // A second call finds no duplicates left and must not replace the saved ones with an empty set.
  list->SetDuplicates(false);
  list->SetDuplicates(true);
  // The first of each pair keeps its place; the removed ones return at the end, in the order they
  // had, not at their old positions.
  EXPECT_EQ(Texts(), (std::vector<String>{u"A", u"b", u"c", u"a", u"B"}));
  EXPECT_EQ(list->GetIndent(3), 3) << "the saved indent comes back";
  // The saved list still holds its two entries after they have been put back.
  EXPECT_EQ(list->DuplicateList()->Count(), 2);
}

TEST_F(CheckListTest, SortingUnderCommentsKeepsFlags) {
  Fill({u"x", u"b", u"a", u"comment", u"z", u"y"});
  list->SetComment(3, true);
  list->SetState(0, cbChecked);  // x
  list->SetState(5, cbGrayed);   // y
  // The comment line at index 3 stays put and splits the list into two runs sorted separately: x
  // moves from 0 to 2, y from 5 to 4, each with its state.
  list->SortAllComments();
  EXPECT_EQ(Texts(), (std::vector<String>{u"a", u"b", u"x", u"comment", u"y", u"z"}));
  EXPECT_EQ(list->GetState(2), cbChecked);
  EXPECT_EQ(list->GetState(4), cbGrayed);
  EXPECT_TRUE(list->GetComment(3));

  list->Items()->Clear();
  Fill({u"c", u"a", u"last"});
  list->SetComment(2, true);
  list->SortAllComments();
  // The comment is the last line, so no items follow it and the order stays as it was.
  list->SortComment(2);
  EXPECT_EQ(Texts(), (std::vector<String>{u"a", u"c", u"last"}));
  list->Items()->Clear();
  // On an empty list both sorts must simply return, even though index 0 does not exist.
  list->SortAllComments();
  list->SortComment(0);

  Fill({u"one", u"two", u"three"});
  list->SetState(0, cbChecked);
  // The second argument is the final index: "one" ends at 2 and the other two move up by one.
  list->MoveItem(0, 2);
  EXPECT_EQ(Texts(), (std::vector<String>{u"two", u"three", u"one"}));
  EXPECT_EQ(list->GetState(2), cbChecked);
  EXPECT_EQ(list->GetCheckedCount(), 1);
  EXPECT_EQ(list->GetSelected(0), u"one");
  // There is one entry to report, so index 1 gives an empty string rather than an exception.
  EXPECT_EQ(list->GetSelected(1), u"");
  // Removing "two" shifts "one" from index 2 to 1, and its checked state has to shift too.
  list->Items()->Delete(0);
  EXPECT_EQ(list->GetState(1), cbChecked) << "a deleted item takes its flags along";
}

TEST_F(CheckListTest, FlagsSurviveWindowRecreation) {
  Fill({u"a", u"b"});
  form->Show();
  Pump();
  list->SetState(1, cbGrayed);
  list->SetIndent(0, 2);
  // The window handle is destroyed and made anew, so flags have to outlive the old window; the
  // form is shown beforehand so that there is one to replace.
  list->RecreateWnd();
  Pump();
  EXPECT_EQ(list->GetState(1), cbGrayed);
  EXPECT_EQ(list->GetIndent(0), 2);
}

TEST_F(CheckListTest, ClicksToggleInTheCheckColumnAndAnchorsReachTheApplication) {
  list->SetItemHeight(20);
  Fill({u"plain", u"indented", u"<a href=\"notes.txt\">notes</a>"});
  list->SetIndent(1, 2);
  form->Show();
  Pump();
  // Width of one check column. An indent of n moves the box n columns right, so item 1 with indent
  // 2 has its box between 2c and 3c.
  const Integer c = CheckBoxWidth() + 2;
  Click(list->Handle(), c / 2, 10);
  EXPECT_EQ(list->GetState(0), cbChecked);
  Click(list->Handle(), c / 2, 30);
  Click(list->Handle(), c + c / 2, 30);
  EXPECT_EQ(list->GetState(1), cbUnchecked) << "the first two columns are not its box";
  Click(list->Handle(), 2 * c + c / 2, 30);
  EXPECT_EQ(list->GetState(1), cbChecked);
  String anchor;
  Integer at = -1;
  list->OnAnchorClick = [&](TObject*, Integer i, const String& a) {
    anchor = a;
    at = i;
  };
  // Item 2 has no indent, so its text starts at c and 8 pixels further is inside the link.
  Click(list->Handle(), c + 8, 50);
  EXPECT_EQ(anchor, u"notes.txt");
  EXPECT_EQ(at, 2);
  EXPECT_EQ(list->GetState(2), cbUnchecked) << "a click right of the box only selects";
}

TEST_F(CheckListTest, PressesOnCommentsAndBelowTheItemsSelectNothing) {
  list->SetItemHeight(20);
  Fill({u"a", u"comment", u"<a href=\"x.txt\">x</a>"});
  list->SetComment(1, true);
  list->SetEnableCommentSelection(false);
  form->Show();
  Pump();
  // x = 100 is well right of the check column, so these presses can select but not toggle.
  Click(list->Handle(), 100, 10);
  ASSERT_EQ(list->ItemIndex(), 0);
  Click(list->Handle(), 100, 30);
  EXPECT_EQ(list->ItemIndex(), 0) << "a comment line is not selected";
  int anchors = 0;
  list->OnAnchorClick = [&](TObject*, Integer, const String&) { ++anchors; };
  // Three rows end at y = 60 while the list is 200 high: the press lands inside the control but on
  // no item. Taking the nearest item instead would select the last one, which holds a link.
  Click(list->Handle(), 100, 150);
  EXPECT_EQ(list->ItemIndex(), 0) << "below the last item nothing happens";
  EXPECT_EQ(anchors, 0);
  list->SetEnableCommentSelection(true);
  Click(list->Handle(), 100, 30);
  EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(CheckListTest, ReorderAcceptsNoCommentOnTheWay) {
  list->SetItemHeight(20);
  Fill({u"a", u"b", u"comment", u"c"});
  list->SetComment(2, true);
  list->SetReorder(true);
  list->SetState(0, cbChecked);
  form->Show();
  Pump();
  Click(list->Handle(), 100, 10);  // the drag item is item 0
  bool accept = false;
  list->DragOver(list, 100, 30, dsDragMove, accept);
  EXPECT_TRUE(accept);
  accept = false;
  // y = 70 is item 3; the way there from item 0 passes the comment at index 2. The drop at y = 30
  // below only swaps items 0 and 1.
  list->DragOver(list, 100, 70, dsDragMove, accept);
  EXPECT_FALSE(accept) << "the way crosses a comment line";
  list->DragDrop(list, 100, 30);
  EXPECT_EQ(Texts(), (std::vector<String>{u"b", u"a", u"comment", u"c"}));
  EXPECT_EQ(list->GetState(1), cbChecked);

  list->SetItemIndex(0);
  list->Perform(WM_KEYDOWN, VK_DOWN, 0);  // without Ctrl: no move
  EXPECT_EQ(Texts(), (std::vector<String>{u"b", u"a", u"comment", u"c"}));
}

TEST_F(CheckListTest, ItemHintIsThePlainText) {
  list->SetItemHeight(20);
  Fill({u"<b>Bold</b>"});
  list->SetItemHint(true);
  form->Show();
  Pump();
  THintInfo hi;
  hi.CursorPos = Point(60, 5);
  list->Perform(CM_HINTSHOW, 0, LPARAM(&hi));
  EXPECT_EQ(hi.HintStr, u"Bold");
  list->SetHTMLHint(true);
  // The same structure is passed again, so the handler must overwrite the plain text left by the
  // first call.
  list->Perform(CM_HINTSHOW, 0, LPARAM(&hi));
  EXPECT_EQ(hi.HintStr, u"<b>Bold</b>");
}

TEST_F(CheckListTest, PaintsARowWithHtml) {
  list->SetItemHeight(20);
  list->SetColor(clWhite);
  Fill({u"<font bgcolor=\"clRed\">RED</font> text", u"second"});
  list->SetState(0, cbChecked);
  // TColor keeps red in the low byte, so 0x00FFFF is yellow and reads as 0xFFFF00 in the grabbed
  // image.
  list->SetCommentColor(TColor(0x00FFFF));
  list->Items()->Add(u"comment");
  list->SetComment(2, true);
  form->Show();
  Pump();
  const QImage img = Grab(list->Handle());
  const Integer c = CheckBoxWidth() + 2;
  // Somewhere in the first row's text a red background shows.
  int red = 0;
  for (int x = c; x < 120; ++x)
    for (int y = 0; y < 20; ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000u) ++red;
  EXPECT_GT(red, 10) << "the HTML background of the first item";
  // The check box of the first row has a dark frame inside its column.
  int dark = 0;
  for (int x = 0; x < c; ++x)
    for (int y = 0; y < 20; ++y)
      if (qGray(img.pixel(x, y)) < 140) ++dark;
  EXPECT_GT(dark, 4) << "a check box in the check column";
  EXPECT_EQ(img.pixel(200, 30) & 0xFFFFFF, 0xFFFFFFu) << "an unselected row is the list colour";
  // Item 2 starts at y = 40. x = 5 is where another row has its check box, so the comment's colour
  // must reach into that column.
  EXPECT_EQ(img.pixel(5, 45) & 0xFFFFFF, 0xFFFF00u) << "a comment line across the full width in its colour";
}

}  // namespace
