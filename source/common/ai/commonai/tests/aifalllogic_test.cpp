// The shared fall check over the fixture's NPC: which states and heights start a fall and with which
// flag, what a fall drops, the obstacle test's gates, and the recovery once a fall ends on the safety
// floor (the floor contact, the casts, the telemetry and the placement at "Start" scripted).
#include "source/common/ai/commonai/assignments/aifalllogic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/commonai/tests/ailogicfixture.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/telemetrymanager.h"

namespace {

using logictest::LogicFixture;
using logictest::PutInState;
using logictest::Sent;

std::vector<std::string>& Posted() {
    static std::vector<std::string> posted;
    return posted;
}

void RecordPost(const char* page, int32_t count, const cStringName*, const cStringName* values) {
    std::string line = page;
    for (int32_t i = 0; i < count - 3; ++i) line += std::string(" ") + values[i].GetText();
    Posted().push_back(line);
}

class cScriptedFall : public cAIFallLogic {
public:
    cScriptedFall(cScene* scene) : cAIFallLogic(scene, 22), mTelemetry(tTelemetrySources{}, RecordPost) {
        mContext.mSend = logictest::RecordSend;
    }
    bool mOnFloor = false;
    bool mBlocked = false;
    int32_t mCasts = 0;
    int32_t mPlacedAtStart = 0;
    cTelemetryManager mTelemetry;

protected:
    bool CastAhead(const COORD3 (&)[4], const COORD3&) override {
        ++mCasts;
        return mBlocked;
    }
    bool TouchesSafetyFloor(cGameActor&) override { return mOnFloor; }
    void PlaceAtStart(cGameActor&) override { ++mPlacedAtStart; }
    cTelemetryManager* Telemetry(cGameActor&) override { return &mTelemetry; }
};

class FallCheck : public LogicFixture {
protected:
    void SetUp() override {
        LogicFixture::SetUp();
        Posted().clear();
        mLogic = std::make_unique<cScriptedFall>(&mWorld->Scene());
        mNPC->SetPosition(COORD3(1.0f, 4.0f, 2.0f));
        Status().SetHealth(100.0f);
    }
    cHumanStatusInfo& Status() { return mNPC->GetStatusInfo(); }
    bool Check() {
        mCommand = tActorCommand{};
        return mLogic->CheckFall(mNPC, &mCommand);
    }

    std::unique_ptr<cScriptedFall> mLogic;
    tActorCommand mCommand;
};

// States: 62 on foot, 157 and 770 carried falls (the alternative carrying set), 316 the first jump,
// 318 a jump of the carrying set, 687 and 690 never fall, 21 of set 21.
TEST_F(FallCheck, FallsOnlyWhereTheRulesSayAndFlagsTheFallByItsSet) {
    struct tCase {
        const char* mName;
        int32_t mState;
        int32_t mMode;
        float mAirborne;
        float mCarry;
        float mHealth;
        bool mRemote;
        bool mFalls;
        bool mFlag;
    };
    const tCase cases[] = {
        {"on foot and on the ground", 62, 0, 0.0f, 0.0f, 100.0f, false, false, false},
        {"on foot, high above the ground", 62, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"exactly at the airborne limit", 62, 0, 0.68f, 0.0f, 100.0f, false, false, false},
        {"high but moving freely", 62, 2, 1.0f, 0.0f, 100.0f, false, false, false},
        {"the first jump falls whatever the height", 316, 2, 0.0f, 0.0f, 100.0f, false, true, false},
        {"a jump of the carrying set in 318", 318, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"a carried fall that is not free", 157, 0, 0.0f, 0.0f, 100.0f, false, true, false},
        {"a carried fall in 770", 770, 0, 0.0f, 0.0f, 100.0f, false, true, true},
        {"a carried fall moving freely", 157, 2, 1.0f, 0.0f, 100.0f, false, false, false},
        {"a carried fall tied down by its carry value", 157, 2, 0.0f, -1.0f, 100.0f, false, true, false},
        {"a state that never falls", 687, 0, 1.0f, 0.0f, 100.0f, false, false, false},
        {"690 never falls", 690, 0, 1.0f, 0.0f, 100.0f, false, false, false},
        {"dead in set 21", 21, 0, 1.0f, 0.0f, 0.0f, false, false, false},
        {"alive in set 21", 21, 0, 1.0f, 0.0f, 100.0f, false, true, true},
        {"driven from another machine", 62, 0, 1.0f, 0.0f, 100.0f, true, false, false},
    };
    for (const tCase& c : cases) {
        PutInState(*mNPC, c.mState);
        Status().mMovementMode = c.mMode;
        Status().mControl.mGroundHeight = c.mAirborne;
        Status().mCarryValue = c.mCarry;
        Status().SetHealth(c.mHealth);
        // An NPC owned by another user player than its own local one is driven from elsewhere.
        mNPC->mLocalPlayerAtSpawn = c.mRemote ? 1 : 0;
        Status().mFallCheck = {};
        EXPECT_EQ(Check(), c.mFalls) << c.mName;
        EXPECT_EQ(Status().mFallCheck.mFalling, c.mFalls) << c.mName;
        EXPECT_EQ(mCommand.mType == GOAL_FALL, c.mFalls) << c.mName;
        EXPECT_EQ(mCommand.mFall.mUpright, c.mFlag) << c.mName;
    }
    mNPC->mLocalPlayerAtSpawn = 0;
}

TEST_F(FallCheck, AFallRecordsItsStartAndAimsAlongTheActor) {
    PutInState(*mNPC, 62);
    Status().mControl.mGroundHeight = 2.0f;
    logictest::gNow = 7.5f;
    Status().mAnimRequest.mState = 300;
    ASSERT_TRUE(Check());
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartHeight, 4.0f);
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartTime, 7.5f);
    EXPECT_EQ(Status().mAnimRequest.mState, tActorCommand::NO_ANIM_STATE);
    const COORD3 forward = mNPC->GetObjectForwardVector();
    EXPECT_FLOAT_EQ(mCommand.mFall.mDirection.x, forward.x);
    EXPECT_FLOAT_EQ(mCommand.mFall.mDirection.z, forward.z);
    // A carried fall keeps the start it had.
    PutInState(*mNPC, 157);
    logictest::gNow = 9.0f;
    ASSERT_TRUE(Check());
    EXPECT_FLOAT_EQ(Status().mFallCheck.mStartTime, 7.5f);
}

TEST_F(FallCheck, SuppressedOrForbiddenFallsWriteNothing) {
    PutInState(*mNPC, 316);
    Status().mFallCheck.mSuppressed = true;
    EXPECT_FALSE(Check());
    EXPECT_NE(mCommand.mType, GOAL_FALL);
    Status().mFallCheck.mSuppressed = false;
    // The NPC's step asks the check only while falls are allowed.
    Status().mFallCheck.mNoFall = true;
    mCommand = tActorCommand{};
    EXPECT_FALSE(mLogic->ExecuteFall(mNPC, &mCommand));
    EXPECT_FALSE(mLogic->FallStep(mNPC, &mCommand)) << "the player logics' step is the same";
    Status().mFallCheck.mNoFall = false;
    EXPECT_TRUE(mLogic->ExecuteFall(mNPC, &mCommand));
    EXPECT_EQ(mCommand.mType, GOAL_FALL);
}

TEST_F(FallCheck, AFallLetsGoOfAGrappledZombie) {
    testsupport::cLoneZombie zombie(&mWorld->Scene());
    Status().mGrapple.SetGrappledZombie(&zombie);
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mType, cZombieActorInteractBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mFile, cAIFallLogic::SOURCE_FILE);
    EXPECT_EQ(Sent()[0].mLine, 174);
    Status().mGrapple.SetGrappledZombie(nullptr);
}

TEST_F(FallCheck, TheObstacleTestNeedsState386AndTheSecondFlagClear) {
    PutInState(*mNPC, 157);
    mLogic->mBlocked = true;
    EXPECT_FALSE(mLogic->IsBlockedAhead(*mNPC));
    PutInState(*mNPC, 386);
    Status().mFallCheck.mSecondFlag = true;
    EXPECT_FALSE(mLogic->IsBlockedAhead(*mNPC));
    EXPECT_EQ(mLogic->mCasts, 0);
}

TEST_F(FallCheck, ALandingOnTheSafetyFloorBringsAFollowerBackAndIsReported) {
    cNPCStatusInfo* npc = mNPC->GetNPCStatusInfo();
    ASSERT_NE(npc, nullptr);
    mSurvivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    npc->mAIPart.mFollowingParty = true;
    mPlayer->SetPosition(COORD3(10.0f, 0.0f, -3.0f));
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    // Still falling, and a fall that ends off the floor: no recovery.
    PutInState(*mNPC, 62);
    EXPECT_FALSE(Check());
    EXPECT_TRUE(Posted().empty());
    PutInState(*mNPC, 316);
    ASSERT_TRUE(Check());
    mLogic->mOnFloor = true;
    PutInState(*mNPC, 62);
    EXPECT_FALSE(Check());
    EXPECT_FLOAT_EQ(mNPC->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(mNPC->GetPosition().z, -3.0f);
    ASSERT_EQ(Posted().size(), 1u);
    EXPECT_EQ(Posted()[0], "gravemarch/safetyfloor.php  Missing Name 10.00 0.00 -3.00");
    EXPECT_EQ(mLogic->mPlacedAtStart, 0);
    // Once landed, no further recovery.
    EXPECT_FALSE(Check());
    EXPECT_EQ(Posted().size(), 1u);
}

}  // namespace
