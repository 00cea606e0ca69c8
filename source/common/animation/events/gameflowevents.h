// The events through which an animation frame reaches the game's flow: a magazine read, the phone,
// saving, prestige points for the held item, a prop's durability, a casino microgame's animation and
// the money thrown into a fire pit.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/animation/events/animevent.h"

class cReadMagazineAnimEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t AV_MAGAZINE = 141;
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cPhoneEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    bool mPickupPhone = false;
    bool mPutdownPhone = false;
};

class cSaveLoadEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t AV_SAVE = 8;
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cAwardPPEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void OnActorGainFocus(cGameActor* actor) const override;
};

class cSetDurabilityEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr float MIN_DURABILITY = 1.0f;
    void RegisterProperties() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    void OnActorLoseFocus(cGameActor* actor) const override;
    bool mSetUnlimitedDurability = false;
    float mSetDeltaDurability = 0.0f;
};

class cMicroGameEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorUpdate(cGameActor* actor) const override;
    cStringName mCustomAction;
    uint32_t mCustomActionHash = 0;
    int32_t mArg = 0;
    int32_t mMicroGameType = 0;
};

// The money bundles thrown into a fire pit. The props of a throw are remembered (at most three, shared
// by every fire-pit event) so that the next throw first destroys them: one throw per activation, and
// no prop is forgotten before it is cleaned up.
class cFirePitThrowMoneyEvent : public cAnimEventOf<CATEGORY_ANIMEVENT> {
public:
    static constexpr int32_t MAX_MONEY_PROPS = 3;
    static constexpr int32_t RELEASE_NODE = 44;
    static constexpr int32_t FIRE_PIT_MICROGAME = 8;
    static constexpr float THROW_SPEED = 6.0f;
    cFirePitThrowMoneyEvent();
    void RegisterProperties() override;
    bool Finish() override;
    void OnActorGainFocus(cGameActor* actor) const override;
    // The bundles a fire pit's value asks for: 3 above 10000, 2 above 1000, else 1.
    static int32_t CountBundles(float gameValue);
    // The throw velocity of a bundle for the horizontal direction to the pit and a draw r of random
    // stream 0: six times the direction turned about up by (5 - r % 11) degrees, with r % 5 - 2 + 14
    // added to its height.
    static COORD3 BundleVelocity(const COORD3& direction, uint32_t r);
    // Destroys the remembered props and forgets them.
    static void CleanUp(cScene* scene);
    cStringName mCustomAction;
    uint32_t mCustomActionHash = 0;

private:
    static tPropHandle sMoneyProps[MAX_MONEY_PROPS];
};
