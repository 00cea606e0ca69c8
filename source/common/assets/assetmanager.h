// The program-wide asset manager: owner of what outlives a level (the character kinds' skeletons, the
// animation banks and their heaps, the shared models and textures that gameplay fetches by index,
// the streamed archives) and of the two factories everything else builds on, the game object factory
// and the item manager.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/bigfile.h"
#include "source/common/assets/persistentfilecache.h"

class cDynamicProp;
class cGameObjectFactory;
class cItemManager;
class cModel;
class cScene;
class cSerializeStream;

// Something another component hangs on a bone of a skeleton row; freed with the row's bone table.
class cBoneAttachment {
public:
    virtual ~cBoneAttachment() = default;
};

// One bone's aiming parameters: mode 0 none, 1 or 2 (2 with an axis and limits).
struct tBoneParameter {
    static constexpr int32_t NUM_ATTACHMENTS = 6;
    int32_t mMode = 0;
    cBoneAttachment* mAttachments[NUM_ATTACHMENTS] = {};
    float mAxis[3] = {0.0f, 0.0f, 0.0f};
    float mLowerLimit = 0.0f;
    float mUpperLimit = 0.0f;
};

// What the back end's entry hands to components built elsewhere; each hook may be null.
class cCharacterManager;
class cAsyncLoadCompletion;
class cCharacterSlotManager;

struct tAssetManagerHooks {
    void* mContext = nullptr;
    int32_t (*mGetGameMode)(void* context) = nullptr;
    void (*mCreateCharacterManager)(void* context) = nullptr;
    void (*mCreateClothingManager)(void* context) = nullptr;
    void (*mNotifyFrontEndSynchroniser)(void* context) = nullptr;
    void (*mPrepareSpecialProps)(void* context) = nullptr;
};

// What the level tells about itself when its assets load.
struct tLevelAssetOptions {
    int32_t mHeap = 0;      // pushed as the current heap for the duration
    bool mOutdoor = false;  // the level draws a sky
    bool mHasCrowd = false;
};

class cAssetManager : public cAnimBankManager {
public:
    static constexpr int32_t NUM_SHARED_MODELS = 132;
    static constexpr int32_t NUM_SHARED_RESOURCES = 34;
    static constexpr int32_t NUM_SKELETON_ROWS = 17;
    static constexpr int32_t NUM_SKELETON_PARTS = 5;
    static constexpr int32_t FIRST_SKELETON_MODEL = 4;
    // The shared texture that stands for the scene's luminance until the first exposure is measured.
    static constexpr int32_t NEUTRAL_EXPOSURE_TEXTURE = 0;
    static constexpr int32_t LAST_FIXED_SKELETON_ROW = 5;  // rows above load into a dynamic skeleton pool
    static constexpr int32_t MAX_LOADED_DYNAMIC_SKELETONS = 10;
    static constexpr uint32_t DYNAMIC_SKELETON_HEAP_SIZE = 51200;
    static constexpr int32_t NUM_CUSTOM_ROWS = 28;
    static constexpr int32_t CUSTOM_ROWS_PER_PLAYER = 14;
    static constexpr int32_t NUM_UNIFIED_SLOTS = 2;
    static constexpr int32_t MAX_UNIFIED_ENTRIES = 129;
    static constexpr int32_t NUM_GUIDE_ARROW_BLOCKS = 3;
    static constexpr int32_t GUIDE_ARROW_BLOCK_FLOATS = 16;
    static constexpr int32_t SHORT_NAME_LENGTH = 50;  // 49 characters and the terminator
    static constexpr int32_t PATH_LENGTH = 256;

    enum eSkeletonPart : int32_t { PART_FULL_BODY, PART_ROOT, PART_UPPER_BODY, PART_HAND, PART_FACE };
    enum eBankGroup : int32_t {
        BANK_GROUP_DEFAULT = 0,
        BANK_GROUP_ZOMBIES = 1,
        BANK_GROUP_DOWNLOADED = 2,
        BANK_GROUP_PATH = 3,
        BANK_GROUP_WEAPON = 4,
        BANK_GROUP_ENEMY = 5,
        BANK_GROUP_CINEMATIC = 8,
    };
    enum eAnimHeap : int32_t {
        ANIM_HEAP_DEFAULT,
        ANIM_HEAP_BOSS,
        ANIM_HEAP_BULK_ACTOR,
        ANIM_HEAP_DLC,
        ANIM_HEAP_SURVIVOR,
        NUM_ANIM_HEAPS,
    };
    enum eCustomRowState : int32_t { CUSTOM_ROW_EMPTY = 0, CUSTOM_ROW_REQUESTED = 2, CUSTOM_ROW_LOADED = 3 };
    enum eUnifiedKind : int32_t { UNIFIED_MODEL = 0, UNIFIED_TEXTURE = 1 };
    // The enemy banks by kind.
    enum eEnemyBank : int32_t { ENEMY_LOOTERS = 0, ENEMY_MERCS = 1, ENEMY_GAS_ZOMBIES = 2 };

    struct tSkeletonRow {
        int32_t mRefCount = 0;
        int32_t mPool = -1;  // the dynamic skeleton pool it loaded into, -1 for none
        tBoneParameter* mBones = nullptr;
        int32_t mNumBones = 0;
    };
    // A weapon animation bank row: the bank it holds (its slot of group 4 once loaded), how many
    // weapons use it, and the value that goes out with its load requests.
    struct tCustomRow {
        int32_t mState = CUSTOM_ROW_EMPTY;
        uint32_t mNameHash = 0;
        int32_t mBankSlot = -1;  // its slot of group 4, -1 for none
        char mName[PATH_LENGTH] = {};
        int32_t mRefs = 0;
        int32_t mSlotValue = 0;
    };
    struct tUnifiedEntry {
        int32_t mKind = UNIFIED_MODEL;
        int32_t mHandle = -1;
    };
    struct tUnifiedSlot {
        tUnifiedEntry mEntries[MAX_UNIFIED_ENTRIES];
        int32_t mCount = 0;
        int32_t mKey = -1;  // -1 while free
    };

    // The one asset manager; making it twice asserts and gives the one there is.
    static cAssetManager* Create();
    static cAssetManager* Instance() { return mInstance; }
    static void Destroy();

    // The character slot manager and the character manager over it: made at the back end's first entry
    // (with the slot heaps) and kept for the run; a later entry finds them made. Null before.
    static void CreateCharacterManagers(bool withHeaps);
    // After the draw thread has finished with the slots' models.
    static void DestroyCharacterManagers();
    static cCharacterManager* GetCharacterManager() { return sCharacterManager; }
    static cCharacterSlotManager* GetCharacterSlotManager() { return sCharacterSlotManager; }

    cAssetManager();
    ~cAssetManager() override;
    cAssetManager(const cAssetManager&) = delete;
    cAssetManager& operator=(const cAssetManager&) = delete;

    void SetHooks(const tAssetManagerHooks& hooks) { mHooks = hooks; }
    // The one-time start-up load of everything that outlives the levels.
    void LoadGlobalAssets();
    bool AreGlobalAssetsLoaded() const { return mGlobalAssetsLoaded; }

    // ---- Skeleton rows ----
    static const char* GetSkeletonRowName(int32_t row);  // "" outside the table
    // Counts a reference; only the first loads. False for a row outside the table or a row that could
    // not get a dynamic skeleton pool.
    bool LoadBodyPartBanks(int32_t row, bool withFace);
    // The same row, its parts queued on the asynchronous load manager into the row's results (the full
    // body last, with the completion, which is told the heap in its second caller value). Counts a
    // reference; true when the row's load was under way or done already (nothing queued), false when
    // this call started it. A row above the fixed ones loads into a free dynamic skeleton pool; with none
    // free, or a row outside the table, nothing is queued and the answer is true (logged).
    bool LoadBodyPartBanksAsync(int32_t row, bool withFace, cAsyncLoadCompletion* completion);
    // After the row's full body has arrived: its bone table, in the current heap.
    void BuildSkeletonRowData(int32_t row);
    void ReleaseSkeletonRow(int32_t row);
    const tSkeletonRow* GetSkeletonRow(int32_t row) const;
    int32_t GetNumDynamicSkeletonPools() const { return mNumSkeletonPools; }
    int32_t GetDynamicSkeletonHeap(int32_t pool) const;

    // ---- Animation banks ----
    bool IsPathBankLoaded(const char* path);
    // A bank of downloaded content into group 2.
    bool LoadDownloadedAnimBank(const char* path);
    // Kinds 0 to 2; nothing when group 5 holds that bank already, and another one is unloaded first.
    bool LoadEnemyAnimBank(int32_t kind);
    // The same for group 3 on the boss heap (battles, missions).
    bool LoadAnimBankByPath(const char* path);
    void UnloadPathBanks() { UnloadGroup(BANK_GROUP_PATH); }
    int32_t GetAnimHeap(int32_t heap) const { return heap >= 0 && heap < NUM_ANIM_HEAPS ? mAnimHeaps[heap] : 0; }

    // ---- Custom animation rows ----
    // Notes the bank a row is to hold; a later LoadCustomRowAnimation of the same name loads it.
    bool RequestCustomRow(int32_t row, const char* name);
    bool LoadCustomRowAnimation(int32_t row, const char* name, int32_t option1, int32_t option2);
    // The rows of a group or player: 0..13 for 0, 14..27 for 1, all of them for any other value.
    static void GetCustomRowRange(int32_t group, int32_t& first, int32_t& count);
    // Gives back one use of a named bank: the first row holding it is emptied and its bank unloaded.
    // False when no row holds the name.
    bool ReleaseCustomRow(const char* name);
    // The lowest row of the player's range (0 rows 0..13, 1 rows 14..27, any other all) whose loaded
    // bank has that name; -1 for none.
    int32_t FindWeaponAnimBank(int32_t player, const char* name) const;
    // A row's use count: 0 for a row outside 0..27, where a count written is ignored.
    int32_t GetWeaponAnimBankRefs(int32_t row) const;
    void SetWeaponAnimBankRefs(int32_t row, int32_t count);
    // A streamed weapon bank for the player's item model slot: the requested row of the slot's bank
    // name loads it from the data and keeps the slot as its value. False when no row asked for it or
    // the data is no bank.
    bool LoadWeaponAnimBankData(int32_t player, int32_t slot, const void* data, uint32_t size);
    // The bank streamed for that slot value is given up: its row is emptied.
    void ReleaseWeaponAnimBankOfSlot(int32_t slot);
    // A weapon animation slot's change counter (slots 0 to 27; 0 outside them): it goes up whenever a
    // bank streamed for the slot is whole, so a weapon on the slot sees that its bank changed.
    int32_t GetWeaponAnimSlotChanges(int32_t slot) const;
    void BumpWeaponAnimSlotChanges(int32_t slot);
    const tCustomRow* GetCustomRow(int32_t row) const;
    // The row's request status as the bank debug display prints it, eight characters padded with blanks
    // ("Idle    ", "Issuing ", "Issued  ", "Complete"); "invalid" for any other status.
    static const char* GetCustomRowStatusName(const tCustomRow& row);
    // The row's bank file name without folder and extension (without a leading "anm_" when the file is
    // an entry of the streamed-assets archive), cut to size - 1 characters and always terminated.
    void GetAnimationShortName(int32_t row, char* buffer, int32_t size) const;
    // The rows of the local player (0..13 for player 0, 14..27 for player 1, all otherwise): written
    // as a count and one type-115 event per row holding a bank; read back, each event is sent through
    // the scene's broadcast manager. False when the stream fails or holds what no writer produces.
    bool SerialiseCustomRows(cSerializeStream& stream, uint32_t& cursor, cScene* scene);
    // The status text of a state value, shared by the rows and the item model records.
    static const char* GetStateName(int32_t state);

    // ---- Item model slots ----
    // The models of the items the players carry: 28 slots over the same player ranges as the rows,
    // each pointing at one of 28 model records; a record may be shared by two slots (one per player).
    static constexpr int32_t NUM_ITEM_MODEL_SLOTS = 28;
    static constexpr int32_t MAX_RECORD_REFERENCES = 2;
    static constexpr int32_t MAX_REPLACE_USES = 9999;
    enum eModelRecordState : int32_t {
        MODEL_RECORD_IDLE = 0,
        MODEL_RECORD_ISSUING = 1,
        MODEL_RECORD_ISSUED = 2,
        MODEL_RECORD_COMPLETE = 3,
    };
    struct tItemModelRecord {
        int32_t mState = MODEL_RECORD_IDLE;
        int32_t mRefCount = 0;  // a record below 1 is free
        int32_t mIndex = 0;
        char mName[PATH_LENGTH] = {};
        uint32_t mNameHash = 0;
        bool IsFree() const { return mRefCount < 1; }
    };
    struct tItemModelSlot {
        int32_t mUseCount = 0;
        int32_t mIndex = 0;
        tItemModelRecord* mRecord = nullptr;
    };
    // Whether anything the player's actor holds, uses or is about to pick up has its model in the
    // slot; the game's actor services answer it (no query: nothing is in use).
    using tSlotUseQuery = bool (*)(void* context, int32_t player, int32_t slot);
    void SetSlotUseQuery(tSlotUseQuery query, void* context) {
        mSlotUseQuery = query;
        mSlotUseContext = context;
    }
    const void* GetSlotUseContext() const { return mSlotUseContext; }
    // The local player's index, whose claims ReleaseSlotByName drops and AttachSlotModel counts.
    void SetLocalSlotPlayer(int32_t player) { mLocalSlotPlayer = player; }
    int32_t FindSlot(int32_t player, const char* name) const;
    tItemModelRecord* FindModelRecord(uint32_t hash);
    tItemModelRecord* FindOrFreeModelRecord(uint32_t hash);
    // A slot of the player's range for the name: the one holding it, else an empty one, else the least
    // used one nothing of the player still needs; -1 (nothing changed) when there is none.
    int32_t AcquireSlot(int32_t player, const char* name);
    // A slot's model arrived from a stream or a peer's claim of the sender: the record to issue a load
    // for, or null. A slot outside 0..27 or outside the sender's range is refused with a log line.
    tItemModelRecord* AttachSlotModel(int32_t slot, const char* name, int32_t sender);
    // Drops one claim of the local player on the slot holding the name; a last claim stays while the
    // player still needs the slot.
    void ReleaseSlotByName(const char* name);
    bool IsSlotInUse(int32_t player, int32_t slot) const;
    // The object holds a claim (its flag 0x100) and the name it claimed with is in exactly that slot of
    // the player's range.
    bool ObjectUsesSlot(const cDynamicProp* object, int32_t slot, int32_t player) const;
    // The stream loader's report of a load it issued (state 2) or completed (state 3).
    void SetSlotModelState(int32_t slot, int32_t state);
    const tItemModelSlot* GetItemModelSlot(int32_t slot) const;
    tItemModelSlot* GetItemModelSlotForUse(int32_t slot);

    // ---- Shared tables ----
    cModel* GetSharedModelVariant(int32_t row, int32_t variant);
    cModel* GetSharedModel(int32_t index);
    int32_t GetSharedModelId(int32_t index) const;
    int32_t GetSharedResourceId(int32_t index) const;
    // Loads the neutral exposure input, "data/system/neutralexposure.qzt", into its shared entry.
    bool LoadNeutralExposureTexture();
    // Loads into a table entry from the archive when one is given, else by path; an entry that held
    // something is released first. False for an index outside the table or a missing file.
    bool SetSharedModel(int32_t index, const char* path, const cBigFile* archive, uint32_t flags);
    bool SetSharedTexture(int32_t index, const char* name, const cBigFile* archive, uint32_t flags);

    // ---- Unified assets ----
    static void GetUnifiedArchivePath(int32_t key, char* buffer, int32_t size);
    void LoadUnifiedAssets(int32_t key);
    void ReleaseUnifiedAssets(int32_t key);
    const tUnifiedSlot& GetUnifiedSlot(int32_t slot) const { return mUnifiedSlots[slot]; }

    // ---- Levels ----
    void LoadLevelAssets(int32_t level, const tLevelAssetOptions& options = tLevelAssetOptions());
    // Gives back what LoadLevelAssets took.
    void ReleaseLevelAssets();
    // The streaming shutdown of the level: the archive entry loaders drop what they have in flight.
    void ResetEntryLoaders();
    void SetSpriteCrowdEnabled(bool enabled) { mSpriteCrowdEnabled = enabled; }
    // The crowd switch: the crowd levels load and show their sprite crowd while it is on.
    bool IsSpriteCrowdEnabled() const { return mSpriteCrowdEnabled; }

    // ---- Archives and the rest ----
    const cBigFile& GetStreamedAssetsArchive() const { return mStreamedAssets; }
    // The archive whose level files stand before the data files; opened by the start-up load.
    cPersistentFileCache& GetPersistentFileCache() { return mPersistentFileCache; }
    const float* GetGuideArrowBlock(int32_t block) const;
    int32_t GetBackEndEntryCount() const { return mBackEndEntries; }
    cItemManager* GetItemManager() const { return mItemManager; }

private:
    bool LoadSkeletonPart(int32_t row, int32_t part, const char* path);
    void BuildBoneTable(int32_t row, int32_t heap);
    void FreeBoneTable(tSkeletonRow& row);
    void CreateDynamicSkeletonPools();
    int32_t TakeFreeSkeletonPool() const;
    bool LoadGroupBank(const char* path, int32_t group, int32_t heap);
    void ReleaseTableEntry(int32_t* table, eRenderResourceKind* kinds, int32_t index);
    bool FillTableEntry(int32_t* table, eRenderResourceKind* kinds, int32_t count, int32_t index,
                        eRenderResourceKind kind, const char* name, const cBigFile* archive, uint32_t flags);
    bool SetSharedModelTexture(int32_t index, const char* path, const cBigFile* archive, uint32_t flags);
    void EnterBackEnd();
    void ReadGuideArrowSettings();

    cGameObjectFactory* mGameObjectFactory = nullptr;
    cItemManager* mItemManager = nullptr;
    bool mOwnsGameObjectFactory = false;
    bool mOwnsItemManager = false;

    cBigFile mStreamedAssets;
    cBigFile mCineProps;
    cBigFile mNpcModels;
    cPersistentFileCache mPersistentFileCache;
    cBigFile mCrowdArchive;
    int32_t mArchiveFileIds[3] = {-1, -1, -1};
    int32_t mParticleModel = -1;  // the effects archive handed to the particle system

    int32_t mSharedModels[NUM_SHARED_MODELS];
    eRenderResourceKind mSharedModelKinds[NUM_SHARED_MODELS];
    int32_t mSharedResources[NUM_SHARED_RESOURCES];
    eRenderResourceKind mSharedResourceKinds[NUM_SHARED_RESOURCES];

    tSkeletonRow mSkeletonRows[NUM_SKELETON_ROWS];
    int32_t mAnimHeaps[NUM_ANIM_HEAPS] = {};
    void* mAnimHeapBlocks[NUM_ANIM_HEAPS] = {};
    int32_t mSkeletonPools[MAX_LOADED_DYNAMIC_SKELETONS] = {};
    void* mSkeletonPoolBlocks[MAX_LOADED_DYNAMIC_SKELETONS] = {};
    int32_t mNumSkeletonPools = 0;

    tCustomRow mCustomRows[NUM_CUSTOM_ROWS];
    int32_t mWeaponAnimSlotChanges[NUM_ITEM_MODEL_SLOTS] = {};
    void ResetItemModelSlots();
    void TakeRecord(tItemModelRecord& record, uint32_t hash, const char* name);
    tItemModelSlot mItemModelSlots[NUM_ITEM_MODEL_SLOTS];
    tItemModelRecord mItemModelRecords[NUM_ITEM_MODEL_SLOTS];
    tSlotUseQuery mSlotUseQuery = nullptr;
    void* mSlotUseContext = nullptr;
    int32_t mLocalSlotPlayer = 0;
    tUnifiedSlot mUnifiedSlots[NUM_UNIFIED_SLOTS];
    float mGuideArrow[NUM_GUIDE_ARROW_BLOCKS][GUIDE_ARROW_BLOCK_FLOATS] = {};

    tAssetManagerHooks mHooks;
    int32_t mLevelHeap = 0;
    int32_t mLevelUnifiedKey = -1;
    [[maybe_unused]] int32_t mEnemyBankKind = -1;
    int32_t mBackEndEntries = 0;
    bool mGlobalAssetsLoaded = false;
    bool mSpriteCrowdEnabled = true;

    static inline cAssetManager* mInstance = nullptr;
    static inline cCharacterSlotManager* sCharacterSlotManager = nullptr;
    static inline cCharacterManager* sCharacterManager = nullptr;
};
