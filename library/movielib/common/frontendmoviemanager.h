// The front-end movie queue: full-screen movies played one after another from a ring of five requests.
// One player at a time, made when the queued movie may start, updated and drawn every frame, destroyed
// when the movie ends, is skipped or stopped. Starting waits while the front end holds it or memory is
// not yet free; movie memory is watched as its own region.
#pragma once

#include <cstdint>

#include "library/movielib/common/binkmovieplayer.h"

// What a caller queues.
struct tMovieRequest {
    const char* mPath = nullptr;
    int32_t mFromArchive = 0;
    int32_t mHeapA = 0, mHeapB = 0;
    tMoviePoint mRectMin{-1.0f, -1.0f}, mRectMax{1.0f, 1.0f};
    float mColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float mVolume = 0.5f;
    uint8_t mSkippable = 1, mBlendMode = 1, mLoop = 0;
    int32_t mLoopStart = 0, mLoopEnd = 0;
};

struct tMovieQueueEntry {
    static constexpr int32_t PATH_LENGTH = 256;
    enum eState : int32_t { STATE_EMPTY = 0, STATE_LOADING = 1, STATE_PLAYING = 2 };

    char mPath[PATH_LENGTH] = {};
    float mColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mState = STATE_EMPTY;
    int32_t mFromArchive = 0;
    tMoviePoint mRectMin{-1.0f, -1.0f}, mRectMax{1.0f, 1.0f};
    float mVolume = 0.5f;
    uint8_t mSkippable = 1, mLoop = 0;
    int32_t mLoopStart = 0, mLoopEnd = 0;
    uint8_t mBlendMode = 1;
    int32_t mHeapA = 0, mHeapB = 0;
};

// The front end's hold on the queue, program-wide: told 1 while a movie waits or starts and 0 when
// nothing is queued; asked whether a movie may start now; a flag that keeps movies from starting.
// Unset (no callbacks, flag clear) until the front end sets them: movies may start and nothing hears.
struct cFEMovieHooks {
    static void (*sQueueState)(int32_t queued);
    static bool (*sMayStart)();
    static bool sHold;
};

// How long the current movie has waited to start or to be resumed.
extern float gMovieWaitTimer;
extern float gMovieWaitTotal;

class cFrontendMovieManager {
public:
    static constexpr int32_t NUM_ENTRIES = 5;
    static constexpr float WAIT_INTERVAL = 5.0f;
    static constexpr float WAIT_LIMIT = 10.0f;
    static constexpr const char* REGION_NAME = "Movie";
    static constexpr const char* MOVIE_FOLDER = "data/movies/";

    // The one queue, made by the game at start-up with the draw mode its players use.
    static cFrontendMovieManager* Create(int32_t drawMode);
    static void Destroy();
    static cFrontendMovieManager* Instance() { return sInstance; }
    ~cFrontendMovieManager();
    cFrontendMovieManager(const cFrontendMovieManager&) = delete;
    cFrontendMovieManager& operator=(const cFrontendMovieManager&) = delete;

    // False (logged) when the ring is full or the path is none or too long: nothing is queued then.
    bool Queue(const tMovieRequest& request);
    // The front end's frame: waits, starts, stops and fails the current movie.
    void Update(float frameTime);
    // The playing movie's frame: decoded and drawn; its end requests the stop.
    void UpdatePlayer();
    void Skip(int32_t reason);
    void Pause();
    void Resume();
    void Mute();
    void Unmute();
    bool IsMuted() const { return mMuted != 0; }
    void StopAll();
    // StopAll, and the current movie ends inside the call.
    void StopAllNow(bool resume);

    // The current entry.
    bool IsPlaying() const;
    bool HasStarted() const;
    bool IsSkippable() const;
    int32_t GetBlendMode() const;
    const char* GetName() const;
    int32_t GetFrame() const;
    int32_t GetState() const { return mEntries[mCurrentIndex].mState; }

    int32_t GetEndReason() const { return mEndReason; }
    int32_t GetWriteIndex() const { return mWriteIndex; }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    const tMovieQueueEntry& GetEntry(int32_t index) const { return mEntries[index]; }
    const cBinkMoviePlayer* GetPlayer() const { return mPlayer; }
    bool IsPaused() const { return mPaused != 0; }

    // A movie file of that bare name in the movie folder; wildcards name none.
    static bool IsKnownMovie(const char* name);

private:
    explicit cFrontendMovieManager(int32_t drawMode);
    void Start();
    void FinishCurrent();
    void TellQueueState(int32_t queued) const;

    cBinkMoviePlayer* mPlayer = nullptr;
    int32_t mWriteIndex = 0, mCurrentIndex = 0;
    uint8_t mStopRequested = 0;
    uint8_t mPaused = 0;
    tMovieQueueEntry mEntries[NUM_ENTRIES];
    int32_t mEndReason = 0;
    int32_t mDrawMode = 0;
    uint8_t mMuted = 0;
    int32_t mRegion = -1;

    static cFrontendMovieManager* sInstance;
};
