// A full set of colour tones for the ribbon tests: light background, grey
// foreground, a blue selection, a pale hover. Tests change the one part
// whose colour they look for.
#pragma once

#include "ui/ribbon/AdvToolBarPager.h"

namespace kestrane_test {

inline TColorTones SampleTones() {
  TColorTones tones;
  tones.Background = {TColor(0x00F0F0F0), TColor(0x00D0D0D0), TColor(0x00303030)};
  tones.Foreground = {TColor(0x00E0E0E0), TColor(0x00A0A0A0), TColor(0x00202020)};
  tones.Selected = {TColor(0x00B05A2B), TColor(0x00904010), TColor(0x00FFFFFF)};
  tones.Hover = {TColor(0x00F5E2D5), TColor(0x00E0C0A0), TColor(0x00000000)};
  tones.Disabled = {TColor(0x00E0E0E0), TColor(0x00C0C0C0), TColor(0x00808080)};
  return tones;
}

}  // namespace kestrane_test
