// The animation manager's state-graph file loads.
#include "source/common/animation/animationmanager.h"

#include "library/systemlib/common/stringname.h"

bool cAnimationManager::LoadStateGraphFile(const char* path) {
    if (path == nullptr) return false;
    SafeStrCopy(mLastStateGraphFile, path, sizeof(mLastStateGraphFile));
    ++mStateGraphFileCount;
    return true;
}

void cAnimationManager::ResetStateGraphFiles() {
    mStateGraphFileCount = 0;
    mLastStateGraphFile[0] = '\0';
}
