// The asset manager: skeleton rows and their dynamic pools, the fixed entries of the global load and
// its log, the animation banks, the unified and level assets, and the players' custom rows.
#include "source/common/assets/assetmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/audiolib/common/audiostore.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/asyncloadmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/environmentmanager/staticprop.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/persistentfilecache.h"
#include "source/common/assets/tests/datafolder.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

using testfamily::cAssetManagerScope;
using testsupport::cAssertRecorder;
using testsupport::WriteTestArchive;

// The renderer's submit side is one instance for the whole process, so its handles and counts
// outlive a test unless SetUp and TearDown clear them.
cSubmitRender& Render() { return cSubmitRender::Instance(); }

// An animation bank of our bank writer: the sample walk under each name in "fullbody.big".
bool WriteTestBank(const std::string& path, const std::vector<std::string>& names) {
    renderdata::tBytes walk;
    if (!renderdata::MakeAnimation(renderdata::SampleCharacterWalk(), &walk)) return false;
    renderdata::tAnimBankFile bank;
    // Only channel 0 is filled. That is why the bank test finds "bow" on channel 0 and not on
    // channel 1.
    for (const std::string& name : names) bank.mChannels[0].push_back({name, walk});
    return renderdata::WriteAnimBankFile(path, bank);
}

// The name the submit side recorded for a handle, "" for none.
std::string ResourceName(int32_t handle) {
    const tRenderResource* resource = Render().GetResource(handle);
    return resource != nullptr ? resource->mName : "";
}

// The extension must have exactly four characters, dot included, because the last four of the path
// are compared with all of it. A path that is nothing but the extension does not count: "a.tex"
// matches, ".tex" does not.
bool EndsWith(const std::string& path, const char* extension) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, extension) == 0;
}
bool IsTextureSetPath(const std::string& path) { return EndsWith(path, ".tex"); }
bool IsTexturePath(const std::string& path) { return EndsWith(path, ".qzt"); }

// A texture file: a small .qzt image of our texture writer.
zonewrite::tBytes TextureImage() {
    return renderdata::QztBytes(
        renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF204060u)));
}

// The texture manager's name of a texture handle, "" for none.
std::string TextureName(int32_t handle) {
    const tTexture* texture = Render().GetTexture(handle);
    return texture != nullptr ? texture->mName : "";
}
// Textures are counted by the texture manager and not among the model resources, so a test that
// loads both kinds checks this number beside LiveModels.
int32_t LiveTextures() { return Render().GetTextureManager()->GetCount(); }

// A texture set file: an archive of one texture.
zonewrite::tBytes TextureSetImage() {
    zonewrite::tBytes image;
    // EXPECT is used because ASSERT returns without a value and this function has to return the
    // image. The entry name "diffuse" is the texture name the global load test looks for in each
    // set.
    EXPECT_TRUE(zonewrite::MakeArchiveImage({{"diffuse", TextureImage()}}, &image));
    return image;
}

// A game archive whose ".tex" entries are texture sets and ".qzt" entries images.
bool WriteAssetArchive(const std::string& path, const std::vector<std::string>& names) {
    // The kind of content follows from the extension. Names with neither extension get four filler
    // bytes, enough for tests that only count the models or look at their handles.
    std::vector<zonewrite::tEntry> entries;
    for (const std::string& name : names) {
        if (IsTextureSetPath(name))
            entries.push_back({name, TextureSetImage()});
        else if (IsTexturePath(name))
            entries.push_back({name, TextureImage()});
        else
            entries.push_back({name, zonewrite::tBytes{'d', 'a', 't', 'a'}});
    }
    return zonewrite::WriteArchive(path, entries);
}

// A temporary game folder with the asynchronous file system and a data-file manager over loose files.
class AssetManagerTest : public ::testing::Test {
protected:
    // The order matters. The configuration and the current folder are saved before either changes,
    // the move into the temporary folder makes the relative "data/..." paths resolve there, and
    // the threads start before the asynchronous file system is created. If an ASSERT fails here,
    // the test body is skipped but TearDown still runs.
    void SetUp() override {
        mSavedConfig = gConfig;
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/datafile");
        Touch("data/datafile/items.txt");
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        ASSERT_TRUE(cFileSystem::CreateFileInfoCache(256, 0));
        // No such archive is ever written, so the data-file manager has only the loose files to
        // work with.
        ASSERT_NE(cDataFileManager::CreateInstance("data/missing.big"), nullptr);
        // These are process-wide objects. Clearing them keeps the handles, reserved pools and
        // recorded asserts of an earlier test out of this one's counts.
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAssertRecorder::Clear();
    }
    // The asset manager goes first, while the renderer and the file systems it works with still
    // exist. Most tests have already ended theirs through a scope, so Destroy has to accept that
    // there is none. The current folder is restored before mFolder is destroyed, so the process
    // does not stand in a folder that is being removed.
    void TearDown() override {
        cAssetManager::Destroy();
        Render().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cDataFileManager::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
        gConfig = mSavedConfig;
        cAssertRecorder::Clear();
    }
    // A texture set path gets a set archive and a texture path an image, whatever the text.
    static void Touch(const std::string& path, const std::string& text = "\n") {
        // Texture sets and textures are parsed when they are loaded, so plain text would not do
        // for them; for these two extensions the text argument is ignored.
        if (!IsTextureSetPath(path) && !IsTexturePath(path)) {
            datafolder::Write(path.c_str(), text);
            return;
        }
        const zonewrite::tBytes image = IsTexturePath(path) ? TextureImage() : TextureSetImage();
        datafolder::Write(path.c_str(), std::string(image.begin(), image.end()));
    }
    static int32_t LiveModels() { return Render().GetLiveResourceCount(eRenderResourceKind::Model); }
    // The global load with its log, over the data files written so far.
    static std::string LoadGlobalAssets(cAssetManager& assets) {
        // The cache was set up before the test wrote its files, so it is refreshed here, ahead of
        // the load that looks for them.
        EXPECT_TRUE(cFileSystem::RefreshFileInfoCache("data", true, false));
        // Google Test allows one capture of standard output at a time, so this helper must not be
        // called while a test is capturing on its own.
        testing::internal::CaptureStdout();
        assets.LoadGlobalAssets();
        return testing::internal::GetCapturedStdout();
    }

    // Declared first among the members, so it is destroyed after the others.
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    rendertesting::cNullRenderObject mRenderObject;  // the texture set table
    tConfig mSavedConfig;
};

// ---- Skeleton rows ----

TEST_F(AssetManagerTest, ASplitRowLoadsItsBodyPartFilesOnTheFirstReferenceOnly) {
    // Both rows get all five files, face included, so an empty face entry can only come from the
    // argument of the load and not from a missing file.
    for (const char* part : {"fullbody", "root", "upperbdy", "hand", "face"}) {
        Touch(std::string("data/skeleton/player") + part + ".big");
        Touch(std::string("data/skeleton/zombie") + part + ".big");
    }
    Touch("data/skeleton/prop.big");
    cAssetManagerScope assets;
    // The second argument says whether the face is loaded. Row 3 ignores the split, since its name
    // has no star and it consists of one archive.
    ASSERT_TRUE(assets->LoadBodyPartBanks(0, true));
    ASSERT_TRUE(assets->LoadBodyPartBanks(1, false));
    ASSERT_TRUE(assets->LoadBodyPartBanks(3, false));
    const char* playerParts[] = {"data/skeleton/playerfullbody.big", "data/skeleton/playerroot.big",
                                 "data/skeleton/playerupperbdy.big", "data/skeleton/playerhand.big",
                                 "data/skeleton/playerface.big"};
    // The rows checked here take five entries each from entry 4 on, so a part sits at 4 + 5 * row
    // + part. The player's parts are at 4 to 8, the zombie's full body at 9 and its face at 13,
    // and row 3 begins at 19.
    for (int32_t variant = 0; variant < cAssetManager::NUM_SKELETON_PARTS; ++variant) {
        EXPECT_EQ(ResourceName(assets->GetSharedModelId(4 + variant)), playerParts[variant]);
        EXPECT_NE(assets->GetSharedModelVariant(0, variant), nullptr);
    }
    // Without the face the face entry stays empty though its file is there.
    EXPECT_EQ(ResourceName(assets->GetSharedModelId(9)), "data/skeleton/zombiefullbody.big");
    EXPECT_EQ(assets->GetSharedModelVariant(1, cAssetManager::PART_FACE), nullptr);
    EXPECT_EQ(assets->GetSharedModelId(13), -1);
    // A row without a star is one archive.
    EXPECT_EQ(ResourceName(assets->GetSharedModelId(19)), "data/skeleton/prop.big");
    EXPECT_EQ(assets->GetSharedModelVariant(3, cAssetManager::PART_ROOT), nullptr);
    // Five player parts, four zombie parts without the face, and one prop archive.
    EXPECT_EQ(LiveModels(), 5 + 4 + 1);

    // A second reference raises the row's count and loads nothing, so the total stays at 10. It
    // also means that two releases are needed: the first leaves the models in place, the second
    // frees the five player parts and empties their entries.
    EXPECT_TRUE(assets->LoadBodyPartBanks(0, true));
    EXPECT_EQ(LiveModels(), 10);
    assets->ReleaseSkeletonRow(0);
    EXPECT_NE(assets->GetSharedModelVariant(0, 0), nullptr);
    assets->ReleaseSkeletonRow(0);
    for (int32_t entry = 4; entry <= 8; ++entry) EXPECT_EQ(assets->GetSharedModelId(entry), -1);
    EXPECT_EQ(assets->GetSkeletonRow(0)->mRefCount, 0);
    EXPECT_EQ(LiveModels(), 5);
    // A release too many and rows outside the table change nothing.
    assets->ReleaseSkeletonRow(0);
    // Valid rows end before 17 and valid parts are 0 to 4, so row 17 and part 5 are both just
    // outside.
    EXPECT_FALSE(assets->LoadBodyPartBanks(17, true));
    EXPECT_EQ(assets->GetSharedModelVariant(17, 0), nullptr);
    EXPECT_EQ(assets->GetSharedModelVariant(0, 5), nullptr);
    EXPECT_EQ(LiveModels(), 5);
}

TEST_F(AssetManagerTest, TheDynamicSkeletonPoolsFollowTheSettings) {
    // The preview setting wins over video capture: with both on there are 10 pools, not 8 and not
    // a sum of the two.
    struct tCase {
        bool mVideoCapture;
        bool mPreview;
        int32_t mPools;
    } cases[] = {{false, false, 6}, {true, false, 8}, {false, true, 10}, {true, true, 10}};
    for (const tCase& c : cases) {
        // The settings are read during the global load, so they have to be in place before it.
        // Until then the new manager reports no pools.
        gConfig.enable_no_zombie_video_capture_mode = c.mVideoCapture;
        gConfig.CharacterPreviewMode = c.mPreview;
        GetAnimDecompressionBufferManager().Clear();  // the start-up load reserves them once a run
        cAssetManagerScope assets;
        EXPECT_EQ(assets->GetNumDynamicSkeletonPools(), 0);
        LoadGlobalAssets(*assets);
        ASSERT_EQ(assets->GetNumDynamicSkeletonPools(), c.mPools);
        for (int32_t pool = 0; pool < c.mPools; ++pool) {
            const int32_t heap = assets->GetDynamicSkeletonHeap(pool);
            ASSERT_GT(heap, 0);
            EXPECT_STREQ(cMemSystem::GetHeapName(heap), "Dynamic Skeleton");
            // Each pool is a heap of its own with 50 * 1024 bytes.
            EXPECT_EQ(cMemSystem::GetHeapSize(heap), 51200u);
        }
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(AssetManagerTest, TheStartUpLoadOpensThePersistentFileCacheForTheLevelFiles) {
    // The archive is written before the manager starts, since it is the global load that opens it.
    ASSERT_TRUE(testsupport::WriteTestArchive(cPersistentFileCache::PATH, {"waypoint_corvane_casino.txt"}));
    {
        // The inner block ends the manager's life before the last check, which needs the manager
        // gone.
        cAssetManagerScope assets;
        EXPECT_EQ(GetLevelFileCache(), nullptr);
        LoadGlobalAssets(*assets);
        EXPECT_TRUE(assets->GetPersistentFileCache().IsOpen());
        EXPECT_EQ(GetLevelFileCache(), &assets->GetPersistentFileCache());
        // The archive lists the bare file name while the level code asks with the full path, so
        // the lookup has to match the two.
        EXPECT_TRUE(GetLevelFileCache()->HasFile("data/datafile/waypoint_corvane_casino.txt"));
    }
    // The level managers are not left with the cache of a manager that is gone.
    EXPECT_EQ(GetLevelFileCache(), nullptr);
}

TEST_F(AssetManagerTest, ARowWithoutAFreeDynamicPoolFailsWithALogLine) {
    cAssetManagerScope assets;
    // Before the back end there are no pools at all.
    testing::internal::CaptureStdout();
    // Row 6 is one of the rows that live in a dynamic pool. The pools are made by the global load,
    // so before it the row has nowhere to go and the load fails with the row's name in the log.
    EXPECT_FALSE(assets->LoadBodyPartBanks(6, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("No free dynamic skeleton pool for the skeleton \"large*\""),
              std::string::npos);
    LoadGlobalAssets(*assets);
    ASSERT_EQ(assets->GetNumDynamicSkeletonPools(), 6);
    // Six rows use up the six pools of the default settings. No skeleton files are written in this
    // test, so success here depends on getting a pool and not on finding the files.
    for (int32_t row = 6; row < 12; ++row) EXPECT_TRUE(assets->LoadBodyPartBanks(row, false)) << row;
    // A further reference of a loaded row takes no pool.
    EXPECT_TRUE(assets->LoadBodyPartBanks(6, false));
    testing::internal::CaptureStdout();
    // The seventh row finds no pool left. A failed load must not count as a reference, which the
    // check of mRefCount confirms.
    EXPECT_FALSE(assets->LoadBodyPartBanks(12, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\"cinefemale\"; it is not loaded"), std::string::npos);
    EXPECT_EQ(assets->GetSkeletonRow(12)->mRefCount, 0);
    // Released, a row gives its pool to the next.
    const int32_t pool = assets->GetSkeletonRow(8)->mPool;
    assets->ReleaseSkeletonRow(8);
    EXPECT_TRUE(assets->LoadBodyPartBanks(12, false));
    EXPECT_EQ(assets->GetSkeletonRow(12)->mPool, pool);
}

TEST_F(AssetManagerTest, SplitRowsGetTheirBoneTablesAndTheSkeletonsReserveDecompressionBuffers) {
    for (const char* row : {"player", "female", "zombie", "large"}) {
        for (const char* part : {"fullbody", "root", "upperbdy", "hand", "face"})
            Touch(std::string("data/skeleton/") + row + part + ".big");
    }
    Touch("data/skeleton/prop.big");
    // The script makes the renderer report 100 nodes for its models, so the placeholder files can
    // stand for full skeletons.
    Render().SetScriptedModelNodes(100);
    // The skeletons' channel description: 100 joints, each with a rotation and a translation track.
    const uint32_t key = 0x5A4B0001u;
    uint8_t description[20] = {};
    const uint32_t words[3] = {key, 100 * (16 + 12), 2};
    // Writes the three words from offset 4 with the low byte first, whatever the byte order of the
    // machine. The second word is 100 * 28 = 2800, or 0x0AF0, so offset 8 holds F0 and offset 9
    // holds 0A.
    for (int32_t w = 0; w < 3; ++w)
        for (int32_t b = 0; b < 4; ++b) description[4 + 4 * w + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    description[16] = 4, description[17] = 50, description[18] = 4, description[19] = 50;
    // Both scripted answers must be set before the global load, which reads them to build the bone
    // tables and to size the reserved buffers.
    Render().SetScriptedModelChannelInfo(description, sizeof(description));
    cAssetManagerScope assets;
    LoadGlobalAssets(*assets);
    for (int32_t row : {0, 1, 2}) ASSERT_EQ(assets->GetSkeletonRow(row)->mNumBones, 100) << row;
    // Only the split rows get one; the prop row is not split.
    EXPECT_EQ(assets->GetSkeletonRow(3)->mBones, nullptr);
    const tBoneParameter* bones = assets->GetSkeletonRow(0)->mBones;
    // All 100 bones are checked, so a bone that wrongly gets a limit fails as surely as one that
    // lacks it. Bones outside the two lists have mode 0.
    for (int32_t bone = 0; bone < 100; ++bone) {
        int32_t mode = 0;
        if (bone == 9 || bone == 10) mode = 2;
        if (bone == 11 || bone == 12 || bone == 43 || bone == 44 || bone == 93) mode = 1;
        EXPECT_EQ(bones[bone].mMode, mode) << bone;
    }
    EXPECT_EQ(bones[9].mAxis[1], -1.0f);
    // The limits are plus and minus three quarters of pi, which is 135 degrees in radians.
    EXPECT_FLOAT_EQ(bones[10].mLowerLimit, -2.3561945f);
    EXPECT_FLOAT_EQ(bones[10].mUpperLimit, 2.3561945f);
    EXPECT_EQ(bones[11].mUpperLimit, 0.0f);
    // A split row in a dynamic pool has its table too.
    ASSERT_TRUE(assets->LoadBodyPartBanks(6, true));
    EXPECT_EQ(assets->GetSkeletonRow(6)->mNumBones, 100);
    assets->ReleaseSkeletonRow(6);
    EXPECT_EQ(assets->GetSkeletonRow(6)->mBones, nullptr);

    const cAnimDecompressionBufferManager& buffers = GetAnimDecompressionBufferManager();
    // One capacity for each reserved pool, in order. The pools share one key and one block size
    // because the scripted description is the same for every skeleton.
    const int32_t skeletonCounts[] = {350, 70, 70, 20, 70, 70, 10};
    ASSERT_EQ(buffers.GetNumReservedPools(), 7);
    // Two value sets of 2800 bytes and two key frame arrays of 200 tracks after the 52-byte header.
    const uint32_t blockSize = ((((2800 + 55) & ~3u) + 2800 + 1) & ~1u) + 4 * 200 + 7;
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(buffers.GetReservedPool(i).mCapacity, skeletonCounts[i]);
        EXPECT_EQ(buffers.GetReservedPool(i).mSkeletonKey, key);
        EXPECT_EQ(buffers.GetReservedPool(i).mBlockSize, blockSize & ~3u);
        EXPECT_EQ(buffers.GetReservedPool(i).mUsed, 0);
    }
    // These pools are not tied to a skeleton: they are told apart by block size alone, and the
    // sizes rise from pool to pool.
    const uint32_t sizes[] = {384, 512, 1024, 1400, 2048, 4608, 8192};
    const int32_t sizeCounts[] = {40, 40, 40, 30, 25, 15, 5};
    ASSERT_EQ(buffers.GetNumSizePools(), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(buffers.GetSizePool(i).mBlockSize, sizes[i]);
        EXPECT_EQ(buffers.GetSizePool(i).mCapacity, sizeCounts[i]);
    }
}

// ---- The global load ----

TEST_F(AssetManagerTest, TheGlobalLoadFillsTheFixedEntriesAndLogsTheBackEnd) {
    // mResource chooses the table the index refers to. Both tables are numbered from their own
    // start, so index 2 occurs twice, once as a model and once as a texture set.
    struct tEntry {
        bool mResource;
        int32_t mIndex;
        const char* mPath;
        uint32_t mFlags;
    } entries[] = {
        {false, 2, "data/models/special/missingprop.big", 0},
        {true, 2, "data/models/special/missingprop.tex", 0},
        {true, 4, "data/models/special/weapon_common.tex", 0x40000000u},
        {true, 5, "data/models/effects.tex", 0},
        {true, 20, "data/models/special/guide_arrow.tex", 0},
        {true, 21, "data/misc/textures/commoncolourcubes.tex", 0},
        {true, 22, "data/models/weapons/zombie_explodable_head.tex", 0x40000000u},
        {true, 25, "data/models/weapons/zombie_explodable_leg_right_f.tex", 0x40000001u},
        {true, 26, "data/models/weapons/zombie_explodable_upper_body.tex", 0x40000000u},
        {true, 27, "data/models/weapons/zombie_explodable_upper_body_f.tex", 0x40000001u},
        {true, 28, "data/models/special/pike_indicator.tex", 0},
        {true, 29, "data/models/interactables/dollarstack.tex", 3},
        {false, 115, "data/models/special/guide_arrow.big", 0},
        {false, 116, "data/models/weapons/zombie_explodable_head.big", 0},
        {false, 119, "data/models/weapons/zombie_explodable_upper_body.big", 0},
        {false, 120, "data/models/special/pike_indicator.big", 0},
        {false, 121, "data/models/special/pike_indicator2.big", 0},
        {false, 122, "data/models/interactables/dollarstack.big", 0},
        {false, 123, "data/system/greysqr.qzt", 0},
        {false, 124, "data/models/environmentmaps/eyeref.qzt", 0},
        {false, 126, "data/misc/meat.qzt", 0},
        {false, 127, "data/frontend/icons/w_2by4.qzt", 0},
    };
    for (const tEntry& entry : entries) Touch(entry.mPath);
    // Not in the list above because its handle is not looked up in the shared model table; it is
    // checked through the renderer's particle model further down.
    Touch("data/models/effects.big");
    // Flag 2 skips the named set file: the set comes from the file of its last component.
    Touch("dollarstack.tex");
    cAssetManagerScope assets;
    tAssetManagerHooks hooks;
    // A lambda without captures converts to the plain function pointer the hook needs. Its answer
    // reappears in the log as "Game Mode: 5", so the hooks must be set before the load.
    hooks.mGetGameMode = [](void*) { return 5; };
    assets->SetHooks(hooks);
    const std::string log = LoadGlobalAssets(*assets);
    for (const tEntry& entry : entries) {
        // One loop covers three kinds of handle, each named in its own way: a texture set and a
        // texture by base name, a model by its full path.
        int32_t handle =
            entry.mResource ? assets->GetSharedResourceId(entry.mIndex) : assets->GetSharedModelId(entry.mIndex);
        if (entry.mResource) {
            // A set is named by its file's base name and holds its archive's texture.
            char name[tTextureSetRecord::NAME_LENGTH];
            // For "data/models/effects.tex" the expected name is "effects".
            GetFileBaseNameNoPath(entry.mPath, name, sizeof(name));
            ASSERT_NE(Render().GetTextureSetManager(), nullptr);
            EXPECT_STREQ(Render().GetTextureSetManager()->GetName(handle), name) << entry.mIndex;
            // The set file packs exactly one texture, so any other count would mean the archive
            // was not the one read.
            ASSERT_EQ(Render().GetTextureSetTextureCount(handle), 1) << entry.mPath;
            const tTexture* texture = Render().GetTexture(Render().GetTextureSetTexture(handle, 0));
            ASSERT_NE(texture, nullptr) << entry.mPath;
            EXPECT_STREQ(texture->mName, "diffuse") << entry.mPath;
            continue;
        }
        if (IsTexturePath(entry.mPath)) {
            // A texture of the texture manager, named by its file's base name.
            char name[tTexture::NAME_LENGTH];
            // For "data/system/greysqr.qzt" the expected name is "greysqr".
            cSubmitRender::GetFileBaseName(entry.mPath, name, sizeof(name));
            EXPECT_EQ(TextureName(handle), name) << entry.mIndex;
            continue;
        }
        EXPECT_EQ(ResourceName(handle), entry.mPath) << entry.mIndex;
        if (const tRenderResource* resource = Render().GetResource(handle)) {
            EXPECT_EQ(resource->mFlags, entry.mFlags) << entry.mPath;
        }
    }
    // The textures in the model table are textures, not models.
    EXPECT_EQ(assets->GetSharedModel(123), nullptr);
    EXPECT_NE(assets->GetSharedModel(2), nullptr);
    // Loading these entries is not enough: the renderer must also have been told which of them
    // serve as its eye reflection map and its particle textures.
    EXPECT_EQ(Render().GetEyeReflectionMap(), assets->GetSharedModelId(124));
    EXPECT_EQ(ResourceName(Render().GetParticleModel()), "data/models/effects.big");
    EXPECT_EQ(Render().GetParticleTextureSet(), assets->GetSharedResourceId(5));
    // Every other entry stays empty.
    EXPECT_EQ(assets->GetSharedModelId(1), -1);
    EXPECT_EQ(assets->GetSharedResourceId(6), -1);

    // The lines as the game prints them, rebuilt from the numbers they carry.
    const std::string backEnd = "----Entering Back End----\nUp Time: ";
    const size_t at = log.find(backEnd);
    ASSERT_NE(at, std::string::npos) << log;
    // The times differ from run to run, so they cannot be compared with a fixed text. The test
    // reads the numbers out, prints them again in the expected format and compares the results.
    int hours = -1, minutes = -1, seconds = -1, backEndEntries = -1;
    ASSERT_EQ(
        std::sscanf(log.c_str() + at + backEnd.size(), "%d:%d:%d  (%d)", &hours, &minutes, &seconds, &backEndEntries),
        4);
    char expected[256];
    // The reprint checks what sscanf lets pass, such as the zero padding: 3 seconds after the
    // start must appear as 0:00:03. The 1 in brackets is written out because this is the manager's
    // first entry into the back end.
    std::snprintf(expected, sizeof(expected), "%s%d:%02d:%02d  (1)\nGame Mode: 5\n", backEnd.c_str(), hours, minutes,
                  seconds);
    EXPECT_EQ(log.compare(at, std::strlen(expected), expected), 0) << log;
    const std::string end = "--------------- End of LoadGlobalAssets in ";
    const size_t endAt = log.rfind(end);
    ASSERT_NE(endAt, std::string::npos);
    double elapsed = -1.0;
    ASSERT_EQ(std::sscanf(log.c_str() + endAt + end.size(), "%lf", &elapsed), 1);
    std::snprintf(expected, sizeof(expected), "%s%f seconds ------------------\n", end.c_str(), elapsed);
    // The comparison runs to the end of the log, so the closing line must also be the last thing
    // the load prints.
    EXPECT_EQ(log.substr(endAt), expected);
    EXPECT_EQ(assets->GetBackEndEntryCount(), 1);
    EXPECT_TRUE(assets->AreGlobalAssetsLoaded());
}

// The level's streaming world stands in for files it could not load with the shared entries, each
// answer one reference more, and counts each finished weapon bank on its slot; its static props move
// their texture sets between detail levels.
TEST_F(AssetManagerTest, TheStreamingStandInsAreTheSharedEntriesAndWeaponBanksBumpTheirSlot) {
    for (const char* path : {"data/models/special/missingprop.big", "data/models/special/missingprop.tex",
                             "data/models/special/weapon_common.tex"})
        Touch(path);
    cAssetManagerScope assets;
    LoadGlobalAssets(*assets);
    // Declared before the level that takes its memory from it, so the level is destroyed first.
    testsupport::cTestHeap parent(100u * 1024 * 1024, "stand-in test parent heap");
    tLevelSettings settings;
    settings.mCreateStreamingWorld = true;
    settings.mParentHeap = parent.Index();
    // Without loader threads nothing works in the background, so the reference counts compared
    // below change only through the test's own calls.
    settings.mStartLoaderThreads = false;
    cLevel level(nullptr, settings);
    ASSERT_NE(level.GetStreamingWorld(), nullptr);
    cStreamingWorldServices& services = level.GetStreamingWorld()->Services();

    const int32_t model = assets->GetSharedModelId(2);
    ASSERT_GE(model, 0);
    const int32_t modelRefs = Render().GetReferences(model);
    EXPECT_EQ(services.TakeMissingPropModel(), model);
    EXPECT_EQ(Render().GetReferences(model), modelRefs + 1);

    const int32_t set = assets->GetSharedResourceId(2);
    ASSERT_GE(set, 0);
    const int32_t setRefs = Render().GetTextureSetReferences(set);
    EXPECT_EQ(services.TakeDefaultTextureSet(), set);
    EXPECT_EQ(Render().GetTextureSetReferences(set), setRefs + 1);

    // The icon pair holds one texture: the weapon set's, not the set itself.
    const int32_t icon = Render().GetTextureSetTexture(assets->GetSharedResourceId(4), 0);
    ASSERT_GE(icon, 0);
    const int32_t iconRefs = Render().GetTexture(icon)->GetRefCount();
    EXPECT_EQ(services.TakeDefaultIcon(), icon);
    EXPECT_EQ(Render().GetTexture(icon)->GetRefCount(), iconRefs + 1);

    // The slots are 0 to 27. Slot 5 is bumped twice and slot 27 once; -1 and 28 lie just outside,
    // are ignored, and must not disturb a neighbour.
    services.BumpWeaponAnimationSlot(5);
    services.BumpWeaponAnimationSlot(5);
    services.BumpWeaponAnimationSlot(27);
    for (int32_t outside : {-1, 28}) services.BumpWeaponAnimationSlot(outside);
    EXPECT_EQ(assets->GetWeaponAnimSlotChanges(5), 2);
    EXPECT_EQ(assets->GetWeaponAnimSlotChanges(27), 1);
    EXPECT_EQ(assets->GetWeaponAnimSlotChanges(4), 0);
    EXPECT_EQ(assets->GetWeaponAnimSlotChanges(28), 0);
    // Without a scene the current player is the first.
    EXPECT_EQ(services.GetCurrentPlayer(), 0);

    // A static prop's change of state moves its set's users to the new detail level.
    ASSERT_NE(level.GetTextureManager(), nullptr);
    cStreamingWorldTextureManager& textures = *level.GetTextureManager();
    // Gives the set its first user at level 0, which starts the tracking of its texture. Without
    // it the lookup below would find no record.
    textures.AddTextureSetReferences(set, 0, 0xFFFFFFFFu);
    // The texture manager of the streaming world finds records by texture name, so the set's first
    // texture is fetched and its name used as the key.
    const int32_t record = textures.FindHandle(TextureName(Render().GetTextureSetTexture(set, 0)).c_str());
    ASSERT_GE(record, 0);
    EXPECT_EQ(textures.GetWantedLevel(record), 0);
    // Moves the one user from level 0 to level 1. The wanted level follows because nobody is left
    // at 0.
    GetStaticPropServices().MoveTextureSet(set, 0, 1);
    EXPECT_EQ(textures.GetWantedLevel(record), 1);
    // An attached set adds a user at the prop's level, a detached one takes it away again.
    GetStaticPropServices().RegisterTextureSet(set, 0);
    EXPECT_EQ(textures.GetWantedLevel(record), 0);
    GetStaticPropServices().UnregisterTextureSet(set, 0);
    EXPECT_EQ(textures.GetWantedLevel(record), 1);
    // This makes two users at level 1, so two removals are needed before the record disappears.
    GetStaticPropServices().RegisterTextureSet(set, 1);
    GetStaticPropServices().UnregisterTextureSet(set, 1);
    GetStaticPropServices().UnregisterTextureSet(set, 1);
    EXPECT_EQ(textures.FindHandle(TextureName(Render().GetTextureSetTexture(set, 0)).c_str()), -1)
        << "the last user gone, the texture is no longer tracked";
}

// The streamed-assets archive serves the renderer and the audio store alike, until the manager goes.
TEST_F(AssetManagerTest, TheIconComesFromTheStreamedArchiveWhenItsFileIsMissing) {
    // The archive holds the icon under its bare name, while the global load asks for it by its
    // path in the frontend folder.
    ASSERT_TRUE(WriteAssetArchive("data/streamedassets.big", {"w_2by4.qzt", "anm_bat.big"}));
    {
        cAssetManagerScope assets;
        LoadGlobalAssets(*assets);
        // Makes sure the loose file is absent, since a file in that place would let the test pass
        // without the archive being used.
        ASSERT_FALSE(cFileSystem::DoesFileExist("data/frontend/icons/w_2by4.qzt", false));
        EXPECT_EQ(TextureName(assets->GetSharedModelId(127)), "w_2by4");
        // The renderer and the audio store hold pointers to the manager's own archive, so the
        // audio store's must be cleared when the manager goes.
        EXPECT_EQ(Render().GetStreamedAssetsArchive(), &assets->GetStreamedAssetsArchive());
        EXPECT_EQ(GetAudioStreamedAssetsArchive(), &assets->GetStreamedAssetsArchive());
    }
    EXPECT_EQ(GetAudioStreamedAssetsArchive(), nullptr);
}

TEST_F(AssetManagerTest, TheGuideArrowSettingsKeepTheBuiltInBlocksUnlessTheFileHoldsThreeWholeOnes) {
    std::string block;
    // Builds sixteen numbers in one row, "0.5,1.5" up to "15.5", so each value tells its own
    // position.
    for (int32_t i = 0; i < 16; ++i) block += (i ? "," : "") + std::to_string(i) + ".5";
    struct tCase {
        // The accepted case also separates two blocks by a blank instead of a line break. The
        // refused ones hold two blocks, and two blocks followed by three numbers.
        std::string mText;
        bool mFromFile;
    } cases[] = {{block + "\n" + block + " " + block + "\n", true},
                 {block + "\n" + block + "\n", false},
                 {block + "\n" + block + "\n1,2,3\n", false}};
    for (const tCase& c : cases) {
        Touch("data/datafile/shader_settings/guidearrow.csv", c.mText);
        GetAnimDecompressionBufferManager().Clear();
        cAssetManagerScope assets;
        LoadGlobalAssets(*assets);
        // Block 2 is the third one, which the refused files lack or cut short. A file value equals
        // its position plus a half, so 3.5 and 5.5 show that the file was used; 0 and 1 are the
        // built-in values.
        EXPECT_EQ(assets->GetGuideArrowBlock(2)[3], c.mFromFile ? 3.5f : 0.0f) << c.mText;
        EXPECT_EQ(assets->GetGuideArrowBlock(2)[5], c.mFromFile ? 5.5f : 1.0f);
    }
    EXPECT_EQ(cAssetManager::Instance(), nullptr);
}

// ---- Animation banks ----

TEST_F(AssetManagerTest, BanksAreFoundInTheSearchedGroupsAndEnemyBanksReloadOnlyOnChange) {
    // Each bank holds one animation named after it, so a search by name tells which bank is loaded
    // at that moment.
    for (const char* bank : {"looters", "mercs", "gaszombies", "boss", "battle"})
        ASSERT_TRUE(WriteTestBank(std::string("data/anim/") + bank + ".big", {std::string(bank) + "_idle"}));
    // These three banks come in with the global load; the others are loaded only when a test step
    // asks for them.
    ASSERT_TRUE(WriteTestBank("data/anim/default.big", {"walk", "run"}));
    ASSERT_TRUE(WriteTestBank("data/anim/zombies.big", {"shamble"}));
    ASSERT_TRUE(WriteTestBank("data/anim/cinematic_permanent.big", {"bow"}));
    cAssetManagerScope assets;
    LoadGlobalAssets(*assets);
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("run")));
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("shamble")));
    // Every loaded bank is in the channel indexes, the cinematic group's too.
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("bow")));
    EXPECT_NE(assets->FindAnimation(0, HashName("bow")), nullptr);
    EXPECT_EQ(assets->FindAnimation(1, HashName("bow")), nullptr);

    ASSERT_TRUE(assets->LoadEnemyAnimBank(cAssetManager::ENEMY_LOOTERS));
    const cAnimBankSlot* looters = assets->GetBank(cAssetManager::BANK_GROUP_ENEMY, 0);
    ASSERT_NE(looters, nullptr);
    EXPECT_EQ(looters->GetHeap(), assets->GetAnimHeap(cAssetManager::ANIM_HEAP_BULK_ACTOR));
    // The same bank again succeeds without a reload, which the unchanged slot pointer shows.
    EXPECT_TRUE(assets->LoadEnemyAnimBank(cAssetManager::ENEMY_LOOTERS));
    EXPECT_EQ(assets->GetBank(cAssetManager::BANK_GROUP_ENEMY, 0), looters);
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("looters_idle")));
    // The group holds one bank at a time, so a different enemy bank replaces the first and the
    // count stays at 1.
    ASSERT_TRUE(assets->LoadEnemyAnimBank(cAssetManager::ENEMY_GAS_ZOMBIES));
    EXPECT_EQ(assets->GetBankCount(cAssetManager::BANK_GROUP_ENEMY), 1);
    EXPECT_STREQ(assets->GetBank(cAssetManager::BANK_GROUP_ENEMY, 0)->GetName(), "data/anim/gaszombies.big");
    // The replaced bank's animations left the index with it.
    EXPECT_FALSE(assets->FindAnimationAnyBank(HashName("looters_idle")));
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("gaszombies_idle")));
    // 3 is not an enemy bank. The request must fail before the loaded bank is given up, so the
    // group still holds one.
    EXPECT_FALSE(assets->LoadEnemyAnimBank(3));
    EXPECT_EQ(assets->GetBankCount(cAssetManager::BANK_GROUP_ENEMY), 1);
    // The enemy bank came with the level's spawns, and its records with the level's memory: it goes with
    // the level, and the next level's spawns load theirs again.
    assets->ReleaseLevelAssets();
    EXPECT_EQ(assets->GetBankCount(cAssetManager::BANK_GROUP_ENEMY), 0);
    EXPECT_FALSE(assets->FindAnimationAnyBank(HashName("gaszombies_idle")));
    ASSERT_TRUE(assets->LoadEnemyAnimBank(cAssetManager::ENEMY_GAS_ZOMBIES));
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("gaszombies_idle")));

    ASSERT_TRUE(assets->LoadAnimBankByPath("data/anim/boss.big"));
    EXPECT_TRUE(assets->IsPathBankLoaded("data/anim/boss.big"));
    // Bank names compare case-blind, as the file system finds them.
    EXPECT_TRUE(assets->IsPathBankLoaded("data/anim/BOSS.big"));
    EXPECT_FALSE(assets->IsPathBankLoaded("data/anim/battle.big"));
    EXPECT_TRUE(assets->FindAnimationAnyBank(HashName("boss_idle")));
    // This group also keeps a single bank: loading the second path drops the first, and its
    // animations leave the index.
    ASSERT_TRUE(assets->LoadAnimBankByPath("data/anim/battle.big"));
    EXPECT_EQ(assets->GetBankCount(cAssetManager::BANK_GROUP_PATH), 1);
    EXPECT_FALSE(assets->FindAnimationAnyBank(HashName("boss_idle")));
    EXPECT_EQ(assets->GetBank(cAssetManager::BANK_GROUP_PATH, 0)->GetHeap(),
              assets->GetAnimHeap(cAssetManager::ANIM_HEAP_BOSS));
    // A missing bank loads nothing and leaves the group as it was.
    EXPECT_FALSE(assets->LoadDownloadedAnimBank("data/anim/absent.big"));
    EXPECT_EQ(assets->GetBankCount(cAssetManager::BANK_GROUP_DOWNLOADED), 0);
}

// The zone loader's update thread reads the load manager on every pass, so the asset manager's
// shutdown, which frees that manager, ends and joins the loader's threads first.
TEST_F(AssetManagerTest, TheShutdownEndsTheZoneLoaderThreadsBeforeTheLoadManagerGoes) {
    // Created directly and not through a scope, because the test has to destroy the manager
    // halfway and look at what is left.
    ASSERT_NE(cAssetManager::Create(), nullptr);
    // A request count above zero shows that creating the asset manager has set up the load
    // manager, so the later zero means it was really freed.
    ASSERT_GT(GetAsyncLoadManager().GetRequestCount(), 0);
    cZoneAsyncLoader* loader = cZoneAsyncLoader::Create(tZoneAsyncLoaderSettings{});
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->AreThreadsRunning());
    // Held, the loader's update pass looks at the load manager each time it runs.
    loader->HoldAsyncLoadManager();
    cAssetManager::Destroy();
    // Only the threads are gone. The loader itself still exists, so the test can release its hold
    // and destroy it afterwards.
    EXPECT_FALSE(loader->AreThreadsRunning());
    EXPECT_EQ(GetAsyncLoadManager().GetRequestCount(), 0);
    loader->UnholdAsyncLoadManager();
    cZoneAsyncLoader::Destroy();
}

TEST_F(AssetManagerTest, TheFiveAnimationHeapsAreRegisteredInOrder) {
    cAssetManagerScope assets;
    const char* names[] = {"Default Anim heap", "Boss Anim heap", "Specialized Bulk Actor Anim heap", "DLC Anim heap",
                           "Specialized Survivor Anim heap"};
    const uint32_t sizes[] = {10727424, 983040, 1085440, 606208, 694272};
    for (int32_t heap = 0; heap < cAssetManager::NUM_ANIM_HEAPS; ++heap) {
        const int32_t index = assets->GetAnimHeap(heap);
        ASSERT_GT(index, 0);
        EXPECT_STREQ(cMemSystem::GetHeapName(index), names[heap]);
        EXPECT_EQ(cMemSystem::GetHeapSize(index), sizes[heap]);
        if (heap > 0) {
            // Heap indexes are handed out as the heaps are registered, so rising indexes prove the
            // order.
            EXPECT_GT(index, assets->GetAnimHeap(heap - 1));
        }
    }
    // The weapon budget has one slot for each custom row, 28 in all.
    EXPECT_EQ(assets->GetBudgets().mWeapon.mNumSlots, 28);
    EXPECT_EQ(assets->GetBudgets().mSurvivor.mHeap, assets->GetAnimHeap(cAssetManager::ANIM_HEAP_SURVIVOR));
}

// ---- Unified and level assets ----

TEST_F(AssetManagerTest, UnifiedAssetsStopAtTheSlotCapacityAndRefuseWhatTheyCannotServe) {
    std::vector<std::string> names;
    // Starting at 1000 gives every name four digits, so sorting by name and by number agree and
    // the first entry stays first. That entry is a texture and the other 129 are models.
    for (int32_t i = 0; i < 130; ++i) names.push_back("m" + std::to_string(1000 + i) + (i == 0 ? ".qzt" : ".big"));
    ASSERT_TRUE(WriteAssetArchive("data/unifiedassets1.big", names));
    ASSERT_TRUE(WriteTestArchive("data/unifiedassets2.big", {"a.big"}));
    ASSERT_TRUE(WriteTestArchive("data/unifiedassets3.big", {"b.big"}));
    cAssetManagerScope assets;
    testing::internal::CaptureStdout();
    // The key picks the file: key 1 loads "unifiedassets1.big".
    assets->LoadUnifiedAssets(1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("hold 130 entries; only the first 129 are loaded"),
              std::string::npos);
    const cAssetManager::tUnifiedSlot& slot = assets->GetUnifiedSlot(0);
    ASSERT_EQ(slot.mCount, 129);
    EXPECT_EQ(slot.mKey, 1);
    EXPECT_EQ(slot.mEntries[0].mKind, cAssetManager::UNIFIED_TEXTURE);
    EXPECT_EQ(slot.mEntries[1].mKind, cAssetManager::UNIFIED_MODEL);
    // A slot holds 129 entries, so the last of the 130 names is left out. One of those loaded is
    // the texture, which leaves 128 models.
    EXPECT_EQ(LiveModels(), 128);
    EXPECT_EQ(LiveTextures(), 1);
    EXPECT_EQ(TextureName(slot.mEntries[0].mHandle), "m1000");

    assets->LoadUnifiedAssets(2);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // The two slots are taken by keys 1 and 2, so the third key is refused with an assert and
    // loads nothing: the count is 128 models plus the one of key 2.
    assets->LoadUnifiedAssets(3);
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to load unified asset!"));
    EXPECT_EQ(LiveModels(), 129);
    cAssertRecorder::Clear();
    // No slot holds key 7. The release must report that and leave the loaded slots alone.
    assets->ReleaseUnifiedAssets(7);
    EXPECT_TRUE(cAssertRecorder::Saw("Cannot find the asset!"));
    EXPECT_EQ(LiveModels(), 129);

    // Releases the 128 models and the texture, so only the model of key 2 remains, and marks the
    // slot as free with key -1.
    assets->ReleaseUnifiedAssets(1);
    EXPECT_EQ(LiveModels(), 1);
    EXPECT_EQ(LiveTextures(), 0);
    EXPECT_EQ(assets->GetUnifiedSlot(0).mKey, -1);
    // The freed slot serves the next key.
    assets->LoadUnifiedAssets(3);
    EXPECT_EQ(assets->GetUnifiedSlot(0).mKey, 3);
}

TEST_F(AssetManagerTest, EachLevelLoadsItsOwnAssetsAndItsReleaseGivesThemBack) {
    for (const char* name : {"data/models/environment/skybox.big", "data/models/environment/skybox.tex",
                             "data/models/interactables/ropelink.big",
                             "data/models/interactables/ropelink.tex", "data/models/interactables/noose_link.big",
                             "data/models/interactables/noose_link.tex", "data/models/interactables/noose.big",
                             "data/models/interactables/noose.tex"})
        Touch(name);
    ASSERT_TRUE(WriteTestArchive("data/unifiedassets1.big", {"chip.big"}));
    // The archive holds 17 models, which are four figures, a skeleton, a seat and eleven
    // animations, and five texture sets. They fill the model entries 98 to 114 and the resource
    // entries 15 to 19.
    std::vector<std::string> crowd = {"scrdfem1.big", "scrdfem1.tex", "scrdmal1.big", "scrdmal1.tex",
                                      "scrdmal2.big", "scrdmal2.tex", "scrdmal3.big", "scrdmal3.tex",
                                      "crwdskel.big", "seat.big",     "seat.tex"};
    for (const char* anim : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b"})
        crowd.push_back(std::string("crwdanm") + anim + ".big");
    ASSERT_TRUE(WriteAssetArchive("data/models/crowd/spritecrowd.big", crowd));

    struct tCase {
        // Each case lists the entries a level must fill; mUnifiedKey is -1 for a level without
        // unified assets.
        int32_t mLevel;
        tLevelAssetOptions mOptions;
        std::vector<int32_t> mModels;
        std::vector<int32_t> mResources;
        int32_t mUnifiedKey;
    };
    std::vector<int32_t> crowdModels;
    for (int32_t entry = 98; entry <= 114; ++entry) crowdModels.push_back(entry);
    const tCase cases[] = {
        {LEVEL_FOOD_BARN, {0, true, false}, {1, 89}, {1, 6}, -1},
        {LEVEL_KCOT_BATTLE, {0, false, false}, {89}, {6}, -1},
        {LEVEL_SOUTH_PLAZA, {0, false, false}, {90, 91}, {7, 8}, -1},
        {LEVEL_CORVANE_CASINO, {0, false, false}, {}, {}, 1},
        {LEVEL_ARENA_STADIUM, {0, false, true}, crowdModels, {15, 16, 17, 18, 19}, -1},
    };
    cAssetManagerScope assets;
    for (const tCase& c : cases) {
        // Taken anew for each level, so the check after the release catches a model left behind by
        // that level and not by an earlier one.
        const int32_t before = LiveModels();
        assets->LoadLevelAssets(c.mLevel, c.mOptions);
        for (int32_t entry : c.mModels) EXPECT_GE(assets->GetSharedModelId(entry), 0) << c.mLevel << " " << entry;
        for (int32_t entry : c.mResources) EXPECT_GE(assets->GetSharedResourceId(entry), 0) << c.mLevel << " " << entry;
        EXPECT_EQ(assets->GetUnifiedSlot(0).mKey, c.mUnifiedKey) << c.mLevel;
        // The unified archive holds one model that has no entry in the shared table, so a level
        // with a unified key is expected to add one more than its list.
        EXPECT_EQ(LiveModels() - before, static_cast<int32_t>(c.mModels.size()) + (c.mUnifiedKey >= 0 ? 1 : 0));
        assets->ReleaseLevelAssets();
        EXPECT_EQ(LiveModels(), before) << c.mLevel;
        for (int32_t entry : c.mModels) EXPECT_EQ(assets->GetSharedModelId(entry), -1);
        EXPECT_EQ(assets->GetUnifiedSlot(0).mKey, -1);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // The crowd is skipped while the sprite crowd is off, and a missing crowd archive is reported.
    assets->SetSpriteCrowdEnabled(false);
    assets->LoadLevelAssets(LEVEL_ARENA_STADIUM, {0, false, true});
    EXPECT_EQ(assets->GetSharedModelId(98), -1);
    assets->SetSpriteCrowdEnabled(true);
    // The archive has to be gone before the next load, which then reports the failure through an
    // assert and leaves the entry empty.
    std::filesystem::remove("data/models/crowd/spritecrowd.big");
    assets->LoadLevelAssets(LEVEL_ARENA_STADIUM, {0, false, true});
    EXPECT_TRUE(cAssertRecorder::Saw("result && \"Couldn't load the file!\""));
    EXPECT_EQ(assets->GetSharedModelId(98), -1);
}

// ---- Custom rows ----

class CustomRowTest : public AssetManagerTest {
protected:
    // Loads a row's bank from a fresh archive.
    void LoadRow(int32_t row, const std::string& path) {
        // A row is filled in two steps, the request and then the load with the same path. A failed
        // ASSERT leaves this helper only, so the calling test would go on without the row.
        ASSERT_TRUE(WriteTestBank(path, {"swing"}));
        ASSERT_TRUE(mAssets->RequestCustomRow(row, path.c_str()));
        ASSERT_TRUE(mAssets->LoadCustomRowAnimation(row, path.c_str(), 6, 0));
    }
    // The broadcast handler is a plain function and cannot reach the fixture, so the events are
    // gathered in a static list. It lives on from test to test and has to be cleared before each
    // use.
    static std::vector<cPropWeaponAnimBankLoadBroadcastEvent>& Seen() {
        static std::vector<cPropWeaponAnimBankLoadBroadcastEvent> seen;
        return seen;
    }
    static void Record(cScene*, const tBroadcastMessage&, cBroadcastEvent* event) {
        // The type is compared before the cast, because the handler receives the base class. The
        // event is stored as a copy, so the list does not depend on how long the original lives.
        if (event != nullptr && event->mBroadcastType == cPropWeaponAnimBankLoadBroadcastEvent::TYPE)
            Seen().push_back(*static_cast<cPropWeaponAnimBankLoadBroadcastEvent*>(event));
    }
    // The rows written for a player and read back on a second machine.
    std::vector<cPropWeaponAnimBankLoadBroadcastEvent> RoundTrip(int32_t player, uint32_t* count) {
        uint8_t bytes[4096] = {};
        cAIMemoryStream writer(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        mWorld.Scene().SetLocalUserPlayer(player);
        EXPECT_TRUE(mAssets->SerialiseCustomRows(writer, cursor, &mWorld.Scene()));
        *count = bytes[0];
        Seen().clear();
        mWorld.Broadcasts().SetHandler(cPropWeaponAnimBankLoadBroadcastEvent::TYPE, Record);
        // The reader is given only the bytes that were written, so a read past the end would fail,
        // and the equal cursors below show that none were left over.
        cAIMemoryStream reader(bytes, cursor, true);
        uint32_t readCursor = 0;
        EXPECT_TRUE(mAssets->SerialiseCustomRows(reader, readCursor, &mWorld.Scene()));
        EXPECT_EQ(readCursor, cursor);
        return Seen();
    }

    gametest::cGameWorld mWorld;
    // Declared after mWorld, so it is destroyed first. As a member it is also built before SetUp
    // runs and destroyed after TearDown, unlike the scopes the other tests create in their bodies.
    cAssetManagerScope mAssets;
};

TEST_F(CustomRowTest, ARowLoadsOnlyTheBankItWasRequestedFor) {
    ASSERT_TRUE(WriteTestBank("data/anim/weapon/bat.big", {"swing"}));
    EXPECT_FALSE(mAssets->LoadCustomRowAnimation(0, "data/anim/weapon/bat.big", 6, 0));  // not requested
    ASSERT_TRUE(mAssets->RequestCustomRow(0, "data/anim/weapon/bat.big"));
    EXPECT_EQ(mAssets->GetCustomRow(0)->mState, cAssetManager::CUSTOM_ROW_REQUESTED);
    // Row 0 waits for the bat, so another bank is refused and the request stays open for the right
    // one.
    EXPECT_FALSE(mAssets->LoadCustomRowAnimation(0, "data/anim/weapon/pipe.big", 6, 0));
    // The last row is 27, so 28 is the first index outside the table.
    EXPECT_FALSE(mAssets->RequestCustomRow(28, "data/anim/weapon/bat.big"));
    EXPECT_FALSE(mAssets->LoadCustomRowAnimation(28, "data/anim/weapon/bat.big", 6, 0));
    ASSERT_TRUE(mAssets->LoadCustomRowAnimation(0, "data/anim/weapon/bat.big", 6, 0));
    EXPECT_EQ(mAssets->GetCustomRow(0)->mState, cAssetManager::CUSTOM_ROW_LOADED);
    EXPECT_EQ(mAssets->GetBankCount(cAssetManager::BANK_GROUP_WEAPON), 1);
    EXPECT_TRUE(mAssets->FindAnimationAnyBank(HashName("swing")));
    // The rows' banks go with the level.
    mAssets->ReleaseLevelAssets();
    EXPECT_EQ(mAssets->GetBankCount(cAssetManager::BANK_GROUP_WEAPON), 0);
    EXPECT_EQ(mAssets->GetCustomRow(0)->mState, cAssetManager::CUSTOM_ROW_EMPTY);
}

// A weapon bank is found only in the selected player's rows, and only once its bank is loaded.
TEST_F(CustomRowTest, TheWeaponBankSearchKeepsToThePlayersRows) {
    // Row 3 belongs to player 0, whose rows are 0 to 13, and row 16 to player 1, who has 14 to 27.
    LoadRow(3, "data/anim/weapon/bat.big");
    LoadRow(16, "data/anim/weapon/pipe.big");
    // Requested but never loaded, so a search for the axe has to come back empty although the row
    // knows its name.
    ASSERT_TRUE(mAssets->RequestCustomRow(1, "data/anim/weapon/axe.big"));
    const struct {
        int32_t mPlayer;
        const char* mName;
        int32_t mRow;
    } cases[] = {{0, "data/anim/weapon/bat.big", 3},   {1, "data/anim/weapon/bat.big", -1},
                 {2, "data/anim/weapon/bat.big", 3},   {-1, "data/anim/weapon/pipe.big", 16},
                 {1, "data/anim/weapon/pipe.big", 16}, {0, "data/anim/weapon/pipe.big", -1},
                 {0, "data/anim/weapon/axe.big", -1},  {0, "data/anim/weapon/none.big", -1}};
    // Players 0 and 1 see only their own half. Any other player number, such as 2 or -1, searches
    // all 28 rows.
    for (const auto& c : cases) EXPECT_EQ(mAssets->FindWeaponAnimBank(c.mPlayer, c.mName), c.mRow) << c.mName;
    EXPECT_EQ(mAssets->FindWeaponAnimBank(0, nullptr), -1);
}

TEST_F(CustomRowTest, UseCountsOutsideTheRowsReadZeroAndAreNotWritten) {
    const int32_t rows[] = {0, 13, 27};
    for (int32_t row : rows) {
        mAssets->SetWeaponAnimBankRefs(row, row + 1);
        EXPECT_EQ(mAssets->GetWeaponAnimBankRefs(row), row + 1);
    }
    for (int32_t row : {-1, 28, 1000}) {
        mAssets->SetWeaponAnimBankRefs(row, 5);
        EXPECT_EQ(mAssets->GetWeaponAnimBankRefs(row), 0) << row;
    }
    // Checked again after the writes outside the table, in case one of them landed in a real row.
    for (int32_t row : rows) EXPECT_EQ(mAssets->GetWeaponAnimBankRefs(row), row + 1);
}

TEST(CustomRowRangeTest, EachPlayerHasHalfTheRows) {
    const int32_t cases[][3] = {{0, 0, 14}, {1, 14, 14}, {2, 0, 28}, {-1, 0, 28}};
    for (const auto& c : cases) {
        // -5 is none of the expected answers, so an output the function leaves unset shows up as a
        // failure.
        int32_t first = -5, count = -5;
        cAssetManager::GetCustomRowRange(c[0], first, count);
        EXPECT_EQ(first, c[1]) << c[0];
        EXPECT_EQ(count, c[2]) << c[0];
    }
}

TEST(CustomRowStatusTest, TheBankDisplayNamesEachStatusInEightCharacters) {
    // The four valid states are padded with blanks to a common width. A state on either side of
    // the range gives "invalid".
    const struct {
        int32_t mState;
        const char* mName;
    } cases[] = {{0, "Idle    "}, {1, "Issuing "}, {2, "Issued  "}, {3, "Complete"}, {4, "invalid"}, {-1, "invalid"}};
    for (const auto& c : cases) {
        cAssetManager::tCustomRow row;
        row.mState = c.mState;
        EXPECT_STREQ(cAssetManager::GetCustomRowStatusName(row), c.mName) << c.mState;
    }
}

TEST_F(CustomRowTest, TheShortNameDropsFolderExtensionAndAStreamedPrefix) {
    ASSERT_TRUE(WriteTestArchive("data/streamedassets.big", {"anm_hammer.big"}));
    // Opens the streamed archive, which the name lookup needs to tell a streamed bank from a loose
    // one.
    LoadGlobalAssets(*mAssets);
    LoadRow(0, "data/anim/weapon/anm_bat.big");
    // Loaded under the bare name that the archive lists, so its "anm_" prefix is dropped. The bat
    // in row 0 has the same prefix but a path outside the archive, and keeps it.
    LoadRow(1, "anm_hammer.big");
    LoadRow(2, "data/anim/weapon/chainsaw.big");
    struct tCase {
        int32_t mRow;
        int32_t mSize;
        const char* mName;
    } cases[] = {{0, 50, "anm_bat"}, {1, 50, "hammer"}, {2, 50, "chainsaw"}, {2, 5, "chai"}, {2, 1, ""}, {3, 50, ""}};
    for (const tCase& c : cases) {
        char buffer[64];
        // The buffer starts full of letters, so a missing terminator would show up as trailing
        // text.
        std::memset(buffer, 'x', sizeof(buffer));
        mAssets->GetAnimationShortName(c.mRow, buffer, c.mSize);
        EXPECT_STREQ(buffer, c.mName) << c.mRow << " " << c.mSize;
    }
}

TEST_F(CustomRowTest, TheRowsOfTheLocalPlayerTravelAsBankLoadEvents) {
    LoadRow(1, "data/anim/weapon/bat.big");
    LoadRow(3, "data/anim/weapon/pipe.big");
    LoadRow(15, "data/anim/weapon/saw.big");
    struct tCase {
        int32_t mPlayer;
        std::vector<int32_t> mSlots;
    } cases[] = {{0, {1, 3}}, {1, {15}}, {2, {1, 3, 15}}};
    for (const tCase& c : cases) {
        uint32_t count = 0;
        const std::vector<cPropWeaponAnimBankLoadBroadcastEvent> events = RoundTrip(c.mPlayer, &count);
        EXPECT_EQ(count, c.mSlots.size());
        ASSERT_EQ(events.size(), c.mSlots.size()) << c.mPlayer;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].mAction, 0);
            EXPECT_EQ(events[i].mPlayerId, c.mPlayer);
            // The slot is the number of the row in the whole table, not its place within the
            // player's half: player 1's row travels as 15, not as 1.
            EXPECT_EQ(events[i].mSlotId, c.mSlots[i]);
        }
        // The file name travels without its folder and extension, so the receiver sees "bat" for
        // "data/anim/weapon/bat.big".
        EXPECT_STREQ(events[0].mFilename, c.mPlayer == 1 ? "saw" : "bat");
    }
}

TEST_F(CustomRowTest, AReadRefusesMoreRowsThanThePlayerHasBeforeReadingAny) {
    struct tCase {
        int32_t mPlayer;
        uint32_t mCount;
        bool mAccepted;
    } cases[] = {{0, 15, false}, {1, 15, false}, {3, 29, false}, {0, 0, true}, {3, 0, true}};
    mWorld.Broadcasts().SetHandler(cPropWeaponAnimBankLoadBroadcastEvent::TYPE, Record);
    for (const tCase& c : cases) {
        uint8_t bytes[8] = {uint8_t(c.mCount), 0, 0, 0, 0, 0, 0, 0};
        cAIMemoryStream reader(bytes, sizeof(bytes), true);
        uint32_t cursor = 0;
        mWorld.Scene().SetLocalUserPlayer(c.mPlayer);
        Seen().clear();
        testing::internal::CaptureStdout();
        EXPECT_EQ(mAssets->SerialiseCustomRows(reader, cursor, &mWorld.Scene()), c.mAccepted) << c.mPlayer;
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("refused") != std::string::npos, !c.mAccepted) << log;
        // The four bytes of the count are read in every case. A refusal stops right there, before
        // any row is touched.
        EXPECT_EQ(cursor, 4u);
        EXPECT_TRUE(Seen().empty());
    }
    // An event cut short, or one longer than its bytes, is refused and not sent.
    const uint8_t shortEvent[] = {1, 0, 0, 0, 3, 0, 'b', 'a'};
    const uint8_t padded[] = {1, 0, 0, 0, 4, 1, 0, 0x0F, 0};
    // Both buffers announce one row, which player 0 is allowed, so the refusal has to come from
    // the event's own bytes.
    for (const auto& bytes : {std::vector<uint8_t>(std::begin(shortEvent), std::end(shortEvent)),
                              std::vector<uint8_t>(std::begin(padded), std::end(padded))}) {
        // The loop variable is const and the stream takes a pointer it could also write through,
        // so it gets a copy.
        std::vector<uint8_t> copy = bytes;
        cAIMemoryStream reader(copy.data(), static_cast<uint32_t>(copy.size()), true);
        uint32_t cursor = 0;
        mWorld.Scene().SetLocalUserPlayer(0);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mAssets->SerialiseCustomRows(reader, cursor, &mWorld.Scene()));
        // The captured text is thrown away; the capture only keeps the refusal lines out of the
        // test output.
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(Seen().empty());
    }
}

}  // namespace
