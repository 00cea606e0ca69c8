// The frame's prop pass: which props wake by their distance from the view and their flags, the
// proximity notices around the local player, the priorities and the counters it reports.
#include "source/common/ai/environmentmanager/proppass.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// The record lies on the x axis, so its distance from a viewer at the origin is simply x. The
// other fields keep their defaults.
tDynamicPropTransform RecordAt(float x, uint32_t flag2 = 0, uint32_t flag3 = 0) {
    tDynamicPropTransform record;
    record.mPosition = COORD3(x, 0.0f, 0.0f);
    record.mFlag2 = flag2;
    record.mFlag3 = flag3;
    return record;
}

TEST(PropPassRules, ActivationFollowsTheFramesRadiusAndTheFlags) {
    const COORD3 camera(0.0f, 0.0f, 0.0f);
    // The first argument stands for the arena, the second for a cinematic.
    const float play = GetPropActivationRadius(false, false);
    const float cinematic = GetPropActivationRadius(false, true);
    const float arena = GetPropActivationRadius(true, true);
    EXPECT_EQ(play, 25.0f);
    EXPECT_EQ(cinematic, 100.0f);
    EXPECT_EQ(arena, 50.0f) << "the arena's radius wins over a cinematic's";
    // The rows at 24.9 and 25.0 show that the edge itself is outside. The fixed radius works both
    // ways: 40 is awake in play although 40 > 25, and 60 sleeps in a cinematic although 60 < 100.
    // Hidden only cancels the always-active flags, so a hidden prop at 10 is still awake.
    struct tCase {
        float mDistance;
        uint32_t mFlag2, mFlag3;
        float mRadius;
        bool mActive;
    } cases[] = {
        {30.0f, 0, 0, play, false},
        {30.0f, 0, 0, cinematic, true},
        {30.0f, 0, 0, arena, true},
        {24.9f, 0, 0, play, true},
        {25.0f, 0, 0, play, false},
        // The fixed radius of 50 holds in every mode.
        {40.0f, 0, tPropPass::FLAG3_FIXED_RADIUS, play, true},
        {60.0f, 0, tPropPass::FLAG3_FIXED_RADIUS, cinematic, false},
        // Always active, whatever the distance, unless hidden: then the distance decides.
        {500.0f, 0x10000, 0, play, true},
        {500.0f, 0x40000000, 0, play, true},
        {500.0f, 0, 0x400, play, true},
        {500.0f, 0x10000 | tPropPass::FLAG2_HIDDEN, 0, play, false},
        {10.0f, 0x10000 | tPropPass::FLAG2_HIDDEN, 0, play, true},
        {500.0f, tPropPass::FLAG2_HIDDEN, 0x40, cinematic, false},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(IsPropActiveThisFrame(RecordAt(c.mDistance, c.mFlag2, c.mFlag3), camera, c.mRadius), c.mActive)
            << c.mDistance << " flags " << std::hex << c.mFlag2 << " " << c.mFlag3 << " radius " << c.mRadius;
}

// The gap between 5 and 6 keeps a player standing near the edge from causing a notice every frame.
// At 5.5 nothing is sent whether the prop counts as inside or not, so the answer depends on the
// remembered flag as well as on the distance.
TEST(PropPassRules, ProximityEntersBelowFiveAndLeavesOnlyBeyondSix) {
    const COORD3 player(0.0f, 0.0f, 0.0f);
    struct tCase {
        float mDistance;
        bool mInside;
        ePropProximity mNotice;
    } cases[] = {
        {4.9f, false, ePropProximity::ENTER}, {4.9f, true, ePropProximity::NONE},
        {5.5f, false, ePropProximity::NONE},  {5.5f, true, ePropProximity::NONE},
        {6.1f, true, ePropProximity::LEAVE},  {6.1f, false, ePropProximity::NONE},
    };
    for (const tCase& c : cases) {
        const uint32_t flag3 = tPropPass::FLAG3_PROXIMITY | (c.mInside ? tPropPass::FLAG3_INSIDE_PROXIMITY : 0u);
        EXPECT_EQ(GetPropProximityNotice(RecordAt(c.mDistance, 0, flag3), player), c.mNotice)
            << c.mDistance << " inside " << c.mInside;
    }
}

TEST(PropPassRules, ActorHeldAndFixedPropsTakeTheTopPriorityTheRestTheirStreamingScore) {
    tPropPassFrame frame;
    frame.mTuning[0] = 70.0f;
    frame.mTuning[1] = 1.0f;
    frame.mTuning[2] = 1.0f;
    // Both lie at 900, where a plain record scores below 0 at the end of this test, so the 10000
    // can only come from the flags.
    tDynamicPropTransform held = RecordAt(900.0f, tPropPass::FLAG2_PARENT_IS_ACTOR);
    tDynamicPropTransform fixed = RecordAt(900.0f);
    fixed.mFlag = tPropPass::FLAG_FIXED_PRIORITY;
    EXPECT_EQ(ComputePropPassPriority(held, frame), 10000);
    EXPECT_EQ(ComputePropPassPriority(fixed, frame), 10000);
    // Halfway to its streaming distance, half the score; beyond it, below 0.
    tDynamicPropTransform halfway = RecordAt(20.0f);
    // With 20 of 40 used up, half of the top score is left: 10000 * (1 - 20 / 40) = 5000.
    halfway.mStreamingRadius = 40.0f;
    EXPECT_EQ(ComputePropPassPriority(halfway, frame), 5000);
    EXPECT_LT(ComputePropPassPriority(RecordAt(900.0f), frame), 0) << "the default distance is 100";
}

// A game object that notes what the pass did to it.
class cPassObject : public testsupport::cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    void Update(float) override { ++mUpdates; }
    // Every call is kept, not just the last state, so a second wake-up of a prop already awake
    // would show as an extra entry.
    void SetActive(bool active) override { mActivations.push_back(active); }
    void OnProximityEnter(cGameActor* actor, int32_t) override {
        ++mEnters;
        mEnteredBy = actor;
        // The object itself keeps the inside flag that GetPropProximityNotice reads on the next
        // pass. Without it the enter notice would come again each frame, and the leave notice
        // would never come.
        GetOwner()->GetDynamicTransform()->mFlag3 |= tPropPass::FLAG3_INSIDE_PROXIMITY;
    }
    void OnProximityLeave() override {
        ++mLeaves;
        GetOwner()->GetDynamicTransform()->mFlag3 &= ~tPropPass::FLAG3_INSIDE_PROXIMITY;
    }
    int32_t mUpdates = 0, mEnters = 0, mLeaves = 0;
    cGameActor* mEnteredBy = nullptr;
    std::vector<bool> mActivations;
};

// Replaces the pass's view of the game. Tests edit mFrame between passes to move the player or
// change the mode, then read back what the pass reported.
class cFixedFrame : public cPropPassServices {
public:
    void GetFrame(cEnvironmentManager&, tPropPassFrame& frame) override { frame = mFrame; }
    void RecordCounters(float milliseconds, int32_t active) override {
        mMilliseconds = milliseconds;
        mCounted.push_back(active);
    }
    void DrawCount(int32_t active) override { mDrawn.push_back(active); }
    tPropPassFrame mFrame;
    // Starts below zero, so a value of 0 or more proves that the pass reported a time.
    float mMilliseconds = -1.0f;
    std::vector<int32_t> mCounted, mDrawn;
};

class PropPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services are in place before the manager exists, so no pass can run without them.
        SetPropPassServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        // The player is only an address to compare with mEnteredBy. No actor lives there, so
        // nothing in these tests may read through it.
        mServices.mFrame.mLocalPlayer = reinterpret_cast<cGameActor*>(&mPlayerStandIn);
    }
    void TearDown() override {
        // The order matters. Props let go of their extensions while both still exist, then the
        // manager goes, and the services are unhooked last, before the fixture that holds them is
        // destroyed. The setting is global and would otherwise carry over into the next test.
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mManager.reset();
        SetPropPassServices(nullptr);
        gConfig.load_all_weapon_anims = false;
    }
    // Makes a prop at x with a recording object attached. The returned reference stays valid when
    // more are made: the vector may move its pointers, but the objects stay where they are on the
    // heap.
    cPassObject& Make(float x, uint32_t flag3 = 0) {
        cDynamicProp* prop = testsupport::MakeNamedProp(*mManager, "Plank", COORD3(x, 0.0f, 0.0f));
        prop->GetDynamicTransform()->mFlag3 |= flag3;
        mObjects.push_back(std::make_unique<cPassObject>(prop));
        prop->SetExtension(mObjects.back().get());
        mProps.push_back(prop);
        return *mObjects.back();
    }
    bool IsActive(const cPassObject& object) const {
        return (object.GetOwner()->mTransform->mFlag2 & tPropPass::FLAG2_ACTIVE) != 0;
    }

    cGameWorld mWorld;
    cFixedFrame mServices;
    int mPlayerStandIn = 0;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cPassObject>> mObjects;
    std::vector<cDynamicProp*> mProps;
};

TEST_F(PropPassTest, NearPropsWakeAndUpdateFarOnesSleepAndTheCountGoesToTheCharts) {
    // In play the radius is 25, so 10 is inside and 30 outside. The frame's view position is left
    // at its default.
    cPassObject& near = Make(10.0f);
    cPassObject& far = Make(30.0f);
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_TRUE(IsActive(near));
    EXPECT_FALSE(IsActive(far));
    EXPECT_EQ(near.mActivations, std::vector<bool>{true});
    EXPECT_TRUE(far.mActivations.empty()) << "a prop that was never active is not put to sleep";
    EXPECT_EQ(near.mUpdates, 1);
    EXPECT_EQ(far.mUpdates, 0);
    EXPECT_EQ(mManager->GetNumUpdatingProps(), 1);
    EXPECT_EQ(mServices.mCounted, std::vector<int32_t>{1});
    EXPECT_GE(mServices.mMilliseconds, 0.0f);
    EXPECT_TRUE(mServices.mDrawn.empty());
    // A cinematic reaches the far prop; the near one stays awake without being told again.
    mServices.mFrame.mCinematic = true;
    // The count is drawn only while this is set, but it is recorded for the charts in both cases.
    mServices.mFrame.mShowCount = true;
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_TRUE(IsActive(far));
    EXPECT_EQ(near.mActivations.size(), 1u);
    EXPECT_EQ(mServices.mCounted.back(), 2);
    EXPECT_EQ(mServices.mDrawn, std::vector<int32_t>{2});
    // Back in play the far prop sleeps again.
    mServices.mFrame.mCinematic = false;
    mManager->UpdateDynamicProps(0.1f);
    // One wake-up in the cinematic and one sleep after it. The single update belongs to the
    // cinematic pass, so a prop put to sleep is not updated in that same pass.
    EXPECT_EQ(far.mActivations, (std::vector<bool>{true, false}));
    EXPECT_EQ(far.mUpdates, 1);
    EXPECT_EQ(mManager->GetNumUpdatingProps(), 1);
}

TEST_F(PropPassTest, ProximityNoticesGoToTheLocalPlayerOutsideTheArena) {
    cPassObject& wants = Make(3.0f, tPropPass::FLAG3_PROXIMITY);
    // All three stand at 3, well within 5. This one lacks the proximity flag, and the next has it
    // but is held by an actor; either is enough to silence the notice.
    cPassObject& deaf = Make(3.0f);
    cPassObject& held = Make(3.0f, tPropPass::FLAG3_PROXIMITY);
    held.GetOwner()->mTransform->mFlag2 |= tPropPass::FLAG2_PARENT_IS_ACTOR;
    mManager->UpdateDynamicProps(0.1f);
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_EQ(wants.mEnters, 1) << "once inside, no second notice";
    EXPECT_EQ(wants.mEnteredBy, mServices.mFrame.mLocalPlayer);
    EXPECT_EQ(deaf.mEnters + held.mEnters, 0);
    // The player walks off: the notice waits past 6 m.
    mServices.mFrame.mLocalPosition = COORD3(-2.5f, 0.0f, 0.0f);
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_EQ(wants.mLeaves, 0);
    mServices.mFrame.mLocalPosition = COORD3(-3.5f, 0.0f, 0.0f);
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_EQ(wants.mLeaves, 1);
    // None in the arena, none while every weapon's animations are loaded anyway.
    mServices.mFrame.mLocalPosition = COORD3(0.0f, 0.0f, 0.0f);
    mServices.mFrame.mArena = true;
    mManager->UpdateDynamicProps(0.1f);
    mServices.mFrame.mArena = false;
    gConfig.load_all_weapon_anims = true;
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_EQ(wants.mEnters, 1);
}

TEST_F(PropPassTest, EveryPropGetsItsPriorityAndAPropBeingDestroyedIsNotUpdated) {
    cPassObject& held = Make(0.0f);
    cPassObject& dying = Make(1.0f);
    held.GetOwner()->mTransform->mFlag2 |= tPropPass::FLAG2_PARENT_IS_ACTOR;
    // At 1 the prop is well within the radius, so only the pending destruction can keep it from
    // being updated. It is left out of the updating count as well.
    dying.GetOwner()->mTransform->mFlag2 |= cDynamicProp::FLAG2_PENDING_DESTROY;
    mManager->UpdateDynamicProps(0.1f);
    EXPECT_EQ(held.GetOwner()->mTransform->mStreamPriority, 10000);
    EXPECT_EQ(dying.mUpdates, 0);
    EXPECT_EQ(mManager->GetNumUpdatingProps(), 1);
}

}  // namespace

namespace {

// Each mark takes its time from the scene's clock, which is set before the prop is highlighted.
// Creation order and age differ on purpose, so the oldest cannot be found by taking the first or
// the last.
TEST_F(PropPassTest, MarkedPropsAreCountedAndTheOldestIsRememberedUnlessItKeepsTheFixedPriority) {
    struct tMark {
        float mWhen;
        uint32_t mFlag, mFlag3;
    } marks[] = {
        {5.0f, 0, 0},
        // Marked first, yet never remembered: it keeps the fixed priority.
        {1.0f, tPropPass::FLAG_FIXED_PRIORITY, 0},
        {3.0f, 0, 0},
        // Not counted at all, however old.
        {0.5f, 0, tPropPass::FLAG3_NOT_MARKED},
    };
    std::vector<cPassObject*> made;
    for (const tMark& mark : marks) {
        // Far from the view: counting does not wait on activation.
        cPassObject& object = Make(300.0f, mark.mFlag3);
        mWorld.Scene().SetElapsedSeconds(mark.mWhen);
        object.GetOwner()->SetHighlighted(true);
        object.GetOwner()->mTransform->mFlag |= mark.mFlag;
        made.push_back(&object);
    }
    // A prop that was never highlighted must not add to the count.
    Make(300.0f);
    mManager->UpdateDynamicProps(0.1f);
    // Counted are the marks from 5, 1 and 3 seconds. Leaving out the one at 1 for its fixed
    // priority, the oldest is the one from 3, at index 2.
    EXPECT_EQ(mManager->GetNumMarkedProps(), 3);
    EXPECT_EQ(mManager->GetOldestMarkedProp(), made[2]->GetOwner());
    // Counted afresh each pass.
    made[2]->GetOwner()->SetHighlighted(false);
    mManager->UpdateDynamicProps(0.1f);
    // The marks from 5 and 1 remain. The one from 1 is still counted but still passed over, so the
    // later mark from 5 becomes the oldest remembered.
    EXPECT_EQ(mManager->GetNumMarkedProps(), 2);
    EXPECT_EQ(mManager->GetOldestMarkedProp(), made[0]->GetOwner());
}

}  // namespace
