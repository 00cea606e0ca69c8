// Movie playback: the game object's back-end movie manager and the front end's movie manager.
#pragma once

#include <cstdint>

class cBackendMovieManager {
public:
    static constexpr int32_t NO_MOVIE = -1;
    static constexpr int32_t PATH_LENGTH = 128;
    static constexpr int32_t STATE_PLAYING = 1;
    static constexpr int32_t STATE_FINISHED = 2;
    static constexpr int32_t MAX_STAND_IN_MOVIES = 8;

    void StopAllMovies();
    // Queues a movie to play into a texture of that size: its handle, or NO_MOVIE when it cannot open.
    // No decoder for the game's movie files exists here, so none opens; the request is kept.
    int32_t QueueMovie(const char* path, int32_t width, int32_t height, bool loop, int32_t first, int32_t second);
    void StartMovie(int32_t handle);
    void StopMovie(int32_t handle);
    // The movie's texture; -1 while it has none.
    int32_t GetMovieTexture(int32_t handle) const;
    // Finished for a movie that never opened or has ended.
    int32_t GetMovieState(int32_t handle) const;
    // Stand-in playback for the code that waits on movies: while on, a queued movie gets a handle and
    // a texture and plays until it is finished or stopped.
    void SetStandInPlayback(bool on);
    void FinishMovie(int32_t handle);
    int32_t GetQueueCount() const { return mQueued; }
    bool GetLastQueuedLoop() const { return mLastLoop; }
    const char* GetLastQueuedPath() const { return mLastPath; }
    int32_t GetLastQueuedWidth() const { return mLastWidth; }
    int32_t GetLastQueuedHeight() const { return mLastHeight; }
    int32_t GetStopCount() const { return mStops; }
    // Each frame, after the views: the playing slots draw their movie's next picture into their
    // targets. No movie player exists yet (the movie player), so no slot has a picture to draw.
    void Render() {}

private:
    char mLastPath[PATH_LENGTH] = {};
    int32_t mLastWidth = 0;
    int32_t mLastHeight = 0;
    int32_t mStops = 0;
    int32_t mQueued = 0;
    bool mLastLoop = false;
    bool mStandIn = false;
    int32_t mStandInCount = 0;
    bool mPlaying[MAX_STAND_IN_MOVIES] = {};
};

// A movie the front end plays over the screen: its file, where it shows, and how loud.
struct tMovieRecord {
    char mPath[cBackendMovieManager::PATH_LENGTH] = {};
    float mLeft = -1.0f;
    float mTop = -1.0f;
    float mRight = 1.0f;
    float mBottom = 1.0f;
    bool mFullScreen = true;
    bool mSkippable = true;
    bool mOnFrontEnd = false;
    float mVolume = 1.0f;
};

class cFrontendMovieManager {
public:
    static constexpr const char* MOVIE_FOLDER = "data/movies/";
    static cFrontendMovieManager* Instance();

    void StopAll();
    void Pause();
    void Resume();
    // Hands the movie to the back end; false when it cannot open, and nothing plays.
    bool Queue(const tMovieRecord& movie);
    bool IsPlaying() const;
    // Ends the playing movie; the parameter says how (2: stopped by the game).
    void Stop(int32_t parameter);
    int32_t GetStopParameter() const { return mStopParameter; }
    const tMovieRecord& GetLastQueued() const { return mLastQueued; }
    // A movie file of that bare name in the movie folder; wildcards name none.
    static bool IsKnownMovie(const char* name);

private:
    tMovieRecord mLastQueued;
    int32_t mHandle = cBackendMovieManager::NO_MOVIE;
    int32_t mStopParameter = 0;
};

cBackendMovieManager& GetBackendMovieManager();
