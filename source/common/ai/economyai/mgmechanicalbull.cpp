// The mechanical bull microgame.
#include "source/common/ai/economyai/mgmechanicalbull.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/playerbuttons.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"

// The table order is the meaning of mDirection: index 0 is A, 1 is B, 2 is X and 3 is Y. An index
// outside the range takes the nearest button.
int32_t cMechanicalBullHandler::ButtonAction(int32_t button) {
    constexpr int32_t ACTIONS[NUM_BUTTONS] = {PLAYERBUTTON_MINIGAME_A, PLAYERBUTTON_MINIGAME_B, PLAYERBUTTON_MINIGAME_X,
                                              PLAYERBUTTON_MINIGAME_Y};
    return ACTIONS[std::clamp(button, 0, NUM_BUTTONS - 1)];
}

// Level 3 shares the row of level 2. Presses at or past the last threshold stay at index 2, so the
// result can always index the windows.
int32_t cMechanicalBullHandler::SpeedIndexOf(int32_t level, int32_t presses) {
    const int32_t* thresholds = SPEED_THRESHOLDS[std::clamp(level, 0, 2)];
    for (int32_t index = 0; index < 3; ++index)
        if (presses < thresholds[index]) return index;
    return 2;
}

void cMechanicalBullHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    // The kind comes from the prop and is kept, because the level is read and later raised under
    // it and the judgements are sent with it.
    mKind = cEconomyAI::GetMicroGameKind(prop);
    // The level is a kept value a save or a peer may bring from outside 0..3: it is clamped before it
    // indexes the tables.
    mLevel = std::clamp(economy.GetMicroGameValue(mKind), 0, TOP_LEVEL);
    mCountdown = COUNTDOWN_SECONDS;
    mRideTime = 0.0f;
    mWindow = 0.0f;
    const cMicroGameItem* item = cEconomyAI::GetMicroGameItem(prop);
    // Uses the level before this ride's win. A prop without an item gives a prize of 0, which Win
    // then does not award.
    mPrize = (item != nullptr ? item->mPPAward : 0) * PRIZE_MULTIPLIERS[mLevel];
    // The outfit test is a function pointer that may be unset; the ride then goes on without the
    // bonus.
    if (actor != nullptr && cHumanStatusInfo::sWearsOutfit != nullptr &&
        cHumanStatusInfo::sWearsOutfit(actor, COWBOY_OUTFIT)) {
        GetMicroGameHandlerServices().PostAudioEvent("MicroGameMechanicalBullCowboyOutfit", nullptr, 0);
        mPrize *= COWBOY_MULTIPLIER;
    }
    mPressCount = 0;
    mSpeedIndex = 0;
    mDecided = false;
    // Must follow the reset of the press count, from which it takes the speed. Its delay starts to
    // run only after the countdown, as Update returns before it until then.
    PreparePrompt(prop);
    SetPropState(prop, cMicroGame::STATE_ENTERING);
    if (prop != nullptr) GetMicroGameHandlerServices().PlayPropAnimation(*prop, BULL_ANIMATION_KEY, true);
    dbLog("[MechanicalBull] %s: level %d, a prize of %d\n", MicroGamePropName(prop), mLevel, mPrize);
}

// Only picks the button and starts the delay. Update opens the window when the delay is over, at
// the speed stored here.
void cMechanicalBullHandler::PreparePrompt(cDynamicProp* prop) {
    mDirection = static_cast<int32_t>(GetMicroGameHandlerServices().RandOfStream(RANDOM_STREAM) % NUM_BUTTONS);
    mPromptDelay = PROMPT_DELAY_SECONDS;
    mSpeedIndex = SpeedIndexOf(mLevel, mPressCount);
    SendHud(prop, "ShowButtonSpeed", mSpeedIndex);
}

void cMechanicalBullHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    if (mCountdown > 0.0f) {
        mCountdown -= dt;
        if (mCountdown <= 0.0f) {
            mCountdown = 0.0f;
            // The ride clock is set only now, so neither a prompt nor a win by time can come
            // during the countdown.
            mRideTime = RIDE_SECONDS;
            SetPropState(prop, cMicroGame::STATE_PLAYING);
            SendHud(prop, "EndOfCountingDown", 0);
            dbLog("[MechanicalBull] %s: the ride starts\n", MicroGamePropName(prop));
        } else {
            SendHud(prop, "UpdateCountdown", static_cast<int32_t>(mCountdown + 0.5f));
        }
        return;
    }
    if (mPromptDelay > 0.0f) {
        mPromptDelay -= dt;
        // The ride clock may run out during the delay on a remote rider's machine, which waits for
        // the verdict; no new prompt opens then.
        if (mPromptDelay <= 0.0f && mRideTime > 0.0f) {
            mPromptDelay = 0.0f;
            mWindow = WINDOW_SECONDS[mSpeedIndex];
            SendHud(prop, "ShowButton", mDirection);
            dbLog("[MechanicalBull] Prompt %d: button %d for %.2f s\n", mPressCount + 1, mDirection,
                    static_cast<double>(mWindow));
        }
    }
    // Holds after a win or a loss, since StopRide clears the clock, and on a remote rider's
    // machine whose clock ran out before the judgement came.
    if (mRideTime <= 0.0f) return;
    // Only the rider's machine reads the pad, so only it judges: another machine's ride waits for its
    // judgements (OnEvent) and never decides a window or the ride's end by itself.
    const bool remote = actor->IsRemote();
    // An open prompt holds the ride until it is answered: the ride cannot end under it.
    const bool promptOpen = mWindow > 0.0f;
    // The clock does run under an open prompt, but not its last step. With 0.01 s left and a dt of
    // 0.016, it stays at 0.01 until the answer; the next frame without a prompt then ends the
    // ride.
    if (!promptOpen || mRideTime > dt) mRideTime -= dt;
    // Lasting the whole ride wins, whatever the number of presses.
    if (mRideTime <= 0.0f) {
        if (remote) return;
        SendRideJudgement(mKind, JUDGED_RIDE_OVER);
        Win(prop);
        return;
    }
    if (!promptOpen) return;
    mWindow -= dt;
    if (remote) return;
    bool pressed = false;
    bool correct = false;
    // The buttons are judged in order: the answer is the last button pressed, so the right one pressed
    // with a later one is wrong.
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    // If button 1 is asked for, pressing 0 and 1 in one frame is right, but 1 and 2 is wrong.
    for (int32_t button = 0; button < NUM_BUTTONS; ++button) {
        if (!services.IsActionNewlyPressed(*actor, ButtonAction(button))) continue;
        pressed = true;
        correct = button == mDirection;
        dbLog("!MG BUTTON PRESSED! command_idx:%d, mPressCount:%d, correct:%s\n", button, mPressCount,
              correct ? "true" : "false");
    }
    // No press while time is left keeps waiting; no press when the window has run out counts as
    // wrong. A right press in the closing frame still counts.
    if (!pressed && mWindow > 0.0f) return;
    SendRideJudgement(mKind, pressed && correct ? JUDGED_RIGHT : JUDGED_WRONG);
    Answer(prop, pressed && correct);
}

// Shared by Update and OnEvent, so a remote ride counts presses and ends just as the rider's own
// does.
void cMechanicalBullHandler::Answer(cDynamicProp* prop, bool correct) {
    mWindow = 0.0f;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (!correct) {
        services.PostAudioEvent("MicroGameMechRideWrongButton", "ButtonPressed", mDirection);
        mPrize = 0;
        Lose(prop);
        return;
    }
    ++mPressCount;
    services.PostAudioEvent("MicroGameMechRideCorrectButton", "ButtonPressed", mDirection);
    // The second way to win: enough right presses end the ride before its clock does.
    if (mPressCount >= WINNING_PRESSES) {
        Win(prop);
        return;
    }
    SendHud(prop, "HideButton", 0);
    PreparePrompt(prop);
}

// All three timers must go: a clock left running could still bring a win, and a delay or a window
// left over could still act on a prompt.
void cMechanicalBullHandler::StopRide() {
    mRideTime = 0.0f;
    mWindow = 0.0f;
    mPromptDelay = 0.0f;
}

// Reached by the clock, by the presses or by a judgement. Rewards go out only on the rider's
// machine, so a ride seen on several machines pays once.
void cMechanicalBullHandler::Win(cDynamicProp* prop) {
    StopRide();
    mDecided = true;
    SendHud(prop, "HideButton", 0);
    if (IsLocalActor()) {
        ShowNotice(WIN_STRING, 0);
        if (mEconomy != nullptr) {
            // Raises the kept level without touching mLevel or mPrize, so the prize paid below is
            // that of the level just played. At the top level the kept value stays.
            if (mLevel < TOP_LEVEL) mEconomy->SetMicroGameValue(mKind, mLevel + 1);
            if (mPrize != 0) mEconomy->AwardMicroGamePrestige(mPrize);
        }
        if (cMicroGame* booth = cEconomyAI::GetMicroGame(prop)) booth->SetWinCount(booth->GetWinCount() + 1);
    }
    GetMicroGameHandlerServices().PostAudioEvent("MicroGameMechRideWin", nullptr, 0);
    SetPropState(prop, cMicroGame::STATE_WON);
    dbLog("[MechanicalBull] %s: won with %d presses, %d prestige points\n", MicroGamePropName(prop), mPressCount,
            IsLocalActor() ? mPrize : 0);
}

void cMechanicalBullHandler::Lose(cDynamicProp* prop) {
    StopRide();
    mDecided = true;
    SendHud(prop, "HideButton", 0);
    if (IsLocalActor()) ShowNotice(LOSS_STRING, 0);
    GetMicroGameHandlerServices().PostAudioEvent("MicroGameMechRideLose", nullptr, 0);
    cScene* scene = GetScene();
    // Only the rider's own view goes back to the default camera; a machine that merely watches
    // keeps its mode.
    cCameraDirector* director = IsLocalActor() && scene != nullptr ? scene->GetCameraDirector() : nullptr;
    if (director != nullptr) director->SwitchMode(director->GetDefaultMode());
    SetPropState(prop, cMicroGame::STATE_LOST);
    dbLog("[MechanicalBull] %s: thrown off after %d presses\n", MicroGamePropName(prop), mPressCount);
}

// The end of the game is accepted in any state, before the tests that apply to judgements.
void cMechanicalBullHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t value) {
    if (name == HashName("EndGame")) {
        Finish(prop);
        return;
    }
    if (name != HashName(RIDE_JUDGED_EVENT)) return;
    // Only the rider's machine's word counts, and only while the ride is undecided here.
    const cGameActor* actor = mActor.Get();
    if (actor == nullptr || !actor->IsRemote() || mDecided) return;
    if (value == JUDGED_RIDE_OVER) {
        Win(prop);
    } else if (value == JUDGED_RIGHT || value == JUDGED_WRONG) {
        Answer(prop, value == JUDGED_RIGHT);
    } else {
        dbLog("[MechanicalBull] %s: judgement %d refused\n", MicroGamePropName(prop), value);
    }
}

// May come before the ride is decided, so the countdown is cleared as well; otherwise Update could
// still start the ride.
void cMechanicalBullHandler::Finish(cDynamicProp* prop) {
    StopRide();
    mCountdown = 0.0f;
    if (cGameActor* actor = mActor.Get()) {
        // Starts from where the bone is, as the animation may have carried the body away from the
        // actor's position. The ground height is looked up beneath that bone, before the sideways
        // offset is added.
        COORD3 at = actor->GetBoneMatrix(DISMOUNT_BONE).GetTranslation();
        at.y = GetMicroGameHandlerServices().FindGroundHeight(at, GROUND_DEPTH);
        at.x += DISMOUNT_OFFSET;
        at.z += DISMOUNT_OFFSET;
        actor->SetPosition(at);
        actor->SyncPhysicsToTransform();
    }
    HideHud();
    HandOverActor(prop);
}
