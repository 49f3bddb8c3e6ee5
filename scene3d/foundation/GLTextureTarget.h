#pragma once
// The kinds of texture and their GL names. They sit here, below the scene
// graph's texture formats, because the state cache binds textures by kind.
#include "classlib/Types.h"

enum TGLTextureTarget : Byte {
  ttNoShape,
  ttTexture1D,
  ttTexture2D,
  ttTexture3D,
  ttTexture1DArray,
  ttTexture2DArray,
  ttTextureRect,
  ttTextureBuffer,
  ttTextureCube,
  ttTexture2DMultisample,
  ttTexture2DMultisampleArray,
  ttTextureCubeArray
};
inline constexpr int TextureTargetCount = 12;

// The GL name of a target; ttNoShape fails an assertion.
Cardinal DecodeTextureTarget(TGLTextureTarget Value);
// The target of a GL name; GL_TEXTURE_BUFFER, the cube faces and unknown
// names fail an assertion ("Error: Unknown type!").
TGLTextureTarget EncodeTextureTarget(Cardinal Value);
// Whether the current context supports a target given by its GL name (the
// cube faces included), from its version and extension flags.
bool IsGLTargetSupported(Cardinal glTarget);
bool IsTextureTargetSupported(TGLTextureTarget target);
bool TargetAllowsMipmaps(Cardinal glTarget);
