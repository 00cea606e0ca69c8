// The game's player zombie meter: the scene's local player and its grapple, the grapple HUD through
// the scene's AV manager and the meter's sounds. Each scene's services make its one meter.
#pragma once

#include <cstdint>

#include "source/common/ai/playerzombiemeter.h"

class cGamePlayerZombieMeter : public cPlayerZombieMeter {
public:
    explicit cGamePlayerZombieMeter(cScene* scene) : cPlayerZombieMeter(scene) {}
    // The pad snapshots first, then the escape.
    void Reset() override;
    void Update(float dt) override;
    int32_t GetUpdateCount() const { return mUpdates; }
    // Tells how often the scene ran the meter, beside the frames it counted.
    void LogSummary() const;

protected:
    bool IsPlayStopped() const override;
    cGameActor* GetLocalPlayer() const override;
    bool IsRemote(const cGameActor* actor) const override;
    bool IsGrappled(const cGameActor* actor) const override;
    bool IsGrapplingZombieGone(const cGameActor* actor) const override;
    void PlaySound(const char* name) override;
    // The escape's buttons, pressed this frame on the local player's pad.
    bool IsButtonPressed(int32_t action) const override;
    // The grappled player's move stick as the button games read it (x right, y up).
    bool ReadStick(const cGameActor* actor, float& x, float& y) const override;
    void PostHudEvent(const tGrappleHudEvent& event) override;
    void PostFailureEvent() override;
    // The player's grapple record: its state, and a failed sequence takes the player to the ground
    // with the further grapplers let go.
    int32_t GetGrappleState(const cGameActor* actor) const override;
    void OnSequenceFailed(cGameActor* actor) override;
    // A gas zombie's grapple raises no failure event.
    bool ZombieAllowsFailureEvent(const cGameActor* actor) const override;
    // Left to the base until their subsystems answer the meter: its camera value, the sequence value
    // it keeps (actor goals, 10); the shake debug switch (no setting or menu entry has it: debug
    // menu, 2). The grapple reads the meter's finish itself.

private:
    int32_t mUpdates = 0;
    int32_t mLoggedPhase = -1;
    int32_t mLoggedStep = -1;
    cGrappleInputSnapshot mInputSnapshot;
    cGrappleButtonSnapshot mButtonSnapshot;
};
