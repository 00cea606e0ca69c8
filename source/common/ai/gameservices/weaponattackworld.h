// The game's weapon attack world: what a weapon's attack asks of the zombies it strikes, answered from
// the zombie's limb tables and record, the combat manager, the attacker's buttons from the player
// interface, and the props it strikes or throws.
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
    // The combat manager's immunity test refuses the hit, which then strikes nothing.
    bool RefusesActorHit(const cGameActor* attacker, const cGameActor* victim, bool* answer) override;
    // An attacker takes an action unless combat is suspended on it or its status forbids attacks.
    bool AcceptsAction(const cGameActor* actor) override;
    // AI events 101 (a static prop struck) and 102 (a dynamic prop struck) through the actor's AI manager.
    void RaiseNotification(int32_t event, const tAttackHitNotice& notice) override;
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
    // The zombie's kind-flag word (bit 0x2000 the limb exploder's), the one the fire rules read.
    uint32_t GetKindFlags(const cZombieInfo* zombie) override;
    // The body's no-melee mark: a weapon's swing passes the zombie by, as every melee search does.
    bool HasNoHitFlag(const cZombieInfo* zombie) override;
    // The actor's current target (its auto-aim lock) and the zombie its gun is locked on (the on-foot
    // logic's gun target), each only while that zombie still updates.
    cZombieInfo* GetTargetZombie(const cGameActor* actor) override;
    cZombieInfo* GetAimedZombie(const cGameActor* actor) override;
    // What the zombie's own body shape touches when placed at the point, its own body left out, with
    // each touched object's collision kind bits.
    int32_t QueryBodyContacts(const cZombieInfo* zombie, const COORD3& point, tWorldContact* contacts,
                              int32_t maxContacts) override;
    // The main view's look; +z without it.
    COORD3 GetCameraDirection() override;
    // The game scene's weapon manager: whether the local player aims a firearm now, and the point the
    // aim meets the world.
    bool IsAimingActive() override;
    COORD3 GetAimPoint() override;
    // The actor's held prop is a gun, or the weapon manager recorded a gun for the actor.
    bool HoldsGun(const cGameActor* actor) override;
    // A static prop's breakable parts are its zone instance's collision meshes.
    bool HasBreakableParts(const cProp* prop) override;
    // A dynamic prop in its dying life state, or queued for destruction.
    bool IsBeingDestroyed(const cProp* prop) override;
    // A dynamic prop keeps the zombie as its homing target; a static prop is never thrown.
    void SetHomingTarget(cProp* prop, cZombieInfo* zombie) override;
};

void InstallWeaponAttackWorld();
void RemoveWeaponAttackWorld();
