/*
 * Mirrors OpenGL state in member fields, so that the inline getters answer from memory without
 * asking the driver. Callers speak in small enumerations; free functions turn these into GL
 * constants, and several enumerations also index the cached tables, so their order is part of the
 * layout. The writers share private helpers that decide whether a call is due and note the touched
 * attribute group. A raw GL call made around this class leaves a field out of date, and a writer
 * given the old value would then skip its call. Apart from the sampler getter, the indexed inline
 * getters check no range.
 */
#pragma once
// The OpenGL state cache of one rendering context. Every state change of the
// scene graph goes through it, and a writer calls OpenGL only when the value
// differs from the cached one. While a display list records, most writers
// make their call whatever the cache holds, leave the cache alone and note
// the attribute group they touch; calling the list later wraps it in a push
// and pop of exactly those groups, so the cache stays true.
#include <functional>
#include <vector>

#include "classlib/Object.h"
#include "classlib/Set.h"
#include "scene3d/foundation/GLTextureTarget.h"
#include "scene3d/foundation/GLVectorGeometry.h"

// The order is not that of the GL constants, so a value has to go through GLComparisonFunction
// rather than be added to a base. For example cfAlways is 1 here, while GL_NEVER + 1 is GL_LESS
// and GL_ALWAYS is GL_NEVER + 7.
enum TComparisonFunction : Byte { cfNever, cfAlways, cfLess, cfLEqual, cfEqual, cfGreater, cfNotEqual, cfGEqual };
// bfSrcAlphaSat stands last so that the destination factors are one unbroken run, 0 to 13.
// TDstBlendFunction is only an alias of this type, so the compiler does not hold callers to that
// run.
enum TBlendFunction : Byte {
  bfZero, bfOne, bfSrcColor, bfOneMinusSrcColor, bfDstColor, bfOneMinusDstColor, bfSrcAlpha, bfOneMinusSrcAlpha,
  bfDstAlpha, bfOneMinusDstAlpha, bfConstantColor, bfOneMinusConstantColor, bfConstantAlpha,
  bfOneMinusConstantAlpha, bfSrcAlphaSat
};
using TDstBlendFunction = TBlendFunction;  // the first 14 values
// With beMin and beMax, GL compares the raw source and destination colours and ignores the blend
// factors, so a cached blend function has no effect while either is set.
enum TBlendEquation : Byte { beAdd, beSubtract, beReverseSubtract, beMin, beMax };
// The plain and the Wrap forms differ only at the ends of the range. In an 8-bit stencil buffer
// soIncr keeps 255 at 255 and soIncrWrap takes it to 0; soDecr keeps 0 at 0 and soDecrWrap takes
// it to 255.
enum TStencilOp : Byte { soKeep, soZero, soReplace, soIncr, soDecr, soInvert, soIncrWrap, soDecrWrap };
// These follow the order of the GL constants from GL_CLEAR on: loCopy is 3 and GL_COPY is GL_CLEAR
// + 3. A new value put in the middle would break that match.
enum TLogicOp : Byte {
  loClear, loAnd, loAndReverse, loCopy, loAndInverted, loNoOp, loXOr, loOr, loNor, loEquiv, loInvert, loOrReverse,
  loCopyInverted, loOrInverted, loNAnd, loSet
};
// cmFront (0) and cmBack (1) double as the face index of the material tables, which have two rows.
// cmFrontAndBack (2) is fit for culling but is out of range for the material getters.
enum TCullFaceMode : Byte { cmFront, cmBack, cmFrontAndBack };
enum TFaceWinding : Byte { fwCounterClockWise, fwClockWise };
enum TPolygonMode : Byte { pmFill, pmLines, pmPoints };
enum THintType : Byte { hintDontCare, hintFastest, hintNicest };
enum TColorComponent : Byte { ccRed, ccGreen, ccBlue, ccAlpha };
using TColorMask = TSet<TColorComponent>;
inline constexpr TColorMask cAllColorComponents{ccRed, ccGreen, ccBlue, ccAlpha};

// Members of the one set that States() returns. Blending and colour logic also have fields of
// their own, FEnableBlend and FEnableColorLogicOp, which that getter does not consult, and the
// multisample switches exist only as separate fields.
enum TGLState : Byte {
  stAlphaTest, stAutoNormal, stBlend, stColorMaterial, stCullFace, stDepthTest, stDither, stFog, stLighting,
  stLineSmooth, stLineStipple, stIndexLogicOp, stColorLogicOp, stNormalize, stPointSmooth, stPointSprite,
  stPolygonSmooth, stPolygonStipple, stScissorTest, stStencilTest, stPolygonOffsetPoint, stPolygonOffsetLine,
  stPolygonOffsetFill, stDepthClamp
};
using TGLStates = TSet<TGLState>;

// The first 20 values stand at the bit positions of the glPushAttrib mask: sttEnable is 13 and
// GL_ENABLE_BIT is 1 << 13. sttMultisample breaks the pattern, being 20 here while
// GL_MULTISAMPLE_BIT is 1 << 29, so the set's own bits cannot serve as the GL mask.
enum TGLStateType : Byte {
  sttCurrent, sttPoint, sttLine, sttPolygon, sttPolygonStipple, sttPixelMode, sttLighting, sttFog, sttDepthBuffer,
  sttAccumBuffer, sttStencilBuffer, sttViewport, sttTransform, sttEnable, sttColorBuffer, sttHint, sttEval, sttList,
  sttTexture, sttScissor, sttMultisample
};
using TGLStateTypes = TSet<TGLStateType>;

// The value is the index into FCurrentQuery, which has exactly five slots, so a sixth query type
// needs a longer array.
enum TQueryType : Byte {
  qrySamplesPassed, qryPrimitivesGenerated, qryTransformFeedbackPrimitivesWritten, qryTimeElapsed,
  qryAnySamplesPassed
};
// Two values, matching the first dimension of FUBOStates. GL keeps a separate row of numbered
// binding points for each of these targets.
enum TGLBufferBindingTarget : Byte { bbtUniform, bbtTransformFeedBack };

// GL constants of the enumerations.
Cardinal GLComparisonFunction(TComparisonFunction v);
Cardinal GLBlendFunction(TBlendFunction v);
Cardinal GLBlendEquation(TBlendEquation v);
Cardinal GLStencilOp(TStencilOp v);
Cardinal GLLogicOp(TLogicOp v);
Cardinal GLCullFaceMode(TCullFaceMode v);
Cardinal GLFaceWinding(TFaceWinding v);
Cardinal GLPolygonMode(TPolygonMode v);
Cardinal GLHintType(THintType v);
Cardinal GLStateConstant(TGLState v);
bool GLStateIsLegacy(TGLState v);
// The glPushAttrib mask of a set of groups.
Cardinal GLAttribMask(TGLStateTypes s);

// One array per property rather than one record per light, each entry a full four-component
// vector. Two of them pack several scalars: SpotCosCutoffExponent holds the exponent in Y, and
// Attenuation holds the constant, linear and quadratic factors in X, Y and Z.
struct TLightSourceState {
  TVector4f Position[16];
  TVector4f Ambient[16];
  TVector4f Diffuse[16];
  TVector4f Specular[16];
  TVector4f SpotDirection[16];
  TVector4f SpotCosCutoffExponent[16];
  TVector4f Attenuation[16];
};
// The same seven arrays cut to 8 entries, in the form handed out by GetLightStateAsAddress. Since
// the arrays are shorter, each one after Position starts at another offset than in
// TLightSourceState, so neither struct can be copied over the other in one block.
struct TShaderLightSourceState {
  TVector4f Position[8];
  TVector4f Ambient[8];
  TVector4f Diffuse[8];
  TVector4f Specular[8];
  TVector4f SpotDirection[8];
  TVector4f SpotCosCutoffExponent[8];
  TVector4f Attenuation[8];
};

// Declared ahead so that the callback type below can name the cache before the class is defined.
// The callback is a std::function and starts empty; calling it in that state throws, so it must be
// tested first.
class TGLStateCache;
using TOnLightsChanged = std::function<void(TGLStateCache* Sender)>;

// One numbered binding point. Buffer, offset and size together make up the binding: buffer 5 at
// offset 256 is a different binding from buffer 5 at offset 0, so comparing the buffer name alone
// would miss a needed call.
struct TUBOState {
  Cardinal FBufferID = 0;
  Integer FOffset = 0;
  Integer FSize = 0;
};

// Stands for exactly one rendering context, as its fields describe what was sent to that context;
// using it while another is current would make them untrue.
class TGLStateCache : public TObject {
  KESTRANE_CLASS(TGLStateCache, TObject)
public:
  TGLStateCache();

  // ---- Capabilities and lists -------------------------------------------------
  void Enable(TGLState aState);
  void Disable(TGLState aState);
  void SetGLState(TGLState aState) { Enable(aState); }
  void UnSetGLState(TGLState aState) { Disable(aState); }
  void PerformEnable(TGLState aState);
  void PerformDisable(TGLState aState);
  TGLStates States() const { return FStates; }

  // List names start at 1; 0 (no name) is refused with an assertion failure.
  void NewList(Cardinal list, Cardinal mode);
  // Closes the recording that NewList opened. GL does not nest recordings, so the next NewList has
  // to wait for this call.
  void EndList();
  void CallList(Cardinal list);
  // Has to be paired with PopAttrib. The class holds no saved copies of its fields, so a pop
  // brings back GL's side only. That suits the calling of a list, whose recorded writes left the
  // cache as it was.
  void PushAttrib(TGLStateTypes stateTypes);
  void PopAttrib();
  // While this is true, getters of recorded state still give the value from before the list began,
  // not the one just recorded.
  bool InsideList() const { return FInsideList; }
  // The groups a list touched (empty for a list never recorded).
  TGLStateTypes ListStates(Cardinal list) const;
  // The number of entries in the table, not the vector's reserved capacity.
  size_t ListStatesCapacity() const { return FListStates.size(); }

  bool ForwardContext() const { return FForwardContext; }
  void SetForwardContext(bool v);
  bool FixedFunctionPipeLight() const { return FFFPLight; }
  // A forward-compatible context has no fixed-function lighting, so a request for it is quietly
  // turned down there: v = true with FForwardContext true stores false.
  void SetFixedFunctionPipeLight(bool v) { FFFPLight = v && !FForwardContext; }

  // ---- Blending and colour ----------------------------------------------------
  TVector4f BlendColor() const { return FBlendColor; }
  void SetBlendColor(const TVector4f& v);
  void SetBlendEquation(TBlendEquation mode);
  void SetBlendEquationSeparate(TBlendEquation modeRGB, TBlendEquation modeAlpha);
  void SetBlendFunc(TBlendFunction Src, TDstBlendFunction Dst);
  void SetBlendFuncSeparate(TBlendFunction SrcRGB, TDstBlendFunction DstRGB, TBlendFunction SrcAlpha,
                            TDstBlendFunction DstAlpha);
  TBlendFunction BlendSrcRGB() const { return FBlendSrcRGB; }
  TBlendFunction BlendSrcAlpha() const { return FBlendSrcAlpha; }
  TDstBlendFunction BlendDstRGB() const { return FBlendDstRGB; }
  TDstBlendFunction BlendDstAlpha() const { return FBlendDstAlpha; }
  TBlendEquation BlendEquationRGB() const { return FBlendEquationRGB; }
  TBlendEquation BlendEquationAlpha() const { return FBlendEquationAlpha; }
  bool EnableBlend(int Index) const { return FEnableBlend[Index]; }
  // Index is a draw buffer from 0 to 15, whereas stBlend is the single switch for them all.
  void SetEnableBlend(int Index, bool v);
  Cardinal ClampReadColor() const { return FClampReadColor; }
  void SetClampReadColor(Cardinal v);
  void SetGLAlphaFunction(TComparisonFunction func, Single ref);
  TComparisonFunction AlphaFunc() const { return FAlphaFunc; }
  Single AlphaRef() const { return FAlphaRef; }
  TLogicOp LogicOpMode() const { return FLogicOpMode; }
  void SetLogicOpMode(TLogicOp v);
  bool EnableColorLogicOp() const { return FEnableColorLogicOp; }
  void SetEnableColorLogicOp(bool v);
  // Takes no index because glColorMask sets the mask of every draw buffer at once;
  // SetColorWriteMask addresses a single one.
  void SetColorMask(TColorMask mask);
  TColorMask ColorWriteMask(int Index) const { return FColorWriteMask[Index]; }
  void SetColorWriteMask(int Index, TColorMask v);
  bool ColorWriting() const { return FColorWriting; }
  void SetGLColorWriting(bool flag);
  TVector4f ColorClearValue() const { return FColorClearValue; }
  void SetColorClearValue(const TVector4f& v);

  // ---- Depth ------------------------------------------------------------------
  TComparisonFunction DepthFunc() const { return FDepthFunc; }
  void SetDepthFunc(TComparisonFunction v);
  bool DepthWriteMask() const { return FDepthWriteMask; }
  void SetDepthWriteMask(bool v);
  Single DepthClearValue() const { return FDepthClearValue; }
  void SetDepthClearValue(Single v);
  void SetDepthRange(Double ZNear, Double ZFar);
  Double DepthRangeNear() const { return FDepthRange[0]; }
  // GL takes both ends of the range in one call, so changing one end needs the other from
  // FDepthRange. Polygon offset, line stipple and sample coverage are pairs of the same kind.
  void SetDepthRangeNear(Double v);
  Double DepthRangeFar() const { return FDepthRange[1]; }
  void SetDepthRangeFar(Double v);

  // ---- Stencil ----------------------------------------------------------------
  void SetStencilFunc(TComparisonFunction func, Integer ref, Cardinal mask);
  // GL keeps separate front and back stencil settings; the Stencil getters read the front ones and
  // the StencilBack getters the back ones. The form without a face, glStencilFunc, changes both
  // sides.
  void SetStencilFuncSeparate(TCullFaceMode face, TComparisonFunction func, Integer ref, Cardinal mask);
  void SetStencilOp(TStencilOp fail, TStencilOp zfail, TStencilOp zpass);
  void SetStencilOpSeparate(TCullFaceMode face, TStencilOp sfail, TStencilOp dpfail, TStencilOp dppass);
  TComparisonFunction StencilFunc() const { return FStencilFunc; }
  Cardinal StencilValueMask() const { return FStencilValueMask; }
  Integer StencilRef() const { return FStencilRef; }
  TStencilOp StencilFail() const { return FStencilFail; }
  TStencilOp StencilPassDepthFail() const { return FStencilPassDepthFail; }
  TStencilOp StencilPassDepthPass() const { return FStencilPassDepthPass; }
  TComparisonFunction StencilBackFunc() const { return FStencilBackFunc; }
  Cardinal StencilBackValueMask() const { return FStencilBackValueMask; }
  Cardinal StencilBackRef() const { return FStencilBackRef; }
  TStencilOp StencilBackFail() const { return FStencilBackFail; }
  TStencilOp StencilBackPassDepthFail() const { return FStencilBackPassDepthFail; }
  TStencilOp StencilBackPassDepthPass() const { return FStencilBackPassDepthPass; }
  Cardinal StencilWriteMask() const { return FStencilWriteMask; }
  void SetStencilWriteMask(Cardinal v);
  Cardinal StencilBackWriteMask() const { return FStencilBackWriteMask; }
  void SetStencilBackWriteMask(Cardinal v);
  Cardinal StencilClearValue() const { return FStencilClearValue; }
  void SetStencilClearValue(Cardinal v);

  // ---- Polygon, line, point ---------------------------------------------------
  TCullFaceMode CullFaceMode() const { return FCullFaceMode; }
  void SetCullFaceMode(TCullFaceMode v);
  TFaceWinding FrontFace() const { return FFrontFace; }
  void SetFrontFace(TFaceWinding v);
  // A mirroring transform reverses the winding of triangles on screen, so the front face has to be
  // switched for culling to keep the same sides.
  void InvertGLFrontFace();
  TPolygonMode PolygonMode() const { return FPolygonMode; }
  TPolygonMode PolygonBackMode() const { return FPolygonBackMode; }
  void SetPolygonMode(TPolygonMode v);
  void SetPolygonOffset(Single factor, Single units);
  Single PolygonOffsetFactor() const { return FPolygonOffsetFactor; }
  void SetPolygonOffsetFactor(Single v);
  Single PolygonOffsetUnits() const { return FPolygonOffsetUnits; }
  void SetPolygonOffsetUnits(Single v);
  Single LineWidth() const { return FLineWidth; }
  void SetLineWidth(Single v);
  Integer LineStippleFactor() const { return FLineStippleFactor; }
  void SetLineStippleFactor(Integer v);
  Word LineStipplePattern() const { return FLineStipplePattern; }
  void SetLineStipplePattern(Word v);
  Single PointSize() const { return FPointSize; }
  void SetPointSize(Single v);
  Single PointFadeThresholdSize() const { return FPointFadeThresholdSize; }
  void SetPointFadeThresholdSize(Single v);
  Cardinal PointSpriteCoordOrigin() const { return FPointSpriteCoordOrigin; }
  void SetPointSpriteCoordOrigin(Cardinal v);
  Cardinal ProvokingVertex() const { return FProvokingVertex; }
  void SetProvokingVertex(Cardinal v);
  bool EnableClipDistance(int Index) const { return FEnableClipDistance[Index]; }
  void SetEnableClipDistance(int Index, bool v);
  bool EnableProgramPointSize() const { return FEnableProgramPointSize; }
  void SetEnableProgramPointSize(bool v);
  bool EnablePrimitiveRestart() const { return FEnablePrimitiveRestart; }
  void SetEnablePrimitiveRestart(bool v);

  // ---- Viewport, scissor, hints, multisample -----------------------------------
  TVector4i ViewPort() const { return FViewPort; }
  void SetViewPort(const TVector4i& v);
  TVector4i ScissorBox() const { return FScissorBox; }
  void SetScissorBox(const TVector4i& v);
  THintType LineSmoothHint() const { return FLineSmoothHint; }
  void SetLineSmoothHint(THintType v);
  THintType PolygonSmoothHint() const { return FPolygonSmoothHint; }
  void SetPolygonSmoothHint(THintType v);
  THintType TextureCompressionHint() const { return FTextureCompressionHint; }
  void SetTextureCompressionHint(THintType v);
  THintType FragmentShaderDerivitiveHint() const { return FFragmentShaderDerivitiveHint; }
  void SetFragmentShaderDerivitiveHint(THintType v);
  THintType MultisampleFilterHint() const { return FMultisampleFilterHint; }
  void SetMultisampleFilterHint(THintType v);
  void SetSampleCoverage(Single Value, bool invert);
  Single SampleCoverageValue() const { return FSampleCoverageValue; }
  void SetSampleCoverageValue(Single v);
  bool SampleCoverageInvert() const { return FSampleCoverageInvert; }
  void SetSampleCoverageInvert(bool v);
  Cardinal SampleMaskValue(int Index) const { return FSampleMaskValue[Index]; }
  void SetSampleMaskValue(int Index, Cardinal v);
  bool EnableSampleAlphaToCoverage() const { return FEnableSampleAlphaToCoverage; }
  void SetEnableSampleAlphaToCoverage(bool v);
  bool EnableSampleAlphaToOne() const { return FEnableSampleAlphaToOne; }
  void SetEnableSampleAlphaToOne(bool v);
  bool EnableSampleCoverage() const { return FEnableSampleCoverage; }
  void SetEnableSampleCoverage(bool v);
  bool EnableSampleMask() const { return FEnableSampleMask; }
  void SetEnableSampleMask(bool v);
  bool EnableTextureCubeMapSeamless() const { return FEnableTextureCubeMapSeamless; }
  void SetEnableTextureCubeMapSeamless(bool v);

  // ---- Materials ----------------------------------------------------------------
  void SetGLMaterialColors(TCullFaceMode aFace, const TVector4f& emission, const TVector4f& ambient,
                           const TVector4f& diffuse, const TVector4f& specular, Integer shininess);
  // The face is a plain Cardinal here, not a TCullFaceMode. The enumeration converts without a
  // warning, so cmBack would arrive as 1, which is not GL_BACK.
  void SetGLMaterialAlphaChannel(Cardinal aFace, Single alpha);
  void SetGLMaterialDiffuseColor(Cardinal aFace, const TVector4f& diffuse);
  // f has to be cmFront or cmBack. The second index is fixed for each property: 0 emission, 1
  // ambient, 2 diffuse, 3 specular.
  TVector4f MaterialEmission(TCullFaceMode f) const { return FFrontBackColors[f][0]; }
  TVector4f MaterialAmbient(TCullFaceMode f) const { return FFrontBackColors[f][1]; }
  TVector4f MaterialDiffuse(TCullFaceMode f) const { return FFrontBackColors[f][2]; }
  TVector4f MaterialSpecular(TCullFaceMode f) const { return FFrontBackColors[f][3]; }
  Integer MaterialShininess(TCullFaceMode f) const { return FFrontBackShininess[f]; }

  // ---- Lights -------------------------------------------------------------------
  bool LightEnabling(int I) const { return FLightEnabling[I]; }
  void SetLightEnabling(int I, bool Value);
  TVector4f LightPosition(int I) const { return FLightStates.Position[I]; }
  void SetLightPosition(int I, const TVector4f& Value);
  TVector3f LightSpotDirection(int I) const;
  void SetLightSpotDirection(int I, const TVector3f& Value);
  TVector4f LightAmbient(int I) const { return FLightStates.Ambient[I]; }
  void SetLightAmbient(int I, const TVector4f& Value);
  TVector4f LightDiffuse(int I) const { return FLightStates.Diffuse[I]; }
  void SetLightDiffuse(int I, const TVector4f& Value);
  TVector4f LightSpecular(int I) const { return FLightStates.Specular[I]; }
  void SetLightSpecular(int I, const TVector4f& Value);
  // Read from its own array, not from the packed spot vector that supplies the exponent.
  Single LightSpotCutoff(int I) const { return FSpotCutoff[I]; }
  void SetSpotCutoff(int I, Single Value);
  Single LightSpotExponent(int I) const { return FLightStates.SpotCosCutoffExponent[I].Y; }
  void SetSpotExponent(int I, Single Value);
  Single LightConstantAtten(int I) const { return FLightStates.Attenuation[I].X; }
  void SetConstantAtten(int I, Single Value);
  Single LightLinearAtten(int I) const { return FLightStates.Attenuation[I].Y; }
  void SetLinearAtten(int I, Single Value);
  Single LightQuadraticAtten(int I) const { return FLightStates.Attenuation[I].Z; }
  void SetQuadAtten(int I, Single Value);
  Cardinal MaxLights();
  Integer LightNumber() const { return FLightNumber; }
  // Points into the cache itself rather than at a copy, so the contents change with later light
  // changes and the pointer dies with this object. The same goes for GetLightStateAsAddress.
  const Integer* GetLightIndicesAsAddress() const { return FLightIndices; }
  const TShaderLightSourceState* GetLightStateAsAddress();
  TOnLightsChanged OnLightsChanged;

  // ---- Textures -----------------------------------------------------------------
  Integer ActiveTexture() const { return FActiveTexture; }
  // unit counts from 0 and is used directly as an index into the 48-unit tables, so it is not a
  // GL_TEXTURE0-based constant.
  void SetActiveTexture(Integer unit);
  Cardinal TextureBinding(int unit, TGLTextureTarget target) const { return FTextureBinding[unit][target]; }
  void SetTextureBinding(int unit, TGLTextureTarget target, Cardinal name);
  // The cached name only (the texture is gone, so GL has unbound it already).
  void ClearTextureBinding(int unit, TGLTextureTarget target) { FTextureBinding[unit][target] = 0; }
  Double TextureBindingTime(int unit, TGLTextureTarget target) const { return FTextureBindingTime[unit][target]; }
  // A unit of 48 or more reads as 0, "no sampler", instead of running past the table. The unit
  // must still not be negative.
  Cardinal SamplerBinding(int unit) const { return unit < 48 ? FSamplerBinding[unit] : 0; }
  void SetSamplerBinding(int unit, Cardinal name);
  // Answers for whichever unit is active at the time, so the same target can give another result
  // after SetActiveTexture.
  bool ActiveTextureEnabled(TGLTextureTarget target) const { return FActiveTextureEnabling[FActiveTexture][target]; }
  void SetActiveTextureEnabled(TGLTextureTarget target, bool v);
  // In GL the texture matrix belongs to the active texture unit, so the unit has to be selected
  // before the matrix is set or reset.
  void SetGLTextureMatrix(const TMatrix4f& matrix);
  void ResetGLTextureMatrix();
  void ResetAllGLTextureMatrix();
  Cardinal MaxTextureSize();
  Cardinal Max3DTextureSize();
  Cardinal MaxCubeTextureSize();
  Cardinal MaxArrayTextureSize();
  Cardinal MaxTextureImageUnits();
  Cardinal MaxTextureUnits();
  Cardinal MaxTextureAnisotropy();
  Cardinal MaxSamples();

  // ---- Buffers --------------------------------------------------------------------
  Cardinal VertexArrayBinding() const { return FVertexArrayBinding; }
  void SetVertexArrayBinding(Cardinal v);
  Cardinal ArrayBufferBinding() const { return FArrayBufferBinding; }
  void SetArrayBufferBinding(Cardinal v);
  // In GL this binding is part of the vertex array object, so a cached name holds only for the
  // vertex array under which it was set.
  Cardinal ElementBufferBinding() const { return FElementBufferBinding; }
  void SetElementBufferBinding(Cardinal v);
  Cardinal TextureBufferBinding() const { return FTextureBufferBinding; }
  void SetTextureBufferBinding(Cardinal v);
  Cardinal PrimitiveRestartIndex() const { return FPrimitiveRestartIndex; }
  void SetPrimitiveRestartIndex(Cardinal v);
  Cardinal PixelPackBufferBinding() const { return FPixelPackBufferBinding; }
  void SetPixelPackBufferBinding(Cardinal v);
  Cardinal PixelUnpackBufferBinding() const { return FPixelUnpackBufferBinding; }
  void SetPixelUnpackBufferBinding(Cardinal v);
  Cardinal UniformBufferBinding() const { return FUniformBufferBinding; }
  void SetUniformBufferBinding(Cardinal v);
  Cardinal TransformFeedbackBufferBinding() const { return FTransformFeedbackBufferBinding; }
  void SetTransformFeedbackBufferBinding(Cardinal v);
  Cardinal CopyReadBufferBinding() const { return FCopyReadBufferBinding; }
  void SetCopyReadBufferBinding(Cardinal v);
  Cardinal CopyWriteBufferBinding() const { return FCopyWriteBufferBinding; }
  void SetCopyWriteBufferBinding(Cardinal v);
  Cardinal DrawFrameBuffer() const { return FDrawFrameBuffer; }
  void SetDrawFrameBuffer(Cardinal v);
  Cardinal ReadFrameBuffer() const { return FReadFrameBuffer; }
  void SetReadFrameBuffer(Cardinal v);
  // Binding to GL_FRAMEBUFFER moves the draw and the read binding together, which is why one value
  // here concerns two cached fields.
  void SetFrameBuffer(Cardinal Value);
  Cardinal RenderBuffer() const { return FRenderBuffer; }
  void SetRenderBuffer(Cardinal v);
  void SetBufferIndexedBinding(Cardinal Value, TGLBufferBindingTarget ATarget, Cardinal AIndex, Integer ABufferSize);
  // Told apart from the overload above only by the number of arguments: with four the last is a
  // size, with five the last two are offset and size. GL requires a uniform buffer's offset to be
  // a multiple of the implementation's alignment.
  void SetBufferIndexedBinding(Cardinal Value, TGLBufferBindingTarget ATarget, Cardinal AIndex, Integer AOffset,
                               Integer ARangeSize);

  // ---- Pixel store ------------------------------------------------------------------
  bool UnpackSwapBytes() const { return FUnpackSwapBytes; }
  void SetUnpackSwapBytes(bool v);
  bool UnpackLSBFirst() const { return FUnpackLSBFirst; }
  void SetUnpackLSBFirst(bool v);
  bool PackSwapBytes() const { return FPackSwapBytes; }
  void SetPackSwapBytes(bool v);
  bool PackLSBFirst() const { return FPackLSBFirst; }
  void SetPackLSBFirst(bool v);
// Expands to an inline getter and a setter declaration. UnpackAlignment gives UnpackAlignment(),
// which returns FUnpackAlignment, and SetUnpackAlignment. Each name therefore needs a field with
// the F prefix and a setter body of its own.
#define KESTRANE_PIXEL_STORE(name) \
  Cardinal name() const { return F##name; } \
  void Set##name(Cardinal v);
  KESTRANE_PIXEL_STORE(UnpackImageHeight)
  KESTRANE_PIXEL_STORE(UnpackSkipImages)
  KESTRANE_PIXEL_STORE(UnpackRowLength)
  KESTRANE_PIXEL_STORE(UnpackSkipRows)
  KESTRANE_PIXEL_STORE(UnpackSkipPixels)
  KESTRANE_PIXEL_STORE(UnpackAlignment)
  KESTRANE_PIXEL_STORE(PackImageHeight)
  KESTRANE_PIXEL_STORE(PackSkipImages)
  KESTRANE_PIXEL_STORE(PackRowLength)
  KESTRANE_PIXEL_STORE(PackSkipRows)
  KESTRANE_PIXEL_STORE(PackSkipPixels)
  KESTRANE_PIXEL_STORE(PackAlignment)
#undef KESTRANE_PIXEL_STORE

  // ---- Programs, attributes, queries ----------------------------------------------------
  Cardinal CurrentProgram() const { return FCurrentProgram; }
  void SetCurrentProgram(Cardinal v);
  TVector4f CurrentVertexAttrib(int Index) const { return FCurrentVertexAttrib[Index]; }
  void SetCurrentVertexAttrib(int Index, const TVector4f& v);
  // GL allows one active query per target, so each type has one slot and a query must be ended
  // before another of its type begins.
  void BeginQuery(TQueryType Target, Cardinal Value);
  void EndQuery(TQueryType Target);
  Cardinal CurrentQuery(TQueryType Target) const { return FCurrentQuery[Target]; }

  // ---- Resets -----------------------------------------------------------------------------
  void ResetAll();
  void ResetGLPolygonMode();
  void ResetGLMaterialColors();
  void ResetGLTexture(Integer TextureUnit);
  void ResetGLCurrentTexture();
  void ResetGLFrontFace();
  void SetGLFrontFaceCW();

private:
  // The change test of recorded writers: true when the GL call is due.
  template <class T>
  bool Recorded(T& field, const T& value, TGLStateType group);
  // Takes no attribute group, so a change made through it cannot be noted for a list. State that
  // glPushAttrib can save belongs with Recorded, or calling a list would leave the cache untrue.
  template <class T>
  bool Plain(T& field, const T& value);
  void Record(TGLStateType group);
  void LightsChanged();
  void UnbindAllTargets(Integer unit);

  TGLStates FStates;
  // One set of groups per list name, kept after recording because the list may be called at any
  // later time.
  std::vector<TGLStateTypes> FListStates;
  Cardinal FCurrentList = 0;
  bool FInsideList = false;
  bool FForwardContext = false;
  bool FFFPLight = true;

  // Without an initialiser here, as are the other tables of this class that lack one, so no entry
  // may be read or compared before it has been filled.
  bool FEnableBlend[16];
  // One for the source and zero for the destination are GL's own starting values, which leave the
  // incoming colour unchanged. Like other defaults below, they must agree with a fresh context, or
  // the first write of such a value would be skipped.
  TBlendFunction FBlendSrcRGB = bfOne, FBlendSrcAlpha = bfOne;
  TDstBlendFunction FBlendDstRGB = bfZero, FBlendDstAlpha = bfZero;
  TBlendEquation FBlendEquationRGB = beAdd, FBlendEquationAlpha = beAdd;
  TVector4f FBlendColor{0, 0, 0, 0};

  TColorMask FColorWriteMask[16];
  bool FColorWriting = true;
  TVector4f FColorClearValue{0, 0, 0, 0};
  bool FEnableColorLogicOp = false;
  TLogicOp FLogicOpMode = loCopy;
  Cardinal FClampReadColor = 0x891D;
  TComparisonFunction FAlphaFunc = cfAlways;
  Single FAlphaRef = 0;

  TComparisonFunction FDepthFunc = cfLess;
  bool FDepthWriteMask = true;
  Single FDepthClearValue = 1.0f;
  Double FDepthRange[2] = {0.0, 1.0};

  TComparisonFunction FStencilFunc = cfAlways, FStencilBackFunc = cfAlways;
  Cardinal FStencilValueMask = 0xFFFFFFFF, FStencilBackValueMask = 0xFFFFFFFF;
  Integer FStencilRef = 0;
  Cardinal FStencilBackRef = 0;
  TStencilOp FStencilFail = soKeep, FStencilPassDepthFail = soKeep, FStencilPassDepthPass = soKeep;
  TStencilOp FStencilBackFail = soKeep, FStencilBackPassDepthFail = soKeep, FStencilBackPassDepthPass = soKeep;
  Cardinal FStencilWriteMask = 0xFFFFFFFF, FStencilBackWriteMask = 0xFFFFFFFF;
  Cardinal FStencilClearValue = 0;

  TCullFaceMode FCullFaceMode = cmBack;
  TFaceWinding FFrontFace = fwCounterClockWise;
  TPolygonMode FPolygonMode = pmFill, FPolygonBackMode = pmFill;
  Single FPolygonOffsetFactor = 0, FPolygonOffsetUnits = 0;
  Single FLineWidth = 1.0f;
  Integer FLineStippleFactor = 1;
  // Sixteen bits, all set, draw a solid line. 0x00FF with factor 1 draws 8 pixels and skips 8;
  // factor 2 stretches both runs to 16.
  Word FLineStipplePattern = 0xFFFF;
  Single FPointSize = 1.0f;
  Single FPointFadeThresholdSize = 1.0f;
  Cardinal FPointSpriteCoordOrigin = 0x8CA2;
  Cardinal FProvokingVertex = 0x8E4E;
  bool FEnableClipDistance[8];
  bool FEnableProgramPointSize = false;
  bool FEnablePrimitiveRestart = false;

  // GL starts with the size of the window, which is not known here. The zeros differ from any
  // viewport with an area, so the first real one counts as a change.
  TVector4i FViewPort{0, 0, 0, 0};
  TVector4i FScissorBox{0, 0, 0, 0};
  THintType FLineSmoothHint = hintDontCare, FPolygonSmoothHint = hintDontCare,
            FTextureCompressionHint = hintDontCare, FFragmentShaderDerivitiveHint = hintDontCare,
            FMultisampleFilterHint = hintDontCare;

  bool FEnableSampleAlphaToCoverage = false, FEnableSampleAlphaToOne = false, FEnableSampleCoverage = false,
       FEnableSampleMask = false, FEnableTextureCubeMapSeamless = false;
  Single FSampleCoverageValue = 1.0f;
  bool FSampleCoverageInvert = false;
  Cardinal FSampleMaskValue[16];

  TVector4f FFrontBackColors[2][4];
  Integer FFrontBackShininess[2] = {0, 0};

  Cardinal FMaxLights = 0;
  bool FLightEnabling[16];
  Integer FLightIndices[16];
  Integer FLightNumber = 0;
  TLightSourceState FLightStates;
  Single FSpotCutoff[16];
  TShaderLightSourceState FShaderLightStates;
  // Starts true, so the shader copy counts as stale before its first use.
  bool FShaderLightStatesChanged = true;

  // Indexed by unit and then target. A name must be cleared when its texture is deleted, since GL
  // hands names out again: with a stale 7 in the slot, binding a new texture also named 7 would
  // look like no change and be skipped.
  Cardinal FTextureBinding[48][TextureTargetCount];
  Double FTextureBindingTime[48][TextureTargetCount];
  Cardinal FSamplerBinding[48];
  Integer FActiveTexture = 0;
  bool FActiveTextureEnabling[48][TextureTargetCount];
  // Covers four units only and starts false, so no matrix is taken for identity until it has been
  // loaded as such.
  bool FTextureMatrixIsIdentity[4] = {false, false, false, false};

  // Limits of the driver, which can be read only while a context is current. Their getters are not
  // const, unlike the plain ones, so they are free to fill these fields.
  Cardinal FMaxTextureSize = 0, FMax3DTextureSize = 0, FMaxCubeTextureSize = 0, FMaxArrayTextureSize = 0,
           FMaxTextureImageUnits = 0, FMaxTextureAnisotropy = 0, FMaxSamples = 0, FMaxTextureUnits = 0;

  Cardinal FVertexArrayBinding = 0, FArrayBufferBinding = 0, FElementBufferBinding = 0, FTextureBufferBinding = 0,
           FPrimitiveRestartIndex = 0, FDrawFrameBuffer = 0, FReadFrameBuffer = 0, FRenderBuffer = 0,
           FPixelPackBufferBinding = 0, FPixelUnpackBufferBinding = 0, FUniformBufferBinding = 0,
           FTransformFeedbackBufferBinding = 0, FCopyReadBufferBinding = 0, FCopyWriteBufferBinding = 0;
  // Room for 75 binding points per target; an index of 75 or more would write beyond the row.
  TUBOState FUBOStates[2][75];

  bool FUnpackSwapBytes = false, FUnpackLSBFirst = false, FPackSwapBytes = false, FPackLSBFirst = false;
  // An alignment of 4, GL's default, makes each row start on a multiple of 4 bytes: a row of five
  // RGB byte pixels is 15 bytes and takes up 16. A row length of 0 tells GL to use the width of
  // the image.
  Cardinal FUnpackImageHeight = 0, FUnpackSkipImages = 0, FUnpackRowLength = 0, FUnpackSkipRows = 0,
           FUnpackSkipPixels = 0, FUnpackAlignment = 4;
  Cardinal FPackImageHeight = 0, FPackSkipImages = 0, FPackRowLength = 0, FPackSkipRows = 0, FPackSkipPixels = 0,
           FPackAlignment = 4;

  Cardinal FCurrentProgram = 0;
  TVector4f FCurrentVertexAttrib[16];
  // 0 is never the name of a query object, so it can stand for "none running".
  Cardinal FCurrentQuery[5] = {0, 0, 0, 0, 0};
};
