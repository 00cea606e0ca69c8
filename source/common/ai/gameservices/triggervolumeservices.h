// The game's answers to what a trigger volume prop asks beyond its defaults (the actors' motion,
// height, locality and kind, the events and negotiations, the audio-visual events, the zombie
// creation, the attractors and the volumes by name): the players' indices, the animation states that
// bar a volume, the session's connection, the volumes' particle effects and the props a volume
// spawns by name. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/triggervolumeprop.h"

class cGameTriggerVolumeServices : public cTriggerVolumeServices {
public:
    // The prop in the actor's hands or on its head.
    const cProp* GetHeldProp(const cGameActor* actor) override;
    // The rollable ball the actor's status keeps attached.
    cRollable* GetRiddenRollable(const cGameActor* actor) override;
    // Nothing in the hold slots, or a prop that can be picked up.
    bool HoldsNothingOrPickable(const cGameActor* actor) override;
    static constexpr int32_t SAVE_PROGRESS_STATE = 658;
    // The actor's status in animation state 74 or 438.
    bool IsInAnimStateSet74(const cGameActor* actor) override;
    // A player's own index 0..3; 0 for an actor that is no player.
    int32_t GetPlayerIndex(const cGameActor* actor) override;
    int32_t GetLocalPlayerIndex() override;
    // The AI manager's players-apart notification (198) for the actor: the AV manager raises the HUD's
    // too-far message and its cue.
    void NotifyPlayersApart(cGameActor* actor) override;
    // Whether a peer mesh of an online session is connected.
    bool IsNetworkGameConnected() override;
    // A co-op client that has not yet seen its peers.
    bool IsCoopClientWaitingForPeers() override;
    // The particle effect of that name for the game scene's local player, turned to the forward
    // axis's heading; -1 when it cannot start.
    int32_t SpawnEffect(const char* name, const COORD3& position, const COORD3& forward) override;
    void MoveEffect(int32_t handle, const COORD3& position) override;
    void StopEffect(int32_t handle) override;
    // The state (385 facing the volume, 313 using its door) on the actor's main controller. Where it
    // plays and the turn towards the volume belong to the pending request the actor goals take up
    // (player character, 12).
    void PlayActorAnimation(cGameActor* actor, int32_t state, const COORD3& position, float heading) override;
    // A save volume's use: state 658 ("SaveProgress") on the main controller. The action point, the
    // turn and the animation chooser belong to the pending request the actor goals take up (player
    // character, 12).
    void RequestUseAnimation(cGameActor* actor, const COORD3& point, float heading, int32_t chooser) override;
    // The named item spawned at the position by the game scene's environment manager, the kind as
    // the request's flags.
    void RequestSpawnProp(const char* name, int32_t kind, const COORD3& position) override;
    // The battle of the volume's name: whether it runs, and its start as a mission's (mission-started).
    bool IsBattleRunning(const char* name) override;
    void StartBattle(const char* name) override;
    // The running battle hears of the actor in the volume.
    void NotifyBattleVolume(cGameActor* actor, cTriggerVolumeProp& volume) override;
    // The running battle's trigger step takes the actor alone: the same step as the volume's
    // notification, without a volume.
    void HandToBattleTrigger(cGameActor* actor) override;
    // A zombie of set 0 from the local player's pool, its variation drawn by the game scene's zombie
    // manager, made through the broadcast manager's creation with the flags given.
    void CreateRandomizedZombie(const COORD3& position, uint32_t flags) override;
    // From the actor's proxy: where the controller's last two steps left the actor, and the height of
    // the proxy's current shape.
    void GetActorMotion(const cGameActor* actor, COORD3& outPrevious, COORD3& outCurrent) override;
    float GetActorHeight(const cGameActor* actor) override;
    // The actor and its proxy go to the point at once through the actor controller, keeping the heading.
    void TeleportActor(cGameActor* actor, const COORD3& point) override;
    // The held zombie of a zombie volume, every frame: at the point and heading, marked held, and in
    // the pose state with the volume's pose (zombiespecialstateservices.cpp); its health is left alone.
    // Released, the mark goes.
    void HoldZombie(cZombieInfo* zombie, const COORD3& position, float heading, int32_t pose) override;
    void ReleaseZombie(cZombieInfo* zombie) override;
    // Every present player of the session lies within the range of the point.
    bool ArePlayersWithinRange(const COORD3& point, float range) override;
    // A player's volume, and a volume whose action the other machines accepted, become the trigger
    // volume its status info keeps, which the pushable logic's trigger-volume step starts.
    void NotifyPlayerVolume(cGameActor* actor, cTriggerVolumeProp& volume) override;
    // The actor plays with a controller of this machine.
    bool HasActiveController(const cGameActor* actor) override;
    void NotifyVolumeAction(cGameActor* actor, cTriggerVolumeProp& volume) override;
    // The level's NPCs through the NPC manager's registry: a spawn goes out as the SpawnNPC event (the
    // item, when named, in the hands of the local player's spawn), a destruction as DestroyNPC.
    void SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour,
                  const char* item) override;
    bool NPCExists(const char* name) override;
    int32_t GetNPCCount() override;
    void DestroyNPC(const char* name) override;
    // The action's heading is the camera's: the director's reaction to a prop setting the heading, for
    // the local player.
    void SetActionCameraHeading(float heading) override;
    // The game scene layout's spawn point of that name: its first position set, the rotation turned
    // from degrees into the heading.
    bool FindSpawnPoint(const char* name, COORD3& position, float& heading) override;
    // The game scene's items to spawn know the name (its item manager holds item classes only, so
    // nothing it finds is a non-item).
    bool IsKnownItem(const char* name) override;
    // The item made at the volume under a new local id, named "TriggerVol", upright, with the sub type
    // flag, and handed to the actor through the creation-and-attach event.
    void CreateItemForActor(cTriggerVolumeProp& volume, cGameActor* actor, const char* name) override;
    // Left neutral:
    // - IsAnotherPlayerSaving: the co-op session's save state (online session, 30–31).
    // - PostAudioEvent, PostPawnshopDialogue: game audio (24–26).
};

// One process-wide set, in while any scene's services are.
void InstallTriggerVolumeServices();
void RemoveTriggerVolumeServices();
