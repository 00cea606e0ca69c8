// What the event classes share: the managers of an actor's or a zombie's scene, the one way their
// broadcasts leave (only for actors this machine drives), and the game time the status keeps.
#pragma once

#include <cstdint>

class cAIManager;
class cBroadcastEvent;
class cEnvironmentManager;
class cGameActor;
class cScene;
class cZombieInfo;
class cZombieManager;

namespace animevents {

cScene* SceneOf(const cGameActor* actor);
cScene* SceneOf(const cZombieInfo* zombie);
cAIManager* AIManagerOf(const cScene* scene);
cEnvironmentManager* EnvironmentOf(const cScene* scene);
cZombieManager* ZombieManagerOf(const cScene* scene);
// An actor this machine drives: present and not remote.
bool IsLocalActor(const cGameActor* actor);
// Sends the event from the actor's scene with the caller's file and line; nothing for a missing or
// remote actor (counted), so that only the machine that drives an actor changes the shared world.
bool SendFromActor(cGameActor* actor, cBroadcastEvent& event, const char* sourceFile, int32_t line);
// The same for a zombie's work: sent from the zombie's scene.
bool SendFromScene(cScene* scene, cBroadcastEvent& event, const char* sourceFile, int32_t line);
// The scene time in frames, rounded: seconds x 30 + 0.5, truncated.
int32_t GameTimeInFrames(const cGameActor* actor);
float SceneSeconds(const cGameActor* actor);
void CountHit();
void CountSpawn();
void CountLayerSwitch();

}  // namespace animevents
