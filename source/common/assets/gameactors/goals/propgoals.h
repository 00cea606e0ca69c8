// The goals that use what the actor holds or fights with: picking up and putting down, melee attacks
// with the special moves, NPC attacks, shooting and aiming, throwing, consuming, grenades, weapon
// impacts, button presses and the looter stun, and the four upper-body goals of controller 0.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cDynamicProp;
class cGameActor;
class cZombieInfo;

namespace propgoals {

// The base power of the player's current melee move, process-wide: 20.0 at start, set by the attack
// goal when a move starts. It is the one value combat's bare-handed hits deal.
constexpr float INITIAL_MOVE_POWER = 20.0f;
inline float gMovePower = INITIAL_MOVE_POWER;
float GetMovePower();
void SetMovePower(float power);

// What the held prop's behaviour answers these goals. The prop behaviours (props and environment
// manager) answer them; until then no prop is held specially and every throw check passes.
struct tHeldPropQueries {
    // The behaviour answers and the prop's special check passes: the weapon is switched on first.
    static bool (*sSpecialHold)(const cDynamicProp& prop);
    // The swing is prepared (before the move is played).
    static void (*sPrepareSwing)(cDynamicProp& prop);
    // The prop passes the throw check of the special throw (the spray move).
    static bool (*sSpecialThrowCheck)(const cDynamicProp& prop);
    // The behaviour lets a caught prop be thrown with a pitch.
    static bool (*sAllowsCatchPitch)(const cDynamicProp& prop);
};

}  // namespace propgoals

class cPickupGoal : public cGoal {
public:
    struct tParams {
        int32_t mWord = 0;
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        cDynamicProp* mTarget = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    void Enter() override;
    bool Update() override;
    bool ForgetObject(const void* object) override;
    tParams mParams;
};

class cPutDownGoal : public cGoal {
public:
    struct tParams {
        int32_t mWord = 0;
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        cDynamicProp* mTarget = nullptr;
        bool mByte = true;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    void Enter() override;
    bool Update() override;
    bool ForgetObject(const void* object) override;
    tParams mParams;
};

class cAttackGoal : public cGoal {
public:
    static constexpr int32_t SPECIAL_OUTFIT = 6;
    static constexpr int32_t FULL_COMBO = 6;
    static constexpr uint32_t EVENT_SWING_HOLD = 0x5121ceaeu;
    // The move record the player AI gives: its fourth word is the move's state.
    struct tMove {
        int32_t mWords[3] = {0, 0, 0};
        int32_t mState = 891;
    };
    struct tParams {
        float mHeading = 0.0f;
        int32_t mWord = 0;
        bool mSetHeading = false;
        const tMove* mMove = nullptr;
        int32_t mState = 891;
        bool mBytes[11] = {};
        bool mAlternative = false;
        cZombieInfo* mTargetZombie = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;

private:
    // Requests the move's state and sets the move power when the move starts.
    void StartMove(int32_t state, float power);
    bool SpecialMove();
    void Kick();
    void ZombieGrab(int32_t kind);
};

class cSurvivorAttackGoal : public cGoal {
public:
    static constexpr uint32_t EVENT_RUN_TO_IDLE_HOLD = 0xb7b2a3b2u;
    struct tParams {
        cGameActor* mTargetActor = nullptr;
        cZombieInfo* mTargetZombie = nullptr;
        float mHeading = 0.0f;
        bool mSetHeading = false;
        bool mForce = false;
        int32_t mState = 891;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cShootGoal : public cGoal {
public:
    static constexpr uint32_t EVENT_TURN_HOLD = 0x4c07bae9u;
    static constexpr float AIM_LIMIT = 0.7853982f;  // a quarter of pi each way
    static constexpr float DEGREES = 0.017453292f;
    struct tParams {
        int32_t mWord = 0;
        bool mBytes[2] = {};
        bool mTurnOnly = false;
        bool mForce = false;
        COORD3 mAimPoint{0.0f, 0.0f, 0.0f};
        float mAimHeading = 0.0f;
        int32_t mWords[3] = {0, 0, 0};
        int32_t mState = 891;
        cGameActor* mTargetActor = nullptr;
        cZombieInfo* mTargetZombie = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    void Enter() override { mWorking = false; }
    bool Update() override;
    // The aim limits: a quarter of pi each way, widened by the held gun's own (degrees).
    static void AimLimits(const cDynamicProp* held, float& low, float& high);
    // An NPC whose character definition flags it answers an aim inside the limits with the heavy
    // reaction, turned round. The NPC character definitions (game data) answer this; until then none.
    static bool (*sHeavyAimReaction)(const cGameActor& actor);
    tParams mParams;
    bool mWorking = false;

private:
    void NPCAim(float low, float high);
};

class cThrowGoal : public cGoal {
public:
    static constexpr uint32_t EVENT_THROW_HOLD = 0x198e3e9fu;
    struct tParams {
        cDynamicProp* mProp = nullptr;
        float mHeading = 0.0f;
        bool mSetHeading = false;
        int32_t mState = 891;
        bool mCatch = false;
        bool mKinds[4] = {};  // throw kinds 1 to 4
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    void Exit() override;
    bool Update() override;
    tParams mParams;
};

class cConsumeGoal : public cGoal {
public:
    struct tParams {
        bool mUpperBody = false;
        bool mAlternative = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    void Enter() override;
    bool Update() override;
    tParams mParams;
};

class cUpperBodyShootGoal : public cGoal {
public:
    static constexpr int32_t AIM_ACTION = 112;
    static constexpr float FULL_AIM = 0.86f;
    struct tParams {
        int32_t mWords[2] = {0, 0};
        bool mForce = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    // The aim input of the actor's player slot; the pad answers it, tests put their own.
    static float (*sAimInput)(const cGameActor& actor);
    tParams mParams;
};

class cUpperBodyAttackGoal : public cGoal {
public:
    struct tParams {
        int32_t mState = 891;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cClearUpperBodyGoal : public cGoal {
public:
    struct tParams {
        bool mForce = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cUpperBodyIdleGoal : public cGoal {
public:
    struct tParams {};
    using cGoal::cGoal;
    bool Update() override;
    tParams mParams;
};

class cUseGrenadeGoal : public cGoal {
public:
    struct tParams {
        bool mArm = false;
        bool mArmed = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cWeaponImpactGoal : public cGoal {
public:
    struct tParams {
        int32_t mState = 891;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cButtonPressGoal : public cGoal {
public:
    struct tParams {};
    using cGoal::cGoal;
    bool Update() override;
    // The point the running button minigame gives the player index to face; false when it gives none.
    // The minigames answer this; until then none gives a point.
    static bool (*sMinigamePoint)(int32_t minigame, int32_t playerIndex, COORD3& point);
    tParams mParams;
};

class cLooterStunGoal : public cGoal {
public:
    struct tParams {};
    using cGoal::cGoal;
    bool Update() override;
    tParams mParams;
};
