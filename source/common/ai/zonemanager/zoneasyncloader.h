// The asynchronous zone loader: streams the world's zones on its update and decompress threads.
#pragma once

class cZoneAsyncLoader {
public:
    static cZoneAsyncLoader* Instance();

    void Shutdown();
    void StopThreads();
    void SetPaused(bool paused) { mPaused = paused; }
    bool IsPaused() const { return mPaused; }

private:
    bool mPaused = false;
};
