// The game's answers to what the zombie lure asks of the level it lies in and of the game scene's
// updating zombies and their records. One set serves every scene.
#pragma once

#include "source/common/ai/environmentmanager/zombielure.h"

class cGameZombieLureServices : public cZombieLureServices {
public:
    // The running level's number; -1 without a level.
    int32_t GetLevel() override;
    // The game scene's updating list; none without a game scene.
    int32_t GetNumUpdatingZombies() override;
    cZombieInfo* GetUpdatingZombie(int32_t n) override;
    // The zombie's network authority is the scene's local player (zombieownershipservices.cpp).
    bool IsOwnedHere(const cZombieInfo& zombie) override;
    // The zombie's own record (zombiespecialstateservices.cpp): its BodyType, position, update info,
    // whether it is in use and updating, the state asked for, and the lure point as its wander goal.
    int32_t GetBodyType(const cZombieInfo& zombie) override;
    COORD3 GetPosition(const cZombieInfo& zombie) override;
    bool HasAIRecord(const cZombieInfo& zombie) override;
    bool IsActive(const cZombieInfo& zombie) override;
    void SetDesiredState(cZombieInfo& zombie, int32_t state) override;
    void SetGoal(cZombieInfo& zombie, const COORD3& goal) override;
    // The lure is offered to the zombie as a prop target; it goes for it when its target list takes it.
    bool GoForLure(cZombieInfo& zombie, cDynamicProp& prop) override;
    // A zombie playing a scripted animation is busy: the safe-house lure leaves its state alone.
    bool IsBusy(const cZombieInfo& zombie) override;
    void StampLastLured(cZombieInfo& zombie, float now) override;
    // The lure bit is the priority record's 0x8000: the zombie manager keeps such a zombie updating.
    void SetAttractionBit(cZombieInfo& zombie, bool on) override;
    // Done once the zombie neither feasts nor is asked to: it left the prop (to get up, or hit away).
    bool IsDoneWithProp(const cZombieInfo& zombie) override;
};

void InstallZombieLureServices();
void RemoveZombieLureServices();
