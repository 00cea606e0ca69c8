// The HUD's message feed: its queues, its state values and the story clock's two messages.
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"

#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/levelnames.h"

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
    message.mKind = kind;
    message.mElement = cMissionTimerDisplay::TIME_ELEMENT;
    message.mTextId = textId;
    message.mSeconds = seconds;
    return message;
}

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
    std::snprintf(message.mSecondText, sizeof(message.mSecondText), "%02d:%02d", hours,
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
                message.mTextId = STRING_COUNTDOWN;
                message.mKind = KIND_COUNTDOWN;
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
        dbLog("[HUD] Message queue full: a kind %d message is dropped\n", message.mKind);
        return;
    }
    mMessages.Enqueue(message);
    mLastPushed = message;
    mPushedAny = true;
    dbLog("[HUD] Message of kind %d for %s: text %d \"%s\", %d seconds\n", message.mKind, message.mElement,
          message.mTextId, message.mSecondText, message.mSeconds);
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
