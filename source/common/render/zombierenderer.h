// The zombie renderer: the level's zombie sets (chosen by the level and the game time, read from the
// zombie archive into a heap of their own, one bulk renderer per detail level once all are in, and the
// zombified survivors' slots), and the per-view passes the zombie render pass hands its records to: the
// render list ranked by screen size, the detail levels with their caps, the shadow budgets and the eye
// glow; and each level's drawing through its bulk renderer (zombielod.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/templates/queue.h"
#include "source/common/assets/assetmanagers/zombieassetrendermanager.h"
#include "source/common/assets/zombiebodytypes.h"
#include "source/common/render/renderview.h"

class cBigFile;
class cBigFileNameIndex;
class cBulkMaterialRemap;
class cAnimationPoseBuffer;
class cBulkRenderer;
class cClipInfoManager;
class cModel;
class cScene;
class cShaderConstantVariationMap;
class cZombieRenderer;
class cZombieSpriteManager;
class tVariationGroup;
struct MATRIX44;

class cProtoAssetFactory;

// What the level's choice of sets reads: the layout objects its load sets are among, the level, the
// game time in seconds and whether a minigame is active or running.
struct tZombieSetChoice {
    const cProtoAssetFactory* mLayout = nullptr;
    int32_t mLevelId = 0;
    int32_t mGameTime = 0;
    bool mMinigameRunning = false;
    // The heap the zombie heap is taken from and whose free total the costs measure (the primary
    // heap), and the heap read buffers come from (-1: the level's load heap, else the primary heap).
    int32_t mPrimaryHeap = 0;
    int32_t mReadHeap = -1;
    // The texture variations the sets' models draw with; null: the game object's.
    cShaderConstantVariationMap* mVariations = nullptr;
};

// One detail level of a loaded set: the model, its texture set and the eye glow constant.
struct tZombieLodModel {
    int32_t mModelHandle = -1;
    cModel* mModel = nullptr;
    int32_t mTextureSet = -1;
    // The instance the level's zombies are drawn with one by one.
    cModel* mInstance = nullptr;
    // A copy of the model's mesh list, in the zombie heap.
    tModelMesh* mMeshes = nullptr;
    int32_t mNumMeshes = 0;
    // The value of the eye material's "gSelfIlluminationColour"; null when the set has none.
    COORD4* mEyeGlow = nullptr;
};

// A loaded zombie set: its detail levels (0 stays empty) and the highest alternative of each part group
// over its three models.
struct tZombieSetRecord {
    tZombieLodModel mLods[4];
    uint8_t mHeads = 0;
    uint8_t mHeadwear = 0;
    uint8_t mUpperBody = 0;  // also the set's number of sprite appearances
    uint8_t mTrousers = 0;
    uint8_t mSkirt = 0;
    uint8_t mFeet = 0;
    uint8_t mTallBoots = 0;
    uint8_t mBlackened = 0;
    // What turning the set into render data took from the primary heap.
    int32_t mCost = 0;
};

// A set's entry in a detail level's list: what the level's bulk renderer and its draw take of it.
struct tZombieLodEntry {
    const tZombieLodModel* mModel = nullptr;
    const tNamePatternMask* mParts = nullptr;
    int32_t mNumParts = 0;
    tVariationGroup* mVariations = nullptr;
};

// A set's material remap at one detail level, for that level's bulk renderer: while it lives, the texture
// slots of the set's own model that its variation group has alternatives for hold the group's markers,
// and each instance's variation resolves them. Bound sets go through the outer remap (none: unchanged).
class cZombieVariationRemap : public cBulkMaterialRemap {
public:
    // Registers the model's slots with the group; the saved handles live in the heap given.
    cZombieVariationRemap(cModel* model, tVariationGroup* group, cBulkMaterialRemap* outer, int32_t heap);
    // Gives every marked slot back the handle it held.
    ~cZombieVariationRemap() override;
    cZombieVariationRemap(const cZombieVariationRemap&) = delete;
    cZombieVariationRemap& operator=(const cZombieVariationRemap&) = delete;

    int32_t RemapAtCreation(int32_t index, uint32_t flag) override;
    int32_t RestoreAtDestruction(int32_t index) override;
    int32_t LookUpVariant(int32_t index, int32_t variant) override;
    // The group's alternative for the variation; else the handle this model's slot held (levels 1 and 2
    // share one group, whose base is the level registered last).
    int32_t Resolve(int32_t marker, int32_t variant) override;
    int32_t GetMarkedCount() const { return mMarked; }

private:
    cModel* mModel = nullptr;
    tVariationGroup* mGroup = nullptr;
    cBulkMaterialRemap* mOuter = nullptr;
    // Per texture slot of the model, in material and slot order: the handle it held, then (behind all
    // of those) the marker it was given, -1 none.
    int32_t* mSaved = nullptr;
    int32_t mNumSaved = 0;
    int32_t* mBases = nullptr;  // per record of the group: this model's handle, -1 none
    int32_t mNumBases = 0;
    int32_t mMarked = 0;
};

// One of the four asynchronous reads of a set file. The file system's callbacks are pumped by the
// main loop and by the zone loader's update thread alike, so the completion only notes the outcome;
// the renderer takes it on the main thread, at its next poll.
class tZombieReadSlot : public cAsyncFileSystemWithCallbacks::cAsyncFileSystemCallback {
public:
    static constexpr int32_t READ_PENDING = 0, READ_DONE = 1, READ_FAILED = 2;
    void OnFinished(const tAsyncFileOperation& operation) override { OnReadDone(operation); }
    void OnReadDone(const tAsyncFileOperation& operation);

    cZombieRenderer* mOwner = nullptr;
    int32_t mSet = -1;
    // The read buffer the set file lands in (the level heap's), freed once the set is converted.
    void* mBuffer = nullptr;
    // Written by the completion before its outcome is published.
    void* mData = nullptr;
    uint32_t mBytes = 0;
    std::atomic<int32_t> mOutcome{READ_PENDING};
};

// A zombified survivor: the character slot its model lives in and the instance it is drawn with.
struct tZombieSurvivorSlot {
    static constexpr int32_t NAME_ROOM = 256;
    cModel* mInstance = nullptr;
    int32_t mCharacterSlot = -1;
    char mName[NAME_ROOM + 8] = {};
    bool mReady = false;
};

// The debug-menu values of the zombie passes.
struct tZombieRenderDebug {
    bool mZombieText = false;  // each drawn zombie's part mask and variation above it
    bool mLodText = false;     // each level's count on the screen
    int32_t mStartLod = -1;    // the first level of the main pass, -1 none
    int32_t mLodFilter = -1;   // the only level drawn, -1 all
    bool mLodDisabled[4] = {};
};

// One zombie of a detail level's draw, filled anew in every call from its render record.
struct tZombieInstanceRecord {
    const MATRIX44* mWorld = nullptr;
    int32_t mSet = 0;
    int32_t mVariation = -1;
    uint64_t mPartMask = 0;
    float mFade = 1.0f;
    int32_t mClipHandle = -1;
    // The skinning rows of the zombie's pose for this frame, and how many matrices they hold.
    const COORD4* mRenderPose = nullptr;
    int32_t mNumBones = 0;
    int32_t mLightHandle = -1;
    uint32_t mViewMask = 0;
};

// What the near-camera fade reads of the frame: whether it applies at all (a plain view, the setting
// off, no cinematic), the player's aim and status, the camera, and how many it faded so far.
struct tZombieNearFade {
    static constexpr int32_t MAX_FADED = 15;
    static constexpr float START = 0.2f, WIDE_START = 1.0f, END = 1.0f, AIM_END = 2.0f;
    static constexpr int32_t WIDE_AIM_KIND = 4;
    static constexpr uint8_t LOW_PROFILE_KIND = 6;
    static constexpr float LOW_CAMERA_HEIGHT = 0.5f;
    static constexpr float LOW_START = 1.5f, LOW_END = 3.0f, LOW_HEIGHT_START = 0.3f, LOW_HEIGHT_END = 0.5f;

    bool mApplies = false;
    bool mAiming = false;
    int32_t mAimKind = 0;
    bool mWide = false;  // the local player's status widens the fade
    float mMinimum = 0.0f;
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
    COORD3 mDirection{0.0f, 0.0f, 1.0f};
    int32_t mFaded = 0;

    float Start() const {
        return mAiming ? (mAimKind == WIDE_AIM_KIND ? WIDE_START : START) : (mWide ? WIDE_START : START);
    }
    float End() const { return mAiming ? AIM_END : END; }
    // The opacity the zombie at the position draws with (at most the one it has); false when it is
    // too close to be drawn. A low-profile zombie of the kind that lies low fades by its own rule.
    bool Apply(const COORD3& position, bool lowLying, float* fade);
};

// A skinned decal projector's target slots as a zombie's draw reads them: the model each decals (the
// zombie it belongs to) and the time of its last hit, in seconds of the main view's clock.
struct tZombieDecalProjector {
    static constexpr int32_t NUM_TARGETS = 6;
    struct tTarget {
        const void* mModel = nullptr;
        float mHitTime = 0.0f;
    };
    tTarget mTargets[NUM_TARGETS];
};

// What the skinned decal layers draw a zombie through, layer by layer: each of the seven body layers
// with only its own body-region rows visible, then the rest with the layers drawn hidden.
class cZombieDecalDrawCallback {
public:
    static constexpr int32_t NUM_LAYERS = 7;
    // The part-table rows of each layer: head and headwear, chest and the whole body, the arms, the
    // trousers, the legs.
    static constexpr uint64_t LAYER_ROWS[NUM_LAYERS] = {
        (1ull << 0) | (1ull << 8), (1ull << 2) | (1ull << 12), 1ull << 4, 1ull << 5, 1ull << 3, 1ull << 6, 1ull << 7};
    // The body-region rows (0, 2 to 8, 12) and the rows from 53 up.
    static constexpr uint64_t BODY_REGION_ROWS = 0x1ull | 0x1FCull | (1ull << 12) | (~0ull << 53);

    cZombieDecalDrawCallback(cBulkRenderer* bulk, const tZombieInstanceRecord& record, const COORD3& position,
                             int32_t lightHandle, float fade)
        : mBulk(bulk), mRecord(record), mPosition(position), mLightHandle(lightHandle), mFade(fade) {}
    // Every layer is there.
    bool HasLayer(int32_t layer) const { return layer >= 0 && layer < NUM_LAYERS; }
    // The zombie with only the layer's body-region rows shown; unlit draws with no light at full opacity.
    void DrawLayer(int32_t layer, bool unlit);
    // The zombie once more with the layers drawn so far hidden.
    void DrawRest();
    // The part mask a layer's draw hides.
    uint64_t LayerMask(int32_t layer) const;
    uint64_t GetLastMask() const { return mLastMask; }
    int32_t GetDrawCount() const { return mDraws; }

private:
    void Draw(uint64_t hidden, int32_t light, float fade);
    cBulkRenderer* mBulk;
    tZombieInstanceRecord mRecord;
    COORD3 mPosition;
    int32_t mLightHandle;
    float mFade;
    uint64_t mDrawn = 0;
    uint64_t mLastMask = 0;
    int32_t mDraws = 0;
};

// The skinned decal layers' drawer: draws a target slot's layers (slot -1: an empty slot's, with the
// custom face decal when asked) through the callback.
using tZombieDecalLayerDrawer = void (*)(const tZombieDecalProjector& projector, int32_t slot,
                                         cZombieDecalDrawCallback& callback, bool faceDecal);

// An entry of the render list: the zombie's screen-size key and its record.
struct tZombieRenderListEntry {
    float mKey = 0.0f;
    tZombieRenderInfo* mInfo = nullptr;
};

class cZombieRenderer {
public:
    // The part-named model cut bodies are drawn with, patched (hidden parts, clip planes, caps).
    static constexpr const char* CUT_MODEL_PATH = "data/models/characters/zombie_cut.big";
    static constexpr int32_t MAX_CUT_BONES = 64;
    static constexpr int32_t MAX_CUT_BODIES = 16;
    // The part bits of the cut model's meshes: the six body segments' own bits.
    static constexpr uint64_t CUT_PART_MASKS[6] = {0x4, 0x100, 0x20, 0x10, 0x80, 0x40};

    // ---- The level's zombie sets ----
    static constexpr int32_t NUM_SETS = NUM_NAMED_BODY_TYPES;
    static constexpr int32_t FIRST_SURVIVOR_SET = 32;
    static constexpr int32_t NUM_SURVIVOR_SLOTS = 4;
    static constexpr int32_t NUM_LODS = 4;
    static constexpr int32_t NUM_READ_SLOTS = 4;
    static constexpr int32_t MAX_READS_IN_FLIGHT = 2;
    static constexpr uint32_t ZOMBIE_HEAP_SIZE = 1710080;
    static constexpr const char* ZOMBIE_HEAP_NAME = "Zombie structures heap";
    static constexpr const char* ARCHIVE_PATH = "data/models/zombies.big";
    static constexpr const char* LOOSE_FOLDER = "data/models/zombies/";
    // A read buffer is refused when it would leave less than this free in the level heap.
    static constexpr uint32_t READ_BUFFER_RESERVE = 32 * 1024;
    static constexpr int32_t RENDER_LIST_SIZE = 500;
    // The detail levels' caps, which size their bulk renderers, and each one's second count.
    static constexpr int32_t LOD_CAPS[NUM_LODS] = {1, 30, 70, 400};
    static constexpr int32_t LOD_SECOND_COUNTS[NUM_LODS] = {0, 30, 20, 0};
    // ---- The render passes ----
    static constexpr int32_t MAIN_VIEW = 14;
    static constexpr int32_t MIRROR_VIEW = 16;
    static constexpr int32_t SHADOW_LOD = 3;
    // The screen-size key a level takes down to.
    static constexpr float LOD_THRESHOLDS[NUM_LODS] = {9999.0f, 0.13f, 0.01f, 0.001f};
    static constexpr float SHADOW_RADIUS = 35.0f;
    static constexpr float MAX_SHADOW_NEAR = 50.0f;
    static constexpr float LOW_PROFILE_KEY_FACTOR = 0.75f;
    // Half the zombie's height.
    static constexpr float ZOMBIE_SPHERE_RADIUS = 0.914411f;
    static constexpr int32_t LAST_CASCADE_SHADOW_BUDGET = 30;
    static constexpr int32_t FRAME_SHADOW_BUDGET = 250;
    static constexpr int32_t NUM_CASCADES = 4;
    static constexpr float NIGHT_EYE_GLOW = 100.0f;
    // The set names, and which sets are zombies (22 to 27 are the human enemies).
    static constexpr const char* const* SET_NAMES = ZOMBIE_BODY_TYPE_NAMES;
    static constexpr bool IsZombieSet(int32_t set) { return (set >= 0 && set <= 21) || (set >= 28 && set <= 31); }
    // The game time of the clock in seconds.
    static int32_t GameTimeSeconds(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
        return ((days * 24 + hours) * 60 + minutes) * 60 + seconds;
    }

    // No scene: no sets wanted.
    cZombieRenderer();
    // The level's renderer: the sets the level and the game time want (or the forced sets, 32 bytes,
    // or a running minigame's) are chosen and their loading is started.
    cZombieRenderer(cScene* scene, cBulkMaterialRemap* bulkMaterial, const uint8_t* forcedSets, bool asynchronous);
    // The same over a choice given whole (the scene's form reads it from the scene).
    cZombieRenderer(const tZombieSetChoice& choice, cBulkMaterialRemap* bulkMaterial, const uint8_t* forcedSets,
                    bool asynchronous, cScene* scene = nullptr);
    static tZombieSetChoice ChoiceOf(cScene* scene);
    ~cZombieRenderer();
    cZombieRenderer(const cZombieRenderer&) = delete;
    cZombieRenderer& operator=(const cZombieRenderer&) = delete;

    // The cut model and the bulk renderer that draws it; false (logged) when the model cannot be had.
    // Cut bodies are then drawn whole, as the others.
    bool LoadCutModel(const char* path);
    const cModel* GetCutModel() const { return mCutModel; }
    // The table of clip records the bodies' cuts are kept in (the zombie manager's).
    void SetClipInfos(cClipInfoManager* clips) { mClipInfos = clips; }
    // The cut model's bone matrices at a world matrix (the world matrix times each node's bind matrix
    // in the model): the pose both the cut search and the patched draw use. The count written.
    int32_t GetCutPose(const MATRIX44& world, MATRIX44* out, int32_t capacity) const;

    // ---- The render passes ----
    // The entry point for one view: nothing for a view that is not active; the main pass for kinds 0
    // and 3, the shadow pass for kind 1.
    void Render(cRenderView& view, tZombieRenderInfo* infos, int32_t count);
    // The view's render list (at most 500 of the records, filtered for the view); the number of entries.
    int32_t BuildRenderList(cRenderView& view, tZombieRenderInfo* infos, int32_t count);
    void RenderMainPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count);
    void RenderShadowPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count);
    // The main pass without its drawing: the list built and sorted, and the detail levels' slices cut.
    // The number of entries in the list.
    int32_t PrepareMainPass(cRenderView& view, tZombieRenderInfo* infos, int32_t count);
    // The frame's shadow casters so far; the render pass clears the count before the cascades.
    void ResetShadowCasters() { mShadowCasters = 0; }
    int32_t GetShadowCasterCount() const { return mShadowCasters; }
    int32_t GetCascadeCount(int32_t cascade) const {
        return cascade >= 0 && cascade < NUM_CASCADES ? mCascadeCounts[cascade] : 0;
    }
    const tZombieRenderListEntry* GetRenderList() const { return mRenderList; }
    int32_t GetRenderListCount() const { return mRenderListCount; }
    // The last main pass's slice of a level.
    int32_t GetLodSliceStart(int32_t lod) const { return lod >= 0 && lod < NUM_LODS ? mSliceStarts[lod] : 0; }
    int32_t GetLodSliceCount(int32_t lod) const { return lod >= 0 && lod < NUM_LODS ? mSliceCounts[lod] : 0; }
    // The screen-size factor of a camera: (1 / tan(f pi / 360)) / aspect, f held to 1..150 degrees.
    static float ScreenSizeFactor(float fieldOfView, float aspect);
    // A level's cap and threshold under the zombie-count multiplier.
    static int32_t EffectiveCap(int32_t lod, float scale);
    static float EffectiveThreshold(int32_t lod, float scale);
    // The player's zombie-count multiplier: the selected value, 1 when it has none.
    static float SelectedZombieCountScale();
    static tZombieRenderDebug& Debug();
    // What the passes read of the scene when the renderer has none (tests): night and an exclusive
    // cinematic.
    void SetSceneState(bool night, bool exclusiveCinematic) {
        mNightWithoutScene = night;
        mExclusiveWithoutScene = exclusiveCinematic;
    }
    // The zombie models drawn so far, how many of them in their own poses, and per level.
    int32_t GetModelDrawCount() const { return mModelDraws; }
    int32_t GetPosedDrawCount() const { return mPosedDraws; }
    int32_t GetLodDrawCount(int32_t lod) const { return lod >= 0 && lod < NUM_LODS ? mLodDraws[lod] : 0; }
    // The number of passes run and of main passes.
    int32_t GetPassCount() const { return mPasses; }
    int32_t GetMainPassCount() const { return mMainPasses; }

    bool FlushZombieSetLoading(bool asynchronous);
    // True once every wanted set is in and loading is complete; the level load asks until it is.
    bool LoadWantedSets(bool asynchronous);
    // False: the read was not started, to be tried later.
    bool LoadZombieSet(int32_t set, bool asynchronous);
    // A read set file (size bytes at image) becomes the set's record; the image's block (the slot's read
    // buffer, else the image) is freed here.
    void OnZombieSetLoaded(tZombieReadSlot* slot, int32_t set, void* image, uint32_t size);
    // A failed asynchronous read: the set is given up, so the level's load goes on without it.
    void OnZombieSetFailed(tZombieReadSlot* slot, int32_t set);
    bool LoadSetImmediately(int32_t set);
    void FinishSetLoading();
    void CompleteLoading();
    int32_t LoadZombifiedSurvivor(const char* survivorModel);
    void ReleaseZombifiedSurvivor(int32_t set);
    void OnCharacterSlotLoaded(int32_t tier, int32_t characterSlot);
    void OnCharacterSlotReady(int32_t tier, int32_t characterSlot);
    bool HasFreeSurvivorSlot() const;

    bool IsSetWanted(int32_t set) const { return set >= 0 && set < NUM_SETS && mWanted[set] != 0; }
    bool IsSetLoading(int32_t set) const { return set >= 0 && set < NUM_SETS && mLoading[set] != 0; }
    const tZombieSetRecord* GetSetRecord(int32_t set) const {
        return set >= 0 && set < NUM_SETS ? mSets[set] : nullptr;
    }
    // A set 0 to 31 with its render data in, or a survivor slot 32 to 35 holding a character.
    bool IsSetLoaded(int32_t set) const;
    const tZombieSurvivorSlot* GetSurvivorSlot(int32_t slot) const {
        return slot >= 0 && slot < NUM_SURVIVOR_SLOTS ? &mSurvivors[slot] : nullptr;
    }
    // ---- Detail-level drawing ----
    static constexpr int32_t INSTANCE_POOL_SIZE = 500;
    static constexpr COORD4 BURNING_COLOUR{0.8f, 1.0f, 1.2f, 1.0f};
    static constexpr COORD4 BLOODY_COLOUR{0.15f, 0.05f, 0.05f, 1.0f};
    static constexpr uint32_t SURVIVOR_DRAW_TAG = 7;
    static constexpr int32_t SURVIVOR_PASS = 5;
    static constexpr float AMBIENT_STRENGTH = 100.0f;
    // The effect group a record draws in: 2 burning (its flag and a fire), 1 bloody (its flag and
    // blood, and no fire), 0 none. The batching order and the grouped draws both read this one answer.
    static int32_t EffectGroup(const tZombieRenderInfo& info);
    // The batching order of a level's slice: whether a goes before b.
    static bool BatchesBefore(const tZombieRenderListEntry& a, const tZombieRenderListEntry& b);
    // Draws one level's slice of the render list through that level's bulk renderer; the number drawn.
    int32_t DrawLod(int32_t lod, const tZombieRenderListEntry* slice, int32_t count, cRenderView& view);
    // A zombie's draw through the skinned decal layers: its model in a target slot hit in the last ten
    // seconds, or the face-decal flag; false when neither (or no projector or drawer is there yet).
    bool DrawWithDecals(const tZombieDecalProjector* projector, float now, cBulkRenderer* bulk, const void* model,
                        const tZombieInstanceRecord& record, const COORD3& position, int32_t lightHandle,
                        bool faceDecal, float fade);
    // The decal projector and layer drawer the main view's zombies go through (none yet in the game).
    void SetDecalLayers(const tZombieDecalProjector* projector, tZombieDecalLayerDrawer drawer, float now) {
        mDecalProjector = projector;
        mDecalDrawer = drawer;
        mDecalNow = now;
    }
    int32_t GetDecalDrawCount() const { return mDecalDraws; }
    // False when the survivor's slot holds no ready character.
    bool DrawSurvivorZombie(const tZombieInstanceRecord& record, cAnimationPoseBuffer* pose, int32_t lightHandle);
    // The last call's batched records, single draws, and its groups' sizes (burning, bloody, plain).
    int32_t GetLastBatched() const { return mLastBatched; }
    int32_t GetLastSingles() const { return mLastSingles; }
    int32_t GetLastGroup(int32_t group) const { return group >= 0 && group < 3 ? mLastGroups[group] : 0; }
    int32_t GetLodBatchDraws(int32_t lod) const { return lod >= 0 && lod < NUM_LODS ? mLodBatchDraws[lod] : 0; }
    const tZombieInstanceRecord* GetInstancePool() const { return mInstances; }
    int32_t GetSurvivorDrawCount() const { return mSurvivorDraws; }

    bool IsLoadingComplete() const { return mLoadingComplete; }
    // A level's renderer (not the drawing half alone): its set records say which sets are in.
    bool HasLoadSets() const { return mHasLoadSets; }
    int32_t GetReadsInFlight() const { return mReadsInFlight; }
    int32_t GetFreeReadSlots() const { return mFreeSlots.Used(); }
    int32_t GetZombieHeap() const { return mZombieHeap; }
    const cBulkRenderer* GetLodRenderer(int32_t lod) const {
        return lod > 0 && lod < NUM_LODS ? mLodRenderers[lod] : nullptr;
    }
    int32_t GetLodCapacity(int32_t lod) const { return lod > 0 && lod < NUM_LODS ? mLodCapacities[lod] : 0; }
    const tZombieLodEntry& GetLodEntry(int32_t lod, int32_t set) const { return mLodEntries[lod & 3][set & 31]; }
    // The remap a level's bulk renderer draws a set with; null without a variation group.
    const cZombieVariationRemap* GetLodRemap(int32_t lod, int32_t set) const {
        return lod > 0 && lod < NUM_LODS && set >= 0 && set < NUM_SETS ? mLodRemaps[lod][set] : nullptr;
    }
    // The variation map the sets draw with (the choice's, else the game object's).
    cShaderConstantVariationMap* VariationMap() const;
    void LogTakenAlternatives(int32_t set, int32_t lod, int32_t taken, const char* textureSet) const;
    int32_t GetSpriteTotal() const { return mSpriteTotal; }
    // The far zombies' sprites, made once the sets are in; null before.
    cZombieSpriteManager* GetSpriteManager() const { return mSpriteManager; }
    // The asset manager's skeleton row the sprite cells pose on, and the room for sprites without a
    // zombie manager.
    static constexpr int32_t SPRITE_SKELETON_ROW = 1;
    static constexpr int32_t DEFAULT_SPRITE_CAPACITY = 650;
    // The largest zombie-count multiplier the profile offers; 1 when none is above 0.
    static float ZombieCountScale();

    // A zombie's world matrix: turned about the up axis by its heading (0 faces +z), scaled, at its
    // position.
    static MATRIX44 WorldMatrix(const COORD3& position, float heading, float scale);

private:
    void ChooseWantedSets(const uint8_t* forcedSets, const tZombieSetChoice& choice);
    void Want(int32_t set);
    bool OpenArchive();
    void CloseArchive();
    void GiveUpSet(int32_t set, const char* why);
    void ReleaseSetRecord(int32_t set);
    void ReleaseLoadSets();
    bool AllWantedHaveRecords() const;
    void CreateSpriteManager();
    // The levels' remaps go after their bulk renderers, which restore the materials through them.
    void ReleaseLodRemaps();
    // The reads finished since the last poll become records (or are given up), on the main thread.
    void TakeFinishedReads();

    cScene* mScene = nullptr;
    cBulkMaterialRemap* mBulkMaterial = nullptr;
    int32_t mPrimaryHeap = 0;
    int32_t mReadHeap = 0;
    tZombieSetRecord* mSets[NUM_SETS] = {};
    uint8_t mWanted[NUM_SETS] = {};
    uint8_t mLoading[NUM_SETS] = {};
    tZombieReadSlot mReadSlots[NUM_READ_SLOTS];
    cQueue<tZombieReadSlot*> mFreeSlots;
    int32_t mReadsInFlight = 0;
    void* mZombieHeapBlock = nullptr;
    int32_t mZombieHeap = 0;
    cBigFile* mArchive = nullptr;
    cBigFileNameIndex* mArchiveIndex = nullptr;
    uint32_t mFreeMark = 0;
    uint32_t mStartMark = 0;
    bool mLoadingComplete = false;
    int32_t mConverting = 0;  // sets being turned into render data, nested or not
    bool mHasLoadSets = false;
    tZombieSurvivorSlot mSurvivors[NUM_SURVIVOR_SLOTS];
    tZombieLodEntry mLodEntries[NUM_LODS][NUM_SETS];
    tBulkModelDescription mBulkModels[NUM_LODS][NUM_SETS];
    cBulkRenderer* mLodRenderers[NUM_LODS] = {};
    cZombieVariationRemap* mLodRemaps[NUM_LODS][NUM_SETS] = {};
    cShaderConstantVariationMap* mVariationMap = nullptr;
    int32_t mLodCapacities[NUM_LODS] = {};
    int32_t mSpriteTotal = 0;
    cZombieSpriteManager* mSpriteManager = nullptr;

    // The passes' state: the render list and its sort's scratch, the slices, the frame's casters.
    float KeyOf(const tZombieRenderInfo& info, const MATRIX44& view, float factor, bool exclusive) const;
    bool IsExclusiveCinematic() const;
    bool IsNight() const;
    void UpdateEyeGlow();
    void SortByKey(tZombieRenderListEntry* entries, int32_t count);
    // Draws a run of the list at a level into the current pass; how many were drawn.
    int32_t DrawSlice(int32_t lod, cRenderView& view, const tZombieRenderListEntry* entries, int32_t count);
    // The skinning rows a record's zombie draws with this frame at a level; null: not drawn.
    const COORD4* RenderPoseOf(int32_t lod, const tZombieRenderInfo& info, int32_t* bones);
    static const COORD4* CopyRows(const COORD4* rows, int32_t count);
    tZombieNearFade NearFadeOf(const cRenderView& view) const;
    // The rows one level's draw built for a pose several zombies share (the pre-posed idles), so that
    // each shared pose is skinned once a draw.
    struct tSharedPoseRows {
        const cAnimationPoseBuffer* mPose = nullptr;
        int32_t mSet = -1;
        const COORD4* mRows = nullptr;
        int32_t mCount = 0;
    };
    static constexpr int32_t SHARED_POSE_ROWS = 16;
    tSharedPoseRows mSharedPoseRows[SHARED_POSE_ROWS];
    int32_t mNumSharedPoseRows = 0;
    tZombieInstanceRecord mInstances[INSTANCE_POOL_SIZE];
    tBulkSkinnedInstance mSkinned[INSTANCE_POOL_SIZE];
    int32_t mLastBatched = 0;
    int32_t mLastSingles = 0;
    int32_t mLastGroups[3] = {};
    int32_t mLodBatchDraws[NUM_LODS] = {};
    int32_t mLodBatched[NUM_LODS] = {};
    int32_t mLoggedBatched[NUM_LODS] = {-1, -1, -1, -1};
    bool mAimingWithoutScene = false;
    int32_t mAimKindWithoutScene = 0;
    bool mWideWithoutScene = false;
    int32_t mSurvivorDraws = 0;
    const tZombieDecalProjector* mDecalProjector = nullptr;
    tZombieDecalLayerDrawer mDecalDrawer = nullptr;
    float mDecalNow = 0.0f;
    int32_t mDecalDraws = 0;
    tZombieRenderListEntry mRenderList[RENDER_LIST_SIZE];
    tZombieRenderListEntry mSortScratch[RENDER_LIST_SIZE];
    int32_t mRenderListCount = 0;
    int32_t mSliceStarts[NUM_LODS] = {};
    int32_t mSliceCounts[NUM_LODS] = {};
    int32_t mShadowCasters = 0;
    int32_t mCascadeCounts[NUM_CASCADES] = {};
    cRenderView* mMainView = nullptr;
    bool mNightWithoutScene = false;
    bool mExclusiveWithoutScene = false;
    int32_t mPasses = 0;
    int32_t mMainPasses = 0;
    int32_t mLodDraws[NUM_LODS] = {};
    int32_t mLoggedLods[NUM_LODS] = {};
    int32_t mModelDraws = 0;
    int32_t mPosedDraws = 0;
    bool mLoggedPosed = false;
    // A cut body's draw: its clip record carried into the world for the frame (the body code keeps
    // its planes in the bones' space) and drawn patched.
    bool DrawCut(const tZombieRenderInfo& info);
    int32_t FindCutCopy(int32_t source);

    cModel* mCutModel = nullptr;
    int32_t mCutModelHandle = -1;
    cBulkRenderer* mCutRenderer = nullptr;
    cClipInfoManager* mClipInfos = nullptr;
    cClipInfoManager* mCutCopies = nullptr;
    int32_t mCopySources[MAX_CUT_BODIES];
    int32_t mCopyHandles[MAX_CUT_BODIES];
    uint32_t mCopyFrames[MAX_CUT_BODIES] = {};
    int32_t mPatchedDraws = 0;
    bool mLoggedPatched = false;
    int32_t mLoggedCount = 0;
};
