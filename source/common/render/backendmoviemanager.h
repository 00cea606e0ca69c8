// Movies played into textures during gameplay: screens in the world and the game show's monitors. Each
// queued movie gets a render target of its own (first target + slot) and a player opened as a back-end
// movie; the render object's two hooks decode and present the playing ones, and Render draws every
// started one into its target each frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/thread.h"

class cBinkMoviePlayer;

struct tBackendMovie {
    enum eState : int32_t { STATE_QUEUED = 0, STATE_PLAYING = 1, STATE_FINISHED = 2, STATE_STOPPED = 3 };
    cBinkMoviePlayer* mPlayer = nullptr;
    int32_t mState = STATE_STOPPED;
    int32_t mRenderTarget = -1;
    int32_t mTexture = -1;
};

class cBackendMovieManager {
public:
    static constexpr int32_t NO_MOVIE = -1;
    static constexpr int32_t FIRST_TARGET = 51;
    static constexpr int32_t LAST_TARGET = 55;
    static constexpr int32_t MAX_MOVIES = LAST_TARGET - FIRST_TARGET + 1;
    static constexpr int32_t DRAW_MODE = 5;
    static constexpr int32_t PATH_LENGTH = 256;
    static constexpr int32_t STATE_QUEUED = tBackendMovie::STATE_QUEUED;
    static constexpr int32_t STATE_PLAYING = tBackendMovie::STATE_PLAYING;
    static constexpr int32_t STATE_FINISHED = tBackendMovie::STATE_FINISHED;
    static constexpr int32_t STATE_STOPPED = tBackendMovie::STATE_STOPPED;

    // The game's one manager over render targets 51 to 55; it installs the render object's movie hooks
    // and takes them away again.
    cBackendMovieManager(int32_t firstTarget, int32_t lastTarget);
    virtual ~cBackendMovieManager();
    cBackendMovieManager(const cBackendMovieManager&) = delete;
    cBackendMovieManager& operator=(const cBackendMovieManager&) = delete;

    // The movie's id, or NO_MOVIE (logged) for no name, a missing file or no free slot.
    int32_t QueueMovie(const char* name, int32_t heapA, int32_t heapB, int32_t width, int32_t height, bool loop,
                       bool fromArchive);
    void StartMovie(int32_t id);
    void HoldMovie(int32_t id);
    void StopMovie(int32_t id);
    void StopAllMovies();
    int32_t GetMovieTexture(int32_t id) const;
    int32_t GetMovieState(int32_t id) const;
    void PauseAll();
    void ResumeAll();
    // Each frame while rendering: every started movie drawn into its render target.
    void Render();

    // The render object's hooks: decode the playing movies, then present them.
    void UpdateMovies();
    void PresentMovies();

    int32_t GetActiveCount() const { return mPool.GetCount(); }
    const cBinkMoviePlayer* GetPlayer(int32_t id) const;

    // The game's manager, or null while none exists.
    static cBackendMovieManager* Instance() { return sInstance; }

private:
    bool IsValid(int32_t id) const;
    bool IsOpen(const tBackendMovie& movie) const;

    tBackendMovie* mMovies = nullptr;
    cIndexManager mPool;
    int32_t mFirstTarget = FIRST_TARGET;
    int32_t mHookValue = 0;

    static cBackendMovieManager* sInstance;
};

// The game's back-end movie manager; null while the game has none.
cBackendMovieManager* GetBackendMovieManager();
