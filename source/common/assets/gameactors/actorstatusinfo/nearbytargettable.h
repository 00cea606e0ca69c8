// The nearby-target table: up to 80 zombies and actors near one actor with their squared distances,
// kept sorted by squared distance times weight and gathered again at most once per refresh interval.
// Actor status infos embed one; the automated player keeps its own for the local player.
#pragma once

#include <cstdint>

class cGameActor;
class cZombieInfo;

class cNearbyTargetTable {
public:
    static constexpr int32_t CAPACITY = 80;
    static constexpr float CLEARED_DISTANCE = 99999.0f;
    static constexpr float ZOMBIE_RADIUS_SQUARED = 4900.0f;  // 70 m
    static constexpr float ZOMBIE_HEIGHT_BAND = 4.0f;
    static constexpr float ACTOR_RADIUS_SQUARED = 400.0f;  // 20 m
    static constexpr float ACTOR_HEIGHT_BAND = 10.0f;

    struct tRecord {
        cZombieInfo* mZombie;
        cGameActor* mActor;
        float mDistanceSquared;
        float mWeight;  // the sort key (squared distance x weight) once stored
        float mPosition[3];
    };

    // Never refreshed, every record cleared; the owner resets it and sets the interval it wants.
    cNearbyTargetTable();
    void Reset();
    void Clear();
    // Stores the candidate in key order after any equal keys; the new count (at most 80).
    int32_t Insert(const tRecord& candidate);
    // The nearest following NPC (control state 2) to the point among the gathered actors; none when
    // there is none. Equal distances keep the earlier record.
    cGameActor* FindNearestFollowerNPC(float x, float y, float z) const;

    int32_t GetCount() const { return mCount; }
    const tRecord& GetRecord(int32_t index) const { return mRecords[index]; }

    float mRefreshInterval = -1.0f;  // negative: never refresh
    float mLastRefreshTime = 0.0f;
    float mZombieRadiusSquared = ZOMBIE_RADIUS_SQUARED;
    float mZombieHeightBand = ZOMBIE_HEIGHT_BAND;
    float mActorRadiusSquared = ACTOR_RADIUS_SQUARED;
    float mActorHeightBand = ACTOR_HEIGHT_BAND;
    uint8_t mExtraGathering = 0;
    uint8_t mActorsGathered = 0;
    uint8_t mSkipActors = 0;

private:
    tRecord mRecords[CAPACITY];
    int32_t mCount = -1;  // -1 after a reset, before the first refresh
};
