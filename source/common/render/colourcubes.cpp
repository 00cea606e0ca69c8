// The colour-cube slots: requests through the zone loader, their completions on the main thread, and the
// frame's step that publishes the slot textures and the blends to the main view's block.
#include "source/common/render/colourcubes.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/core/game.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/postprocess.h"
#include "source/common/render/renderview.h"

namespace {

constexpr int32_t PATH_LENGTH = 260;
// Released textures wait for the frames the draw thread may still be drawing with them.
constexpr int32_t RELEASE_FRAMES = 2;
constexpr int32_t LOAD_PRIORITY = 0;
constexpr int32_t LOAD_ASSET_TYPE = 2;

// A cube number of a table hour; outside 0 to 31 the default cube (the tables are checked at load).
int32_t CubeOf(const cLightingTable& table, int32_t hour) {
    // The hour indexes the table unchecked, so it must already lie within the table; Step wraps
    // both hours before it calls this.
    const int32_t cube = table.mHours[hour].mColourCubeIdx;
    return cube >= 0 && cube <= tColourCubeState::MAX_CUBE ? cube : 0;
}

}  // namespace

// The red and blue levels come from the place across the strip and the green one from the row. At
// (33, 2) red is 33 % 32 = 1, blue 33 / 32 = 1 and green 2, which gives 0xFF081008. x must lie in
// 0 to 1023 and y in 0 to 31 for the levels to fit their bytes.
uint32_t IdentityCubeTexel(int32_t x, int32_t y) {
    auto level = [](int32_t n) {
        // Adding half the divisor, 15, rounds to the nearest level: 1 gives 270 / 31 = 8, 16 gives
        // 4095 / 31 = 132 and 31 gives 7920 / 31 = 255, so both ends of the range are exact.
        return static_cast<uint32_t>((n * 255 + (COLOUR_CUBE_EDGE - 1) / 2) / (COLOUR_CUBE_EDGE - 1));
    };
    const uint32_t red = level(x % COLOUR_CUBE_EDGE);
    const uint32_t green = level(y);
    const uint32_t blue = level(x / COLOUR_CUBE_EDGE);
    return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

// The chain from game to view to post-process is followed anew on each call and can break at any
// link, so callers test the result for null instead of keeping the pointer.
tColourCubeBlock* tColourCubeState::MainBlock() {
    cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    cPostProcess* post = main != nullptr ? main->GetPostProcess() : nullptr;
    return post != nullptr ? &post->mColourCube : nullptr;
}

int32_t tColourCubeState::GetDefaultCube() const {
    const int32_t first =
        RenderObjectExists() && mTextureSet >= 0 ? cSubmitRender::Instance().GetTextureSetTexture(mTextureSet, 0) : -1;
    return first >= 0 ? first : cPostProcess::GetIdentityCube();
}

// Step publishes nothing while this is true, so one slow load holds back the whole set and the
// picture keeps its previous four cubes until the new ones can be shown together.
bool tColourCubeState::IsLoading() const {
    for (const tColourCubeSlot& slot : mSlots)
        if (slot.mLoading) return true;
    return false;
}

// The slots are overwritten, not released, so Release has to come first if they hold loaded
// textures. A heap made by an earlier call is kept, since the heap is made only while mHeap is not
// positive.
void tColourCubeState::Init() {
    for (tColourCubeSlot& slot : mSlots) slot = tColourCubeSlot{};
    const cAssetManager* assets = cAssetManager::Instance();
    const int32_t set = assets != nullptr ? assets->GetSharedResourceId(COLOUR_CUBES_RESOURCE) : -1;
    mTextureSet = set >= 0 ? set : 0;
    const bool fromSet = RenderObjectExists() && cSubmitRender::Instance().GetTextureSetTexture(mTextureSet, 0) >= 0;
    if (!fromSet)
        dbLog("[CUBES] No default cube in the colour-cube texture set: the built-in identity cube stands in\n");
    // Room for four slot cubes and the default one; the size is the default cube's, which every cube has.
    const uint32_t size = 5 * COLOUR_CUBE_BYTES + HEAP_SLACK;
    if (mHeap <= 0) {
        mHeapMemory = new (MAP_RENDER, 0, MEM_PERM, 16) uint8_t[size];
        // A null allocation and a refused registration both end with mHeap at -1. The code that
        // makes and releases cubes tests mHeap > 0, so it then leaves the heap stack alone and
        // textures go to whichever heap is current.
        mHeap = mHeapMemory != nullptr ? cMemSystem::RegisterHeap(mHeapMemory, size, "Colour cube heap", 0) : 0;
        if (mHeap <= 0) {
            dbLog("[CUBES] No colour cube heap of %u bytes: cubes are made in the current heap\n", size);
            delete[] static_cast<uint8_t*>(mHeapMemory);
            mHeapMemory = nullptr;
            mHeap = -1;
        }
    }
    mInitialised = true;
    if (tColourCubeBlock* block = MainBlock()) {
        block->mState = this;
        const int32_t cube = GetDefaultCube();
        const int32_t textures[NUM_SLOTS] = {cube, cube, cube, cube};
        PublishTextures(*block, textures);
        // Unlike Reset, this marks the block dirty only for a real change: here for the blends,
        // and in PublishTextures for the textures.
        if (block->mHourBlend != 0.0f || block->mContextBlend != 0.0f) block->mDirty = 1;
        block->mHourBlend = block->mContextBlend = 0.0f;
    }
}

void tColourCubeState::Release() {
    if (!mInitialised) return;
    for (tColourCubeSlot& slot : mSlots) ReleaseSlotTexture(slot);
    // The block is let go only if it still points at this state, so another state that has since
    // taken it over keeps its link.
    if (tColourCubeBlock* block = MainBlock(); block != nullptr && block->mState == this) block->mState = nullptr;
    if (mHeap > 0) cMemSystem::UnregisterHeap(mHeap);
    mHeap = -1;
    delete[] static_cast<uint8_t*>(mHeapMemory);
    mHeapMemory = nullptr;
    mInitialised = false;
}

// The default cube is shared by the slots and the block and does not belong to a slot, so a slot
// holding it just forgets the handle. The slot ends at -1 in either case, and the caller must then
// give it a texture.
void tColourCubeState::ReleaseSlotTexture(tColourCubeSlot& slot) {
    if (slot.mTexture >= 0 && slot.mTexture != GetDefaultCube() && RenderObjectExists())
        cSubmitRender::Instance().ReleaseTexture(&slot.mTexture, RELEASE_FRAMES);
    slot.mTexture = -1;
}

void tColourCubeState::Reset() {
    const int32_t cube = GetDefaultCube();
    for (tColourCubeSlot& slot : mSlots) {
        ReleaseSlotTexture(slot);
        slot.mCube = 0;
        slot.mTexture = cube;
        slot.mLoading = 0;
    }
    if (tColourCubeBlock* block = MainBlock()) {
        block->mState = this;
        for (int32_t& texture : block->mTextures) texture = cube;
        block->mHourBlend = block->mContextBlend = 0.0f;
        block->mDirty = 1;
    }
}

// mCube is the number last asked for, not the one loaded, and Step compares against it to decide
// on a new request. A slot takes one load at a time: a request during a load is dropped with mCube
// unchanged, so a later Step sees the difference and asks again.
void tColourCubeState::RequestCube(int32_t slot, int32_t cube) {
    if (slot < 0 || slot >= NUM_SLOTS) return;
    tColourCubeSlot& entry = mSlots[slot];
    if (entry.mLoading) {
        dbLog("[CUBES] Ignoring request of cube %d into slot %d\n", cube, slot);
        return;
    }
    if (cube < 0 || cube > MAX_CUBE) cube = 0;
    entry.mCube = cube;
    if (cube == 0) {
        ReleaseSlotTexture(entry);
        entry.mTexture = GetDefaultCube();
        return;
    }
    char path[PATH_LENGTH];
    std::snprintf(path, sizeof(path), "data/misc/textures/cc_%02d.qzt", cube);
    // A missing file keeps the slot's texture under the new number, so it is not asked for again.
    if (!cFileSystem::DoesFileExist(path, false)) return;
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance();
    if (loader == nullptr) return;
    // Loading before the request: a load read at once finishes inside it, through OnCubeLoaded.
    entry.mLoading = 1;
    if (loader->QueueLoadRequest(LOAD_PRIORITY, LOAD_ASSET_TYPE, path, RequestId(slot, cube), 0, nullptr, nullptr, 0) ==
        nullptr) {
        // Refused (the loader's queue is full): the number goes back, so that a later step asks again.
        dbLog("[CUBES] The loader refused %s for slot %d\n", path, slot);
        entry.mLoading = 0;
        // No table gives -1, as CubeOf yields 0 to 31, so the next Step finds a difference and
        // repeats the request.
        entry.mCube = -1;
    }
}

// The slot and cube are unpacked from the id that RequestId built. Slot 2 with cube 5 travels as
// 0xA0450000: shifted by 21 and masked it gives 2, shifted by 16 and masked it gives 5.
void tColourCubeState::OnCubeLoaded(uint32_t id, const void* data, uint32_t size) {
    const int32_t slot = static_cast<int32_t>((id >> 21) & 0x7Fu);
    const int32_t cube = static_cast<int32_t>((id >> 16) & 0x1Fu);
    // Only four slots exist: a completion naming another is dropped (the loader frees its data).
    if (slot >= NUM_SLOTS) {
        dbLog("[CUBES] A cube completion names slot %d of %d: ignored\n", slot, NUM_SLOTS);
        return;
    }
    tColourCubeSlot& entry = mSlots[slot];
    // The flag is cleared before the data is looked at, because a failed load that left it set
    // would stop Step from publishing for good. After a failure mCube keeps the number, so that
    // cube is not asked for again while the hour still wants it.
    entry.mLoading = 0;
    if (data == nullptr || size == 0 || !RenderObjectExists()) {
        dbLog("[CUBES] Cube %d for slot %d did not load: the slot keeps its texture\n", cube, slot);
        return;
    }
    ReleaseSlotTexture(entry);
    char name[32];
    std::snprintf(name, sizeof(name), "cc_%02d.qzt", cube);
    cSubmitRender& render = cSubmitRender::Instance();
    // The push and the pop stand directly around the texture's creation and share one condition; a
    // push without its pop would send later textures of other code into the cube heap.
    if (mHeap > 0) cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap, MEM_PERM);
    const int32_t handle = render.CreateTextureFromFile(data, size, name, MAP_RENDER_MISC_TEX, 0, 0);
    if (mHeap > 0) cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    dbLog("[CUBES] Loading %s into slot %d (handle %d)\n", name, slot, handle);
    dbLog("[CUBES] Heap %d has largest free: %d\n", mHeap,
          mHeap > 0 ? static_cast<int32_t>(cMemSystem::GetLargestFree(mHeap, 4)) : 0);
    entry.mTexture = handle;
}

// This sets mDirty on a difference and does not clear it, so a change that has not been picked up
// yet survives a later call with equal textures.
void tColourCubeState::PublishTextures(tColourCubeBlock& block, const int32_t (&textures)[NUM_SLOTS]) {
    for (int32_t i = 0; i < NUM_SLOTS; ++i) {
        if (block.mTextures[i] != textures[i]) block.mDirty = 1;
        block.mTextures[i] = textures[i];
    }
}

void tColourCubeState::Step(float hour, const cLightingTable* current, const cLightingTable* target, float weight) {
    tColourCubeBlock* block = MainBlock();
    if (block != nullptr) block->mState = this;
    if (sOverrideCube != NO_OVERRIDE) {
        // Slot 0 stands for the four, as an override puts the same cube into each. The request
        // waits until running loads are done, since RequestCube would refuse a busy slot, and
        // until there is no debug menu root.
        if (sOverrideCube != mSlots[0].mCube && !IsLoading() && GetDebugMenuRoot() == nullptr)
            for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) RequestCube(slot, sOverrideCube);
        if (IsLoading()) return;
        const int32_t textures[NUM_SLOTS] = {mSlots[0].mTexture, mSlots[1].mTexture, mSlots[2].mTexture,
                                             mSlots[3].mTexture};
        if (block != nullptr) PublishTextures(*block, textures);
        return;
    }
    // Without tables the four textures are the same cube. The blends can keep their values, since
    // a mix of equal cubes is that cube.
    if (current == nullptr && target == nullptr) {
        const int32_t cube = GetDefaultCube();
        const int32_t textures[NUM_SLOTS] = {cube, cube, cube, cube};
        if (block != nullptr) PublishTextures(*block, textures);
        return;
    }
    // A lone target becomes the current table, so it is shown in full with no context blend.
    if (current == nullptr) {
        current = target;
        target = nullptr;
    }
    // Converting an infinite value or one that is not a number to an integer is undefined, so such
    // an hour counts as 0.
    if (!std::isfinite(hour)) hour = 0.0f;
    const float floored = std::floor(hour);
    // The second remainder brings negative hours into range: -0.25 floors to -1, which becomes the
    // last hour of the table, with f = 0.75 towards hour 0.
    const int32_t h = ((static_cast<int32_t>(floored) % cLightingTable::NUM_HOURS) + cLightingTable::NUM_HOURS) %
                      cLightingTable::NUM_HOURS;
    const int32_t n = (h + 1) % cLightingTable::NUM_HOURS;
    const float f = hour - floored;
    int32_t cubes[NUM_SLOTS] = {CubeOf(*current, h), CubeOf(*current, n), 0, 0};
    float contextBlend = 0.0f;
    uint8_t blendContexts = 0;
    if (target != nullptr) {
        cubes[2] = CubeOf(*target, h);
        cubes[3] = CubeOf(*target, n);
        blendContexts = 1;
        // The blend runs against the weight: a weight of 0.25 publishes 0.75, and a weight of 1
        // publishes 0.
        contextBlend = 1.0f - weight;
    }
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot)
        if (cubes[slot] != mSlots[slot].mCube) RequestCube(slot, cubes[slot]);
    // Textures and blends are published together or not at all, so new blends are not applied to
    // old cubes. A load that finished inside RequestCube has already cleared its flag and is
    // published in this same step.
    if (IsLoading() || block == nullptr) return;
    const int32_t textures[NUM_SLOTS] = {mSlots[0].mTexture, mSlots[1].mTexture, mSlots[2].mTexture,
                                         mSlots[3].mTexture};
    PublishTextures(*block, textures);
    if (block->mHourBlend != f) block->mDirty = 1;
    block->mHourBlend = f;
    if (block->mContextBlend != contextBlend) block->mDirty = 1;
    block->mContextBlend = contextBlend;
    block->mBlendContexts = blendContexts;
}
