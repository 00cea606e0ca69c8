// The thrower zombies on the boss train: each prepares a prop, holds it up and throws it at the
// target while the target stands in its throw wedge below it, or at once when the target is close.
// The train chase battle runs one of these for its throwers, once a frame per thrower zombie, with
// that thrower's record from the gunner's train block. Only the driving machine throws.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"

class cBattleTrainB;
class cDynamicProp;
class cGameActor;
class cScene;
class cZombieInfo;

class cNPCAITrainThrowerLogic {
public:
    using tThrowInfo = cNPCAITrainStateData::tThrowInfo;
    static constexpr const char* SOURCE_FILE = "npc/assignments/npcaitrainthrowerlogic";
    static constexpr const char* GARBAGE_BAG = "TrainThrowGarbageBag";
    static constexpr const char* PALETTE = "TrainThrowPalette";
    static constexpr const char* TANK = "TrainThrowTank";
    static constexpr uint32_t THROW_ANIMS[2] = {0x2F27623Bu, 0xD733C3C4u};
    static constexpr uint32_t EVENT_RELEASE = 0x070EB10Bu;
    static constexpr uint32_t EVENT_HOLD = 0x9D97E1FEu;
    static constexpr int32_t HAND_BONE = 29;
    static constexpr int32_t ATTACH_MODE = 10;
    static constexpr float ORIGIN_DROP = 1.5f;
    static constexpr float REACH_DROP = 0.7f;
    static constexpr float SPAWN_RAISE = 2.0f;
    static constexpr float LOB_MIN_DISTANCE = 5.0f;
    static constexpr float LOB_EXTRA_ANGLE = 0.17453294f;
    static constexpr float NEAR_SPREAD_DISTANCE = 15.0f;
    static constexpr float NEAR_SPREAD = 0.2617994f;
    static constexpr float FAR_SPREAD = 0.5235988f;
    static constexpr float LOB_SPEED_SCALE = 0.5f;
    static constexpr float TRAIN_MOTION = 20.0f;

    void SetContext(cScene* scene, cBattleTrainB* battle, cGameActor* target) {
        mScene = scene;
        mBattle = battle;
        mTarget = target;
    }
    void Update(cZombieInfo* zombie, tThrowInfo& info, float dt);

    // ---- The rules, each on its own ----
    // The wedge's three corners from the zombie's place and heading, by its side.
    static void ThrowWedge(int32_t side, const COORD3& at, float heading, COORD3 corners[3]);
    // Inside the wedge and at least 0.7 lower than the zombie.
    static bool IsInReach(int32_t side, const COORD3& at, float heading, const COORD3& target);
    // The largest turn a thrower of the side makes towards the target.
    static float MaxTurn(int32_t side);
    // The prop for a draw r in 0 to the total weight: tank, palette, then garbage bag.
    static const char* ChooseThrowPropName(float r);
    // The release velocity before the train's motion: a lob 10 degrees over the line to the target with
    // the yaw turned by the fraction (-0.5 to 0.5) of the spread and half the speed at 5 or more
    // horizontally, else (or without a lob) the offset by "drop_linear_speed" and 1 up.
    static COORD3 ThrowVelocity(const COORD3& from, const COORD3& zombie, const COORD3& target, float spreadFraction);

    cDynamicProp* GetThrowProp(const tThrowInfo& info) const;
    void ChooseThrowProp(tThrowInfo& info) const;
    void PrepareThrowProp(cZombieInfo* zombie, tThrowInfo& info);
    void HoldThrowProp(cZombieInfo* zombie, tThrowInfo& info);
    void ReleaseThrowProp(cZombieInfo* zombie, tThrowInfo& info);

    cScene* mScene = nullptr;
    cBattleTrainB* mBattle = nullptr;
    cGameActor* mTarget = nullptr;
};
