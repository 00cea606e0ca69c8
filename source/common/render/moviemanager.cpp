// No movie can be opened on this platform: a queued movie gets no handle and no texture, so the front
// end's movies end as soon as they are queued.
#include "source/common/render/moviemanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/stringname.h"

void cBackendMovieManager::StopAllMovies() {}

int32_t cBackendMovieManager::QueueMovie(const char* path, int32_t width, int32_t height, bool loop, int32_t, int32_t) {
    SafeStrCopy(mLastPath, path ? path : "", PATH_LENGTH);
    mLastWidth = width;
    mLastHeight = height;
    mLastLoop = loop;
    ++mQueued;
    // Finished slots are not reused: after eight movies queueing fails until SetStandInPlayback
    // resets the count.
    if (!mStandIn || mStandInCount >= MAX_STAND_IN_MOVIES) return NO_MOVIE;
    mPlaying[mStandInCount] = true;
    return mStandInCount++;
}

void cBackendMovieManager::StartMovie(int32_t) {}

void cBackendMovieManager::StopMovie(int32_t handle) {
    // Counts calls, including those whose handle names no slot, which FinishMovie ignores.
    ++mStops;
    FinishMovie(handle);
}

int32_t cBackendMovieManager::GetMovieTexture(int32_t handle) const {
    // The slot index doubles as the texture number and stays valid after the movie has finished.
    return handle >= 0 && handle < mStandInCount ? handle : -1;
}

int32_t cBackendMovieManager::GetMovieState(int32_t handle) const {
    return handle >= 0 && handle < mStandInCount && mPlaying[handle] ? STATE_PLAYING : STATE_FINISHED;
}

void cBackendMovieManager::SetStandInPlayback(bool on) {
    mStandIn = on;
    // Switching either way voids the handles given out before.
    mStandInCount = 0;
    for (bool& playing : mPlaying) playing = false;
}

void cBackendMovieManager::FinishMovie(int32_t handle) {
    if (handle >= 0 && handle < mStandInCount) mPlaying[handle] = false;
}

cFrontendMovieManager* cFrontendMovieManager::Instance() {
    static cFrontendMovieManager instance;
    return &instance;
}

void cFrontendMovieManager::StopAll() {
    if (mHandle != cBackendMovieManager::NO_MOVIE) GetBackendMovieManager().StopMovie(mHandle);
    mHandle = cBackendMovieManager::NO_MOVIE;
}

bool cFrontendMovieManager::Queue(const tMovieRecord& movie) {
    mLastQueued = movie;
    // Cleared for each request, so it stays 0 when a movie ends without Stop.
    mStopParameter = 0;
    const int32_t handle = GetBackendMovieManager().QueueMovie(movie.mPath, 0, 0, false, 0, 0);
    if (handle == cBackendMovieManager::NO_MOVIE) {
        dbLog("cFrontendMovieManager: \"%s\" cannot be opened\n", movie.mPath);
        return false;
    }
    mHandle = handle;
    GetBackendMovieManager().StartMovie(handle);
    return true;
}

bool cFrontendMovieManager::IsPlaying() const {
    return mHandle != cBackendMovieManager::NO_MOVIE &&
           GetBackendMovieManager().GetMovieState(mHandle) == cBackendMovieManager::STATE_PLAYING;
}

void cFrontendMovieManager::Stop(int32_t parameter) {
    if (!IsPlaying()) return;
    mStopParameter = parameter;
    GetBackendMovieManager().StopMovie(mHandle);
    mHandle = cBackendMovieManager::NO_MOVIE;
}

bool cFrontendMovieManager::IsKnownMovie(const char* name) {
    if (!name || !name[0] || std::strpbrk(name, "*?")) return false;
    char path[cBackendMovieManager::PATH_LENGTH];
    // snprintf returns the length it needed, so 128 or more means a cut path that could name
    // another file. The folder takes 12 characters, leaving 115 for the name.
    if (std::snprintf(path, sizeof(path), "%s%s", MOVIE_FOLDER, name) >= static_cast<int>(sizeof(path))) return false;
    return FileExistsOnDisk(path);
}

void cFrontendMovieManager::Pause() {}

void cFrontendMovieManager::Resume() {}

cBackendMovieManager& GetBackendMovieManager() {
    static cBackendMovieManager manager;
    return manager;
}
