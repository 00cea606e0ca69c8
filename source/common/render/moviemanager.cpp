// No movie can be opened on this platform: a queued movie gets no handle and no texture, and the front
// end has no movie manager.
#include "source/common/render/moviemanager.h"

#include "library/systemlib/common/stringname.h"

void cBackendMovieManager::StopAllMovies() {}

int32_t cBackendMovieManager::QueueMovie(const char* path, int32_t width, int32_t height, bool loop, int32_t, int32_t) {
    SafeStrCopy(mLastPath, path ? path : "", PATH_LENGTH);
    mLastWidth = width;
    mLastHeight = height;
    mLastLoop = loop;
    ++mQueued;
    if (!mStandIn || mStandInCount >= MAX_STAND_IN_MOVIES) return NO_MOVIE;
    mPlaying[mStandInCount] = true;
    return mStandInCount++;
}

void cBackendMovieManager::StartMovie(int32_t) {}

void cBackendMovieManager::StopMovie(int32_t handle) {
    ++mStops;
    FinishMovie(handle);
}

int32_t cBackendMovieManager::GetMovieTexture(int32_t handle) const {
    return handle >= 0 && handle < mStandInCount ? handle : -1;
}

int32_t cBackendMovieManager::GetMovieState(int32_t handle) const {
    return handle >= 0 && handle < mStandInCount && mPlaying[handle] ? STATE_PLAYING : STATE_FINISHED;
}

void cBackendMovieManager::SetStandInPlayback(bool on) {
    mStandIn = on;
    mStandInCount = 0;
    for (bool& playing : mPlaying) playing = false;
}

void cBackendMovieManager::FinishMovie(int32_t handle) {
    if (handle >= 0 && handle < mStandInCount) mPlaying[handle] = false;
}

cFrontendMovieManager* cFrontendMovieManager::Instance() { return nullptr; }

void cFrontendMovieManager::StopAll() {}

void cFrontendMovieManager::Pause() {}

void cFrontendMovieManager::Resume() {}

cBackendMovieManager& GetBackendMovieManager() {
    static cBackendMovieManager manager;
    return manager;
}
