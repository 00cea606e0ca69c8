// The combat manager: hits, attack kinds and victims.
#pragma once

#include "source/common/ai/combatmanager/zombiehitreaction.h"
#include "source/common/ai/placeholdermanager.h"

// The damage of the unarmed or air move under way, which combat's hits read: 20 at start; the player's
// moves set it as they begin. Putting it back after a move belongs to combat's hit handling, not built.
inline float gUnarmedMoveDamage = 20.0f;

class cCombatManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // A bullet that struck a dynamic prop (the shooter actor and the hit record): the helicopter
    // weighs it by where it struck.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override;

    // The reaction animation a surviving zombie plays for the hit and reaction index (0 for none), and
    // the heading it takes for it.
    uint32_t SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading) const {
        return ::SelectZombieHitReaction(hit, reaction, heading);
    }
};
