// The camera director.
#include "source/common/camera/cameradirector.h"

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
