/*
 * Translates between the compact texture kinds of the program and GL target names, and tells which
 * of them the current context can use. One table indexed by the enumeration serves both
 * directions: decoding is a lookup, encoding a search of the same data. Support is decided on GL
 * names, and the variant that takes a kind decodes it first and asks the same question.
 */
#include "scene3d/foundation/GLTextureTarget.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"

namespace {
constexpr const char* Unit = "GLTextureFormat";
// Indexed by the enumerator's value, so the order must follow TGLTextureTarget: ttTexture2D is 2
// and picks GL_TEXTURE_2D.
constexpr Cardinal TargetNames[TextureTargetCount] = {
    0,
    GL_TEXTURE_1D,
    GL_TEXTURE_2D,
    GL_TEXTURE_3D,
    GL_TEXTURE_1D_ARRAY,
    GL_TEXTURE_2D_ARRAY,
    GL_TEXTURE_RECTANGLE,
    GL_TEXTURE_BUFFER,
    GL_TEXTURE_CUBE_MAP,
    GL_TEXTURE_2D_MULTISAMPLE,
    GL_TEXTURE_2D_MULTISAMPLE_ARRAY,
    GL_TEXTURE_CUBE_MAP_ARRAY};
}  // namespace

Cardinal DecodeTextureTarget(TGLTextureTarget Value) {
  if (Value == ttNoShape) glassert::Fail(String(), Unit, __LINE__);
  return TargetNames[Value];
}

TGLTextureTarget EncodeTextureTarget(Cardinal Value) {
  // Starting after ttNoShape keeps a Value of 0 from matching the placeholder in entry 0.
  for (int t = ttTexture1D; t < TextureTargetCount; ++t)
    if (t != ttTextureBuffer && TargetNames[t] == Value) return TGLTextureTarget(t);
  glassert::Fail(u"Error: Unknown type!", Unit, __LINE__);
}

// The flags belong to the context current at the call, so an answer does not carry over to another
// context.
bool IsGLTargetSupported(Cardinal glTarget) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  switch (glTarget) {
    case GL_TEXTURE_1D:
    case GL_TEXTURE_2D: return gl->VERSION_1_1 || gl->EXT_texture_object;
    case GL_TEXTURE_3D: return gl->EXT_texture3D;
    case GL_TEXTURE_RECTANGLE: return gl->ARB_texture_rectangle;
    case GL_TEXTURE_CUBE_MAP:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_X:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_X:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Y:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Y:
    case GL_TEXTURE_CUBE_MAP_POSITIVE_Z:
    case GL_TEXTURE_CUBE_MAP_NEGATIVE_Z: return gl->ARB_texture_cube_map;
    case GL_TEXTURE_1D_ARRAY:
    case GL_TEXTURE_2D_ARRAY: return gl->EXT_texture_array;
    case GL_TEXTURE_BUFFER: return gl->ARB_texture_buffer_object;
    case GL_TEXTURE_CUBE_MAP_ARRAY: return gl->ARB_texture_cube_map_array;
    case GL_TEXTURE_2D_MULTISAMPLE:
    case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: return gl->ARB_texture_multisample;
    default: break;
  }
  glassert::Fail(u"Error: Unknown type!", Unit, __LINE__);
}

bool IsTextureTargetSupported(TGLTextureTarget target) {
  return IsGLTargetSupported(DecodeTextureTarget(target));
}

bool TargetAllowsMipmaps(Cardinal glTarget) {
  return glTarget != GL_TEXTURE_RECTANGLE && glTarget != GL_TEXTURE_2D_MULTISAMPLE &&
         glTarget != GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
}
