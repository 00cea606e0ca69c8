// The splash's pages, its sync point and its wait for the other machines.
#include "source/common/fe/screen/custom/gs/fegssplash.h"

#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/config.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"

namespace {
// Runs the loading page as a small state machine driven by Update. The first state waits ten
// seconds, then announces this machine's sync point; the second waits for the others and sends
// quits once its limit has passed. OnSyncPoint ends that wait through ShowCashPrizes, which goes
// to the cash-prize page or straight to the end wait. From there only the layout's EndSplash event
// leads to the leave state, where the screen asks to go back.
constexpr uint32_t MAIN = HashName("Main");
constexpr uint32_t HELP = HashName("w_help");
constexpr uint32_t WAIT = HashName("w_wait");
constexpr uint32_t ILLUSTRATION = HashName("illus_charge");
constexpr uint32_t CASH_PRIZES = HashName("Cash_Prizes");
constexpr uint32_t KEYBOARD_CONTROLS = HashName("KeyboardControls");
constexpr uint32_t REGULAR_CONTROLS = HashName("RegularControls");
constexpr uint32_t END_SPLASH = HashName("EndSplash");
constexpr uint32_t TRIGGER = 0x80;
constexpr uint32_t EXIT = 0x200;
constexpr int32_t INPUT_SELECT = 18;
constexpr int32_t INPUT_BACK = 20;
constexpr int32_t INPUT_START = 35;
constexpr int32_t NAME_LENGTH = 256;

void Show(cFEWidget* widget, bool shown) {
    if (widget != nullptr) widget->SetFlag(cFEWidget::VISIBLE, shown);
}

void PutTexture(cFEWidget* widget, int32_t texture) {
    // A failed load gives a negative handle, and the bitmap then keeps the texture it already has.
    if (widget != nullptr && widget->GetType() == FE_TYPE_BITMAP && texture >= 0)
        static_cast<cFEBitmap*>(widget)->SetTexture(texture);
}
}  // namespace

cFEGSSplash::~cFEGSSplash() {
    cFEGSWorld& world = cFEGSWorld::Get();
    world.PlaySound("SplashScreenExit");
    // A sync point completing after the screen went must find no callback.
    if (mSyncPending) world.CancelSyncPoint(SYNC_POINT);
    // Textures that were never loaded still hold -1, which ReleaseTexture ignores, so neither call
    // needs a check.
    world.ReleaseTexture(&mInstructionTexture);
    world.ReleaseTexture(&mCashPrizeTexture);
    if (mPackOpen) world.CloseSplashPack();
}

bool cFEGSSplash::Init() {
    cFEGSWorld& world = cFEGSWorld::Get();
    mMiniGame = world.GetLevelMiniGame();
    mMain = mScreen != nullptr ? mScreen->FindChild(MAIN) : nullptr;
    mHelp = mMain != nullptr ? mMain->FindChild(HELP) : nullptr;
    mWait = mMain != nullptr ? mMain->FindChild(WAIT) : nullptr;
    Show(mHelp, false);
    Show(mWait, true);
    mInstruction = mScreen != nullptr ? mScreen->FindChild(ILLUSTRATION) : nullptr;
    mCashPrizes = mScreen != nullptr ? mScreen->FindChild(CASH_PRIZES) : nullptr;
    mCashPrizeBitmap = mCashPrizes != nullptr ? mCashPrizes->FindChild(ILLUSTRATION) : nullptr;
    // Both pages name their bitmap "illus_charge", so the search from the screen can land on the
    // cash-prize one. In that case the instruction bitmap is looked up again under the main page
    // only.
    if (mCashPrizeBitmap == mInstruction) mInstruction = mMain != nullptr ? mMain->FindChild(ILLUSTRATION) : nullptr;
    cFEWidget* keyboard = mScreen != nullptr ? mScreen->FindChild(KEYBOARD_CONTROLS) : nullptr;
    if (keyboard != nullptr && world.ShowKeyboardPrompts()) {
        Show(keyboard, true);
        Show(mScreen->FindChild(REGULAR_CONTROLS), false);
    }
    // The skipped splash leaves before the pack is opened and before a sync is pending, so the
    // destructor has no pack to close and no callback to cancel.
    if (gConfig.disable_minigame_wrapper ||
        (mMiniGame != nullptr && mMiniGame->GetCategory() == ARENA_KIND_WITHOUT_SPLASH)) {
        mState = STATE_LEAVE;
        return true;
    }
    // The pack must be open before the texture is asked for, as LoadSplashTexture answers -1 while
    // it is closed.
    mPackOpen = world.OpenSplashPack();
    char name[NAME_LENGTH];
    // Without a minigame the type is -1, which gives the fallback page
    // "kxr_instruction_hamstro.qzt".
    fegs::InstructionTextureName(mMiniGame != nullptr ? mMiniGame->GetType() : -1, name, NAME_LENGTH);
    mInstructionTexture = world.LoadSplashTexture(name);
    PutTexture(mInstruction, mInstructionTexture);
    world.PlaySound("SplashScreenEnter");
    mSyncTimer = FIRST_SYNC_DELAY;
    mState = STATE_FIRST_SYNC;
    dbLog("[GS] Splash shows %s\n", name);
    return true;
}

void cFEGSSplash::OnSyncPoint(int32_t syncPoint, void* splash) {
    auto* self = static_cast<cFEGSSplash*>(splash);
    // The pending flag is cleared on the first completion, so a second one cannot restart the
    // cash-prize page.
    if (self == nullptr || syncPoint != SYNC_POINT || !self->mSyncPending) return;
    self->mSyncPending = false;
    dbLog("[GS] Splash sync point reached\n");
    self->ShowCashPrizes();
}

void cFEGSSplash::ShowCashPrizes() {
    cFEGSWorld& world = cFEGSWorld::Get();
    if (mCashPrizes != nullptr) {
        world.ReleaseTexture(&mCashPrizeTexture);
        mCashPrizeTexture = world.LoadSplashTexture(fegs::CASH_PRIZE_TEXTURE);
        PutTexture(mCashPrizeBitmap, mCashPrizeTexture);
        if (mMain != nullptr) mMain->SetState(EXIT);
        mCashPrizes->SetState(TRIGGER);
        mState = STATE_CASH_PRIZES;
        mCashPrizeDelay = CASH_PRIZE_DELAY;
    } else {
        if (mMain != nullptr) mMain->SetState(EXIT);
        // Nothing in Update moves this state on; it waits for EndSplash in HandleEvent.
        mState = STATE_END_WAIT;
    }
    Show(mWait, false);
}

bool cFEGSSplash::Update() {
    cFEGSWorld& world = cFEGSWorld::Get();
    // No timer runs until the scene exists, so the ten seconds are counted from a ready scene.
    if (!world.IsSceneReady()) return true;
    const float dt = world.GetRealFrameTime();
    switch (mState) {
        case STATE_FIRST_SYNC:
            mSyncTimer -= dt;
            if (mSyncTimer <= 0.0f) {
                mSyncTimer = WAIT_LIMIT;
                mState = STATE_WAITING;
                // The state and the flag are set before the broadcast because OnSyncPoint may run
                // inside this step. It needs the flag to act, and a state written afterwards would
                // overwrite the one it chose.
                mSyncPending = true;
                // Alone, with nothing to send it, the sync point is reached at once.
                if (!world.BroadcastSyncPoint(SYNC_POINT, OnSyncPoint, this)) OnSyncPoint(SYNC_POINT, this);
            }
            break;
        case STATE_WAITING:
            mSyncTimer -= dt;
            mQuitTimer -= dt;
            // The quit timer starts at 0 and keeps falling during the wait, so the first quit goes
            // out as soon as the 50 seconds are over, about 60 after the timers began. Later ones
            // follow at QUIT_INTERVAL while the state lasts.
            if (mSyncTimer <= 0.0f && !gConfig.online_disable_heartbeat && mQuitTimer <= 0.0f) {
                dbLog("the splash screen wait to exit and quit.\n");
                world.BroadcastQuit(QUIT_REASON);
                ++mQuitsSent;
                mQuitTimer = QUIT_INTERVAL;
            }
            break;
        case STATE_LEAVE:
            // If the request is refused the state stays, and the next update asks again.
            if (mScreen != nullptr && mScreen->RequestBack()) return false;
            break;
        case STATE_CASH_PRIZES:
            mCashPrizeDelay -= dt;
            if (mCashPrizeDelay <= 0.0f) {
                if (mCashPrizes != nullptr) {
                    mCashPrizes->SetState(EXIT);
                    mState = STATE_END_WAIT;
                } else {
                    mState = STATE_LEAVE;
                }
            }
            break;
        default: break;
    }
    return true;
}

bool cFEGSSplash::HandleInput(int32_t action, int32_t) {
    // The buttons are consumed without any effect, so a player cannot skip the page.
    return action == INPUT_SELECT || action == INPUT_BACK || action == INPUT_START;
}

bool cFEGSSplash::HandleEvent(const tFEEventRecord& event, uint32_t) {
    if (event.mNameHash != END_SPLASH) return false;
    // An EndSplash that arrives in another state, such as during the cash-prize delay, is consumed
    // but does not end the page.
    if (mState == STATE_END_WAIT) mState = STATE_LEAVE;
    return true;
}
