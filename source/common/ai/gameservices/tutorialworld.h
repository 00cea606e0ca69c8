// The game's answers to what the tutorial manager asks: the clock's halt and game over, the level, the
// session, the pick-up's actor and prop, the HUD message, the HUD's suppression and the negotiation's steps. One world serves
// every scene.
#pragma once

#include "source/common/ai/tutorialmanager/tutorialmanager.h"

class cGameTutorialWorld : public cTutorialWorld {
public:
    bool IsStoryHalted() override;
    bool IsGameOver() override;
    int32_t GetCurrentLevel() override;
    int32_t GetSessionPlayers() override;
    int32_t GetLocalPlayer() override;
    bool MayClosePage(int32_t opener) override;
    void ShowHeadsUpMessage(int32_t stringId, float seconds) override;
    void SendPageStep(int32_t action, int32_t player, int32_t id, int32_t value, float seconds) override;
    bool IsInSpecialState(const cGameActor* actor) override;
    bool IsRiding(const cGameActor* actor) override;
    bool IsOfItemKind(const cProp* prop, int32_t kind) override;
    bool IsGameObjectOfKind(const cProp* prop, int32_t kind) override;
    bool AreTutorialsSuppressed() override;
    // The options record's tutorials switch.
    bool IsTutorialOptionOff() override;
    // The alternative button texts go with a pad as the record's active controller.
    bool UsesAlternativeControls() override;
};

void InstallTutorialWorld();
void RemoveTutorialWorld();
