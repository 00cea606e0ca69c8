// The game's answers to what hit processing asks of the props: who holds a prop, who threw it last
// and what its definition is called. The AI manager of each scene holds its own.
#pragma once

#include "source/common/ai/hitservices.h"

class cThemeManager;

class cGameHitServices : public cHitServices {
public:
    explicit cGameHitServices(cScene* scene) : mScene(scene) {}
    cGameActor* GetPropHolder(const cProp* prop) override;
    // The thrower the prop tracker took the prop with, while that actor is still one of the scene's.
    cGameActor* GetPropLastThrower(const cProp* prop) override;
    bool HasDefinition(const cProp* prop) override;
    bool IsPropNamed(const cProp* prop, const char* name) override;
    // A connected session mesh, as every co-op question of the game answers it.
    bool IsOnlineCoop() override;
    // The scene's NPC party: its member count.
    int32_t GetNPCPartySize() override;
    // The mission manager's player factor (1.0 after a reset; the missions' player-state switch sets it).
    float GetSurvivorDamageFactor() override;
    // "BossType" of a boss NPC's character; 0 for any other actor.
    int32_t GetBossType(const cGameActor* actor) override;
    // The scene's active themes: the damage a player is spared, and the best and the bullet bonus of
    // the definition of a projectile's owner prop (0 without one).
    float SumThemeBonus140(const cGameActor* victim) override;
    float GetBestThemeBonus(const cProp* prop) override;
    float GetThemeBonus136(const cProp* prop) override;
    // The attack damage of the weapon the prop was made from, for the attacker and the hit (source kind
    // first); 0 for a prop that is no weapon.
    float GetAttackDamage(const cProp* prop, cGameActor* attacker, const tHitInfo& hit, int32_t sourceKind,
                          int32_t queryKind) override;
    // A prop made from a weapon hits with the damage one attack of that weapon deals
    // (MaxDamageDealtPerAttack); false for a prop that is no weapon.
    bool GetImpactDamage(const cProp* prop, float* damage) override;
    // The prop's player-weapon behaviour holds one of the special group (the saws, blowers, mower and
    // launchers), whose hits a player takes capped.
    bool IsSpecialWeapon(const cProp* prop) override;
    // The impact strength of a thrown or swung prop: 0.1 while it is marked recently hit (unless it
    // is an owned player weapon), else its weapon damage, raised for an owning player who is not down
    // by the combat rank (1..5, a quarter of the damage a rank above 1) and the best theme bonus.
    float GetThrowStrength(const cProp* prop) override;
    // Whether a weapon is blocked is the weapon manager's fire state (combat).
    // The running battle judges every hit first (false when none runs).
    bool OfferHitToBattle(tHitInfo& hit) override;
    // A carried actor and its carrier stop colliding for a moment while the carrier is knocked.
    void GroupCarrierWithObject(cGameActor* carrier, cSceneObject* carried) override;
    // A hit the weapons did not take goes to the minigame manager, and the running minigame's type
    // (-1 for none) decides the damage clamp.
    bool OfferHitToMinigame(tHitInfo& hit) override;
    int32_t GetMinigameKind() override;
    // The session's gameplay traffic answers whether its events still fit this frame.
    bool HasEventRoom(int32_t units) override;
    // The other session answers stay the base's until that subsystem answers hit processing (online, 31).

private:
    const cThemeManager* Themes() const;

    cScene* mScene;
};
