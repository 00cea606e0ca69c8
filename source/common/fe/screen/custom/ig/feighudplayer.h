// The player status HUD: the health pips with their gain and loss sequences and the flashing last
// block, the knock-out bar, the prestige level meter, the money tally, the kill counter with its
// blisters and the timed drink effects of the local player.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the player status HUD reads of the game: the hub, the clock, the player's progress record and
// status, the effect names and the session.
class cHudPlayerWorld {
public:
    static constexpr int32_t NUM_EFFECTS = 8;
    // The local player's state as the HUD reads it each time.
    struct tPlayerState {
        float mHealth = 0.0f;
        int32_t mHealthBlocks = 0;
        int32_t mMoney = 0;
        int32_t mLevel = 1;
        int32_t mPrestigePoints = 0;
        int32_t mKills = 0;
        bool mKnockedOut = false;
        int32_t mKnockOutValue = 0;
        bool mAltOutfit = false;
        int32_t mEffectIds[NUM_EFFECTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
        float mEffectSeconds[NUM_EFFECTS] = {};
    };
    virtual ~cHudPlayerWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // The scene clock in seconds.
    virtual float GetNow() = 0;
    // False without a player.
    virtual bool GetPlayerState(tPlayerState* out) = 0;
    // The prestige points at which a level begins (the level table's row).
    virtual int32_t GetLevelPoints(int32_t level) = 0;
    // An effect's display name; "" for one the table does not know.
    virtual const char* GetEffectName(int32_t id) = 0;
    virtual bool IsNetworkGameConnected() = 0;
};

class cFEIGHudPlayer : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 22;  // layout "hud_player"
    static constexpr int32_t MAX_PIPS = 12;
    static constexpr int32_t NUM_BLISTERS = 4;
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t MAX_LEVEL = 50;
    static constexpr float TALLY_RATE = 200.0f;
    static constexpr float FLASH_SECONDS = 10.0f;
    static constexpr int32_t ALT_OUTFIT = 10;

    cFEIGHudPlayer() = default;
    ~cFEIGHudPlayer() override;

    static void SetDefaultWorld(cHudPlayerWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    void Reset() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    int32_t GetDisplayedPips() const { return mDisplayedPips; }
    int32_t GetShownMoney() const { return mShownMoney; }
    bool IsTallyRunning() const { return mTallyRunning; }

private:
    struct tPip {
        cFEWidget* mPip = nullptr;
        cFEWidget* mFull = nullptr;
        cFEWidget* mBlank = nullptr;
        bool mFlashing = false;
    };
    struct tDrink {
        cFEWidget* mWidget = nullptr;
        cFEText* mName = nullptr;
        char mBuffer[TEXT_LENGTH] = {};
        int32_t mEffectId = -1;
    };

    bool ReadState();
    void UpdatePips();
    void UpdateLevel();
    void UpdateDrinks();
    void GainStep();
    void LossStep();
    void StartTally();
    void TallyStep();
    void WriteMoney();
    void WriteKills();
    void ShowPipCount();
    void UpdateKnockOut();
    void SetCubeTexture(const char* name);
    void SetKnockOutMeter(int32_t value);
    void Flash(int32_t pip, bool on);

    cHudPlayerWorld* mWorld = nullptr;
    bool mListening = false;
    cHudPlayerWorld::tPlayerState mState;

    cFEWidget* mHealthPips = nullptr;
    tPip mPips[MAX_PIPS];
    cFEWidget* mKoBar = nullptr;
    cFEWidget* mKoMeter = nullptr;
    cFEWidget* mHeartbeat = nullptr;
    cFEWidget* mSmallHealthBar = nullptr;
    cFEWidget* mPPMeter = nullptr;
    cFEText* mLevelText = nullptr;
    cFEText* mMoneyText = nullptr;
    cFEWidget* mLossAnim = nullptr;
    cFEWidget* mGainAnim = nullptr;
    char mMoneyBuffer[TEXT_LENGTH] = {};
    char mLevelBuffer[TEXT_LENGTH] = {};
    cFEWidget* mBlisters[NUM_BLISTERS] = {};
    int32_t mBlisterIndex = 0;
    cFEText* mKilledText = nullptr;
    char mKillBuffer[TEXT_LENGTH] = {};
    tDrink mDrinks[cHudPlayerWorld::NUM_EFFECTS];

    int32_t mPipCount = 0;
    bool mIdle = true;
    bool mGaining = false;
    bool mLosing = false;
    int32_t mStepIndex = 0;
    int32_t mStepTarget = 0;
    float mLastHealth = 0.0f;
    int32_t mDisplayedPips = 0;
    bool mAltCubes = false;

    int32_t mShownMoney = 0;
    int32_t mTargetMoney = 0;
    bool mTallyFinished = false;
    bool mTallyRunning = false;
    bool mTallyGain = false;
    float mTallyStart = 0.0f;
    int32_t mTallySoundState = 0;  // 0 none, 1 gain, 2 loss
    bool mTallySoundHeld = false;
    bool mKoShown = false;
    int32_t mLastLevel = -1;

    static inline cHudPlayerWorld* sDefaultWorld = nullptr;
};
