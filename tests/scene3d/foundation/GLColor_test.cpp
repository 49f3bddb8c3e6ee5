/*
 * Tests how TGLColor announces changes and converts between channel floats, window colours,
 * hue-saturation-value and its stored binary form. TCountingOwner counts what reaches the owner,
 * while a lambda on OnNotifyChange counts the colour's own events, so the tests can tell the two
 * paths apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/foundation/GLColor.h"

namespace {

// Counts first and then forwards to the base class; with no owner of its own, the climb ends here.
class TCountingOwner : public TGLUpdateAbleObject {
public:
  TCountingOwner() : TGLUpdateAbleObject(nullptr) {}
  int notices = 0;
  void NotifyChange(TObject* Sender) override {
    ++notices;
    TGLUpdateAbleObject::NotifyChange(Sender);
  }
};

// Builds the string byte by byte, so zero bytes are kept where a plain literal would end at the
// first one.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

}  // namespace

TEST(GLColor, ChannelsNotifyOnlyOnChange) {
  TCountingOwner owner;
  TGLColor c(&owner);
  int events = 0;
  c.OnNotifyChange = [&](TObject*) { ++events; };
  c.SetRed(0);  // black already
  EXPECT_EQ(owner.notices, 0);
  EXPECT_EQ(events, 0);
  c.SetRed(0.5f);
  EXPECT_EQ(owner.notices, 2);  // directly through the interface, then by propagation
  EXPECT_EQ(events, 1);
  c.SetChannel(1, std::numeric_limits<float>::quiet_NaN());  // an unordered compare counts as equal
  EXPECT_EQ(events, 1);
  c.SetChannel(2, 7.5f);  // no clamping
  EXPECT_EQ(c.Blue(), 7.5f);
  // Inside an update the owner still hears directly, the event waits.
  c.BeginUpdate();
  c.SetGreen(0.25f);
  // Two notices for red, two for blue and one direct notice for green make 5; NaN added none.
  EXPECT_EQ(owner.notices, 5);
  EXPECT_EQ(events, 2);
  c.EndUpdate();
  EXPECT_EQ(events, 3);

  TGLColor lonely(nullptr);
  int lonelyEvents = 0;
  lonely.OnNotifyChange = [&](TObject*) { ++lonelyEvents; };
  lonely.SetRed(1);
  EXPECT_EQ(lonelyEvents, 0);  // without owner nothing at all fires
  EXPECT_EQ(lonely.Red(), 1);
}

TEST(GLColor, WindowColoursAndBytes) {
  TCountingOwner owner;
  TGLColor c(&owner);
  // Set so that the next check shows a window colour puts alpha back to 1.
  c.SetAlpha(0.5f);
  c.SetAsWinColor(0x0000FF);
  EXPECT_TRUE(Vec4fEquals(c.Color(), {1, 0, 0, 1}));
  EXPECT_EQ(Vec4fToWinColor({0.5f, 0.5f, 0.5f, 1}), 0x808080);  // 127.5 rounds to 128
  // Red is the lowest byte and green the next: 0.25 * 255 = 63.75 rounds to 64, or 0x40. Alpha is
  // left out.
  EXPECT_EQ(Vec4fToWinColor({1, 0.25f, 0, 0}), 0x0040FF);
  EXPECT_EQ(Vec4fToWinColor({2, 0, 0, 1}), 0xFE);  // only the low 8 bits of 510
  TVector4f sys;
  WinColorToVec4f(-2147483633 /* clBtnFace */, sys, 0.5f);
  EXPECT_EQ(sys.W, 0.5f);
  EXPECT_GT(sys.X, 0);
  EXPECT_EQ(ColorRedByte(0x123456), 0x56);
  EXPECT_EQ(ColorGreenByte(0x123456), 0x34);
  EXPECT_EQ(ColorBlueByte(0x123456), 0x12);
  // What the preview does: split a dialog colour into the light's channels.
  TColor chosen = 0x00C08040;
  // Red is 0x40, green 0x80 and blue 0xC0. Dividing by 255 and rounding back gives the same bytes,
  // so the colour returns exactly.
  c.SetRed(ColorRedByte(chosen) / 255.0f);
  c.SetGreen(ColorGreenByte(chosen) / 255.0f);
  c.SetBlue(ColorBlueByte(chosen) / 255.0f);
  EXPECT_EQ(c.AsWinColor(), chosen);
}

// Hue is in degrees, the other parts run from 0 to 1, and alpha passes through. A grey has no hue,
// so 0 is expected.
TEST(GLColor, HueSaturationValue) {
  struct Case { TVector4f rgba, hsva; };
  const Case cases[] = {{{0, 0, 0, 1}, {0, 0, 0, 1}},
                        {{1, 0, 0, 1}, {0, 1, 1, 1}},
                        {{0, 0, 1, 1}, {240, 1, 1, 1}},
                        {{1, 0, 1, 1}, {300, 1, 1, 1}},
                        {{0.5f, 0.5f, 0.5f, 0.3f}, {0, 0, 0.5f, 0.3f}}};
  TCountingOwner owner;
  TGLColor c(&owner);
  for (const Case& k : cases) {
    c.SetColorVector(k.rgba);
    TVector4f h = c.HSVA();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(h[i], k.hsva[i], 1e-5f);
  }
  c.SetHSVA({120, 1, 1, 0.5f});
  EXPECT_TRUE(Vec4fEquals(c.Color(), {0, 1, 0, 0.5f}));
  c.SetColorVector({0.1f, 0.2f, 0.3f, 1});
  int before = owner.notices;
  // -90 / 60 = -1.5 lies below the first sector, yet alpha is still written and the owner told.
  c.SetHSVA({-90, 1, 1, 0.25f});  // a negative sector keeps the channels
  EXPECT_TRUE(Vec4fEquals(c.Color(), {0.1f, 0.2f, 0.3f, 0.25f}));
  EXPECT_GT(owner.notices, before);
}

TEST(GLColor, BinaryPropertyRoundTrip) {
  TCountingOwner owner;
  TGLColor c(&owner);
  c.SetColor(0.6f, 0.8f, 0.196078f, 1);
  TStringStream out;
  EXPECT_TRUE(c.ColorStored());
  c.WriteData(&out);
  // Sixteen bytes, four per channel, pin the stored layout.
  EXPECT_EQ(out.Bytes(), Bytes({0x9A, 0x99, 0x19, 0x3F, 0xCD, 0xCC, 0x4C, 0x3F, 0xAC, 0xC8, 0x48, 0x3E, 0, 0, 0x80, 0x3F}));
  TGLColor d(&owner);
  int events = 0;
  d.OnNotifyChange = [&](TObject*) { ++events; };
  int notices = owner.notices;
  // Writing left the position at the end, where ReadData would find nothing to read.
  out.SetPosition(0);
  d.ReadData(&out);
  EXPECT_TRUE(Vec4fEquals(d.Color(), c.Color()));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(owner.notices, notices);
  // Three bytes are too few for even one four-byte channel.
  TStringStream shortData(Bytes({1, 2, 3}));
  EXPECT_THROW(d.ReadData(&shortData), EReadError);

  // With default tracking the unchanged colour is not stored.
  KeepDefaultColors = true;
  TGLColor k(&owner);
  k.Initialize(ColorVecGray20);
  EXPECT_FALSE(k.ColorStored());
  k.SetRed(1);
  EXPECT_TRUE(k.ColorStored());
  // The flag is global, so it is put back for the tests that follow.
  KeepDefaultColors = false;

  d.Assign(&c);
  // Unlike ReadData, Assign announces the change, once for the whole colour.
  EXPECT_EQ(events, 1);
  EXPECT_EQ(GetPropValue(&d, u"Red"), GetPropValue(&c, u"Red"));
}
