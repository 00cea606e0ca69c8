// The scripted goal, which plays one animation state a script, a cinematic or a logic asked for, and
// the remote-animation goal of an actor another machine animates.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/assets/gameactors/actorgoals.h"

struct cAnimRequest;

class cScriptedGoal : public cGoal {
public:
    static constexpr const char* BROADCAST_FILE = "source/common/assets/gameactors/goals/scriptedgoal";
    static constexpr int32_t NO_STATE = 891;
    static constexpr int32_t STATE_OUTFIT_POSE = 451;
    // The events the goal plays by: the scripted object on and off, the animation's own finish, the
    // hold release and the object's notice.
    static constexpr uint32_t EVENT_OBJECT_ON = 0xbbce023du;
    static constexpr uint32_t EVENT_OBJECT_OFF = 0x9d97e1feu;
    static constexpr uint32_t EVENT_FINISH = 0x2522c0u;
    static constexpr uint32_t EVENT_RELEASE = 0xe66014adu;
    static constexpr uint32_t EVENT_NOTIFY = 0xc7069c34u;
    static constexpr float END_TIME = 0.9999f;
    static constexpr float EXACT_END_TIME = 1.0f;
    static constexpr float JUMP_AHEAD_SECONDS = 1.0f;
    static constexpr float FRAME_SECONDS = 0.033333335f;
    // The states whose end the peers and the HUD hear of: a revival and the reviver's feeding.
    static constexpr int32_t STATE_FEEDING = 150;
    static constexpr int32_t STATE_REVIVAL = 627;
    static constexpr int32_t AV_EVENT_SCRIPT_REVIVAL = 135;
    static constexpr int32_t AV_EVENT_REVIVED_ALONE = 138;
    static constexpr int32_t ATTACH_STATE_DROP = 4;
    // The broadcast lines of the held prop's drop and use at the end of a feeding, in a network game
    // and offline.
    static constexpr int32_t LINE_NET_DROP = 299;
    static constexpr int32_t LINE_NET_PROP_ACTION = 303;
    static constexpr int32_t LINE_DROP = 168;
    static constexpr int32_t LINE_PROP_ACTION = 172;
    // The pending request's flag bytes the goal reads beyond the block's own: a hit may interrupt it;
    // the goal put it there; it stays when the animation ends.
    static constexpr int32_t REQUEST_INTERRUPTIBLE = 3;
    static constexpr int32_t REQUEST_KEEP = 5;
    static constexpr int32_t REQUEST_FROM_SCRIPT = 6;

    // The parameter block a request copies in; the values here are the ones Exit puts back.
    struct tParams {
        int32_t mState = NO_STATE;
        int32_t mEndState = NO_STATE;
        int32_t mWords[2] = {};
        // Who and what the request names, carried for the goal as the logic found them; the held
        // object only by identity, never followed.
        tActorHandle mTargetActor;
        const void* mHeldObject = nullptr;
        tPropHandle mScriptedObject;  // the object whose effect the goal switches; none when clear
        int32_t mWord = 0;
        uint8_t mEventByte = 0;  // react to the release and notice events
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        float mStartTime = 0.0f;  // seconds into the animation
        uint8_t mRestart = 0;
        uint8_t mUseHeading = 0;
        uint8_t mExactEnd = 0;
        uint8_t mClearRequest = 0;
    };

    using cGoal::cGoal;
    void Reset() override { mObjectOn = false; }
    // The pending request's position and heading, when it carries them, place the actor.
    void Enter() override;
    void Exit() override;
    bool Update() override;
    bool ForgetObject(const void* object) override;
    // The block from a pending request: its state, end state, flag byte, position and heading; the
    // request's flag bytes 1, 3, 2 and 5 give restart, use-heading, exact-end and clear-request.
    void SetFromAnimRequest(const cAnimRequest& request) { mParams = ParamsFromAnimRequest(request); }
    static tParams ParamsFromAnimRequest(const cAnimRequest& request);

    tParams mParams;
    bool mObjectOn = false;

private:
    void SwitchObject(bool on);
    // The end of a revival or a feeding: what the peers, the HUD and the held prop hear of it.
    void ExitRevivalOrFeeding(int32_t state);
};

// Hands the actor to the online AI each frame, which applies the record last received from the peer.
class cRemoteAnimGoal : public cGoal {
public:
    struct tParams {};
    using cGoal::cGoal;
    bool Update() override;
    // The actor's remote animation control is reset (the received record, a partner state in play).
    void Exit() override;
    tParams mParams;
};
