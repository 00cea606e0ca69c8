// The game's answers to what the microgame handlers ask: the player interface's mash button and
// sticks, the rumble, the actor's animation speed and status, the prop's keyed animation, the audio
// manager, the AV manager, the money path, the missions, the level's volumes, the network and random
// stream 0. Process-wide.
#pragma once

#include "source/common/ai/economyai/microgamehandlerservices.h"

class cGameMicroGameHandlerServices : public cMicroGameHandlerServices {
public:
    bool IsMashPressed(const cGameActor& actor) override;
    void GetStickValues(const cGameActor& actor, float& a, float& b) override;
    void StartRumble(const cGameActor& actor, int32_t effect, bool looping) override;
    void StopRumble(const cGameActor& actor, int32_t effect) override;
    // The actor's animation time warp.
    void SetAnimationSpeed(cGameActor& actor, float speed) override;
    int32_t GetCurrentAnimState(const cGameActor& actor) override;
    bool HasPendingHit(const cGameActor& actor) override;
    bool IsActionNewlyPressed(const cGameActor& actor, int32_t action) override;
    float GetAnalog(const cGameActor& actor, int32_t command) override;
    // The main animation controller's current workspace time.
    float GetAnimationProgress(const cGameActor& actor) override;
    void PlayPropAnimation(cDynamicProp& prop, int32_t key, bool forwards) override;
    void PostAudioEvent(const char* name, const char* variable, int32_t value) override;
    void PlaySoundAt(const char* name, const char* bank, const COORD3& position) override;
    int32_t StartSound(const char* name, const char* bank, const COORD3& position) override;
    void SetSoundPitchAndVolume(int32_t sound, float pitch, float volume) override;
    void StopTrack(int32_t sound, int32_t argument) override;
    void DispatchAVEvent(cScene* scene, const tAVEvent& event) override;
    void PostAVEvent(cScene* scene, int32_t id) override;
    void AwardPlayerMoney(cScene* scene, cGameActor* actor, int32_t amount) override;
    void SendEventToMissions(cScene* scene, const char* name, int32_t player) override;
    // A downward ray of the world physics.
    float FindGroundHeight(const COORD3& point, float depth) override;
    // The level's trigger volume of that name.
    bool IsInsideVolume(cScene* scene, const char* name, const COORD3& point) override;
    bool IsNetworkGameConnected() override;
    uint32_t Rand() override;
    uint32_t RandOfStream(int32_t stream) override;
    float RandomFloat(float maximum) override;
};

void InstallMicroGameHandlerServices();
void RemoveMicroGameHandlerServices();
