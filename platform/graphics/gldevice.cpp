// The OpenGL 3.3 core device. The context lives on one thread at a time: made and checked at creation,
// then let go, and taken by the first thread that makes a device call (the draw thread), which keeps it
// until it ends. Resource work from other threads goes through CPU shadows under a lock and reaches GL
// when the drawing thread next calls the device.
#include "platform/graphics/gldevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <compare>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/graphics/blockformats.h"
#include "platform/graphics/glfunctions.h"
#include "platform/graphics/shaderprogram.h"
#include "platform/window/window.h"

namespace graphics {

namespace {

// GL timestamps count nanoseconds.
constexpr uint64_t TIMESTAMP_FREQUENCY = 1000000000ull;

constexpr GLenum COMPRESSED_RGBA_S3TC_DXT1 = 0x83F1;
constexpr GLenum COMPRESSED_RGBA_S3TC_DXT3 = 0x83F2;
constexpr GLenum COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;

// How a texture format is handed to GL (block formats compressed: no layout). The swizzles give what
// the device samples: channels a format lacks read as one, luminance fills red, green and blue.
struct tTextureFormat {
    int32_t mFormat;
    GLenum mInternal;
    GLenum mLayout;
    GLenum mType;
    GLint mSwizzle[4];
};

// Texels are stored as the game locks them: a D3DCOLOR (B, G, R, A in memory) is GL's BGRA with reversed
// packing, the 16-bit packed formats hold alpha or red in their top bits, the 16- and 32-bit channel
// formats are R, G, B, A in memory, and a 24-bit depth with 8 stencil bits is GL's 24_8 word.
constexpr tTextureFormat TEXTURE_FORMATS[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_R5G6B5, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_D24X8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    // DXT1 keeps its one-bit alpha: a three-colour block's fourth colour is transparent black.
    {D3DFMT_DXT1, COMPRESSED_RGBA_S3TC_DXT1, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_DXT3, COMPRESSED_RGBA_S3TC_DXT3, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {D3DFMT_DXT5, COMPRESSED_RGBA_S3TC_DXT5, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
};

// Null for a format the device keeps as a CPU copy only.
const tTextureFormat* FindTextureFormat(int32_t format) {
    for (const tTextureFormat& entry : TEXTURE_FORMATS)
        if (entry.mFormat == format) return &entry;
    return nullptr;
}

bool IsDepthLayout(GLenum layout) { return layout == GL_DEPTH_COMPONENT || layout == GL_DEPTH_STENCIL; }

// Formats the device draws into: the back buffer's and the floating-point targets.
constexpr int32_t RENDER_TARGET_FORMATS[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A16B16G16R16F, D3DFMT_G16R16F,
                                             D3DFMT_R32F};
constexpr int32_t DEPTH_FORMATS[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32};

template <size_t N>
bool Contains(const int32_t (&list)[N], int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Each text once per process, so a call made every frame does not flood the log. The record of texts
// is the system's memory: its callers hold no scope, and a block of the game's heaps made here on the
// drawing thread would be judged by whatever region the main thread has entered meanwhile.
void LogOnce(const char* text) {
    static std::mutex lock;
    static std::set<std::string> logged;
    kernel::cSystemMemoryHold<std::mutex> hold(lock);
    if (logged.insert(text).second) std::fprintf(stderr, "graphics: %s\n", text);
}

// ---- Contexts ----

class cContext {
public:
    virtual ~cContext() = default;
    virtual bool MakeCurrent(bool current) = 0;
    virtual void Swap() = 0;
    virtual void* GetProcAddress(const char* name) = 0;
    virtual bool PresentsToWindow() const = 0;
    virtual void GetDrawableSize(int32_t* width, int32_t* height) = 0;
    // Held while presenting; a window that was closed is not presented into any more.
    virtual std::mutex& GetWindowLock() { return mWindowLock; }
    virtual bool HasWindow() const { return false; }

protected:
    std::mutex mWindowLock;
};

// A context on the game's SDL2 window, current on the thread that made it until MakeCurrent(false).
class cSdlContext final : public cContext {
public:
    static cSdlContext* Create(window::cWindow* gameWindow, SDL_Window* window, std::string* reason) {
        // SDL unloads the GL library with the last GL window and closes the display when its video ends,
        // which unloads the driver; but the render object, and with it this context, outlives the game
        // window. References of our own keep the video and the library (and with them the driver) until
        // the process ends, so the context is deleted properly and what the driver keeps stays reachable
        // rather than lost with an unloaded library.
        static const bool keptVideo = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        (void)keptVideo;
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            *reason = std::string("SDL could not load the GL library: ") + SDL_GetError();
            return nullptr;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (!context) {
            *reason = std::string("SDL could not make a 3.3 core context: ") + SDL_GetError();
            return nullptr;
        }
        // Presentation runs as fast as the frames come; waiting for the display is the settings' choice.
        SDL_GL_SetSwapInterval(0);
        cSdlContext* made = new cSdlContext(gameWindow, window, context);
        window::AddDestroyListener(gameWindow, &cSdlContext::OnWindowDestroyed, made);
        return made;
    }
    ~cSdlContext() override {
        window::RemoveDestroyListener(mGameWindow, &cSdlContext::OnWindowDestroyed, this);
        SDL_GL_DeleteContext(mContext);
    }
    // Main thread, before the window goes: a present under way ends first, and none follows.
    static void OnWindowDestroyed(window::cWindow*, void* data) {
        cSdlContext& context = *static_cast<cSdlContext*>(data);
        std::lock_guard<std::mutex> hold(context.mWindowLock);
        context.mWindowGone = true;
    }
    bool HasWindow() const override { return !mWindowGone; }
    bool MakeCurrent(bool current) override {
        // Letting go needs no window; taking the context needs its window.
        if (!current) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
        std::lock_guard<std::mutex> hold(mWindowLock);
        return !mWindowGone && SDL_GL_MakeCurrent(mWindow, mContext) == 0;
    }
    void Swap() override { SDL_GL_SwapWindow(mWindow); }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    bool PresentsToWindow() const override { return true; }
    void GetDrawableSize(int32_t* width, int32_t* height) override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(mWindow, &w, &h);
        *width = w;
        *height = h;
    }

private:
    cSdlContext(window::cWindow* gameWindow, SDL_Window* window, SDL_GLContext context)
        : mGameWindow(gameWindow), mWindow(window), mContext(context) {}
    window::cWindow* mGameWindow;
    SDL_Window* mWindow;
    SDL_GLContext mContext;
    bool mWindowGone = false;
};

// The EGL display is one per process and stays initialised until the process ends (EGL ends it then):
// terminating it with each device would unload the driver and lose what it keeps for the next context.
std::mutex gEglLock;
EGLDisplay gEglDisplay = EGL_NO_DISPLAY;

bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(list, name); at; at = std::strstr(at + length, name))
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

EGLDisplay GetEglDisplay(std::string* reason) {
    std::lock_guard<std::mutex> hold(gEglLock);
    if (gEglDisplay != EGL_NO_DISPLAY) return gEglDisplay;
    EGLDisplay display = EGL_NO_DISPLAY;
    // Without a surface there is no native display to name: Mesa's surfaceless platform needs none.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay && HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        char text[64];
        std::snprintf(text, sizeof(text), "EGL could not start (0x%x)", static_cast<unsigned>(eglGetError()));
        *reason = text;
        return EGL_NO_DISPLAY;
    }
    gEglDisplay = display;
    return display;
}

// A context with no surface at all: everything is drawn into the device's own framebuffer.
class cEglContext final : public cContext {
public:
    static cEglContext* Create(std::string* reason) {
        EGLDisplay display = GetEglDisplay(reason);
        if (display == EGL_NO_DISPLAY) return nullptr;
        auto fail = [&](const char* what) -> cEglContext* {
            char text[128];
            std::snprintf(text, sizeof(text), "%s (0x%x)", what, static_cast<unsigned>(eglGetError()));
            *reason = text;
            return nullptr;
        };
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        if (!HasExtension(extensions, "EGL_KHR_surfaceless_context"))
            return fail("EGL cannot make a context current without a surface");
        if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");
        EGLConfig config = EGL_NO_CONFIG_KHR;
        if (!HasExtension(extensions, "EGL_KHR_no_config_context")) {
            const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
            EGLint count = 0;
            if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1)
                return fail("EGL has no configuration for desktop OpenGL");
        }
        const EGLint attributes[] = {
            EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT) return fail("EGL could not make a 3.3 core context");
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            eglDestroyContext(display, context);
            return fail("EGL could not make the context current");
        }
        return new cEglContext(display, context);
    }
    ~cEglContext() override { eglDestroyContext(mDisplay, mContext); }
    bool MakeCurrent(bool current) override {
        if (current) return eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, mContext) == EGL_TRUE;
        return eglMakeCurrent(mDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
    }
    void Swap() override {}
    void* GetProcAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }
    bool PresentsToWindow() const override { return false; }
    void GetDrawableSize(int32_t* width, int32_t* height) override { *width = *height = 0; }

private:
    cEglContext(EGLDisplay display, EGLContext context) : mDisplay(display), mContext(context) {}
    EGLDisplay mDisplay;
    EGLContext mContext;
};

// The loader has no context argument, so the table is filled through the context being set up.
thread_local cContext* gLoadingContext = nullptr;
void* LoadThroughContext(const char* name) { return gLoadingContext->GetProcAddress(name); }

}  // namespace

// ---- The device's state ----

struct cGlDevice::tImpl {
    enum class eKind : uint8_t {
        Query,
        Surface,
        Texture,
        CubeTexture,
        VertexBuffer,
        IndexBuffer,
        Declaration,
        Shader,
        Program
    };
    // What a surface stands for.
    enum eSurface : int32_t { BACK_BUFFER = 0, DEPTH_STENCIL = 1, TEXTURE_LEVEL = 2, STANDALONE = 3 };

    struct tResource {
        eKind mKind = eKind::Query;
        int32_t mType = 0;  // query type, surface kind
        int32_t mFormat = D3DFMT_UNKNOWN;
        uint32_t mUsage = 0;
        int32_t mPool = D3DPOOL_DEFAULT;
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        uint32_t mLevelCount = 0;
        // Texture levels (cubes face-major, levels of face 0 first), the one buffer, or a shader's code.
        std::vector<std::vector<uint8_t>> mShadow;
        std::vector<uint8_t> mDirtyLevels;
        std::vector<tVertexElement> mElements;
        uint32_t mDirtyBegin = 0;  // buffers: the bytes written since the last upload
        uint32_t mDirtyEnd = 0;
        int32_t mLockedIndex = -1;  // the shadow index locked, -1 none
        bool mLockWrites = false;
        uint32_t mLockBegin = 0;
        uint32_t mLockEnd = 0;
        bool mPending = false;          // on the upload list
        bool mGenerateMipmaps = false;  // the helper library's filter, done by GL after the next upload
        tObject mParent = 0;            // a texture level's surface: its texture
        uint32_t mFace = 0;             // a level's surface: its cube face (D3D's order is GL's)
        uint32_t mLevel = 0;            // and level
        GLuint mName = 0;               // made by the drawing thread
        GLsync mFence = nullptr;
        bool mIssued = false;
        uint64_t mValue = 0;
        bool mCompileFailed = false;  // a shader whose GL object could not be made: logged once
        // Index buffers: the largest index of each block of INDEX_BLOCK indices and of the whole buffer,
        // brought up to date when a lock's writes are unlocked, so that a draw knows the furthest vertex
        // its indices can name without reading them.
        std::vector<uint32_t> mLargestIndexOfBlock;
        uint32_t mLargestIndex = 0;
    };

    // A GL object whose device object was released, deleted by the drawing thread.
    struct tDeletion {
        eKind mKind = eKind::Query;
        GLuint mName = 0;
        GLsync mFence = nullptr;
    };

    cContext* mContext = nullptr;
    tGlFunctions gl;
    std::string mRenderer;
    uint64_t mId = 0;
    tCaps mCaps;
    // Block formats go to GL compressed when the driver has S3TC, else decoded to 8-bit RGBA.
    bool mCompressedBlocks = false;
    // The read-back's sampling program and nearest-texel sampler, made at its first use.
    GLuint mReadProgram = 0;
    GLuint mReadSampler = 0;

    std::atomic<std::thread::id> mOwner{};

    mutable std::mutex mLock;
    std::map<tObject, tResource> mResources;
    std::vector<tObject> mPendingUploads;
    std::vector<tDeletion> mDeletions;
    tObject mNextObject = 1;

    // The back buffer: the offscreen framebuffer every frame draws into.
    GLuint mFramebuffer = 0;
    GLuint mColour = 0;
    GLuint mDepthStencil = 0;
    GLuint mVertexArray = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPendingWidth = 0;
    int32_t mPendingHeight = 0;
    bool mResizePending = false;
    tViewport mViewport;
    tRect mScissor;

    // What frames draw into: surfaces of the device's own, the back buffer's when none (or released).
    tObject mColourTarget = 0;
    tObject mDepthTarget = 0;
    bool mDepthIsBackBuffers = true;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    // One framebuffer per pair of attachments, kept until one of them is deleted.
    struct tAttachment {
        GLenum mTarget = 0;  // GL_RENDERBUFFER, GL_TEXTURE_2D or a cube face; 0 none
        GLuint mName = 0;
        GLint mLevel = 0;
        bool mStencil = false;  // depth: the renderbuffer has stencil bits
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        auto operator<=>(const tAttachment&) const = default;
    };
    std::map<std::pair<tAttachment, tAttachment>, GLuint> mFramebuffers;

    // Programs: one per (vertex, pixel) shader pair, compiled and linked by the drawing thread at the
    // pair's first draw and kept until either shader is released; a pair that fails stays failed, so it
    // is logged once and its draws are skipped.
    // The register files as the device keeps them: every program declares them as uniform arrays, and a
    // program is brought up to date from the registers written since it last drew, just before it draws.
    enum eRegisterFile {
        VERTEX_FLOATS,
        VERTEX_INTEGERS,
        VERTEX_BOOLEANS,
        PIXEL_FLOATS,
        PIXEL_INTEGERS,
        PIXEL_BOOLEANS,
        NUM_REGISTER_FILES
    };
    struct tRegisterFile {
        const char* mName;
        uint32_t mRegisters;
        uint32_t mWordsPerRegister;
        bool mFloats;
        std::vector<uint32_t> mWords;
        std::vector<uint64_t> mWritten;  // the write serial of each register's last write (0 never)
        uint64_t mLastWrite = 0;
    };
    tRegisterFile mRegisterFiles[NUM_REGISTER_FILES] = {
        {SHADER_VERTEX_FLOAT_REGISTERS, MAX_VERTEX_SHADER_CONSTANTS, 4, true, {}, {}},
        {SHADER_VERTEX_INTEGER_REGISTERS, MAX_INTEGER_CONSTANTS, 4, false, {}, {}},
        {SHADER_VERTEX_BOOLEAN_REGISTERS, MAX_BOOLEAN_CONSTANTS, 1, false, {}, {}},
        {SHADER_PIXEL_FLOAT_REGISTERS, MAX_PIXEL_SHADER_CONSTANTS, 4, true, {}, {}},
        {SHADER_PIXEL_INTEGER_REGISTERS, MAX_INTEGER_CONSTANTS, 4, false, {}, {}},
        {SHADER_PIXEL_BOOLEAN_REGISTERS, MAX_BOOLEAN_CONSTANTS, 1, false, {}, {}},
    };
    uint64_t mWriteSerial = 0;
    // Takes mLock; registers past the file are not written.
    void WriteRegisters(eRegisterFile file, uint32_t first, const void* values, uint32_t registers, bool booleans);

    struct tProgram {
        GLuint mName = 0;
        bool mFailed = false;
        GLint mTarget = -1;  // the locations of the device's own uniforms
        GLint mClipPlanes = -1;
        GLint mAlphaTest = -1;
        // Per register file: each element's location (only the used prefix of an array is active) and
        // the write serial the program was last brought up to.
        std::vector<GLint> mLocations[NUM_REGISTER_FILES];
        uint64_t mSynced[NUM_REGISTER_FILES] = {};
    };
    void FindRegisterLocations(tProgram& program);
    void UploadRegisters(tProgram& program);
    std::map<std::pair<tObject, tObject>, tProgram> mPrograms;
    tObject mVertexShader = 0;
    tObject mPixelShader = 0;

    // Makes the context current on the calling thread. Its callers hold a system memory scope, so that
    // the driver's allocations stay its own.
    bool Acquire();
    void Unbind();
    bool MakeBackBuffer(int32_t width, int32_t height);
    void DeleteBackBuffer();
    void ApplyPending();
    void ApplyPendingLocked();
    void Upload(tResource& resource);
    void UploadLevel(const tResource& texture, const tTextureFormat& format, uint32_t face, uint32_t level,
                     const uint8_t* bytes, size_t size);
    bool MakeReadProgram();
    void DeleteNow(const tDeletion& deletion);
    tObject Add(tResource resource);
    // Puts a resource on the drawing thread's upload list once. Under mLock.
    void QueueUpload(tObject object, tResource& resource) {
        if (!resource.mPending) mPendingUploads.push_back(object);
        resource.mPending = true;
    }
    tResource* Find(tObject object, eKind kind);
    tResource* FindTexture(tObject object);
    const tResource* FindHeldLevel(tObject texture, uint32_t face, uint32_t level);
    int32_t PollQuery(tResource& query, uint32_t flags);

    // ---- Per-pass timing, on the drawing thread under mLock ----
    // A pass is what is drawn into one colour target between two changes of it; a named event of the
    // render lib's, and a surface copy, count as passes of their own. Each pass's start is stamped with a
    // GL timestamp and the drawing thread's clock; a frame's stamps are read once GL has them all, and
    // the sums are logged when the device goes, so that a pass whose cost does not follow the back
    // buffer's size shows itself.
    struct tPassStamp {
        GLuint mQuery = 0;
        int32_t mPass = -1;  // -1: the frame's end
        int64_t mCpuNs = 0;
    };
    struct tPassTotal {
        std::string mName;
        uint64_t mGpuNs = 0;
        uint64_t mCpuNs = 0;
        uint64_t mFrames = 0;  // the frames it ran in
        uint64_t mLastFrame = 0;
    };
    static constexpr size_t MAX_STAMPED_FRAMES = 8;
    std::vector<tPassStamp> mFrameStamps;
    std::deque<std::vector<tPassStamp>> mStampedFrames;
    std::vector<GLuint> mFreeStampQueries;
    std::vector<tPassTotal> mPassTotals;
    std::map<std::string, int32_t> mPassIndex;
    std::vector<std::string> mOpenEvents;
    uint64_t mTimedFrames = 0;
    std::string PassName(const char* copy) const;
    // Starts the pass of the current target (or a copy's, named); begins the frame's stamps when asked.
    void StampPass(bool beginsFrame, const char* copy = nullptr);
    void PushStamp(int32_t pass);
    void EndPassFrame();
    void CollectPassStamps(bool wait);
    // Collects the frames still in flight first when the context can be used here.
    void LogPassTimes(bool collect);
    void DeletePassQueries();
    tObject MakeTexture(eKind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                        int32_t pool);
    void* LockLevel(tObject object, eKind kind, uint32_t index, uint32_t level, uint32_t flags, int32_t* pitch);
    int32_t UnlockLevel(tObject object, eKind kind, uint32_t index);
    tObject MakeSurface(int32_t type, tObject parent, uint32_t width, uint32_t height, int32_t format, uint32_t usage);
    // Render targets, on the drawing thread under mLock.
    bool Resolve(tObject surface, bool depth, tAttachment* attachment);
    GLuint GetFramebuffer(const tAttachment& colour, const tAttachment& depth);
    void ForgetFramebuffers(GLenum target, GLuint name);
    void BindCurrent();
    // Programs, on the drawing thread under mLock.
    GLuint CompileShader(tObject object, uint32_t stage, uint32_t* hash);
    tProgram* FindProgram(tObject vertexShader, tObject pixelShader);
    bool UseProgram();
    // A draw's start on the drawing thread: false when it is skipped.
    bool BeginDraw();

    // ---- Draw state: kept as set (what GetRenderState answers), applied to GL at the next draw ----
    uint32_t mRenderStates[MAX_RENDER_STATES] = {};
    uint32_t mSamplerStates[MAX_SAMPLER_SLOTS][MAX_SAMPLER_STATES] = {};
    float mClipPlanes[MAX_CLIP_PLANES][4] = {};
    bool mRenderStatesDirty = true;
    // One sampler object per pixel texture unit, bound to it for good; a bit per unit whose states changed.
    GLuint mSamplers[MAX_SAMPLERS] = {};
    uint32_t mDirtySamplers = (1u << MAX_SAMPLERS) - 1;
    bool mAnisotropicFiltering = false;
    bool mMirrorOnce = false;
    tObject mTextures[MAX_SAMPLERS] = {};
    // What each unit has bound in GL; uploads and read-backs bind on the active unit, so they mark it stale.
    GLenum mBoundTargets[MAX_SAMPLERS] = {};
    GLuint mBoundTextures[MAX_SAMPLERS] = {};
    bool mTextureUnitsStale = true;

    struct tStream {
        tObject mBuffer = 0;
        uint32_t mOffset = 0;
        uint32_t mStride = 0;
        uint32_t mFrequency = 1;
        bool operator==(const tStream&) const = default;
    };
    static constexpr uint32_t MAX_STREAMS = 16;
    // Stands for the buffer a draw from memory puts its vertices in.
    static constexpr tObject MEMORY_VERTICES = 0xFFFFFFFFu;
    tStream mStreams[MAX_STREAMS];
    tObject mIndices = 0;
    tObject mDeclaration = 0;
    GLuint mMemoryVertices = 0;
    // One vertex array per declaration. GL 3.3 keeps the buffer, offset and stride in each attribute, so
    // a stream's attributes are specified again when the stream's binding differs from the one they were
    // specified with (bindings by device object, so a GL name used again is never taken for the old one).
    struct tVertexArray {
        GLuint mName = 0;
        tStream mSpecified[MAX_STREAMS];
        bool mValid[MAX_STREAMS] = {};
    };
    std::map<tObject, tVertexArray> mVertexArrays;

    void ApplyRenderStates();
    void ApplySamplers();
    void BindTextures();
    // False when the declaration or a stream it reads is missing (the draw is skipped).
    bool BindVertexArray();
    uint32_t GetInstanceCount() const;
    // False when a stream the declaration reads ends before the draw's last element: geometry streams
    // from firstVertex for vertices, instance-data streams from their start for the instance count.
    bool StreamsHoldDraw(uint64_t firstVertex, uint64_t vertices);
    // The largest index of indices first .. first + count - 1 of an index buffer.
    static uint32_t LargestIndexOf(const tResource& buffer, uint64_t first, uint64_t count);
    static void UpdateLargestIndices(tResource& buffer, uint64_t beginByte, uint64_t endByte);
};

namespace {

// Which devices hold their context on the current thread; a thread that ends lets its contexts go, so the
// next thread (the main thread at shutdown) can take them.
std::mutex gDevicesLock;
std::map<uint64_t, cGlDevice::tImpl*> gLiveDevices;
uint64_t gNextDeviceId = 1;

struct tHeldContexts {
    std::vector<uint64_t> mDevices;
    ~tHeldContexts() {
        std::lock_guard<std::mutex> hold(gDevicesLock);
        for (uint64_t id : mDevices) {
            auto found = gLiveDevices.find(id);
            if (found != gLiveDevices.end()) found->second->Unbind();
        }
    }
};
thread_local tHeldContexts gHeldContexts;

// The device's caps on GL: shader model 3, no presentation interval two, GL 3.3's guaranteed limits.
tCaps GlCaps() {
    tCaps caps;
    caps.mPresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    caps.mVertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.mPixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.mMaxTextureWidth = 8192;
    caps.mMaxTextureHeight = 8192;
    return caps;
}

}  // namespace

bool cGlDevice::tImpl::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id owner = mOwner.load();
    if (owner == self) return true;
    if (owner != std::thread::id()) {
        LogOnce("a GL device call came from a thread other than the drawing one; skipped");
        return false;
    }
    if (!mContext->MakeCurrent(true)) {
        LogOnce("the GL context could not be made current");
        return false;
    }
    mOwner = self;
    gHeldContexts.mDevices.push_back(mId);
    ApplyPending();
    return true;
}

void cGlDevice::tImpl::Unbind() {
    mContext->MakeCurrent(false);
    mOwner = std::thread::id();
}

bool cGlDevice::tImpl::MakeBackBuffer(int32_t width, int32_t height) {
    gl.GenFramebuffers(1, &mFramebuffer);
    gl.GenRenderbuffers(1, &mColour);
    gl.GenRenderbuffers(1, &mDepthStencil);
    gl.BindRenderbuffer(GL_RENDERBUFFER, mColour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, mDepthStencil);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, mColour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepthStencil);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    mWidth = width;
    mHeight = height;
    mColourTarget = 0;
    mDepthTarget = 0;
    mDepthIsBackBuffers = true;
    mTargetWidth = width;
    mTargetHeight = height;
    // Rows are stored top-first, as the game locks and samples them, so the viewport's rows count from
    // the top in GL's numbering too; the picture is turned upright when it is shown.
    mViewport = tViewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    mScissor = tRect{0, 0, width, height};
    gl.Viewport(0, 0, width, height);
    gl.DepthRange(0.0, 1.0);
    return true;
}

void cGlDevice::tImpl::DeleteBackBuffer() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    ForgetFramebuffers(GL_RENDERBUFFER, mColour);
    ForgetFramebuffers(GL_RENDERBUFFER, mDepthStencil);
    if (mFramebuffer) gl.DeleteFramebuffers(1, &mFramebuffer);
    if (mColour) gl.DeleteRenderbuffers(1, &mColour);
    if (mDepthStencil) gl.DeleteRenderbuffers(1, &mDepthStencil);
    mFramebuffer = mColour = mDepthStencil = 0;
}

void cGlDevice::tImpl::DeleteNow(const tDeletion& deletion) {
    switch (deletion.mKind) {
        case eKind::Texture:
        case eKind::CubeTexture:
            ForgetFramebuffers(GL_TEXTURE_2D, deletion.mName);
            gl.DeleteTextures(1, &deletion.mName);
            break;
        case eKind::Surface:
            ForgetFramebuffers(GL_RENDERBUFFER, deletion.mName);
            gl.DeleteRenderbuffers(1, &deletion.mName);
            break;
        case eKind::VertexBuffer:
        case eKind::IndexBuffer: gl.DeleteBuffers(1, &deletion.mName); break;
        case eKind::Shader: gl.DeleteShader(deletion.mName); break;
        case eKind::Program: gl.DeleteProgram(deletion.mName); break;
        case eKind::Declaration: gl.DeleteVertexArrays(1, &deletion.mName); break;
        case eKind::Query:
            if (deletion.mName) gl.DeleteQueries(1, &deletion.mName);
            if (deletion.mFence) gl.DeleteSync(deletion.mFence);
            break;
        default: break;
    }
}

void cGlDevice::tImpl::ApplyPending() {
    tDeviceHold hold(mLock);
    ApplyPendingLocked();
}

// The work other threads recorded: a resize, deletions, then uploads of what was written.
void cGlDevice::tImpl::ApplyPendingLocked() {
    if (mResizePending) {
        mResizePending = false;
        if (mPendingWidth != mWidth || mPendingHeight != mHeight) {
            DeleteBackBuffer();
            if (!MakeBackBuffer(mPendingWidth, mPendingHeight)) LogOnce("the resized back buffer is incomplete");
        }
    }
    for (const tDeletion& deletion : mDeletions) DeleteNow(deletion);
    mDeletions.clear();
    std::vector<tObject> kept;
    for (tObject object : mPendingUploads) {
        auto found = mResources.find(object);
        if (found == mResources.end()) continue;
        tResource& resource = found->second;
        // A resource still locked is being written right now: it goes up once it is unlocked.
        if (resource.mLockedIndex >= 0) {
            kept.push_back(object);
            continue;
        }
        Upload(resource);
        resource.mPending = false;
    }
    mPendingUploads.swap(kept);
}

void cGlDevice::tImpl::Upload(tResource& resource) {
    if (resource.mKind == eKind::Texture || resource.mKind == eKind::CubeTexture) {
        const tTextureFormat* format = FindTextureFormat(resource.mFormat);
        if (!format) {
            LogOnce("a texture format the GL device does not upload yet keeps its CPU copy only");
            return;
        }
        const bool cube = resource.mKind == eKind::CubeTexture;
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        const bool created = resource.mName == 0;
        if (created) gl.GenTextures(1, &resource.mName);
        mTextureUnitsStale = true;
        gl.BindTexture(target, resource.mName);
        if (created) {
            gl.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(resource.mLevelCount) - 1);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_R, format->mSwizzle[0]);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_G, format->mSwizzle[1]);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_B, format->mSwizzle[2]);
            gl.TexParameteri(target, GL_TEXTURE_SWIZZLE_A, format->mSwizzle[3]);
        }
        const uint32_t faces = cube ? NUM_CUBE_FACES : 1;
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t level = 0; level < resource.mLevelCount; ++level) {
                const size_t index = static_cast<size_t>(face) * resource.mLevelCount + level;
                if (!created && !resource.mDirtyLevels[index]) continue;
                const std::vector<uint8_t>& bytes = resource.mShadow[index];
                UploadLevel(resource, *format, face, level, bytes.data(), bytes.size());
                resource.mDirtyLevels[index] = 0;
            }
        }
        if (resource.mGenerateMipmaps && format->mLayout != 0 && !IsDepthLayout(format->mLayout))
            gl.GenerateMipmap(target);
        resource.mGenerateMipmaps = false;
        gl.BindTexture(target, 0);
        return;
    }
    if (resource.mKind == eKind::VertexBuffer || resource.mKind == eKind::IndexBuffer) {
        const std::vector<uint8_t>& bytes = resource.mShadow[0];
        if (resource.mName == 0) {
            gl.GenBuffers(1, &resource.mName);
            gl.BindBuffer(GL_COPY_WRITE_BUFFER, resource.mName);
            gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_DYNAMIC_DRAW);
        } else if (resource.mDirtyEnd > resource.mDirtyBegin) {
            gl.BindBuffer(GL_COPY_WRITE_BUFFER, resource.mName);
            gl.BufferSubData(GL_COPY_WRITE_BUFFER, resource.mDirtyBegin, resource.mDirtyEnd - resource.mDirtyBegin,
                             bytes.data() + resource.mDirtyBegin);
        }
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, 0);
        resource.mDirtyBegin = resource.mDirtyEnd = 0;
    }
}

// One level of one face into the bound texture, from bytes laid out as a lock gives them (rows in stored
// order, the first row first).
void cGlDevice::tImpl::UploadLevel(const tResource& texture, const tTextureFormat& format, uint32_t face,
                                   uint32_t level, const uint8_t* bytes, size_t size) {
    const GLenum target = texture.mKind == eKind::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
                                                              : static_cast<GLenum>(GL_TEXTURE_2D);
    const uint32_t width = GetLevelSize(texture.mWidth, level);
    const uint32_t height = GetLevelSize(texture.mHeight, level);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format.mLayout != 0) {
        gl.TexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(format.mInternal),
                      static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, format.mLayout, format.mType,
                      bytes);
    } else if (mCompressedBlocks) {
        gl.CompressedTexImage2D(target, static_cast<GLint>(level), format.mInternal, static_cast<GLsizei>(width),
                                static_cast<GLsizei>(height), 0, static_cast<GLsizei>(size), bytes);
    } else {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
        if (!DecodeBlockTexels(format.mFormat, width, height, bytes, size, rgba.data()))
            LogOnce("a block-compressed level too short for its size was uploaded as black");
        gl.TexImage2D(target, static_cast<GLint>(level), GL_RGBA8, static_cast<GLsizei>(width),
                      static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
}

tObject cGlDevice::tImpl::Add(tResource resource) {
    const tObject object = mNextObject++;
    mResources.emplace(object, std::move(resource));
    return object;
}

cGlDevice::tImpl::tResource* cGlDevice::tImpl::Find(tObject object, eKind kind) {
    auto found = mResources.find(object);
    if (found == mResources.end() || found->second.mKind != kind) return nullptr;
    return &found->second;
}

cGlDevice::tImpl::tResource* cGlDevice::tImpl::FindTexture(tObject object) {
    tResource* texture = Find(object, eKind::Texture);
    return texture ? texture : Find(object, eKind::CubeTexture);
}

// A level (a cube face's level) of a texture that GL holds, the pending uploads applied first; null for
// anything else. On the drawing thread under mLock.
const cGlDevice::tImpl::tResource* cGlDevice::tImpl::FindHeldLevel(tObject texture, uint32_t face, uint32_t level) {
    ApplyPendingLocked();
    const tResource* resource = FindTexture(texture);
    if (!resource || resource->mName == 0 || level >= resource->mLevelCount) return nullptr;
    return face < (resource->mKind == eKind::CubeTexture ? NUM_CUBE_FACES : 1u) ? resource : nullptr;
}

// ---- Creation ----

cGlDevice* cGlDevice::Create(const tGlDeviceOptions& options, std::string* reason) {
    kernel::cSystemMemoryScope driverMemory;
    std::string ignored;
    if (!reason) reason = &ignored;
    int32_t width = options.mWidth;
    int32_t height = options.mHeight;
    if ((width <= 0 || height <= 0) && options.mWindow) window::GetClientSize(options.mWindow, &width, &height);
    if (width <= 0 || height <= 0) {
        *reason = "the back buffer has no size";
        return nullptr;
    }
    SDL_Window* sdlWindow = options.mWindow ? static_cast<SDL_Window*>(window::GetSdlWindow(options.mWindow)) : nullptr;
    cContext* context = sdlWindow ? static_cast<cContext*>(cSdlContext::Create(options.mWindow, sdlWindow, reason))
                                  : static_cast<cContext*>(cEglContext::Create(reason));
    if (!context) return nullptr;

    tImpl* impl = new tImpl;
    impl->mContext = context;
    impl->mCaps = GlCaps();
    const char* missing = nullptr;
    gLoadingContext = context;
    const bool loaded = impl->gl.Load(LoadThroughContext, &missing);
    gLoadingContext = nullptr;
    GLint major = 0, minor = 0;
    if (loaded) {
        impl->gl.GetIntegerv(GL_MAJOR_VERSION, &major);
        impl->gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    }
    bool ready = loaded && (major > 3 || (major == 3 && minor >= 3));
    if (!loaded) {
        *reason = std::string("the GL entry point ") + missing + " is missing";
    } else if (!ready) {
        *reason = "the context is older than OpenGL 3.3";
    } else if (!impl->MakeBackBuffer(width, height)) {
        *reason = "the offscreen back buffer is incomplete";
        ready = false;
    }
    if (ready) {
        const GLubyte* renderer = impl->gl.GetString(GL_RENDERER);
        const GLubyte* version = impl->gl.GetString(GL_VERSION);
        impl->mRenderer = std::string(renderer ? reinterpret_cast<const char*>(renderer) : "?") + ", " +
                          (version ? reinterpret_cast<const char*>(version) : "?");
        GLint maxSize = 0;
        impl->gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        if (maxSize > 0) impl->mCaps.mMaxTextureWidth = impl->mCaps.mMaxTextureHeight = static_cast<uint32_t>(maxSize);
        GLint extensions = 0;
        impl->gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions; ++i) {
            const char* name =
                reinterpret_cast<const char*>(impl->gl.GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
            if (!name) continue;
            if (!options.mDecodeBlockTextures && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0)
                impl->mCompressedBlocks = true;
            if (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
                std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)
                impl->mAnisotropicFiltering = true;
            if (std::strcmp(name, "GL_ARB_texture_mirror_clamp_to_edge") == 0 ||
                std::strcmp(name, "GL_EXT_texture_mirror_clamp") == 0)
                impl->mMirrorOnce = true;
        }
        for (uint32_t state = 0; state < MAX_RENDER_STATES; ++state)
            impl->mRenderStates[state] = GetDefaultRenderState(state);
        for (auto& sampler : impl->mSamplerStates)
            for (uint32_t state = 0; state < MAX_SAMPLER_STATES; ++state)
                sampler[state] = GetDefaultSamplerState(state);
        // Rows are stored top-first through the clip-space Y flip, which turns the platform's clockwise
        // (front) faces into GL's counterclockwise ones.
        impl->gl.FrontFace(GL_CCW);
        impl->gl.GenBuffers(1, &impl->mMemoryVertices);
        // Core contexts draw nothing without a vertex array object bound.
        impl->gl.GenVertexArrays(1, &impl->mVertexArray);
        impl->gl.BindVertexArray(impl->mVertexArray);
        impl->gl.Finish();
    } else if (loaded) {
        impl->DeleteBackBuffer();
    }
    // Handed over: the first thread that calls the device takes the context.
    context->MakeCurrent(false);
    if (!ready) {
        delete context;
        delete impl;
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(gDevicesLock);
        impl->mId = gNextDeviceId++;
        gLiveDevices[impl->mId] = impl;
    }
    return new cGlDevice(impl);
}

cGlDevice::cGlDevice(tImpl* impl) : mImpl(impl) {}

cGlDevice::~cGlDevice() {
    kernel::cSystemMemoryScope driverMemory;
    tImpl& impl = *mImpl;
    {
        std::lock_guard<std::mutex> hold(gDevicesLock);
        gLiveDevices.erase(impl.mId);
    }
    // GL objects go with the context; they are deleted first when this thread can take it.
    const std::thread::id owner = impl.mOwner.load();
    const bool usable =
        owner == std::this_thread::get_id() || (owner == std::thread::id() && impl.mContext->MakeCurrent(true));
    if (usable) {
        tDeviceHold hold(impl.mLock);
        impl.LogPassTimes(true);
        impl.DeletePassQueries();
        for (const tImpl::tDeletion& deletion : impl.mDeletions) impl.DeleteNow(deletion);
        for (auto& [object, resource] : impl.mResources)
            impl.DeleteNow({resource.mKind, resource.mName, resource.mFence});
        for (auto& [pair, program] : impl.mPrograms) {
            if (program.mName) impl.DeleteNow({tImpl::eKind::Program, program.mName, nullptr});
        }
        impl.DeleteBackBuffer();
        if (impl.mVertexArray) impl.gl.DeleteVertexArrays(1, &impl.mVertexArray);
        for (auto& [declaration, array] : impl.mVertexArrays)
            if (array.mName) impl.gl.DeleteVertexArrays(1, &array.mName);
        for (GLuint sampler : impl.mSamplers)
            if (sampler) impl.gl.DeleteSamplers(1, &sampler);
        if (impl.mMemoryVertices) impl.gl.DeleteBuffers(1, &impl.mMemoryVertices);
        if (impl.mReadProgram) impl.gl.DeleteProgram(impl.mReadProgram);
        if (impl.mReadSampler) impl.gl.DeleteSamplers(1, &impl.mReadSampler);
        impl.mContext->MakeCurrent(false);
        auto& held = gHeldContexts.mDevices;
        held.erase(std::remove(held.begin(), held.end(), impl.mId), held.end());
    } else if (owner != std::thread::id()) {
        std::fprintf(stderr, "graphics: the GL device was destroyed while another thread held its context\n");
        // What was read back already is still worth the log.
        tDeviceHold hold(impl.mLock);
        impl.LogPassTimes(false);
    }
    delete impl.mContext;
    delete mImpl;
}

// ---- Loss, reset and presentation ----

int32_t cGlDevice::TestCooperativeLevel() { return D3D_OK; }

// Never lost: a Reset takes the new size, which the drawing thread applies before its next call. A size
// of 0 keeps the current one; the parameters come back with the sizes the device uses.
int32_t cGlDevice::Reset(tPresentParameters& parameters) {
    tDeviceHold hold(mImpl->mLock);
    const int32_t width = parameters.mBackBufferWidth > 0
                              ? static_cast<int32_t>(parameters.mBackBufferWidth)
                              : (mImpl->mResizePending ? mImpl->mPendingWidth : mImpl->mWidth);
    const int32_t height = parameters.mBackBufferHeight > 0
                               ? static_cast<int32_t>(parameters.mBackBufferHeight)
                               : (mImpl->mResizePending ? mImpl->mPendingHeight : mImpl->mHeight);
    if (width > static_cast<int32_t>(mImpl->mCaps.mMaxTextureWidth) ||
        height > static_cast<int32_t>(mImpl->mCaps.mMaxTextureHeight))
        return D3DERR_INVALIDCALL;
    mImpl->mPendingWidth = width;
    mImpl->mPendingHeight = height;
    mImpl->mResizePending = true;
    parameters.mBackBufferWidth = static_cast<uint32_t>(width);
    parameters.mBackBufferHeight = static_cast<uint32_t>(height);
    if (parameters.mBackBufferFormat == D3DFMT_UNKNOWN) parameters.mBackBufferFormat = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

void cGlDevice::GetBackBufferSize(int32_t* width, int32_t* height) const {
    tDeviceHold hold(mImpl->mLock);
    if (width) *width = mImpl->mWidth;
    if (height) *height = mImpl->mHeight;
}

int32_t cGlDevice::BeginScene() {
    kernel::cSystemMemoryScope driverMemory;
    if (!mImpl->Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(mImpl->mLock);
    mImpl->ApplyPendingLocked();
    mImpl->BindCurrent();
    mImpl->StampPass(true);
    return D3D_OK;
}

int32_t cGlDevice::EndScene() {
    kernel::cSystemMemoryScope driverMemory;
    return mImpl->Acquire() ? D3D_OK : D3DERR_INVALIDCALL;
}

// Headless the frame is finished in the offscreen buffer; with a window it is copied in, upright, to the
// destination rectangle (the whole window when none), and swapped.
int32_t cGlDevice::Present(const tRect* source, const tRect* destination) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tGlFunctions& gl = impl.gl;
    {
        tDeviceHold hold(impl.mLock);
        impl.EndPassFrame();
    }
    std::unique_lock<std::mutex> windowHold(impl.mContext->GetWindowLock());
    if (impl.mContext->HasWindow()) {
        int32_t width = 0, height = 0;
        impl.mContext->GetDrawableSize(&width, &height);
        const tRect from = source ? *source : tRect{0, 0, impl.mWidth, impl.mHeight};
        const tRect to = destination ? *destination : tRect{0, 0, width, height};
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, impl.mFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Neither the scissor nor the colour mask of the last draw applies to the picture shown.
        gl.Disable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        // Source rows are top-first and the window's bottom-first: the destination runs upside down.
        gl.BlitFramebuffer(from.mLeft, from.mTop, from.mRight, from.mBottom, to.mLeft, height - to.mTop, to.mRight,
                           height - to.mBottom, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        impl.mContext->Swap();
        tDeviceHold hold(impl.mLock);
        impl.mRenderStatesDirty = true;
        impl.BindCurrent();
    } else {
        gl.Flush();
    }
    return D3D_OK;
}

namespace {
// A D3D colour (A8R8G8B8) as GL's four channels.
void Channels(uint32_t colour, float rgba[4]) {
    rgba[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = static_cast<float>(colour & 0xFF) / 255.0f;
    rgba[3] = static_cast<float>(colour >> 24) / 255.0f;
}
}  // namespace

// A clear fills the viewport's rectangle of the bound target only, with every channel and all depth and
// stencil bits whatever the write masks say.
int32_t cGlDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tGlFunctions& gl = impl.gl;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        float channels[4];
        Channels(colour, channels);
        gl.ClearColor(channels[0], channels[1], channels[2], channels[3]);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl.ClearDepth(depth);
        gl.DepthMask(GL_TRUE);
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.ClearStencil(static_cast<GLint>(stencil));
        gl.StencilMask(0xFFFFFFFFu);
    }
    if (mask == 0) return D3DERR_INVALIDCALL;
    const tViewport& viewport = impl.mViewport;
    {
        tDeviceHold hold(impl.mLock);
        impl.ApplyPendingLocked();
        // The masks opened above and the scissor below are the draw states' again at the next draw.
        impl.mRenderStatesDirty = true;
        if ((mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)) && !impl.mDepthIsBackBuffers &&
            !impl.Find(impl.mDepthTarget, tImpl::eKind::Surface))
            return D3DERR_INVALIDCALL;
        impl.BindCurrent();
    }
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(static_cast<GLint>(viewport.mX), static_cast<GLint>(viewport.mY), static_cast<GLsizei>(viewport.mWidth),
               static_cast<GLsizei>(viewport.mHeight));
    gl.Clear(mask);
    gl.Disable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// ---- What the device is ----

int32_t cGlDevice::GetDeviceCaps(tCaps& caps) {
    caps = mImpl->mCaps;
    return D3D_OK;
}

// GL has no portable figure for it; the amount the game's texture budget assumes of a small card.
uint32_t cGlDevice::GetAvailableTextureMem() { return 256u << 20; }

// Managed resources keep their CPU copies, so there is nothing to drop and nothing to make again.
int32_t cGlDevice::EvictManagedResources() { return D3D_OK; }

// ---- Queries ----

tObject cGlDevice::CreateQuery(int32_t type) {
    if (type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_TIMESTAMP && type != D3DQUERYTYPE_TIMESTAMPDISJOINT &&
        type != D3DQUERYTYPE_TIMESTAMPFREQ) {
        LogOnce("a query type the GL device does not have was asked for");
        return 0;
    }
    tDeviceHold hold(mImpl->mLock);
    tImpl::tResource query;
    query.mKind = tImpl::eKind::Query;
    query.mType = type;
    return mImpl->Add(std::move(query));
}

int32_t cGlDevice::IssueQuery(tObject query, uint32_t flags) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(impl.mLock);
    tImpl::tResource* resource = impl.Find(query, tImpl::eKind::Query);
    if (!resource) return D3DERR_INVALIDCALL;
    if (!(flags & D3DISSUE_END)) return D3D_OK;
    tGlFunctions& gl = impl.gl;
    if (resource->mType == D3DQUERYTYPE_EVENT) {
        if (resource->mFence) gl.DeleteSync(resource->mFence);
        resource->mFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    } else if (resource->mType == D3DQUERYTYPE_TIMESTAMP) {
        if (resource->mName == 0) gl.GenQueries(1, &resource->mName);
        gl.QueryCounter(resource->mName, GL_TIMESTAMP);
    }
    resource->mIssued = true;
    return D3D_OK;
}

// The event query is a fence: a flushing poll waits for it a moment on the client side, so a caller that
// spins on it does not spin hot. Timestamps are GL's, in nanoseconds.
int32_t cGlDevice::tImpl::PollQuery(tResource& query, uint32_t flags) {
    switch (query.mType) {
        case D3DQUERYTYPE_EVENT: {
            query.mValue = 1;
            if (!query.mFence) return D3D_OK;
            const bool flush = (flags & D3DGETDATA_FLUSH) != 0;
            const GLenum result =
                gl.ClientWaitSync(query.mFence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, flush ? 1000000u : 0u);
            if (result == GL_TIMEOUT_EXPIRED) return S_FALSE;
            if (result == GL_WAIT_FAILED) return D3DERR_INVALIDCALL;
            return D3D_OK;
        }
        case D3DQUERYTYPE_TIMESTAMP: {
            if (!query.mIssued || query.mName == 0) return S_FALSE;
            if (flags & D3DGETDATA_FLUSH) gl.Flush();
            GLint available = 0;
            gl.GetQueryObjectiv(query.mName, GL_QUERY_RESULT_AVAILABLE, &available);
            if (!available) return S_FALSE;
            GLuint64 value = 0;
            gl.GetQueryObjectui64v(query.mName, GL_QUERY_RESULT, &value);
            query.mValue = value;
            return D3D_OK;
        }
        case D3DQUERYTYPE_TIMESTAMPFREQ: query.mValue = TIMESTAMP_FREQUENCY; return D3D_OK;
        default: query.mValue = 0; return D3D_OK;  // timestamps are never disjoint here
    }
}

std::string cGlDevice::tImpl::PassName(const char* copy) const {
    char text[160];
    if (copy) {
        std::snprintf(text, sizeof(text), "copy into %s", copy);
    } else if (mColourTarget == 0) {
        std::snprintf(text, sizeof(text), "back buffer %dx%d", mTargetWidth, mTargetHeight);
    } else {
        auto found = mResources.find(mColourTarget);
        const tResource* surface = found != mResources.end() ? &found->second : nullptr;
        const tObject owner = surface && surface->mParent ? surface->mParent : mColourTarget;
        std::snprintf(text, sizeof(text), "target %u %dx%d format %d", owner, mTargetWidth, mTargetHeight,
                      surface ? surface->mFormat : 0);
    }
    std::string name = text;
    if (!mOpenEvents.empty()) name += " [" + mOpenEvents.back() + "]";
    return name;
}

void cGlDevice::tImpl::StampPass(bool beginsFrame, const char* copy) {
    if (mFrameStamps.empty() && !beginsFrame) return;
    const std::string name = PassName(copy);
    auto found = mPassIndex.find(name);
    if (found == mPassIndex.end()) {
        found = mPassIndex.emplace(name, static_cast<int32_t>(mPassTotals.size())).first;
        mPassTotals.push_back(tPassTotal{name});
    }
    // The same pass again (a target set twice) goes on as it was.
    if (!mFrameStamps.empty() && mFrameStamps.back().mPass == found->second) return;
    PushStamp(found->second);
}

void cGlDevice::tImpl::PushStamp(int32_t pass) {
    tPassStamp stamp;
    stamp.mPass = pass;
    if (mFreeStampQueries.empty()) {
        gl.GenQueries(1, &stamp.mQuery);
    } else {
        stamp.mQuery = mFreeStampQueries.back();
        mFreeStampQueries.pop_back();
    }
    gl.QueryCounter(stamp.mQuery, GL_TIMESTAMP);
    stamp.mCpuNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    mFrameStamps.push_back(stamp);
}

void cGlDevice::tImpl::EndPassFrame() {
    if (mFrameStamps.empty()) return;
    PushStamp(-1);
    mStampedFrames.push_back(std::move(mFrameStamps));
    mFrameStamps.clear();
    CollectPassStamps(false);
    // A driver that is far behind is waited for, so that the stamps stay bounded.
    while (mStampedFrames.size() > MAX_STAMPED_FRAMES) CollectPassStamps(true);
}

void cGlDevice::tImpl::CollectPassStamps(bool wait) {
    while (!mStampedFrames.empty()) {
        std::vector<tPassStamp>& frame = mStampedFrames.front();
        GLint available = 0;
        if (!wait) gl.GetQueryObjectiv(frame.back().mQuery, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!wait && !available) return;
        ++mTimedFrames;
        GLuint64 previous = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            GLuint64 value = 0;
            gl.GetQueryObjectui64v(frame[i].mQuery, GL_QUERY_RESULT, &value);
            if (i > 0) {
                tPassTotal& total = mPassTotals[static_cast<size_t>(frame[i - 1].mPass)];
                total.mGpuNs += value > previous ? value - previous : 0;
                total.mCpuNs += static_cast<uint64_t>(std::max<int64_t>(0, frame[i].mCpuNs - frame[i - 1].mCpuNs));
                if (total.mLastFrame != mTimedFrames) ++total.mFrames;
                total.mLastFrame = mTimedFrames;
            }
            previous = value;
            mFreeStampQueries.push_back(frame[i].mQuery);
        }
        mStampedFrames.pop_front();
        if (wait) return;
    }
}

// The frame's sums, then one line per pass that costs a hundredth of a millisecond or more, the costliest
// first: its mean per frame it ran in, on the GPU and on the drawing thread, and in how many of the timed
// frames it ran.
void cGlDevice::tImpl::LogPassTimes(bool collect) {
    while (collect && !mStampedFrames.empty()) CollectPassStamps(true);
    if (mTimedFrames == 0) return;
    constexpr double SHOWN_MS = 0.01;
    std::vector<const tPassTotal*> order;
    uint64_t gpuNs = 0, cpuNs = 0;
    for (const tPassTotal& total : mPassTotals) {
        gpuNs += total.mGpuNs;
        cpuNs += total.mCpuNs;
        const double frames = static_cast<double>(std::max<uint64_t>(total.mFrames, 1));
        if (static_cast<double>(std::max(total.mGpuNs, total.mCpuNs)) / 1e6 / frames >= SHOWN_MS)
            order.push_back(&total);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const tPassTotal* a, const tPassTotal* b) { return a->mGpuNs > b->mGpuNs; });
    const double timed = static_cast<double>(mTimedFrames);
    std::fprintf(stderr,
                 "graphics: pass times over %llu frames at %dx%d: %.3f ms GPU, %.3f ms drawing thread a frame; "
                 "per pass, ms a frame it ran in:\n",
                 static_cast<unsigned long long>(mTimedFrames), mWidth, mHeight,
                 static_cast<double>(gpuNs) / 1e6 / timed, static_cast<double>(cpuNs) / 1e6 / timed);
    for (const tPassTotal* total : order) {
        const double frames = static_cast<double>(total->mFrames);
        std::fprintf(stderr, "graphics: pass %8.3f %8.3f in %llu: %s\n",
                     static_cast<double>(total->mGpuNs) / 1e6 / frames,
                     static_cast<double>(total->mCpuNs) / 1e6 / frames, static_cast<unsigned long long>(total->mFrames),
                     total->mName.c_str());
    }
}

void cGlDevice::tImpl::DeletePassQueries() {
    for (const std::vector<tPassStamp>& frame : mStampedFrames)
        for (const tPassStamp& stamp : frame) mFreeStampQueries.push_back(stamp.mQuery);
    for (const tPassStamp& stamp : mFrameStamps) mFreeStampQueries.push_back(stamp.mQuery);
    if (!mFreeStampQueries.empty())
        gl.DeleteQueries(static_cast<GLsizei>(mFreeStampQueries.size()), mFreeStampQueries.data());
    mFreeStampQueries.clear();
    mStampedFrames.clear();
    mFrameStamps.clear();
}

int32_t cGlDevice::GetQueryData(tObject query, void* data, uint32_t size, uint32_t flags) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(impl.mLock);
    tImpl::tResource* resource = impl.Find(query, tImpl::eKind::Query);
    if (!resource) return D3DERR_INVALIDCALL;
    const int32_t result = impl.PollQuery(*resource, flags);
    if (result != D3D_OK || !data || size == 0) return result;
    // Events and the disjoint flag are a BOOL; timestamps and the frequency 64-bit counts.
    const bool wide = resource->mType == D3DQUERYTYPE_TIMESTAMP || resource->mType == D3DQUERYTYPE_TIMESTAMPFREQ;
    if (wide) {
        const uint64_t value = resource->mValue;
        std::memcpy(data, &value, std::min<size_t>(size, sizeof(value)));
    } else {
        const int32_t value = static_cast<int32_t>(resource->mValue);
        std::memcpy(data, &value, std::min<size_t>(size, sizeof(value)));
    }
    return D3D_OK;
}

// ---- Surfaces and targets ----

tObject cGlDevice::tImpl::MakeSurface(int32_t type, tObject parent, uint32_t width, uint32_t height, int32_t format,
                                      uint32_t usage) {
    tDeviceHold hold(mLock);
    tResource surface;
    surface.mKind = eKind::Surface;
    surface.mType = type;
    surface.mParent = parent;
    surface.mWidth = width;
    surface.mHeight = height;
    surface.mFormat = format;
    surface.mUsage = usage;
    return Add(std::move(surface));
}

tObject cGlDevice::GetRenderTarget(int32_t index) {
    if (index != 0) return 0;
    int32_t width = 0, height = 0;
    GetBackBufferSize(&width, &height);
    return mImpl->MakeSurface(tImpl::BACK_BUFFER, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                              D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET);
}

tObject cGlDevice::GetDepthStencilSurface() {
    int32_t width = 0, height = 0;
    GetBackBufferSize(&width, &height);
    return mImpl->MakeSurface(tImpl::DEPTH_STENCIL, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                              D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL);
}

// Surfaces of their own are renderbuffers, made by the drawing thread when first drawn into. Only
// single-sampled ones are made (the device reports no multisampling).
tObject cGlDevice::CreateRenderTargetSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                             uint32_t, bool) {
    if (width == 0 || height == 0 || multiSample > 1 || !Contains(RENDER_TARGET_FORMATS, format)) return 0;
    return mImpl->MakeSurface(tImpl::STANDALONE, 0, width, height, format, D3DUSAGE_RENDERTARGET);
}

tObject cGlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                             uint32_t, bool) {
    if (width == 0 || height == 0 || multiSample > 1 || !Contains(DEPTH_FORMATS, format)) return 0;
    return mImpl->MakeSurface(tImpl::STANDALONE, 0, width, height, format, D3DUSAGE_DEPTHSTENCIL);
}

tObject cGlDevice::GetSurfaceLevel(tObject texture, uint32_t level) {
    uint32_t width = 0, height = 0, usage = 0;
    int32_t format = D3DFMT_UNKNOWN;
    {
        tDeviceHold hold(mImpl->mLock);
        const tImpl::tResource* resource = mImpl->Find(texture, tImpl::eKind::Texture);
        if (!resource || level >= resource->mLevelCount) return 0;
        width = GetLevelSize(resource->mWidth, level);
        height = GetLevelSize(resource->mHeight, level);
        format = resource->mFormat;
        usage = resource->mUsage;
    }
    const tObject surface = mImpl->MakeSurface(tImpl::TEXTURE_LEVEL, texture, width, height, format, usage);
    tDeviceHold hold(mImpl->mLock);
    mImpl->Find(surface, tImpl::eKind::Surface)->mLevel = level;
    return surface;
}

tObject cGlDevice::GetCubeMapSurface(tObject cube, uint32_t face, uint32_t level) {
    uint32_t edge = 0, usage = 0;
    int32_t format = D3DFMT_UNKNOWN;
    {
        tDeviceHold hold(mImpl->mLock);
        const tImpl::tResource* resource = mImpl->Find(cube, tImpl::eKind::CubeTexture);
        if (!resource || face >= NUM_CUBE_FACES || level >= resource->mLevelCount) return 0;
        edge = GetLevelSize(resource->mWidth, level);
        format = resource->mFormat;
        usage = resource->mUsage;
    }
    const tObject surface = mImpl->MakeSurface(tImpl::TEXTURE_LEVEL, cube, edge, edge, format, usage);
    tDeviceHold hold(mImpl->mLock);
    tImpl::tResource* resource = mImpl->Find(surface, tImpl::eKind::Surface);
    resource->mFace = face;
    resource->mLevel = level;
    return surface;
}

int32_t cGlDevice::GetLevelDesc(tObject object, uint32_t level, tSurfaceDesc& desc) {
    tDeviceHold hold(mImpl->mLock);
    auto found = mImpl->mResources.find(object);
    if (found == mImpl->mResources.end()) return D3DERR_INVALIDCALL;
    const tImpl::tResource& resource = found->second;
    desc = tSurfaceDesc{};
    desc.mFormat = resource.mFormat;
    desc.mUsage = resource.mUsage;
    desc.mPool = resource.mPool;
    if (resource.mKind == tImpl::eKind::Surface) {
        desc.mType = D3DRTYPE_SURFACE;
        desc.mWidth = resource.mWidth;
        desc.mHeight = resource.mHeight;
        return D3D_OK;
    }
    if (resource.mKind != tImpl::eKind::Texture && resource.mKind != tImpl::eKind::CubeTexture)
        return D3DERR_INVALIDCALL;
    if (level >= resource.mLevelCount) return D3DERR_INVALIDCALL;
    desc.mType = D3DRTYPE_SURFACE;
    desc.mWidth = GetLevelSize(resource.mWidth, level);
    desc.mHeight = GetLevelSize(resource.mHeight, level);
    return D3D_OK;
}

uint32_t cGlDevice::GetLevelCount(tObject texture) {
    tDeviceHold hold(mImpl->mLock);
    const tImpl::tResource* resource = mImpl->FindTexture(texture);
    return resource ? resource->mLevelCount : 0;
}

// What a surface stands for in GL: the back buffer's renderbuffers, a texture level or face, or a
// renderbuffer of its own (made here, on first use). False for what cannot be drawn into.
bool cGlDevice::tImpl::Resolve(tObject object, bool depth, tAttachment* attachment) {
    *attachment = tAttachment{};
    if (object == 0) {
        attachment->mTarget = GL_RENDERBUFFER;
        attachment->mName = depth ? mDepthStencil : mColour;
        attachment->mStencil = depth;
        attachment->mWidth = static_cast<uint32_t>(mWidth);
        attachment->mHeight = static_cast<uint32_t>(mHeight);
        return true;
    }
    tResource* surface = Find(object, eKind::Surface);
    if (!surface) return false;
    const bool isDepth = (surface->mUsage & D3DUSAGE_DEPTHSTENCIL) != 0;
    if (isDepth != depth) return false;
    attachment->mWidth = surface->mWidth;
    attachment->mHeight = surface->mHeight;
    switch (surface->mType) {
        case BACK_BUFFER:
        case DEPTH_STENCIL: return Resolve(0, depth, attachment);
        case TEXTURE_LEVEL: {
            tResource* texture = FindTexture(surface->mParent);
            if (!texture || texture->mName == 0) return false;
            if (depth) {
                // A depth texture's level, which the programs sample after it is drawn.
                if (texture->mKind != eKind::Texture) return false;
                attachment->mTarget = GL_TEXTURE_2D;
                attachment->mName = texture->mName;
                attachment->mLevel = static_cast<GLint>(surface->mLevel);
                attachment->mStencil = texture->mFormat == D3DFMT_D24S8 || texture->mFormat == D3DFMT_D24X8;
                return true;
            }
            attachment->mTarget =
                texture->mKind == eKind::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->mFace : GL_TEXTURE_2D;
            attachment->mName = texture->mName;
            attachment->mLevel = static_cast<GLint>(surface->mLevel);
            return true;
        }
        default: break;
    }
    attachment->mTarget = GL_RENDERBUFFER;
    attachment->mStencil = surface->mFormat == D3DFMT_D24S8;
    if (surface->mName == 0) {
        GLenum internal = GL_DEPTH24_STENCIL8;
        switch (surface->mFormat) {
            case D3DFMT_D24S8: internal = GL_DEPTH24_STENCIL8; break;
            case D3DFMT_D24X8: internal = GL_DEPTH_COMPONENT24; break;
            case D3DFMT_D16: internal = GL_DEPTH_COMPONENT16; break;
            case D3DFMT_D32: internal = GL_DEPTH_COMPONENT32; break;
            default: {
                const tTextureFormat* format = FindTextureFormat(surface->mFormat);
                if (!format) return false;
                internal = format->mInternal;
            }
        }
        gl.GenRenderbuffers(1, &surface->mName);
        gl.BindRenderbuffer(GL_RENDERBUFFER, surface->mName);
        gl.RenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(surface->mWidth),
                               static_cast<GLsizei>(surface->mHeight));
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    attachment->mName = surface->mName;
    return true;
}

// The framebuffer of a colour and depth pair (either may be none), made once; zero when incomplete.
GLuint cGlDevice::tImpl::GetFramebuffer(const tAttachment& colour, const tAttachment& depth) {
    if (colour.mTarget == GL_RENDERBUFFER && colour.mName == mColour && depth.mTarget == GL_RENDERBUFFER &&
        depth.mName == mDepthStencil)
        return mFramebuffer;
    const auto key = std::make_pair(colour, depth);
    auto found = mFramebuffers.find(key);
    if (found != mFramebuffers.end()) return found->second;
    GLuint framebuffer = 0;
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (colour.mTarget == GL_RENDERBUFFER)
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour.mName);
    else if (colour.mTarget != 0)
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour.mTarget, colour.mName, colour.mLevel);
    const GLenum depthPoint = depth.mStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    if (depth.mTarget == GL_RENDERBUFFER)
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, depthPoint, GL_RENDERBUFFER, depth.mName);
    else if (depth.mTarget != 0)
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, depthPoint, depth.mTarget, depth.mName, depth.mLevel);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        LogOnce("a render target and depth surface pair makes no complete framebuffer");
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    mFramebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// A GL object going: the framebuffers it was part of go with it.
void cGlDevice::tImpl::ForgetFramebuffers(GLenum target, GLuint name) {
    const auto uses = [&](const tAttachment& attachment) {
        const bool renderbuffer = attachment.mTarget == GL_RENDERBUFFER;
        return attachment.mTarget != 0 && attachment.mName == name && renderbuffer == (target == GL_RENDERBUFFER);
    };
    for (auto entry = mFramebuffers.begin(); entry != mFramebuffers.end();) {
        if (uses(entry->first.first) || uses(entry->first.second)) {
            gl.DeleteFramebuffers(1, &entry->second);
            entry = mFramebuffers.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Binds the framebuffer of the targets set; the back buffer when they are gone or make none.
void cGlDevice::tImpl::BindCurrent() {
    tAttachment colour, depth;
    GLuint framebuffer = 0;
    if (Resolve(mColourTarget, false, &colour)) {
        if (mDepthIsBackBuffers) {
            Resolve(0, true, &depth);
        } else if (mDepthTarget != 0 && !Resolve(mDepthTarget, true, &depth)) {
            depth = tAttachment{};
        }
        framebuffer = GetFramebuffer(colour, depth);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer ? framebuffer : mFramebuffer);
}

// Only the first target is drawn into; clearing the others is accepted. Setting the first makes the
// viewport and the scissor rectangle its whole surface, as the game expects.
int32_t cGlDevice::SetRenderTarget(uint32_t index, tObject surface) {
    tImpl& impl = *mImpl;
    if (index > 0) {
        if (surface == 0) return D3D_OK;
        LogOnce("render targets past the first are not drawn into on the OpenGL device yet");
        return D3DERR_NOTAVAILABLE;
    }
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(impl.mLock);
    impl.ApplyPendingLocked();
    tImpl::tAttachment colour;
    if (surface == 0 || !impl.Resolve(surface, false, &colour)) return D3DERR_INVALIDCALL;
    const tImpl::tResource* resource = impl.Find(surface, tImpl::eKind::Surface);
    impl.mColourTarget = resource->mType == tImpl::BACK_BUFFER ? 0 : surface;
    impl.mTargetWidth = static_cast<int32_t>(colour.mWidth);
    impl.mTargetHeight = static_cast<int32_t>(colour.mHeight);
    impl.mViewport = tViewport{0, 0, colour.mWidth, colour.mHeight, 0.0f, 1.0f};
    // The scissor rectangle becomes the whole surface too.
    impl.mScissor = tRect{0, 0, impl.mTargetWidth, impl.mTargetHeight};
    impl.mRenderStatesDirty = true;
    impl.gl.Viewport(0, 0, impl.mTargetWidth, impl.mTargetHeight);
    impl.gl.DepthRange(0.0, 1.0);
    impl.BindCurrent();
    impl.StampPass(false);
    return D3D_OK;
}

int32_t cGlDevice::SetDepthStencilSurface(tObject surface) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(impl.mLock);
    impl.ApplyPendingLocked();
    tImpl::tAttachment depth;
    if (surface != 0 && !impl.Resolve(surface, true, &depth)) return D3DERR_INVALIDCALL;
    const tImpl::tResource* resource = surface ? impl.Find(surface, tImpl::eKind::Surface) : nullptr;
    impl.mDepthIsBackBuffers = resource && resource->mType == tImpl::DEPTH_STENCIL;
    impl.mDepthTarget = impl.mDepthIsBackBuffers ? 0 : surface;
    impl.BindCurrent();
    return D3D_OK;
}

namespace {

// A rectangle inside a surface of the given size (the whole surface when none); false when empty or out.
bool FitRect(const tRect* rect, uint32_t width, uint32_t height, tRect* fitted) {
    *fitted = rect ? *rect : tRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return fitted->mLeft >= 0 && fitted->mTop >= 0 && fitted->mLeft < fitted->mRight &&
           fitted->mTop < fitted->mBottom && static_cast<uint32_t>(fitted->mRight) <= width &&
           static_cast<uint32_t>(fitted->mBottom) <= height;
}

}  // namespace

// A framebuffer blit between two colour surfaces (linear or point filtered), or two depth surfaces
// whole and unfiltered. Both keep rows top-first, so nothing turns over.
int32_t cGlDevice::StretchRect(tObject source, const tRect* sourceRect, tObject destination,
                               const tRect* destinationRect, uint32_t filter) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tDeviceHold hold(impl.mLock);
    impl.ApplyPendingLocked();
    const tImpl::tResource* from = impl.Find(source, tImpl::eKind::Surface);
    const tImpl::tResource* to = impl.Find(destination, tImpl::eKind::Surface);
    if (!from || !to || source == destination) return D3DERR_INVALIDCALL;
    const bool depth = (from->mUsage & D3DUSAGE_DEPTHSTENCIL) != 0;
    tImpl::tAttachment read, draw;
    if (!impl.Resolve(source, depth, &read) || !impl.Resolve(destination, depth, &draw)) return D3DERR_INVALIDCALL;
    tRect readRect, drawRect;
    if (!FitRect(sourceRect, read.mWidth, read.mHeight, &readRect) ||
        !FitRect(destinationRect, draw.mWidth, draw.mHeight, &drawRect))
        return D3DERR_INVALIDCALL;
    if (depth && (sourceRect || destinationRect || read.mWidth != draw.mWidth || read.mHeight != draw.mHeight))
        return D3DERR_INVALIDCALL;
    const tImpl::tAttachment none;
    const GLuint readFramebuffer = depth ? impl.GetFramebuffer(none, read) : impl.GetFramebuffer(read, none);
    const GLuint drawFramebuffer = depth ? impl.GetFramebuffer(none, draw) : impl.GetFramebuffer(draw, none);
    if (readFramebuffer == 0 || drawFramebuffer == 0) {
        impl.BindCurrent();
        return D3DERR_INVALIDCALL;
    }
    char copy[48];
    std::snprintf(copy, sizeof(copy), "%ux%u from %ux%u", draw.mWidth, draw.mHeight, read.mWidth, read.mHeight);
    impl.StampPass(false, copy);
    impl.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    impl.gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    // A copy is not scissored; the draw states' scissor comes back at the next draw.
    impl.gl.Disable(GL_SCISSOR_TEST);
    impl.mRenderStatesDirty = true;
    const GLbitfield mask = depth ? (GL_DEPTH_BUFFER_BIT | (read.mStencil && draw.mStencil ? GL_STENCIL_BUFFER_BIT : 0))
                                  : GL_COLOR_BUFFER_BIT;
    const GLenum glFilter = !depth && filter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    impl.gl.BlitFramebuffer(readRect.mLeft, readRect.mTop, readRect.mRight, readRect.mBottom, drawRect.mLeft,
                            drawRect.mTop, drawRect.mRight, drawRect.mBottom, mask, glFilter);
    impl.BindCurrent();
    impl.StampPass(false);
    return D3D_OK;
}

// The viewport in the bound target's pixels, rows counted from the top as targets store them.
int32_t cGlDevice::SetViewport(const tViewport& viewport) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    if (viewport.mWidth == 0 || viewport.mHeight == 0 ||
        static_cast<uint64_t>(viewport.mX) + viewport.mWidth > static_cast<uint64_t>(impl.mTargetWidth) ||
        static_cast<uint64_t>(viewport.mY) + viewport.mHeight > static_cast<uint64_t>(impl.mTargetHeight))
        return D3DERR_INVALIDCALL;
    impl.mViewport = viewport;
    impl.gl.Viewport(static_cast<GLint>(viewport.mX), static_cast<GLint>(viewport.mY),
                     static_cast<GLsizei>(viewport.mWidth), static_cast<GLsizei>(viewport.mHeight));
    impl.gl.DepthRange(viewport.mMinZ, viewport.mMaxZ);
    return D3D_OK;
}

int32_t cGlDevice::SetScissorRect(const tRect& rect) {
    if (rect.mRight < rect.mLeft || rect.mBottom < rect.mTop) return D3DERR_INVALIDCALL;
    tDeviceHold hold(mImpl->mLock);
    mImpl->mScissor = rect;
    mImpl->mRenderStatesDirty = true;
    return D3D_OK;
}

// ---- Textures: CPU shadows, uploaded by the drawing thread ----

tObject cGlDevice::tImpl::MakeTexture(eKind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                      int32_t format, int32_t pool) {
    if (width == 0 || height == 0 || width > mCaps.mMaxTextureWidth || height > mCaps.mMaxTextureHeight) return 0;
    // GL has no palette textures, and none are emulated: the creator takes its failure path.
    if (format == D3DFMT_P8) return 0;
    // The CPU copies are the driver's memory, as a device's own would be: never the game's heaps,
    // whose budgets (a 4096 x 1024 shadow atlas alone is 16 MB) they were never counted in.
    kernel::cSystemMemoryScope driverMemory;
    const uint32_t chain = GetFullChainLevels(width, height);
    // No level count makes the whole chain down to 1 x 1.
    const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
    tResource texture;
    texture.mKind = kind;
    texture.mFormat = format;
    texture.mUsage = usage;
    texture.mPool = pool;
    texture.mWidth = width;
    texture.mHeight = height;
    texture.mLevelCount = count;
    const uint32_t faces = kind == eKind::CubeTexture ? NUM_CUBE_FACES : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < count; ++level) {
            const uint32_t w = GetLevelSize(width, level);
            const uint32_t h = GetLevelSize(height, level);
            texture.mShadow.emplace_back(GetLockLevelBytes(format, w, h), uint8_t{0});
        }
    }
    texture.mDirtyLevels.assign(texture.mShadow.size(), 0);
    texture.mPending = true;
    tDeviceHold hold(mLock);
    const tObject object = Add(std::move(texture));
    mPendingUploads.push_back(object);
    return object;
}

void* cGlDevice::tImpl::LockLevel(tObject object, eKind kind, uint32_t index, uint32_t level, uint32_t flags,
                                  int32_t* pitch) {
    tDeviceHold hold(mLock);
    tResource* resource = Find(object, kind);
    if (!resource || resource->mLockedIndex >= 0 || level >= resource->mLevelCount) return nullptr;
    const uint32_t shadow = index * resource->mLevelCount + level;
    resource->mLockedIndex = static_cast<int32_t>(shadow);
    resource->mLockWrites = !(flags & D3DLOCK_READONLY);
    if (pitch) *pitch = static_cast<int32_t>(GetLockRowBytes(resource->mFormat, GetLevelSize(resource->mWidth, level)));
    return resource->mShadow[shadow].data();
}

int32_t cGlDevice::tImpl::UnlockLevel(tObject object, eKind kind, uint32_t index) {
    tDeviceHold hold(mLock);
    tResource* resource = Find(object, kind);
    if (!resource || resource->mLockedIndex != static_cast<int32_t>(index)) return D3DERR_INVALIDCALL;
    resource->mLockedIndex = -1;
    if (resource->mLockWrites) {
        resource->mDirtyLevels[index] = 1;
        QueueUpload(object, *resource);
    }
    return D3D_OK;
}

tObject cGlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                 int32_t pool) {
    return mImpl->MakeTexture(tImpl::eKind::Texture, width, height, levels, usage, format, pool);
}

void* cGlDevice::LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) {
    return mImpl->LockLevel(texture, tImpl::eKind::Texture, 0, level, flags, pitch);
}

int32_t cGlDevice::UnlockTexture(tObject texture, uint32_t level) {
    return mImpl->UnlockLevel(texture, tImpl::eKind::Texture, level);
}

tObject cGlDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, int32_t format, int32_t pool) {
    return mImpl->MakeTexture(tImpl::eKind::CubeTexture, edge, edge, levels, usage, format, pool);
}

void* cGlDevice::LockCubeTexture(tObject cube, uint32_t face, uint32_t level, uint32_t flags, int32_t* pitch) {
    if (face >= NUM_CUBE_FACES) return nullptr;
    return mImpl->LockLevel(cube, tImpl::eKind::CubeTexture, face, level, flags, pitch);
}

int32_t cGlDevice::UnlockCubeTexture(tObject cube, uint32_t face, uint32_t level) {
    if (face >= NUM_CUBE_FACES) return D3DERR_INVALIDCALL;
    uint32_t levels = GetLevelCount(cube);
    if (level >= levels) return D3DERR_INVALIDCALL;
    return mImpl->UnlockLevel(cube, tImpl::eKind::CubeTexture, face * levels + level);
}

tObject cGlDevice::D3DXCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                     int32_t pool) {
    const tCaps& caps = mImpl->mCaps;
    const uint32_t fittedWidth = std::min(std::max(width, 1u), caps.mMaxTextureWidth);
    const uint32_t fittedHeight = std::min(std::max(height, 1u), caps.mMaxTextureHeight);
    return CreateTexture(fittedWidth, fittedHeight, levels, usage, format, pool);
}

// The levels below the source are made by GL from it, after its next upload; the CPU copies of those
// levels keep what was written to them.
int32_t cGlDevice::D3DXFilterTexture(tObject texture, uint32_t sourceLevel, uint32_t) {
    tDeviceHold hold(mImpl->mLock);
    tImpl::tResource* resource = mImpl->FindTexture(texture);
    if (!resource) return D3DERR_INVALIDCALL;
    const uint32_t first = sourceLevel == D3DX_DEFAULT ? 0 : sourceLevel;
    if (first >= resource->mLevelCount) return D3DERR_INVALIDCALL;
    if (first != 0) {
        LogOnce("filtering from a level other than the first is not done on the OpenGL device yet");
        return D3D_OK;
    }
    resource->mGenerateMipmaps = true;
    resource->mDirtyLevels[0] = 1;
    mImpl->QueueUpload(texture, *resource);
    return D3D_OK;
}

// ---- Buffers ----

namespace {
// Indices per block of an index buffer's largest-index table: a draw that its buffer's largest index
// would take past a vertex buffer reads the table for the blocks it covers whole and its own indices
// only in the (at most two) blocks it covers in part.
constexpr uint64_t INDEX_BLOCK = 256;

uint32_t IndexSize(const cGlDevice::tImpl::tResource& buffer) { return buffer.mFormat == D3DFMT_INDEX32 ? 4 : 2; }

uint32_t ReadIndex(const cGlDevice::tImpl::tResource& buffer, uint64_t index) {
    const uint8_t* at = buffer.mShadow[0].data() + index * IndexSize(buffer);
    if (IndexSize(buffer) == 2) return uint32_t{at[0]} | uint32_t{at[1]} << 8;
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

uint64_t IndexCount(const cGlDevice::tImpl::tResource& buffer) { return buffer.mShadow[0].size() / IndexSize(buffer); }
}  // namespace

void cGlDevice::tImpl::UpdateLargestIndices(tResource& buffer, uint64_t beginByte, uint64_t endByte) {
    const uint64_t count = IndexCount(buffer);
    const uint64_t blocks = (count + INDEX_BLOCK - 1) / INDEX_BLOCK;
    buffer.mLargestIndexOfBlock.resize(blocks, 0);
    const uint64_t size = IndexSize(buffer);
    const uint64_t firstBlock = beginByte / size / INDEX_BLOCK;
    const uint64_t endBlock = std::min(blocks, ((endByte + size - 1) / size + INDEX_BLOCK - 1) / INDEX_BLOCK);
    for (uint64_t block = firstBlock; block < endBlock; ++block) {
        uint32_t largest = 0;
        const uint64_t end = std::min(count, (block + 1) * INDEX_BLOCK);
        for (uint64_t index = block * INDEX_BLOCK; index < end; ++index)
            largest = std::max(largest, ReadIndex(buffer, index));
        buffer.mLargestIndexOfBlock[block] = largest;
    }
    buffer.mLargestIndex = 0;
    for (const uint32_t largest : buffer.mLargestIndexOfBlock)
        buffer.mLargestIndex = std::max(buffer.mLargestIndex, largest);
}

uint32_t cGlDevice::tImpl::LargestIndexOf(const tResource& buffer, uint64_t first, uint64_t count) {
    uint32_t largest = 0;
    const uint64_t end = first + count;
    for (uint64_t index = first; index < end;) {
        const uint64_t block = index / INDEX_BLOCK;
        if (index % INDEX_BLOCK == 0 && index + INDEX_BLOCK <= end && block < buffer.mLargestIndexOfBlock.size()) {
            largest = std::max(largest, buffer.mLargestIndexOfBlock[block]);
            index += INDEX_BLOCK;
        } else {
            largest = std::max(largest, ReadIndex(buffer, index));
            ++index;
        }
    }
    return largest;
}

namespace {
tObject CreateBuffer(cGlDevice::tImpl& impl, cGlDevice::tImpl::eKind kind, uint32_t bytes, uint32_t usage,
                     int32_t format, int32_t pool) {
    if (bytes == 0) return 0;
    kernel::cSystemMemoryScope driverMemory;  // the driver's memory, as for textures
    cGlDevice::tImpl::tResource buffer;
    buffer.mKind = kind;
    buffer.mUsage = usage;
    buffer.mFormat = format;
    buffer.mPool = pool;
    buffer.mShadow.emplace_back(bytes, uint8_t{0});
    buffer.mPending = true;
    // A new buffer's indices are all 0.
    if (kind == cGlDevice::tImpl::eKind::IndexBuffer) cGlDevice::tImpl::UpdateLargestIndices(buffer, 0, 0);
    tDeviceHold hold(impl.mLock);
    const tObject object = impl.Add(std::move(buffer));
    impl.mPendingUploads.push_back(object);
    return object;
}
}  // namespace

tObject cGlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t, int32_t pool) {
    return CreateBuffer(*mImpl, tImpl::eKind::VertexBuffer, bytes, usage, D3DFMT_UNKNOWN, pool);
}

tObject cGlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) {
    return CreateBuffer(*mImpl, tImpl::eKind::IndexBuffer, bytes, usage, format, pool);
}

void* cGlDevice::LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    tDeviceHold hold(mImpl->mLock);
    auto found = mImpl->mResources.find(buffer);
    if (found == mImpl->mResources.end()) return nullptr;
    tImpl::tResource& resource = found->second;
    if (resource.mLockedIndex >= 0 ||
        (resource.mKind != tImpl::eKind::VertexBuffer && resource.mKind != tImpl::eKind::IndexBuffer))
        return nullptr;
    const uint64_t length = resource.mShadow[0].size();
    const uint64_t end = size == 0 ? length : static_cast<uint64_t>(offset) + size;
    if (offset >= length || end > length) return nullptr;
    resource.mLockedIndex = 0;
    resource.mLockWrites = !(flags & D3DLOCK_READONLY);
    resource.mLockBegin = offset;
    resource.mLockEnd = static_cast<uint32_t>(end);
    return resource.mShadow[0].data() + offset;
}

int32_t cGlDevice::UnlockBuffer(tObject buffer) {
    tDeviceHold hold(mImpl->mLock);
    auto found = mImpl->mResources.find(buffer);
    if (found == mImpl->mResources.end() || found->second.mLockedIndex < 0) return D3DERR_INVALIDCALL;
    tImpl::tResource& resource = found->second;
    if (resource.mKind != tImpl::eKind::VertexBuffer && resource.mKind != tImpl::eKind::IndexBuffer)
        return D3DERR_INVALIDCALL;
    resource.mLockedIndex = -1;
    if (!resource.mLockWrites) return D3D_OK;
    // The dirty range grows to cover every write since the last upload.
    if (resource.mDirtyEnd > resource.mDirtyBegin) {
        resource.mDirtyBegin = std::min(resource.mDirtyBegin, resource.mLockBegin);
        resource.mDirtyEnd = std::max(resource.mDirtyEnd, resource.mLockEnd);
    } else {
        resource.mDirtyBegin = resource.mLockBegin;
        resource.mDirtyEnd = resource.mLockEnd;
    }
    if (resource.mKind == tImpl::eKind::IndexBuffer)
        tImpl::UpdateLargestIndices(resource, resource.mLockBegin, resource.mLockEnd);
    mImpl->QueueUpload(buffer, resource);
    return D3D_OK;
}

// ---- Declarations and shaders ----

int32_t GetGlAttributeLocation(uint8_t usage, uint8_t usageIndex) {
    switch (usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
        case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
        case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
        case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
        case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? 4 : -1;
        case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 5 : -1;
        case D3DDECLUSAGE_COLOR: return usageIndex == 0 ? 6 : 7;
        case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? 8 + usageIndex : -1;
        default: return -1;
    }
}

bool GetGlVertexAttribute(const tVertexElement& element, tGlVertexAttribute* attribute) {
    constexpr uint32_t BYTE_U = 0x1401, SHORT_S = 0x1402, SHORT_U = 0x1403, FLOAT = 0x1406, HALF = 0x140B;
    constexpr uint32_t PACKED_U = 0x8368, PACKED_S = 0x8D9F;  // unsigned and signed 2_10_10_10_REV
    constexpr int32_t BGRA = 0x80E1;
    struct tFormat {
        int32_t mSize;
        uint32_t mType;
        bool mNormalised;
    };
    static constexpr tFormat FORMATS[] = {
        {1, FLOAT, false},  {2, FLOAT, false},   {3, FLOAT, false},   {4, FLOAT, false},    {BGRA, BYTE_U, true},
        {4, BYTE_U, false}, {2, SHORT_S, false}, {4, SHORT_S, false}, {4, BYTE_U, true},    {2, SHORT_S, true},
        {4, SHORT_S, true}, {2, SHORT_U, true},  {4, SHORT_U, true},  {4, PACKED_U, false}, {4, PACKED_S, true},
        {2, HALF, false},   {4, HALF, false},
    };
    if (!attribute || element.mType >= sizeof(FORMATS) / sizeof(FORMATS[0])) return false;
    const int32_t location = GetGlAttributeLocation(element.mUsage, element.mUsageIndex);
    if (location < 0) return false;
    const tFormat& format = FORMATS[element.mType];
    *attribute = {element.mStream, element.mOffset, location, format.mSize, format.mType, format.mNormalised};
    return true;
}

tObject cGlDevice::CreateVertexDeclaration(const tVertexElement* elements) {
    if (!elements) return 0;
    tImpl::tResource declaration;
    declaration.mKind = tImpl::eKind::Declaration;
    for (uint32_t i = 0; !IsDeclarationEnd(elements[i]); ++i) {
        if (i >= MAXD3DDECLLENGTH || elements[i].mStream >= 16 || GetDeclarationTypeSize(elements[i].mType) == 0)
            return 0;
        declaration.mElements.push_back(elements[i]);
    }
    declaration.mElements.push_back(D3DDECL_END);
    tDeviceHold hold(mImpl->mLock);
    return mImpl->Add(std::move(declaration));
}

int32_t cGlDevice::GetDeclaration(tObject declaration, tVertexElement* elements, uint32_t* count) {
    tDeviceHold hold(mImpl->mLock);
    const tImpl::tResource* resource = mImpl->Find(declaration, tImpl::eKind::Declaration);
    if (!resource || !count) return D3DERR_INVALIDCALL;
    const auto total = static_cast<uint32_t>(resource->mElements.size());
    if (elements) {
        if (*count < total) return D3DERR_INVALIDCALL;
        std::copy(resource->mElements.begin(), resource->mElements.end(), elements);
    }
    *count = total;
    return D3D_OK;
}

void cGlDevice::SetVertexDeclaration(tObject declaration) {
    tDeviceHold hold(mImpl->mLock);
    mImpl->mDeclaration = declaration;
}

// The entry (a GLSL program behind its header) is kept; the drawing thread compiles it when a draw first
// uses a program of it.
tObject cGlDevice::CreateVertexShader(const void* code, uint32_t bytes) {
    if (!code || bytes == 0) return 0;
    kernel::cSystemMemoryScope driverMemory;  // the driver's memory, as for textures
    tImpl::tResource shader;
    shader.mKind = tImpl::eKind::Shader;
    shader.mShadow.emplace_back(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + bytes);
    tDeviceHold hold(mImpl->mLock);
    return mImpl->Add(std::move(shader));
}

// The stage is read from the program's header when it is compiled.
tObject cGlDevice::CreatePixelShader(const void* code, uint32_t bytes) { return CreateVertexShader(code, bytes); }

// Any thread: the CPU side goes now, the GL object with the drawing thread's next call.
void cGlDevice::Release(tObject object) {
    tDeviceHold hold(mImpl->mLock);
    auto found = mImpl->mResources.find(object);
    if (found == mImpl->mResources.end()) return;
    const tImpl::tResource& resource = found->second;
    if (resource.mName || resource.mFence)
        mImpl->mDeletions.push_back({resource.mKind, resource.mName, resource.mFence});
    if (resource.mKind == tImpl::eKind::Declaration) {
        auto array = mImpl->mVertexArrays.find(object);
        if (array != mImpl->mVertexArrays.end()) {
            if (array->second.mName) mImpl->mDeletions.push_back({tImpl::eKind::Declaration, array->second.mName});
            mImpl->mVertexArrays.erase(array);
        }
        if (mImpl->mDeclaration == object) mImpl->mDeclaration = 0;
    }
    if (resource.mKind == tImpl::eKind::Shader) {
        // Its programs go with it.
        for (auto program = mImpl->mPrograms.begin(); program != mImpl->mPrograms.end();) {
            if (program->first.first != object && program->first.second != object) {
                ++program;
                continue;
            }
            if (program->second.mName) mImpl->mDeletions.push_back({tImpl::eKind::Program, program->second.mName});
            program = mImpl->mPrograms.erase(program);
        }
        if (mImpl->mVertexShader == object) mImpl->mVertexShader = 0;
        if (mImpl->mPixelShader == object) mImpl->mPixelShader = 0;
    }
    mImpl->mResources.erase(found);
}

// ---- States: kept as set, applied at the next draw ----

void cGlDevice::SetRenderState(uint32_t state, uint32_t value) {
    if (state >= MAX_RENDER_STATES) return;
    tDeviceHold hold(mImpl->mLock);
    mImpl->mRenderStates[state] = value;
    mImpl->mRenderStatesDirty = true;
}

void cGlDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    const int32_t slot = GetSamplerSlot(sampler);
    if (slot < 0 || state >= MAX_SAMPLER_STATES) return;
    tDeviceHold hold(mImpl->mLock);
    mImpl->mSamplerStates[slot][state] = value;
    if (slot < static_cast<int32_t>(MAX_SAMPLERS)) mImpl->mDirtySamplers |= 1u << slot;
}

uint32_t cGlDevice::GetRenderState(uint32_t state) const {
    tDeviceHold hold(mImpl->mLock);
    return state < MAX_RENDER_STATES ? mImpl->mRenderStates[state] : 0;
}

uint32_t cGlDevice::GetSamplerState(uint32_t sampler, uint32_t state) const {
    const int32_t slot = GetSamplerSlot(sampler);
    tDeviceHold hold(mImpl->mLock);
    return slot >= 0 && state < MAX_SAMPLER_STATES ? mImpl->mSamplerStates[slot][state] : 0;
}

// Fixed-function mode is never used on this platform.
void cGlDevice::SetTextureStageState(uint32_t, uint32_t, uint32_t) {
    LogOnce("SetTextureStageState does nothing on the OpenGL device");
}
void cGlDevice::SetTransform(uint32_t, const float*) { LogOnce("SetTransform does nothing on the OpenGL device"); }
void cGlDevice::SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t registers) {
    mImpl->WriteRegisters(tImpl::VERTEX_FLOATS, first, values, registers, false);
}
void cGlDevice::SetVertexShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) {
    mImpl->WriteRegisters(tImpl::VERTEX_INTEGERS, first, values, registers, false);
}
void cGlDevice::SetVertexShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) {
    mImpl->WriteRegisters(tImpl::VERTEX_BOOLEANS, first, values, count, true);
}
void cGlDevice::SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t registers) {
    mImpl->WriteRegisters(tImpl::PIXEL_FLOATS, first, values, registers, false);
}
void cGlDevice::SetPixelShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) {
    mImpl->WriteRegisters(tImpl::PIXEL_INTEGERS, first, values, registers, false);
}
void cGlDevice::SetPixelShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) {
    mImpl->WriteRegisters(tImpl::PIXEL_BOOLEANS, first, values, count, true);
}
void cGlDevice::SetClipPlane(uint32_t index, const float plane[4]) {
    if (index >= MAX_CLIP_PLANES || !plane) return;
    tDeviceHold hold(mImpl->mLock);
    std::memcpy(mImpl->mClipPlanes[index], plane, sizeof(mImpl->mClipPlanes[index]));
}

// ---- Bindings and draws ----

// Bindings are kept and reach GL at the next draw, which first applies what other threads wrote.
void cGlDevice::SetTexture(uint32_t sampler, tObject texture) {
    if (sampler >= MAX_SAMPLERS) return;  // no vertex texture units on this device
    tDeviceHold hold(mImpl->mLock);
    mImpl->mTextures[sampler] = texture;
}

void cGlDevice::SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) {
    if (stream >= tImpl::MAX_STREAMS) return;
    tDeviceHold hold(mImpl->mLock);
    tImpl::tStream& bound = mImpl->mStreams[stream];
    bound.mBuffer = buffer;
    bound.mOffset = offset;
    bound.mStride = stride;
}

void cGlDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting) {
    if (stream >= tImpl::MAX_STREAMS) return;
    tDeviceHold hold(mImpl->mLock);
    mImpl->mStreams[stream].mFrequency = setting;
}

void cGlDevice::SetIndices(tObject buffer) {
    tDeviceHold hold(mImpl->mLock);
    mImpl->mIndices = buffer;
}

// The shaders a draw will use; their program is built at the first draw with the pair.
void cGlDevice::SetVertexShader(tObject shader) {
    tDeviceHold hold(mImpl->mLock);
    mImpl->mVertexShader = shader;
}

void cGlDevice::SetPixelShader(tObject shader) {
    tDeviceHold hold(mImpl->mLock);
    mImpl->mPixelShader = shader;
}

namespace {

// Whether a shader compiled or a program linked, with GL's log when not.
template <typename tGetStatus, typename tGetLog>
bool BuildSucceeded(GLuint name, GLenum status, tGetStatus getStatus, tGetLog getLog, std::string* log) {
    GLint result = GL_FALSE;
    getStatus(name, status, &result);
    if (result == GL_TRUE) return true;
    char text[2048] = {};
    getLog(name, sizeof(text), nullptr, text);
    *log = text;
    return false;
}

}  // namespace

GLuint cGlDevice::tImpl::CompileShader(tObject object, uint32_t stage, uint32_t* hash) {
    tResource* shader = Find(object, eKind::Shader);
    if (!shader) return 0;
    tShaderProgramText program;
    const std::vector<uint8_t>& code = shader->mShadow[0];
    const bool valid =
        ReadShaderProgramText(code.data(), static_cast<uint32_t>(code.size()), &program) && program.mStage == stage;
    *hash = valid ? program.mHash : 0;
    if (shader->mName || shader->mCompileFailed) return shader->mName;
    if (!valid) {
        shader->mCompileFailed = true;
        std::fprintf(stderr, "graphics: a %s shader entry is not a GLSL program of its stage\n",
                     stage == SHADER_PROGRAM_STAGE_VERTEX ? "vertex" : "pixel");
        return 0;
    }
    const GLuint name = gl.CreateShader(stage == SHADER_PROGRAM_STAGE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* text = program.mText;
    const auto length = static_cast<GLint>(program.mLength);
    gl.ShaderSource(name, 1, &text, &length);
    gl.CompileShader(name);
    std::string log;
    if (!BuildSucceeded(name, GL_COMPILE_STATUS, gl.GetShaderiv, gl.GetShaderInfoLog, &log)) {
        std::fprintf(stderr, "graphics: program 0x%08x does not compile:\n%s\n", program.mHash, log.c_str());
        gl.DeleteShader(name);
        shader->mCompileFailed = true;
        return 0;
    }
    shader->mName = name;
    return name;
}

cGlDevice::tImpl::tProgram* cGlDevice::tImpl::FindProgram(tObject vertexShader, tObject pixelShader) {
    auto [found, created] = mPrograms.try_emplace(std::make_pair(vertexShader, pixelShader));
    tProgram& program = found->second;
    if (!created) return program.mFailed ? nullptr : &program;
    program.mFailed = true;
    uint32_t vertexHash = 0, pixelHash = 0;
    const GLuint vertex = CompileShader(vertexShader, SHADER_PROGRAM_STAGE_VERTEX, &vertexHash);
    const GLuint pixel = CompileShader(pixelShader, SHADER_PROGRAM_STAGE_PIXEL, &pixelHash);
    if (!vertex || !pixel) {
        std::fprintf(stderr, "graphics: programs 0x%08x and 0x%08x are not linked; their draws are skipped\n",
                     vertexHash, pixelHash);
        return nullptr;
    }
    const GLuint name = gl.CreateProgram();
    gl.AttachShader(name, vertex);
    gl.AttachShader(name, pixel);
    gl.LinkProgram(name);
    std::string log;
    if (!BuildSucceeded(name, GL_LINK_STATUS, gl.GetProgramiv, gl.GetProgramInfoLog, &log)) {
        std::fprintf(stderr, "graphics: programs 0x%08x and 0x%08x do not link; their draws are skipped:\n%s\n",
                     vertexHash, pixelHash, log.c_str());
        gl.DeleteProgram(name);
        return nullptr;
    }
    // Each sampler reads the texture unit of its number.
    gl.UseProgram(name);
    for (int32_t unit = 0; unit < 16; ++unit) {
        const std::string sampler = SHADER_SAMPLER_UNIFORM_PREFIX + std::to_string(unit);
        const GLint location = gl.GetUniformLocation(name, sampler.c_str());
        if (location >= 0) gl.Uniform1i(location, unit);
    }
    program.mName = name;
    program.mTarget = gl.GetUniformLocation(name, SHADER_TARGET_UNIFORM);
    program.mClipPlanes = gl.GetUniformLocation(name, SHADER_CLIP_PLANE_UNIFORM);
    program.mAlphaTest = gl.GetUniformLocation(name, SHADER_ALPHA_TEST_UNIFORM);
    FindRegisterLocations(program);
    program.mFailed = false;
    return &program;
}

void cGlDevice::tImpl::FindRegisterLocations(tProgram& program) {
    for (int32_t f = 0; f < NUM_REGISTER_FILES; ++f) {
        const tRegisterFile& file = mRegisterFiles[f];
        std::vector<GLint>& locations = program.mLocations[f];
        locations.clear();
        for (uint32_t i = 0; i < file.mRegisters; ++i) {
            const std::string element = std::string(file.mName) + "[" + std::to_string(i) + "]";
            const GLint location = gl.GetUniformLocation(program.mName, element.c_str());
            if (location < 0) break;  // past the used part of the array
            locations.push_back(location);
        }
    }
}

void cGlDevice::tImpl::WriteRegisters(eRegisterFile index, uint32_t first, const void* values, uint32_t registers,
                                      bool booleans) {
    tDeviceHold hold(mLock);
    tRegisterFile& file = mRegisterFiles[index];
    if (!values || registers == 0 || first >= file.mRegisters) return;
    registers = std::min(registers, file.mRegisters - first);
    if (file.mWords.empty()) {
        file.mWords.assign(size_t{file.mRegisters} * file.mWordsPerRegister, 0u);
        file.mWritten.assign(file.mRegisters, 0u);
    }
    const size_t words = size_t{registers} * file.mWordsPerRegister;
    uint32_t* to = &file.mWords[size_t{first} * file.mWordsPerRegister];
    std::memcpy(to, values, words * sizeof(uint32_t));
    if (booleans)
        for (size_t i = 0; i < words; ++i) to[i] = to[i] != 0 ? 1u : 0u;
    ++mWriteSerial;
    for (uint32_t r = first; r < first + registers; ++r) file.mWritten[r] = mWriteSerial;
    file.mLastWrite = mWriteSerial;
}

// Only the registers written since the program last drew go to it, as one range per file.
void cGlDevice::tImpl::UploadRegisters(tProgram& program) {
    for (int32_t f = 0; f < NUM_REGISTER_FILES; ++f) {
        const tRegisterFile& file = mRegisterFiles[f];
        if (file.mLastWrite <= program.mSynced[f]) continue;
        const std::vector<GLint>& locations = program.mLocations[f];
        const uint32_t active = static_cast<uint32_t>(locations.size());
        uint32_t low = active, high = 0;
        for (uint32_t r = 0; r < active; ++r) {
            if (file.mWritten[r] <= program.mSynced[f]) continue;
            low = std::min(low, r);
            high = r + 1;
        }
        program.mSynced[f] = file.mLastWrite;
        if (low >= high) continue;
        const uint32_t* words = &file.mWords[size_t{low} * file.mWordsPerRegister];
        const GLsizei count = static_cast<GLsizei>(high - low);
        if (file.mFloats)
            gl.Uniform4fv(locations[low], count, reinterpret_cast<const GLfloat*>(words));
        else if (file.mWordsPerRegister == 4)
            gl.Uniform4iv(locations[low], count, reinterpret_cast<const GLint*>(words));
        else
            gl.Uniform1iv(locations[low], count, reinterpret_cast<const GLint*>(words));
    }
}

// The program of the bound pair, made current with what the device's prelude reads: the target it
// draws into (the half-pixel offset of its size, rows top-first by the clip-space Y flip), the clip
// planes and the alpha test.
bool cGlDevice::tImpl::UseProgram() {
    if (!mVertexShader || !mPixelShader) {
        LogOnce("a draw without a vertex and a pixel shader is skipped on the OpenGL device");
        return false;
    }
    tProgram* program = FindProgram(mVertexShader, mPixelShader);
    if (!program) return false;
    gl.UseProgram(program->mName);
    UploadRegisters(*program);
    const float width = mTargetWidth > 0 ? static_cast<float>(mTargetWidth) : 1.0f;
    const float height = mTargetHeight > 0 ? static_cast<float>(mTargetHeight) : 1.0f;
    if (program->mTarget >= 0) gl.Uniform4f(program->mTarget, 1.0f / width, 1.0f / height, -1.0f, 0.0f);
    if (program->mClipPlanes >= 0) {
        // A plane not enabled is a zero plane too, which clips nothing whatever the driver makes of the
        // enables.
        float planes[MAX_CLIP_PLANES][4] = {};
        for (uint32_t plane = 0; plane < MAX_CLIP_PLANES; ++plane)
            if ((mRenderStates[D3DRS_CLIPPLANEENABLE] >> plane) & 1u)
                std::memcpy(planes[plane], mClipPlanes[plane], sizeof(planes[plane]));
        gl.Uniform4fv(program->mClipPlanes, static_cast<GLsizei>(MAX_CLIP_PLANES), &planes[0][0]);
    }
    if (program->mAlphaTest >= 0) {
        const uint32_t function = mRenderStates[D3DRS_ALPHAFUNC];
        gl.Uniform4f(program->mAlphaTest, mRenderStates[D3DRS_ALPHATESTENABLE] != 0 ? 1.0f : 0.0f,
                     function >= 1 && function <= 8 ? static_cast<float>(function) : 8.0f,
                     static_cast<float>(mRenderStates[D3DRS_ALPHAREF] & 0xFFu) / 255.0f, 0.0f);
    }
    return true;
}

namespace {

// The platform's comparison functions 1 (never) to 8 (always) are GL's in the same order.
GLenum CompareFunction(uint32_t code, GLenum fallback) {
    return code >= 1 && code <= 8 ? static_cast<GLenum>(GL_NEVER + code - 1) : fallback;
}

GLenum StencilOperation(uint32_t code) {
    static constexpr GLenum OPERATIONS[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                            GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return code >= 1 && code <= 8 ? OPERATIONS[code - 1] : GL_KEEP;
}

GLenum BlendOperation(uint32_t code) {
    static constexpr GLenum OPERATIONS[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return code >= 1 && code <= 5 ? OPERATIONS[code - 1] : GL_FUNC_ADD;
}

// Blend factors 1-15; "both source alpha" (12, 13) set the destination factor too.
GLenum BlendFactor(uint32_t code, GLenum fallback) {
    static constexpr GLenum FACTORS[] = {GL_ZERO,
                                         GL_ONE,
                                         GL_SRC_COLOR,
                                         GL_ONE_MINUS_SRC_COLOR,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_DST_ALPHA,
                                         GL_ONE_MINUS_DST_ALPHA,
                                         GL_DST_COLOR,
                                         GL_ONE_MINUS_DST_COLOR,
                                         GL_SRC_ALPHA_SATURATE,
                                         GL_SRC_ALPHA,
                                         GL_ONE_MINUS_SRC_ALPHA,
                                         GL_CONSTANT_COLOR,
                                         GL_ONE_MINUS_CONSTANT_COLOR};
    return code >= 1 && code <= 15 ? FACTORS[code - 1] : fallback;
}

void BlendFactors(uint32_t source, uint32_t destination, GLenum* from, GLenum* to) {
    *from = BlendFactor(source, GL_ONE);
    *to = BlendFactor(destination, GL_ZERO);
    if (source == 12) *to = GL_ONE_MINUS_SRC_ALPHA;
    if (source == 13) {
        *from = GL_ONE_MINUS_SRC_ALPHA;
        *to = GL_SRC_ALPHA;
    }
}

float FloatBits(uint32_t value) { return std::bit_cast<float>(value); }

// Vertices a draw of that many primitives reads, with GL's mode; false for an unknown primitive code.
bool PrimitiveForm(uint32_t primitive, uint32_t primitives, GLenum* mode, GLsizei* vertices) {
    static constexpr struct {
        GLenum mMode;
        uint32_t mPerPrimitive;
        uint32_t mExtra;
    } FORMS[] = {{GL_POINTS, 1, 0},    {GL_LINES, 2, 0},          {GL_LINE_STRIP, 1, 1},
                 {GL_TRIANGLES, 3, 0}, {GL_TRIANGLE_STRIP, 1, 2}, {GL_TRIANGLE_FAN, 1, 2}};
    if (primitive >= std::size(FORMS) || primitives == 0 || primitives > 0x1000000u) return false;
    *mode = FORMS[primitive].mMode;
    *vertices = static_cast<GLsizei>(primitives * FORMS[primitive].mPerPrimitive + FORMS[primitive].mExtra);
    return true;
}

}  // namespace

// Blend (with the factor colour), depth, colour mask, culling (the front face is fixed at creation),
// two-sided stencil with the one reference and mask pair, scissor, clip distances and depth bias.
// Alpha to coverage has no state here and is not applied.
void cGlDevice::tImpl::ApplyRenderStates() {
    if (!mRenderStatesDirty) return;
    mRenderStatesDirty = false;
    const uint32_t* states = mRenderStates;
    const auto enable = [&](GLenum capability, bool on) { on ? gl.Enable(capability) : gl.Disable(capability); };

    enable(GL_DEPTH_TEST, states[D3DRS_ZENABLE] != 0);
    gl.DepthFunc(CompareFunction(states[D3DRS_ZFUNC], GL_LEQUAL));
    gl.DepthMask(states[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);
    const uint32_t mask = states[D3DRS_COLORWRITEENABLE];
    gl.ColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);

    enable(GL_BLEND, states[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum source = GL_ONE, destination = GL_ZERO, alphaSource = GL_ONE, alphaDestination = GL_ZERO;
    BlendFactors(states[D3DRS_SRCBLEND], states[D3DRS_DESTBLEND], &source, &destination);
    const bool separate = states[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    if (separate)
        BlendFactors(states[D3DRS_SRCBLENDALPHA], states[D3DRS_DESTBLENDALPHA], &alphaSource, &alphaDestination);
    else
        alphaSource = source, alphaDestination = destination;
    gl.BlendFuncSeparate(source, destination, alphaSource, alphaDestination);
    gl.BlendEquationSeparate(BlendOperation(states[D3DRS_BLENDOP]),
                             BlendOperation(states[separate ? D3DRS_BLENDOPALPHA : D3DRS_BLENDOP]));
    float factor[4];
    Channels(states[D3DRS_BLENDFACTOR], factor);
    gl.BlendColor(factor[0], factor[1], factor[2], factor[3]);

    const uint32_t cull = states[D3DRS_CULLMODE];
    enable(GL_CULL_FACE, cull == 2 || cull == 3);
    gl.CullFace(cull == 2 ? GL_FRONT : GL_BACK);  // 2 culls clockwise faces, GL's front ones here

    enable(GL_STENCIL_TEST, states[D3DRS_STENCILENABLE] != 0);
    const bool twoSided = states[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    const auto reference = static_cast<GLint>(states[D3DRS_STENCILREF]);
    const GLuint readMask = states[D3DRS_STENCILMASK];
    gl.StencilFuncSeparate(GL_FRONT, CompareFunction(states[D3DRS_STENCILFUNC], GL_ALWAYS), reference, readMask);
    gl.StencilOpSeparate(GL_FRONT, StencilOperation(states[D3DRS_STENCILFAIL]),
                         StencilOperation(states[D3DRS_STENCILZFAIL]), StencilOperation(states[D3DRS_STENCILPASS]));
    gl.StencilFuncSeparate(GL_BACK,
                           CompareFunction(states[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC], GL_ALWAYS),
                           reference, readMask);
    gl.StencilOpSeparate(GL_BACK, StencilOperation(states[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                         StencilOperation(states[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                         StencilOperation(states[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    gl.StencilMaskSeparate(GL_FRONT_AND_BACK, states[D3DRS_STENCILWRITEMASK]);

    enable(GL_SCISSOR_TEST, states[D3DRS_SCISSORTESTENABLE] != 0);
    gl.Scissor(mScissor.mLeft, mScissor.mTop, mScissor.mRight - mScissor.mLeft, mScissor.mBottom - mScissor.mTop);
    for (uint32_t plane = 0; plane < MAX_CLIP_PLANES; ++plane)
        enable(GL_CLIP_DISTANCE0 + plane, (states[D3DRS_CLIPPLANEENABLE] >> plane) & 1u);

    // The bias is in depth units; GL counts units of the 24-bit depth buffer's resolution.
    const float bias = FloatBits(states[D3DRS_DEPTHBIAS]);
    const float slope = FloatBits(states[D3DRS_SLOPESCALEDEPTHBIAS]);
    enable(GL_POLYGON_OFFSET_FILL, bias != 0.0f || slope != 0.0f);
    gl.PolygonOffset(slope, bias * 16777216.0f);
}

// Address modes, filters (anisotropic where the driver has it), border colour, level bias and the most
// detailed level, into each unit's sampler object.
void cGlDevice::tImpl::ApplySamplers() {
    if (mSamplers[0] == 0) {
        gl.GenSamplers(static_cast<GLsizei>(MAX_SAMPLERS), mSamplers);
        for (uint32_t unit = 0; unit < MAX_SAMPLERS; ++unit) gl.BindSampler(unit, mSamplers[unit]);
    }
    for (uint32_t unit = 0; mDirtySamplers != 0 && unit < MAX_SAMPLERS; ++unit) {
        if (!(mDirtySamplers & (1u << unit))) continue;
        mDirtySamplers &= ~(1u << unit);
        const uint32_t* states = mSamplerStates[unit];
        const GLuint sampler = mSamplers[unit];
        const auto address = [&](uint32_t code) -> GLint {
            switch (code) {
                case 2: return GL_MIRRORED_REPEAT;
                case 3: return GL_CLAMP_TO_EDGE;
                case 4: return GL_CLAMP_TO_BORDER;
                case 5: return mMirrorOnce ? GL_MIRROR_CLAMP_TO_EDGE : GL_CLAMP_TO_EDGE;
                default: return GL_REPEAT;
            }
        };
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, address(states[D3DSAMP_ADDRESSU]));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, address(states[D3DSAMP_ADDRESSV]));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, address(states[D3DSAMP_ADDRESSW]));
        const bool linearMin = states[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        const bool anisotropic = states[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC;
        GLint minification = linearMin ? GL_LINEAR : GL_NEAREST;
        if (states[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
            minification = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (states[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
            minification = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minification);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                             states[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        if (mAnisotropicFiltering) {
            constexpr GLenum MAX_ANISOTROPY = 0x84FE;
            const uint32_t degree = anisotropic ? std::clamp(states[D3DSAMP_MAXANISOTROPY], 1u, 16u) : 1u;
            gl.SamplerParameterf(sampler, MAX_ANISOTROPY, static_cast<float>(degree));
        }
        float border[4];
        Channels(states[D3DSAMP_BORDERCOLOR], border);
        gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, FloatBits(states[D3DSAMP_MIPMAPLODBIAS]));
        gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(states[D3DSAMP_MAXMIPLEVEL]));
    }
}

// Each unit's texture as GL holds it now (none for a texture not uploaded, released or unknown).
void cGlDevice::tImpl::BindTextures() {
    for (uint32_t unit = 0; unit < MAX_SAMPLERS; ++unit) {
        const tResource* texture = mTextures[unit] ? FindTexture(mTextures[unit]) : nullptr;
        const GLenum target = texture && texture->mKind == eKind::CubeTexture ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
        const GLuint name = texture ? texture->mName : 0;
        if (!mTextureUnitsStale && mBoundTargets[unit] == target && mBoundTextures[unit] == name) continue;
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        if (mBoundTargets[unit] != 0 && mBoundTargets[unit] != target) gl.BindTexture(mBoundTargets[unit], 0);
        gl.BindTexture(target, name);
        mBoundTargets[unit] = target;
        mBoundTextures[unit] = name;
    }
    gl.ActiveTexture(GL_TEXTURE0);
    mTextureUnitsStale = false;
}

namespace {
// The count of a stream frequency marked as indexed or instance data: at least 1.
uint32_t FrequencyCount(uint32_t frequency) { return std::max(1u, frequency & 0x3FFFFFFFu); }
}  // namespace

// Stream 0 gives the instance count when it is marked as indexed data; otherwise one instance.
uint32_t cGlDevice::tImpl::GetInstanceCount() const {
    const uint32_t frequency = mStreams[0].mFrequency;
    if (!(frequency & D3DSTREAMSOURCE_INDEXEDDATA)) return 1;
    return FrequencyCount(frequency);
}

bool cGlDevice::tImpl::StreamsHoldDraw(uint64_t firstVertex, uint64_t vertices) {
    const tResource* declaration = Find(mDeclaration, eKind::Declaration);
    if (!declaration || vertices == 0) return true;
    const uint32_t instances = GetInstanceCount();
    for (const tVertexElement& element : declaration->mElements) {
        tGlVertexAttribute attribute;
        if (IsDeclarationEnd(element) || !GetGlVertexAttribute(element, &attribute)) continue;
        if (attribute.mStream >= MAX_STREAMS) return false;
        const tStream& stream = mStreams[attribute.mStream];
        // A draw from memory uploads exactly what it draws.
        if (stream.mBuffer == MEMORY_VERTICES) continue;
        const tResource* buffer = Find(stream.mBuffer, eKind::VertexBuffer);
        if (!buffer) return false;
        uint64_t first = firstVertex;
        uint64_t count = vertices;
        if (stream.mFrequency & D3DSTREAMSOURCE_INSTANCEDATA) {
            const uint64_t divisor = FrequencyCount(stream.mFrequency);
            first = 0;
            count = (instances + divisor - 1) / divisor;
        }
        const uint64_t end = uint64_t{stream.mOffset} + (first + count - 1) * stream.mStride + element.mOffset +
                             GetDeclarationTypeSize(element.mType);
        if (end > buffer->mShadow[0].size()) return false;
    }
    return true;
}

bool cGlDevice::tImpl::BindVertexArray() {
    const tResource* declaration = Find(mDeclaration, eKind::Declaration);
    if (!declaration) {
        LogOnce("a draw without a vertex declaration is skipped on the OpenGL device");
        return false;
    }
    tVertexArray& array = mVertexArrays[mDeclaration];
    if (array.mName == 0) {
        gl.GenVertexArrays(1, &array.mName);
        gl.BindVertexArray(array.mName);
        for (const tVertexElement& element : declaration->mElements) {
            tGlVertexAttribute attribute;
            if (!IsDeclarationEnd(element) && GetGlVertexAttribute(element, &attribute))
                gl.EnableVertexAttribArray(static_cast<GLuint>(attribute.mLocation));
        }
    }
    gl.BindVertexArray(array.mName);
    // Every stream the declaration reads needs a buffer; the attributes of a stream whose binding
    // changed are specified again.
    for (const tVertexElement& element : declaration->mElements) {
        tGlVertexAttribute attribute;
        if (IsDeclarationEnd(element) || !GetGlVertexAttribute(element, &attribute)) continue;
        if (attribute.mStream >= MAX_STREAMS) return false;
        const tStream& stream = mStreams[attribute.mStream];
        GLuint buffer = 0;
        if (stream.mBuffer == MEMORY_VERTICES) {
            buffer = mMemoryVertices;
        } else if (const tResource* resource = Find(stream.mBuffer, eKind::VertexBuffer)) {
            buffer = resource->mName;
        }
        if (buffer == 0) {
            LogOnce("a draw reading a stream without a vertex buffer is skipped on the OpenGL device");
            array.mValid[attribute.mStream] = false;
            return false;
        }
    }
    for (uint32_t index = 0; index < MAX_STREAMS; ++index) {
        const tStream& stream = mStreams[index];
        if (array.mValid[index] && array.mSpecified[index] == stream) continue;
        bool used = false;
        for (const tVertexElement& element : declaration->mElements) {
            tGlVertexAttribute attribute;
            if (IsDeclarationEnd(element) || !GetGlVertexAttribute(element, &attribute) || attribute.mStream != index)
                continue;
            if (!used) {
                const tResource* resource = Find(stream.mBuffer, eKind::VertexBuffer);
                gl.BindBuffer(GL_ARRAY_BUFFER, stream.mBuffer == MEMORY_VERTICES ? mMemoryVertices : resource->mName);
                used = true;
            }
            const uintptr_t offset = uintptr_t{stream.mOffset} + attribute.mOffset;
            gl.VertexAttribPointer(static_cast<GLuint>(attribute.mLocation), attribute.mSize, attribute.mType,
                                   attribute.mNormalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(stream.mStride),
                                   reinterpret_cast<const void*>(offset));
            // Instance data advances once per instance (a divisor); geometry once per vertex.
            const uint32_t divisor =
                (stream.mFrequency & D3DSTREAMSOURCE_INSTANCEDATA) ? FrequencyCount(stream.mFrequency) : 0u;
            gl.VertexAttribDivisor(static_cast<GLuint>(attribute.mLocation), divisor);
        }
        if (used) {
            array.mSpecified[index] = stream;
            array.mValid[index] = true;
        }
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// A draw's start: what other threads wrote goes up, then the program, states, samplers, textures and
// vertex array; false when the draw is skipped. Under mLock when true.
bool cGlDevice::tImpl::BeginDraw() {
    if (!Acquire()) return false;
    mLock.lock();
    ApplyPendingLocked();
    if (!UseProgram() || !BindVertexArray()) {
        mLock.unlock();
        return false;
    }
    ApplyRenderStates();
    ApplySamplers();
    BindTextures();
    return true;
}

void cGlDevice::DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) {
    kernel::cSystemMemoryScope driverMemory;
    GLenum mode = 0;
    GLsizei vertices = 0;
    if (!PrimitiveForm(primitive, primitives, &mode, &vertices) || !mImpl->BeginDraw()) return;
    if (!mImpl->StreamsHoldDraw(firstVertex, static_cast<uint32_t>(vertices))) {
        LogOnce("a draw reading past the end of a vertex buffer is skipped on the OpenGL device");
    } else {
        mImpl->gl.DrawArraysInstanced(mode, static_cast<GLint>(firstVertex), vertices,
                                      static_cast<GLsizei>(mImpl->GetInstanceCount()));
    }
    mImpl->mLock.unlock();
}

// Indices from the bound index buffer (16 or 32 bits by its format), each with the base vertex added;
// a range past the buffer's end is not drawn, nor one whose indices name vertices past the end of a
// geometry stream (GL would read outside the buffer). The buffer's largest index settles that for most
// draws; only a draw it does not clear looks at the largest index of its own range.
void cGlDevice::DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t, uint32_t, uint32_t firstIndex,
                                     uint32_t primitives) {
    kernel::cSystemMemoryScope driverMemory;
    GLenum mode = 0;
    GLsizei indices = 0;
    if (!PrimitiveForm(primitive, primitives, &mode, &indices) || !mImpl->BeginDraw()) return;
    tImpl& impl = *mImpl;
    const tImpl::tResource* buffer = impl.Find(impl.mIndices, tImpl::eKind::IndexBuffer);
    const uint32_t size = buffer ? IndexSize(*buffer) : 2;
    const uint64_t count = static_cast<uint64_t>(indices);
    if (!buffer || buffer->mName == 0 || (uint64_t{firstIndex} + count) * size > buffer->mShadow[0].size()) {
        LogOnce("an indexed draw without an index buffer, or past its end, is skipped on the OpenGL device");
    } else if (!impl.StreamsHoldDraw(baseVertex, uint64_t{buffer->mLargestIndex} + 1) &&
               !impl.StreamsHoldDraw(baseVertex, uint64_t{tImpl::LargestIndexOf(*buffer, firstIndex, count)} + 1)) {
        LogOnce(
            "an indexed draw whose indices name vertices past the end of a vertex buffer is skipped on the "
            "OpenGL device");
    } else {
        impl.gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->mName);
        impl.gl.DrawElementsInstancedBaseVertex(mode, indices, size == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                                reinterpret_cast<const void*>(uintptr_t{firstIndex} * size),
                                                static_cast<GLsizei>(impl.GetInstanceCount()),
                                                static_cast<GLint>(baseVertex));
    }
    impl.mLock.unlock();
}

// The vertices go into a buffer of the device's own, read as stream 0, which is left unset after, as
// the platform leaves it.
void cGlDevice::DrawPrimitiveUP(uint32_t primitive, uint32_t primitives, const void* vertices, uint32_t stride) {
    GLenum mode = 0;
    GLsizei count = 0;
    if (!vertices || stride == 0 || !PrimitiveForm(primitive, primitives, &mode, &count)) return;
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!impl.Acquire()) return;
    {
        tDeviceHold hold(impl.mLock);
        impl.gl.BindBuffer(GL_ARRAY_BUFFER, impl.mMemoryVertices);
        impl.gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uint64_t{stride} * static_cast<uint64_t>(count)),
                           vertices, GL_STREAM_DRAW);
        impl.gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        impl.mStreams[0] = {tImpl::MEMORY_VERTICES, 0, stride, 1};
    }
    if (impl.BeginDraw()) {
        impl.gl.DrawArrays(mode, 0, count);
        impl.mLock.unlock();
    }
    tDeviceHold hold(impl.mLock);
    impl.mStreams[0] = {};
}

bool cGlDevice::GetProgramUniformValue(tObject vertexShader, tObject pixelShader, const char* element,
                                       float values[4]) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!element || !values || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    const tImpl::tProgram* program = impl.FindProgram(vertexShader, pixelShader);
    if (!program) return false;
    const GLint location = impl.gl.GetUniformLocation(program->mName, element);
    if (location < 0) return false;
    // GL converts integer and boolean uniforms to floats as it reads them; a boolean fills one value.
    for (int32_t i = 0; i < 4; ++i) values[i] = 0.0f;
    impl.gl.GetUniformfv(program->mName, location, values);
    return true;
}

bool cGlDevice::GetProgramUniforms(tObject vertexShader, tObject pixelShader, std::map<std::string, int32_t>* sizes) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!sizes || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    const tImpl::tProgram* program = impl.FindProgram(vertexShader, pixelShader);
    if (!program) return false;
    sizes->clear();
    GLint count = 0;
    impl.gl.GetProgramiv(program->mName, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        impl.gl.GetActiveUniform(program->mName, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
        std::string text = name;
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0) text.resize(text.size() - 3);
        (*sizes)[text] = size;
    }
    return true;
}

// Named events only mark passes for the pass timing, on the thread that draws.
void cGlDevice::BeginEvent(const char* name) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!name || impl.mOwner.load() != std::this_thread::get_id()) return;
    tDeviceHold hold(impl.mLock);
    impl.mOpenEvents.push_back(name);
    impl.StampPass(false);
}

void cGlDevice::EndEvent() {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (impl.mOwner.load() != std::this_thread::get_id()) return;
    tDeviceHold hold(impl.mLock);
    if (impl.mOpenEvents.empty()) return;
    impl.mOpenEvents.pop_back();
    impl.StampPass(false);
}

// ---- Read-back ----

bool cGlDevice::ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pixels) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!pixels || !impl.Acquire()) return false;
    impl.ApplyPending();
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > impl.mWidth || y + height > impl.mHeight)
        return false;
    pixels->assign(static_cast<size_t>(width) * height, 0u);
    impl.gl.BindFramebuffer(GL_READ_FRAMEBUFFER, impl.mFramebuffer);
    impl.gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    impl.gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
    const bool read = impl.gl.GetError() == GL_NO_ERROR;
    tDeviceHold hold(impl.mLock);
    impl.BindCurrent();
    return read;
}

bool cGlDevice::ReadTextureLevel(tObject texture, uint32_t level, std::vector<uint8_t>* bytes) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!bytes || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    impl.ApplyPendingLocked();
    tImpl::tResource* resource = impl.Find(texture, tImpl::eKind::Texture);
    if (!resource || resource->mName == 0 || level >= resource->mLevelCount) return false;
    const tTextureFormat* format = FindTextureFormat(resource->mFormat);
    if (!format || format->mLayout == 0) return false;
    bytes->assign(resource->mShadow[level].size(), 0);
    impl.mTextureUnitsStale = true;
    impl.gl.BindTexture(GL_TEXTURE_2D, resource->mName);
    impl.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    impl.gl.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format->mLayout, format->mType, bytes->data());
    impl.gl.BindTexture(GL_TEXTURE_2D, 0);
    return impl.gl.GetError() == GL_NO_ERROR;
}

bool cGlDevice::ReadBufferContents(tObject buffer, std::vector<uint8_t>* bytes) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!bytes || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    impl.ApplyPendingLocked();
    auto found = impl.mResources.find(buffer);
    if (found == impl.mResources.end() || found->second.mName == 0) return false;
    bytes->assign(found->second.mShadow[0].size(), 0);
    impl.gl.BindBuffer(GL_COPY_READ_BUFFER, found->second.mName);
    impl.gl.GetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes->size()), bytes->data());
    impl.gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
    return impl.gl.GetError() == GL_NO_ERROR;
}

// Samples one texel a fragment: a two-dimensional level by texel fetch, a cube face's level through the
// direction of each texel's centre (GL's face table turned round), with a nearest-texel sampler.
constexpr const char* READ_VERTEX_SHADER = R"(#version 330 core
void main() {
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0);
}
)";
constexpr const char* READ_PIXEL_SHADER = R"(#version 330 core
uniform sampler2D gPlane;
uniform samplerCube gCube;
uniform int gFace;
uniform int gLevel;
layout(location = 0) out vec4 gTexel;
void main() {
    ivec2 texel = ivec2(gl_FragCoord.xy);
    if (gFace < 0) {
        gTexel = texelFetch(gPlane, texel, gLevel);
        return;
    }
    vec2 st = (vec2(texel) + 0.5) / vec2(textureSize(gCube, gLevel)) * 2.0 - 1.0;
    vec3 direction;
    if (gFace == 0) direction = vec3(1.0, -st.y, -st.x);
    else if (gFace == 1) direction = vec3(-1.0, -st.y, st.x);
    else if (gFace == 2) direction = vec3(st.x, 1.0, st.y);
    else if (gFace == 3) direction = vec3(st.x, -1.0, -st.y);
    else if (gFace == 4) direction = vec3(st.x, -st.y, 1.0);
    else direction = vec3(-st.x, -st.y, -1.0);
    gTexel = textureLod(gCube, direction, float(gLevel));
}
)";

bool cGlDevice::tImpl::MakeReadProgram() {
    if (mReadProgram) return true;
    std::string log;
    const auto compile = [&](GLenum stage, const char* text) {
        const GLuint shader = gl.CreateShader(stage);
        gl.ShaderSource(shader, 1, &text, nullptr);
        gl.CompileShader(shader);
        return std::make_pair(shader,
                              BuildSucceeded(shader, GL_COMPILE_STATUS, gl.GetShaderiv, gl.GetShaderInfoLog, &log));
    };
    const auto [vertex, vertexCompiled] = compile(GL_VERTEX_SHADER, READ_VERTEX_SHADER);
    const auto [pixel, pixelCompiled] = compile(GL_FRAGMENT_SHADER, READ_PIXEL_SHADER);
    bool linked = false;
    const GLuint program = gl.CreateProgram();
    if (vertexCompiled && pixelCompiled) {
        gl.AttachShader(program, vertex);
        gl.AttachShader(program, pixel);
        gl.LinkProgram(program);
        linked = BuildSucceeded(program, GL_LINK_STATUS, gl.GetProgramiv, gl.GetProgramInfoLog, &log);
    }
    gl.DeleteShader(vertex);
    gl.DeleteShader(pixel);
    if (!linked) {
        gl.DeleteProgram(program);
        LogOnce(("the texture read-back program does not build: " + log).c_str());
        return false;
    }
    mReadProgram = program;
    gl.GenSamplers(1, &mReadSampler);
    gl.SamplerParameteri(mReadSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    gl.SamplerParameteri(mReadSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

// Draws the level into a floating-point target of its size and reads that back; the GL state it touches
// (framebuffer, viewport, program, the unit's texture and sampler, the enables a draw depends on) is put
// back.
bool cGlDevice::ReadTexels(tObject texture, uint32_t face, uint32_t level, std::vector<float>* rgba) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!rgba || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    const tImpl::tResource* resource = impl.FindHeldLevel(texture, face, level);
    if (!resource || !impl.MakeReadProgram()) return false;
    const bool cube = resource->mKind == tImpl::eKind::CubeTexture;
    tGlFunctions& gl = impl.gl;
    const auto width = static_cast<GLsizei>(GetLevelSize(resource->mWidth, level));
    const auto height = static_cast<GLsizei>(GetLevelSize(resource->mHeight, level));

    GLint viewport[4] = {}, program = 0, activeUnit = 0, bound = 0, sampler = 0;
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    constexpr GLenum ENABLES[] = {GL_SCISSOR_TEST,   GL_DEPTH_TEST,     GL_STENCIL_TEST,   GL_BLEND,
                                  GL_CULL_FACE,      GL_CLIP_DISTANCE0, GL_CLIP_DISTANCE1, GL_CLIP_DISTANCE2,
                                  GL_CLIP_DISTANCE3, GL_CLIP_DISTANCE4, GL_CLIP_DISTANCE5};
    GLboolean enabled[std::size(ENABLES)] = {};
    for (size_t i = 0; i < std::size(ENABLES); ++i) {
        enabled[i] = gl.IsEnabled(ENABLES[i]);
        gl.Disable(ENABLES[i]);
    }

    GLuint target = 0, framebuffer = 0;
    gl.GenRenderbuffers(1, &target);
    gl.BindRenderbuffer(GL_RENDERBUFFER, target);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA32F, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target);
    bool read = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (read) {
        impl.mTextureUnitsStale = true;
        const GLenum unit = cube ? 1 : 0;
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        gl.GetIntegerv(cube ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound);
        gl.GetIntegerv(GL_SAMPLER_BINDING, &sampler);
        gl.BindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, resource->mName);
        gl.BindSampler(unit, impl.mReadSampler);
        gl.UseProgram(impl.mReadProgram);
        gl.Uniform1i(gl.GetUniformLocation(impl.mReadProgram, "gPlane"), 0);
        gl.Uniform1i(gl.GetUniformLocation(impl.mReadProgram, "gCube"), 1);
        gl.Uniform1i(gl.GetUniformLocation(impl.mReadProgram, "gFace"), cube ? static_cast<GLint>(face) : -1);
        gl.Uniform1i(gl.GetUniformLocation(impl.mReadProgram, "gLevel"), static_cast<GLint>(level));
        gl.Viewport(0, 0, width, height);
        // Whatever the last draw left: every channel written, the device's own empty vertex array.
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.BindVertexArray(impl.mVertexArray);
        gl.DrawArrays(GL_TRIANGLES, 0, 3);
        impl.mRenderStatesDirty = true;
        rgba->assign(static_cast<size_t>(width) * height * 4, 0.0f);
        gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, rgba->data());
        gl.BindSampler(unit, static_cast<GLuint>(sampler));
        gl.BindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, static_cast<GLuint>(bound));
    }
    read = read && gl.GetError() == GL_NO_ERROR;

    gl.UseProgram(static_cast<GLuint>(program));
    gl.ActiveTexture(static_cast<GLenum>(activeUnit));
    for (size_t i = 0; i < std::size(ENABLES); ++i)
        if (enabled[i]) gl.Enable(ENABLES[i]);
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteRenderbuffers(1, &target);
    impl.BindCurrent();
    return read;
}

bool cGlDevice::UploadsBlockFormatsCompressed() const { return mImpl->mCompressedBlocks; }

bool cGlDevice::UploadLevelBytes(tObject texture, uint32_t face, uint32_t level, const void* bytes, size_t size) {
    tImpl& impl = *mImpl;
    kernel::cSystemMemoryScope driverMemory;
    if (!bytes || !impl.Acquire()) return false;
    tDeviceHold hold(impl.mLock);
    const tImpl::tResource* resource = impl.FindHeldLevel(texture, face, level);
    if (!resource) return false;
    const bool cube = resource->mKind == tImpl::eKind::CubeTexture;
    if (size != resource->mShadow[static_cast<size_t>(face) * resource->mLevelCount + level].size()) return false;
    const tTextureFormat* format = FindTextureFormat(resource->mFormat);
    if (!format) return false;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    impl.mTextureUnitsStale = true;
    impl.gl.BindTexture(target, resource->mName);
    impl.UploadLevel(*resource, *format, face, level, static_cast<const uint8_t*>(bytes), size);
    impl.gl.BindTexture(target, 0);
    return impl.gl.GetError() == GL_NO_ERROR;
}

void cGlDevice::FinishUploads() {
    kernel::cSystemMemoryScope driverMemory;
    if (!mImpl->Acquire()) return;
    mImpl->ApplyPending();
    mImpl->gl.Finish();
}

bool cGlDevice::PresentsToWindow() const { return mImpl->mContext->PresentsToWindow(); }
std::string cGlDevice::GetRendererName() const { return mImpl->mRenderer; }

// ---- The GL interface ----

uint32_t cGlInterface::GetAdapterCount() { return 1; }

// The display's modes as the window layer lists them, all of the desktop's format.
uint32_t cGlInterface::GetAdapterModeCount(uint32_t adapter, int32_t format) {
    if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
    return static_cast<uint32_t>(std::max(0, window::GetDisplayModeCount()));
}

int32_t cGlInterface::EnumAdapterModes(uint32_t adapter, int32_t format, uint32_t index, tDisplayMode& mode) {
    window::tDisplayMode found;
    if (adapter != 0 || format != D3DFMT_X8R8G8B8 || !window::GetDisplayMode(static_cast<int32_t>(index), &found))
        return D3DERR_INVALIDCALL;
    mode = {static_cast<uint32_t>(found.mWidth), static_cast<uint32_t>(found.mHeight),
            static_cast<uint32_t>(found.mRefreshRate), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

int32_t cGlInterface::GetDeviceCaps(uint32_t adapter, int32_t deviceType, tCaps& caps) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    caps = GlCaps();
    caps.mDeviceType = deviceType;
    return D3D_OK;
}

// Render targets of the formats the device draws into, depth surfaces of the depth formats, and textures
// of the formats it uploads (others keep CPU copies only).
int32_t cGlInterface::CheckDeviceFormat(uint32_t adapter, int32_t, int32_t, uint32_t usage, int32_t,
                                        int32_t checkFormat) {
    if (adapter != 0) return D3DERR_INVALIDCALL;
    if (usage & D3DUSAGE_RENDERTARGET)
        return Contains(RENDER_TARGET_FORMATS, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL) return Contains(DEPTH_FORMATS, checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
    return FindTextureFormat(checkFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// The back buffer has no multisampling.
int32_t cGlInterface::CheckDeviceMultiSampleType(uint32_t adapter, int32_t, int32_t, bool, int32_t multiSampleType,
                                                 uint32_t* qualityLevels) {
    if (adapter != 0 || multiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
}

// The focus window is the game's platform window; a GL context that cannot be made is reported and the
// null device stands in, so the game runs on.
int32_t cGlInterface::CreateDevice(uint32_t adapter, int32_t, tWindow focusWindow, uint32_t,
                                   tPresentParameters& parameters, cDevice** device) {
    if (!device || adapter != 0) return D3DERR_INVALIDCALL;
    *device = nullptr;
    tGlDeviceOptions options;
    options.mWindow = focusWindow ? static_cast<window::cWindow*>(focusWindow) : window::GetFirstWindow();
    options.mWidth = static_cast<int32_t>(parameters.mBackBufferWidth);
    options.mHeight = static_cast<int32_t>(parameters.mBackBufferHeight);
    if (!options.mWindow && (options.mWidth <= 0 || options.mHeight <= 0)) {
        options.mWidth = 1280;
        options.mHeight = 720;
    }
    std::string reason;
    if (cGlDevice* made = cGlDevice::Create(options, &reason)) {
        std::fprintf(stderr, "Graphics device: OpenGL (%s)%s\n", made->GetRendererName().c_str(),
                     made->PresentsToWindow() ? "" : ", offscreen");
        int32_t width = 0, height = 0;
        made->GetBackBufferSize(&width, &height);
        parameters.mBackBufferWidth = static_cast<uint32_t>(width);
        parameters.mBackBufferHeight = static_cast<uint32_t>(height);
        if (parameters.mBackBufferFormat == D3DFMT_UNKNOWN) parameters.mBackBufferFormat = D3DFMT_X8R8G8B8;
        *device = made;
        return D3D_OK;
    }
    std::fprintf(stderr, "Graphics device: OpenGL could not start (%s); using the null device\n", reason.c_str());
    cNullInterface fallback;
    return fallback.CreateDevice(0, D3DDEVTYPE_HAL, focusWindow, 0, parameters, device);
}

// ---- The device choice ----

namespace {

std::atomic<eDeviceChoice> gDeviceChoice{eDeviceChoice::Automatic};

// GL by name, or automatically when the game's window is a real one.
bool WantsGl() {
    const eDeviceChoice choice = gDeviceChoice;
    if (choice != eDeviceChoice::Automatic) return choice == eDeviceChoice::Gl;
    window::cWindow* gameWindow = window::GetFirstWindow();
    return gameWindow && window::GetSdlWindow(gameWindow) != nullptr;
}

cInterface* CreateChosenInterface(uint32_t) {
    if (WantsGl()) return new (std::nothrow) cGlInterface();
    return new (std::nothrow) cNullInterface();
}

}  // namespace

void SelectDevice(eDeviceChoice choice) {
    gDeviceChoice = choice;
    window::RequestOpenGlWindows(choice != eDeviceChoice::Null);
    SetInterfaceFactory(CreateChosenInterface);
}

bool ParseDeviceChoice(const char* text, eDeviceChoice* choice) {
    if (!text) return false;
    eDeviceChoice parsed;
    if (std::strcmp(text, "gl") == 0) {
        parsed = eDeviceChoice::Gl;
    } else if (std::strcmp(text, "null") == 0) {
        parsed = eDeviceChoice::Null;
    } else {
        return false;
    }
    if (choice) *choice = parsed;
    return true;
}

}  // namespace graphics
