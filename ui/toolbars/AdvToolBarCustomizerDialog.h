#pragma once
// The customizer dialog: the toolbar's items as an editable list beside the
// offered commands. Nothing on the toolbar changes while it is open; OK
// writes the customized section and the customizer applies it.
#include <memory>
#include <vector>

#include "classlib/Buttons.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/toolbars/AdvToolBarCustomizer.h"

// The dialog's third way out: back to the initial items.
constexpr TModalResult mrCustomizerReset = 100;

// The edit dialog of one entry: caption, hint, icon, visible, show caption.
class TCusBtnForm : public TForm {
  KESTRANE_CLASS(TCusBtnForm, TForm)
public:
  explicit TCusBtnForm(TComponent* AOwner);
  TAdvToolBarCustomizer* FToolBarCustomizer = nullptr;
  TButton *BtnOk, *BtnCancel;
  TGroupBox* GroupBox1;
  TLabel *LblBtnCaption, *LblBtnHint, *LblGlyph;
  TCheckBox *ChkBtnVis, *ChkBtnShowCap;
  TEdit *EdtBtnHint, *EdtBtnCaption;
  TComboBox* CmBxGlyph;
  // The icon list's entries: image k of the toolbar's list, then "None".
  void CmBxGlyphDrawItem(TCanvas* C, Integer Index, const TRect& Rect);
};

class TCustomizerForm : public TForm {
  KESTRANE_CLASS(TCustomizerForm, TForm)
public:
  explicit TCustomizerForm(TComponent* AOwner);
  ~TCustomizerForm() override;

  TAdvToolBarCustomizer* FToolBarCustomizer = nullptr;
  bool Modified() const { return FModified; }

  void LoadComponents();
  void SetCaption(bool Value);
  void SetGlyphPosition(bool Value);
  // Buttons shown by the options, stacked without gaps.
  void ApplyOptions();
  void ArrangeOptions();
  void UpdateButtons();
  void MarkModified();
  void SaveCustomizedItems();

  // The item list (one entry per line of LstBxToolBarItems).
  Integer EntryCount() const { return Integer(FEntries.size()); }
  const TATBItemProp* Entry(Integer Index) const { return FEntries[size_t(Index)].Record.get(); }
  const String& EntryText(Integer Index) const { return FEntries[size_t(Index)].Text; }

  // Actions.
  void TopButtonClick();
  void UpButtonClick();
  void DownButtonClick();
  void BottomButtonClick();
  void AddButtonClick();
  void AddGlowButtonClick();
  void SeparatorButtonClick();
  void DeleteButtonClick();
  // Asks first unless Confirm is given; any answer but No clears.
  void ClearButtonClick(bool Confirm = true);
  void LstBxCommandClick();
  void OkBitBtnClick();
  // The edit dialog for the selected entry: filled, run modally, applied on OK.
  void BtnEditClick();
  // Fills the edit dialog from the selected entry; false when it has no record.
  bool PrepareEditDialog(TCusBtnForm* Edit);
  // What OK of the edit dialog does to the selected entry.
  void ApplyEditDialog(TCusBtnForm* Edit);

  // Owner drawing: an entry of the item list with its image, and an entry
  // of the icon list (image k of the toolbar's list, then "None").
  void LstBxToolBarItemsDrawItem(TCanvas* C, Integer Index, const TRect& Rect);
  void CmBxIconDrawItem(TCanvas* C, Integer Index, const TRect& Rect);
  // Drag and drop into the item list: from itself (moves the selected
  // entry to the one under the point) or from the command list (inserts
  // the selected command).
  bool LstBxToolBarItemsDragOver(TObject* Source) const;
  void LstBxToolBarItemsDragDrop(TObject* Source, Integer X, Integer Y);

  TButton *BtnOk, *BtnCancel, *BtnReset;
  TGroupBox *GroupBox1, *GroupBox2;
  TEdit* EdtCaption;
  TLabel *LblCaption, *LblGlphPos, *LblCommands, *LblToolbarItems;
  TComboBox *CmBxGlphPos, *CmBxIcon;
  TCheckBox* ChkLargeIcon;
  TSpeedButton *TopButton, *UpButton, *DownButton, *BottomButton, *AddButton, *SeparatorButton, *DeleteButton,
      *ClearButton, *BtnEdit, *AddGlowButton;
  TListBox *LstBxCommand, *LstBxToolBarItems;

private:
  struct TEntry {
    String Text;
    std::unique_ptr<TATBItemProp> Record;
  };
  void RefreshList(Integer Selected);
  Integer Selected() const { return LstBxToolBarItems->ItemIndex(); }
  void InsertEntry(TEntry Entry);
  void InsertCommand(bool Glow);
  Integer ImageCount() const;
  std::vector<TEntry> FEntries;
  bool FModified = false;
  bool FLoading = true;
  bool FCanEditBtn = false;
};
