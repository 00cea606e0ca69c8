// The video layer the movie player plays through: open a movie by path or from memory, describe and
// register the caller's plane buffers, decode and pace frames, route and set the sound tracks, close.
// No decoder for the game's own video files exists here, so they never open; the one format this layer
// decodes is our raw-frame movie (below), which the tests and the sample data tools write.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movie {

// Open flags, as the player hands them over.
constexpr uint32_t OPEN_CALLER_BUFFERS = 0x400;  // the caller supplies the plane buffers
constexpr uint32_t OPEN_TRACK_CHOICE = 0x4000;   // the tracks are chosen before opening
constexpr uint32_t OPEN_FROM_MEMORY = 0x4000000;

enum ePlane : int32_t { PLANE_Y = 0, PLANE_CR = 1, PLANE_CB = 2, PLANE_ALPHA = 3, NUM_PLANES = 4 };
constexpr int32_t MAX_BUFFER_SETS = 2;
constexpr int32_t MAX_TRACKS = 8;
constexpr int32_t MAX_MIX_BINS = 8;
// The largest plane side accepted from a file.
constexpr uint32_t MAX_PLANE_SIDE = 4096;

struct tPlaneBuffer {
    bool mPresent = false;
    uint32_t mWidth = 0, mHeight = 0;
    int32_t mTexture = -1;       // the caller's handle, carried for it
    uint8_t* mLocked = nullptr;  // where the decode writes; null: skipped
    uint32_t mPitch = 0;         // bytes a row; below the width: skipped
};

// The plane buffers: how many sets, the set the latest decode wrote, and each set's planes.
struct tFrameBuffers {
    int32_t mSetCount = 0;
    int32_t mDecodedSet = 0;
    tPlaneBuffer mPlanes[MAX_BUFFER_SETS][NUM_PLANES];
};

class cMovie;

// Null when the bytes are no movie this layer decodes (nothing is kept of them then). From memory, the
// bytes must outlive the movie.
cMovie* Open(const char* path, uint32_t flags);
cMovie* OpenFromMemory(const void* data, size_t size, uint32_t flags);
void Close(cMovie* movie);

// The planes and their sizes; the caller fills the textures, pointers and pitches and registers the
// descriptor, which the movie keeps (by address) for its decodes.
void GetFrameBuffers(const cMovie* movie, tFrameBuffers* buffers);
void RegisterFrameBuffers(cMovie* movie, tFrameBuffers* buffers);

// Decodes the current frame into the next set's locked planes; that set becomes the decoded one.
bool DoFrame(cMovie* movie);
// Steps to the next frame, from the last back to the first; GoTo sets frame 1 to the frame count.
void NextFrame(cMovie* movie);
void GoTo(cMovie* movie, uint32_t frame);
// True while the current frame is still on show (the next one is not due yet).
bool Wait(cMovie* movie);
// True when playback has fallen more than a frame behind its clock.
bool ShouldSkip(cMovie* movie);
void Pause(cMovie* movie, bool pause);

// Volume 0 (silent) to 32768 (full) and beyond; bins a track plays into.
void SetVolume(cMovie* movie, uint32_t track, int32_t volume);
void SetMixBins(cMovie* movie, uint32_t track, const uint32_t* bins, uint32_t count);
int32_t GetVolume(const cMovie* movie, uint32_t track);
// The bins of a track, their number the answer.
uint32_t GetMixBins(const cMovie* movie, uint32_t track, uint32_t* bins, uint32_t maxBins);

uint32_t GetTrackCount(const cMovie* movie);
uint32_t GetFrameCount(const cMovie* movie);
uint32_t GetCurrentFrame(const cMovie* movie);  // 1 to the frame count
uint32_t GetFrameRate(const cMovie* movie);
uint32_t GetFrameRateDivisor(const cMovie* movie);

// The clock the pacing reads, in milliseconds; null: the system's monotonic clock.
using tClock = uint64_t (*)();
void SetClock(tClock clock);

// The raw-frame movie: a header of little-endian 32-bit words after the signature, then each frame's
// planes stored row by row: Y at width x height, Cr and Cb at half size rounded up, then alpha when
// flag bit 0 is set.
constexpr char RAW_SIGNATURE[8] = {'G', 'M', 'R', 'A', 'W', 'M', 'V', '1'};
constexpr uint32_t RAW_FLAG_ALPHA = 1;
struct tRawHeader {
    uint32_t mWidth = 0, mHeight = 0;
    uint32_t mFrameRate = 0, mFrameRateDivisor = 1;
    uint32_t mFrameCount = 0;
    uint32_t mTrackCount = 0;
    uint32_t mFlags = 0;
};
constexpr size_t RAW_HEADER_SIZE = sizeof(RAW_SIGNATURE) + 7 * 4;
// The bytes of one frame's planes; 0 for sizes this layer refuses.
uint64_t RawFrameSize(const tRawHeader& header);

}  // namespace movie
