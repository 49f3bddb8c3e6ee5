// A language file renames ribbon pages after they were added: the renamed
// tabs are measured again and the tabs after them move.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "support/TestEnvironment.h"
#include "ui/ribbon/AdvToolBarPager.h"

// The component names matter as much as the captions: the language file finds each page by its
// name under the heading of its class, in a file named after the form.
TEST(RibbonPageCaptions, ALanguageFileCaptionRefitsTheTabs) {
  Application->Initialize();
  TForm* form = CreateObject<TForm>(nullptr);
  form->SetName(u"FMain");
  form->SetBounds(0, 0, 900, 300);
  auto* pager = CreateObject<TAdvToolBarPager>(form);
  pager->SetParent(form);
  auto* home = CreateObject<TAdvPage>(form);
  home->SetName(u"AdvPage1");
  home->SetCaption(u"Home");
  pager->AddAdvPage(home);
  auto* view = CreateObject<TAdvPage>(form);
  view->SetName(u"AdvPage2");
  view->SetCaption(u"View");
  pager->AddAdvPage(view);
  // Both values are taken before the import, as the baseline for the comparisons below.
  const Integer width = home->GetTabWidth(), viewLeft = pager->GetTabRect(1).Left;

  const std::string dir = kestrane_test::MakeTempDir("kestrane-ribbon-language");
  {
    // The enclosing block closes the stream, so the text is on disk before ImportFormTexts reads
    // it.
    std::ofstream out(dir + "/FMain.frm", std::ios::binary);
    out << "[Form]\r\nVerStr=KS0.9.0.1\r\n[TAdvPage]\r\nAdvPage1=Home and a much longer name\r\nAdvPage2=\r\n";
  }
  ImportFormTexts(form, FromUtf8(dir + "/FMain.frm"));
  EXPECT_EQ(home->Caption(), u"Home and a much longer name");
  EXPECT_GT(home->GetTabWidth(), width + 60);
  // Only Home stands before this tab, so both differences must match: if Home grows by 150, View
  // starts 150 further right.
  EXPECT_EQ(pager->GetTabRect(1).Left - viewLeft, home->GetTabWidth() - width) << "the next tab moves along";

  // A page without Caption shows and measures its WideCaption.
  const Integer plain = view->GetTabWidth();
  view->SetCaption(String());
  view->SetWideCaption(u"View and more");
  EXPECT_GT(view->GetTabWidth(), plain + 20);
  // The pager and both pages were created with the form as owner and go with it.
  FreeObject(form);
  std::filesystem::remove_all(dir);
}
