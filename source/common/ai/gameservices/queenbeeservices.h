// The game's answers to what the queen bee asks of its scene, the session, its actors and its jar.
// Process-wide: every answer reads the prop or actor it is handed.
#pragma once

#include "source/common/ai/environmentmanager/queenbee.h"

class cGameQueenBeeServices : public cQueenBeeServices {
public:
    static constexpr uint32_t FLAG_BUSY = 0x4000000;  // the prop's mFlag: in use, taken by nobody else

    cGameActor* GetLocalPlayer(const cDynamicProp& bee) override;
    bool IsHostOrOffline() override;
    bool IsRemote(const cGameActor& actor) override;
    // The target counts as settled while idle (no state counts as idle).
    bool QueryNoAnimState(const cGameActor& actor) override;
    // 1 while an actor holds the prop; the thrown state (2) comes with the player's throws, which the
    // player character will answer.
    int32_t GetHoldState(const cDynamicProp& prop) override;
    void SetBusy(cDynamicProp& prop, bool busy) override;
    // The player's network claim 2 on the prop's control word, the four claims cleared first; nothing
    // for an actor that is no player.
    void ClaimProp(cDynamicProp& prop, const cGameActor& actor) override;
    // ---- The path finder: the bee's agent (kind 4) through the path request scheduler ----
    bool FollowPath(cDynamicProp& bee, const COORD3& goal, COORD3& direction, bool& lastNode) override;
    void ReleasePathAgent(cDynamicProp& bee) override;
    // ---- The zombies: the swarm manager of the scene's zombie events manager, and the records ----
    cZombieBeeMaggotManager* GetBeeManager(const cDynamicProp& bee) override;
    bool IsLocallyOwned(const cZombieInfo& zombie) override;
    // Bit 0x2000 of the zombie's state word, the mark a dying zombie carries: its bee leaves it and
    // no bee picks it as prey.
    bool HasLeavePropFlag(const cZombieInfo& zombie) override;
    // The pose's bone of the node; false without a pose.
    bool GetZombieHead(const cZombieInfo& zombie, int32_t node, COORD3& out) override;
    // The zombie takes the first queen set; false when it already has a queen set.
    bool MarkBeeZombie(cZombieInfo& zombie) override;
    // Both render bits of the prop's second flag word.
    bool IsVisible(const cDynamicProp& prop) override;
};

void InstallQueenBeeServices();
void RemoveQueenBeeServices();
