// Action treatments: the camera's small named records of up to three camera set-ups for previewing an
// animation, kept in the animation manager's objects and written back to "ActionTreatment.txt".
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"
#include "source/common/animation/stategraphobjects.h"

class cCameraRecord;

class cActionTreatment : public cStateGraphObject {
public:
    static constexpr int32_t NUM_CAMERAS = 3;
    static constexpr const char* EXPORT_FILE = "ActionTreatment.txt";

    struct tCamera {
        float mPosition[3] = {0.0f, 0.0f, 0.0f};
        float mView[3] = {0.0f, 0.0f, 1.0f};  // the world's forward axis
        float mUp[3] = {0.0f, 1.0f, 0.0f};
        float mFieldOfView = 35.0f;
    };

    int32_t GetCategory() const override { return CATEGORY_ACTIONTREATMENT; }
    void RegisterProperties() override;
    // Keeps the hash of "AnimName", by which the preview finds the animation.
    bool Finish() override;
    bool HasName() const override { return true; }
    const char* GetName() const override { return mName.GetText(); }
    void SetName(const char* text, int32_t length) override { mName.Set(text, length); }
    // Opening the treatment's menu makes it the one the camera's developer actions work on, offers them,
    // and switches the manual camera on.
    void AddDebugMenuItems(cDebugMenu* menu) override;

    // The camera's developer actions on camera 0..2 and a camera record (null: the main view's).
    // While the manual camera is on, the record's eye, look, up and field of view become the camera's.
    bool CopyManualCameraInto(int32_t camera, const cCameraRecord* record = nullptr);
    // The manual camera goes on and the record takes the camera; a look or up of no length keeps the
    // record's own.
    bool CopyIntoManualCamera(int32_t camera, cCameraRecord* record = nullptr);
    // Camera n into the manual camera, and the preview restarted at the set-up's time.
    bool Setup(int32_t camera, cCameraRecord* record = nullptr);
    // Where a set-up starts the preview: "AnimStartGenTime", then camera 2's duration and both durations
    // at the playback rate.
    float GetSetupTime(int32_t camera) const;
    // The animation viewer's preview as the set-ups leave it: how often it restarted and its time.
    static int32_t GetPreviewRestarts() { return mPreviewRestarts; }
    static float GetPreviewTime() { return mPreviewTime; }

    // "Save/Export": this treatment as text in "ActionTreatment.txt" of the working folder.
    bool SaveExport();
    // The treatment whose menu was opened last, or null.
    static cActionTreatment* GetCurrent() { return mCurrent; }
    static void SetCurrent(cActionTreatment* treatment) { mCurrent = treatment; }

    int32_t mNumCameras = 2;
    float mCameraDurations[NUM_CAMERAS] = {};  // seconds after which cameras 2 and 3 take over; [0] unused
    cStringName mAnimName;
    uint32_t mAnimNameHash = 0;
    float mAnimStartGenTime = 0.0f;
    float mPlaybackRate = 1.0f;
    tCamera mCameras[NUM_CAMERAS];
    int32_t mDepthOfField = 0;
    float mActorRelPos[3] = {0.0f, 0.0f, 0.0f};
    float mActorHeading = 0.0f;
    float mActorScale = 1.0f;
    cStringName mName;

private:
    static inline cActionTreatment* mCurrent = nullptr;
    static inline int32_t mPreviewRestarts = 0;
    static inline float mPreviewTime = 0.0f;
};
