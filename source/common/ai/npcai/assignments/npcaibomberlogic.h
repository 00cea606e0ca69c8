// The bomber (kind 6), the first magician: he fires volleys of fireworks from his launcher, fights up
// close with a blow, a charge and a clearout sweep, and lies open to a sneak attack from behind. Every
// frame each of his states names how much he wants it and the strongest wins (an earlier state keeps a
// tie); his memory of each boss is his block of the boss state info.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/assignments/npcaimagicianlogic.h"

struct cBomberBossData;
class cProjectileLauncher;

class cNPCAIBomberLogic : public cNPCAIMagicianLogic {
public:
    static constexpr int32_t KIND = KIND_BOMBER;
    // Animation states he asks for, and the target's state his volley counts.
    static constexpr int32_t ANIM_CHARGE_STRIKE = 254;
    static constexpr int32_t ANIM_CHARGE_RUN = 255;
    static constexpr int32_t ANIM_TAUNT = 257;
    static constexpr int32_t ANIM_TAUNT_OWN_STRIKE = 261;
    static constexpr int32_t ANIM_CLEAROUT = 258;
    static constexpr int32_t ANIM_DEATH = 259;
    static constexpr int32_t ANIM_HIT = 260;
    static constexpr int32_t ANIM_LYING = 264;
    static constexpr int32_t ANIM_GETTING_UP = 265;
    static constexpr int32_t ANIM_STANCE = 266;
    static constexpr int32_t ANIM_MELEE = 267;
    static constexpr int32_t ANIM_TARGET_STAGGERED = 268;
    static constexpr int32_t ANIM_LOOK_AROUND = 269;
    static constexpr int32_t ANIM_SHOT = 270;
    static constexpr uint32_t EVENT_MORTAL = 0xe66014adu;
    static constexpr uint32_t EVENT_MELEE_STRIKE = 0x5501391eu;
    static constexpr int32_t HEAD_BONE = 8;
    // The proxy shapes he stands and lies in.
    static constexpr int32_t PROXY_STANDING = 0;
    static constexpr int32_t PROXY_LYING = 2;
    // Fixed values of his rules.
    static constexpr float MOVE_SPEED = 0.5f;
    static constexpr float TURN_SPEED = 0.2617994f;  // 15 degrees
    static constexpr float MELEE_BURST_SECONDS = 2.0f;
    static constexpr int32_t MELEE_BURST_COUNT = 3;
    static constexpr float MELEE_LOCK_SECONDS = 2.0f;
    static constexpr float MELEE_FACING = 0.6981317f;    // 40 degrees
    static constexpr float CHARGE_FACING = 0.34906587f;  // 20 degrees
    static constexpr float FACING_60 = 1.0471976f;
    static constexpr float CHASER_FACING = 0.7853982f;  // 45 degrees
    static constexpr float RECENT_HIT_SECONDS = 3.0f;
    static constexpr float RANGED_SHOT_SECONDS = 2.5f;
    static constexpr float CHARGE_LIMIT_SECONDS = 2.0f;
    static constexpr float CHARGE_LIMIT_RANGED_SECONDS = 4.0f;
    static constexpr float TAUNT_AFTER_STRIKE_SECONDS = 3.0f;
    static constexpr float CLEAROUT_GONE_SECONDS = 4.0f;
    static constexpr float CLEAROUT_CHARGE_SECONDS = 2.0f;
    static constexpr float NOTICE_SIGHT_SECONDS = 0.5f;
    static constexpr float NOTICE_CLOSE_SIGHT_SECONDS = 5.0f;
    static constexpr float NOTICE_ATTACK_PROGRESS = 0.4f;
    static constexpr float SHOT_SPREAD = 0.06f;
    static constexpr float SHOT_MIN_REACH = 6.0f;
    static constexpr float SHOT_CLEAR_FRACTION = 0.8f;
    static constexpr float SHOT_GIVE_UP_SIGHT_SECONDS = 1.5f;
    static constexpr float OUT_OF_REACH_SHOOT_MIN = 1.5f;
    static constexpr float NO_TIME = 1.0e20f;
    static constexpr const char* AUDIO_FIREWORKS = "RerodiMagicianFireworks";
    static constexpr const char* AUDIO_PATROL = "RerodiMagicianPatrol";
    static constexpr const char* AUDIO_CHARGE_HIT = "BomberChargeHitBody";

    explicit cNPCAIBomberLogic(cScene* scene) : cNPCAIMagicianLogic(scene) {}

    // The reach factor of a shot: (shots fired + 1) / ("shot_count" - 1), pulled towards 0.75 for a fast
    // volley at a target that has gone; the count is at least 2 (the file refuses less).
    static float ShotReachFactor(int32_t shotsFired, int32_t shotCount, bool fastAtGoneTarget);
    // The reach along the aim: max(|v| - 6, 0) x factor + 6.
    static float ShotReach(float aimDistance, float factor);
    // The aim point: the spread of 0.06 |d| to the side of the line from the bomber, by the draw r of
    // 0 to 1 (-1 x spread at 0, +1 x spread at 1).
    static COORD3 ShotAimPoint(const COORD3& bomber, const COORD3& remembered, float r);

    // ---- The logic ----
    void Update(cGameActor* actor, float dt) override;
    int32_t RunState(int32_t state, cGameActor* actor, tActorCommand* command) override;
    void OnStateChange(int32_t oldState, int32_t newState) override;

    // ---- The desires, in their order; each 0 when not wanted ----
    int32_t DesireGetBetterPosition(int32_t state) const;
    int32_t DesireDead() const;
    int32_t DesireTaunt(int32_t state) const;
    int32_t DesireClearout(int32_t state) const;
    int32_t DesireMelee(int32_t state) const;
    int32_t DesireMeleeSpecial(int32_t state) const;
    int32_t DesireShoot(int32_t state) const;
    int32_t DesireReactToHit(int32_t state) const;
    int32_t DesireVulnerable(int32_t state) const;
    // The winner over Idle's 1, a later state only when strictly stronger; Debug last.
    int32_t ChooseState(int32_t state) const;

    // ---- The bodies ----
    int32_t RunIdle(cGameActor* actor, tActorCommand* command);
    int32_t RunDead(cGameActor* actor, tActorCommand* command);
    int32_t RunTaunt(cGameActor* actor, tActorCommand* command);
    int32_t RunClearout(cGameActor* actor, tActorCommand* command);
    int32_t RunMelee(cGameActor* actor, tActorCommand* command);
    int32_t RunMeleeSpecial(cGameActor* actor, tActorCommand* command);
    int32_t RunShoot(cGameActor* actor, tActorCommand* command);
    int32_t RunReactToHit(cGameActor* actor, tActorCommand* command);
    int32_t RunVulnerable(cGameActor* actor, tActorCommand* command);
    int32_t RunGetBetterPosition(cGameActor* actor, tActorCommand* command);
    int32_t RunDebug(cGameActor* actor, tActorCommand* command);

    // ---- Tests ----
    bool IsTargetDown() const;
    bool HasRepeatedRangedHits() const;
    bool HasReceivedClearoutDamage() const;
    bool IsTargetOutOfVerticalReach() const;
    // Hits the target landed on him within the window from at least the distance (or nearer than it).
    int32_t CountTargetHits(float window, float minDistance, float maxDistance) const;
    bool TargetHitFromAfar(float window) const;
    bool TargetHitFromClose(float window) const;
    // The target's candidate's sight: seconds in sight without a break (-1 when not), seconds out of
    // sight (-1 while in sight), and in sight now.
    float TimeTargetVisible() const;
    float TimeTargetOutOfSight() const;
    bool IsTargetVisible() const;
    // Whether he notices the target this frame; the result goes into his block.
    bool UpdateAwareness(cGameActor* actor, bool forced);

    // ---- The listener ----
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord detail) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* detail) override;

    cBomberBossData* Block() const;
    // The launcher of the running magicians' battle's first boss weapon, null without one.
    cProjectileLauncher* GetLauncher() const;

private:
    bool IsFirstFrame() const;
    float FlatDistanceToTarget() const;
    float DistanceToTarget() const;
    void RestartDamageWindow();
    void Stance(tActorCommand* command, bool withTarget = false, bool hold = false);
    void FaceTargetInPlace(cGameActor* actor);
    void RequestFacingTarget(tActorCommand* command, int32_t state);
    void SetMover(float arrival);
    void UpdateLying(cGameActor* actor);
    void ReadHead(cGameActor* actor);
};
