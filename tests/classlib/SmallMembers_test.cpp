// Smaller members of the run-time and class library: dates and their
// formats, random numbers, MulDiv, key names, the no-theme answers, the
// keyboard-cue query, screen fonts, image-list change links, DIB bits,
// stored-only properties and the window menu.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "classlib/DateTime.h"
#include "classlib/Forms.h"
#include "classlib/Graphics.h"
#include "classlib/Menus.h"
#include "platform/KeyNames.h"
#include "platform/Profile.h"
#include "support/WindowHarness.h"

using namespace kestrane_test;

namespace {

TEST(DateTime, FormatDateTimeWritesEachSpecifier) {
  // A date is a whole number of days and a time a fraction of one, so their sum is 7 March 2026,
  // 14:05:09.042.
  TDateTime t = EncodeDate(2026, 3, 7) + EncodeTime(14, 5, 9, 42);
  // The meaning of mm depends on its place: after hh it gives the minutes, 05, and in dd/mm/yy the
  // month, 03. An am/pm mark turns 14 into 02 or 2 and is written in the case the format uses.
  // Quoted text is copied as it stands.
  struct Case {
    const char16_t* format;
    const char16_t* want;
  } cases[] = {
      {u"hh:mm:ss", u"14:05:09"},
      {u"h:n:s", u"14:5:9"},
      {u"d.m.yyyy", u"7.3.2026"},
      {u"dd/mm/yy", u"07/03/26"},
      {u"ddd dddd", u"Sat Saturday"},
      {u"mmm mmmm", u"Mar March"},
      {u"hh:nn am/pm", u"02:05 pm"},
      {u"h:nn AMPM", u"2:05 PM"},
      {u"a/p", u"p"},
      {u"zzz", u"042"},
      {u"'at' hh \"o'clock\"", u"at 14 o'clock"},
      {u"ddddd", u"3/7/2026"},
      {u"c", u"3/7/2026 2:05:09 PM"},
      {u"t", u"2:05 PM"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, t), c.want) << ToUtf8(c.format);
  EXPECT_EQ(FormatDateTime(u"c", EncodeDate(2000, 1, 1)), u"1/1/2000") << "no time part at midnight";
  // Day zero of the calendar; the other dates count from here.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(2000, 3, 1) - EncodeDate(2000, 2, 28), 2.0) << "2000 is a leap year";
  Word y, m, d;
  // 1900 was not a leap year, so 1 March is day 61, straight after 28 February. A calendar that
  // treated it as one would decode another day.
  DecodeDate(EncodeDate(1900, 3, 1), y, m, d);
  EXPECT_EQ(y, 1900);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(d, 1);
  // A day or hour out of range raises and does not roll over into the next month or day.
  EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  // The week counts from Sunday as 1, which makes Saturday 7.
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 12)), 7);  // a Saturday
  TDateTime now = Now();
  EXPECT_GT(now, EncodeDate(2020, 1, 1));
}

TEST(RandomNumbers, ASeedGivesTheSameSequence) {
  // The seed is global state, so setting it again must replay the same twenty numbers.
  RandSeed = 12345;
  std::vector<Integer> a;
  for (int i = 0; i < 20; ++i) a.push_back(Random(10));
  RandSeed = 12345;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random(10), a[std::size_t(i)]);
  for (Integer v : a) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 10);
  }
  RandSeed = 0;
  EXPECT_EQ(Random(100), 0) << "the first step from seed 0 is 1";
  EXPECT_EQ(Random(0), 0);
  Extended r = Random();
  EXPECT_GE(r, 0.0L);
  EXPECT_LT(r, 1.0L);
  // Comes last because it changes the seed that the checks above depend on.
  Randomize();
}

// Worked values: 1000 * 96 / 2540 is 37.8 and gives 38; -5 / 2 is -2.5 and gives -3. A zero
// divisor answers -1, and so does 0x40000000 * 4 / 2, which is 2^31 and does not fit. 2000000000 *
// 3 passes 32 bits on the way, yet the quotient 1500000000 is exact.
TEST(MulDivTable, RoundsHalfAwayFromZeroWithoutOverflow) {
  struct Case {
    int a, b, c, want;
  } cases[] = {{1000, 96, 2540, 38}, {500, 96, 2540, 19}, {2540, 96, 2540, 96}, {-5, 1, 2, -3},
               {5, 1, 2, 3},         {1, 1, 0, -1},       {0x40000000, 4, 2, -1}, {2000000000, 3, 4, 1500000000}};
  for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(KeyNames, TheLayoutNamesEachKey) {
  auto name = [](int vk, bool extended) {
    // The argument is laid out like the lParam of a key message: the scan code from bit 16, the
    // extended-key flag in bit 24.
    LONG lp = static_cast<LONG>(MapVirtualKey(static_cast<UINT>(vk), MAPVK_VK_TO_VSC) << 16);
    if (extended) lp |= 1 << 24;
    char16_t buf[256];
    int n = GetKeyNameText(lp, buf, 256);
    return std::u16string(buf, static_cast<std::size_t>(n));
  };
  EXPECT_EQ(name('A', true), u"A");
  EXPECT_EQ(name(VK_F5, true), u"F5");
  EXPECT_EQ(name(VK_RETURN, false), u"Enter");
  EXPECT_EQ(name(VK_BACK, false), u"Backspace");
  EXPECT_EQ(name(VK_CONTROL, false), u"Ctrl");
  EXPECT_EQ(name(VK_DELETE, true), u"Delete");
  // Both Delete keys share a scan code; without the extended flag it means the one on the number
  // pad.
  EXPECT_EQ(name(VK_DELETE, false), u"Num Del");
  EXPECT_EQ(name(VK_HOME, true), u"Home");
  EXPECT_EQ(name(VK_ESCAPE, true), u"Esc");
  EXPECT_EQ(MapVirtualKey(0x1E, MAPVK_VSC_TO_VK), UINT('A'));
  EXPECT_EQ(MapVirtualKey(0xFF, MAPVK_VK_TO_VSC), 0u);
  // Room for two characters and the terminator, so Backspace is cut to Ba and the count returned
  // leaves out the terminator.
  char16_t small[3];
  EXPECT_EQ(GetKeyNameText(LONG(0x0E) << 16, small, 3), 2);
  EXPECT_EQ(std::u16string(small), u"Ba");
  EXPECT_EQ(GetKeyNameText(LONG(0x7F) << 16, small, 3), 0);
}

TEST(NoTheme, TheVisualStyleEntryPointsAnswerNoTheme) {
  EXPECT_FALSE(ThemesEnabled());
  HTHEME t = OpenThemeData(nullptr, u"CompositedWindow::Window");
  EXPECT_EQ(t, nullptr);
  LOGFONTW lf{};
  lf.lfHeight = 7;
  // A failed HRESULT is negative; the height of 7 set above shows whether the call wrote to the
  // structure anyway.
  EXPECT_LT(GetThemeSysFont(t, TMT_CAPTIONFONT, &lf), 0);
  EXPECT_EQ(lf.lfHeight, 7) << "the font is left alone";
  EXPECT_EQ(CloseThemeData(nullptr), S_OK);
}

class SmallMembersTest : public ::testing::Test {
protected:
  // Runs before each test in the same process, so Initialize has to bear being called again.
  void SetUp() override { Application->Initialize(); }
};

TEST_F(SmallMembersTest, FormsAnswerTheKeyboardCueQueryAndStoreTheirFlags) {
  auto* f = CreateObject<TForm>(nullptr);
  f->Show();
  // The answer is a set of flags for cues that are hidden, so 0 means none are.
  EXPECT_EQ(SendMessage(f->Handle(), WM_QUERYUISTATE, 0, 0), 0) << "cues are shown";
  EXPECT_TRUE(f->Ctl3D());
  // Setting the property directly also stops the form from taking it from its parent, as
  // ParentCtl3D shows.
  f->SetCtl3D(false);
  EXPECT_FALSE(f->Ctl3D());
  EXPECT_FALSE(f->ParentCtl3D());
  f->SetAutoScroll(false);
  f->SetScaled(false);
  EXPECT_FALSE(f->AutoScroll());
  EXPECT_FALSE(f->Scaled());
  auto* menu = CreateObject<TMainMenu>(f);
  auto* window = NewItem(f, u"&Window", 0, false, true, nullptr, u"WindowItem");
  menu->Items()->Add(window);
  f->SetWindowMenu(window);
  EXPECT_EQ(f->WindowMenu(), window);
  // The form holds only a reference to the item, so freeing the item must clear it, or WindowMenu
  // would point at freed memory.
  FreeObject(window);
  EXPECT_EQ(f->WindowMenu(), nullptr);
  FreeObject(f);
}

TEST_F(SmallMembersTest, TheScreenKnowsItsFonts) {
  TStrings* fonts = Screen->Fonts();
  ASSERT_GT(fonts->Count(), 0);
  EXPECT_GE(fonts->IndexOf(u"DejaVu Sans"), 0);
  EXPECT_EQ(Screen->MenuFont()->Name(), u"Segoe UI");
  EXPECT_EQ(Screen->HintFont()->Name(), u"Segoe UI");
  EXPECT_EQ(Screen->HintFont()->Color(), clInfoText);
}

TEST_F(SmallMembersTest, ChangeLinksHearTheirImageList) {
  auto* list = CreateObject<TImageList>(nullptr);
  TChangeLink link;
  std::vector<TObject*> heard;
  link.OnChange = [&](TObject* Sender) { heard.push_back(Sender); };
  list->RegisterChanges(&link);
  EXPECT_EQ(link.Sender(), list);
  TBitmap bmp;
  bmp.SetSize(16, 16);
  list->Add(&bmp, nullptr);
  EXPECT_EQ(heard, (std::vector<TObject*>{list}));
  // After this the list's changes no longer reach the link, so Clear leaves the count at the one
  // call that Add made.
  list->UnRegisterChanges(&link);
  list->Clear();
  EXPECT_EQ(heard.size(), 1u);
  // Registered again so that the list is freed while a link still hangs on it; the link outlives
  // it and must lose its sender.
  list->RegisterChanges(&link);
  FreeObject(list);
  EXPECT_EQ(link.Sender(), nullptr) << "the link knows its list is gone";
  {
    auto* other = CreateObject<TImageList>(nullptr);
    auto* temp = new TChangeLink;
    other->RegisterChanges(temp);
    // The link must take itself off the list when it is destroyed, or Clear would call through a
    // dangling pointer.
    delete temp;  // a freed link leaves the list
    other->Clear();
    FreeObject(other);
  }
}

TEST_F(SmallMembersTest, GetDibGivesBottomUpRows) {
  TBitmap bmp;
  bmp.SetSize(3, 2);
  // Two different colours in opposite corners, so that swapped rows, columns or colour channels
  // would show.
  bmp.Canvas()->SetPixels(0, 0, clRed);
  bmp.Canvas()->SetPixels(2, 1, clBlue);
  Cardinal info = 0, image = 0;
  GetDIBSizes(bmp.Handle(), info, image);
  EXPECT_EQ(info, sizeof(BITMAPINFOHEADER));
  // 3 pixels by 2 rows at 4 bytes each: 24 bytes. The sizes must be asked for first, as they set
  // the length of both buffers.
  EXPECT_EQ(image, 3u * 2u * 4u);
  std::vector<std::uint8_t> header(info), bits(image);
  ASSERT_TRUE(GetDIB(bmp.Handle(), nullptr, header.data(), bits.data()));
  BITMAPINFOHEADER h;
  std::memcpy(&h, header.data(), sizeof h);
  EXPECT_EQ(h.biWidth, 3);
  // A positive height is how a DIB header says that its rows run from the bottom up.
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biBitCount, 32);
  // Row 0 of the DIB is the bitmap's bottom row: blue at x = 2 (B G R order).
  EXPECT_EQ(bits[2 * 4 + 0], 255);
  EXPECT_EQ(bits[2 * 4 + 2], 0);
  // The top row comes second: red at x = 0.
  EXPECT_EQ(bits[3 * 4 + 2], 255);
  // Each row takes 3 * 4 = 12 bytes, so the top row starts at byte 12, with blue there and red at
  // byte 14.
  EXPECT_EQ(bits[3 * 4 + 0], 0);
  // Both sizes still hold the earlier answers, so a null bitmap must set info to 0 and not just
  // leave it.
  GetDIBSizes(nullptr, info, image);
  EXPECT_EQ(info, 0u);
  EXPECT_FALSE(GetDIB(nullptr, nullptr, header.data(), bits.data()));
}

}  // namespace
