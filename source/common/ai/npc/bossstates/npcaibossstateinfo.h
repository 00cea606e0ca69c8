// The boss state info's mover and the boss kinds' locomotion definitions, as far as the animation side
// reads them: the definition a boss moves by now and the one it moved by before. The boss framework
// fills the definitions from the boss files and chooses among them.
#pragma once

#include <cstdint>

constexpr int32_t NUM_BOSS_KINDS = 25;  // kinds 0 to 24; 25 is none
constexpr int32_t NUM_BOSS_LOCODEFS = 32;

// One locomotion entry: a way of starting, stopping, turning or moving that a boss's animation set
// offers (speeds in metres a second, angles in radians).
struct tBossLocoDef {
    int32_t mId = -1;  // the value the locomotion chooser selects by
    float mInSpeed = 0.0f;
    float mOutSpeed = 0.0f;
    float mTurnAngle = 0.0f;

    bool IsStationary() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle == 0.0f; }
    bool IsPivot() const { return mInSpeed == 0.0f && mOutSpeed == 0.0f && mTurnAngle != 0.0f; }
};

struct tBossLocoDefBlock {
    tBossLocoDef mDefs[NUM_BOSS_LOCODEFS];
    int32_t mCount = 0;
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
