#pragma once
// The OpenGL binding: one object per rendering context holds a typed function
// pointer for every GL entry point the scene graph may call and one flag per
// GL version and known extension. Nothing is bound when the program links;
// the entry points are looked up when a context first becomes current.
//
// A driver answers a lookup with an address even for names it does not
// implement, so an address is taken only when the context's version or one
// of the extensions it reports defines that exact name. Everything else
// points to a stub that raises the silent abort exception (EAbort).
#include <GL/gl.h>
#include <GL/glext.h>

#include <memory>

#include "classlib/Object.h"
#include "classlib/SysUtils.h"

// The older debug output of one vendor, which the system headers no longer
// describe.
typedef void(GLAPIENTRY* GLDEBUGPROCAMDX)(GLuint id, GLenum category, GLenum severity, GLsizei length,
                                          const GLchar* message, GLvoid* userParam);
typedef void(GLAPIENTRY* PFNGLDEBUGMESSAGEENABLEAMDXPROC)(GLenum category, GLenum severity, GLsizei count,
                                                          const GLuint* ids, GLboolean enabled);
typedef void(GLAPIENTRY* PFNGLDEBUGMESSAGECALLBACKAMDXPROC)(GLDEBUGPROCAMDX callback, GLvoid* userParam);

#include "scene3d/foundation/OpenGLAdapterEntries.inc"

// The two lookups the binding makes of the platform. Tests put a fake in
// place; the system one asks EGL and the loaded OpenGL library.
struct TGLProcResolver {
  // A driver function by name, valid for the current context; null when unknown.
  void* (*GetProcAddress)(const char* name);
  // A symbol exported by the OpenGL library; null when absent.
  void* (*LibrarySymbol)(const char* name);
};
// nullptr restores the system resolver.
void SetGLProcResolver(const TGLProcResolver* resolver);

#define KESTRANE_GL_VERSION_FLAGS(X) \
  X(VERSION_1_0, 1, 0) X(VERSION_1_1, 1, 1) X(VERSION_1_2, 1, 2) X(VERSION_1_3, 1, 3) X(VERSION_1_4, 1, 4) \
  X(VERSION_1_5, 1, 5) X(VERSION_2_0, 2, 0) X(VERSION_2_1, 2, 1) X(VERSION_3_0, 3, 0) X(VERSION_3_1, 3, 1) \
  X(VERSION_3_2, 3, 2) X(VERSION_3_3, 3, 3) X(VERSION_4_0, 4, 0) X(VERSION_4_1, 4, 1) X(VERSION_4_2, 4, 2)

// Each extension flag with the name it is tested with.
#define KESTRANE_GL_EXTENSION_FLAGS(X) \
  X(ARB_blend_func_extended, "GL_ARB_blend_func_extended") \
  X(ARB_color_buffer_float, "GL_ARB_color_buffer_float") \
  X(ARB_compatibility, "GL_ARB_compatibility") \
  X(ARB_copy_buffer, "GL_ARB_copy_buffer") \
  X(ARB_depth_buffer_float, "GL_ARB_depth_buffer_float") \
  X(ARB_depth_clamp, "GL_ARB_depth_clamp") \
  X(ARB_depth_texture, "GL_ARB_depth_texture") \
  X(ARB_draw_buffers, "GL_ARB_draw_buffers") \
  X(ARB_draw_buffers_blend, "GL_ARB_draw_buffers_blend") \
  X(ARB_draw_elements_base_vertex, "GL_ARB_draw_elements_base_vertex") \
  X(ARB_draw_indirect, "GL_ARB_draw_indirect") \
  X(ARB_draw_instanced, "GL_ARB_draw_instanced") \
  X(ARB_explicit_attrib_location, "GL_ARB_explicit_attrib_location") \
  X(ARB_fragment_coord_conventions, "GL_ARB_fragment_coord_conventions") \
  X(ARB_fragment_program, "GL_ARB_fragment_program") \
  X(ARB_fragment_program_shadow, "GL_ARB_fragment_program_shadow") \
  X(ARB_fragment_shader, "GL_ARB_fragment_shader") \
  X(ARB_framebuffer_object, "GL_ARB_framebuffer_object") \
  X(ARB_framebuffer_sRGB, "GL_ARB_framebuffer_sRGB") \
  X(ARB_geometry_shader4, "GL_ARB_geometry_shader4") \
  X(ARB_gpu_shader_fp64, "GL_ARB_gpu_shader_fp64") \
  X(ARB_gpu_shader5, "GL_ARB_gpu_shader5") \
  X(ARB_half_float_pixel, "GL_ARB_half_float_pixel") \
  X(ARB_half_float_vertex, "GL_ARB_half_float_vertex") \
  X(ARB_imaging, "GL_ARB_imaging") \
  X(ARB_instanced_arrays, "GL_ARB_instanced_arrays") \
  X(ARB_map_buffer_range, "GL_ARB_map_buffer_range") \
  X(ARB_matrix_palette, "GL_ARB_matrix_palette") \
  X(ARB_multisample, "GL_ARB_multisample") \
  X(ARB_multitexture, "GL_ARB_multitexture") \
  X(ARB_occlusion_query, "GL_ARB_occlusion_query") \
  X(ARB_occlusion_query2, "GL_ARB_occlusion_query2") \
  X(ARB_pixel_buffer_object, "GL_ARB_pixel_buffer_object") \
  X(ARB_point_parameters, "GL_ARB_point_parameters") \
  X(ARB_point_sprite, "GL_ARB_point_sprite") \
  X(ARB_provoking_vertex, "GL_ARB_provoking_vertex") \
  X(ARB_sample_shading, "GL_ARB_sample_shading") \
  X(ARB_sampler_objects, "GL_ARB_sampler_objects") \
  X(ARB_seamless_cube_map, "GL_ARB_seamless_cube_map") \
  X(ARB_shader_bit_encoding, "GL_ARB_shader_bit_encoding") \
  X(ARB_shader_subroutine, "GL_ARB_shader_subroutine") \
  X(ARB_shader_texture_lod, "GL_ARB_shader_texture_lod") \
  X(ARB_shading_language_100, "GL_ARB_shading_language_100") \
  X(ARB_shadow, "GL_ARB_shadow") \
  X(ARB_shadow_ambient, "GL_ARB_shadow_ambient") \
  X(ARB_shader_objects, "GL_ARB_shader_objects") \
  X(ARB_sync, "GL_ARB_sync") \
  X(ARB_tessellation_shader, "GL_ARB_tessellation_shader") \
  X(ARB_texture_border_clamp, "GL_ARB_texture_border_clamp") \
  X(ARB_texture_buffer_object, "GL_ARB_texture_buffer_object") \
  X(ARB_texture_buffer_object_rgb32, "GL_ARB_texture_buffer_object_rgb32") \
  X(ARB_texture_compression, "GL_ARB_texture_compression") \
  X(ARB_texture_compression_rgtc, "GL_ARB_texture_compression_rgtc") \
  X(ARB_texture_cube_map, "GL_ARB_texture_cube_map") \
  X(ARB_texture_cube_map_array, "GL_ARB_texture_cube_map_array") \
  X(ARB_texture_env_add, "GL_ARB_texture_env_add") \
  X(ARB_texture_env_combine, "GL_ARB_texture_env_combine") \
  X(ARB_texture_env_crossbar, "GL_ARB_texture_env_crossbar") \
  X(ARB_texture_env_dot3, "GL_ARB_texture_env_dot3") \
  X(ARB_texture_float, "GL_ARB_texture_float") \
  X(ARB_texture_gather, "GL_ARB_texture_gather") \
  X(ARB_texture_mirrored_repeat, "GL_ARB_texture_mirrored_repeat") \
  X(ARB_texture_multisample, "GL_ARB_texture_multisample") \
  X(ARB_texture_non_power_of_two, "GL_ARB_texture_non_power_of_two") \
  X(ARB_texture_query_lod, "GL_ARB_texture_query_lod") \
  X(ARB_texture_rectangle, "GL_ARB_texture_rectangle") \
  X(ARB_texture_rg, "GL_ARB_texture_rg") \
  X(ARB_texture_rgb10_a2ui, "GL_ARB_texture_rgb10_a2ui") \
  X(ARB_texture_swizzle, "GL_ARB_texture_swizzle") \
  X(ARB_timer_query, "GL_ARB_timer_query") \
  X(ARB_transform_feedback2, "GL_ARB_transform_feedback2") \
  X(ARB_transform_feedback3, "GL_ARB_transform_feedback3") \
  X(ARB_transpose_matrix, "GL_ARB_transpose_matrix") \
  X(ARB_uniform_buffer_object, "GL_ARB_uniform_buffer_object") \
  X(ARB_vertex_array_bgra, "GL_ARB_vertex_array_bgra") \
  X(ARB_vertex_array_object, "GL_ARB_vertex_array_object") \
  X(ARB_vertex_blend, "GL_ARB_vertex_blend") \
  X(ARB_vertex_buffer_object, "GL_ARB_vertex_buffer_object") \
  X(ARB_vertex_program, "GL_ARB_vertex_program") \
  X(ARB_vertex_shader, "GL_ARB_vertex_shader") \
  X(ARB_vertex_type_2_10_10_10_rev, "GL_ARB_vertex_type_2_10_10_10_rev") \
  X(ARB_window_pos, "GL_ARB_window_pos") \
  X(ARB_texture_compression_bptc, "GL_ARB_texture_compression_bptc") \
  X(ARB_get_program_binary, "GL_ARB_get_program_binary") \
  X(ARB_separate_shader_objects, "GL_ARB_separate_shader_objects") \
  X(ARB_shader_stencil_export, "GL_ARB_shader_stencil_export") \
  X(KHR_debug, "GL_KHR_debug") \
  X(ARB_clear_buffer_object, "GL_ARB_clear_buffer_object") \
  X(ARB_compute_shader, "GL_ARB_compute_shader") \
  X(ARB_copy_image, "GL_ARB_copy_image") \
  X(ARB_debug_group, "GL_ARB_debug_group") \
  X(ARB_debug_label, "GL_ARB_debug_label") \
  X(ARB_debug_output2, "GL_ARB_debug_output2") \
  X(ARB_ES3_compatibility, "GL_ARB_ES3_compatibility") \
  X(ARB_explicit_uniform_location, "GL_ARB_explicit_uniform_location") \
  X(ARB_fragment_layer_viewport, "GL_ARB_fragment_layer_viewport") \
  X(ARB_framebuffer_no_attachments, "GL_ARB_framebuffer_no_attachments") \
  X(ARB_internalformat_query2, "GL_ARB_internalformat_query2") \
  X(ARB_invalidate_subdata, "GL_ARB_invalidate_subdata") \
  X(ARB_multi_draw_indirect, "GL_ARB_multi_draw_indirect") \
  X(ARB_program_interface_query, "GL_ARB_program_interface_query") \
  X(ARB_shader_image_size, "GL_ARB_shader_image_size") \
  X(ARB_shader_storage_buffer_object, "GL_ARB_shader_storage_buffer_object") \
  X(ARB_stencil_texturing, "GL_ARB_stencil_texturing") \
  X(ARB_texture_buffer_range, "GL_ARB_texture_buffer_range") \
  X(ARB_texture_query_levels, "GL_ARB_texture_query_levels") \
  X(ARB_texture_storage_multisample, "GL_ARB_texture_storage_multisample") \
  X(ARB_texture_view, "GL_ARB_texture_view") \
  X(ARB_vertex_attrib_binding, "GL_ARB_vertex_attrib_binding") \
  X(ARB_robustness_isolation, "GL_ARB_robustness_isolation") \
  X(ARB_cl_event, "GL_ARB_cl_event") \
  X(_3DFX_multisample, "GL_3DFX_multisample") \
  X(_3DFX_tbuffer, "GL_3DFX_tbuffer") \
  X(_3DFX_texture_compression_FXT1, "GL_3DFX_texture_compression_FXT1") \
  X(ATI_draw_buffers, "GL_ATI_draw_buffers") \
  X(ATI_texture_compression_3dc, "GL_ATI_texture_compression_3dc") \
  X(ATI_texture_float, "GL_ATI_texture_float") \
  X(ATI_texture_mirror_once, "GL_ATI_texture_mirror_once") \
  X(S3_s3tc, "GL_S3_s3tc") \
  X(EXT_abgr, "GL_EXT_abgr") \
  X(EXT_bgra, "GL_EXT_bgra") \
  X(EXT_bindable_uniform, "GL_EXT_bindable_uniform") \
  X(EXT_blend_color, "GL_EXT_blend_color") \
  X(EXT_blend_equation_separate, "GL_EXT_blend_equation_separate") \
  X(EXT_blend_func_separate, "GL_EXT_blend_func_separate") \
  X(EXT_blend_logic_op, "GL_EXT_blend_logic_op") \
  X(EXT_blend_minmax, "GL_EXT_blend_minmax") \
  X(EXT_blend_subtract, "GL_EXT_blend_subtract") \
  X(EXT_Cg_shader, "GL_EXT_Cg_shader") \
  X(EXT_clip_volume_hint, "GL_EXT_clip_volume_hint") \
  X(EXT_compiled_vertex_array, "GL_EXT_compiled_vertex_array") \
  X(EXT_copy_texture, "GL_EXT_copy_texture") \
  X(EXT_depth_bounds_test, "GL_EXT_depth_bounds_test") \
  X(EXT_draw_buffers2, "GL_EXT_draw_buffers2") \
  X(EXT_draw_instanced, "GL_EXT_draw_instanced") \
  X(EXT_draw_range_elements, "GL_EXT_draw_range_elements") \
  X(EXT_fog_coord, "GL_EXT_fog_coord") \
  X(EXT_framebuffer_blit, "GL_EXT_framebuffer_blit") \
  X(EXT_framebuffer_multisample, "GL_EXT_framebuffer_multisample") \
  X(EXT_framebuffer_object, "GL_EXT_framebuffer_object") \
  X(EXT_framebuffer_sRGB, "GL_EXT_framebuffer_sRGB") \
  X(EXT_geometry_shader4, "GL_EXT_geometry_shader4") \
  X(EXT_gpu_program_parameters, "GL_EXT_gpu_program_parameters") \
  X(EXT_gpu_shader4, "GL_EXT_gpu_shader4") \
  X(EXT_multi_draw_arrays, "GL_EXT_multi_draw_arrays") \
  X(EXT_multisample, "GL_EXT_multisample") \
  X(EXT_packed_depth_stencil, "GL_EXT_packed_depth_stencil") \
  X(EXT_packed_float, "GL_EXT_packed_float") \
  X(EXT_packed_pixels, "GL_EXT_packed_pixels") \
  X(EXT_paletted_texture, "GL_EXT_paletted_texture") \
  X(EXT_pixel_buffer_object, "GL_EXT_pixel_buffer_object") \
  X(EXT_polygon_offset, "GL_EXT_polygon_offset") \
  X(EXT_rescale_normal, "GL_EXT_rescale_normal") \
  X(EXT_secondary_color, "GL_EXT_secondary_color") \
  X(EXT_separate_specular_color, "GL_EXT_separate_specular_color") \
  X(EXT_shadow_funcs, "GL_EXT_shadow_funcs") \
  X(EXT_shared_texture_palette, "GL_EXT_shared_texture_palette") \
  X(EXT_stencil_clear_tag, "GL_EXT_stencil_clear_tag") \
  X(EXT_stencil_two_side, "GL_EXT_stencil_two_side") \
  X(EXT_stencil_wrap, "GL_EXT_stencil_wrap") \
  X(EXT_texture3D, "GL_EXT_texture3D") \
  X(EXT_texture_array, "GL_EXT_texture_array") \
  X(EXT_texture_buffer_object, "GL_EXT_texture_buffer_object") \
  X(EXT_texture_compression_latc, "GL_EXT_texture_compression_latc") \
  X(EXT_texture_compression_rgtc, "GL_EXT_texture_compression_rgtc") \
  X(EXT_texture_compression_s3tc, "GL_EXT_texture_compression_s3tc") \
  X(EXT_texture_cube_map, "GL_EXT_texture_cube_map") \
  X(EXT_texture_edge_clamp, "GL_EXT_texture_edge_clamp") \
  X(EXT_texture_env_add, "GL_EXT_texture_env_add") \
  X(EXT_texture_env_combine, "GL_EXT_texture_env_combine") \
  X(EXT_texture_env_dot3, "GL_EXT_texture_env_dot3") \
  X(EXT_texture_filter_anisotropic, "GL_EXT_texture_filter_anisotropic") \
  X(EXT_texture_integer, "GL_EXT_texture_integer") \
  X(EXT_texture_lod, "GL_EXT_texture_lod") \
  X(EXT_texture_lod_bias, "GL_EXT_texture_lod_bias") \
  X(EXT_texture_mirror_clamp, "GL_EXT_texture_mirror_clamp") \
  X(EXT_texture_object, "GL_EXT_texture_object") \
  X(EXT_texture_rectangle, "GL_EXT_texture_rectangle") \
  X(EXT_texture_sRGB, "GL_EXT_texture_sRGB") \
  X(EXT_texture_shared_exponent, "GL_EXT_texture_shared_exponent") \
  X(EXT_timer_query, "GL_EXT_timer_query") \
  X(EXT_transform_feedback, "GL_EXT_transform_feedback") \
  X(EXT_vertex_array, "GL_EXT_vertex_array") \
  X(EXT_texture_sRGB_decode, "GL_EXT_texture_sRGB_decode") \
  X(EXT_direct_state_access, "GL_EXT_direct_state_access") \
  X(EXT_texture_swizzle, "GL_EXT_texture_swizzle") \
  X(HP_occlusion_test, "GL_HP_occlusion_test") \
  X(IBM_rasterpos_clip, "GL_IBM_rasterpos_clip") \
  X(KTX_buffer_region, "GL_KTX_buffer_region") \
  X(MESA_resize_buffers, "GL_MESA_resize_buffers") \
  X(NV_blend_square, "GL_NV_blend_square") \
  X(NV_conditional_render, "GL_NV_conditional_render") \
  X(NV_copy_image, "GL_NV_copy_image") \
  X(NV_depth_buffer_float, "GL_NV_depth_buffer_float") \
  X(NV_fence, "GL_NV_fence") \
  X(NV_float_buffer, "GL_NV_float_buffer") \
  X(NV_fog_distance, "GL_NV_fog_distance") \
  X(NV_geometry_program4, "GL_NV_geometry_program4") \
  X(NV_light_max_exponent, "GL_NV_light_max_exponent") \
  X(NV_multisample_filter_hint, "GL_NV_multisample_filter_hint") \
  X(NV_occlusion_query, "GL_NV_occlusion_query") \
  X(NV_point_sprite, "GL_NV_point_sprite") \
  X(NV_primitive_restart, "GL_NV_primitive_restart") \
  X(NV_register_combiners, "GL_NV_register_combiners") \
  X(NV_shader_buffer_load, "GL_NV_shader_buffer_load") \
  X(NV_texgen_reflection, "GL_NV_texgen_reflection") \
  X(NV_texture_compression_vtc, "GL_NV_texture_compression_vtc") \
  X(NV_texture_env_combine4, "GL_NV_texture_env_combine4") \
  X(NV_texture_rectangle, "GL_NV_texture_rectangle") \
  X(NV_texture_shader, "GL_NV_texture_shader") \
  X(NV_texture_shader2, "GL_NV_texture_shader2") \
  X(NV_texture_shader3, "GL_NV_texture_shader3") \
  X(NV_transform_feedback, "GL_NV_transform_feedback") \
  X(NV_vertex_array_range, "GL_NV_vertex_array_range") \
  X(NV_vertex_array_range2, "GL_NV_vertex_array_range2") \
  X(NV_vertex_buffer_unified_memory, "GL_NV_vertex_buffer_unified_memory") \
  X(NV_vertex_program, "GL_NV_vertex_program") \
  X(SGI_color_matrix, "GL_SGI_color_matrix") \
  X(SGIS_generate_mipmap, "GL_SGIS_generate_mipmap") \
  X(SGIS_multisample, "GL_SGIS_multisample") \
  X(SGIS_texture_border_clamp, "GL_SGIS_texture_border_clamp") \
  X(SGIS_texture_color_mask, "GL_SGIS_texture_color_mask") \
  X(SGIS_texture_edge_clamp, "GL_SGIS_texture_edge_clamp") \
  X(SGIS_texture_lod, "GL_SGIS_texture_lod") \
  X(SGIX_depth_texture, "GL_SGIX_depth_texture") \
  X(SGIX_shadow, "GL_SGIX_shadow") \
  X(SGIX_shadow_ambient, "GL_SGIX_shadow_ambient") \
  X(AMD_vertex_shader_tessellator, "GL_AMD_vertex_shader_tessellator") \
  X(WIN_swap_hint, "GL_WIN_swap_hint") \
  X(ATI_meminfo, "GL_ATI_meminfo") \
  X(NVX_gpu_memory_info, "GL_NVX_gpu_memory_info") \
  X(NV_vdpau_interop, "GL_NV_vdpau_interop") \
  X(NV_path_rendering, "GL_NV_path_rendering") \
  X(GREMEDY_frame_terminator, "GL_GREMEDY_frame_terminator") \
  X(GREMEDY_string_marker, "GL_GREMEDY_string_marker") \
  X(AMDX_debug_output, "AMDX_debug_output") \
  X(ARB_debug_output, "GL_ARB_debug_output")


// The flags of the Windows binding. No context of this system sets them: they
// stay false, and the Windows-only entry points are not part of this binding.
#define KESTRANE_WGL_FLAGS(X) \
  X(W_ARB_buffer_region) X(W_ARB_create_context) X(W_ARB_create_context_profile) X(W_ARB_extensions_string) \
  X(W_ARB_framebuffer_sRGB) X(W_ARB_make_current_read) X(W_ARB_multisample) X(W_ARB_pbuffer) \
  X(W_ARB_pixel_format) X(W_ARB_pixel_format_float) X(W_ARB_render_texture) X(W_ATI_pixel_format_float) \
  X(W_EXT_framebuffer_sRGB) X(W_EXT_pixel_format_packed_float) X(W_EXT_swap_control) X(W_NV_gpu_affinity) \
  X(W_EXT_create_context_es2_profile) X(W_NV_DX_interop) X(W_NV_DX_interop2)

class TGLExtensionsAndEntryPoints : public TObject {
  KESTRANE_CLASS(TGLExtensionsAndEntryPoints, TObject)
public:
  // Every entry point starts as the missing-entry stub, never null.
  TGLExtensionsAndEntryPoints();
  ~TGLExtensionsAndEntryPoints() override = default;
  TGLExtensionsAndEntryPoints(const TGLExtensionsAndEntryPoints&) = delete;
  TGLExtensionsAndEntryPoints& operator=(const TGLExtensionsAndEntryPoints&) = delete;

  // Fills the object from the context current on the calling thread. The
  // temporary form reads only the version and the four basic entry points.
  void Initialize(bool ATemporary = false);
  // Every entry point becomes the missing-entry stub, every flag false.
  void Close();
  // Reports the first pending GL error through the log; never raises.
  void CheckError();
  // Discards pending GL errors (at most 7 calls).
  void ClearError();

  bool Initialized() const { return FInitialized; }
  // Debug output wanted; the context sets it before Initialize.
  bool Debug() const { return FDebug; }
  void SetDebug(bool v) { FDebug = v; }
  // The driver offers the resize entry point of its own vendor (taken only
  // where the context reports that extension).
  bool HasMesaResizeBuffers() const { return FHasMesaResizeBuffers; }
  Integer MajorVersion() const { return FMajor; }
  Integer MinorVersion() const { return FMinor; }

  // True when the name is one whole blank-separated token of the working text.
  bool HasExtension(const String& Name) const;
  // True when the context's version or one of its extensions defines the
  // exact GL name (with "gl"). Meaningful while Initialize runs and after it.
  bool DefinesName(const char* glName) const;

#define KESTRANE_X(name, major, minor) bool name = false;
  KESTRANE_GL_VERSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X
#define KESTRANE_X(name, text) bool name = false;
  KESTRANE_GL_EXTENSION_FLAGS(KESTRANE_X)
#undef KESTRANE_X
#define KESTRANE_X(name) bool name = false;
  KESTRANE_WGL_FLAGS(KESTRANE_X)
#undef KESTRANE_X
#define KESTRANE_X(field, name, rule, type, mask, second, mask2) type field = nullptr;
  KESTRANE_GL_ENTRY_POINTS(KESTRANE_X)
#undef KESTRANE_X

  // Working text: the GL version, then the extension string while Initialize
  // runs; empty after a full Initialize. Exposed for tests.
  const String& Buffer() const { return FBuffer; }
  void SetBuffer(const String& s) { FBuffer = s; }

private:
  void* ResolveEntryPoint(const char* name, unsigned mask) const;
  void* ResolveVendorEntryPoint(const char* name) const;
  void SetupDebugOutput();
  void StubEntryPoints();
  void BuildExtensionTokens();

  String FBuffer;
  bool FInitialized = false;
  bool FDebug = false;
  bool FHasMesaResizeBuffers = false;
  GLuint FDebugIds = 0;
  Integer FMajor = 0;
  Integer FMinor = 0;
  struct TTokens;
  std::shared_ptr<TTokens> FTokens;
};

// The decimal major and minor number around the first point of a version
// string; 0 and 0 when there are no digits on both sides of it.
void SplitGLVersion(const String& S, Integer& Major, Integer& Minor);
bool GLVersionAtLeast(Integer NeedMajor, Integer NeedMinor, Integer Major, Integer Minor);

// Loads the OpenGL and GLU libraries once; true when both are loaded.
bool LoadOpenGLLibraries();
void FreeOpenGLLibraries();
// The handle of the loaded GLU library, null while not loaded.
void* GLULibraryHandle();

// True for the first Initialize of the process, which logs the context
// information. Tests reset it.
bool& LogContextInfoPending();
