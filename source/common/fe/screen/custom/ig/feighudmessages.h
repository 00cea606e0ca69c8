// The message HUD: the display end of the HUD message queue. Each frame it takes the next message and
// shows it in its panel (banner, two lines, key item, points bonus, survivor card), runs the count-down
// slates and the dialogue subtitle box with the speaker's name, and hands every AV event it does not
// take itself on to the queue.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;
class cMissionTimerDisplay;
struct tHudMessage;

// What the message HUD asks of the game: its queue, the AV hub, the clock, the cinematics and the
// session, the survivors and the actors' voices.
class cHudMessagesWorld {
public:
    virtual ~cHudMessagesWorld() = default;
    // The AI manager's HUD message queue; null without a game.
    virtual cMissionTimerDisplay* GetQueue() = 0;
    // Joins or leaves the AV hub's listeners.
    virtual void Listen(cAVListener* listener, bool on) = 0;
    virtual bool IsLoadingActive() = 0;
    virtual bool IsExclusiveCinematicPlaying() = 0;
    // The scene clock in seconds.
    virtual float GetNow() = 0;
    // The story clock's count-down 0 (the early deadline mark) or 1 (the late one), in whole seconds.
    virtual int32_t GetCountdownSeconds(int32_t which) = 0;
    virtual bool IsNetworkGameConnected() = 0;
    // The player name of a session slot; false when it is not known.
    virtual bool GetNetPlayerName(int32_t slot, char* out, size_t size) = 0;
    // The AV manager's current conversation is a survivor's.
    virtual bool IsSurvivorConversation() = 0;
    // A survivor's display name and age; false for an object that is no survivor.
    virtual bool GetSurvivorCard(const void* survivor, char* name, size_t size, int32_t* age) = 0;
    // An actor's voice event (its audio context, "IsRemote" and its asset); null plays the local player.
    virtual void PlayActorCue(const void* actor, const char* name) = 0;
    // An AV event with one value to every listener of the hub.
    virtual void DispatchAVEvent(int32_t id, int32_t value) = 0;
};

class cFEIGHudMessages : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 25;  // layout "hud_messages"
    static constexpr int32_t NUM_COLOURS = 8;
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t SPEAKER_LENGTH = 64;
    static constexpr int32_t PLAYER_SPEAKER = 65167;
    static constexpr int32_t NO_SLOT = 4;
    static constexpr uint32_t PLAYER_SPEAKER_ARGB = 0xFFFFFF00u;
    static constexpr uint32_t OTHER_SPEAKER_ARGB = 0xFF00FF00u;

    // The current dialogue line as this screen last showed it.
    struct tDialogue {
        bool mOpen = false;
        int32_t mSpeaker = 0;
        int32_t mText = 0;
        int32_t mFlag = 0;
        int32_t mSlot = NO_SLOT;
    };

    cFEIGHudMessages() = default;
    // Leaves the hub, ends the queue's current message and says so.
    ~cFEIGHudMessages() override;

    static void SetDefaultWorld(cHudMessagesWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    void Reset() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    const tDialogue& GetDialogue() const { return mCurrent; }
    bool IsDeadlineSlateRunning() const { return mDeadlineSlate; }
    bool IsBombSlateRunning() const { return mBombSlate; }
    bool IsSurvivorCardShown() const { return mSurvivorCardShown; }
    bool IsKeyMessageWaiting() const { return mKeyMessageWait; }

private:
    cMissionTimerDisplay* Queue() const;
    cFEWidget* Bind(uint32_t nameHash) const;
    cFEText* BindText(cFEWidget* parent, uint32_t nameHash) const;
    void Show(const tHudMessage& message);
    void ShowSlate(const tHudMessage& message, bool deadline);
    void UpdateSlate();
    void FormatTime(char* out, size_t size, int32_t seconds) const;
    void ShowDialogueLine(int32_t speaker, int32_t text, int32_t slot);
    void OnDialogueLine(const tAVSubtitleEvent& line);
    void CloseMessage();
    void TakeColouredSlate();
    void StopSlates();

    cHudMessagesWorld* mWorld = nullptr;
    bool mListening = false;
    float mPlayerSpeakerColour[4] = {};
    float mOtherSpeakerColour[4] = {};

    cFEWidget* mSingleLine = nullptr;
    cFEText* mSingleText = nullptr;
    cFEWidget* mColours[NUM_COLOURS] = {};
    cFEWidget* mKeyItem = nullptr;
    cFEWidget* mLocked = nullptr;
    cFEText* mObtained = nullptr;
    cFEWidget* mDoubleLine = nullptr;
    cFEText* mDoubleText1 = nullptr;
    cFEText* mDoubleText2 = nullptr;
    cFEWidget* mSlate = nullptr;
    cFEText* mSlateText1 = nullptr;
    cFEText* mSlateText2 = nullptr;
    cFEText* mSlateText3 = nullptr;
    cFEWidget* mSurvivorInfo = nullptr;
    cFEText* mSurvivorName = nullptr;
    cFEText* mSurvivorText2 = nullptr;
    cFEText* mSurvivorAge = nullptr;
    cFEWidget* mPPBonus = nullptr;
    cFEText* mPPText1 = nullptr;
    cFEText* mPPText2 = nullptr;
    cFEWidget* mDialogBox = nullptr;
    cFEText* mDialogText = nullptr;
    cFEText* mSpeakerText = nullptr;
    cFEWidget* mSkipButton = nullptr;

    tDialogue mCurrent;
    bool mClosing = false;
    bool mSurvivorCardShown = false;
    bool mKeyMessageWait = false;
    bool mDeadlineSlate = false;
    bool mBombSlate = false;
    int32_t mSlateSeconds = 0;
    int32_t mSlateShown = 0;
    float mSlateStart = 0.0f;
    // The player's movie-review line waits half a second after its bonus shows.
    bool mReviewPending = false;
    float mReviewAt = 0.0f;

    static inline cHudMessagesWorld* sDefaultWorld = nullptr;
};
