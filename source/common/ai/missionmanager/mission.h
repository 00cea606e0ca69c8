// A mission: the run-time record the mission manager keeps for each definition of the current module.
// It keeps its definition and state (inactive, active, succeeded, failed), and for the automated
// player's mission follower its name, kind, follow-ups, objectives and the dialogues and survivor
// requests that lead to it.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/levelnames.h"

class cGameActor;
class cMission;
class cMissionManager;
class cScene;
class cSerializeStream;

// The area (level id) of an objective without a place: none.
constexpr int32_t MISSION_AREA_NONE = LEVEL_COUNT;

// An objective of a mission, told apart by its class name ("cMissionObjectiveBringItem"); its name is
// the item, survivor or mission it is about.
class cMissionObjective : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionObjective");
    cMissionObjective() = default;
    cMissionObjective(const char* className, const char* name) : mType(HashName(className)) { mName.Set(name); }

    uint32_t GetType() const override { return mType; }
    // Objectives are tested, not raised; their own operations come with the objectives.
    void SendExecute(cScene*, cMission*, int32_t) override {}
    bool IsClass(const char* className) const { return mType == HashName(className); }

    uint32_t mType = TYPE;
    // The survivor a "cMissionObjectiveNPCJoin" waits for.
    cStringName mNPCName;
    bool mHidden = false;
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    int32_t mArea = MISSION_AREA_NONE;
    cMission* mOwner = nullptr;
};

// The thirteen objective classes, each answering its own class name.
// clang-format off
#define GM_MISSION_OBJECTIVE_CLASSES(X)                                                                 \
    X(cMissionObjectiveBeAtLocation) X(cMissionObjectivePP) X(cMissionObjectiveOnTime)                  \
    X(cMissionObjectiveKillZombies) X(cMissionObjectiveKillBoss) X(cMissionObjectiveGiveItemToNPC)      \
    X(cMissionObjectiveSurvivorLives) X(cMissionObjectiveNPCJoin) X(cMissionObjectiveEvent)             \
    X(cMissionObjectiveBringItem) X(cMissionObjectiveMissionStatus) X(cMissionObjectiveBringNPC)        \
    X(cMissionObjectiveItemDestroyed)
// clang-format on
#define GM_MISSION_OBJECTIVE_CLASS(name)                        \
    class name : public cMissionObjective {                     \
    public:                                                     \
        static constexpr uint32_t TYPE = HashName(#name);       \
        name() { mType = TYPE; }                                \
    };
GM_MISSION_OBJECTIVE_CLASSES(GM_MISSION_OBJECTIVE_CLASS)
#undef GM_MISSION_OBJECTIVE_CLASS

class cMission {
public:
    // Inactive, active, succeeded and failed.
    static constexpr int32_t STATE_WAITING = 0;
    static constexpr int32_t STATE_RUNNING = 1;
    static constexpr int32_t STATE_SUCCEEDED = 2;
    static constexpr int32_t STATE_FAILED = 3;
    static constexpr int32_t MAX_OBJECTIVES = 16;
    static constexpr int32_t NUM_FOLLOW_UPS = 2;
    // Flag bit 0: the radio has announced the mission.
    static constexpr uint32_t FLAG_ANNOUNCED = 1;
    static constexpr uint32_t FLAG_SECOND = 2;
    // The serialise flag that applies what is read.
    static constexpr uint32_t SERIALISE_APPLY = 0x40000;

    cMission() = default;
    // A mission record of that number and kind without a definition.
    cMission(int32_t number, int32_t kind) : mNumber(number), mKind(kind) {}
    // Bound to its definition, whose back link it becomes.
    cMission(cMissionDefinition* definition, cScene* scene, int32_t number);
    ~cMission();
    cMission(const cMission&) = delete;
    cMission& operator=(const cMission&) = delete;

    int32_t mNumber = 0;
    // The definition's MissionType.
    int32_t mKind = 0;
    cStringName mName;
    int32_t mState = STATE_WAITING;
    // The definition's "ShowInHUD": the story's HUD may show the mission.
    bool mMainMissionFlag = false;
    // On the manager's active list.
    bool mActive = false;
    // The owner still has a step of this mission to run, so the mission is not over yet.
    bool mOwnerStepPending = false;
    // The missions the definition names as what must have succeeded and failed before it.
    cMission* mFollowUps[NUM_FOLLOW_UPS] = {};
    cMissionObjective* mObjectives[MAX_OBJECTIVES] = {};
    int32_t mObjectiveCount = 0;

    cMissionDefinition* mDefinition = nullptr;
    cScene* mScene = nullptr;
    int32_t mStartTime = 0;
    uint32_t mFlags = 0;
    bool mLevelReady = false;
    // The survivors the mission spawns (survivor missions count them against the party's room).
    int32_t mSurvivorCount = 0;
    // The mission's prerequisite block, found by Init.
    cMissionAction* mPrerequisiteBlock = nullptr;

    // The name hash the network and the lookups name the mission by: its definition's.
    uint32_t GetNameHash() const { return mDefinition != nullptr ? mDefinition->GetNameHash() : HashName(mName.GetText()); }
    int32_t GetDeadline() const { return mDefinition != nullptr ? mDefinition->GetDeadline() : 0; }
    bool IsStoryMission() const { return cMissionDefinition::IsStoryType(mKind); }
    bool HasPrerequisiteBlock() const { return mPrerequisiteBlock != nullptr; }

    // Finds the mission's blocks among the definition's children.
    void Init();
    // The definition's prerequisite, fail-prerequisite and parent names become missions (none for a
    // name that names no loaded mission).
    void ResolveLinks(cMissionManager& manager);
    // Until the mission's own rules are built, only the start time is tested.
    bool CanStart(const cMissionManager& manager, int32_t survivors, int32_t now) const;
    // Active, and the start triggers run.
    void Start(int32_t player);
    void Stop() {}
    void Succeed() { mState = STATE_SUCCEEDED; }
    void Fail() { mState = STATE_FAILED; }
    void Update(float, int32_t) {}
    // Runs, in one execution level, the children of every top-level object of the class that is not
    // "IgnoreAction".
    void RunTriggers(int32_t player, uint32_t classHash);
    // State, start time, flag bits 0 and 1, then every top-level object; false after the first object
    // that fails. What is read replaces the mission's own only with the apply flag.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags);

    // Succeeded or failed, while no cinematic plays and the owner reports no pending step.
    bool IsOver() const;
    bool IsFinished() const { return IsOver(); }
    // Keeps the objective and makes this mission its owner; false when the list is full.
    bool AddObjective(cMissionObjective* objective) {
        if (objective == nullptr || mObjectiveCount >= MAX_OBJECTIVES) return false;
        objective->mOwner = this;
        mObjectives[mObjectiveCount++] = objective;
        return true;
    }
    cMissionObjective* GetObjective(int32_t index) const {
        return index >= 0 && index < mObjectiveCount ? mObjectives[index] : nullptr;
    }
    // The first objective that is not done; none when all are.
    cMissionObjective* FirstOpenObjective() const {
        for (int32_t i = 0; i < mObjectiveCount; ++i)
            if (mObjectives[i] != nullptr && !mObjectives[i]->mDone) return mObjectives[i];
        return nullptr;
    }
    // The place and area of the n-th objective that is neither done nor hidden; the zero vector and
    // area 83 (none) when there is none.
    void GetObjectivePosition(int32_t n, COORD3& position, int32_t& area) const {
        position = COORD3{0.0f, 0.0f, 0.0f};
        area = MISSION_AREA_NONE;
        for (int32_t i = 0; i < mObjectiveCount; ++i) {
            const cMissionObjective* objective = mObjectives[i];
            if (objective == nullptr || objective->mDone || objective->mHidden) continue;
            if (n-- > 0) continue;
            position = objective->mLocation;
            area = objective->mArea;
            return;
        }
    }
};

// One request a survivor makes of the player: its kind (0 for none), the name it is about (an item,
// an NPC, an outfit or a sum of money) and whether it is done.
struct tSurvivorRequest {
    int32_t mKind = 0;
    cStringName mName;
    bool mDone = false;
};

// A survivor's request object: the request it makes now, the test whether the player has satisfied
// it and its completion. The survivors' code keeps one per survivor.
class cSurvivorRequestObject {
public:
    virtual ~cSurvivorRequestObject() = default;
    // None when the survivor asks for nothing now.
    tSurvivorRequest* GetCurrentRequest() { return mHasRequest ? &mRequest : nullptr; }
    virtual bool IsSatisfiedByPlayer(const cGameActor* player) const {
        (void)player;
        return mSatisfied;
    }
    // The current request is done.
    virtual void Complete() {
        mRequest.mDone = true;
        ++mCompletions;
    }

    bool mHasRequest = true;
    tSurvivorRequest mRequest;
    bool mSatisfied = false;
    int32_t mCompletions = 0;
};

// A mission dialogue: the four names it speaks with, the NPC its action spawns (a "cMissionSpawnNPC"
// child; empty for none) and the mission that owns it.
class cMissionDialogue : public cMissionAction {
public:
    static constexpr uint32_t TYPE = HashName("cMissionDialogue");
    static constexpr int32_t NUM_NAMES = 4;
    uint32_t GetType() const override { return TYPE; }
    // Dialogue runs through the dialogue nodes, which come with them.
    void SendExecute(cScene*, cMission*, int32_t) override {}
    uint32_t mNameHashes[NUM_NAMES] = {};
    cStringName mSpawnedNPC;
    cMission* mOwner = nullptr;

    bool Names(uint32_t nameHash) const {
        for (uint32_t hash : mNameHashes)
            if (hash != 0 && hash == nameHash) return true;
        return mSpawnedNPC.GetLength() > 0 && HashName(mSpawnedNPC.GetText()) == nameHash;
    }
};

// The guide route table: the fixed chains of levels that lead from one city level to another. A route
// record holds up to six level ids and the count in use.
class cGuideRoute {
public:
    static constexpr int32_t MAX_LEVELS = 6;
    static constexpr int32_t MAX_ROUTES = 30;
    struct tRoute {
        int32_t mLevels[MAX_LEVELS] = {};
        int32_t mCount = 0;
    };

    cGuideRoute() { Init(); }
    // Fills the table with its 29 routes.
    void Init();
    // The levels from one to the other: the first route, in table order, that holds the first level
    // and the second one later on, cut to that stretch; else the same search the other way round,
    // reversed; else a route of count 0. Ids outside the level table are in no route.
    tRoute FindRoute(int32_t from, int32_t to) const;
    int32_t GetRouteCount() const { return mCount; }
    // Level ids index the table; 83 and beyond are none.
    static bool IsArea(int32_t area) { return area >= 0 && area < MISSION_AREA_NONE; }

private:
    bool FindForward(int32_t from, int32_t to, tRoute& out) const;

    tRoute mRoutes[MAX_ROUTES];
    int32_t mCount = 0;
};
