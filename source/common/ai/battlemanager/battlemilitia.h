// The battle of the players against the militia: four militiamen over five levels. A back-row man is
// due only once his front-row partner is beaten, and each level asks only for the men it stages; the
// battle answers the battle asset manager's spawn question by those due, and ends at full speed after
// a long pause.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleMilitia : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 10;
    static constexpr int32_t NUM_MILITIA = 4;
    static constexpr int32_t NUM_LEVELS = 5;
    static constexpr int32_t NO_LEVEL = NUM_LEVELS;
    static const int32_t LEVEL_IDS[NUM_LEVELS];
    // The slots' base names; every level but the first adds "_t1".
    static const char* const BASE_NAMES[NUM_MILITIA];

    explicit cBattleMilitia(const tBattleRecord& record);

    bool IsInBattleLevel() const override { return LevelIndexOf(CurrentLevelId()) != NO_LEVEL; }
    bool IsEnding() const override { return false; }
    bool ShouldSpawnBoss(const char* name) override;
    float GetEndDelay() override { return 7.0f; }
    float GetEndTimeScale() override { return 1.0f; }

    // The index of a level among the five, NO_LEVEL for any other.
    static int32_t LevelIndexOf(int32_t levelId);
    // The spawn bytes for a level index from the slots as they stand.
    void ComputeSpawnBytes(int32_t levelIndex, bool out[NUM_MILITIA]) const;
    // The slot's man counts as beaten: his beaten flag, his dead byte or his stored health at 0 or below.
    bool IsBeaten(int32_t slot) const;

    bool mSpawn[NUM_MILITIA] = {};
};
