// The game's answers to what a combo station asks beyond its defaults (the game scene's players, the
// remembered station, a pending hit, the world's ray and the HUD icon kinds): the prop's own model
// animation, local actors and their animation states, the explosives' fuses and the stove's flame
// through the effect spawner. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/combostation.h"

class cGameComboStationServices : public cComboStationServices {
public:
    // What the actor's hold slots hold.
    cDynamicProp* GetHeldObject(cGameActor& actor) override;
    bool IsLocal(const cGameActor& actor) override;
    // The fuse state of the prop's explosive (above 0 once lit); 0 for a prop that is none.
    int32_t GetFireState(const cDynamicProp& prop) override;
    void ResetFireState(cDynamicProp& prop) override;
    // The effect for the actor at the point through the actor's scene's effect spawner (the game
    // scene's without an actor); -1 when it cannot start.
    int32_t SpawnEffect(int32_t effect, cGameActor* actor, const COORD3& at) override;
    void StopEffect(int32_t handle) override;
    bool IsInAnimState(const cGameActor& actor, int32_t state) override;
    // The actor status's pending animation request: the state at the spot, facing the heading, with
    // the station's result as the request's object and the assignment's flag bits.
    void SetAnimRequest(cGameActor& actor, int32_t state, cDynamicProp* target, const COORD3& position, float heading,
                        int32_t flags) override;
    void ClearAnimRequest(cGameActor& actor) override;
    bool GetAnimationTimes(const cDynamicProp& prop, float* time, float* length) override;
    // The actor and its proxy go there at once through the actor controller.
    void PlaceActor(cGameActor& actor, const COORD3& position, float heading) override;
    // The card of the result's weapon, from the combo card list, marked built in the local player's game
    // data unless it is card 49 or unlocked already; the first build raises the AV reaction 104 with
    // the card number plus 100.
    void MarkComboCardBuilt(cGameActor& actor, cDynamicProp& result) override;
    // The front end's string table, the one lookup of every prompt text.
    const char* GetString(int32_t id) override;
    // The local player's cooking done at a stove: the stove collection hears of it.
    void AwardCookingPoints(cGameActor& cook, cDynamicProp& stove) override;
    // The scene's tutorial manager takes the request as a page.
    void RequestTutorial(int32_t id) override;
    // The actor's voice line as a character sound event.
    void PlaySpeech(cGameActor& actor, const char* line) override;
    // The build animation was entered: the AI manager's combo station notification.
    void NotifyBuildStarted(cGameActor& actor, cDynamicProp& station) override;
    // Left neutral:
    // - PlaySound, PlayFrontEndSound: game audio (24–26).
};

// One process-wide set, in while any scene's services are.
void InstallComboStationServices();
void RemoveComboStationServices();
