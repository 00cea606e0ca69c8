// The raw-frame movie decoder behind the video layer, and its pacing clock.
#include "platform/movie/movie.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files/files.h"

namespace movie {

namespace {

// Checks a raw movie held in memory and hands out its uncompressed frames at the pace its header
// gives. Open reads a file and passes the bytes to OpenFromMemory, whose checks let the later
// calls index frames without testing bounds again. DoFrame copies the current frame into the next
// registered buffer set but does not move on; NextFrame and GoTo change the frame and restart its
// time. Wait and ShouldSkip compare that time with the frame period, using a clock that SetClock
// can replace. Volumes and mix bins are only stored and given back.
tClock gClock = nullptr;

// Milliseconds, the unit FramePeriod uses, so a replacement clock must count in them too. The
// steady clock does not jump when the system time is changed.
uint64_t Now() {
    if (gClock != nullptr) return gClock();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Builds a little-endian value byte by byte, so neither alignment nor the machine's byte order
// matters: 80 02 00 00 in hex gives 640. The casts come before the shifts so a high top byte does
// not reach the sign bit of an int.
uint32_t Word(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Rounds up so an odd side keeps its last column or row: 5 gives 3.
uint32_t Half(uint32_t side) { return (side + 1) / 2; }

void PlaneSize(const tRawHeader& header, int32_t plane, uint32_t* width, uint32_t* height) {
    const bool full = plane == PLANE_Y || plane == PLANE_ALPHA;
    *width = full ? header.mWidth : Half(header.mWidth);
    *height = full ? header.mHeight : Half(header.mHeight);
}

bool HasPlane(const tRawHeader& header, int32_t plane) {
    return plane != PLANE_ALPHA || (header.mFlags & RAW_FLAG_ALPHA) != 0;
}

}  // namespace

class cMovie {
public:
    tRawHeader mHeader;
    // Points into mOwned, or into the caller's memory when opened from there; that memory must
    // then outlive the movie.
    const uint8_t* mFrames = nullptr;  // the first frame's planes
    std::vector<uint8_t> mOwned;       // the file's bytes when opened by path
    uint64_t mFrameSize = 0;
    tFrameBuffers* mBuffers = nullptr;
    // Counted from 1, so DoFrame subtracts 1 to find the data.
    uint32_t mFrame = 1;
    int32_t mNextSet = 0;
    int32_t mVolumes[MAX_TRACKS] = {};
    uint32_t mBins[MAX_TRACKS][MAX_MIX_BINS] = {};
    uint32_t mBinCounts[MAX_TRACKS] = {};
    uint64_t mFrameStart = 0;  // when the current frame came on show
    bool mPaused = false;
    // Has a meaning only while mPaused is set.
    uint64_t mPausedAt = 0;

    // Milliseconds a frame stays on show; 0 when the rate names none.
    uint64_t FramePeriod() const {
        if (mHeader.mFrameRate == 0 || mHeader.mFrameRateDivisor == 0) return 0;
        // Rounds down: rate 30 with divisor 1 gives 33 ms. A rate of more than 1000 frames a
        // second also comes out as 0.
        return static_cast<uint64_t>(mHeader.mFrameRateDivisor) * 1000u / mHeader.mFrameRate;
    }
    // While paused the time is measured to the moment of the pause, so it stands still.
    uint64_t Elapsed() const { return (mPaused ? mPausedAt : Now()) - mFrameStart; }
    void Show(uint32_t frame) {
        mFrame = frame;
        // A frame chosen during a pause starts at the pause moment; resuming shifts that start to
        // the present, so the frame gets its full period.
        mFrameStart = mPaused ? mPausedAt : Now();
    }
};

// Returns 0 for sides that are zero or too large, which callers take as invalid. A 5 by 3 frame
// without alpha needs 15 bytes for Y and 3 * 2 for each of the two half-size planes, 27 in all.
uint64_t RawFrameSize(const tRawHeader& header) {
    if (header.mWidth == 0 || header.mHeight == 0 || header.mWidth > MAX_PLANE_SIDE || header.mHeight > MAX_PLANE_SIDE)
        return 0;
    uint64_t size = 0;
    for (int32_t plane = 0; plane < NUM_PLANES; ++plane) {
        if (!HasPlane(header, plane)) continue;
        uint32_t width = 0, height = 0;
        PlaneSize(header, plane, &width, &height);
        size += static_cast<uint64_t>(width) * height;
    }
    return size;
}

// Returns null for bad input. The frames are not copied, so the returned movie borrows the
// caller's data.
cMovie* OpenFromMemory(const void* data, size_t size, uint32_t flags) {
    (void)flags;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size < RAW_HEADER_SIZE) return nullptr;
    if (std::memcmp(bytes, RAW_SIGNATURE, sizeof(RAW_SIGNATURE)) != 0) return nullptr;
    const uint8_t* words = bytes + sizeof(RAW_SIGNATURE);
    tRawHeader header;
    header.mWidth = Word(words);
    header.mHeight = Word(words + 4);
    header.mFrameRate = Word(words + 8);
    header.mFrameRateDivisor = Word(words + 12);
    header.mFrameCount = Word(words + 16);
    header.mTrackCount = Word(words + 20);
    header.mFlags = Word(words + 24);
    // Every size is checked in 64 bits against the bytes there are before anything is made.
    const uint64_t frameSize = RawFrameSize(header);
    if (frameSize == 0 || header.mFrameCount == 0 || header.mTrackCount > MAX_TRACKS ||
        (header.mFlags & ~RAW_FLAG_ALPHA) != 0)
        return nullptr;
    const uint64_t available = static_cast<uint64_t>(size) - RAW_HEADER_SIZE;
    // The division comes first so the product cannot overflow. The data must fit exactly: two
    // frames of 27 bytes need 54, and spare bytes at the end are refused too.
    if (available / frameSize < header.mFrameCount || available != frameSize * header.mFrameCount) return nullptr;
    auto* movie = new cMovie;
    movie->mHeader = header;
    movie->mFrames = bytes + RAW_HEADER_SIZE;
    movie->mFrameSize = frameSize;
    for (int32_t& volume : movie->mVolumes) volume = 32768;
    for (uint32_t track = 0; track < MAX_TRACKS; ++track) {
        movie->mBins[track][0] = 0;
        movie->mBins[track][1] = 1;
        movie->mBinCounts[track] = 2;
    }
    // Reads the clock, so the first frame's time runs from opening.
    movie->Show(1);
    return movie;
}

cMovie* Open(const char* path, uint32_t flags) {
    if (path == nullptr) return nullptr;
    // A game path: backslash separators and any case, as the file layer resolves it.
    std::FILE* file = files::OpenStream(path, "rb");
    if (file == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);
    cMovie* movie = OpenFromMemory(bytes.data(), bytes.size(), flags & ~OPEN_FROM_MEMORY);
    if (movie == nullptr) return nullptr;
    // The position is noted while the bytes are still in the local vector; the pointer is then
    // rebuilt from the vector the movie owns.
    const size_t offset = static_cast<size_t>(movie->mFrames - bytes.data());
    movie->mOwned = std::move(bytes);
    movie->mFrames = movie->mOwned.data() + offset;
    return movie;
}

void Close(cMovie* movie) { delete movie; }

void GetFrameBuffers(const cMovie* movie, tFrameBuffers* buffers) {
    if (movie == nullptr || buffers == nullptr) return;
    *buffers = tFrameBuffers{};
    buffers->mSetCount = MAX_BUFFER_SETS;
    // The set before the next one, wrapping from 0 to the last. Before the first DoFrame it
    // already names the last set.
    buffers->mDecodedSet = movie->mNextSet == 0 ? MAX_BUFFER_SETS - 1 : movie->mNextSet - 1;
    for (int32_t set = 0; set < MAX_BUFFER_SETS; ++set)
        for (int32_t plane = 0; plane < NUM_PLANES; ++plane) {
            tPlaneBuffer& buffer = buffers->mPlanes[set][plane];
            buffer.mPresent = HasPlane(movie->mHeader, plane);
            // The size of a plane the movie lacks is left as the reset above made it.
            if (buffer.mPresent) PlaneSize(movie->mHeader, plane, &buffer.mWidth, &buffer.mHeight);
        }
}

// Keeps the caller's pointer, not a copy, so the buffers must stay valid until they are replaced,
// set to null or the movie is closed.
void RegisterFrameBuffers(cMovie* movie, tFrameBuffers* buffers) {
    if (movie != nullptr) movie->mBuffers = buffers;
}

bool DoFrame(cMovie* movie) {
    if (movie == nullptr) return false;
    const int32_t set = movie->mNextSet;
    movie->mNextSet = (set + 1) % MAX_BUFFER_SETS;
    // Without buffers the call still succeeds and the set still advances.
    if (movie->mBuffers == nullptr) return true;
    movie->mBuffers->mDecodedSet = set;
    const uint8_t* source = movie->mFrames + movie->mFrameSize * (movie->mFrame - 1);
    for (int32_t plane = 0; plane < NUM_PLANES; ++plane) {
        if (!HasPlane(movie->mHeader, plane)) continue;
        uint32_t width = 0, height = 0;
        PlaneSize(movie->mHeader, plane, &width, &height);
        // Only a buffer the caller sized as the plane is written: no write past what it locked.
        const tPlaneBuffer& buffer = movie->mBuffers->mPlanes[set][plane];
        if (buffer.mLocked != nullptr && buffer.mWidth == width && buffer.mHeight == height && buffer.mPitch >= width)
            for (uint32_t row = 0; row < height; ++row)
                std::memcpy(buffer.mLocked + static_cast<size_t>(row) * buffer.mPitch, source + row * width, width);
        // Moves on even when the plane was not written, so the planes after it are still read from
        // the right place.
        source += static_cast<uint64_t>(width) * height;
    }
    return true;
}

void NextFrame(cMovie* movie) {
    if (movie == nullptr) return;
    // After the last frame the movie starts again at 1.
    movie->Show(movie->mFrame >= movie->mHeader.mFrameCount ? 1 : movie->mFrame + 1);
}

void GoTo(cMovie* movie, uint32_t frame) {
    if (movie == nullptr) return;
    // Frame 0 becomes 1 and a number past the end becomes the last frame. The range is valid
    // because a movie without frames is refused on opening.
    movie->Show(std::clamp<uint32_t>(frame, 1, movie->mHeader.mFrameCount));
}

// True means the frame on show is not due to change. At 33 ms a frame it holds up to 32 and turns
// false at 33; a paused movie or one with no period stays true.
bool Wait(cMovie* movie) {
    if (movie == nullptr) return true;
    const uint64_t period = movie->FramePeriod();
    return movie->mPaused || period == 0 || movie->Elapsed() < period;
}

bool ShouldSkip(cMovie* movie) {
    if (movie == nullptr || movie->mPaused) return false;
    const uint64_t period = movie->FramePeriod();
    // Reports a lag of a whole frame: at 33 ms a frame, true from 66 ms on.
    return period != 0 && movie->Elapsed() >= 2 * period;
}

void Pause(cMovie* movie, bool pause) {
    // A repeated pause must not reach the code below, or it would move mPausedAt and lose the time
    // already measured.
    if (movie == nullptr || movie->mPaused == pause) return;
    if (pause) {
        movie->mPausedAt = Now();
    } else {
        // The frame on show keeps the time it had left.
        movie->mFrameStart += Now() - movie->mPausedAt;
    }
    movie->mPaused = pause;
}

void SetVolume(cMovie* movie, uint32_t track, int32_t volume) {
    if (movie != nullptr && track < MAX_TRACKS) movie->mVolumes[track] = volume;
}

void SetMixBins(cMovie* movie, uint32_t track, const uint32_t* bins, uint32_t count) {
    if (movie == nullptr || track >= MAX_TRACKS || (bins == nullptr && count > 0)) return;
    // Bins beyond the maximum are dropped. A count of 0 clears the track's list, and bins may then
    // be null.
    count = std::min<uint32_t>(count, MAX_MIX_BINS);
    std::copy(bins, bins + count, movie->mBins[track]);
    movie->mBinCounts[track] = count;
}

int32_t GetVolume(const cMovie* movie, uint32_t track) {
    return movie != nullptr && track < MAX_TRACKS ? movie->mVolumes[track] : 0;
}

uint32_t GetMixBins(const cMovie* movie, uint32_t track, uint32_t* bins, uint32_t maxBins) {
    if (movie == nullptr || track >= MAX_TRACKS) return 0;
    const uint32_t count = std::min(movie->mBinCounts[track], maxBins);
    if (bins != nullptr) std::copy(movie->mBins[track], movie->mBins[track] + count, bins);
    // Returns the full stored count even when maxBins cut the copy short, so a caller can see that
    // its array was too small or ask with null bins first.
    return movie->mBinCounts[track];
}

uint32_t GetTrackCount(const cMovie* movie) { return movie != nullptr ? movie->mHeader.mTrackCount : 0; }
uint32_t GetFrameCount(const cMovie* movie) { return movie != nullptr ? movie->mHeader.mFrameCount : 0; }
uint32_t GetCurrentFrame(const cMovie* movie) { return movie != nullptr ? movie->mFrame : 0; }
uint32_t GetFrameRate(const cMovie* movie) { return movie != nullptr ? movie->mHeader.mFrameRate : 0; }
uint32_t GetFrameRateDivisor(const cMovie* movie) { return movie != nullptr ? movie->mHeader.mFrameRateDivisor : 0; }

// Null returns to the steady clock. A movie already open keeps a start time from the earlier
// clock, so the change belongs before opening.
void SetClock(tClock clock) { gClock = clock; }

}  // namespace movie
