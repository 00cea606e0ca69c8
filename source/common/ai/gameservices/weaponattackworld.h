// The game's weapon attack world: what a weapon's attack asks of the zombies it strikes, answered from
// the zombie's limb tables and record, and the attacker's buttons from the player interface. Every
// other question keeps its neutral answer until combat,
// which owns the attack world, answers it.
#pragma once

#include "source/common/assets/assetfactoryobjects/item/weapon/weaponattackworld.h"

class cGameWeaponAttackWorld : public cWeaponAttackWorld {
public:
    // The combat manager's answers: the struck bone's group (30 when the zombie has no pose), one hit
    // per zombie for the swing under way (keyed by the attacker's main animation workspace), and the
    // victim's heading against the heading from the attacker.
    int32_t GetHitZone(const cZombieInfo* zombie, const COORD3& impact) override;
    bool WasHitByCurrentAction(const cGameActor* attacker, const cZombieInfo* zombie) override;
    void RecordHitByCurrentAction(const cGameActor* attacker, const cZombieInfo* zombie) override;
    float GetRelativeHeading(const cGameActor* attacker, const cGameActor* victim) override;
    // A world ray, a draw of random stream 0, and the item a prop was made from.
    bool RayHitsWorld(const COORD3& from, const COORD3& to) override;
    float Random01() override;
    const cBaseItem* GetPropDefinition(const cProp* prop) override;
    // The limb row whose bone segment lies nearest the point on the zombie's pose; 8 without one.
    int32_t FindNearestLimb(const cZombieInfo* zombie, const COORD3& point) override;
    // The distance from the point to the nearest bone segment of that limb; very far without a pose.
    float GetLimbDistance(const cZombieInfo* zombie, int32_t limb, const COORD3& point) override;
    // A limb row not yet removed; any other number counts as present.
    bool HasLimb(const cZombieInfo* zombie, int32_t limb) override;
    bool HasRenderModelSlot(const cZombieInfo* zombie) override;
    bool HasAttachedProp(const cZombieInfo* zombie) override;
    // The melee search of the zombie queries over the actor's scene's update list: the search's
    // distance is the full reach, its second distance the short reach that widens by the zombie's
    // facing (none when below 0), its half angle the limit around the search heading.
    cZombieInfo* FindZombieInCone(const tZombieConeSearch& search) override;
    // The actor's player buttons through the player interface: the buffered press (not claimed), the
    // raw pressed byte, and a press written into the actor's slot.
    bool IsButtonPressed(const cGameActor* actor, int32_t button) override;
    bool IsButtonDown(const cGameActor* actor, int32_t button) override;
    void PressButton(const cGameActor* actor, int32_t button) override;
    // The game scene's themes map the definition to an enhanced one that has no combo card.
    bool HasThemeOwnerWithoutCard(const cPlayerWeaponItem* definition) override;
    // A thrown prop goes to the release handling of the environment manager whose pool holds it, with
    // the thrower.
    void OnPropHit(cProp* prop, cGameActor* thrower, float seconds) override;
    // Left neutral: the target and aimed zombies (neutral until the on-foot logic's lock-on), the
    // no-hit flag, the kind flags, status flag 1 and the status type (neutral until the zombie body's
    // no-melee and status records), the aim node and the body contacts (neutral until the ragdolls'
    // aim nodes and the physics body queries), the camera direction (neutral until cameras).
};

void InstallWeaponAttackWorld();
void RemoveWeaponAttackWorld();
