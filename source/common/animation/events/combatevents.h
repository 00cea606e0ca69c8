// The combat side of animations besides the attack window: limbs coming off a zombie, a gun firing,
// health changing and the turn towards a nearby target while attacking.
#pragma once

#include <cstdint>

#include "source/common/animation/events/animevent.h"

class cGun;

class cSliceLimbEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t NUM_LIMB_FLAGS = 8;
    void RegisterProperties() override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    // The flight a severed piece takes by the zombie's current animation: 1 to 4, 0 for none.
    static int32_t FlightBehaviourOf(uint32_t animation);

    bool mLimbs[NUM_LIMB_FLAGS] = {};  // by zombie limb index; 5 and 7 are never read from a file
    bool mSpawnLimb = false;
    bool mDestroyZombie = false;
};

class cFireShotEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;

    bool mNonStopFiringForDurationOfEvent = false;
    float mDelayBetweenShots = 0.0f;

private:
    void Fire(cGameActor* actor, cGun* gun) const;
};

class cHealthEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    // The health an ordinary change leaves: clamped to 0..maximum, and a player above 1 is never
    // brought below 1 by an animation.
    static float ApplyDelta(float health, float delta, float maximum, bool player);
    // What a survivor is told of a meal: the new health and the gain as fractions of its maximum, both
    // 0 for a maximum that is not above 0.
    static void FoodFractions(float before, float after, float maximum, float* health, float* gain);
    static constexpr float BEER_HAT_HEALTH = 200.0f;
    static constexpr int32_t NOTIFY_FOOD = 9;

    bool mBooseHealthFromFood = false;
    float mDeltaHealth = 0.0f;
    bool mJustApplySimpleDamage = false;

private:
    void EatFood(cGameActor* actor) const;
};

class cAutoAimEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t POSTURE_STANDING = 1;
    static constexpr int32_t POSTURE_CRAWLING = 2;
    static constexpr int32_t POSTURE_ON_KNEES = 8;
    static constexpr int32_t POSTURE_DEAD = 16;
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;

    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    // This frame's part of a wanted turn: spread over the frames left of the window (its Duration less
    // the frame played, clamped to 0..5) and never more than the rate allows; none for a window that is
    // over or a turn that is not a number.
    static float StepTurn(float turn, float duration, float frame, float frameSeconds, float maxTurnRate);

    float mMaxZombieDist = 1.8288221f;
    float mMaxIdleAngleDiff = 3.1415927f;
    float mMaxSteerAngleDiff = 0.7853982f;
    float mMaxSteerAngleDiff2 = 0.7853982f;
    float mMaxSteering = 3.1415927f;
    bool mIncludeStanding = false;
    bool mIncludeCrawling = false;
    bool mIncludeOnKnees = false;
    bool mIncludeDead = false;
    bool mUseZombieList = false;
    float mDistHasPriorityRange = 0.0f;
    bool mDontSetRotation = false;
    int32_t mPostureMask = 0;
};
