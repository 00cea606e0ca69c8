// The game's answers to what a door asks: the world's rays, the level it stands in and the players'
// indices. The session, the events, the placements, the prop names and the HUD message are the door
// services' own answers through the scene's managers. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/door.h"

class cGameDoorServices : public cDoorServices {
public:
    // A vehicle in the way stops a door. The character proxies that also stop it (type 0x1000 owned
    // by an actor) come with the game actors' proxies in the world.
    bool IsRayBlocked(cScene* scene, const COORD3& from, const COORD3& to) override;
    // The loaded level's id; -1 before one is.
    int32_t GetCurrentLevel(cScene* scene) override;
    // A player's own index 0..3; 0 for an actor that is no player.
    int32_t GetPlayerIndex(const cGameActor* actor) override;
    // The state on the user's main controller (891, no state, once a movement ends). Where and facing
    // where belong to the pending request the actor goals take up (player character, 12).
    void RequestUserAnimation(cGameActor* user, int32_t state, const COORD3& position, float heading) override;
    // Resets the action's record in the user's interface slot.
    void ResetAction(cGameActor* user, int32_t action) override;
    // A key item is held when the player data tracker holds its id among its skill entries.
    bool HasKeyItem(const cGameActor* player, int32_t keyItem) override;
    // The object in the actor's hold slots, when it has a physics body.
    bool HoldsPhysicalObject(const cGameActor* actor) override;
    // A player user goes to its position set of the level's spawn point of that name, facing the
    // set's rotation; an unknown name is logged and moves nobody.
    void TeleportInLevel(cGameActor* user, const char* spawnPoint) override;
    // The door's event is offered to the missions; true when one took it.
    bool OfferMissionEvent(uint32_t eventHash, cGameActor* user) override;
    // A prerequisite mission is playable once it has succeeded and no cinematic plays; a name no
    // mission has is no prerequisite.
    bool IsMissionPlayable(uint32_t missionHash) override;
    // The game scene's mission manager remembers the door's state by its placement's name, in the
    // level it stands in; a door placement made later in that level takes it.
    void RecordDoorState(const cDoor& door) override;
    int32_t GetRecordedDoorState(const char* placementName) override;
    // The actor's status word that bars door use is clear; no actor is barred.
    bool MayUseDoors(const cGameActor* actor) override;
    // Left neutral: PlaySound, PlayUserNegative, ActivateAudioEnvironment, PostUnlockSpeech and
    // PostSpeechReset: game audio (24–26).
};

// One process-wide set, in while any scene's services are.
void InstallDoorServices();
void RemoveDoorServices();
