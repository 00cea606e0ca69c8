// The KC crank game's frame.
#include "source/common/ai/playerai/playeraikccrankgamelogic.h"

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/npcai/bossstates/bosslogic.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// Drives a player through the crank's two scripted actions and keeps the hold on the crank in step
// with them. HandleKCCrank moves the actor from the approach to the winding and fills the command,
// and its result alone decides what Step returns. HandleCrankHold runs after it in either case, so
// the crank can still be let go of once the winding part has nothing to write. Both ask FindCrank
// for the prop and do nothing without it.
bool cPlayerAIKCCrankGameLogic::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    const bool wrote = HandleKCCrank(*actor, *command);
    HandleCrankHold(*actor);
    return wrote;
}

// A small state machine over the current animation state: any other state requests 502, a finished
// 502 requests 473, and 473 requests nothing more. The command is refilled from the status's
// animation request on every successful pass, so the script goes on between requests.
bool cPlayerAIKCCrankGameLogic::HandleKCCrank(cGameActor& actor, tActorCommand& command) {
    if (FindCrank(actor) == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (!status.mButtonMinigame.mAtCrank) return false;
    const int32_t state = status.GetCurrentAnimState();
    if (state == STATE_WIND || state == STATE_APPROACH) {
        // The walk to the crank over, the winding starts and the counter game hears of it.
        if (state == STATE_APPROACH && IsAnimStateDone(actor, STATE_APPROACH)) {
            cKCBroadcastEvent event;
            event.SetKind1(&actor, KC_EVENT_STATE, KC_EVENT_TIME);
            Send(actor, event, SOURCE_FILE, LINE_KC_EVENT);
            RequestAction(actor, STATE_WIND, COORD3(WIND_X, WIND_Y, WIND_Z));
        }
    } else {
        // The sound belongs to this branch alone, so it is not posted again while 502 or 473
        // plays.
        PostWinchAudio(actor);
        RequestAction(actor, STATE_APPROACH, COORD3(APPROACH_X, APPROACH_Y, APPROACH_Z));
    }
    FillScriptFromRequest(status.mAnimRequest, command);
    return true;
}

// Compares the held prop with the crank and sends an attach event only where the two disagree with
// the animation state.
void cPlayerAIKCCrankGameLogic::HandleCrankHold(cGameActor& actor) {
    cDynamicProp* crank = FindCrank(actor);
    if (crank == nullptr) return;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    if (held != nullptr && held != crank && status.mButtonMinigame.mAtCrank) {
        // Another prop in hand is marked for dropping unless it can be kept: with a free slot and
        // a prop that counts as a pickup, drop is false; with a full inventory it is true.
        const bool drop = !HasInventoryRoom(actor) || !IsPickupCandidate(held);
        cPrepForPlayerPropAttachmentBroadcastEvent prep(&actor, crank, drop);
        Send(actor, prep, SOURCE_FILE, LINE_PREP_FOR_ATTACHMENT);
    }
    const bool winding = status.GetCurrentAnimState() == STATE_WIND;
    const bool holding = held == crank;
    // Winding with the crank in hand, or neither, needs no event. Winding without it sends kind 0,
    // and holding it outside state 473 sends kind 4.
    if (winding == holding) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(&actor, crank, winding ? ATTACH_TAKE : ATTACH_LET_GO, true);
    Send(actor, attach, SOURCE_FILE, winding ? LINE_ATTACH : LINE_DETACH);
}

// Only the first active battle is looked at, and the partner reference itself may resolve to null,
// so callers must test the result.
cDynamicProp* cPlayerAIKCCrankGameLogic::FindCrank(const cGameActor& actor) const {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetFirstActiveBattle() : nullptr;
    if (battle == nullptr || battles->GetBattleIndex(battle) != BATTLE_KIND) return nullptr;
    return battle->mPartners[CRANK_PARTNER].Get();
}

void cPlayerAIKCCrankGameLogic::RequestAction(cGameActor& actor, int32_t state, const COORD3& position) {
    BossUtilRequestAction(&actor, state, position, ACTION_SPEED, 0.0f, ACTION_FLAGS);
}

void cPlayerAIKCCrankGameLogic::PostWinchAudio(const cGameActor& actor) {
    cAudioEvent event(AUDIO_WINCH);
    event.SetHash("ContextInstance", HashName(cAudioManager::GetActorAudioRole(&actor)));
    event.SetBool("IsRemote", actor.IsRemote());
    event.SetPosition(actor.GetPosition());
    cAudioManager::Instance().PostEvent(event, 0);
}

// A missing scene or manager counts as no room, which makes HandleCrankHold ask for a drop.
bool cPlayerAIKCCrankGameLogic::HasInventoryRoom(cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cInventoryManager* inventory = ai != nullptr ? ai->GetInventoryManager() : nullptr;
    return inventory != nullptr && inventory->HasFreeSlot(&actor);
}

bool cPlayerAIKCCrankGameLogic::IsAnimStateDone(const cGameActor& actor, int32_t state) const {
    return tActorCommand::IsAnimStateFinishing(&actor, state);
}
