// The event base: its properties, the activation windows and focus calls on actors, the drive rule on
// zombies and the enumerated-property rule.
#include "source/common/animation/events/animevent.h"

#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/textscan.h"
#include "source/common/animation/animstates.h"

// Decides from frame numbers alone which events of an animation reference are live, and calls
// their hooks. On actors, the window test fills a list of event and workspace pairs for the frame,
// and comparing the previous list with the current one yields the lose, gain and update calls, so
// the caller has to keep both lists. Zombies need no list: their calls follow from the interval of
// the step, with separate functions for entering or leaving an animation part-way.
void cAnimEvent::RegisterProperties() {
    RegisterAnimProperty("Time", ANIM_PROPERTY_FLOAT, &mTime);
    RegisterAnimProperty("Duration", ANIM_PROPERTY_FLOAT, &mDuration);
}

namespace {

bool IsActiveInWindow(const cAnimEvent& event, float start, float end) {
    // The start is inclusive and the end exclusive, so an instant event at frame 12 misses the
    // window 10 to 12 and is caught once, by 12 to 14.
    return event.mTime + event.mDuration >= start && event.mTime < end;
}

}  // namespace

int32_t CountEventWindowHits(const cAnimEvent& event, float previousFrame, float currentFrame, float layerLength) {
    // With a layer length of 30, a frame from 28 to 2 tests 28 to 32 and 0 to 2. An event at 29
    // hits the first window only; one at 1 lasting 28 frames hits both and counts 2.
    if (previousFrame > currentFrame)
        return (IsActiveInWindow(event, previousFrame, layerLength + currentFrame) ? 1 : 0) +
               (IsActiveInWindow(event, 0.0f, currentFrame) ? 1 : 0);
    return IsActiveInWindow(event, previousFrame, currentFrame) ? 1 : 0;
}

bool cActiveAnimEventList::Add(const cAnimEvent* event, const void* workspace) {
    if (mCount >= CAPACITY) return false;
    mPairs[mCount++] = tActiveAnimEvent{event, workspace};
    return true;
}

bool cActiveAnimEventList::Contains(const tActiveAnimEvent& pair) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mPairs[i] == pair) return true;
    return false;
}

bool cActiveAnimEventList::AddActiveEvents(const cAnimRef& ref, const void* workspace, float previousFrame,
                                           float currentFrame, float layerLength) {
    for (int32_t i = 0; i < ref.GetEventCount(); ++i) {
        const cAnimEvent* event = ref.GetEvent(i);
        const int32_t hits = CountEventWindowHits(*event, previousFrame, currentFrame, layerLength);
        for (int32_t hit = 0; hit < hits; ++hit)
            if (!Add(event, workspace)) return false;
    }
    return true;
}

// Losses run before gains, so an event that starts as another ends has the last word on actor
// state both touch. A pair listed twice by a looped frame gets its calls twice, since Contains
// ignores how often a pair occurs.
void CallEventFocus(const cActiveAnimEventList& previous, const cActiveAnimEventList& current, cGameActor* actor) {
    for (int32_t i = 0; i < previous.GetCount(); ++i)
        if (!current.Contains(previous.Get(i))) previous.Get(i).mEvent->OnActorLoseFocus(actor);
    for (int32_t i = 0; i < current.GetCount(); ++i)
        if (!previous.Contains(current.Get(i))) current.Get(i).mEvent->OnActorGainFocus(actor);
    for (int32_t i = 0; i < current.GetCount(); ++i) current.Get(i).mEvent->OnActorUpdate(actor);
}

void DriveZombieEvents(const cAnimRef& ref, float a, float b, cZombieInfo* zombie) {
    for (const cStateGraphObject* child = ref.mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEventCategory(child->GetCategory())) continue;
        const cAnimEvent& event = *static_cast<const cAnimEvent*>(child);
        const float c = event.mTime;
        const float d = event.mTime + event.mDuration;
        if (d < c) continue;
        // One step can make all three calls: an instant event at 10 begins, updates and ends in
        // the step from 10 to 12. When a equals b, neither begin nor end can run.
        if (a <= c && b > c) event.OnZombieBegin(zombie);
        if (b >= c && a <= d) event.OnZombieUpdate(zombie);
        if (a <= d && b > d) event.OnZombieEnd(zombie);
    }
}

void BeginZombieEventsAt(const cAnimRef& ref, float frame, cZombieInfo* zombie) {
    for (const cStateGraphObject* child = ref.mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEventCategory(child->GetCategory())) continue;
        const cAnimEvent& event = *static_cast<const cAnimEvent*>(child);
        // Entering exactly at Time is left out because the next step then starts at Time and makes
        // the begin call itself; including it would begin the event twice.
        if (event.mTime < frame && frame <= event.mTime + event.mDuration) event.OnZombieBegin(zombie);
    }
}

void EndZombieEventsAt(const cAnimRef& ref, float frame, cZombieInfo* zombie) {
    for (const cStateGraphObject* child = ref.mFirstChild; child != nullptr; child = child->mNextSibling) {
        if (!IsEventCategory(child->GetCategory())) continue;
        const cAnimEvent& event = *static_cast<const cAnimEvent*>(child);
        if (event.mTime <= frame && frame < event.mTime + event.mDuration) event.OnZombieEnd(zombie);
    }
}

int32_t FinishEnumeratedName(cStringName& scratch, const char* const* names, int32_t count) {
    int32_t value = count;
    for (int32_t i = 0; i < count; ++i)
        if (CompareTextNoCase(scratch.GetText(), names[i], 0) == 0) {
            value = i;
            break;
        }
    scratch = cStringName::Empty();
    return value;
}
