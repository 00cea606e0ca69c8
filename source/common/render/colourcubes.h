// The colour cubes that grade the final picture: four slots (this hour and the next, for the current and
// the target light context) streamed from "data/misc/textures/cc_%02d.qzt" into a heap of their own and
// published, with the hour and context blends, to the main view's post-process block.
#pragma once

#include <cstdint>

class cLightingTable;
struct tColourCubeBlock;

// A cube texture is 1024 x 32 A8R8G8B8: 32 slices of 32 x 32 side by side, blue choosing the slice, red
// running across a slice and green down it.
constexpr int32_t COLOUR_CUBE_EDGE = 32;
constexpr int32_t COLOUR_CUBE_WIDTH = COLOUR_CUBE_EDGE * COLOUR_CUBE_EDGE;
constexpr int32_t COLOUR_CUBE_HEIGHT = COLOUR_CUBE_EDGE;
constexpr uint32_t COLOUR_CUBE_BYTES = COLOUR_CUBE_WIDTH * COLOUR_CUBE_HEIGHT * 4;
// The texel of the identity cube at (x, y), as 0xAARRGGBB.
uint32_t IdentityCubeTexel(int32_t x, int32_t y);

struct tColourCubeSlot {
    int32_t mCube = -1;
    int32_t mTexture = -1;
    uint8_t mLoading = 0;
};

struct tColourCubeState {
    static constexpr int32_t NUM_SLOTS = 4;
    static constexpr int32_t MAX_CUBE = 31;
    static constexpr uint32_t REQUEST_KIND = 0xA0000000u;
    // The texture set of the shared resources whose first texture is the default cube.
    static constexpr int32_t COLOUR_CUBES_RESOURCE = 21;
    static constexpr uint32_t HEAP_SLACK = 1280;
    static constexpr int32_t NO_OVERRIDE = -1;

    static uint32_t RequestId(int32_t slot, int32_t cube) {
        return REQUEST_KIND + (static_cast<uint32_t>(slot) << 21) + (static_cast<uint32_t>(cube) << 16);
    }

    // The slots empty, the texture set and the heap made, the main view's block on the default cube.
    void Init();
    // The heap and every slot texture but the default cube go.
    void Release();
    // Every slot back to the default cube, the block with it and both blends 0, dirty.
    void Reset();
    void RequestCube(int32_t slot, int32_t cube);
    // A finished load of the zone loader (data none for a failed one); the data stay the loader's.
    void OnCubeLoaded(uint32_t id, const void* data, uint32_t size);
    // The frame's step: the cubes of the hour and the next for the current table and the target table
    // (none: null), the context blend 1 - weight while a target is given.
    void Step(float hour, const cLightingTable* current, const cLightingTable* target, float weight);

    bool IsLoading() const;
    // The texture of cube 0: the texture set's first, or the built-in identity cube.
    int32_t GetDefaultCube() const;
    int32_t GetHeap() const { return mHeap; }
    // The main view's block (none without a game or a main view).
    static tColourCubeBlock* MainBlock();

    tColourCubeSlot mSlots[NUM_SLOTS];
    int32_t mTextureSet = 0;
    // A debug-time cube number for all four slots (NO_OVERRIDE: the tables').
    static inline int32_t sOverrideCube = NO_OVERRIDE;

private:
    void ReleaseSlotTexture(tColourCubeSlot& slot);
    void PublishTextures(tColourCubeBlock& block, const int32_t (&textures)[NUM_SLOTS]);

    void* mHeapMemory = nullptr;
    int32_t mHeap = -1;
    bool mInitialised = false;
};
