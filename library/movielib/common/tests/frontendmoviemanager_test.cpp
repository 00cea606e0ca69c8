// The front-end movie queue over raw movies on the null device: the ring of five, skips, the front
// end's holds and the pause wait (on the frames' own times, no sleeps), start, end and failure, the
// stops, and muting.
#include "library/movielib/common/frontendmoviemanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/movielib/testing/movietesting.h"

namespace {

// The queue's hooks are plain function pointers with no object passed, so what they hear and
// answer is kept in globals that SetUp resets for each test.
std::vector<int32_t> gHeard;
void HearQueueState(int32_t queued) { gHeard.push_back(queued); }
bool gMayStart = true;
bool MayStart() { return gMayStart; }

// The hooks are static and outlive the queue, so they are set before it is made and cleared after
// it is destroyed, or one test's hooks would still be called in the next.
class FrontendMovieQueue : public ::testing::Test {
protected:
    void SetUp() override {
        gHeard.clear();
        gMayStart = true;
        cFEMovieHooks::sQueueState = HearQueueState;
        cFEMovieHooks::sMayStart = MayStart;
        cFEMovieHooks::sHold = false;
        ASSERT_NO_FATAL_FAILURE(mStage.Begin());
        mQueue = cFrontendMovieManager::Create(1);
    }
    void TearDown() override {
        // The queue goes before the stage ends, as its player may still hold textures of the
        // stage's render.
        cFrontendMovieManager::Destroy();
        cFEMovieHooks::sQueueState = nullptr;
        cFEMovieHooks::sMayStart = nullptr;
        cFEMovieHooks::sHold = false;
        mStage.End();
    }
    bool Queue(const char* path, uint8_t skippable = 1) {
        // Fields not set here keep the request's own defaults, which several tests rely on, such
        // as the volume of 0.5.
        tMovieRequest request;
        request.mPath = path;
        request.mSkippable = skippable;
        return mQueue->Queue(request);
    }
    // One frame of the front end: its update, then the player's frame, the clock a frame on.
    void Frame(float seconds = 0.1f) {
        mQueue->Update(seconds);
        mQueue->UpdatePlayer();
        // The default 0.1 s becomes 100 ms, one frame of a stage movie at its ten frames a second,
        // so each call makes the next movie frame due.
        mStage.Advance(static_cast<uint64_t>(seconds * 1000.0f));
    }
    // Only the queue's update runs here. The seconds are passed in and the movies' clock stays
    // still, so long waits can be tested without a movie playing on.
    std::string Logged(float seconds) {
        testing::internal::CaptureStdout();
        mQueue->Update(seconds);
        return testing::internal::GetCapturedStdout();
    }

    movietesting::cMovieStage mStage;
    cFrontendMovieManager* mQueue = nullptr;
};

TEST_F(FrontendMovieQueue, TheRingKeepsFiveRequestsWithTheirFieldsAndRefusesTheSixthAndBadPaths) {
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(Queue("data/movies/intro.bik")) << i;
    // After five requests the write index has wrapped round to the first entry. The sixth must be
    // refused there, as writing it would replace a movie that has not played; the loop below
    // checks that entry 0 still has its path. No file is needed, since queuing opens nothing.
    EXPECT_EQ(mQueue->GetWriteIndex(), 0);
    EXPECT_FALSE(Queue("data/movies/sixth.bik"));
    for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(mQueue->GetEntry(i).mPath, "data\\movies\\intro.bik") << i;

    cFrontendMovieManager::Destroy();
    mQueue = cFrontendMovieManager::Create(1);
    tMovieRequest request;
    request.mPath = "a/b.bik";
    request.mFromArchive = 1;
    request.mHeapA = 3;
    request.mHeapB = 4;
    request.mRectMin = {-0.5f, -0.25f};
    request.mVolume = 0.75f;
    request.mSkippable = 0;
    request.mBlendMode = 0;
    request.mLoop = 1;
    request.mLoopStart = 2;
    request.mLoopEnd = 9;
    ASSERT_TRUE(mQueue->Queue(request));
    const tMovieQueueEntry& entry = mQueue->GetEntry(0);
    EXPECT_STREQ(entry.mPath, "a\\b.bik");
    EXPECT_EQ(entry.mState, tMovieQueueEntry::STATE_LOADING);
    EXPECT_EQ(entry.mFromArchive, 1);
    EXPECT_EQ(entry.mHeapA, 3);
    EXPECT_EQ(entry.mHeapB, 4);
    EXPECT_FLOAT_EQ(entry.mRectMin.y, -0.25f);
    EXPECT_FLOAT_EQ(entry.mRectMax.x, 1.0f);
    EXPECT_FLOAT_EQ(entry.mColour[3], 1.0f);
    EXPECT_FLOAT_EQ(entry.mVolume, 0.75f);
    EXPECT_EQ(entry.mSkippable, 0);
    EXPECT_EQ(entry.mLoop, 1);
    EXPECT_EQ(entry.mLoopEnd, 9);
    // A movie still loading already counts as playing. Only HasStarted and the frame of -1 tell
    // that it has not been opened.
    EXPECT_TRUE(mQueue->IsPlaying());
    EXPECT_FALSE(mQueue->HasStarted());
    EXPECT_EQ(mQueue->GetFrame(), -1);
    // An empty entry keeps the defaults.
    const tMovieQueueEntry& next = mQueue->GetEntry(1);
    EXPECT_FLOAT_EQ(next.mVolume, 0.5f);
    EXPECT_EQ(next.mSkippable, 1);
    EXPECT_EQ(next.mBlendMode, 1);
    EXPECT_FLOAT_EQ(next.mRectMin.x, -1.0f);

    // No path, or one longer than the entry holds, is refused whole rather than cut into another name.
    const std::string tooLong(tMovieQueueEntry::PATH_LENGTH, 'a');
    // The cast gives the list a single element type; a bare nullptr beside the strings would not
    // compile.
    for (const char* path : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) EXPECT_FALSE(Queue(path));
    EXPECT_EQ(mQueue->GetWriteIndex(), 1);
}

TEST_F(FrontendMovieQueue, AMovieStartsPlaysToItsEndAndTheQueueMovesOn) {
    mStage.Movie("data/movies/intro.bik", 2);
    mStage.Movie("data/movies/next.bik", 2);
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    ASSERT_TRUE(Queue("data/movies/next.bik"));
    mQueue->Update(0.1f);
    ASSERT_TRUE(mQueue->HasStarted());
    ASSERT_NE(mQueue->GetPlayer(), nullptr);
    EXPECT_EQ(gFrontendMovieCount, 1);
    EXPECT_EQ(mQueue->GetPlayer()->GetBlendMode(), 1);
    EXPECT_FALSE(mQueue->GetPlayer()->IsBackend());
    EXPECT_EQ(mQueue->GetPlayer()->GetDrawMode(), 1);
    // The hook hears a single 1 although two movies are in the ring, so the value is not a count
    // of the entries.
    EXPECT_EQ(gHeard, (std::vector<int32_t>{1}));
    EXPECT_EQ(mQueue->GetFrame(), 1);

    // The limit of ten frames turns a movie that never ends into a failed check instead of a hang.
    for (int32_t frame = 0; frame < 10 && mQueue->GetCurrentIndex() == 0; ++frame) Frame();
    EXPECT_EQ(mQueue->GetCurrentIndex(), 1);
    EXPECT_EQ(mQueue->GetEndReason(), 2);
    // An ended entry is emptied, which frees its place in the ring.
    EXPECT_STREQ(mQueue->GetEntry(0).mPath, "");
    // The second starts in the update that ended the first.
    EXPECT_TRUE(mQueue->HasStarted());
    EXPECT_STREQ(mQueue->GetName(), "data\\movies\\next.bik");
    for (int32_t frame = 0; frame < 10 && mQueue->IsPlaying(); ++frame) Frame();
    EXPECT_FALSE(mQueue->IsPlaying());
    EXPECT_EQ(mQueue->GetPlayer(), nullptr);
    EXPECT_EQ(gFrontendMovieCount, 0);
    EXPECT_EQ(gHeard.back(), 0);
}

TEST_F(FrontendMovieQueue, AMovieThatCannotOpenIsLoggedAndSkipped) {
    ASSERT_TRUE(Queue("data/movies/missing.bik"));
    const std::string log = Logged(0.1f);
    EXPECT_NE(log.find("*** BINK MOVIE failed to start... early exit!\n"), std::string::npos) << log;
    EXPECT_FALSE(mQueue->IsPlaying());
    EXPECT_EQ(mQueue->GetCurrentIndex(), 1);
    EXPECT_GE(mQueue->GetEndReason(), 2);
    EXPECT_EQ(mQueue->GetPlayer(), nullptr);
    // Both calls come from the one update: the start is announced before the open fails, and the
    // end follows at once.
    EXPECT_EQ(gHeard, (std::vector<int32_t>{1, 0}));
    // With the placeholder there, the same request plays it instead.
    mStage.Movie(cBinkMoviePlayer::PLACEHOLDER_PATH, 2);
    ASSERT_TRUE(Queue("data/movies/missing.bik"));
    mQueue->Update(0.1f);
    EXPECT_TRUE(mQueue->HasStarted());
}

TEST_F(FrontendMovieQueue, SkipStopsOnlyASkippableMovie) {
    mStage.Movie("data/movies/intro.bik", 50);
    ASSERT_TRUE(Queue("data/movies/intro.bik", 0));
    mQueue->Update(0.1f);
    // The movie is not skippable, so the skip must leave no trace: the end reason stays 0 even
    // after another update.
    mQueue->Skip(7);
    mQueue->Update(0.1f);
    EXPECT_TRUE(mQueue->HasStarted());
    EXPECT_EQ(mQueue->GetEndReason(), 0);

    cFrontendMovieManager::Destroy();
    mQueue = cFrontendMovieManager::Create(1);
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->Skip(7);  // still loading
    // The number given to Skip is kept as the end reason straight away, but the entry leaves the
    // ring only in the next update, and no player is left.
    EXPECT_EQ(mQueue->GetEndReason(), 7);
    mQueue->Update(0.1f);
    EXPECT_FALSE(mQueue->IsPlaying());
    EXPECT_EQ(mQueue->GetEndReason(), 7);
    EXPECT_EQ(mQueue->GetPlayer(), nullptr);
}

TEST_F(FrontendMovieQueue, AHeldMovieWaitsLogsAndStartsAnywayPastTenSeconds) {
    mStage.Movie("data/movies/intro.bik", 50);
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    struct tCase {
        bool mMayStart, mHold;
    };
    // Either hold is enough alone: first the hook refuses while the flag is off, then the flag is
    // set while the hook agrees.
    for (const tCase& c : {tCase{false, false}, tCase{true, true}}) {
        gMayStart = c.mMayStart;
        cFEMovieHooks::sHold = c.mHold;
        // These timers are globals, so each case starts them from zero.
        gMovieWaitTimer = gMovieWaitTotal = 0.0f;
        std::string log;
        // With steps of one second, 5 is not yet past 5, so the first line comes at 6 and the next
        // at 12. After these ten updates the total is exactly 10, and the movie must still be
        // waiting.
        for (int32_t second = 0; second < 10; ++second) log += Logged(1.0f);
        EXPECT_FALSE(mQueue->HasStarted()) << c.mHold;
        // Past 5 s the first time (at 6 s), then again at 12 s.
        EXPECT_NE(log.find("*** BINK MOVIE waiting for heap to free up: 6.00 secs have passed...\n"), std::string::npos)
            << log;
        log = Logged(1.0f) + Logged(1.0f);
        EXPECT_NE(log.find("12.00 secs have passed"), std::string::npos) << log;
        // The line for 12 s comes from a movie that is still waiting, so the hold is given up at
        // that log and not as soon as 10 s are past.
        EXPECT_TRUE(mQueue->HasStarted()) << c.mHold;
        EXPECT_EQ(gMovieWaitTotal, 0.0f);
        mQueue->StopAllNow(false);
        ASSERT_TRUE(Queue("data/movies/intro.bik"));
    }
}

TEST_F(FrontendMovieQueue, APausedQueueOnlyWaitsAndLogsEveryTenSeconds) {
    mStage.Movie("data/movies/intro.bik", 2);
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->Pause();
    std::string log;
    for (int32_t second = 0; second < 25; ++second) log += Logged(1.0f);
    size_t waits = 0;
    for (size_t at = log.find("*** BINK MOVIE waiting to be resumed...\n"); at != std::string::npos;
         at = log.find("*** BINK MOVIE waiting to be resumed...\n", at + 1))
        ++waits;
    // 25 seconds hold two full waits of ten, and the five left over log nothing.
    EXPECT_EQ(waits, 2u);
    EXPECT_FALSE(mQueue->HasStarted());
    // The hook hears nothing while paused, as the queue does not even begin to start the movie.
    EXPECT_TRUE(gHeard.empty());
    mQueue->Resume();
    mQueue->Update(0.1f);
    EXPECT_TRUE(mQueue->HasStarted());
}

TEST_F(FrontendMovieQueue, StopsClearTheRingAndStopAllNowEndsThePlayingMovieInTheCall) {
    mStage.Movie("data/movies/intro.bik", 50);
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->Update(0.1f);
    ASSERT_TRUE(mQueue->HasStarted());
    mQueue->StopAllNow(false);
    EXPECT_EQ(mQueue->GetPlayer(), nullptr);
    EXPECT_EQ(gFrontendMovieCount, 0);
    EXPECT_FALSE(mQueue->IsPlaying());
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(mQueue->GetEntry(i).mState, tMovieQueueEntry::STATE_EMPTY) << i;
    EXPECT_EQ(mQueue->GetEndReason(), 2);
    // With both indices equal the ring is empty and the next request goes in just where the queue
    // will look. If they differed, a new movie would wait behind empty entries.
    EXPECT_EQ(mQueue->GetWriteIndex(), mQueue->GetCurrentIndex());

    // A stop of a movie still loading clears it; the next request is the next to play.
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->StopAll();
    EXPECT_EQ(mQueue->GetEndReason(), 0);
    EXPECT_EQ(mQueue->GetWriteIndex(), mQueue->GetCurrentIndex());
    mQueue->Update(0.1f);
    EXPECT_FALSE(mQueue->IsPlaying());
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->Update(0.1f);
    EXPECT_TRUE(mQueue->HasStarted());

    // A paused queue ends its movie in the call only when resumed.
    mQueue->Pause();
    // Passing true also lifts the pause, and the player is gone without another update.
    mQueue->StopAllNow(true);
    EXPECT_FALSE(mQueue->IsPaused());
    EXPECT_EQ(mQueue->GetPlayer(), nullptr);
}

TEST_F(FrontendMovieQueue, AMutedQueueOpensSilentAndUnmutingGivesTheEntrysVolume) {
    mStage.Movie("data/movies/intro.bik", 50);
    ASSERT_TRUE(Queue("data/movies/intro.bik"));
    mQueue->Mute();
    EXPECT_TRUE(mQueue->IsMuted());
    // The mute was set before there was a player, so the queue has to remember it and apply it as
    // the movie opens.
    mQueue->Update(0.1f);
    ASSERT_NE(mQueue->GetPlayer(), nullptr);
    EXPECT_EQ(movie::GetVolume(mQueue->GetPlayer()->GetMovie(), 0), 0);
    mQueue->Unmute();
    EXPECT_FALSE(mQueue->IsMuted());
    // The request's default volume of 0.5 on a scale of 32768 gives 16384, so the entry's volume
    // survived being muted.
    EXPECT_EQ(movie::GetVolume(mQueue->GetPlayer()->GetMovie(), 0), 16384);
    mQueue->Mute();
    EXPECT_EQ(movie::GetVolume(mQueue->GetPlayer()->GetMovie(), 0), 0);
}

}  // namespace
