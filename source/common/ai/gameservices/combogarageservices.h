// The game's answers to what the combo garage asks: the level's garage locators, the players, the
// events it sends and whether a co-op session runs. One per scene, on the scene's garage manager.
#pragma once

#include "source/common/ai/combogaragemanager/combogaragemanager.h"

class cScene;

class cGameComboGarageServices : public cComboGarageServices {
public:
    // What the actor's hold slots hold, and letting go of it.
    cDynamicProp* GetHeldObject(cGameActor& actor) override;
    void ReleaseHeldObject(cGameActor& actor) override;
    // Only player weapon items go into the garage's recipes.
    bool IsCombinable(const cDynamicProp& held) override;
    explicit cGameComboGarageServices(cScene* scene) : mScene(scene) {}
    // The environment manager's registered world locator of that name.
    bool FindLocator(uint32_t nameHash, COORD3& position, QUAT& rotation) override;
    // Through the scene's broadcast manager, with the routing mode the garage chose.
    void Send(cBroadcastEvent& event, int32_t routingMode, int32_t line) override;
    cGameActor* GetPlayerActor(int32_t player) override;
    // The actor and its proxy go there at once through the actor controller.
    void PlaceActor(cGameActor& actor, const COORD3& position, float heading) override;
    // A session mesh is connected.
    bool IsCoopSession() override;
    // The repainted bike's prop loads the alternate texture of that variant (once it is loaded).
    void SwitchTextureVariant(cDynamicProp& bike, int32_t variant) override;
    // The local player's achievements.
    void AwardAchievement(cGameActor& actor, int32_t achievement) override;
    // The can's sub type as its creation request gave it: the value its streamed definition carries.
    int32_t GetStreamedSubType(const cDynamicProp& held) override;
    // The actor's spawn record: the entry becomes its spawn position, and it counts as placed.
    void StoreEntry(cGameActor& actor, const COORD3& position, float heading) override;
    // The actor stands at the point and plays the state on the controller the mode names; the
    // animation is over once that controller neither plays nor walks towards the build state.
    void PlayBuildAnimation(cGameActor& actor, const COORD3& position, float heading, int32_t state,
                            int32_t mode) override;
    bool IsBuildAnimationFinished(cGameActor& actor) override;
    // The pending animation request goes, as on the peer that hears the pose reset.
    void ResetBuildPose(cGameActor& actor) override;
    // The bike's seat gives the actor up.
    void LeaveVehicle(cDynamicProp& vehicle, cGameActor& actor) override;
    // The camera director: the camera turned to the heading and snapped, and back to the default camera
    // with a snap.
    void TurnCamera(cGameActor& actor, float heading) override;
    void ResetCamera(cGameActor& actor) override;
    // The garage's entry, build start and build end reach every manager as the one combo garage
    // notification, whose camera reaction places the view behind the actor.
    void Notify(int32_t kind, cGameActor* actor) override;

private:
    cScene* mScene;
};
