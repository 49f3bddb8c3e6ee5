#pragma once
// Change-notifying RGBA colours of single-precision channels, the
// conversions to and from the window system's colour values, and the
// constant colour vectors other classes start from.
#include <memory>

#include "classlib/Streams.h"
#include "scene3d/foundation/GLBaseClasses.h"
#include "scene3d/foundation/GLVectorGeometry.h"

inline constexpr TVector4f ColorVecTransparent{0, 0, 0, 0};
inline constexpr TVector4f ColorVecBlack{0, 0, 0, 1};
inline constexpr TVector4f ColorVecGray20{0.2f, 0.2f, 0.2f, 1};
inline constexpr TVector4f ColorVecGray80{0.8f, 0.8f, 0.8f, 1};
inline constexpr TVector4f ColorVecWhite{1, 1, 1, 1};
inline constexpr TVector4f ColorVecOrange{1, 0.5f, 0, 1};
inline constexpr TVector4f ColorVecYellow{1, 1, 0, 1};
inline constexpr TVector4f ColorVecBlue{0, 0, 1, 1};

// When on, a colour remembers the value it was initialised with and its
// stored form is left out while it equals that default. Off unless an
// embedding design environment turns it on.
extern bool KeepDefaultColors;

// A window-system colour (system colours resolved) as a colour vector.
void WinColorToVec4f(TColor color, TVector4f& vector, Single alpha);
// Each channel * 255 rounded half to even, low 8 bits packed; alpha ignored.
TColor Vec4fToWinColor(const TVector4f& vector);
inline Byte ColorRedByte(Integer c) { return static_cast<Byte>(c); }
inline Byte ColorGreenByte(Integer c) { return static_cast<Byte>(c >> 8); }
inline Byte ColorBlueByte(Integer c) { return static_cast<Byte>(c >> 16); }

class TGLColor : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLColor, TGLUpdateAbleObject)
public:
  // Starts black.
  explicit TGLColor(TPersistent* AOwner = nullptr);
  static TGLColor* CreateInitialized(TPersistent* AOwner, const TVector4f& color,
                                     TNotifyEvent changeEvent = nullptr);

  // Sets the colour without notification (and the default when kept).
  void Initialize(const TVector4f& color);

  // Channels 0..3; writing notifies only when the value differs.
  Single GetChannel(Integer index) const { return FColor[index]; }
  void SetChannel(Integer index, Single value);
  Single Red() const { return FColor.X; }
  void SetRed(Single v) { SetChannel(0, v); }
  Single Green() const { return FColor.Y; }
  void SetGreen(Single v) { SetChannel(1, v); }
  Single Blue() const { return FColor.Z; }
  void SetBlue(Single v) { SetChannel(2, v); }
  Single Alpha() const { return FColor.W; }
  void SetAlpha(Single v) { SetChannel(3, v); }

  const TVector4f& Color() const { return FColor; }
  // Copies and notifies, without testing for a change.
  void SetColorVector(const TVector4f& value);
  const TVector4f& DirectColor() const { return FColor; }
  void SetDirectColor(const TVector4f& value) { FColor = value; }
  void SetColor(Single red, Single green, Single blue, Single alpha = 1);
  TColor AsWinColor() const { return Vec4fToWinColor(FColor); }
  // Replaces all four channels; alpha becomes 1.
  void SetAsWinColor(TColor value);
  TVector4f HSVA() const;
  void SetHSVA(const TVector4f& hsva);
  const TVector4f& DefaultColor() const { return FColor; }
  void RandomColor();
  const Single* AsAddress() const { return &FColor.X; }

  void Assign(const TPersistent* Source) override;
  // Without owner nothing happens; else an owner that takes notices hears
  // about it directly (even inside an update), then the usual propagation.
  void NotifyChange(TObject* Sender) override;

  // The 16-byte binary property "Color": red, green, blue, alpha as
  // little-endian singles. Reading does not notify.
  static constexpr const char16_t* DataPropertyName = u"Color";
  bool ColorStored() const;
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

private:
  TVector4f FColor;
  std::unique_ptr<TVector4f> FPDefaultColor;
};
