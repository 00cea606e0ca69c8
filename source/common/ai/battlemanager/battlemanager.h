// The battle manager: the boss battles, and the battle a starting level waits for.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cGameActor;
struct tHitInfo;

// A battle waiting to start: ready once both of its flags are set.
struct tPendingBattle {
    bool mReady[2] = {};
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

    cScene* GetScene() const { return mScene; }

    int32_t mState = 0;
    // Set by the hit check when the hit is not a repeat of one the victim remembers.
    bool mFreshHit = false;

private:
    cScene* mScene;
};

class cBattleManager : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_BATTLE_SLOTS = 22;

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

    // The battle of a slot, or null (for a slot outside the table too).
    cBattle* GetBattle(int32_t index) const {
        return index >= 0 && index < NUM_BATTLE_SLOTS ? mBattles[index] : nullptr;
    }
    // The first battle slot whose battle is active, or null.
    cBattle* GetFirstActiveBattle() const {
        for (cBattle* battle : mBattles) {
            if (battle && battle->mState == cBattle::STATE_ACTIVE) return battle;
        }
        return nullptr;
    }

    bool mHasPendingBattle = false;
    tPendingBattle mPendingBattle;
    cBattle* mBattles[NUM_BATTLE_SLOTS] = {};
};
