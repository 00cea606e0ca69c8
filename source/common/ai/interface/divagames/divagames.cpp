/*
 * Runs the ice and wire games frame by frame and holds the code sending and actor check that the
 * Diva games share. Start resets a game and stores its actor; each Update then stops early while
 * paused or without a live actor. The ice game turns presses into a decaying score that is judged
 * when its time runs out. The wire game turns the stick into directions, collects them in a small
 * ring, compares the ring with the current window's patterns and resolves the window on a match or
 * when its time is over. After its result a game waits for a reaction time, then repeats the
 * finished code every frame until Reset.
 */
#include "source/common/ai/interface/divagames/divagames.h"

#include <cmath>

#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

constexpr float HALF_TURN = 3.14159265f;
constexpr float HALF_PI = 1.5707963f;

// The gestures by type: any of a type's patterns completes it.
struct tPattern {
    // Unused steps are zero, which is also DIR_UP, so the length has to say where a pattern ends.
    // It may not exceed RING_SIZE.
    int32_t mLength;
    int32_t mSteps[5];
};
// Steps are eDirection values. Type 0 is a clockwise turn through four directions from any start,
// type 1 the same anticlockwise.
constexpr tPattern TYPE_0[] = {{4, {3, 0, 1, 2}}, {4, {2, 3, 0, 1}}, {4, {1, 2, 3, 0}}, {4, {0, 1, 2, 3}}};
constexpr tPattern TYPE_1[] = {{4, {1, 0, 3, 2}}, {4, {2, 1, 0, 3}}, {4, {3, 2, 1, 0}}, {4, {0, 3, 2, 1}}};
// Left, down, right: a half turn through the bottom. Type 3 is clockwise from right to up, and
// type 4 a full anticlockwise turn from up back to up, which needs the whole ring.
constexpr tPattern TYPE_2[] = {{3, {3, 2, 1}}};
constexpr tPattern TYPE_3[] = {{4, {1, 2, 3, 0}}};
constexpr tPattern TYPE_4[] = {{5, {0, 3, 2, 1, 0}}};

// The windows' gesture types and HUD places; windows 3, 7 and 11 are lifts.
struct tWindowLayout {
    bool mLift;
    int32_t mType;
    int32_t mGroup;
    int32_t mSlot;
};
// Row k becomes window k in Start. The lifts' type 5 has no patterns, so GestureMatches is false
// for it.
constexpr tWindowLayout LAYOUT[cDivaWireGameInterface::NUM_WINDOWS] = {
    {false, 1, 0, 0}, {false, 1, 0, 1}, {false, 1, 0, 2}, {true, 5, 0, 0}, {false, 2, 1, 0}, {false, 3, 1, 1},
    {false, 4, 1, 2}, {true, 5, 1, 0},  {false, 0, 2, 0}, {false, 0, 2, 1}, {false, 0, 2, 2}, {true, 5, 2, 0},
};

}  // namespace

// ---- Shared ----

void cDivaGameInterface::SendCode(int32_t action, int32_t code, int32_t line) {
    // The action selects the event kind; whatever is neither ice nor wire, such as the fireworks
    // game's action 1, is sent as kind 1.
    cDivaMinigameBroadcastEvent event;
    if (action == cDivaIceGameInterface::ACTION)
        event.SetKind0(mActor.Get(), code, -1.0f);
    else if (action == cDivaWireGameInterface::ACTION)
        event.SetKind2(mActor.Get(), code, -1.0f);
    else
        event.SetKind1(mActor.Get(), code, -1.0f);
    Send(event, SOURCE_FILE, line);
}

cGameActor* cDivaGameInterface::LiveActor() {
    cGameActor* actor = mActor.Get();
    // A set handle without an actor means the actor has gone, while an unset one is just an idle
    // game. Reset is virtual, so the derived game's whole state is cleared; callers must return on
    // null.
    if (actor == nullptr && mActor.IsSet()) Reset();
    return actor;
}

// ---- Ice ----

void cDivaIceGameInterface::Start(cGameActor* actor) {
    if (actor == nullptr) return;
    Reset();
    mStartTime = Now();
    mActor = tActorHandle::Of(actor);
    mTimeLeft = gDivaBossTuning.mDivaIceTotalTime;
}

int32_t cDivaIceGameInterface::Reset() {
    mActor.Clear();
    mStartTime = mTimeLeft = mScore = 0.0f;
    mPresses = 0;
    mResultSent = false;
    return 0;
}

void cDivaIceGameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused()) return;
    cGameActor* actor = LiveActor();
    if (actor == nullptr) return;
    const tDivaBossTuning& tuning = gDivaBossTuning;
    // Time is counted by dt rather than by the scene clock, so paused frames cost nothing. It runs
    // on below zero, which later measures the reaction time.
    mTimeLeft -= dt;
    if (mTimeLeft > 0.0f) {
        if (IsPressed(*actor, PLAYERBUTTON_MINIGAME_OK)) {
            ++mPresses;
            SendCode(ACTION, DIVA_CODE_GOOD, __LINE__);
            mScore = std::fmin(mScore + tuning.mDivaIceOntimeScore, tuning.mDivaIceMaxScore);
        }
        // The decay is added, so the tuning value must be negative to lower the score: 50 with a
        // decay of -10 and a dt of 0.1 gives 49. It follows the cap on presses and stops at zero.
        mScore = std::fmax(mScore + tuning.mDivaIceDecay * dt, 0.0f);
        const float total = tuning.mDivaIceTotalTime;
        // The fraction is cut off, not rounded: 7.59 s left of 10 s shows 75.
        const int32_t percent = total > 0.0f ? static_cast<int32_t>(mTimeLeft / total * 100.0f) : 0;
        PostAV(tAVDivaIceEvent(0, static_cast<int32_t>(mScore), percent));
    } else {
        PostAV(tAVDivaIceEvent(1, static_cast<int32_t>(mScore), 0));
    }
    if (!(mTimeLeft > 0.0f) && !mResultSent) {
        // Both bounds are exclusive: with a window of 40 to 60, a score of exactly 60 loses.
        // mResultSent keeps the result to one code although this branch is reached every frame.
        const bool won = (mScore > tuning.mDivaIceWindowLow && mScore < tuning.mDivaIceWindowHigh) ||
                         tuning.mDivaAlwaysWinMinigame;
        SendCode(ACTION, won ? DIVA_CODE_WON : DIVA_CODE_LOST, __LINE__);
        mResultSent = true;
    }
    // Until the battle resets the game, which is its acknowledgement.
    if (mTimeLeft < -tuning.mDivaIceReactionTime) SendCode(ACTION, DIVA_CODE_FINISHED, __LINE__);
}

// ---- Wire ----

void cDivaWireGameInterface::Start(cGameActor* actor) {
    if (actor == nullptr) return;
    Reset();
    mActor = tActorHandle::Of(actor);
    mStartTime = Now();
    float previousEnd = mStartTime;
    for (int32_t k = 0; k < NUM_WINDOWS; ++k) {
        tWindow& window = mWindows[k];
        // Windows follow one another with a pause before each. With a period of 1 s and a length
        // of 3 s, window 0 runs from 1 to 4 s and window 1 from 5 to 8 s. Passing a window early
        // does not bring the next one forward.
        window.mStart = previousEnd + gDivaBossTuning.mDivaWireGestureWindowPeriod;
        window.mEnd = window.mStart + gDivaBossTuning.mDivaWireGestureWindowLength;
        window.mLift = LAYOUT[k].mLift;
        window.mType = LAYOUT[k].mType;
        window.mGroup = LAYOUT[k].mGroup;
        window.mSlot = LAYOUT[k].mSlot;
        previousEnd = window.mEnd;
    }
}

int32_t cDivaWireGameInterface::Reset() {
    mActor.Clear();
    mStartTime = 0.0f;
    mEndTime = -1.0f;
    mIndex = mFails = 0;
    ClearRing();
    mStarted = mWasInWindow = mGestureComplete = false;
    for (tWindow& window : mWindows) window = tWindow();
    return 0;
}

int32_t cDivaWireGameInterface::DirectionOf(float x, float y) {
    // Written as a negated test so that a stick value that is not a number also counts as centre.
    if (!(x * x + y * y >= WIGGLE_RADIUS * WIGGLE_RADIUS)) return DIR_CENTRE;
    // The arguments are swapped from the usual order to put 0 at straight up and +pi/2 at right.
    // With a tolerance of 0.5, a diagonal at 0.785 is too far from both and gives DIR_NONE.
    const float angle = std::atan2(x, y);
    const float tolerance = gDivaBossTuning.mDivaWireAngleTolerance;
    if (std::fabs(angle) < tolerance) return DIR_UP;
    if (angle > 0.0f && std::fabs(angle - HALF_PI) <= tolerance) return DIR_RIGHT;
    if (angle < 0.0f && std::fabs(angle + HALF_PI) <= tolerance) return DIR_LEFT;
    // Straight down is where the angle jumps between +pi and -pi, so both ends are tested.
    if (angle > HALF_TURN - tolerance || angle < -(HALF_TURN - tolerance)) return DIR_DOWN;
    return DIR_NONE;
}

void cDivaWireGameInterface::PushDirection(int32_t direction) {
    // A held direction is entered once, and the gaps between directions are ignored. The centre is
    // entered, so letting the stick go back in the middle of a gesture breaks the sequence.
    if (direction == DIR_NONE || direction == mLastDirection) return;
    mRing[mRingWrite] = direction;
    mRingWrite = (mRingWrite + 1) % RING_SIZE;
    mLastDirection = direction;
}

bool cDivaWireGameInterface::RingMatches(const int32_t* pattern, int32_t length) const {
    if (length <= 0 || length > RING_SIZE) return false;
    for (int32_t start = 0; start < RING_SIZE; ++start) {
        if (mRing[start] != pattern[0]) continue;
        bool all = true;
        // The remainder lets a match run over the end of the array: {1, 2, 4, 3, 0} holds 3, 0, 1,
        // 2 starting from entry 3.
        for (int32_t k = 1; k < length && all; ++k) all = mRing[(start + k) % RING_SIZE] == pattern[k];
        if (all) return true;
    }
    return false;
}

bool cDivaWireGameInterface::GestureMatches(int32_t type) const {
    auto any = [this](const auto& patterns) {
        for (const tPattern& pattern : patterns)
            if (RingMatches(pattern.mSteps, pattern.mLength)) return true;
        return false;
    };
    switch (type) {
        case 0: return any(TYPE_0);
        case 1: return any(TYPE_1);
        case 2: return any(TYPE_2);
        case 3: return any(TYPE_3);
        case 4: return any(TYPE_4);
        default: return false;
    }
}

void cDivaWireGameInterface::ClearRing() {
    for (int32_t& entry : mRing) entry = DIR_NONE;
    mRingWrite = 0;
    // Forgetting the last direction matters as well: a stick already held when a window opens is
    // then entered again instead of being dropped as a repeat.
    mLastDirection = DIR_NONE;
}

void cDivaWireGameInterface::Post(int32_t window, int32_t state, float fraction) {
    // Clamping keeps the index within the table, for instance for LOST_INDEX.
    const tWindow& shown = mWindows[window < 0 ? 0 : window >= NUM_WINDOWS ? NUM_WINDOWS - 1 : window];
    PostAV(tAVDivaWireEvent(shown.mGroup, state, shown.mSlot, fraction));
}

void cDivaWireGameInterface::Update(float dt) {
    cInterface::Update(dt);
    if (IsPaused()) return;
    cGameActor* actor = LiveActor();
    if (actor == nullptr) return;
    const float now = Now();
    bool inWindow = false;
    if (mEndTime < 0.0f && mIndex < NUM_WINDOWS) {
        tWindow& window = mWindows[mIndex];
        inWindow = now >= window.mStart && now <= window.mEnd && !window.mDone;
        // True in the first frame of a window, as mWasInWindow still holds the previous frame's
        // state.
        if (inWindow && !mWasInWindow) {
            // A gesture drawn partly before the window does not count.
            ClearRing();
            mGestureComplete = false;
            // A lift is shown at the place of the gesture window before it: lift 3 uses group 0,
            // slot 2.
            if (window.mLift) Post(mIndex - 1, 4, 0.0f);
        }
        if (!mGestureComplete) {
            if (inWindow) {
                float x = 0.0f, y = 0.0f;
                GetLeftStick(*actor, &x, &y);
                PushDirection(DirectionOf(x, y));
                if (!window.mLift && GestureMatches(window.mType)) mGestureComplete = true;
            }
            // A gesture window ends on a match or when its time is over; a lift ends just by time.
            const bool justLeft = mWasInWindow && !inWindow;
            mWasInWindow = inWindow;
            if (mGestureComplete || justLeft) {
                Resolve(now);
                mWasInWindow = false;
                inWindow = false;
            }
        }
    }
    // Checked after Resolve, so the fail that reaches the limit loses the game in the same frame.
    if (mEndTime < 0.0f && mFails >= gDivaBossTuning.mDivaWireMaxFails) Lose(now);
    if (mEndTime > 0.0f && now - mEndTime > gDivaBossTuning.mDivaWireReactionTime)
        SendCode(ACTION, DIVA_CODE_FINISHED, __LINE__);
    if (mEndTime >= 0.0f) return;
    if (!mStarted) {
        Post(0, 0, 0.0f);
        mStarted = true;
    } else if (!mGestureComplete && mIndex < NUM_WINDOWS && !mWindows[mIndex].mLift) {
        const tWindow& window = mWindows[mIndex];
        const float length = gDivaBossTuning.mDivaWireGestureWindowLength;
        // The share of the window still left: with a length of 3 s and an end at 8 s, 7.25 s gives
        // 0.25. Before the window opens the full 1.0 is shown.
        const float fraction = inWindow && length > 0.0f ? (window.mEnd - now) / length : 1.0f;
        Post(mIndex, 1, fraction);
    }
}

void cDivaWireGameInterface::Resolve(float now) {
    tWindow& window = mWindows[mIndex];
    // A lift sends no good or failed code; it announces the next window, or ends the game if it
    // was the last, as window 11 is.
    if (window.mLift) {
        ++mIndex;
        if (mIndex >= NUM_WINDOWS) {
            mEndTime = now;
            Post(NUM_WINDOWS - 1, 4, 0.0f);
        } else {
            Post(mIndex, 0, 0.0f);
        }
    } else {
        if (mGestureComplete || gDivaBossTuning.mDivaAlwaysWinMinigame) {
            // The result is posted before mIndex moves on, so it appears at this window's own
            // place.
            window.mDone = true;
            Post(mIndex, 2, 0.0f);
            SendCode(ACTION, DIVA_CODE_GOOD, __LINE__);
        } else {
            ++mFails;
            Post(mIndex, 3, 0.0f);
            SendCode(ACTION, DIVA_CODE_WINDOW_FAILED, __LINE__);
        }
        ++mIndex;
        // Counted after the step, so the cues follow windows 1 and 8, whether those were passed or
        // failed.
        if (mIndex == 2) SendCode(ACTION, DIVA_CODE_WIRE_CUE_EARLY, __LINE__);
        if (mIndex == 9) SendCode(ACTION, DIVA_CODE_WIRE_CUE_LATE, __LINE__);
        if (mIndex >= NUM_WINDOWS) mEndTime = now;
    }
    mGestureComplete = false;
    ClearRing();
    // The last window resolved: the result, unless the fails have already lost the game.
    if (mIndex >= NUM_WINDOWS && mFails < gDivaBossTuning.mDivaWireMaxFails) SendCode(ACTION, DIVA_CODE_WON, __LINE__);
}

void cDivaWireGameInterface::Lose(float now) {
    SendCode(ACTION, DIVA_CODE_WIRE_CUE_LATE, __LINE__);
    SendCode(ACTION, DIVA_CODE_LOST, __LINE__);
    // This index lies past the last window, so no window is processed any more, while mEndTime
    // starts the wait for the finished code.
    mIndex = LOST_INDEX;
    mEndTime = now;
    Post(NUM_WINDOWS - 1, 4, 0.0f);
}
