// The game's answers to what the cannon asks of its user, the main view's camera and the session.
// Process-wide: every answer reads the actor or prop it is handed.
#pragma once

#include "source/common/ai/environmentmanager/cannon.h"

class cGameCannonServices : public cCannonServices {
public:
    // The prop in the actor's hands or on its head.
    cDynamicProp* GetHeldProp(const cGameActor& actor) override;
    // A player's index; any other actor mans the cannon as the shared owner.
    int32_t GetPlayerIndex(const cGameActor& actor) override;
    bool IsNetworkGameConnected() override;
    COORD3 GetActorPosition(const cGameActor& actor) override;
    float GetActorHeading(const cGameActor& actor) override;
    // The main view's camera: its up axis and its view direction.
    bool GetCamera(COORD3& secondAxis, COORD3& view) override;
    void SetProxyCollision(cGameActor& actor, uint32_t filter, bool manning) override;
    // The inventory's current item back in the hands; the held object stowed off the hold slots by
    // the attachment manager.
    void RefreshHeldItem(cGameActor& actor) override;
    void DetachHeldObject(cGameActor& actor) override;
};

void InstallCannonServices();
void RemoveCannonServices();
