// The gunship block of Vodevida's logic: it remembers where every actor stood over the last seconds,
// picks the targets of the air strikes, alternates barrages and strafing runs with cooldowns between
// them, and lets the boss call a single shell down on an actor.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/npcai/util/npcaigunshipbarrage.h"
#include "source/common/ai/npcai/util/npcaigunshipstrafe.h"

class cBattleGunship;
class cGameActor;
class cScene;

class cGunshipCoordinator {
public:
    // The four players and the ten NPC slots, newest record first.
    static constexpr int32_t NUM_ACTOR_SLOTS = 14;
    static constexpr int32_t NUM_RECORDS = 10;
    enum : int32_t { PHASE_BARRAGE = 1, PHASE_STRAFE = 2 };
    static constexpr float NOT_YET = 1.0e20f;
    static constexpr float TARGET_SCORE_RANGE = 15.0f;
    static constexpr float CONTROL_STATE0_BONUS = 10.0f;

    void Reset();
    // The history alone starts again.
    void ResetHistory();

    void Update(float seconds);
    void RequestSingleStrike(cGameActor* target);
    // A line of count shells at the position; a null owner is the battle's gunship actor.
    void RequestLineStrike(const COORD3& position, int32_t count, cGameActor* owner);
    void RequestTriangleStrike(cGameActor* target);
    void StartStrafe(cGameActor* target);
    // The boss asks for a single shell on the actor this frame.
    void RequestOffTargetStrike(cGameActor* actor);
    // The best of the standing, living actors in the barrage zone by a random score; null for none.
    cGameActor* PickTarget();
    // Seconds still to wait before the next barrage or strafe (below 0: none).
    float BarrageCooldown() const;
    float StrafeCooldown() const;
    void RecordPositions();
    // The slot (0 to 13) the actor stands in, -1 for none.
    int32_t FindActorSlot(const cGameActor* actor) const;
    // The record a strafe starts from: "update_playerloc_frequency" times "strafe_target_lag" records
    // back, within the ten kept.
    static int32_t StrafeLagRecords();

    bool mOffTargetRequest = false;
    int32_t mHistoryCount = 0;
    float mLastRecordTime = 0.0f;
    COORD3 mHistory[NUM_ACTOR_SLOTS][NUM_RECORDS] = {};
    cGunshipBarrage mBarrage;
    cGunshipStrafe mStrafe;
    cBattleGunship* mBattle = nullptr;
    cScene* mScene = nullptr;
    tActorHandle mOffTargetActor;
    tActorHandle mLastBarrageTarget;
    tActorHandle mLastStrafeTarget;
    int32_t mNextPhase = PHASE_BARRAGE;

private:
    cGameActor* GetActor(int32_t slot) const;
    float Now() const;
    tGunshipBarrageRequest MakeRequest(int32_t mode, const COORD3& position, cGameActor* owner) const;
};
