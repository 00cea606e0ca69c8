// The events that shape how an actor or a zombie moves while an animation plays: survivor scaling,
// flights and jumps, turning within limits, and riding.
#pragma once

#include <cstdint>

#include "source/common/animation/events/animevent.h"

class cScaleSurvivorEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    float mTargetScale = 1.0f;
    bool mRestoreScale = false;
};

class cFlyingEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    // The key of the take-off flight, which only marks the actor as flying.
    static constexpr uint32_t TAKE_OFF_KEY = 0x0638a0fau;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mIgnoreCollisions = false;
};

class cJumpEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t JUMP_ACTION = 0;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mInAir = false;
};

class cCanTurnEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t PUSHED_ACTOR_KIND = 110;
    static constexpr float PUSHED_STEP = 0.02f;
    static constexpr float ZOMBIE_MIN_TURN = 0.017453292f;  // one degree
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    // The actor's turn limiter: the wanted heading reached through a response curve of the wrapped
    // difference, the step limited to frame time x k x rate (k 15 at weight 0.86 or more, else 7).
    float LimitActorTurn(float current, float wanted, float weight, float frameTime) const;
    // The zombie's: the wanted heading limited to frame time x 15 x rate, only in the limited turn
    // mode; any other mode keeps the current heading.
    float LimitZombieTurn(float current, float wanted, int32_t turnMode, float frameTime) const;
    bool mLimitRateOfTurn = false;
    float mRateOfTurn = 0.0f;
};

// The global switch that makes the actor turn limiter's response cubic instead of square.
inline bool gCubicTurnResponse = false;

class cRideableEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
};
