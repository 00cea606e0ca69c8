// The game's answers to what the portable props and their kinds ask beyond their base answers: this
// machine's mark on a prop, the prop tracker, a body's collision layer and whether a minigame runs.
// One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/portableprop.h"

class cGameGameObjectServices : public cGameObjectServices {
public:
    void TrackProp(cDynamicProp& prop) override;
    // The mark of the prop's scene's local player in the prop's control word.
    int32_t GetLocalPlayerMark(const cDynamicProp& prop) override;
    void SetLocalPlayerMark(cDynamicProp& prop, int32_t mark) override;
    bool IsMinigameRunning() override;
    void SetCollisionLayer(cPhysicsObject& body, int32_t layer) override;
    // The body's share of gravity, given as the high half of a float's bits.
    void SetGravityFactor(cPhysicsObject& body, uint16_t factor) override;
    // The zombie skeleton's bones, so props attach to the bones it has.
    int32_t GetZombieBoneCount(const cZombieInfo& zombie) override;
    int32_t GetZombieBoneParent(const cZombieInfo& zombie, int32_t bone) override;
    bool GetZombieBoneMatrix(const cZombieInfo& zombie, int32_t bone, MATRIX44& out) override;
    // A zombie updating without an update info has no list to keep the prop in.
    bool CanZombieHoldProps(const cZombieInfo& zombie) override;
    // The zombie's network authority is the scene's local player (zombieownershipservices.cpp).
    bool IsZombieLocallyOwned(const cZombieInfo& zombie) override;
    // The replacement takes the held prop's hold slots; without one the held prop is let go.
    void SwapHeldProp(cGameActor& holder, cDynamicProp& held, cDynamicProp* replacement) override;
    // An actor in one of its idle states keeps a used-up prop in its hands.
    bool IsActorIdle(const cGameActor& actor) override;
    // A held prop that ran out breaks in its holder's hands (the player AI's weapon break).
    void HandlePropExpired(cGameActor& holder, cDynamicProp& prop) override;
    // The release handling of the environment manager whose pool holds the prop, by no actor.
    void OnPropHit(cDynamicProp& prop, float seconds) override;
};

void InstallGameObjectServices();
void RemoveGameObjectServices();
