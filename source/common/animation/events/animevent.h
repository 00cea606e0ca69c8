// The base of every animation event: a stretch of frames of one animation that does something to the
// character playing it while it plays. One event object serves every character that plays its
// animation, so events keep no per-character state and their operations are const. Actors run the
// actor side from their controllers' active lists; zombies run the zombie side from their frame step.
#pragma once

#include <cstdint>

#include "source/common/animation/stategraphobjects.h"

class cAnimRef;
class cGameActor;
class cStringName;
class cZombieInfo;

class cAnimEvent : public cStateGraphObject {
public:
    void RegisterProperties() override;

    // Actor side: every frame while the event is active, the first frame it is active, and the first
    // frame it no longer is.
    virtual void OnActorUpdate(cGameActor* actor) const { (void)actor; }
    virtual void OnActorGainFocus(cGameActor* actor) const { (void)actor; }
    virtual void OnActorLoseFocus(cGameActor* actor) const { (void)actor; }
    // Zombie side: every step whose frame interval overlaps the event, and the steps whose interval
    // passes its start and its end.
    virtual void OnZombieUpdate(cZombieInfo* zombie) const { (void)zombie; }
    virtual void OnZombieBegin(cZombieInfo* zombie) const { (void)zombie; }
    virtual void OnZombieEnd(cZombieInfo* zombie) const { (void)zombie; }
    // A yes-or-no question about the event; only attacks answer yes.
    virtual bool Query() const { return false; }

    float mTime = 0.0f;      // the start, in frames
    float mDuration = 0.0f;  // the length in frames; 0 for an instant event
};

// The three categories that event classes report.
constexpr bool IsEventCategory(int32_t category) {
    return category == CATEGORY_ANIMEVENT || category == CATEGORY_AUDIOEVENT || category == CATEGORY_HASHAUDIOEVENT;
}

template <int32_t CATEGORY>
class cAnimEventOf : public cAnimEvent {
public:
    int32_t GetCategory() const override { return CATEGORY; }
};

// ---- Activation on actors ----

// In how many of a frame's windows the event is active (0, 1 or 2). The frame ran from the previous
// to the current frame; when it looped (previous after current) it has two windows, from the previous
// frame to the layer's length plus the current frame, and from 0 to the current frame. An event is
// active in a window when Time + Duration reaches the window's start and Time lies before its end.
int32_t CountEventWindowHits(const cAnimEvent& event, float previousFrame, float currentFrame, float layerLength);

// An event active on one workspace; the same event on two workspaces of a blend is two pairs.
struct tActiveAnimEvent {
    const cAnimEvent* mEvent = nullptr;
    const void* mWorkspace = nullptr;

    bool operator==(const tActiveAnimEvent&) const = default;
};

// The pairs active on a controller in one frame, kept in place: no allocation per frame.
class cActiveAnimEventList {
public:
    static constexpr int32_t CAPACITY = 64;

    void Clear() { mCount = 0; }
    // False, adding nothing, once the list is full: the surplus is not activated in that frame.
    bool Add(const cAnimEvent* event, const void* workspace);
    bool Contains(const tActiveAnimEvent& pair) const;
    int32_t GetCount() const { return mCount; }
    const tActiveAnimEvent& Get(int32_t index) const { return mPairs[index]; }

    // Adds a pair per window hit for every event of the reference. False when the list ran full.
    bool AddActiveEvents(const cAnimRef& ref, const void* workspace, float previousFrame, float currentFrame,
                         float layerLength);

private:
    tActiveAnimEvent mPairs[CAPACITY];
    int32_t mCount = 0;
};

// The focus calls between two frames' lists: lose focus for every pair of the previous list missing
// from the current one, gain focus for every pair new in the current one, then update for every pair
// of the current list.
void CallEventFocus(const cActiveAnimEventList& previous, const cActiveAnimEventList& current, cGameActor* actor);

// ---- Driving on zombies ----

// One step of a zombie over the frame interval (a, b] of the animation it plays: for every event of
// the reference in child order (skipping those that end before they start) begin when the interval
// passes its start, update while they overlap, end when it passes its end.
void DriveZombieEvents(const cAnimRef& ref, float a, float b, cZombieInfo* zombie);
// A zombie entering a state part-way: begin for every event whose window holds the frame
// (Time < frame <= Time + Duration).
void BeginZombieEventsAt(const cAnimRef& ref, float frame, cZombieInfo* zombie);
// A zombie leaving an animation part-way: end for every event whose window holds the frame
// (Time <= frame < Time + Duration).
void EndZombieEventsAt(const cAnimRef& ref, float frame, cZombieInfo* zombie);

// ---- Enumerated properties ----

// The finishing rule of an enumerated property read as text into a class's scratch string: the index
// of the first of the names equal to the text with case ignored, or the number of names when none is;
// the scratch string is emptied for the next object.
int32_t FinishEnumeratedName(cStringName& scratch, const char* const* names, int32_t count);

// ---- What the events did over a run ----

// Broadcasts the events sent, sends refused because another machine drives the actor, hits handed to
// hit processing and props spawned, since the program started.
struct tAnimEventTally {
    int64_t mBroadcasts = 0;
    int64_t mRemoteRefused = 0;
    int64_t mHits = 0;
    int64_t mSpawns = 0;
    // Hand, face and limb IK layers the events switched on.
    int64_t mLayerSwitches = 0;
};
tAnimEventTally GetAnimEventTally();
