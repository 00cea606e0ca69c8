// Events that couple an actor with the zombies it grapples or holds, and the events a zombie's own
// animation carries: push-backs, tags, falls, early get-ups, synchronised animations and ragdolls.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/events/animevent.h"

class cZombieGrappleEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;

    bool mAttachVictimToZombie = false;
    bool mDetachVictimFromZombie = false;
    bool mTakePlayerToGround = false;
    bool mZombieLungeToGrapple = false;
    bool mZombieGrappledPlayer = false;
    bool mPlayerNotifyZombieToSyncAnim = false;
    bool mNotifyCameraGrappleEarlyExit = false;
};

class cZombieGrappleEnableEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    bool mGrappleOnlyWhenReactingToHit = false;
};

class cZombiePushBackEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    float mOverrideVel = 0.0f;
};

class cZombieTimeScale : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    // 1 plus or minus 0.0165 times the last digit of the zombie's id, the sign from the parity of the
    // tens digit, clamped to 0.1..2.
    static float OwnTimeScale(int32_t zombieId);
};

class cZombieEarlyGetupEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnZombieBegin(cZombieInfo* zombie) const override;
};

class cZombieTagEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t TAG_FACE_BURNT = 0x1;
    void RegisterProperties() override;
    bool Finish() override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    int32_t mTagBits = 0;
};

class cZombieFallToGroundEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    bool mInAir = false;
};

class cReleaseZombieConstraintEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cLyingOnGroundEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr uint32_t STANDING_FILTER = 0x0131f9dbu;
    static constexpr uint32_t LYING_FILTER = 0x0020a8c3u;
    static constexpr float SHAPE_AWAY = -999.0f;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mResetToDefault = false;
};

class cZombieSyncAnimEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t ZOMBIE_ANIM_STATE = 885;
    static constexpr float HALF_PI = 1.5707964f;
    static constexpr float BLOCK_ANGLE = 135.0f * 0.017453292f;
    static constexpr float BLOCK_DISTANCE_SQUARED = 9.0f;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    // The back animation while the zombie faces away from its holder (relative angle strictly inside
    // -pi/2..pi/2), else the front one.
    uint32_t ChooseAnimation(float relativeAngle) const;
    // A zombie that chases or wanders within 135 degrees of facing the actor and 3 m of it is blocked.
    static bool BlocksZombie(float zombieHeading, float dx, float dz);

    cStringName mZombieAnimFront;
    cStringName mZombieAnimBack;
    uint32_t mFrontAnimation = 0;
    uint32_t mBackAnimation = 0;
    cStringName mActorBoneNameToSyncWith;
    int32_t mBone = 34;
    float mExtraTimeToNotCollideWithActor = 0.0f;
    bool mDontSyncAnimTime = false;
    bool mDontClearPartner = false;
    bool mDontForceZombiesToIdle = false;
    bool mTransitionToWalkWithZombie = false;
};

class cAnimationPartnerEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorLoseFocus(cGameActor* actor) const override;
};

class cForceRagdollEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t NUM_PART_FLAGS = 9;
    static constexpr uint32_t LAUNCH_ANIMATION = 0x2d0abe45u;
    static constexpr float LAUNCH_SPEED = 40.0f;
    void RegisterProperties() override;
    // The part of the last flag set (0 the whole body when none); every flag is cleared for the next.
    bool Finish() override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    void OnZombieBegin(cZombieInfo* zombie) const override;
    void OnZombieEnd(cZombieInfo* zombie) const override;
    bool mOnlyIfFreefalling = false;
    int32_t mPart = 9;

private:
    bool HasOwnRagdoll(const cZombieInfo* zombie) const;
    void RagdollStep(cZombieInfo* zombie) const;
};

class cSurroundingHitReactionEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {};
