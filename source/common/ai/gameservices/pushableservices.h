// The game's answers to what a pushable asks: the pusher's side, heading, proxy and animation
// states, the minigame arena, the local player and the physics world's ground casts. One set serves
// every scene.
#pragma once

#include "source/common/ai/environmentmanager/pushable.h"

class cGamePushableServices : public cPushableServices {
public:
    bool IsRemote(const cGameActor& actor) override;
    // The actor's heading as a unit vector in the ground plane.
    COORD3 GetForwardVector(const cGameActor& actor) override;
    bool IsInLiftAnimState(const cGameActor& actor) override;
    bool IsInFrontLiftAnimState(const cGameActor& actor) override;
    bool IsInAnimState602(const cGameActor& actor) override;
    bool IsCarrying(const cGameActor& actor) override;
    // The actor's pushable goal runs with a pushable attached.
    bool IsPushing(const cGameActor& actor) override;
    // The actor's character proxy; null while it has none.
    cPhysicsObject* GetProxyBody(const cGameActor& actor) override;
    // The game scene's minigame arena and its local player.
    bool IsMinigameArena() override;
    // The riding zombie's ragdoll (zombieragdollservices.cpp).
    bool HasRagdoll(const cZombieInfo& zombie) override;
    void PlaceRagdoll(cZombieInfo& zombie, const QUAT& rotation, const COORD3& point) override;
    int32_t GetLocalPlayerIndex() override;
    void SetGroundQueryBox(const COORD3& low, const COORD3& high) override;
    bool CastGround(const COORD3& from, const COORD3& to, float& fraction, COORD3& normal) override;
    void RemoveFromWorld(cPhysicsObject& body) override;
    // A seated or riding zombie's bone from its pose, and its root bone's height.
    bool GetZombieBonePosition(const cZombieInfo& zombie, int32_t bone, COORD3& out) override;
    float GetZombieRootHeight(const cZombieInfo& zombie) override;
    // The zombie queries' nearest limb within the radius, leaving out the body rows.
    int32_t FindNearestLimb(const cZombieInfo& zombie, const COORD3& point, float radius) override;
    // The pushing set of the zombie events manager's special animation sets (kind 7), by its name.
    bool GetHoldAnimationSet(uint32_t& key) override;
    // The zombie's network authority is the scene's local player (zombieownershipservices.cpp).
    bool IsZombieLocallyOwned(const cZombieInfo& zombie) override;
    // The inventory's current item back in the hands once the pushable is let go.
    void RefreshHeldItem(cGameActor& actor) override;
    // The electric chair's effect 213 on a zombie it throws off, and the long electrocution sound
    // beside it along the throw (zombiefireservices.cpp).
    void ElectrifyZombie(cZombieInfo& zombie, const COORD3& throwDirection) override;
    // The pushable logic's grab rules of the actor (playeraipushablelogic.cpp).
    bool IsGrabBlocked(const cGameActor& actor, const cPushable& pushable) override;
    // The pushable item's use distance.
    float GetPickUpRadius(const cPushable& pushable) override;
    // The pusher charges while its arena push action (87) is pressed.
    bool IsCharging(const cGameActor& actor) override;
    // A pushed prop that ran out breaks in its pusher's hands (the player AI's weapon break).
    void OnPropExpired(cGameActor& pusher, cPushable& pushable) override;
    // The head-on knock-back: the push velocity of the pusher's status, taken by his controller's
    // next step.
    void KnockBack(cGameActor& pusher, const COORD3& velocity) override;
    // The chipped zombie's damage (attack type 13, specialized) from the attacking player, and the
    // zombie manager takes it back for reuse.
    void ChipZombie(cZombieInfo& zombie, int32_t player) override;
    // The local player's points with its prestige bonus, at the zombie.
    void AwardPoints(cZombieInfo& zombie, int32_t points) override;
    // The attachment and inventory managers hear of the pusher taking and letting go of the pushable.
    void OnPushableTaken(cGameActor& actor, cPushable& pushable) override;
    void OnPushableReleased(cGameActor& actor, cPushable& pushable) override;
    // A peer's hand-over: the player's AttachPushableToPlayer (kind 0) runs here as if received.
    void GiveToPlayer(int32_t player, cPushable& pushable) override;
    // Left neutral: FoldDamageBonus, the player's attributes.
};

// One process-wide set, in while any scene's services are.
void InstallPushableServices();
void RemovePushableServices();
