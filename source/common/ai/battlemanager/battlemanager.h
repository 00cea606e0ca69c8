// The battle manager: the boss battles, and the battle a starting level waits for.
#pragma once

#include <cstdint>
#include <cstring>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cBossBattleActionBroadcastEvent;
class cGameActor;
class cHangmanNooseRig;
struct tHitInfo;
struct tWorldObjectEntry;

// A battle waiting to start: ready once both of its flags are set.
struct tPendingBattle {
    bool mReady[2] = {};
};

// A battle's volume: an upright box over the ground, with a height band unless it has none.
struct tBattleVolume {
    bool mUsed = false;
    float mMinX = 0.0f, mMaxX = 0.0f, mMinZ = 0.0f, mMaxZ = 0.0f;
    bool mHasHeight = false;
    float mBottom = 0.0f, mTop = 0.0f;
    bool Contains(const COORD3& point) const {
        if (!mUsed || point.x < mMinX || point.x > mMaxX || point.z < mMinZ || point.z > mMaxZ) return false;
        return !mHasHeight || (point.y >= mBottom && point.y <= mTop);
    }
};
// Two volumes; a point is in the pair when it is in either.
struct tBattleVolumePair {
    tBattleVolume mVolumes[2];
    bool Contains(const COORD3& point) const { return mVolumes[0].Contains(point) || mVolumes[1].Contains(point); }
};

// The face a boss battle shows hit processing; a battle decides for itself what its hits mean.
class cBattle {
public:
    static constexpr int32_t STATE_ACTIVE = 1;

    explicit cBattle(cScene* scene) : mScene(scene) {}
    virtual ~cBattle() = default;
    cBattle(const cBattle&) = delete;
    cBattle& operator=(const cBattle&) = delete;

    // An active battle may lengthen or shorten the window and change the key of a hit.
    virtual void AdjustHitWindow(const tHitInfo&, float&) {}
    virtual void AdjustHitKey(const tHitInfo&, int32_t&) {}
    // Whether the battle has dealt with the hit already.
    virtual bool IsHitHandled(const tHitInfo&) { return false; }
    virtual void RecordHit(const tHitInfo&) {}
    virtual void OnHit(tHitInfo&) {}

    // What the boss battle events ask of a battle: its own event, its enemies (zombie indices), its
    // phase, its helicopter and crane, its timing and its throw direction; and its end.
    virtual void HandleBattleEvent(const cBossBattleActionBroadcastEvent&) {}
    virtual void TakeEnemies(const int32_t*, int32_t) {}
    virtual void SwitchPhase(bool) {}
    virtual void PlaceHelicopter(uint32_t, const COORD3&, const QUAT&) {}
    virtual void PlaceCrane(const COORD3&, const QUAT&) {}
    virtual void SetTiming(float, float, float) {}
    virtual void SetThrowDirection(float) {}
    virtual void Finish(int32_t completionStatus) {
        (void)completionStatus;
        mState = STATE_FINISHED;
    }
    // The name missions start the battle by; a battle that keeps none is found by no name.
    virtual const char* GetBattleName() const { return ""; }
    // The battle has read its data, and its bosses are ready: a mission's battle action waits for both.
    bool mDataLoaded = false;
    bool mReady = false;
    // The running battle's frame step, which the battle manager hands on.
    virtual void Update(float dt) { (void)dt; }
    // The noose rope rig the battle owns; only the hangman battle has one.
    virtual cHangmanNooseRig* GetNooseRig() { return nullptr; }

    cScene* GetScene() const { return mScene; }

    // The props that take part in the battle's animations, and the boss actors of its slots; the
    // battles fill them as they start.
    static constexpr int32_t NUM_PARTNERS = 4;
    static constexpr int32_t NUM_BOSS_SLOTS = 2;
    tPropHandle mPartners[NUM_PARTNERS];
    tActorHandle mBossActors[NUM_BOSS_SLOTS];
    // Null for a slot outside the list, an empty one or a boss that has gone.
    cGameActor* GetBossActor(int32_t slot) const {
        return slot >= 0 && slot < NUM_BOSS_SLOTS ? mBossActors[slot].Get() : nullptr;
    }

    // The enemies' rules change while some battles run in mode 1; a battle may claim a squad member
    // (a zombie index) as its own.
    int32_t mMode = 0;
    tBattleVolumePair mVolumePairs[2];
    virtual bool ClaimsEnemy(int32_t zombieIndex) const {
        (void)zombieIndex;
        return false;
    }

    // The level waypoints of the battle, which the bosses' path finder makes its nodes of, and the
    // data file that lists their links (none: the links are tested).
    static constexpr int32_t MAX_WAYPOINTS = 200;
    static constexpr int32_t LINK_FILE_NAME_LENGTH = 64;
    const tWorldObjectEntry* mWaypoints[MAX_WAYPOINTS] = {};
    int32_t mNumWaypoints = 0;
    char mLinkFileName[LINK_FILE_NAME_LENGTH] = {};
    bool AddWaypoint(const tWorldObjectEntry* waypoint) {
        if (waypoint == nullptr || mNumWaypoints >= MAX_WAYPOINTS) return false;
        mWaypoints[mNumWaypoints++] = waypoint;
        return true;
    }

    static constexpr int32_t STATE_ENDING = 2;
    static constexpr int32_t STATE_FINISHED = 3;
    int32_t mState = 0;
    // The level the battle is fought in (83: none until the battle's data names it).
    static constexpr int32_t LEVEL_NONE_ID = 83;
    int32_t mLevelId = LEVEL_NONE_ID;
    bool IsInBattleLevel(int32_t currentLevel) const { return currentLevel == mLevelId; }
    float mEndTime = 0.0f;
    // Set by the hit check when the hit is not a repeat of one the victim remembers.
    bool mFreshHit = false;

private:
    cScene* mScene;
};

class cBattleManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_BATTLE_SLOTS = 22;
    // The battles by their index in the table.
    static constexpr int32_t BATTLE_ARMY = 1;
    static constexpr int32_t BATTLE_HANGMAN = 5;
    static constexpr int32_t BATTLE_HELICOPTER = 6;

    using cPlaceholderManager::cPlaceholderManager;

    const tPendingBattle* GetPendingBattle() const { return mHasPendingBattle ? &mPendingBattle : nullptr; }

    // Whether the current battle takes an actor of that name; without a battle every name is taken.
    virtual bool AcceptsActorName(const char* name) const {
        (void)name;
        return true;
    }
    // The actor the current battle spawned under that name, or null.
    virtual cGameActor* FindSpawnedActor(const char* name) const {
        (void)name;
        return nullptr;
    }
    // The battles' step after the physics step, the last of the AI manager's late frame step.
    virtual void PostPhysicsStep(float dt) { (void)dt; }
    // Only the running battle steps.
    void Update(float dt) override {
        if (cBattle* battle = GetFirstActiveBattle()) battle->Update(dt);
    }

    // The battle of a type; null for a type past the table or a slot without a battle.
    cBattle* GetBattle(int32_t type) const { return type >= 0 && type < NUM_BATTLE_SLOTS ? mBattles[type] : nullptr; }
    // A battle that runs or is ending is finished with its completion status; any other stays.
    bool FinishBattle(int32_t type, int32_t completionStatus) {
        cBattle* battle = GetBattle(type);
        if (!battle || (battle->mState != cBattle::STATE_ACTIVE && battle->mState != cBattle::STATE_ENDING))
            return false;
        battle->Finish(completionStatus);
        return true;
    }

    // Ends the battle of that index when it runs or is suspended; any other is left alone.
    bool EndBattleByIndex(int32_t index) { return FinishBattle(index, OUTCOME_UNDECIDED); }
    static constexpr int32_t OUTCOME_UNDECIDED = 2;

    // The index of the battle of that exact name among the 22; -1 for none (an empty name names none).
    int32_t FindBattleByName(const char* name) const {
        for (int32_t i = 0; name != nullptr && name[0] != '\0' && i < NUM_BATTLE_SLOTS; ++i)
            if (mBattles[i] != nullptr && std::strcmp(mBattles[i]->GetBattleName(), name) == 0) return i;
        return -1;
    }
    // A mission's start of the battle of that index, and its announcement of the battle's action; the
    // battle interface performs them. Until it does, a battle is only found.
    virtual void StartBattle(int32_t index, int32_t missionStarted) {
        (void)index;
        (void)missionStarted;
    }
    virtual void BroadcastBattleAction(int32_t index, int32_t status, int32_t player) {
        (void)index;
        (void)status;
        (void)player;
    }

    // The first battle slot whose battle is active, or null.
    cBattle* GetFirstActiveBattle() const {
        for (cBattle* battle : mBattles) {
            if (battle && battle->mState == cBattle::STATE_ACTIVE) return battle;
        }
        return nullptr;
    }

    // The battle's index in the table (6 the helicopter battle, 1 the army battle); -1 for none.
    int32_t GetBattleIndex(const cBattle* battle) const {
        for (int32_t i = 0; battle != nullptr && i < NUM_BATTLE_SLOTS; ++i)
            if (mBattles[i] == battle) return i;
        return -1;
    }

    // The running boss battle's button minigame: the seconds it has left, 0 when none runs. The boss
    // battles' minigames keep it; none runs until they land.
    float GetButtonMiniGameTimeLeft() const { return mButtonMiniGameTimeLeft; }
    float mButtonMiniGameTimeLeft = 0.0f;

    bool mHasPendingBattle = false;
    tPendingBattle mPendingBattle;
    cBattle* mBattles[NUM_BATTLE_SLOTS] = {};
    int32_t mCurrentBattleState = 0;  // 1 while the train battle runs
};
