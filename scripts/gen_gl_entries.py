#!/usr/bin/env python3
"""Generates scene3d/foundation/OpenGLAdapterEntries.inc from the system's GL
headers: the entry-point fields of the OpenGL binding with their function
types, which name variants may fill each field, and which GL version or
extension defines each exact name (an address is accepted only when the
context reports one of them).

Run: python3 scripts/gen_gl_entries.py > scene3d/foundation/OpenGLAdapterEntries.inc
"""
import re
import sys

GLH = "/usr/include/GL/gl.h"
GLEXTH = "/usr/include/GL/glext.h"

SUFFIXES = ["", "ARB", "EXT", "NV", "ATI", "OES"]   # bit n of a variant mask

def read(p):
    with open(p) as f:
        return f.read()

sections = {}        # exact name -> set of sections
pfn = {}             # exact name -> normalised signature
protos_glh = {}      # exact name -> normalised signature (gl.h prototypes)

ALIASES = {"GLhandleARB": "GLuint", "GLcharARB": "GLchar", "GLintptrARB": "GLintptr",
           "GLsizeiptrARB": "GLsizeiptr", "GLclampf": "GLfloat", "GLclampd": "GLdouble",
           "GLvoid": "void", "GLhalfNV": "GLhalf", "GLint64EXT": "GLint64", "GLuint64EXT": "GLuint64"}

def norm_params(ret, params):
    ret = " ".join(ALIASES.get(t, t) for t in re.findall(r"[A-Za-z_][A-Za-z0-9_]*|\*", ret))
    params = params.strip()
    out = []
    if params in ("void", ""):
        return ret + "()"
    for p in params.split(","):
        p = re.sub(r"\[\s*\d*\s*\]", "*", p)
        toks = re.findall(r"[A-Za-z_][A-Za-z0-9_]*|\*", p)
        if len(toks) > 1 and toks[-1] != "*" and toks[-1] not in ("const",):
            # the last identifier is the parameter's name unless it is the only type word
            if not (len(toks) == 2 and toks[0] == "const"):
                toks = toks[:-1]
        toks = [ALIASES.get(t, t) for t in toks]
        out.append(" ".join(toks))
    return ret + "(" + ",".join(out) + ")"

# glext.h: sections and PFN typedefs
ext = read(GLEXTH)
cur = None
for line in ext.splitlines():
    m = re.match(r"#ifndef (GL_[A-Za-z0-9_]+)$", line)
    if m:
        cur = m.group(1)
        continue
    m = re.match(r"typedef (.+?) \(APIENTRYP PFN(GL[A-Z0-9_]+)PROC\) \((.*)\);", line)
    if m:
        continue
    m = re.match(r"GLAPI (.+?)\s*APIENTRY (gl[A-Za-z0-9_]+) \((.*)\);", line)
    if m and cur:
        name = m.group(2)
        sections.setdefault(name, set()).add(cur)
        pfn[name] = norm_params(m.group(1), m.group(3))

# gl.h: GL 1.0/1.1 prototypes (multi-line)
glh = read(GLH)
for m in re.finditer(r"GLAPI\s+(.+?)\s+GLAPIENTRY\s+(gl[A-Za-z0-9_]+)\s*\((.*?)\)\s*;", glh, re.S):
    name = m.group(2)
    protos_glh[name] = norm_params(m.group(1), " ".join(m.group(3).split()))
    if name not in sections:
        sections.setdefault(name, set()).add("GL_VERSION_1_1")

# Extensions that brought core functions under their core names. The headers
# list those functions only in the version sections, so the extension is
# added here as a second place that defines them.
CORE_EXTENSIONS = {
    "GL_ARB_framebuffer_object": """IsRenderbuffer BindRenderbuffer DeleteRenderbuffers GenRenderbuffers
        RenderbufferStorage GetRenderbufferParameteriv IsFramebuffer BindFramebuffer DeleteFramebuffers
        GenFramebuffers CheckFramebufferStatus FramebufferTexture1D FramebufferTexture2D FramebufferTexture3D
        FramebufferRenderbuffer GetFramebufferAttachmentParameteriv GenerateMipmap BlitFramebuffer
        RenderbufferStorageMultisample FramebufferTextureLayer""",
    "GL_ARB_vertex_array_object": "BindVertexArray DeleteVertexArrays GenVertexArrays IsVertexArray",
    "GL_ARB_map_buffer_range": "MapBufferRange FlushMappedBufferRange",
    "GL_ARB_copy_buffer": "CopyBufferSubData",
    "GL_ARB_uniform_buffer_object": """GetUniformIndices GetActiveUniformsiv GetActiveUniformName
        GetUniformBlockIndex GetActiveUniformBlockiv GetActiveUniformBlockName UniformBlockBinding
        BindBufferRange BindBufferBase GetIntegeri_v""",
    "GL_ARB_sync": "FenceSync IsSync DeleteSync ClientWaitSync WaitSync GetInteger64v GetSynciv",
    "GL_ARB_sampler_objects": """GenSamplers DeleteSamplers IsSampler BindSampler SamplerParameteri
        SamplerParameteriv SamplerParameterf SamplerParameterfv SamplerParameterIiv SamplerParameterIuiv
        GetSamplerParameteriv GetSamplerParameterIiv GetSamplerParameterfv GetSamplerParameterIuiv""",
    "GL_ARB_draw_elements_base_vertex": """DrawElementsBaseVertex DrawRangeElementsBaseVertex
        DrawElementsInstancedBaseVertex MultiDrawElementsBaseVertex""",
    "GL_ARB_texture_multisample": "TexImage2DMultisample TexImage3DMultisample GetMultisamplefv SampleMaski",
    "GL_ARB_provoking_vertex": "ProvokingVertex",
    "GL_ARB_timer_query": "QueryCounter GetQueryObjecti64v GetQueryObjectui64v",
    "GL_KHR_debug": """DebugMessageControl DebugMessageInsert DebugMessageCallback GetDebugMessageLog
        PushDebugGroup PopDebugGroup ObjectLabel GetObjectLabel ObjectPtrLabel GetObjectPtrLabel""",
}
# The assembly-program functions are listed once, under the fragment
# programs; the vertex programs define them as well.
for n in [m.group(1) for m in re.finditer(r"GLAPI .+?\s*APIENTRY (gl[A-Za-z0-9_]+) \(", ext)]:
    if "GL_ARB_fragment_program" in sections.get(n, ()):
        sections[n].add("GL_ARB_vertex_program")
for ext_name, names in CORE_EXTENSIONS.items():
    for n in names.split():
        if "gl" + n in sections:
            sections["gl" + n].add(ext_name)

def sig(name):
    return pfn.get(name) or protos_glh.get(name)

def ctype(name):
    # gl.h's own prototypes first: it defines the sections (1.2, 1.3, ARB
    # multitexture) whose blocks glext.h then skips, typedefs included.
    if name in protos_glh:
        return "decltype(&::" + name + ")"
    if name in pfn:
        return "PFN" + name.upper() + "PROC"
    return None

def section_funcs(sec):
    out = []
    cur = None
    for line in ext.splitlines():
        m = re.match(r"#ifndef (GL_[A-Za-z0-9_]+)$", line)
        if m:
            cur = m.group(1)
            continue
        m = re.match(r"GLAPI (.+?)\s*APIENTRY (gl[A-Za-z0-9_]+) \(", line)
        if m and cur == sec:
            out.append(m.group(2))
    return out

fields = []   # (field, rule, type, mask, name2, mask2)
seen = set()

def variant_mask(base, primary):
    s = sig(primary)
    mask = 0
    for i, suf in enumerate(SUFFIXES):
        n = "gl" + base + suf
        if n in sections and sig(n) == s:
            mask |= 1 << i
    return mask

def add(field, primary, rule="P", name2=None):
    if field in seen:
        return
    t = ctype(primary)
    if t is None:
        sys.stderr.write("no type for %s\n" % primary)
        return
    seen.add(field)
    if rule == "V":
        fields.append((field, "V", t, 1, "", 0))
        return
    mask = variant_mask(field, primary)
    m2 = 0
    if name2:
        # the second name must share the first one's signature to stand in for it
        for i, suf in enumerate(SUFFIXES):
            n = "gl" + name2 + suf
            if n in sections and sig(n) == sig(primary):
                m2 |= 1 << i
    fields.append((field, "2" if name2 else "P", t, mask, name2 or "", m2))

def strip(name, suf):
    base = name[2:]
    return base[: -len(suf)] if suf and base.endswith(suf) else base

for n in ["glGetString", "glGetStringi", "glGetIntegerv", "glGetError"]:
    add(n[2:], n)
# GL 1.0/1.1 from gl.h, in header order
for m in re.finditer(r"GLAPI\s+.+?\s+GLAPIENTRY\s+(gl[A-Za-z0-9_]+)\s*\(", glh, re.S):
    n = m.group(1)
    if sections.get(n) == {"GL_VERSION_1_1"}:
        add(n[2:], n)
PAIRS = {"DetachShader": "DetachObject", "CreateShader": "CreateShaderObject",
         "CreateProgram": "CreateProgramObject", "AttachShader": "AttachObject",
         "UseProgram": "UseProgramObject", "GetProgramiv": "GetObjectParameteriv",
         "GetShaderiv": "GetObjectParameteriv"}
for v in ["1_2", "1_3", "1_4", "1_5", "2_0", "2_1", "3_0", "3_1", "3_2", "3_3", "4_0", "4_1", "4_2"]:
    for n in section_funcs("GL_VERSION_" + v):
        add(n[2:], n, name2=PAIRS.get(n[2:]))
# Extension groups whose names the binding keeps without a vendor suffix
for sec, suf in [("GL_ARB_shader_objects", "ARB"), ("GL_EXT_compiled_vertex_array", "EXT"),
                 ("GL_EXT_bindable_uniform", "EXT"), ("GL_ARB_vertex_program", "ARB"),
                 ("GL_EXT_gpu_program_parameters", "EXT"), ("GL_EXT_texture_integer", "EXT"),
                 ("GL_EXT_transform_feedback", "EXT"), ("GL_ARB_geometry_shader4", "ARB"),
                 ("GL_ARB_fragment_program", "ARB"), ("GL_ARB_cl_event", "ARB"),
                 ("GL_EXT_direct_state_access", "EXT")]:
    for n in section_funcs(sec):
        add(strip(n, suf), n)
for sec in ["GL_GREMEDY_frame_terminator", "GL_GREMEDY_string_marker"]:
    for n in section_funcs(sec):
        add(n[2:], n)
for sec in ["GL_KHR_debug", "GL_VERSION_4_3", "GL_VERSION_4_4"]:
    for n in section_funcs(sec):
        if not n.endswith("KHR"):
            add(n[2:], n)
for sec in ["GL_NV_vertex_array_range", "GL_NV_shader_buffer_load",
            "GL_NV_vertex_buffer_unified_memory", "GL_NV_path_rendering"]:
    for n in section_funcs(sec):
        add(n[2:], n, rule="V")
add("TransformFeedbackVaryingsNV", "glTransformFeedbackVaryingsNV", rule="V")
add("TransformFeedbackAttribs", "glTransformFeedbackAttribsNV")
# The binding keeps a field for a sampler query no GL version or extension
# defines; it has the float query's signature and stays unfilled.
fields.append(("GetSamplerParameterIfv", "P", "PFNGLGETSAMPLERPARAMETERFVPROC", 0x01, "", 0x00))
# The older debug output of one vendor, whose names the headers no longer
# carry: the extension string names it without the "GL_" prefix.
VENDOR_ONLY = {"glDebugMessageEnableAMDX": ("DebugMessageEnableAMDX", "PFNGLDEBUGMESSAGEENABLEAMDXPROC"),
               "glDebugMessageCallbackAMDX": ("DebugMessageCallbackAMDX", "PFNGLDEBUGMESSAGECALLBACKAMDXPROC")}
for n, (f, t) in VENDOR_ONLY.items():
    sections.setdefault(n, set()).add("AMDX_debug_output")
    fields.append((f, "V", t, 1, "", 0))

print("// Generated by scripts/gen_gl_entries.py from the system's GL headers; do not edit.")
print("// X(Field, Name, Rule, Type, VariantMask, SecondName, SecondMask): Name is the GL")
print("// name without \"gl\"; the variant mask says")
print("// which of the names gl<Field>, ...ARB, ...EXT, ...NV, ...ATI, ...OES have the")
print("// field's signature and may fill it.")
print("#define KESTRANE_GL_ENTRY_POINTS(X) \\")
RENAME = {"Begin": "Begin_", "End": "End_", "MultiTexCoord1dv": "MultiTexCoord1dV"}
for f, r, t, mk, n2, m2 in fields:
    print("  X(%s, \"%s\", %s, %s, 0x%02X, \"%s\", 0x%02X) \\" % (RENAME.get(f, f), f, {"P": "rulePlain", "2": "rulePair", "V": "ruleVendor"}[r], t, mk, n2, m2))
print("")
print("")
print("// Every exact GL name the headers know, sorted, with the versions and")
print("// extensions that define it.")
print("#define KESTRANE_GL_NAME_SECTIONS(X) \\")
for n in sorted(sections):
    print("  X(\"%s\", \"%s\") \\" % (n, " ".join(sorted(sections[n]))))
print("")
sys.stderr.write("%d fields, %d names\n" % (len(fields), len(sections)))
