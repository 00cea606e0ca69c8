// The game's answers to what the props' hit reactions ask of the audio-visual side: an effect played
// at a point through the effect spawner, and a struck part broken off on every machine through the
// static props' destruction event; and of the level, told of every blast. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/prophitreactions.h"

class cGamePropReactionServices : public cPropReactionServices {
public:
    // What the actor's hold slots hold, and letting go of it.
    cDynamicProp* GetHeldObject(cGameActor& actor) override;
    void DropHeldObject(cGameActor& actor, cDynamicProp& held) override;
    // The inventory's current item back in the actor's hands when an item use ends.
    void ReturnInventoryItemToHands(cGameActor& actor) override;
    void PlayEffect(cScene* scene, int32_t effectId, const COORD3& position, const COORD3& direction) override;
    // A "StaticPropDestroyed" event with the prop's instance id, the struck part and its replacement;
    // its handler on each machine switches the prop's meshes.
    void BreakStaticPart(cDynamicProp& victim, int32_t part, int32_t detail) override;
    // The vehicle parked in the game scene's combo garage.
    const cDynamicProp* GetComboGarageVehicle() override;
    // Who plays: a player actor's index (an NPC or any other actor is no player, -1), the game
    // scene's player actors and its local user player, and whether this machine drives an actor.
    int32_t GetPlayerIndex(const cGameActor* actor) override;
    cGameActor* GetPlayerActor(int32_t player) override;
    int32_t GetLocalPlayer() override;
    bool IsActorLocal(const cGameActor* actor) override;
    // The prop's owner record is who held it last: an ownership hit hands it on.
    void SetHolder(cDynamicProp& prop, cGameActor* holder) override;
    cGameActor* GetLastHolder(const cDynamicProp& prop) override;
    // The game object's attachment byte.
    bool IsLooselyAttached(const cDynamicProp& prop) override;
    // A resting prop wakes when its flags say it does.
    void WakeFromRest(cDynamicProp& prop) override;
    // The prop's scene's AI manager: the object-going-away notification, and the actor's let-go.
    void AnnounceGoingAway(cDynamicProp& prop) override;
    void LetGo(cGameActor& actor, cDynamicProp& prop) override;
    // The audio-visual manager's breakage reaction of the released prop.
    void ReportReleasedProp(cDynamicProp& prop) override;
    // A portable prop's own hit reaction: one stuck on a zombie may drop off it.
    void OnGameObjectHit(cDynamicProp& victim, const tPropHitRecord& hit) override;
    // The explosive side: the blast its item describes (radius, damage force and the three switches
    // of impulse, chain explosions and fire; a nearby explosive's chain and sticky flags), its thrower,
    // whether its fuse can still be lit, and the lighting itself.
    const tExplosiveInfo* GetExplosiveInfo(const cDynamicProp& prop) override;
    cGameActor* GetExplosiveThrower(const cDynamicProp& prop) override;
    void SetExplosiveThrower(cDynamicProp& prop, cGameActor* thrower) override;
    bool CanExplodeInExplosion(const cDynamicProp& prop) override;
    void Ignite(cDynamicProp& prop, float defaultFuse, cGameActor* thrower) override;
    // The blast is told to the level of the scene it went off in.
    void NotifyLevelExplosion(cScene* scene, const COORD3& point, float radius) override;

private:
    // A blast's reaction holds the exploding prop's record while it asks for a nearby explosive's, so
    // the answers take turns in a few records rather than one.
    static constexpr int32_t NUM_EXPLOSIVE_INFOS = 4;
    tExplosiveInfo mExplosiveInfos[NUM_EXPLOSIVE_INFOS];
    int32_t mNextExplosiveInfo = 0;
};

// One process-wide set, in while any scene's services are.
void InstallPropReactionServices();
void RemovePropReactionServices();
