// No movie can be opened on this platform, so nothing is ever queued and the front end has no
// movie manager.
#include "source/common/render/moviemanager.h"

void cBackendMovieManager::StopAllMovies() {}

cFrontendMovieManager* cFrontendMovieManager::Instance() { return nullptr; }

void cFrontendMovieManager::StopAll() {}

void cFrontendMovieManager::Pause() {}

void cFrontendMovieManager::Resume() {}

cBackendMovieManager& GetBackendMovieManager() {
    static cBackendMovieManager manager;
    return manager;
}
