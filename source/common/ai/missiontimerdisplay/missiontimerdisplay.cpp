// The HUD's message feed: its queues, its state values and the story clock's two messages.
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/scene.h"

namespace {

constexpr uint32_t CASE_7_1 = HashName("Case7-1");
constexpr uint32_t THE_FACTS = HashName("TheFacts");
constexpr uint32_t CASE_6_1 = HashName("Case6-1");
constexpr uint32_t PROLOGUE_CASE_0_2 = HashName("PrologueCase0-2");
// The counters' starting values, in their fields' order.
constexpr int32_t COUNTER_START[] = {4, 5, 10, 8, 8, 8, 3, 3, 3, 2, 6};
constexpr int32_t SECONDS_PER_HOUR = 3600;

tHudMessage TimeMessage(int32_t kind, int32_t textId, int32_t seconds) {
    tHudMessage message;
    message.mShow = true;
    message.mDisplayKind = kind;
    message.mCue = cMissionTimerDisplay::TIME_ELEMENT;
    message.mTextId = textId;
    message.mValue = seconds;
    if (textId != 0) SafeStrCopy(message.Text(), cFEStringTable::GetString(textId), tHudMessage::TEXT_LENGTH);
    return message;
}

// The table's texts go through the typed formatter: a name or a string-table text is never a format.
void FormatInto(char* out, size_t size, int32_t id, const char* substitution) {
    const char* text = cFEStringTable::GetString(id);
    if (substitution != nullptr)
        SubstituteName(out, size, text, substitution);
    else
        SafeStrCopy(out, text, size);
}

// The whole buffer of both lines; the last character stays the terminator.
void SetWholeText(tHudMessage* message, int32_t id, const char* substitution) {
    message->mTextId = id;
    FormatInto(message->mTexts, sizeof(message->mTexts), id, substitution);
}

void SetText(tHudMessage* message, int32_t id, const char* substitution = nullptr) {
    message->mTextId = id;
    FormatInto(message->Text(), tHudMessage::TEXT_LENGTH, id, substitution);
}

// The amount grouped in thousands by the table's separator, into the points line of 3101.
void SetPointsLine(tHudMessage* message, int32_t amount) {
    char grouped[48];
    FormatNumberWithSeparators(grouped, sizeof(grouped), amount, cFEStringTable::GetString(21));
    FormatInto(message->SubText(), tHudMessage::TEXT_LENGTH, 3101, grouped);
}

constexpr int32_t EVENT_FIRST = 19;
constexpr int32_t EVENT_LAST = 140;
constexpr int32_t ITEM_TUTORIAL_KEY = 85001;
constexpr int32_t TUTORIAL_AFTER_KEY_ITEM = 10;
constexpr int32_t TUTORIAL_POINTS = 3;
constexpr int32_t TUTORIAL_LEVEL_UP = 5;
constexpr const char* SCOOP_CUE = "HudScoopCue";
constexpr const char* LEVEL_UP_CUE = "HudLevelUp";
constexpr const char* NO_PEER = "NO-PEER";
constexpr uint32_t SURVIVORS_WITHOUT_LOSS[] = {HashName("srv_otto"), HashName("srv_lab1"), HashName("srv_lab2")};

}  // namespace

cMissionTimerDisplay::cMissionTimerDisplay(cScene* scene) : cPlaceholderManager(scene) {
    mMessages.Init(MESSAGE_SLOTS, MAP_AI, 0, MEM_PERM);
    mSecondMessages.Init(SECOND_MESSAGE_SLOTS, MAP_AI, 0, MEM_PERM);
    mShort.Init(SHORT_SLOTS, MAP_AI, 0, MEM_PERM);
    mPairs.Init(PAIR_SLOTS, MAP_AI, 0, MEM_PERM);
}

void cMissionTimerDisplay::Init() {
    cHudMessageWorld* world = GetWorld();
    mLastHour = world != nullptr ? world->GetSecondsUntilStoryEnd() / SECONDS_PER_HOUR : 0;
    mState = tHudState();
    for (int32_t n = 0; n < static_cast<int32_t>(sizeof(COUNTER_START) / sizeof(COUNTER_START[0])); ++n)
        mState.mCounters[n] = COUNTER_START[n];
    mState.mPointsElement = POINTS_ELEMENT;
    mState.mPointsText = STRING_POINTS;
    mMessages.Clear();
    mSecondMessages.Clear();
    mShort.Clear();
    mPairs.Clear();
    mPushedAny = false;
    mCurrent = tHudMessage();
    mShowing = mShowAgain = mHold = mSurvivorJoining = mSurvivorCardPending = mSuppressed = false;
    mMoreQueued = mNoticePending = mNoticeBusy = mTutorialAfterKeyItem = false;
    mSurvivorCardArmed = mPointsTotalArmed = false;
    mCurrentRequest = tHudAVRequest();
    mSystemText = tHudSystemText();
    mSysTextOpen = mSystemTextShown = mSkipAllowed = false;
    // The queue hears the scene's hub once; a level start does not add it again. A hub other than the
    // one it heard is the AI manager's new one: the old one went with its listeners, so nothing is
    // taken out of it.
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    cAVManager* hub = ai != nullptr ? ai->GetAVManager() : nullptr;
    if (hub != nullptr && hub != mHub) {
        mHub = hub;
        if (mHuds == 0) hub->AddListener(this);
    }
}

void cMissionTimerDisplay::SetHeardThroughHud(bool throughHud) {
    if (!throughHud && mHuds == 0) return;
    mHuds += throughHud ? 1 : -1;
    // Only the first HUD and the last to go move the queue's own place.
    if (mHub == nullptr || mHuds != (throughHud ? 1 : 0)) return;
    if (throughHud)
        mHub->RemoveListener(this);
    else
        mHub->AddListener(this);
}

bool cMissionTimerDisplay::IsFinalCountdown(cHudMessageWorld& world) const {
    return world.GetMissionState(CASE_7_1) == cHudMessageWorld::MISSION_FINISHED &&
           world.GetMissionState(THE_FACTS) == cHudMessageWorld::MISSION_OPEN;
}

void cMissionTimerDisplay::Update(float) {
    cHudMessageWorld* world = GetWorld();
    if (world == nullptr) return;
    const int32_t hours = world->GetSecondsUntilStoryEnd() / SECONDS_PER_HOUR;
    if (hours >= mLastHour) return;
    mLastHour = hours;
    if (world->GetModule() != MODULE_STORY || !IsFinalCountdown(*world)) return;
    tHudMessage message = TimeMessage(KIND_COUNTDOWN, STRING_COUNTDOWN, -1);
    std::snprintf(message.SubText(), tHudMessage::TEXT_LENGTH, "%02d:%02d", hours,
                  world->GetMinutesOfRemainingHour());
    Push(message);
}

void cMissionTimerDisplay::OnLevelReady() {
    cHudMessageWorld* world = GetWorld();
    if (world == nullptr) return;
    const int32_t level = world->GetCurrentLevel();
    if (level == LEVEL_SAFEHOUSE || level == LEVEL_PROLOGUE_SAFEHOUSE) return;
    int32_t displayName = 0;
    int32_t remaining = 0;
    if (world->GetSpecialMission(&displayName, &remaining) && displayName == SPECIAL_MISSION_DISPLAY_NAME) {
        Push(TimeMessage(KIND_STORY_TIME, 0, remaining));
        return;
    }
    if (world->GetWholeSeconds() < STORY_TIME_FROM) return;
    tHudMessage message = TimeMessage(KIND_STORY_TIME, STRING_STORY_TIME, world->GetSecondsUntilStoryEnd());
    const int32_t module = world->GetModule();
    if (module == MODULE_STORY) {
        const auto caseSeven = world->GetMissionState(CASE_7_1);
        const auto facts = world->GetMissionState(THE_FACTS);
        if (caseSeven != cHudMessageWorld::MISSION_NONE && facts != cHudMessageWorld::MISSION_NONE) {
            if (IsFinalCountdown(*world)) {
                SetText(&message, STRING_COUNTDOWN);
                message.mDisplayKind = KIND_COUNTDOWN;
            } else if (facts == cHudMessageWorld::MISSION_FINISHED ||
                       world->GetMissionState(CASE_6_1) == cHudMessageWorld::MISSION_FINISHED) {
                return;
            }
        }
    } else if (module == MODULE_PROLOGUE &&
               world->GetMissionState(PROLOGUE_CASE_0_2) != cHudMessageWorld::MISSION_FINISHED) {
        return;
    }
    Push(message);
}

void cMissionTimerDisplay::Push(const tHudMessage& message) {
    if (mMessages.Full()) {
        dbLog("[HUD] Message queue full: a kind %d message is dropped\n", message.mDisplayKind);
        return;
    }
    mMessages.Enqueue(message);
    mLastPushed = message;
    mPushedAny = true;
    dbLog("[HUD] Message of kind %d for %s: text %d \"%s\", second text \"%s\", %d seconds\n", message.mDisplayKind,
          message.mCue != nullptr ? message.mCue : "no cue", message.mTextId, message.Text(), message.SubText(),
          message.mValue);
}

bool cMissionTimerDisplay::QueuePair(int32_t first, int32_t second) {
    if (mPairs.Full()) return false;
    tPairRecord record;
    record.mWords[0] = first;
    record.mWords[1] = second;
    return mPairs.Enqueue(record);
}

bool cMissionTimerDisplay::GetLastPushed(tHudMessage* message) const {
    if (!mPushedAny || message == nullptr) return false;
    *message = mLastPushed;
    return true;
}

tHudMessage cMissionTimerDisplay::NewMessage(int32_t event, int32_t followUp, int32_t kind, uint32_t icon) const {
    tHudMessage message;
    message.mShow = true;
    message.mFollowUp = followUp;
    message.mDisplayKind = kind;
    message.mIcon = icon > 7 ? 7 : icon;
    message.mSourceEvent = event;
    return message;
}

bool cMissionTimerDisplay::HasPartnerMessage() const {
    if (mCurrent.mShow && mCurrent.mSourceEvent == 103) return true;
    for (int32_t n = 0; n < mMessages.Used(); ++n)
        if (mMessages.At(n).mSourceEvent == 103) return true;
    return false;
}

void cMissionTimerDisplay::HandleAVEvent(const tAVEvent* event) {
    cHudMessageWorld* world = GetWorld();
    if (event == nullptr || world == nullptr || event->mId < EVENT_FIRST || event->mId > EVENT_LAST) return;
    // The handlers' events carry words: the first is also the actor of the rows that take one.
    tAVEventData words(event->mId);
    const tAVEventData* data = event->GetData();
    if (data == nullptr) {
        if (const auto* handler = dynamic_cast<const tAVValuesEvent*>(event)) {
            for (int32_t n = 0; n < handler->mCount && n < tAVEventData::NUM_VALUES; ++n)
                words.mValues[n] = static_cast<int32_t>(handler->mValues[n]);
            if (handler->mCount > 0) words.mObjects[0] = reinterpret_cast<const void*>(handler->mValues[0]);
        }
        data = &words;
    }
    Build(*data, *world);
    if (!mSurvivorCardPending) return;
    if (mSurvivorCardArmed && !mMessages.Full()) {
        Push(mSurvivorCard);
        mSurvivorCardArmed = false;
    }
    if (mPointsTotalArmed && !mMessages.Full()) {
        Push(mPointsTotal);
        mPointsTotalArmed = false;
    }
}

void cMissionTimerDisplay::Build(const tAVEventData& data, cHudMessageWorld& world) {
    const int32_t* values = data.mValues;
    const int32_t id = data.mId;
    tHudMessage message;
    switch (id) {
        case 19: {
            const int32_t item = values[0];
            const bool network = world.IsNetworkGameConnected();
            if ((item == ITEM_TUTORIAL_KEY || item == 85012 || item == 85013) && !network) return;
            message = NewMessage(id, 0, 6, 0);
            message.mCue = "ObtainKeyItem";
            char itemText[2 * tHudMessage::TEXT_LENGTH];
            SafeStrCopy(itemText, cFEStringTable::GetString(item), sizeof(itemText));
            SetWholeText(&message, 3106, itemText);
            if (item == ITEM_TUTORIAL_KEY && network) mTutorialAfterKeyItem = true;
            break;
        }
        case 22:
            message = NewMessage(id, 0, 0, 2);
            message.mCue = SCOOP_CUE;
            SetText(&message, 3107);
            break;
        case 95: {
            const int32_t amount = values[1];
            const int32_t subKind = values[2];
            if (subKind == 1) {
                mPointsTotal = NewMessage(id, 3, 2, 8);
                mPointsTotal.mIcon = tHudMessage::ICON_NONE;
                mPointsTotal.mCue = POINTS_ELEMENT;
                SetText(&mPointsTotal, STRING_POINTS);
                SetPointsLine(&mPointsTotal, amount);
                mPointsTotalArmed = true;
                return;
            }
            if (amount < 1) return;
            message = NewMessage(id, subKind == 0 ? 1 : 0, 2, 8);
            message.mIcon = tHudMessage::ICON_NONE;
            message.mCue = POINTS_ELEMENT;
            message.mTextId = values[0];
            if (subKind == 2)
                SubstituteNumber(message.Text(), tHudMessage::TEXT_LENGTH, cFEStringTable::GetString(values[0]),
                                 values[3]);
            else
                SetText(&message, values[0]);
            SetPointsLine(&message, amount);
            break;
        }
        case 98: {
            const int32_t text = values[0];
            const int32_t value = values[1];
            // The special skill's row asks for the skill the tracker owns: it comes with the skill tables.
            if (text == 3146) return;
            message = NewMessage(id, 2, 0, 6);
            message.mCue = text == 3102 || (text >= 3119 && text <= 3123) || text == 3147 ? LEVEL_UP_CUE : SCOOP_CUE;
            SetText(&message, text);
            if (text == 3147 && value != -1) QueueAVRequest({2, value, -1, 0});
            if ((mSurvivorJoining || mSurvivorCardPending) && !mSecondMessages.Full()) {
                mSecondMessages.Enqueue(message);
                return;
            }
            break;
        }
        case 99:
            if (data.mObjects[0] == nullptr) return;
            BuildSurvivor(data, &message, world);
            break;
        case 100: {
            message = NewMessage(id, 0, 0, static_cast<uint32_t>(values[1]));
            const int32_t text = values[0];
            if (text == 0) {
                SafeStrCopy(message.Text(), data.mText, tHudMessage::TEXT_LENGTH);
                break;
            }
            if (text == 81571 || text == 85391) message.mDisplayKind = 8;
            if (text == 85237) world.PostCue("HudGiveMirelQuellix");
            SetText(&message, text);
            break;
        }
        case 102: {
            // The ticker's broadcast carries its duration in the record's float field; a duration
            // that comes as a second value keeps it. Whole seconds, so that a short one still waits.
            const int32_t seconds =
                values[1] != 0 ? values[1] : static_cast<int32_t>(std::ceil(std::max(0.0f, data.mPosition.x)));
            QueueAVRequest({3, values[0], -1, seconds});
            world.RaiseReaction(AV_REQUEST_WAITING, 0);
            return;
        }
        case 103: {
            if (HasPartnerMessage()) return;
            message = NewMessage(id, 0, 0, static_cast<uint32_t>(values[1]));
            char partner[17];
            if (!world.GetPartnerName(partner, sizeof(partner))) SafeStrCopy(partner, NO_PEER, sizeof(partner));
            SetText(&message, values[0], partner);
            break;
        }
        case 105:
            message = NewMessage(id, 5, 9, 8);
            message.mFollowUp = tHudMessage::FOLLOW_UP_NONE;
            message.mIcon = tHudMessage::ICON_NONE;
            message.mValue = world.GetSecondsUntilStoryEnd();
            SetText(&message, STRING_STORY_TIME);
            break;
        case 121: {
            const int32_t item = values[0];
            const bool quiet = item == 50407 || item == 81573 || item == 82003;
            message = NewMessage(id, 0, 6, quiet ? 2 : 0);
            if (!quiet) world.PostCue("HudKeyItemUsed");
            SetWholeText(&message, item, nullptr);
            break;
        }
        case 122:
            message = NewMessage(id, 0, 6, 0);
            SetWholeText(&message, values[0], nullptr);
            break;
        case 126:
            if (mSurvivorJoining) {
                ReleaseHeld();
                mSurvivorJoining = false;
            }
            return;
        case 127:
            if (!mSurvivorCardPending) return;
            ReleaseHeld();
            mSurvivorCardArmed = mPointsTotalArmed = false;
            mSurvivorCard = tHudMessage();
            mSurvivorCardPending = false;
            return;
        case 133:
            message = NewMessage(id, 0, 0, 2);
            SetText(&message, 4055);
            world.PostCue("HudCoopRemoteUserDown");
            break;
        case 134:
            message = NewMessage(id, 0, 0, 2);
            SetText(&message, 4056);
            break;
        case 135: {
            const bool revived = values[0] != 0;
            message = NewMessage(id, 0, 0, 0);
            char partner[17] = "";
            if (!revived) world.GetPartnerName(partner, sizeof(partner));
            SetText(&message, revived ? 4058 : 4057, revived ? nullptr : partner);
            world.PostCue(revived ? "HudCoopRemoteUserRevived" : "StopCoopRevivalTimer");
            break;
        }
        case 136: {
            if (data.mObjects[0] == nullptr) return;
            message = NewMessage(id, 0, 0, 2);
            world.PostCue("HudCoopRevivalTimerWarning");
            if (world.IsRemotePlayer(data.mObjects[0])) {
                SetText(&message, 4060);
                break;
            }
            char partner[17];
            if (!world.GetPartnerName(partner, sizeof(partner))) SafeStrCopy(partner, NO_PEER, sizeof(partner));
            SetText(&message, 4059, partner);
            break;
        }
        case 137: {
            if (!world.IsNetworkGameConnected()) return;
            message = NewMessage(id, 0, 0, 2);
            if (data.mObjects[0] != nullptr && world.IsRemotePlayer(data.mObjects[0])) {
                char partner[101];
                if (!world.GetPartnerName(partner, sizeof(partner))) SafeStrCopy(partner, NO_PEER, sizeof(partner));
                SetText(&message, 4062, partner);
                world.PostCue("HudCoopRemoteUserDead");
            } else {
                SetText(&message, 4061);
            }
            break;
        }
        case 138:
            world.PostCue(values[0] != 0 ? "HudCoopRemoteUserRevived" : "StopCoopRevivalTimer");
            return;
        case 139:
            mSuppressed = true;
            return;
        case 140:
            mSuppressed = false;
            OnMessageClosed();
            return;
        default:
            return;
    }
    if (message.mShow) Push(message);
}

void cMissionTimerDisplay::BuildSurvivor(const tAVEventData& data, tHudMessage* message, cHudMessageWorld& world) {
    char name[tHudMessage::TEXT_LENGTH];
    if (!world.GetSurvivorName(data.mObjects[0], name, sizeof(name))) return;
    const uint32_t hash = HashName(name);
    char upper[tHudMessage::TEXT_LENGTH];
    for (size_t n = 0; n < sizeof(upper); ++n) {
        upper[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[n])));
        if (name[n] == '\0') break;
    }
    upper[sizeof(upper) - 1] = '\0';
    switch (data.mValues[0]) {
        case 0:
            mSurvivorJoining = true;
            *message = NewMessage(99, 1, 0, 1);
            SetText(message, 3103, upper);
            message->mSubject = data.mObjects[0];
            return;
        case 2:
            // The card itself waits for the safe house's block flag and record; the hold starts here.
            mSurvivorCardPending = true;
            return;
        case 3:
            *message = NewMessage(99, 0, 0, 2);
            SetText(message, 3124, upper);
            return;
        case 1:
        case 5:
            for (uint32_t kept : SURVIVORS_WITHOUT_LOSS)
                if (hash == kept) return;
            *message = NewMessage(99, 0, 0, 2);
            SetText(message, 3105, upper);
            return;
        default:
            return;
    }
}

void cMissionTimerDisplay::ReleaseHeld() {
    while (!mSecondMessages.Empty()) Push(mSecondMessages.Dequeue());
}

tHudMessage cMissionTimerDisplay::GetNextMessage() {
    if (mHold) return tHudMessage();
    if (mNoticePending && !mNoticeBusy) {
        ProcessNextNotice(GetWorld());
        return tHudMessage();
    }
    if (mShowing) return tHudMessage();
    if (mShowAgain) {
        mShowAgain = false;
        mShowing = true;
        return mCurrent;
    }
    if (mMessages.Empty()) return tHudMessage();
    mCurrent = mMessages.Dequeue();
    mCurrent.mShow = true;
    mShowing = true;
    return mCurrent;
}

// No tutorial while a notice waits; the tutorial manager's filter holds the other conditions.
bool cMissionTimerDisplay::Tutorial(int32_t id, cHudMessageWorld* world) {
    return world != nullptr && !mNoticePending && world->RequestTutorial(id);
}

void cMissionTimerDisplay::OnMessageClosed() {
    if (mNoticeBusy || mSuppressed) return;
    cHudMessageWorld* world = GetWorld();
    mShowing = mShowAgain = false;
    const bool hasHead = !mMessages.Empty();
    const int32_t headFollowUp = hasHead ? mMessages.At(0).mFollowUp : tHudMessage::FOLLOW_UP_NONE;
    mMoreQueued = hasHead;
    switch (mCurrent.mFollowUp) {
        case 0:
            if (mCurrent.mDisplayKind == 6 && mTutorialAfterKeyItem) {
                mTutorialAfterKeyItem = false;
                Tutorial(TUTORIAL_AFTER_KEY_ITEM, world);
            }
            break;
        case 1:
            if (mCurrent.mDisplayKind == 2 && headFollowUp != 1) Tutorial(TUTORIAL_POINTS, world);
            break;
        case 2: {
            if (Tutorial(TUTORIAL_LEVEL_UP, world)) {
                mHold = true;
            } else if (hasHead && headFollowUp == 4) {
                const tHudMessage head = mMessages.Dequeue();
                if (world != nullptr) world->RaiseReaction(AV_SHOW_VALUE, head.mValue);
            } else if (headFollowUp != 2 && !mShort.Empty() && world != nullptr) {
                world->RaiseReaction(AV_REQUEST_WAITING, 0);
            }
            break;
        }
        case 3:
            if (mCurrent.mDisplayKind == 3) {
                const int32_t source = mCurrent.mSourceEvent;
                mCurrent = NewMessage(source, 5, 0, 1);
                mCurrent.mFollowUp = tHudMessage::FOLLOW_UP_NONE;
                mCurrent.mCue = SCOOP_CUE;
                SetText(&mCurrent, 3108);
                mShowAgain = true;
                if (!mPairs.Empty()) mNoticePending = mShowing = true;
            }
            break;
        case 4:
            if (hasHead && headFollowUp != 2 && !mShort.Empty() && world != nullptr)
                world->RaiseReaction(AV_REQUEST_WAITING, 0);
            break;
        default:
            break;
    }
    if (!mShowAgain) mCurrent = tHudMessage();
}

void cMissionTimerDisplay::DropSlates() {
    const int32_t count = mMessages.Used();
    for (int32_t n = 0; n < count; ++n) {
        const tHudMessage message = mMessages.Dequeue();
        if (message.mDisplayKind != KIND_COUNTDOWN && message.mDisplayKind != KIND_STORY_TIME)
            mMessages.Enqueue(message);
    }
}

int32_t cMissionTimerDisplay::FindQueuedBySource(const tHudMessage& message) const {
    for (int32_t n = 0; n < mMessages.Used(); ++n)
        if (mMessages.At(n).mSourceEvent == message.mSourceEvent) return n;
    return -1;
}

void cMissionTimerDisplay::QueueAVRequest(const tHudAVRequest& request) {
    if (mShort.Full()) return;
    mShort.Enqueue(request);
    if (request.mKind == tHudAVRequest::KIND_TIMED_HINT) {
        // Hints overtake the rest, which keep their order.
        while (mShort.At(0).mKind != tHudAVRequest::KIND_TIMED_HINT) mShort.Enqueue(mShort.Dequeue());
    }
    cHudMessageWorld* world = GetWorld();
    if (mCurrentRequest.mKind != tHudAVRequest::KIND_TIMED_HINT && world != nullptr)
        world->RaiseReaction(AV_REQUEST_QUEUED, 0);
}

tHudAVRequest cMissionTimerDisplay::PeekAVRequest() {
    mCurrentRequest = mShort.Empty() ? tHudAVRequest() : mShort.At(0);
    return mCurrentRequest;
}

void cMissionTimerDisplay::PopAVRequest() {
    if (!mShort.Empty()) mShort.Dequeue();
}

void cMissionTimerDisplay::FinishAVRequest() {
    if (cHudMessageWorld* world = GetWorld()) world->RaiseReaction(AV_REQUEST_FINISHED, 0);
    mCurrentRequest.mKind = tHudAVRequest::KIND_NONE;
}

void cMissionTimerDisplay::ClearQueues() {
    mShort.Clear();
    mMessages.Clear();
    mSystemText = tHudSystemText();
}

void cMissionTimerDisplay::CloseSystemText() {
    cHudMessageWorld* world = GetWorld();
    if (world != nullptr && world->IsDialoguePending()) return;
    mSystemText = tHudSystemText();
    mSysTextOpen = false;
}

void cMissionTimerDisplay::ProcessNextNotice(cHudMessageWorld* world) {
    if (mPairs.Empty()) {
        mNoticePending = mShowing = mNoticeBusy = false;
        return;
    }
    const tPairRecord notice = mPairs.Dequeue();
    mNoticeBusy = true;
    // A key item comes back as its own message; the unlock and money displays are the HUD screens'.
    if (notice.mWords[0] == 0 && world != nullptr) world->RaiseReaction(19, notice.mWords[1]);
}
