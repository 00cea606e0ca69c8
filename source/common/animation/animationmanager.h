// The animation manager: the state graphs and animation names every actor plays from. Only the
// loading of further state-graph files is here yet; each load is counted so that callers can see it.
#pragma once

#include <cstdint>

class cAnimationManager {
public:
    static constexpr int32_t PATH_LENGTH = 256;

    // Adds the state graphs of a downloaded file; false for no path.
    static bool LoadStateGraphFile(const char* path);
    static int32_t GetStateGraphFileCount() { return mStateGraphFileCount; }
    static const char* GetLastStateGraphFile() { return mLastStateGraphFile; }
    static void ResetStateGraphFiles();

private:
    static inline int32_t mStateGraphFileCount = 0;
    static inline char mLastStateGraphFile[PATH_LENGTH] = {};
};
