// The game's answers to what the dynamic props ask beyond their base answers: the AI manager's watched
// props, whether an actor lives and whether a minigame runs, the money a prop pays out and the draw of
// its model. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/dynamicprop.h"

class cGameDynamicPropServices : public cDynamicPropServices {
public:
    // A prop in the AI manager's list of watched props carries the list's mark, FLAG2 bit 21.
    bool IsWatchedProp(const cDynamicProp& prop) override;
    // An actor lives while its status keeps health above 0.
    bool IsActorAlive(const cGameActor& actor) override;
    // The actor's status holds the prop.
    bool IsHeldBy(const cDynamicProp& prop, const cGameActor& actor) override;
    // The prop's AI manager: the actor lets go of the prop and takes its alternate state.
    void MoveAttachedActor(cGameActor& actor, cDynamicProp& from, cDynamicProp& to) override;
    bool IsMinigameRunning() override;
    // The money prop leaves the paying prop as a dispensed item leaves its machine.
    void SpawnMoneyFromProp(cDynamicProp& source, cDynamicProp& money) override;
    // The subject of the main view's first-person camera while that camera is active.
    const cGameActor* GetCloseFollowTarget() override;
    // Every sub-pass of the instance's model at the matrix, as a static prop draws, under the lights
    // the level chooses for the prop's box.
    void DrawModel(cDynamicProp& prop, cTransModel& instance, const MATRIX44& matrix) override;
};

void InstallDynamicPropServices();
void RemoveDynamicPropServices();
