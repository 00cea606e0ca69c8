// What the process-wide answers read of the game scene when the question names no object of it.
#pragma once

class cAIManager;
class cAVListener;
class cCameraDirector;
class cScene;

// The game's scene, null before the game has one.
cScene* GetGameServicesScene();
// The game scene's AI manager; none without a game scene.
cAIManager* GetGameServicesAI();
// The game scene's minigame manager runs a minigame (its running type stands for the minigame's own
// object, which the minigame rules will bring).
bool IsGameMinigameRunning();
// The game scene's camera director; none without a game scene.
cCameraDirector* GetGameCameraDirector();
// A listener joins (on) or leaves the game scene's AI event hub; nothing without a game scene.
void ListenToGameEventHub(cAVListener* listener, bool on);
// The game scene's clock in seconds; 0 without a game scene.
float GetGameSceneSeconds();
