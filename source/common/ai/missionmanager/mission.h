// A mission, as far as the game reads it before the mission subsystem runs missions: its number and
// kind, and for the automated player's mission follower its name, state, follow-ups, objectives and
// the dialogues and survivor requests that lead to it. The mission code fills these; tests fill them
// as mission doubles.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/levelnames.h"

class cGameActor;
class cMission;

// The area (level id) of an objective without a place: none.
constexpr int32_t MISSION_AREA_NONE = LEVEL_COUNT;

// An objective of a mission, told apart by its class name ("cMissionObjectiveBringItem").
class cMissionObjective {
public:
    cMissionObjective() = default;
    cMissionObjective(const char* className, const char* name) : mType(HashName(className)), mName(name) {}

    bool IsClass(const char* className) const { return mType == HashName(className); }

    uint32_t mType = 0;
    // The objective's own name: the item, survivor or mission it is about.
    cStringName mName;
    // The survivor a "cMissionObjectiveNPCJoin" waits for.
    cStringName mNPCName;
    bool mDone = false;
    bool mHidden = false;
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    int32_t mArea = MISSION_AREA_NONE;
    cMission* mOwner = nullptr;
};

class cMission {
public:
    static constexpr int32_t STATE_WAITING = 0;
    static constexpr int32_t STATE_RUNNING = 1;
    static constexpr int32_t STATE_SUCCEEDED = 2;
    static constexpr int32_t STATE_FAILED = 3;
    static constexpr int32_t MAX_OBJECTIVES = 16;
    static constexpr int32_t NUM_FOLLOW_UPS = 2;

    int32_t mNumber = 0;
    int32_t mKind = 0;
    cStringName mName;
    int32_t mState = STATE_WAITING;
    // Set on the missions the story flags as main missions.
    bool mMainMissionFlag = false;
    // On the manager's active list.
    bool mActive = false;
    // The owner still has a step of this mission to run, so the mission is not over yet.
    bool mOwnerStepPending = false;
    cMission* mFollowUps[NUM_FOLLOW_UPS] = {};
    cMissionObjective* mObjectives[MAX_OBJECTIVES] = {};
    int32_t mObjectiveCount = 0;

    // States 2 and 3 are over, unless the owner reports a pending step.
    bool IsOver() const { return (mState == STATE_SUCCEEDED || mState == STATE_FAILED) && !mOwnerStepPending; }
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
class cMissionDialogue {
public:
    static constexpr int32_t NUM_NAMES = 4;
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
