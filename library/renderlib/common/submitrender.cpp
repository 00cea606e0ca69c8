// The frame cycle of the render object: the hand-over of each recorded frame from the main thread to
// the "Draw Thread" through four auto-reset events, the double-buffered per-frame memory, and the
// deferred release lists that keep a resource alive until no frame in flight can still use it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/assetdefragmanager.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/dynamicdrawnodes.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/framedump.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/releaselist.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/scalabilityprofile.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/submitrender_local.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturerangeconstants.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/common/texturesetmanager_local.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/renderlib/common/vertexdeclaration.h"
#include "library/renderlib/nextgen/hwboundshaderconstantset.h"
#include "library/renderlib/nextgen/hwinstancemanager.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/renderlib/nextgen/shaderconstantmanager.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/renderlib/pc/drawnodes.h"
#include "library/renderlib/pc/drawrender.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "platform/graphics/graphics.h"
#include "platform/kernel/kernel.h"

// CreateOwned reads these sizes while the render object is built, and Init reads the glyph count
// when it first makes the text buffers. A value changed after that resizes nothing until the
// object is destroyed and created again.
tRenderCapacities gRenderCapacities;

namespace {

// One entry of the mixed handle list. mKind decides which field counts: the resource kinds use
// mHandle, while the memory kind uses either mBlock or mObject and leaves the other null.
struct tHandleRelease {
    int32_t mKind = 0;
    int32_t mHandle = -1;
    // Passes of RunHandleReleaseList still to go. SwapFrame makes one pass per EndFrame, so an
    // entry queued with 1 is released at the next EndFrame and one queued with 3 at the third.
    int32_t mFramesLeft = 0;
    // Drawn from the same counter as the texture entries' number, which lets GetDeferredRelease
    // put the two lists into one order.
    uint32_t mSequence = 0;
    uint8_t* mBlock = nullptr;  // memory blocks only
    // Memory blocks with their own release.
    cSubmitRender::cDeferredDelete* mObject = nullptr;
};

// Textures have a list of their own because they age by presented frames, not by EndFrames:
// RunTextureReleaseList may take several off mFramesLeft in one pass, or none.
struct tTextureRelease {
    int32_t mTexture = -1;
    int32_t mFramesLeft = 0;
    uint32_t mSequence = 0;
};

// mObject is looked up once, when AddTextureLock adds the entry. mData holds a pointer only
// between the lock and the unlock near the start of DrawFrame and is null the rest of the time.
struct tTextureLock {
    int32_t mTexture = -1;
    graphics::tObject mObject = 0;
    void* mData = nullptr;
};

// The persistent constant blocks: 2 x slots blocks of bones x 3 COORD4s (three rows of a bone matrix
// per bone) that keep their contents across frames, a stack of free block offsets, and the blocks freed
// during the frame, which are handed out again only after ReturnFreedConstantBlocks.
struct tConstantBlockArea {
    // A block goes from free to in use in AllocateConstantBlock, to freed in FreeConstantBlock and
    // back to free in ReturnFreedConstantBlocks. Its offset lies on mFreeStack in the first state,
    // on mFreed in the third and on neither while in use.
    enum : uint8_t { BLOCK_FREE, BLOCK_IN_USE, BLOCK_FREED };
    COORD4* mArea = nullptr;
    int32_t* mFreeStack = nullptr;  // offsets in COORD4s
    int32_t mFreeCount = 0;
    int32_t* mFreed = nullptr;
    int32_t mFreedCount = 0;
    uint8_t* mStates = nullptr;  // per block, so that a block freed twice is refused
    int32_t mBlocks = 0;
    int32_t mBlockCOORD4s = 0;
};

// Takes effect only while mRenderTarget draws. DrawRenderTarget applies it before the target's
// viewports and restores it after them.
struct tTextureSubstitution {
    int32_t mTexture = -1;
    int32_t mSubstitute = -1;
    int32_t mRenderTarget = -1;
};

// Tests the chart manager's limits before looking up a name, so timing code may call this whether
// or not charts were set up. A counter that cannot be had drops the value.
void AddChartValue(const char* chartName, const char* counterName, float value) {
    if (gChartzManager.mMaxCounters <= 0 || gChartzManager.mMaxFrameTrackers <= 0) return;
    cChartzFrameTracker* chart = cChartzManager::GetFrameTracker(chartName);
    if (cChartzCounter* counter = cChartzManager::GetCounter(counterName, chart)) counter->Add(value);
}

float MillisecondsSince(tTicks start) { return TimerDeltaSeconds(start, ReadTimer()) * 1000.0f; }

// Whether a countdown entry is due now: immediately, or when its count before this pass was 1.
bool CountDown(int32_t& framesLeft, bool immediate, int32_t passes) {
    if (immediate) return true;
    // The test is for zero or less because several passes can be taken at once: 3 with single
    // passes goes 2, 1, 0 and is due at the third, while 3 with two passes at a time goes 1, then
    // -1.
    framesLeft -= passes;
    return framesLeft <= 0;
}

}  // namespace

// The state behind cSubmitRender and cDrawRender, held in one shared instance. The paired copies,
// such as constant stacks, text staging, draw nodes and COORD4 buffers, belong to one thread each
// and change sides in SwapFrame, while the draw thread waits. What both threads touch while they
// run is atomic or has a mutex, so a new member needs one of these two arrangements.
struct tRenderFrameCycle {
    // Made by CreateRenderObject.
    bool mCreated = false;
    graphics::cDevice* mDevice = nullptr;
    // Main thread to draw thread: EndFrame sets it when a frame is ready, and Shutdown sets it
    // after raising mExitRequested.
    kernel::cWaitable* mDataReady = nullptr;
    // Draw thread to main thread: set once as the thread starts and again after each frame it
    // draws. WaitForDraw consumes it.
    kernel::cWaitable* mLastFrameDone = nullptr;
    // The request half of WaitForAllDrawsFinished; the draw thread answers through mWaitFinished
    // once the GPU has run dry and nothing is bound.
    kernel::cWaitable* mTriggerWait = nullptr;
    kernel::cWaitable* mWaitFinished = nullptr;
    COORD4* mCOORD4s[2] = {};
    int32_t mCOORD4Regions[2] = {-1, -1};  // so that commands may refer to frame constants
    // Capacity of each of the two buffers. The last COORD4 is not handed out, because
    // AllocateCOORD4s wants the new total strictly below this number.
    int32_t mMaxCOORD4s = 0;
    cRenderCommandBuffer mCommandBuffers;

    // Started by Init.
    int32_t mDrawThread = -1;
    int32_t mSubmitThread = -1;
    std::atomic<bool> mExitRequested{false};

    // The submit side's frame.
    uint32_t mFrameNumber = 0;
    int32_t mParity = 0;
    float mFrameTime = 0.0f;
    // The buffer the submit frame allocates from. The other one holds the constants of the frame
    // being drawn and must not be written until the next swap.
    int32_t mCOORD4Buffer = 0;
    int32_t mUsedCOORD4s = 0;
    int32_t mCOORD4HighWaterMark = 0;
    bool mCOORD4OverflowLogged = false;

    // The draw side.
    std::atomic<bool> mAllDrawsFinishedOnGPU{true};
    std::atomic<bool> mBetweenEndFrameAndBeginFrame{false};
    cMutex mTakeOverMutex{"Take-Over Window Mutex"};
    std::atomic<int32_t> mPresents{0};
    // How many of mPresents the texture release list has been charged with. With 10 presented and
    // 8 counted, the next SwapFrame ages the list by 2.
    int32_t mPresentsCounted = 0;
    int32_t mDrawnFrames = 0;
    tTextureLock mTextureLocks[2][cDrawRender::MAX_TEXTURE_LOCKS];
    int32_t mTextureLockCount[2] = {};
    // The list DrawFrame locks next. It flips with each drawn frame, so an entry in one list is
    // locked in every second frame.
    int32_t mTextureLockList = 0;
    tTextureSubstitution mSubstitutions[cDrawRender::MAX_TEXTURE_SUBSTITUTIONS];
    int32_t mSubstitutionCount = 0;
    // Indexed by render target, not by position in mDrawOrder, so a hook stays with its target
    // when the order changes.
    cDrawRender::tRenderTargetCallback mBeforeDraw[cDrawRender::NUM_RENDER_TARGETS] = {};
    cDrawRender::tRenderTargetCallback mAfterDraw[cDrawRender::NUM_RENDER_TARGETS] = {};
    int32_t mDrawOrder[cDrawRender::NUM_RENDER_TARGETS] = {};
    // BeginDeviceFrame fetches both surfaces and DrawFrame releases them near the frame's end.
    // They stay 0 when the scene could not be begun.
    graphics::tObject mKeptRenderTarget = 0;
    graphics::tObject mKeptDepthSurface = 0;
    // Remembers resource handles, with -1 for nothing known, and is shared with the command
    // executor. mDeviceSideCache remembers device objects and render states. Code that changes a
    // binding directly on the device has to bring the matching cache into line, or a later draw
    // takes the old binding for current.
    tDeviceStateCache mDeviceCache;
    cDeviceStateCache mDeviceSideCache;
    const tCommandRuntimeState* mRuntimePassState = nullptr;
    tDrawShaderState mShaderState;
    tDrawExecution mExecution;
    bool mDumpingFrame = false;
    int32_t mCurrentRenderTarget = -1;
    int32_t mCurrentViewport = -1;
    uint32_t mConstantColour = 0xFFFFFFu;
    uint32_t mCachedDeclaration = 0;
    uint8_t mShaderConstantTable[1024] = {};
    // The device texture each pixel sampler was last given by SetSamplerTexture (0 none).
    graphics::tObject mSamplerTextures[tDrawDescription::NUM_SAMPLERS] = {};
    std::atomic<bool> mRenderTargetsDone{true};
    uint32_t mDrawProfilerFrame = 0;

    // Double-buffered per-frame state: [mSubmitSide] is written by the main thread, the other copy is
    // read by the draw thread; SwapFrameConstantState exchanges them.
    int32_t mSubmitSide = 0;
    cShaderConstantSetStack* mShaderConstantStacks[2] = {};
    cDynamicTextureSetBuilder* mDynamicTextureBuilders[2] = {};
    uint8_t* mTextStaging[2] = {};
    int32_t mTextGlyphs[2] = {};
    // Per side, the text vertex buffer its frame uses. Both threads reach the same buffer for a
    // frame, since SwapFrame steps the entry of the side that becomes the submit side and leaves
    // the entry of the frame being handed over.
    int32_t mTextRing[2] = {};
    int32_t mMaxTextGlyphs = 0;
    int32_t mTextVertexBuffers[cSubmitRender::NUM_TEXT_VERTEX_BUFFERS] = {-1, -1, -1};
    int32_t mTextGlyphHighWaterMark = 0;

    // The draw-node arrays: [mSubmitNodes] is the submit array.
    tDrawNode* mDrawNodes[2] = {};
    int32_t mDrawNodeCounts[2] = {};
    int32_t mSubmitNodes = 0;
    int32_t mDrawNodeHighWaterMark = 0;
    bool mDrawNodesFullLogged = false;

    // The draw side's ring of three frames of vertex buffer releases. The main thread's temporary
    // buffers and the draw thread's velocity buffers are queued into it while both threads run.
    cMutex mVertexBufferReleaseMutex{"Vertex Buffer Release Mutex"};
    int32_t* mVertexBufferReleases[3] = {};
    int32_t mVertexBufferReleaseCounts[3] = {};
    // Room in each of the three slots. A release that finds the slot full goes to mHandleReleases
    // with a count of 3.
    int32_t mMaxVertexBufferReleases = 0;
    int32_t mVertexBufferWriteSlot = 0;  // the oldest slot is the one after it

    // The managers the render object owns.
    cShaderConstantSetManager* mShaderConstantSets = nullptr;
    cShaderConstantNameRegistry* mShaderConstantNames = nullptr;
    cDynamicTextureSetManager* mDynamicTextureSets = nullptr;
    cDynamicDrawNodeManager* mDynamicDrawNodes = nullptr;
    cTextureManager* mTextureManager = nullptr;
    cTextureSetManager* mTextureSets = nullptr;
    cFontManager* mFontManager = nullptr;
    cTextureRangeConstants mTextureRanges;
    cVertexDeclarationManager* mVertexDeclarations = nullptr;
    cVertexBufferManager* mVertexBuffers = nullptr;
    cIndexBufferManager* mIndexBuffers = nullptr;
    cShaderArchives* mShaderArchives = nullptr;
    cShaderConstantManager* mShaderConstantManager = nullptr;
    cRenderLibShaderConstantManager* mRenderLibConstants = nullptr;
    tConstantBlockArea mConstantBlocks;
    cHWInstanceManager mHWInstances;

    // The submit side.
    tDrawDescription mDescription;
    int32_t mRenderParity = 0;

    // The seven deferred release lists, each with its own mutex.
    cReleaseList<tTextureRelease, cSubmitRender::RELEASE_LIST_SIZE> mTextureReleases{"Texture Release Mutex"};
    cReleaseList<cSubmitRender::cDeferredDelete*, cSubmitRender::RELEASE_LIST_SIZE> mModelDeletes{"Model Delete Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mModelReleases{"Model Release Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mTextureSetReleases{"Texture Set Release Mutex"};
    cReleaseList<int32_t, cSubmitRender::RELEASE_LIST_SIZE> mDynamicModelReleases{"Dynamic Model Release Mutex"};
    cMaterialBuildQueue mMaterialBuilds{"Material Shader Constant Handle Build Mutex"};
    // All -1 until BuildPresetMaterialSets runs; entry 0 is its mark for work already done.
    int32_t mPresetMaterialSets[cSubmitRender::NUM_PRESET_MATERIAL_SETS] = {-1, -1, -1, -1, -1};
    cReleaseList<tHandleRelease, cSubmitRender::HANDLE_RELEASE_LIST_SIZE> mHandleReleases{"Handle Release Mutex"};
    // Shared by the handle list and the texture list, and atomic so that releases queued from
    // different threads get distinct numbers. It may wrap, so two numbers are compared by their
    // difference and not by size.
    std::atomic<uint32_t> mReleaseSequence{0};
    // When set, it receives the queued dynamic models in place of mDynamicRenderer.
    cSubmitRender::tDynamicModelRelease mDynamicModelRelease = nullptr;
    cDynamicRenderer* mDynamicRenderer = nullptr;
    // The storage behind the pointer GetDeferredRelease returns; the next successful call
    // overwrites it.
    mutable cSubmitRender::tDeferredRelease mDeferredView;

    tRenderFrameCycle() { ResetObjectState(); }

    // What a fresh render object starts with; the release lists and their hooks are the recording
    // submit side's and are dropped with it.
    void ResetObjectState() {
        for (int32_t i = 0; i < cDrawRender::NUM_RENDER_TARGETS; ++i) {
            // Position i draws target i until SetDrawOrder says otherwise.
            mDrawOrder[i] = i;
            mBeforeDraw[i] = mAfterDraw[i] = nullptr;
        }
        ResetRenderTargetState();
        ResetDrawSubmitState();
        mTextureLockCount[0] = mTextureLockCount[1] = 0;
        mTextureLockList = 0;
        mSubstitutionCount = 0;
        mDrawNodeHighWaterMark = 0;
        mCOORD4HighWaterMark = 0;
        mUsedCOORD4s = 0;
        mCOORD4Buffer = 0;
        mSubmitSide = 0;
        mSubmitNodes = 0;
        mVertexBufferWriteSlot = 0;
        mTextRing[0] = mTextRing[1] = 0;
        mCurrentRenderTarget = mCurrentViewport = -1;
        // Nothing is being drawn yet, so both flags start in the finished state.
        mRenderTargetsDone = true;
        mAllDrawsFinishedOnGPU = true;
        cSubmitRender::ResetDrawDescription(mDescription);
        mDeviceCache.Reset();
        mShaderState.Reset();
    }

    // Built on first use and kept until the program ends. Destroying the render object empties the
    // cycle but does not delete it, so mCycle stays a good pointer across a destroy and a new
    // create.
    static tRenderFrameCycle& Shared() {
        static tRenderFrameCycle cycle;
        return cycle;
    }
};

// ---- Creation ----

cSubmitRender::cSubmitRender() : mCycle(&tRenderFrameCycle::Shared()) {}

// The one object is a cDrawRender although callers see a cSubmitRender. That is what makes the
// static_casts of this to cDrawRender in DrawFrame and its helpers valid.
cSubmitRender& cSubmitRender::Instance() {
    static cDrawRender render;
    return render;
}

namespace {
// The formatted name, with the process id in it, serves the failure message alone; the event
// itself is created without it.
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

template <typename T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

template <typename T>
void DeleteArrayAndClear(T*& block) {
    delete[] block;
    block = nullptr;
}

// Takes the cycle apart in order of use: whatever holds handles or pointers into a table goes
// before that table. CreateRenderObject also calls it after a failure halfway, so any member may
// still be null or -1 here. The draw thread must have ended.
void FreeCycle(tRenderFrameCycle& cycle) {
    CloseEvent(cycle.mDataReady);
    CloseEvent(cycle.mLastFrameDone);
    CloseEvent(cycle.mTriggerWait);
    CloseEvent(cycle.mWaitFinished);
    cycle.mCommandBuffers.Destroy();
    // The executor holds the device it was made for.
    cycle.mExecution.mExecutor.reset();
    cycle.mExecution.mExecutorDevice = nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        // The region is unregistered before its memory is deleted, so no registered region covers
        // freed memory.
        UnregisterCommandRegion(cycle.mCOORD4Regions[i]);
        cycle.mCOORD4Regions[i] = -1;
        DeleteArrayAndClear(cycle.mCOORD4s[i]);
        DeleteAndClear(cycle.mShaderConstantStacks[i]);
        DeleteAndClear(cycle.mDynamicTextureBuilders[i]);
        DeleteArrayAndClear(cycle.mTextStaging[i]);
        DeleteArrayAndClear(cycle.mDrawNodes[i]);
        cycle.mTextGlyphs[i] = cycle.mDrawNodeCounts[i] = 0;
    }
    for (int32_t i = 0; i < 3; ++i) {
        DeleteArrayAndClear(cycle.mVertexBufferReleases[i]);
        cycle.mVertexBufferReleaseCounts[i] = 0;
    }
    // The shader tables hold declarations, device shaders and constant records: they go first.
    DeleteAndClear(cycle.mShaderArchives);
    DeleteAndClear(cycle.mShaderConstantManager);
    DeleteAndClear(cycle.mRenderLibConstants);
    cSubmitRender::Instance().DestroyConstantBlockArea();
    // The range table outlives the registry it points into: it forgets it with the ranges.
    cycle.mTextureRanges = cTextureRangeConstants{};
    DeleteAndClear(cycle.mShaderConstantNames);
    // The presets go with their table.
    for (int32_t& set : cycle.mPresetMaterialSets) set = -1;
    DeleteAndClear(cycle.mShaderConstantSets);
    DeleteAndClear(cycle.mDynamicTextureSets);
    DeleteAndClear(cycle.mDynamicDrawNodes);
    // Every set and font lets go of its textures before the texture table goes.
    DeleteAndClear(cycle.mTextureSets);
    cSubmitRender::Instance().ReleaseSystemFont();
    DeleteAndClear(cycle.mFontManager);
    DeleteAndClear(cycle.mTextureManager);
    cSubmitRender& render = cSubmitRender::Instance();
    // The callbacks were registered with the manager's address as their context. They come off
    // before the manager is deleted, or a device loss would call into freed memory.
    if (cycle.mVertexBuffers) {
        render.UnregisterManagerCallback(cVertexBufferManager::OnDeviceLost, cycle.mVertexBuffers);
        render.UnregisterDeviceCallback(cVertexBufferManager::OnDeviceReset, cycle.mVertexBuffers);
    }
    if (cycle.mIndexBuffers) {
        render.UnregisterManagerCallback(cIndexBufferManager::OnDeviceLost, cycle.mIndexBuffers);
        render.UnregisterDeviceCallback(cIndexBufferManager::OnDeviceReset, cycle.mIndexBuffers);
    }
    // The dynamic models give their buffers and declarations back while both managers exist; their
    // listed last releases are done with them and must not reach the next render object's models.
    DeleteAndClear(cycle.mDynamicRenderer);
    cycle.mDynamicModelReleases.DropAll();
    // The helper keeps the two manager pointers for its queued fills, so it has to forget them
    // before they are deleted below.
    GetGPUAssetCreationHelper().SetBufferManagers(nullptr, nullptr);
    // These handles are released through the vertex buffer manager and so must go before it. Since
    // mTextStaging is null by now too, the next Init makes both the staging memory and these
    // buffers anew.
    for (int32_t& buffer : cycle.mTextVertexBuffers) {
        if (buffer != -1 && cycle.mVertexBuffers) cycle.mVertexBuffers->Release(buffer);
        buffer = -1;
    }
    DeleteAndClear(cycle.mVertexBuffers);
    DeleteAndClear(cycle.mIndexBuffers);
    DeleteAndClear(cycle.mVertexDeclarations);
    // Last of all, because the managers deleted above were given this device.
    DeleteAndClear(cycle.mDevice);
    cycle.mCreated = false;
}

// The managers and per-frame memory, in the order the render object builds them; false when one
// could not be made.
bool CreateOwned(tRenderFrameCycle& cycle, cSubmitRender& render) {
    cycle.mTextureManager = new (std::nothrow) cTextureManager(render, GetRefTableCapacity(eRefTable::Textures));
    cycle.mTextureSets = new (std::nothrow) cTextureSetManager(GetRefTableCapacity(eRefTable::TextureSets));
    if (!cycle.mTextureSets || cycle.mTextureSets->GetCapacity() == 0) return false;
    cycle.mFontManager = new (std::nothrow) cFontManager(render, GetRefTableCapacity(eRefTable::Fonts));
    if (!cycle.mFontManager) return false;
    cycle.mVertexDeclarations = new (std::nothrow) cVertexDeclarationManager(cycle.mDevice);
    if (!cycle.mVertexDeclarations || cycle.mVertexDeclarations->GetCapacity() == 0) return false;
    cycle.mVertexBuffers =
        new (std::nothrow) cVertexBufferManager(GetRefTableCapacity(eRefTable::VertexBuffers), cycle.mDevice);
    cycle.mIndexBuffers =
        new (std::nothrow) cIndexBufferManager(GetRefTableCapacity(eRefTable::IndexBuffers), cycle.mDevice);
    if (!cycle.mVertexBuffers || !cycle.mIndexBuffers) return false;
    // From here on CreateVertexBufferFromData and CreateIndexBufferFromData can queue fills with
    // the helper.
    GetGPUAssetCreationHelper().SetBufferManagers(cycle.mVertexBuffers, cycle.mIndexBuffers);
    render.RegisterManagerCallback(cVertexBufferManager::OnDeviceLost, 3, cycle.mVertexBuffers);
    render.RegisterDeviceCallback(cVertexBufferManager::OnDeviceReset, 1, cycle.mVertexBuffers);
    render.RegisterManagerCallback(cIndexBufferManager::OnDeviceLost, 3, cycle.mIndexBuffers);
    render.RegisterDeviceCallback(cIndexBufferManager::OnDeviceReset, 1, cycle.mIndexBuffers);
    cycle.mShaderConstantSets = new (std::nothrow) cShaderConstantSetManager(cShaderConstantSetManager::MAX_SETS);
    if (!cycle.mTextureManager || !cycle.mShaderConstantSets || cycle.mShaderConstantSets->GetCapacity() == 0)
        return false;
    const int32_t stackDepth = std::max(gRenderCapacities.mShaderConstantStackDepth, 1);
    // The manager takes its capacity as an int16_t, and 32767 is the largest one. Without the
    // clamp a setting of 40000 would turn into -25536 in the cast below.
    const int32_t dynamicSets = std::clamp(gRenderCapacities.mDynamicTextureSets, 1, 32767);
    const int32_t dynamicDepth = std::max(gRenderCapacities.mDynamicTextureStackDepth, 1);
    for (cShaderConstantSetStack*& stack : cycle.mShaderConstantStacks) {
        stack = new (std::nothrow)
            cShaderConstantSetStack(*cycle.mShaderConstantSets, stackDepth, cShaderConstantSetManager::MAX_SETS);
        if (!stack || !stack->IsValid()) return false;
    }
    cycle.mShaderConstantNames = new (std::nothrow) cShaderConstantNameRegistry(
        *cycle.mShaderConstantSets, GetRefTableCapacity(eRefTable::VirtualShaderConstantRegisters));
    if (!cycle.mShaderConstantNames || cycle.mShaderConstantNames->GetCapacity() == 0) return false;
    // The registry reads the stack the main thread is not writing. SwapFrameConstantState renews
    // this pointer at each hand-over.
    cycle.mShaderConstantNames->SetDrawStack(cycle.mShaderConstantStacks[cycle.mSubmitSide ^ 1]);
    cycle.mShaderConstantManager = new (std::nothrow) cShaderConstantManager(*cycle.mShaderConstantNames);
    if (!cycle.mShaderConstantManager) return false;
    cycle.mShaderConstantManager->SetDevice(cycle.mDevice);
    cycle.mRenderLibConstants = new (std::nothrow) cRenderLibShaderConstantManager(*cycle.mShaderConstantNames);
    if (!cycle.mRenderLibConstants) return false;
    cycle.mShaderArchives = new (std::nothrow) cShaderArchives(GetShaderTableCapacities(), cycle.mDevice,
                                                               cycle.mVertexDeclarations, cycle.mShaderConstantNames);
    if (!cycle.mShaderArchives || !cycle.mShaderArchives->IsValid()) return false;
    cycle.mDynamicTextureSets = new (std::nothrow) cDynamicTextureSetManager(static_cast<int16_t>(dynamicSets));
    if (!cycle.mDynamicTextureSets || cycle.mDynamicTextureSets->GetCapacity() == 0) return false;
    cycle.mDynamicDrawNodes =
        new (std::nothrow) cDynamicDrawNodeManager(GetRefTableCapacity(eRefTable::DynamicDrawNodes));
    if (!cycle.mDynamicDrawNodes || cycle.mDynamicDrawNodes->GetCapacity() == 0) return false;
    for (cDynamicTextureSetBuilder*& builder : cycle.mDynamicTextureBuilders) {
        builder = new (std::nothrow) cDynamicTextureSetBuilder(*cycle.mDynamicTextureSets, dynamicDepth, dynamicSets);
        if (!builder || !builder->IsValid()) return false;
    }
    cycle.mDynamicRenderer = new (std::nothrow) cDynamicRenderer(GetRefTableCapacity(eRefTable::DynamicRenderer));
    if (!cycle.mDynamicRenderer) return false;
    const int32_t words = std::max(gRenderCapacities.mCommandBufferWords, 1);
    if (!cycle.mCommandBuffers.Create(static_cast<uint32_t>(words))) return false;
    // The buffer is registered below as a command region measured in 32-bit words, four to a
    // COORD4. The upper limit is therefore a quarter of the largest region.
    cycle.mMaxCOORD4s =
        std::clamp(gRenderCapacities.mMaxCOORD4s, 1, static_cast<int32_t>(MAX_COMMAND_REGION_WORDS / 4));
    for (int32_t i = 0; i < 2; ++i) {
        cycle.mCOORD4s[i] = new (std::nothrow) COORD4[cycle.mMaxCOORD4s]();
        if (!cycle.mCOORD4s[i]) return false;
        cycle.mCOORD4Regions[i] =
            RegisterCommandRegion(cycle.mCOORD4s[i], static_cast<uint32_t>(cycle.mMaxCOORD4s) * 4u);
        if (cycle.mCOORD4Regions[i] < 0) return false;
    }
    for (tDrawNode*& nodes : cycle.mDrawNodes) {
        nodes = new (std::nothrow) tDrawNode[cSubmitRender::MAX_DRAW_NODES];
        if (!nodes) return false;
    }
    cycle.mMaxVertexBufferReleases = std::max(gRenderCapacities.mDeferredVertexBufferReleases, 1);
    for (int32_t*& slot : cycle.mVertexBufferReleases) {
        slot = new (std::nothrow) int32_t[static_cast<size_t>(cycle.mMaxVertexBufferReleases)]();
        if (!slot) return false;
    }
    return true;
}
}  // namespace

// Builds the events, the device and the tables, or nothing: after any failure FreeCycle takes back
// what was made. mCreated is raised only once all of it stands, and a second call then returns
// true without rebuilding. The device made here is a null device; AdoptDevice replaces it.
bool CreateRenderObject() {
    tRenderFrameCycle& cycle = tRenderFrameCycle::Shared();
    if (cycle.mCreated) return true;
    cycle.mSubmitThread = GetCurrentThreadIndex();
    cycle.ResetObjectState();
    cycle.mDevice = new (std::nothrow) graphics::cNullDevice();
    cycle.mDataReady = CreateHandOverEvent("mDrawDataReadyEventHandle: %i");
    cycle.mLastFrameDone = CreateHandOverEvent("mLastFrameDoneEventHandle: %i");
    cycle.mTriggerWait = CreateHandOverEvent("mTriggerWaitEventHandle: %i");
    cycle.mWaitFinished = CreateHandOverEvent("mWaitFinishedEventHandle: %i");
    if (!cycle.mDevice || !cycle.mDataReady || !cycle.mLastFrameDone || !cycle.mTriggerWait || !cycle.mWaitFinished ||
        !CreateOwned(cycle, cSubmitRender::Instance())) {
        dbPrintf("The render object could not be created\n");
        FreeCycle(cycle);
        return false;
    }
    cycle.mCreated = true;
    CreateAssetDefragManager();
    return true;
}

// Shutdown joins the draw thread before anything is freed, since a frame still being drawn reads
// the tables that FreeCycle deletes. The asset defrag manager was created last and goes first.
void DestroyRenderObject() {
    tRenderFrameCycle& cycle = tRenderFrameCycle::Shared();
    DestroyAssetDefragManager();
    cSubmitRender::Instance().Shutdown();
    // The draw thread has ended: what waits on the release lists goes now, while its managers exist.
    if (cycle.mCreated) cSubmitRender::Instance().ReleaseAllQueued();
    cSubmitRender::Instance().ShutdownHardwareLayer();
    FreeCycle(cycle);
}

bool RenderObjectExists() { return tRenderFrameCycle::Shared().mCreated; }

// Null before CreateRenderObject and after DestroyRenderObject, although the object behind it
// exists all along. The null is how callers learn that there is nothing to draw with.
cDrawRender* cDrawRender::DrawInstance() {
    return RenderObjectExists() ? static_cast<cDrawRender*>(&cSubmitRender::Instance()) : nullptr;
}

namespace {
// Four vertices a glyph.
uint32_t TextBytes(int32_t glyphs) {
    return static_cast<uint32_t>(glyphs) * 4u * static_cast<uint32_t>(cSubmitRender::TEXT_VERTEX_STRIDE);
}
}  // namespace

// Needs CreateRenderObject first and starts the draw thread. A call while the thread runs changes
// nothing and returns true.
bool cSubmitRender::Init() {
    tRenderFrameCycle& cycle = *mCycle;
    if (!cycle.mCreated) return false;
    if (cycle.mDrawThread >= 0) return true;
    // The text buffers are made once; a second Init (after a Shutdown) keeps them.
    if (!cycle.mTextStaging[0]) {
        cycle.mTextRing[0] = cycle.mTextRing[1] = 0;
        // The upper limit of 1,048,576 glyphs makes 4,194,304 vertices, which still fits the
        // 32-bit vertex count passed below.
        cycle.mMaxTextGlyphs = std::clamp(gRenderCapacities.mTextGlyphs, 0, 1 << 20);
        const uint32_t bytes = TextBytes(cycle.mMaxTextGlyphs);
        for (int32_t& buffer : cycle.mTextVertexBuffers) {
            // Written once a frame by the draw thread: write-only, and managed so that it survives a reset.
            buffer = bytes > 0 && cycle.mVertexBuffers
                         ? cycle.mVertexBuffers->CreateVertexBuffer(cycle.mMaxTextGlyphs * 4, TEXT_VERTEX_STRIDE,
                                                                    "cSubmitRender::Init TextBuffers")
                         : -1;
            if (buffer == -1) dbPrintf("cSubmitRender::Init TextBuffers: no vertex buffer of %u bytes\n", bytes);
        }
        for (uint8_t*& staging : cycle.mTextStaging) {
            // At least one byte, so that the pointer is not null even with room for zero glyphs: a
            // staging pointer that is not null is what tells a second Init that the text buffers
            // exist.
            staging = new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1]();
            if (!staging) {
                dbPrintf("cSubmitRender::Init: no text staging buffer of %u bytes\n", bytes);
                return false;
            }
        }
    }
    if (cDebugRender* debug = GetDebugRender()) debug->CreateResource();
    // Cleared before the thread starts. Left over from an earlier Shutdown, the flag would end the
    // new thread at its first data-ready.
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
    // Set after the flag and not before it: the thread looks at mExitRequested once per data-ready
    // and would take an early wake for a frame to draw.
    kernel::SetEvent(cycle.mDataReady);
    // The thread looks at its events only between frames, so a frame already being drawn is
    // completed before this returns.
    JoinThread(cycle.mDrawThread);
    CloseThread(cycle.mDrawThread);
    cycle.mDrawThread = -1;
    // Takes away a done signal that no EndFrame has consumed; the next draw thread sets the event
    // itself when it starts.
    kernel::ResetEvent(cycle.mLastFrameDone);
}

bool cSubmitRender::HasDrawThread() const { return mCycle->mDrawThread >= 0; }

// One loop serves two requests: data-ready draws a frame, and the wait trigger drains the GPU and
// unbinds all resources. As the same thread does both, a trigger is answered between frames and
// not in the middle of one.
uint32_t cSubmitRender::DrawThreadMain(void* parameter) {
    cDrawRender& render = *static_cast<cDrawRender*>(parameter);
    tRenderFrameCycle& cycle = *render.mCycle;
    // So that the first EndFrame does not wait.
    kernel::SetEvent(cycle.mLastFrameDone);
    kernel::cWaitable* const events[2] = {cycle.mDataReady, cycle.mTriggerWait};
    for (;;) {
        const uint32_t result = kernel::WaitForAny(events, 2, kernel::WAIT_INFINITE, true);
        if (result == kernel::WAIT_SIGNALLED) {
            // Tested before DrawFrame because the wake that comes with an exit request brings no
            // frame with it.
            if (cycle.mExitRequested) break;
            const tTicks start = ReadTimer();
            render.DrawFrame();
            AddChartValue("draw", "Draw(ms)", MillisecondsSince(start));
            kernel::SetEvent(cycle.mLastFrameDone);
        } else if (result == kernel::WAIT_SIGNALLED + 1) {
            // All GPU work finished, and nothing left bound that a release could pull away.
            if (graphics::cDevice* device = cycle.mDevice) {
                const graphics::tObject query = device->CreateQuery(graphics::D3DQUERYTYPE_EVENT);
                if (query) {
                    device->IssueQuery(query, graphics::D3DISSUE_END);
                    // Spins while the GPU has not reached the query. The flush flag pushes pending
                    // commands out, without which the query might sit unsent and the loop would
                    // not end. Any result other than S_FALSE leaves the loop, an error included.
                    while (device->GetQueryData(query, graphics::D3DGETDATA_FLUSH) == graphics::S_FALSE) {
                    }
                    device->Release(query);
                }
                // Done on this thread because the bindings and the caches that mirror them are the
                // draw side's while a draw thread runs.
                render.UnbindDeviceResources();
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
    // Arms the two overflow messages again, so each is printed at most once a frame.
    cycle.mCOORD4OverflowLogged = false;
    cycle.mDrawNodesFullLogged = false;
    // Flips when recording starts, whereas mParity flips at the hand-over in SwapFrame. The two
    // therefore change at different moments of the frame.
    cycle.mRenderParity ^= 1;
    ResetDrawDescription(cycle.mDescription);
    // Emptied here and not at the swap, because SwapFrame still reads this side's old count to
    // decide whether its text vertex buffer moves on.
    cycle.mTextGlyphs[cycle.mSubmitSide] = 0;
    BeginRenderTargetFrame();
    if (mMovieUpdateHook != nullptr) mMovieUpdateHook(mMovieHookContext);
    if (cycle.mShaderConstantSets)
        AddChartValue("submit", "Shader Constant Sets", static_cast<float>(cycle.mShaderConstantSets->GetCount()));
    return true;
}

void cSubmitRender::SetMovieHooks(tMovieHook update, tMovieHook present, void* context) {
    mMovieUpdateHook = update;
    mMoviePresentHook = present;
    mMovieHookContext = context;
}

// Blocks until the draw thread has finished the previous frame, or returns at once when there is
// no thread. The very first call does not block either, since the thread signals the event as it
// starts.
void cSubmitRender::WaitForDraw() {
    tRenderFrameCycle& cycle = *mCycle;
    if (cycle.mDrawThread < 0) return;
    const tTicks start = ReadTimer();
    // The wait is alertable, so an I/O completion can end it early. That says nothing about the
    // frame, and the wait starts over.
    while (kernel::WaitForOne(cycle.mLastFrameDone, kernel::WAIT_INFINITE, true) == kernel::WAIT_IO_COMPLETION) {
    }
    AddChartValue("submit", "WaitForDraw(ms)", MillisecondsSince(start));
    kernel::ResetEvent(cycle.mLastFrameDone);
}

// The order is the contract: wait for the draw thread, let the hooks and SwapFrame exchange the
// shared state, then signal data-ready. Swapping before the wait would change buffers the draw
// thread is still reading, and signalling before the swap would have it draw the old side again.
void cSubmitRender::EndFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    WaitForDraw();
    // The movies hand their decoded planes over while the draw thread is idle.
    if (mMoviePresentHook != nullptr) mMoviePresentHook(mMovieHookContext);
    // The debug renderer's copy changes hands while the draw thread is idle.
    if (cDebugRender* debug = GetDebugRender()) debug->EndFrame(cycle.mFrameTime);
    SwapFrame();
    ++cycle.mFrameNumber;
    ++mSubmittedFrames;
    // Sits between the swap and the data-ready signal, where the draw thread is idle and the main
    // thread can use the device.
    if (cycle.mCreated) CheckDevice();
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

// Releases one slot of the ring and empties it. The mutex is held throughout because the draw
// thread or the main thread may be queueing into the ring at other times.
void cSubmitRender::ReleaseDeferredVertexBuffers(int32_t slot) {
    tRenderFrameCycle& cycle = *mCycle;
    cMutexLock lock(cycle.mVertexBufferReleaseMutex);
    for (int32_t i = 0; i < cycle.mVertexBufferReleaseCounts[slot]; ++i)
        ReleaseVertexBuffer(&cycle.mVertexBufferReleases[slot][i]);
    cycle.mVertexBufferReleaseCounts[slot] = 0;
}

// The draw thread is idle here: everything the two threads share changes hands.
void cSubmitRender::SwapFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    // One pass per EndFrame, which is what the frame counts in the handle list measure.
    ProcessReleaseLists(false);
    if (cycle.mDrawThread >= 0) {
        // The frames the draw thread presented since the last hand-over.
        const int32_t presents = cycle.mPresents.load();
        RunTextureReleaseList(false, presents - cycle.mPresentsCounted);
        cycle.mPresentsCounted = presents;
    }
    HandOverQueuedTextureClears();
    SwapFrameConstantState();
    cycle.mParity ^= 1;
    // Taken before the count is cleared below, so the mark covers the frame that was just
    // recorded.
    if (cycle.mUsedCOORD4s > cycle.mCOORD4HighWaterMark) cycle.mCOORD4HighWaterMark = cycle.mUsedCOORD4s;
    if (cycle.mCreated) {
        dbAssert(cycle.mUsedCOORD4s < cycle.mMaxCOORD4s &&
                 "COORD4 pool overflow. (Too late, memory has already been stomped. But a debug build will catch it "
                 "when it happens.)");
    }
    cycle.mUsedCOORD4s = 0;
    cycle.mCOORD4Buffer ^= 1;
    if (cycle.mCreated) {
        // The oldest of three frames of vertex buffer releases: no frame in flight reads them now.
        ReleaseDeferredVertexBuffers((cycle.mVertexBufferWriteSlot + 1) % 3);
        cMutexLock lock(cycle.mVertexBufferReleaseMutex);
        // A buffer queued while the write slot is 0 waits through the first EndFrame, which
        // releases slot 1 and writes there next, and through the second, which does the same with
        // slot 2. The third releases slot 0 and the buffer with it.
        cycle.mVertexBufferWriteSlot = (cycle.mVertexBufferWriteSlot + 1) % 3;
    }
    const int32_t submitText = cycle.mSubmitSide;
    // mSubmitSide has already flipped, so this count belongs to the frame the draw thread just
    // finished. If that frame had text, the side moves on to the next of the three buffers and
    // leaves the one it last filled alone; a frame without text used none, and the entry stays.
    if (cycle.mTextGlyphs[submitText] > 0) cycle.mTextRing[submitText] = (cycle.mTextRing[submitText] + 1) % 3;
    cycle.mSubmitNodes ^= 1;
    // The array the draw thread has finished with becomes the submit array. Only its count is
    // cleared; the old nodes stay in memory until they are overwritten.
    cycle.mDrawNodeCounts[cycle.mSubmitNodes] = 0;
    cycle.mCommandBuffers.FlipCommandBuffer();
    StartDrawSubmitFrame(cycle.mParity);
    if (gChartzManager.mMaxFrameTrackers > 0) {
        if (cChartzFrameTracker* chart = cChartzManager::GetFrameTracker("draw")) chart->SetFrame(mFrameCounter);
    }
    cycle.mDrawProfilerFrame = mFrameCounter;
}

void cSubmitRender::SwapFrameConstantState() {
    tRenderFrameCycle& cycle = *mCycle;
    // If the main thread recorded into side 0, the index becomes 1: the draw thread now reads side
    // 0, and side 1 is reset for recording. Both halves have to happen while the draw thread is
    // idle.
    cycle.mSubmitSide ^= 1;
    RenderTargetState().mSubmitTable = cycle.mSubmitSide;
    // The copies the draw thread has just finished with start the new submit frame empty.
    const int32_t side = cycle.mSubmitSide;
    // This drops the set references queued two frames' recordings ago on the same side. It must
    // wait until now, because the draw thread looked up values through this stack's nodes while it
    // drew.
    if (cycle.mShaderConstantStacks[side]) cycle.mShaderConstantStacks[side]->ResetFrame();
    if (cycle.mDynamicTextureBuilders[side]) cycle.mDynamicTextureBuilders[side]->ResetFrame();
    // A node number is an index into one particular stack. The registry must therefore be pointed
    // at the stack the handed-over draws were recorded with.
    if (cycle.mShaderConstantNames) cycle.mShaderConstantNames->SetDrawStack(cycle.mShaderConstantStacks[side ^ 1]);
}

int32_t cSubmitRender::GetRenderParity() const { return mCycle->mRenderParity; }
uint32_t cSubmitRender::GetDrawProfilerFrameNumber() const { return mCycle->mDrawProfilerFrame; }

void cSubmitRender::ResetDrawDescription(tDrawDescription& description) { description.Reset(); }

tDrawDescription& cSubmitRender::GetDrawDescription() { return mCycle->mDescription; }

cShaderConstantSetManager* cSubmitRender::GetShaderConstantSetManager() const { return mCycle->mShaderConstantSets; }
cShaderConstantSetStack* cSubmitRender::GetShaderConstantSetStack() const {
    return mCycle->mShaderConstantStacks[mCycle->mSubmitSide];
}
cShaderConstantSetStack* cSubmitRender::GetDrawShaderConstantSetStack() const {
    return mCycle->mShaderConstantStacks[mCycle->mSubmitSide ^ 1];
}
cShaderArchives* cSubmitRender::GetShaderArchives() const { return mCycle->mShaderArchives; }
cShaderConstantNameRegistry* cSubmitRender::GetShaderConstantNameRegistry() const {
    return mCycle->mShaderConstantNames;
}

cRenderLibShaderConstantManager* cSubmitRender::GetRenderLibShaderConstantManager() const {
    return mCycle->mRenderLibConstants;
}

int32_t cSubmitRender::SetUVOffsets(const float* pairs) {
    return mCycle->mRenderLibConstants ? mCycle->mRenderLibConstants->SetUVOffsets(pairs) : -1;
}

int32_t cSubmitRender::PushTransparencyParameters(const COORD4& parameters) {
    return mCycle->mRenderLibConstants ? mCycle->mRenderLibConstants->PushTransparencyParameters(parameters) : 0;
}

// ---- Persistent constant blocks ----

bool cSubmitRender::CreateConstantBlockArea(int32_t heap, int32_t slotCount, int32_t boneCount) {
    // One area at a time. On any failure nothing is kept, so the call may be repeated with other
    // numbers.
    tConstantBlockArea& area = mCycle->mConstantBlocks;
    if (area.mArea != nullptr) {
        dbPrintf("CreateConstantBlockArea: the constant block area exists already\n");
        return false;
    }
    // Worked out in 64 bits: 50000 slots of 10000 bones come to 3,000,000,000 COORD4s, which would
    // wrap to a negative number in 32 bits and slip under the limit.
    if (slotCount <= 0 || boneCount <= 0 || int64_t{slotCount} * 2 * boneCount * 3 > MAX_CONSTANT_BLOCK_COORD4S) {
        dbPrintf("CreateConstantBlockArea: %d slots of %d bones refused\n", slotCount, boneCount);
        return false;
    }
    // Two slots of four bones, for example, give 4 blocks of 12 COORD4s, at offsets 0, 12, 24 and
    // 36.
    const int32_t blocks = slotCount * 2;
    const int32_t blockCOORD4s = boneCount * 3;
    area.mArea = new (MAP_RENDER, heap, MEM_PERM, 16) COORD4[static_cast<size_t>(blocks) * blockCOORD4s];
    area.mFreeStack = new (MAP_RENDER, heap, MEM_PERM) int32_t[blocks];
    // Room for every block, not only for the slot count: nothing a caller frees is written past the end.
    area.mFreed = new (MAP_RENDER, heap, MEM_PERM) int32_t[blocks];
    area.mStates = new (MAP_RENDER, heap, MEM_PERM) uint8_t[blocks];
    // Any of the four may have failed on its own. DestroyConstantBlockArea frees those that were
    // made, since deleting a null pointer does nothing.
    if (!area.mArea || !area.mFreeStack || !area.mFreed || !area.mStates) {
        DestroyConstantBlockArea();
        return false;
    }
    area.mBlocks = blocks;
    area.mBlockCOORD4s = blockCOORD4s;
    // Block 0 on top: blocks are handed out from the start of the area.
    for (int32_t i = 0; i < blocks; ++i) {
        // With 4 blocks of 12 COORD4s the stack holds 36, 24, 12, 0. The first allocation takes
        // the 0 at its end, the second the 12.
        area.mFreeStack[i] = (blocks - 1 - i) * blockCOORD4s;
        area.mStates[i] = tConstantBlockArea::BLOCK_FREE;
    }
    area.mFreeCount = blocks;
    area.mFreedCount = 0;
    return true;
}

COORD4* cSubmitRender::AllocateConstantBlock() {
    tConstantBlockArea& area = mCycle->mConstantBlocks;
    if (area.mArea == nullptr || area.mFreeCount == 0) return nullptr;
    // Taken from the top of the stack, so the block returned last is handed out first. The memory
    // is not cleared: the new owner finds what the previous one wrote and has to fill what it
    // uses.
    const int32_t offset = area.mFreeStack[--area.mFreeCount];
    area.mStates[offset / area.mBlockCOORD4s] = tConstantBlockArea::BLOCK_IN_USE;
    return area.mArea + offset;
}

void cSubmitRender::FreeConstantBlock(const COORD4* block) {
    tConstantBlockArea& area = mCycle->mConstantBlocks;
    if (block == nullptr) return;
    const int64_t offset = area.mArea != nullptr ? block - area.mArea : -1;
    // Only a block handed out and not yet freed goes on the list; anything else would hand one block to
    // two owners later.
    if (area.mArea == nullptr || offset < 0 || offset >= int64_t{area.mBlocks} * area.mBlockCOORD4s ||
        offset % area.mBlockCOORD4s != 0 ||
        area.mStates[offset / area.mBlockCOORD4s] != tConstantBlockArea::BLOCK_IN_USE) {
        dbPrintf("FreeConstantBlock: %p is not a constant block in use\n", static_cast<const void*>(block));
        return;
    }
    area.mStates[offset / area.mBlockCOORD4s] = tConstantBlockArea::BLOCK_FREED;
    // The list cannot run over. A block gets here only from the in-use state and has just left it,
    // so each block is listed at most once, and the list has room for all of them.
    area.mFreed[area.mFreedCount++] = static_cast<int32_t>(offset);
}

// After this call a freed block can be handed out and overwritten, so the caller must know that no
// frame still being drawn reads it. The state goes back to free together with the offset, which
// keeps the check in FreeConstantBlock true.
void cSubmitRender::ReturnFreedConstantBlocks() {
    tConstantBlockArea& area = mCycle->mConstantBlocks;
    for (int32_t i = 0; i < area.mFreedCount; ++i) {
        area.mStates[area.mFreed[i] / area.mBlockCOORD4s] = tConstantBlockArea::BLOCK_FREE;
        area.mFreeStack[area.mFreeCount++] = area.mFreed[i];
    }
    area.mFreedCount = 0;
}

void cSubmitRender::DestroyConstantBlockArea() {
    tConstantBlockArea& area = mCycle->mConstantBlocks;
    DeleteArrayAndClear(area.mFreed);
    DeleteArrayAndClear(area.mFreeStack);
    DeleteArrayAndClear(area.mStates);
    DeleteArrayAndClear(area.mArea);
    // Clears the sizes and counts along with the pointers. AllocateConstantBlock then returns
    // null, FreeConstantBlock refuses every block, and CreateConstantBlockArea can run again.
    area = tConstantBlockArea{};
}

int32_t cSubmitRender::GetFreeConstantBlockCount() const { return mCycle->mConstantBlocks.mFreeCount; }

void cSubmitRender::PopUVOffsets() {
    // Pops without releasing: the set keeps its reference and can be pushed again. Transparency,
    // debug rectangle and final gamma sets go through PopAndRelease instead.
    if (cShaderConstantSetStack* stack = GetShaderConstantSetStack()) stack->Pop(SCSID_UV_OFFSETS);
}

namespace {
// The release is queued on the stack and not done here. Draws recorded this frame still name the
// node of the popped set, and the stack drops the reference when it is next reset, after they were
// drawn.
void PopAndRelease(cShaderConstantSetStack* stack, int32_t id) {
    if (stack) stack->ReleaseSet(stack->Pop(id));
}
}  // namespace

void cSubmitRender::PopAndReleaseTransparency() { PopAndRelease(GetShaderConstantSetStack(), SCSID_TRANSPARENCY); }
void cSubmitRender::PopAndReleaseDebugRect() { PopAndRelease(GetShaderConstantSetStack(), SCSID_DEBUG_RECT); }
void cSubmitRender::PopAndReleaseFinalGamma() { PopAndRelease(GetShaderConstantSetStack(), SCSID_FINAL_GAMMA); }

void cSubmitRender::PushEmitterSets(const int32_t* sets) {
    cShaderConstantSetStack* stack = GetShaderConstantSetStack();
    if (!stack || !sets) return;
    // Entries of -1 are passed over, so the depth grows by the number of sets present and not by
    // NUM_EMITTER_SETS. Whoever pops must count the same way.
    for (int32_t i = 0; i < NUM_EMITTER_SETS; ++i)
        if (sets[i] != -1) stack->Push(sets[i], SCSID_EMITTER_PERMANENT_SHARED);
}

void cSubmitRender::ReleaseEmitterSets(int32_t* sets) {
    cShaderConstantSetStack* stack = GetShaderConstantSetStack();
    if (!sets) return;
    for (int32_t i = 0; i < NUM_EMITTER_SETS; ++i) {
        if (stack) stack->ReleaseSet(sets[i]);
        // Cleared even without a stack, so the caller's array names no set afterwards and a second
        // call finds nothing to release.
        sets[i] = -1;
    }
}

cTextureSetManager* cSubmitRender::GetTextureSetManager() const { return mCycle->mTextureSets; }
cDynamicTextureSetManager* cSubmitRender::GetDynamicTextureSetManager() const { return mCycle->mDynamicTextureSets; }
cDynamicDrawNodeManager* cSubmitRender::GetDynamicDrawNodeManager() const { return mCycle->mDynamicDrawNodes; }
cDynamicTextureSetBuilder* cSubmitRender::GetDynamicTextureSetBuilder() const {
    return mCycle->mDynamicTextureBuilders[mCycle->mSubmitSide];
}
cDynamicTextureSetBuilder* cSubmitRender::GetDrawDynamicTextureSetBuilder() const {
    return mCycle->mDynamicTextureBuilders[mCycle->mSubmitSide ^ 1];
}
// Looks in the draw side's builder because the node number comes from a draw of the frame being
// drawn. The submit side's builder may use the same number for another chain.
int32_t cSubmitRender::FindDynamicTexture(int32_t node, uint32_t samplerNameHash) const {
    const cDynamicTextureSetBuilder* builder = GetDrawDynamicTextureSetBuilder();
    return builder ? builder->FindTexture(node, samplerNameHash) : -1;
}
cTextureManager* cSubmitRender::GetTextureManager() const { return mCycle->mTextureManager; }
cHWInstanceManager& cSubmitRender::GetHWInstanceManager() const { return mCycle->mHWInstances; }
cFontManager* cSubmitRender::GetFontManager() const { return mCycle->mFontManager; }
cRenderCommandBuffer* cSubmitRender::GetCommandBuffer() const {
    return mCycle->mCommandBuffers.IsCreated() ? &mCycle->mCommandBuffers : nullptr;
}

// ---- Text and draw nodes of the submit frame ----

uint8_t* cSubmitRender::AllocateTextGlyphs(int32_t count) {
    tRenderFrameCycle& cycle = *mCycle;
    uint8_t* staging = cycle.mTextStaging[cycle.mSubmitSide];
    int32_t& glyphs = cycle.mTextGlyphs[cycle.mSubmitSide];
    // Takes all of the glyphs or none. Comparing with the remaining room avoids a sum that could
    // overflow: of 100 glyphs with 90 taken, a request for 10 fits and one for 11 gets null.
    if (!staging || count <= 0 || count > cycle.mMaxTextGlyphs - glyphs) return nullptr;
    uint8_t* vertices = staging + TextBytes(glyphs);
    glyphs += count;
    cycle.mTextGlyphHighWaterMark = std::max(cycle.mTextGlyphHighWaterMark, glyphs);
    return vertices;
}

// Reserves nothing. A caller that does not know its glyph count beforehand writes here, up to the
// room given, and then calls AllocateTextGlyphs with the number it wrote, which returns this same
// address.
uint8_t* cSubmitRender::GetFreeTextGlyphs(int32_t* room) {
    tRenderFrameCycle& cycle = *mCycle;
    uint8_t* staging = cycle.mTextStaging[cycle.mSubmitSide];
    const int32_t glyphs = cycle.mTextGlyphs[cycle.mSubmitSide];
    *room = staging ? std::max(cycle.mMaxTextGlyphs - glyphs, 0) : 0;
    return *room > 0 ? staging + TextBytes(glyphs) : nullptr;
}

int32_t cSubmitRender::GetTextGlyphCount() const { return mCycle->mTextGlyphs[mCycle->mSubmitSide]; }
int32_t cSubmitRender::GetTextGlyphHighWaterMark() const { return mCycle->mTextGlyphHighWaterMark; }
int32_t cSubmitRender::GetTextVertexBufferHandle(int32_t n) const {
    return n >= 0 && n < NUM_TEXT_VERTEX_BUFFERS ? mCycle->mTextVertexBuffers[n] : -1;
}
uint32_t cSubmitRender::GetTextVertexBuffer(int32_t n) const {
    const int32_t handle = GetTextVertexBufferHandle(n);
    const cVertexBufferManager* buffers = mCycle->mVertexBuffers;
    return handle != -1 && buffers ? buffers->GetObject(handle).mBuffer : 0;
}
// The buffer this frame's text will be copied into by DrawFrame. It can be named in draws before
// it is filled, because this side's ring entry does not move until the side has been drawn.
int32_t cSubmitRender::GetSubmitTextVertexBuffer() const {
    return GetTextVertexBufferHandle(mCycle->mTextRing[mCycle->mSubmitSide]);
}

tDrawNode* cSubmitRender::AllocateDrawNode() {
    tRenderFrameCycle& cycle = *mCycle;
    tDrawNode* nodes = cycle.mDrawNodes[cycle.mSubmitNodes];
    int32_t& count = cycle.mDrawNodeCounts[cycle.mSubmitNodes];
    if (!nodes || count >= MAX_DRAW_NODES) return nullptr;
    // The node still holds whatever an earlier frame left in it, so the caller has to write every
    // field the draw side reads. PushDrawNode does so by assigning the whole node.
    return &nodes[count++];
}

bool cSubmitRender::PushDrawNode(const tDrawNode& node) {
    tRenderFrameCycle& cycle = *mCycle;
    tDrawNode* taken = AllocateDrawNode();
    if (!taken) {
        // Reports the first refusal of a frame and stays quiet about the rest. A missing node
        // array is not reported, as it means there is no render object.
        if (cycle.mDrawNodes[cycle.mSubmitNodes] && !cycle.mDrawNodesFullLogged)
            dbPrintf("Draw nodes full: %d a frame\n", MAX_DRAW_NODES);
        cycle.mDrawNodesFullLogged = true;
        return false;
    }
    *taken = node;
    return true;
}

int32_t cSubmitRender::GetDrawNodeCount() const { return mCycle->mDrawNodeCounts[mCycle->mSubmitNodes]; }
int32_t cSubmitRender::GetDrawSideNodeCount() const { return mCycle->mDrawNodeCounts[mCycle->mSubmitNodes ^ 1]; }
const tDrawNode* cSubmitRender::GetDrawSideNodes() const { return mCycle->mDrawNodes[mCycle->mSubmitNodes ^ 1]; }
int32_t cSubmitRender::GetDrawNodeHighWaterMark() const { return mCycle->mDrawNodeHighWaterMark; }

uint32_t cSubmitRender::GetFrameNumber() const { return mCycle->mFrameNumber; }
void cSubmitRender::ResetFrameNumber() { mCycle->mFrameNumber = 0; }
int32_t cSubmitRender::GetFrameParity() const { return mCycle->mParity; }
float cSubmitRender::GetFrameTime() const { return mCycle->mFrameTime; }
graphics::cDevice* cSubmitRender::GetDevice() const { return mCycle->mDevice; }

// Takes ownership: the old device is deleted, and FreeCycle deletes the new one. It must be called
// without a draw thread, which would otherwise be using the device. The command executor is not
// told; GetCommandExecutor notices the different device and builds a new one.
void cSubmitRender::AdoptDevice(graphics::cDevice* device) {
    tRenderFrameCycle& cycle = *mCycle;
    dbAssert(cycle.mDrawThread < 0);
    // Without this test, adopting the current device again would delete it and go on using it.
    if (cycle.mDevice == device) return;
    delete cycle.mDevice;
    cycle.mDevice = device;
    if (cycle.mVertexDeclarations) cycle.mVertexDeclarations->SetDevice(device);
    if (cycle.mVertexBuffers) cycle.mVertexBuffers->SetDevice(device);
    if (cycle.mIndexBuffers) cycle.mIndexBuffers->SetDevice(device);
    if (cycle.mShaderArchives) cycle.mShaderArchives->SetDevice(device);
    if (cycle.mShaderConstantManager) cycle.mShaderConstantManager->SetDevice(device);
}

// ---- Vertex declarations ----

cVertexDeclarationManager* cSubmitRender::GetVertexDeclarationManager() const { return mCycle->mVertexDeclarations; }

int32_t cSubmitRender::CreateVertexDeclaration(const graphics::tVertexElement* elements) {
    return mCycle->mVertexDeclarations ? mCycle->mVertexDeclarations->CreateVertexDeclaration(elements) : -1;
}

void cSubmitRender::ReleaseVertexDeclaration(int32_t* handle) {
    if (mCycle->mVertexDeclarations) {
        mCycle->mVertexDeclarations->ReleaseVertexDeclaration(handle);
    } else if (handle) {
        *handle = -1;
    }
}

int32_t cSubmitRender::GetVertexDeclarationSize(int32_t handle) const {
    return mCycle->mVertexDeclarations ? mCycle->mVertexDeclarations->GetVertexSize(handle) : 0;
}

// ---- Vertex and index buffers ----

cVertexBufferManager* cSubmitRender::GetVertexBufferManager() const { return mCycle->mVertexBuffers; }
cIndexBufferManager* cSubmitRender::GetIndexBufferManager() const { return mCycle->mIndexBuffers; }

int32_t cSubmitRender::CreateVertexBufferForDeclaration(int32_t count, int32_t elementSize, int32_t, const char* name,
                                                        uint32_t) {
    return mCycle->mVertexBuffers ? mCycle->mVertexBuffers->CreateVertexBuffer(count, elementSize, name) : -1;
}

// The result is description.mHandle, which is -1 when no buffer could be made. The return value is
// 0 in every case and tells nothing about success.
int32_t cSubmitRender::CreateVertexBufferFromData(tBufferDescription& description, uint32_t flags) {
    if (description.mElementSize == 0) return 0;
    description.mHandle =
        CreateVertexBufferForDeclaration(description.mCount, description.mElementSize, 0, description.mName, flags);
    // Without a handle nothing is filled: record 0 belongs to someone else.
    if (description.mHandle == -1) return 0;
    if ((flags & CREATE_FILL_QUEUED) != 0) {
        // When the helper does not take the fill, the buffer is filled here at once, so a created
        // buffer is not left waiting for data nobody will copy.
        if (!GetGPUAssetCreationHelper().QueueVertexBufferFill(&description, description.mData))
            FillVertexBuffer(description);
    } else {
        FillVertexBuffer(description);
    }
    return 0;
}

namespace {
// Copies count x size bytes of the description into a locked whole buffer; false when nothing was locked.
bool CopyDescription(void* locked, const tBufferDescription& description) {
    if (locked == nullptr) return false;
    const int64_t bytes = static_cast<int64_t>(description.mCount) * description.mElementSize;
    // Without source data the buffer keeps its contents, but the function still returns true: the
    // buffer was locked, and the caller has to unlock it.
    if (description.mData != nullptr && bytes > 0) std::memcpy(locked, description.mData, static_cast<size_t>(bytes));
    return true;
}
}  // namespace

void cSubmitRender::FillVertexBuffer(const tBufferDescription& description) {
    cVertexBufferManager* buffers = mCycle->mVertexBuffers;
    if (!buffers || description.mHandle < 0) return;
    // The unlock hangs on the result of the copy, so a lock that failed is not followed by an
    // unlock.
    if (CopyDescription(buffers->Lock(description.mHandle, 0, 0, 2), description)) buffers->Unlock(description.mHandle);
}

void* cSubmitRender::LockVertexBuffer(int32_t handle, int32_t first, int32_t count, int32_t mode) {
    return mCycle->mVertexBuffers ? mCycle->mVertexBuffers->Lock(handle, first, count, mode) : nullptr;
}

void cSubmitRender::UnlockVertexBuffer(int32_t handle) {
    if (mCycle->mVertexBuffers) mCycle->mVertexBuffers->Unlock(handle);
}

int32_t cSubmitRender::GetVertexBufferElementSize(int32_t handle) const {
    return mCycle->mVertexBuffers ? mCycle->mVertexBuffers->GetElementSize(handle) : 0;
}

int32_t cSubmitRender::GetVertexBufferSize(int32_t handle) const {
    return mCycle->mVertexBuffers ? mCycle->mVertexBuffers->GetSize(handle) : 0;
}

// Clears the caller's variable before the manager is asked to release. The variable can then not
// be released twice, and a null pointer or a handle of -1 does nothing and returns 0.
int32_t cSubmitRender::ReleaseVertexBuffer(int32_t* handle) {
    if (!handle || *handle == -1) return 0;
    const int32_t released = *handle;
    *handle = -1;
    return mCycle->mVertexBuffers ? mCycle->mVertexBuffers->Release(released) : 0;
}

int32_t cSubmitRender::CreateIndexBuffer(int32_t count, int32_t indexSize, int32_t, const char* name) {
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->CreateIndexBuffer(count, indexSize, name) : -1;
}

// Follows the same rules as CreateVertexBufferFromData: look at description.mHandle, not at the
// return value, and expect an immediate fill when the queue takes nothing.
int32_t cSubmitRender::CreateIndexBufferFromData(tBufferDescription& description, uint32_t flags) {
    description.mHandle = CreateIndexBuffer(description.mCount, description.mElementSize, 0, description.mName);
    if (description.mHandle == -1) return 0;
    if ((flags & CREATE_FILL_QUEUED) != 0 &&
        GetGPUAssetCreationHelper().QueueIndexBufferFill(&description, description.mData))
        return 0;
    if (CopyDescription(LockIndexBuffer(description.mHandle), description)) UnlockIndexBuffer(description.mHandle);
    return 0;
}

void* cSubmitRender::LockIndexBuffer(int32_t handle) {
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->Lock(handle) : nullptr;
}

void cSubmitRender::UnlockIndexBuffer(int32_t handle) {
    if (mCycle->mIndexBuffers) mCycle->mIndexBuffers->Unlock(handle);
}

int32_t cSubmitRender::GetIndexBufferIndexSize(int32_t handle) const {
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->GetIndexSize(handle) : 0;
}

int32_t cSubmitRender::GetIndexBufferCount(int32_t handle) const {
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->GetCount(handle) : 0;
}

int32_t cSubmitRender::GetIndexBufferSize(int32_t handle) const {
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->GetSize(handle) : 0;
}

// Same contract as ReleaseVertexBuffer: the caller's handle is -1 on return, whatever the manager
// answers.
int32_t cSubmitRender::ReleaseIndexBuffer(int32_t* handle) {
    if (!handle || *handle == -1) return 0;
    const int32_t released = *handle;
    *handle = -1;
    return mCycle->mIndexBuffers ? mCycle->mIndexBuffers->Release(released) : 0;
}

void cSubmitRender::PrintVertexBufferHandle(int32_t handle) const {
    cVertexBufferManager* buffers = mCycle->mVertexBuffers;
    if (!buffers) return;
    dbPrintf("vb_handle=%i\n", handle);
    dbPrintf(buffers->IsValid(handle) ? "vb_handle_is_valid=true\n" : "vb_handle_is_valid=false\n");
    dbPrintf("vb_ref_count=%i\n", buffers->GetObject(handle).GetRefCount());
    dbPrintf("vb_name=%s\n", buffers->GetObject(handle).mName);
}

void cSubmitRender::PrintIndexBufferHandle(int32_t handle) const {
    cIndexBufferManager* buffers = mCycle->mIndexBuffers;
    if (!buffers) return;
    dbPrintf("in_handle=%i\n", handle);
    dbPrintf(buffers->IsValid(handle) ? "in_handle_is_valid=true\n" : "in_handle_is_valid=false\n");
    dbPrintf("ib_ref_count=%i\n", buffers->GetObject(handle).GetRefCount());
    dbPrintf("ib_name=%s\n", buffers->GetObject(handle).mName);
}

// ---- Per-frame constant memory ----

COORD4* cSubmitRender::AllocateCOORD4s(int32_t count) {
    tRenderFrameCycle& cycle = *mCycle;
    if (!cycle.mCreated || count <= 0) return nullptr;
    // The new total must stay below the capacity, the same strict test SwapFrame asserts. Of 1000
    // COORD4s with 990 used, 9 more fit and 10 are refused. The sum is made in 64 bits so that a
    // huge count cannot wrap and pass.
    const bool fits = static_cast<int64_t>(cycle.mUsedCOORD4s) + count < cycle.mMaxCOORD4s;
    dbAssert(fits && "mUsedCOORD4s + count < mMaxCOORD4s");
    if (!fits) {
        if (!cycle.mCOORD4OverflowLogged) dbPrintf("COORD4 frame memory is full: %d more refused\n", count);
        cycle.mCOORD4OverflowLogged = true;
        return nullptr;
    }
    // The block lives until its frame has been drawn. After the swap the draw thread reads this
    // buffer, and the swap after that hands it back to be overwritten from the start, so a pointer
    // kept longer shows another frame's values.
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
    // Nothing is queued for an unknown kind or a negative handle, yet the caller's variable still
    // becomes -1. In each path past the null test the caller has given the handle up.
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
    // The block is freed with delete[] at the next pass over the handle list, so it must have been
    // made with new[].
    mCycle->mHandleReleases.Add(tHandleRelease{HANDLE_RELEASE_MEMORY, -1, 1, mCycle->mReleaseSequence++, block});
}

// Takes over an object that is deleted through its own type after the given number of EndFrames.
// Null counts as queued; otherwise the result is what the list answered, and on false the object
// is still the caller's.
bool cSubmitRender::QueueMemoryRelease(cDeferredDelete* object, int32_t frames) {
    if (!object) return true;
    if (frames < 1) frames = 1;
    return mCycle->mHandleReleases.Add(
        tHandleRelease{HANDLE_RELEASE_MEMORY, -1, frames, mCycle->mReleaseSequence++, nullptr, object});
}

void cSubmitRender::QueueTextureRelease(int32_t texture, int32_t frames) {
    if (texture < 0) return;
    if (frames < 1) frames = 1;
    // Here frames means presented frames. While the draw thread presents nothing, the entry does
    // not age, however many EndFrames go by.
    mCycle->mTextureReleases.Add(tTextureRelease{texture, frames, mCycle->mReleaseSequence++});
}

cTextureRangeConstants& cSubmitRender::GetTextureRangeConstants() { return mCycle->mTextureRanges; }

void cSubmitRender::QueueModelDelete(cDeferredDelete* object) {
    if (object) mCycle->mModelDeletes.Add(object);
}
void cSubmitRender::QueueModelRelease(int32_t model) {
    if (model >= 0) mCycle->mModelReleases.Add(model);
}
void cSubmitRender::QueueTextureSetRelease(int32_t set) {
    if (set >= 0) mCycle->mTextureSetReleases.Add(set);
}
// A negative model needs no release and so counts as done. False comes only from the list.
bool cSubmitRender::QueueDynamicModelRelease(int32_t model) {
    return model < 0 || mCycle->mDynamicModelReleases.Add(model);
}

cDynamicRenderer* cSubmitRender::GetDynamicRenderer() const { return mCycle->mDynamicRenderer; }

// Releases at once and not through the list, so no recorded or drawing frame may still use the
// model.
void cSubmitRender::ReleaseDynamicModelNow(int32_t* handle) {
    if (!handle) return;
    if (mCycle->mDynamicRenderer) mCycle->mDynamicRenderer->ReleaseDynamicModel(*handle);
    *handle = -1;
}

void cSubmitRender::FlushDynamicModelReleases(bool immediate) {
    tRenderFrameCycle& cycle = *mCycle;
    // The list's mutex is held by Process; the renderer's lock comes second.
    cycle.mDynamicModelReleases.Process([&cycle, immediate](int32_t model) {
        // The hook takes precedence over the renderer, and the entry leaves the list as soon as
        // the hook was called. Without hook and renderer the entry is simply forgotten.
        if (cycle.mDynamicModelRelease) {
            cycle.mDynamicModelRelease(model);
            return false;
        }
        if (!cycle.mDynamicRenderer) return false;
        cSpinLockHold lock(cycle.mDynamicRenderer->GetLock());
        // Returning true keeps an entry listed. A model the renderer does not report as released
        // therefore stays and is offered again at the next pass.
        return !cycle.mDynamicRenderer->ReleaseQueuedModel(model, immediate);
    });
}

// ---- Material constants ----

void cSubmitRender::BuildPresetMaterialSets() {
    tRenderFrameCycle& cycle = *mCycle;
    cShaderConstantSetStack* stack = GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = GetShaderConstantNameRegistry();
    // Runs once per render object: a first entry other than -1 means the sets exist. It uses the
    // submit stack's one set under construction, so it must not be called between another BeginSet
    // and its EndSet.
    if (!stack || !names || cycle.mPresetMaterialSets[0] != -1) return;
    const uint32_t hash = HashTextCrc("gEnvVar");
    const int32_t index = names->GetConstantIndex(hash);
    for (int32_t i = 0; i < NUM_PRESET_MATERIAL_SETS; ++i) {
        stack->BeginSet(__FILE__, __LINE__);
        // SetConstant stores the address and not the value, which works here because the preset
        // table outlives the sets built over it.
        stack->SetConstant(hash, index, 1, &PRESET_MATERIAL_ENVIRONMENTS[i]);
        cycle.mPresetMaterialSets[i] = stack->EndSet();
    }
}

int32_t cSubmitRender::GetPresetMaterialSet(int32_t preset) const {
    return preset >= 0 && preset < NUM_PRESET_MATERIAL_SETS ? mCycle->mPresetMaterialSets[preset] : -1;
}

void cSubmitRender::QueueMaterialBuild(tHWMaterial* material) {
    if (material) mCycle->mMaterialBuilds.Add(*material);
}

void cSubmitRender::BuildQueuedMaterials() { mCycle->mMaterialBuilds.BuildAll(); }

bool cSubmitRender::RemoveQueuedMaterial(tHWMaterial* material) {
    return material && mCycle->mMaterialBuilds.Remove(*material);
}

int32_t cSubmitRender::GetQueuedMaterialCount() const { return mCycle->mMaterialBuilds.GetCount(); }

void cSubmitRender::SetDynamicModelRelease(tDynamicModelRelease release) { mCycle->mDynamicModelRelease = release; }

int32_t cSubmitRender::GetHandleReleaseCount() const { return mCycle->mHandleReleases.GetCount(); }
int32_t cSubmitRender::GetTextureReleaseCount() const { return mCycle->mTextureReleases.GetCount(); }
int32_t cSubmitRender::GetPendingReleaseCount() const {
    const tRenderFrameCycle& cycle = *mCycle;
    // The seven lists with mutexes of their own. Vertex buffers waiting in the three-slot ring are
    // not in this sum; GetDeferredVertexBufferReleaseCount has those.
    return cycle.mTextureReleases.GetCount() + cycle.mModelDeletes.GetCount() + cycle.mModelReleases.GetCount() +
           cycle.mTextureSetReleases.GetCount() + cycle.mDynamicModelReleases.GetCount() +
           cycle.mMaterialBuilds.GetCount() + cycle.mHandleReleases.GetCount();
}

// One pass over all lists except the textures, which age by presents. The callbacks return true to
// keep an entry and false to drop it. Of the lists, only the dynamic models and the handles heed
// immediate; model deletes, model releases, texture set releases and material builds are dealt
// with at the first pass either way.
void cSubmitRender::ProcessReleaseLists(bool immediate) {
    tRenderFrameCycle& cycle = *mCycle;
    cycle.mModelDeletes.Process([](cDeferredDelete* object) {
        delete object;
        return false;
    });
    {
        // Under the list's mutex and the texture lock, one release of each listed set; a set still
        // referenced stays.
        texturesetlocal::cTextureLockScope textureLock(true);
        cycle.mTextureSetReleases.Process([this](int32_t set) {
            ReleaseTextureSet(set, false);
            return false;
        });
    }
    cycle.mModelReleases.Process([this](int32_t model) {
        ReleaseModel(model);
        return false;
    });
    FlushDynamicModelReleases(immediate);
    BuildQueuedMaterials();
    RunHandleReleaseList(immediate);
}

void cSubmitRender::RunHandleReleaseList(bool immediate) {
    mCycle->mHandleReleases.Process([this, immediate](tHandleRelease& entry) {
        // Counting down happens inside the pass, so running this twice in one frame would release
        // resources a frame early.
        if (!CountDown(entry.mFramesLeft, immediate, 1)) return true;
        switch (entry.mKind) {
            case HANDLE_RELEASE_VERTEX_BUFFER: ReleaseVertexBuffer(&entry.mHandle); break;
            case HANDLE_RELEASE_MODEL: ReleaseModel(entry.mHandle); break;
            case HANDLE_RELEASE_TEXTURE_SET: ReleaseTextureSet(entry.mHandle); break;
            case HANDLE_RELEASE_MEMORY:
                // At most one of the two pointers is set, and deleting the null one does nothing,
                // so both kinds of memory entry share this case.
                delete[] entry.mBlock;
                delete entry.mObject;
                break;
            case HANDLE_RELEASE_INDEX_BUFFER: ReleaseIndexBuffer(&entry.mHandle); break;
            default: break;
        }
        return false;
    });
}

void cSubmitRender::RunTextureReleaseList(bool immediate, int32_t presents) {
    // No frame was shown since the last hand-over, so no texture has aged. An immediate pass goes
    // on regardless of the count.
    if (!immediate && presents <= 0) return;
    mCycle->mTextureReleases.Process([this, immediate, presents](tTextureRelease& node) {
        if (!CountDown(node.mFramesLeft, immediate, presents)) return true;
        if (mCycle->mTextureManager) mCycle->mTextureManager->ReleaseTexture(node.mTexture, true);
        return false;
    });
}

// Releases everything whatever its remaining count, all three vertex buffer slots included. The
// caller must make sure first that no thread is drawing and nothing is bound, as
// WaitForAllDrawsFinished does by waiting and DestroyRenderObject by joining the thread.
void cSubmitRender::ReleaseAllQueued() {
    RunTextureReleaseList(true, 0);
    ProcessReleaseLists(true);
    if (mCycle->mCreated) {
        for (int32_t slot = 0; slot < 3; ++slot) ReleaseDeferredVertexBuffers(slot);
    }
}

// Empties the seven lists through DropAll and not Process, so none of the release callbacks above
// run. What the entries named is not given back here; ReleaseAllQueued does that.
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
        // The handle is this function's own copy. The queueing functions set that copy to -1, and
        // the caller's variable keeps its value.
        ReleaseTexture(&handle, frames);
    } else if (kind == eRenderResourceKind::Model) {
        QueueHandleRelease(HANDLE_RELEASE_MODEL, &handle, frames);
    } else if (kind == eRenderResourceKind::TextureSet) {
        ReleaseTextureSetDeferred(handle, frames);
    }
}

int32_t cSubmitRender::GetDeferredReleaseCount() const {
    const tRenderFrameCycle& cycle = *mCycle;
    int32_t count = cycle.mTextureReleases.GetCount();
    // Counts only the kinds GetDeferredRelease can report, so indices from 0 to this number less
    // one are valid there. Memory and buffer entries in the same list are passed over.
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
    // Maps one index onto both lists: texture entries first, then handle entries. With 3 textures
    // listed, index 5 is handle entry 2. False marks an entry of a kind that is not reported.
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
        // The wanted entry is the one with exactly n earlier ones. Counting them for each
        // candidate avoids sorting or copying the lists, at a cost that grows with the square of
        // their length.
        int32_t earlier = 0;
        for (int32_t j = 0; j < total; ++j) {
            tPending other{};
            // The unsigned difference tells the order even across a wrap. For 5 against 7 it is
            // 0xFFFFFFFE, above the halfway mark, so 5 is earlier; for 0xFFFFFFFF against 1 it is
            // the same 0xFFFFFFFE, so the number before the wrap still counts as earlier.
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
    // Draws the frame handed over last, on the draw thread or, when there is none, straight from
    // EndFrame. It reads the copies opposite the submit side and must not touch the submit ones,
    // which the main thread is filling meanwhile.
    tRenderFrameCycle& cycle = *mCycle;
    graphics::cDevice* device = cycle.mDevice;
    if (!device) return;
    // 1-2: the take-over window, with the textures of the current lock list locked.
    const int32_t list = cycle.mTextureLockList;
    for (int32_t i = 0; i < cycle.mTextureLockCount[list]; ++i) {
        tTextureLock& lock = cycle.mTextureLocks[list][i];
        int32_t pitch = 0;
        // A lock that fails leaves null here, and the loop after the window unlocks only what has
        // a pointer.
        lock.mData = lock.mObject ? device->LockTexture(lock.mObject, 0, 0, &pitch) : nullptr;
    }
    static_cast<cDrawRender*>(this)->BeginDeviceFrame();
    RunQueuedTextureClears();
    {
        cMutexLock window(cycle.mTakeOverMutex);
        cycle.mBetweenEndFrameAndBeginFrame = true;
        cycle.mBetweenEndFrameAndBeginFrame = false;
    }
    for (int32_t i = 0; i < cycle.mTextureLockCount[list]; ++i) {
        tTextureLock& lock = cycle.mTextureLocks[list][i];
        if (lock.mData) device->UnlockTexture(lock.mObject, 0);
        lock.mData = nullptr;
    }
    // The lists take turns, so the other list's textures are locked in the next frame. Entries
    // stay listed until RemoveTextureLock.
    cycle.mTextureLockList ^= 1;
    // Stays false until WaitForAllDrawsFinished has drained the GPU.
    cycle.mAllDrawsFinishedOnGPU = false;
    if (cDebugRender* debug = GetDebugRender()) debug->PrepareDrawFrame();
    // 4: the text the main thread staged for this frame.
    const int32_t text = cycle.mSubmitSide ^ 1;
    const graphics::tObject textBuffer = GetTextVertexBuffer(cycle.mTextRing[text]);
    if (cycle.mTextGlyphs[text] > 0 && textBuffer && cycle.mTextStaging[text]) {
        const uint32_t bytes = TextBytes(cycle.mTextGlyphs[text]);
        if (void* vertices = device->LockBuffer(textBuffer, 0, bytes, 0)) {
            std::memcpy(vertices, cycle.mTextStaging[text], bytes);
            device->UnlockBuffer(textBuffer);
        }
    }
    // 5: a frame dump asked for through the debug variable.
    if (gDumpRenderFrame) {
        static_cast<cDrawRender*>(this)->BeginFrameDump();
        gDumpRenderFrame = false;
    }
    // 6-7: every render target in the draw order.
    cycle.mRenderTargetsDone = false;
    // The velocity buffers are skinned on a job thread while the render targets draw; a draw that binds
    // one waits for the job first.
    static_cast<cDrawRender*>(this)->StartVelocitySkinning();
    BeginGPUTiming("GPU(ms)");
    DrawAllRenderTargets();
    EndGPUTiming();
    // Joins the job even when no draw had to wait for it, so it does not run on into the
    // end-of-frame work below.
    static_cast<cDrawRender*>(this)->WaitForVelocitySkinning();
    // 8: the draw side's caches start the next frame empty.
    cycle.mCurrentRenderTarget = -1;
    cycle.mCurrentViewport = -1;
    cycle.mConstantColour = 0xFFFFFFu;
    cycle.mDeviceCache.mDepthBias = 0.0f;
    cycle.mDeviceCache.mSlopeScaledDepthBias = 0.0f;
    cycle.mCachedDeclaration = 0;
    cycle.mDeviceCache.mVertexDeclaration = -1;
    static_cast<cDrawRender*>(this)->EndFrameDump();
    std::memset(cycle.mShaderConstantTable, 0, sizeof(cycle.mShaderConstantTable));
    cycle.mRenderTargetsDone = true;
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
            // Holds this thread until the GPU has worked through the frame, so no drawn frame is
            // left queued behind it when the next one starts.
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
        // Marks the present as counted, so that a draw thread started later does not age the
        // texture list for it a second time.
        cycle.mPresentsCounted = cycle.mPresents;
        RunTextureReleaseList(false, 1);
    }
}

void cSubmitRender::DrawAllRenderTargets() {
    tRenderFrameCycle& cycle = *mCycle;
    cDrawRender& draw = static_cast<cDrawRender&>(*this);
    // Starts from an empty cache and an unbound device, so nothing left over from the last frame
    // can make a needed binding look redundant.
    draw.ResetDrawSideState();
    const int32_t nodes = cycle.mSubmitNodes ^ 1;
    const int32_t count = cycle.mDrawNodeCounts[nodes];
    if (count > cycle.mDrawNodeHighWaterMark) cycle.mDrawNodeHighWaterMark = count;
    // Sorted in place, which is allowed because the main thread now records into the other array.
    // It has to come before BeginDrawNodes, which starts on the sorted nodes.
    if (cycle.mDrawNodes[nodes]) std::sort(cycle.mDrawNodes[nodes], cycle.mDrawNodes[nodes] + count, DrawNodeBefore);
    draw.BeginDrawNodes();
    cycle.mCurrentRenderTarget = -1;
    for (int32_t position = 0; position < cDrawRender::NUM_RENDER_TARGETS; ++position) {
        const int32_t target = cycle.mDrawOrder[position];
        // SetDrawOrder stores any number as the target, so a value outside the range serves as an
        // empty position.
        if (target < 0 || target >= cDrawRender::NUM_RENDER_TARGETS) continue;
        // Called ahead of the active test, so the hook also runs for a target that then turns out
        // to be inactive. The after hook follows only a target that was really drawn.
        if (cycle.mBeforeDraw[target]) cycle.mBeforeDraw[target](target);
        const tRenderTargetInfo& info = GetDrawRenderTargetInfo(target);
        if (!info.Active() || info.Colour() == cDrawRender::NO_DRAW_TEXTURE) continue;
        DrawRenderTarget(target);
        if (cycle.mAfterDraw[target]) cycle.mAfterDraw[target](target);
    }
    // The next frame's nodes come from the other stack: a node number kept from this frame would name
    // another chain there, and a cached register address would point into memory about to be reused.
    if (cycle.mShaderConstantManager)
        cycle.mShaderConstantManager->ResetFrame();
    else if (cycle.mShaderConstantNames)
        cycle.mShaderConstantNames->SetActiveNode(-1);
    draw.ResetDrawSideState();
}

namespace {
void ForgetSubstitutedTextures(tRenderFrameCycle& cycle) {
    if (cycle.mSubstitutionCount == 0) return;
    // Done only when substitutions exist; otherwise the cached bindings are still right and keep
    // sparing the device repeated calls.
    for (int32_t& texture : cycle.mDeviceCache.mTextures) texture = -1;
}
}  // namespace

void cSubmitRender::DrawRenderTarget(int32_t renderTarget) {
    tRenderFrameCycle& cycle = *mCycle;
    cycle.mCurrentRenderTarget = renderTarget;
    // The movie textures: the device sees the substitute's texture wherever the texture is bound while
    // this render target draws.
    for (int32_t i = 0; i < cycle.mSubstitutionCount; ++i) {
        const tTextureSubstitution& entry = cycle.mSubstitutions[i];
        if (entry.mRenderTarget == renderTarget && cycle.mTextureManager)
            cycle.mTextureManager->OverrideTexture(entry.mTexture, entry.mSubstitute);
    }
    // A substitution changes the device object behind a handle the executor may hold cached: the
    // handles are forgotten, so the substitute (and after it the original) reaches the device.
    ForgetSubstitutedTextures(cycle);
    const tRenderTargetInfo& info = GetDrawRenderTargetInfo(renderTarget);
    SetUpRenderTarget(*this, info, cycle.mKeptRenderTarget, cycle.mKeptDepthSurface);
    // A depth-only target (the shadow cascades' atlas) takes depth alone from every draw.
    const bool depthOnly = info.Option(RENDER_TARGET_OPTION_DEPTH_ONLY) != 0;
    // Switched on after the target is set up and off again before FinishRenderTarget, so the mask
    // does not leak into the next target.
    if (depthOnly) static_cast<cDrawRender*>(this)->SetColourWritesOff(true);
    // The back buffer's composite viewport goes first: what viewport 0 draws lies over it.
    const int32_t count = info.ViewportCount();
    const bool compositeFirst = renderTarget == FINAL_RENDER_TARGET && count > FINAL_COMPOSITE_VIEWPORT;
    for (int32_t n = 0; n < count; ++n) {
        int32_t viewport = n;
        // Moves one viewport to the front and keeps the others in order. Were the composite
        // viewport number 2 of 4, the order would be 2, 0, 1, 3.
        if (compositeFirst) viewport = n == 0 ? FINAL_COMPOSITE_VIEWPORT : (n <= FINAL_COMPOSITE_VIEWPORT ? n - 1 : n);
        if (!info.mViewports[viewport].mEnabled) continue;
        cycle.mCurrentViewport = viewport;
        cViewportInfo& drawn = info.mViewports[viewport];
        if (cycle.mDumpingFrame && drawn.mNodeCount > 0)
            WriteFrameDump("\nRenderTarget %d (%.32s) : %d sort nodes\n", renderTarget, info.Name(), drawn.mNodeCount);
        // The viewport's own pairs rule its pixel shaders while it draws; then the record is emptied for
        // the frame its table next records.
        if (cycle.mShaderConstantManager) cycle.mShaderConstantManager->SetViewportPairs(drawn.mSortNode);
        SetUpViewport(*this, drawn);
        if (drawn.mNodeCount > 0) static_cast<cDrawRender*>(this)->DrawNodes(info, drawn);
        // Taken off before the next viewport is set up, so one viewport's pairs cannot rule
        // another's shaders.
        if (cycle.mShaderConstantManager) cycle.mShaderConstantManager->SetViewportPairs(nullptr);
        if (drawn.mSortNode) drawn.mSortNode->mCount = 0;
    }
    cycle.mCurrentViewport = -1;
    if (depthOnly) static_cast<cDrawRender*>(this)->SetColourWritesOff(false);
    FinishRenderTarget(*this, info);
    // Every substitution goes back, or the texture would keep the substitute's device object.
    if (cycle.mTextureManager) cycle.mTextureManager->RestoreOverrides();
    ForgetSubstitutedTextures(cycle);
    cycle.mCurrentRenderTarget = -1;
}

// Returns once the GPU is idle, nothing is bound and the queued releases are done. It must not be
// called from the draw thread, which would then wait for an answer that only it can give.
void cDrawRender::WaitForAllDrawsFinished() {
    cDrawRender& render = static_cast<cDrawRender&>(cSubmitRender::Instance());
    tRenderFrameCycle& cycle = *render.mCycle;
    GetGPUAssetCreationHelper().ProcessQueue();
    if (cycle.mDrawThread >= 0) {
        // If a frame is being drawn, the request stays pending until that frame is finished,
        // because the thread waits on its events only between frames.
        kernel::SetEvent(cycle.mTriggerWait);
        while (kernel::WaitForOne(cycle.mWaitFinished, kernel::WAIT_INFINITE, true) == kernel::WAIT_IO_COMPLETION) {
        }
    } else if (cycle.mCreated) {
        // No draw thread to ask: the device is ours here.
        render.UnbindDeviceResources();
    }
    // Immediate release is right at this point: the draw thread has nothing in hand and the device
    // holds no binding to any of the resources.
    render.ReleaseAllQueued();
    cycle.mAllDrawsFinishedOnGPU = true;
    if (cycle.mWaitFinished) kernel::ResetEvent(cycle.mWaitFinished);
}

void cDrawRender::QueueDeferredVertexBufferRelease(int32_t buffer) {
    tRenderFrameCycle& cycle = *mCycle;
    if (buffer < 0) return;
    {
        cMutexLock lock(cycle.mVertexBufferReleaseMutex);
        const int32_t slot = cycle.mVertexBufferWriteSlot;
        // The slot is read under the mutex because SwapFrame advances it under the same one. The
        // block ends before the fallback below, so the ring's mutex is not held while the handle
        // list takes its own.
        if (cycle.mCreated && cycle.mVertexBufferReleaseCounts[slot] < cycle.mMaxVertexBufferReleases) {
            cycle.mVertexBufferReleases[slot][cycle.mVertexBufferReleaseCounts[slot]++] = buffer;
            return;
        }
    }
    // A full frame of releases: the handle list releases it after the same three EndFrames.
    QueueHandleRelease(HANDLE_RELEASE_VERTEX_BUFFER, &buffer, 3);
}

int32_t cDrawRender::GetDeferredVertexBufferReleaseCount() const {
    tRenderFrameCycle& cycle = *mCycle;
    cMutexLock lock(cycle.mVertexBufferReleaseMutex);
    return cycle.mVertexBufferReleaseCounts[0] + cycle.mVertexBufferReleaseCounts[1] +
           cycle.mVertexBufferReleaseCounts[2];
}

// Unbinds on the device and clears the matching cache entry in the same step. Were one done
// without the other, a later draw could skip a binding it needs because the cache claims it is
// there.
void cDrawRender::UnbindDeviceResources() {
    tRenderFrameCycle& cycle = *mCycle;
    graphics::cDevice* device = cycle.mDevice;
    if (!device) return;
    tDeviceStateCache& cache = cycle.mDeviceCache;
    for (uint32_t sampler = 0; sampler < tDrawDescription::NUM_SAMPLERS; ++sampler) {
        device->SetTexture(sampler, 0);
        cache.mTextures[sampler] = -1;
        cycle.mSamplerTextures[sampler] = 0;
    }
    for (uint32_t stream = 0; stream < tDrawDescription::NUM_STREAMS; ++stream) {
        device->SetStreamSource(stream, 0, 0, 0);
        cache.mVertexBuffers[stream] = -1;
        cache.mStreamOffsets[stream] = 0;
    }
    device->SetIndices(0);
    cache.mIndexBuffer = -1;
    device->SetVertexShader(0);
    device->SetPixelShader(0);
    cycle.mDeviceSideCache.mVertexShader = cycle.mDeviceSideCache.mPixelShader = 0;
    cache.mShader = -1;
    cache.mPass = -1;
    device->SetVertexDeclaration(0);
    cycle.mCachedDeclaration = 0;
    cache.mVertexDeclaration = -1;
    device->SetRenderState(graphics::D3DRS_DEPTHBIAS, 0);
    device->SetRenderState(graphics::D3DRS_SLOPESCALEDEPTHBIAS, 0);
    cache.mDepthBias = 0.0f;
    cache.mSlopeScaledDepthBias = 0.0f;
}

void cDrawRender::ResetCommandStateCache() { mCycle->mDeviceCache.Reset(); }

// The reset forgets the cached state as a whole, and the unbinding then makes the device agree
// with the entries for textures, streams, indices, shaders, declaration and depth bias.
void cDrawRender::ResetDrawSideState() {
    ResetCommandStateCache();
    UnbindDeviceResources();
}

const tDeviceStateCache& cDrawRender::GetDeviceStateCache() const { return mCycle->mDeviceCache; }

cShaderConstantManager* cDrawRender::GetShaderConstantManager() const { return mCycle->mShaderConstantManager; }

// Uploads the constants of one shader pass with the values in force at the given stack node. False
// means the pass could not be found; a pass that lacks a valid vertex or pixel shader has that
// half skipped and still returns true.
bool cDrawRender::ApplyShaderConstants(uint32_t definitionId, int32_t pass, int32_t node, int32_t boundSet) {
    tRenderFrameCycle& cycle = *mCycle;
    cShaderConstantManager* uploader = cycle.mShaderConstantManager;
    cShaderArchives* archives = cycle.mShaderArchives;
    if (!uploader || !archives) return false;
    const cCompiledShaderDefinition* definition = archives->FindDefinition(definitionId);
    const tCompiledShaderPass* record = definition ? definition->GetPass(pass) : nullptr;
    if (!record) return false;
    const cHWBoundShaderConstantSet* set = archives->GetBoundConstantSets().IsValid(boundSet)
                                               ? archives->GetBoundConstantSets().GetRecord(boundSet)
                                               : nullptr;
    // Must come before the two Apply calls, since the node decides which value each constant name
    // has when they read it. A negative node stands for a draw issued with no set pushed.
    uploader->SetStackNode(node < 0 ? cShaderConstantManager::NO_STACK_NODE : static_cast<uint32_t>(node));
    cCompiledVertexShaderDefinitionManager& vertexDefinitions = archives->GetVertexDefinitions();
    cCompiledPixelShaderDefinitionManager& pixelDefinitions = archives->GetPixelDefinitions();
    if (vertexDefinitions.IsValid(record->mVertexShaderDefinition)) {
        const cCompiledVertexShaderDefinition& vertex = *vertexDefinitions.GetRecord(record->mVertexShaderDefinition);
        uploader->ApplyVertexConstants(vertex.GetDescriptor(0), vertex.GetDescriptorCount(), set,
                                       vertex.GetProgramHash());
    }
    if (pixelDefinitions.IsValid(record->mPixelShaderDefinition)) {
        const cCompiledPixelShaderDefinition& pixel = *pixelDefinitions.GetRecord(record->mPixelShaderDefinition);
        uploader->ApplyPixelConstants(pixel.GetDescriptor(0), pixel.GetDescriptorCount(), set, pixel.GetProgramHash());
    }
    return true;
}

void cDrawRender::SetSamplerTexture(uint32_t sampler, int32_t texture) {
    tRenderFrameCycle& cycle = *mCycle;
    if (sampler >= static_cast<uint32_t>(tDrawDescription::NUM_SAMPLERS) || !cycle.mDevice) return;
    graphics::tObject& bound = cycle.mSamplerTextures[sampler];
    const graphics::tObject object =
        texture != -1 && cycle.mTextureManager ? cycle.mTextureManager->GetDeviceTexture(texture) : 0;
    // No texture, no manager and a texture without a device object all come out as 0 and unbind
    // the sampler, which spares the device a call if it is already empty.
    if (object == 0) {
        if (bound == 0) return;
        cycle.mDevice->SetTexture(sampler, 0);
        bound = 0;
        return;
    }
    // Compares device objects and not handles, so a handle that now leads to another device
    // texture, as under a substitution, is bound afresh.
    if (object == bound) return;
    // The residual-compressed variant decodes with its own ranges: they go with the texture.
    const tTexture* record = GetTexture(texture);
    if (record && record->mHWTexture.mFormat == 31) cycle.mTextureRanges.Bind(texture);
    cycle.mDevice->SetTexture(sampler, object);
    bound = object;
}

cDeviceStateCache& cDrawRender::GetDeviceSideStateCache() { return mCycle->mDeviceSideCache; }

tDrawExecution& cDrawRender::GetDrawExecution() { return mCycle->mExecution; }

cCommandExecutor* cDrawRender::GetCommandExecutor() {
    tRenderFrameCycle& cycle = *mCycle;
    tDrawExecution& execution = cycle.mExecution;
    graphics::cDevice* device = cycle.mDevice;
    if (!device) return nullptr;
    // Built on first use and again after AdoptDevice, because the executor holds a reference to
    // the device it was made with. The resources object does not depend on the device and is kept.
    if (!execution.mExecutor || execution.mExecutorDevice != device) {
        if (!execution.mResources) execution.mResources = std::make_unique<cDrawCommandResources>(*this);
        // Over the one cache the render target pass resets, so both see the same state.
        execution.mExecutor = std::make_unique<cCommandExecutor>(*device, *execution.mResources, cycle.mDeviceCache);
        execution.mExecutorDevice = device;
    }
    return execution.mExecutor.get();
}

void cDrawRender::SetDrawVertexDeclaration(int32_t declaration) {
    tRenderFrameCycle& cycle = *mCycle;
    graphics::cDevice* device = cycle.mDevice;
    if (!device) return;
    const graphics::tObject object = declaration >= 0 && cycle.mVertexDeclarations
                                         ? cycle.mVertexDeclarations->GetDeviceDeclaration(declaration)
                                         : 0;
    // The cached object must match what the device has. UnbindDeviceResources therefore clears
    // both, after which a declaration of -1, which also comes out as 0, needs no call.
    if (object == cycle.mCachedDeclaration) return;
    cycle.mCachedDeclaration = object;
    device->SetVertexDeclaration(object);
}
void cDrawRender::SetRuntimePassState(const tCommandRuntimeState* state) { mCycle->mRuntimePassState = state; }
const tDrawShaderState& cDrawRender::GetDrawShaderState() const { return mCycle->mShaderState; }
tDrawShaderState& cDrawRender::GetDrawShaderState() { return mCycle->mShaderState; }
tDeviceStateCache& cDrawRender::GetDeviceStateCache() { return mCycle->mDeviceCache; }
const cDeviceStateCache& cDrawRender::GetDeviceSideStateCache() const { return mCycle->mDeviceSideCache; }
bool cDrawRender::IsDumpingFrame() const { return mCycle->mDumpingFrame; }

void cDrawRender::ApplyDrawState(uint32_t wordA, uint32_t wordB) {
    graphics::cDevice* device = GetDevice();
    if (!device) return;
    const tRenderFrameCycle& cycle = *mCycle;
    const tCommandRuntimeState* runtime = cycle.mRuntimePassState;
    // Marks the draw as a bulk one for the second culling switch: gForceBackfaceCulling covers all
    // draws into the scene render target, gForceZombieBackfaceCulling only bulk draws there. In
    // other render targets neither switch has an effect.
    const bool bulk = runtime && runtime->mBulk && runtime->mBulkByte != 0;
    const bool force = cycle.mCurrentRenderTarget >= 0 &&
                       cycle.mCurrentRenderTarget == GetConfiguredNumber(CONFIGURED_SCENE_RENDER_TARGET) &&
                       (gForceBackfaceCulling || (gForceZombieBackfaceCulling && bulk));
    mCycle->mDeviceSideCache.ApplyDrawState(*device, wordA, wordB, force);
}

void cDrawRender::ApplyStencilState(uint32_t word0, uint32_t word1, uint32_t word2) {
    graphics::cDevice* device = GetDevice();
    if (device) mCycle->mDeviceSideCache.ApplyStencilState(*device, word0, word1, word2);
}

void cDrawRender::ResetDeviceStateCache() { mCycle->mDeviceSideCache.Reset(); }

void cDrawRender::RestoreDeviceDefaults() {
    // The cache is reset even when there is no device, so it does not carry old state over to a
    // later one.
    ResetDeviceStateCache();
    graphics::cDevice* device = GetDevice();
    if (!device) return;
    // Without a selected filtering option the anisotropy passed on is 0.
    const tScalabilityValue* filtering = cScalabilityProfile::Instance().GetSelectedOption(TEXTURE_FILTERING);
    const uint32_t anisotropy = filtering ? static_cast<uint32_t>(filtering->mInt) : 0u;
    const bool magnification = (GetDeviceCaps().mTextureFilterCaps & graphics::D3DPTFILTERCAPS_MAGFANISOTROPIC) != 0;
    mCycle->mDeviceSideCache.RestoreDefaults(*device, anisotropy, magnification);
}

bool cDrawRender::BeginDeviceFrame() {
    tRenderFrameCycle& cycle = *mCycle;
    graphics::cDevice* device = GetDevice();
    if (!device) return false;
    const bool begun = device->BeginScene() == graphics::D3D_OK;
    if (begun) {
        cycle.mKeptRenderTarget = device->GetRenderTarget(0);
        cycle.mKeptDepthSurface = device->GetDepthStencilSurface();
    }
    RestoreDeviceDefaults();
    // The defaults are restored whether or not the scene began, and DrawFrame goes on either way.
    // On false the kept surfaces were not fetched and remain 0.
    return begun;
}

void cDrawRender::FlipMirrorCulling() {
    if (graphics::cDevice* device = GetDevice()) mCycle->mDeviceSideCache.FlipMirrorCulling(*device);
}

void cDrawRender::SetColourWritesOff(bool off) {
    // The mask has one bit for each of the four colour channels: 0 writes none of them, 0xF writes
    // red, green, blue and alpha. Depth writes are not affected.
    if (graphics::cDevice* device = GetDevice()) mCycle->mDeviceSideCache.SetColourWriteMask(*device, off ? 0u : 0xFu);
}

bool cDrawRender::BeginFrameDump() {
    mCycle->mDumpingFrame = StartFrameDump();
    return mCycle->mDumpingFrame;
}

void cDrawRender::EndFrameDump() {
    ::EndFrameDump();
    mCycle->mDumpingFrame = false;
}
int32_t cDrawRender::GetCurrentRenderTarget() const { return mCycle->mCurrentRenderTarget; }
bool cDrawRender::AreRenderTargetsDone() const { return mCycle->mRenderTargetsDone; }

bool cDrawRender::AreAllDrawsFinishedOnGPU() const { return mCycle->mAllDrawsFinishedOnGPU; }
bool cDrawRender::IsBetweenMTEndFrameAndMTBeginFrame() const { return mCycle->mBetweenEndFrameAndBeginFrame; }

cMutex& cDrawRender::GetTakeOverLock() { return mCycle->mTakeOverMutex; }
int32_t cDrawRender::GetDrawnFrames() const { return mCycle->mDrawnFrames; }

// Adds an entry to list 0 or 1 and returns false for any other list or a full one. The same
// texture may be added twice; each entry then needs a removal of its own.
bool cDrawRender::AddTextureLock(int32_t texture, int32_t list) {
    tRenderFrameCycle& cycle = *mCycle;
    if (list != 0 && list != 1) return false;
    if (cycle.mTextureLockCount[list] >= MAX_TEXTURE_LOCKS) {
        dbPrintf("Texture lock list %d is full: texture %d not added\n", list, texture);
        return false;
    }
    tTextureLock& lock = cycle.mTextureLocks[list][cycle.mTextureLockCount[list]++];
    // Clears what a removed entry may have left in this place, above all an old data pointer.
    lock = tTextureLock{};
    lock.mTexture = texture;
    if (cycle.mTextureManager) lock.mObject = cycle.mTextureManager->GetDeviceTexture(texture);
    return true;
}

// Removes the first entry of the texture and moves the later ones down, keeping their order. The
// result is the index it had, or the number of entries when it was not found: with 3 listed,
// removing the second returns 1 and a miss returns 3.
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

// Gives a pointer only while DrawFrame holds the list's textures locked. Outside that window, for
// a failed lock and for an unlisted texture it returns null, and a pointer must not be kept past
// the window.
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
    // A full table ignores the request without a message; the texture then simply draws as itself.
    if (cycle.mSubstitutionCount >= MAX_TEXTURE_SUBSTITUTIONS) return;
    cycle.mSubstitutions[cycle.mSubstitutionCount++] = tTextureSubstitution{texture, substitute, renderTarget};
}

void cDrawRender::RemoveTextureSubstitution(int32_t texture, int32_t substitute, int32_t renderTarget) {
    tRenderFrameCycle& cycle = *mCycle;
    for (int32_t i = 0; i < cycle.mSubstitutionCount; ++i) {
        const tTextureSubstitution& entry = cycle.mSubstitutions[i];
        if (entry.mTexture != texture || entry.mSubstitute != substitute || entry.mRenderTarget != renderTarget)
            continue;
        // The last entry fills the gap, so the order of the table changes. One matching entry is
        // removed per call, and texture, substitute and render target must all agree.
        cycle.mSubstitutions[i] = cycle.mSubstitutions[--cycle.mSubstitutionCount];
        return;
    }
}

int32_t cDrawRender::GetTextureSubstitutionCount() const { return mCycle->mSubstitutionCount; }

// Replaces both hooks of the target at once, so passing null takes a hook off. Targets out of
// range are ignored.
void cDrawRender::SetRenderTargetCallbacks(int32_t renderTarget, tRenderTargetCallback before,
                                           tRenderTargetCallback after) {
    if (renderTarget < 0 || renderTarget >= NUM_RENDER_TARGETS) return;
    mCycle->mBeforeDraw[renderTarget] = before;
    mCycle->mAfterDraw[renderTarget] = after;
}

void cDrawRender::SetDrawOrder(int32_t position, int32_t renderTarget) {
    if (position < 0 || position >= NUM_RENDER_TARGETS) return;
    // The order is not checked as a whole. A target set at two positions is drawn twice, and one
    // that is overwritten everywhere is not drawn, so swapping two targets takes two calls.
    mCycle->mDrawOrder[position] = renderTarget;
}
