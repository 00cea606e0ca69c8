// The message HUD: the queue's messages into their panels, the slates' count-down and the subtitle box.
#include "source/common/fe/screen/custom/ig/feighudmessages.h"

#include <cstring>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::ClearState;
using feighud::Restart;
using feighud::SetState;
using feighud::SetText;
using feighud::Show;
using feighud::ValueOf;

constexpr uint32_t W_SINGLE_LINE = HashName("w_single_line");
constexpr uint32_t W_TEXT = HashName("w_text");
constexpr uint32_t W_TEXT2 = HashName("w_text2");
constexpr uint32_t W_TEXT3 = HashName("w_text3");
constexpr uint32_t W_KEY_ITEM = HashName("w_key_item");
constexpr uint32_t LOCKED = HashName("locked");
constexpr uint32_t W_OBTAINED = HashName("w_obtained");
constexpr uint32_t W_DOUBLE_LINE = HashName("w_double_line");
constexpr uint32_t W_FIREBOMB_TIME = HashName("w_firebomb_time");
constexpr uint32_t W_SURVIVOR_INFO = HashName("w_survivor_info");
constexpr uint32_t W_AGE = HashName("w_age");
constexpr uint32_t W_PPBONUS_SET0 = HashName("w_ppbonus_set0");
constexpr uint32_t W_SPEAKING_DIALOG = HashName("w_speaking_dialog");
constexpr uint32_t W_SPEAKER_USER = HashName("w_speaker_user");
constexpr uint32_t W_DIALOG_TEXT = HashName("w_dialog_text");
constexpr uint32_t W_SPEAKER_TEXT = HashName("w_speaker_text");
constexpr uint32_t W_BUTTON_SKIP = HashName("w_button_skip");
// The single line's colour children, by the message's colour index.
constexpr uint32_t COLOUR_WIDGETS[cFEIGHudMessages::NUM_COLOURS] = {
    HashName("w_white"), HashName("w_blue"),   HashName("w_red"),    HashName("w_orange"),
    HashName("w_green"), HashName("w_purple"), HashName("w_yellow"), HashName("w_dark_blue")};

// HandleEvent uses these as case labels, so HashName must stay usable in constant expressions. Two
// names with equal hashes would fail to compile there.
constexpr uint32_t EVENT_DIALOG_END = HashName("DialogEnd");
constexpr uint32_t EVENT_MSG_END = HashName("MsgEnd");
constexpr uint32_t EVENT_KEY_ITEM_DONE = HashName("key_item_done");
constexpr uint32_t EVENT_PP0_END = HashName("PP0End");
constexpr uint32_t EVENT_DONE_READING = HashName("DoneReading");
constexpr uint32_t EVENT_CHANGE_SPEAKER = HashName("change_speaker");

constexpr int32_t STRING_MOVIE_REVIEW = 2915;
constexpr int32_t STRING_AGE = 3008;
constexpr int32_t STRING_DEADLINE_PASSED = 3133;
constexpr int32_t STRING_DEADLINE_PASSED_2 = 3134;
constexpr int32_t STRING_BOSS_TAUNT = 3143;
constexpr int32_t STRING_TIME = 12603;
// A speaker's number is also the string id of the name, because ShowDialogueLine looks it up in
// the string table.
constexpr int32_t BOSS_SPEAKER = 50052;
constexpr float MOVIE_REVIEW_DELAY = 0.5f;
constexpr int32_t SURVIVOR_CONVERSATION_KIND = 30;

constexpr int32_t AV_BOSS_TAUNT = 66;
constexpr int32_t AV_SKIP_ALLOWED = 94;
constexpr int32_t AV_SHOW_VALUE = 104;
constexpr int32_t AV_HIDE_HUD_PARTS = 139;
constexpr int32_t AV_SURVIVOR_DONE = 140;
constexpr int32_t AV_SYSTEM_TEXT = 141;
constexpr int32_t AV_SYSTEM_TEXT_CLOSE = 142;

// The packed value has alpha in the top byte, while the output order is red, green, blue, alpha.
// For example, 0x80FF0000 becomes 1.0, 0, 0 and about 0.502.
void ColourFromArgb(uint32_t packed, float out[4]) {
    out[0] = static_cast<float>((packed >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((packed >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(packed & 0xFF) / 255.0f;
    out[3] = static_cast<float>((packed >> 24) & 0xFF) / 255.0f;
}

// Null and empty names are ignored, so Show can pass a message's cue on without testing it.
void PostCue(const char* name) {
    if (name != nullptr && name[0] != '\0') cAudioManager::Instance().PostEventByName(name);
}

// A string-table text with one number; the text is data, so it is never a format.
void FormatNumber(char* out, size_t size, int32_t id, int32_t value) {
    FormatText(out, size, cFEStringTable::GetString(id), {value});
}

}  // namespace

// After unregistering, the queue is told to stop hearing events through this screen and that its
// message has closed, since no end event can reach HandleEvent any more. Queue() goes through
// mWorld, so the world must still exist at this point.
cFEIGHudMessages::~cFEIGHudMessages() {
    if (mListening && mWorld != nullptr) mWorld->Listen(this, false);
    if (cMissionTimerDisplay* queue = Queue(); queue != nullptr && mListening) {
        queue->SetHeardThroughHud(false);
        queue->OnMessageClosed();
    }
    PostCue("FeIgHudMessagesStop");
}

// Asked each time: the AI manager, and its queue with it, may go before this screen does.
cMissionTimerDisplay* cFEIGHudMessages::Queue() const { return mWorld != nullptr ? mWorld->GetQueue() : nullptr; }

// A missing widget is logged and returned as null, and Init carries on. Code that dereferences a
// bound widget therefore has to test it first.
cFEWidget* cFEIGHudMessages::Bind(uint32_t nameHash) const {
    cFEWidget* widget = mScreen != nullptr ? mScreen->FindChild(nameHash) : nullptr;
    if (widget == nullptr) dbLog("[FE] hud_messages: widget 0x%08x is missing\n", nameHash);
    return widget;
}

// The search is limited to text widgets, which is what makes the cast valid. The text is blanked
// on binding, so the layout's own wording does not show before the first message. Unlike Bind, a
// miss is not logged.
cFEText* cFEIGHudMessages::BindText(cFEWidget* parent, uint32_t nameHash) const {
    cFEWidget* widget = parent != nullptr ? parent->FindChildByNameAndType(nameHash, FE_TYPE_TEXT) : nullptr;
    auto* text = static_cast<cFEText*>(widget);
    if (text != nullptr) text->SetText("");
    return text;
}

bool cFEIGHudMessages::Init() {
    // The world is chosen once and kept while listening, so the destructor unregisters from the
    // world that was registered with.
    if (!mListening) mWorld = sDefaultWorld;
    if (mWorld != nullptr && !mListening) {
        mWorld->Listen(this, true);
        mListening = true;
        // The queue hears the hub through this screen from now on.
        if (cMissionTimerDisplay* queue = Queue()) queue->SetHeardThroughHud(true);
    }
    ColourFromArgb(PLAYER_SPEAKER_ARGB, mPlayerSpeakerColour);
    ColourFromArgb(OTHER_SPEAKER_ARGB, mOtherSpeakerColour);
    // Clearing the flags keeps a repeated Init from continuing an old count-down or playing a
    // pending review cue.
    mClosing = mSurvivorCardShown = mKeyMessageWait = mDeadlineSlate = mBombSlate = mReviewPending = false;
    mSlateSeconds = mSlateShown = 0;
    mSlateStart = mReviewAt = 0.0f;
    mCurrent = tDialogue();

    mSingleLine = Bind(W_SINGLE_LINE);
    mSingleText = BindText(mSingleLine, W_TEXT);
    // The colour children are searched for beneath the text widget, not beneath the panel that
    // holds it.
    for (int32_t n = 0; n < NUM_COLOURS; ++n)
        mColours[n] = mSingleText != nullptr ? mSingleText->FindChild(COLOUR_WIDGETS[n]) : nullptr;
    mKeyItem = Bind(W_KEY_ITEM);
    mLocked = mKeyItem != nullptr ? mKeyItem->FindChild(LOCKED) : nullptr;
    mObtained = BindText(mKeyItem, W_OBTAINED);
    mDoubleLine = Bind(W_DOUBLE_LINE);
    mDoubleText1 = BindText(mDoubleLine, W_TEXT);
    mDoubleText2 = BindText(mDoubleLine, W_TEXT2);
    mSlate = Bind(W_FIREBOMB_TIME);
    mSlateText1 = BindText(mSlate, W_TEXT);
    mSlateText2 = BindText(mSlate, W_TEXT2);
    mSlateText3 = BindText(mSlate, W_TEXT3);
    mSurvivorInfo = Bind(W_SURVIVOR_INFO);
    mSurvivorName = BindText(mSurvivorInfo, W_TEXT);
    mSurvivorText2 = BindText(mSurvivorInfo, W_TEXT2);
    mSurvivorAge = BindText(mSurvivorInfo, W_AGE);
    mPPBonus = Bind(W_PPBONUS_SET0);
    mPPText1 = BindText(mPPBonus, W_TEXT);
    mPPText2 = BindText(mPPBonus, W_TEXT2);
    mDialogBox = Bind(W_SPEAKING_DIALOG);
    // The dialogue and speaker texts sit in a sub-widget of the box, so they are bound through it.
    cFEWidget* speaker = mDialogBox != nullptr ? mDialogBox->FindChild(W_SPEAKER_USER) : nullptr;
    mDialogText = BindText(speaker, W_DIALOG_TEXT);
    mSpeakerText = BindText(speaker, W_SPEAKER_TEXT);
    mSkipButton = Bind(W_BUTTON_SKIP);
    ClearState(mDialogBox, FE_STATE_TRIGGER);
    PostCue("FeIgHudMessagesStart");
    return true;
}

// Reopens the dialogue line that was open before the screen was reset. ShowDialogueLine stores
// each line in the queue as five words: an open mark, the speaker, the text, the flag and the
// slot. Nothing happens without a queue, without an open text or with a zero mark.
void cFEIGHudMessages::Reset() {
    cMissionTimerDisplay* queue = Queue();
    if (queue == nullptr) return;
    const tHudSystemText& open = queue->GetSystemText();
    if (!queue->IsSystemTextOpen() || open.mWords[0] == 0) return;
    // Read before the line is shown and set again afterwards, so the permission to skip survives
    // whatever storing the record does to it.
    const bool skip = queue->IsSkipAllowed();
    // A copy is needed because GetSystemText returns a reference, and ShowDialogueLine calls
    // SetSystemText on the same queue while the words are still in use.
    const tHudSystemText line = open;
    ShowDialogueLine(line.mWords[1], line.mWords[2], line.mWords[4]);
    // A non-zero flag brings the box back with the enter state. Otherwise a system text gets the
    // full state and an ordinary line the trigger state.
    if (line.mWords[3] != 0)
        SetState(mDialogBox, FE_STATE_ENTER);
    else
        SetState(mDialogBox, queue->IsSystemTextShown() ? FE_STATE_FULL : FE_STATE_TRIGGER);
    if (skip) {
        queue->SetSkipAllowed(true);
        SetState(mSkipButton, FE_STATE_EXIT);
    }
}

// The missions' coloured slate, kept by the front-end manager until this screen takes it, is a banner in
// that colour.
void cFEIGHudMessages::TakeColouredSlate() {
    // Text id 0 means no slate is waiting. Without a queue the slate stays with the manager, and
    // the next update tries again.
    const int32_t textId = cFEManager::GetSlateText();
    cMissionTimerDisplay* queue = Queue();
    if (textId == 0 || queue == nullptr) return;
    tHudMessage slate;
    slate.mShow = true;
    slate.mDisplayKind = 0;
    // For display kind 0 the icon field carries the colour index. A negative colour becomes a very
    // large unsigned number, fails the range test in Show and leaves the colour states alone.
    slate.mIcon = static_cast<uint32_t>(cFEManager::GetSlateColour());
    slate.mTextId = textId;
    SafeStrCopy(slate.Text(), cFEStringTable::GetString(textId), tHudMessage::TEXT_LENGTH);
    queue->QueueMessage(slate);
    // Zeros mark the slate as taken; without this the same banner would be queued again on every
    // update.
    cFEManager::ShowColouredSlate(0, 0);
}

// Loading and exclusive cinematics stop messages from being taken, so they wait in the queue. The
// review cue and the slate count-down keep running meanwhile. At most one message is taken per
// update.
bool cFEIGHudMessages::Update() {
    TakeColouredSlate();
    const bool blocked = mWorld == nullptr || mWorld->IsLoadingActive() || mWorld->IsExclusiveCinematicPlaying();
    cMissionTimerDisplay* queue = Queue();
    if (!blocked && queue != nullptr) {
        const tHudMessage message = queue->GetNextMessage();
        if (message.mShow) Show(message);
    }
    if (mReviewPending && mWorld != nullptr && mWorld->GetNow() >= mReviewAt) {
        // Cleared before the cue plays, so the cue sounds once for each review message.
        mReviewPending = false;
        mWorld->PlayActorCue(nullptr, "VardoMovieReview");
    }
    UpdateSlate();
    return true;
}

void cFEIGHudMessages::FormatTime(char* out, size_t size, int32_t seconds) const {
    // The seconds are split into hours, minutes and seconds: 3725 gives 1, 2 and 5. The table's
    // text decides how they are laid out.
    FormatText(out, size, cFEStringTable::GetString(STRING_TIME), {seconds / 3600, seconds / 60 % 60, seconds % 60});
}

// Fills the panel for the message's display kind and starts its animation. The named event at the
// end of that animation reaches HandleEvent, which reports the message closed to the queue. An
// unknown kind shows nothing but is still logged and its cue posted.
void cFEIGHudMessages::Show(const tHudMessage& message) {
    switch (message.mDisplayKind) {
        case 0: {
            SetText(mSingleText, message.Text());
            // An index of eight or more sets no colour state, which also keeps the access to
            // mColours in bounds.
            if (message.mIcon < static_cast<uint32_t>(NUM_COLOURS)) {
                SetState(mSingleLine, FE_STATE_NORMAL);
                SetState(mColours[message.mIcon], FE_STATE_FOCUS);
            }
            Restart(mSingleLine, FE_STATE_TRIGGER);
            if (message.mFollowUp == 1 && message.mSubject != nullptr && mWorld != nullptr)
                mWorld->PlayActorCue(message.mSubject, "SurvivorHappiness");
            break;
        }
        case 1:
        case 4:
            SetText(mDoubleText1, message.Text());
            SetText(mDoubleText2, message.SubText());
            Restart(mDoubleLine, FE_STATE_TRIGGER);
            // Kind 4 differs from kind 1 only in this flag, which the MsgEnd event clears again.
            if (message.mDisplayKind == 4) mKeyMessageWait = true;
            break;
        case 2:
            // The review message is recognised by comparing its text with the table's entry, so
            // the two must match exactly. The cue is left to Update: a message shown at 20.0 plays
            // it on the first update at or after 20.5.
            if (mWorld != nullptr && std::strcmp(message.Text(), cFEStringTable::GetString(STRING_MOVIE_REVIEW)) == 0) {
                mReviewPending = true;
                mReviewAt = mWorld->GetNow() + MOVIE_REVIEW_DELAY;
            }
            SetText(mPPText1, message.Text());
            SetText(mPPText2, message.SubText());
            ClearState(mPPBonus, FE_STATE_ENTER | FE_STATE_TRIGGER);
            SetState(mPPBonus, FE_STATE_TRIGGER);
            break;
        case 3: {
            // The survivor card takes over the display, so the triggers of the other message
            // panels are cleared and an event asks for further HUD parts to be hidden.
            ClearState(mSingleLine, FE_STATE_TRIGGER);
            ClearState(mKeyItem, FE_STATE_TRIGGER);
            ClearState(mDoubleLine, FE_STATE_TRIGGER);
            ClearState(mSlate, FE_STATE_TRIGGER | FE_STATE_ENTER);
            ClearState(mPPBonus, FE_STATE_ENTER | FE_STATE_TRIGGER);
            if (mWorld != nullptr) mWorld->DispatchAVEvent(AV_HIDE_HUD_PARTS, 0);
            SetText(mSurvivorName, message.Text());
            SetText(mSurvivorText2, message.SubText());
            int32_t age = 0;
            char name[TEXT_LENGTH];
            // Only the age is used from this lookup; the name on the card is the message's own
            // text. If the lookup fails, the age field keeps what it had.
            if (mWorld != nullptr && mWorld->GetSurvivorCard(message.mSubject, name, sizeof(name), &age)) {
                char ageText[TEXT_LENGTH];
                FormatNumber(ageText, sizeof(ageText), STRING_AGE, age);
                SetText(mSurvivorAge, ageText);
            }
            // The card's record carries the survivor's speaker in its value and the line in its text id.
            if (message.mValue > 0) {
                ShowDialogueLine(message.mValue, message.mTextId, NO_SLOT);
                SetState(mDialogBox, FE_STATE_TRIGGER);
            }
            Restart(mSurvivorInfo, FE_STATE_TRIGGER);
            mSurvivorCardShown = true;
            break;
        }
        case 5:
            // This kind fills no panel here; its value is passed on as an event.
            if (mWorld != nullptr) mWorld->DispatchAVEvent(AV_SHOW_VALUE, message.mValue);
            break;
        case 6:
            SetText(mObtained, message.Text());
            SetState(mKeyItem, FE_STATE_FOCUS);
            // For this kind the icon field is a switch: 2 plays the locked animation and any other
            // number clears it, so it does not linger from an earlier item.
            if (message.mIcon == 2)
                Restart(mLocked, FE_STATE_TRIGGER);
            else
                ClearState(mLocked, FE_STATE_TRIGGER);
            break;
        case 7: ShowSlate(message, false); break;
        case 8:
            SetText(mSlateText3, message.Text());
            // The qualification is needed because the member function Show hides the helper of the
            // same name inside this class.
            feighud::Show(mSlateText3, true);
            // Kind 8 shares the slate panel with the bomb count-down. It uses the enter state and
            // the third text, while ShowSlate uses the trigger state and the first two, so each
            // clears the other's state and hides the other's texts.
            ClearState(mSlate, FE_STATE_TRIGGER);
            Restart(mSlate, FE_STATE_ENTER);
            feighud::Show(mSlateText1, false);
            feighud::Show(mSlateText2, false);
            break;
        case 9: ShowSlate(message, true); break;
        default: break;
    }
    // What the screen shows is logged: the texts are the message's, as the queue filled them.
    dbLog("[FE] hud_messages shows kind %d for %s: \"%s\", \"%s\"\n", message.mDisplayKind,
          message.mCue != nullptr && message.mCue[0] != '\0' ? message.mCue : "no cue", message.Text(),
          message.SubText());
    PostCue(message.mCue);
}

// A deadline uses count-down 1 and the double line panel; otherwise count-down 0 and the slate
// panel are used. The start time and length are stored so that UpdateSlate can work out the rest
// by itself.
void cFEIGHudMessages::ShowSlate(const tHudMessage& message, bool deadline) {
    PostCue("TimeSlateEnter");
    const int32_t seconds = mWorld != nullptr ? mWorld->GetCountdownSeconds(deadline ? 1 : 0) : 0;
    // The shown value starts equal to the total, so UpdateSlate neither rewrites the text nor
    // ticks until a whole second has passed.
    mSlateSeconds = mSlateShown = seconds;
    mSlateStart = mWorld != nullptr ? mWorld->GetNow() : 0.0f;
    char time[TEXT_LENGTH];
    FormatTime(time, sizeof(time), seconds);
    if (deadline) {
        mDeadlineSlate = true;
        if (seconds <= 0) {
            // A deadline that has already passed shows two fixed lines. Dropping the flag keeps it
            // from starting a count-down that would write a time over the second line.
            mDeadlineSlate = false;
            SetText(mDoubleText1, cFEStringTable::GetString(STRING_DEADLINE_PASSED));
            SetText(mDoubleText2, cFEStringTable::GetString(STRING_DEADLINE_PASSED_2));
        } else {
            SetText(mDoubleText1, message.Text());
            SetText(mDoubleText2, time);
        }
        Restart(mDoubleLine, FE_STATE_TRIGGER);
    } else {
        mBombSlate = true;
        SetText(mSlateText1, message.Text());
        SetText(mSlateText2, time);
        feighud::Show(mSlateText1, true);
        feighud::Show(mSlateText2, true);
        ClearState(mSlate, FE_STATE_ENTER);
        Restart(mSlate, FE_STATE_TRIGGER);
        feighud::Show(mSlateText3, false);
    }
    PostCue("TimeSlateAppear");
}

// The remaining time is worked out from the start time rather than counted down, so slow frames
// cause no drift. With 90 seconds begun at 100.0, the time 102.7 gives 90 - 2 = 88. A frame that
// skips several seconds ticks once.
void cFEIGHudMessages::UpdateSlate() {
    if (!mDeadlineSlate && !mBombSlate) return;
    // Without a world the elapsed time is zero, so the full length remains.
    const float now = mWorld != nullptr ? mWorld->GetNow() : mSlateStart;
    int32_t remaining = mSlateSeconds - static_cast<int32_t>(now - mSlateStart);
    if (remaining < 0) remaining = 0;
    // Limits the text change and the tick to once per new whole second. At zero the value no
    // longer changes, so the ticking ends although the slate is still up.
    if (remaining == mSlateShown) return;
    mSlateShown = remaining;
    char time[TEXT_LENGTH];
    FormatTime(time, sizeof(time), remaining);
    // If both flags are set, the deadline's panel gets the time.
    SetText(mDeadlineSlate ? mDoubleText2 : mSlateText2, time);
    PostCue("TimeSlateTick");
}

void cFEIGHudMessages::StopSlates() {
    mDeadlineSlate = mBombSlate = false;
    mSlateSeconds = mSlateShown = 0;
    mSlateStart = 0.0f;
}

void cFEIGHudMessages::CloseMessage() {
    if (cMissionTimerDisplay* queue = Queue()) queue->OnMessageClosed();
}

// Writes a line and its speaker into the box, keeps them in mCurrent and copies them to the queue,
// where Reset finds them. It does not set the state that opens the box; callers do that.
void cFEIGHudMessages::ShowDialogueLine(int32_t speaker, int32_t text, int32_t slot) {
    char name[SPEAKER_LENGTH];
    SafeStrCopy(name, cFEStringTable::GetString(speaker), sizeof(name));
    const bool player = speaker == PLAYER_SPEAKER;
    if (mSpeakerText != nullptr)
        std::memcpy(mSpeakerText->mColour, player ? mPlayerSpeakerColour : mOtherSpeakerColour,
                    sizeof(mSpeakerText->mColour));
    // A peer's name is added only for the player's own speaker, with a real slot and in a
    // connected network game. A speaker called A, played by B, then reads "A (B)".
    if (player && slot != NO_SLOT && mWorld != nullptr && mWorld->IsNetworkGameConnected()) {
        char peer[SPEAKER_LENGTH];
        if (!mWorld->GetNetPlayerName(slot, peer, sizeof(peer))) SafeStrCopy(peer, "NO-PEER", sizeof(peer));
        // FormatText writes into name, so the old name is copied out first; otherwise the output
        // would overwrite one of its own inputs.
        char plain[SPEAKER_LENGTH];
        SafeStrCopy(plain, name, sizeof(plain));
        // Both names are data: they are the form's values, never its format.
        FormatText(name, sizeof(name), "%s (%s)", {plain, peer});
    }
    SetText(mDialogText, cFEStringTable::GetString(text));
    SetText(mSpeakerText, name);
    mCurrent.mOpen = true;
    mCurrent.mSpeaker = speaker;
    mCurrent.mText = text;
    mCurrent.mSlot = slot;
    if (cMissionTimerDisplay* queue = Queue()) {
        tHudSystemText record;
        // The non-zero first word marks the record as open; Reset ignores a record that has 0
        // here.
        record.mWords[0] = 1;
        record.mWords[1] = speaker;
        record.mWords[2] = text;
        record.mWords[3] = mCurrent.mFlag;
        record.mWords[4] = slot;
        queue->SetSystemText(record);
    }
    PostCue("FESysTextOpen");
}

// Handles a subtitle event, which either clears the box or brings a new line. A new line appears
// at once when the speaker stays the same or the box was closing, and otherwise after the
// speaker-change animation.
void cFEIGHudMessages::OnDialogueLine(const tAVSubtitleEvent& line) {
    cMissionTimerDisplay* queue = Queue();
    const bool systemText = queue != nullptr && queue->IsSystemTextShown();
    if (line.mClear && !systemText) {
        // Remembers that the box was closed, so the next line sets the trigger state again instead
        // of playing a speaker change.
        mClosing = true;
        ClearState(mDialogBox, FE_STATE_INCREASE | FE_STATE_TRIGGER);
        SetText(mDialogText, "");
        SetText(mSpeakerText, "");
        ClearState(mSkipButton, FE_STATE_EXIT);
        if (queue != nullptr) queue->CloseSystemText();
        // A second clear in a row finds the line already closed and does not repeat the closing
        // cue.
        if (mCurrent.mOpen) {
            PostCue("FESysTextClose");
            mCurrent.mOpen = false;
        }
        return;
    }
    // A system text has precedence: while it is shown, new lines and clears alike leave the box
    // untouched.
    if (systemText) return;
    // During a survivor conversation the card follows the line's object. A line without an object,
    // or one without a card, blanks the fields so that the previous survivor's details do not stay
    // up.
    if (mWorld != nullptr && mWorld->IsSurvivorConversation()) {
        char name[TEXT_LENGTH] = "";
        int32_t age = 0;
        if (line.mObject != nullptr && mWorld->GetSurvivorCard(line.mObject, name, sizeof(name), &age)) {
            char ageText[TEXT_LENGTH];
            FormatNumber(ageText, sizeof(ageText), STRING_AGE, age);
            SetText(mSurvivorName, name);
            SetText(mSurvivorAge, ageText);
        } else {
            SetText(mSurvivorName, "");
            SetText(mSurvivorText2, "");
            SetText(mSurvivorAge, "");
        }
    }
    // Saved before mCurrent is overwritten, because the choice below depends on whether the
    // speaker changed.
    const int32_t previousSpeaker = mCurrent.mSpeaker;
    mCurrent.mOpen = true;
    mCurrent.mSpeaker = line.mSpeaker;
    mCurrent.mText = line.mData;
    // Has to be cleared before ShowDialogueLine, which copies it into the queue's record, where
    // Reset uses it to choose the box's state.
    mCurrent.mFlag = 0;
    mCurrent.mSlot = line.mKind;
    ClearState(mSkipButton, FE_STATE_EXIT);
    if (mClosing) {
        SetState(mDialogBox, FE_STATE_TRIGGER);
        ShowDialogueLine(mCurrent.mSpeaker, mCurrent.mText, mCurrent.mSlot);
        mClosing = false;
    } else if (line.mSpeaker != previousSpeaker) {
        // The box's speaker-change animation ends with "change_speaker", which writes the line.
        Restart(mDialogBox, FE_STATE_INCREASE);
    } else {
        ShowDialogueLine(mCurrent.mSpeaker, mCurrent.mText, mCurrent.mSlot);
    }
}

// Reacts to the named events that end or advance an animation. The end events return true, whereas
// DoneReading and change_speaker do their work and still return false.
bool cFEIGHudMessages::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mKind != tFEEventRecord::KIND_NAMED) return false;
    cMissionTimerDisplay* queue = Queue();
    switch (event.mNameHash) {
        case EVENT_DIALOG_END:
            ClearState(mDialogBox, FE_STATE_INCREASE);
            if (queue != nullptr) queue->CloseSystemText();
            return true;
        case EVENT_MSG_END:
            CloseMessage();
            mKeyMessageWait = false;
            // The count-down slates end with the same event as ordinary messages. Stopping them
            // here keeps UpdateSlate from ticking and writing into a panel that has gone.
            if (mDeadlineSlate || mBombSlate) {
                PostCue("TimeSlateExit");
                StopSlates();
            }
            return true;
        case EVENT_KEY_ITEM_DONE:
            SetState(mKeyItem, FE_STATE_NORMAL);
            CloseMessage();
            return true;
        case EVENT_PP0_END:
            CloseMessage();
            SetState(mPPBonus, FE_STATE_NORMAL);
            return true;
        case EVENT_DONE_READING:
            // The text read is over: a reset must not open it again.
            if (queue != nullptr) {
                queue->SetSystemTextShown(false);
                queue->CloseSystemText();
            }
            ClearState(mDialogBox, FE_STATE_TRIGGER | FE_STATE_ENTER);
            SetText(mDialogText, "");
            SetText(mSpeakerText, "");
            // Forgetting the line also resets the speaker, so the next subtitle is compared with
            // the default and not with whoever spoke last.
            mCurrent = tDialogue();
            PostCue("FESysTextClose");
            return false;
        // The line was put in mCurrent when the subtitle arrived; the text waits until this point
        // so that it does not change before the animation does.
        case EVENT_CHANGE_SPEAKER: ShowDialogueLine(mCurrent.mSpeaker, mCurrent.mText, mCurrent.mSlot); return false;
        default: return false;
    }
}

// Cases that return keep the event here; those that break, and ids not listed, go on to the queue
// at the end. The queue depends on that forwarding, since Init told it that it is heard through
// this screen.
void cFEIGHudMessages::OnAVEvent(const tAVEvent* event) {
    if (event == nullptr) return;
    cMissionTimerDisplay* queue = Queue();
    const int32_t value = ValueOf(*event, 0);
    switch (event->mId) {
        case AV_BOSS_TAUNT:
            // Value 2 opens the box with the fixed taunt and 3 closes it. Other values do nothing,
            // and none of them reaches the queue.
            if (value == 2) {
                SetState(mDialogBox, FE_STATE_TRIGGER);
                ShowDialogueLine(BOSS_SPEAKER, STRING_BOSS_TAUNT, NO_SLOT);
            } else if (value == 3) {
                ClearState(mDialogBox, FE_STATE_TRIGGER);
                SetText(mSpeakerText, "");
                SetText(mDialogText, "");
            }
            return;
        case tAVSubtitleEvent::ID:
            // Only the subtitle form carries a line; another form of 93 names no speaker.
            if (const auto* line = dynamic_cast<const tAVSubtitleEvent*>(event)) OnDialogueLine(*line);
            return;
        case AV_SKIP_ALLOWED:
            if (queue != nullptr) queue->SetSkipAllowed(true);
            SetState(mSkipButton, FE_STATE_EXIT);
            return;
        // The card and box are closed here and the event is still forwarded, so the queue learns
        // of it too.
        case AV_SURVIVOR_DONE:
            ClearState(mDialogBox, FE_STATE_TRIGGER);
            ClearState(mSurvivorInfo, FE_STATE_TRIGGER);
            mSurvivorCardShown = false;
            break;
        case AV_SYSTEM_TEXT:
            // Set first so that subtitles arriving from now on are ignored, and so that Reset
            // would reopen the box in its full state.
            if (queue != nullptr) queue->SetSystemTextShown(true);
            ClearState(mDialogBox, FE_STATE_TRIGGER);
            // Clearing the state before setting it lets a second system text enter the full state
            // anew when the box is already in it.
            ClearState(mDialogBox, FE_STATE_FULL);
            SetState(mDialogBox, FE_STATE_FULL);
            mCurrent.mFlag = 0;
            // Its line is the queue's current dialogue too, and opens with the line's own cue.
            ShowDialogueLine(value, ValueOf(*event, 1), NO_SLOT);
            return;
        case AV_SYSTEM_TEXT_CLOSE:
            // Without a system text the event is ignored, so it cannot disturb a box that holds an
            // ordinary subtitle.
            if (queue != nullptr && queue->IsSystemTextShown()) {
                queue->SetSystemTextShown(false);
                ClearState(mDialogBox, FE_STATE_FULL);
            }
            return;
        default: break;
    }
    if (queue != nullptr) queue->HandleAVEvent(event);
}
