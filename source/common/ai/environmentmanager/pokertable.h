// cPokerTable: the game object of a poker table prop. It holds one attachment slot per seat and, when a
// player asks to sit down, checks the buy-in, the co-op partner's range and the player's health, takes
// the buy-in and hands the player to the poker game. The prop's name tells the two kinds apart.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotattachments.h"

class cPokerTableItem;

// The poker stakes switch shared with the poker game: on from start-up; with it the survivor table
// takes its buy-in.
inline bool gPokerStakesOn = true;

// What a table asks of the network, the player, the poker game and the AI managers when a player sits
// down. The game answers the range check, the player data tracker's money and health and the seat
// the actor already holds (gameservices/pokertableseatservices); the poker flags come with the
// minigames and the sound with game audio. Tests install their own.
class cPokerTableSeatServices {
public:
    virtual ~cPokerTableSeatServices() = default;
    virtual bool IsHostOrOffline();
    virtual bool ArePlayersWithinRange(const COORD3&, float) { return true; }
    virtual int32_t GetPlayerMoney() { return 0; }
    virtual float GetPlayerHealth() { return 0.0f; }
    // Whether all three poker flags of the player data tracker are set.
    virtual bool AreAllPokerFlagsSet() { return false; }
    // How many strip opponents still wear clothing (the table set-up's candidates).
    virtual int32_t CountStripCandidates() { return 1; }
    // The actor's controller already has an engaged object.
    virtual bool HasEngagement(const cGameActor&) { return false; }
    // The money manager's award (negative: a charge).
    virtual void AwardPlayerMoney(cDynamicProp& table, cGameActor* actor, int32_t amount);
    // The poker game manager's table-start flag.
    virtual void SetTableStart(cDynamicProp& table);
    // cAIManager::NotifyPokerTable: the actor sits at the table, kind 0 survivors, 1 strip poker.
    virtual void NotifyPokerTable(cDynamicProp& table, cGameActor* actor, int32_t kind);
    virtual void PlayFrontEndSound(const char*) {}  // neutral until game audio
};
void SetPokerTableSeatServices(cPokerTableSeatServices* services);
cPokerTableSeatServices& GetPokerTableSeatServices();

class cPokerTable : public cSlotAttachments<cDynamicPropExtension> {
    GM_GAMEOBJECT_CLASS(cPokerTable, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_POKER_TABLE)

public:
    static constexpr int32_t NUM_SEATS = 5;
    static constexpr uint8_t POKER_DEF_LOADED = 0x1;
    static constexpr float PARTNER_RANGE = 10.0f;
    static constexpr int32_t KIND_SURVIVOR = 0;
    static constexpr int32_t KIND_STRIP = 1;
    static constexpr const char* SURVIVOR_TABLE = "pokertable_survivor";
    static constexpr const char* STRIP_TABLE = "pokertable_strip";

    explicit cPokerTable(cDynamicProp* owner);
    ~cPokerTable() override;
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "PokerTable"; }
    int32_t GetNumAttachSlots() const override { return NUM_SEATS; }
    tParentLink* GetAttachSlots() override { return mSeats; }

    const cPokerTableItem* GetPokerTableItem() const;
    // The table kind by the prop's name: KIND_SURVIVOR, KIND_STRIP, or -1 for any other name.
    int32_t GetTableKind() const;
    bool CanSit(const cGameActor& actor) const;
    void Use(cGameActor* actor);
    uint8_t GetTableFlags() const { return mTableFlags; }

private:
    uint8_t mTableFlags = 0;
    tParentLink mSeats[NUM_SEATS];
};
