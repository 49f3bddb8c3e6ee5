/*
 * Fills in the switchboard that decides which texture units receive texture coordinates, texture
 * generation settings and texture enables. One family of small functions stands for each target
 * (nothing, second unit, first and second, a list of units), and Apply points the coordinator's
 * function pointers at one family or, for the main mode, straight at the GL calls of the current
 * context. The MapTexCoordTo functions choose a mode and pass it to SelectMode, which holds it
 * back between BeginUpdate and EndUpdate. The functions of the list family find their units
 * through the coordinator of the current context, so a context must be current when they run.
 */
#include "scene3d/foundation/XOpenGL.h"

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLState.h"

namespace {

constexpr const char* Unit = "XOpenGL";

// The coordinator found by the last lookup. CurrentMultitextureCoordinator compares its owner with
// the current context before using it again, and the destructor clears it.
TGLMultitextureCoordinator* vCurrent = nullptr;

TGLExtensionsAndEntryPoints& GL() { return *CurrentGL(); }
TGLMultitextureCoordinator& XGL() { return *CurrentMultitextureCoordinator(); }
// Goes through the state cache instead of calling GL directly, so the cache knows which unit is
// active.
void SelectUnit(Integer unit) { SafeCurrentGLContext()->GLStates()->SetActiveTexture(unit); }

// ---- Null: nothing at all -------------------------------------------------------------
void NullTexCoord2f(GLfloat, GLfloat) {}
void NullTexCoord2fv(const GLfloat*) {}
void NullTexCoord3f(GLfloat, GLfloat, GLfloat) {}
void NullTexCoord3fv(const GLfloat*) {}
void NullTexCoord4f(GLfloat, GLfloat, GLfloat, GLfloat) {}
void NullTexCoord4fv(const GLfloat*) {}
void NullTexGenf(GLenum, GLenum, GLfloat) {}
void NullTexGenfv(GLenum, GLenum, const GLfloat*) {}
void NullTexGeni(GLenum, GLenum, GLint) {}
void NullTexGeniv(GLenum, GLenum, const GLint*) {}
void NullTexCoordPointer(GLint, GLenum, GLsizei, const void*) {}
// Serves four entry points, since Enable, Disable and the two client state calls share the same
// signature.
void NullCap(GLenum) {}

// ---- Second unit ------------------------------------------------------------------------
void SecondTexCoord2f(GLfloat s, GLfloat t) { GL().MultiTexCoord2f(GL_TEXTURE1, s, t); }
void SecondTexCoord2fv(const GLfloat* v) { GL().MultiTexCoord2fv(GL_TEXTURE1, v); }
void SecondTexCoord3f(GLfloat s, GLfloat t, GLfloat r) { GL().MultiTexCoord3f(GL_TEXTURE1, s, t, r); }
void SecondTexCoord3fv(const GLfloat* v) { GL().MultiTexCoord3fv(GL_TEXTURE1, v); }
void SecondTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) { GL().MultiTexCoord4f(GL_TEXTURE1, s, t, r, q); }
void SecondTexCoord4fv(const GLfloat* v) { GL().MultiTexCoord4fv(GL_TEXTURE1, v); }
// Texture generation and enables act on the active unit, so unit 1 is selected first. It is still
// selected when the function returns. Coordinates need no selection, because MultiTexCoord names
// its unit.
void SecondTexGenf(GLenum c, GLenum p, GLfloat v) { SelectUnit(1); GL().TexGenf(c, p, v); }
void SecondTexGenfv(GLenum c, GLenum p, const GLfloat* v) { SelectUnit(1); GL().TexGenfv(c, p, v); }
void SecondTexGeni(GLenum c, GLenum p, GLint v) { SelectUnit(1); GL().TexGeni(c, p, v); }
void SecondTexGeniv(GLenum c, GLenum p, const GLint* v) { SelectUnit(1); GL().TexGeniv(c, p, v); }
void SecondEnable(GLenum cap) { SelectUnit(1); GL().Enable(cap); }
void SecondDisable(GLenum cap) { SelectUnit(1); GL().Disable(cap); }
// Array pointers follow the client's active unit, which is separate from the one SelectUnit sets.
// It goes back to unit 0 afterwards because plain TexCoordPointer calls and BothClientUnits expect
// to find it there.
void SecondTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  GL().ClientActiveTexture(GL_TEXTURE1);
  GL().TexCoordPointer(size, type, stride, p);
  GL().ClientActiveTexture(GL_TEXTURE0);
}
void SecondEnableClientState(GLenum a) {
  GL().ClientActiveTexture(GL_TEXTURE1);
  GL().EnableClientState(a);
  GL().ClientActiveTexture(GL_TEXTURE0);
}
void SecondDisableClientState(GLenum a) {
  GL().ClientActiveTexture(GL_TEXTURE1);
  GL().DisableClientState(a);
  GL().ClientActiveTexture(GL_TEXTURE0);
}

// ---- Dual: first and second unit -------------------------------------------------------
void DualTexCoord2f(GLfloat s, GLfloat t) { GL().TexCoord2f(s, t); GL().MultiTexCoord2f(GL_TEXTURE1, s, t); }
// Plain TexCoord calls address unit 0 whatever unit is active, so just the second unit has to be
// named.
void DualTexCoord2fv(const GLfloat* v) { GL().TexCoord2fv(v); GL().MultiTexCoord2fv(GL_TEXTURE1, v); }
void DualTexCoord3f(GLfloat s, GLfloat t, GLfloat r) {
  GL().TexCoord3f(s, t, r);
  GL().MultiTexCoord3f(GL_TEXTURE1, s, t, r);
}
void DualTexCoord3fv(const GLfloat* v) { GL().TexCoord3fv(v); GL().MultiTexCoord3fv(GL_TEXTURE1, v); }
void DualTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
  GL().TexCoord4f(s, t, r, q);
  GL().MultiTexCoord4f(GL_TEXTURE1, s, t, r, q);
}
void DualTexCoord4fv(const GLfloat* v) { GL().TexCoord4fv(v); GL().MultiTexCoord4fv(GL_TEXTURE1, v); }
// Runs f on unit 0, then on unit 1, and leaves unit 1 active.
template <class F>
void BothUnits(F f) {
  SelectUnit(0);
  f();
  SelectUnit(1);
  f();
}
void DualTexGenf(GLenum c, GLenum p, GLfloat v) { BothUnits([&] { GL().TexGenf(c, p, v); }); }
void DualTexGenfv(GLenum c, GLenum p, const GLfloat* v) { BothUnits([&] { GL().TexGenfv(c, p, v); }); }
void DualTexGeni(GLenum c, GLenum p, GLint v) { BothUnits([&] { GL().TexGeni(c, p, v); }); }
void DualTexGeniv(GLenum c, GLenum p, const GLint* v) { BothUnits([&] { GL().TexGeniv(c, p, v); }); }
void DualEnable(GLenum cap) { BothUnits([&] { GL().Enable(cap); }); }
void DualDisable(GLenum cap) { BothUnits([&] { GL().Disable(cap); }); }
// The first f runs without selecting a unit, so the client's active unit has to be 0 on entry. The
// last line restores that for the next caller.
template <class F>
void BothClientUnits(F f) {
  f();
  GL().ClientActiveTexture(GL_TEXTURE1);
  f();
  GL().ClientActiveTexture(GL_TEXTURE0);
}
void DualTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  BothClientUnits([&] { GL().TexCoordPointer(size, type, stride, p); });
}
void DualEnableClientState(GLenum a) { BothClientUnits([&] { GL().EnableClientState(a); }); }
void DualDisableClientState(GLenum a) { BothClientUnits([&] { GL().DisableClientState(a); }); }

// ---- Arbitrary set of units --------------------------------------------------------------
template <class F>
void EachUnit(F f) {
  // The list is read at the time of the call, so a new list takes effect even when the mode was
  // already mtcmArbitrary. The entries are GL names such as GL_TEXTURE2, which MultiTexCoord takes
  // as they are. An empty list makes the call do nothing.
  for (Cardinal u : XGL().ArbitraryUnits()) f(u);
}
void ArbTexCoord2f(GLfloat s, GLfloat t) { EachUnit([&](Cardinal u) { GL().MultiTexCoord2f(u, s, t); }); }
void ArbTexCoord2fv(const GLfloat* v) { EachUnit([&](Cardinal u) { GL().MultiTexCoord2fv(u, v); }); }
void ArbTexCoord3f(GLfloat s, GLfloat t, GLfloat r) {
  EachUnit([&](Cardinal u) { GL().MultiTexCoord3f(u, s, t, r); });
}
void ArbTexCoord3fv(const GLfloat* v) { EachUnit([&](Cardinal u) { GL().MultiTexCoord3fv(u, v); }); }
void ArbTexCoord4f(GLfloat s, GLfloat t, GLfloat r, GLfloat q) {
  EachUnit([&](Cardinal u) { GL().MultiTexCoord4f(u, s, t, r, q); });
}
void ArbTexCoord4fv(const GLfloat* v) { EachUnit([&](Cardinal u) { GL().MultiTexCoord4fv(u, v); }); }
// SelectUnit wants an index where the list holds GL names, hence the subtraction: GL_TEXTURE0 + 3
// becomes 3.
template <class F>
void EachSelectedUnit(F f) {
  EachUnit([&](Cardinal u) {
    SelectUnit(Integer(u - GL_TEXTURE0));
    f();
  });
}
void ArbTexGenf(GLenum c, GLenum p, GLfloat v) { EachSelectedUnit([&] { GL().TexGenf(c, p, v); }); }
void ArbTexGenfv(GLenum c, GLenum p, const GLfloat* v) { EachSelectedUnit([&] { GL().TexGenfv(c, p, v); }); }
void ArbTexGeni(GLenum c, GLenum p, GLint v) { EachSelectedUnit([&] { GL().TexGeni(c, p, v); }); }
void ArbTexGeniv(GLenum c, GLenum p, const GLint* v) { EachSelectedUnit([&] { GL().TexGeniv(c, p, v); }); }
void ArbEnable(GLenum cap) { EachSelectedUnit([&] { GL().Enable(cap); }); }
void ArbDisable(GLenum cap) { EachSelectedUnit([&] { GL().Disable(cap); }); }
// ClientActiveTexture takes the GL name itself, so nothing is subtracted here.
template <class F>
void EachClientUnit(F f) {
  EachUnit([&](Cardinal u) {
    GL().ClientActiveTexture(u);
    f();
  });
}
void ArbTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p) {
  EachClientUnit([&] { GL().TexCoordPointer(size, type, stride, p); });
}
void ArbEnableClientState(GLenum a) { EachClientUnit([&] { GL().EnableClientState(a); }); }
void ArbDisableClientState(GLenum a) { EachClientUnit([&] { GL().DisableClientState(a); }); }

// Its initialiser runs at program start and hands over the factory with which a context makes its
// coordinator.
const bool Registered = [] {
  RegisterMultitextureCoordinatorClass([](TGLContext* c) { return new TGLMultitextureCoordinator(c); });
  return true;
}();

}  // namespace

// Gives nullptr when no context is current. The context is asked again when nothing is cached or
// the cached coordinator belongs to another context.
TGLMultitextureCoordinator* CurrentMultitextureCoordinator() {
  TGLContext* ctx = CurrentGLContext();
  if (!vCurrent || vCurrent->Owner() != ctx) {
    vCurrent = ctx ? static_cast<TGLMultitextureCoordinator*>(ctx->MultitextureCoordinator()) : nullptr;
  }
  return vCurrent;
}

TGLMultitextureCoordinator::TGLMultitextureCoordinator(TGLContext* AOwner)
    : TAbstractMultitextureCoordinator(AOwner) {
  (void)Registered;
  // The mode starts as mtcmUndefined, so SelectMode sees a difference and Apply replaces the null
  // pointers. From here on the entry points can be called even if nobody has chosen a mapping.
  MapTexCoordToNull();
}

TGLMultitextureCoordinator::~TGLMultitextureCoordinator() {
  // Without this the next lookup would read the owner of a destroyed object.
  if (vCurrent == this) vCurrent = nullptr;
}

// Sets the mode and the entry points together, so the two agree. mtcmUndefined is the exception:
// it leaves the pointers as they were.
void TGLMultitextureCoordinator::Apply(TMapTexCoordMode mode) {
  MapTexCoordMode = mode;
  switch (mode) {
    case mtcmNull:
      TexCoord2f = NullTexCoord2f; TexCoord2fv = NullTexCoord2fv; TexCoord3f = NullTexCoord3f;
      TexCoord3fv = NullTexCoord3fv; TexCoord4f = NullTexCoord4f; TexCoord4fv = NullTexCoord4fv;
      TexGenf = NullTexGenf; TexGenfv = NullTexGenfv; TexGeni = NullTexGeni; TexGeniv = NullTexGeniv;
      TexCoordPointer = NullTexCoordPointer; EnableClientState = NullCap; DisableClientState = NullCap;
      Enable = NullCap; Disable = NullCap;
      break;
    case mtcmMain: {
      // This mode copies pointers out of the current context's table, so calls go to GL without a
      // function in between. The context has to be current while the copy is made.
      TGLExtensionsAndEntryPoints& gl = GL();
      TexCoord2f = gl.TexCoord2f; TexCoord2fv = gl.TexCoord2fv; TexCoord3f = gl.TexCoord3f;
      TexCoord3fv = gl.TexCoord3fv; TexCoord4f = gl.TexCoord4f; TexCoord4fv = gl.TexCoord4fv;
      TexGenf = gl.TexGenf; TexGenfv = gl.TexGenfv; TexGeni = gl.TexGeni; TexGeniv = gl.TexGeniv;
      TexCoordPointer = gl.TexCoordPointer; EnableClientState = gl.EnableClientState;
      DisableClientState = gl.DisableClientState; Enable = gl.Enable; Disable = gl.Disable;
      break;
    }
    case mtcmSecond:
      TexCoord2f = SecondTexCoord2f; TexCoord2fv = SecondTexCoord2fv; TexCoord3f = SecondTexCoord3f;
      TexCoord3fv = SecondTexCoord3fv; TexCoord4f = SecondTexCoord4f; TexCoord4fv = SecondTexCoord4fv;
      TexGenf = SecondTexGenf; TexGenfv = SecondTexGenfv; TexGeni = SecondTexGeni; TexGeniv = SecondTexGeniv;
      TexCoordPointer = SecondTexCoordPointer; EnableClientState = SecondEnableClientState;
      DisableClientState = SecondDisableClientState; Enable = SecondEnable; Disable = SecondDisable;
      break;
    case mtcmDual:
      TexCoord2f = DualTexCoord2f; TexCoord2fv = DualTexCoord2fv; TexCoord3f = DualTexCoord3f;
      TexCoord3fv = DualTexCoord3fv; TexCoord4f = DualTexCoord4f; TexCoord4fv = DualTexCoord4fv;
      TexGenf = DualTexGenf; TexGenfv = DualTexGenfv; TexGeni = DualTexGeni; TexGeniv = DualTexGeniv;
      TexCoordPointer = DualTexCoordPointer; EnableClientState = DualEnableClientState;
      DisableClientState = DualDisableClientState; Enable = DualEnable; Disable = DualDisable;
      break;
    case mtcmArbitrary:
      TexCoord2f = ArbTexCoord2f; TexCoord2fv = ArbTexCoord2fv; TexCoord3f = ArbTexCoord3f;
      TexCoord3fv = ArbTexCoord3fv; TexCoord4f = ArbTexCoord4f; TexCoord4fv = ArbTexCoord4fv;
      TexGenf = ArbTexGenf; TexGenfv = ArbTexGenfv; TexGeni = ArbTexGeni; TexGeniv = ArbTexGeniv;
      TexCoordPointer = ArbTexCoordPointer; EnableClientState = ArbEnableClientState;
      DisableClientState = ArbDisableClientState; Enable = ArbEnable; Disable = ArbDisable;
      break;
    case mtcmUndefined: break;
  }
}

void TGLMultitextureCoordinator::SelectMode(TMapTexCoordMode mode) {
  // During an update just the wish is noted, and a later one overwrites it. EndUpdate applies the
  // last.
  if (FUpdCount > 0) {
    FUpdNewMode = mode;
    return;
  }
  if (MapTexCoordMode == mode) return;
  // These three modes use the MultiTexCoord calls or units beyond the first, so they need the
  // multitexture extension. Null and main work without it.
  if (mode == mtcmSecond || mode == mtcmDual || mode == mtcmArbitrary) {
    const int line = mode == mtcmSecond ? 993 : mode == mtcmDual ? 1031 : 1080;
    glassert::Check(GL().ARB_multitexture, String(), Unit, line);
  }
  Apply(mode);
}

void TGLMultitextureCoordinator::MapTexCoordToNull() { SelectMode(mtcmNull); }
void TGLMultitextureCoordinator::MapTexCoordToMain() { SelectMode(mtcmMain); }

// With the second unit forbidden there is no unit left for these coordinates, so they are dropped.
void TGLMultitextureCoordinator::MapTexCoordToSecond() {
  if (FSecondTextureUnitForbidden)
    MapTexCoordToNull();
  else
    SelectMode(mtcmSecond);
}

// With the second unit forbidden the first one still gets its coordinates.
void TGLMultitextureCoordinator::MapTexCoordToDual() {
  if (FSecondTextureUnitForbidden)
    MapTexCoordToMain();
  else
    SelectMode(mtcmDual);
}

// The list is replaced at once, even inside an update, while the mode waits for EndUpdate. If the
// second unit is forbidden it is left out: GL_TEXTURE0 and GL_TEXTURE1 become GL_TEXTURE0 alone.
void TGLMultitextureCoordinator::MapTexCoordToArbitrary(const std::vector<Cardinal>& units) {
  FComplexMapping.clear();
  for (Cardinal u : units)
    if (!(FSecondTextureUnitForbidden && u == GL_TEXTURE1)) FComplexMapping.push_back(u);
  SelectMode(mtcmArbitrary);
}

// Bit n stands for unit n, and bits above the lowest eight are ignored. The value 5 gives
// GL_TEXTURE0 and GL_TEXTURE2.
void TGLMultitextureCoordinator::MapTexCoordToArbitrary(Cardinal bitWiseUnits) {
  std::vector<Cardinal> units;
  for (Cardinal n = 0; n < 8; ++n)
    if (bitWiseUnits & (1u << n)) units.push_back(GL_TEXTURE0 + n);
  MapTexCoordToArbitrary(units);
}

// Joins the new units to those in use: with the main mapping (1), adding 4 gives 5, units 0 and 2.
// The result is an arbitrary mapping. It must not be called in the null mode, for which
// GetBitWiseMapping has no answer.
void TGLMultitextureCoordinator::MapTexCoordToArbitraryAdd(Cardinal bitWiseUnits) {
  MapTexCoordToArbitrary(bitWiseUnits | GetBitWiseMapping());
}

// Updates nest. The outermost one starts from the present mode, so an update without any mapping
// call changes nothing.
void TGLMultitextureCoordinator::BeginUpdate() {
  if (FUpdCount == 0) {
    FUpdCount = 1;
    FUpdNewMode = MapTexCoordMode;
  } else {
    ++FUpdCount;
  }
}

void TGLMultitextureCoordinator::EndUpdate() {
  --FUpdCount;
  // The count is already 0 here. Otherwise SelectMode would just note the mode again instead of
  // applying it.
  if (FUpdCount == 0 && FUpdNewMode != MapTexCoordMode) {
    glassert::Check(FUpdNewMode != mtcmUndefined, String(), Unit, 851);
    SelectMode(FUpdNewMode);
  }
}

// Puts the mode on the stack; the unit list stays in FComplexMapping. Neither push nor pop is
// allowed during an update, when the mode in force and the wished one may differ.
void TGLMultitextureCoordinator::PushState() {
  glassert::Check(FUpdCount == 0, String(), Unit, 863);
  FStateStack.push_back(MapTexCoordMode);
}

void TGLMultitextureCoordinator::PopState() {
  glassert::Check(FUpdCount == 0, String(), Unit, 876);
  glassert::Check(!FStateStack.empty(), String(), Unit, 878);
  TMapTexCoordMode mode = FStateStack.back();
  glassert::Check(mode != mtcmUndefined, String(), Unit, 886);
  // Goes through the public mapping functions, so the present ban on the second unit counts: a
  // pushed dual mode comes back as main if the unit was forbidden meanwhile.
  switch (mode) {
    case mtcmNull: MapTexCoordToNull(); break;
    case mtcmMain: MapTexCoordToMain(); break;
    case mtcmDual: MapTexCoordToDual(); break;
    case mtcmSecond: MapTexCoordToSecond(); break;
    // Passes a copy, because MapTexCoordToArbitrary clears FComplexMapping before it reads its
    // argument.
    case mtcmArbitrary: MapTexCoordToArbitrary(std::vector<Cardinal>(FComplexMapping)); break;
    default: break;
  }
  FStateStack.pop_back();
}

Cardinal TGLMultitextureCoordinator::GetBitWiseMapping() const {
  // During an update the wished mode is reported, so several MapTexCoordToArbitraryAdd calls in a
  // row build on each other.
  const TMapTexCoordMode mode = FUpdCount > 0 ? FUpdNewMode : MapTexCoordMode;
  switch (mode) {
    case mtcmMain: return 1;
    case mtcmSecond: return 2;
    case mtcmDual: return 3;
    case mtcmArbitrary: {
      Cardinal bits = 0;
      // The reverse of the bit form above: GL_TEXTURE2 sets bit 2, value 4.
      for (Cardinal u : FComplexMapping) bits |= 1u << (u - GL_TEXTURE0);
      return bits;
    }
    default: break;
  }
  glassert::Fail(String(), Unit, 1164);
}
