// The gate hack microgame.
#include "source/common/ai/economyai/mggatehack.h"

#include <algorithm>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

namespace {

// The kind under which the economy is asked for the running gate hack prop, so that OnSync, which
// receives no prop, can still finish the game.
constexpr int32_t GATE_HACK_KIND = 5;

// Null when the scene or its AI manager is missing, so callers test the result and then skip the
// broadcast.
cBroadcastManager* Broadcasts(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// The gate is looked up afresh by its definition's hash on each call, so no pointer to it is held
// between events. A missing link anywhere in the chain, or a prop whose extension is no safe-house
// gate, gives null.
cSafehouseGate* FindGate(cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cDynamicProp* prop =
        environment != nullptr ? environment->FindPropByDefinitionHash(HashName(cGateHackHandler::GATE_DEFINITION)) : nullptr;
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsSafehouseGate() : nullptr;
}

}  // namespace

// The timer stays at 0 here, so Update counts no presses until the "Start" event opens an attempt.
// The ShowMeter call also starts the mash sound when none is held.
void cGateHackHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    mTimer = 0.0f;
    mPressCount = 0;
    ShowMeter(prop, 0.0f);
}

void cGateHackHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    if (name == HashName("Start")) {
        // The press count is not cleared here: the method Start and the end of each attempt in
        // Update do that.
        mTimer = ATTEMPT_SECONDS;
        mState = 0;
        SendHud(prop, "ShowButton", 1);
        SetPropState(prop, cMicroGame::STATE_PLAYING);
    } else if (name == HashName("End")) {
        Finish(prop);
    }
}

void cGateHackHandler::Update(cEconomyAI&, cDynamicProp* prop, float dt) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    // Only the actor's own machine counts presses and decides; the others hear GateHackSync.
    if (mTimer > 0.0f && !actor->IsRemote()) {
        mTimer -= dt;
        if (services.IsMashPressed(*actor)) ++mPressCount;
        const float elapsed = ATTEMPT_SECONDS - mTimer;
        // At the winning count, 15 presses in 4 seconds give 15 / 4 * 0.1333 = 0.5, half the
        // meter. The test on elapsed avoids a division by zero in a frame of no length; the last
        // rate then stands.
        if (elapsed > 0.0f) mRate = static_cast<float>(mPressCount) / elapsed * RATE_SCALE;
        // The random jitter reaches only the shown meter and the sound. mRate stays free of it,
        // and the decision below uses the press count.
        ShowMeter(prop, mRate + (NOISE - services.RandomFloat(2.0f * NOISE)));
        // Decided once the time is used up: an attempt whose time lands on 0 exactly is decided too,
        // where a test for below 0 would never decide it (the next frame no longer runs it).
        if (mTimer <= 0.0f) {
            if (mPressCount >= PRESSES_TO_WIN)
                WinAttempt();
            else
                LoseAttempt(prop);
            // Cleared after the decision because both outcomes still log the count.
            mPressCount = 0;
        }
    }
    // The handle is read again instead of reusing the pointer from the top, since an attempt may
    // have been decided in between.
    if (mActor.Get() != nullptr && services.IsNetworkGameConnected() &&
        services.GetCurrentAnimState(*actor) == KNOCKED_OUT_STATE)
        Finish(prop);
}

// While mMashSound is -1 a call tries to start the sound; later calls only adjust it. A value of
// 0.5 sends 5000 to the HUD and sets pitch 1.0 and volume 0.5.
void cGateHackHandler::ShowMeter(cDynamicProp* prop, float value) {
    cMicroGameHandlerServices& services = GetMicroGameHandlerServices();
    mMeter = std::clamp(value, 0.0f, 1.0f);
    SendHud(prop, "Update", static_cast<int32_t>(mMeter * static_cast<float>(METER_SCALE)));
    if (mMashSound == -1) {
        cGameActor* actor = mActor.Get();
        mMashSound = services.StartSound(MASH_SOUND, MASH_BANK,
                                         actor != nullptr ? actor->GetPosition() : COORD3(0.0f, 0.0f, 0.0f));
    } else {
        services.SetSoundPitchAndVolume(mMashSound, mMeter + 0.5f, mMeter);
    }
}

// Nothing is stored here: the count goes out as the stored one plus 1, and OnSync applies it. With
// 2 sections stored the event carries 3.
void cGateHackHandler::WinAttempt() {
    cGateHackSyncBroadcastEvent sync;
    sync.mNewCount = (mEconomy != nullptr ? mEconomy->GetGateSectionCount() : 0) + 1;
    dbLog("[GateHack] Attempt won with %d presses: section %d\n", mPressCount, sync.mNewCount);
    if (cBroadcastManager* broadcasts = Broadcasts(GetScene())) broadcasts->Broadcast(sync, __FILE__, __LINE__);
}

// The timer is left used up, so after a loss another "Start" event is needed, while a won section
// restarts the timer in OnSync.
void cGateHackHandler::LoseAttempt(cDynamicProp* prop) {
    cGameActor* actor = mActor.Get();
    SendHud(prop, "ShowButton", 0);
    SetPropState(prop, cMicroGame::STATE_LOST);
    dbLog("[GateHack] Attempt lost with %d presses\n", mPressCount);
    if (actor == nullptr) return;
    cPlayerHealthChangeBroadcastEvent health;
    // The event carries the resulting health, not the damage: 250 becomes 50. No lower limit is
    // applied here.
    health.Set(actor, actor->GetStatusInfo().GetHealth() - ELECTROCUTION_DAMAGE);
    if (cBroadcastManager* broadcasts = Broadcasts(GetScene())) broadcasts->Broadcast(health, __FILE__, __LINE__);
    GetMicroGameHandlerServices().PlaySoundAt(ELECTROCUTION_SOUND, ELECTROCUTION_BANK, actor->GetPosition());
}

void cGateHackHandler::OnSync(const cBroadcastEvent& event) {
    if (event.mBroadcastType != cGateHackSyncBroadcastEvent::TYPE) return;
    const int32_t count = static_cast<const cGateHackSyncBroadcastEvent&>(event).mNewCount;
    const int32_t stored = mEconomy != nullptr ? mEconomy->GetGateSectionCount() : 0;
    // With 2 stored, counts 2 to 5 pass while 1 and 6 are refused. The check must come before the
    // count is stored or passed to the gate.
    if (!IsAcceptableCount(count, stored)) {
        dbLog("[GateHack] GateHackSync with section count %d refused (stored %d, the gate has %d)\n", count, stored,
              NUM_SECTIONS);
        return;
    }
    cScene* scene = GetScene();
    if (mEconomy != nullptr) mEconomy->SetGateSectionCount(count);
    if (cSafehouseGate* gate = FindGate(scene)) gate->SetGateStage(count);
    char name[32];
    // The fifth section sends the plain name and ends the game; counts 1 to 4 send "GateClosed1"
    // to "GateClosed4".
    if (count == NUM_SECTIONS) {
        std::snprintf(name, sizeof(name), "GateClosed");
        if (cDynamicProp* prop = mEconomy != nullptr ? mEconomy->GetRunningProp(GATE_HACK_KIND) : nullptr) Finish(prop);
    } else {
        std::snprintf(name, sizeof(name), "GateClosed%d", count);
        // The next attempt starts at once.
        mTimer = ATTEMPT_SECONDS;
        mState = 0;
    }
    dbLog("[GateHack] Gate section count %d: %s\n", count, name);
    GetMicroGameHandlerServices().SendEventToMissions(scene, name, event.GetHeaderUser());
}

// Setting the sound id back to -1 keeps a second call from stopping the same sound again and lets
// the next ShowMeter start a new one. The zero timer stops Update from counting.
void cGateHackHandler::Finish(cDynamicProp* prop) {
    HideHud();
    if (mMashSound != -1) GetMicroGameHandlerServices().StopTrack(mMashSound, STOP_TRACK_ARGUMENT);
    mMashSound = -1;
    mTimer = 0.0f;
    HandOverActor(prop);
}
