// The NPC party manager: the survivors and NPCs who follow the players, ten at most, kept in order.
// Members are held by actor handle, so one despawned by a level change reads as none; a member left
// behind on another level (or stored away by the story) keeps its record without an actor. The party
// carries itself across levels through its save record and hands a joining machine its co-op record.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cGameActor;
class cSerializeStream;
struct tHitInfo;
class cDynamicProp;

// What the straggler test reads of one party slot.
struct tPartyMemberState {
    bool mPresent = false;
    bool mBusy = false;
    bool mGathered = false;
    int32_t mActivity = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mTarget{0.0f, 0.0f, 0.0f};
};

// One member's record. Names are kept as zero-padded text and saved as such.
struct tPartyMemberRecord {
    static constexpr int32_t NAME_BYTES = 36;
    static constexpr int32_t NO_LEVEL = 83;
    static constexpr int32_t NO_PLAYER = 4;
    static constexpr int32_t SPARE = 7;

    tActorHandle mActor;
    uint8_t mPrejoin = 0;
    uint8_t mLeftBehind = 0;
    uint8_t mRemoteLeftBehind = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mDestination{0.0f, 0.0f, 0.0f};
    int32_t mActivity = 0;
    int32_t mLevel = NO_LEVEL;
    int32_t mPlayer = NO_PLAYER;
    char mName[NAME_BYTES] = {};
    char mHeldItemName[NAME_BYTES] = {};
    char mFollowItemName[NAME_BYTES] = {};
    float mFollowDistance = 0.0f;
    float mHealth = 0.0f;
    int32_t mHeldItemValue = 0;
    int32_t mSpare = SPARE;
};

// What the save record keeps of a slot beside its member record: the links of a live member.
struct tSavedPartySlot {
    uint8_t mPresent = 0;
    float mHeading = 0.0f;
    int32_t mLeftBehindPlayer = tPartyMemberRecord::NO_PLAYER;
    int32_t mFollowedPlayer = tPartyMemberRecord::NO_PLAYER;
    int32_t mVehicleSeat = -1;
    int32_t mCarrierPlayer = tPartyMemberRecord::NO_PLAYER;
    int32_t mDriver = -1;  // combined actor index of the vehicle's driver
    int32_t mPusher = -1;  // combined actor index of the actor pushing the prop it rides
};

// A survivor whose rescue mission failed: it dies at its deadline (whole game seconds) unless it
// shows up first. An empty name is a free entry.
struct tDoomedSurvivor {
    char mName[tPartyMemberRecord::NAME_BYTES] = {};
    int32_t mDeadline = 0;
};

// seam interface
// What the party asks of the game around it: the players and level, the NPCs it spawns and removes,
// the start locators, the clock, the host's decisions, the survivor records, the reactions and the
// ground and navigation mesh. The game answers from its scene; tests script one.
class cNPCPartyWorld {
public:
    virtual ~cNPCPartyWorld() = default;
    virtual cGameActor* GetLocalPlayer() = 0;
    virtual cGameActor* GetPlayer(int32_t index) = 0;
    virtual int32_t GetLevelId() = 0;
    virtual bool IsSafeHouseLevel() = 0;
    virtual bool IsHostOrOffline() = 0;
    // The local player's party-buff attribute (14).
    virtual bool IsPartyBuffOn() = 0;
    // The game clock's whole seconds.
    virtual int32_t GetWholeSeconds() = 0;
    // The scene clock in seconds, which times an NPC's activities.
    virtual float GetSceneSeconds() = 0;
    virtual cGameActor* FindNPC(const char* name) = 0;
    // Spawns the NPC on this machine with the item it holds (none for an empty name); the NPC or null.
    virtual cGameActor* SpawnNPC(const char* name, const COORD3& position, float heading, const char* heldItem,
                                 int32_t heldValue) = 0;
    virtual void DestroyNPC(cGameActor* actor) = 0;
    // The carrier lets the NPC go on every machine (AttachToNPC, Normal routing).
    virtual void ReleaseCarried(cGameActor* carrier, cGameActor* npc) = 0;
    // The point of the level locator by index (0 to 3) with its heading; false without the locator.
    virtual bool FindStartPoint(const char* locator, int32_t index, COORD3* point, float* heading) = 0;
    // The doom decision, sent to every machine (NPCPartyEvent 6, Normal routing).
    virtual void SendDoom(uint32_t nameHash) = 0;
    // The survivor record of the name hash goes to dead (6) with its AV notice; false when there is no
    // such survivor or it is dead already.
    virtual bool DoomRecord(uint32_t nameHash) = 0;
    virtual void AwardAchievement(int32_t id) = 0;
    // The money reaction of the money carrier's case, when it holds one ("MoneyCase").
    virtual void PlayMoneyReaction(cGameActor* carrier) = 0;
    virtual void SendReaction(int32_t type, cGameActor* npc, cGameActor* towards) = 0;
    // The pusher lets go of the pushable that goes away (AttachPushableToPlayer, Local-only).
    virtual void LetGoOfPushable(cGameActor* pusher, cDynamicProp* pushable) = 0;
    // The AI manager's hit processing, and its random draw of the hit's amount.
    virtual void ProcessHit(tHitInfo& hit) = 0;
    virtual float RandomRange(float low, float high) = 0;
    // The ground under the point: its height goes into the point; false without ground.
    virtual bool FindGround(COORD3* point) = 0;
    // Whether the navigation mesh holds the point, snapping it onto the mesh when it does.
    virtual bool IsOnNavMesh(COORD3* point) = 0;
    // The survivor record's follow item name and distance of the NPC (false without a record), and
    // their restore.
    virtual bool GetFollowItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES], float* distance) = 0;
    virtual void SetFollowItem(cGameActor* npc, const char* name, float distance) = 0;
    // The survivor record's nature back to its survivor item's "Nature".
    virtual void ResetNature(cGameActor* npc) = 0;
    // The NPC's held item: its object name and durability value; false when it holds none.
    virtual bool GetHeldItem(cGameActor* npc, char (&name)[tPartyMemberRecord::NAME_BYTES], int32_t* value) = 0;
    // The NPC slot of the actor (-1 for none) and the NPC of a slot.
    virtual int32_t GetNPCSlot(cGameActor* actor) = 0;
    // The combined actor index (players, then NPCs; -1 for none).
    virtual int32_t GetActorIndex(cGameActor* actor) = 0;
    // Seats the NPC again in the vehicle of the driver of that combined index.
    virtual void SeatInVehicle(cGameActor* npc, int32_t driverIndex, int32_t seat) = 0;
    virtual cGameActor* GetNPC(int32_t slot) = 0;

    // The game's world, which a manager without one of its own asks; null until installed.
    static cNPCPartyWorld* GetInstalled() { return sInstalled; }
    static void Install(cNPCPartyWorld* world) { sInstalled = world; }

private:
    static inline cNPCPartyWorld* sInstalled = nullptr;
};

class cNPCPartyManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_MEMBERS = 10;
    static constexpr int32_t NUM_DOOMED = 10;
    static constexpr int32_t NO_LEVEL = tPartyMemberRecord::NO_LEVEL;
    static constexpr int32_t STORED_LEVEL = 0;
    static constexpr int32_t NUM_LEVELS = 84;  // level ids 0 to 83, 83 none
    static constexpr int32_t NUM_ACTIVITIES = 26;
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t ACHIEVEMENT_PARTY_OF_EIGHT = 14;
    static constexpr int32_t PARTY_OF_EIGHT = 8;
    static constexpr int32_t REACTION_JOINED = 21;
    static constexpr int32_t REACTION_MEMBER_KILLED = 19;
    static constexpr int32_t REACTION_VEHICLE = 12;
    // The enter/exit value of a pusher letting go of a prop that goes away.
    static constexpr int32_t PUSHABLE_GONE = 4;
    // The hit a vehicle takes when a player gets in or out, and its amount's range.
    static constexpr int32_t VEHICLE_HIT_KIND = 9;
    static constexpr float VEHICLE_HIT_LOW = 10.0f;
    static constexpr float VEHICLE_HIT_HIGH = 20.0f;
    static constexpr int32_t ACTIVITY_FOLLOW = 1;
    static constexpr int32_t ACTIVITY_GOTO_POINT = 2;
    static constexpr int32_t ACTIVITY_IDLE = 14;
    static constexpr int32_t ACTIVITY_RESCUED = 17;
    static constexpr int32_t ACTIVITY_REUNITED = 21;
    static constexpr int32_t ACTIVITY_MOURNING = 22;
    // The animation state of the third controller that keeps an NPC from commands.
    static constexpr int32_t BUSY_ANIM_STATE = 676;
    static constexpr int32_t ACTIVITY_SAFEHOUSE = 23;
    static constexpr int32_t ACTIVITY_WANDER = 24;
    static constexpr float FOCUS_SECONDS = 2.0f;
    static constexpr float MONEY_SECONDS = 10.0f;
    static constexpr float LEFT_BEHIND_LOSS = 5.0f;
    static constexpr float REFUSAL_SECONDS = 5.0f;
    static constexpr float BEHIND_PLAYER = 0.25f;
    // The survivor whose character "DisplayName" is this string id carries the money case.
    static constexpr int32_t MONEY_CARRIER_NAME_ID = 65185;
    // A pending animation request the follow command keeps, the state of none, and the status state
    // of a refusal.
    static constexpr int32_t PENDING_STATE_KEPT = 667;
    static constexpr int32_t NO_ANIM_STATE = 891;
    static constexpr int32_t REFUSAL_STATE = 1;
    // The stream flags of the save record: apply what is read, and arrive by level change.
    static constexpr uint32_t SERIALISE_APPLY = 0x40000;
    static constexpr uint32_t SERIALISE_LEVEL_CHANGE = 0x80000;
    static constexpr const char* START_LOCATORS[2] = {"SVR_Start_1", "SVR_Start_2"};

    static constexpr float STRAGGLE_DISTANCE = 12.0f;
    static constexpr float GATHER_STRAGGLE_DISTANCE = 50.0f;
    static constexpr int32_t GATHER_ACTIVITY = 1;
    static constexpr float TARGET_STRAGGLE_DISTANCE = 15.0f;
    static constexpr float COVER_DISTANCE = 3.0f;

    using cPlaceholderManager::cPlaceholderManager;

    void SetWorld(cNPCPartyWorld* world) { mWorld = world; }
    cNPCPartyWorld* GetWorld() const { return mWorld != nullptr ? mWorld : cNPCPartyWorld::GetInstalled(); }

    // ---- The members ----
    int32_t GetMemberCount() const { return mMemberCount; }
    // The member's actor for an index below the member count, else null.
    cGameActor* GetMember(int32_t index) const {
        return index >= 0 && index < mMemberCount ? mMembers[index].mActor.Get() : nullptr;
    }
    const tPartyMemberRecord* GetRecord(int32_t index) const {
        return index >= 0 && index < NUM_MEMBERS ? &mMembers[index] : nullptr;
    }
    bool IsMember(const cGameActor* actor) const { return actor != nullptr && IndexOf(actor) >= 0; }
    // By the actor's character object name, or a member without an actor by its stored name.
    bool IsMemberByName(const char* name) const;
    cGameActor* FindMemberByName(const char* name) const;
    // The record whose actor is the one given; null for none.
    const tPartyMemberRecord* FindMember(const cGameActor* actor) const {
        const int32_t index = actor != nullptr ? IndexOf(actor) : -1;
        return index >= 0 ? &mMembers[index] : nullptr;
    }
    // Members with an actor, not left behind, whose survivor item shows on the HUD.
    int32_t CountDeliverable() const;
    cGameActor* GetFirstDeliverable() const;
    // The remote-left-behind mark the host's party event sets per slot.
    bool GetMemberFlag(int32_t index) const {
        return index >= 0 && index < NUM_MEMBERS && mMembers[index].mRemoteLeftBehind != 0;
    }
    void SetMemberFlag(int32_t index, bool on) {
        if (index >= 0 && index < NUM_MEMBERS) mMembers[index].mRemoteLeftBehind = on ? 1 : 0;
    }
    void SetRemoteLeftBehind(uint32_t bits) {
        for (int32_t i = 0; i < NUM_MEMBERS; ++i) SetMemberFlag(i, ((bits >> i) & 1u) != 0);
    }
    // The level id on which a member left behind stays; 83 (none) for a member with its actor here.
    int32_t GetMemberLevel(int32_t index) const {
        return index >= 0 && index < NUM_MEMBERS ? mMembers[index].mLevel : NO_LEVEL;
    }
    void SetMemberLevel(int32_t index, int32_t level) {
        if (index >= 0 && index < NUM_MEMBERS) mMembers[index].mLevel = level;
    }

    // Join: a member's prejoin clears; a full party ignores it; else the actor becomes the last member.
    // False when the actor is not a member afterwards.
    bool Join(cGameActor* actor);
    // The join of the NPCPartyEvent path: the member is prejoined (not commanded, no reactions).
    bool AddMember(cGameActor* actor);
    // The member of the actor, or without an actor the first whose stored name hashes to the hash,
    // leaves; the later members move up. False when none matched.
    bool RemoveMember(cGameActor* actor, uint32_t nameHash);
    bool RemoveMemberByNameHash(uint32_t nameHash) { return RemoveMember(nullptr, nameHash); }
    // The member of the actor leaves with its party state cleared.
    void DropActor(cGameActor* actor) { Drop(actor, true); }
    // A left-behind member: the record keeps what the actor had, without the actor.
    bool LeaveBehind(int32_t index, int32_t level);

    // ---- The doomed survivors ----
    bool AddDoomedSurvivor(const char* name, int32_t deadline);
    bool RemoveDoomedSurvivor(uint32_t nameHash);
    const tDoomedSurvivor& GetDoomed(int32_t index) const { return mDoomed[index < 0 || index >= NUM_DOOMED ? 0 : index]; }
    // The doom of the survivor of the name hash on this machine: record dead, member and entry gone.
    void DoomSurvivor(uint32_t nameHash);

    // ---- The commands ----
    void SetPartyBuff(bool on);
    // The players' follow and go-to commands.
    void OnPartyFollow(cGameActor* player);
    void OnPartyGoTo(cGameActor* player, const COORD3& point);
    // The go-to target: a point of the navigation mesh towards the player, then on rings around it.
    COORD3 FindGoToTarget(const COORD3& playerPosition, const COORD3& point) const;
    static bool sChainFollow;
    cGameActor* GetChainLeader() const { return mChainLeader.Get(); }
    bool IsDestinationSet() const { return mDestinationSet != 0; }
    // -1 until the money carrier joins through the party event; then the seconds it has moved.
    float GetMoneyTimer() const { return mMoneyTimer; }

    // ---- The story's store and restore ----
    void StoreParty();
    void RestoreParty();

    // ---- The AI events ----
    void Init() override;
    void Update(float seconds) override;
    void OnNPCJoinParty(cGameActor* npc, bool quiet);
    void OnNPCLeftParty(cGameActor* npc) {
        if (npc != nullptr) RemoveMember(npc, 0);
    }
    void OnSurvivorDelivered(cGameActor* npc);
    // A player took or left a vehicle: the vehicle takes its hit, and for a player the commanded
    // members react towards it.
    void OnPlayerVehicleChange(cGameActor* player);
    // An actor was killed: a member leaves, its doomed entry goes, the others react towards it.
    void OnMemberKilled(cGameActor* actor);
    void OnResetForReload();
    void OnPlayerLeftSession(int32_t player);
    // Slot 117: an NPC joins (quiet flag); 120: an NPC left; 140: the level
    // changes; 214: a player left the session.
    void OnNotify117(tAIWord npc, tAIWord quiet) override {
        OnNPCJoinParty(reinterpret_cast<cGameActor*>(npc), quiet != 0);
    }
    // Slot 119: an NPC was killed; 53: a player was.
    void OnNotify119(tAIWord, cGameActor* actor) override { OnMemberKilled(actor); }
    void OnActorKilled(cGameActor*, cProp*, cGameActor* actor) override { OnMemberKilled(actor); }
    // Slots 112 and 113: a player's follow and go-to commands (the point by address).
    void OnNotify112(cGameActor* player) override { OnPartyFollow(player); }
    void OnNotify113(cGameActor* player, tAIWord point) override {
        if (point != 0) OnPartyGoTo(player, *reinterpret_cast<const COORD3*>(point));
    }
    void OnNotify120(cGameActor* npc, int32_t) override { OnNPCLeftParty(npc); }
    void OnLevelTransitionFinishing() override { OnResetForReload(); }
    // Slots 35 and 111: an actor enters or leaves a vehicle.
    void OnActorEnteredVehicle(cGameActor* actor, cProp*) override { OnPlayerVehicleChange(actor); }
    void OnActorFreedFromVehicle(tAIWord actor) override {
        OnPlayerVehicleChange(reinterpret_cast<cGameActor*>(actor));
    }
    // Slot 116: an actor leaves the scene; 118: a survivor is delivered to the safe house.
    void OnNotify116(cGameActor* actor) override { Drop(actor, false); }
    void OnNotify118(cGameActor* survivor, bool) override { OnSurvivorDelivered(survivor); }
    void OnNotify214(int32_t player) override { OnPlayerLeftSession(player); }
    // Slot 47: a prop goes away; one being pushed is let go first.
    void OnNotify47(cProp* prop) override { OnPropDestroyed(prop); }
    void OnPropDestroyed(cProp* prop);

    // ---- Debug output, behind its switch ----
    static inline bool sDebug = false;
    static constexpr float DESTINATION_MARKER_RADIUS = 0.6096f;
    // The destination's marker while the party is sent there.
    void Render(int32_t viewKind) override;
    // A label over each member and the list of members.
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float lineHeight) override;

    // ---- The save record and the co-op record ----
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // The slots the host's party event lists as stragglers, one bit per slot: an empty slot, or a
    // member neither busy nor gathered that is too far from every player or from its own target,
    // unless another member within reach stands nearer to the closest player.
    static uint32_t FindStragglers(const tPartyMemberState (&members)[NUM_MEMBERS], const COORD3* players,
                                   int32_t numPlayers, bool gathering);

    // The member around which zombies are kept alive (updating); the update moves it along the party.
    cGameActor* GetFocusActor() const { return mFocusActor.Get(); }

    // Whether the NPC cannot take a command now: grappled, carried, in a paired reunion, in the busy
    // animation state on its third controller, or still mourning at the scene time given.
    static bool IsBusy(const cGameActor* npc, float sceneSeconds);

private:
    int32_t IndexOf(const cGameActor* actor) const {
        for (int32_t i = 0; actor != nullptr && i < mMemberCount; ++i)
            if (mMembers[i].mActor.Get() == actor) return i;
        return -1;
    }
    void Drop(cGameActor* actor, bool clearPartyState);
    float SceneSeconds() const;
    void RemoveAt(int32_t index);
    static void SetMoraleActive(cGameActor* actor, bool active);
    void UpdateChainLeader();
    void UpdateFocus(float seconds);
    void UpdateOncePerSecond();
    void UpdateMoney(float seconds);
    // The commanded members: with an actor and prejoin clear.
    cGameActor* Commanded(int32_t index) const {
        return index < mMemberCount && mMembers[index].mPrejoin == 0 ? mMembers[index].mActor.Get() : nullptr;
    }
    void RestoreSaved(const tPartyMemberRecord (&saved)[NUM_MEMBERS], const tSavedPartySlot (&slots)[NUM_MEMBERS],
                      uint32_t flags);

    cNPCPartyWorld* mWorld = nullptr;
    tPartyMemberRecord mMembers[NUM_MEMBERS];
    tDoomedSurvivor mDoomed[NUM_DOOMED];
    int32_t mMemberCount = 0;
    COORD3 mDestination{0.0f, 0.0f, 0.0f};
    uint8_t mDestinationSet = 0;
    float mSecondTimer = 0.0f;
    float mMoneyTimer = -1.0f;
    tActorHandle mChainLeader;
    int32_t mFocusCursor = -1;
    tActorHandle mFocusActor;
    float mFocusTimer = 0.0f;
    uint8_t mVehicleFlag = 0;
};
