// The toolbar module's shared window messages and tone records.
#include <gtest/gtest.h>

#include <set>

#include "platform/Window.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {

TEST(ToolBarModuleTest, SevenMessagesAreRegisteredByTheirNamesAndDiffer) {
  const TToolBarMessages& m = ToolBarMessages();
  const struct {
    Word Id;
    const char16_t* Name;
  } table[] = {
      {m.WM_TBCOMPACTWINHIDE, u"TBCompactWinHide"},   {m.WM_TBSETAEROVISTA, u"TBSetAeroVista"},
      {m.WM_TBPSETIGNOREALT, u"TBPSetIgnoreALT"},     {m.WM_TBFUPDATECONTEXTMENU, u"TBFUpdateContextMenu"},
      {m.WM_TBSETMETRO, u"TBSetMetro"},               {m.WM_TBSETOFFICE2013, u"TBSetOffice2013"},
      {m.WM_TBSHOWSHORTCUTHINT, u"TBShowShortCutHint"},
  };
  std::set<Word> seen;
  for (const auto& row : table) {
    // RegisterWindowMessage hands out numbers from 0xC000 to 0xFFFF and returns 0 on failure, so
    // this also catches a registration that failed.
    EXPECT_GE(row.Id, 0xC000);
    // Another module registering the same name gets the same number.
    EXPECT_EQ(RegisterWindowMessage(row.Name), row.Id);
    seen.insert(row.Id);
  }
  // The set drops duplicates, so two messages sharing a number would leave fewer than seven.
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(&ToolBarMessages(), &m);
}

TEST(ToolBarModuleTest, ToneRecordsAreEmptyUntilThePagerFillsThem) {
  EXPECT_TRUE(IsEmptyTones(MetroTones()));
  EXPECT_TRUE(IsEmptyTones(Office2013Tones()));
  // MetroTones() gives access to one record shared by the whole program, so its value is copied
  // here and put back at the end; otherwise tests running later would find it filled.
  TColorTones saved = MetroTones();
  MetroTones() = CreateMetroTones(true, 0xFFFFFF, 0);
  EXPECT_FALSE(IsEmptyTones(MetroTones()));
  EXPECT_TRUE(IsEmptyTones(Office2013Tones()));
  MetroTones() = saved;
}

}  // namespace
