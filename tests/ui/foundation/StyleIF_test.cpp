// Colour tones, system checks, Office theme detection on the registry and
// the theme-change notifier.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "classlib/Forms.h"
#include "classlib/Registry.h"
#include "platform/Modules.h"
#include "platform/RegistryStore.h"
#include "ui/foundation/style/AdvStyleIF.h"

namespace {

// Compares these three colours exactly, with no tolerance. The result is a bare bool, so a failing
// check names the tone but not which colour differed.
bool SameTone(const TColorTone& a, const TColorTone& b) {
  return a.BrushColor == b.BrushColor && a.BorderColor == b.BorderColor && a.TextColor == b.TextColor;
}

// Spelled with the hive because it goes straight to the registry store. The key paths given to
// TRegistry below start at Software, and both must reach the same subtree or Clear would leave
// test keys behind.
const char* const kOfficeRoot = "HKCU\\Software\\Microsoft\\Office";

// Each test starts without Office keys and with the profile's libraries.
class OfficeRegistry : public ::testing::Test {
protected:
  // Clearing before the test as well as after it keeps values left by an interrupted run from
  // deciding the detection result.
  void SetUp() override { Clear(); }
  void TearDown() override {
    Clear();
    // Module registrations live outside the fixture object. Without this reset the fake
    // uxtheme.dll of XPColourSchemes would still answer in later tests.
    platform::ResetModules();
  }
  // The error text is dropped on purpose: usually there is no Office key to delete yet, and that
  // is no failure here.
  static void Clear() {
    std::string err;
    platform::RegistryStore().DeleteKey(kOfficeRoot, err);
  }
  // Opens the key with creation allowed, so a test can write a value without making the path
  // first. A failed ASSERT_TRUE returns from this helper but not from the calling test, which goes
  // on.
  static void Write(const String& key, const String& name, Integer value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
  }
  // Makes a key without values, which lets a test tell a present key with no theme value from a
  // missing key.
  static void MakeKey(const String& key) {
    TRegistry reg;
    ASSERT_TRUE(reg.CreateKey(key));
  }
};

// The theme value is named UI Theme under this key but Theme under the 14.0 and 12.0 keys, so a
// test that changes the key must change the value name with it.
const String k15 = u"Software\\Microsoft\\Office\\15.0\\Common";
const String k14 = u"Software\\Microsoft\\Office\\14.0\\Common";
const String k12 = u"Software\\Microsoft\\Office\\12.0\\Common";

// A stand-in theme library reporting a colour scheme.
const char16_t* gScheme = u"";
// The scheme and this flag are globals because the fakes are passed as bare function pointers and
// cannot capture a test's state.
bool gActive = true;
BOOL FakeIsThemeActive() { return gActive ? 1 : 0; }
// Fills the colour buffer from gScheme and reports success with 0. The lengths of the file and
// size buffers are ignored, so both need room for at least one character, and cc must be at least
// 1.
std::int32_t FakeThemeName(char16_t* file, int, char16_t* color, int cc, char16_t* size, int) {
  file[0] = size[0] = 0;
  int i = 0;
  // Stops one short of cc to leave room for the terminator: with cc 4, Metallic is cut to Met and
  // the zero goes to index 3.
  for (; gScheme[i] && i < cc - 1; ++i) color[i] = gScheme[i];
  color[i] = 0;
  return 0;
}

}  // namespace

TEST(Tones, DarkenColorTable) {
  // Each channel is scaled by 100 minus the percent and rounded by itself: at 20 percent, 255
  // becomes 204, which is 0xCC. Halves go to the even neighbour, so 7.5 rises to 8 while 4.5 falls
  // to 4.
  const struct {
    TColor color;
    Integer percent;
    TColor want;
  } cases[] = {
      {0xFFFFFF, 20, 0xCCCCCC}, {0x123456, 0, 0x123456}, {0x123456, 100, 0x000000},
      {0x00000A, 25, 0x000008},  // 7.5 rounds to the even 8
      {0x000009, 50, 0x000004},  // 4.5 rounds to the even 4
      {0xFFFFFF, -20, 0xFFFFFF}, {0xFFFFFF, 150, 0x000000},  // the percent is held to 0..100
  };
  for (const auto& c : cases) EXPECT_EQ(DarkenColor(c.color, c.percent), c.want) << c.color << " " << c.percent;
  // A system colour constant has to be turned into its real colour before the channels can be
  // scaled. Even at 0 percent the result is the resolved colour and not the constant.
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(DarkenColor(clBtnFace, 0), TColor(face));
  EXPECT_EQ(DarkenColor(clBtnFace, 20), DarkenColor(TColor(face), 20));
}

TEST(Tones, MetroSystemAndEmptySets) {
  TColorTones dark = CreateMetroTones(false, 0x0000FF, 0x00FF00);
  EXPECT_TRUE(SameTone(dark.Background, {0x000000, 0x0000FF, 0xFFFFFF}));
  EXPECT_TRUE(SameTone(dark.Selected, {0x0000FF, 0x0000FF, 0xFFFFFF}));
  // Hover is the accent darkened by 20 percent: red 255 becomes 204, or 0xCC.
  EXPECT_TRUE(SameTone(dark.Hover, {0x0000CC, 0x0000CC, 0xFFFFFF}));
  EXPECT_TRUE(SameTone(dark.Foreground, {0xC0C0C0, 0xC0C0C0, 0x000000}));
  EXPECT_TRUE(SameTone(dark.Disabled, {0xC0C0C0, 0x808080, 0x000000}));
  // Changing the last argument leaves Background and Hover as they were; both follow from the
  // first two arguments.
  TColorTones other = CreateMetroTones(false, 0x0000FF, 0x123456);
  EXPECT_TRUE(SameTone(other.Background, dark.Background));
  EXPECT_TRUE(SameTone(other.Hover, dark.Hover));
  TColorTones light = CreateMetroTones(true, 0xFFFFFF, 0xFF0000);
  // The flag swaps brush and text between black and white. The border is again the second
  // argument, which here is white too.
  EXPECT_TRUE(SameTone(light.Background, {0xFFFFFF, 0xFFFFFF, 0x000000}));

  TColorTones sys = CreateSystemTones();
  // The set holds the system colour constants themselves. Resolving them to RGB values while
  // building the set would break these comparisons.
  EXPECT_TRUE(SameTone(sys.Background, {clWindow, clHighlight, clWindowText}));
  EXPECT_TRUE(SameTone(sys.Selected, {clHighlight, clHighlight, clHighlightText}));

  // Emptiness hangs on the background: a filled Selected tone still counts as empty, while a
  // background brush alone is enough to make the set count as filled.
  TColorTones partly = CreateEmptyTones();
  partly.Selected = TColorTone{1, 2, 3};
  TColorTones brushOnly = CreateEmptyTones();
  brushOnly.Background.BrushColor = clWhite;
  const struct {
    const char* what;
    TColorTones tones;
    bool empty;
  } cases[] = {{"empty", CreateEmptyTones(), true}, {"system", sys, false},        {"metro", dark, false},
               {"only other tones", partly, true},  {"background brush", brushOnly, false}};
  for (const auto& c : cases) EXPECT_EQ(IsEmptyTones(c.tones), c.empty) << c.what;
}

TEST(SystemChecks, ProfileAndOlderSystems) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_TRUE(IsWinXPOrLater());
  EXPECT_TRUE(IsComCtl6OrLater());
  EXPECT_EQ(DefaultUIFontName(), u"Segoe UI");
  // A kernel without the locale function is an older system.
  platform::RegisterModule(u"kernel32", {});
  // The answer changes within one process, so the system check has to ask the module again and
  // must not keep its first result.
  EXPECT_FALSE(IsVistaOrLater());
  EXPECT_EQ(DefaultUIFontName(), u"Tahoma");
  // A plain TEST has no TearDown, so the stripped kernel32 must be taken out by hand or later
  // tests would run on the older system.
  platform::ResetModules();
  EXPECT_TRUE(IsVistaOrLater());
}

namespace {
// Offers IKSStyle but not IKSTones. Last starts at a value other than the one the test sends, so
// an unchanged field shows that no call arrived.
struct Styled : TObject, IKSStyle {
  TKSStyle Last = tsCustom;
  void SetComponentStyle(TKSStyle AStyle) override { Last = AStyle; }
};
}  // namespace

TEST(SystemChecks, InterfacesAreFoundOrSkipped) {
  Styled s;
  TObject plain;
  // Both objects are held as TObject pointers, so the interface has to be found from the object's
  // type at run time.
  TObject* objects[] = {&s, &plain};
  int styled = 0;
  for (TObject* o : objects)
    if (IKSStyle* i = SupportsInterface<IKSStyle>(o)) {
      i->SetComponentStyle(tsOffice2010Black);
      ++styled;
    }
  EXPECT_EQ(styled, 1);
  EXPECT_EQ(s.Last, tsOffice2010Black);
  EXPECT_EQ(SupportsInterface<IKSTones>(&s), nullptr);
  // These pin the numeric values: an enumerator inserted in the middle would shift the ones behind
  // it and fail here.
  EXPECT_EQ(int(tsOffice2013Gray), 19);
  EXPECT_EQ(int(tsCustom), 8);
  EXPECT_EQ(int(otUnknown), 13);
}

TEST_F(OfficeRegistry, DetectionOrder) {
  EXPECT_EQ(DetectOfficeTheme(), ot2003Classic);  // no keys, no visual styles

  Write(k15, u"UI Theme", 1);
  // Both generations hold a usable value, so the silver result shows that 15.0 is asked before
  // 14.0.
  Write(k14, u"Theme", 3);
  EXPECT_EQ(DetectOfficeTheme(), ot2013Silver);
  Write(k15, u"UI Theme", 3);
  EXPECT_EQ(DetectOfficeTheme(), ot2003Blue);  // and 14.0 is not consulted

  Clear();
  // The 15.0 key exists but has no UI Theme value. That does not end the search, unlike the
  // unknown value 3 above, and 14.0 gets to answer.
  MakeKey(k15);
  Write(k14, u"Theme", 3);
  EXPECT_EQ(DetectOfficeTheme(), ot2010Black);
  Write(k14, u"Theme", 0);
  EXPECT_EQ(DetectOfficeTheme(), ot2003Blue);

  Clear();
  Write(k12, u"Theme", 2);
  EXPECT_EQ(DetectOfficeTheme(), ot2007Silver);
  // -1 stands for no value found, whether the whole key is missing, as 14.0 is after Clear, or the
  // key exists without that value name, as 12.0 does without UI Theme.
  EXPECT_EQ(ReadOfficeTheme(k14), -1);
  EXPECT_EQ(ReadOfficeUITheme(k12), -1);

  // A value that is no integer is the registry's error.
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(k12, true));
  reg.WriteString(u"Theme", u"blue");
  // A value of the wrong type is not treated as missing: the exception leaves the detection
  // instead of letting it fall back to another theme.
  EXPECT_THROW(DetectOfficeTheme(), ERegistryException);
}

TEST_F(OfficeRegistry, XPColourSchemes) {
  platform::ModuleExports exports{{"IsThemeActive", reinterpret_cast<FARPROC>(&FakeIsThemeActive)},
                                  {"GetCurrentThemeName", reinterpret_cast<FARPROC>(&FakeThemeName)}};
  // With no Office keys present, detection falls back to the visual style, and this registration
  // makes the fakes answer for the theme library.
  platform::RegisterModule(u"uxtheme.dll", exports);
  // The last row repeats a known scheme with themes inactive: the name then no longer counts and
  // the result is classic.
  const struct {
    const char16_t* scheme;
    bool active;
    TOfficeTheme want;
  } cases[] = {{u"Metallic", true, ot2003Silver},
               {u"HomeStead", true, ot2003Olive},
               {u"NormalColor", true, ot2003Blue},
               {u"Other", true, ot2003Classic},
               {u"Metallic", false, ot2003Classic}};
  for (const auto& c : cases) {
    gScheme = c.scheme;
    gActive = c.active;
    EXPECT_EQ(DetectOfficeTheme(), c.want) << ToUtf8(c.scheme);
  }
  // The library is given back after every look.
  EXPECT_EQ(platform::ModuleLoadCount(u"uxtheme.dll"), 0);
}

TEST_F(OfficeRegistry, OfficeGenerations) {
  EXPECT_EQ(GetOfficeVersion(), 0);
  MakeKey(u"Software\\Microsoft\\Office\\11.0\\Common\\General");
  EXPECT_EQ(GetOfficeVersion(), 0);
  MakeKey(u"Software\\Microsoft\\Office\\14.0\\Common\\General");
  EXPECT_EQ(GetOfficeVersion(), 2);
  // The 11.0 and 14.0 keys are still there, so 3 shows that the newest generation wins. 11.0 alone
  // counts as no known generation and gives 0.
  MakeKey(u"Software\\Microsoft\\Office\\15.0\\Common\\General");
  EXPECT_EQ(GetOfficeVersion(), 3);
}

TEST(HandleLists, AddRemoveAndBounds) {
  THandleList l;
  HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
  l.Add(a);
  l.Add(a);  // no duplicate check
  l.Add(b);
  EXPECT_EQ(l.Count(), 3);
  // Removes the first match and leaves the second: a, a, b becomes a, b.
  l.DeleteValue(a);
  EXPECT_EQ(l.Count(), 2);
  EXPECT_EQ(l.Items(0), a);
  l.DeleteValue(reinterpret_cast<HWND>(0x30));
  EXPECT_EQ(l.Count(), 2);
  // Valid indexes run from 0 to Count - 1, so with two entries index 2 already raises.
  EXPECT_THROW(l.Items(2), EListError);
  l.Insert(0, b);
  EXPECT_EQ(l.Items(0), b);
  EXPECT_TRUE(l.HasValue(a));
}

TEST_F(OfficeRegistry, NotifierWithoutOfficeHasNoWatch) {
  Application->Initialize();
  TWinControl* owner = CreateObject<TWinControl>(nullptr);
  TThemeNotifier* n = GetThemeNotifier(owner);
  ASSERT_NE(n, nullptr);
  // Asking again for the same owner must give the same notifier, not create a second one.
  EXPECT_EQ(GetThemeNotifier(owner), n);
  EXPECT_EQ(n->RegMonitorThread(), nullptr);
  EXPECT_EQ(n->Notifier(), nullptr);
  n->RegisterWindow(reinterpret_cast<HWND>(0x10));  // nothing to do, nothing breaks
  n->UnRegisterWindow(reinterpret_cast<HWND>(0x10));
  FreeObject(owner);  // frees the notifier it owns
  // A second owner after the first is gone must get a notifier of its own, not a pointer left from
  // the freed one.
  TWinControl* owner2 = CreateObject<TWinControl>(nullptr);
  TThemeNotifier* n2 = GetThemeNotifier(owner2);
  EXPECT_EQ(n2->Owner(), owner2);
  FreeObject(owner2);
}

namespace {
// Counts the theme message and swallows it; other messages go on to TWinControl, which the window
// needs in order to work.
class Receiver : public TWinControl {
public:
  using TWinControl::TWinControl;
  int Changes = 0;
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_OFFICETHEMECHANGED) {
      ++Changes;
      return;
    }
    TWinControl::WndProc(M);
  }
};

// Polls until the condition holds, for at most 150 pauses of 20 ms, about 3 seconds. It calls
// DeliverChanges itself after each pause, and tests the condition once more at the end so that a
// change in the last round still counts.
template <class F>
bool WaitFor(F done, TThemeNotifier* n) {
  for (int i = 0; i < 150 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (n->RegMonitorThread()) n->RegMonitorThread()->DeliverChanges();
  }
  return done();
}
}  // namespace

TEST_F(OfficeRegistry, NotifierWatchesTheNewestGeneration) {
  Application->Initialize();
  MakeKey(u"Software\\Microsoft\\Office\\14.0\\Common\\General");
  TWinControl* owner = CreateObject<TWinControl>(nullptr);
  Receiver* receiver = CreateObject<Receiver>(owner);
  TThemeNotifier* n = GetThemeNotifier(owner);
  ASSERT_NE(n->RegMonitorThread(), nullptr);
  ASSERT_NE(n->Notifier(), nullptr);
  // The test created Common\General, which is what marks the generation as installed, but the
  // watch sits on Common, where the Theme value is stored.
  EXPECT_EQ(n->RegMonitorThread()->FKey, k14);
  EXPECT_EQ(n->RegMonitorThread()->Filter(), 4);
  EXPECT_TRUE(n->RegMonitorThread()->Running());

  n->RegisterWindow(receiver->Handle());
  // Unlike a bare THandleList, registering here drops duplicates; otherwise one change would reach
  // the window twice.
  n->RegisterWindow(receiver->Handle());
  EXPECT_EQ(n->RegMonitorThread()->WinList().Count(), 1);
  n->UnRegisterWindow(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(n->RegMonitorThread()->WinList().Count(), 1);

  int fired = 0;
  // The handler refers to the local counter, so the owner is freed before the test function ends.
  n->OnOfficeThemeChange = [&](TObject*) { ++fired; };
  Write(k14, u"Theme", 2);
  // The event and the window message are counted separately, so the wait covers both before the
  // exact counts are checked.
  EXPECT_TRUE(WaitFor([&] { return fired > 0 && receiver->Changes > 0; }, n));
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(receiver->Changes, 1);

  // Unregistered windows hear nothing more; the notifier's own window does.
  n->UnRegisterWindow(receiver->Handle());
  Write(k14, u"Theme", 3);
  // A second report also shows that the watch carries on after its first one. The wait uses the
  // event alone, because the receiver's count is meant to stay at 1.
  EXPECT_TRUE(WaitFor([&] { return fired > 1; }, n));
  EXPECT_EQ(receiver->Changes, 1);
  FreeObject(owner);
}

TEST_F(OfficeRegistry, WatchOfAMissingKeyIsQuietlyUnavailable) {
  TRegMonitorThread m;
  EXPECT_EQ(m.Filter(), 15);  // 0 reads as every kind of change
  m.FKey = u"Software\\Microsoft\\Office\\99.0\\Common";
  // A missing key is answered with false and no exception. The calls that follow must then cope
  // with a monitor that was never running.
  EXPECT_FALSE(m.Start());
  EXPECT_FALSE(m.Running());
  m.Register(reinterpret_cast<HWND>(0x10));
  m.DeliverChanges();  // nothing pending, nothing sent
  m.Stop();
}
