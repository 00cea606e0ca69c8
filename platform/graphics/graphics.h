// The graphics device as the render back end calls it: creation, scenes, presentation, queries,
// textures, buffers, surfaces, clears and markers. Device objects are opaque handles (0 is none) and
// results keep the device's own codes. The null device records every call with its arguments and keeps
// a CPU copy of every resource, so the back end runs and is tested without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace graphics {

// Results in the device's own numbering.
constexpr int32_t D3D_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t D3DERR_DEVICELOST = static_cast<int32_t>(0x88760868u);
constexpr int32_t D3DERR_DEVICENOTRESET = static_cast<int32_t>(0x88760869u);
constexpr int32_t D3DERR_INVALIDCALL = static_cast<int32_t>(0x8876086Cu);
constexpr int32_t D3DERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x8876017Cu);

constexpr int32_t D3DQUERYTYPE_EVENT = 8;
constexpr uint32_t D3DISSUE_END = 1u << 0;
constexpr uint32_t D3DGETDATA_FLUSH = 1u << 0;

constexpr uint32_t D3DCLEAR_TARGET = 1u << 0;
constexpr uint32_t D3DCLEAR_ZBUFFER = 1u << 1;
constexpr uint32_t D3DCLEAR_STENCIL = 1u << 2;

constexpr uint32_t D3DLOCK_READONLY = 0x10u;
constexpr uint32_t D3DLOCK_DISCARD = 0x2000u;
constexpr uint32_t D3DLOCK_NOOVERWRITE = 0x1000u;

using tObject = uint32_t;

enum class eCall : uint8_t {
    BeginScene,
    EndScene,
    Present,
    TestCooperativeLevel,
    Reset,
    CreateQuery,
    IssueQuery,
    GetQueryData,
    ReleaseQuery,
    GetRenderTarget,
    GetDepthStencilSurface,
    ReleaseSurface,
    CreateTexture,
    LockTexture,
    UnlockTexture,
    CreateVertexBuffer,
    CreateIndexBuffer,
    LockBuffer,
    UnlockBuffer,
    Release,
    Clear,
    BeginEvent,
    EndEvent,
    SetTexture,
    SetStreamSource,
    SetIndices,
    SetVertexShader,
    SetPixelShader,
    DrawPrimitive,
    DrawIndexedPrimitive,
};

// One recorded call: the object it names and up to four arguments as given.
struct tCall {
    eCall mCall = eCall::BeginScene;
    tObject mObject = 0;
    uint32_t mArguments[4] = {};
};

class cDevice {
public:
    virtual ~cDevice() = default;

    virtual int32_t TestCooperativeLevel() = 0;
    virtual int32_t Reset() = 0;
    virtual int32_t BeginScene() = 0;
    virtual int32_t EndScene() = 0;
    virtual int32_t Present() = 0;
    virtual int32_t Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) = 0;

    virtual tObject CreateQuery(int32_t type) = 0;
    virtual int32_t IssueQuery(tObject query, uint32_t flags) = 0;
    // S_FALSE while the work before the query is still under way.
    virtual int32_t GetQueryData(tObject query, uint32_t flags) = 0;

    // Render target 0 and the depth surface as they are now; each returned surface is released once.
    virtual tObject GetRenderTarget(int32_t index) = 0;
    virtual tObject GetDepthStencilSurface() = 0;

    // Textures: a level's lock gives its bytes and pitch; 0 when refused.
    virtual tObject CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                  int32_t pool) = 0;
    virtual void* LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) = 0;
    virtual int32_t UnlockTexture(tObject texture, uint32_t level) = 0;

    virtual tObject CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) = 0;
    virtual tObject CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) = 0;
    // A ranged lock; a size of 0 locks from the offset to the end. Null when refused or out of range.
    virtual void* LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) = 0;
    virtual int32_t UnlockBuffer(tObject buffer) = 0;

    // Releases any object: queries, surfaces, textures and buffers.
    virtual void Release(tObject object) = 0;

    virtual void SetTexture(uint32_t sampler, tObject texture) = 0;
    virtual void SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) = 0;
    virtual void SetIndices(tObject buffer) = 0;
    virtual void SetVertexShader(tObject shader) = 0;
    virtual void SetPixelShader(tObject shader) = 0;

    // Primitive codes: 0 points, 1 lines, 2 line strip, 3 triangles, 4 strip, 5 fan.
    virtual void DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) = 0;
    virtual void DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                      uint32_t firstIndex, uint32_t primitives) = 0;

    // Named events around groups of calls, as frame debuggers show them.
    virtual void BeginEvent(const char* name) = 0;
    virtual void EndEvent() = 0;
};

// The recording device. Every call is logged in order; failures, the number of polls before a query
// is done and device loss are scripted by the tests.
class cNullDevice final : public cDevice {
public:
    cNullDevice();
    ~cNullDevice() override;

    int32_t TestCooperativeLevel() override;
    int32_t Reset() override;
    int32_t BeginScene() override;
    int32_t EndScene() override;
    int32_t Present() override;
    int32_t Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override;
    tObject CreateQuery(int32_t type) override;
    int32_t IssueQuery(tObject query, uint32_t flags) override;
    int32_t GetQueryData(tObject query, uint32_t flags) override;
    tObject GetRenderTarget(int32_t index) override;
    tObject GetDepthStencilSurface() override;
    tObject CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                          int32_t pool) override;
    void* LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) override;
    int32_t UnlockTexture(tObject texture, uint32_t level) override;
    tObject CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) override;
    tObject CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) override;
    void* LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) override;
    int32_t UnlockBuffer(tObject buffer) override;
    void Release(tObject object) override;
    void SetTexture(uint32_t sampler, tObject texture) override;
    void SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) override;
    void SetIndices(tObject buffer) override;
    void SetVertexShader(tObject shader) override;
    void SetPixelShader(tObject shader) override;
    void DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) override;
    void DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                              uint32_t firstIndex, uint32_t primitives) override;
    void BeginEvent(const char* name) override;
    void EndEvent() override;

    // ---- Scripting ----
    void ScriptQueryPolls(int32_t polls);        // GetQueryData answers S_FALSE that many times first
    void ScriptLost(bool lost);                  // TestCooperativeLevel answers DEVICELOST, then NOTRESET
    void ScriptCreationFailures(int32_t count);  // the next creations fail
    void ScriptPitch(int32_t pitch);             // the pitch texture locks report (0: width x 4)

    // ---- What was recorded ----
    // The log keeps the first MAX_LOGGED_CALLS calls since it was last taken and counts the rest, so a
    // device that runs for ever (the headless game) or a huge draw stays within its memory.
    static constexpr size_t MAX_LOGGED_CALLS = size_t{1} << 18;
    uint64_t GetDroppedCallCount() const;
    std::vector<tCall> TakeCalls();  // returns the log and clears it
    std::vector<tCall> GetCalls() const;
    int32_t CountCalls(eCall call) const;
    int32_t GetLiveObjectCount() const;
    bool IsLive(tObject object) const;
    std::vector<uint8_t> GetBytes(tObject object) const;  // the CPU copy of a texture's level 0 or a buffer
    int32_t GetEventDepth() const;                        // open named events
    std::vector<std::string> GetEventNames() const;

private:
    struct tResource {
        tObject mObject = 0;
        eCall mKind = eCall::CreateQuery;
        uint32_t mWidth = 0;
        uint32_t mHeight = 0;
        int32_t mPollsLeft = 0;
        bool mLocked = false;
        std::vector<std::vector<uint8_t>> mLevels;
    };
    void Log(eCall call, tObject object, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0, uint32_t d = 0);
    tObject Add(tResource resource);
    tResource* Find(tObject object);
    const tResource* Find(tObject object) const;
    bool TakeCreationFailure();

    mutable std::mutex mLock;
    std::vector<tCall> mCalls;
    uint64_t mDroppedCalls = 0;
    std::vector<tResource> mResources;
    std::vector<std::string> mEvents;
    tObject mNextObject = 1;
    int32_t mEventDepth = 0;
    int32_t mQueryPolls = 0;
    int32_t mCreationFailures = 0;
    int32_t mPitch = 0;
    bool mLost = false;
    bool mNeedsReset = false;
};

}  // namespace graphics
