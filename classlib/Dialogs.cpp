// Common dialogs and message dialogs through the platform layer.
#include "classlib/Dialogs.h"

#include "classlib/Printers.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"

// Shows file, colour, font, printer, folder and message dialogs by turning component fields or
// arguments into a platform call and its answer back into results. The Execute methods share one
// order: fill a DialogRequest with the window from OwnerWindow, fire OnShow, call RunCommonDialog,
// store the outcome if it succeeded, then fire OnClose. OwnerWindow prefers the active form, then
// the main form, and gives null when neither has a window. SelectDirectory, MessageDlg and
// ShowMessage are plain functions and fire no events.
HWND TCommonDialog::OwnerWindow() const {
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    return TCustomForm::DialogOwner(Screen->ActiveForm()->Handle());
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    return Application->MainForm()->Handle();
  return nullptr;
}

// ---- Files -------------------------------------------------------------------------------
TOpenDialog::TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// Shared by the open and save dialogs; Save picks the dialog kind and the default title. The
// fields are read before OnShow fires, so what a handler changes in them is not read again for
// this run.
bool TOpenDialog::DoExecute(bool Save) {
  platform::DialogRequest req;
  req.kind = Save ? platform::dkSaveFile : platform::dkOpenFile;
  req.owner = OwnerWindow();
  req.title = FTitle.empty() ? String(Save ? u"Save As" : u"Open") : FTitle;
  req.initialDir = FInitialDir;
  req.fileName = FFileName;
  req.filter = FFilter;
  req.filterIndex = FFilterIndex;
  req.defaultExt = FDefaultExt;
  req.multiSelect = FOptions.Contains(ofAllowMultiSelect);
  req.mustExist = FOptions.Contains(ofFileMustExist);
  req.overwritePrompt = FOptions.Contains(ofOverwritePrompt);
  Fire(OnShow, this);
  platform::DialogReply reply;
  // Success also needs at least one file, which keeps the front() call below valid.
  bool ok = platform::RunCommonDialog(req, reply) && !reply.files.empty();
  if (ok) {
    // Cleared only on success, so a cancelled dialog keeps the earlier selection.
    FFiles->Clear();
    for (const auto& f : reply.files) FFiles->Add(f);
    // With several files chosen, the file name is the first of them and FFiles holds the full
    // list.
    FFileName = reply.files.front();
    FFilterIndex = reply.filterIndex;
  }
  // Fires after a cancel as well; on success the handler already sees the new selection.
  Fire(OnClose, this);
  return ok;
}
bool TOpenDialog::Execute() { return DoExecute(false); }
bool TSaveDialog::Execute() { return DoExecute(true); }

// ---- Colour and font ------------------------------------------------------------------------
bool TColorDialog::Execute() {
  platform::DialogRequest req;
  req.kind = platform::dkColor;
  req.owner = OwnerWindow();
  req.color = ColorToRGB(FColor);
  Fire(OnShow, this);
  platform::DialogReply reply;
  bool ok = platform::RunCommonDialog(req, reply);
  // Keeps the low 24 bits, one byte for each colour channel, and drops anything above them.
  if (ok) FColor = static_cast<TColor>(reply.color & 0xFFFFFF);
  Fire(OnClose, this);
  return ok;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;
bool TFontDialog::Execute() {
  platform::DialogRequest req;
  req.kind = platform::dkFont;
  req.owner = OwnerWindow();
  req.font.name = FFont->Name();
  req.font.pointSize = FFont->Size();
  req.font.bold = FFont->Style().Contains(fsBold);
  req.font.italic = FFont->Style().Contains(fsItalic);
  req.font.underline = FFont->Style().Contains(fsUnderline);
  req.font.strikeOut = FFont->Style().Contains(fsStrikeOut);
  req.font.color = ColorToRGB(FFont->Color());
  Fire(OnShow, this);
  platform::DialogReply reply;
  bool ok = platform::RunCommonDialog(req, reply);
  if (ok) {
    // An empty name or a size of 0 or less leaves the font's current value in place.
    if (!reply.font.name.empty()) FFont->SetName(reply.font.name);
    if (reply.font.pointSize > 0) FFont->SetSize(reply.font.pointSize);
    // Built from an empty set, so a style the user switched off is removed from the font.
    TFontStyles st;
    if (reply.font.bold) st.Include(fsBold);
    if (reply.font.italic) st.Include(fsItalic);
    if (reply.font.underline) st.Include(fsUnderline);
    if (reply.font.strikeOut) st.Include(fsStrikeOut);
    FFont->SetStyle(st);
    FFont->SetColor(static_cast<TColor>(reply.font.color & 0xFFFFFF));
  }
  Fire(OnClose, this);
  return ok;
}

// ---- Printer set-up ---------------------------------------------------------------------------
bool TPrinterSetupDialog::Execute() {
  platform::DialogRequest req;
  req.kind = platform::dkPrinterSetup;
  req.owner = OwnerWindow();
  req.title = u"Print Setup";
  // The dialog is given the printer's native object and nothing is read from the reply; on success
  // Printer() is only told that its settings changed.
  req.printer = Printer()->NativePrinter();
  Fire(OnShow, this);
  platform::DialogReply reply;
  bool ok = platform::RunCommonDialog(req, reply);
  if (ok) Printer()->SettingsChanged();
  Fire(OnClose, this);
  return ok;
}

// ---- Folders ------------------------------------------------------------------------------------
bool SelectDirectory(const String& Caption, const String& Root, String& Directory) {
  platform::DialogRequest req;
  req.kind = platform::dkFolder;
  req.title = Caption;
  // Root is just the starting folder when Directory is empty; it does not limit the choice.
  req.initialDir = Directory.empty() ? Root : Directory;
  platform::DialogReply reply;
  // Directory keeps its value when the dialog is cancelled or returns no folder.
  if (!platform::RunCommonDialog(req, reply) || reply.files.empty()) return false;
  Directory = reply.files.front();
  return true;
}

// ---- Message dialogs ------------------------------------------------------------------------------
TModalResult MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer) {
  UINT type = MB_OK;
  // The "all" variants count as plain Yes or No, so the caller gets mrYes or mrNo for them.
  bool yes = Buttons.Contains(mbYes) || Buttons.Contains(mbYesToAll) || Buttons.Contains(mbAll);
  bool no = Buttons.Contains(mbNo) || Buttons.Contains(mbNoToAll);
  bool cancel = Buttons.Contains(mbCancel);
  // The message box offers fixed button sets, so the first match decides: Yes or No wins over
  // Abort or Ignore, then Retry, then Cancel. Yes, No and Cancel give MB_YESNOCANCEL, while mbYes
  // alone still shows a No button.
  if (yes || no) type = cancel ? MB_YESNOCANCEL : MB_YESNO;
  else if (Buttons.Contains(mbAbort) || Buttons.Contains(mbIgnore)) type = MB_ABORTRETRYIGNORE;
  else if (Buttons.Contains(mbRetry)) type = MB_RETRYCANCEL;
  else if (cancel) type = MB_OKCANCEL;
  String caption;
  switch (DlgType) {
    case mtWarning: type |= MB_ICONWARNING; caption = u"Warning"; break;
    case mtError: type |= MB_ICONERROR; caption = u"Error"; break;
    case mtInformation: type |= MB_ICONINFORMATION; caption = u"Information"; break;
    case mtConfirmation: type |= MB_ICONQUESTION; caption = u"Confirm"; break;
    // A custom dialog has no icon and takes the application title, or an empty caption without an
    // Application.
    case mtCustom: caption = Application ? Application->Title() : String(); break;
  }
  // Only the active form can own the box; unlike OwnerWindow, there is no step to the main form.
  HWND owner = nullptr;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    owner = TCustomForm::DialogOwner(Screen->ActiveForm()->Handle());
  int id = MessageBox(owner, Msg, caption, type);
  switch (id) {
    case IDOK: return mrOk;
    case IDCANCEL: return mrCancel;
    case IDABORT: return mrAbort;
    case IDRETRY: return mrRetry;
    case IDIGNORE: return mrIgnore;
    case IDYES: return mrYes;
    case IDNO: return mrNo;
    // An id not listed above counts as a cancel, so callers do not take it for consent.
    default: return mrCancel;
  }
}

// Shows one OK button and ignores the answer; the owner is chosen as in MessageDlg.
void ShowMessage(const String& Msg) {
  HWND owner = nullptr;
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated())
    owner = TCustomForm::DialogOwner(Screen->ActiveForm()->Handle());
  MessageBox(owner, Msg, Application ? Application->Title() : String(), MB_OK);
}
