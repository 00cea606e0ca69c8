// The game's answers to what the clothing and item dispensers and the vending machines ask beyond
// their defaults (the scene clock, the tracker's money and progress flags, the clothing manager, the
// running minigame, the item definitions and the events): the remote actors, the players' slots, the
// item manager's clothing dispensers and new local prop instance ids. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/dispensers.h"

class cGameDispenserServices : public cDispenserServices {
public:
    bool IsRemote(const cGameActor* actor) override;
    // The outfit pose (451) requested on the actor's main controller; the held object, place and
    // heading of the pending request are the actor goals' (player character, 12).
    void RequestOutfitPose(cGameActor* actor) override;
    static constexpr int32_t OUTFIT_POSE_STATE = 451;
    // A player's own index 0..3; 0 for an actor that is no player.
    int32_t GetPlayerSlotOfActor(const cGameActor* actor) override;
    // The item manager's clothing dispenser definitions, in its walk order.
    int32_t GetClothingDispenserCount() override;
    cClothingDispenserItem* GetClothingDispenser(int32_t index) override;
    // An instance id of the game scene's local player; -1 without a scene.
    int32_t NewLocalInstanceId() override;
    // The actor's inventory drops everything or answers its free slot; the hands may take an item
    // when they hold nothing or a prop that can be picked up (and so stowed).
    void DropAllItems(cGameActor* actor) override;
    bool HasFreeSlot(cGameActor* actor) override;
    bool CanTakeIntoHands(cGameActor* actor) override;
    // A player pays (100 - whole percent of the worn themes' bonus and attributes 3 and 23) of the cost.
    int32_t GetDiscountedCost(const cGameActor* actor, int32_t cost) override;
    // The running minigame hears of the use; the actor's item index is the minigame manager's.
    int32_t OnDispenserUsed(cGameActor* actor, const COORD3& position) override;
    // Left neutral:
    // - PlayFrontEndSound: game audio (24–26).
};

// One process-wide set, in while any scene's services are.
void InstallDispenserServices();
void RemoveDispenserServices();
