// The survivor logic's put-down checks against a scripted wall: a wall at a distance along +z (or -z)
// stops every ray that reaches past it; the carrier stands at the origin facing +z.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Replaces only the ray test, so the inherited put-down checks run unchanged and their answers
// depend on two plane walls instead of level geometry.
class cWalledSurvivorLogic : public cNPCAISurvivorLogic {
public:
    using cNPCAISurvivorLogic::cNPCAISurvivorLogic;
    float mWallAhead = 100.0f;   // along +z
    // Kept as a positive distance, so 1.0 means a wall at z = -1. The default of 100 leaves a
    // direction open.
    float mWallBehind = 100.0f;  // along -z
    int32_t mRays = 0;

protected:
    // Only the ray's end is compared, and x is ignored. With a wall 1.0 behind, a ray ending at z
    // = -1.2 is blocked because -1.2 < -1.0; one ending exactly on a wall passes.
    bool IsPutDownRayBlocked(const COORD3& from, const COORD3& to) override {
        ++mRays;
        EXPECT_NEAR(from.y, PUT_DOWN_RAISE, 1e-5f) << "from the hips";
        return to.z > mWallAhead || to.z < -mWallBehind;
    }
};

// The world must stay declared before the logic, which takes its scene during construction. The
// carrier's position and heading are fixed here because the walls are measured along world z.
class SurvivorPutDown : public ::testing::Test {
protected:
    SurvivorPutDown() : mLogic(&mWorld.Scene(), 24) {
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        mCharacter = std::make_unique<gametest::cNamed<cSurvivorItem>>("carried");
        mCharacter->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        tSpawnNPCRequest request;
        request.mCharacter = mCharacter.get();
        request.mRequestedSlot = 0;
        mCarried = mWorld.Scene().GetActorManager()->SpawnNPC(request);
    }

    gametest::cGameWorld mWorld;
    cWalledSurvivorLogic mLogic;
    std::unique_ptr<cSurvivorItem> mCharacter;
    cPlayerActor* mPlayer = nullptr;
    cNPCActor* mCarried = nullptr;
};

}  // namespace

// The 1.15 and 1.3 cases bracket the check's reach: some ray ends beyond 1.15 and none beyond 1.3.
TEST_F(SurvivorPutDown, AWallAMetreAheadBlocksPuttingDownInFrontAndOneAtOnePointThreeDoesNot) {
    ASSERT_NE(mCarried, nullptr);
    struct tCase {
        const char* mName;
        float mWall;
        int32_t mMode;
        bool mRoom;
    } cases[] = {
        {"a wall 1.0 ahead", 1.0f, 0, false},
        {"a wall 1.3 ahead", 1.3f, 0, true},
        {"a wall 1.15 ahead: the straight ray reaches it", 1.15f, 0, false},
        {"turned a quarter away from the wall", 1.0f, cNPCAISurvivorLogic::PUT_DOWN_MODE_SIDE, true},
        {"reversed away from the wall", 1.0f, cNPCAISurvivorLogic::PUT_DOWN_MODE_BACK, true},
        {"another mode keeps the direction", 1.0f, 2, false},
    };
    for (const tCase& c : cases) {
        mLogic.mWallAhead = c.mWall;
        // The mode is set on the item the carried actor was spawned from, so one spawn serves
        // every case.
        mCharacter->mPutDownMode = c.mMode;
        EXPECT_EQ(mLogic.CanPutDownInFront(mCarried, mPlayer), c.mRoom) << c.mName;
    }
    EXPECT_FALSE(mLogic.CanPutDownInFront(mCarried, nullptr));
}

TEST_F(SurvivorPutDown, ABlockedFrontWithAFreeBackPutsTheObjectDownBehind) {
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    ASSERT_NE(crate, nullptr);
    struct tCase {
        const char* mName;
        float mAhead, mBehind;
        bool mBehindFlag;
    } cases[] = {
        {"both free", 100.0f, 100.0f, false},
        {"front blocked, back free", 1.0f, 100.0f, true},
        {"both blocked", 1.0f, 1.0f, false},
        {"front free, back blocked", 100.0f, 1.0f, false},
    };
    // The player is shared between cases, so the order matters: the second case leaves the behind
    // flag true, and the third passes only if the flag is written back to false.
    for (const tCase& c : cases) {
        mLogic.mWallAhead = c.mAhead;
        mLogic.mWallBehind = c.mBehind;
        tActorCommand command;
        mLogic.WritePutDown(mPlayer, &command, crate, true);
        EXPECT_EQ(command.mType, GOAL_PUTDOWN) << c.mName;
        EXPECT_EQ(command.mPutDown.mTarget, crate) << c.mName;
        EXPECT_TRUE(command.mPutDown.mByte) << c.mName;
        // The direction stays forward even when the object goes behind; only the flag on the
        // carrier tells the two apart.
        EXPECT_NEAR(command.mPutDown.mDirection.z, 1.0f, 1e-5f) << c.mName;
        EXPECT_EQ(mPlayer->GetStatusInfo().mPutDownBehind, c.mBehindFlag) << c.mName;
    }
    // Holding a zombie: no ray is cast and the command goes out along the forward vector.
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    mPlayer->GetStatusInfo().mGrapple.SetGrappledZombie(&zombie);
    ASSERT_EQ(mPlayer->GetStatusInfo().mGrapple.GetHeldZombie(), &zombie);
    // These are the walls that set the behind flag in the second case, so a false flag below shows
    // that holding a zombie bypasses the choice.
    mLogic.mWallAhead = 1.0f;
    mLogic.mWallBehind = 100.0f;
    // The cases above have already counted rays.
    mLogic.mRays = 0;
    tActorCommand held;
    mLogic.WritePutDown(mPlayer, &held, crate, false);
    EXPECT_EQ(mLogic.mRays, 0);
    EXPECT_EQ(held.mType, GOAL_PUTDOWN);
    EXPECT_FALSE(mPlayer->GetStatusInfo().mPutDownBehind);
    EXPECT_EQ(mPlayer->GetStatusInfo().mGrapple.GetHeldZombie(), &zombie) << "only a zombie held by the actor goes";
    // The zombie is local to this test while the player belongs to the fixture and outlives it, so
    // the pointer is cleared before it can dangle.
    mPlayer->GetStatusInfo().mGrapple.SetGrappledZombie(nullptr);
}
