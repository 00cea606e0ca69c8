// The player interface: action records, windows, claims, hold thresholds, sticks, tap rates, call
// buttons, the hand-to-hand skill-move decoder and the availability tests.
#include "source/common/ai/interface/playerinterface.h"

#include <cmath>
#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/interface/playerdebugmenus.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/scene.h"
#include "source/common/fe/feinputowner.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Any held time above this counts as already held, so a press is new while its held time is still
// zero. UpdateStick uses the same bound to tell a deflected stick from one at rest.
constexpr float NEW_PRESS_HELD = 1e-20f;
// Seconds a button must be held before the two hold filters in UpdateAction let its press through.
constexpr float SHORT_CHARGE_HOLD = 0.175f;
constexpr float LONG_CHARGE_HOLD = 0.275f;
// Compared with the held time of action 7 by PLAYER_FILTER_AFTER_CHARGE, whichever action carries
// that filter.
constexpr float CHARGE_HOLD = 0.15f;
constexpr int32_t ACTION_CHARGE = 7;
constexpr int32_t ACTION_TIMED_RELEASE = 11;
constexpr int32_t ACTION_CALL_OUT = 13;
constexpr int32_t ACTION_THROW_RT = 15;
constexpr int32_t ACTION_FIRE = 29;
constexpr int32_t ACTION_RAPID_FIRE = 30;
constexpr int32_t ACTION_RAPID_FIRE_RT = 31;
constexpr int32_t ACTION_PAUSE = 36;
constexpr int32_t ACTION_PHONE = 38;
constexpr int32_t ACTION_WATCH = 39;
constexpr int32_t ACTION_CALL_TO_POINT = 40;
constexpr int32_t ACTION_RELEASE_PRIMED = 42;
constexpr int32_t ACTION_SHIFT = PLAYERBUTTON_HAND_TO_HAND_SHIFT;
// The held, released and pressed rows list the buttons in the same order, so a button's release
// action is its held action plus 4 and its press action plus 8. For X that gives 72, 76 and 80.
constexpr int32_t ACTION_HELD_Y = 71;
constexpr int32_t ACTION_HELD_X = 72;
constexpr int32_t ACTION_HELD_B = 73;
constexpr int32_t ACTION_HELD_A = 74;
constexpr int32_t ACTION_RELEASED_Y = 75;
constexpr int32_t ACTION_RELEASED_X = 76;
constexpr int32_t ACTION_RELEASED_B = 77;
constexpr int32_t ACTION_RELEASED_A = 78;
constexpr int32_t ACTION_PRESSED_X = 80;
constexpr int32_t ACTION_PRESSED_B = 81;
constexpr int32_t ACTION_PRESSED_A = 82;
static_assert(ACTION_HELD_Y + 4 == ACTION_RELEASED_Y && ACTION_RELEASED_Y + 4 == 79, "hand-to-hand rows of four");

constexpr uint32_t EVENT_FIRE_SUPPRESSED = 0x71b489e9u;
constexpr uint32_t EVENT_UPANDOVER_BLOCK = 0x13896072u;
constexpr uint32_t EVENT_FACEBREAKER_BLOCK = 0x4d0ad4c9u;
constexpr uint32_t EVENT_HAYMAKER_CHAIN = 0xe66014adu;

// The hold window and the tap limit overlap. A button let go after 0.3 s has passed through the
// hold window and still counts as a tap on release, so the order of the tests in ChooseSkillMove
// matters.
constexpr float SKILL_HOLD_MIN = 0.175f;
constexpr float SKILL_HOLD_MAX = 0.425f;
constexpr float SKILL_TAP_MAX = 0.7f;

// The look stick's pair as the control maps number it.
constexpr int32_t LOOK_STICK_X_COMMAND = 258;
constexpr int32_t LOOK_STICK_Y_COMMAND = 259;
static_assert(LOOK_STICK_X_COMMAND == COMMAND_AI_MOVE_PENDULUM_X && LOOK_STICK_Y_COMMAND == COMMAND_AI_MOVE_PENDULUM_Y);

// Command numbers and thresholds of one stick. The dead zone is compared with the magnitude
// command, not with the axes; the change threshold is the distance the stick may move between two
// updates and still count as steady.
struct tStickTuning {
    int32_t mX, mY, mMagnitude;
    float mDeadZone, mChangeThreshold;
};
constexpr tStickTuning MOVE_STICK{COMMAND_PLAYER_X, COMMAND_PLAYER_Y, COMMAND_PLAYER_RUN_MAG, 0.1f, 0.25f};
constexpr tStickTuning LOOK_STICK{COMMAND_PLAYER_LOOK_HORIZ, COMMAND_PLAYER_LOOK_VERT, COMMAND_PLAYER_LOOK_MAG, 0.05f,
                                  0.36f};
// A stick has to stay steady this long before UpdateStick lets it change the latched values.
constexpr float STICK_STEADY_TIME = 1.0f / 30.0f;
constexpr float STICK_FLICK_TIME = 1.0f / 12.0f;
constexpr float STICK_RELEASE_KEEP = 1.0f / 15.0f;

// Once this many seconds have passed since the last counted press start, each update with the
// button up takes TAP_RATE_DECAY off the rate, down to zero.
constexpr float TAP_RATE_DECAY_AFTER = 0.5f;
constexpr float TAP_RATE_DECAY = 0.5f;

constexpr int32_t GAME_TYPE_ARENA = 6;
constexpr int32_t GAME_TYPE_ARENA_COOP = 7;
constexpr int32_t ANIM_STATE_NO_WATCH = 313;
constexpr int32_t CLOTHING_SCREEN = 59;  // "IGClothing"

// Neutral answers for neighbours not built yet; each names who answers it.
// The debug menu's pause flag (game core).
bool IsDebugPaused() { return false; }
// The front end takes the pads while one of its screens that takes them is up over the game.
bool FrontEndOwnsInput() { return cFEInputOwner::OwnsInput(); }
// The game type (game core): 0, an ordinary story game, until the game object carries it.
int32_t GetGameType() { return 0; }
// The AI manager's targeting helper for a survivor call point (NPC AI).
bool FindCallPoint(const cGameActor&, COORD3&) { return false; }
// The minigame manager's running minigame (minigames).
bool IsMinigameRunning(const cScene*) { return false; }

// Projects a camera axis onto the ground plane and makes it unit length, so that the camera's
// pitch does not shorten the stick direction. A vector with no horizontal part becomes +z instead
// of dividing by zero.
void Flatten(float v[3]) {
    v[1] = 0.0f;
    const float length = std::sqrt(v[0] * v[0] + v[2] * v[2]);
    if (length > 0.0f) {
        v[0] /= length;
        v[2] /= length;
    } else {
        v[0] = 0.0f;
        v[2] = 1.0f;
    }
}

bool InStates(int32_t state, std::initializer_list<int32_t> states) {
    for (int32_t s : states)
        if (s == state) return true;
    return false;
}

}  // namespace

// One menu serves every slot, so a menu held open by one player also stops skill moves, the watch
// and the phone for the others.
bool IsPlayerQuickMenuOpen() { return GetPlayerQuickMenu().IsOpen(); }

// Puts the record in a state that is neither pressed nor freshly released. The press start is 0
// rather than negative, so UpdateAction stamps a new start only after it has seen the button up
// once.
void cPlayerInterface::tActionRecord::Reset() {
    mPressed = 0;
    mClaimRequested = 0;
    mClaimed = 0;
    mHeldTime = 0.0f;
    mPressStart = 0.0f;
    mPreviousPressStart = 0.0f;
    mReleaseTime = 0.0f;
    // Pushes the last press out of any query window, so a press from before the reset cannot
    // answer a windowed action.
    mLastPressTime = CLEARED_PRESS_TIME;
    // Counts the hold as already spent: a button kept down across the reset cannot fire its hold
    // action until an update has seen it up.
    mThresholdFired = 1;
}

cPlayerInterface::cPlayerInterface(cScene* scene) : cInterface(PLAYER_INTERFACE_OBJECT_INDEX), mScene(scene) {
    Init();
}

void cPlayerInterface::Init() { ResetControllerRecords(); }

// Clears what was read from the pads: sticks, action records, fire and charge flags and tap rates.
// The scripted sticks, actions and taps are left as they are.
void cPlayerInterface::ResetControllerRecords() {
    // The front end's controller loop; with split input it starts in the second half so that it still
    // reaches every slot.
    int32_t first = 0;
    if (cFEScreen::GetHooks().mSplitInput != nullptr && cFEScreen::GetHooks().mSplitInput()) first = 8;
    // The loop ends on equality, so NextControllerSlot has to land exactly on NUM_PLAYER_SLOTS; a
    // step that jumped past it would index beyond the slots.
    for (int32_t index = first; index != NUM_PLAYER_SLOTS; NextControllerSlot(index)) {
        tSlot& slot = mSlots[index];
        std::memset(&slot.mMove, 0, sizeof(slot.mMove));
        std::memset(&slot.mLook, 0, sizeof(slot.mLook));
        for (tActionRecord& record : slot.mActions) record.Reset();
        slot.mAllFireReleased = 0;
        slot.mChargeFired = 0;
        slot.mTapRates[0] = {0.0f, 0.0f};
        slot.mTapRates[1] = {0.0f, 0.0f};
    }
}

// Turns an actor into its controller slot. A null actor or an index out of range gives -1, which
// Record and the queries treat as no input.
int32_t cPlayerInterface::SlotOf(const cGameActor* actor) {
    if (actor == nullptr) return -1;
    return IsValidSlot(actor->mControllerIndex) ? actor->mControllerIndex : -1;
}

// The bounds check for both slot and action; callers test for null instead of checking the numbers
// themselves.
cPlayerInterface::tActionRecord* cPlayerInterface::Record(int32_t slot, int32_t action) {
    return IsValidSlot(slot) && IsValidAction(action) ? &mSlots[slot].mActions[action] : nullptr;
}

const cPlayerInterface::tActionRecord* cPlayerInterface::Record(int32_t slot, int32_t action) const {
    return IsValidSlot(slot) && IsValidAction(action) ? &mSlots[slot].mActions[action] : nullptr;
}

// ---- The frame ----

void cPlayerInterface::Update(float dt) {
    cInterface::Update(dt);
    ++mUpdateCount;
    // The clock is taken before any record is updated because presses and releases are stamped
    // with it. With no scene it keeps its last value.
    if (mScene != nullptr) mNow = mScene->GetElapsedSeconds();
    // Shut until a slot holds it open this frame.
    GetPlayerQuickMenu().BeginFrame();
    // Leaving here freezes every record: a button that was down stays down in the records until
    // updates resume. The quick menu has already been shut by then.
    if (IsDebugPaused() || FrontEndOwnsInput() || mScene == nullptr) return;
    // Walks the players, not the slots. A missing player gives slot -1 and is skipped.
    for (int32_t player = 0; player < 4; ++player) {
        cGameActor* actor = mScene->GetPlayer(player);
        const int32_t slot = SlotOf(actor);
        // A stick the test interpreter holds stands for a pad in the slot.
        if (slot < 0 || (!cController::IsDeviceActive(slot) && !mScriptedMove[slot].mOn && !HasScriptedActions(slot)))
            continue;
        const cHumanStatusInfo& status = actor->GetStatusInfo();
        // While input is suspended the sticks are fed zeros and the pause action still works. The
        // other actions are not updated, so their records keep their last state through the
        // suspension.
        if (status.mInputSuspended || status.mInputSuspendTimer > 0.0f) {
            UpdateMoveStick(slot, dt, true);
            UpdateLookStick(slot, dt, true);
            UpdateAction(slot, ACTION_PAUSE, dt);
            continue;
        }
        UpdateAllActions(slot, dt);
        // Cleared only after the actions were updated. The flag keeps a slot without a pad alive
        // for one more update, in which the scripted button is seen going up.
        mScriptedRelease[slot] = false;
        uint8_t pressed[NUM_ACTIONS];
        // These bytes are taken after the hold filters, so the menu sees an action as down only
        // when its filter let it through.
        GetPressedBytes(slot, pressed);
        GetPlayerQuickMenu().Update(pressed, mScene);
        UpdateMoveStick(slot, dt, false);
        UpdateLookStick(slot, dt, false);
        // The zero stick of a scripted release has just been read by UpdateMoveStick, so the
        // script can let go and the pad takes over from the next update.
        if (mScriptedMove[slot].mReleasing) mScriptedMove[slot] = tScriptedStick{};
        tSlot& state = mSlots[slot];
        const bool fireIgnored = actor->HasActiveAnimEvent(EVENT_FIRE_SUPPRESSED);
        // An active suppress event makes the three fire actions count as released, even with a
        // trigger held down.
        const bool firing = !fireIgnored && (state.mActions[ACTION_FIRE].mPressed ||
                                             state.mActions[ACTION_RAPID_FIRE].mPressed ||
                                             state.mActions[ACTION_RAPID_FIRE_RT].mPressed);
        // Set here and not cleared in this loop: once all fire buttons have been up, the flag
        // stays until something else resets it.
        if (!firing) state.mAllFireReleased = 1;
        UpdateTapRate(slot, PLAYERBUTTON_QUICK_ATTACK, state.mTapRates[0]);
        UpdateTapRate(slot, ACTION_THROW_RT, state.mTapRates[1]);
        HandleCallButtons(actor);
    }
}

// Fills the whole array in each case; an invalid slot gives all zeros.
void cPlayerInterface::GetPressedBytes(int32_t slot, uint8_t (&out)[NUM_ACTIONS]) const {
    for (int32_t action = 0; action < NUM_ACTIONS; ++action)
        out[action] = IsValidSlot(slot) ? mSlots[slot].mActions[action].mPressed : 0;
}

void cPlayerInterface::UpdateAllActions(int32_t slot, float dt) {
    for (int32_t action = 0; action < NUM_ACTIONS; ++action) {
        // Plays scripted taps by flipping the button each update and counting a tap when it goes
        // up. Two taps run down, up, down, up over four updates, the count dropping on the second
        // and fourth, and end with the button released.
        int32_t& taps = mScriptedTaps[slot][action];
        if (taps > 0) {
            uint8_t& held = mScriptedActions[slot][action];
            if (held != 0) --taps;
            held = held != 0 ? 0 : 1;
        }
        UpdateAction(slot, action, dt);
    }
    tSlot& state = mSlots[slot];
    // When a hold action has fired, the timed release that follows the same hold is swallowed
    // once, so that one long press does not trigger both. This runs after the loop because it
    // needs the final pressed bytes of all actions.
    if (state.mChargeFired && state.mActions[ACTION_TIMED_RELEASE].mPressed) {
        state.mActions[ACTION_TIMED_RELEASE].mPressed = 0;
        state.mChargeFired = 0;
    }
    if (state.mActions[ACTION_RELEASE_PRIMED].mPressed) state.mChargeFired = 0;
}

// Moves one record on by a frame: either carries a claim over or reads the pad and script, then
// applies the action's filter. Held and press times come from the raw button, so the filter
// changes what queries see without disturbing the timing.
void cPlayerInterface::UpdateAction(int32_t slot, int32_t action, float dt) {
    tActionRecord* record = Record(slot, action);
    if (record == nullptr) return;
    // A claim made since the last update holds the record for this one: the pressed byte stays as
    // it was, the button is not read and the held time does not grow. Unless it is claimed again,
    // the next update reads the button as usual.
    if (record->mClaimRequested) {
        record->mClaimRequested = 0;
        record->mClaimed = 1;
    } else {
        record->mPressed =
            cController::GetDigital(gPlayerActions[action].mCommand, slot) || mScriptedActions[slot][action] ? 1 : 0;
        record->mClaimed = 0;
        if (record->mPressed) {
            // Tested before the frame's time is added, so the stamp is set in the first update of
            // a press and not moved while the button stays down. Query windows and IsTapped
            // measure from it.
            if (!(record->mHeldTime > NEW_PRESS_HELD)) record->mLastPressTime = mNow;
            record->mHeldTime += dt;
            // A negative release time marks the button as down; the first update that finds it up
            // replaces it with the current time.
            record->mReleaseTime = -1.0f;
            if (record->mPressStart < 0.0f) record->mPressStart = mNow;
        } else {
            record->mPreviousPressStart = record->mPressStart;
            record->mHeldTime = 0.0f;
            // A negative start marks the button as up, which lets the next press stamp its own
            // start.
            record->mPressStart = -1.0f;
            // Letting go rearms the hold filters for the next press.
            record->mThresholdFired = 0;
            if (record->mReleaseTime < 0.0f) record->mReleaseTime = mNow;
        }
    }
    if (!record->mPressed) return;
    // With a hold filter the pressed byte becomes a single pulse. At 60 updates a second and a
    // 0.175 s threshold, the first ten updates (0.167 s) give 0, the eleventh (0.183 s) gives 1,
    // and later ones give 0 again until the button is released.
    switch (gPlayerActions[action].mFilter) {
        case PLAYER_FILTER_HOLD_SHORT:
            record->mPressed = PassHoldThreshold(slot, action, SHORT_CHARGE_HOLD) ? 1 : 0;
            break;
        case PLAYER_FILTER_HOLD_LONG:
            record->mPressed = PassHoldThreshold(slot, action, LONG_CHARGE_HOLD) ? 1 : 0;
            break;
        case PLAYER_FILTER_AFTER_CHARGE:
            // The loop runs in action order, so an action numbered above 7 compares with the
            // charge button's held time of this same frame.
            record->mPressed = mSlots[slot].mActions[ACTION_CHARGE].mHeldTime >= CHARGE_HOLD ? 1 : 0;
            break;
        case PLAYER_FILTER_NONE: break;
    }
}

bool cPlayerInterface::PassHoldThreshold(int32_t slot, int32_t action, float minimumHeld) {
    tActionRecord* record = Record(slot, action);
    if (record == nullptr || record->mHeldTime < minimumHeld) return false;
    // Fires once per hold. A claimed record is let through again, since its pressed byte was
    // carried over and would otherwise be cleared by the filter during the claim.
    if (record->mThresholdFired && !record->mClaimed) return false;
    record->mThresholdFired = 1;
    // Tells UpdateAllActions to swallow the timed release that ends this hold.
    mSlots[slot].mChargeFired = 1;
    return true;
}

void cPlayerInterface::UpdateMoveStick(int32_t slot, float dt, bool suppress) {
    if (IsValidSlot(slot)) UpdateStick(mSlots[slot].mMove, slot, dt, suppress, false);
}

void cPlayerInterface::UpdateLookStick(int32_t slot, float dt, bool suppress) {
    if (IsValidSlot(slot)) UpdateStick(mSlots[slot].mLook, slot, dt, suppress, true);
}

// Keeps two views of a stick: live values, rewritten on every call, and latched values, which
// change only once the stick is steady. GetTargetB reads the live ones of the move stick,
// GetTargetA the latched ones.
void cPlayerInterface::UpdateStick(tStick& stick, int32_t slot, float dt, bool suppress, bool look) {
    const tStickTuning& tuning = look ? LOOK_STICK : MOVE_STICK;
    float x = cController::GetAnalog(tuning.mX, slot, nullptr);
    // The vertical axis is negated so that a positive value means forward along the camera.
    float y = -cController::GetAnalog(tuning.mY, slot, nullptr);
    float m = cController::GetAnalog(tuning.mMagnitude, slot, nullptr);
    // A script replaces the move stick alone; the look stick still comes from the pad. The
    // scripted values pass through the same dead zone and suppression below.
    if (!look && IsValidSlot(slot) && mScriptedMove[slot].mOn) {
        x = mScriptedMove[slot].mRight;
        y = mScriptedMove[slot].mForward;
        m = mScriptedMove[slot].mMagnitude;
    }
    // Axes and magnitude are zeroed together, so a resting stick's drift leaves no direction
    // behind.
    if (m < tuning.mDeadZone || suppress) x = y = m = 0.0f;
    const float dx = x - stick.mPrevious[0];
    const float dy = y - stick.mPrevious[1];
    // Compares with the previous update only. A push from 0 to 0.8 on the move stick exceeds 0.25
    // and restarts the steady time, while a slow turn in small steps stays steady throughout.
    if (std::sqrt(dx * dx + dy * dy) >= tuning.mChangeThreshold)
        stick.mSteadyTime = 0.0f;
    else
        stick.mSteadyTime += dt;
    stick.mPrevious[0] = x;
    stick.mPrevious[1] = y;

    float forward[3];
    float right[3];
    cController::GetCameraForward(slot, forward);
    cController::GetCameraSide(slot, right);
    Flatten(forward);
    Flatten(right);
    // Turns the stick into a world direction on the ground, relative to the slot's camera: forward
    // times y plus side times x.
    float direction[3] = {forward[0] * y + right[0] * x, 0.0f, forward[2] * y + right[2] * x};
    const float length = std::sqrt(direction[0] * direction[0] + direction[2] * direction[2]);
    if (length > 0.0f) {
        direction[0] /= length;
        direction[2] /= length;
    } else {
        // A centred stick still yields a unit direction, +z, so the direction means something only
        // together with a magnitude above zero.
        direction[0] = 0.0f;
        direction[2] = 1.0f;
    }
    for (int32_t i = 0; i < 3; ++i) stick.mDirection[i] = direction[i];
    stick.mMagnitude = m;
    stick.mRight = x;
    stick.mForward = y;

    // While the stick is jumping the latched values stay as they were. With 0.02 s updates, a
    // sudden push resets the time to 0, the next update reaches 0.02 and the one after, at 0.04,
    // passes 1/30 s and latches the new direction.
    if (stick.mSteadyTime < STICK_STEADY_TIME) return;
    if (!(m > NEW_PRESS_HELD)) {
        stick.mReleasedTime += dt;
        const bool flick = stick.mDeflectedTime < STICK_FLICK_TIME;
        stick.mDeflectedTime = 0.0f;
        if (flick || stick.mReleasedTime > STICK_RELEASE_KEEP) {
            for (float& v : stick.mLatched) v = 0.0f;
            // A zero weight is what makes GetTargetA answer false.
            stick.mLatchedWeight = 0.0f;
            stick.mLatchedRight = 0.0f;
            stick.mLatchedForward = 0.0f;
        }
    } else {
        for (int32_t i = 0; i < 3; ++i) stick.mLatched[i] = stick.mDirection[i];
        stick.mLatchedWeight = m;
        stick.mLatchedRight = x;
        stick.mLatchedForward = y;
        // Measures how long the stick has been steadily pushed, which the release branch uses to
        // recognise a flick.
        stick.mDeflectedTime += dt;
        stick.mReleasedTime = 0.0f;
    }
}

// Estimates how fast a button is tapped as a running average that gives each new press a weight of
// one fifth. It works from press starts, so holding the button adds nothing.
void cPlayerInterface::UpdateTapRate(int32_t slot, int32_t action, tTapRate& estimator) {
    const tActionRecord* record = Record(slot, action);
    if (record == nullptr) return;
    if (record->mPressed) {
        // Positive only when a press start newer than the last counted one appears, so each press
        // counts once and the division below cannot meet a zero interval.
        const float d = record->mPressStart - estimator.mLastStart;
        if (d > 0.0f) {
            // The sample is 2 / d. Presses 0.25 s apart give samples of 8, so from zero the rate
            // goes to 1.6, then 2.88, and settles towards 8.
            estimator.mRate = 0.2f * (1.0f / (0.5f * d)) + 0.8f * estimator.mRate;
            estimator.mLastStart = record->mPressStart;
        }
    } else if (mNow - estimator.mLastStart > TAP_RATE_DECAY_AFTER) {
        estimator.mRate -= TAP_RATE_DECAY;
        if (estimator.mRate < 0.0f) estimator.mRate = 0.0f;
    }
}

// Sends at most one call per update; the call to a point is tried first, and the call-out is the
// fallback. Both query with a claim, and without a broadcast manager the event is dropped.
void cPlayerInterface::HandleCallButtons(cGameActor* actor) {
    if (actor == nullptr || mScene == nullptr) return;
    // The second status test of the call buttons comes with the player AI's status rules.
    if (!(actor->GetStatusInfo().GetHealth() > 0.0f) || IsMinigameRunning(mScene)) return;
    cAIManager* ai = mScene->GetAIManager();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    COORD3 point{0.0f, 0.0f, 0.0f};
    if (IsActionPressed(actor, ACTION_CALL_TO_POINT, true) && FindCallPoint(*actor, point)) {
        cSetNPCLogicBroadcastEvent event;
        event.SetGoTo(actor, point);
        if (broadcasts != nullptr) broadcasts->Broadcast(event, "playerinterface.cpp", 0);
    } else if (IsActionPressed(actor, ACTION_CALL_OUT, true)) {
        cSetNPCLogicBroadcastEvent event;
        event.mAction = 0;
        event.mActor = actor;
        if (broadcasts != nullptr) broadcasts->Broadcast(event, "playerinterface.cpp", 0);
    }
}

// ---- Queries ----

bool cPlayerInterface::IsActionPressed(const cGameActor* actor, int32_t action, bool consume) {
    const int32_t slot = SlotOf(actor);
    tActionRecord* record = Record(slot, action);
    // Also covers a null actor, since that has no slot; the actor can be used freely below.
    if (record == nullptr) return false;
    const float window = gPlayerActions[action].mWindow;
    // A windowed action stays true for a while after the press began, even if the button is
    // already up. With a window of 0.2 s, a press at 5.0 answers until 5.2. Claims play no part
    // here, so several callers can see the same press.
    if (window > 0.0f) return record->mPressed || mNow - record->mLastPressTime <= window;
    // A caller that only peeks is refused while another holds the claim.
    if (!consume) return !record->mClaimed && record->mPressed;
    // Claims hold only while the actor's fourth animation controller runs.
    if (actor->GetAnimController(3) == nullptr) return record->mPressed;
    if (!record->mPressed) return false;
    // Takes effect in the next UpdateAction, which marks the record claimed. Until then peeking
    // callers still see the press. A caller that keeps asking with consume renews the claim every
    // update.
    record->mClaimRequested = 1;
    return true;
}

uint8_t cPlayerInterface::GetActionFlag(const cGameActor* actor, int32_t action) const {
    const tActionRecord* record = Record(SlotOf(actor), action);
    return record != nullptr ? record->mPressed : 0;
}

bool cPlayerInterface::IsActionNewlyPressed(const cGameActor* actor, int32_t action) const {
    const tActionRecord* record = Record(SlotOf(actor), action);
    // The exact comparison works because the press start is a copy of mNow from the same update;
    // it stops matching as soon as the clock moves on.
    return record != nullptr && record->mPressed && record->mPressStart == mNow;
}

float cPlayerInterface::GetActionHeldTime(int32_t slot, int32_t action) const {
    const tActionRecord* record = Record(slot, action);
    // An invalid slot or action gives -1, distinct from the 0 of a button that is up.
    return record != nullptr ? record->mHeldTime : -1.0f;
}

void cPlayerInterface::ResetAction(const cGameActor* actor, int32_t action) {
    if (tActionRecord* record = Record(SlotOf(actor), action)) record->Reset();
}

void cPlayerInterface::ClearActionTime(const cGameActor* actor, int32_t action) {
    // Closes the action's query window at once. A button that is still down keeps answering,
    // because the pressed byte is untouched.
    if (tActionRecord* record = Record(SlotOf(actor), action)) record->mLastPressTime = CLEARED_PRESS_TIME;
}

void cPlayerInterface::SetActionState(int32_t slot, int32_t action, bool pressed) {
    tActionRecord* record = Record(slot, action);
    if (record == nullptr) return;
    record->mPressed = pressed ? 1 : 0;
    // The request makes the next update keep this state instead of reading the button; the one
    // after that reads the pad again. Being claimed, the press is hidden from peeking queries on
    // actions without a window, but GetActionFlag and claiming queries see it.
    record->mClaimRequested = 1;
    record->mClaimed = 1;
}

void cPlayerInterface::SuspendActionsForBattle(const cGameActor* actor) {
    const int32_t slot = SlotOf(actor);
    if (slot < 0) return;
    // Resets the records of the marked actions. A button still held is read as down again at the
    // next update, with its held time counting from zero.
    for (int32_t action = 0; action < NUM_ACTIONS; ++action)
        if (gPlayerActions[action].mBattleSuspended) mSlots[slot].mActions[action].Reset();
}

bool cPlayerInterface::GetTargetA(const cGameActor* actor, float offset[3], float* weight) const {
    const int32_t slot = SlotOf(actor);
    const tStick* stick = slot >= 0 ? &mSlots[slot].mMove : nullptr;
    // Either output may be null. Without a slot the offset is zero and the weight 0.
    for (int32_t i = 0; i < 3 && offset != nullptr; ++i) offset[i] = stick != nullptr ? stick->mLatched[i] : 0.0f;
    const float w = stick != nullptr ? stick->mLatchedWeight : 0.0f;
    if (weight != nullptr) *weight = w;
    return w > TARGET_MIN_WEIGHT;
}

bool cPlayerInterface::GetTargetB(const cGameActor* actor, float offset[3], float* weight) const {
    const int32_t slot = SlotOf(actor);
    const tStick* stick = slot >= 0 ? &mSlots[slot].mMove : nullptr;
    // The live direction is +z when the stick is centred, so callers should go by the returned
    // flag or the weight, not by the offset alone.
    for (int32_t i = 0; i < 3 && offset != nullptr; ++i) offset[i] = stick != nullptr ? stick->mDirection[i] : 0.0f;
    const float w = stick != nullptr ? stick->mMagnitude : 0.0f;
    if (weight != nullptr) *weight = w;
    return w > TARGET_MIN_WEIGHT;
}

float cPlayerInterface::GetSlotValueA(const cGameActor* actor) const {
    const int32_t slot = SlotOf(actor);
    return slot >= 0 ? mSlots[slot].mMove.mLatchedRight : 0.0f;
}

float cPlayerInterface::GetSlotValueB(const cGameActor* actor) const {
    const int32_t slot = SlotOf(actor);
    return slot >= 0 ? mSlots[slot].mMove.mLatchedForward : 0.0f;
}

void cPlayerInterface::GetLookStick(const cGameActor* actor, float* x, float* y) const {
    const int32_t slot = SlotOf(actor);
    // Read straight from the pad, with no dead zone, script or suspension applied, unlike the
    // values kept in mLook.
    const float vx = slot >= 0 ? cController::GetAnalog(LOOK_STICK_X_COMMAND, slot, nullptr) : 0.0f;
    const float vy = slot >= 0 ? -cController::GetAnalog(LOOK_STICK_Y_COMMAND, slot, nullptr) : 0.0f;
    if (x != nullptr) *x = vx;
    if (y != nullptr) *y = vy;
}

void cPlayerInterface::GetLeftStick(const cGameActor* actor, float* x, float* y) const {
    const int32_t slot = SlotOf(actor);
    float vx = 0.0f, vy = 0.0f;
    // The scripted stick replaces the pad here too, so scripted movement looks the same to this
    // query as to UpdateMoveStick. No dead zone is applied on either path.
    if (slot >= 0 && IsValidSlot(slot) && mScriptedMove[slot].mOn) {
        vx = mScriptedMove[slot].mRight;
        vy = mScriptedMove[slot].mForward;
    } else if (slot >= 0) {
        vx = cController::GetAnalog(MOVE_STICK.mX, slot, nullptr);
        vy = -cController::GetAnalog(MOVE_STICK.mY, slot, nullptr);
    }
    if (x != nullptr) *x = vx;
    if (y != nullptr) *y = vy;
}

// ---- The skill-move decoder ----

bool cPlayerInterface::IsSkillAvailable(const char* skill) const {
    // The setting bypasses the skill table, so moves work even with no game data loaded.
    if (gConfig.enable_all_skill_moves) return true;
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    if (tracker == nullptr) return false;
    // The first row with the matching name decides. A skill missing from the table counts as not
    // owned.
    for (const cPlayerDataTracker::tSkillRow& row : tracker->mSkillTable)
        if (row.mName != nullptr && std::strcmp(row.mName, skill) == 0) return row.mOwned != 0;
    return false;
}

// True in every update of the window, not once: a button held 0.2 s passes, one held 0.5 s does
// not. The slot must be valid, as it indexes the array directly.
bool cPlayerInterface::IsHeldInWindow(int32_t slot, int32_t action) const {
    const tActionRecord& record = mSlots[slot].mActions[action];
    return record.mPressed && record.mHeldTime >= SKILL_HOLD_MIN && record.mHeldTime <= SKILL_HOLD_MAX;
}

bool cPlayerInterface::IsTapped(int32_t slot, int32_t held, int32_t released) {
    const tActionRecord& button = mSlots[slot].mActions[held];
    // Pressed at 10.0 and released at 10.3 is a tap; released at 10.8 it is not. The release
    // action has to be down as well, since while the button is held its release time is -1 and the
    // difference alone would pass.
    return mSlots[slot].mActions[released].mPressed && button.mReleaseTime - button.mLastPressTime <= SKILL_TAP_MAX;
}

// Picks one skill move from the shift, X, B and A buttons; the first rule that passes wins.
// Several moves share a button, so the longer, held move is tested first and the other one then
// answers to a tap.
int32_t cPlayerInterface::ChooseSkillMove(cGameActor* actor) {
    const int32_t slot = SlotOf(actor);
    if (slot < 0 || IsPlayerQuickMenuOpen()) return NO_SKILL_MOVE;
    const tActionRecord* actions = mSlots[slot].mActions;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    // With an object in hand none of the skill rules apply: X gives move 16 and everything else
    // gives nothing.
    if (status.mCarriedObject != nullptr) return actions[ACTION_PRESSED_X].mPressed ? 16 : NO_SKILL_MOVE;

    const bool shift = actions[ACTION_SHIFT].mPressed;
    const int32_t state = status.GetCurrentAnimState();
    const bool heavyStates = InStates(state, {152, 190, 250, 375});
    const bool upAndOverBlock = actor->HasActiveAnimEvent(EVENT_UPANDOVER_BLOCK);
    const bool faceBreakerBlock = actor->HasActiveAnimEvent(EVENT_FACEBREAKER_BLOCK);
    const bool footsweep = IsSkillAvailable("skill_footsweep");
    const bool upAndOver = IsSkillAvailable("skill_upandover");
    const bool faceBreaker = IsSkillAvailable("skill_facebreaker");
    const bool haymaker = IsSkillAvailable("skill_haymaker");
    // For moves that need a victim. If no zombie suits the move, the rule is passed over and a
    // later one on the same button can still answer.
    auto targeted = [&](int32_t move) { return FindSkillMoveZombie(*actor, move) ? move : NO_SKILL_MOVE; };

    // 1. Foot sweep.
    if (footsweep && shift && IsHeldInWindow(slot, ACTION_HELD_A)) return 5;
    // 2. Curb stomp.
    if (IsSkillAvailable("skill_curbstomp") && shift) {
        // Owning the foot sweep changes how the stomp is entered. With both on A, the stomp must
        // wait for the release to know that it was not a hold; without the sweep it answers the
        // press at once. The four animation states bar only the tap form.
        const bool go = footsweep ? IsTapped(slot, ACTION_HELD_A, ACTION_RELEASED_A) && !heavyStates
                                  : actions[ACTION_PRESSED_A].mPressed != 0;
        if (go) return 8;
    }
    // 3. Up and over.
    if (upAndOver && shift && IsHeldInWindow(slot, ACTION_HELD_B))
        if (targeted(9) != NO_SKILL_MOVE) return 9;
    // 4. Hands off.
    if (IsSkillAvailable("skill_handsoff") && shift) {
        // While the up-and-over block event is active neither form passes: the first is not chosen
        // and the second tests the event itself.
        const bool go = upAndOver && !upAndOverBlock ? IsTapped(slot, ACTION_HELD_B, ACTION_RELEASED_B) && state != 161
                                                     : actions[ACTION_PRESSED_B].mPressed && !upAndOverBlock;
        if (go && targeted(3) != NO_SKILL_MOVE) return 3;
    }
    // 5. Face breaker.
    if (faceBreaker && shift && IsHeldInWindow(slot, ACTION_HELD_X))
        if (targeted(10) != NO_SKILL_MOVE) return 10;
    // 6. Field goal.
    if (IsSkillAvailable("skill_fieldgoal") && shift && !heavyStates) {
        // X is shared with the face breaker, so owning that move turns this one into a tap. If no
        // target is found, the front kick further down can take the same tap.
        const bool go = faceBreaker ? IsTapped(slot, ACTION_HELD_X, ACTION_RELEASED_X) && !faceBreakerBlock
                                    : actions[ACTION_PRESSED_X].mPressed != 0;
        if (go && targeted(11) != NO_SKILL_MOVE) return 11;
    }
    // 7. Belly flop.
    if (IsSkillAvailable("skill_bellyflop") && shift && !upAndOverBlock) {
        // Reached on the same B input as the hands-off move when that one is not owned, is barred
        // or finds no target.
        const bool go =
            upAndOver ? IsTapped(slot, ACTION_HELD_B, ACTION_RELEASED_B) : actions[ACTION_PRESSED_B].mPressed != 0;
        if (go && targeted(13) != NO_SKILL_MOVE) return 13;
    }
    // 8. Haymaker.
    if (haymaker && !shift && IsHeldInWindow(slot, ACTION_HELD_X)) return 0;
    // 9. Front kick.
    if (IsSkillAvailable("skill_frontkick") && shift && state != 152) {
        // The same input as the field goal but with no target needed, so it catches a shifted X
        // that found nobody.
        const bool go = faceBreaker ? IsTapped(slot, ACTION_HELD_X, ACTION_RELEASED_X) && !faceBreakerBlock
                                    : actions[ACTION_PRESSED_X].mPressed != 0;
        if (go) return 7;
    }
    // 10. The plain strike, always open.
    if (!shift) {
        // Owning the haymaker moves the plain strike from the press of X to its release, because a
        // hold must be ruled out first. In state 386 an active chain event blocks the strike.
        const bool go = haymaker ? IsTapped(slot, ACTION_HELD_X, ACTION_RELEASED_X) &&
                                       (state != 386 || !actor->HasActiveAnimEvent(EVENT_HAYMAKER_CHAIN))
                                 : actions[ACTION_PRESSED_X].mPressed != 0;
        if (go) return 16;
    }
    // Callers have to compare with NO_SKILL_MOVE and not with zero, since 0 is the haymaker.
    return NO_SKILL_MOVE;
}

// ---- Named queries ----

bool cPlayerInterface::IsPressedUnlessShift(const cGameActor* actor, int32_t action, bool consume, int32_t* out) {
    // The action number is written even when the answer is false, so a caller can use it for a
    // button prompt either way.
    if (out != nullptr) *out = action;
    // Shift is only peeked at, which leaves it unclaimed for the skill moves.
    if (IsActionPressed(actor, ACTION_SHIFT, false)) return false;
    return IsActionPressed(actor, action, consume);
}

bool cPlayerInterface::IsAction0Pressed(const cGameActor* actor, int32_t* action) {
    return IsPressedUnlessShift(actor, 0, true, action);
}

bool cPlayerInterface::IsAction6Pressed(const cGameActor* actor, bool consume, int32_t* action) {
    return IsPressedUnlessShift(actor, 6, consume, action);
}

bool cPlayerInterface::IsPickUpPressedClaim(const cGameActor* actor, int32_t* action) {
    return IsPressedUnlessShift(actor, 6, true, action);
}

bool cPlayerInterface::IsUsePressed(const cGameActor* actor, int32_t* action) {
    return IsPressedUnlessShift(actor, 3, false, action);
}

// Builds a query that reports its action number first, pressed or not, and then asks for the
// press. The third argument decides whether a press is claimed: dodge, for example, claims it,
// while rapid fire only looks.
#define GM_NAMED_QUERY(name, number, consume)                                \
    bool cPlayerInterface::name(const cGameActor* actor, int32_t* action) { \
        if (action != nullptr) *action = number;                             \
        return IsActionPressed(actor, number, consume);                      \
    }
GM_NAMED_QUERY(IsCallOutPressed, 13, true)
GM_NAMED_QUERY(IsAltWeaponViewPressed, 18, false)
GM_NAMED_QUERY(IsHideItemsPressed, 25, false)
GM_NAMED_QUERY(IsDodgePressed, 28, true)
GM_NAMED_QUERY(IsRapidFirePressed, 30, false)
GM_NAMED_QUERY(IsQuickAttackShortPressed, 60, true)
#undef GM_NAMED_QUERY

bool cPlayerInterface::IsWatchPressed(const cGameActor* actor, int32_t* action) {
    if (action != nullptr) *action = ACTION_WATCH;
    if (actor == nullptr || IsPlayerQuickMenuOpen()) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // A request set in the status wins over the button and is answered before the seat test, so it
    // works for a seated actor as well.
    if (status.mWatchRequested) return true;
    if (status.mSeat != nullptr) return false;
    return IsActionPressed(actor, ACTION_WATCH, true);
}

bool cPlayerInterface::IsPhoneRequested(const cGameActor* actor, int32_t* action) {
    if (action != nullptr) *action = ACTION_PHONE;
    if (actor == nullptr || IsPlayerQuickMenuOpen()) return false;
    // A request set in the status skips both the button and the queue tests below.
    if (actor->GetStatusInfo().mPhoneRequested) return true;
    // The phone action is asked only while the mission manager has calls queued at level 2 or 3.
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    if (missions == nullptr || !missions->HasQueuedEntries()) return false;
    const int32_t level = missions->GetActiveQueueLevel();
    return (level == 2 || level == 3) && IsActionPressed(actor, ACTION_PHONE, false);
}

// ---- Availability ----

bool cPlayerInterface::CanUseWatch(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    const int32_t gameType = GetGameType();
    if (gameType == GAME_TYPE_ARENA || gameType == GAME_TYPE_ARENA_COOP) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.IsRidingVehicleOrPushable()) return false;
    if (status.mWatchProp.Get() == nullptr) return false;
    if (status.GetCurrentAnimState() == ANIM_STATE_NO_WATCH) return false;
    if (status.mSeat != nullptr) return false;
    // With no screen manager the loading test is passed over, not failed.
    if (const cFEScreenManager* fe = cFEScreenManager::Get(); fe != nullptr && fe->IsLoadingActive()) return false;
    // No watch over the wardrobe, nor with no screen of the front end up.
    const int32_t screen = cFEManager::GetCurrentScreenId();
    if (screen == CLOTHING_SCREEN || screen == cFEManager::NO_SCREEN) return false;
    // The weapon manager's mode flag, the AI manager's busy states, the gameplay flows and the status
    // info's free states and pending flag join this test with combat, the AI manager, the flows and the
    // status rules.
    return true;
}

bool cPlayerInterface::CanOpenNotebook(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    const int32_t gameType = GetGameType();
    if (gameType == GAME_TYPE_ARENA || gameType == GAME_TYPE_ARENA_COOP) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    if (status.mComboStation.Get() != nullptr) return false;
    // The operated-object reference joins with the operated objects' status record.
    return status.GetCurrentAnimState() != ANIM_STATE_NO_WATCH;
}

bool cPlayerInterface::CanUsePhone(const cGameActor* actor) const {
    if (actor == nullptr) return false;
    const int32_t gameType = GetGameType();
    if (gameType == GAME_TYPE_ARENA || gameType == GAME_TYPE_ARENA_COOP) return false;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // Refuses while a move is requested; NO_SKILL_MOVE here means that none is.
    if (status.mRequestedMoveId != NO_SKILL_MOVE || status.mAimRequested) return false;
    // At least 2 s after the radio's last change, with a call on it. The tutorial chapter, the AI
    // manager's busy states and the status info's free sets join this test with the tutorials, the
    // AI manager and the status rules.
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    // Measured against the clock of the last Update, so the answer does not change between two
    // updates unless the missions do.
    return missions != nullptr && mNow - missions->GetLastChangeTime() >= PHONE_CHANGE_SECONDS &&
           missions->HasQueuedEntries();
}

// ---- Scripted writers ----

float cPlayerInterface::GetActionTime(int32_t slot, int32_t action) const {
    const tActionRecord* record = Record(slot, action);
    return record != nullptr ? record->mLastPressTime : CLEARED_PRESS_TIME;
}

void cPlayerInterface::SetActionTime(int32_t slot, int32_t action, float time) {
    // Writing the current time opens the query window of a windowed action without any button
    // press; an old time closes it.
    if (tActionRecord* record = Record(slot, action)) record->mLastPressTime = time;
}

void cPlayerInterface::SetTargetA(int32_t slot, const float direction[3], float weight) {
    if (!IsValidSlot(slot) || direction == nullptr) return;
    // Writes the latched direction and weight only; the latched right and forward values stay. The
    // next steady update of the move stick overwrites this, so it has to be set again to last.
    for (int32_t i = 0; i < 3; ++i) mSlots[slot].mMove.mLatched[i] = direction[i];
    mSlots[slot].mMove.mLatchedWeight = weight;
}

void cPlayerInterface::SetScriptedMoveStick(int32_t slot, float right, float forward, float magnitude) {
    if (!IsValidSlot(slot)) return;
    const bool held = magnitude > 0.0f;
    // Letting go takes one more update: the stick stays on with zeros, so that a slot without a
    // pad is still updated and sees the release, after which Update switches it off.
    if (!held && mScriptedMove[slot].mOn) {
        mScriptedMove[slot] = tScriptedStick{true, 0.0f, 0.0f, 0.0f, true};
        return;
    }
    mScriptedMove[slot] = tScriptedStick{held, right, forward, magnitude, false};
}

void cPlayerInterface::SetScriptedAction(int32_t slot, int32_t action, bool held) {
    if (!IsValidSlot(slot) || !IsValidAction(action)) return;
    // Remembers the release so that the slot is updated once more even without a pad; otherwise
    // the record would stay pressed.
    if (!held && mScriptedActions[slot][action] != 0) mScriptedRelease[slot] = true;
    mScriptedActions[slot][action] = held ? 1 : 0;
}

void cPlayerInterface::SetScriptedTaps(int32_t slot, int32_t action, int32_t taps) {
    if (!IsValidSlot(slot) || !IsValidAction(action)) return;
    // Replaces any count still running; zero or a negative number stops further taps.
    mScriptedTaps[slot][action] = taps > 0 ? taps : 0;
    // A slot without a pad has not been updated since its records were reset, and a reset record has
    // no release behind it: the first tap would not count as a new press. The record is let go first,
    // as an update of the slot would have let it go.
    tActionRecord& record = mSlots[slot].mActions[action];
    // With a negative start the first tap is stamped as a new press, which IsActionNewlyPressed
    // and the tap rate depend on. A record that is down, or held by a script, is left alone.
    if (record.mPressed == 0 && mScriptedActions[slot][action] == 0) record.mPressStart = -1.0f;
}

bool cPlayerInterface::HasScriptedActions(int32_t slot) const {
    // Indexes by slot without a check, so the caller must pass a valid one; Update tests it first.
    if (mScriptedRelease[slot]) return true;
    for (int32_t taps : mScriptedTaps[slot])
        if (taps > 0) return true;
    for (uint8_t held : mScriptedActions[slot])
        if (held != 0) return true;
    return false;
}

void cPlayerInterface::SetTargetB(int32_t slot, const float direction[3], float weight) {
    if (!IsValidSlot(slot) || direction == nullptr) return;
    // These are the live values, which every update of the move stick rewrites whether it is
    // steady or not, so they hold only until then.
    for (int32_t i = 0; i < 3; ++i) mSlots[slot].mMove.mDirection[i] = direction[i];
    mSlots[slot].mMove.mMagnitude = weight;
}

float cPlayerInterface::GetChargeTimeA(const cGameActor* actor) const {
    const int32_t slot = SlotOf(actor);
    return slot >= 0 ? mChargeTimes[slot][0] : 0.0f;
}

float cPlayerInterface::GetChargeTimeB(const cGameActor* actor) const {
    const int32_t slot = SlotOf(actor);
    return slot >= 0 ? mChargeTimes[slot][1] : 0.0f;
}

