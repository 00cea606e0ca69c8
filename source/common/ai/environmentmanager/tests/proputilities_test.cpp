// Prop utility operations: a dispensed prop's throw, the highlighted prop's marks and the stuck-prop
// list.
#include "source/common/ai/environmentmanager/proputilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class cImpulseRecorder : public cPropReactionServices {
public:
    void ApplyLinearImpulse(cDynamicProp&, const COORD3& impulse) override { mLinear.push_back(impulse); }
    void ApplyAngularImpulse(cDynamicProp&, const COORD3& impulse) override { mAngular.push_back(impulse); }
    cDynamicProp* GetHeldObject(cGameActor&) override { return mHeld; }
    cDynamicProp* mHeld = nullptr;
    std::vector<COORD3> mLinear;
    std::vector<COORD3> mAngular;
};

class cKillingEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    void KillProp(cDynamicProp* prop, float delay, bool, bool) override { mKilled.push_back({prop, delay}); }
    std::vector<std::pair<cDynamicProp*, float>> mKilled;
};

class PropUtilities : public ::testing::Test {
protected:
    void SetUp() override { SetPropReactionServices(&mImpulses); }
    void TearDown() override { SetPropReactionServices(nullptr); }
    cDynamicProp* Make(const char* name, COORD3 at = {0, 0, 0}) {
        return testsupport::MakeNamedProp(mManager, name, at);
    }

    gametest::cGameWorld mWorld;
    cImpulseRecorder mImpulses;
    cKillingEnvironment mManager{&mWorld.Scene()};
};

TEST_F(PropUtilities, AMachineWithoutADispensePointThrowsFromItsOwnPosition) {
    mWorld.Scene().SetElapsedSeconds(12.0f);
    cDynamicProp* machine = Make("VendingMachine", {3.0f, 1.0f, -2.0f});
    cDynamicProp* can = Make("Soda", {50.0f, 0.0f, 0.0f});
    EjectDispensedProp(machine, can, 2.0f);  // s = 3
    EXPECT_EQ(can->mTransform->mPosition, COORD3(3.0f, 1.0f, -2.0f));
    ASSERT_EQ(mImpulses.mLinear.size(), 1u);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].x, 0.0f);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].y, 6.75f);
    EXPECT_FLOAT_EQ(mImpulses.mLinear[0].z, 0.75f);
    ASSERT_EQ(mImpulses.mAngular.size(), 1u);
    EXPECT_LE(std::abs(mImpulses.mAngular[0].x), 0.15f);
    EXPECT_LE(std::abs(mImpulses.mAngular[0].y), 0.03f);
    EXPECT_LE(std::abs(mImpulses.mAngular[0].z), 0.15f);
    EXPECT_FLOAT_EQ(can->mSettleTime, 12.3f);

    EjectDispensedProp(nullptr, can, 1.0f);
    EjectDispensedProp(machine, nullptr, 1.0f);
    EXPECT_EQ(mImpulses.mLinear.size(), 1u);
}

TEST_F(PropUtilities, TheHighlightShowsTheActorsPlayerAlone) {
    cDynamicProp* crate = Make("Crate");
    cDynamicProp* highlighted = nullptr;
    *crate->mControl = (2u << 3) | (1u << 9);
    SetHighlightedProp(highlighted, 4u, crate);  // the actor belongs to nobody: marks stay
    EXPECT_EQ(highlighted, crate);
    EXPECT_EQ(*crate->mControl, (2u << 3) | (1u << 9));
    SetHighlightedProp(highlighted, 1u, crate);
    EXPECT_EQ(*crate->mControl & CONTROL_MARK_BITS, 2u << 5);
    EXPECT_EQ(*crate->mControl & CONTROL_OWNER_BITS, 1u);
    SetHighlightedProp(highlighted, 1u, nullptr);
    EXPECT_EQ(highlighted, nullptr);
}

TEST_F(PropUtilities, RemovingAStuckPropClosesTheGapAndAlwaysClearsItsMark) {
    tStuckPropList list;
    cDynamicProp* props[3] = {Make("Knife"), Make("Axe"), Make("Saw")};
    for (int32_t i = 0; i < 3; ++i) {
        list.mEntries[i].mProp = props[i];
        list.mEntries[i].mKillOnRelease = i == 0;
        props[i]->mTransform->mFlag2 |= tStuckPropList::FLAG2_STUCK;
    }
    list.mCount = 3;
    mManager.RemoveStuckProp(list, props[0]);
    ASSERT_EQ(mManager.mKilled.size(), 1u);
    EXPECT_EQ(mManager.mKilled[0].first, props[0]);
    EXPECT_FLOAT_EQ(mManager.mKilled[0].second, 2.0f);
    EXPECT_EQ(list.mCount, 2);
    EXPECT_EQ(list.mEntries[0].mProp, props[1]);
    EXPECT_EQ(list.mEntries[1].mProp, props[2]);
    EXPECT_EQ(list.mEntries[2].mProp, nullptr);
    EXPECT_EQ(props[0]->mTransform->mFlag2 & tStuckPropList::FLAG2_STUCK, 0u);

    mManager.RemoveStuckProp(list, props[2]);  // no kill on release
    EXPECT_EQ(mManager.mKilled.size(), 1u);
    EXPECT_EQ(list.mCount, 1);
    cDynamicProp* unlisted = Make("Spoon");
    unlisted->mTransform->mFlag2 |= tStuckPropList::FLAG2_STUCK;
    mManager.RemoveStuckProp(list, unlisted);
    EXPECT_EQ(unlisted->mTransform->mFlag2 & tStuckPropList::FLAG2_STUCK, 0u);
    EXPECT_EQ(list.mCount, 1);
    mManager.RemoveStuckProp(list, nullptr);
}

TEST_F(PropUtilities, TheHeldPropIsToldByItsPlaceInTheItemNameTable) {
    cGameActor actor(nullptr);
    EXPECT_FALSE(ActorHeldPropIs(&actor, 0));  // holds nothing
    mImpulses.mHeld = Make("BaseballBat");
    EXPECT_TRUE(ActorHeldPropIs(&actor, 0));
    EXPECT_FALSE(ActorHeldPropIs(&actor, 1));
    EXPECT_FALSE(ActorHeldPropIs(&actor, -1));
    EXPECT_FALSE(ActorHeldPropIs(&actor, 370));
    EXPECT_FALSE(ActorHeldPropIs(nullptr, 0));
}

}  // namespace
