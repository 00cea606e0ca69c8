// The cinematic tracks' names, players, camera and stage.
#include "source/common/cinematic/cinematictracks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/renderlib/common/boneremap.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/camera/camerarecord.h"

namespace {

// Tells from a track's name what the track drives, plays a track's animation on a poser it owns,
// and turns the camera's track into a view. GetTrackRole cuts the role out of the name and
// ClassifyTrackName sorts it, by these words first and by the character table after. A cCineTrack
// needs Create before anything else has an effect; SetTime then moves only its clock, and the
// joints follow when Pose runs. cCinematicCamera poses its track in ComputePose and reads the
// first joint and the extra value from it in ApplyToCamera.
struct tRoleWord {
    const char* mWord;
    int32_t mKind;
};
// Camera is tested before zombie, and zombie before prop: the first word found decides.
constexpr tRoleWord ROLE_WORDS[] = {{"vardo", CINE_TRACK_PLAYER},    {"camera", CINE_TRACK_CAMERA},
                                    {"zombie", CINE_TRACK_ZOMBIE},   {"prop", CINE_TRACK_PROP},
                                    {"soldier", CINE_TRACK_SOLDIER}, {"stage", CINE_TRACK_STAGE}};

struct tActorBank {
    int32_t mActorType;
    int32_t mBankRow;
};
constexpr tActorBank ACTOR_BANKS[] = {{0, CINE_BANK_PLAYER}, {2, CINE_BANK_FEMALE},     {6, CINE_BANK_LARGE},
                                      {7, CINE_BANK_CHILD},  {8, CINE_BANK_LONG_CLOAK}, {9, CINE_BANK_TIGER}};

}  // namespace

const char* GetTrackRole(const char* trackName) {
    if (trackName == nullptr) return "";
    // The first tilde counts: "shot~camera" gives "camera". The result points into the given name
    // and is valid only as long as that is.
    const char* tilde = std::strchr(trackName, '~');
    return tilde != nullptr ? tilde + 1 : "";
}

int32_t ClassifyTrackName(const char* role) {
    if (role == nullptr) return CINE_TRACK_NONE;
    // The words match anywhere in the role, with case, and the table's order outranks the order in
    // the text: "prop_zombie" is a zombie.
    for (const tRoleWord& word : ROLE_WORDS)
        if (std::strstr(role, word.mWord) != nullptr) return word.mKind;
    return FindCharacterName(GetCharacterNameTable(), role) != nullptr ? CINE_TRACK_NPC : CINE_TRACK_NONE;
}

int32_t GetPropTrackRow(const char* trackName) {
    if (trackName == nullptr) return 0;
    for (int32_t row = 0; row < 3; ++row) {
        char text[24];
        // The precision pads with a zero, so row 0 looks for "~prop01" and row 2 for "~prop03".
        // Other numbers, such as "~prop04", fall through to row 0.
        std::snprintf(text, sizeof(text), "~prop%.2d", row + 1);
        if (std::strstr(trackName, text) != nullptr) return row;
    }
    return 0;
}

int32_t GetActorTrackBankRow(int32_t actorType) {
    for (const tActorBank& bank : ACTOR_BANKS)
        if (bank.mActorType == actorType) return bank.mBankRow;
    return -1;
}

// ---- The track's player ----

bool cCineTrack::Create(const cModel* skeleton, bool cameraPoser, const tAnimation* animation, float start, bool loop) {
    Release();
    // A track is bound as its cinematic plays, while the level plays: top-end blocks, released with it.
    if (cameraPoser)
        mPoser = new (MAP_CINEMATIC, 0, MEM_TEMP) cCameraAnimationPoser(skeleton);
    else
        mPoser = new (MAP_CINEMATIC, 0, MEM_TEMP) cAnimationPoser(skeleton);
    if (mPoser == nullptr) return false;
    // At least one joint is allocated even without a skeleton.
    const int32_t joints = skeleton != nullptr && skeleton->GetNumNodes() > 0 ? skeleton->GetNumNodes() : 1;
    mPoser->AllocateJoints(joints, MEM_TEMP);
    // The poser is given the track's own copy below, not the caller's struct.
    mAnimation = animation != nullptr ? *animation : tAnimation{};
    // An animation of another skeleton plays nothing rather than poses garbage.
    if (mAnimation.IsValid() && !mPoser->SetAnimation(&mAnimation)) mAnimation = tAnimation{};
    mPoser->mLooping = loop ? 1 : 0;
    // Must run before mTime is overwritten, since it reads the poser's old time. The minimum keeps
    // the previous time from lying after the start.
    mPoser->mPreviousTime = std::fmin(start, mPoser->mTime);
    mPoser->mTime = start;
    mActive = true;
    mLoop = loop;
    mPaused = false;
    return true;
}

void cCineTrack::Release() {
    delete mPoser;
    mPoser = nullptr;
    mAnimation = tAnimation{};
    mActive = false;
}

void cCineTrack::SetTime(float seconds) {
    // A time that is NaN or infinite is dropped, and the clock keeps its last value.
    if (mPoser == nullptr || mPaused || !std::isfinite(seconds)) return;
    mPoser->mPreviousTime = mPoser->mTime;
    const float duration = mAnimation.IsValid() ? mAnimation.mDuration : 0.0f;
    float time = seconds < 0.0f ? 0.0f : seconds;
    // With a duration of 4, time 9 becomes 1 when looping and 4 when not; exactly 4 stays 4 in
    // both. Without a valid animation the duration is 0 and the time has no upper limit.
    if (duration > 0.0f && time > duration) time = mLoop ? std::fmod(time, duration) : duration;
    mPoser->mTime = time;
}

void cCineTrack::Pose() {
    // Without a valid animation the joints stay as they are.
    if (mPoser != nullptr && mAnimation.IsValid()) mPoser->Update();
}

MATRIX44 cCineTrack::GetFirstJointMatrix() const {
    if (mPoser == nullptr || mPoser->GetJointCount() == 0) return MATRIX44{};
    const tPoseJoint& joint = mPoser->GetJoints()[0];
    return MATRIX44::FromQuatTranslation(joint.mRotation, joint.mTranslation);
}

float cCineTrack::GetExtraValue() const {
    cCameraAnimationPoser* camera = mPoser != nullptr ? mPoser->AsCameraPoser() : nullptr;
    return camera != nullptr ? camera->mExtraValue : 0.0f;
}

// ---- The camera ----

void cCinematicCamera::ComputePose() {
    if (!mTrack.IsCreated()) return;
    mTrack.Pose();
    mPoseValid = true;
}

bool cCinematicCamera::ApplyToCamera(cCameraRecord* view, bool update, bool manualCameraOn) {
    if (view == nullptr || manualCameraOn) return false;
    if (update) ComputePose();
    // Without update the last computed pose is used again, so ComputePose must have run once since
    // Reset. It marks the pose valid even for a track with no animation, hence the separate
    // HasAnimation test.
    if (!mTrack.IsCreated() || !mPoseValid || !mTrack.HasAnimation()) return false;
    MATRIX44 world;
    MATRIX44::Multiply(mStageTransform, mTrack.GetFirstJointMatrix(), world);
    view->SetPosition(world.GetTranslation());
    // The view's two direction vectors are the third and the second column of the stage times the
    // joint, in that order.
    view->SetOrientation(COORD3(world.At(0, 2), world.At(1, 2), world.At(2, 2)),
                         COORD3(world.At(0, 1), world.At(1, 1), world.At(2, 1)));
    view->SetFieldOfView(mTrack.GetExtraValue() * FIELD_OF_VIEW_SCALE);
    mApplied = true;
    return true;
}

void cCinematicCamera::Reset() {
    mTrack.Release();
    mStageTransform = MATRIX44{};
    mPaused = false;
    mPoseValid = false;
    mRelativeCamera = false;
    mApplied = false;
}
