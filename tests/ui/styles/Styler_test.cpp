// The toolbar styler base class: registration, the change broadcast, pager
// styles, detaching, the menu styler link and copying.
#include <gtest/gtest.h>

#include "classlib/Forms.h"
#include "tests/ui/styles/StylerStandIns.h"

using namespace standins;
using namespace AdvToolBar;

namespace {

// The form owns the styler and a named, linked panel whose Codes list records each broadcast.
// Tests add further controls to the same form, and freeing it in TearDown ends whatever they have
// not freed themselves.
class StylerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TWinControl>(nullptr);
    Styler = CreateObject<TTestStyler>(Form);
    Panel = Make<TTestDockPanel>(Form, u"Panel");
    Panel->SetToolBarStyler(Styler);
    // Whatever was recorded while linking is dropped, so tests can compare the complete list from
    // here on.
    Panel->Codes.clear();
  }
  void TearDown() override { FreeObject(Form); }
  TWinControl* Form = nullptr;
  TTestStyler* Styler = nullptr;
  TTestDockPanel* Panel = nullptr;
};

// One change and the complete list of codes it must cause. An empty list means that the change
// reaches no control.
struct CodeCase {
  const char* What;
  std::function<void(TTestStyler*)> Act;
  std::vector<Integer> Codes;
};

}  // namespace

// Which change of the styler and its appearance objects reaches the controls
// with which code, and which reaches nobody.
TEST_F(StylerTest, ChangeCodeTable) {
  // The lambdas below hold these objects by reference, so they have to live until the loop has run
  // all cases.
  TBitmap bmp;
  TFont font;
  TVistaGradientBackground gradient;
  // A colour of its own, so that assigning the whole object is a real change. The table shows that
  // even then no code is sent, unlike a change of a single colour inside it.
  gradient.SetColor(0x123456);
  // The outcome depends on each setter. Some compare first, so SetBorderColor(clNone) on a new
  // styler reports nothing, while SetRoundEdges(true) reports code 2 although the value was
  // already true. The rows marked unchanged rely on the starting values of the styler, such as 64
  // steps, and must follow if those change.
  const CodeCase cases[] = {
      {"BackGround", [&](TTestStyler* s) { s->SetBackGround(&bmp); }, {1}},
      {"BackGroundDisplay", [](TTestStyler* s) { s->SetBackGroundDisplay(bdStretch); }, {1}},
      {"BackGroundTransparent unchanged", [](TTestStyler* s) { s->SetBackGroundTransparent(true); }, {}},
      {"Font", [&](TTestStyler* s) { s->SetFont(&font); }, {1}},
      {"RoundEdges unchanged still reports", [](TTestStyler* s) { s->SetRoundEdges(true); }, {2}},
      {"BorderColor unchanged", [](TTestStyler* s) { s->SetBorderColor(clNone); }, {}},
      {"BorderColor", [](TTestStyler* s) { s->SetBorderColor(0x102030); }, {2}},
      {"RightHandleColorDown", [](TTestStyler* s) { s->SetRightHandleColorDown(1); }, {2}},
      {"FloatingWindowBorderWidth", [](TTestStyler* s) { s->SetFloatingWindowBorderWidth(3); }, {2}},
      {"Bevel", [](TTestStyler* s) { s->SetBevel(bvRaised); }, {2}},
      {"ShowShadow", [](TTestStyler* s) { s->SetShowShadow(false); }, {2}},
      {"CaptionFont", [&](TTestStyler* s) { s->SetCaptionFont(&font); }, {2}},
      {"RightHandleImage", [&](TTestStyler* s) { s->SetRightHandleImage(&bmp); }, {2}},
      {"DragGripImage", [&](TTestStyler* s) { s->SetDragGripImage(&bmp); }, {}},
      {"DragGripStyle", [](TTestStyler* s) { s->SetDragGripStyle(dsNone); }, {5}},
      {"FormBorderColor", [](TTestStyler* s) { s->SetFormBorderColor(0x111111); }, {}},
      {"AutoThemeAdapt off again", [](TTestStyler* s) { s->SetAutoThemeAdapt(false); }, {}},
      {"SysButtonColor", [](TTestStyler* s) { s->SetSysButtonColor(0x010203); }, {11}},
      {"UpdateStyle", [](TTestStyler* s) { s->UpdateStyle(); }, {2}},
      {"Color.ColorTo", [](TTestStyler* s) { s->Color()->SetColorTo(1); }, {2}},
      {"DockColor.Steps unchanged still reports", [](TTestStyler* s) { s->DockColor()->SetSteps(64); }, {2}},
      {"Color.Mirror.Color", [](TTestStyler* s) { s->Color()->Mirror()->SetColor(1); }, {}},
      {"whole Color object", [&](TTestStyler* s) { s->SetColor(&gradient); }, {}},
      {"ColorHot.Color", [](TTestStyler* s) { s->ColorHot()->SetColor(1); }, {}},
      {"ButtonAppearance.Color", [](TTestStyler* s) { s->ButtonAppearance()->SetColor(1); }, {}},
      {"AppColor.HoverColor", [](TTestStyler* s) { s->AppColor()->SetHoverColor(1); }, {}},
      {"CaptionAppearance.CaptionColor", [](TTestStyler* s) { s->CaptionAppearance()->SetCaptionColor(1); }, {2}},
      {"ContainerAppearance.Line3D", [](TTestStyler* s) { s->ContainerAppearance()->SetLine3D(false); }, {4}},
      {"GlowButtonAppearance.ColorHot", [](TTestStyler* s) { s->GlowButtonAppearance()->SetColorHot(1); }, {7}},
      {"GlowButtonAppearance equal value", [](TTestStyler* s) { s->GlowButtonAppearance()->SetGradient(ggVertical); }, {}},
      {"GlowButtonAppearance.TranspHover", [](TTestStyler* s) { s->GlowButtonAppearance()->TranspHover = true; }, {}},
      {"CompactGlowButtonAppearance", [](TTestStyler* s) { s->CompactGlowButtonAppearance()->SetColor(1); }, {7}},
      {"PagerCaption.TextColor", [](TTestStyler* s) { s->PagerCaption()->SetTextColor(1); }, {11}},
      {"PagerCaption.Font", [](TTestStyler* s) { s->PagerCaption()->Font()->SetSize(20); }, {}},
      {"TabAppearance.ColorHot", [](TTestStyler* s) { s->TabAppearance()->SetColorHot(1); }, {10}},
      {"TabAppearance.BorderColorHot", [](TTestStyler* s) { s->TabAppearance()->SetBorderColorHot(1); }, {}},
      {"TabAppearance.HighLightColorDown", [](TTestStyler* s) { s->TabAppearance()->SetHighLightColorDown(1); }, {}},
      {"TabAppearance.BackGround.Color unchanged", [](TTestStyler* s) { s->TabAppearance()->BackGround()->SetColor(clWhite); }, {10}},
      {"TabAppearance.Font", [](TTestStyler* s) { s->TabAppearance()->Font()->SetSize(20); }, {}},
      {"PageAppearance.Color", [](TTestStyler* s) { s->PageAppearance()->SetColor(1); }, {10}},
      {"PageAppearance.ShadowColor", [](TTestStyler* s) { s->PageAppearance()->SetShadowColor(1); }, {}},
      {"GroupAppearance.PageAppearance.Color", [](TTestStyler* s) { s->GroupAppearance()->PageAppearance()->SetColor(1); }, {10}},
      {"GroupAppearance.PageAppearance.ShadowColor", [](TTestStyler* s) { s->GroupAppearance()->PageAppearance()->SetShadowColor(1); }, {}},
      {"GroupAppearance.TabAppearance.BorderColorSelected", [](TTestStyler* s) { s->GroupAppearance()->TabAppearance()->SetBorderColorSelected(1); }, {10}},
      {"GroupAppearance.ToolBarAppearance.BorderColor", [](TTestStyler* s) { s->GroupAppearance()->ToolBarAppearance()->SetBorderColor(1); }, {10}},
      {"GroupAppearance.ToolBarAppearance.Color.Color", [](TTestStyler* s) { s->GroupAppearance()->ToolBarAppearance()->Color()->SetColor(1); }, {}},
      {"GroupAppearance.CaptionAppearance.CaptionColorHot", [](TTestStyler* s) { s->GroupAppearance()->CaptionAppearance()->SetCaptionColorHot(1); }, {10}},
      {"QATAppearance.Steps", [](TTestStyler* s) { s->QATAppearance()->SetSteps(8); }, {12}},
      {"QATAppearance unchanged", [](TTestStyler* s) { s->QATAppearance()->SetSteps(64); }, {}},
      {"AdvMenuStyler none", [](TTestStyler* s) { s->SetAdvMenuStyler(nullptr); }, {6}},
      {"SystemFont", [](TTestStyler* s) { s->SetSystemFont(false); }, {}},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.What);
    // A new styler per case keeps the starting values intact, on which the unchanged rows depend,
    // and keeps one case from affecting the next.
    TTestStyler* s = CreateObject<TTestStyler>(Form);
    Panel->SetToolBarStyler(s);
    Panel->Codes.clear();
    c.Act(s);
    // Compares the whole list, so a code sent twice or an additional one fails as well as a
    // missing one.
    EXPECT_EQ(Panel->Codes, c.Codes);
    FreeObject(s);
  }
}

TEST_F(StylerTest, StartsWithTheDocumentedLook) {
  // The base class is created here, so the values are its own starting look and not something the
  // Office styler adds. The style is read from the fixture's Office styler at the end.
  auto* s = CreateObject<TCustomAdvToolBarStyler>(Form);
  EXPECT_EQ(s->Font()->Name(), u"Segoe UI");
  EXPECT_EQ(s->Font()->Size(), 9);
  EXPECT_EQ(s->CaptionFont()->Name(), u"Segoe UI");
  EXPECT_EQ(s->CaptionFont()->Size(), 8);
  EXPECT_EQ(s->ColorHot()->Color(), clNone);
  EXPECT_EQ(s->ColorHot()->ColorTo(), clNone);
  EXPECT_EQ(s->Color()->Color(), clWhite);
  EXPECT_EQ(s->RightHandleColor(), 0x9E9E9E);
  EXPECT_EQ(s->RightHandleColorTo(), clBlack);
  EXPECT_EQ(s->FormBorderColor(), clGray);
  EXPECT_EQ(s->VUZStyle(), tsOffice2003Blue);
  EXPECT_FALSE(s->QatSharpCurve());
  // With no menu styler assigned, the current one falls back to the internal one. The styler owns
  // that object, so it goes away together with the styler.
  EXPECT_EQ(s->CurrentAdvMenuStyler(), s->InternalMenuStyler());
  EXPECT_EQ(s->InternalMenuStyler()->Name(), u"InternalMenuStyler");
  EXPECT_EQ(s->InternalMenuStyler()->Owner(), s);
  EXPECT_EQ(Styler->Style(), bsCustom);
}

// Shows three rules of the broadcast: a control without a name is skipped, a control is told once
// for each entry it has on the list, and a toolbar's compact toolbar is told although it is not
// registered itself.
TEST_F(StylerTest, BroadcastReachesNamedControlsOncePerRegistration) {
  TTestToolBar* bar = Make<TTestToolBar>(Form, u"Bar");
  TTestToolBar* inner = Make<TTestToolBar>(Form, u"Inner");
  TTestPager* pager = Make<TTestPager>(Form, u"Pager");
  TTestDockPanel* unnamed = Make<TTestDockPanel>(Form, u"");
  bar->SetToolBarStyler(Styler);
  pager->SetToolBarStyler(Styler);
  unnamed->SetToolBarStyler(Styler);
  Styler->AddControl(Panel);  // a second registration
  // A null control must be accepted without leaving an entry that the broadcast would stumble
  // over.
  Styler->AddControl(nullptr);
  // Inner has no link to this styler of its own, so the code it receives can only come through the
  // bar.
  bar->Compact = inner;

  Styler->NotifyControls(4);
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{4, 4}));
  EXPECT_EQ(bar->Codes, (std::vector<Integer>{4}));
  EXPECT_EQ(inner->Codes, (std::vector<Integer>{4}));  // the compact window's toolbar first
  EXPECT_EQ(pager->Codes, (std::vector<Integer>{4}));
  EXPECT_TRUE(unnamed->Codes.empty());

  // Takes away one of the panel's two entries, not both, which is why code 5 still arrives once.
  Styler->RemoveControl(Panel);
  Panel->Codes.clear();
  Styler->NotifyControls(5);
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{5}));
}

TEST_F(StylerTest, OneFailingControlDoesNotStopTheBroadcast) {
  TTestDockPanel* second = Make<TTestDockPanel>(Form, u"Second");
  second->SetToolBarStyler(Styler);
  // The panel was registered first, so it fails before the second panel has been visited. It
  // records the code and then throws.
  Panel->ThrowOnCode = 2;
  EXPECT_NO_THROW(Styler->NotifyControls(2));
  EXPECT_EQ(second->Codes, (std::vector<Integer>{2}));
}

// A control that leaves during the broadcast: the bound was taken at the
// start, the indices past the end are read and skipped without harm.
TEST_F(StylerTest, ControlLeavingDuringBroadcast) {
  // Unregisters itself from inside the callback, which shortens the list while the broadcast is
  // still walking through it.
  class TLeaver : public TTestDockPanel {
  public:
    using TTestDockPanel::TTestDockPanel;
    void StylerChanged(Integer Code) override {
      TTestDockPanel::StylerChanged(Code);
      SetToolBarStyler(nullptr);
    }
  };
  TLeaver* leaver = CreateObject<TLeaver>(Form);
  leaver->SetName(u"Leaver");
  TTestDockPanel* last = Make<TTestDockPanel>(Form, u"Last");
  // Takes the panel off the list so that the leaver gets index 0 and the last panel index 1. With
  // the bound fixed at 2, the leaver goes at step 0, the last panel moves down to index 0, and
  // step 1 finds nothing.
  Styler->RemoveControl(Panel);
  leaver->SetToolBarStyler(Styler);
  last->SetToolBarStyler(Styler);
  EXPECT_NO_THROW(Styler->NotifyControls(2));
  EXPECT_EQ(leaver->Codes, (std::vector<Integer>{2}));
  EXPECT_TRUE(last->Codes.empty());  // moved to index 0, already visited
  EXPECT_EQ(Styler->ControlList()->Count(), 1);
}

// A control registered twice and then freed: every entry goes, so the next
// broadcast reads no freed control (the sanitizer build catches a read).
TEST_F(StylerTest, ControlRegisteredTwiceAndFreed) {
  // Registered twice as a toolbar following its dock's styler is: its own
  // destructor does not unregister, only the removal notice does.
  TTestToolBar* bar = Make<TTestToolBar>(Form, u"Bar");
  // Registered directly and not through SetToolBarStyler, so the bar's explicit styler stays null
  // and its BeforeDestruction does not call RemoveControl.
  Styler->AddControl(bar);
  Styler->AddControl(bar);
  // The fixture's panel plus the bar's two entries.
  EXPECT_EQ(Styler->ControlList()->Count(), 3);
  FreeObject(bar);
  // Both entries of the bar are gone and the panel's is left. This differs from RemoveControl,
  // which takes one entry per call.
  EXPECT_EQ(Styler->ControlList()->Count(), 1);
  EXPECT_EQ(Styler->ControlList()->IndexOf(bar), -1);
  Styler->NotifyControls(2);
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{2}));
}

// A styler freed before its controls: panels and pagers fall back to their
// private stylers through DetachControls, toolbars through their own notice.
TEST_F(StylerTest, StylerFreedBeforeItsControls) {
  TTestToolBar* bar = Make<TTestToolBar>(Form, u"Bar");
  TTestPager* pager = Make<TTestPager>(Form, u"Pager");
  bar->SetToolBarStyler(Styler);
  pager->SetToolBarStyler(Styler);
  // A second entry for the same bar, so the destruction also has to cope with a control that is
  // listed twice.
  Styler->AddControl(bar);
  FreeObject(Styler);
  EXPECT_EQ(Panel->ToolBarStyler(), nullptr);
  EXPECT_EQ(pager->ToolBarStyler(), nullptr);
  EXPECT_EQ(bar->ToolBarStyler(), nullptr);
  // CurrentStyler returns the explicit styler if there is one, so it changes to the private one as
  // soon as that pointer is cleared.
  EXPECT_EQ(Panel->CurrentStyler(), Panel->Internal);
  EXPECT_EQ(bar->CurrentStyler(), bar->Internal);
  // The controls live on and go with the window.
  Panel->Internal->NotifyControls(1);
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{1}));
}

// Freed after its controls: nothing of them is left on its list.
TEST_F(StylerTest, StylerFreedAfterItsControls) {
  TTestToolBar* bar = Make<TTestToolBar>(Form, u"Bar");
  bar->SetToolBarStyler(Styler);
  // The bar was linked through SetToolBarStyler, so it unregisters itself before it is destroyed,
  // and the panel does the same on the next line.
  FreeObject(bar);
  FreeObject(Panel);
  EXPECT_EQ(Styler->ControlList()->Count(), 0);
  // A broadcast over an empty list must simply do nothing.
  Styler->NotifyControls(2);
  // The styler leaves the form when freed, so TearDown does not free it a second time.
  FreeObject(Styler);
}

TEST_F(StylerTest, DetachLeavesToolbarsAndForeignControls) {
  TTestToolBar* bar = Make<TTestToolBar>(Form, u"Bar");
  bar->SetToolBarStyler(Styler);
  TTestDockPanel* other = Make<TTestDockPanel>(Form, u"Other");
  Styler->AddControl(other);  // registered, but its explicit styler is not this one
  // Only a dock panel or pager whose explicit styler is this one is released. The list goes from
  // three entries to two: the panel leaves, while the bar and the other panel stay.
  Styler->DetachControls();
  EXPECT_EQ(Panel->ToolBarStyler(), nullptr);
  EXPECT_EQ(bar->ToolBarStyler(), Styler);
  EXPECT_EQ(Styler->ControlList()->Count(), 2);
}

// Glass and scenic mode depend on the library style: Windows 7 and 8 use scenic only, the Office
// 2010 styles use both, and the Office 2013 and 2007 ones use neither.
TEST_F(StylerTest, PagerStylesByLibraryStyle) {
  struct Case {
    TKSStyle Style;
    bool Glass, Scenic;
  };
  const Case cases[] = {{tsWindows7, false, true},        {tsWindows8, false, true},
                        {tsOffice2010Blue, true, true},   {tsOffice2010Black, true, true},
                        {tsOffice2013White, false, false}, {tsOffice2007Luna, false, false}};
  TTestPager* a = Make<TTestPager>(Form, u"A");
  TTestPager* b = Make<TTestPager>(Form, u"B");
  a->SetToolBarStyler(Styler);
  b->SetToolBarStyler(Styler);
  Styler->AddControl(a);  // twice on the list, handled once
  // The two pagers differ in this alone, so the shaded background can be seen to depend on the
  // composition state of each pager.
  a->Aero = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    // The counters start at zero for each style, so a pager handled twice because of its second
    // entry would show 2.
    a->HelpUpdates = b->HelpUpdates = 0;
    a->Calls.clear();
    Styler->ApplyPagerStyle(c.Style);
    EXPECT_EQ(Styler->NewVUZStyle(), c.Style);
    for (TTestPager* p : {a, b}) {
      EXPECT_EQ(p->Glass, c.Glass);
      EXPECT_EQ(p->Scenic, c.Scenic);
      EXPECT_EQ(p->HelpUpdates, 1);
      EXPECT_TRUE(p->Reload);
    }
    // Checks the order as well: the help button comes last, after glass and scenic mode have their
    // new values.
    EXPECT_EQ(a->Calls, (std::vector<std::string>{"glass", "scenic", "help"}));
    EXPECT_EQ(a->Shaded, c.Glass);  // glass and composition both on
    EXPECT_FALSE(b->Shaded);
  }
  // Custom leaves glass and scenic mode but refreshes the rest.
  a->Glass = true;
  // Glass on with scenic off is a pair that no case above produces, so a write of either value
  // would be noticed.
  a->Scenic = false;
  a->Calls.clear();
  Styler->ApplyPagerStyle(tsCustom);
  EXPECT_TRUE(a->Glass);
  EXPECT_FALSE(a->Scenic);
  // The setters for glass and scenic mode are not called at all, not even with the values the
  // pager already has.
  EXPECT_EQ(a->Calls, (std::vector<std::string>{"help"}));
  // Pager a was registered before b. The cast turns it into the interface pointer that the styler
  // hands out.
  EXPECT_EQ(Styler->FirstPager(), static_cast<IAdvStylerPager*>(a));
}

TEST_F(StylerTest, MenuStylerLink) {
  auto* menus = CreateObject<TAdvMenuStyler>(Form);
  Styler->SetAdvMenuStyler(menus);
  EXPECT_EQ(Styler->CurrentAdvMenuStyler(), menus);
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{6}));
  // Freeing the menu styler clears the link and sends code 6 again, because the controls now have
  // to use the internal one.
  FreeObject(menus);
  EXPECT_EQ(Styler->AdvMenuStyler(), nullptr);
  EXPECT_EQ(Styler->CurrentAdvMenuStyler(), Styler->InternalMenuStyler());
  // The list was not cleared in between: the first 6 comes from the assignment, the second from
  // the loss.
  EXPECT_EQ(Panel->Codes, (std::vector<Integer>{6, 6}));

  // A menu styler of another owner (none) that goes first is dropped too.
  auto* loose = CreateObject<TAdvMenuStyler>(nullptr);
  Styler->SetAdvMenuStyler(loose);
  // With no owner in common, the styler still has to hear of this removal. Otherwise its pointer
  // would be left dangling.
  FreeObject(loose);
  EXPECT_EQ(Styler->AdvMenuStyler(), nullptr);
  EXPECT_EQ(Styler->CurrentAdvMenuStyler(), Styler->InternalMenuStyler());

  // A replaced menu styler no longer reaches the styler when it goes.
  auto* first = CreateObject<TAdvMenuStyler>(nullptr);
  auto* second = CreateObject<TAdvMenuStyler>(nullptr);
  Styler->SetAdvMenuStyler(first);
  Styler->SetAdvMenuStyler(second);
  // Both assignments above send codes, so the list is emptied before the replaced menu styler
  // goes.
  Panel->Codes.clear();
  FreeObject(first);
  EXPECT_EQ(Styler->AdvMenuStyler(), second);
  // The first one is no longer linked, so its end causes neither a change of the pointer nor a
  // code.
  EXPECT_TRUE(Panel->Codes.empty());
  FreeObject(second);
  EXPECT_EQ(Styler->AdvMenuStyler(), nullptr);

  // A menu styler taken on refreshes its root item's font from the screen's
  // menu font, unless the root item keeps a font of its own.
  auto* fonts = CreateObject<TAdvMenuStyler>(nullptr);
  auto* own = CreateObject<TAdvMenuStyler>(nullptr);
  fonts->RootItem()->Font()->SetName(u"Stale");
  own->RootItem()->Font()->SetName(u"Mine");
  // With this off, the name set above has to survive the assignment. The other menu styler leaves
  // it at its starting value and loses its name to the screen's menu font.
  own->RootItem()->SetUseSystemFont(false);
  Styler->SetAdvMenuStyler(fonts);
  EXPECT_EQ(fonts->RootItem()->Font()->Name(), Screen->MenuFont()->Name());
  Styler->SetAdvMenuStyler(own);
  EXPECT_EQ(own->RootItem()->Font()->Name(), u"Mine");
  // Unlinks the last menu styler before both are freed. They have no owner, so the form would not
  // free them.
  Styler->SetAdvMenuStyler(nullptr);
  FreeObject(fonts);
  FreeObject(own);
}

TEST_F(StylerTest, SystemFontRestoresTheDefaultFontSilently) {
  TFont f;
  f.SetName(u"Courier New");
  f.SetSize(14);
  Styler->SetFont(&f);
  Styler->SetCaptionFont(&f);
  // Turning the setting off changes no font, as the next line shows. It is needed so that turning
  // it on again is a real change.
  Styler->SetSystemFont(false);
  EXPECT_EQ(Styler->Font()->Name(), u"Courier New");
  // The font setters above report codes 1 and 2. Clearing them leaves only what the next call
  // might send.
  Panel->Codes.clear();
  Styler->SetSystemFont(true);
  EXPECT_EQ(Styler->Font()->Name(), u"Segoe UI");
  EXPECT_EQ(Styler->Font()->Size(), 9);
  EXPECT_EQ(Styler->CaptionFont()->Name(), u"Segoe UI");
  // The two fonts are treated differently: the main font gets its name and size back, the caption
  // font only its name, so the 14 set above remains.
  EXPECT_EQ(Styler->CaptionFont()->Size(), 14);
  EXPECT_TRUE(Panel->Codes.empty());
}

TEST_F(StylerTest, AssignCopiesTheListedValues) {
  auto* source = CreateObject<TTestStyler>(Form);
  source->SetStyle(bsOffice2007Obsidian);
  // The single values are set after the style, because a scheme writes some of them itself:
  // Obsidian sets a floating border width of 1 and would replace this 5.
  source->SetFloatingWindowBorderWidth(5);
  source->SetFormBorderColor(0x010101);
  source->SetShow3D(false);
  source->SetBorderColor(0x020202);
  Styler->Assign(source);
  EXPECT_EQ(Styler->Color()->Color(), source->Color()->Color());
  EXPECT_EQ(Styler->DockColor()->ColorTo(), source->DockColor()->ColorTo());
  // Comes from the Obsidian scheme, so the values of a style are copied even though the style
  // itself is not.
  EXPECT_EQ(Styler->DragGripStyle(), dsNone);
  EXPECT_EQ(Styler->FloatingWindowBorderWidth(), 5);
  EXPECT_EQ(Styler->FormBorderColor(), 0x010101);
  EXPECT_FALSE(Styler->Show3D());
  EXPECT_EQ(Styler->CaptionAppearance()->CaptionColor(), source->CaptionAppearance()->CaptionColor());
  EXPECT_EQ(Styler->ButtonAppearance()->ColorHot(), source->ButtonAppearance()->ColorHot());
  // Not copied: the style, the own border colour, the glow buttons.
  EXPECT_EQ(Styler->Style(), bsCustom);
  // The source has 0x020202, so the starting colour here shows that this value is left out of the
  // copy.
  EXPECT_EQ(Styler->BorderColor(), clNone);
  EXPECT_NE(Styler->GlowButtonAppearance()->Color(), source->GlowButtonAppearance()->Color());
  // No menu styler on the source: ours stays as it is.
  EXPECT_EQ(Styler->CurrentAdvMenuStyler(), Styler->InternalMenuStyler());

  TFont font;
  // A source that is no toolbar styler is refused with an exception and not silently ignored.
  EXPECT_THROW(Styler->Assign(&font), EConvertError);
}
