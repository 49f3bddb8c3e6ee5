// Common and message dialogs answered by scripts, and what happens with no
// script where no user can answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Dialogs.h"
#include "classlib/Printers.h"
#include "platform/Dialogs.h"
#include "platform/MessageBox.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

struct ScriptGuard {
  // The scripts are global to the platform layer, so one left behind would answer dialogs in later
  // tests; the last test here depends on there being none. The destructor also covers an early
  // return from a failed ASSERT.
  ~ScriptGuard() {
    platform::SetDialogScript(nullptr);
    platform::SetMessageBoxScript(nullptr);
  }
};

TEST(DialogsTest, FileDialogsHandTheirSettingsAndTakeTheAnswer) {
  ScriptGuard guard;
  std::vector<platform::DialogRequest> seen;
  // The return value is the user's choice: true accepts what was put in the reply, false cancels.
  // The request is recorded before that choice, so cancelled dialogs show up in seen as well.
  platform::SetDialogScript([&](const platform::DialogRequest& r, platform::DialogReply& reply) {
    seen.push_back(r);
    if (r.title == u"Cancel me") return false;
    reply.files = {u"/tmp/out/program.cnc"};
    reply.filterIndex = 2;
    return true;
  });
  TSaveDialog sd(nullptr);
  sd.SetTitle(u"Save as ...");
  sd.SetFilter(u"CNC files (*.cnc)|*.cnc|Text files (*.txt)|*.txt|All files (*.*)|*.*");
  sd.SetDefaultExt(u"*.cnc");
  // ofOverwritePrompt is absent, which is why the request's overwritePrompt is expected to be
  // false below.
  sd.SetOptions({ofHideReadOnly, ofPathMustExist, ofEnableSizing});
  sd.SetFileName(u"old.cnc");
  int shows = 0, closes = 0;
  sd.OnShow = [&](TObject*) { ++shows; };
  sd.OnClose = [&](TObject*) { ++closes; };
  ASSERT_TRUE(sd.Execute());
  EXPECT_EQ(sd.FileName(), u"/tmp/out/program.cnc");
  EXPECT_EQ(sd.FilterIndex(), 2);
  EXPECT_EQ(sd.Files()->Count(), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, platform::dkSaveFile);
  EXPECT_EQ(seen[0].title, u"Save as ...");
  EXPECT_EQ(seen[0].fileName, u"old.cnc");
  EXPECT_EQ(seen[0].defaultExt, u"*.cnc");
  EXPECT_FALSE(seen[0].overwritePrompt);  // the CAM centre's dialog does not ask
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(closes, 1);

  // A cancelled dialog leaves the file name as it was.
  TOpenDialog od(nullptr);
  od.SetTitle(u"Cancel me");
  od.SetFileName(u"keep.kdr");
  // These two options reach the request as mustExist and multiSelect.
  od.SetOptions({ofFileMustExist, ofAllowMultiSelect});
  EXPECT_FALSE(od.Execute());
  EXPECT_EQ(od.FileName(), u"keep.kdr");
  EXPECT_EQ(seen.back().kind, platform::dkOpenFile);
  EXPECT_TRUE(seen.back().mustExist);
  EXPECT_TRUE(seen.back().multiSelect);
}

TEST(DialogsTest, ColourFontFolderAndPrinterSetup) {
  ScriptGuard guard;
  // One script serves all four dialogs and tells them apart by kind. Its checks run inside
  // Execute, so they see the settings as handed over, before any answer is taken back.
  platform::SetDialogScript([](const platform::DialogRequest& r, platform::DialogReply& reply) {
    switch (r.kind) {
      case platform::dkColor:
        EXPECT_EQ(r.color, 0x0000FFu);  // clRed as 0x00BBGGRR
        // In this byte order the middle byte is green, so the dialog is expected to end up with
        // clLime.
        reply.color = 0x00FF00;
        return true;
      case platform::dkFont:
        EXPECT_EQ(r.font.name, u"Tahoma");
        reply.font.name = u"Courier New";
        reply.font.pointSize = 12;
        reply.font.bold = true;
        return true;
      case platform::dkFolder:
        EXPECT_EQ(r.initialDir, u"/home/user/Drawing");
        reply.files = {u"/home/user/Other"};
        return true;
      case platform::dkPrinterSetup:
        // The setup dialog must supply a printer object even though the answer is a cancel, which
        // makes Execute return false.
        EXPECT_NE(r.printer, nullptr);
        return false;
      default:
        return false;
    }
  });
  TColorDialog cd(nullptr);
  cd.SetColor(clRed);
  ASSERT_TRUE(cd.Execute());
  EXPECT_EQ(cd.Color(), clLime);
  TFontDialog fd(nullptr);
  fd.Font()->SetName(u"Tahoma");
  ASSERT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), u"Courier New");
  EXPECT_EQ(fd.Font()->Size(), 12);
  EXPECT_TRUE(fd.Font()->Style().Contains(fsBold));
  String dir = u"/home/user/Drawing";
  // The variable works both ways: its value goes out as the folder to start in and is replaced by
  // the chosen one.
  EXPECT_TRUE(SelectDirectory(u"Folder", String(), dir));
  EXPECT_EQ(dir, u"/home/user/Other");
  TPrinterSetupDialog ps(nullptr);
  EXPECT_FALSE(ps.Execute());
}

TEST(DialogsTest, MessageDialogsPickTheBoxAndMapTheAnswer) {
  ScriptGuard guard;
  std::vector<UINT> types;
  std::vector<std::u16string> captions;
  int answer = IDYES;
  // The script captures answer by reference, so assigning to it between calls changes the next
  // reply without installing a new script.
  platform::SetMessageBoxScript([&](const std::u16string& text, const std::u16string& caption, UINT type) {
    types.push_back(type);
    captions.push_back(caption);
    EXPECT_FALSE(text.empty());
    return answer;
  });
  EXPECT_EQ(MessageDlg(u"Save changes?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrYes);
  answer = IDNO;
  EXPECT_EQ(MessageDlg(u"Overwrite?", mtWarning, {mbYes, mbNo}, 0), mrNo);
  answer = IDCANCEL;
  EXPECT_EQ(MessageDlg(u"Go on?", mtInformation, {mbOK, mbCancel}, 0), mrCancel);
  answer = IDOK;
  EXPECT_EQ(MessageDlg(u"Failed", mtError, {mbOK}, 0), mrOk);
  // Runs through the same script with answer still IDOK, and adds the fifth recorded type, a plain
  // MB_OK with no icon.
  ShowMessage(u"Done");
  ASSERT_EQ(types.size(), 5u);
  EXPECT_EQ(types[0], MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(types[1], MB_YESNO | MB_ICONWARNING);
  EXPECT_EQ(types[2], MB_OKCANCEL | MB_ICONINFORMATION);
  EXPECT_EQ(types[3], MB_OK | MB_ICONERROR);
  EXPECT_EQ(types[4], MB_OK);
  EXPECT_EQ(captions[0], u"Confirm");
  EXPECT_EQ(captions[3], u"Error");
}

TEST(DialogsTest, WithoutAUserEveryDialogIsCancelledAtOnce) {
  // Off screen and with no script: nothing waits.
  ASSERT_FALSE(platform::InteractiveDialogs());
  TOpenDialog od(nullptr);
  EXPECT_FALSE(od.Execute());
  TColorDialog cd(nullptr);
  EXPECT_FALSE(cd.Execute());
  // The automatic answer depends on the buttons offered: No for Yes and No, Cancel where there is
  // one, and OK when it is the sole choice.
  EXPECT_EQ(MessageDlg(u"Delete the program?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  EXPECT_EQ(MessageDlg(u"Go on?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrCancel);
  EXPECT_EQ(MessageDlg(u"Note", mtInformation, {mbOK}, 0), mrOk);
  // The platform's own message box gives the same answer when called directly, without MessageDlg
  // in between.
  EXPECT_EQ(platform::ShowMessageBox("Sure?", "Kestrane", platform::mbkQuestionYesNo), platform::mbaNo);
}

}  // namespace
