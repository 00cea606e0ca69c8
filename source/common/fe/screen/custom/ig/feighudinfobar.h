// The info bar along the bottom of the HUD: the ticker of the HUD message queue's info-bar lines with
// the combo-card picture of a card's line, up to twenty prestige numbers floating from where they were
// awarded, and the one button prompt with its radial timer that the struggles share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"

class cFEText;
class cFEWidget;

// What the info bar asks of the game: the queue, the hub, the real-time clock, the player's grab and
// the struggles, the combo-card table and its pictures.
class cHudInfoBarWorld {
public:
    // The struggle sources in the order their prompts are looked at.
    enum eStruggle : int32_t { STRUGGLE_GRAB = 0, STRUGGLE_BATTLE_BUTTON = 1, STRUGGLE_C = 2, STRUGGLE_D = 3 };
    static constexpr int32_t NUM_STRUGGLES = 4;
    // One struggle as the prompt shows it: a button kind 0..3, or 4 for the thumbstick.
    struct tStruggle {
        bool mActive = false;
        int32_t mButtonKind = 0;
        int32_t mRemaining = 0;
        float mProgress = 0.0f;
    };
    virtual ~cHudInfoBarWorld() = default;
    // The AI manager's HUD message queue; null without a game.
    virtual cMissionTimerDisplay* GetQueue() = 0;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // Real seconds since the program started.
    virtual float GetRealSeconds() = 0;
    // A zombie holds the local player.
    virtual bool IsPlayerGrabbed() = 0;
    // A struggle source with the rules of its activity applied; inactive without a player.
    virtual tStruggle GetStruggle(eStruggle which) = 0;
    // The keyboard's prompt icons replace the pad's.
    virtual bool IsKeyboardPrompt() = 0;
    // The name and name string of combo-card table entry 0..49; false for an empty entry.
    virtual bool GetComboCard(int32_t index, char* name, size_t size, int32_t* nameString) = 0;
    // A picture of the combo-card texture set by its file name: a texture handle with one reference,
    // -1 without one.
    virtual int32_t LoadCardPicture(const char* file) = 0;
    // Drops the reference of a picture and sets the handle to -1; with a frame's delay while the draw
    // thread may still draw it, at once when its draws are known to be done.
    virtual void ReleaseCardPicture(int32_t* texture, bool drawsDone) = 0;
};

class cFEIGHudInfoBar : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 52;  // layout "hud_infobar"
    static constexpr int32_t NUM_FLOATERS = 20;
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t NAME_LENGTH = 64;
    // The picture's file name: the card's name and its suffix.
    static constexpr int32_t PICTURE_NAME_LENGTH = 64;
    static constexpr int32_t KIND_CARD = 0;
    static constexpr int32_t KIND_CLOSING = 5;
    static constexpr int32_t KIND_NONE = tHudAVRequest::KIND_NONE;
    static constexpr int32_t NO_PROMPT = 4;
    static constexpr const char* DEFAULT_PICTURE = "comboc_oarsaw.qzt";

    // The ticker's line as this screen shows it.
    struct tLine {
        int32_t mKind = KIND_NONE;
        int32_t mTextId = 0;
        int32_t mValue = -1;
        float mDuration = 0.0f;
    };

    cFEIGHudInfoBar() = default;
    // Leaves the hub and releases the card pictures.
    ~cFEIGHudInfoBar() override;

    static void SetDefaultWorld(cHudInfoBarWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    const tLine& GetCurrentLine() const { return mCurrent; }
    bool IsTickerShowing() const { return mTickerShowing; }
    bool IsWaitingForStruggleEnd() const { return mWaitForStruggleEnd; }
    int32_t GetPromptOwner() const { return mPromptOwner; }
    int32_t GetFloatersInUse() const;
    // The picture's file name of a card value: ".qzt" for 0..49, "_no.qzt" for 100 and above (the card
    // not yet owned). False, with out emptied, for any other value, an empty entry or a name that does
    // not fit.
    bool FormCardPicture(int32_t value, char* out, size_t size, int32_t* nameString) const;

private:
    struct tFloater {
        cFEWidget* mWidget = nullptr;
        cFEWidget* mRed = nullptr;
        cFEText* mText = nullptr;
        char mBuffer[TEXT_LENGTH] = {};
        bool mInUse = false;
    };

    cMissionTimerDisplay* Queue() const;
    tLine Peek() const;
    void StartTicker();
    void ShowLineText();
    bool SetCardPicture(int32_t value);
    void ShowCardTicker(int32_t value);
    void WaitForDuration();
    void Floating(const tAVEvent& event);
    void UpdatePrompts();
    void ShowPrompt(int32_t owner, int32_t kind, int32_t remaining, float progress);
    void HidePrompt(int32_t owner);
    void SetRadial(float progress);

    cHudInfoBarWorld* mWorld = nullptr;
    bool mListening = false;
    int32_t mCardTexture = -1;

    cFEWidget* mGrapple = nullptr;
    cFEWidget* mButtonCenter = nullptr;
    cFEWidget* mButtonIcons = nullptr;
    cFEWidget* mMaskBlack = nullptr;
    cFEWidget* mMaskRed = nullptr;
    cFEWidget* mThumbstick = nullptr;
    cFEWidget* mStickImage = nullptr;
    cFEText* mCounterText = nullptr;
    char mCounterBuffer[TEXT_LENGTH] = {};
    int32_t mPromptOwner = NO_PROMPT;
    bool mTimerCuePosted = false;

    tFloater mFloaters[NUM_FLOATERS];
    // The floaters in the order they started; the oldest is freed first.
    int32_t mRing[NUM_FLOATERS] = {};
    int32_t mRingHead = 0;
    int32_t mRingCount = 0;

    cFEWidget* mTicker = nullptr;
    cFEWidget* mTickerLine = nullptr;
    cFEText* mTickerText = nullptr;
    cFEWidget* mCardTicker = nullptr;
    cFEWidget* mCardPicture = nullptr;
    cFEText* mCardName = nullptr;
    char mCardNameBuffer[TEXT_LENGTH] = {};

    bool mTickerShowing = false;
    tLine mCurrent;
    float mLineTime = 0.0f;
    float mLineWait = 0.0f;
    bool mWaitForStruggleEnd = false;

    static inline cHudInfoBarWorld* sDefaultWorld = nullptr;
};
