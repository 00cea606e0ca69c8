// The position and turn warpers: each moves or turns the actor over a window of the animation its
// workspace plays, through the actor's position and heading or the status's requested velocity.
#include <algorithm>
#include <cmath>

#include "library/renderlib/common/animationposer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/events/turnwarpersyncevent.h"
#include "source/common/animation/stategraphclasses.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"

namespace {

// The smallest time step, window or length the warpers treat as more than nothing. It is so small
// that it only keeps divisions away from zero and does not filter short frames. Where it is
// compared with a squared distance, it stands for a length of 1e-10.
constexpr float STEP_EPSILON = 1e-20f;
// The animation's end as the warpers sample it: just before the time wraps or clamps.
constexpr float END_SAMPLE_TIME = 0.999998f;
// One frame at 30 a second.
constexpr float FRAME_SECONDS = 0.033333335f;
constexpr float FALL_ACCELERATION = 9.81f;
// One over twice FALL_ACCELERATION, 1 / 19.62, so the two must change together. It turns a launch
// speed into the seconds until the jump's apex: 9.81 gives half a second.
constexpr float INVERSE_TWO_GRAVITY = 0.050968397f;
constexpr float ONE_DEGREE = 0.017453292f;
constexpr float DUMP_HEADING_RATE = 0.05f;
constexpr float BOARD_SLOW_FACTOR = 0.1f;
const COORD3 WORLD_UP(0.0f, 1.0f, 0.0f);

void MoveBy(cGameActor& actor, const COORD3& delta) { actor.SetPosition(actor.GetPosition() + delta); }

// A NaN fails both tests and comes back unchanged, so callers rule out a zero divisor before they
// clamp a quotient.
float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// The yaw a root rotation carries: its angle about its axis, negated for an axis that points down.
float YawOf(const QUAT& rotation) {
    COORD3 axis;
    float angle = 0.0f;
    rotation.ToAxisAngle(axis, angle);
    return axis.y < 0.0f ? -angle : angle;
}

// The root joint of layer 0's root channel at a normalised time; false without one. The poser's time
// is put back: the root motion samples it afresh each frame.
bool SampleRootAt(cAnimStateWorkspace& workspace, float time, TRANSFORM* out) {
    if (workspace.mLayerCount <= 0) return false;
    // The posers are read only after the rebuild, because a state that has just asked for its
    // layers may not have their animations bound yet.
    workspace.RebuildIfNeeded();
    cAnimationPoser* poser = workspace.mLayers[0].mPosers[POSE_CHANNEL_ROOT];
    if (poser == nullptr || poser->GetAnimation() == nullptr || poser->GetJointCount() == 0) return false;
    const float saved = poser->mTime;
    poser->SetNormalizedTime(time);
    poser->Update();
    *out = poser->GetJoints()[0];
    // Only the time is restored. The poser's joints keep the sampled pose until its next update,
    // which is why the root joint is copied out first.
    poser->mTime = saved;
    return true;
}

// A difference of turn fractions in (-2, 2) brought into [-0.5, 0.5] and back to radians.
float WrapTurnFraction(float u) {
    // The first step brings the value into [-1, 1] and the second into half a turn either way. For
    // example 1.8 becomes 0.8 and then -0.2, a turn of -72 degrees. One pass of each is enough
    // only because the input lies within two turns.
    if (u > 1.0f)
        u -= 1.0f;
    else if (u < -1.0f)
        u += 1.0f;
    if (u > 0.5f)
        u -= 1.0f;
    else if (u < -0.5f)
        u += 1.0f;
    return u * TWO_PI;
}

// b - a, each heading first reduced to its fraction of a turn, then wrapped as WrapTurnAngle does.
float HeadingDifference(float b, float a) {
    // A heading that is not finite counts as no difference, so a bad value stops a turn instead of
    // spreading into the actor's heading. From 170 to -170 degrees the fractions differ by -0.944,
    // which wraps to 0.056: 20 degrees the short way, not 340 back.
    if (!std::isfinite(a) || !std::isfinite(b)) return 0.0f;
    float ub = b * INV_TWO_PI, ua = a * INV_TWO_PI;
    return WrapTurnFraction((ub - std::trunc(ub)) - (ua - std::trunc(ua)));
}

// True for a remote actor unless it is a survivor NPC. cPosWarper uses this test; the boss warpers
// turn away remote actors by IsRemote alone.
bool Skips(const cGameActor& actor) { return actor.IsRemote() && !actor.IsSurvivorNPC(); }

cScene* SceneOf(const cGameActor& actor) { return actor.GetGameScene(); }

// Walks from the scene to the AI manager to the minigame manager and gives null as soon as one of
// them is absent, so callers need a single check.
cMiniGameManager* MinigamesOf(const cGameActor& actor) {
    cScene* scene = SceneOf(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetMiniGameManager() : nullptr;
}

// Faces the pike minigame's player locator when the heading is more than a degree off it.
void FacePikeLocator(cGameActor& actor) {
    const cMiniGameManager* minigames = MinigamesOf(actor);
    COORD3 locator;
    if (minigames == nullptr || !minigames->GetPikePlayerLocatorPosition(actor.GetPlayerIndex(), &locator)) return;
    const COORD3 to = locator - actor.GetPosition();
    // An actor standing on the locator has no direction to face, so its heading is left alone.
    // Height plays no part in the test or in the facing.
    if (to.x * to.x + to.z * to.z < STEP_EPSILON) return;
    // Headings run from +z towards +x, hence atan2(x, z): a locator straight along +x gives 90
    // degrees. The same order of arguments serves the tracking warper, and the sine and cosine
    // pairs below match it.
    const float facing = std::atan2(to.x, to.z);
    if (std::fabs(HeadingDifference(facing, actor.GetHeading())) > ONE_DEGREE) actor.SetHeading(facing);
}

// The pivot bone's world position; false without one the skeleton has.
bool PivotPosition(cGameActor& actor, int32_t bone, COORD3* out) {
    // On failure the output is left untouched, so callers must test the result before they use the
    // position. The index is also checked against the actor's bone count before the matrix is
    // asked for.
    if (bone == tTurnRecord::NO_BONE) return false;
    const int32_t index = actor.FindBoneIndex(bone);
    if (index < 0 || index >= actor.GetNumBones()) return false;
    MATRIX44 world;
    actor.GetObjectNodeWorldMatrix(world, index, false, 2);
    *out = world.GetTranslation();
    return true;
}

}  // namespace

float WrapTurnAngle(float angle) {
    // Anything not finite gives 0. Otherwise whole turns are dropped towards zero, which leaves a
    // fraction within (-1, 1) that keeps its sign: 450 degrees is 1.25 turns, then 0.25, then 90
    // degrees, while 270 degrees comes back as -90.
    if (!std::isfinite(angle)) return 0.0f;
    const float u = angle * INV_TWO_PI;
    return WrapTurnFraction(u - std::trunc(u));
}

// ---- cPosWarper ----

void cPosWarper::OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) {
    // The record must be filled and enabled before the state gains focus, since a disabled warp is
    // neither set up here nor moved by Apply.
    if (workspace == nullptr || actor == nullptr || Skips(*actor)) return;
    tPositionWarpRecord& warp = actor->GetStatusInfo().mWarp.mPositionWarp;
    if (warp.mDisabled) return;
    actor->SetHeading(warp.mTargetHeading);
    // The move is the target offset negated: a target offset of (0, 0, 1) carries the actor by (0,
    // 0, -1) over the window. The heading is set first, so the start heading stored next is the
    // one the actor holds after the snap.
    warp.mOffset = -warp.mTargetOffset;
    warp.mStartHeading = actor->GetHeading();
    warp.mStartPosition = actor->GetPosition();
    // The window in frames of the animation, as the step compares it with the frames played: counted
    // from the state's start, a window already passed still lies behind the frames to come.
    const cAnimEvent* start = workspace->FindEvent(WINDOW_START_EVENT);
    const cAnimEvent* end = workspace->FindEvent(WINDOW_END_EVENT);
    warp.mWindowStart = start != nullptr ? start->mTime : 0.0f;
    warp.mWindowEnd = end != nullptr ? end->mTime : 1.0f;
    warp.mWindowLength = warp.mWindowEnd - warp.mWindowStart;
    warp.mStarted = false;
}

// Spreads the record's offset over the window's frames. The workspace's normalised times are
// scaled by layer 0's length to get the frames this step covers, the part outside the window is
// cut off, and what remains moves the actor by its share. With a window from 10 to 20, the step
// from 8 to 12 counts two frames and moves a fifth of the offset.
void cPosWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr || Skips(*actor)) return;
    tPositionWarpRecord& warp = actor->GetStatusInfo().mWarp.mPositionWarp;
    if (warp.mDisabled) return;
    const float length = workspace->GetLayerLength(0);
    const float a = workspace->mPreviousTime * length;
    const float d = workspace->mTime * length;
    if (warp.mWindowEnd > a && d > warp.mWindowStart) {
        float f = d - a;
        if (a < warp.mWindowStart)
            f -= warp.mWindowStart - a;
        else if (d > warp.mWindowEnd)
            f -= d - warp.mWindowEnd;
        // A step that covers no frames returns before the warp is marked as started, so a paused
        // animation does not use up the first-step correction below.
        if (f < STEP_EPSILON) return;
        if (!warp.mStarted) {
            // A state entered inside its window has fewer frames left to cover the same offset.
            // With a window from 10 to 20 and a first step from 15, the length shrinks from 10 to
            // 5 and a one-frame step moves a fifth. This must happen once, on the first step, or
            // the shares would add up to more than the whole.
            warp.mWindowLength -= std::max(0.0f, a - warp.mWindowStart);
            warp.mStarted = true;
        }
        // A window of no frames (its events at one frame, or entered at its very end) moves the whole
        // offset at once rather than dividing by nothing.
        const float part = warp.mWindowLength > STEP_EPSILON ? std::min(f / warp.mWindowLength, 1.0f) : 1.0f;
        MoveBy(*actor, warp.mOffset * part);
    } else if (warp.mWindowEnd <= d && !warp.mStarted) {
        // The window has gone by without a step inside it, so the whole offset is applied now.
        // Marking the warp as started keeps later frames from applying it again.
        MoveBy(*actor, warp.mOffset);
        warp.mStarted = true;
    }
}

void cPosWarper::OnLoseFocus(cAnimStateWorkspace*, cGameActor* actor) {
    // Shuts the record when the state ends, so a later state with this warper does not repeat an
    // old offset. The flag has to be cleared again before the next warp can run.
    if (actor != nullptr) actor->GetStatusInfo().mWarp.mPositionWarp.mDisabled = true;
}

// ---- cSimplePosWarper ----

void cSimplePosWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    tSimplePositionRecord& record = actor->GetStatusInfo().mWarp.mSimplePosition;
    // The offset is not worked out here but on the first Apply at full blend weight. This call
    // only remembers where the actor stood and faced.
    record.mArmed = false;
    record.mStoredHeading = actor->GetHeading();
    record.mStoredPosition = actor->GetPosition();
}

void cSimplePosWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    tSimplePositionRecord& record = actor->GetStatusInfo().mWarp.mSimplePosition;
    if (!record.mArmed) {
        // Nothing moves while the state is still blending in. The time lost this way is made up in
        // one move when the record arms.
        if (workspace->mBlendWeight < 1.0f) return;
        TRANSFORM end;
        if (!SampleRootAt(*workspace, END_SAMPLE_TIME, &end)) return;
        // The root's travel at the end of the animation is kept level and turned into the actor's
        // heading. The offset then runs from the point that travel leads to, starting at the
        // actor's present position, back to the position stored on gaining focus.
        const COORD3 flat(end.mTranslation.x, 0.0f, end.mTranslation.z);
        const COORD3 turned = QUAT::FromAxisAngle(WORLD_UP, actor->GetHeading(), false).RotateVector(flat);
        record.mOffset = record.mStoredPosition - (actor->GetPosition() + turned);
        record.mArmed = true;
        // Makes up the share of the offset for the time already played. Armed with a previous time
        // of 0.25 and a time of 0.3, the actor gets 0.25 of the offset here and 0.05 from the line
        // below, so the shares reach the whole offset at time 1.
        MoveBy(*actor, record.mOffset * workspace->mPreviousTime);
    }
    MoveBy(*actor, record.mOffset * (workspace->mTime - workspace->mPreviousTime));
}

void cSimplePosWarper::OnLoseFocus(cAnimStateWorkspace*, cGameActor* actor) {
    // The heading goes back to the one stored on gaining focus, even if the warp never armed and
    // whatever turned the actor in between.
    if (actor != nullptr) actor->SetHeading(actor->GetStatusInfo().mWarp.mSimplePosition.mStoredHeading);
}

// ---- cPikePosWarper ----

void cPikePosWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor != nullptr) FacePikeLocator(*actor);
}

void cPikePosWarper::Apply(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    const cScene* scene = SceneOf(*actor);
    // Only the local user's own player is held to its slot, and only while the main controller is
    // in the shuffle state with no animation request waiting. A pending request means the actor is
    // about to leave that state, so it is no longer pulled back.
    if (scene == nullptr || actor->GetPlayerIndex() != scene->GetLocalUserPlayer()) return;
    if (actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) != PIKE_SHUFFLE_STATE) return;
    if (actor->GetStatusInfo().HasAnimRequest()) return;
    FacePikeLocator(*actor);
    const cMiniGameManager* minigames = MinigamesOf(*actor);
    COORD3 slot;
    if (minigames != nullptr && minigames->GetPikeSlotPosition(actor->GetPlayerIndex(), &slot))
        actor->SetPosition(slot);
}

// ---- cLoopTransYWarper ----

void cLoopTransYWarper::OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    tLoopTranslationRecord& record = status.mWarp.mLoopTranslation;
    TRANSFORM end;
    record.mEndHeight = SampleRootAt(*workspace, END_SAMPLE_TIME, &end) ? end.mTranslation.y : 0.0f;
    // The start height is taken from the actor's current root motion, not sampled, and serves
    // twice: as the base of the lift and as the height written back into the root joint.
    record.mStartHeight = actor->GetRootMotion().mTranslation.y;
    record.mDone = false;
    record.mLoop = true;
}

void cLoopTransYWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    tLoopTranslationRecord& record = actor->GetStatusInfo().mWarp.mLoopTranslation;
    // The lift happens once per focus, either at the animation's end or when the weight is below
    // one in the second half. A weight below one in the first half does not count, so blending in
    // does not set it off. With a root that starts at 0.9 and ends at 3.9, the actor rises by 3.
    if (!record.mDone && (workspace->mTime >= 1.0f || (workspace->mBlendWeight < 1.0f && workspace->mTime > 0.5f))) {
        record.mLoop = true;
        record.mDone = true;
        MoveBy(*actor, COORD3(0.0f, record.mEndHeight - record.mStartHeight, 0.0f));
    }
    // From the lift until focus is lost the root joint's height is overwritten on each call, and
    // the actor's own position carries the height gained.
    if (!record.mDone) return;
    // The loop starts again at the height it began at, so the root motion carries no fall back.
    cAnimationPoser* root = workspace->GetOutput(POSE_CHANNEL_ROOT);
    if (root != nullptr && root->GetJointCount() > 0) root->GetJoints()[0].mTranslation.y = record.mStartHeight;
}

void cLoopTransYWarper::OnLoseFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    tLoopTranslationRecord& record = actor->GetStatusInfo().mWarp.mLoopTranslation;
    record.mDone = false;
    record.mLoop = false;
}

// ---- cTurnWarper ----

void cTurnWarper::OnGainFocus(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    tTurnRecord& turn = status.mWarp.mTurn;
    // The record starts from its defaults, so a return further down leaves no amount, end or
    // anchor bone of an earlier turn behind.
    turn = tTurnRecord{};
    turn.mStartHeading = actor->GetHeading();
    turn.mStartTime = workspace->mTime;
    // The state has just asked for its layers; their lengths come with the animations bound to them.
    workspace->RebuildIfNeeded();
    const float length = workspace->GetLayerLength(0);
    // An animation of no frames has no end to measure its own turn at, and no window to turn over.
    if (!(length > 0.0f)) return;
    // The sample time for the animation's own turn, normally one frame at 30 a second before the
    // end. At a data rate of 30 and a length of 60 frames this is 1 - 1/60, about 0.983. If the
    // animation has an OWN_TURN_EVENT, its start is used instead, but no earlier than the present
    // time.
    float e = 1.0f - workspace->GetDataRate() * FRAME_SECONDS / length;
    float start = 0.0f, window = 0.0f;
    if (workspace->GetEventWindow(OWN_TURN_EVENT, &start, &window)) e = std::max(start, workspace->mTime);
    float ownTurn = 0.0f;
    TRANSFORM at, now;
    if (SampleRootAt(*workspace, e, &at) && SampleRootAt(*workspace, workspace->mTime, &now))
        ownTurn = HeadingDifference(YawOf(at.mRotation), YawOf(now.mRotation));
    // The animation's own rotation is credited first and the warper adds only the rest. For a
    // desired heading of 90 degrees, an actor facing 0 and an animation that turns 60 by itself,
    // the amount is 30. The result is the short way round, at most half a turn.
    turn.mAmount = HeadingDifference(status.mDesiredHeading, actor->GetHeading() + ownTurn);
    float frames = 0.0f;
    turn.mEnd = workspace->GetFramesToEvent(TURN_END_EVENT, &frames) ? frames : -1.0f;
    if (const cAnimEvent* sync = workspace->FindEvent(TURN_WINDOW_EVENT)) {
        turn.mEnd = sync->mDuration;
        // The class index must be tested before the cast, because other event classes can stand at
        // this event and have no pivot bone to read.
        turn.mAnchorBone = sync->mClassIndex == CLASS_cTurnWarperSyncEvent
                               ? static_cast<const cTurnWarperSyncEvent*>(sync)->mPivotBone
                               : tTurnRecord::NO_BONE;
        // Remembers where the pivot bone is now, so that Apply can hold it there. A bone the
        // skeleton lacks clears the anchor and the turn runs without one.
        if (!PivotPosition(*actor, turn.mAnchorBone, &turn.mAnchorPosition)) turn.mAnchorBone = tTurnRecord::NO_BONE;
    }
}

// Turns the actor by the amount worked out on gaining focus, in one of three ways: eased over the
// sync event's window, at an even rate up to the end event, or eased over the rest of the
// animation. The eased ways set the heading from the start heading, so they replace other turning;
// the even one adds to the present heading.
void cTurnWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const float t0 = workspace->mPreviousTime, t1 = workspace->mTime;
    if (t1 - t0 < STEP_EPSILON) return;
    const float length = workspace->GetLayerLength(0);
    if (!(length > 0.0f)) return;
    const tTurnRecord& turn = actor->GetStatusInfo().mWarp.mTurn;
    const cAnimEvent* window = workspace->FindEvent(TURN_WINDOW_EVENT);
    if (window != nullptr) {
        const float x0 = window->mTime / length, w = window->mDuration / length;
        if (t1 < x0 || t1 > x0 + std::max(w, 0.0f)) return;
        // A window of no frames turns the whole amount on the frame that reaches its start.
        const float x = w > STEP_EPSILON ? Clamp01((t1 - x0) / w) : 1.0f;
        actor->SetHeading(turn.mStartHeading + TurnEase(x) * turn.mAmount);
        COORD3 pivot;
        // The pivot is looked up after the heading is set, and the actor is shifted by the gap to
        // the anchor, so that the body turns about this bone and not about the actor's origin.
        if (PivotPosition(*actor, turn.mAnchorBone, &pivot)) MoveBy(*actor, turn.mAnchorPosition - pivot);
    } else if (turn.mEnd > 0.0f) {
        if (t1 * length > turn.mEnd) return;
        // The share is the frames stepped over the frames up to the end event. With an amount of
        // 90 degrees, an end of 30 frames and a step of two frames, the heading gains 6 degrees.
        actor->SetHeading(actor->GetHeading() + (t1 - t0) * turn.mAmount * length / turn.mEnd);
    } else {
        // Without an end or a window the turn eases over what is left of the animation from where the
        // state began.
        const float left = 1.0f - turn.mStartTime;
        const float x = left > STEP_EPSILON ? Clamp01((t1 - turn.mStartTime) / left) : 1.0f;
        actor->SetHeading(turn.mStartHeading + TurnEase(x) * turn.mAmount);
    }
}

// ---- cTrackingTurnWarper ----

void cTrackingTurnWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    float start = 0.0f, length = 0.0f;
    if (workspace->GetEventWindow(NO_TRACKING_EVENT, &start, &length)) return;
    // The turn is complete at the start of the end event, or at the animation's end without one.
    // The share of the gap to close grows with time: with an end at 0.5 and a time of 0.25, half
    // the present gap is closed. From the end on the share is 1 and the actor faces the target
    // exactly.
    const float b = workspace->GetEventWindow(cTurnWarper::TURN_END_EVENT, &start, &length) ? start : 1.0f;
    // A turn that ends at the very start is a turn done at once.
    const float c = b > STEP_EPSILON ? Clamp01(workspace->mTime / b) : 1.0f;
    const tTrackingTargetRecord& target = actor->GetStatusInfo().mWarp.mTrackingTarget;
    COORD3 position;
    // An object target is tried as an actor first and then as a prop with a transform. If neither
    // resolves, or a zombie target is marked dead, the heading stays as it is.
    if (target.mKind == tTrackingTargetRecord::KIND_OBJECT) {
        if (const cGameActor* other = target.mObject.GetActor())
            position = other->GetPosition();
        else if (const cDynamicProp* prop = target.mObject.GetProp(); prop != nullptr && prop->mTransform != nullptr)
            position = prop->mTransform->mPosition;
        else
            return;
    } else if (target.mKind == tTrackingTargetRecord::KIND_ZOMBIE && target.mZombie != nullptr) {
        const tZombiePriorityCalcInfo* info = target.mZombie->GetPriorityCalcInfo();
        if (info != nullptr && info->Has(tZombiePriorityCalcInfo::DEAD)) return;
        position = target.mZombie->GetPosition();
    } else {
        return;
    }
    const COORD3 to = position - actor->GetPosition();
    const float facing = std::atan2(to.x, to.z);
    actor->SetHeading(actor->GetHeading() + HeadingDifference(facing, actor->GetHeading()) * c);
}

// ---- cStrafeDirWarper ----

void cStrafeDirWarper::Apply(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    const cScene* scene = SceneOf(*actor);
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (ai == nullptr || !ai->IsWeaponAimActive()) return;
    const tWarperRecords& warp = actor->GetStatusInfo().mWarp;
    const COORD3 from = actor->GetPosition() - warp.mStrafeCentre;
    // The actor keeps its level distance from the centre and its height; only its place on the
    // circle changes. At (3, 4) from the centre with a strafe heading of 90 degrees, the radius is
    // 5 and the actor is put at (5, 0).
    const float radius = std::sqrt(from.x * from.x + from.z * from.z);
    const COORD3 placed(warp.mStrafeCentre.x + std::sin(warp.mStrafeHeading) * radius, actor->GetPosition().y,
                        warp.mStrafeCentre.z + std::cos(warp.mStrafeHeading) * radius);
    actor->SetPosition(placed);
}

// ---- cWheelBarrowDumpingPositionWarper ----

void cWheelBarrowDumpingPositionWarper::Apply(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr || actor->GetStatusInfo().mAttachedPushable.Get() == nullptr) return;
    const cScene* scene = SceneOf(*actor);
    const cMinigamesAssetManager* arena = scene != nullptr ? scene->GetMinigamesAssetManager() : nullptr;
    if (arena == nullptr || !arena->IsActive()) return;
    // Eases the heading towards 0 by a twentieth of what is left per call: 1 radian becomes 0.95,
    // then 0.9025.
    actor->SetHeading(actor->GetHeading() + (0.0f - actor->GetHeading()) * DUMP_HEADING_RATE);
}

// ---- cBossTurnPositionWarper ----

void cBossTurnPositionWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr || actor->IsRemote()) return;
    tBossTurnRecord& turn = actor->GetStatusInfo().mWarp.mBossTurn;
    if (!turn.mEnabled) return;
    // The flag is cleared before the time check, so it stays false on a frame in which no time
    // passes or no turn event is active.
    turn.mActive = false;
    if (workspace->mTime - workspace->mPreviousTime < STEP_EPSILON) return;
    if (actor->FindActiveAnimEvent(STEP_TURN_EVENT, cGameActor::NUM_ANIM_CONTROLLERS) != nullptr) {
        turn.mActive = true;
        const float d = HeadingDifference(turn.mGoalHeading, turn.mReferenceHeading);
        // The step of the boss's own turn events comes with the boss pieces; until then every step
        // event reads with a flag byte of 0, which takes the record's default step.
        const float step = std::copysign(std::fabs(turn.mDefaultStep), d);
        if (std::fabs(d) > turn.mThreshold) {
            // The step takes the sign of the difference and is cut to the difference itself when
            // that is smaller, so a turn does not overshoot: with 0.02 left and a step of 0.05 the
            // actor turns 0.02. The sum kept in mAccumulated is the base the target turn below
            // measures from.
            const float by = std::fabs(d) < std::fabs(step) ? d : step;
            actor->SetHeading(actor->GetHeading() + by);
            turn.mAccumulated += by;
        }
    }
    if (const cAnimEvent* event = actor->FindActiveAnimEvent(TARGET_TURN_EVENT, cGameActor::NUM_ANIM_CONTROLLERS)) {
        turn.mActive = true;
        actor->SetHeading(
            BossTargetTurnHeading(actor->GetHeading(), turn.mAccumulated, turn.mTargetHeading, event->mDuration));
    }
}

float BossTargetTurnHeading(float heading, float accumulated, float target, float duration) {
    // Works from the accumulated heading as base: the way from there to the target is split over
    // the event's duration and one thirtieth of a second of it is taken per call. With a base of
    // 0, a target of 90 degrees and a duration of 1 the step is 3 degrees, so 30 becomes 33. At 88
    // the step would pass the target, so the result is 90.
    const float remaining = WrapTurnAngle(target - accumulated);
    // An event of no length lands on the target at once.
    const float step = duration > 0.0f ? WrapTurnAngle(remaining / duration * FRAME_SECONDS) : remaining;
    if (std::fabs(WrapTurnAngle(heading - accumulated) + step) < std::fabs(remaining)) return heading + step;
    return accumulated + remaining;
}

// ---- cBossJumpPositionWarper ----

void cBossJumpPositionWarper::Apply(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr || actor->IsRemote()) return;
    tWarperRecords& warp = actor->GetStatusInfo().mWarp;
    tBossJumpRecord& jump = warp.mBossJump;
    const float duration = jump.mEndTime - jump.mStartTime;
    // A jump of no time has no speed to reach its target with.
    if (!(duration > 0.0f)) {
        jump.mRising = false;
        return;
    }
    // The rise is slowed at twice FALL_ACCELERATION, so reaching the target after the duration T
    // takes g * T plus the height gained over T. A level jump of one second starts at 9.81 and
    // reaches its apex after half a second.
    const float vy = FALL_ACCELERATION * duration - (jump.mStart.y - jump.mTarget.y) / duration;
    COORD3 direction(jump.mTarget.x - jump.mStart.x, 0.0f, jump.mTarget.z - jump.mStart.z);
    const float distance = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    // A jump straight up has no level direction. The fallback is harmless because the speed is
    // then practically zero; it only avoids dividing by nothing.
    direction = distance > STEP_EPSILON ? direction * (1.0f / distance) : COORD3(0.0f, 0.0f, 1.0f);
    const float speed = distance / duration;
    const float elapsed = actor->GetStatusInfo().Now() - jump.mStartTime;
    const float rise = vy * INVERSE_TWO_GRAVITY;
    float g = 0.0f;
    jump.mRising = rise > elapsed;
    // The share of the launch speed that is left falls evenly to 0 at the apex. Dividing by the
    // rise time is left to the rising branch; after the apex the requested vertical speed is 0.
    if (jump.mRising) g = 1.0f - elapsed / rise;
    warp.mRequestedVelocity.mVelocity = COORD3(direction.x * speed, g * vy, direction.z * speed);
    warp.mRequestedVelocity.mSet = true;
}

// ---- cRerodiHitWarper ----

void cRerodiHitWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    if (workspace->mTime - workspace->mPreviousTime < STEP_EPSILON) return;
    tWarperRecords& warp = actor->GetStatusInfo().mWarp;
    const tHitFlightRecord& flight = warp.mHitFlight;
    const bool timed = flight.mDuration >= STEP_EPSILON;
    // A flight of no duration is over.
    const float s = timed ? Clamp01((actor->GetStatusInfo().Now() - flight.mStartTime) / flight.mDuration) : 1.0f;
    // The level axis at right angles to the hit heading. Over the flight the up axis turns about
    // it by half a circle, standing level at the middle.
    const COORD3 across(std::cos(flight.mHitHeading), 0.0f, -std::sin(flight.mHitHeading));
    actor->SetUpAxis(QUAT::FromAxisAngle(across, s * PI, false).RotateVector(WORLD_UP));
    if (!timed) return;
    // The vertical share falls from 1 through 0 at mid-flight to -1 at the end, so rise and fall
    // cancel out. A flight of one second over a distance of 4 moves at 4 along the heading and
    // starts upwards at 9.81.
    const float e = s < 0.5f ? 1.0f - 2.0f * s : -2.0f * std::max(0.0f, s - 0.5f);
    const float speed = flight.mDistance / flight.mDuration;
    warp.mRequestedVelocity.mVelocity =
        COORD3(std::sin(flight.mHitHeading) * speed, e * flight.mDuration * FALL_ACCELERATION,
               std::cos(flight.mHitHeading) * speed);
    warp.mRequestedVelocity.mSet = true;
}

// ---- cRideableWarper ----

void cRideableWarper::Apply(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    tWarperRecords& warp = actor->GetStatusInfo().mWarp;
    const COORD3 forward = actor->GetObjectForwardVector();
    const float b = warp.mBoardSpeed;
    if (!warp.mSteering) {
        warp.mRequestedVelocity.mVelocity = forward * b;
        warp.mRequestedVelocity.mSet = true;
        return;
    }
    const COORD3& steer = warp.mSteeringDirection;
    const float along = forward.x * steer.x + forward.y * steer.y + forward.z * steer.z;
    // Takes the part of the forward vector that lies along the steering direction away and keeps
    // the rest, scaled to length one, so the board moves at right angles to that direction. This
    // needs a steering direction of length one. If nothing is left, no velocity is requested on
    // this call.
    COORD3 across = forward - steer * along;
    const float size = std::sqrt(across.x * across.x + across.y * across.y + across.z * across.z);
    if (size < STEP_EPSILON) return;
    across = across * (1.0f / size);
    const float u = BOARD_SLOW_FACTOR * b;
    // The speed drops from the full board speed at a steering y of 1 to a tenth of it at 0. With a
    // board speed of 10 and a y of 0.8 it is 8.2. The clamp orders its bounds with min and max
    // because a negative board speed puts the slow one above the full one.
    const float s = b + (u - b) * (1.0f - steer.y);
    warp.mRequestedVelocity.mVelocity = across * std::clamp(s, std::min(u, b), std::max(u, b));
    warp.mRequestedVelocity.mSet = true;
}
