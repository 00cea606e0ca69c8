// The game's answers to what the environment manager's notification handlers ask beyond their base
// answers: the players, an actor's player index and placement, whether the minigame slot is in use,
// and the audio-visual events. One set serves every scene; the handlers act on the game scene's props.
#pragma once

#include "source/common/ai/environmentmanager/environmenthandlers.h"

class cGameEnvironmentEventServices : public cEnvironmentEventServices {
public:
    cGameActor* GetPlayerActor(int32_t player) override;
    // A player actor's index; -1 for any other actor.
    int32_t GetPlayerIndex(const cGameActor* actor) override;
    // The actor and its proxy go there at once through the actor controller.
    void PlaceActor(cGameActor& actor, const COORD3& position, float heading) override;
    // The actor's own incapacitated query: it lies down, beaten.
    bool IsIncapacitated(const cGameActor& actor) override;
    bool IsMinigameSlotInUse() override;
    // A player weapon asks for its animation bank in the player's rows; any other game object ignores it.
    void SendExtensionCommand(cDynamicProp& prop, int32_t player, int32_t flag) override;
    // The game object's parent link lets the holder go.
    void ForgetHolder(cDynamicProp& prop) override;
    // The level's zones put their static props back as placed.
    void RestoreZoneInstances() override;
    // The prop's model is placed again, its world box computed afresh.
    void RefreshVisibility(cDynamicProp& prop) override;
    // The target finder's current prop of the local player; none for any other player.
    cDynamicProp* GetHighlightedProp(int32_t player) override;
    // Through the game scene's audio-visual manager.
    void DispatchAVEvent(int32_t id) override;
    // The game scene's player AI: the local player's volume action and the prompt text it shows.
    int32_t GetLocalTriggerAction() override;
    void SetLocalTriggerPrompt(int32_t text) override;
    // The game scene's story clock: its hour and minute, and a showing's end moving it on.
    // A showing watched to its end by the local player pays its one-time award: the showing's place in
    // the schedule is its kind.
    void RecordMovieWatched(cGameActor& actor, const tMovieShowing& showing) override;
    bool GetStoryClock(int32_t& hour, int32_t& minute) override;
    void AdvanceStoryClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) override;
    // The movie's camera: the main view's manager snapped to the view, and the camera director's
    // minigame type (the kind), mode and previous mode, which the movie's end gives back.
    void SnapCamera(float heading, float pitch) override;
    int32_t GetCameraListenerKind() override;
    int32_t GetCameraListenerMode() override;
    void SetCameraListenerMode(int32_t mode, int32_t previous) override;
};

void InstallEnvironmentEventServices();
void RemoveEnvironmentEventServices();
