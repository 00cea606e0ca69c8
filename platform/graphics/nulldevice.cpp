// The recording null device: a log of calls and CPU copies of resources, no display.
#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics.h"

namespace graphics {

cNullDevice::cNullDevice() = default;
cNullDevice::~cNullDevice() = default;

void cNullDevice::Log(eCall call, tObject object, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    if (mCalls.size() >= MAX_LOGGED_CALLS) {
        ++mDroppedCalls;
        return;
    }
    tCall entry;
    entry.mCall = call;
    entry.mObject = object;
    entry.mArguments[0] = a;
    entry.mArguments[1] = b;
    entry.mArguments[2] = c;
    entry.mArguments[3] = d;
    mCalls.push_back(entry);
}

tObject cNullDevice::Add(tResource resource) {
    resource.mObject = mNextObject++;
    mResources.push_back(std::move(resource));
    return mResources.back().mObject;
}

cNullDevice::tResource* cNullDevice::Find(tObject object) {
    for (tResource& resource : mResources)
        if (resource.mObject == object) return &resource;
    return nullptr;
}

const cNullDevice::tResource* cNullDevice::Find(tObject object) const {
    for (const tResource& resource : mResources)
        if (resource.mObject == object) return &resource;
    return nullptr;
}

bool cNullDevice::TakeCreationFailure() {
    if (mCreationFailures <= 0) return false;
    --mCreationFailures;
    return true;
}

int32_t cNullDevice::TestCooperativeLevel() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::TestCooperativeLevel, 0);
    if (mLost) return D3DERR_DEVICELOST;
    return mNeedsReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

int32_t cNullDevice::Reset() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::Reset, 0);
    if (mLost) return D3DERR_DEVICELOST;
    mNeedsReset = false;
    return D3D_OK;
}

int32_t cNullDevice::BeginScene() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::BeginScene, 0);
    return D3D_OK;
}

int32_t cNullDevice::EndScene() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::EndScene, 0);
    return D3D_OK;
}

int32_t cNullDevice::Present() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::Present, 0);
    return mLost ? D3DERR_DEVICELOST : D3D_OK;
}

int32_t cNullDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
    std::lock_guard<std::mutex> hold(mLock);
    uint32_t depthBits = 0;
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    Log(eCall::Clear, 0, flags, colour, depthBits, stencil);
    return D3D_OK;
}

tObject cNullDevice::CreateQuery(int32_t type) {
    std::lock_guard<std::mutex> hold(mLock);
    if (TakeCreationFailure()) {
        Log(eCall::CreateQuery, 0, static_cast<uint32_t>(type));
        return 0;
    }
    tResource query;
    query.mKind = eCall::CreateQuery;
    query.mPollsLeft = mQueryPolls;
    const tObject object = Add(std::move(query));
    Log(eCall::CreateQuery, object, static_cast<uint32_t>(type));
    return object;
}

int32_t cNullDevice::IssueQuery(tObject query, uint32_t flags) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::IssueQuery, query, flags);
    return Find(query) ? D3D_OK : D3DERR_INVALIDCALL;
}

int32_t cNullDevice::GetQueryData(tObject query, uint32_t flags) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::GetQueryData, query, flags);
    tResource* resource = Find(query);
    if (!resource) return D3DERR_INVALIDCALL;
    if (resource->mPollsLeft > 0) {
        --resource->mPollsLeft;
        return S_FALSE;
    }
    return D3D_OK;
}

tObject cNullDevice::GetRenderTarget(int32_t index) {
    std::lock_guard<std::mutex> hold(mLock);
    tResource surface;
    surface.mKind = eCall::GetRenderTarget;
    const tObject object = Add(std::move(surface));
    Log(eCall::GetRenderTarget, object, static_cast<uint32_t>(index));
    return object;
}

tObject cNullDevice::GetDepthStencilSurface() {
    std::lock_guard<std::mutex> hold(mLock);
    tResource surface;
    surface.mKind = eCall::GetDepthStencilSurface;
    const tObject object = Add(std::move(surface));
    Log(eCall::GetDepthStencilSurface, object);
    return object;
}

tObject cNullDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                   int32_t pool) {
    std::lock_guard<std::mutex> hold(mLock);
    if (TakeCreationFailure() || width == 0 || height == 0) {
        Log(eCall::CreateTexture, 0, width, height, levels, usage);
        return 0;
    }
    tResource texture;
    texture.mKind = eCall::CreateTexture;
    texture.mWidth = width;
    texture.mHeight = height;
    const uint32_t count = levels == 0 ? 1 : levels;
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t i = 0; i < count; ++i) {
        texture.mLevels.emplace_back(static_cast<size_t>(w) * h * 4u, uint8_t{0});
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    const tObject object = Add(std::move(texture));
    Log(eCall::CreateTexture, object, width, height, levels,
        static_cast<uint32_t>(format) ^ (usage << 24) ^ (static_cast<uint32_t>(pool) << 28));
    return object;
}

void* cNullDevice::LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::LockTexture, texture, level, flags);
    tResource* resource = Find(texture);
    if (!resource || resource->mKind != eCall::CreateTexture || level >= resource->mLevels.size() || resource->mLocked)
        return nullptr;
    resource->mLocked = true;
    if (pitch) *pitch = mPitch != 0 ? mPitch : static_cast<int32_t>(std::max(1u, resource->mWidth >> level) * 4u);
    return resource->mLevels[level].data();
}

int32_t cNullDevice::UnlockTexture(tObject texture, uint32_t level) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::UnlockTexture, texture, level);
    tResource* resource = Find(texture);
    if (!resource || !resource->mLocked) return D3DERR_INVALIDCALL;
    resource->mLocked = false;
    return D3D_OK;
}

tObject cNullDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) {
    std::lock_guard<std::mutex> hold(mLock);
    if (TakeCreationFailure() || bytes == 0) {
        Log(eCall::CreateVertexBuffer, 0, bytes, usage, format, static_cast<uint32_t>(pool));
        return 0;
    }
    tResource buffer;
    buffer.mKind = eCall::CreateVertexBuffer;
    buffer.mLevels.emplace_back(bytes, uint8_t{0});
    const tObject object = Add(std::move(buffer));
    Log(eCall::CreateVertexBuffer, object, bytes, usage, format, static_cast<uint32_t>(pool));
    return object;
}

tObject cNullDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) {
    std::lock_guard<std::mutex> hold(mLock);
    if (TakeCreationFailure() || bytes == 0) {
        Log(eCall::CreateIndexBuffer, 0, bytes, usage, static_cast<uint32_t>(format), static_cast<uint32_t>(pool));
        return 0;
    }
    tResource buffer;
    buffer.mKind = eCall::CreateIndexBuffer;
    buffer.mLevels.emplace_back(bytes, uint8_t{0});
    const tObject object = Add(std::move(buffer));
    Log(eCall::CreateIndexBuffer, object, bytes, usage, static_cast<uint32_t>(format), static_cast<uint32_t>(pool));
    return object;
}

void* cNullDevice::LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::LockBuffer, buffer, offset, size, flags);
    tResource* resource = Find(buffer);
    if (!resource || resource->mLocked ||
        (resource->mKind != eCall::CreateVertexBuffer && resource->mKind != eCall::CreateIndexBuffer))
        return nullptr;
    const uint64_t length = resource->mLevels[0].size();
    const uint64_t end = size == 0 ? length : static_cast<uint64_t>(offset) + size;
    if (offset >= length || end > length) return nullptr;
    resource->mLocked = true;
    return resource->mLevels[0].data() + offset;
}

int32_t cNullDevice::UnlockBuffer(tObject buffer) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::UnlockBuffer, buffer);
    tResource* resource = Find(buffer);
    if (!resource || !resource->mLocked) return D3DERR_INVALIDCALL;
    resource->mLocked = false;
    return D3D_OK;
}

void cNullDevice::Release(tObject object) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::Release, object);
    mResources.erase(std::remove_if(mResources.begin(), mResources.end(),
                                    [object](const tResource& resource) { return resource.mObject == object; }),
                     mResources.end());
}

void cNullDevice::SetTexture(uint32_t sampler, tObject texture) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::SetTexture, texture, sampler);
}

void cNullDevice::SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::SetStreamSource, buffer, stream, offset, stride);
}

void cNullDevice::SetIndices(tObject buffer) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::SetIndices, buffer);
}

void cNullDevice::SetVertexShader(tObject shader) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::SetVertexShader, shader);
}

void cNullDevice::SetPixelShader(tObject shader) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::SetPixelShader, shader);
}

void cNullDevice::DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::DrawPrimitive, 0, primitive, firstVertex, primitives);
}

// The base vertex rides in the object word: four arguments are the minimum index, vertices, first index
// and primitives; the primitive code is the high byte of the first.
void cNullDevice::DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                       uint32_t firstIndex, uint32_t primitives) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::DrawIndexedPrimitive, baseVertex, (primitive << 24) | (minIndex & 0xFFFFFFu), vertices, firstIndex,
        primitives);
}

void cNullDevice::BeginEvent(const char* name) {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::BeginEvent, 0);
    mEvents.emplace_back(name ? name : "");
    ++mEventDepth;
}

void cNullDevice::EndEvent() {
    std::lock_guard<std::mutex> hold(mLock);
    Log(eCall::EndEvent, 0);
    --mEventDepth;
}

void cNullDevice::ScriptQueryPolls(int32_t polls) {
    std::lock_guard<std::mutex> hold(mLock);
    mQueryPolls = polls;
}

void cNullDevice::ScriptLost(bool lost) {
    std::lock_guard<std::mutex> hold(mLock);
    if (mLost && !lost) mNeedsReset = true;
    mLost = lost;
}

void cNullDevice::ScriptCreationFailures(int32_t count) {
    std::lock_guard<std::mutex> hold(mLock);
    mCreationFailures = count;
}

void cNullDevice::ScriptPitch(int32_t pitch) {
    std::lock_guard<std::mutex> hold(mLock);
    mPitch = pitch;
}

std::vector<tCall> cNullDevice::TakeCalls() {
    std::lock_guard<std::mutex> hold(mLock);
    std::vector<tCall> calls;
    calls.swap(mCalls);
    mDroppedCalls = 0;
    return calls;
}

uint64_t cNullDevice::GetDroppedCallCount() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mDroppedCalls;
}

std::vector<tCall> cNullDevice::GetCalls() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mCalls;
}

int32_t cNullDevice::CountCalls(eCall call) const {
    std::lock_guard<std::mutex> hold(mLock);
    return static_cast<int32_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [call](const tCall& entry) { return entry.mCall == call; }));
}

int32_t cNullDevice::GetLiveObjectCount() const {
    std::lock_guard<std::mutex> hold(mLock);
    return static_cast<int32_t>(mResources.size());
}

bool cNullDevice::IsLive(tObject object) const {
    std::lock_guard<std::mutex> hold(mLock);
    return Find(object) != nullptr;
}

std::vector<uint8_t> cNullDevice::GetBytes(tObject object) const {
    std::lock_guard<std::mutex> hold(mLock);
    const tResource* resource = Find(object);
    if (!resource || resource->mLevels.empty()) return {};
    return resource->mLevels[0];
}

int32_t cNullDevice::GetEventDepth() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mEventDepth;
}

std::vector<std::string> cNullDevice::GetEventNames() const {
    std::lock_guard<std::mutex> hold(mLock);
    return mEvents;
}

}  // namespace graphics
