// The game's answers to what the props' effect slots ask beyond their base answers: the animation
// state of the actor a prop hangs on, the prop's portable holder and the missions' prop switch. One set serves every
// scene.
#pragma once

#include "source/common/ai/environmentmanager/dynamicpropeffects.h"

class cGamePropEffectServices : public cPropEffectServices {
public:
    // The actor's status records one of the states 138, 669, 866 and 867.
    bool IsInAnimStateSet138(const cGameActor& actor) override;
    // The actor's grapple holds a zombie that updates, animated, and was not let go.
    bool IsHoldingUpdatingZombie(const cGameActor& actor) override;
    // The portable prop's holder is an actor holding an object, or the zombie the prop sticks on.
    bool IsHeldByPortableHolder(const cDynamicProp& prop) override;
    // A zombie holder of body type 22 to 26 has no select; an actor holder always has.
    bool HolderUsesBodyTypeSelect(const cDynamicProp& prop) override;
    // The game scene's mission manager's prop switch and its mode.
    bool IsMissionPropSwitchOn(int32_t& mode) override;
};

void InstallPropEffectServices();
void RemovePropEffectServices();
