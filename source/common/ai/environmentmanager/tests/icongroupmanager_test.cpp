// Icon groups: a group lives until its last reference goes, then its handles map to nothing and its
// textures are released a frame later; the table holds 256 groups; bad handles and counts are refused.
#include "source/common/ai/environmentmanager/icongroupmanager.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

tIconGroupDesc Desc(std::initializer_list<int32_t> icons) {
    tIconGroupDesc desc;
    for (int32_t icon : icons) desc.mIcons[desc.mIconCount++] = icon;
    return desc;
}

class IconGroupManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        mDeferredAtStart = cSubmitRender::Instance().GetDeferredReleaseCount();
    }
    void TearDown() override { cAssertRecorder::Clear(); }
    int32_t NewDeferred() const { return cSubmitRender::Instance().GetDeferredReleaseCount() - mDeferredAtStart; }

    cIconGroupManager mManager{64};
    int32_t mDeferredAtStart = 0;
};

TEST_F(IconGroupManagerTest, OneAddAndOneReleaseFreeTheGroupAndUnmapItsHandles) {
    EXPECT_STREQ(mManager.GetName(), "cIconGroupManager");
    const int32_t group = mManager.AddIconGroup(Desc({3, 4, 5}));
    ASSERT_NE(group, -1);
    EXPECT_EQ(mManager.GetIconGroup(4, false), group);
    EXPECT_EQ(mManager.GetCount(), 1);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    EXPECT_EQ(mManager.GetCount(), 0);
    for (int32_t icon : {3, 4, 5}) EXPECT_EQ(mManager.GetIconGroup(icon, false), -1) << icon;
    EXPECT_EQ(NewDeferred(), 3);
    const cSubmitRender::tDeferredRelease* release = cSubmitRender::Instance().GetDeferredRelease(mDeferredAtStart);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->mKind, eRenderResourceKind::Texture);
    EXPECT_EQ(release->mFrames, 1);
}

TEST_F(IconGroupManagerTest, TwoFurtherReferencesKeepTheGroupUntilTheThirdRelease) {
    const int32_t group = mManager.AddIconGroup(Desc({7}));
    EXPECT_EQ(mManager.GetIconGroup(7, true), group);
    EXPECT_EQ(mManager.GetIconGroup(7, true), group);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 2);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 1);
    EXPECT_EQ(mManager.GetIconGroup(7, false), group);
    EXPECT_EQ(NewDeferred(), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    EXPECT_EQ(mManager.GetIconGroup(7, false), -1);
    EXPECT_EQ(NewDeferred(), 1);
}

TEST_F(IconGroupManagerTest, TheTwoHundredFiftySeventhGroupIsRefused) {
    for (int32_t i = 0; i < cIconGroupManager::NUM_GROUPS; ++i) ASSERT_NE(mManager.AddIconGroup(Desc({})), -1) << i;
    EXPECT_EQ(mManager.AddIconGroup(Desc({1})), -1);
    EXPECT_EQ(mManager.GetIconGroup(1, false), -1);
}

TEST_F(IconGroupManagerTest, BadHandlesCountsAndReleasesChangeNothing) {
    // A handle outside the map asserts and is not stored; the rest of the group is.
    const int32_t group = mManager.AddIconGroup(Desc({2, 64, -1}));
    ASSERT_NE(group, -1);
    EXPECT_TRUE(cAssertRecorder::Saw("icon_handle is out of range!"));
    EXPECT_EQ(mManager.GetIconGroup(2, false), group);
    cAssertRecorder::Clear();
    EXPECT_EQ(mManager.GetIconGroup(64, true), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("icon_handle is out of range!"));

    tIconGroupDesc tooMany;
    tooMany.mIconCount = 11;
    EXPECT_EQ(mManager.AddIconGroup(tooMany), -1);
    EXPECT_EQ(mManager.GetCount(), 1);

    EXPECT_EQ(mManager.ReleaseIconGroup(-1), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(300), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(group + 1), 0);  // a free group
    EXPECT_EQ(mManager.GetCount(), 1);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);  // released twice
    EXPECT_EQ(mManager.GetCount(), 0);
}

}  // namespace
