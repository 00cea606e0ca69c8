// The thug's boss logic (kind 16): a gunman who spawns his machine gun and takes it, notices his
// target when hit or when he sees it ahead of him, keeps that awareness a while, chases within range
// and fires aimed bursts with a pause between them, reacting to hits until he dies. He reads only the
// running battle; what he keeps lives in his state info's thug block.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaibosslogic.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"

class cNPCAIThugLogic : public cNPCAIBossLogic {
public:
    static constexpr int32_t KIND = 16;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaithuglogic";
    static constexpr const char* GUN_NAME = "ThugMachinegun";
    static constexpr int32_t STATE_CHASE = 3;
    static constexpr int32_t STATE_SHOOT = 27;
    static constexpr int32_t ANIM_DEAD = 362;
    static constexpr int32_t ANIM_HIT_FATAL = 363;
    static constexpr int32_t ANIM_HIT = 364;
    static constexpr int32_t ANIM_HOLD = 365;
    static constexpr int32_t ANIM_FIRE = 366;
    static constexpr int32_t NODE_KIND = 16;
    static constexpr int32_t NODE_SUB_KEYS[3] = {0, 2, 6};
    static constexpr int32_t NODE_LIMITS[3] = {5, 1, 4};
    static constexpr float ARRIVAL = 1.2192148f;
    static constexpr float HOLD_TURN_SPEED = 0.1f;
    static constexpr float SIGHT_HALF_ANGLE = 1.0471976f;
    static constexpr uint32_t GUN_HAND_OVER_FLAG = 0x100000;

    using cNPCAIBossLogic::cNPCAIBossLogic;

    void Update(cGameActor* actor, float dt) override;
    void PostExecute(cGameActor* actor, int32_t state) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;

    // ---- The rules, each on its own ----
    struct tShootInputs {
        bool mHasGun = false;
        bool mCoolingDown = false;
        bool mInShoot = false;
        bool mAware = false;
        bool mLineOfSight = false;
        float mHorizontalDistance = 0.0f;
    };
    static int32_t ShootScore(const tShootInputs& in);
    static int32_t ChaseScore(bool aware, float heightDifference, float horizontalDistance);
    static int32_t ReactScore(bool inReactToHit, bool hitFlag) { return inReactToHit ? 4 : (hitFlag ? 3 : 0); }
    // The aim vector of one shot: exact when the draw is below "accuracy", else each axis moved by
    // "spread", up where its sign draw is below 0.5. Normalised.
    static COORD3 ShotSpread(const COORD3& aim, float exactDraw, const float signDraws[3]);
    static bool Expired(const tBossTimer& watch) { return watch.HasRunOut(); }
    static void Restart(tBossTimer& watch, float limit) { watch.Restart(limit); }

    void HoldGround(cGameActor* actor, tActorCommand* command);
    int32_t ScoreShoot(cGameActor* actor);
    int32_t ScoreChase(cGameActor* actor);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunChase(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    void Aim(cGameActor* actor, tActorCommand* command);
    void Fire(cGameActor* actor, tActorCommand* command);
    COORD3 GetMuzzlePosition() const;
    // The gun's spawn, its hand-over once it is fully set up; a failed spawn asks again next frame.
    void UpdateGun(cGameActor* actor);

    cNPCAIThugStateData* Block() const;
};
