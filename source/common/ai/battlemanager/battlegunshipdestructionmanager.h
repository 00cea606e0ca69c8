// The gunship battle's record of what its barrages destroyed: the blast points still to go off and the
// static props broken during the fight, kept so that a reload, a resume or a player who joins late
// sees the same destroyed scenery. It also throws the debris of a blast.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBattleInterface;
class cSerializeStream;
class cZoneManager;

class cBattleGunshipDestructionManager {
public:
    static constexpr int32_t NUM_BLAST_POINTS = 15;
    static constexpr int32_t NUM_DESTROYED = 64;
    static constexpr int32_t NUM_DEBRIS = 10;
    static constexpr int32_t NO_BLAST = -1;
    // Three words a record, then one byte a blast point.
    static constexpr uint32_t RECORD_BYTES = 12;
    static constexpr uint32_t SERIALISED_SIZE = NUM_DESTROYED * RECORD_BYTES + NUM_BLAST_POINTS;

    struct tDestroyed {
        int32_t mId = -1;
        int32_t mCollision = 0;
        int32_t mRender = 0;
    };

    // The battle gives the blast points their world positions and owns the debris.
    explicit cBattleGunshipDestructionManager(cBattleInterface& battle) : mBattle(battle) { Reset(); }

    void Reset();
    // Points 1 to 14 run their scenery destruction ("blast_01".."blast_14") and are marked gone off;
    // 0 and anything outside stand for no point.
    void TriggerBlast(int32_t point);
    // The slot of the static prop (by instance id): its existing one, else the first free; -1 when the
    // record is full.
    int32_t AddDestroyed(int32_t id, int32_t collision, int32_t render);
    // Every blast gone off runs again, then every recorded static prop is destroyed again.
    void ReplayDestruction();
    // Ten debris props thrown from the point, with the boss as their owner.
    void SpawnDebris(int32_t point);
    // The records then the pending bytes. A read is checked whole: a bad record fails and changes
    // nothing; a good one replaces everything (it is applied only with the apply flag).
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags);

    static bool IsBlastPoint(int32_t point) { return point > 0 && point < NUM_BLAST_POINTS; }
    COORD3 GetBlastPoint(int32_t point) const;
    int32_t CountDestroyed() const;

    // The zone manager the named destructions go to: the level's, unless one is given (tests do).
    void SetZoneManager(cZoneManager* zones) { mZones = zones; }

    int32_t mCurrentBlast = NO_BLAST;
    uint8_t mBlastPending[NUM_BLAST_POINTS] = {};
    tDestroyed mDestroyed[NUM_DESTROYED];

private:
    cBattleInterface& mBattle;
    cZoneManager* mZones = nullptr;
};
