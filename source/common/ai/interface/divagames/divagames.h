// Two of the Diva battle's games, objects of the scene's interface: the ice game (press OK to keep a
// score that decays inside a window) and the wire game (draw stick gestures in twelve timed windows).
// The battle starts them for an actor and resets them once one reports that it has finished; each
// sends its progress and result as "DivaMinigame" codes and its HUD record as an AV event.
#pragma once

#include <cstdint>

#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/interface/buttongame.h"

constexpr int32_t DIVA_WIRE_OBJECT_INDEX = 8;
constexpr int32_t DIVA_ICE_OBJECT_INDEX = 9;

// The "DivaMinigame" codes these games send.
enum eDivaCode : int32_t {
    DIVA_CODE_GOOD = 3,
    DIVA_CODE_WINDOW_FAILED = 4,
    DIVA_CODE_FINISHED = 5,
    DIVA_CODE_WON = 6,
    DIVA_CODE_LOST = 7,
    DIVA_CODE_WIRE_CUE_EARLY = 18,
    DIVA_CODE_WIRE_CUE_LATE = 19,
};

// AV event 75: the ice game's state (0 running, 1 over), score and percent of the time left.
class tAVDivaIceEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 75;
    tAVDivaIceEvent(int32_t state, int32_t score, int32_t percent)
        : tAVEvent(ID), mState(state), mScore(score), mPercent(percent) {}
    int32_t mState;
    int32_t mScore;
    int32_t mPercent;
};

// AV event 77: the wire game's window: HUD group, state (0 announce, 1 running, 2 passed, 3 failed, 4
// lift or game end), HUD slot and the fraction of the window left.
class tAVDivaWireEvent : public tAVEvent {
public:
    static constexpr int32_t ID = 77;
    tAVDivaWireEvent(int32_t group, int32_t state, int32_t slot, float fraction)
        : tAVEvent(ID), mGroup(group), mState(state), mSlot(slot), mFraction(fraction) {}
    int32_t mGroup;
    int32_t mState;
    int32_t mSlot;
    float mFraction;
};

class cDivaGameInterface : public cButtonGameInterface {
public:
    using cButtonGameInterface::cButtonGameInterface;
    cGameActor* GetActor() const { return mActor.Get(); }

protected:
    static constexpr const char* SOURCE_FILE = "source/common/ai/interface/divagames/divagames";
    // "DivaMinigame" (the game's action, the actor, the code, -1).
    void SendCode(int32_t action, int32_t code, int32_t line);
    // The actor, or null; a despawned actor resets the game.
    cGameActor* LiveActor();

    tActorHandle mActor;
};

class cDivaIceGameInterface : public cDivaGameInterface {
public:
    static constexpr int32_t ACTION = 0;
    explicit cDivaIceGameInterface(cScene* scene = nullptr) : cDivaGameInterface(scene, DIVA_ICE_OBJECT_INDEX) {}

    void Start(cGameActor* actor);
    int32_t Reset() override;
    void Update(float dt) override;

    float mStartTime = 0.0f;
    float mScore = 0.0f;
    float mTimeLeft = 0.0f;
    int32_t mPresses = 0;
    bool mResultSent = false;
};

class cDivaWireGameInterface : public cDivaGameInterface {
public:
    static constexpr int32_t ACTION = 2;
    static constexpr int32_t NUM_WINDOWS = 12;
    static constexpr int32_t RING_SIZE = 5;
    // Stick directions: up, right, down, left, centre, none (between two).
    enum eDirection : int32_t { DIR_UP = 0, DIR_RIGHT = 1, DIR_DOWN = 2, DIR_LEFT = 3, DIR_CENTRE = 4, DIR_NONE = 5 };
    static constexpr int32_t NO_GESTURE = 5;
    // The index after a lost game.
    static constexpr int32_t LOST_INDEX = 13;

    struct tWindow {
        float mStart = -1.0f;
        float mEnd = -1.0f;
        bool mDone = false;
        bool mLift = false;
        int32_t mType = NO_GESTURE;
        int32_t mGroup = 0;
        int32_t mSlot = 0;
    };

    explicit cDivaWireGameInterface(cScene* scene = nullptr) : cDivaGameInterface(scene, DIVA_WIRE_OBJECT_INDEX) {}

    void Start(cGameActor* actor);
    int32_t Reset() override;
    void Update(float dt) override;

    // The stick's direction by its angle (0 straight up, towards the right positive).
    static int32_t DirectionOf(float x, float y);
    // The ring, read cyclically from any entry equal to the pattern's first, holds the pattern.
    bool RingMatches(const int32_t* pattern, int32_t length) const;
    bool GestureMatches(int32_t type) const;
    void PushDirection(int32_t direction);

    float mStartTime = 0.0f;
    float mEndTime = -1.0f;
    int32_t mIndex = 0;
    int32_t mFails = 0;
    int32_t mLastDirection = DIR_NONE;
    int32_t mRing[RING_SIZE] = {DIR_NONE, DIR_NONE, DIR_NONE, DIR_NONE, DIR_NONE};
    int32_t mRingWrite = 0;
    bool mStarted = false;
    bool mWasInWindow = false;
    bool mGestureComplete = false;
    tWindow mWindows[NUM_WINDOWS];

private:
    void ClearRing();
    void Resolve(float now);
    void Lose(float now);
    void Post(int32_t window, int32_t state, float fraction);
};
