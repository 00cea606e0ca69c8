// The human actor's update order, proxy and phantom, layer poses, fading and replay identity.
#include "source/common/assets/gameactors/humanactor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/fade.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/animation/animstates.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/replay.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/renderview.h"

namespace {

// Runs a human actor's frame and the parts hung on it: physics proxy, eject body, overlap phantom,
// face and hand layers, fading and replay records. Update first settles the layer states that
// OnStateEntered asked for, then measures velocity, runs the goals and the base update, and ends
// with head look and opacity. The player and NPC classes build on this with their own components,
// and the NPC puts its own status info behind mStatus. Construction and Reset leave the actor
// inactive, and SetInactive is where that state reaches the proxy. Replay writing and reading must
// keep the same order: base record, anim word, tail.
const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

// Main states the attack kind and the face layer read.
constexpr int32_t STATE_ATTACK_SEQUENCE = 27;
constexpr int32_t STATE_LIGHT_WEAPON_ATTACK = 388;
constexpr int32_t STATE_HEAVY_WEAPON_ATTACK = 251;
constexpr int32_t STATE_SDEAD = 663;
constexpr int32_t STATE_DEAD = 78;
// Face states.
constexpr int32_t F_AMBIENT = 139;
constexpr int32_t F_CHILD_AMBIENT = 140;
constexpr int32_t F_DEAD = 141;
constexpr int32_t F_FIGHT_FACE = 143;
constexpr int32_t F_LARGE_SKELETON = 144;
constexpr int32_t F_LONG_CLOAK = 145;
constexpr int32_t F_TIGER = 148;
constexpr int32_t FF_AMBIENT = 151;
// Hand states.
constexpr int32_t H_CHILD_IDLE = 205;
constexpr int32_t H_DEVIANT = 206;
constexpr int32_t H_FIST_POSE = 207;
constexpr int32_t H_FRONT_STRUGGLE = 209;
constexpr int32_t H_HOLD_PROP = 215;
constexpr int32_t H_IDLE = 216;
constexpr int32_t HF_IDLE = 253;
constexpr int32_t HKC_IDLE = 288;
// Marks a skeleton kind that has no pose for a layer; the methods that pick one then leave the
// controller as it is.
constexpr int32_t NO_STATE = -1;

constexpr float PI_F = 3.14159265f;

// The shortest rotation step from a towards b of at most maxAngle radians.
QUAT StepTowards(const QUAT& a, const QUAT& b, float maxAngle) {
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped to get the shorter way round. The clamp keeps rounding, such as 1.0000001, out of
    // acos, which would give no number.
    const float dot = std::clamp(std::fabs(a.Dot(b)), 0.0f, 1.0f);
    const float angle = 2.0f * std::acos(dot);
    // Written as a negated test so that an angle that is not a number also ends at b. The second
    // test keeps the division below away from an angle of almost zero.
    if (!(angle > maxAngle) || angle < 1e-6f) return b;
    // The fraction is the allowed part of the whole turn: with 1.0 radian to go and a maxAngle of
    // 0.25, the result lies a quarter of the way from a to b.
    return QUAT::Slerp(a, b, maxAngle / angle).GetNormalized();
}

// Squeezes a control id into the six bits the anim word has for it. Negative ids become 63 and
// larger ones are capped there, so -1 and 70 both give 63.
int32_t ControlIdBits(int32_t controlId) { return controlId < 0 ? 63 : std::min(controlId, 63); }

}  // namespace

cHumanActor::cHumanActor(cScene* scene, int32_t kind, int32_t modelIndex, bool hasUpperBodyLayer)
    : cGameActor(scene, kind, modelIndex, hasUpperBodyLayer) {
    // Both constructors end in the same set-up, so a new member that needs a starting value
    // belongs in HumanConstruct and not in one of them.
    HumanConstruct();
}

cHumanActor::cHumanActor(cScene* scene, int32_t kind, int32_t nSkel, int32_t nUpper, int32_t nMain, int32_t nL2,
                         int32_t nL1, bool hasUpperBodyLayer)
    : cGameActor(scene, kind, nSkel, nUpper, nMain, nL2, nL1, hasUpperBodyLayer) {
    HumanConstruct();
}

void cHumanActor::HumanConstruct() {
    mOpacity = 1.0f;
    // A value outside 0 to 1 means no override: UpdateOpacity ignores it until something puts a
    // value in range here.
    mOpacityOverride = 2.0f;
    mRequestPending = 0;
    mAnimGoalSync.mFlags = 0;
    // The controller is handed the address of a member, so the sync data lives exactly as long as
    // the actor and must not be moved.
    GetController().SetGoalSync(&mAnimGoalSync);
    cHumanActor::Reset();
    BuildEjectBody();
    // The overlap phantom of the clearance test: an empty box, in the world for the actor's life.
    if (mPhantom == nullptr && gLibPhysics != nullptr && gLibPhysics->IsSetUp()) {
        mPhantom = physics::CreateAabbPhantom(physics::tVector{}, physics::tVector{}, this, 0);
        // A phantom the world does not take is destroyed at once and the pointer cleared, so the
        // actor holds either a phantom that was added or none.
        if (mPhantom != nullptr && gLibPhysics->AddPhantom(mPhantom) == 0) {
            physics::DestroyPhantom(mPhantom);
            mPhantom = nullptr;
        }
    }
}

namespace {
// Declared ahead of its definition further down because the destructor needs it.
cClothingManager* ClothingManagerOf(const cScene* scene);
}  // namespace

cHumanActor::~cHumanActor() {
    // A player slot of the clothing that names the actor goes with it.
    if (cClothingManager* clothing = ClothingManagerOf(mGameScene)) clothing->ReleasePlayerSlot(this);
    // The proxy goes back as an object of its own and the eject body as a pooled one;
    // ReleaseToSceneFactory treats the two differently when the scene has no factory.
    if (mProxy != nullptr) {
        ReleaseToSceneFactory(mProxy, false);
        mProxy = nullptr;
    }
    ReleaseEjectBody();
    if (mPhantom != nullptr) {
        // The phantom leaves the world before it is destroyed, and only if it is in one, so the
        // world keeps no pointer to freed memory.
        if (gLibPhysics != nullptr && physics::IsInWorld(mPhantom)) gLibPhysics->RemovePhantom(mPhantom);
        physics::DestroyPhantom(mPhantom);
        mPhantom = nullptr;
    }
}

void cHumanActor::BuildEjectBody() {
    cWorldPhysics* world = mGameScene != nullptr ? mGameScene->GetWorldPhysics() : nullptr;
    // A second call is harmless: an actor that already has its eject body keeps it, and without a
    // physics world there is nothing to build in.
    if (world == nullptr || mEjectBody != nullptr) return;
    cShapeFactory* shapes = world->GetShapeFactory();
    const tRigidBodyDescription description = EjectBodyDescription();
    tCollisionShapeDesc shape;
    shape.mKind = SHAPE_DESC_TWELVE_POINT;
    shape.mUserValue = EJECT_SHAPE_VALUE;
    shape.mSize[0] = EJECT_SHAPE_SIZE;
    // One user of the cached shape per body: the body gives it back when it is released.
    if (shapes->CreateShape(description.mShapeName, shape) == nullptr) return;
    physics::cWorld* kit = physics::cWorld::Get();
    // The lock covers just the creation of the body and is skipped when there is no physics kit;
    // the failure path below runs after it is released.
    if (kit != nullptr) kit->Lock();
    mEjectBody = world->GetObjectFactory()->CreateRigidObject(description);
    if (kit != nullptr) kit->Unlock();
    if (mEjectBody == nullptr) {
        // With no body to give the shape back later, the use taken by CreateShape above is
        // returned here.
        shapes->ReleaseShape(description.mShapeName);
        return;
    }
    mEjectBody->SetOwner(this);
    // The eject body also becomes the actor's current body object. The two pointers may part
    // later, which is why ReleaseEjectBody compares them before it clears this one.
    mBodyObject = mEjectBody;
}

void cHumanActor::ReleaseEjectBody() {
    if (mEjectBody == nullptr) return;
    if (mBodyObject == mEjectBody) mBodyObject = nullptr;
    physics::cWorld* kit = physics::cWorld::Get();
    if (kit != nullptr) kit->Lock();
    ReleaseToSceneFactory(mEjectBody, true);
    if (kit != nullptr) kit->Unlock();
    mEjectBody = nullptr;
}

void cHumanActor::ReleaseToSceneFactory(cPhysicsObject* object, bool pooled) {
    // The factory that made it is the scene's (which a scene object outlives), not the one made last
    // when several scenes stand.
    cWorldPhysics* world = mGameScene != nullptr ? mGameScene->GetWorldPhysics() : nullptr;
    cPhysicsObjectFactory* factory = world != nullptr ? world->GetObjectFactory() : nullptr;
    if (factory == nullptr) {
        // Without a factory a plain object is released directly, while a pooled one is left alone,
        // as its pool is gone with the factory.
        if (!pooled) ReleasePhysicsObject(object, 1);
        return;
    }
    // A pooled object the factory no longer lists went with it already.
    if (!pooled || factory->IsLive(object)) factory->ReleaseObject(object, 1);
}

void cHumanActor::Reset() {
    // The base is reset first, so the values set below are the ones that stand.
    cGameActor::Reset();
    mControlId = mRenderControlId = -1;
    mRenderKind = 0;
    // This parks an existing proxy as well as setting the flag, so a reset actor stays inactive
    // until someone wakes it.
    SetInactive(true);
    mLastSignificantPosition = GetPosition();
    mForceLayer2State = mChooseLayer2State = mUpdateLayerStates = false;
    mAnimGoalSync.Reset();
    std::fill(std::begin(mControllerFlags), std::end(mControllerFlags), 0);
    mHeadLook = mHeadLookTarget = QUAT{};
    mVelocity = mVelocityPrevPosition = COORD3(0.0f, 0.0f, 0.0f);
    mHiddenInPasses = mHeadingCacheValid = false;
    mHeadingCache[0] = mHeadingCache[1] = COORD3(0.0f, 0.0f, 0.0f);
    mPoseOffsetTarget = mPoseOffset = COORD3(0.0f, 0.0f, 0.0f);
    mPoseOffsetActive = false;
    // The model instance is asked for again: the skeleton may have changed.
    mModel = nullptr;
    mModelPending = true;
    mModelApplyPending = mPreparedThisFrame = mInMainView = false;
    mPassMask = 0;
    mPrevViewMatrix = MATRIX44{};
    // The valid flags, palette sizes and matrices of the previous frame are cleared together, so
    // no slot is left half filled from before the reset.
    for (int32_t k = 0; k < NUM_ATTACH_SLOTS; ++k) {
        mPrevAttachValid[k] = false;
        mPrevAttachPaletteSize[k] = 0;
        mPrevAttachRoots[k] = MATRIX44{};
        for (MATRIX44& bone : mPrevAttachBones[k]) bone = MATRIX44{};
    }
}

// ---- The update ----

void cHumanActor::Update(float dt) {
    cHumanStatusInfo& status = GetStatusInfo();
    // OnStateEntered only raises this flag, so the layers are chosen here, at the start of the
    // next update. UpdateLayerStates includes the hand choice, which is why a separate hand
    // request is looked at only in the other branch.
    if (mUpdateLayerStates) {
        UpdateLayerStates(dt);
        mUpdateLayerStates = false;
    } else if (mForceLayer2State || mChooseLayer2State) {
        ChooseLayer2State();
    }
    mHeadingCacheValid = false;
    // The face relaxes once a fight face's main animation ends, and a dead actor's face is dead.
    cAnimStateController* face = mControllers[FACIAL_ANIM_CONTROLLER];
    cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    if (face != nullptr && main != nullptr) {
        if (mSkeletonKind == 0 && status.mFacialEnabled && face->mCurrentState == F_FIGHT_FACE) {
            const float length = main->GetCurrentLength();
            // The time left is the length minus the part played: at a length of 3 and a normalized
            // time of 0.7, 0.9 is left, which is within 1.0, so the face relaxes.
            if (length - main->GetNormalizedTime() * length <= 1.0f) face->SetDesiredState(F_AMBIENT);
        }
        // Tested after the fight face so that, on a frame where both hold, the dead face is the
        // last request made.
        if (main->mCurrentState == STATE_SDEAD || main->mCurrentState == STATE_DEAD) face->SetDesiredState(F_DEAD);
    }
    // Measured before this frame's goals and base update move the actor, so the velocity describes
    // the movement since the previous measurement.
    UpdateVelocity(dt);
    status.mForcedStateSet = false;
    // An actor showing a stored pose takes no decisions of its own, so its goals and melee sweep
    // are skipped; the base update below still runs.
    if (!mUseStoredPose) {
        if (cActorComponents* components = GetComponents()) components->UpdateGoals();
        SampleMeleeSweep(dt);
    }
    cGameActor::Update(dt);
    UpdateStatusInfo(dt);
    // The light lookup joins here with the actor's rendering.
    if ((GetPosition() - mLastSignificantPosition).Length() > SIGNIFICANT_MOVE || !IsInIdleState())
        mLastSignificantPosition = GetPosition();
    UpdateHeadLook(dt);
    if (mGameScene != nullptr && status.mRiddenProp == nullptr) UpdateOpacity(dt);
    mHiddenInPasses = false;
}

void cHumanActor::StepControllers(float dt) {
    // The status info steps before the controllers, so they advance on this frame's status rather
    // than the last one's.
    GetStatusInfo().Update(dt);
    cGameActor::StepControllers(dt);
}

bool cHumanActor::CanStepOver(const cDynamicPropExtension* other, cPhysicsObject* body) {
    if (other != nullptr && other->Is(GAMEOBJECT_DOOR)) return false;
    if (body == nullptr) return false;
    float& blocked = GetStatusInfo().mBlockedTime;
    // A negative blocked time refuses each obstacle, even one low enough to be passed without a
    // wait.
    if (blocked < 0.0f) return false;
    float box[6];
    body->GetAabb(box, 0.0f);
    const float feet = GetPosition().y;
    // Elements 1 and 4 of the box are its lowest and highest y. With feet at 0 and a box from 0.3
    // to 0.5, the height is 0.2 and the gap of 0.3 is added, which gives 0.5. For a box that
    // starts below the feet, its whole height counts.
    float height = box[4] - box[1];
    // An obstacle off the ground is measured from the feet to its top.
    if (box[1] > feet) height += box[1] - feet;
    // The negated comparison also refuses a height that is not a number.
    if (!(height < STEP_OVER_MAX_HEIGHT)) return false;
    if (height < STEP_OVER_FREE_HEIGHT) return true;
    // The wait grows in a straight line with the height: STEP_OVER_MIN_WAIT at the free height,
    // STEP_OVER_MAX_WAIT at the greatest, and the mean of both for an obstacle halfway between.
    const float wait = (height - STEP_OVER_FREE_HEIGHT) / (STEP_OVER_MAX_HEIGHT - STEP_OVER_FREE_HEIGHT) *
                           (STEP_OVER_MAX_WAIT - STEP_OVER_MIN_WAIT) +
                       STEP_OVER_MIN_WAIT;
    if (!(blocked > wait)) return false;
    // blocked refers to the status info's own field, so this changes the actor. It comes before
    // both filters are refreshed, so the refresh already sees the new time.
    blocked = STEP_OVER_COOL_DOWN;
    UpdateProxyCollisionFilter();
    body->UpdateCollisionFilter(false);
    return true;
}

float GetNegHalfExtent(const cHumanActor& actor) { return -0.5f * actor.GetHeight(); }

void cHumanActor::UpdateStatusInfo(float dt) {
    // An inactive actor's controller stands still, but its position and grapple links below are
    // kept up to date all the same.
    if (!IsInactive()) mController.Update(dt);
    // The status info keeps where the actor stands: the boss logics' range, facing and sight tests
    // read it, for the boss and for his targets alike.
    GetStatusInfo().mPosition = GetPosition();
    // Stale grapple and held-zombie links are freed every frame.
    GetStatusInfo().mGrapple.Update(dt);
}

void cHumanActor::ApplyRootMotion() {
    const cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    // Without a current state node it is not known how the translation is meant, so the actor
    // stays put and no member is changed.
    if (workspace == nullptr || workspace->mStateNode == nullptr) return;
    // Kept before either branch moves the actor, so the position from before the animation can
    // still be read afterwards.
    mController.mPreAnimationPosition = GetPosition();
    const bool absolute =
        workspace->mStateNode->IsAbsoluteTranslationMode(this) || HasActiveAnimEvent(EVENT_ABSOLUTE_ROOT_MOTION);
    const COORD3& scale = GetScale();
    COORD3 d(mRootMotion.mTranslation.x * scale.x, mRootMotion.mTranslation.y * scale.y,
             mRootMotion.mTranslation.z * scale.z);
    // A translation that is not valid is dropped before the stored deltas are shifted, so one bad
    // frame does not spoil them or the position.
    if (!d.IsValid()) return;
    mPrevRootMotionDelta = mRootMotionDelta;
    mRootMotionDelta = d;
    // Height is left to the rest of the simulation except in the two vehicle ejection states. The
    // stored delta above still has its y.
    if (main->mCurrentState != STATE_VEHICLE_EJECT && main->mCurrentState != STATE_VEHICLE_EJECT_FLY) d.y = 0.0f;
    // The translation is in the animation's own frame; turning it by the animation heading about
    // the up axis gives the step in the world.
    d = QUAT::FromAxisAngle(WORLD_UP, mAnimHeading, false).RotateVector(d);
    if (absolute) {
        // The first absolute frame keeps its offset as the carry, so the change of mode causes no
        // jump. If that offset is 2 along an axis, the actor stays at mAnimPosition; when the next
        // frame says 2.5, it stands 0.5 further on.
        if (!mRootMotionApplied) {
            mRootMotionCarry = d;
            mRootMotionApplied = true;
        }
        SetPosition(mAnimPosition + d - mRootMotionCarry);
        return;
    }
    // In relative mode the step is added to the present position, which then becomes the base for
    // a later absolute state. Clearing the flag makes that state take a fresh carry.
    SetPosition(GetPosition() + d);
    mAnimPosition = GetPosition();
    mRootMotionApplied = false;
    // The displacement is the actor's now: the pose no longer carries it.
    mRootMotion.mTranslation.x = mRootMotion.mTranslation.z = 0.0f;
}

void cHumanActor::UpdateVelocity(float dt) {
    const COORD3 position = GetPosition();
    // A frame of no time gives no velocity: the last one stands.
    if (dt > VELOCITY_MIN_ELAPSED && std::isfinite(dt)) {
        const COORD3 velocity = (position - mVelocityPrevPosition) * (1.0f / dt);
        if (velocity.IsValid()) mVelocity = velocity;
    }
    // Recorded even when no velocity was worked out, so movement during a frame of no time is not
    // charged to the next one.
    mVelocityPrevPosition = position;
}

bool cHumanActor::SampleBoneWorld(int32_t boneId, MATRIX44& out) {
    const int32_t bone = FindBoneIndex(boneId);
    // On failure out is left untouched, so callers must test the result before they use the
    // matrix.
    if (FindBoneMatrix(bone) == nullptr) return false;
    cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    SampleMainPoseAtTime(out, bone, main != nullptr ? main->GetNormalizedTime() : 0.0f, true);
    return true;
}

void cHumanActor::UpdateHeadLook(float dt) {
    // The target falls back to the default rotation each frame. If there is no look point, no head
    // bone or too wide a turn, the head eases back to the animated pose.
    mHeadLookTarget = QUAT{};
    MATRIX44 head;
    if (GetStatusInfo().mLookAtActive && SampleBoneWorld(BONE_HEAD, head)) {
        // The bone's axes are read down the columns of the matrix, one element from each row, and
        // the eye is placed along the sum of the x and y axes.
        const COORD3 axisX(head.m[0], head.m[4], head.m[8]);
        const COORD3 axisY(head.m[1], head.m[5], head.m[9]);
        const COORD3 eye = head.GetTranslation() + (axisX + axisY) * HEAD_EYE_OFFSET;
        const COORD3 direction = GetStatusInfo().mLookAtPoint - eye;
        const COORD3 side = Cross(WORLD_UP, direction);
        // A point straight above or below the eye gives no frame: the head keeps its own.
        if (direction.LengthSquared() > 1e-12f && side.LengthSquared() > 1e-12f * direction.LengthSquared()) {
            const COORD3 forward = COORD3::SafeNormalize(direction);
            const COORD3 sideAxis = COORD3::SafeNormalize(Cross(WORLD_UP, forward));
            const COORD3 upAxis = COORD3::SafeNormalize(Cross(forward, sideAxis));
            const QUAT wanted = MATRIX44::FromAxes(sideAxis, upAxis, forward, COORD3(0.0f, 0.0f, 0.0f)).ToQuat();
            const QUAT current = head.ToQuat().GetNormalized();
            // The target is the turn from the head's present rotation to the wanted one, not a
            // direction in the world, so it can be measured against the limit below.
            const QUAT relative = QUAT::ConjugateMultiply(current, wanted).GetNormalized();
            COORD3 axis;
            float angle = 0.0f;
            relative.ToAxisAngle(axis, angle);
            // The same turn can be given the long way round: 350 degrees becomes 10.
            if (angle > PI_F) angle = 2.0f * PI_F - angle;
            // A point beyond the limit is given up altogether; the head does not stop at the limit
            // but turns back towards its default.
            if (std::isfinite(angle) && angle < HEAD_LOOK_LIMIT_RADIANS) mHeadLookTarget = relative;
        }
    }
    // The step is the rate times the elapsed time, so the head turns equally fast at different
    // frame rates and cannot jump when the target changes.
    if (dt > 0.0f && std::isfinite(dt)) mHeadLook = StepTowards(mHeadLook, mHeadLookTarget, HEAD_LOOK_RATE_RADIANS * dt);
}

bool cHumanActor::GetMainCamera(COORD3& position, COORD3& forward) const {
    cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    // With no game or main view both outputs keep what the caller put in them.
    if (view == nullptr) return false;
    position = view->GetCamera().mPosition;
    forward = view->GetCamera().mLook;
    return true;
}

bool cHumanActor::IsCinematicPlaying() const {
    cCinematicManager* cinematics = mGameScene != nullptr ? mGameScene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr;
}

void cHumanActor::UpdateOpacity(float dt) {
    float opacity = 1.0f;
    COORD3 camera, forward;
    if (!IsLocalPlayer() && !IsCinematicPlaying() && GetStatusInfo().mRiddenProp == nullptr &&
        GetMainCamera(camera, forward)) {
        const float base = GetStatusInfo().mCloseFade ? OPACITY_CLOSE_FADE_BASE : OPACITY_BASE;
        // Gives how far a point lies ahead of the camera, using x and z alone, so a difference in
        // height does not count. A point behind the camera comes out negative.
        const auto along = [&](const COORD3& point) {
            return (point.x - camera.x) * forward.x + (point.z - camera.z) * forward.z;
        };
        // The nearer of the actor's position and its head decides, so an actor leaning towards the
        // camera fades by its head.
        float nearest = along(GetPosition());
        if (const MATRIX44* head = FindBoneMatrix(FindBoneIndex(BONE_HEAD)))
            nearest = std::min(nearest, along(head->GetTranslation()));
        // Opacity rises from 0 at OPACITY_NEAR to 1 at the base distance and is 0.5 midway between
        // them. Points closer than the near distance, or behind the camera, give 0.
        opacity = std::clamp((nearest - OPACITY_NEAR) / (base - OPACITY_NEAR), 0.0f, 1.0f);
        // The clamp lets a value that is not a number through, so it is caught here and the actor
        // is drawn solid.
        if (!std::isfinite(opacity)) opacity = 1.0f;
    }
    // The override replaces the distance fade, but just for a stored pose. The camera fade below
    // still applies to it.
    if (mUseStoredPose && mOpacityOverride >= 0.0f && mOpacityOverride <= 1.0f) opacity = mOpacityOverride;
    // The follow camera fades an actor in its way each frame; once it stops, the fade comes back.
    mCameraFading = FadeActorTowards(mCameraFade, mCameraFading, 1.0f, dt);
    // The stronger of the two fades wins and they are not multiplied: 0.8 and 0.3 give 0.3.
    mOpacity = std::min(opacity, mCameraFade);
}

// ---- Layer states ----

int32_t cHumanActor::ChooseFacialState() const {
    const bool fighting = GetStatusInfo().mGrappled;
    switch (mSkeletonKind) {
        case 0: return fighting ? F_FIGHT_FACE : F_AMBIENT;
        case 2: return fighting ? F_FIGHT_FACE : FF_AMBIENT;
        case 6: return F_LARGE_SKELETON;
        case 9: return F_TIGER;
        // ANIMSTATE_MAX tells UpdateLayerStates to leave the face alone. Kinds 7 and 8 end here,
        // although ResetLayer1Pose does have a pose for them.
        default: return ANIMSTATE_MAX;
    }
}

void cHumanActor::UpdateLayerStates(float) {
    if (mSkeletonKind == 0) {
        const int32_t state = GetCurrentAnimState(MAIN_ANIM_CONTROLLER);
        // Written for skeleton kind 0 alone; an actor of another kind leaves the value as it was.
        sAttackKind = state == STATE_ATTACK_SEQUENCE       ? 1
                      : state == STATE_LIGHT_WEAPON_ATTACK ? 2
                      : state == STATE_HEAVY_WEAPON_ATTACK ? 3
                                                           : 0;
    }
    ChooseLayer2State();
    const int32_t face = ChooseFacialState();
    if (face != ANIMSTATE_MAX && GetStatusInfo().mFacialEnabled && mControllers[FACIAL_ANIM_CONTROLLER] != nullptr)
        mControllers[FACIAL_ANIM_CONTROLLER]->SetDesiredState(face);
}

void cHumanActor::ChooseLayer2State() {
    // The request is cleared before the tests below, so one made while the layer is locked is
    // dropped and not kept for later.
    mChooseLayer2State = false;
    const cHumanStatusInfo& status = GetStatusInfo();
    // A pending mForceLayer2State survives this return, so Update asks again each frame and the
    // force takes effect once the layer is free.
    if (status.mLayer2Locked || status.mForcedLayer2State != -1) return;
    const int32_t k = mSkeletonKind;
    // The moose antlers are the player subsystem's worn item; no actor wears them yet.
    const bool moose = false;
    const auto idleHands = [&] {
        // An aim angle of more than 90 degrees to either side changes the idle hands to
        // H_FRONT_STRUGGLE.
        if (status.mAimObject != nullptr && std::fabs(status.mAimAngle) > PI_F * 0.5f) return H_FRONT_STRUGGLE;
        return moose ? H_HOLD_PROP : H_IDLE;
    };
    int32_t state = NO_STATE;
    if (IsRerodipathNPC()) {
        // The three tests exclude one another, so at most one sets the state. For other skeleton
        // kinds it stays NO_STATE and the hands are not touched.
        if (k == 0) state = moose ? H_HOLD_PROP : H_FIST_POSE;
        if (k == 2) state = HF_IDLE;
        if (k == 6) state = moose ? H_DEVIANT : H_FIST_POSE;
    } else if (IsSurvivorNPC() && (k == 0 || k == 2)) {
        // This branch gives kind 2 survivors the same idle hands as kind 0, aim test included,
        // where the branch below would give them HF_IDLE.
        state = idleHands();
    } else {
        if (k == 0) state = idleHands();
        if (k == 2) state = HF_IDLE;
        if (k == 6) state = H_IDLE;
        if (k == 7) state = H_CHILD_IDLE;
    }
    cAnimStateController* hands = mControllers[HAND_ANIM_CONTROLLER];
    if (state == NO_STATE || hands == nullptr) return;
    if (mForceLayer2State) {
        // The force is used up once, at the moment it reaches the controller; later choices are
        // ordinary requests again.
        mForceLayer2State = false;
        hands->ForceState(state, 0.0f);
    } else {
        hands->SetDesiredState(state);
    }
}

void cHumanActor::ResetLayer2Pose() {
    int32_t state = NO_STATE;
    switch (mSkeletonKind) {
        case 0:
            // Kind 0 alone respects the lock and an aim object here, since its hands may be in
            // use; the other kinds listed are forced back regardless.
            if (!GetStatusInfo().mLayer2Locked && GetStatusInfo().mAimObject == nullptr) state = H_IDLE;
            break;
        case 6: state = H_IDLE; break;
        case 2: state = HF_IDLE; break;
        case 7: state = H_CHILD_IDLE; break;
        case 8: state = HKC_IDLE; break;
        default: break;
    }
    if (state != NO_STATE && mControllers[HAND_ANIM_CONTROLLER] != nullptr)
        mControllers[HAND_ANIM_CONTROLLER]->ForceState(state, 0.0f);
}

void cHumanActor::ResetLayer1Pose(bool requestOnly) {
    int32_t state = NO_STATE;
    switch (mSkeletonKind) {
        case 0: state = F_AMBIENT; break;
        case 2: state = FF_AMBIENT; break;
        case 6: state = F_LARGE_SKELETON; break;
        case 7: state = F_CHILD_AMBIENT; break;
        case 8: state = F_LONG_CLOAK; break;
        default: break;
    }
    cAnimStateController* face = mControllers[FACIAL_ANIM_CONTROLLER];
    if (state == NO_STATE || face == nullptr) return;
    // A request leaves the change to the controller, while a force switches at once with 0.0 as
    // its second argument, as the hand reset does.
    if (requestOnly)
        face->SetDesiredState(state);
    else
        face->ForceState(state, 0.0f);
}

void cHumanActor::RequestAnimState(int32_t state, int32_t controller) {
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS) return;
    // The survivor's own idle is swapped in before the state is recorded, so mRequestedMainState
    // names what was really asked for and not CASUAL_IDLE.
    if (state == CASUAL_IDLE && IsSurvivorNPC()) state = SURVIVOR_CASUAL_IDLE;
    if (controller == MAIN_ANIM_CONTROLLER) GetStatusInfo().mRequestedMainState = state;
    cGameActor::RequestAnimState(state, controller);
}

void cHumanActor::ForceAnimState(int32_t state, int32_t controller) {
    // The index is checked before the status is written, so a bad controller number changes
    // nothing. The steps match RequestAnimState and the two should be changed together.
    if (controller < 0 || controller >= NUM_ANIM_CONTROLLERS) return;
    if (state == CASUAL_IDLE && IsSurvivorNPC()) state = SURVIVOR_CASUAL_IDLE;
    if (controller == MAIN_ANIM_CONTROLLER) GetStatusInfo().mRequestedMainState = state;
    cGameActor::ForceAnimState(state, controller);
}

void cHumanActor::OnStateEntered(cAnimStateController* controller, int32_t, bool changed) {
    mRequestPending = 0;
    if (changed) GetStatusInfo().mStateChangeMarker = false;
    // The markers above are handled for each controller, but what follows belongs to the main one:
    // a face or hand state must not trigger a new choice of layers.
    if (controller == nullptr || controller != mControllers[MAIN_ANIM_CONTROLLER]) return;
    mUpdateLayerStates = true;
    GetStatusInfo().mMainStateMarker = false;
    // The item action settles here once the animation-state-set queries exist.
}

void cHumanActor::LateAnimationUpdate(float dt) {
    // The status info's motion step (an NPC's) runs first once the NPC status info exists.
    cGameActor::LateAnimationUpdate(dt);
}

// ---- Physics ----

void cHumanActor::SetAnimFrame(const COORD3& position, float heading) {
    cGameActor::SetAnimFrame(position, heading);
    // An actor that is placed has not travelled. Without this, a jump of 10 units would read as a
    // velocity of 300 at the next update of a thirtieth of a second.
    mLastSignificantPosition = mVelocityPrevPosition = GetPosition();
}

void cHumanActor::ApplyProxyFilter() {
    uint32_t filter = FILTER_DEFAULT;
    // The order sets the priority: a partner outranks all else, and for a survivor being dead
    // outranks riding a pushable. The proxy must exist, as it is used below without a test;
    // SetInactive sees to that.
    if (GetStatusInfo().mPartner.Get() != nullptr) {
        filter = FILTER_CARRIED;
    } else if (IsSurvivorNPC()) {
        if (GetStatusInfo().GetHealth() <= 0.0f)
            filter = FILTER_DEAD_SURVIVOR;
        else if (GetStatusInfo().mRiddenPushable != nullptr)
            filter = FILTER_SURVIVOR_IN_PUSHABLE;
    }
    mProxy->mMask = filter;
    mProxy->UpdateCollisionFilter(false);
}

void cHumanActor::SetInactive(bool inactive) {
    // The flag is kept even when there is no proxy yet; CreateCharacterProxy applies it once it
    // has made one.
    mInactive = inactive;
    if (mProxy == nullptr) return;
    cWorldPhysics* world = mGameScene != nullptr ? mGameScene->GetWorldPhysics() : nullptr;
    if (inactive) {
        mProxy->SetMotionType(MOTION_KEYFRAMED);
        // Both velocities are zeroed so that the parked proxy does not carry on with its last
        // movement.
        mProxy->SetLinearVelocity(COORD3(0.0f, 0.0f, 0.0f));
        mProxy->SetAngularVelocity(COORD3(0.0f, 0.0f, 0.0f));
        // An empty mask takes the proxy out of collision. It must be set before
        // UpdateCollisionFilter below, which is what passes the change on.
        mProxy->mMask = 0;
        if (world != nullptr) world->SetAllObjectsActive();
        mProxy->UpdateCollisionFilter(false);
        mProxy->Activate(true);
        return;
    }
    ApplyProxyFilter();
    if (world != nullptr) world->SetAllObjectsActive();
}

void cHumanActor::SyncPhysicsProxy() {
    if (mProxy == nullptr) return;
    const QUAT heading = QUAT::FromAxisAngle(WORLD_UP, mHeading, false);
    const int32_t mode = GetStatusInfo().mEjectState;
    // During an ejection the rigid body takes part. While flying it leads and the proxy follows
    // it; once landed the actor leads, the body is put at its place and heading, and the proxy
    // goes with the body.
    if (mode == cHumanStatusInfo::EJECT_FLYING || mode == cHumanStatusInfo::EJECT_LANDED) {
        if (mBodyObject == nullptr) return;
        if (mode == cHumanStatusInfo::EJECT_FLYING) {
            mProxy->SetPosition(mBodyObject->GetPosition() - WORLD_UP * BODY_PROXY_LIFT -
                                WORLD_UP * mProxy->GetShapeOffset());
        } else {
            mBodyObject->SetPosition(GetPosition());
            mBodyObject->SetRotation(heading);
            mProxy->SetPosition(mBodyObject->GetPosition());
        }
        mProxy->SetRotation(mBodyObject->GetRotation());
        return;
    }
    const int32_t state = mProxy->GetShapeIndex();
    // A proxy in this state is left where it is, though the ejection cases above have already been
    // served.
    if (state == PROXY_STATE_UNSYNCED) return;
    COORD3 grounded;
    // The proxy is set on the projected ground position, not directly on the actor's own; both
    // cases below use that result.
    mProxy->ProjectOntoGround(grounded, GetPosition(), mHeading);
    if (state == PROXY_STATE_CRAWL) {
        // A crawling proxy takes its new place and turn in one step.
        mProxy->SetTransform(MATRIX44::FromQuatTranslation(heading, grounded));
        return;
    }
    mProxy->SetPosition(grounded);
    mProxy->SetRotation(heading);
}

void cHumanActor::CreateCharacterProxy(int32_t heap) {
    cWorldPhysics* world = mGameScene != nullptr ? mGameScene->GetWorldPhysics() : nullptr;
    if (world == nullptr) return;
    if (mProxy != nullptr) {
        // An actor keeps the proxy it has (the scene's level-change reset asks its players again): it
        // lives as long as its actor, in the memory it was made in, and only takes its collision word
        // back and its actor's place and state.
        mProxy->mMask = FILTER_DEFAULT;
        // The mask is put back first, then the place, and SetInactive comes last because it may
        // empty the mask again for an inactive actor.
        mProxy->UpdateCollisionFilter(false);
        SyncPhysicsProxy();
        SetInactive(mInactive);
        return;
    }
    tActorProxyDescription description;
    description.mActor = this;
    description.mBasePosition = GetPosition();
    description.mHeight = GetHeight();
    description.mHeap = heap;
    description.mIsNPC = IsNPC();
    mProxy = CreateActorProxy(world, description);
    if (mProxy == nullptr) return;
    // The proxy is moved to the actor's place before SetInactive settles its mask, so it does not
    // start to collide somewhere else.
    SyncPhysicsProxy();
    // The proxy starts as the actor is: parked while inactive.
    SetInactive(mInactive);
}

// ---- Render copies and replays ----

void cHumanActor::SetDormant(bool dormant) {
    cGameActor::SetDormant(dormant);
    // Dormant and inactive go together on this path: waking the actor gives the proxy its
    // collision mask back as well.
    SetInactive(dormant);
}

void cHumanActor::Render(void* renderContext) {
    cGameActor::Render(renderContext);
    // The context is taken to be a tActorView, so a caller must pass that type or null; null skips
    // the drawing into the view.
    if (renderContext != nullptr) DrawIntoView(*static_cast<const tActorView*>(renderContext));
}

void cHumanActor::CaptureRenderState() {
    cGameActor::CaptureRenderState();
    // A hidden actor keeps the role and control id captured before it was hidden.
    if (mRenderHidden) return;
    mRenderKind = mRole;
    mRenderControlId = mControlId;
}

uint32_t cHumanActor::EncodeAnimWord(uint32_t callerBits, int32_t kind, int32_t controlId) {
    // The mask clears bits 1 to 14 for the two fields. The kind takes bits 1 to 8 and the control
    // id bits 9 to 14: kind 3 and id 5 give 6 + 2560 = 2566.
    const uint32_t kept = callerBits & ~0x7FFEu;  // bit 0 and bits 15..31
    return kept | (static_cast<uint32_t>(kind & 0xFF) << 1) | (static_cast<uint32_t>(ControlIdBits(controlId)) << 9);
}

void cHumanActor::DecodeAnimWord(uint32_t word, int32_t& kind, int32_t& controlId) {
    kind = static_cast<int32_t>((word >> 1) & 0xFF);
    // Undoes EncodeAnimWord: 2566 gives back kind 3 and id 5. An id above MAX_CONTROL_ID is read
    // as no control at all, -1.
    const int32_t id = static_cast<int32_t>((word >> 9) & 0x3F);
    controlId = id > MAX_CONTROL_ID ? -1 : id;
}

// The four extra bytes are the anim word that WriteReplay puts after the base record.
uint32_t cHumanActor::GetReplayRecordBytes() const { return cGameActor::GetReplayRecordBytes() + 4; }

int32_t cHumanActor::WriteReplay(cReplayPacket& packet, int32_t reason) {
    const int32_t result = cGameActor::WriteReplay(packet, reason);
    // The word and tail follow a key record alone; for another result the packet holds just what
    // the base wrote.
    if (result == REPLAY_WROTE_KEY) {
        packet.WriteU32(EncodeAnimWord(0, mRole, mControlId));
        WriteReplayTail(packet);
    }
    return result;
}

void cHumanActor::PlayReplay(cReplayPacket& earlier, cReplayPacket& later, float fraction) {
    if (mUseStoredPose) return;
    cGameActor::PlayReplay(earlier, later, fraction);
    // The word ends the record but for a tail: a record that read back whole has exactly its 4 bytes
    // left, or at least those when a tail may follow.
    const uint32_t left = earlier.GetRecordBytesLeft();
    // The byte count was taken before the word is read, as reading lowers it. A record that fails
    // the test is still read past, but its values are not used.
    const bool whole = HasReplayTail() ? left >= 4 : left == 4;
    uint32_t earlierWord = 0, laterWord = 0;
    const bool read = earlier.ReadU32(&earlierWord);
    const bool laterRead = later.ReadU32(&laterWord);
    // Kind and control id come from the earlier record without blending, since a value between two
    // ids would mean nothing.
    if (whole && read && !mRenderHidden) DecodeAnimWord(earlierWord, mRenderKind, mRenderControlId);
    if (whole && read && laterRead) PlayReplayTail(earlier, later, fraction);
    // Both readers go on to the next object's record.
    earlier.NextBlock();
    later.NextBlock();
}

bool cHumanActor::SkipReplayRecord(float frameTime, cReplayPacket& packet) {
    // If the base cannot skip its part, the packet is not moved on to the next block and the
    // caller gets false.
    return cGameActor::SkipReplayRecord(frameTime, packet) && packet.NextBlock();
}

// ---- Player and NPC actors ----

namespace {

cClothingManager* ClothingManagerOf(const cScene* scene) {
    // Each link of the chain may be absent, and a scene without an AI manager gives null, so
    // callers must test the result.
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
}

const cWeaponManager* WeaponManagerOf(const cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
}

}  // namespace

cPlayerActor::cPlayerActor(cScene* scene, int32_t, int32_t playerIndex)
    : cHumanActor(scene, BUILD_KIND_PLAYER, 0, true) {
    // A placeholder stands in while the components and status are built and reset; the real index
    // is set at the end.
    mIndex = CONSTRUCTING_PLAYER_INDEX;
    mNotLocallyControlled = false;
    mComponents = new cPlayerComponents(this);
    // A player actor built while online takes the session's next actor number; offline it has none.
    mNetworkId = -1;
    // An actor number is taken only when there is a session client and the user is both signed in
    // and in a session; otherwise the id stays -1.
    const tOnlineUser& user = GetActiveOnlineUser();
    if (cP2PClient* client = GetActiveSessionClient(); client != nullptr && user.mSignedIn && user.mHasSession)
        mNetworkId = client->TakeNextActorNumber();
    cHumanActor::Reset();
    mComponents->ResetGoals();
    // The status is bound to its actor and player index before it is reset, so the reset already
    // works on a bound status.
    GetStatusInfo().Bind(this, playerIndex);
    GetStatusInfo().Reset();
    mIndex = playerIndex;
    mRole = ROLE_NONE;
    // A fifth player finds no slot: its costume parts are then not applied. The costume parts reach
    // the status's player data once the player character keeps it.
    if (cClothingManager* clothing = ClothingManagerOf(scene)) mClothingSlot = clothing->RegisterPlayerActor(this);
}

cPlayerActor::~cPlayerActor() {
    delete mComponents;
    mComponents = nullptr;
    // The embedded human status outlives the NPC's own.
    mStatus = &mStatusInfo;
}

bool cPlayerActor::IsLocalPlayer() const {
    // Without a scene there is no local user to compare with, so the flag alone decides.
    return !mNotLocallyControlled && (mGameScene == nullptr || mGameScene->GetLocalUserPlayer() == mIndex);
}

float cPlayerActor::AimedHeading(float heading, float aimHeading, float smoothing, float health) {
    // A dead player's target is its own heading, so the difference is zero and it does not turn.
    const float target = health > 0.0f ? aimHeading + PI : heading;
    // Smoothing is the share of the turn held back: 0 goes straight to the target and 1 does not
    // move. With a heading of 0, a target of 0.4 and a smoothing of 0.75, the result is 0.1.
    return heading + (1.0f - smoothing) * WrapAngle(target - heading);
}

void cPlayerActor::Update(float dt) {
    const cWeaponManager* weapons = WeaponManagerOf(mGameScene);
    // mGameScene needs no test of its own: weapons can be non-null only if the scene is. The index
    // test keeps the aim from turning the other players.
    if (weapons != nullptr && weapons->GetAim().IsActive() && mGameScene->GetLocalUserPlayer() == mIndex) {
        const cWeaponAim& aim = weapons->GetAim();
        SetHeading(AimedHeading(GetHeading(), aim.mHeading, aim.mSmoothing, GetStatusInfo().GetHealth()));
    }
    // The status info's own frame runs in the controllers' step: without it the count of the zombies
    // chasing this player would never clear, and after twelve reports none would chase it.
    cHumanActor::Update(dt);
}

void cPlayerActor::ResetForPlayer(int32_t playerIndex) {
    // The actor, goals, status and controllers are all reset before the idle is requested at the
    // end, so the request is not wiped by one of these steps.
    ResetActor();
    cHumanActor::Reset();
    if (mComponents != nullptr) mComponents->ResetGoals();
    GetStatusInfo().Reset();
    ResetAnimControllers();
    mIndex = playerIndex;
    // A player that stands is asked for the casual idle by its idle goal; until the goals drive the
    // players, the reset asks for it, so the main controller enters the graph once it is loaded.
    RequestAnimState(CASUAL_IDLE_STATE, MAIN_ANIM_CONTROLLER);
}

void cPlayerActor::MarkRemote() {
    mNotLocallyControlled = true;
    // A remote player is parked: its proxy, if it has one, is keyframed and collides with nothing.
    SetInactive(true);
}

void cPlayerActor::MakeLocal() {
    if (!mNotLocallyControlled) return;
    // The role is saved around the reset so that the player keeps it. The actor is still inactive
    // when this returns, because the reset parks it.
    const int32_t kind = mRole;
    cHumanActor::Reset();
    if (mComponents != nullptr) mComponents->ResetGoals();
    GetStatusInfo().Reset();
    // The status restarts its player data here once the player character keeps it.
    mRole = kind;
    mNotLocallyControlled = false;
}

cNPCActor::cNPCActor(cScene* scene, int32_t skeletonBones, int32_t upperBodyJoints, int32_t mainJoints,
                     int32_t layer2Joints, int32_t layer1Joints)
    : cHumanActor(scene, BUILD_KIND_NPC, skeletonBones, upperBodyJoints, mainJoints, layer2Joints, layer1Joints,
                  false) {
    ConstructNPC();
}

cNPCActor::cNPCActor(cScene* scene, int32_t, const void*, const void*, const void*, int32_t)
    : cHumanActor(scene, BUILD_KIND_NPC, DEFAULT_RIG_SIZES[RIG_SKELETON], DEFAULT_RIG_SIZES[RIG_UPPER_BODY],
                  DEFAULT_RIG_SIZES[RIG_MAIN], DEFAULT_RIG_SIZES[RIG_LAYER2], DEFAULT_RIG_SIZES[RIG_LAYER1], false) {
    // This form ignores its skeleton index and pointer arguments and uses the default rig sizes,
    // then shares the set-up of the other constructor.
    ConstructNPC();
}

void cNPCActor::ConstructNPC() {
    mRole = ROLE_NPC;
    mSpawnCharacter = nullptr;
    // The NPC's own status kind stands in for the human one the actor embeds.
    mNPCStatusInfo.Bind(this, cActorStatusInfo::NO_PLAYER);
    // Done before Reset below, which resets whatever status the actor then has; set later, the
    // NPC's own status would miss its first reset.
    mStatus = &mNPCStatusInfo;
    mComponents = new cNPCComponents(this);
    SetInactive(true);
    SetScale(COORD3(1.0f, 1.0f, 1.0f));
    mRenderScale = COORD3(1.0f, 1.0f, 1.0f);
    mOwnerIndex = 0;
    mLocalPlayerAtSpawn = mGameScene != nullptr ? mGameScene->GetLocalUserPlayer() : 0;
    mActorIndex = -1;
    Reset();
}

cNPCActor::~cNPCActor() {
    // A slot that still holds a character gives its character model back.
    cCharacterManager* characters = cAssetManager::GetCharacterManager();
    // The search comes first, so an actor that was not registered does not touch the character
    // manager.
    if (characters != nullptr && characters->FindRegistration(this, nullptr)) {
        characters->DeregisterActor(this, 0);
        // A deregistration deferred while a load is in flight cannot wait for an actor that goes.
        characters->ForgetActor(this);
    }
    delete mComponents;
    mComponents = nullptr;
}

void cNPCActor::Reset() {
    cHumanActor::Reset();
    // The human part is reset before the goals and the status, in the same order as for a player.
    if (mComponents != nullptr) mComponents->ResetGoals();
    GetStatusInfo().Reset();
    mOwnerIndex = 0;
    mNetworkId = 0;
    mLocalPlayerAtSpawn = mGameScene != nullptr ? mGameScene->GetLocalUserPlayer() : 0;
    mPendingSync = false;
    mReaddProxy = false;
}

void cNPCActor::Update(float dt) {
    cHumanActor::Update(dt);
    // The motion step follows the whole human update and is skipped for an inactive NPC.
    if (!IsInactive()) mNPCStatusInfo.UpdateMotion(dt);
    if (!mReaddProxy) return;
    // The request is good for one frame: it is cleared and the proxy's collision filter is then
    // refreshed once.
    mReaddProxy = false;
    UpdateProxyCollisionFilter();
}

void cNPCActor::SetOwner(const cGameActor& owner) {
    mOwnerIndex = owner.GetPlayerIndex();
    // A partner animation in play is asked for again, so that the new owner's machine plays it.
    const cAnimStateController* main = mControllers[MAIN_ANIM_CONTROLLER];
    if (main == nullptr) return;
    const int32_t state = main->mCurrentState;
    // Outside the two remote control states there is no partner animation, and the change of owner
    // is just the new index.
    if (state != STATE_REMOTE_CONTROL_PING && state != STATE_REMOTE_CONTROL_PONG) return;
    const int32_t slot =
        state == STATE_REMOTE_CONTROL_PONG ? tRemoteControlRequest::PONG : tRemoteControlRequest::PING;
    const int32_t partnerState = main->mRemoteControl.mSlots[slot].mSubState;
    // ANIMSTATE_MAX in the slot means that no partner animation was named, so there is nothing to
    // ask for again.
    if (partnerState != ANIMSTATE_MAX) RequestAnimState(partnerState, MAIN_ANIM_CONTROLLER);
}

void cNPCActor::SetCharacterDefinition(cNPCItem* definition) {
    mSpawnCharacter = definition;
    // A null definition empties the slot: the actor becomes inactive and dormant and gets the unit
    // scale. A real one wakes it with the definition's scale.
    SetInactive(definition == nullptr);
    mDormant = definition == nullptr;
    COORD3 scale(1.0f, 1.0f, 1.0f);
    if (definition != nullptr) scale = COORD3(definition->mScaleFactors[0], definition->mScaleFactors[1],
                                              definition->mScaleFactors[2]);
    SetScale(scale);
    mRenderScale = scale;
    mLocalPlayerAtSpawn = definition != nullptr && mGameScene != nullptr ? mGameScene->GetLocalUserPlayer() : 0;
}

float cNPCActor::GetHeight() const {
    const cNPCItem* definition = GetCharacterDefinition();
    // A height of nothing, below nothing or no number would give the proxy no body and put the feet
    // offset anywhere: the standard one stands in.
    if (definition == nullptr || !std::isfinite(definition->mHeight) || !(definition->mHeight > 0.0f))
        return DEFAULT_HEIGHT;
    return definition->mHeight;
}

COORD3 cNPCActor::GetScale() const {
    const cNPCItem* definition = GetCharacterDefinition();
    // There are three sources: the actor's own scale without a definition, one driven value on all
    // axes for a survivor under override, and otherwise the definition's three factors.
    if (definition == nullptr) return cHumanActor::GetScale();
    const tSurvivorScale& driven = mNPCStatusInfo.mScale;
    if (IsSurvivorNPC() && driven.mOverride) return COORD3(driven.mCurrent, driven.mCurrent, driven.mCurrent);
    return COORD3(definition->mScaleFactors[0], definition->mScaleFactors[1], definition->mScaleFactors[2]);
}

bool cNPCActor::IsScaleUnlocked() const { return !mNPCStatusInfo.mScale.mOverride; }

// ---- The boss NPC's replay tail ----

void cNPCActor::WriteReplayTail(cReplayPacket& packet) {
    const cNPCAIBossStateInfo& info = mNPCStatusInfo.mBossStateInfo;
    // An NPC with no boss kind writes no tail. PlayReplayTail makes the same test, so both sides
    // must agree on the kind.
    if (info.mKind == BOSS_KIND_NONE) return;
    cBossReplayStream stream;
    info.WriteReplay(stream);
    if (stream.Size() > 0) packet.Write(stream.Data(), static_cast<uint32_t>(stream.Size()));
}

void cNPCActor::PlayReplayTail(cReplayPacket& earlier, cReplayPacket& later, float) {
    cNPCAIBossStateInfo& info = mNPCStatusInfo.mBossStateInfo;
    if (info.mKind == BOSS_KIND_NONE) return;
    // The anim word has been read by now, so the bytes left in each record are its tail, and each
    // buffer takes the size of its own record.
    std::vector<uint8_t> earlierBytes(earlier.GetRecordBytesLeft()), laterBytes(later.GetRecordBytesLeft());
    if (!earlier.Read(earlierBytes.data(), static_cast<uint32_t>(earlierBytes.size())) ||
        !later.Read(laterBytes.data(), static_cast<uint32_t>(laterBytes.size())))
        return;
    // The later record goes into a and the earlier one into b, and Sync takes them in that order;
    // swapping them would exchange the two moments in time.
    cBossReplayStream a(laterBytes.data(), laterBytes.size()), b(earlierBytes.data(), earlierBytes.size());
    info.Sync(a, b);
}
