// The casino microgames' handlers: the base every kind's handler derives from, and the handler
// objects of kinds 1 to 15 that the economy AI drives (kinds 4, 10 and 14 have none).
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"

class cBroadcastEvent;
class cDynamicProp;
class cEconomyAI;
class cGameActor;
class cMicroGame;

class cMicroGameHandler {
public:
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

protected:
    // Every concrete Finish ends so: the actor goes to the booth as the actor to release, unless
    // another machine drives it.
    void HandOverActor(cDynamicProp* prop);

    tActorHandle mActor;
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

// One class per microgame with a handler (the mechanical bull serves kinds 1 and 15), each the least
// form until the rules of its microgame are written.
class cMechanicalBullHandler final : public cRecordingMicroGameHandler {};
class cMoneyBoothHandler final : public cRecordingMicroGameHandler {};
class cGolfBoothHandler final : public cRecordingMicroGameHandler {};
class cGateHackHandler final : public cRecordingMicroGameHandler {};
class cWhispererMachineHandler final : public cRecordingMicroGameHandler {};
class cGyroscopeHandler final : public cRecordingMicroGameHandler {};
class cMoneyTossHandler final : public cRecordingMicroGameHandler {};
class cGiantWheelHandler final : public cRecordingMicroGameHandler {};
class cStandeeHandler final : public cRecordingMicroGameHandler {};
class cFitnessBikeHandler final : public cRecordingMicroGameHandler {};
class cPeepShowHandler final : public cRecordingMicroGameHandler {};

// The handler objects, one a kind with a handler: made with their economy AI and kept as long as
// it is, so that two game scenes of one process (a loopback session) never share a running game.
class cMicroGameHandlers {
public:
    // Null for kinds 4, 10, 14 and every kind outside 1 to 15.
    cMicroGameHandler* Get(int32_t kind);

private:
    cMechanicalBullHandler mFirstBull;
    cMoneyBoothHandler mMoneyBooth;
    cGolfBoothHandler mGolfBooth;
    cGateHackHandler mGateHack;
    cWhispererMachineHandler mWhispererMachine;
    cGyroscopeHandler mGyroscope;
    cMoneyTossHandler mMoneyToss;
    cGiantWheelHandler mGiantWheel;
    cStandeeHandler mStandee;
    cFitnessBikeHandler mFitnessBike;
    cPeepShowHandler mPeepShow;
    cMechanicalBullHandler mSecondBull;  // the second mechanical bull, kind 15
};
