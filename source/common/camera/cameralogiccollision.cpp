// The follow camera's collision, pole length and transparency components: how far the camera sits from
// the pivot for the way the player runs, how far it may sit before it enters geometry, the early pull-in
// when obstacles surround it, the easing to that limit, the swing around corners, the fade of what
// blocks the view and the actor's model kept clear of the camera.
#include <algorithm>
#include <cmath>
#include <limits>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/fade.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/camerabehaviorboom.h"
#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/camera/camerarecord.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/controlmap.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t BODY_STATIC_PROP = 1;
constexpr uint32_t BODY_DYNAMIC_PROP = 2;

// The camera's direction from the pivot for a heading and a pitch.
COORD3 OrbitDirection(float heading, float pitch) {
    const float c = std::cos(pitch);
    return COORD3(c * std::sin(heading), std::sin(pitch), c * std::cos(heading));
}

bool Cast(tCameraLogicState& state, const COORD3& from, const COORD3& to, tCameraCastHit* hit) {
    return state.mEvaluator != nullptr && state.mEvaluator->CastAgainstEnvironment(state, nullptr, from, to, hit);
}

// Whether the actor faces the camera: its heading within 90 degrees of the direction to the camera.
float AngleToCamera(const cGameActor& actor, const COORD3& camera) {
    const COORD3 offset = camera - actor.GetPosition();
    return AngleDifference(actor.GetHeading(), std::atan2(offset.x, offset.z));
}

float HermiteUp(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return 2.0f * x * x - x * x * x;
}

// The actor whose physics proxy the body is, among the scene's players and NPCs.
cHumanActor* ActorOfBody(cScene* scene, const cPhysicsObject* body) {
    if (scene == nullptr || body == nullptr) return nullptr;
    for (int32_t kind = 0; kind < 2; ++kind) {
        const int32_t count = kind == 0 ? MAX_USER_PLAYERS : NUM_NPC_SLOTS;
        for (int32_t i = 0; i < count; ++i) {
            cGameActor* actor = scene->GetPlayerOrNPC(i, kind);
            if (actor != nullptr && static_cast<const cPhysicsObject*>(actor->mProxy) == body) return dynamic_cast<cHumanActor*>(actor);
        }
    }
    return nullptr;
}

// The prop the body belongs to: a dynamic prop owns its body; a static one is found through the
// level's streamed definitions, and only when they agree on the owner.
cProp* PropOfBody(cScene* scene, const cPhysicsObject* body) {
    if (body == nullptr || body->mOwner == nullptr) return nullptr;
    if (body->mType == BODY_DYNAMIC_PROP) return static_cast<cProp*>(body->mOwner);
    if (body->mType != BODY_STATIC_PROP || gCameraPropDefinitions == nullptr) return nullptr;
    const cPropDefManager* definitions = gCameraPropDefinitions(scene);
    const tStreamedPropDefinition* definition =
        definitions != nullptr ? definitions->GetStreamedPropDefinition(body->mId) : nullptr;
    if (definition == nullptr || definition->mPropDef == nullptr || definition->mPropDef != body->mOwner)
        return nullptr;
    return definition->mPropDef;
}

// One heading or pitch search: trials from the start turned by a halving step, each a ray from the
// origin to beyond the trial's camera. The last clear trial's angle, or the start when none was clear.
float SearchAngle(tCameraLogicState& state, const cCameraRecord& view, const COORD3& from, bool pitch, float start,
                  float step, bool* anyClear) {
    tCameraLogicState trial = state;
    cCameraRecord trialView = view;
    float result = start;
    float& angle = pitch ? trial.mPitch : trial.mHeading;
    angle = start + step;
    for (int32_t i = 0; i < TurnAroundCorners::SEARCH_STEPS; ++i) {
        cCameraLogicEvaluator::ComputeViewFromState(trialView, trial, 0);
        const COORD3 to = trialView.mPosition + trialView.mLook * TurnAroundCorners::BEYOND_CAMERA;
        if (Cast(state, from, to, nullptr)) {
            angle += step;
        } else {
            result = angle;
            if (anyClear != nullptr) *anyClear = true;
            angle -= step;
        }
        step *= 0.5f;
    }
    return result;
}

}  // namespace

// ---- The pole length from the run direction ----

float UpdatePoleLengthRelativeToPlayerRunDir::RunDirectionWeight(float angle, float stick) {
    return HermiteUp(HermiteUp(stick) * (1.0f - std::fabs(angle) * 2.0f / PI));
}

void UpdatePoleLengthRelativeToPlayerRunDir::Update(cCameraRecord& view, CameraBehaviorComponent*,
                                                    tCameraLogicState& state) {
    float w = 0.0f;
    if (const cGameActor* actor = state.mActor) {
        const float a = AngleToCamera(*actor, view.mPosition);
        if (std::fabs(a) < PI / 2.0f) {
            const float x = gCameraLogicAnalog(COMMAND_AI_MOVE_PENDULUM_X, state.mPlayerSlot, nullptr);
            const float y = gCameraLogicAnalog(COMMAND_AI_MOVE_PENDULUM_Y, state.mPlayerSlot, nullptr);
            const float m = std::max(std::sqrt(x * x + y * y) - DEAD_ZONE, 0.0f) / DEAD_ZONE;
            w = RunDirectionWeight(a, m);
        }
    }
    const float pole = mPoleLengthForward + (mPoleLengthBackwards - mPoleLengthForward) * w;
    state.mPoleLength = state.mIdealPoleLength = state.mMinPoleLength = pole;
}

// ---- Collision ----

void CollideWithEnvironment::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    constexpr uint32_t FLAGS = cCameraLogicEvaluator::VIEW_CLAMP_DISTANCE | cCameraLogicEvaluator::VIEW_COLLISION_PIVOT;
    cCameraLogicEvaluator::ComputeViewFromState(view, state, FLAGS);
    const COORD3 pivot = state.mCollisionPivot;
    tCameraCastHit ray;
    const bool rayHit = Cast(state, pivot, view.mPosition, &ray);
    float rayLimit = 0.0f;
    if (rayHit) {
        const COORD3 line = view.mPosition - pivot;
        const float length = line.Length();
        const float along = length > 0.0f ? std::fabs(Dot(ray.mPoint - pivot, line) / (length * length)) : 0.0f;
        rayLimit = std::max(length * along, MIN_RAY_LIMIT);
        tCameraLogicState moved = state;
        moved.mPoleLength = moved.mMaxPoleLength = rayLimit;
        cCameraLogicEvaluator::ComputeViewFromState(view, moved, FLAGS);
    }

    COORD3 corners[4];
    FrustumCorners(view, GetMainViewAspect(), corners);
    const float edge = std::max((corners[1] - corners[0]).Length(), (corners[2] - corners[0]).Length());
    COORD3 back = pivot - view.mPosition;
    back.Normalize();
    tCameraCastHit sphere;
    float allowed = 0.0f;
    if (state.mEvaluator != nullptr &&
        state.mEvaluator->SweepSphere(state, view.mPosition + back * SPHERE_START, view.mPosition,
                                      edge * 0.5f + SPHERE_MARGIN, &sphere)) {
        COORD3 out = view.mPosition - pivot;
        out.Normalize();
        // A contact behind the pivot would put the camera on the far side of the actor: the ray's
        // floor holds for the sphere too.
        allowed = std::max(Dot(sphere.mPoint - pivot, out), MIN_RAY_LIMIT);
    } else if (rayHit) {
        allowed = rayLimit;
    } else {
        state.mLineOfSightClear = true;
        return;
    }
    state.mMaxPoleLength = allowed;
    state.mLineOfSightClear = false;
}

// ---- Anticipation ----

void AnticipateEnvironmentCollisions::Update(cCameraRecord& view, CameraBehaviorComponent*,
                                             tCameraLogicState& state) {
    cCameraLogicEvaluator::ComputeViewFromState(
        view, state, cCameraLogicEvaluator::VIEW_CLAMP_DISTANCE | cCameraLogicEvaluator::VIEW_COLLISION_PIVOT);
    int32_t n = 0;
    float closest = std::numeric_limits<float>::max();
    for (int32_t p = 0; p < PITCH_RAYS; ++p) {
        for (int32_t h = 0; h < HEADING_RAYS; ++h) {
            const COORD3 direction = OrbitDirection(state.mHeading + ProbeOffset(h, HEADING_SPAN),
                                                    state.mPitch + ProbeOffset(p, PITCH_SPAN));
            tCameraCastHit hit;
            if (!Cast(state, state.mPivot, state.mPivot + direction * state.mPoleLength, &hit)) continue;
            // Ceilings above the camera do not close it in.
            if (hit.mNormal.y <= CEILING_NORMAL_Y) continue;
            ++n;
            closest = std::min(closest, (hit.mPoint - state.mPivot).Length());
        }
    }
    if (n == 0) {
        state.mAnticipationWeight += ((state.mUserSteering ? 1.0f : 0.0f) - state.mAnticipationWeight) * mWeightSmoothing;
        return;
    }
    state.mAnticipationHits += (static_cast<float>(n) - state.mAnticipationHits) * HIT_SMOOTHING;
    const float f = state.mAnticipationHits / (PROBE_RAYS / 2);
    float v = 0.0f;
    const cGameActor* actor = state.mActor;
    // A saturation point of nothing or less would divide by it: no speed then.
    if (actor != nullptr && actor->mProxy != nullptr && mPlayerSpeedSaturationPoint > 0.0f)
        v = std::clamp(actor->mProxy->GetLinearVelocity().Length() / mPlayerSpeedSaturationPoint, 0.0f, 1.0f);
    state.mAnticipationWeight += ((state.mUserSteering ? 1.0f : 1.0f - v) - state.mAnticipationWeight) * mWeightSmoothing;
    float limit = closest - mObstacleMargin;
    limit = state.mIdealPoleLength + (limit - state.mIdealPoleLength) * state.mAnticipationWeight;
    if (state.mPoleLength > limit)
        state.mPoleLength = state.mIdealPoleLength + (limit - state.mIdealPoleLength) * std::min(mPullInGain * f, 1.0f);
}

// ---- Easing to the limit ----

void SmoothPoleLength::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    state.mPreviousPivot = COORD3(0.0f, 0.0f, 0.0f);
}

void SmoothPoleLength::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    const COORD3& previous = state.mPreviousPivot;
    const bool unset = previous.x == 0.0f && previous.y == 0.0f && previous.z == 0.0f;
    const COORD3 motion = unset ? COORD3(0.0f, 0.0f, 0.0f) : state.mPivot - previous;
    const float p = state.mPreviousPoleLength, d = state.mPoleLength, m = state.mMaxPoleLength;
    if (d <= m) {
        state.mPoleLength = p + (d - p) * MIN_RATE;
    } else if (p < m) {
        state.mPoleLength = p + (m - p) * MIN_RATE;
    } else {
        // Beyond the limit: the faster the closer the pivot comes, the more of the gap closes.
        const float lookSquared = view.mLook.LengthSquared();
        const float o = lookSquared > 0.0f ? Dot(view.mLook, motion) / lookSquared : 0.0f;
        const float moved = o < 0.0f ? p + o : p;
        const float t = std::clamp(std::fabs(moved - m) / APPROACH_SCALE, 0.0f, 1.0f);
        state.mPoleLength = p + (m - p) * (MIN_RATE + EXTRA_RATE * t);
    }
}

// ---- Corners ----

void TurnAroundCorners::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    const cGameActor* actor = state.mActor;
    if (actor == nullptr || std::fabs(AngleToCamera(*actor, view.mPosition)) < PI / 2.0f) return;
    if (!state.mLineOfSightClear || state.mUserSteering || actor->mProxy == nullptr) return;
    const float dt = state.mDeltaTime;
    const float limit = dt * TURN_RATE;
    const COORD3 v = actor->mProxy->GetLinearVelocity();
    const COORD3 facing = actor->GetObjectForwardVector();
    const bool standing = actor->GetStatusInfo().IsInAnimStateSet37();

    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    const float lookahead = v.Length() * mSpeedScale > 0.1f ? FAR_LOOKAHEAD : NEAR_LOOKAHEAD;
    state.mCornerLookahead += (lookahead - state.mCornerLookahead) * LOOKAHEAD_SMOOTHING;
    const COORD3 ahead = state.mPivot + facing * state.mCornerLookahead;
    const bool movingFlat = v.x * v.x + v.z * v.z > 0.01f && !standing;
    const float firstStep =
        SignOf(AngleDifference(std::atan2(v.x, v.z), state.mHeading)) * -HEADING_STEP;

    // The way ahead: turn so that the camera sees past the corner the actor runs at.
    if (movingFlat && Cast(state, ahead, view.mPosition + view.mLook * BEYOND_CAMERA, nullptr)) {
        const float h0 = state.mHeading;
        state.mHeading = SearchAngle(state, view, ahead, false, h0, firstStep, nullptr);
        const float x = std::clamp(AngleDifference(state.mHeading, h0), -limit, limit);
        state.mHeading = h0 + x;
        state.mDesiredHeading += x;
    }

    // The actor: turn off a wall between the pivot and the camera at once.
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    tCameraCastHit hit;
    if (movingFlat && Cast(state, state.mPivot, view.mPosition + view.mLook * BEYOND_CAMERA, &hit) &&
        std::fabs(hit.mNormal.y) <= 0.9f) {
        const float h0 = state.mHeading;
        const float step = SignOf(AngleDifference(std::atan2(v.x, v.z), h0)) * -HEADING_STEP;
        state.mHeading = SearchAngle(state, view, state.mPivot, false, h0, step, nullptr);
        const float x = AngleDifference(state.mHeading, h0);
        state.mHeading = h0 + x;
        state.mDesiredHeading += x;
    }

    // Over or under what blocks the view.
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    if (v.LengthSquared() > 0.01f && !standing && (view.mPosition - state.mPivot).Length() > 0.3f &&
        Cast(state, view.mPosition + view.mLook * BEYOND_CAMERA, state.mPivot, &hit) &&
        std::fabs(hit.mNormal.y) < 0.99f) {
        const float p0 = state.mPitch;
        const float step = SignOf(AngleDifference(0.0f, p0)) * PITCH_STEP;
        bool clear = false;
        float found = SearchAngle(state, view, state.mPivot, true, p0, step, &clear);
        if (!clear) found = SearchAngle(state, view, state.mPivot, true, p0, -step, &clear);
        const float x = std::clamp(AngleDifference(found, p0), -limit, limit);
        state.mPitch = p0 + x;
    }
}

// ---- Fading what blocks the view ----

float MakePropsTransparent::HeldPropOpacity(float poleLength) {
    return std::clamp((poleLength - 1.0f) * 0.71428573f * 0.9f + 0.1f, 0.1f, 1.0f);
}

void MakePropsTransparent::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    cCameraLogicEvaluator::ComputeViewFromState(view, state, 0);
    const auto fadeAlong = [&](const COORD3& from, const COORD3& to) {
        if (state.mEvaluator == nullptr) return;
        tCameraCastHit hits[MAX_HITS];
        const int32_t count = state.mEvaluator->CastTransparency(state, from, to, hits, MAX_HITS);
        for (int32_t i = 0; i < count; ++i) {
            const cPhysicsObject* body = hits[i].mObject;
            if (cHumanActor* actor = ActorOfBody(state.mScene, body)) {
                actor->mCameraFading = FadeActorTowards(actor->mCameraFade, actor->mCameraFading, mOpacity,
                                                        state.mDeltaTime);
                continue;
            }
            cProp* prop = PropOfBody(state.mScene, body);
            if (prop == nullptr) continue;
            const cDynamicProp* dynamic = prop->IsDynamic() ? static_cast<const cDynamicProp*>(prop) : nullptr;
            if (dynamic != nullptr && dynamic->GetParentAsActor() != nullptr) {
                // What an actor holds fades only when the camera comes close.
                if (state.mPoleLength < HELD_FADE_POLE_LENGTH)
                    prop->FadeTowards(HeldPropOpacity(state.mPoleLength), state.mDeltaTime);
                continue;
            }
            prop->FadeTowards(mOpacity, state.mDeltaTime);
        }
    };
    fadeAlong(state.mPivot, view.mPosition);
    if (mRaysFromNeck && state.mActor != nullptr)
        fadeAlong(GetTrackedBonePosition(*state.mActor, BONE_NECK), view.mPosition);
}

// ---- The actor clear of the camera ----

void KeepActorClearOfCamera::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    cCameraLogicEvaluator::ComputeViewFromState(view, state, cCameraLogicEvaluator::VIEW_CLAMP_DISTANCE);
    auto* actor = dynamic_cast<cHumanActor*>(state.mActor);
    if (actor == nullptr) return;
    const COORD3 head =
        actor->GetStatusInfo().GetVehicle() != nullptr ? state.mPivot : GetTrackedBonePosition(*actor, BONE_HEAD);
    if (mHideActorInstead) {
        actor->mCameraOffset = COORD3(0.0f, 0.0f, 0.0f);
        actor->mHiddenFromCamera = true;
        actor->mCameraOffsetSet = true;
        return;
    }
    const float d = (view.mPosition - head).Length();
    if (d < mClearance) {
        actor->mCameraOffset = view.mLook * (mClearance - d);
        actor->mHiddenFromCamera = false;
        actor->mCameraOffsetSet = true;
    }
}
