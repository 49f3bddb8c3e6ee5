/*
 * Maps each engine texture format to the OpenGL enums and traits needed to create and upload it.
 * One constant table, indexed directly by the enumerator, feeds the lookups for internal format,
 * client layout, texel size and the depth, float and compressed flags; a linear scan of the same
 * table turns a GL enum back into an enumerator. The extension check does not read the table but
 * relies on the enumerators keeping the same order, because it tests contiguous ranges. Apart from
 * the two default settings the data is read-only, and only the availability check needs a current
 * GL context.
 */
#include "scene3d/scene/GLTextureFormat.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"

#ifndef GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI
// Fallback for GL headers that lack this token; the guard keeps the header's own definition when
// there is one. Both the table row for tfCOMPRESSED_LUMINANCE_ALPHA_3DC and the block size switch
// need it to compile.
#define GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI 0x8837
#endif

namespace {

// Passed to glassert::Fail together with __LINE__ so that a failed lookup can be traced to its
// place in the source.
constexpr const char* Unit = "GLTextureFormat";

// Row N must describe the enumerator whose value is N, since lookups index without searching; the
// trailing comments name the enumerator expected at each position. Columns are internal format,
// client format, client data type, then the depth, float and compressed flags. Inserting or moving
// a row means changing the enum in step, and the range tests in IsInternalFormatAvailable too. Too
// many rows fail to compile, but too few leave zeroed rows at the end. Compressed rows repeat
// their own token in the first three columns, which lets the size switch recognise them by data
// type.
const TInternalFormatRow InternalFormatTable[InternalFormatCount] = {
    {GL_ALPHA4, GL_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfALPHA4
    {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfALPHA8
    {GL_ALPHA12, GL_ALPHA, GL_UNSIGNED_SHORT, false, false, false},  // tfALPHA12
    {GL_ALPHA16, GL_ALPHA, GL_UNSIGNED_SHORT, false, false, false},  // tfALPHA16
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, true, false, false},  // tfDEPTH_COMPONENT16
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, true, false, false},  // tfDEPTH_COMPONENT24
    {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, true, false, false},  // tfDEPTH_COMPONENT32
    {GL_LUMINANCE4, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE4
    {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE8
    {GL_LUMINANCE12, GL_LUMINANCE, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE12
    {GL_LUMINANCE16, GL_LUMINANCE, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE16
    {GL_LUMINANCE4_ALPHA4, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE4_ALPHA4
    {GL_LUMINANCE6_ALPHA2, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE6_ALPHA2
    {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE8_ALPHA8
    {GL_LUMINANCE12_ALPHA4, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE12_ALPHA4
    {GL_LUMINANCE12_ALPHA12, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE12_ALPHA12
    {GL_LUMINANCE16_ALPHA16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE16_ALPHA16
    {GL_INTENSITY4, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false},  // tfINTENSITY4
    {GL_INTENSITY8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false},  // tfINTENSITY8
    {GL_INTENSITY12, GL_LUMINANCE, GL_UNSIGNED_SHORT, false, false, false},  // tfINTENSITY12
    {GL_INTENSITY16, GL_LUMINANCE, GL_UNSIGNED_SHORT, false, false, false},  // tfINTENSITY16
    {GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, false, false, false},  // tfR3_G3_B2
    {GL_RGB4, GL_RGB, GL_UNSIGNED_BYTE, false, false, false},  // tfRGB4
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, false},  // tfRGB5
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, false, false, false},  // tfRGB8
    {GL_RGB10, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, false, false, false},  // tfRGB10
    {GL_RGB12, GL_RGB, GL_UNSIGNED_BYTE, false, false, false},  // tfRGB12
    {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, false, false, false},  // tfR16G16B16
    {GL_RGBA2, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false},  // tfRGBA2
    {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false, false, false},  // tfRGBA4
    {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false, false, false},  // tfRGB5_A1
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false},  // tfRGBA8
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2, false, false, false},  // tfRGB10_A2
    {GL_RGBA12, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false},  // tfRGBA12
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, false, false, false},  // tfR16G16B16A16
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, false, false, true},  // tfCOMPRESSED_RGB_S3TC_DXT1
    {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, false, false, true},  // tfCOMPRESSED_RGBA_S3TC_DXT1
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, false, false, true},  // tfCOMPRESSED_RGBA_S3TC_DXT3
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, false, false, true},  // tfCOMPRESSED_RGBA_S3TC_DXT5
    {GL_SIGNED_LUMINANCE8_NV, GL_LUMINANCE, GL_BYTE, false, false, false},  // tfSIGNED_LUMINANCE8
    {GL_SIGNED_LUMINANCE8_ALPHA8_NV, GL_LUMINANCE_ALPHA, GL_BYTE, false, false, false},  // tfSIGNED_LUMINANCE8_ALPHA8
    {GL_SIGNED_RGB8_NV, GL_RGB, GL_BYTE, false, false, false},  // tfSIGNED_RGB8
    {GL_SIGNED_RGBA8_NV, GL_RGBA, GL_BYTE, false, false, false},  // tfSIGNED_RGBA8
    {GL_SIGNED_RGB8_UNSIGNED_ALPHA8_NV, GL_RGBA, GL_BYTE, false, false, false},  // tfSIGNED_RGB8_UNSIGNED_ALPHA8
    {GL_SIGNED_ALPHA8_NV, GL_ALPHA, GL_BYTE, false, false, false},  // tfSIGNED_ALPHA8
    {GL_SIGNED_INTENSITY8_NV, GL_INTENSITY, GL_BYTE, false, false, false},  // tfSIGNED_INTENSITY8
    {GL_HILO16_NV, GL_HILO_NV, GL_UNSIGNED_SHORT, false, false, false},  // tfHILO16
    {GL_SIGNED_HILO16_NV, GL_HILO_NV, GL_SHORT, false, false, false},  // tfSIGNED_HILO16
    {GL_DSDT8_NV, GL_DSDT_NV, GL_UNSIGNED_BYTE, false, false, false},  // tfDSDT8
    {GL_DSDT8_MAG8_NV, GL_DSDT_MAG_NV, GL_UNSIGNED_BYTE, false, false, false},  // tfDSDT8_MAG8
    {GL_DSDT8_MAG8_INTENSITY8_NV, GL_DSDT_MAG_INTENSITY_NV, GL_UNSIGNED_BYTE, false, false, false},  // tfDSDT8_MAG8_INTENSITY8
    {GL_HILO8_NV, GL_HILO_NV, GL_UNSIGNED_BYTE, false, false, false},  // tfHILO8
    {GL_SIGNED_HILO8_NV, GL_HILO_NV, GL_BYTE, false, false, false},  // tfSIGNED_HILO8
    {GL_FLOAT_R16_NV, GL_RED, GL_HALF_FLOAT, false, true, false},  // tfFLOAT_R16
    {GL_FLOAT_R32_NV, GL_RED, GL_FLOAT, false, true, false},  // tfFLOAT_R32
    {GL_FLOAT_RG16_NV, GL_RG, GL_HALF_FLOAT, false, true, false},  // tfFLOAT_RG16
    {GL_FLOAT_RGB16_NV, GL_RGB, GL_HALF_FLOAT, false, true, false},  // tfFLOAT_RGB16
    {GL_FLOAT_RGBA16_NV, GL_RGBA, GL_HALF_FLOAT, false, true, false},  // tfFLOAT_RGBA16
    {GL_FLOAT_RG32_NV, GL_RG, GL_FLOAT, false, true, false},  // tfFLOAT_RG32
    {GL_FLOAT_RGB32_NV, GL_RGB, GL_FLOAT, false, true, false},  // tfFLOAT_RGB32
    {GL_FLOAT_RGBA32_NV, GL_RGBA, GL_FLOAT, false, true, false},  // tfFLOAT_RGBA32
    {GL_RGBA_FLOAT32_ATI, GL_RGBA, GL_FLOAT, false, true, false},  // tfRGBA_FLOAT32
    {GL_RGB_FLOAT32_ATI, GL_RGB, GL_FLOAT, false, true, false},  // tfRGB_FLOAT32
    {GL_ALPHA_FLOAT32_ATI, GL_ALPHA, GL_FLOAT, false, true, false},  // tfALPHA_FLOAT32
    {GL_INTENSITY_FLOAT32_ATI, GL_LUMINANCE, GL_FLOAT, false, true, false},  // tfINTENSITY_FLOAT32
    {GL_LUMINANCE_FLOAT32_ATI, GL_LUMINANCE, GL_FLOAT, false, true, false},  // tfLUMINANCE_FLOAT32
    {GL_LUMINANCE_ALPHA_FLOAT32_ATI, GL_LUMINANCE_ALPHA, GL_FLOAT, false, true, false},  // tfLUMINANCE_ALPHA_FLOAT32
    {GL_RGBA_FLOAT16_ATI, GL_RGBA, GL_HALF_FLOAT, false, true, false},  // tfRGBA_FLOAT16
    {GL_RGB_FLOAT16_ATI, GL_RGB, GL_HALF_FLOAT, false, true, false},  // tfRGB_FLOAT16
    {GL_ALPHA_FLOAT16_ATI, GL_ALPHA, GL_HALF_FLOAT, false, true, false},  // tfALPHA_FLOAT16
    {GL_INTENSITY_FLOAT16_ATI, GL_LUMINANCE, GL_HALF_FLOAT, false, true, false},  // tfINTENSITY_FLOAT16
    {GL_LUMINANCE_FLOAT16_ATI, GL_LUMINANCE, GL_HALF_FLOAT, false, true, false},  // tfLUMINANCE_FLOAT16
    {GL_LUMINANCE_ALPHA_FLOAT16_ATI, GL_LUMINANCE_ALPHA, GL_HALF_FLOAT, false, true, false},  // tfLUMINANCE_ALPHA_FLOAT16
    {GL_DEPTH24_STENCIL8_EXT, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true, false, false},  // tfDEPTH24_STENCIL8
    {GL_DEPTH_COMPONENT32F_NV, GL_DEPTH_COMPONENT, GL_FLOAT, true, true, false},  // tfDEPTH_COMPONENT32F
    {GL_DEPTH32F_STENCIL8_NV, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, true, true, false},  // tfDEPTH32F_STENCIL8
    {GL_SRGB8_EXT, GL_RGB, GL_UNSIGNED_BYTE, false, false, false},  // tfSRGB8
    {GL_SRGB8_ALPHA8_EXT, GL_RGBA, GL_UNSIGNED_BYTE, false, false, false},  // tfSRGB8_ALPHA8
    {GL_SLUMINANCE8_EXT, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false, false},  // tfSLUMINANCE8
    {GL_SLUMINANCE8_ALPHA8_EXT, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false, false},  // tfSLUMINANCE8_ALPHA8
    {GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT, false, false, true},  // tfCOMPRESSED_SRGB_S3TC_DXT1
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, false, false, true},  // tfCOMPRESSED_SRGB_ALPHA_S3TC_DXT1
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, false, false, true},  // tfCOMPRESSED_SRGB_ALPHA_S3TC_DXT3
    {GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, false, false, true},  // tfCOMPRESSED_SRGB_ALPHA_S3TC_DXT5
    {GL_RGB9_E5_EXT, GL_RGBA, GL_FLOAT, false, false, false},  // tfRGB9_E5
    {GL_R11F_G11F_B10F_EXT, GL_RGB, GL_FLOAT, false, true, false},  // tfR11F_G11F_B10F
    {GL_COMPRESSED_LUMINANCE_LATC1_EXT, GL_COMPRESSED_LUMINANCE_LATC1_EXT, GL_COMPRESSED_LUMINANCE_LATC1_EXT, false, false, true},  // tfCOMPRESSED_LUMINANCE_LATC1
    {GL_COMPRESSED_SIGNED_LUMINANCE_LATC1_EXT, GL_COMPRESSED_SIGNED_LUMINANCE_LATC1_EXT, GL_COMPRESSED_SIGNED_LUMINANCE_LATC1_EXT, false, false, true},  // tfCOMPRESSED_SIGNED_LUMINANCE_LATC1
    {GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT, GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT, GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT, false, false, true},  // tfCOMPRESSED_LUMINANCE_ALPHA_LATC2
    {GL_COMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2_EXT, GL_COMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2_EXT, GL_COMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2_EXT, false, false, true},  // tfCOMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2
    {GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI, GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI, GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI, false, false, true},  // tfCOMPRESSED_LUMINANCE_ALPHA_3DC
    {GL_RGBA32UI_EXT, GL_RGBA_INTEGER, GL_UNSIGNED_INT, false, false, false},  // tfRGBA32UI
    {GL_RGB32UI_EXT, GL_RGB_INTEGER, GL_UNSIGNED_INT, false, false, false},  // tfRGB32UI
    {GL_ALPHA32UI_EXT, GL_ALPHA_INTEGER, GL_UNSIGNED_INT, false, false, false},  // tfALPHA32UI
    {GL_INTENSITY32UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_INT, false, false, false},  // tfINTENSITY32UI
    {GL_LUMINANCE32UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_INT, false, false, false},  // tfLUMINANCE32UI
    {GL_LUMINANCE_ALPHA32UI_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_UNSIGNED_INT, false, false, false},  // tfLUMINANCE_ALPHA32UI
    {GL_RGBA16UI_EXT, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, false, false, false},  // tfRGBA16UI
    {GL_RGB16UI_EXT, GL_RGB_INTEGER, GL_UNSIGNED_SHORT, false, false, false},  // tfRGB16UI
    {GL_ALPHA16UI_EXT, GL_ALPHA_INTEGER, GL_UNSIGNED_SHORT, false, false, false},  // tfALPHA16UI
    {GL_INTENSITY16UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_SHORT, false, false, false},  // tfINTENSITY16UI
    {GL_LUMINANCE16UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE16UI
    {GL_LUMINANCE_ALPHA16UI_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_UNSIGNED_SHORT, false, false, false},  // tfLUMINANCE_ALPHA16UI
    {GL_RGBA8UI_EXT, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, false, false, false},  // tfRGBA8UI
    {GL_RGB8UI_EXT, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, false, false, false},  // tfRGB8UI
    {GL_ALPHA8UI_EXT, GL_ALPHA_INTEGER, GL_UNSIGNED_BYTE, false, false, false},  // tfALPHA8UI
    {GL_INTENSITY8UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_BYTE, false, false, false},  // tfINTENSITY8UI
    {GL_LUMINANCE8UI_EXT, GL_LUMINANCE_INTEGER_EXT, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE8UI
    {GL_LUMINANCE_ALPHA8UI_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_UNSIGNED_BYTE, false, false, false},  // tfLUMINANCE_ALPHA8UI
    {GL_RGBA32I_EXT, GL_RGBA_INTEGER, GL_INT, false, false, false},  // tfRGBA32I
    {GL_RGB32I_EXT, GL_RGB_INTEGER, GL_INT, false, false, false},  // tfRGB32I
    {GL_ALPHA32I_EXT, GL_ALPHA_INTEGER, GL_INT, false, false, false},  // tfALPHA32I
    {GL_INTENSITY32I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_INT, false, false, false},  // tfINTENSITY32I
    {GL_LUMINANCE32I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_INT, false, false, false},  // tfLUMINANCE32I
    {GL_LUMINANCE_ALPHA32I_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_INT, false, false, false},  // tfLUMINANCE_ALPHA32I
    {GL_RGBA16I_EXT, GL_RGBA_INTEGER, GL_SHORT, false, false, false},  // tfRGBA16I
    {GL_RGB16I_EXT, GL_RGB_INTEGER, GL_SHORT, false, false, false},  // tfRGB16I
    {GL_ALPHA16I_EXT, GL_ALPHA_INTEGER, GL_SHORT, false, false, false},  // tfALPHA16I
    {GL_INTENSITY16I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_SHORT, false, false, false},  // tfINTENSITY16I
    {GL_LUMINANCE16I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_SHORT, false, false, false},  // tfLUMINANCE16I
    {GL_LUMINANCE_ALPHA16I_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_SHORT, false, false, false},  // tfLUMINANCE_ALPHA16I
    {GL_RGBA8I_EXT, GL_RGBA_INTEGER, GL_BYTE, false, false, false},  // tfRGBA8I
    {GL_RGB8I_EXT, GL_RGB_INTEGER, GL_BYTE, false, false, false},  // tfRGB8I
    {GL_ALPHA8I_EXT, GL_ALPHA_INTEGER, GL_BYTE, false, false, false},  // tfALPHA8I
    {GL_INTENSITY8I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_BYTE, false, false, false},  // tfINTENSITY8I
    {GL_LUMINANCE8I_EXT, GL_LUMINANCE_INTEGER_EXT, GL_BYTE, false, false, false},  // tfLUMINANCE8I
    {GL_LUMINANCE_ALPHA8I_EXT, GL_LUMINANCE_ALPHA_INTEGER_EXT, GL_BYTE, false, false, false},  // tfLUMINANCE_ALPHA8I
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, false, false, false},  // tfRG32UI
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, false, false, false},  // tfR32UI
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, false, false, false},  // tfRG16UI
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, false, false, false},  // tfR16UI
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, false, false, false},  // tfRG8UI
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, false, false, false},  // tfR8UI
    {GL_RG32I, GL_RG_INTEGER, GL_INT, false, false, false},  // tfRG32I
    {GL_R32I, GL_RED_INTEGER, GL_INT, false, false, false},  // tfR32I
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT, false, false, false},  // tfRG16I
    {GL_R16I, GL_RED_INTEGER, GL_SHORT, false, false, false},  // tfR16I
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE, false, false, false},  // tfRG8I
    {GL_R8I, GL_RED_INTEGER, GL_BYTE, false, false, false},  // tfR8I
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, false, false, false},  // tfRG8
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, false},  // tfR8
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, false, false, false},  // tfRG16
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, false, false, false},  // tfR16
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, false, true, false},  // tfRG16F
    {GL_R16F, GL_RED, GL_HALF_FLOAT, false, true, false},  // tfR16F
    {GL_RG32F, GL_RG, GL_FLOAT, false, true, false},  // tfRG32F
    {GL_R32F, GL_RED, GL_FLOAT, false, true, false},  // tfR32F
    {GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RED_RGTC1, GL_COMPRESSED_RED_RGTC1, false, false, true},  // tfCOMPRESSED_RED_RGTC1
    {GL_COMPRESSED_SIGNED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1, GL_COMPRESSED_SIGNED_RED_RGTC1, false, false, true},  // tfCOMPRESSED_SIGNED_RED_RGTC1
    {GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_RG_RGTC2, GL_COMPRESSED_RG_RGTC2, false, false, true},  // tfCOMPRESSED_RG_RGTC2
    {GL_COMPRESSED_SIGNED_RG_RGTC2, GL_COMPRESSED_SIGNED_RG_RGTC2, GL_COMPRESSED_SIGNED_RG_RGTC2, false, false, true},  // tfCOMPRESSED_SIGNED_RG_RGTC2
    {GL_R8_SNORM, GL_RED, GL_BYTE, false, false, false},  // tfR8_SNORM
    {GL_RG8_SNORM, GL_RG, GL_BYTE, false, false, false},  // tfRG8_SNORM
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE, false, false, false},  // tfRGB8_SNORM
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, false, false, false},  // tfRGBA8_SNORM
    {GL_R16_SNORM, GL_RED, GL_SHORT, false, false, false},  // tfR16_SNORM
    {GL_RG16_SNORM, GL_RG, GL_SHORT, false, false, false},  // tfRG16_SNORM
    {GL_RGB16_SNORM, GL_RGB, GL_SHORT, false, false, false},  // tfRGB16_SNORM
    {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, false, false, false},  // tfRGBA16_SNORM
};

// Both ends are inclusive, and the comparison uses the enumerators' numeric values. A range is
// therefore only meaningful while its formats stay next to each other in the enum: tfALPHA4 to
// tfALPHA16 covers the four alpha formats and would silently take in anything inserted between
// them.
bool InRange(TGLInternalFormat f, TGLInternalFormat lo, TGLInternalFormat hi) { return f >= lo && f <= hi; }

}  // namespace

// A mutable global with external linkage, so a change affects every later reader in the program.
// The functions below take their format as a parameter and do not consult it.
TGLInternalFormat DefaultInternalFormat = tfRGBA8;
// Also mutable and program-wide. GenericCompressedFormatOf does not look at it, so whoever wants
// compression has to test this setting before asking for a compressed token.
TGLTextureCompression DefaultTextureCompression = tcNone;

// The reference points into the static table, so it stays valid for the whole run and needs no
// release. The format must be a real enumerator below InternalFormatCount, because it is used as
// the array index as it stands; the same holds for the other table lookups here.
const TInternalFormatRow& InternalFormatRow(TGLInternalFormat format) { return InternalFormatTable[format]; }

// Gives the sized or compressed token that GL expects as the internalformat argument. For example
// tfRGB5 yields GL_RGB5, whereas its client side layout, GL_RGB with 5_6_5 packing, comes from
// ClientFormatAndTypeOf.
Cardinal GLInternalFormatOf(TGLInternalFormat format) { return InternalFormatTable[format].glInternalFormat; }

// Inverse of GLInternalFormatOf, found by scanning the first column. Only the exact tokens stored
// there are recognised: GL_RGBA8 gives tfRGBA8, but the unsized GL_RGBA appears only as a client
// format and so ends in the failure call.
TGLInternalFormat InternalFormatFromGL(Cardinal glEnum) {
  // The loop index doubles as the enumerator value, which is why the cast on a match is enough.
  // The first match wins, so a token entered in two rows would always come back as the earlier
  // one.
  for (int f = 0; f < InternalFormatCount; ++f)
    if (InternalFormatTable[f].glInternalFormat == glEnum) return TGLInternalFormat(f);
  // Reached when no row holds the token. Control must not come back from this call, because no
  // return statement follows and the function has no enumerator to hand out.
  glassert::Fail(String(), Unit, __LINE__);
}

// Fills both outputs from one row so that they form a matching pair for a pixel transfer. They
// must be used together: tfRGB10 gives GL_RGBA with GL_UNSIGNED_INT_10_10_10_2, a packing that
// needs four components even though the stored format has three.
void ClientFormatAndTypeOf(TGLInternalFormat format, Cardinal& clientFormat, Cardinal& dataType) {
  // For a compressed format this and the data type are the compressed token itself, which is not a
  // client layout for glTexImage2D; check InternalFormatIsCompressed first and take the compressed
  // upload path.
  clientFormat = InternalFormatTable[format].clientFormat;
  dataType = InternalFormatTable[format].dataType;
}

// Measures the client side layout of the row, not the storage the driver picks. tfRGBA4 gives 2
// through its packed 4_4_4_4 type, and tfRGBA16 style data with four unsigned shorts gives 8. For
// compressed formats the result is the size of a block, as in the function it delegates to.
Integer TexelSizeOfInternalFormat(TGLInternalFormat format) {
  const TInternalFormatRow& r = InternalFormatTable[format];
  return TexelSizeOfFormatAndType(r.clientFormat, r.dataType);
}

// Works in two steps: the client format gives the component count, then the data type either
// scales that count by the component size or, for packed and compressed types, fixes the size
// alone. GL_RGB with GL_FLOAT is 3 * 4 = 12 bytes, while GL_RGB with GL_UNSIGNED_SHORT_5_6_5 is 2
// bytes whatever the count. Row padding from GL_UNPACK_ALIGNMENT is not included.
Integer TexelSizeOfFormatAndType(Cardinal clientFormat, Cardinal dataType) {
  // One is the right count for single-component layouts such as GL_RED, GL_ALPHA and GL_LUMINANCE,
  // which have no case below. Compressed tokens also keep it, harmlessly, since their sizes ignore
  // the count.
  Integer count = 1;
  switch (clientFormat) {
    // The BGR and BGRA orders appear in no table row; they are here for callers that pass their
    // own client format directly.
    case GL_RGB: case GL_BGR: case GL_RGB_INTEGER: count = 3; break;
    case GL_RGBA: case GL_BGRA: case GL_RGBA_INTEGER: count = 4; break;
    case GL_LUMINANCE_ALPHA: case GL_RG: case GL_RG_INTEGER: case GL_LUMINANCE_ALPHA_INTEGER_EXT: count = 2; break;
    default: break;
  }
  switch (dataType) {
    case GL_UNSIGNED_BYTE: case GL_BYTE: case GL_BITMAP: return count;
    case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: return 2 * count;
    case GL_INT: case GL_UNSIGNED_INT: case GL_FLOAT: return 4 * count;
    // Packed types hold all components of a texel in one 16-bit word, so multiplying by the count
    // would be wrong: GL_RGBA with 5_5_5_1 would come out as 8 instead of 2.
    case GL_UNSIGNED_SHORT_4_4_4_4: case GL_UNSIGNED_SHORT_5_5_5_1: case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_5_6_5_REV: case GL_UNSIGNED_SHORT_4_4_4_4_REV: case GL_UNSIGNED_SHORT_1_5_5_5_REV:
      return 2;
    // The same rule for 32-bit words: four components share the 4 bytes.
    case GL_UNSIGNED_INT_8_8_8_8: case GL_UNSIGNED_INT_10_10_10_2: case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_2_10_10_10_REV:
      return 4;
    // From here on the result is bytes per 4x4 block, not per texel. A 256x256 DXT1 image has 64 *
    // 64 blocks, hence 4096 * 8 = 32768 bytes; multiplying by width and height instead would give
    // sixteen times too much. Dimensions that are not multiples of four round up to whole blocks.
    case GL_COMPRESSED_RGB_S3TC_DXT1_EXT: case GL_COMPRESSED_RGBA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT: case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT:
    case GL_COMPRESSED_LUMINANCE_LATC1_EXT: case GL_COMPRESSED_SIGNED_LUMINANCE_LATC1_EXT:
    case GL_COMPRESSED_RED_RGTC1: case GL_COMPRESSED_SIGNED_RED_RGTC1:
      return 8;
    // These formats spend 16 bytes on each 4x4 block, twice the group above, which averages one
    // byte per texel.
    case GL_COMPRESSED_RGBA_S3TC_DXT3_EXT: case GL_COMPRESSED_RGBA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT: case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT:
    case GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT: case GL_COMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2_EXT:
    case GL_COMPRESSED_LUMINANCE_ALPHA_3DC_ATI: case GL_COMPRESSED_RG_RGTC2: case GL_COMPRESSED_SIGNED_RG_RGTC2:
      return 16;
    // Gives the correct single byte for GL_UNSIGNED_BYTE_3_3_2, used by tfR3_G3_B2, which packs
    // three components into 8 bits. A new packed type wider than a byte needs its own case above.
    default: return 1;
  }
}

// Chooses a generic token, which asks the driver to pick a compression scheme itself. Only the
// common unsigned formats listed have a counterpart; anything else, such as tfALPHA16 or a format
// that is already compressed, ends in the failure call, so callers must filter the format
// beforehand.
Cardinal GenericCompressedFormatOf(TGLInternalFormat format) {
  switch (format) {
    case tfALPHA8: return GL_COMPRESSED_ALPHA;
    case tfLUMINANCE8: return GL_COMPRESSED_LUMINANCE;
    case tfLUMINANCE8_ALPHA8: return GL_COMPRESSED_LUMINANCE_ALPHA;
    case tfINTENSITY8: return GL_COMPRESSED_INTENSITY;
    // Formats that differ only in bit depth share one token, because the generic form names just
    // the components; the original precision is not carried over.
    case tfRGB5: case tfRGB8: return GL_COMPRESSED_RGB;
    case tfRGBA4: case tfRGBA8: return GL_COMPRESSED_RGBA;
    default: break;
  }
  // As in InternalFormatFromGL, this call must not return, since no value follows it.
  glassert::Fail(String(), Unit, __LINE__);
}

// Covers floating-point depth as well as colour, so tfDEPTH_COMPONENT32F answers true here and in
// InternalFormatIsDepth. Code that wants float colour formats only has to test both.
bool InternalFormatIsFloat(TGLInternalFormat format) { return InternalFormatTable[format].isFloat; }
// Also true for the combined depth and stencil formats, such as tfDEPTH24_STENCIL8.
bool InternalFormatIsDepth(TGLInternalFormat format) { return InternalFormatTable[format].depth; }
// When true, TexelSizeOfInternalFormat reports bytes per block and the client format and type are
// not usable for an uncompressed upload.
bool InternalFormatIsCompressed(TGLInternalFormat format) { return InternalFormatTable[format].compressed; }

// Finds the group a format belongs to and returns the flag of the version or extension that
// introduced it. The answer belongs to the context behind CurrentGL, so one must be current, and a
// result should not be carried over to a different context. A format added to the enum has to fall
// inside the proper range here or get its own test.
bool IsInternalFormatAvailable(TGLInternalFormat f) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // Two ranges are needed because the depth formats sit between the alpha and luminance groups in
  // the enum and depend on a different extension. The second range runs on through the intensity,
  // RGB and RGBA formats.
  if (InRange(f, tfALPHA4, tfALPHA16) || InRange(f, tfLUMINANCE4, tfR16G16B16A16)) return gl->VERSION_1_1;
  if (InRange(f, tfDEPTH_COMPONENT16, tfDEPTH_COMPONENT32)) return gl->ARB_depth_texture;
  if (InRange(f, tfCOMPRESSED_RGB_S3TC_DXT1, tfCOMPRESSED_RGBA_S3TC_DXT5)) return gl->EXT_texture_compression_s3tc;
  if (InRange(f, tfSIGNED_LUMINANCE8, tfDSDT8_MAG8_INTENSITY8)) return gl->NV_texture_shader;
  if (InRange(f, tfHILO8, tfSIGNED_HILO8)) return gl->NV_texture_shader3;
  if (InRange(f, tfFLOAT_R16, tfFLOAT_RGBA32)) return gl->NV_float_buffer;
  // Either extension will do, since the ATI tokens stored in the table have the same numeric
  // values as their ARB counterparts.
  if (InRange(f, tfRGBA_FLOAT32, tfLUMINANCE_ALPHA_FLOAT16)) return gl->ARB_texture_float || gl->ATI_texture_float;
  if (f == tfDEPTH24_STENCIL8) return gl->EXT_packed_depth_stencil;
  if (f == tfDEPTH_COMPONENT32F || f == tfDEPTH32F_STENCIL8) return gl->NV_depth_buffer_float;
  // Includes the sRGB variants of the S3TC formats, for which only the sRGB flag is consulted, not
  // EXT_texture_compression_s3tc.
  if (InRange(f, tfSRGB8, tfCOMPRESSED_SRGB_ALPHA_S3TC_DXT5)) return gl->EXT_texture_sRGB;
  if (f == tfRGB9_E5) return gl->EXT_texture_shared_exponent;
  if (f == tfR11F_G11F_B10F) return gl->EXT_packed_float;
  if (InRange(f, tfCOMPRESSED_LUMINANCE_LATC1, tfCOMPRESSED_SIGNED_LUMINANCE_ALPHA_LATC2))
    return gl->EXT_texture_compression_latc;
  if (f == tfCOMPRESSED_LUMINANCE_ALPHA_3DC) return gl->ATI_texture_compression_3dc;
  // Spans the signed and unsigned integer formats with RGBA, RGB, alpha, intensity and luminance
  // layouts; the one and two channel red and RG integers belong to the next test.
  if (InRange(f, tfRGBA32UI, tfLUMINANCE_ALPHA8I)) return gl->EXT_texture_integer;
  // Mixes integer, normalized and float formats, because one extension introduced the red and RG
  // layouts for all three kinds.
  if (InRange(f, tfRG32UI, tfR32F)) return gl->ARB_texture_rg;
  if (InRange(f, tfCOMPRESSED_RED_RGTC1, tfCOMPRESSED_SIGNED_RG_RGTC2)) return gl->ARB_texture_compression_rgtc;
  if (InRange(f, tfR8_SNORM, tfRGBA16_SNORM)) return gl->VERSION_3_1;
  // With the enum in table order each row is caught by a test above, so this answers for values
  // outside those groups, and a newly added format counts as unavailable until it is given a test.
  return false;
}
