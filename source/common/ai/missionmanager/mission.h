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
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/missionmanager/missionnpcactions.h"
#include "source/common/ai/missionmanager/missionobjectives.h"
#include "source/common/ai/missionmanager/missionplayeractions.h"
#include "source/common/ai/missionmanager/missionstateactions.h"
#include "source/common/ai/missionmanager/missiontriggers.h"
#include "source/common/ai/missionmanager/missionzombieactions.h"
#include "source/common/assets/levelnames.h"

class cDynamicProp;
class cGameActor;
class cMission;
class cMissionManager;
class cScene;
class cSerializeStream;

// The four states of a mission.
constexpr int32_t MISSION_STATE_INACTIVE = 0;
constexpr int32_t MISSION_STATE_ACTIVE = 1;
constexpr int32_t MISSION_STATE_SUCCEEDED = 2;
constexpr int32_t MISSION_STATE_FAILED = 3;

class cMission {
public:
    static constexpr int32_t STATE_WAITING = MISSION_STATE_INACTIVE;
    static constexpr int32_t STATE_RUNNING = MISSION_STATE_ACTIVE;
    static constexpr int32_t STATE_SUCCEEDED = MISSION_STATE_SUCCEEDED;
    static constexpr int32_t STATE_FAILED = MISSION_STATE_FAILED;
    static constexpr int32_t MAX_OBJECTIVES = 16;
    static constexpr int32_t NUM_FOLLOW_UPS = 2;
    // Flag bit 0: announced (the mission belongs in the manager's announced list); bit 1: the next
    // update fails the mission.
    static constexpr uint32_t FLAG_ANNOUNCED = 1;
    static constexpr uint32_t FLAG_SECOND = 2;
    static constexpr uint32_t FLAG_FAIL_REQUEST = FLAG_SECOND;
    // The serialise flag that applies what is read.
    static constexpr uint32_t SERIALISE_APPLY = 0x40000;
    // No player named: the scene's local player is used.
    static constexpr int32_t PLAYER_NONE = 4;
    // Level-ready state: not decided yet, may start on this level, may not.
    static constexpr int32_t LEVEL_READY_UNDECIDED = 0;
    static constexpr int32_t LEVEL_READY_YES = 1;
    static constexpr int32_t LEVEL_READY_NO = 2;
    // Six game hours fill the time bar; survivor missions need half an hour before their deadline.
    static constexpr int32_t TIME_BAR_SECONDS = 21600;
    static constexpr int32_t SURVIVOR_START_MARGIN = 1800;
    static constexpr int32_t SURVIVOR_ROOM = 8;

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
    int32_t mState = MISSION_STATE_INACTIVE;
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
    // The clock's whole seconds when the mission started; saved.
    int32_t mStartTime = 0;
    int32_t mTriggerPlayer = PLAYER_NONE;
    // The player credited with the success.
    int32_t mCreditPlayer = PLAYER_NONE;
    uint32_t mFlags = 0;
    int32_t mLevelReadyState = LEVEL_READY_UNDECIDED;
    // The survivors the mission spawns (survivor missions count them against the party's room).
    int32_t mSurvivorCount = 0;
    // The definition's "StartTime" and "StartTime" + "Duration".
    int32_t mScheduledStart = 0;
    int32_t mDeadline = 0;
    cMissionAction* mObjectiveBlock = nullptr;
    cMissionAction* mPrerequisiteBlock = nullptr;
    cMissionAction* mFirstObject = nullptr;

    // The name hash the network and the lookups name the mission by: its definition's.
    uint32_t GetNameHash() const {
        return mDefinition != nullptr ? mDefinition->GetNameHash() : HashName(mName.GetText());
    }
    int32_t GetDeadline() const { return mDefinition != nullptr ? mDefinition->GetDeadline() : mDeadline; }
    bool IsStoryMission() const { return cMissionDefinition::IsStoryType(mKind); }
    bool IsSurvivorMission() const { return mKind == 3 || mKind == 4; }
    bool HasPrerequisiteBlock() const { return mPrerequisiteBlock != nullptr; }

    // Succeeded, failed, either: only while no cinematic plays (a result reached during one counts
    // after it).
    bool IsSucceeded() const { return mState == MISSION_STATE_SUCCEEDED && !IsCinematicPlaying(); }
    bool IsFailed() const { return mState == MISSION_STATE_FAILED && !IsCinematicPlaying(); }
    // What doors ask of their prerequisite mission.
    bool IsPlayable() const { return IsSucceeded(); }
    // The deadline less now (negative once it has passed).
    int32_t GetSecondsRemaining(int32_t now) const;
    // Inactive 1, active the time left over six hours clamped to 0..1, any other state 0.
    float GetTimeLeftFraction(int32_t now) const;
    float GetTimeLeftFractionPlusHour(int32_t now) const;

    // Finds the mission's blocks among the definition's children and copies its times.
    void Init();
    // Counts the survivors the tree spawns; the definition's prerequisite, fail-prerequisite and
    // parent names become missions (none for a name that names no loaded mission).
    void ResolveLinks(cMissionManager& manager);
    // The waiting list's start test (it may fail a mission whose deadline passed before it started).
    bool CanStart(cMissionManager& manager, int32_t survivors, int32_t now);
    // Runs on every machine through the MissionManage start.
    void Start();
    // Per frame while active; the decisions are the host's.
    void Update(float frameTime, int32_t now);
    bool IsDeadlinePassed(int32_t now);
    // A result, on every machine; a mission that has one already keeps it (said once in the log).
    void Succeed(int32_t player, bool releaseNPCs, bool silent);
    void Fail(int32_t player, bool releaseNPCs, bool silent);
    // Run by the manager's end of the mission.
    void Stop();
    // Re-arms the level triggers, then runs the LevelReady containers.
    void OnLevelReady();
    // The LevelLoading containers' children, with the local player.
    void RunLevelLoadingTriggers();
    // Every NeverFinish trigger volume trigger directly inside a LevelReady container may fire again.
    void RearmLevelTriggers();
    // Runs the player-killed triggers, through the host's gate, with the local player.
    void RunPlayerKilledTriggers();
    // Offers a named event to the objectives that wait for events (the objective block's Event and
    // BringItem objectives not yet succeeded, or with the prerequisite-only flag the prerequisite
    // block's Event objectives), then without the flag to the event triggers; true once one took it.
    bool OfferEvent(uint32_t eventHash, int32_t player, bool prerequisiteOnly);
    // The game's events the objectives of both blocks watch, handed on in child order (host or
    // offline).
    void OnItemDestroyed(cDynamicProp* prop);
    void OnBattleEnded(const char* battleName, bool playersWon, int32_t player);
    void OnItemGiven(cGameActor* giver, cGameActor* npc, cDynamicProp* prop, int32_t keyItem);
    void OnNPCJoined(uint32_t nameHash);
    void OnNPCDied(uint32_t nameHash);
    // Whether the objective is a child of the objective or the prerequisite block.
    bool HoldsObjective(const cMissionAction* objective) const;
    void ReleaseSpawnedNPCs();
    void DoomJoinSurvivors();
    // Runs every level-flags action of the tree, depth first in sibling order, through the host's gate
    // with the local player.
    void ApplyLevelFlags();
    // Runs, in one execution level, the children of every top-level object of the class that is not
    // "IgnoreAction".
    void RunTriggers(int32_t player, uint32_t classHash);
    // State, start time, flag bits 0 and 1, then every top-level object; false after the first object
    // that fails. What is read replaces the mission's own only with the apply flag.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags);

    // Succeeded or failed, while no cinematic plays and the owner reports no pending step.
    bool IsOver() const;
    bool IsFinished() const { return IsOver(); }
    bool IsCinematicPlaying() const;
    // Keeps the objective and makes this mission its owner; false when the list is full.
    bool AddObjective(cMissionObjective* objective) {
        if (objective == nullptr || mObjectiveCount >= MAX_OBJECTIVES) return false;
        objective->mOwner = this;
        mObjectives[mObjectiveCount++] = objective;
        return true;
    }
    // The first objective that has not succeeded (the objective block's children, else the objectives
    // handed over); none when all have.
    cMissionObjective* FirstOpenObjective() const;
    // The guide position of the n-th objective that has neither succeeded nor is hidden (the objective
    // block's children, else the objectives handed over); the zero vector and area 83 (none) when there
    // is none.
    void GetObjectivePosition(int32_t n, COORD3& position, int32_t& area) const;

private:
    cMissionManager* Manager() const;
    int32_t LocalPlayer() const;
    int32_t PlayerForTriggers() const;
    void SendResult(int32_t kind, int32_t player, bool releaseNPCs, bool silent);
    // The shared first steps of a result; false (nothing done) when the mission has one already.
    bool TakeResult(int32_t state, bool succeeded);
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
