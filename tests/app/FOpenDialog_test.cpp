// The program's open and save dialog: the folder listing, the folder chain,
// going up to the drive list and back, what OK accepts, renaming, and the
// thumbnail of a drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <fstream>

#include "AppTestSupport.h"
#include "ModalSupport.h"
#include "app/FOpenDialog.h"
#include "drawing/DrawCurve.h"
#include "core/TextNum.h"
#include "platform/Dialogs.h"
#include "platform/Gdi.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

using namespace app_test;
namespace fs = std::filesystem;

namespace {

struct OpenDialogTest : ::testing::Test {
  TDrawSetup setup;
  TFOpenDialog* dlg = nullptr;
  std::string dir = kestrane_test::MakeTempDir("open-dialog");
  String Dir() { return FromUtf8(dir) + u"/"; }
  const String shaft = FromUtf8((fs::path(KESTRANE_SOURCE_DIR) / "program/Drawing/shaft.dw1").string());

  void SetUp() override {
    Frame();
    setup.ColorBackground = clWhite;
    setup.ColorLine = clBlack;
    setup.StyleLine = psSolid;
    setup.ColorCenterLine = clRed;
    setup.StyleCenterLine = psSolid;
    setup.LayerBackgroundProduct[0] = clYellow;
    setup.Inch = false;
    dlg = CreateObject<TFOpenDialog>(nullptr);
    dlg->Setup = &setup;
    for (const char* d : {"b", "A", ".hidden"}) fs::create_directories(dir + "/" + d);
    for (const char* f : {"z.dw1", "a.DW1", "note.txt", "Y.dw1"}) std::ofstream(dir + "/" + f) << "x";
  }
  void TearDown() override {
    FreeObject(dlg);
    fs::remove_all(dir);
  }
  std::vector<String> Captions() {
    std::vector<String> r;
    for (Integer i = 0; i < dlg->Folders->Items()->Count(); ++i) r.push_back(dlg->Folders->Items()->Item(i)->Caption());
    return r;
  }
  TListItem* Select(const String& caption) {
    for (Integer i = 0; i < dlg->Folders->Items()->Count(); ++i)
      if (TListItem* it = dlg->Folders->Items()->Item(i); it->Caption() == caption) {
        dlg->Folders->SetSelected(it);
        dlg->FoldersClick();
        return it;
      }
    return nullptr;
  }
};

TEST_F(OpenDialogTest, TheListingShowsFoldersFirstThenTheFilesOfTheMask) {
  struct Case {
    const char16_t* mask;
    std::vector<String> captions;
  } cases[] = {
      // Folders before files, each by caption in the order of the user's
      // language, not of the character codes ("Y" before "a"); hidden
      // folders stay out; the drawing mask takes any letter case.
      {u"*.dw1", {u"A", u"b", u"a.DW1", u"Y.dw1", u"z.dw1"}},
      {u"*.*", {u"A", u"b", u"a.DW1", u"note.txt", u"Y.dw1", u"z.dw1"}},
  };
  for (const Case& c : cases) {
    dlg->DisplayDir(FromUtf8(dir), c.mask);
    EXPECT_EQ(Captions(), c.captions) << ToUtf8(c.mask);
  }
  EXPECT_EQ(dlg->DisplayedDir, Dir());
  TListItem* a = dlg->Folders->Items()->Item(0);
  EXPECT_EQ(a->SubItems()->Strings(1), u"Folder");
  TListItem* y = dlg->Folders->Items()->Item(4);
  EXPECT_EQ(y->SubItems()->Strings(0), u"0");
  EXPECT_FALSE(y->SubItems()->Strings(1).empty());  // the shell's type, or "Kestrane"
}

// The Type column names every file with an extension: the system's type, a
// drawing "Kestrane", any other kind after its extension; a file without an
// extension has none.
TEST_F(OpenDialogTest, TheTypeColumnNamesEveryKindOfFile) {
  for (const char* f : {"part.dxf", "part.Step", "README"}) std::ofstream(dir + "/" + f) << "x";
  dlg->DisplayDir(FromUtf8(dir), u"*.*");
  const auto type = [this](const String& caption) {
    for (Integer i = 0; i < dlg->Folders->Items()->Count(); ++i)
      if (TListItem* it = dlg->Folders->Items()->Item(i); it->Caption() == caption) return it->SubItems()->Strings(1);
    ADD_FAILURE() << "not listed: " << ToUtf8(caption);
    return String();
  };
  EXPECT_EQ(type(u"part.dxf"), u"DXF file");
  EXPECT_EQ(type(u"part.Step"), u"STEP file");
  EXPECT_EQ(type(u"Y.dw1"), u"Kestrane");
  EXPECT_FALSE(type(u"note.txt").empty());
  EXPECT_EQ(type(u"README"), u"");
}

// The view buttons show pictures, each its own, not letters.
TEST_F(OpenDialogTest, TheViewButtonsShowPictures) {
  std::vector<std::vector<TColor>> pictures;
  for (TSpeedButton* b : {dlg->SpeedButton3, dlg->SpeedButton4, dlg->SpeedButton6}) {
    SCOPED_TRACE(ToUtf8(b->Name()));
    EXPECT_EQ(b->Caption(), u"");
    ASSERT_NE(b->Glyph(), nullptr);
    ASSERT_EQ(b->Glyph()->Width(), 16);
    std::vector<TColor> pixels;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x) pixels.push_back(b->Glyph()->Canvas()->Pixels(x, y));
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]), 256) << "something is drawn";
    pictures.push_back(pixels);
  }
  EXPECT_NE(pictures[0], pictures[1]);
  EXPECT_NE(pictures[1], pictures[2]);
  EXPECT_NE(pictures[0], pictures[2]);
}

TEST_F(OpenDialogTest, TheChainRunsFromTheRootToTheShownFolderAndUpReachesTheDrives) {
  dlg->DisplayDir(FromUtf8(dir + "/A"), u"*.dw1");
  TStrings* chain = dlg->cbFolders->Items();
  ASSERT_GE(chain->Count(), 2);
  EXPECT_EQ(StrSecondBarField(chain->Strings(0)), u"/");
  EXPECT_EQ(StrSecondBarField(chain->Strings(chain->Count() - 1)), FromUtf8(dir + "/A"));
  EXPECT_EQ(dlg->cbFolders->ItemIndex(), chain->Count() - 1);
  // Up: the parent, with its subfolders after the chain.
  dlg->SpeedButton5Click();
  EXPECT_EQ(dlg->DisplayedDir, Dir());
  EXPECT_EQ(StrSecondBarField(dlg->cbFolders->Items()->Strings(dlg->cbFolders->ItemIndex())), FromUtf8(dir));
  // Up from the root: the drive list, the root first.
  dlg->DisplayDir(u"/", u"*.dw1");
  dlg->SpeedButton5Click();
  ASSERT_TRUE(dlg->DriveListShown());
  EXPECT_TRUE(dlg->Folders->ReadOnly());
  ASSERT_GT(dlg->Folders->Items()->Count(), 0);
  EXPECT_EQ(dlg->a[size_t(dlg->GetRealIndexInA(0))].first, u"/");
  EXPECT_EQ(dlg->GetRealIndexInA(dlg->Folders->Items()->Count()), -1);
  // OK on a drive opens its root, in either mode.
  for (bool save : {false, true}) {
    dlg->SaveDialog = save;
    dlg->GetDrives();
    dlg->Folders->SetSelected(dlg->Folders->Items()->Item(0));
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->DisplayedDir, u"/") << save;
    EXPECT_EQ(dlg->ModalResult(), mrNone) << save;
  }
}

TEST_F(OpenDialogTest, OkAcceptsDrawingsWhenOpeningAndMakesDrawingNamesWhenSaving) {
  dlg->DisplayDir(FromUtf8(dir), u"*.*");
  struct Open {
    const char16_t* caption;
    bool accepted;
  } opens[] = {{u"note.txt", false}, {u"a.DW1", true}, {u"A", false}};
  for (const Open& o : opens) {
    dlg->SaveDialog = false;
    ASSERT_NE(Select(o.caption), nullptr);
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->ModalResult() == mrOk, o.accepted) << ToUtf8(o.caption);
  }
  struct Save {
    const char16_t* typed;
    String path;
  } saves[] = {{u"part.txt", Dir() + u"part.dw1"}, {u"part", Dir() + u"part.dw1"}, {u"v1.2.dw1", Dir() + u"v1.2.dw1"},
               {u"/tmp/elsewhere.x", u"/tmp/elsewhere.dw1"}};
  for (const Save& s : saves) {
    dlg->SaveDialog = true;
    dlg->FileNameEdt->SetText(s.typed);
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->ModalResult(), mrOk) << ToUtf8(s.typed);
    EXPECT_EQ(dlg->FileName, s.path) << ToUtf8(s.typed);
  }
  // A name that is only an extension or a folder names no file.
  for (const char16_t* typed : {u".dw1", u"sub/", u"/tmp/.x"}) {
    dlg->SaveDialog = true;
    dlg->FileName.clear();
    dlg->FileNameEdt->SetText(typed);
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->ModalResult(), mrNone) << ToUtf8(typed);
    EXPECT_TRUE(dlg->FileName.empty()) << ToUtf8(typed);
  }
}

// Asked for another kind of file, the dialog takes that kind's extension:
// a typed name keeps an extension of its own and gets the dialog's without
// one, an existing file is replaced only when the user says so, and only
// files of the kind open.
TEST_F(OpenDialogTest, OtherKindsOfFileKeepTheirOwnExtension) {
  std::ofstream(dir + "/old.pdf") << "x";
  std::ofstream(dir + "/profile.dxf") << "x";
  dlg->Filter = u"PDF files (*.pdf)|*.pdf";
  dlg->DefaultExt = u"pdf";
  dlg->OverwritePrompt = true;
  dlg->DisplayDir(FromUtf8(dir), u"*.*");
  int asked = 0;
  int answer = IDNO;
  platform::SetMessageBoxScript([&](const std::u16string&, const std::u16string&, UINT) {
    ++asked;
    return answer;
  });
  struct Save {
    const char16_t* typed;
    int answer;
    String path;  // empty: the dialog stays
    int asked;
  } saves[] = {{u"part", IDNO, Dir() + u"part.pdf", 0},
               {u"part.txt", IDNO, Dir() + u"part.txt", 0},
               {u"old", IDNO, String(), 1},
               {u"old.pdf", IDYES, Dir() + u"old.pdf", 1}};
  for (const Save& c : saves) {
    SCOPED_TRACE(ToUtf8(c.typed));
    asked = 0;
    answer = c.answer;
    dlg->SaveDialog = true;
    dlg->FileName.clear();
    dlg->FileNameEdt->SetText(c.typed);
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->ModalResult(), c.path.empty() ? mrNone : mrOk);
    EXPECT_EQ(dlg->FileName, c.path);
    EXPECT_EQ(asked, c.asked);
  }
  platform::SetMessageBoxScript(nullptr);
  dlg->DefaultExt = u"dxf";
  struct Open {
    const char16_t* caption;
    bool accepted;
  } opens[] = {{u"profile.dxf", true}, {u"note.txt", false}, {u"a.DW1", false}};
  for (const Open& o : opens) {
    dlg->SaveDialog = false;
    ASSERT_NE(Select(o.caption), nullptr);
    dlg->SetModalResult(mrNone);
    dlg->OKBtnClick();
    EXPECT_EQ(dlg->ModalResult() == mrOk, o.accepted) << ToUtf8(o.caption);
  }
}

// Open starts in the folder the last drawing was opened from; a folder gone
// meanwhile gives way to the drawings folder.
TEST(ProgramFileDialog, OpenStartsInTheFolderLastOpenedFrom) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  const std::string dir = kestrane_test::MakeTempDir("open-last-folder");
  const String elsewhere = FromUtf8(dir) + u"/elsewhere/";
  std::filesystem::create_directories(ToUtf8(elsewhere));
  const String path = elsewhere + u"last.dw1";
  TDrawCurve(main->SS.get(), nullptr, 100, 40, 600, 400, false, 0).SaveToFile(path);
  const String drawings = main->Enviroment.DrawingsFolder;
  String shown;
  auto open = [&](const String& file) {
    AnswerNextModal([&] {
      if (!FOpenDialog) return;
      shown = FOpenDialog->DisplayedDir;
      if (file.empty()) return FOpenDialog->StornoBtnClick();
      FOpenDialog->FileName = file;
      FOpenDialog->OKBtnClick();
    });
    main->Open1Click();
  };
  open(path);
  ASSERT_EQ(main->DrawingCount(), 1);
  EXPECT_NE(IncludeTrailingPathDelimiter(shown), elsewhere);
  open(String());
  EXPECT_EQ(IncludeTrailingPathDelimiter(shown), elsewhere) << "Open did not start where the last drawing came from";
  main->Closeall1Click();
  std::filesystem::remove_all(dir);
  open(String());
  if (!drawings.empty()) {
    EXPECT_EQ(IncludeTrailingPathDelimiter(shown), IncludeTrailingPathDelimiter(drawings));
  }
  EXPECT_NE(IncludeTrailingPathDelimiter(shown), elsewhere);
}

// The main window answers the window system's file dialogs with the
// program's own: its title, filter and offered file are the request's, and
// the drawings' dialog is a drawing dialog again afterwards.
TEST(ProgramFileDialog, AnswersTheOpenAndSaveRequestsOfTheWholeProgram) {
  TFMain* main = Frame();
  TShippedLanguage language{main};
  const std::string dir = kestrane_test::MakeTempDir("own-file-dialog");
  const String folder = FromUtf8(dir) + u"/";
  platform::FileDialogHandler handler = platform::SetFileDialogHandler(nullptr);
  platform::SetFileDialogHandler(handler);
  ASSERT_TRUE(handler) << "no file dialog of the program's own";

  platform::DialogRequest r;
  r.kind = platform::dkSaveFile;
  r.title = u"Print to file";
  r.filter = u"PDF files (*.pdf)|*.pdf";
  r.defaultExt = u"pdf";
  r.initialDir = folder;
  r.fileName = folder + u"shaft.pdf";
  String shownName, shownCaption, shownMask;
  bool shown = false;
  AnswerNextModal([&] {
    shown = FOpenDialog && FOpenDialog->Visible();
    if (!FOpenDialog) return;
    shownCaption = FOpenDialog->Caption();
    shownName = FOpenDialog->FileNameEdt->Text();
    shownMask = FOpenDialog->Mask();
    FOpenDialog->OKBtnClick();
  });
  platform::DialogReply reply;
  EXPECT_TRUE(handler(r, reply));
  EXPECT_TRUE(shown);
  EXPECT_EQ(shownCaption, u"Print to file");
  EXPECT_EQ(shownName, u"shaft");
  EXPECT_EQ(shownMask, u"*.pdf");
  ASSERT_EQ(reply.files.size(), 1u);
  EXPECT_EQ(reply.files[0], folder + u"shaft.pdf");

  // Cancelled: no file.
  AnswerNextModal([&] {
    if (FOpenDialog) FOpenDialog->StornoBtnClick();
  });
  platform::DialogReply none;
  EXPECT_FALSE(handler(r, none));
  EXPECT_TRUE(none.files.empty());

  TFOpenDialog* drawings = main->DrawingFileDialog(false, String());
  EXPECT_EQ(drawings->Filter, DrawingFilter);
  EXPECT_EQ(drawings->DefaultExt, u"dw1");
  EXPECT_TRUE(drawings->Title.empty());
  fs::remove_all(dir);
}

TEST_F(OpenDialogTest, AFailedRenameIsReportedAndKeepsTheOldName) {
  int reported = 0;
  platform::SetMessageBoxScript([&](const std::u16string&, const std::u16string&, UINT) {
    ++reported;
    return IDOK;
  });
  dlg->DisplayDir(FromUtf8(dir), u"*.dw1");
  TListItem* z = Select(u"z.dw1");
  ASSERT_NE(z, nullptr);
  String s = u"Y.dw1";  // exists already
  dlg->FoldersEdited(z, s);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(s, u"z.dw1");
  EXPECT_FALSE(dlg->LastError.empty());
  EXPECT_TRUE(fs::exists(dir + "/z.dw1"));
  s = u"renamed.dw1";
  dlg->FoldersEdited(z, s);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(s, u"renamed.dw1");
  EXPECT_TRUE(fs::exists(dir + "/renamed.dw1"));
  EXPECT_FALSE(fs::exists(dir + "/z.dw1"));
  EXPECT_EQ(dlg->FileNameEdt->Text(), u"renamed.dw1");
  platform::SetMessageBoxScript(nullptr);
}

TEST_F(OpenDialogTest, TheThumbnailFillsTheSilhouetteAndShowsNothingOfADamagedFile) {
  TImage* im = dlg->PreviewImage;
  TPreview preview(&setup, im);
  auto at = [&](Integer x, Integer y) { return im->Picture()->Bitmap()->Canvas()->Pixels(x, y); };
  preview.LoadFromFile(shaft, im);
  // The shaft at Z 20 is 15 high: inside its section above and below the
  // axis the fill colour, above it the background.
  const oMousePoint inside = preview.SizeToPixel({20, 8});
  const oMousePoint below = preview.SizeToPixelMirror({20, 8});
  const oMousePoint above = preview.SizeToPixel({20, 20});
  EXPECT_EQ(at(inside.x, inside.y), clYellow);
  EXPECT_EQ(at(below.x, below.y), clYellow);
  EXPECT_EQ(at(above.x, above.y), clWhite);
  // The stock's size is written in the bottom right corner, whole also for
  // a long figure: it ends before the picture's right edge.
  const std::string longStock = dir + "/long.dw1";
  TDrawCurve(&setup, nullptr, 123456789, 40, 600, 400, false, 0).SaveToFile(FromUtf8(longStock));
  preview.LoadFromFile(FromUtf8(longStock), im);
  const Integer w = im->Width(), h = im->Height();
  Integer text = 0, rightmost = -1;
  for (Integer y = h - 40; y < h; ++y)
    for (Integer x = w / 3; x < w; ++x)
      if (at(x, y) == setup.ColorLine) {
        ++text;
        rightmost = std::max(rightmost, x);
      }
  EXPECT_GT(text, 20) << "no size written";
  EXPECT_LT(rightmost, w - 2) << "the size runs off the picture";
  preview.LoadFromFile(shaft, im);
  // A file whose first layer claims far more elements than it holds: no
  // thumbnail, not the previous one.
  const std::string bad = dir + "/bad.dw1";
  std::ofstream(bad) << "[Common]\r\nver=rel10UNDO\r\n50\r\n130\r\n0\r\n0\r\n0\r\n0\r\n0\r\n[RAWdata]\r\n999999999\r\n1\r\n";
  preview.LoadFromFile(FromUtf8(bad), im);
  EXPECT_EQ(at(inside.x, inside.y), clWhite);
  // A folder and a missing name likewise.
  preview.LoadFromFile(shaft, im);
  preview.LoadFromFile(FromUtf8(dir), im);
  EXPECT_EQ(at(inside.x, inside.y), clWhite);
}


// The dialog is shown again and again; what it shows of the thumbnail on
// the screen must be the file selected in this use, or nothing.
TEST_F(OpenDialogTest, TheShownThumbnailIsNeverAFileThatIsNotSelected) {
  fs::copy_file(fs::path(ToUtf8(shaft)), fs::path(dir) / "shaft.dw1");
  dlg->InitialDir = Dir();
  dlg->KresbyDir = Dir();
  // The screen pixel where the shaft's section is filled (at Z 20 it is
  // 15 high).
  oMousePoint inside{0, 0};
  auto screen = [&] {
    for (int i = 0; i < 5; ++i) platform::ProcessMessages(false);
    UpdateWindow(dlg->Handle());
    HDC dc = GetDC(dlg->Handle());
    const COLORREF c = GetPixel(dc, dlg->PreviewImage->Left() + inside.x, dlg->PreviewImage->Top() + inside.y);
    ReleaseDC(dlg->Handle(), dc);
    return TColor(c);
  };
  auto showSelected = [&] {
    dlg->SaveDialog = false;
    dlg->FileName.clear();
    dlg->Show();
    ASSERT_NE(Select(u"shaft.dw1"), nullptr);
    dlg->FoldersSelectItem(dlg->Folders->Selected(), true);
    inside = dlg->Preview->SizeToPixel({20, 8});
    ASSERT_EQ(screen(), clYellow) << "the shaft's thumbnail is not shown";
  };
  struct Road {
    const char* name;
    std::function<void()> then;
  } roads[] = {
      {"cancelled, then saving under a new name",
       [&] {
         dlg->Hide();
         dlg->SaveDialog = true;
         dlg->FileName = Dir() + u"z.dw1";
         dlg->Show();
       }},
      {"cancelled, then opening again",
       [&] {
         dlg->Hide();
         dlg->Show();
       }},
      {"the selection dropped",
       [&] {
         TListItem* was = dlg->Folders->Selected();
         dlg->Folders->SetSelected(nullptr);
         dlg->FoldersSelectItem(was, false);
       }},
      {"another folder listed", [&] { dlg->DisplayDir(Dir() + u"b/", dlg->Mask()); }},
      {"up to the drive list", [&] {
         dlg->DisplayedDir = u"/";
         dlg->SpeedButton5Click();
       }},
  };
  for (const Road& r : roads) {
    showSelected();
    r.then();
    EXPECT_EQ(screen(), clWhite) << r.name;
    dlg->Hide();
  }
}


// The thumbnail sits inside its frame with a little of the dialog's colour
// around it, and the frame leaves room to the buttons below.
TEST_F(OpenDialogTest, TheThumbnailStandsClearOfItsFrame) {
  dlg->InitialDir = Dir();
  dlg->Show();
  for (int i = 0; i < 5; ++i) platform::ProcessMessages(false);
  UpdateWindow(dlg->Handle());
  const COLORREF face = ColorToRGB(dlg->Color());
  TImage* im = dlg->PreviewImage;
  const Integer l = im->Left(), t = im->Top(), r = l + im->Width() - 1, b = t + im->Height() - 1;
  const Integer mx = (l + r) / 2, my = (t + b) / 2;
  HDC dc = GetDC(dlg->Handle());
  struct Side {
    const char* name;
    Integer x, y, dx, dy;
  } sides[] = {{"left", l, my, -1, 0}, {"right", r, my, 1, 0}, {"top", mx, t, 0, -1}, {"bottom", mx, b, 0, 1}};
  for (const Side& s : sides) {
    EXPECT_EQ(GetPixel(dc, s.x, s.y), COLORREF(clWhite)) << s.name << ": the picture's own edge";
    for (Integer k = 1; k <= 2; ++k)
      EXPECT_EQ(GetPixel(dc, s.x + k * s.dx, s.y + k * s.dy), face) << s.name << ": " << k << " pixel(s) out";
  }
  ReleaseDC(dlg->Handle(), dc);
  EXPECT_LT(dlg->Bevel1->Top() + dlg->Bevel1->Height(), dlg->OKBtn->Top()) << "the frame runs into the Open button";
  EXPECT_LE(dlg->Bevel1->Left() + dlg->Bevel1->Width(), dlg->ClientWidth());
  dlg->Hide();
}

}  // namespace

// The dialog comes back where it was last dragged, but whole on the screen:
// dragged partly off any edge it moves back in, and one left inside stays
// where it was.
TEST_F(OpenDialogTest, TheDialogComesBackWholeOnTheScreen) {
  const TRect work = Screen->WorkAreaRect();
  const Integer w = dlg->Width(), h = dlg->Height();
  ASSERT_LT(w, work.Width());
  ASSERT_LT(h, work.Height());
  dlg->InitialDir = Dir();
  struct Case {
    const char* name;
    Integer left, top, wantLeft, wantTop;
  } cases[] = {
      {"below and right of the screen", work.Right - w / 3, work.Bottom - h / 3, work.Right - w, work.Bottom - h},
      {"above and left of it", work.Left - w / 2, work.Top - 40, work.Left, work.Top},
      {"inside", work.Left + 10, work.Top + 20, work.Left + 10, work.Top + 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg->SetBounds(c.left, c.top, w, h);
    dlg->FormShow();
    EXPECT_EQ(dlg->Left(), c.wantLeft);
    EXPECT_EQ(dlg->Top(), c.wantTop);
    EXPECT_EQ(dlg->Width(), w);
    EXPECT_EQ(dlg->Height(), h);
  }
}
