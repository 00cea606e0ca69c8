// The pharmacy battle: a fight against the world enemies its file places, in a store whose four doors
// are held in their state every frame unless they were broken or forced open, and whose zone nodes are
// the two volume pairs the looters' rules read; ended at full speed.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cDoor;
class cMarkedZone;
class cZoneDebugDrawer;

class cBattlePharmacy : public cWorldEnemyBattle {
public:
    static constexpr int32_t INDEX = 11;
    static constexpr int32_t NUM_DOORS = 4;
    // The store's doors, the command each is sent, and the state in which a broken or forced door is
    // left alone.
    static const char* const DOOR_NAMES[NUM_DOORS];
    static const int32_t DOOR_COMMANDS[NUM_DOORS];
    static const int32_t DOOR_OPEN_STATES[NUM_DOORS];
    // A prop transform flag of a door broken open.
    static constexpr uint32_t PROP_FLAG_BROKEN = 0x4000000;
    // The door's forced bit among its prop's spawn bits.
    static constexpr uint32_t PROP_SPAWN_FORCED = 0x2;

    // The zone nodes: two of each type under this battle key, type 0 filling volume pair 0 and type 1
    // pair 1.
    static constexpr int32_t ZONE_KIND = 16;
    static constexpr int32_t ZONES_PER_PAIR = 2;

    explicit cBattlePharmacy(const tBattleRecord& record);

    // The volume pairs go with the battle's state; the zones fill them once they are loaded.
    void InitBattleState() override;
    void RegisterBosses() override;
    void UpdateBattle(float dt) override;
    // With the boss-node display on, each zone node drawn bright while the local player is inside it.
    void PostUpdateBattle(float value) override;
    float GetEndTimeScale() override { return 1.0f; }
    static constexpr uint32_t ZONE_INSIDE_COLOUR = 0xFF40FF40u;
    static constexpr uint32_t ZONE_OUTSIDE_COLOUR = 0xFF808080u;
    // Draws the zone nodes, each in its colour for the point; answers how many.
    int32_t DrawZones(const COORD3& point, cZoneDebugDrawer& drawer) const;
    // Whether the door of this row is left alone: in its open state and broken or forced.
    static bool IsLeftAlone(const cDoor& door, int32_t row);
    // A zone node's shape: its circle, or its four corners, with the band of its height above its first
    // point when it has one.
    static tBattleVolume VolumeOfZone(const cMarkedZone& zone);

protected:
    void ResetBattle() override { InitBattleState(); }

private:
    // One volume's place in the world, for the log.
    void LogVolume(int32_t pair, int32_t slot, const tBattleVolume& volume) const;
};
