// The cinematic tracks and clock: track names and kinds, the camera and stage tracks played from a
// bank of the game's own format on the landed posers, the clock's speed, whole frames, SetTime and the
// frame skip, the binding limit, and the cinematic's animation archive swapped in and given back.
#include "source/common/cinematic/cinematictracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfilewriter.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/kernel/kernel.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;

TEST(CineTrackNames, RolesClassifyByTheFirstWordFoundThenByCharacterName) {
    const char* character = GetCharacterNameTable().mNames[0];
    std::string shouted = character;
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct tCase {
        std::string mRole;
        int32_t mKind;
    };
    const tCase cases[] = {
        {"vardo", CINE_TRACK_PLAYER},
        {"zombie_camera", CINE_TRACK_CAMERA},
        {"prop_zombie", CINE_TRACK_ZOMBIE},
        {"prop02", CINE_TRACK_PROP},
        {"soldier3", CINE_TRACK_SOLDIER},
        {"stage", CINE_TRACK_STAGE},
        {"cameras", CINE_TRACK_CAMERA},
        {character, CINE_TRACK_NPC},
        {shouted, CINE_TRACK_NPC},
        {"nobody_we_know", CINE_TRACK_NONE},
        {"", CINE_TRACK_NONE},
    };
    for (const tCase& c : cases) EXPECT_EQ(ClassifyTrackName(c.mRole.c_str()), c.mKind) << c.mRole;
    EXPECT_STREQ(GetTrackRole("intro~vardo~2"), "vardo~2");
    EXPECT_STREQ(GetTrackRole("intro"), "");
    const std::pair<const char*, int32_t> rows[] = {
        {"a~prop01", 0}, {"a~prop02", 1}, {"a~prop03", 2}, {"a~prop07", 0}, {"a~prop", 0}};
    for (const auto& [name, row] : rows) EXPECT_EQ(GetPropTrackRow(name), row) << name;
    const std::pair<int32_t, int32_t> banks[] = {{0, 11}, {2, 12}, {6, 13}, {7, 10},
                                                 {8, 15}, {9, 16}, {1, -1}, {3, -1}};
    for (const auto& [type, bank] : banks) EXPECT_EQ(GetActorTrackBankRow(type), bank) << type;
}

int64_t gCounter = 0;
int64_t Counter() { return gCounter; }

void AddFile(tBigFileConstruction* construction, const char* name, const std::string& text) {
    ASSERT_TRUE(AddDataToBigFile(construction, name, static_cast<int32_t>(text.size()), text.data(), 4, 0));
}

// Two cinematics of the tracks "title~cameras" and "title~stage": "title" exclusive, "inside" not; the
// title's archive on disk, and a default bank resident in its slot that the title's archive takes.
class CinematicTracksTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedFolder = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        std::filesystem::create_directories("data/cinematics");
        std::filesystem::create_directories("data/anim/cinematic");
        InitTimer();
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
        cGameObjectFactory::CreateInstance();
        gCounter = 1000;
        kernel::SetPerformanceCounterSource(Counter);
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        cSubmitRender::Instance().Clear();

        const char* names[] = {"title.txt", "inside.txt", "pause.txt"};
        const std::string texts[] = {
            "cCinematic cinematic { Duration = 20\n"
            "  cCineAnim Camera { Time = 5 AnimationName = \"title~cameras\" }\n"
            "  cCineAnim Stage { Time = 5 AnimationName = \"title~stage\" } }\n",
            "cCinematic cinematic { Duration = 20 Exclusive = \"false\"\n"
            "  cCineAnim Camera { AnimationName = \"title~cameras\" } }\n",
            // An exclusive cinematic without an archive of its own.
            "cCinematic cinematic { Duration = 1 }\n",
        };
        tBigFileConstruction* construction = BeginBigFileConstruction("data/cinematics/permanent.big", 3, names);
        ASSERT_NE(construction, nullptr);
        for (int i = 0; i < 3; ++i) AddFile(construction, names[i], texts[i]);
        ASSERT_TRUE(EndBigFileConstruction(construction, nullptr));

        renderdata::tAnimBankFile title;
        tBytes camera, stage, idle;
        ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleTitleCameraTrack(), &camera));
        ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleTitleStageTrack(), &stage));
        title.mChannels[0].push_back({"title~cameras.anm", camera});
        title.mChannels[0].push_back({"title~stage.anm", stage});
        ASSERT_TRUE(renderdata::WriteAnimBankFile("data/anim/cinematic/title.big", title));
        renderdata::tAnimBankFile standing;
        standing.mChannels[0].push_back({"standing.anm", stage});
        ASSERT_TRUE(renderdata::WriteAnimBankFile("data/anim/default.big", standing));
        mBanks.Init(tAnimBankBudgets{});
        ASSERT_TRUE(mBanks.Load("data/anim/default.big", cAssetManager::BANK_GROUP_DEFAULT, 0, 0, 0, nullptr, nullptr,
                                0, nullptr));

        for (const char* row : {"camera", "stage"}) {
            tBytes image;
            ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton(row), &image));
            mImages.push_back(image);
        }
        mCameraSkeleton = Model(0, "camera.big");
        mStageSkeleton = Model(1, "stage.big");
        ASSERT_NE(mCameraSkeleton, nullptr);
        ASSERT_NE(mStageSkeleton, nullptr);

        mCinematics = new cCinematicManager(nullptr, nullptr);
        mCinematics->SetAnimBanks(&mBanks);
        mCinematics->SetTrackSkeleton(CINE_BANK_CAMERA, mCameraSkeleton);
        mCinematics->SetTrackSkeleton(CINE_BANK_STAGE, mStageSkeleton);
        SetEventCinematicManager(mCinematics);
    }
    void TearDown() override {
        SetEventCinematicManager(nullptr);
        delete mCinematics;
        mBanks.UnloadAll(true);
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        kernel::SetPerformanceCounterSource(nullptr);
        cGameObjectFactory::DestroyInstance();
        cFileSystem::Shutdown();
        ShutdownThreads();
        std::filesystem::current_path(mSavedFolder);
    }
    const cModel* Model(size_t index, const char* name) {
        cSubmitRender& render = cSubmitRender::Instance();
        return render.GetModel(
            render.CreateModel(mImages[index].data(), static_cast<uint32_t>(mImages[index].size()), name, 0, 0));
    }
    void Frames(int32_t count, float dt) {
        for (int32_t i = 0; i < count; ++i) {
            gCounter += static_cast<int64_t>(dt * static_cast<double>(kernel::GetPerformanceFrequency()));
            mCinematics->Update(dt);
        }
    }
    bool Resident(const char* name) const { return mBanks.FindAnimationEntryInBank(0, HashName(name)) != nullptr; }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSavedFolder;
    cAnimBankManager mBanks;
    std::vector<tBytes> mImages;
    const cModel* mCameraSkeleton = nullptr;
    const cModel* mStageSkeleton = nullptr;
    cCinematicManager* mCinematics = nullptr;
};

TEST_F(CinematicTracksTest, TheExclusiveArchiveTakesTheDefaultSlotAndTheCineAnimsBindItsTracks) {
    ASSERT_TRUE(Resident("standing.anm"));
    mCinematics->SetStageTransform(COORD3(10.0f, 0.0f, 0.0f), 1.5707964f);
    ASSERT_TRUE(mCinematics->StartCinematic(0, "title"));
    // The archive replaced the default bank in its slot.
    EXPECT_EQ(mCinematics->GetAnimArchiveSlot(), 0);
    EXPECT_EQ(mCinematics->GetAnimArchiveKind(), cCinematicManager::ARCHIVE_DEFAULT);
    EXPECT_TRUE(Resident("title~cameras.anm"));
    EXPECT_FALSE(Resident("standing.anm"));
    // The camera is prepared when the cinematic loads; the stage binds when playing begins, whatever the
    // events' Time.
    const cCinematicCamera& camera = mCinematics->GetCinematicCamera();
    ASSERT_TRUE(camera.mTrack.IsCreated());
    EXPECT_TRUE(camera.mTrack.HasAnimation());
    EXPECT_FALSE(mCinematics->GetCinematicStage().mTrack.IsCreated());
    mCinematics->BeginExclusivePlayback();
    EXPECT_TRUE(mCinematics->GetCinematicStage().mTrack.IsCreated());
    EXPECT_TRUE(mCinematics->GetCinematicStage().mTrack.HasAnimation());
    EXPECT_FLOAT_EQ(mCinematics->GetFrameRate(), 30.0f);

    // The camera into a view: the stage times the first bone, the field of view channel x 0.65.
    cCameraRecord view;
    EXPECT_FALSE(mCinematics->GetCinematicCamera().mApplied);
    EXPECT_FALSE(mCinematics->GetCinematicCamera().ApplyToCamera(&view, true, true)) << "the manual camera wins";
    ASSERT_TRUE(mCinematics->ApplyCameraToView(&view, true));
    EXPECT_TRUE(mCinematics->GetCinematicCamera().mApplied);
    const MATRIX44 stage = MATRIX44::FromQuatTranslation(
        QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.5707964f, false), COORD3(10.0f, 0.0f, 0.0f));
    const MATRIX44 bone =
        MATRIX44::FromQuatTranslation(QUAT(std::sin(0.06f), 0.0f, 0.0f, std::cos(0.06f)), COORD3(0.0f, 2.6f, -12.0f));
    MATRIX44 world;
    MATRIX44::Multiply(stage, bone, world);
    const COORD3 eye = world.GetTranslation();
    EXPECT_NEAR(view.mPosition.x, eye.x, 1e-3f);
    EXPECT_NEAR(view.mPosition.y, eye.y, 1e-3f);
    EXPECT_NEAR(view.mPosition.z, eye.z, 1e-3f);
    EXPECT_NEAR(view.mLook.x, world.At(0, 2), 1e-3f);
    EXPECT_NEAR(view.mLook.y, world.At(1, 2), 1e-3f);
    EXPECT_NEAR(view.mUp.y, world.At(1, 1), 1e-3f);
    EXPECT_NEAR(view.mFieldOfView, 45.0f, 1e-3f);
    EXPECT_TRUE(mCinematics->IsCinematicCameraActive());

    // The clock: with the camera applied, whole frames at 30 a second (the next one up).
    for (int32_t i = 0; i < 6; ++i) {
        Frames(1, 0.045f);
        const float frames = mCinematics->GetCinematicTime() * 30.0f;
        EXPECT_NEAR(frames, std::round(frames), 1e-3f) << i;
    }
    const float before = mCinematics->GetCinematicTime();
    EXPECT_GE(before, 0.27f);
    // SetTime moves the cinematic, the counter clock and the tracks.
    mCinematics->SetTime(3.0f);
    EXPECT_FLOAT_EQ(mCinematics->GetCinematicCamera().mTrack.GetPoser()->mTime, 3.0f);
    EXPECT_FLOAT_EQ(mCinematics->GetCinematicStage().mTrack.GetPoser()->mTime, 3.0f);
    Frames(1, 0.0f);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 3.0f, 1e-3f);
    // The frame skip: 15 frames at 30 a second, once, and the stream is not followed again.
    mCinematics->RequestFrameSkip(15);
    Frames(1, 0.1f);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 3.0f, 1e-3f) << "the frame of the skip stops after the clock";
    EXPECT_FALSE(mCinematics->IsFollowingAudio());
    Frames(1, 0.0f);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), 3.6f, 0.034f);
    // Outside 0.99 .. 1.01 the speed applies to the frame time, not the counter.
    mCinematics->SetSpeed(2.0f);
    const float sped = mCinematics->GetCinematicTime();
    Frames(5, 0.1f);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), sped + 1.0f, 1e-4f);

    // Paused, the tracks hold; resumed, the cinematic goes on from where it was.
    mCinematics->SetPaused(true);
    const float pausedAt = mCinematics->GetCinematicCamera().mTrack.GetPoser()->mTime;
    EXPECT_TRUE(mCinematics->GetCinematicCamera().mPaused);
    EXPECT_TRUE(mCinematics->GetCinematicStage().mPaused);
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(mCinematics->GetCinematicCamera().mTrack.GetPoser()->mTime, pausedAt);
    mCinematics->SetPaused(false);
    EXPECT_FALSE(mCinematics->GetCinematicCamera().mPaused);
    EXPECT_NEAR(mCinematics->GetCinematicTime(), pausedAt, 1e-4f);

    // The end: the tracks go and the default bank is back in its slot.
    mCinematics->StopCinematic();
    EXPECT_EQ(mCinematics->GetBindingCount(), 0);
    EXPECT_FALSE(mCinematics->GetCinematicCamera().mTrack.IsCreated());
    EXPECT_EQ(mCinematics->GetAnimArchiveSlot(), -1);
    EXPECT_TRUE(Resident("standing.anm"));
    EXPECT_FALSE(Resident("title~cameras.anm"));
    cCameraRecord after;
    EXPECT_FALSE(mCinematics->ApplyCameraToView(&after, true));
}

TEST_F(CinematicTracksTest, TheBudgetChecksStandAsideWhileTheArchiveIsMounted) {
    struct tCase {
        bool mOnBefore;
        bool mShutdown;
        bool mOnAfter;
    };
    const tCase cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    const bool saved = cMemoryNanny::IsEnabled();
    for (const tCase& c : cases) {
        cMemoryNanny::SetEnabled(c.mOnBefore);
        ASSERT_TRUE(mCinematics->StartCinematic(0, "title"));
        EXPECT_TRUE(Resident("title~cameras.anm"));
        EXPECT_FALSE(cMemoryNanny::IsEnabled());
        if (c.mShutdown)
            mCinematics->OnLevelUnload(true);
        else
            mCinematics->StopCinematic();
        EXPECT_TRUE(Resident("standing.anm"));
        EXPECT_EQ(cMemoryNanny::IsEnabled(), c.mOnAfter) << c.mOnBefore << " " << c.mShutdown;
    }
    cMemoryNanny::SetEnabled(saved);
}

TEST_F(CinematicTracksTest, BindingsStopAt25AndMissingAnimationsStillBind) {
    ASSERT_TRUE(mCinematics->StartCinematic(0, "inside"));
    // The non-exclusive one finds its tracks resident nowhere and has no slot 7 in this bank set.
    EXPECT_FALSE(mCinematics->GetCinematicCamera().mTrack.HasAnimation());
    EXPECT_EQ(mCinematics->GetBindingCount(), 1);
    testing::internal::CaptureStdout();
    for (int32_t i = 0; i < 30; ++i) mCinematics->BindTrack("inside~stage", false);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mCinematics->GetBindingCount(), cCinematicManager::MAX_TRACK_BINDINGS);
    EXPECT_NE(log.find("All 25 track bindings are taken"), std::string::npos);
    EXPECT_FLOAT_EQ(mCinematics->GetFrameRate(), 30.0f) << "no animation: 30 a second";
    // A role of no kind binds nothing.
    mCinematics->StopCinematic();
    ASSERT_TRUE(mCinematics->StartCinematic(0, "inside"));
    const int32_t count = mCinematics->GetBindingCount();
    mCinematics->BindTrack("inside~nobody_we_know", false);
    mCinematics->BindTrack("no_role_at_all", false);
    EXPECT_EQ(mCinematics->GetBindingCount(), count);
    // With the substitution pair, the first name's track drives the second's target (names compare
    // with their case).
    mCinematics->SetActorNameSubstitution("nobody_we_know", "stage");
    mCinematics->BindTrack("inside~Nobody_we_know", false);
    EXPECT_EQ(mCinematics->GetBindingCount(), count);
    mCinematics->BindTrack("inside~nobody_we_know", false);
    EXPECT_EQ(mCinematics->GetBindingCount(), count + 1);
    EXPECT_TRUE(mCinematics->GetCinematicStage().mTrack.IsCreated());
    mCinematics->StopCinematic();
}

}  // namespace

// An exclusive cinematic without an archive of its own keeps the default bank where it was (it is read
// back at once, and the poses bind to it again), and its end gives nothing back; one with an archive
// gives the default bank back once, never a second copy of it when it is resident again already.
TEST_F(CinematicTracksTest, TheDefaultBankIsGivenBackOnceAndKeptByACinematicWithoutAnArchive) {
    const auto loadsOfDefault = [](const std::string& log) {
        int32_t count = 0;
        const std::string line = "cAnimBankManager::Load(data/anim/default.big)";
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
        return count;
    };
    const auto copiesOfDefault = [this]() {
        int32_t count = 0;
        for (int32_t i = 0; i < mBanks.GetNumSlots(cAssetManager::BANK_GROUP_DEFAULT); ++i) {
            const cAnimBankSlot* slot = mBanks.GetSlot(cAssetManager::BANK_GROUP_DEFAULT, i);
            const char* name = slot != nullptr ? slot->GetName() : nullptr;
            count += name != nullptr && std::strstr(name, "default.big") != nullptr ? 1 : 0;
        }
        return count;
    };
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mCinematics->StartCinematic(0, "pause"));
    EXPECT_EQ(mCinematics->GetAnimArchiveSlot(), -1) << "nothing of its own mounted";
    EXPECT_TRUE(Resident("standing.anm")) << "the default bank stays while it plays";
    mCinematics->StopCinematic();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(Resident("standing.anm"));
    EXPECT_EQ(loadsOfDefault(log), 1) << "kept once at the start, nothing at the end\n" << log;
    EXPECT_EQ(copiesOfDefault(), 1);

    ASSERT_TRUE(mCinematics->StartCinematic(0, "title"));
    ASSERT_EQ(mCinematics->GetAnimArchiveSlot(), 0);
    // Someone else reads the default bank again while the archive holds its slot.
    int32_t again = -1;
    ASSERT_TRUE(mBanks.Load("data/anim/default.big", cAssetManager::BANK_GROUP_DEFAULT, 0, 0, 0, &again, nullptr, 0,
                            mBanks.GetSlot(cAssetManager::BANK_GROUP_DEFAULT, 1)));
    ASSERT_EQ(mBanks.FindBank(cAssetManager::BANK_GROUP_DEFAULT, "data/anim/default.big"), 1);
    testing::internal::CaptureStdout();
    mCinematics->StopCinematic();
    log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(loadsOfDefault(log), 0) << log;
    EXPECT_EQ(copiesOfDefault(), 1) << "one copy of the default bank";
    EXPECT_FALSE(Resident("title~cameras.anm")) << "the archive's slot is freed";
    EXPECT_TRUE(Resident("standing.anm"));
}
