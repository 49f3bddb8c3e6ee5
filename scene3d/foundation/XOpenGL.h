#pragma once
// Texture coordinates through a per-context switchboard. Objects send their
// texture coordinates, texture generation and texture enables here without
// knowing how many units the current material uses; the material and the
// render loop point the fifteen entry points at nothing, at the plain GL
// calls, at the second unit, at both, or at an arbitrary set of units.
#include <vector>

#include "scene3d/foundation/GLContext.h"

enum TMapTexCoordMode : Byte { mtcmUndefined, mtcmNull, mtcmMain, mtcmDual, mtcmSecond, mtcmArbitrary };

class TGLMultitextureCoordinator : public TAbstractMultitextureCoordinator {
  KESTRANE_CLASS(TGLMultitextureCoordinator, TAbstractMultitextureCoordinator)
public:
  explicit TGLMultitextureCoordinator(TGLContext* AOwner);
  ~TGLMultitextureCoordinator() override;

  void MapTexCoordToNull();
  void MapTexCoordToMain();
  void MapTexCoordToSecond();
  void MapTexCoordToDual();
  void MapTexCoordToArbitrary(const std::vector<Cardinal>& units);
  void MapTexCoordToArbitrary(Cardinal bitWiseUnits);
  void MapTexCoordToArbitraryAdd(Cardinal bitWiseUnits);
  void BeginUpdate();
  void EndUpdate();
  void PushState();
  void PopState();
  void ForbidSecondTextureUnit() { FSecondTextureUnitForbidden = true; }
  void AllowSecondTextureUnit() { FSecondTextureUnitForbidden = false; }
  bool SecondTextureUnitForbidden() const { return FSecondTextureUnitForbidden; }
  Cardinal GetBitWiseMapping() const;
  const std::vector<Cardinal>& ArbitraryUnits() const { return FComplexMapping; }

  TMapTexCoordMode MapTexCoordMode = mtcmUndefined;

  using G = TGLExtensionsAndEntryPoints;
  decltype(G::TexCoord2f) TexCoord2f = nullptr;
  decltype(G::TexCoord2fv) TexCoord2fv = nullptr;
  decltype(G::TexCoord3f) TexCoord3f = nullptr;
  decltype(G::TexCoord3fv) TexCoord3fv = nullptr;
  decltype(G::TexCoord4f) TexCoord4f = nullptr;
  decltype(G::TexCoord4fv) TexCoord4fv = nullptr;
  decltype(G::TexGenf) TexGenf = nullptr;
  decltype(G::TexGenfv) TexGenfv = nullptr;
  decltype(G::TexGeni) TexGeni = nullptr;
  decltype(G::TexGeniv) TexGeniv = nullptr;
  decltype(G::TexCoordPointer) TexCoordPointer = nullptr;
  decltype(G::EnableClientState) EnableClientState = nullptr;
  decltype(G::DisableClientState) DisableClientState = nullptr;
  decltype(G::Enable) Enable = nullptr;
  decltype(G::Disable) Disable = nullptr;

private:
  void Apply(TMapTexCoordMode mode);
  void SelectMode(TMapTexCoordMode mode);

  bool FSecondTextureUnitForbidden = false;
  Integer FUpdCount = 0;
  TMapTexCoordMode FUpdNewMode = mtcmUndefined;
  std::vector<TMapTexCoordMode> FStateStack;
  std::vector<Cardinal> FComplexMapping;
};

// The coordinator of the current rendering context (made on first request).
TGLMultitextureCoordinator* CurrentMultitextureCoordinator();
