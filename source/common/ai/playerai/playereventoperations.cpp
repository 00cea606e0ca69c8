// The player AI's short answers to notifications: held-weapon hits, phone interruptions, the player and
// level resets, the combo station, the poker seats, incoming calls and the walkie-talkie's end.
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautokxrplayer.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/gameactors/actorcontroller/actorcontroller.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/flow/flow.h"
#include "source/common/render/decalmanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// On this level id RestartRestoresOutfit answers false, so a restart there leaves the clothing
// alone.
constexpr int32_t BIKE_TUTORIAL_LEVEL = 7;

// Null-tolerant: no prop, or a prop without an extension, counts as not a gun, so callers may pass
// whatever they hold.
bool IsGun(const cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr && extension->AsGun() != nullptr;
}

// Both weapon-hit notifications end here, so a hit is recorded the same way whichever form reports
// it. The victim is accepted but not passed on; the target carries its kind instead.
void RecordHeldWeaponHit(cAIInterface* listener, cGameActor* attacker, cDynamicProp* weapon, cGameActor* victim) {
    (void)victim;
    // A target of the actor kind only records the player's weapon hit.
    cZombieInfo::tHeldWeaponTarget target;
    target.mKind = cZombieInfo::tHeldWeaponTarget::KIND_ACTOR;
    cZombieInfo::OnHeldWeaponHit(listener, attacker, weapon, target, nullptr, COORD3(0.0f, 0.0f, 0.0f));
}

}  // namespace

// ---- Held-weapon hits ----

void cPlayerAI::OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord, tAIWord, tAIWord) {
    // This form delivers pointers packed into plain words, in the order attacker, victim, weapon.
    // The casts check nothing, so a sender must keep to that order.
    RecordHeldWeaponHit(this, reinterpret_cast<cGameActor*>(attacker), reinterpret_cast<cDynamicProp*>(weapon),
                        reinterpret_cast<cGameActor*>(victim));
}

void cPlayerAI::OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weaponProp, int32_t, float,
                                   const COORD3*) {
    cDynamicProp* weapon = weaponProp != nullptr ? static_cast<cDynamicProp*>(weaponProp->AsDynamicProp()) : nullptr;
    // The record comes before the tests below, which therefore hold back only the theme weight and
    // never the record itself.
    RecordHeldWeaponHit(this, attacker, weapon, victim);
    if (attacker == nullptr || weapon == nullptr) return;
    const cHumanStatusInfo& status = attacker->GetStatusInfo();
    // Theme weight goes only to the weapon that is still the attacker's held object, and never to
    // a gun.
    if (status.GetHeldObject() != weapon || IsGun(weapon)) return;
    const int32_t state = status.GetCurrentAnimState();
    // In these two animation states the hit is recorded but the weapon's theme weight stays as it
    // was.
    if (state == 803 || state == 804) return;
    cAIManager* ai = AI();
    if (cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr) themes->ApplyThemeWeightToProp(weapon);
}

// ---- Phone interruptions and calls ----

void cPlayerAI::OnPhoneInterruptA(cGameActor* actor, cZombieInfo*, int32_t) {
    // The notification may arrive for an actor that is not on the phone; nothing happens then.
    if (actor == nullptr || !actor->GetStatusInfo().mOnPhone) return;
    if (cAIManager* ai = AI()) ai->OnCinematicStartingAlt(true, actor);
}

// The extra word is dropped. Null and 0 can stand in for the other arguments because
// OnPhoneInterruptA reads only the actor.
void cPlayerAI::OnPhoneInterruptB(cGameActor* actor, tAIWord) { OnPhoneInterruptA(actor, nullptr, 0); }

// A call starts only when GetIncomingCaller hands the same actor back, that is, while the mission
// manager reports ringing for it.
void cPlayerAI::OnIncomingCall(cGameActor* object) {
    if (cGameActor* caller = GetIncomingCaller(object)) OnPhoneCallStart(true, caller);
}

cGameActor* cPlayerAI::GetIncomingCaller(cGameActor* object) const {
    // The radio rings for the local player: the call is its own.
    cScene* scene = GetScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    // Each manager in the chain may be absent. A null at any link leads to a null result, and so
    // to no call.
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    return missions != nullptr && missions->IsRingingFor(object) ? object : nullptr;
}

// Returns true only when the player exists and is remote. The forced-call flag is cleared on every
// path, but the phone prop and the on-phone flag are touched for a remote player only.
bool cPlayerAI::EndWalkieTalkieCall(int32_t playerIndex) {
    cGameActor* actor = GetPlayer(playerIndex);
    if (actor == nullptr) {
        mForcedCall = false;
        return false;
    }
    const bool remote = actor->IsRemote();
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (remote) {
        const int32_t state = status.GetCurrentAnimState();
        // In states 130 to 132 the stowing and the held-item refresh are skipped, yet mOnPhone is
        // still cleared below. State 131, for example, leaves the prop as it is, while state 129
        // stows it.
        if (state != 130 && state != 131 && state != 132) {
            // The phone is stowed before the inventory refreshes the held item. The refresh runs
            // even when the handle no longer yields a prop.
            if (cDynamicProp* phone = status.mWalkieTalkieProp.Get()) phone->SetStowed(true, GetScene(), true);
            if (cInventoryManager* inventory = Inventory()) inventory->RefreshHeldItem(actor);
        }
        status.mOnPhone = false;
    }
    mForcedCall = false;
    return remote;
}

// ---- Resets ----

void cPlayerAI::OnPlayersReset() {
    // The players' prints and the projections onto characters start over with them.
    if (cDecalManager* decals = GetScene() != nullptr ? GetScene()->GetDecalManager() : nullptr)
        decals->ResetTransientState();
    for (int32_t i = 0; i < NUM_PLAYERS; ++i) {
        cPlayerActor* player = GetPlayer(i);
        if (player == nullptr) continue;
        player->ClearAnimControllers();
        player->GetStatusInfo().Reset();
        // Controller 0 is fetched only after the controllers are cleared and the status is reset,
        // and it may be null.
        if (cAnimStateController* main = player->GetAnimController(0)) main->Reset(true);
    }
}

// Players are reset first, then the automated players start, and the outfit goes on last, so it is
// applied to players already reset.
void cPlayerAI::OnLevelRestart() {
    for (int32_t i = 0; i < NUM_PLAYERS; ++i)
        if (cPlayerActor* player = GetPlayer(i)) player->ResetAnimationAndStatus();
    StartAutomatedPlayers();
    if (RestartRestoresOutfit()) RestoreOutfit();
}

// All conditions must hold: no active game-show flow, a game type other than 6 or 7, and a level
// other than 7. Type 0 on level 3 restores; type 0 on level 7 does not. A missing flow object
// counts as no active game show.
bool cPlayerAI::RestartRestoresOutfit() const {
    const int32_t gameType = GetGameType();
    const cFlow* flow = cFlow::Instance();
    if (flow != nullptr && flow->IsGameshowFlowActive()) return false;
    return gameType != 6 && gameType != 7 && GetCurrentLevelId() != BIKE_TUTORIAL_LEVEL;
}

// ---- The combo station and the poker seats ----

void cPlayerAI::OnComboStationUsed(cGameActor* actor, cProp* station) {
    if (actor == nullptr) return;
    // Only a missing actor stops the call. A null station is still handed on, as a null prop.
    cActorController::SetComboStation(
        actor->GetStatusInfo(), station != nullptr ? static_cast<cDynamicProp*>(station->AsDynamicProp()) : nullptr);
}

void cPlayerAI::OnPokerSeatTaken(cGameActor* actor, cProp* table, int32_t variant) {
    (void)variant;
    // This is a global setting, not a per-actor one, and it is written before the actor is
    // checked. OnPokerSeatLeft sets it back to 0.
    gConfig.zombie_attack_disabled = 1;
    cAIManager* ai = AI();
    cInventoryManager* inventory = Inventory();
    cAttachmentManager* attachments = ai != nullptr ? ai->GetAttachmentManager() : nullptr;
    if (actor == nullptr) return;
    if (inventory != nullptr) inventory->DropCurrentItem(actor);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    if (attachments != nullptr) attachments->DetachHeldObject(actor);
    // Watch mode is interrupted before the seat is recorded at the end.
    if (status.mEvents.mInWatchMode && ai != nullptr) ai->OnCinematicInterrupt(actor);
    // The partner of a two-player session sits with the player; the game-show slots 2 and 3 have none.
    cScene* scene = GetScene();
    const int32_t local = scene != nullptr ? scene->GetLocalUserPlayer() : -1;
    // With local limited to 0 or 1, 1 - local names the other player: 0 gives 1 and 1 gives 0. A
    // missing scene yields -1 and skips the partner.
    if (IsSessionFullyConnectedHere() && (local == 0 || local == 1)) {
        if (cPlayerActor* partner = GetPlayer(1 - local)) {
            // The partner only has its held object detached; the inventory drop and the cinematic
            // interrupt above apply to the actor alone.
            if (attachments != nullptr) attachments->DetachHeldObject(partner);
            partner->GetStatusInfo().mSeat = reinterpret_cast<cSceneObject*>(table);
        }
    }
    status.mSeat = reinterpret_cast<cSceneObject*>(table);
}

void cPlayerAI::OnPokerSeatLeft(cGameActor* actor, cProp* table) {
    (void)table;
    gConfig.zombie_attack_disabled = 0;
    // A null mSeat means not seated; the table itself plays no part in leaving.
    if (actor != nullptr) actor->GetStatusInfo().mSeat = nullptr;
}

// ---- The world the steps ask ----

void cPlayerAI::StartAutomatedPlayers() {
    // Both automated players start again when their switches are on; the game-show player looks up the
    // new level's dispensers.
    if (AutoVardo* vardo = AutoVardoOf(*this)) vardo->Start();
    // The two lookups are independent, so a missing first player does not keep this one from
    // starting.
    if (cPlayerAIAutoKXRPlayer* kxr = AutoKXRPlayerOf(*this)) kxr->Start();
}

void cPlayerAI::RestoreOutfit() {
    // The stored outfit goes back on the local player's slot, as at the level start.
    cClothingManager* clothing = cClothingManager::Instance();
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    // Needs both the clothing manager and the stored player data; without either, the current
    // outfit stays.
    if (clothing != nullptr && tracker != nullptr) clothing->RestoreOutfit(0, *tracker);
}
