// The video layer over raw-frame movies: what opens and what is refused, the decode into the caller's
// planes, and the pacing on an injected clock.
#include "platform/movie/movie.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/moviewrite/moviewrite.h"

namespace {

// Drives the video layer through its public functions with movies built in memory by moviewrite
// and a clock moved by hand. The fixture points the layer at gNow before each test. A test then
// shapes a header, turns it into bytes and opens them through OpenBytes. From there it changes
// frames, buffers, time or tracks and reads the result back through the getters, the plane memory
// or the pacing calls. The fixture owns both the bytes and the movie, as the movie reads from
// those bytes while it is open.
uint64_t gNow = 0;
uint64_t TestClock() { return gNow; }

// The defaults give a small valid movie: Y takes 6 x 4 = 24 bytes, Cr and Cb 3 x 2 = 6 each, so a
// frame is 36 bytes. With the 36-byte header, three frames make a file of 144 bytes.
movie::tRawHeader Header(uint32_t width = 6, uint32_t height = 4, uint32_t frames = 3, uint32_t flags = 0) {
    movie::tRawHeader header;
    header.mWidth = width;
    header.mHeight = height;
    header.mFrameRate = 30;
    header.mFrameRateDivisor = 1;
    header.mFrameCount = frames;
    header.mTrackCount = 1;
    header.mFlags = flags;
    return header;
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override {
        gNow = 1000;
        movie::SetClock(TestClock);
    }
    void TearDown() override {
        // The movie is closed while mBytes still exists, and before the clock it was paced by is
        // taken away.
        movie::Close(mMovie);
        movie::SetClock(nullptr);
    }
    // Keeps its own copy of the bytes, since callers pass temporaries and the movie needs them
    // until Close. Meant for one call a test: a second would replace the bytes under the open
    // movie and lose its pointer.
    movie::cMovie* OpenBytes(const std::vector<uint8_t>& bytes) {
        mBytes = bytes;
        mMovie = movie::OpenFromMemory(mBytes.data(), mBytes.size(), movie::OPEN_FROM_MEMORY);
        return mMovie;
    }
    std::vector<uint8_t> mBytes;
    movie::cMovie* mMovie = nullptr;
};

TEST_F(MovieTest, OnlyWholeRawMoviesOpen) {
    std::vector<uint8_t> good = moviewrite::RawMovie(Header());
    // Gives a copy of the good movie with one header word replaced. The 8 skips the signature, so
    // word 4, the frame count, lands at byte 24.
    const auto header = [&](size_t word, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + 8 + word * 4, &value, 4);
        return bytes;
    };
    // The lines below step back from the end, go 20 bytes in and write the first byte, so empty
    // output must stop the test here.
    ASSERT_FALSE(good.empty());
    const std::vector<uint8_t> shortByOne(good.begin(), good.end() - 1);
    std::vector<uint8_t> longByOne = good;
    longByOne.push_back(0);
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'B';
    struct tCase {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    // Each case but the empty one departs from the good movie in one respect, so a refusal points
    // at a single check. The huge frame count times 36 bytes would wrap in 32 bits, which is why
    // it is tried.
    const tCase refused[] = {
        {"empty", {}},
        {"header only, cut", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
        {"another signature", foreign},
        {"a byte short", shortByOne},
        {"a byte long", longByOne},
        {"width 0", header(0, 0)},
        {"height beyond the limit", header(1, movie::MAX_PLANE_SIDE + 1)},
        {"no frames", header(4, 0)},
        {"frame count past the bytes", header(4, 0xFFFFFFFFu)},
        {"too many tracks", header(5, movie::MAX_TRACKS + 1)},
        {"unknown flags", header(6, 2)},
    };
    for (const tCase& c : refused)
        EXPECT_EQ(movie::OpenFromMemory(c.mBytes.data(), c.mBytes.size(), movie::OPEN_FROM_MEMORY), nullptr) << c.mName;
    EXPECT_EQ(movie::Open("no/such/movie.bik", movie::OPEN_TRACK_CHOICE), nullptr);
    // The unchanged bytes open, which shows that the refusals above came from the changes.
    ASSERT_NE(OpenBytes(good), nullptr);
    EXPECT_EQ(movie::GetFrameCount(mMovie), 3u);
    EXPECT_EQ(movie::GetCurrentFrame(mMovie), 1u);
    EXPECT_EQ(movie::GetTrackCount(mMovie), 1u);
    EXPECT_EQ(movie::GetFrameRate(mMovie), 30u);
    EXPECT_EQ(movie::GetFrameRateDivisor(mMovie), 1u);
}

TEST_F(MovieTest, DoFrameWritesTheCurrentFrameIntoAlternateSetsWithinTheirPitch) {
    // Odd sizes make the halves round: 5 x 3 gives colour planes of 3 x 2, where rounding down
    // would give 2 x 1.
    ASSERT_NE(OpenBytes(moviewrite::RawMovie(Header(5, 3, 3, movie::RAW_FLAG_ALPHA))), nullptr);
    movie::tFrameBuffers buffers;
    movie::GetFrameBuffers(mMovie, &buffers);
    ASSERT_EQ(buffers.mSetCount, 2);
    EXPECT_EQ(buffers.mPlanes[0][movie::PLANE_Y].mWidth, 5u);
    EXPECT_EQ(buffers.mPlanes[0][movie::PLANE_CB].mWidth, 3u);  // half, rounded up
    EXPECT_EQ(buffers.mPlanes[0][movie::PLANE_CB].mHeight, 2u);
    EXPECT_TRUE(buffers.mPlanes[1][movie::PLANE_ALPHA].mPresent);
    // Pitch 8 with a guard byte past each locked block.
    std::vector<uint8_t> memory[2][movie::NUM_PLANES];
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
            movie::tPlaneBuffer& buffer = buffers.mPlanes[set][plane];
            // The Y block is 8 x 3 + 1 = 25 bytes. The 0xEE fill marks bytes the decode left
            // alone.
            memory[set][plane].assign(8 * buffer.mHeight + 1, 0xEE);
            buffer.mLocked = memory[set][plane].data();
            buffer.mPitch = 8;
        }
    // The descriptor is held by address, so the decoded set shows up in this local, and later
    // edits to it count without registering again.
    movie::RegisterFrameBuffers(mMovie, &buffers);
    movie::GoTo(mMovie, 2);
    ASSERT_TRUE(movie::DoFrame(mMovie));
    EXPECT_EQ(buffers.mDecodedSet, 0);
    for (int32_t plane = 0; plane < movie::NUM_PLANES; ++plane) {
        const std::vector<uint8_t>& block = memory[0][plane];
        const uint32_t width = buffers.mPlanes[0][plane].mWidth;
        // The remainder is the column, so bytes from the width to the pitch must keep the fill. In
        // the Y block index 24 falls in column 0 but is the guard byte, hence the second
        // condition.
        for (size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(block[i], i % 8 < width && i + 1 < block.size() ? moviewrite::PlaneByte(2, plane) : 0xEE)
                << plane << " " << i;
    }
    movie::NextFrame(mMovie);
    ASSERT_TRUE(movie::DoFrame(mMovie));
    EXPECT_EQ(buffers.mDecodedSet, 1);
    EXPECT_EQ(memory[1][movie::PLANE_Y][0], moviewrite::PlaneByte(3, movie::PLANE_Y));
    // Set 0 still holds frame 2 after frame 3 went into set 1.
    EXPECT_EQ(memory[0][movie::PLANE_Y][0], moviewrite::PlaneByte(2, movie::PLANE_Y));
    // From the last back to the first; GoTo clamps.
    movie::NextFrame(mMovie);
    EXPECT_EQ(movie::GetCurrentFrame(mMovie), 1u);
    movie::GoTo(mMovie, 9);
    EXPECT_EQ(movie::GetCurrentFrame(mMovie), 3u);
    movie::GoTo(mMovie, 0);
    EXPECT_EQ(movie::GetCurrentFrame(mMovie), 1u);
    // A buffer sized otherwise than the plane, or with a short pitch, is not written.
    buffers.mPlanes[0][movie::PLANE_Y].mPitch = 4;
    // Set 0 is the next in turn, so its planes are the ones altered: pitch 4 is below the Y width
    // of 5, and width 9 is not the 3 of Cb.
    buffers.mPlanes[0][movie::PLANE_CB].mWidth = 9;
    // Frame 2 is still in these blocks, so they are filled afresh to make any write visible.
    memory[0][movie::PLANE_Y].assign(memory[0][movie::PLANE_Y].size(), 0xEE);
    memory[0][movie::PLANE_CB].assign(memory[0][movie::PLANE_CB].size(), 0xEE);
    buffers.mPlanes[0][movie::PLANE_Y].mLocked = memory[0][movie::PLANE_Y].data();
    buffers.mPlanes[0][movie::PLANE_CB].mLocked = memory[0][movie::PLANE_CB].data();
    // Skipped planes do not make the decode fail.
    ASSERT_TRUE(movie::DoFrame(mMovie));
    EXPECT_EQ(memory[0][movie::PLANE_Y][0], 0xEE);
    EXPECT_EQ(memory[0][movie::PLANE_CB][0], 0xEE);
}

TEST_F(MovieTest, FramesComeDueAtTheRateAndPauseKeepsTheTimeLeft) {
    movie::tRawHeader header = Header();
    header.mFrameRate = 25;  // 40 ms a frame
    ASSERT_NE(OpenBytes(moviewrite::RawMovie(header)), nullptr);
    EXPECT_TRUE(movie::Wait(mMovie));
    gNow += 39;
    EXPECT_TRUE(movie::Wait(mMovie));
    gNow += 1;
    EXPECT_FALSE(movie::Wait(mMovie));
    // At 1040 the frame is just due, which is not yet lateness. At 1080 it is a whole frame late
    // and may be skipped.
    EXPECT_FALSE(movie::ShouldSkip(mMovie));
    gNow += 40;
    EXPECT_TRUE(movie::ShouldSkip(mMovie));
    movie::NextFrame(mMovie);
    // NextFrame at 1080 gives the new frame its full 40 ms from that call, until 1120, although
    // the old one ran late.
    EXPECT_TRUE(movie::Wait(mMovie));
    gNow += 30;
    // Paused at 1110 with 10 ms left. The 500 ms do not count, so after resuming at 1610 the frame
    // is due at 1620.
    movie::Pause(mMovie, true);
    gNow += 500;
    EXPECT_TRUE(movie::Wait(mMovie));
    EXPECT_FALSE(movie::ShouldSkip(mMovie));
    movie::Pause(mMovie, false);
    gNow += 9;
    EXPECT_TRUE(movie::Wait(mMovie));
    gNow += 1;
    EXPECT_FALSE(movie::Wait(mMovie));
}

TEST_F(MovieTest, TracksStartAtFullVolumeIntoTheFirstTwoBins) {
    ASSERT_NE(OpenBytes(moviewrite::RawMovie(Header())), nullptr);
    uint32_t bins[movie::MAX_MIX_BINS] = {};
    EXPECT_EQ(movie::GetVolume(mMovie, 0), 32768);
    ASSERT_EQ(movie::GetMixBins(mMovie, 0, bins, movie::MAX_MIX_BINS), 2u);
    EXPECT_EQ(bins[1], 1u);
    // The header declares one track, yet track 3 takes bins and a volume: the settings do not
    // depend on the movie's track count.
    const uint32_t routed[] = {4, 5, 6};
    movie::SetMixBins(mMovie, 3, routed, 3);
    movie::SetVolume(mMovie, 3, 100);
    ASSERT_EQ(movie::GetMixBins(mMovie, 3, bins, movie::MAX_MIX_BINS), 3u);
    EXPECT_EQ(bins[2], 6u);
    EXPECT_EQ(movie::GetVolume(mMovie, 3), 100);
    movie::SetVolume(mMovie, movie::MAX_TRACKS, 5);  // no such track: nothing written
    EXPECT_EQ(movie::GetVolume(mMovie, movie::MAX_TRACKS), 0);
}

}  // namespace
