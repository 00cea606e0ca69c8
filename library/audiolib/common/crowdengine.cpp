/*
 * Stores the crowd engine's creation settings and keeps a global pointer to the instance
 * constructed last, which Instance() hands out.
 */
#include "library/audiolib/common/crowdengine.h"

#include "library/systemlib/common/stringname.h"

namespace {
cCrowdEngineEx* gCrowdEngine = nullptr;
}  // namespace

cCrowdEngineEx::cCrowdEngineEx(int32_t beds, int32_t emitters, int32_t reactions, const char* reactionFile)
    : mBeds(beds), mEmitters(emitters), mReactions(reactions) {
    SafeStrCopy(mReactionFile, reactionFile != nullptr ? reactionFile : "", FILE_NAME_LENGTH);
    gCrowdEngine = this;
}

cCrowdEngineEx::~cCrowdEngineEx() {
    // A later instance may have taken over the pointer; then it stays.
    if (gCrowdEngine == this) gCrowdEngine = nullptr;
}

cCrowdEngineEx* cCrowdEngineEx::Instance() { return gCrowdEngine; }
