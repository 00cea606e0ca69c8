// No movie can be opened on this platform: a queued movie gets no handle and no texture, and the front
// end has no movie manager.
#include "source/common/render/moviemanager.h"

#include "library/systemlib/common/stringname.h"

void cBackendMovieManager::StopAllMovies() {}

int32_t cBackendMovieManager::QueueMovie(const char* path, int32_t width, int32_t height, bool, int32_t, int32_t) {
    SafeStrCopy(mLastPath, path ? path : "", PATH_LENGTH);
    mLastWidth = width;
    mLastHeight = height;
    return NO_MOVIE;
}

void cBackendMovieManager::StartMovie(int32_t) {}
void cBackendMovieManager::StopMovie(int32_t) { ++mStops; }
int32_t cBackendMovieManager::GetMovieTexture(int32_t) const { return -1; }

cFrontendMovieManager* cFrontendMovieManager::Instance() { return nullptr; }

void cFrontendMovieManager::StopAll() {}

void cFrontendMovieManager::Pause() {}

void cFrontendMovieManager::Resume() {}

cBackendMovieManager& GetBackendMovieManager() {
    static cBackendMovieManager manager;
    return manager;
}
