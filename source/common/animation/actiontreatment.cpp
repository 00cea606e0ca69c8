// The action treatment's properties and its export.
#include "source/common/animation/actiontreatment.h"

#include "library/systemlib/common/hash.h"
#include "source/common/animation/stategraphfile.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/debugmenu/debugmenucomponents.h"
#include "source/common/render/renderview.h"

namespace {

// clang-format off
constexpr const char* CAMERA_PROPERTIES[cActionTreatment::NUM_CAMERAS][10] = {
    {"Cam1PosX", "Cam1PosY", "Cam1PosZ", "Cam1ViewX", "Cam1ViewY", "Cam1ViewZ", "Cam1UpX", "Cam1UpY", "Cam1UpZ", "Cam1FOV"},
    {"Cam2PosX", "Cam2PosY", "Cam2PosZ", "Cam2ViewX", "Cam2ViewY", "Cam2ViewZ", "Cam2UpX", "Cam2UpY", "Cam2UpZ", "Cam2FOV"},
    {"Cam3PosX", "Cam3PosY", "Cam3PosZ", "Cam3ViewX", "Cam3ViewY", "Cam3ViewZ", "Cam3UpX", "Cam3UpY", "Cam3UpZ", "Cam3FOV"},
};
// clang-format on

constexpr const char* SEPARATOR = "----------";

// Resolves the record that a null argument stands for in the two copy methods. It yields null when
// there is no game or the game has no main view, and those methods then return false.
cCameraRecord* MainRecord() {
    const cGame* game = cGame::Instance();
    cRenderView* main = game != nullptr ? game->GetViewport(cRenderView::MAIN_VIEW) : nullptr;
    return main != nullptr ? &main->GetCamera() : nullptr;
}

// The menu's actions on the current treatment.
template <int32_t N>
void CopyManualInto() {
    // A menu callback here takes no argument, so the camera index is fixed at compile time as N,
    // with one instantiation per menu line: CopyManualInto<1> serves the line that names Cam2.
    // With no current treatment the action does nothing.
    if (cActionTreatment* current = cActionTreatment::GetCurrent()) current->CopyManualCameraInto(N);
}
template <int32_t N>
void CopyIntoManual() {
    if (cActionTreatment* current = cActionTreatment::GetCurrent()) current->CopyIntoManualCamera(N);
}
template <int32_t N>
void SetupCamera() {
    if (cActionTreatment* current = cActionTreatment::GetCurrent()) current->Setup(N);
}
void SaveCurrent() {
    if (cActionTreatment* current = cActionTreatment::GetCurrent()) current->SaveExport();
}
// "Playback" and "GetActorData" are offered and do nothing.
void NoAction() {}

// The treatment keeps its vectors as plain floats because each component is registered as a
// property by its own address. Vector and Store convert between that form and COORD3.
COORD3 Vector(const float (&v)[3]) { return COORD3(v[0], v[1], v[2]); }
void Store(float (&out)[3], const COORD3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

void cActionTreatment::RegisterProperties() {
    RegisterAnimProperty("NumCameras", ANIM_PROPERTY_INT, &mNumCameras);
    // Only durations 1 and 2 have a property. The first camera has none, since its set-up starts
    // at mAnimStartGenTime.
    RegisterAnimProperty("Cam2Duration", ANIM_PROPERTY_FLOAT, &mCameraDurations[1]);
    RegisterAnimProperty("Cam3Duration", ANIM_PROPERTY_FLOAT, &mCameraDurations[2]);
    RegisterAnimProperty("AnimName", ANIM_PROPERTY_STRING, &mAnimName);
    RegisterAnimProperty("AnimStartGenTime", ANIM_PROPERTY_FLOAT, &mAnimStartGenTime);
    RegisterAnimProperty("PlaybackRate", ANIM_PROPERTY_FLOAT, &mPlaybackRate);
    for (int32_t n = 0; n < NUM_CAMERAS; ++n) {
        tCamera& camera = mCameras[n];
        // The order here must match the columns of CAMERA_PROPERTIES: position, view, up, field of
        // view. For n = 1 and i = 9 it pairs "Cam2FOV" with mCameras[1].mFieldOfView; swapping two
        // entries would silently load values into the wrong member.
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
    // The hash is taken from the name as it stands now, so after any later change to mAnimName
    // this has to run again before mAnimNameHash can be relied on.
    mAnimNameHash = HashName(mAnimName.GetText());
    return true;
}

void cActionTreatment::AddDebugMenuItems(cDebugMenu* menu) {
    // This happens even when the menu is null. The callbacks ask for the current treatment when
    // they run, not when the line is added, so they act on the treatment whose menu was opened
    // last.
    mCurrent = this;
    if (menu != nullptr) {
        struct tEntry {
            const char* mName;
            cDebugMenuFunction::tCallback mCallback;
        };
        const tEntry entries[] = {{SEPARATOR, nullptr},
                                  {"Playback", NoAction},
                                  {"CopyManualCamIntoCam1", CopyManualInto<0>},
                                  {"CopyManualCamIntoCam2", CopyManualInto<1>},
                                  {"CopyManualCamIntoCam3", CopyManualInto<2>},
                                  {"CopyCam1IntoManualCam", CopyIntoManual<0>},
                                  {"CopyCam2IntoManualCam", CopyIntoManual<1>},
                                  {"CopyCam3IntoManualCam", CopyIntoManual<2>},
                                  {"GetActorData", NoAction},
                                  {"Setup 1", SetupCamera<0>},
                                  {"Setup 2", SetupCamera<1>},
                                  {"Setup 3", SetupCamera<2>},
                                  {"Save/Export", SaveCurrent},
                                  {SEPARATOR, nullptr}};
        for (const tEntry& entry : entries)
            menu->Add(new (MAP_DEBUGMENU, 0, MEM_PERM) cDebugMenuFunction(entry.mName, entry.mCallback));
    }
    if (!gDebugFreeCamera) EnterFreeCamera(cController::NO_SLOT);
}

bool cActionTreatment::CopyManualCameraInto(int32_t camera, const cCameraRecord* record) {
    // Nothing is copied unless the manual camera is on, even when the caller passes a record of
    // its own.
    if (camera < 0 || camera >= NUM_CAMERAS || !gDebugFreeCamera) return false;
    if (record == nullptr) record = MainRecord();
    if (record == nullptr) return false;
    tCamera& out = mCameras[camera];
    Store(out.mPosition, record->mPosition);
    Store(out.mView, record->mLook);
    Store(out.mUp, record->mUp);
    out.mFieldOfView = record->GetEffectiveFieldOfView();
    return true;
}

bool cActionTreatment::CopyIntoManualCamera(int32_t camera, cCameraRecord* record) {
    // The index is checked before the manual camera is switched on, so a bad index changes
    // nothing.
    if (camera < 0 || camera >= NUM_CAMERAS) return false;
    if (!gDebugFreeCamera) EnterFreeCamera(cController::NO_SLOT);
    if (record == nullptr) record = MainRecord();
    if (record == nullptr) return false;
    const tCamera& in = mCameras[camera];
    // The treatment is read from text: a vector of no length keeps the view's own.
    COORD3 look = record->mLook, up = record->mUp;
    const COORD3 view = Vector(in.mView), upward = Vector(in.mUp);
    // look and up start as the record's own directions and are replaced only by a vector that can
    // be normalized. A view of (0, 0, 2) gives the look (0, 0, 1), while (0, 0, 0) leaves the look
    // as it was.
    if (view.Length() > 0.0f) view.GetNormalized(look);
    if (upward.Length() > 0.0f) upward.GetNormalized(up);
    record->SetPosition(Vector(in.mPosition));
    record->SetOrientation(look, up);
    record->SetFieldOfView(in.mFieldOfView);
    return true;
}

float cActionTreatment::GetSetupTime(int32_t camera) const {
    // The durations add up along the sequence. With durations of 2 and 3 seconds and a rate of
    // 0.5, camera 1 starts at 2 * 0.5 = 1.0 and camera 2 at (2 + 3) * 0.5 = 2.5. Camera 0 takes
    // the start time unscaled.
    if (camera == 1) return mCameraDurations[1] * mPlaybackRate;
    if (camera == 2) return (mCameraDurations[1] + mCameraDurations[2]) * mPlaybackRate;
    return mAnimStartGenTime;
}

bool cActionTreatment::Setup(int32_t camera, cCameraRecord* record) {
    // The copy also checks the index and the record, so when it fails the restart count and the
    // preview time keep their values.
    if (!CopyIntoManualCamera(camera, record)) return false;
    // The animation viewer previews the animation found by mAnimNameHash from the set-up's time; the
    // preview's record is kept here; nothing in the game plays the preview yet.
    ++mPreviewRestarts;
    // The preview time and the restart count are static: all treatments share them, and the last
    // successful set-up decides the time.
    mPreviewTime = GetSetupTime(camera);
    return true;
}

bool cActionTreatment::SaveExport() { return WriteStateGraphObject(*this, EXPORT_FILE); }
