// The in-game HUDs' worlds answered by the game scene, its AI managers and the front end.
#include "source/common/ai/gameservices/ighudworlds.h"

#include "library/frontendlib/common/fewidget.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/battlemanager/battlediva.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/ai/hudbliplist.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/fesystem.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/protoshaderconstantmanager.h"

namespace {

// Connects the in-game HUDs to the game scene, with one static world object for each group of
// related HUDs. Each query looks up the scene, the AI manager or the front end afresh and falls
// back to false, -1 or no action when a step in that chain is missing, so HUDs can ask while no
// scene is loaded. Events travel the other way: a HUD registers its listener with the AV manager's
// hub through Listen. InstallInGameHudWorlds hands the objects to the HUDs and
// RemoveInGameHudWorlds takes them away.
cGameHudCinematicWorld gCinematicWorld;
cGameHudWatchWorld gWatchWorld;
cGameHudBossBattleWorld gBossBattleWorld;
cGameHudReticleWorld gReticleWorld;
cGameHudRadarWorld gRadarWorld;

// The tug-of-war's ends by the NPC's definition: the first end, the second, and the one that is both.
constexpr int32_t BEAM_FIRST_END = 50052;
constexpr int32_t BEAM_SECOND_END = 50051;
// These ids are compared with the definition's mDisplayName in FindBeamEnds, so giving such a
// character another display name would stop it from being found.
constexpr int32_t BEAM_EITHER_END = 77510;
constexpr int32_t TELEKINESIS_TEXTURE = 50;

void ListenToHub(cAVListener* listener, bool on) {
    cAIManager* ai = GetGameServicesAI();
    cAVManager* hub = ai != nullptr ? ai->GetAVManager() : nullptr;
    // With no hub the request is dropped and not remembered, so a listener that asks too early has
    // to ask again once the AI manager exists.
    if (hub == nullptr || listener == nullptr) return;
    if (on)
        hub->AddListener(listener);
    else
        hub->RemoveListener(listener);
}

// Returns null when the scene, its actor manager or the player's actor is missing; the scene is
// only read again after the actor manager has proved that it exists.
cGameActor* LocalPlayer() {
    cScene* scene = GetGameServicesScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    return actors != nullptr ? actors->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

}  // namespace

// ---- Cinematic and online HUDs ----

void cGameHudCinematicWorld::Listen(cAVListener* listener, bool on) { ListenToHub(listener, on); }

bool cGameHudCinematicWorld::AreSubtitlesDisabled() { return gConfig.disable_subtitles; }

bool cGameHudCinematicWorld::IsStereoscopicActive() {
    // The order matters: the render object is tested first, so Instance() is not called before one
    // exists.
    return RenderObjectExists() && cSubmitRender::Instance().GetStereoState().IsActive();
}

void cGameHudCinematicWorld::SetBlackUnderlay(bool visible, bool lock) {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->SetBlackUnderlay(visible, lock);
}

bool cGameHudCinematicWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

bool cGameHudCinematicWorld::GetPartnerKillCount(int32_t* count) {
    cScene* scene = GetGameServicesScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr || count == nullptr) return false;
    // Assumes two player slots: local player 0 has partner 1, and any other local player has
    // partner 0.
    const int32_t other = scene->GetLocalUserPlayer() == 0 ? 1 : 0;
    const cGameActor* partner = actors->GetPlayer(other);
    // The attributes are found through the partner's own player index, not through the slot used
    // to fetch the actor.
    const cPlayerAttributes* attributes =
        partner != nullptr ? scene->GetPlayerAttributes(partner->GetPlayerIndex()) : nullptr;
    // On each failing path the count is left untouched, so the caller must test the result before
    // reading it.
    if (attributes == nullptr) return false;
    *count = attributes->GetLevel(0);
    return true;
}

// ---- Watch, face and time slate ----

void cGameHudWatchWorld::Listen(cAVListener* listener, bool on) { ListenToHub(listener, on); }

void cGameHudWatchWorld::SetControllerState(int32_t state) { cController::SetState(static_cast<uint32_t>(state)); }

void cGameHudWatchWorld::PostAudioEvent(const char* name) {
    // Null and empty names stop here, before the log line and the audio lookup.
    if (name == nullptr || name[0] == '\0') return;
    dbLog("[FE] hud_watch cue %s\n", name);
    cAudioManager::Instance().PostEventByName(name);
}

void cGameHudWatchWorld::SetHudScreenActive(bool active) {
    if (cFESystem* system = cFESystem::Instance()) system->mHudActive = active;
}

void cGameHudWatchWorld::EnsureWatchFace() {
    if (cFEScreenManager* screens = cFEScreenManager::Get()) screens->EnsureWatchFace();
}

void cGameHudWatchWorld::StartWatchAnimation() {
    cGameActor* player = LocalPlayer();
    cAIManager* ai = GetGameServicesAI();
    // A player already in watch mode is left alone, so repeated calls do not enter the mode a
    // second time.
    if (player == nullptr || ai == nullptr || player->GetStatusInfo().mEvents.mInWatchMode) return;
    ai->OnWatchModeEnter(player);
}

void cGameHudWatchWorld::SetCameraMode(int32_t mode) {
    cScene* scene = GetGameServicesScene();
    if (cCameraDirector* director = scene != nullptr ? scene->GetCameraDirector() : nullptr) director->SetMode(mode);
}

void cGameHudWatchWorld::RequestWatchClose() {
    if (cAIManager* ai = GetGameServicesAI()) ai->NotifyWatchClose(LocalPlayer());
}

void cGameHudWatchWorld::BroadcastMapRequest() {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = GetGameServicesAI();
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // Both are needed: the scene gives the local player's number that goes into the event, and the
    // broadcast manager sends it.
    if (scene == nullptr || broadcasts == nullptr) return;
    cNegotiateOperationBroadcastEvent event;
    event.SetKind5(scene->GetLocalUserPlayer(), 0);
    event.mFlags[0] = 1;
    broadcasts->Broadcast(event, "hud_watch", __LINE__);
}

bool cGameHudWatchWorld::IsNetworkGameConnected() { return GetConnectedMesh() != nullptr; }

void cGameHudWatchWorld::NotifyMapCommit() {
    if (cAIManager* ai = GetGameServicesAI()) ai->NotifyMapCommit(LocalPlayer());
}

bool cGameHudWatchWorld::IsCaseFilesPopupDisabled() { return gConfig.disable_casefiles_popup; }

bool cGameHudWatchWorld::IsAtPokerTable() {
    const cGameActor* player = LocalPlayer();
    // Being at the table is read from the seat's table pointer, which must be null whenever the
    // player is not seated.
    return player != nullptr && player->GetStatusInfo().mPokerSeat.mTable != nullptr;
}

void cGameHudWatchWorld::SuspendViewports(const char* name) {
    if (cGame* game = cGame::Instance()) game->SuspendAllViewports(name);
}

bool cGameHudWatchWorld::IsCinematicCurrent() {
    const cScene* scene = GetGameServicesScene();
    const cCinematicManager* cinematics = scene != nullptr ? scene->GetCinematicManager() : nullptr;
    return cinematics != nullptr && cinematics->GetCurrentCinematic() != nullptr;
}

bool cGameHudWatchWorld::IsHeldByZombie() {
    const cGameActor* player = LocalPlayer();
    return player != nullptr && player->GetStatusInfo().mGrabZombie != nullptr;
}

// Reads the same flag that StartWatchAnimation tests, so while this is true a new start request
// does nothing.
bool cGameHudWatchWorld::IsWatchRaised() {
    const cGameActor* player = LocalPlayer();
    return player != nullptr && player->GetStatusInfo().mEvents.mInWatchMode;
}

bool cGameHudWatchWorld::GetClock(tWatchClock* clock) {
    cAIManager* ai = GetGameServicesAI();
    const cTimeManager* time = ai != nullptr ? ai->GetTimeManager() : nullptr;
    // Checked before any field is set, so the clock is either filled completely or left as it was.
    if (time == nullptr || clock == nullptr) return false;
    clock->mAM = time->IsAM();
    clock->mHour12 = time->GetHour12();
    clock->mMinute = time->mMinutes;
    clock->mCalendarDay = time->GetCalendarDay();
    return true;
}

// ---- Boss battles ----

void cGameHudBossBattleWorld::Listen(cAVListener* listener, bool on) { ListenToHub(listener, on); }

bool cGameHudBossBattleWorld::IsKeyboardPrompt() { return cController::IsKeyboardMouseMode(); }

bool cGameHudBossBattleWorld::IsBossShow() {
    cAIManager* ai = GetGameServicesAI();
    const cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    // The cast gives null both when no battle is active and when the active one is of another
    // kind, so the test below covers both cases.
    const auto* diva = battles != nullptr ? dynamic_cast<const cBattleDiva*>(battles->GetActiveBattle()) : nullptr;
    return diva != nullptr && diva->IsBossShow();
}

// Scans the NPC slots for the two ends of the beam. The first end is required and the second is
// optional. All four out pointers must be valid, as they are written without a check.
bool cGameHudBossBattleWorld::FindBeamEnds(const void** first, const void** second, COORD3* firstAt, COORD3* secondAt) {
    cScene* scene = GetGameServicesScene();
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return false;
    const cGameActor* one = nullptr;
    const cGameActor* two = nullptr;
    // The last match in the list wins for each end.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        const cGameActor* npc = actors->GetNPC(slot);
        const cNPCItem* character = npc != nullptr ? npc->GetCharacterDefinition() : nullptr;
        if (character == nullptr) continue;
        const int32_t id = character->mDisplayName;
        // The two tests are independent, so one NPC can fill both ends. With 77510 in slot 3 and
        // 50052 in slot 7, both ends are first set to slot 3, then slot 7 takes over the first end
        // and slot 3 remains the second.
        if (id == BEAM_FIRST_END || id == BEAM_EITHER_END) one = npc;
        if (id == BEAM_SECOND_END || id == BEAM_EITHER_END) two = npc;
    }
    // Fails and leaves the outputs unwritten even when a second end was found. When only the
    // second is missing the call succeeds with a null second actor, and both positions are the
    // first end's.
    if (one == nullptr) return false;
    *first = one;
    *second = two;
    *firstAt = one->GetPosition();
    *secondAt = two != nullptr ? two->GetPosition() : one->GetPosition();
    return true;
}

int32_t cGameHudBossBattleWorld::GetTelekinesisTexture() {
    // Here -1 stands for no texture; the check also keeps Instance() from being called without a
    // render object.
    if (!RenderObjectExists()) return -1;
    return cSubmitRender::Instance().GetRenderTargetValue(TELEKINESIS_TEXTURE, 0);
}

void cGameHudBossBattleWorld::SetBeamEnds(const void* first, const void* second, const COORD3& firstAt,
                                          const COORD3& secondAt) {
    // The ends are stored exactly as given, including a null second; the actor pointers are
    // borrowed, not owned.
    mEnds.mFirst = first;
    mEnds.mSecond = second;
    mEnds.mFirstAt = firstAt;
    mEnds.mSecondAt = secondAt;
}

bool cGameHudReticleWorld::GetAim(tAim* out) {
    cScene* scene = GetGameServicesScene();
    cAIManager* ai = GetGameServicesAI();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    const auto* weapons =
        ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
    if (out == nullptr || player == nullptr || weapons == nullptr) return false;
    const cWeaponAim& aim = weapons->GetAim();
    // Aiming is separate from the return value: true only says that the record was filled, so
    // mAiming must be read as well before the reticle is taken as aimed.
    out->mAiming = aim.AimTargetIsValid(player);
    out->mMode = aim.mReticleType;
    float at[2];
    // The world-space aim point becomes two screen coordinates, which are kept apart as mX and mY.
    ProjectToScreen(at, aim.mAimPoint, false);
    out->mX = at[0];
    out->mY = at[1];
    for (int32_t i = 0; i < 4; ++i) out->mColour[i] = aim.mReticleColour[i];
    out->mAccuracy = aim.mAccuracy;
    out->mMaxSpread = cWeaponAim::RETICLE_MAX_SPREAD;
    return true;
}

bool cGameHudReticleWorld::PushEffectParams(float value) {
    cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance();
    // The result tells the caller whether a push took place. The value goes into the first
    // component and the other three are zero.
    return constants != nullptr && constants->PushEffectParams(COORD4(value, 0.0f, 0.0f, 0.0f));
}

void cGameHudReticleWorld::PopEffectParams() {
    if (cProtoShaderConstantManager* constants = cProtoShaderConstantManager::Instance()) constants->PopEffectParams();
}

// Returns one blip from the chosen list. False means there is nothing to show at that index, and
// position and kind are then untouched. The index goes to the list's getter unchecked, and a null
// entry is treated as no blip.
bool cGameHudRadarWorld::GetBlip(eList list, int32_t index, COORD3* position, int32_t* kind) {
    cAIManager* ai = GetGameServicesAI();
    if (ai == nullptr || position == nullptr || kind == nullptr) return false;
    const cHudBlipList& blips = ai->GetHudBlipList();
    switch (list) {
        case eList::OBJECTS: {
            const cHudBlipList::tObjectEntry* entry = blips.GetObjectEntry(index);
            if (entry == nullptr || entry->mObject == nullptr) return false;
            *position = entry->mObject->GetPosition();
            *kind = entry->mKind;
            return true;
        }
        case eList::ZOMBIES: {
            const cHudBlipList::tZombieEntry* entry = blips.GetZombieEntry(index);
            if (entry == nullptr || entry->mZombie == nullptr) return false;
            *position = entry->mZombie->GetPosition();
            *kind = entry->mKind;
            return true;
        }
        case eList::PLAYERS: {
            const cHudBlipList::tPlayerEntry* entry = blips.GetPlayerEntry(index);
            if (entry == nullptr || entry->mActor == nullptr) return false;
            // A player that left the scene since the last AI update is not read.
            cScene* scene = GetGameServicesScene();
            const cGameActor* actor = entry->mActor;
            // The index serves both as list position and as the scene's player slot. The two
            // pointers are compared before the actor is read, so a stale entry is rejected without
            // being dereferenced.
            if (scene == nullptr || static_cast<const cGameActor*>(scene->GetPlayer(index)) != actor) return false;
            *position = actor->GetPosition();
            *kind = entry->mKind;
            return true;
        }
    }
    // Reached only when the list value matches none of the cases above.
    return false;
}

void InstallInGameHudWorlds() {
    // Some objects serve several HUDs: the cinematic world also answers the online HUD, and the
    // watch world answers the watch, its face and the time slate. State added to such a world
    // would be shared among them.
    cFEIGHudCinematic::SetDefaultWorld(&gCinematicWorld);
    cFEIGHudOnline::SetDefaultWorld(&gCinematicWorld);
    cFEIGHudWatch::SetDefaultWorld(&gWatchWorld);
    cFEIGWatchFace::SetDefaultWorld(&gWatchWorld);
    cFEIGHudTimeSlate::SetDefaultWorld(&gWatchWorld);
    cFEIGHudBossBattle::SetDefaultWorld(&gBossBattleWorld);
    cFEIGHudReticle::SetDefaultWorld(&gReticleWorld);
    cFEIGHudRadar::SetDefaultWorld(&gRadarWorld);
}

void RemoveInGameHudWorlds() {
    // Mirrors the install list entry for entry. A HUD added there needs its reset here too, or it
    // would go on using its world after removal.
    cFEIGHudCinematic::SetDefaultWorld(nullptr);
    cFEIGHudOnline::SetDefaultWorld(nullptr);
    cFEIGHudWatch::SetDefaultWorld(nullptr);
    cFEIGWatchFace::SetDefaultWorld(nullptr);
    cFEIGHudTimeSlate::SetDefaultWorld(nullptr);
    cFEIGHudBossBattle::SetDefaultWorld(nullptr);
    cFEIGHudReticle::SetDefaultWorld(nullptr);
    cFEIGHudRadar::SetDefaultWorld(nullptr);
}
