// The action treatment's properties and its export.
#include "source/common/animation/actiontreatment.h"

#include "library/systemlib/common/hash.h"
#include "source/common/animation/stategraphfile.h"

namespace {

// clang-format off
constexpr const char* CAMERA_PROPERTIES[cActionTreatment::NUM_CAMERAS][10] = {
    {"Cam1PosX", "Cam1PosY", "Cam1PosZ", "Cam1ViewX", "Cam1ViewY", "Cam1ViewZ", "Cam1UpX", "Cam1UpY", "Cam1UpZ", "Cam1FOV"},
    {"Cam2PosX", "Cam2PosY", "Cam2PosZ", "Cam2ViewX", "Cam2ViewY", "Cam2ViewZ", "Cam2UpX", "Cam2UpY", "Cam2UpZ", "Cam2FOV"},
    {"Cam3PosX", "Cam3PosY", "Cam3PosZ", "Cam3ViewX", "Cam3ViewY", "Cam3ViewZ", "Cam3UpX", "Cam3UpY", "Cam3UpZ", "Cam3FOV"},
};
// clang-format on

}  // namespace

void cActionTreatment::RegisterProperties() {
    RegisterAnimProperty("NumCameras", ANIM_PROPERTY_INT, &mNumCameras);
    RegisterAnimProperty("Cam2Duration", ANIM_PROPERTY_FLOAT, &mCameraDurations[1]);
    RegisterAnimProperty("Cam3Duration", ANIM_PROPERTY_FLOAT, &mCameraDurations[2]);
    RegisterAnimProperty("AnimName", ANIM_PROPERTY_STRING, &mAnimName);
    RegisterAnimProperty("AnimStartGenTime", ANIM_PROPERTY_FLOAT, &mAnimStartGenTime);
    RegisterAnimProperty("PlaybackRate", ANIM_PROPERTY_FLOAT, &mPlaybackRate);
    for (int32_t n = 0; n < NUM_CAMERAS; ++n) {
        tCamera& camera = mCameras[n];
        float* values[10] = {&camera.mPosition[0], &camera.mPosition[1], &camera.mPosition[2], &camera.mView[0],
                             &camera.mView[1],     &camera.mView[2],     &camera.mUp[0],       &camera.mUp[1],
                             &camera.mUp[2],       &camera.mFieldOfView};
        for (int32_t i = 0; i < 10; ++i) RegisterAnimProperty(CAMERA_PROPERTIES[n][i], ANIM_PROPERTY_FLOAT, values[i]);
    }
    RegisterAnimProperty("DepthOfField", ANIM_PROPERTY_INT, &mDepthOfField);
    RegisterAnimProperty("ActorRelPosX", ANIM_PROPERTY_FLOAT, &mActorRelPos[0]);
    RegisterAnimProperty("ActorRelPosY", ANIM_PROPERTY_FLOAT, &mActorRelPos[1]);
    RegisterAnimProperty("ActorRelPosZ", ANIM_PROPERTY_FLOAT, &mActorRelPos[2]);
    RegisterAnimProperty("ActorHeading", ANIM_PROPERTY_FLOAT, &mActorHeading);
    RegisterAnimProperty("ActorScale", ANIM_PROPERTY_FLOAT, &mActorScale);
}

bool cActionTreatment::Finish() {
    mAnimNameHash = HashName(mAnimName.GetText());
    return true;
}

// The menu's entries and the manual camera they drive belong to the camera's developer menu, which
// is not built yet; the treatment only becomes the current one.
void cActionTreatment::AddDebugMenuItems(cDebugMenu*) { mCurrent = this; }

bool cActionTreatment::SaveExport() { return WriteStateGraphObject(*this, EXPORT_FILE); }
