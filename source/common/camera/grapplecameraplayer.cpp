// The grapple camera player.
#include "source/common/camera/grapplecameraplayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/model.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/camerabehaviorlogic.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/cameramanager.h"
#include "source/common/core/scene.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"

namespace {

constexpr float DEGREES = 0.017453292f;
// The camera mode the grapple camera is set in.
constexpr int32_t GRAPPLE_CAMERA_MODE = 2;
// How many grapple cameras the choice looks through at most.
constexpr int32_t MAX_COLLECTED = 64;
// The camera animation's name is formatted into this many characters at most.
constexpr int32_t MAX_ANIMATION_NAME = 63;
// The asset manager's skeleton row of the camera.
constexpr int32_t CAMERA_SKELETON_ROW = 4;

// Does nothing for a null zombie or one without update info, so callers can pass a handle's Get()
// straight in even when the zombie is gone.
void SetZombieOpacity(cZombieInfo* zombie, float opacity) {
    if (zombie == nullptr) return;
    if (tZombieUpdateInfo* info = zombie->GetUpdateInfo()) info->mAlpha = opacity;
}

}  // namespace

void cGrappleCameraPlayer::Reset() {
    // Must come before the assignment, which empties the faded list; otherwise the zombies in it
    // would keep their lowered opacity.
    RestoreFaded();
    *this = cGrappleCameraPlayer();
}

void cGrappleCameraPlayer::Start(cScene* scene, cCameraManager* manager, const cCameraView* gameplay,
                                 cGameActor* actor, intptr_t value) {
    mActive = true;
    mJustEnded = false;
    mScene = scene;
    mManager = manager;
    mActor = tActorHandle::Of(actor);
    mZombie = tZombieHandle::Of(actor != nullptr ? actor->GetStatusInfo().mGrapple.GetGrapplingZombie() : nullptr);
    mValue = value;
    // Without a gameplay view the start view keeps its previous value. The view is copied, so the
    // blend starts from a fixed pose while the gameplay camera moves on.
    if (gameplay != nullptr) mStartView = *gameplay;
    // A null camera makes the next Update run SetUpCamera, even if that call does not report the
    // mode as just entered.
    mCamera = nullptr;
    mElapsed = 0.0f;
    mTargetPoint = COORD3(0.0f, 0.0f, 0.0f);
    mTargetVelocity = COORD3(0.0f, 0.0f, 0.0f);
    mRotation = QUAT();
    mTranslation = COORD3(0.0f, 0.0f, 0.0f);
}

void cGrappleCameraPlayer::End() {
    // The grabber is never in the faded list, so its opacity is put back on its own, before its
    // handle is cleared below.
    SetZombieOpacity(mZombie.Get(), 1.0f);
    RestoreFaded();
    // Ending a player that was not active leaves the flag as it was, so a repeated End does not
    // announce a second ending.
    if (mActive) mJustEnded = true;
    mActive = false;
    mActor.Clear();
    mZombie.Clear();
    mValue = 0;
    // Needs mCamera still set: a chosen camera means SetUpCamera has filled mOutputView. If no
    // camera was found, the manager's angles stay untouched.
    if (mManager != nullptr && mCamera != nullptr) mManager->SetHeadingPitch(mOutputView.GetHeading(), END_PITCH);
    mCamera = nullptr;
}

// ---- The steps ----

int32_t cGrappleCameraPlayer::GrappleKindOf(int32_t state) {
    // The ranges interleave, so they can't be merged: 12 belongs with 14 to 17, while 13 belongs
    // with 18 to 20. States below 4, 21 and above 38 give 0, and ChooseCamera then looks for a
    // camera of type 0 before taking the first.
    if ((state >= 4 && state <= 7) || state == 22) return 1;
    if (state >= 8 && state <= 11) return 2;
    if (state == 13 || (state >= 18 && state <= 20)) return 3;
    if (state == 12 || (state >= 14 && state <= 17)) return 4;
    if (state >= 23 && state <= 26) return 5;
    if (state >= 27 && state <= 30) return 6;
    if (state == 31 || (state >= 36 && state <= 38)) return 7;
    if (state >= 32 && state <= 35) return 8;
    return 0;
}

cGrappleCam* cGrappleCameraPlayer::ChooseCamera(cGrappleCam* const* cameras, int32_t count, int32_t kind) {
    if (cameras == nullptr || count <= 0) return nullptr;
    // The kind's cameras carry one sort key, so the first of them serves.
    for (int32_t i = 0; i < count; ++i)
        if (cameras[i] != nullptr && cameras[i]->mGrappleType == kind) return cameras[i];
    return cameras[0];
}

float cGrappleCameraPlayer::BlendWeight(float elapsed, float transitionTime) {
    // Clamping holds the weight at 1 once the time has run out. With 0.5 s elapsed of 2 s, s is
    // 0.25 and the weight 0.1875 - 0.03125 = 0.15625, so the blend eases in and out.
    const float s = transitionTime > 0.0f ? std::clamp(elapsed / transitionTime, 0.0f, 1.0f) : 1.0f;
    return 3.0f * s * s - 2.0f * s * s * s;
}

void cGrappleCameraPlayer::SpringStep(COORD3& point, COORD3& velocity, const COORD3& target, float k, float c,
                                      float seconds) {
    if (seconds <= 0.0f) return;
    // k is the share of the gap closed per call, not per second; c carries over part of the last
    // move. From 0 at rest towards 10, with k 0.1, c 0.5 and 0.1 s steps, the first step reaches 1
    // with velocity 10, the second 1 + 0.9 + 0.5 = 2.4.
    const COORD3 next = point + (target - point) * k + velocity * (c * seconds);
    // Velocity is taken from the distance really moved, so it already holds the pull of k. The
    // division relies on the early return for a zero frame time.
    velocity = (next - point) * (1.0f / seconds);
    point = next;
}

bool cGrappleCameraPlayer::FadeOpacity(const COORD3& eye, const COORD3& look, const COORD3& spring,
                                       const COORD3& zombie, float& opacity) {
    const float span = (eye - spring).Length();
    if (span <= 0.0f) return false;
    COORD3 h(look.x, 0.0f, look.z);
    // A look straight up or down has no horizontal part, so +z stands in for it.
    if (h.Normalize() <= 0.0f) h = COORD3(0.0f, 0.0f, 1.0f);
    const float along = Dot(zombie - eye, h);
    const float far = Dot(spring - eye, h);
    // A spring point behind the eye makes far negative, and then no zombie passes. Sideways
    // distance is not tested: a zombie well off to the side still counts if it lies between the
    // two planes.
    if (along < 0.0f || along > far) return false;
    const float f = 1.0f - std::fabs(along) / span;
    // Opacity drops with the cube of the distance along the look. With the spring point 4 units
    // away, a zombie 1 unit along gets 0.75 cubed, about 0.42, and one 3 units along about 0.016.
    opacity = f * f * f;
    return true;
}

COORD3 cGrappleCameraPlayer::CombineTarget(const COORD3& player, const COORD3& zombie, float a, float b,
                                           const COORD3& offset) {
    const float weight = a + b;
    if (weight == 0.0f) return player;
    // The influences need not add up to 1, since the sum divides them: 1 and 3 put the weighted
    // point three quarters of the way from player to zombie.
    return (offset + player * a + zombie * b) * (1.0f / weight) + offset;
}

COORD3 cGrappleCameraPlayer::PlaceEye(const COORD3& target, const COORD3& look, float distance, float pole,
                                      const COORD3& playerBone, const tClearLine& clear) {
    // look must have unit length for pole and distance to be true lengths. This first try is
    // checked against the player's bone, the later ones against the target point.
    const COORD3 e0 = target - look * pole;
    if (clear(e0, playerBone)) return e0;
    const COORD3 e1 = target - look * distance;
    if (distance >= MIN_KEPT_DISTANCE && clear(e1, target)) return e1;
    COORD3 u = e1 - target;
    // An eye on the target point gives no direction for the circle: the fixed offset is used.
    if (u.Normalize() > 0.0f) {
        // Keeps the height of e1 but pulls it in sideways. With the target at the origin, look (0,
        // -0.6, 0.8), distance 5 and pole 3, e1 is (0, 3, -4) and e2 is (0, 3, -2.4).
        const COORD3 e2(target.x - u.x * pole, e1.y, target.z - u.z * pole);
        if (clear(e2, target)) return e2;
    }
    // The last resort is returned without a clear-line test.
    return target + COORD3(1.0f, 1.5f, 0.0f);
}

// ---- The scene side ----

COORD3 cGrappleCameraPlayer::PlayerBone(int32_t bone) const {
    const cGameActor* actor = mActor.Get();
    if (actor == nullptr) return COORD3(0.0f, 0.0f, 0.0f);
    // A bone the skeleton lacks stands at the actor's position.
    const MATRIX44* matrix = bone != cGrappleCam::NO_BONE ? actor->FindBoneMatrix(actor->FindBoneIndex(bone)) : nullptr;
    return matrix != nullptr ? matrix->GetTranslation() : actor->GetPosition();
}

COORD3 cGrappleCameraPlayer::TargetPoint() const {
    const cGameActor* actor = mActor.Get();
    if (actor == nullptr || mCamera == nullptr || actor->GetPoseBuildCount() == 0) return COORD3(0.0f, 0.0f, 0.0f);
    const COORD3 p = PlayerBone(mCamera->mVardoTargetBoneId);
    // With no zombie left, both influences act on the player's bone, so the point stays with the
    // player instead of being drawn to the origin.
    COORD3 z = p;
    if (const cZombieInfo* zombie = mZombie.Get()) {
        MATRIX44 matrix;
        const int32_t bone = mCamera->mZombieTargetBoneId;
        z = bone != cGrappleCam::NO_BONE && zombie->GetPoseBoneMatrix(bone, &matrix) ? matrix.GetTranslation()
                                                                                      : zombie->GetPosition();
    }
    return CombineTarget(p, z, mCamera->mVardoBoneInfluence, mCamera->mZombieBoneInfluence, mCamera->mTargetPointOffset);
}

bool cGrappleCameraPlayer::LoadCameraAnimation(const char* name, const cAnimBankManager* banks,
                                               const cModel* skeleton) {
    mAnimation = tAnimation{};
    mFirstRotation = QUAT();
    // The sampler is given the address of mAnimation, so it is detached here before a new
    // animation is read into that member.
    if (mSampler != nullptr) mSampler->SetAnimation(nullptr);
    if (name == nullptr || name[0] == '\0' || banks == nullptr) return false;
    char file[MAX_ANIMATION_NAME + 1];
    // snprintf returns the length the whole text needs, so this catches a cut-off name before it
    // is hashed. The suffix takes 12 characters, which leaves 51 for the name.
    if (std::snprintf(file, sizeof(file), "%s~cameras.anm", name) >= static_cast<int>(sizeof(file))) return false;
    const uint32_t hash = HashName(file);
    bool found = false;
    // The channels in the order every lookup of any bank takes.
    for (int32_t channel : {0, 1, 4, 3, 2}) {
        const tAnimBankEntry* entry = banks->FindAnimationEntryInBank(channel, hash);
        // An entry that cannot be read does not end the search; the next channel is tried.
        if (entry != nullptr && tAnimation::Read(entry->mData, entry->mSize, &mAnimation)) {
            found = true;
            break;
        }
    }
    if (!found) return false;
    if (mSampler == nullptr) {
        // Made at the first grapple, while the level plays: top-end blocks.
        mSampler.reset(new (MAP_ANIMATION_CORE, 0, MEM_TEMP) cCameraAnimationPoser(skeleton));
        // At least one joint is allocated, even without a skeleton, because the camera's motion is
        // read from joint 0.
        const int32_t joints = skeleton != nullptr && skeleton->GetNumNodes() > 0 ? skeleton->GetNumNodes() : 1;
        mSampler->AllocateJoints(joints, MEM_TEMP);
    } else {
        mSampler->Rebind(skeleton);
    }
    if (!mSampler->SetAnimation(&mAnimation)) {
        mAnimation = tAnimation{};
        return false;
    }
    // Rewound: played from its first frame, looping.
    mSampler->mTime = mSampler->mPreviousTime = 0.0f;
    mSampler->mLooping = 1;
    mSampler->SampleAtStart();
    // Kept as the reference for SampleCameraAnimation, so the rotation offset starts as identity
    // whatever way the animation's first frame faces.
    if (mSampler->GetJointCount() > 0) mFirstRotation = mSampler->GetJoints()[0].mRotation;
    return true;
}

void cGrappleCameraPlayer::SampleCameraAnimation(float seconds) {
    mRotation = QUAT();
    mTranslation = COORD3(0.0f, 0.0f, 0.0f);
    if (!HasCameraAnimation() || mSampler->GetJointCount() == 0) return;
    mSampler->AdvanceTime(seconds);
    mSampler->Update();
    const tPoseJoint& joint = mSampler->GetJoints()[0];
    // Only the rotation is relative to the first frame; the translation is passed on as sampled.
    mRotation = QUAT::ConjugateMultiply(mFirstRotation, joint.mRotation);
    mTranslation = joint.mTranslation;
}

void cGrappleCameraPlayer::SetUpCamera() {
    cCameraFactory* factory = cCameraFactory::Instance();
    const cGameActor* actor = mActor.Get();
    if (factory == nullptr || actor == nullptr) return;
    // Walked at each choice, so a reloaded camera file never leaves a stale camera behind.
    cGrappleCam* cameras[MAX_COLLECTED];
    int32_t count = 0;
    for (cAssetFactoryObject* object = factory->GetRoot(); object != nullptr && count < MAX_COLLECTED;
         object = factory->NextInWalk(object, nullptr)) {
        auto* camera = static_cast<cBaseCam*>(object);
        if (camera->GetCameraTypeId() == cBaseCam::TYPE_ID_GRAPPLE && camera->AsGrappleCam() != nullptr)
            cameras[count++] = static_cast<cGrappleCam*>(camera);
    }
    const int32_t kind = GrappleKindOf(actor->GetStatusInfo().mGrapple.GetState());
    mCamera = ChooseCamera(cameras, count, kind);
    // Null here means no grapple camera was collected. mCamera stays null, so Update tries again
    // next frame, with the blend time not yet advanced.
    if (mCamera == nullptr) return;
    cAssetManager* assets = cAssetManager::Instance();
    const bool animated =
        LoadCameraAnimation(mCamera->mCinematicCameraOverride.GetText(), assets,
                            assets != nullptr ? assets->GetSharedModelVariant(CAMERA_SKELETON_ROW,
                                                                               cAssetManager::PART_FULL_BODY)
                                              : nullptr);
    dbLog("[CAMERA] Grapple camera %s for grapple kind %d, %s\n", mCamera->GetName() ? mCamera->GetName() : "", kind,
          animated ? "animated" : "not animated");
    if (mManager != nullptr) mManager->SetCamera(mCamera->GetName(), true, GRAPPLE_CAMERA_MODE, 0, tCameraBlend{});
    // The first frame therefore shows the gameplay view unchanged; blending begins with the next
    // Update.
    mOutputView = mStartView;
    mTargetView = mStartView;
    mTargetView.mFieldOfView = mCamera->mFOV;
    mTargetVelocity = COORD3(0.0f, 0.0f, 0.0f);
    // TargetPoint reads mCamera, so the camera must be chosen first. Starting the tracked point on
    // the target with no velocity keeps the spring from swinging in from elsewhere.
    mTargetPoint = TargetPoint();
    const float distance = (mTargetView.mPosition - mTargetPoint).Length();
    COORD3 angles;
    mTargetView.GetAngles(angles);
    // The camera's limits are in degrees, the view's angles in radians: a maximum pitch of 30
    // becomes about 0.524. std::clamp requires each minimum to be no greater than its maximum.
    const float pitch = std::clamp(angles.x, mCamera->mMinPitch * DEGREES, mCamera->mMaxPitch * DEGREES);
    const float heading = std::clamp(angles.y, mCamera->mMinYaw * DEGREES, mCamera->mMaxYaw * DEGREES);
    LookAndUpFromAngles(pitch, heading, mTargetView.mLook, mTargetView.mUp);
    cSceneBase* context = mScene;
    const tClearLine clear = [context](const COORD3& from, const COORD3& to) {
        cRayCastHit hit;
        return !gCameraWorldCast(context, from, to, &hit);
    };
    mTargetView.mPosition = PlaceEye(mTargetPoint, mTargetView.mLook, distance, mCamera->mPoleLength,
                                     PlayerBone(mCamera->mVardoTargetBoneId), clear);
    // Position, look and up were written directly, so any matrix built from the start view no
    // longer matches and is marked stale.
    mTargetView.mMatrixValid = 0;
}

void cGrappleCameraPlayer::Update(bool entered, float seconds) {
    if (!mActive) return;
    if (entered || mCamera == nullptr) {
        SetUpCamera();
        return;
    }
    SampleCameraAnimation(seconds);
    mTargetView.mFieldOfView = mCamera->mFOV;
    // The spring moves only the tracked point; the target view keeps the position and orientation
    // given at setup.
    SpringStep(mTargetPoint, mTargetVelocity, TargetPoint(), mCamera->mSpringConstants[0],
               mCamera->mSpringConstants[1], seconds);
    mElapsed += seconds;
    // Blends from the fixed start view each time, not from the last output, so the result depends
    // on the elapsed time and does not build up errors.
    mOutputView.Interpolate(mStartView, mTargetView, BlendWeight(mElapsed, mCamera->mTransitionTime));
    FadeZombies();
}

void cGrappleCameraPlayer::RestoreFaded() {
    for (int32_t i = 0; i < mFadedCount; ++i) SetZombieOpacity(mFaded[i].Get(), 1.0f);
    for (tZombieHandle& faded : mFaded) faded.Clear();
    mFadedCount = 0;
}

void cGrappleCameraPlayer::FadeZombies() {
    // Starting from full opacity each frame brings back zombies that have since left the space
    // between the camera and the target point.
    RestoreFaded();
    const cZombieManager* zombies = mScene != nullptr ? mScene->GetZombieManager() : nullptr;
    if (zombies == nullptr) return;
    const cZombieInfo* grabbing = mZombie.Get();
    for (int32_t n = 0; n < zombies->GetUpdatingCount() && mFadedCount < MAX_FADED_ZOMBIES; ++n) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(n);
        // The zombie holding the player is left out, so it stays visible however close it stands
        // to the target point.
        if (zombie == nullptr || zombie == grabbing) continue;
        float opacity = 1.0f;
        if (!FadeOpacity(mOutputView.mPosition, mOutputView.mLook, mTargetPoint, zombie->GetPosition(), opacity))
            continue;
        SetZombieOpacity(zombie, opacity);
        mFaded[mFadedCount++] = tZombieHandle::Of(zombie);
    }
}
