// The asynchronous object creator: row limits, creation flags by row type, GPU-pending texture sets,
// missing-asset stand-ins, given-up rows, merged archives and weapon animation slots.
#include "source/common/ai/zonemanager/asyncobjectcreator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/gpuassetcreationhelper.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneloadrequest.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "tools/renderdata/renderdata.h"
#include "tools/zonewrite/zonewrite.h"

namespace {

// Stands in for the game side of the streaming world: it hands out the handles a test has put in
// its fields and appends what it is told to vectors. A test reads the vector sizes as call counts,
// so a service that was not called shows up as an empty vector.
class cRecordingServices : public cStreamingWorldServices {
public:
    int32_t GetTextureHeap() override { return mHeap; }
    int32_t GetModelHeap() override { return mHeap; }
    int32_t TakeMissingPropModel() override { return Take(mMissingModel); }
    int32_t TakeDefaultTextureSet() override {
        // Texture sets are counted through their own call, so this cannot go through Take, which
        // adds a reference to a render resource handle.
        cSubmitRender::Instance().AddTextureSetReference(mDefaultTextureSet);
        return mDefaultTextureSet;
    }
    int32_t TakeDefaultIcon() override { return Take(mDefaultIcon); }
    void SetStreamedPropVisuals(uint32_t propId, const tStreamedPropVisuals& visuals) override {
        mVisualsOf.push_back(propId);
        mVisuals.push_back(visuals);
    }
    bool SetPropAlternateTextureSet(uint32_t propId, int32_t textureSet) override {
        mAlternates.push_back({propId, textureSet});
        // The attempt is recorded before the answer is given, so a test sees the call whatever
        // mPropExists says.
        return mPropExists;
    }
    bool LoadWeaponAnimationBank(int32_t, int32_t slot, const void*, uint32_t) override {
        mBanksLoaded.push_back(slot);
        return true;
    }
    void BumpWeaponAnimationSlot(int32_t slot) override { mBumped.push_back(slot); }
    // Player 0 is the current one, which matters to the weapon animation cases below.
    int32_t GetCurrentPlayer() override { return 0; }
    bool GetStreamedPropFiles(const tStreamedPropDefinition&, tStreamedPropFiles* files) override {
        *files = mFiles;
        return true;
    }
    int32_t SetCharacterModel(int32_t, int32_t, int32_t) override {
        // The mode must be sampled during the call. Once the creator has returned, the mode is
        // back to its earlier value and a test could no longer tell which one the instances were
        // made under.
        mCharacterModelModes.push_back(ModelHeapMode());
        return 0;
    }
    int32_t CreateIconGroup(const int32_t*, int32_t count) override {
        // One element per call, holding that call's icon count. The size of the vector is
        // therefore the number of groups, not the number of icons.
        mIconGroupSizes.push_back(count);
        return 7;
    }
    static int32_t Take(int32_t handle) {
        cSubmitRender::Instance().AddReference(handle);
        return handle;
    }

    int32_t mHeap = 0;
    int32_t mMissingModel = -1, mDefaultTextureSet = -1, mDefaultIcon = -1;
    bool mPropExists = true;
    std::vector<uint32_t> mVisualsOf;
    std::vector<tStreamedPropVisuals> mVisuals;
    std::vector<std::pair<uint32_t, int32_t>> mAlternates;
    std::vector<int32_t> mBanksLoaded, mBumped, mIconGroupSizes;
    std::vector<uint32_t> mCharacterModelModes;
    tStreamedPropFiles mFiles;
};

class cObjectCreatorTest : public ::testing::Test {
protected:
    // The render tables, the recorded assertions and the load log outlive a single test, so they
    // are emptied before anything is wired. The world then points at the services, creator,
    // definitions and unloader, while the creator and the unloader point back at the world.
    void SetUp() override {
        cSubmitRender::Instance().Clear();
        testsupport::cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
        mServices.mHeap = mHeap.Index();
        mWorld.mServices = &mServices;
        mWorld.mObjectCreator = &mCreator;
        mWorld.mPropDefs = &mPropDefs;
        mWorld.mUnloader = &mUnloader;
        mUnloader.SetWorld(&mWorld);
        mCreator.SetWorld(&mWorld);
    }
    void TearDown() override {
        // Queued creations still hold references to their resources, so the queue is run before
        // the render tables are emptied.
        GetGPUAssetCreationHelper().ProcessQueue();
        cSubmitRender::Instance().Clear();
        testsupport::cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    // Takes a row with the test heap in all four heap arguments and writes the id straight into
    // it. The result of AddRequest goes to GetRow unchecked, so a free row is a precondition; the
    // test of the full table calls AddRequest itself for the refused request.
    int32_t Row(int32_t type, uint32_t id) {
        const int32_t row = mCreator.AddRequest(type, mHeap.Index(), mHeap.Index(), mHeap.Index(), mHeap.Index(), 2);
        mCreator.GetRow(row)->mId = id;
        return row;
    }
    // A small .qzt image of our texture writer.
    static zonewrite::tBytes Image(int32_t side = 4) {
        return renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, side, side,
                                                            renderdata::SolidPixels(side, side, 0xFF808080u)));
    }
    // A texture set: an archive of small .qzt images.
    static std::vector<uint8_t> SetArchive(const std::vector<std::string>& names, int32_t side = 4) {
        std::vector<zonewrite::tEntry> entries;
        for (const std::string& name : names) entries.push_back({name, Image(side)});
        zonewrite::tBytes image;
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and so do
        // not compile in a function that returns one.
        EXPECT_TRUE(zonewrite::MakeArchiveImage(entries, &image));
        return image;
    }
    // Entries of size bytes; a ".tex" entry is a texture set of one texture, a ".bct" icon an image.
    static std::vector<uint8_t> Archive(const std::vector<std::string>& names, uint32_t size = 8) {
        std::vector<zonewrite::tEntry> entries;
        const auto endsWith = [](const std::string& name, const char* tail) {
            // The length test comes first so that the subtraction cannot wrap on a short name. A
            // bare ".tex" has length 4 and counts as an ordinary entry, while for "bench.tex"
            // (length 9) the four characters from position 5 are compared.
            return name.size() > 4 && name.compare(name.size() - 4, 4, tail) == 0;
        };
        for (const std::string& name : names) {
            if (endsWith(name, ".tex"))
                entries.push_back({name, SetArchive({name.substr(0, name.size() - 4) + "_diffuse"})});
            else if (endsWith(name, ".bct"))
                entries.push_back({name, Image()});
            else
                entries.push_back({name, zonewrite::tBytes(size, 3)});
        }
        zonewrite::tBytes image;
        EXPECT_TRUE(zonewrite::MakeArchiveImage(entries, &image));
        return image;
    }

    // Declared first, so it is destroyed last, after the members below that take memory from it.
    testsupport::cTestHeap mHeap{0x400000, "object creator test heap"};
    // The texture set table; it goes before the heap that holds the sets' arrays.
    rendertesting::cNullRenderObject mRenderObject;
    cRecordingServices mServices;
    tStreamingWorld mWorld;
    cAsyncObjectCreator mCreator;
    cPropDefManager mPropDefs;
    cZoneUnloader mUnloader;
};

// The value is 0x201F0005. The services and the unloader see the same prop as 0x40000005: the
// definition number stays, while type and zone are replaced by the 0x40000000 bit.
constexpr uint32_t STREAMED_PROP_ID = (2u << 28) | (31u << 16) | 5u;  // type 2, zone 31, definition 5

TEST_F(cObjectCreatorTest, RefusesARequestWhenEveryRowIsTaken) {
    // Rows must come out in order from 0 up to the last one; the ASSERT stops at the first gap,
    // since the refusal below means something only with a full table.
    for (int32_t i = 0; i < cAsyncObjectCreator::NUM_ROWS; ++i) ASSERT_EQ(Row(4, 0), i);
    EXPECT_EQ(mCreator.AddRequest(4, 0, 0, 0, 0, 2), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Not enough slot for cAsyncObjectCreator"));
    ASSERT_EQ(cZoneManager::GetLoadLogNameCount(), 1);
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "Not enough slot for cAsyncObjectCreator");
    // A freed row is found again from the cursor on.
    mCreator.Reset();
    EXPECT_EQ(Row(4, 0), 0);
}

// One row of each listed type gets a model and a texture set, and both must carry the flags of
// that row type: the model as its creation flags, the texture as its category.
TEST_F(cObjectCreatorTest, CreationFlagsFollowTheRowType) {
    const struct {
        int32_t mRowType;
        uint32_t mCreationFlags;
    } cases[] = {{1, 16}, {2, 17}, {4, 3}, {5, 3}, {6, 3}};
    const uint8_t data[4] = {1, 2, 3, 4};
    int32_t n = 0;
    for (const auto& c : cases) {
        const int32_t row = Row(c.mRowType, (1u << 28) | (2u << 16) | 1u);
        mCreator.AddExpectedAsset(row, ASSETTYPE_MODEL);
        mCreator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
        // This bank is expected but not delivered. It keeps the row incomplete, so both
        // CreateObject calls answer false and the handles can still be read from the row
        // afterwards.
        mCreator.AddExpectedAsset(row, ASSETTYPE_ANIMATIONBANK);
        EXPECT_FALSE(mCreator.CreateObject(row, ASSETTYPE_MODEL, "data/a/chair.big", data, 4, 0));
        // The increment happens here, so the set and its texture get different numbers: the first
        // case makes "chair0.tex" holding "chair_diffuse1".
        const std::string setName = "chair" + std::to_string(n++) + ".tex";  // one set per case
        // Textures are shared by name and category: each case names its own.
        const std::vector<uint8_t> textures = SetArchive({"chair_diffuse" + std::to_string(n)});
        EXPECT_FALSE(mCreator.CreateObject(row, ASSETTYPE_TEXTURESET, setName.c_str(), textures.data(),
                                           static_cast<uint32_t>(textures.size()), 0));
        const tRenderResource* model = cSubmitRender::Instance().GetResource(mCreator.GetAsset(row, ASSETTYPE_MODEL));
        const int32_t set = mCreator.GetAsset(row, ASSETTYPE_TEXTURESET);
        ASSERT_NE(model, nullptr);
        ASSERT_EQ(cSubmitRender::Instance().GetTextureSetTextureCount(set), 1) << c.mRowType;
        // The set's textures take the row's category; the caller keeps the buffer.
        const tTexture* texture =
            cSubmitRender::Instance().GetTexture(cSubmitRender::Instance().GetTextureSetTexture(set, 0));
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(model->mName, "chair.big");  // named without the path
        EXPECT_EQ(model->mCreationFlags, c.mCreationFlags) << c.mRowType;
        // Unlike the creation flags, this value is the same for all five row types.
        EXPECT_EQ(model->mFlags, 0x10u);
        EXPECT_EQ(texture->mCategory, c.mCreationFlags) << c.mRowType;
        mCreator.Reset();
        cSubmitRender::Instance().Clear();
    }
}

// Follows one row through its stages: created with one pending hold, moved to the finish queue
// when the GPU helper runs, and applied and freed by the next Update.
TEST_F(cObjectCreatorTest, ATextureSetFromAnArchiveCompletesOnlyOnceTheGpuHelperHasRun) {
    const int32_t row = Row(ASYNCROW_ALTERNATE_TEXTURE_SET, (2u << 28) | 9u);
    mCreator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
    // Neither name ends in ".tex" or ".bct", so both entries are 64 filler bytes and not images;
    // the set still counts two textures.
    std::vector<uint8_t> image = Archive({"door_diffuse", "door_normal"}, 64);
    cBigFile archive(image.data(), image.size(), false);
    EXPECT_FALSE(mCreator.CreateFromArchive(row, ASSETTYPE_TEXTURESET, "door_alt.tex", archive, 0));
    const int32_t set = mCreator.GetAsset(row, ASSETTYPE_TEXTURESET);
    EXPECT_EQ(cSubmitRender::Instance().GetTextureSetTextureCount(set), 2);
    EXPECT_EQ(mCreator.GetRow(row)->mPending, 1);
    // An unfinished set can already be found by name. The flag is what tells a caller that its
    // textures are not ready yet, and it turns false once the row is through.
    bool notCompleted = false;
    EXPECT_EQ(cSubmitRender::Instance().FindTextureSet("door_alt.tex", false, &notCompleted), set);
    EXPECT_TRUE(notCompleted);
    // An Update before the helper has run must change nothing: the row's hold is still there and
    // the finish queue has nothing for it.
    mCreator.Update();
    EXPECT_TRUE(mServices.mAlternates.empty());
    GetGPUAssetCreationHelper().ProcessQueue();  // the uploads, then the row's finish
    EXPECT_TRUE(mServices.mAlternates.empty());
    EXPECT_EQ(mCreator.GetFinishQueueCount(), 1);
    mCreator.Update();
    ASSERT_EQ(mServices.mAlternates.size(), 1u);
    // The row id 0x20000009 has zone 0 and definition 9, which reaches the service as 0x40000009.
    EXPECT_EQ(mServices.mAlternates[0].first, 9u | 0x40000000u);
    EXPECT_EQ(mServices.mAlternates[0].second, set);
    EXPECT_FALSE(mCreator.GetRow(row)->mInUse);
    EXPECT_EQ(cSubmitRender::Instance().FindTextureSet("door_alt.tex", false, &notCompleted), set);
    EXPECT_FALSE(notCompleted);
}

// Combines a set of two textures with a set of one, then releases the parts before the result, to
// show that the combined set holds references of its own.
TEST_F(cObjectCreatorTest, MergedSetsTakeThePartsTexturesAndGiveTheTextureHeapBack) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The counts are compared with this starting value and not with zero, so textures that existed
    // before the test do not matter.
    const int32_t texturesBefore = render.GetTextureManager()->GetCount();
    // The differences taken from this value are unsigned. If more memory were free at the end than
    // at the start, the result would wrap to a huge number and fail the upper limit of 64, so that
    // check catches too much freed as well as too little.
    const uint32_t before = cMemSystem::GetTotalFree(mHeap.Index());
    // Both loads take their memory from the heap pushed here. The pop after them must match this
    // push, or later texture loads would go on using the test heap.
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
    std::vector<uint8_t> first = SetArchive({"a_diffuse", "a_normal"}, 16);
    std::vector<uint8_t> second = SetArchive({"b_diffuse"}, 32);
    const uint32_t keep = cSubmitRender::TEXTURE_SET_KEEP_IMAGE;
    const int32_t parts[2] = {
        render.LoadTextureSet(first.data(), first.size(), "part0", MAP_RENDER_MISC_TEX, 16, keep),
        render.LoadTextureSet(second.data(), second.size(), "part1", MAP_RENDER_MISC_TEX, 16, keep)};
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    EXPECT_GT(before - cMemSystem::GetTotalFree(mHeap.Index()), 0u);  // the sets' texture lists
    const int32_t merged = render.CreateCombinedTextureSet("common", parts, 2);
    EXPECT_EQ(render.GetTextureSetTextureCount(merged), 3);
    // The parts keep theirs: each texture is held by its part and by the combined set.
    EXPECT_EQ(render.GetTextureSetTextureCount(parts[0]), 2);
    EXPECT_EQ(render.GetTexture(render.GetTextureSetTexture(merged, 2))->GetRefCount(), 2);
    // Each release drops the part's own reference. The textures go from two holders to one, so the
    // combined set still lists all three.
    render.ReleaseTextureSet(parts[0]);
    render.ReleaseTextureSet(parts[1]);
    EXPECT_EQ(render.GetTextureSetTextureCount(merged), 3);
    // The last release of the set frees its textures and their memory.
    render.ReleaseTextureSet(merged);
    EXPECT_EQ(render.GetTextureManager()->GetCount(), texturesBefore);
    // (Alignment slack between freed blocks aside.)
    EXPECT_LE(before - cMemSystem::GetTotalFree(mHeap.Index()), 64u);
}

// Resolves each of four expected assets in a different way: the model by the missing-prop model,
// the second set by the default set, the first set by a real file, and the icon by no longer
// waiting for it. The prop must appear after the last one and not earlier.
TEST_F(cObjectCreatorTest, MissingFilesGetTheSharedStandInsAndTheObjectStillAppears) {
    mServices.mMissingModel = cSubmitRender::Instance().CreateModel(nullptr, 0, "MissingProp", 3, 0);
    mServices.mDefaultTextureSet = cSubmitRender::Instance().GetTextureSetManager()->AllocateTextureSet("default", 0);
    const int32_t row = Row(ASYNCROW_ZONE_PROP, STREAMED_PROP_ID);
    for (int32_t kind : {ASSETTYPE_MODEL, ASSETTYPE_TEXTURESET, ASSETTYPE_TEXTURESET2, ASSETTYPE_ICONTEXTURE})
        mCreator.AddExpectedAsset(row, kind);
    // LoadMissingAsset is addressed by this made id, while GetAsset and CreateObject take the
    // plain row index; the two are not interchangeable.
    const uint32_t id = mCreator.MakeRowId(row);
    testing::internal::CaptureStdout();
    mCreator.LoadMissingAsset(id, ASSETTYPE_MODEL, "crate.big");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Couldn't load file (crate.big), so using MissingProp object.\n"), std::string::npos);
    mCreator.LoadMissingAsset(id, ASSETTYPE_TEXTURESET2, "crate2.tex");
    EXPECT_EQ(mCreator.GetAsset(row, ASSETTYPE_TEXTURESET2), mServices.mDefaultTextureSet);
    const std::vector<uint8_t> textures = Archive({"crate_diffuse"});
    mCreator.CreateObject(row, ASSETTYPE_TEXTURESET, "crate.tex", textures.data(),
                          static_cast<uint32_t>(textures.size()), 0);
    // Three of the four assets are settled and the icon is still expected, so nothing may be shown
    // yet.
    EXPECT_TRUE(mServices.mVisuals.empty());
    // Without a default icon the row stops expecting one, so the prop still appears.
    mCreator.LoadMissingAsset(id, ASSETTYPE_ICONTEXTURE, "crate.bct");
    // The row completed inside the last LoadMissingAsset call, with no Update and no run of the
    // GPU helper. A set created from a plain buffer adds no such wait here, unlike one created
    // through CreateFromArchive.
    ASSERT_EQ(mServices.mVisuals.size(), 1u);
    EXPECT_EQ(mServices.mVisualsOf[0], 5u | 0x40000000u);
    EXPECT_EQ(mServices.mVisuals[0].mModel, mServices.mMissingModel);
    EXPECT_EQ(mServices.mVisuals[0].mTextureSet2, mServices.mDefaultTextureSet);
    // One reference dates from CreateModel at the start of the test, the other was added when the
    // services handed the model out.
    EXPECT_EQ(cSubmitRender::Instance().GetReferences(mServices.mMissingModel), 2);
    // The completed streamed prop is resident now: the unloader holds it above the threshold.
    ASSERT_EQ(mUnloader.GetCount(), 1);
    EXPECT_EQ(mUnloader.GetEntry(0)->mObjectId, static_cast<int32_t>(5u | 0x40000000u));
}

// The last argument of ReleaseRowAsset chooses between releasing at once and deferring to a later
// Update. The return value is true when no other asset of the row is still waiting for its file.
TEST_F(cObjectCreatorTest, ReleasingAnAssetGivesTheRowUpAndAnswersWhetherNothingElseWaits) {
    const int32_t row = Row(ASYNCROW_ZONE_PROP, STREAMED_PROP_ID);
    mCreator.AddExpectedAsset(row, ASSETTYPE_MODEL);
    mCreator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
    const uint8_t data[4] = {};
    mCreator.CreateObject(row, ASSETTYPE_MODEL, "crate.big", data, 4, 0);
    const int32_t model = mCreator.GetAsset(row, ASSETTYPE_MODEL);
    // The texture set still waits for its file: the row is not free yet.
    EXPECT_FALSE(mCreator.ReleaseRowAsset(row, ASSETTYPE_MODEL, false));
    EXPECT_TRUE(mCreator.GetRow(row)->mGivenUp);
    // The model was the first asset expected, so it sits in pair 0. Its kind is overwritten so
    // that the pair no longer stands for a model.
    EXPECT_EQ(mCreator.GetRow(row)->mPairs[0].mKind, ASYNCASSET_NEVER);
    // The model's own creation holds it until the GPU helper reports and the frame ends.
    EXPECT_EQ(cSubmitRender::Instance().GetReferences(model), 1);
    GetGPUAssetCreationHelper().ProcessQueue();
    cSubmitRender::Instance().ProcessReleaseLists(true);
    EXPECT_EQ(cSubmitRender::Instance().GetResource(model), nullptr);
    // The model's pair is already retired, so with the texture set gone nothing else waits and the
    // answer turns true.
    EXPECT_TRUE(mCreator.ReleaseRowAsset(row, ASSETTYPE_TEXTURESET, false));
    // A given-up row is never completed, even when its file arrives.
    mCreator.CreateObject(row, ASSETTYPE_TEXTURESET, "crate.tex", data, 4, 0);
    EXPECT_TRUE(mServices.mVisuals.empty());
    // Deferred, a release waits for the GPU helper.
    const int32_t other = Row(ASYNCROW_ZONE_PROP, STREAMED_PROP_ID);
    mCreator.AddExpectedAsset(other, ASSETTYPE_MODEL);
    mCreator.AddExpectedAsset(other, ASSETTYPE_TEXTURESET);
    mCreator.CreateObject(other, ASSETTYPE_MODEL, "box.big", data, 4, 0);
    // The handle is kept in a local because the row's pair is given up by the release below, while
    // the checks after it still need to look the model up.
    const int32_t box = mCreator.GetAsset(other, ASSETTYPE_MODEL);
    EXPECT_FALSE(mCreator.ReleaseRowAsset(other, ASSETTYPE_MODEL, true));
    EXPECT_NE(cSubmitRender::Instance().GetResource(box), nullptr);
    GetGPUAssetCreationHelper().ProcessQueue();
    EXPECT_NE(cSubmitRender::Instance().GetResource(box), nullptr);  // released on the main thread only
    // The order matters: Update carries out the deferred release, and ProcessReleaseLists then
    // destroys what has no references left. The helper's run alone left the model in place.
    mCreator.Update();
    cSubmitRender::Instance().ProcessReleaseLists(true);
    EXPECT_EQ(cSubmitRender::Instance().GetResource(box), nullptr);
}

// Loading and bumping are decided separately. Slot 27 is accepted and 28 refused; players 0, 2 and
// 4 are accepted and 5 refused. Of the accepted ones, player 2 gets its bank loaded without a bump
// of the slot.
TEST_F(cObjectCreatorTest, WeaponAnimationRowsCheckTheSlotAndThePlayer) {
    const struct {
        int32_t mPlayer;
        int32_t mSlot;
        bool mLoaded;
        bool mBumped;
    } cases[] = {
        {4, 3, true, true}, {0, 27, true, true}, {2, 5, true, false}, {0, 28, false, false}, {5, 1, false, false}};
    for (const auto& c : cases) {
        mServices.mBanksLoaded.clear();
        mServices.mBumped.clear();
        const int32_t row = Row(ASYNCROW_WEAPON_ANIMATION, STREAMED_PROP_ID);
        // The key packs the player into the low three bits and the slot into the five above:
        // player 4 with slot 3 gives 4 + 24 = 28. The largest slot used here, 28, gives 224, which
        // still fits in the byte.
        mCreator.GetRow(row)->mAnimationKey = static_cast<uint8_t>(c.mPlayer | (c.mSlot << 3));
        mCreator.AddExpectedAsset(row, ASSETTYPE_ANIMATIONBANK);
        const uint8_t data[4] = {};
        // True in the refused cases too: the bank is the only asset expected, so the row is
        // finished whether or not the bank was loaded.
        EXPECT_TRUE(mCreator.CreateObject(row, ASSETTYPE_ANIMATIONBANK, "anm_x.big", data, 4, 0));
        EXPECT_EQ(mServices.mBanksLoaded.size(), c.mLoaded ? 1u : 0u) << c.mPlayer << " " << c.mSlot;
        EXPECT_EQ(mServices.mBumped.size(), c.mBumped ? 1u : 0u) << c.mPlayer << " " << c.mSlot;
        mCreator.Reset();
    }
}

// A merged archive is read by position: model at entry 0, texture set at 1, then the animation if
// the prop has one, then the icons. With "anm_bench.big" at entry 2 the icon is therefore looked
// for at entry 3, and more than one icon makes an icon group.
TEST_F(cObjectCreatorTest, MergedArchivesFindTheirIconsAfterTheAnimation) {
    // The first definition of an empty manager gets number 0, which is why the row id below ends
    // in 0; a mismatch would make the creator look up a definition that is not registered.
    const int32_t id = mPropDefs.Register(nullptr, nullptr, 0, -1);
    ASSERT_EQ(id, 0x40000000);
    const uint32_t rowId = (2u << 28) | (31u << 16) | 0u;
    // Model and texture set are named without an extension, the icon with one. The creator
    // compares the archive's model entry with "bench.big", as the message checked at the end
    // shows.
    std::snprintf(mServices.mFiles.mModel, sizeof(mServices.mFiles.mModel), "bench");
    std::snprintf(mServices.mFiles.mTextureSet, sizeof(mServices.mFiles.mTextureSet), "bench");
    std::snprintf(mServices.mFiles.mIcon, sizeof(mServices.mFiles.mIcon), "bench_icon.bct");
    const struct {
        const char* mWhat;
        std::vector<std::string> mEntries;
        const char* mAnimation;
        size_t mIconGroups;
        bool mMissing;
    } cases[] = {
        {"one icon at entry 2", {"bench.big", "bench.tex", "bench_icon.bct"}, "", 0, false},
        {"an animation at entry 2",
         {"bench.big", "bench.tex", "anm_bench.big", "bench_icon.bct"},
         "anm_bench.big",
         0,
         false},
        {"several icons", {"bench.big", "bench.tex", "bench_icon.bct", "bench_icon2.bct"}, "", 1, false},
        {"too short", {"bench.big"}, "", 0, true},
    };
    for (const auto& c : cases) {
        mServices.mIconGroupSizes.clear();
        // Written in every case, even when empty, because mFiles lasts across the loop and would
        // otherwise carry the animation of the previous case along.
        std::snprintf(mServices.mFiles.mAnimation, sizeof(mServices.mFiles.mAnimation), "%s", c.mAnimation);
        const int32_t row = Row(ASYNCROW_ZONE_PROP, rowId);
        for (int32_t kind : {ASSETTYPE_MODEL, ASSETTYPE_TEXTURESET, ASSETTYPE_ICONTEXTURE})
            mCreator.AddExpectedAsset(row, kind);
        // Expected only where the archive really holds a bank; in the other cases the row would go
        // on waiting for it and the prop would not appear.
        if (c.mAnimation[0] != '\0') mCreator.AddExpectedAsset(row, ASSETTYPE_ANIMATIONBANK);
        std::vector<uint8_t> image = Archive(c.mEntries);
        // GoogleTest allows one capture of stdout at a time, so each capture is ended right after
        // the call it surrounds, before any check can leave the function.
        testing::internal::CaptureStdout();
        mCreator.CreateObject(row, ASSETTYPE_MERGEDARCHIVE, "bench_merged.big", image.data(),
                              static_cast<uint32_t>(image.size()), 0);
        const std::string log = testing::internal::GetCapturedStdout();
        if (c.mMissing) {
            EXPECT_NE(log.find("holds 1 entries"), std::string::npos) << c.mWhat;
        } else {
            // Complete: the definition has its visuals, the icon named like the definition's.
            ASSERT_FALSE(mServices.mVisuals.empty()) << c.mWhat;
            const tTexture* icon = cSubmitRender::Instance().GetTexture(mServices.mVisuals.back().mIcon);
            ASSERT_NE(icon, nullptr) << c.mWhat;
            EXPECT_STREQ(icon->mName, "bench_icon") << c.mWhat;  // the texture operations' base name
            // Without this, the visuals of one case would satisfy the check of the next even if
            // that row had not completed.
            mServices.mVisuals.clear();
        }
        EXPECT_EQ(mServices.mIconGroupSizes.size(), c.mIconGroups) << c.mWhat;
        // Holds for the archive that is too short as well: it is reported in the log, without an
        // assertion.
        EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u) << c.mWhat;
        mCreator.Reset();
    }
    // A model entry of another name is reported, and the prop is made of what the archive holds.
    cZoneManager::ClearLoadLogNames();
    const int32_t row = Row(ASYNCROW_ZONE_PROP, rowId);
    // Only the model is expected here, yet the archive also brings a texture set and an icon; the
    // wrongly named model is enough to complete the row.
    mCreator.AddExpectedAsset(row, ASSETTYPE_MODEL);
    std::vector<uint8_t> wrong = Archive({"chair.big", "bench.tex", "bench_icon.bct"});
    testing::internal::CaptureStdout();
    mCreator.CreateObject(row, ASSETTYPE_MERGEDARCHIVE, "bench_merged.big", wrong.data(),
                          static_cast<uint32_t>(wrong.size()), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Wrong model file is stored in the merged big file (\"bench_merged.big\" had \"chair.big\" "
                       "instead of \"bench.big\")!!\n"),
              std::string::npos);
    EXPECT_STREQ(cZoneManager::GetLoadLogName(0), "Wrong model in a merged big file!");
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("0"));
    ASSERT_FALSE(mServices.mVisuals.empty());
    EXPECT_STREQ(cSubmitRender::Instance().GetResource(mServices.mVisuals.back().mModel)->mName, "chair.big");
}

}  // namespace

// A load the streaming gives up for a character slot, a piece of clothing or a streamed texture (a
// despawn, the game quitting and cancelling its reads) leaves the row to its owner, with no assertion;
// a zone prop's row is given back.
TEST_F(cObjectCreatorTest, AGivenUpLoadOfACharacterOrStreamedTextureLeavesItsRowToItsOwner) {
    // The character slots' rows carry their tier and heap under type 7.
    for (const uint32_t id : {(static_cast<uint32_t>(GLOBALOBJTYPE_STREAMINGSYSTEMOBJ) << 28) | 3u,
                              (static_cast<uint32_t>(GLOBALOBJTYPE_STREAMEDWORLDTEXTURE) << 28) | 7u,
                              ((2u | 0x7000u) << 16) | 5u}) {
        // The three ids share one row type and differ in their top four bits; the last one is
        // 0x70020005. In each case the row must keep its id after RemoveRows.
        const int32_t row = Row(ASYNCROW_CHARACTER_MODEL, id);
        cZoneLoadRequest request;
        request.mObjID = mCreator.MakeRowId(row);
        request.mAssetType = ASSETTYPE_TEXTURESET;
        mCreator.RemoveRows(request);
        EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u) << std::hex << id;
        EXPECT_EQ(mCreator.GetRow(row)->mId, id);
    }
    const int32_t prop = Row(ASYNCROW_ZONE_PROP, STREAMED_PROP_ID);
    mCreator.AddExpectedAsset(prop, ASSETTYPE_TEXTURESET);
    cZoneLoadRequest request;
    request.mObjID = mCreator.MakeRowId(prop);
    request.mAssetType = ASSETTYPE_TEXTURESET;
    mCreator.RemoveRows(request);
    // A changed id is the sign that the row was given back, in contrast to the rows above, which
    // kept theirs.
    EXPECT_NE(mCreator.GetRow(prop)->mId, STREAMED_PROP_ID);

    // The game quitting gives rows back before the loader's cancellations arrive: a cancellation for a
    // row no longer in use finds nothing to remove.
    const int32_t gone = Row(ASYNCROW_ZONE_PROP, (static_cast<uint32_t>(GLOBALOBJTYPE_OCCLUDER) << 28) | 4u);
    // The flag is cleared by hand and the rest of the row is left alone, so the id made below
    // still points at a row that looks filled but is not in use.
    mCreator.GetRow(gone)->mInUse = 0;
    cZoneLoadRequest late;
    late.mObjID = mCreator.MakeRowId(gone);
    late.mAssetType = ASSETTYPE_MODEL;
    mCreator.RemoveRows(late);
    // The recorder is cleared in SetUp and not again during the test, so a count of zero covers
    // the zone prop's removal as well as this late one.
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

// A character slot's row whose last hold is the loader's resident piece completes when that piece's
// finish arrives, outside any object's creation: the slot's instances are made then, while the level
// plays, so they too take top-end blocks of the primary heap, which refuses permanent ones.
TEST_F(cObjectCreatorTest, ACharacterRowCompletedByTheLoadersResidentHoldMakesItsInstancesInTopEndBlocks) {
    const int32_t row = Row(ASYNCROW_CHARACTER_MODEL, ((2u | 0x7000u) << 16) | 5u);
    mCreator.AddExpectedAsset(row, ASSETTYPE_MODEL);
    mCreator.AddExpectedAsset(row, ASSETTYPE_TEXTURESET);
    // The handles 3 and 4 are written straight into the row, with no resources created for them.
    // With both assets present, the hold added next is all that keeps the row from completing.
    mCreator.SetAsset(row, ASSETTYPE_MODEL, 3);
    mCreator.SetAsset(row, ASSETTYPE_TEXTURESET, 4);
    mCreator.AddPending(row, 1);
    cZoneLoadRequest request;
    request.mObjID = mCreator.MakeRowId(row);
    request.mFlags = LOADREQ_RESIDENT;
    tAsyncFileOperation result{};
    result.mStatus = ASYNCFILESTATUS_DONE;
    cStreamingWorldLoaderOwner owner(mWorld);
    // Fixes the starting mode, so that the temporary mode recorded inside the service call can
    // only have been set while the finish was handled.
    ASSERT_EQ(ModelHeapMode(), MEM_PERM);
    cStreamingWorldLoaderOwner::OnLoadFinished(&owner, request, result);
    ASSERT_EQ(mServices.mCharacterModelModes.size(), 1u);
    EXPECT_EQ(mServices.mCharacterModelModes[0], MEM_TEMP);
    // The mode must be back afterwards, or later model allocations would go on taking temporary
    // blocks.
    EXPECT_EQ(ModelHeapMode(), MEM_PERM);
    EXPECT_FALSE(mCreator.GetRow(row)->mInUse);
}
