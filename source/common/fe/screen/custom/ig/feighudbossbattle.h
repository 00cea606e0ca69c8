// The boss-battle HUD: what the boss fights add to the HUD, driven by the battles' AV events only: the
// boss's taunts, the fight's timer, the flashing button, the three button prompts with their radial
// timers and marks, the Diva's five fireworks and dry ice, and the telekinesis tug-of-war with the two
// ends of its beam.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the boss-battle HUD asks of the game.
class cHudBossBattleWorld {
public:
    virtual ~cHudBossBattleWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // Keyboard and mouse prompts are the ones shown.
    virtual bool IsKeyboardPrompt() = 0;
    // The Diva battle's boss show runs.
    virtual bool IsBossShow() = 0;
    // The tug-of-war's two ends among the NPC manager's actors; false without a first end.
    virtual bool FindBeamEnds(const void** first, const void** second, COORD3* firstAt, COORD3* secondAt) = 0;
    // The renderer's telekinesis texture (render texture 50), -1 without one.
    virtual int32_t GetTelekinesisTexture() = 0;
    // The game's telekinesis beam drawer gets both actors and both positions.
    virtual void SetBeamEnds(const void* first, const void* second, const COORD3& firstAt, const COORD3& secondAt) = 0;
};

class cFEIGHudBossBattle : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 61;  // layout "hud_bossbattle"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr int32_t NUM_BUTTONS = 3;
    static constexpr int32_t NUM_FIREWORKS = 5;
    static constexpr int32_t STRING_TAUNT_0 = 3141;
    static constexpr int32_t STRING_TAUNT_1 = 3142;
    static constexpr int32_t STRING_TAUNT_4 = 4329;
    static constexpr int32_t NO_FIREWORK = -1;
    static constexpr int32_t KC_RANGE_LIMIT = 20;
    static constexpr float BEAM_END_RAISE = 1.0f;

    struct tButton {
        cFEWidget* mButton = nullptr;
        cFEWidget* mMaskBlack = nullptr;
        cFEWidget* mMaskRed = nullptr;
        cFEWidget* mIcons = nullptr;
        cFEWidget* mAnalogStick = nullptr;
        cFEWidget* mTwist = nullptr;
        cFEWidget* mGreyOut = nullptr;
        cFEWidget* mCorrect = nullptr;
        cFEWidget* mWrong = nullptr;
    };
    struct tFirework {
        cFEWidget* mSlot = nullptr;
        cFEWidget* mMeter = nullptr;
        cFEWidget* mIcons = nullptr;
        cFEWidget* mIconsPC = nullptr;
    };

    static void SetDefaultWorld(cHudBossBattleWorld* world) { sDefaultWorld = world; }
    // An orientation turned by an angle in radians about the screen's Z axis.
    static QUAT RotateAboutScreenAxis(const QUAT& orientation, float angle);

    cFEIGHudBossBattle() = default;
    ~cFEIGHudBossBattle() override;

    bool Init() override;
    bool Update() override;
    void PreRender() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    // A button's radial timer at a progress of 0 to 1.
    void SetRadialTimer(int32_t button, float progress);
    const tButton& GetButton(int32_t n) const { return mButtons[n]; }
    const tFirework& GetFirework(int32_t n) const { return mFireworks[n]; }
    int32_t GetLastFireworkAnnounced() const { return mLastFireworkAnnounced; }
    bool IsKCActive() const { return mKCActive; }
    bool IsTimerShown() const { return mTimerShown; }

private:
    cFEWidget* Bind(uint32_t nameHash) const;
    void ResetButtons();
    void ResetFireworks();
    void ShowTaunt(const tAVEvent& event);
    void ShowFireworks(const tAVEvent& event);
    void RunButtons(const tAVEvent& event);

    cHudBossBattleWorld* mWorld = nullptr;
    bool mListening = false;
    cFEWidget* mFlashingButton = nullptr;
    cFEWidget* mBossTimer = nullptr;
    cFEText* mBossTimerText = nullptr;
    char mTimerBuffer[TEXT_LENGTH] = {};
    bool mTimerShown = false;
    cFEWidget* mBossMessages = nullptr;
    cFEText* mBossMessageText = nullptr;
    char mMessageBuffer[TEXT_LENGTH] = {};
    cFEWidget* mMinigameButtons = nullptr;
    tButton mButtons[NUM_BUTTONS];
    cFEWidget* mFireworksPanel = nullptr;
    tFirework mFireworks[NUM_FIREWORKS];
    cFEWidget* mFireworkState = nullptr;
    cFEWidget* mFireworkResult = nullptr;
    int32_t mLastFireworkAnnounced = NO_FIREWORK;
    cFEWidget* mDryIce = nullptr;
    cFEWidget* mDryIceIndicator = nullptr;
    cFEWidget* mDryIceTimer = nullptr;
    cFEWidget* mKCBattle = nullptr;
    cFEWidget* mKCRange = nullptr;
    cFEWidget* mKCArrow = nullptr;
    cFEWidget* mKCIcon = nullptr;
    bool mKCActive = false;
    bool mPCIconsShown = false;
    bool mBossShow = false;

    static inline cHudBossBattleWorld* sDefaultWorld = nullptr;
};
