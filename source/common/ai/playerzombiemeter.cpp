// The player zombie meter: stick counting, the button prompt and the button sequence of a grapple
// escape, and the HUD events that show them; the blob meter's start.
#include "source/common/ai/playerzombiemeter.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/math.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"

// Runs a grapple escape as a small state machine that Update advances once a frame, and fills the
// pad snapshots that sit beside it. Start opens an escape in the stick mode; StartButtonPrompt and
// StartSequence switch it by setting mButtonMode or mSequenceMode, where -1 means not running. The
// modes share mCount and mTimeLeft, so each start sets them anew. A win goes through EndAsWon,
// while a failed prompt or sequence drops back to stick counting with the escape still active.
// Clear puts all of this back to idle and is the one place that forgets the player.
void cPlayerZombieMeter::Clear() {
    mPlayer = nullptr;
    mCancelled = mFailed = mThirdFlag = 0;
    mActive = 0;
    mStickWords[0] = 1;
    mStickWords[1] = 0;
    mTurnStartAngle = 0.0f;
    mTurnDirection = 1.0f;
    mTurnStarted = false;
    mButtonMode = -1;
    mSequenceMode = -1;
    mTimeLeft = 0.0f;
    mCount = 0;
    mTotal = 0.0f;
    mSequenceIcons[0] = mSequenceIcons[1] = NO_ICON;
    for (uint8_t& flag : mStepFlags) flag = 0;
    mSequenceKind = 1;
    mHudShown = 0;
    mPreviousStick[0] = 1.0f;
    mPreviousStick[1] = 0.0f;
    mFinished = mQuickEscape = 0;
}

// The flags are set before FinishEscape so that an override already sees a finished, inactive
// meter. The quick limit is exclusive: a total of 1.4 seconds is quick, 1.5 is not.
void cPlayerZombieMeter::EndAsWon() {
    mFinished = 1;
    mActive = 0;
    mQuickEscape = mTotal < QUICK_ESCAPE_SECONDS ? 1 : 0;
    FinishEscape(mPlayer);
}

int32_t cPlayerZombieMeter::RandomBelow(int32_t n) const { return RandomInt(n); }

float cPlayerZombieMeter::RandomBetween(float minimum, float maximum) const {
    return RandomFloatRange(minimum, maximum);
}

void cPlayerZombieMeter::SendHud(int32_t state, int32_t icon, int32_t first, int32_t second, int32_t value,
                                 float fraction) {
    PostHudEvent(tGrappleHudEvent::Set(state, icon, first, second, value, 0, 0, fraction));
}

void cPlayerZombieMeter::SendButtons(int32_t phase, int32_t combination, int32_t step, int32_t presses,
                                     float fraction) {
    PostHudEvent(tGrappleHudEvent::Set(phase, HUD_GROUP, mSequenceIcons[0], mSequenceIcons[1], combination, step,
                                       presses, fraction));
}

// Returns the failure code so that UpdateButtons can leave with it directly. The mode and the
// clock are left as they are; Update clears them when it sees the failure.
int32_t cPlayerZombieMeter::FailButtons(float fraction) {
    PlaySound("HudWrongButtonGrapple");
    SendButtons(3, 1, 0, 0, fraction);
    return BUTTONS_FAILURE;
}

// Turns the button step's codes into the signs Update tests: 2 becomes 1, 3 becomes -1, and 1
// becomes 0.
int32_t cPlayerZombieMeter::SequenceStep(float dt) {
    const int32_t result = UpdateButtons(dt);
    return result == BUTTONS_SUCCESS ? 1 : result == BUTTONS_FAILURE ? -1 : 0;
}

int32_t cPlayerZombieMeter::UpdateButtons(float dt) {
    const bool wasComplete = mStepFlags[0] != 0;
    const float full = wasComplete ? BUTTON_SECONDS : SEQUENCE_SECONDS;
    // Time-out is judged before this frame's time is taken off, so the frame in which the clock
    // reaches 0 still accepts input and the next one fails. The negated test also sends a NaN
    // clock to failure.
    if (!(mTimeLeft > 0.0f)) return FailButtons(0.0f);
    mTimeLeft = std::max(0.0f, mTimeLeft - (std::isfinite(dt) ? dt : 0.0f));
    // 0 stands for a sequence without buttons, and a mode outside the pattern table falls back to
    // it, which keeps the COMBINATIONS lookup in range.
    const int32_t combination = mSequenceMode > 0 && mSequenceMode < NUM_PATTERNS ? mSequenceMode : 0;
    if (!wasComplete) {
        // CountStick can add two in one call, so a count of 9 may become 11; the maximum keeps the
        // shown remainder at 0. Reaching the goal is noticed on the following call, which skips
        // this branch.
        if (mCount < STICK_PRESSES) {
            CountStick();
            SendButtons(1, combination > 0 ? combination : 1, 0, std::max(0, STICK_PRESSES - mCount),
                        mTimeLeft / SEQUENCE_SECONDS);
            return BUTTONS_RUNNING;
        }
        // Completed this frame: no combination is judged before the next one.
        mStepFlags[0] = 1;
        SendButtons(2, combination > 0 ? combination : 1, 0, 0, mTimeLeft / SEQUENCE_SECONDS);
        if (combination == 0) return BUTTONS_SUCCESS;
        // The button phase gets a fresh clock of its own, whatever was left of the stick phase.
        mTimeLeft = BUTTON_SECONDS;
        return BUTTONS_RUNNING;
    }
    const int32_t* wanted = COMBINATIONS[combination];
    const int32_t step = mStepFlags[1] ? 2 : 1;
    const int32_t awaited = wanted[step - 1];
    // Pattern {48, 0} ends with its first button, while {48, 49} needs step 2 as well.
    const bool last = step == 2 || wanted[1] == 0;
    bool any = false;
    bool wrong = false;
    // All four buttons are looked at before judging, so the right button pressed together with
    // another one still fails.
    for (int32_t action : BUTTON_ACTIONS) {
        if (!IsButtonPressed(action)) continue;
        any = true;
        // Another button, or the first again while the second is awaited.
        if (action != awaited) wrong = true;
    }
    if (!any) {
        SendButtons(1, combination, step, 0, mTimeLeft / full);
        return BUTTONS_RUNNING;
    }
    if (wrong || awaited == 0) return FailButtons(mTimeLeft / full);
    PlaySound("HudCorrectButtonGrapple");
    SendButtons(2, combination, step, 0, mTimeLeft / full);
    // The clock is refilled for a possible second button. Setting the flag of step 1 is what makes
    // the next call await wanted[1].
    mTimeLeft = BUTTON_SECONDS;
    mStepFlags[step] = 1;
    return last ? BUTTONS_SUCCESS : BUTTONS_RUNNING;
}

void cPlayerZombieMeter::Start(cGameActor* player) {
    if (!player || IsRemote(player) || !IsGrappled(player)) return;
    mActive = 1;
    mPlayer = player;
    mStickWords[0] = 1;
    mStickWords[1] = 0;
    mTurnStarted = false;
    mPreviousStick[0] = 1.0f;
    mPreviousStick[1] = 0.0f;
    mTotal = 0.0f;
    // A new escape counts its own shakes: the last escape's count would win it at once.
    mCount = 0;
    mFinished = mQuickEscape = 0;
    SetCameraValue();
    mHudShown = 0;
}

void cPlayerZombieMeter::StartButtonPrompt() {
    if (!mPlayer || !IsGrappled(mPlayer)) return;
    mCount = 0;
    mButtonMode = RandomBelow(NUM_PROMPTS);
    // RandomBelow can be overridden, so its answer is checked before it indexes the prompt tables.
    if (mButtonMode < 0 || mButtonMode >= NUM_PROMPTS) mButtonMode = 0;
    mTimeLeft = BUTTON_SECONDS;
    SendHud(0, PROMPT_BUTTON_IDS[mButtonMode], NO_ICON, NO_ICON, 0, 1.0f);
    mHudShown = 1;
}

void cPlayerZombieMeter::StartSequence(int32_t kind) {
    // Icons and flags are wiped before the guard, so even a refused call clears the progress of an
    // earlier sequence.
    mSequenceIcons[0] = mSequenceIcons[1] = NO_ICON;
    for (uint8_t& flag : mStepFlags) flag = 0;
    if (!mPlayer || !IsGrappled(mPlayer)) return;
    mCount = 0;
    int32_t pattern = 0;
    // With draws from 0, kind 2 gives patterns 1 to 4, which want one button, and kind 3 gives 5
    // to 10, which want two. Other kinds keep pattern 0, the stick phase alone.
    if (kind == 2) pattern = 1 + RandomBelow(4);
    if (kind == 3) pattern = 5 + RandomBelow(6);
    if (pattern < 0 || pattern >= NUM_PATTERNS) pattern = 0;
    mSequenceMode = pattern;
    mSequenceKind = kind;
    mSequenceIcons[0] = PATTERN_ICONS[pattern][0];
    mSequenceIcons[1] = PATTERN_ICONS[pattern][1];
    mTimeLeft = SEQUENCE_SECONDS;
    SendHud(0, SEQUENCE_ICON, mSequenceIcons[0], mSequenceIcons[1], kind, 1.0f);
    StoreSequenceValue(mPlayer, RandomBetween(SEQUENCE_RANDOM_MIN, SEQUENCE_RANDOM_MAX));
    mHudShown = 1;
}

// The divisor follows the running phase: 0.5 seconds left reads 0.25 in a sequence's stick phase
// but 0.5 once its buttons are awaited.
float cPlayerZombieMeter::GetTimeFraction() const {
    if (mButtonMode >= 0) return mTimeLeft / BUTTON_SECONDS;
    if (mSequenceMode >= 0) return mTimeLeft / (mStepFlags[0] ? BUTTON_SECONDS : SEQUENCE_SECONDS);
    return 0.0f;
}

// The first step flag still unset decides the icon. Pattern 5 shows the stick icon, then 0, then
// 1, and NO_ICON when all is done.
int32_t cPlayerZombieMeter::GetHudIcon() const {
    if (mSequenceMode >= 0) {
        if (!mStepFlags[0]) return SEQUENCE_ICON;
        if (!mStepFlags[1]) return mSequenceIcons[0];
        if (!mStepFlags[2]) return mSequenceIcons[1];
        return NO_ICON;
    }
    if (mButtonMode >= 0 && mButtonMode < NUM_PROMPTS) return PROMPT_BUTTON_IDS[mButtonMode];
    return NO_ICON;
}

void cPlayerZombieMeter::Update(float dt) {
    if (IsPlayStopped()) return;
    cGameActor* local = GetLocalPlayer();
    // mPlayer stays set after an escape ends, so this automatic start works only until a player is
    // stored; after that a new escape needs a call to Start or a Reset first.
    if (local && !mPlayer && IsGrappled(local)) Start(local);
    // Tested ahead of mActive, so a vanished zombie marks the meter cancelled even when no escape
    // is running.
    if (mPlayer && IsGrapplingZombieGone(mPlayer)) {
        mActive = 0;
        mCancelled = 1;
        return;
    }
    if (!mActive || !mPlayer) return;
    const int32_t grappleState = GetGrappleState(mPlayer);
    // In these grapple states the whole escape pauses: neither the total time nor the prompt's
    // clock moves.
    if (grappleState >= 12 && grappleState <= 14) return;
    mTotal += dt;
    if (mButtonMode < 0 && mSequenceMode < 0) {
        CountStick();
        if (mCount >= SHAKES_NEEDED || IsShakeSwitchOn()) {
            PlaySound("GrappleStickShakeSuccess");
            EndAsWon();
        }
        return;
    }
    if (mSequenceMode >= 0) {
        const int32_t result = SequenceStep(dt);
        if (result > 0) {
            PlaySound("GrappleStickShakeSuccess");
            // The mode is cleared before EndAsWon, so FinishEscape sees no sequence running.
            mSequenceMode = -1;
            EndAsWon();
        } else if (result < 0) {
            // mActive is left set, so the next frame counts shakes from 0 again.
            mFailed = 1;
            mSequenceMode = -1;
            mCount = 0;
            mTimeLeft = 0.0f;
            OnSequenceFailed(mPlayer);
        }
        return;
    }
    UpdateButtonPrompt(dt);
}

// Presses are judged before the clock, so the right button still wins in the frame where the time
// is already 0. With mButtonMode 1, pad button 46 is right and the HUD is sent id 2.
void cPlayerZombieMeter::UpdateButtonPrompt(float dt) {
    int32_t pressed = 0;
    int32_t which = -1;
    for (int32_t prompt = 0; prompt < NUM_PROMPTS; ++prompt) {
        if (!IsButtonPressed(PROMPT_PAD_BUTTONS[prompt])) continue;
        ++pressed;
        which = prompt;
    }
    enum { WAITING, RIGHT, WRONG } outcome;
    if (pressed == 0)
        outcome = mTimeLeft > 0.0f ? WAITING : WRONG;
    else if (pressed == 1)
        outcome = which == mButtonMode ? RIGHT : WRONG;
    else
        outcome = WRONG;  // a second button never counts, even beside the right one
    if (outcome == WAITING) {
        mTimeLeft = std::max(0.0f, mTimeLeft - dt);
        SendHud(1, PROMPT_BUTTON_IDS[mButtonMode], NO_ICON, NO_ICON, 0, GetTimeFraction());
        return;
    }
    // The id is read, and the HUD told, while mButtonMode is still valid: at -1 the table index
    // would be out of range and GetTimeFraction would no longer use the prompt's clock.
    const int32_t button = PROMPT_BUTTON_IDS[mButtonMode];
    if (outcome == RIGHT) {
        PlaySound("HudCorrectButtonGrapple");
        SendHud(2, button, NO_ICON, NO_ICON, 0, GetTimeFraction());
        mButtonMode = -1;
        EndAsWon();
        return;
    }
    PlaySound("HudWrongButtonGrapple");
    SendHud(3, button, NO_ICON, NO_ICON, 0, GetTimeFraction());
    mFailed = 1;
    mButtonMode = -1;
    mCount = 0;
    if (!IsGrapplingZombieGone(mPlayer) && ZombieAllowsFailureEvent(mPlayer)) {
        PostFailureEvent();
        mHudShown = 0;
    }
}

void cPlayerZombieMeter::CountStick() {
    float x = 0.0f;
    float y = 0.0f;
    if (!ReadStick(mPlayer, x, y) || !IsGrappled(mPlayer)) return;
    const float length = std::sqrt(x * x + y * y);
    // Leaves the previous direction untouched, so a throw through the centre is compared with the
    // last full deflection. It also keeps the divisions below away from zero.
    if (length < DEAD_ZONE) return;
    const float dirX = x / length;
    const float dirY = y / length;
    const float angle = std::atan2(dirY, dirX);
    if (!mTurnStarted) {
        mTurnStarted = true;
        mTurnStartAngle = angle;
    }
    // Turning: the same direction as the turn so far, past a sector from where it started.
    const float cross = mPreviousStick[0] * dirY - mPreviousStick[1] * dirX;
    // The sign of the cross product tells the turning sense; a reversal restarts the sector
    // without counting.
    const float direction = cross < 0.0f ? -1.0f : 1.0f;
    if (cross != 0.0f) {
        if (direction == mTurnDirection) {
            // A turn begun at 0 degrees counts at 30 and is measured from 30 afterwards, so the
            // next count comes past 52.5. The wrap is needed because atan2 jumps between pi and
            // -pi.
            if (std::fabs(WrapAngle(angle - mTurnStartAngle)) > TURN_SECTOR) {
                ++mCount;
                mTurnStartAngle = angle;
            }
        } else {
            mTurnStartAngle = angle;
            mTurnDirection = direction;
        }
    }
    // Shaking: the stick thrown against its last direction, far across.
    const float dot = mPreviousStick[0] * dirX + mPreviousStick[1] * dirY;
    // Only sideways travel qualifies: right to left moves x by 2 and counts, straight up to
    // straight down moves it by 0 and doesn't. One move can score both as a turn and as a shake.
    if (dot < 0.0f && std::fabs(dirX - mPreviousStick[0]) > SHAKE_TRAVEL) ++mCount;
    mPreviousStick[0] = dirX;
    mPreviousStick[1] = dirY;
}

// The sink is optional: with a null one the meter starts all the same and no event goes out.
void cBlobMeter::Start(cGameActor* player, bool remote, bool grappled, void (*postHud)(const tGrappleHudEvent&)) {
    if (!player || remote || !grappled) return;
    mTimeLeft = BLOB_SECONDS;
    mPlayer = player;
    mPreviousStick[0] = 1.0f;
    mPreviousStick[1] = 0.0f;
    mActive = true;
    for (uint8_t& flag : mStepFlags) flag = 0;
    if (postHud)
        postHud(tGrappleHudEvent::Set(0, cPlayerZombieMeter::SEQUENCE_ICON, cPlayerZombieMeter::NO_ICON,
                                      cPlayerZombieMeter::NO_ICON, BLOB_COUNT - mCount, 0, 0, 0.0f));
}

// ---- The grapple's pad snapshots ----

float cGrapplePadSnapshot::StoreAxis(float value, bool deadZone) {
    // A NaN or infinite reading becomes 0 even for the raw axis, so readers get finite values.
    // With the dead zone 0.2 gives 0 and 0.5 gives -0.5.
    if (!std::isfinite(value)) return 0.0f;
    if (deadZone && std::fabs(value) <= DEAD_ZONE) return 0.0f;
    return -value;
}

float cGrapplePadSnapshot::ReadAnalog(int32_t action, int32_t slot) const {
    return cController::GetAnalog(action, slot, nullptr);
}

bool cGrapplePadSnapshot::ReadDigital(int32_t action, int32_t slot) const {
    return cController::GetDigital(action, slot);
}

void cGrappleInputSnapshot::Reset() {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        mAxis[slot] = 0.0f;
        for (bool& held : mHeld[slot]) held = false;
    }
}

void cGrappleInputSnapshot::Update(float) {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        mAxis[slot] = StoreAxis(ReadAnalog(AXIS_ACTION, slot), true);
        for (int32_t button = 0; button < NUM_BUTTONS; ++button)
            mHeld[slot][button] = ReadDigital(FIRST_BUTTON_ACTION + button, slot);
    }
}

void cGrappleButtonSnapshot::Reset() {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        mHeld[slot] = mAnyHeld[slot] = false;
        mDeadZoneAxis[slot] = mRawAxis[slot] = 0.0f;
        mLastHeld[slot][0] = mLastHeld[slot][1] = false;
    }
}

void cGrappleButtonSnapshot::Update(float) {
    for (int32_t slot = 0; slot < NUM_SLOTS; ++slot) {
        mHeld[slot] = ReadDigital(HELD_ACTION, slot);
        mAnyHeld[slot] = false;
        // Cleared just above because the loop only ever turns it on; once one action is held, the
        // others are no longer read.
        for (int32_t action : ANY_ACTIONS) mAnyHeld[slot] = mAnyHeld[slot] || ReadDigital(action, slot);
        mDeadZoneAxis[slot] = StoreAxis(ReadAnalog(DEAD_ZONE_AXIS_ACTION, slot), true);
        mRawAxis[slot] = StoreAxis(ReadAnalog(RAW_AXIS_ACTION, slot), false);
        for (int32_t button = 0; button < 2; ++button)
            mLastHeld[slot][button] = ReadDigital(LAST_BUTTON_ACTIONS[button], slot);
    }
}
