// The clothing manager: the actors' clothing changes, and the names of the parts each player wears.
// Outfits come from "outfits.csv" and downloadable packages, the parts' regions and sound types from
// the clothing database; every change travels as "PlayerPutOnClothing" so each machine loads the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/clothingmanager/clothingdatabase.h"
#include "source/common/ai/clothingmanager/clothingmodelslots.h"
#include "source/common/ai/clothingmanager/clothingtable.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"

class cBroadcastEvent;
class cClothingDispenserItem;
class cPlayerDataTracker;
class cPlayerPutOnClothingBroadcastEvent;

// What a player wears from a dispenser, per part: the name the part had before, the dispenser
// definition that gave it and the prompt text id that definition showed before.
struct tClothingSource {
    cStringName mPreviousName;
    cClothingDispenserItem* mGiver = nullptr;
    int32_t mPromptTextId = 0;
};

class cClothingManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NUM_PARTS = 7;
    static constexpr int32_t PART_FACEWEAR = 2;
    static constexpr int32_t PART_CHEST = 3;
    static constexpr int32_t PART_FEET = 6;
    static constexpr int32_t MODE_SINGLE = 1;
    static constexpr int32_t MODE_COOP = 2;
    static constexpr int32_t OUTFIT_NAKED = 2;
    static constexpr int32_t OUTFIT_KXR = 5;
    static constexpr int32_t OUTFIT_VOSK = 6;
    static constexpr int32_t OUTFIT_PELLOR = 10;
    static constexpr int32_t OUTFIT_DEFAULT_UNDER = 131;
    static constexpr int32_t OUTFIT_COOP_DEFAULT_UNDER = 158;
    static constexpr int32_t SHOE_TYPE_DEFAULT = 40;
    static constexpr int32_t CHANGE_ANIMATION = 451;
    static constexpr int32_t AV_EVENT_CHANGE = 44;
    static constexpr int32_t AV_EVENT_PELLOR_CHANGE = 42;
    static constexpr int32_t MAX_PACKAGES = 16;
    static constexpr int32_t PACKAGE_STRING_SIZE = 260;
    static constexpr int32_t NUM_DEFAULT_DISPENSERS = 4;  // boots, face, hair, outfit
    static constexpr const char* OUTFITS_FILE = "data/datafile/outfits.csv";
    static constexpr const char* DATABASE_FILE = "data/datafile/clothingdatabase.csv";
    static constexpr const char* METADATA_FILE = "clothing-metadata.txt";
    // The lines the events are sent from, as the event trace shows them.
    static constexpr int32_t LINE_RESET_PART = 2394;
    static constexpr int32_t LINE_APPLY_PART = 2611;
    static constexpr int32_t LINE_APPLY_ANIMATION = 2618;
    static constexpr int32_t LINE_OUTFIT_PART = 2704;

    explicit cClothingManager(cScene* scene);
    ~cClothingManager() override;

    // The one manager of the program, made by the asset manager's back-end entry; null before.
    static cClothingManager* Instance() { return sInstance; }
    static cClothingManager* CreateInstance();
    static void DestroyInstance();

    void Update(float seconds) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;

    // ---- Model slots: the memory the parts' models load into ----
    static constexpr uint32_t PLAYER_BLOCK_SIZE = 0x1a4000;
    static constexpr int32_t NUM_PLAYER_BLOCKS = 2;
    // A slot's heap in bytes: its own KB, and for every child of its child chain that child's heap and
    // the memory system's block overhead.
    static uint32_t GetSlotHeapSize(int32_t slot);
    // The control blocks of player slots 0 and 1 (made once), the slot tree's links for all four player
    // slots, and for each player slot in use the slots' "Clothing heap"s, each cut from its parent's (the
    // root's from the control heap). What the slots held is released first. False when memory or the
    // heap table runs out (the slots then stay without heaps).
    bool BuildModelSlots();
    void ReleaseModelSlots();
    int32_t GetBuiltPlayerSlots() const { return mBuiltPlayerSlots; }
    // Null outside the four player slots and 13 model slots.
    const tClothingModelSlot* GetModelSlot(int32_t player, int32_t slot) const;
    int32_t GetControlHeap(int32_t block) const {
        return block >= 0 && block < NUM_PLAYER_BLOCKS ? mControlHeaps[block] : -1;
    }

    // ---- Data files ----
    // Reads the base outfit file and database through the data file manager; false when either is
    // missing (the table or database then stays as it was).
    bool LoadDataFiles();
    cClothingDatabase& GetDatabase() { return mDatabase; }
    const cClothingDatabase& GetDatabase() const { return mDatabase; }
    // One package folder: its "clothing-metadata.txt" names a description file of three lines (outfit
    // name, outfit file, database file), all plain names inside the folder. False, logged, for a package
    // that is refused (a name leaving the folder, too few free downloadable slots, a missing file).
    bool ReadClothingPackage(const char* folder, bool fromPackage);
    // The downloadable-content manager's handlers: every listed package, and the packages gone.
    static void OnMetadataRegistered();
    static void OnPackagesReset();
    void ResetPackages();
    int32_t GetPackageCount() const { return mPackageCount; }
    // The four strings the clothing screens show per package: outfit name, folder, slot name, folder.
    const char* GetPackageString(int32_t package, int32_t which) const;

    // ---- Part names ----
    static const char* GetPartPrefix(int32_t part);
    // The suffix a reset puts on ("" for the facewear, which has none); null outside 0 to 6.
    static const char* GetDefaultSuffix(int32_t part);
    // Prefix and suffix into out; false (out empty) for a part outside 0 to 6 or a name that does not fit.
    static bool BuildPartName(const char* suffix, int32_t part, char* out, int32_t size);
    // Whether the part loaded for the player is a default or empty one.
    bool IsPartDefault(int32_t player, int32_t part) const;
    // The foley or shoe type of the part: its database entry's last column hash, 0 for none.
    uint32_t GetFoleyType(const char* suffix, int32_t part) const;
    // The shoe type (40 to 44) of a feet part name: the first listed piece of name it holds decides.
    static int32_t GetShoeTypeOfName(const char* feetName);
    int32_t UpdateShoeType(int32_t player);
    int32_t GetShoeType(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mShoeTypes[player] : SHOE_TYPE_DEFAULT;
    }

    // ---- Outfits ----
    // Puts every part the outfit names on the player slot's actor through "PlayerPutOnClothing" (the
    // facewear comes off for a "NONE" facewear); with the animation a change event follows. Nothing for
    // a slot outside the player slots in use or an outfit above 190.
    void ApplyOutfit(int32_t player, int32_t outfit, bool withAnimation, bool putOn = true, int32_t routingMode = 0);
    // One part of an outfit; nothing for a "NONE" part or a part outside 0 to 6.
    void ApplyOutfitPart(int32_t player, int32_t outfit, int32_t part, bool putOn);
    int32_t GetRequestedOutfit(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mRequestedOutfits[player] : -1;
    }
    // The outfit's compared parts all match what the actor wears ("NONE" parts are not compared, the
    // head never fails, "pellor_over" is matched by "pellor_under"); an outfit comparing nothing fails.
    bool OutfitMatchesActor(int32_t outfit, const cGameActor* actor) const;
    bool IsWearingOutfit(const cGameActor* actor, int32_t outfit) const;
    int32_t CountWornOutfits(const cGameActor* actor) const;
    // The n-th outfit the actor wears, or -1.
    int32_t GetWornOutfit(const cGameActor* actor, int32_t n) const;

    // The stored parts of the player's progress record back on the player slot, each through
    // "PlayerPutOnClothing" (a stored empty name takes that part off).
    void RestoreOutfit(int32_t player, const cPlayerDataTracker& tracker);
    // The level start's clothing. In the game show's flow or on the bike tutorial: one player slot and
    // outfit 5. In a network game: two player slots and, on the host, the co-op default outfits. Else
    // one player slot and the stored parts, or outfit 131 when a stored part other than the facewear
    // is empty (or there is no record).
    void ApplyLevelStartClothing(bool gameShowOrTutorial, const cPlayerDataTracker* tracker);

    // ---- Modes and player slots ----
    // 0 and 1 one player slot, 2 two; false when the mode is already that.
    bool SetMode(int32_t mode);
    int32_t GetMode() const { return mMode; }
    int32_t GetPlayerSlotCount() const { return mMode == MODE_COOP ? 2 : 1; }
    // The put-on event as every machine handles it: kind 0 a part, 1 the change animation, 2 co-op.
    void HandlePutOnClothing(const cPlayerPutOnClothingBroadcastEvent& event);
    // The part's files are loaded into the player slot's model slot and the part reported to the actor.
    void LoadClothingPart(int32_t player, int32_t part, const char* suffix, bool fallback);
    void UnloadClothingPart(int32_t player, int32_t part);
    // ---- Part loading ----
    static constexpr int32_t MAX_QUEUED_COMPLETED_ASYNC_LOADS = 14;
    static constexpr uint32_t TEXTURE_SET_FLAGS = 0x20000000;
    static constexpr int32_t LOAD_NAME_SIZE = 256;
    static constexpr const char* CLOTHING_FOLDER = "data/models/clothing/";
    // Model slot bits 0-15, file 16-19, piece count 20, part 21-24, player slot 25-27, 3 in 29-30.
    static uint32_t MakeLoadId(int32_t modelSlot, int32_t file, int32_t pieces, int32_t part, int32_t player);
    // A finished piece of the zone loader (two per part: model, then texture set). Once both are queued
    // the part's old pieces go, the new ones are made and the part is attached. The load's file becomes
    // the manager's.
    void OnClothingLoadComplete(tClothingPieceLoad& load);
    // The zone streaming loader's clothing handler, context the manager.
    static void OnPieceLoaded(void* context, tClothingPieceLoad& load);
    int32_t GetLoadsInFlight() const { return mLoadsInFlight; }
    int32_t GetQueuedCompletions() const { return mNumCompleted; }
    // The model slot that holds the part now (the part's own slot when none does); -1 outside the table.
    int32_t GetCurrentModelSlot(int32_t player, int32_t part) const {
        return player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS ? mCurrentModelSlots[player][part]
                                                                                    : -1;
    }
    // Empty when no load is pending for the part.
    const char* GetPendingName(int32_t player, int32_t part) const;
    static int32_t GetChangeVariant() { return sChangeVariant; }
    bool IsChangeInProgress() const { return mChangeInProgress; }
    void SetChangeInProgress(bool inProgress) { mChangeInProgress = inProgress; }

    bool IsChangePending() const { return mChangePending; }
    // The game object's clear: no change pending and every part of every player named "".
    void Clear() {
        mChangePending = false;
        for (auto& parts : mPartNames)
            for (cStringName& name : parts) name.Set("");
    }
    // Null for a player or part outside the table.
    const cStringName* GetPartName(int32_t player, int32_t part) const {
        return player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS ? &mPartNames[player][part]
                                                                                    : nullptr;
    }
    void SetPartName(int32_t player, int32_t part, const char* name) {
        if (player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS) mPartNames[player][part].Set(name);
    }

    // ---- Dispensed clothing ----
    // The four part groups, each with its own emote: feet (6), head (1, 2), headwear (0), body (3, 4, 5).
    enum eGroup : int32_t { GROUP_FEET, GROUP_HEAD, GROUP_HEADWEAR, GROUP_BODY, NUM_GROUPS };
    static constexpr int32_t DEFAULT_EMOTE = 0;
    // The prompt a worn dispenser shows: take the clothes off again.
    static constexpr int32_t WORN_PROMPT_TEXT_ID = 50406;
    static constexpr int32_t NUM_PART_FLAGS = 64;
    // Leg flags that make the legs cover the feet.
    static constexpr uint32_t LEG_COVERS_FEET = 0x800 | 0x1000;

    // Null for a player or part outside the table.
    const tClothingSource* GetSource(int32_t player, int32_t part) const {
        return player >= 0 && player < NUM_PLAYERS && part >= 0 && part < NUM_PARTS ? &mSources[player][part] : nullptr;
    }
    // Remembers (or, when the player already wears the dispenser's clothing, forgets) which dispenser
    // gave each part of the groups the definition touches, and answers the emote that now applies.
    int32_t RecordClothingSources(cClothingDispenserItem* part, int32_t player);
    // Whether the player wears the definition's clothing: with a whole outfit, every part that has a
    // giver came from it (and one does); otherwise any part did.
    bool IsWearing(const cClothingDispenserItem& part, int32_t player) const;
    // Every part with a default suffix put on the player slot's actor again; the facewear comes off.
    void ResetToDefaults(int32_t player);
    // The clothing part table's flags by part name (a name not in it has none).
    uint32_t GetPartFlags(const char* partName) const;
    bool SetPartFlags(const char* partName, uint32_t flags);
    bool mClothingChanged = false;

    // ---- Profile reset, collected clothing, outfit pairs and the poker table ----
    static constexpr int32_t COLLECTED_CLOTHING_CATEGORY = 8;
    static constexpr int32_t GAME_MODE_GAME_SHOW = 3;
    // The profile reset: unless the skip-reset byte is set, the progress record's stored parts go back
    // to their defaults, and the local player's record takes its pending values and, again, the parts
    // loaded for it.
    void OnProfileReset() override;
    void SetSkipReset(bool skip) { mSkipReset = skip; }
    // Sitting down at the poker table: the local player's parts that are not default ones, the hands
    // aside, take the poker variants that variantOf (part, suffix, variant out, its size) names. The
    // number of parts switched.
    using tPokerVariantOf = std::function<bool(int32_t, const char*, char*, size_t)>;
    int32_t SwitchLocalPlayerToPoker(const tPokerVariantOf& variantOf);

    // ---- Player actors ----
    // The first free of the four player slots takes the actor: its slot, or -1 (not registered) when
    // all four are taken or the actor already has one.
    int32_t RegisterPlayerActor(const cGameActor* actor);
    // Frees the first slot that holds the actor: true; false (nothing changed) when none does.
    bool ReleasePlayerSlot(const cGameActor* actor);
    // RegisterPlayerActor, then every part already loaded in the slot reported to the actor's record.
    bool RegisterPlayer(cGameActor* actor);
    // In co-op the slot (0 to 3) of the actor among the registered player actors; 0 otherwise, and 0
    // for an actor that is not registered.
    int32_t GetPlayerSlotOfActor(const cGameActor* actor) const;
    const cGameActor* GetRegisteredPlayerActor(int32_t slot) const {
        return slot >= 0 && slot < NUM_PLAYERS ? mPlayerActors[slot] : nullptr;
    }

    cClothingTable& GetOutfitTable() { return mOutfits; }
    const cClothingTable& GetOutfitTable() const { return mOutfits; }

    // ---- The fireball costume (clothingsteps.cpp) ----
    static constexpr int32_t FIREBALL_SHOTS = 99999;
    static constexpr int32_t FIREBALL_ATTACK_STATE = 222;
    static constexpr int32_t FIREBALL_CHARGE_STATE = 223;
    // For each player slot whose actor wears outfit 6: its fireball record's frame step, and a
    // "Fireball" held by the scene's player of that index outside the two attack states is dropped.
    void UpdateFireballs(float seconds);
    // A part load of the player slot has completed: a wearer of outfit 6 has the fireball armed.
    void ArmFireball(int32_t player);

    // ---- The statistics walk (clothingsteps.cpp) ----
    // The debug switch: while on, every outfit is worn in turn on player slot 0 and a line of memory
    // statistics written for each, over four passes (all parts, textures, vertex data, control).
    static inline bool sStatisticsWalk = false;
    static constexpr int32_t NUM_STATISTICS_PASSES = 4;
    static constexpr int32_t STATISTICS_FRAMES_PER_OUTFIT = 6;
    static constexpr const char* STATISTICS_HEADER =
        "outfit name,CLOTHING_PART_HEADWEAR,CLOTHING_PART_HEAD,CLOTHING_PART_FACEWEAR,CLOTHING_PART_CHEST,"
        "CLOTHING_PART_HANDS,CLOTHING_PART_LEGS,CLOTHING_PART_FEET,\n";
    // The files go beside the game's heap dumps, under fixed names only.
    static constexpr const char* STATISTICS_FOLDER = "memdumps";
    // The pass's file name ("clothing_stats.csv" ...); null outside the four passes.
    static const char* GetStatisticsFileName(int32_t pass);
    // The outfit the walk wears after the given one (-1: the first), skipping 106, 124 and 144 to 147;
    // above 190 once the pass is through.
    static int32_t NextStatisticsOutfit(int32_t outfit);
    // The walk's frame: nothing while the switch is off or a part load is in flight.
    void StepStatisticsWalk();

    // ---- The looter capture (clothingsteps.cpp) ----
    static constexpr const char* LOOTER_TELEPORT = "LooterTeleport";
    static constexpr int32_t LOOTER_CAPTURE_DROPS = 12;
    static constexpr float LOOTER_CAPTURE_HEALTH = 600.0f;
    // The mission step: the local player, after the camera reset, goes to the locator "LooterTeleport",
    // is put into outfit 2 with the change animation unless he wears it, drops the first inventory
    // slot's item twelve times over and is left with 600 health. False without a local player.
    bool LooterCapture();

    bool mChangePending = false;

private:
    void Send(cBroadcastEvent& event, int32_t line);
    cGameActor* GetPlayerActor(int32_t player) const;
    void ReadDefaultDispensers();
    void WatchChangeAnimation();
    void ClearPendingLoads();
    bool FindPackagePiece(int32_t part, const char* suffix, const char* full, char* model, char* textures) const;
    void RequestPieces(int32_t player, int32_t part, const char* suffix, uint32_t id, const char* model,
                       const char* textures);
    void ClearCompletionQueue();
    void AttachClothingPart(int32_t player, int32_t part, int32_t modelSlot);
    // The chest's cloth sound and a local player's shoe sound as a part loads or unloads; nothing for a
    // part without a type in the database.
    void PostPartAudio(int32_t player, int32_t part, const char* fullName, bool loaded);
    void HandOverSharedModel(int32_t player, int32_t modelSlot);
    bool CreateSlotHeaps(int32_t player, int32_t slot, int32_t parentHeap);
    cGameActor* GetLocalPlayerActor() const;
    // A part went on: the progress record hears of the change.
    void NoteClothingChange();
    // A local player outside the game show who put on a part a collectable dispenser gave: its name to
    // the clothing collection tracker.
    void ReportCollectedClothing(const cGameActor* actor, int32_t player, int32_t part);
    // Every outfit the actor now wears but outfit 5, with every item it carries: the pair activated.
    void ActivateOutfitItemPairs(cGameActor* actor);

    void WriteStatisticsLine(int32_t outfit);
    void EndStatisticsPass();
    void DropIdleFireball(int32_t player);

    static cClothingManager* sInstance;
    static int32_t sChangeVariant;

    std::FILE* mStatisticsFile = nullptr;
    int32_t mStatisticsPass = 0;
    int32_t mStatisticsOutfit = -1;
    int32_t mStatisticsFrames = 0;

    int32_t mMode = MODE_SINGLE;
    tClothingModelSlot mModelSlots[NUM_PLAYERS][NUM_CLOTHING_MODEL_SLOTS];
    uint8_t* mPlayerBlocks[NUM_PLAYER_BLOCKS] = {};
    int32_t mControlHeaps[NUM_PLAYER_BLOCKS] = {-1, -1};
    int32_t mBuiltPlayerSlots = 0;
    cStringName mPendingNames[NUM_PLAYERS][NUM_PARTS];
    cClothingDatabase mDatabase;
    int32_t mLoadsInFlight = 0;
    tClothingPieceLoad mCompleted[MAX_QUEUED_COMPLETED_ASYNC_LOADS];
    int32_t mNumCompleted = 0;
    int32_t mCurrentModelSlots[NUM_PLAYERS][NUM_PARTS] = {
        {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}};
    int32_t mDefaultDispensers[NUM_DEFAULT_DISPENSERS][2] = {};
    bool mDefaultDispensersRead = false;
    int32_t mShoeTypes[NUM_PLAYERS] = {SHOE_TYPE_DEFAULT, SHOE_TYPE_DEFAULT, SHOE_TYPE_DEFAULT, SHOE_TYPE_DEFAULT};
    int32_t mRequestedOutfits[NUM_PLAYERS] = {-1, -1, -1, -1};
    bool mChangeInProgress = false;
    bool mChangeAnimationSeen = false;
    bool mSkipReset = false;
    int32_t mPackageCount = 0;
    char mPackageStrings[MAX_PACKAGES][4][PACKAGE_STRING_SIZE] = {};
    const cGameActor* mPlayerActors[NUM_PLAYERS] = {};
    cClothingTable mOutfits;
    cStringName mPartNames[NUM_PLAYERS][NUM_PARTS];
    tClothingSource mSources[NUM_PLAYERS][NUM_PARTS];
    int32_t mEmotes[NUM_PLAYERS][NUM_GROUPS][2] = {};  // current, previous
    struct tPartFlags {
        uint32_t mNameHash = 0;
        uint32_t mFlags = 0;
    };
    tPartFlags mPartFlags[NUM_PART_FLAGS];
    int32_t mPartFlagCount = 0;
};
