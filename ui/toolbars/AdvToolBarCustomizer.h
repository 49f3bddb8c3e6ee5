#pragma once
// The toolbar customizer: keeps a toolbar's initial item list and the user's
// customized list in two sections of one ini file, applies the customized
// list when the toolbar has loaded and returns to the initial list on reset.
#include <memory>
#include <vector>

#include "classlib/Components.h"
#include "ui/toolbars/AdvToolBar.h"

class TBasicAction;
class TCustomImageList;
class TAdvToolBarCustomizer;

// One command the user may put on the toolbar.
class TATBCommand {
public:
  const String& Caption() const { return FCaption; }
  // Blanks become "_" (the caption names glow buttons made from it).
  void SetCaption(const String& Value);
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value) { FItemIndex = Value; }
  TBasicAction* Action() const { return FAction; }
  // An action with a caption gives the command its caption.
  void SetAction(TBasicAction* Value);
  void Assign(const TATBCommand& Source);
  TNotifyEvent OnExecute;

private:
  String FCaption;
  Integer FItemIndex = -1;
  TBasicAction* FAction = nullptr;
};

class TATBCommands {
public:
  explicit TATBCommands(TAdvToolBarCustomizer* AOwner) : FOwner(AOwner) {}
  TAdvToolBarCustomizer* Owner() const { return FOwner; }
  Integer Count() const { return Integer(FItems.size()); }
  TATBCommand* Add();
  TATBCommand* Insert(Integer Index);
  TATBCommand* GetItem(Integer Index) const;
  void Clear() { FItems.clear(); }

private:
  TAdvToolBarCustomizer* FOwner;
  std::vector<std::unique_ptr<TATBCommand>> FItems;
};

#define KS_CUSTOMIZER_FLAG(Name, Initial)            \
public:                                              \
  bool Name() const { return F##Name; }              \
  void Set##Name(bool Value) {                       \
    if (F##Name == Value) return;                    \
    F##Name = Value;                                 \
    if (OnChange) OnChange(this);                    \
  }                                                  \
                                                     \
private:                                             \
  bool F##Name = Initial;

// Which properties of an item the customization covers.
class TButtonProperties : public TPersistent {
  KESTRANE_CLASS(TButtonProperties, TPersistent)
  KS_CUSTOMIZER_FLAG(Caption, true)
  KS_CUSTOMIZER_FLAG(ShowCaption, true)
  KS_CUSTOMIZER_FLAG(Visible, false)
  KS_CUSTOMIZER_FLAG(Hint, true)
  KS_CUSTOMIZER_FLAG(Glyph, true)
public:
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;
};

// Which editing actions the dialog offers.
class TCustomizedOptions : public TPersistent {
  KESTRANE_CLASS(TCustomizedOptions, TPersistent)
  KS_CUSTOMIZER_FLAG(AddButton, true)
  KS_CUSTOMIZER_FLAG(ReOrder, true)
  KS_CUSTOMIZER_FLAG(Delete, true)
  KS_CUSTOMIZER_FLAG(DeleteAll, false)
  KS_CUSTOMIZER_FLAG(AddSeparator, true)
  KS_CUSTOMIZER_FLAG(AddGlowButton, true)
  KS_CUSTOMIZER_FLAG(EditButton, true)
public:
  void Assign(const TPersistent* Source) override;
  TNotifyEvent OnChange;
};

// The switches of the dialogs that decide which customized keys exist.
class TDialogSettings : public TPersistent {
  KESTRANE_CLASS(TDialogSettings, TPersistent)
  KS_CUSTOMIZER_FLAG(EditCaption, true)
  KS_CUSTOMIZER_FLAG(LargeIcon, false)
  KS_CUSTOMIZER_FLAG(EditGlyphPosition, true)
  KS_CUSTOMIZER_FLAG(EditGlyph, true)
  KS_CUSTOMIZER_FLAG(EditGlyphVisible, true)
public:
  void Assign(const TPersistent* Source) override;
#define KS_DIALOG_TEXTS(X)                                                                                  \
  X(UpHint, u"Move Up") X(ButtonEditCaptionLabel, u"Caption") X(TopHint, u"Move to Top")                      \
  X(ButtonEditIconLabel, u"Icon") X(ToolBarLabel, u"ToolBar Items:") X(DeleteHint, u"Delete Item")             \
  X(EditHint, u"Edit Item") X(CaptionLabel, u"Caption") X(GlyphPosLabel, u"Glyph Position")                    \
  X(CommandLabel, u"Commands") X(ButtonEditVisibleCheck, u"Visible") X(ButtonEditCaptionCheck, u"Show Caption") \
  X(ButtonEditHintLabel, u"Hint") X(AddHint, u"Add Item") X(AddSeparatorHint, u"Add Separator")                \
  X(DeleteAllHint, u"Delete All") X(BottomHint, u"Move to Bottom") X(DownHint, u"Move Down")                   \
  X(Caption, u"Customizer") X(LargeIconCheck, u"Large Icon") X(ButtonEditCaption, u"Customize Button")         \
  X(ResetButtonCaption, u"&Reset") X(OKButtonCaption, u"&Ok") X(CancelButtonCaption, u"&Cancel")               \
  X(CancelButtonHint, u"") X(ResetButtonHint, u"") X(AddGlowButtonHint, u"Insert GlowButton")                 \
  X(GlyphPositionBottomCaption, u"Bottom") X(GlyphPositionLeftCaption, u"Left")                                \
  X(GlyphPositionTopCaption, u"Top") X(GlyphPositionRightCaption, u"Right") X(OKButtonHint, u"")               \
  X(GlyphEditNoneIconCaption, u"None")
#define KS_DIALOG_TEXT_ACCESS(Name, Initial)                   \
  const String& Name() const { return F##Name; }              \
  void Set##Name(const String& Value) { F##Name = Value; }
#define KS_DIALOG_TEXT_FIELD(Name, Initial) String F##Name = Initial;
  KS_DIALOG_TEXTS(KS_DIALOG_TEXT_ACCESS)
  // The first word of the option popup's entry; Assign does not copy it.
  const String& Customize() const { return FCustomize; }
  void SetCustomize(const String& Value) { FCustomize = Value; }
  TNotifyEvent OnChange;

private:
  KS_DIALOG_TEXTS(KS_DIALOG_TEXT_FIELD)
  String FCustomize = u"Customize";
};
#undef KS_DIALOG_TEXT_ACCESS
#undef KS_DIALOG_TEXT_FIELD

#undef KS_CUSTOMIZER_FLAG

// One entry of the dialog's toolbar item list.
struct TATBItemProp {
  TControl* ATBItem = nullptr;  // the existing control, nullptr for an inserted entry
  bool CustomizerCreated = false;
  bool IsSeparator = false;
  bool IsATBButton = false;
  Integer ImageIndex = -1;
  String Caption;  // for an inserted separator its component name
  bool ShowCaption = false;
  String Hint;
  bool Visible = true;
  Integer CommandID = -1;
  bool ForceImageIndex = false;
  bool IsGlowButton = false;
  String Text;  // the entry's text in the list

  // The entry the Insert command makes for command CommandID. IconIndex is the
  // icon list's selection: 0 .. ImageCount-1 an image, ImageCount "None",
  // stored as -1 (no image), as the edit dialog stores it.
  static TATBItemProp ForCommand(const TATBCommand& Command, Integer CommandID, Integer IconIndex,
                                 Integer ImageCount, bool GlowButton);
};

using TCustomizerCanShowEvent = std::function<void(TObject* Sender, Integer& X, Integer& Y, bool& CanShow)>;

class TAdvToolBarCustomizer : public TComponent {
  KESTRANE_CLASS(TAdvToolBarCustomizer, TComponent)
public:
  explicit TAdvToolBarCustomizer(TComponent* AOwner);
  ~TAdvToolBarCustomizer() override;
  void BeforeDestruction() override;

  TAdvCustomToolBar* AdvToolBar() const { return FAdvToolBar; }
  void SetAdvToolBar(TAdvCustomToolBar* Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TATBCommands* Commands() const { return FCommands.get(); }
  bool EnablePersistence() const { return FEnablePersistence; }
  void SetEnablePersistence(bool Value) { FEnablePersistence = Value; }
  const String& FileName() const { return FFileName; }
  // A new non-empty name makes the toolbar's present state that file's
  // initial state and applies the file's customization.
  void SetFileName(const String& Value);
  TButtonProperties* ButtonProperties() const { return FButtonProperties.get(); }
  TDialogSettings* DialogSettings() const { return FDialogSettings.get(); }
  TCustomizedOptions* Options() const { return FOptions.get(); }
  TNotifyEvent OnBeforeDisplay;
  TNotifyEvent OnAfterPost;
  TCustomizerCanShowEvent OnCanShow;

  // The customizer dialog, modal; OK applies a modified list, Reset returns
  // to the initial items.
  virtual void ShowCustomizerDialog();
  void Show() { ShowCustomizerDialog(); }
  // Writes the toolbar's present items as the initial section ("<Name>Org").
  virtual void SaveInitialItems();
  // Applies the customized section ("<Name>"). Entries that cannot be
  // applied (bad or taken names, unknown classes) are skipped; it never
  // raises out of a toolbar's loading.
  virtual void LoadCustomizedItems();
  // Back to the initial items; the customized section is emptied.
  virtual void ResetToInitialItems();
  // The dialog's writer: the customized section from the entries, written at once.
  void SaveCustomizedItems(const std::vector<TATBItemProp>& Items, const String* Caption, const Integer* GlyphPosition,
                           const bool* LargeIcon);

  // Controls the customization took off the toolbar (alive, without parent).
  Integer DeletedItemCount() const { return FDeleteItems.Count(); }
  TControl* DeletedItem(Integer Index) const { return static_cast<TControl*>(FDeleteItems.GetItemsEx(Index)); }
  bool IsCustomizerCreated(const TControl* C) const { return FCreated.IndexOf(C) >= 0; }
  // The class key of a control: "ADVTOOLBARBUTTON", "ADVTOOLBARSEPARATOR",
  // "ADVCUSTOMGLOWBUTTON" or "-1".
  static String ClassKeyOf(const TControl* C);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool CanUseFile() const;
  TControl* FindItem(const String& Name) const;
  bool CanNameNewItem(const String& Name) const;
  TControl* MakeItem(const String& ClassKey, const String& Name, Integer CommandID);
  void ApplyOrder(const std::vector<TControl*>& Work, Integer GlyphPosition, bool ApplyGlyph);
  void TakeOff(TControl* C);
  void ApplyImages(bool Large);

  bool FEnablePersistence = true;
  String FFileName = u".\\untitled.ini";
  TAdvCustomToolBar* FAdvToolBar = nullptr;
  std::unique_ptr<TATBCommands> FCommands;
  std::unique_ptr<TButtonProperties> FButtonProperties;
  TCustomImageList* FLargeImages = nullptr;
  std::unique_ptr<TCustomizedOptions> FOptions;
  TCustomImageList* FSmallImages = nullptr;
  std::unique_ptr<TDialogSettings> FDialogSettings;
  TDbgList FDeleteItems;
  TDbgList FCreated;  // controls this customizer made
};
