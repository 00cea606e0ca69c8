// The mission manager: one mission for each definition of the current module, the three sorted
// mission lists, the waiting list and start queue, the pending-action table and the per-frame store
// update. The host decides which mission starts and ends; the decision travels as a MissionManage
// event that every machine applies.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/templates/queue.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/missionmanager/guidearrowlogic.h"
#include "source/common/ai/missionmanager/mission.h"

class cAssetFactoryObject;
class cCharacterManager;
class cCinematic;
class cGameActor;
class cProp;
class cDoor;
class cDynamicProp;
class cScene;
class cPolygon;
class cSpawnPoint;
class cWorkSpace;

// The spawn point of the scene's layout whose name hashes as the name does; none for an empty name.
const cSpawnPoint* FindNamedSpawnPoint(const cScene* scene, const char* name);

// A mission list kept in the story's order: types 11 and 12 first, then the story missions, then type
// 5, then the survivor missions by deadline.
struct tSortedMissionList {
    static constexpr int32_t CAPACITY = 120;
    cMission* mEntries[CAPACITY] = {};
    int32_t mCount = 0;
    int32_t mLimit = CAPACITY;
    int32_t mHighestCount = 0;

    // False (nothing changes) when the count has reached the limit.
    bool InsertSorted(cMission* mission, bool tieFlag);
    bool Remove(const cMission* mission);
    bool Contains(const cMission* mission) const;
    void Clear() { mCount = 0; }
};

class cMissionManager : public cAIInterface {
public:
    static constexpr int32_t MAX_MISSIONS = 345;  // one slot stays free: 344 missions at most
    static constexpr int32_t WAITING_LIST_SIZE = MAX_MISSIONS;
    static constexpr int32_t START_QUEUE_SIZE = 100;
    static constexpr int32_t ACTIVE_LIMIT = 70;
    static constexpr int32_t PREREQUISITE_LIMIT = 120;
    static constexpr int32_t ANNOUNCED_LIMIT = 70;
    static constexpr int32_t MAX_PENDING_ACTIONS = 64;
    static constexpr int32_t MAX_CASES = 20;
    static constexpr int32_t MAX_CASE_PARTS = 4;
    static constexpr int32_t MAX_SPECIAL_MISSIONS = 10;
    static constexpr int32_t NUM_LEVEL_FLAGS = 83;
    static constexpr int32_t NUM_KEY_MISSIONS = 5;
    // Missions start within the next four game hours, rechecked each game hour.
    static constexpr int32_t WAITING_HORIZON = 14400;
    static constexpr int32_t RECHECK_INTERVAL = 3600;
    static constexpr int32_t MANAGE_START = 0;
    static constexpr int32_t MANAGE_END = 1;

    explicit cMissionManager(cScene* scene);
    ~cMissionManager() override;
    cMissionManager(const cMissionManager&) = delete;
    cMissionManager& operator=(const cMissionManager&) = delete;

    cScene* GetScene() const { return mScene; }
    // The missions stand while a front-end dialog or movie holds the game.
    void Update(float frameTime) override;
    // The guide arrow draws in the main view; its debug page joins the debug text.
    void Render(int32_t viewKind) override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float lineHeight) override;
    void OnNotify46(cProp* prop) override;
    void OnActorKilled(cGameActor* killer, cProp* prop, cGameActor* player) override;
    // The game's events the objectives watch, handed to the active missions and then to those of the
    // prerequisite list (host or offline): a prop destroyed (47), a boss battle ended (91: battle index,
    // completion status, player), an NPC joined the party (117: NPC, quiet flag), an NPC died (119:
    // killer, NPC) and an item given to an NPC (127: giver, NPC, prop, key item).
    void OnNotify47(cProp* prop) override;
    void OnBossBattleComplete(int32_t battleIndex, int32_t completionStatus, tAIWord player) override;
    void OnNotify117(tAIWord npc, tAIWord quiet) override;
    void OnNotify119(tAIWord killer, cGameActor* npc) override;
    void OnKeyItemUsed(tAIWord giver, tAIWord npc, tAIWord prop, tAIWord keyItem) override;
    // Every active mission re-arms its level triggers and runs its LevelReady containers.
    void OnLevelReady() override;
    // A level starts loading: every active mission runs its LevelLoading containers.
    void OnLevelLoading();

    // ---- The store update ----
    void UpdateStore(float frameTime);
    void DispatchStartQueue();
    void UpdateActiveMissions(float frameTime);
    void UpdatePendingActions(float frameTime);
    void EndFinishedMissions();
    void UpdateStartQueue();
    // False while a held scripted action holds the missions, or an exclusive cinematic plays.
    bool CanUpdate() const;
    // Whole game seconds of the clock (0 without one).
    int32_t GetGameSeconds() const;
    // Performed on every machine by the MissionManage handler.
    void StartMission(cMission* mission);
    void EndMission(cMission* mission);
    // The one path of a mission event: offered to the active missions, then (when none took it) to
    // the prerequisite list's; true once one took it.
    bool SendEventToMissions(uint32_t eventHash, void* object);
    // The same for the player who raised the event (a mission action's record's player).
    bool SendEventToMissionsFor(uint32_t eventHash, int32_t player);
    bool SendEventToMissions(const char* name) { return name != nullptr && SendEventToMissions(HashName(name), nullptr); }
    // An event that carries a value (a battle's ending); the value is kept for its readers.
    bool SendEventToMissions(const char* name, int32_t value) {
        mLastEventValue = value;
        return SendEventToMissions(name);
    }

    // ---- The pending-action table ----
    // The entry's index; MAX_PENDING_ACTIONS (nothing stored) when full.
    int32_t AddPendingAction(cMissionAction* action);
    void RemovePendingAction(const cMissionAction* action);
    void RemovePendingActionsOfType(uint32_t classHash);
    // The mission's timers leave the table, except those kept alive after the mission's end.
    void RemovePendingTimersOf(const cMission* mission);
    int32_t GetPendingActionCount() const { return mPendingCount; }
    int32_t GetHighestPendingActionCount() const { return mPendingHighest; }
    cMissionAction* GetPendingAction(int32_t index) const {
        return index >= 0 && index < MAX_PENDING_ACTIONS ? mPendingActions[index] : nullptr;
    }

    // ---- Lists ----
    const tSortedMissionList& GetActiveList() const { return mActiveList; }
    const tSortedMissionList& GetPrerequisiteList() const { return mPrerequisiteList; }
    const tSortedMissionList& GetAnnouncedList() const { return mAnnouncedList; }
    int32_t GetWaitingCount() const { return mWaitingCount; }
    cMission* GetWaiting(int32_t index) const {
        return index >= 0 && index < mWaitingCount ? mWaiting[index] : nullptr;
    }
    int32_t GetStartQueueCount() const { return mStartQueueCount; }
    cMission* GetCaseMission(int32_t caseIndex, int32_t part) const;
    int32_t GetSpecialMissionCount() const { return mSpecialCount; }
    cMission* GetSpecialMission(int32_t index) const {
        return index >= 0 && index < mSpecialCount ? mSpecialMissions[index] : nullptr;
    }
    cMission* GetMission(int32_t index) const { return GetMissionRecord(index); }
    cMission* GetCurrentStoryMission() const { return mCurrentStoryMission; }
    cMission* FindStoryMission() const;
    cMission* GetKeyMission(int32_t index) const {
        return index >= 0 && index < NUM_KEY_MISSIONS ? mKeyMissions[index] : nullptr;
    }
    // The level's flag word (every zone until an action changes it); -1 outside the level table.
    int32_t GetLevelFlags(int32_t level) const {
        return level >= 0 && level < NUM_LEVEL_FLAGS ? mLevelFlags[level] : -1;
    }
    void SetLevelFlags(int32_t level, int32_t flags) {
        if (level >= 0 && level < NUM_LEVEL_FLAGS) mLevelFlags[level] = flags;
    }
    // The mission mode the mercenaries read: the module being played.
    int32_t GetMissionMode() const { return mCurrentModule; }
    // The experience the settings choose: 3 e3 demo, 1 prologue, 2 epilogue, else 0.
    static int32_t ChooseModule();
    // A story mission missed its deadline: later story missions fail at once.
    bool IsStoryIntact() const { return mStoryIntact; }
    void SetStoryIntact(bool intact) { mStoryIntact = intact; }
    bool mStoryAbandoned = false;
    bool mPlayerKilled = false;
    // ---- The switches of the player-state action ----
    // The damage factor of survivor victims (1.0 after a reset).
    float mPlayerFactor = 1.0f;
    // The game-clock second of Mirel's last hand-over; far in the past until she makes one.
    static constexpr float NO_HAND_OVER_TIME = -1.0e9f;
    float mLastHandOverTime = NO_HAND_OVER_TIME;
    // The flag the front-end synchroniser consults.
    bool mFrontEndSyncFlag = false;
    // Set while a level starts; quitting to the menu clears it.
    bool mLevelStartFlag = false;
    // The level's variant swap is off until the next level starts.
    bool mVariantSwapDisabled = false;
    // The mission to start when the game starts next; quitting to the menu empties it.
    static constexpr int32_t PENDING_MISSION_NAME_LENGTH = 64;
    char mPendingMissionName[PENDING_MISSION_NAME_LENGTH] = {};
    // Set by a player-killed trigger: the audio-visual manager drops its next pending kind-6 reaction.
    bool mDropNextKind6Reaction = false;
    bool mDirty = false;
    // An action that holds the missions while it waits.
    cMissionAction* mHeldScriptedAction = nullptr;
    int32_t mHeldPlayer = 4;

    // Set once the mission side has dealt with the player going down.
    bool mPlayerDownHandled = false;

    // Where zombies without a free spawn position are put; each use moves it on.
    COORD3& GetZombieHoldingPosition() { return mZombieHoldingPosition; }

    // The preparation before a mission file is handed over: no missions, every list, queue and story
    // field cleared, the module chosen from the settings.
    void Reset();
    // The new game's story fields.
    void ResetStory();
    void Init() override { ++mInitCount; }
    // Makes the definition's mission; asserts and ignores it when 344 are kept.
    cMission* AddMission(cMissionDefinition* definition);
    // The last mission event sent, and how many were.
    uint32_t GetLastMissionEventHash() const { return mLastEventHash; }
    int32_t GetMissionEventCount() const { return mEventCount; }
    int32_t GetLastMissionEventValue() const { return mLastEventValue; }
    // The store the local player stands in, 0 outside every store; 0 until the missions follow the player.
    int32_t GetCurrentStore() const { return mCurrentStore; }
    // The two completion steps once every mission of the file is added.
    void ResolveLinks();
    void BuildCaseTable();

    // Only the definitions of the current module become missions.
    int32_t GetCurrentModule() const { return mCurrentModule; }
    void SetCurrentModule(int32_t module) { mCurrentModule = module; }
    int32_t GetMissionCount() const { return mMissionCount; }
    const cMissionDefinition* GetMissionDefinition(int32_t index) const {
        const cMission* mission = GetMissionRecord(index);
        return mission != nullptr ? mission->mDefinition : nullptr;
    }
    // The props the missions watch, held by handle: a new one takes the first empty slot (a slot whose
    // prop has gone is empty); none when all are taken.
    static constexpr int32_t NUM_WATCHED_PROPS = 5;
    bool WatchProp(cDynamicProp* prop);
    cDynamicProp* GetWatchedProp(int32_t slot) const {
        return slot >= 0 && slot < NUM_WATCHED_PROPS ? mWatchedProps[slot].Get() : nullptr;
    }
    void ForgetWatchedProp(const cDynamicProp* prop);
    // The prop each player holds for a mission (none when it holds none).
    static constexpr int32_t NUM_PLAYER_PROPS = 4;
    cDynamicProp* GetPlayerProp(int32_t player) const {
        return player >= 0 && player < NUM_PLAYER_PROPS ? mPlayerProps[player] : nullptr;
    }
    void SetPlayerProp(int32_t player, cDynamicProp* prop) {
        if (player >= 0 && player < NUM_PLAYER_PROPS) mPlayerProps[player] = prop;
    }
    // The active missions of type 5: while one runs (or the story is abandoned), survivors take no
    // gifts.
    int32_t CountActiveOfType(int32_t type) const;
    bool HasNoType5Mission() const { return CountActiveOfType(5) == 0 && !mStoryAbandoned; }
    bool FindMissionOfType5() const { return CountActiveOfType(5) > 0; }
    // The level a transition goes to, by name and id.
    static constexpr int32_t LEVEL_NAME_LENGTH = 64;
    void SetLevel(const char* name, int32_t level) {
        SafeStrCopy(mLevelName, name ? name : "", LEVEL_NAME_LENGTH);
        mCurrentLevel = level;
    }
    const char* GetLevelName() const { return mLevelName; }
    int32_t GetCurrentLevel() const { return mCurrentLevel; }
    // An NPC's interaction id given back: the missions that hand them out take it again once they run.
    void ReleaseInteractionId(int32_t id) {
        mLastReleasedInteractionId = id;
        ++mReleasedInteractionIds;
    }
    // Whether a mission holds the NPC back; set by the mission code.
    bool IsBlocking(const void* npc) const { return npc != nullptr && npc == mBlockedNPC; }
    const void* mBlockedNPC = nullptr;
    // ---- The radio queues ----
    // Four rings of 16 slots (15 entries), one per level 0 to 3: level 3 holds partner calls, levels
    // 2 and 1 mission calls, level 0 calls that are never rung. The calls themselves come with the
    // radio; the save record, the phone's questions and the end of a mission read and write them here.
    static constexpr int32_t NUM_RADIO_LEVELS = 4;
    static constexpr int32_t RADIO_QUEUE_SLOTS = 16;
    static constexpr int32_t RADIO_QUEUE_ENTRIES = RADIO_QUEUE_SLOTS - 1;
    static constexpr int32_t RADIO_STATE_RINGING = 3;
    static constexpr int32_t RADIO_STATE_MAX = 4;
    struct tRadioCall {
        cMission* mMission = nullptr;
        cMissionAction* mCall = nullptr;
        int32_t mState = 0;
    };
    // False (nothing stored) for a level outside 0..3 or a full ring.
    bool PushRadioCall(int32_t level, const tRadioCall& entry);
    int32_t GetRadioCallCount(int32_t level) const;
    // The n-th entry from the front; an empty entry outside the ring.
    tRadioCall GetRadioCall(int32_t level, int32_t n) const;
    void ClearRadioQueues();
    // The "cMissionPhoneCall" object of that name in the tree of the mission of that name; none when
    // either is unknown.
    cMissionAction* FindPhoneCall(const char* callName, const char* missionName);
    // The call of that name answered by the player: its queue entry taken; a high-priority call rings
    // its answer, ends the player's conversation and runs its first child. AV event 92 in every case a
    // call was found. False when no call was found.
    bool AnswerCallByName(int32_t player, const char* callName, const char* missionName);
    int32_t GetPlayingRadioLevel() const { return mPlayingRadioLevel; }
    // ---- The calls the phone answers ----
    // The scene time of the last radio activity; the highest level (3 to 1) whose front entry rings
    // (0 for none); whether level 3 holds an entry; whether any level does.
    float mLastChangeTime = 0.0f;
    float GetLastChangeTime() const { return mLastChangeTime; }
    // ---- The radio ----
    // Entry states: none, waiting, taken (answered), ringing or in progress, missed (put away ringing).
    static constexpr int32_t RADIO_STATE_NONE = 0;
    static constexpr int32_t RADIO_STATE_WAITING = 1;
    static constexpr int32_t RADIO_STATE_TAKEN = 2;
    static constexpr int32_t RADIO_STATE_MISSED = 4;
    static constexpr float RADIO_RING_AFTER = 5.0f;
    static constexpr float RADIO_LOW_RING_AFTER = 10.0f;
    static constexpr float RADIO_PAUSE = 4.0f;
    static constexpr float RADIO_LOW_TIMEOUT = 6.0f;
    static constexpr float RADIO_HIGH_TIMEOUT = 20.0f;
    static constexpr float RADIO_PARTNER_TIMEOUT = 30.0f;
    static constexpr float RADIO_BACK_WINDOW = 120.0f;
    static constexpr int32_t RADIO_FIRST_LINE = 81800;
    static constexpr int32_t RADIO_LINE_COUNT = 3;
    static constexpr int32_t RADIO_LINE_DRAWS = 5;
    static constexpr int32_t AV_RADIO_MISSED = 91;
    static constexpr int32_t AV_RADIO_QUIET = 92;
    // A mission's call joins the level of its priority (0: level 1, 1: level 2, else level 0, never
    // rung) unless queued already; nothing without a local player. False when refused.
    bool QueueMissionCall(cMission* mission, cMissionAction* call);
    bool QueueMissionCall(cMission* mission, cMissionAction* call, int32_t priority);
    // A co-op partner calls: it rings at once when the radio is free.
    void QueuePartnerCall();
    // The player answered the ringing call.
    void AnswerCall(const tRadioCall& entry);
    void ClearPartnerCalls();
    tRadioCall GetCurrentRadioCall() const;
    bool IsRadioBusy() const { const int32_t level = GetActiveQueueLevel(); return level == 2 || level == 3; }
    int32_t GetMissedCallLevel() const { return FrontLevelInState(RADIO_STATE_MISSED); }
    bool HasMissedCall() const;
    void AnnounceTakenCalls();
    void DropUntakenCalls();
    virtual void ReplayRadioCalls();
    // The ringing step of the store update.
    void UpdateRadioCalls();
    void PurgeFinishedCalls();
    // The ring time-outs (while a call rings for the local player).
    void UpdateRadioTimeouts();
    // The reactions: the radio taken out (on) or put away, a call finished, the radio picked up to
    // listen, the partner's call ended, and any activity that delays the next ring.
    void OnRadioUsed(bool on, cGameActor* player);
    void OnCallFinished(bool interrupted, cGameActor* actor);
    void OnRadioPickedUp(cGameActor* actor);
    void NoteRadioActivity();
    // The radio's picked-up notice, at most once each half second per actor.
    void OnIncomingCall(cGameActor* actor) override { OnRadioPickedUp(actor); }
    // Whether a call rings for the actor (the local player).
    bool IsRingingFor(const cGameActor* actor) const;
    // Whether radio calls may play; the level ready sets it again.
    uint8_t mRadioAllowed = 1;
    // Calls rung, and the level of the last (a ring's notice has no listener of its own yet).
    int32_t mRingCount = 0;
    int32_t mLastRingLevel = 0;
    int32_t GetActiveQueueLevel() const { return FrontLevelInState(RADIO_STATE_RINGING); }
    // The highest level among 3, 2, 1 whose front entry is in that state; 0 for none.
    int32_t FrontLevelInState(int32_t state) const;
    bool IsTopQueueNonEmpty() const { return GetRadioCallCount(3) > 0; }
    bool HasQueuedEntries() const;

    // ---- The door memory ----
    // Doors by the name hash of their placement (0: an empty entry), with their state and level.
    static constexpr int32_t NUM_DOOR_RECORDS = 100;
    static constexpr int32_t DOOR_STATE_RESET = 1;
    // The entry of the door in this level takes its state; else the first empty entry takes the door;
    // with none free nothing is kept.
    void RememberDoorState(uint32_t doorId, int32_t state);
    // The state remembered for the door in this level; -1 for none.
    int32_t GetRememberedDoorState(uint32_t doorId) const;
    int32_t GetDoorRecordId(int32_t i) const { return i >= 0 && i < NUM_DOOR_RECORDS ? mDoorIds[i] : 0; }
    int32_t GetDoorRecordState(int32_t i) const { return i >= 0 && i < NUM_DOOR_RECORDS ? mDoorStates[i] : 0; }
    // The door game object of this level whose placement has that name hash; none when it stands not.
    cDoor* FindDoor(uint32_t doorId) const;
    // The level the missions play in: the AI manager's loaded level, else the one a transition named.
    int32_t GetCurrentLevelId() const;

    // ---- The save record and the co-op sync block ----
    static constexpr uint32_t START_GUARD = 0x3579;
    static constexpr uint32_t END_GUARD = 0x9753;
    static constexpr uint32_t SERIALISE_APPLY = cMission::SERIALISE_APPLY;
    // The sectioned save's first section, which a joining player reads: the sync block follows the
    // record there.
    static constexpr uint32_t SERIALISE_SYNC = 0x100000;
    static constexpr int32_t START_LOCATION_LENGTH = 36;
    static constexpr int32_t RADIO_NAME_LENGTH = 64;
    static constexpr int32_t SENT_EVENT_LOG_SIZE = 64;
    static constexpr int32_t NUM_SPAWNER_ENTRIES = 70;
    // The story's record (with the sync block after it in a joining player's section); when reading,
    // nothing is applied unless the whole record was read and every value is in range, and without
    // the apply flag the record is only read past.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // The pending actions, the NPC spawner registry, the sync byte and the watched props a joining
    // player takes over; read, it applies nothing unless the whole block was read and checked.
    bool SerialiseSync(cSerializeStream* stream, uint32_t* cursor, uint32_t flags);
    // The story's values the record keeps; their meaning belongs to the parts that set them.
    char mStartLocationName[START_LOCATION_LENGTH] = {};
    uint8_t mStoryBytes[3] = {};
    // The prop switch and its mode (0, 1 or 2): while on with mode 1 or 2, props play their effects of
    // trigger code 26.
    uint8_t mPropSwitch = 0;
    int32_t mPropSwitchMode = 0;
    uint8_t mSavedByte = 0;
    int32_t mStoryNote = 0;
    int32_t mStoryInt = 0;
    int32_t mSentEventLog[SENT_EVENT_LOG_SIZE] = {};
    int32_t mSentEventIndex = 0;
    COORD3 mSavedPosition{0.0f, 0.0f, 0.0f};
    float mRadioPauseTime = 0.0f;
    uint8_t mSyncByte = 0;
    // Set by the sync load: the next level start keeps the watched props.
    uint8_t mKeepWatchedProps = 0;
    // The missions-started flag: set while the level's missions run, so that a mission started then runs
    // its level triggers at once. The level start clears it while it prepares the level's missions and
    // sets it again once their spawns are ready.
    uint8_t mMissionObjectsBusy = 1;
    // Set by the safe house while its rescue sequence plays.
    uint8_t mRescueScene = 0;
    cMission* GetLastFinishedStoryMission() const { return mLastFinishedStoryMission; }
    void SetLastFinishedStoryMission(cMission* mission) { mLastFinishedStoryMission = mission; }
    void SetCurrentStoryMission(cMission* mission) { mCurrentStoryMission = mission; }
    // The NPC spawner registry: a spawn action and the level it was registered for (83: none).
    struct tSpawnerEntry {
        cMissionAction* mAction = nullptr;
        int32_t mLevel = LEVEL_COUNT;
    };
    tSpawnerEntry mSpawners[NUM_SPAWNER_ENTRIES];
    // A spawn action not registered yet is appended (not when all entries are taken) and allowed; a
    // registered one is refused once a spawn of the same NPC was registered after it.
    bool RegisterSpawnAction(cMissionAction* action, int32_t level);
    void UnregisterSpawnAction(const cMissionAction* action);
    // The newest registered spawn of the NPC on the level; none for none.
    cMissionAction* FindLatestSpawnAction(uint32_t npcNameHash, int32_t level) const;
    // The mission's spawn action of the NPC (the last in its tree); none for none.
    cMissionAction* FindSpawnAction(const cMission* mission, const char* npcName) const;

    // ---- The conversation nodes ----
    // The first dialogue node of the kept missions with that name, else the first dialogue-condition
    // node; none for none.
    cMissionAction* FindDialogueNode(const char* name) const;
    // In the active mission of that name, the first node child of the last spawn action of the NPC.
    cMissionAction* FindSpawnedNPCDialogue(const char* missionName, const char* npcName);
    // Both node classes: the filter with which a spawn action runs its children without its
    // conversation.
    static bool IsDialogueNode(const cMissionAction* object);
    // How many steps a walk over the kept missions' objects can take: their number.
    int32_t GetMissionObjectBound() const;
    // The ring of the last mission event names the actions sent.
    void NoteSentEvent(uint32_t nameHash);
    bool WasEventSentRecently(uint32_t nameHash) const;
    // The dialogue nodes of a mission's tree take their mission, NPC and scene, and are registered
    // for the automated player's follower.
    void RegisterDialoguesOf(cMission* mission);
    int32_t GetWatchedPropCount() const;

    // ---- The clothing collection tracker ----
    // Told the name of each collectable clothing dispenser a player puts on; until the story's awards
    // count them, it keeps the last name and how many were told.
    // The dispenser's name also joins the progress record's collected items.
    void ReportClothingCollected(const char* dispenserName);
    const char* GetLastCollectedClothing() const { return mLastCollectedClothing; }
    int32_t GetCollectedClothingReports() const { return mCollectedClothingReports; }

    // ---- The missions, in load order ----
    // The load makes them; RegisterMission keeps a mission made elsewhere (tests' doubles), which the
    // manager does not own.
    static constexpr int32_t MAX_MISSION_RECORDS = MAX_MISSIONS;
    static constexpr int32_t MAX_DIALOGUES = 64;
    // False when the list is full or the mission is kept already.
    bool RegisterMission(cMission* mission) {
        if (mission == nullptr || IsKnownMission(mission) || mMissionCount >= MAX_MISSION_RECORDS) return false;
        mOwned[mMissionCount] = false;
        mMissions[mMissionCount++] = mission;
        return true;
    }
    bool IsKnownMission(const cMission* mission) const {
        if (mission == nullptr) return false;
        for (int32_t i = 0; i < mMissionCount; ++i)
            if (mMissions[i] == mission) return true;
        return false;
    }
    int32_t GetMissionRecordCount() const { return mMissionCount; }
    cMission* GetMissionRecord(int32_t index) const {
        return index >= 0 && index < mMissionCount ? mMissions[index] : nullptr;
    }
    // The kept mission of that name, or none; the last hit is remembered.
    cMission* FindMission(const char* name) { return name != nullptr ? FindMissionByHash(HashName(name)) : nullptr; }
    cMission* FindMissionByHash(uint32_t nameHash) {
        if (mLastFound != nullptr && mLastFound->GetNameHash() == nameHash) return mLastFound;
        for (int32_t i = 0; i < mMissionCount; ++i) {
            if (mMissions[i]->GetNameHash() != nameHash) continue;
            mLastFound = mMissions[i];
            return mLastFound;
        }
        return nullptr;
    }
    cMission* GetMainMission() const { return IsKnownMission(mMainMission) ? mMainMission : nullptr; }
    void SetMainMission(cMission* mission) { mMainMission = mission; }
    // Without a main mission: the first active mission of a story kind (1, 2, 5 or 14) or flagged as
    // a main mission becomes it; the active list's order when missions run, else the records'.
    void PickMainMission() {
        if (GetMainMission() != nullptr) return;
        const bool fromList = mActiveList.mCount > 0;
        const int32_t count = fromList ? mActiveList.mCount : mMissionCount;
        for (int32_t i = 0; i < count; ++i) {
            cMission* mission = fromList ? mActiveList.mEntries[i] : mMissions[i];
            if (!mission->mActive) continue;
            const int32_t kind = mission->mKind;
            if (kind == 1 || kind == 2 || kind == 5 || kind == 14 || mission->mMainMissionFlag) {
                mMainMission = mission;
                return;
            }
        }
    }
    // The dialogues of the kept missions, in the order the mission code hands them over.
    bool RegisterDialogue(cMissionDialogue* dialogue) {
        if (dialogue == nullptr || mDialogueCount >= MAX_DIALOGUES) return false;
        mDialogues[mDialogueCount++] = dialogue;
        return true;
    }
    int32_t GetDialogueCount() const { return mDialogueCount; }
    cMissionDialogue* GetDialogue(int32_t index) const {
        return index >= 0 && index < mDialogueCount ? mDialogues[index] : nullptr;
    }
    cGuideArrowLogic& GetGuideArrow() { return *mGuideArrow; }
    // The mission the arrow guides to: the current story mission, else the first active of type 15.
    cMission* FindGuideMission() const;
    // Set while the second override table of the arrow's routes is not to be used.
    bool mGuideSecondTableBlocked = false;
    cGuideRoute& GetGuideRoute() { return mGuideRoute; }
    const cGuideRoute& GetGuideRoute() const { return mGuideRoute; }
    // Deletes the missions the load made and forgets every record and dialogue (the mission file is
    // handed over again).
    void ClearMissions();
    // Until missions start and run their triggers, the level start performs the zombie spawns of the
    // kept missions' start triggers, once; returns the creations sent.
    int32_t RunStartZombieSpawns(cScene* scene) const;
    // ---- Where the players start ----
    // One slot's start: position, the slot's number, heading and pitch in radians, the marker's region
    // radius and whether its limit applies.
    struct tStartPlacement {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        int32_t mValue = 0;
        float mHeading = 0.0f;
        float mPitch = 0.0f;
        float mRadius = 1.5f;
        bool mApplyLimit = false;
    };
    // The start override, else the marker named by the start location, else "Start"; the marker
    // used (none for the override or when no marker stands, which is logged and gives the origin).
    const cSpawnPoint* GetPlayerStartPosition(int32_t slot, tStartPlacement& out) const;
    // Slot 0's start position.
    void GetStartPoint(COORD3& position) const;
    // A saved or scripted start that beats the marker once; cleared by the placement.
    COORD3 mStartPositionOverride{0.0f, 0.0f, 0.0f};
    // The players go to their starts as the level has loaded: the game-show flows put each player on
    // its slot, the others fill the scene's formation from slot 0.
    void PlacePlayers(bool gameShowFlow);
    // The negotiated level change to the level's spawn point of that name, asked for the player.
    void RequestLevelChange(int32_t player, int32_t level, const char* spawnPoint);
    // The camera of the start: behind the player along the marker's heading, or at the marker's own
    // camera; without a marker it starts over.
    void AimStartCamera(const cSpawnPoint* marker, const tStartPlacement& start);
    // A level is about to change: the zombies' level state goes, a ringing radio call is put away,
    // the AV manager hears of it and the area tracking forgets the level's areas.
    void OnLevelAboutToChange();
    // The level-ready steps beside the missions' own: level-start positions, the radio, the safe-house
    // flags of the last case, the co-op bike, the zombies about the local player and the area lists.
    static constexpr float LEVEL_START_ZOMBIE_CLEAR_RADIUS = 5.0f;
    // The co-op bike a client's second player rides in the bike battle, by name.
    static constexpr int32_t COOP_BIKE_BATTLE = 18;
    static constexpr const char* COOP_BIKE_ITEM = "MercenaryBike";
    static constexpr const char* COOP_BIKE_NAME = "P2MercBike3";
    // Whether the level start makes the second player's bike: the bike battle runs, this machine is a
    // client, player 1 stands and rides nothing, and no bike of that name is there yet.
    static bool WantsCoopBike(bool battleRunning, bool hostOrOffline, bool playerExists, bool playerRides,
                              bool bikeExists) {
        return battleRunning && !hostOrOffline && playerExists && !playerRides && !bikeExists;
    }
    // The bike made for player 1, or none; a prop without a vehicle goes again.
    cDynamicProp* MakeCoopBike();
    float mLastRadioActivity = 0.0f;
    // The bike the level start takes back to nothing.
    cDynamicProp* mBikeValue = nullptr;
    // "Case6-4" was among the active missions at the last level ready.
    bool mCase64Active = false;
    // Whether a radio call rings for the local player: the active level holds a ringing front entry.
    bool IsRadioCallRinging() const { return GetActiveQueueLevel() != 0; }

    // ---- Cinematic holds and the tutorial skip ----
    // The opening cinematic: skipped early by a player who owns the combo-hint skill, the tutorials
    // are skipped with it.
    static constexpr const char* OPENING_CINEMATIC = "002_vardo_green";
    static constexpr float TUTORIAL_SKIP_FRACTION = 0.9f;
    static bool SkipsTutorials(bool hasSkill, const char* cinematicName, float playedFraction) {
        return hasSkill && cinematicName != nullptr && std::strcmp(cinematicName, OPENING_CINEMATIC) == 0 &&
               playedFraction < TUTORIAL_SKIP_FRACTION;
    }
    void OnCinematicEnd(const cCinematic* cinematic) override;
    // A cinematic action waiting for the end of its cinematic.
    cMissionAction* mHeldCinematicAction = nullptr;
    // The presentation actions' memory: whether a fade-down holds the screen black, the case-file value
    // the next case-file screen takes (and clears), where the last cinematic started from, and the
    // cinematic action last started with its player.
    bool mFadedDown = false;
    int32_t mPendingCaseFileValue = 0;
    COORD3 mCinematicOrigin{0.0f, 0.0f, 0.0f};
    cMissionAction* mLastCinematicAction = nullptr;
    int32_t mLastCinematicPlayer = 4;
    uint8_t mSpareByte = 0;

    // ---- The medicine pickup ----
    static constexpr int32_t MEDICINE_ITEM = 85001;
    static constexpr int32_t AV_EVENT_ITEM_TAKEN = 19;
    static constexpr int32_t AV_EVENT_LEVEL_CHANGE = 92;
    // When set, the AV manager hears nothing of the items taken.
    static inline bool sQuietItemPickups = false;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    // The taken prop leaves the world at the end of the next store update.
    void FinishPendingPickup();
    cDynamicProp* GetPendingPickupProp() const { return mPendingPickupProp.Get(); }

    // ---- The shockwave ----
    static constexpr float SHOCKWAVE_SECONDS = 3.5f;
    static constexpr float SHOCKWAVE_DAMAGE = 500.0f;
    static constexpr float SHOCKWAVE_HIT_VALUE = 50.0f;
    static constexpr int32_t SHOCKWAVE_HIT_TYPE = 15;
    static constexpr const char* SHOCKWAVE_ATTACKER = "srv_jeanna";
    // Zombies whose index is not a multiple of the divisor lose a limb first; below 1 counts as 1.
    static inline int32_t sShockwaveLimbDivisor = 2;
    static bool ShockwaveTakesLimb(int32_t zombieIndex, int32_t divisor) {
        const int32_t d = divisor < 1 ? 1 : divisor;
        return zombieIndex % d != 0;
    }
    // The elapsed time keeps its value: a second start goes on from there.
    void StartShockwave(float x, float y, float z, float rate);
    void UpdateShockwave(float frameTime);
    float GetShockwaveRate() const { return mShockwaveRate; }
    float GetShockwaveElapsed() const { return mShockwaveElapsed; }
    float GetShockwaveRadius() const { return mShockwaveElapsed * mShockwaveRate; }
    int32_t GetShockwaveHits() const { return mShockwaveHits; }

    // Set by a survivor-zombification action: dead survivors do not rise as zombies.
    bool mSurvivorZombificationBlocked = false;

    // ---- The debug jump and the tutorial skip ----
    // The clock goes to the mission's start, the player's level to what that time asks, and the
    // earlier missions of the module are completed silently; nothing for an unknown name.
    void JumpToMission(const char* name);
    // The mission, its prerequisite and the missions under it succeed silently (finished ones stay).
    void CompleteMissionTree(cMission* mission);
    // The pending mission name of the settings, once, as the game scene starts.
    void ApplyPendingJump();
    // The level the jump raises the player to: StartTime x 35 / (4 x 86400) in 64 bits.
    static int32_t JumpTargetLevel(int32_t startTime);
    void SkipTutorials();
    // What the level start waits on: the store's spawns are done, no NPC waits for its character and
    // the missions-started flag is clear (the level start has cleared it).
    bool IsLevelReadyForMissions() const;
    // Whether the actor's character registration waits to be finished.
    static bool IsCharacterBeingSetUp(const cCharacterManager& characters, const cGameActor* actor);

    // ---- Which named area the local player stands in ----
    static constexpr int32_t MAX_AREA_POLYGONS = 64;
    static constexpr int32_t MAX_AREA_REGIONS = 4;
    // The level's polygons with an area id (then, without one, those with a region id).
    void CollectAreaObjects();
    // One polygon a frame; a region search when it misses.
    void UpdateAreaTracking();
    // Tested alone: whether the point stands in the polygon the way the area tracking asks.
    static bool AreaContains(const cPolygon& polygon, const COORD3& point);
    int32_t GetCurrentAreaId() const { return mCurrentAreaId; }
    int32_t GetCurrentRegionId() const { return mCurrentRegionId; }
    int32_t GetAreaPolygonCount() const { return mAreaPolygonCount; }
    int32_t GetAreaRegionCount() const { return mAreaRegionCount; }
    // The area-entered notifications raised: how many, and the last (id, 1 for an area, 0 a region).
    int32_t GetAreaNotificationCount() const { return mAreaNotifications; }
    int32_t GetLastAreaNotificationId() const { return mLastAreaId; }
    int32_t GetLastAreaNotificationKind() const { return mLastAreaKind; }

    int32_t GetResolveCount() const { return mResolveCount; }
    int32_t GetCaseTableCount() const { return mCaseTableCount; }

private:
    void RebuildWaitingList(int32_t now);
    // Deletes the missions the load made; their definitions' back links are cleared while the
    // definitions still live.
    void DeleteMissions(bool definitionsLive);
    void SendManage(cMission* mission, int32_t action);
    void ClearLists();
    void LogRefusedInsertion(const char* list, const cMission* mission);
    // Every mission of the active list, then of the prerequisite list, on the host or offline.
    template <typename F>
    void ForEachWatchingMission(F&& f);

    // The reader's checks and the steps that apply a checked record.
    struct tSaveRecord;
    bool SerialiseRecord(cSerializeStream* stream, uint32_t* cursor, uint32_t flags, tSaveRecord& record);
    bool CheckRecord(const tSaveRecord& record) const;
    void ApplyRecord(const tSaveRecord& record, uint32_t flags);
    void ClearForLoad();
    void ClearDoorMemory();
    void ClearSpawners();

    cScene* mScene = nullptr;
    COORD3 mZombieHoldingPosition;
    void RaiseAreaEntered(int32_t id, int32_t kind);
    void CompleteMissionTreeAt(cMission* mission, bool* sent);
    // A MissionTrigger result of that kind for the mission, silent, without releasing its NPCs.
    void SendSilentResult(cMission* mission, int32_t kind, int32_t player);
    int32_t mCurrentAreaId = 0;
    int32_t mCurrentRegionId = 0;
    int32_t mAreaScanIndex = 0;
    tPropHandle mPendingPickupProp;
    cGameActor* mPendingPickupActor = nullptr;
    bool mPendingPickupDue = false;
    COORD3 mShockwaveCentre{0.0f, 0.0f, 0.0f};
    float mShockwaveRate = 0.0f;
    float mShockwaveElapsed = 0.0f;
    int32_t mShockwaveHits = 0;
    const cPolygon* mAreaPolygons[MAX_AREA_POLYGONS] = {};
    int32_t mAreaPolygonCount = 0;
    const cPolygon* mAreaRegions[MAX_AREA_REGIONS] = {};
    int32_t mAreaRegionCount = 0;
    int32_t mAreaNotifications = 0;
    int32_t mLastAreaId = 0;
    int32_t mLastAreaKind = 0;
    cQueue<tRadioCall> mRadioQueues[NUM_RADIO_LEVELS];
    // Level 1 put back grouped by state: 3, 1, 2, 4, 0, each in its order.
    void ResortLowLevel();
    void RaiseRadioRinging(int32_t level);
    void AnnounceMission(cMission* mission);
    bool IsAnnounceable(const cMission* mission) const;
    float RadioNow() const;
    cGameActor* LocalRadioPlayer() const;
    // The WalkieTalkie event for the call of the level, with a radio line when one is due; true when
    // one went out.
    bool SendCallEvent(int32_t level, bool withLine);
    int32_t mPlayingRadioLevel = 0;
    int32_t mDoorIds[NUM_DOOR_RECORDS] = {};
    int32_t mDoorStates[NUM_DOOR_RECORDS] = {};
    int32_t mDoorLevels[NUM_DOOR_RECORDS] = {};
    tPropHandle mWatchedProps[NUM_WATCHED_PROPS];
    cMission* mWaiting[WAITING_LIST_SIZE] = {};
    int32_t mWaitingCount = 0;
    cMissionAction* mPendingActions[MAX_PENDING_ACTIONS] = {};
    int32_t mPendingCount = 0;
    int32_t mPendingHighest = 0;
    uint32_t mRefusedPendingTypes[8] = {};
    int32_t mCaseCount = 0;
    int32_t mCaseParts[MAX_CASES] = {};
    cMission* mCases[MAX_CASES][MAX_CASE_PARTS] = {};
    int32_t mSpecialCount = 0;
    cMission* mSpecialMissions[MAX_SPECIAL_MISSIONS] = {};
    cMission* mStartQueue[START_QUEUE_SIZE] = {};
    int32_t mStartQueueCount = 0;
    int32_t mNextHourlyRecheck = 0;
    tSortedMissionList mActiveList;
    tSortedMissionList mPrerequisiteList;
    tSortedMissionList mAnnouncedList;
    cMission* mCurrentStoryMission = nullptr;
    cMission* mLastFinishedStoryMission = nullptr;
    cMission* mLastAnnouncedMission = nullptr;
    bool mStoryIntact = true;
    bool mRefusalLogged = false;
    int32_t mLevelFlags[NUM_LEVEL_FLAGS] = {};
    cMission* mKeyMissions[NUM_KEY_MISSIONS] = {};
    cDynamicProp* mPlayerProps[NUM_PLAYER_PROPS] = {};
    int32_t mCurrentModule = 0;
    int32_t mInitCount = 0;
    int32_t mResolveCount = 0;
    int32_t mCaseTableCount = 0;
    uint32_t mLastEventHash = 0;
    int32_t mEventCount = 0;
    int32_t mLastEventValue = 0;
    int32_t mCurrentStore = 0;
    int32_t mLastReleasedInteractionId = -1;
    int32_t mReleasedInteractionIds = 0;
    char mLevelName[LEVEL_NAME_LENGTH] = {};
    int32_t mCurrentLevel = -1;
    char mLastCollectedClothing[LEVEL_NAME_LENGTH] = {};
    int32_t mCollectedClothingReports = 0;
    cMission* mMissions[MAX_MISSION_RECORDS] = {};
    bool mOwned[MAX_MISSION_RECORDS] = {};
    int32_t mMissionCount = 0;
    cMission* mMainMission = nullptr;
    cMission* mLastFound = nullptr;
    cMissionDialogue* mDialogues[MAX_DIALOGUES] = {};
    int32_t mDialogueCount = 0;
    cGuideRoute mGuideRoute;
    // After the route table, which it reads.
    cGuideArrowLogic* mGuideArrow = nullptr;
    // The guide's searches run whole each time it asks: in the local player's work space they would
    // restart the player's own stepped search, which then never finishes a way longer than a frame's
    // share.
    cWorkSpace* mGuideWorkSpace = nullptr;
    // The arrow's view of the world, filled each store update.
    void FillGuideView(tGuideArrowView& view, tGuideExit* exits, int32_t capacity) const;
    // The guide arrow's path request: a whole search of the NPC AI's "Everyone else" path finder in the
    // guide's own work space.
    static bool FindGuidePath(void* context, const COORD3& from, const COORD3& to, COORD3* points, int32_t* count,
                              bool* direct);
    static constexpr int32_t MAX_GUIDE_EXITS = 64;
};
