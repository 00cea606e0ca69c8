// The goals that keep an actor on or beside a moving object (vehicles, rideables, pushables, rollables,
// cannons and the plant pike) and the one-shot goals of boss NPCs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/gameactors/actorgoals.h"

class cDynamicProp;
class cRideable;
class cGameActor;
class cVehicle;

// What the vehicle goal asks of the vehicle; the defaults read the landed vehicle (special props and
// vehicles), and tests put their own.
struct tVehicleQueries {
    // The drive mode: 2 while reversing.
    static int32_t (*sDriveMode)(const cVehicle& vehicle);
    // The two reverse queries, the moving and stopped queries and the speed value (km/h).
    static bool (*sReversing)(const cVehicle& vehicle);
    static bool (*sReversingInput)(const cVehicle& vehicle);
    static bool (*sMoving)(const cVehicle& vehicle);
    static bool (*sStopped)(const cVehicle& vehicle);
    static float (*sSpeed)(const cVehicle& vehicle);
    // 2 for a motor bike.
    static int32_t (*sKind)(const cVehicle& vehicle);
    // The bike leans by more than the lean threshold on its own.
    static bool (*sLeaning)(const cVehicle& vehicle);
    // The bike check: the vehicle is a bike ridden the plain way.
    static bool (*sBikeCheck)(const cVehicle& vehicle);
    // The up and side components of the vehicle's world matrix.
    static void (*sUpAndSide)(const cVehicle& vehicle, float& up, float& side);
    // The driver, none when the seat is free.
    static const cGameActor* (*sDriver)(const cVehicle& vehicle);
    // The name hash of the vehicle's item.
    static uint32_t (*sName)(const cVehicle& vehicle);
};

class cVehicleGoal : public cGoal {
public:
    static constexpr float KMH_TO_MS = 0.2777778f;
    static constexpr float SLOW = 0.5555556f;
    static constexpr float FAST = 2.5f;
    static constexpr float LEAN = 0.3f;
    static constexpr float LEAN_TIME = 0.3f;
    static constexpr float UPRIGHT = 0.7f;
    static constexpr float SIDE = 0.1f;
    static constexpr float WHEELIE_LEAN = 0.1f;
    struct tParams {
        cVehicle* mVehicle = nullptr;
        bool mPlace = false;
        COORD3 mSeatPosition{0.0f, 0.0f, 0.0f};
        bool mChild = false;
        bool mForceEntry = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    // Clears the vehicle when the object is the vehicle's network object (its prop).
    bool ForgetObject(const void* object) override;
    // The minigame running and whether a co-op client still waits for its peers; the minigames and the
    // online session answer these, tests put their own.
    static int32_t (*sMinigame)(const cGameActor& actor);
    static bool (*sWaitingForPeers)();
    tParams mParams;
    float mLeanTime = 0.0f;

private:
    void SeatRules();
    void BikeRules();
    void PlaceOnSeat();
};

class cVehicleAttackGoal : public cGoal {
public:
    struct tParams {
        cVehicle* mVehicle = nullptr;
        int32_t mWords[2] = {0, 0};
        bool mByte = false;
    };
    using cGoal::cGoal;
    void Reset() override {
        mParams = tParams{};
        mWord = 0;
    }
    void Enter() override { mWord = 0; }
    // Keeps its parameters only.
    bool Update() override { return false; }
    tParams mParams;
    int32_t mWord = 0;
};

class cRideableGoal : public cGoal {
public:
    static constexpr uint32_t RIDE_FLAG_BLOCK = 1u << 2;
    static constexpr uint32_t RIDE_FLAG_ONE = 1u << 1;
    struct tParams {
        cRideable* mObject = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cRidePushableGoal : public cGoal {
public:
    struct tParams {
        bool mFirst = false;
        bool mSecond = false;
        bool mThird = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cPushableGoal : public cGoal {
public:
    static constexpr uint32_t FILTER_PUSHING = 0x131F9CBu;
    static constexpr uint32_t FILTER_WALKING = 0x131F9DBu;
    static constexpr int32_t AV_EVENT_PUSHING = 18;
    struct tParams {
        int32_t mWord = 0;
        int32_t mState = 891;
        float mPushSpeed = 0.0f;
        bool mForce = false;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cRollableGoal : public cGoal {
public:
    static constexpr float MOVING = 0.1f;
    static constexpr float EASE = 0.2f;
    struct tParams {
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        float mSpeed = 0.0f;
        cDynamicProp* mRollable = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    // What the ball asks of its rider's goal: the direction and speed the rider wants.
    bool GetMovementInput(COORD3& direction, float& weight) const;
    // The ball's own speed and heading, whether the actor is on top, and whether it may be pushed by
    // this actor. The rollable (special props and vehicles) answers these; tests put their own.
    static float (*sRollableSpeed)(const cDynamicProp& rollable);
    static float (*sRollableHeading)(const cDynamicProp& rollable);
    static bool (*sOnTop)(const cGameActor& actor, const cDynamicProp& rollable);
    static bool (*sAllowsPushing)(const cGameActor& actor, const cDynamicProp& rollable);
    tParams mParams;

private:
    void TurnTowards(float heading);
};

class cCannonGoal : public cGoal {
public:
    static constexpr int32_t SIT = 685;
    static constexpr float FORWARD = 0.1f;
    // The seat height every cannon's user sits at above the cannon.
    static float sSeatHeight;
    struct tParams {
        float mHeading = 0.0f;
        bool mUseHeading = true;
        cDynamicProp* mCannon = nullptr;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cPlantPikeGoal : public cGoal {
public:
    static constexpr int32_t PIKE_MINIGAME = 9;
    struct tParams {
        int32_t mPikeIndex = -1;
    };
    using cGoal::cGoal;
    // Takes the pike minigame from the minigame manager.
    void Reset() override;
    bool Update() override;
    // The pike minigame's byte for the player index; the minigames answer this, until then none is set.
    static bool (*sPikeByte)(const void* pikeMinigame, int32_t playerIndex);
    tParams mParams;
    const void* mPikeMinigame = nullptr;
};

class cBossMeleeGoal : public cGoal {
public:
    static constexpr uint32_t EVENT_HOLD_TURN = 0x0bca1649u;
    struct tParams {
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
        bool mTurn = false;
        bool mBytes[2] = {};
        int32_t mState = 891;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    bool Update() override;
    tParams mParams;
};

class cBossGoal : public cGoal {
public:
    static constexpr uint32_t FILTER_LIVING_NPC = 0x31B9DBu;
    static constexpr uint32_t TURN_EVENTS[3] = {0xbd9263f1u, 0x6fdee220u, 0x6fdee223u};
    struct tParams {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        float mMaxTurn = 3.14159265f;
        float mStartTime = 0.0f;
        bool mSetPosition = false;
        bool mTurnToTarget = false;
        bool mForce = false;
        bool mStartAtTime = false;
        bool mNetworkSync = false;
        bool mDefaultForce = true;
        const cGameActor* mTarget = nullptr;
        int32_t mState = 891;
    };
    using cGoal::cGoal;
    void Reset() override { mParams = tParams{}; }
    // One shot: the block goes back to its reset values after each update.
    bool Update() override;
    void Exit() override;
    tParams mParams;
};
