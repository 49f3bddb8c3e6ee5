#pragma once
// The program's own file dialog for drawings, for opening and for saving
// under a new name: places (documents, desktop, drawings), the chain of
// folders down to the shown one, the file list with renaming in place, the
// drive list (the mounted volumes) and the thumbnail of the selected drawing.
#include <memory>
#include <utility>
#include <vector>

#include "app/Preview.h"
#include "classlib/Buttons.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileCtrl.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TDrawSetup;

// The marker DisplayedDir holds while the drive list is shown.
inline const String DriveListMarker = u"@/";
// The filter the dialog has for drawings.
inline const String DrawingFilter = u"Kestrane drawings (*.dw1)|*.dw1|All files (*.*)|*.*";

namespace platform {
struct DialogRequest;
struct DialogReply;
}  // namespace platform

class TFOpenDialog : public TForm {
  KESTRANE_CLASS(TFOpenDialog, TForm)
public:
  explicit TFOpenDialog(TComponent* AOwner) : TForm(AOwner) {}
  ~TFOpenDialog() override;

  // Shows the window modally; true when it closed with OK.
  bool Execute();
  // Answers a file dialog request of the window system's kind with this
  // dialog (its title, filter, extension and overwrite question); the
  // other fields are the drawing dialog's.
  bool Ask(const platform::DialogRequest& Request, platform::DialogReply& Reply);

  String InitialDir;
  String FileName;
  String DisplayedDir;
  String KresbyDir;
  String DesktopDir;
  String DocsDir;
  // The drive list: each root with "1" when listed, "0" when not.
  std::vector<std::pair<String, String>> a;
  bool editing = false;
  bool SaveDialog = false;
  // What the dialog is for: the title (empty: the language file's), the
  // filter, the extension a saved name gets and an opened file must have,
  // and whether saving over a file asks first. A drawing's by default.
  String Title;
  String Filter = DrawingFilter;
  String DefaultExt = u"dw1";
  bool OverwritePrompt = false;
  std::unique_ptr<TPreview> Preview;
  // Set by the main window: the shared drawing options (thumbnail colours)
  // and the language folder.
  TDrawSetup* Setup = nullptr;
  String LanguagePath;
  // The last failed rename's message (also shown in the status bar).
  String LastError;

  TListView* lv1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TComboBox* cbFolders = nullptr;
  TListView* Folders = nullptr;
  TEdit* FileNameEdt = nullptr;
  TFilterComboBox* FilterComboBox1 = nullptr;
  TAdvGlowButton* OKBtn = nullptr;
  TAdvGlowButton* StornoBtn = nullptr;
  TSpeedButton* SpeedButton3 = nullptr;
  TSpeedButton* SpeedButton4 = nullptr;
  TSpeedButton* SpeedButton5 = nullptr;
  TSpeedButton* SpeedButton6 = nullptr;
  TImage* PreviewImage = nullptr;
  TBevel* Bevel1 = nullptr;
  TImageList* SmallFileImages = nullptr;
  TImageList* LargeFileImages = nullptr;
  TStatusBar* StatusBar1 = nullptr;

  void FormCreate();
  void FormShow();
  void FormKeyPress(Char& Key);
  void OKBtnClick();
  void StornoBtnClick();
  void lv1Click();
  void cbFoldersChange();
  void cbFoldersDrawItem(Integer Index, TRect Rect, bool Selected);
  void FilterComboBox1Change();
  void FileNameEdtKeyPress(Char& Key);
  void FoldersClick();
  void FoldersSelectItem(TListItem* Item, bool Selected);
  void FoldersDblClick();
  void FoldersKeyPress(Char& Key);  // Enter: as a double click
  void FoldersKeyUp(Word& Key);
  void FoldersEditing(TListItem* Item, bool& AllowEdit);
  // Renames the item's file or folder to S; a failed rename is reported and
  // the item keeps its old name (S is set back).
  void FoldersEdited(TListItem* Item, String& S);
  Integer FoldersCompare(TListItem* Item1, TListItem* Item2);
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();

  void DisplayDir(String DirToSearch, const String& mask, bool Display = true);
  void GetDrives();
  void ProberCombo();
  Integer GetRealIndexInA(Integer idx) const;
  String Mask() const { return FilterComboBox1->Mask(); }
  bool DriveListShown() const { return DisplayedDir == DriveListMarker; }
  // The extension with its dot (".dw1"); empty without one.
  String OwnExt() const { return DefaultExt.empty() ? String() : u"." + DefaultExt; }

protected:
  void CreateComponents() override;
};

// The image index of the last folder listed.
extern Integer FolderIconIndex;
extern TFOpenDialog* FOpenDialog;
