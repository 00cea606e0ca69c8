// The pack manager: nine pack slots loaded and unloaded by name, the asynchronous texture set that
// comes back after its pack went, texture names across the loaded sets with the button renames, single
// texture files, the texture cache, fonts by language and display height, and the budget regions.
#include "library/frontendlib/common/fepackmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/bigpack/bigpack.h"
#include "tools/fedata/fedata.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

// The set writer takes the name with ".qzt" on it, while the texture is later known without it.
// Callers that write a loose file or an archive entry take just mBytes and pass "x", because there
// the texture is named after its file: "p1.qzt" becomes "p1". The tests tell pictures apart by
// handle or name, not by colour.
renderdata::tNamedImage Picture(const std::string& name, uint32_t colour) {
    return {name + ".qzt", renderdata::QztBytes(renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4,
                                                                        renderdata::SolidPixels(4, 4, colour)))};
}

// Runs the pack manager on a null renderer inside a temporary folder that holds the sample front
// end. SetUp builds a new manager for each test, and TearDown takes down the global state the
// tests touch, as the manager, the icon flag and the working directory all outlive a fixture
// object.
class FEPackManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFiles.IsReady());
        ASSERT_TRUE(mRender.IsCreated());
        cAssertRecorder::Clear();
        mPrevious = std::filesystem::current_path();
        ASSERT_TRUE(fedata::WriteSampleFrontEnd(mFolder.Path()));
        // Packs are opened by relative paths such as "data/frontend/fecmn.big", and the tests
        // write their extra sets and archives the same way, so the working directory has to be the
        // sample's folder.
        std::filesystem::current_path(mFolder.Path());
        mPacks = cFEPackManager::Create(0, {});
        ASSERT_NE(mPacks, nullptr);
        mPacks->CreateStringTables(0);
    }
    void TearDown() override {
        cFEPackManager::DestroyGlobal();
        cFEManager::Destroy();
        // A static flag that lives on between tests: left on, the next test's "a_button" would be
        // looked up as "pc_a_button".
        cFEPackManager::SetPCIcons(false);
        // Has to happen here, as the temporary folder is a member and is destroyed after TearDown,
        // when it should no longer be the working directory.
        std::filesystem::current_path(mPrevious);
        cAssertRecorder::Clear();
    }
    static cSubmitRender& Render() { return cSubmitRender::Instance(); }
    // A handle without a texture counts as 0. The tests compare differences, since the texture's
    // set may hold references of its own.
    static int32_t References(int32_t texture) {
        const tTexture* record = Render().GetTexture(texture);
        return record != nullptr ? record->GetRefCount() : 0;
    }
    // Loads with the log captured; the log.
    std::string Load(const char* name, uint32_t flags, uint32_t* answer = nullptr) {
        // GoogleTest allows one stdout capture at a time, so a test must not have its own open
        // when it calls Load.
        testing::internal::CaptureStdout();
        const uint32_t result = mPacks->LoadPack(name, flags, 0, MEM_PERM, 0, false);
        if (answer != nullptr) *answer = result;
        return testing::internal::GetCapturedStdout();
    }
    // Compares name hashes and gives the lowest slot that matches, or -1 for a pack that has no
    // slot.
    int32_t Slot(const char* name) const {
        for (int32_t slot = 0; slot < cFEPackManager::NUM_PACK_SLOTS; ++slot)
            if (mPacks->GetSlot(slot).mNameHash == HashName(name, 0)) return slot;
        return -1;
    }

    // Members are built from the top down and destroyed in reverse, so the file system is there
    // before the renderer and outlasts it. TearDown runs before either goes, which lets the pack
    // manager release its textures and archives while both still stand.
    festringtesting::cFileSystemScope mFiles;
    rendertesting::cNullRenderObject mRender;
    testsupport::cTempFolder mFolder;
    std::filesystem::path mPrevious;
    cFEPackManager* mPacks = nullptr;
};

}  // namespace

// Slot 0 is followed through its whole life: taken by "fecmn", kept while the other eight fill up,
// freed by the unload and taken again by "extra2", which was refused while all nine were in use.
TEST_F(FEPackManagerTest, LoadsAPackOnceIntoTheFirstFreeSlotAndIgnoresATenth) {
    constexpr uint32_t WHOLE = cFEPackManager::LOAD_ARCHIVE | cFEPackManager::LOAD_TEXTURES;
    uint32_t answer = 0;
    const std::string first = Load("fecmn", WHOLE, &answer);
    EXPECT_EQ(answer, 1u);
    // The log lines are expected just when gFinal is off; the checks on slots and answers hold
    // either way.
    if (!gFinal) {
        EXPECT_NE(first.find("[FE] Loading bigfile fecmn.big (0)\n"), std::string::npos) << first;
        EXPECT_NE(first.find("[FE] Loading texture set fecmn.tex (0)\n"), std::string::npos) << first;
    }
    const cFEPackManager::tPackSlot& slot = mPacks->GetSlot(0);
    EXPECT_TRUE(slot.mArchiveLoaded);
    EXPECT_EQ(slot.mTextureSetState, cFEPackManager::SET_LOADED);
    EXPECT_NE(slot.mTextureSet, -1);
    EXPECT_NE(mPacks->FindPackArchive("fecmn"), nullptr);
    // The second load changes nothing and answers the name's hash.
    EXPECT_EQ(Load("fecmn", WHOLE, &answer), "");
    // A refused tenth pack gives the same kind of answer, so anything but 1 does not say whether
    // the pack is in. IsPackLoaded tells the two apart.
    EXPECT_EQ(answer, HashName("fecmn", 0));
    EXPECT_EQ(cFEPackManager::GetLoadedPackCount(), 1);
    // Nine slots: a tenth pack is ignored without a word.
    ASSERT_TRUE(bigpack::WriteArchive("data/frontend/extra1.big", {{"extra1.txt", {'x'}, 0}}));
    // With "fecmn" in slot 0 these eight make nine, the full count.
    const char* names[] = {"loading", "mainmenu", "ingame", "startup", "gameshow", "golfbooth", "lwnhud", "extra1"};
    for (const char* name : names) Load(name, cFEPackManager::LOAD_ARCHIVE);
    EXPECT_EQ(cFEPackManager::GetLoadedPackCount(), 9);
    EXPECT_EQ(Load("extra2", WHOLE, &answer), "");
    EXPECT_EQ(answer, HashName("extra2", 0));
    EXPECT_FALSE(cFEPackManager::IsPackLoaded("extra2"));
    // Unloading by name frees the slot, logged, and the next pack takes it.
    testing::internal::CaptureStdout();
    cFEPackManager::UnloadPack("fecmn");
    const std::string unload = testing::internal::GetCapturedStdout();
    if (!gFinal) {
        EXPECT_NE(unload.find("[FE] Unloading bigfile data/frontend/fecmn.big (0)\n"), std::string::npos) << unload;
        EXPECT_NE(unload.find("[FE] Unloading texture set (0)\n"), std::string::npos) << unload;
    }
    EXPECT_TRUE(mPacks->GetSlot(0).IsFree());
    EXPECT_EQ(mPacks->FindPackArchive("fecmn"), nullptr);
    Load("extra2", WHOLE);
    EXPECT_EQ(Slot("extra2"), 0);
}

// A pack unloaded while its set is still loading has no set to release yet. Its slot goes from
// SET_LOADING to SET_CANCELLED and stays taken until the completion arrives, which releases the
// set and frees the slot.
TEST_F(FEPackManagerTest, ATextureSetThatArrivesAfterItsPackWentIsReleased) {
    ASSERT_NE(CreateAsyncLoadManager(4), nullptr);
    Load("mainmenu", cFEPackManager::LOAD_TEXTURES | cFEPackManager::LOAD_TEXTURES_ASYNC);
    const int32_t slot = Slot("mainmenu");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(mPacks->GetSlot(slot).mTextureSetState, cFEPackManager::SET_LOADING);
    // Were the slot free already, another pack could move in and be handed the set that is still
    // on its way.
    EXPECT_FALSE(mPacks->GetSlot(slot).IsFree());
    mPacks->UnloadPackSlot(slot, false);
    EXPECT_EQ(mPacks->GetSlot(slot).mTextureSetState, cFEPackManager::SET_CANCELLED);
    // The load completes as the manager's completion reports it: the set is made, then let go.
    const int32_t set = Render().LoadTextureSetByName("data/frontend/mainmenu.tex", MAP_FE_TEXTURE, 0, 0);
    ASSERT_NE(set, -1);
    // The completion carries the path and the set but no slot number, so the manager has to find
    // the waiting slot itself.
    mPacks->OnTextureSetLoaded("data/frontend/mainmenu.tex", set);
    EXPECT_TRUE(mPacks->GetSlot(slot).IsFree());
    // A free slot alone would not show that the set went too; the renderer must no longer know it
    // by name.
    EXPECT_EQ(Render().FindTextureSet("mainmenu", false, nullptr), -1);
    // A missing set is not waited for.
    Load("nosuchpack", cFEPackManager::LOAD_TEXTURES | cFEPackManager::LOAD_TEXTURES_ASYNC);
    EXPECT_EQ(mPacks->GetSlot(Slot("nosuchpack")).mTextureSetState, cFEPackManager::SET_NONE);
    DestroyAsyncLoadManager();
}

// The packs go into slots 0, 1 and 2 in load order, so "high" lies above "low" and its "shared"
// must win.
TEST_F(FEPackManagerTest, FindsTexturesInTheHighestSlotWithTheButtonRenames) {
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/low.tex", {Picture("shared", 0xff000001u)}));
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/high.tex", {Picture("shared", 0xff000002u)}));
    Load("fecmn", cFEPackManager::LOAD_TEXTURES);
    Load("low", cFEPackManager::LOAD_TEXTURES);
    Load("high", cFEPackManager::LOAD_TEXTURES);
    const int32_t high = Render().GetTextureSetTexture(mPacks->GetSlot(Slot("high")).mTextureSet, 0);
    // Taken before the lookup, so that the one reference FindTexture adds for its caller shows as
    // a difference.
    const int32_t held = References(high);
    const int32_t found = mPacks->FindTexture("shared");
    EXPECT_EQ(found, high);
    EXPECT_EQ(References(found), held + 1) << "the finder's own";
    mPacks->ReleaseTexture(const_cast<int32_t*>(&found), 0);
    // The pad's names: swapped under the swap flag, and the keyboard pictures named from the asked name.
    const int32_t fecmn = mPacks->GetSlot(Slot("fecmn")).mTextureSet;
    // Reads the names stored in the set directly, past FindTexture, so the expected handle does
    // not depend on the renames being tested.
    auto named = [&](const char* name) {
        for (int32_t n = 0; n < Render().GetTextureSetTextureCount(fecmn); ++n) {
            const int32_t texture = Render().GetTextureSetTexture(fecmn, n);
            if (std::string(Render().GetTexture(texture)->mName) == name) return texture;
        }
        return -1;
    };
    // "A_Button" and "B_BUTTON" show that case does not matter. With both flags on, "a_button"
    // gives "pc_a_button": the prefix goes on the name as asked, where swapping first would have
    // given "pc_b_button".
    const struct {
        bool mSwap;
        bool mPCIcons;
        const char* mAsked;
        const char* mFound;
    } cases[] = {
        {false, false, "a_button", "a_button"},  {true, false, "A_Button", "b_button"},
        {true, false, "b_button", "a_button"},   {false, true, "a_button", "pc_a_button"},
        {true, true, "a_button", "pc_a_button"}, {false, true, "B_BUTTON", "pc_b_button"},
    };
    for (const auto& c : cases) {
        // The swap flag is bit 0 of the startup words and is handed over at creation, so each case
        // needs a new front end manager. The icon flag is static and can simply be set.
        cFEManager::Destroy();
        tFEStartupWords words;
        words.mFlags = c.mSwap ? 1 : 0;
        cFEManager::Create(words);
        cFEPackManager::SetPCIcons(c.mPCIcons);
        int32_t texture = mPacks->FindTexture(c.mAsked);
        EXPECT_EQ(texture, named(c.mFound)) << c.mAsked << " swap " << c.mSwap << " pc " << c.mPCIcons;
        mPacks->ReleaseTexture(&texture, 0);
    }
    // An unknown name gives -1 here, unlike LoadTextureFile, which answers with the missing
    // texture.
    EXPECT_EQ(mPacks->FindTexture("nowhere"), -1);
    // A loose file only when no pack and no loose set knows the name.
    std::filesystem::create_directories("loose");
    ASSERT_TRUE(fedata::WriteFile("loose/only_loose.qzt", Picture("x", 0xff0000ffu).mBytes));
    // Same name as the packed picture, so the lookup below has a loose file it must pass over.
    ASSERT_TRUE(fedata::WriteFile("loose/shared.qzt", Picture("x", 0xff0000ffu).mBytes));
    mPacks->SetLooseTextureSource("loose", -1);
    int32_t loose = mPacks->FindTexture("only_loose");
    EXPECT_NE(loose, -1);
    EXPECT_NE(loose, Render().GetMissingTexture());
    int32_t packed = mPacks->FindTexture("shared");
    EXPECT_EQ(packed, high);
    mPacks->ReleaseTexture(&loose, 0);
    mPacks->ReleaseTexture(&packed, 0);
}

// Each lookup follows a change in the loaded sets, so an answer remembered from before the change
// would fail.
TEST_F(FEPackManagerTest, TextureNamesFollowTheSetsAsPacksComeAndGo) {
    ASSERT_NE(CreateAsyncLoadManager(4), nullptr);
    // In all three sets picture 0 is "shared", which they compete for, and picture 1 is a name no
    // other set has.
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/low.tex",
                                            {Picture("shared", 0xff000001u), Picture("low_only", 0xff000011u)}));
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/high.tex",
                                            {Picture("shared", 0xff000002u), Picture("high_only", 0xff000012u)}));
    ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/later.tex",
                                            {Picture("shared", 0xff000003u), Picture("later_only", 0xff000013u)}));
    // The texture of a pack's set by its place in the set; -1 for a pack not loaded.
    auto in = [&](const char* pack, int32_t n) {
        const int32_t slot = Slot(pack);
        return slot < 0 ? -1 : Render().GetTextureSetTexture(mPacks->GetSlot(slot).mTextureSet, n);
    };
    auto expect = [&](const char* name, int32_t wanted, const char* step) {
        int32_t texture = mPacks->FindTexture(name);
        EXPECT_EQ(texture, wanted) << step << ": " << name;
        // Gives back the lookup's reference, so that no texture is held by the test when its pack
        // is unloaded.
        mPacks->ReleaseTexture(&texture, 0);
    };
    Load("low", cFEPackManager::LOAD_TEXTURES);
    expect("shared", in("low", 0), "low alone");
    Load("high", cFEPackManager::LOAD_TEXTURES);
    expect("shared", in("high", 0), "high above low");
    expect("low_only", in("low", 1), "high above low");
    expect("high_only", in("high", 1), "high above low");
    cFEPackManager::UnloadPack("high");
    expect("shared", in("low", 0), "high gone");
    expect("high_only", -1, "high gone");
    // A set that arrives later, above the low one: the lookups see it once it has come.
    Load("high", cFEPackManager::LOAD_ARCHIVE);
    Load("later", cFEPackManager::LOAD_TEXTURES | cFEPackManager::LOAD_TEXTURES_ASYNC);
    // The highest slot wins, so the steps below make sense only with "later" above "low".
    ASSERT_GT(Slot("later"), Slot("low"));
    // A set still loading must not hide the one below it: "low" goes on answering until the
    // completion.
    expect("shared", in("low", 0), "later loading");
    expect("later_only", -1, "later loading");
    const int32_t set = Render().LoadTextureSetByName("data/frontend/later.tex", MAP_FE_TEXTURE, 0, 0);
    ASSERT_NE(set, -1);
    mPacks->OnTextureSetLoaded("data/frontend/later.tex", set);
    expect("shared", in("later", 0), "later come");
    expect("later_only", in("later", 1), "later come");
    // Taking away a lower set must leave the answers of the higher one as they were.
    cFEPackManager::UnloadPack("low");
    expect("low_only", -1, "low gone");
    expect("shared", in("later", 0), "low gone");
    DestroyAsyncLoadManager();
}

TEST_F(FEPackManagerTest, AMissingTextureFileGivesTheMissingTextureWithAReference) {
    Load("loading", cFEPackManager::LOAD_ARCHIVE);
    cBigFile* archive = mPacks->FindPackArchive("loading");
    ASSERT_NE(archive, nullptr);
    // The missing texture is one of the system textures, which this test therefore loads and
    // releases itself.
    Render().LoadSystemTextures();
    const int32_t missing = Render().GetMissingTexture();
    ASSERT_NE(Render().GetTexture(missing), nullptr);
    const int32_t before = References(missing);
    int32_t texture = mPacks->LoadTextureFile(archive, "not_there.qzt");
    EXPECT_EQ(texture, missing);
    // The fallback is counted like any other texture, so a caller releases what it got without
    // asking which it was. The release also sets the handle to -1.
    EXPECT_EQ(References(missing), before + 1);
    mPacks->ReleaseTexture(&texture, 0);
    EXPECT_EQ(texture, -1);
    int32_t background = mPacks->LoadTextureFile(archive, "loading_bg.qzt");
    EXPECT_NE(background, missing);
    EXPECT_STREQ(Render().GetTexture(background)->mName, "loading_bg");
    mPacks->ReleaseTexture(&background, 0);
    Render().ReleaseSystemTextures();
}

TEST_F(FEPackManagerTest, TheTextureCacheKeepsByKeyFallsBackAndReplacesTheOldest) {
    ASSERT_TRUE(bigpack::WriteArchive("cache.big", {{"p1.qzt", Picture("x", 0xff111111u).mBytes, 0},
                                                    {"p2.qzt", Picture("x", 0xff222222u).mBytes, 0},
                                                    {"p3.qzt", Picture("x", 0xff333333u).mBytes, 0},
                                                    {"none.qzt", Picture("x", 0xff444444u).mBytes, 0}}));
    // Room for two entries. The key is put into the pattern, so key 1 reads "p1.qzt"; key 9 would
    // read "p9.qzt", which the archive lacks, and gets "none.qzt".
    cFETextureCache cache(2, "cache.big", "none.qzt", "p%u.qzt");
    EXPECT_EQ(cache.GetCachedTexture(0, nullptr), -1);
    const int32_t first = cache.GetCachedTexture(1, nullptr);
    EXPECT_STREQ(Render().GetTexture(first)->mName, "p1");
    EXPECT_EQ(cache.GetCachedTexture(1, nullptr), first);
    const int32_t fallback = cache.GetCachedTexture(9, nullptr);
    EXPECT_STREQ(Render().GetTexture(fallback)->mName, "none");
    // A third key takes the oldest entry's place: key 1 is made again.
    const int32_t third = cache.GetCachedTexture(3, nullptr);
    EXPECT_STREQ(Render().GetTexture(third)->mName, "p3");
    // The fallback is kept under its key like a found picture, and it outlived key 3's arrival
    // because key 1 was older.
    EXPECT_EQ(cache.GetCachedTexture(9, nullptr), fallback);
    // The given name replaces the pattern. Were key 1 still cached, its old "p1" would come back,
    // so "p2" also proves that it was dropped.
    EXPECT_STREQ(Render().GetTexture(cache.GetCachedTexture(1, "p2.qzt"))->mName, "p2");
}

TEST_F(FEPackManagerTest, SnapsTheDisplayHeightAndScalesTheFontsOfJapanese) {
    // The nearest known height wins and a tie goes up: 539 is 59 from 480 and 61 from 600, so 480;
    // 540 is 60 from both, so 600. Likewise 1065 lies 15 from 1050 and 1080 and gives 1080. Beyond
    // the ends it stays at 480 or 1200.
    const struct {
        int32_t mHeight;
        int32_t mSnapped;
    } cases[] = {{768, 768}, {800, 768},   {1100, 1080}, {400, 480},   {1300, 1200}, {539, 480},  {540, 600},
                 {743, 720}, {1064, 1050}, {1065, 1080}, {1140, 1200}, {720, 720},   {1024, 1024}};
    for (const auto& c : cases) EXPECT_EQ(cFEPackManager::GetSnappedHeight(c.mHeight), c.mSnapped) << c.mHeight;
    EXPECT_EQ(cFEPackManager::GetLanguageKind(3), cFEPackManager::KIND_LATIN);
    EXPECT_EQ(cFEPackManager::GetLanguageKind(6), cFEPackManager::KIND_JAPANESE);
    // The Latin fonts of the sample come from the snapped height's folder.
    const int32_t height = mPacks->GetFontHeight();
    EXPECT_EQ(height, cFEPackManager::GetSnappedHeight(static_cast<int32_t>(Render().GetRenderTargetSize(-1).mHeight)));
    if (height == 720 || height == 480) {
        EXPECT_NE(mPacks->FindFont(HashName("arialblk46", 0)), -1);
    }
    EXPECT_EQ(mPacks->FindFont(HashName("Default", 0)), -1);
    EXPECT_FLOAT_EQ(mPacks->GetFontScale(HashName("arialblk46", 0)), 1.0f);
    // Japanese: every face is "arialutf", the large one drawn 1.9166666 x height / 720.
    EXPECT_FALSE(mPacks->SwitchLanguage(1, 0)) << "French counts as English";
    EXPECT_EQ(mPacks->GetLoadedFontKind(), cFEPackManager::KIND_LATIN);
    mPacks->SwitchLanguage(6, 0);
    EXPECT_EQ(mPacks->GetLoadedFontKind(), cFEPackManager::KIND_JAPANESE);
    // The Japanese font has one height whatever the display, so the display's height moves into
    // the scale instead.
    EXPECT_EQ(mPacks->GetFontHeight(), 720);
    EXPECT_EQ(mPacks->FindFont(HashName("arialblk46", 0)), mPacks->FindFont(HashName("arialutf", 0)));
    // Worked out from the render target, as GetFontHeight now says 720. On a display snapped to
    // 1080 this is 1.9166666 x 1080 / 720 = 2.875.
    const float expected = 1.9166666f *
                           static_cast<float>(cFEPackManager::GetSnappedHeight(
                               static_cast<int32_t>(Render().GetRenderTargetSize(-1).mHeight))) /
                           720.0f;
    EXPECT_FLOAT_EQ(mPacks->GetFontScale(HashName("arialblk46", 0)), expected);
    // Dividing the two scales cancels the display height, leaving the ratio between the faces,
    // about 0.435.
    EXPECT_FLOAT_EQ(mPacks->GetFontScale(HashName("arialblk18", 0)) / expected, 0.8333333f / 1.9166666f);
}

// A second call must find the regions by name and give the same ids. The arrays start at -1 and 0
// so that ids left unwritten are less likely to pass for equal.
TEST_F(FEPackManagerTest, RegistersTheBudgetRegionsOnce) {
    int32_t regions[3] = {-1, -1, -1};
    cFEPackManager::InitBudgetRegions(regions);
    EXPECT_EQ(regions[0], cMemoryNanny::FindRegion("FE Permanent"));
    EXPECT_EQ(regions[1], cMemoryNanny::FindRegion("FE Flow"));
    EXPECT_EQ(regions[2], cMemoryNanny::FindRegion("FE Screen"));
    int32_t again[3] = {};
    cFEPackManager::InitBudgetRegions(again);
    EXPECT_EQ(again[0], regions[0]);
    EXPECT_EQ(again[2], regions[2]);
}
