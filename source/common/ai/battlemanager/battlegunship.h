// The battle of the players against the Vodevida gunship. Its own rules grow here; until then it runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered bosses and ends with them.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/npcai/util/bossnodes.h"

class cMarkedZone;

class cBattleGunship : public cBattleInterface {
public:
    static constexpr int32_t NUM_ZONE_GROUP_ZONES = 6;
    static constexpr int32_t NUM_SMALL_GROUP_ZONES = 4;

    explicit cBattleGunship(const tBattleRecord& record);

    // The zones the battle's logic and its shells sort points by; null holders are no zone.
    tCylinderZone mBarrageZone;
    tCylinderZone mSafeZone;
    const cMarkedZone* mMeleeZone = nullptr;
    const cMarkedZone* mAllowableZone = nullptr;
    const cMarkedZone* mFirstZoneGroup[NUM_ZONE_GROUP_ZONES] = {};
    const cMarkedZone* mSecondZoneGroup[NUM_ZONE_GROUP_ZONES] = {};
    const cMarkedZone* mSmallZoneGroup[NUM_SMALL_GROUP_ZONES] = {};
};
