// The page shown while every machine of a game show loads the event: the event's instruction page, held
// until every machine has reached the splash's sync point, then the cash-prize page when the layout has
// one. A machine that never arrives ends the online game.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"

class cFEWidget;
class cMiniGameInterface;

class cFEGSSplash : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID = 80;
    enum eState : int32_t {
        STATE_FIRST_SYNC = 0,
        STATE_WAITING = 1,
        STATE_LEAVE = 2,
        STATE_CASH_PRIZES = 3,
        STATE_END_WAIT = 4,
    };
    static constexpr int32_t SYNC_POINT = 7;
    static constexpr int32_t QUIT_REASON = 9;
    static constexpr float FIRST_SYNC_DELAY = 10.0f;
    static constexpr float WAIT_LIMIT = 50.0f;
    static constexpr float CASH_PRIZE_DELAY = 6.0f;
    // One quit is enough: it closes the screen when it lands, so it is sent again at most once a second.
    static constexpr float QUIT_INTERVAL = 1.0f;
    static constexpr int32_t ARENA_KIND_WITHOUT_SPLASH = 4;

    ~cFEGSSplash() override;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t action, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    int32_t GetState() const { return mState; }
    int32_t GetQuitsSent() const { return mQuitsSent; }
    // Sync point 7 reached on every machine.
    static void OnSyncPoint(int32_t syncPoint, void* splash);

private:
    void ShowCashPrizes();

    cMiniGameInterface* mMiniGame = nullptr;
    int32_t mState = STATE_FIRST_SYNC;
    cFEWidget* mMain = nullptr;
    cFEWidget* mHelp = nullptr;
    cFEWidget* mWait = nullptr;
    cFEWidget* mInstruction = nullptr;
    cFEWidget* mCashPrizes = nullptr;
    cFEWidget* mCashPrizeBitmap = nullptr;
    int32_t mInstructionTexture = -1;
    int32_t mCashPrizeTexture = -1;
    float mCashPrizeDelay = 0.0f;
    float mSyncTimer = 0.0f;
    float mQuitTimer = 0.0f;
    int32_t mQuitsSent = 0;
    bool mSyncPending = false;
    bool mPackOpen = false;
};
