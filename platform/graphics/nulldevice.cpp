// The recording null device and its interface: a log of calls, CPU copies of resources and the
// device's state, scripted answers, no display.
#include <algorithm>
#include <cstring>

#include "platform/graphics/graphics.h"
#include "platform/graphics/shaderprogram.h"

namespace graphics {

namespace {

// The bits are copied rather than the value converted, so a float fits a log word exactly: 1.0f is
// logged as 0x3F800000. memcpy avoids reading a float through an integer pointer, which the
// language leaves undefined.
uint32_t FloatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// D3DXFilterTexture uses this as its gate. BoxFilter averages four separate bytes per texel, so a
// format with packed or compressed texels must not be let through here.
bool IsFourByteColour(int32_t format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8B8G8R8;
}

// A 2x2 box filter of one 8-bit-channel level into the next.
void BoxFilter(const std::vector<uint8_t>& source, uint32_t width, uint32_t height, std::vector<uint8_t>& target) {
    // Halving stops at one texel, so 8x1 becomes 4x1 and the chain can go on until both sides are
    // 1. The caller supplies a source of width * height * 4 bytes, sides of at least 1 and a
    // target already sized for the halved level.
    const uint32_t targetWidth = std::max(1u, width / 2);
    const uint32_t targetHeight = std::max(1u, height / 2);
    for (uint32_t y = 0; y < targetHeight; ++y) {
        for (uint32_t x = 0; x < targetWidth; ++x) {
            for (uint32_t channel = 0; channel < 4; ++channel) {
                uint32_t sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy) {
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        // The clamp matters when a side is 1: both taps then read column 0, so the
                        // texel is counted twice and the divisor stays 4. With an odd width such
                        // as 5 the target has 2 columns, fed by source columns 0 to 3.
                        const uint32_t sx = std::min(width - 1, x * 2 + dx);
                        const uint32_t sy = std::min(height - 1, y * 2 + dy);
                        sum += source[(static_cast<size_t>(sy) * width + sx) * 4 + channel];
                    }
                }
                // Adding 2 before the division rounds to nearest: samples 10, 11, 12 and 14 sum to
                // 47, and 49 / 4 gives 12 where plain truncation would give 11.
                target[(static_cast<size_t>(y) * targetWidth + x) * 4 + channel] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

// Maps the sparse transform state numbers to rows of mTransforms. SetTransform and GetTransform
// share it, so a state added here also needs a row in that table; -1 means the matrix is not kept.
int32_t TransformSlot(uint32_t state) {
    switch (state) {
        case D3DTS_VIEW: return 0;
        case D3DTS_PROJECTION: return 1;
        case D3DTS_TEXTURE0: return 2;
        case D3DTS_WORLD: return 3;
        default: return -1;
    }
}

template <typename T>
void StoreRegisters(T (*table)[4], uint32_t capacity, uint32_t first, const T* values, uint32_t registers) {
    // A null pointer leaves the table as it was; the callers have logged the call by then.
    if (!values) return;
    // Registers past the end are dropped and the ones before it are still written: 4 registers
    // from 14 into a table of 16 fill 14 and 15 from the first eight values.
    for (uint32_t i = 0; i < registers && first + i < capacity; ++i)
        for (uint32_t c = 0; c < 4; ++c) table[first + i][c] = values[i * 4 + c];
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// cNullDevice

cNullDevice::cNullDevice() : cNullDevice(tNullScript{}) {}

// The state tables start out as a fresh device would report them, so code that skips a state
// change when the value already matches behaves as it would on a real device.
cNullDevice::cNullDevice(const tNullScript& script) : mScript(script) {
    // The device's documented defaults for the states the back end compares against.
    for (uint32_t state = 0; state < MAX_RENDER_STATES; ++state) mRenderStates[state] = GetDefaultRenderState(state);
    for (auto& sampler : mSamplerStates)
        for (uint32_t state = 0; state < MAX_SAMPLER_STATES; ++state) sampler[state] = GetDefaultSamplerState(state);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this turns the transforms into
    // identity matrices.
    for (auto& matrix : mTransforms)
        for (int i = 0; i < 4; ++i) matrix[i * 5] = 1.0f;
}

cNullDevice::~cNullDevice() = default;

// Appends one call to the log. It takes no lock itself: the public method calling it must already
// hold mLock, as with the other private helpers that touch shared state.
void cNullDevice::Log(eCall call, tObject object, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // The log stops growing at the limit, so the earliest calls are the ones kept. The later ones
    // are merely counted, and TakeCalls makes room again and restarts that count.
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

// Handles come from a counter and are not handed out again after a release, so a stale handle
// finds nothing instead of somebody else's resource. AddBuffer draws from the same counter when it
// reuses an entry.
tObject cNullDevice::Add(tResource resource) {
    const tObject object = mNextObject++;
    resource.mObject = object;
    mResources.emplace(object, std::move(resource));
    return object;
}

// Every call looks its object up, so the lookup is by key; entries keep their place while others come and go.
cNullDevice::tResource* cNullDevice::Find(tObject object) {
    // The search and its cache live in the const overload; the cast merely gives back the write
    // access that this non-const object already has.
    return const_cast<tResource*>(static_cast<const cNullDevice*>(this)->Find(object));
}

// Remembers the last hit, since calls tend to come in runs on one object. The remembered pair
// changes even in a const call, so readers need mLock too. Misses are not remembered, and Release
// must clear the pair when its object goes.
const cNullDevice::tResource* cNullDevice::Find(tObject object) const {
    // Handle 0 means no object, and it is excluded here because Release resets mFoundObject to 0
    // together with a null mFound.
    if (object != 0 && object == mFoundObject) return mFound;
    auto found = mResources.find(object);
    if (found == mResources.end()) return nullptr;
    mFoundObject = object;
    mFound = const_cast<tResource*>(&found->second);
    return mFound;
}

size_t cNullDevice::LevelByteCount(const tResource& resource, size_t index) {
    // Cube levels are stored face after face, so the remainder recovers the level: with 3 levels,
    // face 2 level 1 sits at index 7, and 7 % 3 is 1. The floor of 1 avoids a division by zero for
    // a resource without a level count.
    const uint32_t level = static_cast<uint32_t>(index % std::max(resource.mLevelCount, 1u));
    return GetLockLevelBytes(resource.mFormat, GetLevelSize(resource.mWidth, level),
                             GetLevelSize(resource.mHeight, level));
}

// Most levels are written once by their loader or never looked at: zero-filling whole chains when they
// were made was a large part of start-up.
std::vector<uint8_t>& cNullDevice::LevelStorage(tResource& resource, size_t index) {
    // An empty vector stands for a texture level nobody has touched yet. Anything that needs a
    // pointer to a level's bytes has to come through here first, so that the zeroes exist before
    // they are read or written.
    std::vector<uint8_t>& stored = resource.mLevels[index];
    if (stored.empty() && IsTexture(resource.mKind)) stored.assign(LevelByteCount(resource, index), uint8_t{0});
    return stored;
}

// The read-only counterpart of LevelStorage: an untouched texture level is reported as zeroes of
// the right size without storing them in the resource, so inspecting a texture does not change it.
std::vector<uint8_t> cNullDevice::LevelCopy(const tResource& resource, size_t index) {
    const std::vector<uint8_t>& stored = resource.mLevels[index];
    if (stored.empty() && IsTexture(resource.mKind)) return std::vector<uint8_t>(LevelByteCount(resource, index));
    return stored;
}

// Uses up one scripted failure per call, so where a creator calls it decides what counts.
// CreateTexture, CreateSurface and AddBuffer ask before they look at sizes, while MakeShader and
// CreateVertexDeclaration ask after the input has passed their checks.
bool cNullDevice::TakeCreationFailure() {
    if (mCreationFailures <= 0) return false;
    --mCreationFailures;
    return true;
}

// ---- Loss, reset and presentation ----

int32_t cNullDevice::TestCooperativeLevel() {
    tDeviceHold hold(mLock);
    Log(eCall::TestCooperativeLevel, 0);
    // Scripted answers are used up first, in order, and leave the device's own state alone. Once
    // the list is empty the answer follows mLost and then mNeedsReset, so a lost device reports
    // the loss before the need for a reset.
    if (!mCooperativeLevels.empty()) {
        const int32_t result = mCooperativeLevels.front();
        mCooperativeLevels.erase(mCooperativeLevels.begin());
        return result;
    }
    if (mLost) return D3DERR_DEVICELOST;
    return mNeedsReset ? D3DERR_DEVICENOTRESET : D3D_OK;
}

int32_t cNullDevice::Reset(tPresentParameters& parameters) {
    tDeviceHold hold(mLock);
    Log(eCall::Reset, 0, parameters.mBackBufferWidth, parameters.mBackBufferHeight, parameters.mWindowed ? 1u : 0u,
        parameters.mPresentationInterval);
    // The parameters are recorded before the defaults below are filled in, so GetResets shows what
    // the caller asked for, zeroes included.
    mResets.push_back(parameters);
    // A scripted result takes the place of the mLost check, so a scripted D3D_OK goes through even
    // while the device is marked lost. A scripted failure leaves the device needing a reset and
    // the caller's parameters unchanged.
    if (!mResetResults.empty()) {
        const int32_t result = mResetResults.front();
        mResetResults.erase(mResetResults.begin());
        if (result != D3D_OK) {
            mNeedsReset = true;
            return result;
        }
    } else if (mLost) {
        return D3DERR_DEVICELOST;
    }
    // Zero sizes and an unknown format mean that the device chooses, and the choice is written
    // back to the caller: a width of 0 with a desktop width of 1920 comes back as 1920.
    // cNullInterface::CreateDevice fills in the same fields in the same way.
    if (parameters.mBackBufferWidth == 0) parameters.mBackBufferWidth = mScript.mDesktopMode.mWidth;
    if (parameters.mBackBufferHeight == 0) parameters.mBackBufferHeight = mScript.mDesktopMode.mHeight;
    if (parameters.mBackBufferFormat == D3DFMT_UNKNOWN) parameters.mBackBufferFormat = D3DFMT_X8R8G8B8;
    // A successful reset ends the D3DERR_DEVICENOTRESET answers. It does not touch mLost, which is
    // ScriptLost's to change.
    mNeedsReset = false;
    return D3D_OK;
}

int32_t cNullDevice::BeginScene() {
    tDeviceHold hold(mLock);
    Log(eCall::BeginScene, 0);
    return D3D_OK;
}

int32_t cNullDevice::EndScene() {
    tDeviceHold hold(mLock);
    Log(eCall::EndScene, 0);
    return D3D_OK;
}

int32_t cNullDevice::Present(const tRect* source, const tRect* destination) {
    tDeviceHold hold(mLock);
    // The log entry merely says which rectangles were given; their contents go to mPresents,
    // because eight coordinates do not fit in four arguments.
    Log(eCall::Present, 0, source ? 1u : 0u, destination ? 1u : 0u);
    tPresentRects rects;
    rects.mHasSource = source != nullptr;
    rects.mHasDestination = destination != nullptr;
    if (source) rects.mSource = *source;
    if (destination) rects.mDestination = *destination;
    // A present on a lost device is recorded like any other, and the loss shows in the result
    // alone.
    if (mPresents.size() < MAX_LOGGED_CALLS) mPresents.push_back(rects);
    return mLost ? D3DERR_DEVICELOST : D3D_OK;
}

int32_t cNullDevice::Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) {
    tDeviceHold hold(mLock);
    // The depth is logged as its bit pattern, so 1.0f shows up as 0x3F800000 and not as 1.
    Log(eCall::Clear, 0, flags, colour, FloatBits(depth), stencil);
    return D3D_OK;
}

int32_t cNullDevice::GetDeviceCaps(tCaps& caps) {
    tDeviceHold hold(mLock);
    Log(eCall::GetDeviceCaps, 0);
    caps = mScript.mCaps;
    return D3D_OK;
}

uint32_t cNullDevice::GetAvailableTextureMem() {
    tDeviceHold hold(mLock);
    Log(eCall::GetAvailableTextureMem, 0);
    return mScript.mAvailableTextureMem;
}

int32_t cNullDevice::EvictManagedResources() {
    tDeviceHold hold(mLock);
    Log(eCall::EvictManagedResources, 0);
    ++mEvictions;
    return D3D_OK;
}

// ---- Queries ----

tObject cNullDevice::CreateQuery(int32_t type) {
    tDeviceHold hold(mLock);
    // A refused creation is still logged, with object 0, so a count of creation calls covers
    // failed attempts as well.
    if (TakeCreationFailure()) {
        Log(eCall::CreateQuery, 0, static_cast<uint32_t>(type));
        return 0;
    }
    tResource query;
    query.mKind = eKind::Query;
    query.mQueryType = type;
    // The poll count is copied into the query here and again on each valid issue. A later
    // ScriptQueryPolls therefore does not alter a wait already in progress.
    query.mPollsLeft = mQueryPolls;
    const tObject object = Add(std::move(query));
    Log(eCall::CreateQuery, object, static_cast<uint32_t>(type));
    return object;
}

int32_t cNullDevice::IssueQuery(tObject query, uint32_t flags) {
    tDeviceHold hold(mLock);
    Log(eCall::IssueQuery, query, flags);
    tResource* resource = Find(query);
    if (!resource || resource->mKind != eKind::Query) return D3DERR_INVALIDCALL;
    // Time is simulated: the clock moves forward when a timestamp query is ended, and at no other
    // point. With a step of 100, two timestamps ended one after the other differ by 100, which
    // makes measured durations repeatable.
    if ((flags & D3DISSUE_END) && resource->mQueryType == D3DQUERYTYPE_TIMESTAMP) {
        mClock += mScript.mTimestampStep;
        resource->mQueryValue = mClock;
    }
    // Any valid issue restarts the wait, a begin as well as an end.
    resource->mPollsLeft = mQueryPolls;
    return D3D_OK;
}

int32_t cNullDevice::GetQueryData(tObject query, void* data, uint32_t size, uint32_t flags) {
    tDeviceHold hold(mLock);
    Log(eCall::GetQueryData, query, flags, size);
    tResource* resource = Find(query);
    if (!resource || resource->mKind != eKind::Query) return D3DERR_INVALIDCALL;
    // Plays the part of a GPU still at work: with 2 polls scripted, the first two reads return
    // S_FALSE and the third returns the result. The polls are counted even when the caller passes
    // no buffer.
    if (resource->mPollsLeft > 0) {
        --resource->mPollsLeft;
        return S_FALSE;
    }
    // With no buffer the caller is just asking whether the query has finished, and at this point
    // it has.
    if (!data || size == 0) return D3D_OK;
    uint64_t value = 0;
    uint32_t valueBytes = 4;
    switch (resource->mQueryType) {
        case D3DQUERYTYPE_EVENT: value = 1; break;  // the work is done
        case D3DQUERYTYPE_TIMESTAMPDISJOINT: value = 0; break;
        case D3DQUERYTYPE_TIMESTAMP:
            value = resource->mQueryValue;
            valueBytes = 8;
            break;
        case D3DQUERYTYPE_TIMESTAMPFREQ:
            value = mScript.mTimestampFrequency;
            valueBytes = 8;
            break;
        // Other query types answer with a four-byte zero, so an occlusion query reports no visible
        // pixels.
        default: break;
    }
    // A buffer that is too small is refused before anything is written: 4 bytes are enough for an
    // event but not for a timestamp, which needs 8.
    if (size < valueBytes) return D3DERR_INVALIDCALL;
    if (valueBytes == 8) {
        std::memcpy(data, &value, 8);
    } else {
        // Narrowing to 32 bits first makes the copy take the low half of the value whatever the
        // byte order.
        const uint32_t word = static_cast<uint32_t>(value);
        std::memcpy(data, &word, 4);
    }
    return D3D_OK;
}

// ---- Surfaces and targets ----

tObject cNullDevice::MakeSurface(tObject parent, uint32_t index, uint32_t width, uint32_t height, int32_t format,
                                 uint32_t usage, int32_t multiSample) {
    // Makes both stand-alone surfaces and views of a texture level. A view has a parent and the
    // index of its level there, and the parent is kept as a handle, so the view does not keep its
    // texture alive.
    tResource surface;
    surface.mKind = eKind::Surface;
    surface.mParent = parent;
    surface.mParentIndex = index;
    surface.mWidth = width;
    surface.mHeight = height;
    surface.mFormat = format;
    surface.mUsage = usage;
    surface.mMultiSample = multiSample;
    surface.mLevelCount = 1;
    // A view gets no bytes of its own, because its pixels are the parent's level. A stand-alone
    // surface is filled with zeroes at once, as LevelStorage fills in late for textures alone.
    if (parent == 0) surface.mLevels.emplace_back(GetLockLevelBytes(format, width, height), uint8_t{0});
    return Add(std::move(surface));
}

// Creates the back buffer or depth surface on first use and then gives out the same handle,
// counting one reference per call. The caller releases it as usual; Release lowers the count and
// leaves the surface in place for the next request.
tObject cNullDevice::HandOutKeptSurface(tKeptSurface& kept, int32_t format, uint32_t usage) {
    if (kept.mObject == 0 || Find(kept.mObject) == nullptr) {
        kept.mObject = MakeSurface(0, 0, mScript.mDesktopMode.mWidth, mScript.mDesktopMode.mHeight, format, usage,
                                   D3DMULTISAMPLE_NONE);
        kept.mReferences = 0;
    }
    ++kept.mReferences;
    return kept.mObject;
}

// The test for 0 comes first because a kept surface that has not been created yet may hold 0 as
// well, and releasing handle 0 must not match it.
cNullDevice::tKeptSurface* cNullDevice::FindKeptSurface(tObject object) {
    if (object == 0) return nullptr;
    if (object == mBackBuffer.mObject) return &mBackBuffer;
    if (object == mDepthSurface.mObject) return &mDepthSurface;
    return nullptr;
}

// True for a device surface that exists but that no caller holds at the moment. IsLive and
// GetLiveObjectCount use it so that such a surface does not look like a leak.
bool cNullDevice::IsReleasedKeptSurface(tObject object) const {
    return object != 0 && ((object == mBackBuffer.mObject && mBackBuffer.mReferences == 0) ||
                           (object == mDepthSurface.mObject && mDepthSurface.mReferences == 0));
}

tObject cNullDevice::GetRenderTarget(int32_t index) {
    tDeviceHold hold(mLock);
    // Index 0 repeats the kept back buffer, while any other index makes a new desktop-sized
    // surface on each call. The log entry follows the creation so that it can carry the handle.
    const tObject object = index == 0 ? HandOutKeptSurface(mBackBuffer, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET)
                                      : MakeSurface(0, 0, mScript.mDesktopMode.mWidth, mScript.mDesktopMode.mHeight,
                                                    D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DMULTISAMPLE_NONE);
    Log(eCall::GetRenderTarget, object, static_cast<uint32_t>(index));
    return object;
}

tObject cNullDevice::GetDepthStencilSurface() {
    tDeviceHold hold(mLock);
    const tObject object = HandOutKeptSurface(mDepthSurface, D3DFMT_D24S8, D3DUSAGE_DEPTHSTENCIL);
    Log(eCall::GetDepthStencilSurface, object);
    return object;
}

tObject cNullDevice::CreateRenderTargetSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                               uint32_t, bool) {
    // No lock is taken here because CreateSurface takes it. The two arguments without names,
    // quality and the lockable or discard flag in Direct3D 9, are accepted and not recorded.
    return CreateSurface(eCall::CreateRenderTargetSurface, D3DUSAGE_RENDERTARGET, width, height, format, multiSample);
}

tObject cNullDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, int32_t format, int32_t multiSample,
                                               uint32_t, bool) {
    return CreateSurface(eCall::CreateDepthStencilSurface, D3DUSAGE_DEPTHSTENCIL, width, height, format, multiSample);
}

tObject cNullDevice::CreateSurface(eCall call, uint32_t usage, uint32_t width, uint32_t height, int32_t format,
                                   int32_t multiSample) {
    tDeviceHold hold(mLock);
    tObject object = 0;
    // The scripted failure is tested first, so a request with a zero size uses one up as well.
    if (!TakeCreationFailure() && width != 0 && height != 0)
        object = MakeSurface(0, 0, width, height, format, usage, multiSample);
    Log(call, object, width, height, static_cast<uint32_t>(format), static_cast<uint32_t>(multiSample));
    return object;
}

tObject cNullDevice::GetSurfaceLevel(tObject texture, uint32_t level) {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(texture);
    tObject object = 0;
    if (resource && resource->mKind == eKind::Texture && level < resource->mLevelCount) {
        // Each call makes a new surface object, which counts as live until it is released. The
        // parent's format, usage and sample type are copied into it, so GetLevelDesc can answer
        // from the surface alone.
        object =
            MakeSurface(texture, level, GetLevelSize(resource->mWidth, level), GetLevelSize(resource->mHeight, level),
                        resource->mFormat, resource->mUsage, resource->mMultiSample);
    }
    Log(eCall::GetSurfaceLevel, object, texture, level);
    return object;
}

tObject cNullDevice::GetCubeMapSurface(tObject cube, uint32_t face, uint32_t level) {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(cube);
    tObject object = 0;
    if (resource && resource->mKind == eKind::CubeTexture && face < NUM_CUBE_FACES && level < resource->mLevelCount) {
        // The index runs face by face, as MakeTexture lays the levels out: with 4 levels, face 1
        // level 2 is index 6. Cube faces are square, so the width serves for both sides.
        object = MakeSurface(cube, face * resource->mLevelCount + level, GetLevelSize(resource->mWidth, level),
                             GetLevelSize(resource->mWidth, level), resource->mFormat, resource->mUsage,
                             D3DMULTISAMPLE_NONE);
    }
    Log(eCall::GetCubeMapSurface, object, cube, face, level);
    return object;
}

int32_t cNullDevice::GetLevelDesc(tObject object, uint32_t level, tSurfaceDesc& desc) {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(object);
    // An unknown handle leaves desc untouched. Past this point desc is overwritten, even when the
    // level or the kind of object then makes the call fail.
    if (!resource) return D3DERR_INVALIDCALL;
    desc = tSurfaceDesc{};
    desc.mFormat = resource->mFormat;
    desc.mUsage = resource->mUsage;
    desc.mPool = resource->mPool;
    desc.mMultiSampleType = resource->mMultiSample;
    switch (resource->mKind) {
        // A surface already has the size of its own level, so the level argument is not looked at.
        case eKind::Surface:
            desc.mType = D3DRTYPE_SURFACE;
            desc.mWidth = resource->mWidth;
            desc.mHeight = resource->mHeight;
            return D3D_OK;
        case eKind::Texture:
        case eKind::CubeTexture:
            if (level >= resource->mLevelCount) return D3DERR_INVALIDCALL;
            desc.mType = D3DRTYPE_SURFACE;
            desc.mWidth = GetLevelSize(resource->mWidth, level);
            desc.mHeight = GetLevelSize(resource->mHeight, level);
            return D3D_OK;
        default: return D3DERR_INVALIDCALL;
    }
}

uint32_t cNullDevice::GetLevelCount(tObject texture) {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(texture);
    if (!resource || (resource->mKind != eKind::Texture && resource->mKind != eKind::CubeTexture)) return 0;
    return resource->mLevelCount;
}

int32_t cNullDevice::SetRenderTarget(uint32_t index, tObject surface) {
    tDeviceHold hold(mLock);
    Log(eCall::SetRenderTarget, surface, index);
    // Target 0 has to have a surface, while targets 1 to 3 may be unbound with 0. A rejected call
    // is logged but leaves the binding as it was.
    if (index >= 4 || (index == 0 && surface == 0)) return D3DERR_INVALIDCALL;
    if (surface != 0 && !Find(surface)) return D3DERR_INVALIDCALL;
    mRenderTargets[index] = surface;
    return D3D_OK;
}

int32_t cNullDevice::SetDepthStencilSurface(tObject surface) {
    tDeviceHold hold(mLock);
    Log(eCall::SetDepthStencilSurface, surface);
    // Handle 0 is accepted and means drawing without a depth buffer.
    if (surface != 0 && !Find(surface)) return D3DERR_INVALIDCALL;
    mDepthStencil = surface;
    return D3D_OK;
}

// Whole surfaces of one size and format are copied, so tests see the bytes arrive; anything else is
// only recorded.
int32_t cNullDevice::StretchRect(tObject source, const tRect* sourceRect, tObject destination,
                                 const tRect* destinationRect, uint32_t filter) {
    tDeviceHold hold(mLock);
    // The last argument packs which rectangles were given: 1 for the source, 2 for the
    // destination, 3 for both.
    Log(eCall::StretchRect, source, destination, filter, (sourceRect ? 1u : 0u) | (destinationRect ? 2u : 0u));
    tResource* from = Find(source);
    tResource* to = Find(destination);
    if (!from || !to || from->mKind != eKind::Surface || to->mKind != eKind::Surface) return D3DERR_INVALIDCALL;
    // Finds where a surface's pixels are really kept: in the surface itself, or in the level of
    // the texture it is a view of. A view whose texture has been released has no bytes left, which
    // makes the call fail.
    auto bytesOf = [this](tResource* surface) -> std::vector<uint8_t>* {
        if (surface->mParent == 0) return &surface->mLevels[0];
        tResource* parent = Find(surface->mParent);
        if (!parent || surface->mParentIndex >= parent->mLevels.size()) return nullptr;
        return &LevelStorage(*parent, surface->mParentIndex);
    };
    std::vector<uint8_t>* fromBytes = bytesOf(from);
    std::vector<uint8_t>* toBytes = bytesOf(to);
    if (!fromBytes || !toBytes) return D3DERR_INVALIDCALL;
    // The byte counts are compared as well as size and format, so the destination vector keeps its
    // length. That length must not change, because locks and level copies count on it.
    if (!sourceRect && !destinationRect && from->mWidth == to->mWidth && from->mHeight == to->mHeight &&
        from->mFormat == to->mFormat && fromBytes->size() == toBytes->size())
        *toBytes = *fromBytes;
    return D3D_OK;
}

int32_t cNullDevice::SetViewport(const tViewport& viewport) {
    tDeviceHold hold(mLock);
    Log(eCall::SetViewport, 0, viewport.mX, viewport.mY, viewport.mWidth, viewport.mHeight);
    mViewport = viewport;
    return D3D_OK;
}

int32_t cNullDevice::SetScissorRect(const tRect& rect) {
    tDeviceHold hold(mLock);
    Log(eCall::SetScissorRect, 0, static_cast<uint32_t>(rect.mLeft), static_cast<uint32_t>(rect.mTop),
        static_cast<uint32_t>(rect.mRight), static_cast<uint32_t>(rect.mBottom));
    // The rectangle goes to the log alone; unlike the viewport, there is no current value to read
    // back.
    return D3D_OK;
}

// ---- Textures ----

tObject cNullDevice::MakeTexture(eKind kind, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                 int32_t format, int32_t pool) {
    // As on the GL device: palette textures are refused, so their creators take the failure path.
    if (format == D3DFMT_P8) return 0;
    tResource texture;
    texture.mKind = kind;
    texture.mWidth = width;
    texture.mHeight = height;
    texture.mFormat = format;
    texture.mUsage = usage;
    texture.mPool = pool;
    const uint32_t chain = GetFullChainLevels(width, height);
    // Zero levels asks for the full chain, and a request beyond it is cut down: 20 levels on a
    // texture whose chain has 9 gives 9.
    texture.mLevelCount = levels == 0 ? chain : std::min(levels, chain);
    const uint32_t faces = kind == eKind::CubeTexture ? NUM_CUBE_FACES : 1;
    // Makes one empty vector per face and level, without pixels. LevelStorage relies on that
    // emptiness to tell that a level still needs its zeroes.
    texture.mLevels.resize(static_cast<size_t>(faces) * texture.mLevelCount);
    return Add(std::move(texture));
}

tObject cNullDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                   int32_t pool) {
    tDeviceHold hold(mLock);
    tObject object = 0;
    if (!TakeCreationFailure() && width != 0 && height != 0)
        object = MakeTexture(eKind::Texture, width, height, levels, usage, format, pool);
    // Usage and pool share the last word with the format. With no usage, format 21 and pool 1 are
    // logged as 0x10000015; usage bits above the low eight fall off the top.
    Log(eCall::CreateTexture, object, width, height, levels,
        static_cast<uint32_t>(format) ^ (usage << 24) ^ (static_cast<uint32_t>(pool) << 28));
    return object;
}

// A scripted pitch other than the level's row locks a copy of the level with its rows that far apart,
// so a writer that steps by the row size instead of the pitch leaves its rows in the wrong place.
void* cNullDevice::LockLevel(tResource* resource, uint32_t index, uint32_t level, int32_t* pitch) {
    // One level per resource can be locked at a time, since mLockedLevel holds a single index and
    // mLockCopy a single copy. A second lock returns null until the first is undone.
    if (index >= resource->mLevels.size() || resource->mLockedLevel >= 0) return nullptr;
    resource->mLockedLevel = static_cast<int32_t>(index);
    const uint32_t rowBytes = GetLockRowBytes(resource->mFormat, GetLevelSize(resource->mWidth, level));
    const uint32_t given = mPitch > 0 ? static_cast<uint32_t>(mPitch) : rowBytes;
    *pitch = static_cast<int32_t>(given);
    // This call has to come before the direct return below: it creates the zeroes of an untouched
    // level, and without it data() would point at no storage.
    const std::vector<uint8_t>& stored = LevelStorage(*resource, index);
    if (given == rowBytes) return resource->mLevels[index].data();
    // Rows are counted from the byte total and not from the height, so a format that stores
    // several texel lines in one row still gets the right number.
    const size_t rows = stored.size() / rowBytes;
    // The spacing does not drop below the row size, so rows in the copy cannot overlap. With
    // 16-byte rows, 4 of them and a pitch of 32, the copy takes 128 bytes and row 1 starts at byte
    // 32.
    const size_t step = std::max(given, rowBytes);
    // The pitch is kept with the resource because ScriptPitch may change mPitch before the unlock,
    // and the copy must be read back with the spacing it was written with.
    resource->mLockPitch = given;
    resource->mLockCopy.assign(step * rows, uint8_t{0});
    for (size_t row = 0; row < rows; ++row)
        std::memcpy(resource->mLockCopy.data() + row * step, stored.data() + row * rowBytes, rowBytes);
    return resource->mLockCopy.data();
}

void cNullDevice::UnlockLevel(tResource* resource) {
    // The index is read before the lock mark is cleared, as it tells where the copied rows have to
    // go.
    const uint32_t index = static_cast<uint32_t>(resource->mLockedLevel);
    resource->mLockedLevel = -1;
    // No copy means the caller held a pointer to the level's own bytes, so there is nothing to
    // bring back.
    if (resource->mLockCopy.empty()) return;
    std::vector<uint8_t>& stored = LevelStorage(*resource, index);
    const uint32_t level = index % resource->mLevelCount;
    const size_t rowBytes = GetLockRowBytes(resource->mFormat, GetLevelSize(resource->mWidth, level));
    const size_t step = std::max<size_t>(resource->mLockPitch, rowBytes);
    // Takes rowBytes from the start of each spaced row and leaves the padding behind. Until this
    // runs, the stored level still shows its contents from before the lock.
    for (size_t row = 0; row < stored.size() / rowBytes; ++row)
        std::memcpy(stored.data() + row * rowBytes, resource->mLockCopy.data() + row * step, rowBytes);
    // The empty copy marks the next lock as direct. If the bytes stayed, a later unlock without a
    // scripted pitch would copy these old rows over the level.
    resource->mLockCopy.clear();
}

void* cNullDevice::LockTexture(tObject texture, uint32_t level, uint32_t flags, int32_t* pitch) {
    tDeviceHold hold(mLock);
    tResource* resource = Find(texture);
    int32_t given = 0;
    void* bytes = nullptr;
    if (resource && resource->mKind == eKind::Texture && level < resource->mLevelCount)
        bytes = LockLevel(resource, level, level, &given);
    // The lock comes before the log entry so that the entry holds the pitch given out; a pitch of
    // 0 marks a failed lock. The caller's pitch is written on success alone.
    Log(eCall::LockTexture, texture, level, flags, static_cast<uint32_t>(given));
    if (bytes && pitch) *pitch = given;
    return bytes;
}

int32_t cNullDevice::UnlockTexture(tObject texture, uint32_t level) {
    tDeviceHold hold(mLock);
    Log(eCall::UnlockTexture, texture, level);
    tResource* resource = Find(texture);
    if (!resource || resource->mKind != eKind::Texture || resource->mLockedLevel != static_cast<int32_t>(level))
        return D3DERR_INVALIDCALL;
    UnlockLevel(resource);
    return D3D_OK;
}

tObject cNullDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, int32_t format, int32_t pool) {
    tDeviceHold hold(mLock);
    tObject object = 0;
    if (!TakeCreationFailure() && edge != 0)
        object = MakeTexture(eKind::CubeTexture, edge, edge, levels, usage, format, pool);
    Log(eCall::CreateCubeTexture, object, edge, levels, usage,
        static_cast<uint32_t>(format) ^ (static_cast<uint32_t>(pool) << 28));
    return object;
}

void* cNullDevice::LockCubeTexture(tObject cube, uint32_t face, uint32_t level, uint32_t flags, int32_t* pitch) {
    tDeviceHold hold(mLock);
    tResource* resource = Find(cube);
    int32_t given = 0;
    void* bytes = nullptr;
    if (resource && resource->mKind == eKind::CubeTexture && face < NUM_CUBE_FACES && level < resource->mLevelCount)
        bytes = LockLevel(resource, face * resource->mLevelCount + level, level, &given);
    Log(eCall::LockCubeTexture, cube, face, level, flags, static_cast<uint32_t>(given));
    if (bytes && pitch) *pitch = given;
    return bytes;
}

int32_t cNullDevice::UnlockCubeTexture(tObject cube, uint32_t face, uint32_t level) {
    tDeviceHold hold(mLock);
    Log(eCall::UnlockCubeTexture, cube, face, level);
    tResource* resource = Find(cube);
    // Face and level are folded into the same index that LockCubeTexture stored, so face 2 level 1
    // of a cube with 3 levels is compared as 7.
    if (!resource || resource->mKind != eKind::CubeTexture || face >= NUM_CUBE_FACES ||
        resource->mLockedLevel != static_cast<int32_t>(face * resource->mLevelCount + level))
        return D3DERR_INVALIDCALL;
    UnlockLevel(resource);
    return D3D_OK;
}

tObject cNullDevice::D3DXCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, int32_t format,
                                       int32_t pool) {
    tDeviceHold hold(mLock);
    // Sizes are fitted here where CreateTexture would refuse them: with a limit of 4096, a width
    // of 0 becomes 1 and 10000 becomes 4096. The log shows the fitted sizes, not the requested
    // ones.
    const uint32_t fittedWidth = std::min(std::max(width, 1u), std::max(mScript.mCaps.mMaxTextureWidth, 1u));
    const uint32_t fittedHeight = std::min(std::max(height, 1u), std::max(mScript.mCaps.mMaxTextureHeight, 1u));
    tObject object = 0;
    if (!TakeCreationFailure())
        object = MakeTexture(eKind::Texture, fittedWidth, fittedHeight, levels, usage, format, pool);
    Log(eCall::D3DXCreateTexture, object, fittedWidth, fittedHeight, levels,
        static_cast<uint32_t>(format) ^ (usage << 24) ^ (static_cast<uint32_t>(pool) << 28));
    return object;
}

int32_t cNullDevice::D3DXFilterTexture(tObject texture, uint32_t sourceLevel, uint32_t filter) {
    tDeviceHold hold(mLock);
    Log(eCall::D3DXFilterTexture, texture, sourceLevel, filter);
    tResource* resource = Find(texture);
    if (!resource || (resource->mKind != eKind::Texture && resource->mKind != eKind::CubeTexture))
        return D3DERR_INVALIDCALL;
    // D3DX_DEFAULT means starting from the top level. The source level itself is read and not
    // rewritten.
    const uint32_t first = sourceLevel == D3DX_DEFAULT ? 0 : sourceLevel;
    if (first >= resource->mLevelCount) return D3DERR_INVALIDCALL;
    if (!IsFourByteColour(resource->mFormat)) return D3D_OK;  // other formats keep what was written
    const uint32_t faces = resource->mKind == eKind::CubeTexture ? NUM_CUBE_FACES : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        // The order matters, as each level is made from the one just finished: starting at 1 in a
        // chain of 4, level 2 comes from 1 and then 3 from 2. A chain ending at the source level
        // succeeds with nothing to do.
        for (uint32_t level = first; level + 1 < resource->mLevelCount; ++level) {
            const size_t index = static_cast<size_t>(face) * resource->mLevelCount + level;
            // Both references point at elements of mLevels. Filling in an untouched level changes
            // that element but not the outer vector, so the two stay valid side by side.
            BoxFilter(LevelStorage(*resource, index), GetLevelSize(resource->mWidth, level),
                      GetLevelSize(resource->mHeight, level), LevelStorage(*resource, index + 1));
        }
    }
    return D3D_OK;
}

// ---- Buffers ----

tObject cNullDevice::CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, int32_t pool) {
    tDeviceHold hold(mLock);
    // The vertex format is logged and not stored, so the resource gets 0 in its place.
    const tObject object = AddBuffer(eKind::VertexBuffer, bytes, usage, 0, pool);
    Log(eCall::CreateVertexBuffer, object, bytes, usage, format, static_cast<uint32_t>(pool));
    return object;
}

tObject cNullDevice::CreateIndexBuffer(uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) {
    tDeviceHold hold(mLock);
    const tObject object = AddBuffer(eKind::IndexBuffer, bytes, usage, format, pool);
    Log(eCall::CreateIndexBuffer, object, bytes, usage, static_cast<uint32_t>(format), static_cast<uint32_t>(pool));
    return object;
}

// A buffer of zeroes, or 0 when the creation is scripted to fail or asks for nothing. Under mLock.
tObject cNullDevice::AddBuffer(eKind kind, uint32_t bytes, uint32_t usage, int32_t format, int32_t pool) {
    if (TakeCreationFailure() || bytes == 0) return 0;
    // Large buffers get a new entry even when spare ones are waiting, so the small storage stays
    // available for small requests.
    if (bytes > MAX_SPARE_BUFFER_BYTES || mSpareBufferEntries.empty()) {
        tResource buffer;
        buffer.mKind = kind;
        buffer.mFormat = format;
        buffer.mUsage = usage;
        buffer.mPool = pool;
        buffer.mLevels.emplace_back(bytes, uint8_t{0});
        return Add(std::move(buffer));
    }
    // A released buffer's entry, made new but for the storage of its bytes.
    auto entry = std::move(mSpareBufferEntries.back());
    mSpareBufferEntries.pop_back();
    // The byte storage is moved out first, because assigning an empty tResource would otherwise
    // free the memory this path is meant to reuse. The assignment also wipes a lock mark left by a
    // buffer released while locked.
    std::vector<std::vector<uint8_t>> levels = std::move(entry.mapped().mLevels);
    tResource& buffer = entry.mapped();
    buffer = tResource{};
    levels.resize(1);
    // The bytes are zeroed again so that a reused buffer cannot be told from a new one. When the
    // old capacity is large enough, no allocation takes place.
    levels[0].assign(bytes, uint8_t{0});
    buffer.mLevels = std::move(levels);
    buffer.mKind = kind;
    buffer.mFormat = format;
    buffer.mUsage = usage;
    buffer.mPool = pool;
    // A reused entry still gets a new handle, so the released buffer's old handle stays dead. The
    // key can be changed because the entry is outside the map, and it must be set before the entry
    // goes back in.
    const tObject object = mNextObject++;
    buffer.mObject = object;
    entry.key() = object;
    mResources.insert(std::move(entry));
    return object;
}

void* cNullDevice::LockBuffer(tObject buffer, uint32_t offset, uint32_t size, uint32_t flags) {
    tDeviceHold hold(mLock);
    Log(eCall::LockBuffer, buffer, offset, size, flags);
    tResource* resource = Find(buffer);
    if (!resource || resource->mLockedLevel >= 0 || !IsBuffer(resource->mKind)) return nullptr;
    // A buffer has exactly one level, made when it was created, and creation refuses 0 bytes, so
    // index 0 is there to read.
    const uint64_t length = resource->mLevels[0].size();
    // Size 0 locks everything from the offset to the end. The sum is 64 bits wide because in 32
    // bits an offset of 0xFFFFFFF0 plus 0x20 would wrap to 0x10 and pass the check.
    const uint64_t end = size == 0 ? length : static_cast<uint64_t>(offset) + size;
    // In a buffer of 100 bytes, offset 90 with size 10 is allowed and size 11 is not. Offset 100
    // is refused as well, even with size 0.
    if (offset >= length || end > length) return nullptr;
    // Level 0 doubles as the lock mark. The pointer leads straight into the stored bytes, so
    // writes show up at once and the unlock has nothing to copy.
    resource->mLockedLevel = 0;
    return resource->mLevels[0].data() + offset;
}

int32_t cNullDevice::UnlockBuffer(tObject buffer) {
    tDeviceHold hold(mLock);
    Log(eCall::UnlockBuffer, buffer);
    tResource* resource = Find(buffer);
    if (!resource || resource->mLockedLevel < 0 || !IsBuffer(resource->mKind)) return D3DERR_INVALIDCALL;
    resource->mLockedLevel = -1;
    return D3D_OK;
}

// ---- Declarations and shaders ----

tObject cNullDevice::CreateVertexDeclaration(const tVertexElement* elements) {
    tDeviceHold hold(mLock);
    tResource declaration;
    declaration.mKind = eKind::Declaration;
    bool valid = elements != nullptr;
    uint32_t count = 0;
    // The end marker is tested before the range checks, because its own stream number and type
    // would fail them. The list has to be terminated by the caller; a list longer than the limit
    // is rejected when its first surplus element is reached.
    while (valid && !IsDeclarationEnd(elements[count])) {
        const tVertexElement& element = elements[count];
        if (count >= MAXD3DDECLLENGTH || element.mStream >= 16 || element.mType >= D3DDECLTYPE_UNUSED) {
            valid = false;
            break;
        }
        declaration.mElements.push_back(element);
        ++count;
    }
    tObject object = 0;
    if (valid && !TakeCreationFailure()) {
        // The end marker is stored too, so GetDeclaration can copy out a complete list and its
        // count includes the marker.
        declaration.mElements.push_back(D3DDECL_END);
        object = Add(std::move(declaration));
    }
    // The count leaves out the end marker. For a rejected list it gives the number of elements
    // accepted before the bad one.
    Log(eCall::CreateVertexDeclaration, object, count);
    return object;
}

int32_t cNullDevice::GetDeclaration(tObject declaration, tVertexElement* elements, uint32_t* count) {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(declaration);
    if (!resource || resource->mKind != eKind::Declaration || !count) return D3DERR_INVALIDCALL;
    const uint32_t total = static_cast<uint32_t>(resource->mElements.size());
    // Supports the usual two calls: the first, without a buffer, fetches the size, and the second
    // fetches the elements. Three elements report a count of 4.
    if (!elements) {
        *count = total;
        return D3D_OK;
    }
    // On the way in count is the room in the caller's buffer and on the way out the number
    // written. Too little room copies nothing.
    if (*count < total) return D3DERR_INVALIDCALL;
    std::copy(resource->mElements.begin(), resource->mElements.end(), elements);
    *count = total;
    return D3D_OK;
}

void cNullDevice::SetVertexDeclaration(tObject declaration) {
    tDeviceHold hold(mLock);
    Log(eCall::SetVertexDeclaration, declaration);
    mDeclaration = declaration;
}

tObject cNullDevice::MakeShader(const void* code, uint32_t bytes) {
    // Missing or empty code is turned down before the scripted failure is asked for, so it does
    // not use one up.
    if (!code || bytes == 0 || TakeCreationFailure()) return 0;
    tResource shader;
    shader.mKind = eKind::Shader;
    const uint8_t* begin = static_cast<const uint8_t*>(code);
    // The code is copied, so the caller may free its own as soon as the call returns. The bytes
    // are stored as given and not parsed, and GetShaderCode returns them unchanged.
    shader.mLevels.emplace_back(begin, begin + bytes);
    return Add(std::move(shader));
}

tObject cNullDevice::CreateVertexShader(const void* code, uint32_t bytes) {
    tDeviceHold hold(mLock);
    const tObject object = MakeShader(code, bytes);
    Log(eCall::CreateVertexShader, object, bytes);
    return object;
}

tObject cNullDevice::CreatePixelShader(const void* code, uint32_t bytes) {
    tDeviceHold hold(mLock);
    const tObject object = MakeShader(code, bytes);
    Log(eCall::CreatePixelShader, object, bytes);
    return object;
}

void cNullDevice::Release(tObject object) {
    tDeviceHold hold(mLock);
    Log(eCall::Release, object);
    // The device's own surfaces stay for the next frame, whoever lets go of them.
    if (tKeptSurface* kept = FindKeptSurface(object)) {
        // Releases beyond the last reference are ignored, so the count cannot go below zero.
        if (kept->mReferences > 0) --kept->mReferences;
        return;
    }
    auto found = mResources.find(object);
    if (found == mResources.end()) return;
    // The remembered lookup must be dropped before the entry leaves the map. Otherwise Find would
    // keep answering for the dead handle, with a pointer to freed memory or to an entry waiting
    // for reuse.
    if (object == mFoundObject) {
        mFoundObject = 0;
        mFound = nullptr;
    }
    const tResource& resource = found->second;
    // Small buffers are put aside instead of freed, since streaming code tends to make and drop
    // them often. The test uses the capacity and not the size, because a reused buffer may hold
    // more memory than it shows; together with the entry limit this bounds what is held back.
    if (IsBuffer(resource.mKind) && mSpareBufferEntries.size() < MAX_SPARE_BUFFER_ENTRIES &&
        resource.mLevels.size() == 1 && resource.mLevels[0].capacity() <= MAX_SPARE_BUFFER_BYTES) {
        mSpareBufferEntries.push_back(mResources.extract(found));
        return;
    }
    mResources.erase(found);
}

// ---- States ----

void cNullDevice::SetRenderState(uint32_t state, uint32_t value) {
    tDeviceHold hold(mLock);
    Log(eCall::SetRenderState, 0, state, value);
    // A state beyond the table is still logged, but no value is kept and GetRenderState answers 0
    // for it.
    if (state < MAX_RENDER_STATES) mRenderStates[state] = value;
}

void cNullDevice::SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    tDeviceHold hold(mLock);
    Log(eCall::SetSamplerState, 0, sampler, state, value);
    // Sampler numbers are not table rows: GetSamplerSlot translates them and answers below zero
    // for a sampler without a row. GetSamplerState uses the same translation.
    const int32_t slot = GetSamplerSlot(sampler);
    if (slot >= 0 && state < MAX_SAMPLER_STATES) mSamplerStates[slot][state] = value;
}

void cNullDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
    tDeviceHold hold(mLock);
    Log(eCall::SetTextureStageState, 0, stage, state, value);
    if (stage < 8 && state < MAX_TEXTURE_STAGE_STATES) mTextureStageStates[stage][state] = value;
}

void cNullDevice::SetTransform(uint32_t state, const float matrix[16]) {
    tDeviceHold hold(mLock);
    // The log has the state number alone. The matrix goes to mTransforms, where a later call for
    // the same state replaces it.
    Log(eCall::SetTransform, 0, state);
    const int32_t slot = TransformSlot(state);
    if (slot >= 0 && matrix) std::memcpy(mTransforms[slot], matrix, sizeof(mTransforms[slot]));
}

// Constants of both shaders: the call is logged with its first register and count, and the values are
// kept as far as the registers reach.
template <typename T>
void cNullDevice::StoreConstants(eCall call, T (*table)[4], uint32_t capacity, uint32_t first, const T* values,
                                 uint32_t registers) {
    // Takes the lock for the four float and integer setters, which therefore must not take it
    // themselves.
    tDeviceHold hold(mLock);
    Log(call, 0, first, registers);
    // The upload record keeps what the caller passed and the table keeps what fits: 4 registers
    // from 14 into a table of 16 give 16 words in the record and 8 in the table.
    RecordUpload(call, first, values, registers, 4);
    StoreRegisters(table, capacity, first, values, registers);
}

void cNullDevice::RecordUpload(eCall call, uint32_t first, const void* values, uint32_t count,
                               uint32_t wordsPerRegister) {
    // When the record is full, uploads are left out without being counted; mDroppedCalls covers
    // the call log alone.
    if (mConstantUploads.size() >= MAX_LOGGED_CALLS) return;
    tConstantUpload upload;
    const bool vertex = call == eCall::SetVertexShaderConstantF || call == eCall::SetVertexShaderConstantI ||
                        call == eCall::SetVertexShaderConstantB;
    upload.mStage = vertex ? SHADER_PROGRAM_STAGE_VERTEX : SHADER_PROGRAM_STAGE_PIXEL;
    // Boolean is what remains when neither a float nor an integer call matches, so a new kind of
    // constant call would land there unless it gets its own branch.
    upload.mType =
        (call == eCall::SetVertexShaderConstantF || call == eCall::SetPixelShaderConstantF)   ? SHADER_REGISTER_FLOAT
        : (call == eCall::SetVertexShaderConstantI || call == eCall::SetPixelShaderConstantI) ? SHADER_REGISTER_INTEGER
                                                                                              : SHADER_REGISTER_BOOLEAN;
    upload.mRegister = first;
    upload.mCount = count;
    // Without values the entry still tells the register and count, and mValues stays empty. Floats
    // and integers are both stored as raw 32-bit words, so a reader has to go by mType.
    if (values) {
        upload.mValues.resize(size_t{count} * wordsPerRegister);
        std::memcpy(upload.mValues.data(), values, upload.mValues.size() * sizeof(uint32_t));
    }
    mConstantUploads.push_back(std::move(upload));
}

std::vector<cNullDevice::tConstantUpload> cNullDevice::GetConstantUploads() const {
    tDeviceHold hold(mLock);
    return mConstantUploads;
}

std::vector<cNullDevice::tConstantUpload> cNullDevice::TakeConstantUploads() {
    tDeviceHold hold(mLock);
    std::vector<tConstantUpload> uploads;
    // The swap hands the list over without copying and leaves an empty one behind, which also
    // makes room under the limit again.
    uploads.swap(mConstantUploads);
    return uploads;
}

void cNullDevice::StoreBooleans(eCall call, int32_t* table, uint32_t first, const int32_t* values, uint32_t count) {
    tDeviceHold hold(mLock);
    Log(call, 0, first, count);
    // A boolean register is a single 32-bit word, against the four of a float or integer register.
    RecordUpload(call, first, values, count, 1);
    for (uint32_t i = 0; values && i < count && first + i < MAX_BOOLEAN_CONSTANTS; ++i) table[first + i] = values[i];
}

void cNullDevice::SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t registers) {
    StoreConstants(eCall::SetVertexShaderConstantF, mVertexConstants, MAX_VERTEX_SHADER_CONSTANTS, first, values,
                   registers);
}

void cNullDevice::SetVertexShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) {
    StoreConstants(eCall::SetVertexShaderConstantI, mVertexIntegers, MAX_INTEGER_CONSTANTS, first, values, registers);
}

void cNullDevice::SetVertexShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) {
    StoreBooleans(eCall::SetVertexShaderConstantB, mVertexBooleans, first, values, count);
}

void cNullDevice::SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t registers) {
    StoreConstants(eCall::SetPixelShaderConstantF, mPixelConstants, MAX_PIXEL_SHADER_CONSTANTS, first, values,
                   registers);
}

void cNullDevice::SetPixelShaderConstantI(uint32_t first, const int32_t* values, uint32_t registers) {
    StoreConstants(eCall::SetPixelShaderConstantI, mPixelIntegers, MAX_INTEGER_CONSTANTS, first, values, registers);
}

void cNullDevice::SetPixelShaderConstantB(uint32_t first, const int32_t* values, uint32_t count) {
    StoreBooleans(eCall::SetPixelShaderConstantB, mPixelBooleans, first, values, count);
}

// The plane index rides in the object word, the four floats' bits in the arguments.
void cNullDevice::SetClipPlane(uint32_t index, const float plane[4]) {
    tDeviceHold hold(mLock);
    // A null plane is logged with its index and zero arguments, and the stored plane stays as it
    // was.
    if (!plane) {
        Log(eCall::SetClipPlane, index);
        return;
    }
    Log(eCall::SetClipPlane, index, FloatBits(plane[0]), FloatBits(plane[1]), FloatBits(plane[2]), FloatBits(plane[3]));
    if (index < MAX_CLIP_PLANES) std::memcpy(mClipPlanes[index], plane, sizeof(mClipPlanes[index]));
}

void cNullDevice::SetTexture(uint32_t sampler, tObject texture) {
    tDeviceHold hold(mLock);
    // Bindings of textures, streams, indices and shaders are written to the log and nowhere else,
    // and the handle is not looked up, so a test finds out what was bound by reading the calls in
    // order.
    Log(eCall::SetTexture, texture, sampler);
}

void cNullDevice::SetStreamSource(uint32_t stream, tObject buffer, uint32_t offset, uint32_t stride) {
    tDeviceHold hold(mLock);
    Log(eCall::SetStreamSource, buffer, stream, offset, stride);
}

void cNullDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting) {
    tDeviceHold hold(mLock);
    Log(eCall::SetStreamSourceFreq, 0, stream, setting);
}

void cNullDevice::SetIndices(tObject buffer) {
    tDeviceHold hold(mLock);
    Log(eCall::SetIndices, buffer);
}

void cNullDevice::SetVertexShader(tObject shader) {
    tDeviceHold hold(mLock);
    Log(eCall::SetVertexShader, shader);
}

void cNullDevice::SetPixelShader(tObject shader) {
    tDeviceHold hold(mLock);
    Log(eCall::SetPixelShader, shader);
}

void cNullDevice::DrawPrimitive(uint32_t primitive, uint32_t firstVertex, uint32_t primitives) {
    tDeviceHold hold(mLock);
    Log(eCall::DrawPrimitive, 0, primitive, firstVertex, primitives);
}

// The base vertex rides in the object word: four arguments are the minimum index, vertices, first index
// and primitives; the primitive code is the high byte of the first.
void cNullDevice::DrawIndexedPrimitive(uint32_t primitive, uint32_t baseVertex, uint32_t minIndex, uint32_t vertices,
                                       uint32_t firstIndex, uint32_t primitives) {
    tDeviceHold hold(mLock);
    // Primitive code 4 with a minimum index of 10 is logged as 0x0400000A. The mask keeps a large
    // minimum index from spilling into the primitive code, at the price of its top 8 bits.
    Log(eCall::DrawIndexedPrimitive, baseVertex, (primitive << 24) | (minIndex & 0xFFFFFFu), vertices, firstIndex,
        primitives);
}

void cNullDevice::DrawPrimitiveUP(uint32_t primitive, uint32_t primitives, const void* vertices, uint32_t stride) {
    tDeviceHold hold(mLock);
    // The vertices themselves are not read or copied; the last argument tells whether a pointer
    // was given.
    Log(eCall::DrawPrimitiveUP, 0, primitive, primitives, stride, vertices ? 1u : 0u);
}

void cNullDevice::BeginEvent(const char* name) {
    tDeviceHold hold(mLock);
    Log(eCall::BeginEvent, 0);
    // A null name is stored as an empty string, since building a std::string from null is
    // undefined. The depth below is counted even when the name list is full.
    if (mEvents.size() < MAX_LOGGED_CALLS) mEvents.emplace_back(name ? name : "");
    ++mEventDepth;
}

void cNullDevice::EndEvent() {
    tDeviceHold hold(mLock);
    Log(eCall::EndEvent, 0);
    // There is no floor at zero, so an EndEvent without its BeginEvent shows up as a negative
    // depth.
    --mEventDepth;
}

// ---- Scripting ----

void cNullDevice::ScriptQueryPolls(int32_t polls) {
    tDeviceHold hold(mLock);
    // Takes effect for queries created or issued from now on.
    mQueryPolls = polls;
}

void cNullDevice::ScriptLost(bool lost) {
    tDeviceHold hold(mLock);
    // Coming back from a loss obliges the caller to reset: TestCooperativeLevel goes from
    // D3DERR_DEVICELOST to D3DERR_DEVICENOTRESET and stays there until a Reset succeeds. Passing
    // false to a device that was not lost changes nothing.
    if (mLost && !lost) mNeedsReset = true;
    mLost = lost;
}

void cNullDevice::ScriptCreationFailures(int32_t count) {
    tDeviceHold hold(mLock);
    // Replaces whatever is left of an earlier count. With 2, the next two creations that reach
    // TakeCreationFailure return 0 and the third goes through.
    mCreationFailures = count;
}

void cNullDevice::ScriptPitch(int32_t pitch) {
    tDeviceHold hold(mLock);
    // Zero or a negative value goes back to each level's natural row size. A texture that is
    // locked now keeps the pitch it was given.
    mPitch = pitch;
}

void cNullDevice::ScriptCooperativeLevels(std::vector<int32_t> results) {
    tDeviceHold hold(mLock);
    // The new list replaces any answers not yet used.
    mCooperativeLevels = std::move(results);
}

void cNullDevice::ScriptResetResults(std::vector<int32_t> results) {
    tDeviceHold hold(mLock);
    mResetResults = std::move(results);
}

// ---- What was recorded ----

std::vector<tCall> cNullDevice::TakeCalls() {
    tDeviceHold hold(mLock);
    std::vector<tCall> calls;
    // The log and its dropped count are emptied under one hold, so a call from another thread
    // lands either in the list returned here or in the next one.
    calls.swap(mCalls);
    mDroppedCalls = 0;
    return calls;
}

uint64_t cNullDevice::GetDroppedCallCount() const {
    tDeviceHold hold(mLock);
    return mDroppedCalls;
}

std::vector<tCall> cNullDevice::GetCalls() const {
    tDeviceHold hold(mLock);
    return mCalls;
}

int32_t cNullDevice::CountCalls(eCall call) const {
    tDeviceHold hold(mLock);
    // Counts what is in the log now: calls already fetched with TakeCalls, or dropped at the
    // limit, are not included.
    return static_cast<int32_t>(
        std::count_if(mCalls.begin(), mCalls.end(), [call](const tCall& entry) { return entry.mCall == call; }));
}

// What callers hold: the device's own surfaces count while someone holds them.
int32_t cNullDevice::GetLiveObjectCount() const {
    tDeviceHold hold(mLock);
    int32_t count = static_cast<int32_t>(mResources.size());
    // A back buffer fetched and released again stays in mResources but nobody holds it. Together
    // with one live texture the map has 2 entries and the answer is 1. Spare buffers need no such
    // correction, as they have left the map.
    for (tObject kept : {mBackBuffer.mObject, mDepthSurface.mObject})
        if (IsReleasedKeptSurface(kept) && Find(kept) != nullptr) --count;
    return count;
}

bool cNullDevice::IsLive(tObject object) const {
    tDeviceHold hold(mLock);
    return Find(object) != nullptr && !IsReleasedKeptSurface(object);
}

std::vector<uint8_t> cNullDevice::GetBytes(tObject object) const {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(object);
    // A surface made from a texture level has no bytes of its own and gives an empty result; its
    // pixels are read through the texture with GetLevelBytes.
    if (!resource || resource->mLevels.empty()) return {};
    return LevelCopy(*resource, 0);
}

std::vector<uint8_t> cNullDevice::GetLevelBytes(tObject object, uint32_t face, uint32_t level) const {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(object);
    if (!resource || level >= resource->mLevelCount) return {};
    const size_t index = static_cast<size_t>(face) * resource->mLevelCount + level;
    // The level is checked first and the face through the index: face 1 of a flat texture with 3
    // levels gives at least index 3, which is past its end and returns nothing.
    return index < resource->mLevels.size() ? LevelCopy(*resource, index) : std::vector<uint8_t>{};
}

int32_t cNullDevice::GetEventDepth() const {
    tDeviceHold hold(mLock);
    return mEventDepth;
}

std::vector<std::string> cNullDevice::GetEventNames() const {
    tDeviceHold hold(mLock);
    return mEvents;
}

std::vector<tPresentParameters> cNullDevice::GetResets() const {
    tDeviceHold hold(mLock);
    return mResets;
}

std::vector<cNullDevice::tPresentRects> cNullDevice::GetPresents() const {
    tDeviceHold hold(mLock);
    return mPresents;
}

uint32_t cNullDevice::GetRenderState(uint32_t state) const {
    tDeviceHold hold(mLock);
    return state < MAX_RENDER_STATES ? mRenderStates[state] : 0;
}

uint32_t cNullDevice::GetSamplerState(uint32_t sampler, uint32_t state) const {
    tDeviceHold hold(mLock);
    const int32_t slot = GetSamplerSlot(sampler);
    return slot >= 0 && state < MAX_SAMPLER_STATES ? mSamplerStates[slot][state] : 0;
}

uint32_t cNullDevice::GetTextureStageState(uint32_t stage, uint32_t state) const {
    tDeviceHold hold(mLock);
    return stage < 8 && state < MAX_TEXTURE_STAGE_STATES ? mTextureStageStates[stage][state] : 0;
}

void cNullDevice::GetVertexShaderConstant(uint32_t reg, float values[4]) const {
    tDeviceHold hold(mLock);
    for (uint32_t c = 0; c < 4; ++c) values[c] = reg < MAX_VERTEX_SHADER_CONSTANTS ? mVertexConstants[reg][c] : 0.0f;
}

void cNullDevice::GetPixelShaderConstant(uint32_t reg, float values[4]) const {
    tDeviceHold hold(mLock);
    for (uint32_t c = 0; c < 4; ++c) values[c] = reg < MAX_PIXEL_SHADER_CONSTANTS ? mPixelConstants[reg][c] : 0.0f;
}

void cNullDevice::GetClipPlane(uint32_t index, float plane[4]) const {
    tDeviceHold hold(mLock);
    for (uint32_t c = 0; c < 4; ++c) plane[c] = index < MAX_CLIP_PLANES ? mClipPlanes[index][c] : 0.0f;
}

void cNullDevice::GetTransform(uint32_t state, float matrix[16]) const {
    tDeviceHold hold(mLock);
    const int32_t slot = TransformSlot(state);
    for (int i = 0; i < 16; ++i) matrix[i] = slot >= 0 ? mTransforms[slot][i] : 0.0f;
}

tObject cNullDevice::GetCurrentRenderTarget(uint32_t index) const {
    tDeviceHold hold(mLock);
    // Reports what SetRenderTarget stored and adds no reference, whereas GetRenderTarget hands out
    // the device's own surface and has to be matched by a Release.
    return index < 4 ? mRenderTargets[index] : 0;
}

tObject cNullDevice::GetCurrentDeclaration() const {
    tDeviceHold hold(mLock);
    return mDeclaration;
}

tViewport cNullDevice::GetViewport() const {
    tDeviceHold hold(mLock);
    return mViewport;
}

std::vector<uint8_t> cNullDevice::GetShaderCode(tObject shader) const {
    tDeviceHold hold(mLock);
    const tResource* resource = Find(shader);
    if (!resource || resource->mKind != eKind::Shader) return {};
    return resource->mLevels[0];
}

int32_t cNullDevice::GetEvictionCount() const {
    tDeviceHold hold(mLock);
    return mEvictions;
}

// ---------------------------------------------------------------------------------------------------
// cNullInterface

namespace {

// A scripted mode without a format counts as X8R8G8B8. Counting and enumerating both go through
// here, so the two agree on which modes match.
int32_t ModeFormat(const tDisplayMode& mode) { return mode.mFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : mode.mFormat; }

}  // namespace

cNullInterface::cNullInterface() = default;
cNullInterface::cNullInterface(const tNullScript& script) : mScript(script) {}
cNullInterface::~cNullInterface() = default;

void cNullInterface::Log(eCall call, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Uses the device's limit, but calls beyond it vanish without being counted.
    if (mCalls.size() >= cNullDevice::MAX_LOGGED_CALLS) return;
    tCall entry;
    entry.mCall = call;
    entry.mArguments[0] = a;
    entry.mArguments[1] = b;
    entry.mArguments[2] = c;
    entry.mArguments[3] = d;
    mCalls.push_back(entry);
}

uint32_t cNullInterface::GetAdapterCount() {
    tDeviceHold hold(mLock);
    Log(eCall::GetAdapterCount);
    return mScript.mAdapterCount;
}

uint32_t cNullInterface::GetAdapterModeCount(uint32_t adapter, int32_t format) {
    tDeviceHold hold(mLock);
    Log(eCall::GetAdapterModeCount, adapter, static_cast<uint32_t>(format));
    if (adapter >= mScript.mAdapterCount) return 0;
    // The result is the upper bound for the index of EnumAdapterModes with the same format, so
    // both have to filter in the same way.
    return static_cast<uint32_t>(
        std::count_if(mScript.mModes.begin(), mScript.mModes.end(),
                      [format](const tDisplayMode& mode) { return ModeFormat(mode) == format; }));
}

int32_t cNullInterface::EnumAdapterModes(uint32_t adapter, int32_t format, uint32_t index, tDisplayMode& mode) {
    tDeviceHold hold(mLock);
    Log(eCall::EnumAdapterModes, adapter, static_cast<uint32_t>(format), index);
    if (adapter >= mScript.mAdapterCount) return D3DERR_INVALIDCALL;
    uint32_t seen = 0;
    for (const tDisplayMode& candidate : mScript.mModes) {
        if (ModeFormat(candidate) != format) continue;
        // The index counts matching modes and not list positions: if the first and third of three
        // modes match, index 1 gives the third.
        if (seen++ == index) {
            mode = candidate;
            // Fills in the format for a mode that was scripted without one.
            mode.mFormat = format;
            return D3D_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

int32_t cNullInterface::GetDeviceCaps(uint32_t adapter, int32_t deviceType, tCaps& caps) {
    tDeviceHold hold(mLock);
    // Logged under its own name so that it can be told from the device's GetDeviceCaps.
    Log(eCall::GetInterfaceCaps, adapter, static_cast<uint32_t>(deviceType));
    if (adapter >= mScript.mAdapterCount) return D3DERR_INVALIDCALL;
    caps = mScript.mCaps;
    // The scripted caps are shared by the adapters, so the type and ordinal are overwritten with
    // the ones asked about.
    caps.mDeviceType = deviceType;
    caps.mAdapterOrdinal = adapter;
    return D3D_OK;
}

int32_t cNullInterface::CheckDeviceFormat(uint32_t adapter, int32_t deviceType, int32_t adapterFormat, uint32_t usage,
                                          int32_t resourceType, int32_t checkFormat) {
    tDeviceHold hold(mLock);
    Log(eCall::CheckDeviceFormat, static_cast<uint32_t>(deviceType), static_cast<uint32_t>(adapterFormat), usage,
        static_cast<uint32_t>(checkFormat));
    (void)resourceType;
    if (adapter >= mScript.mAdapterCount) return D3DERR_INVALIDCALL;
    // The script restricts render targets alone; for any other usage each format on a valid
    // adapter is reported as available.
    if ((usage & D3DUSAGE_RENDERTARGET) == 0) return D3D_OK;
    const auto& formats = mScript.mRenderTargetFormats;
    return std::find(formats.begin(), formats.end(), checkFormat) != formats.end() ? D3D_OK : D3DERR_NOTAVAILABLE;
}

int32_t cNullInterface::CheckDeviceMultiSampleType(uint32_t adapter, int32_t deviceType, int32_t format, bool windowed,
                                                   int32_t multiSampleType, uint32_t* qualityLevels) {
    tDeviceHold hold(mLock);
    Log(eCall::CheckDeviceMultiSampleType, static_cast<uint32_t>(deviceType), static_cast<uint32_t>(format),
        windowed ? 1u : 0u, static_cast<uint32_t>(multiSampleType));
    if (adapter >= mScript.mAdapterCount) return D3DERR_INVALIDCALL;
    const auto& types = mScript.mMultiSampleTypes;
    if (std::find(types.begin(), types.end(), multiSampleType) == types.end()) return D3DERR_NOTAVAILABLE;
    // Written on success alone, with a single quality level, so 0 is the one valid quality to ask
    // for.
    if (qualityLevels) *qualityLevels = 1;
    return D3D_OK;
}

int32_t cNullInterface::CreateDevice(uint32_t adapter, int32_t deviceType, tWindow focusWindow, uint32_t behaviorFlags,
                                     tPresentParameters& parameters, cDevice** device) {
    tDeviceHold hold(mLock);
    Log(eCall::CreateDevice, adapter, static_cast<uint32_t>(deviceType), behaviorFlags);
    // Cleared first, so that a caller who looks at the pointer after a failure finds null.
    if (device) *device = nullptr;
    tCreation creation;
    creation.mArguments = {adapter, deviceType, focusWindow, behaviorFlags};
    // The request is copied before the defaults are filled in, so GetCreations shows the zeroes
    // the caller passed.
    creation.mParameters = parameters;
    int32_t result = D3D_OK;
    // One scripted result is used up per attempt, even when the arguments would have failed
    // anyway. A scripted error is returned as it is, and the argument check applies when the
    // script says D3D_OK or has run out.
    if (!mScript.mCreateResults.empty()) {
        result = mScript.mCreateResults.front();
        mScript.mCreateResults.erase(mScript.mCreateResults.begin());
    }
    if (result == D3D_OK && (!device || adapter >= mScript.mAdapterCount)) result = D3DERR_INVALIDCALL;
    creation.mResult = result;
    // Failed attempts are recorded too, with their result, so a test can follow a caller through
    // its fallback settings.
    mCreations.push_back(creation);
    if (result != D3D_OK) return result;
    if (parameters.mBackBufferWidth == 0) parameters.mBackBufferWidth = mScript.mDesktopMode.mWidth;
    if (parameters.mBackBufferHeight == 0) parameters.mBackBufferHeight = mScript.mDesktopMode.mHeight;
    if (parameters.mBackBufferFormat == D3DFMT_UNKNOWN) parameters.mBackBufferFormat = D3DFMT_X8R8G8B8;
    // The device gets the interface's script and from then on runs apart, with its own log and
    // lock. The caller owns it: the interface does not delete it, and mLastDevice is a plain
    // pointer that is good for as long as the caller keeps the device.
    mLastDevice = new cNullDevice(mScript);
    *device = mLastDevice;
    return D3D_OK;
}

std::vector<cNullInterface::tCreation> cNullInterface::GetCreations() const {
    tDeviceHold hold(mLock);
    return mCreations;
}

std::vector<tCall> cNullInterface::GetCalls() const {
    tDeviceHold hold(mLock);
    return mCalls;
}

}  // namespace graphics
