// Events that change the character playing the animation for their stretch: the capsule's shape and
// collision, status flags, an NPC's activity, skills, vomiting and getting in and out of vehicles;
// and two that only carry data for the code that looks for them.
#pragma once

#include <cstdint>

#include "source/common/animation/events/animevent.h"

class cVehicle;

// The capsule shapes, in index order; 11 when the name is none of them.
constexpr int32_t NUM_PROXY_SHAPES = 11;
extern const char* const gProxyShapeNames[NUM_PROXY_SHAPES];

class cSwapShapeEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;

    int32_t mShape = NUM_PROXY_SHAPES;
};

class cClearVarEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;

    bool mPendingLandReaction = false;
};

class cCollisionInfoChangeEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr uint32_t PLAYER_DEFAULT_MASK = 0x131F9DBu;
    static constexpr uint32_t NPC_DEFAULT_MASK = 0x31B9DBu;
    static constexpr uint32_t ZOMBIE_DEFAULT_MASK = 0x229B9FBu;
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    // The mask an actor's proxy takes: the event's, or with a reset the default of its kind.
    uint32_t MaskFor(bool player, bool npc) const;

    bool mResetToDefault = false;
    bool mCollideWithStaticProp = false;
    bool mCollideWithDynamicProp = false;
    bool mCollideWithVehicle = false;
    bool mCollideWithNPC = false;
    bool mCollideWithPlayer = false;
    bool mCollideWithZombie = false;
    bool mCollideWithBullet = false;
    uint32_t mMask = 1;
};

class cNPCStatusChangeEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The activity codes an animation may set.
    static bool IsSettableStatus(int32_t status);

    int32_t mStatus = 0;
};

class cGainedSkillEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;

    int32_t mGainedSkillType = 0;
};

class cVomitEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // When the next vomit is due after one at now: -1 when none is.
    static float NextVomitTime(int32_t remaining, float now, float endTime, float lastTime);

    bool mCountAsFullVomit = false;
    bool mVomitStarted = false;
};

class cVehicleEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t ACTION_GET_IN = 1;
    static constexpr int32_t ACTION_GET_OUT = 4;
    static constexpr int32_t ACTION_LET_OUT = 5;
    static constexpr uint32_t IN_VEHICLE_MASK = 0x1287FBEu;
    static constexpr uint32_t ON_FOOT_MASK = 0x131F9DBu;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    // The vehicle the actor interacts with; null unless the interaction is with a vehicle.
    static cVehicle* InteractionVehicle(const cGameActor* actor);
};

class cMinigameRagdollDirectionEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    float mPitch = 0.0f;
};

class cFootFallEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {};
