// The zombie sprite manager: zombies too far away to be worth a model are drawn as camera-facing quads.
// A sheet of small cells, one per zombie set, appearance and texture variation, is rendered again each
// frame that has sprites from the sets' coarsest models posed from the zombie manager's shared poses
// and seen from the main camera's direction; then every sprite zombie of the frame goes into the main
// view in one triangle list.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cAnimationPoseBuffer;
class cBulkMaterialRemap;
class cModel;
class cRenderView;
struct tPrePosedIdleAnimations;

// One sprite zombie of this frame.
struct tZombieSprite {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mSet = 0;
    int32_t mVariation = 0;
    int32_t mAppearance = 0;
    uint8_t mUpright = 1;
};

// A cell of the sheet: its texture rectangle (left, top, right, bottom) and index; -1 none.
struct tZombieSpriteCell {
    float mRect[4] = {};
    int32_t mSpriteIndex = -1;
};

// One vertex of a sprite quad: position and texture coordinate.
struct tZombieSpriteVertex {
    float mPosition[3];
    float mUV[2];
};

// What every quad of a frame shares: the offsets of a quad's four corners from its position, upright
// and lying, for the camera's vectors and the width factor (corners in the order round the quad, the
// cell's left-bottom first).
struct tZombieQuadFrame {
    COORD3 mCorners[2][4];  // [upright][corner]
};

class cZombieSpriteManager {
public:
    static constexpr int32_t MAX_NUM_VIEWPORTS = 90;
    static constexpr int32_t LOW_SPRITE_CELLS = 4;
    static constexpr int32_t NUM_SETS = 32;
    static constexpr int32_t FIRST_SURVIVOR_SET = 32;
    static constexpr int32_t ZOMBIE_BODYTYPE_SURVIVOR_MAX = 36;
    static constexpr int32_t NUM_APPEARANCES = 6;
    static constexpr int32_t MAX_VARIATIONS = 6;
    static constexpr int32_t MAX_HIDDEN_MESHES = 32;
    static constexpr int32_t INVALID_HANDLE = -1;
    static constexpr int32_t MAIN_VIEW = 14;
    static constexpr int32_t RENDER_TARGET = 0;
    static constexpr int32_t CELL_WIDTH = 16, CELL_HEIGHT = 64;
    // The part-mask bits that choose a sprite's appearance: the six upper-body garments.
    static constexpr int32_t FIRST_APPEARANCE_BIT = 30;
    static constexpr int32_t BLACKENED_ROW = 15;
    static constexpr float ZOMBIE_HEIGHT = 1.828822f;
    static constexpr float LYING_HALF_LENGTH = 0.75f * ZOMBIE_HEIGHT;
    static constexpr float CAMERA_DISTANCE = 2.35f;
    static constexpr float CAMERA_TARGET_HEIGHT = 0.85f;
    static constexpr float CAMERA_FIELD_OF_VIEW = 45.0f, CAMERA_NEAR = 1.0f, CAMERA_FAR = 100.0f;
    static constexpr const char* VERTEX_BUFFER_NAME = "Zombie Sprite VB 0";
    static constexpr const char* SHADER_NAME = "ZombieSprite";

    // Room for capacity sprites a frame; the low-sprite flag keeps the sheet at four cells.
    cZombieSpriteManager(int32_t capacity, bool lowSprites);
    ~cZombieSpriteManager();
    cZombieSpriteManager(const cZombieSpriteManager&) = delete;
    cZombieSpriteManager& operator=(const cZombieSpriteManager&) = delete;

    // The sheet of count cells of w x h pixels on the render target, the cells' pose buffers on the
    // skeleton, and the vertex buffers. False (logged) without a render object.
    bool Init(int32_t renderTarget, int32_t cellWidth, int32_t cellHeight, int32_t count, const cModel* skeleton);
    // The set's cells, for v variations and a appearances, over its coarsest model and texture set; the
    // model's mesh part bits build the hide masks.
    // Each variation draws an instance of the model with lists of its own: a slot the remap marked binds
    // the remap's texture for that variation, the others the texture set's; the model's shared materials
    // keep their markers.
    void AddSetSprites(int32_t set, int32_t variations, int32_t appearances, const cModel* model, int32_t textureSet,
                       const uint64_t* meshParts, int32_t meshCount, cBulkMaterialRemap* remap = nullptr);
    // The instance a set's cells of a variation are drawn with; null when none.
    const cModel* GetCellModel(int32_t set, int32_t variation) const;
    // One sprite zombie of this frame; survivors and, with "DisableZombieSprites", all are left out.
    void AddSprite(const COORD3& position, int32_t set, int32_t variation, uint32_t maskLow, uint32_t maskHigh,
                   bool upright);
    // The shared poses the cells are posed from (the zombie manager's pre-posed idles).
    void SetPoseSources(const tPrePosedIdleAnimations* sources) { mPoseSources = sources; }
    // Draws this frame's sprites into the main view; any other view does nothing.
    void Render(cRenderView& view);
    void Release();

    // The first of the six appearance bits not set in the part mask; 0 when all are.
    static int32_t AppearanceOf(uint32_t maskLow, uint32_t maskHigh);
    // The quads' width factor at a camera height.
    static float WidthFactor(float cameraHeight);
    // The hide mask of an appearance over the meshes' part bits: the blackened parts, alternative j > 0
    // of every group but the garments, and every garment but the appearance's (meshes beyond 32 are
    // never hidden).
    static uint32_t HideMaskOf(const uint64_t* meshParts, int32_t meshCount, int32_t appearance);
    // The six vertices of a sprite's quad for a camera's forward and up vectors and the cell's rectangle.
    static void BuildQuad(const tZombieSprite& sprite, const COORD3& forward, const COORD3& up, float widthFactor,
                          const float (&rect)[4], tZombieSpriteVertex (&out)[6]);
    // The corner offsets of this frame's quads.
    static tZombieQuadFrame QuadFrameOf(const COORD3& forward, const COORD3& up, float widthFactor);
    // The records' quads into out (six vertices each, records without a cell left out); how many.
    int32_t WriteQuads(const tZombieSprite* sprites, int32_t count, const tZombieQuadFrame& frame,
                       tZombieSpriteVertex* out) const;
    // The cell a sprite draws with: its own, else the stand-in ((v + 1)(a + 1)(set + 1) mod n); null
    // when neither exists.
    const tZombieSpriteCell* CellOf(const tZombieSprite& sprite) const;

    int32_t GetCellCount() const { return mNumCells; }
    int32_t GetUsedCellCount() const { return mUsedCells; }
    int32_t GetSpriteCount() const { return mNumSprites; }
    const tZombieSprite* GetSprite(int32_t n) const { return n >= 0 && n < mNumSprites ? &mSprites[n] : nullptr; }
    const tZombieSpriteCell* GetCell(int32_t set, int32_t appearance, int32_t variation) const;
    // What the last frames did: sheets rendered, quads drawn in the last draw, sprites dropped.
    int32_t GetSheetRenders() const { return mSheetRenders; }
    int32_t GetQuadDraws() const { return mQuadDraws; }
    int32_t GetDroppedCount() const { return mDropped; }
    int32_t GetSheetTexture() const { return mSheetTexture; }
    bool GetRerender() const { return mRerender; }

private:
    struct tSlot {
        tZombieSpriteCell mCells[MAX_VARIATIONS];
        uint32_t mHideMask = 0;
    };
    struct tSet {
        bool mUsed = false;
        cModel* mModels[MAX_VARIATIONS] = {};
        int32_t mVariations = 0;
        int32_t mAppearances = 0;
        tSlot mSlots[NUM_APPEARANCES];
    };
    void RenderSheet(const COORD3& forward);
    void DrawQuads(cRenderView& view);
    // Fills the table of the cells each (set, appearance, variation) draws with, whenever cells change.
    void ResolveCells();
    static constexpr uint8_t NO_RESOLVED_CELL = 0xFF;

    int32_t mRenderTarget = RENDER_TARGET;
    int32_t mCellWidth = CELL_WIDTH;
    int32_t mCellHeight = CELL_HEIGHT;
    int32_t mSheetTexture = -1;
    tSet mSets[NUM_SETS];
    tZombieSpriteCell** mCellList = nullptr;
    int32_t mNumCells = 0;
    int32_t mUsedCells = 0;
    // The sheet index each (set, appearance, variation) draws with, own cell or stand-in; those with
    // neither take the checked lookup, which reports them.
    uint8_t mResolvedCells[NUM_SETS * NUM_APPEARANCES * MAX_VARIATIONS];
    const cModel* mSkeleton = nullptr;
    cAnimationPoseBuffer** mPoses = nullptr;
    const tPrePosedIdleAnimations* mPoseSources = nullptr;
    tZombieSprite* mSprites = nullptr;
    int32_t mCapacity = 0;
    int32_t mNumSprites = 0;
    int32_t mVertexBuffers[2] = {-1, -1};
    int32_t mCurrentBuffer = 0;
    bool mLowSprites = true;
    bool mRerender = true;
    bool mKeepRendering = true;
    bool mInitialised = false;
    int32_t mSheetRenders = 0;
    int32_t mLastQuads = 0;
    int32_t mLoggedQuads = -1;
    int32_t mQuadDraws = 0;
    int32_t mDropped = 0;
    int32_t mDroppedThisFrame = 0;
    uint32_t mLoggedHideSets = 0;
};
