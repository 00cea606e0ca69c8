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
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "platform/graphics/glfunctions.h"
#include "platform/window/window.h"

namespace graphics {

namespace {

// Texture formats in the device's numbering.
constexpr int32_t FORMAT_A8R8G8B8 = 21;
constexpr int32_t FORMAT_X8R8G8B8 = 22;
constexpr int32_t FORMAT_A8 = 28;
constexpr int32_t FORMAT_L8 = 50;
constexpr int32_t FORMAT_A8L8 = 51;
constexpr int32_t FORMAT_A16B16G16R16F = 113;
constexpr int32_t FORMAT_R32F = 114;
constexpr int32_t FORMAT_A32B32G32R32F = 116;
constexpr int32_t FORMAT_DXT1 = 0x31545844;
constexpr int32_t FORMAT_DXT3 = 0x33545844;
constexpr int32_t FORMAT_DXT5 = 0x35545844;

constexpr int32_t QUERY_TIMESTAMP = 10;
constexpr int32_t QUERY_TIMESTAMP_DISJOINT = 11;
constexpr int32_t QUERY_TIMESTAMP_FREQUENCY = 12;
// GL timestamps count nanoseconds.
constexpr uint64_t TIMESTAMP_FREQUENCY = 1000000000ull;

constexpr GLenum COMPRESSED_RGB_S3TC_DXT1 = 0x83F0;
constexpr GLenum COMPRESSED_RGBA_S3TC_DXT3 = 0x83F2;
constexpr GLenum COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;

// How a texture format is kept and handed to GL. Block formats store 4x4 blocks; the others single texels.
struct tTextureFormat {
    int32_t mFormat;
    uint32_t mBlockBytes;
    uint32_t mBlockSize;
    GLenum mInternal;
    GLenum mLayout;
    GLenum mType;
    GLint mSwizzle[4];
};

// The channel order of a D3DCOLOR-style texel (B, G, R, A in memory) is GL's BGRA with reversed 8-bit packing.
constexpr tTextureFormat TEXTURE_FORMATS[] = {
    {FORMAT_A8R8G8B8, 4, 1, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_X8R8G8B8, 4, 1, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {FORMAT_A8, 1, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}},
    {FORMAT_L8, 1, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}},
    {FORMAT_A8L8, 2, 1, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}},
    {FORMAT_A16B16G16R16F, 8, 1, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_R32F, 4, 1, GL_R32F, GL_RED, GL_FLOAT, {GL_RED, GL_ONE, GL_ONE, GL_ONE}},
    {FORMAT_A32B32G32R32F, 16, 1, GL_RGBA32F, GL_RGBA, GL_FLOAT, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_DXT1, 8, 4, COMPRESSED_RGB_S3TC_DXT1, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}},
    {FORMAT_DXT3, 16, 4, COMPRESSED_RGBA_S3TC_DXT3, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
    {FORMAT_DXT5, 16, 4, COMPRESSED_RGBA_S3TC_DXT5, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}},
};
// Formats the device does not hand to GL yet keep a 4-byte shadow, so their loaders still run.
constexpr tTextureFormat SHADOW_ONLY_FORMAT = {0, 4, 1, 0, 0, 0, {}};

const tTextureFormat& FindTextureFormat(int32_t format) {
    for (const tTextureFormat& entry : TEXTURE_FORMATS)
        if (entry.mFormat == format) return entry;
    return SHADOW_ONLY_FORMAT;
}

uint32_t RowBytes(const tTextureFormat& format, uint32_t width) {
    return (width + format.mBlockSize - 1) / format.mBlockSize * format.mBlockBytes;
}

uint32_t RowCount(const tTextureFormat& format, uint32_t height) {
    return (height + format.mBlockSize - 1) / format.mBlockSize;
}

// Each text once per process, so a call made every frame does not flood the log.
void LogOnce(const char* text) {
    static std::mutex lock;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> hold(lock);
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
    enum class eKind : uint8_t { Query, Surface, Texture, VertexBuffer, IndexBuffer };

    struct tResource {
        eKind mKind = eKind::Query;
        int32_t mType = 0;  // query type or texture format
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        std::vector<std::vector<uint8_t>> mShadow;  // texture levels, or the one buffer
        std::vector<uint8_t> mDirtyLevels;
        uint32_t mDirtyBegin = 0;  // buffers: the bytes written since the last upload
        uint32_t mDirtyEnd = 0;
        bool mLocked = false;
        bool mLockWrites = false;
        uint32_t mLockBegin = 0;
        uint32_t mLockEnd = 0;
        bool mPending = false;  // on the upload list
        GLuint mName = 0;       // made by the drawing thread
        GLsync mFence = nullptr;
        bool mIssued = false;
        uint64_t mValue = 0;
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

    std::atomic<std::thread::id> mOwner{};
    bool mOwnerRefusalLogged = false;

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
    int32_t mViewport[4] = {};
    float mDepthRange[2] = {0.0f, 1.0f};

    bool Acquire();
    void Unbind();
    bool MakeBackBuffer(int32_t width, int32_t height);
    void DeleteBackBuffer();
    void ApplyPending();
    void Upload(tResource& resource);
    void DeleteNow(const tDeletion& deletion);
    tObject Add(tResource resource);
    tResource* Find(tObject object, eKind kind);
    int32_t PollQuery(tResource& query, uint32_t flags);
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

}  // namespace

bool cGlDevice::tImpl::Acquire() {
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id owner = mOwner.load();
    if (owner == self) return true;
    if (owner != std::thread::id()) {
        std::lock_guard<std::mutex> hold(mLock);
        if (!mOwnerRefusalLogged)
            std::fprintf(stderr, "graphics: a GL device call came from a thread other than the drawing one; skipped\n");
        mOwnerRefusalLogged = true;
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
    // Rows are stored top-first, as the game locks and samples them, so the viewport's rows count from
    // the top in GL's numbering too; the picture is turned upright when it is shown.
    mViewport[0] = mViewport[1] = 0;
    mViewport[2] = width;
    mViewport[3] = height;
    mDepthRange[0] = 0.0f;
    mDepthRange[1] = 1.0f;
    gl.Viewport(0, 0, width, height);
    gl.DepthRange(0.0, 1.0);
    return true;
}

void cGlDevice::tImpl::DeleteBackBuffer() {
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (mFramebuffer) gl.DeleteFramebuffers(1, &mFramebuffer);
    if (mColour) gl.DeleteRenderbuffers(1, &mColour);
    if (mDepthStencil) gl.DeleteRenderbuffers(1, &mDepthStencil);
    mFramebuffer = mColour = mDepthStencil = 0;
}

void cGlDevice::tImpl::DeleteNow(const tDeletion& deletion) {
    switch (deletion.mKind) {
        case eKind::Texture: gl.DeleteTextures(1, &deletion.mName); break;
        case eKind::VertexBuffer:
        case eKind::IndexBuffer: gl.DeleteBuffers(1, &deletion.mName); break;
        case eKind::Query:
            if (deletion.mName) gl.DeleteQueries(1, &deletion.mName);
            if (deletion.mFence) gl.DeleteSync(deletion.mFence);
            break;
        case eKind::Surface: break;
    }
}

// The work other threads recorded: a resize, deletions, then uploads of what was written.
void cGlDevice::tImpl::ApplyPending() {
    std::lock_guard<std::mutex> hold(mLock);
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
        // A resource still locked is written to right now: it goes up once it is unlocked.
        if (resource.mLocked) {
            kept.push_back(object);
            continue;
        }
        Upload(resource);
        resource.mPending = false;
    }
    mPendingUploads.swap(kept);
}

void cGlDevice::tImpl::Upload(tResource& resource) {
    if (resource.mKind == eKind::Texture) {
        const tTextureFormat& format = FindTextureFormat(resource.mType);
        if (format.mInternal == 0) {
            LogOnce("a texture format the GL device does not upload yet keeps its CPU copy only");
            return;
        }
        const bool created = resource.mName == 0;
        if (created) {
            gl.GenTextures(1, &resource.mName);
            gl.BindTexture(GL_TEXTURE_2D, resource.mName);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(resource.mShadow.size()) - 1);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, format.mSwizzle[0]);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, format.mSwizzle[1]);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, format.mSwizzle[2]);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, format.mSwizzle[3]);
        } else {
            gl.BindTexture(GL_TEXTURE_2D, resource.mName);
        }
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        uint32_t width = resource.mWidth;
        uint32_t height = resource.mHeight;
        for (size_t level = 0; level < resource.mShadow.size(); ++level) {
            if (created || resource.mDirtyLevels[level]) {
                const std::vector<uint8_t>& bytes = resource.mShadow[level];
                if (format.mLayout == 0) {
                    gl.CompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format.mInternal,
                                            static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                                            static_cast<GLsizei>(bytes.size()), bytes.data());
                } else {
                    gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(format.mInternal),
                                  static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, format.mLayout,
                                  format.mType, bytes.data());
                }
                resource.mDirtyLevels[level] = 0;
            }
            width = std::max(1u, width / 2);
            height = std::max(1u, height / 2);
        }
        gl.BindTexture(GL_TEXTURE_2D, 0);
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

// ---- Creation ----

cGlDevice* cGlDevice::Create(const tGlDeviceOptions& options, std::string* reason) {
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
        std::lock_guard<std::mutex> hold(impl.mLock);
        for (const tImpl::tDeletion& deletion : impl.mDeletions) impl.DeleteNow(deletion);
        for (auto& [object, resource] : impl.mResources)
            impl.DeleteNow({resource.mKind, resource.mName, resource.mFence});
        impl.DeleteBackBuffer();
        if (impl.mVertexArray) impl.gl.DeleteVertexArrays(1, &impl.mVertexArray);
        impl.mContext->MakeCurrent(false);
        auto& held = gHeldContexts.mDevices;
        held.erase(std::remove(held.begin(), held.end(), impl.mId), held.end());
    } else if (owner != std::thread::id()) {
        std::fprintf(stderr, "graphics: the GL device was destroyed while another thread held its context\n");
    }
    delete impl.mContext;
    delete mImpl;
}

// ---- Presentation ----

int32_t cGlDevice::TestCooperativeLevel() { return D3D_OK; }

// The device is never lost; a Reset takes the size set last, applied by the drawing thread.
int32_t cGlDevice::Reset() {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    if (mImpl->mPendingWidth > 0 && mImpl->mPendingHeight > 0) mImpl->mResizePending = true;
    return D3D_OK;
}

void cGlDevice::SetBackBufferSize(int32_t width, int32_t height) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    if (width <= 0 || height <= 0) return;
    mImpl->mPendingWidth = width;
    mImpl->mPendingHeight = height;
}

void cGlDevice::GetBackBufferSize(int32_t* width, int32_t* height) const {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    if (width) *width = mImpl->mWidth;
    if (height) *height = mImpl->mHeight;
}

int32_t cGlDevice::BeginScene() {
    if (!mImpl->Acquire()) return D3DERR_INVALIDCALL;
    mImpl->ApplyPending();
    mImpl->gl.BindFramebuffer(GL_FRAMEBUFFER, mImpl->mFramebuffer);
    return D3D_OK;
}

int32_t cGlDevice::EndScene() { return mImpl->Acquire() ? D3D_OK : D3DERR_INVALIDCALL; }

int32_t cGlDevice::Present() {
    tImpl& impl = *mImpl;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tGlFunctions& gl = impl.gl;
    std::unique_lock<std::mutex> windowHold(impl.mContext->GetWindowLock());
    if (impl.mContext->HasWindow()) {
        int32_t width = 0, height = 0;
        impl.mContext->GetDrawableSize(&width, &height);
        // The back buffer's rows are top-first: the blit turns the picture upright for the window.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, impl.mFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, impl.mWidth, impl.mHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        impl.mContext->Swap();
        gl.BindFramebuffer(GL_FRAMEBUFFER, impl.mFramebuffer);
    } else {
        gl.Flush();
    }
    return D3D_OK;
}

void cGlDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) {
    tImpl& impl = *mImpl;
    if (!impl.Acquire()) return;
    impl.mViewport[0] = x;
    impl.mViewport[1] = y;
    impl.mViewport[2] = width;
    impl.mViewport[3] = height;
    impl.mDepthRange[0] = minZ;
    impl.mDepthRange[1] = maxZ;
    impl.gl.Viewport(x, y, width, height);
    impl.gl.DepthRange(minZ, maxZ);
}

// A clear fills the viewport's rectangle only, with every channel and all depth and stencil bits.
int32_t cGlDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
    tImpl& impl = *mImpl;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    tGlFunctions& gl = impl.gl;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl.ClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                      static_cast<float>(colour >> 24) / 255.0f);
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
    gl.BindFramebuffer(GL_FRAMEBUFFER, impl.mFramebuffer);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(impl.mViewport[0], impl.mViewport[1], impl.mViewport[2], impl.mViewport[3]);
    gl.Clear(mask);
    gl.Disable(GL_SCISSOR_TEST);
    return D3D_OK;
}

// ---- Queries ----

tObject cGlDevice::CreateQuery(int32_t type) {
    if (type != D3DQUERYTYPE_EVENT && type != QUERY_TIMESTAMP && type != QUERY_TIMESTAMP_DISJOINT &&
        type != QUERY_TIMESTAMP_FREQUENCY) {
        LogOnce("a query type the GL device does not have was asked for");
        return 0;
    }
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    tImpl::tResource query;
    query.mKind = tImpl::eKind::Query;
    query.mType = type;
    return mImpl->Add(std::move(query));
}

int32_t cGlDevice::IssueQuery(tObject query, uint32_t flags) {
    tImpl& impl = *mImpl;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(impl.mLock);
    tImpl::tResource* resource = impl.Find(query, tImpl::eKind::Query);
    if (!resource) return D3DERR_INVALIDCALL;
    if (!(flags & D3DISSUE_END)) return D3D_OK;
    tGlFunctions& gl = impl.gl;
    if (resource->mType == D3DQUERYTYPE_EVENT) {
        if (resource->mFence) gl.DeleteSync(resource->mFence);
        resource->mFence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    } else if (resource->mType == QUERY_TIMESTAMP) {
        if (resource->mName == 0) gl.GenQueries(1, &resource->mName);
        gl.QueryCounter(resource->mName, GL_TIMESTAMP);
    }
    resource->mIssued = true;
    return D3D_OK;
}

// The event query is a fence: a flushing poll waits for it a moment on the client side, so a caller that
// spins on it does not spin hot.
int32_t cGlDevice::tImpl::PollQuery(tResource& query, uint32_t flags) {
    switch (query.mType) {
        case D3DQUERYTYPE_EVENT: {
            if (!query.mFence) return D3D_OK;
            const bool flush = (flags & D3DGETDATA_FLUSH) != 0;
            const GLenum result =
                gl.ClientWaitSync(query.mFence, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, flush ? 1000000u : 0u);
            if (result == GL_TIMEOUT_EXPIRED) return S_FALSE;
            if (result == GL_WAIT_FAILED) return D3DERR_INVALIDCALL;
            query.mValue = 1;
            return D3D_OK;
        }
        case QUERY_TIMESTAMP: {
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
        case QUERY_TIMESTAMP_FREQUENCY: query.mValue = TIMESTAMP_FREQUENCY; return D3D_OK;
        default: query.mValue = 0; return D3D_OK;  // timestamps are never disjoint here
    }
}

int32_t cGlDevice::GetQueryData(tObject query, uint32_t flags) {
    tImpl& impl = *mImpl;
    if (!impl.Acquire()) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(impl.mLock);
    tImpl::tResource* resource = impl.Find(query, tImpl::eKind::Query);
    if (!resource) return D3DERR_INVALIDCALL;
    return impl.PollQuery(*resource, flags);
}

// ---- Surfaces ----

tObject cGlDevice::GetRenderTarget(int32_t index) {
    if (index != 0) return 0;
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    tImpl::tResource surface;
    surface.mKind = tImpl::eKind::Surface;
    return mImpl->Add(std::move(surface));
}

tObject cGlDevice::GetDepthStencilSurface() {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    tImpl::tResource surface;
    surface.mKind = tImpl::eKind::Surface;
    surface.mType = 1;
    return mImpl->Add(std::move(surface));
}

// ---- Textures and buffers: CPU shadows, uploaded by the drawing thread ----

tObject cGlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t, int32_t format, int32_t) {
    if (width == 0 || height == 0 || width > 16384 || height > 16384) return 0;
    const tTextureFormat& layout = FindTextureFormat(format);
    // No level count makes the whole chain down to 1 x 1.
    uint32_t chain = 1;
    for (uint32_t size = std::max(width, height); size > 1; size /= 2) ++chain;
    const uint32_t count = levels == 0 ? chain : std::min(levels, chain);
    tImpl::tResource texture;
    texture.mKind = tImpl::eKind::Texture;
    texture.mType = format;
    texture.mWidth = width;
    texture.mHeight = height;
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < count; ++i) {
        texture.mShadow.emplace_back(static_cast<size_t>(RowBytes(layout, w)) * RowCount(layout, h), uint8_t{0});
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    texture.mDirtyLevels.assign(count, 0);
    texture.mPending = true;
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    const tObject object = mImpl->Add(std::move(texture));
    mImpl->mPendingUploads.push_back(object);
    return object;
}

void* cGlDevice::LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    tImpl::tResource* resource = mImpl->Find(texture, tImpl::eKind::Texture);
    if (!resource || resource->mLocked || level >= resource->mShadow.size()) return nullptr;
    resource->mLocked = true;
    resource->mLockWrites = !(flags & D3DLOCK_READONLY);
    resource->mLockBegin = level;
    if (pitch)
        *pitch =
            static_cast<int32_t>(RowBytes(FindTextureFormat(resource->mType), std::max(1u, resource->mWidth >> level)));
    return resource->mShadow[level].data();
}

int32_t cGlDevice::UnlockTexture(tObject texture, uint32_t level) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    tImpl::tResource* resource = mImpl->Find(texture, tImpl::eKind::Texture);
    if (!resource || !resource->mLocked || level != resource->mLockBegin) return D3DERR_INVALIDCALL;
    resource->mLocked = false;
    if (resource->mLockWrites) {
        resource->mDirtyLevels[level] = 1;
        if (!resource->mPending) mImpl->mPendingUploads.push_back(texture);
        resource->mPending = true;
    }
    return D3D_OK;
}

namespace {
tObject CreateBuffer(cGlDevice::tImpl& impl, cGlDevice::tImpl::eKind kind, uint32_t bytes) {
    if (bytes == 0) return 0;
    cGlDevice::tImpl::tResource buffer;
    buffer.mKind = kind;
    buffer.mShadow.emplace_back(bytes, uint8_t{0});
    buffer.mPending = true;
    std::lock_guard<std::mutex> hold(impl.mLock);
    const tObject object = impl.Add(std::move(buffer));
    impl.mPendingUploads.push_back(object);
    return object;
}
}  // namespace

tObject cGlDevice::CreateVertexBuffer(uint32_t bytes, uint32_t, uint32_t, int32_t) {
    return CreateBuffer(*mImpl, tImpl::eKind::VertexBuffer, bytes);
}

tObject cGlDevice::CreateIndexBuffer(uint32_t bytes, uint32_t, int32_t, int32_t) {
    return CreateBuffer(*mImpl, tImpl::eKind::IndexBuffer, bytes);
}

void* cGlDevice::LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    auto found = mImpl->mResources.find(buffer);
    if (found == mImpl->mResources.end()) return nullptr;
    tImpl::tResource& resource = found->second;
    if (resource.mLocked ||
        (resource.mKind != tImpl::eKind::VertexBuffer && resource.mKind != tImpl::eKind::IndexBuffer))
        return nullptr;
    const uint64_t length = resource.mShadow[0].size();
    const uint64_t end = size == 0 ? length : static_cast<uint64_t>(offset) + size;
    if (offset >= length || end > length) return nullptr;
    resource.mLocked = true;
    resource.mLockWrites = !(flags & D3DLOCK_READONLY);
    resource.mLockBegin = offset;
    resource.mLockEnd = static_cast<uint32_t>(end);
    return resource.mShadow[0].data() + offset;
}

int32_t cGlDevice::UnlockBuffer(tObject buffer) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    auto found = mImpl->mResources.find(buffer);
    if (found == mImpl->mResources.end() || !found->second.mLocked) return D3DERR_INVALIDCALL;
    tImpl::tResource& resource = found->second;
    resource.mLocked = false;
    if (!resource.mLockWrites) return D3D_OK;
    // The dirty range grows to cover every write since the last upload.
    if (resource.mDirtyEnd > resource.mDirtyBegin) {
        resource.mDirtyBegin = std::min(resource.mDirtyBegin, resource.mLockBegin);
        resource.mDirtyEnd = std::max(resource.mDirtyEnd, resource.mLockEnd);
    } else {
        resource.mDirtyBegin = resource.mLockBegin;
        resource.mDirtyEnd = resource.mLockEnd;
    }
    if (!resource.mPending) mImpl->mPendingUploads.push_back(buffer);
    resource.mPending = true;
    return D3D_OK;
}

// Any thread: the CPU side goes now, the GL object with the drawing thread's next call.
void cGlDevice::Release(tObject object) {
    std::lock_guard<std::mutex> hold(mImpl->mLock);
    auto found = mImpl->mResources.find(object);
    if (found == mImpl->mResources.end()) return;
    const tImpl::tResource& resource = found->second;
    if (resource.mName || resource.mFence)
        mImpl->mDeletions.push_back({resource.mKind, resource.mName, resource.mFence});
    mImpl->mResources.erase(found);
}

// ---- Bindings and draws ----

// What a draw will read is brought up to date before it is bound.
void cGlDevice::SetTexture(uint32_t, tObject) {
    if (mImpl->Acquire()) mImpl->ApplyPending();
}

void cGlDevice::SetStreamSource(uint32_t, tObject, uint32_t, uint32_t) {
    if (mImpl->Acquire()) mImpl->ApplyPending();
}

void cGlDevice::SetIndices(tObject) {
    if (mImpl->Acquire()) mImpl->ApplyPending();
}

void cGlDevice::SetVertexShader(tObject) { LogOnce("SetVertexShader does nothing on the OpenGL device yet"); }
void cGlDevice::SetPixelShader(tObject) { LogOnce("SetPixelShader does nothing on the OpenGL device yet"); }

void cGlDevice::DrawPrimitive(uint32_t, uint32_t, uint32_t) {
    LogOnce("DrawPrimitive does nothing on the OpenGL device yet");
}

void cGlDevice::DrawIndexedPrimitive(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    LogOnce("DrawIndexedPrimitive does nothing on the OpenGL device yet");
}

void cGlDevice::BeginEvent(const char*) {}
void cGlDevice::EndEvent() {}

// ---- Read-back ----

bool cGlDevice::ReadBackBuffer(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pixels) {
    tImpl& impl = *mImpl;
    if (!pixels || !impl.Acquire()) return false;
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > impl.mWidth || y + height > impl.mHeight)
        return false;
    pixels->assign(static_cast<size_t>(width) * height, 0u);
    impl.gl.BindFramebuffer(GL_FRAMEBUFFER, impl.mFramebuffer);
    impl.gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    impl.gl.ReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
    return impl.gl.GetError() == GL_NO_ERROR;
}

bool cGlDevice::ReadTextureLevel(tObject texture, uint32_t level, std::vector<uint8_t>* bytes) {
    tImpl& impl = *mImpl;
    if (!bytes || !impl.Acquire()) return false;
    impl.ApplyPending();
    std::lock_guard<std::mutex> hold(impl.mLock);
    tImpl::tResource* resource = impl.Find(texture, tImpl::eKind::Texture);
    if (!resource || resource->mName == 0 || level >= resource->mShadow.size()) return false;
    const tTextureFormat& format = FindTextureFormat(resource->mType);
    if (format.mLayout == 0) return false;
    bytes->assign(resource->mShadow[level].size(), 0);
    impl.gl.BindTexture(GL_TEXTURE_2D, resource->mName);
    impl.gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    impl.gl.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format.mLayout, format.mType, bytes->data());
    impl.gl.BindTexture(GL_TEXTURE_2D, 0);
    return impl.gl.GetError() == GL_NO_ERROR;
}

bool cGlDevice::ReadBufferContents(tObject buffer, std::vector<uint8_t>* bytes) {
    tImpl& impl = *mImpl;
    if (!bytes || !impl.Acquire()) return false;
    impl.ApplyPending();
    std::lock_guard<std::mutex> hold(impl.mLock);
    auto found = impl.mResources.find(buffer);
    if (found == impl.mResources.end() || found->second.mName == 0) return false;
    bytes->assign(found->second.mShadow[0].size(), 0);
    impl.gl.BindBuffer(GL_COPY_READ_BUFFER, found->second.mName);
    impl.gl.GetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(bytes->size()), bytes->data());
    impl.gl.BindBuffer(GL_COPY_READ_BUFFER, 0);
    return impl.gl.GetError() == GL_NO_ERROR;
}

bool cGlDevice::PresentsToWindow() const { return mImpl->mContext->PresentsToWindow(); }
std::string cGlDevice::GetRendererName() const { return mImpl->mRenderer; }

// ---- The device choice ----

namespace {
std::atomic<eDeviceChoice> gDeviceChoice{eDeviceChoice::Automatic};
}

void SelectDevice(eDeviceChoice choice) { gDeviceChoice = choice; }
eDeviceChoice GetSelectedDevice() { return gDeviceChoice; }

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

cDevice* CreateDevice() {
    window::cWindow* gameWindow = window::GetFirstWindow();
    const bool realWindow = gameWindow && window::GetSdlWindow(gameWindow) != nullptr;
    const eDeviceChoice choice = gDeviceChoice;
    const bool wantGl = choice == eDeviceChoice::Gl || (choice == eDeviceChoice::Automatic && realWindow);
    if (wantGl) {
        tGlDeviceOptions options;
        options.mWindow = gameWindow;
        if (!gameWindow) {
            options.mWidth = 1280;
            options.mHeight = 720;
        }
        std::string reason;
        if (cGlDevice* device = cGlDevice::Create(options, &reason)) {
            std::fprintf(stderr, "Graphics device: OpenGL (%s)%s\n", device->GetRendererName().c_str(),
                         device->PresentsToWindow() ? "" : ", offscreen");
            return device;
        }
        std::fprintf(stderr, "Graphics device: OpenGL could not start (%s); using the null device\n", reason.c_str());
    }
    return new (std::nothrow) cNullDevice();
}

}  // namespace graphics
