// The cinematic manager. No cinematic data loads yet: a started cinematic is a named clock.
#include "source/common/cinematic/cinematicmanager.h"

#include <cstring>

#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cinematicobjectmanager.h"
#include "source/common/core/calltrace.h"
#include "source/common/render/lightingmanager.h"

cCinematicManager::cCinematicManager(cCameraDirector* cameraDirector) : mCameraDirector(cameraDirector) {
    mObjectManager = new (MAP_CINEMATIC, 0, MEM_PERM) cCinematicObjectManager;
}

cCinematicManager::~cCinematicManager() { delete mObjectManager; }

bool cCinematicManager::StartCinematic(int32_t, const char* name) {
    if (!name || !name[0]) return false;
    mCinematic = cCinematic{};
    mSkipRequested = false;
    SafeStrCopy(mCinematic.mName, name, cCinematic::NAME_LENGTH);
    mPlaying = true;
    return true;
}

void cCinematicManager::TakeOverLighting() {
    if (mLighting == nullptr || !mPlaying || mLightingTaken) return;
    mSavedLightingMode = mLighting->mMode;
    mSavedVolumeSwitch = gLightContextVolumesOn;
    mLighting->mMode = cLightingManager::MODE_CINEMATIC;
    mLightingTaken = true;
}

void cCinematicManager::StopCinematic() {
    TraceServiceCall("cCinematicManager::StopCinematic");
    if (mLightingTaken && mLighting != nullptr) {
        mLighting->mMode = mSavedLightingMode;
        gLightContextVolumesOn = mSavedVolumeSwitch;
    }
    mLightingTaken = false;
    mPlaying = false;
    mSkipRequested = false;
}

bool cCinematicManager::IsCinematicPlaying(const char* name) const {
    return mPlaying && name && std::strcmp(mCinematic.mName, name) == 0;
}

void cCinematicManager::Update(float dt) {
    TraceServiceCall("cCinematicManager::Update");
    if (mSkipRequested) StopCinematic();
    if (mPlaying && !mPaused) mCinematic.mTime += dt;
}

void cCinematicManager::Advance(float seconds) {
    TraceServiceCall("cCinematicManager::Advance");
    if (mPlaying && !mPaused) mCinematic.mTime += seconds;
}

void cCinematicManager::Render(int32_t) { TraceServiceCall("cCinematicManager::Render"); }

void cCinematicManager::PostRender(int32_t) { TraceServiceCall("cCinematicManager::PostRender"); }
