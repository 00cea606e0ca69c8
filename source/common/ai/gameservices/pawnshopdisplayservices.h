// The game's answers to what the pawn shop display asks of its buyer, the game scene, the session,
// the AV manager and telemetry. Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/pawnshopdisplay.h"

class cGamePawnShopDisplayServices : public cPawnShopDisplayServices {
public:
    // The player data tracker's money and health (none without a tracker).
    int32_t GetPlayerMoney() override;
    float GetPlayerHealth() override;
    // The player data tracker's progress flag (none without a tracker, or beyond flag 23).
    bool GetProgressFlag(int32_t flag) override;
    int32_t GetControllerSlot(const cGameActor* actor) override;
    // The game scene's player of its local player index.
    cGameActor* GetLocalPlayerActor() override;
    COORD3 GetActorPosition(const cGameActor* actor) override;
    // The buyer's scaled attributes 23 and 3 and the worn themes' pawn-shop bonus.
    float GetDiscount(const cGameActor* buyer) override;
    // Through the AV manager of the actor's scene (the game scene without an actor).
    void PostAVEvent(cGameActor* actor, int32_t event) override;
    bool IsPeerMeshConnected() override;
    void ReportTelemetry(const char* report, const COORD3& position, const char* text) override;
    // The game scene's cinematic manager plays the cinematic at the transform, for the player.
    void StartCinematic(const char* name, const MATRIX44& transform, int32_t player) override;
    // The game scene's missions take the event.
    void SendEventToMissions(const char* name) override;
};

void InstallPawnShopDisplayServices();
void RemovePawnShopDisplayServices();
