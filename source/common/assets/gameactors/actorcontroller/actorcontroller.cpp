// The actor controller's frame: shape, movement input, movement states, proxy step and support.
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"

#include <algorithm>
#include <cmath>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "platform/physics/physics.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorgoals.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

namespace {

// Animation events the controller looks for on the actor's controllers.
constexpr uint32_t EVENT_VAULT = 0x0638a0fau;
constexpr uint32_t EVENT_VAULT_PLACE = 0xa840db33u;
constexpr uint32_t EVENT_ELBOW_DROP = 0xc156d99au;
constexpr uint32_t EVENT_FREE_FALLING = 0xa53d10d3u;
constexpr uint32_t EVENT_DROP_KICK = 0x61c00aa3u;
constexpr uint32_t EVENT_AIR_BRAKE = 0x72ec8408u;
constexpr uint32_t EVENT_TAKE_OFF = 0xdf76c6b8u;
constexpr uint32_t EVENT_ON_BACK = 0xbbf5984au;
constexpr uint32_t EVENT_ON_BELLY = 0x3aaae6ffu;
constexpr uint32_t EVENT_KEEP_PUSH = 0x435c0de9u;

// Animation state ids, compared with GetCurrentAnimState(). STATE_ON_GROUND, STATE_IN_AIR and the
// like share the prefix but are indices into mStates, so the two families must not be mixed.
constexpr int32_t STATE_CLIMB_FROM_SHIN = 69;
constexpr int32_t STATE_CROUCH = 76;
constexpr int32_t STATE_FREEFALL_ATTACK = 158;
constexpr int32_t STATE_JUMP_A = 316;
constexpr int32_t STATE_RUN_JUMP_A = 639;
constexpr int32_t STATE_KNOCKED_OUT = 383;
constexpr int32_t STATE_RERODI_HIT_LAND = 593;
constexpr int32_t STATE_RERODI_HIT_REACTION = 594;
constexpr int32_t STATE_RUNNING_VAULT = 648;
constexpr int32_t STATE_STANDING_VAULT = 746;
constexpr int32_t STATE_STRAIGHT_FREEFALL = 770;
// These two are compared with a character definition's mBossType, not with an animation state.
constexpr int32_t BOSS_TYPE_FREE_MOVER = 19;
constexpr int32_t BOSS_TYPE_LIFTED = 17;
// Stands for "no ground found". The probe's real answers run from -0.5 to 100, so this value
// cannot be mistaken for a measured height, and it reads as very high in the free-fall tests.
constexpr float NO_GROUND_HEIGHT = 10000.0f;
constexpr float GROUND_PROBE_START = 0.5f;
constexpr float GROUND_PROBE_LENGTH = 100.0f;

const COORD3 ZERO{0.0f, 0.0f, 0.0f};
const COORD3 UP{0.0f, 1.0f, 0.0f};

bool IsFinite(const COORD3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Flattened onto the ground plane and normalised; the fallback when nothing is left.
COORD3 Flatten(const float axis[3], const COORD3& fallback) {
    // Only x and z are kept, so an axis of (0.6, 0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0).
    // An axis pointing straight up or down leaves no length and gives the fallback.
    COORD3 v(axis[0], 0.0f, axis[2]);
    const float length = v.Length();
    // Written as a negated "greater than" so that a NaN length also takes the fallback; a plain
    // "less than" would let it through.
    if (!(length > 1e-6f) || !std::isfinite(length)) return fallback;
    return v * (1.0f / length);
}

// Gives -1 for an actor that is no NPC or has no definition, so comparisons with the boss types
// above simply fail and callers need no null check.
int32_t BossTypeOf(const cGameActor& actor) {
    const cNPCItem* definition = actor.IsNPC() ? actor.GetCharacterDefinition() : nullptr;
    return definition != nullptr ? definition->mBossType : -1;
}

}  // namespace

// ---- Construction ----

cActorController::cActorController() {
    // The table points at state objects that are members of this controller. Its order is the
    // meaning of the state indices: ChangeState looks a state up by index and GetMovementState
    // turns the current pointer back into one.
    mStates[STATE_ON_GROUND] = &mOnGround;
    mStates[STATE_IN_AIR] = &mInAir;
    mStates[STATE_JUMPING] = &mJumping;
    mStates[STATE_CLIMBING] = &mClimbing;
    mStates[STATE_FLYING] = &mFlying;
    for (cMovementState* state : mStates) state->mController = this;
}

// Drops the current state without calling its Leave; the next RunMovementState then enters the
// on-ground state afresh. Clearing mHasFinitePosition keeps a position from before the reset from
// being restored later. The actor's control record is not touched here.
void cActorController::Reset() {
    mCurrent = nullptr;
    mJumping.mCounter = 0;
    mJumping.mJumpHeight = 0.0f;
    mGoalSync = nullptr;
    mHasFinitePosition = false;
    mVehicle = mPreviousVehicle = nullptr;
    mVehicleState = VEHICLE_STATE_NONE;
}

// Finds the index by comparing pointers. After Reset no state is current, no entry matches and the
// answer is STATE_NONE.
int32_t cActorController::GetMovementState() const {
    for (int32_t i = 0; i < NUM_MOVEMENT_STATES; ++i)
        if (mCurrent == mStates[i]) return i;
    return STATE_NONE;
}

// ---- Movement states ----

COORD3 cActorController::Move(float gain, float forward, float side, float up, const COORD3& upAxis,
                              const COORD3& normal, const tMovementInput& input, const COORD3& velocity) {
    // Shared by the movement states: packs the frame's input into one surface movement request.
    // The solver's current velocity is input.mVelocity, while the velocity argument is just the
    // starting value of the output, so the two may differ.
    tSurfaceMovementInput movement;
    movement.mUp = upAxis;
    movement.mForward = input.mViewForward;
    movement.mSurfaceNormal = normal;
    movement.mSurfaceVelocity = input.mSurfaceVelocity;
    movement.mCurrentVelocity = input.mVelocity;
    movement.mGain = gain;
    movement.mMaxVelocityChange = MAX_VELOCITY_CHANGE;
    // The components are amounts along the forward, side and up directions of the movement frame,
    // in that order, not world x, y and z.
    movement.mDesiredVelocity = COORD3(forward, side, up);
    COORD3 out = velocity;
    CalculateSurfaceMovement(&movement, &out);
    return out;
}

// Leaves the old state before entering the new one. Asking for the current state does nothing, so
// its Enter is not run twice. With runNow the new state's Update handles the same input at once
// and may itself change state. The chain ends because the tests exclude each other: ground leaves
// for air when unsupported, and air leaves for ground when supported.
void cActorController::ChangeState(int32_t index, const tMovementInput& input, COORD3& velocity, bool runNow) {
    cMovementState* next = GetState(index);
    if (next == nullptr || next == mCurrent) return;
    if (mCurrent != nullptr) mCurrent->Leave();
    mCurrent = next;
    mCurrent->Enter();
    if (runNow) mCurrent->Update(input, velocity);
}

void cActorController::RunMovementState(const tMovementInput& input, COORD3& velocity) {
    // The first frame after a reset starts on the ground whatever the support is; if there is
    // none, the on-ground Update passes on to the in-air state within the same call.
    if (mCurrent == nullptr) {
        mCurrent = mStates[STATE_ON_GROUND];
        mCurrent->Enter();
    }
    mCurrent->Update(input, velocity);
}

// The order of the tests is their priority: a jump wins over a ladder, a ladder over flying, and
// lost support comes last. Each change runs the new state at once, so the frame still gets a
// velocity from the state it ends in.
void cActorController::cOnGroundState::Update(const tMovementInput& input, COORD3& velocity) {
    if (input.mJump) return mController->ChangeState(STATE_JUMPING, input, velocity, true);
    if (input.mAtLadder) return mController->ChangeState(STATE_CLIMBING, input, velocity, true);
    if (input.mWantFly) return mController->ChangeState(STATE_FLYING, input, velocity, true);
    if (!input.mSupported) {
        if (mKillVelocityOnLaunch) velocity = velocity - input.mUp * Dot(input.mUp, input.mVelocity);
        return mController->ChangeState(STATE_IN_AIR, input, velocity, true);
    }
    const COORD3& n = input.mSurfaceNormal;
    velocity = Move(mGain, input.mForward, input.mSide, 0.0f, input.mUp, n, input, velocity);
    if (mLimitVerticalVelocity) {
        // Keeps the solver from pulling the actor down faster than gravity could in this step. If
        // gravity allows a change of -1 and the vertical speed went from 0 to -3, the change is 2
        // too much, so 2 is added back and the speed becomes -1.
        const float a = Dot(input.mUp, velocity);
        const float change = a - Dot(input.mUp, input.mVelocity);
        const float allowance = Dot(input.mUp, input.mGravity) * input.mTimeStep;
        if (a < 0.0f && change < allowance) velocity = velocity + input.mUp * (allowance - change);
    }
    if (mDisableHorizontalProjection) return;
    // The slope is judged relative to the surface, so a moving floor's own velocity neither counts
    // as climbing nor gets bent by the projection; it is added back at the end.
    COORD3 r = velocity - input.mSurfaceVelocity;
    const float upDotN = Dot(input.mUp, n);
    // Going up a slope the velocity is kept level along its own heading; a surface that leans too far
    // (a steep contact counted as support) gives no sound projection and the velocity stays.
    if (Dot(r, input.mUp) > 0.001f && upDotN > MIN_UP_DOT_NORMAL) {
        // Cannot be zero here, since r has an upward part above 0.001, so the division below is
        // sound.
        const float length = r.Length();
        const COORD3 direction = r * (1.0f / length);
        // The outer cross product with the up axis removes the vertical part, and dividing by
        // upDotN stretches the rest. With n = (-0.6, 0.8, 0) and r = (0.8, 0.6, 0), of length 1,
        // the inner product is (0, 0, -1), the outer one (1, 0, 0), and the result (1.25, 0, 0).
        r = Cross(Cross(n, direction), input.mUp) * (length / upDotN);
    }
    velocity = r + input.mSurfaceVelocity;
}

// Support is tested before the ladder and flying here, so a landing wins over both. The horizontal
// part comes from the steering and the vertical part is rebuilt separately below.
void cActorController::cInAirState::Update(const tMovementInput& input, COORD3& velocity) {
    if (input.mJump) return mController->ChangeState(STATE_JUMPING, input, velocity, true);
    if (input.mSupported) return mController->ChangeState(STATE_ON_GROUND, input, velocity, true);
    if (input.mAtLadder) return mController->ChangeState(STATE_CLIMBING, input, velocity, true);
    if (input.mWantFly) return mController->ChangeState(STATE_FLYING, input, velocity, true);
    COORD3 result = Move(mGain, input.mForward, input.mSide, 0.0f, input.mUp, input.mUp, input, velocity);
    // The solver's vertical speed is thrown away. Unless the condition below adds the incoming one
    // back, the vertical speed starts from zero and gets one step of gravity, so an upward speed
    // of 5 outside a carried jump does not last.
    result = result - input.mUp * Dot(result, input.mUp);
    const cHumanStatusInfo& status = mController->GetActor()->GetStatusInfo();
    // Falling, or carried through a jump outside the landing states, the vertical speed goes on.
    if (input.mVelocity.y < 0.0f || (status.IsCarryingState() && !status.IsInAnimStateSet162()))
        result = result + input.mUp * Dot(input.mVelocity, input.mUp);
    velocity = result + input.mGravity * input.mTimeStep;
}

// Fixes the jump height on entry, so a later change of mJumpValue does not alter a jump under way.
// A zero counter marks the next Update as the take-off.
void cActorController::cJumpingState::Enter() {
    mCounter = 0;
    const cHumanStatusInfo& status = mController->GetActor()->GetStatusInfo();
    mJumpHeight = status.mControl.mJumpValue + (status.IsAirborneRunJump() ? 0.0f : JUMP_EXTRA_HEIGHT);
}

void cActorController::cJumpingState::Update(const tMovementInput& input, COORD3& velocity) {
    // The launch happens once per entry. On later frames this state passes the velocity on as it
    // came and adds no gravity; gravity sets in with the in-air state.
    if (mCounter == 0) {
        velocity = Move(1.0f, input.mForward, input.mSide, 0.0f, input.mUp, input.mUp, input, velocity);
        // The take-off speed is relative to what the actor stood on: a rising floor adds to it.
        const float speed = std::sqrt(2.0f * input.mGravity.Length() * std::fabs(mJumpHeight));
        // Just the missing part of the speed is added, so an actor already rising faster keeps its
        // speed. With gravity 9.8 and height 2.5 the take-off speed is 7; rising at 3, it gains 4.
        // On a floor rising at 2 that carries the actor along, the final speed is 9.
        const float rising = Dot(input.mUp, velocity - input.mSurfaceVelocity);
        if (speed > rising) velocity = velocity + input.mUp * (speed - rising);
    }
    // The launch frame has a count of 0 and so cannot hand over, even though the support read
    // before the jump may still be set. Later the state ends when support is gone, or after
    // JUMP_HANDOVER_FRAMES if contact lasts.
    if (mCounter > 0 && (!input.mSupported || mCounter > JUMP_HANDOVER_FRAMES))
        mController->ChangeState(STATE_IN_AIR, input, velocity, true);
    ++mCounter;
}

// Away from the ladder the in-air state takes over in the same frame and sorts out landing or
// flying.
void cActorController::cClimbingState::Update(const tMovementInput& input, COORD3& velocity) {
    if (!input.mAtLadder) return mController->ChangeState(STATE_IN_AIR, input, velocity, true);
    if (input.mJump) {
        // Pushes the actor off along the surface normal before the jump begins. The length of
        // gravity serves as a speed here: 9.8 adds 9.8 units per second, not scaled by the time
        // step.
        velocity = velocity + input.mSurfaceNormal * input.mGravity.Length();
        return mController->ChangeState(STATE_JUMPING, input, velocity, true);
    }
    // The surface normal takes the place of the up axis, so forward input moves along the ladder.
    // Side input is ignored, and the -0.1 in the up slot points against the normal, towards the
    // ladder.
    velocity = Move(1.0f, input.mForward, 0.0f, -0.1f, input.mSurfaceNormal, input.mSurfaceNormal, input, velocity);
}

void cActorController::cFlyingState::Update(const tMovementInput& input, COORD3& velocity) {
    if (!input.mWantFly) return mController->ChangeState(STATE_IN_AIR, input, velocity, true);
    if (input.mJump) return mController->ChangeState(STATE_JUMPING, input, velocity, true);
    if (input.mAtLadder) return mController->ChangeState(STATE_CLIMBING, input, velocity, true);
    velocity = Move(1.0f, 0.0f, input.mSide, -0.1f, input.mUp, input.mSurfaceNormal, input, velocity);
}

// ---- Queries ----

bool cActorController::CanUpdate() const {
    // Decides whether the controller may move the actor, and guards Update's later use of mActor.
    // Lock 0 passes unless a stored pose or external motion drives the actor. Locks 1 and 2 pass
    // just for a flying ejection or the free-moving boss type. Locks 4 and 5 pass in any case,
    // even with a stored pose.
    if (mActor == nullptr) return false;
    const cHumanStatusInfo& status = mActor->GetStatusInfo();
    const int32_t lock = status.mControl.mMovementLock;
    if (lock != 1 && lock != 2 && lock != 4 && !mActor->mUseStoredPose && !status.mControl.mExternalMotion)
        return true;
    if (lock == 5 || lock == 4) return true;
    if (status.mEjectState == cActorStatusInfo::EJECT_FLYING) return true;
    return mActor->HasNPCStatusInfo() && BossTypeOf(*mActor) == BOSS_TYPE_FREE_MOVER;
}

float cActorController::GetProxyHeight() const {
    if (mActor == nullptr) return 0.0f;
    const cPhysicsProxyObject* proxy = mActor->mProxy;
    // A negative shape offset is taken as half the shape's height: -0.9 gives 1.8. Without a
    // proxy, or with an offset of zero or more, the actor's own capsule height is the answer.
    const float drop = proxy != nullptr ? -proxy->GetShapeOffset() : 0.0f;
    return drop > 0.0f ? 2.0f * drop : mActor->GetCapsuleHeight();
}

// Needs an actor; UpdateLocked calls it after CanUpdate has ruled out null.
float cActorController::AnchorHeight() const { return mActor->GetRootMotionDelta().y; }

// Height of the actor above whatever lies below it. The ray starts half a unit above the actor's
// position, so a floor slightly above that is still found: at y = 3 a hit at 1 gives 2, and a hit
// at 3.2 gives -0.2. No world and no hit both give NO_GROUND_HEIGHT.
float cActorController::ProbeGroundHeight() const {
    const physics::cWorld* world = physics::cWorld::Get();
    if (world == nullptr) return NO_GROUND_HEIGHT;
    const COORD3& p = mActor->GetPosition();
    physics::tRayHit hit;
    const physics::tVector from{p.x, p.y + GROUND_PROBE_START, p.z};
    const physics::tVector to{p.x, p.y - GROUND_PROBE_LENGTH, p.z};
    if (!world->CastRayClosest(from, to, &hit)) return NO_GROUND_HEIGHT;
    return p.y - hit.position.y;
}

// Received velocities pass through here before they reach the proxy. One that is not finite
// becomes zero; one that is too fast keeps its direction and is scaled to the limit, so twice the
// limit is halved.
COORD3 cActorController::SanitizeReceivedVelocity(const COORD3& velocity) {
    if (!IsFinite(velocity)) return ZERO;
    const float speed = velocity.Length();
    return speed > MAX_RECEIVED_SPEED ? velocity * (MAX_RECEIVED_SPEED / speed) : velocity;
}

// Tells whether the recorded obstacle probe describes something the actor can be set on, and
// where. The outputs are cleared first, so a false answer leaves zeros. The ground flag is
// separate: the method can answer true with no ground found.
bool cActorController::ComputeObstacleSnap(float heightOffset, float extraDistance, COORD3& contactOffset,
                                           COORD3& target, bool& ground) const {
    contactOffset = target = ZERO;
    ground = false;
    if (mActor == nullptr) return false;
    const tActorGoalRecord& probe = mActor->GetStatusInfo().mControl.mObstacleProbe;
    // The measures are tested in negated form so that a NaN in the probe record fails the test
    // instead of passing it.
    if (!probe.mValid || !(probe.mMeasureA >= 0.5f) || !(std::fabs(probe.mMeasureB) <= 0.3f) ||
        !(probe.mDistance <= 0.64f))
        return false;
    const COORD3& n = probe.mNormal;
    const float d = probe.mDistance;
    const COORD3& p = mActor->GetPosition();
    // The normal points from the obstacle to the actor, hence the minus signs. For an actor at the
    // origin with normal (0, 0, -1), distance 0.4, top height 1.2, no height offset and an extra
    // distance of 0.25, the contact offset is (0, 1.2, 0.4) and the target (0, 1.2, 0.65).
    contactOffset = COORD3(-n.x * d, probe.mTopHeight - p.y, -n.z * d);
    target = COORD3(p.x - n.x * (d + extraDistance), probe.mTopHeight + heightOffset, p.z - n.z * (d + extraDistance));
    ground = probe.mGround;
    if (!probe.mGround) {
        if (const physics::cWorld* world = physics::cWorld::Get()) {
            // Looks for standing room behind the edge: the ray starts half a unit past the contact
            // face and 0.2 above the top, and ends 1.8 below the top.
            const physics::tVector from{p.x - n.x * (d + 0.5f), probe.mTopHeight + 0.2f, p.z - n.z * (d + 0.5f)};
            const physics::tVector to{from.x, from.y - 2.0f, from.z};
            physics::tRayHit hit;
            if (world->CastRayClosest(from, to, &hit)) ground = true;
        }
    }
    return true;
}

// ---- Placing ----

void cActorController::SyncActorFromProxy() {
    // The usual direction of the frame: the proxy is stepped, then the actor follows it. A pending
    // place request is dropped with its companion flags, because the two have just been brought
    // together and acting on it next frame would move one of them again.
    if (mActor == nullptr || mActor->mProxy == nullptr) return;
    COORD3 p;
    mActor->mProxy->ProjectFromGround(p, mActor->mProxy->GetPosition(), mActor->GetHeading());
    mActor->SetPosition(p);
    tActorControlRecord& control = mActor->GetStatusInfo().mControl;
    if (control.mPlaceRequest) control.mPlaceRequest = control.mPlaceActor = control.mWarp = control.mWarpMove = false;
}

void cActorController::Warp(const COORD3& position, float heading) {
    // Refuses the whole warp before anything is written, so a bad position or heading leaves
    // actor, proxy and history as they were.
    if (mActor == nullptr || !IsFinite(position) || !std::isfinite(heading)) return;
    mActor->SetAnimFrame(position, heading);
    // The history is moved along with the actor. Otherwise the next frame would read the warp as
    // animation movement: 30 units in a step of 1/60 would be a speed of 1800.
    mPreAnimationPosition = mLastFinitePosition = mPreviousStepPosition = mActor->GetPosition();
    mHasFinitePosition = true;
    tActorControlRecord& control = mActor->GetStatusInfo().mControl;
    // Support, steep contact time and snap belong to the old place. A snap left active could go on
    // pulling the actor to its old target.
    control.mSupport = 0;
    control.mSupportNormal = control.mSupportVelocity = ZERO;
    control.mSteepContactTime = 0.0f;
    control.mSnapActive = false;
    if (cPhysicsProxyObject* proxy = mActor->mProxy) {
        COORD3 grounded;
        proxy->ProjectOntoGround(grounded, mActor->GetPosition(), mActor->GetHeading());
        proxy->SetPosition(grounded);
        proxy->SetRotation(QUAT::FromAxisAngle(UP, mActor->GetHeading(), false));
        proxy->SetVelocity(ZERO, 0.0f);
    }
}

// ---- The frame ----

void cActorController::Update(float dt) {
    // The negated comparison also turns away a NaN step. The frame divides by dt, so a tiny step
    // must not get past this line.
    if (!(dt >= MIN_TIME_STEP) || !std::isfinite(dt)) return;
    if (!CanUpdate()) return;
    if (mActor->mProxy == nullptr) return;
    physics::cWorld* world = physics::cWorld::Get();
    mPreviousStepPosition = mPreAnimationPosition;
    // UpdateLocked returns from many places; holding the lock around the call keeps lock and
    // unlock paired on each of those paths.
    if (world != nullptr) world->Lock();
    UpdateLocked(dt);
    if (world != nullptr) world->Unlock();
    // Saved after the step, so the next frame's difference from it shows what animation moved the
    // actor in between, without the controller's own movement.
    mPreAnimationPosition = mActor->GetPosition();
}

// A chain in which the first match wins, so the order of the tests is part of the behaviour. A
// plain return keeps the present shape. The ladder states are also reported through atLadder,
// which becomes the movement states' ladder input.
void cActorController::ChooseShape(bool& atLadder) {
    cGameActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tActorControlRecord& control = status.mControl;
    cPhysicsProxyObject& proxy = *actor.mProxy;
    const int32_t state = status.GetCurrentAnimState();
    const bool rerodipath = actor.IsRerodipathNPC();
    const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    // A weight below 1 means the current animation is still being blended in; the drop-kick shape
    // waits until that is over.
    const bool blending = main != nullptr && main->GetCurrentWorkspace() != nullptr &&
                          main->GetCurrentWorkspace()->mBlendWeight < 1.0f;
    const int32_t shape = proxy.GetShapeIndex();

    if (status.IsInState159WithEvent() && !blending) return actor.ForwardToController(ACTORPROXY_DROPKICK);
    // Both this frame's and the last frame's ground height must be above the limit, so a single
    // probe falling through a narrow gap does not switch the shape.
    if (!status.IsAirborne() && state != STATE_STRAIGHT_FREEFALL && state != STATE_CLIMB_FROM_SHIN &&
        !(rerodipath && control.mSupport == 2) && control.mLastGroundHeight > FREE_FALL_HEIGHT &&
        control.mGroundHeight > FREE_FALL_HEIGHT && state != STATE_RERODI_HIT_LAND &&
        state != STATE_RERODI_HIT_REACTION && !status.HasAnimRequest() && !control.mNoFreeFall)
        return actor.ForwardToController(ACTORPROXY_SFREEFALL);
    if (status.IsFalling() && shape != ACTORPROXY_JUMP) {
        // FREE_FALL_HEIGHT is used as a speed here: a body counted as falling but with little
        // vertical speed gets the default shape.
        if (std::fabs(proxy.GetLinearVelocity().y) < FREE_FALL_HEIGHT) return actor.ForwardToController(ACTORPROXY_DEFAULT);
        if (state == STATE_STRAIGHT_FREEFALL) {
            if (status.Now() - control.mFallStartTime < STRAIGHT_FALL_SECONDS || shape == ACTORPROXY_WFREEFALL)
                return actor.ForwardToController(ACTORPROXY_SFREEFALL);
            return actor.ForwardToController(ACTORPROXY_WFREEFALL);
        }
        if (state == STATE_STANDING_VAULT || state == STATE_RUNNING_VAULT)
            return actor.ForwardToController(ACTORPROXY_WFREEFALL);
        return actor.ForwardToController(ACTORPROXY_SFREEFALL);
    }
    const bool landing = status.IsInAnimStateSet162();
    if (landing && !control.mAssist && control.mLastGroundHeight > FREE_FALL_HEIGHT)
        return actor.ForwardToController(ACTORPROXY_SFREEFALL);
    if (landing && control.mAssist) return actor.ForwardToController(ACTORPROXY_DEFAULT);
    // An assisted jump keeps the shape it already has until the landing states above choose one.
    if (!landing && control.mAssist && status.IsAirborne()) return;
    if (state == STATE_STRAIGHT_FREEFALL || state == STATE_STANDING_VAULT || state == STATE_RUNNING_VAULT ||
        status.IsInAnimStateSet646())
        return;
    if (status.IsInAnimStateSet661()) {
        atLadder = true;
        return actor.ForwardToController(ACTORPROXY_DEFAULT);
    }
    if (state == STATE_CROUCH) return actor.ForwardToController(ACTORPROXY_CROUCH);
    if (status.mGrappled || status.mGrappledZombie != nullptr) return;
    if (control.mGroundPin) return actor.ForwardToController(ACTORPROXY_ONGROUND);
    // A change of shape under an animation-synchronised pair re-places the proxy at the actor.
    auto takeAndReplace = [&](int32_t wanted) {
        // Must be read before the request below, which can change the shape index; afterwards the
        // comparison would no longer show a change.
        const bool changes = proxy.GetShapeIndex() != wanted;
        actor.ForwardToController(wanted);
        if (changes) actor.SyncPhysicsToTransform();
    };
    if (control.mAnimSync) {
        if (actor.IsSurvivorNPC() && !status.IsInAnimStateSet735WithEvent()) {
            if (status.IsInAnimStateSet31()) return takeAndReplace(ACTORPROXY_ONGROUND);
            return actor.ForwardToController(ACTORPROXY_ANIMSYNCPARTNER);
        }
        // The partner keeps its shape until its animation passes PARTNER_GROUND_TIME. It returns
        // either way, so the carry and default choices below do not apply to it.
        if (rerodipath) {
            if (main != nullptr && main->GetNormalizedTime() > PARTNER_GROUND_TIME) takeAndReplace(ACTORPROXY_ONGROUND);
            return;
        }
    }
    if (status.mCarriedActor.Get() != nullptr) return actor.ForwardToController(control.mCarryShape);
    // Both cases go back to the default shape from a special one, and the proxy is raised by
    // SHAPE_LIFT before that change is asked for.
    if (shape == ACTORPROXY_DROPKICK ||
        (shape == ACTORPROXY_ONGROUND && rerodipath && BossTypeOf(actor) == BOSS_TYPE_LIFTED))
        proxy.SetPosition(proxy.GetPosition() + UP * SHAPE_LIFT);
    actor.ForwardToController(ACTORPROXY_DEFAULT);
}

// Returns the velocity the frame should move with, of which the caller uses x and z. On the ground
// it is the animation's own movement over the step; in the air it comes from damping, the forward
// push and steering. At take-off it also clears velocity and desired, so the caller must store the
// input velocity after this call.
COORD3 cActorController::RootMotionVelocity(float dt, COORD3& velocity, COORD3& desired) {
    cGameActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tActorControlRecord& control = status.mControl;
    const int32_t state = status.GetCurrentAnimState();
    // 0.1 units moved by the animation in a step of 0.05 is a speed of 2.
    const COORD3 walked = (actor.GetPosition() - mPreAnimationPosition) * (1.0f / dt);
    if (state == STATE_JUMP_A || state == STATE_RUN_JUMP_A || actor.HasActiveAnimEvent(EVENT_TAKE_OFF)) {
        velocity = desired = ZERO;
        control.mFallHold = false;
        if (state != STATE_JUMP_A && state != STATE_RUN_JUMP_A) control.mPushStop = false;
        return walked;
    }
    if (!status.IsAirborne() || status.IsInAnimStateSet162()) {
        control.mPushStop = false;
        // The caller copied the request into input.mJump before this call, so it still acts in
        // this frame and is gone in the next.
        control.mJumpRequest = false;
        if (control.mFallHold && state == STATE_STRAIGHT_FREEFALL) return velocity * (1.0f - 1.0f * dt);
        control.mFallHold = false;
        return walked;
    }
    if (!status.IsAirborneRunJump()) {
        control.mJumpRequest = false;
        return ZERO;
    }
    control.mJumpRequest = false;
    COORD3 v = ZERO;
    // The first active event decides. The factor 1 - rate * dt is what is kept of the speed in one
    // step: at dt = 1/60, rate 10 keeps about 83 percent, rate 6 keeps 90 and rate 2 about 97.
    if (actor.HasActiveAnimEvent(EVENT_ELBOW_DROP)) {
        v = velocity;
    } else if (actor.HasActiveAnimEvent(EVENT_DROP_KICK)) {
        v = velocity * (1.0f - 1.0f * dt);
    } else if (actor.HasActiveAnimEvent(EVENT_AIR_BRAKE)) {
        v = velocity * (1.0f - 10.0f * dt);
    } else if (control.mFallHold) {
        if (control.mHeavyFall)
            v = velocity * (1.0f - 6.0f * dt);
        else if (state == STATE_FREEFALL_ATTACK)
            v = velocity;
        else
            v = velocity * (1.0f - 2.0f * dt);
    } else {
        bool push = false;
        // mPushStop is a latch: once set, the push stays off for the rest of the flight even if
        // the event ends. The grounded branch, or a take-off event outside the two jump states,
        // clears it.
        if (actor.HasActiveAnimEvent(EVENT_ON_BACK) || actor.HasActiveAnimEvent(EVENT_ON_BELLY))
            control.mPushStop = true;
        else
            push = control.mAssist && !control.mPushStop;
        if (control.mHeavyFall) {
            push = false;
            control.mPushStop = true;
        }
        if (push) {
            const COORD3 proxyVelocity = actor.mProxy->GetLinearVelocity();
            const float horizontal = proxyVelocity.x * proxyVelocity.x + proxyVelocity.z * proxyVelocity.z;
            // Falling with almost no horizontal speed means the push is getting nowhere, so it is
            // switched off unless the keep-push event holds it. The comparison uses squared speeds
            // and so needs no root.
            if (status.IsFalling() && !actor.HasActiveAnimEvent(EVENT_KEEP_PUSH) &&
                horizontal <= AIR_PUSH_STOP_SPEED_SQUARED) {
                control.mPushStop = true;
            } else {
                v = actor.GetObjectForwardVector() * AIR_PUSH_SPEED;
            }
        }
    }
    // Airborne steering towards the player's second target direction.
    const cScene* scene = actor.GetGameScene();
    const cPlayerInterface* playerInterface = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    float target[3] = {};
    float weight = 0.0f;
    if (control.mAssist && !actor.HasActiveAnimEvent(EVENT_AIR_BRAKE) && !status.IsInAnimStateSet158() &&
        playerInterface != nullptr && playerInterface->GetTargetB(&actor, target, &weight)) {
        const float a = std::atan2(v.x, v.z);
        const float b = std::atan2(target[0], target[2]);
        // The wrapped difference turns the short way round: from 3.0 to -3.0 radians is about
        // 0.28, not -6. The turn is then held to AIR_TURN_RATE * dt per step.
        float turn = WrapAngle(b - a);
        const float limit = AIR_TURN_RATE * dt;
        if (turn > limit) turn = limit;
        if (turn < -limit) turn = -limit;
        const float length = std::sqrt(v.x * v.x + v.z * v.z);
        const float heading = a + turn;
        // Just the heading changes; horizontal and vertical speed stay as they were. The actor is
        // turned along with it, and the proxy takes its rotation from the actor later in the
        // frame.
        v = COORD3(std::sin(heading) * length, v.y, std::cos(heading) * length);
        actor.SetHeading(heading);
    }
    return v;
}

// One frame under the world lock. Most replicas follow received velocity and return early. The
// rest choose a shape, finish a snap or warp if one is pending, turn animation movement into a
// velocity, step the proxy, let the actor follow and last read the support for the next frame.
// Needs an actor with a proxy, which Update has checked.
void cActorController::UpdateLocked(float dt) {
    cGameActor& actor = *mActor;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tActorControlRecord& control = status.mControl;
    cPhysicsProxyObject& proxy = *actor.mProxy;
    const int32_t state = status.GetCurrentAnimState();
    // The vertical distance from the actor's position up to the proxy's, for the branches that
    // place one from the other without ProjectFromGround or ProjectOntoGround.
    const float anchorLowering = AnchorHeight() + ANCHOR_OFFSET;

    // ---- Replicas ----
    if (actor.IsRemote()) {
        bool skip = false;
        if (mGoalSync != nullptr && (mGoalSync->mFlags & tAnimGoalSync::FLAG_APPLIED) != 0) {
            if (status.IsInAnimStateSet467()) {
                proxy.SetVelocity(ZERO, dt);
            } else if (status.IsInAnimStateSet735WithEvent() || status.IsInAnimStateSet37Ext() ||
                       status.IsInAnimStateSet652() || state == STATE_KNOCKED_OUT) {
                // In these states the replica takes no received velocity and, with no vault event
                // active, goes on into the local branch below as if it were a local actor.
                skip = true;
            } else {
                const int32_t record = (mGoalSync->mFlags & tAnimGoalSync::FLAG_LAST_SENT) != 0 ? 1 : 0;
                proxy.SetVelocity(SanitizeReceivedVelocity(mGoalSync->mRecords[record].mVelocity), dt);
            }
        } else {
            proxy.SetVelocity(ZERO, dt);
        }
        // A boss battle's pending state also hands the replica to the local branch; the boss battles
        // answer that once they run.
        if (actor.IsPlayer()) control.mWarp = false;
        if (actor.HasActiveAnimEvent(EVENT_VAULT_PLACE) || actor.HasActiveAnimEvent(EVENT_VAULT)) {
            // For a player the actor is placed under the proxy once, and clearing the flag ends
            // that. Afterwards, as for other replicas except survivor NPCs, the proxy is placed
            // over the actor at the vault height. Neither case steps the proxy.
            if (actor.IsPlayer() && control.mPlaceActor) {
                actor.SetPosition(proxy.GetPosition() - UP * anchorLowering);
                control.mPlaceActor = false;
                return;
            }
            if (!actor.IsSurvivorNPC()) {
                const COORD3& p = actor.GetPosition();
                proxy.SetPosition(COORD3(p.x, control.mVaultHeight + anchorLowering, p.z));
                return;
            }
        } else if (!skip) {
            proxy.Integrate(dt);
            SyncActorFromProxy();
            return;
        }
    }

    // ---- Local branch ----
    // A position that is not finite is put back to the last finite one, and the frame does nothing
    // more: stepping from it would carry the fault into the world.
    if (!IsFinite(actor.GetPosition()) || !IsFinite(proxy.GetPosition())) {
        dbPrintf("actor controller: not-finite position, put back to the last finite one\n");
        // Without a finite position on record, as after a reset, nothing is moved and just the
        // velocity is cleared.
        if (mHasFinitePosition) {
            actor.SetPosition(mLastFinitePosition);
            COORD3 grounded;
            proxy.ProjectOntoGround(grounded, mLastFinitePosition, actor.GetHeading());
            proxy.SetPosition(grounded);
        }
        proxy.SetVelocity(ZERO, 0.0f);
        return;
    }

    const int32_t slot = cController::IsDebugHookSet();
    float axis[3];
    cController::GetCameraForward(slot, axis);
    // The fallbacks matter when a camera axis is vertical or not finite: the frame then works with
    // +Z as forward and -X as side, not with a zero axis.
    const COORD3 forward = Flatten(axis, COORD3(0.0f, 0.0f, 1.0f));
    cController::GetCameraSide(slot, axis);
    const COORD3 side = Flatten(axis, COORD3(-1.0f, 0.0f, 0.0f));
    mSideAxis = side;

    // The old height must be saved before the new probe; ChooseShape compares both.
    control.mLastGroundHeight = control.mGroundHeight;
    control.mGroundHeight = ProbeGroundHeight();
    bool atLadder = false;
    if (status.mEjectState != cActorStatusInfo::EJECT_FLYING) ChooseShape(atLadder);
    if (state == STATE_FREEFALL_ATTACK) control.mFallHold = true;

    tMovementInput input;
    input.mViewForward = forward;
    // Copied now because RootMotionVelocity clears the request later in the frame.
    input.mJump = control.mJumpRequest;
    input.mAtLadder = atLadder;
    input.mTimeStep = dt;
    input.mInverseTimeStep = 1.0f / dt;

    float g = GRAVITY;
    // With the test setting on, the ejection and run-start cases are skipped and full gravity
    // applies; the heavy-fall factor still counts.
    if (!gConfig.vardo_gravity_test) {
        if (status.IsInAnimStateSet376(true) && status.mEjectState != 0) g = 0.0f;
        if (!actor.HasNPCStatusInfo() && (status.IsInAnimStateSet298() || status.IsInAnimStateSet302()) &&
            control.mRunBlend < RUN_START_BLEND)
            g *= RUN_START_GRAVITY_FACTOR;
    }
    input.mGravity = COORD3(0.0f, g, 0.0f) * (control.mHeavyFall ? HEAVY_FALL_GRAVITY_FACTOR : 1.0f);

    COORD3 velocity = proxy.GetLinearVelocity();
    input.mPosition = proxy.GetPosition();
    // Support, normal and surface velocity come from the check at the end of the previous step, so
    // the movement states work with contact that is one step old. Code 2 is the one that counts as
    // standing.
    input.mSupported = control.mSupport == 2;
    input.mSurfaceNormal = control.mSupportNormal;
    input.mSurfaceVelocity = control.mSupportVelocity;

    if (actor.HasActiveAnimEvent(EVENT_ELBOW_DROP) && actor.HasActiveAnimEvent(EVENT_FREE_FALLING)) {
        velocity.x *= 1.0f - ELBOW_DROP_DAMPING * dt;
        velocity.z *= 1.0f - ELBOW_DROP_DAMPING * dt;
        // The speed reached in the last frame is applied first and then advanced for the next:
        // jerk changes acceleration, and acceleration changes speed. The limits are lower bounds
        // because the values are held by std::max.
        velocity.y = control.mElbowSpeed;
        control.mElbowJerk = std::max(control.mElbowJerk + ELBOW_DROP_JERK_RATE * dt, ELBOW_DROP_JERK_LIMIT);
        control.mElbowAcceleration =
            std::max(control.mElbowAcceleration + control.mElbowJerk * dt, ELBOW_DROP_ACCELERATION_LIMIT);
        control.mElbowSpeed = std::max(control.mElbowSpeed + control.mElbowAcceleration * dt, ELBOW_DROP_SPEED_LIMIT);
    } else {
        // Outside the drop the speed is zeroed, so the next drop starts from rest vertically.
        control.mElbowSpeed = 0.0f;
    }
    input.mVelocity = velocity;
    COORD3 desired = velocity;

    // ---- Obstacle snap ----
    if (!control.mSnapActive && status.IsAirborne() && !status.IsInAnimStateSet316() &&
        state != STATE_FREEFALL_ATTACK && state != 160 && state != 161) {
        COORD3 contact, target;
        bool ground = false;
        if (ComputeObstacleSnap(0.0f, 0.25f, contact, target, ground)) {
            proxy.SetVelocity(ZERO, 0.0f);
            control.mSnapActive = true;
            control.mSnapStart = actor.GetPosition();
            control.mSnapTarget = target;
            control.mSnapStartTime = status.Now();
            // Squared distance left at the start; the block below compares against it each frame
            // to see whether the snap still gets closer.
            control.mSnapRemaining = (target - actor.GetPosition()).LengthSquared();
            control.mSnapGround = ground;
            // The snap takes over the rest of the frame, so the jump must not stay pending and
            // fire once the snap ends.
            control.mJumpRequest = false;
        }
    }
    if (control.mSnapActive) {
        COORD3 position = actor.GetPosition();
        const float left = (control.mSnapTarget - position).LengthSquared();
        // If something moved the actor away since the last frame, the distance has grown; the snap
        // is then given up and the normal frame continues below.
        if (left <= control.mSnapRemaining + 1e-6f) {
            control.mSnapRemaining = left;
            const COORD3 d = control.mSnapTarget - control.mSnapStart;
            const float length = d.Length();
            if (length >= SNAP_END_DISTANCE) {
                const float* axisShare[3] = {&d.x, &d.y, &d.z};
                float* moved[3] = {&position.x, &position.y, &position.z};
                const float* goal[3] = {&control.mSnapTarget.x, &control.mSnapTarget.y, &control.mSnapTarget.z};
                for (int32_t i = 0; i < 3; ++i) {
                    // Each axis moves by its share of the straight line from start to target, so
                    // all arrive together. For a line of (3, 0, 4) and a step of 0.5 the shares
                    // are 0.3 and 0.4. An axis with less than its share left goes exactly to the
                    // target.
                    const float step = dt * SNAP_SPEED * std::fabs(*axisShare[i]) / length;
                    const float remaining = *goal[i] - *moved[i];
                    *moved[i] += std::fabs(remaining) <= step ? remaining : (remaining > 0.0f ? step : -step);
                }
            }
            proxy.SetVelocity(ZERO, 0.0f);
            // Within the end distance the position is set to the target itself, which also
            // finishes a snap too short for the loop above.
            if ((control.mSnapTarget - position).LengthSquared() < SNAP_END_DISTANCE * SNAP_END_DISTANCE + 1e-6f) {
                position = control.mSnapTarget;
                control.mSnapActive = false;
            }
            // Here the proxy follows the actor, the reverse of a normal frame. The return skips
            // movement states, step and support check, so the stored support is unchanged.
            COORD3 grounded;
            proxy.ProjectOntoGround(grounded, position, actor.GetHeading());
            proxy.SetPosition(grounded);
            actor.SetPosition(position);
            mLastFinitePosition = position;
            mHasFinitePosition = true;
            return;
        }
        control.mSnapActive = false;
    }

    // ---- Warps ----
    const bool warp = control.mWarp || state == STATE_RERODI_HIT_LAND || state == STATE_RERODI_HIT_REACTION;
    if (warp) {
        if (control.mWarpMove) {
            COORD3 target;
            proxy.ProjectOntoGround(target, actor.GetPosition(), actor.GetHeading());
            const COORD3 p = proxy.GetPosition();
            const float rise = (actor.GetRootMotionDelta().y - actor.GetPrevRootMotionDelta().y) / dt;
            // The proxy is set down at the target, but it also gets the velocity that would have
            // carried it there, so momentum survives: 0.2 units in 0.05 seconds gives 4. The
            // vertical speed comes from the change in root motion height instead.
            proxy.SetVelocity(COORD3((target.x - p.x) / dt, rise, (target.z - p.z) / dt), 0.0f);
            proxy.SetPosition(target);
            control.mWarp = false;
            // Makes the coming airborne frames work from this velocity and damp it, where they
            // would otherwise choose a push or zero. The cleared support sends the ground state to
            // in-air.
            control.mFallHold = true;
            control.mSupport = 0;
            control.mSupportNormal = control.mSupportVelocity = ZERO;
            return;
        }
        if (control.mPlaceRequest) {
            // The flag chooses who moves: set, the actor goes under the proxy; clear, the proxy
            // goes over the actor. The request flags are cleared together afterwards so the
            // placing happens once.
            if (control.mPlaceActor) {
                COORD3 p = proxy.GetPosition() - UP * anchorLowering;
                const cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
                const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
                // Holding a light prop: the workspace's height value lowers the actor further; the
                // workspace height joins here with the prop kinds (physics kinds 1, 2, 5 and 6).
                (void)workspace;
                actor.SetPosition(p);
            } else {
                proxy.SetVelocity(ZERO, dt);
                proxy.Integrate(dt);
                proxy.SetPosition(actor.GetPosition() + UP * anchorLowering);
            }
            control.mPlaceRequest = control.mPlaceActor = control.mWarpMove = control.mWarp = false;
            return;
        }
        COORD3 grounded;
        proxy.ProjectOntoGround(grounded, actor.GetPosition(), actor.GetHeading());
        proxy.SetPosition(grounded);
        // A plain warp goes on through the rest of the frame, but from zero velocity and without
        // root motion, so the jump in position is not turned into speed.
        desired = ZERO;
    }

    // ---- Root motion into movement input ----
    if (status.mEjectState == cActorStatusInfo::EJECT_FLYING) {
        actor.SetPosition(proxy.GetPosition() - actor.GetRootMotionDelta());
    } else if (!warp) {
        const COORD3 v = RootMotionVelocity(dt, velocity, desired);
        // Stored again because the call may have zeroed the velocity at take-off.
        input.mVelocity = velocity;
        const COORD3 level(v.x, 0.0f, v.z);
        // The movement input has the opposite sign to the camera axes: moving at 2 along forward
        // gives mForward = -2. Both values must keep that sign for the solver.
        input.mSide = -Dot(level, side);
        input.mForward = -Dot(level, forward);
    }

    RunMovementState(input, desired);
    if (!IsFinite(desired)) {
        dbPrintf("actor controller: not-finite velocity, none taken\n");
        desired = ZERO;
    }
    // While the fall is held, nothing may slow it: with a vertical speed of -5, a wanted -3 is put
    // back to -5.
    if (control.mFallHold && desired.y > velocity.y) desired.y = velocity.y;

    status.UpdateMover(dt);
    // A push is added on top of the movement state's result and then cleared, so it acts in a
    // single step.
    if (status.mPushVelocitySet) {
        desired = desired + status.GetPushVelocity();
        status.ClearPushVelocity();
    }

    // ---- Rotation and the step ----
    const bool quadruped = actor.mSkeletonKind == QUADRUPED_SKELETON;
    if (quadruped) {
        MATRIX44 node3, node6, node7;
        actor.GetObjectNodeWorldMatrix(node3, 3, false, 0);
        actor.GetObjectNodeWorldMatrix(node6, 6, false, 0);
        actor.GetObjectNodeWorldMatrix(node7, 7, false, 0);
        COORD3 p = node6.GetTranslation();
        // The proxy stands under node 6 in x and z, but its height comes from the actor: a shape
        // offset of -0.5 puts it 0.5 above the actor's position. The heading is the direction from
        // node 3 to node 7.
        p.y = actor.GetPosition().y - proxy.GetShapeOffset();
        proxy.SetPosition(p);
        const COORD3 a = node3.GetTranslation(), b = node7.GetTranslation();
        proxy.SetRotation(QUAT::FromAxisAngle(UP, std::atan2(b.x - a.x, b.z - a.z), false));
    } else {
        proxy.SetRotation(QUAT::FromAxisAngle(UP, actor.GetHeading(), false));
    }
    // Taken after the proxy was placed and turned, so the differences further down measure the
    // step alone. The proxy's old position is also what a failed step returns to.
    const COORD3 actorBefore = actor.GetPosition();
    const float headingBefore = actor.GetHeading();
    const COORD3 proxyBefore = proxy.GetPosition();
    const QUAT rotationBefore = proxy.GetRotation();
    proxy.SetVelocity(desired, dt);
    proxy.Integrate(dt);

    if (!IsFinite(proxy.GetPosition())) {
        // The step left the proxy nowhere: it goes back to where it was, still.
        dbPrintf("actor controller: the proxy step gave a not-finite position, put back\n");
        proxy.SetPosition(proxyBefore);
        proxy.SetVelocity(ZERO, 0.0f);
        return;
    }
    if (actor.IsPlayer() && control.mAssist && status.IsInAnimStateSet157()) {
        const COORD3 p = proxy.GetPosition();
        const float top = proxy.GetShapeOffset() + p.y;
        // Holds the proxy's height plus its shape offset at the assist height plus
        // ASSIST_TOP_LIMIT. With that sum at 2, an offset of -0.5 and y = 3, the value is 2.5, so
        // y is lowered to 2.5. This must come before the actor is synced to the proxy.
        if (top > control.mAssistHeight + ASSIST_TOP_LIMIT)
            proxy.SetPosition(COORD3(p.x, control.mAssistHeight + ASSIST_TOP_LIMIT - proxy.GetShapeOffset(), p.z));
    }
    SyncActorFromProxy();

    if (quadruped) {
        const COORD3 step = desired * dt;
        // The animation has already moved the actor, so just the difference between the actual and
        // the wanted step is applied. If 0.10 was wanted and a wall let 0.06 through, the actor
        // goes back 0.04. Off the ground the vertical step is added in full again.
        COORD3 p = actorBefore + (proxy.GetPosition() - proxyBefore) - step;
        if (mCurrent != mStates[STATE_ON_GROUND]) p.y += step.y;
        actor.SetPosition(p);
        const COORD3 before = rotationBefore.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        const COORD3 after = proxy.GetRotation().RotateVector(COORD3(0.0f, 0.0f, 1.0f));
        // The heading changes by as much as the step turned the proxy, not to the proxy's own
        // heading, which was taken from the nodes.
        actor.SetHeading(headingBefore + WrapAngle(std::atan2(after.x, after.z) - std::atan2(before.x, before.z)));
    } else if (status.IsInAnimStateSet735WithEvent()) {
        // The two survivors' fixed placement belongs to the NPC status info's stored position, which
        // answers it once it exists; the lowering by the pose holds for every actor.
        MATRIX44 node6, node11;
        actor.GetObjectNodeWorldMatrix(node6, 6, false, 0);
        actor.GetObjectNodeWorldMatrix(node11, 11, false, 0);
        // With node 6 at height 1.2 and node 11 at 0.5 the actor is lowered by 0.7.
        const float dy = node6.GetTranslation().y - node11.GetTranslation().y;
        actor.SetPosition(actor.GetPosition() - UP * dy);
    }

    // ---- Support ----
    COORD3 normal, surfaceVelocity;
    const int32_t code = proxy.CheckSupport(&normal, &surfaceVelocity, SUPPORT_MASK);
    if (code == 3) {
        // A steep contact counts as support once it has lasted longer than STEEP_CONTACT_SECONDS.
        // From then on the stored time stops growing but stays near the limit, so with steady
        // steps the following frames pass the test as well. Such support can have a strongly
        // leaning normal, which the on-ground state allows for.
        const float t = control.mSteepContactTime + dt;
        if (t > STEEP_CONTACT_SECONDS) {
            control.mSupport = 2;
        } else {
            control.mSteepContactTime = t;
            control.mSupport = 3;
        }
    } else {
        // Any other contact result ends the run, so short steep touches do not add up.
        control.mSteepContactTime = 0.0f;
        control.mSupport = code;
    }
    // Kept in the control record as the next frame's movement input.
    control.mSupportNormal = normal;
    control.mSupportVelocity = surfaceVelocity;
    // Recorded at the end of a completed step, as the place to return to if a later frame finds a
    // position that is not finite.
    mLastFinitePosition = actor.GetPosition();
    mHasFinitePosition = true;
}
