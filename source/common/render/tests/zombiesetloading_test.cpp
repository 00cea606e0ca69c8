// The zombie renderer's load sets: the level's choice of sets by load set and game time, the sets read
// from the sample zombie archive (or a loose file) into the zombie heap, the asynchronous reads two at
// a time, the bulk renderers per detail level, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "library/renderlib/common/bulkrenderer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/assets/levelnames.h"
#include "source/common/render/shaderconstantvariationmap.h"
#include "source/common/render/zombierenderer.h"
#include "source/common/render/zombiespritemanager.h"
#include "tools/bigpack/bigpack.h"
#include "tools/renderdata/renderdata.h"

namespace {

void WriteFile(const std::string& path, const renderdata::tBytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The sample zombie archive where the game finds it, on the null display.
class ZombieSetLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        renderdata::tBytes archive;
        ASSERT_TRUE(renderdata::MakeSampleZombieArchive(&archive));
        WriteFile(mFolder.File(renderdata::SAMPLE_ZOMBIE_ARCHIVE_PATH), archive);
    }
    void TearDown() override {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    static std::array<uint8_t, cZombieRenderer::NUM_SETS> Forced(std::initializer_list<int32_t> sets) {
        std::array<uint8_t, cZombieRenderer::NUM_SETS> forced{};
        for (int32_t set : sets) forced[static_cast<size_t>(set)] = 1;
        return forced;
    }
    // The test heap stands for the primary heap and the level's load heap.
    tZombieSetChoice Choice(const cProtoAssetFactory* layout = nullptr, int32_t level = 0, int32_t time = 0,
                            bool minigame = false) const {
        tZombieSetChoice choice{layout, level, time, minigame};
        choice.mPrimaryHeap = choice.mReadHeap = mHeap.Index();
        return choice;
    }
    // Pumps the asynchronous reads once and asks for the wanted sets again.
    // One frame's look at the reads; a frame that finds the load unfinished waits a millisecond, so that
    // the reader thread gets its turn on a busy machine.
    static bool Poll(cZombieRenderer& renderer) {
        if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
        const bool done = renderer.LoadWantedSets(true);
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "zombie set heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
};

TEST_F(ZombieSetLoadingTest, TheLevelsLoadSetEntryForTheGameTimeNamesTheWantedSets) {
    cGameObjectFactory::CreateInstance();
    ClearAssetProperties();
    cProtoAssetFactory layout(LAYOUT_CLASSES, LAYOUT_CLASS_COUNT);
    const std::string text = R"(
        cZombieLoadSet CORVANE_CASINO { cZombieLoadSetEntry Night { start = 0 end = 100 number = 1 type0 = "looter" } }
        cZombieLoadSet MAIN_MENU {
            cZombieLoadSetEntry Early { start = 0 end = 100 number = 2 type0 = "zombie_fat" type1 = "Zombie_Cop" }
            cZombieLoadSetEntry Late { start = 100 end = 200 number = 1 type0 = "mercenary" }
        })";
    const char* cursor = text.c_str();
    testing::internal::CaptureStdout();
    const bool parsed = layout.ParseFile(text.c_str(), &cursor, nullptr, 0, "zombiesets.txt");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(parsed);
    const int32_t menu = GetLevelIdFromName("MAIN_MENU");
    struct tCase {
        int32_t mLevel;
        int32_t mTime;
        bool mMinigame;
        const char* mEntryLine;  // null: no entry matches
        const char* mWanted;     // the flush line's set names
    };
    const tCase cases[] = {
        {menu, 0, false, "found entry Early (0, 100)", "\tzombie_fat\tzombie_skinny\n"},  // "Zombie_Cop" is set 2
        {menu, 99, false, "found entry Early (0, 100)", "\tzombie_fat\tzombie_skinny\n"},
        {menu, 100, false, "found entry Late (100, 200)", "\tmercenary\n"},  // the end is not in the window
        {menu, 200, false, nullptr, "\n"},
        {GetLevelIdFromName("ROOFTOP_HOTEL"), 0, false, nullptr, "\n"},  // no load set of that level
        {menu, 0, true, nullptr, "\tzombie_fat\tzombie_skinny\tzombie_protester_female\n"},
    };
    for (const tCase& c : cases) {
        testing::internal::CaptureStdout();
        { cZombieRenderer renderer(Choice(&layout, c.mLevel, c.mTime, c.mMinigame), nullptr, nullptr, false); }
        const std::string log = testing::internal::GetCapturedStdout();
        testsupport::cAssertRecorder::Clear();
        if (c.mEntryLine != nullptr) {
            EXPECT_NE(log.find("Loading zombie set for level MAIN_MENU and game time " + std::to_string(c.mTime) +
                               ", " + c.mEntryLine),
                      std::string::npos)
                << log;
        } else if (!c.mMinigame) {
            EXPECT_NE(log.find("couldn't find a matching entry!"), std::string::npos) << log;
        }
        EXPECT_NE(log.find(std::string("cZombieRenderer::FlushZombieSetLoading():") + c.mWanted), std::string::npos)
            << c.mTime << "\n"
            << log;
    }
    layout.DeleteAll();
    ClearAssetProperties();
    cGameObjectFactory::DestroyInstance();
}

TEST_F(ZombieSetLoadingTest, SetsReadSynchronouslyBecomeRecordsInTheZombieHeapAndBuildTheBulkRenderers) {
    const auto forced = Forced({0, 22});
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, forced.data(), false);
    const std::string log = testing::internal::GetCapturedStdout();
    for (const std::string& failed : testsupport::cAssertRecorder::Take()) ADD_FAILURE() << failed << "\n" << log;
    ASSERT_GT(renderer.GetZombieHeap(), 0);
    EXPECT_STREQ(cMemSystem::GetHeapName(renderer.GetZombieHeap()), "Zombie structures heap");
    EXPECT_EQ(cMemSystem::GetHeapSize(renderer.GetZombieHeap()), cZombieRenderer::ZOMBIE_HEAP_SIZE);
    EXPECT_TRUE(renderer.IsLoadingComplete());
    EXPECT_TRUE(renderer.LoadWantedSets(false));
    for (int32_t set : {0, 22}) {
        const tZombieSetRecord* record = renderer.GetSetRecord(set);
        ASSERT_NE(record, nullptr) << set;
        EXPECT_TRUE(cMemSystem::IsInHeap(renderer.GetZombieHeap(), record));
        // Detail level 0 is never loaded; the coarser levels have fewer parts.
        EXPECT_EQ(record->mLods[0].mModel, nullptr);
        const int32_t meshes[4] = {0, 7, 5, 3};
        for (int32_t lod = 1; lod < 4; ++lod) {
            EXPECT_NE(record->mLods[lod].mModel, nullptr) << set << " " << lod;
            EXPECT_EQ(record->mLods[lod].mNumMeshes, meshes[lod]) << set << " " << lod;
            EXPECT_GE(record->mLods[lod].mTextureSet, 0) << set << " " << lod;
            EXPECT_EQ(renderer.GetLodEntry(lod, set).mModel, &record->mLods[lod]);
            EXPECT_EQ(renderer.GetLodEntry(lod, set).mNumParts, 53);
        }
        // One head, one shirt, one pair of trousers and feet: each group's highest alternative is 1.
        EXPECT_EQ(record->mHeads, 1);
        EXPECT_EQ(record->mUpperBody, 1);
        EXPECT_EQ(record->mTrousers, 1);
        EXPECT_EQ(record->mFeet, 1);
        EXPECT_EQ(record->mHeadwear, 0);
        EXPECT_EQ(record->mSkirt, 0);
    }
    EXPECT_EQ(renderer.GetSetRecord(2), nullptr);
    EXPECT_NE(log.find("Zombie set 0 (\"zombie_fat\") loaded, "), std::string::npos) << log;
    EXPECT_NE(log.find("Zombie set 22 (\"looter\") loaded, "), std::string::npos) << log;
    EXPECT_NE(log.find("Zombie renderer initialized. Left in zombie heap "), std::string::npos) << log;
    // Nothing offers a zombie-count multiplier here: the caps stand as they are.
    EXPECT_FLOAT_EQ(cZombieRenderer::ZombieCountScale(), 1.0f);
    const int32_t capacities[4] = {0, 30, 70, 400};
    for (int32_t lod = 1; lod < 4; ++lod) {
        ASSERT_NE(renderer.GetLodRenderer(lod), nullptr) << lod;
        EXPECT_EQ(renderer.GetLodCapacity(lod), capacities[lod]);
        EXPECT_EQ(renderer.GetLodRenderer(lod)->GetInstanceCapacity(), capacities[lod]);
        EXPECT_EQ(renderer.GetLodRenderer(lod)->GetModelCount(), cZombieRenderer::NUM_SETS);
    }
    // One appearance and one variation each, without a variation map.
    EXPECT_EQ(renderer.GetSpriteTotal(), 2);
    // The render data of a set is in the zombie heap, not in the primary heap's other blocks.
    EXPECT_GT(cMemSystem::GetTotalUsed(renderer.GetZombieHeap()), 0u);
}

// The bulk renderers copy their records' commands from the models' lists: every texture those lists
// bind is one of the set's texture set, the one its material's slot holds, never the missing texture.
TEST_F(ZombieSetLoadingTest, TheBulkRenderersRecordsBindTheSetsTexturesNotTheMissingOne) {
    const auto forced = Forced({0, 22});
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, forced.data(), false);
    testing::internal::GetCapturedStdout();
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t missing = render.GetMissingTexture();
    for (int32_t lod = 1; lod < cZombieRenderer::NUM_LODS; ++lod) {
        const cBulkRenderer* bulk = renderer.GetLodRenderer(lod);
        ASSERT_NE(bulk, nullptr) << lod;
        int32_t bound = 0;
        for (int32_t n = 0; n < bulk->GetDrawRecordCount(); ++n) {
            const tDrawNodeInfo* record = bulk->GetDrawRecord(n);
            const tZombieSetRecord* set = renderer.GetSetRecord(record->mModelIndex);
            ASSERT_NE(set, nullptr) << record->mModelIndex;
            const cModel* model = set->mLods[lod].mModel;
            cTextureSet* textures = render.GetTextureSetManager()->GetTextureSet(set->mLods[lod].mTextureSet);
            ASSERT_NE(textures, nullptr) << record->mModelIndex << " " << lod;
            const tHWMaterial* material = model->GetHWMaterial(record->mMaterialIndex);
            const uint32_t words = GetCommandReferenceWordsLeft(record->mMainEntry);
            const auto* list = static_cast<const uint32_t*>(ResolveCommandReference(record->mMainEntry, words * 4u));
            ASSERT_NE(list, nullptr);
            for (uint32_t at = 0; at < words; at += GetCommandLength(list[at])) {
                const uint32_t opcode = CommandOpcode(list[at]);
                if (opcode == CMD_RET || opcode == CMD_DRAW_INDEXED || opcode == CMD_END) break;
                if (opcode != SET_TEXTURE) continue;
                const int32_t texture = CommandSlotHandleValue(list[at]);
                const uint32_t sampler = CommandSlot(list[at]);
                ++bound;
                EXPECT_NE(texture, missing) << "set " << record->mModelIndex << " level " << lod << " record " << n;
                ASSERT_NE(material, nullptr);
                ASSERT_LT(sampler, static_cast<uint32_t>(material->mNumTextureSlots));
                EXPECT_EQ(texture, material->mTextureSlots[sampler].mTexture);
                bool inSet = false;
                for (int32_t t = 0; t < textures->GetHandleCount(); ++t) inSet = inSet || textures->GetTexture(t) == texture;
                EXPECT_TRUE(inSet) << "texture " << texture << " of set " << record->mModelIndex << " level " << lod;
            }
        }
        EXPECT_GT(bound, 0) << "level " << lod << " binds no texture";
    }
}

// With a variation map, each level's bulk renderer draws a set through its own remap: the set model's
// slots that have alternatives hold the group's markers, the records binding them re-bind them per
// instance, and a variation resolves to its alternative or to the slot's own texture.
TEST_F(ZombieSetLoadingTest, EachLevelsRemapMarksTheSetsVariedTexturesAndResolvesThemByVariation) {
    const auto forced = Forced({0, 22});
    testing::internal::CaptureStdout();
    // The first renderer keeps the sets' textures resident while the map takes its handles.
    cZombieRenderer resident(Choice(), nullptr, forced.data(), false);
    const char text[] =
        "[zombie_fat_2]\nzombie_fat_shirt=zombie_fat_shirt_b,zombie_fat_shirt_c,zombie_fat_shirt_d\n"
        "[zombie_fat_4]\nzombie_fat_lod=zombie_fat_lod_b,zombie_fat_lod_c\n";
    cShaderConstantVariationMap map;
    map.Build(text, sizeof(text) - 1);
    tZombieSetChoice choice = Choice();
    choice.mVariations = &map;
    cSubmitRender& render = cSubmitRender::Instance();
    {
        cZombieRenderer renderer(choice, nullptr, forced.data(), false);
        testing::internal::GetCapturedStdout();
        for (const std::string& failed : testsupport::cAssertRecorder::Take()) ADD_FAILURE() << failed;
        EXPECT_EQ(renderer.GetLodRemap(1, 22), nullptr) << "a set without variations keeps its textures";
        struct tLevel {
            int32_t mLod;
            const char* mTexture;
            int32_t mMarked;  // slots of the model holding it
            int32_t mValues;
        };
        for (const tLevel& level : {tLevel{1, "zombie_fat_shirt", 1, 3}, tLevel{2, "zombie_fat_shirt", 1, 3},
                                    tLevel{3, "zombie_fat_lod", 2, 2}}) {
            const cZombieVariationRemap* remap = renderer.GetLodRemap(level.mLod, 0);
            ASSERT_NE(remap, nullptr) << level.mLod;
            EXPECT_EQ(remap->GetMarkedCount(), level.mMarked) << level.mLod;
            const cBulkRenderer* bulk = renderer.GetLodRenderer(level.mLod);
            ASSERT_NE(bulk, nullptr);
            const cModel* model = renderer.GetSetRecord(0)->mLods[level.mLod].mModel;
            int32_t rebinding = 0;
            for (int32_t n = 0; n < bulk->GetDrawRecordCount(); ++n) {
                const tDrawNodeInfo* record = bulk->GetDrawRecord(n);
                if (record->mModelIndex != 0) continue;
                const tHWMaterial* material = model->GetHWMaterial(record->mMaterialIndex);
                ASSERT_NE(material, nullptr);
                const int32_t slot = material->mTextureSlots[0].mTexture;
                const bool marked = bulk->GetMarkedSlotCount(n, false) > 0;
                rebinding += marked ? 1 : 0;
                EXPECT_EQ(tVariationGroup::IsMarker(slot), marked) << level.mLod << " " << n;
                if (!marked) continue;
                // The list binds the base; the variations bind the alternatives, past them the base.
                const uint32_t words = GetCommandReferenceWordsLeft(record->mMainEntry);
                const auto* list = static_cast<const uint32_t*>(ResolveCommandReference(record->mMainEntry, words * 4u));
                int32_t base = -1;
                for (uint32_t at = 0; list != nullptr && at < words && base == -1; at += GetCommandLength(list[at]))
                    if (CommandOpcode(list[at]) == SET_TEXTURE) base = CommandSlotHandleValue(list[at]);
                ASSERT_GE(base, 0);
                auto* resolving = const_cast<cZombieVariationRemap*>(remap);
                EXPECT_EQ(resolving->Resolve(slot, 0), base);
                for (int32_t v = 1; v <= level.mValues; ++v) {
                    const std::string name = std::string(level.mTexture) + "_" + static_cast<char>('a' + v);
                    const int32_t alternative = render.FindTexture(name.c_str(), 0, 0);
                    EXPECT_GE(alternative, 0) << name;
                    EXPECT_EQ(resolving->Resolve(slot, v), alternative) << name;
                }
                EXPECT_EQ(resolving->Resolve(slot, level.mValues + 1), base);
                EXPECT_EQ(resolving->Resolve(base, 2), base) << "no marker";
            }
            EXPECT_GT(rebinding, 0) << level.mLod;
        }
        // The sheet's cells draw the coarsest model through instances of their own, one a variation, whose
        // lists bind that variation's textures; the shared materials keep their markers (checked above).
        const cZombieSpriteManager* sprites = renderer.GetSpriteManager();
        ASSERT_NE(sprites, nullptr);
        const cModel* coarsest = renderer.GetSetRecord(0)->mLods[3].mModel;
        const int32_t marker = coarsest->GetHWMaterial(0)->mTextureSlots[0].mTexture;
        ASSERT_TRUE(tVariationGroup::IsMarker(marker));
        auto* remap = const_cast<cZombieVariationRemap*>(renderer.GetLodRemap(3, 0));
        const int32_t wanted[3] = {remap->Resolve(marker, 0), remap->Resolve(marker, 1), remap->Resolve(marker, 2)};
        EXPECT_NE(wanted[1], wanted[2]);
        for (int32_t v = 0; v < 3; ++v) {
            auto* cell = const_cast<cModel*>(sprites->GetCellModel(0, v));
            ASSERT_NE(cell, nullptr) << v;
            int32_t strips = 0;
            const tHWDrawInfo* infos = cell->GetCopiedDrawInfos(&strips);
            std::set<int32_t> bound;
            for (int32_t i = 0; infos != nullptr && i < strips; ++i) {
                const uint32_t words = GetCommandReferenceWordsLeft(infos[i].mCommands);
                const auto* list =
                    static_cast<const uint32_t*>(ResolveCommandReference(infos[i].mCommands, words * 4u));
                for (uint32_t at = 0; list != nullptr && at < words; at += GetCommandLength(list[at])) {
                    if (CommandOpcode(list[at]) == CMD_DRAW_INDEXED) break;
                    if (CommandOpcode(list[at]) == SET_TEXTURE) bound.insert(CommandSlotHandleValue(list[at]));
                }
            }
            for (int32_t other = 0; other < 3; ++other)
                EXPECT_EQ(bound.count(wanted[other]), other == v ? 1u : 0u) << "cell of variation " << v;
            for (int32_t texture : bound) EXPECT_FALSE(tVariationGroup::IsMarker(texture)) << v;
        }
    }
    // Both levels of the shared group gone: the group keeps no base for them.
    for (int32_t r = 0; r < map.GetRecordCount(); ++r) EXPECT_EQ(map.GetRecords()[r].mBaseHandle, -1) << r;
}

TEST_F(ZombieSetLoadingTest, ALooseSetFileReplacesTheArchivesEntry) {
    // The loose file's level-1 model is the archive's level-3 figure: three parts instead of seven.
    std::vector<bigpack::tEntry> entries(3);
    for (int32_t level = 1; level <= 3; ++level) {
        entries[level - 1].mName = "zombie_fat_" + std::to_string(level + 1) + ".big";
        ASSERT_TRUE(
            renderdata::MakeModelImage(renderdata::SampleZombieSetModel("zombie_fat", 3), &entries[level - 1].mBytes));
    }
    renderdata::tBytes loose;
    ASSERT_TRUE(bigpack::MakeArchiveImage(entries, &loose));
    WriteFile(mFolder.File("data/models/zombies/zombie_fat.big"), loose);
    const auto forced = Forced({0, 2});
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, forced.data(), false);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(renderer.GetSetRecord(0), nullptr);
    ASSERT_NE(renderer.GetSetRecord(2), nullptr);
    EXPECT_EQ(renderer.GetSetRecord(0)->mLods[1].mNumMeshes, 3);
    EXPECT_EQ(renderer.GetSetRecord(0)->mLods[1].mTextureSet, -1) << "the loose file has no texture sets";
    EXPECT_EQ(renderer.GetSetRecord(2)->mLods[1].mNumMeshes, 7);
}

TEST_F(ZombieSetLoadingTest, AsynchronousReadsRunTwoAtATimeAndTheLoadCompletesOnceAllAreIn) {
    const auto forced = Forced({0, 2, 22});
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, forced.data(), true);
    // The third read waits for one of the first two.
    EXPECT_EQ(renderer.GetReadsInFlight(), 2);
    EXPECT_TRUE(renderer.IsSetLoading(0));
    EXPECT_TRUE(renderer.IsSetLoading(2));
    EXPECT_FALSE(renderer.IsSetLoading(22));
    EXPECT_EQ(renderer.GetFreeReadSlots(), 2);
    EXPECT_FALSE(renderer.LoadWantedSets(true));
    bool done = false;
    for (int32_t polls = 0; polls < 20000 && !done; ++polls) {
        done = Poll(renderer);
        EXPECT_LE(renderer.GetReadsInFlight(), 2);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done) << log;
    // The log keeps the order: a poll may see the third read start and end in one go on a fast read.
    const size_t third = log.find("Loading zombie set 22, \"looter\"");
    const size_t firstIn = std::min(log.find("Zombie set 0 (\"zombie_fat\") loaded"), log.find("Zombie set 2 (\"zombie_skinny\") loaded"));
    EXPECT_TRUE(third != std::string::npos && firstIn < third) << "the third read waits for one of the first two\n" << log;
    for (const std::string& failed : testsupport::cAssertRecorder::Take()) ADD_FAILURE() << failed << "\n" << log;
    for (int32_t set : {0, 2, 22}) EXPECT_NE(renderer.GetSetRecord(set), nullptr) << set;
    EXPECT_EQ(renderer.GetReadsInFlight(), 0);
    EXPECT_EQ(renderer.GetFreeReadSlots(), 4);
    EXPECT_TRUE(renderer.IsLoadingComplete());
    EXPECT_NE(log.find("Loading zombie set 22, \"looter\""), std::string::npos) << log;
}

TEST_F(ZombieSetLoadingTest, ARendererGoneWithReadsInFlightLeavesNothingForTheirCompletions) {
    const auto forced = Forced({0, 2});
    testing::internal::CaptureStdout();
    {
        cZombieRenderer renderer(Choice(), nullptr, forced.data(), true);
        EXPECT_EQ(renderer.GetReadsInFlight(), 2);
    }
    // The completions that were due find no callback of the renderer any more.
    for (int32_t polls = 0; polls < 20; ++polls)
        if (cAsyncFileSystemWithCallbacks* callbacks = GetAsyncFileSystemWithCallbacks()) callbacks->Update(0, false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("Zombie set 0 (\"zombie_fat\") loaded"), std::string::npos) << log;
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(ZombieSetLoadingTest, MissingFailedAndDuplicateSetsNeverHoldTheLoadOrItsReadSlots) {
    // A set without a file is dropped: the load completes without it.
    const auto forced = Forced({0, 5});
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, forced.data(), true);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("We can't find the zombie asset file!"));
    EXPECT_FALSE(renderer.IsSetWanted(5));
    bool done = false;
    for (int32_t polls = 0; polls < 20000 && !done; ++polls) done = Poll(renderer);
    EXPECT_TRUE(done);
    EXPECT_NE(renderer.GetSetRecord(0), nullptr);

    // A duplicate arrival frees its image and leaves the read slots as they were, however often it comes.
    for (int32_t n = 0; n < 6; ++n) {
        void* image = cMemSystem::Allocate(64, MEM_TEMP, mHeap.Index(), MAP_TEMP, "duplicate");
        renderer.OnZombieSetLoaded(nullptr, 0, image, 64);
    }
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("The type of zombie has already been loaded!"));
    EXPECT_EQ(renderer.GetFreeReadSlots(), 4);
    // A failed read drops its set, so that the level's load goes on.
    EXPECT_TRUE(renderer.LoadSetImmediately(2));
    EXPECT_FALSE(renderer.IsSetLoading(2));
    renderer.OnZombieSetFailed(nullptr, 9);
    EXPECT_FALSE(renderer.IsSetWanted(9));
    EXPECT_TRUE(renderer.LoadWantedSets(true));
    // Bytes that are no archive are refused whole.
    void* junk = cMemSystem::Allocate(64, MEM_TEMP, mHeap.Index(), MAP_TEMP, "junk");
    std::memset(junk, 0x5A, 64);
    renderer.OnZombieSetLoaded(nullptr, 7, junk, 64);
    EXPECT_EQ(renderer.GetSetRecord(7), nullptr);
    testing::internal::GetCapturedStdout();
    testsupport::cAssertRecorder::Clear();
}

TEST_F(ZombieSetLoadingTest, SetIndicesAndSurvivorSlotsOutsideTheirTablesAreRefused) {
    testing::internal::CaptureStdout();
    cZombieRenderer renderer(Choice(), nullptr, nullptr, false);
    for (int32_t set : {-1, 32, 35, 1000}) EXPECT_FALSE(renderer.LoadSetImmediately(set)) << set;
    EXPECT_TRUE(renderer.LoadSetImmediately(2));
    EXPECT_TRUE(renderer.IsSetLoaded(2));
    EXPECT_FALSE(renderer.IsSetLoaded(32));
    EXPECT_TRUE(renderer.HasFreeSurvivorSlot());
    // A name with no room for the suffix, or no character slots at all: no survivor slot is taken.
    EXPECT_EQ(renderer.LoadZombifiedSurvivor(std::string(300, 'a').c_str()), -1);
    EXPECT_EQ(renderer.LoadZombifiedSurvivor("survivor_sample"), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("slot_manager"));
    for (int32_t set : {31, 36, -1}) renderer.ReleaseZombifiedSurvivor(set);
    EXPECT_TRUE(renderer.HasFreeSurvivorSlot());
    testing::internal::GetCapturedStdout();
    testsupport::cAssertRecorder::Clear();
}

}  // namespace
