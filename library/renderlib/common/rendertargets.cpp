// Render targets, viewports and layers: the main thread's tables, pools, passes, cameras, render
// target textures and mirror views, and the draw thread's set-up, clear and finish of a render target.
#include "library/renderlib/common/rendertargets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/viewmath.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "platform/graphics/graphics.h"

namespace {

// Keeps two tables of render target records: the submit side fills one for the coming frame while
// the draw side reads the other, and mSubmitTable tells them apart. Tables, pools and stacks live
// in one shared state object. Set-up runs from ResetRenderTargetState through InitViewportPools
// and InitRenderTarget to SetViewportInfo, because viewports take their layers and sort-node
// records from the pools. A pass then picks target, viewport and layer, and the matrix, depth and
// key queries answer for that pick. On the draw side SetUpRenderTarget binds and clears,
// SetUpViewport narrows, and FinishRenderTarget resolves and releases.
constexpr int32_t NAME_LENGTH = 32;
// Cube faces in the device's order.
constexpr uint32_t CUBE_FACES[6] = {graphics::D3DCUBEMAP_FACE_POSITIVE_X, graphics::D3DCUBEMAP_FACE_NEGATIVE_X,
                                    graphics::D3DCUBEMAP_FACE_POSITIVE_Y, graphics::D3DCUBEMAP_FACE_NEGATIVE_Y,
                                    graphics::D3DCUBEMAP_FACE_POSITIVE_Z, graphics::D3DCUBEMAP_FACE_NEGATIVE_Z};

bool ValidTarget(int32_t renderTarget) { return renderTarget >= 0 && renderTarget < NUM_RENDER_TARGETS; }

// At most 31 characters are kept; a longer name, or none, is "unknown".
void StoreName(char* destination, const char* name) {
    // 31 characters and the terminator fill the field exactly; a name of 32 is replaced whole
    // rather than cut short. The null test comes first, as strlen needs a string.
    if (name == nullptr || std::strlen(name) >= NAME_LENGTH) name = "unknown";
    SafeStrCopy(destination, name, NAME_LENGTH);
}

// Leaves the record with a zero count and a null array, so a second call finds nothing to do.
// Layers and sort-node records belong to the pools and are just let go: the pool counters do not
// go down, so the records cannot be taken again until the pools are reset or rebuilt.
void FreeViewports(tRenderTargetInfo& info) {
    for (int32_t v = info.ViewportCount() - 1; v >= 0 && info.mViewports; --v) {
        cViewportInfo& viewport = info.mViewports[v];
        // The record is blanked through a pointer into the sort-node pool, so this has to run
        // while that pool still exists: viewports are freed before the pools are deleted.
        if (viewport.mSortNode) *viewport.mSortNode = cShaderConstantSet{};
        viewport.mSortNode = nullptr;
        viewport.mLayers = nullptr;
    }
    delete[] info.mViewports;
    info.mViewports = nullptr;
    info.mWords[11] = 0;
}

// Hands out one shared scratch layer, reset on each call, for callers without a valid layer.
// Matrices written to it are lost at the next call.
tLayerInfo& FreshLayer() {
    static tLayerInfo layer;
    layer.Reset();
    return layer;
}

}  // namespace

// w goes to the top byte as alpha, then x, y and z. Channels are clamped and then truncated, not
// rounded: {1, 0.5, 0, 1} gives 0xFFFF7F00, since 0.5 * 255 is 127.5 and becomes 127.
uint32_t PackColour(const COORD4& colour) {
    auto channel = [](float value) {
        // Not a number clamps to itself and would convert out of range: it packs as 0.
        if (std::isnan(value)) value = 0.0f;
        return static_cast<uint32_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f);
    };
    return channel(colour.w) << 24 | channel(colour.x) << 16 | channel(colour.y) << 8 | channel(colour.z);
}

// Points the layer at its own two matrices and fills them with defaults. The pointers refer into
// this very object, so a memberwise copy would go on using the source's matrices; InitViewport
// resets layers in place in the pool.
void tLayerInfo::Reset() {
    mProjection = &mProjectionMatrix;
    mView = &mViewMatrix;
    MakeOrthoOffCenter(mProjectionMatrix, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f);
    mViewMatrix = MATRIX44{};
    mSettings[0] = 96;
    mSettings[1] = 32;
    mNoStencil = 0;
}

// Hands out consecutive numbers: with the counter at 5, asking for 3 returns 5 and leaves 8. A
// count of 0 or less reserves nothing and returns the number the next caller will also get. The
// counter is a plain integer without a lock, so calls must not overlap.
int32_t ReserveRenderIdentifiers(int32_t count) {
    static int32_t next = 0;
    const int32_t first = next;
    if (count > 0) next += count;
    return first;
}

// Built on first use and not deleted, so code that runs during static destruction can still reach
// it.
tRenderTargetState& RenderTargetState() {
    static tRenderTargetState* state = new tRenderTargetState;
    return *state;
}

// Brings the shared state back to its starting values. Pointers taken earlier to viewports, layers
// or texture states are dead afterwards, and InitViewportPools has to run again before viewports
// can get layers.
void ResetRenderTargetState() {
    tRenderTargetState& state = RenderTargetState();
    for (auto& table : state.mTables) {
        for (int32_t i = NUM_RENDER_TARGETS - 1; i >= 0; --i) {
            // Has to come before the record is overwritten, which would drop the pointer to the
            // viewport array.
            FreeViewports(table[i]);
            table[i] = tRenderTargetInfo{};
            table[i].mWords[0] = NO_RENDER_TARGET;
            table[i].mWords[1] = NO_RENDER_TARGET;
            table[i].mWords[10] = i;
            SafeStrCopy(reinterpret_cast<char*>(table[i].Bytes() + 76), "unknown", NAME_LENGTH);
        }
    }
    state.mSubmitTable = 0;
    delete[] state.mLayerPool;
    delete[] state.mSortNodePool;
    delete[] state.mPairPool;
    state.mLayerPool = nullptr;
    state.mSortNodePool = nullptr;
    state.mPairPool = nullptr;
    // With both the taken count and the limit at 0, InitViewport finds no room for a sort-node
    // record, so a viewport set up before InitViewportPools takes no passes.
    state.mNumPerLayerDatas = state.mMaxPerLayerDatas = 0;
    state.mNumShaderConstantSets = state.mMaxShaderConstantSets = 0;
    state.mNumShaderConstantKeyValuePairs = state.mMaxShaderConstantKeyValuePairs = 0;
    state.mCurrentRenderTarget = state.mCurrentViewport = 0;
    state.mPassRefused = false;
    state.mLayerStackDepth = state.mRenderStackDepth = 0;
    state.mLayerStack[0] = tLayerStackEntry{};
    std::memset(state.mStateBytes, 0, sizeof(state.mStateBytes));
    // Three pairs, as SetPassParameters reads them: (-1, -1), (0, -1) and (0, 0). They are stored
    // here without being handed to SetModelDrawState.
    const int32_t passParameters[NUM_PASS_PARAMETERS] = {-1, -1, 0, -1, 0, 0};
    std::memcpy(state.mPassParameters, passParameters, sizeof(passParameters));
    state.mFrustum = cFrustum{};
    state.mFrustumOverride = nullptr;
    state.mSecondFrustum = nullptr;
    state.mCullingCamera = nullptr;
    state.mDuplicateView = nullptr;
    for (int32_t& number : state.mConfiguredNumbers) number = -1;
    for (tScreenRelativeTexture& entry : state.mScreenRelative) entry = tScreenRelativeTexture{};
    for (tMirrorView& view : state.mMirrorViews) view = tMirrorView{};
    state.mMirrorCount = 0;
    state.mFramePairCounts[0] = state.mFramePairCounts[1] = 0;
    state.mDrawWidth = state.mDrawHeight = 0;
    state.mBoundColour = state.mBoundDepth = 0;
    // The four default texture states take handles 0 to 3.
    // A fresh table of the configured size, the stack at its base entry, and the four default states
    // acquired as copies of the base entry (the render object's constructor pushes, acquires and pops).
    delete state.mTextureStates;
    state.mTextureStates = new cTextureStateManager(GetRefTableCapacity(eRefTable::TextureStates));
    state.mTextureStateDepth = 0;
    state.mTextureStateStack[0] = tTextureState{};
    constexpr int32_t DEFAULT_STATES[4][5] = {{1, 1, 2, 1, 1}, {0, 0, 0, 0, 0}, {0, 0, 2, 1, 1}, {0, 0, 1, 1, 1}};
    for (const auto& codes : DEFAULT_STATES) {
        // Each default begins as a copy of the base entry, so whatever else a state holds besides
        // the five codes keeps the base's values.
        tTextureState top = state.mTextureStateStack[0];
        for (int32_t i = 0; i < 5; ++i) top.mCodes[i] = codes[i];
        state.mTextureStates->Acquire(top);
    }
}

// Empties the submit table's viewports and mirror pairs for a new frame. The other table is not
// touched, as the draw side reads it, so mSubmitTable must already name the new frame's table when
// this runs.
void BeginRenderTargetFrame() {
    tRenderTargetState& state = RenderTargetState();
    state.mFramePairCounts[state.mSubmitTable] = 0;
    for (tRenderTargetInfo& info : state.mTables[state.mSubmitTable]) {
        for (int32_t v = 0; v < info.ViewportCount(); ++v) {
            info.mViewports[v].mNodeCount = 0;
            info.mViewports[v].mLastNode = nullptr;
        }
    }
}

// An invalid number yields target 0's record, so there is a reference to return in either case.
// The exclusive or picks the other table: 0 ^ 1 is 1 and 1 ^ 1 is 0.
const tRenderTargetInfo& GetDrawRenderTargetInfo(int32_t renderTarget) {
    tRenderTargetState& state = RenderTargetState();
    return state.mTables[state.mSubmitTable ^ 1][ValidTarget(renderTarget) ? renderTarget : 0];
}

// The limit is how many slots the mirror functions look at. One above MAX_MIRROR_VIEWS is cut to
// it, and a negative one becomes 0, with which AddMirrorView finds no slot and refuses.
void InitMirrorViews(int32_t limit) {
    tRenderTargetState& state = RenderTargetState();
    state.mMirrorCount = std::clamp(limit, 0, MAX_MIRROR_VIEWS);
    for (int32_t i = 0; i < state.mMirrorCount; ++i) state.mMirrorViews[i] = tMirrorView{};
}

// ---- Render target settings ----

namespace {
// Writes the submit table, and the draw table unless submit-only or while the draw thread takes a
// frame over (which is asserted).
template <typename tWrite>
void WriteTables(int32_t renderTarget, bool bSubmitOnlyRTInfo, tWrite write) {
    if (!ValidTarget(renderTarget)) {
        dbPrintf("Render target %d is out of range\n", renderTarget);
        return;
    }
    tRenderTargetState& state = RenderTargetState();
    // The writer can run twice, once per table, so it must not give both records the same owned
    // memory. InitRenderTarget allocates inside its writer, and each table gets its own array.
    write(state.mTables[state.mSubmitTable][renderTarget]);
    if (bSubmitOnlyRTInfo) return;
    // Without a render object there is no take-over lock to use, so the other table is written
    // directly.
    if (!RenderObjectExists()) {
        write(state.mTables[state.mSubmitTable ^ 1][renderTarget]);
        return;
    }
    // The window is checked and the draw table written with the window shut, so a draw thread paused
    // inside its window is waited for rather than raced.
    cDrawRender* draw = cDrawRender::DrawInstance();
    cMutexLock shut(draw->GetTakeOverLock());
    dbAssert(bSubmitOnlyRTInfo || !draw->IsBetweenMTEndFrameAndMTBeginFrame());
    // Where the assertion does not stop the program, an open window still keeps the draw table
    // from being written. The two tables then differ in this record until a later write reaches
    // both.
    if (!draw->IsBetweenMTEndFrameAndMTBeginFrame()) write(state.mTables[state.mSubmitTable ^ 1][renderTarget]);
}

tRenderTargetInfo* SubmitInfo(int32_t renderTarget) {
    if (!ValidTarget(renderTarget)) return nullptr;
    tRenderTargetState& state = RenderTargetState();
    return &state.mTables[state.mSubmitTable][renderTarget];
}
}  // namespace

// Stores one raw integer word. A float setting, such as the clear depth in word 18, needs its bits
// copied instead, as SetRenderTargetClear does.
void cSubmitRender::SetRenderTargetInfo(int32_t renderTarget, int32_t word, int32_t value, bool submitOnly) {
    // Word 12 is the viewport array, which only InitRenderTarget sets.
    if (word < 0 || word >= tRenderTargetInfo::NUM_WORDS || word == tRenderTargetInfo::VIEWPORT_ARRAY_WORD) {
        dbPrintf("SetRenderTargetInfo: word %d of render target %d is refused\n", word, renderTarget);
        return;
    }
    WriteTables(renderTarget, submitOnly, [&](tRenderTargetInfo& info) { info.mWords[word] = value; });
}

// 0 is the answer for a bad target or word as well as for a stored 0, so the result alone does not
// tell them apart.
int32_t cSubmitRender::GetRenderTargetValue(int32_t renderTarget, int32_t word) const {
    const tRenderTargetInfo* info = SubmitInfo(renderTarget);
    if (!info || word < 0 || word >= tRenderTargetInfo::NUM_WORDS) return 0;
    return info->mWords[word];
}

const tRenderTargetInfo* cSubmitRender::GetRenderTargetInfo(int32_t renderTarget) const {
    return SubmitInfo(renderTarget);
}

// Gives the target a new viewport array, a name and the active mark in both tables. The old array
// goes first, so pointers from GetViewportInfo die here, and the new viewports need
// SetViewportInfo to get their layers. The colour and depth words are left as they are.
void cSubmitRender::InitRenderTarget(int32_t renderTarget, int32_t viewportCount, const char* name) {
    if (viewportCount < 0 || viewportCount > MAX_VIEWPORTS_PER_TARGET) {
        dbPrintf("InitRenderTarget: %d viewports for render target %d are refused\n", viewportCount, renderTarget);
        return;
    }
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        FreeViewports(info);
        info.mViewports = viewportCount > 0 ? new (std::nothrow) cViewportInfo[viewportCount] : nullptr;
        // When the array cannot be allocated, the count is stored as 0 beside the null pointer, so
        // the range checks on ViewportCount keep it from being indexed.
        info.mWords[11] = info.mViewports ? viewportCount : 0;
        StoreName(reinterpret_cast<char*>(info.Bytes() + 76), name);
        info.Bytes()[108] = 1;
    });
}

void cSubmitRender::SetRenderTargetUserWord(int32_t renderTarget, int32_t value) {
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) { info.mWords[2] = value; });
}

// Sets the depth texture, word 1, and the stencil mark in byte 28, which goes with it because a
// depth clear includes the stencil when there is one. -1 means the depth surface handed to
// SetUpRenderTarget, which is taken to have a stencil.
void cSubmitRender::SetRenderTargetTexture(int32_t renderTarget, int32_t depthTexture) {
    bool stencil = depthTexture == -1;
    if (const tTexture* texture = GetTexture(depthTexture)) stencil = texture->mHWTexture.mFormat == 25;  // D24S8
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        info.mWords[1] = depthTexture;
        info.Bytes()[28] = stencil ? 1 : 0;
    });
}

void cSubmitRender::SetRenderTargetFlag(int32_t renderTarget, bool active, bool submitOnly) {
    WriteTables(renderTarget, submitOnly, [&](tRenderTargetInfo& info) { info.Bytes()[108] = active ? 1 : 0; });
}

// Writes the draw table alone and without the take-over lock of WriteTables, so it belongs to a
// moment when no other thread is using that table.
void cSubmitRender::SetDrawRenderTargetActive(int32_t renderTarget, bool active) {
    if (!ValidTarget(renderTarget)) return;
    tRenderTargetState& state = RenderTargetState();
    state.mTables[state.mSubmitTable ^ 1][renderTarget].Bytes()[108] = active ? 1 : 0;
}

// The mark alone is not enough: InitRenderTarget sets it while the colour may still be
// NO_RENDER_TARGET, and such a target is reported as inactive.
bool cSubmitRender::IsRenderTargetActive(int32_t renderTarget) const {
    const tRenderTargetInfo* info = SubmitInfo(renderTarget);
    return info && info->Active() && info->Colour() != NO_RENDER_TARGET;
}

// The byte settings begin at byte 12, right after words 0 to 2, so index 1 writes byte 13.
void cSubmitRender::SetRenderTargetByte(int32_t renderTarget, int32_t index, uint8_t value) {
    if (index < 0 || index >= tRenderTargetInfo::NUM_BYTE_SETTINGS) {
        dbPrintf("SetRenderTargetByte: index %d is refused\n", index);
        return;
    }
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) { info.Bytes()[12 + index] = value; });
}

uint8_t cSubmitRender::GetRenderTargetByte(int32_t renderTarget, int32_t index) const {
    const tRenderTargetInfo* info = SubmitInfo(renderTarget);
    if (!info || index < 0 || index >= tRenderTargetInfo::NUM_BYTE_SETTINGS) return 0;
    return info->Byte(index);
}

// The options are a second group of bytes, beginning at byte 36 after the cube face in word 8:
// index 2 writes byte 38. FinishRenderTarget reads one of them to decide on the mip chain.
void cSubmitRender::SetRenderTargetOption(int32_t renderTarget, int32_t index, uint8_t value) {
    if (index < 0 || index >= tRenderTargetInfo::NUM_BYTE_SETTINGS) {
        dbPrintf("SetRenderTargetOption: index %d is refused\n", index);
        return;
    }
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) { info.Bytes()[36 + index] = value; });
}

// The face is an index into CUBE_FACES, not a device value: 3 selects negative Y. It matters when
// the colour texture is a cube.
void cSubmitRender::SetRenderTargetCubeFace(int32_t renderTarget, int32_t face) {
    if (face < 0 || face >= 6) {
        dbPrintf("SetRenderTargetCubeFace: face %d is refused\n", face);
        return;
    }
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) { info.mWords[8] = face; });
}

// Stores what SetUpRenderTarget clears: the flags in bytes 52 and 53, the colour in words 14 to 17
// and the depth in word 18. A flag has no effect on a part set to NO_RENDER_TARGET.
void cSubmitRender::SetRenderTargetClear(int32_t renderTarget, bool clearColour, bool clearDepth, const COORD4& colour,
                                         float depth) {
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        info.Bytes()[52] = clearColour ? 1 : 0;
        info.Bytes()[53] = clearDepth ? 1 : 0;
        const float channels[4] = {colour.x, colour.y, colour.z, colour.w};
        // The words are integers, so the floats are copied bit by bit: 1.0 has to arrive as
        // 0x3F800000, where an assignment would store 1.
        std::memcpy(&info.mWords[14], channels, sizeof(channels));
        std::memcpy(&info.mWords[18], &depth, sizeof(depth));
    });
}

void cSubmitRender::SetRenderTargetDepthClear(int32_t renderTarget, bool clearDepth, float depth) {
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        info.Bytes()[53] = clearDepth ? 1 : 0;
        std::memcpy(&info.mWords[18], &depth, sizeof(depth));
    });
}

void cSubmitRender::GetRenderTargetLabel(const tRenderTargetInfo& info, char* text, int32_t size) {
    // The label is cut to the buffer and ends with a zero: number 3 named "unknown" gives "3.
    // unknown", or "3. un" in 6 bytes.
    if (text && size > 0) std::snprintf(text, static_cast<size_t>(size), "%i. %s", info.Number(), info.Name());
}

// ---- Viewports and their pools ----

bool cSubmitRender::InitViewportPools(int32_t layerRecords, int32_t drawNodes, int32_t sortNodeRecords, int32_t pairs) {
    tRenderTargetState& state = RenderTargetState();
    // Negative sizes are refused before anything is freed, so the old pools and viewports survive.
    // A size of 0 is accepted, since an array new of zero elements still returns a pointer that is
    // not null.
    if (layerRecords < 0 || sortNodeRecords < 0 || pairs < 0) return false;
    if (drawNodes != MAX_DRAW_NODES)
        dbPrintf("InitViewportPools: the draw-node arrays hold %d nodes, not %d\n", MAX_DRAW_NODES, drawNodes);
    // No viewport may outlive the pools it took from.
    for (auto& table : state.mTables)
        for (tRenderTargetInfo& info : table) FreeViewports(info);
    delete[] state.mLayerPool;
    delete[] state.mSortNodePool;
    delete[] state.mPairPool;
    state.mLayerPool = new (std::nothrow) tLayerInfo[static_cast<size_t>(layerRecords)];
    state.mSortNodePool = new (std::nothrow) cShaderConstantSet[static_cast<size_t>(sortNodeRecords)];
    state.mPairPool = new (std::nothrow) tShaderConstantSetPair[static_cast<size_t>(pairs)];
    // A pool that could not be allocated gets a limit of 0, so InitViewport sees it as full
    // instead of indexing a null pointer.
    state.mMaxPerLayerDatas = state.mLayerPool ? layerRecords : 0;
    state.mMaxShaderConstantSets = state.mSortNodePool ? sortNodeRecords : 0;
    state.mMaxShaderConstantKeyValuePairs = state.mPairPool ? pairs : 0;
    state.mNumPerLayerDatas = state.mNumShaderConstantSets = state.mNumShaderConstantKeyValuePairs = 0;
    return state.mLayerPool && state.mSortNodePool && state.mPairPool;
}

namespace {
// One table's viewport: what a pool cannot give is left out (asserted and logged), and a viewport
// without layers or sort-node record takes no passes.
void InitViewport(tRenderTargetState& state, cViewportInfo& viewport, int32_t max_layers, const char* name) {
    // The old layers are dropped first, so a viewport that had some ends with none if the pool
    // cannot serve it now.
    viewport.mLayerCount = 0;
    viewport.mLayers = nullptr;
    const int32_t& mNumPerLayerDatas = state.mNumPerLayerDatas;
    const int32_t& mMaxPerLayerDatas = state.mMaxPerLayerDatas;
    dbAssert(mNumPerLayerDatas + max_layers <= mMaxPerLayerDatas && "Overflowed layer data pool.");
    if (mNumPerLayerDatas + max_layers <= mMaxPerLayerDatas) {
        // Records come from the end of the used part: with 10 taken and 4 asked for, the viewport
        // gets records 10 to 13 and the count becomes 14. A request that does not fit as a whole
        // takes nothing.
        viewport.mLayers = max_layers > 0 ? state.mLayerPool + state.mNumPerLayerDatas : nullptr;
        viewport.mLayerCount = max_layers;
        state.mNumPerLayerDatas += max_layers;
        for (int32_t i = 0; i < max_layers; ++i) viewport.mLayers[i].Reset();
    } else {
        dbPrintf("The layer pool is full: viewport \"%s\" gets no layers\n", name ? name : "");
    }
    StoreName(viewport.mName, name);
    viewport.mSortNode = nullptr;
    const int32_t& mNumShaderConstantSets = state.mNumShaderConstantSets;
    const int32_t& mMaxShaderConstantSets = state.mMaxShaderConstantSets;
    dbAssert(mNumShaderConstantSets + 1 <= mMaxShaderConstantSets && "Overflowed sort node pool.");
    const int32_t max_shader_constant_pairs = VIEWPORT_SHADER_CONSTANT_PAIRS;
    const int32_t& mNumShaderConstantKeyValuePairs = state.mNumShaderConstantKeyValuePairs;
    const int32_t& mMaxShaderConstantKeyValuePairs = state.mMaxShaderConstantKeyValuePairs;
    if (mNumShaderConstantSets + 1 > mMaxShaderConstantSets) {
        dbPrintf("The sort node pool is full: viewport \"%s\" gets no sort-node record\n", viewport.mName);
        // SetRenderPass tests the layer count, so setting it to 0 is what makes the viewport
        // refuse passes. Layer records taken above stay counted as used.
        viewport.mLayerCount = 0;
        return;
    }
    dbAssert(mNumShaderConstantKeyValuePairs + max_shader_constant_pairs <= mMaxShaderConstantKeyValuePairs &&
             "Overflowed shader constant key value pair pool.");
    if (mNumShaderConstantKeyValuePairs + max_shader_constant_pairs > mMaxShaderConstantKeyValuePairs) {
        dbPrintf("The shader constant pair pool is full: viewport \"%s\" gets no sort-node record\n", viewport.mName);
        viewport.mLayerCount = 0;
        return;
    }
    // Both room tests have passed by now, so the set and its pairs are taken together and no set
    // is left without pairs.
    viewport.mSortNode = &state.mSortNodePool[state.mNumShaderConstantSets++];
    viewport.mSortNode->mPairs = &state.mPairPool[state.mNumShaderConstantKeyValuePairs];
    viewport.mSortNode->mCapacity = VIEWPORT_SHADER_CONSTANT_PAIRS;
    viewport.mSortNode->mCount = 0;
    state.mNumShaderConstantKeyValuePairs += max_shader_constant_pairs;
}
}  // namespace

// Each table's viewport takes its own pool records: 4 layers cost 8 layer records, 2 sets and
// twice VIEWPORT_SHADER_CONSTANT_PAIRS pairs. A repeated call takes further records, so the pools
// must be sized for the calls, not for the viewports. InitRenderTarget has to come first.
void cSubmitRender::SetViewportInfo(int32_t renderTarget, int32_t viewport, int32_t layerCount, const char* name) {
    const tRenderTargetInfo* info = SubmitInfo(renderTarget);
    if (!info || viewport < 0 || viewport >= info->ViewportCount() || layerCount < 0 ||
        layerCount > MAX_LAYERS_PER_VIEWPORT) {
        dbPrintf("SetViewportInfo: viewport %d of render target %d with %d layers is refused\n", viewport, renderTarget,
                 layerCount);
        return;
    }
    tRenderTargetState& state = RenderTargetState();
    for (auto& table : state.mTables) {
        tRenderTargetInfo& record = table[renderTarget];
        // Each table is tested on its own, since one array can be shorter or missing when its
        // allocation failed or WriteTables left the draw record alone.
        if (viewport < record.ViewportCount()) InitViewport(state, record.mViewports[viewport], layerCount, name);
    }
}

// Changes made through the pointer reach the submit table alone. The pointer dies when the
// target's viewports are freed, as in InitRenderTarget or InitViewportPools.
cViewportInfo* cSubmitRender::GetViewportInfo(int32_t renderTarget, int32_t viewport) {
    tRenderTargetInfo* info = SubmitInfo(renderTarget);
    if (!info || viewport < 0 || viewport >= info->ViewportCount()) return nullptr;
    return &info->mViewports[viewport];
}

void cSubmitRender::SetViewport(int32_t renderTarget, int32_t viewport, bool clearColour, bool clearDepth,
                                const COORD4& colour) {
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        if (viewport < 0 || viewport >= info.ViewportCount()) return;
        cViewportInfo& record = info.mViewports[viewport];
        record.mClearColourFlag = clearColour ? 1 : 0;
        record.mClearDepthFlag = clearDepth ? 1 : 0;
        record.mClearColour = colour;
    });
}

// Replaces the 96 and 32 that a reset layer starts with. The range tests run inside the writer, so
// each table is checked against its own counts, and a bad viewport or layer is ignored without a
// message.
void cSubmitRender::SetLayerSettings(int32_t renderTarget, int32_t viewport, int32_t layer, int32_t first,
                                     int32_t second) {
    WriteTables(renderTarget, false, [&](tRenderTargetInfo& info) {
        if (viewport < 0 || viewport >= info.ViewportCount()) return;
        cViewportInfo& record = info.mViewports[viewport];
        if (layer < 0 || layer >= record.mLayerCount) return;
        record.mLayers[layer].mSettings[0] = first;
        record.mLayers[layer].mSettings[1] = second;
    });
}

// A colour of -1 means the back buffer, a missing colour falls back to the depth texture, and
// other values are texture handles. A bad target, a handle without a texture, or no colour with a
// negative depth gives 0 by 0.
tTargetSize cSubmitRender::GetRenderTargetSize(int32_t renderTarget) {
    const tRenderTargetInfo* info = SubmitInfo(renderTarget);
    if (!info) return {};
    auto textureSize = [this](int32_t handle) -> tTargetSize {
        const tTexture* texture = GetTexture(handle);
        if (!texture) return {};
        return {static_cast<float>(texture->mHWTexture.mWidth), static_cast<float>(texture->mHWTexture.mHeight)};
    };
    if (info->Colour() == -1) {
        const graphics::tPresentParameters& parameters = GetPresentParameters();
        return {static_cast<float>(parameters.mBackBufferWidth), static_cast<float>(parameters.mBackBufferHeight)};
    }
    if (info->Colour() == NO_RENDER_TARGET) return info->Depth() < 0 ? tTargetSize{} : textureSize(info->Depth());
    return textureSize(info->Colour());
}

// A side of 0 stays 0 rather than being divided by; 1280 by 720 gives 0.00078125 and about
// 0.00139.
tTargetSize cSubmitRender::GetInverseRenderTargetSize(int32_t renderTarget) {
    const tTargetSize size = GetRenderTargetSize(renderTarget);
    return {size.mWidth != 0.0f ? 1.0f / size.mWidth : 0.0f, size.mHeight != 0.0f ? 1.0f / size.mHeight : 0.0f};
}

// Width over height in pixels: the rectangle {0, 0, 0.5, 1} on a 1280 by 720 target is 640 / 720,
// about 0.889. An unknown viewport or a height of 0 gives 1.
float cSubmitRender::GetViewportAspect(int32_t renderTarget, int32_t viewport) {
    const cViewportInfo* record = GetViewportInfo(renderTarget, viewport);
    if (!record) return 1.0f;
    const tTargetSize size = GetRenderTargetSize(renderTarget);
    const float divisor = (record->mRect[3] - record->mRect[1]) * size.mHeight;
    if (divisor == 0.0f) return 1.0f;
    return (record->mRect[2] - record->mRect[0]) * size.mWidth / divisor;
}

// The rectangle is left, top, right and bottom as fractions of the target, the form SetUpViewport
// scales to pixels. Unlike the clear settings of SetViewport, it goes into the submit table alone.
bool cSubmitRender::SetViewportRect(int32_t renderTarget, int32_t viewport, const float (&rect)[4]) {
    cViewportInfo* record = GetViewportInfo(renderTarget, viewport);
    if (!record) return false;
    std::memcpy(record->mRect, rect, sizeof(record->mRect));
    return true;
}

bool cSubmitRender::SetViewportCamera(int32_t renderTarget, int32_t viewport, const COORD4& eye,
                                      const COORD4& direction, float fieldOfView) {
    cViewportInfo* record = GetViewportInfo(renderTarget, viewport);
    if (!record) return false;
    record->mCameraEye = eye;
    record->mCameraDirection = direction;
    record->mFieldOfView = fieldOfView;
    return true;
}

// The camera number is a layer index. Both matrices of that layer are written without making it
// current, so the cameras of a viewport can be filled before a pass is set.
bool cSubmitRender::SetCameraRecord(int32_t renderTarget, int32_t viewport, int32_t camera, const MATRIX44& projection,
                                    const MATRIX44& view) {
    cViewportInfo* record = GetViewportInfo(renderTarget, viewport);
    if (!record || camera < 0 || camera >= record->mLayerCount || !record->mLayers) return false;
    tLayerInfo& layer = record->mLayers[camera];
    *layer.mProjection = projection;
    *layer.mView = view;
    return true;
}

float cSubmitRender::GetAspectRatio() const {
    const graphics::tPresentParameters& parameters = GetPresentParameters();
    if (parameters.mBackBufferHeight == 0) return 1.0f;
    // Both sides become floats before the division: 1920 / 1080 gives 1.778, where integers would
    // give 1.
    return static_cast<float>(parameters.mBackBufferWidth) / static_cast<float>(parameters.mBackBufferHeight);
}

// ---- Passes and stacks ----

bool cSubmitRender::SetRenderPass(int32_t renderTarget, int32_t viewport, int32_t layer, uint8_t stencil,
                                  uint8_t shadow, uint8_t depth, const int32_t* passParameters,
                                  const cFrustum* frustum) {
    tRenderTargetState& state = RenderTargetState();
    const cViewportInfo* record = GetViewportInfo(renderTarget, viewport);
    if (!record || layer < 0 || layer >= record->mLayerCount) {
        dbPrintf("SetRenderPass: render target %d, viewport %d, layer %d is refused\n", renderTarget, viewport, layer);
        // A refused pass leaves the current numbers alone. The mark makes
        // GetCurrentRenderTargetNumber return -1 and the matrix getters hand out the scratch
        // layer, so matrices set for it do not land in the previous pass's layer.
        state.mPassRefused = true;
        return false;
    }
    state.mPassRefused = false;
    state.mCurrentRenderTarget = renderTarget;
    state.mCurrentViewport = viewport;
    // The layer goes into the top of the layer stack, so a PushLayer made before this pass lets
    // PopLayer bring the earlier layer back.
    state.mLayerStack[state.mLayerStackDepth].mLayer = layer;
    state.mStateBytes[0] = stencil;
    state.mStateBytes[1] = shadow;
    state.mStateBytes[2] = depth;
    // Null pass parameters or a null frustum keep what the previous pass set, so a caller that
    // wants other values has to pass them.
    if (passParameters) SetPassParameters(passParameters);
    if (frustum) state.mFrustum.Copy(*frustum);
    return true;
}

// Keeps a copy and passes the values on in pairs: 0 and 1 to draw state 0, 2 and 3 to 1, 4 and 5
// to 2, with -1 arriving as 0xFFFFFFFF. The array must hold NUM_PASS_PARAMETERS values, as the
// whole block is copied.
void cSubmitRender::SetPassParameters(const int32_t* parameters) {
    if (!parameters) return;
    tRenderTargetState& state = RenderTargetState();
    std::memcpy(state.mPassParameters, parameters, sizeof(state.mPassParameters));
    for (int32_t i = 0; i < 3; ++i)
        SetModelDrawState(i, static_cast<uint32_t>(parameters[2 * i]), static_cast<uint32_t>(parameters[2 * i + 1]));
}

const int32_t* cSubmitRender::GetPassParameters() const { return RenderTargetState().mPassParameters; }

// Saves the current target, viewport, state bytes, layer and texture state for PopRenderState.
// Pass parameters and the frustum are not saved, so a caller that changes them has to set them
// again.
bool cSubmitRender::PushRenderState() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mRenderStackDepth >= RENDER_STACK_DEPTH) {
        dbPrintf("PushRenderState: the render state stack is full\n");
        return false;
    }
    // PushLayer comes before the depth is raised: when it fails, nothing has been stored and both
    // stacks are as they were. It can run out first, as its base entry takes one of the
    // RENDER_STACK_DEPTH places.
    if (!PushLayer()) return false;
    const int32_t depth = state.mRenderStackDepth++;
    // A refused pass is saved as -1, a number SetRenderPass does not accept, so the pop can bring
    // the refusal back.
    state.mRenderTargetStack[depth] = state.mPassRefused ? -1 : state.mCurrentRenderTarget;
    state.mViewportStack[depth] = state.mCurrentViewport;
    for (int32_t i = 0; i < 3; ++i) state.mStateByteStacks[i][depth] = state.mStateBytes[i];
    PushTextureState();
    return true;
}

void cSubmitRender::PopRenderState() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mRenderStackDepth <= 0) return;
    const int32_t depth = --state.mRenderStackDepth;
    state.mPassRefused = state.mRenderTargetStack[depth] < 0;
    // After a saved refusal the current number is not restored; the queries test mPassRefused
    // before they use it.
    if (!state.mPassRefused) state.mCurrentRenderTarget = state.mRenderTargetStack[depth];
    state.mCurrentViewport = state.mViewportStack[depth];
    for (int32_t i = 0; i < 3; ++i) state.mStateBytes[i] = state.mStateByteStacks[i][depth];
    PopLayer();
    PopTextureState();
    ResetDrawDescription(GetDrawDescription());
}

// The new top starts as a copy of the old one, so it can be changed without losing the layer
// below. Entry 0 is the base: a stack of 16 places would take 15 pushes.
bool cSubmitRender::PushLayer() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mLayerStackDepth + 1 >= RENDER_STACK_DEPTH) {
        dbPrintf("PushLayer: the layer stack is full\n");
        return false;
    }
    state.mLayerStack[state.mLayerStackDepth + 1] = state.mLayerStack[state.mLayerStackDepth];
    ++state.mLayerStackDepth;
    return true;
}

void cSubmitRender::PopLayer() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mLayerStackDepth > 0) --state.mLayerStackDepth;
}

tLayerStackEntry& cSubmitRender::GetLayerStackTop() {
    tRenderTargetState& state = RenderTargetState();
    return state.mLayerStack[state.mLayerStackDepth];
}

// Uses the same stack as PushRenderState but leaves the layer and texture state stacks alone. It
// has to be closed by PopRenderTarget, since PopRenderState would also pop a layer and a texture
// state that were not pushed.
bool cSubmitRender::PushRenderTarget() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mRenderStackDepth >= RENDER_STACK_DEPTH) {
        dbPrintf("PushRenderTarget: the render state stack is full\n");
        return false;
    }
    const int32_t depth = state.mRenderStackDepth++;
    state.mRenderTargetStack[depth] = state.mPassRefused ? -1 : state.mCurrentRenderTarget;
    state.mViewportStack[depth] = state.mCurrentViewport;
    for (int32_t i = 0; i < 3; ++i) state.mStateByteStacks[i][depth] = state.mStateBytes[i];
    return true;
}

void cSubmitRender::PopRenderTarget() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mRenderStackDepth <= 0) return;
    const int32_t depth = --state.mRenderStackDepth;
    state.mPassRefused = state.mRenderTargetStack[depth] < 0;
    if (!state.mPassRefused) state.mCurrentRenderTarget = state.mRenderTargetStack[depth];
}

const cFrustum* cSubmitRender::GetSecondFrustum() const { return RenderTargetState().mSecondFrustum; }
const cRenderCamera* cSubmitRender::GetCullingCamera() const { return RenderTargetState().mCullingCamera; }
// The pointer is kept, not the record, so the record must outlive its use; null clears it.
void cSubmitRender::SetDuplicateViewRecord(const tDuplicateViewRecord* record) {
    RenderTargetState().mDuplicateView = record;
}
const tDuplicateViewRecord* cSubmitRender::GetDuplicateViewRecord() const { return RenderTargetState().mDuplicateView; }

// Looks up the view and the depth range once, so many points can be measured without finding the
// current layer each time. The range comes from the pass's own frustum, not from an override that
// GetFrustum would return.
cViewSnapshot::cViewSnapshot(cSubmitRender& render) : mView(*render.GetViewMatrix()) {
    const cFrustum& frustum = RenderTargetState().mFrustum;
    mNear = frustum.mNear;
    mRange = frustum.mFar - frustum.mNear;
}

// Scales view-space z so that the near plane is 0 and the far plane 1: with near 1 and far 101, z
// 51 gives 0.5. The result is not limited as in GetViewDepth, so z 201 gives 2.
float cViewSnapshot::GetDepth(const COORD3& point) const {
    if (mRange == 0.0f) return 0.0f;
    const float z = mView.m[8] * point.x + mView.m[9] * point.y + mView.m[10] * point.z + mView.m[11];
    const float depth = (z - mNear) / mRange;
    return std::isfinite(depth) ? depth : 1.0f;
}

int32_t cSubmitRender::GetLayerStackDepth() const { return RenderTargetState().mLayerStackDepth; }
int32_t cSubmitRender::GetCurrentRenderTargetNumber() const {
    const tRenderTargetState& state = RenderTargetState();
    return state.mPassRefused ? -1 : state.mCurrentRenderTarget;
}
// Lifts a refusal and picks a target without the checks of SetRenderPass; the layer and state
// bytes stay. A bad number is caught when CurrentLayer looks the viewport up.
void cSubmitRender::SetCurrentRenderTarget(int32_t renderTarget, int32_t viewport) {
    tRenderTargetState& state = RenderTargetState();
    state.mPassRefused = false;
    state.mCurrentRenderTarget = renderTarget;
    state.mCurrentViewport = viewport;
}
int32_t cSubmitRender::GetCurrentViewportNumber() const {
    const tRenderTargetState& state = RenderTargetState();
    return state.mPassRefused ? -1 : state.mCurrentViewport;
}
void cSubmitRender::SetPassStateByte(int32_t index, uint8_t value) {
    if (index >= 0 && index < 3) RenderTargetState().mStateBytes[index] = value;
}
uint8_t cSubmitRender::GetPassStateByte(int32_t index) const {
    return index >= 0 && index < 3 ? RenderTargetState().mStateBytes[index] : 0;
}

namespace {
// Finds the layer anew on each call, so it follows pass changes and pops. Without a valid one it
// returns the scratch layer, and so the matrix getters and setters need no null test.
tLayerInfo& CurrentLayer(cSubmitRender& render) {
    tRenderTargetState& state = RenderTargetState();
    if (state.mPassRefused) return FreshLayer();
    cViewportInfo* viewport = render.GetViewportInfo(state.mCurrentRenderTarget, state.mCurrentViewport);
    const int32_t layer = state.mLayerStack[state.mLayerStackDepth].mLayer;
    if (!viewport || layer < 0 || layer >= viewport->mLayerCount) return FreshLayer();
    return viewport->mLayers[layer];
}
}  // namespace

MATRIX44* cSubmitRender::GetProjectionMatrix() { return CurrentLayer(*this).mProjection; }
MATRIX44* cSubmitRender::GetViewMatrix() { return CurrentLayer(*this).mView; }
// Returns null where GetViewMatrix would hand out the scratch layer, so callers must test the
// result. The camera is a layer index in the current viewport, whatever the layer stack holds.
MATRIX44* cSubmitRender::GetCameraViewMatrix(int32_t camera) {
    const tRenderTargetState& state = RenderTargetState();
    if (state.mPassRefused) return nullptr;
    cViewportInfo* viewport = GetViewportInfo(state.mCurrentRenderTarget, state.mCurrentViewport);
    if (viewport == nullptr || viewport->mLayers == nullptr || camera < 0 || camera >= viewport->mLayerCount)
        return nullptr;
    return viewport->mLayers[camera].mView;
}
void cSubmitRender::SetCameraProjectionMatrix(const MATRIX44& matrix) { *GetProjectionMatrix() = matrix; }
void cSubmitRender::SetCameraViewMatrix(const MATRIX44& matrix) { *GetViewMatrix() = matrix; }

const cFrustum* cSubmitRender::GetFrustum() const {
    const tRenderTargetState& state = RenderTargetState();
    return state.mFrustumOverride ? state.mFrustumOverride : &state.mFrustum;
}

// Only the pointer is kept, so the frustum must stay alive until the override is replaced or
// cleared with null. GetViewDepth and the sort keys go on using the pass's own frustum, so an
// override changes culling but not draw order.
void cSubmitRender::SetFrustumOverride(const cFrustum* frustum) { RenderTargetState().mFrustumOverride = frustum; }

float cSubmitRender::GetViewDepth(const COORD3& point) {
    const MATRIX44& view = *GetViewMatrix();
    const cFrustum& frustum = RenderTargetState().mFrustum;
    const float range = frustum.mFar - frustum.mNear;
    if (range == 0.0f) return 0.0f;
    const float z = view.m[8] * point.x + view.m[9] * point.y + view.m[10] * point.z + view.m[11];
    const float depth = (z - frustum.mNear) / range;
    // A depth that is not a number counts as the farthest, so that every key made from it is defined.
    if (!std::isfinite(depth)) return 1.0f;
    // The limit to 0 to 1 is what GetDepthSortKey relies on: a depth above 1 would make its scaled
    // value negative.
    return std::clamp(depth, 0.0f, 1.0f);
}

// Nearer points get larger keys: depth 1 gives 0x8000000, 0.5 gives 0xBFFFFF7 and 0 gives
// 0xFFFFFEE. The scaled value is at most 134217710, below 2 to the 27th, so it does not run into
// the bit set above it. The product is taken in double because a float's 24 bits cannot hold such
// values exactly.
uint32_t cSubmitRender::GetDepthSortKey(const COORD3& point) {
    const float depth = GetViewDepth(point);
    return 0x8000000u | static_cast<uint32_t>(134217710.0 * (1.0 - static_cast<double>(depth)));
}

// Returns the new top for the caller to edit; it starts as a copy of the entry below. A full stack
// returns its top entry without pushing.
tTextureState& cSubmitRender::PushTextureState() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mTextureStateDepth + 1 >= TEXTURE_STATE_STACK_DEPTH) {
        dbPrintf("PushTextureState: the texture state stack is full\n");
        return state.mTextureStateStack[state.mTextureStateDepth];
    }
    state.mTextureStateStack[state.mTextureStateDepth + 1] = state.mTextureStateStack[state.mTextureStateDepth];
    return state.mTextureStateStack[++state.mTextureStateDepth];
}

void cSubmitRender::PopTextureState() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mTextureStateDepth > 0) --state.mTextureStateDepth;
}

int32_t cSubmitRender::AcquireTextureState() {
    tRenderTargetState& state = RenderTargetState();
    if (state.mTextureStates == nullptr) return -1;
    return state.mTextureStates->Acquire(state.mTextureStateStack[state.mTextureStateDepth]);
}

// The handle has to be taken before the pop, which makes the entry below the top. After a
// PushTextureState and edits, this one call yields the handle and restores the earlier state.
int32_t cSubmitRender::AcquireTextureStateAndPop() {
    const int32_t handle = AcquireTextureState();
    PopTextureState();
    return handle;
}

const tTextureState* cSubmitRender::GetTextureState(int32_t handle) const {
    const cTextureStateManager* states = RenderTargetState().mTextureStates;
    return states != nullptr ? states->GetState(handle) : nullptr;
}

// The caller's variable is set to -1 in the end, so a second call with it releases nothing.
void cSubmitRender::ReleaseTextureState(int32_t* handle) {
    if (handle == nullptr) return;
    cTextureStateManager* states = RenderTargetState().mTextureStates;
    if (*handle != -1 && states != nullptr) states->Release(*handle);
    *handle = -1;
}

void cSubmitRender::SetConfiguredNumber(int32_t index, int32_t value) {
    if (index >= 0 && index < NUM_CONFIGURED_NUMBERS) RenderTargetState().mConfiguredNumbers[index] = value;
}

int32_t cSubmitRender::GetConfiguredNumber(int32_t index) const {
    return index >= 0 && index < NUM_CONFIGURED_NUMBERS ? RenderTargetState().mConfiguredNumbers[index] : -1;
}

// ---- Render target textures ----

namespace {
// A texture manager record for a render target or depth-stencil texture; null (asserted) when none is left.
tTexture* AllocateTargetTexture(cTextureManager* manager, const char* name, uint32_t category, int32_t* handle) {
    *handle = manager != nullptr ? manager->AllocateTexture(name, category) : -1;
    return *handle != -1 ? manager->GetRecord(*handle) : nullptr;
}
}  // namespace

// Describes the texture in its record, from which CreateDeviceTextureResources then builds, so the
// fields have to be set before that call. The handle is returned even when the device objects
// could not be made; -1 means that no record could be had.
int32_t cSubmitRender::CreateRenderTarget(int32_t width, int32_t height, int32_t format, uint32_t mipLevels,
                                          uint32_t categoryFlags, int32_t multiSampleLevel) {
    int32_t handle = -1;
    tTexture* texture = AllocateTargetTexture(GetTextureManager(), "RenderTarget", categoryFlags, &handle);
    if (texture == nullptr) return -1;
    tHWTexture& hardware = texture->mHWTexture;
    hardware.mWidth = width;
    hardware.mHeight = height;
    hardware.mFormat = format;
    // mipLevels counts the levels below the top one: 0 gives 1 level and 3 gives 4. The full chain
    // is stored as 0, which Direct3D reads as all levels down to 1 by 1.
    hardware.mLevels = mipLevels == FULL_MIP_CHAIN ? 0 : static_cast<int32_t>(mipLevels) + 1;
    hardware.mPool = graphics::D3DPOOL_DEFAULT;
    hardware.mUsage = graphics::D3DUSAGE_RENDERTARGET;
    hardware.mMultiSampleLevel = multiSampleLevel;
    hardware.mCube = (categoryFlags & CATEGORY_CUBE) != 0;
    hardware.mCategoryFlags = categoryFlags;
    CreateDeviceTextureResources(hardware, texture->mName);
    return handle;
}

// Works like CreateRenderTarget, with a single level and depth-stencil usage; the unnamed fourth
// parameter is ignored.
int32_t cSubmitRender::CreateDepthStencilTarget(int32_t width, int32_t height, int32_t format, int32_t,
                                                uint32_t categoryFlags, int32_t multiSampleLevel, const char* name) {
    int32_t handle = -1;
    tTexture* texture = AllocateTargetTexture(GetTextureManager(), name, categoryFlags, &handle);
    if (texture == nullptr) return -1;
    tHWTexture& hardware = texture->mHWTexture;
    hardware.mWidth = width;
    hardware.mHeight = height;
    hardware.mFormat = format;
    hardware.mLevels = 1;
    hardware.mPool = graphics::D3DPOOL_DEFAULT;
    hardware.mUsage = graphics::D3DUSAGE_DEPTHSTENCIL;
    hardware.mMultiSampleLevel = multiSampleLevel;
    hardware.mCategoryFlags = categoryFlags;
    CreateDeviceTextureResources(hardware, texture->mName);
    return handle;
}

// Builds the device objects the record describes and stores them in it. Colour targets get a
// texture, plus a surface when multisampled; depth targets get a surface, with a texture behind it
// where possible. Nothing the record already holds is released, so its object members should be 0
// on entry.
bool cSubmitRender::CreateDeviceTextureResources(tHWTexture& hw_texture, const char* name) {
    graphics::cDevice* device = GetDevice();
    if (!device) return false;
    const int32_t format = TextureFormatToD3DFormat(hw_texture.mFormat);
    const int32_t multiSampleType = MultiSampleLevelToType(hw_texture.mMultiSampleLevel);
    hw_texture.mMultiSampleType = multiSampleType;
    const uint32_t width = static_cast<uint32_t>(std::max(hw_texture.mWidth, 0));
    const uint32_t height = static_cast<uint32_t>(std::max(hw_texture.mHeight, 0));
    const uint32_t levels = static_cast<uint32_t>(std::max(hw_texture.mLevels, 0));
    // Managed resources are pushed out of video memory first, so that the new default-pool
    // resource finds room.
    if (hw_texture.mPool == graphics::D3DPOOL_DEFAULT) device->EvictManagedResources();
    if (hw_texture.mUsage & graphics::D3DUSAGE_DEPTHSTENCIL) {
        // A single-sampled depth target is a texture the lit programs can sample (the shadow atlas); a
        // device that cannot make one draws into a plain depth surface.
        if (multiSampleType == graphics::D3DMULTISAMPLE_NONE) {
            hw_texture.mDeviceTexture =
                device->D3DXCreateTexture(width, height, 1, hw_texture.mUsage, format, hw_texture.mPool);
            if (hw_texture.mDeviceTexture != 0)
                hw_texture.mSurface = device->GetSurfaceLevel(hw_texture.mDeviceTexture, 0);
        }
        // Still 0 for a multisampled target, which skipped the texture, and for a single-sampled
        // one whose texture or top surface could not be had.
        if (hw_texture.mSurface == 0)
            hw_texture.mSurface = device->CreateDepthStencilSurface(width, height, format, multiSampleType, 0, true);
    } else if (hw_texture.mCube) {
        constexpr int32_t MULTISAMPLETYPE_NONE = graphics::D3DMULTISAMPLE_NONE;
        dbAssert(hw_texture.mWidth == hw_texture.mHeight);
        dbAssert(MULTISAMPLETYPE_NONE == hw_texture.mMultiSampleType &&
                 "Cube render targets with MSAA aren't supported correctly yet.");
        // Neither can be drawn into: no cube is made.
        if (hw_texture.mWidth != hw_texture.mHeight || multiSampleType != MULTISAMPLETYPE_NONE) return false;
        hw_texture.mDeviceTexture =
            device->CreateCubeTexture(width, levels, hw_texture.mUsage, format, hw_texture.mPool);
    } else {
        hw_texture.mDeviceTexture =
            device->D3DXCreateTexture(width, height, levels, hw_texture.mUsage, format, hw_texture.mPool);
    }
    // Drawing goes into this multisampled surface, and FinishRenderTarget copies it down into the
    // texture made above. If it cannot be made, the call can still succeed, and SetUpRenderTarget
    // draws straight into the texture.
    if (hw_texture.mMultiSampleLevel > 0 && !(hw_texture.mUsage & graphics::D3DUSAGE_DEPTHSTENCIL))
        hw_texture.mMultiSampleSurface =
            device->CreateRenderTargetSurface(width, height, format, multiSampleType, 0, false);
    const bool made = (hw_texture.mUsage & graphics::D3DUSAGE_DEPTHSTENCIL) ? hw_texture.mSurface != 0
                                                                            : hw_texture.mDeviceTexture != 0;
    if (!made)
        dbPrintf("The device resources of texture \"%s\" (%d x %d, format %d) could not be made\n", name ? name : "",
                 hw_texture.mWidth, hw_texture.mHeight, hw_texture.mFormat);
    return made;
}

int32_t cSubmitRender::ReleaseRenderTargetTexture(int32_t* texture) {
    if (!texture || *texture == -1) return -1;
    return ReleaseTexture(texture, 1);
}

void cSubmitRender::RegisterScreenRelativeTexture(int32_t texture, int32_t divisor, float widthFactor) {
    // A divisor below 1 would divide the back buffer by zero at the next reset.
    if (divisor < 1) {
        dbPrintf("RegisterScreenRelativeTexture: divisor %d of texture %d is refused\n", divisor, texture);
        return;
    }
    for (tScreenRelativeTexture& entry : RenderTargetState().mScreenRelative) {
        // An entry with texture -1 is free. When there is none, the loop ends without recording
        // the texture, and ResizeScreenRelativeTextures will not change its size.
        if (entry.mTexture != -1) continue;
        entry = tScreenRelativeTexture{texture, divisor, widthFactor};
        return;
    }
}

// Frees the first entry that holds the handle; a texture registered twice needs two calls.
void cSubmitRender::UnregisterScreenRelativeTexture(int32_t texture) {
    for (tScreenRelativeTexture& entry : RenderTargetState().mScreenRelative) {
        if (entry.mTexture != texture) continue;
        entry = tScreenRelativeTexture{};
        return;
    }
}

// Updates sizes in the texture records; the device objects are not made again here. On a 1920 by
// 1080 back buffer, divisor 2 gives 960 by 540 with a width factor of 0, and 1080 by 540 with a
// factor of 2.
void cSubmitRender::ResizeScreenRelativeTextures() {
    const graphics::tPresentParameters& parameters = GetPresentParameters();
    const int32_t width = static_cast<int32_t>(parameters.mBackBufferWidth);
    const int32_t height = static_cast<int32_t>(parameters.mBackBufferHeight);
    for (const tScreenRelativeTexture& entry : RenderTargetState().mScreenRelative) {
        tTexture* texture = GetTexture(entry.mTexture);
        if (!texture || entry.mDivisor < 1) continue;
        // The height is set before the width, since a width factor multiplies the new height.
        texture->mHWTexture.mHeight = height / entry.mDivisor;
        texture->mHWTexture.mWidth = entry.mWidthFactor != 0.0f
                                         ? static_cast<int32_t>(entry.mWidthFactor * texture->mHWTexture.mHeight)
                                         : width / entry.mDivisor;
    }
}

// ---- Mirror views ----

namespace {
// Age 0 is a view added since the last AgeMirrorViews, age 1 one that has been aged once since.
// Older views keep their slot but are no longer counted or found.
bool IsCurrent(const tMirrorView& view) { return view.mUsed && (view.mAge == 0 || view.mAge == 1); }
}  // namespace

void cSubmitRender::AgeMirrorViews() {
    tRenderTargetState& state = RenderTargetState();
    for (int32_t i = 0; i < state.mMirrorCount; ++i) ++state.mMirrorViews[i].mAge;
}

// Offers a mirror for one of the limited slots. False means that an argument is null, the mirror
// is culled or has no positive weight, or the slots are held by recent views that weigh as much or
// more.
bool cSubmitRender::AddMirrorView(const tSceneMirror* mirror, const float* matrix) {
    tRenderTargetState& state = RenderTargetState();
    if (!mirror || !matrix) return false;
    // Multiplies a vector by one row of a row-major matrix. w is 1 for points, so the translation
    // in the fourth column counts, and 0 for directions, so it does not.
    auto row = [&](int32_t r, const COORD3& v, float w) {
        return matrix[4 * r] * v.x + matrix[4 * r + 1] * v.y + matrix[4 * r + 2] * v.z + matrix[4 * r + 3] * w;
    };
    // The mirror's plane turned to face along its normal in the world, then placed at its centre.
    const COORD3 normal{row(0, mirror->mNormal, 0.0f), row(1, mirror->mNormal, 0.0f), row(2, mirror->mNormal, 0.0f)};
    const float yaw = std::atan2(normal.x, normal.z);
    const float pitch = std::atan2(normal.y, std::sqrt(normal.x * normal.x + normal.z * normal.z));
    MATRIX44 orientation;
    MatrixFromEulerAngles(orientation, pitch, yaw, 0.0f);
    // The box is built flat around the origin and turned there; with the centre added first, the
    // turn would swing the mirror's position around the origin as well.
    COORD3 box[2] = {COORD3{-mirror->mWidth / 2.0f, -mirror->mHeight / 2.0f, 0.0f},
                     COORD3{mirror->mWidth / 2.0f, mirror->mHeight / 2.0f, 0.0f}};
    TransformBox(box, orientation);
    const COORD3 centre{row(0, mirror->mCentre, 1.0f), row(1, mirror->mCentre, 1.0f), row(2, mirror->mCentre, 1.0f)};
    box[0] = box[0] + centre;
    box[1] = box[1] + centre;
    // Seen from the current layer's camera: the view matrix's inverse places the eye.
    MATRIX44 camera;
    GetInverseMatrix(*GetViewMatrix(), camera);
    const float weight = GetMirrorWeight(*mirror, matrix, camera.GetTranslation());
    // The weight is not positive when the eye is behind the mirror or level with its plane. The
    // negated comparison also refuses a weight that is not a number.
    if (GetFrustum()->IsBoxCulled(box) || !(weight > 0.0f)) return false;

    // The searches run in order of preference and stop at the first hit: the slot this mirror
    // already has, an unused one, then one aged more than twice. Looking for the identifier first
    // keeps a mirror from holding two slots.
    tMirrorView* slot = nullptr;
    for (int32_t i = 0; i < state.mMirrorCount && !slot; ++i)
        if (state.mMirrorViews[i].mUsed && state.mMirrorViews[i].mMirror.mIdentifier == mirror->mIdentifier)
            slot = &state.mMirrorViews[i];
    for (int32_t i = 0; i < state.mMirrorCount && !slot; ++i)
        if (!state.mMirrorViews[i].mUsed) slot = &state.mMirrorViews[i];
    for (int32_t i = 0; i < state.mMirrorCount && !slot; ++i)
        if (state.mMirrorViews[i].mAge > 2) slot = &state.mMirrorViews[i];
    // The slots all hold recent views of other mirrors, so the lightest may give way. With 0.2,
    // 0.5 and 0.3 held, 0.4 replaces the 0.2 and 0.1 is refused; an equal weight changes nothing.
    if (!slot) {
        tMirrorView* lowest = nullptr;
        for (int32_t i = 0; i < state.mMirrorCount; ++i)
            if (!lowest || state.mMirrorViews[i].mWeight < lowest->mWeight) lowest = &state.mMirrorViews[i];
        if (lowest && weight > lowest->mWeight) slot = lowest;
    }
    if (!slot) return false;
    slot->mMirror = *mirror;
    slot->mUsed = true;
    slot->mWeight = weight;
    slot->mAge = 0;
    // The matrix is copied into the slot, so the caller's array must hold as many floats as
    // mMatrix but need not outlive the call.
    std::memcpy(slot->mMatrix, matrix, sizeof(slot->mMatrix));
    return true;
}

int32_t cSubmitRender::CountMirrorViews() const {
    const tRenderTargetState& state = RenderTargetState();
    int32_t count = 0;
    for (int32_t i = 0; i < state.mMirrorCount; ++i) count += IsCurrent(state.mMirrorViews[i]) ? 1 : 0;
    return count;
}

int32_t cSubmitRender::GetMirrorViewLimit() const { return RenderTargetState().mMirrorCount; }

// Turns the n-th current view, counted from 0, into its slot index: with slots 0 and 2 current and
// slot 1 too old, n 1 gives 2. A negative n, or one past the last view, gives -1.
int32_t cSubmitRender::FindMirrorView(int32_t n) const {
    const tRenderTargetState& state = RenderTargetState();
    for (int32_t i = 0; i < state.mMirrorCount; ++i) {
        if (!IsCurrent(state.mMirrorViews[i])) continue;
        if (n-- == 0) return i;
    }
    return -1;
}

// The pointers lead into the slot itself, so a later AddMirrorView that takes the slot changes
// what they show. Either output may be null, and both results are null when n finds no view.
void cSubmitRender::GetMirrorView(int32_t n, const tSceneMirror** mirror, const float** matrix) const {
    const int32_t index = FindMirrorView(n);
    const tMirrorView* view = index >= 0 ? &RenderTargetState().mMirrorViews[index] : nullptr;
    if (mirror) *mirror = view ? &view->mMirror : nullptr;
    if (matrix) *matrix = view ? view->mMatrix : nullptr;
}

// Estimates how large the mirror looks from the point: facing cosine times area, raised by a
// narrower field of view and lowered by distance. A 2 by 1 mirror seen head-on from 4 units with
// m[5] at 1 weighs 0.5; from behind, the cosine makes the weight negative.
float cSubmitRender::GetMirrorWeight(const tSceneMirror& mirror, const float* matrix, const COORD3& point) {
    if (!matrix) return 0.0f;
    auto row = [&](int32_t r, const COORD3& v, float w) {
        return matrix[4 * r] * v.x + matrix[4 * r + 1] * v.y + matrix[4 * r + 2] * v.z + matrix[4 * r + 3] * w;
    };
    const COORD3 centre{row(0, mirror.mCentre, 1.0f), row(1, mirror.mCentre, 1.0f), row(2, mirror.mCentre, 1.0f)};
    const COORD3 normal{row(0, mirror.mNormal, 0.0f), row(1, mirror.mNormal, 0.0f), row(2, mirror.mNormal, 0.0f)};
    const COORD3 direction = point - centre;
    const float distance = direction.Length();
    const float normalLength = normal.Length();
    // The projection's second diagonal element is 1 / tan (half the field of view).
    const float cotHalfAngle = (*GetProjectionMatrix()).m[5];
    // A point exactly at the centre or a normal without length would divide by zero. The 0
    // returned instead makes AddMirrorView refuse the mirror.
    if (distance == 0.0f || normalLength == 0.0f || cotHalfAngle == 0.0f) return 0.0f;
    const float cosine = Dot(normal, direction) / (normalLength * distance);
    return cosine * mirror.mWidth * mirror.mHeight * cotHalfAngle / distance;
}

// Notes the mirror's texture in the list that goes with the submit table, so FindDrawFramePair can
// find it once the tables have changed over. BeginRenderTargetFrame empties the list.
bool cSubmitRender::AddFramePair(int32_t mirrorKey, int32_t texture) {
    tRenderTargetState& state = RenderTargetState();
    int32_t& count = state.mFramePairCounts[state.mSubmitTable];
    if (count >= MAX_FRAME_PAIRS) {
        dbPrintf("AddFramePair: mirror %d refused, %d pairs a frame at most\n", mirrorKey, MAX_FRAME_PAIRS);
        return false;
    }
    state.mFramePairs[state.mSubmitTable][count++] = tRenderTargetState::tFramePair{mirrorKey, texture};
    return true;
}

// Reads the list the submit side is not filling. If a key was added twice, the earlier entry wins.
int32_t cSubmitRender::FindDrawFramePair(int32_t mirrorKey) const {
    const tRenderTargetState& state = RenderTargetState();
    const int32_t parity = state.mSubmitTable ^ 1;
    for (int32_t i = 0; i < state.mFramePairCounts[parity]; ++i)
        if (state.mFramePairs[parity][i].mKey == mirrorKey) return state.mFramePairs[parity][i].mTexture;
    return -1;
}

// ---- The draw side ----

void SetUpRenderTarget(cSubmitRender& render, const tRenderTargetInfo& info, uint32_t keptColour, uint32_t keptDepth) {
    graphics::cDevice* device = render.GetDevice();
    tRenderTargetState& state = RenderTargetState();
    // Zeroed without a release, so FinishRenderTarget must have run for the previous target;
    // otherwise the surface references noted there would be lost.
    state.mBoundColour = state.mBoundDepth = 0;
    state.mDrawWidth = state.mDrawHeight = 0;
    if (!device) return;
    graphics::tObject colour = 0;
    if (info.Colour() == -1) {
        colour = keptColour;
    } else if (const tTexture* texture = render.GetTexture(info.Colour())) {
        // The multisampled surface has first claim, because FinishRenderTarget resolves from it.
        // It belongs to the texture record, so it is not noted for release, and neither is the
        // kept surface.
        if (texture->mHWTexture.mMultiSampleSurface) {
            colour = texture->mHWTexture.mMultiSampleSurface;
        } else if (texture->mHWTexture.mDeviceTexture && texture->mHWTexture.mCube) {
            const int32_t face = std::clamp(info.CubeFace(), 0, 5);
            colour = state.mBoundColour =
                device->GetCubeMapSurface(texture->mHWTexture.mDeviceTexture, CUBE_FACES[face], 0);
        } else if (texture->mHWTexture.mDeviceTexture) {
            // Fetching a surface from a texture adds a reference in Direct3D, so it is noted in
            // mBoundColour for FinishRenderTarget to release.
            colour = state.mBoundColour = device->GetSurfaceLevel(texture->mHWTexture.mDeviceTexture, 0);
        }
    }
    device->SetRenderTarget(0, colour);
    graphics::tSurfaceDesc desc;
    // The size is read from the surface actually bound, and SetUpViewport scales its fractions by
    // it.
    if (colour && device->GetLevelDesc(colour, 0, desc) == graphics::D3D_OK) {
        state.mDrawWidth = static_cast<int32_t>(desc.mWidth);
        state.mDrawHeight = static_cast<int32_t>(desc.mHeight);
    }
    graphics::tObject depth = 0;
    if (info.Depth() == -1) {
        depth = keptDepth;
    } else if (const tTexture* texture = render.GetTexture(info.Depth())) {
        if (texture->mHWTexture.mSurface)
            depth = texture->mHWTexture.mSurface;
        else if (texture->mHWTexture.mDeviceTexture)
            depth = state.mBoundDepth = device->GetSurfaceLevel(texture->mHWTexture.mDeviceTexture, 0);
    }
    device->SetDepthStencilSurface(depth);
    graphics::tViewport viewport;
    viewport.mWidth = static_cast<uint32_t>(state.mDrawWidth);
    viewport.mHeight = static_cast<uint32_t>(state.mDrawHeight);
    // Set before the clear, because a Direct3D clear without rectangles covers the current
    // viewport.
    device->SetViewport(viewport);
    uint32_t flags = 0;
    if (info.ClearColourFlag() && info.Colour() != NO_RENDER_TARGET) flags |= graphics::D3DCLEAR_TARGET;
    if (info.ClearDepthFlag() && info.Depth() != NO_RENDER_TARGET) {
        flags |= graphics::D3DCLEAR_ZBUFFER;
        // Direct3D fails the whole clear when asked for a stencil the depth surface lacks, so the
        // flag is added just for targets marked as having one.
        if (info.HasStencil()) flags |= graphics::D3DCLEAR_STENCIL;
    }
    if (flags) device->Clear(flags, PackColour(info.ClearColour()), info.ClearDepth(), 0);
}

// Relies on the pixel size that SetUpRenderTarget stored, so it has to follow that call. On a 1280
// by 720 target, {0.5, 0, 1, 1} without an offset gives x 640, width 640 and height 720.
void SetUpViewport(cSubmitRender& render, const cViewportInfo& viewport) {
    graphics::cDevice* device = render.GetDevice();
    if (!device) return;
    const tRenderTargetState& state = RenderTargetState();
    float rect[4];
    for (int32_t i = 0; i < 4; ++i) rect[i] = viewport.mRect[i] + viewport.mOffset[i];
    const float width = static_cast<float>(state.mDrawWidth);
    const float height = static_cast<float>(state.mDrawHeight);
    // Negative values become 0, as converting a negative float to an unsigned integer is
    // undefined; fractions are dropped.
    auto pixels = [](float value) { return static_cast<uint32_t>(std::max(value, 0.0f)); };
    graphics::tViewport device_viewport;
    device_viewport.mX = pixels(width * rect[0]);
    device_viewport.mY = pixels(height * rect[1]);
    device_viewport.mWidth = pixels(width * (rect[2] - rect[0]));
    device_viewport.mHeight = pixels(height * (rect[3] - rect[1]));
    device->SetViewport(device_viewport);
    uint32_t flags = 0;
    if (viewport.mClearColourFlag) flags |= graphics::D3DCLEAR_TARGET;
    if (viewport.mClearDepthFlag) flags |= graphics::D3DCLEAR_ZBUFFER;
    // Follows SetViewport, so the clear stays inside this viewport's rectangle. Depth goes to 1,
    // the far end, and the stencil is left alone.
    if (flags) device->Clear(flags, PackColour(viewport.mClearColour), 1.0f, 0);
}

// Completes the target's texture after drawing. It needs the record SetUpRenderTarget was given,
// so that the cube face drawn is also the one resolved and filtered.
void FinishRenderTarget(cSubmitRender& render, const tRenderTargetInfo& info) {
    graphics::cDevice* device = render.GetDevice();
    tRenderTargetState& state = RenderTargetState();
    const tTexture* texture = render.GetTexture(info.Colour());
    if (device && texture && texture->mHWTexture.mDeviceTexture) {
        const graphics::tObject object = texture->mHWTexture.mDeviceTexture;
        const bool cube = texture->mHWTexture.mCube;
        const uint32_t face = CUBE_FACES[std::clamp(info.CubeFace(), 0, 5)];
        // Each surface this returns carries a reference, so its uses below end with a Release.
        auto level = [&](uint32_t i) {
            return cube ? device->GetCubeMapSurface(object, face, i) : device->GetSurfaceLevel(object, i);
        };
        // The resolve comes before the mip chain, because level 1 is filtered from level 0 and
        // would otherwise show the old image.
        if (texture->mHWTexture.mMultiSampleSurface) {
            const graphics::tObject top = level(0);
            device->StretchRect(texture->mHWTexture.mMultiSampleSurface, nullptr, top, nullptr, graphics::D3DTEXF_NONE);
            if (top) device->Release(top);
        }
        const uint32_t levels = device->GetLevelCount(object);
        if (info.Option(RENDER_TARGET_OPTION_MIP_CHAIN) && levels > 1) {
            // Each level is shrunk from the one above it, so the order matters: a 256 wide texture
            // fills 128 from 256, then 64 from 128.
            for (uint32_t i = 1; i < levels; ++i) {
                const graphics::tObject source = level(i - 1);
                const graphics::tObject destination = level(i);
                device->StretchRect(source, nullptr, destination, nullptr, graphics::D3DTEXF_LINEAR);
                if (source) device->Release(source);
                if (destination) device->Release(destination);
            }
        }
    }
    // Released whether or not the texture branch ran, and zeroed below, so a second call does not
    // release them again.
    if (device && state.mBoundColour) device->Release(state.mBoundColour);
    if (device && state.mBoundDepth) device->Release(state.mBoundDepth);
    state.mBoundColour = state.mBoundDepth = 0;
    state.mDrawWidth = state.mDrawHeight = 0;
}
