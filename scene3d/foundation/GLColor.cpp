/*
 * Holds a colour as four singles, converts it to and from window-system colours and hue,
 * saturation and value, and streams it as one binary block. The public setters write FColor and
 * then call NotifyChange, which reaches the owner; Initialize, SetDirectColor and ReadData write
 * without a notice. The static initialisers at the end make the channels known to the property and
 * streaming system.
 */
#include "scene3d/foundation/GLColor.h"

#include <cstring>
#include <random>

#include "classlib/ComponentStreams.h"
#include "platform/Gdi.h"

bool KeepDefaultColors = false;

void WinColorToVec4f(TColor color, TVector4f& vector, Single alpha) {
  // A negative value names a system colour by its low byte and is looked up first. Red sits in the
  // lowest byte: 0x0080FF gives X = 1, Y = 128/255 and Z = 0.
  std::uint32_t rgb = color < 0 ? static_cast<std::uint32_t>(GetSysColor(color & 0xFF))
                                : static_cast<std::uint32_t>(color);
  vector.X = static_cast<Single>((rgb & 0xFF) / 255.0);
  vector.Y = static_cast<Single>(((rgb >> 8) & 0xFF) / 255.0);
  vector.Z = static_cast<Single>(((rgb >> 16) & 0xFF) / 255.0);
  vector.W = alpha;
}

TColor Vec4fToWinColor(const TVector4f& v) {
  // 0.5 * 255 = 127.5 rounds to the even 128. The mask keeps a channel from spilling into its
  // neighbour's byte.
  auto channel = [](Single c) { return FloatRound(static_cast<Single>(c * 255.0)) & 0xFF; };
  return channel(v.X) | (channel(v.Y) << 8) | (channel(v.Z) << 16);
}

TGLColor::TGLColor(TPersistent* AOwner) : TGLUpdateAbleObject(AOwner), FColor(ColorVecBlack) {
  Initialize(ColorVecBlack);
}

TGLColor* TGLColor::CreateInitialized(TPersistent* AOwner, const TVector4f& color, TNotifyEvent changeEvent) {
  TGLColor* c = CreateObject<TGLColor>(AOwner);
  c->Initialize(color);
  c->OnNotifyChange = std::move(changeEvent);
  return c;
}

void TGLColor::Initialize(const TVector4f& color) {
  FColor = color;
  // The switch is read at this moment: a colour initialised while it is off has no default, and
  // ColorStored then answers true.
  if (KeepDefaultColors) {
    if (!FPDefaultColor) FPDefaultColor = std::make_unique<TVector4f>();
    *FPDefaultColor = color;
  }
}

void TGLColor::SetChannel(Integer index, Single value) {
  // Equal, or unordered (a NaN on either side): nothing to announce.
  if (!(FColor[index] < value || FColor[index] > value)) return;
  FColor[index] = value;
  NotifyChange(this);
}

void TGLColor::SetColorVector(const TVector4f& value) {
  FColor = value;
  NotifyChange(this);
}

void TGLColor::SetColor(Single red, Single green, Single blue, Single alpha) {
  FColor = {red, green, blue, alpha};
  NotifyChange(this);
}

void TGLColor::SetAsWinColor(TColor value) {
  WinColorToVec4f(value, FColor, 1);
  NotifyChange(this);
}

// The largest channel picks the 120-degree base of the hue and the other two shift it. (0, 0.5, 1)
// has blue on top, so h = (0 - 0.5) * 60 / 1 + 240 = 210. Greys and black keep hue and saturation
// 0, which also avoids dividing by zero.
TVector4f TGLColor::HSVA() const {
  Single r = FColor.X, g = FColor.Y, b = FColor.Z;
  Single mn = FloatMin(FloatMin(r, g), b);
  Single v = FloatMax3(r, g, b);
  Single delta = v - mn;
  Single h = 0, s = 0;
  if (v != 0 && delta != 0) {
    s = delta / v;
    if (r == v)
      h = (g - b) * 60 / delta;
    else if (g == v)
      h = (b - r) * 60 / delta + 120;
    else
      h = (r - g) * 60 / delta + 240;
    // Only the red case can go below zero: (1, 0, 0.5) gives -30, which becomes 330.
    if (h < 0) h += 360;
  }
  return {h, s, v, FColor.W};
}

// Splits the hue into a 60-degree sector and the fraction f within it. Hue 210 with sat = val = 1
// gives h = 3.5, sector 3, f = 0.5, p = 0 and q = 0.5, hence (0, 0.5, 1), the reverse of the
// example at HSVA.
void TGLColor::SetHSVA(const TVector4f& hsva) {
  Single hue = hsva.X, sat = hsva.Y, val = hsva.Z;
  if (sat == 0) {
    FColor.X = FColor.Y = FColor.Z = val;
  } else {
    Single h = static_cast<Single>(hue * (1.0 / 60));
    Single whole = std::trunc(h);
    Single f = h - whole;
    Single p = (1 - sat) * val;
    Single q = (1 - sat * f) * val;
    Single t = (1 - (1 - f) * sat) * val;
    // The remainder folds full turns back: hue 360 gives 6 and lands in sector 0, like hue 0.
    Integer i = FloatTrunc(whole) % 6;  // keeps the sign of the dividend
    switch (i) {
      case 0: FColor.X = val; FColor.Y = t; FColor.Z = p; break;
      case 1: FColor.X = q; FColor.Y = val; FColor.Z = p; break;
      case 2: FColor.X = p; FColor.Y = val; FColor.Z = t; break;
      case 3: FColor.X = p; FColor.Y = q; FColor.Z = val; break;
      case 4: FColor.X = t; FColor.Y = p; FColor.Z = val; break;
      case 5: FColor.X = val; FColor.Y = p; FColor.Z = q; break;
      default: break;  // a negative sector leaves the channels alone
    }
  }
  FColor.W = hsva.W;
  NotifyChange(this);
}

void TGLColor::RandomColor() {
  // One generator serves all colours and is seeded once. Each channel that changes sends its own
  // notice, so a call can announce up to three times unless an update is open; alpha stays.
  static std::mt19937 rng(std::random_device{}());
  std::uniform_real_distribution<Single> u(0.0f, 1.0f);
  SetChannel(0, u(rng));
  SetChannel(1, u(rng));
  SetChannel(2, u(rng));
}

void TGLColor::Assign(const TPersistent* Source) {
  if (auto* c = dynamic_cast<const TGLColor*>(Source)) {
    // Only the channels are copied; this object keeps its own default, owner and handler.
    FColor = c->FColor;
    NotifyChange(this);
    return;
  }
  TGLUpdateAbleObject::Assign(Source);
}

void TGLColor::NotifyChange(TObject* Sender) {
  if (!Owner()) return;
  if (auto* n = dynamic_cast<IGLNotifyAble*>(Owner())) n->NotifyChange(this);
  TGLUpdateAbleObject::NotifyChange(Sender);
}

bool TGLColor::ColorStored() const { return !FPDefaultColor || !Vec4fEquals(*FPDefaultColor, FColor); }

void TGLColor::WriteData(TStream* Stream) const {
  Byte buf[16];
  for (int i = 0; i < 4; ++i) {
    std::uint32_t u;
    // Goes through the bit pattern and shifts, so the byte order does not depend on the host: 1.0
    // is 0x3F800000 and is written as 00 00 80 3F.
    std::memcpy(&u, &FColor[i], 4);
    for (int k = 0; k < 4; ++k) buf[4 * i + k] = static_cast<Byte>(u >> (8 * k));
  }
  Stream->WriteBuffer(buf, 16);
}

void TGLColor::ReadData(TStream* Stream) {
  Byte buf[16];
  Stream->ReadBuffer(buf, 16);
  for (int i = 0; i < 4; ++i) {
    std::uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u |= std::uint32_t(buf[4 * i + k]) << (8 * k);
    std::memcpy(&FColor[i], &u, 4);
  }
}

namespace {
const auto kPublished = TPublished<TGLColor>()
                            .Real(u"Red", &TGLColor::Red, &TGLColor::SetRed)
                            .Real(u"Green", &TGLColor::Green, &TGLColor::SetGreen)
                            .Real(u"Blue", &TGLColor::Blue, &TGLColor::SetBlue)
                            .Real(u"Alpha", &TGLColor::Alpha, &TGLColor::SetAlpha);

// In component streams the channels travel together as the binary "Color".
const bool kStreamed = [] {
  RegisterDefineProperties<TGLColor>(+[](TGLColor& c, TFiler& f) {
    f.DefineBinaryProperty(
        TGLColor::DataPropertyName, [&c](TStream* s) { c.ReadData(s); }, [&c](TStream* s) { c.WriteData(s); },
        c.ColorStored());
  });
  // The single channels are marked as unstored, or they would be written a second time beside the
  // binary block.
  for (const char16_t* n : {u"Red", u"Green", u"Blue", u"Alpha"})
    RegisterUnstoredProperty(TGLColor::StaticClassLink(), n);
  return true;
}();
}
