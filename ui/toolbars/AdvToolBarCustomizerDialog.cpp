// The customizer dialog: filling it from the toolbar, the list actions and
// the writer behind OK; and the customizer's showing of it.
#include "ui/toolbars/AdvToolBarCustomizerDialog.h"

#include <algorithm>

#include "classlib/Dialogs.h"
#include "classlib/Graphics.h"
#include "classlib/SysUtils.h"
#include "platform/Metrics.h"
#include "ui/controls/AdvGlowButton.h"

namespace {
// Owner decides who frees the control and Parent decides which window it sits in, so a control
// inside a group box can still be owned by the form.
template <class T>
T* Make(TWinControl* Parent, TComponent* Owner, Integer L, Integer Tp, Integer W, Integer H) {
  auto* c = CreateObject<T>(Owner);
  c->SetParent(Parent);
  c->SetBounds(L, Tp, W, H);
  return c;
}
// The dialogs' face and font.
void DialogLook(TForm* F) {
  F->SetBorderStyle(bsToolWindow);
  F->SetBorderIcons(TBorderIcons{biSystemMenu});
  F->SetColor(clBtnFace);
  F->Font()->SetName(u"MS Sans Serif");
  F->Font()->SetHeight(-11);
}

// An entry of an icon list: image k of the toolbar's list, then the text of
// the entry just past the images, its height taken of Sample.
void DrawIconEntry(TCanvas* C, Integer Index, const TRect& R, TCustomImageList* Images, const String& Text,
                   const String& Sample, Integer ItemHeight) {
  C->FillRect(R);
  // A missing list counts as zero images, so index 0 is then the text entry. With 5 images,
  // indexes 0 to 4 draw pictures, 5 draws Text and anything above leaves the row blank.
  const Integer count = Images ? Images->Count() : 0;
  if (Index < count)
    Images->Draw(C, R.Left + 2, R.Top + 2, Index);
  else if (Index == count)
    C->TextOut(R.Left + 4, R.Top + (ItemHeight - C->TextHeight(Sample)) / 2, Text);
}

// The small pictures of the list's speed buttons, each drawn twice side by
// side: normal, then disabled (grey). The bottom-left pixel's colour is the
// transparent one.
enum TSpeedPicture { spTop, spUp, spDown, spBottom, spAdd, spAddGlow, spSeparator, spDelete, spClear, spEdit };

// Draws one picture inside a 16 by 16 cell whose left edge is X0; every x coordinate below is
// relative to it, so the same code fills both halves of the strip. Pen and brush are set first
// because lines use the pen and filled shapes the brush.
void DrawSpeedPicture(TCanvas* C, Integer X0, TSpeedPicture Kind, TColor Ink) {
  C->Pen()->SetColor(Ink);
  C->Brush()->SetColor(Ink);
  // LineTo leaves out its end point, so a line from y 1 to y 15 paints rows 1 to 14.
  auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
    C->MoveTo(X0 + x1, y1);
    C->LineTo(X0 + x2, y2);
  };
  // Tip is the row of the arrow's point and the head's base lies 5 rows away from it. Up with Tip
  // 3 has its base at row 8 and its stem on rows 8 to 13; down with Tip 13 has its base at row 8
  // and its stem on rows 3 to 8.
  auto arrow = [&](bool Up, Integer Tip) {
    const Integer d = Up ? 1 : -1;
    C->Polygon(std::vector<TPoint>{Point(X0 + 8, Tip), Point(X0 + 3, Tip + 5 * d), Point(X0 + 13, Tip + 5 * d)});
    C->FillRect(TRect{X0 + 6, Up ? Tip + 5 : Tip - 10, X0 + 11, Up ? Tip + 11 : Tip - 4});
  };
  // Two filled bars, 9 by 3 and 3 by 9, crossing at the centre; FillRect excludes the right and
  // bottom edges, hence the uneven offsets.
  auto plus = [&](Integer Cx, Integer Cy) {
    C->FillRect(TRect{X0 + Cx - 4, Cy - 1, X0 + Cx + 5, Cy + 2});
    C->FillRect(TRect{X0 + Cx - 1, Cy - 4, X0 + Cx + 2, Cy + 5});
  };
  // Each diagonal is drawn twice, one pixel apart, to get a stroke two pixels wide with a
  // one-pixel pen.
  auto cross = [&](Integer L, Integer T, Integer R, Integer B) {
    for (Integer k = 0; k < 2; ++k) {
      line(L + k, T, R + k, B);
      line(R + k - 1, T, L + k - 1, B);
    }
  };
  switch (Kind) {
    case spTop:
      C->FillRect(TRect{X0 + 3, 2, X0 + 14, 4});
      arrow(true, 5);
      break;
    case spUp: arrow(true, 3); break;
    case spDown: arrow(false, 13); break;
    case spBottom:
      arrow(false, 11);
      C->FillRect(TRect{X0 + 3, 12, X0 + 14, 14});
      break;
    case spAdd: plus(8, 8); break;
    case spAddGlow:
      // The hollow brush keeps the rounded frame from being filled. Setting the colour again
      // afterwards makes the brush solid, which plus needs because it paints with FillRect.
      C->Brush()->SetStyle(bsClear);
      C->RoundRect(X0 + 1, 1, X0 + 15, 15, 5, 5);
      C->Brush()->SetColor(Ink);
      plus(8, 8);
      break;
    case spSeparator:
      C->FillRect(TRect{X0 + 2, 4, X0 + 6, 12});
      C->FillRect(TRect{X0 + 10, 4, X0 + 14, 12});
      line(8, 1, 8, 15);
      break;
    case spDelete: cross(4, 4, 12, 12); break;
    case spClear:
      // Only the frame needs the hollow brush here; cross draws with the pen, so the brush need
      // not be restored before it.
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(X0 + 1, 1, X0 + 15, 15);
      cross(4, 4, 12, 12);
      break;
    case spEdit:
      for (Integer k = 0; k < 3; ++k) line(3 + k, 12, 12 + k, 3);
      line(2, 14, 5, 14);
      break;
  }
}

// Builds a strip of two 16 by 16 cells, the coloured picture at x 0 and the grey one at x 16. The
// background has to be filled before the pictures, since DrawSpeedPicture paints over it and
// changes the brush colour.
void GiveSpeedPicture(TSpeedButton* B, TSpeedPicture Kind) {
  TBitmap strip;
  strip.SetSize(32, 16);
  TCanvas* c = strip.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect{0, 0, 32, 16});
  DrawSpeedPicture(c, 0, Kind, TColor(0x00800000));
  DrawSpeedPicture(c, 16, Kind, clGray);
  // The transparent colour stays in the bottom-left corner.
  c->SetPixels(0, 15, clFuchsia);
  B->SetGlyph(&strip);
  B->SetNumGlyphs(2);
}

// Tolerates a missing customizer or toolbar and answers null, which DrawIconEntry and the item
// drawing accept as having no images.
TCustomImageList* ImagesOf(TAdvToolBarCustomizer* C) {
  return C && C->AdvToolBar() ? C->AdvToolBar()->Images() : nullptr;
}
}  // namespace

// Builds the controls without any texts; PrepareEditDialog supplies them and moves the controls to
// suit. The modal results on the two buttons close the dialog by themselves, and BtnEditClick
// reads the answer.
TCusBtnForm::TCusBtnForm(TComponent* AOwner) : TForm(AOwner) {
  DialogLook(this);
  SetClientWidth(248);
  SetClientHeight(140);
  GroupBox1 = Make<TGroupBox>(this, this, 8, 0, 233, 102);
  LblBtnCaption = Make<TLabel>(GroupBox1, this, 9, 17, 36, 13);
  EdtBtnCaption = Make<TEdit>(GroupBox1, this, 50, 14, 73, 21);
  LblBtnHint = Make<TLabel>(GroupBox1, this, 26, 42, 19, 13);
  EdtBtnHint = Make<TEdit>(GroupBox1, this, 50, 38, 73, 21);
  LblGlyph = Make<TLabel>(GroupBox1, this, 23, 67, 22, 13);
  CmBxGlyph = Make<TComboBox>(GroupBox1, this, 50, 62, 74, 19);
  CmBxGlyph->SetStyle(csOwnerDrawFixed);
  CmBxGlyph->SetItemHeight(13);
  // An owner-drawn combo paints no entries by itself. The handler only passes on the canvas, so
  // the drawing stays in a method of its own.
  CmBxGlyph->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    CmBxGlyphDrawItem(CmBxGlyph->Canvas(), Index, Rect);
  };
  ChkBtnShowCap = Make<TCheckBox>(GroupBox1, this, 129, 17, 100, 17);
  ChkBtnVis = Make<TCheckBox>(GroupBox1, this, 129, 38, 99, 17);
  BtnOk = Make<TButton>(this, this, 49, 109, 75, 25);
  BtnOk->SetModalResult(mrOk);
  BtnCancel = Make<TButton>(this, this, 124, 109, 75, 25);
  BtnCancel->SetModalResult(mrCancel);
}

// The image entries hold empty strings and only the last one has a text, so the index is checked
// before the string is read and an index out of range draws with an empty text.
void TCusBtnForm::CmBxGlyphDrawItem(TCanvas* C, Integer Index, const TRect& Rect) {
  const String text = Index >= 0 && Index < CmBxGlyph->Items()->Count() ? CmBxGlyph->Items()->Strings(Index) : String();
  DrawIconEntry(C, Index, Rect, ImagesOf(FToolBarCustomizer), text, u"X", CmBxGlyph->ItemHeight());
}

// Creates the controls first and connects the handlers last. What depends on the customizer is
// left to ShowCustomizerDialog and LoadComponents, as FToolBarCustomizer is not set until after
// construction.
TCustomizerForm::TCustomizerForm(TComponent* AOwner) : TForm(AOwner) {
  DialogLook(this);
  SetClientWidth(387);
  SetClientHeight(363);
  GroupBox1 = Make<TGroupBox>(this, this, 9, 3, 369, 253);
  LblToolbarItems = Make<TLabel>(GroupBox1, this, 9, 10, 80, 13);
  LstBxToolBarItems = Make<TListBox>(GroupBox1, this, 7, 26, 162, 219);
  LstBxToolBarItems->SetStyle(lbOwnerDrawFixed);
  LstBxToolBarItems->SetItemHeight(20);
  LstBxToolBarItems->SetDragMode(dmAutomatic);
  // The speed buttons are 22 high and placed 22 apart, so they form one closed column from 26 to
  // 246. ApplyOptions closes it up again when some are hidden.
  auto speed = [&](Integer Top) {
    auto* b = Make<TSpeedButton>(GroupBox1, this, 173, Top, 23, 22);
    b->SetFlat(true);
    b->SetShowHint(true);
    return b;
  };
  TopButton = speed(26);
  UpButton = speed(48);
  DownButton = speed(70);
  BottomButton = speed(92);
  AddButton = speed(114);
  AddGlowButton = speed(136);
  SeparatorButton = speed(158);
  DeleteButton = speed(180);
  ClearButton = speed(202);
  BtnEdit = speed(224);
  const std::pair<TSpeedButton*, TSpeedPicture> pictures[] = {
      {TopButton, spTop},         {UpButton, spUp},           {DownButton, spDown},
      {BottomButton, spBottom},   {AddButton, spAdd},         {AddGlowButton, spAddGlow},
      {SeparatorButton, spSeparator}, {DeleteButton, spDelete}, {ClearButton, spClear},
      {BtnEdit, spEdit}};
  for (const auto& [button, picture] : pictures) GiveSpeedPicture(button, picture);
  LblCommands = Make<TLabel>(GroupBox1, this, 201, 10, 80, 13);
  LstBxCommand = Make<TListBox>(GroupBox1, this, 199, 26, 162, 193);
  LstBxCommand->SetItemHeight(13);
  LstBxCommand->SetDragMode(dmAutomatic);
  CmBxIcon = Make<TComboBox>(GroupBox1, this, 199, 223, 162, 22);
  CmBxIcon->SetStyle(csOwnerDrawFixed);
  CmBxIcon->SetItemHeight(16);
  GroupBox2 = Make<TGroupBox>(this, this, 9, 258, 369, 65);
  LblCaption = Make<TLabel>(GroupBox2, this, 7, 20, 40, 13);
  EdtCaption = Make<TEdit>(GroupBox2, this, 64, 16, 103, 21);
  LblGlphPos = Make<TLabel>(GroupBox2, this, 200, 21, 80, 13);
  CmBxGlphPos = Make<TComboBox>(GroupBox2, this, 301, 16, 60, 21);
  ChkLargeIcon = Make<TCheckBox>(GroupBox2, this, 7, 43, 162, 16);
  // This button gets no modal result here, because OkBitBtnClick must save the entries before the
  // dialog closes.
  BtnOk = Make<TButton>(this, this, 122, 333, 75, 25);
  BtnOk->SetDefault(true);  // Enter
  BtnCancel = Make<TButton>(this, this, 197, 333, 75, 25);
  BtnCancel->SetModalResult(mrCancel);
  BtnCancel->SetCancel(true);  // Escape
  BtnReset = Make<TButton>(this, this, 303, 334, 75, 24);
  // Closes the dialog with a result of its own, which ShowCustomizerDialog answers by restoring
  // the initial items.
  BtnReset->SetModalResult(mrCustomizerReset);
  // The four entries must exist, in this order: ShowCustomizerDialog overwrites their texts by
  // index, and LoadComponents selects one by using the button's glyph position as the index.
  for (const char16_t* s : {u"Left", u"Top", u"Right", u"Bottom"}) CmBxGlphPos->Items()->Add(s);

  TopButton->OnClick = [this](TObject*) { TopButtonClick(); };
  UpButton->OnClick = [this](TObject*) { UpButtonClick(); };
  DownButton->OnClick = [this](TObject*) { DownButtonClick(); };
  BottomButton->OnClick = [this](TObject*) { BottomButtonClick(); };
  AddButton->OnClick = [this](TObject*) { AddButtonClick(); };
  AddGlowButton->OnClick = [this](TObject*) { AddGlowButtonClick(); };
  SeparatorButton->OnClick = [this](TObject*) { SeparatorButtonClick(); };
  DeleteButton->OnClick = [this](TObject*) { DeleteButtonClick(); };
  ClearButton->OnClick = [this](TObject*) { ClearButtonClick(); };
  LstBxCommand->OnClick = [this](TObject*) { LstBxCommandClick(); };
  LstBxToolBarItems->OnClick = [this](TObject*) { UpdateButtons(); };
  // A double click edits only while the edit button is offered; BtnEditClick itself checks whether
  // the selected entry can be edited.
  LstBxToolBarItems->OnDblClick = [this](TObject*) {
    if (BtnEdit->Visible()) BtnEditClick();
  };
  BtnEdit->OnClick = [this](TObject*) { BtnEditClick(); };
  BtnOk->OnClick = [this](TObject*) { OkBitBtnClick(); };
  LstBxToolBarItems->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    LstBxToolBarItemsDrawItem(LstBxToolBarItems->Canvas(), Index, Rect);
  };
  CmBxIcon->OnDrawItem = [this](TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    CmBxIconDrawItem(CmBxIcon->Canvas(), Index, Rect);
  };
  LstBxToolBarItems->OnDragOver = [this](TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = LstBxToolBarItemsDragOver(Source);
  };
  LstBxToolBarItems->OnDragDrop = [this](TObject*, TObject* Source, Integer X, Integer Y) {
    LstBxToolBarItemsDragDrop(Source, X, Y);
  };
  // These three also fire while LoadComponents fills the controls, and MarkModified ignores them
  // as long as FLoading is set.
  EdtCaption->OnChange = [this](TObject*) { MarkModified(); };
  CmBxGlphPos->OnChange = [this](TObject*) { MarkModified(); };
  ChkLargeIcon->OnClick = [this](TObject*) { MarkModified(); };
}

TCustomizerForm::~TCustomizerForm() = default;

// Shows or hides the toolbar caption's edit and label. The window's title is a different matter
// and is set through TForm::SetCaption.
void TCustomizerForm::SetCaption(bool Value) {
  EdtCaption->SetVisible(Value);
  LblCaption->SetVisible(Value);
}

void TCustomizerForm::SetGlyphPosition(bool Value) {
  CmBxGlphPos->SetVisible(Value);
  LblGlphPos->SetVisible(Value);
}

// This is also the index of the "None" entry in the icon lists, since that entry is added right
// after one blank entry for each image.
Integer TCustomizerForm::ImageCount() const {
  TCustomImageList* images = FToolBarCustomizer && FToolBarCustomizer->AdvToolBar()
                                 ? FToolBarCustomizer->AdvToolBar()->Images()
                                 : nullptr;
  return images ? images->Count() : 0;
}

// FEntries is the real data and the list box only mirrors it, index for index, so each change to
// FEntries ends here. Sel is the entry to select afterwards; one past the end, or -1, leaves
// nothing selected. UpdateButtons is called directly because setting ItemIndex from code does not
// fire OnClick.
void TCustomizerForm::RefreshList(Integer Sel) {
  TStrings* items = LstBxToolBarItems->Items();
  items->Clear();
  for (const TEntry& e : FEntries) items->Add(e.Text);
  LstBxToolBarItems->SetItemIndex(Sel < EntryCount() ? Sel : -1);
  UpdateButtons();
}

// Takes a snapshot of the toolbar into FEntries and fills the option controls from it. The toolbar
// itself is not touched. Visibility of the option controls and the label texts must be set
// beforehand, since ArrangeOptions at the end works from them.
void TCustomizerForm::LoadComponents() {
  TAdvToolBarCustomizer* cus = FToolBarCustomizer;
  if (!cus || !cus->AdvToolBar()) return;
  TAdvCustomToolBar* t = cus->AdvToolBar();
  // Images are drawn 2 pixels below the top of the row, so the row is 3 higher than the image.
  // Without an image list the constructor's height of 20 stays.
  if (TCustomImageList* images = t->Images()) LstBxToolBarItems->SetItemHeight(images->Height() + 3);
  FEntries.clear();
  for (Integer i = 0; i < t->ToolBarControlCount(); ++i) {
    TControl* c = t->GetToolBarControls(i);
    TEntry e;
    // A record is prepared for each control, but only buttons, separators and glow buttons keep
    // it.
    auto rec = std::make_unique<TATBItemProp>();
    rec->ATBItem = c;
    if (auto* b = dynamic_cast<TAdvToolBarButton*>(c)) {
      rec->CommandID = b->CommandID();
      rec->CustomizerCreated = cus->IsCustomizerCreated(b);
      rec->Caption = b->Caption();
      rec->Hint = b->Hint();
      rec->Visible = b->Visible();
      rec->ImageIndex = b->ImageIndex();
      rec->ForceImageIndex = b->ForceImageIndex();
      rec->ShowCaption = b->ShowCaption();
      e.Text = rec->Caption;
      e.Record = std::move(rec);
    } else if (dynamic_cast<TAdvToolBarSeparator*>(c)) {
      e.Text = u"Separator";
      e.Record = std::move(rec);
    } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
      rec->CustomizerCreated = cus->IsCustomizerCreated(g);
      rec->Caption = g->Caption();
      rec->Hint = g->Hint();
      rec->Visible = g->Visible();
      rec->ImageIndex = g->ImageIndex();
      rec->ShowCaption = g->ShowCaption();
      e.Text = rec->Caption;
      e.Record = std::move(rec);
    } else {
      // Any other control is listed under its name and has no record, so it can be moved or
      // deleted but not edited.
      e.Text = c->Name();
    }
    // After the moves above rec is already empty; this frees the record that the last case did not
    // use.
    rec.reset();
    FEntries.push_back(std::move(e));
  }
  LstBxCommand->Items()->Clear();
  for (Integer i = 0; i < cus->Commands()->Count(); ++i) LstBxCommand->Items()->Add(cus->Commands()->GetItem(i)->Caption());
  CmBxIcon->Items()->Clear();
  if (TCustomImageList* images = t->Images()) CmBxIcon->SetItemHeight(images->Height() + 3);
  // One blank entry for each image makes the entry's index equal the image index; the "None" entry
  // follows as the only one with a text.
  for (Integer i = 0; i < ImageCount(); ++i) CmBxIcon->Items()->Add(String());
  CmBxIcon->Items()->Add(cus->DialogSettings()->GlyphEditNoneIconCaption());
  const bool iconShown = ImageCount() > 0 && cus->DialogSettings()->EditGlyphVisible();
  CmBxIcon->SetVisible(iconShown);
  // With the icon box shown the list ends at 26 + 193 = 219, just above the box at 223. Without it
  // the list runs to 26 + 219 = 245, level with the toolbar items list.
  LstBxCommand->SetHeight(iconShown ? 193 : 219);
  EdtCaption->SetText(t->Caption());
  CmBxGlphPos->SetItemIndex(0);
  // The first toolbar button found stands for the whole toolbar's glyph position; with no such
  // button entry 0 stays selected.
  for (Integer i = 0; i < t->ToolBarControlCount(); ++i)
    if (auto* b = dynamic_cast<TAdvToolBarButton*>(t->GetToolBarControls(i))) {
      CmBxGlphPos->SetItemIndex(b->GlyphPosition());
      break;
    }
  ChkLargeIcon->SetChecked(cus->LargeImages() && t->Images() == cus->LargeImages());
  // Selecting from code fires no click, so the handler is called by hand to bring the icon box in
  // line with the first command.
  if (cus->Commands()->Count() > 0) {
    LstBxCommand->SetItemIndex(0);
    LstBxCommandClick();
  }
  const TButtonProperties& bp = *cus->ButtonProperties();
  // Must be set before RefreshList, whose UpdateButtons uses it to enable the edit button.
  FCanEditBtn = bp.Caption() || bp.Hint() || bp.Glyph() || bp.ShowCaption() || bp.Visible();
  RefreshList(FEntries.empty() ? -1 : 0);
  ArrangeOptions();
  // From here on changes by the user count as modifications.
  FLoading = false;
}

// Hides the buttons the options do not allow and moves the remaining ones up to close the gaps. It
// needs FToolBarCustomizer to be set.
void TCustomizerForm::ApplyOptions() {
  const TCustomizedOptions& o = *FToolBarCustomizer->Options();
  for (TSpeedButton* b : {TopButton, UpButton, DownButton, BottomButton}) b->SetVisible(o.ReOrder());
  DeleteButton->SetVisible(o.Delete());
  ClearButton->SetVisible(o.DeleteAll());
  AddButton->SetVisible(o.AddButton() && FToolBarCustomizer->Commands()->Count() > 0);
  SeparatorButton->SetVisible(o.AddSeparator());
  AddGlowButton->SetVisible(o.AddGlowButton());
  BtnEdit->SetVisible(o.EditButton());
  LstBxToolBarItems->SetDragMode(o.ReOrder() ? dmAutomatic : dmManual);
  // With reordering allowed the lower group starts at 92 + 22 = 114, otherwise it takes the place
  // of the top button at 26. If only the add button is then hidden, the glow button moves from 136
  // to 114 and the others follow.
  Integer y = o.ReOrder() ? BottomButton->Top() + BottomButton->Height() : TopButton->Top();
  for (TSpeedButton* b : {AddButton, AddGlowButton, SeparatorButton, DeleteButton, ClearButton, BtnEdit})
    if (b->Visible()) {
      b->SetTop(y);
      y += b->Height();
    }
}

// Places the caption edit, the glyph position box and the large icon check box according to which
// of them are visible. With all three, the check box takes the second row; with fewer, it moves up
// to the first.
void TCustomizerForm::ArrangeOptions() {
  LblCaption->SetVisible(EdtCaption->Visible());
  LblGlphPos->SetVisible(CmBxGlphPos->Visible());
  if (ChkLargeIcon->Visible()) ChkLargeIcon->SetBounds(50, 43, ChkLargeIcon->Width(), ChkLargeIcon->Height());
  if (!EdtCaption->Visible()) {
    if (CmBxGlphPos->Visible()) {
      LblGlphPos->SetLeft(6);
      CmBxGlphPos->SetLeft(LblGlphPos->Left() + LblGlphPos->Width() + 5);
      if (ChkLargeIcon->Visible()) ChkLargeIcon->SetBounds(200, 19, ChkLargeIcon->Width(), ChkLargeIcon->Height());
    } else if (ChkLargeIcon->Visible()) {
      ChkLargeIcon->SetBounds(7, 16, ChkLargeIcon->Width(), ChkLargeIcon->Height());
    }
  } else if (!CmBxGlphPos->Visible() && ChkLargeIcon->Visible()) {
    ChkLargeIcon->SetBounds(200, 19, ChkLargeIcon->Width(), ChkLargeIcon->Height());
  }
  EdtCaption->SetLeft(LblCaption->Left() + LblCaption->Width() + 5);
  // Puts the label 5 pixels left of its box. In the case above, where the box was placed from a
  // label at 6, this gives 6 again, so that layout is kept.
  LblGlphPos->SetLeft(CmBxGlphPos->Left() - 5 - LblGlphPos->Width());
  const bool any = EdtCaption->Visible() || CmBxGlphPos->Visible() || ChkLargeIcon->Visible();
  // With no option left the frame is hidden and the dialog shrinks by its height: the client
  // height goes from 363 to 298 and the OK button from 333 to 268. Testing the frame's visibility
  // keeps a second call from shrinking it again.
  if (!any && GroupBox2->Visible()) {
    GroupBox2->SetVisible(false);
    const Integer h = GroupBox2->Height();
    SetClientHeight(ClientHeight() - h);
    BtnOk->SetTop(BtnOk->Top() - h);
    BtnCancel->SetTop(BtnCancel->Top() - h);
    BtnReset->SetTop(BtnOk->Top());
  }
}

// Works out the enabled state of the list buttons from the selection, the options and FCanEditBtn.
// Run it after any change to one of these; RefreshList does so for changes to the entries.
void TCustomizerForm::UpdateButtons() {
  const Integer sel = Selected();
  const bool reorder = FToolBarCustomizer && FToolBarCustomizer->Options()->ReOrder();
  const TATBItemProp* rec = sel >= 0 && sel < EntryCount() ? Entry(sel) : nullptr;
  // An entry for an existing control is judged by the control's class, while one added in this
  // dialog has no control yet and is judged by its flags. ApplyEditDialog uses the same rule, so
  // keep the two in step.
  const bool editable = rec && ((rec->ATBItem && (dynamic_cast<TAdvToolBarButton*>(rec->ATBItem) ||
                                                  dynamic_cast<TAdvCustomGlowButton*>(rec->ATBItem))) ||
                                (!rec->ATBItem && (rec->IsATBButton || rec->IsGlowButton)));
  BtnEdit->SetEnabled(FCanEditBtn && editable);
  TopButton->SetEnabled(sel > 0 && reorder);
  UpButton->SetEnabled(sel > 0 && reorder);
  // With 3 entries and the last selected, 2 < 2 fails, so moving down is disabled while moving up
  // stays enabled.
  DownButton->SetEnabled(sel >= 0 && sel < EntryCount() - 1 && reorder);
  BottomButton->SetEnabled(sel >= 0 && sel < EntryCount() - 1 && reorder);
  AddButton->SetEnabled(LstBxCommand->ItemIndex() >= 0);
  DeleteButton->SetEnabled(sel >= 0);
  ClearButton->SetEnabled(EntryCount() > 0);
}

// Sets the flag that decides whether ShowCustomizerDialog applies the saved items after OK.
void TCustomizerForm::MarkModified() {
  if (!FLoading) FModified = true;
}

void TCustomizerForm::TopButtonClick() {
  const Integer s = Selected();
  if (FEntries.empty() || s < 0) return;
  // Moves the entry to the front and keeps the order of the rest: A B C D with s = 2 becomes C A B
  // D.
  std::rotate(FEntries.begin(), FEntries.begin() + s, FEntries.begin() + s + 1);
  MarkModified();
  RefreshList(0);
}

// With nothing selected this only selects the last entry and records no change. Otherwise the
// selection follows the moved entry.
void TCustomizerForm::UpButtonClick() {
  if (FEntries.empty()) return;
  const Integer s = Selected(), last = EntryCount() - 1;
  if (s < 0) return RefreshList(last);
  // The first entry changes places with the last (not a rotation).
  const Integer to = s == 0 ? last : s - 1;
  std::swap(FEntries[size_t(s)], FEntries[size_t(to)]);
  MarkModified();
  RefreshList(to);
}

// The mirror image of UpButtonClick: without a selection it selects the first entry, and the last
// entry changes places with the first, so A B C with s = 2 becomes C B A.
void TCustomizerForm::DownButtonClick() {
  if (FEntries.empty()) return;
  const Integer s = Selected(), last = EntryCount() - 1;
  if (s < 0) return RefreshList(0);
  const Integer to = s == last ? 0 : s + 1;
  std::swap(FEntries[size_t(s)], FEntries[size_t(to)]);
  MarkModified();
  RefreshList(to);
}

void TCustomizerForm::BottomButtonClick() {
  const Integer s = Selected();
  if (FEntries.empty() || s < 0) return;
  // Moves the entry to the end and keeps the order of the rest: A B C D with s = 1 becomes A C D
  // B.
  std::rotate(FEntries.begin() + s, FEntries.begin() + s + 1, FEntries.end());
  MarkModified();
  RefreshList(EntryCount() - 1);
}

// Takes over the entry and puts it after the selected one, or at the end if nothing or the last
// entry is selected. With 4 entries, s = 1 inserts at 2 and s = 3 at 4; an empty list gives 0. The
// new entry is selected, so several added in a row keep their order.
void TCustomizerForm::InsertEntry(TEntry E) {
  const Integer s = Selected();
  const Integer at = s < 0 || s >= EntryCount() - 1 ? EntryCount() : s + 1;
  FEntries.insert(FEntries.begin() + at, std::move(E));
  MarkModified();
  RefreshList(at);
}

// The command list is filled in the order of Commands, so the selected row is also the command's
// index. Glow tells ForCommand which kind of button the record describes.
void TCustomizerForm::InsertCommand(bool Glow) {
  const Integer c = LstBxCommand->ItemIndex();
  if (!FToolBarCustomizer || c < 0 || c >= FToolBarCustomizer->Commands()->Count()) return;
  TEntry e;
  // The icon list's last entry ("None") stores no image.
  e.Record = std::make_unique<TATBItemProp>(TATBItemProp::ForCommand(
      *FToolBarCustomizer->Commands()->GetItem(c), c, CmBxIcon->ItemIndex(), ImageCount(), Glow));
  e.Text = e.Record->Text;
  InsertEntry(std::move(e));
}

void TCustomizerForm::AddButtonClick() { InsertCommand(false); }
void TCustomizerForm::AddGlowButtonClick() { InsertCommand(true); }

void TCustomizerForm::SeparatorButtonClick() {
  TAdvCustomToolBar* t = FToolBarCustomizer ? FToolBarCustomizer->AdvToolBar() : nullptr;
  // Compares without regard to case, as component names do. Separators already on the toolbar are
  // found by control name, new ones by the name kept in their record. One deleted from the list
  // still has its control on the toolbar, so its name stays taken.
  auto taken = [&](const String& n) {
    if (t)
      for (Integer i = 0; i < t->ToolBarControlCount(); ++i)
        if (SameText(t->GetToolBarControls(i)->Name(), n)) return true;
    for (const TEntry& e : FEntries)
      if (e.Record && e.Record->IsSeparator && SameText(e.Record->Caption, n)) return true;
    return false;
  };
  String name;
  // The empty name forces the first pass. If numbers 1 and 2 are taken, the loop goes on to 3 and
  // stops there.
  for (Integer n = 1; name.empty() || taken(name); ++n) name = u"AdvToolBarSeparator" + IntToStr(n);
  TEntry e;
  e.Record = std::make_unique<TATBItemProp>();
  e.Record->IsSeparator = true;
  e.Record->CustomizerCreated = true;
  // The record carries the unique name in Caption, while the list shows the plain word set in
  // Text.
  e.Record->Caption = name;
  e.Text = u"Separator";
  InsertEntry(std::move(e));
}

void TCustomizerForm::DeleteButtonClick() {
  const Integer s = Selected();
  if (s >= 0 && s < EntryCount()) FEntries.erase(FEntries.begin() + s);
  MarkModified();
  // EntryCount is already the reduced number here. The entry that moved up into the gap is
  // selected, or the new last one: deleting index 2 of 3 selects 1, and deleting the only entry
  // gives -1.
  RefreshList(s >= 0 && s < EntryCount() ? s : EntryCount() - 1);
}

// With Confirm false the list is emptied without a question.
void TCustomizerForm::ClearButtonClick(bool Confirm) {
  if (Confirm && MessageDlg(u"Are you sure that you want to clear ToolBar?", mtConfirmation,
                            TMsgDlgButtons{mbYes, mbNo}, 0) == mrNo)
    return;
  FEntries.clear();
  MarkModified();
  RefreshList(-1);
}

// Preselects the command's own image in the icon box, from which InsertCommand takes the image for
// the new button. A negative image selects the last entry, "None": with 5 images, -1 becomes entry
// 5. An image beyond the list leaves the box as it was.
void TCustomizerForm::LstBxCommandClick() {
  const Integer c = LstBxCommand->ItemIndex();
  if (!FToolBarCustomizer || c < 0 || c >= FToolBarCustomizer->Commands()->Count()) return;
  const Integer image = FToolBarCustomizer->Commands()->GetItem(c)->ItemIndex();
  const Integer entry = image >= 0 ? image : CmBxIcon->Items()->Count() - 1;
  if (entry >= 0 && entry < CmBxIcon->Items()->Count()) CmBxIcon->SetItemIndex(entry);
  UpdateButtons();
}

// Hands the entries over in list order as plain copies, so FEntries stays usable. An entry without
// a record goes as a default record carrying only its text.
void TCustomizerForm::SaveCustomizedItems() {
  if (!FToolBarCustomizer) return;
  std::vector<TATBItemProp> items;
  for (const TEntry& e : FEntries) {
    TATBItemProp p = e.Record ? *e.Record : TATBItemProp{};
    p.Text = e.Text;
    items.push_back(p);
  }
  const String caption = EdtCaption->Text();
  const Integer glyphPos = CmBxGlphPos->ItemIndex();
  const bool large = ChkLargeIcon->Checked();
  // An option whose control is hidden is passed as null rather than with the control's value. The
  // pointers refer to locals and hold only during this call.
  FToolBarCustomizer->SaveCustomizedItems(items, EdtCaption->Visible() ? &caption : nullptr,
                                          CmBxGlphPos->Visible() ? &glyphPos : nullptr,
                                          ChkLargeIcon->Visible() ? &large : nullptr);
}

namespace {
// The edit dialog's labels end in one column and its edits start in the
// next, whatever the labels' texts; the check boxes, the frame and the
// dialog make room when the labels are long.
void AlignEditColumns(TCusBtnForm* E) {
  // Only visible rows count towards the column width, so the visibility must be settled before
  // this runs. With labels 36, 19 and 22 wide, w is 36: the edits start at 48 and the labels at 7,
  // 24 and 21.
  Integer w = 0;
  if (E->EdtBtnCaption->Visible()) w = std::max(w, E->LblBtnCaption->Width());
  if (E->LblBtnHint->Visible()) w = std::max(w, E->LblBtnHint->Width());
  if (E->LblGlyph->Visible()) w = std::max(w, E->LblGlyph->Width());
  if (w <= 0) return;
  const std::pair<TControl*, TControl*> rows[] = {
      {E->LblBtnCaption, E->EdtBtnCaption}, {E->LblBtnHint, E->EdtBtnHint}, {E->LblGlyph, E->CmBxGlyph}};
  for (const auto& [label, edit] : rows) {
    edit->SetLeft(w + 12);
    label->SetLeft(w + 7 - label->Width());
  }
  const Integer editWidth = E->EdtBtnCaption->Width();
  // The check boxes move only when the edits would reach them. With w = 36 and edits 73 wide, 36 +
  // 73 + 16 = 125 is below 129 and they stay; with w = 100 they go to 189.
  const Integer checks = std::max(E->ChkBtnShowCap->Left(), w + editWidth + 16);
  E->ChkBtnShowCap->SetLeft(checks);
  E->ChkBtnVis->SetLeft(checks);
  // Continuing with w = 100: 189 + 73 = 262 passes the frame's 233, so the frame becomes 265 wide.
  // Its right edge is then 273, beyond the client width of 248, which grows to 279.
  if (checks + editWidth >= E->GroupBox1->Width()) {
    E->GroupBox1->SetWidth(checks + editWidth + 3);
    const Integer right = E->GroupBox1->Left() + E->GroupBox1->Width();
    if (right >= E->ClientWidth()) E->SetClientWidth(right + 6);
  }
  // The two buttons meet at the middle of the dialog, whatever its width has become.
  E->BtnOk->SetLeft(E->ClientWidth() / 2 - E->BtnOk->Width());
  E->BtnCancel->SetLeft(E->BtnOk->Left() + E->BtnOk->Width());
}
}  // namespace

// Fills the edit dialog from the settings and the selected entry's record, then hides what the
// button properties do not allow. It returns false, with the fields left unfilled, when the
// selection has no record.
bool TCustomizerForm::PrepareEditDialog(TCusBtnForm* Edit) {
  const TButtonProperties& bp = *FToolBarCustomizer->ButtonProperties();
  const TDialogSettings& d = *FToolBarCustomizer->DialogSettings();
  // The glyph box's drawing finds its images through this reference.
  Edit->FToolBarCustomizer = FToolBarCustomizer;
  Edit->SetCaption(d.ButtonEditCaption());
  Edit->LblBtnCaption->SetCaption(d.ButtonEditCaptionLabel());
  Edit->LblBtnHint->SetCaption(d.ButtonEditHintLabel());
  Edit->LblGlyph->SetCaption(d.ButtonEditIconLabel());
  Edit->ChkBtnShowCap->SetCaption(d.ButtonEditCaptionCheck());
  Edit->ChkBtnVis->SetCaption(d.ButtonEditVisibleCheck());
  Edit->BtnOk->SetCaption(d.OKButtonCaption());
  Edit->BtnOk->SetHint(d.OKButtonHint());
  Edit->BtnCancel->SetCaption(d.CancelButtonCaption());
  Edit->BtnCancel->SetHint(d.CancelButtonHint());
  Edit->CmBxGlyph->SetVisible(false);
  Edit->CmBxGlyph->Items()->Clear();
  if (bp.Glyph() && ImageCount() > 0) {
    Edit->CmBxGlyph->SetItemHeight(ImagesOf(FToolBarCustomizer)->Height() + 3);
    for (Integer i = 0; i < ImageCount(); ++i) Edit->CmBxGlyph->Items()->Add(String());
    Edit->CmBxGlyph->Items()->Add(FToolBarCustomizer->DialogSettings()->GlyphEditNoneIconCaption());
    Edit->CmBxGlyph->SetVisible(true);
  }
  const Integer s = Selected();
  const TATBItemProp* rec = s >= 0 && s < EntryCount() ? Entry(s) : nullptr;
  if (!rec) return false;
  // The fields are filled even if they are hidden or disabled further down, because
  // ApplyEditDialog writes them all back and a hidden one must return the value it was given.
  Edit->EdtBtnCaption->SetText(rec->Caption);
  Edit->EdtBtnHint->SetText(rec->Hint);
  Edit->ChkBtnShowCap->SetChecked(rec->ShowCaption);
  Edit->ChkBtnVis->SetChecked(rec->Visible);
  Edit->CmBxGlyph->SetEnabled(true);
  // A designed glow button keeps its own image.
  if (rec->ATBItem && dynamic_cast<TAdvCustomGlowButton*>(rec->ATBItem) && !rec->CustomizerCreated) {
    // Disabling the box also tells ApplyEditDialog to leave the image index alone.
    Edit->CmBxGlyph->SetEnabled(false);
    Edit->CmBxGlyph->Items()->Clear();
  }
  if (Edit->CmBxGlyph->Enabled() && rec->ImageIndex < Edit->CmBxGlyph->Items()->Count())
    Edit->CmBxGlyph->SetItemIndex(rec->ImageIndex);
  Edit->EdtBtnCaption->SetEnabled(bp.Caption());
  Edit->EdtBtnHint->SetVisible(bp.Hint());
  Edit->LblBtnHint->SetVisible(bp.Hint());
  Edit->CmBxGlyph->SetVisible(Edit->CmBxGlyph->Visible() && bp.Glyph());
  Edit->LblGlyph->SetVisible(bp.Glyph());
  Edit->ChkBtnShowCap->SetVisible(bp.ShowCaption());
  Edit->ChkBtnVis->SetVisible(bp.Visible());
  // Alone in its column, the check box moves up to the top. AlignEditColumns may still change its
  // left edge afterwards.
  if (!bp.ShowCaption() && bp.Visible()) Edit->ChkBtnVis->SetBounds(139, 11, Edit->ChkBtnVis->Width(), Edit->ChkBtnVis->Height());
  AlignEditColumns(Edit);
  return true;
}

// Writes the dialog's values into the record only. The toolbar's control stays as it is until the
// entries are saved with OK and loaded again.
void TCustomizerForm::ApplyEditDialog(TCusBtnForm* Edit) {
  const Integer s = Selected();
  if (s < 0 || s >= EntryCount() || !FEntries[size_t(s)].Record) return;
  TATBItemProp& rec = *FEntries[size_t(s)].Record;
  const bool button = rec.ATBItem ? (dynamic_cast<TAdvToolBarButton*>(rec.ATBItem) ||
                                     dynamic_cast<TAdvCustomGlowButton*>(rec.ATBItem))
                                  : (rec.IsATBButton || rec.IsGlowButton);
  if (!button) return;  // a separator or another control: nothing to edit
  rec.Caption = Edit->EdtBtnCaption->Text();
  rec.Hint = Edit->EdtBtnHint->Text();
  rec.Visible = Edit->ChkBtnVis->Checked();
  rec.ShowCaption = Edit->ChkBtnShowCap->Checked();
  if (FToolBarCustomizer->ButtonProperties()->Glyph() && Edit->CmBxGlyph->Enabled()) {
    const Integer sel = Edit->CmBxGlyph->ItemIndex();
    // The last entry ("None") means no image.
    const Integer image = sel == Edit->CmBxGlyph->Items()->Count() - 1 ? -1 : sel;
    // With 5 images, an entry using image 3 is left alone if 3 is still selected. Choosing "None",
    // entry 5, differs from 3, so image -1 is stored and ForceImageIndex marks the choice.
    if (sel != rec.ImageIndex) {
      rec.ForceImageIndex = true;
      rec.ImageIndex = image;
    }
  }
  FEntries[size_t(s)].Text = rec.Caption;
  MarkModified();
  RefreshList(s);
}

void TCustomizerForm::BtnEditClick() {
  // A double click in the list also arrives here, having checked only that the button is visible.
  if (!BtnEdit->Enabled()) return;
  auto* edit = CreateObject<TCusBtnForm>(this);
  try {
    // Must run before the bounds are set, because it can widen the dialog and the width is read
    // back below.
    PrepareEditDialog(edit);
    const TPoint at = ClientToScreen(TPoint{75, 120});
    edit->SetBounds(at.X, at.Y, edit->Width(), edit->Height());
    if (edit->ShowModal() == mrOk) ApplyEditDialog(edit);
  } catch (...) {
    FreeObject(edit);
    throw;
  }
  FreeObject(edit);
}

// Draws from the record where it can, so that entries without a control and changes not yet on the
// toolbar are shown. x gathers the space used on the left, and the text follows it.
void TCustomizerForm::LstBxToolBarItemsDrawItem(TCanvas* C, Integer Index, const TRect& R) {
  C->FillRect(R);
  if (Index < 0 || Index >= EntryCount()) return;
  TCustomImageList* images = ImagesOf(FToolBarCustomizer);
  const TATBItemProp* rec = Entry(Index);
  Integer x = 2;
  // Advances past the image and a gap: an image 16 wide moves x from 2 to 26, and the final 8 puts
  // the text at 34.
  auto drawImage = [&](TCustomImageList* List, Integer Image) {
    List->Draw(C, R.Left + 2, R.Top + 2, Image);
    x += List->Width() + 8;
  };
  if (rec) {
    // A new entry gives a null item. Each cast of it then fails, and the record's flags choose the
    // branch.
    TControl* item = dynamic_cast<TControl*>(rec->ATBItem);
    if (auto* b = dynamic_cast<TAdvToolBarButton*>(item)) {
      // A button's own glyph comes before the image list.
      if (b->Glyph() && !b->Glyph()->Empty()) {
        C->Draw(R.Left + 2, R.Top + 2, b->Glyph());
        x += b->Glyph()->Width();
      } else if (b->ImageIndex() >= 0 && images) {
        drawImage(images, rec->ImageIndex);
      } else if (images) {
        // No picture to draw, but its room is left free so that the text lines up with the rows
        // that have one.
        x += images->Width() + 8;
      }
    } else if (dynamic_cast<TAdvToolBarSeparator*>(item) || (!item && rec->IsSeparator)) {
      x += 8;
    } else if (!item && (rec->IsATBButton || rec->IsGlowButton)) {
      if (images && rec->ImageIndex >= 0) drawImage(images, rec->ImageIndex);
    } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(item)) {
      TGDIPPicture* pic = g->Picture();
      // A glow button uses its own picture first and otherwise its own image list, not the
      // toolbar's.
      if ((!pic || pic->Empty()) && g->ImageIndex() >= 0 && g->Images()) {
        drawImage(g->Images(), rec->ImageIndex);
      } else if (pic && !pic->Empty()) {
        C->Draw(R.Left + 2, R.Top + 2, pic);
        x += pic->Width();
      }
    }
  }
  x += 8;
  // The hollow brush keeps TextOut from painting a box behind the text. It is set only now because
  // FillRect at the top needs the solid one.
  C->Brush()->SetStyle(bsClear);
  // Measuring a fixed sample with a tall letter and a descender gives the same baseline in each
  // row, whatever the entry's text.
  C->TextOut(R.Left + x, R.Top + (LstBxToolBarItems->ItemHeight() - C->TextHeight(u"Wg")) / 2, EntryText(Index));
}

void TCustomizerForm::CmBxIconDrawItem(TCanvas* C, Integer Index, const TRect& Rect) {
  const String text = Index >= 0 && Index < CmBxIcon->Items()->Count() ? CmBxIcon->Items()->Strings(Index) : String();
  DrawIconEntry(C, Index, Rect, ImagesOf(FToolBarCustomizer), text, u"Wg", CmBxIcon->ItemHeight());
}

// Accepts drags from the two lists of this dialog and refuses other sources.
bool TCustomizerForm::LstBxToolBarItemsDragOver(TObject* Source) const {
  return Source == LstBxToolBarItems || Source == LstBxCommand;
}

void TCustomizerForm::LstBxToolBarItemsDragDrop(TObject* Source, Integer X, Integer Y) {
  if (Source == LstBxToolBarItems) {
    const Integer from = Selected();
    // With true as the second argument a point below the last row gives -1, so a drop on the empty
    // area changes nothing.
    const Integer to = LstBxToolBarItems->ItemAtPos(Point(X, Y), true);
    if (from < 0 || from >= EntryCount() || to < 0 || to >= EntryCount()) return;
    // The entry is moved out before its slot is erased, as it owns its record. It ends at index to
    // in both directions: A B C D from 0 to 2 becomes B C A D, and from 3 to 1 becomes A D B C.
    TEntry moved = std::move(FEntries[size_t(from)]);
    FEntries.erase(FEntries.begin() + from);
    FEntries.insert(FEntries.begin() + to, std::move(moved));
    MarkModified();
    RefreshList(to);
  } else if (Source == LstBxCommand && LstBxCommand->ItemIndex() >= 0) {
    // A dropped command takes the same path as the add button, so its place follows from the
    // selection and not from the drop point.
    AddButtonClick();
  }
}

void TCustomizerForm::OkBitBtnClick() {
  // Saving comes before the modal result, since ShowCustomizerDialog loads the saved items as soon
  // as ShowModal returns.
  SaveCustomizedItems();
  SetModalResult(mrOk);
}

// ==== Customizer: showing the dialog =============================================

void TAdvToolBarCustomizer::ShowCustomizerDialog() {
  // Without a toolbar there is nothing to customize. Otherwise the dialog is created, filled,
  // placed and run for this one call, and freed on each way out.
  if (!FAdvToolBar) return;
  auto* dialog = CreateObject<TCustomizerForm>(this);
  // Set first, because loading, drawing and the options all reach the toolbar through it.
  dialog->FToolBarCustomizer = this;
  try {
    const TDialogSettings& d = *FDialogSettings;
    const std::pair<TControl*, String> hints[] = {
        {dialog->TopButton, d.TopHint()},         {dialog->UpButton, d.UpHint()},
        {dialog->DownButton, d.DownHint()},       {dialog->BottomButton, d.BottomHint()},
        {dialog->AddButton, d.AddHint()},         {dialog->SeparatorButton, d.AddSeparatorHint()},
        {dialog->AddGlowButton, d.AddGlowButtonHint()}, {dialog->DeleteButton, d.DeleteHint()},
        {dialog->ClearButton, d.DeleteAllHint()}, {dialog->BtnEdit, d.EditHint()},
        {dialog->BtnOk, d.OKButtonHint()},        {dialog->BtnCancel, d.CancelButtonHint()},
        {dialog->BtnReset, d.ResetButtonHint()}};
    for (const auto& [control, hint] : hints) control->SetHint(hint);
    dialog->LblToolbarItems->SetCaption(d.ToolBarLabel());
    dialog->LblCommands->SetCaption(d.CommandLabel());
    dialog->LblCaption->SetCaption(d.CaptionLabel());
    dialog->LblGlphPos->SetCaption(d.GlyphPosLabel());
    dialog->ChkLargeIcon->SetCaption(d.LargeIconCheck());
    // The qualified name sets the window's title; the dialog's own SetCaption takes a bool and
    // shows or hides the caption edit.
    dialog->TForm::SetCaption(d.Caption());
    dialog->BtnOk->SetCaption(d.OKButtonCaption());
    dialog->BtnCancel->SetCaption(d.CancelButtonCaption());
    dialog->BtnReset->SetCaption(d.ResetButtonCaption());
    TStrings* pos = dialog->CmBxGlphPos->Items();
    // Replaces the constructor's texts in place, so each index keeps its meaning as a glyph
    // position.
    pos->SetStrings(0, d.GlyphPositionLeftCaption());
    pos->SetStrings(1, d.GlyphPositionTopCaption());
    pos->SetStrings(2, d.GlyphPositionRightCaption());
    pos->SetStrings(3, d.GlyphPositionBottomCaption());
    // These three visibilities must be set before LoadComponents, which lays out the options and
    // saves the space of an empty frame.
    dialog->SetCaption(FDialogSettings->EditCaption());
    dialog->SetGlyphPosition(FDialogSettings->EditGlyphPosition());
    dialog->ChkLargeIcon->SetVisible(FDialogSettings->LargeIcon() && FLargeImages);
    dialog->LoadComponents();
    dialog->CmBxIcon->SetEnabled(FDialogSettings->EditGlyph());
    dialog->ApplyOptions();
    // Below the toolbar's right end, kept inside the work area.
    TPoint p{FAdvToolBar->Left() + FAdvToolBar->Width() - 12, FAdvToolBar->Top() + FAdvToolBar->Height() + 1};
    // Left and Top are relative to the toolbar's parent, so the point has to be converted to
    // screen coordinates before it is compared with the work area.
    if (FAdvToolBar->Parent()) p = FAdvToolBar->Parent()->ClientToScreen(p);
    // The rectangle starts empty, so if the call does not fill it the test below fails and the
    // position is left unadjusted.
    RECT work{0, 0, 0, 0};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    if (work.Right > work.Left) {
      // For a work area ending at 1040, a dialog 390 high and p.Y at 900, the bottom would be at
      // 1292, so p.Y becomes 1040 - 390 - 2 = 648.
      if (p.Y + dialog->Height() + 2 > work.Bottom) p.Y = work.Bottom - dialog->Height() - 2;
      // At the right edge the dialog is pushed back to fit, but for a toolbar docked on the right
      // it goes to the toolbar's left side so as not to cover it.
      if (p.X + dialog->Width() > work.Right)
        p.X = FAdvToolBar->Position() == daRight ? FAdvToolBar->ClientToScreen(TPoint{0, 0}).X - dialog->Width()
                                                 : work.Right - dialog->Width();
    }
    bool canShow = true;
    // Runs once the position is known and before it is used. canShow starts as true, so the dialog
    // appears when no handler is set.
    if (OnCanShow) OnCanShow(this, p.X, p.Y, canShow);
    if (canShow) {
      dialog->SetBounds(p.X, p.Y, dialog->Width(), dialog->Height());
      if (OnBeforeDisplay) OnBeforeDisplay(this);
      const TModalResult r = dialog->ShowModal();
      if (r == mrOk) {
        // The dialog has already saved its items by now; they are loaded into the toolbar only if
        // something was changed. Cancel matches neither branch and leaves the toolbar as it was.
        if (dialog->Modified()) {
          LoadCustomizedItems();
          if (OnAfterPost) OnAfterPost(this);
        }
      } else if (r == mrCustomizerReset) {
        ResetToInitialItems();
      }
    }
  } catch (...) {
    // The event handlers and the loading may throw, and the dialog must not outlive this call then
    // either.
    FreeObject(dialog);
    throw;
  }
  FreeObject(dialog);
}
