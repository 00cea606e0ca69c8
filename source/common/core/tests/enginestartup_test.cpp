// Engine start-up and shutdown: the order of their steps, the primary heap's shrinking request, the
// configuration fix-ups, the changelist and the build id line.
#include "source/common/core/enginestartup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/factorypools.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/memorynanny.h"
#include "library/systemlib/common/ratingsystem.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/jobsystem.h"
#include "source/common/core/rumble.h"
#include "source/common/debugmenu/debugmenu.h"

namespace {

// RecordStep appends to this log through the gStartupTrace hook. The log outlives a phase, so the
// start-up test empties it before start-up and again before shutdown, and each comparison sees one
// phase alone.
std::vector<std::string> gSteps;
void RecordStep(const char* phase, const char* step) { gSteps.push_back(std::string(phase) + ": " + step); }

// The allocator is handed over as a plain function pointer with no context argument, so its limit
// and its record of requests have to live at namespace scope. Each case sets the one and clears
// the other.
size_t gGrantLimit = 0;
std::vector<size_t> gRequests;
void* LimitedAllocate(size_t size) {
    // The size is recorded before the decision, so refused requests count too. A granted request
    // is a real malloc: the first case asks for 0x16300000 bytes, which is 355 MiB.
    gRequests.push_back(size);
    return size <= gGrantLimit ? std::malloc(size) : nullptr;
}

TEST(PrimaryHeapTest, RequestShrinksByOneKilobyteUntilGrantedAndStopsAtTheMinimum) {
    struct tCase {
        size_t mRequest;
        size_t mMinimum;
        size_t mLimit;
        size_t mGranted;  // 0: nothing granted
        size_t mAsks;
    };
    // In the third case the limit is 3000 bytes under the request. Steps of 1024 reach 1024, 2048
    // and then 3072 bytes under it, so the fourth ask is the first that fits and yields
    // 0x162FF400. In the last case nothing is ever granted: 4096, 3072, 2048 and 1024 are asked
    // for, and the minimum itself is still tried.
    const tCase cases[] = {
        {0x16300000, 0x4000000, 0x16300000, 0x16300000, 1},      // granted at once
        {0x16300000, 0x4000000, 0x16300000 - 1, 0x162FFC00, 2},  // one step down
        {0x16300000, 0x4000000, 0x16300000 - 3000, 0x162FF400, 4},
        {0x100000, 0xFF800, 0xFF000, 0, 3},  // never below the minimum: 0x100000, 0xFFC00, 0xFF800
        {4096, 1024, 0, 0, 4},               // a floor that stops before the size would wrap
    };
    for (const tCase& entry : cases) {
        gGrantLimit = entry.mLimit;
        gRequests.clear();
        // A start value that no case expects: a failed acquisition has to write 0 itself rather
        // than leave the variable alone.
        size_t granted = 123;
        void* block = AcquirePrimaryHeapBlock(entry.mRequest, entry.mMinimum, LimitedAllocate, &granted);
        EXPECT_EQ(granted, entry.mGranted) << entry.mRequest << " " << entry.mLimit;
        EXPECT_EQ(block != nullptr, entry.mGranted != 0);
        EXPECT_EQ(gRequests.size(), entry.mAsks);
        // The sizes are unsigned, so a request that grew would wrap to a huge difference and fail
        // here as well. With a single request the loop has nothing to compare.
        for (size_t n = 1; n < gRequests.size(); ++n) EXPECT_EQ(gRequests[n - 1] - gRequests[n], 1024u);
        // Freeing null does nothing, so the cases without a grant need no branch.
        std::free(block);
    }
}

TEST(ConfigurationFixUpsTest, SoakTimeoutAndDownloadableContentSwitch) {
    struct tCase {
        int32_t mSoak;
        uint8_t mFinal;
        int32_t mExpectedSoak;
        uint8_t mExpectedDlcDisabled;
    };
    // Zero and negative timeouts become 120, while positive ones stay, even one as small as 1. The
    // downloadable content switch follows the final flag whatever the timeout is, which is why
    // both flag values appear with a kept and with a replaced timeout.
    const tCase cases[] = {{0, 0, 120, 0}, {-7, 0, 120, 0}, {1, 0, 1, 0}, {300, 1, 300, 1}, {0, 1, 120, 1}};
    // Starts from the opposite of what the loop expects, so the check on rumble is not already met
    // by the state an earlier test left.
    SetRumbleOff(false);
    for (const tCase& entry : cases) {
        ResetConfiguration();
        testsupport::cFinalSwitch final(entry.mFinal);
        gConfig.soak_test_timeout_in_seconds = entry.mSoak;
        ApplyConfigurationFixUps();
        EXPECT_EQ(gConfig.soak_test_timeout_in_seconds, entry.mExpectedSoak) << entry.mSoak;
        EXPECT_EQ(gConfig.online_debug_dlc_disabled, entry.mExpectedDlcDisabled) << entry.mSoak;
        EXPECT_TRUE(IsRumbleOff());
    }
    for (uint8_t always : {0, 1}) {
        ResetConfiguration();
        gConfig.always_show_mouse = always;
        ApplyConfigurationFixUps();
        EXPECT_EQ(cController::IsShowCursor(), always != 0);
    }
    // The last pass of the loop left the cursor shown. That state is static and would carry over
    // into later tests.
    cController::SetShowCursor(false);
    ResetConfiguration();
}

// The debug-features lock is set at load in the delivered configuration only.
TEST(ConfigurationFixUpsTest, TheDebugFeaturesLockFollowsTheDeliveredConfiguration) {
    // The fix-ups write the lock, the rumble state and the cursor state, all of which outlive the
    // test, so the three are saved here and put back at the end.
    const uint8_t saved = gDebugFeaturesLock;
    const bool rumbleOff = IsRumbleOff();
    const bool cursor = cController::IsShowCursor();
    for (uint8_t final : {0, 1}) {
        ResetConfiguration();
        // The lock starts at the opposite of the expected value, so both passes need a real write:
        // with final 0 it must go from 1 to 0, with final 1 from 0 to 1.
        gDebugFeaturesLock = final ? 0 : 1;
        testsupport::cFinalSwitch switched(final);
        ApplyConfigurationFixUps();
        EXPECT_EQ(gDebugFeaturesLock, final) << static_cast<int>(final);
    }
    gDebugFeaturesLock = saved;
    SetRumbleOff(rumbleOff);
    cController::SetShowCursor(cursor);
    ResetConfiguration();
}

class BuildIdentityTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        gChangelistText[0] = '\0';
        gChangelistNumber = 0;
        gChangelistRead = 0;
        gBuildIdText[0] = '\0';
        // One test points this at a rating system on its own stack. Clearing it in TearDown keeps
        // the pointer from reaching the next test after that object is gone.
        gRatingSystem = nullptr;
    }
};

TEST_F(BuildIdentityTest, ChangelistLosesItsTrailingLineFeedThenCarriageReturn) {
    struct tCase {
        const char* mText;
        const char* mKept;
        int32_t mNumber;
        bool mAccepted;
    };
    // One line feed is taken off the end first, then one carriage return. With "\n\r" the last
    // character is not a line feed, so only the carriage return goes and the line feed stays in
    // the text. Numbers up to 10000 and from 305000 on are accepted, those between are refused,
    // and text without digits counts as 0 and so passes.
    const tCase cases[] = {
        {"305123\r\n", "305123", 305123, true}, {"305123\n", "305123", 305123, true},
        {"305123\r", "305123", 305123, true},   {"305123\n\r", "305123\n", 305123, true},
        {"9999", "9999", 9999, true},           {"10000", "10000", 10000, true},
        {"10001", "10001", 10001, false},       {"304999\n", "304999", 304999, false},
        {"305000", "305000", 305000, true},     {"local", "local", 0, true},
    };
    for (const tCase& entry : cases) {
        // Without this the read flag would still be 1 from the case before, and the check on it
        // would prove nothing. The flag, text and number are expected to be set for refused
        // changelists too.
        Clear();
        EXPECT_EQ(SetChangelistText(entry.mText, std::string(entry.mText).size()), entry.mAccepted) << entry.mText;
        EXPECT_STREQ(gChangelistText, entry.mKept);
        EXPECT_EQ(gChangelistNumber, entry.mNumber);
        EXPECT_EQ(gChangelistRead, 1);
    }
}

TEST_F(BuildIdentityTest, EmptyOrMissingChangelistFormsNoBuildId) {
    // An empty text is reported as success but leaves the read flag at 0, and with that flag at 0
    // no build id is formed.
    EXPECT_TRUE(SetChangelistText("", 0));
    EXPECT_EQ(gChangelistRead, 0);
    BuildBuildIdText();
    EXPECT_STREQ(gBuildIdText, "");

    testsupport::cTempFolder folder;
    std::filesystem::path saved = std::filesystem::current_path();
    // The changelist is looked up relative to the current directory, so an empty folder stands for
    // a missing file. That too is a success with nothing read.
    std::filesystem::current_path(folder.Path());
    EXPECT_TRUE(ReadChangelist());
    EXPECT_EQ(gChangelistRead, 0);
    // Must come before the folder object is destroyed at the end of the test, because Windows does
    // not remove a directory that is some process's current one.
    std::filesystem::current_path(saved);
}

TEST_F(BuildIdentityTest, BuildIdNamesPlatformConfigurationAndRegion) {
    // No rating system is set at this point, so the first two texts end in the fallback region,
    // Rest_of_the_World.
    SetChangelistText("305123", 6);
    {
        testsupport::cFinalSwitch final(0);
        BuildBuildIdText();
        EXPECT_STREQ(gBuildIdText, "CL: 305123 (pc) (Regression) Rest_of_the_World");
    }
    {
        testsupport::cFinalSwitch final(1);
        BuildBuildIdText();
        EXPECT_STREQ(gBuildIdText, "CL: 305123 (pc) (gFinal) Rest_of_the_World");
    }
    cRatingSystem rating;
    rating.SetFromCountry("JP");
    gRatingSystem = &rating;
    testsupport::cFinalSwitch final(0);
    BuildBuildIdText();
    EXPECT_EQ(std::string(gBuildIdText),
              std::string("CL: 305123 (pc) (Regression) ") + cRatingSystem::GetRegionName(rating.GetIndex()));
}

TEST_F(BuildIdentityTest, BuildIdNeverPassesSixtyThreeCharacters) {
    // The prefix "CL: " takes 4 of the 63 characters, which leaves room for 59 of the 200 sevens.
    // The result of SetChangelistText is ignored because the text is kept even when the number is
    // refused.
    std::string longText(200, '7');
    SetChangelistText(longText.c_str(), longText.size());
    BuildBuildIdText();
    EXPECT_EQ(std::string(gBuildIdText), ("CL: " + longText).substr(0, 63));
}

TEST(EngineStartupTest, StepsRunInTheirOrderAndShutdownReleasesInReverse) {
    // Start-up installs its own assertion handling as its first step, so the handler has to be
    // saved before the call.
    tAssertHook savedHandler = gAssertHandler;
    gSteps.clear();
    // Has to be set before EngineStartup, or the first steps would be missing from the log.
    gStartupTrace = RecordStep;
    ASSERT_TRUE(EngineStartup());
    // clang-format off
    const std::vector<std::string> startup = {
        "EngineStartup: assertion handling",
        "EngineStartup: primary heap",
        "EngineStartup: nanny outside regions",
        "EngineStartup: nanny regions",
        "EngineStartup: thread table",
        "EngineStartup: timers",
        "EngineStartup: blocking wait",
        "EngineStartup: asynchronous file system",
        "EngineStartup: file information cache",
        "EngineStartup: file information cache fill",
        "EngineStartup: job threads",
        "EngineStartup: settings object",
        "EngineStartup: settings files",
        "EngineStartup: configuration keys",
        "EngineStartup: settings object destroyed",
        "EngineStartup: configuration fix-ups",
        "EngineStartup: economy values",
        "EngineStartup: render resource limits",
        "EngineStartup: decompression queue",
        "EngineStartup: profiler charts",
        "EngineStartup: data archive",
    };
    // clang-format on
    EXPECT_EQ(gSteps, startup);

    // The game's pool sizes, word by word in record order.
    const tRenderPoolSettings& pools = gRenderPoolSettings;
    // Listing the fields by name ties each value to its field. Words are reported counting from 1,
    // so mUnread12 is word 12 and is expected to hold 2560.
    const uint32_t words[] = {pools.mHWDrawInfos,
                              pools.mHWMaterialPointers,
                              pools.mMeshDataCopies,
                              pools.mNextGenMeshes,
                              pools.mModels,
                              pools.mHWDrawInfoPointers,
                              pools.mRenderMeshPointers,
                              pools.mAnimationPosers,
                              pools.mAnimationPoseBuffers,
                              pools.mParametricBonesMaps,
                              pools.mAnimatedGeometries,
                              pools.mUnread12,
                              pools.mUnread13,
                              pools.mUnread14,
                              pools.mUnread15,
                              pools.mTextureSetBuffers};
    const uint32_t game[] = {3300, 1024, 1750, 4200, 1024, 1536, 576, 4300, 3000, 20, 16, 2560, 255, 1860, 1024, 1152};
    for (int32_t n = 0; n < 16; ++n) EXPECT_EQ(words[n], game[n]) << "word " << n + 1;
    // The fix-ups' default for a timeout that is not positive, seen here after a whole start-up
    // rather than a direct call.
    EXPECT_EQ(gConfig.soak_test_timeout_in_seconds, 120);

    // Nanny regions in their order, "Permanent" current; heap 0 is the primary heap.
    EXPECT_STREQ(cMemSystem::GetHeapName(0), "Primary heap");
    const char* const regions[] = {"Permanent", "Back End", "Level", "Cinematic"};
    const int32_t indices[] = {gNannyRegionPermanent, gNannyRegionBackEnd, gNannyRegionLevel, gNannyRegionCinematic};
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(indices[n], n);
        EXPECT_STREQ(cMemoryNanny::GetRegionName(indices[n]), regions[n]);
    }
    EXPECT_EQ(cMemoryNanny::GetCurrentRegion(0), gNannyRegionPermanent);

    // Two job threads on processors 0 and 1; queue 0 served by both, 1 and 2 by thread 0, 3 by thread 1.
    cJobSystem* jobSystem = GetJobSystem();
    ASSERT_NE(jobSystem, nullptr);
    auto* jobManager = static_cast<cHWJobManager*>(jobSystem->GetJobManager());
    // The static_cast above checks nothing at run time. This ties the job system's manager to the
    // global one before it is used.
    ASSERT_EQ(jobManager, GetJobManager());
    EXPECT_EQ(jobManager->GetJobCapacity(), 2);
    EXPECT_EQ(jobManager->GetTaskCount(), 20);
    ASSERT_EQ(jobManager->GetThreadCount(), 2);
    for (int32_t thread = 0; thread < 2; ++thread) {
        EXPECT_STREQ(jobManager->GetThreadName(jobSystem->GetJobThread(thread)),
                     thread == 0 ? "JobThread0" : "JobThread1");
        EXPECT_EQ(jobManager->GetThreadProcessor(jobSystem->GetJobThread(thread)), thread);
    }
    const int32_t servingThreads[] = {2, 1, 1, 1};
    const char* const queueNames[] = {"ThreadPoolEvent0", "ThreadPoolEvent1", "ThreadPoolEvent2", "ThreadPoolEvent3"};
    for (int32_t queue = 0; queue < 4; ++queue) {
        int32_t index = jobSystem->GetJobQueue(queue);
        // A fatal check, since the index is used for the manager lookups that follow.
        ASSERT_EQ(index, queue);
        EXPECT_STREQ(jobManager->GetQueueName(index), queueNames[queue]);
        EXPECT_EQ(jobManager->GetQueueThreadCount(index), servingThreads[queue]);
        EXPECT_EQ(jobManager->GetQueueSubmissionCapacity(index), 16);
    }

    // The process raises the nanny's shutdown flag before the engine goes, so held blocks are not reported.
    cMemoryNanny::BeginShutdown();
    // The expected order is not a strict mirror of start-up. The data archive, last to come up,
    // goes first and the memory tables go last, but the job system goes before the decompression
    // queue although it was also started before it.
    gSteps.clear();
    EngineShutdown();
    // clang-format off
    const std::vector<std::string> shutdown = {
        "EngineShutdown: data archive",
        "EngineShutdown: render resource blocks",
        "EngineShutdown: job system",
        "EngineShutdown: rating system",
        "EngineShutdown: decompression queue",
        "EngineShutdown: profiler charts",
        "EngineShutdown: permanent region",
        "EngineShutdown: pre-assertion hook",
        "EngineShutdown: asynchronous file system",
        "EngineShutdown: thread table",
        "EngineShutdown: memory tables",
    };
    // clang-format on
    EXPECT_EQ(gSteps, shutdown);
    EXPECT_EQ(GetJobManager(), nullptr);
    // Unhooks the recorder, so that a later start-up or shutdown in the same process does not keep
    // adding to the log.
    gStartupTrace = nullptr;
    gAssertHandler = savedHandler;
    ResetConfiguration();
}

}  // namespace
