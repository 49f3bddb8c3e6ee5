// The toolbar customizer: initial and customized sections, applying and
// resetting them, hostile files and the items the dialog inserts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolbars/AdvToolBarCustomizer.h"

namespace {

// Returns the whole file as one string, so that a test can look for several lines in their exact
// order. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& Path) {
  std::ifstream f(Path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ToolBarCustomizerTest : public ::testing::Test {
protected:
  // The order matters: setting the file name writes the initial section from what the toolbar
  // holds at that moment, so the caption, the three items and the customizer's own name, which
  // heads the section, must be in place before it.
  void SetUp() override {
    Application->Initialize();
    Dir = kestrane_test::MakeTempDir("kestrane-customizer");
    File = Dir + "/items.ini";
    Form = CreateObject<TWinControl>(nullptr);
    Form->SetBounds(0, 0, 800, 300);
    ToolBar = CreateObject<TAdvToolBar>(Form);
    ToolBar->SetName(u"TB");
    ToolBar->SetParent(Form);
    ToolBar->SetCaption(u"Edit");
    Cut = AddButton(u"Cut");
    Copy = AddButton(u"Copy");
    Sep = CreateObject<TAdvToolBarSeparator>(Form);
    Sep->SetName(u"Sep1");
    ToolBar->AddToolBarControl(Sep);
    Customizer = CreateObject<TAdvToolBarCustomizer>(Form);
    Customizer->SetName(u"Cus1");
    Customizer->SetAdvToolBar(ToolBar);
    Customizer->SetFileName(FromUtf8(File));  // writes the initial section
    // The space in the caption does not survive: it reads back as Open_File, and the tests below
    // use that form.
    Customizer->Commands()->Add()->SetCaption(u"Open File");
  }
  void TearDown() override {
    // The form goes first, and with it the customizer that works on the file; the directory is
    // removed after that.
    FreeObject(Form);
    std::filesystem::remove_all(Dir);
  }
  TAdvToolBarButton* AddButton(const String& Name) {
    auto* b = CreateObject<TAdvToolBarButton>(Form);
    b->SetName(Name);
    b->SetCaption(Name);
    ToolBar->AddToolBarControl(b);
    return b;
  }
  // Joins the names in toolbar order, so one comparison checks both which items are there and
  // where they stand.
  std::string Items() const {
    std::string s;
    for (Integer i = 0; i < ToolBar->ToolBarControlCount(); ++i)
      s += (i ? " " : "") + ToUtf8(ToolBar->GetToolBarControls(i)->Name());
    return s;
  }
  // Appends, so the initial section written in SetUp stays in the file. The leading line break
  // keeps the header on a line of its own whatever the file ended with.
  void WriteSection(const std::string& Body) {
    std::ofstream f(File, std::ios::app);
    f << "\n[Cus1]\n" << Body;
  }
  // Describes a control that already exists: ATBItem points to it, and its name goes into Text, so
  // a test can change Caption without losing the link to the control.
  TATBItemProp Existing(TControl* C) {
    TATBItemProp p;
    p.ATBItem = C;
    p.Caption = C->Caption();
    p.Text = C->Name();
    return p;
  }
  std::string Dir, File;
  TWinControl* Form = nullptr;
  TAdvToolBar* ToolBar = nullptr;
  TAdvToolBarButton *Cut = nullptr, *Copy = nullptr;
  TAdvToolBarSeparator* Sep = nullptr;
  TAdvToolBarCustomizer* Customizer = nullptr;
};

TEST_F(ToolBarCustomizerTest, TheInitialSectionDescribesTheToolBarAsItIs) {
  const std::string ini = ReadAll(File);
  // The section's name is the customizer's name with Org added; the customized state goes under
  // the plain name, [Cus1]. The search text spans line breaks, so the order of the keys is checked
  // as well.
  EXPECT_NE(ini.find("[Cus1Org]\nATBCaption=Edit\nGlyphPosition=0\nLargeIcon=1\nToolBarItemCount=3\n"
                     "Name0=Cut\nName0.ClassName=ADVTOOLBARBUTTON\nName0.ImageIndex=-1\nName0.Visible=1\n"
                     "Name0.ShowCaption=0\nName0.Caption=Cut\nName0.Hint=\nName1=Copy\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("Name2=Sep1\nName2.ClassName=ADVTOOLBARSEPARATOR\n"), std::string::npos);
  EXPECT_EQ(Customizer->Commands()->GetItem(0)->Caption(), u"Open_File");
}

TEST_F(ToolBarCustomizerTest, ACustomizationRoundTripsAndResetReturnsToTheInitialItems) {
  // Copy and Cut change places, command 0 comes third and Sep1 is left out, which is how an item
  // gets deleted.
  std::vector<TATBItemProp> items{Existing(Copy), Existing(Cut),
                                  TATBItemProp::ForCommand(*Customizer->Commands()->GetItem(0), 0, 0, 0, false)};
  items[1].Caption = u"Scissors";
  const String caption = u"Mine";
  Customizer->SaveCustomizedItems(items, &caption, nullptr, nullptr);
  // Saving writes the section; this call applies it to the toolbar. The checks on the toolbar
  // therefore follow the load.
  Customizer->LoadCustomizedItems();
  EXPECT_EQ(Items(), "Copy Cut ADVTOOLBARBUTTON1");
  EXPECT_EQ(Cut->Caption(), u"Scissors");
  EXPECT_EQ(ToolBar->Caption(), u"Mine");
  // An item missing from the section is not freed. It loses its parent and waits in the deleted
  // list, from which the reset below brings it back.
  ASSERT_EQ(Customizer->DeletedItemCount(), 1);
  EXPECT_EQ(Customizer->DeletedItem(0), Sep);
  EXPECT_EQ(Sep->Parent(), nullptr);
  // The button made for the command is remembered as the customizer's own. The reset relies on
  // that to tell it from the program's controls.
  auto* made = dynamic_cast<TAdvToolBarButton*>(ToolBar->GetToolBarControls(2));
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(Customizer->IsCustomizerCreated(made));
  EXPECT_EQ(made->CommandID(), 0);
  EXPECT_EQ(made->Caption(), u"Open_File");
  // Loading again finds the made button by its name; nothing new is made.
  Customizer->LoadCustomizedItems();
  EXPECT_EQ(Items(), "Copy Cut ADVTOOLBARBUTTON1");

  // Undoes each part of the customization: order, captions, the deleted separator and the made
  // button.
  Customizer->ResetToInitialItems();
  EXPECT_EQ(Items(), "Cut Copy Sep1");
  EXPECT_EQ(Cut->Caption(), u"Cut");
  EXPECT_EQ(ToolBar->Caption(), u"Edit");
  EXPECT_EQ(Customizer->DeletedItemCount(), 0);
  // Both the form and the toolbar are searched, so the button must be gone whichever of them could
  // have owned it.
  EXPECT_EQ(Form->FindComponent(u"ADVTOOLBARBUTTON1"), nullptr);
  EXPECT_EQ(ToolBar->FindComponent(u"ADVTOOLBARBUTTON1"), nullptr);
  // The customized section is gone: the next load leaves the items.
  EXPECT_EQ(ReadAll(File).find("[Cus1]\nATBCaption"), std::string::npos);
  Customizer->LoadCustomizedItems();
  EXPECT_EQ(Items(), "Cut Copy Sep1");
}

TEST_F(ToolBarCustomizerTest, ResetFreesOnlyWhatTheCustomizerMade) {
  // The first three entries name controls that exist and are reused; Made matches none, so the
  // customizer creates it.
  WriteSection("ToolBarItemCount=4\nName0=Cut\nName0.ClassName=ADVTOOLBARBUTTON\nName1=Copy\n"
               "Name1.ClassName=ADVTOOLBARBUTTON\nName2=Sep1\nName2.ClassName=ADVTOOLBARSEPARATOR\n"
               "Name3=Made\nName3.ClassName=ADVCUSTOMGLOWBUTTON\n");
  Customizer->LoadCustomizedItems();
  ASSERT_EQ(Items(), "Cut Copy Sep1 Made");
  // The program adds a control of its own after the initial state was kept.
  TAdvToolBarButton* extra = AddButton(u"Extra");
  // Neither Made nor Extra is in the initial section, yet they end differently: Made is freed,
  // while Extra is just taken off, because the program may still hold a pointer to it.
  Customizer->ResetToInitialItems();
  EXPECT_EQ(Items(), "Cut Copy Sep1");
  EXPECT_EQ(ToolBar->FindComponent(u"Made"), nullptr);  // made by the customizer: freed
  EXPECT_EQ(Form->FindComponent(u"Extra"), extra);      // the program's: alive, taken off
  EXPECT_EQ(extra->Parent(), nullptr);
  ASSERT_EQ(Customizer->DeletedItemCount(), 1);
  EXPECT_EQ(Customizer->DeletedItem(0), extra);
}

TEST_F(ToolBarCustomizerTest, HostileSectionsLeaveTheToolBarAsItWasAndNeverEscapeItsLoading) {
  // These three entries alone describe the toolbar as it stands, so in the cases that add to them
  // the one bad entry or value is what makes the section fail.
  const std::string valid = "Name0=Cut\nName0.ClassName=ADVTOOLBARBUTTON\nName1=Copy\nName1.ClassName=ADVTOOLBARBUTTON\n"
                            "Name2=Sep1\nName2.ClassName=ADVTOOLBARSEPARATOR\n";
  struct Case {
    // Printed when a check fails, to tell which case it was.
    const char* What;
    std::string Body;
  } cases[] = {
      {"not an identifier", "ToolBarItemCount=4\n" + valid + "Name3=1 bad\nName3.ClassName=ADVTOOLBARBUTTON\n"},
      {"a name the toolbar owns", "ToolBarItemCount=4\n" + valid + "Name3=InternalStyler\nName3.ClassName=ADVTOOLBARSEPARATOR\n"},
      {"empty name", "ToolBarItemCount=4\n" + valid + "Name3=\nName3.ClassName=ADVCUSTOMGLOWBUTTON\n"},
      {"unknown class", "ToolBarItemCount=4\n" + valid + "Name3=Thing\nName3.ClassName=TFORM\n"},
      {"huge count", "ToolBarItemCount=2000000000\nName0=Copy\nName0.ClassName=ADVTOOLBARBUTTON\n"},
      {"count past the cap", "ToolBarItemCount=1025\n"},
      {"command out of range", "ToolBarItemCount=3\n" + valid + "Name2.CommandID=99\n"},
  };
  for (const Case& c : cases) {
    {
      // The inner block closes the file, and so flushes it, before the load reads it. Opening
      // without append drops the previous case's section.
      std::ofstream f(File);
      f << "[Cus1]\n" << c.Body;
    }
    // Loading is driven through BeginLoading and Loaded, as for a toolbar read from a form, so an
    // exception from the section would come out of Loaded.
    ToolBar->BeginLoading();
    EXPECT_NO_THROW(static_cast<TComponent*>(ToolBar)->Loaded()) << c.What;
    // A section is taken whole or not at all. The huge count lists Copy first, so applying just
    // its start would show here as a changed order.
    EXPECT_EQ(Items(), "Cut Copy Sep1") << c.What;
    EXPECT_EQ(Customizer->DeletedItemCount(), 0) << c.What;
    // A rejected section must not stop the toolbar from finishing its own loading.
    EXPECT_TRUE(ToolBar->PropertiesLoaded()) << c.What;
  }
}

TEST_F(ToolBarCustomizerTest, InsertedEntriesGetFreshNamesAndNoneStoresNoImage) {
  // The third argument is the chosen entry and the fourth the number of images. With 3 images the
  // entries 0 to 2 are images and 3 is "None", stored as -1. With no images entry 0 is already
  // "None".
  const TATBCommand& open = *Customizer->Commands()->GetItem(0);
  // "None" is the entry after the last image: no image, as the edit dialog stores it.
  EXPECT_EQ(TATBItemProp::ForCommand(open, 0, 3, 3, false).ImageIndex, -1);
  EXPECT_EQ(TATBItemProp::ForCommand(open, 0, 2, 3, false).ImageIndex, 2);
  EXPECT_EQ(TATBItemProp::ForCommand(open, 0, 0, 0, false).ImageIndex, -1);
  TATBItemProp glow = TATBItemProp::ForCommand(open, 0, 3, 3, true);
  EXPECT_TRUE(glow.IsGlowButton);
  // The same command is used twice for plain buttons and once for a glow button, to make their
  // names compete.
  std::vector<TATBItemProp> items{TATBItemProp::ForCommand(open, 0, 3, 3, false),
                                  TATBItemProp::ForCommand(open, 0, 3, 3, false), glow};
  Customizer->SaveCustomizedItems(items, nullptr, nullptr, nullptr);
  const std::string ini = ReadAll(File);
  // Plain buttons are named after their class with a running number, 1 and then 2, while the glow
  // button takes the command's caption. ForceImageIndex=1 stands beside -1, so the choice of no
  // image is itself written down.
  EXPECT_NE(ini.find("Name0=ADVTOOLBARBUTTON1\nName0.ClassName=ADVTOOLBARBUTTON\nName0.CommandID=0\n"
                     "Name0.ImageIndex=-1\nName0.ForceImageIndex=1\n"),
            std::string::npos)
      << ini;
  EXPECT_NE(ini.find("Name1=ADVTOOLBARBUTTON2\n"), std::string::npos);
  EXPECT_NE(ini.find("Name2=Open_File\nName2.ClassName=ADVCUSTOMGLOWBUTTON\n"), std::string::npos);
  // Visible is not customized by default: the customized section has no such keys.
  EXPECT_EQ(ini.substr(ini.find("[Cus1]\n")).find(".Visible"), std::string::npos);
  Customizer->LoadCustomizedItems();
  EXPECT_EQ(Items(), "ADVTOOLBARBUTTON1 ADVTOOLBARBUTTON2 Open_File");
  // The saved list holds none of the original items, so Cut, Copy and Sep1 all move to the deleted
  // list.
  EXPECT_EQ(Customizer->DeletedItemCount(), 3);
}

}  // namespace

#include "ui/toolbars/AdvToolBarCustomizerDialog.h"

namespace {

// Adds the dialog to the toolbar fixture. The tests call its handlers directly, so most of them
// need no visible window.
class CustomizerDialogTest : public ToolBarCustomizerTest {
protected:
  // The customizer must be set before LoadComponents, which fills the lists from it and its
  // toolbar; ApplyOptions then arranges the buttons.
  void SetUp() override {
    ToolBarCustomizerTest::SetUp();
    Dialog = CreateObject<TCustomizerForm>(Form);
    Dialog->FToolBarCustomizer = Customizer;
    Dialog->LoadComponents();
    Dialog->ApplyOptions();
  }
  // Joins the entry texts as the list shows them. A separator reads "Separator" here, not by its
  // component name as in Items.
  std::string Texts() const {
    std::string s;
    for (Integer i = 0; i < Dialog->EntryCount(); ++i) s += (i ? " " : "") + ToUtf8(Dialog->EntryText(i));
    return s;
  }
  void Select(Integer I) { Dialog->LstBxToolBarItems->SetItemIndex(I); }
  TCustomizerForm* Dialog = nullptr;
};

TEST_F(CustomizerDialogTest, TheListStartsAsTheToolBarAndMovesSwapAtTheEnds) {
  EXPECT_EQ(Texts(), "Cut Copy Separator");
  EXPECT_FALSE(Dialog->Modified());
  // Up at the top swaps entries 0 and 2, so Copy keeps its place in the middle. The selection
  // follows the moved entry to index 2, which lets Down reverse the step.
  Select(0);
  Dialog->UpButtonClick();  // the first changes places with the last
  EXPECT_EQ(Texts(), "Separator Copy Cut");
  EXPECT_EQ(Dialog->LstBxToolBarItems->ItemIndex(), 2);
  Dialog->DownButtonClick();  // the last changes places with the first
  EXPECT_EQ(Texts(), "Cut Copy Separator");
  EXPECT_EQ(Dialog->LstBxToolBarItems->ItemIndex(), 0);
  // Top is a move and not a swap: Separator goes to index 0 and the other two shift down in their
  // old order.
  Select(2);
  Dialog->TopButtonClick();
  EXPECT_EQ(Texts(), "Separator Cut Copy");
  Dialog->BottomButtonClick();
  EXPECT_EQ(Texts(), "Cut Copy Separator");
  EXPECT_TRUE(Dialog->Modified());
  // After the deletion index 1 stays selected and now means Separator, the entry that moved up.
  Select(1);
  Dialog->DeleteButtonClick();
  EXPECT_EQ(Texts(), "Cut Separator");
  EXPECT_EQ(Dialog->LstBxToolBarItems->ItemIndex(), 1);
  Dialog->ClearButtonClick(false);
  EXPECT_EQ(Dialog->EntryCount(), 0);
}

TEST_F(CustomizerDialogTest, InsertedEntriesAndWhatOkWrites) {
  // No image list: the icon list holds only "None", which stores no image.
  ASSERT_EQ(Dialog->CmBxIcon->Items()->Count(), 1);
  ASSERT_EQ(Dialog->CmBxIcon->ItemIndex(), 0);
  // Each insertion goes after the selected entry and then selects the new one. That is why the
  // command lands at 1 and the two separators at 2 and 3, in the order they were added.
  Select(0);
  Dialog->AddButtonClick();
  ASSERT_EQ(Texts(), "Cut Open_File Copy Separator");
  EXPECT_EQ(Dialog->Entry(1)->ImageIndex, -1);
  EXPECT_TRUE(Dialog->Entry(1)->IsATBButton);
  EXPECT_EQ(Dialog->LstBxToolBarItems->ItemIndex(), 1);
  Dialog->SeparatorButtonClick();
  Dialog->SeparatorButtonClick();
  // New separators get numbered names at once, so two inserted in a row do not clash.
  EXPECT_EQ(Dialog->Entry(2)->Caption, u"AdvToolBarSeparator1");
  EXPECT_EQ(Dialog->Entry(3)->Caption, u"AdvToolBarSeparator2");
  Dialog->EdtCaption->SetText(u"Mine");
  Dialog->OkBitBtnClick();
  EXPECT_EQ(Dialog->ModalResult(), mrOk);
  // The load applies what the Ok handler wrote, so the check covers the file as well as the
  // dialog.
  Customizer->LoadCustomizedItems();
  // The command's entry showed Open_File in the list, but its button gets a name made from the
  // class. The entry shown as Separator comes back as Sep1.
  EXPECT_EQ(Items(), "Cut ADVTOOLBARBUTTON1 AdvToolBarSeparator1 AdvToolBarSeparator2 Copy Sep1");
  EXPECT_EQ(ToolBar->Caption(), u"Mine");
}

TEST_F(CustomizerDialogTest, OptionsHideAndStackTheButtons) {
  // Every speed button shows a picture, with a grey one for its disabled state.
  for (TSpeedButton* b : {Dialog->TopButton, Dialog->UpButton, Dialog->DownButton, Dialog->BottomButton,
                          Dialog->AddButton, Dialog->AddGlowButton, Dialog->SeparatorButton, Dialog->DeleteButton,
                          Dialog->ClearButton, Dialog->BtnEdit}) {
    // Two glyphs in a bitmap 32 pixels wide make 16 for each state.
    EXPECT_EQ(b->NumGlyphs(), 2);
    EXPECT_EQ(b->Glyph()->Width(), 32);
  }
  // With the move buttons hidden, the remaining ones close up: the add button takes the top
  // button's place and the next follows 22 pixels below.
  Customizer->Options()->SetReOrder(false);
  Customizer->Options()->SetDeleteAll(true);
  Dialog->ApplyOptions();
  EXPECT_FALSE(Dialog->TopButton->Visible());
  EXPECT_EQ(Dialog->AddButton->Top(), Dialog->TopButton->Top());
  EXPECT_EQ(Dialog->AddGlowButton->Top(), Dialog->AddButton->Top() + 22);
  EXPECT_TRUE(Dialog->ClearButton->Visible());
  // Without commands the add button goes too, and the glow button moves up into the first place.
  Customizer->Commands()->Clear();
  Dialog->ApplyOptions();
  EXPECT_FALSE(Dialog->AddButton->Visible());  // nothing to add
  EXPECT_EQ(Dialog->AddGlowButton->Top(), Dialog->TopButton->Top());
}

TEST_F(CustomizerDialogTest, AVetoedDialogShowsAndAppliesNothing) {
  int asked = 0;
  // The handler gets the proposed position and may refuse. X starts 12 pixels left of the
  // toolbar's right edge, in screen coordinates.
  Customizer->OnCanShow = [&](TObject*, Integer& X, Integer& Y, bool& CanShow) {
    ++asked;
    EXPECT_EQ(X, ToolBar->ClientToScreen(TPoint{ToolBar->Width() - 12, 0}).X);
    (void)Y;
    CanShow = false;
  };
  bool before = false;
  Customizer->OnBeforeDisplay = [&](TObject*) { before = true; };
  Customizer->Show();
  EXPECT_EQ(asked, 1);
  // The refusal comes before OnBeforeDisplay, so that event is not raised for a dialog that will
  // not appear.
  EXPECT_FALSE(before);
  EXPECT_EQ(Items(), "Cut Copy Sep1");
}

}  // namespace

namespace {

TEST_F(CustomizerDialogTest, EntriesMoveAndCommandsArriveByDragAndDrop) {
  Dialog->Show();  // the list lays its entries out
  Application->ProcessMessages();
  TListBox* items = Dialog->LstBxToolBarItems;
  // Drops are accepted from the list itself, which reorders, and from the command list, which
  // inserts; another control such as the caption box is refused.
  EXPECT_TRUE(Dialog->LstBxToolBarItemsDragOver(items));
  EXPECT_TRUE(Dialog->LstBxToolBarItemsDragOver(Dialog->LstBxCommand));
  EXPECT_FALSE(Dialog->LstBxToolBarItemsDragOver(Dialog->EdtCaption));
  EXPECT_EQ(items->DragMode(), dmAutomatic);
  // The selected entry goes where it is dropped.
  Select(0);
  const TRect third = items->ItemRect(2);
  // An empty rectangle would mean the list has no layout yet, and the drop point below would then
  // hit no entry.
  ASSERT_FALSE(third.Right == third.Left);
  // Cut goes from index 0 to the dropped-on index 2; the two others move up and the selection
  // follows Cut.
  Dialog->LstBxToolBarItemsDragDrop(items, third.Left + 5, third.Top + 2);
  EXPECT_EQ(Texts(), "Copy Separator Cut");
  EXPECT_EQ(items->ItemIndex(), 2);
  EXPECT_TRUE(Dialog->Modified());
  // Dropped below the last entry: nothing moves.
  Select(0);
  // The point lies inside the list but under its last entry, so there is no target index.
  Dialog->LstBxToolBarItemsDragDrop(items, 5, items->Height() - 2);
  EXPECT_EQ(Texts(), "Copy Separator Cut");
  // A command dropped in is inserted after the selected entry.
  Dialog->LstBxCommand->SetItemIndex(0);
  // The point (5, 2) is over the first entry, but for a command the selection decides: entry 0 is
  // selected, so the new one gets index 1.
  Dialog->LstBxToolBarItemsDragDrop(Dialog->LstBxCommand, 5, 2);
  EXPECT_EQ(Texts(), "Copy Open_File Separator Cut");
  EXPECT_TRUE(Dialog->Entry(1)->IsATBButton);
  // Without reordering the entries cannot be dragged.
  Customizer->Options()->SetReOrder(false);
  Dialog->ApplyOptions();
  EXPECT_EQ(items->DragMode(), dmManual);
  Dialog->Hide();
}

TEST_F(CustomizerDialogTest, EntriesAndIconsAreDrawnWithTheirImages) {
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  // One strip of 32 by 16 is cut into two images of 16 by 16: image 0 is red and image 1 green.
  TBitmap strip;
  strip.SetSize(32, 16);
  strip.Canvas()->Brush()->SetColor(TColor(0x0000FF));
  strip.Canvas()->FillRect(TRect{0, 0, 16, 16});
  strip.Canvas()->Brush()->SetColor(TColor(0x00FF00));
  strip.Canvas()->FillRect(TRect{16, 0, 32, 16});
  images->Add(&strip, nullptr);
  ToolBar->SetImages(images);
  Cut->SetImageIndex(1);
  // SetUp loaded the dialog before there were images, so it has to load again to take up the list
  // and the new row height.
  Dialog->LoadComponents();
  EXPECT_EQ(Dialog->LstBxToolBarItems->ItemHeight(), 19);  // image height + 3
  EXPECT_EQ(Dialog->CmBxIcon->ItemHeight(), 19);
  TBitmap bmp;
  // As high as one row, 16 + 3; each row is drawn at the origin of this same bitmap.
  bmp.SetSize(162, 19);
  TCanvas* c = bmp.Canvas();
  // Brush and font are reset before each row, since drawing may change them and textStart relies
  // on a white background.
  auto draw = [&](Integer Index) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    c->Font()->SetColor(clBlack);
    Dialog->LstBxToolBarItemsDrawItem(c, Index, TRect{0, 0, 162, 19});
  };
  // The first column from From on that is not background (the text's).
  auto textStart = [&](Integer From) {
    // Goes column by column from the left and returns the first with a pixel that is not white, or
    // -1 for none. Starting at 18 skips an image drawn at 2.
    for (Integer x = From; x < 162; ++x)
      for (Integer y = 0; y < 19; ++y)
        if (c->Pixels(x, y) != clWhite) return x;
    return -1;
  };
  draw(0);  // Cut: image 1 at (2, 2), the text 8 pixels after it
  EXPECT_EQ(c->Pixels(5, 5), TColor(0x00FF00));
  // Text starts at 34 or later: 2 + 16 + 8 + 8.
  EXPECT_GE(textStart(2 + 16), 2 + 16 + 8 + 8);
  draw(1);  // Copy: no image, but the room of one
  // The previous row had green at this point, so white also shows that the old content was painted
  // over.
  EXPECT_EQ(c->Pixels(5, 5), clWhite);
  EXPECT_GE(textStart(0), 2 + 16 + 8 + 8);
  draw(2);  // the separator: only a small indent
  const Integer sepText = textStart(0);
  // A separator leaves out the 16 pixels for an image, so its text begins at 18 or later but
  // before 34.
  EXPECT_GE(sepText, 2 + 8 + 8);
  EXPECT_LT(sepText, 2 + 16 + 8 + 8);
  // The icon list: image k, then "None" as text.
  auto icon = [&](Integer Index) {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWhite);
    Dialog->CmBxIconDrawItem(c, Index, TRect{0, 0, 162, 19});
  };
  icon(0);
  EXPECT_EQ(c->Pixels(5, 5), TColor(0x0000FF));
  icon(2);  // "None", 4 pixels in, where no image is drawn
  EXPECT_EQ(c->Pixels(3, 3), clWhite);
  const Integer noneText = textStart(0);  // the glyph's own bearing aside
  EXPECT_GE(noneText, 4);
  EXPECT_LE(noneText, 6);
}

TEST_F(CustomizerDialogTest, TheEditDialogAlignsItsColumnsToTheWidestLabel) {
  // The label is set before PrepareEditDialog, which measures the labels and places the columns by
  // the widest.
  Customizer->DialogSettings()->SetButtonEditHintLabel(u"A much longer hint label");
  auto* edit = CreateObject<TCusBtnForm>(Dialog);
  Select(0);
  ASSERT_TRUE(Dialog->PrepareEditDialog(edit));
  const Integer w = edit->LblBtnHint->Width();
  ASSERT_GT(w, edit->LblBtnCaption->Width());
  // The fields share a left edge 12 pixels past the label width, and the labels are right-aligned
  // to end 5 pixels before it.
  for (TControl* e : std::initializer_list<TControl*>{edit->EdtBtnCaption, edit->EdtBtnHint, edit->CmBxGlyph})
    EXPECT_EQ(e->Left(), w + 12);
  for (TControl* l : std::initializer_list<TControl*>{edit->LblBtnCaption, edit->LblBtnHint, edit->LblGlyph})
    EXPECT_EQ(l->Left() + l->Width(), w + 7);
  // With w = 150 the check boxes stand at max(129, 239) = 239. The group box is then 239 + 73 + 3
  // = 315 wide, its right edge is at 323 and the client width is 329. Up to w = 40 the minimum of
  // 129 holds.
  const Integer checks = std::max(129, w + 73 + 16);
  EXPECT_EQ(edit->ChkBtnShowCap->Left(), checks);
  EXPECT_EQ(edit->ChkBtnVis->Left(), checks);
  if (checks + 73 >= 233) {
    EXPECT_EQ(edit->GroupBox1->Width(), checks + 73 + 3);
    const Integer right = 8 + edit->GroupBox1->Width();
    EXPECT_EQ(edit->ClientWidth(), right >= 248 ? right + 6 : 248);
  }
  // The two buttons, 75 apart, meet at the middle: for a client width of 329 they start at 89 and
  // 164.
  EXPECT_EQ(edit->BtnOk->Left(), edit->ClientWidth() / 2 - 75);
  EXPECT_EQ(edit->BtnCancel->Left(), edit->BtnOk->Left() + 75);
}

TEST_F(CustomizerDialogTest, NoneStoresNoImageWhenInsertingAndWhenEditing) {
  auto* images = CreateObject<TImageList>(Form);
  images->SetWidth(16);
  images->SetHeight(16);
  TBitmap strip;
  // 48 pixels give three images of 16, so the entries 0 to 2 are images and 3 is "None".
  strip.SetSize(48, 16);
  images->Add(&strip, nullptr);
  ASSERT_EQ(images->Count(), 3);
  ToolBar->SetImages(images);
  Dialog->LoadComponents();
  ASSERT_EQ(Dialog->CmBxIcon->Items()->Count(), 4);  // three images and "None"
  EXPECT_EQ(Dialog->CmBxIcon->ItemIndex(), 3);       // the command has no image
  Select(0);
  Dialog->AddButtonClick();
  EXPECT_EQ(Dialog->Entry(1)->ImageIndex, -1);
  // The first insertion is now selected at index 1, so this one lands at 2 and keeps image 2.
  Dialog->CmBxIcon->SetItemIndex(2);
  Dialog->AddButtonClick();
  EXPECT_EQ(Dialog->Entry(2)->ImageIndex, 2);

  // The edit dialog: image 1 chosen, then "None".
  auto* edit = CreateObject<TCusBtnForm>(Dialog);
  Select(0);  // Cut
  ASSERT_TRUE(Dialog->PrepareEditDialog(edit));
  EXPECT_EQ(edit->EdtBtnCaption->Text(), u"Cut");
  EXPECT_TRUE(edit->CmBxGlyph->Visible());
  EXPECT_FALSE(edit->ChkBtnVis->Visible());  // Visible is not customized by default
  edit->EdtBtnCaption->SetText(u"Scissors");
  edit->CmBxGlyph->SetItemIndex(1);
  // Copies the edit form's fields back into the selected entry. A chosen image also sets
  // ForceImageIndex.
  Dialog->ApplyEditDialog(edit);
  EXPECT_EQ(Dialog->Entry(0)->ImageIndex, 1);
  EXPECT_TRUE(Dialog->Entry(0)->ForceImageIndex);
  EXPECT_EQ(Dialog->EntryText(0), u"Scissors");
  // Entry 3 equals the number of images, so it is stored as -1 and replaces the image 1 chosen
  // before.
  edit->CmBxGlyph->SetItemIndex(3);
  Dialog->ApplyEditDialog(edit);
  EXPECT_EQ(Dialog->Entry(0)->ImageIndex, -1);
  // A separator has nothing to edit.
  Select(Dialog->EntryCount() - 1);
  edit->EdtBtnCaption->SetText(u"X");
  // The edit form still holds a text for a button, but the selected entry is a separator, so
  // nothing is taken over.
  Dialog->ApplyEditDialog(edit);
  EXPECT_EQ(Dialog->EntryText(Dialog->EntryCount() - 1), u"Separator");
}

}  // namespace

namespace {

TEST(DialogSettingsTest, AssignCopiesEverythingButTheCustomizeWord) {
  // Both start with the default texts, so a value found in b after Assign must have come from a.
  TDialogSettings a, b;
  EXPECT_EQ(a.AddGlowButtonHint(), u"Insert GlowButton");
  EXPECT_EQ(a.OKButtonCaption(), u"&Ok");
  a.SetUpHint(u"Higher");
  a.SetGlyphEditNoneIconCaption(u"Nothing");
  // Set to something other than the default; otherwise the last check could not tell a copied word
  // from one left alone.
  a.SetCustomize(u"Adjust");
  a.SetLargeIcon(true);
  b.Assign(&a);
  EXPECT_EQ(b.UpHint(), u"Higher");
  EXPECT_EQ(b.GlyphEditNoneIconCaption(), u"Nothing");
  EXPECT_TRUE(b.LargeIcon());
  EXPECT_EQ(b.Customize(), u"Customize");
}

}  // namespace
