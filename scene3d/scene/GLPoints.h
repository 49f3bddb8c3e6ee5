#pragma once
// A cloud of OpenGL points with per-point or common colours, five point
// styles and optional point parameters (size limits and distance
// attenuation).
#include "scene3d/foundation/GLCoordinates.h"
#include "scene3d/foundation/GLVectorLists.h"
#include "scene3d/scene/GLStageObjects.h"

class TGLPointParameters : public TGLUpdateAbleObject {
  KESTRANE_CLASS(TGLPointParameters, TGLUpdateAbleObject)
public:
  explicit TGLPointParameters(TPersistent* AOwner);
  ~TGLPointParameters() override;

  // The sizes and the attenuation (not Enabled); other sources are ignored.
  void Assign(const TPersistent* Source) override;
  // Only when enabled and the implementation offers point parameters.
  void Apply();
  void UnApply();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // Negative values are stored as 0.
  Single MinSize() const { return FMinSize; }
  void SetMinSize(Single Value);
  Single MaxSize() const { return FMaxSize; }
  void SetMaxSize(Single Value);
  Single FadeTresholdSize() const { return FFadeTresholdSize; }
  void SetFadeTresholdSize(Single Value);
  TGLCoordinates3* DistanceAttenuation() const { return FDistanceAttenuation; }
  void SetDistanceAttenuation(const TGLCoordinates3* Value) { FDistanceAttenuation->Assign(Value); }

  // The binary property "PointParams": MinSize, MaxSize, FadeTresholdSize as
  // little-endian singles, stored when one of them is not at its default.
  static constexpr const char16_t* DataPropertyName = u"PointParams";
  bool PointParamsStored() const;
  void WriteData(TStream* Stream) const;
  void ReadData(TStream* Stream);

private:
  bool FEnabled = false;
  Single FMinSize = 0;
  Single FMaxSize = 128;
  Single FFadeTresholdSize = 1;
  TGLCoordinates3* FDistanceAttenuation = nullptr;
};

enum TGLPointStyle : Byte { psSquare, psRound, psSmooth, psSmoothAdditive, psSquareAdditive };

class TGLPoints : public TGLImmaterialSceneObject {
  KESTRANE_CLASS(TGLPoints, TGLImmaterialSceneObject)
public:
  explicit TGLPoints(TComponent* AOwner);
  ~TGLPoints() override;

  void Assign(const TPersistent* Source) override;
  void BuildList(TRenderContextInfo& rci) override;

  TAffineVectorList* Positions() const { return FPositions; }
  void SetPositions(const TAffineVectorList* Value);
  // None, one common colour, or one per point (RGBA).
  TVectorList* Colors() const { return FColors; }
  void SetColors(const TVectorList* Value);
  Single Size() const { return FSize; }
  void SetSize(Single Value);
  TGLPointStyle Style() const { return FStyle; }
  void SetStyle(TGLPointStyle Value);
  bool NoZWrite() const { return FNoZWrite; }
  void SetNoZWrite(bool Value);
  // On: the points are compiled into the display list.
  bool Static() const { return FStatic; }
  void SetStatic(bool Value);
  TGLPointParameters* PointParameters() const { return FPointParameters; }
  void SetPointParameters(const TGLPointParameters* Value) { FPointParameters->Assign(Value); }

private:
  TAffineVectorList* FPositions = nullptr;
  TVectorList* FColors = nullptr;
  Single FSize = 1;
  TGLPointStyle FStyle = psSquare;
  TGLPointParameters* FPointParameters = nullptr;
  bool FStatic = false;
  bool FNoZWrite = false;
};
