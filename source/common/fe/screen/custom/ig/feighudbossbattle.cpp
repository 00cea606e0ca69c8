// The boss-battle HUD's reactions to the battles' AV events, its radial timers and the beam's ends.
#include "source/common/fe/screen/custom/ig/feighudbossbattle.h"

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using namespace feighud;

// Turns the boss fights' AV events into widget changes on the HUD screen. Init looks the widgets
// up once, registers with the world as an AV listener and sets the starting state. From then on
// OnAVEvent picks a handler by event id; the handlers write straight to the widgets and keep a few
// flags. Update compares the prompt type and the boss show with their last known values, and
// PreRender feeds the beam while the telekinesis meter is up. The named event BattleButtonEnd puts
// the button prompts back to their starting state.
constexpr uint32_t W_TEXT = HashName("w_text");
constexpr uint32_t W_FLASHING_BUTTON = HashName("w_flashing_button");
constexpr uint32_t W_BOSS_TIMER = HashName("w_boss_timer");
constexpr uint32_t W_BOSS_MESSAGES = HashName("w_boss_messages");
constexpr uint32_t W_MINIGAME_BUTTONS = HashName("w_minigame_buttons");
constexpr uint32_t W_MASK_BLACK = HashName("w_mask_black");
constexpr uint32_t W_MASK_RED = HashName("w_mask_red");
constexpr uint32_t W_BUTTON_ICONS = HashName("w_button_icons");
constexpr uint32_t ANALOG_STICK = HashName("analogStick");
constexpr uint32_t W_BUTTON_TWIST = HashName("w_button_twist");
constexpr uint32_t W_GREY_OUT = HashName("w_grey_out");
constexpr uint32_t W_CORRECT = HashName("w_correct");
constexpr uint32_t W_WRONG = HashName("w_wrong");
constexpr uint32_t W_DIVA_FIREWORKS = HashName("w_diva_fireworks");
constexpr uint32_t W_BUTTON1 = HashName("w_button1");
constexpr uint32_t W_ICONS = HashName("w_icons");
constexpr uint32_t W_ICONS_PC = HashName("w_icons_pc");
constexpr uint32_t W_STATE = HashName("w_state");
constexpr uint32_t RESULT = HashName("result");
constexpr uint32_t W_DIVA_DRYICE = HashName("w_diva_dryice");
constexpr uint32_t W_INDICATOR = HashName("w_indicator");
constexpr uint32_t TIMERMETER = HashName("timermeter");
constexpr uint32_t W_KC_BATTLE = HashName("w_kc_battle");
constexpr uint32_t METER_RANGE = HashName("meter_range");
constexpr uint32_t W_ARROW = HashName("w_arrow");
constexpr uint32_t W_SVR_ICON = HashName("w_svr_icon");
constexpr uint32_t EV_BATTLE_BUTTON_END = HashName("BattleButtonEnd");

// Compared with tAVEvent::mId in OnAVEvent, so they must agree with the ids the battles send. An
// id not listed here changes nothing.
constexpr int32_t AV_LEAVE = 65;
constexpr int32_t AV_TAUNT = 66;
constexpr int32_t AV_FLASHING_BUTTON = 67;
constexpr int32_t AV_TIMER = 70;
constexpr int32_t AV_KC_METER = 71;
constexpr int32_t AV_KC_PULL = 72;
constexpr int32_t AV_KC_RELEASE = 73;
constexpr int32_t AV_DRY_ICE = 75;
constexpr int32_t AV_FIREWORKS = 76;
constexpr int32_t AV_BUTTONS = 77;

// Values of the first column of a firework row. Any other state still updates the slot's meter and
// icons but announces no result.
constexpr int32_t FIREWORK_SUCCESS = 1;
constexpr int32_t FIREWORK_FAILURE = 2;
constexpr int32_t FIREWORK_PASSED = 3;
// Also the top of Clamp100's range, so a row whose meter value is 100 or more gives the meter the
// same index as a reset does.
constexpr int32_t METER_HIDDEN = 100;

int32_t Clamp100(int32_t value) { return value < 0 ? 0 : (value > 100 ? 100 : value); }

// Replaces the widget's rotation rather than adding to it, so callers pass the whole angle each
// time. The field is written directly, which is why Invalidate has to follow.
void SetOrientation(cFEWidget* widget, const QUAT& orientation) {
    if (widget == nullptr) return;
    widget->mRotation = orientation;
    widget->Invalidate();
}

// The type is checked before the cast because the widget comes from the layout by name and could
// be of another kind; such a widget is left alone.
void SetTexture(cFEWidget* widget, int32_t texture) {
    if (widget != nullptr && widget->GetType() == FE_TYPE_BITMAP) static_cast<cFEBitmap*>(widget)->SetTexture(texture);
}

}  // namespace

// The Euler part is the identity, so the result is the given orientation times a turn of the angle
// about Z. With a default orientation and PI this is a plain half turn.
QUAT cFEIGHudBossBattle::RotateAboutScreenAxis(const QUAT& orientation, float angle) {
    // No turn about X and Y, then the angle about the screen's Z.
    const QUAT turn =
        QUAT::Multiply(QUAT::FromEuler(0.0f, 0.0f, 0.0f), QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), angle, false));
    return QUAT::Multiply(orientation, turn);
}

// The world holds a raw pointer to this listener and would call a dead object if it stayed
// registered. The world is not owned here and must still exist at this point.
cFEIGHudBossBattle::~cFEIGHudBossBattle() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
}

// Looks in the whole screen and logs a missing name instead of failing, so Init still succeeds
// with an incomplete layout and the member stays null.
cFEWidget* cFEIGHudBossBattle::Bind(uint32_t nameHash) const {
    cFEWidget* widget = mScreen != nullptr ? mScreen->FindChild(nameHash) : nullptr;
    if (widget == nullptr) dbLog("[FE] hud_bossbattle: widget 0x%08x is missing\n", nameHash);
    return widget;
}

bool cFEIGHudBossBattle::Init() {
    // The world is chosen only while not yet listening. A second Init thus keeps the first
    // registration, and the destructor signs off from the same world that was signed on to, even
    // if the default has changed since.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    mFlashingButton = Bind(W_FLASHING_BUTTON);
    mBossTimer = Bind(W_BOSS_TIMER);
    mBossTimerText = TextOf(mBossTimer, W_TEXT);
    mTimerBuffer[0] = '\0';
    SetText(mBossTimerText, "");
    Show(mBossTimer, false);
    mTimerShown = false;
    mBossMessages = Bind(W_BOSS_MESSAGES);
    mBossMessageText = TextOf(mBossMessages, W_TEXT);
    // An empty buffer means that no taunt has come yet; Update relies on this to keep the message
    // panel hidden when a boss show ends.
    mMessageBuffer[0] = '\0';
    SetText(mBossMessageText, "");
    mMinigameButtons = Bind(W_MINIGAME_BUTTONS);
    for (int32_t n = 0; n < NUM_BUTTONS; ++n) {
        tButton& button = mButtons[n];
        button.mButton = PartOf(mMinigameButtons, n);
        cFEWidget* part = button.mButton;
        button.mMaskBlack = part != nullptr ? part->FindChild(W_MASK_BLACK) : nullptr;
        button.mMaskRed = part != nullptr ? part->FindChild(W_MASK_RED) : nullptr;
        button.mIcons = part != nullptr ? part->FindChild(W_BUTTON_ICONS) : nullptr;
        button.mAnalogStick = part != nullptr ? part->FindChild(ANALOG_STICK) : nullptr;
        button.mTwist = part != nullptr ? part->FindChild(W_BUTTON_TWIST) : nullptr;
        button.mGreyOut = part != nullptr ? part->FindChild(W_GREY_OUT) : nullptr;
        button.mCorrect = part != nullptr ? part->FindChild(W_CORRECT) : nullptr;
        button.mWrong = part != nullptr ? part->FindChild(W_WRONG) : nullptr;
    }
    mFireworksPanel = Bind(W_DIVA_FIREWORKS);
    // The panel's first part is not a slot.
    for (int32_t n = 0; n < NUM_FIREWORKS; ++n) {
        tFirework& firework = mFireworks[n];
        // Slot 0 is part 1 of the panel and slot 4 is part 5.
        firework.mSlot = PartOf(mFireworksPanel, n + 1);
        firework.mMeter = firework.mSlot != nullptr ? firework.mSlot->FindChild(W_BUTTON1) : nullptr;
        firework.mIcons = firework.mSlot != nullptr ? firework.mSlot->FindChild(W_ICONS) : nullptr;
        firework.mIconsPC = firework.mSlot != nullptr ? firework.mSlot->FindChild(W_ICONS_PC) : nullptr;
    }
    mFireworkState = mFireworksPanel != nullptr ? mFireworksPanel->FindChild(W_STATE) : nullptr;
    mFireworkResult = mFireworksPanel != nullptr ? mFireworksPanel->FindChild(RESULT) : nullptr;
    mDryIce = Bind(W_DIVA_DRYICE);
    mDryIceIndicator = mDryIce != nullptr ? mDryIce->FindChild(W_INDICATOR) : nullptr;
    mDryIceTimer = mDryIce != nullptr ? mDryIce->FindChild(TIMERMETER) : nullptr;
    mKCBattle = Bind(W_KC_BATTLE);
    mKCRange = mKCBattle != nullptr ? mKCBattle->FindChild(METER_RANGE) : nullptr;
    mKCArrow = mKCBattle != nullptr ? mKCBattle->FindChild(W_ARROW) : nullptr;
    mKCIcon = mKCBattle != nullptr ? mKCBattle->FindChild(W_SVR_ICON) : nullptr;
    mKCActive = false;
    mPCIconsShown = false;
    mBossShow = false;
    // Both resets write through the pointers bound above, so they have to come after the lookups.
    ResetButtons();
    ResetFireworks();
    return true;
}

// Starting state of the three prompts: hidden, greyed out, both masks unturned, no mark. Mode 0 of
// RunButtons counts on it, since it touches neither the masks nor the marks of the previous round.
void cFEIGHudBossBattle::ResetButtons() {
    for (tButton& button : mButtons) {
        Show(button.mButton, false);
        SetOrientation(button.mMaskBlack, QUAT());
        SetOrientation(button.mMaskRed, QUAT());
        Show(button.mMaskRed, true);
        Show(button.mIcons, false);
        Show(button.mAnalogStick, false);
        Show(button.mTwist, false);
        Show(button.mCorrect, false);
        Show(button.mWrong, false);
        Show(button.mGreyOut, true);
    }
}

void cFEIGHudBossBattle::ResetFireworks() {
    for (tFirework& firework : mFireworks) {
        SetIndex(firework.mMeter, METER_HIDDEN);
        Show(firework.mSlot, false);
    }
    Show(mFireworksPanel, false);
    SetIndex(mFireworkState, 0);
    // Forgetting the last slot lets the same slot be announced again in the next round.
    mLastFireworkAnnounced = NO_FIREWORK;
}

// Draws the absolute progress, so calls may skip values. An index outside the three buttons is
// ignored, which lets RunButtons pass on the event's number unchecked.
void cFEIGHudBossBattle::SetRadialTimer(int32_t n, float progress) {
    if (n < 0 || n >= NUM_BUTTONS) return;
    tButton& button = mButtons[n];
    // Two half discs: past half way the red one turns over the black; before that the black one turns.
    if (progress > 0.5f) {
        // At 0.75 the red disc stands at 1.5 PI. The black one is not touched here and keeps its
        // orientation, the unturned one after ResetButtons.
        SetOrientation(button.mMaskRed, RotateAboutScreenAxis(QUAT(), progress * TWO_PI));
        Show(button.mMaskRed, true);
    } else {
        // The added half turn makes this range start at PI: progress 0 gives PI, 0.25 gives 1.5 PI
        // and exactly 0.5 gives a full turn.
        SetOrientation(button.mMaskBlack, RotateAboutScreenAxis(QUAT(), (progress + 0.5f) * TWO_PI));
        Show(button.mMaskRed, false);
    }
}

bool cFEIGHudBossBattle::Update() {
    const bool keyboard = mWorld != nullptr && mWorld->IsKeyboardPrompt();
    // The icons are switched only when the prompt type changes. Init sets the remembered value to
    // false, so with a gamepad the layout's own visibility stands until a keyboard prompt first
    // comes.
    if (keyboard != mPCIconsShown) {
        for (tFirework& firework : mFireworks) {
            Show(firework.mIcons, !keyboard);
            Show(firework.mIconsPC, keyboard);
        }
        mPCIconsShown = keyboard;
    }
    // While the Diva's show runs on the stage, the taunts and the timer stay off it.
    const bool show = mWorld != nullptr && mWorld->IsBossShow();
    if (show != mBossShow) {
        mBossShow = show;
        // When the show ends, the last taunt comes back if there was one, and the timer only if
        // mTimerShown says it is still running.
        Show(mBossMessages, !show && mMessageBuffer[0] != '\0');
        Show(mBossTimer, !show && mTimerShown);
    }
    return true;
}

// Asks for the beam's ends anew on each call, so the beam follows the two actors. It does nothing
// unless an AV_KC_METER event has opened the meter.
void cFEIGHudBossBattle::PreRender() {
    if (!mKCActive || mWorld == nullptr) return;
    const void* first = nullptr;
    const void* second = nullptr;
    COORD3 firstAt(0.0f, 0.0f, 0.0f);
    COORD3 secondAt(0.0f, 0.0f, 0.0f);
    // The second end may be null and is passed on as it is; without a first one there is no beam,
    // and the icon's texture is set to -1.
    if (!mWorld->FindBeamEnds(&first, &second, &firstAt, &secondAt) || first == nullptr) {
        SetTexture(mKCIcon, -1);
        return;
    }
    const COORD3 raise(0.0f, BEAM_END_RAISE, 0.0f);
    SetTexture(mKCIcon, mWorld->GetTelekinesisTexture());
    // Both ends are lifted by BEAM_END_RAISE along Y: an actor at (2, 0, 5) gives a beam end at
    // (2, 1, 5).
    mWorld->SetBeamEnds(first, second, firstAt + raise, secondAt + raise);
}

// Returns true only for the one event it takes, so that the caller can tell the others were not
// handled.
bool cFEIGHudBossBattle::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash != EV_BATTLE_BUTTON_END) return false;
    ResetButtons();
    return true;
}

// Values 1 and 2 fill the format strings of kinds 0 and 1; kind 4 has a fixed text.
void cFEIGHudBossBattle::ShowTaunt(const tAVEvent& event) {
    const int32_t kind = ValueOf(event, 0);
    const int32_t first = ValueOf(event, 1);
    const int32_t second = ValueOf(event, 2);
    switch (kind) {
        case 0:
            FormatText(mMessageBuffer, sizeof(mMessageBuffer), cFEStringTable::GetString(STRING_TAUNT_0),
                       {first, second});
            break;
        case 1:
            FormatText(mMessageBuffer, sizeof(mMessageBuffer), cFEStringTable::GetString(STRING_TAUNT_1),
                       {first, second});
            break;
        case 4:
            // The table's text goes in as an argument, not as the format, so a percent sign in it
            // is printed as it stands.
            FormatText(mMessageBuffer, sizeof(mMessageBuffer), "%s", {cFEStringTable::GetString(STRING_TAUNT_4)});
            break;
        // An unknown kind leaves the buffer alone, and the panel restarts with the text it already
        // had.
        default: break;
    }
    SetText(mBossMessageText, mMessageBuffer);
    Restart(mBossMessages, FE_STATE_TRIGGER);
    Show(mBossMessages, true);
    if (!gFinal) dbLog("[FE] hud_bossbattle taunt: \"%s\"\n", mMessageBuffer);
}

void cFEIGHudBossBattle::ShowFireworks(const tAVEvent& event) {
    // The rows exist only in the counter track event, so an event of another class under this id
    // is dropped.
    const auto* track = dynamic_cast<const tAVCounterTrackEvent*>(&event);
    if (track == nullptr) return;
    // Mode 1 clears the panel and then leaves at the next test; only mode 0 reads the rows.
    if (track->mMode == 1) ResetFireworks();
    if (track->mMode != 0) return;
    // The columns are state, id, icon index and meter value. The remainder is taken twice because
    // C++ keeps the sign of the dividend: id 7 gives slot 2, and id -1 gives -1, then 4.
    for (const auto& record : track->mRows) {
        const int32_t state = record[0];
        // The id comes from the battle: any value names one of the five slots.
        const int32_t slot = ((record[1] % NUM_FIREWORKS) + NUM_FIREWORKS) % NUM_FIREWORKS;
        tFirework& firework = mFireworks[slot];
        if (state == FIREWORK_PASSED) {
            Show(firework.mSlot, false);
            continue;
        }
        SetIndex(firework.mMeter, Clamp100(record[3]));
        SetIndex(firework.mIcons, record[2]);
        SetIndex(firework.mIconsPC, record[2]);
        // Only the last announced slot is remembered. A finished firework that is reported again
        // in later events therefore does not restart the result animation.
        if (slot != mLastFireworkAnnounced && (state == FIREWORK_SUCCESS || state == FIREWORK_FAILURE)) {
            const bool success = state == FIREWORK_SUCCESS;
            // Both flags go first, as the previous firework may have left the opposite one set.
            ClearState(mFireworkResult, FE_STATE_INCREASE | FE_STATE_DECREASE);
            SetState(mFireworkResult, success ? FE_STATE_INCREASE : FE_STATE_DECREASE);
            Restart(mFireworkState, FE_STATE_TRIGGER);
            SetIndex(mFireworkState, success ? 1 : 2);
            mLastFireworkAnnounced = slot;
            dbLog("[FE] hud_bossbattle firework %d %s\n", slot, success ? "succeeded" : "failed");
        }
        Show(firework.mSlot, true);
    }
    Show(mFireworksPanel, true);
}

void cFEIGHudBossBattle::RunButtons(const tAVEvent& event) {
    const int32_t value = ValueOf(event, 0);
    const int32_t mode = ValueOf(event, 1);
    const int32_t n = ValueOf(event, 2);
    // Null for a number outside the three buttons; modes 2 and 3 test it before they mark
    // anything.
    tButton* button = n >= 0 && n < NUM_BUTTONS ? &mButtons[n] : nullptr;
    switch (mode) {
        case 0:
            Restart(mMinigameButtons, FE_STATE_ENTER);
            // All three prompts start together and share the same twist picture, so the button
            // number is not used in this mode.
            for (tButton& each : mButtons) {
                Show(each.mGreyOut, false);
                Show(each.mIcons, false);
                Show(each.mAnalogStick, true);
                Show(each.mTwist, true);
                SetIndex(each.mTwist, value);
                Show(each.mButton, true);
            }
            break;
        case 1: SetRadialTimer(n, FloatOf(event, 3)); break;
        case 2:
            if (button != nullptr) Show(button->mCorrect, true);
            break;
        case 3:
            if (button == nullptr) break;
            // Half a turn with the red disc hidden is the picture SetRadialTimer draws for
            // progress 0, so a failed button looks run out wherever its timer stood.
            SetOrientation(button->mMaskBlack, RotateAboutScreenAxis(QUAT(), PI));
            Show(button->mMaskRed, false);
            Show(button->mWrong, true);
            break;
        // Plays the exit only; the prompts are hidden and reset when BattleButtonEnd reaches
        // HandleEvent.
        case 4: Restart(mMinigameButtons, FE_STATE_EXIT); break;
        default: break;
    }
}

void cFEIGHudBossBattle::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    switch (event->mId) {
        case AV_LEAVE:
            if (mScreen != nullptr) mScreen->RequestBack();
            break;
        case AV_TAUNT: ShowTaunt(*event); break;
        case AV_FLASHING_BUTTON: Show(mFlashingButton, ValueOf(*event, 0) != 0); break;
        case AV_TIMER:
            if (ValueOf(*event, 0) == 0) {
                // The fraction is cut off, not rounded: 125.9 seconds become 125 and show as
                // 02:05.
                const int32_t seconds = static_cast<int32_t>(FloatOf(*event, 1));
                FormatText(mTimerBuffer, sizeof(mTimerBuffer), "%02d:%02d", {seconds / 60, seconds % 60});
                mTimerShown = true;
                SetText(mBossTimerText, mTimerBuffer);
                Show(mBossTimer, true);
            } else {
                Show(mBossTimer, false);
                mTimerShown = false;
            }
            break;
        case AV_KC_METER:
            if (ValueOf(*event, 0) == 0) {
                const int32_t value = ValueOf(*event, 1);
                SetIndex(mKCArrow, value);
                // A value of 20 sets the decrease state, and 21 clears it.
                if (value > KC_RANGE_LIMIT)
                    ClearState(mKCRange, FE_STATE_DECREASE);
                else
                    SetState(mKCRange, FE_STATE_DECREASE);
                Show(mKCBattle, true);
                mKCActive = true;
            } else if (ValueOf(*event, 0) == 1) {
                Show(mKCBattle, false);
                // Stops PreRender from feeding the beam and makes later pulls do nothing.
                mKCActive = false;
            }
            break;
        case AV_KC_PULL:
            if (mKCActive) SetState(mKCBattle, FE_STATE_TRIGGER);
            break;
        // Not tied to mKCActive, unlike the pull, so a release that comes after the meter has
        // closed still clears the trigger state.
        case AV_KC_RELEASE: ClearState(mKCBattle, FE_STATE_TRIGGER); break;
        case AV_DRY_ICE:
            if (ValueOf(*event, 0) == 0) {
                Show(mDryIce, true);
                // The indicator is held to 0 to 100, so 130 shows as 100; the timer's index below
                // is passed on as sent.
                SetIndex(mDryIceIndicator, Clamp100(ValueOf(*event, 1)));
                SetIndex(mDryIceTimer, ValueOf(*event, 2));
            } else if (ValueOf(*event, 0) == 1) {
                Show(mDryIce, false);
            }
            break;
        case AV_FIREWORKS: ShowFireworks(*event); break;
        case AV_BUTTONS: RunButtons(*event); break;
        default: break;
    }
}
