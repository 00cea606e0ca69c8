// The frame of each game-show event: the event's intro movie on every machine (its start held until this
// machine has begun it), then its instruction movie, a short delay over the camera's intro, and the
// hand-over to the event's heads-up display with the scoreboard movie. In the minigame arena, which has
// no minigame, the show's banter movie plays instead and nothing is held.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"

class cFEWidget;
class cMiniGameInterface;

class cFEGSWrapper : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 77;
    enum eState : int32_t {
        STATE_START_INTRO = 1,
        STATE_SWITCH = 2,
        STATE_INTRO = 3,
        STATE_INTRO_TEXT = 4,
        STATE_DELAY = 5,
    };
    static constexpr float INTRO_DELAY = 7.0f;
    static constexpr int32_t INPUT_START = 35;
    static constexpr uint32_t OVERRIDE_STATE = 4;

    ~cFEGSWrapper() override;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t action, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    int32_t GetState() const { return mState; }
    float GetDelay() const { return mDelay; }

private:
    void StartIntro();
    void BeginGameIntro();
    // The minigame's type, or -1 without a minigame of 0..10.
    int32_t ShowType() const;

    cMiniGameInterface* mMiniGame = nullptr;
    cFEWidget* mBlack = nullptr;
    int32_t mState = 0;
    float mDelay = 0.0f;
    bool mOverridePushed = false;
};
