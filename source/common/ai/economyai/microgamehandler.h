// The casino microgames' handler base every kind's handler derives from, with what their rules share,
// and the least forms of the kinds whose rules are not written yet.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBroadcastEvent;
class cDynamicProp;
class cEconomyAI;
class cGameActor;
class cMicroGame;
class cScene;

// A prop's name for the log: "" for none.
const char* MicroGamePropName(const cDynamicProp* prop);

class cMicroGameHandler {
public:
    // A ride judged by the rider's pad is judged on the rider's machine only: it tells the other
    // machines each judgement as this named event of the kind (value: the judgement), and they take it
    // rather than judge without the pad.
    static constexpr const char* RIDE_JUDGED_EVENT = "RideJudged";

    virtual ~cMicroGameHandler() = default;
    virtual void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) = 0;
    // The actor plays; a given prop becomes the running prop of its kind (its item's "Type").
    virtual void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor);
    // A given prop stops being the running prop of its kind; the handler is idle again.
    virtual void End(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor);
    virtual bool IsActive() const { return mActor.Get() != nullptr; }
    // A named event from an animation or a screen (the name's hash) with its value.
    virtual void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) = 0;
    // The kind's synchronisation broadcast event arrived.
    virtual void OnSync(const cBroadcastEvent&) {}
    // The game is over: the handler calls it itself, and an exclusive cinematic ends running games.
    virtual void Finish(cDynamicProp* prop) = 0;
    // Only the golf booth closes its screen here.
    virtual void Close() {}
    // Back to the construction values: the objects live for the run and a later initialisation
    // reuses them.
    virtual void Reset() { mActor.Clear(); }

    // The actor playing; an actor that went away reads as none.
    cGameActor* GetActor() const { return mActor.Get(); }
    // The economy AI the handler works for; it binds its handlers when it initialises them.
    void SetEconomy(cEconomyAI* economy) { mEconomy = economy; }

protected:
    // Every concrete Finish ends so: the actor goes to the booth as the actor to release, unless
    // another machine drives it.
    void HandOverActor(cDynamicProp* prop);
    // A game that goes on after its actor has left the booth (a told prophecy, a spinning wheel)
    // keeps its actor and running prop through End; its own Finish clears them.
    virtual bool OutlivesUse() const { return false; }

    // ---- What every kind's rules use ----
    // The actor is set and this machine drives it: only then are awards, notices and rumble given.
    bool IsLocalActor() const;
    cScene* GetScene() const;
    // The prop's booth state (0 entering, 1 idle, 2 playing, 3 won, 4 lost); nothing without a booth.
    static void SetPropState(cDynamicProp* prop, int32_t state);
    // The HUD event to the booth's screen (its item's "FEScreen"), for a local actor.
    void SendHud(cDynamicProp* prop, const char* name, int32_t value) const;
    // The HUD hidden: screen 0 and no name.
    void HideHud() const;
    // A front-end notice (audio-visual event 100) of a string id, or of a ready text, with its value.
    void ShowNotice(int32_t stringId, int32_t value) const;
    void ShowTextNotice(const char* text, int32_t value) const;
    static constexpr int32_t NOTICE_EVENT = 100;
    // Sends the judgement, as RIDE_JUDGED_EVENT of the kind, to the other machines only.
    void SendRideJudgement(int32_t kind, int32_t judgement) const;

    tActorHandle mActor;
    cEconomyAI* mEconomy = nullptr;
};

// The least form of a kind whose own rules are not written yet: it keeps the base's start and end,
// records what it is asked, and its Finish hands the actor back as every concrete Finish does.
class cRecordingMicroGameHandler : public cMicroGameHandler {
public:
    enum eCall : int32_t {
        CALL_UPDATE,
        CALL_START,
        CALL_END,
        CALL_EVENT,
        CALL_SYNC,
        CALL_FINISH,
        CALL_CLOSE,
        NUM_CALLS
    };

    void Update(cEconomyAI& economy, cDynamicProp* prop, float dt) override;
    void Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void End(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) override;
    void OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) override;
    void OnSync(const cBroadcastEvent& event) override;
    void Finish(cDynamicProp* prop) override;
    void Close() override;
    void Reset() override;

    int32_t GetCallCount(eCall call) const { return call >= 0 && call < NUM_CALLS ? mCalls[call] : 0; }
    // The prop of the last call that named one, and the last event's name and value.
    const cDynamicProp* GetLastProp() const { return mLastProp.Get(); }
    uint32_t GetLastEventName() const { return mLastEventName; }
    int32_t GetLastEventValue() const { return mLastEventValue; }
    // The order of the calls: each records its number in this sequence.
    int32_t GetLastCallNumber(eCall call) const { return call >= 0 && call < NUM_CALLS ? mCallNumbers[call] : 0; }

private:
    void Record(eCall call, cDynamicProp* prop);

    int32_t mCalls[NUM_CALLS] = {};
    int32_t mCallNumbers[NUM_CALLS] = {};
    int32_t mSequence = 0;
    tPropHandle mLastProp;
    uint32_t mLastEventName = 0;
    int32_t mLastEventValue = 0;
};
