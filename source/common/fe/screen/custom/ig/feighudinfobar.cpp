// The info bar: the ticker over the queue's info-bar lines, the combo-card pictures, the floating
// prestige numbers and the struggles' button prompt.
#include "source/common/fe/screen/custom/ig/feighudinfobar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/femeter.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::Restart;
using feighud::SetText;
using feighud::Show;
using feighud::TextChild;

// The hashes are computed at compile time because HandleEvent uses them as case labels; two names
// with the same hash would stop the build.
constexpr uint32_t EV_LEFT = HashName("g_left");
constexpr uint32_t EV_CENTER = HashName("g_center");
constexpr uint32_t EV_RIGHT = HashName("g_right");
constexpr uint32_t EV_PP_DONE = HashName("PP_Done");
constexpr uint32_t EV_TXT_CHANGE = HashName("txt_change");
constexpr uint32_t EV_NEXT_LINE = HashName("next_line");
constexpr uint32_t EV_TICKER_DONE = HashName("ticker_done");
constexpr uint32_t EV_CC_TICKER_END = HashName("cc_ticker_end");

constexpr int32_t AV_PRESTIGE_AT = 96;
constexpr int32_t AV_INFO_WAITING = cMissionTimerDisplay::AV_REQUEST_WAITING;
constexpr int32_t AV_INFO_CHANGED = cMissionTimerDisplay::AV_REQUEST_QUEUED;

constexpr int32_t STRING_SEPARATOR = 21;
constexpr int32_t STRING_CLOSING = 2130;
constexpr int32_t STRING_CARD_CLOSING = 2131;
constexpr int32_t STRING_GRAB_TUTORIAL = 2132;
constexpr int32_t STRING_GRAB_TUTORIAL_2 = 9501;
constexpr int32_t STRING_POINTS = 3101;

constexpr uint32_t STATE_INCREASE = 0x10;
constexpr uint32_t STATE_TRIGGER = 0x80;
constexpr uint32_t STATE_ENTER = 0x100;
constexpr uint32_t STATE_EXIT = 0x200;

// A card value carries both the table entry and its ownership: 0 to 49 is an owned card, 100 to
// 149 the same entries not yet owned.
constexpr int32_t CARD_COUNT = 50;
constexpr int32_t NOT_OWNED = 100;
constexpr int32_t STICK = 4;
constexpr float LIFT = 1.5f;
constexpr float TIMER_CUE_PROGRESS = 0.99f;

// A selection's index, on the meters and bitmap lists that carry one.
void SetIndex(cFEWidget* widget, int32_t index) {
    // The type is checked before each cast, so a layout with another kind of widget under the
    // expected name is left alone.
    if (widget == nullptr) return;
    if (widget->GetType() == FE_TYPE_METER) static_cast<cFEMeter*>(widget)->GetSelection().SetIndex(index, false);
    if (widget->GetType() == FE_TYPE_BITMAP_LIST)
        static_cast<cFEBitmapList*>(widget)->GetSelection().SetIndex(index, false);
}

// Rotates about the z axis by an angle in radians. A quaternion holds the half angle, so half a
// turn (pi) gives (0, 0, 1, 0). The dirty flag marks the transform as changed.
void Turn(cFEWidget* widget, float angle) {
    if (widget == nullptr) return;
    widget->mRotation = QUAT(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
    widget->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
}

bool IsGrabTutorial(int32_t text) { return text == STRING_GRAB_TUTORIAL || text == STRING_GRAB_TUTORIAL_2; }

}  // namespace

cFEIGHudInfoBar::~cFEIGHudInfoBar() {
    if (mWorld != nullptr) {
        // The hub holds a pointer to this screen, so the screen has to leave it before it is gone.
        if (mListening) mWorld->Listen(this, false);
        // The screen manager has waited for the draws before it destroys a screen.
        mWorld->ReleaseCardPicture(&mCardTexture, true);
    }
}

cMissionTimerDisplay* cFEIGHudInfoBar::Queue() const { return mWorld != nullptr ? mWorld->GetQueue() : nullptr; }

// The queue's current info-bar line; its whole-second display time is the line's duration.
cFEIGHudInfoBar::tLine cFEIGHudInfoBar::Peek() const {
    cMissionTimerDisplay* queue = Queue();
    // Without a queue the default line has KIND_NONE, which callers read as an empty queue.
    // Peeking leaves the request in place; only next_line pops it.
    if (queue == nullptr) return tLine();
    const tHudAVRequest request = queue->PeekAVRequest();
    return {request.mKind, request.mId, request.mValue, static_cast<float>(request.mExtra)};
}

int32_t cFEIGHudInfoBar::GetFloatersInUse() const {
    int32_t count = 0;
    for (const tFloater& floater : mFloaters) count += floater.mInUse ? 1 : 0;
    return count;
}

bool cFEIGHudInfoBar::Init() {
    // Init may run again on the same screen. Once it listens, the world stays the one it
    // registered with, so the destructor leaves the right hub and the listener is not added twice.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
    }
    // A handle other than -1 already owns a reference; loading over it would lose that reference.
    if (mWorld != nullptr && mCardTexture == -1) mCardTexture = mWorld->LoadCardPicture(DEFAULT_PICTURE);
    mTickerShowing = false;
    mCurrent = tLine();
    mLineTime = mLineWait = 0.0f;
    mWaitForStruggleEnd = false;
    mPromptOwner = NO_PROMPT;
    mTimerCuePosted = false;

    cFEWidget* root = mScreen;
    const bool keyboard = mWorld != nullptr && mWorld->IsKeyboardPrompt();
    mGrapple = Child(root, "w_zombie_grapple");
    if (keyboard) {
        Show(Child(mGrapple, "L_text"), false);
        Show(Child(mGrapple, "w_text"), false);
    }
    mButtonCenter = Child(root, "w_button_center");
    cFEWidget* padIcons = Child(mButtonCenter, "w_button_icons");
    cFEWidget* keyIcons = Child(mButtonCenter, "w_button_icons_pc_keyboard");
    // A layout without keyboard icons falls back to the pad's, even when the keyboard prompt is
    // wanted.
    mButtonIcons = keyboard && keyIcons != nullptr ? keyIcons : padIcons;
    if (keyboard && keyIcons != nullptr) {
        Show(keyIcons, true);
        Show(padIcons, false);
    }
    mMaskBlack = Child(mButtonCenter, "w_mask_black");
    mMaskRed = Child(mButtonCenter, "w_mask_red");
    mThumbstick = Child(root, "w_thumbstick");
    mStickImage = Child(mThumbstick, "w_image");
    mCounterText = TextChild(mThumbstick, "w_text");
    mCounterBuffer[0] = '\0';
    SetText(mCounterText, mCounterBuffer);
    Show(mButtonCenter, false);

    cFEWidget* floating = Child(root, "w_floating_text");
    int32_t n = 0;
    // Takes up to NUM_FLOATERS children in layout order and passes over animations, which are
    // children too but cannot serve as floaters.
    if (floating != nullptr && floating->GetType() != FE_TYPE_ANIM)
        for (cFEWidget* widget = floating->FirstWidgetChild(); widget != nullptr && n < NUM_FLOATERS;
             widget = cFEWidget::NextWidget(widget)) {
            if (widget->GetType() == FE_TYPE_ANIM) continue;
            tFloater& floater = mFloaters[n++];
            floater.mWidget = widget;
            floater.mRed = Child(widget, "w_red");
            floater.mText = TextChild(widget, "w_text");
            floater.mBuffer[0] = '\0';
            SetText(floater.mText, floater.mBuffer);
            floater.mInUse = false;
        }
    // Slots the layout has no widget for are cleared; their null mWidget keeps Floating from
    // choosing them.
    for (; n < NUM_FLOATERS; ++n) mFloaters[n] = tFloater();
    // The ring must be emptied together with the in-use flags: an index left in it would later
    // free a floater that had started anew.
    mRingHead = mRingCount = 0;

    mTicker = Child(root, "w_ticker");
    mTickerLine = Child(mTicker, "w_line");
    mTickerText = TextChild(mTicker, "w_text");
    mCardTicker = Child(root, "w_combo_card_ticker");
    mCardPicture = Child(mCardTicker, "w_combo_card");
    mCardName = TextChild(mCardTicker, "w_combocard_name");
    Show(mCardTicker, false);
    return true;
}

bool cFEIGHudInfoBar::Update() {
    if (mWorld == nullptr) return true;
    const float now = mWorld->GetRealSeconds();
    // Rounding up makes the line stay for its full duration: with a wait of 3, 3.0 seconds elapsed
    // gives 3 and stays, 3.1 gives 4 and moves on. A wait of 0 means no timer is running, and
    // clearing it first makes the timer fire once.
    if (mLineWait > 0.0f && std::ceil(now - mLineTime) > mLineWait) {
        mLineWait = 0.0f;
        HandleEvent({tFEEventRecord::KIND_ACTION, EV_NEXT_LINE, 0, 0}, 0);
    }
    // The grab tutorial stays until the player is free. The flag is dropped before the event, so
    // the line is ended once and not again on the next update.
    if (mTickerShowing && mWaitForStruggleEnd && !mWorld->IsPlayerGrabbed()) {
        mWaitForStruggleEnd = false;
        HandleEvent({tFEEventRecord::KIND_ACTION, EV_NEXT_LINE, 0, 0}, 0);
    }
    UpdatePrompts();
    return true;
}

void cFEIGHudInfoBar::WaitForDuration() {
    mLineTime = mWorld != nullptr ? mWorld->GetRealSeconds() : 0.0f;
    mLineWait = mCurrent.mDuration;
}

void cFEIGHudInfoBar::StartTicker() {
    Restart(mTicker, STATE_ENTER);
    // A timed line is ended by Update. A line without a duration starts no timer and runs its own
    // animation instead, moving on when a next_line event reaches HandleEvent.
    if (mCurrent.mDuration > 0.0f) {
        WaitForDuration();
    } else {
        Restart(mTickerLine, STATE_INCREASE);
    }
}

void cFEIGHudInfoBar::ShowLineText() {
    const char* text = cFEStringTable::GetString(mCurrent.mTextId);
    SetText(mTickerText, text != nullptr ? text : " ");
    dbLog("[FE] hud_infobar line of kind %d: text %d \"%s\"\n", mCurrent.mKind, mCurrent.mTextId,
             text != nullptr ? text : " ");
}

bool cFEIGHudInfoBar::FormCardPicture(int32_t value, char* out, size_t size, int32_t* nameString) const {
    if (out == nullptr || size == 0) return false;
    // Emptied before any check, so each later failure leaves an empty string and not an old name.
    out[0] = '\0';
    const char* suffix = nullptr;
    int32_t index = -1;
    // Value 7 gives entry 7 with ".qzt" and 107 gives entry 7 with "_no.qzt". Values such as -1,
    // 50 to 99 or 150 set no suffix, and the null suffix is what rejects them below.
    if (value >= 0 && value < CARD_COUNT) {
        index = value;
        suffix = ".qzt";
    } else if (value >= NOT_OWNED && value - NOT_OWNED < CARD_COUNT) {
        index = value - NOT_OWNED;
        suffix = "_no.qzt";
    }
    char name[NAME_LENGTH];
    int32_t string = 0;
    if (suffix == nullptr || mWorld == nullptr || !mWorld->GetComboCard(index, name, sizeof(name), &string))
        return false;
    // A name and suffix that do not fit the buffer name no picture: a cut name would load another one.
    const int written = std::snprintf(out, size, "%s%s", name, suffix);
    // snprintf returns the length it needed without the terminator, so a result equal to size is
    // already cut. In 64 bytes a 59-character name with ".qzt" fits at 63; one of 60 does not.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        dbPrintf("[FE] combo card %d: picture name of \"%s\" does not fit\n", index, name);
        out[0] = '\0';
        return false;
    }
    if (nameString != nullptr) *nameString = string;
    return true;
}

bool cFEIGHudInfoBar::SetCardPicture(int32_t value) {
    char file[PICTURE_NAME_LENGTH];
    int32_t nameString = 0;
    // The name is formed before anything is released, so a value that names no card leaves the
    // present picture and its reference untouched.
    if (mWorld == nullptr || !FormCardPicture(value, file, sizeof(file), &nameString)) return false;
    // The old picture may still be in a frame being drawn, hence the delayed release. It has to
    // come before the load, which overwrites the handle.
    mWorld->ReleaseCardPicture(&mCardTexture, false);
    mCardTexture = mWorld->LoadCardPicture(file);
    if (mCardPicture != nullptr && mCardPicture->GetType() == FE_TYPE_BITMAP)
        static_cast<cFEBitmap*>(mCardPicture)->SetTexture(mCardTexture);
    const char* name = cFEStringTable::GetString(nameString);
    SafeStrCopy(mCardNameBuffer, name != nullptr ? name : " ", sizeof(mCardNameBuffer));
    SetText(mCardName, mCardNameBuffer);
    return true;
}

void cFEIGHudInfoBar::ShowCardTicker(int32_t value) {
    const bool shown = SetCardPicture(value);
    Show(mCardTicker, shown);
    if (shown) Restart(mCardTicker, STATE_ENTER);
}

void cFEIGHudInfoBar::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    switch (event->mId) {
        case AV_PRESTIGE_AT:
            Floating(*event);
            break;
        case AV_INFO_WAITING: {
            // While the ticker runs, the new request simply waits in the queue; next_line reaches
            // it once the lines before it are popped.
            if (mTickerShowing) break;
            mCurrent = Peek();
            Show(mCardTicker, false);
            if (mCurrent.mKind == KIND_CARD) ShowCardTicker(mCurrent.mValue);
            if (mCurrent.mKind > 4) break;
            ShowLineText();
            StartTicker();
            mTickerShowing = true;
            break;
        }
        case AV_INFO_CHANGED: {
            mCurrent = Peek();
            if (mTickerShowing) {
                // The running line is only retriggered here; its new text is set when txt_change
                // arrives.
                Restart(mTickerLine, STATE_TRIGGER);
                Show(mCardTicker, false);
                if (mCurrent.mDuration > 0.0f) WaitForDuration();
            } else {
                if (mCurrent.mKind == KIND_CARD) ShowCardTicker(mCurrent.mValue);
                if (mCurrent.mKind < KIND_CLOSING) {
                    ShowLineText();
                    StartTicker();
                    mTickerShowing = true;
                }
            }
            if (IsGrabTutorial(mCurrent.mTextId)) mWaitForStruggleEnd = true;
            break;
        }
        default:
            break;
    }
}

bool cFEIGHudInfoBar::HandleEvent(const tFEEventRecord& event, uint32_t) {
    switch (event.mNameHash) {
        case EV_LEFT:
        case EV_CENTER:
        case EV_RIGHT:
            SetIndex(mStickImage, event.mNameHash == EV_LEFT ? 0 : (event.mNameHash == EV_CENTER ? 1 : 2));
            return true;
        // Pops the line just shown, then looks at the one behind it. When none is left, kinds 0 to
        // 2 are followed by a closing line, while kinds 3 to 5 leave at once. The closing line has
        // kind 5 itself, so the following next_line with an empty queue takes the exit: a card's
        // line goes 0, 5, exit.
        case EV_NEXT_LINE: {
            cMissionTimerDisplay* queue = Queue();
            if (queue != nullptr) queue->PopAVRequest();
            const tLine next = Peek();
            if (next.mKind == KIND_NONE) {
                if (mCurrent.mKind >= 3 && mCurrent.mKind <= KIND_CLOSING) {
                    Restart(mTicker, STATE_EXIT);
                    Restart(mCardTicker, STATE_EXIT);
                    return true;
                }
                const int32_t closing = mCurrent.mKind == KIND_CARD ? STRING_CARD_CLOSING : STRING_CLOSING;
                mCurrent = {KIND_CLOSING, closing, -1, 0.0f};
            } else {
                mCurrent = next;
            }
            Restart(mTickerLine, STATE_TRIGGER);
            return true;
        }
        case EV_TXT_CHANGE:
            ShowLineText();
            if (mCurrent.mDuration > 0.0f) {
                WaitForDuration();
            } else {
                if (mCurrent.mKind == KIND_CARD) ShowCardTicker(mCurrent.mValue);
                // Clears a timer left by an earlier timed line, which would otherwise cut this one
                // short.
                mLineTime = mLineWait = 0.0f;
                Restart(mTickerLine, STATE_INCREASE);
            }
            if (IsGrabTutorial(mCurrent.mTextId)) mWaitForStruggleEnd = true;
            return true;
        // Apart from Init, this is the one place where mTickerShowing falls, so a waiting request
        // can start the ticker again only after this event.
        case EV_TICKER_DONE:
            mCurrent = {KIND_NONE, 0, -1, 0.0f};
            mLineTime = mLineWait = 0.0f;
            if (cMissionTimerDisplay* queue = Queue()) queue->FinishAVRequest();
            mTickerShowing = false;
            dbLog("[FE] hud_infobar ticker done\n");
            return true;
        // The event does not say which floater ended, so the one that started first is freed. This
        // relies on floaters ending in the order they began. The head wraps from 19 to 0.
        case EV_PP_DONE:
            if (mRingCount > 0) {
                mFloaters[mRing[mRingHead]].mInUse = false;
                mRingHead = (mRingHead + 1) % NUM_FLOATERS;
                --mRingCount;
            }
            return true;
        case EV_CC_TICKER_END:
            Show(mCardTicker, false);
            return true;
        default:
            return false;
    }
}

void cFEIGHudInfoBar::Floating(const tAVEvent& event) {
    const tAVEventData* data = event.GetData();
    if (data == nullptr) return;
    const COORD3& at = data->mPosition;
    const int32_t amount = data->mValues[0];
    const bool big = data->mValues[1] != 0;
    float point[2] = {0.5f, 0.5f};
    ProjectToScreen(point, COORD3(at.x, at.y + LIFT, at.z), false);
    // The same seed places the floaters alike: their jitter is stream 3's.
    const auto draw = static_cast<int32_t>(Rand(3));
    // Spreads numbers awarded at the same spot: a draw of 13 gives 13 % 8 - 4 = 1, a shift of
    // 0.01. The draw is made even when no floater turns out to be free.
    point[1] += static_cast<float>((draw % 8) - 4) * 0.01f;
    int32_t index = -1;
    for (int32_t n = 0; n < NUM_FLOATERS && index < 0; ++n)
        if (mFloaters[n].mWidget != nullptr && !mFloaters[n].mInUse) index = n;
    // With no free floater the number is dropped; running ones are never cut off.
    if (index < 0 || mRingCount >= NUM_FLOATERS) return;
    tFloater& floater = mFloaters[index];
    // A position of exactly zero counts as none: the number goes to the middle of the screen,
    // without the jitter.
    if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f) {
        point[0] = point[1] = 0.5f;
    }
    floater.mWidget->mX = point[0];
    floater.mWidget->mY = point[1];
    // Up to 25 points are drawn at 0.8, 26 to 50 at full size, and more than 50 at 1.4.
    const float scale = amount <= 25 ? 0.8f : (amount > 50 ? 1.4f : 1.0f);
    floater.mWidget->mScaleX = floater.mWidget->mScaleY = scale;
    floater.mWidget->SetFlag(cFEWidget::TRANSFORM_DIRTY, true);
    char grouped[32];
    FormatNumberWithSeparators(grouped, sizeof(grouped), amount, cFEStringTable::GetString(STRING_SEPARATOR));
    const char* text = cFEStringTable::GetString(STRING_POINTS);
    FormatText(floater.mBuffer, sizeof(floater.mBuffer), text != nullptr ? text : "%s", {grouped});
    SetText(floater.mText, floater.mBuffer);
    SetIndex(floater.mRed, big ? 2 : 1);
    Restart(floater.mWidget, STATE_TRIGGER);
    floater.mInUse = true;
    // Adds the floater behind the newest one: with head 18 and 3 running, the slot is 21 % 20 = 1.
    mRing[(mRingHead + mRingCount) % NUM_FLOATERS] = index;
    ++mRingCount;
}

// Shows the progress, 0 to 1, with two turning masks. At 0.25 the black one stands at three
// quarters of a turn and the red one is hidden; at 0.75 the black one rests at zero and the red
// one stands at three quarters. At 0.5 the black mask reaches a full turn, the same as zero, so it
// does not jump at the change.
void cFEIGHudInfoBar::SetRadial(float progress) {
    if (progress > 0.5f) {
        Turn(mMaskBlack, 0.0f);
        Turn(mMaskRed, progress * TWO_PI);
        Show(mMaskRed, true);
    } else {
        Turn(mMaskBlack, (progress + 0.5f) * TWO_PI);
        Show(mMaskRed, false);
    }
}

void cFEIGHudInfoBar::ShowPrompt(int32_t owner, int32_t kind, int32_t remaining, float progress) {
    mPromptOwner = owner;
    Show(mButtonCenter, true);
    // Kinds 0 to 3 pick an icon; any other shows the thumbstick, and only there does the remaining
    // count appear.
    if (kind >= 0 && kind < STICK) {
        SetIndex(mButtonIcons, kind);
        Show(mButtonIcons, true);
        Show(mThumbstick, false);
    } else {
        Show(mButtonIcons, false);
        Show(mThumbstick, true);
        if (mThumbstick != nullptr) mThumbstick->SetState(STATE_TRIGGER);
        FormatText(mCounterBuffer, sizeof(mCounterBuffer), "%d", {remaining});
        SetText(mCounterText, mCounterBuffer);
    }
    SetRadial(progress);
}

void cFEIGHudInfoBar::HidePrompt(int32_t owner) {
    // Only the source that holds the prompt may hide it. With the grab active and the others idle,
    // their calls find owner 0 and leave its prompt up.
    if (mPromptOwner != owner) return;
    mPromptOwner = NO_PROMPT;
    Show(mButtonCenter, false);
}

// Grab, battle button, struggle C, then struggle D: a later active source takes the prompt over.
void cFEIGHudInfoBar::UpdatePrompts() {
    // The owner numbers only tell the sources apart and do not follow the order of the table; they
    // must stay different from NO_PROMPT, which is 4.
    struct tSource {
        cHudInfoBarWorld::eStruggle mWhich;
        int32_t mOwner;
        bool mStick;
    };
    static constexpr tSource SOURCES[] = {
        {cHudInfoBarWorld::STRUGGLE_GRAB, 0, false},
        {cHudInfoBarWorld::STRUGGLE_BATTLE_BUTTON, 3, true},
        {cHudInfoBarWorld::STRUGGLE_C, 2, true},
        {cHudInfoBarWorld::STRUGGLE_D, 1, false},
    };
    // With the grab and struggle D both active, D is shown last and owns the prompt. When D ends,
    // the grab has already taken the prompt back earlier in the same pass, so D's hide does
    // nothing and the prompt does not vanish for a frame.
    for (const tSource& source : SOURCES) {
        const cHudInfoBarWorld::tStruggle struggle = mWorld->GetStruggle(source.mWhich);
        if (!struggle.mActive) {
            HidePrompt(source.mOwner);
            if (source.mWhich == cHudInfoBarWorld::STRUGGLE_GRAB) mTimerCuePosted = false;
            continue;
        }
        ShowPrompt(source.mOwner, source.mStick ? STICK : struggle.mButtonKind, struggle.mRemaining,
                   struggle.mProgress);
        if (source.mWhich == cHudInfoBarWorld::STRUGGLE_GRAB) {
            // The timer's cue sounds once as the grab's time runs out.
            if (struggle.mProgress >= TIMER_CUE_PROGRESS && !mTimerCuePosted)
                cAudioManager::Instance().PostEventByName("HudButtonTimerStart");
            // The cue is armed again when the progress falls below 0.99, as well as when the grab
            // ends, so a new grab can sound it anew.
            mTimerCuePosted = struggle.mProgress >= TIMER_CUE_PROGRESS;
        }
    }
}
