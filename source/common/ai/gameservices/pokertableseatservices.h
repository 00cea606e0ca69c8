// The game's answers to what the poker table asks before a player sits down (the players' range, the
// tracker's money and health, the seat the player already holds) and to what the table set-up asks of
// the scene (the opponents by name). Process-wide.
#pragma once

#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/pokertablesetup.h"

class cGamePokerTableSeatServices : public cPokerTableSeatServices {
public:
    // Every present player of the session (the game scene's player actors that are not dormant) lies
    // within the range of the point.
    bool ArePlayersWithinRange(const COORD3& point, float range) override;
    // The player data tracker's money and health (none without a tracker).
    int32_t GetPlayerMoney() override;
    float GetPlayerHealth() override;
    // The actor already holds a seat (a poker table's or a minigame's).
    bool HasEngagement(const cGameActor& actor) override;
    // The tracker's three poker flags; the safe house's strip opponents with clothing left.
    bool AreAllPokerFlagsSet() override;
    int32_t CountStripCandidates() override;
};

// The table set-up's services over the game scene of the environment manager.
class cGamePokerTableServices : public cPokerTableServices {
public:
    using cPokerTableServices::cPokerTableServices;
    // The scene's spawned NPC of that character, loaded or not.
    cGameActor* FindNpcByName(const char* name) override;
    // The camera director's mode: the table's set-up asks for the poker mode.
    void SetCameraMode(int32_t mode) override;
    // The table's set-up drops the queued conversations.
    void FlushDialogueQueue() override;
    // The player's set skill flags in the scene's attribute records.
    int32_t CountSkillFlags(int32_t player) override;
};

// The seat services and the table set-up's services, in and out together.
void InstallPokerTableSeatServices();
void RemovePokerTableSeatServices();
