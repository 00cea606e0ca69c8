// The asset manager: its tables, the start-up load of the global assets, the skeleton rows, the
// animation heaps and banks, the unified and per-level assets, and the players' custom rows.
#include "source/common/assets/assetmanager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "library/audiolib/common/audiostore.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/scene.h"
#include "source/common/render/charactermanager.h"

namespace {

// The background loads that may wait at once; the asset manager makes the load manager with them.
constexpr int32_t ASYNC_LOAD_REQUEST_COUNT = 64;
// True when Create made the load manager, so Destroy ends just what this class began and leaves a
// load manager that somebody else made.
bool gOwnsAsyncLoadManager = false;

// The memory system's stack of the current heap: what loads allocate from when not told otherwise.
constexpr int32_t CURRENT_HEAP_KIND = 6;
// The read priority of a skeleton row's parts.
constexpr int32_t SKELETON_LOAD_PRIORITY = 3;

// A row's index in this list is its number across the asset manager, so the order must stay. A
// name ending in * is split into the parts of SKELETON_PART_FILES: "zombie*" gives
// data/skeleton/zombieroot.big and its siblings, while "prop" is the one file
// data/skeleton/prop.big.
constexpr const char* SKELETON_ROW_NAMES[cAssetManager::NUM_SKELETON_ROWS] = {
    "player*",    "zombie*",   "female*",    "prop",          "camera",    "stage",
    "large*",     "child*",    "longcloak*", "tiger*",        "cinechild", "cineplayer",
    "cinefemale", "cinelarge", "cinezombie", "cinelongcloak", "cinetiger",
};
// What the star of a split row stands for, by part.
constexpr const char* SKELETON_PART_FILES[cAssetManager::NUM_SKELETON_PARTS] = {
    "fullbody.big", "root.big", "upperbdy.big", "hand.big", "face.big",
};

// The table's order has to match the ANIM_HEAP_ constants, because the constructor stores heap i
// of this table in mAnimHeaps[i] and the bank loaders pick by constant. The five blocks add up to
// 14096384 bytes, taken when the manager is made.
struct tAnimHeapSpec {
    const char* mName;
    uint32_t mSize;
};
// In the order of registration.
constexpr tAnimHeapSpec ANIM_HEAP_SPECS[cAssetManager::NUM_ANIM_HEAPS] = {
    {"Default Anim heap", 10727424},
    {"Boss Anim heap", 983040},
    {"Specialized Bulk Actor Anim heap", 1085440},
    {"DLC Anim heap", 606208},
    {"Specialized Survivor Anim heap", 694272},
};

constexpr const char* ENEMY_BANKS[] = {"data/anim/looters.big", "data/anim/mercs.big", "data/anim/gaszombies.big"};

// Skeleton rows whose decompression buffers are reserved at start-up: shared model entry and count.
struct tSkeletonReservation {
    // An index into mSharedModels, not a skeleton row; the model must be loaded before the pool
    // can be sized.
    int32_t mModel;
    int32_t mCount;
};
constexpr tSkeletonReservation SKELETON_RESERVATIONS[] = {{9, 350}, {4, 70}, {5, 70}, {6, 20},
                                                          {7, 70},  {8, 70}, {19, 10}};
struct tSizeReservation {
    uint32_t mSize;
    int32_t mCount;
};
constexpr tSizeReservation SIZE_RESERVATIONS[] = {{384, 40},  {512, 40},  {1024, 40}, {1400, 30},
                                                  {2048, 25}, {4608, 15}, {8192, 5}};

// The shared models and textures of the back end's entry, in loading order. A model row names a
// model entry; a texture row a resource entry, with its render flags.
struct tSharedLoad {
    // Picks the table the index belongs to: true for mSharedResources, false for mSharedModels.
    // The same number can thus appear in both kinds of row, as 2 does for missingprop, without a
    // clash.
    bool mTexture;
    int32_t mIndex;
    const char* mPath;
    uint32_t mFlags;
};
constexpr uint32_t EXPLODABLE_FLAGS = 0x40000000u;
constexpr uint32_t EXPLODABLE_FEMALE_FLAGS = 0x40000001u;
constexpr tSharedLoad BACK_END_SHARED_LOADS[] = {
    {false, 2, "data/models/special/missingprop.big", 0},
    {true, 2, "data/models/special/missingprop.tex", 0},
    {true, 4, "data/models/special/weapon_common.tex", EXPLODABLE_FLAGS},
    {false, 122, "data/models/interactables/dollarstack.big", 0},
    {true, 29, "data/models/interactables/dollarstack.tex", 3},
    {false, 115, "data/models/special/guide_arrow.big", 0},
    {true, 20, "data/models/special/guide_arrow.tex", 0},
    {false, 120, "data/models/special/pike_indicator.big", 0},
    {false, 121, "data/models/special/pike_indicator2.big", 0},
    {true, 28, "data/models/special/pike_indicator.tex", 0},
};
// A separate list because EnterBackEnd calls the front-end hook between the two. Whatever is added
// needs an index no other list uses, since filling an entry releases what it held.
constexpr tSharedLoad EXPLODING_ZOMBIE_LOADS[] = {
    {false, 116, "data/models/weapons/zombie_explodable_head.big", 0},
    {true, 22, "data/models/weapons/zombie_explodable_head.tex", EXPLODABLE_FLAGS},
    {false, 117, "data/models/weapons/zombie_explodable_arm_right.big", 0},
    {true, 23, "data/models/weapons/zombie_explodable_arm_right.tex", EXPLODABLE_FLAGS},
    {false, 118, "data/models/weapons/zombie_explodable_leg_right.big", 0},
    {true, 24, "data/models/weapons/zombie_explodable_leg_right.tex", EXPLODABLE_FLAGS},
    {false, 119, "data/models/weapons/zombie_explodable_upper_body.big", 0},
    {true, 26, "data/models/weapons/zombie_explodable_upper_body.tex", EXPLODABLE_FLAGS},
    {true, 25, "data/models/weapons/zombie_explodable_leg_right_f.tex", EXPLODABLE_FEMALE_FLAGS},
    {true, 27, "data/models/weapons/zombie_explodable_upper_body_f.tex", EXPLODABLE_FEMALE_FLAGS},
};

// The sprite crowd's entries of "data/models/crowd/spritecrowd.big".
constexpr tSharedLoad CROWD_LOADS[] = {
    {false, 98, "scrdfem1.big", 0},  {true, 15, "scrdfem1.tex", 0},   {false, 99, "scrdmal1.big", 0},
    {true, 16, "scrdmal1.tex", 0},   {false, 100, "scrdmal2.big", 0}, {true, 17, "scrdmal2.tex", 0},
    {false, 101, "scrdmal3.big", 0}, {true, 18, "scrdmal3.tex", 0},   {false, 103, "crwdskel.big", 0},
    {false, 104, "crwdanm1.big", 0}, {false, 105, "crwdanm2.big", 0}, {false, 106, "crwdanm3.big", 0},
    {false, 107, "crwdanm4.big", 0}, {false, 108, "crwdanm5.big", 0}, {false, 109, "crwdanm6.big", 0},
    {false, 110, "crwdanm7.big", 0}, {false, 111, "crwdanm8.big", 0}, {false, 112, "crwdanm9.big", 0},
    {false, 113, "crwdanma.big", 0}, {false, 114, "crwdanmb.big", 0}, {false, 102, "seat.big", 0},
    {true, 19, "seat.tex", 0},
};
// Indexes here, in NOOSE_LOADS and in CROWD_LOADS must also stand in LEVEL_MODEL_ENTRIES or
// LEVEL_RESOURCE_ENTRIES. An index missing there would stay loaded after ReleaseLevelAssets.
constexpr tSharedLoad ROPE_LOADS[] = {
    {false, 89, "data/models/interactables/ropelink.big", 0},
    {true, 6, "data/models/interactables/ropelink.tex", 0},
};
constexpr tSharedLoad NOOSE_LOADS[] = {
    {false, 90, "data/models/interactables/noose_link.big", 0},
    {true, 7, "data/models/interactables/noose_link.tex", 0},
    {false, 91, "data/models/interactables/noose.big", 0},
    {true, 8, "data/models/interactables/noose.tex", 0},
};
// What a level's release gives back.
constexpr int32_t LEVEL_MODEL_ENTRIES[] = {1,   89,  90,  91,  98,  99,  100, 101, 102, 103, 104,
                                           105, 106, 107, 108, 109, 110, 111, 112, 113, 114};
// Resources 6 to 8 are the rope and noose, 15 to 19 the crowd and 1 the sky. One list serves every
// level, as ReleaseTableEntry passes over entries that a level did not load.
constexpr int32_t LEVEL_RESOURCE_ENTRIES[] = {1, 6, 7, 8, 15, 16, 17, 18, 19};

constexpr int32_t SKYBOX_MODEL = 1;
constexpr int32_t SKYBOX_RESOURCE = 1;
// This and the three numbers after it are entries of the model table that hold textures, filled
// through SetSharedModelTexture; GetSharedModel returns null for them.
constexpr int32_t GREY_SQUARE_MODEL = 123;
constexpr int32_t EYE_REFLECTION_MODEL = 124;
constexpr int32_t MEAT_MODEL = 126;
constexpr int32_t ICON_MODEL = 127;
constexpr int32_t EFFECTS_RESOURCE = 5;
constexpr int32_t COLOUR_CUBES_RESOURCE = 21;
constexpr int32_t CORVANE_UNIFIED_KEY = 1;
constexpr const char* TEXTURE_EXTENSION = ".qzt";

// Bones whose aiming the built-in settings give: bones 9 and 10 turn about -y within +-135 degrees.
constexpr float BONE_LIMIT = 2.3561945f;
constexpr int32_t MODE_ONE_BONES[] = {11, 12, 43, 44, 93};

bool EndsWith(const char* text, const char* suffix) {
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

int32_t TotalSkeletonPoolCount() {
    // The scene renderer's dynamic skeletons: 3, 4 for video capture, 10 for character previews; two
    // pools each except in preview mode.
    int32_t count = 3;
    if (gConfig.enable_no_zombie_video_capture_mode) count = 4;
    // Preview mode is tested last and so overrides video capture. Normal play gives 3 * 2 = 6
    // pools, video capture 4 * 2 = 8, previews 10 with no doubling.
    if (gConfig.CharacterPreviewMode) count = 10;
    return gConfig.CharacterPreviewMode ? count : count * 2;
}

// Registers a heap over a fresh block of the primary heap; 0 (and no block) when it cannot be had.
int32_t MakeHeap(eMemAnalysisPool pool, uint32_t size, const char* name, void** block) {
    *block = new (pool, 0, MEM_PERM, 16) uint8_t[size];
    if (*block == nullptr) {
        dbPrintf("The heap \"%s\" of %u bytes cannot be made\n", name, size);
        return 0;
    }
    // Zero or less counts as failure, and then the block is given back, so a caller has either a
    // heap with its block or neither.
    const int32_t heap = cMemSystem::RegisterHeap(*block, size, name, 0);
    if (heap <= 0) {
        delete[] static_cast<uint8_t*>(*block);
        *block = nullptr;
        return 0;
    }
    return heap;
}

// The registration ends before the memory under it goes. Both values are cleared, so calling it on
// a heap that was not made, or calling it twice, changes nothing.
void FreeHeap(int32_t* heap, void** block) {
    if (*heap > 0) cMemSystem::UnregisterHeap(*heap);
    delete[] static_cast<uint8_t*>(*block);
    *heap = 0;
    *block = nullptr;
}

// One block of the guide-arrow file: 16 comma-separated floats.
bool ParseGuideArrowBlock(const char* begin, const char* end, float* out) {
    char text[512];
    const size_t length = static_cast<size_t>(end - begin);
    // One byte is kept for the terminator, so a block may have at most 511 characters; a longer
    // one is refused, not cut, since a cut number would still parse.
    if (length >= sizeof(text)) return false;
    std::memcpy(text, begin, length);
    text[length] = '\0';
    const char* cursor = text;
    for (int32_t i = 0; i < cAssetManager::GUIDE_ARROW_BLOCK_FLOATS; ++i) {
        char* next = nullptr;
        out[i] = std::strtof(cursor, &next);
        // strtof leaves next at its start when it finds no number, which catches an empty field
        // such as the one in "1,,0".
        if (next == cursor) return false;
        cursor = next;
        if (i + 1 < cAssetManager::GUIDE_ARROW_BLOCK_FLOATS) {
            if (*cursor != ',') return false;
            ++cursor;
        }
    }
    // After the sixteenth number the text has to end, so a seventeenth value or a trailing comma
    // makes the block invalid.
    return *cursor == '\0';
}

}  // namespace

// ---- Creation ----

cAssetManager* cAssetManager::Create() {
    if (mInstance != nullptr) {
        dbAssert(mInstance == nullptr && "the asset manager exists already");
        return mInstance;
    }
    mInstance = new (MAP_RENDER, 0, MEM_PERM) cAssetManager;
    // The render library's background loads live as long as the asset manager.
    if (mInstance != nullptr && GetAsyncLoadManager().GetRequestCount() == 0)
        gOwnsAsyncLoadManager = CreateAsyncLoadManager(ASYNC_LOAD_REQUEST_COUNT) != nullptr;
    return mInstance;
}

// Undoes Create in reverse: the load manager goes before the instance, because queued skeleton
// loads were handed addresses inside its mSharedModels. The ownership flag is cleared so a second
// call does not destroy a load manager twice.
void cAssetManager::Destroy() {
    // The zone loader's threads read the load manager on every pass: they end before it goes.
    if (cZoneAsyncLoader* loader = cZoneAsyncLoader::Instance()) {
        loader->Shutdown();
        loader->StopThreads();
    }
    if (mInstance != nullptr && gOwnsAsyncLoadManager) DestroyAsyncLoadManager();
    gOwnsAsyncLoadManager = false;
    delete mInstance;
    mInstance = nullptr;
}

// The slot manager comes first because the character manager is built on it, and it also serves as
// the test for having been here: once it exists, a later call changes nothing, whatever withHeaps
// says.
void cAssetManager::CreateCharacterManagers(bool withHeaps) {
    if (sCharacterSlotManager != nullptr) return;
    sCharacterSlotManager = new (MAP_RENDER, 0, MEM_PERM) cCharacterSlotManager(withHeaps);
    if (sCharacterSlotManager != nullptr)
        sCharacterManager = new (MAP_RENDER, 0, MEM_PERM) cCharacterManager(sCharacterSlotManager);
}

void cAssetManager::DestroyCharacterManagers() {
    if (sCharacterSlotManager == nullptr && sCharacterManager == nullptr) return;
    // The slots' instances and heaps may still be read by frames the draw thread has not finished.
    if (RenderObjectExists()) cDrawRender::WaitForAllDrawsFinished();
    delete sCharacterManager;
    sCharacterManager = nullptr;
    delete sCharacterSlotManager;
    sCharacterSlotManager = nullptr;
}

cAssetManager::cAssetManager() {
    ResetItemModelSlots();
    // The factories others may already have made (tests do) are used, not made twice.
    mGameObjectFactory = cGameObjectFactory::Instance();
    // Ownership is recorded for what is made here, and the destructor destroys just that. The item
    // manager below follows the same rule.
    if (mGameObjectFactory == nullptr) {
        mGameObjectFactory = cGameObjectFactory::CreateInstance();
        mOwnsGameObjectFactory = true;
    }
    mItemManager = cItemManager::Instance();
    if (mItemManager == nullptr) {
        mItemManager = cItemManager::CreateInstance();
        mOwnsItemManager = true;
    }
    for (int32_t i = 0; i < NUM_SHARED_MODELS; ++i) {
        mSharedModels[i] = -1;
        mSharedModelKinds[i] = eRenderResourceKind::None;
    }
    for (int32_t i = 0; i < NUM_SHARED_RESOURCES; ++i) {
        mSharedResources[i] = -1;
        mSharedResourceKinds[i] = eRenderResourceKind::None;
    }
    for (int32_t i = 0; i < NUM_ANIM_HEAPS; ++i)
        mAnimHeaps[i] =
            MakeHeap(MAP_ANIMATION_DATA, ANIM_HEAP_SPECS[i].mSize, ANIM_HEAP_SPECS[i].mName, &mAnimHeapBlocks[i]);
    for (int32_t heap : {ANIM_HEAP_DEFAULT, ANIM_HEAP_BOSS, ANIM_HEAP_DLC}) {
        if (mAnimHeaps[heap] > 0) cMemoryNanny::SetHeapUnchecked(mAnimHeaps[heap], true);
    }
    // Limits for the bank groups with the heap behind them. The first two figures multiplied have
    // to fit the heap: 27648 * 23 = 635904 in the survivor heap of 694272, and 1080320 * 1 in the
    // bulk actor heap of 1085440.
    tAnimBankBudgets budgets;
    budgets.mBoss = {972800, 1, mAnimHeaps[ANIM_HEAP_BOSS]};
    // One large bank or many small ones: 117760 * 28 = 3297280, the same figure that the single
    // bank starts from before 1331200 is added. The choice must agree with LoadGlobalAssets, which
    // loads allweapons.big under the same setting.
    budgets.mWeapon =
        gConfig.load_all_weapon_anims ? tAnimBankBudget{3297280 + 1331200, 1, 0} : tAnimBankBudget{117760, 28, 0};
    budgets.mBulkActor = {1080320, 1, mAnimHeaps[ANIM_HEAP_BULK_ACTOR]};
    budgets.mSurvivor = {27648, 23, mAnimHeaps[ANIM_HEAP_SURVIVOR]};
    budgets.mShared = {327680, 0, 0};
    Init(budgets);
}

// The order follows who uses what: characters first, then banks, shared models and archives, then
// the heaps they were allocated from, and last the factories.
cAssetManager::~cAssetManager() {
    DestroyCharacterManagers();
    // The cache is a member, so the global pointer to it has to go; the test leaves a cache set by
    // others in place.
    if (GetLevelFileCache() == &mPersistentFileCache) SetLevelFileCache(nullptr);
    // Banks live in the animation and level heaps, so they go before the heaps do.
    UnloadAll();
    // UnloadAll has emptied the bank slots already. Clearing the rows here keeps
    // ReleaseLevelAssets from unloading those slot numbers once more.
    for (tCustomRow& row : mCustomRows) row = tCustomRow();
    ReleaseLevelAssets();
    for (int32_t slot = 0; slot < NUM_UNIFIED_SLOTS; ++slot) {
        if (mUnifiedSlots[slot].mKey >= 0) ReleaseUnifiedAssets(mUnifiedSlots[slot].mKey);
    }
    for (int32_t row = 0; row < NUM_SKELETON_ROWS; ++row) {
        if (mSkeletonRows[row].mRefCount > 0) {
            // Setting the count to 1 makes the one call below free the row, however many users had
            // not released it.
            mSkeletonRows[row].mRefCount = 1;
            ReleaseSkeletonRow(row);
        }
    }
    for (int32_t i = 0; i < NUM_SHARED_MODELS; ++i) ReleaseTableEntry(mSharedModels, mSharedModelKinds, i);
    for (int32_t i = 0; i < NUM_SHARED_RESOURCES; ++i) ReleaseTableEntry(mSharedResources, mSharedResourceKinds, i);
    cSubmitRender& render = cSubmitRender::Instance();
    if (render.GetStreamedAssetsArchive() == &mStreamedAssets) render.SetStreamedAssetsArchive(nullptr);
    if (GetAudioStreamedAssetsArchive() == &mStreamedAssets) SetAudioStreamedAssetsArchive(nullptr, -1);
    if (mParticleModel >= 0 && render.GetParticleModel() == mParticleModel) {
        render.ReleaseModel(mParticleModel);
        render.SetParticleSystemArchive(-1, -1);
    }
    for (int32_t i = 0; i < mNumSkeletonPools; ++i) FreeHeap(&mSkeletonPools[i], &mSkeletonPoolBlocks[i]);
    mNumSkeletonPools = 0;
    for (int32_t i = 0; i < NUM_ANIM_HEAPS; ++i) FreeHeap(&mAnimHeaps[i], &mAnimHeapBlocks[i]);
    // The items came from the factory, so they go back to it first.
    if (mOwnsItemManager) cItemManager::DestroyInstance();
    if (mOwnsGameObjectFactory) cGameObjectFactory::DestroyInstance();
    if (mInstance == this) mInstance = nullptr;
}

// ---- The global assets ----

void cAssetManager::LoadGlobalAssets() {
    // The order matters: archives open before anything reads from them, skeletons load before the
    // buffers sized from them, and the pools for dynamic skeletons come in with EnterBackEnd near
    // the end.
    const float startSeconds = GetSecondsSinceStart();
    cSubmitRender& render = cSubmitRender::Instance();

    // The world and layout managers read the level files it holds before the data files'.
    mPersistentFileCache.Open(cPersistentFileCache::PATH);
    SetLevelFileCache(&mPersistentFileCache);

    // Headers only: the entries are read when something asks for them.
    // The audio store reads the entries it finds there by name, through the archive's own index; the
    // header is all that stays open, so its entries are read by path (no open handle).
    if (mStreamedAssets.LoadHeader("data/streamedassets.big", MAP_MISC, 0, MEM_PERM)) {
        render.SetStreamedAssetsArchive(&mStreamedAssets);
        SetAudioStreamedAssetsArchive(&mStreamedAssets, -1);
    }
    mCineProps.LoadHeader("data/cine_props.big", MAP_MISC, 0, MEM_PERM);
    mNpcModels.LoadHeader("data/models/npcs.big", MAP_MISC, 0, MEM_PERM);

    if (mItemManager != nullptr && !mItemManager->IsLoaded()) mItemManager->LoadItems();

    // Rows 0 and 2, player and female, come with a face part; the zombie row 1 is split too but
    // loads without one.
    LoadBodyPartBanks(0, true);
    LoadBodyPartBanks(2, true);
    for (int32_t row : {1, 4, 3, 5}) LoadBodyPartBanks(row, false);
    // LoadBodyPartBanks builds the bone table itself for pooled rows only, so the fixed rows that
    // need one get it here. Rows 3, 4 and 5 are single files and are given none.
    for (int32_t row : {0, 2, 1}) BuildBoneTable(row, cMemSystem::GetResourceHeap(CURRENT_HEAP_KIND));

    cAnimDecompressionBufferManager& buffers = GetAnimDecompressionBufferManager();
    // A skeleton's buffers are sized from its channel description; a model without one plays nothing.
    for (const tSkeletonReservation& reservation : SKELETON_RESERVATIONS) {
        tAnimChannelInfo description;
        if (GetModelAnimChannelInfo(GetSharedModel(reservation.mModel), &description))
            buffers.CreateReservedPool(description, reservation.mCount);
    }
    for (const tSizeReservation& reservation : SIZE_RESERVATIONS)
        buffers.CreateSizePool(reservation.mCount, reservation.mSize);

    const int32_t defaultHeap = mAnimHeaps[ANIM_HEAP_DEFAULT];
    LoadGroupBank("data/anim/default.big", BANK_GROUP_DEFAULT, defaultHeap);
    LoadGroupBank("data/anim/cinematic_permanent.big", BANK_GROUP_CINEMATIC, defaultHeap);
    LoadGroupBank("data/anim/zombies.big", BANK_GROUP_ZOMBIES, defaultHeap);
    if (gConfig.load_all_weapon_anims) LoadGroupBank("data/anim/weapon/allweapons.big", BANK_GROUP_WEAPON, defaultHeap);

    render.ReleaseModel(mParticleModel);
    mParticleModel = render.LoadModelByName("data/models/effects.big", 0);
    SetSharedTexture(EFFECTS_RESOURCE, "data/models/effects.tex", nullptr, 0);
    render.SetParticleSystemArchive(mParticleModel, mSharedResources[EFFECTS_RESOURCE]);
    SetSharedModelTexture(GREY_SQUARE_MODEL, "data/system/greysqr.qzt", nullptr, 0);
    LoadNeutralExposureTexture();
    SetSharedTexture(COLOUR_CUBES_RESOURCE, "data/misc/textures/commoncolourcubes.tex", nullptr, 0);
    const char* iconPath = "data/frontend/icons/w_2by4.qzt";
    // A loose icon file wins; with none, or one of length 0, the icon is taken from the streamed
    // archive by its bare name.
    if (cFileSystem::GetFileLength(iconPath, false) != 0)
        SetSharedModelTexture(ICON_MODEL, iconPath, nullptr, 0);
    else
        SetSharedModelTexture(ICON_MODEL, "w_2by4.qzt", &mStreamedAssets, 0);

    EnterBackEnd();

    if (mHooks.mPrepareSpecialProps != nullptr) mHooks.mPrepareSpecialProps(mHooks.mContext);
    ReadGuideArrowSettings();
    mGlobalAssetsLoaded = true;
    dbPrintf("--------------- End of LoadGlobalAssets in %f seconds ------------------\n",
             static_cast<double>(GetSecondsSinceStart() - startSeconds));
}

// Can run again: the skeleton pools are made once, and filling a shared entry first releases what
// it held. The hooks are optional and are called with mContext; the character and clothing hooks
// come before the pools, and the front-end one between the two lists of models.
void cAssetManager::EnterBackEnd() {
    ++mBackEndEntries;
    if (mHooks.mCreateCharacterManager != nullptr) mHooks.mCreateCharacterManager(mHooks.mContext);
    if (mHooks.mCreateClothingManager != nullptr) mHooks.mCreateClothingManager(mHooks.mContext);
    CreateDynamicSkeletonPools();
    if (SetSharedModelTexture(EYE_REFLECTION_MODEL, "data/models/environmentmaps/eyeref.qzt", nullptr, 0))
        cSubmitRender::Instance().SetEyeReflectionMap(mSharedModels[EYE_REFLECTION_MODEL]);
    SetSharedModelTexture(MEAT_MODEL, "data/misc/meat.qzt", nullptr, 0);

    dbPrintf("----Entering Back End----\n");
    const int32_t upSeconds = static_cast<int32_t>(GetSecondsSinceStart());
    char upTime[64];
    // 3725 seconds print as 1:02:05, followed by the number of back-end entries in brackets.
    std::snprintf(upTime, sizeof(upTime), "%d:%02d:%02d  (%d)", upSeconds / 3600, (upSeconds / 60) % 60, upSeconds % 60,
                  mBackEndEntries);
    dbPrintf("Up Time: %s\n", upTime);
    dbPrintf("Game Mode: %d\n", mHooks.mGetGameMode != nullptr ? mHooks.mGetGameMode(mHooks.mContext) : 0);

    auto load = [this](const tSharedLoad& entry) {
        if (entry.mTexture)
            SetSharedTexture(entry.mIndex, entry.mPath, nullptr, entry.mFlags);
        else
            SetSharedModel(entry.mIndex, entry.mPath, nullptr, entry.mFlags);
    };
    for (const tSharedLoad& entry : BACK_END_SHARED_LOADS) load(entry);
    if (mHooks.mNotifyFrontEndSynchroniser != nullptr) mHooks.mNotifyFrontEndSynchroniser(mHooks.mContext);
    for (const tSharedLoad& entry : EXPLODING_ZOMBIE_LOADS) load(entry);
}

// Fills mGuideArrow with a usable default first, then replaces the three blocks together or not at
// all, so a missing or broken file cannot leave a mixture of old and new values.
void cAssetManager::ReadGuideArrowSettings() {
    // Three blocks of the identity, until the render side says what its arrow needs by default.
    for (float(&block)[GUIDE_ARROW_BLOCK_FLOATS] : mGuideArrow) {
        // In a 4 by 4 matrix the diagonal lies at 0, 5, 10 and 15, the indexes divisible by 5.
        for (int32_t i = 0; i < GUIDE_ARROW_BLOCK_FLOATS; ++i) block[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    if (!cDataFileManager::HasInstance()) return;
    const char* path = "data/datafile/shader_settings/guidearrow.csv";
    char* text = cDataFileManager::Instance()->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
    if (text == nullptr) return;
    float blocks[NUM_GUIDE_ARROW_BLOCKS][GUIDE_ARROW_BLOCK_FLOATS] = {};
    const char* cursor = text;
    int32_t found = 0;
    bool valid = true;
    while (valid && found < NUM_GUIDE_ARROW_BLOCKS) {
        cursor = SkipWhitespace(cursor);
        // A file with fewer blocks ends the loop here, and the count below then rejects it. Blocks
        // are split at blanks, so a block may not have a space after its commas. Text after the
        // third block is not read.
        if (*cursor == '\0') break;
        const char* end = SkipToBlank(cursor);
        valid = ParseGuideArrowBlock(cursor, end, blocks[found]);
        ++found;
        cursor = end;
    }
    if (valid && found == NUM_GUIDE_ARROW_BLOCKS)
        std::memcpy(mGuideArrow, blocks, sizeof(mGuideArrow));
    else
        dbPrintf("\"%s\" does not hold three blocks of 16 floats; the built-in values stay\n", path);
    delete[] text;
}

const float* cAssetManager::GetGuideArrowBlock(int32_t block) const {
    return block >= 0 && block < NUM_GUIDE_ARROW_BLOCKS ? mGuideArrow[block] : nullptr;
}

// ---- Skeleton rows ----

const char* cAssetManager::GetSkeletonRowName(int32_t row) {
    return row >= 0 && row < NUM_SKELETON_ROWS ? SKELETON_ROW_NAMES[row] : "";
}

const cAssetManager::tSkeletonRow* cAssetManager::GetSkeletonRow(int32_t row) const {
    return row >= 0 && row < NUM_SKELETON_ROWS ? &mSkeletonRows[row] : nullptr;
}

int32_t cAssetManager::GetDynamicSkeletonHeap(int32_t pool) const {
    return pool >= 0 && pool < mNumSkeletonPools ? mSkeletonPools[pool] : 0;
}

// A pool is in use when a referenced row names it; nothing is marked here. The caller has to store
// the number in the row before another search, or the same pool would be given out twice.
int32_t cAssetManager::TakeFreeSkeletonPool() const {
    for (int32_t pool = 0; pool < mNumSkeletonPools; ++pool) {
        bool used = false;
        for (const tSkeletonRow& row : mSkeletonRows) used = used || (row.mRefCount > 0 && row.mPool == pool);
        if (!used) return pool;
    }
    return -1;
}

// Shared models hold the skeletons as one run of NUM_SKELETON_PARTS entries per row, so a part's
// entry is the first one plus the row's offset plus the part. The loading, reading and releasing
// of parts must all use this same sum.
bool cAssetManager::LoadSkeletonPart(int32_t row, int32_t part, const char* path) {
    return SetSharedModel(FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + part, path, nullptr, 0);
}

// Loads a row while the caller waits, or adds a reference when it is in already. A true result has
// to be matched by one ReleaseSkeletonRow. withFace counts for the first load alone: a later
// request with a face does not add one.
bool cAssetManager::LoadBodyPartBanks(int32_t row, bool withFace) {
    if (row < 0 || row >= NUM_SKELETON_ROWS) return false;
    tSkeletonRow& record = mSkeletonRows[row];
    if (record.mRefCount > 0) {
        ++record.mRefCount;
        return true;
    }
    const char* name = SKELETON_ROW_NAMES[row];
    int32_t pool = -1;
    // Rows past the fixed ones live in a dynamic pool, one row to a pool. Pools are made in
    // EnterBackEnd, so with none made yet such a row cannot load and keeps a count of 0.
    if (row > LAST_FIXED_SKELETON_ROW) {
        pool = TakeFreeSkeletonPool();
        if (pool < 0) {
            dbPrintf("No free dynamic skeleton pool for the skeleton \"%s\"; it is not loaded\n", name);
            return false;
        }
        // The loads below allocate from the current heap, so the row's pool is put on top; any
        // path from here on has to reach the pop at the end.
        cMemSystem::PushResourceHeap(CURRENT_HEAP_KIND, mSkeletonPools[pool], MEM_PERM);
    }
    record.mRefCount = 1;
    record.mPool = pool;
    const bool split = EndsWith(name, "*");
    char path[PATH_LENGTH];
    // A part that is not there leaves its rig without a model; the log says which and how the row came.
    const int32_t nameLength = static_cast<int>(std::strlen(name)) - (split ? 1 : 0);
    // An unsplit name has one file. A split one has its parts in table order with the face last,
    // so leaving out the face is a matter of stopping one earlier.
    const int32_t parts = !split ? 1 : withFace ? NUM_SKELETON_PARTS : NUM_SKELETON_PARTS - 1;
    int32_t loaded = 0;
    for (int32_t part = 0; part < parts; ++part) {
        if (split)
            std::snprintf(path, sizeof(path), "data/skeleton/%.*s%s", nameLength, name, SKELETON_PART_FILES[part]);
        else
            std::snprintf(path, sizeof(path), "data/skeleton/%s.big", name);
        if (LoadSkeletonPart(row, part, path))
            ++loaded;
        else
            dbPrintf("[LOAD] Skeleton part \"%s\" could not be loaded\n", path);
    }
    const cModel* body = GetSharedModel(FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + PART_FULL_BODY);
    if (loaded > 0)
        dbPrintf("[LOAD] Skeleton \"%.*s\": %d of %d parts, %d bones\n", nameLength, name, loaded, parts,
                 body != nullptr ? body->GetNumNodes() : 0);
    if (pool >= 0) {
        if (split) BuildBoneTable(row, mSkeletonPools[pool]);
        cMemSystem::PopResourceHeap(CURRENT_HEAP_KIND);
    }
    // True even when parts were missing: the row holds its reference and pool, and lookups of a
    // missing part give null.
    return true;
}

// Queues a row's files and returns false while there is something to wait for. True means that
// this call queued nothing: the row was referenced already, does not exist or found no pool. The
// bone table is not built here; BuildSkeletonRowData does that once the parts are in.
bool cAssetManager::LoadBodyPartBanksAsync(int32_t row, bool withFace, cAsyncLoadCompletion* completion) {
    if (row < 0 || row >= NUM_SKELETON_ROWS) {
        dbPrintf("[LOAD] Skeleton row %d is outside the table; nothing is loaded\n", row);
        return true;
    }
    tSkeletonRow& record = mSkeletonRows[row];
    // Counted before the pool search, which ignores this row because a released row's mPool is -1.
    // If no pool is free the count goes back to 0.
    if (++record.mRefCount > 1) return true;
    const char* name = SKELETON_ROW_NAMES[row];
    int32_t pool = -1;
    if (row > LAST_FIXED_SKELETON_ROW) {
        pool = TakeFreeSkeletonPool();
        if (pool < 0) {
            dbPrintf("No free dynamic skeleton pool for the skeleton \"%s\"; it is not loaded\n", name);
            record.mRefCount = 0;
            return true;
        }
        // The row holds the pool from here on, so no other row takes it while the parts load.
        cMemSystem::PushResourceHeap(CURRENT_HEAP_KIND, mSkeletonPools[pool], MEM_PERM);
    }
    record.mPool = pool;
    // The files may be read after this function has popped its heap, so the heap is passed with
    // each request instead of relying on the stack.
    const int32_t heap = pool >= 0 ? mSkeletonPools[pool] : cMemSystem::GetResourceHeap(CURRENT_HEAP_KIND);
    const bool split = EndsWith(name, "*");
    const int32_t nameLength = static_cast<int>(std::strlen(name)) - (split ? 1 : 0);
    // The full body goes last: its completion means the whole row is in.
    constexpr int32_t ORDER[NUM_SKELETON_PARTS] = {PART_ROOT, PART_UPPER_BODY, PART_HAND, PART_FACE, PART_FULL_BODY};
    cAsyncLoadManager& loads = GetAsyncLoadManager();
    char path[PATH_LENGTH];
    // A split row without a face queues root, upper body, hand and full body, four loads. An
    // unsplit row queues the full body entry alone, and so still gets its completion.
    for (int32_t part : ORDER) {
        if (!split && part != PART_FULL_BODY) continue;
        if (part == PART_FACE && !withFace) continue;
        if (split)
            std::snprintf(path, sizeof(path), "data/skeleton/%.*s%s", nameLength, name, SKELETON_PART_FILES[part]);
        else
            std::snprintf(path, sizeof(path), "data/skeleton/%s.big", name);
        const int32_t index = FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + part;
        ReleaseTableEntry(mSharedModels, mSharedModelKinds, index);
        // The entry is left with a Model kind and handle -1 until the load writes the handle
        // through the pointer it is given. GetSharedModel returns null in the meantime.
        mSharedModelKinds[index] = eRenderResourceKind::Model;
        const bool last = part == PART_FULL_BODY;
        if (loads.QueueLoad(ASYNCLOAD_MODEL, path, 0, &mSharedModels[index], 0, heap, last ? completion : nullptr,
                            nullptr, SKELETON_LOAD_PRIORITY, heap) < 0)
            dbPrintf("[LOAD] Skeleton part \"%s\" could not be queued\n", path);
    }
    if (pool >= 0) cMemSystem::PopResourceHeap(CURRENT_HEAP_KIND);
    return false;
}

// Finishes a row whose queued parts have arrived. It has to look at the count first, because
// ReleaseSkeletonRow may have run while the files were still being read.
void cAssetManager::BuildSkeletonRowData(int32_t row) {
    if (row < 0 || row >= NUM_SKELETON_ROWS) return;
    if (mSkeletonRows[row].mRefCount <= 0) {
        // Released while its parts loaded: what arrived goes back rather than staying unowned.
        for (int32_t part = 0; part < NUM_SKELETON_PARTS; ++part) {
            const int32_t index = FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + part;
            // The release in between set the kind to None, and ReleaseTableEntry would drop such a
            // handle without freeing the model. Giving the kind back makes it free the model.
            if (mSharedModels[index] >= 0) mSharedModelKinds[index] = eRenderResourceKind::Model;
            ReleaseTableEntry(mSharedModels, mSharedModelKinds, index);
        }
        dbPrintf("[LOAD] Skeleton \"%s\" arrived after its release; its parts are freed\n", GetSkeletonRowName(row));
        return;
    }
    BuildBoneTable(row, cMemSystem::GetResourceHeap(CURRENT_HEAP_KIND));
    const cModel* body = GetSharedModelVariant(row, PART_FULL_BODY);
    dbPrintf("[LOAD] Skeleton \"%s\" loaded asynchronously: %d bones\n", GetSkeletonRowName(row),
             body != nullptr ? body->GetNumNodes() : 0);
}

// Makes one parameter per node of the row's full-body model and fills in the built-in limits. Any
// old table goes first, so it can be called again; with no body loaded the row ends with no table
// and mNumBones 0.
void cAssetManager::BuildBoneTable(int32_t row, int32_t heap) {
    if (row < 0 || row >= NUM_SKELETON_ROWS) return;
    tSkeletonRow& record = mSkeletonRows[row];
    const cModel* body = GetSharedModel(FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + PART_FULL_BODY);
    const int32_t bones = body != nullptr ? body->GetNumNodes() : 0;
    FreeBoneTable(record);
    if (bones <= 0) return;
    record.mBones = new (MAP_RENDER, heap, MEM_PERM) tBoneParameter[static_cast<size_t>(bones)];
    if (record.mBones == nullptr) {
        dbPrintf("No room for the bone table of the skeleton \"%s\"\n", SKELETON_ROW_NAMES[row]);
        return;
    }
    record.mNumBones = bones;
    for (int32_t bone : {9, 10}) {
        // Both bone lists are checked against the bone count, since small skeletons have fewer: a
        // body of 44 bones gets 9, 10, 11, 12 and 43, but not 44 or 93.
        if (bone >= bones) continue;
        tBoneParameter& parameter = record.mBones[bone];
        parameter.mMode = 2;
        parameter.mAxis[1] = -1.0f;
        parameter.mLowerLimit = -BONE_LIMIT;
        parameter.mUpperLimit = BONE_LIMIT;
    }
    for (int32_t bone : MODE_ONE_BONES) {
        if (bone < bones) record.mBones[bone].mMode = 1;
    }
}

// The attachments belong to the table and are deleted before the array that holds their pointers.
// mNumBones must be the count the array was made with, as the loop relies on it.
void cAssetManager::FreeBoneTable(tSkeletonRow& row) {
    if (row.mBones == nullptr) return;
    for (int32_t i = 0; i < row.mNumBones; ++i) {
        for (cBoneAttachment*& attachment : row.mBones[i].mAttachments) {
            delete attachment;
            attachment = nullptr;
        }
    }
    delete[] row.mBones;
    row.mBones = nullptr;
    row.mNumBones = 0;
}

// Gives back one reference; the last one frees the bone table, the models and the pool. A release
// without a matching load is ignored, so the count does not go below 0.
void cAssetManager::ReleaseSkeletonRow(int32_t row) {
    if (row < 0 || row >= NUM_SKELETON_ROWS) return;
    tSkeletonRow& record = mSkeletonRows[row];
    if (record.mRefCount <= 0) return;
    if (--record.mRefCount > 0) return;
    FreeBoneTable(record);
    for (int32_t part = 0; part < NUM_SKELETON_PARTS; ++part)
        ReleaseTableEntry(mSharedModels, mSharedModelKinds, FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + part);
    // Frees the pool for TakeFreeSkeletonPool, and keeps the next asynchronous load of this row
    // from counting its old pool as taken.
    record.mPool = -1;
}

void cAssetManager::CreateDynamicSkeletonPools() {
    if (mNumSkeletonPools > 0) return;
    int32_t count = TotalSkeletonPoolCount();
    if (count > MAX_LOADED_DYNAMIC_SKELETONS) {
        dbAssert(count <= MAX_LOADED_DYNAMIC_SKELETONS && "mNumSkeletonPools <= MAX_LOADED_DYNAMIC_SKELETONS");
        count = MAX_LOADED_DYNAMIC_SKELETONS;
    }
    for (int32_t i = 0; i < count; ++i) {
        mSkeletonPools[i] =
            MakeHeap(MAP_RENDER, DYNAMIC_SKELETON_HEAP_SIZE, "Dynamic Skeleton", &mSkeletonPoolBlocks[i]);
        // Pools have to be numbered without gaps, so the first failure ends the loop. If the
        // fourth cannot be made, mNumSkeletonPools is 3 and the manager works with those.
        if (mSkeletonPools[i] <= 0) break;
        mNumSkeletonPools = i + 1;
    }
}

// ---- Animation banks ----

bool cAssetManager::LoadGroupBank(const char* path, int32_t group, int32_t heap) {
    // Passes Load no slot pointer and no data of its own, so the caller learns whether it worked
    // but not which slot was taken. Custom rows need the slot and therefore call Load themselves.
    return Load(path, group, 0, 0, heap, nullptr, nullptr, 0, nullptr);
}

bool cAssetManager::IsPathBankLoaded(const char* path) { return FindBank(BANK_GROUP_PATH, path) >= 0; }

bool cAssetManager::LoadDownloadedAnimBank(const char* path) {
    return LoadGroupBank(path, BANK_GROUP_DOWNLOADED, mAnimHeaps[ANIM_HEAP_DLC]);
}

// Keeps one enemy bank in memory. A bank that is loaded already is kept, another is unloaded
// first, so after a failed load the group is empty and the old bank is not restored.
bool cAssetManager::LoadEnemyAnimBank(int32_t kind) {
    if (kind < 0 || kind >= static_cast<int32_t>(sizeof(ENEMY_BANKS) / sizeof(ENEMY_BANKS[0]))) return false;
    const char* path = ENEMY_BANKS[kind];
    if (FindBank(BANK_GROUP_ENEMY, path) >= 0) return true;
    // Has to come before the load: the bulk actor heap has 1085440 bytes, too few for two banks of
    // the budgeted 1080320.
    UnloadGroup(BANK_GROUP_ENEMY);
    return LoadGroupBank(path, BANK_GROUP_ENEMY, mAnimHeaps[ANIM_HEAP_BULK_ACTOR]);
}

bool cAssetManager::LoadAnimBankByPath(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    if (FindBank(BANK_GROUP_PATH, path) >= 0) return true;
    UnloadGroup(BANK_GROUP_PATH);
    return LoadGroupBank(path, BANK_GROUP_PATH, mAnimHeaps[ANIM_HEAP_BOSS]);
}

// ---- Custom rows ----

bool cAssetManager::RequestCustomRow(int32_t row, const char* name) {
    // First of two steps: the row records the wanted name, and LoadCustomRowAnimation or
    // LoadWeaponAnimBankData later loads the bank. Asking again for a row in use unloads its bank
    // before the record is cleared, as the slot number would otherwise be lost.
    if (row < 0 || row >= NUM_CUSTOM_ROWS || name == nullptr || name[0] == '\0') return false;
    tCustomRow& record = mCustomRows[row];
    if (record.mBankSlot >= 0) UnloadBank(BANK_GROUP_WEAPON, record.mBankSlot);
    record = tCustomRow();
    record.mState = CUSTOM_ROW_REQUESTED;
    SafeStrCopy(record.mName, name, PATH_LENGTH);
    record.mNameHash = HashName(record.mName);
    return true;
}

bool cAssetManager::LoadCustomRowAnimation(int32_t row, const char* name, int32_t, int32_t) {
    if (row < 0 || row >= NUM_CUSTOM_ROWS || name == nullptr) return false;
    tCustomRow& record = mCustomRows[row];
    // The name must be the one that was asked for, which turns away a load meant for an earlier
    // request of the row. A row already loaded is refused too. The two unnamed numbers have no
    // effect.
    if (record.mState != CUSTOM_ROW_REQUESTED || record.mNameHash != HashName(name)) return false;
    int32_t slot = -1;
    // On failure the row stays requested, so the load can be tried again.
    if (!Load(record.mName, BANK_GROUP_WEAPON, 0, 0, mLevelHeap, &slot, nullptr, 0, nullptr)) return false;
    record.mBankSlot = slot;
    record.mState = CUSTOM_ROW_LOADED;
    return true;
}

// Turns the bank manager's range, first slot and the slot after the last, into first and count. A
// player's custom rows thus have the same numbers as the half slots, which the assertion ties to
// CUSTOM_ROWS_PER_PLAYER.
void cAssetManager::GetCustomRowRange(int32_t group, int32_t& first, int32_t& count) {
    static_assert(cAnimBankManager::NUM_HALF_SLOTS == CUSTOM_ROWS_PER_PLAYER);
    int32_t end = 0;
    cAnimBankManager::GetHalfSlotRange(group, &first, &end);
    count = end - first;
}

// Searches the rows of one player and returns the row, not the bank slot. A row that is requested
// but not loaded has no bank slot and is not found.
int32_t cAssetManager::FindWeaponAnimBank(int32_t player, const char* name) const {
    if (name == nullptr) return -1;
    const uint32_t hash = HashName(name);
    int32_t first = 0, count = 0;
    GetCustomRowRange(player, first, count);
    for (int32_t row = first; row < first + count; ++row)
        if (mCustomRows[row].mBankSlot >= 0 && mCustomRows[row].mNameHash == hash) return row;
    return -1;
}

int32_t cAssetManager::GetWeaponAnimBankRefs(int32_t row) const {
    return row >= 0 && row < NUM_CUSTOM_ROWS ? mCustomRows[row].mRefs : 0;
}

void cAssetManager::SetWeaponAnimBankRefs(int32_t row, int32_t count) {
    if (row >= 0 && row < NUM_CUSTOM_ROWS) mCustomRows[row].mRefs = count;
}

// Loads a bank from bytes that have arrived for an item model slot. The slot's record names the
// bank, and the player's rows are searched for one that asked for that name. True also covers a
// bank that was loaded before, in which case the data is not used.
bool cAssetManager::LoadWeaponAnimBankData(int32_t player, int32_t slot, const void* data, uint32_t size) {
    const tItemModelSlot* model = GetItemModelSlot(slot);
    if (model == nullptr || model->mRecord == nullptr || data == nullptr || size == 0) return false;
    const uint32_t hash = model->mRecord->mNameHash;
    int32_t first = 0, count = 0;
    GetCustomRowRange(player, first, count);
    for (int32_t row = first; row < first + count; ++row) {
        tCustomRow& record = mCustomRows[row];
        // The slot may name the bank by its bare name (no folder, "anm_" prefix or extension), the row
        // by its file.
        const char* file = cFileSystem::GetFilenameWithoutPath(record.mName);
        // file equals the stored name only when that has no folder. So "anm_axe.big" is cut to
        // "axe", while "data/anim/anm_axe.big" becomes "anm_axe".
        if (file == record.mName && std::strncmp(file, "anm_", 4) == 0) file += 4;
        const char* dot = std::strrchr(file, '.');
        char bare[PATH_LENGTH];
        const size_t length = std::min<size_t>(dot != nullptr ? static_cast<size_t>(dot - file) : std::strlen(file),
                                               PATH_LENGTH - 1);
        std::memcpy(bare, file, length);
        bare[length] = '\0';
        if (record.mNameHash != hash && HashName(bare) != hash) continue;
        if (record.mState == CUSTOM_ROW_LOADED) return true;
        if (record.mState != CUSTOM_ROW_REQUESTED) continue;
        int32_t bank = -1;
        if (!Load(record.mName, BANK_GROUP_WEAPON, 0, 0, mLevelHeap, &bank, data, size, nullptr)) {
            dbLog("Weapon bank %s for slot %d did not load\n", record.mName, slot);
            return false;
        }
        record.mBankSlot = bank;
        // Remembers which item model slot the bank came from; ReleaseWeaponAnimBankOfSlot finds
        // the row by it.
        record.mSlotValue = slot;
        record.mState = CUSTOM_ROW_LOADED;
        dbLog("[LOAD] Weapon bank %s of slot %d loaded into row %d\n", record.mName, slot, row);
        return true;
    }
    dbLog("Weapon bank %s of slot %d: no row of player %d asked for it\n", model->mRecord->mName, slot, player);
    return false;
}

// Goes through the rows of every player, because several may have loaded a bank for the same slot.
void cAssetManager::ReleaseWeaponAnimBankOfSlot(int32_t slot) {
    for (tCustomRow& record : mCustomRows) {
        if (record.mState != CUSTOM_ROW_LOADED || record.mSlotValue != slot) continue;
        if (record.mBankSlot >= 0) UnloadBank(BANK_GROUP_WEAPON, record.mBankSlot);
        record = tCustomRow();
    }
}

int32_t cAssetManager::GetWeaponAnimSlotChanges(int32_t slot) const {
    return slot >= 0 && slot < NUM_ITEM_MODEL_SLOTS ? mWeaponAnimSlotChanges[slot] : 0;
}

void cAssetManager::BumpWeaponAnimSlotChanges(int32_t slot) {
    if (slot >= 0 && slot < NUM_ITEM_MODEL_SLOTS) ++mWeaponAnimSlotChanges[slot];
}

// Clears the first row of that name, requested or loaded, in any player's range. One call clears
// one row even if others hold the same name.
bool cAssetManager::ReleaseCustomRow(const char* name) {
    if (name == nullptr || name[0] == '\0') return false;
    const uint32_t hash = HashName(name);
    for (tCustomRow& record : mCustomRows) {
        if (record.mState == CUSTOM_ROW_EMPTY || record.mNameHash != hash) continue;
        if (record.mBankSlot >= 0) UnloadBank(BANK_GROUP_WEAPON, record.mBankSlot);
        record = tCustomRow();
        return true;
    }
    return false;
}

const char* cAssetManager::GetCustomRowStatusName(const tCustomRow& row) { return GetStateName(row.mState); }

const char* cAssetManager::GetStateName(int32_t state) {
    // Padded to eight characters, so listings stay aligned. The state is the index, so the order
    // here has to follow the state values.
    static constexpr const char* NAMES[] = {"Idle    ", "Issuing ", "Issued  ", "Complete"};
    return state >= 0 && state < 4 ? NAMES[state] : "invalid";
}

const cAssetManager::tCustomRow* cAssetManager::GetCustomRow(int32_t row) const {
    return row >= 0 && row < NUM_CUSTOM_ROWS ? &mCustomRows[row] : nullptr;
}

void cAssetManager::GetAnimationShortName(int32_t row, char* buffer, int32_t size) const {
    // Writes the bank's file name without folder and extension, leaving an empty string when the
    // row has no loaded bank. The buffer is emptied first, so that holds for the early return too.
    if (buffer == nullptr || size <= 0) return;
    buffer[0] = '\0';
    const tCustomRow* record = GetCustomRow(row);
    const cAnimBankSlot* bank = record != nullptr ? GetSlot(BANK_GROUP_WEAPON, record->mBankSlot) : nullptr;
    const char* path = bank != nullptr ? bank->GetName() : nullptr;
    if (path == nullptr) return;
    const char* file = cFileSystem::GetFilenameWithoutPath(path);
    int32_t index = -1;
    // The prefix is dropped only for a bank listed in the streamed archive: "anm_axe.big" then
    // gives "axe", and otherwise "anm_axe".
    if (std::strncmp(file, "anm_", 4) == 0 && mStreamedAssets.GetNumFiles() > 0 &&
        (mStreamedAssets.FindFile(path, &index) || mStreamedAssets.FindFile(file, &index)))
        file += 4;
    const char* dot = std::strrchr(file, '.');
    int32_t length = dot != nullptr ? static_cast<int32_t>(dot - file) : static_cast<int32_t>(std::strlen(file));
    if (length > size - 1) length = size - 1;
    std::memcpy(buffer, file, static_cast<size_t>(length));
    buffer[length] = '\0';
}

// Writes or reads the custom rows of the local player. The stream holds a count word and then, for
// each loaded row, one length byte and an event of that many bytes. Reading does not change the
// rows itself: it broadcasts the events again, and their handling has to do the loading.
bool cAssetManager::SerialiseCustomRows(cSerializeStream& stream, uint32_t& cursor, cScene* scene) {
    const int32_t player = scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    int32_t first = 0;
    int32_t count = NUM_CUSTOM_ROWS;
    GetCustomRowRange(player, first, count);
    uint8_t bytes[MAX_BROADCAST_EVENT_BYTES];
    if (!stream.IsReading()) {
        uint32_t held = 0;
        // The count has to be known before the first event, so the rows are gone through twice
        // with the same test; a row that is merely requested is left out of both.
        for (int32_t row = first; row < first + count; ++row) held += mCustomRows[row].mBankSlot >= 0 ? 1 : 0;
        if (!SerializeWord(stream, cursor, held)) return false;
        for (int32_t row = first; row < first + count; ++row) {
            if (mCustomRows[row].mBankSlot < 0) continue;
            char name[SHORT_NAME_LENGTH];
            GetAnimationShortName(row, name, SHORT_NAME_LENGTH);
            cPropWeaponAnimBankLoadBroadcastEvent event;
            event.Set(name, player, row);
            cPacketBuffer buffer(bytes, MAX_BROADCAST_EVENT_BYTES, cPacketBuffer::MODE_BINARY);
            event.Write(scene, buffer);
            // Each event travels behind its length, so a reader knows where the next one starts.
            uint8_t length = static_cast<uint8_t>(buffer.GetPosition());
            if (!stream.SerializeBlock(cursor, &length, 1, 0) || !stream.SerializeBlock(cursor, bytes, length, 0))
                return false;
        }
        return true;
    }
    uint32_t held = 0;
    if (!SerializeWord(stream, cursor, held)) return false;
    // The count comes from a save or a peer: more rows than the player has is refused before reading.
    if (held > static_cast<uint32_t>(count)) {
        dbPrintf("SerialiseCustomRows: %u rows above the %d of the player, refused\n", held, count);
        return false;
    }
    // Without a scene the events are still read and checked, which keeps the cursor right for what
    // follows in the stream, but nothing is broadcast.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    for (uint32_t i = 0; i < held; ++i) {
        uint8_t length = 0;
        if (!stream.SerializeBlock(cursor, &length, 1, 0) || length == 0 ||
            !stream.SerializeBlock(cursor, bytes, length, 0))
            return false;
        cPacketBuffer buffer(bytes, length, cPacketBuffer::MODE_BINARY);
        cPropWeaponAnimBankLoadBroadcastEvent event;
        event.Read(scene, buffer);
        // An event must use up its length exactly; a shorter or longer read means the writer and
        // reader disagree about its layout. Events before it have been broadcast by then.
        if (buffer.IsMalformed() || buffer.GetPosition() != length) {
            dbPrintf("SerialiseCustomRows: a malformed row event, refused\n");
            return false;
        }
        if (broadcasts != nullptr) broadcasts->Broadcast(event, "source/Common/assets/assetmanager", __LINE__);
    }
    return true;
}

// ---- Shared tables ----

namespace {
// A shared texture set: the archive's entry of that name when an archive is given, else the set file.
int32_t LoadSharedTextureSet(const char* name, const cBigFile* archive, uint32_t flags) {
    cSubmitRender& render = cSubmitRender::Instance();
    if (archive == nullptr) return render.LoadTextureSetByName(name, MAP_RENDER_MISC_TEX, 0, flags);
    // Reading an entry may decompress it into a block of its own; the archive itself is not changed.
    cBigFile& entries = const_cast<cBigFile&>(*archive);
    int32_t index = -1;
    if (!entries.FindFile(name, &index)) return -1;
    // A header-only archive reads the entry from its file into a block of its own.
    const bool copied = entries.IsHeaderOnly() || entries.IsFileDataCopied(index);
    uint32_t size = 0;
    void* data = entries.IsHeaderOnly()
                     ? entries.LoadFileData(index, &size, MAP_RENDER_MISC_TEX, 0, MEM_PERM, 16, nullptr, false)
                     : entries.GetFileData(index, &size);
    if (data == nullptr) return -1;
    // A copy is the set's to free; the archive's own bytes stay the archive's.
    return render.LoadTextureSet(
        data, size, name, MAP_RENDER_MISC_TEX, 0,
        copied ? flags & ~cSubmitRender::TEXTURE_SET_KEEP_IMAGE : flags | cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
}
}  // namespace

// The kind decides which release function gets the handle, since models, texture sets and single
// textures share the tables. An empty entry is left empty, so releasing twice does no harm.
void cAssetManager::ReleaseTableEntry(int32_t* table, eRenderResourceKind* kinds, int32_t index) {
    const int32_t handle = table[index];
    if (handle >= 0) {
        cSubmitRender& render = cSubmitRender::Instance();
        switch (kinds[index]) {
            case eRenderResourceKind::Model: render.ReleaseModel(handle); break;
            case eRenderResourceKind::TextureSet: render.ReleaseTextureSet(handle, true); break;
            case eRenderResourceKind::Texture: {
                int32_t texture = handle;
                render.ReleaseTexture(&texture, 0);
                break;
            }
            case eRenderResourceKind::None: break;
        }
    }
    table[index] = -1;
    kinds[index] = eRenderResourceKind::None;
}

cModel* cAssetManager::GetSharedModelVariant(int32_t row, int32_t variant) {
    if (row < 0 || row >= NUM_SKELETON_ROWS || variant < 0 || variant >= NUM_SKELETON_PARTS) return nullptr;
    return GetSharedModel(FIRST_SKELETON_MODEL + NUM_SKELETON_PARTS * row + variant);
}

cModel* cAssetManager::GetSharedModel(int32_t index) {
    if (index < 0 || index >= NUM_SHARED_MODELS || mSharedModels[index] < 0) return nullptr;
    // Entries of the model table can hold a texture, whose handle must not be looked up as a
    // model.
    if (mSharedModelKinds[index] != eRenderResourceKind::Model) return nullptr;
    return cSubmitRender::Instance().GetModel(mSharedModels[index]);
}

int32_t cAssetManager::GetSharedModelId(int32_t index) const {
    return index >= 0 && index < NUM_SHARED_MODELS ? mSharedModels[index] : -1;
}

int32_t cAssetManager::GetSharedResourceId(int32_t index) const {
    return index >= 0 && index < NUM_SHARED_RESOURCES ? mSharedResources[index] : -1;
}

// The one way SetSharedModel, SetSharedModelTexture and SetSharedTexture fill an entry. Table and
// kinds must belong together and count be their size. Nothing is touched when the index or name is
// refused.
bool cAssetManager::FillTableEntry(int32_t* table, eRenderResourceKind* kinds, int32_t count, int32_t index,
                                   eRenderResourceKind kind, const char* name, const cBigFile* archive,
                                   uint32_t flags) {
    if (index < 0 || index >= count || name == nullptr) return false;
    // Released before the new load, so the table does not hold old and new together. If the load
    // fails the entry stays empty and false is returned.
    ReleaseTableEntry(table, kinds, index);
    cSubmitRender& render = cSubmitRender::Instance();
    int32_t handle = -1;
    if (kind == eRenderResourceKind::TextureSet)
        handle = LoadSharedTextureSet(name, archive, flags);
    else if (kind == eRenderResourceKind::Texture)
        // The model load flags mean nothing to a texture load.
        handle = archive != nullptr ? render.LoadTextureFromArchive(*archive, name, MAP_RENDER_MISC_TEX, 0, 0)
                                    : render.LoadTexture(name, MAP_RENDER_MISC_TEX, 0, 0);
    else
        handle = render.LoadResource(kind, name, archive, flags);
    if (handle < 0) return false;
    table[index] = handle;
    kinds[index] = kind;
    return true;
}

bool cAssetManager::SetSharedModel(int32_t index, const char* path, const cBigFile* archive, uint32_t flags) {
    return FillTableEntry(mSharedModels, mSharedModelKinds, NUM_SHARED_MODELS, index, eRenderResourceKind::Model, path,
                          archive, flags);
}

bool cAssetManager::LoadNeutralExposureTexture() {
    return SetSharedModelTexture(NEUTRAL_EXPOSURE_TEXTURE, "data/system/neutralexposure.qzt", nullptr, 0);
}

bool cAssetManager::SetSharedModelTexture(int32_t index, const char* path, const cBigFile* archive, uint32_t flags) {
    return FillTableEntry(mSharedModels, mSharedModelKinds, NUM_SHARED_MODELS, index, eRenderResourceKind::Texture,
                          path, archive, flags);
}

bool cAssetManager::SetSharedTexture(int32_t index, const char* name, const cBigFile* archive, uint32_t flags) {
    return FillTableEntry(mSharedResources, mSharedResourceKinds, NUM_SHARED_RESOURCES, index,
                          eRenderResourceKind::TextureSet, name, archive, flags);
}

// ---- Unified assets ----

void cAssetManager::GetUnifiedArchivePath(int32_t key, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    std::snprintf(buffer, static_cast<size_t>(size), "data/unifiedassets%d.big", key);
}

// Loads the contents of one numbered archive, data/unifiedassets1.big for key 1, into the first
// free slot. The slot gets its key after the loads, so a file that cannot be opened leaves the
// slot free.
void cAssetManager::LoadUnifiedAssets(int32_t key) {
    tUnifiedSlot* slot = nullptr;
    for (tUnifiedSlot& candidate : mUnifiedSlots) {
        if (candidate.mKey < 0) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) {
        dbAssert(0 && "No more slot to load unified asset!");
        return;
    }
    char path[PATH_LENGTH];
    GetUnifiedArchivePath(key, path, PATH_LENGTH);
    cBigFile archive;
    if (!archive.LoadHeader(path, MAP_TEMP, 0, MEM_TEMP)) {
        dbPrintf("The unified assets \"%s\" cannot be opened\n", path);
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t entries = archive.GetNumFiles();
    int32_t count = 0;
    for (int32_t i = 0; i < entries; ++i) {
        if (count == MAX_UNIFIED_ENTRIES) {
            dbPrintf("The unified assets \"%s\" hold %d entries; only the first %d are loaded\n", path, entries,
                     MAX_UNIFIED_ENTRIES);
            break;
        }
        const char* name = archive.GetFileName(i);
        if (name == nullptr) continue;
        tUnifiedEntry& entry = slot->mEntries[count++];
        // The extension alone tells textures from models: whatever does not end in .qzt is loaded
        // as a model.
        if (EndsWith(name, TEXTURE_EXTENSION)) {
            entry.mKind = UNIFIED_TEXTURE;
            entry.mHandle = render.LoadTextureFromArchive(archive, name, MAP_RENDER_MISC_TEX, 0, 0);
        } else {
            entry.mKind = UNIFIED_MODEL;
            entry.mHandle = render.LoadModel(archive, name, 0);
        }
    }
    slot->mCount = count;
    slot->mKey = key;
}

// Releases what the slot holds by the kind noted at loading, then empties the slot for another
// key. Asking for a key that is not loaded asserts and changes nothing.
void cAssetManager::ReleaseUnifiedAssets(int32_t key) {
    tUnifiedSlot* slot = nullptr;
    for (tUnifiedSlot& candidate : mUnifiedSlots) {
        if (candidate.mKey >= 0 && candidate.mKey == key) {
            slot = &candidate;
            break;
        }
    }
    if (slot == nullptr) {
        dbAssert(0 && "Cannot find the asset!");
        return;
    }
    cSubmitRender& render = cSubmitRender::Instance();
    for (int32_t i = 0; i < slot->mCount; ++i) {
        tUnifiedEntry& entry = slot->mEntries[i];
        if (entry.mKind == UNIFIED_TEXTURE)
            render.ReleaseTexture(&entry.mHandle, 0);
        else
            render.ReleaseModel(entry.mHandle);
    }
    *slot = tUnifiedSlot();
}

// ---- Levels ----

void cAssetManager::LoadLevelAssets(int32_t level, const tLevelAssetOptions& options) {
    // The level's heap is on top of the stack for the whole function, so loads that use the
    // current heap come out of it. There is no early return between push and pop.
    cMemSystem::PushResourceHeap(CURRENT_HEAP_KIND, options.mHeap, MEM_PERM);
    // Kept after the pop for the custom rows, whose banks are loaded later into the same heap.
    mLevelHeap = options.mHeap;
    auto load = [this](const tSharedLoad& entry, const cBigFile* archive) {
        if (entry.mTexture)
            SetSharedTexture(entry.mIndex, entry.mPath, archive, entry.mFlags);
        else
            SetSharedModel(entry.mIndex, entry.mPath, archive, entry.mFlags);
    };
    // The sky model and the texture set the level's sky dresses it with.
    if (options.mOutdoor) {
        SetSharedModel(SKYBOX_MODEL, "data/models/environment/skybox.big", nullptr, 0);
        SetSharedTexture(SKYBOX_RESOURCE, "data/models/environment/skybox.tex", nullptr, 0);
    }
    if (level == LEVEL_CORVANE_CASINO && mLevelUnifiedKey < 0) {
        LoadUnifiedAssets(CORVANE_UNIFIED_KEY);
        for (const tUnifiedSlot& slot : mUnifiedSlots) {
            // LoadUnifiedAssets returns nothing, so the slots are searched for the key. If it did
            // not load, mLevelUnifiedKey stays negative and the release does not ask for it.
            if (slot.mKey == CORVANE_UNIFIED_KEY) mLevelUnifiedKey = CORVANE_UNIFIED_KEY;
        }
    }
    if (options.mHasCrowd && mSpriteCrowdEnabled) {
        // The whole archive: its models and texture sets are read from its entries in memory, which a
        // header alone does not hold (every crowd model would load empty).
        const bool result = mCrowdArchive.Load("data/models/crowd/spritecrowd.big", MAP_MISC, 0, MEM_PERM);
        dbAssert(result && "Couldn't load the file!");
        if (result) {
            for (const tSharedLoad& entry : CROWD_LOADS) load(entry, &mCrowdArchive);
        }
    }
    if (level == LEVEL_FOOD_BARN || level == LEVEL_ROOFTOP_HOTEL || level == LEVEL_KCOT_BATTLE) {
        for (const tSharedLoad& entry : ROPE_LOADS) load(entry, nullptr);
    } else if (level == LEVEL_SOUTH_PLAZA) {
        for (const tSharedLoad& entry : NOOSE_LOADS) load(entry, nullptr);
    }
    cMemSystem::PopResourceHeap(CURRENT_HEAP_KIND);
}

void cAssetManager::ReleaseLevelAssets() {
    // Undoes LoadLevelAssets, and must run while the level's heap still exists, because the custom
    // rows' banks below were allocated in it. It can run with no level loaded, since empty entries
    // are passed over.
    for (int32_t index : LEVEL_MODEL_ENTRIES) ReleaseTableEntry(mSharedModels, mSharedModelKinds, index);
    for (int32_t index : LEVEL_RESOURCE_ENTRIES) ReleaseTableEntry(mSharedResources, mSharedResourceKinds, index);
    if (mLevelUnifiedKey >= 0) {
        ReleaseUnifiedAssets(mLevelUnifiedKey);
        mLevelUnifiedKey = -1;
    }
    // After the release of the crowd entries, whose texture sets may still point into the
    // archive's own bytes.
    mCrowdArchive.Unload();
    // The custom rows' banks came from the level's heap, which goes with the level.
    for (tCustomRow& row : mCustomRows) {
        if (row.mBankSlot >= 0) UnloadBank(BANK_GROUP_WEAPON, row.mBankSlot);
        row = tCustomRow();
    }
    // The item models streamed into the level's heap go with it as well.
    ResetItemModelSlots();
    // The enemy bank was loaded for the level's zombie spawns, its records inside the level's memory:
    // the next level's spawns load the one they need.
    UnloadGroup(BANK_GROUP_ENEMY);
    mLevelHeap = 0;
}

void cAssetManager::ResetEntryLoaders() {
    // The entry loaders read synchronously so far: nothing is in flight to drop.
    for (int32_t& id : mArchiveFileIds) id = -1;
}
