// The movie player over raw-frame movies on the null device: the quad's rectangle, the plane textures
// and the counts of each kind, the frame advance and loop range, time-driven frames, the tracks, and
// the render target's stages.
#include "library/movielib/common/binkmovieplayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/moviewrite/moviewrite.h"

namespace {

// The movies' clock, in milliseconds. It moves only when a test adds to it, so whether a frame is
// due never depends on how fast the machine runs.
uint64_t gNow = 0;
uint64_t TestClock() { return gNow; }

const tMoviePoint FULL_MIN{-1.0f, -1.0f}, FULL_MAX{1.0f, 1.0f};

// A test calls Display itself, because the size of the display is part of what some tests check.
// The player is made on first use by Player and then kept, so most tests open several movies one
// after another on the same object.
class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
        gNow = 5000;
        movie::SetClock(TestClock);
        gLockMovieFrameNumber = -1;
    }
    // The player goes before the render object, since its plane textures belong to that render.
    // The null checks also let this run with no display made, which is the state after the first
    // test's own teardown and setup.
    void TearDown() override {
        if (mPlayer != nullptr) delete mPlayer;
        mPlayer = nullptr;
        if (mRender != nullptr) {
            cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
            DestroyRenderObject();
            cSubmitRender::Instance().Clear();
        }
        movie::SetClock(nullptr);
        gLockMovieFrameNumber = -1;
        std::filesystem::current_path(mSaved);
    }
    void Display(int32_t width, int32_t height) {
        // A fatal failure inside a helper returns only from the helper, so the tests wrap their
        // calls to Display in the same macro to stop as well.
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(width, height, &mRender));
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mHeap.Index(), MEM_PERM);
    }
    // A movie of frames at the rate (a second over the divisor) with the tracks, written as the name.
    std::string Movie(const char* name, uint32_t frames, uint32_t tracks = 1, uint32_t rate = 10, uint32_t flags = 0) {
        movie::tRawHeader header;
        header.mWidth = 8;
        header.mHeight = 4;
        header.mFrameRate = rate;
        header.mFrameRateDivisor = 1;
        header.mFrameCount = frames;
        header.mTrackCount = tracks;
        header.mFlags = flags;
        // The name may hold folders, as data/movies/intro.bik does, so they are made before the
        // file is written.
        std::filesystem::create_directories(std::filesystem::path(mFolder.File(name)).parent_path());
        EXPECT_TRUE(moviewrite::WriteRawMovie(mFolder.File(name), header));
        return mFolder.File(name);
    }
    cBinkMoviePlayer* Player() {
        if (mPlayer == nullptr) mPlayer = cBinkMoviePlayer::Create(0, 0);
        return mPlayer;
    }
    // Opens over the full rectangle on the fixture's player unless another is passed. The tests
    // also call it on a player whose last movie was never released, so opening has to replace that
    // movie and leave the counts right.
    bool Open(const std::string& path, bool loop = false, bool backend = false, float volume = 1.0f,
              cBinkMoviePlayer* player = nullptr) {
        if (player == nullptr) player = Player();
        return player->Open(path.c_str(), false, FULL_MIN, FULL_MAX, loop, volume, backend, 0);
    }
    // Reads one byte through a lock, enough to tell which frame and plane a texture holds. A lock
    // that gives null reads as 0 instead of being dereferenced, and the unlock runs in both cases.
    uint8_t FirstByte(int32_t texture) {
        const auto* bytes = static_cast<const uint8_t*>(mRender->LockTexture(texture, 0, 1));
        const uint8_t value = bytes != nullptr ? bytes[0] : 0;
        mRender->UnlockTexture(texture);
        return value;
    }

    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
    testsupport::cTestHeap mHeap{1u << 20, "movie test heap"};
    cDrawRender* mRender = nullptr;
    cBinkMoviePlayer* mPlayer = nullptr;
};

TEST_F(MoviePlayerTest, AFrontEndMovieIsKeptAtSixteenByNine) {
    struct tCase {
        int32_t mWidth, mHeight;
        bool mBackend;
        float mMinY, mMaxY;
    };
    // At 640 x 480 a 16:9 picture of the full width is 360 lines high, and 360 / 480 gives 0.75 of
    // the half height. 1280 x 720 is 16:9 already, so nothing changes, and a back-end movie keeps
    // the rectangle it was given whatever the display.
    const tCase cases[] = {
        {640, 480, false, -0.75f, 0.75f},
        {1280, 720, false, -1.0f, 1.0f},
        {640, 480, true, -1.0f, 1.0f},
    };
    for (const tCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Display(c.mWidth, c.mHeight));
        const std::string path = Movie("data/movies/intro.bik", 2);
        ASSERT_TRUE(Open(path, false, c.mBackend)) << c.mWidth;
        EXPECT_NEAR(mPlayer->GetQuadMin().y, c.mMinY, 1e-5f) << c.mWidth << " " << c.mBackend;
        EXPECT_NEAR(mPlayer->GetQuadMax().y, c.mMaxY, 1e-5f) << c.mWidth << " " << c.mBackend;
        EXPECT_FLOAT_EQ(mPlayer->GetQuadMin().x, -1.0f);
        delete mPlayer;
        mPlayer = nullptr;
        // Deleting an open player has to give back its count, as Release was not called here.
        EXPECT_EQ(gFrontendMovieCount + gBackendMovieCount, 0);
        TearDown();
        // TearDown leaves this pointer set. Without clearing it, the framework's own TearDown
        // after the last case would pop the heap and destroy the render a second time.
        mRender = nullptr;
        SetUp();
    }
}

TEST_F(MoviePlayerTest, OpeningMakesThePlaneTexturesAndCountsItsKindOnce) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    // The movie is written with alpha, so the loop below expects a texture for every plane, in
    // both sets.
    const std::string path = Movie("a.bik", 3, 1, 10, movie::RAW_FLAG_ALPHA);
    ASSERT_TRUE(Open(path));
    EXPECT_EQ(gFrontendMovieCount, 1);
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
            const int32_t texture = mPlayer->GetPlaneTexture(set, plane);
            ASSERT_NE(texture, -1) << set << " " << plane;
            const tTexture* record = mRender->GetTexture(texture);
            ASSERT_NE(record, nullptr);
        }
    // The front-end open decoded the first frame into set 0.
    EXPECT_EQ(FirstByte(mPlayer->GetPlaneTexture(0, movie::PLANE_Y)), moviewrite::PlaneByte(1, movie::PLANE_Y));
    EXPECT_EQ(FirstByte(mPlayer->GetPlaneTexture(0, movie::PLANE_CB)), moviewrite::PlaneByte(1, movie::PLANE_CB));
    // The other kind is refused while this one plays; nothing of it opens.
    cBinkMoviePlayer* other = cBinkMoviePlayer::Create(0, 0);
    EXPECT_FALSE(Open(path, false, true, 1.0f, other));
    EXPECT_FALSE(other->IsOpen());
    EXPECT_EQ(gBackendMovieCount, 0);
    mPlayer->Release();
    // The second Release must do nothing: counting down again would take the front-end count to
    // -1.
    mPlayer->Release();
    EXPECT_EQ(gFrontendMovieCount, 0);
    EXPECT_EQ(mPlayer->GetPlaneTexture(0, movie::PLANE_Y), -1);
    // With the front-end count back at 0, the player refused above can open the same file as a
    // back-end movie.
    ASSERT_TRUE(Open(path, false, true, 1.0f, other));
    EXPECT_EQ(gBackendMovieCount, 1);
    EXPECT_NE(other->GetPlaneTexture(1, movie::PLANE_ALPHA), -1);
    // The refusal works in both directions: now the back-end movie keeps a front-end one out.
    EXPECT_FALSE(Open(path));
    delete other;
    EXPECT_EQ(gBackendMovieCount, 0);
}

TEST_F(MoviePlayerTest, AMovieThatCannotOpenPlaysThePlaceholderOrFails) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    // Neither the file nor a placeholder exists yet, so the open fails and must leave no count
    // behind.
    EXPECT_FALSE(Open("data/movies/missing.bik"));
    EXPECT_FALSE(mPlayer->IsOpen());
    EXPECT_EQ(gFrontendMovieCount, 0);
    // The game's own movie files are not decoded here: one of them plays the placeholder as well.
    std::filesystem::create_directories(mFolder.File("data/movies"));
    std::FILE* foreign = std::fopen(mFolder.File("data/movies/game.bik").c_str(), "wb");
    std::fputs("BIKi not ours", foreign);
    std::fclose(foreign);
    Movie(cBinkMoviePlayer::PLACEHOLDER_PATH, 2);
    ASSERT_TRUE(Open("data/movies/game.bik"));
    // The placeholder was written with two frames, so this count shows that it is the movie now
    // open.
    EXPECT_EQ(movie::GetFrameCount(mPlayer->GetMovie()), 2u);
}

TEST_F(MoviePlayerTest, UpdateAdvancesWhenAFrameIsDueAndLoopsTheRange) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    const std::string path = Movie("a.bik", 3);  // 100 ms a frame
    ASSERT_TRUE(Open(path));
    // Opening has already shown frame 1 and no time has passed, so this update succeeds without a
    // step.
    EXPECT_TRUE(mPlayer->Update());
    EXPECT_EQ(mPlayer->GetFrame(), 1);
    gNow += 100;
    EXPECT_TRUE(mPlayer->Update());
    EXPECT_EQ(mPlayer->GetFrame(), 2);
    gNow += 100;
    EXPECT_FALSE(mPlayer->Update());  // the last frame: not looping, it ends
    EXPECT_EQ(mPlayer->GetFrame(), 3);
    gNow += 100;
    EXPECT_FALSE(mPlayer->Update());
    EXPECT_EQ(mPlayer->GetFrame(), 3);
    // Taking the byte modulo 16 leaves the plane's part of it, so the check holds without saying
    // which frame set 1 was given last.
    EXPECT_EQ(FirstByte(mPlayer->GetPlaneTexture(1, movie::PLANE_Y)) % 16, movie::PLANE_Y);

    ASSERT_TRUE(Open(path, true));
    // A start below zero is raised to 0 rather than refused.
    mPlayer->SetLoopRange(-4, 2);
    EXPECT_EQ(mPlayer->GetLoopStart(), 0);
    mPlayer->SetLoopRange(1, 2);
    // The movie was opened looping, and asking for the loop again returns false.
    EXPECT_FALSE(mPlayer->SetLoop(true));
    // The movie opens on frame 1, steps to 2, the end of the range, and goes back to 1. Frame 3
    // exists in the file but must not appear.
    const int32_t expected[] = {2, 1, 2, 1};
    for (int32_t frame : expected) {
        gNow += 100;
        EXPECT_TRUE(mPlayer->Update());
        EXPECT_EQ(mPlayer->GetFrame(), frame);
    }
    // Far behind: one step, and the next frame comes a frame's time later.
    gNow += 250;
    // The clock is two and a half frames on, yet the player goes only from 1 to 2. The next frame
    // is timed from this late step, so 99 ms later it is still not due, where a kept backlog would
    // have made it due at once.
    EXPECT_TRUE(mPlayer->Update());
    EXPECT_EQ(mPlayer->GetFrame(), 2);
    gNow += 99;
    EXPECT_TRUE(mPlayer->Update());
    EXPECT_EQ(mPlayer->GetFrame(), 2);
}

TEST_F(MoviePlayerTest, TimeDrivenFramesFollowTheRateAndWrapWhenLooping) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    const std::string path = Movie("a.bik", 5);  // ten a second
    struct tCase {
        float mTime;
        bool mLoop;
        int32_t mLock;
        uint32_t mFrame;
        int32_t mLoopCount;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The frame is the whole part of time x rate, plus one: 0.25 s gives 2.5, so frame 3. At 0.5 s
    // the result would be 6, which stays at 5 without a loop and wraps to frame 1 with one loop
    // counted. 1.23 s gives 12, two loops of five and 2 over, so frame 3. NaN and negative times
    // give frame 1, and a lock of 0 or more replaces the result.
    const tCase cases[] = {
        {0.0f, false, -1, 1, 0}, {0.25f, false, -1, 3, 0}, {0.45f, false, -1, 5, 0},
        {0.5f, false, -1, 5, 0}, {0.5f, true, -1, 1, 1},   {1.23f, true, -1, 3, 2},
        {nan, true, -1, 1, 0},   {-3.0f, false, -1, 1, 0}, {0.25f, false, 4, 4, 0},
    };
    for (const tCase& c : cases) {
        ASSERT_TRUE(Open(path, c.mLoop, true));
        gLockMovieFrameNumber = c.mLock;
        EXPECT_EQ(mPlayer->FrameAtTime(c.mTime), c.mFrame) << c.mTime << " " << c.mLoop;
        EXPECT_EQ(mPlayer->GetLoopCount(), c.mLoopCount) << c.mTime << " " << c.mLoop;
        gLockMovieFrameNumber = -1;
    }
    // A file that names no rate shows its first frame.
    ASSERT_TRUE(Open(Movie("still.bik", 5, 1, 0), false, true));
    EXPECT_EQ(mPlayer->FrameAtTime(2.0f), 1u);
    ASSERT_TRUE(Open(path, false, true));
    // The player goes straight to the frame for the time, without passing through frame 2.
    mPlayer->UpdateAt(0.25f);
    EXPECT_EQ(mPlayer->GetFrame(), 3);
}

TEST_F(MoviePlayerTest, TracksAreRoutedToTheirBinsAndSetToTheVolume) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    using tBins = std::vector<uint32_t>;
    struct tCase {
        uint32_t mTracks;
        std::vector<tBins> mBins;
    };
    // One and two tracks all play on bins 0 and 1. With four, each track has bins of its own, and
    // the order within a list counts, as the vectors are compared whole.
    const tCase cases[] = {
        {1, {{0, 1}}},
        {2, {{0, 1}, {0, 1}}},
        {4, {{0, 1}, {2}, {3}, {4, 5}}},
    };
    for (const tCase& c : cases) {
        ASSERT_TRUE(Open(Movie("a.bik", 2, c.mTracks), false, false, 0.5f));
        for (uint32_t track = 0; track < c.mTracks; ++track) {
            uint32_t bins[movie::MAX_MIX_BINS] = {};
            const uint32_t count = movie::GetMixBins(mPlayer->GetMovie(), track, bins, movie::MAX_MIX_BINS);
            EXPECT_EQ(tBins(bins, bins + count), c.mBins[track]) << c.mTracks << " " << track;
            // Full volume is 32768 here, so the 0.5 given to Open becomes 16384 on each track.
            EXPECT_EQ(movie::GetVolume(mPlayer->GetMovie(), track), 16384) << c.mTracks << " " << track;
        }
        mPlayer->Mute();
        // The last track is checked, so muting only the first would fail when there are more.
        // Unmuting has to bring back the 0.5 of the open, not full volume.
        EXPECT_EQ(movie::GetVolume(mPlayer->GetMovie(), c.mTracks - 1), 0);
        mPlayer->Unmute();
        EXPECT_EQ(movie::GetVolume(mPlayer->GetMovie(), c.mTracks - 1), 16384);
    }
}

TEST_F(MoviePlayerTest, PresentingHandsTheDecodedSetToTheTargetAndDetachingGivesItsTexturesBack) {
    ASSERT_NO_FATAL_FAILURE(Display(1280, 720));
    // These numbers only mark the stages, so that detaching has something recognisable to put
    // back.
    SetMovieTargetStage(51, 0, 900);
    SetMovieTargetStage(51, 1, 901);
    SetMovieTargetStage(51, 2, 902);
    ASSERT_TRUE(Open(Movie("a.bik", 3), false, true));
    EXPECT_TRUE(mPlayer->UpdateAt(0.15f));  // frame 2, into set 0
    EXPECT_TRUE(mPlayer->PresentTo(51, 0.15f));
    EXPECT_EQ(GetMovieTargetStage(51, 0), mPlayer->GetPlaneTexture(0, movie::PLANE_Y));
    EXPECT_EQ(GetMovieTargetStage(51, 1), mPlayer->GetPlaneTexture(0, movie::PLANE_CB));
    EXPECT_EQ(GetMovieTargetStage(51, 2), mPlayer->GetPlaneTexture(0, movie::PLANE_CR));
    EXPECT_EQ(FirstByte(GetMovieTargetStage(51, 0)), moviewrite::PlaneByte(2, movie::PLANE_Y));
    mPlayer->UpdateAt(0.25f);  // the last frame, into set 1
    // PresentTo returns false once the last frame is the one shown: 0.25 s at ten a second is
    // frame 3 of 3.
    EXPECT_FALSE(mPlayer->PresentTo(51, 0.25f));
    EXPECT_EQ(GetMovieTargetStage(51, 0), mPlayer->GetPlaneTexture(1, movie::PLANE_Y));
    mPlayer->DetachFrom(51);
    // The movie was presented twice, so what comes back must be the texture from before the first
    // present, not the movie's own from set 0.
    EXPECT_EQ(GetMovieTargetStage(51, 0), 900);
    EXPECT_EQ(GetMovieTargetStage(51, 2), 902);
    // A target that showed nothing shows nothing again, however often the movie was presented there.
    ASSERT_EQ(GetMovieTargetStage(52, 0), -1);
    mPlayer->PresentTo(52, 0.15f);
    mPlayer->PresentTo(52, 0.25f);
    mPlayer->DetachFrom(52);
    for (int32_t stage = 0; stage < 3; ++stage) EXPECT_EQ(GetMovieTargetStage(52, stage), -1) << stage;
}

}  // namespace
