// The follow camera's tracking, stick and field-of-view components: where the pivot sits above the
// ground under the tracked actor, how the stick or the mouse turns the camera, and the field of view.
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/fe/frontendoptions.h"

namespace {

// Rates and user pitch limits are kept in degrees, while headings and pitches in the state are
// radians; multiplying by this converts the former to the latter.
constexpr float DEGREES = PI / 180.0f;
// The two minigames whose soak test aims the camera.
constexpr int32_t MINIGAME_SHOOTINGGALLERY = 0;
constexpr int32_t MINIGAME_BOUNTYHUNTER = 6;

float ReadAnalog(int32_t action, int32_t slot, bool* fromKeyboardOrMouse) {
    return cController::GetAnalog(action, slot, fromKeyboardOrMouse);
}

bool ReadDigital(int32_t action, int32_t slot) { return cController::GetDigital(action, slot); }

// A null actor, or one that is not a player, counts as having no low camera, so callers can pass
// the tracked actor unchecked.
bool IsPlayerWithLowCamera(const cGameActor* actor) {
    const cPlayerActor* player = actor != nullptr ? actor->AsPlayerActor() : nullptr;
    return player != nullptr && player->mLowCamera;
}

// The world position of the vehicle prop the actor rides, if it rides one.
bool RiddenVehiclePosition(const cGameActor& actor, COORD3& out) {
    const cVehicle* vehicle = actor.GetStatusInfo().GetVehicle();
    const cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (prop == nullptr) return false;
    out = prop->GetWorldMatrix().GetTranslation();
    return true;
}

// The actor pushes something: it is in the pushing states and what it holds is a pushable it pushes.
bool IsPushingHeldProp(const cGameActor& actor) {
    const cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.IsInAnimStateSet686()) return false;
    const cDynamicProp* held = status.GetHeldProp();
    const auto* pushable = held != nullptr ? dynamic_cast<const cPushable*>(held->GetExtension()) : nullptr;
    return pushable != nullptr && pushable->GetPusher() == &actor;
}

// The ground below a point: the probe's hit, or the point lowered by the probe's length.
COORD3 ProbeGround(tCameraLogicState& state, const COORD3& from, float length, bool* hit, bool* moving) {
    const COORD3 to = from - COORD3(0.0f, length, 0.0f);
    tCameraCastHit ground;
    bool found = false;
    // Without an evaluator nothing is cast and the moving flag is left unwritten, so a caller that
    // reads it has to set it to false first.
    if (state.mEvaluator != nullptr) found = state.mEvaluator->CastGround(state, from, to, &ground, moving);
    if (hit != nullptr) *hit = found;
    // A miss still yields a usable point: from a height of 5 with a length of 3, the ground is
    // taken to be at 2. Callers that must tell this from a real hit pass the hit flag.
    return found ? ground.mPoint : to;
}

// The soak test's automated player holds the angles the camera takes in the gallery and the bounty
// hunter.
bool SoakTestAngles(cScene* scene, float& heading, float& pitch) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* players = ai != nullptr ? static_cast<const cPlayerAI*>(ai->GetMember(AI_MEMBER_PLAYER_AI)) : nullptr;
    const auto* show =
        players != nullptr ? static_cast<const cPlayerAIAutoKXRPlayer*>(players->GetLogic(PLAYER_LOGIC_GAME_SHOW))
                           : nullptr;
    // On failure neither angle is written, so the caller's own values stand.
    if (show == nullptr) return false;
    heading = show->mAimHeading;
    pitch = show->mAimPitch;
    return true;
}

int32_t CurrentMiniGame(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    return minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
}

}  // namespace

// The stick and zoom components read their input through these two pointers rather than from the
// controller directly, so another source with the same signature can be put in their place.
tCameraLogicAnalog gCameraLogicAnalog = ReadAnalog;
tCameraLogicDigital gCameraLogicDigital = ReadDigital;
// Filled by ThumbStickControl::Update on the updates in which it accepts input. It holds the
// wanted heading before easing, together with the damping that goes with it.
tCameraTurnValues gCameraTurnValues;

COORD3 GetTrackedBonePosition(const cGameActor& actor, int32_t boneId) {
    const int32_t index = actor.FindBoneIndex(boneId);
    // A skeleton without the bone gives -1, a kind without a column 61: neither is a bone of the pose.
    if (index < 0 || index == BONE_SLOT_NO_COLUMN || actor.GetPoseBuildCount() == 0) return actor.GetPosition();
    // The matrix can still be null for a valid index; the actor's own position then stands in, as
    // it does for a missing bone or a pose not yet built.
    const MATRIX44* matrix = actor.FindBoneMatrix(index);
    return matrix != nullptr ? matrix->GetTranslation() : actor.GetPosition();
}

// With orRequested set, a state that has been asked for but not yet entered counts too. A snap
// uses this so that it already places the pivot for the coming state; the per-frame updates test
// the current state alone.
bool IsMainControllerInState(const cGameActor& actor, int32_t state, bool orRequested) {
    if (actor.GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == state) return true;
    return orRequested && actor.GetDesiredAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == state;
}

// ---- Fields of view ----

void StaticFOV::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState&) {
    view.SetFieldOfView(mFieldOfView);
}

void UserDrivenFOV::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    // Target and current value are set together, otherwise the view would ease in from the old
    // field of view after a snap.
    state.mTargetFOV = state.mCurrentFOV = mInitialFieldOfView;
}

void UserDrivenFOV::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    float change = 0.0f;
    if (gCameraLogicDigital(COMMAND_PLAYER_ZOOM_IN, state.mPlayerSlot)) change = -mStepPerFrame;
    // The step is added to the zoom-in step rather than assigned, so holding both buttons cancels
    // out.
    if (gCameraLogicDigital(COMMAND_PLAYER_ZOOM_OUT, state.mPlayerSlot)) change += mStepPerFrame;
    state.mTargetFOV = std::clamp(state.mTargetFOV + change, mMinFieldOfView, mMaxFieldOfView);
    // The damping is the share of the gap that remains after one update: with 0.9, a target of 40
    // and a current value of 50 give 49. The step is per update and does not depend on the frame
    // time.
    state.mCurrentFOV += (state.mTargetFOV - state.mCurrentFOV) * std::clamp(1.0f - mDamping, 0.0f, 1.0f);
    view.SetFieldOfView(state.mCurrentFOV);
}

// ---- Tracking ----

float TrackPlayer::Height(float previousPoleLength) const {
    // The pivot sinks towards the close height as the camera nears the actor. A pole length of 0
    // gives mCloseHeight, 2 gives the halfway height, and 4 or more gives the full
    // mVerticalOffset.
    const float t = std::clamp(previousPoleLength / 4.0f, 0.0f, 1.0f);
    return mCloseHeight + (mVerticalOffset - mCloseHeight) * t;
}

void TrackPlayer::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    const cGameActor* actor = state.mActor;
    if (actor == nullptr) return;
    // The probe starts RAISE above the bone, so that a bone level with the ground or slightly
    // under it still has the surface below the start point.
    COORD3 tracked = GetTrackedBonePosition(*actor, mTargetBone) + COORD3(0.0f, RAISE, 0.0f);
    if (IsMainControllerInState(*actor, STATE_NO_TRACKING, true))
        tracked = tracked - actor->GetObjectForwardVector() * BACK_OFF;
    const COORD3 ground = ProbeGround(state, tracked, mGroundProbeLength, nullptr, nullptr);
    state.mCollisionPivot = ground;
    // The pivot goes straight to its height with no smoothing. mTrackedPoint gets the same value
    // because Update starts from it when the actor stands still, while the collision pivot set
    // above stays at ground level until the next Update.
    state.mPivot = state.mTrackedPoint = COORD3(ground.x, ground.y + Height(state.mPreviousPoleLength), ground.z);
    state.mHeightHoldTime = 0.0f;
}

void TrackPlayer::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    const cGameActor* actor = state.mActor;
    // Leaving here keeps the pivot, the side offset and the view as they were, which freezes the
    // camera while the actor is in this state.
    if (actor == nullptr || IsMainControllerInState(*actor, STATE_NO_TRACKING, false)) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const bool riding = status.GetVehicle() != nullptr;

    COORD3 tracked;
    // The point followed is chosen in order: the ridden vehicle's prop, then the actor's own
    // position while it pushes something, then the target bone. The helper writes its output only
    // when it returns true, so the second line fills it in otherwise.
    if (!RiddenVehiclePosition(*actor, tracked))
        tracked = IsPushingHeldProp(*actor) ? actor->GetPosition() : GetTrackedBonePosition(*actor, mTargetBone);
    tracked.y += RAISE;
    bool hit = false, moving = false;
    COORD3 ground = ProbeGround(state, tracked, mGroundProbeLength, &hit, &moving);

    // Two heights are kept apart: height shrinks with a short pole and shapes the visible pivot,
    // while lift stays at the full offset and is used for the collision pivot. A low camera
    // replaces both.
    float lift = mVerticalOffset;
    float height = Height(state.mPreviousPoleLength);
    if (IsPlayerWithLowCamera(actor)) height = lift = LOW_CAMERA_HEIGHT;
    const float target = ground.y + height;
    // The share of the remaining distance covered in one update; a smoothing of 0.9 gives 0.1.
    const float s = 1.0f - mSmoothing;

    // This branch needs an actor at rest on ground that does not move. Riding, a moving floor or a
    // debug look-at slot takes the other branch, because there the pivot has to follow
    // horizontally.
    if (status.IsInAnimStateSet37() && !riding && GetDebugCameraLookAtSlot() < 0 && !moving) {
        // A standing actor: the pivot stays put and only leaves the band around its height.
        state.mPivot = state.mTrackedPoint;
        // Restarting from the tracked point above drops the side push added to the pivot last
        // frame, so the push cannot pile up while the actor stands. Only the excess over the band
        // is corrected: with a band of 0.1, a difference of 0.3 and s of 0.5, the pivot moves by
        // 0.1.
        const float d = target - state.mPivot.y;
        if (std::fabs(d) > GROUNDED_BAND) state.mPivot.y += SignOf(d) * (std::fabs(d) - GROUNDED_BAND) * s;
        // The corrected height has to be carried over, since the next standing frame starts from
        // the tracked point again.
        state.mTrackedPoint.y = state.mPivot.y;
    } else {
        float aim = target;
        if (std::fabs(state.mPivot.y - target) > mHeightHysteresis && hit && status.IsInAnimStateSet224()) {
            // A jump or a drop: the old height holds a moment before the pivot follows.
            state.mHeightHoldTime += state.mDeltaTime;
            // Aiming at the pivot's own height makes the smoothing below a no-op for y. Once the
            // hold time is used up, the pivot eases to the real target although the gap is still
            // large.
            if (state.mHeightHoldTime < HOLD_SECONDS) aim = state.mPivot.y;
        } else {
            state.mHeightHoldTime = 0.0f;
        }
        // The height is smoothed in this branch regardless of mSmoothHorizontally; without that
        // setting, x and z jump to the probed ground point at once.
        const float y = state.mPivot.y + (aim - state.mPivot.y) * s;
        if (mSmoothHorizontally) {
            ground.x = state.mPivot.x + (ground.x - state.mPivot.x) * s;
            ground.z = state.mPivot.z + (ground.z - state.mPivot.z) * s;
        }
        state.mPivot = state.mTrackedPoint = COORD3(ground.x, y, ground.z);
    }

    // The view is computed from the pivot just set, before the wall test, because the sideways
    // direction below is taken from its look and up vectors.
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);

    // Off the walls on either side: the pivot is pushed to the clear middle between them.
    const COORD3 side = Cross(view.mLook, view.mUp) * SIDE_REACH;
    // The two ends of a sideways segment through the pivot. It is cast in both directions so that
    // a wall is found from whichever side it can be hit.
    const COORD3 n = state.mPivot + side, p = state.mPivot - side;
    tCameraCastHit first, second;
    cCameraLogicEvaluator* logic = state.mEvaluator;
    if (logic != nullptr && logic->CastAgainstEnvironment(state, nullptr, n, p, &first)) {
        COORD3 point = first.mPoint;
        float u = first.mFraction;
        if (logic->CastAgainstEnvironment(state, nullptr, p, n, &second)) {
            point = second.mPoint;
            // The second cast runs the other way, so its fraction is turned round to measure from
            // n as the first one does: a hit 0.4 of the way from p lies at 0.6 from n.
            u = 1.0f - second.mFraction;
        }
        // The end nearer the hit is moved onto it, and the pivot shifts by the same vector. At u =
        // 0.6 the hit lies nearer p, so the pivot is wanted 0.4 of the segment further towards n.
        const COORD3 wanted = u >= 0.5f ? point - p : point - n;
        state.mSideOffset = state.mSideOffset + (wanted - state.mSideOffset) * SIDE_SMOOTHING;
    } else {
        // With nothing in the way, the offset fades out at the rate it built up instead of
        // dropping to zero, which would make the camera jump sideways.
        state.mSideOffset = state.mSideOffset - state.mSideOffset * SIDE_SMOOTHING;
    }
    // Added after mTrackedPoint was stored, so the tracked point stays free of this frame's push.
    state.mPivot = state.mPivot + state.mSideOffset;
    // Shares the pushed x and z, but takes its height from this frame's ground without smoothing,
    // so it can differ from the pivot's height during a jump or a drop.
    state.mCollisionPivot = COORD3(state.mPivot.x, ground.y + lift, state.mPivot.z);
    state.mTargetValid = true;
}

// ---- The stick ----

float ThumbStickControl::PadRate() const { return mBaseTurnRate + gFrontEndOptions.mCameraSensitivity * 60.0f - 30.0f; }

// Returns degrees per second: the lowest setting gives 100, the middle 650 and the highest 1200.
float ThumbStickControl::MouseRate() {
    const tFrontEndOptions& options = gFrontEndOptions;
    const float range = options.mMouseSensitivityMax - options.mMouseSensitivityMin;
    // An empty or reversed range would divide by nothing: the default rate then.
    if (!(range > 0.0f)) return DEFAULT_MOUSE_RATE;
    return (options.mMouseSensitivity - options.mMouseSensitivityMin) / range * 1100.0f + 100.0f;
}

void ThumbStickControl::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    // The wanted angles start at the current ones; otherwise the easing in Update would swing the
    // camera back towards the old target after a snap.
    state.mDesiredHeading = state.mHeading;
    state.mDesiredPitch = state.mPitch;
}

void ThumbStickControl::Update(cCameraRecord&, CameraBehaviorComponent*, tCameraLogicState& state) {
    const cGameActor* actor = state.mActor;
    if (actor != nullptr && IsMainControllerInState(*actor, TrackPlayer::STATE_NO_TRACKING, false)) return;
    const float dt = state.mDeltaTime;

    const tFrontEndOptions& options = gFrontEndOptions;
    // One choice selects both the pair of commands and the pair of inversion options, so the
    // player and aiming cameras can be inverted independently.
    const bool right = mStickToUse == STICK_RIGHT;
    bool mouseX = false, mouseY = false;
    float x = gCameraLogicAnalog(right ? COMMAND_USER_CAM_LEFTRIGHT : COMMAND_USER_CAM_WEAPONAIM_LEFTRIGHT,
                                 state.mPlayerSlot, &mouseX);
    float y = gCameraLogicAnalog(right ? COMMAND_USER_CAM_UPDOWN : COMMAND_USER_CAM_WEAPONAIM_UPDOWN, state.mPlayerSlot,
                                 &mouseY);
    if (!(right ? options.mPlayerCamX : options.mAimCamX)) x = -x;
    if (!(right ? options.mPlayerCamY : options.mAimCamY)) y = -y;

    // In PadRate a sensitivity of 0.5 leaves mBaseTurnRate unchanged, 0 takes 30 degrees per
    // second off and 1 adds 30.
    float rate = PadRate(), smoothing = mInputSmoothing, damping = mDampening;
    float startTangent = mStartTangent, endTangent = mEndTangent;
    // One axis coming from keyboard or mouse is enough to switch both axes to the mouse rate,
    // scale, smoothing and damping.
    if (mouseX || mouseY) {
        rate = MouseRate();
        if (!cController::IsKeyboardMouseMode() && gConfig.disable_mouse_tracking_with_gamepad) x = y = 0.0f;
        x *= MOUSE_SCALE;
        y *= MOUSE_SCALE;
        smoothing = MOUSE_SMOOTHING;
        damping = MOUSE_DAMPING;
        startTangent = endTangent = 0.0f;
    }
    // The largest turn for this update in radians, with opposite signs: positive x lowers the
    // heading and positive y raises the pitch. At 90 degrees per second and 1/30 s, b is 3
    // degrees, about 0.052.
    const float a = -rate * dt * DEGREES, b = rate * dt * DEGREES;

    // A lock stops new input, the published values and the steering timer. The pitch limits and
    // the easing below still run, so the camera finishes a turn already asked for.
    if (actor == nullptr || !actor->GetStatusInfo().IsCameraInputLocked()) {
        const float m = std::sqrt(x * x + y * y);
        // A centred stick has no direction, so a fixed one is used to avoid dividing by zero.
        const float dirX = m > 0.0f ? x / m : 0.0f, dirY = m > 0.0f ? y / m : 1.0f;
        // The curve shapes the length of the input alone, which keeps the direction of a diagonal
        // push. The length may exceed 1, for instance 1.41 with both axes full; the clamps below
        // bound each rate.
        const float r = HermiteInterpolate(0.0f, 1.0f, startTangent, endTangent, m);
        // A step of practically zero stops the axis at once instead of letting it coast. Otherwise
        // the rate closes part of the gap: a smoothing of 0.8 covers 0.2 of it per update.
        const auto chase = [smoothing](float& value, float step) {
            value = std::fabs(step) < 1e-20f ? 0.0f : value + (step - value) * (1.0f - smoothing);
        };
        chase(state.mHeadingRate, dirX * r * a);
        chase(state.mPitchRate, dirY * r * b);
        state.mHeadingRate = std::clamp(state.mHeadingRate, -std::fabs(a), std::fabs(a));
        state.mPitchRate = std::clamp(state.mPitchRate, -b, b);
        state.mDesiredHeading += state.mHeadingRate;
        state.mDesiredPitch += state.mPitchRate;

        const int32_t minigame = CurrentMiniGame(state.mScene);
        if (gConfig.enable_kxr_soak_test && (minigame == MINIGAME_BOUNTYHUNTER ||
                                             minigame == MINIGAME_SHOOTINGGALLERY)) {
            float heading = 0.0f, pitch = 0.0f;
            // The automated angles replace what the stick produced above. If they cannot be found,
            // the stick's result remains.
            if (SoakTestAngles(state.mScene, heading, pitch)) {
                state.mDesiredHeading = heading;
                state.mDesiredPitch = pitch;
                if (minigame == MINIGAME_SHOOTINGGALLERY)
                    state.mDesiredHeading = std::clamp(state.mDesiredHeading, 2.3f, 4.0f);
            }
        }

        gCameraTurnValues.mDesiredHeading = state.mDesiredHeading;
        gCameraTurnValues.mDamping = damping;
        gCameraTurnValues.mPublished = true;

        // The rates are radians per update, so this compares the turn of this one frame. Either
        // angle can count as steering, and the timer restarts from zero.
        if (std::fabs(state.mHeadingRate) + std::fabs(state.mPitchRate) > 0.001f) {
            state.mUserSteering = true;
            state.mTimeSinceUserSteered = 0.0f;
        } else {
            state.mTimeSinceUserSteered += dt;
        }
    }

    state.mMaxPitch = mMaxUserPitch * DEGREES;
    // The low camera's limit is used as radians directly, whereas the user limits are converted
    // from degrees.
    state.mMinPitch = IsPlayerWithLowCamera(actor) ? LOW_CAMERA_MIN_PITCH : mMinUserPitch * DEGREES;
    // Limiting the wanted pitch as well keeps it from running past the end of the range, which the
    // player would have to wind back before the view moved.
    state.mDesiredPitch = std::clamp(state.mDesiredPitch, state.mMinPitch, state.mMaxPitch);

    // The shorter way round for both angles.
    const float dP = AngleDifference(state.mDesiredPitch, state.mPitch);
    const float dH = AngleDifference(state.mDesiredHeading, state.mHeading);
    state.mHeading += dH * (1.0f - damping);
    // Clamped again because the limits can change between updates, for example when the low camera
    // switches on, and could leave the current pitch outside them.
    state.mPitch = std::clamp(state.mPitch + dP * (1.0f - damping), state.mMinPitch, state.mMaxPitch);
    // Brings the heading back into -PI to PI: 3.2 becomes about -3.08. One turn is enough for a
    // heading less than a full turn outside the range.
    if (state.mHeading > PI) state.mHeading -= 2.0f * PI;
    if (state.mHeading < -PI) state.mHeading += 2.0f * PI;
}
