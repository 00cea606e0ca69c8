// The transitioners' acceptance tests and destination times.
#include "source/common/animation/animtransitioners.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/animation/animpools.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/animation/animstates.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

// The normalised start of the event in the workspace, when it has one.
bool FindEventStart(const cAnimStateWorkspace* workspace, uint32_t hash, float* start) {
    // The event's length is asked for only because GetEventWindow writes it, and it is dropped
    // here. The start is a fraction of layer 0's length, so it can go straight into SetTime.
    float length = 0.0f;
    return workspace != nullptr && workspace->GetEventWindow(hash, start, &length);
}

// The source's time counting a wrap as one whole animation played.
float PlayedTime(const cAnimStateWorkspace& source) { return source.mTime + (source.HasWrapped() ? 1.0f : 0.0f); }

// Stands in a fixed text for a state without a name, so that the %s of the log line is not given a
// null pointer.
const char* StateName(int32_t state) {
    const char* name = FindAnimStateName(state);
    return name != nullptr ? name : "no state";
}

// The immediate and bool transitioners' destination time; a missing event gives the fallback, or
// leaves the time when there is none.
void SetSyncedOrEventTime(const cImmediateTransitioner& transitioner, cAnimStateWorkspace* source,
                          cAnimStateWorkspace* destination, bool missingGivesZero) {
    if (destination == nullptr) return;
    // Syncing wins over the destination event. Without a source the destination keeps its time,
    // and the event is not tried instead.
    if (transitioner.mSyncWithDest) {
        if (source != nullptr) destination->SetTime(source->mTime);
        return;
    }
    if (!transitioner.mUseDestEvent) return;
    float start = 0.0f;
    if (FindEventStart(destination, transitioner.mDestEvent, &start))
        destination->SetTime(start);
    else if (missingGivesZero)
        destination->SetTime(0.0f);
}

}  // namespace

void cGenericTransitioner::RegisterProperties() {
    cAnimStateTransitioner::RegisterProperties();
    RegisterAnimProperty("UseDestEvent", ANIM_PROPERTY_BOOL, &mUseDestEvent);
    RegisterAnimProperty("DestEvent", ANIM_PROPERTY_ID, &mDestEvent);
}

bool cGenericTransitioner::CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace*) {
    if (source == nullptr || source->mLayerCount <= 0) return true;
    return PlayedTime(*source) >= 0.999f;
}

void cGenericTransitioner::SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
    if (destination == nullptr) return;
    if (mUseDestEvent) {
        float start = 0.0f;
        // An event that the destination lacks leaves its time as it was; the overshoot below is
        // not used as a fallback.
        if (FindEventStart(destination, mDestEvent, &start)) destination->SetTime(start);
        return;
    }
    const float played = source != nullptr ? PlayedTime(*source) : 0.0f;
    // Carries the overshoot of a wrapped source into the destination so that the motion runs on
    // without a hitch: 1.02 played starts it at 0.02.
    if (played > 1.0f)
        destination->SetTime(played - std::floor(played));
    else
        destination->mTime = 0.0f;
}

void cGenericFootTransitioner::RegisterProperties() {
    cAnimStateTransitioner::RegisterProperties();
    RegisterAnimProperty("Event", ANIM_PROPERTY_ID, &mEvent);
}

// Depends only on the event being active on the source's actor, not on the time played; without a
// source or an actor it refuses.
bool cGenericFootTransitioner::CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace*) {
    const cGameActor* actor = source != nullptr ? source->mActor : nullptr;
    return actor != nullptr && actor->HasActiveAnimEvent(mEvent);
}

void cGenericFootTransitioner::SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
    if (destination == nullptr) return;
    const cGameActor* actor = source != nullptr ? source->mActor : nullptr;
    // Anything but an active left foot event takes the right foot's start, also when there is no
    // actor to ask.
    const bool left = actor != nullptr && actor->HasActiveAnimEvent(LEFT_FOOT_EVENT);
    float start = 0.0f;
    // A destination without the foot event starts from 0.
    if (!FindEventStart(destination, left ? LEFT_FOOT_START : RIGHT_FOOT_START, &start)) start = 0.0f;
    destination->SetTime(start);
}

void cImmediateTransitioner::RegisterProperties() {
    cAnimStateTransitioner::RegisterProperties();
    RegisterAnimProperty("DestEvent", ANIM_PROPERTY_ID, &mDestEvent);
    RegisterAnimProperty("UseDestEvent", ANIM_PROPERTY_BOOL, &mUseDestEvent);
    RegisterAnimProperty("SyncWithDest", ANIM_PROPERTY_BOOL, &mSyncWithDest);
}

void cImmediateTransitioner::SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
    SetSyncedOrEventTime(*this, source, destination, true);
}

// The flag is asked for only once an actor is found, and the animation's time plays no part.
bool cBoolTransitioner::CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace*) {
    cGameActor* actor = source != nullptr ? source->mActor : nullptr;
    return actor != nullptr && actor->GetStatusInfo().ConsumeTransitionFlag();
}

void cBoolTransitioner::SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
    // Unlike the immediate transitioner, a missing destination event leaves the time alone instead
    // of setting it to 0.
    SetSyncedOrEventTime(*this, source, destination, false);
}

void cEventBasedTransitioner::RegisterProperties() {
    cAnimStateTransitioner::RegisterProperties();
    RegisterAnimProperty("Event", ANIM_PROPERTY_ID, &mEvent);
    RegisterAnimProperty("DestinationEvent", ANIM_PROPERTY_ID, &mDestinationEvent);
    RegisterAnimProperty("SyncWithDest", ANIM_PROPERTY_BOOL, &mSyncWithDest);
    RegisterAnimProperty("InvertTime", ANIM_PROPERTY_BOOL, &mInvertTime);
}

bool cEventBasedTransitioner::Finish() {
    // 0xFFFFFFFF means that no destination event was given. SetDestinationTime goes by this flag,
    // so it must be worked out after the properties have their values.
    mHasDestinationEvent = mDestinationEvent != 0xFFFFFFFFu;
    return true;
}

bool cEventBasedTransitioner::CanTransition(cAnimStateWorkspace* source, cAnimStateWorkspace* other) {
    if (source == nullptr) return true;
    const cGameActor* actor = source->mActor;
    if (actor != nullptr && actor->HasActiveAnimEvent(mEvent)) return true;
    // The plain time is tested here, without counting a wrap: a looping source that has just
    // wrapped to 0.02 goes on waiting for its event.
    if (source->mTime < 0.999f) return false;
    // Layers requested but not built yet are built now, so that the event can be found.
    source->RebuildIfNeeded();
    if (const cAnimEvent* event = source->FindEvent(mEvent)) {
        const float start = event->mTime;
        const float length = event->mDuration;
        const float frame = source->GetLayerLength(0) * source->mTime;
        // Event times are in frames, so the normalised time is scaled by layer 0's length first.
        // In 60 frames at time 1, an event at frame 40 has already begun and the change is
        // refused, while one at frame 70 can't be reached and falls through to the forced change
        // below.
        if (start < frame) {
            if (mEvent != COMBO_BRANCH_EVENT) return false;
            const cAnimStateController* own = source->mController;
            const cAnimStateController* theirs = other != nullptr ? other->mController : nullptr;
            const bool sameState = own != nullptr && theirs != nullptr && own->mCurrentState == theirs->mCurrentState;
            // The combo event alone has a way out: once its window is over and both workspaces'
            // controllers are in the same state, the change is let through. With start 40 and
            // length 10, frame 60 is past 50 and passes; frame 45 is still inside and does not.
            if (frame > start + length && sameState) {
                const cAnimRef* ref = source->mLayerCount > 0 ? source->mLayers[0].mAnimRef : nullptr;
                dbLog("Anim %X looped to itself outside of the combo branch-out event\n",
                      ref != nullptr ? ref->mAnimHash : 0u);
                return true;
            }
            return false;
        }
    }
    // The event is missing or lies beyond the end: the change must not wait for it for ever.
    const cAnimRef* ref = source->mLayerCount > 0 ? source->mLayers[0].mAnimRef : nullptr;
    const cAnimStateController* controller = source->mController;
    dbLog("Anim %X is either missing event %X or the event is set beyond the end of the anim\n",
          ref != nullptr ? ref->mAnimHash : 0u, mEvent);
    dbLog("Actor was trying to get from %s to %s.\n",
          StateName(controller != nullptr ? controller->mCurrentState : ANIMSTATE_MAX),
          StateName(controller != nullptr ? controller->mDesiredState : ANIMSTATE_MAX));
    return true;
}

void cEventBasedTransitioner::SetDestinationTime(cAnimStateWorkspace* source, cAnimStateWorkspace* destination) {
    if (!mHasDestinationEvent || destination == nullptr) return;
    float destinationStart = 0.0f;
    float destinationLength = 0.0f;
    if (!destination->GetEventWindow(mDestinationEvent, &destinationStart, &destinationLength)) return;
    float start = 0.0f;
    float length = 0.0f;
    // Syncing needs a source that has the event as well; failing that, the destination starts
    // where its own event begins.
    if (!mSyncWithDest || source == nullptr || !source->GetEventWindow(mEvent, &start, &length)) {
        destination->SetTime(destinationStart);
        return;
    }
    const float x = WindowProgress(source->mTime, start, length);
    // Places the destination as far into its window as the source is into its own. With x at 0.25,
    // a window from 0.5 of length 0.2 gives 0.55, or 0.65 when inverted.
    destination->SetTime(destinationStart + destinationLength * (mInvertTime ? 1.0f - x : x));
}

void cTransitionHint::RegisterProperties() {
    RegisterAnimProperty("Dest", ANIM_PROPERTY_INT, &mDest);
    RegisterAnimProperty("Next", ANIM_PROPERTY_INT, &mNext);
}
