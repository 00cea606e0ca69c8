// The OpenGL 3.3 core entry points the GL device uses, loaded by name into one table of our own through
// the windowing layer's loader (SDL2 or EGL), so no loader library stands between the device and the
// driver. Included by the GL device's sources only: nothing above platform/ sees a GL header.
#pragma once

#include <GL/glcorearb.h>

namespace graphics {

// Every entry is required: a context without one of them is not used.
#define GM_GL_FUNCTIONS(X)                                       \
    X(PFNGLGETSTRINGPROC, GetString)                             \
    X(PFNGLGETSTRINGIPROC, GetStringi)                           \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                         \
    X(PFNGLGETERRORPROC, GetError)                               \
    X(PFNGLVIEWPORTPROC, Viewport)                               \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                           \
    X(PFNGLSCISSORPROC, Scissor)                                 \
    X(PFNGLENABLEPROC, Enable)                                   \
    X(PFNGLDISABLEPROC, Disable)                                 \
    X(PFNGLISENABLEDPROC, IsEnabled)                             \
    X(PFNGLCLEARCOLORPROC, ClearColor)                           \
    X(PFNGLCLEARDEPTHPROC, ClearDepth)                           \
    X(PFNGLCLEARSTENCILPROC, ClearStencil)                       \
    X(PFNGLCLEARPROC, Clear)                                     \
    X(PFNGLCOLORMASKPROC, ColorMask)                             \
    X(PFNGLDEPTHMASKPROC, DepthMask)                             \
    X(PFNGLSTENCILMASKPROC, StencilMask)                         \
    X(PFNGLFLUSHPROC, Flush)                                     \
    X(PFNGLFINISHPROC, Finish)                                   \
    X(PFNGLREADPIXELSPROC, ReadPixels)                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)           \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                 \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)       \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)   \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)               \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)         \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)         \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                 \
    X(PFNGLGENTEXTURESPROC, GenTextures)                         \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                   \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                         \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                     \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                           \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, CompressedTexImage2D)       \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                     \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                         \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                   \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                         \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                   \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                         \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)             \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                     \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                           \
    X(PFNGLBUFFERDATAPROC, BufferData)                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                     \
    X(PFNGLGETBUFFERSUBDATAPROC, GetBufferSubData)               \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)           \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                 \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                           \
    X(PFNGLFENCESYNCPROC, FenceSync)                             \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                   \
    X(PFNGLDELETESYNCPROC, DeleteSync)                           \
    X(PFNGLGENQUERIESPROC, GenQueries)                           \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries)                     \
    X(PFNGLQUERYCOUNTERPROC, QueryCounter)                       \
    X(PFNGLGETQUERYOBJECTIVPROC, GetQueryObjectiv)               \
    X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)         \
    X(PFNGLCREATESHADERPROC, CreateShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                     \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                         \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)               \
    X(PFNGLDELETESHADERPROC, DeleteShader)                       \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
    X(PFNGLATTACHSHADERPROC, AttachShader)                       \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                         \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)             \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                     \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)           \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform)               \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                             \
    X(PFNGLUNIFORM4FPROC, Uniform4f)                             \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                           \
    X(PFNGLUNIFORM4IVPROC, Uniform4iv)                           \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                           \
    X(PFNGLGETUNIFORMFVPROC, GetUniformfv)                       \
    X(PFNGLFRONTFACEPROC, FrontFace)                             \
    X(PFNGLCULLFACEPROC, CullFace)                               \
    X(PFNGLDEPTHFUNCPROC, DepthFunc)                             \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset)                     \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)             \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)     \
    X(PFNGLBLENDCOLORPROC, BlendColor)                           \
    X(PFNGLSTENCILFUNCSEPARATEPROC, StencilFuncSeparate)         \
    X(PFNGLSTENCILOPSEPARATEPROC, StencilOpSeparate)             \
    X(PFNGLSTENCILMASKSEPARATEPROC, StencilMaskSeparate)         \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)             \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)         \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)         \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)         \
    X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, DrawElementsInstancedBaseVertex)

// Holds one typed function pointer per list entry, so GL is called through an object of this type,
// as in table.Clear(mask). The same list drives both halves: here it declares the members, and in
// Load it assigns them, so an entry added to the list gets its member and its lookup together. The
// members start null, and Load has to return true before the table is used, since calling through
// a null entry is undefined. The struct owns nothing and has no destructor: copying it copies the
// pointers, and the context they were loaded for must outlive their use.
struct tGlFunctions {
// Turns a list entry into a member with a null initialiser: X(PFNGLCLEARPROC, Clear) becomes
// PFNGLCLEARPROC Clear = nullptr; with the semicolon supplied here, because the list has none
// between its entries. The type must be the exact pointer type of the GL function named beside it.
// Load casts the loader's void* to that type with reinterpret_cast, so a mismatched pair still
// compiles and only goes wrong when the entry is called with the wrong signature.
#define GM_GL_DECLARE(type, name) type name = nullptr;
    // The list's order becomes the order of the members and, in Load, the order of the lookups, so
    // it also decides which name is reported when several are absent. Member names leave out the
    // gl prefix, which Load puts back as text: the entry Viewport is looked up as glViewport. An
    // entry's spelling must therefore match the GL name exactly after the prefix, including case
    // and endings such as 4fv, or the lookup asks for a function that does not exist.
    GM_GL_FUNCTIONS(GM_GL_DECLARE)
#undef GM_GL_DECLARE

    // Looks every entry up as "gl" + its name; false, with the first missing name, when one is absent.
    using tLoader = void* (*)(const char* name);
    // The loader is a plain function pointer called once per entry, so it can carry no state of
    // its own; a lambda fits only without captures. Make the context current first, as some
    // platforms resolve GL names only then. The missing argument may be null; otherwise it is set
    // to null at the start and, on failure, to a string literal the caller must not free. After
    // false the table can be partly filled, and a second call overwrites every entry, with null
    // where a lookup fails. True means only that each lookup gave a non-null pointer, not that the
    // context's version was checked.
    bool Load(tLoader loader, const char** missing);
};

}  // namespace graphics
