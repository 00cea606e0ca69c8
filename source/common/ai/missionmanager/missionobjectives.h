// The mission objectives: each watches the game for one condition and reports success or failure to
// its mission. They live under a mission's objective block (the mission succeeds when all of them have)
// and its prerequisite block (the mission may start once all of them have). The host tests them and
// sends the outcome as a MissionTrigger event; its handler sets the flags on every machine, so the host
// keeps sending until the event has been handled.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/levelnames.h"

class cBaseItem;
class cDynamicProp;
class cGameActor;
class cMission;
class cMissionTriggerBroadcastEvent;
class cProp;
class cScene;

// The area (level id) of an objective without a place: none.
constexpr int32_t MISSION_AREA_NONE = LEVEL_COUNT;

// The objective base, and the class of the objective block itself (whose own properties are unused).
class cMissionObjective : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionObjective");
    // No player credited.
    static constexpr int32_t PLAYER_NONE = 4;
    // The MissionTrigger kinds of an objective's outcome.
    static constexpr int32_t TRIGGER_SUCCEEDED = 9;
    static constexpr int32_t TRIGGER_FAILED = 10;

    cMissionObjective() { ApplyPropertyDefaults(*this); }
    // An objective of that class whose subject (and name) is the name: for code that keeps objectives
    // of its own.
    cMissionObjective(const char* className, const char* name);

    uint32_t GetType() const override { return mType; }
    bool IsClass(const char* className) const { return mType == HashName(className); }
    // The common three, then "MissionWaypoint", "HideInEasyVardo" and "HideFromFE".
    void RegisterProperties() override;
    // The waypoint becomes the guide position.
    bool ParseSpecialProperty() override;
    // The action's state, then one byte each for the failed flag, the succeeded flag and "HideFromFE".
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // The outcome flags come back only from saves.
    void Reset() override {}
    // Objectives are tested, not raised.
    void SendExecute(cScene*, cMission*, int32_t) override {}

    // The host's test: a success not yet reported and then a failure not yet reported are sent, both
    // in the same call. Nothing on a network client.
    void Update(cScene* scene, int32_t player, cMission* mission);
    virtual void Activate() {}
    virtual void Deactivate() {}
    // Where the guide arrow points: the waypoint unless the kind knows better.
    virtual void GetWaypoint(COORD3& position, int32_t& level);
    virtual void SendResult(cScene* scene, cMissionTriggerBroadcastEvent& event);
    virtual bool CheckFailed(cMission*) { return false; }
    virtual bool CheckSucceeded(cMission*) { return false; }
    virtual void OnSucceeded(cScene*, int32_t, cMission*) {}
    virtual void OnFailed(cScene*, int32_t, cMission*) {}

    // What the mission hands on; a kind that does not watch it takes nothing.
    virtual bool TakeEvent(cScene*, cMission*, uint32_t, int32_t) { return false; }
    virtual void OnItemDestroyed(cMission*, cDynamicProp*) {}
    virtual void OnBattleEnded(cMission*, const char*, bool, int32_t) {}
    virtual void OnItemGiven(cMission*, cGameActor*, cGameActor*, cDynamicProp*, int32_t) {}
    virtual void OnNPCJoined(uint32_t) {}
    virtual void OnNPCDied(uint32_t) {}

    // The outcome as the MissionTrigger handler set it on this machine.
    bool IsSucceeded() const { return mDone; }
    bool HasFailed() const { return mFailed; }
    void SetSucceeded() { mDone = true; }
    void SetFailed() { mFailed = true; }
    // The objective of the mission-object tree, when the object is one of the objective classes.
    static cMissionObjective* Of(cMissionAction* object);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_LEVEL_LOCATION, "MissionWaypoint", mWaypoint, tLevelLocation{COORD3(), MISSION_AREA_NONE});
        v(PROPERTY_BOOL, "HideInEasyVardo", mHideInEasyVardo, false);
        v(PROPERTY_BOOL, "HideFromFE", mHidden, false);
    }

    uint32_t mType = TYPE;
    tLevelLocation mWaypoint{COORD3(), MISSION_AREA_NONE};
    // Kept for the front end; nothing here reads it.
    bool mHideInEasyVardo = false;
    // Not shown, and no guide position.
    bool mHidden = false;
    // Set on every machine when the failure is reported (the succeeded flag is the action's done flag).
    bool mFailed = false;
    // The player credited with the objective.
    int32_t mPlayer = PLAYER_NONE;
    // The item, mission or survivor the kind is about (the object's own name is its network name).
    cStringName mSubject;
    // The survivor a join or give objective names.
    cStringName mNPCName;
    // The waypoint's place and level: the guide position of the plain objective.
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    int32_t mArea = MISSION_AREA_NONE;
    // The mission that keeps the objective in its own list (code that hands objectives over).
    cMission* mOwner = nullptr;

protected:
    // Runs the children with the player, as the objective's own run.
    void RunChildren(cScene* scene, cMission* mission, int32_t player) {
        ExecuteChildren(scene, mission, player, nullptr);
    }
    static int32_t LocalPlayerOf(const cScene* scene);
    static int32_t CurrentLevelOf(cScene* scene);
};

// The prerequisite block: its objectives must all have succeeded before its mission may start. They are
// activated the first time the start test reaches them.
class cMissionPrereq : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionPrereq");
    uint32_t GetType() const override { return TYPE; }
    void SendExecute(cScene*, cMission*, int32_t) override {}
    bool mActivated = false;
};

// The kinds: each registers the base's properties, then its own (KillZombies its own first).
#define GM_OBJECTIVE_KIND(name)                                            \
    static constexpr uint32_t TYPE = HashName(#name);                      \
    name() {                                                               \
        mType = TYPE;                                                      \
        ApplyPropertyDefaults(*this);                                      \
    }                                                                      \
    void RegisterProperties() override {                                   \
        cMissionObjective::RegisterProperties();                           \
        RegisterDeclaredProperties(*this);                                 \
    }

class cMissionObjectiveBeAtLocation : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveBeAtLocation)
    // A player standing strictly closer than the radius to the waypoint, in its level.
    bool CheckSucceeded(cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "RadiusFromWaypoint", mRadius, 0.0f);
    }
    float mRadius = 0.0f;
};

class cMissionObjectivePP : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectivePP)
    // The local tracker's current prestige points reach the figure.
    bool CheckSucceeded(cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "PP_ToGet", mPointsToGet, 0);
    }
    int32_t mPointsToGet = 0;
};

class cMissionObjectiveOnTime : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveOnTime)
    // Each positive loiter value replaces the one before, in the listed order.
    bool ParseSpecialProperty() override;
    // The clock has reached the mission's start plus the duration (the definition's without one).
    bool CheckSucceeded(cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "LoiterTimeSecsRealTime", mSecondsRealTime, 0.0f);
        v(PROPERTY_FLOAT, "LoiterTimeSecsGameTime", mSecondsGameTime, 0.0f);
        v(PROPERTY_FLOAT, "LoiterTimeMinsRealTime", mMinutesRealTime, 0.0f);
        v(PROPERTY_FLOAT, "LoiterTimeMinsGameTime", mMinutesGameTime, 0.0f);
    }
    float mSecondsRealTime = 0.0f;
    float mSecondsGameTime = 0.0f;
    float mMinutesRealTime = 0.0f;
    float mMinutesGameTime = 0.0f;
    // Game seconds; -1 until a loiter value gives one.
    float mDuration = -1.0f;
};

class cMissionObjectiveKillZombies : public cMissionObjective {
public:
    static constexpr uint32_t TYPE = HashName("cMissionObjectiveKillZombies");
    cMissionObjectiveKillZombies() {
        mType = TYPE;
        ApplyPropertyDefaults(*this);
    }
    void RegisterProperties() override {
        RegisterDeclaredProperties(*this);
        cMissionObjective::RegisterProperties();
    }
    // In the waypoint's level, the living zombies strictly inside the radius: at least the figure when
    // they are to be brought, else at most it.
    bool CheckSucceeded(cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "ZombiesToHave", mZombiesToHave, 0);
        v(PROPERTY_BOOL, "BringThem", mBringThem, false);
        v(PROPERTY_FLOAT, "Radius", mRadius, 1.0f);
    }
    int32_t mZombiesToHave = 0;
    bool mBringThem = false;
    float mRadius = 1.0f;
};

class cMissionObjectiveKillBoss : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveKillBoss)
    // These two battles are left running when the mission stops.
    static constexpr int32_t KEEP_BATTLE_A = 2;
    static constexpr int32_t KEEP_BATTLE_B = 20;
    void Deactivate() override;
    void GetWaypoint(COORD3& position, int32_t& level) override;
    bool CheckSucceeded(cMission*) override { return mWon; }
    bool CheckFailed(cMission*) override { return mLost; }
    void OnBattleEnded(cMission* mission, const char* battleName, bool playersWon, int32_t player) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "BOSS_NAME", mBossName, "");
    }
    cStringName mBossName;
    bool mWon = false;
    bool mLost = false;
};

class cMissionObjectiveGiveItemToNPC : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveGiveItemToNPC)
    // The item given without a prop: only the Quellix, by its key item id.
    static constexpr int32_t QUELLIX_KEY_ITEM = 85001;
    // The item's definition, when the item manager knows it.
    bool ParseSpecialProperty() override;
    // Given; or, without an NPC to give it to, owned by the local player.
    bool CheckSucceeded(cMission* mission) override;
    void OnItemGiven(cMission* mission, cGameActor* giver, cGameActor* npc, cDynamicProp* prop,
                     int32_t keyItem) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_STRING, "ITEM_NAME", mSubject, "");
    }
    const cBaseItem* mItemDefinition = nullptr;
    bool mGiven = false;

private:
    const cBaseItem* ItemDefinition();
};

class cMissionObjectiveSurvivorLives : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveSurvivorLives)
    bool CheckSucceeded(cMission*) override { return mKillSurvivor ? mDiedSuccess : true; }
    bool CheckFailed(cMission*) override { return mDiedFailure; }
    void OnNPCDied(uint32_t nameHash) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Name", mSubject, "");
        v(PROPERTY_BOOL, "KillSurvivor", mKillSurvivor, false);
    }
    bool mKillSurvivor = false;
    bool mDiedFailure = false;
    bool mDiedSuccess = false;
};

class cMissionObjectiveNPCJoin : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveNPCJoin)
    // The survivor record state of a rescued survivor.
    static constexpr int32_t RECORD_RESCUED = 5;
    // While set, a survivor's death fails no join objective (program-wide).
    static inline bool sSurvivorDeathSuppressed = false;
    bool ParseSpecialProperty() override;
    bool CheckSucceeded(cMission* mission) override;
    bool CheckFailed(cMission*) override { return mDied; }
    void OnNPCJoined(uint32_t nameHash) override;
    void OnNPCDied(uint32_t nameHash) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPCName", mNPCName, "");
        v(PROPERTY_BOOL, "ANDRESCUED", mAndRescued, false);
    }
    bool mAndRescued = false;
    uint32_t mNameHash = 0;
    bool mDied = false;
    bool mJoined = false;
};

class cMissionObjectiveEvent : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveEvent)
    // Its event, on the host or offline: the success goes out at once and the event is taken.
    bool TakeEvent(cScene* scene, cMission* mission, uint32_t eventHash, int32_t player) override;
    void OnSucceeded(cScene* scene, int32_t player, cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "EventString", mEventString, "");
    }
    cStringName mEventString;
};

class cMissionObjectiveBringItem : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveBringItem)
    static constexpr int32_t NO_SLOT = -1;
    // With an event to wait for, its arrival; else a player holding the item strictly within the
    // radius of the waypoint, in its level.
    bool CheckSucceeded(cMission* mission) override;
    bool TakeEvent(cScene* scene, cMission* mission, uint32_t eventHash, int32_t player) override;
    void OnSucceeded(cScene* scene, int32_t player, cMission* mission) override;
    // The destination once carried or the event arrived, else the item's waypoint, else the item.
    void GetWaypoint(COORD3& position, int32_t& level) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Item", mSubject, "");
        v(PROPERTY_STRING, "EventToWaitFor", mEventToWaitFor, "");
        v(PROPERTY_LEVEL_LOCATION, "ItemWaypoint", mItemWaypoint, tLevelLocation{});
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_BOOL, "RemoveItemAfterComplete", mRemoveItemAfterComplete, false);
    }
    cStringName mEventToWaitFor;
    tLevelLocation mItemWaypoint;
    float mRadius = 0.0f;
    bool mRemoveItemAfterComplete = false;
    bool mEventArrived = false;
    // The environment slot the item was last found in, and where.
    int32_t mCachedSlot = NO_SLOT;
    int32_t mItemLevel = MISSION_AREA_NONE;

private:
    cDynamicProp* FindItemProp(cScene* scene);
};

class cMissionObjectiveMissionStatus : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveMissionStatus)
    bool ParseSpecialProperty() override {
        mWatched = nullptr;
        return cMissionObjective::ParseSpecialProperty();
    }
    bool CheckSucceeded(cMission* mission) override;
    bool CheckFailed(cMission* mission) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "MissionName", mSubject, "");
        v(PROPERTY_BOOL, "Started", mStarted, false);
        v(PROPERTY_BOOL, "Failed", mFailedWatch, false);
        v(PROPERTY_BOOL, "Success", mSuccess, false);
        v(PROPERTY_BOOL, "DontFailOnCaseFlowFailure", mDontFail, false);
    }
    bool mStarted = false;
    bool mFailedWatch = false;
    bool mSuccess = false;
    bool mDontFail = false;
    cMission* mWatched = nullptr;

private:
    cMission* Watched(cMission* mission);
};

class cMissionObjectiveBringNPC : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveBringNPC)
    bool ParseSpecialProperty() override;
    // In its level, the NPC strictly within the radius of the NPC it is brought to, or of the location.
    bool CheckSucceeded(cMission* mission) override;
    void GetWaypoint(COORD3& position, int32_t& level) override;
    void OnSucceeded(cScene* scene, int32_t player, cMission* mission) override { RunChildren(scene, mission, player); }
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "NPC_NAME", mSubject, "");
        v(PROPERTY_VECTOR, "Location", mTargetLocation, COORD3());
        v(PROPERTY_STRING, "LevelName", mLevelName, "");
        v(PROPERTY_FLOAT, "Radius", mRadius, 0.0f);
        v(PROPERTY_STRING, "NPCNameTo", mNPCNameTo, "");
    }
    COORD3 mTargetLocation;
    cStringName mLevelName;
    float mRadius = 0.0f;
    cStringName mNPCNameTo;
    int32_t mLevel = 0;

private:
    // The NPC it is brought to, when one is named and present.
    cGameActor* Destination(cScene* scene) const;
};

class cMissionObjectiveItemDestroyed : public cMissionObjective {
public:
    GM_OBJECTIVE_KIND(cMissionObjectiveItemDestroyed)
    bool CheckSucceeded(cMission*) override { return mDestroyed; }
    void OnItemDestroyed(cMission* mission, cDynamicProp* prop) override;
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "Item", mSubject, "");
        // So spelled in the mission data.
        v(PROPERTY_STRING, "InstaceName", mInstanceName, "");
    }
    cStringName mInstanceName;
    bool mDestroyed = false;
};

#undef GM_OBJECTIVE_KIND

// The thirteen objective classes.
// clang-format off
#define GM_MISSION_OBJECTIVE_CLASSES(X)                                                                 \
    X(cMissionObjectiveBeAtLocation) X(cMissionObjectivePP) X(cMissionObjectiveOnTime)                  \
    X(cMissionObjectiveKillZombies) X(cMissionObjectiveKillBoss) X(cMissionObjectiveGiveItemToNPC)      \
    X(cMissionObjectiveSurvivorLives) X(cMissionObjectiveNPCJoin) X(cMissionObjectiveEvent)             \
    X(cMissionObjectiveBringItem) X(cMissionObjectiveMissionStatus) X(cMissionObjectiveBringNPC)        \
    X(cMissionObjectiveItemDestroyed)
// clang-format on
