// The small scene helpers: pixel bytes and image sizes, the group mask expansion, the cinematic event
// name hashes, the static texture references and the decal records' initial values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/hash.h"
#include "source/common/render/decalrecords.h"
#include "source/common/render/groupmask.h"
#include "source/common/render/imagebytes.h"
#include "source/common/render/scenenamehashes.h"
#include "source/common/render/scenestatictextures.h"

namespace {

TEST(ImageBytesTest, FormsWriteTheirBytesInReverseOrderAndSizeWithTheHeader) {
    struct tCase {
        int32_t mForm;
        std::vector<uint8_t> mBytes;
        uint64_t mSize;  // of a 640 x 480 image
    } cases[] = {{IMAGE_FORM_RGB, {3, 2, 1}, 640u * 480u * 3u + 20u},
                 {IMAGE_FORM_RGBA, {3, 2, 1, 4}, 640u * 480u * 4u + 20u},
                 {2, {}, 0},
                 {-1, {}, 0}};
    for (const tCase& c : cases) {
        cByteStreamWriter writer;
        ASSERT_TRUE(writer.Create(1, 16));
        WritePixelBytes(c.mForm, writer, 1, 2, 3, 4);
        const std::vector<uint8_t> written(writer.GetData(), writer.GetData() + writer.GetDataSize());
        EXPECT_EQ(written, c.mBytes) << c.mForm;
        EXPECT_EQ(GetImageByteSize(c.mForm, 640, 480), c.mSize) << c.mForm;
    }
    EXPECT_EQ(GetImageByteSize(IMAGE_FORM_RGBA, 65536, 65536), 65536ull * 65536ull * 4ull + 20ull) << "no wrap";
    EXPECT_EQ(GetImageByteSize(IMAGE_FORM_RGB, -1, 4), 0u);
}

TEST(GroupMaskTest, GroupsAndItemsMeetTheirFields) {
    uint32_t low = 0;
    // The defaults: one group, one item, both fields 0xFFF.
    EXPECT_EQ(ExpandGroupMask(0x00010001u, tGroupMaskSettings(), &low), 1u);
    EXPECT_EQ(low, 1u);
    EXPECT_EQ(ExpandGroupMask(0x00000001u, tGroupMaskSettings(), &low), 0u) << "no item";
    EXPECT_EQ(ExpandGroupMask(0x10000001u, tGroupMaskSettings(), nullptr), 0u) << "outside the item field";

    // Two groups of 4 bits each, two items of 4 bits: items run from the top field down.
    tGroupMaskSettings settings;
    settings.mGroupCount = 2;
    settings.mItemsPerGroup = 2;
    settings.mGroupShiftStep = 4;
    settings.mItemFieldWidth = 4;
    settings.mGroupFieldMask = 0xF;
    settings.mItemFieldMask = 0xF;
    // Group 1 (bits 4-7) and item 0 (field shifted by 4: bits 4-7 of the high half).
    EXPECT_EQ(ExpandGroupMask(0x00100010u, settings, &low), 1u << 1);
    EXPECT_EQ(low, 0x10u);
    // Both groups, item 1 (the low field): bits 0 + 1x2 and 1 + 1x2.
    EXPECT_EQ(ExpandGroupMask(0x00010011u, settings, nullptr), (1u << 2) | (1u << 3));

    // Settings that would shift past the word or index past the set are bounded.
    settings.mGroupCount = 1000;
    settings.mGroupShiftStep = 40;
    settings.mItemFieldWidth = -8;
    EXPECT_NO_FATAL_FAILURE(ExpandGroupMask(0xFFFFFFFFu, settings, nullptr));
}

TEST(SceneNameHashTest, CinematicEventHashesAreTheNamesHashedOverTheirLength) {
    const char* names[NUM_CINEMATIC_EVENT_NAMES] = {
        "CinematicBinocularStart",          "CinematicSniperStart",
        "CinematicVideoCameraStart",        "CinematicTitleCardStart_variation1",
        "CinematicTitleCardEnd_variation1", "CinematicTitleCardStart_variation2",
        "CinematicTitleCardEnd_variation2", "CinematicTitleCardStart_variation3",
        "CinematicTitleCardEnd_variation3"};
    InitCinematicEventNameHashes();
    for (int32_t i = 0; i < NUM_CINEMATIC_EVENT_NAMES; ++i) {
        EXPECT_STREQ(GetCinematicEventName(i), names[i]);
        EXPECT_EQ(GetCinematicEventNameHash(i), HashName(names[i], static_cast<int32_t>(std::strlen(names[i]))));
    }
    EXPECT_EQ(GetCinematicEventNameHash(NUM_CINEMATIC_EVENT_NAMES), 0u);
    EXPECT_STREQ(GetCinematicEventName(-1), "");
}

TEST(SceneStaticTextureTest, SixReferencesStartEmptyAndUnresolved) {
    for (int32_t n = 0; n < NUM_SCENE_STATIC_TEXTURES; ++n) {
        const tTextureReference* reference = GetSceneStaticTexture(n);
        ASSERT_NE(reference, nullptr) << n;
        EXPECT_EQ(reference->mHandle, -1) << n;
        EXPECT_STREQ(reference->mName, "") << n;
    }
    EXPECT_NE(GetSceneStaticTexture(0), GetSceneStaticTexture(5));
    EXPECT_EQ(GetSceneStaticTexture(-1), nullptr);
    EXPECT_EQ(GetSceneStaticTexture(6), nullptr);
}

TEST(DecalRecordTest, ElementsStartUnusedWithNeutralValues) {
    const tSkinnedDecalLayer layer;
    EXPECT_EQ(layer.mReset, 1);
    EXPECT_EQ(layer.mTexture, -1);
    EXPECT_EQ(layer.mFadeLevel, 1.0f);
    const tDecal decal;
    EXPECT_EQ(decal.mPosition.x + decal.mPosition.y + decal.mPosition.z, 0.0f);
    EXPECT_EQ(decal.mType, -1);
    EXPECT_EQ(decal.mActive, 0);
    const tDecalRenderInfo info;
    EXPECT_EQ(info.mSearchSlot, -1);
    EXPECT_EQ(info.mEffect, -1);
    EXPECT_EQ(info.mLightVolume, -1);
    EXPECT_EQ(info.mTarget, nullptr);
    EXPECT_TRUE(info.mColour == COORD4(1, 1, 1, 1));
    const tScreenDecalInfo screen;
    const MATRIX44 identity;
    EXPECT_EQ(std::memcmp(screen.mPlacement.m, identity.m, sizeof(identity.m)), 0);
    EXPECT_EQ(screen.mNormal.z, -1.0f);
    EXPECT_TRUE(screen.mColour == COORD4(1, 1, 1, 1));
    EXPECT_EQ(screen.mNew, 0);
}

}  // namespace
