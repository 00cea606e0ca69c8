// The environment manager's frame: the order of its five steps, which props take part, and the
// timed-prop list's tests, stale props and capacity.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cGameWorld;

// The trace shared by the objects, timed tests and sub-manager below. It is global because the
// timed tests are plain functions with no object to write to; SetUp empties it.
std::vector<std::string> gSteps;

// A game object whose frame notes whether the frame list was cleared before it ran.
class cFrameObject : public testsupport::cTestGameObject {
public:
    cFrameObject(cDynamicProp* owner, cEnvironmentManager& manager) : cTestGameObject(owner), mManager(manager) {}
    // Entry 0 tells whether the list was cleared before this step, provided the test filled it
    // beforehand. The prop then writes its own handle to entry 1, so a test can see who ran and
    // whether the note outlasts the frame.
    void Update(float) override {
        gSteps.push_back(mManager.GetFrameList().mEntries[0].Get() == nullptr ? "props (cleared)" : "props");
        mManager.GetFrameList().mEntries[1] = tPropHandle::Of(mOwnerProp);
    }
    cEnvironmentManager& mManager;
};

class cRecordingSubManager : public cEnvironmentSubManager {
public:
    void Update(float) override { gSteps.push_back("sub-manager"); }
};

// Returning true keeps the entry on the timed list; TimedOnce returns false and is dropped after
// one run.
bool RecordTimed(cDynamicProp&, float) {
    gSteps.push_back("timed");
    return true;
}
bool TimedOnce(cDynamicProp&, float) {
    gSteps.push_back("once");
    return false;
}

class EnvironmentFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSteps.clear();
        // The session state is global, so it is set before the manager is built and again in
        // TearDown.
        SetOnlineSessionState(true, nullptr);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
    }
    void TearDown() override {
        // The fixture owns the frame objects, not the props. They are detached first, so the
        // manager goes down without props that still point at them.
        for (cDynamicProp* prop : mWithObjects) prop->SetExtension(nullptr);
        // Has to go before mWorld, whose scene the manager was given.
        mManager.reset();
        SetOnlineSessionState(true, nullptr);
    }
    cDynamicProp* MakeFrameProp() {
        cDynamicProp* prop = testsupport::MakeNamedProp(*mManager, "Plank", COORD3(0.0f, 0.0f, 0.0f));
        mObjects.push_back(std::make_unique<cFrameObject>(prop, *mManager));
        prop->SetExtension(mObjects.back().get());
        mWithObjects.push_back(prop);
        return prop;
    }

    cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::vector<std::unique_ptr<cFrameObject>> mObjects;
    std::vector<cDynamicProp*> mWithObjects;
};

TEST_F(EnvironmentFrameTest, UpdateRunsItsStepsInOrder) {
    cDynamicProp* prop = MakeFrameProp();
    cRecordingSubManager sub;
    mManager->GetFrameList().mSubManager = &sub;
    // Fills entry 0 on purpose: without it the "(cleared)" in the expected trace would prove
    // nothing.
    mManager->GetFrameList().mEntries[0] = tPropHandle::Of(prop);
    ASSERT_TRUE(mManager->GetTimedProps().Add(prop, RecordTimed));
    mManager->Update(0.1f);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"props (cleared)", "timed", "sub-manager"}));
    // What the props noted this frame stays until the next frame starts.
    EXPECT_EQ(mManager->GetFrameList().mEntries[1].Get(), prop);
    // sub lives on this test's stack and is gone before TearDown destroys the manager, so the
    // pointer is taken back here.
    mManager->GetFrameList().mSubManager = nullptr;
}

// The three props differ by one flag each: one untouched, one without the active flag, one pending
// destroy. A single step in the trace, with entry 1 naming the untouched prop, shows that the
// other two were skipped.
TEST_F(EnvironmentFrameTest, OnlyPropsInTheFrameThatAreNotBeingDestroyedRunTheirFrame) {
    cDynamicProp* active = MakeFrameProp();
    cDynamicProp* inactive = MakeFrameProp();
    cDynamicProp* dying = MakeFrameProp();
    inactive->mTransform->mFlag2 &= ~cDynamicProp::FLAG2_ACTIVE;
    dying->mTransform->mFlag2 |= cDynamicProp::FLAG2_PENDING_DESTROY;
    mManager->Update(0.1f);
    EXPECT_EQ(gSteps.size(), 1u);
    EXPECT_EQ(mManager->GetFrameList().mEntries[1].Get(), active);
}

TEST_F(EnvironmentFrameTest, TheTimedListDropsFinishedTestsAndStalePropsAndRefusesWhenFull) {
    cDynamicProp* prop = MakeFrameProp();
    cTimedPropList& timed = mManager->GetTimedProps();
    ASSERT_TRUE(timed.Add(prop, TimedOnce));
    // The same prop may be listed more than once. The first run calls both tests and drops
    // TimedOnce; the second calls RecordTimed alone, which gives "once", "timed", "timed" and a
    // count of 1.
    ASSERT_TRUE(timed.Add(prop, RecordTimed));
    EXPECT_FALSE(timed.Add(nullptr, RecordTimed));
    EXPECT_FALSE(timed.Add(prop, nullptr));
    timed.Run(0.1f);
    timed.Run(0.1f);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"once", "timed", "timed"}));
    EXPECT_EQ(timed.GetCount(), 1);

    timed.Remove(prop);
    EXPECT_EQ(timed.GetCount(), 0);
    for (int32_t i = 0; i < cTimedPropList::CAPACITY; ++i) ASSERT_TRUE(timed.Add(prop, RecordTimed));
    EXPECT_FALSE(timed.Add(prop, RecordTimed));

    // A prop destroyed while listed is dropped, never tested.
    timed.Clear();
    cDynamicProp* gone = testsupport::MakeNamedProp(*mManager, "Plank", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(timed.Add(gone, TimedOnce));
    mManager->DestroyAllObjects();
    // DestroyAllObjects has destroyed the props, so TearDown must not call SetExtension on them.
    // Their frame objects can go now that no prop refers to them.
    mWithObjects.clear();
    mObjects.clear();
    gSteps.clear();
    // The list still holds an entry for the destroyed prop at this point; the run finds it stale
    // and drops it without calling the test.
    timed.Run(0.1f);
    EXPECT_TRUE(gSteps.empty());
    EXPECT_EQ(timed.GetCount(), 0);
}

}  // namespace
