// The events that tie an actor's props and its hand and face layers to its animation: carrying ends,
// props switch on and off, sprays start and stop, props play their own animations, combo stations
// combine, props stick to the hand, the hand and face layers take states, limb IK switches, weapon
// effects run, weapons switch on, pushables dump and the combo prompt clears.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/events/animevent.h"

class cCarryEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorLoseFocus(cGameActor* actor) const override;
};

class cTogglePropEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    bool mIgnoreExit = false;
    bool mIgnoreInventory = false;
};

class cSprayEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t SPRAY_ACTION = 45;
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    bool mStartSpray = false;
    bool mEndSpray = false;
};

class cPropAnimEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr uint32_t PLAY_FLAGS = 0x80000001u;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    int32_t mAnimationTrigger = 1;
    float mAnimStartTime = -1.0f;
    float mAnimEndTime = -1.0f;
    bool mLooping = false;
    bool mReverse = false;
    bool mKeepLastPose = false;
};

class cComboStationEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mDropItemToComboStation = true;
};

class cAttachPropToHandEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    // The prop's transform flag that keeps it fastened to the hand bone.
    static constexpr uint32_t HAND_FLAG = 0x40000;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mAttach = false;
    bool mRelease = false;
};

class cHandEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t FIST_POSE_STATE = 207;  // "H_FistPose"
    static constexpr int32_t OVERRIDE_STATE = 217;   // "H_Override"
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    bool mRelaxed = false;
    bool mSnapOut = false;
    int32_t mChooserValue = -1;
    bool mOverrideChooserValue = false;
    cStringName mStateName;
    int32_t mHandState = 891;
};

class cFacialEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    cStringName mStateName;
    int32_t mFaceState = 891;
};

class cIKEnableEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    // Left hand, right hand, left foot, right foot.
    bool mEnable[4] = {};
};

// The prop it started its effect on is kept per actor (the status's record), so that two actors
// playing the event at once each stop their own, and a prop destroyed meanwhile is left alone.
class cWeaponEffectsEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t EFFECT_TIMER = 1;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    int32_t mEffectsMode = 0;
};

class cTurnOnWeaponEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    // The motion type the remote-controlled flyers take once switched on.
    static constexpr int32_t FLYER_MOTION_TYPE = 5;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mDetachAfterTurningOn = false;
    bool mToggle = false;
};

class cPushableDumpEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mHardDump = false;
};

class cComboAcceptEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
};
