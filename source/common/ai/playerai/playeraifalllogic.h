// The player's fall logic: a player actor in the air catches ledges, runs the fall step it shares with
// the NPCs, catches itself out of the running jump (state 640) and may start one of three air attacks.
// Like every player logic it only fills the command record.
#pragma once

#include <cstdint>

#include "source/common/ai/commonai/assignments/aifalllogic.h"

class cGameActor;
class cHumanStatusInfo;
class cPlayerAIOnFootLogic;
struct tActorCommand;

class cPlayerAIFallLogic : public cAIFallLogic {
public:
    // The states the logic keeps the frame in while the fall step declines, and the running jump the
    // air catch watches.
    static constexpr int32_t STATE_FREEFALL_ATTACK = 158;
    static constexpr int32_t STATE_FREEFALL_ATTACK_TO_GROUND = 160;
    static constexpr int32_t STATE_RUNNING_JUMP = 640;
    // The air catch's probe: strength above 0.95, the second height 0.45 over the first and no more
    // than 0.1 under the third.
    static constexpr float CATCH_STRENGTH = 0.95f;
    static constexpr float CATCH_RISE = 0.45f;
    static constexpr float CATCH_DROP = -0.1f;
    // The air attacks' window event, their kinds and the damage each sets.
    static constexpr uint32_t EVENT_AIR_ATTACK_WINDOW = 2173822039u;
    static constexpr int32_t AIR_ATTACK_JUMPKICK = 0;
    static constexpr int32_t AIR_ATTACK_ELBOWDROP = 1;
    static constexpr int32_t AIR_ATTACK_DOUBLE_DROPKICK = 2;
    static constexpr float AIR_ATTACK_DAMAGE = 100.0f;
    static constexpr float JUMPKICK_DAMAGE = 60.0f;
    static constexpr float DROPKICK_HELD_MIN = 0.175f;
    static constexpr float DROPKICK_HELD_MAX = 0.425f;
    static constexpr float DROPKICK_RELEASE_SECONDS = 0.7f;
    // The player actions the logic reads.
    enum : int32_t {
        ACTION_HAND_TO_HAND_SHIFT = 70,
        ACTION_X_HELD = 72,
        ACTION_X_RELEASED = 76,
        ACTION_X_PRESSED = 80,
        ACTION_X_PRESSED_WINDOW = 84,
        ACTION_BUFFERED_A = 59,
        ACTION_BUFFERED_B = 60,
    };

    cPlayerAIFallLogic(cScene* scene, int32_t id) : cAIFallLogic(scene, id) {}

    // The on-foot logic whose melee move selection the air step shares; the player AI sets it.
    void SetOnFootLogic(cPlayerAIOnFootLogic* onFoot) { mOnFoot = onFoot; }

    bool HandleAirCatch(cGameActor& actor, tActorCommand& command);
    bool HandleAirAttack(cGameActor& actor, tActorCommand& command);
    // The three input tests of the air attacks, each with its skill.
    bool IsAirAttackKind1(const cGameActor& actor);
    bool IsAirAttackKind2(const cGameActor& actor);
    bool IsAirAttackKind0(const cGameActor& actor);
    // True unless the block byte is set, a linked object holds the actor or its phone is up.
    static bool CanStartAirAttack(const cHumanStatusInfo& status);
    // The hold kinds that keep the logic out of the frame: 2, 7, 9, 11, 14 and 15.
    static bool IsBlockingHoldKind(int32_t kind);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    virtual bool IsActionPressed(const cGameActor& actor, int32_t action);
    virtual float GetActionHeldTime(const cGameActor& actor, int32_t action);
    // The action's last press and release times (the cleared time -9999 for none).
    virtual float GetActionPressTime(const cGameActor& actor, int32_t action);
    virtual float GetActionReleaseTime(const cGameActor& actor, int32_t action);
    virtual void ClearActionTime(const cGameActor& actor, int32_t action);
    virtual bool HasSkill(const char* skill);
    // The character proxy's ground probe refresh. The probe itself is not built: until it is, the
    // status keeps the values it has.
    virtual void RefreshProbe(cGameActor& actor);
    // Whether the held prop's item forbids air attacks. The item definitions do not read their attack
    // tables yet: until they do, no item forbids them.
    virtual bool HeldPropForbidsAirAttack(const cGameActor& actor);
    // The on-foot logic's melee move selection for the air (requireSpecial true); false without one.
    virtual bool HandleMeleeMove(cGameActor& actor, tActorCommand& command);
    // Combat's shared attack value.
    virtual void SetSharedAttackValue(float value);

private:
    cPlayerAIOnFootLogic* mOnFoot = nullptr;
};
