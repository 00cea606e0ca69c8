// The events through which bosses act out parts of their fights: throws, charge releases,
// locomotion indices, the custom markers of three bosses, and button presses of a running minigame.
// Boss events act only on the machine that drives the boss; boss props change only on the host or
// offline.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/throwsolver.h"
#include "source/common/animation/events/animevent.h"

class cBattleInterface;
class cBossLogic;
class cDynamicProp;


// Entry i (0..3) of the battle's partner list: null for a missing battle, an index outside the list or
// an empty or gone entry.
cDynamicProp* GetPartnerActor(const cBattleInterface* battle, int32_t i);

class cBossThrowEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr float NOT_AIMED_TURN = 0.0191986f;  // 1.1 degrees
    static constexpr float FAN_STEP = 0.34906584f;       // 20 degrees
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The target of a fan throw of index f: the heading from the release point to the target turned by
    // 20 degrees x (f / 2 - 1) at the same distance.
    static COORD3 FanTarget(const COORD3& release, const COORD3& target, int32_t fanIndex);
    float mThrowForce = 1.0f;
};

class cBossLocomotionEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    int32_t mAnimationIndex = 0;
};

class cStartChargeEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
};

// What the line-up markers share: the progress through the window (Time and Duration over the
// layer length L, at the workspace's normalised time t), clamped to 0..1; 1 for a window or layer of
// no length.
float LineUpProgress(float t, float time, float duration, float layerLength);

class cCustomDeviantEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t PARTNER_BATTLE = 3;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mFallDown = false;
    bool mGetUp = false;
    bool mLineUp = false;
    bool mEngageAnimPartner = false;
    bool mClearAnimPartner = false;
};

class cCustomVodevidaEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t BATTLE = 15;
    static constexpr int32_t ATTACH_DRAW = 3;
    static constexpr int32_t ATTACH_HOLSTER = 9;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mDraw = false;
    bool mHolster = false;
    bool mKickProp = false;
    bool mDrawOnRoll = false;
    bool mJumpWarp = false;
    bool mClearAnimPartner = false;
    bool mShowFlare = false;
    bool mThrowFlare = false;
    bool mFallDown = false;
    bool mGetUp = false;
};

class cCustomMascotEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t BATTLE = 9;
    static constexpr int32_t PAINT_BALL_NODE = 15;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The turn of a warp turn per update: the wrapped total turn over Duration x 0.033333335; the whole
    // turn at once for a window of no length.
    float WarpTurnStep(float totalTurn) const;
    // Back in the hands after a shot: the hat and the launcher stowed (attach point 9), the two
    // flamethrowers on the arms (10); only the driven mascot of a running mascot battle sends them.
    static constexpr int32_t ATTACH_STOWED = 9;
    static constexpr int32_t ATTACH_ARMS = 10;
    static void AttachProps(cGameActor* boss);
    // In the order the flags read, one byte each.
    bool mMurderBall = false;
    bool mFallDown = false;
    bool mGetUp = false;
    bool mSwitchToHat = false;
    bool mSwitchToFlamethrower = false;
    bool mSwitchToMurderball = false;
    bool mWarpTurn = false;
    bool mStartSprayRight = false;
    bool mStartSprayLeft = false;
    bool mEndSprayRight = false;
    bool mEndSprayLeft = false;
    bool mStartManualEffectRight = false;
    bool mStartManualEffectLeft = false;
    bool mEndManualEffectRight = false;
    bool mEndManualEffectLeft = false;
    bool mLineUp = false;
    bool mSpawnToy = false;
    float mMurderBallSpeedMultiplier = 1.0f;
    float mMurderBallPitchDeltaDegrees = 0.0f;
    float mMurderBallHeadingDeltaMetres = 0.0f;

private:
    void RunSprays(cGameActor* boss, cBattleInterface* battle) const;
};

class cHatTrickButtonPressEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
};
