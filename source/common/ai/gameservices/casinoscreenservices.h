// The game's answers to what the casino machines' and microgames' screens ask: the game scene's casino
// state, AV hub, local player, broadcast manager and economy AI, the giant machine's parts in the casino
// state's bank, the money tracker, the controller mode and the audio manager.
#pragma once

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

class cGameCasinoScreenServices : public cCasinoScreenServices {
public:
    cCasinoState* GetCasinoState() override;
    void* AddListener(cAVListener* listener) override;
    void RemoveListener(void* hub, cAVListener* listener) override;
    int32_t GetLocalPlayer() override;
    bool GetLuckFlag() override;
    float GetLuckScaled() override;
    int32_t GetLuckLevel() override;
    int32_t GetPlayerMoney() override;
    // Through the handler services, which pay only a locally controlled actor ("[Money] ... awarded").
    void AwardPlayerMoney(int32_t amount) override;
    void PlayPlayerAnimation(int32_t state) override;
    void Broadcast(cBroadcastEvent& event) override;
    float GetSceneSeconds() override;
    // The attract part (function 1) stands for the machine's display.
    bool IsDisplayBusy() override;
    void SetPart(int32_t part, bool enabled, int32_t function, int32_t prompt) override;
    void SetPlayFlag(bool on) override;
    // The attract part's money effect.
    void PlayJackpotEffect() override;
    void PostSound(const char* name, const char* variable, int32_t value) override;
    // The voice is the stream's own: the audio manager plays the file by name.
    void PlayStream(const char* name, const char* archive, const char* voice) override;
    // Through the economy AI of the game scene.
    void SendToMicroGame(int32_t kind, const char* name, int32_t value) override;
    // The local player's current animation time, as the golf booth grades the swing.
    float GetSwingPower() override;
    // The golf booth's level, kept by the economy AI.
    int32_t GetGolfDifficulty() override;
    // The keyboard and mouse are in use.
    bool IsKeyboardPrompt() override;
};

void InstallCasinoScreenServices();
void RemoveCasinoScreenServices();
