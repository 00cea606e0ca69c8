// The cinematic tracks: animations named after the cinematic and a role ("name~role") that move the
// player, NPCs, zombies, the camera, the stage and the prop rig, each played by a poser of the landed
// animation code over its bank's skeleton row and kept on the cinematic clock.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/zombiehandle.h"

class cBoneRemap;
class cCameraRecord;
class cModel;

// What a track drives, from the role's text.
enum eCineTrackKind : int32_t {
    CINE_TRACK_NONE = -1,
    CINE_TRACK_PLAYER = 0,
    CINE_TRACK_NPC = 1,
    CINE_TRACK_ZOMBIE = 2,
    CINE_TRACK_CAMERA = 3,
    CINE_TRACK_PROP = 4,
    CINE_TRACK_SOLDIER = 5,
    CINE_TRACK_STAGE = 6,
};

// The skeleton rows of the asset manager that the tracks' banks play on.
enum : int32_t {
    CINE_BANK_PROP = 3,
    CINE_BANK_CAMERA = 4,
    CINE_BANK_STAGE = 5,
    CINE_BANK_CHILD = 10,
    CINE_BANK_PLAYER = 11,
    CINE_BANK_FEMALE = 12,
    CINE_BANK_LARGE = 13,
    CINE_BANK_ZOMBIE = 14,
    CINE_BANK_LONG_CLOAK = 15,
    CINE_BANK_TIGER = 16,
};

// The role of a track name: the text after its first "~", "" without one.
const char* GetTrackRole(const char* trackName);
// The kind by the first of "vardo", "camera", "zombie", "prop", "soldier", "stage" the role holds; else
// an NPC when the role is a character name, else none.
int32_t ClassifyTrackName(const char* role);
// The prop rig row a prop track drives: 0, 1 or 2 for "~prop01" .. "~prop03" (the first found), else 0.
int32_t GetPropTrackRow(const char* trackName);
// The bank row of an actor of that type: 0 player, 2 female, 6 large, 7 child, 8 long cloak, 9 tiger;
// -1 for the others.
int32_t GetActorTrackBankRow(int32_t actorType);

// One track's player: a poser over the bank row's skeleton with the animation it plays, the active and
// loop flags. The animation is a view of the bank's bytes, valid while the bank is resident.
class cCineTrack {
public:
    cCineTrack() = default;
    ~cCineTrack() { Release(); }
    cCineTrack(const cCineTrack&) = delete;
    cCineTrack& operator=(const cCineTrack&) = delete;

    // A poser over the skeleton with one joint per node (the camera poser for the camera bank), the
    // animation (none is allowed: the track then poses nothing), its time set to start and loop.
    bool Create(const cModel* skeleton, bool cameraPoser, const tAnimation* animation, float start, bool loop);
    void Release();
    // The track's time on the cinematic clock: wrapped when looping, else held at the duration.
    void SetTime(float seconds);
    // The joints at the track's time.
    void Pose();

    bool IsCreated() const { return mPoser != nullptr; }
    bool HasAnimation() const { return mAnimation.IsValid(); }
    cAnimationPoser* GetPoser() const { return mPoser; }
    const tAnimation& GetAnimation() const { return mAnimation; }
    float GetFrameRate() const { return mAnimation.IsValid() ? mAnimation.mFrameRate : 0.0f; }
    // The first joint as a matrix (the identity without joints).
    MATRIX44 GetFirstJointMatrix() const;
    float GetExtraValue() const;

    bool mActive = false;
    bool mLoop = false;
    bool mPaused = false;

private:
    cAnimationPoser* mPoser = nullptr;
    tAnimation mAnimation;
};

// One bound track and the target it drives; held across frames by handles, so a target gone since is
// left alone.
struct tCineTrackBinding {
    cCineTrack mTrack;
    tZombieHandle mZombie;
    tActorHandle mActor;
    uint8_t mRemoveActorAtEnd = 0;
    // The remap from the bank's skeleton to the actor's model, owned by the binding.
    cBoneRemap* mRemap = nullptr;
    bool mUsed = false;
};

// The camera track: its player, the stage transform it is placed by and the applied flag (set the first
// time the camera was written into a view, never cleared).
class cCinematicCamera {
public:
    // Camera fields of view are stored wider than the view's: the channel's value is scaled down.
    static constexpr float FIELD_OF_VIEW_SCALE = 0.65f;

    cCineTrack mTrack;
    MATRIX44 mStageTransform;
    bool mPaused = false;
    bool mPoseValid = false;
    bool mRelativeCamera = false;
    bool mApplied = false;

    void ComputePose();
    // Writes the pose into the view: the world is the stage times the first bone; the view's position is
    // its translation, its up and look its second and third columns, its field of view the track's
    // field-of-view channel scaled. Nothing without a view or with the manual camera on; true when the
    // view was written.
    bool ApplyToCamera(cCameraRecord* view, bool update, bool manualCameraOn);
    void Reset();
};

// The stage track: it keeps the cinematic time; the stage transform does not come from it.
class cCinematicStage {
public:
    MATRIX44 mStageTransform;
    cCineTrack mTrack;
    bool mPaused = false;

    void Reset() {
        mTrack.Release();
        mPaused = false;
    }
};
