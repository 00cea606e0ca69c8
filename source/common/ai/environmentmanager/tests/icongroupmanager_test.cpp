// Icon groups: a group lives until its last reference goes, then its handles map to nothing and its
// textures are released a frame later; the table holds 256 groups; bad handles and counts are refused.
#include "source/common/ai/environmentmanager/icongroupmanager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

// Appends each handle at the current count, so mIconCount doubles as the next free index. This
// relies on a new description starting with a count of 0, and the list must fit mIcons. Desc({})
// yields a group with no icons, which still takes up a place in the table.
tIconGroupDesc Desc(std::initializer_list<int32_t> icons) {
    tIconGroupDesc desc;
    for (int32_t icon : icons) desc.mIcons[desc.mIconCount++] = icon;
    return desc;
}

class IconGroupManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        // The texture manager is reached through a singleton whose count carries over between
        // tests, so releases are counted from this baseline.
        mDeferredAtStart = cSubmitRender::Instance().GetDeferredReleaseCount();
    }
    void TearDown() override {
        // The released icons leave now, so that no later test meets their queued releases.
        cDrawRender::WaitForAllDrawsFinished();
        cAssertRecorder::Clear();
    }
    int32_t NewDeferred() const { return cSubmitRender::Instance().GetDeferredReleaseCount() - mDeferredAtStart; }
    // An icon: a texture of the texture manager whose one reference the group takes over.
    int32_t Icon() {
        // The image is built in memory, so no texture file on disk is needed.
        const std::vector<uint8_t> image = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF00FF00u)));
        // The counter gives the textures of one test different names: icon0, icon1 and so on.
        const std::string name = "icon" + std::to_string(mIcons++);
        const int32_t handle =
            cSubmitRender::Instance().CreateTextureFromFile(image.data(), image.size(), name.c_str(), MAP_RENDER, 0, 0);
        EXPECT_GE(handle, 0);
        // The limit is the 64 passed to mManager. A texture handle at or above it would be refused
        // by the map, and the tests would fail for the wrong reason.
        EXPECT_LT(handle, 64);
        return handle;
    }
    static bool TextureLive(int32_t handle) { return cSubmitRender::Instance().GetTexture(handle) != nullptr; }

    // Declared before mManager, so it is built first and destroyed last.
    rendertesting::cNullRenderObject mRenderObject;  // the texture manager
    // Maps handles 0 to 63; 64 is the first one refused.
    cIconGroupManager mManager{64};
    int32_t mDeferredAtStart = 0;
    int32_t mIcons = 0;
};

TEST_F(IconGroupManagerTest, OneAddAndOneReleaseFreeTheGroupAndUnmapItsHandles) {
    EXPECT_STREQ(mManager.GetName(), "cIconGroupManager");
    const int32_t icons[3] = {Icon(), Icon(), Icon()};
    const int32_t group = mManager.AddIconGroup(Desc({icons[0], icons[1], icons[2]}));
    ASSERT_NE(group, -1);
    EXPECT_EQ(mManager.GetIconGroup(icons[1], false), group);
    EXPECT_EQ(mManager.GetCount(), 1);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    EXPECT_EQ(mManager.GetCount(), 0);
    for (int32_t icon : icons) EXPECT_EQ(mManager.GetIconGroup(icon, false), -1) << icon;
    EXPECT_EQ(NewDeferred(), 3);
    // The count before the test is also the index of the first entry the test queued, so this is
    // the release of icons[0].
    const cSubmitRender::tDeferredRelease* release = cSubmitRender::Instance().GetDeferredRelease(mDeferredAtStart);
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->mKind, eRenderResourceKind::Texture);
    EXPECT_EQ(release->mHandle, icons[0]);
    EXPECT_EQ(release->mFrames, 1);
    for (int32_t icon : icons) EXPECT_TRUE(TextureLive(icon)) << icon;  // the draw thread may still show it
    // Releasing the group merely queued the textures; this wait carries the queued releases out.
    cDrawRender::WaitForAllDrawsFinished();
    for (int32_t icon : icons) EXPECT_FALSE(TextureLive(icon)) << icon;
}

TEST_F(IconGroupManagerTest, TwoFurtherReferencesKeepTheGroupUntilTheThirdRelease) {
    const int32_t icon = Icon();
    const int32_t group = mManager.AddIconGroup(Desc({icon}));
    // Passing true takes a reference, while false just looks the group up. One add and two such
    // calls make three references, so the releases return 2, 1 and 0.
    EXPECT_EQ(mManager.GetIconGroup(icon, true), group);
    EXPECT_EQ(mManager.GetIconGroup(icon, true), group);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 2);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 1);
    EXPECT_EQ(mManager.GetIconGroup(icon, false), group);
    EXPECT_EQ(NewDeferred(), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    EXPECT_EQ(mManager.GetIconGroup(icon, false), -1);
    EXPECT_EQ(NewDeferred(), 1);
}

TEST_F(IconGroupManagerTest, TheTwoHundredFiftySeventhGroupIsRefused) {
    // Empty groups fill the table without creating textures; a group counts even when it maps no
    // handle.
    for (int32_t i = 0; i < cIconGroupManager::NUM_GROUPS; ++i) ASSERT_NE(mManager.AddIconGroup(Desc({})), -1) << i;
    EXPECT_EQ(mManager.AddIconGroup(Desc({1})), -1);
    // The refused group must leave no trace: its handle 1 stays unmapped.
    EXPECT_EQ(mManager.GetIconGroup(1, false), -1);
}

TEST_F(IconGroupManagerTest, BadHandlesCountsAndReleasesChangeNothing) {
    // A handle outside the map asserts and is not stored; the rest of the group is.
    const int32_t icon = Icon();
    // 64 is one past the end of the map and -1 is below its start, so both bounds are tried next
    // to one good handle.
    const int32_t group = mManager.AddIconGroup(Desc({icon, 64, -1}));
    ASSERT_NE(group, -1);
    EXPECT_TRUE(cAssertRecorder::Saw("icon_handle is out of range!"));
    EXPECT_EQ(mManager.GetIconGroup(icon, false), group);
    // Cleared so that the check below proves the lookup asserts by itself, rather than seeing the
    // assert from the add.
    cAssertRecorder::Clear();
    EXPECT_EQ(mManager.GetIconGroup(64, true), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("icon_handle is out of range!"));

    tIconGroupDesc tooMany;
    // A bad count refuses the whole group, unlike a bad handle, which is skipped. The count stays
    // at the one group added above.
    tooMany.mIconCount = 11;
    EXPECT_EQ(mManager.AddIconGroup(tooMany), -1);
    EXPECT_EQ(mManager.GetCount(), 1);

    EXPECT_EQ(mManager.ReleaseIconGroup(-1), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(300), 0);
    EXPECT_EQ(mManager.ReleaseIconGroup(group + 1), 0);  // a free group
    EXPECT_EQ(mManager.GetCount(), 1);
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);
    // The return value 0 does not tell a last release from a refused one, so GetCount is checked
    // as well.
    EXPECT_EQ(mManager.ReleaseIconGroup(group), 0);  // released twice
    EXPECT_EQ(mManager.GetCount(), 0);
}

}  // namespace
