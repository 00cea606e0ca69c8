// Movie playback: the game object's back-end movie manager and the front end's movie manager.
#pragma once

class cBackendMovieManager {
public:
    void StopAllMovies();
};

class cFrontendMovieManager {
public:
    static cFrontendMovieManager* Instance();

    void StopAll();
    void Pause();
    void Resume();
};

cBackendMovieManager& GetBackendMovieManager();
