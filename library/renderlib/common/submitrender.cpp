// The frame cycle of the render object: the hand-over of each recorded frame from the main thread to
// the "Draw Thread" through four auto-reset events, the double-buffered per-frame memory, and the
// deferred release lists that keep a resource alive until no frame in flight can still use it.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/releaselist.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "platform/graphics/graphics.h"
#include "platform/kernel/kernel.h"

tRenderCapacities gRenderCapacities;
bool gDisableEndFrameFence = true;

namespace {

struct tHandleRelease {
    int32_t mKind = 0;
    int32_t mHandle = -1;
    int32_t mFramesLeft = 0;
    uint32_t mSequence = 0;
    uint8_t* mBlock = nullptr;  // memory blocks only
};

struct tTextureRelease {
    int32_t mTexture = -1;
    int32_t mFramesLeft = 0;
    uint32_t mSequence = 0;
};

struct tTextureLock {
    int32_t mTexture = -1;
    graphics::tObject mObject = 0;
    void* mData = nullptr;
};

struct tTextureSubstitution {
    int32_t mTexture = -1;
    int32_t mSubstitute = -1;
    int32_t mRenderTarget = -1;
};

struct tDrawTarget {
    cDrawRender::tRenderTargetCallback mBefore = nullptr;
    cDrawRender::tRenderTargetCallback mAfter = nullptr;
    bool mActive = false;
    int32_t mTexture = -1;
};

void AddChartValue(const char* chartName, const char* counterName, float value) {
    if (gChartzManager.mMaxCounters <= 0 || gChartzManager.mMaxFrameTrackers <= 0) return;
    cChartzFrameTracker* chart = cChartzManager::GetFrameTracker(chartName);
    if (cChartzCounter* counter = cChartzManager::GetCounter(counterName, chart)) counter->Add(value);
}

float MillisecondsSince(tTicks start) { return TimerDeltaSeconds(start, ReadTimer()) * 1000.0f; }

// Whether a countdown entry is due now: immediately, or when its count before this pass was 1.
bool CountDown(int32_t& framesLeft, bool immediate, int32_t passes) {
    if (immediate) return true;
    framesLeft -= passes;
    return framesLeft <= 0;
}

}  // namespace

struct tRenderFrameCycle {
    // Made by CreateRenderObject.
    bool mCreated = false;
    graphics::cDevice* mDevice = nullptr;
    kernel::cWaitable* mDataReady = nullptr;
    kernel::cWaitable* mLastFrameDone = nullptr;
    kernel::cWaitable* mTriggerWait = nullptr;
    kernel::cWaitable* mWaitFinished = nullptr;
    COORD4* mCOORD4s[2] = {};
    int32_t mMaxCOORD4s = 0;

    // Started by Init.
    int32_t mDrawThread = -1;
    int32_t mSubmitThread = -1;
    std::atomic<bool> mExitRequested{false};

    // The submit side's frame.
    uint32_t mFrameNumber = 0;
    int32_t mParity = 0;
    float mFrameTime = 0.0f;
    int32_t mCOORD4Buffer = 0;
    int32_t mUsedCOORD4s = 0;
    int32_t mCOORD4HighWaterMark = 0;
    bool mCOORD4OverflowLogged = false;

    // The draw side.
    std::atomic<bool> mAllDrawsFinishedOnGPU{true};
    std::atomic<bool> mBetweenEndFrameAndBeginFrame{false};
    std::atomic<int32_t> mPresents{0};
    int32_t mPresentsCounted = 0;
    int32_t mDrawnFrames = 0;
    tTextureLock mTextureLocks[2][cDrawRender::MAX_TEXTURE_LOCKS];
    int32_t mTextureLockCount[2] = {};
    int32_t mTextureLockList = 0;
    tTextureSubstitution mSubstitutions[cDrawRender::MAX_TEXTURE_SUBSTITUTIONS];
    int32_t mSubstitutionCount = 0;
    tDrawTarget mDrawTargets[cDrawRender::NUM_RENDER_TARGETS];
    int32_t mDrawOrder[cDrawRender::NUM_RENDER_TARGETS] = {};
    graphics::tObject mKeptRenderTarget = 0;
    graphics::tObject mKeptDepthSurface = 0;

    // The seven deferred release lists, each with its own mutex.
    cReleaseList<tTextureRelease, cSubmitRender::RELEASE_LIST_SIZE> mTextureReleases{"Texture Release Mutex"};
    cReleaseList<cSubmitRender::cDeferredDelete*, cSubmitRender::RELEASE_LIST_SIZE> mModelDeletes{"Model Delete Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mModelReleases{"Model Release Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mTextureSetReleases{"Texture Set Release Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mDynamicModelReleases{"Dynamic Model Release Mutex"};
    cReleaseList<void*, cSubmitRender::RELEASE_LIST_SIZE> mMaterialBuilds{
        "Material Shader Constant Handle Build Mutex"};
    cReleaseList<tHandleRelease, cSubmitRender::HANDLE_RELEASE_LIST_SIZE> mHandleReleases{"Handle Release Mutex"};
    std::atomic<uint32_t> mReleaseSequence{0};
    cSubmitRender::tMaterialBuild mMaterialBuild = nullptr;
    cSubmitRender::tDynamicModelRelease mDynamicModelRelease = nullptr;
    mutable cSubmitRender::tDeferredRelease mDeferredView;

    tRenderFrameCycle() {
        for (int32_t i = 0; i < cDrawRender::NUM_RENDER_TARGETS; ++i) mDrawOrder[i] = i;
    }

    static tRenderFrameCycle& Shared() {
        static tRenderFrameCycle cycle;
        return cycle;
    }
};

// ---- Creation ----

cSubmitRender::cSubmitRender() : mCycle(&tRenderFrameCycle::Shared()) {}

cSubmitRender& cSubmitRender::Instance() {
    static cDrawRender render;
    return render;
}

namespace {
kernel::cWaitable* CreateHandOverEvent(const char* format) {
    char name[64];
    std::snprintf(name, sizeof(name), format, static_cast<int>(kernel::GetCurrentProcessId()));
    kernel::cWaitable* event = kernel::CreateEvent(false, false);
    if (!event) dbPrintf("Could not create the event %s\n", name);
    return event;
}

void CloseEvent(kernel::cWaitable*& event) {
    if (event) kernel::CloseHandle(event);
    event = nullptr;
}

void FreeCycle(tRenderFrameCycle& cycle) {
    CloseEvent(cycle.mDataReady);
    CloseEvent(cycle.mLastFrameDone);
    CloseEvent(cycle.mTriggerWait);
    CloseEvent(cycle.mWaitFinished);
    for (COORD4*& buffer : cycle.mCOORD4s) {
        delete[] buffer;
        buffer = nullptr;
    }
    delete cycle.mDevice;
    cycle.mDevice = nullptr;
    cycle.mCreated = false;
}
}  // namespace

bool CreateRenderObject() {
    tRenderFrameCycle& cycle = tRenderFrameCycle::Shared();
    if (cycle.mCreated) return true;
    cycle.mSubmitThread = GetCurrentThreadIndex();
    cycle.mDevice = new (std::nothrow) graphics::cNullDevice();
    cycle.mDataReady = CreateHandOverEvent("mDrawDataReadyEventHandle: %i");
    cycle.mLastFrameDone = CreateHandOverEvent("mLastFrameDoneEventHandle: %i");
    cycle.mTriggerWait = CreateHandOverEvent("mTriggerWaitEventHandle: %i");
    cycle.mWaitFinished = CreateHandOverEvent("mWaitFinishedEventHandle: %i");
    cycle.mMaxCOORD4s = gRenderCapacities.mMaxCOORD4s > 0 ? gRenderCapacities.mMaxCOORD4s : 1;
    for (COORD4*& buffer : cycle.mCOORD4s) buffer = new (std::nothrow) COORD4[cycle.mMaxCOORD4s]();
    if (!cycle.mDevice || !cycle.mDataReady || !cycle.mLastFrameDone || !cycle.mTriggerWait || !cycle.mWaitFinished ||
        !cycle.mCOORD4s[0] || !cycle.mCOORD4s[1]) {
        dbPrintf("The render object could not be created\n");
        FreeCycle(cycle);
        return false;
    }
    cycle.mUsedCOORD4s = 0;
    cycle.mCOORD4Buffer = 0;
    cycle.mCreated = true;
    return true;
}

void DestroyRenderObject() {
    tRenderFrameCycle& cycle = tRenderFrameCycle::Shared();
    cSubmitRender::Instance().Shutdown();
    cSubmitRender::Instance().ShutdownHardwareLayer();
    FreeCycle(cycle);
}

bool RenderObjectExists() { return tRenderFrameCycle::Shared().mCreated; }

cDrawRender* cDrawRender::DrawInstance() {
    return RenderObjectExists() ? static_cast<cDrawRender*>(&cSubmitRender::Instance()) : nullptr;
}

bool cSubmitRender::Init() {
    tRenderFrameCycle& cycle = *mCycle;
    if (!cycle.mCreated) return false;
    if (cycle.mDrawThread >= 0) return true;
    cycle.mExitRequested = false;
    cycle.mDrawThread = CreateThreadWrapper(&cSubmitRender::DrawThreadMain, kernel::THREAD_PRIORITY_NORMAL, this,
                                            "Draw Thread", 0x10000);
    if (cycle.mDrawThread < 0) {
        dbPrintf("The draw thread could not be started\n");
        return false;
    }
    SetThreadAffinity(cycle.mDrawThread, 2);
    return true;
}

void cSubmitRender::Shutdown() {
    tRenderFrameCycle& cycle = *mCycle;
    if (cycle.mDrawThread < 0) return;
    // The thread ends between frames: an exit request and a data-ready wake it from its wait.
    cycle.mExitRequested = true;
    kernel::SetEvent(cycle.mDataReady);
    JoinThread(cycle.mDrawThread);
    CloseThread(cycle.mDrawThread);
    cycle.mDrawThread = -1;
    kernel::ResetEvent(cycle.mLastFrameDone);
}

bool cSubmitRender::HasDrawThread() const { return mCycle->mDrawThread >= 0; }

uint32_t cSubmitRender::DrawThreadMain(void* parameter) {
    cSubmitRender& render = *static_cast<cSubmitRender*>(parameter);
    tRenderFrameCycle& cycle = *render.mCycle;
    // So that the first EndFrame does not wait.
    kernel::SetEvent(cycle.mLastFrameDone);
    kernel::cWaitable* const events[2] = {cycle.mDataReady, cycle.mTriggerWait};
    for (;;) {
        const uint32_t result = kernel::WaitForAny(events, 2, kernel::WAIT_INFINITE, true);
        if (result == kernel::WAIT_SIGNALLED) {
            if (cycle.mExitRequested) break;
            const tTicks start = ReadTimer();
            render.DrawFrame();
            AddChartValue("draw", "Draw(ms)", MillisecondsSince(start));
            kernel::SetEvent(cycle.mLastFrameDone);
        } else if (result == kernel::WAIT_SIGNALLED + 1) {
            if (graphics::cDevice* device = cycle.mDevice) {
                const graphics::tObject query = device->CreateQuery(graphics::D3DQUERYTYPE_EVENT);
                if (query) {
                    device->IssueQuery(query, graphics::D3DISSUE_END);
                    while (device->GetQueryData(query, graphics::D3DGETDATA_FLUSH) == graphics::S_FALSE) {
                    }
                    device->Release(query);
                }
            }
            kernel::SetEvent(cycle.mWaitFinished);
        }
        // An I/O completion or anything else: wait again.
    }
    return 0;
}

// ---- The main thread's frame ----

bool cSubmitRender::BeginFrame(float frameTime) {
    tRenderFrameCycle& cycle = *mCycle;
    cycle.mFrameTime = frameTime;
    cycle.mCOORD4OverflowLogged = false;
    return true;
}

void cSubmitRender::WaitForDraw() {
    tRenderFrameCycle& cycle = *mCycle;
    if (cycle.mDrawThread < 0) return;
    const tTicks start = ReadTimer();
    while (kernel::WaitForOne(cycle.mLastFrameDone, kernel::WAIT_INFINITE, true) == kernel::WAIT_IO_COMPLETION) {
    }
    AddChartValue("submit", "WaitForDraw(ms)", MillisecondsSince(start));
    kernel::ResetEvent(cycle.mLastFrameDone);
}

void cSubmitRender::EndFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    WaitForDraw();
    SwapFrame();
    ++cycle.mFrameNumber;
    ++mSubmittedFrames;
    CheckDevice();
    if (cycle.mDrawThread >= 0) {
        kernel::SetEvent(cycle.mDataReady);
    } else if (cycle.mCreated) {
        // No draw thread: the frame is drawn here, at once.
        DrawFrame();
    } else {
        // No device either: presenting is what the texture list counts, and a frame would have been shown.
        RunTextureReleaseList(false, 1);
    }
}

void cSubmitRender::SwapFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    ProcessReleaseLists(false);
    if (cycle.mDrawThread >= 0) {
        // The frames the draw thread presented since the last hand-over.
        const int32_t presents = cycle.mPresents.load();
        RunTextureReleaseList(false, presents - cycle.mPresentsCounted);
        cycle.mPresentsCounted = presents;
    }
    cycle.mParity ^= 1;
    if (cycle.mUsedCOORD4s > cycle.mCOORD4HighWaterMark) cycle.mCOORD4HighWaterMark = cycle.mUsedCOORD4s;
    dbAssert(cycle.mUsedCOORD4s < cycle.mMaxCOORD4s || !cycle.mCreated);
    cycle.mUsedCOORD4s = 0;
    cycle.mCOORD4Buffer ^= 1;
}

uint32_t cSubmitRender::GetFrameNumber() const { return mCycle->mFrameNumber; }
void cSubmitRender::ResetFrameNumber() { mCycle->mFrameNumber = 0; }
int32_t cSubmitRender::GetFrameParity() const { return mCycle->mParity; }
float cSubmitRender::GetFrameTime() const { return mCycle->mFrameTime; }
graphics::cDevice* cSubmitRender::GetDevice() const { return mCycle->mDevice; }

void cSubmitRender::AdoptDevice(graphics::cDevice* device) {
    tRenderFrameCycle& cycle = *mCycle;
    dbAssert(cycle.mDrawThread < 0);
    if (cycle.mDevice == device) return;
    delete cycle.mDevice;
    cycle.mDevice = device;
}

// ---- Per-frame constant memory ----

COORD4* cSubmitRender::AllocateCOORD4s(int32_t count) {
    tRenderFrameCycle& cycle = *mCycle;
    if (!cycle.mCreated || count <= 0) return nullptr;
    const bool fits = static_cast<int64_t>(cycle.mUsedCOORD4s) + count < cycle.mMaxCOORD4s;
    dbAssert(fits && "mUsedCOORD4s + count < mMaxCOORD4s");
    if (!fits) {
        if (!cycle.mCOORD4OverflowLogged) dbPrintf("COORD4 frame memory is full: %d more refused\n", count);
        cycle.mCOORD4OverflowLogged = true;
        return nullptr;
    }
    COORD4* block = cycle.mCOORD4s[cycle.mCOORD4Buffer] + cycle.mUsedCOORD4s;
    cycle.mUsedCOORD4s += count;
    return block;
}

int32_t cSubmitRender::GetUsedCOORD4s() const { return mCycle->mUsedCOORD4s; }
int32_t cSubmitRender::GetMaxCOORD4s() const { return mCycle->mMaxCOORD4s; }
const COORD4* cSubmitRender::GetCOORD4Buffer(int32_t index) const {
    return index == 0 || index == 1 ? mCycle->mCOORD4s[index] : nullptr;
}

// ---- Deferred releases ----

void cSubmitRender::QueueHandleRelease(int32_t kind, int32_t* handle, int32_t frameToDefer) {
    if (!handle) return;
    dbAssert(0 < frameToDefer);
    if (frameToDefer < 1) frameToDefer = 1;
    if (kind < HANDLE_RELEASE_VERTEX_BUFFER || kind > HANDLE_RELEASE_TEXTURE_SET || *handle < 0) {
        *handle = -1;
        return;
    }
    tHandleRelease entry{kind, *handle, frameToDefer, mCycle->mReleaseSequence++, nullptr};
    mCycle->mHandleReleases.Add(entry);
    *handle = -1;
}

void cSubmitRender::QueueMemoryRelease(uint8_t* block) {
    if (!block) return;
    mCycle->mHandleReleases.Add(tHandleRelease{HANDLE_RELEASE_MEMORY, -1, 1, mCycle->mReleaseSequence++, block});
}

void cSubmitRender::QueueTextureRelease(int32_t texture, int32_t frames) {
    if (texture < 0) return;
    if (frames < 1) frames = 1;
    mCycle->mTextureReleases.Add(tTextureRelease{texture, frames, mCycle->mReleaseSequence++});
}

void cSubmitRender::QueueModelDelete(cDeferredDelete* object) {
    if (object) mCycle->mModelDeletes.Add(object);
}
void cSubmitRender::QueueModelRelease(int32_t model) {
    if (model >= 0) mCycle->mModelReleases.Add(model);
}
void cSubmitRender::QueueTextureSetRelease(int32_t set) {
    if (set >= 0) mCycle->mTextureSetReleases.Add(set);
}
void cSubmitRender::QueueDynamicModelRelease(int32_t model) {
    if (model >= 0) mCycle->mDynamicModelReleases.Add(model);
}
void cSubmitRender::SetMaterialBuild(tMaterialBuild build) { mCycle->mMaterialBuild = build; }
void cSubmitRender::QueueMaterialConstantBuild(void* material) {
    if (material) mCycle->mMaterialBuilds.Add(material);
}
void cSubmitRender::SetDynamicModelRelease(tDynamicModelRelease release) { mCycle->mDynamicModelRelease = release; }

int32_t cSubmitRender::GetHandleReleaseCount() const { return mCycle->mHandleReleases.GetCount(); }
int32_t cSubmitRender::GetTextureReleaseCount() const { return mCycle->mTextureReleases.GetCount(); }
int32_t cSubmitRender::GetPendingReleaseCount() const {
    const tRenderFrameCycle& cycle = *mCycle;
    return cycle.mTextureReleases.GetCount() + cycle.mModelDeletes.GetCount() + cycle.mModelReleases.GetCount() +
           cycle.mTextureSetReleases.GetCount() + cycle.mDynamicModelReleases.GetCount() +
           cycle.mMaterialBuilds.GetCount() + cycle.mHandleReleases.GetCount();
}

void cSubmitRender::ProcessReleaseLists(bool immediate) {
    tRenderFrameCycle& cycle = *mCycle;
    cycle.mModelDeletes.Process([](cDeferredDelete* object) {
        delete object;
        return false;
    });
    cycle.mTextureSetReleases.Process([this](int32_t set) {
        ReleaseTextureSet(set);
        return false;
    });
    cycle.mModelReleases.Process([this](int32_t model) {
        ReleaseModel(model);
        return false;
    });
    cycle.mDynamicModelReleases.Process([&cycle](int32_t model) {
        if (cycle.mDynamicModelRelease) cycle.mDynamicModelRelease(model);
        return false;
    });
    cycle.mMaterialBuilds.Process([&cycle](void* material) {
        if (cycle.mMaterialBuild) cycle.mMaterialBuild(material);
        return false;
    });
    RunHandleReleaseList(immediate);
}

void cSubmitRender::RunHandleReleaseList(bool immediate) {
    mCycle->mHandleReleases.Process([this, immediate](tHandleRelease& entry) {
        if (!CountDown(entry.mFramesLeft, immediate, 1)) return true;
        switch (entry.mKind) {
            case HANDLE_RELEASE_VERTEX_BUFFER: ReleaseVertexBuffer(static_cast<uint32_t>(entry.mHandle)); break;
            case HANDLE_RELEASE_MODEL: ReleaseModel(entry.mHandle); break;
            case HANDLE_RELEASE_TEXTURE_SET: ReleaseTextureSet(entry.mHandle); break;
            case HANDLE_RELEASE_MEMORY: delete[] entry.mBlock; break;
            default: break;  // index buffers have no manager of their own yet
        }
        return false;
    });
}

void cSubmitRender::RunTextureReleaseList(bool immediate, int32_t presents) {
    if (!immediate && presents <= 0) return;
    mCycle->mTextureReleases.Process([this, immediate, presents](tTextureRelease& node) {
        if (!CountDown(node.mFramesLeft, immediate, presents)) return true;
        ReleaseTexture(node.mTexture);
        return false;
    });
}

void cSubmitRender::DropFrameCycleQueues() {
    tRenderFrameCycle& cycle = *mCycle;
    cycle.mTextureReleases.DropAll();
    cycle.mModelDeletes.DropAll();
    cycle.mModelReleases.DropAll();
    cycle.mTextureSetReleases.DropAll();
    cycle.mDynamicModelReleases.DropAll();
    cycle.mMaterialBuilds.DropAll();
    cycle.mHandleReleases.DropAll();
}

void cSubmitRender::ReleaseDeferred(eRenderResourceKind kind, int32_t handle, int32_t frames) {
    if (handle < 0) return;
    if (frames < 1) frames = 1;
    if (kind == eRenderResourceKind::Texture) {
        QueueTextureRelease(handle, frames);
    } else if (kind == eRenderResourceKind::Model) {
        QueueHandleRelease(HANDLE_RELEASE_MODEL, &handle, frames);
    } else if (kind == eRenderResourceKind::TextureSet) {
        QueueHandleRelease(HANDLE_RELEASE_TEXTURE_SET, &handle, frames);
    }
}

int32_t cSubmitRender::GetDeferredReleaseCount() const {
    const tRenderFrameCycle& cycle = *mCycle;
    int32_t count = cycle.mTextureReleases.GetCount();
    for (int32_t i = 0; i < cycle.mHandleReleases.GetCount(); ++i) {
        const int32_t kind = cycle.mHandleReleases.Get(i)->mKind;
        count += kind == HANDLE_RELEASE_MODEL || kind == HANDLE_RELEASE_TEXTURE_SET ? 1 : 0;
    }
    return count;
}

const cSubmitRender::tDeferredRelease* cSubmitRender::GetDeferredRelease(int32_t n) const {
    // The two lists merged by the order the releases were queued in.
    const tRenderFrameCycle& cycle = *mCycle;
    struct tPending {
        uint32_t mSequence;
        tDeferredRelease mRelease;
    };
    auto pending = [&cycle](int32_t i, tPending* out) {
        const int32_t textures = cycle.mTextureReleases.GetCount();
        if (i < textures) {
            const tTextureRelease* node = cycle.mTextureReleases.Get(i);
            *out = {node->mSequence, {eRenderResourceKind::Texture, node->mTexture, node->mFramesLeft}};
            return true;
        }
        const tHandleRelease* entry = cycle.mHandleReleases.Get(i - textures);
        if (entry->mKind != HANDLE_RELEASE_MODEL && entry->mKind != HANDLE_RELEASE_TEXTURE_SET) return false;
        const eRenderResourceKind kind =
            entry->mKind == HANDLE_RELEASE_MODEL ? eRenderResourceKind::Model : eRenderResourceKind::TextureSet;
        *out = {entry->mSequence, {kind, entry->mHandle, entry->mFramesLeft}};
        return true;
    };
    const int32_t total = cycle.mTextureReleases.GetCount() + cycle.mHandleReleases.GetCount();
    for (int32_t i = 0; i < total; ++i) {
        tPending candidate{};
        if (!pending(i, &candidate)) continue;
        int32_t earlier = 0;
        for (int32_t j = 0; j < total; ++j) {
            tPending other{};
            if (j != i && pending(j, &other) && other.mSequence - candidate.mSequence > 0x80000000u) ++earlier;
        }
        if (earlier == n) {
            cycle.mDeferredView = candidate.mRelease;
            return &cycle.mDeferredView;
        }
    }
    return nullptr;
}

// ---- The draw side ----

void cSubmitRender::DrawFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    graphics::cDevice* device = cycle.mDevice;
    if (!device) return;
    // 1-2: the take-over window, with the textures of the current lock list locked.
    const int32_t list = cycle.mTextureLockList;
    for (int32_t i = 0; i < cycle.mTextureLockCount[list]; ++i) {
        tTextureLock& lock = cycle.mTextureLocks[list][i];
        int32_t pitch = 0;
        lock.mData = lock.mObject ? device->LockTexture(lock.mObject, 0, 0, &pitch) : nullptr;
    }
    if (device->BeginScene() == graphics::D3D_OK) {
        cycle.mKeptRenderTarget = device->GetRenderTarget(0);
        cycle.mKeptDepthSurface = device->GetDepthStencilSurface();
    }
    cycle.mBetweenEndFrameAndBeginFrame = true;
    cycle.mBetweenEndFrameAndBeginFrame = false;
    for (int32_t i = 0; i < cycle.mTextureLockCount[list]; ++i) {
        tTextureLock& lock = cycle.mTextureLocks[list][i];
        if (lock.mData) device->UnlockTexture(lock.mObject, 0);
        lock.mData = nullptr;
    }
    cycle.mTextureLockList ^= 1;
    // 3-8: every render target in the draw order.
    cycle.mAllDrawsFinishedOnGPU = false;
    for (int32_t position = 0; position < cDrawRender::NUM_RENDER_TARGETS; ++position) {
        const int32_t target = cycle.mDrawOrder[position];
        if (target < 0 || target >= cDrawRender::NUM_RENDER_TARGETS) continue;
        const tDrawTarget& record = cycle.mDrawTargets[target];
        if (record.mBefore) record.mBefore(target);
        if (record.mActive && record.mTexture != cDrawRender::NO_DRAW_TEXTURE) {
            if (record.mAfter) record.mAfter(target);
        }
    }
    // 9: the surfaces kept at the frame's start.
    if (cycle.mKeptRenderTarget) device->Release(cycle.mKeptRenderTarget);
    if (cycle.mKeptDepthSurface) device->Release(cycle.mKeptDepthSurface);
    cycle.mKeptRenderTarget = cycle.mKeptDepthSurface = 0;
    // 10: the device hook before the scene ends.
    if (gBeforeEndOfSceneHook) gBeforeEndOfSceneHook();
    // 11: the end-of-frame fence.
    if (!gDisableEndFrameFence) {
        const tTicks start = ReadTimer();
        const graphics::tObject query = device->CreateQuery(graphics::D3DQUERYTYPE_EVENT);
        if (query) {
            device->IssueQuery(query, graphics::D3DISSUE_END);
            while (device->GetQueryData(query, graphics::D3DGETDATA_FLUSH) == graphics::S_FALSE) {
            }
            device->Release(query);
        }
        AddChartValue("draw", "EndFrameQuery(ms)", MillisecondsSince(start));
    }
    // 12-14.
    device->EndScene();
    if (gAfterEndOfSceneHook) gAfterEndOfSceneHook();
    device->Present(nullptr, GetPresentDestination());
    ++cycle.mDrawnFrames;
    ++cycle.mPresents;
    // With a draw thread the presents are counted at the hand-over, where the main thread owns the
    // resource tables; drawn here on the main thread, they count at once.
    if (cycle.mDrawThread < 0) {
        cycle.mPresentsCounted = cycle.mPresents;
        RunTextureReleaseList(false, 1);
    }
}

void cDrawRender::WaitForAllDrawsFinished() {
    cDrawRender& render = static_cast<cDrawRender&>(cSubmitRender::Instance());
    tRenderFrameCycle& cycle = *render.mCycle;
    GetGPUAssetCreationHelper().ProcessQueue();
    if (cycle.mDrawThread >= 0) {
        kernel::SetEvent(cycle.mTriggerWait);
        while (kernel::WaitForOne(cycle.mWaitFinished, kernel::WAIT_INFINITE, true) == kernel::WAIT_IO_COMPLETION) {
        }
    }
    render.RunTextureReleaseList(true, 0);
    render.ProcessReleaseLists(true);
    cycle.mAllDrawsFinishedOnGPU = true;
    if (cycle.mWaitFinished) kernel::ResetEvent(cycle.mWaitFinished);
}

bool cDrawRender::AreAllDrawsFinishedOnGPU() const { return mCycle->mAllDrawsFinishedOnGPU; }
bool cDrawRender::IsBetweenMTEndFrameAndMTBeginFrame() const { return mCycle->mBetweenEndFrameAndBeginFrame; }
int32_t cDrawRender::GetDrawnFrames() const { return mCycle->mDrawnFrames; }

bool cDrawRender::AddTextureLock(int32_t texture, int32_t list) {
    tRenderFrameCycle& cycle = *mCycle;
    if (list != 0 && list != 1) return false;
    if (cycle.mTextureLockCount[list] >= MAX_TEXTURE_LOCKS) {
        dbPrintf("Texture lock list %d is full: texture %d not added\n", list, texture);
        return false;
    }
    tTextureLock& lock = cycle.mTextureLocks[list][cycle.mTextureLockCount[list]++];
    lock = tTextureLock{};
    lock.mTexture = texture;
    if (const tRenderResource* resource = GetResource(texture)) lock.mObject = resource->mDeviceTexture;
    return true;
}

int32_t cDrawRender::RemoveTextureLock(int32_t texture, int32_t list) {
    tRenderFrameCycle& cycle = *mCycle;
    if (list != 0 && list != 1) return 0;
    int32_t& count = cycle.mTextureLockCount[list];
    for (int32_t i = 0; i < count; ++i) {
        if (cycle.mTextureLocks[list][i].mTexture != texture) continue;
        for (int32_t j = i + 1; j < count; ++j) cycle.mTextureLocks[list][j - 1] = cycle.mTextureLocks[list][j];
        --count;
        return i;
    }
    return count;
}

void* cDrawRender::GetLockedTexturePointer(int32_t texture, int32_t list) const {
    const tRenderFrameCycle& cycle = *mCycle;
    if (list != 0 && list != 1) return nullptr;
    for (int32_t i = 0; i < cycle.mTextureLockCount[list]; ++i)
        if (cycle.mTextureLocks[list][i].mTexture == texture) return cycle.mTextureLocks[list][i].mData;
    return nullptr;
}

int32_t cDrawRender::GetTextureLockCount(int32_t list) const {
    return list == 0 || list == 1 ? mCycle->mTextureLockCount[list] : 0;
}

void cDrawRender::AddTextureSubstitution(int32_t texture, int32_t substitute, int32_t renderTarget) {
    tRenderFrameCycle& cycle = *mCycle;
    if (cycle.mSubstitutionCount >= MAX_TEXTURE_SUBSTITUTIONS) return;
    cycle.mSubstitutions[cycle.mSubstitutionCount++] = tTextureSubstitution{texture, substitute, renderTarget};
}

void cDrawRender::RemoveTextureSubstitution(int32_t texture, int32_t substitute, int32_t renderTarget) {
    tRenderFrameCycle& cycle = *mCycle;
    for (int32_t i = 0; i < cycle.mSubstitutionCount; ++i) {
        const tTextureSubstitution& entry = cycle.mSubstitutions[i];
        if (entry.mTexture != texture || entry.mSubstitute != substitute || entry.mRenderTarget != renderTarget)
            continue;
        cycle.mSubstitutions[i] = cycle.mSubstitutions[--cycle.mSubstitutionCount];
        return;
    }
}

int32_t cDrawRender::GetTextureSubstitutionCount() const { return mCycle->mSubstitutionCount; }

void cDrawRender::SetRenderTargetCallbacks(int32_t renderTarget, tRenderTargetCallback before,
                                           tRenderTargetCallback after) {
    if (renderTarget < 0 || renderTarget >= NUM_RENDER_TARGETS) return;
    mCycle->mDrawTargets[renderTarget].mBefore = before;
    mCycle->mDrawTargets[renderTarget].mAfter = after;
}

void cDrawRender::SetRenderTargetDrawState(int32_t renderTarget, bool active, int32_t texture) {
    if (renderTarget < 0 || renderTarget >= NUM_RENDER_TARGETS) return;
    mCycle->mDrawTargets[renderTarget].mActive = active;
    mCycle->mDrawTargets[renderTarget].mTexture = texture;
}

void cDrawRender::SetDrawOrder(int32_t position, int32_t renderTarget) {
    if (position < 0 || position >= NUM_RENDER_TARGETS) return;
    mCycle->mDrawOrder[position] = renderTarget;
}
