/*
 * Lets the user browse folders and choose a file to open or a name to save under. FormShow picks
 * the starting folder and DisplayDir fills the file list and the folder box; selecting, typing or
 * renaming then updates FileName, and OKBtnClick decides whether the dialog may close with mrOk.
 * DisplayedDir is the shared state: a folder path ending in '/', or DriveListMarker while
 * GetDrives shows the mounted volumes, so methods ask DriveListShown before they join a name to
 * it. SaveDialog switches the rules for names. Execute and Ask are the two ways in, and Execute
 * can also be answered by a script without showing a window.
 */
#include "app/FOpenDialog.h"

#include <cstdlib>

#include "classlib/Collate.h"
#include "classlib/DateTime.h"
#include "classlib/FileSys.h"
#include "classlib/Registry.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/TextNum.h"
#include "drawing/DrawSetup.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/ShellInfo.h"

Integer FolderIconIndex = siiFolder;
TFOpenDialog* FOpenDialog = nullptr;

namespace {

// An empty path becomes "/".
String WithSlash(const String& p) { return (!p.empty() && p.back() == u'/') ? p : p + u'/'; }

// The folder above a path with or without its final '/', with its final
// '/'; "/" for a path at the root.
String ParentOf(const String& path) {
  // "/home/user/" loses its last '/', the next one is found at index 5, and "/home/" is returned.
  // For "/home" the only '/' is at index 0, so the answer is "/".
  String p = path;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  const size_t at = p.rfind(u'/');
  if (at == String::npos || at == 0) return u"/";
  return p.substr(0, at + 1);
}

// The extension of a mask ("*.dw1" -> ".DW1"), upper-cased; empty for "*.*".
String MaskExt(const String& mask) {
  // An empty result means that the mask fixes no extension; callers then neither hide nor add one.
  const String ext = UpperCase(ExtractFileExt(mask));
  return ext == u".*" ? String() : ext;
}

// Returns the icon's index in the system image list. FillFromSystemList copies that list in order,
// so the index also fits SmallFileImages and LargeFileImages. The display name and type name are
// requested only when the caller passes somewhere to put them.
Integer IconOf(const String& path, bool small, String* display = nullptr, String* type = nullptr) {
  SHFILEINFO info;
  UINT flags = SHGFI_SYSICONINDEX | (small ? SHGFI_SMALLICON : 0);
  if (display) flags |= SHGFI_DISPLAYNAME;
  if (type) flags |= SHGFI_TYPENAME;
  SHGetFileInfo(path, 0, &info, flags);
  if (display) *display = info.szDisplayName;
  if (type) *type = info.szTypeName;
  return info.iIcon;
}

// The picture of a view button: large icons, a list, or rows with details.
enum TViewGlyph { vgIcons, vgList, vgReport };
// Draws the glyph in code on a 16 by 16 bitmap, so the view buttons need no picture files.
void SetViewGlyph(TSpeedButton* Button, TViewGlyph Kind) {
  TBitmap glyph;
  glyph.SetSize(16, 16);
  TCanvas* c = glyph.Canvas();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, 16, 16));
  const TColor ink = static_cast<TColor>(0x00804020);
  const auto box = [c, ink](Integer l, Integer t, Integer size) {
    c->Brush()->SetColor(ink);
    c->FillRect(Rect(l, t, l + size, t + size));
  };
  const auto line = [c, ink](Integer l, Integer r, Integer y) {
    c->Brush()->SetColor(ink);
    c->FillRect(Rect(l, y, r, y + 1));
  };
  switch (Kind) {
    case vgIcons:
      // Four squares of 5 pixels, covering 2 to 6 and 9 to 13 in both directions.
      for (Integer t : {2, 9})
        for (Integer l : {2, 9}) box(l, t, 5);
      break;
    case vgList:
      // Two columns of three entries, each a 2-pixel box with a 3-pixel dash beside it.
      for (Integer l : {1, 9})
        for (Integer t : {3, 7, 11}) {
          box(l, t, 2);
          line(l + 3, l + 6, t);
        }
      break;
    case vgReport:
      // A header line across the top, then four rows of a box and a long line.
      line(1, 15, 2);
      for (Integer t : {5, 8, 11, 14}) {
        box(1, t - 1, 2);
        line(4, 15, t);
      }
      break;
  }
  Button->SetCaption(String());
  Button->SetGlyph(&glyph);
}

void FillFromSystemList(TImageList* list, bool small) {
  HIMAGELIST sys = SystemImageList(small);
  // 16 by 16 stands in case the system list reports no size.
  int cx = 16, cy = 16;
  ImageList_GetIconSize(sys, &cx, &cy);
  list->SetWidth(cx);
  list->SetHeight(cy);
  // Copied from index 0 upwards without leaving one out: the indexes returned by IconOf must mean
  // the same icon here as in the system list.
  for (int i = 0; i < ImageList_GetImageCount(sys); ++i) {
    TBitmap b;
    b.SetSize(cx, cy);
    // Each icon is drawn on a fuchsia ground, the colour AddMasked then treats as transparent.
    b.Canvas()->Brush()->SetColor(clFuchsia);
    b.Canvas()->FillRect(Rect(0, 0, cx, cy));
    ImageList_Draw(sys, i, b.Canvas()->Handle(), 0, 0, ILD_TRANSPARENT);
    list->AddMasked(&b, clFuchsia);
  }
}

// No file is selected: the thumbnail shows none, also on the screen, which
// still holds the last use's picture while the dialog is hidden.
void BlankPreview(TFOpenDialog* d) { TPreview::Blank(d->PreviewImage, d->Setup ? d->Setup->ColorBackground : clWhite); }

}  // namespace

TFOpenDialog::~TFOpenDialog() {
  // Another instance may be the one the global names; then the pointer stays as it is.
  if (FOpenDialog == this) FOpenDialog = nullptr;
}

void TFOpenDialog::CreateComponents() {
  SetName(u"FOpenDialog");
  SetCaption(u"Open file ...");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(650);
  SetClientHeight(383);

  SmallFileImages = CreateObject<TImageList>(this);
  SmallFileImages->SetName(u"SmallFileImages");
  LargeFileImages = CreateObject<TImageList>(this);
  LargeFileImages->SetName(u"LargeFileImages");

  lv1 = CreateObject<TListView>(this);
  lv1->SetName(u"lv1");
  lv1->SetParent(this);
  lv1->SetBounds(6, 8, 86, 330);
  lv1->SetReadOnly(true);
  // The image index doubles as the identity of the place: 0 documents, 1 desktop, 2 drawings.
  // lv1Click goes by this number and not by the caption, so a new place must keep the order in
  // step with it.
  for (const char16_t* place : {u"Documents", u"Desktop", u"Drawings"}) {
    TListItem* it = lv1->Items()->Add();
    it->SetCaption(place);
    it->SetImageIndex(lv1->Items()->Count() - 1);
  }
  auto label = [this](const String& name, const String& caption, Integer l, Integer t, Integer w) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetBounds(l, t, w, 18);
    return x;
  };
  Label1 = label(u"Label1", u"Look in", 100, 12, 70);
  cbFolders = CreateObject<TComboBox>(this);
  cbFolders->SetName(u"cbFolders");
  cbFolders->SetParent(this);
  // The items are texts of the form "icon index|path", which would be unreadable as they stand;
  // cbFoldersDrawItem turns them into an indented icon and name.
  cbFolders->SetStyle(csOwnerDrawFixed);
  cbFolders->SetItemHeight(15);
  cbFolders->SetBounds(170, 8, 250, 22);
  auto speed = [this](const String& name, const String& caption, Integer l, const String& hint) {
    auto* x = CreateObject<TSpeedButton>(this);
    x->SetName(name);
    x->SetParent(this);
    x->SetCaption(caption);
    x->SetHint(hint);
    x->SetShowHint(true);
    x->SetBounds(l, 8, 24, 22);
    return x;
  };
  SpeedButton5 = speed(u"SpeedButton5", u"^", 424, u"Up");
  SpeedButton3 = speed(u"SpeedButton3", String(), 452, u"Icons");
  SpeedButton4 = speed(u"SpeedButton4", String(), 476, u"List");
  SpeedButton6 = speed(u"SpeedButton6", String(), 500, u"Report");
  SetViewGlyph(SpeedButton3, vgIcons);
  SetViewGlyph(SpeedButton4, vgList);
  SetViewGlyph(SpeedButton6, vgReport);
  // One group without AllowAllUp keeps exactly one view button down, and FormShow reads the
  // current view from that.
  for (TSpeedButton* b : {SpeedButton3, SpeedButton4, SpeedButton6}) {
    b->SetGroupIndex(1);
    b->SetAllowAllUp(false);
  }
  SpeedButton3->SetDown(true);

  Folders = CreateObject<TListView>(this);
  Folders->SetName(u"Folders");
  Folders->SetParent(this);
  Folders->SetBounds(100, 36, 340, 250);
  Folders->SetRowSelect(true);
  // Header clicks do not sort; the order comes from FoldersCompare.
  Folders->SetColumnClick(false);
  Folders->SetSmallImages(SmallFileImages);
  Folders->SetLargeImages(LargeFileImages);
  struct Col {
    const char16_t* caption;
    Integer width;
    bool right;
  } cols[] = {{u"Name", 150, false}, {u"Size (kB)", 60, true}, {u"Type", 120, false}, {u"Modified", 120, false}};
  for (const Col& c : cols) {
    TListColumn* col = Folders->Columns()->Add();
    col->SetCaption(c.caption);
    col->SetWidth(c.width);
    if (c.right) col->SetAlignment(taRightJustify);
  }
  Folders->Columns()->Items(0)->SetMinWidth(100);

  Label3 = label(u"Label3", u"File name:", 100, 296, 80);
  FileNameEdt = CreateObject<TEdit>(this);
  FileNameEdt->SetName(u"FileNameEdt");
  FileNameEdt->SetParent(this);
  FileNameEdt->SetBounds(180, 294, 260, 22);
  Label4 = label(u"Label4", u"Files of type:", 100, 324, 80);
  FilterComboBox1 = CreateObject<TFilterComboBox>(this);
  FilterComboBox1->SetName(u"FilterComboBox1");
  FilterComboBox1->SetParent(this);
  FilterComboBox1->SetBounds(180, 322, 260, 22);
  FilterComboBox1->SetFilter(DrawingFilter);

  OKBtn = CreateObject<TAdvGlowButton>(this);
  OKBtn->SetName(u"OKBtn");
  OKBtn->SetParent(this);
  OKBtn->SetCaption(u"&Open");
  OKBtn->SetBounds(450, 292, 90, 26);
  StornoBtn = CreateObject<TAdvGlowButton>(this);
  StornoBtn->SetName(u"StornoBtn");
  StornoBtn->SetParent(this);
  StornoBtn->SetCaption(u"Cancel");
  StornoBtn->SetBounds(450, 320, 90, 26);

  // The thumbnail stands a little inside its frame, and the frame clear of
  // the buttons below it.
  Label2 = label(u"Label2", u"Preview", 452, 31, 100);
  Bevel1 = CreateObject<TBevel>(this);
  Bevel1->SetName(u"Bevel1");
  Bevel1->SetParent(this);
  Bevel1->SetBounds(448, 48, 197, 242);
  PreviewImage = CreateObject<TImage>(this);
  PreviewImage->SetName(u"PreviewImage");
  PreviewImage->SetParent(this);
  PreviewImage->SetBounds(452, 52, 189, 234);
  StatusBar1 = CreateObject<TStatusBar>(this);
  StatusBar1->SetName(u"StatusBar1");
  StatusBar1->SetParent(this);
  StatusBar1->SetSimplePanel(true);

  // The handlers are attached after the controls exist and the lists have their first items.
  // Earlier, filling lv1 or setting the filter could have started DisplayDir on controls that were
  // still null.
  lv1->OnChange = [this](TObject*, TListItem*, TItemChange) { lv1Click(); };
  cbFolders->OnChange = [this](TObject*) { cbFoldersChange(); };
  cbFolders->OnDrawItem = [this](TWinControl*, Integer i, TRect r, TOwnerDrawState st) {
    cbFoldersDrawItem(i, r, st.Contains(odSelected));
  };
  FilterComboBox1->OnChange = [this](TObject*) { FilterComboBox1Change(); };
  FileNameEdt->OnKeyPress = [this](TObject*, Char& k) { FileNameEdtKeyPress(k); };
  Folders->OnSelectItem = [this](TObject*, TListItem* it, bool sel) { FoldersSelectItem(it, sel); };
  Folders->OnDblClick = [this](TObject*) { FoldersDblClick(); };
  Folders->OnKeyPress = [this](TObject*, Char& k) { FoldersKeyPress(k); };
  Folders->OnKeyUp = [this](TObject*, Word& k, TShiftState) { FoldersKeyUp(k); };
  Folders->OnEditing = [this](TObject*, TListItem* it, bool& allow) { FoldersEditing(it, allow); };
  Folders->OnEdited = [this](TObject*, TListItem* it, String& s) { FoldersEdited(it, s); };
  Folders->OnCompare = [this](TObject*, TListItem* a1, TListItem* a2, Integer, Integer& c) {
    c = FoldersCompare(a1, a2);
  };
  OKBtn->OnClick = [this](TObject*) { OKBtnClick(); };
  StornoBtn->OnClick = [this](TObject*) { StornoBtnClick(); };
  SpeedButton3->OnClick = [this](TObject*) { SpeedButton3Click(); };
  SpeedButton4->OnClick = [this](TObject*) { SpeedButton4Click(); };
  SpeedButton5->OnClick = [this](TObject*) { SpeedButton5Click(); };
  SpeedButton6->OnClick = [this](TObject*) { SpeedButton6Click(); };
  OnKeyPress = [this](TObject*, Char& k) { FormKeyPress(k); };
  OnShow = [this](TObject*) { FormShow(); };
  // Fills the image lists once, before the first folder is shown.
  FormCreate();
}

void TFOpenDialog::FormCreate() {
  FillFromSystemList(LargeFileImages, false);
  FillFromSystemList(SmallFileImages, true);
}

bool TFOpenDialog::Execute() {
  // A dialog script answers this dialog as it answers the common ones, so
  // that no test waits on a window; the answer takes the dialog's own rules.
  platform::DialogScript script = platform::SetDialogScript(nullptr);
  // SetDialogScript hands back the previous script, so the current one is read by swapping in null
  // and is put back at once.
  platform::SetDialogScript(script);
  if (!script) return ShowModal() == mrOk;
  platform::DialogRequest rq;
  rq.kind = SaveDialog ? platform::dkSaveFile : platform::dkOpenFile;
  rq.initialDir = InitialDir.empty() ? KresbyDir : InitialDir;
  rq.fileName = FileName;
  rq.title = Title;
  rq.filter = Filter;
  rq.defaultExt = DefaultExt;
  platform::DialogReply reply;
  if (!script(rq, reply) || reply.files.empty()) return false;
  const String chosen = reply.files.front();
  // The window is not shown on this path and FormShow does not run, so the folder that OKBtnClick
  // works with is set here.
  DisplayedDir = ExtractFilePath(chosen);
  if (SaveDialog) {
    FileNameEdt->SetText(chosen);
    // Cleared first, because OKBtnClick leaves the result alone when it refuses; an mrOk from an
    // earlier use would otherwise pass for a new one.
    SetModalResult(mrNone);
    OKBtnClick();
    return ModalResult() == mrOk;
  }
  FileName = chosen;
  SetModalResult(mrNone);
  OKBtnClick();
  return ModalResult() == mrOk;
}

// Takes over the request as the dialog's own settings, shows it, and fills Reply only on OK; after
// Cancel the caller's Reply is untouched.
bool TFOpenDialog::Ask(const platform::DialogRequest& Request, platform::DialogReply& Reply) {
  SaveDialog = Request.kind == platform::dkSaveFile;
  Title = Request.title;
  Filter = Request.filter.empty() ? String(u"All files (*.*)|*.*") : Request.filter;
  // Leading '*' and '.' are stripped next, so "*.dw1" and ".dw1" both become "dw1", the bare form
  // OKBtnClick compares.
  DefaultExt = Request.defaultExt;
  while (!DefaultExt.empty() && (DefaultExt.front() == u'*' || DefaultExt.front() == u'.')) DefaultExt.erase(0, 1);
  OverwritePrompt = Request.overwritePrompt;
  InitialDir = Request.initialDir;
  // A bare name is one in the starting folder.
  FileName = Request.fileName;
  // "part.dw1" with the starting folder "/work" becomes "/work/part.dw1". FormShow takes the
  // folder from FileName, and a bare name has none, which would lead to the root.
  if (!FileName.empty() && FileName.front() != u'/' && !InitialDir.empty())
    FileName = IncludeTrailingPathDelimiter(InitialDir) + FileName;
  if (ShowModal() != mrOk) return false;
  Reply.files = {FileName};
  return true;
}

void TFOpenDialog::FormShow() {
  // The dialog comes back where it was last dragged, but whole on the
  // screen: dragged partly off it, its buttons could not be reached.
  if (Screen) {
    const TRect work = Screen->WorkAreaRect();
    // With a work area from 0 to 1920 and a dialog 660 wide, a left edge of 1500 moves to 1260.
    // The outer max decides for a dialog larger than the work area: its top left corner stays in
    // reach.
    const Integer left = std::max<Integer>(work.Left, std::min<Integer>(Left(), work.Right - Width()));
    const Integer top = std::max<Integer>(work.Top, std::min<Integer>(Top(), work.Bottom - Height()));
    if (left != Left() || top != Top()) SetBounds(left, top, Width(), Height());
  }
  if (!LanguagePath.empty())
    ImportFormTexts(this, LanguagePath + (SaveDialog ? String(u"FSaveDialog") : Name()) + u".frm");
  if (!Title.empty()) SetCaption(Title);
  // An unchanged filter is not set again, which leaves the mask picked last time alone.
  if (FilterComboBox1->Filter() != Filter) FilterComboBox1->SetFilter(Filter);
  DisplayedDir = InitialDir.empty() ? KresbyDir : InitialDir;
  TRegistry reg;
  if (reg.OpenKey(u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", true)) {
    DesktopDir = reg.ReadString(u"Desktop");
    DocsDir = reg.ReadString(u"Personal");
  }
  // The folder of an offered file comes before InitialDir and KresbyDir.
  if (!FileName.empty()) DisplayedDir = ExtractFilePath(FileName);
  // DisplayDir empties the name field, so the offered name has to be filled in after it.
  DisplayDir(DisplayedDir, Mask());
  if (!FileName.empty()) {
    const String name = ExtractFileName(FileName);
    const String ext = ExtractFileExt(name);
    // With the mask "*.dw1", "part.DW1" is offered as "part", while "part.dxf" keeps its extension
    // because the mask would not supply it.
    FileNameEdt->SetText(!ext.empty() && UpperCase(ext) == MaskExt(Mask()) ? name.substr(0, name.size() - ext.size())
                                                                             : name);
  }
  // Applies the view of the button that is down, so the choice made in an earlier use of the
  // dialog holds.
  if (SpeedButton3->Down()) SpeedButton3Click();
  if (SpeedButton4->Down()) SpeedButton4Click();
  if (SpeedButton6->Down()) SpeedButton6Click();
  BlankPreview(this);
  SetActiveControl(FileNameEdt);
  // Typing replaces the offered name.
  FileNameEdt->SelectAll();
}

// Shows a folder in two passes, subfolders first and then the files that fit the mask, so the mask
// never hides a folder. It also rebuilds the folder box and empties the name field and the
// thumbnail. List items fetched before the call are gone after it.
void TFOpenDialog::DisplayDir(String DirToSearch, const String& mask, bool) {
  Folders->Items()->BeginUpdate();
  Folders->Items()->Clear();
  cbFolders->Items()->Clear();
  editing = false;
  if (DirToSearch.empty()) DirToSearch = u"/";
  // From here on names can be appended to DisplayedDir directly, as the other methods do.
  DisplayedDir = WithSlash(DirToSearch);
  TSearchRec f;
  // Folders: by their directory attribute alone; hidden ones stay out.
  if (FindFirst(DisplayedDir + u"*", faDirectory, f) == 0) {
    do {
      // The attribute is tested again because a search for faDirectory also returns ordinary
      // files.
      if (f.Name == u"." || f.Name == u".." || !(f.Attr & faDirectory) || (f.Attr & faHidden)) continue;
      const String path = DisplayedDir + f.Name;
      String display;
      const Integer icon = IconOf(path, true, &display);
      TListItem* it = Folders->Items()->Add();
      it->SetCaption(f.Name);
      // The texts follow the columns size, type and modified; a folder gets empty ones so that
      // "Folder" lands under the type.
      it->SubItems()->Add(String());
      it->SubItems()->Add(u"Folder");
      it->SubItems()->Add(String());
      it->SetImageIndex(icon);
      // Remembered because FoldersCompare recognises folders by this icon, and ProberCombo uses it
      // when a folder has no subfolders.
      FolderIconIndex = icon;
      // Stored without a final '/', the form ProberCombo works on.
      cbFolders->Items()->Add(IntToStr(icon) + u"|" + path);
    } while (FindNext(f) == 0);
  }
  FindClose(f);
  if (FindFirst(DisplayedDir + mask, faReadOnly | faHidden | faArchive, f) == 0) {
    do {
      // System files stay out, while hidden and read-only ones are listed.
      if (f.Name == u"." || f.Name == u".." || (f.Attr & (faDirectory | faSysFile))) continue;
      const String path = DisplayedDir + f.Name;
      String type;
      const Integer icon = IconOf(path, true, nullptr, &type);
      const String ext = UpperCase(ExtractFileExt(f.Name));
      if (type.empty() && ext == u".DW1") type = u"Kestrane";
      // A type the system does not name is named after its extension, as
      // the file managers do ("DXF file").
      if (type.empty() && ext.size() > 1) type = FormatMessageOr(73, u"%s file", {ext.substr(1)});
      TDateTime when = 0;
      FileGetDateTime(path, when);
      TListItem* it = Folders->Items()->Add();
      it->SetCaption(f.Name);
      // Whole kilobytes, rounded down: a file of 1023 bytes shows 0 and one of 2047 shows 1.
      it->SubItems()->Add(IntToStr(f.Size / 1024));
      it->SubItems()->Add(type);
      it->SubItems()->Add(FormatDateTime(u"c", when));
      it->SetImageIndex(icon);
    } while (FindNext(f) == 0);
  }
  FindClose(f);
  // GetDrives makes the list read-only; in a folder renaming is possible again.
  Folders->SetReadOnly(false);
  Folders->Items()->EndUpdate();
  // Sorted once, after both passes, with FoldersCompare putting folders before files.
  Folders->AlphaSort();
  ProberCombo();
  FileNameEdt->SetText(String());
  // Needs the parents ProberCombo has just put in front. "/home/user/" has three '/', giving index
  // 2 in "/", "/home", "/home/user"; the root has one and gives 0. The subfolders follow behind.
  cbFolders->SetItemIndex(StrCountChar(u"/", DisplayedDir) - 1);
  BlankPreview(this);
}

// Turns the folder box, which so far holds just the subfolders, into the whole path from the root
// down to them.
void TFOpenDialog::ProberCombo() {
  TStrings* items = cbFolders->Items();
  // Without subfolders there is no entry to climb from, so the shown folder itself is the start.
  if (items->Count() == 0) {
    String self = DisplayedDir.size() > 1 ? DisplayedDir.substr(0, DisplayedDir.size() - 1) : String(u"/");
    items->Add(IntToStr(FolderIconIndex) + u"|" + self);
  }
  // Every folder above, up to the root, goes in front.
  for (;;) {
    // Entry 0 is read afresh each round: the parent just inserted becomes the next one to climb
    // from. From "/home/user/a" this adds "/home/user", "/home" and "/", and the root ends the
    // loop.
    const String entry = items->Strings(0);
    const String path = StrSecondBarField(entry);
    if (path == u"/" || path.empty()) break;
    String parent = ParentOf(path);
    if (parent.size() > 1) parent.pop_back();
    // A parent takes over the icon of the entry below it.
    items->Insert(0, StrBeforeFirstBar(entry) + u"|" + parent);
  }
}

void TFOpenDialog::cbFoldersDrawItem(Integer Index, TRect R, bool Selected) {
  // The face of the box with no entry chosen (the drive list) is drawn
  // with index -1: nothing to draw there.
  if (Index < 0 || Index >= cbFolders->Items()->Count()) return;
  TCanvas* c = cbFolders->Canvas();
  const String entry = cbFolders->Items()->Strings(Index);
  const String path = StrSecondBarField(entry);
  // Ten pixels for each level: "/" starts at 1, "/home" at 11 and "/home/user" at 21.
  const Integer indent = path == u"/" ? 1 : 10 * StrCountChar(u"/", path) + 1;
  String shown = path;
  // Drive entries may end in '/', and the last part of such a path would be empty.
  if (path.size() > 1) shown = ExtractFileName(path.back() == u'/' ? path.substr(0, path.size() - 1) : path);
  if (Selected) c->FillRect(R);
  SmallFileImages->Draw(c, R.Left + indent, R.Top, StrToIntDef(StrBeforeFirstBar(entry), 0));
  // A clear brush keeps the text from painting its own ground over the selection bar; it is set
  // back to solid for the next fill.
  c->Brush()->SetStyle(bsClear);
  c->TextOut(R.Left + indent + 20, R.Top, shown);
  c->Brush()->SetStyle(bsSolid);
}

void TFOpenDialog::cbFoldersChange() {
  const Integer i = cbFolders->ItemIndex();
  if (i < 0) return;
  // Works for drive entries as well: WithSlash adds the '/' that folder entries lack and leaves
  // one that is there.
  DisplayDir(WithSlash(StrSecondBarField(cbFolders->Items()->Strings(i))), Mask());
}

// Shows the mounted volumes in place of a folder and switches the dialog into the drive list
// state.
void TFOpenDialog::GetDrives() {
  Folders->Items()->BeginUpdate();
  Folders->Items()->Clear();
  editing = false;
  a.clear();
  // The mounted volumes: the root, the home folder, then the other mounts
  // (removable media among them).
  std::vector<String> roots = GetLogicalDriveList();
  String h;
  if (const char* home = std::getenv("HOME"); home && *home) {
    // Brought to the form with a final '/' before the comparison, so that a home folder already
    // among the roots is not listed twice.
    h = WithSlash(FromUtf8(home));
    bool known = false;
    for (const String& r : roots) known = known || r == h;
    // Goes in second place, behind the first root, or first if there are no roots.
    if (!known) roots.insert(roots.begin() + (roots.empty() ? 0 : 1), h);
  }
  cbFolders->Items()->Clear();
  for (const String& root : roots) {
    const UINT type = GetDriveType(root);
    // The root is listed whatever its type, the home folder only if it exists, and other mounts by
    // their drive type.
    const bool listed = root == u"/" || (root == h && DirectoryExists(root)) ||
                        type == DRIVE_REMOVABLE || type == DRIVE_FIXED || type == DRIVE_REMOTE ||
                        type == DRIVE_CDROM || type == DRIVE_RAMDISK;
    // Roots that are not listed are kept too, marked "0". Row numbers and positions here can
    // therefore differ, and GetRealIndexInA translates between them.
    a.push_back({root, listed ? u"1" : u"0"});
    if (a.back().second != u"1") continue;
    String display;
    const Integer icon = IconOf(root, true, &display);
    TListItem* it = Folders->Items()->Add();
    it->SetCaption(display.empty() ? root : display);
    it->SetImageIndex(icon);
    cbFolders->Items()->Add(IntToStr(icon) + u"|" + root);
  }
  Folders->Items()->EndUpdate();
  // A drive's name is not a file name to be changed, so editing captions is off.
  Folders->SetReadOnly(true);
  DisplayedDir = DriveListMarker;
  BlankPreview(this);
}

// Finds the entry behind a row by counting the ones marked "1". With the marks 1, 0, 1, row 1 is
// entry 2. A row that does not exist, -1 included, gives -1.
Integer TFOpenDialog::GetRealIndexInA(Integer idx) const {
  Integer n = -1;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].second == u"1" && ++n == idx) return Integer(i);
  return -1;
}

// One step up: from a folder to its parent, from the root to the drive list. In the drive list it
// stays there and reads the volumes again.
void TFOpenDialog::SpeedButton5Click() {
  if (DisplayedDir == u"/")
    DisplayedDir = DriveListMarker;
  else if (!DriveListShown())
    DisplayedDir = ParentOf(DisplayedDir);
  if (DriveListShown())
    GetDrives();
  else
    DisplayDir(DisplayedDir, Mask());
}

// Takes the selected row over into the name field and FileName. The field drops an extension the
// mask implies, while FileName keeps the full path; a row in the drive list names no file and
// clears both.
void TFOpenDialog::FoldersClick() {
  TListItem* sel = Folders->Selected();
  if (!sel || DriveListShown()) {
    FileNameEdt->SetText(String());
    FileName.clear();
    return;
  }
  const String caption = sel->Caption();
  const String ext = ExtractFileExt(caption);
  const bool ownExt = !ext.empty() && UpperCase(ext) == MaskExt(Mask());
  FileNameEdt->SetText(ownExt ? caption.substr(0, caption.size() - ext.size()) : caption);
  FileName = DisplayedDir + caption;
}

void TFOpenDialog::FoldersSelectItem(TListItem*, bool Selected) {
  // Runs first because the thumbnail below is chosen by the FileName it sets.
  FoldersClick();
  if (!Selected) {
    // Moving from one row to another also reports the old row as deselected; the thumbnail is
    // blanked only if no row remains selected.
    if (!Folders->Selected()) BlankPreview(this);
    return;
  }
  // Only a drawing has a thumbnail.
  if (UpperCase(ExtractFileExt(FileName)) != u".DW1") {
    BlankPreview(this);
    return;
  }
  // Created when the first drawing is selected and then kept for the following ones.
  if (!Preview) Preview = std::make_unique<TPreview>(Setup, PreviewImage);
  Preview->LoadFromFile(FileName, PreviewImage);
}

void TFOpenDialog::FoldersDblClick() {
  if (Folders->SelCount() != 1) return;
  TListItem* sel = Folders->Selected();
  if (DriveListShown()) {
    // The row is translated before DisplayDir runs, which clears the rows and with them the item
    // sel points to.
    const Integer r = GetRealIndexInA(Folders->Items()->IndexOf(sel));
    if (r >= 0) DisplayDir(a[size_t(r)].first, Mask());
  } else if (DirectoryExists(DisplayedDir + sel->Caption())) {
    DisplayDir(DisplayedDir + sel->Caption() + u"/", Mask());
  }
  // For a file this is the choice itself. In a save dialog that has just opened a folder, the name
  // field is empty by now and OKBtnClick stops there.
  OKBtnClick();
}

void TFOpenDialog::FoldersKeyPress(Char& Key) {
  // While a caption is being edited, Enter belongs to the rename and opens nothing.
  if (Key == VK_RETURN && !editing) FoldersDblClick();
}

void TFOpenDialog::OKBtnClick() {
  if (DriveListShown()) {
    // OK on a drive opens its root; without one nothing happens.
    TListItem* sel = Folders->Selected();
    const Integer r = sel ? GetRealIndexInA(Folders->Items()->IndexOf(sel)) : -1;
    if (r >= 0) DisplayDir(a[size_t(r)].first, Mask());
    return;
  }
  if (SaveDialog) {
    String name = Trim(FileNameEdt->Text());
    if (name.empty()) return;
    const size_t slash = name.rfind(u'/');
    const size_t dot = name.rfind(u'.');
    // A dot counts only behind the last '/': in "/a.b/part" it belongs to the folder, and the name
    // has no extension.
    const bool typedExt = dot != String::npos && (slash == String::npos || dot > slash);
    // A drawing always gets its own extension; another file keeps one the
    // user typed and gets the dialog's only when it has none.
    const bool drawing = UpperCase(DefaultExt) == u"DW1";
    // For a drawing, "part.dxf" is cut to "part" here, and OwnExt is appended when the target is
    // built.
    if (typedExt && drawing) name.erase(dot);
    // Nothing left of the name but a folder or an extension: no file to save.
    if (name.empty() || name.back() == u'/' || (typedExt && dot == name.size() - 1)) return;
    // A typed full path stands for itself; a name goes into the shown folder.
    const String target =
        (name.front() == u'/' ? String() : DisplayedDir) + name + (typedExt && !drawing ? String() : OwnExt());
    // Any answer but Yes returns without a modal result, so the user can type another name.
    if (OverwritePrompt && FileExists(target) &&
        MessageBox(Handle(), u"\"" + ExtractFileName(target) + u"\" " + MessageOr(997, u"already exists. Do you want to replace it?"),
                   Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
    FileName = target;
    SetModalResult(mrOk);
    return;
  }
  // Opening goes by FileName, as set by a selection or by Enter in the name field. A file that is
  // gone or has another extension than OwnExt leaves the dialog open; an empty OwnExt accepts any
  // extension.
  if (!FileName.empty() && FileExists(FileName) &&
      (OwnExt().empty() || UpperCase(ExtractFileExt(FileName)) == UpperCase(OwnExt())))
    SetModalResult(mrOk);
}

void TFOpenDialog::StornoBtnClick() { SetModalResult(mrCancel); }

void TFOpenDialog::FormKeyPress(Char& Key) {
  // The name field and the file list have their own handling of Enter, and the choice would
  // otherwise be made twice.
  if (Key == VK_RETURN && ActiveControl() != FileNameEdt && ActiveControl() != Folders) OKBtnClick();
  if (Key == VK_ESCAPE) StornoBtnClick();
}

// Enter in the name field tries its meanings in order: a file with the mask's extension added, a
// new name to save, an existing file as typed, and last a folder to go to.
void TFOpenDialog::FileNameEdtKeyPress(Char& Key) {
  if (Key != VK_RETURN) return;
  const String text = Trim(FileNameEdt->Text());
  // A typed full path stands for itself; anything else is looked up in the shown folder.
  const String base = !text.empty() && text.front() == u'/' ? String() : DisplayedDir;
  // With the mask "*.dw1", "part" is looked up as "part.dw1". The test of MaskExt below rules out
  // "*.*", which would give "part.*".
  const String candidate = base + text + ExtractFileExt(Mask());
  if (!text.empty() && FileExists(candidate) && MaskExt(Mask()).size() > 0) {
    FileName = candidate;
    OKBtnClick();
    return;
  }
  // A name that is an existing folder is not saved to but falls through to the last step, which
  // opens it.
  if (SaveDialog && !text.empty() && !DirectoryExists(base + text)) {
    OKBtnClick();
    return;
  }
  if (!SaveDialog && FileExists(base + text)) {
    FileName = base + text;
    OKBtnClick();
    return;
  }
  const String folder = base + text;
  // Reached when the text named no file to take. An empty text leaves the shown folder itself,
  // which is then read again.
  if (DirectoryExists(folder)) DisplayDir(ExtractFilePath(WithSlash(folder)), Mask());
}

// In the drive list DisplayedDir holds the marker and no path, so the volumes are read again
// instead of a folder.
void TFOpenDialog::FilterComboBox1Change() {
  if (DriveListShown())
    GetDrives();
  else
    DisplayDir(DisplayedDir, Mask());
}

void TFOpenDialog::lv1Click() {
  TListItem* sel = lv1->Selected();
  // A change is also reported when a row loses its selection, and then there may be nothing to
  // show.
  if (!sel) return;
  const Integer i = sel->ImageIndex();
  const String dir = i == 0 ? DocsDir : i == 1 ? DesktopDir : KresbyDir;
  // A place whose folder is not known opens the root.
  DisplayDir(dir.empty() ? String(u"/") : WithSlash(dir), Mask());
}

void TFOpenDialog::FoldersKeyUp(Word& Key) {
  if (Key == VK_F2) {
    if (TListItem* sel = Folders->Selected()) sel->EditCaption();
  } else if (Key == VK_BACK) {
    // During a rename, Backspace deletes a character and must not leave the folder.
    if (SpeedButton5->Enabled() && !editing) SpeedButton5Click();
  }
}

void TFOpenDialog::FoldersEditing(TListItem*, bool& AllowEdit) {
  AllowEdit = !DriveListShown();
  // Tells the key handlers that Enter and Backspace now belong to the caption editor.
  editing = AllowEdit;
}

// Renames the file on disk to match the edited caption. S works both ways: what it holds on return
// is the caption the row gets.
void TFOpenDialog::FoldersEdited(TListItem* Item, String& S) {
  editing = false;
  const String old = Item->Caption();
  if (S == old) return;
  LastError.clear();
  // A '/' would make the rename a move into another folder, and "." and ".." stand for folders
  // themselves.
  const bool badName = S.empty() || S.find(u'/') != String::npos || S == u"." || S == u"..";
  if (badName || !RenameFile(DisplayedDir + old, DisplayedDir + S)) {
    LastError = u"\"" + old + u"\" cannot be renamed to \"" + S + u"\".";
    StatusBar1->SetSimpleText(LastError);
    MessageBox(Handle(), LastError, Caption(), MB_OK | MB_ICONWARNING);
    S = old;  // the item keeps the name the file still has
    return;
  }
  FileNameEdt->SetText(S);
  // FileName follows the rename if it meant this file, so that OK does not look for the old name.
  if (FileName == DisplayedDir + old) FileName = DisplayedDir + S;
}

// Folders come before files, and within each group the captions decide. A folder is recognised by
// the icon DisplayDir stored in FolderIconIndex.
Integer TFOpenDialog::FoldersCompare(TListItem* Item1, TListItem* Item2) {
  const bool f1 = Item1->ImageIndex() == FolderIconIndex, f2 = Item2->ImageIndex() == FolderIconIndex;
  if (f1 && !f2) return -1;
  if (!f1 && f2) return 1;
  return AnsiCompareStr(Item1->Caption(), Item2->Caption());
}

void TFOpenDialog::SpeedButton3Click() {
  Folders->SetViewStyle(vsIcon);
  // Long names wrap below their large icons; the list and report views keep each name on one line.
  Folders->IconOptions()->SetWrapText(true);
  Folders->Arrange();
  Folders->Repaint();
}

void TFOpenDialog::SpeedButton4Click() {
  Folders->SetViewStyle(vsList);
  Folders->IconOptions()->SetWrapText(false);
  Folders->Arrange();
  Folders->Repaint();
}

void TFOpenDialog::SpeedButton6Click() {
  // This view shows the columns for size, type and date that DisplayDir fills.
  Folders->SetViewStyle(vsReport);
  Folders->IconOptions()->SetWrapText(false);
  Folders->Arrange();
  Folders->Repaint();
}
