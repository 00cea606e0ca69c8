// Attack windows: the frames of an animation in which a blow can land. The event keeps the attack
// record the combat operations receive and hands it to them at the window's first frame, every frame
// and its last; it is the one event family whose query answers yes.
#pragma once

#include <cstdint>

#include "source/common/ai/hittypenames.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/attackinfo.h"

class cAttackEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    // The hit type a grapple attack hands to hit processing.
    static constexpr int32_t GRAPPLE_HIT_TYPE = 13;

    cAttackEvent();
    void RegisterProperties() override;
    // True exactly when the attack type and the hit reaction were found; an unknown fatal reaction
    // keeps the one the event had.
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorUpdate(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    void OnZombieUpdate(cZombieInfo* zombie) const override;
    bool Query() const override { return true; }

    const tAttackInfo& GetAttackInfo() const { return mAttack; }

    uint8_t mLimbs[tAttackInfo::NUM_LIMBS] = {};  // "LeftHand", "RightHand", "LeftFoot", "RightFoot", "Head"
    // The active limbs are copied into the record as an attack starts; every actor that plays the
    // event shares the record, as the combat side expects.
    mutable tAttackInfo mAttack;

private:
    void CopyActiveLimbs() const;
};
