// The mission timer display: the HUD's message queue (the HUD message manager, cHudMessageManager, that
// the in-game screens also know as cHudMessageQueue). It turns the audio-visual events into the messages
// the in-game HUD shows, with their sound cues, keeps them in its four rings (messages, messages held
// while a survivor joins, AV requests, notices) and feeds the story clock's hourly countdown and the
// story time at each level start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/templates/queue.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/placeholdermanager.h"

class cAVManager;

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
    // A sound cue posted by name at once.
    virtual void PostCue(const char* name) = 0;
    // An audio-visual event with one value, for the HUD screens that take it (104, 128, 129, 130, 19).
    virtual void RaiseReaction(int32_t id, int32_t value) = 0;
    // Asks the tutorial manager for the tutorial; true when it was accepted.
    virtual bool RequestTutorial(int32_t id) = 0;
    virtual bool IsNetworkGameConnected() = 0;
    // The remote partner's player name; false when there is none.
    virtual bool GetPartnerName(char* out, size_t size) = 0;
    // Whether the player actor is a remote one.
    virtual bool IsRemotePlayer(const void* actor) = 0;
    // A dialogue line waits to be spoken: the subtitle box stays open.
    virtual bool IsDialoguePending() = 0;
    // A survivor actor's name; false for one that is none.
    virtual bool GetSurvivorName(const void* survivor, char* out, size_t size) = 0;
};

// One message for the HUD, copied by value.
struct tHudMessage {
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t FOLLOW_UP_NONE = 5;
    static constexpr int32_t KIND_NONE = 10;
    static constexpr uint32_t ICON_NONE = 8;
    bool mShow = false;
    // What happens when it closes (0..4, 5 nothing).
    int32_t mFollowUp = FOLLOW_UP_NONE;
    // 0 banner, 1 two-line box, 2 points, 3 survivor card, 4 two-line box with the pending flag, 5 no box
    // (event 104 with the value), 6 small notice, 7 and 8 story-clock slate lines, 9 countdown slate.
    int32_t mDisplayKind = KIND_NONE;
    uint32_t mIcon = ICON_NONE;
    // The text and its second line are one buffer: a formatter given the whole writes across both.
    char mTexts[2 * TEXT_LENGTH] = {};
    char* Text() { return mTexts; }
    char* SubText() { return mTexts + TEXT_LENGTH; }
    const char* Text() const { return mTexts; }
    const char* SubText() const { return mTexts + TEXT_LENGTH; }
    const void* mSubject = nullptr;
    // The sound cue posted when it shows; null for none.
    const char* mCue = nullptr;
    // Seconds, table index or item, per kind; a survivor card's (kind 3) speaker id, whose line is then
    // its text id.
    int32_t mValue = -1;
    int32_t mSourceEvent = 0;
    // The string id the text was read from, 0 for none.
    int32_t mTextId = 0;
};

// An unlock or hint display another HUD screen shows: kind 0 mission object, 1 stat upgrade, 2 skill,
// 3 event request, 4 timed hint, 6 none; extra is a float display time for kind 4.
struct tHudAVRequest {
    static constexpr int32_t KIND_TIMED_HINT = 4;
    static constexpr int32_t KIND_NONE = 6;
    int32_t mKind = KIND_NONE;
    int32_t mId = 0;
    int32_t mValue = -1;
    int32_t mExtra = 0;
};


// The open dialogue subtitle box, kept so that the HUD can reopen it: open flag, speaker string id,
// text string id, a fourth word and the speaker slot (4 none).
struct tHudSystemText {
    static constexpr int32_t NO_SPEAKER = 4;
    int32_t mWords[5] = {0, 0, 0, 0, NO_SPEAKER};
};

class cMissionTimerDisplay : public cPlaceholderManager, public cAVListener {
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

    static constexpr int32_t AV_SHOW_VALUE = 104;
    static constexpr int32_t AV_REQUEST_WAITING = 128;
    static constexpr int32_t AV_REQUEST_QUEUED = 129;
    static constexpr int32_t AV_REQUEST_FINISHED = 130;

    explicit cMissionTimerDisplay(cScene* scene);

    static void SetDefaultWorld(cHudMessageWorld* world) { sDefaultWorld = world; }
    void SetWorld(cHudMessageWorld* world) { mWorld = world; }
    cHudMessageWorld* GetWorld() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }

    void Init() override;
    // The hourly countdown.
    void Update(float frameTime) override;
    // The story time when a level becomes ready.
    void OnLevelReady() override;

    // Every event the HUD does not take itself. While the message HUD exists it hears the hub and hands
    // them on; without it the queue hears the hub directly, so that no message is lost meanwhile.
    void OnAVEvent(const tAVEvent* event) override { HandleAVEvent(event); }
    // A message HUD takes over the queue's place among the hub's listeners, or gives it back; the queue
    // hears the hub again once no HUD is left.
    void SetHeardThroughHud(bool throughHud);
    bool IsHeardThroughHud() const { return mHuds > 0; }
    void HandleAVEvent(const tAVEvent* event);
    // The next message to show; mShow false for none now.
    tHudMessage GetNextMessage();
    void OnMessageClosed();
    void QueueMessage(const tHudMessage& message) { Push(message); }
    // Drops every queued slate (kinds 7 and 9), keeping the rest in order.
    void DropSlates();
    // The index of the first queued message from the same event, -1 for none.
    int32_t FindQueuedBySource(const tHudMessage& message) const;
    void QueueAVRequest(const tHudAVRequest& request);
    tHudAVRequest PeekAVRequest();
    void PopAVRequest();
    void FinishAVRequest();
    void ClearQueues();
    void EndNotice() { mNoticeBusy = false; }
    bool IsSuppressed() const { return mSuppressed; }
    // The open dialogue line; a new line may not be skipped until it says so.
    void SetSystemText(const tHudSystemText& text) {
        mSystemText = text;
        mSysTextOpen = true;
        mSkipAllowed = false;
    }
    // Kept while a dialogue line waits.
    void CloseSystemText();
    const tHudSystemText& GetSystemText() const { return mSystemText; }
    bool IsSystemTextOpen() const { return mSysTextOpen; }
    // A system text (AV 141) holds the subtitle box: dialogue lines wait until it closes.
    void SetSystemTextShown(bool shown) { mSystemTextShown = shown; }
    bool IsSystemTextShown() const { return mSystemTextShown; }
    // The current line may be skipped (AV 94).
    void SetSkipAllowed(bool allowed) { mSkipAllowed = allowed; }
    bool IsSkipAllowed() const { return mSkipAllowed; }

    cQueue<tHudMessage>& GetMessages() { return mMessages; }
    const tHudState& GetState() const { return mState; }
    int32_t GetLastAnnouncedHour() const { return mLastHour; }
    // The last message pushed on the message queue, read by the harness until the HUD reads the queue;
    // false before the first.
    bool GetLastPushed(tHudMessage* message) const;
    // Queues a notice (its kind: 0 key item, 1 unlock, 2 money, and its value; a gift notification's kind
    // and its giver's name hash); false when the queue is full.
    bool QueuePair(int32_t first, int32_t second);
    const cQueue<tPairRecord>& GetPairs() const { return mPairs; }

private:
    // Pushes unless the queue is full: the HUD simply misses it.
    void Push(const tHudMessage& message);
    // Module 0's two key missions: "Case7-1" finished and "TheFacts" open.
    bool IsFinalCountdown(cHudMessageWorld& world) const;

    tHudMessage NewMessage(int32_t event, int32_t followUp, int32_t kind, uint32_t icon) const;
    void Build(const tAVEventData& data, cHudMessageWorld& world);
    void BuildSurvivor(const tAVEventData& data, tHudMessage* message, cHudMessageWorld& world);
    // Moves the held messages onto the main queue.
    void ReleaseHeld();
    bool HasPartnerMessage() const;
    bool Tutorial(int32_t id, cHudMessageWorld* world);
    void ProcessNextNotice(cHudMessageWorld* world);

    static inline cHudMessageWorld* sDefaultWorld = nullptr;
    cAVManager* mHub = nullptr;
    int32_t mHuds = 0;
    tHudSystemText mSystemText;
    bool mSysTextOpen = false;
    bool mSystemTextShown = false;
    bool mSkipAllowed = false;
    tHudMessage mCurrent;
    bool mShowing = false;
    bool mShowAgain = false;
    bool mHold = false;
    bool mSurvivorJoining = false;
    bool mSurvivorCardPending = false;
    bool mSuppressed = false;
    bool mMoreQueued = false;
    bool mNoticePending = false;
    bool mNoticeBusy = false;
    bool mTutorialAfterKeyItem = false;
    tHudMessage mSurvivorCard;
    bool mSurvivorCardArmed = false;
    tHudMessage mPointsTotal;
    bool mPointsTotalArmed = false;
    tHudAVRequest mCurrentRequest;

    cHudMessageWorld* mWorld = nullptr;
    tHudState mState;
    int32_t mLastHour = 0;
    cQueue<tHudMessage> mMessages;
    cQueue<tHudMessage> mSecondMessages;
    cQueue<tHudAVRequest> mShort;
    cQueue<tPairRecord> mPairs;
    tHudMessage mLastPushed;
    bool mPushedAny = false;
};
