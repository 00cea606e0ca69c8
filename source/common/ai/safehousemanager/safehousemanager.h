// The safe house manager: the persistent records of every named survivor and story character, built
// once from the character definitions and carried across levels; the delivery of the party and the
// rescue sequence on a safe-house level, and the staging of its rooms (who sits where). The mission
// file's load hands it its flags.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"

class cGameActor;
class cNPCItem;
class cSurvivorItem;
class cProtoAssetFactory;

// One survivor's record. Its base carries what the survivor behaviours keep: the precious item's
// health (kept float 1), the reunion mark (kept flag 1) and the nature index (the record's nature).
// The kept fields belong to the code that writes them; this record keeps, copies and saves them.
struct cNPCPersistentInfo : public tSurvivorRecord {
    static constexpr int32_t MAX_ALIASES = 16;
    static constexpr int32_t NAME_BYTES = 36;  // a saved name: its text, zero-padded
    static constexpr int32_t STATE_NEVER_CHANGED = -1;
    static constexpr int32_t STATE_ENGAGED = 2;
    static constexpr int32_t STATE_REMOVED = 3;
    static constexpr int32_t STATE_AT_LARGE = 4;
    static constexpr int32_t STATE_RESCUED = 5;
    static constexpr int32_t STATE_DEAD = 6;
    static constexpr int32_t STATE_CHOSEN = 7;
    static bool IsValidState(int32_t state) { return state == STATE_NEVER_CHANGED || (state >= 2 && state <= 7); }

    cNPCPersistentInfo();
    // The alias at the index; an index outside the used ones asserts and gives null.
    cNPCItem* GetAlias(int32_t index) const;
    // The first alias present whose "NPCType" is 0 (a survivor), or null.
    cNPCItem* GetSurvivorAlias() const;
    // Met now: the met flag, and the first-met flag when it was clear.
    void MarkMet() {
        mMet = 1;
        mFirstMet = 1;
    }
    static void SetName(char (&name)[NAME_BYTES], const char* text);

    int32_t mNameId = 0;
    int32_t mState = STATE_NEVER_CHANGED;
    int32_t mNPCType = 3;
    int32_t mKeptInt1 = 0;
    int32_t mKeptInt2 = -1;
    int32_t mKeptInt3 = 0;
    uint8_t mMet = 0;
    uint8_t mFirstMet = 0;
    cNPCItem* mAliases[MAX_ALIASES] = {};
    int32_t mAliasCount = 0;
    char mDestinationName[NAME_BYTES] = {};
    int32_t mHealthState = 0;
    uint8_t mKeptFlag2 = 0;
    float mBudget = 1000.0f;
    float mKeptFloat2 = 0.0f;
    float mKeptFloat3 = 0.0f;
    int32_t mKeptInt4 = 0;
    char mFollowItemName[NAME_BYTES] = {};
    float mFollowDistance = 0.0f;
};

// One rescued survivor of a safe-house record: its character name hash, its kind (5 for a survivor who
// plays at the strip table) and its poker record (the strip stage 0 to 5; -1 while not set).
struct tSafehouseEntry {
    static constexpr int32_t KIND_POKER_SURVIVOR = 5;
    static constexpr int32_t POKER_RECORD_UNSET = -1;
    static constexpr int32_t POKER_RECORD_DONE = 5;
    uint32_t mNameHash = 0;
    int32_t mKind = 0;
    int32_t mPokerRecord = POKER_RECORD_UNSET;
};
struct tSafehouseRecord {
    static constexpr int32_t MAX_ENTRIES = 16;
    tSafehouseEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
};
// The poker table set-up's view of the survivor records: per record, its strip-poker characters with
// the record's state and their poker stage. The empty table stands where there are no records, and
// tests hand in their own.
class cSafehouseRecords {
public:
    static constexpr int32_t NUM_RECORDS = 256;
    virtual ~cSafehouseRecords() = default;
    // Null for an index outside the table or a record that holds nobody.
    virtual const tSafehouseRecord* GetRecord(int32_t) const { return nullptr; }
};

// A level locator as the staging reads it: its first point and its stored heading.
struct tSafeHouseLocator {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
};

// seam interface
// What the safe house asks of the game around it: the level and players, the party, the NPCs and
// their seats, the locators, the broadcasts, the clock, the camera and the cinematics. The manager
// never looks inside an actor itself; the game answers from its scene, tests script one.
class cSafeHouseWorld {
public:
    virtual ~cSafeHouseWorld() = default;
    virtual int32_t GetLevelId() = 0;
    virtual bool IsPrologueNoteBook() = 0;
    virtual cGameActor* GetLocalPlayer() = 0;
    virtual int32_t GetPlayerIndex(cGameActor* actor) = 0;
    virtual cNPCItem* GetCharacterItem(cGameActor* actor) = 0;
    virtual int32_t GetActorKind(cGameActor* actor) = 0;
    // The party: its deliverable members (with an actor, not left behind, "NoHUDorPP" clear) and the
    // member's drop from the party.
    virtual cGameActor* GetFirstDeliverable() = 0;
    virtual void DropFromParty(cGameActor* actor) = 0;
    virtual void RequestAnimState(cGameActor* actor, int32_t state, int32_t kind) = 0;
    virtual void SetActivity(cGameActor* actor, int32_t activity) = 0;
    // The story: the mission manager's rescue-scene flag, story-intact flag and module value.
    virtual void SetRescueScene(bool on) = 0;
    virtual bool IsStoryIntact() = 0;
    virtual int32_t GetStoryModule() = 0;
    virtual void SetClockPaused(bool paused) = 0;
    virtual int32_t GetClockHour() = 0;
    virtual int32_t GetClockDay() = 0;
    virtual bool IsMinigameArena() = 0;
    virtual bool IsCoopClientWaitingForPeers() = 0;
    virtual int32_t GetFrontEndScreen() = 0;
    // The camera director's modes and view kind.
    virtual void SetCameraMode(int32_t mode, bool specialSubject) = 0;
    virtual int32_t GetCameraViewKind() = 0;
    virtual void PlayCinematic(const char* name, bool localOnly) = 0;
    virtual void DispatchAVEvent(int32_t event) = 0;
    virtual void PostAVResetEvent() = 0;
    virtual void PostGiftQuote(cNPCItem* item, cGameActor* player) = 0;
    // The HUD's pair queue; false when it is full.
    virtual bool QueueGiftNotification(int32_t kind, cNPCItem* item) = 0;
    // Pays a delivered survivor's gift out to the player at once.
    virtual void HandOverGift(cNPCItem* item, cGameActor* player) = 0;
    // The end of the rescue sequence, a sync point every machine passes (Normal routing).
    virtual void SendRescueDoneSyncPoint() = 0;
    // The NPCs: by name, in the ten slots, spawned and removed on this machine only.
    virtual cGameActor* FindNPC(const char* name) = 0;
    virtual int32_t CountNPCs() = 0;
    virtual cGameActor* GetNPCSlot(int32_t slot) = 0;
    virtual void SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour) = 0;
    virtual void DestroyNPC(cGameActor* actor) = 0;
    virtual bool FindLocator(const char* name, tSafeHouseLocator* out) = 0;
    // The seat the NPC's status remembers, and the NPC's place.
    virtual void SetSeat(cGameActor* actor, const COORD3& position, int32_t kind, float heading) = 0;
    virtual bool GetSeat(cGameActor* actor, COORD3* position, float* heading) = 0;
    virtual COORD3 GetActorPosition(cGameActor* actor) = 0;
    virtual void PlaceActor(cGameActor* actor, const COORD3& position, float heading) = 0;
    virtual bool IsSphereInMainView(const COORD3& centre, float radius) = 0;
    virtual bool AreCharacterAssetsLoaded(cNPCItem* item) = 0;
    virtual bool AreAllCharactersLoaded() = 0;
    // The area event (MissionTrigger 6, Normal routing); every machine runs SetAreaPopulation.
    virtual void SendAreaChange(int32_t player, int32_t areaToEmpty, int32_t areaToFill) = 0;
    // The mission NPCs of the safe-house levels: their names (at most the count given), their removal
    // and the re-run of their spawn actions.
    virtual int32_t GetMissionSurvivorNames(char (*names)[32], int32_t capacity) = 0;
    virtual void RemoveMissionNPCs() = 0;
    virtual void RerunMissionSpawns() = 0;
    virtual int32_t GetPokerOpponentValue(const char* characterName) = 0;
    // The text of a name in the game's character name list, or null.
    virtual const char* FindCharacterName(uint32_t nameHash) = 0;
    // The local player to the boiler room: false without the player or the locator.
    virtual bool MoveToBoilerRoom() = 0;
    // The name of the trigger volume the area tracking is told of, or null.
    virtual const char* GetVolumeName(tAIWord volume) = 0;

    // The game's world, which a manager without one of its own asks; null until installed.
    static cSafeHouseWorld* GetInstalled() { return sInstalled; }
    static void Install(cSafeHouseWorld* world) { sInstalled = world; }

private:
    static inline cSafeHouseWorld* sInstalled = nullptr;
};

class cSafeHouseManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_RECORDS = 256;
    static constexpr int32_t MAX_NPCITEM_PROXIES_TO_PROCESS = 512;
    static constexpr int32_t LEVEL_SAFEHOUSE = 40;
    static constexpr int32_t LEVEL_PROLOGUE_SAFEHOUSE = 18;
    static constexpr int32_t NUM_AREAS = 4;
    static constexpr int32_t AREA_NONE = 4;
    static constexpr int32_t AREA_POKER = 3;
    static constexpr int32_t ROOM_SEATS = 10;
    static constexpr int32_t NUM_DOORS = 11;
    static constexpr int32_t QUEUE_CAPACITY = 10;  // a whole party of ten
    static constexpr int32_t NUM_MISSION_SURVIVORS = 10;
    static constexpr int32_t NUM_SEAT_KINDS = 6;
    static constexpr int32_t NUM_SEATS = 14;
    static constexpr int32_t SAFEHOUSE_BEHAVIOUR = 23;
    static constexpr float HIDDEN_HEIGHT = -100.0f;
    static constexpr uint32_t SERIALISE_COOP = 0x2;
    static constexpr int32_t SEAT_GENERIC = 0, SEAT_FLOOR = 1, SEAT_CHAIR = 2, SEAT_COT = 3, SEAT_LEAN = 4,
                             SEAT_RESERVED = 5;

    explicit cSafeHouseManager(cScene* scene);
    ~cSafeHouseManager() override;

    // ---- The records ----
    // Builds the records from the character definitions of the factory (once; the manager's creation
    // does it when the item definitions are loaded).
    void BuildRecords(cProtoAssetFactory* items);
    int32_t GetRecordCount() const { return mRecordCount; }
    cNPCPersistentInfo* GetPersistentInfo(uint32_t index);
    cNPCPersistentInfo* FindPersistentInfo(const char* objectName);
    cNPCPersistentInfo* FindPersistentInfoByHash(uint32_t objectNameHash);
    cNPCPersistentInfo* FindPersistentInfoById(int32_t nameId);
    int32_t CountRescued() const;
    int32_t CountRescuedForStats() const;
    bool CanSpawnSurvivor(const char* objectName);
    void MarkRescued(const char* objectName);
    // The state of the record of the character with the object name hash (-1 without one); a state
    // set for a name without a record is refused.
    static constexpr int32_t SURVIVOR_STATE_UNCHANGED = cNPCPersistentInfo::STATE_NEVER_CHANGED;
    int32_t GetSurvivorState(uint32_t nameHash) const;
    bool SetSurvivorState(uint32_t nameHash, int32_t state);
    // The poker table's view of the records (a test's own view when one is set).
    const cSafehouseRecords& GetRecords() const { return mRecordsView != nullptr ? *mRecordsView : mOwnView; }

    // ---- The events of the records ----
    void OnNPCDamageKilled(cGameActor* npc);
    void OnSurvivorDelivered(cGameActor* npc, bool skipQueue);
    void OnNPCLeftParty(cGameActor* npc, const char* name);
    void OnActorKilled(cGameActor* attacker, cProp* prop, cGameActor* actor) override;

    // ---- The manager's life ----
    void Init() override;
    void Update(float seconds) override;
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    // The first-met flags of all records, one byte each: the profile's save carries them.
    bool SerialiseFirstMetFlags(cSerializeStream* stream, uint32_t* position);
    void OnLevelReady() override { OnWorldReady(); }
    void OnWorldReady();
    void OnLevelTransitionFinishing() override { OnResetForReload(); }
    void OnResetForReload();
    void OnProfileReset() override { OnWorldUnload(); }
    void OnWorldUnload();
    void OnTriggerVolumeEntered(tAIWord actor, tAIWord volumeName) override;
    void OnCinematicEnd(const cCinematic* cinematic) override;
    void OnCharacterLoadCheck();
    void OnSinglePlayerToMultiPlayer(int32_t) override;
    // The rescue sequence's end, through its sync point.
    void OnRescueSequenceDone();
    static void OnRescueSyncPoint(int32_t kind, void* manager);

    // ---- The rooms ----
    void SetAreaPopulation(int32_t player, int32_t areaToEmpty, int32_t areaToFill);
    void EmptyArea(int32_t area);
    void FillArea(int32_t area);
    // Seats up to count rescued survivors in the area; the number seated.
    int32_t FillSeats(int32_t area, int32_t count);
    void SeatPokerOpponents();
    // The area a volume name stands for (AREA_NONE for any other).
    static int32_t AreaOfVolume(const char* name);
    // What a player's walk from one area to another empties and fills (AREA_NONE for neither).
    static void ChooseAreaChange(bool coopRooms, int32_t otherArea, int32_t oldArea, int32_t newArea,
                                 int32_t* areaToEmpty, int32_t* areaToFill);
    // The seat kind a survivor takes, by the kinds' counts of this filling.
    struct tSeatChoice {
        const char* mName = "";
        int32_t mHealthState = 0;
        bool mNotUpSkirtSafe = false;
        bool mNight = false;
        int32_t mBonus = 0;
    };
    static int32_t ChooseSeatKind(const tSeatChoice& choice, const int32_t (&counts)[NUM_SEAT_KINDS]);
    // The seat number at position j of kind k's order.
    static int32_t SeatOrder(int32_t cursor, int32_t rotation, int32_t kind, int32_t position);
    // The poker seat locator of a character name, or null.
    static const char* PokerSeatOf(const char* name);

    // ---- State the tests and the other managers read ----
    bool IsSafeHouseLevel();
    static bool IsSafeHouseLevelId(int32_t level);
    void SetWorld(cSafeHouseWorld* world) { mWorld = world; }
    cSafeHouseWorld* GetWorld() const { return mWorld != nullptr ? mWorld : cSafeHouseWorld::GetInstalled(); }
    // The three survivors of the shopping boxes lose the flag of their records.
    void ClearShoppingBoxesFlag();
    int32_t GetPlacement(int32_t area, int32_t position) const {
        return area >= 0 && area < NUM_AREAS && position >= 0 && position < ROOM_SEATS ? mRoomPlacements[area][position]
                                                                                       : -1;
    }
    int32_t GetPlayerArea(int32_t player) const { return player >= 0 && player < 2 ? mPlayerAreas[player] : 0; }
    int32_t GetFillCursor() const { return mFillCursor; }
    int32_t GetStopIndex() const { return mStopIndex; }
    int32_t GetPokerPlacementCount() const;
    int32_t GetArrivalCount() const { return mArrival.mCount; }
    int32_t GetLeavingCount() const { return mLeaving.mCount; }
    cGameActor* GetGiftFront() const { return mGifts.mCount > 0 ? mGifts.mActors[0] : nullptr; }
    bool IsBoilerRoomEntryPending() const { return mBoilerRoomEntryPending != 0; }
    void SetArrivalStoryEnabled(bool on) { mArrivalStoryEnabled = on ? 1 : 0; }
    bool IsArrivalStoryEnabled() const { return mArrivalStoryEnabled != 0; }
    void SetRoomFillingEnabled(bool on) { mRoomFillingEnabled = on ? 1 : 0; }
    void SetNoRoomLogic(bool on) { mNoRoomLogic = on ? 1 : 0; }
    // The missions' switches: room 0 is not populated; the one switch of the player-state action's
    // code 77; the gift prop placed last (the next placement puts it on its locator).
    uint8_t mNoRoomZeroPopulation = 0;
    uint8_t mMissionSwitch = 0;
    tPropHandle mCurrentGift;
    static int32_t GetRoomCapacity() { return sRoomCapacity; }
    static void SetRoomCapacity(int32_t capacity) { sRoomCapacity = capacity; }

    // The load step that follows the missions' hand-over.
    void Load(uint32_t flags) {
        mLoadFlags = flags;
        ++mLoadCount;
    }
    uint32_t GetLoadFlags() const { return mLoadFlags; }
    // Arrivals or gifts wait to be handed out (the HUD's markers stand aside meanwhile).
    bool HasQueuedWork() const { return mArrival.mCount > 0 || mGifts.mCount > 0; }

private:
    // A queue of actors in arrival order.
    struct tActorQueue {
        cGameActor* mActors[QUEUE_CAPACITY] = {};
        int32_t mCount = 0;
        bool Push(cGameActor* actor);
        cGameActor* Pop();
        void Clear() { mCount = 0; }
    };
    // The records' view for the poker table, built on request.
    class cRecordsView : public cSafehouseRecords {
    public:
        explicit cRecordsView(const cSafeHouseManager& owner) : mOwner(owner) {}
        const tSafehouseRecord* GetRecord(int32_t index) const override;

    private:
        const cSafeHouseManager& mOwner;
        mutable tSafehouseRecord mScratch;
    };

    cNPCPersistentInfo* RecordOf(cGameActor* actor);
    cNPCPersistentInfo* NewRecord(cNPCItem* item);
    void CopySurvivorValues(cNPCPersistentInfo& record, const cNPCItem* item);
    void Kill(cNPCPersistentInfo* record);
    void LeaveParty(cNPCPersistentInfo* record);
    void DeliverParty();
    void CollectMissionSurvivors();
    bool IsMissionSurvivor(const char* name) const;
    void SortArrivals();
    void NextGiftGiver();
    void HandOutAtOnce();
    void MoveHiddenNPCsToSeats();
    bool SerialiseRecord(cSerializeStream& stream, uint32_t& position, cNPCPersistentInfo& record);
    void DestroyNPCOfRecord(int32_t recordIndex);

    cSafeHouseWorld* mWorld = nullptr;
    tActorQueue mArrival;
    tActorQueue mGifts;
    tActorQueue mLeaving;
    float mSequenceTimer = 0.0f;
    uint8_t mFirstArrivalDone = 0;
    uint8_t mSpareFlag = 0;
    uint8_t mArrivalStoryEnabled = 0;
    uint8_t mFirstRescueCinematicPending = 0;
    uint8_t mWaitingForCharacters = 0;
    char mLastAreaName[cNPCPersistentInfo::NAME_BYTES] = {};
    cNPCPersistentInfo mRecords[MAX_RECORDS];
    int32_t mRecordCount = 0;
    int32_t mRecordsMade = 0;  // the counted records and the extra proxy records after them
    bool mRecordsBuilt = false;
    uint8_t mNoRoomLogic = 0;
    uint8_t mBoilerRoomEntryPending = 0;
    int32_t mPlayerAreas[2] = {};
    int32_t mRoomPlacements[NUM_AREAS][ROOM_SEATS];
    int32_t mPokerPlacements[ROOM_SEATS];
    int32_t mStopIndex = 255;
    int32_t mFillCursor = 0;
    char mMissionSurvivors[NUM_MISSION_SURVIVORS][32] = {};
    int32_t mArea0Reserve = 0;
    int32_t mSeatRotation = 0;
    uint8_t mRoomFillingEnabled = 1;
    uint8_t mNoFillingOfArea0 = 0;
    uint8_t mQuickRescue = 0;
    cProp* mCurrentGiftProp = nullptr;
    cRecordsView mOwnView{*this};
    const cSafehouseRecords* mRecordsView = nullptr;
    uint32_t mLoadFlags = 0;
    int32_t mLoadCount = 0;

    static inline int32_t sRoomCapacity = 10;
};

// The health state a survivor shows: 0 with the flag set, else its record's, else the item's own.
int32_t GetSurvivorHealthState(const cNPCItem* item, bool ignore);
