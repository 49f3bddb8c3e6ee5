// The glow button's colour set: its start values, which writes report and
// what a copy takes.
#include <gtest/gtest.h>

#include "ui/controls/AdvGlowButton.h"

namespace {
// Checks the glow button's colour set on its own, with no form or window. Each test builds fresh
// appearance objects, so no test depends on another's writes. Start values are compared first,
// then the setters are watched through OnChange, and last a whole set is copied with Assign. RGB
// packs red into the low byte, so RGB(0, 0, 255) is 0xFF0000, pure blue.
constexpr TColor RGB(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }
}  // namespace

TEST(GlowAppearance, StartValues) {
  TGlowButtonAppearance a;
  struct Case {
    const char* What;
    TColor Got, Want;
  };
  const Case cases[] = {
      {"Color", a.Color(), RGB(255, 255, 255)},
      {"ColorMirror", a.ColorMirror(), RGB(192, 192, 192)},
      {"BorderColor", a.BorderColor(), RGB(192, 192, 192)},
      {"ColorHot", a.ColorHot(), RGB(225, 240, 245)},
      {"ColorMirrorHotTo", a.ColorMirrorHotTo(), RGB(244, 248, 255)},
      {"BorderColorHot", a.BorderColorHot(), RGB(0, 0, 255)},
      {"ColorDown", a.ColorDown(), RGB(202, 216, 245)},
      {"ColorMirrorDownTo", a.ColorMirrorDownTo(), RGB(220, 223, 255)},
      {"BorderColorDown", a.BorderColorDown(), RGB(0, 0, 128)},
      {"ColorCheckedTo", a.ColorCheckedTo(), RGB(160, 189, 249)},
      {"BorderColorChecked", a.BorderColorChecked(), RGB(0, 0, 255)},
      {"ColorDisabled", a.ColorDisabled(), RGB(242, 242, 242)},
      {"ColorMirrorDisabled", a.ColorMirrorDisabled(), RGB(182, 182, 182)},
      {"BorderColorDisabled", a.BorderColorDisabled(), RGB(128, 128, 128)},
      {"BorderColorFocused", a.BorderColorFocused(), RGB(137, 173, 228)},
      {"TextColorHot", a.TextColorHot(), clBlack},
  };
  for (const Case& c : cases) {
    // All rows share one EXPECT_EQ line, so the trace is what names the failing colour.
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Got, c.Want);
  }
  EXPECT_EQ(a.GradientHot(), ggRadial);
  EXPECT_EQ(a.GradientChecked(), ggRadial);
  EXPECT_EQ(a.GradientMirrorChecked(), ggVertical);
  EXPECT_EQ(a.Gradient(), ggVertical);
  EXPECT_TRUE(a.SystemFont());
  EXPECT_FALSE(a.TranspHover);
  EXPECT_FALSE(a.NoBorderDefault);
}

TEST(GlowAppearance, WritesReportOnlyChanges) {
  TGlowButtonAppearance a;
  int reports = 0;
  a.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &a);
    ++reports;
  };
  // Writing back the current value must stay silent, for a colour and for a gradient alike.
  a.SetColorMirrorDisabledTo(a.ColorMirrorDisabledTo());
  a.SetGradientMirrorDown(a.GradientMirrorDown());
  EXPECT_EQ(reports, 0);
  a.SetColorMirrorDisabledTo(1);
  a.SetGradientMirrorDown(ggDiagonalBackward);
  // Counts as a change because SystemFont starts out true.
  a.SetSystemFont(false);
  EXPECT_EQ(reports, 3);
  a.TranspHover = true;  // a plain field
  EXPECT_EQ(reports, 3);
}

TEST(GlowAppearance, CopyTakesAllButTheFocusFrame) {
  TGlowButtonAppearance source, target;
  source.SetColorHot(1);
  source.SetGradientDisabled(ggDiagonalForward);
  source.SetBorderColorChecked(2);
  // Differs from the start value, so a copied focus frame would show up in the target.
  source.SetBorderColorFocused(3);
  source.SetTextColorDown(4);
  source.SetSystemFont(false);
  source.TranspHover = true;
  source.NoBorderDefault = true;
  int reports = 0;
  // Attached to the target just before the copy, so the count covers Assign alone.
  target.OnChange = [&](TObject*) { ++reports; };
  target.Assign(&source);
  EXPECT_EQ(target.ColorHot(), 1);
  EXPECT_EQ(target.GradientDisabled(), ggDiagonalForward);
  EXPECT_EQ(target.BorderColorChecked(), 2);
  EXPECT_EQ(target.BorderColorFocused(), RGB(137, 173, 228));
  EXPECT_EQ(target.TextColorDown(), 4);
  EXPECT_FALSE(target.SystemFont());
  EXPECT_TRUE(target.TranspHover);
  EXPECT_TRUE(target.NoBorderDefault);
  // The five are ColorHot, GradientDisabled, BorderColorChecked, TextColorDown and SystemFont;
  // TranspHover and NoBorderDefault change without a report.
  EXPECT_EQ(reports, 5);  // through the setters, one per differing value

  TFont font;
  // A source of another class is refused with an exception, not skipped.
  EXPECT_THROW(target.Assign(&font), EConvertError);
}
