// The combat manager: hits, attack kinds and victims.
#pragma once

#include "source/common/ai/placeholdermanager.h"

class cCombatManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // A bullet that struck a dynamic prop (the shooter actor and the hit record): the helicopter
    // weighs it by where it struck.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;
};
