// The ribbon's caption band: a caption too long for a narrow window stays on
// one line, cut with an ellipsis, in every look and text mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "SampleTones.h"
#include "classlib/Forms.h"
#include "classlib/SysUtils.h"
#include "support/WindowHarness.h"
#include "ui/ribbon/AdvToolBarPager.h"
#include "ui/toolbars/ToolBarModule.h"

namespace {

// A maximised drawing's path joins the program's name; in a window 600
// pixels wide it is far too long for the band.
const char16_t* const kLong =
    u"Kestrane 0.1 R0 build 1 - [/home/someone/Turned parts/Shafts and spindles/Left hand spindle/shaft.dw1]";
const char16_t* const kLongWithoutDash =
    u"Kestrane 0.1 R0 build 1 [/home/someone/Turned parts/Shafts and spindles/Left hand spindle/shaft.dw1]";
const char16_t* const kShort = u"Kestrane - [shaft.dw1]";

// What the caption's text put on the band: the pixels that differ from the
// band painted without a caption.
struct Ink {
  int top = 1 << 30, bottom = -1, right = -1;
  std::vector<std::pair<int, int>> at;  // (x, y)
  Ink(const QImage& bare, const QImage& shot, const TRect& band) {
    for (int y = band.Top; y < band.Bottom; ++y)
      for (int x = band.Left; x < band.Right; ++x)
        if (bare.pixel(x, y) != shot.pixel(x, y)) {
          at.emplace_back(x, y);
          top = std::min(top, y), bottom = std::max(bottom, y), right = std::max(right, x);
        }
  }
  // The last few columns hold only dots on one low line: an ellipsis, not
  // a letter cut in two by the band's edge or the text's own last letter.
  bool EndsInDots() const {
    int dotsTop = 1 << 30, dotsBottom = -1;
    for (auto [x, y] : at)
      if (x > right - 8) dotsTop = std::min(dotsTop, y), dotsBottom = std::max(dotsBottom, y);
    return dotsBottom - dotsTop <= 3 && dotsTop > top + (bottom - top) / 2;
  }
};

struct CaptionBand : ::testing::Test {
  void SetUp() override {
    Application->Initialize();
    Form = CreateObject<TForm>(nullptr);
    Form->SetBounds(0, 0, 600, 300);
    Pager = CreateObject<TAdvToolBarPager>(Form);
    Pager->SetParent(Form);
    Pager->AddAdvPage(u"Home");
    Form->Show();
  }
  void TearDown() override {
    FreeObject(Form);
    MetroTones() = TColorTones{};
  }
  QImage Shot(const String& caption) {
    Pager->Caption()->SetCaption(caption);
    Pager->Invalidate();
    return kestrane_test::Grab(Pager->Handle());
  }
  TForm* Form = nullptr;
  TAdvToolBarPager* Pager = nullptr;
};

TEST_F(CaptionBand, ALongCaptionStaysOnOneLineCutWithAnEllipsis) {
  struct Look {
    bool tones;
    TAntiAlias mode;
  };
  for (const Look& look : {Look{false, aaClearType}, Look{false, aaNone}, Look{true, aaAntiAlias}, Look{true, aaNone}}) {
    SCOPED_TRACE(std::string(look.tones ? "tones, text mode " : "plain, text mode ") + std::to_string(int(look.mode)));
    if (look.tones) Pager->SetColorTones(kestrane_test::SampleTones());
    else Pager->LeaveTonesLook();
    Pager->SetAntiAlias(look.mode);
    const QImage bare = Shot(String());
    const TRect band = Pager->GetCaptionRect();
    ASSERT_GT(Pager->Caption()->RightIndent(), 0) << "the caption buttons' room";
    // A caption that fits: written whole, its last letter its own. Its
    // brackets reach as high and as low as any letter of the long ones.
    const Ink fits(bare, Shot(kShort), band);
    ASSERT_GE(fits.bottom, 0) << "nothing written";
    EXPECT_FALSE(fits.EndsInDots());
    for (const char16_t* caption : {kLong, kLongWithoutDash}) {
      SCOPED_TRACE(ToUtf8(caption));
      const Ink ink(bare, Shot(caption), band);
      ASSERT_GE(ink.bottom, 0) << "nothing written";
      // One line: a second one would stand below the first, both clipped
      // by the band.
      EXPECT_GE(ink.top, fits.top - 1) << "the caption wrapped";
      EXPECT_LE(ink.bottom, fits.bottom + 1) << "the caption wrapped";
      EXPECT_TRUE(ink.EndsInDots()) << "cut without an ellipsis";
      // Cut where its room ends, left of the caption buttons.
      const int end = band.Right - Pager->Caption()->RightIndent();
      EXPECT_LT(ink.right, end);
      EXPECT_GT(ink.right, end - 16) << "the room left unused";
    }
  }
}

// A caption is a window's title, a file's path among others: an "&" in it
// is written as it stands, and the caption is centred by the width of what
// is written.
TEST_F(CaptionBand, AnAmpersandIsWrittenAndMeasuredAsACharacter) {
  for (TAntiAlias mode : {aaClearType, aaNone}) {
    SCOPED_TRACE(int(mode));
    Pager->SetAntiAlias(mode);
    const QImage bare = Shot(String());
    const TRect band = Pager->GetCaptionRect();
    for (const char16_t* caption : {u"&&&&&&&&&&&&&&&&", u"R&D & sons"}) {
      SCOPED_TRACE(ToUtf8(caption));
      const Ink ink(bare, Shot(caption), band);
      ASSERT_GE(ink.bottom, 0) << "nothing written";
      int left = 1 << 30;
      for (auto [x, y] : ink.at) left = std::min(left, x);
      EXPECT_NEAR((left + ink.right) / 2.0, (band.Left + band.Right) / 2.0, 4.0) << "not centred as written";
    }
  }
}

// Below its narrowest the ribbon keeps only its caption band, caption
// buttons and all: the caption, written from the band's left, still stops
// short of the buttons rather than running on under them.
TEST_F(CaptionBand, HiddenTabsLeaveTheCaptionButtonsClearOfTheCaption) {
  Pager->SetHideState(true);
  const QImage bare = Shot(String());
  const TRect band = Pager->GetCaptionRect();
  ASSERT_NE(Pager->CaptionMinButton(), nullptr);
  const int buttons = Pager->CaptionMinButton()->Left();
  for (TAntiAlias mode : {aaClearType, aaNone}) {
    SCOPED_TRACE(int(mode));
    Pager->SetAntiAlias(mode);
    const Ink ink(bare, Shot(kLong), TRect{band.Left, band.Top, buttons, band.Bottom});
    ASSERT_GE(ink.bottom, 0) << "nothing written";
    EXPECT_LT(ink.right, buttons - 1) << "the caption runs under the buttons";
    EXPECT_TRUE(ink.EndsInDots());
  }
}

}  // namespace
