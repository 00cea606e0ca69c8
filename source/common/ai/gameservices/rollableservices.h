// The game's answers to what the ball asks of its rider: whether another machine drives it, its pad,
// the way it faces and its character proxy. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/rollable.h"

class cGameRollableServices : public cRollableServices {
public:
    // The prop in the actor's hands or on its head.
    cDynamicProp* GetHeldProp(const cGameActor& rider) override;
    bool IsRemote(const cGameActor& rider) override;
    int32_t GetControllerSlot(const cGameActor& rider) override;
    // The unit vector of the rider's heading, measured from +z towards +x.
    COORD3 GetForwardVector(const cGameActor& rider) override;
    cPhysicsObject* GetProxyBody(const cGameActor& rider) override;
    // The rider's current stick direction and magnitude from the player interface; false while the
    // magnitude is not above 0.25 or the rider has no interface slot.
    bool GetMovementInput(const cGameActor& rider, COORD3& direction, float& weight) override;
    void SetProxyCollision(cGameActor& rider, uint32_t filter, bool entering) override;
    // The inventory's current item back in the hands; the held object stowed off the hold slots by
    // the attachment manager.
    void RefreshHeldItem(cGameActor& rider) override;
    void DetachHeldObject(cGameActor& rider) override;
    // The economy AI's gyroscope, while the rider is its actor.
    bool GetGyroscopeCommand(const cGameActor& rider, tGyroscopeCommand& command) override;
    // 4 while the game scene's gyroscope runs; 1 otherwise.
    int32_t GetControllerState() override;
    // Held while a screen of the front end that takes the pads is up.
    bool IsInputBlocked() override;
    // The player record's microgame value of the option's kind (7: the gyroscope level).
    int32_t GetGameOption(int32_t option) override;
    // The camera director's mode (the gyroscope's end asks for the rollable mode).
    void SetCameraMode(int32_t mode) override;
    // Mode 3 while the hamstro ball minigame runs, else 0.
    int32_t GetAIMode(const cScene* scene) override;
    // The running hamstro ball: its launch done as the started flag and its clock as the time.
    bool GetAIModeObject(const cScene* scene, bool& started, float& time) override;
    // Left neutral: OnActorEntered, OnActorLeft (the player's AI, 12, hears them).
};

void InstallRollableServices();
void RemoveRollableServices();
