// The game's answers to what the prestige award rules and the giant dice watch ask: the scene's
// players, zombies, props and vehicles, and the local progress record that pays. One set serves every
// scene.
#pragma once

#include "source/common/ai/prestigepointsmanager/prestigepointsmanager.h"

// Answers the award rules' questions about a kill and carries out the payments they decide on,
// while the second class serves the dice watch in the same way. Questions are answered from the
// scene's zombies, props and actors at the moment of the call; payments go to the local progress
// record. Neither class adds fields, so nothing is cached between calls. InstallPrestigeAwardWorld
// puts one object of each in place as the default, and RemovePrestigeAwardWorld takes both out
// again.
class cGamePrestigeAwardWorld : public cPrestigeAwardWorld {
public:
    bool AreKillAwardsRefused() override;
    bool IsPlayer(const cGameActor* actor) override;
    bool IsLocalPlayer(const cGameActor* actor) override;
    int32_t GetBodyType(const cZombieInfo* zombie) override;
    bool HasBody(const cZombieInfo* zombie) override;
    COORD3 GetPosition(const cZombieInfo* zombie) override;
    COORD3 GetActorPosition(const cGameActor* actor) override;
    const cBaseItem* GetItem(const cProp* prop) override;
    const cBaseItem* GetRecordedItem(const cZombieInfo* zombie) override;
    bool IsBurning(const cZombieInfo* zombie) override;
    const cBaseItem* GetFireItem(const cZombieInfo* zombie) override;
    // The caller provides room for capacity pointers. Only the entries below the returned count
    // are written, and further items are dropped without notice.
    int32_t GetAttachedItems(const cZombieInfo* zombie, const cProp* weapon, const cBaseItem** out,
                             int32_t capacity) override;
    float GetWeaponKillBonus() override;
    bool OwnsComboCard(int32_t card) override;
    bool IsRidingNamed(const cGameActor* actor, const char* vehicle) override;
    bool IsGrappledByHolderOf(const cZombieInfo* zombie, const cGameActor* actor, const char* item) override;
    bool HasLocalDriver(const cProp* weapon) override;
    bool IsVehicleWeapon(const cProp* weapon) override;
    bool IsHeldBy(const cProp* weapon, const cGameActor* actor) override;
    bool IsInFlight(const cProp* prop) override;
    // A result of 0 can mean that the item has no rule, and then combo and delay are not written,
    // so set both beforehand. A null combo is allowed.
    int32_t EvaluateWeaponKill(const cBaseItem* item, const tPrestigeKill& kill, bool ownItem, bool* combo,
                               float* delay) override;
    const cBaseItem* GetGrappleLinkedItem(const cZombieInfo* zombie) override;
    tSkillMoveStanding GetSkillMoveStanding(const cGameActor* attacker) override;
    void Pay(int32_t amount, const COORD3& position, bool combo) override;
    void PayPending(int32_t amount) override;
    void PayRerodiKill(int32_t bodyType) override;
    void CountKill(const tPrestigeKill& kill) override;
    int32_t GetActionAnimState(const cGameActor* attacker) override;
    void GrantAllComboCards() override;
    bool GetNodePosition(const cProp* prop, int32_t node, COORD3* at) override;
    void SendStartTestOfStrength(cGameActor* attacker, const cProp* machine, const cProp* weapon,
                                 const COORD3& point) override;
};

class cGameGiantDiceWorld : public cGiantDiceWorld {
public:
    int32_t GetCurrentLevel() override;
    cDynamicProp* FindDie(const char* instanceName) override;
    const cTriggerVolumeProp* FindVolume(const char* name) override;
    bool HasLocalPlayer() override;
    bool IsHeld(const cDynamicProp* die) override;
    bool IsInFlight(const cDynamicProp* die) override;
    // Check the result before using the outputs: false means there is no physics body and both
    // speeds keep their old values.
    bool GetSpeeds(const cDynamicProp* die, float* linearSq, float* angularSq) override;
    bool GetUpComponents(const cDynamicProp* die, float up[3]) override;
    bool IsInside(const cTriggerVolumeProp* volume, const cDynamicProp* die) override;
    // True only for the call that actually pays. False covers a missing record, a feat already
    // paid and points that were refused.
    bool AwardGiantDice() override;
};

// The sledgehammer's confirmed strike on every machine: the local striker's feat, the machine's
// animation 3 and its sound at the machine.
void RunTestOfStrength(cGameActor* striker, cDynamicProp* machine);

// The registered objects are statics, so they remain valid from scene to scene until they are
// removed.
void InstallPrestigeAwardWorld();
void RemovePrestigeAwardWorld();
