// The money booth, the peep show and the whisperer machine.
#include "source/common/ai/economyai/mgmoneybooth.h"

#include <algorithm>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Null when there is no game data, so callers here test the result before reading or awarding
// anything.
cPlayerDataTracker* Tracker() {
    cGameData* data = cGameData::Instance();
    return data != nullptr ? data->GetTracker() : nullptr;
}

cCameraDirector* Director(cScene* scene) { return scene != nullptr ? scene->GetCameraDirector() : nullptr; }

COORD3 PositionOf(const cGameActor* actor) { return actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f); }

}  // namespace

// Each tier counts the presses that fall inside its own band, so the weighted bands add up without
// branches. 60 presses give 25 + 5 * 25 + 10 * 10 = 250. The win line of 300 is reached at 65
// presses, the prestige line of 700 at 78, and the full 90 pay 25 + 125 + 250 + 1500 = 1900.
int32_t MoneyBoothPayout(int32_t presses) {
    const auto tier = [presses](int32_t from, int32_t count) { return std::clamp(presses - from, 0, count); };
    return tier(0, 25) + 5 * tier(25, 25) + 10 * tier(50, 25) + 100 * tier(75, 15);
}

// ---- The money booth ----

void cMoneyBoothHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    mCountdown = COUNTDOWN_SECONDS;
    // Zero play time keeps the play part of Update shut until the count-down opens it. Presses and
    // speed are cleared there, not here.
    mPlayTime = 0.0f;
    dbLog("[MoneyBooth] %s: count-down of %.0f s\n", MicroGamePropName(prop), static_cast<double>(mCountdown));
}

// The two timers choose the stage: a running count-down returns before play is looked at, and once
// both have run out the handler idles until an event ends the game.
void cMoneyBoothHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (mCountdown > 0.0f) {
        // Presses during the count-down are not read at all.
        mCountdown -= dt;
        // The update that ends the count-down only sets up the play; play time starts to fall on
        // the next one.
        if (mCountdown <= 0.0f) {
            mPlayTime = PLAY_SECONDS;
            mCountdown = 0.0f;
            mPresses = 0;
            mSpeed = 0;
            SendHud(prop, "EndOfCountingDown", 0);
            dbLog("[MoneyBooth] %s: count-down over, %.0f s of play\n", MicroGamePropName(prop), static_cast<double>(mPlayTime));
        } else {
            // Adding a half before the cut to an integer rounds to the nearest second: 2.6 shows 3
            // and 2.4 shows 2.
            SendHud(prop, "UpdateCountdown", static_cast<int32_t>(mCountdown + 0.5f));
        }
        return;
    }
    if (mPlayTime <= 0.0f) return;
    mPlayTime -= dt;
    // Play time stays at or below zero from here on, so the test above keeps later updates from
    // paying the same game again.
    if (mPlayTime <= 0.0f) {
        Finish(prop);
        return;
    }
    if (!actor->IsRemote() && services.IsMashPressed(*actor)) {
        mPresses = std::min(mPresses + 1, MAX_PRESSES);
        mSpeed = std::min(mSpeed + SPEED_PER_PRESS, MAX_SPEED);
        SendHud(prop, "UpdateMeter", mPresses);
        SendHud(prop, "UpdateMoney", MoneyBoothPayout(mPresses));
        services.PostAudioEvent("MicroGameMoneyBoothButtonPressed", "ButtonPressCount", mPresses);
    }
    SetPropState(prop, cMicroGame::STATE_PLAYING);
    // An update takes one off the speed and a press adds four, so only steady mashing holds it up.
    // Divided by 9 and clamped, a speed of 6 or less plays at 0.7, 9 plays at 1.0, and 14, the
    // most left after this step, gives 1.56 and plays at 1.5.
    if (mSpeed > 0) --mSpeed;
    services.SetAnimationSpeed(*actor, std::clamp(static_cast<float>(mSpeed) / 9.0f, MIN_ANIM_SPEED, MAX_ANIM_SPEED));
}

// Money, prestige, notice and sound are for the local actor; the prop's state is set for a remote
// one too. mActor stays set, because the later ExitGame event passes it to EndMicroGame.
void cMoneyBoothHandler::Finish(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    const bool local = IsLocalActor();
    const int32_t money = MoneyBoothPayout(mPresses);
    if (local && money > 0) services.AwardPlayerMoney(GetScene(), actor, money);
    HideHud();
    const bool won = money >= WIN_FROM;
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    dbLog("[MoneyBooth] %s: %d presses pay %d, a %s\n", MicroGamePropName(prop), mPresses, money, won ? "win" : "loss");
    // Each booth pays its prestige once a game, counted on the booth.
    if (money >= PRESTIGE_FROM && local && booth != nullptr && booth->GetPrizeCount() == 0 && mEconomy != nullptr) {
        const cMicroGameItem* item = booth->GetDefinition();
        const int32_t prestige = item != nullptr ? item->mPPAward : 0;
        mEconomy->AwardMicroGamePrestige(prestige);
        // The count rises even if the booth has no definition and the points were zero. A count
        // above zero is what shuts this branch in later games.
        booth->SetPrizeCount(booth->GetPrizeCount() + 1);
        dbLog("[MoneyBooth] %s: %d prestige points, once this game\n", MicroGamePropName(prop), prestige);
    }
    SetPropState(prop, won ? cMicroGame::STATE_WON : cMicroGame::STATE_LOST);
    if (!local) return;
    ShowNotice(won ? WIN_STRING : LOSS_STRING, 0);
    services.PostAudioEvent(won ? "MicroGameMoneyBoothWin" : "MicroGameMoneyBoothLose", nullptr, 0);
}

void cMoneyBoothHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (name == HashName("moneyboothopendoor")) {
        if (prop != nullptr) services.PlayPropAnimation(*prop, DOOR_ANIMATION_KEY, true);
    } else if (name == HashName("moneyboothclosedoor")) {
        if (prop != nullptr) services.PlayPropAnimation(*prop, DOOR_ANIMATION_KEY, false);
    } else if (name == HashName("StartIdle")) {
        SetPropState(prop, cMicroGame::STATE_IDLE);
    } else if (name == HashName("ExitGame")) {
        // The booth's own end: the economy AI hears it and ends this handler's game.
        cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
        if (booth != nullptr) booth->EndMicroGame(mActor.Get());
    }
}

// ---- The peep show ----

void cPeepShowHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    if (actor == nullptr) return;
    mShowTime = SHOW_SECONDS;
    // The camera stays locked past the end of the show: Update does not release it, only Finish
    // does.
    if (cCameraDirector* director = IsLocalActor() ? Director(GetScene()) : nullptr) director->mFixedCameraLocked = true;
}

// The end of the show marks the win but keeps the actor in the booth until the GameComplete event
// calls Finish. With the timer set to zero this end is reached once per Start.
void cPeepShowHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr || mShowTime <= 0.0f) return;
    mShowTime -= dt;
    if (mShowTime > 0.0f) return;
    mShowTime = 0.0f;
    GetMicroGameHandlerServices().PostAudioEvent("MicroGamePeepShowWin", nullptr, 0);
    SetPropState(prop, cMicroGame::STATE_WON);
    if (IsLocalActor()) GetMicroGameHandlerServices().StopRumble(*actor, RUMBLE_EFFECT);
}

void cPeepShowHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    cGameActor* actor = mActor.Get();
    if (name == HashName("GameComplete")) {
        Finish(prop);
    } else if (name == HashName("StartIdle")) {
        SetPropState(prop, cMicroGame::STATE_IDLE);
        // The rumble is stopped both when the show time runs out and in Finish, so a game that is
        // finished early does not leave it running.
        if (IsLocalActor()) services.StartRumble(*actor, RUMBLE_EFFECT, true);
    } else if (name == HashName("peepshowopendoor")) {
        services.PostAudioEvent("PeepShowOpenDoor", nullptr, 0);
        if (prop != nullptr) services.PlayPropAnimation(*prop, DOOR_ANIMATION_KEY, true);
    } else if (name == HashName("peepshowclosedoor")) {
        services.PostAudioEvent("PeepShowCloseDoor", nullptr, 0);
        if (prop != nullptr) services.PlayPropAnimation(*prop, DOOR_ANIMATION_KEY, false);
    } else if (name == HashName("GivePeepShowPP")) {
        cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
        // The booth's count rises whoever the actor is, while the award needs a local actor and a
        // tracker. The tracker's answer decides only whether the log line is written.
        if (booth != nullptr) booth->SetPrizeCount(booth->GetPrizeCount() + 1);
        cPlayerDataTracker* tracker = IsLocalActor() ? Tracker() : nullptr;
        if (tracker != nullptr && tracker->AwardPeepShow(MicroGamePropName(prop)))
            dbLog("[PeepShow] %s paid its award\n", MicroGamePropName(prop));
    }
}

// Undoes what the game put on the actor and the camera before giving the actor back. The hand-over
// is outside the test, so it is called even when the actor is gone.
void cPeepShowHandler::Finish(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    if (actor != nullptr) {
        cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
        cScene* scene = GetScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
        // A hit still pending on the actor is cleared by broadcast while the booth has the actor,
        // ahead of the hand-over below.
        if (broadcasts != nullptr && services.HasPendingHit(*actor)) {
            cActorBroadcastEvent clear(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, actor);
            broadcasts->Broadcast(clear, __FILE__, __LINE__);
        }
        if (cCameraDirector* director = Director(scene)) director->mFixedCameraLocked = false;
        if (IsLocalActor()) services.StopRumble(*actor, RUMBLE_EFFECT);
    }
    HandOverActor(prop);
}

// ---- The whisperer machine ----

void cWhispererMachineHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    if (actor == nullptr) return;
    mPhase = PHASE_ENGAGE;
    mTimer = ENGAGE_SECONDS;
}

// One timer drives all phases: when it runs out, the current phase does its work and sets the
// timer for the next. Engage after 1 second, award 3 seconds later and finish 1 second after that
// make about 5 seconds in all.
void cWhispererMachineHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    if (mActor.Get() == nullptr || mTimer <= 0.0f) return;
    mTimer -= dt;
    if (mTimer > 0.0f) return;
    switch (mPhase) {
        case PHASE_ENGAGE: Engage(prop); break;
        case PHASE_AWARD: {
            if (mPrestige > 0) {
                GetMicroGameHandlerServices().PostAudioEvent("MicroGameGlimmerWhispererGainPP", nullptr, 0);
                if (cPlayerDataTracker* tracker = IsLocalActor() ? Tracker() : nullptr)
                    tracker->AddPrestigePoints(mPrestige, PRESTIGE_TEXT_ID);
            }
            // A prophecy without points takes the same path and the same time; only the sound and
            // the payment are left out.
            mPhase = PHASE_DONE;
            mTimer = DONE_SECONDS;
            break;
        }
        default: Finish(prop); break;
    }
}

// Picks the prophecy by the saved counter, shows its text and moves the counter on. The points are
// only noted in mPrestige here and paid when the award phase ends. For a remote actor there is no
// tracker, so the counter reads 15 and nothing is paid.
void cWhispererMachineHandler::Engage(cDynamicProp* prop) {
    GetMicroGameHandlerServices().PostAudioEvent("GlimmerWhispererEngage", nullptr, 0);
    const bool local = IsLocalActor();
    cPlayerDataTracker* tracker = local ? Tracker() : nullptr;
    // The table has rows 0 to 14: from 15 on, and for a counter a save brought from outside 0..15,
    // the machine tells the last text and pays nothing.
    int32_t counter = tracker != nullptr ? tracker->GetProphecyCounter() : NUM_PROPHECIES;
    if (counter < 0 || counter > NUM_PROPHECIES) counter = NUM_PROPHECIES;
    const bool told = counter < NUM_PROPHECIES;
    mPrestige = told ? PROPHECIES[counter].mPrestige : 0;
    mTimer = AWARD_SECONDS;
    if (local) {
        // The texts are numbered in a row from FIRST_TEXT_ID: counter 3 shows 65753, and the last
        // text, at counter 15, is 65765.
        tAVSubtitleEvent message(MESSAGE_ID, nullptr, false, FIRST_TEXT_ID + counter, MESSAGE_KIND);
        GetMicroGameHandlerServices().DispatchAVEvent(GetScene(), message);
    }
    // Phase and timer must both be set before EndMicroGame below, since OutlivesUse is true only
    // with time left and the engage phase over.
    mPhase = PHASE_AWARD;
    if (tracker != nullptr) {
        const int32_t card = told ? PROPHECIES[counter].mComboCard : 0;
        if (card != 0 && tracker->UnlockComboCard(card, false)) dbLog("[Whisperer] Combo card %d unlocked\n", card);
        // A counter of 14 becomes 15 and then stays there. A saved value outside the range is also
        // written back as 15.
        tracker->SetProphecyCounter(told ? counter + 1 : NUM_PROPHECIES);
    }
    dbLog("[Whisperer] %s tells prophecy %d: %d prestige points\n", MicroGamePropName(prop), counter, mPrestige);
    // The actor walks off while the machine goes on telling.
    if (cMicroGame* booth = cEconomyAI::GetMicroGame(prop)) booth->EndMicroGame(mActor.Get());
}

void cWhispererMachineHandler::Finish(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    if (IsLocalActor()) {
        tAVSubtitleEvent close(0, nullptr, true, 0, MESSAGE_KIND);
        services.DispatchAVEvent(GetScene(), close);
    }
    // With no time left OutlivesUse turns false and Update does nothing until the next Start.
    mTimer = 0.0f;
    if (actor != nullptr)
        services.PlaySoundAt(mPrestige > 0 ? "VardoEmotePositive" : "VardoZoltar", nullptr, PositionOf(actor));
    // The kind's running prop is freed here and not in Engage, because the machine is still
    // telling after the actor has left.
    if (mEconomy != nullptr && prop != nullptr) mEconomy->SetRunningProp(cEconomyAI::GetMicroGameKind(prop), nullptr);
    mActor.Clear();
}
