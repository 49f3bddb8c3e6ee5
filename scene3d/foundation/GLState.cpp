/*
 * Keeps a copy of OpenGL state and passes a setting on to GL when it differs from that copy, which
 * spares redundant driver calls. Many setters go through Recorded or Plain, the two change tests,
 * or spell out the same test for several values at once. Between NewList and EndList, setters
 * built on Recorded leave the copy alone and note the touched attribute group for that list.
 * CallList later wraps such a list in a push and pop of those groups, so GL returns to what the
 * copy says. ResetAll sends known values without trusting the copy.
 */
#include "scene3d/foundation/GLState.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstring>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLCrossPlatform.h"

namespace {

constexpr const char* Unit = "GLState";

// Each of these tables is indexed by the ordinal of its enum, without a range check, so entries
// must stay in the order of the enum declaration. GL numbers its comparison functions in another
// order (GL_ALWAYS comes last there), which is why a table is used and not an offset.
constexpr Cardinal ComparisonFunctions[] = {GL_NEVER, GL_ALWAYS, GL_LESS, GL_LEQUAL,
                                            GL_EQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
// Serves source and destination factors alike, so both enum types have to share these ordinals.
constexpr Cardinal BlendFunctions[] = {GL_ZERO,
                                       GL_ONE,
                                       GL_SRC_COLOR,
                                       GL_ONE_MINUS_SRC_COLOR,
                                       GL_DST_COLOR,
                                       GL_ONE_MINUS_DST_COLOR,
                                       GL_SRC_ALPHA,
                                       GL_ONE_MINUS_SRC_ALPHA,
                                       GL_DST_ALPHA,
                                       GL_ONE_MINUS_DST_ALPHA,
                                       GL_CONSTANT_COLOR,
                                       GL_ONE_MINUS_CONSTANT_COLOR,
                                       GL_CONSTANT_ALPHA,
                                       GL_ONE_MINUS_CONSTANT_ALPHA,
                                       GL_SRC_ALPHA_SATURATE};
constexpr Cardinal BlendEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
constexpr Cardinal StencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP,
                                   GL_DECR_WRAP};
// SetGLMaterialColors also uses the first two ordinals, 0 for front and 1 for back, as an index
// into the cached material colours.
constexpr Cardinal CullFaceModes[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
constexpr Cardinal FaceWindings[] = {GL_CCW, GL_CW};
constexpr Cardinal PolygonModes[] = {GL_FILL, GL_LINE, GL_POINT};
constexpr Cardinal HintTypes[] = {GL_DONT_CARE, GL_FASTEST, GL_NICEST};

// Pairs a capability with a flag saying that it must not be touched in a forward context.
struct TStateInfo {
  Cardinal constant;
  bool legacy;
};
// Indexed by TGLState. Enable, Disable, PerformEnable and PerformDisable return early for an entry
// marked true when FForwardContext is set, so the flag decides whether GL sees the call at all.
constexpr TStateInfo StateInfo[] = {
    {GL_ALPHA_TEST, true},           {GL_AUTO_NORMAL, true},          {GL_BLEND, false},
    {GL_COLOR_MATERIAL, true},       {GL_CULL_FACE, false},           {GL_DEPTH_TEST, false},
    {GL_DITHER, false},              {GL_FOG, true},                  {GL_LIGHTING, true},
    {GL_LINE_SMOOTH, true},          {GL_LINE_STIPPLE, true},         {GL_INDEX_LOGIC_OP, true},
    {GL_COLOR_LOGIC_OP, false},      {GL_NORMALIZE, true},            {GL_POINT_SMOOTH, true},
    {GL_POINT_SPRITE, true},         {GL_POLYGON_SMOOTH, true},       {GL_POLYGON_STIPPLE, true},
    {GL_SCISSOR_TEST, false},        {GL_STENCIL_TEST, false},        {GL_POLYGON_OFFSET_POINT, false},
    {GL_POLYGON_OFFSET_LINE, false}, {GL_POLYGON_OFFSET_FILL, false}, {GL_DEPTH_CLAMP, false}};

// BeginQuery and EndQuery look the target up here with the same index they use for FCurrentQuery.
constexpr Cardinal QueryTargets[] = {GL_SAMPLES_PASSED, GL_PRIMITIVES_GENERATED,
                                     GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, GL_TIME_ELAPSED,
                                     GL_ANY_SAMPLES_PASSED};
constexpr Cardinal BufferBindingTargets[] = {GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER};

// Looks up the current context's entry points on each call and dereferences the result untested,
// so a context must be current before a setter reaches GL.
TGLExtensionsAndEntryPoints& GL() { return *CurrentGL(); }

// Values compare bit for bit (vectors) or by value.
bool Same(const TVector4f& a, const TVector4f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// A bitwise test treats 0.0 and -0.0 in a float vector as different. That costs at most one
// redundant GL call and never drops a real change.
bool Same(const TVector4i& a, const TVector4i& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
// Used for scalars, enums and sets; the vector overloads above win for vectors because a
// non-template match is preferred. A NaN is unequal to itself, so it counts as a change on every
// call.
template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}
// Compares the first 12 bytes, which relies on X, Y and Z being the leading members of the vector.
// The fourth component is ignored.
bool SameXYZ(const TVector4f& a, const TVector4f& b) { return std::memcmp(&a, &b, 3 * sizeof(Single)) == 0; }

GLboolean B(bool v) { return v ? GL_TRUE : GL_FALSE; }

// Does not touch FStates. Callers keep the on/off value in a field of their own and have tested it
// before coming here.
void EnableOrDisable(GLenum cap, bool on) {
  if (on)
    GL().Enable(cap);
  else
    GL().Disable(cap);
}

}  // namespace

// These lookups give other code the GL constants without exposing the tables. They only translate
// and change no state.
Cardinal GLComparisonFunction(TComparisonFunction v) { return ComparisonFunctions[v]; }
Cardinal GLBlendFunction(TBlendFunction v) { return BlendFunctions[v]; }
Cardinal GLBlendEquation(TBlendEquation v) { return BlendEquations[v]; }
Cardinal GLStencilOp(TStencilOp v) { return StencilOps[v]; }
// GL numbers its sixteen logic operations consecutively from GL_CLEAR, so an offset is enough as
// long as the enum keeps that order: ordinal 3 gives GL_COPY.
Cardinal GLLogicOp(TLogicOp v) { return GL_CLEAR + Cardinal(v); }
Cardinal GLCullFaceMode(TCullFaceMode v) { return CullFaceModes[v]; }
Cardinal GLFaceWinding(TFaceWinding v) { return FaceWindings[v]; }
Cardinal GLPolygonMode(TPolygonMode v) { return PolygonModes[v]; }
Cardinal GLHintType(THintType v) { return HintTypes[v]; }
Cardinal GLStateConstant(TGLState v) { return StateInfo[v].constant; }
bool GLStateIsLegacy(TGLState v) { return StateInfo[v].legacy; }

// Turns a set of state groups into the bit mask that glPushAttrib expects.
Cardinal GLAttribMask(TGLStateTypes s) {
  Cardinal mask = 0;
  // GL's attribute bits run from GL_CURRENT_BIT, bit 0, to GL_SCISSOR_BIT, bit 19, so a group's
  // ordinal doubles as its bit number. With sttCurrent at 0 and sttDepthBuffer at 8, a set of the
  // two yields 0x101. Reordering the enum would save the wrong groups.
  for (int g = sttCurrent; g <= sttScissor; ++g)
    if (s.Contains(TGLStateType(g))) mask |= 1u << g;
  // The multisample bit lies far above the others in GL, at bit 29, and so cannot come from the
  // shift.
  if (s.Contains(sttMultisample)) mask |= GL_MULTISAMPLE_BIT;
  return mask;
}

// ---- Construction ----------------------------------------------------------------------

TGLStateCache::TGLStateCache() {
  // The values of a fresh GL context. Dithering is on and colour writing
  // enabled there, so the cache starts that way: otherwise the first switch
  // off would be taken for no change and skipped.
  FStates.Include(stDither);
  // The table has to start non-empty: NewList and CallList grow it by doubling, and doubling a
  // size of 0 would loop for ever.
  FListStates.resize(128);
  // Sixteen slots each for draw buffers, sample mask words and generic vertex attributes. The
  // setters index them without a range check.
  for (int i = 0; i < 16; ++i) {
    FEnableBlend[i] = false;
    FColorWriteMask[i] = cAllColorComponents;
    // All bits set means that no sample is masked out.
    FSampleMaskValue[i] = 0xFFFFFFFF;
    FCurrentVertexAttrib[i] = {0, 0, 0, 1};
  }
  for (bool& b : FEnableClipDistance) b = false;
  for (int f = 0; f < 2; ++f) {
    // The second index is 0 emission, 1 ambient, 2 diffuse, 3 specular. Disable,
    // SetGLMaterialColors and the diffuse and alpha setters rely on this order.
    FFrontBackColors[f][0] = {0, 0, 0, 1};
    FFrontBackColors[f][1] = {0.2f, 0.2f, 0.2f, 1};
    FFrontBackColors[f][2] = {0.8f, 0.8f, 0.8f, 1};
    FFrontBackColors[f][3] = {0, 0, 0, 1};
  }
  for (int i = 0; i < 16; ++i) {
    FLightEnabling[i] = false;
    FLightIndices[i] = 0;
    FLightStates.Position[i] = {0, 0, 0, 0};
    FLightStates.Ambient[i] = {0, 0, 0, 1};
    FLightStates.Diffuse[i] = {0, 0, 0, 1};
    FLightStates.Specular[i] = {0, 0, 0, 1};
    FLightStates.SpotDirection[i] = {0, 0, -1, 0};
    // X holds the cosine of the cutoff angle and Y the exponent. The -1 is the cosine of the 180
    // degrees put into FSpotCutoff below, so the two must change together.
    FLightStates.SpotCosCutoffExponent[i] = {-1, 0, 0, 0};
    // GL's constant attenuation starts at 1, as the cache must.
    FLightStates.Attenuation[i] = {1, 0, 0, 0};
    FSpotCutoff[i] = 180;
  }
  // GL starts light 0 with white diffuse and specular and the other lights with black, so it
  // departs from the values set in the loop.
  FLightStates.Diffuse[0] = {1, 1, 1, 1};
  FLightStates.Specular[0] = {1, 1, 1, 1};
  std::memset(&FShaderLightStates, 0, sizeof FShaderLightStates);
  // Name 0 stands for nothing bound in GL, so a zeroed table matches a fresh context.
  std::memset(FTextureBinding, 0, sizeof FTextureBinding);
  std::memset(FTextureBindingTime, 0, sizeof FTextureBindingTime);
  std::memset(FSamplerBinding, 0, sizeof FSamplerBinding);
  std::memset(FActiveTextureEnabling, 0, sizeof FActiveTextureEnabling);
}

// ---- Change test ----------------------------------------------------------------------------

void TGLStateCache::Record(TGLStateType group) { FListStates[FCurrentList].Include(group); }

// Change test for state that a display list can hold. Outside a list it returns false for an equal
// value, otherwise stores the new one and returns true. Inside a list it returns true without
// comparing, because the state at the time the list is called is unknown, and it notes the group
// and leaves the field alone, since compiling does not change GL's current state.
template <class T>
bool TGLStateCache::Recorded(T& field, const T& value, TGLStateType group) {
  if (!FInsideList) {
    if (Same(field, value)) return false;
    field = value;
  } else {
    Record(group);
  }
  return true;
}

// Change test that takes no account of display lists: it compares, stores and reports a change in
// the same way whether or not a list is open. The field is updated before the caller reaches GL.
template <class T>
bool TGLStateCache::Plain(T& field, const T& value) {
  if (Same(field, value)) return false;
  field = value;
  return true;
}

// ---- Capabilities ----------------------------------------------------------------------------

void TGLStateCache::Enable(TGLState aState) {
  // A capability dropped from forward contexts is ignored silently, and FStates does not record it
  // either.
  if (StateInfo[aState].legacy && FForwardContext) return;
  // Inside a list the call must go out even when the cache says the capability is on, for it may
  // be off when the list runs.
  if (FStates.Contains(aState) && !FInsideList) return;
  if (FInsideList)
    Record(sttEnable);
  else
    FStates.Include(aState);
  GL().Enable(StateInfo[aState].constant);
}

void TGLStateCache::Disable(TGLState aState) {
  if (StateInfo[aState].legacy && FForwardContext) return;
  // FStates describes GL outside the list being compiled, so it can justify skipping the call only
  // when no list is open.
  if (!FStates.Contains(aState) && !FInsideList) return;
  if (FInsideList)
    Record(sttEnable);
  else
    FStates.Exclude(aState);
  GL().Disable(StateInfo[aState].constant);
  // While colour material is enabled, GL lets the current colour write into material properties,
  // so the material needs attention once it is switched off.
  if (aState == stColorMaterial) {
    if (FInsideList) {
      // Marks the lighting group too, so that CallList saves and restores the material along with
      // the enable bits.
      Record(sttLighting);
    } else {
      // Colour material overwrote the material colours: send the cached ones again.
      for (int f = 0; f < 2; ++f) {
        GLenum face = f == 0 ? GL_FRONT : GL_BACK;
        // Goes to GL directly, since SetGLMaterialColors would find the arguments equal to the
        // cache and send nothing.
        GL().Materialfv(face, GL_EMISSION, &FFrontBackColors[f][0].X);
        GL().Materialfv(face, GL_AMBIENT, &FFrontBackColors[f][1].X);
        GL().Materialfv(face, GL_DIFFUSE, &FFrontBackColors[f][2].X);
        GL().Materialfv(face, GL_SPECULAR, &FFrontBackColors[f][3].X);
        GL().Materiali(face, GL_SHININESS, FFrontBackShininess[f]);
      }
    }
  }
}

// Unconditional form of Enable: it sends the call even when the cache already holds the
// capability, which brings both sides together if GL was changed elsewhere. It neither looks at
// FInsideList nor records a group.
void TGLStateCache::PerformEnable(TGLState aState) {
  if (StateInfo[aState].legacy && FForwardContext) return;
  FStates.Include(aState);
  GL().Enable(StateInfo[aState].constant);
}

// Counterpart of PerformEnable. Unlike Disable it does not send the material colours again after
// stColorMaterial.
void TGLStateCache::PerformDisable(TGLState aState) {
  if (StateInfo[aState].legacy && FForwardContext) return;
  FStates.Exclude(aState);
  GL().Disable(StateInfo[aState].constant);
}

// ---- Lists ---------------------------------------------------------------------------------------

void TGLStateCache::NewList(Cardinal list, Cardinal mode) {
  // With GL_COMPILE_AND_EXECUTE the commands would also take effect at once, while the setters
  // leave the cache untouched during compilation, so cache and GL would part.
  glassert::Check(mode == GL_COMPILE, u"Compile & executing not supported by TGLStateCache", Unit, __LINE__);
  // Name 0 means no list was made (no context): indexing by 0 - 1 would
  // grow the table without end.
  glassert::Check(list != 0, u"Display list name 0 is not a list", Unit, __LINE__);
  // GL list names start at 1 and the table at 0. For list 300 the index is 299, and a table of 128
  // doubles to 256 and then to 512 entries.
  FCurrentList = list - 1;
  while (FListStates.size() <= FCurrentList) FListStates.resize(FListStates.size() * 2);
  // A list name can be compiled again, so groups noted for its former content are cleared first.
  FListStates[FCurrentList] = TGLStateTypes();
  FInsideList = true;
  // Client arrays are read while a list is compiled, and a bound buffer would turn their pointers
  // into offsets. These calls come before GL's NewList so that they act at once and do not become
  // part of the list.
  if (GL().ARB_vertex_buffer_object) {
    SetArrayBufferBinding(0);
    SetElementBufferBinding(0);
    for (GLuint i = 0; i < 16; ++i) GL().DisableVertexAttribArray(i);
  }
  GL().NewList(list, mode);
}

void TGLStateCache::EndList() {
  GL().EndList();
  FInsideList = false;
}

void TGLStateCache::CallList(Cardinal list) {
  // The slot used is list - 1, so the table needs at least as many entries as the list name: 128
  // entries suffice for list 128, while list 129 doubles them to 256.
  glassert::Check(list != 0, u"Display list name 0 is not a list", Unit, __LINE__);
  while (FListStates.size() < list) FListStates.resize(FListStates.size() * 2);
  TGLStateTypes s = FListStates[list - 1];
  // The pushed groups are those the list's setters noted. The pop takes GL back to the values the
  // cache still holds; without it the next setter could skip a call that is needed.
  if (!s.Empty()) {
    PushAttrib(s);
    GL().CallList(list);
    PopAttrib();
  } else {
    // Nothing was recorded for this list, so the cost of a push and pop is spared.
    GL().CallList(list);
  }
}

TGLStateTypes TGLStateCache::ListStates(Cardinal list) const {
  // Unlike CallList, a query neither grows the table nor checks the name: an unknown list gives an
  // empty set.
  if (list == 0 || list > FListStates.size()) return TGLStateTypes();
  return FListStates[list - 1];
}

// Saves the groups in GL only. The cache has no stack of its own, so a setter that stores a value
// between push and pop leaves the cache ahead of GL after the pop.
void TGLStateCache::PushAttrib(TGLStateTypes stateTypes) { GL().PushAttrib(GLAttribMask(stateTypes)); }
void TGLStateCache::PopAttrib() { GL().PopAttrib(); }

void TGLStateCache::SetForwardContext(bool v) {
  // The flag steers the legacy checks throughout the class, so it should be settled before state
  // is set.
  if (FForwardContext == v) return;
  FForwardContext = v;
  // Fixed-function lighting does not exist in a forward context, so the light setters stop calling
  // GL and keep only the cached values used for shaders. Setting the flag back to false does not
  // turn FFFPLight on again.
  if (v) FFFPLight = false;
}

// ---- Blending and colour ------------------------------------------------------------------------

void TGLStateCache::SetBlendColor(const TVector4f& v) {
  if (Recorded(FBlendColor, v, sttColorBuffer)) GL().BlendColor(v.X, v.Y, v.Z, v.W);
}

void TGLStateCache::SetBlendEquation(TBlendEquation mode) {
  // Both halves are compared because SetBlendEquationSeparate may have left them different. If RGB
  // already equals the new mode but alpha does not, the call still has to go out.
  if ((mode != FBlendEquationRGB || mode != FBlendEquationAlpha) || FInsideList) {
    if (FInsideList)
      Record(sttColorBuffer);
    else {
      FBlendEquationRGB = mode;
      FBlendEquationAlpha = mode;
    }
    GL().BlendEquation(BlendEquations[mode]);
  }
}

void TGLStateCache::SetBlendEquationSeparate(TBlendEquation modeRGB, TBlendEquation modeAlpha) {
  if (modeRGB != FBlendEquationRGB || modeAlpha != FBlendEquationAlpha || FInsideList) {
    FBlendEquationRGB = modeRGB;
    FBlendEquationAlpha = modeAlpha;
    GL().BlendEquationSeparate(BlendEquations[modeRGB], BlendEquations[modeAlpha]);
  }
  if (FInsideList) Record(sttColorBuffer);
}

void TGLStateCache::SetBlendFunc(TBlendFunction Src, TDstBlendFunction Dst) {
  if (Src != FBlendSrcRGB || Dst != FBlendDstRGB || FInsideList) {
    if (FInsideList)
      Record(sttColorBuffer);
    else {
      FBlendSrcRGB = FBlendSrcAlpha = Src;
      FBlendDstRGB = FBlendDstAlpha = Dst;
    }
    GL().BlendFunc(BlendFunctions[Src], BlendFunctions[Dst]);
  }
}

void TGLStateCache::SetBlendFuncSeparate(TBlendFunction SrcRGB, TDstBlendFunction DstRGB, TBlendFunction SrcAlpha,
                                         TDstBlendFunction DstAlpha) {
  // One differing factor out of the four is enough to send them all, since GL takes them in a
  // single call.
  if (SrcRGB != FBlendSrcRGB || DstRGB != FBlendDstRGB || SrcAlpha != FBlendSrcAlpha ||
      DstAlpha != FBlendDstAlpha || FInsideList) {
    if (FInsideList)
      Record(sttColorBuffer);
    else {
      FBlendSrcRGB = SrcRGB;
      FBlendDstRGB = DstRGB;
      FBlendSrcAlpha = SrcAlpha;
      FBlendDstAlpha = DstAlpha;
    }
    GL().BlendFuncSeparate(BlendFunctions[SrcRGB], BlendFunctions[DstRGB], BlendFunctions[SrcAlpha],
                           BlendFunctions[DstAlpha]);
  }
}

// Blending for a single draw buffer, kept in FEnableBlend apart from the stBlend entry in FStates.
// Index must lie between 0 and 15.
void TGLStateCache::SetEnableBlend(int Index, bool v) {
  if (!Plain(FEnableBlend[Index], v)) return;
  if (v)
    GL().Enablei(GL_BLEND, Index);
  else
    GL().Disablei(GL_BLEND, Index);
}

void TGLStateCache::SetClampReadColor(Cardinal v) {
  if (Recorded(FClampReadColor, v, sttColorBuffer)) GL().ClampColor(GL_CLAMP_READ_COLOR, v);
}

void TGLStateCache::SetGLAlphaFunction(TComparisonFunction func, Single ref) {
  // The alpha test is legacy state, so a forward context ignores the request and the cache keeps
  // its values.
  if (FForwardContext) return;
  if (func != FAlphaFunc || ref != FAlphaRef || FInsideList) {
    if (FInsideList)
      Record(sttColorBuffer);
    else {
      FAlphaFunc = func;
      FAlphaRef = ref;
    }
    GL().AlphaFunc(ComparisonFunctions[func], ref);
  }
}

void TGLStateCache::SetLogicOpMode(TLogicOp v) {
  if (Recorded(FLogicOpMode, v, sttColorBuffer)) GL().LogicOp(GLLogicOp(v));
}

void TGLStateCache::SetEnableColorLogicOp(bool v) {
  if (Plain(FEnableColorLogicOp, v)) EnableOrDisable(GL_COLOR_LOGIC_OP, v);
}

void TGLStateCache::SetColorMask(TColorMask mask) {
  // No comparison is made here: the mask goes to GL on each call. glColorMask affects all draw
  // buffers, which is why each indexed entry takes the same mask outside a list.
  if (FInsideList)
    Record(sttColorBuffer);
  else
    for (TColorMask& m : FColorWriteMask) m = mask;
  GL().ColorMask(B(mask.Contains(ccRed)), B(mask.Contains(ccGreen)), B(mask.Contains(ccBlue)),
                 B(mask.Contains(ccAlpha)));
}

// Compares the mask with the entry of this one buffer, so equal requests for different buffers are
// judged separately.
void TGLStateCache::SetColorWriteMask(int Index, TColorMask v) {
  if (Plain(FColorWriteMask[Index], v))
    GL().ColorMaski(Index, B(v.Contains(ccRed)), B(v.Contains(ccGreen)), B(v.Contains(ccBlue)),
                    B(v.Contains(ccAlpha)));
}

void TGLStateCache::SetGLColorWriting(bool flag) {
  if (Recorded(FColorWriting, flag, sttColorBuffer)) GL().ColorMask(B(flag), B(flag), B(flag), B(flag));
}

void TGLStateCache::SetColorClearValue(const TVector4f& v) {
  if (Recorded(FColorClearValue, v, sttColorBuffer)) GL().ClearColor(v.X, v.Y, v.Z, v.W);
}

// ---- Depth ------------------------------------------------------------------------------------------------

void TGLStateCache::SetDepthFunc(TComparisonFunction v) {
  if (Recorded(FDepthFunc, v, sttDepthBuffer)) GL().DepthFunc(ComparisonFunctions[v]);
}

void TGLStateCache::SetDepthWriteMask(bool v) {
  if (Recorded(FDepthWriteMask, v, sttDepthBuffer)) GL().DepthMask(B(v));
}

void TGLStateCache::SetDepthClearValue(Single v) {
  // The cache keeps a Single while GL takes a double, so the value is widened for the call only.
  if (Recorded(FDepthClearValue, v, sttDepthBuffer)) GL().ClearDepth(Double(v));
}

void TGLStateCache::SetDepthRange(Double ZNear, Double ZFar) {
  if (ZNear != FDepthRange[0] || ZFar != FDepthRange[1] || FInsideList) {
    // GL counts the depth range among the viewport attributes and not the depth buffer ones, so
    // the viewport group is the one to save for CallList.
    if (FInsideList)
      Record(sttViewport);
    else {
      FDepthRange[0] = ZNear;
      FDepthRange[1] = ZFar;
    }
    GL().DepthRange(ZNear, ZFar);
  }
}

void TGLStateCache::SetDepthRangeNear(Double v) {
  // GL sets both bounds in one call, so the other comes from the cache. With a cached range of 0
  // to 1, a new near value of 0.25 sends 0.25 and 1.
  if (Recorded(FDepthRange[0], v, sttViewport)) GL().DepthRange(v, FDepthRange[1]);
}

void TGLStateCache::SetDepthRangeFar(Double v) {
  if (Recorded(FDepthRange[1], v, sttViewport)) GL().DepthRange(FDepthRange[0], v);
}

// ---- Stencil ------------------------------------------------------------------------------------------

void TGLStateCache::SetStencilFunc(TComparisonFunction func, Integer ref, Cardinal mask) {
  if (func != FStencilFunc || ref != FStencilRef || mask != FStencilValueMask || FInsideList) {
    if (FInsideList)
      Record(sttStencilBuffer);
    else {
      FStencilFunc = func;
      FStencilRef = ref;
      FStencilValueMask = mask;
    }
    GL().StencilFunc(ComparisonFunctions[func], ref, mask);
  }
}

void TGLStateCache::SetStencilFuncSeparate(TCullFaceMode face, TComparisonFunction func, Integer ref,
                                           Cardinal mask) {
  // No change test here: the call goes out each time, and the branches only decide what the cache
  // remembers.
  if (FInsideList) {
    Record(sttStencilBuffer);
  } else {
    // cmFrontAndBack enters both this block and the next, so the two sides get the same values. A
    // one-sided face leaves the other side's fields as they were.
    if (face == cmFront || face == cmFrontAndBack) {
      FStencilFunc = func;
      FStencilRef = ref;
      FStencilValueMask = mask;
    }
    if (face == cmBack || face == cmFrontAndBack) {
      FStencilBackFunc = func;
      // The back reference is stored unsigned, unlike the front one, hence the cast. GL still
      // receives the signed argument.
      FStencilBackRef = Cardinal(ref);
      FStencilBackValueMask = mask;
    }
  }
  GL().StencilFuncSeparate(CullFaceModes[face], ComparisonFunctions[func], ref, mask);
}

void TGLStateCache::SetStencilOp(TStencilOp fail, TStencilOp zfail, TStencilOp zpass) {
  if (fail != FStencilFail || zfail != FStencilPassDepthFail || zpass != FStencilPassDepthPass || FInsideList) {
    if (FInsideList)
      Record(sttStencilBuffer);
    else {
      FStencilFail = fail;
      FStencilPassDepthFail = zfail;
      FStencilPassDepthPass = zpass;
    }
    GL().StencilOp(StencilOps[fail], StencilOps[zfail], StencilOps[zpass]);
  }
}

void TGLStateCache::SetStencilOpSeparate(TCullFaceMode face, TStencilOp sfail, TStencilOp dpfail,
                                         TStencilOp dppass) {
  // Follows the same pattern as SetStencilFuncSeparate: sent without comparison, with each side
  // cached only if the face covers it.
  if (FInsideList) {
    Record(sttStencilBuffer);
  } else {
    if (face == cmFront || face == cmFrontAndBack) {
      FStencilFail = sfail;
      FStencilPassDepthFail = dpfail;
      FStencilPassDepthPass = dppass;
    }
    if (face == cmBack || face == cmFrontAndBack) {
      FStencilBackFail = sfail;
      FStencilBackPassDepthFail = dpfail;
      FStencilBackPassDepthPass = dppass;
    }
  }
  GL().StencilOpSeparate(CullFaceModes[face], StencilOps[sfail], StencilOps[dpfail], StencilOps[dppass]);
}

// Covers front faces only; the back mask has its own field and setter.
void TGLStateCache::SetStencilWriteMask(Cardinal v) {
  if (Recorded(FStencilWriteMask, v, sttStencilBuffer)) GL().StencilMaskSeparate(GL_FRONT, v);
}

void TGLStateCache::SetStencilBackWriteMask(Cardinal v) {
  if (Recorded(FStencilBackWriteMask, v, sttStencilBuffer) && GL().VERSION_2_0) GL().StencilMaskSeparate(GL_BACK, v);
}

void TGLStateCache::SetStencilClearValue(Cardinal v) {
  if (Recorded(FStencilClearValue, v, sttStencilBuffer)) GL().ClearStencil(GLint(v));
}

// ---- Polygon, line, point ---------------------------------------------------------------------------

void TGLStateCache::SetCullFaceMode(TCullFaceMode v) {
  if (Recorded(FCullFaceMode, v, sttPolygon)) GL().CullFace(CullFaceModes[v]);
}

void TGLStateCache::SetFrontFace(TFaceWinding v) {
  if (Recorded(FFrontFace, v, sttPolygon)) GL().FrontFace(FaceWindings[v]);
}

// Works from the cached winding, so the cache has to be right for the flip to be one.
void TGLStateCache::InvertGLFrontFace() {
  SetFrontFace(FFrontFace == fwCounterClockWise ? fwClockWise : fwCounterClockWise);
}

void TGLStateCache::SetPolygonMode(TPolygonMode v) {
  // Front and back are both tested because GL sets them together here: one side differing from v
  // is reason enough to send.
  if (v != FPolygonMode || v != FPolygonBackMode || FInsideList) {
    if (FInsideList)
      Record(sttPolygon);
    else
      FPolygonMode = FPolygonBackMode = v;
    GL().PolygonMode(GL_FRONT_AND_BACK, PolygonModes[v]);
  }
}

void TGLStateCache::SetPolygonOffset(Single factor, Single units) {
  if (factor != FPolygonOffsetFactor || units != FPolygonOffsetUnits || FInsideList) {
    if (FInsideList)
      Record(sttPolygon);
    else {
      FPolygonOffsetFactor = factor;
      FPolygonOffsetUnits = units;
    }
    GL().PolygonOffset(factor, units);
  }
}

void TGLStateCache::SetPolygonOffsetFactor(Single v) {
  // Factor and units share one GL call, so the cached partner is sent along. Recorded has already
  // stored v when it is used outside a list.
  if (Recorded(FPolygonOffsetFactor, v, sttPolygon)) GL().PolygonOffset(v, FPolygonOffsetUnits);
}

void TGLStateCache::SetPolygonOffsetUnits(Single v) {
  if (Recorded(FPolygonOffsetUnits, v, sttPolygon)) GL().PolygonOffset(FPolygonOffsetFactor, v);
}

void TGLStateCache::SetLineWidth(Single v) {
  if (Recorded(FLineWidth, v, sttLine)) GL().LineWidth(v);
}

void TGLStateCache::SetLineStippleFactor(Integer v) {
  // The factor and the pattern also travel together, so each of the two setters supplies the
  // other's cached value.
  if (Recorded(FLineStippleFactor, v, sttLine)) GL().LineStipple(v, FLineStipplePattern);
}

void TGLStateCache::SetLineStipplePattern(Word v) {
  if (Recorded(FLineStipplePattern, v, sttLine)) GL().LineStipple(FLineStippleFactor, v);
}

void TGLStateCache::SetPointSize(Single v) {
  if (Recorded(FPointSize, v, sttPoint)) GL().PointSize(v);
}

void TGLStateCache::SetPointFadeThresholdSize(Single v) {
  if (Recorded(FPointFadeThresholdSize, v, sttPoint)) GL().PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, v);
}

void TGLStateCache::SetPointSpriteCoordOrigin(Cardinal v) {
  // The origin is an enum constant passed through a float call. That loses nothing, since a Single
  // holds whole numbers exactly up to 16777216.
  if (Recorded(FPointSpriteCoordOrigin, v, sttPoint)) GL().PointParameterf(GL_POINT_SPRITE_COORD_ORIGIN, Single(v));
}

void TGLStateCache::SetProvokingVertex(Cardinal v) {
  if (Plain(FProvokingVertex, v)) GL().ProvokingVertex(v);
}

void TGLStateCache::SetEnableClipDistance(int Index, bool v) {
  // GL numbers the clip distance capabilities consecutively, so Index 2 switches GL_CLIP_DISTANCE0
  // + 2.
  if (Plain(FEnableClipDistance[Index], v)) EnableOrDisable(GL_CLIP_DISTANCE0 + Index, v);
}

void TGLStateCache::SetEnableProgramPointSize(bool v) {
  if (Plain(FEnableProgramPointSize, v)) EnableOrDisable(GL_PROGRAM_POINT_SIZE, v);
}

void TGLStateCache::SetEnablePrimitiveRestart(bool v) {
  if (!Plain(FEnablePrimitiveRestart, v)) return;
  // The core feature is an ordinary capability, whereas the NV extension treats restart as client
  // state and needs the client-state calls. With neither at hand the wish is kept in the cache and
  // GL is not called.
  if (FForwardContext)
    EnableOrDisable(GL_PRIMITIVE_RESTART, v);
  else if (GL().NV_primitive_restart) {
    if (v)
      GL().EnableClientState(GL_PRIMITIVE_RESTART_NV);
    else
      GL().DisableClientState(GL_PRIMITIVE_RESTART_NV);
  }
}

// ---- Viewport, scissor, hints, multisample ---------------------------------------------------------

void TGLStateCache::SetViewPort(const TVector4i& v) {
  // X and Y are the lower left corner, Z the width and W the height. The scissor box uses the same
  // layout.
  if (Recorded(FViewPort, v, sttViewport)) GL().Viewport(v.X, v.Y, v.Z, v.W);
}

void TGLStateCache::SetScissorBox(const TVector4i& v) {
  if (Recorded(FScissorBox, v, sttScissor)) GL().Scissor(v.X, v.Y, v.Z, v.W);
}

void TGLStateCache::SetLineSmoothHint(THintType v) {
  if (Recorded(FLineSmoothHint, v, sttHint)) GL().Hint(GL_LINE_SMOOTH_HINT, HintTypes[v]);
}

void TGLStateCache::SetPolygonSmoothHint(THintType v) {
  if (Recorded(FPolygonSmoothHint, v, sttHint)) GL().Hint(GL_POLYGON_SMOOTH_HINT, HintTypes[v]);
}

void TGLStateCache::SetTextureCompressionHint(THintType v) {
  if (Recorded(FTextureCompressionHint, v, sttHint)) GL().Hint(GL_TEXTURE_COMPRESSION_HINT, HintTypes[v]);
}

void TGLStateCache::SetFragmentShaderDerivitiveHint(THintType v) {
  if (v == FFragmentShaderDerivitiveHint) return;
  if (Recorded(FFragmentShaderDerivitiveHint, v, sttHint)) GL().Hint(GL_FRAGMENT_SHADER_DERIVATIVE_HINT, HintTypes[v]);
}

void TGLStateCache::SetMultisampleFilterHint(THintType v) {
  if (!GL().NV_multisample_filter_hint || v == FMultisampleFilterHint) return;
  if (Recorded(FMultisampleFilterHint, v, sttHint)) GL().Hint(GL_MULTISAMPLE_FILTER_HINT_NV, HintTypes[v]);
}

void TGLStateCache::SetSampleCoverage(Single Value, bool invert) {
  // Value and inversion form one GL setting, so a change of either sends both.
  if (Value != FSampleCoverageValue || invert != FSampleCoverageInvert || FInsideList) {
    if (FInsideList)
      Record(sttMultisample);
    else {
      FSampleCoverageValue = Value;
      FSampleCoverageInvert = invert;
    }
    GL().SampleCoverage(Value, B(invert));
  }
}

void TGLStateCache::SetSampleCoverageValue(Single v) {
  if (Recorded(FSampleCoverageValue, v, sttMultisample)) GL().SampleCoverage(v, B(FSampleCoverageInvert));
}

void TGLStateCache::SetSampleCoverageInvert(bool v) {
  if (Recorded(FSampleCoverageInvert, v, sttMultisample)) GL().SampleCoverage(FSampleCoverageValue, B(v));
}

void TGLStateCache::SetSampleMaskValue(int Index, Cardinal v) {
  // Each index selects one 32-bit word of the mask, and each word is compared on its own.
  if (Recorded(FSampleMaskValue[Index], v, sttMultisample)) GL().SampleMaski(Index, v);
}

// This and the four setters after it each keep a boolean field of their own and do not consult
// FStates, so code asking FStates will not see these capabilities.
void TGLStateCache::SetEnableSampleAlphaToCoverage(bool v) {
  if (Plain(FEnableSampleAlphaToCoverage, v)) EnableOrDisable(GL_SAMPLE_ALPHA_TO_COVERAGE, v);
}
void TGLStateCache::SetEnableSampleAlphaToOne(bool v) {
  if (Plain(FEnableSampleAlphaToOne, v)) EnableOrDisable(GL_SAMPLE_ALPHA_TO_ONE, v);
}
void TGLStateCache::SetEnableSampleCoverage(bool v) {
  if (Plain(FEnableSampleCoverage, v)) EnableOrDisable(GL_SAMPLE_COVERAGE, v);
}
void TGLStateCache::SetEnableSampleMask(bool v) {
  if (Plain(FEnableSampleMask, v)) EnableOrDisable(GL_SAMPLE_MASK, v);
}
void TGLStateCache::SetEnableTextureCubeMapSeamless(bool v) {
  if (Plain(FEnableTextureCubeMapSeamless, v)) EnableOrDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS, v);
}

// ---- Materials ------------------------------------------------------------------------------------------

void TGLStateCache::SetGLMaterialColors(TCullFaceMode aFace, const TVector4f& emission, const TVector4f& ambient,
                                        const TVector4f& diffuse, const TVector4f& specular, Integer shininess) {
  // Forward contexts have no fixed-function material, so both GL and the cache are left alone.
  if (FForwardContext) return;
  glassert::Check(aFace == cmFront || aFace == cmBack, u"Only cmFront or cmBack supported", Unit, __LINE__);
  // Relies on cmFront being 0 and cmBack 1, the same order the constructor uses to fill the
  // tables. cmFrontAndBack would index past the two faces, which is why the check comes first.
  const int i = aFace;
  const GLenum f = aFace == cmFront ? GL_FRONT : GL_BACK;
  if (FFrontBackShininess[i] != shininess || FInsideList) {
    GL().Materiali(f, GL_SHININESS, shininess);
    if (!FInsideList) FFrontBackShininess[i] = shininess;
  }
  // The rows must follow the second index of FFrontBackColors, as k selects both the row and the
  // cached colour. The references point at the caller's arguments and are valid for this call
  // only.
  struct {
    const TVector4f& value;
    GLenum name;
    bool allFour;
  } const colours[] = {{emission, GL_EMISSION, false},
                       {ambient, GL_AMBIENT, false},
                       {diffuse, GL_DIFFUSE, true},
                       {specular, GL_SPECULAR, false}};
  for (int k = 0; k < 4; ++k) {
    TVector4f& cached = FFrontBackColors[i][k];
    // Fixed-function lighting takes the alpha of its result from the diffuse colour, so only there
    // does a change of alpha alone count. An ambient colour going from (1, 0, 0, 1) to (1, 0, 0,
    // 0.5) sends nothing and the cached alpha stays 1.
    bool differs = colours[k].allFour ? !Same(cached, colours[k].value) : !SameXYZ(cached, colours[k].value);
    if (differs || FInsideList) {
      // When a colour is sent, all four components go out and are cached, including an alpha that
      // the comparison ignored.
      GL().Materialfv(f, colours[k].name, &colours[k].value.X);
      if (!FInsideList) cached = colours[k].value;
    }
  }
  if (FInsideList) Record(sttLighting);
}

void TGLStateCache::SetGLMaterialAlphaChannel(Cardinal aFace, Single alpha) {
  if (FForwardContext) return;
  // With lighting off GL draws with the current colour and not the material, so the alpha is
  // changed there. The cache does not hold the current colour, so it is read back from GL first.
  if (!FStates.Contains(stLighting)) {
    TVector4f colour;
    GL().GetFloatv(GL_CURRENT_COLOR, &colour.X);
    colour.W = alpha;
    GL().Color4fv(&colour.X);
    return;
  }
  // Takes a GL constant, unlike SetGLMaterialColors. Values other than GL_FRONT select the back
  // entry.
  const int i = aFace == GL_FRONT ? 0 : 1;
  TVector4f& cached = FFrontBackColors[i][2];
  if (alpha != cached.W || FInsideList) {
    if (!FInsideList) {
      cached.W = alpha;
      GL().Materialfv(aFace, GL_DIFFUSE, &cached.X);
    } else {
      Record(sttLighting);
      // Works on a copy, because the cached colour must keep describing GL as it is outside the
      // list.
      TVector4f c = cached;
      c.W = alpha;
      GL().Materialfv(aFace, GL_DIFFUSE, &c.X);
    }
  }
}

void TGLStateCache::SetGLMaterialDiffuseColor(Cardinal aFace, const TVector4f& diffuse) {
  if (FForwardContext) return;
  // Without lighting the colour goes out as the current colour on each call, and the material
  // cache is not touched.
  if (!FStates.Contains(stLighting)) {
    GL().Color4fv(&diffuse.X);
    return;
  }
  const int i = aFace == GL_FRONT ? 0 : 1;
  if (Recorded(FFrontBackColors[i][2], diffuse, sttLighting)) GL().Materialfv(aFace, GL_DIFFUSE, &diffuse.X);
}

// ---- Lights ------------------------------------------------------------------------------------------------

void TGLStateCache::LightsChanged() {
  // Makes GetLightStateAsAddress rebuild its block on the next request. The callback runs at once,
  // after the flag is set, so a handler that asks for the block gets fresh data.
  FShaderLightStatesChanged = true;
  if (OnLightsChanged) OnLightsChanged(this);
}

void TGLStateCache::SetLightEnabling(int I, bool Value) {
  // Leaving early on an unchanged value also spares the index rebuild and the notification.
  if (!Recorded(FLightEnabling[I], Value, sttLighting)) return;
  if (FFFPLight) EnableOrDisable(GL_LIGHT0 + I, Value);
  // Rebuilds the dense list of enabled lights from scratch. With lights 0, 3 and 5 on,
  // FLightNumber becomes 3 and FLightIndices starts with 0, 3, 5. Entries beyond FLightNumber are
  // left over and must not be read.
  FLightNumber = 0;
  for (int k = 0; k < 16; ++k)
    if (FLightEnabling[k]) FLightIndices[FLightNumber++] = k;
  LightsChanged();
}

void TGLStateCache::SetLightPosition(int I, const TVector4f& Value) {
  // Makes no GL call, even with fixed-function lighting: the position is stored and the change
  // announced through LightsChanged.
  if (Plain(FLightStates.Position[I], Value)) LightsChanged();
}

TVector3f TGLStateCache::LightSpotDirection(int I) const {
  const TVector4f& d = FLightStates.SpotDirection[I];
  return {d.X, d.Y, d.Z};
}

void TGLStateCache::SetLightSpotDirection(int I, const TVector3f& Value) {
  // Stored as four components to suit the shader block, with W set to 0. Only X, Y and Z are
  // compared, and as with the position GL is not called here.
  TVector4f v{Value.X, Value.Y, Value.Z, 0};
  if (SameXYZ(FLightStates.SpotDirection[I], v)) return;
  FLightStates.SpotDirection[I] = v;
  LightsChanged();
}

void TGLStateCache::SetLightAmbient(int I, const TVector4f& Value) {
  if (!Recorded(FLightStates.Ambient[I], Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_AMBIENT, &Value.X);
  LightsChanged();
}

void TGLStateCache::SetLightDiffuse(int I, const TVector4f& Value) {
  if (!Recorded(FLightStates.Diffuse[I], Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_DIFFUSE, &Value.X);
  LightsChanged();
}

void TGLStateCache::SetLightSpecular(int I, const TVector4f& Value) {
  if (!Recorded(FLightStates.Specular[I], Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_SPECULAR, &Value.X);
  LightsChanged();
}

void TGLStateCache::SetSpotCutoff(int I, Single Value) {
  if (!Recorded(FSpotCutoff[I], Value, sttLighting)) return;
  // The cosine is kept beside the angle for the shader block: a cutoff of 60 degrees is stored as
  // 0.5. Inside a list FSpotCutoff did not change, so its cosine must not either.
  if (!FInsideList) FLightStates.SpotCosCutoffExponent[I].X = std::cos(Value * cPIdiv180);
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_SPOT_CUTOFF, &Value);
  LightsChanged();
}

void TGLStateCache::SetSpotExponent(int I, Single Value) {
  // The exponent sits in Y beside the cosine in X, so it is compared and stored without disturbing
  // the cutoff.
  if (!Recorded(FLightStates.SpotCosCutoffExponent[I].Y, Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_SPOT_EXPONENT, &Value);
  LightsChanged();
}

void TGLStateCache::SetConstantAtten(int I, Single Value) {
  // Attenuation packs the three factors into one vector: X constant, Y linear, Z quadratic. Each
  // setter touches its own component.
  if (!Recorded(FLightStates.Attenuation[I].X, Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_CONSTANT_ATTENUATION, &Value);
  LightsChanged();
}

void TGLStateCache::SetLinearAtten(int I, Single Value) {
  if (!Recorded(FLightStates.Attenuation[I].Y, Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_LINEAR_ATTENUATION, &Value);
  LightsChanged();
}

void TGLStateCache::SetQuadAtten(int I, Single Value) {
  if (!Recorded(FLightStates.Attenuation[I].Z, Value, sttLighting)) return;
  if (FFFPLight) GL().Lightfv(GL_LIGHT0 + I, GL_QUADRATIC_ATTENUATION, &Value);
  LightsChanged();
}

Cardinal TGLStateCache::MaxLights() {
  // Zero means not yet determined. A forward context has no fixed-function limit to ask for, so
  // the size of the light arrays, 16, is used. The first answer is kept, even if FForwardContext
  // changes later.
  if (FMaxLights == 0) {
    if (FForwardContext)
      FMaxLights = 16;
    else {
      GLint n = 0;
      GL().GetIntegerv(GL_MAX_LIGHTS, &n);
      FMaxLights = Cardinal(n);
    }
  }
  return FMaxLights;
}

// Returns the light data in the layout handed to shaders, refreshed only after a change. The
// pointer leads into the cache itself, so the caller must not free it, and a later refresh
// overwrites what it points to.
const TShaderLightSourceState* TGLStateCache::GetLightStateAsAddress() {
  // The count of enabled lights is capped at 8: with 10 lights on, the first 8 in FLightIndices
  // are used.
  const int n = FLightNumber < 8 ? FLightNumber : 8;
  if (FShaderLightStatesChanged) {
    if (n > 0) {
      if (GL().VERSION_3_0) {
        // On GL 3.0 and above lights keep their own slots, so light 5 stays at 5 and a shader has
        // to pick the enabled ones by index. The sizes are those of the destination arrays, which
        // bounds each copy by the shader block.
        std::memcpy(FShaderLightStates.Position, FLightStates.Position, sizeof FShaderLightStates.Position);
        std::memcpy(FShaderLightStates.Ambient, FLightStates.Ambient, sizeof FShaderLightStates.Ambient);
        std::memcpy(FShaderLightStates.Diffuse, FLightStates.Diffuse, sizeof FShaderLightStates.Diffuse);
        std::memcpy(FShaderLightStates.Specular, FLightStates.Specular, sizeof FShaderLightStates.Specular);
        std::memcpy(FShaderLightStates.SpotDirection, FLightStates.SpotDirection,
                    sizeof FShaderLightStates.SpotDirection);
        std::memcpy(FShaderLightStates.SpotCosCutoffExponent, FLightStates.SpotCosCutoffExponent,
                    sizeof FShaderLightStates.SpotCosCutoffExponent);
        std::memcpy(FShaderLightStates.Attenuation, FLightStates.Attenuation, sizeof FShaderLightStates.Attenuation);
      } else {
        // Below 3.0 the enabled lights are packed to the front. With lights 2 and 5 on, slot 0
        // receives light 2 and slot 1 light 5, and slots from n upwards keep older data.
        for (int k = n - 1; k >= 0; --k) {
          const int l = FLightIndices[k];
          FShaderLightStates.Position[k] = FLightStates.Position[l];
          FShaderLightStates.Ambient[k] = FLightStates.Ambient[l];
          FShaderLightStates.Diffuse[k] = FLightStates.Diffuse[l];
          FShaderLightStates.Specular[k] = FLightStates.Specular[l];
          FShaderLightStates.SpotDirection[k] = FLightStates.SpotDirection[l];
          FShaderLightStates.SpotCosCutoffExponent[k] = FLightStates.SpotCosCutoffExponent[l];
          FShaderLightStates.Attenuation[k] = FLightStates.Attenuation[l];
        }
      }
    }
    // Cleared even when no light is on. The block then keeps its former content, and enabling a
    // light sets the flag again.
    FShaderLightStatesChanged = false;
  }
  return &FShaderLightStates;
}

// ---- Textures ------------------------------------------------------------------------------------------------

void TGLStateCache::SetActiveTexture(Integer unit) {
  // Without multitexturing there is only one unit, so FActiveTexture stays as it is.
  if (!GL().ARB_multitexture) return;
  if (Recorded(FActiveTexture, unit, sttTexture)) GL().ActiveTexture(GL_TEXTURE0 + unit);
}

void TGLStateCache::SetTextureBinding(int unit, TGLTextureTarget target, Cardinal name) {
  if (target == ttNoShape) return;
  if (name != FTextureBinding[unit][target] || FInsideList) {
    if (FInsideList)
      Record(sttTexture);
    else
      FTextureBinding[unit][target] = name;
    // glBindTexture acts on the active unit, so that unit is switched for the bind and put back
    // afterwards. Callers can bind to any unit without losing their own selection.
    const Integer remembered = FActiveTexture;
    SetActiveTexture(unit);
    GL().BindTexture(DecodeTextureTarget(target), name);
    SetActiveTexture(remembered);
  }
  // Stamped even when the texture was already bound, so the time tells when the binding was last
  // asked for and not when GL was last called.
  FTextureBindingTime[unit][target] = ElapsedMilliseconds();
}

void TGLStateCache::SetSamplerBinding(int unit, Cardinal name) {
  // The cache has slots for units 0 to 47; requests above that are dropped without a GL call.
  if (unit > 47) return;
  if (Recorded(FSamplerBinding[unit], name, sttTexture)) GL().BindSampler(unit, name);
}

void TGLStateCache::SetActiveTextureEnabled(TGLTextureTarget target, bool v) {
  if (FForwardContext || target == ttNoShape) return;
  // Fixed-function texturing is switched per target on the active unit, so SetActiveTexture has to
  // come first. A target the context does not know is skipped before it can raise a GL error.
  const Cardinal g = DecodeTextureTarget(target);
  if (!IsGLTargetSupported(g)) return;
  if (Recorded(FActiveTextureEnabling[FActiveTexture][target], v, sttEnable)) EnableOrDisable(g, v);
}

void TGLStateCache::SetGLTextureMatrix(const TMatrix4f& matrix) {
  if (FForwardContext) return;
  if (FInsideList)
    Record(sttTransform);
  else if (FActiveTexture < 4)
    FTextureMatrixIsIdentity[FActiveTexture] = false;
  GL().MatrixMode(GL_TEXTURE);
  GL().LoadMatrixf(&matrix.X.X);
  // The matrix mode is left at GL_MODELVIEW and not at what it was before, so code using another
  // mode must select it again.
  GL().MatrixMode(GL_MODELVIEW);
}

void TGLStateCache::ResetGLTextureMatrix() {
  if (FForwardContext) return;
  GL().MatrixMode(GL_TEXTURE);
  GL().LoadIdentity();
  // The flag is set after the identity was loaded, so a later ResetAllGLTextureMatrix can pass
  // over this unit.
  if (FActiveTexture < 4) FTextureMatrixIsIdentity[FActiveTexture] = true;
  GL().MatrixMode(GL_MODELVIEW);
}

void TGLStateCache::ResetAllGLTextureMatrix() {
  if (FForwardContext) return;
  const Integer remembered = FActiveTexture;
  GL().MatrixMode(GL_TEXTURE);
  // Visits only units whose flag says the matrix was changed. The matrix mode is shared by all
  // units, so setting it once before the loop is enough.
  for (int u = 3; u >= 0; --u) {
    if (FTextureMatrixIsIdentity[u]) continue;
    SetActiveTexture(u);
    GL().LoadIdentity();
    FTextureMatrixIsIdentity[u] = true;
  }
  GL().MatrixMode(GL_MODELVIEW);
  SetActiveTexture(remembered);
}

namespace {
// Asks GL for a limit once and keeps the answer in the given field, with 0 meaning not known. If
// GL reports nothing positive the field stays 0 and the next call asks again. The first call needs
// a current context.
Cardinal QueryLimit(Cardinal& field, GLenum pname) {
  if (field == 0) {
    GLint v = 0;
    GL().GetIntegerv(pname, &v);
    field = v > 0 ? Cardinal(v) : 0;
  }
  return field;
}
}  // namespace

Cardinal TGLStateCache::MaxTextureSize() { return QueryLimit(FMaxTextureSize, GL_MAX_TEXTURE_SIZE); }
Cardinal TGLStateCache::Max3DTextureSize() { return QueryLimit(FMax3DTextureSize, GL_MAX_3D_TEXTURE_SIZE); }
Cardinal TGLStateCache::MaxCubeTextureSize() { return QueryLimit(FMaxCubeTextureSize, GL_MAX_CUBE_MAP_TEXTURE_SIZE); }
// The limit returned counts the layers of an array texture, not the length of its edges.
Cardinal TGLStateCache::MaxArrayTextureSize() { return QueryLimit(FMaxArrayTextureSize, GL_MAX_ARRAY_TEXTURE_LAYERS); }
Cardinal TGLStateCache::MaxTextureImageUnits() {
  return QueryLimit(FMaxTextureImageUnits, GL_MAX_TEXTURE_IMAGE_UNITS);
}
Cardinal TGLStateCache::MaxTextureUnits() { return QueryLimit(FMaxTextureUnits, GL_MAX_TEXTURE_IMAGE_UNITS); }
Cardinal TGLStateCache::MaxTextureAnisotropy() {
  // Without the extension GL would reject the constant, so the stored value is returned as it is.
  if (!GL().EXT_texture_filter_anisotropic) return FMaxTextureAnisotropy;
  return QueryLimit(FMaxTextureAnisotropy, GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
}
Cardinal TGLStateCache::MaxSamples() {
  // GL_MAX_SAMPLES belongs to framebuffer multisampling: core from 3.0, and
  // the two framebuffer extensions define it before that.
  TGLExtensionsAndEntryPoints& gl = GL();
  if (!(gl.VERSION_3_0 || gl.ARB_framebuffer_object || gl.EXT_framebuffer_multisample)) return FMaxSamples;
  return QueryLimit(FMaxSamples, GL_MAX_SAMPLES);
}

// ---- Buffers ----------------------------------------------------------------------------------------------------

void TGLStateCache::SetVertexArrayBinding(Cardinal v) {
  if (Plain(FVertexArrayBinding, v)) GL().BindVertexArray(v);
}

void TGLStateCache::SetArrayBufferBinding(Cardinal v) {
  // The cached name is relied on only while no vertex array object is bound; with one bound, the
  // call is made even for an equal name.
  if (v != FArrayBufferBinding || FVertexArrayBinding != 0) {
    FArrayBufferBinding = v;
    GL().BindBuffer(GL_ARRAY_BUFFER, v);
  }
}

void TGLStateCache::SetElementBufferBinding(Cardinal v) {
  // The element buffer binding belongs to the vertex array object in GL, so binding another one
  // changes it without passing through here. While such an object is bound the cached name proves
  // nothing and the buffer is bound again.
  if (v != FElementBufferBinding || FVertexArrayBinding != 0) {
    FElementBufferBinding = v;
    GL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, v);
  }
}

void TGLStateCache::SetTextureBufferBinding(Cardinal v) {
  if (Plain(FTextureBufferBinding, v)) GL().BindBuffer(GL_TEXTURE_BUFFER, v);
}

void TGLStateCache::SetPrimitiveRestartIndex(Cardinal v) {
  // Cache and GL are both left alone where primitive restart is not available.
  if (!(GL().NV_primitive_restart || FForwardContext)) return;
  if (Plain(FPrimitiveRestartIndex, v)) GL().PrimitiveRestartIndex(v);
}

void TGLStateCache::SetPixelPackBufferBinding(Cardinal v) {
  if (Plain(FPixelPackBufferBinding, v)) GL().BindBuffer(GL_PIXEL_PACK_BUFFER, v);
}

void TGLStateCache::SetPixelUnpackBufferBinding(Cardinal v) {
  if (Plain(FPixelUnpackBufferBinding, v)) GL().BindBuffer(GL_PIXEL_UNPACK_BUFFER, v);
}

void TGLStateCache::SetUniformBufferBinding(Cardinal v) {
  glassert::Check(!FInsideList, String(), Unit, __LINE__);
  if (Plain(FUniformBufferBinding, v)) GL().BindBuffer(GL_UNIFORM_BUFFER, v);
}

void TGLStateCache::SetTransformFeedbackBufferBinding(Cardinal v) {
  if (v != FTransformFeedbackBufferBinding || FInsideList) {
    FTransformFeedbackBufferBinding = v;
    GL().BindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, v);
  }
}

void TGLStateCache::SetCopyReadBufferBinding(Cardinal v) {
  if (Plain(FCopyReadBufferBinding, v)) GL().BindBuffer(GL_COPY_READ_BUFFER, v);
}

void TGLStateCache::SetCopyWriteBufferBinding(Cardinal v) {
  if (Plain(FCopyWriteBufferBinding, v)) GL().BindBuffer(GL_COPY_WRITE_BUFFER, v);
}

void TGLStateCache::SetDrawFrameBuffer(Cardinal v) {
  if (Plain(FDrawFrameBuffer, v)) GL().BindFramebuffer(GL_DRAW_FRAMEBUFFER, v);
}

void TGLStateCache::SetReadFrameBuffer(Cardinal v) {
  if (Plain(FReadFrameBuffer, v)) GL().BindFramebuffer(GL_READ_FRAMEBUFFER, v);
}

void TGLStateCache::SetFrameBuffer(Cardinal Value) {
  // GL_FRAMEBUFFER sets the draw and the read binding together, so both cached names must already
  // match for the call to be skipped.
  if (Value != FDrawFrameBuffer || Value != FReadFrameBuffer || FInsideList) {
    FDrawFrameBuffer = FReadFrameBuffer = Value;
    GL().BindFramebuffer(GL_FRAMEBUFFER, Value);
  }
}

void TGLStateCache::SetRenderBuffer(Cardinal v) {
  if (Plain(FRenderBuffer, v)) GL().BindRenderbuffer(GL_RENDERBUFFER, v);
}

void TGLStateCache::SetBufferIndexedBinding(Cardinal Value, TGLBufferBindingTarget ATarget, Cardinal AIndex,
                                            Integer ABufferSize) {
  glassert::Check(!FInsideList, String(), Unit, __LINE__);
  TUBOState& point = FUBOStates[ATarget][AIndex];
  // Recognises a binding of the whole buffer made earlier with the same name and size. ABufferSize
  // serves this comparison only; GL is not given it.
  if (point.FBufferID == Value && point.FOffset <= 0 && point.FSize == ABufferSize) {
    // The indexed point is right already, but the general binding may have moved on. If buffer 5
    // sits at index 1 and buffer 7 was bound generally since, asking for 5 at index 1 binds only
    // the general point again.
    if (ATarget == bbtUniform)
      SetUniformBufferBinding(Value);
    else
      SetTransformFeedbackBufferBinding(Value);
    return;
  }
  // glBindBufferBase also changes the general binding point of the target, so its cached name has
  // to follow. Otherwise a later setter would compare against a stale name.
  if (ATarget == bbtUniform)
    FUniformBufferBinding = Value;
  else
    FTransformFeedbackBufferBinding = Value;
  point = {Value, 0, ABufferSize};
  GL().BindBufferBase(BufferBindingTargets[ATarget], AIndex, Value);
}

void TGLStateCache::SetBufferIndexedBinding(Cardinal Value, TGLBufferBindingTarget ATarget, Cardinal AIndex,
                                            Integer AOffset, Integer ARangeSize) {
  glassert::Check(!FInsideList, String(), Unit, __LINE__);
  TUBOState& point = FUBOStates[ATarget][AIndex];
  if (point.FBufferID == Value && point.FOffset == AOffset && point.FSize == ARangeSize) return;
  if (ATarget == bbtUniform)
    FUniformBufferBinding = Value;
  else
    FTransformFeedbackBufferBinding = Value;
  // Offset and size are remembered as well, because two ranges of one buffer are different
  // bindings: bytes 0 to 255 of buffer 5 do not stand in for bytes 256 to 511.
  point = {Value, AOffset, ARangeSize};
  GL().BindBufferRange(BufferBindingTargets[ATarget], AIndex, Value, AOffset, ARangeSize);
}

// ---- Pixel store ----------------------------------------------------------------------------------------------

void TGLStateCache::SetUnpackSwapBytes(bool v) {
  // The flag is passed as an integer, 1 for true and 0 for false, which is how glPixelStorei takes
  // its boolean parameters.
  if (Plain(FUnpackSwapBytes, v)) GL().PixelStorei(GL_UNPACK_SWAP_BYTES, v);
}
void TGLStateCache::SetUnpackLSBFirst(bool v) {
  if (Plain(FUnpackLSBFirst, v)) GL().PixelStorei(GL_UNPACK_LSB_FIRST, v);
}
void TGLStateCache::SetPackSwapBytes(bool v) {
  if (Plain(FPackSwapBytes, v)) GL().PixelStorei(GL_PACK_SWAP_BYTES, v);
}
void TGLStateCache::SetPackLSBFirst(bool v) {
  if (Plain(FPackLSBFirst, v)) GL().PixelStorei(GL_PACK_LSB_FIRST, v);
}

// Generates a setter from a field name and a GL constant. The name must match both the declared
// method and its F field: UnpackAlignment gives SetUnpackAlignment and uses FUnpackAlignment. GL
// executes pixel store commands at once even while a list is compiled, so Plain is the fitting
// test.
#define KESTRANE_PIXEL_STORE(name, pname) \
  void TGLStateCache::Set##name(Cardinal v) { \
    if (Plain(F##name, v)) GL().PixelStoref(pname, Single(v)); \
  }
KESTRANE_PIXEL_STORE(UnpackImageHeight, GL_UNPACK_IMAGE_HEIGHT)
KESTRANE_PIXEL_STORE(UnpackSkipImages, GL_UNPACK_SKIP_IMAGES)
KESTRANE_PIXEL_STORE(UnpackRowLength, GL_UNPACK_ROW_LENGTH)
KESTRANE_PIXEL_STORE(UnpackSkipRows, GL_UNPACK_SKIP_ROWS)
KESTRANE_PIXEL_STORE(UnpackSkipPixels, GL_UNPACK_SKIP_PIXELS)
KESTRANE_PIXEL_STORE(UnpackAlignment, GL_UNPACK_ALIGNMENT)
KESTRANE_PIXEL_STORE(PackImageHeight, GL_PACK_IMAGE_HEIGHT)
KESTRANE_PIXEL_STORE(PackSkipImages, GL_PACK_SKIP_IMAGES)
KESTRANE_PIXEL_STORE(PackRowLength, GL_PACK_ROW_LENGTH)
KESTRANE_PIXEL_STORE(PackSkipRows, GL_PACK_SKIP_ROWS)
KESTRANE_PIXEL_STORE(PackSkipPixels, GL_PACK_SKIP_PIXELS)
KESTRANE_PIXEL_STORE(PackAlignment, GL_PACK_ALIGNMENT)
#undef KESTRANE_PIXEL_STORE

// ---- Programs, attributes, queries -----------------------------------------------------------------------------

void TGLStateCache::SetCurrentProgram(Cardinal v) {
  // Comparing names avoids switching to a program that is already in use.
  if (Plain(FCurrentProgram, v)) GL().UseProgram(v);
}

void TGLStateCache::SetCurrentVertexAttrib(int Index, const TVector4f& v) {
  if (Plain(FCurrentVertexAttrib[Index], v)) GL().VertexAttrib4fv(Index, &v.X);
}

void TGLStateCache::BeginQuery(TQueryType Target, Cardinal Value) {
  // GL allows one active query per target, and a non-zero entry in FCurrentQuery marks the target
  // as busy. Value therefore has to be a real query name, since 0 would look like no query at all.
  glassert::Check(FCurrentQuery[Target] == 0, u"Can only have one query (of each type) running at a time", Unit,
                  __LINE__);
  FCurrentQuery[Target] = Value;
  GL().BeginQuery(QueryTargets[Target], Value);
}

void TGLStateCache::EndQuery(TQueryType Target) {
  glassert::Check(FCurrentQuery[Target] != 0, u"No query running", Unit, __LINE__);
  // Frees the slot, so that the next BeginQuery of this type passes its check. Queries of other
  // types may go on running.
  FCurrentQuery[Target] = 0;
  GL().EndQuery(QueryTargets[Target]);
}

// ---- Resets ----------------------------------------------------------------------------------------------------

void TGLStateCache::ResetGLPolygonMode() {
  // Sent without looking at the cache, because a reset is meant to hold even when GL was changed
  // elsewhere. The fields follow so that later comparisons start from fill mode.
  GL().PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  FPolygonMode = FPolygonBackMode = pmFill;
}

void TGLStateCache::ResetGLMaterialColors() {
  // The same starting material the constructor caches for a fresh context.
  const TVector4f ambient{0.2f, 0.2f, 0.2f, 1}, diffuse{0.8f, 0.8f, 0.8f, 1}, black{0, 0, 0, 1};
  GL().Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, &ambient.X);
  GL().Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, &diffuse.X);
  GL().Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, &black.X);
  GL().Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, &black.X);
  GL().Materiali(GL_FRONT_AND_BACK, GL_SHININESS, 0);
  // A value no colour has, so the next SetGLMaterialColors sends them all.
  std::memset(FFrontBackColors, 0x7F, sizeof FFrontBackColors);
  // Shininess is cached at its true value, so a following SetGLMaterialColors with shininess 0
  // leaves out that call while still sending the colours.
  FFrontBackShininess[0] = FFrontBackShininess[1] = 0;
}

void TGLStateCache::UnbindAllTargets(Integer unit) {
  // The unit argument only selects the row of the cache; the caller must have made that unit
  // active in GL beforehand. The loop also needs the enum to be contiguous from ttTexture1D to
  // ttTextureCubeArray.
  for (int t = ttTexture1D; t <= ttTextureCubeArray; ++t) {
    const Cardinal g = DecodeTextureTarget(TGLTextureTarget(t));
    // Binding an unsupported target would raise a GL error, so its cached entry stays untouched.
    if (!IsGLTargetSupported(g)) continue;
    GL().BindTexture(g, 0);
    FTextureBinding[unit][t] = 0;
  }
}

void TGLStateCache::ResetGLTexture(Integer TextureUnit) {
  // Selects the unit directly and not through SetActiveTexture, whose comparison could skip the
  // call if the cache were out of step. Unit 0 is active afterwards, whichever one was before.
  GL().ActiveTexture(GL_TEXTURE0 + TextureUnit);
  UnbindAllTargets(TextureUnit);
  GL().ActiveTexture(GL_TEXTURE0);
  FActiveTexture = 0;
}

void TGLStateCache::ResetGLCurrentTexture() {
  if (GL().ARB_multitexture) {
    // Limits the loop to the 48 units the binding table has room for: a driver reporting 192 units
    // gets 48 cleared, one reporting 32 gets 32.
    const Integer units = Integer(MaxTextureImageUnits() < 48 ? MaxTextureImageUnits() : 48);
    // Counting down makes unit 0 the last one selected, which is what FActiveTexture is set to
    // after the loop.
    for (Integer u = units - 1; u >= 0; --u) {
      GL().ActiveTexture(GL_TEXTURE0 + u);
      UnbindAllTargets(u);
    }
  } else {
    UnbindAllTargets(0);
  }
  FActiveTexture = 0;
}

void TGLStateCache::ResetGLFrontFace() {
  // Sent in any case; counter-clockwise is also GL's own starting value.
  GL().FrontFace(GL_CCW);
  FFrontFace = fwCounterClockWise;
}

void TGLStateCache::SetGLFrontFaceCW() {
  if (FFrontFace == fwCounterClockWise) {
    GL().FrontFace(GL_CW);
    FFrontFace = fwClockWise;
  }
}

// Covers polygon mode, material, texture bindings and winding only. Blending, depth, stencil,
// buffers and programs keep their state, and so do the texture matrices.
void TGLStateCache::ResetAll() {
  ResetGLPolygonMode();
  ResetGLMaterialColors();
  ResetGLCurrentTexture();
  ResetGLFrontFace();
}
