// The hangman noose rig: its ropes, the spin and twirl of the hook, the free flight, the anchors at
// the actors' bones and the event actions, over ropes that only keep their pins.
#include "source/common/ai/environmentmanager/hangmannooserig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "library/physicslib/common/particlechainobject.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// A rope that keeps its points where they are put; it counts its steps.
class cPinnedRope : public cParticleChainObject {
public:
    void Step(float) override { ++mSteps; }
    int32_t mSteps = 0;
};

// Each bone of an actor sits at the actor's index times 10 along x plus the bone id along y.
class cRigServices : public cHangmanNooseRigServices {
public:
    cParticleChainObject* CreateRope(float length, int32_t points) override {
        auto* rope = new cPinnedRope;
        // BuildChain is given segments, not points: 42 points are joined by 41 segments.
        rope->BuildChain(length, points - 1);
        // Lengths and point counts are noted in the order the rig asks for its ropes, which is
        // what the first test compares.
        mLengths.push_back(length);
        mPoints.push_back(points);
        return rope;
    }
    COORD3 GetBonePosition(const cGameActor& actor, int32_t bone) override {
        return COORD3(10.0f * static_cast<float>(actor.mIndex), static_cast<float>(bone), 0.0f);
    }
    std::vector<float> mLengths;
    std::vector<int32_t> mPoints;
};

COORD3 Point(const cParticleChainObject* rope, int32_t index) {
    COORD3 out(0.0f, 0.0f, 0.0f);
    // A negative index counts from the end: -1 on a rope of 42 points reads point 41.
    rope->GetParticlePosition(out, index < 0 ? rope->GetNumParticles() + index : index);
    return out;
}

void ExpectNear(const COORD3& a, const COORD3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class HangmanNooseRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services come before the rig, because its constructor already asks them for ropes.
        SetHangmanNooseRigServices(&mServices);
        mRig = std::make_unique<cHangmanNooseRig>();
        // The last argument becomes the actor's index, so the holder's bones lie at x = 10 and the
        // target's at x = 20.
        mHolder = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 1);
        mTarget = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 2);
    }
    void TearDown() override {
        mRig.reset();
        SetHangmanNooseRigServices(nullptr);
    }
    // Where the services put the bones used as anchors: L is bone 15 and R bone 22 of the holder,
    // T is bone 7 of the target.
    const COORD3 L{10.0f, 15.0f, 0.0f};
    const COORD3 R{10.0f, 22.0f, 0.0f};
    const COORD3 T{20.0f, 7.0f, 0.0f};

    gametest::cGameWorld mWorld;
    cRigServices mServices;
    std::unique_ptr<cHangmanNooseRig> mRig;
    std::unique_ptr<cPlayerActor> mHolder;
    std::unique_ptr<cPlayerActor> mTarget;
};

TEST_F(HangmanNooseRigTest, BuildsItsSixRopesAt30PointsAUnit) {
    // The second length is the circumference of a circle with radius 0.2, about 1.257.
    const float lengths[] = {1.4f, 2.0f * 3.14159265f * 0.2f, 0.6f, 4.0f, 4.0f, 0.6f};
    ASSERT_EQ(mServices.mLengths.size(), 6u);
    for (int32_t i = 0; i < 6; ++i) EXPECT_NEAR(mServices.mLengths[i], lengths[i], 1e-5f) << i;
    // Length times 30 gives 42 for 1.4, 18 for 0.6 and 120 for 4.0. The second rope does not
    // follow this: it has 25 points on its 1.257.
    EXPECT_EQ(mServices.mPoints, (std::vector<int32_t>{42, 25, 18, 120, 120, 18}));
    EXPECT_EQ(mRig->mHandsRope->GetNumParticles(), 42);
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_IDLE);
}

TEST_F(HangmanNooseRigTest, TheSpinTakesTwoPiOffOnceItPassesAFullTurn) {
    // The step of 0.01 adds 0.16057, which makes 6.36057. That is past 6.28319, so about 0.0774
    // remains.
    mRig->mSpinAngle = 6.2f;
    mRig->Step(0.01f);
    EXPECT_NEAR(mRig->mSpinAngle, 6.2f + 0.16057f - 2.0f * 3.14159265f, 1e-4f);
    for (int32_t i = 0; i < cHangmanNooseRig::NUM_ROPES; ++i)
        EXPECT_EQ(static_cast<cPinnedRope*>(mRig->GetRope(i))->mSteps, 1) << i;
}

TEST_F(HangmanNooseRigTest, AttachedTheHookCirclesTheTwirlRopesEndAndNeverFalls) {
    mRig->Attach(mHolder.get(), mTarget.get());
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_TWIRLING);
    // Point 21 of 42 is 21 segments of 41 along the way, slightly past the middle between the
    // hands.
    ExpectNear(Point(mRig->mHandsRope, 21), L + (R - L) * (21.0f / 41.0f));
    // Attach already places the hook at angle zero: 0.3 above the right hand and 0.72 out along z.
    ExpectNear(mRig->mHookPosition, R + COORD3(0.0f, 0.3f, 0.72f));
    for (int32_t frame = 0; frame < 5; ++frame) mRig->Step(0.05f);
    const float angle = mRig->mSpinAngle;
    // The angle is read back from the rig, so the check does not depend on the spin rate. The
    // height stays at 0.3 through all five steps.
    ExpectNear(mRig->mHookPosition, R + COORD3(0.72f * std::sin(angle), 0.3f, 0.72f * std::cos(angle)));
    ExpectNear(Point(mRig->mTwirlRope, -1), mRig->mHookPosition);
    // Both ends of the loop rope sit on the hook, which closes it into a ring.
    ExpectNear(Point(mRig->mLoopRope, 0), mRig->mHookPosition);
    ExpectNear(Point(mRig->mLoopRope, -1), mRig->mHookPosition);
    ExpectNear(Point(mRig->mThrowRope, -1), mRig->mHookPosition);
    // The anchors at the bones 15 (left hand), 22 (right hand) and 7 (the target).
    ExpectNear(Point(mRig->mThrowRope, 0), L);
    // The right hand holds the bound rope at point 3 and not at its end, so three points hang free
    // beyond it.
    ExpectNear(Point(mRig->mBoundRope, 3), R);
    ExpectNear(Point(mRig->mBoundRope, -1), T);
    ExpectNear(Point(mRig->mLeashRope, -1), T);
}

TEST_F(HangmanNooseRigTest, ALaunchedHookFliesUnderGravityAndDamping) {
    mRig->mHookPosition = COORD3(1.0f, 2.0f, 3.0f);
    // The direction has length 2 but the hook flies at 10: only the direction counts, and the
    // speed comes from the second argument.
    mRig->Launch(COORD3(2.0f, 0.0f, 0.0f), 10.0f);
    mRig->Step(0.1f);
    // In 0.1 seconds gravity brings the fall to -3.2, and the hook moves by 1.0 and -0.32. Damping
    // by 0.95 comes after the move, which leaves 9.5 and -3.04 as the velocity.
    ExpectNear(mRig->mHookPosition, COORD3(2.0f, 1.68f, 3.0f));
    ExpectNear(mRig->mHookVelocity, COORD3(9.5f, -3.04f, 0.0f));
    mRig->Launch(COORD3(0.0f, 0.0f, 0.0f), 2.0f);
    ExpectNear(mRig->mHookVelocity, COORD3(0.0f, 0.0f, 2.0f));  // no direction flies ahead
}

TEST_F(HangmanNooseRigTest, BeingDisabledBlocksOnlyTheAnchoring) {
    mRig->Attach(mHolder.get(), mTarget.get());
    mRig->mDisabled = 1;
    mRig->AnchorLeashRope(true);
    // The refused anchoring leaves the mode as it was.
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_TWIRLING);
    mRig->Step(0.01f);
    ExpectNear(Point(mRig->mThrowRope, 0), L);  // the step still pins the hands

    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_ENABLE, nullptr, nullptr, COORD3(), 0.0f));
    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_ANCHOR_LEASH, nullptr, nullptr, COORD3(), 0.0f));
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_LEASHED);
    // Changing the index moves the target's bones to x = 30, so the rope's end must follow on the
    // next step and not keep the old place.
    mTarget->mIndex = 3;
    mRig->Step(0.01f);
    ExpectNear(Point(mRig->mLeashRope, -1), COORD3(30.0f, 7.0f, 0.0f));  // the anchoring pins it in mode 4
    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_ANCHOR_BOUND, nullptr, nullptr, COORD3(), 0.0f));
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_BOUND);
}

TEST_F(HangmanNooseRigTest, EventActionsMapToTheOperationsAndRefuseWhatIsNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One component that is not a number is enough for a refusal, and so is an infinite speed with
    // a good direction. Either would spread into the hook's position for good.
    EXPECT_FALSE(mRig->ApplyAction(cHangmanNooseRig::ACTION_LAUNCH, nullptr, nullptr, COORD3(nan, 0, 0), 5.0f));
    EXPECT_FALSE(mRig->ApplyAction(cHangmanNooseRig::ACTION_LAUNCH, nullptr, nullptr, COORD3(1, 0, 0), inf));
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_IDLE);
    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_LAUNCH, nullptr, nullptr, COORD3(1, 0, 0), 5.0f));
    EXPECT_EQ(mRig->mMode, cHangmanNooseRig::MODE_LAUNCHED);

    // Attaching needs both actors; with the target missing nothing is attached.
    EXPECT_FALSE(mRig->ApplyAction(cHangmanNooseRig::ACTION_ATTACH, mHolder.get(), nullptr, COORD3(), 0.0f));
    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_ATTACH, mHolder.get(), mTarget.get(), COORD3(), 0.0f));
    EXPECT_EQ(mRig->mHolder, mHolder.get());
    EXPECT_TRUE(mRig->ApplyAction(cHangmanNooseRig::ACTION_DISABLE, nullptr, nullptr, COORD3(), 0.0f));
    EXPECT_EQ(mRig->mDisabled, 1);
    // Disabling also drops both actors, so the rig keeps no pointer to an actor that may go away.
    EXPECT_EQ(mRig->mHolder, nullptr);
    EXPECT_EQ(mRig->mTarget, nullptr);
    // The action number arrives with an event, so values outside the known ones are refused on
    // both sides.
    EXPECT_FALSE(mRig->ApplyAction(7, nullptr, nullptr, COORD3(), 0.0f));
    EXPECT_FALSE(mRig->ApplyAction(-1, nullptr, nullptr, COORD3(), 0.0f));
    for (int32_t i = 0; i < 3; ++i) mRig->Step(0.02f);
    EXPECT_TRUE(std::isfinite(mRig->mHookPosition.y)) << "the ropes and the hook keep simulating alone";
}

// The "HangmanNooseAction" event as received, through its handler.
void DeliverNooseAction(gametest::cGameWorld& world, cHangmanNooseActionBroadcastEvent& event) {
    tBroadcastMessage envelope;
    // The handler gets its type from the upper bits of the envelope's flags, so the type is
    // shifted into place here.
    envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
    world.Broadcasts().GetHandler(event.mBroadcastType)(&world.Scene(), envelope, &event);
}

TEST_F(HangmanNooseRigTest, TheRunningHangmanBattlesRigTakesTheNooseEventsAndSteps) {
    cBattleManager& battles = *mWorld.Scene().GetAIManager()->GetBattleManager();
    cBattleHangman battle(&mWorld.Scene());
    battle.RegisterBosses();
    cHangmanNooseRig* rig = battle.GetNooseRig();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->mDisabled, 1) << "made switched off";
    battle.RegisterBosses();
    EXPECT_EQ(battle.GetNooseRig(), rig) << "made once";
    // The event handler finds the battle through this table. The battle is a local, so the entry
    // is set back to null at the end of the test.
    battles.mBattles[cBattleManager::BATTLE_HANGMAN] = &battle;

    cHangmanNooseActionBroadcastEvent enable;
    enable.Set(cHangmanNooseRig::ACTION_ENABLE);
    DeliverNooseAction(mWorld, enable);
    EXPECT_EQ(rig->mDisabled, 1) << "the battle is not running";

    // The state is set by hand; it is what lets the same enable event through this time.
    battle.mState = cBattleInterface::STATE_RUNNING;
    DeliverNooseAction(mWorld, enable);
    EXPECT_EQ(rig->mDisabled, 0);
    cHangmanNooseActionBroadcastEvent launch;
    launch.SetLaunch(COORD3(std::numeric_limits<float>::quiet_NaN(), 0, 0), 5.0f);
    DeliverNooseAction(mWorld, launch);
    EXPECT_EQ(rig->mMode, cHangmanNooseRig::MODE_IDLE) << "a launch that is not finite is refused";
    launch.SetLaunch(COORD3(1, 0, 0), 5.0f);
    DeliverNooseAction(mWorld, launch);
    EXPECT_EQ(rig->mMode, cHangmanNooseRig::MODE_LAUNCHED);

    battle.mReady = true;  // as with its boss there
    battles.Update(0.1f);
    EXPECT_EQ(static_cast<cPinnedRope*>(rig->mThrowRope)->mSteps, 1) << "the running battle steps its rig";
    battles.EndBattleByIndex(cBattleManager::BATTLE_HANGMAN);
    EXPECT_EQ(battle.GetNooseRig(), nullptr) << "the rig goes with the battle";
    // With the rig gone the event has nothing to act on, and the handler must get through it
    // without touching the old one.
    DeliverNooseAction(mWorld, enable);
    battles.mBattles[cBattleManager::BATTLE_HANGMAN] = nullptr;
}

}  // namespace
