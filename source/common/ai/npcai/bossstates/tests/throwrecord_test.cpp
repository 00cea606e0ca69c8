// The throw record's props over an environment manager that creates what it is asked at once: the
// creation with its flags and callback, the stops, and the taking of the last prop once it is ready.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/spawnitemenvironment.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Checks how a boss's throw record creates its props, counts them, stops, and gives the last one
// back. The fixture's environment answers a creation request inside the call, so a test can read
// the record and the props straight after CreateThrowProps without running any frames. The record
// keeps instance ids, not pointers, and the tests turn them back into props through the
// environment. Both tests start from a reset record that names the item Pan and then change its
// fields between calls, so later checks build on the props made earlier.
class cPanItem : public cBaseItem {
public:
    uint32_t GetType() const override { return 0; }
    const char* GetName() const override { return "Pan"; }
    bool IsOfClass(uint32_t) const override { return false; }
};

// Handles its own creation events at once, as a machine alone does, and keeps their sources.
class cThrowEnvironment : public testsupport::cSpawnItemEnvironment {
public:
    using cSpawnItemEnvironment::cSpawnItemEnvironment;
    // The file is noted before the request is handled, so mSources counts the requests sent,
    // whether or not a prop comes of them.
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char* file, int32_t) override {
        mSources.push_back(file);
        HandleItemCreationRequestEx(event);
    }
    std::vector<std::string> mSources;
};

class BossThrowRecord : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mEnvironment.Init();
        // The table keeps the address of mPan, so mPan is declared before mEnvironment and is
        // destroyed after it.
        mEnvironment.mItems["Pan"] = &mPan;
        mRecord.Reset();
        mRecord.mItemName.Set("Pan", 3);
    }
    void TearDown() override {
        // The props go while the factory instance still exists; mEnvironment itself is destroyed
        // later, with the fixture.
        mEnvironment.DestroyAllObjects();
        cGameObjectFactory::DestroyInstance();
    }
    cDynamicProp* Prop(int32_t slot) { return mEnvironment.GetDynamicPropByInstanceId(mRecord.mPropIds[slot]); }
    cPanItem mPan;
    cThrowEnvironment mEnvironment{nullptr};
    tBossThrowDescription mRecord;
};

TEST_F(BossThrowRecord, CreatesItsPropsFlaggedWithTheCallbackAndStopsAtARefusalAndAtSixteen) {
    mRecord.mPropsToCreate = 2;
    mRecord.mSetFlag4000 = false;
    mRecord.mCollisionCallback = true;
    mRecord.mCollisionValue = 2;
    mRecord.mCreationDone = true;
    mRecord.CreateThrowProps(&mEnvironment);
    EXPECT_EQ(mRecord.mPropsCreated, 0) << "nothing while creation is done";
    mRecord.mCreationDone = false;
    mRecord.CreateThrowProps(&mEnvironment);
    ASSERT_EQ(mRecord.mPropsCreated, 2);
    EXPECT_EQ(mEnvironment.mSources,
              (std::vector<std::string>{"npc/bossstates/npcaibossstateinfo", "npc/bossstates/npcaibossstateinfo"}));
    for (int32_t slot : {0, 1}) {
        cDynamicProp* prop = Prop(slot);
        ASSERT_NE(prop, nullptr) << slot;
        // Both bits of 0x1010000 must be set: a test for non-zero would also pass with just one of
        // them.
        EXPECT_EQ(prop->mTransform->mFlag & 0x1010000u, 0x1010000u) << slot;
        EXPECT_EQ(prop->mTransform->mFlag & 0x4000u, 0u) << "not visible";
        EXPECT_EQ(prop->mCallback, &ThrowPropReleaseCallback);
        EXPECT_FLOAT_EQ(prop->mCallbackDelay, 2.0f);
    }
    EXPECT_EQ(mRecord.mPropIds[2], tBossThrowDescription::NO_PROP_ID);

    // A visible throw's props carry 0x4000; an item nobody knows stops the creation without a retry.
    mRecord.mSetFlag4000 = true;
    mRecord.mCollisionCallback = false;
    // mPropsToCreate is the total wanted, not an addition: with two props there, asking for 3
    // makes one more, in slot 2.
    mRecord.mPropsToCreate = 3;
    mRecord.CreateThrowProps(&mEnvironment);
    ASSERT_EQ(mRecord.mPropsCreated, 3);
    EXPECT_NE(Prop(2)->mTransform->mFlag & 0x4000u, 0u);
    EXPECT_EQ(Prop(2)->mCallback, nullptr);
    mRecord.mItemName.Set("Nothing", 7);
    mRecord.mPropsToCreate = 5;
    const size_t sent = mEnvironment.mSources.size();
    mRecord.CreateThrowProps(&mEnvironment);
    EXPECT_EQ(mRecord.mPropsCreated, 3);
    EXPECT_EQ(mEnvironment.mSources.size(), sent);

    // Asked for more than the record holds: 16 are kept and the ask comes down to them.
    mRecord.mItemName.Set("Pan", 3);
    // Three props exist, so 13 more fill slots 3 to 15, and the ask of 20 is cut to 16.
    mRecord.mPropsToCreate = 20;
    mRecord.CreateThrowProps(&mEnvironment);
    EXPECT_EQ(mRecord.mPropsCreated, tBossThrowDescription::NUM_PROP_IDS);
    EXPECT_EQ(mRecord.mPropsToCreate, tBossThrowDescription::NUM_PROP_IDS);
    for (int32_t slot = 0; slot < tBossThrowDescription::NUM_PROP_IDS; ++slot) EXPECT_NE(Prop(slot), nullptr) << slot;
}

TEST_F(BossThrowRecord, TakesTheLastPropOnlyOnceFullyReadyAndTheReleaseClearsItsSyncFlag) {
    mRecord.mPropsToCreate = 2;
    mRecord.CreateThrowProps(&mEnvironment);
    ASSERT_EQ(mRecord.mPropsCreated, 2);
    cDynamicProp* last = Prop(1);
    ASSERT_NE(last, nullptr);
    // The low four bits are cleared first, so whatever creation left there does not matter; 0x7
    // then leaves 0x8 unset, three flags of four.
    last->mTransform->mFlag2 = (last->mTransform->mFlag2 & ~0xFu) | 0x7u;
    EXPECT_EQ(mRecord.TakeLastProp(&mEnvironment), nullptr) << "short of one of the four low second flags";
    EXPECT_EQ(mRecord.mPropsCreated, 2);
    last->mTransform->mFlag2 |= 0xFu;
    EXPECT_EQ(mRecord.TakeLastProp(&mEnvironment), last);
    EXPECT_EQ(mRecord.mPropsCreated, 1);
    EXPECT_EQ(mRecord.mPropIds[1], 0) << "the slot taken becomes 0";
    // Taking a prop removes it from the record but does not destroy it, so last can still be read
    // here.
    ThrowPropReleaseCallback(*last);
    EXPECT_EQ(last->mTransform->mFlag & 0x1000000u, 0u);
    EXPECT_NE(last->mTransform->mFlag & 0x10000u, 0u) << "only the sync flag goes";
    // The first prop gone: nothing, and the count stays.
    mEnvironment.DestroyAllObjects();
    // Slot 0 still holds the id of a destroyed prop, so the lookup finds nothing and the take
    // gives null.
    EXPECT_EQ(mRecord.TakeLastProp(&mEnvironment), nullptr);
    EXPECT_EQ(mRecord.mPropsCreated, 1);
}

}  // namespace
