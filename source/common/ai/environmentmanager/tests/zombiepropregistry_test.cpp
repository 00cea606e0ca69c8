// The registry of props on zombies and a zombie's list of attached props: links held by handle,
// released once, and given up when their props leave the world.
#include "source/common/ai/zombiepropregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"

namespace {

// Records the removals a released zombie sends for its props; sending can be made to fail.
class cRemovalEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    // The prop is recorded before the answer is given, so mSent counts attempts, including those
    // that fail.
    bool SendPropRemoval(cDynamicProp& prop) override {
        mSent.push_back(&prop);
        return mCanSend;
    }
    std::vector<cDynamicProp*> mSent;
    bool mCanSend = true;
};

class ZombiePropRegistry : public ::testing::Test {
protected:
    void SetUp() override { testsupport::cAssertRecorder::Clear(); }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    cDynamicProp* Make(const char* name) { return testsupport::MakeNamedProp(mManager, name, COORD3(0, 0, 0)); }
    // Props are destroyed by slot. A failing ASSERT in here ends this helper only, not the test
    // that called it.
    void Destroy(cDynamicProp* prop) { ASSERT_TRUE(mManager.DestroyProp(prop->GetSlot())); }

    cRemovalEnvironment mManager{nullptr};
    testsupport::cLoneZombie mZombies[2];
};

TEST_F(ZombiePropRegistry, RemoveAtMovesTheLastLinkInAndRefusesPlacesNotInUse) {
    const struct {
        const char* mWhat;
        int32_t mLinks;
        int32_t mIndex;
        bool mRemoved;
        std::vector<int32_t> mLeft;  // the props' numbers, link by link
    } cases[] = {
        {"the first of three", 3, 0, true, {2, 1}},    {"the middle of three", 3, 1, true, {0, 2}},
        {"the last of three", 3, 2, true, {0, 1}},     {"one past the end", 3, 3, false, {0, 1, 2}},
        {"a negative place", 3, -1, false, {0, 1, 2}}, {"an empty registry", 0, 0, false, {}},
    };
    cDynamicProp* props[3] = {Make("A"), Make("B"), Make("C")};
    for (const auto& c : cases) {
        testsupport::cAssertRecorder::Clear();
        // A fresh registry for each case, since removal changes the order: from links 0, 1, 2,
        // taking out the first moves link 2 into its place and leaves 2, 1.
        cZombiePropRegistry registry;
        for (int32_t i = 0; i < c.mLinks; ++i) registry.Add(&mZombies[0], props[i]);
        EXPECT_EQ(registry.RemoveAt(c.mIndex), c.mRemoved) << c.mWhat;
        // The recorder compares the text of the failed condition, so rewording that condition in
        // the registry means changing it here. It must be seen exactly when the removal is
        // refused.
        EXPECT_EQ(testsupport::cAssertRecorder::Saw("idx >= 0 && idx < mNumZombiePropConnections"), !c.mRemoved)
            << c.mWhat;
        ASSERT_EQ(registry.GetCount(), static_cast<int32_t>(c.mLeft.size())) << c.mWhat;
        for (size_t n = 0; n < c.mLeft.size(); ++n)
            EXPECT_EQ(registry.GetEntry(static_cast<int32_t>(n))->mProp.Get(), props[c.mLeft[n]]) << c.mWhat;
    }
    // Removing a prop that has no link is an ordinary answer, not a fault.
    testsupport::cAssertRecorder::Clear();
    cZombiePropRegistry empty;
    EXPECT_FALSE(empty.Remove(props[0]));
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(ZombiePropRegistry, AZombieReleasedSendsOneRemovalPerPropAndItsLinksGoOnce) {
    cDynamicProp* held[2] = {Make("Spear"), Make("Knife")};
    cDynamicProp* other = Make("Pylon");
    cZombiePropRegistry registry;
    registry.Add(&mZombies[0], held[0]);
    registry.Add(&mZombies[1], other);
    registry.Add(&mZombies[0], held[1]);
    EXPECT_EQ(registry.ReleaseZombie(&mZombies[0]), 2);
    // The later link is sent first. Going from the end suits a removal that fills the gap with the
    // last link: the links are Spear, Pylon, Knife; Knife goes, then Spear, and Pylon moves into
    // place 0.
    EXPECT_EQ(mManager.mSent, (std::vector<cDynamicProp*>{held[1], held[0]}));
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_EQ(registry.Find(other), &mZombies[1]) << "another zombie's link stays";
    // Released once: a second release (the destroy request, then the record given back) sends nothing.
    EXPECT_EQ(registry.ReleaseZombie(&mZombies[0]), 0);
    EXPECT_EQ(mManager.mSent.size(), 2u);

    const struct {
        const char* mWhat;
        bool mFrozen;
        bool mCanSend;
        int32_t mReleased;
        size_t mSent;
    } cases[] = {
        {"the freeze timer runs", true, true, 0, 0},
        {"the removal cannot be sent", false, false, 0, 1},
        {"the removal is sent", false, true, 1, 1},
    };
    for (const auto& c : cases) {
        mManager.mSent.clear();
        mManager.mCanSend = c.mCanSend;
        cZombiePropRegistry links;
        links.Add(&mZombies[0], held[0]);
        mZombies[0].mFireFlags = c.mFrozen ? cZombieInfo::FIRE_FREEZE_TIMER : 0;
        // A link goes only once its removal was sent. While the freeze timer runs nothing is
        // tried, and after a failed send the link stays, so a later release can try again.
        EXPECT_EQ(links.ReleaseZombie(&mZombies[0]), c.mReleased) << c.mWhat;
        EXPECT_EQ(mManager.mSent.size(), c.mSent) << c.mWhat;
        EXPECT_EQ(links.GetCount(), 1 - c.mReleased) << c.mWhat;
    }
    mZombies[0].mFireFlags = 0;
}

TEST_F(ZombiePropRegistry, LinksOfPropsGoneFromTheWorldGiveTheirPlacesToNewOnes) {
    std::vector<cDynamicProp*> props;
    // One prop more than the registry holds, for the link that must be refused while all the
    // others are still in the world.
    for (int32_t i = 0; i < cZombiePropRegistry::MAX_ENTRIES + 1; ++i)
        props.push_back(Make(("Knife" + std::to_string(i)).c_str()));
    cZombiePropRegistry registry;
    for (int32_t i = 0; i < cZombiePropRegistry::MAX_ENTRIES; ++i) ASSERT_TRUE(registry.Add(&mZombies[0], props[i]));
    EXPECT_FALSE(registry.Add(&mZombies[0], props.back())) << "a 121st link is ignored";
    EXPECT_EQ(registry.GetCount(), cZombiePropRegistry::MAX_ENTRIES);
    // A prop destroyed since: its link names nothing, and a prop made in its slot is not taken for it.
    cDynamicProp* gone = props[10];
    Destroy(gone);
    cDynamicProp* successor = Make("Successor");
    EXPECT_EQ(registry.Find(successor), nullptr);
    // The same prop that was refused is taken now: the full registry gives up the link of the
    // destroyed prop, 120 less 1 plus 1, so the count stands at the limit again.
    EXPECT_TRUE(registry.Add(&mZombies[1], props.back()));
    EXPECT_EQ(registry.GetCount(), cZombiePropRegistry::MAX_ENTRIES);
    EXPECT_EQ(registry.Find(props.back()), &mZombies[1]);
    // A zombie given back to its pool leaves links that name nothing either.
    mZombies[0].TakeOutOfPlay();
    EXPECT_EQ(registry.Find(props[0]), nullptr);
    // 119 links belonged to the zombie taken out of play; the one left joins the second zombie to
    // the last prop.
    EXPECT_EQ(registry.DropGone(), cZombiePropRegistry::MAX_ENTRIES - 1);
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_TRUE(registry.Remove(props.back(), &mZombies[0])) << "the zombie given is not compared";
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST_F(ZombiePropRegistry, AnAttachedPropListCountsKindsAndForgetsPropsThatLeftTheWorld) {
    tZombieUpdateInfo body;
    // Both pointers lead to a local that ends before the fixture's zombies do, so they are set
    // back to null at the end of the test.
    mZombies[0].mUpdateInfo = &body;
    mZombies[0].mBodyPart = &body;
    cDynamicProp* knives[2] = {Make("Knife"), Make("Knife")};
    cDynamicProp* spear = Make("Spear");
    const struct {
        const char* mWhat;
        std::vector<cDynamicProp*> mProps;
        int32_t mKinds;
    } cases[] = {
        {"none", {}, 0},
        {"one", {spear}, 1},
        {"two of one kind and one of another", {knives[0], knives[1], spear}, 2},
    };
    for (const auto& c : cases) {
        body.mAttachedProps.Clear();
        for (cDynamicProp* prop : c.mProps) mZombies[0].AttachProp(prop);
        // Two separate props of the same name count once, so three props give 2.
        EXPECT_EQ(mZombies[0].CountAttachedPropKinds(), c.mKinds) << c.mWhat;
    }
    testsupport::cLoneZombie bare;
    EXPECT_EQ(bare.CountAttachedPropKinds(), 0) << "no update info";

    // The list still holds the three props of the table's last case; the counts below depend on
    // that case staying last.
    Destroy(knives[0]);
    // A destroyed prop is still counted until the list's own Update drops it.
    EXPECT_EQ(mZombies[0].GetAttachedPropCount(), 3);
    body.mAttachedProps.Update(0.1f);
    EXPECT_EQ(mZombies[0].GetAttachedPropCount(), 2);
    EXPECT_FALSE(mZombies[0].HasAttachedProp(knives[0]));
    EXPECT_TRUE(mZombies[0].HasAttachedProp(knives[1]));
    EXPECT_EQ(mZombies[0].CountAttachedPropKinds(), 2);
    mZombies[0].mUpdateInfo = nullptr;
    mZombies[0].mBodyPart = nullptr;
}

TEST_F(ZombiePropRegistry, DetachIfLetsGoOfTheAcceptedPropsOnly) {
    tZombieUpdateInfo body;
    mZombies[0].mUpdateInfo = &body;
    mZombies[0].mBodyPart = &body;
    cDynamicProp* knife = Make("Knife");
    cDynamicProp* spear = Make("Spear");
    mZombies[0].AttachProp(knife);
    mZombies[0].AttachProp(spear);
    // Static so that the lambda below can use it without a capture; a lambda that captures nothing
    // converts to a plain function pointer, one with captures does not.
    static const uint32_t spearHash = spear->GetItemNameHash();
    EXPECT_EQ(body.mAttachedProps.DetachIf([](const cDynamicProp& p) { return p.GetItemNameHash() == spearHash; },
                                           mZombies[0]),
              1);
    EXPECT_EQ(body.mAttachedProps.DetachIf([](const cDynamicProp&) { return false; }, mZombies[0]), 0);
    EXPECT_EQ(body.mAttachedProps.DetachAll(mZombies[0]), 2);
    mZombies[0].mUpdateInfo = nullptr;
    mZombies[0].mBodyPart = nullptr;
}

}  // namespace
