// The mission timer display: the HUD's message feed. It keeps the messages the in-game HUD shows in four
// queues and feeds the story clock's hourly countdown and the story time at each level start.
#pragma once

#include <cstdint>

#include "library/systemlib/templates/queue.h"
#include "source/common/ai/placeholdermanager.h"

// What the feed asks of the story clock, the missions and the level.
class cHudMessageWorld {
public:
    virtual ~cHudMessageWorld() = default;
    virtual int32_t GetSecondsUntilStoryEnd() = 0;
    virtual int32_t GetMinutesOfRemainingHour() = 0;
    // The clock's whole seconds since day 0.
    virtual int32_t GetWholeSeconds() = 0;
    virtual int32_t GetCurrentLevel() = 0;
    virtual int32_t GetModule() = 0;
    // A mission by name hash: none, open, or finished.
    enum eMissionState : int32_t { MISSION_NONE, MISSION_OPEN, MISSION_FINISHED };
    virtual eMissionState GetMissionState(uint32_t nameHash) = 0;
    // The active special mission (MissionType 5): its display name id and the seconds left until its
    // deadline; false when none is active.
    virtual bool GetSpecialMission(int32_t* displayName, int32_t* secondsRemaining) = 0;
};

// One message for the HUD.
struct tHudMessage {
    static constexpr int32_t TEXT_LENGTH = 128;
    bool mShow = false;
    int32_t mKind = 0;
    // The texts come from the string tables, which the front end brings; until then the first text's id
    // travels alone.
    char mFirstText[TEXT_LENGTH] = {};
    char mSecondText[TEXT_LENGTH] = {};
    int32_t mSeconds = -1;
    const char* mElement = "";
    int32_t mTextId = 0;
};

class cMissionTimerDisplay : public cPlaceholderManager {
public:
    static constexpr int32_t MESSAGE_SLOTS = 25;
    static constexpr int32_t SECOND_MESSAGE_SLOTS = 10;
    static constexpr int32_t SHORT_SLOTS = 20;
    static constexpr int32_t PAIR_SLOTS = 10;
    static constexpr int32_t KIND_COUNTDOWN = 7;
    static constexpr int32_t KIND_STORY_TIME = 9;
    static constexpr int32_t STRING_COUNTDOWN = 3131;
    static constexpr int32_t STRING_STORY_TIME = 3112;
    static constexpr int32_t STRING_POINTS = 2931;
    static constexpr int32_t SPECIAL_MISSION_DISPLAY_NAME = 50343;
    // Before this much of the story has passed a level start shows no time.
    static constexpr int32_t STORY_TIME_FROM = 21600;
    static constexpr int32_t MODULE_STORY = 0;
    static constexpr int32_t MODULE_PROLOGUE = 1;
    static constexpr const char* TIME_ELEMENT = "HudTimeDisplay";
    static constexpr const char* POINTS_ELEMENT = "HudGetPoints";

    struct tShortRecord {
        int32_t mWords[4] = {};
    };
    struct tPairRecord {
        int32_t mWords[2] = {};
    };
    // The HUD's state values; the HUD's own handlers give them their meaning.
    struct tHudState {
        bool mFlags[8] = {};
        int32_t mCounters[11] = {};
        const char* mPointsElement = "";
        int32_t mPointsText = 0;
    };

    explicit cMissionTimerDisplay(cScene* scene);

    static void SetDefaultWorld(cHudMessageWorld* world) { sDefaultWorld = world; }
    void SetWorld(cHudMessageWorld* world) { mWorld = world; }
    cHudMessageWorld* GetWorld() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }

    void Init() override;
    // The hourly countdown.
    void Update(float frameTime) override;
    // The story time when a level becomes ready.
    void OnLevelReady() override;

    cQueue<tHudMessage>& GetMessages() { return mMessages; }
    const tHudState& GetState() const { return mState; }
    int32_t GetLastAnnouncedHour() const { return mLastHour; }
    // The last message pushed on the message queue, read by the harness until the HUD reads the queue;
    // false before the first.
    bool GetLastPushed(tHudMessage* message) const;
    // Queues a pair (a gift notification's kind and its giver's name hash); false when the queue is full.
    bool QueuePair(int32_t first, int32_t second);
    const cQueue<tPairRecord>& GetPairs() const { return mPairs; }

private:
    // Pushes unless the queue is full: the HUD simply misses it.
    void Push(const tHudMessage& message);
    // Module 0's two key missions: "Case7-1" finished and "TheFacts" open.
    bool IsFinalCountdown(cHudMessageWorld& world) const;

    static inline cHudMessageWorld* sDefaultWorld = nullptr;
    cHudMessageWorld* mWorld = nullptr;
    tHudState mState;
    int32_t mLastHour = 0;
    cQueue<tHudMessage> mMessages;
    cQueue<tHudMessage> mSecondMessages;
    cQueue<tShortRecord> mShort;
    cQueue<tPairRecord> mPairs;
    tHudMessage mLastPushed;
    bool mPushedAny = false;
};
