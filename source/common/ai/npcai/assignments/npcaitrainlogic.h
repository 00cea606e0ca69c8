// The train gunner's boss logic (kind 15): he rides the boss train of the chase at his post, turns
// towards his target and fires sweeping bursts of the train's mounted gun across the target's path,
// reloading between them. He holds his fire while a thrower on the train is throwing, unless the
// target is close. What he keeps lives in his state info's train block.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"

class cBattleTrainB;

class cNPCAITrainLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 15;
    static constexpr int32_t BATTLE_INDEX = 18;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaitrainlogic";
    static constexpr int32_t STATE_RELOAD = 12;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t ANIM_RELOAD = 820;
    static constexpr int32_t ANIM_SHOOT = 821;
    static constexpr int32_t ANIM_IDLE = 822;
    static constexpr float MAX_TURN = 0.0872665f;  // 5 degrees per update
    static constexpr float SIDE_BEARING = 0.2617994f;
    static constexpr float NEAR_LEAD_DISTANCE = 15.0f;
    static constexpr float LEAD_STEP = 0.4f;
    static constexpr float SWEEP_LENGTH = 10.0f;
    static constexpr float SWEEP_DROP = 0.8f;
    static constexpr float RELOAD_END_TOLERANCE = 0.01f;
    static constexpr float MIN_SHOT_LENGTH = 1e-20f;

    using cNPCAIBossLogic::cNPCAIBossLogic;

    void Update(cGameActor* actor, float dt) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;

    // ---- The rules, each on its own ----
    // What the shoot score reads.
    struct tShootInputs {
        bool mInShoot = false;
        bool mShootAnimPlaying = false;
        bool mDelayElapsed = true;
        bool mTargetHigher = false;
        bool mInBandAndFacing = true;
        float mHorizontalDistance = 0.0f;
        bool mThrowerBusy = false;
    };
    static int32_t ShootScore(const tShootInputs& in);
    // The side a new burst starts from: the last one flipped, or the sign of a bearing beyond 15
    // degrees off the train's forward direction.
    static float EntrySweepSide(float lastSide, float bearing);
    static float StartLead(float distance);
    // The lead moves towards the distance times 1.0 once the sweep runs (p above 0), else times 0.2,
    // by at most 0.4.
    static float StepLead(float lead, float distance, float progress);
    // The sweep's progress from the state's times; a max_time at or below min_time gives 1.
    static float SweepProgress(float timeInState, float minTime, float maxTime);
    // The heading turned towards the wanted one by at most 5 degrees, the shorter way round.
    static float TurnHeading(float heading, float wanted);
    struct tSweep {
        COORD3 mStart;
        COORD3 mVector;
        COORD3 mAimPoint;
    };
    // The line 10 long along the train's side, the lead ahead of the gunner and 0.8 down, centred; the
    // aim point at the progress along it.
    static tSweep SweepLine(const COORD3& gunner, const COORD3& trainForward, float trainHeading, float side,
                            float lead, float progress);
    // The unit vector from the gun to the point; a length under 1e-20 counts as 1e-20.
    static COORD3 ShotDirection(const COORD3& gun, const COORD3& aimPoint);

    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunReload(tActorCommand* command);
    int32_t ScoreShoot(cGameActor* actor) const;

    cNPCAITrainStateData* Block() const;
    cBattleTrainB* Battle() const;
};
