// The game's answers to what the message HUD asks: the AI manager's queue and hub, the loading screen,
// the cinematics, the story clock, the session, the survivors and the actors' voices.
// One world serves every scene.
#pragma once

#include "source/common/fe/screen/custom/ig/feighudmessages.h"

class cGameHudMessagesWorld : public cHudMessagesWorld {
public:
    cMissionTimerDisplay* GetQueue() override;
    void Listen(cAVListener* listener, bool on) override;
    bool IsLoadingActive() override;
    bool IsExclusiveCinematicPlaying() override;
    float GetNow() override;
    int32_t GetCountdownSeconds(int32_t which) override;
    bool IsNetworkGameConnected() override;
    bool GetNetPlayerName(int32_t slot, char* out, size_t size) override;
    bool IsSurvivorConversation() override;
    bool GetSurvivorCard(const void* survivor, char* name, size_t size, int32_t* age) override;
    void PlayActorCue(const void* actor, const char* name) override;
    void DispatchAVEvent(int32_t id, int32_t value) override;
};

void InstallHudMessagesWorld();
void RemoveHudMessagesWorld();
