// Movement events: survivor scaling, flight and jump bookkeeping, turning within limits for actors
// and zombies, and the ride value.
#include "source/common/animation/events/movementevents.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/playerinterface.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/events/eventsupport_local.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

constexpr float FRAMES_PER_SECOND = 30.0f;

// A missing scene or a frame time of zero reads as one thirtieth of a second, so the turn limits
// and the window test below work with a positive step.
float FrameTimeOf(const cScene* scene) {
    const float dt = scene != nullptr ? scene->GetFrameTime() : 0.0f;
    return dt > 0.0f ? dt : 1.0f / FRAMES_PER_SECOND;
}

// Both ends of the range count as mercenaries.
bool IsMercenaryBody(const cZombieInfo& zombie) {
    return zombie.mBodyType >= BODYTYPE_FIRST_MERCENARY && zombie.mBodyType <= BODYTYPE_LAST_MERCENARY;
}

// Both of the zombie's animation slots play.
bool IsZombieBlending(const cZombieInfo& zombie) {
    // An animation of 0 marks an empty slot, and a zombie without animation info reads as not
    // blending.
    const tZombieAnimInfo* info = zombie.GetAnimInfo();
    return info != nullptr && info->mSlots[0].mAnimation != 0 && info->mSlots[1].mAnimation != 0;
}

}  // namespace

// ---- cScaleSurvivorEvent ----

void cScaleSurvivorEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("TargetScale", ANIM_PROPERTY_FLOAT, &mTargetScale);
    RegisterAnimProperty("RestoreScale", ANIM_PROPERTY_BOOL, &mRestoreScale);
}

void cScaleSurvivorEvent::OnActorGainFocus(cGameActor* actor) const {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc == nullptr) return;
    tSurvivorScale& scale = npc->mScale;
    scale.mCurrent = actor->GetScale().y;
    scale.mOverride = true;
    scale.mTarget = mTargetScale;
    // Restoring takes precedence over TargetScale and goes back to the character's own factor, or
    // to 1.0 for an actor without a character definition.
    if (mRestoreScale) {
        const cNPCItem* character = actor->GetCharacterDefinition();
        scale.mTarget = character != nullptr ? character->mScaleFactors[1] : 1.0f;
    }
    // A window of no length reaches the target at once rather than dividing by nothing.
    const float updates = mDuration * FRAMES_PER_SECOND;
    scale.mStep = updates > 0.0f ? (scale.mTarget - scale.mCurrent) / updates : 0.0f;
    if (!(updates > 0.0f)) scale.mCurrent = scale.mTarget;
}

void cScaleSurvivorEvent::OnActorUpdate(cGameActor* actor) const {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    if (npc != nullptr) npc->mScale.mCurrent += npc->mScale.mStep;
}

void cScaleSurvivorEvent::OnActorLoseFocus(cGameActor* actor) const {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    // The step is added per update whatever the frame time, so the sum may fall short of the
    // target or pass it. Setting the target here makes the final scale exact, also when the event
    // ends early.
    if (npc != nullptr) npc->mScale.mCurrent = npc->mScale.mTarget;
}

// ---- cFlyingEvent ----

void cFlyingEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("IgnoreCollisions", ANIM_PROPERTY_BOOL, &mIgnoreCollisions);
}

void cFlyingEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    status.mFlightStart = actor->GetPosition();
    // The start position is kept for each flight, but the height and times belong to the take-off
    // alone; a later flight must not overwrite them.
    if (mNameOrNumber != TAKE_OFF_KEY) return;
    status.mTakeOffHeight = actor->GetPosition().y;
    const cScene* scene = animevents::SceneOf(actor);
    const float now = scene != nullptr ? scene->GetElapsedSeconds() : 0.0f;
    status.mTakeOffTimes[0] = now;
    status.mTakeOffTimes[1] = now;
}

// The take-off only raises the flying marks and leaves the collision and movement flags alone.
// With another key the actor no longer counts as flying, and the animation drives its movement
// instead.
void cFlyingEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    if (mNameOrNumber == TAKE_OFF_KEY) {
        status.mFlying = true;
        status.mFlyUpdate = true;
        return;
    }
    status.mFlying = false;
    bool ignoreCollisions = mIgnoreCollisions;
    // During a blend the event's own animation must still be among the workspace's layers. If it
    // is not, or there is no workspace, collisions stay on even though the property asks to ignore
    // them, and the miss is recorded in the status.
    const cAnimStateController* main = actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    if (main != nullptr && main->IsBlending()) {
        const cAnimStateWorkspace* workspace = main->GetCurrentWorkspace();
        int32_t layers = 0;
        if (workspace != nullptr) workspace->GetLayerRequests(&layers);
        bool found = false;
        for (int32_t layer = 0; workspace != nullptr && layer < layers && !found; ++layer)
            found = workspace->GetLayerAnimHash(layer) == mNameOrNumber;
        if (!found) {
            ignoreCollisions = false;
            status.mMissingFlyAnimation = true;
        }
    }
    status.mAnimDrivenMove = true;
    status.mIgnoreCollisions = ignoreCollisions;
    status.mFlyUpdate = true;
}

// ---- cJumpEvent ----

void cJumpEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("InAir", ANIM_PROPERTY_BOOL, &mInAir);
}

void cJumpEvent::OnActorGainFocus(cGameActor* actor) const {
    if (actor == nullptr) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    // Only the grounded part of the jump resets the action time and stores the start position, so
    // the in-air part keeps the position where the jump began. The height is refreshed by both.
    if (!mInAir) {
        const cScene* scene = animevents::SceneOf(actor);
        if (cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
            input->ClearActionTime(actor, JUMP_ACTION);
        actor->GetStatusInfo().mEventRecords.mJumpStartPosition = actor->GetPosition();
    }
    status.mJumpHeight = actor->GetPosition().y;
}

void cJumpEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr || !mInAir) return;
    tHandMoveEventStatus& status = actor->GetStatusInfo().mHandMove;
    status.mInAir = true;
    status.mLandingBytes[0] = status.mLandingBytes[1] = 0;
}

// ---- cCanTurnEvent ----

void cCanTurnEvent::RegisterProperties() {
    cAnimEvent::RegisterProperties();
    RegisterAnimProperty("LimitRateOfTurn", ANIM_PROPERTY_BOOL, &mLimitRateOfTurn);
    RegisterAnimProperty("RateOfTurn", ANIM_PROPERTY_FLOAT, &mRateOfTurn);
}

float cCanTurnEvent::LimitActorTurn(float current, float wanted, float weight, float frameTime) const {
    // The difference is in radians, and the response reaches 1 at a tenth of PI (18 degrees). At 9
    // degrees r is 0.5, so the square response asks for a quarter of the difference, 2.25 degrees,
    // and the cubic one for an eighth. Small corrections are thus softened before the limit
    // applies.
    const float f = AngleDifference(wanted, current);
    const float r = 10.0f * std::fabs(f) / PI;
    const float response = std::fmin(gCubicTurnResponse ? r * r * r : r * r, 1.0f);
    const float k = weight >= 0.86f ? 15.0f : 7.0f;
    // The absolute value keeps the clamp's lower bound below its upper one even for a negative
    // rate. At 1/30 s, weight 1 and rate 0.1 the step is at most 0.05 radians.
    const float limit = std::fabs(frameTime * k * mRateOfTurn);
    return current + std::clamp(f * response, -limit, limit);
}

float cCanTurnEvent::LimitZombieTurn(float current, float wanted, int32_t turnMode, float frameTime) const {
    if (turnMode != tZombieBodyPart::TURN_MODE_LIMITED) return current;
    const float limit = std::fabs(frameTime * 15.0f * mRateOfTurn);
    return current + std::clamp(AngleDifference(wanted, current), -limit, limit);
}

void cCanTurnEvent::OnActorUpdate(cGameActor* actor) const {
    if (actor == nullptr) return;
    cScene* scene = animevents::SceneOf(actor);
    cAIManager* ai = animevents::AIManagerOf(scene);
    // Weapon aiming takes precedence over both ways of turning below.
    if (ai != nullptr && ai->IsWeaponAimActive()) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mHandMove.mMovementMode == tHandMoveEventStatus::MOVEMENT_AIM_HEADING) {
        float d = AngleDifference(status.mAimHeading, actor->GetHeading());
        // The rate is per update, not per second: the limit holds whatever the frame time.
        if (mLimitRateOfTurn) d = std::copysign(std::fmin(std::fabs(d), mRateOfTurn), d);
        actor->SetHeading(actor->GetHeading() + d);
        return;
    }
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    float point[3] = {};
    float weight = 0.0f;
    // The comparison is negated so that a weight that is not a number is refused too.
    if (input == nullptr || !input->GetTargetA(actor, point, &weight) || !(weight > 0.5f)) return;
    // Heading 0 looks along +z and a quarter turn along +x, hence x comes first.
    float wanted = std::atan2(point[0], point[2]);
    if (mLimitRateOfTurn) wanted = LimitActorTurn(actor->GetHeading(), wanted, weight, FrameTimeOf(scene));
    actor->SetHeading(wanted);
    cDynamicProp* held = status.GetHeldObject();
    // Actors holding an object of this kind also move a fixed step per update towards the target
    // point, not along the limited heading. For a point at x 3, z 4 the length is 5, so the
    // position changes by 0.012 in x and 0.016 in z.
    if (held != nullptr && IsActorOfKind(held, PUSHED_ACTOR_KIND)) {
        const float length = std::sqrt(point[0] * point[0] + point[2] * point[2]);
        // A target point straight above or below gives no direction to divide by, so the actor
        // stays where it is.
        if (length > 0.0f) {
            COORD3 position = actor->GetPosition();
            position.x += PUSHED_STEP * point[0] / length;
            position.z += PUSHED_STEP * point[2] / length;
            actor->SetPosition(position);
        }
    }
}

void cCanTurnEvent::OnZombieBegin(cZombieInfo* zombie) const {
    if (zombie == nullptr || zombie->mBodyPart == nullptr || !IsMercenaryBody(*zombie)) return;
    zombie->mBodyPart->mTurnReference = zombie->GetHeading();
    // A negative time means the turn has not started; the first update that spreads the turn
    // replaces it with the animation time.
    zombie->mBodyPart->mTurnStartTime = -1.0f;
}

void cCanTurnEvent::OnZombieUpdate(cZombieInfo* zombie) const {
    if (zombie == nullptr || zombie->mBodyPart == nullptr) return;
    tZombieBodyPart& body = *zombie->mBodyPart;
    const bool blending = IsZombieBlending(*zombie);
    const float dt = FrameTimeOf(animevents::SceneOf(zombie));
    const float heading = zombie->GetHeading();
    if (!IsMercenaryBody(*zombie)) {
        if (blending) return;
        float wanted = body.mTargetHeading;
        if (mLimitRateOfTurn) wanted = LimitZombieTurn(heading, wanted, body.mTurnMode, dt);
        // The threshold is tested after limiting, so the step itself must exceed one degree. At
        // 1/30 s a rate of 0.1 allows 0.05 radians and passes, while 0.03 allows 0.015 and leaves
        // the desired heading unchanged.
        if (std::fabs(AngleDifference(wanted, heading)) > ZOMBIE_MIN_TURN) zombie->SetDesiredHeading(wanted);
        return;
    }
    const float offset = WrapAngle(body.mTurnOffset);
    // A mercenary with a turn offset holds its heading while blending, limited or not. Past that
    // return only limited turns remain; unlimited ones go on to the timed turn below.
    if (mLimitRateOfTurn || (offset != 0.0f && blending)) {
        if (offset != 0.0f && blending) return;
        float wanted = body.mTargetHeading;
        if (mLimitRateOfTurn) wanted = LimitZombieTurn(heading, wanted, body.mTurnMode, dt);
        zombie->SetDesiredHeading(wanted);
        return;
    }
    // Spread the remaining turn over what is left of the window, in seconds since the turn started
    // (the animation time of the first update); once nothing is left of it the heading snaps.
    const tZombieAnimInfo* info = zombie->GetAnimInfo();
    const float now = info != nullptr ? info->mSlots[0].mTime : 0.0f;
    if (body.mTurnStartTime < 0.0f) body.mTurnStartTime = now;
    const float left = mDuration / FRAMES_PER_SECOND - (now - body.mTurnStartTime);
    // Requiring more than one frame also keeps the division below away from zero and negative
    // times.
    if (!(left > dt)) {
        zombie->SetHeading(body.mTargetHeading);
        return;
    }
    // Dividing what remains by the time left gives an even speed. With 0.8 radians, 1 s left and
    // frames of 0.25 s, it turns 0.2, then 0.6 / 0.75 * 0.25 = 0.2 again, and the last 0.2 is the
    // snap.
    zombie->SetHeading(heading + AngleDifference(body.mTargetHeading, heading) / left * dt);
}

// ---- cRideableEvent ----

void cRideableEvent::OnActorGainFocus(cGameActor* actor) const {
    // Only the actor's own machine changes the ride, and the held object must be a rideable.
    if (!animevents::IsLocalActor(actor)) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    cDynamicPropExtension* extension = held != nullptr ? held->GetExtension() : nullptr;
    cRideable* ride = extension != nullptr ? extension->AsRideable() : nullptr;
    if (ride == nullptr) return;
    float& value = status.mHandMove.mRideValue;
    // A negative maximum is raised to 0 so that the clamp's bounds stay in order. From 0.75 with a
    // step of 0.5 and a maximum of 1, the value stops at 1.
    value = std::clamp(value + ride->mRideStep, 0.0f, std::fmax(ride->mRideMaximum, 0.0f));
    if (ride->mRideControllerKind == cRideable::RIDE_CONTROLLER_FULL) ride->mRideControllerValue = 1.0f;
}
