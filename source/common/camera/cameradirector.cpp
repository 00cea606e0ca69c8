// The camera director.
#include "source/common/camera/cameradirector.h"

#include "library/systemlib/common/stringname.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/game.h"

void cCameraDirector::Reset() {
    TraceServiceCall("cCameraDirector::Reset");
    mHeading = 0.0f;
    mPitch = 0.0f;
}

void cCameraDirector::SetHeadingPitch(float heading, float pitch) {
    mHeading = heading;
    mPitch = pitch;
}

void cCameraDirector::Apply() { ++mApplyCount; }

void cCameraDirector::ResetAfterCinematic(bool cinematicStillPlaying) {
    if (!cinematicStillPlaying) return;
    if (cGame* game = cGame::Instance()) game->RequestCatchUpFrame();
}

void cCameraDirector::StartCutList(const char* firstCamera, int32_t first, int32_t second) {
    SafeStrCopy(mLastCutList, firstCamera ? firstCamera : "", NAME_LENGTH);
    mCutListValues[0] = first;
    mCutListValues[1] = second;
    ++mCutLists;
}
