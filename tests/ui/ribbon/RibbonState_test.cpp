// The ribbon's saved state: whether it was collapsed and whether the quick
// access toolbar sat below it, in an ini file or the registry; a store that
// cannot be written never stops the ribbon from going.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "classlib/Forms.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "support/TestEnvironment.h"
#include "ui/ribbon/AdvQuickAccessToolBar.h"
#include "ui/ribbon/AdvToolBarPager.h"

namespace {

struct RibbonState : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Dir = kestrane_test::MakeTempDir("ribbon-state");
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 300);
  }
  void TearDown() override { FreeObject(Form); }
  TAdvToolBarPager* NewPager(const String& Key, TPersistenceLocation Where) {
    auto* p = CreateObject<TAdvToolBarPager>(Form);
    p->SetParent(Form);
    p->AddAdvPage(u"Home");
    auto* qat = CreateObject<TAdvQuickAccessToolBar>(Form);
    qat->SetParent(p);
    p->Persistence()->SetKey(Key);
    p->Persistence()->SetSection(u"Ribbon");
    p->Persistence()->SetLocation(Where);
    p->Persistence()->SetEnabled(true);
    return p;
  }
  std::string Dir;
  TForm* Form = nullptr;
};

TEST_F(RibbonState, ACollapsedRibbonWithItsToolBarBelowComesBackSo) {
  for (TPersistenceLocation where : {plIniFile, plRegistry}) {
    const String key = where == plIniFile ? FromUtf8(Dir + "/ribbon.ini") : String(u"Software\\KestraneTest\\Ribbon");
    TAdvToolBarPager* p = NewPager(key, where);
    p->SetShowQATBelow(true);
    p->Collaps();
    FreeObject(p);  // saves
    if (where == plIniFile) {
      TIniFile ini(key);
      EXPECT_EQ(ini.ReadInteger(u"Ribbon", u"Minimized", -1), 1);
      EXPECT_EQ(ini.ReadInteger(u"Ribbon", u"ShowQATBelow", -1), 1);
    }
    p = NewPager(key, where);
    ASSERT_TRUE(p->Expanded());
    p->LoadState();
    EXPECT_FALSE(p->Expanded()) << int(where);
    EXPECT_TRUE(p->ShowQATBelow()) << int(where);
    // Expanded again and saved: 0 does not switch a loaded ribbon back.
    p->Expand();
    p->SetShowQATBelow(false);
    p->SaveState();
    p->Collaps();
    p->LoadState();
    EXPECT_FALSE(p->Expanded());
    FreeObject(p);
  }
}

TEST_F(RibbonState, AStoreThatCannotBeWrittenDoesNotStopTheRibbonFromGoing) {
  // A directory stands where the ini file should be.
  TAdvToolBarPager* p = NewPager(FromUtf8(Dir), plIniFile);
  p->Collaps();
  EXPECT_ANY_THROW(p->SaveState()) << "asked directly, the failure is reported";
  EXPECT_NO_THROW(FreeObject(p));
  // Nothing saved while Persistence is off or without a section.
  p = NewPager(FromUtf8(Dir + "/off.ini"), plIniFile);
  p->Persistence()->SetEnabled(false);
  p->Collaps();
  FreeObject(p);
  std::ifstream f(Dir + "/off.ini");
  EXPECT_FALSE(f.good());
}

}  // namespace
