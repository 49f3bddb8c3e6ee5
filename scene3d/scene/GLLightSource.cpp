/*
 * Keeps the settings of a light and reports changes to them through NotifyChange. The scalar, flag
 * and style setters return early when the value is unchanged, while the colour and direction
 * setters copy their argument's value and report every time. The four sub-objects are created in
 * the constructor, live as long as the light and are freed by it, so a setter changes their
 * contents and not the pointers. Drawing does no more than pass the call on to the children.
 */
#include "scene3d/scene/GLLightSource.h"

namespace {
// The registration is a side effect of initialising this constant, so it runs during static
// initialisation; the value itself carries nothing. The style names stand in the order of the
// TLightStyle enumerators.
const bool cPublished = [] {
  TPublished<TGLLightSource>()
      .Real(u"ConstAttenuation", &TGLLightSource::ConstAttenuation, &TGLLightSource::SetConstAttenuation)
      .Real(u"LinearAttenuation", &TGLLightSource::LinearAttenuation, &TGLLightSource::SetLinearAttenuation)
      .Real(u"QuadraticAttenuation", &TGLLightSource::QuadraticAttenuation,
            &TGLLightSource::SetQuadraticAttenuation)
      .Object(u"Position", &TGLLightSource::Position, &TGLLightSource::SetPosition)
      .Enum(u"LightStyle", &TGLLightSource::LightStyle, &TGLLightSource::SetLightStyle,
            {u"lsSpot", u"lsOmni", u"lsParallel", u"lsParallelSpot"})
      .Object(u"Ambient", &TGLLightSource::Ambient, &TGLLightSource::SetAmbient)
      .Object(u"Diffuse", &TGLLightSource::Diffuse, &TGLLightSource::SetDiffuse)
      .Object(u"Specular", &TGLLightSource::Specular, &TGLLightSource::SetSpecular)
      .Bool(u"Shining", &TGLLightSource::Shining, &TGLLightSource::SetShining)
      .Object(u"SpotDirection", &TGLLightSource::SpotDirection, &TGLLightSource::SetSpotDirection)
      .Real(u"SpotExponent", &TGLLightSource::SpotExponent, &TGLLightSource::SetSpotExponent)
      .Real(u"SpotCutOff", &TGLLightSource::SpotCutOff, &TGLLightSource::SetSpotCutOff);
  return true;
}();
}  // namespace

TGLLightSource::TGLLightSource(TComponent* AOwner) : TGLBaseSceneObject(AOwner) {
  // W is 0 because this is a direction: translations must not move it.
  FSpotDirection = TGLCustomCoordinates::CreateInitialized<TGLCoordinates3>(this, {0, 0, -1, 0}, CsVector);
  FAmbient = TGLColor::CreateInitialized(this, ColorVecBlack);
  FDiffuse = TGLColor::CreateInitialized(this, ColorVecWhite);
  FSpecular = TGLColor::CreateInitialized(this, ColorVecBlack);
}

TGLLightSource::~TGLLightSource() {
  FreeObject(FSpotDirection);
  FreeObject(FAmbient);
  FreeObject(FDiffuse);
  FreeObject(FSpecular);
}

// AVector is read without a check, so it must not be null. W is forced back to 0 after the copy,
// in case the source held a point with W 1.
void TGLLightSource::SetSpotDirection(const TGLCoordinates3* AVector) {
  FSpotDirection->SetDirectVector(AVector->AsVector());
  FSpotDirection->SetW(0);
  NotifyChange(this);
}

void TGLLightSource::SetSpotExponent(Single AValue) {
  if (FSpotExponent == AValue) return;
  FSpotExponent = AValue;
  NotifyChange(this);
}

void TGLLightSource::SetSpotCutOff(Single AValue) {
  if (FSpotCutOff == AValue) return;
  // A value outside the range is dropped silently and the old one stays: 45 and 180 are taken, 120
  // is not.
  if ((AValue >= 0 && AValue <= 90) || AValue == 180) {
    FSpotCutOff = AValue;
    NotifyChange(this);
  }
}

void TGLLightSource::SetConstAttenuation(Single AValue) {
  if (FConstAttenuation == AValue) return;
  FConstAttenuation = AValue;
  NotifyChange(this);
}

void TGLLightSource::SetLinearAttenuation(Single AValue) {
  if (FLinearAttenuation == AValue) return;
  FLinearAttenuation = AValue;
  NotifyChange(this);
}

void TGLLightSource::SetQuadraticAttenuation(Single AValue) {
  if (FQuadraticAttenuation == AValue) return;
  FQuadraticAttenuation = AValue;
  NotifyChange(this);
}

void TGLLightSource::SetShining(bool AValue) {
  if (FShining == AValue) return;
  FShining = AValue;
  NotifyChange(this);
}

// The colour is copied, so the caller keeps ownership of AValue, which must not be null.
void TGLLightSource::SetAmbient(const TGLColor* AValue) {
  FAmbient->SetDirectColor(AValue->Color());
  NotifyChange(this);
}

void TGLLightSource::SetDiffuse(const TGLColor* AValue) {
  FDiffuse->SetDirectColor(AValue->Color());
  NotifyChange(this);
}

void TGLLightSource::SetSpecular(const TGLColor* AValue) {
  FSpecular->SetDirectColor(AValue->Color());
  NotifyChange(this);
}

void TGLLightSource::SetLightStyle(TLightStyle AValue) {
  if (FLightStyle == AValue) return;
  FLightStyle = AValue;
  NotifyChange(this);
}

bool TGLLightSource::Attenuated() const {
  // A parallel light has no distance to fade over, so its factors are ignored. lsParallelSpot does
  // go on to the test below, where the defaults 1, 0, 0 give false.
  if (FLightStyle == lsParallel) return false;
  return FConstAttenuation != 1 || FLinearAttenuation != 0 || FQuadraticAttenuation != 0;
}

void TGLLightSource::CoordinateChanged(TGLCustomCoordinates* Sender) {
  TGLBaseSceneObject::CoordinateChanged(Sender);
  // Turning the spot direction counts as moving the light, although the object's own position is
  // unchanged.
  if (Sender == FSpotDirection) TransformationChanged();
}

void TGLLightSource::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  // ARenderSelf has no effect here. The count is tested first because the range is inclusive and
  // would end at -1 without children.
  if (ARenderChildren && Count() > 0) RenderChildren(0, Count() - 1, ARci);
}
