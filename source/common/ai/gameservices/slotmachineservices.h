// The game's answers to what the slot machines (and the vending machines that share their services)
// ask beyond their defaults (the scene clock, the tracker's money, the money manager's award, the
// money reaction, the spawned prop and the events): the tracker's health, the local player, the
// players' indices, the network claims and the launch of a dispensed item. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"

class cFEScreen;

class cGameSlotMachineServices : public cSlotMachineServices {
public:
    // The player data tracker's health; 0 without the game data.
    float GetPlayerHealth() override;
    // The tracker's power flag for the machines the power feeds (the missions switch it).
    bool IsZovuzirPowerOn() override;
    // Whether the actor is the game scene's local player.
    bool IsLocalPlayer(const cGameActor* actor) override;
    bool IsRemote(const cGameActor* actor) override;
    // A player's own index 0..3; 0 for an actor that is no player.
    int32_t GetPlayerIndex(const cGameActor* actor) override;
    int32_t GetLocalPlayerIndex() override;
    // The controller the game scene's local player plays with; -1 for none.
    int32_t GetLocalControllerSlot() override;
    // The player's 2-bit claim on the prop (players 0..3; others hold none).
    void SetPropNetworkClaim(cDynamicProp& prop, int32_t player, int32_t claim, bool clearOthers) override;
    // Out of the machine's dispense point, tossed as a juice leaves a blender.
    void EjectItemFromProp(cDynamicProp& machine, cDynamicProp& item) override;
    // The seated zombie has left SLOTFONDLING and is not asked for it (zombiespecialstateservices.cpp).
    bool WantsToLeaveProp(const cZombieInfo& zombie) override;
    // The main view's eye; the origin without it.
    COORD3 GetViewPosition() override;
    // The seated zombie's body and the machine's share one collision group until the zombie leaves;
    // false while either body is missing.
    bool JoinCollisionGroup(cZombieInfo& zombie, cDynamicProp& machine) override;
    void ReleaseCollisionGroup(cZombieInfo& zombie, cDynamicProp& machine) override;
    // The local player's set skill flags, and the gambling payout increase of the active themes.
    int32_t CountGamblingAttributes() override;
    float SumGamblingBonus() override;
    // The front end's packs by name (unloaded by the name's hash) and the machines' screens by handle
    // (-1 for none): made from a layout, shown in a render layer with its viewport, sent named values,
    // and taken out of the layer and destroyed once the draw thread has finished with them.
    static constexpr int32_t MAX_SCREENS = 16;
    static constexpr int32_t MAX_PACKS = 8;
    void LoadPack(const char* name, bool wholeArchive) override;
    void UnloadPack(uint32_t nameHash) override;
    int32_t CreateScreen(const char* layout, int32_t viewport) override;
    void ShowScreen(int32_t handle, int32_t layer, int32_t viewport) override;
    void SendScreenValue(int32_t handle, uint32_t name, int32_t value) override;
    void DestroyScreen(int32_t handle, int32_t layer) override;
    // The screen of a handle, null for none.
    static cFEScreen* GetScreen(int32_t handle);
    // A screen layer draws into the render target its viewport numbers: the giant screen's 512x256 one
    // (21) or a slot machine's 128x64 one (23..26). Around a prop's render steps that target's colour
    // texture is what the prop samples as "gSelfIllumTexture"; any other viewport pushes no texture, so
    // the pop stays matched. Nothing is pushed without a render object.
    static uint32_t GetScreenTextureName();
    void PushScreenTexture(int32_t viewport) override;
    void PopScreenTexture() override;
    // Left neutral:
    // - GetListenerPosition, GetAudioNameHash, GetPropSoundPhase, GetLoadDistanceSq,
    //   GetAmbientDistanceSq, LoadPropAudio, UnloadPropAudio, StopActorSounds,
    //   UpdateSlotMachineAttract, PlayFrontEndSound, PlayEmote, PostAudioEvent: game audio (24–26).
};

// One process-wide set, in while any scene's services are.
// A shader constant of the name bound to a front-end render target's texture, pushed on the render
// object's dynamic texture sets around a prop's draw (a target below 0 pushes an empty set), and popped.
void PushRenderTargetConstant(uint32_t name, int32_t renderTarget);
void PopRenderTargetConstant();

void InstallSlotMachineServices();
void RemoveSlotMachineServices();
