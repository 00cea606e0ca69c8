// The boss kinds' locomotion definitions and the part of the boss state info's mover that names them:
// the definition a boss moves by now and the one it moved by before. The boss definition files fill
// the definitions (bossdefinitions.h); the boss framework chooses among them.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/assets/worldobjects.h"

constexpr int32_t NUM_BOSS_LOCODEFS = 32;

// Stands for an unset point in every boss point field.
constexpr float BOSS_INVALID_COORD = 1.0e20f;
constexpr COORD3 BOSS_INVALID_POSITION{BOSS_INVALID_COORD, BOSS_INVALID_COORD, BOSS_INVALID_COORD};

// One locomotion entry: a way of starting, stopping, turning or moving that a boss's animation set
// offers (speeds in metres a second, angles in radians 0 to 2 pi).
struct tBossLocoDef {
    static constexpr float MIN_SPEED_WARP = 1.0e-20f;
    static constexpr float MAX_SPEED_WARP = 10.0f;

    int32_t mId = -1;    // "id" or "chooser_value": the value the locomotion chooser selects by
    uint32_t mName = 0;  // HashName of "name"
    float mInSpeed = 0.0f;
    float mInAngle = 0.0f;
    float mOutSpeed = 0.0f;
    float mOutAngle = 0.0f;
    float mTurnAngle = 0.0f;
    float mSpeedWarp = 1.0f;
    float mWarpTurnAngle = 0.0f;
    COORD3 mTrans = BOSS_INVALID_POSITION;
    // Run-time fields the loader only initialises.
    float mRunTimeValue = 0.0f;
    COORD3 mRunTimePosition = BOSS_INVALID_POSITION;
    bool mRunTimeFlag = false;

    bool IsStationary() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle == 0.0f; }
    bool IsPivot() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle != 0.0f; }
};

struct tBossLocoDefBlock {
    tBossLocoDef mDefs[NUM_BOSS_LOCODEFS];
    int32_t mCount = 0;
    // Summaries of the filled records, set after each definition block of the kind.
    bool mStartsWithTurn = false;  // some record starts from standing, ends moving and turns
    bool mStopsWithTurn = false;   // some record starts moving, ends standing and turns
    bool mMovingTurn = false;      // some record moves throughout and turns
    bool mMovingWarpTurn = false;  // some record moves throughout and may warp a turn; only ever set
};

// Every kind's definitions; all defaults until the boss files are read.
inline tBossLocoDefBlock gBossLocoDefs[NUM_BOSS_KINDS];

// The kind's block, null outside 0 to 24.
inline const tBossLocoDefBlock* GetBossLocoDefBlock(int32_t kind) {
    return kind >= 0 && kind < NUM_BOSS_KINDS ? &gBossLocoDefs[kind] : nullptr;
}

// The part of a boss's mover that names its locomotion definitions: indices into its kind's block.
class cBossMover {
public:
    int32_t mCurrentLocoDef = 0;
    int32_t mPreviousLocoDef = 0;
};

// The boss stops choosing by need: both definitions become the default one, the first of the block,
// until the framework's comparison of the definitions picks the best.
inline void ChooseLocoDefDefault(cBossMover& mover) {
    mover.mCurrentLocoDef = 0;
    mover.mPreviousLocoDef = 0;
}
